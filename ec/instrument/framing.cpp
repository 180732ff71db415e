#include "instrument/framing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace {
// The change of a byte from one reading to the next, across its wrap (255 to 0 is 1).
int Change(std::uint8_t a, std::uint8_t b) {
  const int d = std::abs(static_cast<int>(a) - static_cast<int>(b));
  return d > 128 ? 256 - d : d;
}
// The value of `n` bytes, low byte first.
std::uint64_t Value(const std::uint8_t* b, int n) {
  std::uint64_t v = 0;
  for (int k = n; k-- > 0;) v = v << 8 | b[k];
  return v;
}
// The signed change from a to b across the byte's wrap.
int Step(std::uint8_t a, std::uint8_t b) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(b - a)); }
std::uint64_t Distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }
}  // namespace

void ByteOrder::Begin(int bytes, int lanes) {
  *this = ByteOrder{};
  bytes_ = bytes, lanes_ = lanes;
  for (Shift& s : shift_) {
    s.lows = 1;  // the stream's start: a low of nothing summed, at reading 0
    s.growth.fill(1);
  }
}

std::int64_t ByteOrder::Placed(const Shift& s) const {
  return std::max<std::int64_t>(0, std::min(s.zeroAt, s.lowAt[0]) - 2 * lanes_);
}

std::int64_t ByteOrder::RisingFrom() const {
  if (claimedFrom_ >= 0) return claimedFrom_;
  std::int64_t from = -1;
  for (int o = 1; o < bytes_; ++o) {
    const Shift& s = shift_[static_cast<std::size_t>(o)];
    if (s.sum > 0 && (from < 0 || Placed(s) < from)) from = Placed(s);
  }
  return from;
}

double ByteOrder::Place::LogLikelihood(int sizeOf, int levelOf) const {
  return std::log((size[static_cast<std::size_t>(sizeOf)] + kPrior) / (counted + kSizes * kPrior)) +
         std::log((level[static_cast<std::size_t>(levelOf)] + kPrior) / (counted + kLevels * kPrior));
}

void ByteOrder::Take(const std::uint8_t* reading, std::int64_t index) {
  if (claimedFrom_ >= 0) return;
  const int lane = static_cast<int>(index % lanes_);
  Lane& l = lane_[static_cast<std::size_t>(lane)];
  if (!l.seen) {
    std::copy_n(reading, bytes_, l.prev.begin());
    l.seen = true;
    return;
  }
  // Each place's change: 0, then the octave of its magnitude across the byte's wrap; and its level.
  std::array<int, kMaxBytes> size{}, level{};
  for (int p = 0; p < bytes_; ++p) {
    const auto at = static_cast<std::size_t>(p);
    size[at] = std::bit_width(static_cast<unsigned>(Change(reading[p], l.prev[at])));
    level[at] = reading[p] / (256 / kLevels);
  }
  double asRead = 0;
  for (int p = 0; p < bytes_; ++p) {
    const auto at = static_cast<std::size_t>(p);
    asRead += l.place[at].LogLikelihood(size[at], level[at]);
  }
  const Lane& next = lane_[static_cast<std::size_t>((lane + 1) % lanes_)];
  double highest = 0;
  for (int o = 1; o < bytes_; ++o) {
    // Moved o places: place p holds place p + o of this value, or past the end, of the next value's reading.
    double moved = 0;
    for (int p = 0; p < bytes_; ++p) {
      const auto at = static_cast<std::size_t>(p), q = static_cast<std::size_t>(p + o);
      const Place& held =
          q < static_cast<std::size_t>(bytes_) ? l.place[q] : next.place[q - static_cast<std::size_t>(bytes_)];
      moved += held.LogLikelihood(size[at], level[at]);
    }
    Shift& s = shift_[static_cast<std::size_t>(o)];
    s.ratio = std::clamp(moved - asRead, -kMostOfOne, kMostOfOne);
    const double ratio = s.ratio - kDrift;
    s.total += ratio;
    if (s.total < s.low[static_cast<std::size_t>(s.lows - 1)]) {
      // A record low: those more than kConfidence above it can no longer be where a move began.
      // Full, the earliest stays (the cut may only lie earlier) and the one after it goes.
      int from = 0, gone = 0;
      while (gone < s.lows && s.low[static_cast<std::size_t>(gone)] > s.total + kConfidence) ++gone;
      if (gone == 0 && s.lows == kLows) from = 1, gone = 1;
      if (gone > 0) {
        std::copy(s.low.begin() + from + gone, s.low.begin() + s.lows, s.low.begin() + from);
        std::copy(s.lowAt.begin() + from + gone, s.lowAt.begin() + s.lows, s.lowAt.begin() + from);
        s.lows -= gone;
      }
      s.low[static_cast<std::size_t>(s.lows)] = s.total;
      s.lowAt[static_cast<std::size_t>(s.lows)] = index + 1;
      ++s.lows;
    }
    s.sum = std::max(0.0, s.sum + ratio);
    if (s.sum == 0) s.zeroAt = index + 1;
    // The bound for odds of e^kChance over the readings so far (a thousand at least), at the
    // largest rate measured to hold.
    int held = 0;
    while (held < kRates && s.growth[static_cast<std::size_t>(held)] <= 1) ++held;
    const double rate = held > 0 ? held * kRateStep : kRateStep / 2;
    const double bound = std::min(kMost, (std::log(static_cast<double>(index) + 1000) + kChance) / rate);
    if (s.sum > bound) {
      claimedFrom_ = Placed(s);
      return;
    }
    highest = std::max(highest, s.sum);
  }
  // Learns only while the readings are taken to line up.
  if (highest < kLearnBelow) {
    for (int o = 1; o < bytes_; ++o) {
      Shift& s = shift_[static_cast<std::size_t>(o)];
      // e^(t X) at each rate t = (k + 1) kRateStep: powers of the first.
      const double first = std::exp(kRateStep * (s.ratio - kDrift));
      double power = first;
      for (double& g : s.growth) {
        g = g * kKeepRatio + (1 - kKeepRatio) * power;
        power *= first;
      }
    }
    for (int p = 0; p < bytes_; ++p) {
      const auto at = static_cast<std::size_t>(p);
      Place& place = l.place[at];
      for (double& c : place.size) c *= kKeep;
      for (double& c : place.level) c *= kKeep;
      place.size[static_cast<std::size_t>(size[at])] += 1;
      place.level[static_cast<std::size_t>(level[at])] += 1;
      place.counted = place.counted * kKeep + 1;
    }
  }
  std::copy_n(reading, bytes_, l.prev.begin());
}

void ReadingFraming::Begin(int bytes, int lanes) {
  *this = ReadingFraming{};
  bytes_ = bytes > 1 && bytes <= kMaxBytes ? bytes : 0;
  lanes_ = lanes < 1 ? 1 : lanes > kMaxLanes ? kMaxLanes : lanes;
  order_.Begin(bytes_, lanes_);
}

std::int64_t ReadingFraming::FirstNotKnownInOrder() const {
  if (bytes_ <= 0) return -1;
  // A loss shifts every value of the stream: the value last seen in order shows how far it lines up.
  std::int64_t first = 0;
  for (int k = 0; k < lanes_; ++k) first = std::max(first, lane_[static_cast<std::size_t>(k)].knownAt - 2 * lanes_);
  first = std::min(first, readings_);
  if (misframedAt_ >= 0) first = std::min(first, misframedAt_);
  // The bytes' evidence for a move that stands now, too short or too weak to claim it.
  if (const std::int64_t rising = order_.RisingFrom(); rising >= 0) first = std::min(first, rising);
  return first;
}

std::int64_t ReadingFraming::FirstOutOfOrder() const {
  const std::int64_t rising = order_.RisingFrom();
  if (rising < 0 || (outOfOrderAt_ >= 0 && outOfOrderAt_ < rising)) return outOfOrderAt_;
  return rising;
}

void ReadingFraming::Score(Lane& l) const {
  const auto n = static_cast<std::size_t>(bytes_);
  // The reading framed o bytes earlier: the last o bytes of the reading before it, then its own first bytes.
  std::array<std::uint8_t, 2 * kMaxBytes> both{};
  std::copy_n(prev_.begin(), n, both.begin());
  std::copy_n(cur_.begin(), n, both.begin() + static_cast<std::ptrdiff_t>(n));
  const std::uint64_t own = Value(cur_.data(), bytes_);
  std::array<std::uint64_t, kMaxBytes> shifted{};
  for (std::size_t o = 1; o < n; ++o) shifted[o] = Value(both.data() + n - o, bytes_);
  const auto clearly = [](std::uint64_t smooth, std::uint64_t rough) {
    return smooth < rough / kClearly && (smooth + 1) * kClearly <= rough;
  };
  // A splice: the reading framed earlier goes on from the value's reading two before, as read,
  // far more closely than the reading as read does. Bytes lost in the reading between leave the
  // readings from there framed late by as many bytes; the one after it, framed back, is in line
  // with the readings before the loss.
  l.splice = false;
  if (l.seen >= 2) {
    const std::uint64_t jump = Distance(own, l.prevPrevOwn);
    for (std::size_t o = 1; o < n; ++o) l.splice = l.splice || clearly(Distance(shifted[o], l.prevPrevOwn), jump);
  }
  if (l.framedEarlier) {
    const std::uint64_t asRead = Distance(own, l.prevOwn);
    std::uint64_t earlier = UINT64_MAX;
    for (std::size_t o = 1; o < n; ++o) earlier = std::min(earlier, Distance(shifted[o], l.prevShifted[o]));
    // Readings that changed in neither framing tell nothing.
    if (asRead != 0 || earlier != 0) {
      l.shifted = static_cast<std::uint8_t>(l.shifted << 1 | (clearly(earlier, asRead) ? 1 : 0));
      l.inOrder = static_cast<std::uint8_t>(l.inOrder << 1 | (clearly(asRead, earlier) ? 1 : 0));
      if (std::popcount(l.inOrder) >= kClearOfEight) l.seenInOrder = true;
    }
  }
  l.prevPrevOwn = l.prevOwn;
  l.prevOwn = own;
  l.prevShifted = shifted;
  l.framedEarlier = readings_ > 0;
}

void ReadingFraming::WholeReading() {
  Lane& l = lane_[static_cast<std::size_t>(readings_ % lanes_)];
  const std::uint8_t first = cur_[0], last = cur_[static_cast<std::size_t>(bytes_ - 1)];
  Score(l);
  // The bytes' own evidence, also after the sum claimed a misframe: where it places the move
  // earlier, the cut goes back there.
  if (order_.ClaimedFrom() < 0) {
    order_.Take(cur_.data(), readings_);
    if (const std::int64_t from = order_.ClaimedFrom(); from >= 0) {
      if (misframedAt_ < 0) misframedAt_ = from;
      doubtfulAt_ = doubtfulAt_ < 0 ? from : std::min(doubtfulAt_, from);
      outOfOrderAt_ = outOfOrderAt_ < 0 ? from : std::min(outOfOrderAt_, from);
    }
  }
  if (readings_ >= lanes_ && misframedAt_ < 0) {
    const int dl = Change(last, l.prevLast);
    const int d = dl - Change(first, l.prevFirst);
    // Readings that hardly change tell nothing: only a reading clearly in order moves the last
    // zero on. (Misframed readings of a quiet signal near a byte's wrap, where the high byte
    // steps by one and the low byte stands, would otherwise move it into the misframed stretch.)
    const int df = Change(first, l.prevFirst);
    // A splice where the sum stood at zero or had just left it marks the value as lined up before
    // it, until a later reading is clearly in order (misframed readings seldom are; a ramp of whole
    // high bytes splices only by chance, long after its sum left zero).
    if (l.splice && (l.sum == 0 || readings_ - l.leftZeroAt <= 2 * lanes_)) l.splicedAt = readings_;
    if (l.sum == 0 && d > 0) l.leftZeroAt = readings_;
    if (l.sum + d <= 0) {
      if (d <= -kInOrder) l.zeroAt = readings_ + 1;
      if (d <= -kInOrder && l.splicedAt >= 0 && l.splicedAt < readings_) l.splicedAt = -1;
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
    // The value's reading before this one stood apart from it and the one before: a reading framed
    // from the high byte of one reading and the low byte of the next, the two bytes between lost.
    if (l.seen >= 2 && Change(l.prevPrevLast, last) <= 1) {
      const int up = Step(l.prevPrevLast, l.prevLast), down = Step(last, l.prevLast);
      const bool apart = (up >= kSpike && down >= kSpike) || (up <= -kSpike && down <= -kSpike);
      const std::int64_t at = readings_ - lanes_;
      if (apart && (outOfOrderAt_ < 0 || at < outOfOrderAt_)) outOfOrderAt_ = at;
    }
    if (l.sum > kDoubt && doubtfulAt_ < 0) doubtfulAt_ = from;
    // The claim: the sum or a run of reversed readings, borne out by the framings' roughness.
    // A value never seen lining up (a quiet start) counts as lined up before a splice.
    const bool clearlyShifted = (l.seenInOrder || l.splicedAt >= 0) && std::popcount(l.shifted) >= kClearOfEight;
    if ((l.sum > kBound || l.reversedRun >= kReversedRun) && clearlyShifted) {
      misframedAt_ = from;
      if (doubtfulAt_ < 0) doubtfulAt_ = from;
    }
  }
  l.prevPrevLast = l.prevLast;
  l.prevFirst = first, l.prevLast = last;
  ++l.seen;
  prev_ = cur_;
  ++readings_;
}
