// SECM colour images: layout with distance labels and colour bar, cells, and
// the six colour scales.
#include <algorithm>
#include <cmath>

#include "base/plotkind.h"
#include "base/techmodes.h"
#include "graph/graphdraw.h"
#include "platform/text.h"

using platform::Format;

namespace {
// Converting an out-of-range or NaN double to int is undefined in C++, so both ends are pinned to
// the int limits and NaN becomes 0.
int TruncInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}
}  // namespace

// Turns a scale position, 0 to 1279 from bottom to top, into m_crCell, which the pen and brush
// helpers read afterwards. Both the colour bar and the cells go through here, so they match.
void CGraphDraw::LookupScaleColor(int k) {
  int r = 0, g = 0, b = 0;
  // Rescales the position to 0 to 399 for the two-colour, red, green and blue scales; 640 becomes
  // 200.
  const int s = TruncInt(k / 3.2);
  switch (m_nColorScale) {
    case kScaleMultiColor:
      // Five ramps of 256 steps move one component at a time: position 320 falls in the second and
      // gives red 191, green 255, blue 0.
      if (k >= 0 && k <= 255) { r = 255; g = k; b = 0; }
      else if (k >= 256 && k <= 511) { r = 511 - k; g = 255; b = 0; }
      else if (k >= 512 && k <= 767) { r = 0; g = 255; b = k - 512; }
      else if (k >= 768 && k <= 1023) { r = 0; g = 1023 - k; b = 255; }
      else if (k >= 1024 && k <= 1279) { r = k - 1024; g = 0; b = 255; }
      else return;  // outside the scale: the last colour stands
      break;
    case kScaleTwoColor:
      // Each piece starts near where the previous one ends, so the bar shows no jump: s = 170
      // gives (150, 255, 150) and s = 171 gives (151, 255, 150). Move a breakpoint together with
      // the offsets beside it.
      if (s <= 120) { r = 0; g = s + 135; b = 0; }
      else if (s <= 170) { int v = (s - 120) * 150 / 50; r = v; g = 255; b = v; }
      else if (s <= 220) { r = (s - 170) * 54 / 50 + 150; g = 255; b = 150; }
      else if (s <= 260) { r = (s - 220) + 204; g = 255; b = 150; }
      else if (s <= 290) { r = (s - 260) * 11 / 30 + 244; g = 255 - (s - 260) * 18 / 30; b = 150; }
      else { int t = s - 290; r = 255 - 64 * t / 110; g = 237 - 88 * t / 110; b = 150 - 150 * t / 110; }
      break;
    // Starts at 55 instead of black; position 640 gives 100 + 55 = 155.
    case kScaleGrey: r = g = b = TruncInt(k / 6.395) + 55; break;
    // Up to s = 145 the main component climbs from 110 to 255; beyond that it stays full and the
    // other two rise together, fading the colour towards white.
    case kScaleRed: if (s > 145) { r = 255; g = b = s - 145; } else { r = s + 110; g = b = 0; } break;
    case kScaleGreen: if (s > 145) { g = 255; r = b = s - 145; } else { g = s + 110; r = b = 0; } break;
    case kScaleBlue: if (s > 145) { b = 255; r = g = s - 145; } else { b = s + 110; r = g = 0; } break;
    default: return;
  }
  m_crCell = platform::Rgb(r & 0xFF, g & 0xFF, b & 0xFF);
}

// Takes its colour from m_crCell, so set that first.
void CGraphDraw::SelectCellPen(DC& dc) {
  m_penCell = platform::Pen{platform::PenStyle::Solid, 1, m_crCell};
  dc.SetPen(m_penCell);
}

// Also works from m_crCell, and overwrites m_brushCurve with the cell's brush.
void CGraphDraw::SelectCellBrush(DC& dc) {
  m_brushCurve = platform::Brush{platform::BrushStyle::Solid, m_crCell};
  dc.SetBrush(m_brushCurve);
  dc.SetPolyFillMode(platform::FillMode::Winding);
}

// Leaves its result in m_szNumber, so each label has to be used before the next call replaces it.
void CGraphDraw::DistanceLabel(float v) {
  std::string n = FormatNumber(v);
  m_szNumber = n + (g_orientalWindows ? " um" : " \xC2\xB5m");
}

// Fixes the image box in m_nBoxLeft, m_nBoxRight, m_nBoxBottom and m_nBoxTop, which PlotSecmCell
// relies on; it therefore has to run before any cell is drawn.
void CGraphDraw::DrawSecmImageAxes(DC& dc) {
  m_line.valid = false;
  m_havePrevSymbol = false;
  dc.SetPen(m_penTick);
  for (int k = 0; k <= 4; ++k) {
    int y = 2000 + k * 7000 / 4;
    dc.MoveTo(1300, y);
    dc.LineTo(1400, y);
  }
  const int cx = std::max(1, m_cxViewport), cy = std::max(1, m_cyViewport);
  double xr = static_cast<double>(m_fXMax) - m_fXMin, yr = static_cast<double>(m_fYMax) - m_fYMin;
  // The page is 10000 units wide and high whatever the viewport's shape, so the ratio of the
  // ranges is corrected by cx / cy. An area of 100 by 50 in an 800 by 600 viewport gives r =
  // 0.667, a box 7000 by 4666 units, which is 560 by about 280 pixels.
  double r = std::fabs(cx * yr / (xr * cy));
  if (!std::isfinite(r) || r <= 0) r = 1.0;  // an area without width or height is drawn square
  if (r <= 1) {
    int hgt = TruncInt(7000 * r);
    m_nBoxLeft = 2000;
    m_nBoxRight = 9000;
    m_nBoxBottom = 5500 - hgt / 2;
    m_nBoxTop = 5500 + hgt / 2;
  } else {
    m_nBoxBottom = 2000;
    m_nBoxTop = 9000;
    m_nBoxLeft = 2000;
    m_nBoxRight = 2000 + TruncInt(7000 / r);
  }
  const int left = m_nBoxLeft, right = m_nBoxRight, bottom = m_nBoxBottom, top = m_nBoxTop;
  // Makes the downward ticks as long in pixels as the 100-unit sideways ones: 133 units at 800 by
  // 600, about 8 pixels each.
  int down = cx * 100 / cy;
  dc.MoveTo(left, bottom);
  dc.LineTo(left, bottom - down);
  dc.MoveTo(right, bottom);
  dc.LineTo(right, bottom - down);
  dc.MoveTo(right, bottom);
  dc.LineTo(right + 100, bottom);
  dc.MoveTo(right, top);
  dc.LineTo(right + 100, top);

  RecreateFont(m_fontLabel, m_lfLabel);
  dc.SetFont(m_fontLabel);
  dc.SetTextColor(m_crLabelText);
  dc.SetTextAlign(platform::kAlignCenter | platform::kAlignTop);
  int h = std::abs(dc.TextExtent("0").cy);
  DistanceLabel(m_fXMin);
  dc.TextOut(left, bottom - 220, m_szNumber);
  DistanceLabel(m_fXMax);
  dc.TextOut(right, bottom - 220, m_szNumber);
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  // The Y maximum belongs at the bottom edge and the minimum at the top, matching the direction in
  // which PlotSecmCell places rows.
  DistanceLabel(m_fYMax);
  dc.TextOut(right + 240, bottom + h / 2, m_szNumber);
  DistanceLabel(m_fYMin);
  dc.TextOut(right + 240, top + h / 2, m_szNumber);

  dc.SetTextAlign(platform::kAlignRight | platform::kAlignTop);
  for (int k = 0; k <= 4; ++k) {
    // Five evenly spaced values, level with the ticks drawn above; a range of 1 to 3 is labelled
    // 1, 1.5, 2, 2.5 and 3.
    float v = m_fZMin + (m_fZMax - m_fZMin) * static_cast<float>(k) / 4.0f;
    std::string text;
    switch (m_nScanMode) {
      case kProbeScanCurrent:
        if (m_nScanSignal == 1) {
          DistanceLabel(v);
          text = m_szNumber;
        } else {
          // The sign is flipped in the label alone; colours are still looked up from the unflipped
          // value.
          text = FormatExponent(m_bNegCurrent ? -v : v, 2) + " A";
        }
        break;
      case kProbeScanPotential: text = Format("%.4f V", static_cast<double>(v)); break;
      case kProbeScanHeight: DistanceLabel(v); text = m_szNumber; break;
      case kProbeScanImpedance:
        switch (m_nImpedanceSignal) {
          case plotkind::kSecmLogZ: text = FormatExponent(v, 3) + " Log Z"; break;
          case plotkind::kSecmPhase: text = FormatFixed(v, 2) + " deg"; break;
          default: text = FormatExponent(v, 3) + " ohm"; break;
        }
        break;
      default:  // no quantity of its own: the plain value
        text = FormatNumber(v);
        break;
    }
    dc.TextOut(1200, 2000 + k * 7000 / 4 + h / 2, text);
  }

  m_crCell = platform::Rgb(255, 0, 0);
  SelectCellPen(dc);
  // One pixel is 10000 / cx units, so the red frame lies about one and a half pixels outside the
  // box, clear of the cell area's edge.
  int dx = 15000 / cx, dy = 15000 / cy;
  dc.MoveTo(left - dx, bottom - dy);
  dc.LineTo(left - dx, top + dy);
  dc.LineTo(right + dx, top + dy);
  dc.LineTo(right + dx, bottom - dy);
  dc.LineTo(left - dx, bottom - dy);

  for (int k = 0; k <= 1279; ++k) {
    LookupScaleColor(k);
    SelectCellBrush(dc);
    // Each strip ends on the coordinate where the next begins, so rounding leaves no gaps.
    dc.FillRect({1400, 2000 + 7000 * k / 1275, 1700, 2000 + 7000 * (k + 1) / 1275}, m_crCell);
  }
  ClosingTextSettings(dc);
}

// Paints the cell at grid indices i and j in the colour of v, inside the box left by
// DrawSecmImageAxes.
void CGraphDraw::PlotSecmCell(DC& dc, int i, int j, float v) {
  const int W = m_nBoxRight - m_nBoxLeft, H = m_nBoxTop - m_nBoxBottom;
  const int cx = std::max(1, m_cxViewport), cy = std::max(1, m_cyViewport);
  if (!(m_fCellSize > 0) || !std::isfinite(v)) return;  // no cell grid, or no value to show
  int nx = TruncInt((m_fXMax - m_fXMin) / m_fCellSize);
  int ny = TruncInt((m_fYMax - m_fYMin) / m_fCellSize);
  if (nx < 1 || ny < 1) return;  // the area spans no whole cell
  // Cell size in pixels, rounded up by one, then multiplied by a rounded-up pixel size. With 50
  // columns across 7000 units at 800 pixels, that is 12 pixels of 13 units, 156 against a pitch of
  // 140, so neighbours overlap instead of leaving seams.
  int cw = (cx * W / 10000) / nx + 1;
  int ch = (cy * H / 10000) / ny + 1;
  long long x, y;
  int dx, dy;
  if (m_fXIncrement > 0) {
    // Indices count from the coordinate origin, hence the subtraction of the area's start. The
    // product is widened to 64 bits before it is multiplied by the box width.
    x = m_nBoxLeft + static_cast<long long>(i - TruncInt(m_fXMin / m_fCellSize)) * W / nx;
    dx = 10000 / cx + 1;
  } else {
    // With a negative increment the index grows leftwards: for a maximum of 200 and cells of 10,
    // index -20 starts at the right edge and -19 one pitch further left.
    x = m_nBoxRight - static_cast<long long>(i - TruncInt(-m_fXMax / m_fCellSize)) * W / nx;
    dx = -(10000 / cx + 1);
  }
  if (m_fYIncrement > 0) {
    y = m_nBoxTop - static_cast<long long>(j - TruncInt(m_fYMin / m_fCellSize)) * H / ny;
    dy = -(10000 / cy + 1);
  } else {
    y = m_nBoxBottom + static_cast<long long>(j - TruncInt(-m_fYMax / m_fCellSize)) * H / ny;
    dy = 10000 / cy + 1;
  }
  float zr = m_fZMax - m_fZMin;
  // A flat or non-finite range would make the division meaningless, so it uses position 0.
  // Otherwise a value of 1 in a range of 0 to 4 gives 320.
  int k = (zr != 0.0f && std::isfinite(zr)) ? TruncInt(1280.0 * (v - m_fZMin) / zr) : 0;
  LookupScaleColor(k);
  SelectCellBrush(dc);
  // Keeps far-off cells within int range before the narrowing cast.
  auto clampI = [](long long q) { return static_cast<int>(std::clamp<long long>(q, -1000000000LL, 1000000000LL)); };
  dc.FillRect({clampI(x), clampI(y), clampI(x + static_cast<long long>(cw) * dx), clampI(y + static_cast<long long>(ch) * dy)},
              m_crCell);
}
