// The parameter record of the two-channel series 26: a second working electrode (on, its
// potential E2, its own sensitivity) in the CV, LSV, CA and i-t dialogs. Later-series names.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam26 : public records::LaterWindow, public records::LaterTimes, public records::LaterSteps {
 public:
  CParam26() = default;
  // Edits the parameters of m_technique in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // the nearest decade 0.1 ... 1e-12 A/V (the last takes all below)
  void SnapSecondSensitivity();  // the nearest decade 0.1 ... 1e-7 A/V
  bool operator==(const CParam26&) const = default;

  std::int32_t m_e2On = 0, m_i2On = 0;
  std::int32_t m_autoSens = 0, m_zeroCorrection = 0, m_scanCompleteCycles = 0;
  // IMP manual sensitivity positions (0 automatic); the first is also IMPT's and IMPE's.
  std::int32_t m_bandSensitivity10kTo100kHz = 0, m_bandSensitivity1kTo10kHz = 0, m_bandSensitivity100To1kHz = 0;
  std::int32_t m_bandSensitivity10To100Hz = 0, m_bandSensitivity1To10Hz = 0, m_bandSensitivity0p1To1Hz = 0;
  std::int32_t m_bandSensitivity0p01To0p1Hz = 0, m_bandSensitivity0p001To0p01Hz = 0;
  std::int32_t m_bandSensitivity0p0001To0p001Hz = 0;
  std::int32_t m_technique = 0;
  std::int32_t m_sensitivity = 5, m_sensitivity2 = 5;
  std::int32_t m_sensitivityScale = 1;  // the list style handed to the dialogs with two lists: 1 decades
  float m_cycleCount = 2, m_sweepSegments = 2;
  float m_sampleIntervalCopy = 0.001f, m_sampleInterval = 0.001f;
  float m_sensitivityValue = 1e-6f, m_sensitivity2Value = 1e-6f;
  float m_lowFrequency = 1, m_highFrequency = 10000;
  float m_lowFreqCycles = 10;  // IMPT, IMPE below 10 Hz
  float m_bandCycles0p1To1Hz = 5, m_bandCycles0p01To0p1Hz = 2, m_bandCycles0p001To0p01Hz = 1;
  float m_bandCycles0p0001To0p001Hz = 1;
  float m_depositionE = 0, m_depositionTime = 0, m_rotationRate = 0;
  std::int32_t m_model = 2600;
};

const records::RecordTable<CParam26>& CParam26Table();
