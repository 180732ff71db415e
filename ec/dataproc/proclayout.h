// Where the DataProc commands work in a data set: the curve blocks of each
// technique, the point spacing handed to the engine, the abscissa of an
// interpolated curve, point removal and the point-by-point x check of the file
// commands. Plain functions over plain values, so the document only gathers
// its fields and calls them.
#pragma once
#include <cstdint>
#include <vector>

#include "dataproc/docnumeric.h"

// Abscissa step of the engine: time for the sweeps (sample interval over scan rate), else the interval.
float PointSpacing(std::int32_t technique, float sampleInterval, float scanRate);

// What the block tables need to know of a data set.
struct BlockLayout {
  std::int32_t technique = 0;
  std::int32_t pointCount = 0;  // N, points per curve
  bool secondChannel = false;
  std::int32_t segmentEnds[12] = {};  // technique 27: end index of each segment (start: the one before)
};

enum class CalculusOp { Derivative, Integral, Semi };

// One block of a calculus command; `stepSpacing` is set on the step segments of technique 27
// (integrated with the step sample interval).
struct CalculusBlock {
  IndexRange range;
  bool stepSpacing = false;
};
std::vector<CalculusBlock> CalculusBlocks(CalculusOp op, const BlockLayout& layout);

// Number of N-point curves that interpolation resamples (4, 5: 2; 8-10: 3; 17, 28: 2; else 1).
int InterpolationBlocks(std::int32_t technique);
// Number of N-point curves that point removal shortens (8-10: 3; 12, 14, 17, 28: 2; else 1).
int RemovalBlocks(std::int32_t technique);
// Points that the file commands and the arithmetic compare and combine: N per curve of the technique.
std::int64_t CombinedPoints(std::int32_t technique, std::int32_t pointCount);

// True when every file x lies within twice the present point spacing of the present x.
bool XMatches(const float* present, const float* file, std::int64_t count);

// The abscissa of a curve interpolated d times over M = N d points.
struct AxisInput {
  std::int32_t technique = 0;
  std::int32_t pointCount = 0;   // N
  const float* dataX = nullptr;  // the data abscissae, InterpolationBlocks x N values
  float initPolarity = 0, highE = 0, lowE = 0;
  std::int32_t density = 2;
};
// Writes the abscissae of every interpolated block, M = N x density each: the sweeps (0, 2, 3)
// walk between the potential limits; other curves fill each data step evenly. Blocks 2 and 3 of
// techniques 8-10 and 17, 28 repeat the first; the second step of 4, 5 takes its own times.
void InterpolatedAxis(const AxisInput& in, float* x);

// Drops `count` points at the beginning (begin = true) or the end of each of `blocks` curves of n
// points laid end to end in x and y; the curves close up. Returns the new points per curve.
std::int32_t RemoveCurvePoints(float* x, float* y, std::int32_t n, int blocks, std::int32_t count, bool begin);

// Index range [start, end) of sweep segments first..last (counted from 1) of a voltammogram
// with the given parameters, capped at n; the whole set when the scan was reversed.
IndexRange SweepSegmentRange(std::int32_t first, std::int32_t last, float initE, float highE, float lowE,
                             float initPolarity, float sampleInterval, std::int32_t n, bool reversed);
