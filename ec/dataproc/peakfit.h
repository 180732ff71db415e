// CPeakFit: peak, diffusive-peak and wave measures between points the user
// picked on the plot, and the straight-line baseline subtraction. The view
// copies the displayed segment into m_x and m_y, stores the picks and the
// settings, calls FitPeak (or the subtractions) and reads the results back.
#pragma once
#include <cstdint>

#include "platform/memory.h"

class CPeakFit {
 public:
  // points: the highest index + 1 the caller will use in m_x and m_y.
  explicit CPeakFit(std::int32_t points);
  ~CPeakFit() = default;
  CPeakFit(const CPeakFit&) = delete;
  CPeakFit& operator=(const CPeakFit&) = delete;

  bool Ok() const { return m_capacity > 0; }
  std::int32_t Capacity() const { return m_capacity; }

  int FitPeak();
  void SubtractLineBaseline();
  void SubtractLevel();
  std::int32_t NearestIndex(float x, std::int32_t from, std::int32_t to) const;
  void LineFit(std::int32_t from, std::int32_t to);
  void MeasurePeak();
  void MeasureDiffusivePeak();
  void MeasureWave();

  std::int32_t m_cathodicPositive = 1;
  std::int32_t m_technique = 0;
  std::int32_t m_segmentPoints = 0;
  std::int32_t m_start = 0, m_end = 0;
  std::int32_t m_fitMode = 0;
  std::int32_t m_segment = 0;
  std::int32_t m_polarityCode = 0;
  std::int32_t m_peakNegative = 0;
  std::int32_t m_peakIndex = 0;
  std::int32_t m_halfLeftIndex = 0, m_halfRightIndex = 0;
  std::int32_t m_pickIndex1 = 0, m_pickIndex2 = 0, m_pickIndex3 = 0, m_pickIndex4 = 0;
  float m_polarity = 0.0f;
  float m_pulseOption = 0.0f;
  float m_slope = 0.0f, m_intercept = 0.0f, m_correlation = 0.0f;
  float m_height = 0.0f;
  float m_halfValue = 0.0f;
  float m_area = 0.0f;
  float m_waveLowerValue = 0.0f;
  float m_pickX1 = 0.0f, m_pickX2 = 0.0f, m_pickX3 = 0.0f, m_pickX4 = 0.0f;
  float m_pickY1 = 0.0f, m_pickY2 = 0.0f, m_pickY3 = 0.0f, m_pickY4 = 0.0f;
  float* m_x = nullptr;
  float* m_y = nullptr;

 private:
  bool RangeOk(std::int32_t from, std::int32_t to) const { return from >= 0 && to <= m_capacity && from < to; }
  float Chord(std::int32_t i) const;
  void MeasureOver(bool wholeArea, bool rightHalf);
  int Refuse(const char* text);

  std::int32_t m_capacity = 0;
  platform::Block<float> m_xBlock, m_yBlock;
};
