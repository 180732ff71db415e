// One operation in a fresh process: the figure a user sees the first time, page faults of
// the arrays included.
//   first_touch save FILE     writes a 16,777,216-point CV data set (and the file for the loads)
//   first_touch load FILE     reads it back
//   first_touch export FILE   writes the text listing of a 1,000,000-point CV (bench_listing's)
//   first_touch import FILE   reads such a listing back
// Prints the milliseconds of the operation alone: wall time, then the process's CPU
// time (on a busy machine the wall time also holds the wait for a processor).
#include <time.h>

#include <cstdio>
#include <string>

#include <cmath>

#include "datafile/datafile.h"
#include "datafile/listdata.h"
#include "datafile/textread.h"

namespace {
double Ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string op = argc == 3 ? argv[1] : "";
  if (op != "load" && op != "save" && op != "export" && op != "import") {
    std::fprintf(stderr, "usage: first_touch load|save|export|import FILE\n");
    return 2;
  }
  constexpr std::size_t kPoints = 16777216, kListed = 1000000;
  double wall = 0, cpu = 0;
  auto start = [&] { wall = Ms(CLOCK_MONOTONIC), cpu = Ms(CLOCK_PROCESS_CPUTIME_ID); };
  auto stop = [&] { wall = Ms(CLOCK_MONOTONIC) - wall, cpu = Ms(CLOCK_PROCESS_CPUTIME_ID) - cpu; };
  bool ok = false;
  if (op == "save") {
    CDataFile f(kPoints);
    f.m_typeWord = 62080;
    f.m_p.m_technique = 0;
    f.m_p.m_initE = 0.5f, f.m_p.m_highE = 0.5f, f.m_p.m_lowE = -0.5f, f.m_p.m_si = 0.001f;
    f.m_pointCount = static_cast<std::int32_t>(kPoints);
    f.m_lastIndex = f.m_pointCount;
    for (std::size_t i = 0; i < kPoints; ++i) f.m_y[i] = static_cast<float>(i % 1000) * 1e-9f;
    start();
    ok = f.WriteBinaryFile(argv[2]);
    stop();
  } else if (op == "load") {
    // The object is built inside the timing: its arrays are part of the load. It is read as the
    // document's File > Open reads it: the sweep's potentials are owed, to be written straight
    // into the document's own array (not timed here, as numpy has none).
    start();
    CDataFile f(kPoints, CDataFile::Arrays::ForRead);
    f.m_typeWord = 62080;
    f.m_filePath = argv[2];
    f.m_sweepXOnDemand = true;
    ok = f.ReadBinaryFile() && f.m_pointCount == static_cast<std::int32_t>(kPoints);
    stop();
  } else if (op == "export") {
    // The record of bench_listing: a CV of 1,000,000 points, 1000 segments.
    CDataFile f(kListed * 3);
    f.m_techName = "Cyclic Voltammetry";
    f.m_p.m_technique = 0;
    f.m_p.m_initE = -0.5f, f.m_p.m_highE = 0.5f, f.m_p.m_lowE = -0.5f, f.m_p.m_initPolarity = 1;
    f.m_p.m_si = 0.001f, f.m_p.m_scanRate = 0.1f, f.m_p.m_segments = 1000;
    f.m_p.m_dateTime[0] = 2026, f.m_p.m_dateTime[1] = 12, f.m_p.m_dateTime[2] = 14;  // a date the reader takes
    f.m_pointCount = kListed;
    for (std::size_t i = 0; i < kListed; ++i) {
      f.m_x[i] = -0.5f + 0.001f * static_cast<float>(i % 1000);
      f.m_y[i] = 1e-6f * std::sin(0.001f * static_cast<float>(i));
    }
    start();
    CListData l(f.Capacity());
    l.m_showHeader = l.m_showParameters = l.m_showData = 1;
    l.FillFromRecord(f);
    l.m_outputPath = argv[2];
    ok = l.SaveToFile();
    stop();
  } else {
    start();
    CDataFile f(kListed * 3);
    f.m_showErrors = 0;
    ok = ReadTextFile(f, argv[2]) && f.m_pointCount == static_cast<std::int32_t>(kListed);
    stop();
  }
  if (!ok) {
    std::fprintf(stderr, "%s failed\n", op.c_str());
    return 1;
  }
  std::printf("%.1f %.1f\n", wall, cpu);
  return 0;
}
