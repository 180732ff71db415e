// Save and load of a CV data set of 16,777,216 points, beside the copy of a
// file of the same size (the memory and disk limit of this machine).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "datafile/datafile.h"
#include "support/temp_home.h"

namespace {
constexpr std::size_t kPoints = 16777216;

// A folder of this process's own (removed at its end): two runs at once write two files.
const std::string& Dir() {
  static const TempHome home;
  return home.dir();
}

CDataFile& Record() {
  static CDataFile* f = [] {
    auto* r = new CDataFile(kPoints);
    r->m_typeWord = 62080;
    r->m_p.m_technique = 0;
    r->m_p.m_initE = 0.5f;
    r->m_p.m_highE = 0.5f;
    r->m_p.m_lowE = -0.5f;
    r->m_p.m_si = 0.001f;
    r->m_pointCount = static_cast<std::int32_t>(kPoints);
    r->m_lastIndex = r->m_pointCount;
    for (std::size_t i = 0; i < kPoints; ++i) r->m_y[i] = static_cast<float>(i % 1000) * 1e-9f;
    return r;
  }();
  return *f;
}

// Warm: the same record saved again and again over its own file (the cold figure, the first
// save in a fresh process, is first_touch's: bench/peers.py).
void BM_SaveCv16M(benchmark::State& state) {
  CDataFile& f = Record();
  const std::string path = Dir() + "/cv.bin";
  f.WriteBinaryFile(path);
  for (auto _ : state) {
    if (!f.WriteBinaryFile(path)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SaveCv16M)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Load into an object built for reading. Warm (state.range(0) == 0): the arrays of the last
// object are taken again. Cold (1): fresh memory each time, its page faults included (the
// kept arrays are given back to the system outside the timing).
void BM_LoadCv16M(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  const std::string path = Dir() + "/cv.bin";
  if (!std::filesystem::exists(path)) Record().WriteBinaryFile(path);
  auto load = [&] {
    CDataFile f(kPoints, CDataFile::Arrays::ForRead);
    f.m_typeWord = 62080;
    f.m_filePath = path;
    if (!f.ReadBinaryFile() || f.m_pointCount != static_cast<std::int32_t>(kPoints)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(f.m_x[kPoints - 1]);
  };
  if (!cold) load();
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      CDataFile::ReleaseArrayPool();
      state.ResumeTiming();
    }
    load();
  }
  state.SetLabel(cold ? "cold (fresh memory)" : "warm (kept arrays)");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadCv16M)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Reference: copying a file of the same size (read and written through 1 MiB buffers).
void BM_CopyFileSameSize(benchmark::State& state) {
  const std::string from = Dir() + "/cv.bin", to = Dir() + "/copy.bin";
  if (!std::filesystem::exists(from)) Record().WriteBinaryFile(from);
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, n, out);
    std::fclose(in);
    std::fclose(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(from)));
}
BENCHMARK(BM_CopyFileSameSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFileSystem(benchmark::State& state) {
  const std::string from = Dir() + "/cv.bin", to = Dir() + "/copy2.bin";
  if (!std::filesystem::exists(from)) Record().WriteBinaryFile(from);
  for (auto _ : state)
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}
BENCHMARK(BM_CopyFileSystem)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
