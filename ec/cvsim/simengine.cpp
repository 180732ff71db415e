// The CV simulator: potential program, live drawing, stop, pause and reverse.
#include "cvsim/simengine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/frameflags.h"
#include "base/plotkind.h"
#include "base/settings.h"
#include "base/techname.h"
#include "instrument/runflags.h"
#include "platform/text.h"
#include "platform/ui.h"

using platform::DrawContext;

namespace {
// Each code needs a case in ErrorText; without one ShowError would open a box with no text.
constexpr int kErrInitFinal = 1, kErrHighLow = 2, kErrScanRate = 3, kErrMemory = 4, kErrPotential = 5;
}  // namespace

CSimEngine::CSimEngine(RunControl& control) : m_runControl(control) {
  m_dimensionlessFlag = 1;
  // A starting value; Simulate overwrites it from m_temperature before the system runs.
  m_sys.m_T = 298.0;
}

std::string CSimEngine::ErrorText(int code) {
  switch (code) {
    case kErrInitFinal: return "Init E and Final E should be at least 0.010V apart.";
    case kErrHighLow: return "High E and Low E should be at least 0.010V apart.";
    case kErrScanRate: return "Scan Rate should be above 0 V/s.";
    case kErrMemory: return "Not enough memory for the simulation.";
    case kErrPotential: return "Init E, High E and Low E should be within -10V and +10V.";
    default: return "";
  }
}

void CSimEngine::ShowError(int code) {
  platform::Beep();
  platform::MessageBox(ErrorText(code), "Error", platform::Buttons::Ok, platform::Icon::Stop);
}

void CSimEngine::SetMechanism(const MechanismParams& m) {
  m_showProfile = m.displayProfile;
  m_dimensionlessFlag = m.dimensionless;
  m_system = m.system;
  // Both counts index fixed arrays in the loops here and in the equation table, so they are held
  // to the array limits whatever the record says.
  m_speciesCount = std::clamp<std::int32_t>(m.speciesCount, 0, kMaxSpecies);
  m_reactionCount = std::clamp<std::int32_t>(m.equationCount, 0, kMaxEquations);
  m_temperature = m.temperature;
  m_area = m.area;
  m_cdl = m.capacitance;
  m_concRange = m.concRange;
  m_distRange = m.distRange;
  m_timeDelay = std::max(0, FloatToInt(m.timeDelay));
  for (int r = 0; r < 14; ++r) {
    m_sys.m_first[r] = m.rate[r];
    m_sys.m_second[r] = m.second[r];
    m_sys.m_alpha[r] = m.alpha[r];
  }
  for (int i = 0; i < 10; ++i) {
    // Index 0 is copied along but species are numbered from 1, as in the legend and profile loops.
    m_sys.m_amount[i] = m.equilibriumStart ? m.eqConc[i] : m.conc[i];
    m_sys.m_diff[i] = m.diff[i];
    m_letters[i] = m.letters[i];
  }
  std::memcpy(m_equations, m.equations, sizeof m_equations);
}

void CSimEngine::SetSweep(const SweepParams& s) {
  m_nTechnique = s.technique;
  m_initE = s.initE, m_finalE = s.finalE, m_highE = s.highE, m_lowE = s.lowE;
  m_polarity = s.polarity;
  // RunSystem overwrites this with the number of segments whose points fit the arrays;
  // m_workingSegments keeps the requested length and decides when the sweep ends.
  m_segmentCount = s.segments;
  m_workingSegments = s.sweepSegments;
  m_scanRate = s.scanRate;
  m_requestedInterval = s.sampleInterval;
}

void CSimEngine::LoadPlotSettings(std::int32_t xDirectionOption, std::int32_t yDirectionOption) {
  m_cathodicPositive = g_cathodicPositive;
  m_potentialAxisLeft = g_potentialAxisLeft;
  m_currentAxisUp = g_currentAxisUp;
  m_xDirectionOption = xDirectionOption;
  m_yDirectionOption = yDirectionOption;
  // The profile panel switches m_bXGrid and m_bYGrid off, so these copies are what the
  // voltammogram's grid is restored from.
  m_xGridCopy = g_xGrid, m_yGridCopy = g_yGrid;
  m_nGridStyle = g_gridLineIndex;
  m_nAxisThickness = g_axisLineThickness;
  for (int i = 0; i < 10; ++i) m_curveColors[i] = g_curveColors[i];
  m_crBackground = g_bkgndColor, m_crGrid = g_gridColor, m_crAxis = g_axisColorRef();
  LoadGraphFonts();
  m_statusColor = g_graphFonts[kFontNumerical].color;
  m_statusFont = g_graphFonts[kFontResults].font;
}

// For CV and LSV the option flips the axis convention: with m_potentialAxisLeft set, option 0
// gives a reversed axis and option 1 a normal one. Other techniques follow the option alone.
int CSimEngine::IsPotentialAxisReversed() const {
  const int t = m_nTechnique;
  if (t == kTechCv || t == kTechLsv) return m_potentialAxisLeft ? !m_xDirectionOption : m_xDirectionOption;
  return m_xDirectionOption;
}

// Same scheme as the potential axis with the sense turned round: with m_currentAxisUp set, option
// 0 leaves the axis normal.
int CSimEngine::IsCurrentAxisReversed() const {
  const int t = m_nTechnique;
  if (t == kTechCv || t == kTechLsv) return m_currentAxisUp ? m_yDirectionOption : !m_yDirectionOption;
  return m_yDirectionOption;
}

// ---- simulation ----

int CSimEngine::Simulate(DrawContext* dc) {
  // A view without a size leaves the last good size in place, so the mappings below have something
  // to work with.
  if (g_viewWidth > 0 && g_viewHeight > 0) m_viewWidth = g_viewWidth, m_viewHeight = g_viewHeight;
  // Reset ahead of the checks, so a refused run reports no points instead of those of the run
  // before.
  m_pointCount = 0;
  if (m_nTechnique == kTechCv && std::fabs(m_highE - m_lowE) < 0.010f) {
    ShowError(kErrHighLow);
    return 0;
  }
  if (m_nTechnique == kTechLsv && std::fabs(m_finalE - m_initE) < 0.010f) {
    ShowError(kErrInitFinal);
    return 0;
  }
  // Potentials the parameter dialogs cannot give (a file's) would make a sweep that never ends.
  auto inRange = [](float e) { return e >= -10.0f && e <= 10.0f; };
  // The test is written as "inside the range", so a NaN, which fails both comparisons, is refused
  // too.
  if (!inRange(m_initE) || !inRange(m_highE) || !inRange(m_lowE)) {
    ShowError(kErrPotential);
    return 0;
  }
  // The negated comparison catches NaN as well as zero and negative rates; isfinite then catches
  // infinity.
  if (!(m_scanRate > 0.0f) || !std::isfinite(m_scanRate)) {
    ShowError(kErrScanRate);
    return 0;
  }
  // One entry more than the points kept: RunSystem writes the points it does not keep into that
  // last slot.
  const size_t n = static_cast<size_t>(std::max<std::int32_t>(g_maxPoints, 1)) + 1;
  if (!m_sys.Ok() || !m_x.Allocate(n) || !m_y.Allocate(n)) {
    ShowError(kErrMemory);
    return 0;
  }
  if (dc) {
    SetFullMapping(*dc);
    platform::Font f = g_graphFonts[kFontResults].ToFont();
    RecreateFont(f, m_statusFont);
    dc->SetFont(f);
    // Measured after the mapping and the font are set, since the height is used as a distance in
    // those logical units.
    m_lineHeight = std::max(1, std::abs(dc->TextExtent("Ag").cy));
    m_nPlotKind = plotkind::kCurrentPlot;
    m_bShowAxis = 1;
    m_bXGrid = m_xGridCopy, m_bYGrid = m_yGridCopy;
    m_bUserXTitle = m_bUserYTitle = 0;
    m_cxViewport = m_viewWidth, m_cyViewport = m_viewHeight;
    m_crCurve = m_curveColors[0];
    m_nSymbol = kStylePoint;
    m_bDimensionless = m_dimensionlessFlag;
    m_bConcProfile = 0;
    DrawAxisTitles();
    CreatePensAndFonts(*dc);
    dc->SetFont(f);
    ClearBackground(*dc);
    if (m_showProfile) {
      SelectCvPanel(*dc);
      // Must follow SelectCvPanel, which loads these four fields from m_cvRange and would
      // overwrite them.
      m_fXMin = m_lowE, m_fXMax = m_highE, m_fYMin = -m_currentEnd, m_fYMax = m_currentEnd;
      DrawXAxis(*dc);
      DrawYAxis(*dc);
      // Saved after the axis calls, so whatever limits those leave in the fields are the ones
      // SelectCvPanel brings back for each point.
      m_cvRange[0] = m_fXMin, m_cvRange[1] = m_fXMax, m_cvRange[2] = m_fYMin, m_cvRange[3] = m_fYMax;
      SelectProfilePanel(*dc);
      m_bXGrid = m_bYGrid = 0;
      m_bConcProfile = 1;
      DrawAxisTitles();
      m_fXMin = 0.0f, m_fXMax = m_distRange, m_fYMin = 0.0f, m_fYMax = m_concRange;
      DrawXAxis(*dc);
      DrawYAxis(*dc);
      m_profileRange[0] = m_fXMin, m_profileRange[1] = m_fXMax, m_profileRange[2] = m_fYMin,
      m_profileRange[3] = m_fYMax;
      // Legend: "Species:" and the letters in their profile colours.
      platform::Mapping m;
      // The legend gets a mapping of its own: 10000 by 10000 units over the right half of the
      // view, with y counted upward from the bottom edge.
      m.windowExt = {10000, 10000};
      m.viewportOrg = {m_viewWidth / 2, m_viewHeight};
      m.viewportExt = {std::max(1, m_viewWidth / 2), -std::max(1, m_viewHeight)};
      dc->SetMapping(m);
      dc->SetFont(f);
      dc->SetBkOpaque(false);
      dc->SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
      dc->SetTextColor(m_curveColors[0]);
      dc->TextOut(4000, 2 * m_lineHeight, "Species:");
      const int a = std::max(1, dc->TextExtent("x").cx);
      for (int i = 1; i <= m_speciesCount; ++i) {
        dc->SetTextColor(m_curveColors[i % 10]);
        const char16_t c = m_letters[i];
        const std::string letter(1, c < 128 ? static_cast<char>(c) : '?');
        // The letters start past the eight characters of "Species:" and stand 1.5 character widths
        // apart. With a = 200, species 1 is at 4000 + 1600 + 300 = 5900 and species 2 at 6200.
        dc->TextOut(static_cast<int>(4000 + 8 * a + 1.5 * i * a), 2 * m_lineHeight, letter);
      }
      m_bConcProfile = 0;
    } else {
      m_fXMin = m_lowE, m_fXMax = m_highE, m_fYMin = -m_currentEnd, m_fYMax = m_currentEnd;
      DrawXAxis(*dc);
      DrawYAxis(*dc);
      m_cvRange[0] = m_fXMin, m_cvRange[1] = m_fXMax, m_cvRange[2] = m_fYMin, m_cvRange[3] = m_fYMax;
    }
    dc->SetTextColor(m_statusColor);
  }
  // The dialogs and files hold degrees Celsius; the numerics take kelvin.
  m_sys.m_T = m_temperature + kKelvin;
  if (m_system == 0) RunSystem(dc, false);
  else if (m_system == 1) RunSystem(dc, true);
  if (dc) DeletePensAndFonts(*dc);
  return 1;
}

// Picks the potential step from the length of the whole sweep and hands back the length of the
// first, partial segment in first. At 1 mV a step, M thousand points cover M volts, so a longer
// path needs a coarser step. With g_maxPoints = 64000 and a 100 V path, M is 64, perPoint 1.56,
// cut to 1, and the step is 0.002 V: 50000 points.
float CSimEngine::ChooseSampleInterval(int direction, float& first) const {
  first = direction == 0 ? m_initE - m_lowE : m_highE - m_initE;
  const float total = (m_highE - m_lowE) * (m_workingSegments - 1.0f) + first;
  const int M = std::max(1, g_maxPoints / 1000);
  float dE = 0.001f;
  if (static_cast<float>(M) - 0.001f < total) {
    const float perPoint = total / static_cast<float>(M);
    // The 2e9 bound keeps the cast to int from overflowing on an enormous path.
    dE = (perPoint < 2e9f ? static_cast<float>(static_cast<int>(perPoint)) : 2e9f) / 1000.0f + 0.001f;
  }
  // Beyond 0.02 V the step is not stretched further; a sweep still too long for the arrays is
  // handled by the segment cap in RunSystem.
  dE = std::min(dE, 0.02f);
  float si = std::max(0.001f, dE);
  // A requested interval can make the step coarser, but one finer than the computed step has no
  // effect.
  return std::max(si, m_requestedInterval);
}

void CSimEngine::RunSystem(DrawContext* dc, bool surface) {
  CompileEquationTable(m_letters, m_speciesCount, m_equations, m_reactionCount, m_sys.m_reaction);
  m_sys.m_species = m_speciesCount;
  m_sys.m_reactions = m_reactionCount;
  m_sys.m_maxPasses = 10;
  // d is the scan direction throughout: 0 toward m_lowE, 1 toward m_highE.
  int d = FloatToInt(m_polarity) != 0 ? 1 : 0;
  float first = 0.0f;
  const float si = ChooseSampleInterval(d, first);
  m_sampleInterval = si;
  // Points between two redraws of the profile, about 10 mV of sweep: a step of 0.001 V gives 10,
  // one of 0.004 V gives 2. The extra 0.0001 keeps float rounding from turning 10 into 9.
  const int K = std::max(1, static_cast<int>(0.0101f / si));
  const float span = m_highE - m_lowE;
  const float maxPoints = static_cast<float>(std::max<std::int32_t>(g_maxPoints, 1));
  // Segment cap: as many segments as the arrays can keep.
  if (span / si > 0.0f) {
    // Example: 64000 points, a 1 V span, a 1 V first segment and a 0.02 V step make 50 points a
    // segment, so m = (64000 - 50) / 50 + 1 = 1280. Of 2000 requested segments 1280 are kept.
    const float m = (maxPoints - first / si) / (span / si) + 1.0f;
    if (m < m_workingSegments) m_segmentCount = static_cast<float>(std::max(0, FloatToInt(m)));
    else m_segmentCount = m_workingSegments;
  } else {
    m_segmentCount = m_workingSegments;
  }
  const float pKept = first / si + span / si * (m_segmentCount - 1.0f) + 0.001f;
  // P is the number of points kept. Holding it to maxPoints keeps index P, the spare slot, inside
  // the arrays.
  const long P = pKept > 0.0f ? std::min(static_cast<long>(pKept), static_cast<long>(maxPoints)) : 0;
  // Counts the steps of the full requested sweep, not just the kept ones, because the loop
  // computes all of them.
  const double steps = static_cast<double>(first) / si + static_cast<double>(span) / si * (m_workingSegments - 1.0);
  if (surface) {
    m_sys.SetupSurface(si, m_scanRate);
  } else if (!m_sys.SetupDiffusive(si, m_scanRate, steps)) {
    platform::MessageBox(platform::Format("The diffusion layer of this simulation needs %d space boxes; it is "
                                          "simulated with %d, the most the simulator holds.",
                                          m_sys.m_boxesWanted, static_cast<int>(CCvSystem::kMaxRunBoxes)),
                         "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  }
  m_boxCount = surface ? 0 : m_sys.m_boxesRun;

  float* x = m_x.data();
  float* y = m_y.data();
  // Summed in double, as thousands of small float steps would drift. E is moved before it is used,
  // so the first stored point lies one step away from m_initE.
  double E = m_initE;
  int s = 0;
  long p = 0;
  int refresh = K;
  // At least one segment; the sweep ends once the count is reached (a count below one would
  // otherwise never be met).
  const int endSegments = std::max(1, FloatToInt(m_workingSegments));
  const bool pump = dc != nullptr;
  for (;;) {
    if (d == 0) {
      E -= si;
      // The overshoot is reflected at the limit, so the path length per step stays the same: with
      // m_lowE = -0.5, a step to -0.503 becomes -0.497. The 1e-6 margin keeps rounding from
      // turning the sweep when E lands on the limit itself.
      if (E < m_lowE - 1e-6) E = 2.0 * m_lowE - E, d = 1, ++s;
    } else {
      E += si;
      if (E > m_highE + 1e-6) E = 2.0 * m_highE - E, d = 0, ++s;
    }
    if (CheckStop(pump)) {
      // A stop in the third segment (s = 2) makes the count 3, the partial segment included. A
      // count already capped at or below s stays, since no points of later segments were kept.
      if (m_segmentCount > s) m_segmentCount = static_cast<float>(s + 1);
      break;
    }
    if (m_runControl.reverseScanRequested) {
      // Cleared on use, so one request turns the scan once. The turn counts as a segment, so a
      // reversal during the last one ends the sweep at the check below.
      m_runControl.reverseScanRequested = 0;
      m_reversedByUser = 1;
      ++s;
      d = 1 - d;
    }
    if (s >= endSegments) break;
    double ic = m_scanRate * m_cdl * 1e-6;
    // Cathodic current counts as positive up to the m_cathodicPositive test, so the charging
    // current is positive on a scan toward negative potentials and negative on the way back.
    if (d == 1) ic = -ic;
    const double phi = surface ? m_sys.StepSurface(E) : m_sys.StepDiffusive(E, p);
    const double current = (surface ? m_sys.SurfaceCurrent(phi, m_area) : m_sys.DiffusiveCurrent(phi, m_area)) + ic;
    // The dimensionless value leaves out the charging current; m_cdl has no effect on it.
    double value = m_dimensionlessFlag ? phi : current;
    if (!m_cathodicPositive) value = -value;
    // Points past the kept ones are computed and drawn in the slot after the last kept point.
    const long slot = std::min(p, P);
    x[slot] = static_cast<float>(E);
    y[slot] = static_cast<float>(value);
    if (dc) {
      if (m_showProfile && --refresh <= 0) {
        refresh = K;
        SelectProfilePanel(*dc);
        DrawPlotBox(*dc);
        DrawProfile(*dc, surface);
      }
      if (m_showProfile) SelectCvPanel(*dc);
      else SetFullMapping(*dc);
      // Comes before PlotPoint because a change of scale clears the panel and replots the kept
      // points. This point is not counted until further down, so it is then drawn once on the new
      // scale.
      AutoScaleCurrent(*dc, y[slot]);
      PlotPoint(*dc, x[slot], Fold(y[slot]));
      // Leaves the full-view mapping selected, which is why the panel is chosen again for each
      // point.
      DrawStatus(*dc, surface, s + 1, x[slot], y[slot]);
    }
    // p stops at P, so later points keep overwriting the spare slot and m_pointCount stays at P.
    if (p < P) m_pointCount = static_cast<std::int32_t>(++p);
    // m_timeDelay is in microseconds and Delay takes milliseconds; a setting under 1000 gives no
    // wait.
    Delay(static_cast<float>(m_timeDelay) / 1000.0f, pump);
    if (dc && m_runControl.redrawRequested) RedrawAll(*dc);
  }
  if (!surface) m_boxCount = m_sys.m_boxesRun;
}

// ---- stop, pause, delay ----

bool CSimEngine::CheckStop(bool pump) {
  // Messages are handled first, so a Stop or Pause they raise is acted on before the next point is
  // computed.
  if (pump) platform::PumpDuringWork();
  if (m_runControl.stopRequested) return true;
  if (m_runControl.pauseRequested) return WaitWhilePaused(pump);
  return false;
}

bool CSimEngine::WaitWhilePaused(bool pump) {
  for (;;) {
    if (pump) platform::PumpMessages();
    // Reverse requests made during a pause are dropped instead of turning the scan on resuming.
    m_runControl.reverseScanRequested = 0;
    if (!m_runControl.pauseRequested) return false;
    if (m_runControl.stopRequested) return true;
    platform::Sleep(20);
  }
}

void CSimEngine::Delay(float ms, bool pump) {
  if (!(ms >= 1.0f)) return;
  // Bounded before the cast, since a float beyond the 32-bit range has no defined conversion.
  const std::uint32_t total = ms >= 4e9f ? 4000000000u : static_cast<std::uint32_t>(ms);
  const std::uint32_t start = platform::TickCount();
  // A pumped wait that a stop request ends.
  for (;;) {
    // Unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a
    // reading of 0x10 give 32.
    const std::uint32_t gone = platform::TickCount() - start;
    if (gone >= total || m_runControl.stopRequested) return;
    if (pump) platform::PumpMessages();
    if (m_runControl.stopRequested) return;
    // Slices of at most 20 ms keep a long delay responsive to a stop.
    platform::Sleep(std::min<std::uint32_t>(total - gone, 20));
  }
}

// ---- drawing ----

void CSimEngine::SetFullMapping(DrawContext& dc) {
  platform::Mapping m;
  m.windowExt = {10000, 10000};
  m.viewportOrg = {0, m_viewHeight};
  m.viewportExt = {std::max(1, m_viewWidth), -std::max(1, m_viewHeight)};
  dc.SetMapping(m);
  m_cxViewport = m_viewWidth, m_cyViewport = m_viewHeight;
}

// Selects the left half with a 5 percent margin and restores its axis ranges and directions. A 640
// by 480 view puts the origin at (32, 456) and makes the panel 288 by 432 pixels.
void CSimEngine::SelectCvPanel(DrawContext& dc) {
  const int w = m_viewWidth, h = m_viewHeight;
  platform::Mapping m;
  m.windowExt = {10000, 10000};
  m.viewportOrg = {static_cast<int>(0.05 * w), h - static_cast<int>(0.05 * h)};
  m.viewportExt = {std::max(1, static_cast<int>(w / 2 * 0.9)), -std::max(1, static_cast<int>(0.9 * h))};
  dc.SetMapping(m);
  m_cxViewport = m.viewportExt.cx, m_cyViewport = -m.viewportExt.cy;
  m_bXReversed = IsPotentialAxisReversed(), m_bYReversed = IsCurrentAxisReversed();
  m_fXMin = m_cvRange[0], m_fXMax = m_cvRange[1], m_fYMin = m_cvRange[2], m_fYMax = m_cvRange[3];
  // DrawProfile leaves a line style and a species colour behind. The pens are rebuilt just when
  // that has happened, because this method runs for each point.
  if (m_nSymbol != kStylePoint || m_crCurve != m_curveColors[0]) {
    m_nSymbol = kStylePoint;
    m_crCurve = m_curveColors[0];
    RebuildCurvePens(dc);
    ComputeSymbolShapes(dc);
    m_bPenUp = 1;
  }
}

// The right-hand counterpart, with its origin half a view further on. It sets the line style but
// no colour, which DrawProfile chooses for each species; its axes are not reversed.
void CSimEngine::SelectProfilePanel(DrawContext& dc) {
  const int w = m_viewWidth, h = m_viewHeight;
  platform::Mapping m;
  m.windowExt = {10000, 10000};
  m.viewportOrg = {w / 2 + static_cast<int>(0.05 * w), h - static_cast<int>(0.05 * h)};
  m.viewportExt = {std::max(1, static_cast<int>(w / 2 * 0.9)), -std::max(1, static_cast<int>(0.9 * h))};
  dc.SetMapping(m);
  m_cxViewport = m.viewportExt.cx, m_cyViewport = -m.viewportExt.cy;
  m_nSymbol = kStyleLine;
  m_bXReversed = m_bYReversed = 0;
  m_fXMin = m_profileRange[0], m_fXMax = m_profileRange[1], m_fYMin = m_profileRange[2],
  m_fYMax = m_profileRange[3];
}

// Wraps a value outside the current axis back into it by whole spans. With an axis from -2 to 2, y
// = 7 moves down by two spans of 4 to -1, and y = -7 moves up to 1.
float CSimEngine::Fold(float y) const {
  const float lo = m_cvRange[2], hi = m_cvRange[3], span = hi - lo;
  if (!(span > 0.0f) || !std::isfinite(y)) return y;
  if (y > hi) y -= (std::trunc((y - hi) / span) + 1.0f) * span;
  if (y < lo) y -= (std::trunc((y - lo) / span) - 1.0f) * span;
  return y;
}

// Widens the current axis when a point outgrows it; within a run the axis does not shrink again.
// The new end is 2, 5 or 10 times a power of ten: y = 3.2e-6 scales to 3.2, is raised to 5 and
// gives an axis of plus and minus 5e-6.
void CSimEngine::AutoScaleCurrent(DrawContext& dc, float y) {
  // An infinite value would keep the dividing loop below running for good, and zero the
  // multiplying one; both leave here, as m_currentEnd is above zero.
  if (!std::isfinite(y) || std::fabs(y) < 1.00001f * m_currentEnd) return;
  float Y = std::fabs(y);
  int a = 0, b = 0;
  while (Y > 10.0001f) Y /= 10.0f, ++a;
  while (Y < 0.999999f) Y *= 10.0f, ++b;
  Y = Y > 4.99f ? 10.0f : (Y >= 1.99f ? 5.0f : 2.0f);
  for (int i = 0; i < a; ++i) Y *= 10.0f;
  for (int i = 0; i < b; ++i) Y /= 10.0f;
  m_currentEnd = Y;
  m_bXGrid = m_xGridCopy, m_bYGrid = m_yGridCopy;
  m_bConcProfile = 0;
  DrawAxisTitles();
  // The left half of the view (or all of it), titles and status line included: the new
  // axes and titles must not stand over the old ones.
  SetFullMapping(dc);
  dc.FillRect({0, 10000, m_showProfile ? 5000 : 10000, 0}, m_crBackground);
  if (m_showProfile) SelectCvPanel(dc);
  m_fXMin = m_cvRange[0], m_fXMax = m_cvRange[1], m_fYMin = -Y, m_fYMax = Y;
  m_bXReversed = IsPotentialAxisReversed(), m_bYReversed = IsCurrentAxisReversed();
  DrawXAxis(dc);
  DrawYAxis(dc);
  m_cvRange[0] = m_fXMin, m_cvRange[1] = m_fXMax;
  // Has to be stored before ReplotKept, whose calls to Fold read these limits.
  m_cvRange[2] = m_fYMin, m_cvRange[3] = m_fYMax;
  ReplotKept(dc);
}

// Draws with the mapping and axis ranges the caller has selected, so the voltammogram panel must
// be current.
void CSimEngine::ReplotKept(DrawContext& dc) {
  m_crCurve = m_curveColors[0];
  m_nSymbol = kStylePoint;
  RebuildCurvePens(dc);
  ComputeSymbolShapes(dc);
  m_bPenUp = 1;
  const float* x = m_x.data();
  const float* y = m_y.data();
  for (std::int32_t i = 0; i < m_pointCount; ++i) PlotPoint(dc, x[i], Fold(y[i]));
}

void CSimEngine::RedrawAll(DrawContext& dc) {
  // Cleared before drawing, so a request that arrives meanwhile is still seen after the next
  // point.
  m_runControl.redrawRequested = 0;
  if (g_viewWidth > 0 && g_viewHeight > 0) m_viewWidth = g_viewWidth, m_viewHeight = g_viewHeight;
  SetFullMapping(dc);
  ClearBackground(dc);
  if (m_showProfile) {
    // The profile panel goes first so that the voltammogram panel is the one selected when the
    // kept points are replotted. The profile curves return at their next refresh in RunSystem.
    SelectProfilePanel(dc);
    m_bXGrid = m_bYGrid = 0;
    m_bConcProfile = 1;
    DrawAxisTitles();
    DrawXAxis(dc);
    DrawYAxis(dc);
    SelectCvPanel(dc);
  }
  m_bXGrid = m_xGridCopy, m_bYGrid = m_yGridCopy;
  m_bConcProfile = 0;
  DrawAxisTitles();
  DrawXAxis(dc);
  DrawYAxis(dc);
  ReplotKept(dc);
}

void CSimEngine::DrawProfile(DrawContext& dc, bool surface) {
  for (int i = 1; i <= m_speciesCount; ++i) {
    m_crCurve = m_curveColors[i % 10];
    RebuildCurvePens(dc);
    ComputeSymbolShapes(dc);
    m_bPenUp = 1;
    if (surface) {
      // A surface-confined species has no depth, so its amount is drawn as a level line from 0 to
      // 1.
      PlotPoint(dc, 0.0f, static_cast<float>(m_sys.m_theta[i]));
      PlotPoint(dc, 1.0f, static_cast<float>(m_sys.m_theta[i]));
    } else {
      const int J = m_sys.m_boxesRun;
      // Distances are divided by that of the last box, so the curve runs over fractions up to 1.
      // With no boxes the divisor is a harmless 1 and the loop draws nothing.
      const double wEnd = J >= 1 ? m_sys.m_w[J] : 1.0;
      for (int j = 1; j <= J; ++j)
        PlotPoint(dc, static_cast<float>(m_sys.m_w[j] / wEnd), static_cast<float>(m_sys.BoxConcentration(j, i)));
    }
  }
}

void CSimEngine::DrawStatus(DrawContext& dc, bool surface, int segment, double e, double i) {
  SetFullMapping(dc);
  m_text.clear();
  platform::AppendFormat(m_text, surface ? "Seg = %ld, E = %+.3fV  i = %+.3eA " : "Seg = %ld  E = %+.3fV  i = %+.3eA ",
                         static_cast<long>(segment), e, i);
  // An opaque background lets the new text cover the previous numbers without clearing the line.
  // Opacity, background colour and font are put back afterwards; the mapping, text colour and
  // alignment are not.
  const bool opaque = dc.SetBkOpaque(true);
  const platform::Color bk = dc.SetBkColor(m_crBackground);
  dc.SetTextColor(m_statusColor);
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  platform::Font f = g_graphFonts[kFontResults].ToFont();
  RecreateFont(f, m_statusFont);
  const platform::Font before = dc.SetFont(f);
  dc.TextOut(100, m_lineHeight + 100, m_text);
  dc.SetFont(before);
  dc.SetBkColor(bk);
  dc.SetBkOpaque(opaque);
}
