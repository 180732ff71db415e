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

std::int64_t ReadingFraming::FirstNotKnownInOrder() const {
  if (bytes_ <= 0) return -1;
  // A loss shifts every value of the stream: the value last seen in order shows how far it lines up.
  std::int64_t first = 0;
  for (int k = 0; k < lanes_; ++k) first = std::max(first, lane_[static_cast<std::size_t>(k)].knownAt - 2 * lanes_);
  first = std::min(first, readings_);
  if (misframedAt_ >= 0) first = std::min(first, misframedAt_);
  return first;
}

void ReadingFraming::WholeReading(std::uint8_t last) {
  Lane& l = lane_[static_cast<std::size_t>(readings_ % lanes_)];
  if (readings_ >= lanes_ && misframedAt_ < 0) {
    const int dl = Change(last, l.prevLast);
    const int d = dl - Change(first_, l.prevFirst);
    // Readings that hardly change tell nothing: only a reading clearly in order moves the last
    // zero on. (Misframed readings of a quiet signal near a byte's wrap, where the high byte
    // steps by one and the low byte stands, would otherwise move it into the misframed stretch.)
    const int df = Change(first_, l.prevFirst);
    if (l.sum + d <= 0) {
      if (d <= -kInOrder) l.zeroAt = readings_ + 1;
      // Known in order: the last byte held still while the first moved (a misframed reading's last
      // byte is a lower one of the next reading, which moves).
      l.inOrderRun = d <= -kInOrder && dl < kInOrder ? l.inOrderRun + 1 : 0;
      if (l.inOrderRun >= 2) l.knownAt = readings_ + 1;
      l.sum = 0;
      l.reversedRun = 0;
    } else {
      l.sum += d;
      l.inOrderRun = 0;
      // Reversed: the last byte moved while the first held still, as a misframed reading's do.
      l.reversedRun = d >= kInOrder && df < kInOrder ? l.reversedRun + 1 : 0;
    }
    // The lane's reading that held the loss, and its next, are each compared with a reading
    // framed otherwise and may still look in order: the sum can leave zero two of the lane's
    // readings late.
    const std::int64_t from = std::max<std::int64_t>(0, l.zeroAt - 2 * lanes_);
    if (l.sum > 0 && outOfOrderAt_ < 0) outOfOrderAt_ = from;
    if (l.sum > kDoubt && doubtfulAt_ < 0) doubtfulAt_ = from;
    if (l.sum > kBound || l.reversedRun >= kReversedRun) {
      misframedAt_ = from;
      if (doubtfulAt_ < 0) doubtfulAt_ = from;
    }
  }
  l.prevFirst = first_, l.prevLast = last;
  ++readings_;
}
