// The parameter record of the two-electrode series 41 (second electrode in its model 4102 dialogs).
#pragma once
#include <cstdint>

namespace records {
template <class R>
struct RecordTable;
}

class CParam41 {
 public:
  CParam41() = default;
  // Edits TechniqueIndex in the series' dialog (the model 4102 one when SecondChannel is set):
  // 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // Sensitivity onto the decades 1e-3 ... 1e-12 A/V
  void SnapSecondSensitivity();  // Electrode2Sensitivity likewise
  bool operator==(const CParam41&) const = default;

  std::int32_t SecondChannel = 0;
  std::int32_t Electrode2On = 0, I2On = 0, Electrode2Scan = 0;
  std::int32_t ScanCompleteCycles = 0;
  std::int32_t Model = 4100;
  std::int32_t ScalesDuringRun = 3;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 4, Electrode2SensitivityIndex = 4;
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = 2, SweepSegments = 2;
  float SecondSampleInterval = 0.001f, SampleInterval = 0.001f;
  float Sensitivity = 1e-6f, Electrode2Sensitivity = 1e-6f;
  float QuietTime = 2, PulseWidth = 0.25f, SecondPulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400, PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100;
  float AuxTime[6] = {};
  float StepE[6] = {};  // [1] is also the Electrode 2 potential
  float StepTime[6] = {100, 100, 100, 100, 100, 100};
};

const records::RecordTable<CParam41>& CParam41Table();
