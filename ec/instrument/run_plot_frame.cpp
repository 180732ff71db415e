// The redraw of the running technique's live plot: which panes it shows and
// which values of the stored points go into each of them.
#include <algorithm>
#include <cmath>

#include "base/frameflags.h"
#include "base/plotkind.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "instrument/run.h"
#include "instrument/run_plot_layout.h"
#include "instrument/runflags.h"
#include "platform/draw.h"
#include "platform/ui.h"

namespace {

// The live plot cases of the redraw, in the order they are tested.
enum class FrameCase {
  kAuxSideBySide,  // CV, LSV, CA with the auxiliary signal; i-t with a second channel on one scale
  kPulseSideBySide,  // DPA, TPA, IPAD with two channels and DDPA on one scale: the two channels side by side
  kStacked,        // i-t, DPA, TPA, IPAD: N full-width panes
  kDual,           // the same with two channels, and DDPA: two columns of N panes
  kElectrolysis,   // BE: charge or relative current
  kImpedanceBode,  // IMP, log |Z| and phase panes
  kImpedancePlane, // IMP, complex plane
  kPotentiostatic, // CP with the auxiliary signal, two channels or the hold phases
  kImpedanceTrend, // IMPT, IMPE: log |Z| and phase against time or potential
  kProbe,          // PAC, and PSC by current, potential or height
  kProbeImpedance, // PSC by impedance
  kProbeMode4,     // PSC, constant impedance
  kNoiseBoth,      // ECN with both signals
  kDefault
};

FrameCase Classify(const CRun& r) {
  const int t = r.m_technique;
  const bool it = t == kTechIt || t == kTechDpa || t == kTechTpa || t == kTechIpad;
  // i-t with a second channel on one scale: two plots side by side, whether the
  // second channel is a voltage or a second electrode's current. The pulse
  // amperometries with two channels (DDPA always) show their one-scale plots side
  // by side too, as their loops draw them.
  const bool itSideBySide = t == kTechIt && (r.m_auxRecord || r.m_twoChannelData) && r.m_scalesDuringRun <= 1;
  if ((r.m_auxRecord && (t == kTechCv || t == kTechLsv || t == kTechCa)) || itSideBySide)
    return FrameCase::kAuxSideBySide;
  if (((it && r.m_twoChannelData) || t == kTechDdpa) && r.m_scalesDuringRun <= 1) return FrameCase::kPulseSideBySide;
  if (it && !r.m_twoChannelData) return FrameCase::kStacked;
  if (it || t == kTechDdpa) return FrameCase::kDual;
  if (t == kTechBe) return FrameCase::kElectrolysis;
  if (t == kTechImp) return r.m_frameOption ? FrameCase::kImpedanceBode : FrameCase::kImpedancePlane;
  if (t == kTechCp && (r.m_auxRecord || r.m_twoChannelData || r.m_plotLayoutFlag)) return FrameCase::kPotentiostatic;
  if (t == kTechImpt || t == kTechImpe) return FrameCase::kImpedanceTrend;
  if (t == kTechPac || (t == kTechPsc && r.m_secmMode >= 0 && r.m_secmMode <= 2)) return FrameCase::kProbe;
  if (t == kTechPsc && r.m_secmMode == 3) return FrameCase::kProbeImpedance;
  if (t == kTechPsc && r.m_secmMode == 4) return FrameCase::kProbeMode4;
  if (t == kTechEcn && r.m_ecnMode == 2) return FrameCase::kNoiseBoth;
  return FrameCase::kDefault;
}

int Scales(const CRun& r) { return std::clamp(r.m_scalesDuringRun, 1, 3); }

float LogMagnitude(float re, float im) {
  float mag = std::sqrt(re * re + im * im);
  if (!(mag >= 1e-20f)) mag = 1e-20f;
  return std::log10(mag);
}

float NegatedPhase(float re, float im) {
  return re == 0.0f ? -90.0f : -std::atan2(im, re) * 180.0f / 3.1415927f;
}

}  // namespace

LivePlotPlan PlanLivePlot(const CRun& r) {
  const LivePaneRect full = r.PlotArea();
  const LivePaneRect left = SideBySideRect(full, 0), right = SideBySideRect(full, 1);
  LivePlotPlan plan;
  auto sideBySide = [&] {
    plan.layout = LivePlotLayout::kSideBySide;
    plan.panes = {left, right};
  };
  const int n = Scales(r);
  switch (Classify(r)) {
    case FrameCase::kAuxSideBySide:
    case FrameCase::kPulseSideBySide:
    case FrameCase::kImpedanceBode:
    case FrameCase::kPotentiostatic:
    case FrameCase::kImpedanceTrend:
    case FrameCase::kProbeImpedance:
    case FrameCase::kProbeMode4:
    case FrameCase::kNoiseBoth:
      sideBySide();
      break;
    case FrameCase::kStacked:
      plan.layout = LivePlotLayout::kStacked;
      if (n == 1) plan.panes = {full};
      for (int k = 0; n > 1 && k < n; ++k) plan.panes.push_back(StackedPaneRect(full, n, k));
      break;
    case FrameCase::kDual:
      plan.layout = LivePlotLayout::kDualColumns;
      if (n == 1) plan.panes = {full, full};
      for (int c = 0; n > 1 && c < 2; ++c)
        for (int k = 0; k < n; ++k) plan.panes.push_back(DualPaneRect(full, n, 1 + 3 * c + k));
      break;
    case FrameCase::kProbe:
    case FrameCase::kDefault:
      if (r.m_twoChannelData) {
        sideBySide();
        break;
      }
      [[fallthrough]];
    case FrameCase::kElectrolysis:
    case FrameCase::kImpedancePlane:
      plan.layout = LivePlotLayout::kFull;
      plan.panes = {full};
      break;
  }
  return plan;
}

bool CRun::RedrawDue() const {
  return m_runControl.redrawRequested && (!m_redrawn || platform::TickCount() - m_lastRedrawTick >= kRedrawIntervalMs);
}

void CRun::NoteRedraw() {
  m_runControl.redrawRequested = 0;
  m_redrawn = true;
  m_lastRedrawTick = platform::TickCount();
}

void CRun::DrawRunFrame(platform::DrawContext* dc) {
  m_runControl.redrawRequested = 0;
  if (g_viewWidth > 0 && g_viewHeight > 0) m_clientWidth = g_viewWidth, m_clientHeight = g_viewHeight;
  SetFullClientMapping(dc);
  if (!dc) return;
  ClearWholeClient(dc);
  FitPlotBox(dc);
  if (!m_x || !m_y) return;
  const int M = std::max(m_maxPoints, 0);
  const int stored = StoredPoints();
  // Points whose second value (at M/2 + i, for DDPA at 3M/4 + i) lies inside the arrays.
  const int n = std::min(stored, M / 2);
  const int nDdpa = std::min(stored, M / 4);

  auto y1 = [&](int i) { return m_y[i]; };
  auto y2 = [&](int i) { return m_y[M / 2 + i]; };
  auto replot = [&](int count, auto select, auto value) {
    m_graph.m_bPenUp = 1;
    for (int i = 0; i < count; ++i) {
      select();
      PlotFolded(dc, m_x[i], value(i));
    }
  };
  auto none = [] {};
  auto leftPane = [&] { SetPlotMapping(dc); };
  auto rightPane = [&] { SetPlotMappingHalf(dc); };
  // Right pane of the default and probe layouts: titles, the pane cleared, axes.
  auto clearedRightFrame = [&] {
    SetPlotMappingHalf(dc);
    m_graph.DrawAxisTitles();
    m_graph.ClearBackground(*dc);
    m_graph.DrawXAxis(*dc);
    m_graph.DrawYAxis(*dc);
  };
  // Impedance points of the stored data: log |Z| on the left, the negated phase on the right.
  auto impedancePanes = [&](bool logFrequency) {
    for (int i = 0; i < n; ++i) {
      const float x = logFrequency ? std::log10(m_x[i]) : m_x[i];
      SetPlotMapping(dc);
      RedrawPlotFrame2(dc);
      PlotFolded(dc, x, LogMagnitude(y1(i), y2(i)));
      SetPlotMappingHalf(dc);
      RedrawPlotFrame3(dc);
      PlotFolded(dc, x, NegatedPhase(y1(i), y2(i)));
    }
  };

  switch (Classify(*this)) {
    case FrameCase::kAuxSideBySide:
    case FrameCase::kPotentiostatic: {
      const bool rows = m_technique != kTechCp || m_auxRecord || m_twoChannelData;
      if (rows) {
        SetPlotMapping(dc);
        m_graph.m_bVoltageChannel = 0, m_graph.m_bSecondChannel = 0;
        RedrawPane(dc);
        SetPlotMappingHalf(dc);
        m_graph.m_bVoltageChannel = m_auxRecord;
        if (m_technique == kTechCp) m_graph.m_bSecondChannel = m_twoChannelData;
        RedrawPane(dc);
        replot(n, leftPane, y1);
        replot(n, rightPane, y2);
      }
      if (m_technique == kTechCp && m_plotLayoutFlag) {
        // The hold phases: potential on the left, the hold current against its own time on the right.
        SetPlotMapping(dc);
        m_graph.m_nPlotKind = plotkind::kPotentialTimePlot;
        RedrawPane(dc);
        replot(n, none, y1);
        SetPlotMappingHalf(dc);
        m_graph.m_nPlotKind = plotkind::kPotentialRunHoldCurrent;
        RedrawPane(dc);
        const int n2 = std::min(std::max(m_pointCount2, 0), M / 2);
        m_graph.m_bPenUp = 1;
        for (int i = 0; i < n2; ++i) PlotFolded(dc, m_x[M / 2 + i], m_y[M / 2 + i]);
      }
      break;
    }
    case FrameCase::kPulseSideBySide: {
      // DDPA's difference of each sequence (the right plot titled as the second);
      // the others channel 1 and channel 2.
      const bool ddpa = m_technique == kTechDdpa;
      auto ch1 = [&](int i) { return ddpa ? m_y[i] - m_y[M / 4 + i] : y1(i); };
      auto ch2 = [&](int i) { return ddpa ? m_y[M / 2 + i] - m_y[3 * (M / 4) + i] : y2(i); };
      const std::int32_t kind = m_graph.m_nPlotKind;
      SetPlotMapping(dc);
      RedrawPane(dc);
      SetPlotMappingHalf(dc);
      if (ddpa) m_graph.m_nPlotKind = plotkind::kDdpaDifference2;
      RedrawPane(dc);
      m_graph.m_nPlotKind = kind;
      const int count = ddpa ? nDdpa : n;
      replot(count, leftPane, ch1);
      replot(count, rightPane, ch2);
      break;
    }
    case FrameCase::kStacked: {
      const int scales = Scales(*this);
      auto pane = [&](int k) {
        if (k == 0) SetPane1(dc);
        else if (k == 1) SetPane2(dc);
        else SetPane3(dc);
      };
      for (int k = 0; k < scales; ++k) {
        pane(k);
        RedrawPane(dc);
      }
      auto value = [&](int i) { return m_technique == kTechDpa ? y1(i) - y2(i) : y1(i); };
      // DPA keeps its pulse-2 currents in a second block; the others fill the whole arrays.
      const int count = m_technique == kTechDpa ? n : std::min(stored, M);
      for (int k = 0; k < scales; ++k) {
        pane(k);
        replot(count, none, value);
      }
      break;
    }
    case FrameCase::kDual: {
      const int scales = Scales(*this);
      const bool ddpa = m_technique == kTechDdpa;
      for (int c = 0; c < 2; ++c)
        for (int k = 0; k < scales; ++k) {
          SetDualPane(dc, 1 + 3 * c + k);
          RedrawPane(dc);
        }
      auto ch1 = [&](int i) { return ddpa ? m_y[i] - m_y[M / 4 + i] : y1(i); };
      auto ch2 = [&](int i) { return ddpa ? m_y[M / 2 + i] - m_y[3 * (M / 4) + i] : y2(i); };
      const int count = ddpa ? nDdpa : n;
      for (int k = 0; k < scales; ++k) {
        SetDualPane(dc, 1 + k);
        replot(count, none, ch1);
      }
      for (int k = 0; k < scales; ++k) {
        SetDualPane(dc, 4 + k);
        replot(count, none, ch2);
      }
      break;
    }
    case FrameCase::kElectrolysis: {
      RedrawPane(dc);
      if (m_bePlotCharge) {
        replot(n, none, [&](int i) { return std::fabs(y1(i)); });
      } else {
        const float first = n > 0 ? y2(0) : 0.0f;
        replot(n, none, [&](int i) { return first != 0.0f ? y2(i) / first : 0.0f; });
      }
      break;
    }
    case FrameCase::kImpedanceBode:
      SetPlotMapping(dc);
      m_graph.m_nPlotKind = plotkind::kImpLogZ;
      UseBodeFrequencyRange();
      RedrawPane(dc);
      SetPlotMappingHalf(dc);
      m_graph.m_nPlotKind = plotkind::kImpPhase;
      UseBodeFrequencyRange();
      RedrawPane(dc);
      impedancePanes(true);
      break;
    case FrameCase::kImpedancePlane: {
      // The plane keeps the square ranges of its last switch or rescale.
      m_graph.m_fXMin = m_plotArea[0], m_graph.m_fXMax = m_plotArea[1];
      m_graph.m_fYMin = m_plotArea[2], m_graph.m_fYMax = m_plotArea[3];
      m_graph.m_bXReversed = GetXAxisFlip(), m_graph.m_bYReversed = GetYAxisFlip();
      m_graph.m_nPlotKind = plotkind::kImpNyquist;
      RedrawPane(dc);
      RedrawPlotFrame2(dc);
      for (int i = 0; i < n; ++i) m_graph.PlotPoint(*dc, y1(i), -y2(i));
      break;
    }
    case FrameCase::kImpedanceTrend:
    case FrameCase::kProbeImpedance:
      SetPlotMapping(dc);
      m_graph.m_nPlotKind = plotkind::kIqLogZ;
      if (m_technique == kTechPsc) m_graph.m_nScanMode = kProbeScanImpedance;
      RedrawPane(dc);
      SetPlotMappingHalf(dc);
      m_graph.m_nPlotKind = plotkind::kIqPhase;
      RedrawPane(dc);
      // The stored points are folded into the panes as they stand, as for impedance - time:
      // a redraw does not move the axes that the run's points have set.
      impedancePanes(false);
      break;
    case FrameCase::kProbe: {
      auto v1 = [&](int i) { return y1(i) * m_yScale1; };
      m_graph.m_nScanSignal = m_secmImageCols;
      if (!m_twoChannelData) {
        RedrawPane(dc);
        replot(n, none, v1);
        break;
      }
      SetPlotMapping(dc);
      RedrawPane(dc);
      replot(n, none, v1);
      m_graph.m_nScanSignal = m_secmImageRows;
      clearedRightFrame();
      replot(n, none, [&](int i) { return y2(i) * m_yScale2; });
      break;
    }
    case FrameCase::kProbeMode4:
      SetPlotMapping(dc);
      m_graph.m_nPlotKind = plotkind::kProbeHeight, m_graph.m_nScanMode = kProbeScanHeightCurrent;
      RedrawPane(dc);
      replot(n, none, y1);
      SetPlotMappingHalf(dc);
      m_graph.m_nScanSignal = m_secmImageCols, m_graph.m_nPlotKind = plotkind::kProbeCurrent;
      RedrawPane(dc);
      replot(n, none, y2);
      break;
    case FrameCase::kNoiseBoth:
      SetPlotMapping(dc);
      m_graph.m_nPlotKind = plotkind::kNoiseSignal;
      RedrawPane(dc);
      replot(n, none, y1);
      SetPlotMappingHalf(dc);
      m_graph.m_nPlotKind = plotkind::kNoiseBothPotential;
      RedrawPane(dc);
      replot(n, none, y2);
      break;
    case FrameCase::kDefault:
      if (!m_twoChannelData) {
        // One curve: the stored points may fill the whole arrays.
        const int all = std::min(stored, M);
        RedrawPane(dc);
        if (m_technique == kTechTafel)
          replot(all, none, [&](int i) {
            const float a = std::fabs(y1(i));
            return std::log10(a == 0.0f ? 1e-12f : a);
          });
        else
          replot(all, none, y1);
        break;
      }
      SetPlotMapping(dc);
      RedrawPane(dc);
      replot(n, none, y1);
      clearedRightFrame();
      replot(n, none, y2);
      break;
  }
}
