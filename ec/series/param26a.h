// The parameter record of the two-channel series 26A: a second working electrode in CV, LSV,
// CA, i-t, SSF and STEP, auxiliary recording, a high-resolution ADC, the 1-2-5 sensitivity
// scale 0.1 ... 1e-12 A/V (second channel down to 1e-10). Later-series names.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam26A : public records::LaterWindow, public records::LaterTimes, public records::LaterSteps {
 public:
  CParam26A() = default;
  // Edits the parameters of m_technique in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // 1-2-5 round-up, 0.1 ... 1e-12 A/V
  void SnapSecondSensitivity();  // 1-2-5 round-up, 0.1 ... 1e-10 A/V
  bool operator==(const CParam26A&) const = default;

  std::int32_t m_e2On = 0, m_i2On = 0, m_autoSens = 0;
  std::int32_t m_ftMode = 1;  // IMP above 100 Hz: 1 FT, 0 Single Freq.
  std::int32_t m_scanCompleteCycles = 0, m_auxRecording = 0, m_highResAdc = 0;
  // IMP manual sensitivity positions (0 automatic); the first is also IMPT's and IMPE's.
  std::int32_t m_bandSensitivity10kTo100kHz = 0, m_bandSensitivity1kTo10kHz = 0, m_bandSensitivity100To1kHz = 0;
  std::int32_t m_bandSensitivity10To100Hz = 0, m_bandSensitivity1To10Hz = 0, m_bandSensitivity0p1To1Hz = 0;
  std::int32_t m_bandSensitivity0p01To0p1Hz = 0, m_bandSensitivity0p001To0p01Hz = 0;
  std::int32_t m_bandSensitivity0p0001To0p001Hz = 0;
  std::int32_t m_bandPoints0p1To1Hz = 0, m_bandPoints0p01To0p1Hz = 0, m_bandPoints0p001To0p01Hz = 0;
  std::int32_t m_bandPoints0p0001To0p001Hz = 0;
  std::int32_t m_technique = 0;
  std::int32_t m_sensitivity = 5, m_sensitivity2 = 5;  // positions on the 1-2-5 ladder from 0.1 A/V
  std::int32_t m_sensitivityScale = 2;  // the list style handed to the dialogs with two lists: 2 the 1-2-5 list
  float m_e2 = 0;  // E2 of SSF and STEP (CV, LSV, CA and i-t keep theirs in m_stepE[1])
  float m_cycleCount = 2, m_sweepSegments = 2;
  float m_sampleInterval = 0.001f;
  float m_sensitivityValue = 1e-6f, m_sensitivity2Value = 1e-6f;
  float m_lowFrequency = 1, m_highFrequency = 10000;
  float m_lowFreqCycles = 10;  // IMPT, IMPE below 10 Hz
  float m_bandCycles0p1To1Hz = 5, m_bandCycles0p01To0p1Hz = 2, m_bandCycles0p001To0p01Hz = 1;
  float m_bandCycles0p0001To0p001Hz = 1;
  float m_depositionE = 0, m_depositionTime = 0, m_cathodicCurrent = 0, m_anodicCurrent = 0, m_rotationRate = 0;
  std::int32_t m_openCircuitCleaning1 = 0, m_openCircuitCleaning2 = 0;
  std::int32_t m_model = 2600;  // 2633 and 2660 edit PSA with a stripping current
  std::int32_t m_switchPriority = 0;
  std::int32_t m_scalesDuringRun = 3;
};

const records::RecordTable<CParam26A>& CParam26ATable();
