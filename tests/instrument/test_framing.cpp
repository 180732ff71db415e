// Placing a lost byte in a stream of fixed-width readings (ReadingFraming), on streams made
// here: the shapes of signal the loops read (a slow decay without noise, a flat noisy
// current, a steep sweep, converter sums, two values that take turns), each with one byte lost
// and without, and two losses that put the framing right again before a later one. (Wide sums of
// many readings are not placed by their bytes: a lost byte there makes a reading the converter
// cannot give, which the runner finds at once.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "instrument/framing.h"

namespace {

struct Stream {
  int bytes;
  std::vector<std::uint8_t> data;
  int lanes = 1;  // values the readings take turns between
};

// `count` readings of `bytes` bytes, low byte first: the mean of `sums` converter readings
// times `sums` (a plain reading when sums is 1), from mean(k) plus noise of `noise` counts.
template <typename Mean>
Stream Make(int bytes, int count, double sums, double noise, Mean mean) {
  Stream s{bytes, {}};
  std::uint32_t seed = 12345;
  auto uniform = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0 - 0.5;
  };
  for (int k = 0; k < count; ++k) {
    const double m = std::clamp(mean(k) + noise * 3.46 * uniform(), 0.0, 65535.0);
    auto v = static_cast<std::uint64_t>(std::llround(m * sums));
    for (int b = 0; b < bytes; ++b, v >>= 8) s.data.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  return s;
}

// The stream framed without the bytes at `lost` (ascending).
ReadingFraming Frame(const Stream& s, const std::vector<long>& lost) {
  ReadingFraming f;
  f.Begin(s.bytes, s.lanes);
  auto next = lost.begin();
  for (long k = 0; k < static_cast<long>(s.data.size()); ++k) {
    if (next != lost.end() && *next == k) {
      ++next;
      continue;
    }
    f.Take(s.data[k]);
  }
  return f;
}

TEST(FramingTest, ALostByteIsPlacedAtTheReadingThatHeldItAndAGoodStreamHasNone) {
  auto decay = [](int k) { return 30000 + 20000 * std::exp(-k / 300.0); };
  auto flat = [](int) { return 33000.0; };
  // Still from reading 300 to 500: a loss there shows only once the readings change again, and
  // is placed after the last reading seen in order.
  auto still = [](int k) { return 32800.0 + std::min(k, 300) / 10 + std::max(k - 500, 0) * 3; };
  auto sweep = [](int k) {  // a triangle of 200 counts a reading, peaks on it
    const int p = k % 600;
    return 3000 + 200.0 * (p < 300 ? p : 600 - p) + 8000 * std::exp(-std::pow((p - 150) / 20.0, 2));
  };
  auto spikes = [](int k) { return k % 500 < 3 ? 60000.0 : 31000.0; };  // real spikes, 3 readings long
  // A quiet current that drifts a code in ten readings across a step of its high byte, then
  // rises: misframed, the step (in the first byte) beside a standing low byte (in the last)
  // looks like a reading in order.
  auto drift = [](int k) { return k < 1000 ? 32700 + 0.1 * k : 32800 + 3.0 * (k - 1000); };
  // Two values in turn: a current and an auxiliary voltage far from it; a current beside a
  // second channel at the converter's rail; a channel 1 and a channel 2 sweeping apart.
  auto withAux = [&](int k) { return k % 2 ? 12000 + 0.5 * (k / 2) : decay(k / 2); };
  auto besideRail = [&](int k) { return k % 2 ? 65535.0 : flat(k); };
  auto twoSweeps = [&](int k) { return k % 2 ? 60000 - sweep(k / 2) : sweep(k / 2); };
  // A current that stands for a while, a code in five readings, then falls 60 codes a reading (the
  // start of a voltammogram): a byte lost while it stands is never seen beside readings in order.
  auto quietStart = [](int k) { return k < 150 ? 32532 - k / 5 : 32502 - 60.0 * (k - 150); };
  auto ramp256 = [](int k) { return 1000 + 256.0 * k; };
  auto ramp512 = [](int k) { return 1000 + 512.0 * k; };
  auto lanes = [](Stream s, int n) {
    s.lanes = n;
    return s;
  };
  struct Case {
    const char* name;
    Stream stream;
    long lost;           // the byte lost (-1 none)
    long earliest = -1;  // the earliest reading it may be placed at (-1: two before the one that held it)
  } cases[] = {
      {"2-byte decay without noise", Make(2, 1000, 1, 0, decay), 801},
      {"2-byte decay, a low byte lost", Make(2, 1000, 1, 0, decay), 1200},
      {"2-byte flat with noise", Make(2, 1000, 1, 3, flat), 1001},
      {"2-byte, lost where nothing changes", Make(2, 1000, 1, 0, still), 801, 290},
      {"2-byte steep sweep", Make(2, 2000, 1, 2, sweep), 1501},
      {"4-byte sums of 200", Make(4, 1000, 200, 3, decay), 2002},
      // The bytes of a quiet drift tell little a reading: where the move began is placed a
      // reading or two further back.
      {"2-byte quiet drift, lost just before the high byte steps", Make(2, 2000, 1, 0, drift), 1341, 666},
      {"2-byte current and auxiliary voltage", lanes(Make(2, 4000, 1, 3, withAux), 2), 3001, 1490},
      {"4-byte sums of a current beside a channel at its rail", lanes(Make(4, 4000, 100, 3, besideRail), 2), 6002},
      {"2-byte two channels sweeping apart", lanes(Make(2, 4000, 1, 2, twoSweeps), 2), 5001},
      {"2-byte quiet start, a high byte lost while it stands", Make(2, 500, 1, 0, quietStart), 47, 0},
      {"2-byte quiet start, a low byte lost while it stands", Make(2, 500, 1, 0, quietStart), 46, 0},
      {"2-byte decay, nothing lost", Make(2, 1000, 1, 0, decay), -1},
      {"2-byte quiet start, nothing lost", Make(2, 500, 1, 0, quietStart), -1},
      {"2-byte noise, nothing lost", Make(2, 2000, 1, 3, flat), -1},
      {"2-byte steep sweep, nothing lost", Make(2, 3000, 1, 2, sweep), -1},
      {"2-byte real spikes, nothing lost", Make(2, 3000, 1, 3, spikes), -1},
      {"2-byte quiet drift, nothing lost", Make(2, 2000, 1, 0, drift), -1},
      {"4-byte sums, nothing lost", Make(4, 2000, 200, 3, sweep), -1},
      {"2-byte current and auxiliary voltage, nothing lost", lanes(Make(2, 4000, 1, 3, withAux), 2), -1},
      {"4-byte sums beside a channel at its rail, nothing lost", lanes(Make(4, 4000, 100, 3, besideRail), 2), -1},
      {"2-byte two channels sweeping apart, nothing lost", lanes(Make(2, 4000, 1, 2, twoSweeps), 2), -1},
      // Signals as rough in their high byte as in their low one: white noise of a quarter and of
      // half the range, and ramps of whole high bytes a reading (the low byte stands).
      {"2-byte noise of 25 % of the range, nothing lost", Make(2, 4000, 1, 16384, flat), -1},
      {"2-byte noise of 50 % of the range, nothing lost", Make(2, 4000, 1, 32768, flat), -1},
      {"2-byte ramp of 256 counts a reading, nothing lost", Make(2, 250, 1, 0, ramp256), -1},
      {"2-byte ramp of 512 counts a reading, nothing lost", Make(2, 120, 1, 0, ramp512), -1},
      // Noise of a tenth and a quarter of full scale (half the range): the high byte moves by 13
      // and 32 codes a reading, never clearly smoother one way, yet plain over a few dozen readings.
      {"2-byte noise of 10 % of full scale, a byte lost", Make(2, 2000, 1, 3277, flat), 2401, 1100},
      {"2-byte noise of 25 % of full scale, a byte lost", Make(2, 2000, 1, 8192, flat), 2401, 1100},
      {"4-byte sums of 200 with noise of 25 % of full scale, a byte lost", Make(4, 1000, 200, 8192, flat), 2002, 400},
      {"2-byte sweep with noise of 10 % of full scale, a high byte lost", Make(2, 2000, 1, 3277, sweep), 1642, 750},
      {"2-byte noise of 10 % of full scale, nothing lost", Make(2, 4000, 1, 3277, flat), -1},
      {"2-byte noise of 25 % of full scale, nothing lost", Make(2, 4000, 1, 8192, flat), -1},
      {"4-byte sums of 200 with noise of 25 % of full scale, nothing lost", Make(4, 2000, 200, 8192, flat), -1},
      {"2-byte sweep with noise of 10 % of full scale, nothing lost", Make(2, 4000, 1, 3277, sweep), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadingFraming f = c.lost < 0 ? Frame(c.stream, {}) : Frame(c.stream, {c.lost});
    const std::int64_t placed = f.FirstMisframed();
    if (c.lost < 0) {
      EXPECT_EQ(placed, -1);
    } else {
      // The cut of a run that lost bytes lies there or before.
      EXPECT_GE(f.FirstDoubtful(), 0);
      EXPECT_LE(f.FirstDoubtful(), placed);
      // The reading that held the lost byte, or one of the two of its value before it: never a
      // later one.
      const std::int64_t held = c.lost / c.stream.bytes;
      EXPECT_LE(placed, held);
      EXPECT_GE(placed, c.earliest >= 0 ? c.earliest : held - 2 * c.stream.lanes);
    }
  }
}

// Two losses a short or quiet stretch apart put the framing right again, every reading after
// the second one reading late; a third loss later is found. The run then fails, and its cut must
// lie before the first loss (the stretch between the first two never passed the bound alone).
TEST(FramingTest, AStretchPutRightByASecondLossIsCutWhenALaterLossIsFound) {
  // A noise-free current that falls a code in three readings, then rises ever faster.
  auto quiet = [](int k) { return k < 150 ? 32531 - k / 3 : 32481 + 0.02 * (k - 150) * (k - 150); };
  auto flat = [](int) { return 33000.0; };
  struct Case {
    const char* name;
    Stream stream;
    std::vector<long> lost;  // bytes lost, ascending; the first two a stretch apart
    long earliest;           // the earliest reading the cut may lie at
  } cases[] = {
      // Without noise nothing before shows the readings clearly in order: the cut goes to the start.
      {"2-byte quiet current, 24 readings between the first two losses", Make(2, 600, 1, 0, quiet), {70, 119, 283}, 0},
      {"2-byte quiet current, 5 readings between the first two losses", Make(2, 600, 1, 0, quiet), {81, 91, 301}, 0},
      {"2-byte flat with noise, 20 readings between the first two losses", Make(2, 1000, 1, 3, flat),
       {401, 442, 1201}, 198},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadingFraming f = Frame(c.stream, c.lost);
    // A loss is found, the later one or the stretch between the first two: the run fails.
    ASSERT_GE(f.FirstMisframed(), 0);
    ASSERT_LE(f.FirstMisframed(), c.lost.back() / c.stream.bytes);
    // The cut: not after the reading that held the first loss.
    EXPECT_GE(f.FirstDoubtful(), c.earliest);
    EXPECT_LE(f.FirstDoubtful(), c.lost.front() / c.stream.bytes);
  }
}

// Two losses close together and nothing lost after them: the stretch between them is too short
// for the sum to pass its bound, but its readings are reversed one after another (the last byte
// moves, the first stands), which no reading in order does for long. The run fails, cut where the
// first loss struck.
TEST(FramingTest, AShortStretchPutRightByASecondLossIsFound) {
  // A current that rises seven codes a reading without noise (a decay read on an inverted scale).
  auto slope = [](int k) { return 29000 + 7.0 * k; };
  struct Case {
    const char* name;
    Stream stream;
    std::vector<long> lost;  // two bytes, a stretch apart
  } cases[] = {
      {"2-byte slope, 25 readings between the losses", Make(2, 300, 1, 0, slope), {392, 442}},
      {"2-byte slope, 9 readings between the losses", Make(2, 300, 1, 0, slope), {200, 218}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadingFraming f = Frame(c.stream, c.lost);
    const std::int64_t held = c.lost.front() / c.stream.bytes;
    ASSERT_GE(f.FirstMisframed(), 0);
    EXPECT_LE(f.FirstMisframed(), held);
    EXPECT_LE(f.FirstDoubtful(), held);
    EXPECT_GE(f.FirstDoubtful(), held - 2);
  }
}

// A noisy signal: no reading is clearly smoother framed either way, but a stretch of readings
// whose high byte moves as a low byte does (and the low byte as a high one) is plain over a few
// dozen readings. Two losses that put the framing right again leave nothing for the byte count: the
// stretch between them is found where it began. (The cut goes further back: on such a signal no
// reading is known to line up, and a shorter stretch before it may have gone unseen.)
TEST(FramingTest, AStretchOfANoisySignalPutRightByASecondLossIsFound) {
  auto flat = [](int) { return 24000.0; };
  struct Case {
    const char* name;
    Stream stream;
    std::vector<long> lost;  // two bytes, a stretch apart
  } cases[] = {
      {"2-byte noise of 10 % of full scale, 19 readings between the losses", Make(2, 1000, 1, 3277, flat),
       {1642, 1681}},
      {"2-byte noise of 25 % of full scale, 150 readings between the losses", Make(2, 1000, 1, 8192, flat),
       {1201, 1502}},
      {"4-byte sums of 200 with noise of 25 % of full scale, 20 readings between the losses",
       Make(4, 1000, 200, 8192, flat), {2001, 2082}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadingFraming f = Frame(c.stream, c.lost);
    const std::int64_t held = c.lost.front() / c.stream.bytes;
    EXPECT_LE(f.FirstMisframed(), held);
    EXPECT_GE(f.FirstMisframed(), held - 30);
    EXPECT_LE(f.FirstDoubtful(), f.FirstMisframed());
  }
}

// A noisy signal moves its readings' last byte at every reading: their sums climb and their last
// bytes stand apart by chance, from its first readings on. That is no evidence of a loss: one byte
// lost late is placed by the bytes' evidence a few readings before it, where the stream's end falls
// that one byte short. Where the end does not say so (unknown, or whole readings: two losses, or
// more), a stretch too short for the bytes to show may lie anywhere before: the cut goes back to
// the start.
TEST(FramingTest, ALostByteOnANoisySignalIsPlacedByTheBytesNotAtTheRoughStart) {
  auto flat = [](int) { return 24000.0; };
  auto sweep = [](int k) {  // a triangle of 40 counts a reading
    const int p = k % 1600;
    return 12000 + 40.0 * (p < 800 ? p : 1600 - p);
  };
  struct Case {
    const char* name;
    Stream stream;
    long lost;
  } cases[] = {
      {"2-byte noise of 1 % of full scale", Make(2, 2000, 1, 328, flat), 3601},
      {"2-byte noise of 10 % of full scale", Make(2, 2000, 1, 3277, flat), 3601},
      {"2-byte sweep with noise of 25 % of full scale", Make(2, 2000, 1, 8192, sweep), 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadingFraming f = Frame(c.stream, {c.lost});
    const std::int64_t held = c.lost / c.stream.bytes;
    ASSERT_GE(f.FirstMisframed(), 0);
    for (const std::int64_t at :
         {f.FirstMisframed(), f.FirstDoubtful(), f.FirstOutOfOrder(), f.FirstNotKnownInOrder(1)}) {
      EXPECT_LE(at, held);
      EXPECT_GE(at, held - 30);
    }
    EXPECT_EQ(f.FirstNotKnownInOrder(-1), 0);
    EXPECT_EQ(f.FirstNotKnownInOrder(0), 0);
  }
}

// A loss that shows in the data a few readings after it (a reading the converter cannot give)
// fails the run before the framing could claim a misframe: the cut goes back to where the readings
// are not known to line up, which must not lie after the reading that held the loss. On a noisy
// signal a misframed reading or two can pass for readings in order; the bytes' evidence that was
// rising when the run ended places the cut.
TEST(FramingTest, ALossSeenInTheDataSoonAfterIsCutAtOrBeforeTheReadingThatHeldIt) {
  auto flat = [](int) { return 24000.0; };
  struct Case {
    const char* name;
    int bytes;
    double sums, noise;
  } cases[] = {
      {"4-byte sums of 200, noise of 1 % of full scale", 4, 200, 300},
      {"4-byte sums of 50, noise of 10 % of full scale", 4, 50, 3277},
      {"4-byte sums of 200, noise of 25 % of full scale", 4, 200, 8192},
      {"4-byte readings, noise of 25 % of full scale", 4, 1, 8192},
      {"2-byte readings, noise of 10 % of full scale", 2, 1, 3277},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s = Make(c.bytes, 108, c.sums, c.noise, flat);
    // Every byte of readings 60 to 99 lost in turn, the stream cut 8 readings after it.
    for (long held = 60; held < 100; ++held) {
      for (int at = 0; at < c.bytes; ++at) {
        Stream upTo = s;
        upTo.data.resize(static_cast<std::size_t>((held + 8) * c.bytes));
        const ReadingFraming f = Frame(upTo, {held * c.bytes + at});
        EXPECT_LE(f.FirstNotKnownInOrder(), held) << "byte " << at << " of reading " << held;
        EXPECT_LE(f.FirstOutOfOrder(), held) << "byte " << at << " of reading " << held;
      }
    }
  }
}

// Two losses one reading apart, the low byte of one reading and the high byte of the next, leave
// one reading framed from the high byte of the first and the low byte of the second, and every
// reading after it a reading late, in line. Nothing is reversed for long: the place where lost
// bytes may add up to whole readings is that reading, whose last byte stands apart from its
// neighbours' (even by a few codes, where the low byte was near the high one).
TEST(FramingTest, AReadingFramedFromTwoReadingsIsWhereLossesMayAddUp) {
  // 62 codes a reading; readings 100 and 101 are 0x4C10 and 0x4C4E: the reading framed from them
  // is 0x4E4C, two codes of the high byte off its neighbours'.
  auto slope = [](int k) { return 19472 + 62.0 * (k - 100); };
  auto flat = [](int) { return 33000.0; };
  struct Case {
    const char* name;
    Stream stream;
    std::vector<long> lost;  // empty: nothing lost
    long held;               // the reading framed from two readings' bytes (-1: none)
  } cases[] = {
      {"2-byte slope, the low byte near the high one", Make(2, 300, 1, 0, slope), {200, 203}, 100},
      {"2-byte flat with noise", Make(2, 1000, 1, 3, flat), {800, 803}, 400},
      {"2-byte slope, nothing lost", Make(2, 300, 1, 0, slope), {}, -1},
      {"2-byte flat with noise, nothing lost", Make(2, 1000, 1, 3, flat), {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadingFraming f = Frame(c.stream, c.lost);
    EXPECT_EQ(f.FirstMisframed(), -1);
    if (c.held < 0) {
      EXPECT_EQ(f.FirstOutOfOrder(), -1);
    } else {
      EXPECT_GE(f.FirstOutOfOrder(), 0);
      EXPECT_LE(f.FirstOutOfOrder(), c.held);
    }
  }
}

// A quiet stream repeats its bytes; a lost byte moves them down a place. The pattern vouches for
// the readings before the change where a loss in the first readings could not have hidden: the
// first readings framed late read values beyond the largest a reading holds, or the stream fell
// short by the places the bytes moved. Sums of 631 readings of 39,000 (0x0177CB20, the same at
// every reading), 3-byte sums of 200 readings of 19,700 (0x3C1F20: framed a byte late, 0x203C1F,
// a value a reading can hold), and the flat start of a sweep (0x04DE....: its low bytes step, its
// high bytes hold).
TEST(FramingTest, AQuietStreamLinesUpAsFarAsItsPatternHolds) {
  const auto constant = [](int bytes, std::uint64_t value, int count, int changeAt = -1, std::uint64_t then = 0) {
    Stream s{bytes, {}};
    for (int k = 0; k < count; ++k) {
      std::uint64_t v = changeAt >= 0 && k >= changeAt ? then : value;
      for (int b = 0; b < bytes; ++b, v >>= 8) s.data.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return s;
  };
  auto steps = [](int k) { return 65344.0 - 2.0 * (k / 10); };
  const double sums4 = (65535 + 655.36) * 631, sums3 = (65535 + 655.36) * 200, sweep = (65535 + 655.36) * 1250;
  struct Case {
    const char* name;
    Stream stream;
    std::vector<long> lost;  // bytes
    double largest;          // noted by the runner (0: none)
    int shortBy;             // the stream's end (-1: not known)
    long held;               // the reading that held the first loss
    bool vouched;            // the readings before it are kept (all but max(10 %, 24))
  };
  std::vector<Case> cases;
  for (int at = 0; at < 4; ++at) {
    cases.push_back({"4-byte sums, a byte of reading 2000", constant(4, 0x0177CB20, 5000), {2000 * 4 + at}, sums4, 1,
                     2000, true});
    cases.push_back({"4-byte sums, a byte of reading 0", constant(4, 0x0177CB20, 5000), {at}, sums4, 1, 0, false});
    cases.push_back({"4-byte sums, a byte of reading 1", constant(4, 0x0177CB20, 5000), {4 + at}, sums4, 1, 1, false});
    cases.push_back({"sweep's flat start, a byte of reading 40", Make(4, 500, 1250, 0, steps), {40 * 4 + at}, sweep,
                     -1, 40, true});
  }
  for (int at = 0; at < 3; ++at) {
    cases.push_back({"3-byte sums, the stream a byte short", constant(3, 0x3C1F20, 5000), {2000 * 3 + at}, sums3, 1,
                     2000, true});
    cases.push_back({"3-byte sums, the end not known", constant(3, 0x3C1F20, 5000), {2000 * 3 + at}, sums3, -1, 2000,
                     false});
    cases.push_back({"3-byte sums, bytes of readings 0 and 2000", constant(3, 0x3C1F20, 5000), {at, 2000 * 3 + at},
                     sums3, 2, 0, false});
    cases.push_back({"3-byte sums, a byte of reading 0, a new value at 2000",
                     constant(3, 0x3C1F20, 5000, 2000, 0x3A0510), {at}, sums3, 1, 0, false});
  }
  cases.push_back({"4-byte sums, nothing noted", constant(4, 0x0177CB20, 5000), {8001}, 0, -1, 2000, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", byte " << c.lost.back());
    ReadingFraming f = Frame(c.stream, c.lost);
    f.NoteLargest(c.largest);
    f.NoteShortBy(c.shortBy);
    // The runner keeps the readings before the earliest of the places.
    std::int64_t cut = f.FirstNotKnownInOrder(c.shortBy);
    if (f.FirstOutOfOrder() >= 0) cut = std::min(cut, f.FirstOutOfOrder());
    EXPECT_LE(cut, c.held);
    EXPECT_LE(f.PatternHeldUntil(), c.held);
    if (c.vouched) EXPECT_GE(cut, c.held - std::max(c.held / 10, 24L));
  }
}

}  // namespace
