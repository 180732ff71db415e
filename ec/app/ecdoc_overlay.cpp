// Plot range of the displayed arrays, and the overlaid data files: the file
// list, the loader entry and the cache of prepared overlay curves.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/dochooks.h"
#include "app/ecdoc.h"
#include "base/plotkind.h"
#include "base/settings.h"
#include "base/techname.h"
#include "graph/graphdraw.h"
#include "platform/extremes.h"
#include "platform/text.h"

// Settings and analysis results the plots read (the settings file and the Analysis commands own them).
std::int32_t g_applyToOverlay = 0;
float g_calibResult = 0.0f, g_stdAddResultA = 0.0f, g_stdAddResultB = 0.0f, g_stdAddResultC = 0.0f;

// The document's own hand-offs: the overlay reader and the runs that the view's paint posts.
void CEcDoc::InstallViewHooks() {
  m_overlayReader = [](CEcDoc& doc, const std::string& path) { return doc.ReadOverlayFile(path); };
  // A start the paint queued runs the work still asked for and not yet begun. Stop may have
  // withdrawn the request meanwhile (the paint may then start the next one), or a run entry
  // called directly may have begun it: then the start does nothing.
  // The work draws in the window whose paint started it; the document's other windows show its
  // data meanwhile (a 3-D plot that they took down when the work was asked for comes back).
  auto startsWork = [this](std::int32_t asked, std::int32_t begun, std::int32_t& painted, platform::View& view) {
    if (!asked) painted = 0, m_workView = nullptr;
    if (!asked || begun) return false;
    UpdateAllViews(&view);
    return true;
  };
  m_runExperimentHook = [this, startsWork](platform::View& view) {
    if (!startsWork(m_runRequested, m_run.runStarted, m_runStarted, view)) return;
    auto dc = view.OpenCanvas();
    RunExperiment(dc.get());
    m_runStarted = 0;
    m_workView = nullptr;
    UpdateAllViews();
  };
  // The CV simulator: the mechanism dialog and the simulation, asked for by the paint.
  m_editMechanismHook = [this](platform::View&) {
    EditMechanism();
    UpdateAllViews();
  };
  m_runCvSimulationHook = [this, startsWork](platform::View& view) {
    if (!startsWork(m_simRequested, m_run.simStarted, m_simStarted, view)) return;
    {
      auto dc = view.OpenCanvas();
      RunCvSimulation(dc.get());
    }
    m_simStarted = 0;
    m_workView = nullptr;
    UpdateAllViews();
  };
  // The CV fit: the paint asks for it while it is requested.
  m_runCvFitHook = [this](platform::View& view) {
    if (!CvFitRequested()) return;
    auto dc = view.OpenCanvas();
    RunCvFit(dc.get());
  };
}

namespace {

// Extremes of the array over [first, end) (those kept when the array has not changed since; else
// from the extremes of its runs, worked out first where they do not stand for the array), then the
// widening of a range too narrow to draw.
void AxisRange(const platform::Block<float>& a, CEcDoc::ArrayExtremes& kept, platform::RunExtremes& runs,
               std::int64_t first, std::int64_t end, bool freeze, float& lo, float& hi, float zeroPad, bool caZero) {
  const float* v = a.data();
  if (!freeze && first < end && kept.data == v && kept.generation == a.Generation() && kept.first == first &&
      kept.end == end) {
    lo = kept.lo, hi = kept.hi;
  } else if (!freeze && first < end) {
    if (!runs.Cover(a, first, end)) runs.Build(a, first, end);
    const platform::Extremes e = runs.Of(a, first, end);
    lo = e.lo, hi = e.hi;
    kept = {v, a.Generation(), first, end, lo, hi};
  }
  if (!freeze && caZero) lo = 0.0f;
  const float m = (std::fabs(lo) + std::fabs(hi)) / 2.0f;
  const float ratio = (hi - lo) / m;
  if (ratio == ratio && ratio < 1e-8f) {
    lo = lo - m * 1e-8f;
    hi = hi + m * 1e-8f;
  }
  if (lo == hi) {
    const float d = lo == 0.0f ? zeroPad : std::fabs(lo * 0.01f);
    lo -= d;
    hi += d;
  }
}

// Impedance against time or potential: a log axis spans at least the fifth of a decade that the
// live plot gives it (a tenth either side of a whole tenth), so the noise of a steady impedance
// does not fill the whole axis with labels of seven digits.
void LeastLogImpedanceSpan(int technique, int kind, bool frozen, float& lo, float& hi) {
  if (frozen || (technique != kTechImpt && technique != kTechImpe)) return;
  if (kind != plotkind::kIqLogZ && kind != plotkind::kIqLogZParts && kind != plotkind::kIqLogY &&
      kind != plotkind::kIqLogYParts)
    return;
  if (!(hi - lo < 0.2f)) return;
  const float c = std::trunc((lo + hi) / 2 * 10) / 10;
  lo = std::min(lo, c - 0.1f), hi = std::max(hi, c + 0.1f);
}

// Impedance plots whose two axes share one range: the Nyquist plane. (log Y against log freq
// has a frequency axis and an admittance axis of their own.)
bool EqualImpedanceAxes(int kind) { return kind == 0; }

}  // namespace

void CEcDoc::ComputePlotRange(std::int32_t first, std::int32_t end) {
  const std::int64_t len = static_cast<std::int64_t>(std::min(m_dataX.size(), m_dataY.size()));
  const std::int64_t a = std::clamp<std::int64_t>(first, 0, len), b = std::clamp<std::int64_t>(end, 0, len);
  const int kind = m_plotted.plotKind;
  const bool caZero = (m_technique == kTechCa || m_technique == kTechCc) && kind == 1;
  AxisRange(std::as_const(m_dataX), m_extremes[0], m_dataXRuns, a, b, m_xFreeze != 0, m_plotXMin, m_plotXMax, 0.01f, caZero);
  AxisRange(std::as_const(m_dataY), m_extremes[1], m_dataYRuns, a, b, m_yFreeze != 0, m_plotYMin, m_plotYMax, 1e-8f, false);
  if (!m_peakParamPlot && !m_xyPlot) LeastLogImpedanceSpan(m_technique, kind, m_yFreeze != 0, m_plotYMin, m_plotYMax);
  // Equal scales belong to the impedance plane itself, not to a plot of points made from it.
  if (m_technique == kTechImp && !m_xFreeze && !m_yFreeze && !m_peakParamPlot && !m_xyPlot && EqualImpedanceAxes(kind)) {
    m_plotXMax = m_plotYMax = std::max(m_plotXMax, m_plotYMax);
    m_plotXMin = m_plotYMin = std::min(m_plotXMin, m_plotYMin);
  }
  if ((m_technique == kTechPac || m_technique == kTechPsc) && (m_snapshot.m_sourceSimulation || m_snapshot.m_sourceFit))
    m_plotXMin = m_plotYMin = 0.0f;
  const int t = m_peakPlotType;
  if ((m_peakParamPlot &&
       (t == kPeakIpVsRate || t == kPeakIpVsSqrtRate || t == kPeakLevich || t == kPeakKouteckyLevich)) ||
      m_calibPlot) {
    if (m_plotXMin > 0) m_plotXMin = 0;
    if (m_plotYMin > 0) m_plotYMin = 0;
  }
  if (m_stdAddPlot) {
    m_plotXMin = -g_calibResult;
    if (m_plotYMin > 0) m_plotYMin = 0;
  }
}

void CEcDoc::ComputeFilePlotRange(std::int32_t first, std::int32_t end) {
  const std::int64_t len = static_cast<std::int64_t>(std::min(m_dataX.size(), m_dataY.size()));
  const std::int64_t a = std::clamp<std::int64_t>(first, 0, len), b = std::clamp<std::int64_t>(end, 0, len);
  const int kind = m_plotted.plotKind;
  const bool caZero = (m_plotted.technique == kTechCa || m_plotted.technique == kTechCc) && kind == 1;
  AxisRange(std::as_const(m_dataX), m_extremes[2], m_dataXRuns, a, b, m_fileXFreeze != 0, m_fileXMin, m_fileXMax, 0.01f, caZero);
  AxisRange(std::as_const(m_dataY), m_extremes[3], m_dataYRuns, a, b, m_fileYFreeze != 0, m_fileYMin, m_fileYMax, 1e-8f, false);
  LeastLogImpedanceSpan(m_plotted.technique, kind, m_fileYFreeze != 0, m_fileYMin, m_fileYMax);
  if (m_technique == kTechImp && !m_fileXFreeze && !m_fileYFreeze && EqualImpedanceAxes(kind)) {
    m_fileXMax = m_fileYMax = std::max(m_fileXMax, m_fileYMax);
    m_fileXMin = m_fileYMin = std::min(m_fileXMin, m_fileYMin);
  }
}

void CEcDoc::PopNextFileName() {
  std::string& list = m_workFileList;
  std::string entry;
  const size_t dot = list.find('.');
  const size_t bar = dot == std::string::npos ? std::string::npos : list.find('|', dot);
  if (bar == std::string::npos || bar == 0) {
    entry = list;
    list.clear();
  } else {
    entry = list.substr(0, bar);
    list.erase(0, bar + 1);
  }
  const size_t slash = entry.rfind('/');
  if (slash != std::string::npos) {
    m_listDirectory = entry.substr(0, slash);
    m_listFileName = entry;
  } else {
    m_listFileName = m_listDirectory + "/" + entry;
  }
}

std::int32_t CEcDoc::LoadOverlayFile() {
  PopNextFileName();
  if (!m_overlayReader) return 0;
  const std::int32_t modeBefore = m_plotMode;
  if (!m_overlayReader(*this, m_listFileName)) return 0;
  if (m_xyPlot) return 1;
  // The file shows its own segments, or with "Apply to Overlay" those of the present data, whose
  // choice the plotted record holds until the overlay loop puts the present data back.
  if (!g_applyToOverlay) {
    m_plotted.segFrom = m_snapshot.m_segmentFrom;
    m_plotted.segTo = m_snapshot.m_segmentTo;
  }
  const int t = m_technique;
  if ((t == kTechCa || t == kTechCc || t == kTechImp || t == kTechImpt || t == kTechImpe) && m_plotMode == kPlotOverlay)
    m_plotted.plotKind = m_graphType;
  if ((t == kTechCv || t == kTechLsv || t == kTechScv) && (m_plotMode == kPlotOverlay || m_plotMode == kPlotParallel))
    m_plotted.channel = m_channel;
  PrepareFilePlotData();
  if (m_plotMode == kPlotTwoCurve) {
    m_snapshot.m_e2Record = m_snapshot.m_auxRecord = 0;
    m_snapshot.m_qcmOn = 0;
    m_plotMode = modeBefore;
  }
  return 1;
}

const std::vector<CEcDoc::OverlayCurve>& CEcDoc::OverlayCurves() {
  // The choices that change what a file shows; the files are read again only when one changes.
  std::string key = m_fileList;
  for (float v : {static_cast<float>(m_fileListCount), static_cast<float>(m_graphType), static_cast<float>(m_channel),
                  static_cast<float>(m_snapshot.m_segmentFrom), static_cast<float>(m_snapshot.m_segmentTo),
                  static_cast<float>(g_applyToOverlay), static_cast<float>(m_plotMode), static_cast<float>(m_technique),
                  static_cast<float>(m_densityOn), m_electrodeArea, static_cast<float>(ScanReversed())})
    key += "|" + platform::FormatG(v, 9);
  if (key == m_overlayKey) return m_overlays;
  m_overlayKey = key;
  m_overlays.clear();
  m_overlays.resize(static_cast<size_t>(std::max(0, m_fileListCount)));

  // What the loads overwrite; put back afterwards so the present data keep their own record.
  const ExperimentParams keepParams = m_snapshot;
  const DataTexts keepTexts = m_dataTexts;
  const PlottedRecord keepPlotted = m_plotted;
  const std::int32_t keepCounts[3] = {m_plotPointCount, m_plotPointCount2, m_plotPointCount3};
  const std::int32_t keepMode = m_plotMode;
  // X-Y data live only in the plot arrays (no raw data to prepare them from again).
  const bool xy = m_xyPlot != 0;
  const std::int32_t keepRange[2] = {m_plotRangeStart, m_plotRangeEnd};
  std::vector<float> keepX, keepY;
  if (xy) {
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(0, m_plotPointCount)), m_dataX.size(), m_dataY.size()});
    keepX.assign(m_dataX.data(), m_dataX.data() + n);
    keepY.assign(m_dataY.data(), m_dataY.data() + n);
  }

  m_workFileList = m_fileList;
  for (auto& c : m_overlays) {
    if (!LoadOverlayFile()) continue;
    const std::int64_t len = static_cast<std::int64_t>(std::min(m_dataX.size(), m_dataY.size()));
    const std::int64_t a = std::clamp<std::int64_t>(m_plotRangeStart, 0, len);
    const std::int64_t b = std::clamp<std::int64_t>(m_plotRangeEnd, a, len);
    c.x.assign(m_dataX.data() + a, m_dataX.data() + b);
    c.y.assign(m_dataY.data() + a, m_dataY.data() + b);
    c.start = static_cast<std::int32_t>(a);
    c.technique = m_plotted.technique;
    c.plotKind = m_plotted.plotKind;
    c.pointCount = m_plotPointCount;
    c.firstStepCount = m_plotted.firstStepCount;
    c.currentRecord = m_plotted.currentRecord;
    c.segments = m_snapshot.m_segments;
    c.name = m_listFileName;
    c.xTitle = m_dataTexts.xTitle, c.xUnit = m_dataTexts.xUnit;
    c.yTitle = m_dataTexts.yTitle, c.yUnit = m_dataTexts.yUnit;
    c.refElectrode = m_dataTexts.refElectrode;
    c.spectrum = m_snapshot.m_procFourierSpectra;
    c.density = m_plotted.density, c.voltageChannel = m_plotted.voltageChannel, c.qcm = m_plotted.qcm;
    c.loaded = true;
  }
  m_workFileList = m_fileList;

  m_snapshot = keepParams;
  m_dataTexts = keepTexts;
  m_plotted = keepPlotted;
  m_plotPointCount = keepCounts[0], m_plotPointCount2 = keepCounts[1], m_plotPointCount3 = keepCounts[2];
  m_plotMode = keepMode;
  if (xy) {
    std::copy(keepX.begin(), keepX.end(), m_dataX.data());
    std::copy(keepY.begin(), keepY.end(), m_dataY.data());
    m_plotRangeStart = keepRange[0], m_plotRangeEnd = keepRange[1];
    return m_overlays;
  }
  // The raw arrays into the plot arrays again, then the present data's preparation.
  const size_t n = std::min({m_workX.size(), m_workY.size(), m_dataX.size(), m_dataY.size()});
  if (n) {
    std::memcpy(m_dataX.data(), m_workX.data(), n * sizeof(float));
    std::memcpy(m_dataY.data(), m_workY.data(), n * sizeof(float));
  }
  const size_t n2 = std::min(m_workY2.size(), m_dataY2.size());
  if (n2 && m_snapshot.m_thirdArrayStored) std::memcpy(m_dataY2.data(), m_workY2.data(), n2 * sizeof(float));
  PreparePlotData();
  m_plotMode = keepMode;
  return m_overlays;
}
