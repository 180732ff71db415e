// Manual results of the plot view: marked peaks, waves and fit ranges turned into
// results with the peak-fit object, the impedance circle through three clicks and
// the manual baseline.
#include <algorithm>
#include <cmath>

#include "app/ecdoc.h"
#include "base/settings.h"
#include "base/techname.h"
#include "dataproc/dataproc.h"
#include "dataproc/peakfit.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "view/ecview.h"

using platform::Point;

namespace {
// Line height of the results font at the view's font scale.
int ResultsLineHeight(const platform::Font& f) {
  // A null context measures the font outside a paint, and the floor of 1 keeps the line height
  // positive if the extent comes back as zero.
  platform::NullDrawContext dc;
  dc.SetFont(f);
  return std::max(1, std::abs(dc.TextExtent("Ag").cy));
}
}  // namespace

// Appends result lines to the overlay, each pair being a text and the number of lines to move down
// after it. m_fTextLine carries over between calls, so a later block starts below the earlier
// ones.
void CEcView::ManualTextBlock(const std::vector<std::pair<std::string, float>>& lines, float extra) {
  m_nLineHeight = ResultsLineHeight(ScaledFont(kResultsText));
  const float lh = static_cast<float>(m_nLineHeight);
  if (9500.0f - lh * m_fTextLine < 3.5f * lh) {
    platform::host().Beep(platform::BeepKind::Default);
    return;
  }
  for (const auto& [text, step] : lines) {
    const int y = 9500 - static_cast<int>(lh * m_fTextLine);
    // b.x keeps the line position (thousandths of a line): the drawing spaces the lines by the
    // height that its own font and frame give, so that no line covers the one above.
    m_overlay.push_back({OverlayMark::Text, {8000, y}, {static_cast<int>(std::lround(m_fTextLine * 1000.0f)), 0}, {}, text});
    m_fTextLine += step;
  }
  m_fTextLine += extra;
  UpdateOverlay();
}

// Turns the marked pixels into data values, loads the plotted points into a CPeakFit object and
// spreads its answer over m_fResult: 0 slope, 1 intercept, 2 correlation, 3 peak position, 4
// half-peak position, 5 half width, 6 height, 7 area. Which slots are written depends on the
// technique and the peak shape. It returns 0 after an error message or a failed fit, and 1 when
// the slots can be read.
int CEcView::FitManualResult() {
  CEcDoc& d = *GetDocument();
  const auto& pl = d.m_plotted;
  const ExperimentParams& p = d.m_snapshot;
  const int t = pl.technique;
  const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_dataX.size(), d.m_dataY.size()));
  // The range is clamped to the shorter of the two arrays, and end to at least first, so the
  // copies below can't run backwards or past the data.
  const std::int32_t first = static_cast<std::int32_t>(std::clamp<std::int64_t>(d.m_plotRangeStart, 0, len));
  const std::int32_t end = static_cast<std::int32_t>(std::clamp<std::int64_t>(d.m_plotRangeEnd, first, len));
  const float x1 = PixelToDataX(m_ptLine1Start.x), y1 = PixelToDataY(m_ptLine1Start.y);
  const float x2 = PixelToDataX(m_ptLine1End.x), y2 = PixelToDataY(m_ptLine1End.y);
  const float x3 = PixelToDataX(m_ptLine2Start.x), y3 = PixelToDataY(m_ptLine2Start.y);
  const float x4 = PixelToDataX(m_ptLine2End.x), y4 = PixelToDataY(m_ptLine2End.y);
  float direction = p.m_initPolarity;
  std::int32_t step = 0;
  // The scan turns round with each segment, so an even starting segment runs against the initial
  // polarity: polarity 1 becomes 0.
  if ((t == kTechCv || t == kTechScv) && pl.segFrom % 2 == 0) direction = 1.0f - direction;
  if (t == kTechCa || t == kTechCc) {
    // Both ends of the first line must lie strictly on one side of zero, because the sign tells
    // which potential step is meant. An end at exactly zero fails both tests and gives the
    // crossing message.
    const bool above = y1 > 0 && y2 > 0, below = y1 < 0 && y2 < 0;
    if (above) {
      // For example, a positive line in CA means step 1 when the initial polarity is 0 and step 2
      // when it is 1; in CC it means step 1.
      step = t == kTechCc ? 1 : (static_cast<int>(p.m_initPolarity) == 0 ? 1 : 2);
    } else if (below) {
      // The other choice is the reverse step, which exists only if more than one step was run.
      // m_segments is a float, so 1.1 separates 1 from 2.
      if (t == kTechCa && static_cast<int>(p.m_initPolarity) == 1) step = 1;
      else if (p.m_segments >= 1.1f) step = 2;
      else return ShowViewError(kMsgNoReverseStep), 0;
    } else {
      return ShowViewError(kMsgSelectionCrossesZero), 0;
    }
  }
  if ((t == kTechAcv || t == kTechShacv) && pl.plotKind == 0) direction = 0;
  if (t == kTechPsa) direction = 0;
  // Here the data themselves tell the direction: 1 if X rises from the first visible point to the
  // last, else 0.
  if (t == kTechSsf && end > first) direction = d.m_dataX[first] < d.m_dataX[end - 1] ? 1.0f : 0.0f;
  if (t == kTechSisecm && end > first &&
      ((pl.plotKind == 0 && d.m_sisecmDisplay == 0) || (pl.plotKind == 1 && pl.channel == 0)))
    direction = d.m_dataX[first] < d.m_dataX[end - 1] ? 1.0f : 0.0f;

  // CA and CC need room for both steps, even if the visible range ends sooner. With 500 points per
  // step, end at 600 and 1000 points in all, the capacity is 1000. The product is formed in 64
  // bits so that it can't overflow before the cut to len.
  std::int32_t capacity = end;
  if (t == kTechCa || t == kTechCc)
    capacity = std::max<std::int32_t>(capacity,
                                      static_cast<std::int32_t>(std::min<std::int64_t>(2LL * pl.firstStepCount, len)));
  CPeakFit f(std::max(capacity, 1));
  if (!f.Ok()) return 0;
  f.m_cathodicPositive = g_cathodicPositive;
  f.m_technique = t;
  f.m_segmentPoints = pl.firstStepCount;
  f.m_start = first, f.m_end = end;
  f.m_fitMode = pl.peakShape;
  f.m_polarityCode = pl.peakPolarity;
  f.m_segment = step;
  f.m_pulseOption = p.m_incrE;
  f.m_polarity = direction;
  f.m_pickX1 = x1, f.m_pickY1 = y1, f.m_pickX2 = x2, f.m_pickY2 = y2;
  f.m_pickX3 = x3, f.m_pickY3 = y3, f.m_pickX4 = x4, f.m_pickY4 = y4;
  const std::int32_t copyEnd = std::min(f.Capacity(), static_cast<std::int32_t>(len));
  // Points keep their index in the copy, so m_start and m_end mean the same in both arrays. CA and
  // CC are copied from 0, since the fit of a step may need points before the visible range.
  const std::int32_t copyFrom = (t == kTechCa || t == kTechCc) ? 0 : first;
  std::copy(d.m_dataX.data() + copyFrom, d.m_dataX.data() + copyEnd, f.m_x + copyFrom);
  std::copy(d.m_dataY.data() + copyFrom, d.m_dataY.data() + copyEnd, f.m_y + copyFrom);
  if (!f.FitPeak()) {
    m_bMouseInPlot = 0;
    return 0;
  }
  m_fResult[0] = f.m_slope, m_fResult[1] = f.m_intercept, m_fResult[2] = f.m_correlation;
  const float* x = f.m_x;
  const float* y = f.m_y;
  // Indices from the fit pass through this clamp, so one outside the buffer reads an end point
  // instead of foreign memory.
  auto at = [&](std::int32_t i) { return std::clamp(i, 0, f.Capacity() - 1); };
  if (t == kTechTafel) {
    const float xw = x[at(f.m_pickIndex4)];
    SetFitLineSegment(xw, x[at(f.m_pickIndex1)], x[at(f.m_pickIndex2)]);
    // For Tafel the intercept slot is replaced by the line's value at xw. With slope 8, intercept
    // -5 and xw = 0.2 it becomes 1.6 - 5 = -3.4.
    m_fResult[1] = xw * f.m_slope + f.m_intercept;
    return 1;
  }
  if (t == kTechCa || t == kTechCc) {
    SetFitLineSegment(0.0f, x[at(f.m_pickIndex1)], x[at(f.m_pickIndex2)]);
    return 1;
  }
  const std::int32_t ip = at(f.m_peakIndex);
  if (pl.peakShape == kPeakGaussian) m_fResult[5] = std::fabs(x[at(f.m_halfLeftIndex)] - x[at(f.m_halfRightIndex)]);
  if (pl.peakShape == kPeakGaussian || pl.peakShape == kPeakDiffusive) {
    m_fResult[3] = x[ip], m_fResult[4] = x[at(f.m_halfLeftIndex)];
    m_fResult[6] = f.m_height, m_fResult[7] = f.m_area;
    // Without a height there is no line to draw, and ManualButtonUp takes a zero in slot 6 as no
    // result. Otherwise the line runs upright from the baseline under the peak to the peak itself.
    if (f.m_height != 0.0f) {
      StoreFitLinePoint(x[ip], y[ip] - f.m_height, 0);
      StoreFitLinePoint(x[ip], y[ip], 1);
    }
  } else if (pl.peakShape == kPeakSigmoidal) {
    m_fResult[3] = x[ip], m_fResult[6] = f.m_height;
    if (f.m_height != 0.0f) {
      StoreFitLinePoint(x[ip], f.m_waveLowerValue, 0);
      StoreFitLinePoint(x[ip], f.m_waveLowerValue + f.m_height, 1);
    }
  }
  return 1;
}

// Ends one mark line, counts it and runs the fit as soon as the technique has the lines it needs.
// The point is already clamped to the plot box by OnLButtonUp.
void CEcView::ManualButtonUp(Point l) {
  CEcDoc& d = *GetDocument();
  const auto& pl = d.m_plotted;
  const int t = pl.technique;
  m_bTracking = 0;
  if (m_nMarkLines == 0) {
    m_ptLine1End = l;
    // Toggles off the line that the last move left at m_ptMarker, before the final one is drawn. A
    // refused vertical line returns ahead of the count, so the same line can be drawn again.
    XorLine(m_ptMarker, m_ptLine1Start);
    if (l.x == m_ptLine1Start.x) return;  // vertical lines are refused
    XorLine(l, m_ptLine1Start);
  } else {
    m_ptLine2End = l;
    // The second Tafel mark is a point and not a line; OnMouseMove draws nothing for it, so there
    // is nothing to toggle off.
    if (t != kTechTafel) {
      XorLine(m_ptMarker, m_ptLine2Start);
      if (l.x == m_ptLine2Start.x) return;
      XorLine(l, m_ptLine2Start);
    }
  }
  ++m_nMarkLines;
  // Picks the line to draw by the count as it stands after the fit, so it must be called after
  // FitManualResult.
  auto peakLine = [&] {
    if (m_nMarkLines == 2) XorLine(m_ptLine2End, m_ptLine2Start);
    else if (m_nMarkLines == 3) XorLine(m_ptLine3End, m_ptLine3Start);
  };
  auto E3 = [&](float v) { return FormatExp(v, 3); };
  auto F3 = [&](const char* fmt, float v) { return platform::Format(fmt, static_cast<double>(v)); };
  if (t == kTechTafel || t == kTechCa || t == kTechCc) {
    if (t == kTechTafel) {
      if (m_nMarkLines < 2) return;
      // Tafel needs a line and a point. Going back to 1 gives it the count that CA and CC have
      // after their single line, so the code below can treat the three alike.
      m_nMarkLines = 1;
    }
    // State 1 makes the next button press clear the marks and start a new set. It is set before
    // the fit, so a failed fit starts afresh too.
    m_nMarkState = 1;
    if (!FitManualResult()) return;
    if (m_nMarkLines == 2) XorLine(m_ptLine2End, m_ptLine2Start);
    ManualTextBlock({{"Slp = " + FormatExp(m_fResult[0], 4), 1.0f},
                     {"Int = " + FormatExp(m_fResult[1], 4), 1.0f},
                     {platform::Format("Cor = %.5f", static_cast<double>(m_fResult[2])), 1.5f}},
                    0.0f);
    return;
  }
  std::vector<std::pair<std::string, float>> lines;
  const bool anyOption = g_reportPeakPotential || g_reportPeakCurrent || g_reportPeakArea;
  if (t == kTechIt || t == kTechDpa || t == kTechTpa || t == kTechDdpa || t == kTechIpad) {
    m_nMarkState = 1;
    if (!FitManualResult() || m_fResult[6] == 0.0f) return;
    peakLine();
    // With a potential increment the X axis of TPA is a potential, so the labels change from
    // seconds to volts.
    const bool tpaPotential = t == kTechTpa && d.m_snapshot.m_incrE != 0.0f;
    if (m_nMarkLines == 2) {
      if (g_reportPeakPotential) lines.push_back({F3(tpaPotential ? "Ep = %.3fV" : "tp = %.3fs", m_fResult[3]), 1});
      if (g_reportPeakCurrent) lines.push_back({"ip = " + E3(m_fResult[6]) + "A", 1});
      if (g_reportPeakArea && pl.peakShape == kPeakGaussian) lines.push_back({"Ap = " + E3(m_fResult[7]) + "C", 1});
      if (g_reportHalfPeak && pl.peakShape == kPeakGaussian)
        lines.push_back({F3(tpaPotential ? "Hpw = %.3fV" : "Hpw = %.3fs", m_fResult[5]), 1});
    }
    const bool any4 = anyOption || g_reportHalfPeak;
    ManualTextBlock(lines, any4 ? 0.5f : 0.0f);
    return;
  }
  // This return leaves m_nMarkState at 0, which keeps the first line on the plot when the button
  // is pressed for the second.
  if (pl.peakShape == kPeakSigmoidal && m_nMarkLines < 2) return;  // a wave needs two lines
  m_nMarkState = 1;
  if (!FitManualResult() || m_fResult[6] == 0.0f) return;
  peakLine();
  if (m_nMarkLines == 2) {
    if (g_reportPeakPotential) lines.push_back({F3("Ep = %.3fV", m_fResult[3]), 1});
    if (g_reportHalfPeak) lines.push_back({F3("Eh = %.3fV", m_fResult[4]), 1});
    if (g_reportPeakCurrent) lines.push_back({"ip = " + E3(m_fResult[6]) + (t == kTechPsa ? "s/V" : "A"), 1});
    if (g_reportPeakArea && (pl.peakShape == kPeakGaussian || pl.peakShape == kPeakDiffusive)) {
      std::string unit = "VA";
      if (t == kTechCv || t == kTechLsv) {
        // The area under current against potential is in VA; dividing by the scan rate turns it
        // into charge. For example, 2e-6 VA at 0.1 V/s is 2e-5 C.
        if (d.m_snapshot.m_scanRate != 0.0f) m_fResult[7] /= d.m_snapshot.m_scanRate;
        unit = "C";
      } else if (t == kTechStep) {
        unit = "C";
      } else if (t == kTechPsa) {
        unit = "s";
      }
      lines.push_back({(pl.peakShape == kPeakGaussian ? "Ap = " : "Ah = ") + E3(m_fResult[7]) + unit, 1});
    }
  } else if (m_nMarkLines == 3) {
    if (g_reportPeakPotential) lines.push_back({F3("Ew = %.3fV", m_fResult[3]), 1});
    if (g_reportPeakCurrent) lines.push_back({"iw = " + E3(m_fResult[6]) + "A", 1});
  }
  ManualTextBlock(lines, anyOption ? 0.5f : 0.0f);
}

// Finds the circle through the three clicks. Subtracting the circle equation of point 1 from those
// of points 2 and 3 leaves two linear equations, A*x0 + B*y0 = C and D*x0 + E*y0 = F. For (0,0),
// (1,1) and (2,0) the determinant is -8, the centre (1,0) and the radius 1. Slots 10 to 15 of
// m_fManual receive centre, radius, both X axis crossings and the top.
bool CEcView::FitCircleToMarks() {
  const float x1 = PixelToDataX(m_ptLine2End.x), y1 = PixelToDataY(m_ptLine2End.y);
  const float x2 = PixelToDataX(m_ptLine3Start.x), y2 = PixelToDataY(m_ptLine3Start.y);
  const float x3 = PixelToDataX(m_ptLine3End.x), y3 = PixelToDataY(m_ptLine3End.y);
  const float A = 2 * x2 - 2 * x1, B = 2 * y2 - 2 * y1, C = x2 * x2 - x1 * x1 + y2 * y2 - y1 * y1;
  const float D = 2 * x3 - 2 * x1, E = 2 * y3 - 2 * y1, F = x3 * x3 - x1 * x1 + y3 * y3 - y1 * y1;
  // Solved by determinants: the same centre as eliminating x first, without dividing by A.
  const double det = static_cast<double>(A) * E - static_cast<double>(B) * D;
  // The limit grows with the coefficients, so the test for a straight line doesn't depend on the
  // axis units. Two equal points make both sides zero and are refused, and the negated comparison
  // catches NaN as well.
  const double scale = (std::fabs(static_cast<double>(A)) + std::fabs(static_cast<double>(B))) *
                       (std::fabs(static_cast<double>(D)) + std::fabs(static_cast<double>(E)));
  if (!(std::fabs(det) > 1e-6 * scale) || !std::isfinite(det)) {
    platform::host().Beep(platform::BeepKind::Default);
    platform::MessageBox("The three points lie on a straight line: no circle can be drawn through them.", "Error",
                         platform::Buttons::Ok, platform::Icon::Warning);
    return false;
  }
  const float y0 = static_cast<float>((static_cast<double>(A) * F - static_cast<double>(C) * D) / det);
  const float x0 = static_cast<float>((static_cast<double>(C) * E - static_cast<double>(B) * F) / det);
  const float r = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
  m_fManual[10] = x0, m_fManual[11] = y0, m_fManual[12] = r, m_fManual[15] = y0 + r;
  // The circle meets the X axis only if zero lies between its bottom and its top. With r = 5 and
  // y0 = -3 the half chord is 4, so it crosses at x0 - 4 and x0 + 4; without a crossing both slots
  // are 0.
  if (y0 - r <= 0 && 0 <= y0 + r) {
    const float h = std::sqrt(std::max(0.0f, r * r - y0 * y0));
    m_fManual[13] = x0 - h, m_fManual[14] = x0 + h;
  } else {
    m_fManual[13] = m_fManual[14] = 0;
  }
  return true;
}

// Collects one click per call and draws the circle on the third. The first two calls only store
// their point and leave a cross.
void CEcView::CircleButtonUp(Point l) {
  CEcDoc& d = *GetDocument();
  m_bTracking = 0;
  Point& slot = m_nMarkCount == 0 ? m_ptLine2End : m_nMarkCount == 1 ? m_ptLine3Start : m_ptLine3End;
  slot = l;
  m_overlay.push_back({OverlayMark::Cross, l, {}, {}, {}});
  UpdateOverlay();
  if (++m_nMarkCount < 3) return;
  // Reset before the fit, so the next click begins a new circle whether this one succeeds or not.
  // Only the crosses are removed, and earlier arcs and texts stay.
  m_nMarkCount = 0;
  m_overlay.erase(std::remove_if(m_overlay.begin(), m_overlay.end(),
                                 [](const OverlayMark& m) { return m.kind == OverlayMark::Cross; }),
                  m_overlay.end());
  if (!FitCircleToMarks()) {
    UpdateOverlay();
    return;
  }
  const float x0 = m_fManual[10], y0 = m_fManual[11], r = m_fManual[12];
  // The visible part: within the frozen X range (else the visible one) and above the x axis.
  const float xs = d.m_xFreeze ? d.m_plotXMin : m_fXMin, xe = d.m_xFreeze ? d.m_plotXMax : m_fXMax;
  const float ye = d.m_yFreeze ? d.m_plotYMax : m_fYMax;
  OverlayMark arc{OverlayMark::Polyline, {}, {}, {}, {}};
  // Steps round the circle by one degree and cuts it wherever a point is hidden, so that no
  // straight chord bridges the gap. Runs of a single point are dropped.
  for (int k = 0; k < 360; ++k) {
    const float a = static_cast<float>(k) / 360.0f * 3.1415926f * 2.0f;
    const float x = r * std::cos(a) + x0, y = r * std::sin(a) + y0;
    const bool visible = xs <= x && x <= xe && 0 <= y && y <= ye;
    if (!visible) {
      if (arc.pts.size() > 1) m_overlay.push_back(arc);
      arc.pts.clear();
      continue;
    }
    arc.pts.push_back({DataToPixelX(x), DataToPixelY(y)});
  }
  // A run still open when the loop ends has not been stored yet.
  if (arc.pts.size() > 1) m_overlay.push_back(arc);
  auto F = [](const char* fmt, float v) { return platform::Format(fmt, static_cast<double>(v)); };
  ManualTextBlock({{platform::Format("Xorg=%.3f  Yorg=%.3f ", static_cast<double>(x0), static_cast<double>(y0)), 1},
                   {F("Diameter = %.3f  ", 2 * r), 1},
                   {F("Xleft = %.3f  ", m_fManual[13]), 1},
                   {F("Xright = %.3f  ", m_fManual[14]), 1},
                   {F("Ymax = %.3f  ", m_fManual[15]), 2}},
                  0.0f);
}

// Subtracts the baseline through the two points that OnLButtonUp left in m_fManual: slots 2 and 3
// hold their X, 6 and 7 their Y. The corrected Y values replace the plotted ones in place, so a
// second call works on data already corrected.
void CEcView::ApplyManualBaseline(int sloped) {
  CEcDoc& d = *GetDocument();
  const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_dataX.size(), d.m_dataY.size()));
  const std::int32_t first = static_cast<std::int32_t>(std::clamp<std::int64_t>(d.m_plotRangeStart, 0, len));
  const std::int32_t end = static_cast<std::int32_t>(std::clamp<std::int64_t>(d.m_plotRangeEnd, first, len));
  if (end <= first) return;
  CPeakFit f(end);
  if (!f.Ok()) return;
  f.m_technique = d.m_plotted.technique;
  f.m_segmentPoints = d.m_plotPointCount;
  f.m_start = first, f.m_end = end;
  f.m_polarity = d.m_snapshot.m_initPolarity;
  f.m_pickX1 = m_fManual[2], f.m_pickY1 = m_fManual[6], f.m_pickX2 = m_fManual[3], f.m_pickY2 = m_fManual[7];
  // Only the visible points are copied, at their own indices, and only they are written back, so
  // the rest of the curve keeps its values.
  std::copy(d.m_dataX.data() + first, d.m_dataX.data() + end, f.m_x + first);
  std::copy(d.m_dataY.data() + first, d.m_dataY.data() + end, f.m_y + first);
  if (sloped) f.SubtractLineBaseline();
  else f.SubtractLevel();
  std::copy(f.m_y + first, f.m_y + end, d.m_dataY.data() + first);
  if (d.m_baselineOverride) {
    // The work array can be shorter than the plotted one, so its end is limited separately. Only
    // in this branch is the data state set to unsaved and the history flag raised.
    const std::int32_t rawEnd = static_cast<std::int32_t>(std::min<std::int64_t>(end, d.m_workY.size()));
    if (rawEnd > first) std::copy(f.m_y + first, f.m_y + rawEnd, d.m_workY.data() + first);
    d.SetDataState("Baseline Corr Unsaved");
    d.SetHistoryFlag(&ExperimentParams::m_procBaseline);
  }
}
