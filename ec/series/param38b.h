// The parameter record of the single-channel series 38B: ten impedance bands, a final
// potential for CV, noise (ECN) and sampling (SMPL); sensitivities 0.2 A/V, then the
// decades 0.01 ... 1e-12 A/V.
#pragma once
#include <cstdint>

namespace records {
template <class R>
struct RecordTable;
}

class CParam38B {
 public:
  CParam38B() = default;
  // Edits the parameters of TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  // Snaps Sensitivity (A/V) onto the series' 12-value list and sets SensitivityIndex.
  void SnapSensitivity();
  bool operator==(const CParam38B&) const = default;

  std::int32_t AutoSens = 0;
  std::int32_t OpenCircuitPotentialAsCenter = 0;
  std::int32_t EnableFinalE = 0;
  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t MeasurementModeAbove100Hz = 0;  // IMP: 1 FT, 0 Single Freq.
  std::int32_t InternalDummyCell = 0, Simulation = 1;  // SMPL
  // IMP bands 10K-100K ... 0.00001-0.0001 Hz as positions in Automatic, 1, 0.1 ... 1e-12;
  // [0] also IMPT, IMPE (Automatic, 0.1 ... 1e-12).
  std::int32_t ManualSensitivityIndex[10] = {};
  // IMP points per decade: [0..4] bands 0.1-1 ... .00001-.0001 Hz, [5..9] bands 1-10 ... 10K-100K Hz.
  std::int32_t PointsPerDecadeIndex[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t Model = 3200;
  std::int32_t ScalesDuringRun = 3;
  std::int32_t MeasurementMode = 0;  // ECN: 0 Current, 1 Potential, 2 Both
  std::int32_t BiasDcCurrent = 0;
  std::int32_t NumberOfPoints = 4096;
  std::int32_t Gain[4] = {};
  std::int32_t Channel = 0;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 4;  // 0 = 0.2 A/V, 1 = 0.01 ... 11 = 1e-12
  std::int32_t PotentialGain = 4;     // ECN: 0-3 = 1 ... 1000; 4 selects no button
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = 2, SweepSegments = 2;
  float SecondSampleInterval = 0.001f;  // SMPL; a copy of the i-t interval
  float SampleInterval = 0.001f;
  float Sensitivity = 1e-6f;
  float QuietTime = 2, PulseWidth = 0.25f, SecondPulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400, PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100, Phase = 0;
  float EndCurrentRatio = 0, PreelectrolysisE = 0, HoldTimeAtFinalE = 0;
  float LowFrequency = 1, HighFrequency = 10000;
  // IMP time or cycles of the bands 10K-100K ... .00001-.0001 Hz; [4] also IMPT, IMPE below 10 Hz.
  float Cycles[10] = {1, 1, 1, 1, 10, 5, 2, 1, 1, 1};
  float DepositionE = 0, DepositionTime = 0, CathodicCurrent = 0, AnodicCurrent = 0, RotationRate = 0;
  float StepE[6] = {}, StepTime[6] = {100, 100, 100, 100, 100, 100};
  float StepInitE[6] = {}, StepFinalE[6] = {};  // also STEP, ISTEP steps 7-12
  float StepScanRate[6] = {};                   // SSF scan rates; SSTEP sampling widths
  std::int32_t OpenCircuitDuringCleaning = 0, SecondOpenCircuitDuringCleaning = 0;
  std::int32_t CurrentSwitchingPriority = 0;
};

const records::RecordTable<CParam38B>& CParam38BTable();
