// The parameter record of the single-channel series 38A (sensitivities 0.2, 0.1, 0.04, then
// the 1-2-5 ladder 0.01 ... 1e-12 A/V).
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam38A : public records::ClassicCore<1>, public records::ClassicSteps {
 public:
  CParam38A() = default;
  // Edits the parameters of TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  // Snaps Sensitivity (A/V) onto the series' 34-value list and sets SensitivityIndex.
  void SnapSensitivity();
  bool operator==(const CParam38A&) const = default;

  std::int32_t OpenCircuitDuringCleaning = 0, SecondOpenCircuitDuringCleaning = 0;
  std::int32_t AutoSens = 0;
  std::int32_t MeasurementModeAbove100Hz = 0;  // IMP: 1 FT, 0 Single Freq.
  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t ScanCompleteCycles = 0;
  std::int32_t OpenCircuitPotentialAsCenter = 0;
  std::int32_t ManualSensitivityIndex[9] = {};  // IMP bands 10K-100K ... 0.0001-0.001 Hz; [0] also IMPT, IMPE
  std::int32_t BiasDcCurrent = 0;
  std::int32_t PointsPerDecadeIndex[4] = {};  // IMP bands 0.1-1 ... .0001-.001 Hz
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 15;
  std::int32_t CurrentSwitchingPriority = 0;
  float Cycles[5] = {10, 5, 2, 1, 1};  // [0] IMPT/IMPE below 10 Hz; [1..4] IMP bands 0.1-1 ... .0001-.001 Hz
  std::int32_t Model = 2300;
};

const records::RecordTable<CParam38A>& CParam38ATable();
