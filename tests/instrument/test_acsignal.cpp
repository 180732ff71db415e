// The sine services of the runner: generator words, sampling-clock divider,
// amplitude ranges, quarter sums and phasors, the line pick, the sensitivity,
// filter and signal-gain choice by frequency; the lock-in read-back against the
// simulated instrument.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "instrument/acsignal.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "sim_fixture.h"

namespace {

TEST(SineGenerator, WordsAndProducedFrequencyAcrossTheBands) {
  struct Case {
    float amplitude, freq;
    int outputRange, amplitudeWord, divider, stage2, stage2Word;
  } cases[] = {
      {0.005f, 100, 0, 289, 10, 0, 0},        // 100 Hz exactly takes the 5 MHz clock
      {0.005f, 10000, 1, 28, 1, 0, 0},        // no tenfold amplitude from 10 kHz
      {0.005f, 100.001f, 0, 289, 1, 0, 0},
      {0.1f, 1000, 1, 579, 1, 0, 0},          // 0.1 V is held slightly above 0.1
      {0.05f, 10, 0, 2895, 100, 0, 0},
      {0.05f, 1, 0, 2895, 250, 1, 252},
      {0.05f, 0.1f, 0, 2895, 250, 1, 252},    // 0.1 Hz is held slightly above 0.1
      {0.05f, 0.05f, 0, 2895, 250, 1, 216},
      {0.05f, 0.01f, 0, 2895, 250, 1, 56},    // 0.01 Hz is held slightly below 0.01
      {0.05f, 0.001f, 0, 2895, 250, 1, 56},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amplitude << " V " << c.freq << " Hz");
    ac::SineWords w;
    const float produced = ac::SineGenerator(c.amplitude, c.freq, &w);
    EXPECT_EQ(w.outputRange, c.outputRange);
    EXPECT_EQ(w.amplitude, c.amplitudeWord);
    EXPECT_EQ(w.divider, c.divider);
    EXPECT_EQ(w.stage2, c.stage2);
    EXPECT_EQ(w.stage2Word, c.stage2Word);
    // At most one step below the request, at most 0.001 step above it.
    double clock = 50e6 / c.divider;
    if (c.stage2) clock /= 256 - c.stage2Word;
    const double step = clock / 268435456.0;
    EXPECT_LE(produced, c.freq + 0.0011 * step);
    EXPECT_GE(produced, c.freq - 1.0001 * step);
    EXPECT_EQ(w.freqLow + 16384 * w.freqHigh, static_cast<int>(c.freq / step + 0.001));
  }
  ac::SineWords w;
  EXPECT_NEAR(ac::SineGenerator(0.01f, 1000, &w), 999.87, 0.005);
  EXPECT_EQ(w.freqLow, 5368);
  EXPECT_EQ(w.freqHigh, 0);
}

TEST(SineGenerator, ClockDividerHoldsTheNearestWholeNumberOfCycles) {
  // 1 MHz at divider 50 holds 2048 cycles exactly; later exact dividers do not replace it.
  EXPECT_EQ(ac::BestClockDivider(1e6f, 50), 50);
  EXPECT_EQ(ac::BestClockDivider(1e6f, 255), 0);
  // No record holds a whole cycle of 1 Hz: the longest record wins.
  EXPECT_EQ(ac::BestClockDivider(1.0f, 50), 254);
  // 762.939453125 Hz: 2 cycles in the record of divider 64, the first exact one.
  EXPECT_EQ(ac::BestClockDivider(762.939453125f, 50), 64);
  const ac::ClockChoice c = ac::ChooseClockDivider(762.939453125f, 50);
  EXPECT_FLOAT_EQ(c.ratio, 1);
  EXPECT_FLOAT_EQ(c.cycles, 2);
  EXPECT_NEAR(c.recordSeconds, 2048 * 64 / 50e6, 1e-9);
  // Every divider's ratio is no closer to 1 than the winner's.
  for (float f : {96679.68f, 12345.0f, 250.0f, 97.65625f}) {
    const ac::ClockChoice best = ac::ChooseClockDivider(f, 80);
    for (int d = 81; d < 255; ++d) {
      const ac::ClockChoice one = ac::ChooseClockDivider(f, d);
      if (one.divider == d) {
        EXPECT_GE(std::fabs(one.ratio - 1), std::fabs(best.ratio - 1)) << f << " " << d;
      }
    }
  }
}

TEST(SineGenerator, AmplitudeRangesAndCalibration) {
  struct Case {
    float amplitude;
    int range;
    float voltsPerCount;
  } cases[] = {
      {3.2767f, 0, 0.0002f},  {3.0f, 1, 0.0001f},   {0.58f, 2, 0.65535f / 32768},
      {0.089f, 2, 0.65535f / 32768}, {0.045f, 3, 0.1f / 32768}, {0.01f, 4, 0.05f / 32768},
      {0.0089f, 5, 0.01f / 32768},   {0.0f, 5, 0.01f / 32768},
  };
  for (const auto& c : cases) {
    float cal[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const ac::AmplitudeRange r = ac::AcAmplitudeRange(c.amplitude, cal);
    EXPECT_EQ(r.range, c.range) << c.amplitude;
    EXPECT_FLOAT_EQ(r.voltsPerCount, c.voltsPerCount) << c.amplitude;
  }
  float cal[8] = {1, 1.2f, 0.9f, 1.1f, 0.5f, 1, 1, 1};
  ac::AcAmplitudeRange(0.1f, cal);
  EXPECT_EQ(cal[1], 1.0f);  // out of 0.9-1.1: reset in the table
  EXPECT_FLOAT_EQ(ac::AcAmplitudeRange(0.05f, cal).voltsPerCount, 0.9f * 0.1f / 32768);
  EXPECT_FLOAT_EQ(ac::AcAmplitudeRange(0.02f, cal).voltsPerCount, 1.1f * 0.05f / 32768);
  ac::AcAmplitudeRange(0.001f, cal);
  EXPECT_EQ(cal[4], 1.0f);
}

TEST(LockIn, QuarterSumsAndTheirPhasors) {
  const float n = 10, per = 1024, zero = 32768 * n * per;
  const float fs = 10;
  auto q = [&](float offsetCodes) { return ac::QuarterValue(zero + offsetCodes * n * per, n, per, fs); };
  // A flat 0 V signal, and any constant level, give no component.
  ac::Phasor p = ac::QuarterPhasor(q(0), q(0), q(0), q(0));
  EXPECT_EQ(p.re, 0);
  EXPECT_EQ(p.im, 0);
  p = ac::QuarterPhasor(q(500), q(500), q(500), q(500));
  EXPECT_EQ(p.re, 0);
  EXPECT_EQ(p.im, 0);
  // First half up, second half down: in-phase only; first and last quarter up: quadrature only.
  p = ac::QuarterPhasor(q(100), q(100), q(-100), q(-100));
  EXPECT_GT(p.re, 0);
  EXPECT_FLOAT_EQ(p.im, 0);
  EXPECT_FLOAT_EQ(p.re, 4 * 100 * fs / 32768 / 4);
  p = ac::QuarterPhasor(q(100), q(-100), q(-100), q(100));
  EXPECT_FLOAT_EQ(p.re, 0);
  EXPECT_GT(p.im, 0);
  // A sum over no period is no value.
  EXPECT_EQ(ac::QuarterValue(zero, 0, per, fs), 0);
  EXPECT_EQ(ac::QuarterValue(zero, n, 0, fs), 0);
}

TEST(SpectralLines, PickAndLineIndexStayInsideTheRecord) {
  std::vector<float> re(16, 0), im(16, 0);
  re[4] = 3, im[5] = 2, re[6] = 1;
  float r = -1, i = -1;
  EXPECT_TRUE(ac::PickMaxMagnitudeOf3(re.data(), im.data(), 16, 5, &r, &i));
  EXPECT_EQ(r, 3);
  EXPECT_EQ(i, 0);
  im[5] = 3;  // a tie for the largest leaves the output as it was
  r = i = -1;
  EXPECT_FALSE(ac::PickMaxMagnitudeOf3(re.data(), im.data(), 16, 5, &r, &i));
  EXPECT_EQ(r, -1);
  EXPECT_FALSE(ac::PickMaxMagnitudeOf3(re.data(), im.data(), 16, 0, &r, &i));
  EXPECT_FALSE(ac::PickMaxMagnitudeOf3(re.data(), im.data(), 16, 15, &r, &i));
  struct Case {
    float f, dt;
    int n, line;
    bool aliased;
  } cases[] = {
      {100000, 1e-6f, 2048, 205, false},      // 204.8 cycles in the record
      {500000, 1e-6f, 2048, 1024, true},      // half the rate counts as aliased
      {600000, 1e-6f, 2048, 819, true},       // the rate minus the frequency
      {1.5e6f, 1e-6f, 2048, 1024, true},      // doubled rate: (2 MHz - 1.5 MHz) x 2
      {2.5e6f, 1e-6f, 2048, 1024, false},     // fourfold: folded back into the record
      {3.3e6f, 1e-6f, 2048, 614, false},
      {1e-3f, 1e-6f, 2048, -1, false},        // no line but DC
  };
  for (const auto& c : cases) {
    const ac::Line l = ac::SpectralLine(c.f, c.dt, c.n);
    EXPECT_EQ(l.index, c.line) << c.f;
    if (l.index >= 0) {
      EXPECT_EQ(l.aliased, c.aliased) << c.f;
      EXPECT_GE(l.index - 1, 0);
      EXPECT_LT(l.index + 1, c.n);
    }
  }
}

// A record under a sine stays within its own envelope whatever its amplitude, offset, noise
// or harmonics. A sample whose byte was garbled on the way (a sum of 63 converter readings: the
// middle byte moves the mean by up to 1036 codes, the high byte by up to 265,000) is found when
// it lands far outside; one that lands inside (a low byte, or a middle byte under a large sine)
// is a believable value and is not.
TEST(RecordEnvelope, AGarbledSampleLiesFarOutsideAndAGoodRecordHasNone) {
  constexpr int kN = 2048;
  std::uint32_t seed = 99;
  auto gauss = [&] {  // sum of uniforms: near enough to a normal deviate of unit spread
    double s = 0;
    for (int k = 0; k < 12; ++k) seed = seed * 1664525u + 1013904223u, s += (seed >> 8) / 16777216.0;
    return s - 6;
  };
  // Codes (means of 63 readings) of a sine of `amplitude` codes on 32768 + offset, with noise.
  auto record = [&](double amplitude, double offset, double noise, double harmonic) {
    std::vector<float> v(kN);
    for (int j = 0; j < kN; ++j) {
      const double th = 2 * M_PI * 37.3 * j / kN;
      v[j] = static_cast<float>(
          std::round((32768 + offset + amplitude * std::sin(th) + harmonic * std::sin(3 * th) + noise * gauss()) * 63) /
          63);
    }
    return v;
  };
  // The sample's 3-byte sum with byte `byte` xor `mask`.
  auto garble = [](std::vector<float>& v, int j, int byte, int mask) {
    auto sum = static_cast<std::uint32_t>(std::lround(v[j] * 63));
    sum ^= static_cast<std::uint32_t>(mask) << (8 * byte);
    v[j] = static_cast<float>(sum / 63.0);
  };
  struct Case {
    const char* what;
    std::vector<float> v;
    int at, byte, mask;  // the garbled sample (-1 none) and its byte
    bool found;
  } cases[] = {
      {"small sine, middle byte", record(80, 0, 0.3, 0), 700, 1, 0x80, true},
      {"large sine, high byte", record(1300, 200, 2, 0), 3, 2, 0x10, true},
      {"noise alone, middle byte", record(0, 0, 20, 0), 900, 1, 0x40, true},
      {"large sine, middle byte (believable)", record(1300, -500, 2, 0), 1500, 1, 0x80, false},
      {"small sine, low byte (believable)", record(80, 0, 0.3, 0), 700, 0, 0x40, false},
      {"clean small sine", record(80, 0, 0.3, 0), -1, 0, 0, false},
      {"clean sine with a third harmonic", record(1000, 300, 3, 250), -1, 0, 0, false},
      {"clean noise alone", record(0, 0, 20, 0), -1, 0, 0, false},
      {"a record that does not move", record(0, 0, 0, 0), -1, 0, 0, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.at >= 0) garble(c.v, c.at, c.byte, c.mask);
    EXPECT_EQ(ac::FirstOutsideEnvelope(c.v.data(), kN, 16.0f), c.found ? c.at : -1);
  }
}

TEST(FrequencySettings, SensitivityMappingsKeepRangePlusStagesTheIndex) {
  struct Case {
    int index;
    float f;
    int accessory;
    bool ft;
    int range, word;
    float scale;
  } cases[] = {
      {0, 1000, 0, false, 0, 0, 1},
      {0, 1000, 3, false, 0, 0, 0.2f},        // the booster's index 0
      {1, 1000, 3, false, 0, 64, 0.02f},      // and index 1 on range 0 with one stage
      {5, 1000, 3, false, 4, 4, 1e-5f},       // others one range lower (5 is on its own range at 1 kHz)
      {12, 50, 0, false, 9, 121, 1e-12f},
      {12, 50, 0, true, 9, 121, 1e-12f},
      {3, 100000, 0, false, 3, 3, 1e-3f},      // the second row: 3 on its own range
      {3, 200000, 0, false, 2, 32 + 2, 1e-3f},
      {7, 200000, 0, false, 4, 112 + 4, 1e-7f},
      {9, 1000, 22, false, 6, 112 + 6, 1e-9f}, // the module is left as it was
      {9, 50, 22, false, 3, 64 + 3, 1e-9f},    // range 8 with a stage: the module, then range 3
      {3, 20000, 0, true, 2, 32 + 2, 1e-3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " at " << c.f << " Hz, accessory " << c.accessory);
    const float scale = c.index == 0 ? 1.0f : std::pow(10.0f, -static_cast<float>(c.index));
    const ac::SensitivityMap m = c.ft ? ac::MapFtSensitivity(c.index, c.f, c.accessory, scale)
                                      : ac::MapSensitivity(c.index, c.f, c.accessory, scale);
    EXPECT_EQ(m.range, c.range);
    EXPECT_EQ(m.word, c.word);
    EXPECT_FLOAT_EQ(m.scale, c.scale);
  }
  ac::SensitivityMap m = ac::MapSensitivity(9, 50, 22, 1e-9f);
  EXPECT_TRUE(m.selectModule);
  EXPECT_EQ(m.moduleRange, 0);
  m = ac::MapSensitivity(9, 1000, 22, 1e-9f);
  EXPECT_FALSE(m.selectModule || m.releaseModule);
  EXPECT_TRUE(ac::MapSensitivity(5, 1000, 22, 1e-5f).releaseModule);
}

TEST(FrequencySettings, FilterCodesWaitsAndSignalGains) {
  struct F {
    float f;
    int range, code;
    unsigned wait;
  } filters[] = {{0.000005f, 3, 0, 5}, {0.0005f, 0, 6, 5}, {0.0005f, 6, 5, 300}, {1000, 2, 3, 5}, {0.00005f, 6, 6, 3000}, {0.005f, 5, 5, 30}};
  for (const auto& c : filters) {
    const ac::FilterChoice fc = ac::FilterForFrequency(c.f, c.range);
    EXPECT_EQ(fc.code, c.code) << c.f << " " << c.range;
    EXPECT_EQ(fc.waitMs, c.wait) << c.f << " " << c.range;
  }
  EXPECT_EQ(ac::RcFilterCodeForRange(-1, 3), 1);
  EXPECT_EQ(ac::RcFilterCodeForRange(1, 0), 6);
  EXPECT_EQ(ac::RcFilterCodeForRange(0, 5), 0);
  struct G {
    float amplitude, f;
    int mode;
    float factor;
    int a, b;
  } gains[] = {
      {0.001f, 200000, 1, 10, 1, 0},  {0.05f, 200000, 1, 1, 0, 0},   {0.001f, 50000, 1, 100, 1, 1},
      {0.005f, 50000, 1, 10, 1, 0},   {0.05f, 50000, 1, 10, 0, 1},   {0.005f, 1000, 0, 10, 0, 1},
      {0.005f, 1000, 1, 100, 1, 1},   {0.2f, 10, 1, 1, 0, 0},
  };
  for (const auto& c : gains) {
    const ac::SignalGain g = ac::AcSignalGain(c.amplitude, c.f, c.mode);
    EXPECT_EQ(g.factor, c.factor) << c.amplitude << " " << c.f << " " << c.mode;
    EXPECT_EQ(g.a, c.a);
    EXPECT_EQ(g.b, c.b);
  }
}

// ---------------------------------------------------------------- the lock-in read-back

// A test's reply to command 54: the bytes it holds, sent when the command comes.
std::vector<std::uint8_t> g_reply;
void ReplyStream(qevsim::Instrument& in, const qevsim::Packet&) { in.Send(g_reply.data(), static_cast<int>(g_reply.size())); }

void Put(std::vector<std::uint8_t>& b, std::uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

class LockInTest : public RunnerSimTest {
 protected:
  void SetUp() override {
    RunnerSimTest::SetUp();
    kept_ = qevsim::StreamFor(54);
    qevsim::RegisterStream(54, &ReplyStream);
    Start();
    r_.m_wStartA = 1024;  // readings per quarter
    r_.SetAdcRanges(1, 1);
  }
  void TearDown() override {
    qevsim::RegisterStream(54, kept_);
    RunnerSimTest::TearDown();
  }
  qevsim::StreamFn kept_ = nullptr;
  // A block of four quarter sums over `periods` periods, each `codes` off zero, and the extremes.
  static void Block(std::vector<std::uint8_t>& b, const int codes[4], float periods, bool extremes) {
    for (int k = 0; k < 4; ++k) Put(b, static_cast<std::uint64_t>((32768.0 + codes[k]) * periods * 1024), 5);
    if (extremes) Put(b, 65535, 2), Put(b, 0, 2);
  }
  CRun r_{control_};
};

TEST_F(LockInTest, BothChannelsAndTheExtremes) {
  const int ch1[4] = {100, 100, -100, -100}, ch2[4] = {50, -50, -50, 50};
  g_reply.clear();
  Block(g_reply, ch1, 3, true);
  Block(g_reply, ch2, 3, false);
  r_.ReadLockInSums(nullptr, 54, 3);
  ASSERT_EQ(r_.m_abortState, 0);
  EXPECT_FLOAT_EQ(r_.m_lockInReal1, 4 * 100 * 10.0f / 32768 / 4);
  EXPECT_FLOAT_EQ(r_.m_lockInImag1, 0);
  EXPECT_FLOAT_EQ(r_.m_lockInReal2, 0);
  EXPECT_FLOAT_EQ(r_.m_lockInImag2, 4 * 50 * 10.0f / 32768 / 4);
  EXPECT_FLOAT_EQ(r_.m_lockInMax1, 32767.0f / 32768 * 10);
  EXPECT_FLOAT_EQ(r_.m_lockInMin1, -10);
  // Channel 1 alone, without the gain correction: twice the components with gain 2.
  r_.m_adcScale1 = 2;
  r_.ReadLockInSums(nullptr, 54, 3);
  ASSERT_EQ(r_.m_abortState, 0);
  const float withGain = r_.m_lockInReal1;
  g_reply.clear();
  Block(g_reply, ch1, 3, true);
  r_.ReadLockInChannel1(nullptr, 54, 3);
  ASSERT_EQ(r_.m_abortState, 0);
  EXPECT_FLOAT_EQ(r_.m_lockInReal1, 2 * withGain);
}

// A stop before the first byte changes nothing; an instrument that falls silent
// before the channel-2 block ends the measurement (bounded) with channel 1 kept;
// a measurement over no period is never asked for, and the run ends with a run error
// that says why (before, it ended as if stopped, and said nothing).
TEST_F(LockInTest, StopSilenceAndNoPeriodLeaveTheFieldsThatDidNotArrive) {
  const int ch1[4] = {100, 100, -100, -100};
  r_.m_lockInReal1 = r_.m_lockInReal2 = 7;
  g_reply.clear();
  control_.stopRequested = 1;
  r_.ReadLockInSums(nullptr, 54, 1);
  control_.stopRequested = 0;
  EXPECT_EQ(r_.m_abortState, 1);
  EXPECT_EQ(r_.m_lockInReal1, 7);
  r_.m_abortState = 0;
  r_.m_replyTimeoutMs = 300;
  Block(g_reply, ch1, 1, true);
  r_.ReadLockInSums(nullptr, 54, 1);
  EXPECT_TRUE(r_.RunFailed());  // a failed link, not a stop
  EXPECT_EQ(r_.m_abortState, 0);
  EXPECT_GT(r_.m_lockInReal1, 0);
  EXPECT_EQ(r_.m_lockInReal2, 7);
  const auto packets = sim_->Packets().size();
  r_.m_abortState = 0;
  r_.m_outcome.Reset();
  r_.ReadLockInSums(nullptr, 54, 0);
  EXPECT_TRUE(r_.Ended());
  EXPECT_EQ(r_.m_lastRunError, kRunErrorNoLockInPeriod);
  EXPECT_NE(CRun::RunErrorText(kRunErrorNoLockInPeriod).find("no period of the signal"), std::string::npos);
  EXPECT_EQ(sim_->Packets().size(), packets);  // nothing sent
}

}  // namespace
