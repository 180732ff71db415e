// Modal dialogs of the Qt host, built from their templates.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <map>

#include "platform/dialog.h"
#include "platform/ui.h"

namespace platform {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Dialog units to pixels, roughly as an 8-point system font gives them.
constexpr double kDluX = 1.75, kDluY = 1.9;

class QtDialog : public QDialog {
 public:
  QtDialog(Dialog& d, QWidget* parent) : QDialog(parent), d_(d) {
    setWindowTitle(Q(d.Caption()));
    const auto& t = d.Template();
    bool placed = true;
    for (const auto& c : t.controls)
      if (c.rect.Width() <= 0 || c.rect.Height() <= 0) placed = false;
    QFormLayout* form = nullptr;
    QHBoxLayout* buttons = nullptr;
    if (!placed) {
      auto* v = new QVBoxLayout(this);
      form = new QFormLayout;
      v->addLayout(form);
      buttons = new QHBoxLayout;
      buttons->addStretch();
      v->addLayout(buttons);
    } else if (t.size.cx > 0) {
      setFixedSize(static_cast<int>(t.size.cx * kDluX), static_cast<int>(t.size.cy * kDluY));
    }
    QButtonGroup* group = nullptr;
    QString pendingLabel;
    for (const auto& c : t.controls) {
      QWidget* w = nullptr;
      switch (c.kind) {
        case ControlKind::Static: {
          if (!placed) {
            pendingLabel = Q(c.caption);
            labels_[c.id] = nullptr;
            continue;
          }
          w = new QLabel(Q(c.caption), this);
          break;
        }
        case ControlKind::Edit: {
          auto* e = new QLineEdit(this);
          if (c.maxChars > 0) e->setMaxLength(c.maxChars);
          int id = c.id;
          // Typing is a change notification; text set by the program is not.
          connect(e, &QLineEdit::textEdited, [this, id] { Typed(id); });
          w = e;
          break;
        }
        case ControlKind::MultiEdit: {
          auto* e = new QPlainTextEdit(this);
          int id = c.id;
          connect(e, &QPlainTextEdit::textChanged, [this, id] { Typed(id); });
          w = e;
          break;
        }
        case ControlKind::Button: {
          auto* b = new QPushButton(Q(c.caption), this);
          if (c.defaultButton || c.id == kIdcOk) b->setDefault(true);
          int id = c.id;
          connect(b, &QPushButton::clicked, [this, id] { Press(id, Dialog::Notify::Clicked); });
          if (!placed) {
            buttons->addWidget(b);
            widgets_[c.id] = b;
            continue;
          }
          w = b;
          break;
        }
        case ControlKind::Check: {
          auto* b = new QCheckBox(Q(c.caption), this);
          int id = c.id;
          // The store toggles the box itself, so the widget follows the store.
          connect(b, &QCheckBox::clicked, [this, id] { Press(id, Dialog::Notify::Clicked); });
          w = b;
          break;
        }
        case ControlKind::Radio: {
          if (c.groupStart || !group) {
            group = new QButtonGroup(this);
            group->setExclusive(false);
          }
          auto* b = new QRadioButton(Q(c.caption), this);
          b->setAutoExclusive(false);
          group->addButton(b);
          int id = c.id;
          connect(b, &QRadioButton::clicked, [this, id] { Press(id, Dialog::Notify::Clicked); });
          w = b;
          break;
        }
        case ControlKind::Combo:
        case ControlKind::ComboEdit: {
          auto* cb = new QComboBox(this);
          cb->setEditable(c.kind == ControlKind::ComboEdit);
          int id = c.id;
          connect(cb, &QComboBox::activated, [this, id](int) { Press(id, Dialog::Notify::SelChange); });
          w = cb;
          break;
        }
        case ControlKind::List: {
          auto* l = new QListWidget(this);
          if (c.multiSelect) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
          int id = c.id;
          connect(l, &QListWidget::itemSelectionChanged, [this, id] {
            if (!syncing_) Press(id, Dialog::Notify::SelChange);
          });
          connect(l, &QListWidget::itemDoubleClicked, [this, id] { Press(id, Dialog::Notify::DoubleClick); });
          w = l;
          break;
        }
        case ControlKind::Group: {
          if (!placed) continue;
          w = new QGroupBox(Q(c.caption), this);
          w->lower();
          break;
        }
      }
      widgets_[c.id] = w;
      if (placed) {
        w->setGeometry(static_cast<int>(c.rect.left * kDluX), static_cast<int>(c.rect.top * kDluY),
                       static_cast<int>(c.rect.Width() * kDluX), static_cast<int>(c.rect.Height() * kDluY));
      } else if (c.kind == ControlKind::Check || c.kind == ControlKind::Radio) {
        form->addRow(pendingLabel, w);
        pendingLabel.clear();
      } else {
        form->addRow(pendingLabel, w);
        pendingLabel.clear();
      }
    }
    d_.onChanged = [this](int id) { Mirror(id); };
    d_.onSync = [this] { Sync(); };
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
        case ControlKind::Static: static_cast<QLabel*>(w)->setText(Q(s.text)); break;
        case ControlKind::Edit:
          if (static_cast<QLineEdit*>(w)->text() != Q(s.text)) static_cast<QLineEdit*>(w)->setText(Q(s.text));
          break;
        case ControlKind::MultiEdit:
          if (static_cast<QPlainTextEdit*>(w)->toPlainText() != Q(s.text))
            static_cast<QPlainTextEdit*>(w)->setPlainText(Q(s.text));
          break;
        case ControlKind::Button: static_cast<QPushButton*>(w)->setText(Q(s.text)); break;
        case ControlKind::Check: static_cast<QCheckBox*>(w)->setChecked(s.check != 0); break;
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
          if (l->selectionMode() == QAbstractItemView::ExtendedSelection) {
            for (int i = 0; i < l->count(); ++i)
              l->item(i)->setSelected(std::find(s.selected.begin(), s.selected.end(), i) != s.selected.end());
          } else {
            l->setCurrentRow(s.selection);
          }
          break;
        }
        case ControlKind::Group: static_cast<QGroupBox*>(w)->setTitle(Q(s.text)); break;
      }
    }
    if (int f = d_.FocusId(); focus && f && widgets_.count(f)) {
      QWidget* w = widgets_[f];
      w->setFocus();
      if (auto* e = dynamic_cast<QLineEdit*>(w)) e->selectAll();
    }
    syncing_ = false;
  }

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

  void reject() override {
    d_.Command(kIdcCancel);
    if (d_.Ended()) QDialog::done(d_.EndCode());
  }
  void accept() override { Press(kIdcOk, Dialog::Notify::Clicked); }

 private:
  Dialog& d_;
  std::map<int, QWidget*> widgets_;
  std::map<int, QWidget*> labels_;
  bool syncing_ = false;
};

}  // namespace

int RunQtDialog(Dialog& dialog, QWidget* parent) {
  QtDialog q(dialog, parent);
  dialog.Open();
  q.exec();
  dialog.onChanged = nullptr;
  dialog.onSync = nullptr;
  return dialog.Ended() ? dialog.EndCode() : kIdCancel;
}

}  // namespace platform
