/*
 * Runs a dialog that lists the frame's child windows and acts on the selected ones. The
 * constructor ties the controls to handlers, and OnInitDialog fills the list, selects the active
 * child and sets the button states. m_windows is a snapshot of the children in list order, so a
 * list position doubles as an index into it, and Selected turns the control's selection into such
 * indexes. Closing and minimizing end by rebuilding the snapshot, then the selection, then the
 * buttons, in that order, because each step reads what the one before it left.
 */
#include "app/winmgr.h"

#include <algorithm>

#include "platform/ui.h"

namespace {
const platform::DialogTemplate& WindowsTemplate() {
  using K = platform::ControlKind;
  using W = CMFCWindowsManagerDialogQEV;
  static const platform::DialogTemplate t{
      16927, "Windows", {},
      {{0xFFFF, K::Static, "Select &window:"},
       {W::IDC_LIST, K::List, "", {}, {}, false, false, true},
       {W::IDC_ACTIVATE, K::Button, "&Activate", {}, {}, false, true},
       {platform::kIdcOk, K::Button, "&OK"},
       {W::IDC_SAVE, K::Button, "&Save"},
       {W::IDC_CLOSE_WINDOWS, K::Button, "&Close Window(s)"},
       {W::IDC_CASCADE, K::Button, "Cascade"},
       {W::IDC_TILE_HORZ, K::Button, "Tile &Horizontally"},
       {W::IDC_TILE_VERT, K::Button, "Tile &Vertically"},
       {W::IDC_MINIMIZE, K::Button, "&Minimize"},
       {W::IDC_HELP, K::Button, "&Help"}}};
  return t;
}
// The handlers take a null result to mean that no application object exists and then skip their
// window-system step.
platform::App* App() { return platform::App::Current(); }
}  // namespace

CMFCWindowsManagerDialogQEV::CMFCWindowsManagerDialogQEV(platform::MainFrame& frame, bool help)
    : Dialog(WindowsTemplate()), m_frame(frame), m_helpFlag(help ? 1 : 0) {
  On(IDC_ACTIVATE, [this] { OnActivate(); });
  // A double click does not pass through the Activate button's enabled state, so OnActivate checks
  // the selection count itself.
  On(IDC_LIST, [this] { OnActivate(); }, Notify::DoubleClick);
  On(IDC_SAVE, [this] { OnSave(); });
  On(IDC_CLOSE_WINDOWS, [this] { OnCloseWindows(); });
  // The numbers 0, 1 and 2 reach ArrangeChildren unchanged as cascade, horizontal and vertical
  // tiling.
  On(IDC_CASCADE, [this] { ArrangeWindows(0); });
  On(IDC_TILE_HORZ, [this] { ArrangeWindows(1); });
  On(IDC_TILE_VERT, [this] { ArrangeWindows(2); });
  On(IDC_MINIMIZE, [this] { OnMinimize(); });
  On(IDC_LIST, [this] { UpdateButtons(); }, Notify::SelChange);
  On(IDC_HELP, [] {});
}

bool CMFCWindowsManagerDialogQEV::OnInitDialog() {
  FillWindowList();
  // Hiding happens only here, so m_mdiActions must have its value before the dialog is
  // initialised; a later change affects only the enabling in UpdateButtons.
  if (!m_mdiActions)
    for (int id : {IDC_TILE_HORZ, IDC_TILE_VERT, IDC_CASCADE, IDC_MINIMIZE}) Show(id, false);
  SelectActive();
  UpdateButtons();
  Show(IDC_HELP, m_helpFlag != 0);
  return true;
}

// Also empties m_closeDisabled and m_readOnly, whose pointers could refer to children that are
// gone. Entries for them must be added after this call and followed by UpdateButtons.
void CMFCWindowsManagerDialogQEV::FillWindowList() {
  ResetContent(IDC_LIST);
  m_windows = m_frame.Children();
  m_closeDisabled.clear();
  m_readOnly.clear();
  for (auto* c : m_windows) AddString(IDC_LIST, c->Title());
}

void CMFCWindowsManagerDialogQEV::SelectActive() {
  auto& c = Control(IDC_LIST);
  c.selected.clear();
  auto it = std::find(m_windows.begin(), m_windows.end(), m_frame.ActiveChild());
  if (it != m_windows.end()) {
    int pos = static_cast<int>(it - m_windows.begin());
    c.selected.push_back(pos);
    c.selection = pos;
  }
  Changed(IDC_LIST);
}

// Positions are stored unchecked; Selected drops those out of range later. For {2, 0} the single
// selection becomes 0, the last one given, while Selected returns 0, 2.
void CMFCWindowsManagerDialogQEV::SelectItems(const std::vector<int>& positions) {
  auto& c = Control(IDC_LIST);
  c.selected = positions;
  c.selection = positions.empty() ? -1 : positions.back();
  Changed(IDC_LIST);
  UpdateButtons();
}

std::vector<int> CMFCWindowsManagerDialogQEV::Selected() const {
  std::vector<int> s;
  for (int i : Control(IDC_LIST).selected)
    if (i >= 0 && i < static_cast<int>(m_windows.size())) s.push_back(i);
  // Ascending order lets OnCloseWindows walk from the bottom of the list whatever order the user
  // selected in.
  std::sort(s.begin(), s.end());
  return s;
}

// One writable window is enough to enable Save, but one window in m_closeDisabled blocks Close for
// the whole selection. With nothing selected both flags stay false and all these buttons are
// disabled.
void CMFCWindowsManagerDialogQEV::UpdateButtons() {
  auto sel = Selected();
  size_t n = sel.size();
  bool anyWritable = false, anyCloseDisabled = false;
  for (int i : sel) {
    auto* w = m_windows[static_cast<size_t>(i)];
    if (std::find(m_readOnly.begin(), m_readOnly.end(), w) == m_readOnly.end()) anyWritable = true;
    if (std::find(m_closeDisabled.begin(), m_closeDisabled.end(), w) != m_closeDisabled.end()) anyCloseDisabled = true;
  }
  Enable(IDC_ACTIVATE, n == 1);
  Enable(IDC_SAVE, anyWritable);
  Enable(IDC_CLOSE_WINDOWS, n > 0 && !anyCloseDisabled);
  for (int id : {IDC_CASCADE, IDC_TILE_HORZ, IDC_TILE_VERT}) Enable(id, m_mdiActions && n >= 2);
  Enable(IDC_MINIMIZE, m_mdiActions && n >= 1);
}

void CMFCWindowsManagerDialogQEV::OnActivate() {
  auto sel = Selected();
  if (sel.size() != 1) return;
  auto* w = m_windows[static_cast<size_t>(sel[0])];
  // The window is restored from its icon before it becomes the active one.
  if (App() && App()->Windows()) App()->Windows()->MinimizeChild(*w, false);
  m_frame.SetActiveChild(w);
  EndDialog(platform::kIdOk);
}

void CMFCWindowsManagerDialogQEV::OnSave() {
  platform::MessageBox("Data not saved. Please use the Save As command.", "Error", platform::Buttons::Ok,
                       platform::Icon::Stop);
}

// Closes from the last selected position up and stops at the first refusal: with 0, 2 and 3
// selected and 2 refusing, 3 is closed and 0 is not asked. Closed children stay in m_windows until
// FillWindowList replaces it.
void CMFCWindowsManagerDialogQEV::OnCloseWindows() {
  auto sel = Selected();
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
    auto* w = m_windows[static_cast<size_t>(*it)];
    if (App() && !App()->CloseChild(w)) break;  // a document that refused to close
  }
  FillWindowList();
  SelectActive();
  UpdateButtons();
}

// Restores the selected windows and minimizes all the others, so the selection decides which ones
// are laid out.
void CMFCWindowsManagerDialogQEV::ArrangeWindows(int how) {
  auto sel = Selected();
  platform::WindowSystem* ws = App() ? App()->Windows() : nullptr;
  if (!ws) return;
  for (size_t i = 0; i < m_windows.size(); ++i) {
    bool selected = std::find(sel.begin(), sel.end(), static_cast<int>(i)) != sel.end();
    ws->MinimizeChild(*m_windows[i], !selected);
  }
  ws->ArrangeChildren(how);
  // The active window is one of those arranged, not an icon behind them.
  if (m_frame.ActiveChild() && ws->IsChildMinimized(*m_frame.ActiveChild()))
    m_frame.SetActiveChild(m_frame.ShownChild());
}

void CMFCWindowsManagerDialogQEV::OnMinimize() {
  platform::WindowSystem* ws = App() ? App()->Windows() : nullptr;
  if (ws)
    for (int i : Selected()) ws->MinimizeChild(*m_windows[static_cast<size_t>(i)], true);
  // The active window (another one when it became an icon) shown as the windows are shown.
  platform::ChildFrame* active = m_frame.ActiveChild();
  // ShownChild may give null when no window is left open, hence the second test before activating.
  if (active && ws && ws->IsChildMinimized(*active)) active = m_frame.ShownChild();
  if (active) m_frame.SetActiveChild(active);
  FillWindowList();
  SelectActive();
  UpdateButtons();
}
