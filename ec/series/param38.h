// The parameter record of the single-channel series 38 (potentials to ±10 V, sensitivities
// 0.2 A/V and the decades 0.01 ... 1e-11 A/V).
#pragma once
#include <cstdint>

namespace records {
template <class R>
struct RecordTable;
}

class CParam38 {
 public:
  CParam38() = default;
  // Edits the parameters of TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  // Snaps Sensitivity (A/V) onto the series' scale and sets SensitivityIndex.
  void SnapSensitivity();
  bool operator==(const CParam38&) const = default;

  std::int32_t OpenCircuitDuringCleaning = 0, SecondOpenCircuitDuringCleaning = 0;
  std::int32_t AutoSens = 0;
  // Shown by no dialog: CV clears it above 0.025 V/s and, while set, keeps the interval at 1 mV or more.
  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t ScanCompleteCycles = 0;
  std::int32_t OpenCircuitPotentialAsCenter = 0;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 15;  // 0 = 0.2 A/V, 1 = 0.01 ... 10 = 1e-11; 15 is off the scale
  std::int32_t CurrentSwitchingPriority = 0;
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = 1, SweepSegments = 1;
  float SecondSampleInterval = 0.001f, SampleInterval = 0.001f;
  float Sensitivity = 1e-6f;
  float QuietTime = 2, PulseWidth = 0.25f, SecondPulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400, PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100;
  float EndCurrentRatio = 0, PreelectrolysisE = 0, HoldTimeAtFinalE = 0;
  float LowFrequency = 1, HighFrequency = 10000;  // IMP, shown by no dialog of the series
  float Cycles[5] = {10, 5, 2, 1, 1};               // [0] IMPT cycles below 10 Hz
  float DepositionE = 0, DepositionTime = 0, CathodicCurrent = 0, AnodicCurrent = 0;
  float RotationRate = 0;  // HMV, shown by no dialog of the series
  std::int32_t Model = 2300;
  std::int32_t ScalesDuringRun = 3;
  float StepE[6] = {}, StepTime[6] = {100, 100, 100, 100, 100, 100};
  float StepInitE[6] = {}, StepFinalE[6] = {};
  float StepScanRate[6] = {};  // SSF scan rates; SSTEP sampling widths
};

const records::RecordTable<CParam38>& CParam38Table();
