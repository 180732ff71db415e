// Setup > Technique's dialog "Electrochemical Techniques" (template 263): the
// one catalogue of 31 techniques with the polarographic-mode check box, and
// the availability test that file readers and the macro checker use without
// showing the dialog.
#pragma once
#include <cstdint>

#include "platform/dialog.h"

class CM2360 : public platform::Dialog {
 public:
  CM2360();
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Only Tab, Enter, Escape, the arrows and F1 reach the controls: typed letters never
  // move the list's selection.
  bool PreTranslateKey(int key) override;

  // Technique index <-> list position (identity outside the catalogue's table).
  static int TechniqueToListPosition(int technique);
  static int ListPositionToTechnique(int position);
  // True when the catalogue offers the technique (positions 0-30).
  static bool IsTechniqueOffered(int technique);
  // 1 when a data file, retrieved data or a macro may name m_technique, else 0.
  int IsTechniqueAvailable() const;
  void UpdatePolarographicCheck();

  std::int32_t m_polarographic = 0;
  std::int32_t m_polarographicAllowed = 0;
  std::int32_t m_technique = 0;
  std::int32_t m_listPos = 0;
  std::int32_t m_showPolarographic = 1;

  static constexpr int kListId = 121;
  static constexpr int kCheckId = 122;

 private:
  void OnSelchange();
  void OnDblclk();
  void OnPolarographicMode();
  void Finish();
  int count_ = 31;
};
