/*
 * Routes commands from the active window outward and keeps documents, views and frames in step
 * with the host's windows. The application owns the documents and child frames, and each child
 * frame owns its view; documents and the main frame hold only plain pointers, so DestroyChild
 * takes a window out of those lists before deleting it. Opening goes through AddDocumentWindow and
 * AddFrame. Closing asks the guards first and then goes through DestroyChild, which also ends a
 * document left without views. Host calls are skipped when no application or window system is set.
 */
#include "platform/app.h"

#include <algorithm>

namespace platform {

namespace {
App* g_app = nullptr;
}

// Looks for an exact id before the ranges, so a handler bound to one id overrides a range that
// contains it. A true result means only that a handler ran, not that it succeeded.
bool CommandTarget::OnCommand(int id) {
  if (auto it = cmds_.find(id); it != cmds_.end()) {
    it->second();
    return true;
  }
  // Ranges are tried in the order they were bound, with both ends included: with 10-20 and then
  // 15-30 bound, 17 runs the first handler.
  for (auto& [first, last, h] : cmdRanges_) {
    if (id >= first && id <= last) {
      h(id);
      return true;
    }
  }
  return false;
}

bool CommandTarget::OnUpdateCommand(CmdUI& ui) {
  if (auto it = updates_.find(ui.id); it != updates_.end()) {
    it->second(ui);
    return true;
  }
  for (auto& [first, last, h] : updateRanges_) {
    if (ui.id >= first && ui.id <= last) {
      h(ui);
      return true;
    }
  }
  return false;
}

// Mirrors the lookup of OnCommand without running anything. It sees only the tables, so a command
// dealt with in an OnCommand override alone counts as having no handler and is greyed by
// QueryCommandUI.
bool CommandTarget::HasCommand(int id) const {
  if (cmds_.count(id)) return true;
  for (auto& [first, last, h] : cmdRanges_)
    if (id >= first && id <= last) return true;
  return false;
}

// A second handler for the same id replaces the first, whereas OnCmdRange adds to a list in which
// the earlier entry wins.
void CommandTarget::OnCmd(int id, std::function<void()> handler) { cmds_[id] = std::move(handler); }
void CommandTarget::BindCommand(int first, int last, std::function<void(int)> handler) {
  if (first == last) OnCmd(first, [first, h = std::move(handler)] { h(first); });
  else OnCmdRange(first, last, std::move(handler));
}
void CommandTarget::BindCommandRule(int first, int last, std::function<void(CmdUI&)> rule) {
  if (first == last) OnUpdate(first, std::move(rule));
  else OnUpdateRange(first, last, std::move(rule));
}
void CommandTarget::OnCmdRange(int first, int last, std::function<void(int)> handler) {
  cmdRanges_.emplace_back(first, last, std::move(handler));
}
void CommandTarget::OnUpdate(int id, std::function<void(CmdUI&)> handler) { updates_[id] = std::move(handler); }
void CommandTarget::OnUpdateRange(int first, int last, std::function<void(CmdUI&)> handler) {
  updateRanges_.emplace_back(first, last, std::move(handler));
}

void View::Invalidate() {
  if (App* a = App::Current(); a && a->Windows()) a->Windows()->InvalidateView(*this);
}

void View::UpdateOverlay() {
  if (App* a = App::Current(); a && a->Windows()) a->Windows()->UpdateOverlay(*this);
}
void View::SetCursor(CursorShape shape) {
  if (App* a = App::Current(); a && a->Windows()) a->Windows()->SetViewCursor(*this, shape);
}
bool View::Print(bool preview) {
  App* a = App::Current();
  return a && a->Windows() && a->Windows()->PrintView(*this, preview);
}

std::unique_ptr<DrawContext> View::OpenCanvas() {
  std::unique_ptr<DrawContext> dc;
  if (App* a = App::Current(); a && a->Windows()) dc = a->Windows()->OpenCanvas(*this);
  if (!dc) dc = std::make_unique<NullDrawContext>(ClientSize().cx > 0 ? ClientSize() : Size{1000, 700});
  return dc;
}

std::unique_ptr<PictureWindow> View::CreatePictureWindow() {
  if (App* a = App::Current(); a && a->Windows()) return a->Windows()->CreatePictureWindow(*this);
  return nullptr;
}

Size View::ClientSize() const {
  if (App* a = App::Current(); a && a->Windows()) return a->Windows()->ViewSize(*this);
  return {};
}

void Document::SetTitle(const std::string& t) {
  title_ = t;
  ShowFrameTitles();
}

void Document::ShowFrameTitles() {
  App* a = App::Current();
  if (!a || !a->Windows()) return;
  for (View* v : views_)
    if (v->Frame()) a->Windows()->SetChildTitle(*v->Frame(), v->Frame()->Title());
  if (MainFrame* f = a->GetMainFrame()) f->ShowTitle();
}

void Document::UpdateAllViews(View* except) {
  for (View* v : views_)
    if (v != except) v->OnUpdate();
}

void Document::AddView(View* v) {
  views_.push_back(v);
  v->doc_ = this;
}

void Document::RemoveView(View* v) {
  views_.erase(std::remove(views_.begin(), views_.end(), v), views_.end());
}

bool ChildFrame::OnClose() {
  Document* d = GetDocument();
  if (!d) return true;
  // Closing the last view of a document closes the document: ask it first.
  if (d->Views().size() <= 1) return d->CanCloseFrame(this);
  return true;
}

// The number is the view's present position in the document's list, not a fixed one: when the
// second of three windows closes, ":3" becomes ":2".
std::string ChildFrame::Title() const {
  Document* d = GetDocument();
  if (!d) return std::string();
  const std::vector<View*>& views = d->Views();
  if (views.size() < 2) return d->Title();
  const auto at = std::find(views.begin(), views.end(), GetView());
  if (at == views.end()) return d->Title();
  return d->Title() + ":" + std::to_string(at - views.begin() + 1);
}

bool MainFrame::OnClose() {
  App* a = App::Current();
  return a ? a->CloseAllDocuments() : true;
}

void MainFrame::SetActiveChild(ChildFrame* c) {
  active_ = c;
  App* a = App::Current();
  if (a && a->Windows() && c) a->Windows()->ActivateChild(*c);
  ShowTitle();
}

ChildFrame* MainFrame::ShownChild() const {
  const App* a = App::Current();
  const WindowSystem* ws = a ? a->Windows() : nullptr;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if (!ws || !ws->IsChildMinimized(**it)) return *it;
  return children_.empty() ? nullptr : children_.back();
}

void MainFrame::ActivateNext(bool forward) {
  if (children_.empty()) return;
  auto it = std::find(children_.begin(), children_.end(), active_);
  size_t i = it == children_.end() ? 0 : static_cast<size_t>(it - children_.begin());
  size_t n = children_.size();
  // Adding n before subtracting keeps the unsigned index from wrapping: with three windows, going
  // back from 0 gives (0 + 3 - 1) % 3 = 2.
  i = forward ? (i + 1) % n : (i + n - 1) % n;
  SetActiveChild(children_[i]);
}

void MainFrame::SetStatusText(int pane, const std::string& text) {
  if (pane < 0) return;
  // A pane created by the resize holds an empty string, so this flag makes sure its first text
  // reaches the host even when that text is empty.
  bool known = status_.size() > static_cast<size_t>(pane);
  if (!known) status_.resize(static_cast<size_t>(pane) + 1);
  if (known && status_[static_cast<size_t>(pane)] == text) return;
  status_[static_cast<size_t>(pane)] = text;
  if (App* a = App::Current(); a && a->Windows()) a->Windows()->SetStatusText(pane, text);
}

void MainFrame::SetMenu(const MenuDef& m) {
  menu_ = m;
  if (App* a = App::Current(); a && a->Windows()) a->Windows()->SetMenu(m);
}

void MainFrame::SetWindowTitle(const std::string& t) {
  title_ = t;
  ShowTitle();
}

void MainFrame::ShowTitle() {
  // The frame's own caption, then the active document's title (or its state text).
  std::string shown = title_;
  if (active_ && !active_->Title().empty()) shown += (shown.empty() ? "" : " - ") + active_->Title();
  if (App* a = App::Current(); a && a->Windows()) a->Windows()->SetWindowTitle(shown);
}

App::App() { g_app = this; }

App::~App() {
  // Views and frames go before their documents.
  for (auto& f : frames_) f->view_.reset();
  frames_.clear();
  docs_.clear();
  frame_.reset();
  if (g_app == this) g_app = nullptr;
}

App* App::Current() { return g_app; }

void App::SetMainFrame(std::unique_ptr<MainFrame> f) { frame_ = std::move(f); }

void App::SetMenus(const MenuDef& frameMenu, const MenuDef& documentMenu) {
  defaultMenu_ = frameMenu;
  template_.menu = documentMenu;
  MenuChanged();
}

void App::MenuChanged() {
  if (!frame_) return;
  // The choice depends on whether child windows exist, not on which is active, so AddFrame and
  // DestroyChild call this after changing the list.
  frame_->SetMenu(frame_->children_.empty() ? defaultMenu_ : template_.menu);
}

Document* App::NewDocument() { return AddDocumentWindow(nullptr); }

Document* App::OpenDocumentFile(const std::string& path) { return AddDocumentWindow(&path); }

// A null path means a new document. The document is created and loaded before it has a view, and
// joins the list only on success; on refusal the local owner deletes it and no window appears.
Document* App::AddDocumentWindow(const std::string* path) {
  if (!template_.makeDocument) return nullptr;
  auto doc = template_.makeDocument();
  if (!doc) return nullptr;
  if (path ? !doc->OnOpenDocument(*path) : !doc->OnNewDocument()) return nullptr;
  Document* d = doc.get();
  if (path && d->PathName().empty()) d->SetPathName(*path);
  docs_.push_back(std::move(doc));
  AddFrame(d);
  return d;
}

ChildFrame* App::NewWindow() {
  Document* d = ActiveDocument();
  return d && template_.makeView ? AddFrame(d) : nullptr;
}

// The view is tied to its document and frame before the host hears of the child, because the title
// and GetDocument are reached through the view. OnInitialUpdate comes last, when the window has
// been added and activated and the menu chosen.
ChildFrame* App::AddFrame(Document* d) {
  auto frame = template_.makeFrame ? template_.makeFrame() : std::make_unique<ChildFrame>();
  frame->view_ = template_.makeView();
  d->AddView(frame->view_.get());
  frame->view_->frame_ = frame.get();
  ChildFrame* c = frame.get();
  frames_.push_back(std::move(frame));
  if (frame_) frame_->children_.push_back(c);
  if (ws_) ws_->AddChild(*c);
  d->ShowFrameTitles();  // the document's other windows take their numbers
  if (frame_) frame_->SetActiveChild(c);
  MenuChanged();
  c->view_->OnInitialUpdate();
  return c;
}

bool App::CloseChild(ChildFrame* c) {
  if (!c) return true;
  if (!c->OnClose()) return false;
  DestroyChild(c);
  return true;
}

// Removes the window without asking; the callers here run the close guards first. The document is
// fetched at once because it is reached through the view, which is deleted below. Afterwards c is
// dangling, and so is the document pointer if this was its last window.
void App::DestroyChild(ChildFrame* c) {
  Document* d = c->GetDocument();
  if (ws_) ws_->RemoveChild(*c);
  if (frame_) {
    auto& ch = frame_->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), c), ch.end());
    // The host may have activated an icon in the closed window's place: the user sees another.
    if (frame_->active_ == c || (frame_->active_ && ws_ && ws_->IsChildMinimized(*frame_->active_)))
      frame_->active_ = frame_->ShownChild();
    if (frame_->active_ && ws_) ws_->ActivateChild(*frame_->active_);
    frame_->ShowTitle();
  }
  if (d) {
    // This must come before the view is deleted, or the document would keep a dangling pointer and
    // never count as having no views.
    d->RemoveView(c->GetView());
    d->ShowFrameTitles();  // numbered again; a sole window loses its number
  }
  auto it = std::find_if(frames_.begin(), frames_.end(), [c](auto& f) { return f.get() == c; });
  if (it != frames_.end()) {
    (*it)->view_.reset();
    frames_.erase(it);
  }
  // The last view takes its document with it; OnCloseDocument runs while the document is still
  // alive but has no views.
  if (d && d->Views().empty()) {
    d->OnCloseDocument();
    auto dit = std::find_if(docs_.begin(), docs_.end(), [d](auto& p) { return p.get() == d; });
    if (dit != docs_.end()) docs_.erase(dit);
  }
  MenuChanged();
}

// Returns a copy in opening order, so CloseDocument can go through it while DestroyChild erases
// from frames_.
std::vector<ChildFrame*> App::FramesOf(const Document* d) const {
  std::vector<ChildFrame*> own;
  for (auto& f : frames_)
    if (f->GetDocument() == d) own.push_back(f.get());
  return own;
}

bool App::MayCloseDocument(Document* d) {
  const std::vector<ChildFrame*> own = FramesOf(d);
  // Every window's close guard (a sole window also asks the document), then the document's
  // question once.
  for (ChildFrame* c : own)
    if (!c->OnClose()) return false;
  // A sole window's OnClose has already put the document's question. With two windows,
  // ChildFrame::OnClose accepts both without asking, so the question is put here; a document
  // without windows is not asked.
  return own.size() <= 1 || d->CanCloseFrame(own.back());
}

bool App::CloseDocument(Document* d) {
  if (!d) return true;
  if (!MayCloseDocument(d)) return false;
  const std::vector<ChildFrame*> own = FramesOf(d);
  for (auto it = own.rbegin(); it != own.rend(); ++it) DestroyChild(*it);
  return true;
}

bool App::CloseAllDocuments() {
  // Every document is asked before any window goes (last opened first): one that refuses keeps
  // them all open, the ones already asked among them.
  for (auto it = docs_.rbegin(); it != docs_.rend(); ++it)
    if (!MayCloseDocument(it->get())) return false;
  while (!frames_.empty()) DestroyChild(frames_.back().get());
  return true;
}

std::vector<Document*> App::Documents() const {
  std::vector<Document*> v;
  for (auto& d : docs_) v.push_back(d.get());
  return v;
}

Document* App::ActiveDocument() const {
  if (!frame_ || !frame_->active_) return nullptr;
  return frame_->active_->GetDocument();
}

View* App::ActiveView() const {
  if (!frame_ || !frame_->active_) return nullptr;
  return frame_->active_->GetView();
}

// The first target that has a handler ends the route and hides handlers further out. HasHandler
// must visit the same targets, or commands would be greyed though they work, or enabled though
// nothing runs.
bool App::DispatchCommand(int id) {
  ChildFrame* c = frame_ ? frame_->active_ : nullptr;
  if (c) {
    if (View* v = c->GetView(); v && v->OnCommand(id)) return true;
    if (Document* d = c->GetDocument(); d && d->OnCommand(id)) return true;
    if (c->OnCommand(id)) return true;
  }
  if (frame_ && frame_->OnCommand(id)) return true;
  return OnCommand(id);
}

bool App::HasHandler(int id) const {
  ChildFrame* c = frame_ ? frame_->active_ : nullptr;
  if (c) {
    if (View* v = c->GetView(); v && v->HasCommand(id)) return true;
    if (Document* d = c->GetDocument(); d && d->HasCommand(id)) return true;
    if (c->HasCommand(id)) return true;
  }
  if (frame_ && frame_->HasCommand(id)) return true;
  return HasCommand(id);
}

CmdUI App::QueryCommandUI(int id) {
  CmdUI ui = QueryCommandRule(id);
  // A command that nobody handles is greyed, whatever its rule says: never enabled and silent.
  if (ui.enabled && !HasHandler(id)) ui.enabled = false;
  return ui;
}

CmdUI App::QueryCommandRule(int id) {
  CmdUI ui;
  ui.id = id;
  ChildFrame* c = frame_ ? frame_->active_ : nullptr;
  if (c) {
    if (View* v = c->GetView(); v && v->OnUpdateCommand(ui)) return ui;
    if (Document* d = c->GetDocument(); d && d->OnUpdateCommand(ui)) return ui;
    if (c->OnUpdateCommand(ui)) return ui;
  }
  if (frame_ && frame_->OnUpdateCommand(ui)) return ui;
  if (OnUpdateCommand(ui)) return ui;
  // No rule anywhere on the route: a command with a handler is enabled, one without is not.
  // A rule further along the route (the frame's) wins over a handler nearer (the document's).
  ui.enabled = HasHandler(id);
  return ui;
}

void App::Quit(int code) {
  // The request is recorded before the host is told, so one made during start-up is still known
  // afterwards: main checks QuitRequested and skips the message loop.
  quit_ = true;
  exitCode_ = code;
  if (ws_) ws_->Quit(code);
}

}  // namespace platform
