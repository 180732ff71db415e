// The parameter record used while editing and checking one experiment's
// parameters: the technique dispatcher (which dialog edits which field), the
// normalisation with its warnings and the snapping of a sensitivity value to
// its decade. A record lives on the stack of one operation; the document's
// fields are the lasting state.
//
// CParam32C is the record of the earlier field layout (no tilt ratios). Only
// File > Retrieve builds one, for its sensitivity snap; its normalisation
// differs in the two-channel limits and the galvanostatic impedance limit.
#pragma once
#include <cstdint>

#include "setup/params.h"

class CParam32D : public ExperimentParams {
 public:
  CParam32D() = default;
  virtual ~CParam32D() = default;

  // Shows the technique's dialog on the record: 1 after OK (and after a
  // technique without a dialog), 0 after Cancel. After OK the record is normalised.
  int EditParameters();
  // Normalises the record in place; shows a warning where the user should know.
  void ReadjustParameters();
  // m_sensitivity (A/V, or C/V for the chronocoulometry indices) to its decade and index.
  void SnapSensitivity();
  void SnapSecondSensitivity();
  // Warning box of a normalisation rule (codes 1-18).
  virtual void ShowReadjustWarning(int code);
  // Text of a warning code; empty for an unknown code.
  virtual const char* WarningText(int code) const;

 protected:
  // The earlier layout's record changes a few normalisation rules.
  virtual bool OlderLayout() const { return false; }
  // The common tail of the dispatcher: sensitivities from their indices, normalisation.
  int FinishEdit();
};

class CParam32C : public CParam32D {
 public:
  void ShowReadjustWarning(int code) override { CParam32D::ShowReadjustWarning(code); }
  const char* WarningText(int code) const override;

 protected:
  bool OlderLayout() const override { return true; }
};

// Rounding helpers of the normalisation (single-precision results).
// Nearest 1 mV, halves away from zero.
float RoundToMillivolt(float x);
// x = trunc(x / g + k) * g.
float SnapToGrid(float x, float g, double k);

// The support address appended to the "Invalid technique ID" message.
extern const char* const kSupportAddress;
