// The CV fit's progress on the view's canvas: measured and fitted curves, the
// fitting range, the error and the time; the message pump of the fit; and the two
// text functions that shorten formatted numbers.
#include <algorithm>
#include <cmath>

#include "cvsim/cvfit.h"
#include "platform/text.h"
#include "platform/ui.h"

using platform::DrawContext;

namespace {

// Vertical limits of the simulated curve, in logical units. ScreenY puts the y origin at 2000, so
// the band starts just above it. DrawCurves clamps the simulated curve to these limits and counts
// the samples that pass them.
constexpr int kBandLow = 2010, kBandHigh = 9490;
constexpr platform::Color kRed = platform::Rgb(255, 0, 0);
constexpr platform::Color kLightBlue = platform::Rgb(127, 127, 255);
constexpr platform::Color kWhite = platform::Rgb(255, 255, 255);

// Not a number gives 0, and the clamp keeps the conversion to int defined. The bound of 2.0e9 also
// leaves room for the 2000 that ScreenX and ScreenY add afterwards without passing the int range.
int Trunc(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

// The fit's font for the length of a drawing; the previous font comes back.
class PointFont {
 public:
  // The font is sized from the mapping in force at this moment, so the mapping must be set before
  // the object is built.
  explicit PointFont(DrawContext& dc) : dc_(dc), before_(dc.SetFont(CCvFitEngine::TextFont(dc))) {}
  ~PointFont() { dc_.SetFont(before_); }

 private:
  DrawContext& dc_;
  platform::Font before_;
};

}  // namespace

platform::Font CCvFitEngine::TextFont(const DrawContext& dc) {
  // 10-point Arial in the logical units of the mapping in force.
  const platform::Mapping& m = dc.GetMapping();
  // Logical units per device pixel, vertically. The extents may have opposite signs, hence the
  // absolute value; a zero viewport extent falls back to 1. With a window extent of 10000 over 500
  // pixels at 96 dpi, 13.33 pixels times 20 gives a height of -266.
  const double ext = m.viewportExt.cy != 0 ? std::fabs(static_cast<double>(m.windowExt.cy) / m.viewportExt.cy) : 1.0;
  platform::Font f;
  f.face = "Arial";
  f.height = -std::max(1, static_cast<int>(10.0 * dc.DotsPerInch() / 72.0 * ext));
  return f;
}

// The opaque background and the trailing blanks let a new text cover an older, longer one at the
// same place. An error of 1.234e-05 appears as 1.234e-5 after TrimExponent.
void CCvFitEngine::DrawErrorText(DrawContext* dc, double error) {
  if (!dc) return;
  PointFont font(*dc);
  const unsigned align = dc->SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  const platform::Color color = dc->SetTextColor(m_textColor);
  const bool opaque = dc->SetBkOpaque(true);
  std::string t = platform::Format("FitError=%6.4g   ", error);
  TrimExponent(t);
  dc->TextOut(0, 1350, t);
  dc->SetBkOpaque(opaque);
  dc->SetTextColor(color);
  dc->SetTextAlign(align);
}

int CCvFitEngine::ScreenX(double e) const { return Trunc((e - m_xOrigin) * m_xScale) + 2000; }
int CCvFitEngine::ScreenY(double i) const { return Trunc((i - m_yOrigin) * m_yScale) + 2000; }

// The order of painting matters: the previous simulated curve is overdrawn in the background
// colour, then the measured curve is drawn, which repairs the strokes just damaged, then the new
// simulated curve and finally the fitting range. m_lastY carries the simulated curve from one call
// to the next.
void CCvFitEngine::DrawCurves(DrawContext* dc) {
  if (!dc || m_N < 1) return;
  const int N = m_N, step = std::max(1, m_step);
  int above = 0, below = 0;
  for (int p = step; p < N; p += step) {
    const int y = ScreenY(m_sim[p]);
    // A simulated value of exactly zero counts on both sides, so a curve with many zeros is held
    // back as well.
    if (m_sim[p] == 0.0f || y > kBandHigh) ++above;
    if (m_sim[p] == 0.0f || y < kBandLow) ++below;
  }
  // A quarter of the samples visited: N = 1000 and a step of 2 give 125. With more than that
  // beyond either limit, the earlier simulated curve stays on the canvas and m_lastY keeps
  // describing it.
  const int limit = N / 4 / step;
  const bool drawNew = above <= limit && below <= limit;
  const platform::Pen before = dc->CurrentPen();
  // True when both ends lie on or past the same limit. Such a segment would become a flat line
  // along the edge of the band, so the pen is moved instead.
  auto beyond = [](int a, int b) { return (a >= kBandHigh && b >= kBandHigh) || (a <= kBandLow && b <= kBandLow); };
  if (drawNew) {
    dc->SetPen({platform::PenStyle::Solid, 2, dc->BkColor()});
    dc->MoveTo(m_sx[0], m_lastY[0]);
    for (int p = step; p < N; p += step) {
      if (m_sign[p - 1] == m_sign[p] && !beyond(m_lastY[p - step], m_lastY[p])) dc->LineTo(m_sx[p], m_lastY[p]);
      else dc->MoveTo(m_sx[p], m_lastY[p]);
    }
  }
  dc->SetPen({platform::PenStyle::Solid, 2, kRed});
  dc->MoveTo(m_sx[0], m_sy[0]);
  for (int p = step; p < N; p += step) {
    // Where m_sign changes between two samples the pen is lifted, so the two branches are not
    // joined by a line.
    if (m_sign[p - step] == m_sign[p]) dc->LineTo(m_sx[p], m_sy[p]);
    else dc->MoveTo(m_sx[p], m_sy[p]);
  }
  if (drawNew) {
    dc->SetPen({platform::PenStyle::Solid, 2, m_textColor});
    m_lastY[0] = std::clamp(ScreenY(m_sim[0]), kBandLow, kBandHigh);
    dc->MoveTo(m_sx[0], m_lastY[0]);
    for (int p = step; p < N; p += step) {
      const int raw = ScreenY(m_sim[p]);
      // The clamped value is stored, not the raw one, because the next call erases the curve by
      // drawing through these same points.
      m_lastY[p] = std::clamp(raw, kBandLow, kBandHigh);
      if (m_sign[p - step] == m_sign[p] && !beyond(m_lastY[p - step], m_lastY[p])) dc->LineTo(m_sx[p], m_lastY[p]);
      else dc->MoveTo(m_sx[p], m_lastY[p]);
    }
  }
  dc->SetPen(before);
  DrawFitRange(dc);
}

namespace {

// Strict at both ends, and the limits may come in either order: 0.5 and -0.2 with a margin of
// 0.002 accept values between -0.198 and 0.498.
bool Inside(double e, double a, double b, double margin) {
  return e > std::min(a, b) + margin && e < std::max(a, b) - margin;
}

}  // namespace

void CCvFitEngine::DrawFitRange(DrawContext* dc) {
  if (!dc) return;
  const platform::Pen before = dc->SetPen({platform::PenStyle::DashDotDot, 4, kLightBlue});
  for (float e : {m_fitLowDrawn, m_fitHighDrawn}) {
    // A mark is drawn where it lies inside the plot by more than two sample intervals.
    if (!Inside(e, m_xOrigin, m_xEnd, 2.0 * m_dE)) continue;
    const int x0 = ScreenX(e);
    // One mark consists of three vertical strokes side by side; EraseFitRange repeats the same
    // offsets.
    for (int dx : {0, 4, 12}) {
      dc->MoveTo(x0 + dx, 2000);
      dc->LineTo(x0 + dx, 9400);
    }
  }
  dc->SetPen(before);
  PointFont font(*dc);
  const unsigned align = dc->SetTextAlign(platform::kAlignCenter | platform::kAlignTop);
  const platform::Color color = dc->SetTextColor(kLightBlue);
  for (float e : {m_fitLowDrawn, m_fitHighDrawn}) {
    if (!Inside(e, m_xOrigin, m_xEnd, 2.0 * m_dE)) continue;
    std::string t = platform::Format("%.3f", static_cast<double>(e));
    TrimTrailingZeros(t);
    dc->TextOut(ScreenX(e), 10050, t + "V");
  }
  dc->SetTextColor(color);
  dc->SetTextAlign(align);
}

// Draws the previous marks and labels again in white. Pen style and width, offsets, font,
// alignment and number format must match DrawFitRange, or remains of the old marks stay visible;
// change both methods together.
void CCvFitEngine::EraseFitRange(DrawContext* dc) {
  if (!dc) return;
  const platform::Pen before = dc->SetPen({platform::PenStyle::DashDotDot, 4, kWhite});
  PointFont font(*dc);
  const unsigned align = dc->SetTextAlign(platform::kAlignCenter | platform::kAlignTop);
  const platform::Color color = dc->SetTextColor(kWhite);
  for (float e : {m_fitLowPrev, m_fitHighPrev}) {
    if (!Inside(e, m_xOrigin, m_xEnd, 2.0 * m_dE)) continue;
    const int x0 = ScreenX(e);
    for (int dx : {0, 4, 12}) {
      dc->MoveTo(x0 + dx, 2000);
      dc->LineTo(x0 + dx, 9400);
    }
    std::string t = platform::Format("%.3f", static_cast<double>(e));
    TrimTrailingZeros(t);
    dc->TextOut(x0, 10050, t + "V");
  }
  dc->SetTextColor(color);
  dc->SetTextAlign(align);
  dc->SetPen(before);
}

void CCvFitEngine::DrawProgress(DrawContext* dc, std::int32_t iteration) {
  // This cap comes before the early return, so a call with no canvas or with iteration 0 still
  // applies it.
  if (m_bestError > 1e20) {
    m_lastDrawnError = m_bestError = 1e20;
    m_bestError -= 1e-9;
  }
  if (iteration <= 0 || !dc) return;
  const bool improved = m_lastDrawnError - m_bestError >= 1e-9 && m_bestError < 1e25;
  // An iteration above the limit forces a redraw even without progress; PumpMessages uses this
  // after a resize. Otherwise the error must have dropped by at least 1e-9 since the last drawing.
  if (iteration < m_iterLimit + 1 && !improved) return;
  if (improved) m_lastDrawnError = m_bestError;
  DrawErrorText(dc, m_bestError);
  DrawElapsedTime(dc, true);
  DrawCurves(dc);
}

void CCvFitEngine::DrawElapsedTime(DrawContext* dc, bool update) {
  // The time is taken even when there is no canvas; with update false the last measured time is
  // shown again.
  if (update) m_elapsed = platform::TickCount() - m_startTick;
  if (!dc) return;
  std::uint32_t s = m_elapsed / 1000;
  // 3725000 ms are 3725 s, which gives h = 1, m = 2 and a rest of 5, shown as 01:02:05.
  const std::uint32_t h = s / 3600, m = (s - 3600 * h) / 60;
  s = s - 3600 * h - 60 * m;
  PointFont font(*dc);
  const unsigned align = dc->SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  const platform::Color color = dc->SetTextColor(m_textColor);
  dc->TextOut(10, 900, platform::Format("Time = %2.2u:%2.2u:%2.2u    ", h, m, s));
  dc->SetTextColor(color);
  dc->SetTextAlign(align);
}

// Handling messages can change the view size and the stop request while the fit is inside this
// call, so both are read after the pump. A stop returns before the costlier evaluation and redraw.
std::int32_t CCvFitEngine::PumpMessages(DrawContext* dc) {
  if (!dc) return m_stopRequested;
  platform::PumpDuringWork();
  if (m_stopRequested) return m_stopRequested;
  if (m_viewW != m_seenW || m_viewH != m_seenH) {
    // The first size met is merely recorded; a redraw needs an earlier size to differ from.
    if (m_seenW != 0 || m_seenH != 0) {
      platform::Mapping m = dc->GetMapping();
      m.viewportOrg = {0, m_viewH};
      // The origin sits at the bottom edge and the vertical extent is negative, which turns the y
      // axis around. A view of 1000 by 600 with a header gets extents of 800 and -570.
      m.viewportExt = {static_cast<int>(m_viewW * 0.8), m_header ? -static_cast<int>(m_viewH * 0.95) : -m_viewH};
      dc->SetMapping(m);
      m_bestError = Evaluate(m_B, true);
      DrawProgress(dc, m_iterLimit + 1);
    }
    m_seenW = m_viewW, m_seenH = m_viewH;
  }
  return m_stopRequested;
}

void CCvFitEngine::TrimExponent(std::string& text) {
  if (text.size() <= 1) return;
  // Starts at 2 because the test looks two characters back. After a removal the index stays, so
  // the character that moves up is tested too: in e+05 first the plus and then the zero go,
  // leaving e5.
  for (size_t i = 2; i < text.size() && i < 100;) {
    const char c = text[i];
    if (c == 'e' || c == '-') {
      ++i;
      continue;
    }
    const bool remove = (text[i - 2] == 'e' && text[i - 1] == '-' && c == '0') ||
                        (text[i - 1] == 'e' && (c == '+' || c == '0'));
    if (remove) text.erase(i, 1);
    else ++i;
  }
  // An exponent of +00 has lost its sign and digits by now, so 1e+00 has become 1e and the lone e
  // is dropped here.
  if (!text.empty() && (text.back() == 'e' || text.back() == '-' || text.back() == '+')) text.pop_back();
}

// Removes at most one character per call: 0.250 becomes 0.25 and 0.500 becomes 0.50. Text without
// a decimal point is left alone, so 100 keeps its zeros.
void CCvFitEngine::TrimTrailingZeros(std::string& text) {
  if (text.size() <= 1) return;
  if (text.find('.') == std::string::npos || text.find('.') >= 30) return;
  if (text.back() == '.' || text.back() == '0') text.pop_back();
}
