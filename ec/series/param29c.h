// The parameter record of the two-channel series 29C: the current program's 23C dialogs with
// a second working electrode (held, stepped, pulsed or scanned with the first, or scanned at a
// differential potential) and a second current channel, chosen by m_secondChannel; decade
// sensitivities 1e-3 ... 1e-12 A/V with the charge scales 1e-6 ... 1e-9 C/V; three two-channel
// limits with a warning each (codes from 1). Later-series names.
//
// The series 29D (param29d.h) is its twin: the same fields, defaults and rules, with an
// electrode swap in its two-channel CV and LSV dialogs.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

// The fields of the series 29C and 29D (m_runTime is also SSF's step sample interval).
struct CParam29CFields : records::LaterWindow, records::LaterTimes, records::LaterSteps {
  bool operator==(const CParam29CFields&) const = default;

  std::int32_t m_secondChannel = 0;  // nonzero: the two-channel dialogs
  std::int32_t m_e2On = 0;           // electrode 2 mode "Constant E"
  std::int32_t m_i2On = 0;           // i-t: the second current recorded
  std::int32_t m_e2Scan = 0;         // electrode 2 scans, steps (CA) or pulses with the first
  std::int32_t m_e2DiffScan = 0;     // electrode 2 scans at m_differentialE from the first
  std::int32_t m_externalTrigger = 0;  // TPA, two-channel dialog
  std::int32_t m_autoSens = 0, m_ocpAsCenter = 0;
  std::int32_t m_swapElectrodes = 0;  // 29D's two-channel CV and LSV only
  std::int32_t m_enableFinalE = 0, m_auxRecording = 0;
  std::int32_t m_filter1 = 0, m_filter2 = 0;  // i-t: the real-time filters' list positions
  std::int32_t m_filter1Points = 0, m_filter2Points = 0;
  std::int32_t m_model = 3200;  // read by no operation
  std::int32_t m_scalesDuringRun = 3;
  std::int32_t m_measureMode = 0;  // ECN: 0 current, 1 potential, 2 both
  std::int32_t m_biasDcCurrent = 0;
  std::int32_t m_technique = 0;
  std::int32_t m_sensitivity = 4;   // 0-9 decades from 1e-3 A/V; 10-13 1e-6 ... 1e-9 C/V
  std::int32_t m_sensitivity2 = 4;  // 0-9 decades from 1e-3 A/V; ECN's potential gain
  float m_differentialE = 0;
  float m_cycleCount = 2;  // follows m_sweepSegments; HMV's low-frequency cycles
  float m_sweepSegments = 2;
  float m_sampleInterval2 = 0.001f;  // follows m_sampleInterval after i-t
  float m_sampleInterval = 0.001f;
  float m_sensitivityValue = 1e-6f, m_sensitivity2Value = 1e-6f;
  float m_pulseWidth2 = 0.25f;
  float m_depositionE = 0, m_depositionTime = 0;
  float m_cathodicCurrent = 0;  // also CPCR's initial and PSA's stripping current
  float m_anodicCurrent = 0;
  float m_filter1Cutoff = 0, m_filter2Cutoff = 0;
  float m_rotationRate = 0;
  float m_e2 = 0;                 // E2 of the two-channel DPA and TPA
  std::int32_t m_openCircuitCleaning1 = 0, m_openCircuitCleaning2 = 0;
  std::int32_t m_switchPriority = 0;
};

class CParam29C : public CParam29CFields {
 public:
  CParam29C() = default;
  // Edits the parameters of m_technique in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // decade round-up (CC: an index 10-13 presets its charge scale)
  void SnapSecondSensitivity();  // decade round-up
  void ShowReadjustWarning(int code);
  bool operator==(const CParam29C&) const = default;
};

const records::RecordTable<CParam29C>& CParam29CTable();
