// The parameter record of the series 32B: single- and two-channel models with the
// scanning-probe techniques and their positioner, travel and stop modes; decade sensitivities
// 1e-3 ... 1e-12 A/V with the charge scales 1e-6 ... 1e-9 C/V, eleven warnings (codes from 1)
// and the invalid-technique message. Later-series names.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam32B : public records::LaterWindow, public records::LaterTimes, public records::LaterSteps {
 public:
  CParam32B() = default;
  // Edits the parameters of m_technique in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // the nearest decade (CC: an index 10-13 presets its charge scale)
  void SnapSecondSensitivity();  // the nearest decade
  void ShowReadjustWarning(int code);
  bool operator==(const CParam32B&) const = default;

  std::int32_t m_secondChannel = 0;  // nonzero: the two-channel dialogs
  std::int32_t m_e2On = 0, m_i2On = 0, m_e2Scan = 0, m_e2DiffScan = 0;
  std::int32_t m_e1PulseOn = 0;        // PAC, PSC: probe pulse before sampling
  std::int32_t m_externalTrigger = 0;  // i-t, DPA, TPA, DDPA
  std::int32_t m_returnToOrigin = 0, m_swapElectrodes = 0;
  std::int32_t m_approachSpeed = 0;  // PAC: 0 Normal, 1 Fast
  std::int32_t m_scanCompleteCycles = 0, m_highResAdc = 0, m_auxRecording = 0;
  std::int32_t m_createNewPattern = 0;  // SPC: 1 when closed with Create New Pattern
  std::int32_t m_model = 2900;
  std::int32_t m_scalesDuringRun = 3;
  std::int32_t m_longDirection = 0;  // 0 X, 1 Y
  std::int32_t m_probeMode = 0;      // 0 amperometry, 1 potentiometry, 2 constant current
  std::int32_t m_scanDirection = 0;  // PSC: 0 X, 1 Y, 2 Z
  std::int32_t m_stopMode = 0;
  std::int32_t m_motor = 0;  // 0 Auto, 1 Stepper, 2 Piezo
  std::int32_t m_technique = 0;
  std::int32_t m_sensitivity = 4;   // 0-9 decades from 1e-3 A/V; 10-13 1e-6 ... 1e-9 C/V
  std::int32_t m_sensitivity2 = 4;  // 0-9 decades from 1e-3 A/V
  float m_differentialE = 0;
  float m_cycleCount = 2, m_sweepSegments = 2;
  float m_sampleIntervalCopy = 0.001f;  // follows m_sampleInterval after i-t
  float m_sampleInterval = 0.001f;
  float m_sensitivityValue = 1e-6f, m_sensitivity2Value = 1e-6f;
  float m_pulseWidth2 = 0.25f;
  float m_lowFrequency = 1, m_highFrequency = 10000;  // IMP, normalised only
  float m_imptCycles = 10;                            // IMPT, normalised only
  float m_depositionE = 0, m_depositionTime = 0;
  float m_constantCurrent = 0;  // SECM, PSC; CP cathodic, CPCR initial and PSA stripping current
  float m_anodicCurrent = 0, m_rotationRate = 0;
  float m_probeE = 0, m_probeE2 = 0, m_substrateE = 0;
  float m_substrateE2 = 0;  // also TPA's E2
  float m_pulseE = 0, m_pulseDuration = 0, m_delayTime = 0;
  float m_incrDistance = 0, m_incrTime = 0;  // um, s
  float m_xDistance = 0, m_yDistance = 0;    // um; PSC travel distance in m_xDistance
  float m_maxZIncr = 0.5f, m_withdrawDistance = 50;
  float m_stopCurrent = 0, m_stopCurrentAbove = 0;
  float m_currentTolerance = 5;
  std::int32_t m_openCircuit = 0, m_openCircuitCleaning2 = 0;
  std::int32_t m_switchPriority = 0;
};

const records::RecordTable<CParam32B>& CParam32BTable();
