// The parameter record of the series 29 (models 2900 and 2902): fourteen techniques, a second
// working electrode in the two-channel dialogs (chosen by m_secondChannel), one 1-2-5
// sensitivity scale 1e-3 ... 5e-11 A/V for both channels, two warnings for two-channel limits.
// Later-series names.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam29 : public records::LaterWindow, public records::LaterTimes {
 public:
  CParam29() = default;
  // Edits the parameters of m_technique in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // 1-2-5 round-up, 1e-3 ... 5e-11 A/V
  void SnapSecondSensitivity();  // the same scale
  void ShowReadjustWarning(int code);
  bool operator==(const CParam29&) const = default;

  std::int32_t m_secondChannel = 0;  // nonzero: the two-channel dialogs
  std::int32_t m_e2On = 0, m_i2On = 0, m_e2Scan = 0;
  std::int32_t m_externalTrigger = 0;  // i-t, DPA, TPA, DDPA
  std::int32_t m_scanCompleteCycles = 0;
  std::int32_t m_model = 2900;
  std::int32_t m_scalesDuringRun = 3;
  std::int32_t m_technique = 0;
  std::int32_t m_sensitivity = 4, m_sensitivity2 = 4;  // positions on the scale, 0 = 1e-3 A/V
  float m_stepCountCopy = 2;  // follows m_stepCount after CV, CA and CC
  float m_stepCount = 2;      // CA, CC steps; CV sweep segments
  float m_sampleIntervalCopy = 0.001f;  // follows m_sampleInterval after i-t
  float m_sampleInterval = 0.001f;
  float m_sensitivityValue = 1e-6f, m_sensitivity2Value = 1e-6f;
  float m_depositionE = 0, m_depositionTime = 0;
  float m_field67 = 0, m_field68 = 0;  // no dialog; the TPA rule clears them below 10 ms
  float m_stepE[6] = {};  // DPA, TPA, DDPA potentials; [1] is also E2
  float m_stepTime[6] = {100, 100, 100, 100, 100, 100};
};

const records::RecordTable<CParam29>& CParam29Table();
