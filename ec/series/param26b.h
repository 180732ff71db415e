// The parameter record of the two-channel series 26B: a second working electrode in four
// modes (off, constant E, scan, differential scan) and a second current channel; the 1-2-5
// sensitivity scale 0.1 ... 1e-12 A/V with the charge scales 1e-6 ... 1e-9 C/V. Corrections
// are silent. Later-series names.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam26B : public records::LaterWindow, public records::LaterTimes, public records::LaterSteps {
 public:
  CParam26B() = default;
  // Edits the parameters of m_technique in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // 1-2-5 round-up (CC: an index 34-43 presets its charge scale)
  void SnapSecondSensitivity();  // 1-2-5 round-up
  bool operator==(const CParam26B&) const = default;

  std::int32_t m_e2On = 0, m_i2On = 0, m_e2Scan = 0, m_e2DiffScan = 0;
  std::int32_t m_openCircuit = 0, m_openCircuitCleaning2 = 0;  // DPA, TPA, DDPA, DNPV open-circuit boxes
  std::int32_t m_autoSens = 0;
  std::int32_t m_ftMode = 0;  // IMP above 100 Hz: 1 FT, 0 Single Freq.
  std::int32_t m_auxRecording = 0, m_scanCompleteCycles = 0, m_highResAdc = 0, m_ocpAsCenter = 0;
  // IMP manual sensitivity positions (0 automatic); the first is also IMPT's and IMPE's.
  std::int32_t m_bandSensitivity10kTo100kHz = 0, m_bandSensitivity1kTo10kHz = 0, m_bandSensitivity100To1kHz = 0;
  std::int32_t m_bandSensitivity10To100Hz = 0, m_bandSensitivity1To10Hz = 0, m_bandSensitivity0p1To1Hz = 0;
  std::int32_t m_bandSensitivity0p01To0p1Hz = 0, m_bandSensitivity0p001To0p01Hz = 0;
  std::int32_t m_bandSensitivity0p0001To0p001Hz = 0, m_bandSensitivity0p00001To0p0001Hz = 0;
  std::int32_t m_biasDcCurrent = 0;
  std::int32_t m_bandPoints0p1To1Hz = 0, m_bandPoints0p01To0p1Hz = 0, m_bandPoints0p001To0p01Hz = 0;
  std::int32_t m_bandPoints0p0001To0p001Hz = 0, m_bandPoints0p00001To0p0001Hz = 0;
  std::int32_t m_model = 2300;
  std::int32_t m_sensitivity2 = 0;
  std::int32_t m_scalesDuringRun = 3;
  std::int32_t m_technique = 0;
  std::int32_t m_sensitivity = 15;  // 0-33 the 1-2-5 ladder from 0.1 A/V; 34-43 1e-6 ... 1e-9 C/V
  std::int32_t m_switchPriority = 0;
  float m_differentialE = 0;
  float m_cycleCount = 1, m_sweepSegments = 1;
  float m_sampleInterval2 = 0.001f;  // i-t: the copy of the sample interval its ADC rules read
  float m_sampleInterval = 0.001f;
  float m_sensitivityValue = 1e-6f, m_sensitivity2Value = 0;
  float m_pulseWidth2 = 0.25f;
  float m_lowFrequency = 1, m_highFrequency = 10000;
  float m_bandTime1To100Hz = 1;  // IMP measuring time, 1-100 Hz
  float m_lowFreqCycles = 10;    // IMPT, IMPE below 10 Hz
  float m_bandCycles0p1To1Hz = 5, m_bandCycles0p01To0p1Hz = 2, m_bandCycles0p001To0p01Hz = 1;
  float m_bandCycles0p0001To0p001Hz = 1, m_bandCycles0p00001To0p0001Hz = 1;
  float m_depositionE = 0, m_depositionTime = 0, m_cathodicCurrent = 0, m_anodicCurrent = 0, m_rotationRate = 0;
};

const records::RecordTable<CParam26B>& CParam26BTable();
