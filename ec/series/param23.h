// The parameter record of the single-channel series 23.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam23 : public records::ClassicCore<2>, public records::ClassicSteps {
 public:
  CParam23() = default;
  // Edits the parameters of TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  // Snaps Sensitivity (A/V) onto the series' 1-2-5 list and sets SensitivityIndex.
  void SnapSensitivity();
  bool operator==(const CParam23&) const = default;

  std::int32_t OpenCircuitDuringCleaning = 0, SecondOpenCircuitDuringCleaning = 0;
  std::int32_t AutoSens = 0, ZeroCorrection = 0, ScanCompleteCycles = 0;
  std::int32_t ManualSensitivityIndex[9] = {};  // IMP bands 10K-100K ... 0.0001-0.001 Hz; [0] also IMPT, IMPE
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 15;
  std::int32_t CurrentSwitchingPriority = 0;
  float Cycles[5] = {10, 5, 2, 1, 1};  // [0] IMPT/IMPE below 10 Hz; [1..4] IMP bands 0.1-1 ... .0001-.001 Hz
  std::int32_t Model = 2300;
};

// The dispatch table of the editor (tests walk it).
const records::RecordTable<CParam23>& CParam23Table();
