// Mapped blocks zeroed for their next owner.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace {

// Pages of [p, p + bytes) in memory.
std::int64_t ResidentPages(void* p, size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in(bytes / page);
  if (mincore(p, bytes, in.data()) != 0) return -1;
  return std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
}

// A block's owner touched none, a few or all of its pages: zeroing leaves every byte zero, writes
// over the pages in memory and keeps them there, and brings in none of the others (a pass of
// zeros over the block would bring in all 16,384 pages of 64 MiB).
TEST(MappedMemory, ZeroingWritesOnlyThePagesItsOwnerTouched) {
  constexpr size_t bytes = size_t{64} << 20;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const std::vector<std::vector<size_t>> cases = {
      {}, {0, 5 * page + 17, bytes / 2 + 3, bytes - 1}, {static_cast<size_t>(-1)}};  // -1: every byte
  for (const auto& touched : cases) {
    void* p = platform::MapZeroed(bytes);
    ASSERT_NE(p, nullptr);
    // Small pages only, so that the system does not gather touched pages into large ones meanwhile.
    madvise(p, bytes, MADV_NOHUGEPAGE);
    auto* c = static_cast<unsigned char*>(p);
    if (touched.size() == 1 && touched[0] == static_cast<size_t>(-1)) std::fill(c, c + bytes, 0xAB);
    else
      for (size_t at : touched) c[at] = 0xAB;
    const std::int64_t before = ResidentPages(p, bytes);
    ASSERT_GE(before, 0);
    ASSERT_TRUE(platform::ZeroMapped(p, bytes));
    EXPECT_EQ(ResidentPages(p, bytes), before) << touched.size() << " places touched";
    // (Reading brings the other pages in, as zero pages: looked at last.)
    EXPECT_EQ(std::count_if(c, c + bytes, [](unsigned char b) { return b != 0; }), 0) << touched.size();
    platform::Unmap(p, bytes);
  }
}

}  // namespace
