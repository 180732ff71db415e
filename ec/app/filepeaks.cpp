/*
 * Searches stored data files for peaks and writes report texts. LoadDataFile fills a CDataFile,
 * SearchFilePeaks copies its arrays into a CDataProc, transforms them there if asked and searches
 * one sweep segment or all points. FirstPeakIn then reads the peak table which that search left,
 * so it must come last.
 */
#include "app/filepeaks.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "base/settings.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "dataproc/dataproc.h"
#include "setup/peaksearch.h"

int LoadDataFile(const std::string& path, CDataFile& rec) {
  if (!std::ifstream(path, std::ios::binary)) return -1;
  rec.m_typeWord = g_cfgMagic;
  rec.m_filePath = path;
  return rec.ReadBinaryFile(false) ? 1 : 0;
}

namespace {

// Casting an out-of-range double to an integer is undefined, so large positive values become
// 2000000000, and large negative ones and NaN become 0.
std::int32_t Trunc(double v) {
  if (!(std::fabs(v) < 2e9)) return v > 0 ? 2000000000 : 0;
  return static_cast<std::int32_t>(v);
}

bool HasPeaks(std::int32_t technique) {
  switch (technique) {
    case kTechCv:
    case kTechLsv:
    case kTechScv:
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
    case kTechAcv:
    case kTechShacv:
    case kTechHmv:
    case kTechDnpv: return true;
    default: return false;
  }
}

}  // namespace

// With initE 0, lowE -0.5, highE 0.5, step 0.25 and polarity 0, first is 2 and span is 4: segment
// 1 is 0 to 2, segment 2 is 2 to 6, segment 3 is 6 to 10. With n = 8 the last one ends at 8. A
// zero step or s below 1 leaves the whole range.
void CvSegmentRange(const ExperimentParams& p, std::int32_t s, std::int32_t n, std::int32_t& start,
                    std::int32_t& end) {
  const double h = p.m_si;
  start = 0, end = n;
  if (h == 0.0 || s < 1) return;
  const double first = p.m_initPolarity == 0.0f ? (p.m_initE - p.m_lowE) / h : (p.m_highE - p.m_initE) / h;
  const double span = (p.m_highE - p.m_lowE) / h;
  if (s == 1) {
    end = Trunc(first);
  } else {
    // The 0.001 keeps a quotient such as 5.9999999 from being cut to 5.
    start = Trunc((s - 2) * span + first + 0.001);
    end = Trunc((s - 1) * span + first + 0.001);
  }
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
}

bool SearchFilePeaks(const CDataFile& rec, const FilePeakOptions& o, CDataProc& e) {
  const ExperimentParams& p = rec.m_p;
  const std::int32_t t = p.m_technique;
  if (!HasPeaks(t) || !rec.HasArrays() || !e.Ok()) return false;
  // Bounded by both buffers, so the copies below neither read nor write past an end.
  const std::int32_t n = std::clamp<std::int32_t>(rec.m_pointCount, 0,
                                                  static_cast<std::int32_t>(std::min<std::size_t>(
                                                      rec.Capacity(), static_cast<std::size_t>(e.Capacity()))));
  e.m_cathodicPositive = g_cathodicPositive;
  e.m_peakShape = o.peakShape;
  SetPeakDefinition(e, p);
  std::int32_t start = 0, end = n;
  if (t == kTechCv || t == kTechScv) {
    const std::int32_t s = o.lastSegment ? Trunc(p.m_sweepSegments) : p.m_segmentFrom;
    CvSegmentRange(p, std::max(s, 1), n, start, end);
    if (s % 2 == 0) e.m_peakPolarity = 1.0f - p.m_initPolarity;
  }
  std::copy(rec.m_x, rec.m_x + n, e.m_x);
  std::copy(rec.m_y, rec.m_y + n, e.m_y);
  if (o.dataType == 1) {
    e.m_semiMode = 0;
    e.m_scanRate = p.m_scanRate;
    // The transform runs over all points; only the search is limited to the segment.
    e.SemiDerivOrInteg(0, n);
  } else if (o.dataType == 2) {
    e.m_derivOrder = 1;
    e.m_derivPoints = 15;
    e.Derivative(0, n);
  }
  e.SearchPeaks(start, end);
  return true;
}

bool FirstPeakIn(const CDataProc& e, float from, float to, float& height) {
  const float lo = std::min(from, to), hi = std::max(from, to);
  const std::int32_t n = std::clamp<std::int32_t>(e.m_peakCount, 0, CDataProc::kPeakTableSize);
  for (std::int32_t k = 0; k < n; ++k) {
    const float ep = e.m_peakX[k];
    if (lo <= ep && ep <= hi && e.m_peakHeight[k] != 0.0f) {
      height = e.m_peakHeight[k];
      return true;
    }
  }
  return false;
}

bool WriteReportText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  f << out;
  return static_cast<bool>(f.flush());
}
