// Earlier-series amperometric i-t dialogs: one, two and eight electrodes, and the real-time filter dialogs.
#include <algorithm>

#include "series/seriesbuild.h"

using namespace series;

namespace {

enum class Time { Run, Running, Sampling };

struct It {
  const char* cls;
  int tmpl;
  std::vector<int> order;
  double pot, siLo, siHi, timeLo, timeHi;
  Time time;
  const Entries* list;
  const Entries* list2;    // electrode 2 where it differs
  const char* aux = "";
  const char* qcm = "";
  const char* caption = "Amperometric i-t Curve Parameters";
};

// CIT29C and CIT292C: 0 decades from 1.e-003, 1 decades from 1.e-001, 2 with the 0.2 head.
const Entries& FilterDialogList(const M& m) {
  switch (m.m_sensitivityListKind) {
    case 0: return Decades(3, 12);
    case 1: return Decades(1, 12);
    case 2: return Decades02(12);
    default: return Empty();
  }
}

// The cutoff of a filter row is used by the windowed filters only ("Blackman", "Hamming").
void ApplyFilterRule(CTechniqueDialog& dlg) {
  dlg.Enable(1641, dlg.m_filter1Type > 1);
  dlg.Enable(1642, dlg.m_filter2Type > 1);
}

// A new filter type: every field is read back first; a refused field leaves the cutoff as it was.
void OnFilterType(CTechniqueDialog& dlg) {
  if (!dlg.UpdateData(true)) return;
  ApplyFilterRule(dlg);
}

void ItDialog(const It& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) {
    switch (id) {
      case 134: d.Num(134, "&Init E (V)", &M::m_initE, -c.pot, c.pot); break;
      case 138: d.Num(138, "S&ample Interval (sec)", &M::m_sampleInterval, c.siLo, c.siHi); break;
      case 158:
        if (c.time == Time::Run) d.Num(158, "Run &Time (sec)", &M::m_runTime, c.timeLo, c.timeHi);
        else if (c.time == Time::Running) d.Num(158, "Running &Time (sec)", &M::m_runningTime, c.timeLo, c.timeHi);
        else d.Num(158, "Sampling &Time (sec)", &M::m_samplingTime, c.timeLo, c.timeHi);
        break;
      case 139: d.Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case 377: d.List(377, "Scales &during Run", &M::m_scalesDuringRun, Fixed({"1", "2", "3"})); break;
      case 321:
        if (c.list) d.List(321, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list);
        else d.ListBy(321, "&Sensitivity (A/V)", &M::m_sensitivity, FilterDialogList);
        break;
      case 510:
        if (c.list) d.List(510, "Se&nsitivity (A/V)", &M::m_e2Sensitivity, c.list2 ? *c.list2 : *c.list);
        else d.ListBy(510, "Se&nsitivity (A/V)", &M::m_e2Sensitivity, FilterDialogList);
        break;
      case 522: d.Num(522, "&Potential (V)", &M::m_e2Potential, -c.pot, c.pot); break;
      case 521: d.Check(521, "E2 On", &M::m_e2On); break;
      case 523: d.Check(523, "i2 On", &M::m_i2On); break;
      case 1062: d.Check(1062, c.aux, &M::m_auxiliarySignalRecording); break;
      case 1111: d.Check(1111, "High Resolution ADC if SI >= 0.002s", &M::m_highResolutionAdc); break;
      case 1113: d.Check(1113, c.qcm, &M::m_qcmOn); break;
      case 450: d.Check(450, "&External Trigger Start", &M::m_externalTriggerStart); break;
      case 1637:
        d.List(1637, "1st Filter", &M::m_filter1Type, Fixed({"None", "Moving Avg", "Blackman", "Hamming"}))
            .OnSelChange(1637, OnFilterType);
        break;
      case 1638:
        d.List(1638, "2nd Filter", &M::m_filter2Type, Fixed({"None", "Moving Avg", "Blackman", "Hamming"}))
            .OnSelChange(1638, OnFilterType);
        break;
      case 1639: d.Count(1639, "Points", &M::m_filter1Points, 3, 49); break;
      case 1640: d.Count(1640, "Points", &M::m_filter2Points, 3, 49); break;
      case 1641: d.Num(1641, "Cutoff Freq (Hz)", &M::m_filter1CutoffFreq, 0.0001, 10000); break;
      case 1642: d.Num(1642, "Cutoff Freq (Hz)", &M::m_filter2CutoffFreq, 0.0001, 10000); break;
    }
  }
  d.Tab({134, 138, 158, 139, 377, 321, 522, 510, 521, 523, 1637, 1641, 1639, 1638, 1642, 1640, 1062, 1111, 1113, 450});
  if (Has(c.order, 510)) d.Box("Electrode 2", {522, 510, 521, 523});
  if (Has(c.order, 1637)) {
    d.Box("Real-Time Filter", {1637, 1641, 1639, 1638, 1642, 1640});
    d.def.onInit = ApplyFilterRule;
  }
}

void It53() {
  Dlg d("CIt53", 803, "Potentiostatic Charge-Discharge Parameters");
  d.Num(134, "&Charge-Discharge E (V)", &M::m_chargeDischargeE, -5, 5)
      .Num(158, "Run &Time (sec)", &M::m_runTime, 1, 10000000)
      .Num(138, "S&ample Interval (sec)", &M::m_sampleInterval, 0.2, 50)
      .Tab({134, 138, 158});
}

void ItMulti(const char* cls, int tmpl, int full, double pot, double epot, double siLo, double stLo, bool modeIndep) {
  Dlg d(cls, tmpl, "Amperometric i-t Curve Parameters");
  Ons(d, 2, 8);
  d.List(377, "Scales &during Run", &M::m_scalesDuringRun, Fixed({"1", "2", "3"}));
  Sensitivities(d, 1, full, Decades(3, 9), "&Sensitivity (A/V)", false);
  Potentials(d, full, -epot, epot);
  d.Num(134, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(138, "S&ample Interval (sec)", &M::m_sampleInterval, siLo, 100)
      .Num(158, "Sampling &Time (sec)", &M::m_samplingTime, stLo, 10000000);
  // No Scan boxes here: electrodes keep their potentials.
  d.Check(1012, "E1 On", &M::m_e1On);
  if (modeIndep) d.Radio(201, kSimSeq, &M::m_scanMode).Check(1449, "Independent Cell", &M::m_independentCell);
  if (full < 8) AcGains(d);
  if (modeIndep) d.Box("Scan Mode", {201});
  ElectrodeBoxes(d, full, false, full < 8);
  d.Tab({134, 138, 158, 139, 377, 321, 1012, 1449, 201});
}

}  // namespace

void AddSeriesItDialogs() {
  const auto& s125 = Steps125(1, 34);
  const Time R = Time::Run, N = Time::Running, S = Time::Sampling;
  const char* aux005 = "Auxiliary Signal Recording When SI > 0.005 s";
  // One working electrode.
  ItDialog({"CIt17", 364, {321, 377, 134, 139, 138, 158, 1113}, 10, 0.000005, 50, 0.001, 500000, R, &s125, nullptr, "",
            "QCM On When SI >= 0.001 s"});
  ItDialog({"CIt17A", 585, {321, 377, 134, 139, 138, 158, 1062, 1111, 1113}, 10, 0.000005, 50, 0.001, 500000, R, &s125,
            nullptr, aux005, "QCM On When SI >= 0.005 s"});
  ItDialog({"CIt17B", 775, {134, 139, 158, 138, 1062, 321, 377, 1113}, 10, 0.000001, 50, 0.001, 500000, R,
            &Decades(1, 12), nullptr, "Auxiliary Signal Recording When SI >= 0.005 s", "QCM On When SI >= 0.005 s",
            "Amperometric i-t Curve"});
  ItDialog({"CIt23", 253, {134, 139, 138, 158, 321}, 10, 0.000003, 50, 0.001, 500000, R, &s125, nullptr});
  ItDialog({"CIt23A", 335, {134, 139, 158, 138, 1062, 321, 377}, 10, 0.000002, 50, 0.001, 500000, R, &s125, nullptr,
            "Auxiliary Signal Recording When SI > 0.01 s"});
  ItDialog({"CIt23B", 519, {134, 139, 158, 138, 1062, 321, 377, 1111}, 10, 0.0000004, 50, 0.001, 500000, R, &s125,
            nullptr, aux005});
  ItDialog({"CIt38", 460, {134, 139, 158, 138, 321, 377}, 10, 0.00002, 50, 0.001, 500000, R, &Decades02(10), nullptr});
  ItDialog({"CIt38A", 599, {321, 377, 134, 139, 138, 158, 1062}, 10, 0.000005, 50, 0.001, 500000, R, &Steps125Wide(),
            nullptr, aux005});
  ItDialog({"CIt41", 484, {134, 139, 138, 158, 321, 377}, 2, 0.00005, 10, 0.01, 10000000, N, &Decades(3, 9), nullptr});
  ItDialog({"CIt41A", 620, {134, 139, 138, 158, 321, 377}, 2.4, 0.00005, 10, 0.01, 10000000, N, &Decades(2, 10),
            nullptr});
  ItDialog({"CIt2900", 202, {450, 134, 139, 138, 158, 321, 377}, 2, 0.0025, 100, 20, 10000000, N, &Steps125(3, 23),
            nullptr});
  ItDialog({"CIt3200", 313, {450, 134, 139, 138, 158, 321, 377}, 3.275, 0.0025, 100, 20, 10000000, N, &Decades(3, 12),
            nullptr});
  ItDialog({"CIt3200B", 566, {134, 139, 158, 138, 1062, 321, 377, 450}, 10, 0.00002, 50, 0.001, 500000, R,
            &Decades(3, 12), nullptr, aux005});
  It53();
  // A second working electrode; the real-time filter dialogs.
  ItDialog({"CIt26", 201, {521, 523, 522, 134, 139, 138, 158, 321, 510}, 10, 0.000003, 100, 0.001, 500000, R,
            &Decades(1, 12), &Decades(1, 7)});
  ItDialog({"CIt26A", 350, {1062, 521, 523, 321, 510, 522, 134, 139, 138, 158, 377}, 10, 0.000002, 100, 0.001, 500000,
            R, &s125, &Steps125(1, 28), "Auxiliary Signal Recording if Sample Interval >= 0.01 s"});
  ItDialog({"CIt26B", 528, {134, 139, 158, 138, 1062, 321, 377, 1111, 521, 523, 510, 522}, 10, 0.0000004, 50, 0.001,
            500000, R, &s125, nullptr, aux005});
  const std::vector<int> k4102 = {521, 523, 522, 134, 139, 138, 158, 321, 510, 377};
  ItDialog({"CIt4102", 485, k4102, 2, 0.00005, 10, 0.01, 10000000, S, &Decades(3, 9), nullptr});
  ItDialog({"CIt4102A", 621, k4102, 2.4, 0.00005, 10, 0.01, 10000000, S, &Decades(2, 9), nullptr});
  const std::vector<int> k2902 = {521, 523, 450, 522, 134, 139, 138, 158, 321, 510, 377};
  ItDialog({"CIt2902", 203, k2902, 2, 0.0025, 100, 20, 10000000, S, &Steps125(3, 23), nullptr});
  ItDialog({"CIt3202", 314, k2902, 3.275, 0.0025, 100, 20, 10000000, S, &Decades(3, 12), nullptr});
  ItDialog({"CIt3202B", 567, {134, 139, 158, 138, 1062, 321, 377, 521, 523, 510, 522, 450}, 10, 0.00002, 50, 0.001,
            500000, R, &Decades(3, 12), nullptr, aux005});
  const std::vector<int> kFilters = {1637, 1638, 1639, 1640, 1641, 1642};
  std::vector<int> k29C = {134, 139, 158, 138, 1062, 321, 377};
  std::vector<int> k292C = {134, 139, 158, 138, 1062, 321, 377, 521, 523, 510, 522};
  k29C.insert(k29C.end(), kFilters.begin(), kFilters.end());
  k292C.insert(k292C.end(), kFilters.begin(), kFilters.end());
  ItDialog({"CIT29C", 794, k29C, 10, 0.000001, 50, 0.001, 500000, R, nullptr, nullptr,
            "Auxiliary Signal Recording When SI >= 0.005 s"});
  ItDialog({"CIT292C", 795, k292C, 10, 0.000001, 50, 0.001, 500000, R, nullptr, nullptr, aux005});
  // Eight electrodes.
  ItMulti("CIt35", 427, 8, 3.276, 2, 0.0002, 10, false);
  ItMulti("CIt35A", 688, 8, 10, 10, 0.000001, 0.002, true);
  ItMulti("CIt47", 839, 4, 10, 10, 0.000001, 0.002, true);
}
