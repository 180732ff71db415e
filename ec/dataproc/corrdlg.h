// "Corrosion Rate Calculation": evaluates a polarisation curve (current against
// potential) for corrosion. It finds the equilibrium (corrosion) potential, the
// linear polarisation resistance around it, a cathodic and an anodic Tafel line,
// the corrosion current and, from the electrode's properties, three corrosion
// rates. "Fit" moves the free Tafel window until both lines give one current at
// the equilibrium potential. The dialog works on its own copy of the data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tabledialog.h"

class CCorr : public platform::TableDialog {
 public:
  static constexpr int kIdSegment = 377, kIdEeq = 535, kIdRange = 1428, kIdCathFrom = 1183, kIdCathTo = 1184,
                       kIdAnoFrom = 1185, kIdAnoTo = 1186, kIdArea = 520, kIdFormulaWeight = 1387,
                       kIdElectrons = 1388, kIdDensity = 1389, kIdFixCathodic = 1426, kIdFixAnodic = 1427,
                       kIdFit = 1148, kIdCalculate = 1147, kIdDefault = 207;
  static constexpr int kIdCathSlope = 1187, kIdAnoSlope = 1188, kIdCathIntercept = 1429, kIdAnoIntercept = 1430,
                       kIdPolR = 1189, kIdCorrCurrent = 1190, kIdRateMil = 1391, kIdRateAngs = 1390,
                       kIdRateGram = 1431;

  CCorr();
  static const platform::TableDialogDef& Def();

  // The curve the dialog evaluates: n points of potential x and current y (copied).
  void SetData(const float* x, const float* y, std::int32_t n);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnSegmentChange();
  void OnDefaultSetting();
  void OnCalculate() { Calculate(); }
  void OnFit();

  // Reads the fields and computes the results; false (with a message) when it cannot.
  bool Calculate();
  void SetSegmentRange();
  void SetDefaultRanges();
  // The equilibrium potential the data show: the potential of the smallest current magnitude.
  float EeqFromData() const;
  // The dialog's numbered messages (ErrorText); the numbers are the system's own.
  enum Message : int {
    kMsgEeqOutOfRange = 1, kMsgNoCathodicRoom = 2, kMsgNoAnodicRoom = 3, kMsgNoZeroCurrent = 4,
    kMsgOneSegment = 5, kMsgFewCathodicPoints = 6, kMsgFewAnodicPoints = 7, kMsgFewEeqPoints = 8,
  };
  // The message box of a code.
  void ShowError(int code);
  static std::string ErrorText(int code);

  // Fields.
  std::int32_t m_segment = 0, m_fixCathodic = 0, m_fixAnodic = 0;
  float m_eeq = 0.0f, m_range = 0.06f, m_cathFrom = 0.0f, m_cathTo = 0.0f, m_anoFrom = 0.0f, m_anoTo = 0.0f;
  float m_area = 1.0f, m_formulaWeight = 0.0f, m_electrons = 0.0f, m_density = 0.0f;
  // Results: unsigned Tafel slopes (decades per volt), intercepts (log10 i at Eeq), polarisation
  // resistance (ohm), corrosion current (A) and the rates in mil/year, angstrom/min, g/h.
  float m_cathSlope = 0.0f, m_anoSlope = 0.0f, m_cathIntercept = 0.0f, m_anoIntercept = 0.0f, m_polR = 0.0f,
        m_corrCurrent = 0.0f, m_rateMil = 0.0f, m_rateAngs = 0.0f, m_rateGram = 0.0f;

  // The sweep: initial and final potential, sample interval, sweep segments.
  float m_e1 = 0.0f, m_e2 = 0.0f, m_si = 0.0f;
  std::int32_t m_segments = 1;
  // Set by the dialog: extremes, the segment's index range [start, end), the windows' index
  // ranges, the index of Eeq, the signed slopes.
  float m_emax = 0.0f, m_emin = 0.0f;
  std::int32_t m_start = 0, m_end = 0;
  std::int32_t m_cathIdx[2] = {}, m_anoIdx[2] = {}, m_eeqIndex = 0;
  float m_cathSigned = 0.0f, m_anoSigned = 0.0f;

 private:
  enum class Side { Cathodic, Anodic };
  struct Line {
    float slope = 0.0f, intercept = 0.0f, correlation = 0.0f;
    std::int32_t first = 0, last = 0;
    bool enough = false;  // at least 3 points
  };
  float X(std::int64_t i) const { return i >= 0 && i < static_cast<std::int64_t>(x_.size()) ? x_[i] : 0.0f; }
  void SetExtremes();
  void ClampWindows();
  void WindowIndexes(float lo, float hi, std::int32_t& first, std::int32_t& last) const;
  // first..last inclusive: potential against current (mode 0) or log10 |current| (mode 1).
  Line FitLine(std::int32_t first, std::int32_t last, int mode) const;
  Line FitTafelLine(float upper, float lower) const;
  // The first index where the current changes sign in the segment, -1 none.
  std::int32_t SignChange() const;
  // Fits one window for Calculate and shows its slope and intercept; false when too few points.
  bool FitWindow(Side side, const char* format);
  void ClearWindow(Side side);
  void ShowValue(int id, float& member, float value, const char* format);

  std::vector<float> x_, y_;
};
