// The technique dispatcher's table: for each technique, its dialog tables
// (first and second-electrode variant) and the copies between the parameter
// record and the dialog's members, with the adjustments made before the dialog
// opens and after OK.
#pragma once
#include <functional>
#include <vector>

#include "setup/param32d.h"
#include "setup/techdlg.h"

// One record field copied into a dialog member before the dialog and back after OK.
struct TechCopy {
  enum class Variant { Both, First, Second };
  std::function<void(const CParam32D&, TechDialogMembers&)> in;
  std::function<void(CParam32D&, const TechDialogMembers&)> out;
  Variant variant = Variant::Both;
  bool Applies(bool second) const {
    return variant == Variant::Both || (variant == Variant::Second) == second;
  }
};

struct TechniqueEditor {
  const TechDialogDef& (*first)() = nullptr;
  const TechDialogDef& (*second)() = nullptr;  // nullptr: one variant only
  // Adjustments of the record before the dialog (reach the document even on Cancel).
  std::function<void(CParam32D&, bool second)> before;
  std::function<void(const CParam32D&, TechDialogMembers&, bool second)> in;
  std::function<void(CParam32D&, const TechDialogMembers&, bool second)> out;
  // Adjustments after OK.
  std::function<void(CParam32D&, bool second)> after;
  // Field copies applied before `in` and before `out`.
  std::vector<TechCopy> copies;
};

// The editor of a technique index; nullptr when no dialog has been built for it.
const TechniqueEditor* FindTechniqueEditor(int technique);
// True for technique indices that have no parameter dialog at all (the
// dispatcher reports "Invalid technique ID").
bool IsTechniqueWithoutDialog(int technique);
