// The peak search of a data set: one set of engine inputs for every listing of its results
// (the listing's results section and the repetitive runs' report), so that both find the same
// peaks in the same data.
#pragma once
#include <cstdint>

#include "dataproc/dataproc.h"
#include "setup/params.h"

// The data's peak definition (the direction of derivative peaks, least and largest half width,
// least height), its scan polarity, sample interval (the spacing of its points, which sets the
// smoothing and the widths in points) and sensitivity.
inline void SetPeakDefinition(CDataProc& e, const ExperimentParams& p) {
  e.m_derivPeakPolarity = p.m_peakSetting2;
  e.m_peakWidth = p.paramValue19;
  e.m_maxPeakWidth = p.paramValue20;
  e.m_minPeakHeight = p.paramValue21;
  e.m_peakPolarity = p.m_initPolarity;
  e.m_sampleInterval = p.m_si;
  e.m_sensitivity = p.m_sensitivity;
}

// The peak definition with the data's technique, peak shape and scan rate, and the sign
// convention of the currents.
inline void SetPeakSearch(CDataProc& e, const ExperimentParams& p, std::int32_t cathodicPositive) {
  e.m_cathodicPositive = cathodicPositive;
  e.m_technique = p.m_technique;
  e.m_peakShape = p.m_peakShape;
  e.m_scanRate = p.m_scanRate;
  SetPeakDefinition(e, p);
}
