// Earlier-series dialogs of open circuit potential - time and potentiometric stripping analysis.
#include "series/seriesbuild.h"

using namespace series;

namespace {

void Ocpt(const char* cls, int tmpl, const char* caption, bool interval, double pot, double siLo, double siHi,
          double runLo, bool qcm, bool electrodes) {
  Dlg d(cls, tmpl, caption);
  if (!interval) d.Num(158, "Run &Time (sec)", &M::m_runTime, runLo, 500000);
  d.Num(149, "&High E Limit (V)", &M::m_highE, -pot, pot).Num(150, "&Low E Limit (V)", &M::m_lowE, -pot, pot);
  if (interval) {
    d.Num(138, "S&ample Interval (sec)", &M::m_sampleInterval, siLo, siHi)
        .Num(158, "Run &Time (sec)", &M::m_runTime, runLo, 500000);
  }
  if (qcm) d.Check(1113, "QCM On When SI >= 0.005 s", &M::m_qcmOn);
  if (electrodes) {
    for (int e = 5; e <= 8; ++e) {
      d.Check(kAcId[e], "AC Coupling", kAcM[e]).Check(kGainId[e], "Gain 10", kGainM[e]).Check(kOnId[e], "On", kOnM[e]);
      static const char* kNames[] = {"Electrode 5", "Electrode 6", "Electrode 7", "Electrode 8"};
      d.Box(kNames[e - 5], {kAcId[e], kGainId[e], kOnId[e]});
    }
    d.Check(1012, "E1 On", &M::m_e1On);
  }
  d.Tab({158, 138, 149, 150, 1012, 1701, 1697, 526, 1702, 1698, 527, 1703, 1699, 528, 1704, 1700, 530, 1113});
}

void Psa(const char* cls, int tmpl, const char* caption, std::vector<int> order, double pot, double currentHi,
         double siLo, double siHi, const char* currentLabel, const char* intervalLabel) {
  Dlg d(cls, tmpl, caption);
  for (int id : order) {
    switch (id) {
      case 458: d.Num(458, currentLabel, &M::m_strippingCurrent, 0, currentHi); break;
      case 456: d.Num(456, "Deposition &E (V)", &M::m_depositionE, -pot, pot); break;
      case 457: d.Num(457, "Deposition &Time (sec)", &M::m_depositionTime, 0, 100000); break;
      case 135: d.Num(135, "&Final E (V)", &M::m_finalE, -pot, pot); break;
      case 139: d.Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case 138: d.Num(138, intervalLabel, &M::m_sampleInterval, siLo, siHi); break;
    }
  }
  d.Tab({456, 457, 135, 458, 138, 139});
}

}  // namespace

void AddSeriesMiscDialogs() {
  const char* kOcp = "Open Circuit Potential - Time Parameters";
  const char* kOcpFor = "Parameters for Open Circuit Potential - Time";
  Ocpt("COcpt23", 341, kOcp, false, 10, 0, 0, 0.1, false, false);
  Ocpt("COcpt23a", 446, kOcpFor, true, 10, 0.0025, 50, 1, false, false);
  Ocpt("COcpt38", 463, kOcp, true, 10, 0.002, 50, 1, false, false);
  Ocpt("COcpt41", 496, kOcpFor, true, 2.4, 0.0001, 10, 1, false, false);
  Ocpt("COcpt47", 849, kOcp, true, 10, 0.000001, 50, 0.001, false, true);
  Ocpt("COcpt53", 856, "Open Circuit Potential Parameters", true, 5, 0.2, 20, 10, false, false);
  Ocpt("COcpt17A", 759, "Parameters for Open Circuit Potential vs Time", true, 10, 0.0025, 50, 1, true, false);
  Ocpt("COcpt17b", 833, kOcp, true, 10, 0.000001, 50, 0.001, true, false);

  const char* kPsa = "Potentiometric Stripping Analysis Parameters";
  const char* kCur = "Stripping &Current (A)";
  const char* kSi = "Sample Interval (S)";
  Psa("CPsa38", 472, kPsa, {458, 456, 457, 135, 139, 138}, 10, 2, 0.002, 1, kCur, kSi);
  Psa("CPsa23", 225, kPsa, {458, 456, 457, 135, 139}, 10, 2, 0, 0, kCur, kSi);
  Psa("CPsa26", 210, kPsa, {456, 457, 135, 139}, 10, 0, 0, 0, kCur, kSi);
  Psa("CPsa29", 211, "Potentiometric Stripping Analysis", {456, 457, 135, 139, 138}, 2, 0, 0.002, 0.1, kCur, kSi);
  Psa("CPsa32", 321, kPsa, {456, 457, 135, 139, 138}, 3.275, 0, 0.002, 0.1, kCur, kSi);
  Psa("CPsa32A", 419, "Potentiometric Stripping Analysis", {456, 457, 135, 139, 138, 458}, 3.275, 0.003, 0.002, 0.1,
      "Stripping Current (A)", kSi);
  Psa("CPsa32B", 559, kPsa, {458, 456, 457, 135, 139, 138}, 10, 0.01, 0.0001, 50, kCur, "S&ample Interval (sec)");
}
