// The engine of the earlier-series parameter records (CParam23, CParam38B, CParam35 ...).
//
// A record class is a plain value holder: its fields by role name, defaults in the
// class, and four kinds of operation:
//   int EditParameters()   { return records::Edit(*this, Table(), TechniqueIndex); }
//   void ReadjustParameters();   // its normalisation, written with the rules of paramrules.h
//   void SnapSensitivity();      // records::Snap(kScale, Sensitivity, SensitivityIndex)
//   void ShowReadjustWarning(int code);   // records::ShowWarningBox(text of the code)
// Everything that differs between the records' editors is one table per class,
// records::RecordTable<R>, written in the class's own source file.
//
// TABLE FORMAT
//
//   using P = CParam23;
//   using X = records::Ex<P>;          // one exchange: record field <-> dialog member
//   using M = TechDialogMembers;        // the dialogs' members, named by role (setup/techdlg.h)
//
//   const records::RecordTable<P>& Table() {
//     static const records::RecordTable<P> t{
//       .rows = {
//         {.techniques = {kTechCv}, .dialog = "CCv23",
//          .fields = {X(&P::InitE, &M::m_initE), X(&P::SweepSegments, &M::m_segments),
//                     X(&P::AutoSens, &M::m_autoSens).Late()},
//          .before = [](P& r) { if (r.ScanRate > 0.010001) r.AutoSens = 0; },
//          .after = [](P& r) { r.NoOfCycles = r.SweepSegments; }},
//         ...},
//       .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, kTable}}};
//     return t;
//   }
//
// A row serves the techniques it lists (E1: the technique index is read unsigned; an index
// no row lists opens no dialog). Rows are tried in order; `when`, if given, chooses between
// two rows of one technique (E2: the second-electrode variant, ...).
//   dialog       the dialog's class name: an earlier-series dialog (series/seriesdlg.h) or
//                one of the current technique dialogs (CLsv23C, CSsf ...);
//   fields       the exchanges, copied into the dialog in their order before DoModal and
//                back after OK;
//   before       adjustments of the record made after the copy-in of the plain fields and
//                before the Late() ones, so a Late() field shows the adjusted value and the
//                others the value from before; they stay in the record on Cancel;
//   after        fix-ups after OK, once every field has been copied back;
//   unexchanged  dialog members that the dialog exchanges and the record deliberately leaves
//                (documentation, and the tests' proof that nothing else was forgotten).
// An exchange is built from a record field and a dialog member, each a member pointer or an
// array element El(&P::StepE, 2), El(&M::m_stepE, 0); the conversion follows their types:
//   float <-> float, int <-> int      plain copies;
//   float field <-> int member        a count, polarity or list position: truncated toward
//                                     zero on the way in (.Bias(0.01f): Trunc(v + 0.01f)),
//                                     converted exactly on the way back;
// and the modifiers
//   .PlusOne()       the dialog shows the value minus one (Scales during Run: list position);
//   .Values({...})   a float field shown as a list position: the position of the equal value
//                    goes in (none equal: the dialog keeps its own choice), a position in the
//                    list comes back as its value (any other position leaves the field);
//   .Out() / .In()   copied back only / copied in only;
//   .Late()          copied in after `before` (see above).
// X::Set(&M::m_member, value) sets a dialog member that chooses how the dialog opens (a
// sensitivity-list selector, a caption flag) before DoModal; nothing comes back.
// Range(&P::StepE, 0, &M::m_stepE, 0, 6) gives six element exchanges; rows' field lists
// join with +, and so do lists of rows. TwoDialogs(row, "CCv4102A", extra, test) makes the
// two rows of a technique whose second dialog (chosen by `test`) exchanges `extra` as well.
//
//   sensitivities  the index-to-sensitivity conversion of step E7: each index field sets its
//                  value field from the table when the index (read unsigned) lies inside it;
//   noDialog       called for an index without a row (a record's invalid-technique message).
//
// Sensitivity scales: a records::Scale is the list of rungs from the top, each a value and
// the threshold above which Snap takes it; HalfDecade, UpwardDecade and Ladder125 build the
// standard styles, a class writes its own top rungs over them.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ui.h"
#include "series/paramrules.h"
#include "setup/techdlg.h"

namespace records {

using M = TechDialogMembers;

// A float or int field of an object of type T: a member or an element of a member array.
template <class T>
struct Ref {
  std::function<float*(T&)> f;
  std::function<std::int32_t*(T&)> i;
  Ref() = default;
  Ref(float T::*m) : f([m](T& t) { return &(t.*m); }) {}
  Ref(std::int32_t T::*m) : i([m](T& t) { return &(t.*m); }) {}
  // A field of a base class of T (the shared field blocks of recordfields.h).
  template <class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
  Ref(const Ref<B>& b) {
    if (b.f) f = [g = b.f](T& t) { return g(t); };
    if (b.i) i = [g = b.i](T& t) { return g(t); };
  }
  bool IsFloat() const { return static_cast<bool>(f); }
  bool IsInt() const { return static_cast<bool>(i); }
  explicit operator bool() const { return f || i; }
};
template <class T, std::size_t N>
Ref<T> El(float (T::*a)[N], int k) {
  Ref<T> r;
  r.f = [a, k](T& t) { return &(t.*a)[k]; };
  return r;
}
template <class T, std::size_t N>
Ref<T> El(std::int32_t (T::*a)[N], int k) {
  Ref<T> r;
  r.i = [a, k](T& t) { return &(t.*a)[k]; };
  return r;
}

// One value exchanged between a record field and a dialog member.
template <class R>
struct Ex {
  Ref<R> field;
  Ref<M> member;
  bool in = true, out = true, late = false, plusOne = false;
  float bias = 0;
  std::vector<float> values;
  std::int32_t constant = 0;  // X::Set: the value given to the member

  Ex(Ref<R> f, Ref<M> m) : field(std::move(f)), member(std::move(m)) {}
  static Ex Set(std::int32_t M::*m, std::int32_t value) {
    Ex e{Ref<R>{}, Ref<M>{m}};
    e.out = false;
    e.constant = value;
    return e;
  }
  Ex Late() const { Ex e = *this; e.late = true; return e; }
  Ex Out() const { Ex e = *this; e.in = false; return e; }
  Ex In() const { Ex e = *this; e.out = false; return e; }
  Ex PlusOne() const { Ex e = *this; e.plusOne = true; return e; }
  Ex Bias(float b) const { Ex e = *this; e.bias = b; return e; }
  Ex Values(std::vector<float> v) const { Ex e = *this; e.values = std::move(v); return e; }

  void CopyIn(R& r, M& d) const;
  void CopyBack(R& r, M& d) const;
};

template <class R>
using Fields = std::vector<Ex<R>>;

template <class R>
Fields<R> operator+(Fields<R> a, const Fields<R>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Consecutive elements of a record array and a dialog member array.
template <class R, class C, class A, class B>
Fields<R> Range(A C::*recArray, int recFirst, B M::*dlgArray, int dlgFirst, int count) {
  Fields<R> v;
  for (int k = 0; k < count; ++k) v.push_back(Ex<R>(Ref<R>(El(recArray, recFirst + k)), El(dlgArray, dlgFirst + k)));
  return v;
}

template <class R>
struct DialogRow {
  std::vector<int> techniques;
  const char* dialog = "";
  bool (*when)(const R&) = nullptr;
  Fields<R> fields;
  void (*before)(R&) = nullptr;
  void (*after)(R&) = nullptr;
  std::vector<Ref<M>> unexchanged;

  bool Serves(unsigned technique) const {
    for (int t : techniques)
      if (static_cast<unsigned>(t) == technique) return true;
    return false;
  }
};

template <class R>
std::vector<DialogRow<R>> operator+(std::vector<DialogRow<R>> a, const std::vector<DialogRow<R>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The rows without those of the given techniques (a series that opens other dialogs for them).
template <class R>
std::vector<DialogRow<R>> Without(std::vector<DialogRow<R>> rows, std::initializer_list<int> techniques) {
  std::erase_if(rows, [&](const DialogRow<R>& row) {
    for (int t : techniques)
      if (row.Serves(static_cast<unsigned>(t))) return true;
    return false;
  });
  return rows;
}

// A technique with two dialogs: the second (the first's exchanges plus `extra`) when
// useSecond holds, else the first.
template <class R>
std::vector<DialogRow<R>> TwoDialogs(const DialogRow<R>& first, const char* second, const Fields<R>& extra,
                                     bool (*useSecond)(const R&), std::vector<Ref<M>> secondUnexchanged = {}) {
  DialogRow<R> s = first;
  s.dialog = second;
  s.when = useSecond;
  s.fields = s.fields + extra;
  s.unexchanged = std::move(secondUnexchanged);
  return {s, first};
}

// The rows of the given techniques alone.
template <class R>
std::vector<DialogRow<R>> Only(std::vector<DialogRow<R>> rows, std::initializer_list<int> techniques) {
  std::erase_if(rows, [&](const DialogRow<R>& row) {
    for (int t : techniques)
      if (row.Serves(static_cast<unsigned>(t))) return false;
    return true;
  });
  return rows;
}

// The second dialog of a technique: its class, what it exchanges beyond the first dialog's
// exchanges, and the members it leaves.
template <class R>
struct SecondDialog {
  int technique;
  const char* dialog;
  Fields<R> extra;
  std::vector<Ref<M>> unexchanged = {};
};
// The rows with each technique's second dialog (chosen by useSecond) in front of its first.
template <class R>
std::vector<DialogRow<R>> WithSecondDialogs(const std::vector<DialogRow<R>>& rows,
                                            const std::vector<SecondDialog<R>>& seconds, bool (*useSecond)(const R&)) {
  std::vector<DialogRow<R>> out;
  for (const auto& row : rows) {
    for (const auto& s : seconds)
      if (row.Serves(static_cast<unsigned>(s.technique)))
        out.push_back(TwoDialogs(row, s.dialog, s.extra, useSecond, s.unexchanged).front());
    out.push_back(row);
  }
  return out;
}

template <class R>
struct SensitivityPair {
  Ref<R> index;
  Ref<R> value;
  std::vector<float> table;
};

template <class R>
struct RecordTable {
  std::vector<DialogRow<R>> rows;
  std::vector<SensitivityPair<R>> sensitivities;
  void (*noDialog)(R&) = nullptr;

  // E1, E2: the row of a technique for this record, nullptr when the series offers none.
  const DialogRow<R>* Find(const R& r, std::int32_t technique) const {
    const unsigned t = static_cast<unsigned>(technique);
    for (const auto& row : rows)
      if (row.Serves(t) && (!row.when || row.when(r))) return &row;
    return nullptr;
  }
};

// The table of a dialog class by name: the earlier-series dialogs and the current technique
// dialogs that the records open. An unknown name gives an empty dialog (OK and Cancel).
const TechDialogDef& RecordDialog(std::string_view className);
bool IsRecordDialog(std::string_view className);

// E3-E6 on one row: builds the dialog, copies in (plain fields, `before`, Late fields, the
// dialog's options), runs it; Cancel (2) returns 0 with nothing copied back; any other result
// copies back and runs `after`, returning 1.
template <class R>
int RunDialog(R& r, const DialogRow<R>& row) {
  CTechniqueDialog dlg(RecordDialog(row.dialog));
  for (const auto& e : row.fields)
    if (e.in && !e.late) e.CopyIn(r, dlg);
  if (row.before) row.before(r);
  for (const auto& e : row.fields)
    if (e.in && e.late) e.CopyIn(r, dlg);
  if (dlg.DoModal() == platform::kIdCancel) return 0;
  for (const auto& e : row.fields)
    if (e.out) e.CopyBack(r, dlg);
  if (row.after) row.after(r);
  return 1;
}

void IndexToValue(const std::vector<float>& table, std::int32_t index, float& value);

// The editing protocol E1-E8: the technique's dialog (if the series offers one), the
// index-to-sensitivity conversion, ReadjustParameters; 1 unless the user cancelled.
template <class R>
int Edit(R& r, const RecordTable<R>& t, std::int32_t technique) {
  if (const DialogRow<R>* row = t.Find(r, technique)) {
    if (RunDialog(r, *row) == 0) return 0;
  } else if (t.noDialog) {
    t.noDialog(r);
  }
  for (const auto& p : t.sensitivities) IndexToValue(p.table, *p.index.i(r), *p.value.f(r));
  r.ReadjustParameters();
  return 1;
}

// --- Sensitivity scales ------------------------------------------------------------------
struct Rung {
  float value;
  double above;  // taken when the value is strictly above this
};
using Scale = std::vector<Rung>;
// A rung from decimals: the value's float and the threshold's double ("0.2", "0.05001").
Rung MakeRung(const char* value, const char* above);
// Rungs 10^-first ... 10^-last, each taken above 5.001 x the decade below it.
Scale HalfDecade(int firstExp, int lastExp);
// Rungs 10^-first ... 10^-last, each taken above 1.001 x the decade below it.
Scale UpwardDecade(int firstExp, int lastExp);
// The 1-2-5 ladder 1, 5, 2 x 10^n down from 10^-firstExp, `count` rungs, each taken above the
// next lower rung's mantissa plus 0.001.
Scale Ladder125(int firstExp, int count);
// The rung values in order (an index-to-sensitivity table).
std::vector<float> Values(const Scale& s);
// The chronocoulometry scales 1e-6 ... 1e-9 C/V that follow the decades of several series.
const std::vector<float>& ChargeScales();
// The rung values followed by the charge scales.
std::vector<float> ValuesWithCharges(const Scale& s);
// Walks the scale from the top: the first rung whose threshold the value exceeds sets the
// value and its position; a value above none changes nothing. True when a rung was taken.
bool Snap(const Scale& s, float& value, std::int32_t& index);
// The chronocoulometry preset: for CC (technique 5) with an index in the extended range
// [first, first + size), the value from the extended table; true when it applied.
bool ChronocoulometryPreset(std::int32_t technique, std::int32_t index, std::int32_t first,
                            const std::vector<float>& extended, float& value);

// --- Warnings ------------------------------------------------------------------------------
// The message of the records that report a technique without a dialog (the series 32 and
// 32B): "Invalid technique ID = <t>." and the support address, in the application's box.
void InvalidTechniqueMessage(std::int32_t technique);

// The default beep, then a box captioned "Warning" with an OK button and the exclamation
// icon, owned by the main window.
void ShowWarningBox(const std::string& text);
struct WarningText {
  int code;
  const char* text;
};
// The text of a code; an unlisted code gives an empty text.
std::string WarningFor(const std::vector<WarningText>& texts, int code);

// --- Exchanges ---------------------------------------------------------------------------
template <class R>
void Ex<R>::CopyIn(R& r, M& d) const {
  if (!field) {
    *member.i(d) = constant;
    return;
  }
  if (field.IsFloat() && member.IsFloat()) {
    *member.f(d) = *field.f(r);
  } else if (field.IsFloat()) {
    const float v = *field.f(r);
    if (!values.empty()) {
      for (std::size_t k = 0; k < values.size(); ++k)
        if (v == values[k]) *member.i(d) = static_cast<std::int32_t>(k);
    } else {
      *member.i(d) = Trunc(static_cast<double>(v) + static_cast<double>(bias));
    }
  } else {
    *member.i(d) = plusOne ? Trunc(static_cast<double>(*field.i(r)) - 1) : *field.i(r);
  }
}

template <class R>
void Ex<R>::CopyBack(R& r, M& d) const {
  if (field.IsFloat() && member.IsFloat()) {
    *field.f(r) = *member.f(d);
  } else if (field.IsFloat()) {
    const std::int32_t k = *member.i(d);
    if (values.empty()) *field.f(r) = static_cast<float>(k);
    else if (k >= 0 && static_cast<std::size_t>(k) < values.size()) *field.f(r) = values[static_cast<std::size_t>(k)];
  } else {
    *field.i(r) = plusOne ? Trunc(static_cast<double>(*member.i(d)) + 1) : *member.i(d);
  }
}

}  // namespace records
