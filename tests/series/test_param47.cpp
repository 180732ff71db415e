// CParam47: the generic table pass, the channel count with the inputs 5-8, the four-channel
// limits, the CV final potential and CA's window.
#include <gtest/gtest.h>

#include "series/param47.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

// The reference return lets the pass set the technique; a copy would leave the record at its
// default.
recordtest::TablePass<CParam47> Pass() {
  return {CParam47Table(), [](CParam47& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam47, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam47, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

// Techniques 9 and 10 share one dialog, CAcv47, so the dialog's class alone does not tell which of
// the two is being edited.
TEST(CParam47, EachTechniqueOpensItsDialog) {
  Pass().OpensEach({{0, "CCv47"},   {1, "CLsv47"},  {4, "CCa47"},  {5, "CCc47"},     {6, "CDpv47"},
                    {7, "CNpv47"},  {8, "CSwv47"},  {9, "CAcv47"}, {10, "CAcv47"},   {11, "CIt47"},
                    {18, "CDpa47"}, {19, "CTpa47"}, {26, "COcpt47"}, {27, "CSsf47"}, {29, "CStep47"},
                    {41, "CFtacv47"}});
}

TEST(CParam47, ChannelCount) {
  struct Case {
    const char* what;
    void (*set)(CParam47&);
    float rateOut;
    // Null means that no box may appear.
    const char* warning;
  };
  const char* kNone = "At least one channel needs to be selected.";
  const char* kRate = "Scan rate readjusted for multichannal measurements.";
  const Case cases[] = {
      {"none selected", [](CParam47& r) { r.E1On = 0; }, 20, kNone},
      {"input 5 by its On box", [](CParam47& r) { r.ElectrodeOn[3] = 1; }, 12.5f, kRate},
      {"input 5 coupling and gain do not count",
       [](CParam47& r) {
         // The coupling and gain arrays begin at input 5, whereas ElectrodeOn begins at electrode
         // 2 and reaches input 5 at index 3. Index 0 thus means different inputs in the two kinds
         // of array.
         r.ElectrodeAcCoupling[0] = 1;
         r.ElectrodeGain10[0] = 1;
       },
       20, nullptr},
      {"electrode 4 by its Scan box", [](CParam47& r) { r.ElectrodeScan[2] = 1; }, 12.5f, kRate},
      {"sequential", [](CParam47& r) { r.ElectrodeOn[0] = 1; r.ScanMode = 1; }, 20, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    CParam47 r;
    r.ScanRate = 20;
    c.set(r);
    r.ReadjustParameters();
    // This holds in every case: when no channel is selected, the first one is switched back on and
    // a warning says so.
    EXPECT_EQ(r.E1On, 1);
    // With a second channel on, 20 is cut to 12.5. When ScanMode is 1 the limit does not apply and
    // the rate stays at 20.
    EXPECT_EQ(r.ScanRate, c.rateOut);
    if (c.warning) {
      ASSERT_EQ(host->boxes.size(), 1u);
      EXPECT_EQ(host->boxes[0].spec.text, c.warning);
    } else {
      EXPECT_TRUE(host->boxes.empty());
    }
  }
}

TEST(CParam47, Limits) {
  struct Case {
    const char* what;
    int technique, channels;
    float rate, interval, frequency;
    float rateOut, intervalOut, frequencyOut;
    const char* warning;
  };
  const char* kRate = "Scan rate readjusted for multichannal measurements.";
  const char* kInterval = "Sampling interval readjusted for multichannal measurements.";
  const char* kFreq = "Frequency readjusted for multichannal measurements.";
  const char* k5000 = "Frequency is adjusted to maximum 5000Hz.";
  const char* k276 = "Maximum freq = 276 / data set. Frequency is automatically adjusted.";
  // Several limits shrink with the channel count. CA needs 1e-5 for each channel, so four need
  // 4e-5. SWV shares 25000 among three, ACV goes from 2272 with two channels to 1136 with four,
  // and SHACV gets half of ACV's limit. FTACV takes the whole part of 276 / channels: 276 / 8 =
  // 34.5 gives 34, while 276 / 5 = 55.2 leaves 50 untouched.
  const Case cases[] = {
      {"CV 2 ch 12.5", 0, 2, 12.5f, 0.001f, 100, 12.5f, 0.001f, 100, nullptr},
      {"CV 4 ch 20", 0, 4, 20, 0.001f, 100, 12.5f, 0.001f, 100, kRate},
      {"CA 4 ch 2e-5", 4, 4, 0.1f, 2e-5f, 100, 0.1f, 4e-5f, 100, kInterval},
      {"SWV 3 ch 10 kHz", 8, 3, 0.1f, 0.001f, 10000, 0.1f, 0.001f, 25000.0f / 3, kFreq},
      {"ACV 2 ch 3000", 9, 2, 0.1f, 0.001f, 3000, 0.1f, 0.001f, 2272, kFreq},
      {"ACV 4 ch 3000", 9, 4, 0.1f, 0.001f, 3000, 0.1f, 0.001f, 1136, kFreq},
      {"SHACV 2 ch 3000", 10, 2, 0.1f, 0.001f, 3000, 0.1f, 0.001f, 1136, kFreq},
      {"SHACV 1 ch 6000", 10, 1, 0.1f, 0.001f, 6000, 0.1f, 0.001f, 5000, k5000},
      {"FTACV 8 ch 50", 41, 8, 0.1f, 0.001f, 50, 0.1f, 0.001f, 34, k276},
      {"FTACV 5 ch 50", 41, 5, 0.1f, 0.001f, 50, 0.1f, 0.001f, 50, nullptr},
      {"FTACV 1 ch 300", 41, 1, 0.1f, 0.001f, 300, 0.1f, 0.001f, 276, k276},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    CParam47 r;
    r.TechniqueIndex = c.technique;
    // The first channel is on by default and has no slot in this array, so n channels need n - 1
    // entries: eight channels set indices 0 to 6.
    for (int k = 0; k + 1 < c.channels; ++k) r.ElectrodeOn[k] = 1;
    r.ScanRate = c.rate;
    r.SampleInterval = c.interval;
    r.Frequency = c.frequency;
    r.ReadjustParameters();
    EXPECT_FLOAT_EQ(r.ScanRate, c.rateOut);
    // The interval is compared for the CA row alone; intervalOut has no effect in the other rows.
    if (c.technique == 4) {
      EXPECT_EQ(r.SampleInterval, c.intervalOut);
    }
    EXPECT_FLOAT_EQ(r.Frequency, c.frequencyOut);
    if (c.warning) {
      ASSERT_EQ(host->boxes.size(), 1u);
      EXPECT_EQ(host->boxes[0].spec.text, c.warning);
    } else {
      EXPECT_TRUE(host->boxes.empty());
    }
  }
}

TEST(CParam47, FinalPotentialAndWindows) {
  // -0.495 is within 0.005 of LowE and costs the return segment along with the flag; -0.3 is far
  // enough away to keep both. FinalE itself is not changed in either case.
  for (float finalE : {-0.495f, -0.3f}) {
    CParam47 r;
    r.EnableFinalE = 1;
    r.HighE = 0.5f;
    r.LowE = -0.5f;
    r.FinalE = finalE;
    r.ReadjustParameters();
    const bool drop = finalE < -0.4f;
    EXPECT_FLOAT_EQ(r.FinalE, finalE);
    EXPECT_EQ(r.SweepSegments, drop ? 1.0f : 2.0f);
    EXPECT_EQ(r.NoOfCycles, drop ? 1.0f : 2.0f);
    EXPECT_EQ(r.EnableFinalE, drop ? 0 : 1);
  }
  CParam47 ca;
  ca.TechniqueIndex = 4;
  ca.InitE = 0.5f;
  ca.HighE = 0.2f;
  ca.LowE = -0.2f;
  ca.InitialScanPolarity = 1;
  ca.ReadjustParameters();
  // CA keeps its window although InitE lies outside it. Only the polarity reacts, turning to 0
  // because the start is above HighE.
  EXPECT_EQ(ca.HighE, 0.2f);
  EXPECT_EQ(ca.LowE, -0.2f);
  EXPECT_EQ(ca.InitialScanPolarity, 0.0f);
}

TEST(CParam47, FtacvOutsideItsListKeepsItsValue) {
  platform::ScopedHeadlessHost host;
  CParam47 r;
  r.TechniqueIndex = 41;
  host->dialogScripts.push_back([](Dialog& d) {
    // The run time of 400 matches no list entry, so nothing is selected. Accepting the dialog in
    // that state must not overwrite the record's value.
    EXPECT_EQ(d.GetSel(1630), -1);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.RunTime, 400.0f);
  // The sensitivities are an array here, and SnapSensitivity3 works on the third element, index 2.
  // 3e-7 goes down to 1e-7.
  r.Sensitivity[2] = 3e-7f;
  r.SnapSensitivity3();
  EXPECT_EQ(r.Sensitivity[2], 1e-7f);
  EXPECT_EQ(r.SensitivityIndex[2], 4);
}

}  // namespace
