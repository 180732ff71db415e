// The parameter record of the single-channel series 38B: ten impedance bands, a final
// potential for CV, noise (ECN) and sampling (SMPL); sensitivities 0.2 A/V, then the
// decades 0.01 ... 1e-12 A/V.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

// SensitivityIndex: 0 = 0.2 A/V, 1 = 0.01 ... 11 = 1e-12 A/V.
class CParam38B : public records::CurrentDialogFields {
 public:
  CParam38B() = default;
  // Edits the parameters of TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  // Snaps Sensitivity (A/V) onto the series' 12-value list and sets SensitivityIndex.
  void SnapSensitivity();
  bool operator==(const CParam38B&) const = default;
};

const records::RecordTable<CParam38B>& CParam38BTable();
