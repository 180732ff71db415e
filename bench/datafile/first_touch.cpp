// One load or one save of a 16,777,216-point CV data file in a fresh process: the
// figure a user sees the first time, page faults of the arrays included.
//   first_touch save FILE   writes the data set (and the file for the loads)
//   first_touch load FILE   reads it back
// Prints the milliseconds of the operation alone: wall time, then the process's CPU
// time (on a busy machine the wall time also holds the wait for a processor).
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "datafile/datafile.h"

namespace {
double Ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "load") != 0 && std::strcmp(argv[1], "save") != 0)) {
    std::fprintf(stderr, "usage: first_touch load|save FILE\n");
    return 2;
  }
  constexpr std::size_t kPoints = 16777216;
  const bool save = std::strcmp(argv[1], "save") == 0;
  double wall = 0, cpu = 0;
  bool ok;
  if (save) {
    CDataFile f(kPoints);
    f.m_typeWord = 62080;
    f.m_p.m_technique = 0;
    f.m_p.m_initE = 0.5f, f.m_p.m_highE = 0.5f, f.m_p.m_lowE = -0.5f, f.m_p.m_si = 0.001f;
    f.m_pointCount = static_cast<std::int32_t>(kPoints);
    f.m_lastIndex = f.m_pointCount;
    for (std::size_t i = 0; i < kPoints; ++i) f.m_y[i] = static_cast<float>(i % 1000) * 1e-9f;
    wall = Ms(CLOCK_MONOTONIC), cpu = Ms(CLOCK_PROCESS_CPUTIME_ID);
    ok = f.WriteBinaryFile(argv[2]);
    wall = Ms(CLOCK_MONOTONIC) - wall, cpu = Ms(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  } else {
    // The object is built inside the timing: its arrays are part of the load.
    wall = Ms(CLOCK_MONOTONIC), cpu = Ms(CLOCK_PROCESS_CPUTIME_ID);
    CDataFile f(kPoints, CDataFile::Arrays::ForRead);
    f.m_typeWord = 62080;
    f.m_filePath = argv[2];
    ok = f.ReadBinaryFile() && f.m_pointCount == static_cast<std::int32_t>(kPoints);
    wall = Ms(CLOCK_MONOTONIC) - wall, cpu = Ms(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  }
  if (!ok) {
    std::fprintf(stderr, "%s failed\n", argv[1]);
    return 1;
  }
  std::printf("%.1f %.1f\n", wall, cpu);
  return 0;
}
