/*
 * Holds the steps the impedance runs share: turning phasors or quarter sums into Z, choosing a
 * sensitivity index, storing and smoothing points, and preparing and ending a run. During a run
 * m_y holds Z' from index 0 and Z'' from m_maxPoints / 2, and storing, smoothing and EndOfRun rely
 * on that split. EndOfRun closes the gap, so no point may be stored after it.
 */
#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "base/plotkind.h"
#include "base/techname.h"
#include "impedance/imp_internal.h"
#include "instrument/runflags.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace imp {

Impedance FromPhasors(float ir, float ii, float er, float ei, bool reversed) {
  Impedance z;
  const float mi = std::sqrt(ir * ir + ii * ii), me = std::sqrt(er * er + ei * ei);
  // Written as !(mi > 0) so that a NaN current is turned away along with a zero one.
  if (!(mi > 0) || !std::isfinite(mi) || !std::isfinite(me)) return z;
  z.mag = me / mi;
  const float pi = std::atan2(ii, ir) * 180 / kPi, pe = std::atan2(ei, er) * 180 / kPi;
  float phase = reversed ? pi - pe : pe - pi;
  // Both angles lie within 180 degrees of zero, so one turn is enough: pe = 170 and pi = -100 give
  // 270, folded to -90.
  if (phase > 180) phase -= 360;
  if (phase < -180) phase += 360;
  z.phase = phase;
  z.re = z.mag * std::cos(phase / 180 * kPi);
  z.im = z.mag * std::sin(phase / 180 * kPi);
  z.mag = std::sqrt(z.im * z.im + z.re * z.re);
  z.ok = std::isfinite(z.mag);
  return z;
}

// Computes k / (p + jq) through the conjugate: p = 3, q = 4, k = 50 gives d = 25 and Z = 6 - 8j,
// magnitude 10.
Impedance FromQuarters(float p, float q, float k) {
  Impedance z;
  const float d = p * p + q * q;
  if (!(d > 0) || !std::isfinite(d)) return z;
  z.re = k * p / d, z.im = -k * q / d;
  z.mag = std::sqrt(z.re * z.re + z.im * z.im);
  z.phase = std::atan2(z.im, z.re) * 180 / kPi;
  z.ok = std::isfinite(z.mag);
  return z;
}

float DisplayedPhase(float zr, float zi) { return zr == 0.0f ? -90.0f : -std::atan2(zi, zr) * 180.0f / kPi; }

// Band 5 starts at 1 Hz and band 3 at 100 Hz: band 3, i = 5, perDecade = 10 gives 316.2 Hz.
float GridFrequency(int band, int i, int perDecade) {
  const double decade = std::pow(10.0, 5 - band);
  return static_cast<float>(std::pow(10.0, static_cast<double>(i) / perDecade) * decade);
}

// Truncates log10(estimate) + c: 0.002 with c = 9 gives 6.3, so 6. An amplitude of 0.2 makes it 5,
// a cap of 4 makes it 4, and down with applied 3 makes it 3. A cap of 0 sets no limit.
std::int32_t SensitivityFromEstimate(float estimate, float c, float amplitude, std::int32_t highest,
                                     std::int32_t cap, bool down, std::int32_t applied) {
  double v = std::log(static_cast<double>(estimate)) / 2.30259 + c;
  v = std::clamp(v, -1.0, 64.0);  // the formula's domain: a positive, finite estimate
  std::int32_t s = static_cast<std::int32_t>(v);
  if (amplitude > 0.15) --s;
  s = std::clamp(s, 0, highest);
  if (cap > 0 && s > cap) s = cap;
  if (down && s > applied) s = applied;
  return std::max(s, 0);
}

RunTools::RunTools() : fft_(2), smooth_(8) { smooth_.m_smoothPoints = 5; }

void RunTools::Fft(RunData& r, std::int32_t n) { fft_.FftArrays(r.m_work[0], r.m_work[1], n); }

void RunTools::Smooth(RunData& r, std::int32_t k) {
  if (k <= 2 || !r.m_y) return;
  const std::int32_t h = r.m_maxPoints / 2;
  const std::int32_t len = std::min<std::int32_t>(k + 1, 5);
  const int m = len >= 5 ? 2 : 1;  // the window shrinks to three points with four stored
  for (const std::int32_t base : {0, h}) {
    float* y = r.m_y + base + k + 1 - len;
    std::copy(y, y + len, smooth_.m_y);
    smooth_.SmoothRange(0, len);
    // Only the newest m values return: at k = 10, points 6 to 10 are smoothed but just 9 and 10
    // change, so earlier points stay final.
    std::copy(smooth_.m_y + len - m, smooth_.m_y + len, y + len - m);
  }
}

void SmoothY15(RunData& r) {
  const std::int32_t c = r.m_iNN;
  if (c <= 7 || !r.m_y || c + 1 > r.m_maxPoints / 2) return;
  CDataProc engine(c + 1);
  engine.m_smoothPoints = 15;
  std::copy(r.m_y, r.m_y + c + 1, engine.m_y);
  engine.SmoothRange(0, c + 1);
  std::copy(engine.m_y, engine.m_y + c + 1, r.m_y);
}

// k must be below m_maxPoints / 2, or z.re would land in the Z'' half. The result carries the
// smoothed values, not z itself.
Stored StorePoint(RunData& r, RunRecorder& rec, RunTools& tools, std::int32_t k, float x, const Impedance& z) {
  const std::int32_t h = r.m_maxPoints / 2;
  r.m_x[k] = x;
  r.m_y[k] = z.re;
  r.m_y[h + k] = z.im;
  tools.Smooth(r, k);
  // The smoothing settles the point before this one: the retrieve file takes its final values.
  if (k > 0) rec.ReviseValuesBefore(r.m_x[k - 1], r.m_y[k - 1], r.m_y[h + k - 1]);
  Stored s;
  s.zr = r.m_y[k], s.zi = r.m_y[h + k];
  s.mag = std::sqrt(s.zr * s.zr + s.zi * s.zi);
  s.phase = DisplayedPhase(s.zr, s.zi);
  rec.Values(r.m_x[k], s.zr, s.zi);
  return s;
}

void BodeFrame(const CRun& r, RunRecorder& rec) {
  const float lo = std::log10(std::max(r.m_lowFreq, 1e-6f)), hi = std::log10(std::max(r.m_highFreq, 1e-6f));
  const float x0 = std::min(lo, hi);
  float x1 = std::max(lo, hi);
  if (x1 <= x0) x1 = x0 + 1;
  rec.ImpedanceFrame(x0, x1, plotkind::kImpLogZ);  // then kImpPhase on the right
}

void EndOfRun(CRun& r) {
  // A stored point takes its last smoothing when the next point comes (RunTools::Smooth rewrites
  // the point before the newest): a run whose link failed keeps none still waiting for it.
  if (r.RunFailed() && r.m_iNN > RunTools::kSettledByNext)
    r.m_outcome.KeepBefore(r.m_iNN - 1, "its smoothing waited for the next point");
  r.DropPointCutByFault();  // Z'' moves behind the rows kept, not behind the row the fault cut
  const std::int32_t n = std::clamp(r.m_iNN, 0, r.m_maxPoints / 2), h = r.m_maxPoints / 2;
  // n never exceeds h, so copying upwards reads each Z'' before it can be overwritten: with n = 60
  // and h = 1000, 1000-1059 move to 60-119.
  if (r.m_x && r.m_y)
    for (std::int32_t k = 0; k < n; ++k) r.m_x[n + k] = r.m_x[k], r.m_y[n + k] = r.m_y[h + k];
  r.SetIBias(0);
  r.m_iBias = 0;
  r.CellOff();
}

bool DropsAndPrecondition(CRun& r, platform::DrawContext* dc) {
  for (int k = 0; k < r.m_smdeDrops && k < 1000; ++k) {
    r.DispenseDrop();
    r.WaitPumping(k + 1 < r.m_smdeDrops ? 600 : 100);
  }
  const float* t = r.m_preconditionTime;
  if (r.m_preconditionOn && (t[0] > 0 || t[1] > 0 || t[2] > 0)) {
    r.CellOn();
    // Leaving here keeps the cell on; EndOfRun switches it off.
    if (r.Precondition(dc) == 1) return false;
    r.CellOff();
  }
  return true;
}

bool CellOnAndQuiet(CRun& r, platform::DrawContext* dc) {
  r.CellOn();
  if (r.QuietTime(dc) == 1 || r.m_linkOk != 1 || r.Ended()) return false;
  if (r.m_rdeRotateRun) r.RotationOn();
  else r.RotationOff();
  return true;
}

void Status(RunPlotState& r, RunRecorder& rec, platform::DrawContext* dc, const char* fmt, ...) {
  if (!dc) return;
  r.m_statusText.clear();
  va_list ap;
  va_start(ap, fmt);
  platform::AppendFormatV(r.m_statusText, fmt, ap);
  va_end(ap);
  rec.Status(r.m_statusY1, r.m_statusText);
}

bool Wait(RunLink& r, std::uint32_t ms) {
  const std::uint32_t start = platform::TickCount();
  while (!r.m_runControl.stopRequested) {
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const std::uint32_t passed = platform::TickCount() - start;
    if (passed >= ms) return true;
    r.WaitPumping(std::min<std::uint32_t>(20, ms - passed));
  }
  return false;
}

// Code 32768 is zero: with full scale 10, code 49152 is 5 V, from which the offset is taken before
// the scale divides.
float Volts1(const CRun& r, float code) {
  return ((code - 32768.0f) * r.m_adcFullScale1 / 32768.0f - r.m_adcOffset1) / r.m_adcScale1;
}
float Volts2(const CRun& r, float code) {
  return ((code - 32768.0f) * r.m_adcFullScale2 / 32768.0f - r.m_adcOffset2) / r.m_adcScale2;
}

}  // namespace imp

namespace {
void RunImpedanceEntry(CRun& r, platform::DrawContext* dc) { imp::RunImpedance(r, dc); }
void RunTrendEntry(CRun& r, platform::DrawContext* dc) { imp::RunImpedanceTrend(r, dc); }
}  // namespace

void RegisterImpedanceLoops() {
  CRun::RegisterLoop(kTechImp, &RunImpedanceEntry);
  CRun::RegisterLoop(kTechImpt, &RunTrendEntry);
  CRun::RegisterLoop(kTechImpe, &RunTrendEntry);
}
