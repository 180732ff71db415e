// The Z-plot source: the geometry of the present impedance data as VTK objects (points
// and line cells of the curve, its three shadows and the drop lines, and the data box),
// which the three-dimensional plot's pipeline maps and draws. Building it needs no display.
#pragma once
#include <vtkCubeSource.h>

#include <cstdint>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "plot3d/zplot_geometry.h"

namespace zplot {

struct Source {
  int type = kNyquist;
  vtkSmartPointer<vtkPolyData> curve, floor, backWall, sideWall, dropLines;
  vtkSmartPointer<vtkPoints> curvePoints, floorPoints, backWallPoints, sideWallPoints, dropLinePoints;
  vtkSmartPointer<vtkCubeSource> box;
  int leftOut = 0;
  // The data it was built from (DataSignature), so that new data rebuild it.
  std::uint64_t signature = 0;
};

// A signature of n data points (x: n values, y: 2n values) that changes with any value.
std::uint64_t DataSignature(int n, const float* x, const float* y);

// Builds the source of n data points (x: frequencies, y: Z' then Z''); false for an unknown
// type (the source is then empty, with the unit box).
bool BuildSource(int type, int n, const float* x, const float* y, Source& s);

}  // namespace zplot
