// The "Windows" dialog: lists the document windows and activates, closes,
// arranges or minimizes them. Its Save button does not save.
#pragma once
#include <vector>

#include "platform/app.h"
#include "platform/dialog.h"

class CMFCWindowsManagerDialogQEV : public platform::Dialog {
 public:
  enum : int {
    IDC_LIST = 16923,
    IDC_ACTIVATE = 16920,
    IDC_SAVE = 16921,
    IDC_CLOSE_WINDOWS = 16922,
    IDC_CASCADE = 16926,
    IDC_TILE_HORZ = 16924,
    IDC_TILE_VERT = 16928,
    IDC_MINIMIZE = 16925,
    IDC_HELP = 57670,
  };
  CMFCWindowsManagerDialogQEV(platform::MainFrame& frame, bool help);
  bool OnInitDialog() override;
  void FillWindowList();
  void SelectActive();
  void UpdateButtons();
  void OnActivate();
  void OnSave();
  void OnCloseWindows();
  void ArrangeWindows(int how);
  void OnMinimize();
  // The windows listed, in list order.
  const std::vector<platform::ChildFrame*>& Listed() const { return m_windows; }
  // Selects the windows at these list positions (the host's multiple selection).
  void SelectItems(const std::vector<int>& positions);

  platform::MainFrame& m_frame;
  int m_helpFlag;
  int m_mdiActions = 1;
  std::vector<platform::ChildFrame*> m_closeDisabled;
  std::vector<platform::ChildFrame*> m_readOnly;

 private:
  std::vector<int> Selected() const;
  std::vector<platform::ChildFrame*> m_windows;
};
