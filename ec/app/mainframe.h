// The main window with its menu bar, toolbars and two-pane status bar, and the
// document window that holds one plot view.
#pragma once
#include <cstdint>
#include <string>

#include "app/barstate.h"
#include "platform/app.h"

struct RunControl;

// The frames refuse to close while a run of the application's run control is active.
class CMainFrame : public platform::MainFrame {
 public:
  explicit CMainFrame(const RunControl& control);
  bool OnCreate() override;
  bool OnClose() override;
  void OnIdle() override;

  void OnEditorRequest();
  void OnExitCircuitEditor();
  void OnSwitchToolbars();
  void OnViewCustomize();
  void OnToolbarCustomizeEnd();
  void OnWindowManager();
  // A middle click on a document window's tab asks that window to close.
  void OnTabMiddleClick(platform::ChildFrame* child);
  // Help routing between the old and the HTML help file.
  void WinHelp(uint32_t data, uint32_t command);
  void HtmlHelp(uint32_t data, uint32_t command);
  void ShowHelpContext(uint32_t id);
  // Asks every bar and menu for its command-UI state at once.
  void UpdateCommandUI();
  void RestoreToolbarState();
  void SaveToolbarState();
  void AdjustAspectRatio(bool flag);
  // Shows the bars as they stand now.
  void ShowBars();

  CMFCToolBarQEV m_wndSimToolBar;
  CMFCMenuBarQEV m_wndMenuBar;
  CMFCToolBarQEV m_wndToolBar;
  int m_customizeOpen = 0;

 private:
  bool CreateMenuBar();
  const RunControl& m_runControl;
  platform::Rect m_rectBeforeEditor{};  // the window before the circuit editor shaped it
  bool m_editorKeptRect = false;
};

class CChildFrame : public platform::ChildFrame {
 public:
  explicit CChildFrame(const RunControl& control) : m_runControl(control) {}
  bool OnClose() override;
  void OnSize(int cx, int cy) override;
  platform::Rect m_clientRect{};

 private:
  const RunControl& m_runControl;
};

// Help commands' request kinds.
enum HelpCommand : uint32_t { HELP_CONTEXT = 1, HELP_FINDER = 11, HH_HELP_CONTEXT = 15 };
