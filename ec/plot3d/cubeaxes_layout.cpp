/*
 * Works out, without drawing, which edges of a box carry its axes and how their ticks and texts
 * are laid out. An edge is named by a direction and a position from 0 to 3: the corner tables turn
 * a chosen corner into such positions, and AxisEnds turns a position into coordinates.
 * AxisChooser::Choose takes its positions from DynamicPositions or reuses the held ones; its
 * counter and held positions are the only state kept between calls.
 */
#include "plot3d/cubeaxes_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/text.h"

namespace cubeaxes {

// Must agree with AxisEnds. Both ends of an edge hold the same position in that edge's direction,
// corners 0 and 1 both giving 0 for X, so OuterEdges can look an edge up by either end.
const int kCornerTriads[8][3] = {{0, 0, 0}, {0, 3, 3}, {3, 0, 1}, {3, 3, 2}, {1, 1, 0}, {1, 2, 3}, {2, 1, 1}, {2, 2, 2}};
const int kCornerNeighbours[8][3] = {{1, 2, 4}, {0, 3, 5}, {3, 0, 6}, {2, 1, 7},
                                     {5, 6, 0}, {4, 7, 1}, {7, 4, 2}, {6, 5, 3}};

void AxisEnds(int d, int p, const double bounds[6], double a[3], double b[3]) {
  // The two other directions of an axis, in order, and whether position p puts each at its
  // maximum: the first for positions 2 and 3, the second for positions 1 and 2.
  const int o1 = d == 0 ? 1 : 0, o2 = d == 2 ? 1 : 2;
  const double c1 = bounds[2 * o1 + ((p == 2 || p == 3) ? 1 : 0)];
  const double c2 = bounds[2 * o2 + ((p == 1 || p == 2) ? 1 : 0)];
  a[d] = bounds[2 * d], b[d] = bounds[2 * d + 1];
  a[o1] = b[o1] = c1;
  a[o2] = b[o2] = c2;
}

void PullBack(double offset, double a[3], double b[3]) {
  if (!(offset > 0)) return;
  for (int k = 0; k < 3; ++k) {
    const double mid = (a[k] + b[k]) / 2;
    a[k] += offset * (mid - a[k]);
    b[k] += offset * (mid - b[k]);
  }
}

void PullBackRange(double offset, double& lo, double& hi) {
  if (!(offset > 0)) return;
  const double mid = (lo + hi) / 2;
  lo += offset * (mid - lo);
  hi += offset * (mid - hi);
}

double SearchStart() { return static_cast<double>(1.0e38f); }

// Casting a double beyond the 32-bit range is undefined, so such values stop at plus or minus
// 2147483647 and NaN becomes 0.
double TruncateToInt(double v) {
  if (!(std::fabs(v) < 2147483647.0)) return std::isnan(v) ? 0 : (v < 0 ? -2147483647.0 : 2147483647.0);
  return static_cast<double>(static_cast<std::int32_t>(v));
}

double WithSignOf(double magnitude, double sign) { return sign < 0 ? -std::fabs(magnitude) : std::fabs(magnitude); }

double LargestOf(double a, double b) { return b >= a ? b : a; }

// Divides the power of ten below the span by 5, 2 or 1, depending on how often it fits. For 3 to
// 17 the span of 14 holds 10 once, so major is 2, minor 0.2 and majorStart 4.
TickSpacing ComputeTickSpacing(double r0, double r1) {
  TickSpacing t;
  const double lo = r0 < r1 ? r0 : r1, hi = r0 < r1 ? r1 : r0;
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span)) {
    // No extent to divide: unit ticks from the start.
    t.majorStart = t.minorStart = std::isfinite(lo) ? lo : 0;
    return t;
  }
  double p = std::log10(span);
  // Nudges the logarithm away from zero, so that a whole power of ten that came out a hair short
  // still truncates to its own exponent.
  if (p != 0) p = WithSignOf(std::fabs(p) + 1e-9, p);
  // Truncation goes towards zero, so a negative logarithm needs one less: a span of 0.05 gives
  // -1.3, then -2.3, and a decade of 0.01.
  if (p < 0) p -= 1;
  const double decade = std::pow(10.0, TruncateToInt(p));
  const double n = TruncateToInt(span / decade);
  const int count = n <= 0.5 ? static_cast<int>(n) : static_cast<int>(n) + 1;
  double divisor = 1.0;
  if (count < 5) divisor = 2.0;
  if (count <= 2) divisor = 5.0;
  t.major = divisor == 1.0 ? decade : decade / divisor;
  t.minor = decade / divisor / 10;
  // Truncating a negative start already lands inside the range, -3 with major 2 giving -2; a
  // positive one needs a further step, 3 giving 4.
  const double add = lo > 0 ? 1 : 0;
  t.majorStart = (TruncateToInt(lo * (1 / t.major)) + add) * t.major;
  t.minorStart = (TruncateToInt(lo * (1 / t.minor)) + add) * t.minor;
  return t;
}

bool IsNumberFormat(const char* f) {
  if (!f) return false;
  int conversions = 0;
  for (const char* c = f; *c; ++c) {
    if (*c != '%') continue;
    ++c;
    if (*c == '%') continue;
    while (*c && std::strchr("-+ #0", *c)) ++c;
    while (*c >= '0' && *c <= '9') ++c;
    if (*c == '.') {
      ++c;
      while (*c >= '0' && *c <= '9') ++c;
    }
    if (*c == 'l') ++c;
    // strchr also matches the terminating zero, so the end of the string is ruled out first. Other
    // conversions would not read the single double that MakeTickLabels passes.
    if (!*c || !std::strchr("eEfFgGaA", *c)) return false;
    ++conversions;
  }
  return conversions == 1;
}

std::vector<std::string> MakeTickLabels(double start, double step, double last, double factor, const char* format) {
  const char* fmt = IsNumberFormat(format) ? format : "%-6.4g";
  int count = 0;
  // The cap also ends the loop when step is zero, negative or too small to change v.
  for (double v = start; v <= last && count < kMaxLabels; v += step) ++count;
  std::vector<std::string> labels;
  labels.reserve(static_cast<size_t>(count));
  double v = start;
  for (int i = 0; i < count; ++i, v += step) {
    std::string text = platform::Format(fmt, factor * v);
    if (text.size() > kMaxLabelChars) text.resize(kMaxLabelChars);
    labels.push_back(std::move(text));
  }
  return labels;
}

std::string ComposeTitle(const char* title, const char* units) {
  std::string t = title ? title : "";
  if (units && *units) t += std::string(" / ") + units;
  if (t.size() > kMaxLabelChars) t.resize(kMaxLabelChars);
  return t;
}

double MajorTickSize(const double b[6]) { return 0.02 * ((b[1] - b[0]) + (b[3] - b[2]) + (b[5] - b[4])) / 3.0; }

void TextScale(const double b[6], double labelLength, double titleLength, bool xUnits, double& labelScale,
               double& titleScale) {
  const double dx = b[1] - b[0], dy = b[3] - b[2];
  const double d = std::sqrt(dx * dx + dy * dy);
  labelScale = labelLength == 0 ? 1 : 0.04 * d / labelLength;
  titleScale = titleLength == 0 ? 1 : 0.1 * d / titleLength;
  if (xUnits) titleScale *= 2;
  labelScale *= 2;
  titleScale /= 1.5;
}

// Projects both shapes on the normal of each edge; one direction where the intervals lie at least
// gap apart proves them separate. This needs convex shapes. Normals are scaled to unit length so
// that gap keeps its units.
bool TextsRunTogether(const double ax[4], const double ay[4], const double bx[4], const double by[4], double gap) {
  const double* xs[2] = {ax, bx};
  const double* ys[2] = {ay, by};
  for (int q = 0; q < 2; ++q)
    for (int e = 0; e < 4; ++e) {
      double nx = ys[q][(e + 1) % 4] - ys[q][e], ny = xs[q][e] - xs[q][(e + 1) % 4];
      const double length = std::hypot(nx, ny);
      if (length == 0) continue;
      nx /= length, ny /= length;
      double a0 = 1e300, a1 = -1e300, b0 = 1e300, b1 = -1e300;
      for (int c = 0; c < 4; ++c) {
        const double pa = nx * ax[c] + ny * ay[c], pb = nx * bx[c] + ny * by[c];
        a0 = std::min(a0, pa), a1 = std::max(a1, pa), b0 = std::min(b0, pb), b1 = std::max(b1, pb);
      }
      if (a1 + gap <= b0 || b1 + gap <= a0) return false;
    }
  return true;
}

namespace {

void Unit(const double from[3], const double to[3], double e[3]) {
  double len = 0;
  for (int k = 0; k < 3; ++k) {
    e[k] = to[k] - from[k];
    len += e[k] * e[k];
  }
  len = std::sqrt(len);
  for (int k = 0; k < 3; ++k) e[k] = len > 0 ? e[k] / len : 0;
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Starts at the corner nearest the display origin and takes the edge to the right with the
// smallest slope, then the edge there at the widest angle to it. If no edge leads right, cx stays
// at c0 and the later lookups still get valid corners.
void OuterEdges(const double c[8][3], int positions[3]) {
  int c0 = 0;
  double nearest = SearchStart();
  for (int i = 0; i < 8; ++i) {
    const double r = c[i][0] * c[i][0] + c[i][1] * c[i][1];
    if (r < nearest) nearest = r, c0 = i;
  }
  int cx = c0, cy = c0, cz = c0, dx = 0;
  double slope = 0, smallest = SearchStart();
  for (int i = 0; i < 3; ++i) {
    const int n = kCornerNeighbours[c0][i];
    const double den = c[n][0] - c[c0][0];
    if (den != 0) slope = (c[n][1] - c[c0][1]) / den;
    if (slope < smallest && den > 0) {
      cx = n;
      cy = kCornerNeighbours[c0][(i + 1) % 3];
      cz = kCornerNeighbours[c0][(i + 2) % 3];
      dx = i;
      smallest = slope;
    }
  }
  double e1[3], e2[3], e3[3];
  Unit(c[c0], c[cx], e1);
  Unit(c[c0], c[cy], e2);
  Unit(c[c0], c[cz], e3);
  int dy;
  if (Dot(e1, e2) < Dot(e1, e3)) {
    dy = (dx + 1) % 3;
  } else {
    cy = cz;
    dy = (dx + 2) % 3;
  }
  const int dz = (dx != 0 && dy != 0) ? 0 : (dx != 1 && dy != 1) ? 1 : 2;
  // The third edge may start at the far end of either chosen edge; the one whose other end has the
  // smaller depth wins, cy's on a tie.
  int a = cy, b = kCornerNeighbours[cy][dz];
  if (c[kCornerNeighbours[cx][dz]][2] < c[kCornerNeighbours[cy][dz]][2]) a = cx, b = kCornerNeighbours[cx][dz];
  positions[dx] = kCornerTriads[c0 < cx ? c0 : cx][dx];
  positions[dy] = kCornerTriads[c0 < cy ? c0 : cy][dy];
  positions[dz] = kCornerTriads[a < b ? a : b][dz];
}

}  // namespace

void DynamicPositions(int flyMode, const double c[8][3], int positions[3]) {
  if (flyMode == kOuterEdges) {
    OuterEdges(c, positions);
    return;
  }
  int corner = 0;
  if (flyMode == kFurthestTriad) {
    double deepest = -SearchStart();
    for (int i = 0; i < 8; ++i)
      if (c[i][2] > deepest) deepest = c[i][2], corner = i;
  } else {
    double nearest = SearchStart();
    for (int i = 0; i < 8; ++i)
      if (c[i][2] < nearest) nearest = c[i][2], corner = i;
  }
  for (int d = 0; d < 3; ++d) positions[d] = kCornerTriads[corner][d];
}

AxesToRender AxisChooser::Choose(int flyMode, int inertia, const double corners[8][3], const bool gridlines[3]) {
  AxesToRender r;
  if (flyMode == kStaticEdges) {
    for (int d = 0; d < 3; ++d) r.count[d] = 4;
    return r;
  }
  int positions[3] = {0, 0, 0};
  if (flyMode != kStaticTriad) {
    const int remembered = m_renderCounter++;
    if (inertia < 1) inertia = 1;
    // The counter has already advanced, so inertia 3 computes on dynamic renders 1, 3, 6 and 9.
    // The first is tested apart because m_held has nothing computed yet.
    if (remembered == 0 || m_renderCounter % inertia == 0) {
      DynamicPositions(flyMode, corners, positions);
      std::copy(positions, positions + 3, m_held);
    } else {
      std::copy(m_held, m_held + 3, positions);
    }
  }
  for (int d = 0; d < 3; ++d) {
    r.pos[d][0] = positions[d] % 4;
    r.count[d] = 1;
    if (gridlines[d]) {
      // Two positions on lies the diagonally opposite edge: 0 has both other directions at their
      // minimum, 2 both at their maximum.
      r.pos[d][1] = (positions[d] + 2) % 4;
      r.count[d] = 2;
      r.gridPartner[d] = true;
    }
  }
  return r;
}

}  // namespace cubeaxes
