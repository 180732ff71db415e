// The parameter record of the two-electrode series 41A (second electrode in its model 4102 dialogs).
#pragma once
#include <cstdint>

namespace records {
template <class R>
struct RecordTable;
}

class CParam41A {
 public:
  CParam41A() = default;
  // Edits TechniqueIndex in the series' dialog (the two-electrode one when SecondChannel is set):
  // 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // Sensitivity onto the decades 0.01 ... 1e-10 A/V
  void SnapSecondSensitivity();  // Electrode2Sensitivity likewise
  void ShowReadjustWarning(int code);
  bool operator==(const CParam41A&) const = default;

  std::int32_t SecondChannel = 0;
  std::int32_t Electrode2On = 0, I2On = 0, Electrode2Scan = 0, Electrode2DiffScan = 0;
  std::int32_t AutoSens = 0, ScanCompleteCycles = 0;
  std::int32_t Model = 2900;
  std::int32_t ScalesDuringRun = 3;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 4, Electrode2SensitivityIndex = 4;
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0, DifferentialE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = 2, SweepSegments = 2;
  float SecondSampleInterval = 0.001f, SampleInterval = 0.001f;
  float Sensitivity = 1e-6f, Electrode2Sensitivity = 1e-6f;
  float QuietTime = 2, PulseWidth = 0.25f, SecondPulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400, PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100;
  float StepE[6] = {};  // [1] is also the Electrode 2 potential
  float StepTime[6] = {100, 100, 100, 100, 100, 100};
  float StepInitE[6] = {}, StepFinalE[6] = {}, StepScanRate[6] = {};
};

const records::RecordTable<CParam41A>& CParam41ATable();
