// Fuzz target of the text data file reader (listings and the older layout).
#include <cstdint>
#include <cstring>

#include "datafile/datafile.h"
#include "datafile/textread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CDataFile* rec = [] {
    auto* r = new CDataFile(4096);
    r->m_showErrors = 0;
    return r;
  }();
  rec->m_p = ExperimentParams{};
  rec->m_pointCount = rec->m_extraPointCount = 0;
  ReadTextMemory(*rec, data, size);
  return 0;
}
