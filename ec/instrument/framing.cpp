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
// The earlier of two places (-1: none).
std::int64_t Earlier(std::int64_t a, std::int64_t b) { return a < 0 || (b >= 0 && b < a) ? b : a; }
}  // namespace

void ByteOrder::Begin(int bytes, int lanes) {
  *this = ByteOrder{};
  bytes_ = bytes, lanes_ = lanes;
  for (Shift& s : shift_) {
    s.lows = 1;  // the stream's start: a low of nothing summed, at reading 0
    s.growth.fill(1);
  }
}

double ByteOrder::Rate(const Shift& s) {
  int held = 0;
  while (held < kRates && s.growth[static_cast<std::size_t>(held)] <= 1) ++held;
  return held > 0 ? held * kRateStep : kRateStep / 2;
}

std::int64_t ByteOrder::Placed(int o) const {
  const Shift& s = shift_[static_cast<std::size_t>(o)];
  const double lowest = s.low[static_cast<std::size_t>(s.lows - 1)], margin = Margin(o);
  int k = 0;
  while (k + 1 < s.lows && s.low[static_cast<std::size_t>(k)] > lowest + margin) ++k;
  return std::max<std::int64_t>(0, std::min(s.zeroAt, s.lowAt[static_cast<std::size_t>(k)]) - 2 * lanes_);
}

void ByteOrder::Moments(int o, double* mean, double* variance) const {
  // Of each place, the ratio of the counts of the place whose byte it holds once moved to its own.
  const auto add = [&](const auto& held, const auto& own, double heldCounted, double ownCounted) {
    const double n = static_cast<double>(held.size());
    double m = 0, m2 = 0;
    for (std::size_t k = 0; k < held.size(); ++k) {
      const double p = (held[k] + kPrior) / (heldCounted + n * kPrior);
      const double r = std::log(p / ((own[k] + kPrior) / (ownCounted + n * kPrior)));
      m += p * r, m2 += p * r * r;
    }
    *mean += m, *variance += m2 - m * m;
  };
  *mean = *variance = 0;
  for (int lane = 0; lane < lanes_; ++lane) {
    const Lane& l = lane_[static_cast<std::size_t>(lane)];
    const Lane& next = lane_[static_cast<std::size_t>((lane + 1) % lanes_)];
    for (int p = 0; p < bytes_; ++p) {
      const auto at = static_cast<std::size_t>(p), q = static_cast<std::size_t>(p + o);
      const Place& held =
          q < static_cast<std::size_t>(bytes_) ? l.place[q] : next.place[q - static_cast<std::size_t>(bytes_)];
      add(held.size, l.place[at].size, held.counted, l.place[at].counted);
      add(held.level, l.place[at].level, held.counted, l.place[at].counted);
    }
  }
  *mean /= lanes_, *variance /= lanes_;
}

double ByteOrder::Telling(int o) const {
  double mean, variance;
  Moments(o, &mean, &variance);
  return std::min(mean, kMostOfOne);
}

double ByteOrder::Margin(int o) const {
  double mean, variance;
  Moments(o, &mean, &variance);
  // A reading adds kMostOfOne at the most: where most would add more, the sum rises as steadily.
  if (mean > kMostOfOne) variance *= (kMostOfOne / mean) * (kMostOfOne / mean), mean = kMostOfOne;
  mean -= kDrift;
  // Over moved readings the sum rises by the mean a reading with that variance: it dips more than
  // variance / (2 mean) x below where the move began by chance about once in e^x.
  if (mean <= 0) return kMostConfidence;
  return std::clamp(variance / (2 * mean) * kChance, kConfidence, kMostConfidence);
}

std::int64_t ByteOrder::RisingFrom() const {
  if (claimedFrom_ >= 0) return claimedFrom_;
  std::int64_t from = -1;
  for (int o = 1; o < bytes_; ++o)
    if (shift_[static_cast<std::size_t>(o)].sum > 0) from = Earlier(from, Placed(o));
  return from;
}

std::int64_t ByteOrder::DoubtFrom() const { return Earlier(doubtFrom_, claimedFrom_); }

double ByteOrder::Fit::Least() const {
  if (counted < kFitAfter) return -HUGE_VAL;
  return mean - kFit * std::sqrt(std::max(0.0, square - mean * mean));
}

void ByteOrder::Fit::Add(double likelihood) {
  mean = mean * kKeepRatio + (1 - kKeepRatio) * likelihood;
  square = square * kKeepRatio + (1 - kKeepRatio) * likelihood * likelihood;
  counted = counted * kKeepRatio + (1 - kKeepRatio);
}

double ByteOrder::RatioOf(const Seen& r, int o, bool levels) const {
  const Lane& l = lane_[static_cast<std::size_t>(r.lane)];
  const Lane& next = lane_[static_cast<std::size_t>((r.lane + 1) % lanes_)];
  const auto likelihood = [&](const Place& p, std::size_t at) {
    return levels ? p.LogLikelihood(r.size[at], r.level[at]) : p.OfSize(r.size[at]);
  };
  double inPlace = 0, moved = 0;
  for (int p = 0; p < bytes_; ++p) {
    const auto at = static_cast<std::size_t>(p), q = static_cast<std::size_t>(p + o);
    const Place& held =
        q < static_cast<std::size_t>(bytes_) ? l.place[q] : next.place[q - static_cast<std::size_t>(bytes_)];
    moved += likelihood(held, at), inPlace += likelihood(l.place[at], at);
  }
  return std::clamp(moved - inPlace, -kMostOfOne, moved < fit_[levels ? 0 : 1].Least() ? 0.0 : kMostOfOne);
}

std::int64_t ByteOrder::StartDoubt() const {
  // Of the changes alone: the levels of a signal that moves wander, and what was learnt since
  // forgot those of its start.
  for (int o = 1; o < bytes_; ++o) {
    const double bound = std::min(kMost, (std::log(static_cast<double>(starts_) + 1000) + kDoubtChance) /
                                             Rate(shift_[static_cast<std::size_t>(o)]));
    double sum = 0;
    std::int64_t zeroAt = 0;
    for (int k = 0; k < starts_; ++k) {
      const Seen& r = start_[static_cast<std::size_t>(k)];
      sum = std::max(0.0, sum + RatioOf(r, o, false) - kDrift);
      if (sum == 0) zeroAt = r.index + 1;
      if (sum > bound) return std::max<std::int64_t>(0, zeroAt - 2 * lanes_);
    }
  }
  return -1;
}

bool ByteOrder::Quiet() const {
  for (int k = 0; k < lanes_; ++k) {
    const Place& p = lane_[static_cast<std::size_t>(k)].place[0];
    double moved = 0;
    for (std::size_t s = 2; s < p.size.size(); ++s) moved += p.size[s];
    if (moved > p.counted / 2) return false;
  }
  return true;
}

double ByteOrder::LearntOrder() const {
  const auto mean = [](const Place& p) {
    double sum = 0;
    for (std::size_t k = 0; k < p.size.size(); ++k) sum += static_cast<double>(k) * (p.size[k] + kPrior);
    return sum / (p.counted + kSizes * kPrior);
  };
  double least = kMost;
  for (int k = 0; k < lanes_; ++k) {
    const Lane& l = lane_[static_cast<std::size_t>(k)];
    least = std::min(least, mean(l.place[0]) - mean(l.place[static_cast<std::size_t>(bytes_ - 1)]));
  }
  return least;
}

double ByteOrder::StartRatio(int o) const {
  // A loss among the first readings leaves those before it moved against what was learnt from the
  // readings after it. The levels of a signal that moves wander: only its changes are weighed
  // again; a quiet one's levels stand and show the move.
  const bool levels = Quiet();
  double sum = 0, highest = 0;
  for (int k = 0; k < starts_; ++k)
    highest = std::max(highest, sum += RatioOf(start_[static_cast<std::size_t>(k)], o, levels));
  return highest;
}

bool ByteOrder::LearntFromTheStart() const {
  // (The changes of a quiet signal's places are alike: their order tells nothing.)
  if (!Quiet() && LearntOrder() < kLearntOrder) return false;
  for (int o = 1; o < bytes_; ++o)
    if (StartRatio(o) > kConfidence) return false;
  return true;
}

bool ByteOrder::Plain() const {
  for (int o = 1; o < bytes_; ++o)
    if (Telling(o) - kDrift < kPlain) return false;
  return bytes_ > 1;
}

std::int64_t ByteOrder::LinedUpBefore(int shortBy, bool outOfRange, const ByteOrder& after) const {
  // Losses that add up to whole readings, or more than one, may hide a stretch too short for the
  // bytes to show; where every misframed reading tells plainly and one the converter cannot give
  // ended the stream, none can hide before it.
  // A quiet signal's misframed readings stand as its readings in place do, and may still look like
  // values: a loss in its first reading, before anything was learnt, shows nowhere.
  const bool quiet = Quiet(), plain = outOfRange && !quiet && Plain();
  if (!(shortBy == 1 || plain) || after.MovedAgain() || !LearntFromTheStart()) return 0;
  // A claim of a move the bytes tell faintly (noise near uniform over the range) came after a long
  // stretch of moved readings: two losses that put the framing right again may hide before it.
  if (claimedFrom_ >= 0 && !plain && Telling(claimedShift_) - kDrift < kTellsFaintly) return 0;
  if (claimedFrom_ >= 0) return claimedShift_ == 1 || plain ? claimedFrom_ : 0;
  // Unclaimed: a move the bytes tell too weakly goes on unclaimed, and what is learnt from its
  // readings makes them look in place.
  if (quiet) return 0;
  std::int64_t from = -1;
  for (int o = 1; o < bytes_; ++o) {
    if (o != 1 && !plain) continue;
    if (Telling(o) - kDrift < kTells) return 0;
    from = Earlier(from, Placed(o));
  }
  return std::max<std::int64_t>(from, 0);
}

ByteOrder ByteOrder::Again() const {
  ByteOrder again = *this;
  again.claimedFrom_ = again.doubtFrom_ = -1;
  again.claimedShift_ = 0;
  again.starts_ = kStart;  // no first readings of its own
  for (Lane& l : again.lane_) l.seen = false;
  for (Shift& s : again.shift_) {
    Shift fresh;
    fresh.lows = 1;
    fresh.growth = s.growth;
    s = fresh;
  }
  return again;
}

double ByteOrder::Place::OfSize(int sizeOf) const {
  return std::log((size[static_cast<std::size_t>(sizeOf)] + kPrior) / (counted + kSizes * kPrior));
}

double ByteOrder::Place::OfLevel(int levelOf) const {
  return std::log((level[static_cast<std::size_t>(levelOf)] + kPrior) / (counted + kLevels * kPrior));
}

double ByteOrder::Place::LogLikelihood(int sizeOf, int levelOf) const { return OfSize(sizeOf) + OfLevel(levelOf); }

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
  if (starts_ < kStart) {
    Seen& r = start_[static_cast<std::size_t>(starts_++)];
    r.lane = lane;
    r.index = index;
    for (int p = 0; p < bytes_; ++p)
      r.size[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(size[static_cast<std::size_t>(p)]),
      r.level[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(level[static_cast<std::size_t>(p)]);
  }
  double asRead = 0, asReadChanges = 0;
  for (int p = 0; p < bytes_; ++p) {
    const auto at = static_cast<std::size_t>(p);
    const double changes = l.place[at].OfSize(size[at]);
    asReadChanges += changes;
    asRead += changes + l.place[at].OfLevel(level[at]);
  }
  const Lane& next = lane_[static_cast<std::size_t>((lane + 1) % lanes_)];
  // A reading moved fits what was learnt as well as the readings in place fit it. One that fits
  // neither framing (a signal that leaps to where it never stood, as after a step) is no evidence
  // of a move.
  const double fits = fit_[0].Least();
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
    s.ratio = std::clamp(moved - asRead, -kMostOfOne, moved < fits ? 0.0 : kMostOfOne);
    const double ratio = s.ratio - kDrift;
    // The likelihood's own sum places a move: the drift would make readings the bytes cannot tell
    // apart look as if they lined up.
    s.total += s.ratio;
    if (s.total < s.low[static_cast<std::size_t>(s.lows - 1)]) {
      // A record low: those more than kMostConfidence above it can no longer be where a move began.
      // Full, the earliest stays (the cut may only lie earlier) and the one after it goes.
      int from = 0, gone = 0;
      while (gone < s.lows && s.low[static_cast<std::size_t>(gone)] > s.total + kMostConfidence) ++gone;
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
    const double rate = Rate(s);
    const double odds = std::log(static_cast<double>(index) + 1000);
    if (s.sum > std::min(kMost, (odds + kDoubtChance) / rate) && doubtFrom_ < 0) doubtFrom_ = Placed(o);
    if (s.sum > std::min(kMost, (odds + kChance) / rate)) {
      claimedFrom_ = Placed(o);
      claimedShift_ = o;
      return;
    }
    highest = std::max(highest, s.sum);
  }
  // Learns only while the readings are taken to line up.
  if (highest < kLearnBelow) {
    fit_[0].Add(asRead);
    fit_[1].Add(asReadChanges);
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

std::int64_t ReadingFraming::EarliestOfSmooth(std::int64_t Lane::*at, std::int64_t also) const {
  for (int k = 0; k < lanes_; ++k) {
    const Lane& l = lane_[static_cast<std::size_t>(k)];
    if (!Rough(l)) also = Earlier(also, l.*at);
  }
  return also;
}

void ReadingFraming::Extend(const ReadingFraming& longer) {
  order_ = longer.order_;
  again_ = longer.again_;
  for (int k = 0; k < lanes_; ++k) lane_[static_cast<std::size_t>(k)].pattern = longer.lane_[static_cast<std::size_t>(k)].pattern;
}

bool ReadingFraming::AnyRough() const {
  for (int k = 0; k < lanes_; ++k)
    if (Rough(lane_[static_cast<std::size_t>(k)])) return true;
  return false;
}

std::int64_t ReadingFraming::FirstDoubtful() const {
  std::int64_t from = Earlier(misframedAt_, order_.DoubtFrom());
  // A rough value's bytes are learnt slowly: a loss among its first readings is weighed again by
  // what was learnt since.
  if (AnyRough()) from = Earlier(from, order_.StartDoubt());
  return AfterPattern(EarliestOfSmooth(&Lane::doubtfulAt, from));
}

std::int64_t ReadingFraming::FirstNotKnownInOrder(int shortBy, bool outOfRange) const {
  if (bytes_ <= 0) return -1;
  // A loss shifts every value of the stream: the value last seen in order shows how far it lines
  // up. A rough value's readings look in order by chance: there the bytes' evidence tells.
  std::int64_t first = 0;
  bool rough = false;
  for (int k = 0; k < lanes_; ++k) {
    const Lane& l = lane_[static_cast<std::size_t>(k)];
    rough = rough || Rough(l);
    if (!Rough(l)) first = std::max(first, l.knownAt - 2 * lanes_);
  }
  if (rough || order_.Plain()) first = std::max(first, order_.LinedUpBefore(shortBy, outOfRange, again_));
  first = std::max(first, PatternHeldUntil());
  first = std::min(first, readings_);
  if (misframedAt_ >= 0) first = std::min(first, misframedAt_);
  // The bytes' evidence for a move that stands now, too short or too weak to claim it.
  if (const std::int64_t rising = order_.RisingFrom(); rising >= 0) first = std::min(first, rising);
  return first;
}

void ReadingFraming::FollowPattern(Lane& l) {
  Lane::Pattern& t = l.pattern;
  const auto at = [](int p) { return static_cast<std::size_t>(p); };
  if (t.endsAt >= 0) {
    // The value's next reading after the end: the run's bytes moved down by a loss, two of them at
    // least, a pair that differ among them.
    if (t.movedBy >= 0 || t.endsAt == 0) return;
    t.movedBy = 0;
    for (int d = 1; d < bytes_ && t.movedBy == 0; ++d) {
      const int from = std::max(t.brokeFrom, d);
      bool same = bytes_ - from >= 2, differ = false;
      for (int p = from; p < bytes_ && same; ++p) {
        same = cur_[at(p - d)] == t.held[at(p)];
        differ = differ || (p + 1 < bytes_ && t.held[at(p)] != t.held[at(p + 1)]);
      }
      if (same && differ) t.movedBy = d;
    }
    return;
  }
  const int top = bytes_ - 1;
  if (l.seen == 0) {
    t.held = cur_;
    return;
  }
  if (l.seen == 1) {
    // The highest place held from the first reading: a stream framed a byte late from its start
    // holds a lower byte of the next reading there.
    t.heldFrom = cur_[at(top)] == t.held[at(top)] ? 0 : bytes_;
    t.held = cur_;
  }
  const int before = t.heldFrom;
  for (int p = bytes_; p-- > t.heldFrom;)
    if (cur_[at(p)] != t.held[at(p)]) {
      t.heldFrom = p + 1;
      break;
    }
  for (int p = t.heldFrom; p + 1 < bytes_; ++p)
    if (t.held[at(p)] != t.held[at(p + 1)]) return;
  t.endsAt = l.seen == 1 ? 0 : readings_;
  t.brokeFrom = before;
}

bool ReadingFraming::FramedLateAtStartIsSeen() const {
  if (!(largest_ > 0) || readings_ < lanes_ + 2) return false;
  for (int k = 0; k <= lanes_; ++k)
    for (int o = 1; o < bytes_; ++o)
      if (static_cast<double>(Value(first_.data() + k * bytes_ + o, bytes_)) <= largest_) return false;
  return true;
}

std::int64_t ReadingFraming::PatternHeldUntil() const {
  const bool startSeen = FramedLateAtStartIsSeen();
  std::int64_t until = 0;
  for (int k = 0; k < lanes_; ++k) {
    const Lane& l = lane_[static_cast<std::size_t>(k)];
    const Lane::Pattern& t = l.pattern;
    if (l.seen < 2 || t.endsAt == 0) continue;
    if (!startSeen && !(t.endsAt > 0 && shortBy_ > 0 && t.movedBy == shortBy_)) continue;
    // A loss shows in the reading that held it or in the value's next one: the readings line up
    // as far as the whole round of values before that.
    const std::int64_t end = t.endsAt >= 0 ? t.endsAt : readings_;
    until = std::max(until, (end / lanes_ - 1) * lanes_);
  }
  return until;
}

std::int64_t ReadingFraming::AfterPattern(std::int64_t from) const {
  return from < 0 ? from : std::max(from, PatternHeldUntil());
}

std::int64_t ReadingFraming::FirstOutOfOrder() const {
  return AfterPattern(EarliestOfSmooth(&Lane::outOfOrderAt, Earlier(FirstDoubtful(), order_.RisingFrom())));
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
  if (readings_ < lanes_ + 2)
    std::copy_n(cur_.begin(), bytes_, first_.begin() + static_cast<std::ptrdiff_t>(readings_ * bytes_));
  FollowPattern(l);
  // The bytes' own evidence, also after the sum claimed a misframe: where it places the move
  // earlier, the cut goes back there.
  if (order_.ClaimedFrom() < 0) {
    order_.Take(cur_.data(), readings_);
    if (const std::int64_t from = order_.ClaimedFrom(); from >= 0) {
      if (misframedAt_ < 0) misframedAt_ = from;
      // After the move, the readings framed back by it, against what was learnt before: a move
      // seen there too shows a line that lost bytes more than once.
      again_ = order_.Again();
    }
  } else if (readings_ > 0) {
    // The reading framed back: the last bytes of the reading before and the first of this one.
    const auto n = static_cast<std::size_t>(bytes_), o = static_cast<std::size_t>(order_.ClaimedShift());
    std::array<std::uint8_t, kMaxBytes> back{};
    std::copy_n(prev_.begin() + static_cast<std::ptrdiff_t>(n - o), o, back.begin());
    std::copy_n(cur_.begin(), n - o, back.begin() + static_cast<std::ptrdiff_t>(o));
    again_.Take(back.data(), readings_ - 1);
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
    if (l.sum == 0) {
      ++l.calm;
      if (dl >= kInOrder) ++l.moved;
    }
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
    if (l.sum >= kInOrder && l.outOfOrderAt < 0) l.outOfOrderAt = from;
    // The value's reading before this one stood apart from it and the one before: a reading framed
    // from the high byte of one reading and the low byte of the next, the two bytes between lost.
    if (l.seen >= 2 && Change(l.prevPrevLast, last) <= 1) {
      const int up = Step(l.prevPrevLast, l.prevLast), down = Step(last, l.prevLast);
      const bool apart = (up >= kSpike && down >= kSpike) || (up <= -kSpike && down <= -kSpike);
      const std::int64_t at = readings_ - lanes_;
      if (apart) l.outOfOrderAt = Earlier(l.outOfOrderAt, at);
    }
    if (l.sum > kDoubt && l.doubtfulAt < 0) l.doubtfulAt = from;
    // The claim: the sum or a run of reversed readings, borne out by the framings' roughness.
    // A value never seen lining up (a quiet start) counts as lined up before a splice.
    const bool clearlyShifted = (l.seenInOrder || l.splicedAt >= 0) && std::popcount(l.shifted) >= kClearOfEight;
    if ((l.sum > kBound || l.reversedRun >= kReversedRun) && clearlyShifted) {
      misframedAt_ = from;
      if (l.doubtfulAt < 0) l.doubtfulAt = from;
    }
  }
  l.prevPrevLast = l.prevLast;
  l.prevFirst = first, l.prevLast = last;
  ++l.seen;
  prev_ = cur_;
  ++readings_;
}
