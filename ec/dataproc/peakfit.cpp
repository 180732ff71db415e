// CPeakFit: measures between user-picked points.
#include "dataproc/peakfit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/techname.h"
#include "dataproc/dataproc.h"
#include "platform/ui.h"

// Snaps user-picked x positions to samples in two owned arrays and measures the peak, wave or
// straight-line fit between them. FitPeak sets the sign, turns picks into indices, orders them and
// hands over to a measuring method, which leaves its results in members. Samples, picks and
// settings must be in place before that call. The two subtraction methods change m_y in place
// instead. Both arrays are allocated or neither is kept, so a capacity of zero marks a failed
// construction.
CPeakFit::CPeakFit(std::int32_t points) {
  const std::int32_t n = std::clamp<std::int32_t>(points, 1, 16777216);
  if (!m_xBlock.Allocate(static_cast<size_t>(n)) || !m_yBlock.Allocate(static_cast<size_t>(n))) {
    m_xBlock.Free();
    m_yBlock.Free();
    return;
  }
  m_x = m_xBlock.data();
  m_y = m_yBlock.data();
  m_capacity = n;
}

// Scans [from, to) after clipping it to the arrays, so x need not be sorted. The strict comparison
// keeps the first of equally near samples: with x of 0, 1, 2 and a pick at 1.5, index 1 wins. An
// empty range returns the clipped from.
std::int32_t CPeakFit::NearestIndex(float x, std::int32_t from, std::int32_t to) const {
  from = std::max(from, 0);
  to = std::min(to, m_capacity);
  std::int32_t best = from;
  float bestDist = 0.0f;
  for (std::int32_t i = from; i < to; ++i) {
    const float d = std::fabs(x - m_x[i]);
    if (i == from || d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

// Least-squares line over [from, to), to excluded. Results are zeroed first, so a refused range
// reads as zeros. For (0,1), (1,3), (2,5) the means are 1 and 3, sxx is 2 and sxy is 4, giving
// slope 2, intercept 1 and correlation 1.
void CPeakFit::LineFit(std::int32_t from, std::int32_t to) {
  m_slope = m_intercept = m_correlation = 0.0f;
  if (!RangeOk(from, to) || to - from < 3) return;
  const float n = static_cast<float>(to - from);
  float mx = 0.0f, my = 0.0f;
  for (std::int32_t i = from; i < to; ++i) {
    mx += m_x[i];
    my += m_y[i];
  }
  mx /= n;
  my /= n;
  float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
  for (std::int32_t i = from; i < to; ++i) {
    const float dx = m_x[i] - mx, dy = m_y[i] - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  m_slope = sxy / sxx;
  m_intercept = my - m_slope * mx;
  const float root = std::sqrt(sxx * syy);
  // Constant y makes syy zero; the correlation is then reported as 0 instead of dividing by zero.
  m_correlation = root == 0.0f ? 0.0f : sxy / root;
}

// Height at sample i of the line through picks 1 and 2, using the picked coordinates rather than
// the nearest samples. Picks (0,1) and (10,3) give 2 at x = 5.
float CPeakFit::Chord(std::int32_t i) const {
  return (m_pickY2 - m_pickY1) * (m_x[i] - m_pickX1) / (m_pickX2 - m_pickX1) + m_pickY1;
}

void CPeakFit::MeasureOver(bool wholeArea, bool rightHalf) {
  const std::int32_t i1 = m_pickIndex1, i2 = m_pickIndex2;
  auto r = [&](std::int32_t i) { return m_y[i] - Chord(i); };
  float sum = 0.0f;
  for (std::int32_t i = i1; i <= i2; ++i) sum += r(i);
  // The sign of the summed distances from the chord replaces whatever sign FitPeak set; a sum of
  // exactly zero counts as negative.
  m_peakNegative = sum <= 0.0f ? 1 : 0;
  const bool neg = m_peakNegative != 0;
  m_peakIndex = i1;
  // Starting at zero admits just the samples on the peak's side of the chord. If there are none,
  // the height stays 0 and the peak stays at i1.
  m_height = 0.0f;
  for (std::int32_t i = i1; i <= i2; ++i) {
    const float ri = r(i);
    if (neg ? ri < m_height : ri > m_height) {
      m_height = ri;
      m_peakIndex = i;
    }
  }
  m_area = 0.0f;
  const std::int32_t areaEnd = wholeArea ? i2 : m_peakIndex;
  for (std::int32_t i = i1; i <= areaEnd; ++i) {
    const float ri = r(i);
    // Each distance is weighted by the step to the next sample; the last one uses the step before
    // it, so the sum does not read past i2. A negative peak yields a negative area.
    if (neg ? ri < 0.0f : ri > 0.0f)
      m_area += ri * (i == i2 ? std::fabs(m_x[i] - m_x[i - 1]) : std::fabs(m_x[i + 1] - m_x[i]));
  }
  auto nearest = [&](std::int32_t from, std::int32_t to, std::int32_t& index) {
    float best = 0.0f;
    for (std::int32_t i = from; i <= to; ++i) {
      const float ri = r(i);
      const float d = std::fabs(ri - m_height / 2);
      if (i == from || d < best) {
        best = d;
        index = i;
        m_halfValue = ri;
      }
    }
  };
  // Both indices start at the peak because the right search is optional, and is empty when the
  // peak sits at i2. Each search overwrites m_halfValue, so the last one that ran over samples
  // decides it.
  m_halfLeftIndex = m_halfRightIndex = m_peakIndex;
  nearest(i1, m_peakIndex, m_halfLeftIndex);
  if (rightHalf) nearest(m_peakIndex, i2 - 1, m_halfRightIndex);
}

void CPeakFit::MeasurePeak() { MeasureOver(true, true); }

void CPeakFit::MeasureDiffusivePeak() { MeasureOver(false, false); }

// Finds the wave's midpoint between the lower line through picks 1 and 2 and the upper line
// through picks 3 and 4. Samples must lie strictly between the y of picks 1 and 4; if none do, the
// height stays 0 at pick 1.
void CPeakFit::MeasureWave() {
  m_peakIndex = m_pickIndex1;
  m_height = 0.0f;
  m_waveLowerValue = m_pickY1;
  const float lo = std::min(m_pickY1, m_pickY4), hi = std::max(m_pickY1, m_pickY4);
  bool found = false;
  float best = 0.0f;
  for (std::int32_t i = m_pickIndex1; i <= m_pickIndex4; ++i) {
    const float y = m_y[i];
    if (!(lo < y && y < hi)) continue;
    const float t1 = Chord(i);
    const float t2 = m_pickY4 - (m_pickY4 - m_pickY3) * (m_pickX4 - m_x[i]) / (m_pickX4 - m_pickX3);
    const float d = std::fabs(std::fabs((t1 + t2) / 2) - std::fabs(y));
    if (!found || d < best) {
      found = true;
      best = d;
      m_peakIndex = i;
      m_height = t2 - t1;
      m_waveLowerValue = t1;
    }
  }
}

int CPeakFit::Refuse(const char* text) {
  platform::Beep();
  platform::MessageBox(text, "Error", platform::Buttons::Ok, platform::Icon::Warning);
  return 0;
}

int CPeakFit::FitPeak() {
  if (m_capacity == 0) return 0;
  const int t = m_technique;
  if (t == kTechIt || t == kTechDpa || t == kTechDdpa || t == kTechIpad || (t == kTechTpa && m_pulseOption == 0.0f))
    m_polarity = static_cast<float>(m_polarityCode);
  // The small addition keeps a float just under a whole number from truncating down: 0.9999
  // becomes 1. Values other than 0 and 1 leave m_peakNegative unchanged.
  const int p = static_cast<int>(m_polarity + 0.001f);
  if (p == 0)
    m_peakNegative = m_cathodicPositive ? 0 : 1;
  else if (p == 1)
    m_peakNegative = m_cathodicPositive ? 1 : 0;

  const std::int32_t start = std::clamp(m_start, 0, m_capacity);
  const std::int32_t end = std::clamp(m_end, start, m_capacity);
  if (t == kTechTafel || t == kTechCa || t == kTechCc) {
    std::int32_t from = start, to = end;
    if (t != kTechTafel) {
      const std::int64_t n = m_segmentPoints;
      // Segment 2 is the second run of points: 1000 points per segment gives [1000, 2000),
      // otherwise [0, 1000). The 64-bit type keeps 2 * n from overflowing before the clamp.
      from = static_cast<std::int32_t>(std::clamp<std::int64_t>(m_segment == 2 ? n : 0, 0, m_capacity));
      to = static_cast<std::int32_t>(std::clamp<std::int64_t>(m_segment == 2 ? 2 * n : n, from, m_capacity));
    }
    m_pickIndex1 = NearestIndex(m_pickX1, from, to);
    m_pickIndex2 = NearestIndex(m_pickX2, from, to);
    if (t == kTechTafel) m_pickIndex4 = NearestIndex(m_pickX4, from, to);
    if (m_pickIndex1 > m_pickIndex2) std::swap(m_pickIndex1, m_pickIndex2);
    if (m_pickIndex2 - m_pickIndex1 < 3) return Refuse("At least 3 points for curve fitting.");
    LineFit(m_pickIndex1, m_pickIndex2);
    return 1;
  }
  if (end - start < 1) return 1;
  m_pickIndex1 = NearestIndex(m_pickX1, start, end);
  m_pickIndex2 = NearestIndex(m_pickX2, start, end);
  // Index and coordinates move together, because the loops run from low to high index while Chord
  // reads the coordinates.
  auto orderPair = [](std::int32_t& a, std::int32_t& b, float& xa, float& xb, float& ya, float& yb) {
    if (a > b) {
      std::swap(a, b);
      std::swap(xa, xb);
      std::swap(ya, yb);
    }
  };
  switch (m_fitMode) {
    case kPeakGaussian:
      orderPair(m_pickIndex1, m_pickIndex2, m_pickX1, m_pickX2, m_pickY1, m_pickY2);
      if (m_pickIndex2 - m_pickIndex1 < 10) return Refuse("At least 10 points to define a Gausian peak.");
      MeasurePeak();
      break;
    case kPeakDiffusive:
      orderPair(m_pickIndex1, m_pickIndex2, m_pickX1, m_pickX2, m_pickY1, m_pickY2);
      if (m_pickIndex2 - m_pickIndex1 < 5) return Refuse("At least 5 points to define a diffusive peak.");
      MeasureDiffusivePeak();
      break;
    case kPeakSigmoidal: {
      m_pickIndex3 = NearestIndex(m_pickX3, start, end);
      m_pickIndex4 = NearestIndex(m_pickX4, start, end);
      orderPair(m_pickIndex1, m_pickIndex2, m_pickX1, m_pickX2, m_pickY1, m_pickY2);
      orderPair(m_pickIndex3, m_pickIndex4, m_pickX3, m_pickX4, m_pickY3, m_pickY4);
      const bool neg = m_peakNegative != 0;
      // Makes picks 1 and 2 the foot of the wave and 3 and 4 its plateau: the foot has the smaller
      // y for a positive wave, the larger for a negative one.
      if ((!neg && m_pickY1 > m_pickY4) || (neg && m_pickY1 < m_pickY4)) {
        std::swap(m_pickIndex1, m_pickIndex3);
        std::swap(m_pickIndex2, m_pickIndex4);
        std::swap(m_pickX1, m_pickX3);
        std::swap(m_pickX2, m_pickX4);
        std::swap(m_pickY1, m_pickY3);
        std::swap(m_pickY2, m_pickY4);
      }
      if (m_pickIndex4 - m_pickIndex1 < 10) {
        platform::Beep();
        return 0;
      }
      MeasureWave();
      break;
    }
    default:
      break;
  }
  return 1;
}

// Subtracts the tilt of the line through picks 1 and 2, pivoting on pick 1. With picks (0,1) and
// (10,3), x = 5 loses 1, and samples from pick 2 outward lose a constant 2. The direction follows
// the order of the picks, and samples on the far side of pick 1 stay as they are.
void CPeakFit::SubtractLineBaseline() {
  const std::int32_t start = std::clamp(m_start, 0, m_capacity);
  const std::int32_t end = std::clamp(m_end, start, m_capacity);
  if (end <= start) return;
  const std::int32_t i1 = NearestIndex(m_pickX1, start, end);
  const std::int32_t i2 = NearestIndex(m_pickX2, start, end);
  m_pickIndex1 = i1;
  m_pickIndex2 = i2;
  const float slope = (m_pickY2 - m_pickY1) / (m_pickX2 - m_pickX1);
  if (i1 == i2) return;
  // Taken at the sample where the slope ends, so the constant part joins the sloped part without a
  // step.
  const float rest = (m_x[i2] - m_pickX1) * slope;
  if (i1 < i2) {
    for (std::int32_t i = i1; i < i2; ++i) m_y[i] -= (m_x[i] - m_pickX1) * slope;
    for (std::int32_t i = i2; i < end; ++i) m_y[i] -= rest;
  } else {
    for (std::int32_t i = i1; i > i2; --i) m_y[i] -= (m_x[i] - m_pickX1) * slope;
    for (std::int32_t i = i2; i >= start; --i) m_y[i] -= rest;
  }
}

void CPeakFit::SubtractLevel() {
  const std::int32_t start = std::clamp(m_start, 0, m_capacity);
  const std::int32_t end = std::clamp(m_end, start, m_capacity);
  for (std::int32_t i = start; i < end; ++i) m_y[i] -= m_pickY1;
}
