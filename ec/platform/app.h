// Application skeleton in place of the document/view framework: command
// targets with handler tables, command-UI state, documents, views, child
// frames, the main frame with menus, toolbars and status panes, and the
// application object that routes commands (active view, its document, its
// child frame, the main frame, the application).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/picture.h"
#include "platform/types.h"

namespace platform {

// Command-UI state asked for one command.
struct CmdUI {
  int id = 0;
  bool enabled = true;
  int check = 0;
  std::string text;
  bool textSet = false;
  bool handled = false;
  void Enable(bool on = true) {
    enabled = on;
    handled = true;
  }
  void SetCheck(int c = 1) {
    check = c;
    handled = true;
  }
  void SetText(const std::string& t) {
    text = t;
    textSet = true;
    handled = true;
  }
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  // Runs the handler of id; true when this target has one.
  virtual bool OnCommand(int id);
  // Fills the command-UI state of ui.id; true when this target has a rule for it.
  virtual bool OnUpdateCommand(CmdUI& ui);
  bool HasCommand(int id) const;
  // Takes the handler or the rule of the commands first-last from a table of commands.
  void BindCommand(int first, int last, std::function<void(int)> handler);
  void BindCommandRule(int first, int last, std::function<void(CmdUI&)> rule);

 protected:
  void OnCmd(int id, std::function<void()> handler);
  void OnCmdRange(int first, int last, std::function<void(int)> handler);
  void OnUpdate(int id, std::function<void(CmdUI&)> handler);
  void OnUpdateRange(int first, int last, std::function<void(CmdUI&)> handler);

 private:
  std::map<int, std::function<void()>> cmds_;
  std::vector<std::tuple<int, int, std::function<void(int)>>> cmdRanges_;
  std::map<int, std::function<void(CmdUI&)>> updates_;
  std::vector<std::tuple<int, int, std::function<void(CmdUI&)>>> updateRanges_;
};

struct MenuItem {
  std::string caption;  // "&Open...\tCtrl+O"; empty with id 0 = separator
  int id = 0;
  std::vector<MenuItem> popup;
  bool IsSeparator() const { return caption.empty() && id == 0 && popup.empty(); }
  bool IsPopup() const { return !popup.empty(); }
};

struct MenuDef {
  int resourceId = 0;
  std::vector<MenuItem> items;  // top-level popups
};

struct ToolbarDef {
  int resourceId = 0;
  int controlId = 0;
  std::string title;
  std::vector<int> buttons;  // command ids; 0 = separator
  bool visible = true;
  // Button texts and tooltips where they are not the menus' captions, and the menus that
  // drop down from a button (its arrow; the button itself runs its command).
  std::map<int, std::string> texts, tips;
  std::map<int, std::vector<MenuItem>> dropMenus;
  // The picture of a button drawn as an image: a short mark ("Z+"), or a picture the host
  // has for the command's kind ("std:open", "std:save", "std:play", "std:pause", "std:stop",
  // "std:back", "std:help", "std:info", "std:new"). Its caption becomes its tooltip.
  std::map<int, std::string> marks;
};

// Key codes passed to views.
enum Key : int {
  kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28,
  kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyHome = 0x24, kKeyEnd = 0x23,
  kKeyEscape = 0x1B, kKeyReturn = 0x0D, kKeyDelete = 0x2E, kKeySpace = 0x20,
};
enum MouseFlags : unsigned { kMouseLeft = 1, kMouseRight = 2, kMouseShift = 4, kMouseControl = 8, kMouseMiddle = 16 };
// Pointer shapes a view can ask for; Custom1 and Custom2 are the circuit editor's own.
enum class CursorShape { Arrow, Wait, Cross, UpArrow, SizeNS, SizeWE, None, Custom1, Custom2 };

class Document;
class ChildFrame;
class MainFrame;
class App;

class View : public CommandTarget {
 public:
  virtual ~View() = default;
  Document* GetDocument() const { return doc_; }
  ChildFrame* Frame() const { return frame_; }
  // Paints the whole view onto the canvas.
  virtual void OnDraw(DrawContext& dc) = 0;
  virtual void OnInitialUpdate() {}
  virtual void OnUpdate() { Invalidate(); }
  virtual void OnSize(int cx, int cy) { (void)cx; (void)cy; }
  virtual void OnLButtonDown(unsigned flags, Point p) { (void)flags; (void)p; }
  virtual void OnLButtonUp(unsigned flags, Point p) { (void)flags; (void)p; }
  virtual void OnLButtonDblClk(unsigned flags, Point p) { (void)flags; (void)p; }
  virtual void OnRButtonDown(unsigned flags, Point p) { (void)flags; (void)p; }
  virtual void OnMouseMove(unsigned flags, Point p) { (void)flags; (void)p; }
  virtual void OnMouseLeave() {}  // the pointer has left the view's window
  virtual void OnRButtonDblClk(unsigned flags, Point p) { (void)flags; (void)p; }
  virtual void OnKeyDown(int key) { (void)key; }
  // Asked by the view's window whenever the pointer moves over it or enters it; true when
  // the view set the pointer shape itself (else the window keeps the shape it has).
  virtual bool OnSetCursor() { return false; }
  // A print or preview job: prepare (false cancels it), begin with the page's physical
  // size in millimetres, one OnDraw on the page's context, end.
  virtual bool OnPreparePrinting() { return true; }
  virtual void OnBeginPrinting(DrawContext& dc, Size pageMillimetres) { (void)dc; (void)pageMillimetres; }
  virtual void OnEndPrinting() {}
  // Inverted marks (zoom box, markers) drawn over the copied canvas by the host's paint.
  virtual void OnDrawOverlay(DrawContext& dc) { (void)dc; }
  // Asks for a repaint (the host calls OnDraw onto the canvas, then shows it).
  void Invalidate();
  // Asks for the screen to be shown again with the overlay only (the canvas is kept).
  void UpdateOverlay();
  void SetCursor(CursorShape shape);
  // Prints (preview false) or previews the view; false when the job did not run.
  bool Print(bool preview);
  Size ClientSize() const;
  // A drawing context on the view's off-screen canvas for long work (runs, simulations,
  // fits) that draws outside the paint: while it is open the paint shows the canvas as
  // it stands. Never null (a host without windows gives a context that draws nothing).
  std::unique_ptr<DrawContext> OpenCanvas();
  // A picture window over the view's client area; nullptr on a host without windows.
  std::unique_ptr<PictureWindow> CreatePictureWindow();

 private:
  friend class Document;
  friend class App;
  Document* doc_ = nullptr;
  ChildFrame* frame_ = nullptr;
};

class Document : public CommandTarget {
 public:
  virtual ~Document() = default;
  virtual bool OnNewDocument() { return true; }
  virtual bool OnOpenDocument(const std::string& path) { (void)path; return true; }
  virtual bool OnSaveDocument(const std::string& path) { (void)path; return true; }
  virtual void OnCloseDocument() {}
  // Asked before the document closes; false keeps it open.
  virtual bool SaveModified() { return true; }
  virtual bool CanCloseFrame(ChildFrame* frame) { (void)frame; return SaveModified(); }

  const std::string& Title() const { return title_; }
  virtual void SetTitle(const std::string& t);
  // Shows each of its windows' titles (Title of ChildFrame) again, and the main title.
  void ShowFrameTitles();
  const std::string& PathName() const { return path_; }
  void SetPathName(const std::string& p) { path_ = p; }
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool m = true) { modified_ = m; }
  const std::vector<View*>& Views() const { return views_; }
  void UpdateAllViews(View* except = nullptr);
  void AddView(View* v);
  void RemoveView(View* v);

 private:
  std::string title_;
  std::string path_;
  bool modified_ = false;
  std::vector<View*> views_;
};

class ChildFrame : public CommandTarget {
 public:
  virtual ~ChildFrame() = default;
  View* GetView() const { return view_.get(); }
  Document* GetDocument() const { return view_ ? view_->GetDocument() : nullptr; }
  // Close request (close box, middle click on its tab, Ctrl+F4); false keeps the window.
  virtual bool OnClose();
  virtual void OnSize(int cx, int cy) { (void)cx; (void)cy; }
  // The document's title; a document with several windows numbers them in the order they
  // were opened: "cv.bin:1", "cv.bin:2".
  std::string Title() const;
  bool IsMaximized() const { return maximized_; }
  void SetMaximized(bool m) { maximized_ = m; }
  void* HostData = nullptr;  // the host's window

 private:
  friend class App;
  std::unique_ptr<View> view_;
  bool maximized_ = true;
};

// What a host does with the frames: the Qt host shows windows, the headless host records.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual void CreateMainWindow(MainFrame& frame) = 0;
  virtual void ShowMainWindow(bool maximized) = 0;
  virtual void DestroyMainWindow() = 0;
  virtual void SetWindowTitle(const std::string& title) = 0;
  virtual void SetMenu(const MenuDef& menu) = 0;
  virtual void SetToolbar(const ToolbarDef& bar) = 0;  // creates or updates the bar with this control id
  virtual void ShowToolbar(int controlId, bool show) = 0;
  virtual void SetStatusText(int pane, const std::string& text) = 0;
  virtual void AddChild(ChildFrame& child) = 0;
  virtual void RemoveChild(ChildFrame& child) = 0;
  virtual void ActivateChild(ChildFrame& child) = 0;
  virtual void SetChildTitle(ChildFrame& child, const std::string& title) = 0;
  virtual void InvalidateView(View& view) = 0;
  // See View::OpenCanvas; nullptr when the host has no canvas for the view.
  virtual std::unique_ptr<DrawContext> OpenCanvas(View& view) { (void)view; return nullptr; }
  virtual Size ViewSize(const View& view) const = 0;
  // Shows the view again from its canvas with the overlay drawn afresh.
  virtual void UpdateOverlay(View& view) { (void)view; }
  virtual void SetViewCursor(View& view, CursorShape shape) { (void)view; (void)shape; }
  // A print job of the view on the default printer (preview: in a preview window).
  virtual bool PrintView(View& view, bool preview) { (void)view; (void)preview; return false; }
  // The prints between these two are one job: the printer (and its output file) chosen for
  // the first page holds for the others.
  virtual void BeginPrintBatch() {}
  virtual void EndPrintBatch() {}
  // The printer and page set-up dialog; the print jobs after it use what the user chose.
  // False when it was cancelled or the host has no printers.
  virtual bool PageSetup() { return false; }
  // A picture window laid over the view (the three-dimensional plot); nullptr when the host
  // shows no windows.
  virtual std::unique_ptr<PictureWindow> CreatePictureWindow(View& view) { (void)view; return nullptr; }
  // The band of the main window between its toolbars and its status bar, where the document
  // windows stand: its size, and a copy of it on the clipboard as a bitmap (false when the
  // bitmap cannot be made).
  virtual Size MainBandSize() const { return {}; }
  virtual bool CopyMainBandToClipboard() { return false; }
  virtual Rect MainWindowRect() const = 0;
  virtual void SetMainWindowRect(const Rect& r) = 0;
  // The part of the main window's screen that windows may take (the desktop's panels left out);
  // empty when the host shows no windows.
  virtual Rect WorkArea() const { return {}; }
  // Document-window arrangement: 0 cascade, 1 tile horizontally, 2 tile vertically.
  virtual void ArrangeChildren(int how) { (void)how; }
  virtual void MinimizeChild(ChildFrame& child, bool minimize) { (void)child; (void)minimize; }
  virtual bool IsChildMinimized(const ChildFrame& child) const { (void)child; return false; }
  // Re-asks the command-UI state of menus and toolbars.
  virtual void RefreshCommandUI() = 0;
  // Ends the message loop with an exit code.
  virtual void Quit(int code) = 0;
};

class MainFrame : public CommandTarget {
 public:
  virtual ~MainFrame() = default;
  // Called once the host window exists; false ends start-up.
  virtual bool OnCreate() { return true; }
  // Close request of the program; false keeps it open.
  virtual bool OnClose();
  virtual void OnIdle() {}
  const std::vector<ChildFrame*>& Children() const { return children_; }
  ChildFrame* ActiveChild() const { return active_; }
  // The window to make active when the active one goes or is made an icon: the last one
  // opened that is shown as a window, else the last one (nullptr when there is none).
  ChildFrame* ShownChild() const;
  void SetActiveChild(ChildFrame* c);
  void ActivateNext(bool forward);
  std::vector<std::string> StatusTexts() const { return status_; }
  void SetStatusText(int pane, const std::string& text);
  const MenuDef& CurrentMenu() const { return menu_; }
  void SetMenu(const MenuDef& m);
  std::string WindowTitle() const { return title_; }
  void SetWindowTitle(const std::string& t);
  // Shows the caption with the active document's title after it.
  void ShowTitle();

 private:
  friend class App;
  std::vector<ChildFrame*> children_;
  ChildFrame* active_ = nullptr;
  std::vector<std::string> status_;
  MenuDef menu_;
  std::string title_;
};

// The one multiple-document template: makes a document, its child frame and its view.
struct DocTemplate {
  int resourceId = 0;
  std::function<std::unique_ptr<Document>()> makeDocument;
  std::function<std::unique_ptr<ChildFrame>()> makeFrame;
  std::function<std::unique_ptr<View>()> makeView;
  MenuDef menu;  // shown while a document window is active
};

class App : public CommandTarget {
 public:
  App();
  virtual ~App();
  static App* Current();

  // Start-up and end, called by the host around its message loop.
  virtual bool InitInstance() { return true; }
  virtual int ExitInstance() { return 0; }

  void SetWindowSystem(WindowSystem* ws) { ws_ = ws; }
  WindowSystem* Windows() const { return ws_; }
  void SetMainFrame(std::unique_ptr<MainFrame> f);
  MainFrame* GetMainFrame() const { return frame_.get(); }
  void SetDefaultMenu(const MenuDef& m) { defaultMenu_ = m; }
  // The menus shown without a document window and with one, in place of those set up at
  // start-up (entries that change, as the recent files); the main window shows the new one.
  void SetMenus(const MenuDef& frameMenu, const MenuDef& documentMenu);
  void AddDocTemplate(DocTemplate t) { template_ = std::move(t); }

  // File > New: a new document with its window; nullptr when its construction failed.
  Document* NewDocument();
  // Opens a file into a new document window; nullptr when the document refused it.
  Document* OpenDocumentFile(const std::string& path);
  // Closes every document, each asked first (any may refuse: then none closes); true when all closed.
  bool CloseAllDocuments();
  // File > Close: closes every window of the document (it may refuse); true when all closed.
  bool CloseDocument(Document* d);
  // Window > New Window: another window on the active document; nullptr without one.
  ChildFrame* NewWindow();
  // Closes one child frame through its close guard; true when it closed.
  bool CloseChild(ChildFrame* c);
  void DestroyChild(ChildFrame* c);
  std::vector<Document*> Documents() const;
  Document* ActiveDocument() const;
  View* ActiveView() const;

  // Routes a command to the first target with a handler; false when none has one.
  bool DispatchCommand(int id);
  // The command-UI state of id along the same route; disabled when nobody handles it.
  CmdUI QueryCommandUI(int id);
  // The state that the update rules give: the first rule along the route, else enabled when
  // a target has a handler (QueryCommandUI less its check for a handler).
  CmdUI QueryCommandRule(int id);
  // True when a target along the route has a handler for id.
  bool HasHandler(int id) const;
  // Asks the host to end the message loop.
  void Quit(int code = 0);
  bool QuitRequested() const { return quit_; }
  int ExitCode() const { return exitCode_; }
  std::vector<std::string> args;  // command line, without the program name

 private:
  void MenuChanged();
  Document* AddDocumentWindow(const std::string* path);
  std::vector<ChildFrame*> FramesOf(const Document* d) const;
  // The close guards of the document's windows and its own question; false when one refused.
  bool MayCloseDocument(Document* d);
  ChildFrame* AddFrame(Document* d);
  WindowSystem* ws_ = nullptr;
  std::unique_ptr<MainFrame> frame_;
  DocTemplate template_;
  MenuDef defaultMenu_;
  std::vector<std::unique_ptr<Document>> docs_;
  std::vector<std::unique_ptr<ChildFrame>> frames_;
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace platform
