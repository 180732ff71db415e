// The parameter record of the second eight-channel series 35A: the channel model of series 35
// with a ±10 V range, an Independent Cell option, Enable Final E for CV, AC voltammetry in
// both harmonics, FT AC voltammetry, twelve potential steps and a caller-set limit mode.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

// RunTime is also FTACV's data points per sine and NoOfCycles its sweep segments and STEP's
// cycles; StepFinalE is also STEP's step times 7-12.
// SnapSensitivity1 ... SnapSensitivity8 (records::ChannelSnaps): channel k's value onto the decades
// 1e-3 ... 1e-9 A/V and its index.
class CParam35A : public records::MultiCore, public records::ChannelSnaps<CParam35A, 8> {
 public:
  CParam35A() = default;
  // Edits TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void ShowReadjustWarning(int code);
  bool operator==(const CParam35A&) const = default;

  std::int32_t ElectrodeOn[7] = {};    // electrodes 2-8
  std::int32_t ElectrodeScan[7] = {};  // their Scan, Step or SSF boxes
  std::int32_t IndependentCell = 0;
  std::int32_t EnableFinalE = 0;  // CV: the scan ends at FinalE
  // Set by the caller, shown by no dialog: 1 the 2000 Hz multichannel AC limit; 2, 3 the AC
  // period limit; below 2 also the single-channel speed limits.
  std::int32_t LimitMode = 2;
  std::int32_t SensitivityIndex[8] = {3, 3, 3, 3, 3, 3, 3, 3};  // channels 1-8
  float Sensitivity[8] = {1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f};
  float TotalDataPoints = 0;  // FTACV: 8192 ... 65536
  // [0] DPA Cleaning E, TPA E of potential 1; [1..7] electrodes 2-8; [8..13] SSF step E;
  // [8..19] STEP step E of steps 1-12.
  float PotentialTable[20] = {};
};

const records::RecordTable<CParam35A>& CParam35ATable();
