// The parameter record of the series 32 (models 3200 and 3202) with the scanning-probe
// techniques (SECM imaging, probe approach and scan curves, surface patterned conditioning):
// the series-29 frame on decade sensitivities 1e-3 ... 1e-12 A/V, six warnings and the
// invalid-technique message. Later-series names.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam32 : public records::LaterWindow, public records::LaterTimes, public records::LaterSteps {
 public:
  CParam32() = default;
  // Edits the parameters of m_technique in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // the nearest decade 1e-3 ... 1e-12 A/V
  void SnapSecondSensitivity();  // the same scale
  void ShowReadjustWarning(int code);
  bool operator==(const CParam32&) const = default;

  std::int32_t m_secondChannel = 0;  // nonzero: the two-channel dialogs
  std::int32_t m_e2On = 0;           // also the substrate potential of SECM, PAC, PSC, SPC
  std::int32_t m_i2On = 0, m_e2Scan = 0;
  std::int32_t m_differentialScan = 0;  // no dialog edits it; it limits the CV and LSV scan rate
  std::int32_t m_e1PulseOn = 0;         // PAC, PSC: probe pulse before each sample
  std::int32_t m_externalTrigger = 0;   // i-t, DPA, TPA, DDPA
  std::int32_t m_returnToOrigin = 0, m_approachBeforeImaging = 0;
  std::int32_t m_swapElectrodes = 0, m_scanCompleteCycles = 0;
  std::int32_t m_createNewPattern = 0;  // SPC: 1 when closed with Create New Pattern
  std::int32_t m_model = 2900;
  std::int32_t m_scalesDuringRun = 3;
  std::int32_t m_longDirection = 0;   // 0 X, 1 Y
  std::int32_t m_probeMode = 0;       // 0 amperometry, 1 potentiometry, 2 constant current
  std::int32_t m_samplingScheme = 0;  // SECM: 0 single direction, 1 both
  std::int32_t m_scanDirection = 0;   // PSC: 0 X, 1 Y, 2 Z
  std::int32_t m_stopMode = 0;
  std::int32_t m_technique = 0;
  std::int32_t m_sensitivity = 4, m_sensitivity2 = 4;  // decades, 0 = 1e-3 A/V
  float m_stepCountCopy = 2;  // follows m_stepCount after CV, CA and CC
  float m_stepCount = 2;      // CA, CC steps; CV sweep segments
  float m_sampleIntervalCopy = 0.001f;  // follows m_sampleInterval after i-t
  float m_sampleInterval = 0.001f;
  float m_sensitivityValue = 1e-6f, m_sensitivity2Value = 1e-6f;
  float m_depositionE = 0, m_depositionTime = 0;
  float m_field74[6] = {};  // no dialog; the TPA rule clears entries 3 and 4 below 10 ms
  float m_probeE = 0, m_probeE2 = 0, m_substrateE = 0, m_substrateE2 = 0;
  float m_pulseE = 0, m_pulseDuration = 0, m_delayTime = 0;
  float m_incrDistance = 0, m_incrTime = 0;  // um, s
  float m_xDistance = 0, m_yDistance = 0;    // um; PSC travel distance in m_xDistance
  float m_maxZIncr = 0.5f, m_withdrawDistance = 50;
  float m_stopCurrent = 0, m_stopCurrentAbove = 0;
  float m_currentTolerance = 5;
};

const records::RecordTable<CParam32>& CParam32Table();
