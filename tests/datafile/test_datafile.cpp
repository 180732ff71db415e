// The binary data file: round trips, older versions with their fix-ups,
// refused files, string encodings, the X-Y layout and the line reader.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <limits>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "base/techname.h"
#include "datafile/datafile.h"
#include "datafile/listdata.h"
#include "datafile/textread.h"
#include "datafile_fixture.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"
#include "support/file_bytes.h"
#include "support/temp_home.h"

using namespace dftest;

namespace {
constexpr std::size_t kCap = 1024;

std::vector<unsigned char> Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void ExpectSameRecord(CDataFile& a, CDataFile& b, const std::string& what) {
  auto fa = CDataFile::Flags(a.m_p), fb = CDataFile::Flags(b.m_p);
  for (size_t k = 0; k < fa.size(); ++k)
    if (fa[k]) {
      EXPECT_EQ(*fa[k], *fb[k]) << what << " flag " << k + 1;
    }
  auto ia = CDataFile::Indexes(a.m_p, a.m_counts), ib = CDataFile::Indexes(b.m_p, b.m_counts);
  for (size_t k = 0; k < ia.size(); ++k)
    if (ia[k]) {
      EXPECT_EQ(*ia[k], *ib[k]) << what << " index " << k + 1;
    }
  auto pa = CDataFile::Params(a.m_p), pb = CDataFile::Params(b.m_p);
  for (size_t k = 0; k < pa.size(); ++k)
    if (pa[k]) {
      EXPECT_EQ(*pa[k], *pb[k]) << what << " parameter " << k + 1;
    }
  EXPECT_EQ(a.m_techName, b.m_techName) << what;
  EXPECT_EQ(a.m_header, b.m_header) << what;
  EXPECT_EQ(a.m_instrumentId, b.m_instrumentId) << what;
  EXPECT_EQ(a.m_stringList1, b.m_stringList1) << what;
  EXPECT_EQ(a.m_stringList2, b.m_stringList2) << what;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(a.m_markText[k], b.m_markText[k]) << what;
    EXPECT_EQ(a.m_markInt2[k], b.m_markInt2[k]) << what;
    EXPECT_EQ(a.m_markY[k], b.m_markY[k]) << what;
  }
}

// After a read of an object built for reading: its arrays hold what the zeroed object's hold,
// bit for bit; after a failed read each value is the zeroed object's or zero, never one that
// an earlier object left.
void ExpectArraysAlike(const CDataFile& r, const CDataFile& zeroed, bool readOk, const std::string& what) {
  const std::size_t cap = r.Capacity();
  const float* got[3] = {r.m_x, r.m_y, r.m_z};
  const float* ref[3] = {zeroed.m_x, zeroed.m_y, zeroed.m_z};
  static const float kZero = 0.0f;
  for (int k = 0; k < 3; ++k) {
    std::size_t at = 0;
    while (at < cap && (std::memcmp(&got[k][at], &ref[k][at], sizeof(float)) == 0 ||
                        (!readOk && std::memcmp(&got[k][at], &kZero, sizeof(float)) == 0)))
      ++at;
    EXPECT_EQ(at, cap) << what << ": array " << k << " differs at " << at << ": " << got[k][at];
  }
}

}  // namespace

class DataFileTest : public ::testing::Test {
 protected:
  TempHome home_;
  platform::ScopedHeadlessHost host_;
  std::string Path(const std::string& name) { return home_.path(name); }
};

// Every technique, plain, with stored x values and extra traces, and as simulated
// or fitted data: write, read into a fresh object, compare field by field, and
// write again byte for byte.
TEST_F(DataFileTest, EveryTechniqueRoundTrips) {
  for (int t = 0; t <= 43; ++t) {
    for (Variant v : {kPlain, kStoredX, kDerived}) {
      const std::string what = "technique " + std::to_string(t) + " variant " + std::to_string(v);
      CDataFile a(kCap);
      FillRecord(a, t, v, 1000u + t * 3 + v);
      a.m_typeWord = kType;
      ASSERT_EQ(a.WriteBinaryFile(Path("a.bin")), 1) << what;
      CDataFile b(kCap);
      b.m_typeWord = kType;
      b.m_filePath = Path("a.bin");
      ASSERT_EQ(b.ReadBinaryFile(), 1) << what << " " << host_->LastBoxText();
      EXPECT_EQ(b.m_version, 27);
      // Reading clears the stored-x flag of techniques other than CV and SCV.
      if (t != 0 && t != 2) a.m_p.m_xValuesStored = 0;
      // Stepped-potential data take the step the run kept in the data interval.
      if (StepsPotential(t, a.m_p.m_incrE) && !a.m_p.m_procInterpolation && a.m_p.m_dataInterval != 0)
        a.m_p.m_si = std::fabs(a.m_p.m_dataInterval);
      ExpectSameRecord(a, b, what);
      if (v == kDerived && (t == 0 || t == 1)) {
        EXPECT_EQ(b.m_simInt1, 3);
        EXPECT_EQ(b.m_simIndex[2], 7);
        EXPECT_EQ(b.m_simValue4, 2.5f);
        EXPECT_EQ(b.m_simReactionC[4], 0.25f);
        EXPECT_EQ(b.m_simSpeciesB[9], 2e-5f);
        EXPECT_EQ(b.m_simLabel[4], u'E');
        EXPECT_EQ(b.m_simText[55], u'Z');
        EXPECT_EQ(b.m_mechanismText, "A + e = B");
      }
      if (v == kDerived && t == 14) {
        EXPECT_EQ(b.m_circuitNodeCount, 3);
        EXPECT_EQ(b.m_circuitElementCount, 4);
        EXPECT_EQ(b.m_circuitNodes[3][0], 3);
        EXPECT_EQ(b.m_circuitElements[4][275], 4);
      }
      // The writer's own rules (sensitivity snap, segment counts) act on the written
      // object after the fields went out: a second write of it is the reference.
      // Techniques 40 and 43 store x values that reading rebuilds: their reference is the
      // file read once.
      if (t == 40 || t == 43) {
        CDataFile c(kCap);
        c.m_typeWord = kType;
        c.m_filePath = Path("a.bin");
        ASSERT_EQ(c.ReadBinaryFile(), 1);
        ASSERT_EQ(c.WriteBinaryFile(Path("a2.bin")), 1) << what;
        c.m_filePath = Path("a2.bin");
        ASSERT_EQ(c.ReadBinaryFile(), 1);
        ASSERT_EQ(c.WriteBinaryFile(Path("a2.bin")), 1) << what;
      } else {
        ASSERT_EQ(a.WriteBinaryFile(Path("a2.bin")), 1) << what;
      }
      ASSERT_EQ(b.WriteBinaryFile(Path("b.bin")), 1) << what;
      {
        auto fa = Slurp(Path("a2.bin")), fb = Slurp(Path("b.bin"));
        std::size_t at = 0;
        while (at < fa.size() && at < fb.size() && fa[at] == fb[at]) ++at;
        EXPECT_TRUE(fa == fb) << what << ": sizes " << fa.size() << " " << fb.size() << " differ at " << at;
      }
      EXPECT_TRUE(host_->boxes.empty()) << what << ": " << host_->LastBoxText();
    }
  }
}

// Rebuilt x values do not drift with the point count: a 4,194,304-point i-t ends at
// 4194.304 s, and as long a sweep between -1 and 1 V at 1 mV is where its triangle says.
TEST_F(DataFileTest, RebuiltXValuesDoNotDrift) {
  constexpr std::size_t kN = 4194304;
  struct Case { std::int32_t technique; float initE, lowE, highE; } cases[] = {{11, 0, 0, 0}, {1, -1, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    {
      CDataFile a(kN);
      a.m_typeWord = kType;
      a.m_p.m_technique = c.technique;
      a.m_p.m_si = 0.001f;
      a.m_p.m_initE = c.initE, a.m_p.m_lowE = c.lowE, a.m_p.m_highE = c.highE, a.m_p.m_finalE = c.highE;
      a.m_p.m_initPolarity = 1;
      a.m_pointCount = static_cast<std::int32_t>(kN), a.m_lastIndex = static_cast<std::int32_t>(kN);
      ASSERT_EQ(a.WriteBinaryFile(Path("long.bin")), 1);
    }
    CDataFile b(kN);
    b.m_typeWord = kType;
    b.m_filePath = Path("long.bin");
    ASSERT_EQ(b.ReadBinaryFile(false), 1);
    ASSERT_EQ(b.m_pointCount, static_cast<std::int32_t>(kN));
    for (std::size_t i : {std::size_t{0}, std::size_t{999}, std::size_t{123457}, std::size_t{2000000}, kN - 1}) {
      double expected;
      if (c.technique == 11) {
        expected = 0.001 * static_cast<double>(i + 1);
      } else {
        const std::size_t k = i % 4000;  // up 2000 steps, down 2000 steps
        expected = k <= 2000 ? -1.0 + 0.001 * static_cast<double>(k) : 1.0 - 0.001 * static_cast<double>(k - 2000);
      }
      EXPECT_NEAR(b.m_x[i], expected, std::max(1e-6, 1e-7 * std::fabs(expected))) << "point " << i;
    }
  }
}

// Stepped-potential data written by an older build (a leftover sweep interval as sample
// interval, the run's signed step in the data interval) read back with the step as sample
// interval and with the potentials the acquisition recorded: Init E + (k + 1) x step in single
// precision, the last one no further than Final E (0 V itself, not a rounding residue below it).
TEST_F(DataFileTest, SteppedPotentialDataTakeTheirStep) {
  struct Case { std::int32_t technique; float initE, finalE, incrE; std::int32_t n; } cases[] = {
      {6, 0.5f, 0.0f, 0.004f, 125}, {8, -0.3f, 0.2f, 0.005f, 100}, {9, 0.35f, 0.0f, 0.01f, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    const float step = c.finalE < c.initE ? -c.incrE : c.incrE;
    {
      CDataFile a(kCap);
      a.m_typeWord = kType;
      a.m_p.m_technique = c.technique;
      a.m_p.m_initE = c.initE, a.m_p.m_finalE = c.finalE, a.m_p.m_incrE = c.incrE;
      a.m_p.m_si = 0.001f, a.m_p.m_dataInterval = step;
      a.m_pointCount = c.n, a.m_lastIndex = c.n;
      ASSERT_EQ(a.WriteBinaryFile(Path("step.bin")), 1);
    }
    CDataFile b(kCap);
    b.m_typeWord = kType;
    b.m_filePath = Path("step.bin");
    ASSERT_EQ(b.ReadBinaryFile(), 1);
    EXPECT_EQ(b.m_p.m_si, c.incrE);
    for (std::int32_t k = 0; k + 1 < c.n; ++k)
      ASSERT_EQ(b.m_x[k], c.initE + static_cast<float>(k + 1) * step) << "point " << k;
    EXPECT_NEAR(b.m_x[c.n - 1], c.finalE, 1e-6);
    if (c.finalE == 0) EXPECT_FALSE(std::signbit(b.m_x[c.n - 1]));
  }
}

// The x values read back are the ones the run recorded, to the last bit. FT A.C. voltammetry
// keeps the potentials its records hold, a downward sweep and a sweep there and back included
// (the sample interval left in the parameters is no guide to them). Sweep-step functions rebuild
// theirs as the run steps them: each sweep from its Init E by the interval in single precision
// (0.5 V down by 2 mV passes 9.999e-3 V, not 1.000e-2 V), each step by whole intervals.
TEST_F(DataFileTest, XValuesReadBackAsRecorded) {
  struct Case {
    const char* what;
    std::int32_t technique;
    float initE, finalE, segments;
    std::int32_t n;
  } cases[] = {{"ftacv down", kTechFtacv, 0.5f, 0.0f, 1, 4096},
               {"ftacv up", kTechFtacv, -0.2f, 0.3f, 1, 4096},
               {"ftacv there and back", kTechFtacv, 0.4f, -0.1f, 2, 4096},
               {"sweep-step", kTechSsf, 0, 0, 0, 330}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> x(static_cast<std::size_t>(c.n));
    {
      CDataFile a(kCap * 8);
      a.m_typeWord = kType;
      ExperimentParams& p = a.m_p;
      p.m_technique = c.technique;
      p.m_si = 0.001f;  // the interval entered, which the FT run does not use
      if (c.technique == kTechFtacv) {
        // The FT run's potentials: P samples per segment from Init E, back from Final E.
        p.m_initE = c.initE, p.m_finalE = c.finalE, p.m_segments = c.segments, p.m_tolerance = 4096;
        const float e = (c.finalE - c.initE) * c.segments / 4096.0f;
        for (std::int32_t k = 0; k < c.n; ++k)
          x[k] = (c.segments == 2 && k > 2048) ? c.finalE - static_cast<float>(k - 2048) * e
                                               : c.initE + static_cast<float>(k) * e;
      } else {
        // Sweep 0.5 -> 0 V by 2 mV (250 points), a step of 50 points of 10 ms, sweep -0.2 -> -0.14 V.
        p.m_si = 0.002f, p.m_runTime = 0.01f;
        p.m_stepE2[0] = 0.5f, p.m_stepTime2[0] = 0.0f;
        p.m_stepE2[1] = -0.2f, p.m_stepTime2[1] = -0.14f;
        const std::int32_t ends[] = {250, 300, 330, 330, 330, 330, 330, 330, 330, 330, 330, 330};
        std::copy(std::begin(ends), std::end(ends), p.segmentRows);
        float e = 0.5f;
        for (std::int32_t k = 0; k < 250; ++k) x[k] = e -= p.m_si;
        for (std::int32_t k = 0; k < 50; ++k) x[250 + k] = static_cast<float>(k + 1) * p.m_runTime;
        e = -0.2f;
        for (std::int32_t k = 0; k < 30; ++k) x[300 + k] = e += p.m_si;
        ASSERT_LT(x[244], 0.0099995f);  // 9.999e-3 V as listed, 6.6e-7 V below 0.01 V
      }
      std::copy(x.begin(), x.end(), a.m_x);
      for (std::int32_t k = 0; k < c.n; ++k) a.m_y[k] = 1e-6f * static_cast<float>(k % 64);
      a.m_pointCount = c.n, a.m_lastIndex = c.n;
      ASSERT_EQ(a.WriteBinaryFile(Path("x.bin")), 1);
    }
    CDataFile b(kCap * 8);
    b.m_typeWord = kType;
    b.m_filePath = Path("x.bin");
    ASSERT_EQ(b.ReadBinaryFile(), 1);
    ASSERT_EQ(b.m_pointCount, c.n);
    std::int32_t same = 0;
    while (same < c.n && b.m_x[same] == x[same]) ++same;
    EXPECT_EQ(same, c.n) << "point " << same << ": " << b.m_x[same] << " read back, " << x[same] << " recorded";
  }
}

TEST_F(DataFileTest, FreshObjectWritesAValidEmptyFile) {
  CDataFile a(kCap);
  a.m_typeWord = kType;
  ASSERT_EQ(a.WriteBinaryFile(Path("e.bin")), 1);
  auto bytes = Slurp(Path("e.bin"));
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 62080);
  EXPECT_EQ(bytes[2] | bytes[3] << 8, 27);
  CDataFile b(kCap);
  b.m_typeWord = kType;
  ASSERT_EQ(b.ReadMemory(bytes.data(), bytes.size()), 1);
  EXPECT_EQ(b.m_p.m_technique, 0);
  EXPECT_EQ(b.m_pointCount, 0);
  EXPECT_EQ(b.m_p.m_model, 2360);
  EXPECT_EQ(b.m_p.m_amplitude, 0.005f);
  EXPECT_EQ(b.m_p.qcmReference, 8000000.0f);
  EXPECT_EQ(b.m_techName, "Cyclic Voltammetry");
}

// Every stored slot has a field of its own: no field is stored twice, so a value
// set under a parameter's name is the one that reaches the file.
TEST_F(DataFileTest, EveryStoredFieldIsDistinct) {
  ExperimentParams p;
  CDataFile::Counts c;
  std::set<const void*> seen;
  std::size_t stored = 0;
  auto add = [&](const auto& table) {
    for (const auto* f : table)
      if (f) ++stored, seen.insert(f);
  };
  add(CDataFile::Flags(p));
  add(CDataFile::Indexes(p, c));
  add(CDataFile::Params(p));
  EXPECT_EQ(seen.size(), stored);
  // The impedance tables land in the bands their stored fields name.
  auto idx = CDataFile::Indexes(p, c);
  auto par = CDataFile::Params(p);
  EXPECT_EQ(idx[33], &p.m_impPointsPerDecade[0]);   // 0.1-1 Hz
  EXPECT_EQ(idx[79], &p.m_impPointsPerDecade[10]);  // 100K-1M Hz
  EXPECT_EQ(par[25], &p.m_impCycles[5]);            // 1-10 Hz
  EXPECT_EQ(par[57], &p.m_impCycles[10]);           // 0.00001-0.0001 Hz
}

// Titles: ANSI bytes when the code page holds the text, else the UTF-16 form.
TEST_F(DataFileTest, StringEncodings) {
  CDataFile a(kCap);
  a.m_typeWord = kType;
  a.m_techAbbrev = "\xC2\xB5";   // micro sign: one ANSI byte 0xB5
  a.m_techName = "\xCE\xA9";     // Greek Omega: UTF-16 form
  ASSERT_EQ(a.WriteBinaryFile(Path("s.bin")), 1);
  auto b = Slurp(Path("s.bin"));
  const std::vector<unsigned char> expect = {0x80, 0xF2, 27, 0, 1, 0, 0, 0, 0xB5, 4, 0, 0, 0, 0, 0, 0xA9, 0x03};
  ASSERT_GE(b.size(), expect.size());
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), b.begin()));
  CDataFile r(kCap);
  r.m_typeWord = kType;
  ASSERT_EQ(r.ReadMemory(b.data(), b.size()), 1);
  EXPECT_EQ(r.m_techAbbrev, "\xC2\xB5");
  EXPECT_EQ(r.m_techName, "\xCE\xA9");
}

// Version 1: two-byte widths, only the first sections; fix-ups of old versions.
TEST_F(DataFileTest, VersionOneCvOpensWithItsFixUps) {
  CDataFile src(kCap);
  src.m_p.m_technique = 0;
  src.m_p.m_initE = 0.2f;
  src.m_p.m_highE = 0.3f;
  src.m_p.m_lowE = 0.0f;
  src.m_p.m_initPolarity = 1;
  src.m_p.m_si = 0.1f;
  src.m_p.m_segments = 3;
  src.m_p.m_e1On = 0;  // not stored in version 1 anyway
  src.m_pointCount = 8;
  src.m_lastIndex = 8;
  src.m_techName = "";  // empty stored name keeps the default
  Bytes o = OldFile(1, src);
  for (int i = 0; i < 8; ++i) o.f32(static_cast<float>(i));
  CDataFile r(kCap);
  r.m_typeWord = kType;
  ASSERT_EQ(r.ReadMemory(o.b.data(), o.b.size()), 1);
  EXPECT_EQ(r.m_version, 1);
  EXPECT_EQ(r.m_indexWidth, 2);
  EXPECT_EQ(r.m_p.m_e1On, 1);
  EXPECT_EQ(r.m_p.m_peakShape, 1);
  EXPECT_EQ(r.m_p.m_segmentDisplay, 1);
  EXPECT_EQ(r.m_p.m_segmentTo, 3);
  EXPECT_EQ(r.m_p.paramValue19, 0.5f);  // not stored: default
  EXPECT_EQ(r.m_techName, "Cyclic Voltammetry");
  EXPECT_EQ(r.m_y[7], 7.0f);
  // x: a triangle from m_initE upward, reflected at m_highE; a point on the limit is not reflected.
  const float expect[8] = {0.2f, 0.3f, 0.2f, 0.1f, 0.0f, 0.1f, 0.2f, 0.3f};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(r.m_x[i], expect[i], 1e-6) << i;
}

TEST_F(DataFileTest, OlderVersionsTable) {
  struct Case {
    int version, technique;
    const char* what;
  };
  const Case cases[] = {{3, 4, "CA of version 3: two halves become one run"},
                        {2, 3, "TAFEL of version 2: stored logarithms"},
                        {9, 6, "version 9: two-byte indexes"},
                        {12, 6, "version 12: two-byte flags"},
                        {14, 2, "SCV before version 15"},
                        {24, 15, "CP before version 25"},
                        {25, 14, "impedance mode of version 25"}};
  for (const Case& c : cases) {
    CDataFile src(kCap);
    src.m_p.m_technique = c.technique;
    src.m_p.m_si = 0.5f;
    src.m_p.m_incrE = 0.01f;
    src.m_p.m_finalE = 1;
    src.m_p.m_segments = 4;
    src.m_p.m_stepTime[2] = 9;
    src.m_p.m_impMode = 2;
    src.m_p.m_impPointsPerDecade[0] = 1;
    src.m_p.m_sensIndex = 3;
    src.m_p.m_sensitivity = 1e-6f;
    src.m_p.m_graphSetting3 = 5;
    src.m_pointCount = 4;
    Bytes o = OldFile(c.version, src);
    const int values = (c.technique == 4 && c.version < 4) ? 8 : (c.technique == 14 ? 16 : 4);
    for (int i = 0; i < values; ++i) o.f32(static_cast<float>(i + 1));
    CDataFile r(kCap);
    r.m_typeWord = kType;
    ASSERT_EQ(r.ReadMemory(o.b.data(), o.b.size()), 1) << c.what << " " << r.m_lastError;
    EXPECT_EQ(r.m_p.m_impPointsPerDecade[0], 12) << c.what;
    EXPECT_EQ(r.m_p.m_sensIndex, 5) << c.what;  // the stored sensitivity decides
    EXPECT_EQ(r.m_p.m_e1On, 1) << c.what;
    if (c.version < 13) {
      EXPECT_EQ(r.m_p.m_graphSetting3, 0) << c.what;
    }
    switch (c.version) {
      case 3:
        EXPECT_EQ(r.m_pointCount, 8);
        EXPECT_EQ(r.m_p.m_segments, 2);
        EXPECT_EQ(r.m_p.m_pointsPerStep, 4);
        EXPECT_EQ(r.m_y[5], 4.0f);  // point-major records: the second half holds the even values
        EXPECT_FLOAT_EQ(r.m_x[7], 4.0f);  // 8 steps of the sample interval
        break;
      case 2:
        EXPECT_FLOAT_EQ(r.m_y[1], 100.0f);
        break;
      case 14:
        EXPECT_EQ(r.m_p.m_segments, 1);
        EXPECT_EQ(r.m_p.m_segmentTo, 1);
        break;
      case 24:
        EXPECT_EQ(r.m_p.m_stepTime[2], 0);
        break;
      case 25:
        EXPECT_EQ(r.m_p.m_impMode, 0);
        break;
      default:
        EXPECT_FLOAT_EQ(r.m_x[0], 0.01f);
        break;
    }
  }
}

TEST_F(DataFileTest, GalvanostaticImpedanceOnlyWithItsModels) {
  for (std::int32_t model : {2360, 700}) {
    CDataFile a(kCap);
    a.m_typeWord = kType;
    a.m_p.m_technique = 14;
    a.m_p.m_impMode = 2;
    a.m_pointCount = 2;
    ASSERT_EQ(a.WriteBinaryFile(Path("i.bin")), 1);
    CDataFile r(kCap);
    r.m_typeWord = kType;
    r.m_configuredModel = model;
    r.m_filePath = Path("i.bin");
    ASSERT_EQ(r.ReadBinaryFile(), 1);
    EXPECT_EQ(r.m_p.m_impMode, model == 2360 ? 2 : 1);
  }
}

TEST_F(DataFileTest, OldCircuitElementsAreConverted) {
  CDataFile src(kCap);
  src.m_p.m_technique = 14;
  src.m_p.m_sourceFit = 1;
  src.m_pointCount = 1;
  Bytes o = OldFile(20, src);
  for (int i = 0; i < 8; ++i) o.f32(1);
  o.u32(1);  // one node
  std::vector<unsigned char> node(180, 9);
  o.put(node.data(), node.size());
  o.u32(1);  // one element, layout 0
  unsigned char s[216] = {};
  s[10] = 'T';
  const std::int32_t type = 5;
  std::memcpy(s + 12, &type, 4);
  const float v24 = 1.5f, v44 = 2.5f;
  std::memcpy(s + 24, &v24, 4);
  std::memcpy(s + 44, &v44, 4);
  o.put(s, sizeof s);
  CDataFile r(kCap);
  r.m_typeWord = kType;
  ASSERT_EQ(r.ReadMemory(o.b.data(), o.b.size()), 1) << host_->LastBoxText();
  const unsigned char* e = r.m_circuitElements[1];
  std::int32_t count, thin;
  float f28, f80, f64;
  std::memcpy(&count, e + 24, 4);
  std::memcpy(&thin, e + 48, 4);
  std::memcpy(&f28, e + 28, 4);
  std::memcpy(&f80, e + 80, 4);
  std::memcpy(&f64, e + 64, 4);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(thin, 1);
  EXPECT_EQ(e[52], 0);
  EXPECT_EQ(f28, 1.5f);
  EXPECT_EQ(f80, 2.5f);
  EXPECT_EQ(f64, 0.5f);
  EXPECT_EQ(r.m_circuitNodes[1][179], 9);
}

// Refused files: every truncation, impossible counts, a wrong type word, a newer version.
TEST_F(DataFileTest, DamagedFilesAreRefused) {
  CDataFile a(kCap);
  FillRecord(a, 14, kDerived, 7);
  a.m_typeWord = kType;
  ASSERT_EQ(a.WriteBinaryFile(Path("g.bin")), 1);
  const auto good = Slurp(Path("g.bin"));
  for (std::size_t len = 0; len < good.size(); ++len) {
    CDataFile r(kCap);
    r.m_typeWord = kType;
    r.m_showErrors = 0;
    ASSERT_EQ(r.ReadMemory(good.data(), len), 0) << "length " << len;
  }
  struct Patch {
    std::size_t offset;
    std::uint32_t value;
    int bytes;
    std::int32_t error;
    const char* what;
  };
  // Offsets of the first title length and of the header words.
  const Patch patches[] = {{0, 1234, 2, 2, "type word"},
                           {2, 28, 2, 6, "newer version"},
                           {4, 9000, 4, CDataFile::kDamagedCode, "title longer than its buffer"}};
  for (const Patch& p : patches) {
    auto bad = good;
    std::memcpy(bad.data() + p.offset, &p.value, p.bytes);
    CDataFile r(kCap);
    r.m_typeWord = kType;
    EXPECT_EQ(r.ReadMemory(bad.data(), bad.size()), 0) << p.what;
    EXPECT_EQ(r.m_lastError, p.error) << p.what;
    EXPECT_EQ(host_->LastBoxText(), CDataFile::ErrorText(p.error)) << p.what;
  }
  // Counts: points beyond the arrays, marks beyond 50, circuit nodes beyond 40.
  for (int which = 0; which < 3; ++which) {
    CDataFile b(kCap);
    FillRecord(b, 14, kDerived, 7);
    b.m_typeWord = kType;
    CDataFile big(8 * kCap);
    FillRecord(big, 14, kDerived, 7, which == 0 ? static_cast<std::int32_t>(kCap) : 10);
    big.m_typeWord = kType;
    if (which == 2) big.m_circuitNodeCount = 40;
    ASSERT_EQ(big.WriteBinaryFile(Path("c.bin")), 1);
    auto bytes = Slurp(Path("c.bin"));
    if (which == 1) {
      // Mark count: index field 63 sits at a fixed place in a version-27 file once the titles are known.
      CDataFile probe(8 * kCap);
      FillRecord(probe, 14, kDerived, 7, 10);
      probe.m_markCount = 0;
      probe.m_typeWord = kType;
      ASSERT_EQ(probe.WriteBinaryFile(Path("d.bin")), 1);
      auto other = Slurp(Path("d.bin"));
      std::size_t at = 0;
      while (at < bytes.size() && bytes[at] == other[at]) ++at;
      ASSERT_LT(at, bytes.size());
      const std::uint32_t many = 51;
      std::memcpy(bytes.data() + at, &many, 4);
    }
    if (which == 2) {
      // The node count 40 is legal; 41 is not.
      CDataFile probe(8 * kCap);
      FillRecord(probe, 14, kDerived, 7, 10);
      probe.m_circuitNodeCount = 39;
      probe.m_typeWord = kType;
      ASSERT_EQ(probe.WriteBinaryFile(Path("d.bin")), 1);
      auto other = Slurp(Path("d.bin"));
      std::size_t at = 0;
      while (at < other.size() && bytes[at] == other[at]) ++at;
      const std::uint32_t many = 41;
      std::memcpy(bytes.data() + at, &many, 4);
    }
    CDataFile r(kCap);
    r.m_typeWord = kType;
    r.m_showErrors = 0;
    EXPECT_EQ(r.ReadMemory(bytes.data(), bytes.size()), 0) << which;
    EXPECT_EQ(r.m_lastError, CDataFile::kDamagedCode) << which;
  }
}

TEST_F(DataFileTest, TechniqueCheckEmptiesTheRecord) {
  CDataFile a(kCap);
  FillRecord(a, 23, kPlain, 3);
  a.m_typeWord = kType;
  ASSERT_EQ(a.WriteBinaryFile(Path("secm.bin")), 1);
  CDataFile r(kCap);
  r.m_typeWord = kType;
  r.m_configuredModel = 2360;
  r.m_filePath = Path("secm.bin");
  EXPECT_EQ(r.ReadBinaryFile(), 1);
  EXPECT_EQ(r.m_pointCount, 0);
  EXPECT_EQ(r.m_p.m_technique, 0);
  EXPECT_EQ(host_->LastBoxText(), "This file belongs to a non-valid technique.\nData can not be read.");
}

// An object built for reading takes the arrays an earlier object left, unzeroed: after any
// read, good or bad, binary, X-Y or text, its arrays hold what a zeroed object's hold.
TEST_F(DataFileTest, ObjectsBuiltForReadingHoldWhatZeroedOnesHold) {
  struct Source {
    std::string what;
    std::vector<unsigned char> bytes;
    enum { kBinary, kXy, kText } kind = kBinary;
  };
  std::vector<Source> sources;
  for (int t = 0; t <= 43; ++t)
    for (Variant v : {kPlain, kStoredX, kDerived}) {
      CDataFile a(kCap);
      FillRecord(a, t, v, 500u + t * 3 + v);
      a.m_typeWord = kType;
      ASSERT_EQ(a.WriteBinaryFile(Path("s.bin")), 1);
      sources.push_back({"technique " + std::to_string(t) + " variant " + std::to_string(v), Slurp(Path("s.bin"))});
    }
  // Older versions with their fix-ups: a CA run doubled, stored logarithms, a second channel.
  struct Old { int version, technique, values; } olds[] = {{1, 0, 8}, {3, 4, 8}, {2, 3, 4}, {9, 6, 4}, {24, 15, 4}};
  for (const Old& o : olds) {
    CDataFile src(kCap);
    src.m_p.m_technique = o.technique;
    src.m_p.m_si = 0.5f;
    src.m_p.m_highE = 2;
    src.m_pointCount = 4;
    Bytes b = OldFile(o.version, src);
    for (int i = 0; i < o.values; ++i) b.f32(static_cast<float>(i + 1));
    sources.push_back({"version " + std::to_string(o.version), b.b});
  }
  {
    const auto& whole = sources.front().bytes;
    sources.push_back({"cut short", {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)}});
    sources.push_back({"empty", {}});
  }
  {
    CDataFile a(kCap);
    a.m_typeWord = kType;
    a.m_pointCount = 5;
    for (int i = 0; i < 5; ++i) a.m_x[i] = static_cast<float>(i), a.m_y[i] = static_cast<float>(-i);
    ASSERT_EQ(a.WriteXyFile(Path("s.xy")), 1);
    sources.push_back({"X-Y file", Slurp(Path("s.xy")), Source::kXy});
  }
  {
    const std::string text = "Cyclic Voltammetry\nPotential/V, Current/A\n\n0.1, 2e-6\n0.2, 3e-6\n";
    sources.push_back({"text", {text.begin(), text.end()}, Source::kText});
  }
  auto read = [](CDataFile& r, const Source& s) {
    r.m_typeWord = kType;
    r.m_showErrors = 0;
    switch (s.kind) {
      case Source::kXy: return r.ReadXyMemory(s.bytes.data(), s.bytes.size());
      case Source::kText: return ReadTextMemory(r, s.bytes.data(), s.bytes.size());
      default: return r.ReadMemory(s.bytes.data(), s.bytes.size());
    }
  };
  for (const Source& s : sources) {
    CDataFile zeroed(kCap);
    const int want = read(zeroed, s);
    // Arrays full of other values, kept for the next object.
    CDataFile::ReleaseArrayPool();
    {
      CDataFile left(kCap);
      for (float* a : {left.m_x, left.m_y, left.m_z}) std::fill(a, a + kCap, 1234.5f);
    }
    CDataFile r(kCap, CDataFile::Arrays::ForRead);
    EXPECT_EQ(read(r, s), want) << s.what;
    EXPECT_EQ(r.m_pointCount, zeroed.m_pointCount) << s.what;
    ExpectArraysAlike(r, zeroed, want != 0, s.what);
  }
  // A read that cannot open its file leaves zeros too.
  CDataFile::ReleaseArrayPool();
  {
    CDataFile left(kCap);
    std::fill(left.m_y, left.m_y + kCap, 1234.5f);
  }
  CDataFile r(kCap, CDataFile::Arrays::ForRead);
  r.m_filePath = Path("missing.bin");
  EXPECT_EQ(r.ReadBinaryFile(false), 0);
  EXPECT_EQ(std::count(r.m_y, r.m_y + kCap, 0.0f), static_cast<std::ptrdiff_t>(kCap));
}

// Long sweeps read into kept arrays: their rebuilt x values and their points as read into
// zeroed ones, two channels included, and nothing left of them when the read fails. Read with
// the potentials on demand, the read leaves m_x as zeros and FillX (or BuildX) gives what a
// plain read rebuilds, to the bit; a stepped technique rebuilds its x in the read as before.
TEST_F(DataFileTest, LongSweepsReadAlikeIntoKeptArrays) {
  const std::size_t n = (std::size_t{1} << 20) + 3, cap = 2 * n + 8;
  struct Case {
    const char* what;
    std::int32_t technique;
    bool second, cut;
  } cases[] = {{"cyclic", 0, false, false},
               {"cyclic, two channels", 0, true, false},
               {"Tafel", 3, false, false},
               {"cut short", 0, true, true},
               {"chronoamperometry", kTechCa, false, false}};
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes;
    {
      CDataFile a(cap);
      a.m_typeWord = kType;
      a.m_p.m_technique = c.technique;
      a.m_p.m_initE = 0.1f, a.m_p.m_lowE = -0.45f, a.m_p.m_highE = 0.7f, a.m_p.m_si = 0.001f;
      a.m_p.m_initPolarity = 1;
      a.m_p.m_secondChannel = c.second;
      a.m_pointCount = static_cast<std::int32_t>(n), a.m_lastIndex = a.m_pointCount;
      for (std::size_t i = 0; i < 2 * n; ++i) a.m_y[i] = static_cast<float>(i % 977) * 1e-9f;
      ASSERT_EQ(a.WriteBinaryFile(Path("sweep.bin")), 1);
      bytes = Slurp(Path("sweep.bin"));
      if (c.cut) bytes.resize(bytes.size() - 4000);
    }
    CDataFile zeroed(cap);
    zeroed.m_typeWord = kType;
    zeroed.m_showErrors = 0;
    const int want = zeroed.ReadMemory(bytes.data(), bytes.size());
    EXPECT_EQ(want, c.cut ? 0 : 1) << c.what;
    CDataFile::ReleaseArrayPool();
    {
      CDataFile left(cap);
      for (float* a : {left.m_x, left.m_y, left.m_z}) std::fill(a, a + cap, 1234.5f);
    }
    CDataFile r(cap, CDataFile::Arrays::ForRead);
    r.m_typeWord = kType;
    r.m_showErrors = 0;
    EXPECT_EQ(r.ReadMemory(bytes.data(), bytes.size()), want) << c.what;
    ExpectArraysAlike(r, zeroed, want != 0, c.what);
    if (!c.cut) {
      EXPECT_NE(r.m_x[n - 1], 0.0f) << c.what;
    }
    if (c.second) {
      EXPECT_EQ(r.m_x[2 * n - 1], r.m_x[n - 1]) << c.what;
    }
    // The potentials on demand.
    const bool sweep = c.technique != kTechCa;
    CDataFile::ReleaseArrayPool();
    {
      CDataFile left(cap);
      for (float* a : {left.m_x, left.m_y, left.m_z}) std::fill(a, a + cap, 1234.5f);
    }
    CDataFile lazy(cap, CDataFile::Arrays::ForRead);
    lazy.m_typeWord = kType;
    lazy.m_showErrors = 0;
    lazy.m_sweepXOnDemand = true;
    EXPECT_EQ(lazy.ReadMemory(bytes.data(), bytes.size()), want) << c.what;
    EXPECT_EQ(lazy.XPending(), want && sweep) << c.what;
    std::vector<float> into(cap, 7.0f);
    if (!lazy.XPending()) {
      ExpectArraysAlike(lazy, zeroed, want != 0, c.what);
      EXPECT_FALSE(lazy.FillX(into.data(), cap)) << c.what;
      EXPECT_EQ(into, std::vector<float>(cap, 7.0f)) << c.what;
      continue;
    }
    EXPECT_EQ(std::count(lazy.m_x, lazy.m_x + cap, 0.0f), static_cast<std::ptrdiff_t>(cap)) << c.what;
    EXPECT_EQ(0, std::memcmp(lazy.m_y, zeroed.m_y, cap * sizeof(float))) << c.what;
    const std::size_t traces = c.second ? 2 : 1;
    EXPECT_FALSE(lazy.FillX(into.data(), traces * n - 1)) << c.what;  // too short: nothing written
    EXPECT_EQ(into, std::vector<float>(cap, 7.0f)) << c.what;
    ASSERT_TRUE(lazy.FillX(into.data(), cap)) << c.what;
    EXPECT_EQ(0, std::memcmp(into.data(), zeroed.m_x, cap * sizeof(float))) << c.what;
    lazy.BuildX();
    EXPECT_FALSE(lazy.XPending()) << c.what;
    ExpectArraysAlike(lazy, zeroed, true, c.what);
  }
}

// A save that cannot complete leaves the earlier file as it was.
TEST_F(DataFileTest, FailedSaveKeepsTheEarlierFile) {
  CDataFile a(kCap);
  a.m_typeWord = kType;
  ASSERT_EQ(a.WriteBinaryFile(Path("keep.bin")), 1);
  const auto before = Slurp(Path("keep.bin"));
  CDataFile b(kCap);
  b.m_typeWord = kType;
  b.m_pointCount = static_cast<std::int32_t>(kCap) + 1;  // more than the arrays hold
  b.m_showErrors = 0;
  EXPECT_EQ(b.WriteBinaryFile(Path("keep.bin")), 0);
  EXPECT_EQ(Slurp(Path("keep.bin")), before);
  for (auto& e : std::filesystem::directory_iterator(home_.dir()))
    EXPECT_EQ(e.path().filename().string().find(".~qev"), std::string::npos) << e.path();
  EXPECT_EQ(a.WriteBinaryFile(Path("missing-dir/x.bin")), 0);
  EXPECT_EQ(host_->LastBoxText(), "Can not open file for write.");
}

// Saves that were killed leave "<name>.~qevK" behind. A later save of that name removes the
// leftovers that no running program holds and saves; one whose every temporary name is held by
// a save still running says so, and the earlier file stays.
TEST_F(DataFileTest, LeftoverTemporariesOfKilledSavesDoNotStopLaterSaves) {
  struct Saver {
    const char* what;
    std::function<bool(const std::string&, std::string&)> save;  // the reason of a failure
  } savers[] = {
      {"data file",
       [](const std::string& path, std::string& why) {
         CDataFile f(kCap);
         f.m_typeWord = kType;
         f.m_showErrors = 0;
         const bool ok = f.WriteBinaryFile(path) == 1;
         why = f.m_writeError;
         return ok;
       }},
      {"listing",
       [this](const std::string& path, std::string& why) {
         CListData l(4);
         l.m_outputPath = path;
         const bool ok = l.SaveToFile();
         why = host_->LastBoxText();
         return ok;
       }},
  };
  struct Case {
    const char* what;
    int leftovers, held;  // temporaries 0 .. leftovers - 1 exist; the first `held` of them are held
    bool saved;
  } cases[] = {
      {"a hundred leftovers", 100, 0, true},
      {"held ones among leftovers", 100, 3, true},
      {"every name held", 100, 100, false},
  };
  for (const Saver& s : savers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.what) + ", " + c.what);
      const std::string path = Path("run.bin");
      { std::ofstream(path) << "earlier"; }
      std::vector<int> holds;
      for (int k = 0; k < c.leftovers; ++k) {
        const std::string temp = path + ".~qev" + std::to_string(k);
        { std::ofstream(temp) << "part of a killed save"; }
        if (k < c.held) {
          const int fd = ::open(temp.c_str(), O_RDONLY);
          ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // as a running save holds its temporary
          holds.push_back(fd);
        }
      }
      std::string why;
      EXPECT_EQ(s.save(path, why), c.saved) << why;
      const auto bytes = Slurp(path);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()) == "earlier", !c.saved);
      if (!c.saved)
        EXPECT_NE(why.find("run.bin.~qev0 to run.bin.~qev99 is held by a save still running"), std::string::npos)
            << why;
      int left = 0;
      for (auto& e : std::filesystem::directory_iterator(home_.dir()))
        left += e.path().filename().string().find(".~qev") != std::string::npos;
      EXPECT_EQ(left, c.held);
      for (int fd : holds) ::close(fd);
      for (int k = 0; k < c.held; ++k) std::remove((path + ".~qev" + std::to_string(k)).c_str());
    }
  }
}

// A file without write permission is kept as it is and the save says so; a file replaced keeps
// its mode; a name as long as the folder takes is saved (the temporary beside it fits too).
TEST_F(DataFileTest, SavesKeepReadOnlyFilesAndModesAndTakeEveryLegalName) {
  auto save = [](const std::string& path, std::string& why) {
    CDataFile f(kCap);
    f.m_typeWord = kType;
    f.m_showErrors = 0;
    const bool ok = f.WriteBinaryFile(path) == 1;
    why = f.m_writeError;
    return ok;
  };
  struct Case {
    const char* what;
    mode_t mode;  // of the earlier file
    bool saved;
  } cases[] = {
      {"read-only", 0444, false},   {"read-only to its owner", 0464, false}, {"no permission at all", 0000, false},
      {"owner's only", 0600, true}, {"group-writable", 0664, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("x.bin");
    std::remove(path.c_str());
    { std::ofstream(path) << "earlier"; }
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    std::string why;
    EXPECT_EQ(save(path, why), c.saved) << why;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (!c.saved) {
      EXPECT_EQ(why, "x.bin is read-only");
      ::chmod(path.c_str(), 0644);
      const auto bytes = Slurp(path);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier");
    }
  }
  for (std::size_t length : {250, 251, 254, 255}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".bin";
    std::string why;
    EXPECT_TRUE(save(Path(name), why)) << why;
    EXPECT_TRUE(save(Path(name), why)) << why;  // and over itself
    CDataFile r(kCap);
    r.m_typeWord = kType;
    r.m_filePath = Path(name);
    EXPECT_EQ(r.ReadBinaryFile(), 1);
  }
  // Names that differ only past the shortened temporary's end are saved each under its own name.
  const std::string a = std::string(250, 'n') + "a.bin", b = std::string(250, 'n') + "b.bin";
  std::string why;
  EXPECT_TRUE(save(Path(a), why)) << why;
  EXPECT_TRUE(save(Path(b), why)) << why;
  EXPECT_TRUE(platform::FileExists(Path(a)) && platform::FileExists(Path(b)));
  for (auto& e : std::filesystem::directory_iterator(home_.dir()))
    EXPECT_EQ(e.path().filename().string().find(".~qev"), std::string::npos) << e.path();
}

namespace {
// A data file of n points, saved to path with its boxes shown; true when saved.
bool SavePoints(const std::string& path, std::int32_t n) {
  CDataFile f(kCap);
  f.m_typeWord = kType;
  f.m_pointCount = n;
  for (std::int32_t i = 0; i < n; ++i) f.m_y[i] = static_cast<float>(i);
  return f.WriteBinaryFile(path) == 1;
}
// The point count of the data file at path (-1: it is not one).
std::int32_t PointsIn(const std::string& path) {
  CDataFile r(kCap);
  r.m_typeWord = kType;
  r.m_showErrors = 0;
  r.m_filePath = path;
  return r.ReadBinaryFile(false) == 1 ? r.m_pointCount : -1;
}
}  // namespace

// A save through a symbolic link replaces the file the link names (through a chain of links, a
// relative one taken from its own folder; a link to no file yet makes it), in its own folder,
// and the link stays; a loop of links is refused. A file with another name (a hard link) is
// replaced under the name saved, and the save says that the other name keeps the earlier data.
TEST_F(DataFileTest, ASaveThroughALinkReachesItsFileAndOtherNamesAreSaid) {
  namespace fs = std::filesystem;
  fs::create_directory(Path("elsewhere"));
  ASSERT_TRUE(SavePoints(Path("elsewhere/target.bin"), 3));
  fs::create_symlink("elsewhere/target.bin", Path("link.bin"));
  fs::create_symlink(Path("link.bin"), Path("second.bin"));
  struct Case {
    const char* saved;    // the name the save is given
    const char* reaches;  // the file that gets the data
  } cases[] = {{"link.bin", "elsewhere/target.bin"}, {"second.bin", "elsewhere/target.bin"}};
  std::int32_t n = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    host_->boxes.clear();
    ASSERT_TRUE(SavePoints(Path(c.saved), ++n)) << host_->LastBoxText();
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    EXPECT_EQ(PointsIn(Path(c.reaches)), n);
    EXPECT_TRUE(fs::is_symlink(Path("link.bin")));
    EXPECT_EQ(fs::read_symlink(Path("link.bin")), "elsewhere/target.bin");
    EXPECT_TRUE(fs::is_symlink(Path("second.bin")));
  }
  // A link to a file not made yet: the save makes it where the link points.
  fs::create_symlink("elsewhere/new.bin", Path("ahead.bin"));
  ASSERT_TRUE(SavePoints(Path("ahead.bin"), 4));
  EXPECT_EQ(PointsIn(Path("elsewhere/new.bin")), 4);
  EXPECT_TRUE(fs::is_symlink(Path("ahead.bin")));
  // A loop of links is refused, and nothing is made.
  fs::create_symlink("loop-b.bin", Path("loop-a.bin"));
  fs::create_symlink("loop-a.bin", Path("loop-b.bin"));
  CDataFile f(kCap);
  f.m_typeWord = kType;
  f.m_showErrors = 0;
  EXPECT_EQ(f.WriteBinaryFile(Path("loop-a.bin")), 0);
  EXPECT_EQ(f.m_writeError, "loop-a.bin is a link that leads to itself");
  // Hard links: the name saved gets the data, the other keeps the earlier ones, and the save
  // says so.
  ASSERT_TRUE(SavePoints(Path("a.bin"), 2));
  fs::create_hard_link(Path("a.bin"), Path("b.bin"));
  host_->boxes.clear();
  ASSERT_TRUE(SavePoints(Path("a.bin"), 9));
  EXPECT_EQ(PointsIn(Path("a.bin")), 9);
  EXPECT_EQ(PointsIn(Path("b.bin")), 2);
  EXPECT_EQ(host_->LastBoxText(), Path("a.bin") +
                                      " is saved.\na.bin has another name (a hard link to the same file), "
                                      "which keeps the earlier data.");
  for (const std::string& dir : {home_.dir(), Path("elsewhere")})
    for (auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().string().find(".~qev"), std::string::npos) << e.path();
}

// A save in progress is listed in the program folder's list of saves (its temporary and its
// target), marked whole once its data are on the disk, and taken off the list when it is done or
// given up: the list is there only while a save goes on. The program's own files are not listed.
TEST_F(DataFileTest, ASaveInProgressIsListedUntilItEnds) {
  const std::string journal = platform::SaveJournalPath(), target = Path("listed.bin");
  EXPECT_EQ(journal, Path("qev.saving"));
  {
    platform::ReplacementFile out(target);
    ASSERT_TRUE(out.Open()) << out.Why();
    EXPECT_EQ(ReadAll(journal), "writing\t" + out.TempPath() + "\t" + target + "\n");
    std::fputs("data", out.Stream());
    ASSERT_TRUE(out.Commit()) << out.Why();
    EXPECT_FALSE(std::filesystem::exists(journal));
  }
  {
    platform::ReplacementFile out(target);
    ASSERT_TRUE(out.Open());
    out.Discard();
    EXPECT_FALSE(std::filesystem::exists(journal));
  }
  platform::ReplacementFile own(Path("qev.cfg"), false);
  ASSERT_TRUE(own.Open());
  EXPECT_FALSE(std::filesystem::exists(journal));
}

namespace {
// An access list as the system keeps it (the POSIX ACL extended attribute): its owner, group and
// others with the mode's permissions, one named user and the mask.
std::string AccessList(unsigned ownerPerm, unsigned userId, unsigned userPerm, unsigned groupPerm, unsigned maskPerm,
                       unsigned otherPerm) {
  std::string b;
  auto put = [&b](std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) b += static_cast<char>(v >> (8 * k));
  };
  const std::uint32_t none = 0xffffffff;
  put(2, 4);  // version
  const std::uint32_t entries[5][3] = {{0x01, ownerPerm, none},
                                       {0x02, userPerm, userId},
                                       {0x04, groupPerm, none},
                                       {0x10, maskPerm, none},
                                       {0x20, otherPerm, none}};
  for (const auto& e : entries) put(e[0], 2), put(e[1], 2), put(e[2], 4);
  return b;
}
std::string AccessListOf(const std::string& path) {
  std::string b(256, '\0');
  const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", b.data(), b.size());
  b.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return b;
}
constexpr uid_t kOtherUser = 65534;  // "nobody"
constexpr gid_t kOtherGroup = 65534;
}  // namespace

// The administrator saving over another user's file (mode 0640, an access-list entry for a third
// user): the file keeps its owner, group, mode and access list, and the save says nothing. A user
// who may write another user's file (a group-writable one in a folder open to all) but may not
// give a file to another: the file becomes that user's, and the save says so. Needs the
// administrator's rights; files of other users are removed before the test ends.
TEST_F(DataFileTest, AReplacedFileKeepsItsOwnerGroupModeAndAccessList) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator's rights";
  const std::string path = Path("theirs.bin");
  ASSERT_TRUE(SavePoints(path, 2));
  const std::string acl = AccessList(6, 1234, 6, 4, 4, 0);  // the mask r--, as the mode 0640 shows it
  ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the folder's file system keeps no access lists";
  host_->boxes.clear();
  ASSERT_TRUE(SavePoints(path, 7)) << host_->LastBoxText();
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOtherUser);
  EXPECT_EQ(st.st_gid, kOtherGroup);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(AccessListOf(path), acl);
  EXPECT_EQ(PointsIn(path), 7);
  std::remove(path.c_str());

  // A user saving over the administrator's group-writable file.
  char tmpl[] = "/tmp/qevownerXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, shared = dir + "/shared.bin";
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  ASSERT_TRUE(SavePoints(shared, 2));
  ASSERT_EQ(::chown(shared.c_str(), 0, kOtherGroup), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    if (::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0) ::_exit(3);
    host_->boxes.clear();
    const bool saved = SavePoints(shared, 8);
    const std::string said = host_->LastBoxText();
    (void)!::write(pipeFds[1], said.data(), said.size());
    ::_exit(saved ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_EQ(said, shared +
                      " is saved.\nshared.bin now belongs to nobody, not to root as before: only the "
                      "administrator may give a file to another user.");
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOtherUser);
  EXPECT_EQ(st.st_gid, kOtherGroup);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(PointsIn(shared), 8);
  std::filesystem::remove_all(dir);
}

TEST_F(DataFileTest, XyFileWrittenIsReadBack) {
  CDataFile a(kCap);
  a.m_typeWord = kType;
  a.m_pointCount = 3;
  for (int i = 0; i < 3; ++i) {
    a.m_x[i] = static_cast<float>(i);
    a.m_y[i] = static_cast<float>(i * i);
  }
  a.m_xTitle = "Conc";
  a.m_xUnit = "M";
  a.m_yTitle = "Peak";
  a.m_yUnit = "\xC2\xB5" "A";
  a.m_header = "Calibration";
  ASSERT_EQ(a.WriteXyFile(Path("c.xy")), 1);
  CDataFile r(kCap);
  ASSERT_EQ(r.ReadXyFile(Path("c.xy")), 1) << host_->LastBoxText();
  EXPECT_EQ(r.m_pointCount, 3);
  EXPECT_EQ(r.m_y[2], 4.0f);
  EXPECT_EQ(r.m_xTitle, "Conc");
  EXPECT_EQ(r.m_yUnit, "\xC2\xB5" "A");
  EXPECT_EQ(r.m_header, "Calibration");
  // A version above 27 other than the X-Y dialog's 100 is refused.
  auto bytes = Slurp(Path("c.xy"));
  bytes[2] = 50;
  CDataFile n(kCap);
  EXPECT_EQ(n.ReadXyMemory(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(n.m_lastError, 6);
}

TEST_F(DataFileTest, LineReader) {
  {
    std::ofstream f(Path("t.txt"), std::ios::binary);
    f << "first\r\nsecond\n\xB5last";
  }
  CDataFile r(kCap);
  ASSERT_TRUE(r.OpenText(Path("t.txt")));
  r.ReadTextLine();
  EXPECT_EQ(r.m_line, "first\r");
  r.ReadTextLine();
  EXPECT_EQ(r.m_line, "second");
  EXPECT_EQ(r.m_endOfInput, 0);
  r.ReadTextLine();
  EXPECT_EQ(r.m_line, "\xC2\xB5last");
  EXPECT_EQ(r.m_endOfInput, 1);
}

TEST_F(DataFileTest, SaveAsDialogNamesTheFile) {
  struct Case {
    const char* typed;
    int filter;
    const char* current;
    const char* saved;
  };
  const Case cases[] = {{"data", 1, "", "data.bin"},
                        {"data.bin", 1, "", "data.bin"},
                        {"data.dat", 1, "", "data.dat.bin"},
                        {"data.dat", 1, "data.dat", "data.bin"}};
  for (const Case& c : cases) {
    CDataFile a(kCap);
    a.m_typeWord = kType;
    host_->fileAnswers.push_back({Path(c.typed)});
    std::string path, ext;
    const std::string current = *c.current ? Path(c.current) : std::string();
    ASSERT_EQ(a.SaveAsDialog(path, ext, current), 1);
    EXPECT_EQ(path, Path(c.saved));
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove(path);
  }
  // Answering No to the replace question opens the dialog again; Cancel there ends it.
  CDataFile a(kCap);
  a.m_typeWord = kType;
  ASSERT_EQ(a.WriteBinaryFile(Path("old.bin")), 1);
  host_->fileAnswers.push_back({Path("old.bin")});
  host_->fileAnswers.push_back({});
  host_->boxAnswers.push_back(platform::kIdNo);
  std::string path, ext;
  EXPECT_EQ(a.SaveAsDialog(path, ext, ""), 0);
  EXPECT_EQ(host_->LastBoxText(), Path("old.bin") + " already exists.\nDo you want to replace it?");
}

// Counts and flags read from files as floats are converted within integer range.
TEST(FileValues, FloatCountsAreClampedIntoIntegers) {
  struct Case { double v; std::int32_t want; } cases[] = {
      {2.0, 2}, {2.9, 2}, {-3.7, -3}, {2147483648.0, 2147483647}, {1e30, 2147483647}, {-1e30, -2147483647 - 1},
      {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(ClampToInt32(c.v), c.want) << c.v;
}
