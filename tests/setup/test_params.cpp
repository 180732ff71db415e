// Parameter record: defaults, normalisation rules, sensitivity snapping, warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/techname.h"
#include "platform/headless/headless_host.h"
#include "setup/param32d.h"

namespace {

// Pins the defaults, rounding and in-place correction rules of CParam32D, and checks CParam32C
// where its limits differ. The rule tests start from a fresh record, overwrite a few fields, call
// ReadjustParameters or SnapSensitivity, and then read the same record back. Message boxes and
// beeps land in the headless host, so a ScopedHeadlessHost exists before ReadjustParameters runs
// and is inspected afterwards. Untouched fields keep their defaults, so a changed default can also
// shift results in the rule tests.
TEST(ParamRecord, FreshRecordDefaults) {
  CParam32D p;
  EXPECT_EQ(p.m_initE, 0.0f);
  EXPECT_EQ(p.m_scanRate, 0.1f);
  EXPECT_EQ(p.m_segments, 2.0f);
  EXPECT_EQ(p.m_si, 0.001f);
  // Holds the raw default, not a snapped one: SnapSensitivity turns index 4 with 1e-6 into index
  // 5, as the first SensitivitySnap row shows.
  EXPECT_EQ(p.m_sensIndex, 4);
  EXPECT_EQ(p.m_sensitivity, 1e-6f);
  EXPECT_EQ(p.m_quietTime, 2.0f);
  EXPECT_EQ(p.m_model, 3200);
  EXPECT_EQ(p.m_technique, 0);
  const float cycles[11] = {1, 1, 1, 1, 1, 10, 5, 2, 1, 1, 1};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(p.m_impCycles[i], cycles[i]) << i;
}

TEST(ParamRecord, RoundingAndGrids) {
  struct Case {
    float in, out;
  };
  // Halves round away from zero on both sides, so 0.0005 gives 0.001 and -0.0005 gives -0.001,
  // while 0.00049 falls to zero.
  for (auto c : std::vector<Case>{{0.0005f, 0.001f}, {-0.0005f, -0.001f}, {0.00049f, 0.0f}, {-0.1234f, -0.123f},
                                  {-0.1236f, -0.124f}})
    EXPECT_FLOAT_EQ(RoundToMillivolt(c.in), c.out) << c.in;

  platform::ScopedHeadlessHost host;
  // Quiet time is cut down to tenths of a second, with a small tolerance just under the next
  // tenth: 2.095 still counts as 2.1, but 1.99 drops to 1.9.
  for (auto c : std::vector<Case>{{2.05f, 2.0f}, {2.095f, 2.1f}, {1.99f, 1.9f}}) {
    CParam32D p;
    p.m_technique = 1;
    p.m_quietTime = c.in;
    p.ReadjustParameters();
    EXPECT_FLOAT_EQ(p.m_quietTime, c.out) << c.in;
  }
  // Below 1 ms the interval moves up to a coarser value (0.00012 to 0.0002, 0.0004 to 0.0005).
  // Above it, whole milliseconds apply: 0.0016 goes up to 0.002, 0.0015 down to 0.001. The tiny
  // 4e-7 passes through unchanged.
  for (auto c : std::vector<Case>{{0.0004f, 0.0005f}, {0.00012f, 0.0002f}, {0.0016f, 0.002f}, {0.0015f, 0.001f},
                                  {4e-7f, 4e-7f}}) {
    CParam32D p;
    p.m_si = c.in;
    p.ReadjustParameters();
    EXPECT_FLOAT_EQ(p.m_si, c.out) << c.in;
  }
  // Pulse width rounds down, not to nearest: 0.00347 is only 0.03 ms short of 0.0035 yet becomes
  // 0.003. The grid is 0.5 ms for the small values, and 150.7 loses its fraction.
  for (auto c : std::vector<Case>{{0.0037f, 0.0035f}, {0.00347f, 0.003f}, {150.7f, 150.0f}}) {
    CParam32D p;
    p.m_technique = 4;
    p.m_pulseWidth = c.in;
    p.ReadjustParameters();
    EXPECT_FLOAT_EQ(p.m_pulseWidth, c.out) << c.in;
  }
}

// One table row: set edits a fresh record before ReadjustParameters, check reads it afterwards,
// and warnings lists the exact box texts in order. An empty list means the correction must be
// silent.
struct RuleCase {
  const char* name;
  std::function<void(CParam32D&)> set;
  std::function<void(const CParam32D&)> check;
  std::vector<std::string> warnings;
};

TEST(ParamRecord, NormalisationRules) {
  const std::vector<RuleCase> cases = {
      {"CV equal window above Init E",
       [](CParam32D& p) { p.m_highE = p.m_lowE = 0.5f; },
       [](const CParam32D& p) {
         // Init E is still its default 0, so the collapsed window at 0.5 is opened by pulling the
         // low end down to it; the sweep then starts upwards, polarity 1.
         EXPECT_FLOAT_EQ(p.m_lowE, 0.0f);
         EXPECT_FLOAT_EQ(p.m_highE, 0.5f);
         EXPECT_EQ(p.m_initPolarity, 1.0f);
       },
       {}},
      {"CV equal window below Init E",
       [](CParam32D& p) { p.m_highE = p.m_lowE = -0.5f; },
       [](const CParam32D& p) {
         EXPECT_FLOAT_EQ(p.m_highE, 0.0f);
         EXPECT_FLOAT_EQ(p.m_lowE, -0.5f);
         EXPECT_EQ(p.m_initPolarity, 0.0f);
       },
       {}},
      {"CV final E near the turning end drops a segment",
       [](CParam32D& p) {
         p.m_highE = 0.5f;
         p.m_lowE = -0.5f;
         p.m_initE = 0.5f;
         p.m_finalEEnabled = 1;
         // Starting at the high end, the first segment already finishes at -0.5, only 5 mV from
         // this final E. The default two segments therefore shrink to one and the separate final E
         // is switched off.
         p.m_finalE = -0.495f;
       },
       [](const CParam32D& p) {
         EXPECT_EQ(p.m_segments, 1.0f);
         EXPECT_EQ(p.m_sweepSegments, 1.0f);
         EXPECT_EQ(p.m_finalEEnabled, 0);
       },
       {}},
      {"CV swap without electrode 2",
       [](CParam32D& p) { p.m_swapElectrodes = 1; },
       [](const CParam32D& p) { EXPECT_EQ(p.m_swapElectrodes, 0); },
       {"Electrode swap only works for two channel measurements."}},
      {"square wave generator's levels from its Step Ei and Step Ef, whatever window was left",
       [](CParam32D& p) {
         p.m_technique = kTechSwg;
         // Final E lies above Init E, so polarity must flip from the 0 set below to 1, and the
         // leftover 0.8 and -0.2 limits must be replaced.
         p.m_initE = 0.0f, p.m_finalE = 0.5f;
         p.m_highE = 0.8f, p.m_lowE = -0.2f;
         p.m_initPolarity = 0;
       },
       [](const CParam32D& p) {
         EXPECT_FLOAT_EQ(p.m_highE, 0.5f);
         EXPECT_FLOAT_EQ(p.m_lowE, 0.0f);
         EXPECT_EQ(p.m_initPolarity, 1.0f);
       },
       {}},
      {"LSV window from Init and Final E",
       [](CParam32D& p) {
         p.m_technique = 1;
         p.m_initE = 0.2f;
         p.m_finalE = -0.3f;
       },
       [](const CParam32D& p) {
         EXPECT_FLOAT_EQ(p.m_highE, 0.2f);
         EXPECT_FLOAT_EQ(p.m_lowE, -0.3f);
         EXPECT_EQ(p.m_initPolarity, 0.0f);
       },
       {}},
      {"IMP galvanostatic limit",
       [](CParam32D& p) {
         p.m_technique = 14;
         p.m_impMode = 2;
         p.m_highFreq = 100000;
         // Once the top is cut to 10000 Hz this lower limit would lie above it, so it drops to a
         // tenth of the new top, 1000 Hz, without a second warning.
         p.m_lowFreq = 50000;
       },
       [](const CParam32D& p) {
         EXPECT_EQ(p.m_highFreq, 10000.0f);
         EXPECT_EQ(p.m_lowFreq, 1000.0f);
       },
       {"The max freq for galvanostatic impedance is 10000 Hz. Automatically changed to 10000 Hz."}},
      {"IMP FT limit",
       [](CParam32D& p) {
         p.m_technique = 14;
         p.m_highFreq = 1000000;
       },
       [](const CParam32D& p) { EXPECT_EQ(p.m_highFreq, 100000.0f); },
       {"The max freq for FT impedance is 100000 Hz. Automatically changed to 100000 Hz."}},
      {"IMP equal frequencies",
       [](CParam32D& p) {
         p.m_technique = 14;
         // Equal limits leave no range to scan, so the upper one is raised tenfold, from 5 to 50
         // Hz.
         p.m_highFreq = p.m_lowFreq = 5;
       },
       [](const CParam32D& p) { EXPECT_EQ(p.m_highFreq, 50.0f); },
       {}},
      {"IMPT averaged cycles",
       [](CParam32D& p) {
         p.m_technique = 17;
         p.m_freq = 1;
         p.m_impCycles[5] = 10;
         // Ten cycles at 1 Hz take 10 s, so a 5 s interval cannot hold them and is stretched to
         // 10.
         p.m_si = 5;
       },
       [](const CParam32D& p) { EXPECT_EQ(p.m_si, 10.0f); },
       {}},
      {"SECM increments at most 512 per line",
       [](CParam32D& p) {
         p.m_technique = 23;
         p.m_xDist = 2000;
         p.m_yDist = 0;
         // 2000 / 1 would give 2000 increments; 2000 / 512 is about 3.9, so the increment becomes
         // 4. That change is silent, and the expected warning comes from the zero Y distance.
         p.m_incrDist = 1;
       },
       [](const CParam32D& p) { EXPECT_EQ(p.m_incrDist, 4.0f); },
       {"Minimum 2 points needed for Y direction.\nPlease readjust distance or increment."}},
      {"SECM zero increment ends",
       [](CParam32D& p) {
         p.m_technique = 23;
         p.m_xDist = p.m_yDist = 100;
         // The increment is a divisor for the point count, so this row also proves that
         // ReadjustParameters returns on zero and leaves it alone.
         p.m_incrDist = 0;
       },
       [](const CParam32D& p) { EXPECT_EQ(p.m_incrDist, 0.0f); },
       {}},
      {"PSC zero distance",
       [](CParam32D& p) {
         p.m_technique = 25;
         p.m_xDist = 0;
       },
       [](const CParam32D& p) { EXPECT_EQ(p.m_xDist, 1.0f); },
       {"Distance can not be zero.\nPlease readjust distance."}},
      {"SECM potentiometry has no second channel",
       [](CParam32D& p) {
         p.m_technique = 23;
         // A valid distance and increment keep the scan-size warnings out, so the second channel
         // message is the only one expected.
         p.m_xDist = p.m_yDist = 100;
         p.m_incrDist = 1;
         p.m_secmMode = 1;
         p.m_i2On = 1;
       },
       [](const CParam32D& p) { EXPECT_EQ(p.m_i2On, 0); },
       {"No 2nd channel available for potentiometric mode."}},
      {"DPV pulse timing",
       [](CParam32D& p) {
         p.m_technique = 6;
         p.m_period = 0.1f;
         p.m_pulseWidth = 0.08f;
         p.m_sampleWidth = 0.05f;
       },
       [](const CParam32D& p) {
         // Pulse width is capped at half the period, 0.1 / 2 = 0.05. The sample width is then
         // capped at half the corrected pulse, 0.025; half the original 0.08 would have given
         // 0.04.
         EXPECT_FLOAT_EQ(p.m_pulseWidth, 0.05f);
         EXPECT_FLOAT_EQ(p.m_sampleWidth, 0.025f);
       },
       {}},
  };
  for (const auto& c : cases) {
    // A new host for each row keeps boxes and beeps from earlier rows out of the counts below.
    platform::ScopedHeadlessHost host;
    CParam32D p;
    c.set(p);
    p.ReadjustParameters();
    // Adds the row name to failures raised inside the check lambda, which would otherwise show
    // only a line number.
    SCOPED_TRACE(c.name);
    c.check(p);
    std::vector<std::string> shown;
    for (const auto& b : host->boxes) {
      shown.push_back(b.spec.text);
      EXPECT_EQ(b.spec.caption, "Warning");
      EXPECT_EQ(b.spec.icon, platform::Icon::Warning);
    }
    EXPECT_EQ(shown, c.warnings);
    EXPECT_EQ(host->beeps.size(), c.warnings.size());
  }
}

TEST(ParamRecord, SstepLimitsCyclesToArrayLength) {
  platform::ScopedHeadlessHost host;
  // The point limit is global, so it is saved here and put back at the end to keep the small value
  // from reaching other tests. EXPECT does not leave the function on a mismatch, so the restore
  // still runs.
  const std::int32_t keep = g_maxPoints;
  g_maxPoints = 1000;
  CParam32D p;
  p.m_technique = 31;
  for (int i = 0; i < 6; ++i) {
    p.m_stepTime[i] = 1;
    p.m_stepRate[i] = 0.5f;
  }
  p.m_segments = 1000;
  p.ReadjustParameters();
  // 1000 points / 3 per cycle, rounded down.
  EXPECT_EQ(p.m_segments, 333.0f);  // three sampled steps
  g_maxPoints = keep;
}

TEST(ParamRecord, SensitivitySnap) {
  struct Case {
    int technique;
    int indexIn;
    float in, out;
    int index;
  };
  // Snapping goes up to the next decade and sets the matching index, value = 10^-(index + 1). A
  // slight excess is tolerated: 1.0005e-6 stays at 1e-6, 1.002e-6 becomes 1e-5. Values above 0.1
  // are capped there, while 0 and 5e-14 keep both fields. With technique 5, index 13 is kept and
  // forces 1e-7 whatever the input.
  for (auto c : std::vector<Case>{{0, 4, 1e-6f, 1e-6f, 5},
                                  {0, 4, 1.0005e-6f, 1e-6f, 5},
                                  {0, 4, 1.002e-6f, 1e-5f, 4},
                                  {0, 4, 2e-6f, 1e-5f, 4},
                                  {0, 7, 5e-14f, 5e-14f, 7},
                                  {0, 3, 0.0f, 0.0f, 3},
                                  {0, 4, 0.5f, 0.1f, 0},
                                  {5, 13, 1e-3f, 1e-7f, 13},
                                  {5, 4, 1e-7f, 1e-7f, 6}}) {
    CParam32D p;
    p.m_technique = c.technique;
    p.m_sensIndex = c.indexIn;
    p.m_sensitivity = c.in;
    p.SnapSensitivity();
    EXPECT_FLOAT_EQ(p.m_sensitivity, c.out) << c.in;
    EXPECT_EQ(p.m_sensIndex, c.index) << c.in;
  }
  CParam32C older;
  older.m_sensitivity = 2e-6f;
  older.SnapSensitivity();
  EXPECT_EQ(older.m_sensIndex, 4);
  EXPECT_FLOAT_EQ(older.m_sensitivity, 1e-5f);
}

TEST(ParamRecord, OlderLayoutRules) {
  platform::ScopedHeadlessHost host;
  CParam32C p;
  p.m_technique = 14;
  p.m_impMode = 2;
  p.m_highFreq = 5000;
  p.m_lowFreq = 10;
  p.ReadjustParameters();
  // CParam32C caps galvanostatic impedance at 1000 Hz, against 10000 Hz in CParam32D. The lower
  // limit of 10 Hz is already below the cap and stays.
  EXPECT_EQ(p.m_highFreq, 1000.0f);
  EXPECT_EQ(p.m_lowFreq, 10.0f);
  // ASSERT stops the test here if no box was shown, since indexing boxes[0] on an empty list would
  // be undefined.
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text,
            "The max freq for galvanostatic impedance is 1000 Hz. Automatically changed to 1000 Hz.");
  EXPECT_STREQ(p.WarningText(5), "");
  EXPECT_STREQ(p.WarningText(17), "");

  CParam32C cv;
  cv.m_e2Scan = 1;
  cv.m_scanRate = 500;
  cv.ReadjustParameters();
  EXPECT_EQ(cv.m_scanRate, 100.0f);
  // The host still holds the box from the first record, so the newest text is read instead of the
  // first entry.
  EXPECT_EQ(host->LastBoxText(), "Maximum 100 V/s for two channel measurements. Automatically changed to 100 V/s.");
}

}  // namespace
