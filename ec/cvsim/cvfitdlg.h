// "CV Fitting Parameter": start values and fixed flags of the constants of each
// reaction and of the capacitance, the error limit, the fitting potential range
// and the point skip of the CV fit.
#pragma once
#include <cstdint>

#include "platform/dialog.h"

// Control ids of the dialog, per reaction row 1..14 (index 0 unused).
struct CvFitRowIds {
  int text, firstLabel, firstEdit, firstFix, secondLabel, secondEdit, secondFix, determined, alphaLabel, alphaEdit,
      alphaFix;
};
const CvFitRowIds& CvFitRow(int row);
enum CvFitDlgId {
  kIdFitError = 1463,
  kIdFitSkip = 1528,
  kIdFitSkipOne = 1482,
  kIdFitLow = 1549,
  kIdFitHigh = 1550,
  kIdFitCapacitance = 352,
  kIdFitCapacitanceFix = 1593,
  kIdFitErrorLabel = 1476,
  kIdFitSkipLabel = 1478,
  kIdFitCapacitanceLabel = 1689,
  kIdFitFixLabel = 1690,
  kIdFitDimensionlessLabel = 1691,
  kIdFitCurrentLabel = 1692,
};

class CSimCvFit_K : public platform::Dialog {
 public:
  explicit CSimCvFit_K(int reactions);
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void OnSelchangeSkip();
  void ShowReactionRow(int r);

  std::int32_t m_system = 0, m_reactionCount = 1, m_speciesCount = 2;
  char16_t m_letters[11] = {u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J'};
  char16_t m_texts[15][8] = {};
  std::int32_t m_detCount = 0, m_det[14] = {};
  std::int32_t m_determined[15] = {};
  float m_first[15] = {}, m_second[15] = {}, m_alpha[15];
  std::int32_t m_firstFixed[15] = {}, m_secondFixed[15] = {}, m_alphaFixed[15] = {};
  float m_capacitance = 1.0f;
  std::int32_t m_capFixed = 0;
  float m_errorLimit = 1e-6f;
  float m_fitLow = 0.0f, m_fitHigh = 0.0f;
  float m_rangeMin = -10.0f, m_rangeMax = 10.0f;
  std::int32_t m_skip = 1, m_skipCount = 4;
  std::int32_t m_dimensionless = 0;
};
