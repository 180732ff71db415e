// A data file through the document, as File > Open, View > Data Listing to a file and a save
// run them: the 65,536-point CV of a run opened, listed and saved, at the default data length
// (/0: 262,144 points per array) and at the largest (/6: 16,777,216). The first document of a
// process fixes its data length: each length runs in a process of its own
// (--benchmark_filter=/0/ or /6/; bench/alternate.py runs one process per filter). The work
// and the memory touched follow the points, not the length of the arrays: the two lengths cost
// about the same. BM_EmptyDocument gives what an empty document holds resident (MB).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/ecdoc.h"
#include "base/settings.h"
#include "datafile/datafile.h"
#include "platform/headless/headless_host.h"
#include "support/own_run_control.h"
#include "support/temp_home.h"

namespace {

constexpr int kPoints = 65536;

// The process's resident memory (MB), from /proc/self/statm.
double ResidentMb() {
  std::ifstream f("/proc/self/statm");
  long long size = 0, resident = 0;
  f >> size >> resident;
  return static_cast<double>(resident) * 4096.0 / (1 << 20);
}

// The one document of the process, at the data length of the first bench that runs.
struct Session {
  TempHome home;
  platform::ScopedHeadlessHost host;
  std::unique_ptr<CEcDoc> doc;
  int lengthIndex = -1;
  double residentBefore = 0, residentEmpty = 0;
  std::string file, text, saved;

  explicit Session(int index) : lengthIndex(index) {
    ResetAllSettings();
    g_dataLengthIndex = index;
    g_warnOverwrite = 0;
    residentBefore = ResidentMb();
    doc = std::make_unique<TestDoc>();
    residentEmpty = ResidentMb();
    host->boxes.clear();  // no instrument here
    file = home.path("cv.bin"), text = home.path("cv.txt"), saved = home.path("saved.bin");
    // A CV of a run: 0.1 V/s, 1 mV, 0 to 1 V and back, its potentials rebuilt from its parameters.
    CDataFile rec(static_cast<std::size_t>(kPoints));
    ExperimentParams& p = rec.m_p;
    p.m_technique = 0, p.m_initE = 0, p.m_highE = 1, p.m_lowE = -1, p.m_initPolarity = 1;
    p.m_si = 0.001f, p.m_scanRate = 0.1f, p.m_segments = 33, p.m_sensitivity = 1e-5f;
    rec.m_pointCount = kPoints;
    rec.m_typeWord = g_cfgMagic;
    for (int i = 0; i < kPoints; ++i) rec.m_y[i] = 1e-6f * std::sin(static_cast<float>(i) * 1e-3f);
    rec.WriteBinaryFile(file);
  }
  bool Right(benchmark::State& state) const {
    if (doc && doc->m_arrayLength == DataLengthOfIndex(lengthIndex)) return true;
    state.SkipWithError("each data length runs in a process of its own (--benchmark_filter=/0/ or /6/)");
    return false;
  }
};

Session& SessionFor(int index) {
  static std::unique_ptr<Session> s;
  if (!s) s = std::make_unique<Session>(index);
  return *s;
}

void Open(CEcDoc& d, const std::string& path) {
  if (!d.OnOpenDocument(path)) std::fprintf(stderr, "the file was not opened\n");
}

void BM_DocOpen(benchmark::State& state) {
  Session& s = SessionFor(static_cast<int>(state.range(0)));
  if (!s.Right(state)) return;
  Open(*s.doc, s.file);
  for (auto _ : state) Open(*s.doc, s.file);
  state.counters["points"] = s.doc->m_pointCount;
}

void BM_DocList(benchmark::State& state) {
  Session& s = SessionFor(static_cast<int>(state.range(0)));
  if (!s.Right(state)) return;
  Open(*s.doc, s.file);
  s.doc->m_textPath = s.text;
  s.doc->ListData(1);
  for (auto _ : state) s.doc->ListData(1);
}

void BM_DocSave(benchmark::State& state) {
  Session& s = SessionFor(static_cast<int>(state.range(0)));
  if (!s.Right(state)) return;
  Open(*s.doc, s.file);
  s.doc->m_saveMode = 1;
  s.doc->m_savePath = s.saved;
  s.doc->SaveData();
  for (auto _ : state) s.doc->SaveData();
}

// The resident memory an empty document added (its six arrays and the rest), once per process.
void BM_EmptyDocument(benchmark::State& state) {
  Session& s = SessionFor(static_cast<int>(state.range(0)));
  if (!s.Right(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(s.doc.get());
  state.counters["MB"] = s.residentEmpty - s.residentBefore;
}

}  // namespace

BENCHMARK(BM_EmptyDocument)->Arg(0)->Arg(6)->Iterations(1);
BENCHMARK(BM_DocOpen)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DocList)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DocSave)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
