// Streaming throughput of an acquisition loop against the simulated instrument
// over a real pseudo-terminal at the fast line (115200 baud).
//
// An amperometric i-t run of 100,000 points: the simulator serves on its own
// thread; the program's CPU time is that of the benchmark thread (the loop, the
// port reads, scaling, status and the retrieve file), the simulator excluded.
//   Unthrottled: the simulator as fast as it can go (the loop's ceiling); it
//                also finds the bytes per point of the run's data mode.
//   LineRate:    the simulator paced so that the points fill the line
//                (11,520 bytes/s), the fastest stream 115200 baud carries.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "acquisition/acquisition.h"
#include "base/settings.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/serialport.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"
#include "platform/serial.h"
#include "sim.h"

namespace {

constexpr int kPoints = 100000;
constexpr double kLineBytesPerSecond = 115200.0 / 10.0;  // 8N1

double ThreadCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

int BytesPerPoint(int mode) {
  switch (mode % 10) {
    case 3: return 3;
    case 4: return 4;
    case 5: return 5;
    default: return 2;
  }
}

void StreamRun(benchmark::State& state, bool lineRate) {
  platform::ScopedHeadlessHost host;
  char tmpl[] = "/tmp/qevbenchXXXXXX";
  std::string home = mkdtemp(tmpl);
  setenv("QEV_HOME", home.c_str(), 1);
  platform::ResetProgramDir();
  g_saveRetrieveDuringRun = 1;
  CRun::ClearLoops();
  RegisterAcquisitionLoops();
  const float si = 0.001f;
  // At the line rate one point arrives every bytesPerPoint byte times.
  static int bytesSeen = 0;
  if (lineRate && bytesSeen == 0) {
    state.SkipWithError("run Unthrottled first");
    return;
  }
  const double speed = lineRate ? si * kLineBytesPerSecond / bytesSeen : 1e6;
  for (auto _ : state) {
    qevsim::Options opt;
    opt.speed = speed;
    int fd = -1;
    std::string path = qevsim::OpenTerminal(fd);
    if (path.empty()) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    auto sim = std::make_unique<qevsim::Instrument>(fd, opt);
    std::atomic<bool> quit{false};
    std::thread served([&] { sim->Serve(&quit); });
    setenv("QEV_COM1", path.c_str(), 1);
    g_comPort = 1;
    g_fastComSpeed = 1;
    {
      CSerialPort port;
      port.OpenPort();
    }
    RunControl control;
    CRun r(control);
    r.m_technique = 11;
    r.m_sensIndex = 3, r.m_sensitivity = 1e-4f;
    r.m_quietTime = 0, r.m_checkConnBeforeRun = 0, r.m_calibBeforeRun = 0;
    r.m_initE = 0.0f, r.m_runTime = kPoints * si, r.m_sampleInterval = si;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    const int ok = r.Run(nullptr);
    const double cpu = ThreadCpuSeconds() - c0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    quit = true;
    served.join();
    platform::ThePort().Close();
    if (!sim->HungUp()) close(fd);
    if (ok != 1 || r.m_iNN != kPoints) {
      state.SkipWithError(("run ended early: " + std::to_string(r.m_iNN) + " points").c_str());
      return;
    }
    const int bytes = BytesPerPoint(r.m_wDataMode);
    bytesSeen = bytes;
    state.SetIterationTime(wall);
    state.counters["points"] = r.m_iNN;
    state.counters["bytes_per_point"] = bytes;
    state.counters["points_per_s"] = r.m_iNN / wall;
    state.counters["line_points_per_s"] = kLineBytesPerSecond / bytes;
    state.counters["cpu_us_per_point"] = 1e6 * cpu / r.m_iNN;
    state.counters["cpu_of_one_core_pct"] = 100.0 * cpu / wall;
    // CPU share if points came at the full line rate.
    state.counters["cpu_at_line_rate_pct"] = 100.0 * cpu / r.m_iNN * (kLineBytesPerSecond / bytes);
  }
  g_fastComSpeed = 0;
  CRun::ClearLoops();
}

void BM_StreamLineRate(benchmark::State& s) { StreamRun(s, true); }
void BM_StreamUnthrottled(benchmark::State& s) { StreamRun(s, false); }

}  // namespace

BENCHMARK(BM_StreamUnthrottled)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_StreamLineRate)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
