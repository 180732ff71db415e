// The parameter record of the charge-discharge series 53: slow CV and LSV, potentiostatic
// (i-t) and galvanostatic (ICHRG) charge-discharge and open circuit potential.
#pragma once
#include <cstdint>

namespace records {
template <class R>
struct RecordTable;
}

class CParam53 {
 public:
  CParam53() = default;
  // Edits TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  // Sensitivity onto the decades 0.1 ... 1e-12 A/V (CC indices 12-15 preset the value).
  void SnapSensitivity();
  void SnapSecondSensitivity();
  void ShowReadjustWarning(int code);
  bool operator==(const CParam53&) const = default;

  std::int32_t EnableFinalE = 0;  // CV: the sweep ends at FinalE (set by a caller)
  std::int32_t Model = 3200;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 4, Electrode2SensitivityIndex = 4;
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f;
  float InitialScanPolarity = 0;  // ICHRG: 0 Discharge, 1 Charge
  float SweepSegments = 2;
  float SampleInterval = 0.001f;      // CV, LSV (V); a copy of the i-t and ICHRG interval
  float TimeSampleInterval = 0.001f;  // i-t, OCPT, ICHRG (s)
  float Sensitivity = 1e-6f, Electrode2Sensitivity = 1e-6f;
  float RunTime = 400;
  float ChargingCurrent = 0, DischargingCurrent = 0;
  float StepTime[6] = {100, 100, 100, 100, 100, 100};  // charge, discharge, high E hold, low E hold
  std::int32_t CurrentSwitchingPriority = 0;            // 0 Potential, 1 Time
};

const records::RecordTable<CParam53>& CParam53Table();
