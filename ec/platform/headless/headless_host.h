// The headless host: tests and unattended runs. Message boxes and dialogs are
// answered by a script (or by their default button) and recorded; windows are
// recorded; time can be a fake clock that only sleeps move.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/ui.h"

namespace platform {

class HeadlessHost : public Host, public WindowSystem {
 public:
  HeadlessHost();
  ~HeadlessHost() override;

  // --- script and record ---
  struct BoxRecord {
    MessageBoxSpec spec;
    int answer;
  };
  std::vector<BoxRecord> boxes;
  std::deque<int> boxAnswers;  // answers for the next boxes; empty = the default button
  std::function<int(const MessageBoxSpec&)> boxHandler;  // consulted when boxAnswers is empty
  std::vector<BeepKind> beeps;
  // Next file dialogs: each entry is the list of chosen paths; an empty list cancels.
  std::deque<std::vector<std::string>> fileAnswers;
  std::vector<FileDialogSpec> fileDialogs;  // as opened (check boxes as shown)
  // Called while a file dialog is open, before it is answered: the user keeping it open a while.
  std::function<void()> whileFileDialogOpen;
  // States that the user leaves in the check boxes of the next file dialogs that carry
  // them, one entry per such dialog, taken whether it is answered or cancelled; a missing
  // entry or state leaves a box as shown.
  std::deque<std::vector<bool>> fileCheckAnswers;
  std::deque<Color> colorAnswers;
  std::deque<FontSpec> fontAnswers;
  // Next modal dialogs: the script works the dialog after it opened (fill controls,
  // press buttons). A dialog the script leaves open is then sent OK, and Cancel when OK is refused.
  std::deque<std::function<void(Dialog&)>> dialogScripts;
  std::function<void(Dialog&)> dialogHandler;  // consulted when dialogScripts is empty
  std::vector<int> dialogsOpened;  // template ids
  // The lines of the unscripted dialogs that ended by themselves (a countdown), as the
  // program without a display writes them to its console.
  std::vector<std::string> consoleLines;
  std::string LastBoxText() const { return boxes.empty() ? std::string() : boxes.back().spec.text; }

  // --- time ---
  bool fakeClock = false;
  std::uint32_t fakeNow = 0;
  // Seconds added to the calendar clock (a test moves the date on, as a box standing a while).
  std::int64_t calendarShift = 0;
  // Called at every PumpMessages (tests use it to press Stop during long work).
  std::function<void()> onPump;

  // --- Host ---
  int MessageBox(const MessageBoxSpec& spec) override;
  void Beep(BeepKind kind) override { beeps.push_back(kind); }
  bool OpenFileDialog(FileDialogSpec& spec) override;
  bool SaveFileDialog(FileDialogSpec& spec) override;
  bool ColorDialog(Color& color) override;
  bool FontDialog(FontSpec& font) override;
  int RunModal(Dialog& dialog) override;
  void PumpMessages() override;
  void PostCall(std::function<void()> call) override { posted_.push_back(std::move(call)); }
  std::uint32_t TickCount() override;
  std::int64_t CalendarTime() override { return Host::CalendarTime() + calendarShift; }
  void Sleep(std::uint32_t ms) override;
  void WaitForEvents(int fd, std::uint32_t ms) override;
  int SetTimer(std::uint32_t intervalMs, std::function<void()> callback) override;
  void KillTimer(int timerId) override;
  bool IsHeadless() const override { return true; }
  // Runs queued calls until none is left (a macro drains the queue this way).
  void DrainPosted();

  // --- WindowSystem ---
  void CreateMainWindow(MainFrame& frame) override { mainFrame = &frame; }
  void ShowMainWindow(bool maximized) override { mainShown = true; (void)maximized; }
  void DestroyMainWindow() override { mainShown = false; mainFrame = nullptr; }
  void SetWindowTitle(const std::string& t) override { windowTitle = t; }
  void SetMenu(const MenuDef& m) override { menu = m; }
  void SetToolbar(const ToolbarDef& bar) override { toolbars[bar.controlId] = bar; }
  void ShowToolbar(int controlId, bool show) override { toolbars[controlId].visible = show; }
  void SetStatusText(int pane, const std::string& text) override;
  void AddChild(ChildFrame& child) override {
    children.push_back(&child);
    childTitles[&child] = child.Title();
  }
  void RemoveChild(ChildFrame& child) override;
  void ActivateChild(ChildFrame& child) override { activeChild = &child; }
  void SetChildTitle(ChildFrame& child, const std::string& title) override { childTitles[&child] = title; }
  void MinimizeChild(ChildFrame& child, bool minimize) override {
    if (minimize) minimized.insert(&child);
    else minimized.erase(&child);
  }
  bool IsChildMinimized(const ChildFrame& child) const override { return minimized.count(&child) != 0; }
  void InvalidateView(View& view) override {
    ++invalidations[&view];
    pendingPaint.insert(&view);
  }
  // Paints every view asked to repaint (onto a context that draws nothing, or the
  // recorder when recordPaints is set); PumpMessages does it when paintOnPump is set.
  void PaintPending();
  Size ViewSize(const View& view) const override { (void)view; return viewSize; }
  void UpdateOverlay(View& view) override { ++overlayUpdates[&view]; }
  void SetViewCursor(View& view, CursorShape shape) override { (void)view; cursor = shape; }
  // Runs the print sequence of the view on a recording page of printPage pixels
  // (printPageMm millimetres); the page's drawing is kept in printedPages.
  bool PrintView(View& view, bool preview) override;
  void BeginPrintBatch() override { ++printBatches; }
  void EndPrintBatch() override { ++printBatchesEnded; }
  int printBatches = 0, printBatchesEnded = 0;
  // Counts the set-up dialogs asked for and answers pageSetupAnswer.
  bool PageSetup() override {
    ++pageSetups;
    return pageSetupAnswer;
  }
  // The band is the main window less a toolbar band of 27 pixels (when a toolbar is shown)
  // and a status bar of 20; a copy records it in clipboardBand.
  Size MainBandSize() const override;
  bool CopyMainBandToClipboard() override;
  Rect MainWindowRect() const override { return mainRect; }
  void SetMainWindowRect(const Rect& r) override { mainRect = r; }
  void RefreshCommandUI() override {}
  void Quit(int code) override { quitCode = code; quit = true; }

  MainFrame* mainFrame = nullptr;
  bool mainShown = false;
  std::string windowTitle;
  MenuDef menu;
  std::map<int, ToolbarDef> toolbars;
  std::vector<std::string> statusTexts;
  std::vector<ChildFrame*> children;
  std::map<const ChildFrame*, std::string> childTitles;  // what each window's title bar shows
  ChildFrame* activeChild = nullptr;
  std::set<const ChildFrame*> minimized;  // the windows shown as icons
  std::map<View*, int> invalidations;
  std::set<View*> pendingPaint;
  bool paintOnPump = true;
  bool recordPaints = false;
  RecordingContext lastPaint;
  std::map<View*, int> overlayUpdates;
  CursorShape cursor = CursorShape::Arrow;
  Size printPage{1100, 850}, printPageMm{279, 216};
  bool printerAvailable = true;
  struct PrintRecord {
    bool preview = false;
    std::vector<DrawOp> ops;
  };
  std::vector<PrintRecord> printedPages;
  int pageSetups = 0;
  bool pageSetupAnswer = false;
  int clipboardCopies = 0;
  bool clipboardAvailable = true;
  Rect clipboardBand{};  // the main window's rows copied last
  Size viewSize{1000, 700};
  Rect mainRect{0, 0, 1280, 800};
  bool quit = false;
  int quitCode = 0;

 private:
  struct Timer {
    int id;
    std::uint32_t interval;
    std::uint32_t due;
    std::function<void()> cb;
  };
  void RunDueTimers();
  // Milliseconds until the next timer is due (0: one is due; ms when none comes sooner).
  std::uint32_t UntilNextTimer(std::uint32_t ms);
  std::deque<std::function<void()>> posted_;
  std::vector<Timer> timers_;
  int nextTimer_ = 1;
  bool pumping_ = false;
};

// Installs a fresh headless host for the lifetime of the object (tests).
class ScopedHeadlessHost {
 public:
  ScopedHeadlessHost() { SetHost(&host_); }
  ~ScopedHeadlessHost() { SetHost(nullptr); }
  HeadlessHost* operator->() { return &host_; }
  HeadlessHost& get() { return host_; }

 private:
  HeadlessHost host_;
};

}  // namespace platform
