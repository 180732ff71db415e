// One byte lost from the stream of a noisy signal: the run says "Link failed." and keeps the
// points that came whole before it, all but those the bytes' evidence cannot vouch for (at most
// max(10 %, 24) of them), each the clean run's. A rough start is no evidence of a loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "base/techname.h"
#include "instrument/run.h"
#include "instrument/wire.h"

namespace {

class NoisyLossTest : public AcqTest {
 protected:
  struct Loss {
    const char* what;
    int start;  // the command that starts the stream: the byte is counted from it
    void (*load)(CRun&);
    double noise;   // A (full scale: 1e-4 A at sens 1e-5)
    unsigned seed;  // of the simulator's noise
    double share;   // where among the points the one that holds the lost byte lies
  };
  static void Cyclic(CRun& r) {
    Common(r, kTechCv);
    r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_scanRate = 0.5f;
    r.m_sampleInterval = 0.001f, r.m_segments = 2;
  }
  static void Linear(CRun& r) {
    Common(r, kTechLsv);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_scanRate = 0.2f, r.m_sampleInterval = 0.0005f, r.m_segments = 1;
  }
  static void DifferentialPulse(CRun& r) {
    Common(r, kTechDpv);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_incrE = 0.004f, r.m_amplitude = 0.05f;
    r.m_pulseWidth = 0.05f, r.m_sampleWidth = 0.0167f, r.m_period = 0.2f;
  }
  static void FourierAcv(CRun& r) {
    Common(r, kTechFtacv);
    r.m_initE = 0.05f, r.m_finalE = 0.45f, r.m_freq = 20, r.m_amplitude = 0.05f, r.m_segments = 2;
    r.m_tolerance = 8192, r.m_runTime = 32;
  }
  // Multi-current steps as a new document sets them: every point the same potential.
  static void MultiCurrent(CRun& r) {
    Common(r, kTechIstep);
    r.m_stepE[0] = 0.0f, r.m_stepTime[0] = 10.0f, r.m_segments = 1, r.m_sampleInterval = 0.002f;
    r.m_highE = 1.0f, r.m_lowE = -1.0f;
  }
  static void Amperometric(CRun& r) {
    Common(r, kTechIt);
    r.m_initE = 0.0f, r.m_runTime = 2.0f, r.m_sampleInterval = 0.01f;
  }
  // The clean run of the seed and noise, then the same with the one byte lost: the points kept
  // against those whose bytes all came before it.
  void KeepsThePointsBefore(const Loss& c) {
    SCOPED_TRACE(c.what);
    std::vector<float> clean;
    long long streamed = 0;
    int size = 0, perPoint = 0;
    {
      Restart();
      qevsim::Options o{100.0};
      o.noise = c.noise, o.seed = c.seed;
      Start(o);
      CRun r(control_);
      c.load(r);
      ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
      ASSERT_TRUE(host_->boxes.empty()) << host_->LastBoxText() << " " << LinkFaultText();
      clean.assign(r.m_y, r.m_y + r.m_iNN);
      streamed = r.m_streamBytes, size = r.m_readingBytes, perPoint = r.m_readingsPerPoint;
    }
    ASSERT_GT(size, 1);
    // The second byte of the first reading of the point at the share of the points.
    const auto point = static_cast<long>(c.share * static_cast<double>(clean.size()));
    const long at = point * size * perPoint + 1;
    ASSERT_LT(at, streamed);
    Restart();
    qevsim::Options o{100.0};
    o.noise = c.noise, o.seed = c.seed, o.loseAfterCommand = c.start, o.loseAfterBytes = {at};
    Start(o);
    CRun r(control_);
    c.load(r);
    r.Run(nullptr);
    const std::string said = LinkFaultText();
    EXPECT_EQ(host_->LastBoxText(), "Link failed.") << said;
    // Nothing from the point that held the lost byte on; all but max(10 %, 24) of those before it.
    EXPECT_LE(r.m_iNN, point) << said;
    EXPECT_GE(r.m_iNN, point - std::max<long>(point / 10, 24)) << said;
    for (std::int32_t k = 0; k < r.m_iNN; ++k) {
      const float want = clean[static_cast<std::size_t>(k)];
      ASSERT_NEAR(r.m_y[k], want, 1e-3 * std::fabs(want) + 1e-12) << "point " << k << ": " << said;
    }
  }
};

// The cyclic voltammogram (Init E 0.5 V, High E 0.5 V, Low E 0 V, 0.5 V/s, two segments, 1 mV
// a point) of seed 1201 with a byte of point 901 of 1000 lost, at noise 0, 1, 10 and 25 % of full
// scale. Before, the noisy runs kept 2, 3 and none of the 900: the cut followed the first reading
// whose bytes looked out of order on a rough signal, near its start.
TEST_F(NoisyLossTest, OneByteLostFromACyclicVoltammogramKeepsThePointsBeforeIt) {
  for (const double noise : {0.0, 1e-6, 1e-5, 2.5e-5})
    KeepsThePointsBefore({"cv", wire::kStartSweep, Cyclic, noise, 1201, 0.9});
}

// Other techniques whose streams place a loss, at 10 % of full scale, the byte at 90 % of the
// data: the sweep's 4-byte sums (a reading the converter cannot give ends it), the pulses' sums
// in turn with their base, the amperometric readings a point; the FT A.C. voltammogram's count
// that ends one byte short. Before: 76 of 450, 3 of 112, none of 180 and none of 7372 kept (the
// byte that came of the last reading went uncounted, so the count looked whole).
TEST_F(NoisyLossTest, OneByteLostLateFromANoisyStreamKeepsThePointsBeforeIt) {
  const Loss cases[] = {{"lsv, 4-byte sums", wire::kStartSweep, Linear, 1e-5, 1301, 0.9},
                        {"dpv", wire::kStartPulse, DifferentialPulse, 1e-5, 1302, 0.9},
                        {"i-t", wire::kStartAmperometric, Amperometric, 1e-5, 1303, 0.9},
                        {"ftacv, a count one byte short", wire::kStartFtAcv, FourierAcv, 1e-5, 1304, 0.9}};
  for (const Loss& c : cases) KeepsThePointsBefore(c);
}

// Quiet streams, whose readings repeat their bytes: the multi-current steps of a new document (the
// same 4-byte sum at every point) with a byte of point 2001 of 5000 lost, and the flat start of a
// linear sweep without noise. The bytes lost move the bytes the readings repeat: no point before
// that is in doubt. Before, no point was kept ("not known to line up from reading 1").
TEST_F(NoisyLossTest, OneByteLostFromAQuietStreamKeepsThePointsBeforeIt) {
  const Loss cases[] = {{"istep", wire::kStartMultiCurrent, MultiCurrent, 1e-5, 1601, 0.4},
                        {"lsv, its flat start", wire::kStartSweep, Linear, 0, 1602, 0.08}};
  for (const Loss& c : cases) KeepsThePointsBefore(c);
}

// An amperometric i-t run (seed 1601, 25 % of full scale, 200 readings) with the first byte of
// reading 191 lost: too late for the stream's own readings to show it, so the readings after the
// stop (a tail one byte short of whole readings) are framed on from them. How many bytes come
// after the stop follows when the stop reaches the instrument: held after the one byte that must
// come (the 200th reading is whole only once the 201st was sent), and not held, the run keeps the
// same points, each the clean run's. Before, a tail too short to show the loss kept none of the
// 190 ("the place of the fault cannot be found").
TEST_F(NoisyLossTest, ALossLateInTheStreamKeepsTheSamePointsHoweverManyBytesComeAfterTheStop) {
  constexpr double kNoise = 2.5e-5;
  constexpr unsigned kSeed = 1601;
  constexpr long kReading = 190, kReadings = 200;
  std::vector<float> clean;
  {
    Restart();
    qevsim::Options o{100.0};
    o.noise = kNoise, o.seed = kSeed;
    Start(o);
    CRun r(control_);
    Amperometric(r);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_TRUE(host_->boxes.empty()) << host_->LastBoxText() << " " << LinkFaultText();
    ASSERT_EQ(r.m_readingBytes, 2);
    clean.assign(r.m_y, r.m_y + r.m_iNN);
  }
  ASSERT_EQ(clean.size(), static_cast<std::size_t>(kReadings));
  std::vector<std::int32_t> kept;
  for (const long tail : {1L, -1L}) {
    SCOPED_TRACE(testing::Message() << "tail " << tail);
    Restart();
    qevsim::Options o{100.0};
    o.noise = kNoise, o.seed = kSeed, o.loseAfterCommand = wire::kStartAmperometric;
    o.loseAfterBytes = {kReading * 2};
    // Once the stream's bytes sent (the lost one among them) reach the readings, the lost byte and
    // the tail, the instrument's clock stands until the stop comes.
    if (tail >= 0)
      o.hold = [this, from = -1L, limit = kReadings * 2 + 1 + tail]() mutable {
        if (from < 0) from = sim_->BytesSent();
        return sim_->BytesSent() - from >= limit;
      };
    Start(o);
    CRun r(control_);
    Amperometric(r);
    r.Run(nullptr);
    const std::string said = LinkFaultText();
    EXPECT_EQ(host_->LastBoxText(), "Link failed.") << said;
    if (tail >= 0) EXPECT_EQ(said.rfind(std::to_string(tail) + " bytes after the stop,", 0), 0u) << said;
    EXPECT_LE(r.m_iNN, kReading) << said;
    EXPECT_GE(r.m_iNN, kReading - std::max<long>(kReading / 10, 24)) << said;
    for (std::int32_t k = 0; k < r.m_iNN; ++k)
      ASSERT_NEAR(r.m_y[k], clean[static_cast<std::size_t>(k)], 1e-3 * std::fabs(clean[static_cast<std::size_t>(k)]) + 1e-12)
          << "point " << k + 1 << ": " << said;
    kept.push_back(r.m_iNN);
  }
  EXPECT_EQ(std::count(kept.begin(), kept.end(), kept.front()), static_cast<long>(kept.size()));
}

// Points of several readings whose stream cannot be framed (hydrodynamic modulation: two 5-byte
// sums and a status byte a point), one byte lost at either end of each sum of point 20 of 50 or at its
// status, at noise 0 and 25 % of full scale: the run says "Link failed." and keeps no point that differs from the
// clean run's. At 3.873 Hz each sum is of 64,000 readings, a multiple of 256: its low byte is 0, so
// a sum misframed by a lost byte passes for one (its top byte that 0) on every point after the
// loss. Before, the cut fell only at the point read just before the one where a fault showed, and
// a stream that ended one byte short kept every point read: 30 or 31 wrong points kept.
TEST_F(NoisyLossTest, OneByteLostAnywhereInAPointOfSeveralReadingsKeepsNoWrongPoint) {
  const auto load = [](CRun& r) {
    Common(r, kTechHmv);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_incrE = 0.01f;
    r.m_rotationRate = 2500, r.m_amplitude = 400, r.m_freq = 3.873f, r.m_segments = 1;
  };
  constexpr int kPointBytes = 11, kPoint = 19;
  for (const double noise : {0.0, 2.5e-5}) {
    std::vector<float> clean;
    {
      Restart();
      qevsim::Options o{100.0};
      o.noise = noise, o.seed = 1602;
      Start(o);
      CRun r(control_);
      load(r);
      ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
      ASSERT_TRUE(host_->boxes.empty()) << host_->LastBoxText() << " " << LinkFaultText();
      clean.assign(r.m_y, r.m_y + r.m_iNN);
    }
    ASSERT_EQ(clean.size(), 50u);
    // The first and last byte of each sum, and the status.
    for (const int place : {0, 4, 5, 9, 10}) {
      SCOPED_TRACE(testing::Message() << "noise " << noise << " A, byte " << place + 1 << " of point " << kPoint + 1);
      Restart();
      qevsim::Options o{100.0};
      o.noise = noise, o.seed = 1602, o.loseAfterCommand = wire::kStartHmv;
      o.loseAfterBytes = {kPoint * kPointBytes + place};
      Start(o);
      CRun r(control_);
      load(r);
      r.Run(nullptr);
      const std::string said = LinkFaultText();
      EXPECT_EQ(host_->LastBoxText(), "Link failed.") << said;
      EXPECT_LE(r.m_iNN, kPoint) << said;
      for (std::int32_t k = 0; k < r.m_iNN; ++k)
        ASSERT_NEAR(r.m_y[k], clean[static_cast<std::size_t>(k)],
                    1e-3 * std::fabs(clean[static_cast<std::size_t>(k)]) + 1e-12)
            << "point " << k + 1 << ": " << said;
    }
  }
}

// A clean chronoamperometry without noise whose second step holds the converter at its rail for
// a dozen readings and then falls steeply: readings that fit neither framing of what was learnt
// are no evidence of a move. Before, "Link failed." with 37 of the 2000 points kept ("the
// instrument's readings stopped lining up").
TEST_F(NoisyLossTest, AStepOffTheConvertersRailIsNoLoss) {
  StartQuiet();
  CRun r(control_);
  Common(r, kTechCa);
  r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_sampleInterval = 0.001f, r.m_segments = 2;
  r.m_pulseWidth = 1.0f;
  EXPECT_EQ(r.Run(nullptr), 1);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText() << " " << LinkFaultText();
  EXPECT_EQ(r.m_iNN, 2000);
}

}  // namespace
