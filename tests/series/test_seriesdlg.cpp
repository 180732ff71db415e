// Every earlier-series dialog class: made by its name, defaults through OK unchanged,
// and each range limit of each field once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "platform/headless/headless_host.h"
#include "series/series_fixture.h"

namespace {

using platform::Dialog;

std::string Text(double v, bool isInt) {
  char buf[64];
  if (isInt) std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(v));
  else std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

TEST(SeriesDialogs, EveryClassIsMadeByItsName) {
  const auto& all = AllSeriesDialogs();
  ASSERT_FALSE(all.empty());
  std::set<std::string> names;
  for (const TechDialogDef* def : all) {
    SCOPED_TRACE(def->className);
    EXPECT_TRUE(names.insert(def->className).second);
    auto dlg = MakeSeriesDialog(def->className);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(&dlg->Def(), def);
    EXPECT_EQ(dlg->TemplateId(), def->templateId);
    EXPECT_EQ(dlg->Caption(), def->caption);
    EXPECT_FALSE(def->caption.empty());
    // Exchanged fields carry their own ids; every edit has its range.
    std::set<int> ids;
    for (const auto& f : def->fields) {
      if (f.exchange > 0) {
        EXPECT_TRUE(ids.insert(f.id).second) << "id " << f.id;
      }
      if (f.kind == TechFieldKind::Float || f.kind == TechFieldKind::Int) {
        EXPECT_TRUE(f.ranged) << "id " << f.id;
      }
    }
  }
  EXPECT_EQ(MakeSeriesDialog("CNoSuchDialog"), nullptr);
  EXPECT_EQ(FindSeriesDialog("CNoSuchDialog"), nullptr);
}

TEST(SeriesDialogs, DefaultsGoThroughOkUnchanged) {
  for (const TechDialogDef* def : AllSeriesDialogs()) {
    SCOPED_TRACE(def->className);
    platform::ScopedHeadlessHost host;
    auto dlg = MakeSeriesDialog(def->className);
    ClampIntoTable(*def, *dlg);
    const TechDialogMembers before = dlg->Members();
    host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcOk); });
    EXPECT_EQ(dlg->DoModal(), platform::kIdOk);
    EXPECT_TRUE(host->boxes.empty()) << host->LastBoxText();
    EXPECT_TRUE(before == dlg->Members());
  }
}

// Another exchanged field of the dialog has the same kind of range with the same bounds: its
// range prompt would not say which field is out of it.
bool SharesItsRange(const TechDialogDef& def, const TechFieldDef& f) {
  const bool isInt = f.kind == TechFieldKind::Int;
  for (const auto& g : def.fields)
    if (g.id != f.id && g.exchange > 0 && g.ranged && (g.kind == TechFieldKind::Int) == isInt &&
        static_cast<float>(g.lo) == static_cast<float>(f.lo) && static_cast<float>(g.hi) == static_cast<float>(f.hi))
      return true;
  return false;
}

// A field's label as a prompt names it: without its access key mark, dot leader and colon.
std::string Label(const TechFieldDef& f) {
  std::string s;
  for (char c : f.label)
    if (c != '&') s.push_back(c);
  while (!s.empty() && (s.back() == '.' || s.back() == ' ' || s.back() == ':')) s.pop_back();
  return s;
}

TEST(SeriesDialogs, EveryRangeLimitHoldsOnce) {
  for (const TechDialogDef* def : AllSeriesDialogs()) {
    SCOPED_TRACE(def->className);
    platform::ScopedHeadlessHost host;
    auto dlg = MakeSeriesDialog(def->className);
    ClampIntoTable(*def, *dlg);
    host->dialogScripts.push_back([&](Dialog& d) {
      for (const auto& f : def->fields) {
        if (f.exchange == 0 || !f.ranged) continue;
        const bool isInt = f.kind == TechFieldKind::Int;
        const std::string kept = d.GetText(f.id);
        const double above = isInt ? f.hi + 1 : std::nextafter(static_cast<float>(f.hi), INFINITY);
        const double below = isInt ? f.lo - 1 : std::nextafter(static_cast<float>(f.lo), -INFINITY);
        for (double bad : {above, below}) {
          SCOPED_TRACE("id " + std::to_string(f.id) + " " + Text(bad, isInt));
          const size_t boxes = host->boxes.size();
          d.SetText(f.id, Text(bad, isInt));
          d.Command(platform::kIdcOk);
          EXPECT_FALSE(d.Ended());
          ASSERT_EQ(host->boxes.size(), boxes + 1);
          const std::string prompt = isInt ? "Enter an integer between " : "Enter a number between ";
          EXPECT_EQ(host->LastBoxText().rfind(SharesItsRange(*def, f) ? Label(f) + ": " + prompt : prompt, 0), 0u)
              << host->LastBoxText();
          EXPECT_EQ(d.FocusId(), f.id);
        }
        d.SetText(f.id, kept);
      }
      // Every field on its upper bound at once is accepted.
      for (const auto& f : def->fields)
        if (f.exchange > 0 && f.ranged) d.SetText(f.id, Text(f.hi, f.kind == TechFieldKind::Int));
      d.Command(platform::kIdcOk);
      EXPECT_TRUE(d.Ended()) << host->LastBoxText();
    });
    EXPECT_EQ(dlg->DoModal(), platform::kIdOk);
    for (const auto& f : def->fields) {
      if (f.exchange == 0 || !f.ranged) continue;
      if (f.kind == TechFieldKind::Float) {
        EXPECT_EQ(*f.FloatIn(*dlg), static_cast<float>(f.hi)) << f.id;
      }
      else EXPECT_EQ(*f.IntIn(*dlg), static_cast<int>(f.hi)) << f.id;
    }
    // And every field on its lower bound.
    host->dialogScripts.push_back([&](Dialog& d) {
      for (const auto& f : def->fields)
        if (f.exchange > 0 && f.ranged) d.SetText(f.id, Text(f.lo, f.kind == TechFieldKind::Int));
      d.Command(platform::kIdcOk);
      EXPECT_TRUE(d.Ended()) << host->LastBoxText();
    });
    EXPECT_EQ(dlg->DoModal(), platform::kIdOk);
    for (const auto& f : def->fields) {
      if (f.exchange == 0 || !f.ranged) continue;
      if (f.kind == TechFieldKind::Float) {
        EXPECT_EQ(*f.FloatIn(*dlg), static_cast<float>(f.lo)) << f.id;
      }
      else EXPECT_EQ(*f.IntIn(*dlg), static_cast<int>(f.lo)) << f.id;
    }
  }
}

// A check member comes back from OK as 0 or 1 only: 2 (shown set) as 1, a value no box state
// stands for as 0, in every class.
TEST(SeriesDialogs, CheckMembersComeBackAsZeroOrOne) {
  const std::pair<int, int> cases[] = {{2, 1}, {5, 0}, {-1, 0}, {1, 1}, {0, 0}};
  for (const TechDialogDef* def : AllSeriesDialogs()) {
    SCOPED_TRACE(def->className);
    for (const auto& [put, back] : cases) {
      platform::ScopedHeadlessHost host;
      auto dlg = MakeSeriesDialog(def->className);
      ClampIntoTable(*def, *dlg);
      for (const auto& f : def->fields)
        if (f.exchange > 0 && f.kind == TechFieldKind::Check) *f.IntIn(*dlg) = put;
      host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcOk); });
      ASSERT_EQ(dlg->DoModal(), platform::kIdOk);
      for (const auto& f : def->fields)
        if (f.exchange > 0 && f.kind == TechFieldKind::Check) EXPECT_EQ(*f.IntIn(*dlg), back) << f.id << " put " << put;
    }
  }
}

}  // namespace
