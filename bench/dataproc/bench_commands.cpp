// Each DataProc command on a 16,777,216-point data set, through the document as the menu runs
// it (dialog answered with its kept settings, override on): the engine's work, the copies
// between the document and the engine, and the plot prepared again. The data are put back
// between iterations, outside the timing. One untimed run first: the first command of a
// session maps its engine's arrays afresh (a page fault per page), later ones reuse them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "base/settings.h"
#include "datafile/datafile.h"
#include "platform/headless/headless_host.h"
#include "support/own_run_control.h"
#include "support/temp_home.h"

namespace {

constexpr int kPoints = 16777216;

struct Bench {
  TempHome home;
  platform::ScopedHeadlessHost host;
  std::unique_ptr<CEcDoc> doc;
  std::vector<float> x, y;

  explicit Bench(int technique, int n) {
    ResetAllSettings();
    g_dataLengthIndex = 6;  // 16,777,216 points per array
    doc = std::make_unique<TestDoc>();
    CEcDoc& d = *doc;
    ExperimentParams& p = d.m_params;
    p.m_technique = technique;
    p.m_si = 1e-6f;
    p.m_scanRate = 0.1f;
    p.m_initE = 0.0f, p.m_highE = 16.0f, p.m_lowE = 0.0f, p.m_initPolarity = 1.0f, p.m_segments = 1;
    x.resize(static_cast<size_t>(n));
    y.resize(static_cast<size_t>(n));
    float t = 0.0f;  // the times a data file reader rebuilds: the interval added point by point
    for (int i = 0; i < n; ++i) {
      t += 1e-6f;
      x[static_cast<size_t>(i)] = t;
      y[static_cast<size_t>(i)] = std::sin(static_cast<float>(i) * 1e-5f) + 0.01f * static_cast<float>((i * 37) % 101);
    }
    d.m_pointCount = n;
    Reset();
    d.CopyParamsToData();
    d.PreparePlotData();
    host->dialogHandler = [](platform::Dialog&) {};  // OK with the kept settings
    host->boxes.clear();  // no instrument here
  }
  void Reset() {
    CEcDoc& d = *doc;
    d.m_pointCount = static_cast<std::int32_t>(x.size());
    std::memcpy(d.m_workX.data(), x.data(), x.size() * sizeof(float));
    std::memcpy(d.m_workY.data(), y.data(), y.size() * sizeof(float));
    d.m_params.m_si = 1e-6f;
  }
};

void RunCommand(benchmark::State& state, int technique, int n, int command,
                const std::function<void(Bench&)>& before = {}) {
  Bench b(technique, n);
  if (b.doc->m_workX.size() < static_cast<size_t>(kPoints)) {
    state.SkipWithError("the document's arrays are too small");
    return;
  }
  if (before) before(b);
  b.doc->OnCommand(command);
  b.Reset();
  for (auto _ : state) {
    b.doc->OnCommand(command);
    state.PauseTiming();
    b.Reset();
    state.ResumeTiming();
  }
  if (!b.host->boxes.empty()) state.SkipWithError(b.host->LastBoxText().c_str());
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Smooth(benchmark::State& s) { RunCommand(s, 11, kPoints, ID_DATAPROC_SMOOTH); }
void BM_Derivative(benchmark::State& s) { RunCommand(s, 11, kPoints, ID_DATAPROC_DERIVATIVES); }
void BM_Integration(benchmark::State& s) { RunCommand(s, 11, kPoints, ID_DATAPROC_INTEGRATION); }
void BM_SemiIntegral(benchmark::State& s) {
  RunCommand(s, 11, kPoints, ID_DATAPROC_SEMIINTEG_SEMIDERIV, [](Bench& b) { b.doc->m_proc.semiMode = 1; });
}
void BM_Interpolation(benchmark::State& s) { RunCommand(s, 11, kPoints / 2, ID_DATAPROC_INTERPOLATION); }
void BM_BaselineFitting(benchmark::State& s) {
  RunCommand(s, 1, kPoints, ID_DATAPROC_BASELINE_FITTING, [](Bench& b) {
    b.doc->m_proc.baselineOrder = 3;
    b.doc->m_proc.baselineSave = 1;
  });
}
void BM_PointRemoving(benchmark::State& s) {
  // The dialog's counts start at 0 each time: the script asks for 100 points at each end.
  RunCommand(s, 11, kPoints, ID_DATAPROC_DATA_POINT_REMOVING, [](Bench& b) {
    b.host->dialogHandler = [](platform::Dialog& d) {
      d.SetText(CRemove::kIdBegin, "100");
      d.SetText(CRemove::kIdEnd, "100");
    };
  });
}
void BM_MathOperation(benchmark::State& s) {
  RunCommand(s, 11, kPoints, ID_DATAPROC_MATHEMATICAL_OPERATION, [](Bench& b) { b.doc->m_proc.mathOperation = 5; });
}
void BM_FourierSpectrum(benchmark::State& s) { RunCommand(s, 11, kPoints, ID_DATAPROC_FOURIER_SPECTRUM); }
// A second data file of the same technique and points, answered to every file dialog; the
// present data take the times its reader rebuilds, so that the commands find the same X data
// and do their work instead of stopping at "Different X data array.".
void UseSecondFile(Bench& b, const char* name, float value) {
  const std::string path = b.home.path(name);
  CDataFile rec(b.doc->m_workX.size());
  rec.m_p.m_technique = 11, rec.m_p.m_si = 1e-6f, rec.m_pointCount = kPoints, rec.m_typeWord = g_cfgMagic;
  for (int i = 0; i < kPoints; ++i) rec.m_y[i] = value;
  rec.WriteBinaryFile(path);
  CDataFile back(b.doc->m_workX.size());
  back.m_typeWord = g_cfgMagic;
  back.m_filePath = path;
  if (back.ReadBinaryFile(false)) std::copy(back.m_x, back.m_x + kPoints, b.x.begin());
  b.Reset();
  for (int k = 0; k < 1000; ++k) b.host->fileAnswers.push_back({path});
}
void BM_BackgroundSubtraction(benchmark::State& s) {
  RunCommand(s, 11, kPoints, ID_DATAPROC_BACKGROUND_SUBTRACTION, [](Bench& b) {
    UseSecondFile(b, "bkg.bin", 0.5f);
    b.doc->m_overrideData = 1;
  });
}
void BM_SignalAveraging(benchmark::State& s) {
  RunCommand(s, 11, kPoints, ID_DATAPROC_SIGNAL_AVERAGING, [](Bench& b) { UseSecondFile(b, "avg.bin", 0.25f); });
}

BENCHMARK(BM_Smooth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Derivative)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Integration)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SemiIntegral)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Interpolation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineFitting)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointRemoving)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MathOperation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FourierSpectrum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackgroundSubtraction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SignalAveraging)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
