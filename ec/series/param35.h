// The parameter record of the eight-channel series 35: channel 1 (E1) and electrodes 2-8,
// each switched on and following the waveform or held at its own potential.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

// SnapSensitivity1 ... SnapSensitivity8 (records::ChannelSnaps): channel k's value onto the decades
// 1e-3 ... 1e-9 A/V and its index.
class CParam35 : public records::MultiCore, public records::ChannelSnaps<CParam35, 8> {
 public:
  CParam35() = default;
  // Edits TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void ShowReadjustWarning(int code);
  bool operator==(const CParam35&) const = default;

  std::int32_t ElectrodeOn[7] = {};    // electrodes 2-8
  std::int32_t ElectrodeScan[7] = {};  // their Scan, Step or SSF boxes
  std::int32_t ScanCompleteCycles = 0;
  std::int32_t SensitivityIndex[8] = {3, 3, 3, 3, 3, 3, 3, 3};  // channels 1-8
  float SecondSampleInterval = 0.001f;
  float Sensitivity[8] = {1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f};
  // [0] DPA Cleaning E, TPA E of potential 1; [1..7] electrodes 2-8. SSF, STEP: [0..5] the
  // step potentials, [7..13] electrodes 2-8.
  float PotentialTable[14] = {};
};

const records::RecordTable<CParam35>& CParam35Table();
