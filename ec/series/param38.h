// The parameter record of the single-channel series 38 (potentials to ±10 V, sensitivities
// 0.2 A/V and the decades 0.01 ... 1e-11 A/V).
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam38 : public records::ClassicCore<1>, public records::ClassicSteps {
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
  float Cycles[5] = {10, 5, 2, 1, 1};               // [0] IMPT cycles below 10 Hz
  std::int32_t Model = 2300;
};

const records::RecordTable<CParam38>& CParam38Table();
