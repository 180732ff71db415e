// Earlier-series sweep and staircase dialogs: staircase voltammetry, Tafel plot,
// second-harmonic A.C. voltammetry, linear sweep voltammetry (one, two and eight
// electrodes) and the surface patterned conditioning dialog of series 32.
#include <algorithm>
#include <memory>
#include <string>

#include "series/seriesbuild.h"

using namespace series;

namespace {

void SensList(Dlg& d, int id, const char* label, int M::*m, const Entries* list, const Entries& (*choose)(const M&)) {
  if (choose) d.ListBy(id, label, m, choose);
  else d.List(id, label, m, *list);
}

// ---- Staircase voltammetry ----

void Scv(const char* cls, int tmpl, bool segments, bool e2, double pot, double stepHi, const Entries* list,
         const Entries& (*choose)(const M&)) {
  Dlg d(cls, tmpl, "Staircase Voltammetry Parameters");
  if (segments) d.Count(128, "S&weep Segments", &M::m_segments, 1, 1000);
  d.Num(135, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(134, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(153, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(156, "Step &Period (sec)", &M::m_stepPeriod, 0.001, stepHi)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(155, "&Sampling Width (sec)", &M::m_samplingWidth, 0.0001, 50);
  SensList(d, 321, "&Sensitivity (A/V)", &M::m_sensitivity, list, choose);
  if (e2) {
    d.Check(521, "On", &M::m_e2On)
        .Check(538, "Scan", &M::m_e2Scan)
        .Num(522, "Potential (V)", &M::m_e2Potential, -pot, pot)
        .List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, *list)
        .Rule(538, &M::m_e2Scan, {522})
        .Box("Electrode 2", {522, 510, 521, 538});
  }
  d.Tab({134, 135, 153, 128, 155, 156, 139, 321});
}

// ---- Tafel plot ----

void Tafel(const char* cls, int tmpl, bool sens, const Entries* list, const Entries& (*choose)(const M&)) {
  Dlg d(cls, tmpl, "Tafel Plot Parameters");
  if (sens) {
    d.Check(523, "&Auto Sens", &M::m_autoSens);
    SensList(d, 321, "&Sensitivity (A/V)", &M::m_sensitivity, list, choose);
  }
  d.Count(128, "&Sweep Segment", &M::m_segments, 1, 2)
      .Num(135, "&Final E (V)", &M::m_finalE, -10, 10)
      .Num(134, "&Init E (V)", &M::m_initE, -10, 10)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(278, "&Hold Time at Final E (s)", &M::m_holdTimeAtFinalE, 0, 100000)
      .Num(137, "Scan &Rate (V/s)", &M::m_scanRate, 0.000001, 0.01);
  d.Tab({134, 135, 128, 278, 137, 139, 321, 523});
}

// ---- Second-harmonic A.C. voltammetry ----

void Shacv(const char* cls, int tmpl, bool autoScale, bool bias, double pot, double freqLo, double freqHi,
           const char* periodLabel, const Entries* list, const Entries& (*choose)(const M&)) {
  Dlg d(cls, tmpl, "2nd Harmonic A.C. Voltammetry Parameters");
  if (autoScale) d.Check(523, "&Auto Sensitivity Scale", &M::m_autoSensitivityScale);
  d.Num(154, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5)
      .Num(135, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(134, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(157, "&Frequency (Hz)", &M::m_frequency, freqLo, freqHi)
      .Num(153, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000);
  SensList(d, 321, "&Sensitivity (A/V)", &M::m_sensitivity, list, choose);
  d.Num(156, periodLabel, &M::m_samplePeriod, 1, 50);
  if (bias)
    d.List(1338, "Bias DC Current", &M::m_biasDcCurrent, Fixed({"Off", "Below 1 Hz", "Below 100 Hz", "On"}));
  d.Tab({134, 135, 153, 154, 157, 156, 139, 1338, 321, 523});
}

// ---- Surface patterned conditioning, series 32 ----

void Sc32() {
  Dlg d("CSc32", 542, "Surface Patterned Conditioning Parameters");
  d.Check(521, "E On", &M::m_e2On)
      .Check(1059, "Return to Origin after Run", &M::m_returnToOriginAfterRun)
      .List(321, "Sensitivity (A/V)", &M::m_sensitivity, Decades(3, 12))
      .List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, Decades(3, 12))
      .Num(1013, "Incr. Dist. (um)", &M::m_incrDist, 0.0001, 100)
      .Num(1007, "Substrate E1 (V)", &M::m_substrateE1, -3.276, 3.276)
      .Num(1009, "Substrate E2 (V)", &M::m_substrateE2, -3.276, 3.276)
      .Num(1010, "X Distance (um)", &M::m_xDistance, -50000, 50000)
      .Num(1011, "Y Distance (um)", &M::m_yDistance, -50000, 50000)
      .Num(1006, "Probe E1 (V)", &M::m_probeE1, -3.276, 3.276)
      .Num(539, "Probe E2 (V)", &M::m_probeE2, -3.276, 3.276)
      .Num(524, "Hold Time 1 (s)", &M::m_holdTime1, 0, 4000)
      .Num(525, "Hold Time 2 (s)", &M::m_holdTime2, 0, 4000)
      .Radio(201, {"X Axis as Long Direction", "Y Axis as Long Direction"}, &M::m_longTravelDirection)
      .Button(1335, "Create New Pattern")
      .OnClick(1335, OnCreateNewPattern);
  d.Box("Probe Electrode", {1006, 524, 539, 525, 321})
      .Box("Substrate Electrode", {1007, 1009, 510, 521})
      .Box("Probe Travel", {1010, 1011, 1013})
      .Box("Long Travel Direction", {201});
  d.Tab({1006, 524, 539, 525, 321, 1007, 1009, 510, 521, 1010, 1011, 1013, 1335, 1059, 201});
}

// ---- Linear sweep voltammetry ----

struct Lsv {
  const char* cls;
  int tmpl;
  std::vector<int> order;
  double pot, siLo, siHi, rateHi;
  const Entries* list;
  const Entries* list2;  // electrode 2 where it differs
  const char* autoThr;   // thresholds named by the option labels
  const char* auxThr;
  const char* hraThr;
  const char* qcm;
  const char* swap = nullptr;
  double diff = 0;
  const char* caption = "Linear Sweep Voltammetry Parameters";
  bool help = true;
};

const std::vector<std::string> kModes = {"Off", "Constant E", "Scan", "Diff Scan"};

void LsvDialog(const Lsv& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) {
    switch (id) {
      case 134: d.Num(134, "&Init E (V)", &M::m_initE, -c.pot, c.pot); break;
      case 135: d.Num(135, "&Final E (V)", &M::m_finalE, -c.pot, c.pot); break;
      case 137: d.Num(137, "Scan &Rate (V/s)", &M::m_scanRate, 0.000001, c.rateHi); break;
      case 138: d.Num(138, "Sa&mple Interval (V)", &M::m_sampleInterval, c.siLo, c.siHi); break;
      case 139: d.Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case 321: d.List(321, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list); break;
      case 523: d.Check(523, KeepLabel(std::string("&Auto Sens if Scan Rate <= ") + c.autoThr + " V/s"), &M::m_autoSens); break;
      case 1062:
        d.Check(1062, KeepLabel(std::string("Auxiliary Signal Recording if Scan Rate <= ") + c.auxThr + " V/s"),
                &M::m_auxiliarySignalRecording);
        break;
      case 1111:
        d.Check(1111, KeepLabel(std::string("High Resolution ADC if Scan Rate <= ") + c.hraThr + " V/s"),
                &M::m_highResolutionAdc);
        break;
      case 1113: d.Check(1113, c.qcm, &M::m_qcmOn); break;
      case 1114:
        d.Check(1114, "&Open Circuit Potential as the Center Potential", &M::m_openCircuitPotentialAsCenter);
        break;
      case 1063: d.Check(1063, c.swap, &M::m_swapElectrodes); break;
      case 521: d.Check(521, "On", &M::m_e2On); break;
      case 538: d.Check(538, "Scan", &M::m_e2Scan).Rule(538, &M::m_e2Scan, {522}); break;
      case 522: d.Num(522, "Potential (V)", &M::m_e2Potential, -c.pot, c.pot); break;
      case 510: d.List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, c.list2 ? *c.list2 : *c.list); break;
      case 1257: d.Num(1257, "Differential E (V)", &M::m_differentialE, -c.diff, c.diff); break;
      case 201: d.Radio(201, kModes, &M::m_e2Mode); break;
    }
  }
  if (!c.help) d.NoHelp();
  d.Tab({134, 135, 137, 138, 139, 321, 522, 1257, 510, 521, 538, 201, 1063, 1114, 523, 1062, 1111, 1113});
  if (Has(c.order, 510)) {
    std::vector<int> box = {522};
    if (Has(c.order, 1257)) box.push_back(1257);
    box.push_back(510);
    for (int id : {521, 538, 201})
      if (Has(c.order, id)) box.push_back(id);
    d.Box("Electrode 2", box);
  }
  if (Has(c.order, 201)) {
    d.def.pattern = TechPattern::A;
    d.def.e2ConstFlag = &M::m_e2ConstantE;
  }
}

void LsvMulti(const char* cls, int tmpl, int full, double pot, double epot, double rateHi, bool indep) {
  Dlg d(cls, tmpl, "Linear Sweep Voltammetry Parameters");
  MultiHead(d, full, false, Decades(3, 9), false);
  Potentials(d, full, -epot, epot);
  d.Num(135, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(134, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(138, "Sa&mple Interval (V)", &M::m_sampleInterval, 0.001, 0.02)
      .Num(137, "Scan &Rate (V/s)", &M::m_scanRate, 0.000001, rateHi);
  MultiTail(d, full, false, &M::m_scanMode, indep, true);
  d.Tab({134, 135, 137, 138, 139, 321, 1012});
}

void AddLsv() {
  const auto& s125 = Steps125(1, 34);
  const std::vector<int> k23A = {523, 1062, 135, 134, 139, 138, 137, 321, 1111, 1114};
  const std::vector<int> kPlain = {135, 134, 139, 138, 137, 321};
  const char* q025 = "QCM on if Scan Rate <= 0.25 V/s";
  // One working electrode.
  LsvDialog({"CLsv17", 362, {523, 321, 135, 134, 139, 137, 138, 1113}, 10, 0.001, 0.05, 20000, &s125, nullptr, "0.01",
             "", "", "QCM on if Scan Rate <= 1V/s"});
  LsvDialog({"CLsv17A", 583, {523, 1062, 135, 134, 139, 138, 137, 321, 1111, 1113}, 10, 0.000001, 0.064, 2000, &s125,
             nullptr, "0.01", "0.25", "0.5", q025, nullptr, 0, "Linear Sweep Voltammetry Parameters", false});
  LsvDialog({"CLsv17B", 774, {523, 1062, 135, 134, 139, 138, 137, 321, 1114, 1113}, 10, 0.000001, 0.064, 20000,
             &Decades(1, 12), nullptr, "0.01", "0.25", "", q025, nullptr, 0, "Linear Sweep Voltammetry Parameters",
             false});
  LsvDialog({"CLsv23", 163, {523, 135, 134, 139, 138, 137, 321}, 10, 0.001, 0.064, 20000, &s125, nullptr, "0.01", "",
             "", ""});
  LsvDialog({"CLsv23A", 346, k23A, 10, 0.000001, 0.064, 20000, &s125, nullptr, "0.01", "0.5", "0.2", ""});
  LsvDialog({"CLsv23B", 523, k23A, 10, 0.000001, 0.064, 20000, &s125, nullptr, "0.01", "0.5", "0.5", ""});
  LsvDialog({"CLsv38", 461, {523, 135, 134, 139, 138, 137, 321, 1114}, 10, 0.001, 0.064, 500, &Decades02(10), nullptr,
             "0.01", "", "", ""});
  LsvDialog({"CLsv38A", 597, {523, 1062, 135, 134, 139, 138, 137, 321, 1114}, 10, 0.000001, 0.064, 2000,
             &Steps125Wide(), nullptr, "0.01", "0.25", "", ""});
  LsvDialog({"CLsv41", 482, kPlain, 2, 0.001, 0.064, 10, &Decades(3, 9), nullptr, "", "", "", ""});
  LsvDialog({"CLsv41A", 608, kPlain, 2.4, 0.001, 0.064, 10, &Decades(2, 9), nullptr, "", "", "", ""});
  LsvDialog({"CLsv53", 858, {135, 134, 138, 137}, 5, 0.0002, 0.064, 0.005, nullptr, nullptr, "", "", "", ""});
  LsvDialog({"CLsv2900", 205, kPlain, 2, 0.001, 0.064, 0.5, &Steps125(3, 23), nullptr, "", "", "", ""});
  LsvDialog({"CLsv2900C", 745, {134, 139, 137, 138, 321, 523, 1062, 135, 1114}, 10, 0.001, 0.064, 500,
             &Decades(3, 12), nullptr, "0.01", "0.1", "", ""});
  LsvDialog({"CLsv3200", 317, kPlain, 3.275, 0.001, 0.064, 0.5, &Decades(3, 12), nullptr, "", "", "", ""});
  LsvDialog({"CLsv3200B", 554, {134, 139, 137, 138, 321, 1062, 135, 1111}, 10, 0.001, 0.064, 10, &Decades(3, 12),
             nullptr, "", "0.1", "0.5", ""});
  LsvDialog({"CLsv3200C", 719, {134, 139, 137, 138, 321, 523, 1062, 135}, 10, 0.001, 0.064, 10000, &Decades(1, 12),
             nullptr, "0.01", "0.1", "", ""});
  // A second working electrode.
  LsvDialog({"CLsv26", 204, {521, 522, 135, 134, 139, 138, 137, 321, 510}, 10, 0.001, 0.064, 10000, &Decades(1, 12),
             &Decades(1, 7), "", "", "", "", nullptr, 0, "Linear Sweep voltammetry Parametrs"});
  LsvDialog({"CLsv26A", 348, {1062, 521, 522, 135, 134, 139, 138, 137, 321, 510, 523, 1111}, 10, 0.001, 0.064, 10000,
             &s125, &Steps125(1, 28), "0.01", "0.5", "0.2", ""});
  const std::vector<int> k4102 = {521, 538, 522, 135, 134, 139, 138, 137, 321, 510};
  LsvDialog({"CLsv4102", 483, k4102, 2, 0.001, 0.064, 10, &Decades(3, 9), nullptr, "", "", "", ""});
  LsvDialog({"CLsv4102A", 609, k4102, 2.4, 0.001, 0.064, 10, &Decades(2, 9), nullptr, "", "", "", ""});
  LsvDialog({"CLsv2902", 206, k4102, 2, 0.001, 0.064, 0.5, &Steps125(3, 23), nullptr, "", "", "", ""});
  LsvDialog({"CLsv3202", 318, k4102, 3.275, 0.001, 0.064, 0.5, &Decades(3, 12), nullptr, "", "", "", ""});
  LsvDialog({"CLsv26B", 524, {523, 1062, 135, 134, 139, 138, 137, 321, 1111, 1114, 522, 510, 1257, 201}, 10, 0.000001,
             0.064, 20000, &s125, nullptr, "0.005", "0.5", "0.5", "", nullptr, 0.2});
  LsvDialog({"CLsv26C", 647, {523, 1062, 135, 134, 139, 138, 137, 321, 1114, 522, 510, 1257, 201}, 10, 0.000001, 0.064,
             20000, &Decades(1, 12), nullptr, "0.005", "0.25", "", "", nullptr, 0.2});
  std::vector<int> k2902C = {522, 134, 139, 138, 137, 321, 510, 1257, 201, 1062, 135, 1114, 523};
  LsvDialog({"CLsv2902C", 746, k2902C, 10, 0.001, 0.064, 500, &Decades(3, 12), nullptr, "0.005", "0.1", "", "", nullptr,
             0.2});
  k2902C.push_back(1063);
  LsvDialog({"CLsv2902D", 830, k2902C, 10, 0.001, 0.064, 500, &Decades(3, 12), nullptr, "0.005", "0.1", "", "",
             "Swap Electrode 1 and 2 if Scan Rate is <= 25 V/s  ", 0.2});
  LsvDialog({"CLsv3202B", 555, {522, 134, 139, 138, 137, 1063, 321, 510, 1257, 201, 1062, 135, 1111}, 10, 0.001, 0.064,
             100, &Decades(3, 12), nullptr, "", "0.1", "0.5", "", "Swap Electrode 1 and 2", 0.2});
  // Eight working electrodes.
  LsvMulti("CLsv35", 426, 8, 3.276, 2, 500, false);
  LsvMulti("CLsv35A", 686, 8, 10, 10, 10000, true);
  LsvMulti("CLsv47", 847, 4, 10, 10, 10000, true);
}

}  // namespace

void AddSeriesSweepDialogs() {
  Scv("CScv38", 464, true, false, 10, 2500, &Decades02(10), nullptr);
  Scv("CScv4102A", 611, true, true, 2.4, 2500, &Decades(2, 9), nullptr);
  Scv("CScv41A", 610, true, false, 2.4, 2500, &Decades(2, 9), nullptr);
  Scv("CScv23", 234, false, false, 10, 50, &Steps125(1, 34), nullptr);
  Scv("CScv23A", 342, true, false, 10, 2500, nullptr, AltList125);
  Scv("CScv26", 212, false, false, 10, 50, nullptr, KindList);
  Scv("CScv26B", 532, true, true, 10, 2500, &Steps125(1, 34), nullptr);
  Tafel("CTafel38", 467, true, &Decades02(10), nullptr);
  Tafel("CTafel23", 252, false, nullptr, nullptr);
  Tafel("CTafel23A", 386, true, nullptr, AltList125);
  Shacv("CShacv41A", 623, true, false, 2.4, 0.1, 1000, "&Sample Period (sec)", &Decades(2, 10), nullptr);
  Shacv("CShacv23", 237, false, false, 10, 1, 1000, "Sample &Period (sec)", &Steps125(1, 34), nullptr);
  Shacv("CShacv23B", 529, true, true, 10, 0.1, 5000, "&Sample Period (sec)", nullptr, AltList125);
  Shacv("CShacv26", 213, false, false, 10, 1, 1000, "Sample &Period (sec)", nullptr, KindList);
  Sc32();
  AddLsv();
}
