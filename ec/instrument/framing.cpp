#include "instrument/framing.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The change of a byte from one reading to the next, across its wrap (255 to 0 is 1).
int Change(std::uint8_t a, std::uint8_t b) {
  const int d = std::abs(static_cast<int>(a) - static_cast<int>(b));
  return d > 128 ? 256 - d : d;
}
}  // namespace

void ReadingFraming::Begin(int bytes, int lanes) {
  *this = ReadingFraming{};
  bytes_ = bytes > 1 ? bytes : 0;
  lanes_ = lanes < 1 ? 1 : lanes > kMaxLanes ? kMaxLanes : lanes;
}

void ReadingFraming::WholeReading(std::uint8_t last) {
  Lane& l = lane_[static_cast<std::size_t>(readings_ % lanes_)];
  if (readings_ >= lanes_ && misframedAt_ < 0) {
    const int d = Change(last, l.prevLast) - Change(first_, l.prevFirst);
    // Readings that hardly change tell nothing: only a reading clearly in order moves the last
    // zero on. (Misframed readings of a quiet signal near a byte's wrap, where the high byte
    // steps by one and the low byte stands, would otherwise move it into the misframed stretch.)
    if (l.sum + d <= 0) {
      if (d <= -kInOrder) l.zeroAt = readings_ + 1;
      l.sum = 0;
    } else {
      l.sum += d;
    }
    // The lane's reading that held the loss, and its next, are each compared with a reading
    // framed otherwise and may still look in order: the sum can leave zero two of the lane's
    // readings late.
    const std::int64_t from = std::max<std::int64_t>(0, l.zeroAt - 2 * lanes_);
    if (l.sum > kDoubt && doubtfulAt_ < 0) doubtfulAt_ = from;
    if (l.sum > kBound) misframedAt_ = from;
  }
  l.prevFirst = first_, l.prevLast = last;
  ++readings_;
}
