// Modal dialogs of the Qt host, built from their templates.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_layout.h"
#include "platform/qt/qt_dialog.h"
#include "platform/ui.h"

namespace platform {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Dialog units to pixels, roughly as an 8-point system font gives them.
constexpr double kDluX = 1.75, kDluY = 1.9;

// Width a title bar needs to show a caption whole: the caption in a bold face of the
// application font, and room for the window's icon and its three buttons.
int TitleWidth(const QString& caption) {
  QFont f = QApplication::font();
  f.setBold(true);
  return QFontMetrics(f).horizontalAdvance(caption) + 140;
}

// An edit as wide as the numbers or names it takes (a parameter, a unit), wider for a text,
// and never narrower than the value it shows: a layout short of room squeezes its labels'
// neighbours, not the digits.
class FieldEdit : public QLineEdit {
 public:
  FieldEdit(int chars, QWidget* parent) : QLineEdit(parent), chars_(chars) {}
  QSize sizeHint() const override {
    QSize s = QLineEdit::sizeHint();
    s.setWidth(std::max(fontMetrics().averageCharWidth() * chars_, fontMetrics().horizontalAdvance(text())) + 12);
    return s;
  }
  QSize minimumSizeHint() const override {
    QSize s = QLineEdit::minimumSizeHint();
    const int chars = std::min(chars_, 12);
    s.setWidth(std::max(fontMetrics().averageCharWidth() * chars, fontMetrics().horizontalAdvance(text())) + 12);
    return s;
  }

 private:
  int chars_;
};

class QtDialog : public QDialog {
 public:
  QtDialog(Dialog& d, QWidget* parent) : QDialog(parent), d_(d) {
    setWindowTitle(Q(d.Caption()));
    const auto& t = d.Template();
    bool placed = !t.controls.empty();
    for (const auto& c : t.controls)
      if (c.rect.Width() <= 0 || c.rect.Height() <= 0) placed = false;
    std::map<int, int> idCount;
    for (const auto& c : t.controls) ++idCount[c.id];
    std::vector<QWidget*> byIndex;
    for (const auto& c : t.controls) {
      QWidget* w = Make(c);
      w->setProperty("controlId", c.id);  // lets a test find the control its template names
      byIndex.push_back(w);
      // Controls that share an id (the 0 of plain texts and frames) keep their template captions.
      if (idCount[c.id] == 1) widgets_[c.id] = w;
    }
    if (placed) {
      placed_ = byIndex;
      Place(kDluX);
      for (size_t i = 0; i < t.controls.size(); ++i)
        if (t.controls[i].kind == ControlKind::Group) byIndex[i]->lower();
    } else {
      arranged_ = byIndex;
      Arrange(t, LayoutMetrics{});
      // Its own size: a window shown unsized is held to two thirds of the screen, which would
      // squeeze the fields of a tall dialog.
      // A template that gives its size is shown at least that large (a text viewer's box
      // would otherwise shrink to a few lines).
      QSize size = sizeHint();
      if (t.size.cx > 0 && t.size.cy > 0)
        size = size.expandedTo(QSize(static_cast<int>(t.size.cx * kDluX), static_cast<int>(t.size.cy * kDluY)));
      // A narrow dialog would show its caption cut ("Semi-deriva...emi-integral").
      size.setWidth(std::max(size.width(), TitleWidth(windowTitle())));
      resize(size);
    }
    GiveAccessKeys(t, byIndex);
    for (auto& [id, w] : widgets_) w->installEventFilter(this);
    d_.onChanged = [this](int id) { Mirror(id); };
    d_.onSync = [this] { Sync(); };
    // A dialog ended by its own timer closes on the next turn of its event loop (a button's
    // end closes it at once in Press; by then the window is hidden and this does nothing).
    d_.onEnded = [this] {
      QMetaObject::invokeMethod(
          this, [this] {
            if (d_.Ended() && isVisible()) QDialog::done(d_.EndCode());
          },
          Qt::QueuedConnection);
    };
  }

  ~QtDialog() override {
    d_.onChanged = nullptr;
    d_.onSync = nullptr;
    d_.onEnded = nullptr;
  }

  // A text whose caption carries an access key ("Mechanism &Edit") hands the focus to the
  // control after it, as the template orders them; without that control Qt would show the
  // "&" itself.
  static void GiveAccessKeys(const DialogTemplate& t, const std::vector<QWidget*>& byIndex) {
    for (size_t i = 0; i < t.controls.size(); ++i) {
      auto* label = qobject_cast<QLabel*>(byIndex[i]);
      if (!label || label->buddy() || !HasAccessKey(t.controls[i].caption)) continue;
      for (size_t j = i + 1; j < t.controls.size(); ++j) {
        const ControlKind k = t.controls[j].kind;
        if (k == ControlKind::Static || k == ControlKind::Group || k == ControlKind::Progress) continue;
        label->setBuddy(byIndex[j]);
        break;
      }
    }
  }
  static bool HasAccessKey(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
      if (caption[i] != '&') continue;
      if (caption[i + 1] != '&') return true;
      ++i;
    }
    return false;
  }

  // A dialog placed by its template: every control at its place, dialog units taken as dx
  // pixels across.
  void Place(double dx, double dy = kDluY) {
    const auto& t = d_.Template();
    if (t.size.cx > 0) setFixedSize(static_cast<int>(t.size.cx * dx), static_cast<int>(t.size.cy * dy));
    for (size_t i = 0; i < t.controls.size(); ++i) {
      const Rect& r = t.controls[i].rect;
      placed_[i]->setGeometry(static_cast<int>(r.left * dx), static_cast<int>(r.top * dy),
                              static_cast<int>(r.Width() * dx), static_cast<int>(r.Height() * dy));
    }
  }

 public:
  // Once the dialog has filled its controls: a dialog laid out in rows takes the size its
  // filled controls ask for; a placed dialog is widened (up to half as wide again) until
  // every one-line caption and every value fits its control. Either is held to the screen.
  void FitContents() {
    if (placed_.empty()) {
      if (!layout()) return;
      layout()->activate();
      if (const QSize room = Room(); !room.isEmpty() && sizeHint().width() > room.width()) Rearrange(room);
      if (FitScreen()) return;  // sized to the screen, its fields scrolled
      resize(size().expandedTo(sizeHint()));
      layout()->invalidate();
      layout()->activate();  // the controls take their places in the new size now
      return;
    }
    const auto& t = d_.Template();
    double dx = kDluX;
    for (size_t i = 0; i < t.controls.size(); ++i) {
      const Rect& r = t.controls[i].rect;
      QWidget* w = placed_[i];
      if (r.Width() <= 0 || !w->isVisibleTo(this)) continue;
      const QFontMetrics fm = w->fontMetrics();
      int need = 0;
      if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->property("swatch").toBool() || r.Height() * kDluY >= 2 * fm.height()) continue;  // wraps
        need = l->sizeHint().width();
      } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        need = w->sizeHint().width();
      } else if (auto* b = qobject_cast<QPushButton*>(w)) {
        need = fm.horizontalAdvance(QString(b->text()).remove('&')) + 8;
      } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        need = fm.horizontalAdvance(e->text()) + 12;
      }
      dx = std::max(dx, static_cast<double>(need) / r.Width());
    }
    // Held to the screen: a template larger than its room is placed smaller.
    const QSize room = Room();
    if (!room.isEmpty() && t.size.cx > 0 && t.size.cy > 0)
      Place(std::min({dx, kDluX * 1.5, static_cast<double>(room.width()) / t.size.cx}),
            std::min(kDluY, static_cast<double>(room.height()) / t.size.cy));
    else Place(std::min(dx, kDluX * 1.5));
  }

 private:
  QWidget* Make(const ControlTemplate& c) {
    const int id = c.id;
    switch (c.kind) {
      case ControlKind::Static: {
        auto* l = new QLabel(Q(c.caption), this);
        if (c.caption.size() > 70) l->setWordWrap(true);
        if (c.swatch) {
          l->setFixedSize(44, 20);
          l->setFrameShape(QFrame::Box);
          l->setProperty("swatch", true);
        }
        return l;
      }
      case ControlKind::Edit: {
        auto* e = new FieldEdit(c.maxChars > 32 ? 28 : 11, this);
        if (c.maxChars > 0) e->setMaxLength(c.maxChars);
        // Typing is a change notification; text set by the program is not.
        connect(e, &QLineEdit::textEdited, [this, id] { Typed(id); });
        return e;
      }
      case ControlKind::MultiEdit: {
        auto* e = new QPlainTextEdit(this);
        if (c.readOnly) {
          e->setReadOnly(true);
          e->setLineWrapMode(QPlainTextEdit::NoWrap);
        }
        connect(e, &QPlainTextEdit::textChanged, [this, id] { Typed(id); });
        return e;
      }
      case ControlKind::Button: {
        auto* b = new QPushButton(Q(c.caption), this);
        b->setAutoDefault(false);
        // The template's default button; OK where the template names none (Qt keeps one: a
        // second setDefault would take it from the first).
        const auto& controls = d_.Template().controls;
        const bool named = std::any_of(controls.begin(), controls.end(), [](const ControlTemplate& t) {
          return t.kind == ControlKind::Button && t.defaultButton;
        });
        if (c.defaultButton || (c.id == kIdcOk && !named)) b->setDefault(true);
        connect(b, &QPushButton::clicked, [this, id] { Press(id, Dialog::Notify::Clicked); });
        return b;
      }
      case ControlKind::Check: {
        auto* b = new QCheckBox(Q(c.caption), this);
        if (c.triState) b->setTristate(true);
        // The store toggles the box itself, so the widget follows the store.
        connect(b, &QCheckBox::clicked, [this, id] { Press(id, Dialog::Notify::Clicked); });
        return b;
      }
      case ControlKind::Radio: {
        auto* b = new QRadioButton(Q(c.caption), this);
        b->setAutoExclusive(false);
        connect(b, &QRadioButton::clicked, [this, id] { Press(id, Dialog::Notify::Clicked); });
        return b;
      }
      case ControlKind::Combo:
      case ControlKind::ComboEdit: {
        auto* cb = new QComboBox(this);
        cb->setEditable(c.kind == ControlKind::ComboEdit);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        connect(cb, &QComboBox::activated, [this, id](int) { Press(id, Dialog::Notify::SelChange); });
        return cb;
      }
      case ControlKind::List: {
        auto* l = new QListWidget(this);
        if (c.multiSelect) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        l->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        connect(l, &QListWidget::itemSelectionChanged, [this, id] {
          if (!syncing_) Press(id, Dialog::Notify::SelChange);
        });
        connect(l, &QListWidget::itemDoubleClicked, [this, id] { Press(id, Dialog::Notify::DoubleClick); });
        return l;
      }
      case ControlKind::Group: return new QGroupBox(Q(c.caption), this);
      case ControlKind::Progress: {
        auto* p = new QProgressBar(this);
        p->setRange(0, 100);
        p->setValue(0);
        p->setMinimumWidth(240);
        return p;
      }
    }
    return new QWidget(this);
  }

  // Rows, blocks and columns from the template (LayOutDialog); the closing buttons at the right.
  void Arrange(const DialogTemplate& t, const LayoutMetrics& metrics) {
    const std::vector<QWidget*>& byIndex = arranged_;
    const DialogLayout plan = LayOutDialog(t, metrics);
    plannedWidth_ = plan.width;
    auto* top = new QHBoxLayout(this);
    top->setSpacing(14);
    // The fields, apart from the closing buttons: a screen too small for them scrolls them.
    fields_ = new QHBoxLayout;
    fields_->setSpacing(14);
    top->addLayout(fields_, 1);
    for (const auto& column : plan.columns) {
      auto* v = new QVBoxLayout;
      v->setSpacing(8);
      // A multi-line text box takes the height the dialog has beyond its other fields.
      bool columnGrows = false;
      for (const auto& block : column.blocks) {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4);
        bool blockGrows = false;
        for (size_t r = 0; r < block.rows.size(); ++r)
          for (const LayoutCell& cell : block.rows[r].cells)
            for (int k : cell.controls)
              if (t.controls[static_cast<size_t>(k)].kind == ControlKind::MultiEdit) {
                blockGrows = true;
                grid->setRowStretch(static_cast<int>(r), 1);
              }
        columnGrows = columnGrows || blockGrows;
        if (block.group >= 0) {
          auto* box = static_cast<QGroupBox*>(byIndex[static_cast<size_t>(block.group)]);
          if (block.continued) box = continued_.emplace_back(new QGroupBox(box->title(), this));
          box->setLayout(grid);
          v->addWidget(box, blockGrows ? 1 : 0);
        } else {
          v->addLayout(grid, blockGrows ? 1 : 0);
        }
        for (size_t r = 0; r < block.rows.size(); ++r) {
          const LayoutRow& row = block.rows[r];
          for (const LayoutCell& cell : row.cells) {
            const int rr = static_cast<int>(r);
            if (cell.controls.empty()) continue;
            if (cell.controls.size() == 1) {
              QWidget* w = byIndex[static_cast<size_t>(cell.controls.front())];
              Qt::Alignment a = row.kind == LayoutRowKind::Heading ? Qt::AlignBottom : Qt::Alignment();
              if (qobject_cast<QPushButton*>(w) || w->property("swatch").toBool() || qobject_cast<QComboBox*>(w))
                a |= Qt::AlignLeft;
              grid->addWidget(w, rr, cell.column, 1, cell.span, a);
            } else {
              auto* h = new QHBoxLayout;
              for (int k : cell.controls) h->addWidget(byIndex[static_cast<size_t>(k)]);
              h->addStretch(1);
              grid->addLayout(h, rr, cell.column, 1, cell.span);
            }
          }
          // A text above a list or an edit box gives it its access key.
          if (row.kind == LayoutRowKind::Text && r + 1 < block.rows.size() && !row.cells[0].controls.empty() &&
              !block.rows[r + 1].cells.empty() && !block.rows[r + 1].cells[0].controls.empty())
            if (auto* label = qobject_cast<QLabel*>(byIndex[static_cast<size_t>(row.cells[0].controls.front())]))
              label->setBuddy(byIndex[static_cast<size_t>(block.rows[r + 1].cells[0].controls.front())]);
          // A label's access key moves to the control beside it.
          for (size_t j = 0; row.kind == LayoutRowKind::Field && j + 1 < row.cells.size(); ++j) {
            if (row.cells[j].controls.empty() || row.cells[j + 1].controls.empty()) continue;
            if (auto* label = qobject_cast<QLabel*>(byIndex[static_cast<size_t>(row.cells[j].controls.front())]))
              label->setBuddy(byIndex[static_cast<size_t>(row.cells[j + 1].controls.front())]);
          }
        }
      }
      if (!columnGrows) v->addStretch(1);
      fields_->addLayout(v, 1);
    }
    auto* buttons = new QVBoxLayout;
    for (int k : plan.buttons) buttons->addWidget(byIndex[static_cast<size_t>(k)]);
    buttons->addStretch(1);
    top->addLayout(buttons);
    for (const auto& [k, name] : plan.names) {
      QWidget* w = byIndex[static_cast<size_t>(k)];
      w->setAccessibleName(Q(name));
      if (qobject_cast<QPushButton*>(w)) w->setToolTip(Q(name));
    }
  }

  void Mirror(int id, bool focus = true) {
    if (syncing_) return;
    syncing_ = true;
    setWindowTitle(Q(d_.Caption()));
    for (auto& [cid, w] : widgets_) {
      if (id != 0 && cid != id) continue;
      const auto& s = d_.Control(cid);
      w->setEnabled(s.enabled);
      w->setVisible(s.visible);
      switch (s.kind) {
        case ControlKind::Static: {
          auto* l = static_cast<QLabel*>(w);
          if (!l->property("swatch").toBool()) {
            l->setText(Q(s.text));
          } else {
            const QColor c(Q(s.text));  // "#RRGGBB"
            l->setStyleSheet(c.isValid() ? QString("background-color: %1; border: 1px solid #606060;").arg(c.name())
                                         : QString());
            l->setToolTip(Q(s.text));
          }
          break;
        }
        case ControlKind::Edit: {
          auto* e = static_cast<QLineEdit*>(w);
          if (e->text() != Q(s.text)) {
            e->setText(Q(s.text));
            e->updateGeometry();    // a longer value asks for a wider box
            e->setCursorPosition(0);  // and shows from its start
          }
          break;
        }
        case ControlKind::MultiEdit:
          if (static_cast<QPlainTextEdit*>(w)->toPlainText() != Q(s.text))
            static_cast<QPlainTextEdit*>(w)->setPlainText(Q(s.text));
          break;
        case ControlKind::Button: static_cast<QPushButton*>(w)->setText(Q(s.text)); break;
        case ControlKind::Check: {
          auto* b = static_cast<QCheckBox*>(w);
          if (s.check == 2) b->setTristate(true);
          b->setCheckState(s.check == 2 ? Qt::PartiallyChecked : s.check ? Qt::Checked : Qt::Unchecked);
          break;
        }
        case ControlKind::Radio: static_cast<QRadioButton*>(w)->setChecked(s.check != 0); break;
        case ControlKind::Combo:
        case ControlKind::ComboEdit: {
          auto* cb = static_cast<QComboBox*>(w);
          QStringList items;
          for (auto& i : s.items) items << Q(i);
          QStringList have;
          for (int i = 0; i < cb->count(); ++i) have << cb->itemText(i);
          if (have != items) {
            cb->clear();
            cb->addItems(items);
            FitCombo(cb);
          }
          cb->setCurrentIndex(s.selection);
          if (s.kind == ControlKind::ComboEdit && s.selection < 0) cb->setEditText(Q(s.text));
          break;
        }
        case ControlKind::List: {
          auto* l = static_cast<QListWidget*>(w);
          QStringList items;
          for (auto& i : s.items) items << Q(i);
          QStringList have;
          for (int i = 0; i < l->count(); ++i) have << l->item(i)->text();
          if (have != items) {
            l->clear();
            l->addItems(items);
          }
          if (have != items) FitList(l);
          if (l->selectionMode() == QAbstractItemView::ExtendedSelection) {
            for (int i = 0; i < l->count(); ++i)
              l->item(i)->setSelected(std::find(s.selected.begin(), s.selected.end(), i) != s.selected.end());
          } else {
            l->setCurrentRow(s.selection);
          }
          break;
        }
        case ControlKind::Group: static_cast<QGroupBox*>(w)->setTitle(Q(s.text)); break;
        case ControlKind::Progress: {
          auto* p = static_cast<QProgressBar*>(w);
          if (p->minimum() != s.rangeLow || p->maximum() != s.rangeHigh) p->setRange(s.rangeLow, s.rangeHigh);
          if (p->value() != s.pos) {
            p->setValue(s.pos);
            p->repaint();  // long work moves it without giving the event loop a turn
          }
          break;
        }
      }
    }
    // The focus moves only when the dialog asks (its opening, a refused field): a click on a
    // check box or a list leaves it where the user put it.
    if (int f = d_.FocusId(); focus && f && widgets_.count(f) && d_.FocusRequests() != focusApplied_) {
      focusApplied_ = d_.FocusRequests();
      QWidget* w = widgets_[f];
      w->setFocus();
      if (auto* e = dynamic_cast<QLineEdit*>(w)) e->selectAll();
    }
    GroupTabStops();
    syncing_ = false;
  }

  // The options of a group that is one Tab stop, in group order, when id is one of them.
  std::vector<int> OneStopGroup(int id) const {
    if (!d_.HasControl(id) || d_.Control(id).kind != ControlKind::Radio) return {};
    std::vector<int> g = d_.RadioGroup(id);
    for (const auto& c : d_.Template().controls)
      if (!g.empty() && c.id == g.front()) return c.oneTabStop ? g : std::vector<int>{};
    return {};
  }

  bool Usable(int id) {
    auto it = widgets_.find(id);
    return it != widgets_.end() && it->second->isEnabled() && it->second->isVisibleTo(this);
  }

  // Such a group takes the Tab focus at its checked option, or at its first usable one when
  // none is checked (Qt's button group convention); its other options take the focus by click.
  void GroupTabStops() {
    for (const auto& c : d_.Template().controls) {
      if (!c.oneTabStop) continue;
      const std::vector<int> g = OneStopGroup(c.id);
      int stop = 0;
      for (int m : g) {
        if (!Usable(m)) continue;
        if (!stop || d_.Control(m).check) stop = m;
        if (d_.Control(m).check) break;
      }
      for (int m : g)
        if (widgets_.count(m)) widgets_[m]->setFocusPolicy(m == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
  }

  // An arrow on an option of such a group moves to the next (Down, Right) or the previous
  // (Up, Left) usable option, round the group's ends, and chooses it.
  bool ArrowInGroup(QObject* o, int key) {
    const bool next = key == Qt::Key_Down || key == Qt::Key_Right;
    if (!next && key != Qt::Key_Up && key != Qt::Key_Left) return false;
    auto* from = qobject_cast<QRadioButton*>(o);
    if (!from) return false;
    const int id = from->property("controlId").toInt();
    const std::vector<int> g = OneStopGroup(id);
    const auto at = std::find(g.begin(), g.end(), id);
    if (at == g.end()) return false;
    const int n = static_cast<int>(g.size());
    for (int step = 1; step < n; ++step) {
      const int to = g[static_cast<size_t>((static_cast<int>(at - g.begin()) + (next ? step : n - step)) % n)];
      if (!Usable(to)) continue;
      widgets_[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      Press(to, Dialog::Notify::Clicked);
      break;
    }
    return true;  // the arrows stay within the group
  }

  // A list as wide as its longest entry and as tall as a whole number of rows, so no entry is
  // cut and no horizontal scroll bar appears. It shows every entry (the technique list's 31)
  // while they take at most two thirds of the screen's height, else as many as fit there (at
  // least 24).
  static void FitList(QListWidget* l) {
    const int frame = 2 * l->frameWidth();
    const int rowHeight = l->count() > 0 ? std::max(1, l->sizeHintForRow(0)) : l->fontMetrics().height() + 4;
    int fitting = 24;
    if (const QScreen* screen = l->screen() ? l->screen() : QGuiApplication::primaryScreen())
      fitting = std::max(fitting, (screen->availableGeometry().height() * 2 / 3 - frame) / rowHeight);
    const int rows = std::clamp(l->count(), 4, fitting);
    l->setFixedHeight(rows * rowHeight + frame);
    const int bar = l->count() > rows ? l->verticalScrollBar()->sizeHint().width() : 0;
    l->setMinimumWidth(std::max(120, l->sizeHintForColumn(0) + frame + bar + 8));
  }

  // The room a screen leaves a dialog inside its title bar and frame.
  QSize Room() const {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect a = screen->availableGeometry();
    return {a.width() - kWindowSides, a.height() - kWindowFrame};
  }
  // Laid out as for a large screen, a dialog wider than this one is laid out again in taller
  // columns: as many as keep its width within the screen by the planner's estimate, scaled by
  // what the first layout measured against its estimate.
  void Rearrange(const QSize& room) {
    LayoutMetrics m;
    m.maxWidth = static_cast<int>(static_cast<long long>(plannedWidth_) * room.width() / sizeHint().width());
    m.maxTaller = 1 << 20;
    for (QWidget* w : arranged_)
      if (w->parentWidget() != this) w->setParent(this);
    for (QWidget* w : arranged_)
      if (auto* box = qobject_cast<QGroupBox*>(w)) delete box->layout();
    for (QGroupBox* box : continued_) delete box;
    continued_.clear();
    delete layout();
    Arrange(d_.Template(), m);
    layout()->activate();
  }

  // A dialog laid out in rows is held to the screen, its title bar and frame with it. Long lists
  // give up rows first, in proportion to their height (a whole number of rows, at least four),
  // and scroll the rest; fields that still do not fit scroll within the room, the closing
  // buttons beside them in view. True when the fields scroll (the dialog is sized then).
  bool FitScreen() {
    const QSize room = Room();
    if (room.isEmpty()) return false;
    const int excess = sizeHint().height() - room.height();
    std::vector<QListWidget*> lists;
    int shrinkable = 0;
    for (auto& [id, w] : widgets_)
      if (auto* l = qobject_cast<QListWidget*>(w); l && l->count() > 4)
        lists.push_back(l), shrinkable += l->height() - 2 * l->frameWidth();
    if (excess > 0 && shrinkable > 0) {
      for (QListWidget* l : lists) {
        const int frame = 2 * l->frameWidth();
        const int rowHeight = std::max(1, l->sizeHintForRow(0));
        const int rows = (l->height() - frame) / rowHeight;
        const int cut = (excess * (l->height() - frame) + shrinkable - 1) / shrinkable;
        const int keep = std::max(4, rows - (cut + rowHeight - 1) / rowHeight);
        l->setFixedHeight(keep * rowHeight + frame);
        const int bar = l->count() > keep ? l->verticalScrollBar()->sizeHint().width() : 0;
        l->setMinimumWidth(std::max(l->minimumWidth(), l->sizeHintForColumn(0) + frame + bar + 8));
      }
      layout()->invalidate();
      layout()->activate();
      resize(QSize(width(), std::min(height(), sizeHint().height())));
    }
    const QSize hint = sizeHint();
    if (!fields_ || (hint.width() <= room.width() && hint.height() <= room.height())) {
      resize(size().boundedTo(room));  // a size the template asks for, as far as the screen has room
      return false;
    }
    // The columns move into a widget that the scroll area shows, where the fields stood.
    auto* body = new QWidget;
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(fields_->spacing());
    while (QLayoutItem* item = fields_->takeAt(0)) {
      QLayout* column = item->layout();
      if (!column) {
        delete item;
        continue;
      }
      column->setParent(nullptr);
      columns->addLayout(column, 1);  // its controls go with it
    }
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(body);
    auto* top = static_cast<QBoxLayout*>(layout());
    top->insertWidget(top->indexOf(fields_), area, 1);
    top->removeItem(fields_);
    delete fields_;
    fields_ = nullptr;
    layout()->activate();  // the dialog's least size is the scroll area's now
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    resize(std::min(hint.width() + (hint.height() > room.height() ? bar : 0), room.width()),
           std::min(hint.height() + (hint.width() > room.width() ? bar : 0), room.height()));
    return true;
  }
  static constexpr int kWindowFrame = 48;  // a title bar and the frame's edges
  static constexpr int kWindowSides = 16;  // the frame's left and right edges

  // A drop-down list at least as wide as its longest entry and its arrow, so no entry is cut.
  // Its size hint follows the entries, but the dialog was sized while the list was still empty:
  // a minimum width makes the layout (and so the dialog) grow. A runaway entry is held to half
  // of a small screen.
  static void FitCombo(QComboBox* cb) { cb->setMinimumWidth(std::min(cb->sizeHint().width(), 640)); }

  void Sync() {
    for (auto& [cid, w] : widgets_) {
      auto& s = d_.Control(cid);
      switch (s.kind) {
        case ControlKind::Edit: s.text = static_cast<QLineEdit*>(w)->text().toStdString(); break;
        case ControlKind::MultiEdit: s.text = static_cast<QPlainTextEdit*>(w)->toPlainText().toStdString(); break;
        case ControlKind::Combo: s.selection = static_cast<QComboBox*>(w)->currentIndex(); break;
        case ControlKind::ComboEdit: {
          auto* cb = static_cast<QComboBox*>(w);
          s.text = cb->currentText().toStdString();
          s.selection = cb->currentIndex();
          break;
        }
        case ControlKind::List: {
          auto* l = static_cast<QListWidget*>(w);
          s.selection = l->currentRow();
          s.selected.clear();
          for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) s.selected.push_back(i);
          break;
        }
        default: break;
      }
    }
  }

  // Typing into an edit: its handler, if it has one, may change other controls; the focus
  // and the text being typed stay where they are.
  void Typed(int id) {
    if (syncing_) return;
    if (d_.Command(id, Dialog::Notify::Change)) Mirror(0, false);
  }

  void Press(int id, Dialog::Notify code) {
    if (syncing_) return;
    d_.Command(id, code);
    Mirror(0);
    if (d_.Ended()) done(d_.EndCode());
  }

  // Every key pressed in a control is offered to the dialog first.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && d_.PreTranslateKey(VirtualKeyOf(static_cast<QKeyEvent*>(e)))) return true;
    if (e->type() == QEvent::KeyPress && ArrowInGroup(o, static_cast<QKeyEvent*>(e)->key())) return true;
    return QDialog::eventFilter(o, e);
  }
  static int VirtualKeyOf(const QKeyEvent* e) {
    const int k = e->key();
    switch (k) {
      case Qt::Key_Tab: case Qt::Key_Backtab: return kVkTab;
      case Qt::Key_Return: case Qt::Key_Enter: return kVkReturn;
      case Qt::Key_Escape: return kVkEscape;
      case Qt::Key_Left: return kVkLeft;
      case Qt::Key_Up: return kVkUp;
      case Qt::Key_Right: return kVkRight;
      case Qt::Key_Down: return kVkDown;
      case Qt::Key_F1: return kVkF1;
      default: break;
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;  // same codes
    return kVkOther;
  }

  void reject() override {
    d_.Command(kIdcCancel);
    if (d_.Ended()) QDialog::done(d_.EndCode());
  }
  void accept() override { Press(kIdcOk, Dialog::Notify::Clicked); }

 private:
  Dialog& d_;
  std::map<int, QWidget*> widgets_;
  std::vector<QWidget*> placed_;  // the controls of a placed dialog, in template order
  std::vector<QWidget*> arranged_;     // the controls of a dialog laid out in rows, in template order
  std::vector<QGroupBox*> continued_;  // the boxes that go on with a group box in a further column
  int plannedWidth_ = 0;               // the layout planner's estimate of the dialog's width
  QHBoxLayout* fields_ = nullptr;      // the columns of a dialog laid out in rows (not its closing buttons)
  bool syncing_ = false;
  int focusApplied_ = -1;
};

}  // namespace

std::unique_ptr<QDialog> MakeQtDialog(Dialog& dialog, QWidget* parent) {
  auto q = std::make_unique<QtDialog>(dialog, parent);
  dialog.Open();
  // The opening filled the controls: the dialog takes its size from them now, not at its showing.
  q->FitContents();
  return q;
}

int RunQtDialog(Dialog& dialog, QWidget* parent) {
  QtDialog q(dialog, parent);
  dialog.Open();
  q.FitContents();
  q.exec();
  dialog.onChanged = nullptr;
  dialog.onSync = nullptr;
  dialog.onEnded = nullptr;
  return dialog.Ended() ? dialog.EndCode() : kIdCancel;
}

}  // namespace platform
