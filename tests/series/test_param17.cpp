// CParam17 and CParam17A: the generic table pass, the QCM, auxiliary and ADC flag rules
// around the dialogs, the series rules and the 1-2-5 snap.
#include <gtest/gtest.h>

#include "series/param17.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;
using records::M;

// TablePass keeps the table by reference, so the one CParam17Table() yields must outlive the pass.
// The lambda spells out a reference as its return type because the pass writes the technique
// through it; a deduced type would return a copy.
recordtest::TablePass<CParam17> Pass17() {
  return {CParam17Table(), [](CParam17& r) -> std::int32_t& { return r.TechniqueIndex; }};
}
recordtest::TablePass<CParam17A> Pass17A() {
  return {CParam17ATable(), [](CParam17A& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

// Technique index and dialog class of the entries both tests below start from; each test appends
// those of its own series. OpensEach walks -1 to 44 and expects an index missing from the joined
// list to open nothing. If an index stood there twice the later entry would win, so an appended
// entry must not repeat one of these.
const std::vector<std::pair<int, const char*>> kShared = {
    {2, "CScv23A"}, {5, "CCc23A"},  {6, "CDpv23"},   {7, "CNpv23"},  {8, "CSwv23"},   {13, "CHmv23"},
    {14, "CImp23A"}, {16, "CPsa23"}, {17, "CImpt23"}, {18, "CDpa23"}, {19, "CTpa23"},  {20, "CDdpa23"},
    {21, "CCpcr23"}, {22, "CDnpv23"}, {27, "CSsf"},   {28, "CImpE23"}, {30, "CQcm"}};

TEST(CParam17, TableMembersBelongToTheirDialogs) { Pass17().MembersBelongToTheirDialogs(); }
TEST(CParam17, TableValuesGoInAndComeBack) { Pass17().ValuesGoInAndComeBack(); }
TEST(CParam17A, TableMembersBelongToTheirDialogs) { Pass17A().MembersBelongToTheirDialogs(); }
TEST(CParam17A, TableValuesGoInAndComeBack) { Pass17A().ValuesGoInAndComeBack(); }

// Goes through EditParameters, so unlike the round trip above it runs with the rules around the
// dialogs in place.
TEST(CParam17, EachTechniqueOpensItsDialog) {
  auto v = kShared;
  v.insert(v.end(), {{0, "CCv17"},   {1, "CLsv17"}, {3, "CTafel23"}, {4, "CCa17"},  {9, "CAcv23"},
                     {10, "CShacv23"}, {11, "CIt17"}, {12, "CBe23"},  {15, "CCp17"}, {26, "COcpt23"},
                     {29, "CMps"},   {32, "CCpcs"}});
  Pass17().OpensEach(v);
}

TEST(CParam17A, EachTechniqueOpensItsDialog) {
  auto v = kShared;
  v.insert(v.end(), {{0, "CCv17A"},    {1, "CLsv17A"}, {3, "CTafel23A"}, {4, "CCa17A"},    {9, "CAcv17a"},
                     {10, "CShacv23B"}, {11, "CIt17A"}, {12, "CBe17A"},   {15, "CCp17A"},   {26, "COcpt17A"},
                     {29, "CStep23B"},  {32, "CCpcs"}});
  Pass17A().OpensEach(v);
}

TEST(CParam17, FlagRules) {
  struct Case {
    const char* what;
    int technique;
    const char* rate;  // Scan Rate (CV) or Sample Interval (others) entered
    int autoSens, qcm;
  };
  // The cases bracket the limits. In CV, Auto Sens survives 0.01 V/s but not 0.02, while QCM still
  // stands at 0.02 and is gone at 1.5. For QCM the interval limit depends on the technique: CA
  // keeps it at 2 ms and drops it at 1 ms, yet CP drops it even at 4 ms.
  const Case cases[] = {
      {"CV 0.02 V/s", 0, "0.02", 0, 1}, {"CV 0.01 V/s", 0, "0.01", 1, 1}, {"CV 1.5 V/s", 0, "1.5", 0, 0},
      {"CA 1 ms", 4, "0.001", 1, 0},    {"CA 2 ms", 4, "0.002", 1, 1},    {"CP 4 ms", 15, "0.004", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    CParam17 r;
    r.TechniqueIndex = c.technique;
    // The record starts with a slow rate and a long interval, so a flag that is lost is lost to
    // the value typed in the dialog.
    r.ScanRate = 0.001f;
    r.SampleInterval = 0.01f;
    r.AutoSens = 1;
    host->dialogScripts.push_back([&c](Dialog& d) {
      d.SetText(c.technique == 0 ? 137 : 138, c.rate);
      // MakeValid writes the lower limit into any ranged edit that is outside its range, the one
      // just typed included. A case value must therefore lie inside its field's range, or the test
      // would run with another number.
      recordtest::MakeValid(d);
      d.SetCheck(1113, 1);  // QCM On
      if (c.technique == 0) d.SetCheck(523, 1);  // Auto Sens
      d.Command(platform::kIdcOk);
    });
    ASSERT_EQ(r.EditParameters(), 1);
    // Only the CV script ticks Auto Sens, so the autoSens column means nothing for the other
    // techniques.
    if (c.technique == 0) {
      EXPECT_EQ(r.AutoSens, c.autoSens);
    }
    EXPECT_EQ(r.QcmOn, c.qcm);
  }
  platform::ScopedHeadlessHost host;
  CParam17 r;
  // The flags are already too fast for this rate before the dialog opens. They are cleared on the
  // way in, and Cancel does not bring them back.
  r.ScanRate = 2;
  r.AutoSens = 1;
  r.QcmOn = 1;
  const CParam17 before = r;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  EXPECT_EQ(r.EditParameters(), 0);
  // Comparing whole records also proves that the cancelled dialog changed nothing but the two
  // flags.
  CParam17 expected = before;
  expected.AutoSens = 0;
  expected.QcmOn = 0;
  EXPECT_TRUE(r == expected);

  CParam17 qcm;
  qcm.TechniqueIndex = 30;
  // The same host serves a second dialog; its script is queued just before the call that uses it.
  // No QCM flag is set by hand, yet it must be 1 after OK.
  host->dialogScripts.push_back(recordtest::AcceptValid);
  ASSERT_EQ(qcm.EditParameters(), 1);
  EXPECT_EQ(qcm.QcmOn, 1);
}

TEST(CParam17A, FlagRules) {
  struct Case {
    const char* what;
    int technique;
    const char* value;  // Scan Rate (CV) or Sample Interval (others)
    int qcm, aux, adc;  // ticked in the dialog
    int qcmOut, auxOut, adcOut;
  };
  // The flags compete as well as having limits. In CV at 0.1 V/s all three are ticked and QCM
  // alone remains; at 0.3 QCM is too fast and the ADC flag survives instead; at 0.6 that one goes
  // too. CP at 10 ms differs in keeping QCM and ADC together.
  const Case cases[] = {
      {"CV 0.1 QCM and aux", 0, "0.1", 1, 1, 1, 1, 0, 0},
      {"CV 0.3", 0, "0.3", 1, 1, 1, 0, 0, 1},
      {"CV 0.6", 0, "0.6", 0, 0, 1, 0, 0, 0},
      {"i-t 3 ms", 11, "0.003", 1, 1, 1, 0, 0, 1},
      {"i-t 1 ms", 11, "0.001", 1, 1, 1, 0, 0, 0},
      {"CP QCM at 10 ms", 15, "0.01", 1, 1, 1, 1, 0, 1},
      {"OCPT 4 ms", 26, "0.004", 1, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    CParam17A r;
    r.TechniqueIndex = c.technique;
    r.ScanRate = 0.001f;
    r.SampleInterval = 0.01f;
    r.HighResolutionAdc = c.technique == 15 ? c.adc : 0;  // CP shows no ADC box
    host->dialogScripts.push_back([&c](Dialog& d) {
      d.SetText(c.technique == 0 ? 137 : 138, c.value);
      recordtest::MakeValid(d);
      // A box the dialog lacks gives id 0 and is skipped, so one script serves every technique in
      // the list.
      for (auto [member, on] : {std::pair{&M::m_qcmOn, c.qcm}, std::pair{&M::m_auxiliarySignalRecording, c.aux},
                                std::pair{&M::m_highResolutionAdc, c.adc}})
        if (const int id = recordtest::IdOf(d, member)) d.SetCheck(id, on);
      d.Command(platform::kIdcOk);
    });
    ASSERT_EQ(r.EditParameters(), 1);
    EXPECT_EQ(r.QcmOn, c.qcmOut);
    // For OCPT only the QCM result is compared.
    if (c.technique != 26) {
      EXPECT_EQ(r.AuxiliarySignalRecording, c.auxOut);
      EXPECT_EQ(r.HighResolutionAdc, c.adcOut);
    }
  }
  platform::ScopedHeadlessHost host;
  CParam17A it;
  it.TechniqueIndex = 11;
  // The same 1 ms interval as in the i-t case above, but cancelled. QCM is cleared before the
  // dialog and stays cleared, whereas the auxiliary flag, which that case loses after OK, is still
  // set.
  it.SampleInterval = 0.001f;
  it.QcmOn = 1;
  it.AuxiliarySignalRecording = 1;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  EXPECT_EQ(it.EditParameters(), 0);
  EXPECT_EQ(it.QcmOn, 0);
  EXPECT_EQ(it.AuxiliarySignalRecording, 1);
}

TEST(CParam17A, TwelveStepsShareTheSweepSlots) {
  platform::ScopedHeadlessHost host;
  CParam17A r;
  r.TechniqueIndex = 29;
  host->dialogScripts.push_back([](Dialog& d) {
    // Indices count from 0, so step 9 is element 8. Its potential is stored in StepInitE[2], the
    // slot that technique 27 shows as its third sweep's initial E. Editing one technique therefore
    // changes what the other displays.
    d.SetText(recordtest::IdOf(d, records::El(&M::m_stepE, 8)), "0.25");  // step 9
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.StepInitE[2], 0.25f);
  r.TechniqueIndex = 27;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_sweepInitE[2], 0.25f);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);
}

TEST(CParam17, SeriesRules) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(CParam17&);
    void (*check)(const CParam17&);
  };
  // Each entry changes a new record and calls ReadjustParameters directly, with no dialog
  // involved. Values move to a coarser grid or to a limit set by another field: the HMV amplitude
  // of 500, for example, is cut to the rotation rate of 400.
  const Case cases[] = {
      {"SCV 0.0003", 2, [](CParam17& r) { r.IncrE = 0.0003f; }, [](const CParam17& r) { EXPECT_EQ(r.IncrE, 0.0002f); }},
      {"SCV sampling width", 2, [](CParam17& r) { r.SamplingWidth = 0.19995f; r.PulsePeriod = 0.2f; },
       [](const CParam17& r) { EXPECT_FLOAT_EQ(r.SamplingWidth, 0.1f); }},
      {"CA width 1.234", 4, [](CParam17& r) { r.PulseWidth = 1.234f; },
       [](const CParam17& r) { EXPECT_FLOAT_EQ(r.PulseWidth, 1.23f); }},
      {"CC width 123.4", 5, [](CParam17& r) { r.PulseWidth = 123.4f; },
       [](const CParam17& r) { EXPECT_EQ(r.PulseWidth, 123.0f); }},
      {"BE", 12, [](CParam17& r) { r.SampleInterval = 0.025f; r.HoldTimeAtFinalE = 2.51f; },
       [](const CParam17& r) {
         EXPECT_FLOAT_EQ(r.SampleInterval, 0.02f);
         EXPECT_EQ(r.HoldTimeAtFinalE, 3.0f);
       }},
      {"IMP", 14, [](CParam17& r) { r.HighFrequency = 12000; r.LowFrequency = 995; },
       [](const CParam17& r) {
         // The high end goes up to a full decade, 12000 to 100000. The low end of 995 becomes 1000
         // and not 100, so a value just short of a decade counts as that decade.
         EXPECT_EQ(r.HighFrequency, 100000.0f);
         EXPECT_EQ(r.LowFrequency, 1000.0f);
       }},
      {"IMPT 0.01 Hz", 17, [](CParam17& r) { r.Frequency = 0.01f; r.SampleInterval = 5; },
       [](const CParam17& r) {
         // At 0.01 Hz a period lasts 100 s, so the interval of 1000 s spans ten periods, and the
         // run time is raised to ten intervals.
         EXPECT_EQ(r.SampleInterval, 1000.0f);
         EXPECT_EQ(r.RunTime, 10000.0f);
       }},
      {"IMPT 0.1 Hz", 17, [](CParam17& r) { r.Frequency = 0.1f; r.Cycles[0] = 3; r.RunTime = 400.6f; },
       [](const CParam17& r) {
         // Three cycles of 10 s each make 30 s; the run time goes to a whole second.
         EXPECT_EQ(r.SampleInterval, 30.0f);
         EXPECT_EQ(r.RunTime, 401.0f);
       }},
      {"SHACV 300 Hz", 10, [](CParam17& r) { r.Frequency = 300; },
       [](const CParam17& r) { EXPECT_EQ(r.Frequency, 200.0f); }},
      {"SHACV 1.5 Hz", 10, [](CParam17& r) { r.Frequency = 1.5f; r.PulsePeriod = 1; },
       [](const CParam17& r) {
         EXPECT_EQ(r.Frequency, 1.0f);
         // The frequency is settled first: 1.5 Hz becomes 1 Hz, and the pulse period of 1 s then
         // grows to two of its periods.
         EXPECT_EQ(r.PulsePeriod, 2.0f);
       }},
      {"CP interval", 15, [](CParam17& r) { r.StepTime[0] = 0.01f; r.SampleInterval = 0.0075f; },
       [](const CParam17& r) { EXPECT_FLOAT_EQ(r.SampleInterval, 0.005f); }},
      {"HMV amplitude", 13, [](CParam17& r) { r.Amplitude = 500; r.RotationRate = 400; },
       [](const CParam17& r) { EXPECT_EQ(r.Amplitude, 400.0f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CParam17 r;
    r.TechniqueIndex = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
}

TEST(CParam17, SnapAndConversion) {
  struct Case {
    float in, out;
    std::int32_t index;
  };
  // A value between two steps goes up to the next one: 0.03 to 0.05, 0.015 to 0.02. The tiny 1e-13
  // keeps its value and gets index 15.
  for (const Case& c : {Case{0.03f, 0.05f, 1}, Case{0.015f, 0.02f, 2}, Case{1e-13f, 1e-13f, 15}}) {
    CParam17 r;
    r.Sensitivity = c.in;
    r.SnapSensitivity();
    EXPECT_EQ(r.Sensitivity, c.out) << c.in;
    EXPECT_EQ(r.SensitivityIndex, c.index) << c.in;
  }
  platform::ScopedHeadlessHost host;
  CParam17 r;
  host->dialogScripts.push_back([](Dialog& d) {
    // The first list entry stands for 0.1. MakeValid touches only number edits, so the selection
    // made here survives it.
    d.SetSel(321, 0);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.Sensitivity, 0.1f);
}

}  // namespace
