// The parameter record of the series 29D: the twin of the series 29C (param29c.h) whose
// two-channel CV and LSV dialogs also swap electrodes 1 and 2 (up to 25 V/s). Its fifth
// warning has no text.
#pragma once
#include "series/param29c.h"

class CParam29D : public CParam29CFields {
 public:
  CParam29D() = default;
  // Edits the parameters of m_technique in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();        // decade round-up (CC: an index 10-13 presets its charge scale)
  void SnapSecondSensitivity();  // decade round-up
  void ShowReadjustWarning(int code);
  bool operator==(const CParam29D&) const = default;
};

const records::RecordTable<CParam29D>& CParam29DTable();
