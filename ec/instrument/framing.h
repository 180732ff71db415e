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
// Only a loss proven otherwise (a tail after the stop that is not whole readings, a reading
// the converter cannot make, a value that came in part) is placed with it: a steep rise of a
// good signal moves the high bytes too, and is never taken for a loss by itself.
class ReadingFraming {
 public:
  static constexpr std::int64_t kBound = 256;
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
