// The plot view's mouse machinery: pointer shapes, the data-point marker, the
// readout strip, the zoom box, axis stretching and the double-click dialogs.
// Transient marks are kept in m_overlay and drawn over the canvas by
// OnDrawOverlay; what a gesture changes for good is stored and repainted.
#include <algorithm>
#include <cmath>

#include "app/dochooks.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/plotkind.h"
#include "base/settings.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "graph/plotdialogs.h"
#include "instrument/runflags.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "view/ecview.h"

using platform::Point;
using Fmt = std::string;

// Inverts the mapping that OnDrawOverlay sets, so the two must stay equal or marks will miss the
// pointer. The frame is 10000 by 10000 with Y upwards: in a plot 800 pixels wide with its origin
// at 0, pixel 400 becomes 5000. The floor of 1 avoids a zero extent before the view has a size.
Point CEcView::DeviceToLogical(Point device) const {
  platform::Mapping m;
  m.windowExt = {10000, 10000};
  m.viewportOrg = {m_xPlotOrg, m_yPlotOrg};
  m.viewportExt = {std::max(m_cxPlot, 1), -std::max(m_cyPlot, 1)};
  return m.ToLogical(device);
}

// Logical Y grows upwards, so the bottom of the box is the lower bound. Swapping the two would
// break the order that std::clamp requires.
Point CEcView::Clamp(Point l) const {
  return {std::clamp(l.x, m_xBoxLeft, m_xBoxRight), std::clamp(l.y, m_yBoxBottom, m_yBoxTop)};
}

// Toggles a mark: an equal one in the list is removed, otherwise this one is added. Gestures erase
// by passing the very same mark again, so the stored points must not change between the two calls.
void CEcView::XorMark(const OverlayMark& m) {
  auto it = std::find(m_overlay.begin(), m_overlay.end(), m);
  if (it != m_overlay.end()) m_overlay.erase(it);
  else m_overlay.push_back(m);
  UpdateOverlay();
}

void CEcView::PlusMarker(Point at) {
  // 10000 units cover different pixel counts across and down, so the upright arm is scaled by
  // m_fAspect.
  const int h = static_cast<int>(100.0f * m_fAspect);
  XorMark({OverlayMark::Plus, at, {100, h}, {}, {}});
}

namespace {
// The pointer's gestures work on one plot frame: not on parallel cells or two curves.
bool OneFrame(const CEcDoc& d) {
  return d.m_plotMode != CEcDoc::kPlotParallel && d.m_plotMode != CEcDoc::kPlotTwoCurve;
}
}  // namespace

// Guards shared by button-down and button-up.
bool CEcView::MouseGuard() const {
  // The null test comes first because the others read the document. A plot with at least one point
  // is also what lets the press handler use NearestVisiblePoint as an index.
  const CEcDoc* d = GetDocument();
  if (!d || dochooks::CvFitRunning() || d->m_technique == kTechSpc || g_impSimMode) return false;
  if (d->m_runRequested || !d->m_dataDrawn || d->m_plotPointCount < 1) return false;
  return OneFrame(*d);
}

// Walks from the first visible point to the first one beyond xc and takes the nearer of that one
// and its predecessor. For X = 0, 0.1, 0.2 and xc = 0.14 it stops at 0.2 and returns index 1. This
// is the first crossing and not a search of all points, so on a curve that comes back over the
// same X the earlier pass wins.
std::int64_t CEcView::NearestVisiblePoint(float xc) const {
  const CEcDoc& d = *GetDocument();
  const std::int64_t len = static_cast<std::int64_t>(d.m_dataX.size());
  const std::int64_t s = std::clamp<std::int64_t>(d.m_plotRangeStart, 0, len);
  const std::int64_t e = std::clamp<std::int64_t>(d.m_plotRangeEnd, s, len);
  // An empty range gives its start, which need not be a point, so the callers test
  // m_plotPointCount beforehand.
  if (e <= s) return s;
  const float* X = d.m_dataX.data();
  // The first point sets the side to look for: if it is at or above xc, the loop waits for a value
  // below, otherwise for one above.
  const bool down = X[s] - xc >= 0;
  std::int64_t i = s;
  for (; i < e; ++i)
    if (down ? X[i] - xc < 0 : X[i] - xc > 0) break;
  // No point lies beyond xc, so the last visible one is taken.
  if (i >= e) return e - 1;
  if (i != s && std::fabs(X[i - 1] - xc) <= std::fabs(X[i] - xc)) return i - 1;
  return i;
}

// Chooses labels, units and digits for the readout. Spectra and derived plots are tested before
// the technique, because their axes no longer carry the technique's own quantities. Combinations
// without a text of their own fall back to the potential and current form. raw is used only for
// impedance with the cursor locked.
std::string CEcView::ReadoutText(float x, float y, float raw) {
  const CEcDoc& d = *GetDocument();
  const auto& pl = d.m_plotted;
  const ExperimentParams& p = d.m_snapshot;
  const std::string X3 = FormatExp(x, 3), Y3 = FormatExp(y, 3);
  const double dx = x, dy = y;
  // The helpers differ in what they pass: f2 two numbers, fs two texts, xS a number and then a
  // text. A format must have %f or %e and %s in just that order.
  auto f2 = [&](const char* fmt) { return platform::Format(fmt, dx, dy); };
  auto fs = [&](const char* fmt, const std::string& a, const std::string& b) {
    return platform::Format(fmt, a.c_str(), b.c_str());
  };
  auto xS = [&](const char* fmt) { return platform::Format(fmt, dx, Y3.c_str()); };
  const std::string def = xS("E=%.4fV  i=%sA  ");
  // A Fourier spectrum reads its frequency where its axis is one.
  if (p.m_procFourierSpectra && p.m_ftXMode == 1) return fs("Freq=%sHz  Y=%s  ", X3, Y3);
  if (p.m_procFourierSpectra && p.m_ftXMode == 2) return fs("Freq=%s/V  Y=%s  ", X3, Y3);
  if (d.m_xyPlot || d.m_peakParamPlot || d.m_semilogPlot || d.m_specialPlot || p.m_procFourierSpectra)
    return fs("X=%s  Y=%s  ", X3, Y3);
  const int t = pl.technique, k = pl.plotKind, ch = pl.channel;
  const bool V = pl.voltageChannel, Q = pl.qcm, S = pl.secondChannel, QS = p.m_qcmOn != 0;
  auto qcmLine = [&](const char* e) -> std::string {
    if (ch == 2) return f2((std::string(e) + "=%.4fV  dF=%.2fHz  ").c_str());
    if (ch == 3) return f2((std::string(e) + "=%.4fV  dM=%.3eg  ").c_str());
    if (ch == 8) return f2((std::string(e) + "=%.4fV  dR=%.1f Ohm  ").c_str());
    return def;
  };
  switch (t) {
    case kTechCv:
      if (S) return def;
      if (Q) return qcmLine("E");
      if (V) return f2("E=%.4fV  V=%.4fV  ");
      return def;
    case kTechLsv:
      if (S) return def;
      if (V) return f2("E=%.4fV  V=%.4fV  ");
      if (Q) return qcmLine("E");
      if (ch == 3) return f2("E=%.4fV  P=%.4eW  ");
      return def;
    case kTechTafel:
      if (k == 0) return f2("E=%.4fV  log(i/A)=%.4f  ");
      if (k == 1) return f2("log(i/A)=%.4f  E=%.4fV  ");
      return def;
    case kTechCa:
      if (k == 0) return fs("t=%ss  i=%sA  ", X3, Y3);
      if (k == 1) return fs("x=%s  i=%sA  ", X3, Y3);
      if (k == 2 && Q) return f2("t=%.2fs  dF=%.2fHz  ");
      if (k == 2 && V) return f2("t=%.2fs  V=%.4fV  ");
      if (k == 3 && Q) return f2("t=%.2fs  dM=%.3eg  ");
      if (k == 6) return f2("t=%.2fs  dR=%.1f Ohm  ");
      return def;
    case kTechCc:
      if (k == 0) return fs("t=%ss  Q=%sC  ", X3, Y3);
      if (k == 1) return fs("x=%s  Q=%sC  ", X3, Y3);
      return def;
    case kTechAcv:
      if (k == 0 || k == 1) return def;
      if (k == 2) return f2("E=%.4fV  Phase=%.1f Degree  ");
      if (k == 3) return xS("E=%.4fV  Cap=%sF  ");
      if (k == 4) return xS("E=%.4fV  R=%sOhm  ");
      return def;
    case kTechIt:
    case kTechSmpl:
      // Below one second the time switches to exponent form, since 0.0004 would read 0.000 with
      // three decimals.
      if (k == 0) return xS(x < 1 ? "t=%.5es  i=%sA  " : "t=%.3fs  i=%sA  ");
      if (k == 1) return f2(V ? "t=%.2fs  V=%.4fV  " : "t=%.2fs  Q=%.3eC  ");
      if (k == 2 && Q) return f2("t=%.2fs  dF=%.2fHz  ");
      if (k == 3 && Q) return f2("t=%.2fs  dM=%.3eg  ");
      if (k == 8) return f2("t=%.2fs  dR=%.1f Ohm  ");
      return def;
    case kTechBe:
      if (k == 0) return xS("t=%.2fs  Q=%sC  ");
      if (k == 1) return xS("t=%.2fs  i=%sA  ");
      if (k == 2) return f2("t=%.2fs  log i/A=%.4f  ");
      return def;
    case kTechImp:
      // The frequency isn't on either axis of this plot. It comes from raw, which OnMouseMove
      // fills only when the cursor is locked to a data point; otherwise just x and y are shown.
      if (g_cursorLock && k == 0)
        return platform::Format("Freq=%.3e  Z\"=%s  Z'=%s  ", static_cast<double>(raw), Y3.c_str(), X3.c_str());
      return fs("x=%s  y=%s  ", X3, Y3);
    case kTechCp:
      if (QS && k == 5) return f2("t=%.2fs  dF=%.2fHz  ");
      if (QS && k == 6) return f2("t=%.2fs  dM=%.3eg  ");
      if (QS && k == 9) return f2("t=%.2fs  dR=%.1f Ohm  ");
      return platform::Format("t=%ss  E=%.4fV  ", X3.c_str(), dy);
    case kTechPsa:
    case kTechOcpt:
      if (k == 0) return platform::Format("t=%ss  E=%.4fV  ", X3.c_str(), dy);
      // The derivative is the Y value here, so the two texts are passed in reverse order.
      if (k == 1) return fs("dE/dt=%s  t=%ss  ", Y3, X3);
      if (k == 2) return xS("E=%.4fV  dt/dE=%s  ");
      if (k == 3) return f2("t=%.2fs  dF=%.2fHz  ");
      if (k == 4) return f2("t=%.2fs  dM=%.3eg  ");
      if (k == 7 && QS) return f2("t=%.2fs  dR=%.1f Ohm  ");
      return def;
    case kTechImpt: return xS("t=%.0fs  y=%s  ");
    case kTechDpa:
    case kTechDdpa:
    case kTechIpad: return xS("t=%.2fs  i=%sA  ");
    case kTechTpa: return p.m_incrE == 0.0f ? xS("t=%.2fs  i=%sA  ") : def;
    case kTechCpcr:
    case kTechIstep:
    case kTechIchrg: return platform::Format("t=%ss  E=%.4fV  ", X3.c_str(), dy);
    case kTechPac: return xS("d=%.4fum  i=%sA  ");
    case kTechPsc:
      switch (p.m_secmMode) {
        case kProbeScanCurrent: return xS("dist=%.4fum  i=%sA  ");
        case kProbeScanPotential: return xS("dist=%.4fum  E=%sV  ");
        case kProbeScanHeight: return xS("dist=%.4fum  H=%sum  ");
        case kProbeScanImpedance: return xS("dist=%.4fum  y=%s  ");
        case kProbeScanHeightCurrent: return xS(k == 0 ? "dist=%.4fum  Height=%sum  " : "dist=%.4fum  i=%sA  ");
        default: return def;
      }
    case kTechSsf: {
      const int k2 = d.m_graphType2;
      // Even plot kinds up to 12 have potential on the X axis, the others time. m_graphType2
      // chooses the unit of Y independently of that.
      const bool pot = (k % 2 == 0 && k <= 12);
      const char* unit = k2 == 1 ? "V=%sV  " : "i=%sA  ";
      if (pot) return xS((std::string("E=%.4fV  ") + unit).c_str());
      return fs((std::string("t=%ss  ") + unit).c_str(), X3, Y3);
    }
    case kTechImpe: return xS("E=%.4fV  y=%s  ");
    case kTechQcm:
      if (k == 0) return f2("t=%.2fs  dF=%.2fHz  ");
      if (k == 1) return f2("t=%.2fs  dM=%.3eg  ");
      if (k == 2) return f2("t=%.2fs  dR=%.1f Ohm  ");
      return def;
    case kTechEcn: {
      const int m = pl.noiseMode;
      if (m == 0) return xS(k == 0 ? "t=%.2fs  i=%sA  " : "log Freq=%.2f  Log i=%s  ");
      if (m == 1) return xS(k == 0 ? "t=%.2fs  E=%sV  " : "log Freq=%.2f  Log E=%s  ");
      // Indexed by plot kind. The null entry has no text and drops to the default, as does a kind
      // outside 0 to 5.
      static const char* const kModes2[6] = {"t=%.2fs  i=%sA  ", "t=%.2fs  E=%sV  ", nullptr,
                                             "log Freq=%.2f  Log i=%s  ", "log Freq=%.2f  Log E=%s  ",
                                             "log Freq=%.2f  Log Z=%s  "};
      if (m == 2 && k >= 0 && k < 6 && kModes2[k]) return xS(kModes2[k]);
      return def;
    }
    case kTechFtacv:
      // The spectrum's x is a frequency.
      if (k == plotkind::kFtacvSpectrum) return xS("Freq=%.2fHz  i=%sA  ");
      return def;
    case kTechSisecm: {
      // Kind 0 takes its display choice from the document and other kinds from the channel. Zero
      // means a potential axis, and FitManualResult reads the scan direction from the data in that
      // case.
      const int sel = k == 0 ? d.m_sisecmDisplay : ch;
      return xS(sel == 0 ? "E=%.3fV  i=%sA  " : "t=%.3fs  i=%sA  ");
    }
    case kTechLvdt:
      if (k == 0) return f2("Time=%.1fs  Distance=%.2fum  ");
      if (k == 1) return f2("Time=%.1fs  Voltage=%.6fV  ");
      return def;
    default:
      return def;
  }
}

// The pointer is away from the plot: its readout and its marker go.
void CEcView::PointerOut() {
  // The marker is toggled off, so this must run only while the flag says that it is drawn;
  // otherwise it would add one.
  if (m_bCursorReadout) PlusMarker(m_ptMarker), m_bCursorReadout = 0;
  m_bMouseInPlot = 0;
  if (!m_bOverXAxis && !m_bOverYAxis) SetCursor(platform::CursorShape::Arrow);
  if (!m_readout.empty()) m_readout.clear(), UpdateOverlay();
  m_nReadoutState = 0;
}

// Off to the menu bar or another window: no move outside the box comes first. A drag in progress
// keeps its marks (the button's release ends it).
void CEcView::OnMouseLeave() {
  if (m_bTracking) return;
  // Cleared before PointerOut, which brings back the arrow only if neither axis band is active.
  m_bOverXAxis = m_bOverYAxis = 0;
  PointerOut();
}

// Sets the pointer shape, notes whether an axis band is under the pointer, refreshes the readout
// and finally moves the mark of a drag in progress. The band flags left here decide in
// OnLButtonDown whether a press stretches an axis or starts a gesture.
void CEcView::OnMouseMove(unsigned flags, Point device) {
  CEcDoc* doc = GetDocument();
  if (!doc) return;
  CEcDoc& d = *doc;
  // A running fit or simulation allows no gesture, so this comes before the circuit editor gets
  // the move.
  if (dochooks::CvFitRunning() || d.m_simRequested || (g_impSimMode && g_impFitMode)) {
    SetCursor(platform::CursorShape::Wait);
    return;
  }
  if (CircuitPointer(2, device)) return;  // the circuit editor has the pointer
  if (d.m_runRequested || !d.m_dataDrawn) {
    m_bMouseInPlot = 0;
    SetCursor(platform::CursorShape::Arrow);
    return;
  }
  if (d.m_plotPointCount < 1 || !OneFrame(d)) return;
  if (d.m_plotted.secmData == 2 && d.m_snapshot.m_secmMode != kProbeScanImpedance) return;
  const Point l = DeviceToLogical(device);
  const bool gesture = d.m_zoomOn || d.m_manualBaselineOn || d.m_manualResultsOn || d.m_pointModifyOn;
  const bool secm = d.m_technique == kTechSecm || d.m_technique == kTechSpc;
  // Axis bands.
  const bool inY = l.x > m_xBoxLeft - 500 && l.x < m_xBoxLeft - 1;
  // The bands are strips just outside the box. With the left edge at 1500 the Y band covers 1001
  // to 1498. The Y band wins in the lower left corner, so one position can't count for both.
  const bool inX = !inY && l.y > m_yBoxBottom - 500 && l.y < m_yBoxBottom - 1;
  if (inY) {
    // An active gesture clears the flag, so that a press beside the box doesn't start a stretch in
    // its place.
    if (!gesture && !secm) m_bOverYAxis = 1, SetCursor(platform::CursorShape::SizeNS);
    else if (gesture) m_bOverYAxis = 0;
  } else {
    m_bOverYAxis = 0;
  }
  if (inX) {
    if (!gesture && !secm) m_bOverXAxis = 1, SetCursor(platform::CursorShape::SizeWE);
    else if (gesture) m_bOverXAxis = 0;
  } else {
    m_bOverXAxis = 0;
  }
  const bool held = (flags & platform::kMouseLeft) != 0;
  if (InBox(l)) {
    const bool skip = (d.m_plotted.technique == kTechSecm || d.m_technique == kTechSpc) && d.m_graphType > 0;
    if (!skip) {
      m_bMouseInPlot = 1;
      SetCursor(gesture ? platform::CursorShape::UpArrow
                        : (g_cursorLock ? platform::CursorShape::None : platform::CursorShape::Cross));
      float x = PixelToDataX(l.x), y = PixelToDataY(l.y), raw = 0.0f;
      bool show = true;
      // The marker snaps to a data point only while the button is up. During a point drag the last
      // branch of this method moves it.
      if ((g_cursorLock || d.m_pointModifyOn) && !held) {
        // The first two moves are only counted; the marker and its readout start with the third.
        if (m_nMoveCount < 2) {
          ++m_nMoveCount;
          show = false;
        } else {
          const std::int64_t i = NearestVisiblePoint(x);
          const Point at{DataToPixelX(d.m_dataX[i]), DataToPixelY(d.m_dataY[i])};
          // The old marker has to be toggled off before m_ptMarker changes, because XorMark finds
          // it by its exact position.
          if (m_bCursorReadout) PlusMarker(m_ptMarker);
          m_ptMarker = at;
          PlusMarker(at);
          m_bCursorReadout = 1;
          // With the cursor locked the readout shows the values of the data point. In point
          // editing without the lock it keeps those of the pointer, though the marker snaps.
          if (g_cursorLock) {
            x = d.m_dataX[i], y = d.m_dataY[i];
            // The work array may be shorter than the plotted one, in which case raw is 0.
            raw = i < static_cast<std::int64_t>(d.m_workX.size()) ? d.m_workX[i] : 0.0f;
          }
        }
      }
      if (show) {
        m_readout = ReadoutText(x, y, raw);
        // Keeps the length of the longest readout since PointerOut last set it to 0.
        m_nReadoutState = std::max<std::int32_t>(m_nReadoutState, static_cast<std::int32_t>(m_readout.size()));
        UpdateOverlay();
      }
    }
  } else if (!held) {
    // With the button held outside the box the readout and marker stay, since a drag may go on
    // there.
    PointerOut();
  }
  if (!m_bTracking) return;
  // The end of the drag stops at the box edge, so a mark can't run into the axis labels.
  const Point c = Clamp(l);
  if (d.m_zoomOn) {
    auto rect = [&](Point a, Point b) { XorMark({OverlayMark::Rect, a, b, {}, {}}); };
    // The old rectangle has to be toggled before m_ptMarker takes the new corner, since XorMark
    // compares both corners.
    rect(m_ptLine1Start, m_ptMarker);
    m_ptMarker = c;
    rect(m_ptLine1Start, m_ptMarker);
  } else if (d.m_manualBaselineOn) {
    XorLine(m_ptMarker, m_ptLine1Start);
    m_ptMarker = c;
    XorLine(m_ptMarker, m_ptLine1Start);
  } else if (d.m_manualResultsOn && !(d.m_plotted.technique == kTechTafel && m_nMarkLines == 1)) {
    // The anchor is the start of the line being drawn: the first line while none is finished, the
    // second after that.
    const Point anchor = m_nMarkLines == 0 ? m_ptLine1Start : m_ptLine2Start;
    XorLine(m_ptMarker, anchor);
    m_ptMarker = c;
    XorLine(m_ptMarker, anchor);
  } else if (d.m_pointModifyOn) {
    const std::int64_t i = m_nDragValue;
    // The marker keeps the X of its data point and follows only the upright movement since the
    // press. A point at 4000 pressed at 5000 and dragged to 5200 shows at 4200. The data change
    // only on release.
    Point at{DataToPixelX(d.m_dataX[i]), DataToPixelY(d.m_dataY[i]) + (l.y - m_ptLine1Start.y)};
    at.y = std::clamp(at.y, m_yBoxBottom, m_yBoxTop);
    if (m_bCursorReadout) PlusMarker(m_ptMarker);
    m_ptMarker = at;
    PlusMarker(at);
    m_bCursorReadout = 1;
  }
}

// Records where a drag starts and sets m_bTracking; OnMouseMove then draws the marks and
// OnLButtonUp carries the action out. The axis bands come before the box test because they lie
// outside the box.
void CEcView::OnLButtonDown(unsigned flags, Point device) {
  (void)flags;
  if (CircuitPointer(0, device)) return;
  if (!MouseGuard()) return;
  CEcDoc& d = *GetDocument();
  const Point l = DeviceToLogical(device);
  if (m_bOverXAxis) {
    m_xAxisDragStart = l.x;
    m_bTracking = 1;
    return;
  }
  if (m_bOverYAxis) {
    m_yAxisDragStart = l.y;
    m_bTracking = 1;
    return;
  }
  // While points are edited, m_ptMarker holds the position of the drawn plus marker. Overwriting
  // it would make that marker impossible to toggle off.
  if (!d.m_pointModifyOn) m_ptMarker = l;
  if (!InBox(l)) return;
  // With the cursor locked only zooming and point editing may start a drag.
  if (g_cursorLock && !d.m_pointModifyOn && !d.m_zoomOn) return;
  // An unfinished set of manual marks has to survive this press, because the next line belongs to
  // it. In other cases the old marks go, except the plus marker, which m_bCursorReadout keeps
  // track of.
  if (!(d.m_manualResultsOn && m_nMarkState == 0)) {
    // Erase the mark lines (and the result marks that went with them).
    m_overlay.erase(std::remove_if(m_overlay.begin(), m_overlay.end(),
                                   [](const OverlayMark& m) { return m.kind != OverlayMark::Plus; }),
                    m_overlay.end());
    m_nMarkLines = 0;
    UpdateOverlay();
  }
  if (d.m_zoomOn) {
    m_ptMarker = m_ptLine1Start = l;
    m_bTracking = 1;
  } else if (d.m_manualBaselineOn) {
    m_bTracking = 1;
    m_ptLine1Start = l;
  } else if (d.m_pointModifyOn) {
    m_bTracking = 1;
    m_ptLine1Start = l;
    // The point is chosen by X alone and stays the same for the whole drag, however far the
    // pointer moves sideways.
    m_nDragValue = NearestVisiblePoint(PixelToDataX(l.x));
  } else if (d.m_manualResultsOn) {
    m_bTracking = 1;
    m_nMarkState = 0;
    // The count of finished lines tells which one starts here. After a completed set the code
    // above has put it back to 0, so the first line is used again.
    if (m_nMarkLines == 0) m_ptLine1Start = l;
    else if (m_nMarkLines == 1) m_ptLine2Start = l;
  }
}

// Rescales one axis so that the value under the press at s ends up under the release at e, while
// the opposite end of the axis stays fixed. Both positions are logical units along that axis.
void CEcView::StretchAxis(bool xAxis, int s, int e) {
  CEcDoc& d = *GetDocument();
  const double r = static_cast<double>(s - e) / static_cast<double>(s + e);
  // Tiny movements count as a click. From 5000 to 5015 the ratio is about 0.0015 and nothing
  // happens; to 5030 it is about 0.003 and the axis is stretched.
  if (std::fabs(r) < 0.002) return;
  const int lo = xAxis ? m_xBoxLeft : m_yBoxBottom, hi = xAxis ? m_xBoxRight : m_yBoxTop;
  const int mid = lo + (hi - lo) / 2;
  // Zones along the axis: 0 before the box, 1 its lower half, 2 its upper half, 3 beyond it.
  auto zone = [&](int p) { return p < lo ? 0 : p < mid ? 1 : p <= hi ? 2 : 3; };
  const int zs = zone(s), ze = zone(e);
  if ((zs == 0 && ze == 3) || (zs == 3 && ze == 0)) {
    ShowViewError(kMsgNoAxisOperation);
    return;
  }
  // Row is the start zone, column the end zone. Results 1 to 3 move the low end of the axis and 4
  // to 6 the high end. 1 and 6 are settled by the drag direction below, and the zeros belong to
  // the full crossings already refused.
  static const int kAction[4][4] = {{1, 2, 2, 0}, {3, 1, 2, 4}, {3, 3, 6, 4}, {0, 5, 5, 6}};
  int a = kAction[zs][ze];
  if (a == 1) a = s <= e ? 2 : 3;
  if (a == 6) a = s <= e ? 4 : 5;
  // References, so the new limit goes straight into the view's range. On a reversed axis the low
  // end on screen holds the maximum, hence the two cases in each branch.
  float& mn = xAxis ? m_fXMin : m_fYMin;
  float& mx = xAxis ? m_fXMax : m_fYMax;
  const bool rev = xAxis ? IsXAxisReversed(d) : IsYAxisReversed(d);
  if (a == 2 || a == 3) {
    if (hi == e) return;
    // The high edge stays. With a box from 1000 to 9000 and a range from 0 to 8, a drag from 2000
    // to 3000 gives k = 7000 / 6000 and a new minimum of about -1.33; the value 1 moves from 2000
    // to 3000. A release on the edge itself would divide by zero and is refused above.
    const float k = static_cast<float>(hi - s) / static_cast<float>(hi - e);
    if (!rev) mn = mx - k * (mx - mn);
    else mx = k * (mx - mn) + mn;
  } else {
    if (e == lo) return;
    // The mirror case with the low edge fixed: in the same box a drag from 8000 to 7000 also gives
    // k = 7000 / 6000, and the maximum rises from 8 to about 9.33.
    const float k = static_cast<float>(s - lo) / static_cast<float>(e - lo);
    if (!rev) mx = k * (mx - mn) + mn;
    else mn = mx - k * (mx - mn);
  }
  // The divisions belonged to the old range, so they are dropped together with it.
  d.m_plotted.xDivisions = d.m_plotted.xMinor = d.m_plotted.yDivisions = d.m_plotted.yMinor = 0;
  d.m_zoomed = 1;
  d.UpdateAllViews();
}

// Carries out the drag that OnLButtonDown began. A release without a tracked press is ignored, for
// example one after a press that fell outside the box and the axis bands.
void CEcView::OnLButtonUp(unsigned flags, Point device) {
  (void)flags;
  if (CircuitPointer(1, device)) return;
  if (!MouseGuard() || !m_bTracking) return;
  CEcDoc& d = *GetDocument();
  const Point l = DeviceToLogical(device);
  if (m_bOverXAxis) {
    m_bTracking = 0;
    StretchAxis(true, m_xAxisDragStart, l.x);
    return;
  }
  if (m_bOverYAxis) {
    m_bTracking = 0;
    StretchAxis(false, m_yAxisDragStart, l.y);
    return;
  }
  if (d.m_pointModifyOn) {
    m_bTracking = 0;
    const std::int64_t i = m_nDragValue;
    // The index dates from the press, so it is tested again before the data are written.
    if (i < 0 || i >= static_cast<std::int64_t>(d.m_dataY.size())) return;
    const int oldY = DataToPixelY(d.m_dataY[i]);
    // The movement is added to the point's own height and not to the pointer's, so grabbing beside
    // the point doesn't make it jump. The clamp keeps the new value within the visible range.
    const int newY = std::clamp(oldY + (l.y - m_ptLine1Start.y), m_yBoxBottom, m_yBoxTop);
    const float v = PixelToDataY(newY);
    d.m_dataY[i] = v;
    if (d.m_pointModifyOverride && i < static_cast<std::int64_t>(d.m_workY.size())) {
      d.SetHistoryFlag(&ExperimentParams::m_procPointModifying);
      float raw = v;
      if (d.m_plotted.technique == kTechImp) {
        // The impedance plot edited here shows a base 10 logarithm, so the stored value is 10 to
        // the power v, written with the natural logarithm of 10: v = 3 gives about 1000. Selection
        // 1 is stored with a negative sign.
        raw = std::exp(v * 2.3025848865509033f);
        if (d.m_pointModifySelection == 1) raw = -raw;
      }
      d.m_workY[i] = raw;
    }
    d.UpdateAllViews();
    return;
  }
  if (d.m_zoomOn) {
    m_bTracking = 0;
    const Point c = Clamp(l);
    // Uses m_ptMarker and not the release point, because the rectangle on screen ends at the last
    // move.
    XorMark({OverlayMark::Rect, m_ptLine1Start, m_ptMarker, {}, {}});
    const float x1 = PixelToDataX(m_ptLine1Start.x), y1 = PixelToDataY(m_ptLine1Start.y);
    const float x2 = PixelToDataX(c.x), y2 = PixelToDataY(c.y);
    // The same four slots serve the zoom box and the manual baseline: 2 and 3 for X, 6 and 7 for
    // Y.
    m_fManual[2] = x1, m_fManual[6] = y1, m_fManual[3] = x2, m_fManual[7] = y2;
    d.m_plotted.xDivisions = d.m_plotted.xMinor = d.m_plotted.yDivisions = d.m_plotted.yMinor = 0;
    // Refuses a box without width or height, which also keeps 0 / 0 out of the next two tests.
    if (x1 == x2 || y1 == y2) return;
    // A box too narrow for its values is refused as well: 1.0000 to 1.0001 gives 0.0001 / 2.0001,
    // about 0.00005.
    if (std::fabs(x1 - x2) / (std::fabs(x1) + std::fabs(x2)) < 0.0001f) return;
    if (std::fabs(y1 - y2) / (std::fabs(y1) + std::fabs(y2)) < 0.0001f) return;
    // The box may be dragged from any corner, so the limits are sorted.
    m_fXMin = std::min(x1, x2), m_fXMax = std::max(x1, x2);
    m_fYMin = std::min(y1, y2), m_fYMax = std::max(y1, y2);
    d.m_zoomed = 1;
    d.UpdateAllViews();
    return;
  }
  if (d.m_manualBaselineOn) {
    m_bTracking = 0;
    // The baseline mode lasts for one drag. It ends before the check for equal X, so a vertical
    // line ends it too, without changing the data.
    d.m_manualBaselineOn = 0;
    const Point c = Clamp(l);
    XorLine(m_ptMarker, m_ptLine1Start);
    m_fManual[2] = PixelToDataX(m_ptLine1Start.x), m_fManual[6] = PixelToDataY(m_ptLine1Start.y);
    m_fManual[3] = PixelToDataX(c.x), m_fManual[7] = PixelToDataY(c.y);
    if (m_fManual[2] == m_fManual[3]) return;
    // Equal heights subtract a level, different ones a sloped line.
    ApplyManualBaseline(m_fManual[6] != m_fManual[7] ? 1 : 0);
    d.UpdateAllViews();
    return;
  }
  if (d.m_manualResultsOn) {
    // For impedance a click marks a point of the circle; the other techniques mark lines.
    if (d.m_plotted.technique == kTechImp) CircleButtonUp(Clamp(l));
    else ManualButtonUp(Clamp(l));
  }
}

// Opens the options of an axis when its band is hit, or the dialog for inserted texts when the hit
// is in the box. Both dialogs work on copies, so Cancel leaves the document and the global
// settings as they were.
void CEcView::OnLButtonDblClk(unsigned flags, Point device) {
  (void)flags;
  if (g_cvFitPass > 0) return;
  CEcDoc* doc = GetDocument();
  // Set ahead of the tests below, so a double-click during a run makes this request even though it
  // opens no dialog.
  if (doc) doc->m_runControl.plotToggleRequested = 1;
  // CircuitPointer stands first in the condition because it does work of its own; in the reverse
  // order the mode flag would skip it.
  if (CircuitPointer(3, device) || g_impSimMode) return;  // the circuit editor takes its own double-clicks
  if (!doc) return;
  CEcDoc& d = *doc;
  const Point l = DeviceToLogical(device);
  const float xd = PixelToDataX(l.x), yd = PixelToDataY(l.y);
  if (d.m_runRequested || !d.m_dataDrawn || d.m_plotPointCount < 1 || !OneFrame(d)) return;
  // Unlike the bands in OnMouseMove, these end at the corners of the box, so a hit beyond the ends
  // of an axis opens nothing.
  const bool onX = l.x > m_xBoxLeft && l.x < m_xBoxRight && l.y > m_yBoxBottom - 500 && l.y < m_yBoxBottom - 1;
  const bool onY = l.y > m_yBoxBottom && l.y < m_yBoxTop && l.x > m_xBoxLeft - 500 && l.x < m_xBoxLeft - 1;
  if (onX || onY) {
    // One dialog serves both axes, and x selects whose members are loaded and later stored. A new
    // field needs both directions, or its setting is lost on OK.
    COptionX dlg;
    const bool x = onX;
    dlg.m_bFreeze = x ? d.m_xFreeze : d.m_yFreeze;
    dlg.m_bGrid = x ? g_xGrid : g_yGrid;
    dlg.m_bInvert = x ? d.m_xInvert : d.m_yInvert;
    dlg.m_bTitle = x ? d.m_xTitleOn : d.m_yTitleOn;
    // The freeze range is the range the plot keeps while frozen (Graph Options edits the same).
    float& from = x ? d.m_plotXMin : d.m_plotYMin;
    float& to = x ? d.m_plotXMax : d.m_plotYMax;
    dlg.m_fFrom = from;
    dlg.m_fTo = to;
    dlg.m_strTitle = x ? d.m_xTitle : d.m_yTitle;
    dlg.m_strUnit = x ? d.m_xUnit : d.m_yUnit;
    dlg.m_nLongDivisions = x ? d.m_xDivisions : d.m_yDivisions;
    dlg.m_nShortTicks = x ? d.m_xMinor : d.m_yMinor;
    dlg.m_nNotation = x ? g_xAxisNotation : g_yAxisNotation;
    dlg.m_bEvsRef = g_eVsRef;
    dlg.m_strRefElectrode = g_refElectrode;
    std::copy(std::begin(g_customColors), std::end(g_customColors), dlg.m_crCustom);
    dlg.m_crGrid = g_gridColor, dlg.m_crAxis = g_axisColorRef();
    dlg.m_nGridLineStyle = g_gridLineIndex, dlg.m_nAxisThickness = g_axisLineThickness;
    dlg.m_nYTitleRotation = g_yTitleRotation;
    // Colour and face of a text can come from different font entries, so each has its own
    // reference. The references also make OK write back to the very entries that were loaded.
    GraphFont& labelColor = g_graphFonts[kAxisLabelText.color];
    GraphFont& labelFace = g_graphFonts[kAxisLabelText.face];
    GraphFont& titleColor = g_graphFonts[kAxisTitleText.color];
    GraphFont& titleFace = g_graphFonts[kAxisTitleText.face];
    dlg.m_lfLabel = labelFace.font, dlg.m_crLabel = labelColor.color;
    dlg.m_lfTitle = titleFace.font, dlg.m_crTitle = titleColor.color;
    dlg.m_nLabelSize = g_fontSizeAxisLabel, dlg.m_nTitleSize = g_fontSizeAxisTitle;
    dlg.m_fArea = d.m_electrodeArea, dlg.m_bCurrentDensity = d.m_densityOn;
    const std::int32_t freezeBefore = dlg.m_bFreeze;
    if (dlg.DoModal() == platform::kIdCancel) return;
    // Freezing or releasing the axis changes which range applies, so an earlier zoom is dropped.
    if (dlg.m_bFreeze != freezeBefore) d.m_zoomed = 0;
    (x ? d.m_xFreeze : d.m_yFreeze) = dlg.m_bFreeze;
    (x ? g_xGrid : g_yGrid) = dlg.m_bGrid;
    (x ? d.m_xInvert : d.m_yInvert) = dlg.m_bInvert;
    (x ? d.m_xTitleOn : d.m_yTitleOn) = dlg.m_bTitle;
    from = dlg.m_fFrom;
    to = dlg.m_fTo;
    (x ? d.m_xTitle : d.m_yTitle) = dlg.m_strTitle;
    (x ? d.m_xUnit : d.m_yUnit) = dlg.m_strUnit;
    (x ? d.m_xDivisions : d.m_yDivisions) = dlg.m_nLongDivisions;
    (x ? d.m_xMinor : d.m_yMinor) = dlg.m_nShortTicks;
    (x ? g_xAxisNotation : g_yAxisNotation) = dlg.m_nNotation;
    g_eVsRef = dlg.m_bEvsRef;
    g_refElectrode = dlg.m_strRefElectrode;
    std::copy(std::begin(dlg.m_crCustom), std::end(dlg.m_crCustom), g_customColors);
    g_gridColor = dlg.m_crGrid, g_axisColorRef() = dlg.m_crAxis;
    g_gridLineIndex = dlg.m_nGridLineStyle, g_axisLineThickness = dlg.m_nAxisThickness;
    g_yTitleRotation = dlg.m_nYTitleRotation;
    labelFace.font = dlg.m_lfLabel, labelColor.color = dlg.m_crLabel;
    titleFace.font = dlg.m_lfTitle, titleColor.color = dlg.m_crTitle;
    g_fontSizeAxisLabel = dlg.m_nLabelSize, g_fontSizeAxisTitle = dlg.m_nTitleSize;
    d.m_electrodeArea = dlg.m_fArea, d.m_densityOn = dlg.m_bCurrentDensity;
    d.m_dataTexts.refElectrode = g_refElectrode;
    d.m_plotted.density = d.m_densityOn;
    d.SaveSettings(0);
    // Derived plots have titles of their own, which the technique's axis titles must not replace.
    if (!d.m_xyPlot && !d.m_peakParamPlot && !d.m_semilogPlot) {
      d.m_dataTexts.xTitle = d.m_xTitle, d.m_dataTexts.xUnit = d.m_xUnit;
      d.m_dataTexts.yTitle = d.m_yTitle, d.m_dataTexts.yUnit = d.m_yUnit;
    }
    // Only an ordinary plot is prepared anew from the data. During a zoom, manual results or a
    // derived plot the present plot data are kept and just repainted.
    if (!d.m_zoomOn && !d.m_manualResultsOn && !d.m_xyPlot && !d.m_peakParamPlot && !d.m_semilogPlot &&
        !d.m_specialPlot) {
      if (d.m_pointCount < 1) return;
      d.m_manualResultsOn = d.m_manualResultsLast = 0;
      d.PreparePlotData();
    }
    d.m_manualBaselineOn = d.m_pointModifyOn = 0;
    d.m_dataDrawn = 1;
    d.UpdateAllViews();
    return;
  }
  if (!InBox(l)) return;
  m_bMouseInPlot = 0;
  SetCursor(platform::CursorShape::Arrow);
  CInsertedTexts table;
  // The count is limited on the way in and again on the way out, so that both loops stay within
  // the arrays.
  const int count = std::clamp<std::int32_t>(d.m_insertedCount, 0, CInsertedTexts::kCapacity);
  table.m_nCount = count;
  for (int i = 0; i < count; ++i) {
    table.m_entries[i].plotKind = d.m_inserted[i].plotKind, table.m_entries[i].rotation = d.m_inserted[i].rotation;
    table.m_entries[i].x = d.m_inserted[i].x, table.m_entries[i].y = d.m_inserted[i].y;
    table.m_entries[i].text = d.m_inserted[i].text;
  }
  const int kind = d.m_plotted.plotKind;
  // Texts are stored at data positions while the click is in logical units, so the lambda converts
  // each position before the comparison.
  const int hit = table.FindHit(kind, l.x, l.y, [&](float x, float y) { return Point{DataToPixelX(x), DataToPixelY(y)}; });
  CInstext dlg;
  table.LoadDialog(dlg, hit, xd, yd);
  if (dlg.DoModal() == platform::kIdCancel) return;
  const bool changed = table.Apply(dlg, hit, kind);
  d.m_insertedCount = std::clamp<std::int32_t>(table.m_nCount, 0, CInsertedTexts::kCapacity);
  for (int i = 0; i < d.m_insertedCount; ++i) {
    d.m_inserted[i].plotKind = table.m_entries[i].plotKind, d.m_inserted[i].rotation = table.m_entries[i].rotation;
    d.m_inserted[i].x = table.m_entries[i].x, d.m_inserted[i].y = table.m_entries[i].y;
    d.m_inserted[i].text = table.m_entries[i].text;
  }
  d.SaveSettings(0);
  // The settings are saved after any OK, but the plot is repainted only if a text really changed.
  if (changed) d.UpdateAllViews();
}

// Draws the transient marks over the finished canvas in three passes: lines and markers in the
// plot frame, result texts in the frame of the whole surface, and the readout in the plot frame
// again. The order matters because each pass sets the mapping, font and raster mode it needs.
void CEcView::OnDrawOverlay(DC& dc) {
  if (m_overlay.empty() && m_readout.empty()) return;
  platform::Mapping m;
  m.windowExt = {10000, 10000};
  m.viewportOrg = {m_xPlotOrg, m_yPlotOrg};
  m.viewportExt = {std::max(m_cxPlot, 1), -std::max(m_cyPlot, 1)};
  dc.SetMapping(m);
  dc.SetPen({platform::PenStyle::Solid, 0, 0});
  // Inverting the pixels keeps the lines visible on light and dark ground alike, whatever the pen
  // colour.
  dc.SetRop(platform::RasterOp::Not);
  for (const OverlayMark& k : m_overlay) {
    switch (k.kind) {
      case OverlayMark::Line:
        dc.MoveTo(k.a.x, k.a.y), dc.LineTo(k.b.x, k.b.y);
        break;
      case OverlayMark::Rect: {
        // The first corner is repeated as the fifth point to close the outline.
        const Point pts[5] = {k.b, {k.b.x, k.a.y}, k.a, {k.a.x, k.b.y}, k.b};
        dc.Polyline(pts, 5);
        break;
      }
      case OverlayMark::Plus:
        // For a plus, b holds the half lengths of the two arms and not a second point.
        dc.MoveTo(k.a.x - k.b.x, k.a.y), dc.LineTo(k.a.x + k.b.x, k.a.y);
        dc.MoveTo(k.a.x, k.a.y - k.b.y), dc.LineTo(k.a.x, k.a.y + k.b.y);
        break;
      case OverlayMark::Cross:
        // Crosses are drawn with the plain pen. The inverting mode has to be restored for the
        // marks that follow.
        dc.SetRop(platform::RasterOp::CopyPen);
        dc.MoveTo(k.a.x - 100, k.a.y), dc.LineTo(k.a.x + 100, k.a.y);
        dc.MoveTo(k.a.x, k.a.y - 100), dc.LineTo(k.a.x, k.a.y + 100);
        dc.SetRop(platform::RasterOp::Not);
        break;
      case OverlayMark::Polyline:
        if (k.pts.size() > 1) dc.Polyline(k.pts.data(), static_cast<int>(k.pts.size()));
        break;
      // Texts need another mapping and font, so they wait for the second pass.
      case OverlayMark::Text:
        break;
    }
  }
  dc.SetRop(platform::RasterOp::CopyPen);
  // Result texts: the text frame spans the whole surface from the plot origin.
  platform::Mapping t = m;
  t.viewportExt = {std::max(m_cxDevice, 1), -std::max(m_cyDevice, 1)};
  dc.SetMapping(t);
  dc.SetFont(ScaledFont(kResultsText));
  dc.SetTextColor(g_graphFonts[kFontResults].color);
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  const float textLine = static_cast<float>(MeasureLineHeight(dc));
  for (const OverlayMark& k : m_overlay)
    if (k.kind == OverlayMark::Text) dc.TextOut(k.a.x, 9500 - static_cast<int>(textLine * static_cast<float>(k.b.x) / 1000.0f), k.text);
  if (!m_readout.empty()) {
    dc.SetMapping(m);
    dc.SetFont(ScaledFont(kNumericalText));
    dc.SetTextColor(g_graphFonts[kFontNumerical].color);
    // An opaque white ground hides the curve behind the readout and keeps the digits legible.
    dc.SetBkOpaque(true);
    dc.SetBkColor(0xFFFFFF);
    const int lh = MeasureLineHeight(dc);
    // Y runs upwards and the text hangs from its top, so a start one line height up places the
    // strip at the lower edge of the plot.
    dc.TextOut(100, lh, m_readout);
  }
}
