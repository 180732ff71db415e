/*
 * Converts raw frequency and impedance arrays into plot coordinates, and separately formats the
 * parameter header. BuildGeometry passes each data point through PointOf, grows the box around
 * those accepted, settles that box, and only then derives the shadows and drop lines, because they
 * lie on its final faces. CubeScale works on a finished box. Nothing is kept between calls.
 */
#include "plot3d/zplot_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"

namespace zplot {

namespace {

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Widens a zero-width interval: by a tenth of its value, or by 1 around 0.
void Widen(double& lo, double& hi) {
  if (hi != lo) return;
  // fabs keeps lo below hi for negative values: -5 becomes -5.5 to -4.5, just as 5 becomes 4.5 to
  // 5.5.
  const double pad = hi == 0 ? 1.0 : std::fabs(0.1 * hi);
  lo -= pad;
  hi += pad;
}

}  // namespace

bool PointOf(int type, float f, float zRe, float zIm, Point3& p) {
  // Written as a negation so that a NaN frequency is refused along with zero and negative ones.
  if (!(f > 0)) return false;  // no logarithm
  if (type == kNyquist) {
    p = {zRe, std::log10(f), -zIm};
  } else if (type == kBode) {
    const float mod2 = zRe * zRe + zIm * zIm;
    const double phase = std::atan2(zIm, zRe) * 180 / 3.1415926535;
    // For Z' = 3 and Z'' = -4, mod2 is 25, the phase about -53.1 degrees and z about 0.70. A zero
    // modulus gives minus infinity here, which the Finite test below refuses.
    p = {std::log10(f), static_cast<float>(phase), std::log10(std::sqrt(mod2))};
  } else {
    return false;
  }
  return Finite(p);
}

bool BuildGeometry(int type, int n, const float* x, const float* y, Geometry& g) {
  g = Geometry{};
  if (type != kNyquist && type != kBode) return false;
  n = std::max(n, 0);
  g.curve.reserve(static_cast<size_t>(n));
  double b[6] = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
  for (int i = 0; i < n; ++i) {
    Point3 p;
    // Z'' starts at y[n] for the full n, so points left out must not shift the index.
    if (!PointOf(type, x[i], y[i], y[n + i], p)) {
      ++g.leftOut;
      continue;
    }
    g.curve.push_back(p);
    const double c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      b[2 * k] = std::min(b[2 * k], c[k]);
      b[2 * k + 1] = std::max(b[2 * k + 1], c[k]);
    }
  }
  // Must return before b is copied, as it still holds the inverted infinities.
  if (g.curve.empty()) {
    // Nothing to show: the unit box (as made), so that the axes and the scale stay defined.
    return true;
  }
  if (type == kNyquist) {
    // Z' and -Z'' share one scale.
    const double lo = std::min(b[0], b[4]), hi = std::max(b[1], b[5]);
    // With x from 10 to 50 and z from 0 to 20, both become 0 to 50. This comes before widening, so
    // a flat x or z takes the other's extent and is padded only if both are flat at one value.
    b[0] = b[4] = lo;
    b[1] = b[5] = hi;
  }
  for (int k = 0; k < 3; ++k) Widen(b[2 * k], b[2 * k + 1]);
  std::copy(b, b + 6, g.bounds);
  const float xmin = static_cast<float>(b[0]), ymax = static_cast<float>(b[3]), zmin = static_cast<float>(b[4]);
  const size_t m = g.curve.size();
  g.floor.reserve(m), g.backWall.reserve(m), g.sideWall.reserve(m), g.dropLines.reserve(2 * m);
  for (const Point3& p : g.curve) {
    g.floor.push_back({p.x, p.y, zmin});
    g.backWall.push_back({p.x, ymax, p.z});
    g.sideWall.push_back({xmin, p.y, p.z});
    g.dropLines.push_back(p);
    g.dropLines.push_back({p.x, p.y, zmin});
  }
  return true;
}

void CubeScale(const double b[6], double s[3]) {
  const double ex = b[1] - b[0], ey = b[3] - b[2], ez = b[5] - b[4];
  s[0] = 1;
  // With ex = 4 and ey = 2 the factor is 2, so y also spans 4. The ratio itself is tested too,
  // since dividing can still give zero or infinity.
  s[1] = ey > 0 && std::isfinite(ex / ey) && ex / ey > 0 ? ex / ey : 1;
  s[2] = ez > 0 && std::isfinite(ex / ez) && ex / ez > 0 ? ex / ez : 1;
}

const char* MonthName(int month) {
  static const char* const kNames[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May",   "June",
                                         "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "month?";
}

std::string HeaderText(const HeaderInputs& in) {
  using platform::AppendFormat;
  std::string t;
  const bool m2000 = in.model == 2000;
  const double low = in.lowFreq, high = in.highFreq;
  AppendFormat(t, "%s %d, %d   %2.2d:%2.2d:%2.2d", MonthName(in.month), in.day, in.year, in.hour, in.minute,
               in.second);
  t += "\nTech: " + in.technique;
  t += "\nFile: " + in.file;
  AppendFormat(t, "\nInit E (V) = %g", static_cast<double>(in.initE));
  // High Freq and Cd Corr in the units and figures of the plot's parameter list.
  t += "\nHigh Freq (Hz) = " + platform::FormatShortValue(in.highFreq);
  AppendFormat(t, "\nLow Freq (Hz) = %g", low);
  if (!m2000) t += in.ftMode ? "\nImp FT" : "\nImp SF";
  AppendFormat(t, "\nAmplitude (V) = %g", static_cast<double>(in.amplitude));
  if (in.rdeOn && in.rdeRate >= 10) AppendFormat(t, "\nRDE Rate (rpm) = %g", static_cast<double>(in.rdeRate));
  if (in.ruCorr != 0) AppendFormat(t, "\nRu Corr (ohm) = %g", static_cast<double>(in.ruCorr));
  if (in.cdCorr != 0) t += "\nCd Corr (F) = " + platform::FormatShortValue(in.cdCorr);
  AppendFormat(t, "\nQuiet Time (s) = %g", static_cast<double>(in.quietTime));
  if (m2000 && high > 10) AppendFormat(t, "\nMeas Time (sec) = %g", static_cast<double>(in.measTime));
  // A band is printed when the frequency range reaches into it: on model 2000, 0.05 Hz to 1000 Hz
  // prints the 1-10, .1-1 and .01-.1 lines. Other models skip the 1-10 line.
  if (m2000 && low < 10 && high > 1) AppendFormat(t, "\nCycles (1-10Hz) = %g", static_cast<double>(in.cycles[0]));
  if (low < 1 && high > 0.1) AppendFormat(t, "\nCycles (.1-1Hz) = %g", static_cast<double>(in.cycles[1]));
  if (low < 0.1 && high > 0.01) AppendFormat(t, "\nCycles (.01-.1Hz) = %g", static_cast<double>(in.cycles[2]));
  if (low < 0.01 && high > 0.001) AppendFormat(t, "\nCycles (.001-.01Hz) = %g", static_cast<double>(in.cycles[3]));
  if (low < 0.001) AppendFormat(t, "\nCycles (.0001-.001Hz) = %g", static_cast<double>(in.cycles[4]));
  return t;
}

}  // namespace zplot
