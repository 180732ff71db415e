// CDataProc: peak and wave search and measurement.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/techname.h"
#include "dataproc/dataproc.h"

namespace {

// Truncated quotient held safely in an int (huge or undefined values saturate).
int TruncInt(float v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9f, 1e9f));
}

}  // namespace

void CDataProc::SetPeakSign(int polarity) {
  const bool cathodic = m_cathodicPositive != 0;
  m_peakNegative = (polarity == 0) ? (cathodic ? 0 : 1) : (cathodic ? 1 : 0);
}

std::int32_t CDataProc::FindLeftBase(std::int32_t from, std::int32_t limit, bool rising) {
  float best = Smoothed(from);
  std::int32_t at = from;
  for (std::int32_t i = from; i >= limit; --i) {
    const float d = Smoothed(i);
    if (!rising) {
      if (d > 0.0f) return i + 1;
      if (d > best) best = d, at = i;
    } else {
      if (d < 0.0f) return i + 1;
      if (d < best) best = d, at = i;
    }
  }
  return at;
}

std::int32_t CDataProc::FindRightBase(std::int32_t from, std::int32_t limit, bool rising) {
  float best = Smoothed(from);
  std::int32_t at = from;
  for (std::int32_t i = from; i < limit; ++i) {
    const float d = Smoothed(i);
    if (!rising) {
      if (d > 0.0f) return i - 1;
      if (d > best) best = d, at = i;
    } else {
      if (d < 0.0f) return i - 1;
      if (d < best) best = d, at = i;
    }
  }
  return at;
}

// The last search's smoothing (m_slopeKernel) is worked out where it is first read, a chunk at a
// time: a search over millions of points whose walks read a few thousand of them touches a few
// pages of m_workA, not all of it.
void CDataProc::StartSmoothed(std::int32_t start, std::int32_t end) {
  MakeKernel(start, end, m_slopeKernel);
  m_smoothedDone.assign(static_cast<size_t>(m_capacity) / kSmoothedChunk + 1, 0);
}

void CDataProc::FillSmoothed(size_t chunk) {
  const std::int32_t from = std::max(m_slopeKernel.start, static_cast<std::int32_t>(chunk) * kSmoothedChunk);
  const std::int32_t to = std::min<std::int64_t>(m_slopeKernel.end, static_cast<std::int64_t>(chunk + 1) * kSmoothedChunk);
  if (from < to) FilterValues(m_slopeKernel, from, to, m_workA + from);
  m_smoothedDone[chunk] = 1;
}

float CDataProc::SmoothedSlope(std::int32_t i) {
  if (i < m_slopeKernel.start || i >= m_slopeKernel.end || m_smoothedDone.empty()) return 0.0f;
  return Smoothed(i);
}

namespace {

// out[j] = 1 where v[j], v[j + 1] ... v[j + length - 1] are all 1, for j in [0, count): v holds
// count + length - 1 entries, scratch as many. Windows of 1, 2, 4 ... points are joined by their
// halves and the result takes the ones that add up to length, each a byte loop the compiler
// vectorises.
void WindowAnd(unsigned char* v, std::int32_t count, int length, unsigned char* out) {
  std::int32_t have = count + length - 1;  // entries of v that hold windows of the present width
  std::fill(out, out + count, static_cast<unsigned char>(1));
  std::int32_t offset = 0;
  for (int width = 1; width <= length; width *= 2) {
    if (length & width) {
      for (std::int32_t j = 0; j < count; ++j) out[j] &= v[j + offset];
      offset += width;
    }
    if (width * 2 > length) break;
    have -= width;
    for (std::int32_t j = 0; j < have; ++j) v[j] &= v[j + width];
  }
}

}  // namespace

template <class Visit>
void CDataProc::ScanCandidates(const FilterKernel& k, std::int32_t first, std::int32_t stop, int half, Visit&& visit) {
  constexpr std::int32_t kBlock = 4096, kRoom = kBlock + 2 * 24;
  float d[kRoom];
  unsigned char before[kRoom], after[kRoom], left[kBlock], right[kBlock];
  const bool neg = m_peakNegative != 0;
  std::int32_t i = first;
  while (i < stop) {
    // d over the block and the half points either side of it: d[j] is the value at i0 - half + j.
    const std::int32_t i0 = i, end = std::min(stop, i0 + kBlock), count = end - i0, n = count + 2 * half;
    FilterValues(k, i0 - half, end + half, d);
    // IsCandidate at every point of the block at once: the half points before i on one side of
    // zero (or at zero), the half after it on the other.
    for (std::int32_t j = 0; j < n; ++j) {
      before[j] = neg ? d[j] <= 0.0f : d[j] >= 0.0f;
      after[j] = neg ? d[j] >= 0.0f : d[j] <= 0.0f;
    }
    WindowAnd(before, count, half, left);           // d[q .. q + half - 1]: the points before i0 + q
    WindowAnd(after + half + 1, count, half, right);  // the points after it
    for (std::int32_t q = 0; q < count; ++q) left[q] &= right[q];
    while (i < end) {
      const void* hit = std::memchr(left + (i - i0), 1, static_cast<size_t>(end - i));
      if (!hit) {
        i = end;
        break;
      }
      i = i0 + static_cast<std::int32_t>(static_cast<const unsigned char*>(hit) - left);
      const std::int32_t next = visit(i);
      if (next < 0) return;
      i = next + 1;
    }
  }
}

// Peak measure over the base points; the area runs over the whole peak or up
// to the peak point, and the right half-height point is found on request.
void CDataProc::MeasurePeakOver(bool wholeArea, bool rightHalf) {
  const std::int32_t left = m_baseLeftIndex, right = m_baseRightIndex;
  const float* x = m_x;
  const float* y = m_y;
  auto r = [&](std::int32_t i) {
    const float b = (m_baseY2 - m_baseY1) * (x[i] - m_baseX1) / (m_baseX2 - m_baseX1) + m_baseY1;
    return y[i] - b;
  };
  const bool neg = m_peakNegative != 0;
  m_peakIndex = left;
  m_height = 0.0f;
  float extreme = 0.0f;
  for (std::int32_t i = left; i <= right; ++i) {
    const float ri = r(i);
    if (!neg ? (ri > 0.0f && y[i] > extreme) : (ri < 0.0f && y[i] < extreme)) {
      extreme = y[i];
      m_height = ri;
      m_peakIndex = i;
    }
  }
  const std::int32_t areaEnd = wholeArea ? right : m_peakIndex;
  m_area = 0.0f;
  for (std::int32_t i = left; i <= areaEnd; ++i) {
    const float ri = r(i);
    if (!neg ? ri > 0.0f : ri < 0.0f) {
      const float dx = i == right ? std::fabs(x[i] - x[i - 1]) : std::fabs(x[i + 1] - x[i]);
      m_area += ri * dx;
    }
  }
  const float halfHeight = m_height / 2;
  auto nearest = [&](std::int32_t from, std::int32_t to, std::int32_t& index) {
    float bestDist = 0.0f;
    bool found = false;
    for (std::int32_t i = from; i <= to; ++i) {
      const float ri = r(i);
      const float dist = std::fabs(ri - halfHeight);
      if (!found || dist < bestDist) {
        found = true;
        bestDist = dist;
        index = i;
        m_halfValue = ri;
      }
    }
  };
  m_halfLeftIndex = m_halfRightIndex = m_peakIndex;
  nearest(left, m_peakIndex, m_halfLeftIndex);
  if (rightHalf) nearest(m_peakIndex, right - 1, m_halfRightIndex);
}

void CDataProc::MeasurePeak() { MeasurePeakOver(true, true); }

void CDataProc::MeasureDiffusivePeak() { MeasurePeakOver(false, false); }

void CDataProc::MeasureWave() {
  const std::int32_t left = m_baseLeftIndex;
  const float* x = m_x;
  const float* y = m_y;
  m_peakIndex = left;
  m_height = 0.0f;
  m_waveLowerValue = m_baseY1;
  const float top = std::max(m_baseY1, m_upperY2), bottom = std::min(m_baseY1, m_upperY2);
  auto lower = [&](std::int32_t i) {
    return (m_baseY2 - m_baseY1) * (x[i] - m_baseX1) / (m_baseX2 - m_baseX1) + m_baseY1;
  };
  auto upper = [&](std::int32_t i) {
    return m_upperY2 - (m_upperY2 - m_upperY1) * (m_upperX2 - x[i]) / (m_upperX2 - m_upperX1);
  };
  bool found = false;
  float bestDist = 0.0f;
  for (std::int32_t i = left; i <= m_upperTangentIndex; ++i) {
    if (!(bottom < y[i] && y[i] < top)) continue;
    const float t1 = lower(i), t2 = upper(i);
    const float dist = std::fabs(std::fabs((t1 + t2) / 2) - std::fabs(y[i]));
    if (!found || dist < bestDist) {
      found = true;
      bestDist = dist;
      m_peakIndex = i;
      m_height = t2 - t1;
      m_waveLowerValue = t1;
    }
  }
  found = false;
  m_halfLeftIndex = m_peakIndex;
  for (std::int32_t i = left; i <= m_peakIndex; ++i) {
    const float v = y[i] - lower(i);
    const float dist = std::fabs(v - m_height / 4);
    if (!found || dist < bestDist) {
      found = true;
      bestDist = dist;
      m_halfLeftIndex = i;
      m_halfValue = v;
    }
  }
}

void CDataProc::RecordPeak(int shape) {
  const int e = m_peakCount;
  const float px = m_x[m_peakIndex], py = m_y[m_peakIndex];
  m_peakHeight[e] = m_height;
  m_peakHalfX[e] = m_x[m_halfLeftIndex];
  m_peakStartIndex[e] = m_baseLeftIndex;
  m_peakEndIndex[e] = m_baseRightIndex;
  if (shape == kPeakSigmoidal) {
    m_peakX[e] = px;
    m_baseLineX1[e] = m_baseX1;
    m_baseLineY1[e] = m_baseY1;
    m_baseLineX2[e] = px;
    m_baseLineY2[e] = m_waveLowerValue;
    m_heightLineX1[e] = px;
    m_heightLineY1[e] = m_waveLowerValue;
    m_heightLineX2[e] = px;
    m_heightLineY2[e] = m_waveLowerValue + m_height;
    m_upperLineX1[e] = px;
    m_upperLineY1[e] = m_waveLowerValue + m_height;
    m_upperLineX2[e] = m_upperX2;
    m_upperLineY2[e] = m_upperY2;
  } else {
    m_peakX[e] = px;
    m_peakArea[e] = m_area;
    if (shape == kPeakGaussian) m_peakHalfWidth[e] = std::fabs(m_x[m_halfRightIndex] - m_x[m_halfLeftIndex]);
    m_baseLineX1[e] = m_baseX1;
    m_baseLineY1[e] = m_baseY1;
    m_baseLineX2[e] = shape == kPeakGaussian ? m_baseX2 : px;
    m_baseLineY2[e] = shape == kPeakGaussian ? m_baseY2 : py - m_height;
    m_heightLineX1[e] = px;
    m_heightLineY1[e] = py;
    m_heightLineX2[e] = px;
    m_heightLineY2[e] = py - m_height;
  }
  ++m_peakCount;
}

void CDataProc::SearchPeaks(std::int32_t start, std::int32_t end) {
  m_peakCount = 0;
  if (!RangeOk(start, end, 1)) return;
  const int shape = m_peakShape;
  if (shape < kPeakGaussian || shape > kPeakSigmoidal) return;
  const float* x = m_x;
  const float* y = m_y;
  if (m_technique == kTechPsa)
    m_sampleInterval = std::fabs((x[end - 1] - x[start]) / static_cast<float>(end - start) / 1.25f);
  const int wHalf = std::max(1, std::abs(TruncInt(m_peakWidth / m_sampleInterval) / 2));
  int f = (TruncInt(0.04f / m_sampleInterval) / 2) * 2 + 1;
  f = std::max(std::min(f, 49), 5);

  // The candidates are tested on the second derivative of a wave, the first of a peak; the walks
  // and slopes read the first.
  FilterKernel second;
  if (shape == kPeakSigmoidal) {
    m_order = 2;
    m_filterPoints = f;
    MakeKernel(start, end, second);
  }
  m_order = 1;
  m_filterPoints = f;
  StartSmoothed(start, end);
  const FilterKernel& d = shape == kPeakSigmoidal ? second : m_slopeKernel;

  if (m_technique == kTechPsa) m_peakNegative = 0;
  else
    SetPeakSign(static_cast<int>(m_peakPolarity));
  const bool neg = m_peakNegative != 0;
  const float step = std::fabs(m_sampleInterval);
  const int half = f / 2;
  const int q = wHalf / 4;

  ScanCandidates(d, start + half, end - half - 1, half, [&](std::int32_t i) -> std::int32_t {
    const std::int32_t lo = std::max(i - wHalf, start);
    const std::int32_t hi = std::min(i + wHalf, end);
    m_baseLeftIndex = FindLeftBase(std::max(i - q - 1, start), lo, Smoothed(i - 1) > 0.0f);
    // The right walk starts inside the range even when the half-window reaches its end.
    m_baseRightIndex = FindRightBase(std::min(i + q + 1, end - 1), hi, Smoothed(i + 1) > 0.0f);
    const std::int32_t left = m_baseLeftIndex, right = m_baseRightIndex;
    if (right <= left) return i;
    if (shape == kPeakGaussian) {
      if (3 * (right - left) < 2 * wHalf) return i;
      m_baseX1 = x[left];
      m_baseY1 = y[left];
      m_baseX2 = x[right];
      m_baseY2 = y[right];
      MeasurePeak();
    } else {
      if (shape == kPeakDiffusive ? 3 * (i - left) < wHalf : 3 * (right - left) < 2 * wHalf) return i;
      const bool falling = x[left] > x[left + 1];
      float slope = Smoothed(left) / step;
      if (falling) slope = -slope;
      m_baseX1 = x[left];
      m_baseY1 = y[left];
      m_baseX2 = x[right];
      m_baseY2 = (m_baseX2 - m_baseX1) * slope + m_baseY1;
      if (shape == kPeakDiffusive) {
        MeasureDiffusivePeak();
      } else {
        m_lowerTangentIndex = left;
        m_upperTangentIndex = right;
        float upperSlope = Smoothed(right) / step;
        if (falling) upperSlope = -upperSlope;
        m_upperX2 = x[right];
        m_upperY2 = y[right];
        m_upperX1 = x[left];
        m_upperY1 = m_upperY2 - (m_upperX2 - m_upperX1) * upperSlope;
        MeasureWave();
      }
    }
    if (2 * (m_peakIndex - m_halfLeftIndex) > m_peakIndex - m_baseLeftIndex) return i;
    if (shape != kPeakGaussian && (neg ? m_height > 0.0f : m_height < 0.0f)) return i;
    // The table holds kPeakTableSize peaks; further ones end the search.
    if (m_peakCount >= kPeakTableSize) return -1;
    RecordPeak(shape);
    return i + wHalf;
  });
}

void CDataProc::SearchDerivativePeaks(std::int32_t start, std::int32_t end) {
  m_peakCount = 0;
  if (!RangeOk(start, end, 1)) return;
  const float* x = m_x;
  const float* y = m_y;
  const int wMin = std::max(1, TruncInt(m_peakWidth / m_sampleInterval * 2.5f));
  const int wMax = std::max(1, TruncInt(m_maxPeakWidth / m_sampleInterval * 2.5f));
  m_order = 1;
  m_filterPoints = 7;
  StartSmoothed(start, end);
  SetPeakSign(m_derivPeakPolarity);
  auto d = [this](std::int32_t i) { return Smoothed(i); };

  ScanCandidates(m_slopeKernel, start + 7, end - 8, 7, [&](std::int32_t i) -> std::int32_t {
    const std::int32_t lo = std::max(i - wMax, start);
    const std::int32_t hi = std::min(i + wMax, end);
    // Flank widths: how far the slope keeps steepening away from the peak.
    int a = 2, b = 2;
    float e = d(i - 1);
    for (int k = 2; k < i - lo; ++k) {
      if (d(i - 1) <= 0.0f ? d(i - k) < e : d(i - k) > e) {
        e = d(i - k);
        a = k;
      } else {
        break;
      }
    }
    e = d(i + 1);
    for (int k = 2; k < hi - i; ++k) {
      if (d(i + 1) <= 0.0f ? d(i + k) < e : d(i + k) > e) {
        e = d(i + k);
        b = k;
      } else {
        break;
      }
    }
    const int c = std::max(a, b);
    const bool risingLeft = d(i - 1) > 0.0f, risingRight = d(i + 1) > 0.0f;
    std::int32_t left = FindLeftBase(i - a, std::max(i - a - 3 * c, lo), risingLeft);
    std::int32_t right = FindRightBase(i + b, std::min(i + b + 3 * c, hi), risingRight);
    float hL = std::fabs(y[i] - y[left]), hR = std::fabs(y[i] - y[right]);
    if (hL > 3 * hR || hR > 3 * hL) {
      left = FindLeftBase(left, std::max(left - 10 * c, lo), risingLeft);
      right = FindRightBase(right, std::min(right + 10 * c, hi), risingRight);
      hL = std::fabs(y[i] - y[left]);
      hR = std::fabs(y[i] - y[right]);
    }
    if (hL > 10 * hR || hR > 10 * hL) return i;
    if (right - left < wMin || right - left > wMax || right <= left) return i;
    m_baseLeftIndex = left;
    m_baseRightIndex = right;
    m_baseX1 = x[left];
    m_baseY1 = y[left];
    m_baseX2 = x[right];
    m_baseY2 = y[right];
    MeasurePeak();
    if (!(std::fabs(m_height) >= m_minPeakHeight)) return i;
    if (m_peakCount >= 28) return -1;
    RecordPeak(0);
    return right;
  });
}
