// Fuzz target of the binary data file reader (also into an object built for reading, against
// a zeroed one) and the X-Y reader. With
// QEV_FUZZ_SEED_DIR set and that folder empty, it first writes a small seed
// corpus there: files of several techniques, versions and attached blocks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "datafile/datafile.h"

namespace {
constexpr std::size_t kCap = 4096;

void WriteSeeds(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_empty(dir, ec)) return;
  int k = 0;
  for (int t : {0, 4, 8, 14, 15, 20, 27, 31, 41}) {
    for (int derived = 0; derived < 2; ++derived) {
      CDataFile f(kCap);
      f.m_showErrors = 0;
      f.m_typeWord = 62080;
      f.m_p.m_technique = t;
      f.m_p.m_sourceSimulation = derived;
      f.m_p.m_secondChannel = derived;
      f.m_pointCount = 16;
      f.m_extraPointCount = t == 15 ? 3 : 0;
      f.m_p.m_extraDataOn = 1;
      f.m_markCount = 2;
      f.m_markText[0] = "peak";
      f.m_techName = "name";
      f.m_circuitNodeCount = 2;
      for (int i = 0; i < 64; ++i) f.m_y[i] = static_cast<float>(i);
      f.WriteBinaryFile(dir + "/seed" + std::to_string(k++) + ".bin");
    }
  }
  CDataFile xy(kCap);
  xy.m_showErrors = 0;
  xy.m_typeWord = 62080;
  xy.m_pointCount = 4;
  xy.m_xTitle = "x";
  xy.WriteXyFile(dir + "/seed.xy");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("QEV_FUZZ_SEED_DIR")) WriteSeeds(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    CDataFile f(kCap);
    f.m_showErrors = 0;
    f.m_typeWord = 62080;
    f.m_configuredModel = size % 2 ? 2360 : 0;
    const int ok = f.ReadMemory(data, size);
    // The same read into an object built for reading, on arrays an earlier object filled:
    // the data of a good read alike bit for bit; after a failed one each value is the zeroed
    // object's or zero (never one an earlier object left).
    {
      CDataFile junk(kCap);
      for (float* a : {junk.m_x, junk.m_y, junk.m_z}) std::fill(a, a + kCap, 1234.5f);
    }
    CDataFile r(kCap, CDataFile::Arrays::ForRead);
    r.m_showErrors = 0;
    r.m_typeWord = 62080;
    r.m_configuredModel = f.m_configuredModel;
    if (r.ReadMemory(data, size) != ok) std::abort();
    static const float kZero = 0.0f;
    const float* got[3] = {r.m_x, r.m_y, r.m_z};
    const float* want[3] = {f.m_x, f.m_y, f.m_z};
    for (int k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < kCap; ++i)
        if (std::memcmp(&got[k][i], &want[k][i], sizeof(float)) != 0 &&
            (ok || std::memcmp(&got[k][i], &kZero, sizeof(float)) != 0))
          std::abort();
  }
  {
    CDataFile f(kCap);
    f.m_showErrors = 0;
    f.ReadXyMemory(data, size);
  }
  return 0;
}
