// The parameter records of the single-channel series 17B and 20A: the current program's
// dialog family, decade sensitivities 0.1 ... 1e-12 A/V. 17B has the QCM option and SMPL;
// 20A has eleven impedance bands up to 1 MHz, SSTEP and SWG, and the four chronocoulometry
// entries 12-15 of its sensitivity index.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

// SensitivityIndex: 0 = 0.1 A/V ... 11 = 1e-12 A/V. QcmOn: CV and i-t with the QCM.
class CParam17B : public records::CurrentDialogFields {
 public:
  CParam17B() = default;
  // Edits the parameters of TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();  // onto the decades 0.1 ... 1e-12 A/V
  bool operator==(const CParam17B&) const = default;

  std::int32_t QcmOn = 0;
};

// SensitivityIndex: 0-11 = 0.1 ... 1e-12 A/V; 12-15 = 1e-6 ... 1e-9 C/V. MeasurementModeAbove100Hz:
// shown by no dialog; limits the IMP amplitude.
class CParam20A : public records::ClassicCore<1>, public records::ClassicSteps, public records::ClassicOptions {
 public:
  CParam20A() = default;
  int EditParameters();
  void ReadjustParameters();
  // The decades 0.1 ... 1e-12 A/V; for CC an index 12-15 presets 1e-6 ... 1e-9 instead.
  void SnapSensitivity();
  bool operator==(const CParam20A&) const = default;

  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t EnableFinalE = 0;
  std::int32_t OpenCircuitPotentialAsCenter = 0;
  // IMP bands 100K-1M, 10K-100K ... .00001-.0001 Hz (0 Automatic); [1] also IMPT, IMPE.
  std::int32_t ManualSensitivityIndex[11] = {};
  std::int32_t BiasDcCurrent = -1;
  std::int32_t MeasurementMode = 0;
  // IMP points per decade (0-100) of the bands .00001-.0001 ... 1-10, 10-100, 10K-100K,
  // 1K-10K, 100-1K, 100K-1M Hz, in this order.
  std::int32_t PointsPerDecade[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // IMP Avrg/Cycles of the bands 10K-100K, 1K-10K, 100K-1M, 100-1K, 10-100, 1-10 Hz (any
  // value), then 0.1-1 ... .00001-.0001 Hz (whole); [5] also IMPT, IMPE.
  float Cycles[11] = {1, 1, 1, 1, 1, 10, 5, 2, 1, 1, 1};
  std::int32_t PotentialGain = 0;
};

const records::RecordTable<CParam17B>& CParam17BTable();
const records::RecordTable<CParam20A>& CParam20ATable();
