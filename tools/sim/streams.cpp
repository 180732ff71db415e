// The table from technique start code to data-stream generator. Each generator
// reads the start block, steps the cell with Instrument::cell(), sends each point
// in the widths the program's loop reads, paces itself with Instrument::Pace
// (which honours the stop, pause, resume and reverse bytes) and returns when done
// or stopped.
#include "instrument/wire.h"
#include "streams_common.h"

namespace qevsim {

using namespace stream;

void RegisterBuiltinStreams() {
  // A generator a test entered first stays.
  auto add = [](int code, StreamFn fn) {
    if (!StreamFor(code)) RegisterStream(code, fn);
  };
  add(wire::kStartSweep, &SweepStream);
  add(wire::kStartStep, &StepStream);
  add(wire::kStartCharge, &StepStream);  // chronocoulometry on the charge integrator
  add(wire::kStartPulse, &PulseStream);
  add(wire::kStartStaircase, &StaircaseStream);
  add(wire::kStartSquareWave, &SquareWaveStream);
  add(wire::kStartAmperometric, &AmperometricStream);
  add(wire::kStartPotentiometric, &ChronopotStream);
  add(wire::kStartDpa, &PulseAmpStream);
  add(wire::kStartDdpa, &PulseAmpStream);
  add(wire::kStartTpa, &TriplePulseStream);
  add(wire::kStartDnpv, &DnpvStream);
  add(wire::kStartSweepStep, &SweepStepStream);
  add(wire::kStartMultiStep, &MultiStepStream);
  add(wire::kStartIpad, &IpadStream);
  add(wire::kStartMultiCurrent, &MultiCurrentStream);
  add(wire::kStartCurrentRamp, &CurrentRampStream);
  add(wire::kStartNoise, &NoiseStream);
  add(wire::kStartElectrolysis, &ElectrolysisStream);
  add(wire::kStartAcv, &AcvStream);
  add(wire::kStartFtAcv, &FtAcvStream);
  add(wire::kStartHmv, &HmvStream);
  add(wire::kStartSineRecord, &SineRecordStream);
  add(wire::kStartSwg, &SwgStream);
  add(wire::kStartImpedancePair, &ImpedancePairStream);
  add(wire::kStartLockIn, &LockInStream);
  add(wire::kStartFtProbe, &FtProbeStream);
  add(wire::kStartFtQuarter, &FtQuarterStream);
  add(wire::kStartFtWaveform, &FtWaveformStream);
  add(wire::kStartGalvanoLockIn, &GalvanoLockInStream);
  add(wire::kStartGalvanoLockIn2, &GalvanoLockInStream);
}

}  // namespace qevsim
