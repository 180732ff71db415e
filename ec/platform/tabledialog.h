// Dialogs that are only a table of fields. One row per control, in template
// order: its id, kind, caption (or the label shown before an edit or a list),
// the member it exchanges, its range and its entries. TableDialog builds the
// template from the table and exchanges the rows in order with the framework's
// semantics (DDX_/DDV_ helpers), so a dialog class is its members, its table
// and the few handlers that no table expresses.
//
// A row's member is reached through the dialog object: Of(&CMyDialog::m_value)
// binds the member of the concrete class. Drop-down lists may store a value
// other than the entry index (a window length, a density): the row then maps
// the value to the entry and back.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"

namespace platform {

struct TableRow {
  enum class Kind { Label, Group, Float, Int, Text, Check, Radio, Combo, Button };
  Kind kind = Kind::Label;
  int id = 0;
  std::string caption;             // the label before an edit or a list; the text of the others
  std::vector<std::string> items;  // radio captions (one button each) or list entries
  std::vector<int> ids;            // radio buttons whose ids do not follow each other
  std::function<void*(Dialog&)> member;  // null: shown, not exchanged
  double lo = 0, hi = 0;
  bool ranged = false;
  int maxChars = 0;
  bool disabled = false;  // disabled in the template (the dialog may enable it)
  bool multiLine = false;
  bool triState = false;  // check boxes that the program may show indeterminate
  // Lists that keep a value rather than the entry index.
  std::function<int(int value)> toIndex;
  std::function<int(int index)> toValue;

  TableRow& Disabled() {
    disabled = true;
    return *this;
  }
  TableRow& TriState() {
    triState = true;
    return *this;
  }
};

template <class D, class T>
std::function<void*(Dialog&)> Of(T D::*m) {
  return [m](Dialog& d) -> void* { return &(static_cast<D&>(d).*m); };
}
template <class D, class T, std::size_t N>
std::function<void*(Dialog&)> Of(T (D::*arr)[N], std::size_t k) {
  return [arr, k](Dialog& d) -> void* { return &(static_cast<D&>(d).*arr)[k]; };
}

// Row builders that read like the dialog's table.
TableRow LabelRow(const std::string& text);
TableRow GroupRow(const std::string& caption);
TableRow FloatRow(int id, const std::string& label, std::function<void*(Dialog&)> m, double lo, double hi);
TableRow FloatRow(int id, const std::string& label, std::function<void*(Dialog&)> m);  // no range
TableRow IntRow(int id, const std::string& label, std::function<void*(Dialog&)> m, long lo, long hi);
TableRow TextRow(int id, const std::string& label, std::function<void*(Dialog&)> m, int maxChars = 0);
TableRow CheckRow(int id, const std::string& caption, std::function<void*(Dialog&)> m);
TableRow RadioRow(int firstId, std::vector<std::string> captions, std::function<void*(Dialog&)> m);
TableRow RadioRowIds(std::vector<int> ids, std::vector<std::string> captions, std::function<void*(Dialog&)> m);
// A drop-down list; entries may also be filled when the dialog opens.
TableRow ComboRow(int id, const std::string& label, std::vector<std::string> items, std::function<void*(Dialog&)> m);
TableRow ComboValueRow(int id, const std::string& label, std::vector<std::string> items,
                       std::function<void*(Dialog&)> m, std::function<int(int)> toIndex,
                       std::function<int(int)> toValue);
TableRow ButtonRow(int id, const std::string& caption);

struct TableDialogDef {
  int templateId = 0;
  std::string caption;
  std::vector<TableRow> rows;
  bool help = true;  // the Help button beside OK and Cancel
  bool okOnly = false;  // a display that closes with OK alone
  // The ids of the exchanged rows in the order the exchange takes them, where a large
  // panel shows its fields in another order than it checks them (empty: table order).
  std::vector<int> exchangeOrder;
  int screenHeight = 0;  // a service panel for a taller screen (DialogTemplate::screenHeight)
};

class TableDialog : public Dialog {
 public:
  explicit TableDialog(const TableDialogDef& def);
  void DoDataExchange(DataExchange& dx) override;
  const TableDialogDef& Def() const { return def_; }

  // The template a table gives (tests and the resources read it).
  static DialogTemplate BuildTemplate(const TableDialogDef& def);

 private:
  void ExchangeRow(DataExchange& dx, const TableRow& r);
  const TableDialogDef& def_;
};

}  // namespace platform
