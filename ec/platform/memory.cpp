// Zeroing of mapped blocks by what their owners touched.
#include "platform/memory.h"

#include <unistd.h>

#include <algorithm>

namespace platform {

bool ZeroMapped(void* p, size_t bytes) {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t pages = MappedBytes(bytes) / page;
  char* const base = static_cast<char*>(p);
  // Which pages are in memory, a stretch at a time (a touched page may also have gone to swap:
  // given back, it reads as zero all the same).
  constexpr size_t kStretch = 4096;
  unsigned char in[kStretch];
  for (size_t first = 0; first < pages; first += kStretch) {
    const size_t count = std::min(kStretch, pages - first);
    char* const at = base + first * page;
    if (mincore(at, count * page, in) != 0) return false;
    for (size_t i = 0; i < count;) {
      const bool resident = (in[i] & 1) != 0;
      size_t j = i + 1;
      while (j < count && ((in[j] & 1) != 0) == resident) ++j;
      char* const run = at + i * page;
      const size_t length = (j - i) * page;
      if (resident) std::memset(run, 0, length);
      else if (madvise(run, length, MADV_DONTNEED) != 0) return false;
      i = j;
    }
  }
  return true;
}

}  // namespace platform
