// Fuzz target of the retrieve file reader.
#include <cstdint>
#include <vector>

#include "datafile/textread.h"

// Parses the start of the input and, only if that gives Ok, reads the body in modes 0 and 2.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::vector<float> x(4096), y(4096);
  RetrieveData d;
  if (ReadRetrieveStart(data, size, d) != RetrieveStatus::Ok) return 0;
  // Only the size of x is passed, so y must be at least as long.
  for (std::int32_t mode : {0, 2}) ReadRetrieveBody(data, size, d, x.data(), y.data(), x.size(), mode);
  return 0;
}
