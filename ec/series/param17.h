// The parameter records of the single-channel series 17 and its later generation 17A
// (potentials to ±10 V, the 1-2-5 sensitivity list 0.1 ... 1e-12 A/V, a QCM option).
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam17 : public records::ClassicCore<1>,
                 public records::ClassicSteps,
                 public records::ClassicOptions,
                 public records::NineBands {
 public:
  CParam17() = default;
  // Edits the parameters of TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();  // onto the 1-2-5 list
  bool operator==(const CParam17&) const = default;

  std::int32_t QcmOn = 0;
  std::int32_t ScanCompleteCycles = 0;
};

class CParam17A : public records::ClassicCore<1>,
                  public records::ClassicSteps,
                  public records::ClassicOptions,
                  public records::NineBands {
 public:
  CParam17A() = default;
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();
  bool operator==(const CParam17A&) const = default;

  std::int32_t QcmOn = 0;
  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t ScanCompleteCycles = 0;
  std::int32_t HighResolutionAdc = 0;
  std::int32_t BiasDcCurrent = 0;  // ACV, SHACV
};

const records::RecordTable<CParam17>& CParam17Table();
const records::RecordTable<CParam17A>& CParam17ATable();
