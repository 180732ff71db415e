/*
 * Turns impedance data into VTK objects for the Z-plot. BuildSource has BuildGeometry compute the
 * point lists, copies them into vtkPoints and wraps those in poly-data whose line cells refer to
 * the points by index. A poly-data and its points member in Source share one vtkPoints object, so
 * a change to the points shows in both. DataSignature hashes the input, and the result is stored
 * with the source for later comparison.
 */
#include "plot3d/zplot_source.h"

#include <vtkCellArray.h>

namespace zplot {

namespace {

vtkSmartPointer<vtkPoints> PointsOf(const std::vector<Point3>& pts) {
  auto p = vtkSmartPointer<vtkPoints>::New();
  p->SetNumberOfPoints(static_cast<vtkIdType>(pts.size()));
  // SetPoint does no range check, so the number of points has to be set before this loop.
  for (size_t i = 0; i < pts.size(); ++i) p->SetPoint(static_cast<vtkIdType>(i), pts[i].x, pts[i].y, pts[i].z);
  return p;
}

// A poly-data of the points with line cells (i, i + 1), or (2i, 2i + 1) for pairs.
vtkSmartPointer<vtkPolyData> LinesOf(vtkPoints* points, bool pairs) {
  auto d = vtkSmartPointer<vtkPolyData>::New();
  d->SetPoints(points);
  const vtkIdType m = points->GetNumberOfPoints();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  if (pairs) {
    // Five points give the cells (0, 1) and (2, 3) and leave the last point unused; fewer than two
    // give no cell.
    for (vtkIdType i = 0; i + 1 < m; i += 2) {
      const vtkIdType ids[2] = {i, i + 1};
      lines->InsertNextCell(2, ids);
    }
  } else {
    for (vtkIdType i = 0; i + 1 < m; ++i) {
      const vtkIdType ids[2] = {i, i + 1};
      lines->InsertNextCell(2, ids);
    }
  }
  d->SetLines(lines);
  return d;
}

}  // namespace

std::uint64_t DataSignature(int n, const float* x, const float* y) {
  // FNV-1a over the count and the bytes of the values.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t bytes) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&n, sizeof n);
  // The count is already mixed in, so empty or null data still give a signature that depends on n.
  if (n > 0 && x && y) {
    mix(x, static_cast<size_t>(n) * sizeof(float));
    mix(y, 2 * static_cast<size_t>(n) * sizeof(float));
  }
  return h;
}

bool BuildSource(int type, int n, const float* x, const float* y, Source& s) {
  Geometry g;
  const bool ok = BuildGeometry(type, n, x, y, g);
  // The source is filled whatever ok says, so the caller gets valid objects even when false is
  // returned.
  s.type = type;
  s.leftOut = g.leftOut;
  s.signature = DataSignature(n, x, y);
  s.curvePoints = PointsOf(g.curve);
  s.floorPoints = PointsOf(g.floor);
  s.backWallPoints = PointsOf(g.backWall);
  s.sideWallPoints = PointsOf(g.sideWall);
  s.dropLinePoints = PointsOf(g.dropLines);
  s.curve = LinesOf(s.curvePoints, false);
  s.floor = LinesOf(s.floorPoints, false);
  s.backWall = LinesOf(s.backWallPoints, false);
  s.sideWall = LinesOf(s.sideWallPoints, false);
  s.dropLines = LinesOf(s.dropLinePoints, true);
  s.box = vtkSmartPointer<vtkCubeSource>::New();
  s.box->SetBounds(g.bounds);
  return ok;
}

}  // namespace zplot
