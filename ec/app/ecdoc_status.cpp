// Status pane refresh and the instrument model caption (Present Data Plot's command-UI handler).
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/doccmds.h"
#include "app/docport.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "platform/app.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {

// Models with a caption, as ranges.
constexpr const char* kModels =
    "1700-1708,1710-1713,1720-1723,1730,1740,1750,2000,2300-2328,2330,2331,2333-2336,2341-2346,2350,2351,2360,"
    "2600-2606,2608,2610,2611,2620,2621,2624,2627,2630,2631,2633,2650,2660,2900,2902,2910,2912,2914,2915,"
    "2920-2922,2924,2930,2932,2940,2942,2950,2952,3200,3210,3220,3500-3505,3510,3520-3522,3530,3540,3800-3807,"
    "3810-3812,3820,3821,3827,3828,3830,3831,3840,3850,4100-4102,4105-4113,4115,4120-4122,4130,4132,4140,4142,"
    "4700,4710,4720,4730,4740,5300,12501,12521,12541,12551-12554,18500-18509,18511-18517,18521-18524,"
    "18531-18539,18541-18546,18551-18555,18561,18562,18581-18589,18591-18594,18801-18809,18811-18819,"
    "18821-18826,18831,18841-18844,18851,18871,18881,18891,18892,19101-19106,19111,19112,19121,19131,19141,"
    "19171-19179,19181,19401,20001,20002,21501-21509,21511-21514,21521,21522,21531,21541,21542,21551,21561,"
    "21581-21585,21801-21806,21811,21812,24503,24521,24522,24821,24822,25121";

// The models text has the same form as kModels, single numbers and lo-hi ranges parted by commas,
// since InList reads both.
struct KindEntry {
  const char* kind;
  const char* models;
};
// Searched from the top, and the first entry that holds the model wins. ModelCaption comes here
// only for a model that kModels holds too, so a new model must be added to both lists to get its
// own kind.
constexpr KindEntry kKinds[] = {
    {"Time-Resolved Electrochemical Quartz Crystal Microbalance", "1700-1708,1710-1713,1720-1722,1730,1740,1750"},
    {"Electrochemical Quartz Crystal Microbalance", "1723,12501,12521,12541,12551-12554"},
    {"Electrochemical Workstation", "2000,2350,2351,2360,2631,2650,2660,18592,20002"},
    {"Electrochemical Detector", "2900,2902,2910,2912"},
    {"Electrocheimcal Analyzer", "2914"},
    {"Scanning Electrochemical Microscope", "3200,3210,3220"},
    {"Battery Tester", "5300"},
    {"Sensor", "18500"},
    {"Electrocehmical Analyzer", "18539,18555,18593,19141,21509,21585"},
};

// Walks the list with strtol, taking a single number as a range whose ends are equal. For model
// 1710 in "1700-1708,1710" the range 1700 to 1708 fails, the comma is skipped, and 1710 to 1710
// matches. The text may hold only decimal numbers, '-' and ',', as the loop relies on strtol
// moving p forward.
bool InList(const char* list, int model) {
  const char* p = list;
  while (*p) {
    char* end = nullptr;
    long lo = std::strtol(p, &end, 10), hi = lo;
    p = end;
    if (*p == '-') hi = std::strtol(p + 1, &end, 10), p = end;
    if (model >= lo && model <= hi) return true;
    if (*p == ',') ++p;
  }
  return false;
}

}  // namespace

// Model 1723 with series index 2 gives "QEV1723B Electrochemical Quartz Crystal Microbalance": the
// first entry stops at 1722, the second holds 1723, and 'A' + 2 - 1 is 'B'. Index 0 gives no
// letter, and index 9 gives A, the same as index 1.
std::string ModelCaption(int model, int seriesIndex) {
  const char* kind = "Electrochemical Workstation";  // a model without an entry of its own
  if (InList(kModels, model)) {
    kind = "Electrochemical Analyzer";
    for (const auto& k : kKinds)
      if (InList(k.models, model)) {
        kind = k.kind;
        break;
      }
  }
  std::string letter = "A";  // the letter that a series index outside 0-5 keeps
  if (seriesIndex == 0)
    letter.clear();
  else if (seriesIndex >= 1 && seriesIndex <= 5)
    letter = std::string(1, static_cast<char>('A' + seriesIndex - 1));
  return platform::Format("QEV%d%s %s", model, letter.c_str(), kind);
}

std::string CEcDoc::StatusPaneText() const {
  return m_techAbbrev + (g_fourElectrode ? "       4-Electrode" : "       3-Electrode");
}

void CEcDoc::WriteStatusPane(const std::string& text) {
  if (auto* app = platform::App::Current())
    if (auto* frame = app->GetMainFrame()) frame->SetStatusText(kDocStatusPane, text);
}

// The caption is stored in g_modelListText first, so the text is there even when no main frame
// exists to show it.
void CEcDoc::BuildModelCaption() {
  g_modelListText = ModelCaption(m_model, g_modelExt);
  if (auto* app = platform::App::Current())
    if (auto* frame = app->GetMainFrame()) frame->SetWindowTitle(g_modelListText);
}

void CEcDoc::OnUpdateGraphicsPresentDataPlot(platform::CmdUI& ui) {
  // Model 4190 starts its automatic runs once, after this update has returned.
  if (m_model == 4190 && g_autoRunCount <= 0) {
    // Set before the call is posted, so a further update that comes before the posted call has run
    // does not post a second one.
    g_autoRunCount = 1;
    platform::host().PostCall([this] {
      platform::App* app = platform::App::Current();
      if (app) {
        // Only the pointer is compared, so a document that has been closed is not touched through
        // this.
        const auto docs = app->Documents();
        if (std::find(docs.begin(), docs.end(), this) == docs.end()) return;  // closed meanwhile
      }
      RunAutomaticMode();
    });
  }
  g_lastTechnique = m_technique;
  // The flag is cleared before the plot command runs, so an update raised from inside that command
  // does not start it again.
  if (g_editorExitPending) {
    UpdateAllViews();
    g_editorExitPending = 0;
    OnGraphicsPresentDataPlot();
  }
  std::string pane = StatusPaneText();
  // The idle link check leaves the port alone while the instrument is busy.
  if (g_checkComIdle && !InstrumentBusy()) {
    platform::Sleep(1);
    // Error messages are held back during the check, since it runs from an idle update and not
    // from a user's command. They are switched on again right after it.
    m_showErrors = 0;
    if (ReopenComPort()) doclink::CheckLink(m_model);
    m_showErrors = 1;
    pane += g_linkOk ? "        COM OK" : "        No COM";
  }
  WriteStatusPane(pane);
  if (m_titlePending) {
    SetTitle(m_fileName);
    m_titlePending = 0;
  }
  // The caption is built once, then again only after m_modelShown has been set to something other
  // than 1.
  if (m_modelShown != 1) {
    m_modelShown = 1;
    BuildModelCaption();
  }
  ui.Enable(!m_runRequested && HasData());
}

void CEcDoc::OnGraphicsPresentDataPlot() {
  // The same run check as in the update handler is needed here, because that handler also calls
  // this method directly, without regard to the menu item's state.
  if (m_runRequested || g_docCommandsLocked) return;
  ClearResults();
  PreparePlotData();
  // The range must span at least one step: start 0 and end 1 draws, start 0 and end 0 reports no
  // data.
  if (m_plotRangeEnd - m_plotRangeStart >= 1)
    UpdateAllViews();
  else
    ShowError(kMsgNoData);
}
