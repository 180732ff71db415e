// The square wave generator: the instrument switches the cell between two levels
// for a number of cycles by itself; the host counts the cycles by the clock and
// shows how many have passed and remain until the time is up or Stop.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {

namespace {
// Three 16-bit words hold counts below 2^48, about 2.8e14, so this cap keeps the top word made in
// SquareWaveWords in range.
constexpr double kMaxCycles = 1e14;
constexpr double kLongLimit = 2147418112.0;  // largest count shown as a whole number
}  // namespace

// Only computes: r stays as it is and nothing is sent, so the caller has to copy the words into
// the run's registers.
SwgWords SquareWaveWords(const CRun& r) {
  SwgWords w;
  double n = static_cast<double>(r.m_segments);
  // The negated test turns a NaN into 0 cycles as well as a negative count.
  if (!(n > 0)) n = 0;
  w.cycles = std::floor(std::min(n, kMaxCycles));
  const float lim = r.m_eRange;
  std::int32_t hi = r.EToDacWord(r.m_highE), lo = r.EToDacWord(r.m_lowE);
  // Both levels move by the excess, which keeps their distance: with a limit of 10, levels of 10.5
  // and 9.5 become 10 and 9.
  if (r.m_highE > lim) hi = r.EToDacWord(lim), lo = r.EToDacWord(r.m_lowE - (r.m_highE - lim));
  if (r.m_lowE < -lim) hi = r.EToDacWord(r.m_highE + (-lim - r.m_lowE)), lo = r.EToDacWord(-lim);
  if (static_cast<std::int32_t>(r.m_initPolarity) == 1) std::swap(hi, lo);
  w.first = hi, w.second = lo;
  const double c = w.cycles;
  if (c < 65535) {
    w.low = static_cast<std::int32_t>(c);
  } else if (c < 4294967296.0) {
    // 100000 cycles give mid 1 and low 34464.
    w.mid = static_cast<std::int32_t>(std::floor(c / 65536));
    w.low = static_cast<std::int32_t>(c - w.mid * 65536.0);
  } else {
    // 1e14 cycles give high 23283, mid 4218 and low 16384; a double holds whole numbers of this
    // size exactly, so the split loses nothing.
    w.high = static_cast<std::int32_t>(std::floor(c / 65536 / 65536));
    const double rest = c - w.high * 65536.0 * 65536.0;
    w.mid = static_cast<std::int32_t>(std::floor(rest / 65536));
    w.low = static_cast<std::int32_t>(std::fmod(rest, 65536.0));
  }
  return w;
}

// The three lines of the count display for `elapsed` seconds of a run of n cycles.
SwgDisplay SquareWaveDisplay(double n, double freq, double elapsed) {
  SwgDisplay d;
  // The clamps hold the display at its end values: 100 cycles at 10 Hz show 100 done, 0 left and 0
  // s after 12 s.
  const double done = std::min(elapsed * freq, n);
  const double left = std::max(n - elapsed * freq, 0.0);
  const double remaining = std::max(n / freq - elapsed, 0.0);
  d.done = done <= kLongLimit ? platform::Format("Cycles = %ld", static_cast<long>(done)) + std::string(10, ' ')
                              : platform::Format("Cycles = %.12e", done) + std::string(28, ' ');
  d.left = left <= kLongLimit
               ? platform::Format("Remaining Cycles = %ld", static_cast<long>(left)) + std::string(10, ' ')
               : platform::Format("Remaining Cycles = %.12e", left) + std::string(39, ' ');
  d.time = left <= kLongLimit ? platform::Format("%.1f sec remaining", remaining) + std::string(11, ' ')
                              : platform::Format("%.11e sec remaining", remaining) + std::string(29, ' ');
  d.remainingSeconds = remaining;
  return d;
}

void RunSquareWaveGenerator(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  // Tested before anything else because the half period and the remaining time both divide by the
  // frequency.
  if (!r.NeedsMet({{r.m_freq > 0, kRunErrorNoFrequency}})) return;
  const SwgWords w = SquareWaveWords(r);
  r.m_wEHigh = w.first, r.m_wELow = w.second;
  r.m_avgCount = w.low, r.m_avgShift = w.mid, r.m_wStartC = w.high;
  // Half a period, the time spent at one level: 10 Hz gives 0.05 s.
  SetSampleTimer(r, 1.0f / r.m_freq / 2.0f);
  rec.YAxisAlone();
  r.SendCommand(wire::kStartSwg);
  if (r.m_linkOk != 1) return;
  MarkStart(r);
  const std::uint32_t start = static_cast<std::uint32_t>(r.m_startTick);
  std::uint32_t shown = start;
  for (;;) {
    const std::uint32_t now = platform::TickCount();
    // The unsigned difference stays right when the millisecond counter wraps during a run.
    const double elapsed = static_cast<std::uint32_t>(now - start) / 1000.0;
    SwgDisplay d = SquareWaveDisplay(w.cycles, r.m_freq, elapsed);
    // Draws at most once per tick, but also in the last pass, so that the final counts appear.
    if (static_cast<std::int32_t>(now - shown) > 0 || d.remainingSeconds <= 0) {
      rec.Text(4000, 6000, d.done);
      rec.Text(4000, 5000, d.left);
      rec.Text(4000, 4000, d.time);
      shown = now;
    }
    if (d.remainingSeconds <= 0) break;
    // A received byte is dropped and the loop goes round at once; with none waiting, the pass
    // sleeps, handles messages and then looks for a stop.
    if (r.m_port.ReadByteNoWait() < 0) {
      platform::Sleep(1);
      r.PumpMessages();
      if (r.m_runControl.stopRequested) break;
    }
  }
  // Reached both when the time is up and after a stop, so m_abortState is 1 after either.
  SendStopBytes(r);
  r.m_abortState = 1;
}

}  // namespace acq
