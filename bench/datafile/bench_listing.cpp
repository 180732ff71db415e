// Export of a 1,000,000-point CV listing and its import (text reader); the export of full records
// of 2^20, 2^22 and 2^24 points, whose time per point should not grow with the length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "datafile/datafile.h"
#include "datafile/listdata.h"
#include "datafile/textread.h"
#include "support/temp_home.h"

namespace {
constexpr std::size_t kPoints = 1000000;

// The listing's file, in a folder of this process's own (removed at its end): two runs at once
// write two files.
const std::string& Path() {
  static const TempHome home;
  static const std::string path = home.path("listing.txt");
  return path;
}

// A CV record of `points` points (1000 segments) in arrays of `capacity`.
CDataFile* NewRecord(std::size_t points, std::size_t capacity) {
  auto* f = new CDataFile(capacity);
  f->m_techName = "Cyclic Voltammetry";
  f->m_p.m_technique = 0;
  f->m_p.m_initE = -0.5f, f->m_p.m_highE = 0.5f, f->m_p.m_lowE = -0.5f, f->m_p.m_initPolarity = 1;
  f->m_p.m_si = 0.001f, f->m_p.m_scanRate = 0.1f, f->m_p.m_segments = 1000;
  f->m_p.m_dateTime[0] = 2026, f->m_p.m_dateTime[1] = 12, f->m_p.m_dateTime[2] = 14;  // a date the reader takes
  f->m_pointCount = static_cast<std::int32_t>(points);
  for (std::size_t i = 0; i < points; ++i) {
    f->m_x[i] = -0.5f + 0.001f * static_cast<float>(i % 1000);
    f->m_y[i] = 1e-6f * std::sin(0.001f * static_cast<float>(i));
  }
  return f;
}

CDataFile& Record() {
  static CDataFile* r = NewRecord(kPoints, kPoints * 3);
  return *r;
}

void Export(CDataFile& rec) {
  CListData l(rec.Capacity());
  l.m_showHeader = l.m_showParameters = l.m_showData = 1;
  l.FillFromRecord(rec);
  l.m_outputPath = Path();
  l.SaveToFile();
}

// Warm figures: one untimed run first, then as many as give a steady time (the cold ones, a
// fresh process each, are first_touch's: bench/peers.py).
void BM_ExportCv(benchmark::State& state) {
  CDataFile& rec = Record();
  Export(rec);
  for (auto _ : state) Export(rec);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(Path())));
}
BENCHMARK(BM_ExportCv)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The export of a record of 2^k points that fill its arrays (a run at the data length 2^k), one
// untimed first; items per second give the time per point.
void BM_ExportLength(benchmark::State& state) {
  const std::size_t points = std::size_t{1} << state.range(0);
  std::unique_ptr<CDataFile> rec(NewRecord(points, points));
  Export(*rec);
  for (auto _ : state) Export(*rec);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points));
  state.counters["s_per_point"] = benchmark::Counter(static_cast<double>(state.iterations() * points),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(Path())) / 1e6;
}
BENCHMARK(BM_ExportLength)->Arg(20)->Arg(22)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)
    ->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ImportCv(benchmark::State& state) {
  Export(Record());
  CDataFile back(kPoints * 3);
  back.m_showErrors = 0;
  ReadTextFile(back, Path());
  for (auto _ : state) {
    if (!ReadTextFile(back, Path())) state.SkipWithError("import failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(Path())));
}
BENCHMARK(BM_ImportCv)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace
