#include "instrument/framing.h"

#include <cstdlib>

namespace {
// The change of a byte from one reading to the next, across its wrap (255 to 0 is 1).
int Change(std::uint8_t a, std::uint8_t b) {
  const int d = std::abs(static_cast<int>(a) - static_cast<int>(b));
  return d > 128 ? 256 - d : d;
}
}  // namespace

void ReadingFraming::Begin(int bytes) {
  *this = ReadingFraming{};
  bytes_ = bytes > 1 ? bytes : 0;
}

void ReadingFraming::WholeReading(std::uint8_t last) {
  if (readings_ > 0 && misframedAt_ < 0) {
    const int d = Change(last, prevLast_) - Change(first_, prevFirst_);
    // Readings that hardly change tell nothing: only a reading clearly in order moves the last
    // zero on. (Misframed readings of a quiet signal near a byte's wrap, where the high byte
    // steps by one and the low byte stands, would otherwise move it into the misframed stretch.)
    if (sum_ + d <= 0) {
      if (d <= -kInOrder) zeroAt_ = readings_ + 1;
      sum_ = 0;
    } else {
      sum_ += d;
    }
    // The reading that held the loss, and the one after it, are each compared with a reading
    // framed otherwise and may still look in order: the sum can leave zero two readings late.
    if (sum_ > kBound) misframedAt_ = zeroAt_ > 2 ? zeroAt_ - 2 : 0;
  }
  prevFirst_ = first_, prevLast_ = last;
  ++readings_;
}
