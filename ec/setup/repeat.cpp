/*
 * Turns a data file into one line of tab-separated report text. ReportLine writes the file name,
 * date and time, then appends what ReportResults finds by technique: straight-line fits for step
 * experiments, charge figures for bulk electrolysis, or a peak search. PeakResults copies a curve
 * into a CDataProc working object, may transform it there, and calls SearchText once for each
 * curve or segment. The working object is shared by these calls, so the curve has to be loaded and
 * transformed before a search, and each search sets its own shape and direction.
 */
#include "setup/repeat.h"

#include <algorithm>
#include <cmath>

#include "base/settings.h"
#include "base/techname.h"
#include "dataproc/dataproc.h"
#include "setup/peaksearch.h"

#include "platform/text.h"

// A dot before the last "/" belongs to a directory, so "a.b/run" stays whole while "a/run.1.bin"
// becomes "a/run.1".
std::string RepeatBaseName(const std::string& name) {
  const auto dot = name.rfind('.');
  const auto slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

std::string NumberedFile(const std::string& base, int k, const char* ext) {
  return base + std::to_string(k) + ext;
}

// Channel 9 gives 10 x 256 + 6 x 16 + 1 = 2657. The group number c / 8 keeps to the low four bits
// only while c is below 128.
std::int32_t MultiplexerWord(int c) { return (c + 1) * 256 + (7 - c % 8) * 16 + c / 8; }

namespace {

// Straight line y = slope x + intercept through points (x[i], y[i]); r the correlation coefficient.
struct Fit {
  double slope = 0, intercept = 0, r = 0;
};

// Least squares over the half-open range [from, to), with fx and fy giving the coordinates of an
// index. Points (0,1), (1,3), (2,5) give dxx = 2 and dxy = 4, so slope 2, intercept 1 and r 1.
// Fewer than three points leave all three figures at 0.
template <class FX, class FY>
Fit LineFit(std::int32_t from, std::int32_t to, FX fx, FY fy) {
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  const double n = to - from;
  Fit f;
  if (n < 3) return f;
  for (std::int32_t i = from; i < to; ++i) {
    const double x = fx(i), y = fy(i);
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
  }
  const double dxx = sxx - sx * sx / n, dyy = syy - sy * sy / n, dxy = sxy - sx * sy / n;
  // Equal x values give no spread to divide by; the zero fit is returned.
  if (dxx <= 0) return f;
  f.slope = dxy / dxx;
  f.intercept = (sy - f.slope * sx) / n;
  f.r = dyy > 0 ? dxy / std::sqrt(dxx * dyy) : 0;
  return f;
}

std::string FitText(const Fit& f) {
  return platform::Format("Slp = %.3e\t", f.slope) + platform::Format("Int = %.3e\t", f.intercept) +
         platform::Format("Cor = %.5f\t", f.r);
}

// A time of 0 or less maps to 0, which keeps infinities and NaN out of the fit sums.
double InvSqrt(double t) { return t > 0 ? 1.0 / std::sqrt(t) : 0.0; }
double Sqrt(double t) { return t > 0 ? std::sqrt(t) : 0.0; }

// The peak shape of the search: the combo choice minus 1, or the technique's own with "Default".
int ReportShape(const ExperimentParams& p, int peakShape) {
  // The result is 0 Gaussian, 1 diffusive or 2 sigmoidal; a choice outside 1-3 falls through to
  // the technique.
  if (peakShape >= 1 && peakShape <= 3) return peakShape - 1;
  switch (p.m_technique) {
    case kTechCv:
    case kTechLsv:
    case kTechTafel:
    case kTechSsf: return 1;
    case kTechScv: return p.m_polarographic ? 2 : 1;
    case kTechNpv:
    case kTechHmv: return 2;
    case kTechTpa: return p.m_incrE != 0 ? 1 : 0;
    default: return 0;
  }
}

// One search over [from, to) of the curve already in dp.m_x/m_y; its peaks as report text.
std::string SearchText(CDataProc& dp, std::int32_t from, std::int32_t to, int shape, int direction, bool derivative,
                       bool timeAxis, bool perScanRate, float scanRate) {
  std::string s;
  if (to - from < 2) return s;
  // Replaces the shape and polarity that SetPeakSearch stored, so SetPeakSearch must run first.
  dp.m_peakShape = shape;
  dp.m_peakPolarity = static_cast<float>(direction);
  if (derivative)
    dp.SearchDerivativePeaks(from, to);
  else
    dp.SearchPeaks(from, to);
  const char* unit = perScanRate ? "C" : "VA";
  for (int k = 0; k < dp.m_peakCount && k < CDataProc::kPeakTableSize; ++k) {
    if (dp.m_peakHeight[k] == 0.0f) continue;  // a peak of zero height is not reported
    // Derivative searches are reported in the form of shape 0, whatever shape was chosen.
    const int kind = derivative ? 0 : shape;
    if (kind == 2) {
      s += platform::Format("Ew (V) = %.3f\t", dp.m_peakX[k]) + platform::Format("iw (A) = %.3e\t", dp.m_peakHeight[k]);
      continue;
    }
    s += timeAxis ? platform::Format("tp (s) = %.2f\t", dp.m_peakX[k]) : platform::Format("Ep (V) = %.3f\t", dp.m_peakX[k]);
    s += platform::Format("ip (A) = %.3e\t", dp.m_peakHeight[k]);
    double area = dp.m_peakArea[k];
    // On a potential axis the area is in V A, and dividing by V/s leaves coulombs: 2e-6 VA at 0.1
    // V/s is 2e-5 C. A zero rate reports 0 instead of dividing.
    if (perScanRate) area = scanRate != 0 ? area / scanRate : 0.0;
    s += platform::Format(kind == 0 ? "Ap (%s) = " : "Ah (%s) = ", unit) + platform::Format("%.3e\t", area);
  }
  return s;
}

// The peak results of the searching techniques.
std::string PeakResults(const ReportData& d, int dataType, int peakShape) {
  const ExperimentParams& p = d.params;
  const std::int32_t t = p.m_technique;
  const std::int32_t n = std::min<std::int32_t>(d.n, static_cast<std::int32_t>(d.x.size()));
  if (n < 2) return "";
  const std::int32_t ny = static_cast<std::int32_t>(d.y.size());
  // The search the listing makes of the same data; the report chooses the shape and the curve.
  CDataProc dp(n);
  // load writes n points without a check of its own, so a smaller buffer must be refused here.
  if (!dp.Ok() || dp.Capacity() < n) return "";
  SetPeakSearch(dp, p, g_cathodicPositive);
  // Folded to 0 or 1 so that 1 - P is the opposite direction.
  const int P = p.m_initPolarity != 0 ? 1 : 0;
  const int shape = ReportShape(p, peakShape);
  // Offset selects a curve within y, while x is the same for all curves. Backwards reverses both
  // together and keeps the pairs: with n = 100 and offset 200, point 0 takes x[99] and y[299].
  // Missing y values become 0.
  auto load = [&](std::int32_t offset, bool backwards) {
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t j = backwards ? n - 1 - i : i;
      dp.m_x[i] = d.x[j];
      dp.m_y[i] = offset + j < ny ? d.y[offset + j] : 0.0f;
    }
  };
  load(0, false);
  const bool typed = t == kTechCv || t == kTechLsv || t == kTechScv || t == kTechDpv || t == kTechNpv ||
                     t == kTechSwv || t == kTechAcv || t == kTechShacv || t == kTechHmv || t == kTechDnpv;
  if (typed && dataType == 1) {
    dp.m_semiMode = 0;
    dp.SemiDerivOrInteg(0, n);
  } else if (typed && dataType == 2) {
    dp.m_derivOrder = 1;
    dp.m_derivPoints = 15;
    dp.Derivative(0, n);
  }
  switch (t) {
    case kTechCv: {
      std::string s;
      // Segment bounds are computed from the potentials, not found in the data. Starting at 0 V
      // with limits -0.5 and 0.5, P = 0 and an interval of 0.125 V, dSeg is 4 and w is 8, so the
      // segments are [0,4), [4,12), [12,20).
      const float lowE = p.m_lowE, highE = p.m_highE;
      const float sweep = dp.m_sampleInterval;
      const float dSeg = P == 0 ? (p.m_initE - lowE) / sweep : (highE - p.m_initE) / sweep;
      const float w = (highE - lowE) / sweep;
      // The cap keeps the conversion from float within the range of int.
      const int segments = p.m_segments >= 1 ? static_cast<int>(std::min(p.m_segments, 2.0e9f)) : 1;
      // An index of the data, truncated (an interval of 0 gives none past the data).
      const auto index = [n](double v) -> std::int32_t {
        return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(std::trunc(v), 0.0, static_cast<double>(n)))
                                : (v > 0 ? n : 0);
      };
      for (int k = 1; k <= segments; ++k) {
        std::int32_t from = 0, to = index(dSeg);
        if (k >= 2) {
          // The 0.001 stops a quotient such as 499.99997 from being truncated to 499. Using the
          // same formula for both bounds makes each later segment start where the one before it
          // ended.
          from = index((k - 2) * static_cast<double>(w) + dSeg + 0.001);
          to = index((k - 1) * static_cast<double>(w) + dSeg + 0.001);
          if (from >= n) break;  // segments past the points (a run stopped or cut short)
        }
        // Odd segments run in the initial direction, even ones in the opposite.
        s += SearchText(dp, from, to, shape, k % 2 ? P : 1 - P, false, false, true, p.m_scanRate);
      }
      return s;
    }
    case kTechSwv: {
      std::string s = SearchText(dp, 0, n, shape, P, false, false, false, 0);
      // The second and third curves are searched with shape 1 whatever was chosen; the third is
      // loaded reversed and searched in the opposite direction.
      load(n, false);
      s += SearchText(dp, 0, n, 1, P, false, false, false, 0);
      load(2 * n, true);
      s += SearchText(dp, 0, n, 1, 1 - P, false, false, false, 0);
      return s;
    }
    case kTechIt:
    case kTechDdpa:
    case kTechIpad: return SearchText(dp, 0, n, shape, P, true, true, true, p.m_scanRate);
    case kTechDpa:
      // Subtracts the second curve from the first, in place, before the search.
      for (std::int32_t i = 0; i < n; ++i) dp.m_y[i] = dp.m_y[i] - (n + i < ny ? d.y[n + i] : 0.0f);
      return SearchText(dp, 0, n, shape, P, true, true, true, p.m_scanRate);
    case kTechTpa:
      if (p.m_incrE == 0) return SearchText(dp, 0, n, shape, P, true, true, true, p.m_scanRate);
      return SearchText(dp, 0, n, shape, P, false, false, false, 0);
    // Shape 0 is searched with direction 0 regardless of the initial polarity.
    case kTechAcv: return SearchText(dp, 0, n, shape, shape == 0 ? 0 : P, false, false, false, 0);
    case kTechLsv: return SearchText(dp, 0, n, shape, P, false, false, true, p.m_scanRate);
    default:
      return SearchText(dp, 0, n, shape, P, false, false, false, 0);
  }
}

}  // namespace

std::string ReportResults(const ReportData& d, int dataType, int peakShape) {
  const ExperimentParams& p = d.params;
  const std::int32_t n = std::min<std::int32_t>(d.n, static_cast<std::int32_t>(d.x.size()));
  // X and Y read 0 outside the arrays, so an index of -1 from empty data is harmless; 64-bit
  // indexes let callers pass 2n - 1 without overflow.
  const auto X = [&](std::int64_t i) -> double { return i >= 0 && i < static_cast<std::int64_t>(d.x.size()) ? d.x[i] : 0.0; };
  const auto Y = [&](std::int64_t i) -> double { return i >= 0 && i < static_cast<std::int64_t>(d.y.size()) ? d.y[i] : 0.0; };
  switch (p.m_technique) {
    case kTechCa:
    case kTechCc: {
      // One fit per step: step 1 from 2m/10 to m, step 2 from m + 2m/10 to 2m (m points per step).
      const bool cc = p.m_technique == kTechCc;
      const bool twoSteps = p.m_sweepSegments >= 2;
      const std::int32_t m = twoSteps ? n / 2 : n;
      std::string s;
      const auto clip = [n](std::int64_t i) { return static_cast<std::int32_t>(std::min<std::int64_t>(i, n)); };
      // The first fifth of the step is left out: m = 100 fits points 20 to 99. Charge is fitted
      // against the square root of time, current against its inverse.
      s += FitText(LineFit(clip(2 * m / 10), clip(m), [&](std::int32_t i) { return cc ? Sqrt(X(i)) : InvSqrt(X(i)); },
                           [&](std::int32_t i) { return Y(i); }));
      if (twoSteps) {
        // The last time of step 1 is the origin of step 2. With t1 = 1 and t = 2 the abscissa is 1
        // + 1 - 1.414 = 0.586 for charge and 1 - 0.707 = 0.293 for current.
        const double t1 = X(m - 1);
        s += FitText(LineFit(
            clip(m + 2 * m / 10), clip(2 * static_cast<std::int64_t>(m)),
            [&](std::int32_t i) {
              return cc ? Sqrt(t1) + Sqrt(X(i) - t1) - Sqrt(X(i)) : InvSqrt(X(i) - t1) - InvSqrt(X(i));
            },
            [&](std::int32_t i) { return cc ? Y(i) - Y(m - 1) : Y(i); }));
      }
      return s;
    }
    case kTechBe: {
      // Charge in the first curve, current in the second.
      const double q = Y(n - 1);
      std::string s = platform::Format("Total Q (C) = %.3e\t", q);
      double i;
      // With a hold time the file's stored residual current is used; otherwise the last point of
      // the current curve stands in, index 99 for n = 50.
      if (p.m_holdTime >= 1e-05f) {
        i = d.residualCurrent;
        s += platform::Format("Residue i (A) = %.3e\t", i);
      } else {
        i = Y(2 * static_cast<std::int64_t>(n) - 1);
        s += platform::Format("End i (A) = %.3e\t", i);
      }
      s += platform::Format("Net Q (C) = %.3e\t", q - i * X(2 * static_cast<std::int64_t>(n) - 1));
      return s;
    }
    case kTechShacv:
    case kTechQcm: return "";
    default:
      return PeakResults(d, dataType, peakShape);
  }
}

// Results bring their own trailing tabs, so a technique without results simply ends the line after
// the time.
std::string ReportLine(const std::string& base, int k, const ReportData& d, int dataType, int peakShape) {
  static const char* const kMonths[12] = {"Jan. ", "Feb. ", "Mar. ", "Apr. ", "May ",  "June ",
                                          "July ", "Aug. ", "Sept. ", "Oct. ", "Nov. ", "Dec. "};
  std::string s = base + std::to_string(k) + ".bin\t";
  const int month = d.dateTime[1];
  if (month >= 1 && month <= 12) s += kMonths[month - 1];
  s += platform::Format("%i", d.dateTime[2]) + ", " + std::to_string(d.dateTime[0]);
  s += platform::Format("\t%2.2d:%2.2d:%2.2d\t", d.dateTime[3], d.dateTime[4], d.dateTime[5]);
  s += ReportResults(d, dataType, peakShape);
  s += "\n";
  return s;
}
