// Geometry of the three-dimensional impedance plot, computed from the present data without
// any rendering: the curve in space (Nyquist: Z', log f, -Z''; Bode: log f, phase, log |Z|),
// its shadows on the floor, the back wall and the side wall, the drop lines to the floor and
// the data box; the scale that stretches the box into a cube; the parameter header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zplot {

enum Type { kNyquist = 0, kBode = 1 };

struct Point3 {
  float x = 0, y = 0, z = 0;
};

struct Geometry {
  // The data points that have a place on the axes (a frequency of 0 or below has no
  // logarithm, a zero modulus none in Bode): the curve, joined point to point.
  std::vector<Point3> curve;
  // One shadow point per curve point: z at the box's floor, y at its back wall, x at its side.
  std::vector<Point3> floor, backWall, sideWall;
  // Two points per curve point: the point and its foot on the floor.
  std::vector<Point3> dropLines;
  // The data box: xmin, xmax, ymin, ymax, zmin, zmax; never of zero extent.
  double bounds[6] = {-1, 1, -1, 1, -1, 1};
  // Data points left out because they have no place on a logarithmic axis.
  int leftOut = 0;
};

// Coordinates of one data point by type; false when it has no finite place.
bool PointOf(int type, float f, float zRe, float zIm, Point3& p);

// Builds the geometry of n points (x: frequencies, y: Z' then Z''); false for a type other
// than Nyquist and Bode (the geometry is then empty).
bool BuildGeometry(int type, int n, const float* x, const float* y, Geometry& g);

// The scale (1, sy, sz) that gives the box's y and z extents the x extent; a zero or
// not finite extent keeps its factor 1.
void CubeScale(const double bounds[6], double scale[3]);

// The parameter header shown beside the plot, line by line.
struct HeaderInputs {
  std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::string technique, file;
  float initE = 0, highFreq = 0, lowFreq = 0, amplitude = 0, quietTime = 0, measTime = 0;
  float ruCorr = 0, cdCorr = 0, rdeRate = 0;
  // Cycles of the bands 1-10, 0.1-1, 0.01-0.1, 0.001-0.01 and 0.0001-0.001 Hz.
  float cycles[5] = {};
  std::int32_t ftMode = 0, rdeOn = 0, model = 0;
};
std::string HeaderText(const HeaderInputs& in);

// "Jan." ... "Dec."; "month?" outside 1..12.
const char* MonthName(int month);

}  // namespace zplot
