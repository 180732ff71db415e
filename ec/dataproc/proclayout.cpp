/*
 * Works out which index ranges, spacings and abscissae a data command operates on, from the
 * technique and the points per curve, n. Whole curves lie end to end, so curve k starts at k * n,
 * and the block counts and calculus ranges both rest on that. Interpolation and removal keep this
 * layout but with a new curve length, n * density or n - count. Nothing is remembered between
 * calls, and the caller owns the x and y buffers.
 */
#include "dataproc/proclayout.h"
#include "base/techname.h"

#include <algorithm>
#include <cmath>
#include <cstring>

float PointSpacing(std::int32_t technique, float sampleInterval, float scanRate) {
  // Dividing by the scan rate turns a potential step into time: an interval of 0.001 at a rate of
  // 0.1 gives 0.01.
  if (technique == kTechCv || technique == kTechLsv) return sampleInterval / scanRate;
  return sampleInterval;
}

std::vector<CalculusBlock> CalculusBlocks(CalculusOp op, const BlockLayout& l) {
  std::vector<CalculusBlock> v;
  const std::int32_t n = l.pointCount;
  auto add = [&](std::int32_t k) { v.push_back({{k * n, (k + 1) * n}, false}); };
  switch (l.technique) {
    case kTechCa:
    case kTechCc:
      add(0);
      // Semi operations take the first curve alone here; the others also take the range n to 2n.
      if (l.secondChannel && op != CalculusOp::Semi) add(1);
      break;
    case kTechSwv:
    case kTechAcv:
    case kTechShacv:
      for (int k = 0; k < (l.secondChannel ? 6 : 3); ++k) add(k);
      break;
    case kTechImpt:
    case kTechImpe: add(0), add(1); break;
    case kTechSsf: {
      // Twelve segments, even ones sweeps and odd ones steps; a segment of 3 points or fewer stays.
      std::int32_t start = 0;
      for (int k = 0; k < 12; ++k) {
        const std::int32_t end = l.segmentEnds[k];
        if (k > 0) start = l.segmentEnds[k - 1];
        if (end - start > 3) {
          const bool step = op == CalculusOp::Integral && (k % 2) == 1;
          v.push_back({{start, end}, step});
          // The second channel's segment lies n points after the first's and is added only when
          // integrating.
          if (op == CalculusOp::Integral && l.secondChannel) v.push_back({{start + n, end + n}, step});
        }
      }
      break;
    }
    default:
      add(0);
      if (l.secondChannel) add(1);
      break;
  }
  return v;
}

int InterpolationBlocks(std::int32_t t) {
  if (t == kTechCa || t == kTechCc || t == kTechImpt || t == kTechImpe) return 2;
  if (t == kTechSwv || t == kTechAcv || t == kTechShacv) return 3;
  return 1;
}

int RemovalBlocks(std::int32_t t) {
  if (t == kTechSwv || t == kTechAcv || t == kTechShacv) return 3;
  if (t == kTechBe || t == kTechImp || t == kTechImpt || t == kTechImpe) return 2;
  return 1;
}

std::int64_t CombinedPoints(std::int32_t t, std::int32_t n) {
  if (t == kTechSwv || t == kTechAcv || t == kTechShacv) return 3 * static_cast<std::int64_t>(n);
  if (t == kTechBe || t == kTechImp || t == kTechImpt || t == kTechImpe) return 2 * static_cast<std::int64_t>(n);
  return n;
}

bool XMatches(const float* present, const float* file, std::int64_t count) {
  if (count < 1) return true;
  // The tolerance comes from the first two present points; a single point has none and must match
  // exactly.
  const float dx = count > 1 ? std::fabs(present[1] - present[0]) : 0.0f;
  for (std::int64_t i = 0; i < count; ++i)
    if (!(file[i] - 2 * dx <= present[i] && present[i] <= file[i] + 2 * dx)) return false;
  return true;
}

void InterpolatedAxis(const AxisInput& in, float* x) {
  const std::int32_t n = in.pointCount, d = std::max(1, in.density);
  const std::int64_t m = static_cast<std::int64_t>(n) * d;
  if (n < 1) return;
  const float* dx0 = in.dataX;
  const float x0 = dx0[0], x1 = n > 1 ? dx0[1] : dx0[0];
  const float step = x1 - x0;
  const float fd = static_cast<float>(d);
  const int t = in.technique;
  if (t == kTechCv || t == kTechScv || t == kTechTafel) {
    // Walk the sweep, turning at the potential limits.
    const float h = std::fabs(step) / fd;
    // Starts one fine step before the first point so that the first move lands on it: x0 = 0, a
    // rising step of 0.01 and d = 2 give -0.005, then 0.
    float v = x0 - step / fd;
    bool rising = in.initPolarity == 1.0f;
    for (std::int64_t i = 0; i < m; ++i) {
      if (rising) {
        v += h;
        // The overshoot is folded back: with highE = 0.5, 0.503 becomes 0.497.
        if (v > in.highE) v = 2 * in.highE - v, rising = false;
      } else {
        v -= h;
        if (v < in.lowE) v = 2 * in.lowE - v, rising = true;
      }
      x[i] = v;
    }
    return;
  }
  // Each data step is filled evenly; a block's own abscissae give its steps.
  auto fill = [&](const float* src, float* dst) {
    const float s = n > 1 ? src[1] - src[0] : 0.0f;
    for (std::int64_t i = 0; i < m; ++i)
      dst[i] = src[i / d] + static_cast<float>(i % d) * s / fd;
  };
  fill(dx0, x);
  if (t == kTechCa || t == kTechCc) {
    fill(dx0 + n, x + m);
  } else if (t == kTechSwv || t == kTechAcv || t == kTechShacv) {
    std::memcpy(x + m, x, static_cast<size_t>(m) * sizeof(float));
    std::memcpy(x + 2 * m, x, static_cast<size_t>(m) * sizeof(float));
  } else if (t == kTechImpt || t == kTechImpe) {
    std::memcpy(x + m, x, static_cast<size_t>(m) * sizeof(float));
  }
}

std::int32_t RemoveCurvePoints(float* x, float* y, std::int32_t n, int blocks, std::int32_t count, bool begin) {
  if (count <= 0 || count >= n) return n;
  const std::int32_t kept = n - count;
  for (int k = 0; k < blocks; ++k) {
    // The target never lies after the source, so ascending order overwrites no point still to be
    // moved. With n = 5 and 2 points dropped at the beginning, curve 1 moves from index 7 to index
    // 3.
    const std::int64_t from = static_cast<std::int64_t>(k) * n + (begin ? count : 0);
    const std::int64_t to = static_cast<std::int64_t>(k) * kept;
    if (from == to) continue;
    std::memmove(x + to, x + from, static_cast<size_t>(kept) * sizeof(float));
    std::memmove(y + to, y + from, static_cast<size_t>(kept) * sizeof(float));
  }
  return kept;
}

IndexRange SweepSegmentRange(std::int32_t first, std::int32_t last, float initE, float highE, float lowE,
                             float initPolarity, float sampleInterval, std::int32_t n, bool reversed) {
  if (reversed) return {0, n};
  if (first < 1) first = 1;
  if (last < first) last = first;
  const float si = std::fabs(sampleInterval);
  std::int64_t start = 0, end = 0;
  if (si > 0.0f) {
    // Points up to the first turning limit; later segments each span the full width. A lead of 500
    // and a width of 1000 put segment 2 at 500 to 1500.
    const float lead = initPolarity == 0.0f ? (initE - lowE) / si : (highE - initE) / si;
    const float width = (highE - lowE) / si;
    auto trunc = [](float v) -> std::int64_t {
      // Clamped before the cast, because converting a float beyond the integer's range is
      // undefined.
      return std::isfinite(v) ? static_cast<std::int64_t>(std::clamp(v, -4e9f, 4e9f)) : 0;
    };
    start = first == 1 ? 0 : trunc(static_cast<float>(first - 2) * width + lead + 0.001f);
    end = last == 1 ? trunc(lead) : trunc(static_cast<float>(last - 1) * width + lead + 0.001f);
  }
  // The end is bounded first and the start against it, so a segment past the data gives an empty
  // range, not a reversed one.
  end = std::clamp<std::int64_t>(end, 0, n);
  start = std::clamp<std::int64_t>(start, 0, end);
  return {static_cast<std::int32_t>(start), static_cast<std::int32_t>(end)};
}
