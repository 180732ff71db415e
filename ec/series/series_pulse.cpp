// Earlier-series pulse dialogs: differential pulse and differential normal pulse
// voltammetry, differential and double differential pulse amperometry.
#include <algorithm>

#include "series/seriesbuild.h"

using namespace series;

namespace {

// ---- Differential pulse voltammetry ----

struct Dpv {
  const char* cls;
  int tmpl;
  const char* caption;
  std::vector<int> order;
  double pot, e2pot, incrHi, ampLo, ppLo, ppHi, pwLo, swHi;
  const Entries* list;
  const Entries& (*choose)(const M&);
};

void DpvField(Dlg& d, const Dpv& c, int id) {
  switch (id) {
    case 134: d.Num(134, "&Init E (V)", &M::m_initE, -c.pot, c.pot); break;
    case 135: d.Num(135, "&Final E (V)", &M::m_finalE, -c.pot, c.pot); break;
    case 153: d.Num(153, "Incr &E (V)", &M::m_incrE, 0.001, c.incrHi); break;
    case 154: d.Num(154, "&Amplitude (V)", &M::m_amplitude, c.ampLo, 0.5); break;
    case 152: d.Num(152, "Pulse &Width (sec)", &M::m_pulseWidth, c.pwLo, 10); break;
    case 155: d.Num(155, "&Sampling Width (sec)", &M::m_samplingWidth, 0.0001, c.swHi); break;
    case 156: d.Num(156, "&Pulse Period (sec)", &M::m_pulsePeriod, c.ppLo, c.ppHi); break;
    case 139: d.Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
    case 321:
      if (c.choose) d.ListBy(321, "&Sensitivity (A/V)", &M::m_sensitivity, c.choose);
      else d.List(321, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list);
      break;
    case 521: d.Check(521, "On", &M::m_e2On); break;
    case 538: d.Check(538, "Scan", &M::m_e2Scan).Rule(538, &M::m_e2Scan, {522}); break;
    case 522: d.Num(522, "Potential (V)", &M::m_e2Potential, -c.e2pot, c.e2pot); break;
    case 510: d.List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, *c.list); break;
  }
}

void DpvDialog(const Dpv& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) DpvField(d, c, id);
  d.Tab({134, 135, 153, 154, 152, 155, 156, 139, 321});
  if (Has(c.order, 510)) d.Box("Electrode 2", {522, 510, 521, 538});
}

void DpvMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, double ppLo,
              double pwLo, double swLo, bool modeIndep) {
  Dlg d(cls, tmpl, caption);
  MultiHead(d, full, false, Decades(3, 9));
  Potentials(d, full, -epot, epot);
  d.Num(154, "&Amplitude (V)", &M::m_amplitude, -0.5, 0.5)
      .Num(135, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(134, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(153, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(156, "&Pulse Period (sec)", &M::m_pulsePeriod, ppLo, 50)
      .Num(152, "Pulse &Width (sec)", &M::m_pulseWidth, pwLo, 10)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(155, "&Sampling Width (sec)", &M::m_samplingWidth, swLo, 10);
  MultiTail(d, full, false, modeIndep ? &M::m_scanMode : nullptr, modeIndep);
  d.Tab({134, 135, 153, 154, 152, 156, 139, 321, 1012});
}

void AddDpv() {
  const char* kCap = "Differential Pulse Voltammetry Parameters";
  const std::vector<int> l1 = {154, 135, 134, 153, 156, 152, 139, 155, 321};
  const std::vector<int> l2 = {154, 135, 134, 153, 156, 152, 139, 321, 155};
  const std::vector<int> l3 = {154, 135, 134, 153, 156, 152, 139, 321};
  const std::vector<int> l4 = {521, 538, 154, 522, 135, 134, 153, 156, 152, 139, 321, 510, 155};
  const std::vector<int> l5 = {521, 538, 154, 522, 135, 134, 153, 156, 152, 139, 321, 510};
  std::vector<int> l6 = l1;
  l6.insert(l6.end(), {521, 538, 522, 510});
  // pot, e2pot, incrHi, ampLo, ppLo, ppHi, pwLo, swHi
  DpvDialog({"CDpv38", 459, kCap, l1, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, &Decades02(10), nullptr});
  DpvDialog({"CDpv23", 148, kCap, l1, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, nullptr, AltList125});
  DpvDialog({"CDpv26", 196, kCap, l1, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, nullptr, KindList});
  DpvDialog({"CDpv3200B", 562, kCap, l1, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, &Decades(3, 12), nullptr});
  DpvDialog({"CDpv26B", 531, kCap, l6, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, &Steps125(1, 34), nullptr});
  DpvDialog({"CDpv3202B", 563, kCap, l6, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, &Decades(3, 12), nullptr});
  DpvDialog({"CDpv41", 487, kCap, l2, 2, 2, 0.02, 0.001, 0.001, 100, 0.0002, 5, &Decades(3, 9), nullptr});
  DpvDialog({"CDpv4102", 488, kCap, l4, 2, 2, 0.02, 0.001, 0.001, 100, 0.0002, 5, &Decades(3, 9), nullptr});
  DpvDialog({"CDpv41A", 612, kCap, l2, 2.4, 2.4, 0.02, 0.001, 0.001, 100, 0.0002, 5, &Decades(2, 9), nullptr});
  DpvDialog({"CDpv4102A", 613, kCap, l4, 2.4, 2.4, 0.02, 0.001, 0.001, 100, 0.0002, 5, &Decades(2, 9), nullptr});
  DpvDialog({"CDpv2900", 197, kCap, l3, 2, 2, 0.02, 0.001, 0.04, 100, 0.02, 0, &Steps125(3, 23), nullptr});
  DpvDialog({"CDpv2902", 198, kCap, l5, 2, 2, 0.02, 0.001, 0.04, 100, 0.02, 0, &Steps125(3, 23), nullptr});
  DpvDialog({"CDpv3200", 311, "Differential Pulse Voltammetry", l3, 3.275, 3.275, 0.02, 0.001, 0.04, 100, 0.02, 0,
             &Decades(3, 12), nullptr});
  DpvDialog({"CDpv3202", 312, kCap, l5, 3.275, 3.275, 0.02, 0.001, 0.004, 100, 0.01, 0, &Decades(3, 12), nullptr});
  DpvMulti("CDpv35", 437, kCap, 8, 3.276, 2, 0.01, 0.005, 0.002, false);
  DpvMulti("CDpv35A", 681, kCap, 8, 10, 10, 0.005, 0.001, 0.0001, true);
  DpvMulti("CDpv47", 845, "Differential Pulse Voltammetry Parametes", 4, 10, 10, 0.005, 0.001, 0.0001, true);
}

void NpvMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, double ppLo,
              double pwLo, double swLo, bool modeIndep);

// ---- Normal pulse voltammetry, one and two electrodes (the fields of the differential pulse dialogs) ----

void AddNpv() {
  const char* kCap = "Normal Pulse Voltammetry Parameters";
  const std::vector<int> l1 = {135, 134, 153, 156, 152, 139, 155, 321};
  std::vector<int> l6 = l1;
  l6.insert(l6.end(), {521, 538, 522, 510});
  const std::vector<int> l41 = {135, 134, 153, 156, 152, 139, 321, 155};
  const std::vector<int> l4102 = {521, 538, 522, 135, 134, 153, 156, 152, 139, 321, 510, 155};
  const std::vector<int> l2900 = {135, 134, 153, 156, 152, 139, 321};
  const std::vector<int> l2902 = {521, 538, 522, 135, 134, 153, 156, 152, 139, 321, 510};
  // pot, e2pot, incrHi, ampLo (unused), ppLo, ppHi, pwLo, swHi
  DpvDialog({"CNpv38", 462, kCap, l1, 10, 10, 0.05, 0, 0.01, 50, 0.001, 10, &Decades02(10), nullptr});
  DpvDialog({"CNpv23", 173, kCap, l1, 10, 10, 0.05, 0, 0.01, 50, 0.001, 10, nullptr, AltList125});
  DpvDialog({"CNpv26", 207, kCap, l1, 10, 10, 0.05, 0, 0.01, 50, 0.001, 10, nullptr, KindList});
  DpvDialog({"CNpv3200B", 560, "Normal Pulse Voltammetry", l1, 10, 10, 0.05, 0, 0.01, 50, 0.001, 10, &Decades(3, 12),
             nullptr});
  DpvDialog({"CNpv26B", 533, kCap, l6, 10, 10, 0.05, 0, 0.01, 50, 0.001, 10, &Steps125(1, 34), nullptr});
  DpvDialog({"CNpv3202B", 561, kCap, l6, 10, 10, 0.05, 0, 0.01, 50, 0.001, 10, &Decades(3, 12), nullptr});
  DpvDialog({"CNpv41", 489, kCap, l41, 2, 2, 0.02, 0, 0.001, 100, 0.0002, 5, &Decades(3, 9), nullptr});
  DpvDialog({"CNpv4102", 490, kCap, l4102, 2, 2, 0.02, 0, 0.001, 100, 0.0001, 5, &Decades(3, 9), nullptr});
  DpvDialog({"CNpv41A", 614, kCap, l41, 2.4, 2.4, 0.02, 0, 0.001, 100, 0.0002, 5, &Decades(2, 9), nullptr});
  DpvDialog({"CNpv4102A", 615, "Normal Pulse Voltammetry Parameter", l4102, 2.4, 2.4, 0.02, 0, 0.001, 100, 0.0002, 5,
             &Decades(2, 9), nullptr});
  DpvDialog({"CNpv2900", 208, kCap, l2900, 2, 2, 0.02, 0, 0.02, 100, 0.01, 0, &Steps125(3, 23), nullptr});
  DpvDialog({"CNpv2902", 209, kCap, l2902, 2, 2, 0.02, 0, 0.02, 100, 0.01, 0, &Steps125(3, 23), nullptr});
  DpvDialog({"CNpv3200", 319, kCap, l2900, 3.275, 3.275, 0.02, 0, 0.02, 100, 0.01, 0, &Decades(3, 12), nullptr});
  NpvMulti("CNpv35", 438, "Parameters for Normal Pulse Voltammetry", 8, 3.276, 2, 0.01, 0.005, 0.002, false);
  NpvMulti("CNpv35A", 682, kCap, 8, 10, 10, 0.005, 0.001, 0.0001, true);
  NpvMulti("CNpv47", 848, kCap, 4, 10, 10, 0.005, 0.001, 0.0001, true);
  DpvDialog({"CNpv3202", 320, kCap, l2902, 3.275, 3.275, 0.02, 0, 0.02, 100, 0.01, 0, &Decades(3, 12), nullptr});
}

void NpvMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, double ppLo,
              double pwLo, double swLo, bool modeIndep) {
  Dlg d(cls, tmpl, caption);
  MultiHead(d, full, false, Decades(3, 9));
  Potentials(d, full, -epot, epot);
  d.Num(135, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(134, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(153, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(156, "&Pulse Period (sec)", &M::m_pulsePeriod, ppLo, 50)
      .Num(152, "Pulse &Width (sec)", &M::m_pulseWidth, pwLo, 10)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(155, "&Sampling Width (sec)", &M::m_samplingWidth, swLo, 10);
  MultiTail(d, full, false, modeIndep ? &M::m_scanMode : nullptr, modeIndep);
  d.Tab({134, 135, 153, 152, 156, 139, 321, 1012});
}

// ---- Differential normal pulse voltammetry ----

void Dnpv(const char* cls, int tmpl, const char* caption, bool ocp, bool two, double pot, double e2pot, double incrHi,
          double ppLo, double pwLo, double swLo, const Entries* list, const Entries& (*choose)(const M&)) {
  Dlg d(cls, tmpl, caption);
  if (ocp) d.Check(450, "Open Circuit at Initial E", &M::m_openCircuitAtInitialE);
  d.Num(154, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5)
      .Num(135, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(134, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(153, "Incr &E (V)", &M::m_incrE, 0.001, incrHi)
      .Num(156, "&Pulse Period (sec)", &M::m_pulsePeriod, ppLo, ocp ? 50 : 100)
      .Num(157, "1st Pulse &Width (sec)", &M::m_firstPulseWidth, pwLo, 10)
      .Num(540, "2nd Pulse &Width (sec)", &M::m_secondPulseWidth, pwLo, 10)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(155, "&Sampling Width (sec)", &M::m_samplingWidth, swLo, 0.5);
  if (choose) d.ListBy(321, "&Sensitivity (A/V)", &M::m_sensitivity, choose);
  else d.List(321, "&Sensitivity (A/V)", &M::m_sensitivity, *list);
  if (two) {
    d.Check(521, "On", &M::m_e2On)
        .Check(538, "Scan", &M::m_e2Scan)
        .Num(522, "Potential (V)", &M::m_e2Potential, -e2pot, e2pot)
        .List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, *list)
        .Rule(538, &M::m_e2Scan, {522})
        .Box("Electrode 2", {522, 510, 521, 538});
  }
  d.Tab({134, 135, 153, 154, 157, 540, 155, 156, 139, 321, 450});
}

void AddDnpv() {
  const char* kCap = "Differential Normal Pulse Voltammetry Parameters";
  Dnpv("CDnpv38", 458, kCap, true, false, 10, 10, 0.05, 0.05, 0.01, 0.001, &Decades02(10), nullptr);
  Dnpv("CDnpv23", 193, kCap, true, false, 10, 10, 0.05, 0.05, 0.01, 0.001, nullptr, AltList125);
  Dnpv("CDnpv41", 497, "Parameters for Differential Normal Pulse Voltammetry", false, false, 2, 2, 0.02, 0.001,
       0.0002, 0.0001, &Decades(3, 9), nullptr);
  Dnpv("CDnpv4102", 498, "Differential Normal Pulse Voltammetry Parameters ", false, true, 2, 2, 0.02, 0.001, 0.0002,
       0.0001, &Decades(3, 9), nullptr);
  Dnpv("CDnpv41A", 616, "Differential Normal Pulse Voltammetry", false, false, 2.4, 2.4, 0.02, 0.001, 0.0002, 0.0001,
       &Decades(2, 9), nullptr);
  Dnpv("CDnpv562A", 617, kCap, false, true, 2.4, 2, 0.02, 0.001, 0.0002, 0.0001, &Decades(2, 9), nullptr);
}

// ---- Differential pulse amperometry ----

struct Dpa {
  const char* cls;
  int tmpl;
  const char* caption;
  std::vector<int> order;  // one-electrode ids; 451/450 with ext set: External Trigger Start
  double pot;
  long cyclesLo;
  double cleanHi, pulseHi;
  const Entries* list;
  const Entries& (*choose)(const M&);
  int extId;               // id of "&External Trigger Start" (0: none)
  bool ocpRule;
};

const Entries& Scales() { return Fixed({"1", "2", "3"}); }

void DpaDialog(const Dpa& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) {
    if (id == c.extId) {
      d.Check(id, "&External Trigger Start", &M::m_externalTriggerStart);
      continue;
    }
    switch (id) {
      case 450: d.Check(450, "Open Circuit during Cleaning", &M::m_openCircuitDuringCleaning); break;
      case 128: d.Count(128, "Number of Cycles", &M::m_numberOfCycles, c.cyclesLo, 100000); break;
      case 531: d.Num(531, "&Cleaning E (V)", &M::m_cleaningE, -c.pot, c.pot); break;
      case 522: d.Num(522, "Pulse E&1 (V)", &M::m_pulseE1, -c.pot, c.pot); break;
      case 535: d.Num(535, "P&ulse E&2 (V)", &M::m_pulseE2, -c.pot, c.pot); break;
      case 134: d.Num(134, "Initial E (V)", &M::m_initE, -c.pot, c.pot); break;
      case 139: d.Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case 158: d.Num(158, "Running Time (sec)", &M::m_runningTime, 10, 100000); break;
      case 524: d.Num(524, "Cleaning &Time (sec)", &M::m_cleaningTime, 0, c.cleanHi); break;
      case 525: d.Num(525, "&Pulse T1 (sec)", &M::m_pulseT1, 0.01, c.pulseHi); break;
      case 526: d.Num(526, "Pulse T2 (sec)", &M::m_pulseT2, 0.01, c.pulseHi); break;
      case 321:
        if (c.choose) d.ListBy(321, "&Sensitivity (A/V)", &M::m_sensitivity, c.choose);
        else d.List(321, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list);
        break;
      case 377: d.List(377, "Scales &during Run", &M::m_scalesDuringRun, Scales()); break;
    }
  }
  if (c.ocpRule) d.Rule(450, &M::m_openCircuitDuringCleaning, {531});
  d.Tab({134, 531, 524, 522, 525, 535, 526, 158, 128, 139, 377, 321, 450});
}

void DpaMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, double pulseLo,
              bool modeIndep) {
  Dlg d(cls, tmpl, caption);
  MultiHead(d, full, true, Decades(3, 9));
  d.Num(531, "&Cleaning E (V)", &M::m_cleaningE, -pot, pot);
  Potentials(d, full, -epot, epot);
  d.Num(134, "Initial E (V)", &M::m_initE, -pot, pot)
      .Num(537, "Pulse E&1 (V)", &M::m_pulseE1, -pot, pot)
      .Num(539, "P&ulse E&2 (V)", &M::m_pulseE2, -pot, pot)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(158, "Running Time (sec)", &M::m_runningTime, 10, 100000)
      .Num(534, "Cleaning &Time (sec)", &M::m_cleaningTime, 0, 32)
      .Num(538, "&Pulse T1 (sec)", &M::m_pulseT1, pulseLo, 32)
      .Num(540, "Pulse T2 (sec)", &M::m_pulseT2, pulseLo, 32)
      .List(377, "Scales &during Run", &M::m_scalesDuringRun, Scales());
  MultiTail(d, full, true, modeIndep ? &M::m_stepMode : nullptr, modeIndep);
  d.Tab({134, 531, 534, 537, 538, 539, 540, 158, 139, 377, 321, 1012});
}

void AddDpa() {
  const char* kCap = "Differential Pulse Amperometry Parameters";
  const std::vector<int> k38 = {450, 128, 531, 522, 535, 134, 139, 524, 525, 526, 321, 377};
  std::vector<int> k32B = k38;
  k32B.push_back(451);
  const std::vector<int> k41 = {531, 522, 535, 134, 139, 158, 524, 525, 526, 321, 377};
  std::vector<int> k29 = k41;
  k29.insert(k29.begin(), 450);
  DpaDialog({"CDpa38", 457, kCap, k38, 10, 1, 32, 32, &Decades02(10), nullptr, 0, true});
  DpaDialog({"CDpa23", 194, kCap, k38, 10, 10, 32, 32, nullptr, AltList125, 0, true});
  DpaDialog({"CDpa32B", 568, kCap, k32B, 10, 10, 32, 32, &Decades(3, 12), nullptr, 451, false});
  DpaDialog({"CDpa41", 493, "Parameters for Differential Pulse Amperometry", k41, 2, 10, 20, 20, &Decades(3, 9),
             nullptr, 0, false});
  DpaDialog({"CDpa41A", 624, kCap, k41, 2, 10, 20, 20, &Decades(2, 9), nullptr, 0, false});
  DpaDialog({"CDpa29", 195, kCap, k29, 2, 10, 32, 32, &Steps125(3, 23), nullptr, 450, false});
  DpaDialog({"CDpa32", 315, kCap, k29, 3.275, 10, 32, 32, &Decades(3, 12), nullptr, 450, false});
  DpaMulti("CDpa35", 442, "Parameters for Differential Pulse Amperometry", 8, 3.276, 2, 0.03, false);
  DpaMulti("CDpa35A", 689, kCap, 8, 10, 10, 0.01, true);
  DpaMulti("CDpa47", 844, kCap, 4, 10, 10, 0.01, true);
}

// ---- Double differential pulse amperometry ----

void Ddpa(const char* cls, int tmpl, const char* caption, std::vector<int> order, double pot, double timeHi,
          const Entries* list, const Entries& (*choose)(const M&), int extId, bool ocpRules) {
  Dlg d(cls, tmpl, caption);
  for (int id : order) {
    if (id == extId) {
      d.Check(id, "&External Trigger Start", &M::m_externalTriggerStart);
      continue;
    }
    switch (id) {
      case 450: d.Check(450, "Open Circuit during Cleaning", &M::m_openCircuitDuringCleaning1); break;
      case 452: d.Check(452, "Open Circuit during Cleaning", &M::m_openCircuitDuringCleaning2); break;
      case 128: d.Count(128, "Number of Cycles", &M::m_numberOfCycles, 10, 100000); break;
      case 158: d.Num(158, "&Running Time (sec)", &M::m_runningTime, 1, 100000); break;
      case 531: d.Num(531, "&Cleaning E1 (V)", &M::m_cleaningE1, -pot, pot); break;
      case 522: d.Num(522, "Pulse E&1 (V)", &M::m_pulseE1, -pot, pot); break;
      case 535: d.Num(535, "Pulse E&2 (V)", &M::m_pulseE2, -pot, pot); break;
      case 532: d.Num(532, "Cleanin&g E2 (V)", &M::m_cleaningE2, -pot, pot); break;
      case 523: d.Num(523, "Pulse E&3 (V)", &M::m_pulseE3, -pot, pot); break;
      case 536: d.Num(536, "Pulse E&4 (V)", &M::m_pulseE4, -pot, pot); break;
      case 134: d.Num(134, "&Init E (V)", &M::m_initE, -pot, pot); break;
      case 139: d.Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case 524: d.Num(524, "Cleaning &Time (sec)", &M::m_cleaningTime1, 0, timeHi); break;
      case 525: d.Num(525, "&Pulse T1 (sec)", &M::m_pulseT1, 0.01, timeHi); break;
      case 526: d.Num(526, "P&ulse T2 (sec)", &M::m_pulseT2, 0.01, timeHi); break;
      case 527: d.Num(527, "Clea&ning Time (sec)", &M::m_cleaningTime2, 0, timeHi); break;
      case 528: d.Num(528, "Pu&lse T3 (sec)", &M::m_pulseT3, 0.01, timeHi); break;
      case 529: d.Num(529, "Puls&e T4 (sec)", &M::m_pulseT4, 0.01, timeHi); break;
      case 321:
        if (choose) d.ListBy(321, "&Sensitivity (A/V)", &M::m_sensitivity, choose);
        else d.List(321, "&Sensitivity (A/V)", &M::m_sensitivity, *list);
        break;
      case 377: d.List(377, "Scales &during Run", &M::m_scalesDuringRun, Scales()); break;
    }
  }
  const bool ocp = extId != 450 && Has(order, 450);
  d.Box("First DPA", ocp ? std::vector<int>{531, 524, 522, 525, 535, 526, 450}
                         : std::vector<int>{531, 524, 522, 525, 535, 526});
  d.Box("Second DPA", ocp ? std::vector<int>{532, 527, 523, 528, 536, 529, 452}
                          : std::vector<int>{532, 527, 523, 528, 536, 529});
  if (ocpRules) {
    d.Rule(450, &M::m_openCircuitDuringCleaning1, {531});
    d.Rule(452, &M::m_openCircuitDuringCleaning2, {532});
  }
  d.Tab({531, 524, 522, 525, 535, 526, 450, 532, 527, 523, 528, 536, 529, 452, 134, 128, 158, 139, 377, 321});
}

void AddDdpa() {
  const std::vector<int> k38 = {450, 452, 128, 531, 522, 535, 532, 523, 536, 134, 139, 524, 525, 526, 527, 528, 529,
                                321, 377};
  std::vector<int> k32B = k38;
  k32B.push_back(451);
  const std::vector<int> k41 = {531, 522, 535, 532, 523, 536, 134, 139, 158, 524, 525, 526, 527, 528, 529, 321, 377};
  std::vector<int> k29 = k41;
  k29.insert(std::find(k29.begin(), k29.end(), 321), 450);
  std::vector<int> k32 = k41;
  k32.insert(k32.begin(), 450);
  const char* kCap = "Double Differential Pulse Amperometry Parameters";
  Ddpa("CDdpa38", 456, kCap, k38, 10, 32, &Decades02(10), nullptr, 0, true);
  Ddpa("CDdpa23", 191, "Double Differential Pulse Amperometry", k38, 10, 32, nullptr, AltList125, 0, true);
  Ddpa("CDdpa32B", 569, "Double Differential Pulse Amperometry", k32B, 10, 32, &Decades(3, 12), nullptr, 451, false);
  Ddpa("CDdpa41", 494, "Parameters for Double Differential Pulse Amperometry", k41, 2, 20, &Decades(3, 9), nullptr, 0,
       false);
  Ddpa("CDdpa41A", 625, kCap, k41, 2.4, 20, &Decades(2, 9), nullptr, 0, false);
  Ddpa("CDdpa29", 192, kCap, k29, 2, 32, &Steps125(3, 23), nullptr, 450, false);
  Ddpa("CDdpa32", 316, kCap, k32, 3.275, 32, &Decades(3, 12), nullptr, 450, false);
}

}  // namespace

void AddSeriesPulseDialogs() {
  AddDpv();
  AddDnpv();
  AddNpv();
  AddDpa();
  AddDdpa();
}

namespace {

// ---- Square wave voltammetry ----

void SwvDialog(const char* cls, int tmpl, std::vector<int> order, double pot, double incrHi, double fLo, double fHi,
               const Entries* list, const Entries& (*choose)(const M&)) {
  Dlg d(cls, tmpl, "Square Wave Voltammetry Parameters");
  for (int id : order) {
    switch (id) {
      case 154: d.Num(154, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5); break;
      case 135: d.Num(135, "&Final E (V)", &M::m_finalE, -pot, pot); break;
      case 134: d.Num(134, "&Init E (V)", &M::m_initE, -pot, pot); break;
      case 157: d.Num(157, "&Frequency (Hz)", &M::m_frequency, fLo, fHi); break;
      case 153: d.Num(153, "Incr &E (V)", &M::m_incrE, 0.001, incrHi); break;
      case 139: d.Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case 321:
        if (choose) d.ListBy(321, "&Sensitivity (A/V)", &M::m_sensitivity, choose);
        else d.List(321, "&Sensitivity (A/V)", &M::m_sensitivity, *list);
        break;
      case 521: d.Check(521, "On", &M::m_e2On); break;
      case 538: d.Check(538, "Scan", &M::m_e2Scan).Rule(538, &M::m_e2Scan, {522}); break;
      case 522: d.Num(522, "Potential (V)", &M::m_e2Potential, -pot, pot); break;
      case 510: d.List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, *list); break;
    }
  }
  d.Tab({134, 135, 153, 154, 157, 139, 321});
  if (Has(order, 510)) d.Box("Electrode 2", {522, 510, 521, 538});
}

void SwvMain(Dlg& d, double pot, double fLo, double fHi) {
  d.Num(154, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5)
      .Num(135, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(134, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(157, "&Frequency (Hz)", &M::m_frequency, fLo, fHi)
      .Num(153, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000);
  d.Tab({134, 135, 153, 154, 157, 139, 321, 1012});
}

void SwvMulti(const char* cls, int tmpl, const char* caption, double pot, double epot, double fHi, bool indep) {
  Dlg d(cls, tmpl, caption);
  MultiHead(d, 8, false, Decades(3, 9));
  Potentials(d, 8, -epot, epot);
  SwvMain(d, pot, 1, fHi);
  MultiTail(d, 8, false, &M::m_scanMode, indep);
}

void Swv47() {
  Dlg d("CSwv47", 852, "Square Wave Voltammetry Parameters");
  Ons(d, 2, 4);
  Scans(d, 4, false);
  Sensitivities(d, 1, 4, Decades(3, 9));
  Potentials(d, 4, -10, 10);
  SwvMain(d, 10, 1, 100000);
  d.Check(1012, "E1 On", &M::m_e1On)
      .Radio(201, kSimSeq, &M::m_scanMode)
      .Check(1449, "Independent Cell", &M::m_independentCell);
  for (int e = 5; e <= 8; ++e)
    d.Check(kAcId[e], "AC Coupling", kAcM[e]).Check(kGainId[e], "Gain 10", kGainM[e]).Check(kOnId[e], "On", kOnM[e]);
  d.Box("Scan Mode", {201});
  ElectrodeBoxes(d, 4, true, true);
  ScanRules(d, 4, false);
}

}  // namespace

void AddSeriesSwvDialogs() {
  const std::vector<int> one = {154, 135, 134, 157, 153, 139, 321};
  const std::vector<int> first = {521, 538, 154, 522, 135, 134, 157, 153, 139, 321, 510};
  std::vector<int> last = one;
  last.insert(last.end(), {521, 538, 522, 510});
  SwvMulti("CSwv35", 441, "Parameters for Square Wave Voltammetry", 3.276, 2, 250, false);
  SwvMulti("CSwv35A", 687, "Square Wave Voltammetry Parameters", 10, 10, 100000, true);
  Swv47();
  SwvDialog("CSwv38", 466, one, 10, 0.05, 0.1, 10000, &Decades02(10), nullptr);
  SwvDialog("CSwv41", 491, one, 2, 0.02, 1, 5000, &Decades(3, 9), nullptr);
  SwvDialog("CSwv4102", 492, first, 2, 0.04, 1, 5000, &Decades(3, 9), nullptr);
  SwvDialog("CSwv41A", 618, one, 2.4, 0.02, 1, 5000, &Decades(2, 9), nullptr);
  SwvDialog("CSwv4102A", 619, first, 2.4, 0.04, 1, 5000, &Decades(2, 9), nullptr);
  SwvDialog("CSwv23", 250, one, 10, 0.05, 1, 100000, nullptr, AltList125);
  SwvDialog("CSwv26", 214, one, 10, 0.05, 1, 100000, nullptr, KindList);
  SwvDialog("CSwv26B", 535, last, 10, 0.05, 1, 100000, &Steps125(1, 34), nullptr);
  SwvDialog("CSwv2900", 215, one, 2, 0.02, 1, 40, &Steps125(3, 23), nullptr);
  SwvDialog("CSwv2902", 216, first, 2, 0.04, 1, 40, &Steps125(3, 23), nullptr);
  SwvDialog("CSwv3200", 322, one, 3.275, 0.02, 1, 40, &Decades(3, 12), nullptr);
  SwvDialog("CSwv3202", 323, first, 3.275, 0.02, 1, 40, &Decades(3, 12), nullptr);
  SwvDialog("CSwv3200B", 564, one, 10, 0.05, 1, 10000, &Decades(3, 12), nullptr);
  SwvDialog("CSwv3202B", 565, last, 10, 0.05, 1, 10000, &Decades(3, 12), nullptr);
}

namespace {

// ---- Triple pulse amperometry ----

const Entries& Scales3() { return Fixed({"1", "2", "3"}); }

void TpaPulses(Dlg& d, int e1, int e2, int e3, double pot) {
  d.Num(e1, "E (V)", &M::m_potential1E, -pot, pot)
      .Num(e2, "E (V)", &M::m_potential2E, -pot, pot)
      .Num(e3, "E (V)", &M::m_potential3E, -pot, pot)
      .Num(135, "Final E (V)", &M::m_finalE, -pot, pot)
      .Num(134, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(153, "Incr E (V)", &M::m_incrE, 0, 0.02)
      .Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000);
}

void TpaDurations(Dlg& d, double hi) {
  d.Num(524, "Duration (s)", &M::m_potential1Duration, 0, hi)
      .Num(525, "Duration (s)", &M::m_potential2Duration, 0, hi)
      .Num(526, "Duration (s)", &M::m_potential3Duration, 0.01, hi);
}

void TpaBoxes(Dlg& d, int e1, int e2, int e3, bool ocp) {
  d.Box("Potential 1", ocp ? std::vector<int>{e1, 524, 450} : std::vector<int>{e1, 524})
      .Box("Potential 2", {e2, 525})
      .Box("Potential 3", {e3, 526, 153});
  d.def.okIsDefault = false;
}

void TpaMulti(const char* cls, int tmpl, const char* caption, int full, bool modeIndep) {
  static const int kTpaOn[9] = {0, 0, 521, 540, 541, 530, 527, 528, 542};
  Dlg d(cls, tmpl, caption);
  const int lastOn = full == 8 ? 8 : 4;
  for (int e = 2; e <= lastOn; ++e) d.Check(kTpaOn[e], "On", kOnM[e]);
  Scans(d, full, true);
  Sensitivities(d, 1, full, Decades(3, 9));
  Potentials(d, full, -2, 2);
  d.Count(128, "Number of Cycles", &M::m_numberOfCycles, 10, 100000);
  TpaPulses(d, 531, 537, 539, 3.276);
  TpaDurations(d, 32);
  d.List(377, "Scales &during Run", &M::m_scalesDuringRun, Scales3()).Check(1012, "E1 On", &M::m_e1On);
  if (modeIndep) {
    d.Radio(201, kSimSeq, &M::m_scanMode).Check(1449, "Independent Cell", &M::m_independentCell);
    d.Box("Scan Mode", {201});
  }
  static const char* kNames[] = {"", "", "Electrode 2", "Electrode 3", "Electrode 4", "Electrode 5",
                                 "Electrode 6", "Electrode 7", "Electrode 8"};
  if (full == 4) {
    static const int kOn47[9] = {0, 0, 0, 0, 0, 527, 528, 529, 530};
    for (int e = 5; e <= 8; ++e) {
      d.Check(kAcId[e], "AC Coupling", kAcM[e]).Check(kGainId[e], "Gain 10", kGainM[e]).Check(kOn47[e], "On", kOnM[e]);
      d.Box(kNames[e], {kAcId[e], kGainId[e], kOn47[e]});
    }
  }
  for (int e = 2; e <= full; ++e) d.Box(kNames[e], {kPotId[e], kSensId[e], kTpaOn[e], kScanId[e]});
  ScanRules(d, full, true);
  TpaBoxes(d, 531, 537, 539, false);
  d.Tab({134, 135, 531, 524, 537, 525, 539, 526, 153, 128, 139, 377, 321, 1012});
}

void TpaSingle(const char* cls, int tmpl, const char* caption, bool cycles, int extId, bool ocpRule, double pot,
               double durHi, const Entries* list, const Entries& (*choose)(const M&)) {
  Dlg d(cls, tmpl, caption);
  if (cycles) d.Check(450, "Open Circuit", &M::m_openCircuit);
  if (extId == 450) d.Check(450, "&External Trigger Start", &M::m_externalTriggerStart);
  if (cycles) d.Count(128, "Number of Cycles", &M::m_numberOfCycles, 10, 100000);
  TpaPulses(d, 531, 522, 535, pot);
  if (!cycles) d.Num(158, "Running &Time (sec)", &M::m_runningTime, 10, 100000);
  TpaDurations(d, durHi);
  if (choose) d.ListBy(321, "&Sensitivity (A/V)", &M::m_sensitivity, choose);
  else d.List(321, "&Sensitivity (A/V)", &M::m_sensitivity, *list);
  d.List(377, "Scales &during Run", &M::m_scalesDuringRun, Scales3());
  if (extId == 451) d.Check(451, "&External Trigger Start", &M::m_externalTriggerStart);
  if (ocpRule) d.Rule(450, &M::m_openCircuit, {531});
  TpaBoxes(d, 531, 522, 535, cycles);
  d.Tab({134, 135, 531, 524, 450, 522, 525, 535, 526, 153, 128, 158, 139, 377, 321});
}

// ---- Multi-potential steps, six and twelve steps ----

constexpr int kStepE12[12] = {1076, 1077, 1080, 1084, 1088, 1092, 1078, 1079, 1083, 1087, 1091, 1096};
constexpr int kStepT12[12] = {1072, 1075, 1081, 1085, 1089, 1093, 1073, 1082, 1086, 1090, 1094, 1097};
constexpr int kStepE12s[12] = {1076, 1077, 1080, 1084, 1088, 1092, 1094, 1097, 1099, 1101, 1103, 1105};
constexpr int kStepT12s[12] = {1072, 1075, 1081, 1085, 1089, 1093, 1096, 1098, 1100, 1102, 1104, 1106};
const char* const kStepNames[12] = {"Step 1", "Step 2", "Step 3", "Step 4",  "Step 5",  "Step 6",
                                    "Step 7", "Step 8", "Step 9", "Step 10", "Step 11", "Step 12"};

void StepBoxes(Dlg& d, int n, const int* eIds, const int* tIds, std::vector<int> after) {
  std::vector<int> tab;
  for (int k = 0; k < n; ++k) {
    d.Box(kStepNames[k], {eIds[k], tIds[k]});
    tab.push_back(eIds[k]);
    tab.push_back(tIds[k]);
  }
  tab.insert(tab.end(), after.begin(), after.end());
  d.Tab(tab);
}

void StepMulti(const char* cls, int tmpl, const char* caption, int full, int steps, double pot, double epot,
               double siLo, bool modeIndep) {
  Dlg d(cls, tmpl, caption);
  MultiHead(d, full, true, Decades(3, 9));
  // The first electrode's list has no mnemonic in these templates.
  for (auto& f : d.def.fields)
    if (f.id == 321) f.label = "Sensitivity (A/V)";
  Potentials(d, full, -epot, epot);
  for (int k = 0; k < steps; ++k) d.NumAt(kStepE12[k], "Step E (V)", &M::m_stepE, k, -pot, pot);
  for (int k = 0; k < steps; ++k) d.NumAt(kStepT12[k], "Step Time (s)", &M::m_stepTime, k, 0, 10000);
  d.Num(134, "Init E (V)", &M::m_initE, -pot, pot)
      .Num(139, "Quiet Time (S)", &M::m_quietTime, 0, 100000)
      .Num(1095, "Step S.I. (s)", &M::m_sampleInterval, siLo, 1)
      .Count(128, "Number of Cycles", &M::m_numberOfCycles, 1, 10000);
  MultiTail(d, full, true, modeIndep ? &M::m_scanMode : nullptr, modeIndep);
  StepBoxes(d, steps, kStepE12, kStepT12, {134, 128, 1095, 139, 321, 1012});
}

void StepSingle(const char* cls, int tmpl, const char* caption, int steps, double pot, const Entries* list,
                const Entries& (*choose)(const M&), bool e2) {
  Dlg d(cls, tmpl, caption);
  d.Count(128, "No. of Cycles", &M::m_numberOfCycles, 1, 10000).Num(134, "Init E (V)", &M::m_initE, -pot, pot);
  for (int k = 0; k < steps; ++k) d.NumAt(kStepE12s[k], "Step E (V)", &M::m_stepE, k, -pot, pot);
  d.Num(139, "Quiet Time (S)", &M::m_quietTime, 0, 100000);
  for (int k = 0; k < steps; ++k)
    d.NumAt(kStepT12s[k], "Step Time (s)", &M::m_stepTime, k, k == 0 ? 0.001 : 0, 10000);
  d.Num(1095, "Smpl Intv (s)", &M::m_sampleInterval, 0.0001, 1);
  if (choose) d.ListBy(321, "Sensitivity (A/V)", &M::m_sensitivity, choose);
  else d.List(321, "Sensitivity (A/V)", &M::m_sensitivity, *list);
  if (e2) {
    d.Check(521, "On", &M::m_e2On)
        .Num(522, "Potential (V)", &M::m_e2Potential, -10, 10)
        .List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, Steps125(1, 28))
        .Box("Electrode 2", {522, 510, 521});
  }
  StepBoxes(d, steps, kStepE12s, kStepT12s, {134, 128, 1095, 139, 321});
}

}  // namespace

void AddSeriesTpaStepDialogs() {
  const char* kTpa = "Triple Pulse Amperometry Parameters";
  TpaMulti("CTpa35", 443, "Parameters for Triple Pulse Amperometry", 8, false);
  TpaMulti("CTpa35A", 690, kTpa, 8, true);
  TpaMulti("CTpa47", 853, kTpa, 4, true);
  TpaSingle("CTpa38", 468, kTpa, true, 0, true, 10, 32, &Decades02(10), nullptr);
  TpaSingle("CTpa23", 217, kTpa, true, 0, true, 10, 32, nullptr, AltList125);
  TpaSingle("CTpa32B", 570, kTpa, true, 451, false, 10, 32, &Decades(3, 12), nullptr);
  TpaSingle("CTpa41", 495, "Parameters for Triple Pulse Amperometry", false, 0, false, 2, 20, &Decades(3, 9), nullptr);
  TpaSingle("CTpa41A", 626, kTpa, false, 0, false, 2.4, 20, &Decades(2, 9), nullptr);
  TpaSingle("CTpa29", 218, kTpa, false, 450, false, 2, 32, &Steps125(3, 23), nullptr);
  TpaSingle("CTpa32", 324, kTpa, false, 450, false, 3.275, 32, &Decades(3, 12), nullptr);

  const char* kMps = "Multi-Potential Steps Parameters";
  StepMulti("CStep35", 445, "Parameters for Multi-Potential Steps", 8, 6, 3.276, 2, 0.002, false);
  StepMulti("CStep35A", 692, kMps, 8, 12, 10, 10, 0.0001, true);
  StepMulti("CStep47", 851, kMps, 4, 12, 10, 10, 0.0001, true);
  StepSingle("CStep41A", 627, kMps, 12, 2.4, &Decades(2, 9), nullptr, false);
  StepSingle("CStep23B", 536, kMps, 12, 10, nullptr, AltList125, false);
  StepSingle("CStep32B", 576, "Multi-Potental Steps Parameters", 12, 10, &Decades(3, 12), nullptr, false);
  StepSingle("CStep26A", 509, kMps, 6, 10, &Steps125(1, 34), nullptr, true);
}
