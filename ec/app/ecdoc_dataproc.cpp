// The DataProc menu: each command runs its dialog, hands the present data to
// a local engine (or works on the arrays itself), puts the result into the
// plot and, with "Override Present Data", into the present data as well.
//
// The data copy is the present data: m_params, m_pointCount, the segment range
// m_firstIndex..m_lastIndex and the arrays m_workX, m_workY. The plot copy is
// m_snapshot, m_plotPointCount, the plotted range and m_dataX, m_dataY.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/plotkind.h"
#include "base/settings.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "datafile/overridedlg.h"
#include "dataproc/dataproc.h"
#include "dataproc/procdlgs.h"
#include "dataproc/proclayout.h"
#include "platform/paths.h"
#include "platform/ui.h"

namespace {

// Wait cursor for the length of a command.
struct WaitCursor {
  // The destructor undoes this on whatever path leaves the scope, so the early returns in the
  // commands below need no cleanup of their own.
  WaitCursor() { platform::host().SetWaitCursor(true); }
  ~WaitCursor() { platform::host().SetWaitCursor(false); }
};

// Gives the largest end index, not the sum of the lengths: blocks 0..100 and 200..300 give 300. An
// empty list gives 0, which callers take as nothing to copy.
std::int64_t Extent(const std::vector<CalculusBlock>& blocks) {
  std::int64_t e = 0;
  for (const auto& b : blocks) e = std::max<std::int64_t>(e, b.range.end);
  return e;
}

// Tests only that the file opens; the stream closes on return and the contents are not looked at.
bool CanOpenForRead(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return static_cast<bool>(f);
}

// The extension of the file name (a dot in a folder name does not count), in lower case.
std::string LowerExt(const std::string& path) {
  const std::string name = platform::BaseName(path);
  const size_t dot = name.rfind('.');
  std::string e = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII letters.
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

}  // namespace

// ------------------------------------------------------------------ shared steps

void CEcDoc::SetDataState(const std::string& text) {
  // The same text serves as suffix and as file name, so the title shows the processing step until
  // the data get another name. Clearing m_dataSaved goes with it: the arrays no longer match a
  // file.
  m_dataSuffix = text;
  m_fileName = text;
  m_dataSaved = 0;
  SetTitle(m_fileName);
}

// The pointer to member lets the caller name the flag. It is set in both parameter sets, so the
// present data and the plot copy tell the same history.
void CEcDoc::SetHistoryFlag(std::int32_t ExperimentParams::*flag) {
  m_params.*flag = 1;
  m_snapshot.*flag = 1;
}

// Silent unless m_showErrors is exactly 1. Callers must therefore still return on failure
// themselves and not count on the user having seen a message.
void CEcDoc::ShowProcessingError(const std::string& text) {
  if (m_showErrors != 1) return;
  platform::Beep();
  platform::MessageBox(text, "Error", platform::Buttons::Ok, platform::Icon::Warning);
}

void CEcDoc::ShowMemoryError() { ShowProcessingError("Not enough memory for this operation."); }

bool CEcDoc::ScanReversed() const { return m_run.scanReversed != 0; }

// Call this after the present arrays and m_pointCount have their new values. It overwrites the
// plot's counts, so a count set for a plot-only result is lost here.
void CEcDoc::PreparePresentData() {
  // The present data's counts and spectrum state are what the preparation reads.
  m_snapshot.m_procFourierSpectra = m_params.m_procFourierSpectra;
  m_plotPointCount = m_pointCount;
  m_plotPointCount2 = m_pointCount2;
  m_plotPointCount3 = m_pointCount3;
  PreparePlotData();
}

// The plotted range is half open, so a difference of 1 is one point. An empty range gets the
// message instead of a redraw.
void CEcDoc::FinishProcessing() {
  if (m_plotRangeEnd - m_plotRangeStart >= 1)
    UpdateAllViews();
  else
    ShowError(kMsgNoData);
}

// The limit for indexing any of the four arrays: the shortest of them, capped by g_maxPoints.
// Commands compare their point totals with it before copying, so one check covers source and
// destination.
std::int64_t CEcDoc::ArrayPoints() const {
  return static_cast<std::int64_t>(
      std::min({m_workX.size(), m_workY.size(), m_dataX.size(), m_dataY.size(), static_cast<size_t>(g_maxPoints)}));
}

BlockLayout CEcDoc::ProcBlockLayout() const {
  BlockLayout l;
  l.technique = m_technique;
  // A negative count is taken as 0, so the block computations never start from a negative length.
  l.pointCount = std::max(0, m_pointCount);
  l.secondChannel = m_params.m_secondChannel != 0;
  std::copy(std::begin(m_params.segmentRows), std::end(m_params.segmentRows), l.segmentEnds);
  return l;
}

// ------------------------------------------------------------------ smoothing

void CEcDoc::SmoothData() {
  const ExperimentParams& p = m_params;
  const std::int32_t n = std::max(0, m_pointCount);
  SmoothLayout layout;
  layout.technique = m_technique;
  layout.pointCount = n;
  layout.secondBlockPoints = std::max(0, m_pointCount2);
  layout.pointsPerStep = p.m_pointsPerStep;
  // Read here, before the ranges are worked out, because the segmentRange callback below
  // overwrites m_lastIndex.
  layout.displayEnd = m_lastIndex;
  layout.secondChannel = p.m_secondChannel != 0;
  layout.scanReversed = ScanReversed();
  layout.segmentCount = p.m_segments;
  std::copy(std::begin(p.segmentRows), std::end(p.segmentRows), layout.stepEnds);
  layout.stepTable[0] = p.m_stepRate[1], layout.stepTable[1] = p.m_stepRate[3], layout.stepTable[2] = p.m_stepRate[5];
  // Asking for a segment has a side effect: the present data's m_firstIndex and m_lastIndex move
  // to it, so after several requests they hold the last one asked for. The lambda captures locals
  // by reference and must not outlive this call.
  layout.segmentRange = [&](std::int32_t s) {
    const IndexRange r =
        SweepSegmentRange(s, s, p.m_initE, p.m_highE, p.m_lowE, p.m_initPolarity, p.m_si, n, false);
    m_firstIndex = r.start, m_lastIndex = r.end;
    return r;
  };
  const std::vector<IndexRange> ranges = SmoothRanges(layout);
  const std::int64_t len = ArrayPoints();
  // The highest end over the ranges, cut to what the arrays hold, is how far the smoothing and the
  // copy below reach. With no usable range the function leaves without touching the plot.
  std::int64_t extent = 0;
  for (const IndexRange& r : ranges) extent = std::max<std::int64_t>(extent, r.end);
  extent = std::min(extent, len);
  if (extent < 1) return;
  SmoothSettings s;
  s.technique = m_technique;
  s.mode = m_proc.smoothMethod;
  s.points = m_proc.smoothPoints;
  s.cutoff = m_proc.smoothCutoff;
  s.sampleInterval = p.m_si;
  s.scanRate = p.m_scanRate;
  const std::int32_t count = static_cast<std::int32_t>(extent);
  // The processed curve goes to the plot; with override it replaces the present data too.
  if (!SmoothDataArray(s, ranges, m_workY.data(), m_dataY.data(), count)) {
    // Leaving here skips the override copy, so a failed smoothing is not written into the present
    // data or its history.
    ShowMemoryError();
    return;
  }
  // The copy runs from 0 to count, not range by range, so m_dataY must hold valid values between
  // the ranges as well.
  if (m_proc.Override(OverrideOf::Smooth)) {
    std::memcpy(m_workY.data(), m_dataY.data(), static_cast<size_t>(count) * sizeof(float));
    SetHistoryFlag(&ExperimentParams::m_procSmoothing);
  }
}

void CEcDoc::OnDataProcSmooth() {
  if (IsBusy()) return;
  CSmooth dlg;
  dlg.m_method = m_proc.smoothMethod, dlg.m_points = m_proc.smoothPoints, dlg.m_cutoff = m_proc.smoothCutoff;
  dlg.m_autoSmooth = g_autoSmooth, dlg.m_override = m_proc.Override(OverrideOf::Smooth);
  if (dlg.DoModal() == platform::kIdCancel) return;
  m_proc.smoothMethod = dlg.m_method, m_proc.smoothPoints = dlg.m_points, m_proc.smoothCutoff = dlg.m_cutoff;
  m_proc.Override(OverrideOf::Smooth) = dlg.m_override;
  // The automatic smoothing switch is a program-wide setting and is saved only when it changed.
  // The other choices go into m_proc, which this command does not save.
  if (g_autoSmooth != dlg.m_autoSmooth) {
    g_autoSmooth = dlg.m_autoSmooth;
    SaveSettings(0);
  }
  WaitCursor wait;
  // Tested after the choices are stored, so they are remembered even when there is nothing to
  // smooth.
  if (m_pointCount < 1) return;
  SmoothData();
  ClearResults();
  // With override the plot is rebuilt from the present arrays. Without it the view draws what
  // SmoothData left in m_dataY.
  if (m_proc.Override(OverrideOf::Smooth)) {
    SetDataState("Smooth Unsaved");
    PreparePresentData();
  }
  FinishProcessing();
}

// ------------------------------------------------------------------ derivatives, integrals

bool CEcDoc::RunCalculus(CalculusOp op, const std::function<void(CDataProc&)>& setup,
                         const std::function<void(CDataProc&, const CalculusBlock&)>& apply) {
  // Common path of the three calculus commands: the engine works on its own copy, setup runs once,
  // and apply runs once per block. Results are copied back only after the whole run has succeeded,
  // so a false return leaves the plot and the present data as they were.
  std::vector<CalculusBlock> blocks = CalculusBlocks(op, ProcBlockLayout());
  const std::int64_t len = ArrayPoints();
  // A block that does not fit is dropped whole, not shortened: with 1000 array points, a block
  // 900..1100 is left out rather than cut to 900..1000. Empty and reversed ranges go too.
  std::erase_if(blocks, [&](const CalculusBlock& b) { return b.range.end > len || b.range.start >= b.range.end; });
  // Taken after the removal, so the extent cannot exceed the array length and the copies below
  // stay within bounds.
  const std::int64_t extent = Extent(blocks);
  // At least two points are requested even when no block is left. The copies then move 0 bytes and
  // the command carries on with the plot as it is.
  CDataProc e(static_cast<std::int32_t>(std::max<std::int64_t>(extent, 2)));
  if (!e.Ok()) {
    ShowMemoryError();
    return false;
  }
  setup(e);
  // Copying starts at index 0, not at the first block, so that block indices mean the same in the
  // engine as in the document and can be passed on unchanged.
  std::memcpy(e.m_y, m_workY.data(), static_cast<size_t>(extent) * sizeof(float));
  for (const CalculusBlock& b : blocks) apply(e, b);
  // Checked once after the loop and before the first write to the document's arrays, so a block
  // that ran out of memory cannot leave a half-processed curve.
  if (e.AllocationFailed()) {
    ShowMemoryError();
    return false;
  }
  // Each operation has its own remembered override choice. Anything that is neither a derivative
  // nor an integral takes the Semi one.
  const bool override = m_proc.Override(op == CalculusOp::Derivative ? OverrideOf::Derivatives
                                         : op == CalculusOp::Integral ? OverrideOf::Integration
                                                                      : OverrideOf::Semi) != 0;
  // Points lying between blocks are copied too; they carry what the engine's m_y holds there,
  // which began as the raw value.
  std::memcpy(m_dataY.data(), e.m_y, static_cast<size_t>(extent) * sizeof(float));
  if (override) std::memcpy(m_workY.data(), e.m_y, static_cast<size_t>(extent) * sizeof(float));
  return true;
}

void CEcDoc::OnDataProcDerivatives() {
  if (IsBusy()) return;
  CDeriv dlg;
  dlg.m_order = m_proc.derivOrder, dlg.m_points = m_proc.derivPoints;
  dlg.m_override = m_proc.Override(OverrideOf::Derivatives);
  if (dlg.DoModal() == platform::kIdCancel) return;
  // The order is limited to 1..5 because it indexes kOrders further down: an order of 7 becomes 5
  // and picks entry 4, the last.
  m_proc.derivOrder = std::clamp(dlg.m_order, 1, 5), m_proc.derivPoints = dlg.m_points;
  m_proc.Override(OverrideOf::Derivatives) = dlg.m_override;
  WaitCursor wait;
  const float spacing = PointSpacing(m_technique, m_params.m_si, m_params.m_scanRate);
  if (!RunCalculus(
          CalculusOp::Derivative,
          [&](CDataProc& e) {
            e.m_derivOrder = m_proc.derivOrder;
            e.m_derivPoints = m_proc.derivPoints;
            e.m_sampleInterval = spacing;
          },
          [](CDataProc& e, const CalculusBlock& b) { e.Derivative(b.range.start, b.range.end); }))
    return;
  ClearResults();
  static constexpr std::int32_t ExperimentParams::*kOrders[5] = {
      &ExperimentParams::m_procDerivative1, &ExperimentParams::m_procDerivative2,
      &ExperimentParams::m_procDerivative3, &ExperimentParams::m_procDerivative4,
      &ExperimentParams::m_procDerivative5};
  // Only an override makes the present data a derivative, so only then do the title and the
  // history change. Otherwise m_processingShown tells the view which processing the plot shows.
  if (m_proc.Override(OverrideOf::Derivatives)) {
    SetDataState("Derivative Unsaved");
    SetHistoryFlag(kOrders[m_proc.derivOrder - 1]);
    PreparePresentData();
  } else {
    m_processingShown = kOrders[m_proc.derivOrder - 1];
  }
  FinishProcessing();
}

void CEcDoc::OnDataProcIntegration() {
  if (IsBusy()) return;
  CInteg dlg;
  dlg.m_override = m_proc.Override(OverrideOf::Integration);
  if (dlg.DoModal() == platform::kIdCancel) return;
  m_proc.Override(OverrideOf::Integration) = dlg.m_override;
  WaitCursor wait;
  const float spacing = PointSpacing(m_technique, m_params.m_si, m_params.m_scanRate);
  // Sweep-step data: the step segments are integrated over their own sample interval.
  const float stepSpacing = m_params.m_runTime;
  if (!RunCalculus(
          CalculusOp::Integral, [](CDataProc&) {},
          [&](CDataProc& e, const CalculusBlock& b) {
            // Set for each block rather than in setup, because blocks of one data set can have
            // different spacings. That is why setup is empty here.
            e.m_sampleInterval = b.stepSpacing ? stepSpacing : spacing;
            e.Integrate(b.range.start, b.range.end);
          }))
    return;
  ClearResults();
  if (m_proc.Override(OverrideOf::Integration)) {
    SetDataState("Integration Unsaved");
    SetHistoryFlag(&ExperimentParams::m_procIntegration);
    PreparePresentData();
  } else {
    m_processingShown = &ExperimentParams::m_procIntegration;
  }
  FinishProcessing();
}

void CEcDoc::OnDataProcSemiintegAndSemideriv() {
  if (IsBusy()) return;
  CConvo dlg;
  dlg.m_mode = m_proc.semiMode, dlg.m_override = m_proc.Override(OverrideOf::Semi);
  if (dlg.DoModal() == platform::kIdCancel) return;
  m_proc.semiMode = dlg.m_mode, m_proc.Override(OverrideOf::Semi) = dlg.m_override;
  WaitCursor wait;
  const float spacing = PointSpacing(m_technique, m_params.m_si, m_params.m_scanRate);
  if (!RunCalculus(
          CalculusOp::Semi,
          [&](CDataProc& e) {
            e.m_semiMode = m_proc.semiMode;
            e.m_sampleInterval = spacing;
            e.m_scanRate = m_params.m_scanRate;
          },
          [](CDataProc& e, const CalculusBlock& b) { e.SemiDerivOrInteg(b.range.start, b.range.end); }))
    return;
  ClearResults();
  // Mode 0 is the semi-derivative and any other value the semi-integral. The flag is picked once,
  // so the history and the plot-only display cannot disagree.
  std::int32_t ExperimentParams::*semiFlag =
      m_proc.semiMode == 0 ? &ExperimentParams::m_procSemiDerivative : &ExperimentParams::m_procSemiIntegral;
  if (m_proc.Override(OverrideOf::Semi)) {
    SetDataState("Convolution Unsaved");
    SetHistoryFlag(semiFlag);
    PreparePresentData();
  } else {
    m_processingShown = semiFlag;
  }
  FinishProcessing();
}

// ------------------------------------------------------------------ interpolation

void CEcDoc::OnDataProcInterpolation() {
  if (IsBusy()) return;
  CInsert dlg;
  dlg.m_density = m_proc.interpDensity, dlg.m_override = m_proc.Override(OverrideOf::Interpolation);
  if (dlg.DoModal() == platform::kIdCancel) return;
  m_proc.interpDensity = dlg.m_density, m_proc.Override(OverrideOf::Interpolation) = dlg.m_override;
  WaitCursor wait;
  // The density is held to 2..64 for this run only: a stored 1 works as 2, while m_proc keeps the
  // value from the dialog.
  const std::int32_t n = std::max(0, m_pointCount), d = std::clamp(m_proc.interpDensity, 2, 64);
  const int blocks = InterpolationBlocks(m_technique);
  // Widened to 64 bits before multiplying: 40,000,000 points at density 64 make 2,560,000,000,
  // beyond a 32-bit integer. The casts back to 32 bits come after the size check.
  const std::int64_t m = static_cast<std::int64_t>(n) * d;
  // The new curves must fit end to end: 1000 points at density 4 in 3 blocks need 12,000. The
  // check comes before any write, so a refusal leaves the plot unchanged.
  if (m * blocks > ArrayPoints() || static_cast<std::int64_t>(n) * blocks > ArrayPoints()) {
    ShowError(kMsgTooManyPoints);
    return;
  }
  // The transform detrends between the means of the first and the last 8 points of each curve.
  if (n < CDataProc::kDetrendMinPoints) {
    ShowProcessingError("At least 16 data points are needed for interpolation.");
    return;
  }
  // Room for one interpolated curve is enough, since the loop below reloads the engine for each
  // curve.
  CDataProc e(static_cast<std::int32_t>(std::max<std::int64_t>(m, 2)));
  if (!e.Ok()) {
    ShowMemoryError();
    return;
  }
  // Curves are transformed one at a time so that the end of one does not bleed into the next.
  // Sources are n apart and results m apart: with n 1000 and density 4, curve 1 is read from 1000
  // and written at 4000.
  for (int b = 0; b < blocks; ++b) {
    std::memcpy(e.m_y, m_workY.data() + static_cast<std::int64_t>(b) * n, static_cast<size_t>(n) * sizeof(float));
    if (!e.FftInterpolate(0, n, d)) {
      ShowMemoryError();
      return;
    }
    std::memcpy(m_dataY.data() + b * m, e.m_y, static_cast<size_t>(m) * sizeof(float));
  }
  // This is the count of one curve, not of all blocks together; the plotted range below covers the
  // others where needed.
  m_plotPointCount = static_cast<std::int32_t>(m);
  AxisInput axis;
  axis.technique = m_technique;
  axis.pointCount = n;
  axis.dataX = m_workX.data();
  axis.initPolarity = m_params.m_initPolarity;
  axis.highE = m_params.m_highE;
  axis.lowE = m_params.m_lowE;
  axis.density = d;
  InterpolatedAxis(axis, m_dataX.data());
  // The same span now holds d times as many points, so the interval shrinks by that factor: 0.004
  // at density 4 becomes 0.001.
  m_snapshot.m_si /= static_cast<float>(d);
  // Steps of chronoamperometric data hold d times as many points now.
  m_snapshot.m_pointsPerStep *= d;
  m_plotRangeStart = 0;
  // Square-wave results lie as three curves of m points each, so the range spans all three; other
  // techniques show the first m points.
  m_plotRangeEnd = static_cast<std::int32_t>(m_technique == kTechSwv ? 3 * m : m);
  ClearResults();
  if (m_proc.Override(OverrideOf::Interpolation)) {
    CopyParamsFromData();
    SetHistoryFlag(&ExperimentParams::m_procInterpolation);
    SetDataState("Interpolation Unsaved");
    // Called directly and not through PreparePresentData, which would first replace the plot count
    // and the spectrum flag with the present data's values.
    PreparePlotData();
  }
  FinishProcessing();
}

// ------------------------------------------------------------------ baselines

// Shows one segment (sweeps) or one curve (square wave) before a baseline is taken.
void CEcDoc::PrepareBaselinePlot() {
  ClearResults();
  const int t = m_technique;
  // A baseline belongs to a single segment, so the segment range is narrowed while the plot is
  // prepared and restored afterwards: with segments 2 to 4 chosen, only 2 is prepared, and the
  // upper choice is 4 again on return. The plotted range stays on the one segment.
  if (t == kTechCv || t == kTechScv || t == kTechTafel) {
    const std::int32_t keepTo = m_snapshot.m_segmentTo;
    m_snapshot.m_segmentTo = m_snapshot.m_segmentFrom;
    PreparePresentData();
    m_snapshot.m_segmentTo = keepTo;
    return;
  }
  // Square-wave graph types from 4 on put several curves in the plotted range, which one baseline
  // cannot serve. The type stays at 2 after the command.
  if (t == kTechSwv && m_graphType >= 4) m_graphType = 2;
  PreparePresentData();
}

int CEcDoc::AutoBaselineRanges() {
  // Static, so the last proposal lives as long as the program and is shared by all documents, not
  // kept with each one.
  static float lastProposal[10] = {};
  const std::int64_t n = std::min<std::int64_t>(std::max(0, m_pointCount), ArrayPoints());
  float ranges[10] = {};
  bool changed = false;
  // The leading :: is needed: inside this member the plain name would find the member itself, not
  // the engine function.
  const int ok = ::AutoBaselineRanges(m_workX.data(), m_workY.data(), static_cast<std::int32_t>(n), m_params.m_si,
                                      lastProposal, ranges, changed);
  // The stored ranges are replaced only when the engine succeeds and reports a change, so ranges
  // the user edited survive a repeated, equal proposal.
  if (ok && changed) std::copy(std::begin(ranges), std::end(ranges), m_proc.baselineRanges);
  return ok;
}

// Not a plain query: each call prepares the baseline plot again. On false, xmin and xmax are left
// unset.
bool CEcDoc::BaselineDataLimits(float& xmin, float& xmax) {
  PrepareBaselinePlot();
  const std::int64_t len = ArrayPoints();
  // The start is clamped first and then serves as the lower bound for the end, so the length
  // cannot be negative even if the plotted range runs past the arrays.
  const std::int64_t first = std::clamp<std::int64_t>(m_plotRangeStart, 0, len);
  const std::int64_t end = std::clamp<std::int64_t>(m_plotRangeEnd, first, len);
  if (end <= first) return false;
  const float* x = m_workX.data();
  const float s = std::fabs(m_params.m_si);
  // Only the two end points are compared, which relies on x running one way through the segment;
  // min and max allow for a falling sweep. One sample interval is added on each side: ends 0.5 and
  // -0.2 with m_si 0.001 give -0.201 to 0.501.
  xmin = std::min(x[first], x[end - 1]) - s, xmax = std::max(x[first], x[end - 1]) + s;
  return true;
}

// Cuts the present data down to the points first..end, end excluded, and rewrites the parameters
// so that they describe a one-segment sweep. A range or layout that does not fit makes it return
// with the data whole.
void CEcDoc::KeepSweepSegment(std::int64_t first, std::int64_t end) {
  const std::int64_t n = std::max(0, m_pointCount), len = end - first;
  // Any of these options means a second trace stored n points behind the first in both arrays, and
  // it has to be cut in the same way.
  const int traces = (m_params.m_secondChannel || m_params.m_auxRecord || m_params.m_qcmOn) ? 2 : 1;
  if (first < 0 || len < 1 || end > n || traces * n > ArrayPoints()) return;
  // Each trace moves from t * n + first to t * len. With n 1000 and segment 200..700, trace 1 goes
  // from 1200 to 500. Source and target can overlap, hence memmove. Going upwards is needed too:
  // trace 0 then ends at or before n, so it cannot overwrite trace 1 before that is moved.
  for (int t = 0; t < traces; ++t)
    for (float* a : {m_workX.data(), m_workY.data()})
      std::memmove(a + t * len, a + t * n + first, static_cast<size_t>(len) * sizeof(float));
  // Its start and direction are the segment's own, so that its potentials are rebuilt as they were.
  const float start = std::round(m_workX[0] * 1000.0f) / 1000.0f;
  // Polarity 1 means that the potential rises from the first point to the second. A segment of one
  // point has no direction and gets 0.
  const float polarity = len > 1 && m_workX[1] > m_workX[0] ? 1.0f : 0.0f;
  for (ExperimentParams* p : {&m_params, &m_snapshot}) {
    p->m_initE = start, p->m_initPolarity = polarity;
    p->m_segments = p->m_sweepSegments = 1.0f;  // its last sweep segment is this one (Data File Report)
    p->m_segmentFrom = p->m_segmentTo = 1;
  }
  // Changed only now, because the old count was the distance between the traces during the move.
  // PreparePresentData then passes the new count to the plot.
  m_pointCount = static_cast<std::int32_t>(len);
  m_firstIndex = 0, m_lastIndex = static_cast<std::int32_t>(len);
  PreparePresentData();
}

void CEcDoc::OnDataProcBaselineFitting() {
  if (IsBusy()) return;
  // Run before the dialog is filled, so that a fresh proposal appears in its fields. The result is
  // not needed: on failure the earlier ranges simply stay.
  AutoBaselineRanges();
  CBaseCorr dlg;
  std::copy(std::begin(m_proc.baselineRanges), std::end(m_proc.baselineRanges), dlg.m_ranges);
  dlg.m_order = m_proc.baselineOrder, dlg.m_save = m_proc.baselineSave, dlg.m_algorithm = m_proc.baselineAlgorithm;
  // A range beyond the data is refused at its field, the dialog still open.
  dlg.m_dataLimits = [this](float& xmin, float& xmax) { return BaselineDataLimits(xmin, xmax); };
  if (dlg.DoModal() == platform::kIdCancel) return;
  std::copy(std::begin(dlg.m_ranges), std::end(dlg.m_ranges), m_proc.baselineRanges);
  m_proc.baselineOrder = dlg.m_order, m_proc.baselineSave = dlg.m_save, m_proc.baselineAlgorithm = dlg.m_algorithm;
  WaitCursor wait;
  // Prepared here as well, since the fit takes its range from the plot and must not depend on
  // whether the dialog asked for the data limits.
  PrepareBaselinePlot();
  const std::int64_t len = ArrayPoints();
  const std::int64_t first = std::clamp<std::int64_t>(m_plotRangeStart, 0, len);
  const std::int64_t end = std::clamp<std::int64_t>(m_plotRangeEnd, first, len);
  if (end <= first) {
    if (m_model != 4190) ShowError(kMsgNoData);
    return;
  }
  // The ten stored values are five pairs of bounds, pair k at 2k and 2k + 1, and the user may
  // enter them in either order.
  float lo[5], hi[5];
  for (int k = 0; k < 5; ++k) {
    lo[k] = std::min(m_proc.baselineRanges[2 * k], m_proc.baselineRanges[2 * k + 1]);
    hi[k] = std::max(m_proc.baselineRanges[2 * k], m_proc.baselineRanges[2 * k + 1]);
  }
  const float* x = m_workX.data();
  const float* y = m_workY.data();
  const std::int64_t length = end - first;
  CDataProc e(static_cast<std::int32_t>(std::max<std::int64_t>(length, 2)));
  if (!e.Ok()) {
    ShowMemoryError();
    return;
  }
  std::int32_t fits = 0;
  for (std::int64_t i = first; i < end; ++i) {
    const std::int64_t j = i - first;
    // Every point goes into m_x and m_y, counted from 0, because the baseline is needed over the
    // whole segment. Only points outside the excluded ranges also go into m_workA and m_workB, the
    // input of the fit.
    e.m_x[j] = x[i];
    e.m_y[j] = y[i];
    bool excluded = false;
    // Both comparisons are strict, so the bounds themselves stay in the fit: 0.2 to 0.4 leaves out
    // 0.3 but keeps 0.2 and 0.4. A pair with equal ends, such as 0 and 0, excludes nothing.
    for (int k = 0; k < 5 && !excluded; ++k) excluded = lo[k] < x[i] && x[i] < hi[k];
    if (!excluded) e.m_workA[fits] = x[i], e.m_workB[fits] = y[i], ++fits;
  }
  const int order = std::clamp(m_proc.baselineOrder, 1, 9);
  // A polynomial of a given order has one more coefficient than its order, so order 3 needs at
  // least 4 points outside the excluded ranges.
  if (fits < order + 1) {
    ShowProcessingError("Not enough data points for baseline fitting.");
    return;
  }
  e.m_fitPointCount = fits;
  e.m_pointCount = static_cast<std::int32_t>(length);
  e.m_order = order;
  if (m_proc.baselineAlgorithm == 0)
    e.PolyFit(fits, order);
  else
    e.BestExactPolyFit();
  // The baseline is counted from the start of the segment, not of the data, hence the index i -
  // first below.
  const float* b = e.m_workC;
  float* px = m_dataX.data();
  float* py = m_dataY.data();
  // The two viewing branches write only to the plot arrays, so the present data stay raw. Having
  // neither view selected and nothing to save also ends up in this one.
  if (dlg.m_viewBaseline || (!dlg.m_viewDifference && m_proc.baselineSave == 0)) {
    // The curve, then the baseline over the same abscissae after it, as far as the arrays reach.
    const std::int64_t shown = std::min(length, len - end);
    for (std::int64_t i = first; i < end; ++i) py[i] = y[i];
    for (std::int64_t j = 0; j < shown; ++j) py[end + j] = b[j], px[end + j] = x[first + j];
    // The range now spans the curve and the baseline behind it: a segment 0..500 gives 0..1000, or
    // 0..800 if the arrays end at 800. m_baselineShownFrom marks the joint, so that the two are
    // not connected.
    m_plotRangeEnd = static_cast<std::int32_t>(end + shown);
    if (shown > 0) m_baselineShownFrom = end;  // drawn as a curve of its own
  } else if (dlg.m_viewDifference) {
    // The difference is taken on the plot copy, which PrepareBaselinePlot has just filled.
    for (std::int64_t i = first; i < end; ++i) py[i] -= b[i - first];
  } else {
    // Save mode 0 was taken by the first branch, so here 1 stores the corrected curve and any
    // other value stores the baseline itself.
    float* wy = m_workY.data();
    for (std::int64_t i = first; i < end; ++i) {
      // y and wy are the same array, so the new value must be worked out before it is stored. The
      // line below corrects the plot from its own value instead of copying v, which keeps whatever
      // the plot preparation did to it.
      const float v = m_proc.baselineSave == 1 ? y[i] - b[i - first] : b[i - first];
      py[i] = m_proc.baselineSave == 1 ? py[i] - b[i - first] : v;
      wy[i] = v;
    }
    // The present data have changed: they say so, as every other command that writes them.
    SetHistoryFlag(&ExperimentParams::m_procBaseline);
    SetDataState("Baseline Corr Unsaved");
    // One segment of a voltammogram was taken: the data keep that segment alone (the others, and
    // the switching point it shares with the next, would stay raw under a "Baseline" record).
    if (m_technique == kTechCv && (first > 0 || end < m_pointCount)) KeepSweepSegment(first, end);
  }
  UpdateAllViews();
}

// Computes no baseline itself: it keeps the override choice, prepares the plot and switches the
// manual mode on. Zooming is switched off at the same time.
void CEcDoc::OnDataProcLinearBaseline() {
  if (IsBusy()) return;
  CBaseline dlg;
  dlg.m_override = m_proc.Override(OverrideOf::LinearBaseline);
  if (dlg.DoModal() == platform::kIdCancel) return;
  m_proc.Override(OverrideOf::LinearBaseline) = dlg.m_override;
  m_baselineOverride = dlg.m_override;
  PrepareBaselinePlot();
  if (m_plotRangeEnd - m_plotRangeStart < 1) {
    ShowError(kMsgNoData);
    return;
  }
  m_zoomOn = 0;
  m_manualBaselineOn = 1;
  UpdateAllViews();
}

// ------------------------------------------------------------------ point removing and modifying

void CEcDoc::OnDataProcRemovePoints() {
  if (IsBusy()) return;
  CRemove dlg;
  dlg.m_technique = m_technique, dlg.m_override = m_proc.Override(OverrideOf::Removing);
  if (dlg.DoModal() == platform::kIdCancel) return;
  const std::int32_t n = std::max(0, m_pointCount);
  m_plotPointCount = n;
  m_proc.Override(OverrideOf::Removing) = dlg.m_override;
  const std::int32_t b = dlg.m_begin, e = dlg.m_end;
  // Nothing to remove: the command ends, but the override choice has already been kept.
  if (b == 0 && e == 0) return;
  // The half is an integer division, so of 101 points at most 49 may go. With fewer than 2 points
  // the half is 0 and every request is refused.
  if (b + e >= m_plotPointCount / 2) {
    ShowError(kMsgRemoveHalf);
    return;
  }
  const int blocks = RemovalBlocks(m_technique);
  if (static_cast<std::int64_t>(n) * blocks > ArrayPoints()) return;
  const bool override = m_proc.Override(OverrideOf::Removing) != 0;
  // Removal works in place on one pair of arrays. Without override that is the plot copy, and the
  // present data keep all their points.
  float* x = override ? m_workX.data() : m_dataX.data();
  float* y = override ? m_workY.data() : m_dataY.data();
  std::int32_t kept = RemoveCurvePoints(x, y, n, blocks, b, true);
  // The second pass must use the count returned by the first, since the curves are already shorter
  // and closer together: 1000 points less 10 at the beginning and 20 at the end go to 990, then
  // 970.
  kept = RemoveCurvePoints(x, y, kept, blocks, e, false);
  // Square-wave data shown as two or three curves keep them all in view.
  std::int32_t rangeEnd = kept;
  if (m_technique == kTechSwv) {
    if (m_graphType == 4) rangeEnd = 2 * kept;
    if (m_graphType == 5 || m_graphType == 6) rangeEnd = 3 * kept;
  }
  if (override) {
    // Set before PreparePresentData, which copies this count to the plot; with the old count the
    // plot would include points that were removed.
    m_pointCount = kept;
    m_lastIndex = rangeEnd;
    SetHistoryFlag(&ExperimentParams::m_procPointRemoving);
    SetDataState("Data Removing Unsaved");
    ClearResults();
    PreparePresentData();
    FinishProcessing();
    return;
  }
  m_plotPointCount = kept;
  m_plotRangeEnd = rangeEnd;
  ClearResults();
  UpdateAllViews();
}

// Changes no present data itself: it puts the chosen data set alone on the plot and switches the
// point editing mode on, leaving the choices in m_pointModifyOverride and m_pointModifySelection.
void CEcDoc::OnDataProcModifyPoints() {
  if (IsBusy()) return;
  ModifyDefinition def;
  def.override = m_proc.Override(OverrideOf::Modifying);
  def.technique = m_technique;
  def.dataSet = m_proc.modifySet;
  const float segments = m_params.m_segments;
  // Written as a negated comparison so that NaN also ends up as 1, and limited before the cast,
  // since converting an out-of-range float is undefined: 0.5 gives 1 and 40000 gives 32767.
  def.segments = !(segments >= 1.0f) ? 1 : segments > 32767.0f ? 32767 : static_cast<std::int32_t>(segments);
  if (!def.EditModifyDefinition()) return;
  m_proc.modifySet = def.dataSet;
  m_proc.Override(OverrideOf::Modifying) = def.override;
  const int t = m_technique;
  std::int32_t set = m_proc.modifySet;
  if (t == kTechCv || t == kTechScv || t == kTechTafel)
    set = std::min(set, static_cast<std::int32_t>(m_params.m_segments));
  m_proc.modifySet = set;
  m_pointModifyOverride = def.override;
  m_pointModifySelection = set;

  // The range from before is kept because everything below resets it; the end of the command
  // compares the two to decide on a redraw.
  const std::int32_t beforeStart = m_plotRangeStart, beforeEnd = m_plotRangeEnd;
  const std::int32_t n = std::max(0, m_pointCount);
  const std::int64_t len = ArrayPoints();
  // Refills the plot from the present arrays, so an earlier plot-only result is replaced by the
  // data themselves. The count is cut to the array length, which lets callers ask for 2n or 3n
  // without a check.
  auto copy = [&](std::int64_t count) {
    count = std::min(count, len);
    std::memcpy(m_dataX.data(), m_workX.data(), static_cast<size_t>(count) * sizeof(float));
    std::memcpy(m_dataY.data(), m_workY.data(), static_cast<size_t>(count) * sizeof(float));
  };
  m_plotted.technique = t;
  m_plotted.plotKind = 0;
  m_graphType2 = 0;
  m_snapshot.m_segmentFrom = m_snapshot.m_segmentTo = set;
  m_plotPointCount = n;
  m_plotRangeStart = 0, m_plotRangeEnd = n;
  copy(n);
  const ExperimentParams& p = m_params;
  // The start is stored first because the end is clamped against it, which keeps the range from
  // running backwards.
  auto show = [&](std::int64_t a, std::int64_t b) {
    m_plotRangeStart = static_cast<std::int32_t>(std::clamp<std::int64_t>(a, 0, len));
    m_plotRangeEnd = static_cast<std::int32_t>(std::clamp<std::int64_t>(b, m_plotRangeStart, len));
  };
  // Zero and negative values have no logarithm, so they are placed at -3, the same height as
  // 0.001; a value of 100 gives 2.
  auto logOf = [](float v) { return v <= 0.0f ? -3.0f : std::log10(v); };
  switch (t) {
    case kTechCv:
    case kTechLsv:
    case kTechScv:
    case kTechTafel: {
      const IndexRange r =
          SweepSegmentRange(set, set, p.m_initE, p.m_highE, p.m_lowE, p.m_initPolarity, p.m_si, n, ScanReversed());
      // The present data's segment range follows the chosen segment as well, not only the plotted
      // range.
      m_firstIndex = r.start, m_lastIndex = r.end;
      show(r.start, r.end);
      if (t == kTechTafel) m_plotted.plotKind = plotkind::kTafelPotential;
      break;
    }
    case kTechSwv:
    case kTechAcv:
    case kTechShacv:
      // These techniques keep three curves of n points one after another. Set 0 leaves the range
      // at 0..n, while set 1 with n 500 shows 500..1000.
      copy(3 * static_cast<std::int64_t>(n));
      if (set == 1 || set == 2) show(set * static_cast<std::int64_t>(n), (set + 1) * static_cast<std::int64_t>(n));
      break;
    case kTechBe:
      copy(2 * static_cast<std::int64_t>(n));
      if (set == 1) show(n, 2 * static_cast<std::int64_t>(n));
      // The chosen set serves directly as the plot kind here.
      m_plotted.plotKind = set;
      break;
    case kTechImp:
      if (set == 0) {
        for (std::int64_t i = 0; i < n && i < len; ++i)
          m_dataX[i] = std::log10(m_workX[i]), m_dataY[i] = logOf(m_workY[i]);
        m_plotted.plotKind = plotkind::kImpRunRealPanel;
      } else if (set == 1 && 2 * static_cast<std::int64_t>(n) <= len) {
        // The second block is negated before the logarithm, so its negative values are the ones
        // that can be drawn. It is filled here because copy(n) above brought over only the first
        // block.
        for (std::int64_t i = n; i < 2 * static_cast<std::int64_t>(n); ++i)
          m_dataX[i] = std::log10(m_workX[i]), m_dataY[i] = logOf(-m_workY[i]);
        show(n, 2 * static_cast<std::int64_t>(n));
        m_plotted.plotKind = plotkind::kImpRunImagPanel;
      }
      break;
    case kTechImpt:
    case kTechImpe:
      if (set == 0) {
        m_plotted.plotKind = plotkind::kIqRunRealPanel;
      } else if (set == 1 && 2 * static_cast<std::int64_t>(n) <= len) {
        // copy(n) covered only the first block, so the y values of the second are fetched here.
        std::memcpy(m_dataY.data() + n, m_workY.data() + n, static_cast<size_t>(n) * sizeof(float));
        show(n, 2 * static_cast<std::int64_t>(n));
        m_plotted.plotKind = plotkind::kIqRunImagPanel;
      }
      break;
    default: break;
  }
  // The view's state as ClearResults leaves it, but the corrosion results and the zoomed range stay.
  const std::int32_t keepZoomed = m_zoomed, keepCorrosion = m_tafelResults;
  ClearResults();
  m_zoomed = keepZoomed, m_tafelResults = keepCorrosion;
  m_zoomOn = 0;
  m_pointModifyOn = 1;
  // Impedance techniques are redrawn even with an unchanged range, since their plot kind, and for
  // one of them the values too, were set anew above. For the others an unchanged range keeps the
  // present zoom.
  if (t == kTechImp || t == kTechImpt || t == kTechImpe || beforeStart != m_plotRangeStart ||
      beforeEnd != m_plotRangeEnd) {
    m_zoomed = 0;
    UpdateAllViews();
  }
}

// ------------------------------------------------------------------ background, averaging, arithmetic

// Reads a binary data file for a file command: 1 read, 0 not readable (the reason shown), -1 not openable.
int CEcDoc::ReadProcFile(const std::string& path, CDataFile& rec) {
  // No message for -1: each caller shows its own, so a new caller has to do the same.
  if (!CanOpenForRead(path)) return -1;
  rec.m_typeWord = g_cfgMagic;
  rec.m_filePath = path;
  WaitCursor wait;
  return rec.ReadBinaryFile(false) ? 1 : 0;
}

void CEcDoc::OnDataProcBackgroundSubtraction() {
  if (IsBusy()) return;
  CCmdlgck dlg;
  dlg.m_override = m_overrideData;
  dlg.m_ofn.initialDir = g_lastDataDir;
  dlg.m_ofn.filters = {{"Data Files (*.bin)", "*.bin"}};
  dlg.m_ofn.title = "Background Subtraction";
  if (dlg.DoModal() != platform::kIdOk) return;
  m_overrideData = dlg.m_override;
  // The choice is stored twice, in the document's own m_overrideData, which fills the dialog next
  // time, and in the common m_proc settings.
  m_proc.Override(OverrideOf::Background) = m_overrideData;
  const std::string path = dlg.GetPathName();
  // Checked although the dialog has a filter, because a file name can also be typed in.
  if (LowerExt(path) != "bin") {
    ShowError(kMsgNotBinary);
    return;
  }
  // Sized like the document's own arrays, so the comparison and the subtraction up to m stay
  // inside the file's arrays too.
  CDataFile rec(static_cast<std::size_t>(ArrayPoints()), CDataFile::Arrays::ForRead);
  if (!rec.HasArrays()) {
    ShowMemoryError();
    return;
  }
  const int read = ReadProcFile(path, rec);
  if (read < 0) {
    platform::MessageBox("Can not open file for read.", "Error");
    return;
  }
  if (read == 0) return;
  const std::int32_t n = std::max(0, m_pointCount);
  if (rec.m_p.m_technique != m_technique) {
    ShowError(kMsgNotSameType);
    return;
  }
  // A background longer than the present data is accepted, unlike in signal averaging, which wants
  // equal counts. These checks come before the first write, so a refused file leaves everything as
  // it was.
  if (n > rec.m_pointCount) {
    ShowError(kMsgDataLength);
    return;
  }
  const std::int64_t m = std::min(CombinedPoints(m_technique, n), ArrayPoints());
  if (!XMatches(m_workX.data(), rec.m_x, m)) {
    ShowError(kMsgXArray);
    return;
  }
  const bool override = m_overrideData != 0;
  for (std::int64_t i = 0; i < m; ++i) {
    m_dataX[i] = rec.m_x[i];
    m_dataY[i] = m_workY[i] - rec.m_y[i];
    // The stored value is the one just plotted, so plot and present data agree exactly: 5.0 less a
    // background of 1.5 leaves 3.5 in both.
    if (override) m_workY[i] = m_dataY[i];
  }
  ClearResults();
  if (override) {
    SetDataState("BkgndSub Unsaved");
    SetHistoryFlag(&ExperimentParams::m_procBackgroundSubtraction);
    PreparePresentData();
  }
  FinishProcessing();
}

void CEcDoc::OnDataProcSignalAveraging() {
  if (IsBusy()) return;
  m_fileFilter = "Data Files (*.bin) |*.bin||";
  m_fileNameBuffer = "*.bin";
  m_fileDialogTitle = "Signal Averaging";
  if (!SelectDataFiles()) return;
  const std::int32_t n = std::max(0, m_pointCount);
  const std::int64_t m = std::min(CombinedPoints(m_technique, n), ArrayPoints());
  CDataFile rec(static_cast<std::size_t>(ArrayPoints()), CDataFile::Arrays::ForRead);
  // The sum is made apart and reaches the plot only when every file has been taken.
  platform::Block<float> sum;
  if (!rec.HasArrays() || (m > 0 && !sum.Allocate(static_cast<size_t>(m)))) {
    ShowMemoryError();
    return;
  }
  // The present data are the first member of the average, which is why count starts at 1. Values
  // 1, 2 and 6 from the data and two files give 9 / 3 = 3.
  for (std::int64_t i = 0; i < m; ++i) sum[static_cast<size_t>(i)] = m_workY[i];
  WaitCursor wait;
  int count = 1;
  for (std::int32_t k = 0; k < m_fileCount; ++k) {
    PopNextSelectedFile();
    const int read = ReadProcFile(m_currentFile, rec);
    if (read < 0) {
      platform::MessageBox("Can not open file for read.", "Error");
      return;
    }
    // A file that cannot be read, or has another technique or point count, is left out and the
    // rest still count. A file that cannot be opened, or whose x values differ, ends the whole
    // command with the plot unchanged.
    if (read == 0) continue;
    if (rec.m_p.m_technique != m_technique) {
      ShowError(kMsgFileType);
      continue;
    }
    if (rec.m_pointCount != n) {
      ShowError(kMsgFileLength);
      continue;
    }
    if (!XMatches(m_workX.data(), rec.m_x, m)) {
      ShowError(kMsgXArray);
      return;
    }
    for (std::int64_t i = 0; i < m; ++i) sum[static_cast<size_t>(i)] += rec.m_y[i];
    ++count;
  }
  const bool override = m_proc.Override(OverrideOf::Averaging) != 0;
  // Dividing by the files taken, not the files selected, keeps skipped ones from lowering the
  // result. If all were skipped, count is 1 and the plot simply gets the present data.
  for (std::int64_t i = 0; i < m; ++i) {
    m_dataX[i] = m_workX[i];
    m_dataY[i] = sum[static_cast<size_t>(i)] / static_cast<float>(count);
    if (override) m_workY[i] = m_dataY[i];
  }
  ClearResults();
  if (override) {
    SetDataState("Averaging Unsaved");
    SetHistoryFlag(&ExperimentParams::m_procSignalAveraging);
    PreparePresentData();
  }
  FinishProcessing();
}

void CEcDoc::OnDataProcMathOperation() {
  if (IsBusy()) return;
  CMathOp dlg;
  dlg.m_operation = m_proc.mathOperation, dlg.m_array = m_proc.mathArray;
  dlg.m_add = m_proc.mathAdd, dlg.m_sub = m_proc.mathSub, dlg.m_mul = m_proc.mathMul, dlg.m_div = m_proc.mathDiv;
  dlg.m_override = m_proc.Override(OverrideOf::MathOperation);
  if (dlg.DoModal() == platform::kIdCancel) return;
  m_proc.mathOperation = dlg.m_operation, m_proc.mathArray = dlg.m_array;
  m_proc.mathAdd = dlg.m_add, m_proc.mathSub = dlg.m_sub, m_proc.mathMul = dlg.m_mul, m_proc.mathDiv = dlg.m_div;
  m_proc.Override(OverrideOf::MathOperation) = dlg.m_override;
  // Zero is refused whichever operation is chosen. It is replaced by 1, so the next dialog opens
  // with a usable divisor; the other choices just made stay stored.
  if (m_proc.mathDiv == 0.0f) {
    m_proc.mathDiv = 1.0f;
    ShowError(kMsgDivideByZero);
    return;
  }
  const ExperimentParams& p = m_params;
  const bool channel2 = p.m_secondChannel || HasVoltageChannel(p) || p.m_qcmOn;
  std::int64_t m = CombinedPoints(m_technique, std::max(0, m_pointCount));
  const int array = m_proc.mathArray;
  // With a second channel the x values of both blocks are changed together, so that the two curves
  // keep a common axis.
  if (array == 0 && channel2) m *= 2;
  if (array == 2 && !channel2) {
    ShowError(kMsgNoChannelData);
    return;
  }
  // The second channel's values follow directly after the first channel's m points, so with m 1000
  // they start at index 1000.
  const std::int64_t offset = array == 2 ? m : 0;
  const std::int64_t len = ArrayPoints();
  m = std::clamp<std::int64_t>(m, 0, len - offset);
  WaitCursor wait;
  CDataProc e(static_cast<std::int32_t>(std::max<std::int64_t>(m, 2)));
  if (!e.Ok()) {
    ShowMemoryError();
    return;
  }
  // The engine calculates on m_y alone, so the selected array is loaded there even when it holds x
  // values. The pointers below lead the result back to the same place.
  const float* src = array == 0 ? m_workX.data() : m_workY.data() + offset;
  std::memcpy(e.m_y, src, static_cast<size_t>(m) * sizeof(float));
  e.m_addend = m_proc.mathAdd, e.m_subtrahend = m_proc.mathSub, e.m_factor = m_proc.mathMul,
  e.m_divisor = m_proc.mathDiv;
  e.m_pointCount = static_cast<std::int32_t>(m);
  e.MathOperation(m_proc.mathOperation);
  const bool override = m_proc.Override(OverrideOf::MathOperation) != 0;
  float* plot = array == 0 ? m_dataX.data() : m_dataY.data() + offset;
  float* data = array == 0 ? m_workX.data() : m_workY.data() + offset;
  std::memcpy(plot, e.m_y, static_cast<size_t>(m) * sizeof(float));
  // Only the selected array is replaced; the others keep their values in both copies.
  if (override) std::memcpy(data, e.m_y, static_cast<size_t>(m) * sizeof(float));
  ClearResults();
  if (override) {
    if (array == 0) SetHistoryFlag(&ExperimentParams::m_procXMath);
    if (array == 1) SetHistoryFlag(&ExperimentParams::m_procYMath);
    SetDataState("MathOp Unsaved");
    PreparePresentData();
  }
  FinishProcessing();
}

// ------------------------------------------------------------------ Fourier spectrum

void CEcDoc::OnDataProcFourierSpectrum() {
  if (IsBusy()) return;
  CFt dlg;
  dlg.m_technique = m_technique;
  // A reference and not a copy: the axis and part choices from the dialog are written straight
  // into the present data's parameters, with or without override.
  ExperimentParams& p = m_params;
  dlg.m_xScale = p.m_ftXMode, dlg.m_yScale = p.m_ftYMode, dlg.m_yExpression = p.m_ftPart;
  dlg.m_override = m_proc.Override(OverrideOf::Fourier);
  if (dlg.DoModal() == platform::kIdCancel) return;
  p.m_ftXMode = dlg.m_xScale, p.m_ftYMode = dlg.m_yScale, p.m_ftPart = dlg.m_yExpression;
  m_proc.Override(OverrideOf::Fourier) = dlg.m_override;
  WaitCursor wait;
  const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(std::max(0, m_pointCount), ArrayPoints()));
  if (n < 1) {
    ShowError(kMsgNoData);
    return;
  }
  CDataProc e(std::max<std::int32_t>(n, 2));
  if (!e.Ok()) {
    ShowMemoryError();
    return;
  }
  e.m_technique = m_technique;
  e.m_pointCount = n;
  // The default interval, replaced below for Fourier-transform A.C. voltammetry: m_freq 10 and
  // m_runTime 100 give 1 / 1000 = 0.001. If either is zero, m_si stays and no division by zero
  // takes place.
  e.m_sampleInterval = p.m_si;
  // Fourier-transform A.C. voltammetry: the time between two samples of the sine.
  if (m_technique == kTechFtacv && p.m_freq != 0.0f && p.m_runTime != 0.0f)
    e.m_sampleInterval = 1.0f / (p.m_freq * p.m_runTime);
  e.m_stepTime = p.m_period;
  e.m_scanRate = p.m_scanRate;
  e.m_spectrumAxis = p.m_ftXMode, e.m_spectrumLog = p.m_ftYMode, e.m_spectrumPart = p.m_ftPart;
  // The engine gets its own x and y, since the spectrum comes back in the same two arrays. The
  // present data remain the time-domain curve unless override is chosen.
  std::memcpy(e.m_x, m_workX.data(), static_cast<size_t>(n) * sizeof(float));
  std::memcpy(e.m_y, m_workY.data(), static_cast<size_t>(n) * sizeof(float));
  e.FourierSpectrum(0, n);
  if (e.AllocationFailed()) {
    ShowMemoryError();
    return;
  }
  // Read after the transform, because the engine's count is then the length of the spectrum, which
  // can differ from n.
  const std::int64_t L = std::min<std::int64_t>(e.m_pointCount, ArrayPoints());
  m_plotPointCount = static_cast<std::int32_t>(L);
  m_plotRangeStart = 0, m_plotRangeEnd = static_cast<std::int32_t>(L);
  ExperimentParams& s = m_snapshot;
  // The view draws from the plot's parameters, so the scale choices must go there along with the
  // values.
  s.m_ftXMode = p.m_ftXMode, s.m_ftYMode = p.m_ftYMode, s.m_ftPart = p.m_ftPart;
  std::memcpy(m_dataX.data(), e.m_x, static_cast<size_t>(L) * sizeof(float));
  std::memcpy(m_dataY.data(), e.m_y, static_cast<size_t>(L) * sizeof(float));
  // The magnitude is followed by the imaginary and real blocks when the engine wrote them.
  s.m_ftPartsStored =
      p.m_ftPart == 0 && L <= CDataProc::kSpectrumPartsMax && 3 * L <= ArrayPoints() && 3 * L <= e.Capacity();
  // Copies the two blocks behind the magnitude: with L 512, the values 512 to 1535. The condition
  // above has made sure that 3 * L fits both the engine and the document's arrays.
  if (s.m_ftPartsStored) std::memcpy(m_dataY.data() + L, e.m_y + L, static_cast<size_t>(2 * L) * sizeof(float));
  ClearResults();
  if (m_proc.Override(OverrideOf::Fourier)) {
    // A spectrum from now on: its parts behind the magnitude are the data set's too.
    SetHistoryFlag(&ExperimentParams::m_procFourierSpectra);
    CopyParamsFromData();
    SetDataState("FT Unsaved");
    // As after interpolation, PreparePresentData is passed over here because it would reset the
    // plot's counts first.
    PreparePlotData();
  }
  if (m_plotRangeEnd - m_plotRangeStart < 1) {
    ShowError(kMsgNoData);
    return;
  }
  // Set only once there is something to draw, so an empty result does not leave the view in
  // spectrum mode.
  m_spectrumShown = 1;
  SetHistoryFlag(&ExperimentParams::m_procFourierSpectra);
  UpdateAllViews();
}
