// What a run's waits cost while nothing happens: the process CPU time per second of waiting
// (a fraction of one core) and the wake-ups a second (pumps of the window's messages), for the
// waits in which the instrument sends nothing (a quiet time, a pause, a settling time) and the
// wait of a reader on a silent line (a pseudo-terminal with nothing behind it). The headless
// host stands for the window: no events come, so every wake-up is the wait's own.
//
//   build-bench/bench/bench_waits
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "base/settings.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/serialport.h"
#include "platform/headless/headless_host.h"
#include "platform/serial.h"

namespace {

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs wait() (about one second of waiting) and reports the CPU share and the wake-ups a second.
template <class Wait>
void Measure(benchmark::State& state, platform::HeadlessHost& host, Wait&& wait) {
  long pumps = 0;
  host.onPump = [&] { ++pumps; };
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), w0 = Seconds(CLOCK_MONOTONIC);
    wait();
    cpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
    wall += Seconds(CLOCK_MONOTONIC) - w0;
  }
  host.onPump = nullptr;
  state.counters["cpu_per_s_waited"] = wall > 0 ? cpu / wall : 0;
  state.counters["wakeups_per_s"] = wall > 0 ? static_cast<double>(pumps) / wall : 0;
}

// The quiet time with its elapsed-time text (display No), one second.
void BM_QuietTime(benchmark::State& state) {
  platform::ScopedHeadlessHost host;
  RunControl control;
  CRun run(control);
  run.m_linkOk = 1;
  Measure(state, host.get(), [&] {
    bool stopped = false;
    run.TimedWait(1.0f, [](std::uint32_t) {}, nullptr, &stopped);
  });
}
BENCHMARK(BM_QuietTime)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pause of one second: a timer (the user's Stop) ends it.
void BM_Pause(benchmark::State& state) {
  platform::ScopedHeadlessHost host;
  RunControl control;
  CRun run(control);
  Measure(state, host.get(), [&] {
    control.ClearRequests();
    control.pauseRequested = 1;
    const int timer = host->SetTimer(1000, [&] { control.stopRequested = 1; });
    run.PauseRun(nullptr);
    host->KillTimer(timer);
  });
}
BENCHMARK(BM_Pause)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A settling time (the filters after filter code 8, a segment kept in the instrument).
void BM_Settling(benchmark::State& state) {
  platform::ScopedHeadlessHost host;
  RunControl control;
  CRun run(control);
  Measure(state, host.get(), [&] { run.WaitUnlessStopped(1000); });
}
BENCHMARK(BM_Settling)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A reader on a silent line until its bound (one second) ends the wait as a failed link.
void BM_SilentLine(benchmark::State& state) {
  platform::ScopedHeadlessHost host;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  setenv("QEV_COM1", ptsname(master), 1);
  g_comPort = 1;
  CSerialPort port;
  if (port.OpenPort() != 1) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  RunControl control;
  CRun run(control);
  run.m_replyTimeoutMs = 1000;
  Measure(state, host.get(), [&] {
    run.m_linkOk = 1, run.m_abortState = 0;
    run.ReadValueWait2(nullptr);
  });
  platform::ThePort().Close();
  close(master);
}
BENCHMARK(BM_SilentLine)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
