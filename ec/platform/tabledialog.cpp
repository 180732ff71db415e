/*
 * Builds a dialog from a table of rows, so that one definition supplies both the controls and the
 * exchange of their values. The row functions fill in the table's entries, and BuildTemplate turns
 * those into control templates before the base dialog is constructed. The constructor keeps its
 * own copy of the definition, which DoDataExchange walks later, passing one row at a time to
 * ExchangeRow. A row reaches its value through a function that takes the dialog and returns an
 * untyped pointer, so the row's kind alone decides how that pointer is read.
 */
#include "platform/tabledialog.h"

#include <utility>

namespace platform {

namespace {
TableRow Row(TableRow::Kind kind, int id, const std::string& caption, std::function<void*(Dialog&)> m = nullptr) {
  TableRow r;
  r.kind = kind;
  r.id = id;
  r.caption = caption;
  r.member = std::move(m);
  return r;
}
}  // namespace

TableRow LabelRow(const std::string& text) { return Row(TableRow::Kind::Label, 0, text); }
TableRow GroupRow(const std::string& caption) { return Row(TableRow::Kind::Group, 0, caption); }

TableRow FloatRow(int id, const std::string& label, std::function<void*(Dialog&)> m, double lo, double hi) {
  TableRow r = Row(TableRow::Kind::Float, id, label, std::move(m));
  r.lo = lo, r.hi = hi, r.ranged = true;
  return r;
}
TableRow FloatRow(int id, const std::string& label, std::function<void*(Dialog&)> m) {
  return Row(TableRow::Kind::Float, id, label, std::move(m));
}
// The bounds share the double fields of the float rows; a double holds whole numbers exactly up to
// 2^53, so within that range ExchangeRow gets the same limits back.
TableRow IntRow(int id, const std::string& label, std::function<void*(Dialog&)> m, long lo, long hi) {
  TableRow r = Row(TableRow::Kind::Int, id, label, std::move(m));
  r.lo = static_cast<double>(lo), r.hi = static_cast<double>(hi), r.ranged = true;
  return r;
}
TableRow TextRow(int id, const std::string& label, std::function<void*(Dialog&)> m, int maxChars) {
  TableRow r = Row(TableRow::Kind::Text, id, label, std::move(m));
  r.maxChars = maxChars;
  return r;
}
TableRow CheckRow(int id, const std::string& caption, std::function<void*(Dialog&)> m) {
  return Row(TableRow::Kind::Check, id, caption, std::move(m));
}
// The buttons get consecutive ids: firstId 100 with three captions gives 100, 101 and 102. The
// row's own id is that of the first button, and ExchangeRow passes it for the whole set.
TableRow RadioRow(int firstId, std::vector<std::string> captions, std::function<void*(Dialog&)> m) {
  TableRow r = Row(TableRow::Kind::Radio, firstId, {}, std::move(m));
  for (size_t k = 0; k < captions.size(); ++k) r.ids.push_back(firstId + static_cast<int>(k));
  r.items = std::move(captions);
  return r;
}
TableRow RadioRowIds(std::vector<int> ids, std::vector<std::string> captions, std::function<void*(Dialog&)> m) {
  TableRow r = Row(TableRow::Kind::Radio, ids.empty() ? 0 : ids.front(), {}, std::move(m));
  r.ids = std::move(ids);
  r.items = std::move(captions);
  return r;
}
TableRow ComboRow(int id, const std::string& label, std::vector<std::string> items, std::function<void*(Dialog&)> m) {
  TableRow r = Row(TableRow::Kind::Combo, id, label, std::move(m));
  r.items = std::move(items);
  return r;
}
// Both functions are needed: ExchangeRow chooses the mapped path on toIndex alone and then calls
// toValue when saving, which throws if it is empty.
TableRow ComboValueRow(int id, const std::string& label, std::vector<std::string> items,
                       std::function<void*(Dialog&)> m, std::function<int(int)> toIndex,
                       std::function<int(int)> toValue) {
  TableRow r = ComboRow(id, label, std::move(items), std::move(m));
  r.toIndex = std::move(toIndex);
  r.toValue = std::move(toValue);
  return r;
}
TableRow ButtonRow(int id, const std::string& caption) { return Row(TableRow::Kind::Button, id, caption); }

// Runs while the base class is being initialised, before def_ exists, so it must work from its
// argument alone.
DialogTemplate TableDialog::BuildTemplate(const TableDialogDef& def) {
  DialogTemplate t{def.templateId, def.caption, {}, {}, def.screenHeight};
  auto& v = t.controls;
  using K = TableRow::Kind;
  for (const TableRow& r : def.rows) {
    ControlTemplate c;
    switch (r.kind) {
      case K::Label: v.push_back(Ctl(0, ControlKind::Static, r.caption)); continue;
      case K::Group: v.push_back(Ctl(0, ControlKind::Group, r.caption)); continue;
      case K::Float:
      case K::Int:
      case K::Text:
        // The caption is a separate static control placed just before its field; an empty caption
        // adds none.
        if (!r.caption.empty()) v.push_back(Ctl(0, ControlKind::Static, r.caption));
        c = Ctl(r.id, r.multiLine ? ControlKind::MultiEdit : ControlKind::Edit, {}, r.maxChars);
        break;
      case K::Combo:
        if (!r.caption.empty()) v.push_back(Ctl(0, ControlKind::Static, r.caption));
        c = Ctl(r.id, ControlKind::Combo);
        c.items = r.items;
        break;
      case K::Check:
        c = Ctl(r.id, ControlKind::Check, r.caption);
        c.triState = r.triState;
        break;
      case K::Button: c = Ctl(r.id, ControlKind::Button, r.caption); break;
      case K::Radio:
        // Ids and captions are paired up to the shorter list, so a surplus in either makes no
        // button.
        for (size_t k = 0; k < r.items.size() && k < r.ids.size(); ++k) {
          ControlTemplate b = Ctl(r.ids[k], ControlKind::Radio, r.items[k], 0, k == 0);
          v.push_back(b);
        }
        // The buttons are already added; going on to the shared push below would append an empty
        // control.
        continue;
    }
    v.push_back(c);
  }
  if (def.okOnly) {
    ControlTemplate ok = Ctl(kIdcOk, ControlKind::Button, "OK");
    ok.defaultButton = true;
    v.push_back(ok);
  } else {
    AddOkCancel(v, def.help);
  }
  return t;
}

TableDialog::TableDialog(const TableDialogDef& def) : Dialog(BuildTemplate(def)), def_(def) {
  for (const TableRow& r : def.rows)
    if (r.disabled) Enable(r.id, false);
}

// Stops at the first row that fails, so when saving, the rows before it have already been
// exchanged and those after it are left alone.
void TableDialog::DoDataExchange(DataExchange& dx) {
  if (def_.exchangeOrder.empty()) {
    for (const TableRow& r : def_.rows) {
      if (dx.failed) return;
      ExchangeRow(dx, r);
    }
    return;
  }
  // The listed rows first, then any the list leaves out, in table order.
  std::vector<bool> done(def_.rows.size(), false);
  // With rows 10, 11, 12 and the order 12, 10, the exchange runs 12, 10, 11. An id that matches no
  // row is ignored, and done keeps a row from being exchanged twice.
  for (int id : def_.exchangeOrder)
    for (size_t k = 0; k < def_.rows.size(); ++k)
      if (!done[k] && def_.rows[k].member && def_.rows[k].id == id) {
        if (dx.failed) return;
        ExchangeRow(dx, def_.rows[k]);
        done[k] = true;
        break;
      }
  for (size_t k = 0; k < def_.rows.size(); ++k) {
    if (dx.failed) return;
    if (!done[k]) ExchangeRow(dx, def_.rows[k]);
  }
}

void TableDialog::ExchangeRow(DataExchange& dx, const TableRow& r) {
  using K = TableRow::Kind;
  if (!r.member) return;
  // The member must really be a float for Float, a std::string for Text and an int for the other
  // kinds with a value; the casts below cannot check it.
  void* m = r.member(*this);
  switch (r.kind) {
    case K::Float: {
      auto& v = *static_cast<float*>(m);
      DDX_Text(dx, r.id, v);
      if (r.ranged) DDV_MinMaxFloat(dx, r.id, v, static_cast<float>(r.lo), static_cast<float>(r.hi));
      break;
    }
    case K::Int: {
      auto& v = *static_cast<int*>(m);
      DDX_Text(dx, r.id, v);
      if (r.ranged) DDV_MinMaxInt(dx, r.id, v, static_cast<long>(r.lo), static_cast<long>(r.hi));
      break;
    }
    case K::Text: DDX_Text(dx, r.id, *static_cast<std::string*>(m), r.maxChars); break;
    case K::Check: DDX_Check(dx, r.id, *static_cast<int*>(m)); break;
    case K::Radio: DDX_Radio(dx, r.id, *static_cast<int*>(m)); break;
    case K::Combo: {
      auto& v = *static_cast<int*>(m);
      if (!r.toIndex) {
        DDX_CBIndex(dx, r.id, v);
      } else if (dx.save) {
        const int sel = GetSel(r.id);
        // A negative index is no selection: the member keeps its value and toValue never sees it.
        if (sel >= 0) v = r.toValue(sel);
      } else {
        SetSel(r.id, r.toIndex(v));
      }
      break;
    }
    default: break;
  }
}

}  // namespace platform
