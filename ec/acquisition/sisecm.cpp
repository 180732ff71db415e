// Surface interrogation SECM: two runs one after the other, first on the
// substrate electrode and then on the probe, each a cyclic sweep or a sequence of
// potential steps, with a delay, a manual go-ahead or an open-circuit level
// between them. The data set holds the substrate's curve followed by the probe's.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "acquisition/sweep_internal.h"
#include "base/settings.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {
namespace {

enum Action { kDelay = 0, kManual = 1, kOcpLevel = 2 };

// How a run (or a wait between the runs) ended.
enum class End {
  kDone,     // complete: go on
  kStopped,  // a stop, an abort level or a lost reading: the data set is closed with what came
  kRefused,  // refused before it started (run error) or the link failed at its start
};

// One run's parameters, from the runner's fields of the technique.
struct RunSpec {
  bool substrate = true;
  float initE = 0, finalE = 0, rate = 0, segments = 1, sens = 1e-6f;
  float sweepInterval = 0.001f, pulseWidth = 0.25f, stepInterval = 0.001f, quiet = 0;
  bool step = false;
};

RunSpec SpecOf(const CRun& r, int k) {
  RunSpec s;
  s.substrate = k == 0;
  s.initE = r.m_stepE2[k], s.finalE = r.m_stepTime2[k], s.rate = r.m_stepRate[k];
  s.segments = k == 0 ? r.m_segments : r.m_impCycles[6];
  s.sens = k == 0 ? r.m_sensitivity : r.m_sensitivity2;
  s.sweepInterval = k == 0 ? r.m_sampleInterval : r.m_sampleWidth;
  s.pulseWidth = k == 0 ? r.m_pulseWidth : r.m_pulseWidth2;
  s.stepInterval = r.m_stepTime[k];
  s.quiet = k == 0 ? r.m_quietTime : r.m_runTime;
  s.step = (k == 0 ? r.m_scanDirection : r.m_smplChannel) != 0;
  return s;
}

// Potential of the converter sum of n readings of the potential input (the
// input reads the negated potential).
float OcpOf(const CRun& r, float sum, float n) {
  return -(((sum / n - 32768.0f) * r.m_adcFullScale1 / 32768.0f - r.m_adcOffset1) / r.m_adcScale1);
}

// A pumped wait: ends when `seconds` have passed (never when negative), when
// done() says so, on Skip (cleared) or on Stop. show(elapsed) is called whenever
// the tenth of a second shown changes.
template <class Done, class Show>
End PumpedWait(RunLink& r, double seconds, Done done, Show show) {
  const std::uint32_t t0 = platform::TickCount();
  long shown = -1;
  for (;;) {
    const double elapsed = static_cast<std::uint32_t>(platform::TickCount() - t0) / 1000.0;
    if (seconds >= 0 && elapsed >= seconds) return End::kDone;
    if (done()) return End::kDone;
    if (r.m_linkOk != 1) return End::kStopped;
    const long tenth = static_cast<long>(elapsed * 10);
    if (tenth != shown) shown = tenth, show(elapsed);
    r.PumpMessages();
    if (r.m_runControl.skipWaitRequested) {
      r.m_runControl.skipWaitRequested = 0;
      return End::kDone;
    }
    if (r.m_runControl.stopRequested) {
      r.m_abortState = 1;
      return End::kStopped;
    }
    platform::Sleep(1);
  }
}

class Sisecm {
 public:
  Sisecm(CRun& r, platform::DrawContext* dc) : r_(r), dc_(dc), rec_(r, dc) {}
  void Run();

 private:
  End OneRun(const RunSpec& s);
  // Limits, range and potentials of a run; false when its span is refused.
  bool Potentials(const RunSpec& s);
  End Sweep(const RunSpec& s);
  End Step(const RunSpec& s);
  End Start(const RunSpec& s, std::uint32_t code);
  End Between();
  End OcpLevel();
  void DrawFrame(float x0, float x1, std::int32_t xFlip, std::int32_t titles);
  // The stop bytes after a complete run, then whatever the instrument sent after
  // them is dropped: no late reading is taken for an answer of the next exchange.
  void EndInstrumentRun();
  void Status2(const std::string& text) { rec_.Note(text); }

  CRun& r_;
  platform::DrawContext* dc_;
  RunRecorder rec_;
  float segmentsSet_ = 1;  // segments of the running run
  float initPN_ = 0;
  std::string line_;
};

bool Sisecm::Potentials(const RunSpec& s) {
  CRun& r = r_;
  r.m_highE = std::max(s.initE, s.finalE), r.m_lowE = std::min(s.initE, s.finalE);
  initPN_ = s.finalE >= s.initE ? 1.0f : 0.0f;
  const float span = r.m_highE - r.m_lowE;
  r.m_voltsPerCount = 0.0001f;
  if (span > r.m_maxSpan) r.m_voltsPerCount = 0.0002f;
  if (span > 2 * r.m_maxSpan) {
    r.ShowRunError(kRunErrorHighLowRange);
    return false;
  }
  const float limit = r.m_voltsPerCount * 32767;
  r.m_eRange = limit;
  float e1 = s.initE, bias = r.m_eOffset;
  if (r.m_highE > limit) e1 = s.initE - (r.m_highE - limit), bias = r.m_highE - limit + r.m_eOffset;
  if (r.m_lowE < -limit) e1 = -limit - r.m_lowE + s.initE, bias = r.m_lowE + limit + r.m_eOffset;
  r.SetPotentialRange(r.m_voltsPerCount <= 0.0001001f ? 1 : 0);
  r.SetPotentials(e1, bias);
  r.m_initPolarity = initPN_;
  r.m_scanDirection = static_cast<std::int32_t>(initPN_);
  return true;
}

void Sisecm::DrawFrame(float x0, float x1, std::int32_t xFlip, std::int32_t titles) {
  r_.m_yRange = r_.m_sensScale / 10;
  rec_.ClearedFrame(x0, x1, titles, xFlip != 0);
}

End Sisecm::Start(const RunSpec& s, std::uint32_t code) {
  CRun& r = r_;
  r.SendCommand(wire::kDispenseDrop);
  platform::Sleep(1);
  if (!g_triggerAfterQuiet && r.m_extTrigger) r.WaitForTrigger(dc_);
  r.SetGalvanostat(1);
  r.SetEReadout(1);
  r.SleepMs(5);
  if (s.substrate) r.SetSwitch94(1);
  else r.SetOpenCircuit(1);
  if (r.m_linkOk != 1) return End::kRefused;
  if (s.quiet > 0) {
    const double seconds = static_cast<std::int64_t>(static_cast<double>(s.quiet) * 1000) / 1000.0;
    const End e = PumpedWait(r, seconds, [] { return false; }, [&](double elapsed) {
      rec_.StatusF("Quiet Time = %.1fs         ", elapsed);
    });
    if (e == End::kStopped) return r.m_linkOk == 1 ? End::kStopped : End::kRefused;
  }
  if (r.m_linkOk != 1) return End::kRefused;
  // The start block carries the run's segments in m_segments.
  const float keep = r.m_segments;
  r.m_segments = segmentsSet_;
  r.SendCommand(code);
  r.m_segments = keep;
  if (r.m_linkOk != 1) return End::kRefused;
  if (s.substrate) r.WaitForTriggerAfterQuietTime(dc_);
  MarkStart(r);
  r.m_iNN = 0;
  r.m_charge = 0;
  r.m_overflow = 0;
  return r.m_abortState ? End::kStopped : End::kDone;
}

End Sisecm::Sweep(const RunSpec& s) {
  CRun& r = r_;
  const float span = r.m_highE - r.m_lowE;
  const bool fine = r.m_voltsPerCount < 0.000101f;
  const long long L = std::max(1, r.m_maxPoints / 2);
  r.m_si = static_cast<float>(static_cast<long long>(s.sweepInterval / 0.001 + 0.49) * 0.001);
  sweep::FitInterval(r, span * segmentsSet_, L);
  SetSampleTimer(r, r.m_voltsPerCount / r.m_scanRate);
  r.m_wStartA = r.m_wStartB = static_cast<std::int32_t>(span / 0.001 + 0.001);
  r.m_wStartC = fine ? 10 : 5;
  // Data mode: single words averaged by the instrument in the middle rates, else sums.
  const float v = r.m_scanRate;
  float divisor = 1;
  std::int32_t mode;
  if (v > 0.2001 && v < r.m_maxScanRateLimit) {
    mode = sweepmode::kWords;
    r.m_avgShift = v <= 0.78125 ? 6 : v <= 1.5625 ? 5 : v <= 3.125 ? 4 : 3;
  } else {
    float n = sweep::SamplesIn(0.001 / v, r);
    mode = n < 65536 ? sweepmode::kSums4 : sweepmode::kSums5;
    n = std::min(n, 16711425.0f);
    SplitCount(r, std::floor(n / 10), &divisor);
    divisor *= fine ? 10 : 5;
  }
  r.m_wDataMode = mode;
  // Segments that fit the half of the arrays a run may fill.
  const float perSegment = span / r.m_si;
  float f = std::max(1.0f, std::floor(static_cast<float>(L) / perSegment));
  if (segmentsSet_ < f) f = segmentsSet_;
  segmentsSet_ = f;
  const long long points = std::clamp<long long>(static_cast<long long>(perSegment * f + 0.001), 0, L);
  r.m_pointCount = static_cast<std::int32_t>(points);
  r.m_wPointsTotal = r.m_pointCount;
  const int n = std::max(1, static_cast<int>(r.m_si / 0.001 + 0.001));
  r.m_scanDirection = static_cast<std::int32_t>(initPN_);
  DrawFrame(std::min(s.initE, s.finalE), std::max(s.initE, s.finalE), r.GetXAxisFlip(), 0);
  const End started = Start(s, wire::kStartSweep);
  if (started != End::kDone) return started;
  sweep::Silence silence(r, false, span * segmentsSet_ / v, r.m_si / v);
  const int bytes = mode == sweepmode::kSums4 ? 4 : mode == sweepmode::kSums5 ? 5 : 2;
  float E = sweep::FirstPotential(r, false);
  int segment = 0;
  for (long long k = 0;; ++k) {
    if (r.CheckStop(dc_)) {
      if (segmentsSet_ > segment) segmentsSet_ = static_cast<float>(segment + 1);
      return End::kStopped;
    }
    if (segment >= static_cast<int>(segmentsSet_) || k >= points) return End::kDone;
    double sum = 0;
    for (int j = 0; j < n; ++j) {
      sum += ReadRaw(r, dc_, bytes);
      if (r.m_abortState) return End::kStopped;
    }
    if (k == 0) silence.FirstPointCame();
    const float raw = r.MeanReading(sum, n * (mode == sweepmode::kWords ? 1.0 : static_cast<double>(divisor)));
    if (r.m_abortState) return End::kStopped;
    const float volts = Volts1(r, raw);
    CheckOverflow(r, rec_, volts);
    float i = Current(r, volts, r.m_sensScale);
    r.m_x[k] = E;
    r.m_y[k] = i;
    r.m_charge += i * r.m_si / r.m_scanRate;
    if (!s.substrate) rec_.Values(E, i);
    if (dc_) {
      rec_.StatusF("Seg = %ld  E = %+.4fV  i = %+.3eA  Q = %+.3eC  ", static_cast<long>(segment + 1), E, i,
              r.m_charge);
      PlotPoint(rec_, E, i);
    }
    sweep::NextPotential(r, &E, &segment);
    r.m_iNN = static_cast<std::int32_t>(k + 1);
    if (r.CheckAbortLevel(i)) return End::kStopped;
    rec_.EndPoint();
  }
}

End Sisecm::Step(const RunSpec& s) {
  CRun& r = r_;
  const std::int32_t L = std::max(1, r.m_maxPoints), L2 = std::max(1, r.m_maxPoints / 2);
  float w = s.pulseWidth;
  r.m_si = std::max(0.0005f, s.stepInterval);
  if (!(w > 0) || !std::isfinite(w)) return End::kRefused;
  if (w / r.m_si < 5) r.m_si = w / 5;
  if (w / r.m_si > 65500) r.m_si = std::max(r.m_si, RoundUpOneDigit(w / 65500.0f));
  if (w * segmentsSet_ / r.m_si > L) r.m_si = std::max(r.m_si, RoundUpOneDigit(w * segmentsSet_ / static_cast<float>(L)));
  // Whole units of the timer grid; below 0.1 ms the interval stays as it is.
  double unit = 0;
  if (r.m_si > 1e-4 && r.m_si <= 1e-3) unit = 1e-5;
  else if (r.m_si > 1e-3 && r.m_si <= 1e-2) unit = 1e-4;
  if (unit > 0) {
    const float g = static_cast<float>(unit);
    const float q = r.m_si / g;
    auto m = static_cast<std::int64_t>(q + 1e-6);
    if (q - static_cast<float>(m) > 0.001) ++m;
    r.m_si = static_cast<float>(m) * g;
  }
  const std::int32_t perStep = static_cast<std::int32_t>(w / r.m_si + 0.001);
  if (perStep < 1) return End::kRefused;
  if (static_cast<double>(perStep) * segmentsSet_ > L2) segmentsSet_ = static_cast<float>(L2 / perStep);
  r.m_wStartA = perStep;
  const std::int32_t points = static_cast<std::int32_t>(segmentsSet_ + 0.001) * perStep;
  r.m_pointCount = r.m_wPointsTotal = points;
  SetSampleTimer(r, r.m_si);
  const float divisor = SummedMode(r, 1, timemode::kSums3, 16777216.0f);
  // The two step levels as DAC words, moved into the E1 DAC's reach; the first step goes to Final E.
  const float limit = r.m_eRange;
  float hi = r.m_highE, lo = r.m_lowE;
  if (r.m_highE > limit) hi = limit, lo = r.m_lowE - (r.m_highE - limit);
  if (r.m_lowE < -limit) hi = -limit - r.m_lowE + r.m_highE, lo = -limit;
  r.m_wEHigh = r.EToDacWord(hi), r.m_wELow = r.EToDacWord(lo);
  if (static_cast<std::int32_t>(initPN_) == 0) std::swap(r.m_wEHigh, r.m_wELow);
  DrawFrame(0, static_cast<float>(perStep) * r.m_si * segmentsSet_, 0, 1);
  const End started = Start(s, wire::kStartStep);
  if (started != End::kDone) return started;
  Silence silence(r, r.m_si);  // a reading's interval
  const int bytes = BytesOfMode(r.m_wDataMode);
  float i = 0;
  End end = End::kDone;
  for (std::int32_t k = 0; k < points; ++k) {
    const float t = static_cast<float>(k + 1) * r.m_si;
    const float raw = r.MeanReading(ReadRaw(r, dc_, bytes), divisor);
    if (r.m_abortState) {
      end = End::kStopped;
      break;
    }
    const float u = Volts1(r, raw);
    CheckOverflow(r, rec_, u);
    i = Current(r, u, r.m_sensScale);
    r.m_charge += i * r.m_si;
    r.m_x[k] = t;
    r.m_y[k] = i;
    rec_.StatusF("t = %+.6fs  i = %+.3eA ", t, i);
    if (!s.substrate) rec_.Values(t, i);
    PlotPoint(rec_, t, i);
    r.m_iNN = k + 1;
  }
  r.m_pointsPerStep = perStep;
  if (end != End::kDone) return end;
  rec_.EndPoint();
  if (r.CheckStop(dc_)) return End::kStopped;
  // The abort levels once, on the last point.
  if (r.m_iNN > 0 && r.CheckAbortLevel(i)) return End::kStopped;
  return End::kDone;
}

End Sisecm::OneRun(const RunSpec& s) {
  CRun& r = r_;
  r.m_initE = s.initE, r.m_finalE = s.finalE, r.m_scanRate = s.rate, r.m_sensScale = s.sens;
  segmentsSet_ = std::max(1.0f, std::floor(s.segments + 0.001f));
  r.m_wCellAfterRun = ((s.substrate && r.m_motor == kOcpLevel) || r.m_cellOnBetweenRuns) ? 1 : 0;
  r.m_wStartTail[6] = s.substrate ? 99 : 0;
  r.m_adcInput = s.substrate ? 2 : 0;
  r.SendCommand(wire::kSelectAdc);
  r.SetSwitch86(s.substrate ? 1 : 0);
  if (r.m_linkOk != 1) return End::kRefused;
  if (!Potentials(s)) return End::kRefused;
  if (r.m_linkOk != 1) return End::kRefused;
  return s.step ? Step(s) : Sweep(s);
}

void Sisecm::EndInstrumentRun() {
  SendStopBytes(r_);
  platform::ThePort().Purge();
}

End Sisecm::OcpLevel() {
  CRun& r = r_;
  const float level = r.m_tolerance;
  constexpr float kCount = 50000;
  auto read = [&](float* o) {
    r.m_adcCount = static_cast<std::int32_t>(kCount);
    r.m_adcInput = 3;
    r.SendCommand(wire::kReadAdc);
    if (r.m_linkOk != 1) return false;
    const float sum = r.m_port.ReadLE32();
    if (r.ReplyFailed()) return false;
    *o = OcpOf(r, sum, kCount);
    return true;
  };
  float o0 = 0, o = 0;
  if (!read(&o0)) return End::kStopped;
  r.SetGalvanostat(0);
  o = o0;
  const bool rising = level > o0, falling = level < o0;
  const std::uint32_t t0 = platform::TickCount();
  const End e = PumpedWait(
      r, -1,
      [&] {
        if (!read(&o)) return true;
        platform::Sleep(1);
        return (falling && o <= level) || (rising && o >= level);
      },
      [&](double) {
        if (!dc_) return;
        line_.clear();
        platform::AppendFormat(line_, "Start when OCP reaches %.3fV.  Time elapsed = %.1fs,  OCP Reading = %.3fV        ",
                               level, static_cast<std::uint32_t>(platform::TickCount() - t0) / 1000.0, o);
        Status2(line_);
      });
  if (r.m_linkOk != 1) return End::kStopped;
  r.SetSwitch94(0);
  return e;
}

End Sisecm::Between() {
  CRun& r = r_;
  switch (r.m_motor) {
    case kDelay: {
      const double delay = r.m_delayTime;
      if (!(delay > 0)) return End::kDone;
      return PumpedWait(r, delay, [] { return false; }, [&](double elapsed) {
        if (!dc_) return;
        line_.clear();
        platform::AppendFormat(line_, "Delay Time = %.1fs   Remaining Time = %.1fs        ", delay,
                               std::max(0.0, delay - elapsed));
        Status2(line_);
      });
    }
    case kManual:
      Status2("Click Run to Start the Next Run ...        ");
      return PumpedWait(r, -1, [] { return false; }, [](double) {});
    case kOcpLevel:
      return OcpLevel();
    default:
      return End::kDone;
  }
}

void Sisecm::Run() {
  CRun& r = r_;
  if (r.m_extTrigger && g_triggerAfterQuiet == 1) r.m_wStartD = 2;
  if ((r.m_stepRate[0] > 0.5 || r.m_stepRate[1] > 0.5) && g_fastComSpeed != 1) {
    platform::MessageBox("Fast Com Port Speed is required for scan rate > 0.5V/s.", "Error", platform::Buttons::Ok,
                         platform::Icon::None);
    return;
  }
  r.m_iNN = r.m_iNN2 = 0;
  const std::int32_t half = r.m_maxPoints / 2;
  // Substrate run. Its points stay where they are when the data set closes here.
  const RunSpec substrate = SpecOf(r, 0);
  End e = OneRun(substrate);
  if (e == End::kRefused) return;
  if (e == End::kDone) EndInstrumentRun();
  if (e == End::kDone && (r.m_motor == kDelay || r.m_motor == kManual)) r.SetSwitch94(0);
  const std::int32_t substratePoints = std::clamp(r.m_iNN, 0, std::max(0, half));
  r.m_iNN = substratePoints;
  if (e != End::kDone) return;
  // The substrate's points wait in the second half while the probe's fill the first.
  std::copy(r.m_x, r.m_x + substratePoints, r.m_x + half);
  std::copy(r.m_y, r.m_y + substratePoints, r.m_y + half);
  if (Between() != End::kDone) {
    // The data set holds the substrate's points taken: still in place at the start.
    if (r.m_linkOk == 1) r.SetSwitch94(0);
    return;
  }
  // Probe run.
  const RunSpec probe = SpecOf(r, 1);
  e = OneRun(probe);
  if (e == End::kRefused) {
    // Nothing of the probe was recorded: the substrate's points stand first again.
    std::copy(r.m_x + half, r.m_x + half + substratePoints, r.m_x);
    std::copy(r.m_y + half, r.m_y + half + substratePoints, r.m_y);
    r.m_iNN = substratePoints;
    return;
  }
  if (e == End::kDone) EndInstrumentRun();
  r.CellOff();
  // The substrate's points first, the probe's behind them. The probe's lie at the
  // start and the substrate's in the second half: the halves are exchanged over
  // the points they hold, then the probe's move down behind the substrate's
  // (forward copy: the destination never lies behind the source).
  r.DropPointCutByFault();  // a fault in the probe's data cuts the probe's last point
  const std::int32_t probePoints = std::clamp(r.m_iNN, 0, std::max(0, half));
  const std::int32_t m = std::max(substratePoints, probePoints);
  for (std::int32_t j = 0; j < m; ++j) {
    std::swap(r.m_x[j], r.m_x[half + j]);
    std::swap(r.m_y[j], r.m_y[half + j]);
  }
  for (std::int32_t j = 0; j < probePoints; ++j) {
    r.m_x[substratePoints + j] = r.m_x[half + j];
    r.m_y[substratePoints + j] = r.m_y[half + j];
  }
  r.m_iNN = substratePoints;
  r.m_iNN2 = probePoints;
}

}  // namespace

void RunSisecm(CRun& r, platform::DrawContext* dc) { Sisecm(r, dc).Run(); }

}  // namespace acq
