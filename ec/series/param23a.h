// The parameter records of the single-channel series 23A and 23B: the 23 family with
// auxiliary recording, a high-resolution ADC, SSTEP and IPAD; 23B adds SWG, SONIC, ten
// impedance bands and chronocoulometry entries 34-43 of its sensitivity index.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam23A : public records::ClassicCore<1>,
                  public records::ClassicSteps,
                  public records::ClassicOptions,
                  public records::NineBands {
 public:
  CParam23A() = default;
  // Edits the parameters of TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();  // onto the 1-2-5 list 0.1 ... 1e-12 A/V
  bool operator==(const CParam23A&) const = default;

  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t ScanCompleteCycles = 0;
  std::int32_t HighResolutionAdc = 0;
  std::int32_t OpenCircuitPotentialAsCenter = 0;
};

// SensitivityIndex: 0-33 the 1-2-5 list; 34-43 = 1e-6 ... 1e-9 C/V.
class CParam23B : public records::ClassicCore<1>, public records::ClassicSteps, public records::ClassicOptions {
 public:
  CParam23B() = default;
  int EditParameters();
  void ReadjustParameters();
  // The 1-2-5 list 0.1 ... 1e-12 A/V; for CC an index 34-43 presets its C/V value instead.
  void SnapSensitivity();
  bool operator==(const CParam23B&) const = default;

  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t ScanCompleteCycles = 0;
  std::int32_t HighResolutionAdc = 0;
  std::int32_t OpenCircuitPotentialAsCenter = 0;
  std::int32_t ManualSensitivityIndex[10] = {};  // IMP bands 10K-100K ... .00001-.0001 Hz; [0] also IMPT, IMPE
  std::int32_t BiasDcCurrent = 0;                // also SONIC: 0 Current Off, 1 Current On
  std::int32_t PointsPerDecadeIndex[5] = {};     // IMP bands 0.1-1 ... .00001-.0001 Hz
  float MeasuringTime = 1;                 // IMP 1 - 100 Hz
  float Cycles[6] = {10, 5, 2, 1, 1, 1};  // [0] IMPT/IMPE below 10 Hz; [1..5] IMP bands 0.1-1 ... .00001-.0001 Hz
};

const records::RecordTable<CParam23A>& CParam23ATable();
const records::RecordTable<CParam23B>& CParam23BTable();
