// The three-dimensional impedance plot's geometry: the curve in space, its shadows and drop
// lines, the data box, the cube scale and the parameter header.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot3d/zplot_geometry.h"

using namespace zplot;

namespace {

// A data set in the document's layout: x the frequencies, y Z' then Z''.
struct Data {
  std::vector<float> x, y;
  Data(std::initializer_list<float> f, std::initializer_list<float> re, std::initializer_list<float> im)
      : x(f), y(re) {
    y.insert(y.end(), im);
  }
  int n() const { return static_cast<int>(x.size()); }
};

}  // namespace

TEST(ZplotGeometry, NyquistCurveShadowsAndDropLines) {
  // A small RC arc: Z' grows, Z'' negative (capacitive), so -Z'' is above the floor.
  const Data d({1000, 100, 10}, {10, 60, 100}, {-5, -40, -10});
  Geometry g;
  ASSERT_TRUE(BuildGeometry(kNyquist, d.n(), d.x.data(), d.y.data(), g));
  ASSERT_EQ(g.curve.size(), 3u);
  EXPECT_FLOAT_EQ(g.curve[1].x, 60);
  EXPECT_FLOAT_EQ(g.curve[1].y, 2);
  EXPECT_FLOAT_EQ(g.curve[1].z, 40);
  // Z' and -Z'' share one interval: the union of 10..100 and 5..40.
  EXPECT_DOUBLE_EQ(g.bounds[0], 5);
  EXPECT_DOUBLE_EQ(g.bounds[1], 100);
  EXPECT_DOUBLE_EQ(g.bounds[4], 5);
  EXPECT_DOUBLE_EQ(g.bounds[5], 100);
  EXPECT_DOUBLE_EQ(g.bounds[2], 1);
  EXPECT_DOUBLE_EQ(g.bounds[3], 3);
  // Shadows on the lowest z, the highest y and the lowest x; two drop-line points each.
  ASSERT_EQ(g.dropLines.size(), 6u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(g.floor[i].z, 5);
    EXPECT_FLOAT_EQ(g.backWall[i].y, 3);
    EXPECT_FLOAT_EQ(g.sideWall[i].x, 5);
    EXPECT_FLOAT_EQ(g.dropLines[2 * i].z, g.curve[i].z);
    EXPECT_FLOAT_EQ(g.dropLines[2 * i + 1].z, 5);
    EXPECT_FLOAT_EQ(g.dropLines[2 * i + 1].x, g.curve[i].x);
  }
}

TEST(ZplotGeometry, BodePhaseAndMagnitude) {
  const Data d({100, 10}, {3, 1}, {-4, 0});
  Geometry g;
  ASSERT_TRUE(BuildGeometry(kBode, d.n(), d.x.data(), d.y.data(), g));
  ASSERT_EQ(g.curve.size(), 2u);
  EXPECT_FLOAT_EQ(g.curve[0].x, 2);
  EXPECT_NEAR(g.curve[0].y, std::atan2(-4.0, 3.0) * 180 / M_PI, 1e-4);
  EXPECT_GT(g.curve[0].y, -90);
  EXPECT_LT(g.curve[0].y, 0);
  EXPECT_NEAR(g.curve[0].z, std::log10(5.0), 1e-6);
  // Bode bounds are the data's own (no shared interval).
  EXPECT_DOUBLE_EQ(g.bounds[0], 1);
  EXPECT_DOUBLE_EQ(g.bounds[1], 2);
}

// Boxes of zero extent are widened, so nothing downstream divides by zero.
TEST(ZplotGeometry, ZeroExtentsAreWidened) {
  struct Case {
    float v;
    double lo, hi;
  } cases[] = {{50, 45, 55}, {-20, -22, -18}, {0, -1, 1}};
  for (const Case& c : cases) {
    const Data d({1, 10, 100}, {c.v, c.v, c.v}, {-c.v, -c.v, -c.v});
    Geometry g;
    ASSERT_TRUE(BuildGeometry(kNyquist, d.n(), d.x.data(), d.y.data(), g));
    EXPECT_NEAR(g.bounds[0], c.lo, 1e-5) << c.v;
    EXPECT_NEAR(g.bounds[1], c.hi, 1e-5) << c.v;
    EXPECT_DOUBLE_EQ(g.bounds[4], g.bounds[0]);
    EXPECT_DOUBLE_EQ(g.bounds[5], g.bounds[1]);
  }
  // One Bode point: every extent is zero before widening.
  const Data one({10}, {1}, {0});
  Geometry g;
  ASSERT_TRUE(BuildGeometry(kBode, one.n(), one.x.data(), one.y.data(), g));
  EXPECT_EQ(g.curve.size(), 1u);
  EXPECT_EQ(g.dropLines.size(), 2u);
  double s[3];
  CubeScale(g.bounds, s);
  for (double v : s) EXPECT_TRUE(std::isfinite(v) && v > 0);
}

// Frequencies of 0 or below have no place on the log axis: they are left out, and the
// bounds stay finite.
TEST(ZplotGeometry, PointsWithoutLogarithmAreLeftOut) {
  const Data d({0, -5, 100, 10}, {1, 2, 3, 4}, {-1, -2, -3, -4});
  for (int type : {kNyquist, kBode}) {
    Geometry g;
    ASSERT_TRUE(BuildGeometry(type, d.n(), d.x.data(), d.y.data(), g));
    EXPECT_EQ(g.curve.size(), 2u);
    EXPECT_EQ(g.leftOut, 2);
    for (double b : g.bounds) EXPECT_TRUE(std::isfinite(b));
  }
  // A zero modulus has no logarithm in Bode.
  const Data zero({10, 100}, {0, 1}, {0, -1});
  Geometry g;
  ASSERT_TRUE(BuildGeometry(kBode, zero.n(), zero.x.data(), zero.y.data(), g));
  EXPECT_EQ(g.curve.size(), 1u);
  // No usable point: the unit box, no lines.
  const Data none({0}, {1}, {1});
  ASSERT_TRUE(BuildGeometry(kNyquist, none.n(), none.x.data(), none.y.data(), g));
  EXPECT_TRUE(g.curve.empty());
  EXPECT_DOUBLE_EQ(g.bounds[0], -1);
  EXPECT_DOUBLE_EQ(g.bounds[5], 1);
  // An unknown type builds nothing.
  EXPECT_FALSE(BuildGeometry(2, d.n(), d.x.data(), d.y.data(), g));
  EXPECT_TRUE(g.curve.empty());
}

TEST(ZplotGeometry, CubeScale) {
  const double b[6] = {0, 1000, -2, 5, 0, 1000};
  double s[3];
  CubeScale(b, s);
  EXPECT_DOUBLE_EQ(s[0], 1);
  EXPECT_DOUBLE_EQ(s[1], 1000.0 / 7);
  EXPECT_DOUBLE_EQ(s[2], 1);
  const double flat[6] = {0, 1, 3, 3, 0, 0};
  CubeScale(flat, s);
  EXPECT_DOUBLE_EQ(s[1], 1);
  EXPECT_DOUBLE_EQ(s[2], 1);
}

TEST(ZplotHeader, LinesByDataAndModel) {
  HeaderInputs in;
  in.year = 2026, in.month = 12, in.day = 14, in.hour = 9, in.minute = 5, in.second = 7;
  in.technique = "A.C. Impedance";
  in.file = "cell1.bin";
  in.initE = 0.25f, in.highFreq = 100000, in.lowFreq = 0.005f, in.amplitude = 0.005f, in.quietTime = 2;
  in.cycles[1] = 2, in.cycles[2] = 3, in.cycles[3] = 4, in.cycles[4] = 5;
  in.model = 2360;
  const std::string t = HeaderText(in);
  EXPECT_EQ(t.substr(0, t.find('\n')), "Dec. 14, 2026   09:05:07");
  for (const char* line : {"\nTech: A.C. Impedance", "\nFile: cell1.bin", "\nImp SF", "\nHigh Freq (Hz) = 1e+5",
                           "\nCycles (.1-1Hz) = 2", "\nCycles (.01-.1Hz) = 3", "\nCycles (.001-.01Hz) = 4"})
    EXPECT_NE(t.find(line), std::string::npos) << line;
  for (const char* line : {"Meas Time", "Cycles (.0001", "Ru Corr", "Cd Corr", "RDE Rate", "Cycles (1-10Hz)"})
    EXPECT_EQ(t.find(line), std::string::npos) << line;

  // Model 2000 with the upper frequency exactly 10 Hz: no measuring-time line, no "Imp".
  in.model = 2000, in.highFreq = 10, in.lowFreq = 0.1f, in.ruCorr = 5, in.rdeOn = 1, in.rdeRate = 9;
  const std::string m = HeaderText(in);
  EXPECT_EQ(m.find("Meas Time"), std::string::npos);
  EXPECT_EQ(m.find("Imp "), std::string::npos);
  EXPECT_NE(m.find("Cycles (1-10Hz)"), std::string::npos);
  EXPECT_NE(m.find("Cycles (.1-1Hz)"), std::string::npos);
  // 0.1 stored as a float is above the double 0.1: no 0.01-0.1 Hz band.
  EXPECT_EQ(m.find("Cycles (.01-.1Hz)"), std::string::npos);
  EXPECT_NE(m.find("\nRu Corr (ohm) = 5"), std::string::npos);
  EXPECT_NE(m.find("\nHigh Freq (Hz) = 10\n"), std::string::npos);
  EXPECT_EQ(m.find("RDE Rate"), std::string::npos);  // 9 rpm

  // Month names at their ends; long names are not cut (no fixed buffer).
  EXPECT_STREQ(MonthName(0), "month?");
  EXPECT_STREQ(MonthName(13), "month?");
  EXPECT_STREQ(MonthName(9), "Sept.");
  // The double-layer correction in farads, with the parameter list's figures, as the 2-D header.
  in.cdCorr = 2.5e-5f;
  EXPECT_NE(HeaderText(in).find("\nCd Corr (F) = 2.5e-5\n"), std::string::npos) << HeaderText(in);
  in.file = std::string(600, 'f');
  EXPECT_NE(HeaderText(in).find(in.file), std::string::npos);
}
