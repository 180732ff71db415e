// Framing of a stream of fixed-width readings: where a byte lost on the way made the
// readings stop lining up.
#pragma once
#include <algorithm>
#include <array>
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
//
// Two losses close together put the framing right again after a stretch too short or too quiet
// to pass kBound, and every reading after the second is one reading late: a run that lost
// bytes (found by the sum or otherwise) keeps nothing from where any value's sum first passed
// the lower kDoubt since its last zero (FirstDoubtful). That place only moves the cut of a run
// already failed, never judges one, so it may lie early on a steep or spiky signal.
// Two losses one reading apart (the low byte of one reading, the high byte of the next) leave a
// single reading framed from the high byte of the one and the low byte of the other: its last
// byte stands apart from its neighbours' while they agree, however the sum moved. Such a spike
// also counts where lost bytes may add up to whole readings (FirstOutOfOrder).
//
// A rough signal moves its high bytes as much as its low ones (white noise of a quarter of the
// range and more, a ramp of a multiple of 256 counts a reading), and the sum climbs on readings
// that line up. So a misframe is claimed only where the bytes show it beyond the signal's own
// roughness: each reading is also framed one to bytes-1 bytes earlier (the framings a loss of
// bytes leaves), and the claim needs most of the value's last readings to change far less framed
// so than as read, after such readings once changed far less as read (a ramp of whole high bytes
// from its start is as smooth framed either way). A value whose readings hardly changed before
// the loss (a quiet start) was never seen lining up: there the claim needs the reading after the
// loss, framed earlier, to go on from the readings before it (a splice), with no reading clearly
// in order since.
// A noisy signal moves its high bytes by many codes a reading and is never clearly smoother one
// way: there a second test weighs the bytes' own evidence, growing with every reading (ByteOrder).
// Such a value (Rough: its last byte moves at a zero sum more than seldom) climbs and stands apart
// by chance, and a rough start is no evidence of a loss: its sums, spikes and readings in order
// place nothing, the bytes' evidence alone does.
// Where the bytes cannot tell either (noise near uniform over the range, a converter held at its
// rail, losses that add up to whole readings), the stream's byte count decides.
//
// A stream whose readings take turns between values (two channels, a current and an auxiliary
// voltage, the base and pulse samples of a point) is framed lane by lane: each reading is
// compared with the last of its own value, as a reading of another value differs in every byte.
// Where each byte stands, and how much it changes from one reading of its value to the next, tell
// its place in the reading: the low byte of a rough signal takes any value and changes by anything,
// the high byte keeps near the signal's level and changes by little, the top byte of a wide sum
// stands. A loss of o bytes moves every byte o places down: as read, place p then holds what place
// p + o held. ByteOrder learns, while the readings line up, where the byte at each place stands and
// how much it changes (histograms of its value in steps of 8 and of its change's size in octaves,
// forgetting slowly), and sums the log-likelihood ratio of "moved o places" against "in place" for
// each o (a CUSUM, less a little a reading so that places that cannot be told apart never add up).
// The sum claims a move only where the bytes of many readings agree: past a bound that a stream of
// as many readings passes by chance about once in e^kChance streams. A CUSUM of steps X passes h
// by chance at a rate of about e^(-t h), t the largest with mean e^(t X) at most 1 (1 for a true
// likelihood ratio; less where the histograms learnt are not the whole truth): t is measured on
// the readings that lined up. The claim's place is the earliest reading from which the ratio since
// then lies within a margin of its best, so that it lies at or before the loss: the margin by
// which the sum over moved readings, rising by their mean ratio with its spread, dips below where
// the move began by chance about once in e^kChance (Margin).
//
// Two losses that add up to whole readings put the framing right again and leave every reading
// after them late; a stretch between them too short for the bytes to show hides them. So the
// bytes' evidence places a loss for the cut, on a rough signal where nothing else can
// (LinedUpBefore), only where it is known to be the one move of the stream: the stream's end fell
// one byte short (the tail after a stop, or a count the instrument ended early), or a reading the
// converter cannot give ended it while every misframed reading tells plainly; after a claim the
// readings framed back by it (Again) show no second move; and what was learnt is the stream's own
// from its start (a loss among its first readings, before its bytes were learnt, is learnt as in
// place): the lowest place changes more than the highest, and the first readings, weighed again
// by what was learnt since, show no move (StartRatio, StartDoubt). Elsewhere the cut goes to where
// the readings are known to line up by other means, the stream's start on a rough signal.
class ByteOrder {
 public:
  static constexpr int kMaxBytes = 8;
  static constexpr int kMaxLanes = 4;
  // Sizes of a byte's change: 0, 1, 2-3, 4-7, ..., 64-127, 128; and its value in steps of 8.
  static constexpr int kSizes = 9;
  static constexpr int kLevels = 32;
  // The bound of the sum (nats) that claims a move: the odds against a chance rise (e^kChance) and
  // the bound's most.
  static constexpr double kChance = 12, kMost = 40;
  // The odds against a chance rise (e^kDoubtChance) of a sum that raises a doubt: a stretch of
  // readings whose bytes moved and were put right again by a second loss, too short to claim.
  static constexpr double kDoubtChance = 5;
  // The rates t tried, in steps of kRateStep up to 1.
  static constexpr int kRates = 8;
  static constexpr double kRateStep = 1.0 / kRates;
  // How far below its lowest the ratio summed may lie where the move began: the margin, at least
  // kConfidence, at most kMostConfidence.
  static constexpr double kConfidence = 5, kMostConfidence = 30;
  // Taken off each reading's ratio, and the most one reading may add or take: places that cannot be
  // told apart drift down, and no single reading (a step, a spike) decides.
  static constexpr double kDrift = 0.1;
  static constexpr double kMostOfOne = 6;
  // Counts each size and level starts from; each reading keeps this share of what was counted before.
  static constexpr double kPrior = 1;
  static constexpr double kKeep = 1 - 1.0 / 128;
  // The readings are taken to line up, and are learnt from, while no sum stands above this; the
  // means of e^(t X) then keep this share of what they were.
  static constexpr double kLearnBelow = 7.5;
  static constexpr double kKeepRatio = 1 - 1.0 / 256;
  // What a reading moved is expected to add beyond the drift (nats): less than kTells, a move goes
  // on unclaimed and nothing is placed by the bytes; kPlain or more (at every shift), every
  // misframed reading tells plainly.
  static constexpr double kTells = 0.7, kPlain = 3;
  // Less than this (noise of half the full scale), a move is claimed only after some fifty readings
  // or more: a claim then vouches for no reading before it (LinedUpBefore).
  static constexpr double kTellsFaintly = 0.25;
  // A reading moved that fits what was learnt worse than kFit spreads below the mean fit of the
  // readings in place adds nothing for the move (once kFitAfter of a full count was taken).
  static constexpr double kFit = 3, kFitAfter = 0.1;
  // The first readings are kept to be weighed again by what was learnt since.
  static constexpr int kStart = 256;
  // The lowest place of a value whose bytes were learnt lining up changes by this many octaves
  // more than the highest, on the mean (a moving signal moves its low byte most).
  static constexpr double kLearntOrder = 0.2;
  void Begin(int bytes, int lanes);
  // The next whole reading of the stream (of lane reading % lanes).
  void Take(const std::uint8_t* reading, std::int64_t index);
  // The first reading that may be framed from the wrong bytes once a move was claimed; -1 before.
  std::int64_t ClaimedFrom() const { return claimedFrom_; }
  // The places the claimed move moved the bytes (0: none).
  int ClaimedShift() const { return claimedShift_; }
  // Where the bytes' evidence for a move that stands now began: the earliest of the sums above
  // zero, placed as a claim is; -1 where none stands.
  std::int64_t RisingFrom() const;
  // Where the first sum that passed the doubt's bound began, or the claimed move; -1: none.
  std::int64_t DoubtFrom() const;
  // Where the sum of the first readings, weighed again by what was learnt since, passes the doubt's
  // bound; -1: nowhere. (A loss among them, before the bytes were learnt, may have been learnt as
  // in place.)
  std::int64_t StartDoubt() const;
  // The earliest reading at which the one move of the stream can have begun, by the bytes'
  // evidence (placed as a claim is): before it, the readings line up. It is the stream's start
  // (nothing placed) unless the move is known to be the only one: the stream's end fell
  // `shortBy` = 1 byte short (-1: not known), or ended at a value the converter cannot give
  // (`outOfRange`) while every move tells plainly; what was learnt is the stream's own from its
  // start; the readings framed back after a claim (`after`, Again) show no second move.
  std::int64_t LinedUpBefore(int shortBy, bool outOfRange, const ByteOrder& after) const;
  // Every move tells plainly (kPlain).
  bool Plain() const;
  // What was learnt, to follow the readings after the claimed move framed back by it.
  ByteOrder Again() const;
  // A move was claimed, or doubted.
  bool MovedAgain() const { return claimedFrom_ >= 0 || doubtFrom_ >= 0; }

 private:
  // The record lows of the ratio summed, within kMostConfidence of the lowest.
  static constexpr int kLows = 128;
  struct Shift {
    double sum = 0;                       // the CUSUM, floored at zero
    double total = 0;                     // the ratio summed since the stream began, without the drift
    double ratio = 0;                     // the last reading's
    std::array<double, kRates> growth{};  // the mean of e^(t X) at each rate while the readings lined up
    std::int64_t zeroAt = 0;
    std::array<std::int64_t, kLows> lowAt{};
    std::array<double, kLows> low{};
    int lows = 0;
  };
  // What one place of a value's readings was seen to do.
  struct Place {
    std::array<double, kSizes> size{};
    std::array<double, kLevels> level{};
    double counted = 0;
    // The log-likelihood of a change of this size to this level.
    double LogLikelihood(int sizeOf, int levelOf) const;
    // The log-likelihood of a change of this size, and of this level.
    double OfSize(int sizeOf) const;
    double OfLevel(int levelOf) const;
  };
  // How the readings in place fit what was learnt: the mean and mean square of their log-likelihood,
  // and the share of a full count they were taken over (each keeps kKeepRatio of what was).
  struct Fit {
    double mean = 0, square = 0, counted = 0;
    void Add(double likelihood);
    // The least a reading fits that still fits as well (kFit spreads below the mean).
    double Least() const;
  };
  struct Lane {
    std::array<std::uint8_t, kMaxBytes> prev{};
    bool seen = false;
    std::array<Place, kMaxBytes> place{};
  };
  // One of the first readings: each place's size of change and level.
  struct Seen {
    std::array<std::uint8_t, kMaxBytes> size{}, level{};
    int lane = 0;
    std::int64_t index = 0;
  };
  // The largest rate measured to hold for the shift's sum.
  static double Rate(const Shift& s);
  // Where a claim of the sum of shift o now would place the move: the earliest record low within
  // the margin of the lowest, or its last zero.
  std::int64_t Placed(int o) const;
  // The mean and the variance of the ratio a reading moved o places adds, by what was learnt (a
  // place's change and its level taken apart, as the ratio takes them).
  void Moments(int o, double* mean, double* variance) const;
  // The ratio a reading moved o places is expected to add, at most kMostOfOne.
  double Telling(int o) const;
  // How far below its lowest the ratio summed may lie where a move of o places began.
  double Margin(int o) const;
  // The ratio of a reading of the first moved o places, by what was learnt (of its changes alone,
  // or with its levels).
  double RatioOf(const Seen& r, int o, bool levels) const;
  // The lowest place of every value changes by a code or less a reading, on the mean.
  bool Quiet() const;
  // The least, over the values, of the mean size of the lowest place's change less the highest's.
  double LearntOrder() const;
  // The highest the ratio of the first readings moved o places rose, summed from the start.
  double StartRatio(int o) const;
  // What was learnt is the stream's own from its start (kLearntOrder, StartRatio).
  bool LearntFromTheStart() const;
  int bytes_ = 0, lanes_ = 1;
  std::array<Lane, kMaxLanes> lane_{};
  std::array<Shift, kMaxBytes> shift_{};
  std::array<Seen, kStart> start_{};
  int starts_ = 0;
  std::int64_t claimedFrom_ = -1, doubtFrom_ = -1;
  int claimedShift_ = 0;
  // The log-likelihood of the readings in place while they lined up, of their changes and levels
  // and of their changes alone.
  std::array<Fit, 2> fit_{};
};

class ReadingFraming {
 public:
  static constexpr std::int64_t kBound = 256;
  static constexpr std::int64_t kDoubt = 64;
  // A reading is clearly in order when its first byte changed at least this much more than its last.
  static constexpr int kInOrder = 2;
  // A single reading whose last byte stands this far from both its neighbours', on one side, while
  // theirs are within one of each other, may be framed from two readings' bytes.
  static constexpr int kSpike = 2;
  // Readings in a row clearly reversed (the last byte moved while the first held still) that show
  // a misframed stretch however little the sum has climbed.
  static constexpr int kReversedRun = 8;
  // Most values a stream takes turns between.
  static constexpr int kMaxLanes = ByteOrder::kMaxLanes;
  // Widest reading framed.
  static constexpr int kMaxBytes = ByteOrder::kMaxBytes;
  // One framing is clearly smoother than another at a reading when its change is this many times
  // smaller (plus one count).
  static constexpr int kClearly = 8;
  // Of a value's last 8 readings that changed in either framing, this many clearly smoother in one
  // framing show that framing.
  static constexpr int kClearOfEight = 7;
  // A new stream of readings of `bytes` bytes (0: none) that take turns between `lanes` values.
  void Begin(int bytes, int lanes = 1);
  // The next byte of the stream.
  void Take(std::uint8_t b) {
    if (bytes_ <= 0) return;
    cur_[static_cast<std::size_t>(pos_)] = b;
    if (++pos_ < bytes_) return;
    pos_ = 0;
    WholeReading();
  }
  int Bytes() const { return bytes_; }
  // Whole readings taken.
  std::int64_t Readings() const { return readings_; }
  // The first reading (0-based) that may be framed from the wrong bytes; -1 when none was found.
  std::int64_t FirstMisframed() const { return misframedAt_; }
  // The first reading (0-based) that may be framed from the wrong bytes once bytes are known to
  // be lost: where a smooth value's sum first passed kDoubt, or the bytes' evidence a doubt's
  // bound (ByteOrder::DoubtFrom; of a rough stream's first readings too, StartDoubt); never after
  // FirstMisframed; never before the readings the pattern vouches for (PatternHeldUntil); -1 when
  // none did.
  std::int64_t FirstDoubtful() const;
  // The first reading (0-based) that may be framed from the wrong bytes at all: where a smooth
  // value's sum first climbed (backed off as FirstDoubtful is), or a single reading of it whose last
  // byte stood apart from both its neighbours' while they agreed; where the bytes' evidence for a
  // move that stands now began; never after FirstDoubtful; -1 when none did. Losses that add up to
  // whole readings leave no count short and put the framing right again, often after a stretch
  // too short to reach kDoubt: once bytes are known to be lost, any such stretch may hold them. A
  // rough value (Rough) climbs and stands apart by chance: that is no evidence of a loss. Nor is
  // anything before the readings the pattern vouches for.
  std::int64_t FirstOutOfOrder() const;
  // The first reading (0-based) not known to line up: the stream lines up as far as the last of
  // two readings in a row of any of its smooth values that were clearly in order, their last byte
  // held still, while that value's sum stood at zero (backed off two of its readings); and, where
  // a value is rough or every move tells plainly, as far as the bytes' evidence places the one
  // move of the stream (ByteOrder::LinedUpBefore: the stream's end fell `shortBy` bytes short, -1
  // not known; it ended at a reading the converter cannot give, `outOfRange`). A reading out of
  // range shows that bytes were lost or garbled, but a loss may lie further back, behind readings
  // that still looked like values: those not known to line up. A quiet stream (readings that
  // hardly change) is known to line up nowhere but by the bytes' evidence and its pattern
  // (PatternHeldUntil). -1 without framing.
  std::int64_t FirstNotKnownInOrder(int shortBy = -1, bool outOfRange = false) const;
  // A quiet value repeats its bytes from one reading to the next, its high bytes longest; a lost
  // byte moves every byte one place down, so the high bytes it held change at once. Where the
  // highest places of a value (the last among them held from its first reading) have held since
  // its second reading and two neighbours among them differ, no byte was lost before they
  // change: the readings line up as far as a reading before the one that changed them (the loss
  // may lie in the reading before the change). A stream that lost bytes in its first readings
  // repeats its bytes as well, framed late from the start: the pattern vouches only where the
  // first readings, framed a byte or more late, read values beyond the largest a reading can
  // hold (NoteLargest), which the runner finds at once; or where the stream fell as many bytes
  // short (NoteShortBy) as the value's next reading after the change holds the bytes it repeated
  // moved down: that loss is the one of the stream. The latest such place of any value, 0 where
  // none held so.
  std::int64_t PatternHeldUntil() const;
  // A value a reading of the stream can hold: the largest noted bounds the readings.
  void NoteLargest(double most) { largest_ = std::max(largest_, most); }
  // The stream (its tail after a stop) ended this many bytes short of whole readings (-1: not known).
  void NoteShortBy(int bytes) { shortBy_ = bytes; }
  // The bytes' evidence of the same stream read further (its tail after a stop), beside the
  // readings taken here.
  void Extend(const ReadingFraming& longer);

 private:
  void WholeReading();
  // The statistic of one value's readings: its last reading's first and last byte, the sum and
  // the reading after its last zero.
  struct Lane {
    std::uint8_t prevFirst = 0, prevLast = 0;
    // The last byte of the reading before the last one, and the value's readings so far.
    std::uint8_t prevPrevLast = 0;
    std::int64_t seen = 0;
    std::int64_t sum = 0, zeroAt = 0;
    // Readings in a row at a zero sum that are clearly in order with their last byte held still,
    // and the reading after the last of two such in a row (a single one also comes where a
    // misframe shifts again).
    std::int32_t inOrderRun = 0;
    // Readings in a row, the sum above zero, that are clearly reversed.
    std::int32_t reversedRun = 0;
    std::int64_t knownAt = 0;
    // The value as read and framed 1 to bytes-1 bytes earlier at the last reading (framed values
    // only from the stream's second reading on), and of the last 8 readings that changed, which
    // were clearly smoother framed earlier (shifted) or as read (inOrder), a bit each, newest lowest.
    std::uint64_t prevOwn = 0, prevPrevOwn = 0;
    std::array<std::uint64_t, kMaxBytes> prevShifted{};
    bool framedEarlier = false;
    std::uint8_t shifted = 0, inOrder = 0;
    // Most of 8 readings in a row were clearly smoother as read: the value was once seen lining up.
    bool seenInOrder = false;
    // The reading scored is a splice: framed earlier, it goes on from the value two readings
    // before it as read. The last reading where the sum left zero, and the splice that marks the
    // value as lined up before it (-1: none).
    bool splice = false;
    std::int64_t leftZeroAt = -1, splicedAt = -1;
    // Readings taken at a zero sum, and of them those whose last byte moved (kInOrder or more):
    // where such readings are not rare (Rough), the value's own readings in order leave zero and
    // stand apart by chance, and its sum says nothing of the framing.
    std::int64_t calm = 0, moved = 0;
    // Where the sum first left zero or a reading stood apart (backed off), and first passed kDoubt.
    std::int64_t outOfOrderAt = -1, doubtfulAt = -1;
    // The bytes its highest places repeat (PatternHeldUntil).
    struct Pattern {
      // The value's bytes at its second reading, the lowest place of the run of its highest places
      // that have held them since, and the reading where no two neighbours that differ were left
      // in that run (-1: some still are; 0: none ever were), and that run's lowest place then.
      std::array<std::uint8_t, kMaxBytes> held{};
      int heldFrom = 0, brokeFrom = 0;
      std::int64_t endsAt = -1;
      // The places the value's next reading after the end holds the run's bytes moved down (0: it
      // does not; -1: not seen yet).
      int movedBy = -1;
    } pattern;
  };
  // Follows the bytes the value's highest places held (PatternHeldUntil).
  void FollowPattern(Lane& l);
  // A place where the stream may have lost bytes, moved past the readings its pattern vouches for
  // (-1 stays).
  std::int64_t AfterPattern(std::int64_t from) const;
  // Every reading of the first round and the next, framed 1 to bytes-1 bytes late, reads more than
  // the largest value a reading can hold.
  bool FramedLateAtStartIsSeen() const;
  // A value whose last byte moved at a zero sum more than kRoughFew times, and more often than once
  // in kRough readings.
  static constexpr std::int64_t kRough = 64, kRoughFew = 2;
  static bool Rough(const Lane& l) { return l.moved > kRoughFew && l.moved * kRough > l.calm; }
  bool AnyRough() const;
  // The earliest of a place of each smooth value (-1: none), and of `also` (-1: none).
  std::int64_t EarliestOfSmooth(std::int64_t Lane::*at, std::int64_t also) const;
  // Scores the reading in cur_ as read against its framings a few bytes earlier.
  void Score(Lane& l) const;
  int bytes_ = 0, pos_ = 0, lanes_ = 1;
  std::int64_t readings_ = 0;
  std::array<std::uint8_t, kMaxBytes> cur_{}, prev_{};
  std::array<Lane, kMaxLanes> lane_{};
  ByteOrder order_, again_;
  std::int64_t misframedAt_ = -1;
  // The stream's first bytes (two rounds of readings and one more), and the largest value noted.
  std::array<std::uint8_t, (kMaxLanes + 2) * kMaxBytes> first_{};
  double largest_ = 0;
  int shortBy_ = -1;
};
