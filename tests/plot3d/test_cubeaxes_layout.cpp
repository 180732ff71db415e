// The cube axes' layout: edges, pull-back, tick spacing and labels, titles, text scale and
// the choice of the drawn axes by fly mode and inertia.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot3d/cubeaxes_layout.h"

using namespace cubeaxes;

TEST(CubeAxesLayout, TickSpacing) {
  struct Case {
    double r0, r1, major, minor, majorStart;
  } cases[] = {
      {0, 10, 2, 0.2, 0},       // span 10, count 2: divisor 5
      {0.5, 3.7, 0.5, 0.05, 1},  // lo above 0: the first tick after lo, not lo itself
      {-3, 7, 2, 0.2, -2},       // truncation toward zero
      {1, 2, 0.2, 0.02, 1.2},    // p exactly 0: no tolerance added
      {7, -3, 2, 0.2, -2},       // reversed range
      {0, 0.03, 0.005, 0.0005, 0},  // below one: decade 0.01; 0.03 / 0.01 truncates to 2
      {0, 700, 100, 10, 0},       // count 8: divisor 1
  };
  for (const Case& c : cases) {
    const TickSpacing t = ComputeTickSpacing(c.r0, c.r1);
    EXPECT_NEAR(t.major, c.major, 1e-12) << c.r0 << ".." << c.r1;
    EXPECT_NEAR(t.minor, c.minor, 1e-12) << c.r0 << ".." << c.r1;
    EXPECT_NEAR(t.majorStart, c.majorStart, 1e-12) << c.r0 << ".." << c.r1;
  }
  // No extent, or none that is finite: unit ticks from the start, never a division by zero.
  for (double r : {5.0, 0.0}) {
    const TickSpacing t = ComputeTickSpacing(r, r);
    EXPECT_EQ(t.major, 1);
    EXPECT_EQ(t.majorStart, r);
  }
  const TickSpacing n = ComputeTickSpacing(0, NAN);
  EXPECT_TRUE(std::isfinite(n.major) && std::isfinite(n.majorStart));
}

TEST(CubeAxesLayout, TickLabels) {
  // Range 0..10 with scale 1: 0, 2, ... 10.
  auto l = MakeTickLabels(0, 2, 10, 1, "%-6.4g");
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0], "0     ");
  EXPECT_EQ(l[5], "10    ");
  // World 0..10 of a direction stretched by 2 reads in data values.
  l = MakeTickLabels(0, 2, 10, 1.0 / 2, "%-6.4g");
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[1], "1     ");
  EXPECT_EQ(l[5], "5     ");
  // At most 200 labels, whatever the spacing; a step that does not advance stays bounded.
  EXPECT_EQ(MakeTickLabels(0, 1e-6, 1000, 1, "%g").size(), 200u);
  EXPECT_EQ(MakeTickLabels(0, 0, 1, 1, "%g").size(), 200u);
  // Formats that take anything but one double are not used.
  struct Fmt {
    const char* f;
    bool ok;
  } fmts[] = {{"%-6.4g", true}, {"%.2f deg", true}, {"%e%%", true}, {"%s", false}, {"%d", false},
              {"%g %g", false}, {"%*g", false}, {"plain", false}, {nullptr, false}};
  for (const Fmt& f : fmts) EXPECT_EQ(IsNumberFormat(f.f), f.ok) << (f.f ? f.f : "null");
  EXPECT_EQ(MakeTickLabels(1, 1, 1, 1, "%s %n")[0], "1     ");
  // A label never exceeds 63 characters.
  EXPECT_EQ(MakeTickLabels(1, 1, 1, 1, "%-100g")[0].size(), 63u);
}

TEST(CubeAxesLayout, ComposedTitles) {
  EXPECT_EQ(ComposeTitle("Phase", "deg"), "Phase / deg");
  EXPECT_EQ(ComposeTitle("Phase", ""), "Phase");
  EXPECT_EQ(ComposeTitle("Phase", nullptr), "Phase");
  EXPECT_EQ(ComposeTitle(nullptr, "ohm"), " / ohm");
  EXPECT_EQ(ComposeTitle(std::string(70, 't').c_str(), "ohm").size(), 63u);
}

TEST(CubeAxesLayout, EdgesAndPullBack) {
  const double b[6] = {0, 10, -1, 1, 5, 6};
  double a[3], e[3];
  AxisEnds(0, 2, b, a, e);  // X at (ymax, zmax)
  EXPECT_EQ(a[0], 0); EXPECT_EQ(e[0], 10); EXPECT_EQ(a[1], 1); EXPECT_EQ(a[2], 6);
  AxisEnds(1, 3, b, a, e);  // Y at (xmax, zmin)
  EXPECT_EQ(a[1], -1); EXPECT_EQ(e[1], 1); EXPECT_EQ(a[0], 10); EXPECT_EQ(a[2], 5);
  AxisEnds(2, 1, b, a, e);  // Z at (xmin, ymax)
  EXPECT_EQ(a[2], 5); EXPECT_EQ(e[2], 6); EXPECT_EQ(a[0], 0); EXPECT_EQ(a[1], 1);
  // Corner offset 0.1 on 0..10: the axis and its range run from 0.5 to 9.5.
  AxisEnds(0, 0, b, a, e);
  PullBack(0.1, a, e);
  EXPECT_DOUBLE_EQ(a[0], 0.5);
  EXPECT_DOUBLE_EQ(e[0], 9.5);
  double lo = 0, hi = 10;
  PullBackRange(0.1, lo, hi);
  EXPECT_DOUBLE_EQ(lo, 0.5);
  EXPECT_DOUBLE_EQ(hi, 9.5);
  PullBackRange(0, lo, hi);
  EXPECT_DOUBLE_EQ(lo, 0.5);
  // Every corner's triad names the edges that pass through it.
  for (int c = 0; c < 8; ++c) {
    const double corner[3] = {b[c & 1], b[2 + ((c >> 1) & 1)], b[4 + ((c >> 2) & 1)]};
    for (int d = 0; d < 3; ++d) {
      AxisEnds(d, kCornerTriads[c][d], b, a, e);
      for (int k = 0; k < 3; ++k) {
        if (k != d) {
          EXPECT_EQ(a[k], corner[k]) << "corner " << c << " direction " << d;
        }
      }
      EXPECT_EQ(kCornerNeighbours[kCornerNeighbours[c][d]][d], c);
    }
  }
}

TEST(CubeAxesLayout, SizesAndTextScale) {
  const double b[6] = {0, 3, 0, 4, 0, 5};
  EXPECT_DOUBLE_EQ(MajorTickSize(b), 0.02 * 12 / 3.0);
  double ls, ts;
  TextScale(b, 10, 20, false, ls, ts);  // d = 5: the z extent does not count
  EXPECT_DOUBLE_EQ(ls, 2 * 0.04 * 5 / 10);
  EXPECT_DOUBLE_EQ(ts, 0.1 * 5 / 20 / 1.5);
  TextScale(b, 0, 0, true, ls, ts);
  EXPECT_DOUBLE_EQ(ls, 2);
  EXPECT_DOUBLE_EQ(ts, 2 / 1.5);
  EXPECT_EQ(LargestOf(1, 1), 1);
  EXPECT_EQ(LargestOf(2, 1), 2);
  EXPECT_EQ(TruncateToInt(-1.5), -1);
  EXPECT_EQ(WithSignOf(3, -0.0), 3);
  EXPECT_EQ(WithSignOf(-3, -1), -3);
}

namespace {
// Display x, y and depth of the corners of a unit cube seen along a direction.
void Project(const double view[3], double c[8][3]) {
  for (int i = 0; i < 8; ++i) {
    const double p[3] = {double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)};
    // Depth grows away from the viewer; x and y are a simple oblique projection.
    c[i][0] = 100 + 80 * p[0] + 30 * p[1];
    c[i][1] = 100 + 80 * p[2] + 20 * p[1];
    c[i][2] = view[0] * p[0] + view[1] * p[1] + view[2] * p[2];
  }
}
}  // namespace

TEST(CubeAxesLayout, FlyModes) {
  double c[8][3];
  const double nearCorner0[3] = {0.1, 0.2, 0.3};  // corner 0 nearest, corner 7 furthest
  Project(nearCorner0, c);
  const bool none[3] = {false, false, false}, all[3] = {true, true, true};
  AxisChooser ch;
  AxesToRender r = ch.Choose(kClosestTriad, 1, c, none);
  for (int d = 0; d < 3; ++d) { EXPECT_EQ(r.pos[d][0], 0); EXPECT_EQ(r.count[d], 1); }
  r = ch.Choose(kFurthestTriad, 1, c, none);
  for (int d = 0; d < 3; ++d) EXPECT_EQ(r.pos[d][0], 2);  // corner 7's triad
  r = ch.Choose(kStaticEdges, 1, c, all);
  for (int d = 0; d < 3; ++d) EXPECT_EQ(r.count[d], 4);
  r = ch.Choose(kStaticTriad, 1, c, all);
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(r.count[d], 2);
    EXPECT_EQ(r.pos[d][0], 0);
    EXPECT_EQ(r.pos[d][1], 2);
    EXPECT_TRUE(r.gridPartner[d]);
  }
  // Outer edges from the corner nearest the lower left: corner 0 here, X runs right along
  // the flattest edge; every direction gets an edge through corner 0 or a neighbour.
  int pos[3];
  DynamicPositions(kOuterEdges, c, pos);
  EXPECT_EQ(pos[0], 0);
  for (int d = 0; d < 3; ++d) { EXPECT_GE(pos[d], 0); EXPECT_LE(pos[d], 3); }
  // No edge from the chosen corner goes right on screen: the rule still completes.
  double flat[8][3] = {};
  DynamicPositions(kOuterEdges, flat, pos);
  for (int d = 0; d < 3; ++d) { EXPECT_GE(pos[d], 0); EXPECT_LE(pos[d], 3); }
}

TEST(CubeAxesLayout, InertiaHoldsPositions) {
  double nearA[8][3], nearB[8][3];
  const double a[3] = {0.1, 0.2, 0.3}, b[3] = {-0.1, -0.2, -0.3};  // corner 0 / corner 7 nearest
  Project(a, nearA);
  Project(b, nearB);
  const bool none[3] = {false, false, false};
  AxisChooser ch;
  // Inertia 3: positions are computed at the 1st, 3rd, 6th and 9th render and held in
  // between, although the view alternates at every render.
  std::vector<int> drawn;
  for (int render = 1; render <= 9; ++render)
    drawn.push_back(ch.Choose(kClosestTriad, 3, render % 2 ? nearB : nearA, none).pos[0][0]);
  EXPECT_EQ(drawn, (std::vector<int>{2, 2, 2, 2, 2, 0, 0, 0, 2}));
  EXPECT_EQ(ch.RenderCounter(), 9);
  // Inertia 1 follows the view at every render; static modes leave the counter alone.
  AxisChooser one;
  EXPECT_EQ(one.Choose(kClosestTriad, 1, nearA, none).pos[1][0], 0);
  EXPECT_EQ(one.Choose(kClosestTriad, 1, nearB, none).pos[1][0], 2);
  one.Choose(kStaticTriad, 1, nearB, none);
  EXPECT_EQ(one.RenderCounter(), 2);
}
