// The parameter record of the four-channel series 47: channel 1 (E1), electrodes 2-4 that
// follow the waveform or hold their own potential, and inputs 5-8 with AC coupling and gain 10.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

// RunTime is also FTACV's data points per sine and NoOfCycles its sweep segments and STEP's
// cycles; StepFinalE is also STEP's step times 7-12.
// SnapSensitivity1 ... SnapSensitivity4 (records::ChannelSnaps): channel k's value onto the decades
// 1e-3 ... 1e-9 A/V and its index.
class CParam47 : public records::MultiCore, public records::ChannelSnaps<CParam47, 4> {
 public:
  CParam47() = default;
  // Edits TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void ShowReadjustWarning(int code);
  bool operator==(const CParam47&) const = default;

  std::int32_t ElectrodeOn[7] = {};          // electrodes 2-8
  std::int32_t ElectrodeScan[3] = {};        // the Scan, Step or SSF boxes of electrodes 2-4
  std::int32_t ElectrodeAcCoupling[4] = {};  // electrodes 5-8
  std::int32_t ElectrodeGain10[4] = {};      // electrodes 5-8
  std::int32_t IndependentCell = 0;
  std::int32_t EnableFinalE = 0;
  std::int32_t SensitivityIndex[4] = {3, 3, 3, 3};
  float Sensitivity[8] = {1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f};  // [0..3] used
  float TotalDataPoints = 0;
  // [0] DPA Cleaning E, TPA E of potential 1; [1..3] electrodes 2-4; [8..13] SSF and STEP
  // step E 1-6; [14..19] STEP step E 7-12.
  float PotentialTable[20] = {};
};

const records::RecordTable<CParam47>& CParam47Table();
