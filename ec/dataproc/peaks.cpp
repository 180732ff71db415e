// CDataProc: peak and wave search and measurement.
#include <algorithm>
#include <cmath>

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

std::int32_t CDataProc::FindLeftBase(std::int32_t from, std::int32_t limit, bool rising) const {
  const float* d = m_workA;
  float best = d[from];
  std::int32_t at = from;
  for (std::int32_t i = from; i >= limit; --i) {
    if (!rising) {
      if (d[i] > 0.0f) return i + 1;
      if (d[i] > best) best = d[i], at = i;
    } else {
      if (d[i] < 0.0f) return i + 1;
      if (d[i] < best) best = d[i], at = i;
    }
  }
  return at;
}

std::int32_t CDataProc::FindRightBase(std::int32_t from, std::int32_t limit, bool rising) const {
  const float* d = m_workA;
  float best = d[from];
  std::int32_t at = from;
  for (std::int32_t i = from; i < limit; ++i) {
    if (!rising) {
      if (d[i] > 0.0f) return i - 1;
      if (d[i] > best) best = d[i], at = i;
    } else {
      if (d[i] < 0.0f) return i - 1;
      if (d[i] < best) best = d[i], at = i;
    }
  }
  return at;
}

bool CDataProc::IsCandidate(const float* d, std::int32_t i, int half) const {
  for (int k = 1; k <= half; ++k) {
    if (m_peakNegative == 0) {
      if (!(d[i + k] <= 0.0f && d[i - k] >= 0.0f)) return false;
    } else {
      if (!(d[i + k] >= 0.0f && d[i - k] <= 0.0f)) return false;
    }
  }
  return true;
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

  if (shape == kPeakSigmoidal) {
    m_order = 2;
    m_filterPoints = f;
    LeastSquaresFilter(start, end);
    std::copy(m_workA + start, m_workA + end, m_workB + start);
  }
  m_order = 1;
  m_filterPoints = f;
  LeastSquaresFilter(start, end);
  const float* d1 = m_workA;
  const float* d = shape == kPeakSigmoidal ? m_workB : m_workA;

  if (m_technique == kTechPsa) m_peakNegative = 0;
  else
    SetPeakSign(static_cast<int>(m_peakPolarity));
  const bool neg = m_peakNegative != 0;
  const float step = std::fabs(m_sampleInterval);
  const int half = f / 2;
  const int q = wHalf / 4;

  for (std::int32_t i = start + half; i < end - half - 1; ++i) {
    if (!IsCandidate(d, i, half)) continue;
    const std::int32_t lo = std::max(i - wHalf, start);
    const std::int32_t hi = std::min(i + wHalf, end);
    m_baseLeftIndex = FindLeftBase(std::max(i - q - 1, start), lo, d1[i - 1] > 0.0f);
    // The right walk starts inside the range even when the half-window reaches its end.
    m_baseRightIndex = FindRightBase(std::min(i + q + 1, end - 1), hi, d1[i + 1] > 0.0f);
    const std::int32_t left = m_baseLeftIndex, right = m_baseRightIndex;
    if (right <= left) continue;
    if (shape == kPeakGaussian) {
      if (3 * (right - left) < 2 * wHalf) continue;
      m_baseX1 = x[left];
      m_baseY1 = y[left];
      m_baseX2 = x[right];
      m_baseY2 = y[right];
      MeasurePeak();
    } else {
      if (shape == kPeakDiffusive ? 3 * (i - left) < wHalf : 3 * (right - left) < 2 * wHalf) continue;
      const bool falling = x[left] > x[left + 1];
      float slope = d1[left] / step;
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
        float upperSlope = d1[right] / step;
        if (falling) upperSlope = -upperSlope;
        m_upperX2 = x[right];
        m_upperY2 = y[right];
        m_upperX1 = x[left];
        m_upperY1 = m_upperY2 - (m_upperX2 - m_upperX1) * upperSlope;
        MeasureWave();
      }
    }
    if (2 * (m_peakIndex - m_halfLeftIndex) > m_peakIndex - m_baseLeftIndex) continue;
    if (shape != kPeakGaussian && (neg ? m_height > 0.0f : m_height < 0.0f)) continue;
    // The table holds kPeakTableSize peaks; further ones end the search.
    if (m_peakCount >= kPeakTableSize) break;
    RecordPeak(shape);
    i += wHalf;
  }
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
  LeastSquaresFilter(start, end);
  const float* d = m_workA;
  SetPeakSign(m_derivPeakPolarity);

  for (std::int32_t i = start + 7; i < end - 8; ++i) {
    if (!IsCandidate(d, i, 7)) continue;
    const std::int32_t lo = std::max(i - wMax, start);
    const std::int32_t hi = std::min(i + wMax, end);
    // Flank widths: how far the slope keeps steepening away from the peak.
    int a = 2, b = 2;
    float e = d[i - 1];
    for (int k = 2; k < i - lo; ++k) {
      if (d[i - 1] <= 0.0f ? d[i - k] < e : d[i - k] > e) {
        e = d[i - k];
        a = k;
      } else {
        break;
      }
    }
    e = d[i + 1];
    for (int k = 2; k < hi - i; ++k) {
      if (d[i + 1] <= 0.0f ? d[i + k] < e : d[i + k] > e) {
        e = d[i + k];
        b = k;
      } else {
        break;
      }
    }
    const int c = std::max(a, b);
    const bool risingLeft = d[i - 1] > 0.0f, risingRight = d[i + 1] > 0.0f;
    std::int32_t left = FindLeftBase(i - a, std::max(i - a - 3 * c, lo), risingLeft);
    std::int32_t right = FindRightBase(i + b, std::min(i + b + 3 * c, hi), risingRight);
    float hL = std::fabs(y[i] - y[left]), hR = std::fabs(y[i] - y[right]);
    if (hL > 3 * hR || hR > 3 * hL) {
      left = FindLeftBase(left, std::max(left - 10 * c, lo), risingLeft);
      right = FindRightBase(right, std::min(right + 10 * c, hi), risingRight);
      hL = std::fabs(y[i] - y[left]);
      hR = std::fabs(y[i] - y[right]);
    }
    if (hL > 10 * hR || hR > 10 * hL) continue;
    if (right - left < wMin || right - left > wMax || right <= left) continue;
    m_baseLeftIndex = left;
    m_baseRightIndex = right;
    m_baseX1 = x[left];
    m_baseY1 = y[left];
    m_baseX2 = x[right];
    m_baseY2 = y[right];
    MeasurePeak();
    if (!(std::fabs(m_height) >= m_minPeakHeight)) continue;
    if (m_peakCount >= 28) break;
    RecordPeak(0);
    i = right;
  }
}
