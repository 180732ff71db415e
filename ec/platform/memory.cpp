// Zeroing of mapped blocks by what their owners touched.
#include "platform/memory.h"

#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {
// The whole pages of [p, p + bytes) (p on a page): written with zeros where this process holds
// them, given back to the system (zero at their next touch) where it does not.
bool ZeroPages(char* base, size_t pages, size_t page) {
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

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}
}  // namespace

bool ZeroMapped(void* p, size_t bytes) {
  const size_t page = PageSize();
  return ZeroPages(static_cast<char*>(p), MappedBytes(bytes) / page, page);
}

void ZeroMappedRange(void* p, size_t bytes) {
  const size_t page = PageSize();
  char* const begin = static_cast<char*>(p);
  char* const end = begin + bytes;
  char* const first = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page);
  char* const last = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(end) / page * page);
  if (first >= last) {
    std::memset(begin, 0, bytes);
    return;
  }
  std::memset(begin, 0, static_cast<size_t>(first - begin));
  // The whole pages go back to the system, touched or not: zeros at their next touch. (A stretch
  // that held an earlier data set is seldom written again soon; a block's pages kept for its
  // next owner are zeroed by ZeroMapped.)
  if (madvise(first, static_cast<size_t>(last - first), MADV_DONTNEED) != 0)
    std::memset(first, 0, static_cast<size_t>(last - first));
  std::memset(last, 0, static_cast<size_t>(end - last));
}

}  // namespace platform
