// Pieces shared by the sweep loops: the one-channel loop, the two-channel loop
// and the loop swept on the second electrode. The set-ups (Plan...) fill every
// runner word of the start block and send nothing, so they can be checked alone.
#pragma once
#include <cstdint>
#include <vector>

#include "acquisition/acq_internal.h"

namespace acq::sweep {

// What a sweep set-up leaves for its loop besides the runner's words.
struct Plan {
  float first = 0;          // first span (V), from the set vertices
  float span = 0;           // full span (V), after any move of the vertices
  long long limit = 0;      // point limit of the interval rule
  long long points = 0;     // points the loop stores (never more than the arrays hold)
  int readings = 1;         // readings per point of the per-millivolt modes
  float divisor = 1;        // converter samples in one summed reading
  bool fast = false;        // fast sweep: command 14 goes out before the start
  bool afterScan = false;   // the instrument keeps the points until the scan is over
  bool valid = false;       // the potentials and the rate allow a sweep
};

// Set-ups of the three loops.
Plan PlanSweep(CRun& r);
Plan PlanSweepDual(CRun& r);
Plan PlanSweepSwap(CRun& r);

// Converter samples in a time, in single precision as the count words are made.
float SamplesIn(double seconds, const RunRegisters& r);
// The first span from Init E to the first vertex and the full span.
void Spans(const CRun& r, float* first, float* span);
// The set segment count as a whole number (at least 1).
float SegmentsSet(const RunRegisters& r);
// Raises m_si (whole millivolts, at most 20 mV) so that the travel fits the limit.
void FitInterval(CRun& r, float travel, long long limit);
// Fast sweep above 500 V/s: the rate snapped to the ladder, the step multiple and
// the step counts under the instrument's 65535 steps, the vertices on whole steps,
// the step timer. Reads m_si, writes it back.
void PlanFastSweep(CRun& r, float first, float span);
// Command 14 and its reply byte (bounded); false when the link failed.
bool SendFastSweep(CRun& r);
// m_segments lowered to what fits the limit.
void FitSegments(CRun& r, long long limit, float first, float span);
// Points of m_segments segments, cut at Final E when asked.
long long PointsOf(const CRun& r, float first, float span);

// The slow sweep's words: the timer paces one DAC count, the spans in millivolts,
// 10 or 5 DAC steps per millivolt.
void SlowSweepWords(CRun& r, float first, float span);
// Command 13, the trigger wait, reversal allowed, the post-run notice, the start
// mark and the run state cleared; false when the link failed.
bool StartScan(CRun& r, RunRecorder& rec, platform::DrawContext* dc, bool afterScan);

// Drops, preconditioning and deposition, cell on, quiet time; false when a step
// was stopped or the link failed.
bool PreRunSteps(CRun& r, platform::DrawContext* dc);
// Potential of the first point: Init E, moved by a whole interval or by half of
// it in whole millivolts when the interval is above 1 mV.
float FirstPotential(const CRun& r, bool wholeInterval);
// The next potential, reflected at the vertices; a reflection starts a segment.
void NextPotential(CRun& r, float* e, int* segment);

// The waiting readers' patience during a sweep: the whole scan before the first point of a
// post-run transfer, one point's time between points (with the usual allowance after it);
// restored when the loop ends.
class Silence {
 public:
  Silence(CRun& r, bool afterScan, double scanSeconds, double pointSeconds);
  void FirstPointCame() { silence_.Allow(pointSeconds_); }

 private:
  ReplySilence silence_;
  double pointSeconds_;
};

// The run-control poll of the streaming modes: stop, pause, reverse and the end test; and the
// potential of each point, turned where the instrument turned. The instrument turns at the reading
// it receives the reverse byte in: the readings measured before it are those already read and
// those the port holds (its buffer and the driver's queue) as the byte leaves, counted at that
// moment and not after, when the turned scan's first reading may have come. The streamed modes
// send at most 500 points a second at 19200 baud (3000 at 115200), so the byte's own line time is
// under half a reading. A point of several readings (an interval of
// several millivolts) that holds the turn counts with the points before it.
struct SweepPoll {
  enum Result { kGo, kEnd, kStopped };
  int segment = 0;
  int bytesPerPoint = 2;  // what the instrument sends for one point
  Result Poll(CRun& r, platform::DrawContext* dc, long long k, long long points, float* e);
  // The potential of point `point` from the one before it (NextPotential), the direction turned
  // first where a reversal falls between the two.
  void Step(CRun& r, float* e, long long point);
  // After a run ended by a stop (seen by the poll or inside a reading): the segment count
  // lowered to the segments reached.
  void KeepSegmentsReached(CRun& r) const;

 private:
  void Turn(CRun& r);
  std::vector<long long> turns_;  // the first point after each turn asked for, in order
  // The last step: what it started from and the point it gave, with the turns before that point.
  struct {
    float e = 0;
    std::int32_t direction = 0;
    int segment = 0;
    long long point = -1;
    int turns = 0;
  } last_;
};

}  // namespace acq::sweep
