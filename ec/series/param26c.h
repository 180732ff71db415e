// The parameter record of the two-channel series 26C: the current program's dialog family
// with a second working electrode (held, stepped or scanned, or scanned at a differential
// potential) and a second current channel; decade sensitivities 0.1 ... 1e-12 A/V and the
// charge scales 1e-6 ... 1e-9 C/V. Corrections are silent. Later-series names.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam26C : public records::LaterWindow, public records::LaterTimes, public records::LaterSteps {
 public:
  CParam26C() = default;
  // Edits the parameters of m_technique in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // decade round-up (CC: an index 12-15 presets its charge scale)
  void SnapSecondSensitivity();  // decade round-up
  bool operator==(const CParam26C&) const = default;

  std::int32_t m_e2On = 0, m_i2On = 0, m_e2Scan = 0, m_e2DiffScan = 0;
  std::int32_t m_openCircuitCleaning1 = 0, m_openCircuitCleaning2 = 0;
  std::int32_t m_autoSens = 0;
  std::int32_t m_ftMode = 0;  // IMP above 100 Hz: 1 FT, 0 Single Freq.
  std::int32_t m_auxRecording = 0, m_enableFinalE = 0;
  std::int32_t m_highResAdc = 0;  // no dialog of the series edits it; the rules only clear it
  std::int32_t m_ocpAsCenter = 0;
  // IMP manual sensitivity positions (0 automatic); the first is also IMPT's and IMPE's.
  std::int32_t m_bandSensitivity10kTo100kHz = 0, m_bandSensitivity1kTo10kHz = 0, m_bandSensitivity100To1kHz = 0;
  std::int32_t m_bandSensitivity10To100Hz = 0, m_bandSensitivity1To10Hz = 0, m_bandSensitivity0p1To1Hz = 0;
  std::int32_t m_bandSensitivity0p01To0p1Hz = 0, m_bandSensitivity0p001To0p01Hz = 0;
  std::int32_t m_bandSensitivity0p0001To0p001Hz = 0, m_bandSensitivity0p00001To0p0001Hz = 0;
  std::int32_t m_biasDcCurrent = 0;
  std::int32_t m_measureMode = 0;  // ECN: 0 current, 1 potential, 2 both
  // IMP points-per-decade list positions.
  std::int32_t m_bandPoints0p1To1Hz = 0, m_bandPoints0p01To0p1Hz = 0, m_bandPoints0p001To0p01Hz = 0;
  std::int32_t m_bandPoints0p0001To0p001Hz = 0, m_bandPoints0p00001To0p0001Hz = 0;
  std::int32_t m_bandPoints1To10Hz = 1, m_bandPoints10To100Hz = 1, m_bandPoints100To1kHz = 1;
  std::int32_t m_bandPoints1kTo10kHz = 1, m_bandPoints10kTo100kHz = 1;
  std::int32_t m_model = 2300;
  std::int32_t m_sensitivity2 = 0;  // also ECN's potential gain position
  std::int32_t m_scalesDuringRun = 3;
  std::int32_t m_technique = 0;
  std::int32_t m_sensitivity = 5;  // 0-11 decades 0.1 ... 1e-12 A/V; 12-15 1e-6 ... 1e-9 C/V
  std::int32_t m_switchPriority = 0;
  float m_differentialE = 0;
  float m_cycleCount = 1, m_sweepSegments = 1;
  float m_sampleInterval2 = 0.001f;  // i-t: the copy of the sample interval its ADC rule reads
  float m_sampleInterval = 0.001f;
  float m_sensitivityValue = 1e-6f, m_sensitivity2Value = 0;
  float m_pulseWidth2 = 0.25f;
  float m_lowFrequency = 1, m_highFrequency = 10000;
  // IMP cycles per band; m_lowFreqCycles is the 1-10 Hz band and IMPT's, IMPE's cycles below 10 Hz.
  float m_bandCycles10kTo100kHz = 1, m_bandCycles1kTo10kHz = 1, m_bandCycles100To1kHz = 1, m_bandCycles10To100Hz = 1;
  float m_lowFreqCycles = 10, m_bandCycles0p1To1Hz = 5, m_bandCycles0p01To0p1Hz = 2, m_bandCycles0p001To0p01Hz = 1;
  float m_bandCycles0p0001To0p001Hz = 1, m_bandCycles0p00001To0p0001Hz = 1;
  float m_depositionE = 0, m_depositionTime = 0, m_cathodicCurrent = 0, m_anodicCurrent = 0, m_rotationRate = 0;
};

const records::RecordTable<CParam26C>& CParam26CTable();
