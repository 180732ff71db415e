// Framing of a stream of fixed-width readings: where a byte lost on the way made the
// readings stop lining up.
#pragma once
#include <cstdint>

// The instrument sends each reading low byte first. From one reading to the next the first
// byte (the lowest) changes most and the last (the highest) least; once the stream lost a
// byte, later readings are framed from the wrong bytes and the two trade places. A cumulative
// sum of (change of the last byte - change of the first), floored at zero, stays at zero while
// the readings line up and climbs once they do not; the first reading after its last zero
// before it passes kBound is where the readings stopped lining up.
//
// The runner asks it of every stream of such readings: the sum passes kBound only on a stretch
// of misframed readings (a steep rise of a good signal moves the high bytes too, but not for
// long), so a stream found so lost bytes whatever else showed it. A misframed stretch too short
// (a loss in the last few readings, or a second loss soon after the first) passes unseen.
class ReadingFraming {
 public:
  static constexpr std::int64_t kBound = 256;
  // A reading is clearly in order when its first byte changed at least this much more than its last.
  static constexpr int kInOrder = 2;
  // A new stream of readings of `bytes` bytes (0: none).
  void Begin(int bytes);
  // The next byte of the stream.
  void Take(std::uint8_t b) {
    if (bytes_ <= 0) return;
    if (pos_ == 0) first_ = b;
    if (++pos_ < bytes_) return;
    pos_ = 0;
    WholeReading(b);
  }
  int Bytes() const { return bytes_; }
  // Whole readings taken.
  std::int64_t Readings() const { return readings_; }
  // The first reading (0-based) that may be framed from the wrong bytes; -1 when none was found.
  std::int64_t FirstMisframed() const { return misframedAt_; }

 private:
  void WholeReading(std::uint8_t last);
  int bytes_ = 0, pos_ = 0;
  std::int64_t readings_ = 0;
  std::uint8_t first_ = 0, prevFirst_ = 0, prevLast_ = 0;
  std::int64_t sum_ = 0, zeroAt_ = 0, misframedAt_ = -1;
};
