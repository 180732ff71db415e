// CParam35A: the generic table pass, the multichannel and limit-mode limits, the CV window
// with a final potential and the FTACV lists.
#include <gtest/gtest.h>

#include "series/param35a.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

recordtest::TablePass<CParam35A> Pass() {
  // The reference return is what allows the pass to set the technique on the record. A copy would
  // leave the record on its old technique.
  return {CParam35ATable(), [](CParam35A& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam35A, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam35A, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam35A, EachTechniqueOpensItsDialog) {
  // Techniques 9 and 10 share one dialog class. A later test tells them apart by the caption.
  Pass().OpensEach({{0, "CCv35A"},   {1, "CLsv35A"},  {4, "CCa35A"},  {5, "CCc35A"},    {6, "CDpv35A"},
                    {7, "CNpv35A"},  {8, "CSwv35A"},  {9, "CAcv35A"}, {10, "CAcv35A"},  {11, "CIt35A"},
                    {18, "CDpa35A"}, {19, "CTpa35A"}, {26, "COcpt23a"}, {27, "CSsf35A"}, {29, "CStep35A"},
                    {41, "CFtacv35B"}});
}

CParam35A WithChannels(int technique, int channels) {
  CParam35A r;
  r.TechniqueIndex = technique;
  // Starts from a record whose first channel is already on and adds one electrode for each further
  // channel, so a count of 1 changes nothing.
  for (int k = 0; k + 1 < channels; ++k) r.ElectrodeOn[k] = 1;
  return r;
}

TEST(CParam35A, Limits) {
  struct Case {
    const char* what;
    // The limit mode is an input of its own, because the same values can pass in one mode and be
    // corrected in another. A single channel at 15000 V/s is kept in mode 2 and cut to 10000 in
    // mode 1.
    int technique, channels, mode, limitMode;
    float rate, interval, frequency;
    float rateOut, intervalOut, frequencyOut;
    const char* warning;  // nullptr: none
  };
  const char* kRate = "Scan rate readjusted for multichannal measurements.";
  const char* kInterval = "Sampling interval readjusted for multichannal measurements.";
  const char* kFreq = "Frequency readjusted for multichannal measurements.";
  const char* k10000 = "Scan rate is adjusted to maximum 10000v/s.";
  const char* k5000 = "Frequency is adjusted to maximum 5000Hz.";
  const char* k2us = "Sample interval is adjusted to 2e-6s.";
  const char* k276 = "Maximum freq = 276 / data set. Frequency is automatically adjusted.";
  // The nearest float to 2e-6 lies slightly below the double 2e-6. The row that starts from this
  // value still expects the box, although the interval comes out unchanged.
  const float us2 = 2e-6f;
  // Frequency limits shrink with the channel count and drop their fraction. In mode 2 ACV gets
  // 2272, 1136 and 568 Hz for two, four and eight channels, and in mode 1 three channels get 666.
  // FTACV divides 276 by the channels, giving 138 for two, even in sequential mode, which frees CV
  // from its rate limit.
  const Case cases[] = {
      {"CV 3 ch 100 V/s", 0, 3, 0, 2, 100, 0.001f, 100, 25, 0.001f, 100, kRate},
      {"CV 2 ch 25 V/s", 0, 2, 0, 2, 25, 0.001f, 100, 25, 0.001f, 100, nullptr},
      {"CV sequential", 0, 3, 1, 2, 100, 0.001f, 100, 100, 0.001f, 100, nullptr},
      {"CA 4 ch 2e-5", 4, 4, 0, 2, 0.1f, 2e-5f, 100, 0.1f, 4e-5f, 100, kInterval},
      {"CC 2 ch 2e-5", 5, 2, 0, 2, 0.1f, 2e-5f, 100, 0.1f, 2e-5f, 100, nullptr},
      {"SWV 4 ch 10 kHz", 8, 4, 0, 2, 0.1f, 0.001f, 10000, 0.1f, 0.001f, 6250, kFreq},
      {"ACV 2 ch 3000 Hz", 9, 2, 0, 2, 0.1f, 0.001f, 3000, 0.1f, 0.001f, 2272, kFreq},
      {"SHACV 2 ch 3000 Hz", 10, 2, 0, 3, 0.1f, 0.001f, 3000, 0.1f, 0.001f, 1136, kFreq},
      {"ACV 4 ch 1500 Hz", 9, 4, 0, 2, 0.1f, 0.001f, 1500, 0.1f, 0.001f, 1136, kFreq},
      {"ACV 8 ch 1000 Hz", 9, 8, 0, 2, 0.1f, 0.001f, 1000, 0.1f, 0.001f, 568, kFreq},
      {"ACV 2 ch 500 Hz", 9, 2, 0, 2, 0.1f, 0.001f, 500, 0.1f, 0.001f, 500, nullptr},
      {"ACV 3 ch mode 1", 9, 3, 0, 1, 0.1f, 0.001f, 1000, 0.1f, 0.001f, 666, kFreq},
      {"ACV 3 ch mode 0", 9, 3, 0, 0, 0.1f, 0.001f, 1000, 0.1f, 0.001f, 1000, nullptr},
      {"SHACV 1 ch 6000 Hz", 10, 1, 0, 2, 0.1f, 0.001f, 6000, 0.1f, 0.001f, 5000, k5000},
      {"ACV 1 ch 6000 Hz", 9, 1, 0, 2, 0.1f, 0.001f, 6000, 0.1f, 0.001f, 6000, nullptr},
      {"ACV 1 ch 6000 Hz mode 1", 9, 1, 0, 1, 0.1f, 0.001f, 6000, 0.1f, 0.001f, 5000, k5000},
      {"CV 1 ch 15000 V/s", 0, 1, 0, 2, 15000, 0.001f, 100, 15000, 0.001f, 100, nullptr},
      {"CV 1 ch 15000 V/s mode 1", 0, 1, 0, 1, 15000, 0.001f, 100, 10000, 0.001f, 100, k10000},
      {"CA 1 ch 1e-6 mode 0", 4, 1, 0, 0, 0.1f, 1e-6f, 100, 0.1f, us2, 100, k2us},
      {"CA 1 ch 2e-6 as a float", 4, 1, 0, 1, 0.1f, us2, 100, 0.1f, us2, 100, k2us},
      {"FTACV 1 ch 300 Hz", 41, 1, 0, 2, 0.1f, 0.001f, 300, 0.1f, 0.001f, 276, k276},
      {"FTACV 2 ch sequential 200 Hz", 41, 2, 1, 2, 0.1f, 0.001f, 200, 0.1f, 0.001f, 138, k276},
      {"FTACV 2 ch 100 Hz", 41, 2, 0, 2, 0.1f, 0.001f, 100, 0.1f, 0.001f, 100, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    CParam35A r = WithChannels(c.technique, c.channels);
    r.ScanMode = c.mode;
    r.LimitMode = c.limitMode;
    r.ScanRate = c.rate;
    r.SampleInterval = c.interval;
    r.Frequency = c.frequency;
    r.ReadjustParameters();
    EXPECT_FLOAT_EQ(r.ScanRate, c.rateOut);
    // Only the CA and CC rows put the interval to the test. The others carry 0.001 in both columns
    // as a filler.
    if (c.technique == 4 || c.technique == 5) {
      EXPECT_EQ(r.SampleInterval, c.intervalOut);
    }
    EXPECT_FLOAT_EQ(r.Frequency, c.frequencyOut);
    if (c.warning) {
      // Exactly one box is allowed, so a value corrected by one limit must not set off a second
      // warning.
      ASSERT_EQ(host->boxes.size(), 1u);
      EXPECT_EQ(host->boxes[0].spec.text, c.warning);
    } else {
      EXPECT_TRUE(host->boxes.empty());
    }
  }
}

TEST(CParam35A, CvWithFinalEDropsTheLastSegment) {
  platform::ScopedHeadlessHost host;
  CParam35A r;
  r.EnableFinalE = 1;
  r.HighE = 0.5f;
  r.LowE = -0.5f;
  // The final potential equals the lower edge of the window. After OK one segment is left, and
  // with a single segment the final potential option is switched off, as the next test also shows.
  r.FinalE = -0.5f;
  host->dialogScripts.push_back(recordtest::AcceptValid);
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.SweepSegments, 1.0f);
  EXPECT_EQ(r.NoOfCycles, 1.0f);
  EXPECT_EQ(r.EnableFinalE, 0);
}

TEST(CParam35A, WindowRules) {
  CParam35A one;  // one segment clears Enable Final E first
  one.EnableFinalE = 1;
  one.SweepSegments = 1;
  one.NoOfCycles = 1;
  one.HighE = 0.5f;
  one.LowE = -0.5f;
  one.FinalE = -0.5f;
  one.ReadjustParameters();
  EXPECT_EQ(one.EnableFinalE, 0);
  // The option is cleared before the final potential can change the sweep, so the potential and
  // the cycle count both stay as they were set.
  EXPECT_EQ(one.FinalE, -0.5f);
  EXPECT_EQ(one.NoOfCycles, 1.0f);

  CParam35A out;  // InitE outside the window
  out.InitE = 1.0f;
  out.HighE = 0.5f;
  out.LowE = -0.5f;
  out.InitialScanPolarity = 1;
  out.ReadjustParameters();
  // The window is not widened to take in an initial potential of 1.0. Since the start lies above
  // the upper edge of 0.5, the polarity is turned from 1 to 0 instead.
  EXPECT_EQ(out.HighE, 0.5f);
  EXPECT_EQ(out.LowE, -0.5f);
  EXPECT_EQ(out.InitialScanPolarity, 0.0f);

  CParam35A ca;  // CA: a window of zero width opens to InitE
  ca.TechniqueIndex = 4;
  ca.InitE = 0.5f;
  ca.HighE = ca.LowE = 0.2f;
  ca.ReadjustParameters();
  // The initial potential of 0.5 lies above the collapsed window at 0.2, so the upper edge moves
  // and the lower one stays.
  EXPECT_EQ(ca.HighE, 0.5f);
  EXPECT_EQ(ca.LowE, 0.2f);
}

TEST(CParam35A, FtacvListsAndSecondHarmonicCaption) {
  platform::ScopedHeadlessHost host;
  CParam35A r;
  r.TechniqueIndex = 41;
  r.RunTime = 16;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.GetSel(1629), -1);  // 0 matches no entry: the dialog's own choice
    // The run time list doubles with each entry. Selection 2 shows the stored 16, and selection 6,
    // four doublings further, stores 256.
    EXPECT_EQ(d.GetSel(1630), 2);
    d.SetSel(1629, 2);
    d.SetSel(1630, 6);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.TotalDataPoints, 32768.0f);
  EXPECT_EQ(r.RunTime, 256.0f);

  for (int t : {9, 10}) {
    r.TechniqueIndex = t;
    // The script runs later, inside EditParameters, and takes its own copy of t. The same dialog
    // class must show a different caption for technique 10.
    host->dialogScripts.push_back([t](Dialog& d) {
      EXPECT_EQ(d.Caption(), t == 10 ? "2nd Harmonic AC Voltammetry Parameters" : "AC Voltammetry Parameters");
      d.Command(platform::kIdcCancel);
    });
    EXPECT_EQ(r.EditParameters(), 0);
  }
}

TEST(CParam35A, UnlistedWarningIsEmptyAndStepsUseTheirSlots) {
  platform::ScopedHeadlessHost host;
  CParam35A r;
  // A number without a text still opens a box, with nothing in it.
  r.ShowReadjustWarning(5);
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text, "");
  r.TechniqueIndex = 29;
  r.PotentialTable[19] = 0.25f;  // step 12
  r.StepFinalE[5] = 7;           // its time
  host->dialogScripts.push_back([](Dialog& d) {
    // Casting to a reference throws if the dialog is of another type, so a wrong dialog cannot
    // slip through as a null pointer.
    auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
    // The dialog holds the steps in one array counted from 0, so step 12 is entry 11. The record
    // keeps the potential and the time of that step in two unrelated arrays, and this check fails
    // if either slot is mapped wrongly.
    EXPECT_EQ(dlg.m_stepE[11], 0.25f);
    EXPECT_EQ(dlg.m_stepTime[11], 7.0f);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);
}

}  // namespace
