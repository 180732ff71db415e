// The table from technique start code to data-stream generator. Each generator
// reads the start block, steps the cell with Instrument::cell(), sends each point
// in the widths the program's loop reads, paces itself with Instrument::Pace
// (which honours the stop, pause, resume and reverse bytes) and returns when done
// or stopped.
#include "streams_common.h"

namespace qevsim {

using namespace stream;

void RegisterBuiltinStreams() {
  // A generator a test entered first stays.
  auto add = [](int code, StreamFn fn) {
    if (!StreamFor(code)) RegisterStream(code, fn);
  };
  add(13, &SweepStream);
  add(16, &StepStream);
  add(17, &StepStream);  // chronocoulometry on the charge integrator
  add(19, &PulseStream);
  add(20, &StaircaseStream);
  add(22, &SquareWaveStream);
  add(26, &AmperometricStream);
  add(28, &ChronopotStream);
  add(69, &PulseAmpStream);
  add(70, &PulseAmpStream);
  add(71, &TriplePulseStream);
  add(72, &DnpvStream);
  add(81, &SweepStepStream);
  add(82, &MultiStepStream);
  add(85, &IpadStream);
  add(88, &MultiCurrentStream);
  add(68, &CurrentRampStream);
  add(30, &NoiseStream);
  add(27, &ElectrolysisStream);
  add(24, &AcvStream);
  add(21, &FtAcvStream);
  add(51, &HmvStream);
  add(99, &SineRecordStream);
  add(73, &SwgStream);
  add(100, &ImpedancePairStream);
  add(54, &LockInStream);
  add(52, &FtProbeStream);
  add(55, &FtQuarterStream);
  add(56, &FtWaveformStream);
  add(58, &GalvanoLockInStream);
  add(59, &GalvanoLockInStream);
}

}  // namespace qevsim
