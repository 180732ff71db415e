// Export of a 1,000,000-point CV listing and its import (text reader).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "datafile/datafile.h"
#include "datafile/listdata.h"
#include "datafile/textread.h"

namespace {
constexpr std::size_t kPoints = 1000000;

std::string Path() {
  auto p = std::filesystem::temp_directory_path() / "qev_bench_listing.txt";
  return p.string();
}

CDataFile& Record() {
  static CDataFile* r = [] {
    auto* f = new CDataFile(kPoints * 3);
    f->m_techName = "Cyclic Voltammetry";
    f->m_p.m_technique = 0;
    f->m_p.m_initE = -0.5f, f->m_p.m_highE = 0.5f, f->m_p.m_lowE = -0.5f, f->m_p.m_initPolarity = 1;
    f->m_p.m_si = 0.001f, f->m_p.m_scanRate = 0.1f, f->m_p.m_segments = 1000;
    f->m_pointCount = kPoints;
    for (std::size_t i = 0; i < kPoints; ++i) {
      f->m_x[i] = -0.5f + 0.001f * static_cast<float>(i % 1000);
      f->m_y[i] = 1e-6f * std::sin(0.001f * static_cast<float>(i));
    }
    return f;
  }();
  return *r;
}

void BM_ExportCv(benchmark::State& state) {
  CDataFile& rec = Record();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    CListData l(rec.Capacity());
    l.m_showHeader = l.m_showParameters = l.m_showData = 1;
    l.FillFromRecord(rec);
    l.m_outputPath = Path();
    l.SaveToFile();
    bytes += static_cast<std::int64_t>(std::filesystem::file_size(Path()));
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ExportCv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportCv(benchmark::State& state) {
  CDataFile& rec = Record();
  {
    CListData l(rec.Capacity());
    l.m_showHeader = l.m_showParameters = l.m_showData = 1;
    l.FillFromRecord(rec);
    l.m_outputPath = Path();
    l.SaveToFile();
  }
  std::int64_t bytes = 0;
  CDataFile back(kPoints * 3);
  back.m_showErrors = 0;
  for (auto _ : state) {
    ReadTextFile(back, Path());
    bytes += static_cast<std::int64_t>(std::filesystem::file_size(Path()));
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ImportCv)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
