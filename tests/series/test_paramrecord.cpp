// The record engine: the editing protocol E1-E8 through a scripted headless dialog, the
// conversions of the exchanges, and the warning box; on a small record of the test's own.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/headless/headless_host.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using records::El;
using records::M;
using platform::Dialog;

// The defaults are picked to expose conversions: 2.9 needs a bias to show as 3, 16384 is in its
// value list and 400 is not, and SensitivityIndex 2 disagrees with the stored 1e-6, so a
// conversion that runs is visible as 0.001.
struct Rec {
  std::int32_t TechniqueIndex = 0;
  float InitE = 0.25f, QuietTime = 2, SampleInterval = 0.01f, SecondSampleInterval = 0, RunTime = 40;
  std::int32_t ScalesDuringRun = 3, Aux = 1, SensitivityIndex = 2, Variant = 0;
  float Sensitivity = 1e-6f;
  float Segments = 2.9f, TotalDataPoints = 16384, PointsPerSine = 400;
  // Call counters, not settings: they let the tests tell that a step ran exactly once or not at
  // all.
  int readjusted = 0, noDialog = 0;
  void ReadjustParameters() { ++readjusted; }
  int EditParameters();
};

using X = records::Ex<Rec>;

// The table is built once and shared by every record, so its rules are captureless and work only
// on the record they are given. Row order matters for technique 5: the row with a condition comes
// first and the unconditional one takes the rest.
const records::RecordTable<Rec>& Table() {
  static const records::RecordTable<Rec> t{
      .rows =
          {
              // i-t: plain floats, a list position plus one, an out-only copy, a flag
              // copied in after the before-rule (which also lowers the interval, too late to show).
              {.techniques = {11},
               .dialog = "CIt38A",
               .fields = {X(&Rec::InitE, &M::m_initE), X(&Rec::QuietTime, &M::m_quietTime),
                          X(&Rec::SampleInterval, &M::m_sampleInterval),
                          X(&Rec::SecondSampleInterval, &M::m_sampleInterval).Out(), X(&Rec::RunTime, &M::m_runTime),
                          X(&Rec::ScalesDuringRun, &M::m_scalesDuringRun).PlusOne(),
                          X(&Rec::SensitivityIndex, &M::m_sensitivity), X(&Rec::Aux, &M::m_auxiliarySignalRecording).Late()},
               .before =
                   [](Rec& r) {
                     // With the default interval 0.01 this clears Aux. The test reads the interval
                     // before the next statement lowers it, so the decision rests on the value the
                     // user had.
                     if (r.SampleInterval < 0.02) r.Aux = 0;
                     r.SampleInterval = 0.005f;
                   },
               .after = [](Rec& r) { r.RunTime += 1; }},
              // FTACV: a count with a bias, lists of values, a dialog option.
              {.techniques = {41},
               .dialog = "CFtacv35B",
               .fields = {X(&Rec::Segments, &M::m_segments).Bias(0.1f),
                          X(&Rec::TotalDataPoints, &M::m_totalDataPoints).Values({8192, 16384, 32768, 65536}),
                          X(&Rec::PointsPerSine, &M::m_dataPointsPerSine).Values({4, 8, 16, 32, 64, 128, 256}),
                          X::Set(&M::m_scanMode, 1)}},
              // One technique, two dialogs by a variant flag.
              {.techniques = {5}, .dialog = "CCc38", .when = [](const Rec& r) { return r.Variant == 0; }},
              {.techniques = {5}, .dialog = "CCc41"},
          },
      .sensitivities = {{&Rec::SensitivityIndex, &Rec::Sensitivity, {0.1f, 0.01f, 0.001f, 1e-4f}}},
      .noDialog = [](Rec& r) { ++r.noDialog; }};
  return t;
}

// Defined after Table() because it hands the table to the engine. The engine calls back into
// ReadjustParameters when the edit is not cancelled.
int Rec::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

// Cancel undoes nothing the before-rule did; it only skips the copy back, the after-rule, the
// index conversion and the readjustment.
TEST(RecordEngine, CancelKeepsTheBeforeRulesAndCopiesNothingBack) {
  platform::ScopedHeadlessHost host;
  Rec r;
  r.TechniqueIndex = 11;
  host->dialogScripts.push_back([](Dialog& d) {
    auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
    EXPECT_EQ(dlg.m_sampleInterval, 0.01f);  // copied in before the rule changed the record
    EXPECT_EQ(dlg.m_auxiliarySignalRecording, 0);  // copied in after it
    // PlusOne makes the record count from 1 and the dialog from 0, so 3 in the record is position
    // 2 in the member and in the list control.
    EXPECT_EQ(dlg.m_scalesDuringRun, 2);
    EXPECT_EQ(d.GetSel(377), 2);
    // A typed value that would reach InitE on OK; finding 0.25 afterwards proves that nothing was
    // copied back.
    d.SetText(134, "0.5");
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);
  EXPECT_EQ(host->dialogsOpened, std::vector<int>{599});
  EXPECT_EQ(r.InitE, 0.25f);
  EXPECT_EQ(r.Aux, 0);                  // the before-rule stays
  EXPECT_EQ(r.SampleInterval, 0.005f);  // likewise
  EXPECT_EQ(r.RunTime, 40.0f);          // no after-rule
  EXPECT_EQ(r.Sensitivity, 1e-6f);      // no conversion
  EXPECT_EQ(r.readjusted, 0);
}

// Order matters after OK: the members are copied back first, so the conversion sees the newly
// chosen index 3 and stores the fourth list entry, 1e-4.
TEST(RecordEngine, OkCopiesBackThroughTheConversionsThenConvertsAndReadjusts) {
  platform::ScopedHeadlessHost host;
  Rec r;
  r.TechniqueIndex = 11;
  host->dialogScripts.push_back([](Dialog& d) {
    d.SetText(134, "-0.75");
    d.SetText(138, "0.25");
    d.SetSel(377, 0);
    d.SetSel(321, 3);
    // The before-rule has cleared Aux, so the 1 expected later can only come from this check box.
    d.SetCheck(1062, 1);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.InitE, -0.75f);
  EXPECT_EQ(r.SampleInterval, 0.25f);
  // The Out exchange reads the same dialog member as SampleInterval, so one typed 0.25 fills both
  // fields.
  EXPECT_EQ(r.SecondSampleInterval, 0.25f);
  // List position 0 plus one.
  EXPECT_EQ(r.ScalesDuringRun, 1);
  EXPECT_EQ(r.Aux, 1);
  EXPECT_EQ(r.RunTime, 41.0f);  // the after-rule
  EXPECT_EQ(r.SensitivityIndex, 3);
  EXPECT_EQ(r.Sensitivity, 1e-4f);
  EXPECT_EQ(r.readjusted, 1);
}

TEST(RecordEngine, AFailedDialogCountsAsOk) {
  platform::ScopedHeadlessHost host;
  Rec r;
  r.TechniqueIndex = 11;
  // Ends the dialog with -1, which is neither OK nor Cancel. Only Cancel stops the copy back, so
  // the whole OK path runs.
  host->dialogScripts.push_back([](Dialog& d) { d.EndDialog(-1); });
  EXPECT_EQ(r.EditParameters(), 1);
  // The dialog member still holds 0.01, taken before the rule lowered the record to 0.005, and
  // that older value is what comes back.
  EXPECT_EQ(r.SecondSampleInterval, 0.01f);  // the members as copied in, copied back
  EXPECT_EQ(r.ScalesDuringRun, 3);
  EXPECT_EQ(r.readjusted, 1);
}

TEST(RecordEngine, CountsBiasAndValueLists) {
  platform::ScopedHeadlessHost host;
  Rec r;
  r.TechniqueIndex = 41;
  host->dialogScripts.push_back([](Dialog& d) {
    auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
    EXPECT_EQ(dlg.m_segments, 3);          // trunc(2.9 + 0.1)
    EXPECT_EQ(dlg.m_totalDataPoints, 1);   // 16384
    EXPECT_EQ(dlg.m_dataPointsPerSine, -1);  // 400 is in no list: the dialog's own choice
    EXPECT_EQ(dlg.m_scanMode, 1);          // an option set before DoModal
    // The bias applies only on the way into the dialog: a typed 2 is stored as exactly 2.0, not
    // 2.1.
    d.SetText(128, "2");
    // Position 3 of the value list {8192, 16384, 32768, 65536} is stored as 65536.
    d.SetSel(1629, 3);
    recordtest::AcceptValid(d);
  });
  EXPECT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.Segments, 2.0f);
  EXPECT_EQ(r.TotalDataPoints, 65536.0f);
  EXPECT_EQ(r.PointsPerSine, 400.0f);  // no selection: the field stays
}

// None of these indices has a table row, so no dialog opens and the noDialog hook runs once
// instead. The edit still returns 1, and SensitivityIndex 2 is converted to 0.001. The smallest
// int is spelled as a subtraction because its magnitude does not fit an int literal.
TEST(RecordEngine, TechniquesWithoutADialogStillConvertAndReadjust) {
  for (std::int32_t t : {40, 6, -1, -2147483647 - 1}) {
    platform::ScopedHeadlessHost host;
    Rec r;
    r.TechniqueIndex = t;
    EXPECT_EQ(r.EditParameters(), 1) << t;
    EXPECT_TRUE(host->dialogsOpened.empty()) << t;
    EXPECT_EQ(r.Sensitivity, 0.001f) << t;
    EXPECT_EQ(r.readjusted, 1) << t;
    EXPECT_EQ(r.noDialog, 1) << t;
  }
  // An index outside the table leaves the value, a negative one read unsigned as well.
  for (std::int32_t index : {4, -1}) {
    platform::ScopedHeadlessHost host;
    Rec r;
    r.TechniqueIndex = 40;
    // The list has four entries, so 4 is the first index past its end.
    r.SensitivityIndex = index;
    r.EditParameters();
    EXPECT_EQ(r.Sensitivity, 1e-6f) << index;
  }
}

// The condition matches only a Variant of exactly 0, so -1 goes to the second dialog just as 1
// does. Comparing the whole list of opened dialogs also shows that one edit never opens both.
TEST(RecordEngine, TheVariantIsChosenOnce) {
  for (int variant : {0, 1, -1}) {
    platform::ScopedHeadlessHost host;
    Rec r;
    r.TechniqueIndex = 5;
    r.Variant = variant;
    host->dialogScripts.push_back(recordtest::AcceptValid);
    EXPECT_EQ(r.EditParameters(), 1);
    EXPECT_EQ(host->dialogsOpened, std::vector<int>{variant == 0 ? 455 : 486}) << variant;
  }
}

TEST(RecordEngine, WarningBoxBeepsThenShowsItsText) {
  platform::ScopedHeadlessHost host;
  const std::vector<records::WarningText> texts = {{1, "Maximum 5 V/s for two channel measurement."}};
  records::ShowWarningBox(records::WarningFor(texts, 1));
  // Code 2 has no text. The beep and the box still come, with an empty message.
  records::ShowWarningBox(records::WarningFor(texts, 2));
  // ASSERT rather than EXPECT, because the lines below index into these lists.
  ASSERT_EQ(host->beeps.size(), 2u);
  EXPECT_EQ(host->beeps[0], platform::BeepKind::Default);
  ASSERT_EQ(host->boxes.size(), 2u);
  EXPECT_EQ(host->boxes[0].spec.text, "Maximum 5 V/s for two channel measurement.");
  EXPECT_EQ(host->boxes[0].spec.caption, "Warning");
  EXPECT_EQ(host->boxes[0].spec.icon, platform::Icon::Warning);
  EXPECT_EQ(host->boxes[0].spec.buttons, platform::Buttons::Ok);
  EXPECT_EQ(host->boxes[1].spec.text, "");
}

TEST(RecordEngine, DialogNamesResolveToEitherFamily) {
  EXPECT_TRUE(records::IsRecordDialog("CCv38"));
  EXPECT_TRUE(records::IsRecordDialog("CLsv23C"));
  EXPECT_TRUE(records::IsRecordDialog("CSsf"));
  EXPECT_FALSE(records::IsRecordDialog("CNoSuch"));
  EXPECT_EQ(records::RecordDialog("CLsv23C").templateId, 646);
  EXPECT_EQ(records::RecordDialog("CCv38").templateId, 452);
  // An unknown name yields a description with template id 0 rather than a failure, so callers can
  // test with IsRecordDialog first.
  EXPECT_EQ(records::RecordDialog("CNoSuch").templateId, 0);
}

TEST(RecordEngine, SelectorsChooseTheCurrentDialogsSensitivityLists) {
  struct Case {
    const char* dialog;
    // A pointer to a dialog member, since the dialogs use two different members to choose their
    // lists.
    int M::*selector;
    int value;
    std::vector<std::string> head;
    // The total is needed beside the first texts: for CCc23C, kinds 1 and 3 begin alike and differ
    // only in having 16 or 12 entries.
    int count;
  };
  const Case cases[] = {
      {"CLsv23C", &M::m_sensitivityListKind, 1, {"1.e-001", "1.e-002"}, 12},
      {"CLsv23C", &M::m_sensitivityListKind, 2, {"2.e-001", "1.e-002"}, 12},
      {"CCc23C", &M::m_sensitivityListKind, 1, {"1.e-001", "1.e-002"}, 16},
      {"CCc23C", &M::m_sensitivityListKind, 2, {"2.e-001", "1.e-002"}, 12},
      {"CCc23C", &M::m_sensitivityListKind, 3, {"1.e-001", "1.e-002"}, 12},
      {"CEcn23C", &M::m_sensitivityListKind, 2, {"2.e-001", "1.e-002"}, 9},
      {"CSsf", &M::m_altSensitivityList, 0, {"1.e-001", "1.e-002"}, 12},
      {"CSsf", &M::m_altSensitivityList, 1, {"2.e-001", "1.e-002"}, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.value));
    platform::ScopedHeadlessHost host;
    CTechniqueDialog dlg(records::RecordDialog(c.dialog));
    // Must be set before DoModal, as the script already reads the finished lists while the dialog
    // is open.
    dlg.*c.selector = c.value;
    // Capturing c by reference is fine here, because DoModal runs the script before this iteration
    // ends.
    host->dialogScripts.push_back([&](Dialog& d) {
      EXPECT_EQ(d.ItemCount(321), c.count);
      for (size_t k = 0; k < c.head.size(); ++k) EXPECT_EQ(d.ItemText(321, static_cast<int>(k)), c.head[k]);
      d.Command(platform::kIdcCancel);
    });
    dlg.DoModal();
  }
}

}  // namespace
