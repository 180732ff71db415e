// Helpers of the parameter-record tests: the generic pass over a record's dispatch table.
//
// For every row of a record's table:
//  - the dialog class exists, and every member the row names is one the dialog has;
//  - every member the dialog exchanges is either exchanged by the row or named among the
//    row's unexchanged members (so a forgotten field shows);
//  - values go in and come back through the conversions: the record's fields are set to
//    distinct values the dialog accepts, the dialog must show them converted (a count
//    truncated, a list position minus one ...), every control is then changed and OK
//    pressed, and each field must hold the dialog's new value converted back. The row's
//    before and after rules are left out of this pass (their tests are the records' own).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "series/paramrecord.h"

namespace recordtest {

using records::M;

inline std::ptrdiff_t Offset(const records::Ref<M>& ref) {
  static M probe;
  const void* p = ref.f ? static_cast<const void*>(ref.f(probe)) : static_cast<const void*>(ref.i(probe));
  return static_cast<const char*>(p) - reinterpret_cast<const char*>(&probe);
}

// A field bound to a member (buttons and statics are not).
inline bool Bound(const TechFieldDef& f) {
  static M probe;
  return f.FloatIn(probe) != nullptr || f.IntIn(probe) != nullptr;
}

inline std::ptrdiff_t Offset(const TechFieldDef& f) {
  static M probe;
  const void* p = f.FloatIn(probe) ? static_cast<const void*>(f.FloatIn(probe)) : static_cast<const void*>(f.IntIn(probe));
  return static_cast<const char*>(p) - reinterpret_cast<const char*>(&probe);
}

inline const TechFieldDef* FieldOf(const TechDialogDef& def, std::ptrdiff_t offset) {
  for (const auto& f : def.fields)
    if (Bound(f) && Offset(f) == offset) return &f;
  return nullptr;
}

// Members that steer a dialog without a control of their own (set before DoModal, read after).
inline bool IsOptionMember(std::ptrdiff_t offset) {
  static const std::vector<records::Ref<M>> kOptions = [] {
    std::vector<records::Ref<M>> v = {&M::m_sensitivityListKind, &M::m_altSensitivityList, &M::m_secondHarmonic,
                                      &M::m_e2ConstantE,         &M::m_e2Scan,             &M::m_e2DiffScan,
                                      &M::m_ftMode,              &M::m_measureMode,        &M::m_switchPriority,
                                      &M::m_createNewPattern};
    for (int b = 0; b < 11; ++b) v.push_back(records::El(&M::m_bandSensitivity, b));
    return v;
  }();
  for (const auto& r : kOptions)
    if (Offset(r) == offset) return true;
  return false;
}

// The control of a dialog member (0 when the dialog has none), for scripts that set a
// control by the record's role rather than by its number.
inline int IdOf(const platform::Dialog& d, const records::Ref<M>& member) {
  const TechFieldDef* f = FieldOf(dynamic_cast<const CTechniqueDialog&>(d).Def(), Offset(member));
  return f ? f->id : 0;
}

// Ticks the check boxes of the given members that the dialog has.
inline void Tick(platform::Dialog& d, std::initializer_list<int M::*> members) {
  for (int M::*m : members)
    if (const int id = IdOf(d, m)) d.SetCheck(id, 1);
}

// A value inside a field's range, different for each k.
inline double Pick(const TechFieldDef& f, int k) {
  const double fractions[] = {0.37, 0.61, 0.23, 0.79, 0.13, 0.52, 0.88, 0.31, 0.67, 0.44};
  const double u = fractions[k % 10];
  const double lo = f.ranged ? f.lo : 0, hi = f.ranged ? f.hi : 100;
  if (f.kind == TechFieldKind::Int) return std::floor(lo + (hi - lo) * u);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", lo + (hi - lo) * u);
  return std::strtod(buf, nullptr);
}

// Brings every exchanged edit of an open dialog into its range (the record defaults of one
// series need not suit every dialog), so that OK is accepted.
inline void MakeValid(platform::Dialog& d) {
  auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
  for (const auto& f : dlg.Def().fields) {
    if (f.exchange == 0 || !f.ranged || (f.kind != TechFieldKind::Float && f.kind != TechFieldKind::Int)) continue;
    const double v = std::strtod(d.GetText(f.id).c_str(), nullptr);
    if (v >= f.lo && v <= f.hi) continue;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", f.lo);
    d.SetText(f.id, buf);
  }
}

// Makes the dialog valid and presses OK.
inline void AcceptValid(platform::Dialog& d) {
  MakeValid(d);
  d.Command(platform::kIdcOk);
}

inline int ListCount(const TechFieldDef& f, const M& m) { return static_cast<int>(TechFieldEntries(f, m).size()); }

// A normalisation case: a record of `technique`, changed by `set`, normalised (with a headless
// host for its warnings), must pass `check`.
template <class R>
struct RuleCase {
  const char* what;
  int technique;
  void (*set)(R&);
  void (*check)(const R&);
};
template <class R>
void CheckRules(const std::vector<RuleCase<R>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    R r;
    r.m_technique = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
}

// A sensitivity snap: the record's technique, index and value (A/V) before; value and index after.
struct SnapCase {
  int technique, index;
  float in, out;
  int outIndex;
};
template <class R>
void CheckSnapsOf(const std::vector<SnapCase>& cases, std::int32_t R::*technique, std::int32_t R::*index,
                  float R::*value, void (R::*snap)()) {
  for (const SnapCase& c : cases) {
    SCOPED_TRACE("technique " + std::to_string(c.technique) + " index " + std::to_string(c.index));
    R r;
    r.*technique = c.technique;
    r.*index = c.index;
    r.*value = c.in;
    (r.*snap)();
    EXPECT_EQ(r.*value, c.out) << c.in;
    EXPECT_EQ(r.*index, c.outIndex) << c.in;
  }
}
// The first and the second current channel of a record with the later names.
template <class R>
void CheckSnaps(const std::vector<SnapCase>& cases) {
  CheckSnapsOf<R>(cases, &R::m_technique, &R::m_sensitivity, &R::m_sensitivityValue, &R::SnapSensitivity);
}
template <class R>
void CheckSecondSnaps(const std::vector<SnapCase>& cases) {
  CheckSnapsOf<R>(cases, &R::m_technique, &R::m_sensitivity2, &R::m_sensitivity2Value, &R::SnapSecondSensitivity);
}

// A normalisation with warnings: the boxes' texts in order (each captioned "Warning", one beep
// each), then `check`.
template <class R>
struct WarningCase {
  const char* what;
  int technique;
  void (*set)(R&);
  std::vector<std::string> boxes;
  void (*check)(const R&);
};
template <class R>
void CheckWarnings(const std::vector<WarningCase<R>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    R r;
    r.m_technique = c.technique;
    c.set(r);
    r.ReadjustParameters();
    std::vector<std::string> shown;
    for (const auto& b : host->boxes) {
      shown.push_back(b.spec.text);
      EXPECT_EQ(b.spec.caption, "Warning");
    }
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(host->beeps.size(), c.boxes.size());
    c.check(r);
  }
}

template <class R>
struct TablePass {
  const records::RecordTable<R>& table;
  std::function<std::int32_t&(R&)> technique;

  void MembersBelongToTheirDialogs() const {
    for (const auto& row : table.rows) {
      SCOPED_TRACE(row.dialog);
      ASSERT_TRUE(records::IsRecordDialog(row.dialog));
      const TechDialogDef& def = records::RecordDialog(row.dialog);
      std::set<std::ptrdiff_t> exchanged, mapped;
      for (const auto& f : def.fields)
        if (f.exchange > 0 && Bound(f)) exchanged.insert(Offset(f));
      for (const auto& e : row.fields) {
        const std::ptrdiff_t o = Offset(e.member);
        EXPECT_TRUE(FieldOf(def, o) != nullptr || IsOptionMember(o)) << "member at offset " << o;
        if (e.field) mapped.insert(o);
      }
      for (const auto& u : row.unexchanged) mapped.insert(Offset(u));
      for (std::ptrdiff_t o : exchanged) {
        const TechFieldDef* f = FieldOf(def, o);
        EXPECT_TRUE(mapped.count(o)) << "exchanged but not mapped: " << f->id << " " << f->label;
      }
    }
  }

  // Each technique of `offered` opens its dialog and is accepted (with `prepare` applied to a
  // new record); every other index from -1 to 44 opens none and still returns 1.
  void OpensEach(const std::vector<std::pair<int, const char*>>& offered,
                 const std::function<void(R&)>& prepare = {}) const {
    for (int t = -1; t <= 44; ++t) {
      const char* expected = nullptr;
      for (const auto& [tech, name] : offered)
        if (tech == t) expected = name;
      SCOPED_TRACE("technique " + std::to_string(t));
      platform::ScopedHeadlessHost host;
      R r{};
      technique(r) = t;
      if (prepare) prepare(r);
      host->dialogScripts.push_back(AcceptValid);
      EXPECT_EQ(r.EditParameters(), 1) << host->LastBoxText();
      if (expected) {
        EXPECT_EQ(host->dialogsOpened, std::vector<int>{records::RecordDialog(expected).templateId}) << expected;
      } else {
        EXPECT_TRUE(host->dialogsOpened.empty());
      }
    }
  }

  void ValuesGoInAndComeBack() const {
    for (const auto& original : table.rows) {
      for (int t : original.techniques) {
        SCOPED_TRACE(std::string(original.dialog) + " technique " + std::to_string(t));
        records::DialogRow<R> row = original;  // the exchanges alone
        row.before = nullptr;
        row.after = nullptr;
        RoundTrip(row, t);
      }
    }
  }

  void RoundTrip(const records::DialogRow<R>& row, int t) const {
    const TechDialogDef& def = records::RecordDialog(row.dialog);
    R r{};
    technique(r) = t;
    // The members a default dialog with the row's options shows, to size the lists.
    M shown = CTechniqueDialog(def).Members();
    for (const auto& e : row.fields)
      if (!e.field) e.CopyIn(r, shown);
    int k = 0;
    for (const auto& e : row.fields) {
      if (!e.field || !e.in) continue;
      const TechFieldDef* f = FieldOf(def, Offset(e.member));
      SetField(r, e, f, shown, k++);
    }
    const R before = r;
    platform::ScopedHeadlessHost host;
    M after{};
    host->dialogScripts.push_back([&](platform::Dialog& d) {
      auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
      EXPECT_EQ(dlg.TemplateId(), def.templateId);
      for (const auto& e : row.fields) {
        if (!e.in) continue;
        M expected = dlg.Members();
        R source = before;
        e.CopyIn(source, expected);
        EXPECT_TRUE(SameMember(e.member, expected, dlg.Members())) << "copied in: offset " << Offset(e.member);
      }
      int n = 7;
      for (const auto& e : row.fields)
        if (e.field && e.out) Change(dlg, def, e, n++);
      d.Command(platform::kIdcOk);
      EXPECT_TRUE(d.Ended()) << host->LastBoxText();
      after = dlg.Members();
    });
    ASSERT_EQ(records::RunDialog(r, row), 1);
    for (const auto& e : row.fields) {
      if (!e.field || !e.out) continue;
      R expected = before;
      M m = after;
      e.CopyBack(expected, m);
      EXPECT_TRUE(SameField(e.field, expected, r)) << "copied back: member offset " << Offset(e.member);
      // The conversion itself: an integer member comes back as the same whole number.
      if (e.field.IsFloat() && e.member.IsInt() && e.values.empty()) {
        EXPECT_EQ(*e.field.f(r), static_cast<float>(*e.member.i(m)));
      }
      if (e.plusOne) {
        EXPECT_EQ(*e.field.i(r), *e.member.i(m) + 1);
      }
    }
  }

  static bool SameMember(const records::Ref<M>& ref, M& a, const M& b) {
    M bb = b;
    return ref.f ? *ref.f(a) == *ref.f(bb) : *ref.i(a) == *ref.i(bb);
  }
  static bool SameField(const records::Ref<R>& ref, R& a, const R& b) {
    R bb = b;
    return ref.f ? *ref.f(a) == *ref.f(bb) : *ref.i(a) == *ref.i(bb);
  }

  // Gives a record field a value that its dialog control accepts, different per k.
  static void SetField(R& r, const records::Ex<R>& e, const TechFieldDef* f, const M& shown, int k) {
    if (!f) {  // an option member: a small position
      if (e.field.IsInt()) {
        *e.field.i(r) = 1;
      } else {
        *e.field.f(r) = 1;
      }
      return;
    }
    double v = 0;
    switch (f->kind) {
      case TechFieldKind::Float:
      case TechFieldKind::Int: v = Pick(*f, k); break;
      case TechFieldKind::List: {
        const int n = ListCount(*f, shown);
        v = n > 1 ? 1 + k % (n - 1) : 0;
        break;
      }
      case TechFieldKind::Check: v = 1; break;
      case TechFieldKind::Radio: v = f->radioCaptions.size() > 1 ? 1 : 0; break;
      default: break;
    }
    if (e.field.IsInt()) {
      *e.field.i(r) = static_cast<std::int32_t>(v) + (e.plusOne ? 1 : 0);
    } else if (!e.values.empty()) {
      *e.field.f(r) = e.values[static_cast<std::size_t>(v) % e.values.size()];
    } else if (e.member.IsInt()) {
      *e.field.f(r) = static_cast<float>(v + 0.25);  // a count is truncated on the way in
    } else {
      *e.field.f(r) = static_cast<float>(v);
    }
  }

  // Moves the control of a member to another accepted value.
  static void Change(CTechniqueDialog& d, const TechDialogDef& def, const records::Ex<R>& e, int k) {
    const TechFieldDef* f = FieldOf(def, Offset(e.member));
    if (!f || f->exchange == 0) {  // an option member: the record reads it back as it is
      if (e.member.IsInt()) *e.member.i(d) = 2;
      return;
    }
    char buf[32];
    switch (f->kind) {
      case TechFieldKind::Float:
        std::snprintf(buf, sizeof buf, "%.6g", Pick(*f, k));
        d.SetText(f->id, buf);
        break;
      case TechFieldKind::Int:
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(Pick(*f, k)));
        d.SetText(f->id, buf);
        break;
      case TechFieldKind::List: {
        const int n = d.ItemCount(f->id);
        if (n > 0) d.SetSel(f->id, (d.GetSel(f->id) + 1 + n) % n);
        break;
      }
      case TechFieldKind::Check: d.SetCheck(f->id, d.GetCheck(f->id) ? 0 : 1); break;
      case TechFieldKind::Radio: {
        const int n = static_cast<int>(f->radioCaptions.size());
        if (n > 1) d.CheckRadio(f->id, (d.CheckedRadio(f->id) + 1 + n) % n);
        break;
      }
      default: break;
    }
  }
};

}  // namespace recordtest
