// The Qt host of the real program: a main window with document windows, menus,
// toolbars and status panes; views that paint from an off-screen canvas; Qt
// message boxes and common dialogs; modal dialogs built from their templates.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include <QFont>
#include <QRect>
#include <QString>

#include "platform/app.h"
#include "platform/ui.h"

class QAction;
class QApplication;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QLabel;
class QToolBar;
class QWidget;
class QTimer;

namespace platform {

class QtHost : public Host, public WindowSystem {
 public:
  QtHost(int& argc, char** argv);
  ~QtHost() override;
  // Runs the message loop until Quit; returns the exit code.
  int Exec();
  QMainWindow* MainWindow() const { return main_; }
  QWidget* ViewWidget(const View& v) const;

  // Host
  int MessageBox(const MessageBoxSpec& spec) override;
  void Beep(BeepKind kind) override;
  bool OpenFileDialog(FileDialogSpec& spec) override;
  bool SaveFileDialog(FileDialogSpec& spec) override;
  bool ColorDialog(Color& color) override;
  bool FontDialog(FontSpec& font) override;
  int RunModal(Dialog& dialog) override;
  // After an end signal: the standing modal windows are closed, new ones are not shown.
  static void CloseModalWindows();
  static bool Ending();
  void PumpMessages() override;
  void PumpDuringWork() override;
  void WaitForEvents(int fd, std::uint32_t ms) override;
  void PostCall(std::function<void()> call) override;
  std::uint32_t TickCount() override;
  void Sleep(std::uint32_t ms) override;
  int SetTimer(std::uint32_t intervalMs, std::function<void()> callback) override;
  void KillTimer(int timerId) override;
  void SetWaitCursor(bool on) override;
  bool IsHeadless() const override;

  // WindowSystem
  void CreateMainWindow(MainFrame& frame) override;
  void ShowMainWindow(bool maximized) override;
  void DestroyMainWindow() override;
  void SetWindowTitle(const std::string& title) override;
  void SetMenu(const MenuDef& menu) override;
  void ListWindows(QMenu* m);
  void SetToolbar(const ToolbarDef& bar) override;
  void ShowToolbar(int controlId, bool show) override;
  void SetStatusText(int pane, const std::string& text) override;
  void AddChild(ChildFrame& child) override;
  void RemoveChild(ChildFrame& child) override;
  void ActivateChild(ChildFrame& child) override;
  void SetChildTitle(ChildFrame& child, const std::string& title) override;
  void InvalidateView(View& view) override;
  std::unique_ptr<DrawContext> OpenCanvas(View& view) override;
  Size ViewSize(const View& view) const override;
  std::unique_ptr<PictureWindow> CreatePictureWindow(View& view) override;
  void UpdateOverlay(View& view) override;
  void SetViewCursor(View& view, CursorShape shape) override;
  bool PrintView(View& view, bool preview) override;
  void BeginPrintBatch() override;
  void EndPrintBatch() override;
  // Prints go into this PDF file, without a dialog (tests; empty: the printer as usual).
  void SetPrintFile(const std::string& path) { printFile_ = path; }
  bool PageSetup() override;
  Size MainBandSize() const override;
  bool CopyMainBandToClipboard() override;
  Rect MainWindowRect() const override;
  void SetMainWindowRect(const Rect& r) override;
  Rect WorkArea() const override;
  void ArrangeChildren(int how) override;
  void MinimizeChild(ChildFrame& child, bool minimize) override;
  bool IsChildMinimized(const ChildFrame& child) const override;
  bool OpenExternal(const std::string& path) override;
  void RefreshCommandUI() override;
  void Quit(int code) override;

 private:
  std::string CaptionOf(int id) const;
  // The printer of every print job, with the page set-up the user chose last.
  QPrinter& Printer();
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QApplication> app_;
  QMainWindow* main_ = nullptr;
  std::int64_t lastWorkPump_ = -1000;  // when long work pumped last (coarse monotonic ms)
  // Calls of PumpDuringWork between clock reads: doubled while the clock reads the same, so
  // that work calling many times a millisecond reads it rarely and slow work at every call.
  int workStride_ = 1, workSkip_ = 0;
  std::int64_t lastWorkRead_ = -1000;
  QMdiArea* mdi_ = nullptr;
  MainFrame* frame_ = nullptr;
  // The document windows' mode, as in the system's MDI: maximized (they open so; each window
  // made active is then shown maximized, as tabs) until the user restores one or they are
  // tiled or cascaded. Kept across a close, a minimize and a change of view, which Qt does
  // not keep: there it would leave the window made active a bare title strip.
  bool maximizedMode_ = true;
  int ownStateChanges_ = 0;  // the host itself is changing windows' states
  // The active window shown whole in the windows' mode; tabs again when every window is
  // maximized and none is an icon.
  void ShowActiveWhole();
  // A window shown normal with no room for its plot (a title strip: Qt's size for a window that
  // opened maximized and never had a size of its own) takes its place in a cascade of all.
  void GiveRoom(QMdiSubWindow* sw);
  // The document area the windows are arranged in: less the row of icons along its lower edge.
  QRect ArrangeArea() const;
  std::vector<QLabel*> panes_;
  std::map<int, QToolBar*> toolbars_;
  std::vector<QAction*> shortcutActions_;  // menu commands with a shortcut key
  std::map<int, ToolbarDef> toolbarDefs_;
  MenuDef menu_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
  int nextTimer_ = 1;
  int waitDepth_ = 0;  // WaitForEvents calls on the stack
  bool quitting_ = false;
  std::string printFile_;
  // Readies Printer() for a job; false when there is no printer to print on.
  bool ChoosePrinter();
  // A batch print: one painter on the printer for all its pages.
  struct PrintBatch;
  std::unique_ptr<PrintBatch> batch_;
};

// The name filters of a file dialog in Qt's form, one per filter, joined by ";;". A
// description that already names its patterns in parentheses, as "Data Files (*.bin)",
// has them replaced by the filter's own patterns rather than shown twice.
QString FileFilterText(const std::vector<FileFilter>& filters);
// The font the font chooser opens at: the family that a face stands for on this system (a
// face it lacks is drawn with the family that takes its place), its weight, slant and size.
QFont FontChooserStart(const FontSpec& font);

}  // namespace platform
