#include "setup/repeat.h"

#include <cmath>

#include "platform/text.h"

std::string RepeatBaseName(const std::string& name) {
  const auto dot = name.rfind('.');
  const auto slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

std::string NumberedFile(const std::string& base, int k, const char* ext) {
  return base + std::to_string(k) + ext;
}

std::int32_t MultiplexerWord(int c) { return (c + 1) * 256 + (7 - c % 8) * 16 + c / 8; }

namespace {

// Straight line y = slope x + intercept through points (x[i], y[i]); r the correlation coefficient.
struct Fit {
  double slope = 0, intercept = 0, r = 0;
};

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

double InvSqrt(double t) { return t > 0 ? 1.0 / std::sqrt(t) : 0.0; }
double Sqrt(double t) { return t > 0 ? std::sqrt(t) : 0.0; }

}  // namespace

std::string ReportResults(const ReportData& d, int dataType, int peakShape) {
  (void)dataType;
  (void)peakShape;
  const ExperimentParams& p = d.params;
  const std::int32_t n = std::min<std::int32_t>(d.n, static_cast<std::int32_t>(d.x.size()));
  const auto X = [&](std::int64_t i) -> double { return i >= 0 && i < static_cast<std::int64_t>(d.x.size()) ? d.x[i] : 0.0; };
  const auto Y = [&](std::int64_t i) -> double { return i >= 0 && i < static_cast<std::int64_t>(d.y.size()) ? d.y[i] : 0.0; };
  switch (p.m_technique) {
    case 4:
    case 5: {
      // One fit per step: step 1 from 2m/10 to m, step 2 from m + 2m/10 to 2m (m points per step).
      const bool cc = p.m_technique == 5;
      const bool twoSteps = p.m_sweepSegments >= 2;
      const std::int32_t m = twoSteps ? n / 2 : n;
      std::string s;
      const auto clip = [n](std::int64_t i) { return static_cast<std::int32_t>(std::min<std::int64_t>(i, n)); };
      s += FitText(LineFit(clip(2 * m / 10), clip(m), [&](std::int32_t i) { return cc ? Sqrt(X(i)) : InvSqrt(X(i)); },
                           [&](std::int32_t i) { return Y(i); }));
      if (twoSteps) {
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
    case 12: {
      // Charge in the first curve, current in the second.
      const double q = Y(n - 1);
      std::string s = platform::Format("Total Q (C) = %.3e\t", q);
      double i;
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
    default:
      // Peak results of the other techniques are not part of this report yet.
      return "";
  }
}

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
