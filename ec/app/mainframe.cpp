/*
 * Runs the main window's bars, shape, help and close checks, largely from global flags shared with
 * the rest of the program. g_impSimMode chooses between the main and the circuit editor's toolbar:
 * code sets it first, then OnSwitchToolbars brings the bars and the window's shape in line, either
 * directly or from OnIdle after a refresh request. Closing is a series of refusals in both frames,
 * and where a fit is what stands in the way, the refusal also asks it to stop, so the user has to
 * close again afterwards.
 */
#include "app/mainframe.h"

#include <algorithm>

#include "app/commands.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/resources.h"
#include "app/winmgr.h"
#include "base/frameflags.h"
#include "base/techname.h"
#include "instrument/runflags.h"
#include "platform/paths.h"
#include "platform/ui.h"

using platform::MessageBox;

namespace {
// Null when no application object exists; callers test the result before using it.
platform::WindowSystem* Ws() {
  platform::App* a = platform::App::Current();
  return a ? a->Windows() : nullptr;
}
}  // namespace

// The run control is held by reference and read at each close, so it must outlive the frame.
CMainFrame::CMainFrame(const RunControl& control) : m_runControl(control) {
  BindCommands(*this, CmdOwner::Frame);
}

bool CMainFrame::OnCreate() {
  AdjustAspectRatio(false);
  m_wndToolBar.LoadToolBar(MainToolbarDef());
  if (!CreateMenuBar()) return false;
  // Status bar: two plain text panes.
  SetStatusText(0, "");
  SetStatusText(1, "");
  m_wndSimToolBar.LoadToolBar(SimToolbarDef());
  m_wndSimToolBar.m_name = kStrSimToolbar;
  m_wndSimToolBar.m_visible = false;
  // Reset before ShowBars, which takes the visible toolbar from this flag and not from m_visible.
  g_impSimMode = 0;
  ShowBars();
  return true;
}

bool CMainFrame::CreateMenuBar() {
  m_wndToolBar.m_name = kStrMainToolbar;
  m_wndMenuBar.m_menus[738] = DocumentMenu();
  m_wndMenuBar.m_menus[0] = FrameMenu();
  // Copied once both menus are in place; a menu added after this line would be missing from the
  // original set.
  m_wndMenuBar.m_originalMenus = m_wndMenuBar.m_menus;
  if (ActiveChild()) ActiveChild()->SetMaximized(true);
  return true;
}

void CMainFrame::ShowBars() {
  platform::WindowSystem* ws = Ws();
  if (!ws) return;
  ws->SetToolbar(m_wndToolBar.Def());
  ws->SetToolbar(m_wndSimToolBar.Def());
  // The mode is compared with 0 and 1 separately, so exactly one bar shows for those two values
  // and neither for another.
  ws->ShowToolbar(m_wndToolBar.m_controlId, g_impSimMode == 0);
  ws->ShowToolbar(m_wndSimToolBar.m_controlId, g_impSimMode == 1);
}

void CMainFrame::OnIdle() {
  // OnSwitchToolbars clears the request as its first step, so one request causes one switch.
  if (g_toolbarRefreshRequested) OnSwitchToolbars();
}

// Gives the window an 8:5 shape with its top left corner fixed. A window taller than wide is
// always made lower: 600 by 900 becomes 600 by 375. Otherwise only flag reshapes it, from its
// height: 1200 by 800 becomes 1280 by 800. Without flag, a wide window is left alone.
void CMainFrame::AdjustAspectRatio(bool flag) {
  platform::WindowSystem* ws = Ws();
  if (!ws) return;
  platform::Rect r = ws->MainWindowRect();
  int w = r.Width(), h = r.Height();
  if (h > w) r.bottom = r.top + w * 5 / 8;
  else if (flag) r.right = r.left + h * 8 / 5;
  else return;
  // Within the screen: a shape too wide for it is made lower instead.
  const platform::Rect area = ws->WorkArea();
  // On a work area 1024 wide, the 1280 by 800 window ends up 1024 by 640.
  if (area.Width() > 0 && r.Width() > area.Width()) {
    r.right = r.left + area.Width();
    r.bottom = r.top + area.Width() * 5 / 8;
  }
  ws->SetMainWindowRect(r);
}

// For CV and LSV this only raises a request flag; for impedance it locks the document commands and
// opens the circuit editor at once. Other techniques do nothing.
void CMainFrame::OnEditorRequest() {
  if (g_lastTechnique == kTechCv || g_lastTechnique == kTechLsv) {
    g_mechanismRequested = 1;
  } else if (g_lastTechnique == kTechImp) {
    g_docCommandsLocked = 1;
    g_impSimMode = 1;
    OnSwitchToolbars();
  }
}

// Takes two calls during an impedance fit: the first ends fit mode, asks the fit to stop and
// leaves the editor open, and the next one closes the editor.
void CMainFrame::OnExitCircuitEditor() {
  if (g_lastTechnique == kTechImp && g_impFitMode) {
    g_impFitMode = 0;
    g_impFitStopRequested = 1;
    return;
  }
  // The mode must be 0 before the switch, or OnSwitchToolbars would set up the editor's bars and
  // shape again.
  g_impSimMode = 0;
  OnSwitchToolbars();
  g_docCommandsLocked = 0;
  g_editorExitPending = 1;
}

void CMainFrame::OnSwitchToolbars() {
  g_toolbarRefreshRequested = 0;
  m_wndToolBar.m_visible = g_impSimMode == 0;
  m_wndSimToolBar.m_visible = g_impSimMode == 1;
  platform::WindowSystem* ws = Ws();
  // A refresh may come while the editor is already on. m_editorKeptRect then keeps the reshaped
  // window from being stored as the one to go back to.
  if (g_impSimMode) {
    if (ActiveChild()) ActiveChild()->SetMaximized(true);
    // The editor's 8:5 shape lasts while it is on: the window goes back to its size after it.
    if (ws && !m_editorKeptRect) m_rectBeforeEditor = ws->MainWindowRect(), m_editorKeptRect = true;
    AdjustAspectRatio(true);
  } else if (m_editorKeptRect) {
    if (ws) ws->SetMainWindowRect(m_rectBeforeEditor);
    m_editorKeptRect = false;
  }
  ShowBars();
}

namespace {

// The toolbar customization dialog: the main toolbar's buttons, the commands that
// can be added, and Reset.
class CCustomizeDlg : public platform::Dialog {
 public:
  static constexpr int kIdButtons = 211, kIdCommands = 212, kIdAdd = 301, kIdRemove = 302, kIdReset = 303;
  // The dialog edits the frame's own button list directly, so changes take hold at once and
  // closing the dialog doesn't undo them.
  explicit CCustomizeDlg(CMainFrame& f) : Dialog(Tmpl()), f_(f) {
    On(kIdAdd, [this] { Add(); });
    On(kIdRemove, [this] { Remove(); });
    On(kIdReset, [this] {
      f_.m_wndToolBar.m_buttons = f_.m_wndToolBar.m_origResetItems;
      f_.m_wndToolBar.OnReset();
      Fill();
    });
  }
  static const platform::DialogTemplate& Tmpl() {
    using K = platform::ControlKind;
    static const platform::DialogTemplate t{33000,
                                            "Customize",
                                            {},
                                            {{201, K::Static, "Toolbar buttons:"},
                                             {kIdButtons, K::List},
                                             {202, K::Static, "Commands:"},
                                             {kIdCommands, K::List},
                                             {kIdAdd, K::Button, "&Add"},
                                             {kIdRemove, K::Button, "&Remove"},
                                             {kIdReset, K::Button, "Rese&t"},
                                             {platform::kIdcOk, K::Button, "Close", {}, {}, false, true}}};
    return t;
  }
  bool OnInitDialog() override {
    Fill();
    return true;
  }
  // Rebuilds both lists so that a row number is also the index into m_buttons or commands_. Add
  // and Remove rely on this, so each change to the buttons must be followed by Fill.
  void Fill() {
    ResetContent(kIdButtons);
    for (const auto& b : f_.m_wndToolBar.m_buttons)
      AddString(kIdButtons, b.id == 0 ? "----" : (b.textOnly ? b.text : CommandCaption(b.id)));
    ResetContent(kIdCommands);
    commands_.clear();
    std::vector<platform::MenuItem> stack = DocumentMenu().items;
    // A std::function, because the walk calls itself for popups. Entries with id 0 are skipped in
    // both the list and commands_, which keeps their rows in step.
    std::function<void(const std::vector<platform::MenuItem>&)> walk = [&](const auto& items) {
      for (const auto& it : items) {
        if (it.IsPopup()) walk(it.popup);
        else if (it.id) {
          commands_.push_back(it.id);
          AddString(kIdCommands, CommandCaption(it.id));
        }
      }
    };
    walk(stack);
  }
  void Add() {
    int i = GetSel(kIdCommands);
    if (i < 0 || i >= static_cast<int>(commands_.size())) return;
    f_.m_wndToolBar.m_buttons.push_back({commands_[static_cast<size_t>(i)], false, {}, 0});
    f_.m_wndToolBar.ApplyOwnButtons();
    Fill();
  }
  void Remove() {
    int i = GetSel(kIdButtons);
    auto& b = f_.m_wndToolBar.m_buttons;
    if (i < 0 || i >= static_cast<int>(b.size())) return;
    // The bar itself is brought up to date when the dialog closes, through OnToolbarCustomizeEnd.
    b.erase(b.begin() + i);
    Fill();
  }

 private:
  CMainFrame& f_;
  std::vector<int> commands_;
};

}  // namespace

void CMainFrame::OnViewCustomize() {
  m_customizeOpen = 1;
  CCustomizeDlg dlg(*this);
  dlg.DoModal();
  m_customizeOpen = 0;
  OnToolbarCustomizeEnd();
}

void CMainFrame::OnToolbarCustomizeEnd() {
  m_wndToolBar.ApplyOwnButtons();
  ShowBars();
}

void CMainFrame::OnWindowManager() {
  CMFCWindowsManagerDialogQEV dlg(*this, false);
  dlg.DoModal();
}

void CMainFrame::OnTabMiddleClick(platform::ChildFrame* child) {
  if (platform::App* a = platform::App::Current()) a->CloseChild(child);
}

void CMainFrame::UpdateCommandUI() {
  if (platform::WindowSystem* ws = Ws()) ws->RefreshCommandUI();
}

// After a version change the saved menu state is not loaded, so the menus built in CreateMenuBar
// stay. The toolbar has its own test, whether its saved layout is still current.
void CMainFrame::RestoreToolbarState() {
  CMFCToolBarQEV::LoadParameters("MFCToolBar_");
  if (TheEcApp() && TheEcApp()->IsToolbarLayoutCurrent()) m_wndToolBar.LoadState("MFCToolBar_");
  if (TheEcApp() && TheEcApp()->IsVersionChanged()) {
    ShowBars();
    return;
  }
  m_wndMenuBar.LoadState("MFCToolBar_");
  ShowBars();
}

void CMainFrame::SaveToolbarState() {
  // The same key prefix must be used here and in RestoreToolbarState, or the saved state won't be
  // found.
  CMFCToolBarQEV::SaveParameters("MFCToolBar_");
  m_wndToolBar.SaveState("MFCToolBar_");
  m_wndMenuBar.SaveState("MFCToolBar_");
}

bool CMainFrame::OnClose() {
  // Saved before the checks, so even a refused close stores the bars. While the circuit editor is
  // on, its temporary arrangement is not saved.
  if (g_impSimMode == 0) SaveToolbarState();
  if (m_runControl.active) {
    MessageBox("Please terminate the present experiment or simulation before closing the application.", "Warning");
    return false;
  }
  // Outside a fit this also clears g_docCommandsLocked, which would make CChildFrame::OnClose
  // refuse.
  if (g_lastTechnique == kTechImp && g_impSimMode == 1) OnExitCircuitEditor();
  if (g_lastTechnique == kTechCv && g_cvFitPass > 0) {
    if (platform::App* a = platform::App::Current()) a->DispatchCommand(ID_STOP_RUN);
    return false;
  }
  platform::App* a = platform::App::Current();
  if (a && !a->CloseAllDocuments()) return false;
  if (GetViewCount() > 0) return false;
  return true;
}

// Serves the old help and hands everything else to HtmlHelp, which hands old help back. Both ask
// UseOldHelp, so a request crosses over at most once as long as that answer doesn't change.
void CMainFrame::WinHelp(uint32_t data, uint32_t command) {
  CEcApp* app = TheEcApp();
  if (app && app->UseOldHelp()) {
    static const uint32_t kFrames[] = {284, 285, 286, 287, 288, 421, 434, 473, 511, 539, 707, 737, 738};
    if (command == HELP_CONTEXT && std::find(std::begin(kFrames), std::end(kFrames), data & 0xFFFF) != std::end(kFrames)) {
      command = HELP_FINDER;
      data = 0;
    }
    std::string path = app->HelpFilePath();
    if (!platform::host().OpenExternal(path))
      MessageBox("Cannot find the " + path +
                     " Help file. Check to see that the file exists on your disk. If it doesn't, you need to reinstall it.",
                 "Help");
    return;
  }
  // The routing between the two help systems is the program's own business: the user sees
  // the help, or the "Cannot find ..." box, never a message about the routing.
  HtmlHelp(data, command);
}

void CMainFrame::HtmlHelp(uint32_t data, uint32_t command) {
  (void)data;
  (void)command;
  CEcApp* app = TheEcApp();
  std::string path = app ? app->HelpFilePath() : std::string();
  // Tested before the routing, so a missing file gives one message box whichever help system is in
  // use.
  if (!platform::FileExists(path)) {
    MessageBox("Cannot find the " + path +
                   " Help file. Check to see that the file exists on your disk. If it doesn't, you need to reinstall it.",
               "Help");
    return;
  }
  if (app && app->UseOldHelp()) {
    WinHelp(data, command);
    return;
  }
  if (!platform::host().OpenExternal(path))
    MessageBox("Cannot find the " + path +
                   " Help file. Check to see that the file exists on your disk. If it doesn't, you need to reinstall it.",
               "Help");
}

void CMainFrame::ShowHelpContext(uint32_t id) {
  CEcApp* app = TheEcApp();
  if (app && app->UseOldHelp()) WinHelp(id, HELP_CONTEXT);
  else HtmlHelp(id, HH_HELP_CONTEXT);
}

bool CChildFrame::OnClose() {
  if (m_runControl.active) {
    MessageBox("Please terminate experiment or simulation before close this window.", "Warning");
    return false;
  }
  // The lock means the circuit editor is open. A running fit is only asked to stop; without one,
  // the exit command is sent. The window stays open in both cases.
  if (g_lastTechnique == kTechImp && g_docCommandsLocked) {
    if (g_impFitMode) g_impFitStopRequested = 1;
    else if (platform::App* a = platform::App::Current()) a->DispatchCommand(ID_CIRCUIT_EXIT);
    return false;
  }
  // Any window of the document being fitted (its windows' titles carry numbers when it has several).
  const platform::Document* doc = GetDocument();
  // The fit is tied to its document by title, so windows of other documents can still close while
  // it runs.
  if (g_lastTechnique == kTechCv && g_cvFitPass >= 1 && doc && doc->Title() == g_cvFitTitle) {
    if (platform::App* a = platform::App::Current()) a->DispatchCommand(ID_STOP_RUN);
    return false;
  }
  return platform::ChildFrame::OnClose();
}

void CChildFrame::OnSize(int cx, int cy) {
  m_clientRect = {0, 0, cx, cy};
  // Shared by all document windows: these hold the size of whichever was sized last.
  g_viewWidth = cx;
  g_viewHeight = cy;
  // The view repaints at the new size on its own. No messages are pumped here: the window
  // system delivers this while it walks the frame's children (showing the main window,
  // tiling), and a nested loop would run pending deletions under that walk.
}
