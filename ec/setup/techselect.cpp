/*
 * Runs the technique dialog: it fills a list from a fixed catalogue, converts between list
 * positions and technique indices, and keeps the polarographic check box in step with the selected
 * row. Opening turns m_technique into m_listPos; the list handlers refresh m_listPos, and closing
 * turns it back through Finish. The handlers work from m_listPos, so it must be read from the list
 * before UpdatePolarographicCheck or Finish runs. A position of -1 means that nothing is selected.
 */
#include "setup/techselect.h"

#include "base/settings.h"
#include "base/techname.h"
#include "platform/ui.h"

namespace {

// One catalogue row; its index in kCatalogue is the list position. Rows 0 to 7 must keep technique
// equal to position, because both lookups below start at 8.
struct Entry {
  int stringId;
  int technique;
};
// The catalogue, in list order.
constexpr Entry kCatalogue[31] = {
    {34000, 0},  {34001, 1},  {34006, 2},  {34007, 3},  {34008, 4},  {34009, 5},  {34012, 6},  {34015, 7},
    {34018, 22}, {34020, 8},  {34023, 9},  {34026, 10}, {34056, 41}, {34027, 11}, {34045, 18}, {34046, 20},
    {34047, 19}, {34048, 33}, {34029, 12}, {34030, 13}, {34031, 27}, {34032, 29}, {34036, 14}, {34037, 17},
    {34038, 28}, {34039, 15}, {34041, 21}, {34040, 32}, {34042, 16}, {34043, 37}, {34044, 26},
};

platform::DialogTemplate Template263() {
  using platform::ControlKind;
  platform::DialogTemplate t;
  t.id = 263;
  t.caption = "Electrochemical Techniques";
  t.controls.push_back({-1, ControlKind::Static, "&Technique Selection:"});
  t.controls.push_back({CM2360::kListId, ControlKind::List, ""});
  platform::ControlTemplate polarographic{CM2360::kCheckId, ControlKind::Check, "&Polarographic Mode"};
  polarographic.triState = true;  // indeterminate where the technique has no polarographic mode
  t.controls.push_back(polarographic);
  platform::ControlTemplate ok{platform::kIdcOk, ControlKind::Button, "OK"};
  ok.defaultButton = true;
  t.controls.push_back(ok);
  t.controls.push_back({platform::kIdcCancel, ControlKind::Button, "Cancel"});
  t.controls.push_back({platform::kIdcHelp, ControlKind::Button, "&Help"});
  return t;
}

}  // namespace

CM2360::CM2360() : platform::Dialog(Template263()) {
  On(kListId, [this] { OnSelchange(); }, Notify::SelChange);
  On(kListId, [this] { OnDblclk(); }, Notify::DoubleClick);
  On(kCheckId, [this] { OnPolarographicMode(); });
}

// Technique 22 gives position 8 and technique 8 gives 9, while 0 to 7 fall through unchanged. An
// index outside the catalogue also comes back unchanged and may then be another technique's row,
// so OnInitDialog checks IsTechniqueOffered first.
int CM2360::TechniqueToListPosition(int technique) {
  for (int pos = 8; pos < 31; ++pos)
    if (kCatalogue[pos].technique == technique) return pos;
  return technique;
}

int CM2360::ListPositionToTechnique(int position) {
  if (position >= 8 && position < 31) return kCatalogue[position].technique;
  return position;
}

bool CM2360::IsTechniqueOffered(int technique) {
  for (const auto& e : kCatalogue)
    if (e.technique == technique) return true;
  return false;
}

// Tests m_technique against constant ranges, not kCatalogue, so set the member before calling. A
// constant numbered inside a range counts as available without an edit here.
int CM2360::IsTechniqueAvailable() const {
  const int t = m_technique;
  if ((t >= kTechCv && t <= kTechDnpv) || (t >= kTechOcpt && t <= kTechStep) || (t >= kTechSstep && t <= kTechIpad) ||
      t == kTechSwg || t == kTechEcn || t == kTechSmpl || t == kTechLvdt || t == kTechFtacv)
    return 1;
  return 0;
}

void CM2360::UpdatePolarographicCheck() {
  if (!m_showPolarographic) return;
  const int p = m_listPos;
  // These are list positions, not technique indices: 8 is technique 22 and 10 is technique 9.
  // Reordering the catalogue means revising them.
  m_polarographicAllowed = (p == 2 || p == 6 || p == 7 || p == 8 || p == 10 || p == 11) ? 1 : 0;
  if (!m_polarographicAllowed) {
    // The choice is dropped here, so moving on to an allowed row shows the box unchecked.
    m_polarographic = 0;
    SetCheck(kCheckId, 2);
  } else {
    SetCheck(kCheckId, m_polarographic);
  }
}

bool CM2360::OnInitDialog() {
  count_ = g_orientalWindows == 1 ? 32 : 31;
  m_showPolarographic = 1;
  // A technique the catalogue does not offer (from a data file or a macro) is
  // not preselected: OK then asks for a choice instead of taking a neighbour.
  m_listPos = IsTechniqueOffered(m_technique) || (count_ == 32 && m_technique == kTechSstep)
                  ? TechniqueToListPosition(m_technique)
                  : -1;
  ResetContent(kListId);
  // Rows go in table order because the selected row number is used directly as a catalogue index.
  for (int i = 0; i < 31; ++i) AddString(kListId, TechniqueNameString(kCatalogue[i].stringId));
  if (count_ == 32) AddString(kListId, "");
  SetSel(kListId, m_listPos);
  UpdatePolarographicCheck();
  return true;
}

void CM2360::OnSelchange() {
  m_listPos = GetSel(kListId);
  UpdatePolarographicCheck();
}

// Takes the position first, since OnOK looks at m_listPos and not at the list.
void CM2360::OnDblclk() {
  m_listPos = GetSel(kListId);
  Command(platform::kIdcOk);
}

void CM2360::OnPolarographicMode() {
  m_listPos = GetSel(kListId);
  UpdatePolarographicCheck();
  if (m_polarographicAllowed) {
    // Flips the member, not the control's own state; the call above has already redrawn the box
    // from the member.
    m_polarographic = m_polarographic ? 0 : 1;
    SetCheck(kCheckId, m_polarographic);
  }
}

void CM2360::Finish() {
  UpdatePolarographicCheck();
  // Without a selection m_technique keeps the value it came in with.
  if (m_listPos >= 0) m_technique = ListPositionToTechnique(m_listPos);
}

void CM2360::OnOK() {
  if (m_listPos < 0) {
    platform::MessageBox("This technique is not in the list. Please select a technique.", "Electrochemical Techniques",
                         platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  Finish();
  EndDialog(platform::kIdOk);
}

bool CM2360::PreTranslateKey(int key) {
  using namespace platform;
  switch (key) {
    case kVkTab: case kVkReturn: case kVkEscape: case kVkLeft: case kVkUp: case kVkRight: case kVkDown: case kVkF1:
      return false;
    default:
      return true;
  }
}

void CM2360::OnCancel() {
  Finish();
  EndDialog(platform::kIdCancel);
}
