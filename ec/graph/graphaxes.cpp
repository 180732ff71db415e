// Axes: range snapping, tick choice, label factors and SI prefixes, the frame,
// ticks, labels, titles and grid; the number formatters.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/techname.h"
#include "graph/graphdraw.h"
#include "platform/text.h"

using platform::Format;

namespace {

// Truncation toward zero that never overflows (NaN gives 0).
int TruncInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// Counts characters by skipping UTF-8 continuation bytes, so a two-byte sign adds one to a label's
// length.
int Utf8Length(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool IsPotentialAxisTechnique(int t) {
  switch (t) {
    case kTechCv:
    case kTechLsv:
    case kTechScv:
    case kTechTafel:
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
    case kTechAcv:
    case kTechShacv:
    case kTechHmv:
    case kTechDnpv:
    case kTechSsf:
    case kTechImpe:
    case kTechSisecm: return true;
    default:
      return false;
  }
}

// Removes up to two leading zeros of the exponent that follows 'e' and its sign.
void TrimExponentZeros(std::string& s) {
  size_t e = s.find_first_of("eE");
  if (e == std::string::npos) return;
  size_t d = e + 1;
  if (d < s.size() && (s[d] == '+' || s[d] == '-')) ++d;
  // The look-ahead keeps the last digit: "1e-05" becomes "1e-5", and "1e+00" becomes "1e+0".
  if (d < s.size() && s[d] == '0' && d + 1 < s.size()) {
    s.erase(d, 1);
    if (d < s.size() && s[d] == '0' && d + 1 < s.size()) s.erase(d, 1);
  }
}

// Lets the formatters replace texts such as "-0.00", where a small negative value was rounded
// away, by a plain "0".
bool ReadsAsZero(const std::string& s) {
  double v = 0;
  return platform::ScanDouble(s, v) && v == 0.0;
}

// Every how many major ticks a label is written so that labels never touch: the largest
// label extent plus a gap fits within that many major spacings.
int LabelStride(int largest, int gap, float majorSpacing) {
  // A label of 900 with a gap of 50 on a major spacing of 400 needs k = 3, since 950 exceeds 800
  // but not 1200. The cap ends the search when the spacing is close to zero.
  int k = 1;
  while (k < 1000 && static_cast<float>(largest + gap) > static_cast<float>(k) * majorSpacing) ++k;
  return k;
}

}  // namespace

// ---------------------------------------------------------------- scales and steps

float CGraphDraw::GetLabelScale(float v, int notation) {
  // Finds the power of ten f that brings |v / f| above 1 and up to 10: 2500 gives 1000 and 0.03
  // gives 0.01. Exactly 10 stays as it is, while exactly 1 is taken as 10 with f = 0.1. The margin
  // in 10.000001 absorbs rounding from repeated division.
  float f = 1.0f;
  if (!std::isfinite(v) || v == 0.0f) return 1.0f;  // no scale to find: labels in data units
  // Bounded: a float spans fewer than 90 decades.
  for (int i = 0; i < 100 && std::fabs(v) > 10.000001f; ++i) {
    v /= 10.0f;
    f *= 10.0f;
  }
  for (int i = 0; i < 100 && std::fabs(v) <= 1.0f; ++i) {
    v *= 10.0f;
    f /= 10.0f;
  }
  // With notation 1 the factor is lowered to a power of 1000, so v / f may reach about 1000. For
  // example, 10000 becomes 1000 and 0.01 becomes 0.001. The 0.001 in the exponent keeps a
  // logarithm just short of a whole number from truncating to the wrong one.
  if (notation == 1 && f > 0) {
    double e = std::log10(static_cast<double>(f));
    if (e < 0) {
      int k = -static_cast<int>(e - 0.001);
      if (k % 3 == 1) f /= 100.0f;
      else if (k % 3 == 2) f /= 10.0f;
    } else {
      int k = static_cast<int>(e + 0.001);
      if (k % 3 == 1) f /= 10.0f;
      else if (k % 3 == 2) f /= 100.0f;
    }
  }
  return f;
}

// Picks the prefix from the larger of the two magnitudes. With 0.0005 the decade is 1e-4, so k = 4
// and (4 + 2) / 3 = 2 selects "u"; with 25000, k = 4 and 4 / 3 = 1 selects "k". A zero, non-finite
// or out-of-range magnitude leaves the earlier prefix in place.
void CGraphDraw::SetSiPrefix(float a, float b) {
  float m = std::max(std::fabs(a), std::fabs(b));
  if (!std::isfinite(m) || m == 0.0f) return;
  float f = GetLabelScale(m, 0);
  double e = std::log10(static_cast<double>(f));
  if (e > -16 && e < 0) {
    int k = -static_cast<int>(e - 0.001);
    static const char* kNeg[6] = {"", "m", "u", "n", "p", "f"};
    if (k == 0) m_strPrefix = "";
    else if (k >= 1 && k <= 15) m_strPrefix = kNeg[(k + 2) / 3];
  } else if (e >= 0 && e < 15) {
    int k = static_cast<int>(e + 0.001);
    static const char* kPos[5] = {"", "k", "M", "G", "T"};
    if (k >= 0 && k <= 14) m_strPrefix = kPos[k / 3];
  }
}

// Returns how many steps reach r and leaves the step itself in m_fTickStep, which callers must
// read before the next call. An r of 2.5 falls in the band up to 3, so the step is 0.3 and 9 steps
// are needed, reaching 2.7.
int CGraphDraw::ChooseTickStep(float r) {
  struct Band {
    float upper;
    float step;
  };
  static const Band kBands[] = {{2, 0.2f},    {3, 0.3f},    {3.5f, 0.4f}, {5, 0.5f},   {12, 1},
                                {20, 2},      {30, 3},      {35, 4},      {50, 5},     {120, 10},
                                {200, 20},    {300, 30},    {350, 40},    {500, 50},   {1200, 100},
                                {2000, 200}};
  auto tol = [](double t) { return t <= 20 ? 1e-8 : (t <= 200 ? 1e-7 : 1e-6); };
  auto above = [&](double threshold) { return r > static_cast<float>(threshold + tol(threshold)); };
  // The negated comparison sends NaN here too, as well as every r up to 1.
  if (!(r == r) || !above(1.0)) {
    m_fTickStep = 0.1f;
    return 10;
  }
  for (const Band& b : kBands) {
    if (above(b.upper)) continue;
    m_fTickStep = b.step;
    // Steps needed to reach r; a multiple within the tolerance counts as reached.
    int n = 1;
    while (n < 100 && above(static_cast<double>(n) * b.step)) ++n;
    return n;
  }
  // Reached only above 2000. Callers that first divide by GetLabelScale stay near 1000 at most,
  // even with notation 1.
  m_fTickStep = 300.0f;
  return 7;
}

// Returns a count of steps that covers v, at least 1 even when v is zero. Candidates go one by one
// to 20, by tens to 200 and then by hundreds, so a quotient of 2.3 gives 3 but one of 25 gives 30.
int CGraphDraw::CountTicks(float v, float step) {
  if (!(step > 0) || !std::isfinite(v)) return 1;
  double q = static_cast<double>(v) / step;
  auto next = [](int k) { return k < 20 ? k + 1 : (k < 200 ? k + 10 : k + 100); };
  for (int k = 1; k < 2000; k = next(k))
    if (!(q > k + 1e-5)) return k;
  return 2000;
}

// Rounds a step up to two significant digits: 1.234 gives k = 1234, then m = 12 with 34 left over,
// hence 1.3. A remainder below 2 counts as rounding noise, so 2.001 stays 2.0 instead of becoming
// 2.1.
float CGraphDraw::RoundStep(float s) {
  if (!std::isfinite(s) || s == 0.0f) return 1.0f;
  float f = 1.0f;
  for (int i = 0; i < 100 && std::fabs(s) > 10.000001f; ++i) {
    s /= 10.0f;
    f *= 10.0f;
  }
  for (int i = 0; i < 100 && std::fabs(s) <= 1.0f; ++i) {
    s *= 10.0f;
    f /= 10.0f;
  }
  int k = static_cast<int>(1000.0f * s + 0.5f);
  int m = k / 100;
  if (k % 100 >= 2) m += 1;
  return (static_cast<float>(m) / 10.0f) * f;
}

// ---------------------------------------------------------------- number formats

const std::string& CGraphDraw::FormatFixed(float v, int n) {
  // The formatters return a reference to m_szNumber, which the next call overwrites; copy the text
  // to keep it longer.
  if (v == 0.0f) {
    m_szNumber = "0";
    return m_szNumber;
  }
  int d = (n >= 0 && n <= 6) ? n : 7;
  m_szNumber = Format("%.*f", d, static_cast<double>(v));
  if (ReadsAsZero(m_szNumber)) m_szNumber = "0";
  return m_szNumber;
}

const std::string& CGraphDraw::FormatExponent(float v, int n) {
  int d = (n >= 0 && n <= 6) ? n : 7;
  m_szNumber = Format("%.*e", d, static_cast<double>(v));
  TrimExponentZeros(m_szNumber);
  return m_szNumber;
}

const std::string& CGraphDraw::FormatNumber(float v) {
  double a = std::fabs(static_cast<double>(v));
  if (!std::isfinite(v)) {
    m_szNumber = Format("%g", static_cast<double>(v));
    return m_szNumber;
  }
  if (a == 0) {
    m_szNumber = "0";
    return m_szNumber;
  }
  // Small and large magnitudes are written with an exponent and shortened: 0.00025 goes from
  // "2.500e-04" to "2.5e-4", and 2000000 ends as "2e+6". Once all three decimals are gone, the
  // point goes as well.
  if (a < 0.001 || a > 1000) {
    std::string s = Format("%.3e", static_cast<double>(v));
    size_t e = s.find('e');
    // Trailing mantissa zeros, then the point when no decimal is left.
    int removed = 0;
    while (removed < 3 && e != std::string::npos && e >= 1 && s[e - 1] == '0') {
      s.erase(e - 1, 1);
      --e;
      ++removed;
    }
    if (removed == 3 && e >= 1 && s[e - 1] == '.') s.erase(e - 1, 1);
    TrimExponentZeros(s);
    m_szNumber = s;
  } else if (std::fabs(static_cast<double>(v) - std::trunc(static_cast<double>(v))) < 0.001) {
    m_szNumber = Format("%.0f", static_cast<double>(v));
  } else {
    // Fewer decimals as the magnitude grows: 0.05 gets five, 5.25 three, 50.5 one and 500.5 none.
    int d = a < 0.01 ? 6 : a < 0.1 ? 5 : a < 1 ? 4 : a < 10 ? 3 : a < 100 ? 1 : 0;
    m_szNumber = Format("%.*f", d, static_cast<double>(v));
    // Without decimals the trailing zeros belong to the number itself, and "500" must keep them.
    if (d > 0)
      while (m_szNumber.size() > 2 && m_szNumber.back() == '0') m_szNumber.pop_back();
  }
  if (ReadsAsZero(m_szNumber)) m_szNumber = "0";
  return m_szNumber;
}

// ---------------------------------------------------------------- axis computation

void CGraphDraw::ComputeAxis(bool isX, AxisState& a) {
  // The ends are references to the members, so this method replaces the stored range by the
  // snapped one. It also sets m_fTickStep and, with notation 1, the prefix.
  float& mn = isX ? m_fXMin : m_fYMin;
  float& mx = isX ? m_fXMax : m_fYMax;
  const int notation = isX ? g_xAxisNotation : g_yAxisNotation;
  const int divisions = std::clamp(isX ? m_nXDivisions : m_nYDivisions, 0, 1000);
  const int halveAbove = isX ? 12 : 16;

  // A range the scale search cannot work on is mended first: infinite or NaN
  // ends, From above To, and no width at all.
  constexpr float kBig = 1e37f;
  // The lower end is mended first, from the upper one if that is finite; the upper end can then
  // rely on a finite lower end.
  if (!std::isfinite(mn)) mn = std::isfinite(mx) ? mx - 1.0f : 0.0f;
  if (!std::isfinite(mx)) mx = mn + 1.0f;
  // The clamp keeps the later differences and sums within the range of a float.
  mn = std::clamp(mn, -kBig, kBig);
  mx = std::clamp(mx, -kBig, kBig);
  if (mn > mx) std::swap(mn, mx);
  // A width below about a millionth of the larger end is opened by 1% of that end on both sides: 5
  // to 5 becomes 4.95 to 5.05. A range at zero becomes -1 to 1.
  if (!(mx - mn > std::max(std::fabs(mx), std::fabs(mn)) * 1e-6f)) {
    float w = std::max(std::fabs(mx), std::fabs(mn)) * 0.01f;
    if (!(w > 1e-30f)) w = 1.0f;
    float mid = mn;
    mn = mid - w;
    mx = mid + w;
  }

  // Both ends are drawn in by a hundred-thousandth of the width, so that an end already on a tick
  // is not pushed to the next one by rounding. For 0 to 10 the search sees 0.0001 to 9.9999 and
  // snaps back to 0 and 10.
  float t = std::max(std::fabs(mx - mn) * 1e-5f, 1e-30f);
  float hi = mx - t, lo = mn + t, span = hi - lo;
  float S1 = 1.0f, F2 = 1.0f, step = 0.1f;
  int intervals = 10;

  // With zero inside the range, the automatic steps are counted outwards from zero on each side,
  // which puts a major tick on it. For -2 to 5 the larger side takes 10 steps of 0.5 and the
  // smaller 4.
  if (mx > 0 && mn < 0) {
    float n = -lo;
    float L = std::max(hi, n), M = std::min(hi, n);
    S1 = GetLabelScale(L, notation);
    int Na = ChooseTickStep(L / S1);
    step = m_fTickStep;
    int Nb = CountTicks(M / S1, step);
    // Those 14 intervals exceed the limit of 12 for x, giving 5 + 2 steps of 1; y allows 16 and
    // keeps them. Odd counts are rounded up before halving so that the doubled step still covers
    // each side.
    if (Na + Nb > halveAbove) {
      Na = (Na + (Na & 1)) / 2;
      Nb = (Nb + (Nb & 1)) / 2;
      step *= 2.0f;
    }
    if (divisions > 0) {
      step = RoundStep(span / S1 / static_cast<float>(divisions));
      hi = hi / S1;
      lo = -n / S1;
      intervals = divisions;
    } else {
      // Na always belongs to the longer side, so the two counts change places when the negative
      // side is the longer.
      if (n < hi) {
        hi = static_cast<float>(Na) * step;
        lo = -static_cast<float>(Nb) * step;
      } else {
        hi = static_cast<float>(Nb) * step;
        lo = -static_cast<float>(Na) * step;
      }
      intervals = Na + Nb;
    }
  } else {
    // Without zero strictly inside, the step follows the width of the range, not the size of its
    // ends.
    S1 = GetLabelScale(span, notation);
    span /= S1;
    hi /= S1;
    lo /= S1;
    intervals = ChooseTickStep(span);
    step = m_fTickStep;
    // Rounding the step up can change the reach, so the upper end is rebuilt from the lower. A
    // width of 10 in 3 divisions gives a step of 3.4 and ends about 10.2 above the start.
    if (divisions > 0) {
      step = RoundStep(span / static_cast<float>(divisions));
      intervals = std::abs(TruncInt((hi - lo) / step + 0.9f));
      hi = lo + static_cast<float>(intervals) * step;
    } else {
      // Ends are snapped outwards to multiples of the step: 12.3 to 17.8 with a step of 1 becomes
      // 12 to 18, six intervals. A quotient within 1e-5 of a whole number counts as being on the
      // tick.
      float s = step;
      int kl = TruncInt(std::fabs(lo / s) + 1e-5f);
      int kh = TruncInt(std::fabs(hi / s) + 1e-5f);
      if (mn >= 0) {
        lo = static_cast<float>(kl) * s;
        if (std::fabs(std::fabs(hi / s) - static_cast<float>(kh)) >= 1e-5f) ++kh;
        hi = static_cast<float>(kh) * s;
      } else {
        // For a negative range the magnitudes swap roles: the lower end's is rounded up and the
        // upper end's down, so -17.8 to -12.3 becomes -18 to -12.
        if (std::fabs(std::fabs(lo / s) - static_cast<float>(kl)) >= 1e-5f) ++kl;
        lo = -static_cast<float>(kl) * s;
        hi = -static_cast<float>(kh) * s;
      }
      intervals = std::abs(kh - kl);
    }
    // A second scale now follows the ends themselves, as 12 to 18 has a small width but needs a
    // factor of 10. From here the data value is hi * S1 * F2.
    if (hi > 0) F2 = GetLabelScale(hi, notation);
    if (lo < 0) F2 = GetLabelScale(lo, notation);
    hi /= F2;
    lo /= F2;
    step /= F2;
  }
  if (intervals < 1) {  // a degenerate snap: keep one interval of one step
    intervals = 1;
    hi = lo + step;
  }
  intervals = std::min(intervals, 2000);

  const int technique = m_bXYPlot ? 14 : m_nTechnique;
  float F = 1.0f;
  if (isX && notation == 0 && IsPotentialAxisTechnique(technique)) {
    F = 1.0f;
  } else {
    // The factor is taken out of the labels when an end passes 10000, both lie below 0.01, or the
    // notation is not 0. A range of 0 to 0.005 is then labelled 0 to 5 with F = 0.001, which
    // CompleteTitle adds to the title.
    float A = std::fabs(hi * S1 * F2), B = std::fabs(lo * S1 * F2);
    if (A > 10000 || B > 10000 || (A < 0.01f && B < 0.01f) || notation != 0) F = S1 * F2;
  }
  // With no factor shown, the labels go back to data units. Either way hi * F and lo * F below
  // yield the range in data units.
  if (F == 1.0f) {
    hi *= S1 * F2;
    lo *= S1 * F2;
    step *= S1 * F2;
  }
  mx = hi * F;
  mn = lo * F;
  if (notation == 1) SetSiPrefix(mx, mn);

  float d = hi - lo;
  // A label range below 1 gains a decimal per decade: 0.05 needs two multiplications and ends with
  // 3 decimals.
  int decimals = d < 100 ? 1 : 0;
  for (int i = 0; i < 12 && d > 0 && d < 1; ++i) {
    d *= 10.0f;
    ++decimals;
  }
  a.hi = hi;
  a.lo = lo;
  a.step = step;
  a.intervals = intervals;
  a.factor = F;
  a.decimals = decimals;
}

// Must run once, after ComputeAxis: it turns step and intervals from major into minor ones, and a
// second call would divide them again. Afterwards every minorPerMajor-th tick is a major one.
void CGraphDraw::MinorTicks(bool isX, AxisState& a) {
  int user = isX ? m_nXMinorDivisions : m_nYMinorDivisions;
  int m = 5;
  if (user > 0) {
    // The user gives the number of minor ticks between two major ones, which makes one more part
    // than ticks.
    m = std::min(user, 1000) + 1;
  } else {
    float st = std::fabs(a.step);
    if (std::isfinite(st) && st > 0) {
      for (int i = 0; i < 100 && st > 10.000001f; ++i) st /= 10.0f;
      for (int i = 0; i < 100 && st <= 1.0f; ++i) st *= 10.0f;
    }
    // Indexed by the leading digit of the major step: a step of 2 is split into 4 parts of 0.5,
    // and a step of 1, scaled to 10, into 5 parts of 0.2.
    static const int kMinor[11] = {5, 5, 4, 3, 4, 5, 6, 7, 4, 3, 5};
    int i = TruncInt(st);
    m = (i >= 0 && i <= 10) ? kMinor[i] : 5;
  }
  a.minorPerMajor = m;
  a.step /= static_cast<float>(m);
  a.intervals *= m;
}

std::string CGraphDraw::CompleteTitle(const std::string& title, const std::string& unit, int notation,
                                      float factor) const {
  std::string t = title;
  if (notation == 1) {
    // The separator is written only when a prefix, factor or unit follows it.
    if (!m_strPrefix.empty() || !unit.empty()) t += m_strSeparator;
    t += m_strPrefix;
    t += unit;
  } else {
    std::string f;
    if (factor < 0.999f || factor > 1.001f) {
      CGraphDraw scratch;  // formats without touching this object's number text
      f = scratch.FormatExponent(factor, 0);
    }
    if (!f.empty() || !unit.empty()) t += m_strSeparator;
    t += f;
    t += unit;
  }
  return t;
}

void CGraphDraw::MeasureFont(DC& dc, std::int32_t& height, std::int32_t& charWidth, int& leading) {
  static const std::string kSample = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  platform::Size ext = dc.TextExtent(kSample);
  int h = std::abs(ext.cy);
  int w = std::abs(ext.cx) / static_cast<int>(kSample.size());
  // A measurement of 10 or less is ignored and the caller's earlier value stays. The width is the
  // average over the 52 letters.
  if (h > 10) height = h;
  if (w > 10) charWidth = w;
  leading = 0;
}

// ---------------------------------------------------------------- drawing

void CGraphDraw::DrawXAxis(DC& dc) {
  const int left = m_nBoxLeft, right = m_nBoxRight, bottom = m_nBoxBottom, top = m_nBoxTop;
  m_line.valid = false;
  if (m_bShowAxis) {
    dc.SetPen(m_penFrame);
    dc.MoveTo(left, bottom);
    dc.LineTo(left, top);
    dc.LineTo(right, top);
    dc.LineTo(right, bottom);
    dc.LineTo(left, bottom);
  }
  AxisState a;
  // Runs even for a hidden axis, because it also snaps the stored x range.
  ComputeAxis(true, a);
  if (!m_bShowAxis) return;

  MinorTicks(true, a);
  const int m = a.minorPerMajor;
  // DrawGrid reads these tick values and DrawYAxis the corner label's width, so the x axis has to
  // be drawn first.
  m_nXMinorPerMajor = m;
  m_nXTicks = a.intervals;
  m_fXTickSpacing = static_cast<float>(right - left) / static_cast<float>(m_nXTicks);

  dc.SetPen(m_penTick);
  for (int i = 0; i <= m_nXTicks; ++i) {
    // Each position is computed from i instead of adding up a rounded spacing, so the error does
    // not grow along the axis.
    int x = left + TruncInt(i * m_fXTickSpacing);
    dc.MoveTo(x, top);
    dc.LineTo(x, top + (i % m == 0 ? 150 : 80));
  }
  RecreateFont(m_fontLabel, m_lfLabel);
  dc.SetFont(m_fontLabel);
  m_nCornerLabelHalf = 0;
  auto label = [&](int i) {
    float v = m_bXReversed ? a.hi - static_cast<float>(i) * a.step : a.lo + static_cast<float>(i) * a.step;
    std::string text = FormatFixed(v, a.decimals);
    // The length is taken before the trailing zero is dropped, and the thinning below judges by
    // that longer text.
    const int length = Utf8Length(text);
    if (length > 7 && text.back() == '0') text.pop_back();
    return std::pair{text, length};
  };
  // Labels wider than their spacing (a narrow window, long numbers) are thinned out.
  int widest = 0;
  for (int i = 0; i <= m_nXTicks; i += m) widest = std::max(widest, dc.TextExtent(label(i).first).cx);
  const platform::Size digit = dc.TextExtent("0");
  const int labelLine = std::abs(digit.cy);
  const int stride = LabelStride(widest, digit.cx / 2, static_cast<float>(m) * m_fXTickSpacing);
  int longest = 0, major = 0;
  for (int i = 0; i <= m_nXTicks; ++i) {
    int x = left + TruncInt(i * m_fXTickSpacing);
    dc.SetPen(m_penTick);
    dc.MoveTo(x, bottom);
    dc.LineTo(x, bottom - (i % m == 0 ? 150 : 80));
    if (i % m != 0) continue;
    const auto [text, length] = label(i);
    longest = std::max(longest, length);
    ++major;
    // Skipping comes after the tick is drawn, so thinning removes labels only. When the widths
    // would fit, every second label is still left out once one has exceeded 7 characters; the
    // first label is always written.
    if (stride > 1 ? (major - 1) % stride != 0 : longest > 7 && major % 2 == 0) continue;
    dc.SetTextColor(m_crLabelText);
    dc.SetTextAlign(platform::kAlignCenter | platform::kAlignTop);
    dc.SetFont(m_fontLabel);
    if (i == 0) m_nCornerLabelHalf = std::abs(dc.TextExtent(text).cx) / 2;
    dc.TextOut(x, bottom - kLabelDrop, text);
  }

  dc.SetPen(m_penText);
  if (m_bUserXTitle) {
    m_strXTitle = m_strUserXTitle;
    m_strXUnit = m_strUserXUnit;
  }
  // The completed text replaces the title, so without a user title the bare one has to be set
  // again before the next draw.
  m_strXTitle = CompleteTitle(m_strXTitle, m_strXUnit, g_xAxisNotation, a.factor);
  dc.SetTextColor(m_crTitleText);
  dc.SetTextAlign(platform::kAlignCenter | platform::kAlignTop);
  // A title wider than the pane is made smaller as a whole.
  platform::Font title = m_fontTitle;
  dc.SetFont(title);
  const int wide = std::abs(dc.TextExtent(m_strXTitle).cx), room = 10000 - 2 * kTextGap;
  if (wide > room) {
    title.height = static_cast<int>(static_cast<double>(title.height) * room / wide);
    title.width = static_cast<int>(static_cast<double>(title.width) * room / wide);
    dc.SetFont(title);
  }
  // Under the labels, however tall their font, and within the pane.
  const int across =
      std::clamp(left + (right - left) / 2, kTextGap + std::min(wide, room) / 2,
                 std::max(kTextGap + std::min(wide, room) / 2, 10000 - kTextGap - std::min(wide, room) / 2));
  const int underLabels = bottom - kLabelDrop - labelLine - kTextGap;
  const int titleLine = std::abs(dc.TextExtent("Ag").cy);
  // Normally the title starts 1000 below the box or, near the pane's edge, high enough for its own
  // line; tall labels push it further down.
  dc.TextOut(across, std::min(underLabels, std::max(bottom - 1000, titleLine + kTextGap)), m_strXTitle);
}

void CGraphDraw::DrawYAxis(DC& dc) {
  const int left = m_nBoxLeft, right = m_nBoxRight, bottom = m_nBoxBottom, top = m_nBoxTop;
  m_line.valid = false;
  if (m_nTechnique == kTechSwg) {
    ClosingTextSettings(dc);
    return;
  }
  AxisState a;
  ComputeAxis(false, a);
  if (m_bShowAxis) {
    MinorTicks(false, a);
    const int m = a.minorPerMajor;
    const int n = a.intervals;
    const float spacing = static_cast<float>(top - bottom) / static_cast<float>(n);
    // From here on the member holds the minor step, replacing the major one left by ComputeAxis.
    m_fTickStep = a.step;
    dc.SetPen(m_penTick);
    for (int i = 0; i <= n; ++i) {
      int y = bottom + TruncInt(i * spacing);
      dc.MoveTo(right, y);
      dc.LineTo(right + (i % m == 0 ? 80 : 50), y);
    }
    RecreateFont(m_fontLabel, m_lfLabel);
    dc.SetFont(m_fontLabel);
    int leading = 0;
    MeasureFont(dc, m_nLabelHeight, m_nLabelCharWidth, leading);
    const int h = m_nLabelHeight + leading;
    // Labels taller than their spacing (a low window, large fonts) are thinned out.
    const int stride = LabelStride(h, 0, static_cast<float>(m) * spacing);
    int widest = 0;
    for (int i = 0; i <= n; ++i) {
      int y = top - TruncInt(i * spacing);
      dc.SetPen(m_penTick);
      dc.MoveTo(left, y);
      dc.LineTo(left - (i % m == 0 ? 80 : 50), y);
      // The count starts at the top, so the uppermost label survives any thinning.
      if (i % m != 0 || (i / m) % stride != 0) continue;
      // A label at or near the box's lower corner gives way to the x label there where it would
      // reach down to it.
      if (y - h / 2 < bottom - kLabelDrop && m_nCornerLabelHalf > kYLabelGap) continue;
      float v = m_bYReversed ? a.lo + static_cast<float>(i) * a.step : a.hi - static_cast<float>(i) * a.step;
      const std::string& text = FormatFixed(v, a.decimals);
      dc.SetTextColor(m_crLabelText);
      dc.SetTextAlign(platform::kAlignRight | platform::kAlignTop);
      dc.SetFont(m_fontLabel);
      widest = std::max(widest, std::abs(dc.TextExtent(text).cx));
      // The text hangs from its top, so starting half a height above the tick centres it there.
      dc.TextOut(left - kYLabelGap, y + h / 2, text);
    }

    if (m_bUserYTitle) {
      m_strYTitle = m_strUserYTitle;
      m_strYUnit = m_strUserYUnit;
    }
    m_strYTitle = CompleteTitle(m_strYTitle, m_strYUnit, g_yAxisNotation, a.factor);
    dc.SetPen(m_penText);
    dc.SetTextColor(m_crTitleText);
    dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
    // The title's length along the axis, in y units of the pane (measured unturned), and its
    // height across it in x units; a title longer than the pane is made smaller as a whole.
    const int cx = std::max(1, m_cxViewport), cy = std::max(1, m_cyViewport);
    platform::Font titleV = m_fontTitleV;
    platform::Font flat = titleV;
    flat.escapement = 0;
    dc.SetFont(flat);
    platform::Size along = dc.TextExtent(m_strYTitle);
    // The pane is 10000 units both ways whatever its shape, so turning a text changes its measure.
    // In a viewport of 800 by 400, 3000 units along x become 6000 along y.
    int length = TruncInt(static_cast<double>(std::abs(along.cx)) * cx / cy);
    const int room = 10000 - 2 * kTextGap;
    if (length > room) {
      titleV.height = static_cast<int>(static_cast<double>(titleV.height) * room / length);
      titleV.width = static_cast<int>(static_cast<double>(titleV.width) * room / length);
      flat.height = titleV.height, flat.width = titleV.width;
      dc.SetFont(flat);
      along = dc.TextExtent(m_strYTitle);
      length = TruncInt(static_cast<double>(std::abs(along.cx)) * cx / cy);
    }
    MeasureFont(dc, m_nTitleHeight, m_nTitleCharWidth, leading);
    // The height turns the other way, from y units to x units, with the inverse ratio.
    const int h2 = TruncInt(static_cast<double>(std::abs(along.cy)) * cy / cx);
    dc.SetFont(titleV);
    // Held inside the plot's panel, whose left edge is at or inside the window's, left of the
    // labels: a title read upwards lies right of x, one read downwards (printed, rotation 0) left
    // of it; it is centred on the axis, inside the pane.
    const bool down = titleV.escapement == 900;
    // Text lying left of x needs x to be at least its own height to stay in the pane; text lying
    // right of x has its height subtracted to clear the labels.
    const int x = std::max(down ? h2 : 0, left - kYLabelGap - widest - kTextGap - (down ? 0 : h2));
    const int mid = bottom + (top - bottom) / 2;
    // Text read downwards starts at its upper end and text read upwards at its lower one, hence
    // the opposite signs of length / 2.
    const int y = down ? std::clamp(mid + length / 2, std::min(10000 - kTextGap, kTextGap + length), 10000 - kTextGap)
                       : std::clamp(mid - length / 2, kTextGap, std::max(kTextGap, 10000 - kTextGap - length));
    dc.TextOut(x, y, m_strYTitle);

    DrawGrid(dc, n, m, spacing);
  }
  ComputeSymbolShapes(dc);
  ClosingTextSettings(dc);
}

std::vector<std::string> CGraphDraw::AxisLabels(bool isX) const {
  // The labels of the present ranges as the axes will write them (on a copy: the axes snap the
  // ranges themselves).
  CGraphDraw probe(*this);
  AxisState a;
  probe.ComputeAxis(isX, a);
  probe.MinorTicks(isX, a);
  std::vector<std::string> labels;
  for (int i = 0; i <= a.intervals; i += std::max(1, a.minorPerMajor)) {
    float v;
    // These formulas and the trimming must match DrawXAxis and DrawYAxis, since FitBoxToFonts
    // sizes the margins from the result.
    if (isX) v = m_bXReversed ? a.hi - static_cast<float>(i) * a.step : a.lo + static_cast<float>(i) * a.step;
    else v = m_bYReversed ? a.lo + static_cast<float>(i) * a.step : a.hi - static_cast<float>(i) * a.step;
    labels.push_back(probe.FormatFixed(v, a.decimals));
    if (isX && Utf8Length(labels.back()) > 7 && labels.back().back() == '0') labels.back().pop_back();
  }
  return labels;
}

int CGraphDraw::TopReach(DC& dc) {
  RecreateFont(m_fontLabel, m_lfLabel);
  const platform::Font present = dc.SetFont(m_fontLabel);
  const int labelH = std::abs(dc.TextExtent("0").cy);
  dc.SetFont(present);
  // Room needed above the box: a major tick of 150, or the upper half of the top y label plus a
  // gap if that is more.
  return std::max(150, labelH / 2 + kTextGap);
}

void CGraphDraw::FitBoxToFonts(DC& dc) {
  // Starts from the standard box, and the fonts can only move its edges inwards. The ranges must
  // be set beforehand, and the axes drawn afterwards, as they read these edges.
  m_nBoxLeft = 2000, m_nBoxRight = 9500, m_nBoxBottom = 2000, m_nBoxTop = 9500;
  RecreateFont(m_fontLabel, m_lfLabel);
  RecreateFont(m_fontTitle, m_lfTitle);
  const platform::Font present = dc.SetFont(m_fontLabel);
  // The labels the axes write for the present ranges (the y labels at least as wide as a long
  // one): the widest y label left of the box, half the last x label beyond its right edge.
  int widestY = std::abs(dc.TextExtent("-0.000").cx);
  for (const std::string& t : AxisLabels(false)) widestY = std::max(widestY, std::abs(dc.TextExtent(t).cx));
  const std::vector<std::string> x = AxisLabels(true);
  const int lastX = x.empty() ? 0 : std::abs(dc.TextExtent(x.back()).cx);
  const int labelH = std::abs(dc.TextExtent("0").cy);
  dc.SetFont(m_fontTitle);
  const platform::Size title = dc.TextExtent("Ag");
  dc.SetFont(present);
  const int titleH = std::abs(title.cy);
  // The y title is turned: its height runs along x, in x units of the pane.
  const platform::Mapping& map = dc.GetMapping();
  const double cx = std::max(1, std::abs(map.viewportExt.cx)), cy = std::max(1, std::abs(map.viewportExt.cy));
  const int titleAcross = TruncInt(titleH * cy / cx);
  // Stacked from the box downwards: the drop to the labels, their line, a gap, the title line and
  // a last gap.
  m_nBoxBottom = std::max(m_nBoxBottom, kLabelDrop + labelH + kTextGap + titleH + kTextGap);
  m_nBoxTop = std::min(m_nBoxTop, 10000 - labelH / 2 - kTextGap);
  m_nBoxRight = std::min(m_nBoxRight, 10000 - lastX / 2 - kTextGap);
  m_nBoxLeft = std::max(m_nBoxLeft, kYLabelGap + widestY + kTextGap + titleAcross + kTextGap);
  // Fonts too large for the pane still leave a box to plot in.
  if (m_nBoxTop - m_nBoxBottom < 2000) m_nBoxBottom = std::max(0, m_nBoxTop - 2000);
  if (m_nBoxRight - m_nBoxLeft < 2000) m_nBoxLeft = std::max(0, m_nBoxRight - 2000);
}

void CGraphDraw::DrawGrid(DC& dc, int nY, int mY, float sy) {
  const int left = m_nBoxLeft, right = m_nBoxRight, bottom = m_nBoxBottom, top = m_nBoxTop;
  const int nX = std::max(1, m_nXTicks), mX = std::max(1, m_nXMinorPerMajor);
  const float sx = m_fXTickSpacing;
  mY = std::max(1, mY);
  dc.SetPen(m_penGrid);
  if (m_bXGrid) {
    for (int k = 1; k <= nX / mX - 1; ++k) {
      int x = left + mX * TruncInt(k * sx);
      if (m_nGridStyle == kGridPoint) {
        // Dots sit at the minor spacing of the other axis. Odd lines run upwards and even ones
        // downwards, so each starts on the side where the previous one ended.
        for (int j = 1; j <= nY - 1; ++j) {
          int y = (k % 2 == 0) ? top - TruncInt(j * sy) : bottom + TruncInt(j * sy);
          dc.SetPixel(x, y, m_crGrid);
        }
      } else if (k % 2 == 0) {
        dc.MoveTo(x, top);
        dc.LineTo(x, bottom);
      } else {
        dc.MoveTo(x, bottom);
        dc.LineTo(x, top);
      }
    }
  }
  if (m_bYGrid) {
    for (int k = 1; k <= nY / mY - 1; ++k) {
      int y = bottom + mY * TruncInt(k * sy);
      if (m_nGridStyle == kGridPoint) {
        for (int j = 1; j <= nX - 1; ++j) {
          int x = (k % 2 == 0) ? right - TruncInt(j * sx) : left + TruncInt(j * sx);
          dc.SetPixel(x, y, m_crGrid);
        }
      } else if (k % 2 == 0) {
        dc.MoveTo(right, y);
        dc.LineTo(left, y);
      } else {
        dc.MoveTo(left, y);
        dc.LineTo(right, y);
      }
    }
  }
}

// Runs on both ways out of DrawYAxis, so that later text finds the same colour, alignment and font
// whether or not an axis was drawn.
void CGraphDraw::ClosingTextSettings(DC& dc) {
  dc.SetBkOpaque(true);
  dc.SetTextColor(platform::Rgb(0, 0, 0));
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  dc.SetFont(m_fontText);
}
