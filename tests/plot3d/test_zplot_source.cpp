// The Z-plot source as VTK objects: points and line cells of the curve, the shadows and the
// drop lines, and the data box; built without a display.
#include <gtest/gtest.h>

#include <vector>

#include "plot3d/zplot_source.h"

using namespace zplot;

TEST(ZplotSource, LinesAndBox) {
  // Four points, one of them at 0 Hz (left out): three on the curve.
  const std::vector<float> x = {0, 1000, 100, 10};
  const std::vector<float> y = {1, 10, 60, 100, -1, -5, -40, -10};
  Source s;
  ASSERT_TRUE(BuildSource(kNyquist, 4, x.data(), y.data(), s));
  EXPECT_EQ(s.leftOut, 1);
  for (vtkPolyData* d : {s.curve.Get(), s.floor.Get(), s.backWall.Get(), s.sideWall.Get()}) {
    EXPECT_EQ(d->GetNumberOfPoints(), 3);
    EXPECT_EQ(d->GetNumberOfLines(), 2);
  }
  EXPECT_EQ(s.dropLines->GetNumberOfPoints(), 6);
  EXPECT_EQ(s.dropLines->GetNumberOfLines(), 3);
  double p[3];
  s.curve->GetPoint(1, p);
  EXPECT_DOUBLE_EQ(p[0], 60);
  EXPECT_DOUBLE_EQ(p[1], 2);
  EXPECT_DOUBLE_EQ(p[2], 40);
  s.box->Update();
  double b[6];
  s.box->GetOutput()->GetBounds(b);
  EXPECT_DOUBLE_EQ(b[0], 5);
  EXPECT_DOUBLE_EQ(b[1], 100);
  EXPECT_DOUBLE_EQ(b[2], 1);
  EXPECT_DOUBLE_EQ(b[3], 3);
  EXPECT_DOUBLE_EQ(b[5], 100);
}

TEST(ZplotSource, OnePointAndUnknownType) {
  const float x[1] = {10}, y[2] = {5, -1};
  Source s;
  ASSERT_TRUE(BuildSource(kBode, 1, x, y, s));
  EXPECT_EQ(s.curve->GetNumberOfLines(), 0);
  EXPECT_EQ(s.dropLines->GetNumberOfLines(), 1);
  EXPECT_FALSE(BuildSource(7, 1, x, y, s));
  EXPECT_EQ(s.curve->GetNumberOfPoints(), 0);
  s.box->Update();
  double b[6];
  s.box->GetOutput()->GetBounds(b);
  EXPECT_DOUBLE_EQ(b[0], -1);
  EXPECT_DOUBLE_EQ(b[1], 1);
}
