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

// The fields of the single-channel series with the current program's dialogs (17B, 38B):
// the QCM, impedance, noise (ECN) and sampling (SMPL) options besides the common blocks.
struct CurrentDialogFields : ClassicCore<2>, ClassicSteps {
  bool operator==(const CurrentDialogFields&) const = default;

  std::int32_t AutoSens = 0;
  std::int32_t OpenCircuitPotentialAsCenter = 0;
  std::int32_t EnableFinalE = 0;
  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t MeasurementModeAbove100Hz = 0;          // IMP: 1 FT, 0 Single Freq.
  std::int32_t InternalDummyCell = 0, Simulation = 1;  // SMPL
  // IMP bands 10K-100K ... .00001-.0001 Hz as sensitivity positions (0 Automatic); [0] also
  // IMPT, IMPE.
  std::int32_t ManualSensitivityIndex[10] = {};
  // IMP points per decade: [0..4] bands 0.1-1 ... .00001-.0001 Hz, [5..9] bands 1-10 ... 10K-100K Hz.
  std::int32_t PointsPerDecadeIndex[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t Model = 3200;
  std::int32_t MeasurementMode = 0;  // ECN: 0 Current, 1 Potential, 2 Both
  std::int32_t BiasDcCurrent = 0;
  std::int32_t NumberOfPoints = 4096;
  std::int32_t Gain[4] = {};
  std::int32_t Channel = 0;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 4;  // the position in the series' list
  std::int32_t PotentialGain = 4;     // ECN: 0-3 = 1 ... 1000; 4 selects no button
  float Phase = 0;                    // SMPL
  // IMP time or cycles of the bands 10K-100K ... .00001-.0001 Hz; [4] also IMPT, IMPE below 10 Hz.
  float Cycles[10] = {1, 1, 1, 1, 10, 5, 2, 1, 1, 1};
  std::int32_t OpenCircuitDuringCleaning = 0, SecondOpenCircuitDuringCleaning = 0;
  std::int32_t CurrentSwitchingPriority = 0;
};

}  // namespace records
