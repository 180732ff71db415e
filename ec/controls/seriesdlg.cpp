/*
 * Provides the dialogs that set up a series of runs: repetitive runs, the multiplexer, and an
 * earlier multiplexer whose channels have their own electrode parameters. Each dialog keeps its
 * settings in members, moves them to and from the controls by data exchange, and reports through
 * m_seriesRequested whether it was closed to start the series or only to keep the settings. The
 * immediate Set buttons talk to the instrument at once, without closing the dialog. The earlier
 * multiplexer can also save its channel table to a binary file and read it back.
 */
#include "controls/seriesdlg.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "instrument/instlink.h"
#include "instrument/wire.h"
#include "platform/ui.h"

using platform::ControlKind;
using platform::Ctl;

// The base name keeps its folder part and loses everything from the first dot of the file name.
// "/data/run.1.bin" gives the base name "/data/run" and the folder "/data". A path without a
// folder, or a file directly under the root, leaves the folder argument as it was.
void SplitSeriesPath(const std::string& chosen, std::string& baseName, std::string& folder) {
  const auto slash = chosen.rfind('/');
  // The search starts after the last slash, so a dot in a folder name does not cut the path.
  const auto dot = chosen.find('.', slash == std::string::npos ? 0 : slash + 1);
  baseName = dot != std::string::npos && dot > 0 ? chosen.substr(0, dot) : chosen;
  const auto cut = baseName.rfind('/');
  if (cut != std::string::npos && cut > 0) folder = baseName.substr(0, cut);
}

namespace {

// When the user cancels or no name comes back, the result is false and both arguments stay
// unchanged, so the callers redraw their fields only on true.
bool BrowseBaseName(std::string& baseName, std::string& folder) {
  platform::FileDialogSpec spec;
  spec.initialDir = folder;
  spec.filters = {{"Data Files (*.bin) ", "*.bin"}};
  if (!platform::host().SaveFileDialog(spec)) return false;
  const std::string path = spec.chosen.empty() ? spec.fileName : spec.chosen.front();
  if (path.empty()) return false;
  SplitSeriesPath(path, baseName, folder);
  return true;
}

platform::DialogTemplate RepeatTemplate(bool withTrigger) {
  platform::DialogTemplate t;
  t.id = withTrigger ? 172 : 818;
  t.caption = "Repetitive Runs";
  auto& c = t.controls;
  c.push_back(Ctl(-1, ControlKind::Static, "&Number of Runs ................................."));
  c.push_back(Ctl(CMrun::kIdRuns, ControlKind::Edit));
  c.push_back(Ctl(-2, ControlKind::Static, "&Time Interval Between Runs (sec) ....."));
  c.push_back(Ctl(CMrun::kIdInterval, ControlKind::Edit));
  c.push_back(Ctl(-3, ControlKind::Group, "Prompt Before Each Run"));
  c.push_back(Ctl(201, ControlKind::Radio, "None", 0, true));
  c.push_back(Ctl(202, ControlKind::Radio, "Manual"));
  if (withTrigger) c.push_back(Ctl(203, ControlKind::Radio, "External Trigger"));
  c.push_back(Ctl(CMrun::kIdAveraging, ControlKind::Check, "&Data Averaging When Done"));
  c.push_back(Ctl(-4, ControlKind::Static, "&Base Filename ..."));
  c.push_back(Ctl(CMrun::kIdBase, ControlKind::Edit));
  c.push_back(Ctl(CMrun::kIdBrowse, ControlKind::Button, "&Browse"));
  c.push_back(Ctl(-5, ControlKind::Group, "Result Report File"));
  c.push_back(Ctl(CMrun::kIdReport, ControlKind::Check, "Enable"));
  c.push_back(Ctl(-6, ControlKind::Static, "Data Type:"));
  c.push_back(Ctl(CMrun::kIdDataType, ControlKind::Combo));
  c.push_back(Ctl(-7, ControlKind::Static, "Peak Shape:"));
  c.push_back(Ctl(CMrun::kIdPeakShape, ControlKind::Combo));
  c.push_back(Ctl(CMrun::kIdRepetitiveRun, ControlKind::Button, "Repetitive Run"));
  platform::AddOkCancel(c);
  return t;
}

// Check box ids of channels 1-64.
const std::vector<int>& ChannelIds() {
  static const std::vector<int> ids = [] {
    std::vector<int> v = {450, 452, 453, 454, 1206, 1207, 1208, 1209, 1210, 455};
    for (int id = 1266; id <= 1271; ++id) v.push_back(id);
    const int first[6] = {1211, 1212, 1213, 1214, 1215, 1216};
    const int second[6] = {456, 457, 458, 459, 460, 461};
    // The first 16 ids are listed above; each pass here adds eight more, 16 + 6 * 8 = 64. The
    // first pass gives channel 17 the id 1211, channel 18 the id 456 and channels 19-24 the ids
    // 1272-1277. The order of the list is the channel number, so no id may be moved or left out.
    for (int b = 0; b < 6; ++b) {
      v.push_back(first[b]);
      v.push_back(second[b]);
      for (int k = 0; k < 6; ++k) v.push_back(1272 + 6 * b + k);
    }
    return v;
  }();
  return ids;
}

platform::DialogTemplate MultiplexTemplate() {
  platform::DialogTemplate t;
  t.id = 514;
  t.caption = "Multiplexer";
  auto& c = t.controls;
  c.push_back(Ctl(-1, ControlKind::Group, "Channel Selection"));
  for (int ch = 1; ch <= 64; ++ch) c.push_back(Ctl(ChannelIds()[ch - 1], ControlKind::Check, std::to_string(ch)));
  c.push_back(Ctl(-2, ControlKind::Group, "Prompt Before Each Run"));
  c.push_back(Ctl(201, ControlKind::Radio, "None", 0, true));
  c.push_back(Ctl(202, ControlKind::Radio, "Manual"));
  c.push_back(Ctl(203, ControlKind::Radio, "External Trigger"));
  c.push_back(Ctl(-3, ControlKind::Static, "&Base Filename ..."));
  c.push_back(Ctl(CMplexer::kIdBase, ControlKind::Edit, {}, 128));
  c.push_back(Ctl(CMplexer::kIdBrowse, ControlKind::Button, "&Browse"));
  c.push_back(Ctl(-4, ControlKind::Group, "Counter /Reference"));
  c.push_back(Ctl(204, ControlKind::Radio, "Individual", 0, true));
  c.push_back(Ctl(205, ControlKind::Radio, "Common"));
  c.push_back(Ctl(CMplexer::kIdSetCounterRef, ControlKind::Button, "S&et"));
  c.push_back(Ctl(-5, ControlKind::Group, "Immediate Channel Set"));
  c.push_back(Ctl(-6, ControlKind::Static, "Channel:"));
  c.push_back(Ctl(CMplexer::kIdChannel, ControlKind::Edit));
  c.push_back(Ctl(CMplexer::kIdSetChannel, ControlKind::Button, "&Set"));
  c.push_back(Ctl(CMplexer::kIdRunMultiplexer, ControlKind::Button, "Run Multiplexer"));
  platform::AddOkCancel(c);
  return t;
}

}  // namespace

// ---- Repetitive Runs ----

CMrun::CMrun(bool withTrigger) : platform::Dialog(RepeatTemplate(withTrigger)) {
  On(kIdBrowse, [this] { OnBrowse(); });
  On(kIdRepetitiveRun, [this] { OnRepetitiveRun(); });
}

bool CMrun::OnInitDialog() {
  ResetContent(kIdPeakShape);
  for (const char* s : {"Default", "Gausian", "Diffusive", "Sygmoidal"}) AddString(kIdPeakShape, s);
  ResetContent(kIdDataType);
  for (const char* s : {"Original", "Semi-derivative", "derivative"}) AddString(kIdDataType, s);
  // The lists must be filled before this, because a selection is an index into their entries.
  SetSel(kIdPeakShape, m_peakShape);
  SetSel(kIdDataType, m_dataType);
  CheckRadio(kIdPromptNone, m_promptMode);
  return true;
}

void CMrun::DoDataExchange(platform::DataExchange& dx) {
  using platform::FieldBinding;
  using K = FieldBinding::Kind;
  // The bindings point at this object's members, so the table is built anew for each exchange.
  // Only the number of runs carries limits here, 1 to 999999.
  const std::vector<FieldBinding> fields = {
      {kIdAveraging, K::Check, &m_averaging},
      {kIdBase, K::Text, &m_baseName},
      {kIdRuns, K::Int, &m_runs, 1, 999999, true},
      {kIdPromptNone, K::Radio, &m_promptMode},
      {kIdReport, K::Check, &m_reportEnable},
      {kIdDataType, K::ComboIndex, &m_dataType},
      {kIdPeakShape, K::ComboIndex, &m_peakShape},
      {kIdInterval, K::Int, &m_interval},
  };
  platform::ExchangeFields(dx, fields);
}

void CMrun::OnBrowse() {
  // Fetching the typed entries first keeps them from being overwritten by the old members when
  // UpdateData(false) redraws every field.
  UpdateData(true);  // a refused field does not stop the Browse
  if (BrowseBaseName(m_baseName, m_folder)) UpdateData(false);
}

void CMrun::OnRepetitiveRun() {
  // Set before OnOK, so that the request is already in place when the dialog ends and its caller
  // looks at the members.
  m_seriesRequested = 1;
  OnOK();
  if (!Ended()) m_seriesRequested = 0;  // a refused entry: OK later only keeps the settings
}

// ---- Multiplexer ----

CMplexer::CMplexer() : platform::Dialog(MultiplexTemplate()) {
  On(kIdBrowse, [this] { OnBrowse(); });
  On(kIdSetCounterRef, [this] { OnSetCounterReference(); });
  On(kIdSetChannel, [this] { OnSetChannel(); });
  On(kIdRunMultiplexer, [this] { OnRunMultiplexer(); });
}

// Gives the check box id for a channel. The channel must be 1-64, as there is no range check; the
// earlier multiplexer's dialog uses this lookup too.
int CMplexer::ChannelControl(int channel) { return ChannelIds()[channel - 1]; }

bool CMplexer::OnInitDialog() {
  // The 64 channel boxes are not part of DoDataExchange. They are set here by hand and read back
  // in OnOK, so a cancelled dialog leaves m_selection alone.
  for (int ch = 1; ch <= 64; ++ch) SetCheck(ChannelControl(ch), m_selection[ch - 1] ? 1 : 0);
  CheckRadio(kIdPromptNone, m_promptMode);
  return true;
}

void CMplexer::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Radio(dx, kIdPromptNone, m_promptMode);
  platform::DDX_Text(dx, kIdBase, m_baseName, 128);
  platform::DDX_Text(dx, kIdChannel, m_channel);
  platform::DDV_MinMaxInt(dx, kIdChannel, m_channel, 1, 64);
  platform::DDX_Radio(dx, kIdIndividual, m_counterReference);
}

void CMplexer::OnOK() {
  // A refused entry keeps the dialog open, and the stored selection is not touched until all
  // fields are accepted.
  if (!UpdateData(true)) return;
  for (int ch = 1; ch <= 64; ++ch) m_selection[ch - 1] = GetCheck(ChannelControl(ch)) ? 1 : 0;
  EndDialog(platform::kIdOk);
}

void CMplexer::OnBrowse() {
  UpdateData(true);
  if (BrowseBaseName(m_baseName, m_folder)) UpdateData(false);
}

void CMplexer::OnSetCounterReference() {
  UpdateData(true);
  SendMultiplexerCommand(wire::kMultiplexerRelay);
  // The reply is looked at only when the link answered, because after a failed link m_reply still
  // holds the value of an earlier command.
  if (m_linkAnswered && m_reply == 0) ShowMultiplexerError(kMsgNoMultiplexer);
}

void CMplexer::OnSetChannel() {
  if (!UpdateData(true)) return;  // the range prompt has named 1-64
  if (m_channel < 1 || m_channel > 64) return;
  const int c = m_channel - 1;
  // The high byte is the channel number, the next four bits are 7 less the position within its
  // group of eight, and the low four bits are the group counted from 0. Channel 10 gives c = 9, so
  // 10 * 256 + (7 - 1) * 16 + 1 = 2657, or 0x0A61.
  m_channelWord = (c + 1) * 256 + (7 - c % 8) * 16 + c / 8;
  SendMultiplexerCommand(wire::kMultiplexerChannel);
  if (m_linkAnswered && m_reply == 0) ShowMultiplexerError(kMsgNoMultiplexer);
}

void CMplexer::OnRunMultiplexer() {
  // The relay is set before the series is requested, so the first run already finds the chosen
  // counter and reference connection.
  OnSetCounterReference();
  m_seriesRequested = 1;
  OnOK();
  if (!Ended()) m_seriesRequested = 0;
}

// Shared by both Set buttons: the relay state and the last channel word are filled in whatever the
// code is. A failed link is reported here and leaves m_reply unchanged; a reply of 0 is left for
// the caller to report.
void CMplexer::SendMultiplexerCommand(std::int32_t code) {
  DocInstCommand cmd;
  cmd.relay = m_counterReference == 1 ? 1 : 0;
  cmd.channelWord = m_channelWord;
  m_port.m_showErrors = 0;
  SendInstCommand(m_port, m_model, static_cast<std::uint32_t>(code), cmd);
  m_linkAnswered = cmd.linkResult;
  if (!m_linkAnswered) {
    ShowMultiplexerError(kMsgLinkFailed);
    return;
  }
  m_reply = cmd.reply;
}

void CMplexer::ShowMultiplexerError(std::int32_t code) {
  platform::Beep();
  platform::MessageBox(code == kMsgLinkFailed ? "Link Failed." : "No multiplexer found.", "Error",
                       platform::Buttons::Ok, platform::Icon::Warning);
}

// ---- The earlier multiplexer and its files ----

namespace {

// Control ids of one electrode's row. A scan id of 0 means that the electrode has no Scan box,
// which is the case for the first one.
struct ElectrodeIds {
  int potential, sensitivity, on, scan;
};
constexpr ElectrodeIds kElectrodes[8] = {{531, 509, 1012, 0},    {522, 510, 521, 1199}, {535, 511, 524, 1200},
                                         {532, 512, 525, 1201}, {523, 513, 526, 1202}, {536, 514, 527, 1203},
                                         {533, 515, 528, 1204}, {529, 516, 530, 1205}};

platform::TableDialogDef BuildParamDef() {
  using platform::Of;
  platform::TableDialogDef d{575, "Experimental Parameters for Multiplexer", {}};
  // The stored sensitivity is an index into this list, 0 for 1.e-003 to 6 for 1.e-009. The clamps
  // to 0-6 elsewhere depend on its seven entries.
  const std::vector<std::string> sens = {"1.e-003", "1.e-004", "1.e-005", "1.e-006",
                                         "1.e-007", "1.e-008", "1.e-009"};
  for (std::size_t e = 0; e < 8; ++e) {
    const ElectrodeIds& ids = kElectrodes[e];
    // The first electrode accepts potentials within 3.276 V either way, the others within 2 V.
    const double lim = e == 0 ? 3.276 : 2.0;
    d.rows.push_back(platform::GroupRow("Electrode " + std::to_string(e + 1)));
    d.rows.push_back(platform::FloatRow(ids.potential, "Potential (V) ...........", Of(&CMp35Par::m_potential, e),
                                        -lim, lim));
    d.rows.push_back(platform::ComboRow(ids.sensitivity, "Sensitivity (A/V) .....", sens, Of(&CMp35Par::m_sens, e)));
    d.rows.push_back(platform::CheckRow(ids.on, "On", Of(&CMp35Par::m_on, e)));
    if (ids.scan) d.rows.push_back(platform::CheckRow(ids.scan, "Scan", Of(&CMp35Par::m_scan, e)));
  }
  return d;
}

platform::DialogTemplate Multiplex35Template() {
  platform::DialogTemplate t;
  t.id = 574;
  t.caption = "Multiplexer";
  auto& c = t.controls;
  c.push_back(Ctl(-1, ControlKind::Group, "Channel Selection"));
  for (int ch = 1; ch <= 64; ++ch) c.push_back(Ctl(ChannelIds()[ch - 1], ControlKind::Check, std::to_string(ch)));
  c.push_back(Ctl(-2, ControlKind::Group, "Group Selection"));
  // Group boxes have consecutive ids, on which OnGroup and MarkGroups rely when they add the group
  // index to kIdGroupFirst. The parameter buttons do not, so they go through kParamButtons.
  for (int g = 1; g <= 8; ++g)
    c.push_back(Ctl(CMplxr35::kIdGroupFirst + g - 1, ControlKind::Check, "Group " + std::to_string(g)));
  c.push_back(Ctl(-3, ControlKind::Group, "Prompt Before Each Run"));
  c.push_back(Ctl(201, ControlKind::Radio, "None", 0, true));
  c.push_back(Ctl(202, ControlKind::Radio, "Manual"));
  c.push_back(Ctl(203, ControlKind::Radio, "External Trigger"));
  c.push_back(Ctl(-4, ControlKind::Static, "&Base Filename ..."));
  c.push_back(Ctl(CMplxr35::kIdBase, ControlKind::Edit, {}, 128));
  c.push_back(Ctl(CMplxr35::kIdBrowse, ControlKind::Button, "&Browse"));
  c.push_back(Ctl(-5, ControlKind::Group, "Immediate Group Set"));
  c.push_back(Ctl(-6, ControlKind::Static, "Group:"));
  c.push_back(Ctl(CMplxr35::kIdGroup, ControlKind::Edit));
  c.push_back(Ctl(CMplxr35::kIdSetGroup, ControlKind::Button, "&Set"));
  c.push_back(Ctl(-7, ControlKind::Group, "Experimental Parameters"));
  for (int g = 1; g <= 8; ++g)
    c.push_back(Ctl(CMplxr35::kParamButtons[g - 1], ControlKind::Button, "Group " + std::to_string(g) + " Param"));
  c.push_back(Ctl(CMplxr35::kIdGroupParam, ControlKind::Check, "Group Param"));
  c.push_back(Ctl(CMplxr35::kIdRead, ControlKind::Button, "&Read"));
  c.push_back(Ctl(CMplxr35::kIdSave, ControlKind::Button, "&Save"));
  c.push_back(Ctl(CMplxr35::kIdRunMultiplexer, ControlKind::Button, "Run Multiplexer"));
  platform::AddOkCancel(c);
  return t;
}

// The extension of a path's file name ("" when it has none).
std::string Extension(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/file" has no extension, while
  // "run.1.mpl" gives "mpl".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

// Writes the four bytes of an integer or a float, lowest first, whatever the byte order of the
// machine. The bits are copied, not converted, so a float comes back exactly. The type must be
// four bytes wide.
template <class T>
void PutLE(std::string& out, T v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
}

}  // namespace

const platform::TableDialogDef& CMp35Par::Def() {
  static const platform::TableDialogDef d = BuildParamDef();
  return d;
}

CMp35Par::CMp35Par() : TableDialog(Def()) {}

// The caller fills the m_rec arrays, and the dialog edits a working copy of them. The sensitivity
// is clamped because it has to name an entry of the combo list. UpdateData(false) then shows the
// copied values.
bool CMp35Par::OnInitDialog() {
  for (int e = 0; e < 8; ++e) {
    m_on[e] = m_recOn[e], m_scan[e] = m_recScan[e], m_potential[e] = m_recPotential[e];
    m_sens[e] = std::clamp(m_recSens[e], 0, 6);
  }
  UpdateData(false);
  return true;
}

void CMp35Par::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(platform::kIdOk);
  // Only an accepted dialog writes the record, so Cancel leaves the caller's values as they were.
  for (int e = 0; e < 8; ++e) {
    m_recOn[e] = m_on[e], m_recSens[e] = m_sens[e], m_recPotential[e] = m_potential[e];
    // The first electrode has no Scan box, so its recorded flag is passed through unchanged.
    if (e > 0) m_recScan[e] = m_scan[e];
  }
}

const int CMplxr35::kParamButtons[8] = {1001, 1002, 1003, 1356, 1357, 1358, 1359, 1360};

CMplxr35::CMplxr35() : platform::Dialog(Multiplex35Template()) {
  for (int g = 1; g <= 8; ++g) {
    // The group number is captured by value, since the loop variable is gone by the time a button
    // is clicked.
    On(kIdGroupFirst + g - 1, [this, g] { OnGroup(g); });
    On(kParamButtons[g - 1], [this, g] { OnGroupParam(g); });
  }
  On(kIdSetGroup, [this] { OnSetGroup(); });
  On(kIdRunMultiplexer, [this] { OnRunMultiplexer(); });
  On(kIdBrowse, [this] { OnBrowse(); });
  On(kIdSave, [this] { OnSaveFile(); });
  On(kIdRead, [this] { OnReadFile(); });
}

void CMplxr35::ChannelsToBoxes() {
  for (int ch = 1; ch <= 64; ++ch) SetCheck(CMplexer::ChannelControl(ch), m_selection[ch - 1] ? 1 : 0);
}

void CMplxr35::BoxesToChannels() {
  for (int ch = 1; ch <= 64; ++ch) m_selection[ch - 1] = GetCheck(CMplexer::ChannelControl(ch)) ? 1 : 0;
}

// Ticks a group's box when at least one of its eight channels is selected; group 2, for instance,
// covers entries 8-15. It reads m_selection, not the channel boxes, so BoxesToChannels must come
// first after the user has changed them. With clearFirst false, the box of an empty group keeps
// its present state.
void CMplxr35::MarkGroups(bool clearFirst) {
  for (int g = 0; g < 8; ++g) {
    bool any = false;
    for (int k = 0; k < 8; ++k) any = any || m_selection[8 * g + k] != 0;
    if (any)
      SetCheck(kIdGroupFirst + g, 1);
    else if (clearFirst)
      SetCheck(kIdGroupFirst + g, 0);
  }
}

bool CMplxr35::OnInitDialog() {
  ChannelsToBoxes();
  MarkGroups(false);
  CheckRadio(kIdPromptNone, m_promptMode);
  return true;
}

void CMplxr35::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Radio(dx, kIdPromptNone, m_promptMode);
  platform::DDX_Text(dx, kIdBase, m_baseName, 128);
  platform::DDX_Text(dx, kIdGroup, m_group);
  platform::DDV_MinMaxInt(dx, kIdGroup, m_group, 1, 8);
  platform::DDX_Check(dx, kIdGroupParam, m_groupParam);
}

void CMplxr35::OnOK() {
  if (!UpdateData(true)) return;
  BoxesToChannels();
  MarkGroups(false);
  EndDialog(platform::kIdOk);
}

// Copies the state of the group box to its eight channel boxes: group 3 sets channels 17-24. Only
// the controls change; m_selection follows on OK or Save.
void CMplxr35::OnGroup(int group) {
  UpdateData(true);
  const int on = GetCheck(kIdGroupFirst + group - 1) ? 1 : 0;
  for (int ch = 8 * group - 7; ch <= 8 * group; ++ch) SetCheck(CMplexer::ChannelControl(ch), on);
}

void CMplxr35::OnGroupParam(int group) {
  CMp35Par p;
  // The per-channel arrays are cut into blocks of eight, one entry per electrode: group 2 uses
  // entries 8-15. The block is copied into the dialog's record and comes back only after OK.
  const int first = 8 * (group - 1);
  for (int e = 0; e < 8; ++e) {
    p.m_recOn[e] = m_on[first + e], p.m_recScan[e] = m_scan[first + e];
    p.m_recSens[e] = m_sens[first + e], p.m_recPotential[e] = m_potential[first + e];
  }
  if (p.DoModal() != platform::kIdOk) return;
  for (int e = 0; e < 8; ++e) {
    m_on[first + e] = p.m_recOn[e], m_scan[first + e] = p.m_recScan[e];
    m_sens[first + e] = p.m_recSens[e], m_potential[first + e] = p.m_recPotential[e];
  }
}

void CMplxr35::OnSetGroup() {
  if (!UpdateData(true) || m_group < 1 || m_group > 8) return;
  DocInstCommand cmd;
  // The word here is just the group counted from 0, unlike the packed channel word of the other
  // multiplexer dialog.
  cmd.channelWord = m_group - 1;
  m_port.m_showErrors = 0;
  SendInstCommand(m_port, m_model, wire::kMultiplexerChannel, cmd);
  m_linkAnswered = cmd.linkResult;
  // Leaves before m_reply is assigned, so a failed link is not also reported as a missing
  // multiplexer.
  if (!m_linkAnswered) return ShowMultiplexerError(kMsgLinkFailed);
  m_reply = cmd.reply;
  if (m_reply == 0) ShowMultiplexerError(kMsgNoMultiplexer);
}

void CMplxr35::OnRunMultiplexer() {
  m_seriesRequested = 1;
  OnOK();
  if (!Ended()) m_seriesRequested = 0;  // a refused entry: OK later only keeps the settings
}

void CMplxr35::OnBrowse() {
  UpdateData(true);
  if (BrowseBaseName(m_baseName, m_folder)) UpdateData(false);
}

void CMplxr35::ShowMultiplexerError(std::int32_t code) {
  // Any code not named in the chain falls through to the file-exists text.
  const char* text = code == kMsgLinkFailed           ? "Link Failed."
                     : code == kMsgNoMultiplexer      ? "No multiplexer found."
                     : code == kMsgNotMultiplexerFile ? "Not a multiplexer file."
                     : code == kMsgExtension          ? "File must have a .mpl extension."
                                                      : "File exists, please select from list directory.";
  platform::Beep();
  platform::MessageBox(text, "Error", platform::Buttons::Ok, platform::Icon::Warning);
}

bool CMplxr35::WriteFile(const std::string& path) {
  std::string out;
  out.reserve(1284);
  // Each channel takes five values of four bytes, so channel c starts at byte 20 * c and the group
  // flag lies at 1280, which makes 1284 bytes in all. ReadFile takes the values in the same order,
  // so the two must change together.
  for (int c = 0; c < 64; ++c) {
    PutLE(out, m_selection[c]);
    PutLE(out, m_on[c]);
    PutLE(out, m_scan[c]);
    PutLE(out, m_sens[c]);
    PutLE(out, m_potential[c]);
  }
  PutLE(out, m_groupParam);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f);
}

// Returns false only when the file cannot be opened. A shorter file is accepted, and the values it
// does not reach keep what they held: 30 bytes supply seven whole values, the five of channel 1
// and the first two of channel 2.
bool CMplxr35::ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  char buf[1284];
  f.read(buf, sizeof buf);
  const std::size_t n = static_cast<std::size_t>(f.gcount());
  std::size_t at = 0;
  auto take = [&](auto& v) {
    if (at + 4 > n) return;
    std::uint32_t u = 0;
    // The cast to unsigned char prevents sign extension: a byte of 0x80 would otherwise set all
    // the higher bits of the word.
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(buf[at + k])) << (8 * k);
    std::memcpy(&v, &u, 4);
    at += 4;
  };
  for (int c = 0; c < 64; ++c) {
    take(m_selection[c]);
    take(m_on[c]);
    take(m_scan[c]);
    take(m_sens[c]);
    take(m_potential[c]);
    // File contents are brought into range before use: any nonzero selection becomes 1, and the
    // sensitivity must be a valid list index.
    m_selection[c] = m_selection[c] ? 1 : 0;
    m_sens[c] = std::clamp(m_sens[c], 0, 6);
  }
  take(m_groupParam);
  return true;
}

void CMplxr35::OnSaveFile() {
  if (!UpdateData(true)) return;
  platform::FileDialogSpec spec;
  spec.initialDir = m_folder;
  spec.filters = {{"Multiplexer Files (*.mpl) ", "*.mpl"}};
  if (!platform::host().SaveFileDialog(spec)) return;
  std::string path = spec.chosen.empty() ? spec.fileName : spec.chosen.front();
  if (path.empty()) return;
  const std::string ext = Extension(path);
  if (ext.empty()) {
    path += ".mpl";
    std::error_code ec;
    // The name with the added extension is not the one the file dialog returned, so a file already
    // there is refused here instead of being overwritten. The error code argument keeps a failing
    // check from throwing.
    if (std::filesystem::exists(path, ec)) return ShowMultiplexerError(kMsgFileExists);
  } else if (ext != "mpl") {
    return ShowMultiplexerError(kMsgExtension);
  }
  // WriteFile stores m_selection, so the boxes on screen must be taken over first.
  BoxesToChannels();
  MarkGroups(false);
  if (!WriteFile(path))
    platform::MessageBox("Can not open file for write.", "Error", platform::Buttons::Ok, platform::Icon::None);
}

void CMplxr35::OnReadFile() {
  platform::FileDialogSpec spec;
  spec.initialDir = m_folder;
  spec.fileMustExist = true;
  spec.filters = {{"Multiplexer Files (*.mpl) ", "*.mpl"}};
  if (!platform::host().OpenFileDialog(spec)) return;
  const std::string path = spec.chosen.empty() ? spec.fileName : spec.chosen.front();
  // The extension is tested before the file is opened; a name without one, or an empty path, is
  // refused here too.
  if (Extension(path) != "mpl") return ShowMultiplexerError(kMsgNotMultiplexerFile);
  if (!ReadFile(path)) {
    platform::MessageBox("Can not open file for read.", "Error", platform::Buttons::Ok, platform::Icon::None);
    return;
  }
  ChannelsToBoxes();
  // The file has replaced the whole selection, so groups left without a channel must lose their
  // tick, unlike on OK or Save.
  MarkGroups(true);
  UpdateData(false);
}
