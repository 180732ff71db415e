// The cube axes' layout without rendering: which edge of the box each of the twelve axes
// lies on, which of them are drawn for a view (fly modes and inertia), the pull-back from
// the corners, tick spacing, tick labels, composed titles, tick sizes and text scale.
#pragma once
#include <string>
#include <vector>

namespace cubeaxes {

enum FlyMode { kOuterEdges = 0, kClosestTriad = 1, kFurthestTriad = 2, kStaticTriad = 3, kStaticEdges = 4 };

// Corner i + 2j + 4k: x at xmin (i 0) or xmax, y at ymin (j 0) or ymax, z at zmin (k 0) or zmax.
extern const int kCornerTriads[8][3];      // axis position of the X, Y, Z edges through a corner
extern const int kCornerNeighbours[8][3];  // corner reached along X, Y, Z

// The two end points of the axis of direction d (0 X, 1 Y, 2 Z) at position p (0..3).
void AxisEnds(int d, int p, const double bounds[6], double a[3], double b[3]);

// Shortens an axis about its middle by offset times each end's distance from it (offset > 0).
void PullBack(double offset, double a[3], double b[3]);
void PullBackRange(double offset, double& lo, double& hi);

// The single-precision 1.0e38 widened to double, where the searches start.
double SearchStart();
double TruncateToInt(double v);
double WithSignOf(double magnitude, double sign);
double LargestOf(double a, double b);

struct TickSpacing {
  double major = 1, minor = 0.1, majorStart = 0, minorStart = 0;
};
// Spacing of a direction's ticks from its range; a zero, inverted-to-zero or not finite
// span gets a unit spacing from the range's start.
TickSpacing ComputeTickSpacing(double r0, double r1);

// True for a printf format that takes exactly one double (one e, f, g, E, G or a
// conversion, flags, width and precision, no '*'); other formats are refused.
bool IsNumberFormat(const char* format);
constexpr int kMaxLabels = 200;
constexpr int kMaxLabelChars = 63;
// Labels from start by step while at most last, at most 200, each the format applied to
// factor x value (an unusable format gives "%-6.4g"), each at most 63 characters.
std::vector<std::string> MakeTickLabels(double start, double step, double last, double factor, const char* format);

// "title / units", or the title alone when the units are absent or empty; at most 63
// characters; an absent title is empty.
std::string ComposeTitle(const char* title, const char* units);

// Major tick size 0.02 x the mean extent; the minor is half of it.
double MajorTickSize(const double bounds[6]);

// Label and title scale from the box (only x and y extents count), the longest label and
// title lengths, and whether X units are shown.
void TextScale(const double bounds[6], double labelLength, double titleLength, bool xUnits, double& labelScale,
               double& titleScale);

// Two texts' quadrilaterals (display corners in order) overlap or come closer than gap: no edge
// of either separates them by gap at least.
bool TextsRunTogether(const double ax[4], const double ay[4], const double bx[4], const double by[4], double gap);

// The axes drawn at one render: for each direction the positions (1, 2 or 4 of them).
struct AxesToRender {
  int pos[3][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}};
  int count[3] = {1, 1, 1};
  // The second axis of a direction drawn for its grid lines (no ticks, labels or title).
  bool gridPartner[3] = {};
};

// The choice of the drawn axes with its inertia: positions are computed anew on the first
// dynamic-mode render and then on every inertia-th, and held in between.
class AxisChooser {
 public:
  // corners: display x, y and depth of the eight box corners (needed by the dynamic modes).
  AxesToRender Choose(int flyMode, int inertia, const double corners[8][3], const bool gridlines[3]);
  int RenderCounter() const { return m_renderCounter; }
  const int* Held() const { return m_held; }

 private:
  int m_renderCounter = 0;
  int m_held[3] = {0, 0, 0};
};

// The positions of the three directions for a dynamic fly mode.
void DynamicPositions(int flyMode, const double corners[8][3], int positions[3]);

}  // namespace cubeaxes
