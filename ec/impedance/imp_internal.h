// What the impedance loops share: the transform and smoothing engines of a run,
// storing a point, the status line, the waits and the end of a run.
#pragma once
#include <cstdint>
#include <string>

#include "dataproc/dataproc.h"
#include "impedance/impedance.h"
#include "instrument/recorder.h"
#include "instrument/run.h"
#include "instrument/silence.h"

namespace imp {

constexpr float kPi = 3.1415927410125732f;

// The engines one run uses, built once per run: the transform of the runner's work
// arrays and the tail smoothing of the stored points.
class RunTools {
 public:
  RunTools();
  // Forward transform of the first n entries of the work arrays (n a power of two).
  void Fft(RunData& r, std::int32_t n);
  // Point k just stored: when k > 2 the last points of Z' and Z'' are smoothed with
  // the 5-point least-squares window as a smoothing of points 0 .. k would leave
  // them, reading only the last five (so a run of any length smooths in linear time).
  void Smooth(RunData& r, std::int32_t k);
  // From the fifth point on, each point stored rewrites the one before it too: with more than
  // this many points stored, the last one is not settled until the next comes.
  static constexpr std::int32_t kSettledByNext = 3;

 private:
  CDataProc fft_, smooth_;
};

// The first half of the y array over the points stored so far (indices 0 to m_iNN) with the
// 15-point window, when more than 7 are stored: the tail smoothing recomputes the last
// half-window (7 points) and leaves the earlier ones. No loop calls it.
void SmoothY15(RunData& r);

// Point k: x, Z' at k and Z'' at M/2 + k, smoothed with the points before it, the
// retrieve values written. Returns |Z| and the displayed (negated) phase as stored.
struct Stored {
  float zr = 0, zi = 0, mag = 0, phase = 0;
};
Stored StorePoint(RunData& r, RunRecorder& rec, RunTools& tools, std::int32_t k, float x, const Impedance& z);

// The two empty panes of an A.C. impedance run: log |Z| (0 to 2) and the negated
// phase (-5 to 45 degrees) against log frequency from Low to High Frequency.
void BodeFrame(const CRun& r, RunRecorder& rec);

// The end of every impedance run: Z'' moved directly behind Z' with x repeated,
// the current bias back to zero and the cell off.
void EndOfRun(CRun& r);

// Mercury drops, then preconditioning with the cell switched off after it; false
// when a stop ended it.
bool DropsAndPrecondition(CRun& r, platform::DrawContext* dc);
// Quiet time with the cell on and the rotation as the run asks; false when a stop
// or a failed link ended it.
bool CellOnAndQuiet(CRun& r, platform::DrawContext* dc);

// The status line formatted into the runner's status text and drawn at its row.
// Nothing without a canvas.
void Status(RunPlotState& r, RunRecorder& rec, platform::DrawContext* dc, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// Waits ms milliseconds keeping the window alive; false when Stop came meanwhile.
bool Wait(RunLink& r, std::uint32_t ms);

using Silence = ReplySilence;

// Volts of a channel-1 or channel-2 code (offset and gain calibration applied).
float Volts1(const CRun& r, float code);
float Volts2(const CRun& r, float code);

}  // namespace imp
