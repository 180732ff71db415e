// The fields that the single-channel records of the series 17 ... 38 hold alike, with the
// defaults those series share. A record derives from both and declares what is its own
// (flags, sensitivity indexes, impedance band tables, model).
#pragma once
#include <cstdint>

namespace records {

// Potentials, rates, times and the other scalars; `Cycles` is the series' default cycle
// count and segment count.
template <int Cycles>
struct ClassicCore {
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = Cycles, SweepSegments = Cycles;
  float SecondSampleInterval = 0.001f, SampleInterval = 0.001f;
  float Sensitivity = 1e-6f;
  float QuietTime = 2, PulseWidth = 0.25f, SecondPulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400, PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100;
  float EndCurrentRatio = 0, PreelectrolysisE = 0, HoldTimeAtFinalE = 0;
  float LowFrequency = 1, HighFrequency = 10000;
  bool operator==(const ClassicCore&) const = default;
};

// Stripping, currents and the step tables.
struct ClassicSteps {
  float DepositionE = 0, DepositionTime = 0, CathodicCurrent = 0, AnodicCurrent = 0, RotationRate = 0;
  std::int32_t ScalesDuringRun = 3;  // one more than the dialogs' list position
  float StepE[6] = {}, StepTime[6] = {100, 100, 100, 100, 100, 100};  // SONIC: on, off, sonication timers
  float StepInitE[6] = {};     // SSF sweep starts; also STEP, ISTEP steps 7-12
  float StepFinalE[6] = {};    // SSF sweep ends; also STEP, ISTEP step times 7-12
  float StepScanRate[6] = {};  // SSF scan rates; SSTEP sampling widths of steps 2, 4, 6
  bool operator==(const ClassicSteps&) const = default;
};

}  // namespace records
