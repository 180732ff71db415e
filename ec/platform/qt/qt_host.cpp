#include "platform/qt/qt_host.h"
#include "platform/endsignal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/dialog.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_draw.h"
#include "platform/qt/qt_print.h"
#include "platform/qt/vector_state.h"
#include <QClipboard>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPageSetupDialog>
#include <QPrinterInfo>

namespace platform {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

App* TheApp() { return App::Current(); }

// A view's window: paints the view onto its own canvas, then copies the canvas.
class CanvasWidget : public QWidget {
 public:
  explicit CanvasWidget(View& v) : view_(v) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  void MarkDirty() {
    dirty_ = true;
    update();
  }
  // Long work draws on the canvas between paints; the paint then only shows it.
  std::unique_ptr<DrawContext> OpenCanvas() {
    if (canvas_.size() != size()) {
      NewCanvas(size());
      update();
    }
    dirty_ = false;
    ++lent_;
    return std::make_unique<LentCanvas>(*this);
  }

  class LentCanvas : public DrawContext {
   public:
    explicit LentCanvas(CanvasWidget& w)
        : w_(w), painter_(&w.canvas_), dc_(painter_, {w.canvas_.width(), w.canvas_.height()}) {}
    // Every drawing operation asks for the part it changed to be shown: work that drew nothing
    // costs no copy of the canvas.
    ~LentCanvas() override {
      painter_.end();
      --w_.lent_;
    }
    // Everything forwards to the canvas context; state setters keep both in step.
    Pen SetPen(const Pen& p) override { dc_.SetPen(p); return DrawContext::SetPen(p); }
    Brush SetBrush(const Brush& b) override { dc_.SetBrush(b); return DrawContext::SetBrush(b); }
    Font SetFont(const Font& f) override { dc_.SetFont(f); return DrawContext::SetFont(f); }
    Color SetTextColor(Color c) override { dc_.SetTextColor(c); return DrawContext::SetTextColor(c); }
    Color SetBkColor(Color c) override { dc_.SetBkColor(c); return DrawContext::SetBkColor(c); }
    bool SetBkOpaque(bool o) override { dc_.SetBkOpaque(o); return DrawContext::SetBkOpaque(o); }
    unsigned SetTextAlign(unsigned a) override { dc_.SetTextAlign(a); return DrawContext::SetTextAlign(a); }
    RasterOp SetRop(RasterOp r) override { dc_.SetRop(r); return DrawContext::SetRop(r); }
    void LineTo(int x, int y) override {
      Sync();
      dc_.LineTo(x, y);
      Dirty(map_.ToDevice(cur_), map_.ToDevice({x, y}), map_.LengthToDevice(pen_.width) + 2);
      cur_ = {x, y};
    }
    void Polyline(const Point* p, int n) override {
      Sync();
      dc_.Polyline(p, n);
      DirtyPoints(p, n);
    }
    void Polygon(const Point* p, int n) override {
      Sync();
      dc_.Polygon(p, n);
      DirtyPoints(p, n);
    }
    void Rectangle(const Rect& r) override { Sync(); dc_.Rectangle(r); DirtyRect(r); }
    void Ellipse(const Rect& r) override { Sync(); dc_.Ellipse(r); DirtyRect(r); }
    void Arc(const Rect& r, Point a, Point b) override { Sync(); dc_.Arc(r, a, b); DirtyRect(r); }
    void FillRect(const Rect& r, Color c) override {
      Sync();
      CleanVectorStateOnExit clean;
      const QColor colour = ToQColor(c);
      painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
      w_.Fill(dc_.DeviceRect(r), colour.rgb(), [&](QRect run) {
        painter_.fillRect(run, colour);
        w_.Touched(run);
      });
    }
    void SetPixel(int x, int y, Color c) override {
      Sync();
      dc_.SetPixel(x, y, c);
      const Point d = map_.ToDevice({x, y});
      Dirty(d, d, 2);
    }
    void TextOut(int x, int y, const std::string& t) override {
      Sync();
      dc_.TextOut(x, y, t);
      if (font_.escapement) {
        w_.Touched(w_.rect());
        return;
      }
      // The band of rows the text can reach, across the whole width.
      const Point d = map_.ToDevice({x, y});
      const int h = 2 * map_.LengthToDevice(std::abs(font_.height), true) + 4;
      Dirty({0, d.y - h}, {w_.width(), d.y + h}, 0);
    }
    Size TextExtent(const std::string& t) override { Sync(); return dc_.TextExtent(t); }
    void DrawPixels(const Rect& r, const Color* px, int w, int h) override {
      Sync();
      dc_.DrawPixels(r, px, w, h);
      DirtyRect(r);
    }
    Size DeviceSize() const override { return dc_.DeviceSize(); }

   private:
    void Sync() {
      dc_.SetMapping(map_);
      dc_.MoveTo(cur_.x, cur_.y);
    }
    // Only the rows and columns an operation touched are shown again: long work draws its
    // progress many times a second, and each show of the whole canvas copies all of it.
    void Dirty(Point a, Point b, int margin) {
      w_.Touched(QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)))
                    .adjusted(-margin, -margin, margin, margin));
    }
    // A shape within a rectangle, or through points, with the pen's width around it.
    int PenMargin() const { return map_.LengthToDevice(pen_.width) + 2; }
    void DirtyRect(const Rect& r) {
      const QRect d = dc_.DeviceRect(r);
      Dirty({d.left(), d.top()}, {d.right(), d.bottom()}, PenMargin());
    }
    void DirtyPoints(const Point* p, int n) {
      if (n < 1) return;
      Point lo = map_.ToDevice(p[0]), hi = lo;
      for (int i = 1; i < n; ++i) {
        const Point d = map_.ToDevice(p[i]);
        lo = {std::min(lo.x, d.x), std::min(lo.y, d.y)};
        hi = {std::max(hi.x, d.x), std::max(hi.y, d.y)};
      }
      Dirty(lo, hi, PenMargin());
    }
    CanvasWidget& w_;
    QPainter painter_;
    QtDrawContext dc_;
  };

 protected:
  void paintEvent(QPaintEvent* event) override {
    QSize sz = size();
    if (lent_ > 0) {
      // The canvas is lent to long work: show what changed as it stands.
      QPainter screen(this);
      screen.drawImage(event->rect(), canvas_, event->rect());
      return;
    }
    if (canvas_.size() != sz) {
      NewCanvas(sz);
      dirty_ = true;
    }
    if (dirty_ && !painting_) {
      dirty_ = false;
      painting_ = true;
      QPainter p(&canvas_);
      Fill(canvas_.rect(), kWhite, [&](QRect run) { p.fillRect(run, Qt::white); });
      QtDrawContext dc(p, {canvas_.width(), canvas_.height()});
      view_.OnDraw(dc);
      std::fill(whiteRows_.begin(), whiteRows_.end(), 0);  // the view's drawing is not followed
      painting_ = false;
    }
    QPainter screen(this);
    screen.drawImage(0, 0, canvas_);
    QtDrawContext overlay(screen, {width(), height()});
    view_.OnDrawOverlay(overlay);
  }
  void resizeEvent(QResizeEvent*) override {
    dirty_ = true;
    view_.OnSize(width(), height());
  }
  static unsigned Flags(QMouseEvent* e) {
    unsigned f = 0;
    if (e->buttons() & Qt::LeftButton) f |= kMouseLeft;
    if (e->buttons() & Qt::RightButton) f |= kMouseRight;
    if (e->buttons() & Qt::MiddleButton) f |= kMouseMiddle;
    if (e->modifiers() & Qt::ShiftModifier) f |= kMouseShift;
    if (e->modifiers() & Qt::ControlModifier) f |= kMouseControl;
    return f;
  }
  static Point Pos(QMouseEvent* e) { return {static_cast<int>(e->position().x()), static_cast<int>(e->position().y())}; }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) view_.OnLButtonDown(Flags(e), Pos(e));
    else if (e->button() == Qt::RightButton) view_.OnRButtonDown(Flags(e), Pos(e));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) view_.OnLButtonUp(Flags(e), Pos(e));
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) view_.OnLButtonDblClk(Flags(e), Pos(e));
    else if (e->button() == Qt::RightButton) view_.OnRButtonDblClk(Flags(e), Pos(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    view_.OnSetCursor();
    view_.OnMouseMove(Flags(e), Pos(e));
  }
  void leaveEvent(QEvent*) override { view_.OnMouseLeave(); }
  void enterEvent(QEnterEvent* e) override {
    view_.OnSetCursor();
    QWidget::enterEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    int k = 0;
    switch (e->key()) {
      case Qt::Key_Left: k = kKeyLeft; break;
      case Qt::Key_Right: k = kKeyRight; break;
      case Qt::Key_Up: k = kKeyUp; break;
      case Qt::Key_Down: k = kKeyDown; break;
      case Qt::Key_PageUp: k = kKeyPageUp; break;
      case Qt::Key_PageDown: k = kKeyPageDown; break;
      case Qt::Key_Home: k = kKeyHome; break;
      case Qt::Key_End: k = kKeyEnd; break;
      case Qt::Key_Escape: k = kKeyEscape; break;
      case Qt::Key_Return: case Qt::Key_Enter: k = kKeyReturn; break;
      case Qt::Key_Delete: k = kKeyDelete; break;
      case Qt::Key_Space: k = kKeySpace; break;
      default: k = e->key() < 128 ? e->key() : 0; break;
    }
    if (k) view_.OnKeyDown(k);
    else QWidget::keyPressEvent(e);
  }

 private:
  static constexpr QRgb kWhite = 0xffffffffu;
  void NewCanvas(QSize size) {
    canvas_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    canvas_.fill(Qt::white);
    whiteRows_.assign(static_cast<size_t>(canvas_.height()), 1);
  }
  // Long work drew on these pixels: they are shown again, and their rows may hold more than white.
  void Touched(QRect r) {
    r = r.intersected(canvas_.rect());
    if (!r.isEmpty()) std::fill(whiteRows_.begin() + r.top(), whiteRows_.begin() + r.bottom() + 1, 0);
    update(r);
  }
  // Fills a rectangle of the canvas with one colour, a run of rows at a time (fill(run)),
  // passing over the rows that hold the colour already across it (white rows known as such are
  // not even read): clearing a canvas with a drawing on white writes, and shows again, only the
  // rows drawn on.
  template <class FillRun>
  void Fill(QRect r, QRgb colour, FillRun fill) {
    r = r.intersected(canvas_.rect());
    if (r.isEmpty()) return;
    const bool clearing = colour == kWhite && r.width() == canvas_.width();
    thread_local std::vector<QRgb> same;
    same.assign(static_cast<size_t>(r.width()), colour);
    const size_t bytes = same.size() * sizeof(QRgb);
    auto holds = [&](int y) {
      if (clearing && whiteRows_[static_cast<size_t>(y)]) return true;
      return std::memcmp(reinterpret_cast<const QRgb*>(canvas_.constScanLine(y)) + r.left(), same.data(), bytes) == 0;
    };
    for (int y = r.top(); y <= r.bottom();) {
      if (holds(y)) {
        ++y;
        continue;
      }
      const int first = y;
      while (y <= r.bottom() && !holds(y)) ++y;
      fill(QRect(r.left(), first, r.width(), y - first));
    }
    if (clearing) std::fill(whiteRows_.begin() + r.top(), whiteRows_.begin() + r.bottom() + 1, 1);
  }

  View& view_;
  QImage canvas_;
  std::vector<char> whiteRows_;  // per row of the canvas: known to be white across it
  bool dirty_ = true;
  bool painting_ = false;
  int lent_ = 0;
};

// The picture window over a view: shows the pictures it is given and hands the pointer,
// the wheel and the keys back.
class PictureWidget : public QWidget {
 public:
  explicit PictureWidget(QWidget* parent, PictureWindow& owner) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  void SetPicture(const std::vector<Color>& px, int w, int h) {
    if (image_.width() != w || image_.height() != h) image_ = QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
      const Color* src = px.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
      for (int x = 0; x < w; ++x) line[x] = qRgb(RedOf(src[x]), GreenOf(src[x]), BlueOf(src[x]));
    }
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (image_.size() != size()) {
      p.fillRect(rect(), Qt::white);
      // Ask for a picture of the new size after this paint.
      QTimer::singleShot(0, this, [this] {
        if (owner_.onExpose) owner_.onExpose();
      });
    }
    if (!image_.isNull()) p.drawImage(0, 0, image_);
  }
  void Send(PictureInput::Kind kind, QMouseEvent* e, int button) {
    PictureInput in;
    in.kind = kind;
    in.button = button;
    in.x = static_cast<int>(e->position().x()), in.y = static_cast<int>(e->position().y());
    in.shift = e->modifiers() & Qt::ShiftModifier, in.control = e->modifiers() & Qt::ControlModifier;
    if (owner_.onInput) owner_.onInput(in);
  }
  static int Button(Qt::MouseButton b) {
    return b == Qt::LeftButton ? 1 : b == Qt::MiddleButton ? 2 : b == Qt::RightButton ? 3 : 0;
  }
  void mousePressEvent(QMouseEvent* e) override { Send(PictureInput::Press, e, Button(e->button())); }
  void mouseReleaseEvent(QMouseEvent* e) override { Send(PictureInput::Release, e, Button(e->button())); }
  void mouseMoveEvent(QMouseEvent* e) override { Send(PictureInput::Move, e, 0); }
  void wheelEvent(QWheelEvent* e) override {
    PictureInput in;
    in.kind = PictureInput::Wheel;
    in.x = static_cast<int>(e->position().x()), in.y = static_cast<int>(e->position().y());
    in.wheel = e->angleDelta().y() > 0 ? 1 : -1;
    if (e->angleDelta().y() != 0 && owner_.onInput) owner_.onInput(in);
  }
  void keyPressEvent(QKeyEvent* e) override {
    const QString t = e->text();
    if (t.size() != 1 || t[0].unicode() >= 128 || !owner_.onInput) return QWidget::keyPressEvent(e);
    PictureInput in;
    in.kind = PictureInput::Char;
    in.key = static_cast<char>(t[0].unicode());
    in.shift = e->modifiers() & Qt::ShiftModifier, in.control = e->modifiers() & Qt::ControlModifier;
    owner_.onInput(in);
  }
  void enterEvent(QEnterEvent*) override {
    PictureInput in;
    in.kind = PictureInput::Enter;
    if (owner_.onInput) owner_.onInput(in);
  }
  void leaveEvent(QEvent*) override {
    PictureInput in;
    in.kind = PictureInput::Leave;
    if (owner_.onInput) owner_.onInput(in);
  }

 private:
  PictureWindow& owner_;
  QImage image_;
};

class QtPictureWindow : public PictureWindow {
 public:
  explicit QtPictureWindow(QWidget* parent) : widget_(new PictureWidget(parent, *this)) {
    widget_->setGeometry(parent->rect());
    widget_->show();
    widget_->setFocus();
  }
  ~QtPictureWindow() override { delete widget_.data(); }
  void Show(const std::vector<Color>& pixels, int w, int h) override {
    if (widget_) widget_->SetPicture(pixels, w, h);
  }
  void Move(int x, int y, int w, int h) override {
    if (widget_) widget_->setGeometry(x, y, w, h);
  }
  Size ClientSize() const override { return widget_ ? Size{widget_->width(), widget_->height()} : Size{}; }

 private:
  QPointer<PictureWidget> widget_;
};

class SubWindow : public QMdiSubWindow {
 public:
  explicit SubWindow(ChildFrame& c) : child_(c) { setAttribute(Qt::WA_DeleteOnClose, false); }
  ChildFrame& child_;
  bool closing = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (closing) {
      e->accept();
      return;
    }
    e->ignore();
    // The frame's close guard decides; the window goes when the frame is destroyed.
    QTimer::singleShot(0, [c = &child_] {
      if (App* a = TheApp()) a->CloseChild(c);
    });
  }
  void resizeEvent(QResizeEvent* e) override {
    QMdiSubWindow::resizeEvent(e);
    if (widget()) child_.OnSize(widget()->width(), widget()->height());
  }
};

class MainWindowWidget : public QMainWindow {
 public:
  bool allowClose = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (allowClose) {
      e->accept();
      return;
    }
    e->ignore();
    App* a = TheApp();
    if (!a || !a->GetMainFrame()) return;
    if (a->GetMainFrame()->OnClose()) a->Quit(0);
  }
};

// A middle click on a document window's tab asks that window to close.
class TabCloser : public QObject {
 public:
  explicit TabCloser(QMdiArea* mdi) : QObject(mdi), mdi_(mdi) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::MiddleButton) return false;
    auto* tabs = static_cast<QTabBar*>(o);
    int i = tabs->tabAt(me->position().toPoint());
    auto list = mdi_->subWindowList();
    if (i >= 0 && i < list.size()) list[i]->close();
    return true;
  }

 private:
  QMdiArea* mdi_;
};

QKeySequence ShortcutOf(const std::string& caption) {
  size_t tab = caption.find('\t');
  if (tab == std::string::npos) return {};
  return QKeySequence(Q(caption.substr(tab + 1)));
}

}  // namespace

QtHost::QtHost(int& argc, char** argv) {
  app_ = std::make_unique<QApplication>(argc, argv);
  // Qt sets the locale from the environment; numbers are written and read in the C locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("QEV");
  // An end signal wakes the loop, which hands it to the program.
  if (EndSignalWakeFd() >= 0) {
    auto* wake = new QSocketNotifier(EndSignalWakeFd(), QSocketNotifier::Read, app_.get());
    QObject::connect(wake, &QSocketNotifier::activated, [] { PollEndSignal(); });
  }
  // Once an end signal has come, nobody is waited for: the modal windows that stand are closed
  // (Cancel), and every box or dialog asked for after it is answered without showing.
  SetEndSignalHostHandler([](int) { CloseModalWindows(); });
}

void QtHost::CloseModalWindows() {
  // Closing one returns from its exec() only once this handler has returned to the loop, so
  // each standing modal dialog is told here; the ones opened later never show (Ending()).
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<QDialog*>(w);
    if (d && d->isVisible() && d->isModal()) d->done(QDialog::Rejected);
  }
}

bool QtHost::Ending() { return EndSignal() != 0; }

QtHost::~QtHost() {
  SetEndSignalHostHandler(nullptr);
  timers_.clear();
  delete main_;
  main_ = nullptr;
}

int QtHost::Exec() {
  if (quitting_) return TheApp() ? TheApp()->ExitCode() : 0;
  return app_->exec();
}

bool QtHost::IsHeadless() const { return QGuiApplication::platformName() == "offscreen"; }

int QtHost::MessageBox(const MessageBoxSpec& spec) {
  if (!IsHeadless() && Ending()) {
    // The program is ending on a signal: the box is logged and answered Cancel where it has
    // one (nothing more is started), else by its default button.
    auto answers = AnswersOf(spec.buttons);
    std::fprintf(stderr, "[%s] %s\n", spec.caption.empty() ? AppName().c_str() : spec.caption.c_str(),
                 spec.text.c_str());
    for (int a : answers)
      if (a == kIdCancel) return a;
    return answers[static_cast<size_t>(std::clamp(spec.defaultButton, 0, static_cast<int>(answers.size()) - 1))];
  }
  if (IsHeadless()) {
    // Nobody can answer a box without a display: the default button answers, and the text is logged.
    auto answers = AnswersOf(spec.buttons);
    int i = std::clamp(spec.defaultButton, 0, static_cast<int>(answers.size()) - 1);
    std::fprintf(stderr, "[%s] %s\n", spec.caption.empty() ? AppName().c_str() : spec.caption.c_str(),
                 spec.text.c_str());
    return answers[static_cast<size_t>(i)];
  }
  QMessageBox box(main_);
  box.setWindowTitle(Q(spec.caption.empty() ? AppName() : spec.caption));
  box.setText(Q(spec.text));
  switch (spec.icon) {
    case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  std::vector<std::pair<QPushButton*, int>> buttons;
  for (int a : AnswersOf(spec.buttons)) {
    QMessageBox::StandardButton sb = QMessageBox::Ok;
    switch (a) {
      case kIdOk: sb = QMessageBox::Ok; break;
      case kIdCancel: sb = QMessageBox::Cancel; break;
      case kIdAbort: sb = QMessageBox::Abort; break;
      case kIdRetry: sb = QMessageBox::Retry; break;
      case kIdIgnore: sb = QMessageBox::Ignore; break;
      case kIdYes: sb = QMessageBox::Yes; break;
      case kIdNo: sb = QMessageBox::No; break;
    }
    buttons.emplace_back(box.addButton(sb), a);
  }
  if (spec.defaultButton >= 0 && spec.defaultButton < static_cast<int>(buttons.size()))
    box.setDefaultButton(buttons[static_cast<size_t>(spec.defaultButton)].first);
  box.exec();
  for (auto& [b, a] : buttons)
    if (box.clickedButton() == b) return a;
  // Closed with Escape: Cancel where there is one, else the only answer.
  for (auto& [b, a] : buttons)
    if (a == kIdCancel) return a;
  return buttons.back().second;
}

void QtHost::Beep(BeepKind) { QApplication::beep(); }

QString FileFilterText(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const auto& f : filters) {
    QString pat = Q(f.pattern);
    pat.replace(';', ' ');
    QString name = Q(f.description).trimmed();
    if (name.endsWith(')')) {
      const qsizetype open = name.lastIndexOf('(');
      if (open >= 0) name = name.left(open).trimmed();
    }
    parts << (name.isEmpty() || name == pat ? pat : name + " (" + pat + ")");
  }
  return parts.join(";;");
}

namespace {

// The caller's extra check boxes go below the chooser; the platform's own dialog has no
// room for them, so Qt's dialog is used when there are any.
std::vector<QCheckBox*> AddCheckBoxes(QFileDialog& dlg, const FileDialogSpec& spec) {
  std::vector<QCheckBox*> boxes;
  if (spec.checkBoxes.empty()) return boxes;
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  auto* grid = qobject_cast<QGridLayout*>(dlg.layout());
  for (const auto& [caption, state] : spec.checkBoxes) {
    auto* box = new QCheckBox(Q(caption), &dlg);
    box->setChecked(state);
    if (grid) grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    else if (dlg.layout()) dlg.layout()->addWidget(box);
    boxes.push_back(box);
  }
  return boxes;
}

// Qt's own chooser sizes its detail columns once, before the folder is read: sizes and dates
// came out cut ("12....KiB"). Size, type and date take the width of what they hold whenever
// the folder changes; the name takes the rest, and the chooser is wide enough for all four.
void FitFileColumns(QFileDialog& dlg) {
  auto* tree = dlg.findChild<QTreeView*>("treeView");
  if (!tree || !tree->header()) return;
  QHeaderView* header = tree->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setMinimumSectionSize(std::max(header->minimumSectionSize(), 40));
  int width = 900;
  if (const QScreen* screen = dlg.screen() ? dlg.screen() : QGuiApplication::primaryScreen())
    width = std::min(width, screen->availableGeometry().width() - 16);
  if (dlg.width() < width) dlg.resize(width, dlg.height());
}

void ReadCheckBoxes(const std::vector<QCheckBox*>& boxes, FileDialogSpec& spec) {
  for (std::size_t i = 0; i < boxes.size() && i < spec.checkBoxes.size(); ++i)
    spec.checkBoxes[i].second = boxes[i]->isChecked();
}
}  // namespace

namespace {
// The extension of a file type's first pattern ("*.bin" gives "bin"); a type of any file ("*",
// "*.*") takes that of the first type that has one.
QString DefaultSuffix(const std::vector<FileFilter>& filters, int index) {
  auto suffix = [](const FileFilter& f) {
    const std::string first = f.pattern.substr(0, f.pattern.find(';'));
    const size_t dot = first.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : first.substr(dot + 1);
    return ext.find_first_of("*?") == std::string::npos ? ext : std::string();
  };
  if (index >= 0 && index < static_cast<int>(filters.size()) && !suffix(filters[static_cast<size_t>(index)]).empty())
    return Q(suffix(filters[static_cast<size_t>(index)]));
  for (const FileFilter& f : filters)
    if (!suffix(f).empty()) return Q(suffix(f));
  return {};
}
}  // namespace

bool QtHost::OpenFileDialog(FileDialogSpec& spec) {
  if (IsHeadless() || Ending()) return false;
  QFileDialog dlg(main_, Q(spec.title), Q(spec.initialDir), FileFilterText(spec.filters));
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(spec.multiSelect ? QFileDialog::ExistingFiles
                                   : (spec.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  QStringList names = FileFilterText(spec.filters).split(";;");
  if (spec.filterIndex >= 1 && spec.filterIndex <= names.size()) dlg.selectNameFilter(names[spec.filterIndex - 1]);
  // A name typed without its extension is the file of the chosen type, as Save As wrote it.
  dlg.setDefaultSuffix(DefaultSuffix(spec.filters, static_cast<int>(names.indexOf(dlg.selectedNameFilter()))));
  QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, &spec, &names](const QString& f) {
    dlg.setDefaultSuffix(DefaultSuffix(spec.filters, static_cast<int>(names.indexOf(f))));
  });
  if (!spec.fileName.empty()) dlg.selectFile(Q(spec.fileName));
  const auto boxes = AddCheckBoxes(dlg, spec);
  FitFileColumns(dlg);
  if (dlg.exec() != QDialog::Accepted) return false;
  spec.chosen.clear();
  for (const QString& f : dlg.selectedFiles()) spec.chosen.push_back(f.toStdString());
  if (spec.chosen.empty()) return false;
  spec.fileName = spec.chosen.front();
  ReadCheckBoxes(boxes, spec);
  spec.filterIndex = static_cast<int>(names.indexOf(dlg.selectedNameFilter())) + 1;
  return true;
}

bool QtHost::SaveFileDialog(FileDialogSpec& spec) {
  if (IsHeadless() || Ending()) return false;
  QFileDialog dlg(main_, Q(spec.title), Q(spec.initialDir), FileFilterText(spec.filters));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  if (!spec.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList names = FileFilterText(spec.filters).split(";;");
  if (spec.filterIndex >= 1 && spec.filterIndex <= names.size()) dlg.selectNameFilter(names[spec.filterIndex - 1]);
  if (!spec.fileName.empty()) dlg.selectFile(Q(spec.fileName));
  const auto boxes = AddCheckBoxes(dlg, spec);
  FitFileColumns(dlg);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  spec.fileName = dlg.selectedFiles().front().toStdString();
  spec.chosen = {spec.fileName};
  ReadCheckBoxes(boxes, spec);
  spec.filterIndex = static_cast<int>(names.indexOf(dlg.selectedNameFilter())) + 1;
  return true;
}

bool QtHost::ColorDialog(Color& color) {
  if (IsHeadless() || Ending()) return false;
  QColor c = QColorDialog::getColor(ToQColor(color), main_);
  if (!c.isValid()) return false;
  color = Rgb(c.red(), c.green(), c.blue());
  return true;
}

QFont FontChooserStart(const FontSpec& font) {
  QFont f(Q(font.face));
  // The chooser lists families, not the faces that stand in for them.
  f.setFamily(QFontInfo(f).family());
  if (font.height) f.setPixelSize(std::abs(font.height));
  f.setWeight(font.weight >= 700 ? QFont::Bold : font.weight >= 500 ? QFont::DemiBold : QFont::Normal);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeOut);
  return f;
}

bool QtHost::FontDialog(FontSpec& font) {
  if (IsHeadless() || Ending()) return false;
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, FontChooserStart(font), main_);
  if (!ok) return false;
  font.face = chosen.family().toStdString();
  if (chosen.pixelSize() > 0) font.height = -chosen.pixelSize();
  else font.height = -FontHeightOfPoints(chosen.pointSizeF());
  font.weight = chosen.weight() >= QFont::Bold ? 700 : chosen.weight() >= QFont::DemiBold ? 600 : 400;
  font.italic = chosen.italic();
  font.underline = chosen.underline();
  font.strikeOut = chosen.strikeOut();
  return true;
}

int QtHost::RunModal(Dialog& dialog) {
  if (IsHeadless()) {
    // Without a display a dialog is confirmed as it opens (OK, or Cancel when OK is refused);
    // one that ends by itself (a countdown) is written to the console and waited for, its
    // timer running in the message loop, until it ends or the program quits.
    dialog.Open();
    if (dialog.EndsByItself()) {
      std::fprintf(stderr, "%s\n", dialog.ConsoleLine().c_str());
      while (!dialog.Ended() && !quitting_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!dialog.Ended()) QThread::msleep(10);
      }
    }
    if (!dialog.Ended()) dialog.Command(kIdcOk);
    if (!dialog.Ended()) dialog.Command(kIdcCancel);
    if (!dialog.Ended()) dialog.EndDialog(kIdCancel);
    return dialog.EndCode();
  }
  if (Ending()) return kIdCancel;  // never shown: the program is ending on a signal
  return RunQtDialog(dialog, main_);
}

void QtHost::PumpMessages() {
  CleanVectorStateOnExit clean;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  PollEndSignal();
}

// One pass of the event loop that blocks until something comes: an event of the window, the
// descriptor's input (a notifier) or the end of ms (a timer). A wait nested in an event handled
// by another one does not watch the descriptor again (one notifier per descriptor): it only
// waits a short while, and the outer wait sees the input once it resumes.
void QtHost::WaitForEvents(int fd, std::uint32_t ms) {
  CleanVectorStateOnExit clean;
  std::unique_ptr<QSocketNotifier> input;
  if (fd >= 0 && waitDepth_ == 0) {
    input = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
    QObject::connect(input.get(), &QSocketNotifier::activated, input.get(), [n = input.get()] { n->setEnabled(false); });
  } else if (fd >= 0) {
    ms = std::min<std::uint32_t>(ms, 10);
  }
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.start(static_cast<int>(std::min<std::uint32_t>(ms, 1u << 30)));
  ++waitDepth_;
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  --waitDepth_;
  PollEndSignal();
}

// processEvents costs microseconds even with an empty queue, which a fit calling it at every
// trial would spend many times over; once in 10 ms keeps Stop, repaints and input prompt. The
// coarse clock (a few ms fine) is read at a fraction of the cost of the precise one, and only
// every workStride_ calls: the stride doubles (to 64) while the clock shows no change and falls
// back to 1 when it does, so reads stay a few ms apart at most whatever the pace of the work.
void QtHost::PumpDuringWork() {
  if (--workSkip_ > 0) return;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  const std::int64_t now = static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  workStride_ = now == lastWorkRead_ ? std::min(2 * workStride_, 64) : 1;
  workSkip_ = workStride_;
  lastWorkRead_ = now;
  if (now - lastWorkPump_ < 10 && now >= lastWorkPump_) return;
  PumpMessages();
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  lastWorkPump_ = static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void QtHost::PostCall(std::function<void()> call) {
  QMetaObject::invokeMethod(app_.get(), [c = std::move(call)] { c(); }, Qt::QueuedConnection);
}

std::uint32_t QtHost::TickCount() {
  static QElapsedTimer t;
  if (!t.isValid()) t.start();
  return static_cast<std::uint32_t>(t.elapsed() + 1000);
}

void QtHost::Sleep(std::uint32_t ms) { QThread::msleep(ms); }

int QtHost::SetTimer(std::uint32_t intervalMs, std::function<void()> callback) {
  int id = nextTimer_++;
  auto t = std::make_unique<QTimer>();
  t->setInterval(static_cast<int>(intervalMs));
  QObject::connect(t.get(), &QTimer::timeout, [cb = std::move(callback)] { cb(); });
  t->start();
  timers_[id] = std::move(t);
  return id;
}

void QtHost::KillTimer(int timerId) { timers_.erase(timerId); }

void QtHost::SetWaitCursor(bool on) {
  if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void QtHost::CreateMainWindow(MainFrame& frame) {
  frame_ = &frame;
  auto* w = new MainWindowWidget;
  main_ = w;
  mdi_ = new QMdiArea(w);
  mdi_->setViewMode(QMdiArea::TabbedView);
  mdi_->setTabsClosable(false);
  mdi_->setTabsMovable(false);
  mdi_->setDocumentMode(true);
  w->setCentralWidget(mdi_);
  if (auto* tabs = mdi_->findChild<QTabBar*>()) tabs->installEventFilter(new TabCloser(mdi_));
  QObject::connect(mdi_, &QMdiArea::subWindowActivated, [this](QMdiSubWindow* sw) {
    // The window Qt activates while the host changes windows (a close, an icon) is not the
    // user's choice: the frame chooses then.
    if (ownStateChanges_) return;
    auto* s = dynamic_cast<SubWindow*>(sw);
    if (s && frame_ && frame_->ActiveChild() != &s->child_) frame_->SetActiveChild(&s->child_);
  });
  for (int i = 0; i < 2; ++i) {
    auto* l = new QLabel(w);
    l->setMinimumWidth(i == 0 ? 360 : 200);
    w->statusBar()->addPermanentWidget(l, i == 0 ? 1 : 0);
    panes_.push_back(l);
  }
  // 1280 x 800, held within the screen so that the status line and the plot's lower edge show.
  QSize size(1280, 800);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    size = size.boundedTo(QSize(avail.width() - 16, avail.height() - 48)).expandedTo(QSize(640, 400));
  }
  w->resize(size);
  // Menus and toolbars show the command-UI state whenever the program is idle.
  auto* idle = new QTimer(w);
  idle->setInterval(250);
  QObject::connect(idle, &QTimer::timeout, [this] {
    RefreshCommandUI();
    if (frame_) frame_->OnIdle();
  });
  idle->start();
}

void QtHost::ShowMainWindow(bool maximized) {
  if (!main_) return;
  if (maximized) main_->showMaximized();
  else main_->show();
}

void QtHost::DestroyMainWindow() {
  if (!main_) return;
  static_cast<MainWindowWidget*>(main_)->allowClose = true;
  main_->close();
}

void QtHost::SetWindowTitle(const std::string& title) {
  if (main_) main_->setWindowTitle(Q(title));
}

std::string QtHost::CaptionOf(int id) const {
  std::function<std::string(const std::vector<MenuItem>&)> find = [&](const std::vector<MenuItem>& items) {
    for (const auto& it : items) {
      if (it.id == id && !it.caption.empty()) return it.caption;
      if (it.IsPopup()) {
        std::string s = find(it.popup);
        if (!s.empty()) return s;
      }
    }
    return std::string();
  };
  std::string s = find(menu_.items);
  size_t tab = s.find('\t');
  if (tab != std::string::npos) s = s.substr(0, tab);
  // "&" marks the access key; "&&" stands for "&" itself.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') out.push_back(s[i]);
    else if (i + 1 < s.size() && s[i + 1] == '&') out.push_back('&'), ++i;
  }
  if (out.size() > 3 && out.compare(out.size() - 3, 3, "...") == 0) out.resize(out.size() - 3);
  return out.empty() ? "#" + std::to_string(id) : out;
}

void QtHost::SetMenu(const MenuDef& menu) {
  menu_ = menu;
  if (!main_) return;
  QMenuBar* bar = main_->menuBar();
  bar->clear();
  shortcutActions_.clear();
  std::function<void(QMenu*, const std::vector<MenuItem>&)> fill = [&](QMenu* m, const std::vector<MenuItem>& items) {
    for (const auto& it : items) {
      if (it.IsSeparator()) {
        m->addSeparator();
      } else if (it.IsPopup()) {
        std::string cap = it.caption.substr(0, it.caption.find('\t'));
        fill(m->addMenu(Q(cap)), it.popup);
      } else {
        std::string cap = it.caption.substr(0, it.caption.find('\t'));
        QAction* a = m->addAction(Q(cap));
        a->setData(it.id);
        a->setShortcut(ShortcutOf(it.caption));
        if (!a->shortcut().isEmpty()) shortcutActions_.push_back(a);
        int id = it.id;
        QObject::connect(a, &QAction::triggered, [this, id] {
          if (App* app = TheApp()) app->DispatchCommand(id);
          RefreshCommandUI();  // a command can change what the shortcuts may do
        });
      }
    }
    QObject::connect(m, &QMenu::aboutToShow, [m] {
      App* app = TheApp();
      if (!app) return;
      for (QAction* a : m->actions()) {
        if (a->isSeparator() || a->menu()) continue;
        CmdUI ui = app->QueryCommandUI(a->data().toInt());
        a->setEnabled(ui.enabled);
        a->setCheckable(ui.check != 0);
        a->setChecked(ui.check != 0);
        if (ui.textSet) a->setText(Q(ui.text));
      }
    });
  };
  for (const auto& top : menu.items) {
    if (!top.IsPopup()) continue;
    QMenu* m = bar->addMenu(Q(top.caption));
    fill(m, top.popup);
    if (QString(Q(top.caption)).remove('&') == "Window")
      QObject::connect(m, &QMenu::aboutToShow, [this, m] { ListWindows(m); });
  }
  for (auto& [id, def] : toolbarDefs_) SetToolbar(def);
}

// The Window menu ends with the open windows by title, numbered in the order they were opened, the
// active one checked; choosing one brings it to the front (restored when it was an icon).
void QtHost::ListWindows(QMenu* m) {
  for (QAction* a : m->actions())
    if (a->property("qevWindowList").toBool()) m->removeAction(a), a->deleteLater();
  if (!mdi_) return;
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::CreationOrder);
  if (windows.isEmpty()) return;
  m->addSeparator()->setProperty("qevWindowList", true);
  int n = 0;
  for (QMdiSubWindow* w : windows) {
    auto* sw = dynamic_cast<SubWindow*>(w);
    if (!sw) continue;
    ++n;
    QString title = sw->windowTitle();
    title.replace('&', "&&");
    QAction* a = m->addAction(n < 10 ? QString("&%1 %2").arg(n).arg(title) : QString("%1 %2").arg(n).arg(title));
    a->setProperty("qevWindowList", true);
    a->setCheckable(true);
    a->setChecked(mdi_->activeSubWindow() == sw);
    QObject::connect(a, &QAction::triggered, [this, sw] {
      if (!mdi_ || !mdi_->subWindowList().contains(sw)) return;
      if (sw->isMinimized()) sw->showNormal();
      if (frame_) frame_->SetActiveChild(&sw->child_);
      RefreshCommandUI();
    });
  }
}

// A button's picture: one of the style's own for the common kinds, else its short mark drawn.
static QIcon MarkIcon(QToolBar* bar, const std::string& mark) {
  static const std::pair<const char*, QStyle::StandardPixmap> kStd[] = {
      {"std:new", QStyle::SP_FileIcon},           {"std:open", QStyle::SP_DialogOpenButton},
      {"std:save", QStyle::SP_DialogSaveButton},  {"std:play", QStyle::SP_MediaPlay},
      {"std:pause", QStyle::SP_MediaPause},       {"std:stop", QStyle::SP_MediaStop},
      {"std:back", QStyle::SP_MediaSeekBackward}, {"std:help", QStyle::SP_TitleBarContextHelpButton},
      {"std:info", QStyle::SP_MessageBoxInformation}};
  for (const auto& [name, sp] : kStd)
    if (mark == name) return bar->style()->standardIcon(sp, nullptr, bar);
  const QSize size = bar->iconSize();
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  QFont f = bar->font();
  f.setPixelSize(std::max(8, size.height() / 2));
  f.setBold(true);
  p.setFont(f);
  p.setPen(bar->palette().color(QPalette::ButtonText));
  p.drawText(pm.rect(), Qt::AlignCenter, QString::fromStdString(mark));
  p.end();
  return QIcon(pm);
}

void QtHost::SetToolbar(const ToolbarDef& def) {
  if (!main_) return;
  toolbarDefs_[def.controlId] = def;
  QToolBar*& tb = toolbars_[def.controlId];
  if (!tb) {
    tb = main_->addToolBar(Q(def.title));
    tb->setMovable(false);
    tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
  tb->clear();
  // Buttons with a picture show it alone (a mark of three letters fits it); the others their text.
  tb->setToolButtonStyle(def.marks.empty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  if (!def.marks.empty()) tb->setIconSize(QSize(26, 20));
  for (int id : def.buttons) {
    if (id == 0) {
      tb->addSeparator();
      continue;
    }
    auto text = def.texts.find(id);
    QAction* a = tb->addAction(Q(text != def.texts.end() ? text->second : CaptionOf(id)));
    a->setData(id);
    if (auto mark = def.marks.find(id); mark != def.marks.end()) a->setIcon(MarkIcon(tb, mark->second));
    if (auto tip = def.tips.find(id); tip != def.tips.end()) a->setToolTip(Q(tip->second));
    QObject::connect(a, &QAction::triggered, [this, id] {
      if (App* app = TheApp()) app->DispatchCommand(id);
      RefreshCommandUI();
    });
    if (auto drop = def.dropMenus.find(id); drop != def.dropMenus.end()) {
      auto* menu = new QMenu(tb);
      for (const MenuItem& it : drop->second) {
        QAction* m = menu->addAction(Q(it.caption));
        const int mid = it.id;
        QObject::connect(m, &QAction::triggered, [this, mid] {
          if (App* app = TheApp()) app->DispatchCommand(mid);
          RefreshCommandUI();
        });
      }
      a->setMenu(menu);
      if (auto* button = qobject_cast<QToolButton*>(tb->widgetForAction(a)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
  tb->setVisible(def.visible);
}

void QtHost::ShowToolbar(int controlId, bool show) {
  if (auto it = toolbars_.find(controlId); it != toolbars_.end() && it->second) it->second->setVisible(show);
  toolbarDefs_[controlId].visible = show;
}

void QtHost::SetStatusText(int pane, const std::string& text) {
  if (pane >= 0 && pane < static_cast<int>(panes_.size())) panes_[static_cast<size_t>(pane)]->setText(Q(text));
}

namespace {
// The step of a cascade: a title bar and a little more.
int CascadeStep(const QMdiSubWindow* w) {
  return std::max(20, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w) + 6);
}

// The place of the k-th of n windows cascaded over the area: each a title bar lower and to the
// right of the one before, all of one size that leaves the last one whole inside the area (the
// area's own cascade sizes the windows by their contents, which a plot view does not ask for);
// many windows start again at the top left.
QRect CascadePlace(const QRect& area, int step, int n, int k) {
  const int w = std::max(area.width() * 2 / 3, area.width() - step * (n - 1));
  const int h = std::max(area.height() * 2 / 3, area.height() - step * (n - 1));
  const int fit = std::max(1, std::min((area.width() - w) / step, (area.height() - h) / step) + 1);
  return QRect(step * (k % fit), step * (k % fit), w, h);
}
}  // namespace

void QtHost::AddChild(ChildFrame& child) {
  if (!mdi_) return;
  auto* sw = new SubWindow(child);
  auto* vw = new CanvasWidget(*child.GetView());
  sw->setWidget(vw);
  sw->setWindowTitle(Q(child.Title()));
  child.HostData = sw;
  mdi_->addSubWindow(sw);
  // The user's own maximize, restore or minimize of a window sets the windows' mode; an icon
  // leaves it as it was.
  QObject::connect(sw, &QMdiSubWindow::windowStateChanged, [this, sw](Qt::WindowStates, Qt::WindowStates now) {
    if (!mdi_) return;
    if (!(now & (Qt::WindowMinimized | Qt::WindowMaximized))) GiveRoom(sw);
    if (ownStateChanges_ || now & Qt::WindowMinimized) return;
    if (now & Qt::WindowMaximized) maximizedMode_ = true;
    else if (mdi_->activeSubWindow() == sw && mdi_->viewMode() == QMdiArea::SubWindowView) maximizedMode_ = false;
  });
  ++ownStateChanges_;
  if (maximizedMode_) {
    // A new window opens maximized, as the system's document window does.
    sw->showMaximized();
  } else {
    // The user has tiled or cascaded the windows: the new one joins them in front, at the next
    // place of a cascade over them, and the others stay as they are.
    const QRect area = ArrangeArea();
    int shown = 0;
    for (QMdiSubWindow* w : mdi_->subWindowList()) shown += w->isMinimized() ? 0 : 1;
    sw->setGeometry(CascadePlace(area, CascadeStep(sw), shown, shown - 1));
    sw->showNormal();
    sw->raise();
  }
  mdi_->setActiveSubWindow(sw);
  --ownStateChanges_;
}

void QtHost::RemoveChild(ChildFrame& child) {
  auto* sw = static_cast<SubWindow*>(child.HostData);
  if (!sw) return;
  child.HostData = nullptr;
  sw->closing = true;
  ++ownStateChanges_;
  mdi_->removeSubWindow(sw);
  sw->hide();
  --ownStateChanges_;
  sw->deleteLater();
  // The frame makes another window active next (ActivateChild), shown in the windows' mode.
}

void QtHost::ActivateChild(ChildFrame& child) {
  auto* sw = static_cast<SubWindow*>(child.HostData);
  if (sw && mdi_ && mdi_->activeSubWindow() != sw) {
    ++ownStateChanges_;
    mdi_->setActiveSubWindow(sw);
    --ownStateChanges_;
  }
  ShowActiveWhole();
}

void QtHost::ShowActiveWhole() {
  if (!mdi_ || !frame_ || !maximizedMode_) return;
  ChildFrame* active = frame_->ActiveChild();
  auto* sw = active ? static_cast<SubWindow*>(active->HostData) : nullptr;
  if (!sw || sw->isMinimized()) return;
  ++ownStateChanges_;
  bool icons = false;
  for (QMdiSubWindow* w : mdi_->subWindowList()) icons = icons || w->isMinimized();
  if (!icons && mdi_->viewMode() != QMdiArea::TabbedView) mdi_->setViewMode(QMdiArea::TabbedView);
  if (!sw->isMaximized()) sw->showMaximized();
  if (mdi_->activeSubWindow() != sw) mdi_->setActiveSubWindow(sw);
  --ownStateChanges_;
}

void QtHost::SetChildTitle(ChildFrame& child, const std::string& title) {
  if (auto* sw = static_cast<SubWindow*>(child.HostData)) sw->setWindowTitle(Q(title));
}

QWidget* QtHost::ViewWidget(const View& v) const {
  if (!v.Frame()) return nullptr;
  auto* sw = static_cast<SubWindow*>(v.Frame()->HostData);
  return sw ? sw->widget() : nullptr;
}

void QtHost::UpdateOverlay(View& view) {
  if (QWidget* w = ViewWidget(view)) w->update();
}

void QtHost::SetViewCursor(View& view, CursorShape shape) {
  QWidget* w = ViewWidget(view);
  if (!w) return;
  switch (shape) {
    case CursorShape::Arrow: w->setCursor(Qt::ArrowCursor); break;
    case CursorShape::Wait: w->setCursor(Qt::WaitCursor); break;
    case CursorShape::Cross: w->setCursor(Qt::CrossCursor); break;
    case CursorShape::UpArrow: w->setCursor(Qt::UpArrowCursor); break;
    case CursorShape::SizeNS: w->setCursor(Qt::SizeVerCursor); break;
    case CursorShape::SizeWE: w->setCursor(Qt::SizeHorCursor); break;
    case CursorShape::None: w->setCursor(Qt::BlankCursor); break;
    case CursorShape::Custom1: w->setCursor(Qt::PointingHandCursor); break;
    case CursorShape::Custom2: w->setCursor(Qt::BusyCursor); break;
  }
}

QPrinter& QtHost::Printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageOrientation(QPageLayout::Landscape);
  }
  return *printer_;
}

bool QtHost::PageSetup() {
  // Without a display there is no one to answer it.
  if (QGuiApplication::platformName() == "offscreen" || Ending()) return false;
  QPageSetupDialog dlg(&Printer(), main_);
  return dlg.exec() == QDialog::Accepted;
}

struct QtHost::PrintBatch {
  QPainter painter;
  bool refused = false;
};

void QtHost::BeginPrintBatch() { batch_ = std::make_unique<PrintBatch>(); }

void QtHost::EndPrintBatch() {
  if (batch_ && batch_->painter.isActive()) batch_->painter.end();
  batch_.reset();
}

bool QtHost::ChoosePrinter() {
  QPrinter& printer = Printer();
  if (!printFile_.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printFile_));
    return true;
  }
  if (QPrinterInfo::defaultPrinter().isNull()) {
    // No default printer: the print dialog chooses one (or a PDF file); never unattended.
    if (QGuiApplication::platformName() == "offscreen" || Ending()) return false;
    QPrintDialog dlg(&printer, main_);
    if (dlg.exec() != QDialog::Accepted) return false;
  }
  return true;
}

bool QtHost::PrintView(View& view, bool preview) {
  if (preview) {
    if (Ending()) return false;
    QPrintPreviewDialog dlg(&Printer(), main_);
    bool ran = false;
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) { ran = PrintViewOn(view, *p) || ran; });
    dlg.exec();
    return ran;
  }
  if (batch_) {
    // The first page of a batch chooses the printer; the others follow on new pages of it.
    PrintBatch& b = *batch_;
    if (b.refused) return false;
    if (!b.painter.isActive()) {
      if (!ChoosePrinter() || !b.painter.begin(&Printer())) {
        b.refused = true;
        return false;
      }
    } else if (!Printer().newPage()) {
      return false;
    }
    Size page, mm;
    int dpi = 0;
    PrinterPage(Printer(), page, dpi, mm);
    return PrintViewPage(view, b.painter, page, dpi, mm);
  }
  return ChoosePrinter() && PrintViewOn(view, Printer());
}

// The rows of the main window that the document area fills, across the whole width: the
// window less its menu, toolbar and status bands.
static QRect MainBand(QMainWindow* main) {
  if (!main || !main->centralWidget()) return {};
  const QRect c = main->centralWidget()->geometry();
  return QRect(0, c.top(), main->width(), c.height());
}

Size QtHost::MainBandSize() const {
  const QRect band = MainBand(main_);
  return {band.width(), band.height()};
}

bool QtHost::CopyMainBandToClipboard() {
  QMainWindow* main = main_;
  const QRect band = MainBand(main);
  if (band.isEmpty()) return false;
  const QImage img = main->grab(band).toImage();
  if (img.isNull()) return false;
  QApplication::clipboard()->setImage(img);
  return true;
}

void QtHost::InvalidateView(View& view) {
  if (auto* w = static_cast<CanvasWidget*>(ViewWidget(view))) w->MarkDirty();
}

std::unique_ptr<DrawContext> QtHost::OpenCanvas(View& view) {
  auto* w = static_cast<CanvasWidget*>(ViewWidget(view));
  if (!w) return nullptr;
  return w->OpenCanvas();
}

std::unique_ptr<PictureWindow> QtHost::CreatePictureWindow(View& view) {
  QWidget* w = ViewWidget(view);
  if (!w) return nullptr;
  return std::make_unique<QtPictureWindow>(w);
}

Size QtHost::ViewSize(const View& view) const {
  QWidget* w = ViewWidget(view);
  if (!w) return {};
  return {w->width(), w->height()};
}

Rect QtHost::MainWindowRect() const {
  if (!main_) return {};
  QRect g = main_->frameGeometry();
  return {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
}

void QtHost::SetMainWindowRect(const Rect& r) {
  if (!main_) return;
  // The rectangle is the outer one (MainWindowRect), title bar and borders included.
  const QRect outer = main_->frameGeometry(), inner = main_->geometry();
  main_->resize(r.Width() - (outer.width() - inner.width()), r.Height() - (outer.height() - inner.height()));
}

Rect QtHost::WorkArea() const {
  const QScreen* screen = main_ ? main_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect a = screen->availableGeometry();
  return {a.left(), a.top(), a.right() + 1, a.bottom() + 1};
}

void QtHost::GiveRoom(QMdiSubWindow* sw) {
  const int step = CascadeStep(sw);
  if (!sw->widget() || (sw->widget()->height() >= 2 * step && sw->widget()->width() >= 4 * step)) return;
  const QList<QMdiSubWindow*> all = mdi_->subWindowList();
  sw->setGeometry(CascadePlace(mdi_->viewport()->rect(), step, static_cast<int>(all.size()),
                               static_cast<int>(all.indexOf(sw))));
}

QRect QtHost::ArrangeArea() const {
  QRect area = mdi_->viewport()->rect();
  int iconRow = 0;  // the icons' row along the lower edge stays in sight
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (w->isMinimized()) iconRow = std::max(iconRow, w->height());
  if (iconRow < area.height() / 2) area.setHeight(area.height() - iconRow);
  return area;
}

void QtHost::ArrangeChildren(int how) {
  if (!mdi_) return;
  // Arranged windows stand side by side or stepped: no longer maximized.
  maximizedMode_ = false;
  ++ownStateChanges_;
  struct Done {
    int& n;
    ~Done() { --n; }
  } done{ownStateChanges_};
  mdi_->setViewMode(QMdiArea::SubWindowView);
  QList<QMdiSubWindow*> shown;
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (!w->isMinimized()) shown << w;
  if (shown.isEmpty()) return;
  const QRect area = ArrangeArea();
  int n = static_cast<int>(shown.size());
  if (how == 0) {
    // The active window takes the last place, in front of the others.
    if (QMdiSubWindow* active = mdi_->activeSubWindow(); active && shown.removeOne(active)) shown << active;
    const int step = CascadeStep(shown[0]);
    for (int i = 0; i < n; ++i) {
      shown[i]->showNormal();
      shown[i]->setGeometry(CascadePlace(area, step, n, i));
      shown[i]->raise();
    }
    return;
  }
  // Tile: side by side (vertically) or stacked (horizontally).
  for (int i = 0; i < n; ++i) {
    QRect r = how == 2 ? QRect(area.width() * i / n, 0, area.width() / n, area.height())
                       : QRect(0, area.height() * i / n, area.width(), area.height() / n);
    shown[i]->showNormal();
    shown[i]->setGeometry(r);
  }
}

void QtHost::MinimizeChild(ChildFrame& child, bool minimize) {
  auto* sw = static_cast<SubWindow*>(child.HostData);
  if (!sw) return;
  ++ownStateChanges_;
  // Qt activates a window it makes an icon or restores, and maximizes it in place of that when
  // the window active before was maximized: not while the host sets the states itself.
  const bool maximizeOnActivation = !mdi_->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  if (minimize) {
    // Icons need the windows' own view (tabs show none), which Qt enters with the active window
    // restored, and Qt makes the icon the active window: the active one is made active again,
    // and the frame shows it whole when it makes it active (ActivateChild).
    ChildFrame* active = frame_ ? frame_->ActiveChild() : nullptr;
    auto* shown = active && active != &child ? static_cast<SubWindow*>(active->HostData) : nullptr;
    mdi_->setViewMode(QMdiArea::SubWindowView);
    sw->showMinimized();
    if (shown && !shown->isMinimized()) mdi_->setActiveSubWindow(shown);
  } else if (sw->isMinimized()) {
    sw->showNormal();  // shown whole when the frame makes it active (ActivateChild)
  }
  mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !maximizeOnActivation);
  --ownStateChanges_;
}

bool QtHost::IsChildMinimized(const ChildFrame& child) const {
  auto* sw = static_cast<SubWindow*>(child.HostData);
  return sw && sw->isMinimized();
}

bool QtHost::OpenExternal(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

void QtHost::RefreshCommandUI() {
  App* app = TheApp();
  if (!app) return;
  // Menu commands with a shortcut key: the key works while the command is enabled, whether
  // or not its menu has been opened since the state changed.
  for (QAction* a : shortcutActions_) {
    CmdUI ui = app->QueryCommandUI(a->data().toInt());
    a->setEnabled(ui.enabled);
    a->setCheckable(ui.check != 0);
    a->setChecked(ui.check != 0);
  }
  for (auto& [id, tb] : toolbars_) {
    if (!tb || !tb->isVisible()) continue;
    for (QAction* a : tb->actions()) {
      if (a->isSeparator()) continue;
      CmdUI ui = app->QueryCommandUI(a->data().toInt());
      a->setEnabled(ui.enabled);
      a->setCheckable(ui.check != 0);
      a->setChecked(ui.check != 0);
    }
  }
}

void QtHost::Quit(int code) {
  quitting_ = true;
  QCoreApplication::exit(code);
}

}  // namespace platform
