// Earlier-series pulse dialogs: differential pulse and differential normal pulse
// voltammetry, differential and double differential pulse amperometry.
#include <algorithm>

#include "series/seriesbuild.h"

using namespace series;

namespace {

// ---- Differential pulse voltammetry ----

struct Dpv {
  // Filled by position in AddDpv and AddNpv, one row per dialog class, so a member added or moved
  // here shifts the values in every row.
  const char* cls;
  int tmpl;
  const char* caption;
  // Ids of the controls to add, in this order. It also decides which limits are read at all:
  // without kIdSamplingWidth swHi plays no part, and without kIdAmplitude ampLo plays none.
  std::vector<int> order;
  // Limits in the units of the labels. pot and e2pot are used with both signs, so they have to be
  // positive; incrHi, ppHi and swHi are upper bounds, ampLo, ppLo and pwLo lower ones. The
  // opposite bounds are constants in DpvField, such as 0.001 V for the increment and 10 s for the
  // pulse width.
  double pot, e2pot, incrHi, ampLo, ppLo, ppHi, pwLo, swHi;
  // Source of the sensitivity list. choose wins when it is set, and list may then be null, as in
  // the CDpv23 row; otherwise list must point to something, since DpvField dereferences it. An
  // order with kIdE2Sensitivity needs list in either case, because that control does not look at
  // choose.
  const Entries* list;
  const Entries& (*choose)(const M&);
};

// Adds the control for one id; an id without a case is passed over silently. The members are the
// same for each row, so the dialogs differ in ranges, lists and order but not in what a given id
// edits.
void DpvField(Dlg& d, const Dpv& c, int id) {
  switch (id) {
    case kIdInitE: d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -c.pot, c.pot); break;
    case kIdFinalE: d.Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -c.pot, c.pot); break;
    case kIdIncrE: d.Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, c.incrHi); break;
    case kIdAmplitude: d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, c.ampLo, 0.5); break;
    case kIdPulseWidth: d.Num(kIdPulseWidth, "Pulse &Width (sec)", &M::m_pulseWidth, c.pwLo, 10); break;
    case kIdSamplingWidth: d.Num(kIdSamplingWidth, "&Sampling Width (sec)", &M::m_samplingWidth, 0.0001, c.swHi); break;
    case kIdPeriod: d.Num(kIdPeriod, "&Pulse Period (sec)", &M::m_pulsePeriod, c.ppLo, c.ppHi); break;
    case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
    case kIdSensitivity:
      if (c.choose) d.ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, c.choose);
      else d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list);
      break;
    case kIdE2On: d.Check(kIdE2On, "On", &M::m_e2On); break;
    case kIdE2ScanBox:
      // Ties the potential field to the Scan box as soon as the box is added. In l4, l5 and l6 the
      // box comes before kIdE2Potential, so the rule names a control that is not there yet and has
      // to work by id.
      d.Check(kIdE2ScanBox, "Scan", &M::m_e2Scan).Rule(kIdE2ScanBox, &M::m_e2Scan, {kIdE2Potential});
      break;
    case kIdE2Potential: d.Num(kIdE2Potential, "Potential (V)", &M::m_e2Potential, -c.e2pot, c.e2pot); break;
    case kIdE2Sensitivity: d.List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, *c.list); break;
  }
}

// Turns a row into a dialog. The tab list is common to all rows and so names ids that some of them
// do not add: the normal pulse orders have no kIdAmplitude, and l3 and l5 have no
// kIdSamplingWidth.
void DpvDialog(const Dpv& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) DpvField(d, c, id);
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdAmplitude, kIdPulseWidth, kIdSamplingWidth, kIdPeriod, kIdQuietTime,
         kIdSensitivity});
  // The second sensitivity list in the order stands for a two-electrode dialog. An order that has
  // it must therefore bring the other three ids of the box as well, as l4, l5 and l6 do.
  if (Has(c.order, kIdE2Sensitivity)) d.Box("Electrode 2", {kIdE2Potential, kIdE2Sensitivity, kIdE2On, kIdE2ScanBox});
}

// Builds the dialogs with more than two electrodes; full, 8 or 4 in the calls below, tells the
// helpers how many to set up. Init and Final E are limited by pot, the fields added by Potentials
// by epot, and the two may differ: CDpv35 takes 3.276 V for the first and 2 V for the second.
void DpvMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, double ppLo,
              double pwLo, double swLo, bool modeIndep) {
  Dlg d(cls, tmpl, caption);
  MultiHead(d, full, false, Decades(3, 9));
  Potentials(d, full, -epot, epot);
  d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, -0.5, 0.5)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(kIdPeriod, "&Pulse Period (sec)", &M::m_pulsePeriod, ppLo, 50)
      .Num(kIdPulseWidth, "Pulse &Width (sec)", &M::m_pulseWidth, pwLo, 10)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdSamplingWidth, "&Sampling Width (sec)", &M::m_samplingWidth, swLo, 10);
  // One flag decides two arguments: with modeIndep true the tail gets m_scanMode and true,
  // otherwise a null member pointer and false. The third argument has to match the one given to
  // MultiHead above, false in both calls.
  MultiTail(d, full, false, modeIndep ? &M::m_scanMode : nullptr, modeIndep);
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdAmplitude, kIdPulseWidth, kIdPeriod, kIdQuietTime, kIdSensitivity, kIdE1On});
}

// The orders are variations of one set. l2 is l1 with the sensitivity before the sampling width,
// and l3 is l2 without the sampling width. l4 and l5 are the two-electrode forms, with and without
// it.
void AddDpv() {
  const char* kCap = "Differential Pulse Voltammetry Parameters";
  const std::vector<int> l1 = {kIdAmplitude,  kIdFinalE,    kIdInitE,         kIdIncrE,      kIdPeriod,
                               kIdPulseWidth, kIdQuietTime, kIdSamplingWidth, kIdSensitivity};
  const std::vector<int> l2 = {kIdAmplitude,  kIdFinalE,    kIdInitE,       kIdIncrE,        kIdPeriod,
                               kIdPulseWidth, kIdQuietTime, kIdSensitivity, kIdSamplingWidth};
  const std::vector<int> l3 = {kIdAmplitude, kIdFinalE,     kIdInitE,     kIdIncrE,
                               kIdPeriod,    kIdPulseWidth, kIdQuietTime, kIdSensitivity};
  const std::vector<int> l4 = {kIdE2On,        kIdE2ScanBox,     kIdAmplitude,    kIdE2Potential, kIdFinalE,
                               kIdInitE,       kIdIncrE,         kIdPeriod,       kIdPulseWidth,  kIdQuietTime,
                               kIdSensitivity, kIdE2Sensitivity, kIdSamplingWidth};
  const std::vector<int> l5 = {kIdE2On,  kIdE2ScanBox, kIdAmplitude,  kIdE2Potential, kIdFinalE,      kIdInitE,
                               kIdIncrE, kIdPeriod,    kIdPulseWidth, kIdQuietTime,   kIdSensitivity, kIdE2Sensitivity};
  // Copied from l1 and extended, so the controls of electrode 2 come last, whereas l4 mixes them
  // in among the others. l6 and l4 hold the same thirteen ids and differ only in the order of
  // adding.
  std::vector<int> l6 = l1;
  l6.insert(l6.end(), {kIdE2On, kIdE2ScanBox, kIdE2Potential, kIdE2Sensitivity});
  // pot, e2pot, incrHi, ampLo, ppLo, ppHi, pwLo, swHi
  DpvDialog({"CDpv38", 459, kCap, l1, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, &Decades02(10), nullptr});
  // Rows whose sensitivity list is chosen by a function pass null for list. That works because
  // they use l1, which has no kIdE2Sensitivity, so the null pointer is not dereferenced.
  DpvDialog({"CDpv23", 148, kCap, l1, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, nullptr, AltList125});
  DpvDialog({"CDpv26", 196, kCap, l1, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, nullptr, KindList});
  DpvDialog({"CDpv3200B", 562, kCap, l1, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, &Decades(3, 12), nullptr});
  DpvDialog({"CDpv26B", 531, kCap, l6, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, &Steps125(1, 34), nullptr});
  DpvDialog({"CDpv3202B", 563, kCap, l6, 10, 10, 0.05, -0.5, 0.01, 50, 0.001, 10, &Decades(3, 12), nullptr});
  DpvDialog({"CDpv41", 487, kCap, l2, 2, 2, 0.02, 0.001, 0.001, 100, 0.0002, 5, &Decades(3, 9), nullptr});
  DpvDialog({"CDpv4102", 488, kCap, l4, 2, 2, 0.02, 0.001, 0.001, 100, 0.0002, 5, &Decades(3, 9), nullptr});
  DpvDialog({"CDpv41A", 612, kCap, l2, 2.4, 2.4, 0.02, 0.001, 0.001, 100, 0.0002, 5, &Decades(2, 9), nullptr});
  DpvDialog({"CDpv4102A", 613, kCap, l4, 2.4, 2.4, 0.02, 0.001, 0.001, 100, 0.0002, 5, &Decades(2, 9), nullptr});
  // The closing swHi of 0 in the l3 and l5 rows is not a real limit. Neither order holds
  // kIdSamplingWidth, so DpvField does not reach the case that would read it. Giving such a dialog
  // a sampling width takes both the id and an upper bound above 0.0001.
  DpvDialog({"CDpv2900", 197, kCap, l3, 2, 2, 0.02, 0.001, 0.04, 100, 0.02, 0, &Steps125(3, 23), nullptr});
  DpvDialog({"CDpv2902", 198, kCap, l5, 2, 2, 0.02, 0.001, 0.04, 100, 0.02, 0, &Steps125(3, 23), nullptr});
  DpvDialog({"CDpv3200", 311, "Differential Pulse Voltammetry", l3, 3.275, 3.275, 0.02, 0.001, 0.04, 100, 0.02, 0,
             &Decades(3, 12), nullptr});
  DpvDialog({"CDpv3202", 312, kCap, l5, 3.275, 3.275, 0.02, 0.001, 0.004, 100, 0.01, 0, &Decades(3, 12), nullptr});
  // The numbers after full are pot, epot, ppLo, pwLo and swLo. For CDpv35 that means a period from
  // 0.01 to 50 s, a pulse width from 0.005 to 10 s and a sampling width from 0.002 to 10 s.
  DpvMulti("CDpv35", 437, kCap, 8, 3.276, 2, 0.01, 0.005, 0.002, false);
  DpvMulti("CDpv35A", 681, kCap, 8, 10, 10, 0.005, 0.001, 0.0001, true);
  DpvMulti("CDpv47", 845, "Differential Pulse Voltammetry Parametes", 4, 10, 10, 0.005, 0.001, 0.0001, true);
}

// Declared ahead because AddNpv calls it before its definition further down. The two parameter
// lists have to stay the same, or the call would bind to an overload that has no body.
void NpvMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, double ppLo,
              double pwLo, double swLo, bool modeIndep);

// ---- Normal pulse voltammetry, one and two electrodes (the fields of the differential pulse dialogs) ----

void AddNpv() {
  // Runs through the same DpvField and DpvDialog as the differential pulse table. What makes the
  // difference is that no order here holds kIdAmplitude, so the amplitude case is not reached and
  // the 0 in its column has no effect.
  const char* kCap = "Normal Pulse Voltammetry Parameters";
  const std::vector<int> l1 = {kIdFinalE,     kIdInitE,     kIdIncrE,         kIdPeriod,
                               kIdPulseWidth, kIdQuietTime, kIdSamplingWidth, kIdSensitivity};
  std::vector<int> l6 = l1;
  l6.insert(l6.end(), {kIdE2On, kIdE2ScanBox, kIdE2Potential, kIdE2Sensitivity});
  const std::vector<int> l41 = {kIdFinalE,     kIdInitE,     kIdIncrE,       kIdPeriod,
                                kIdPulseWidth, kIdQuietTime, kIdSensitivity, kIdSamplingWidth};
  const std::vector<int> l4102 = {kIdE2On,      kIdE2ScanBox,   kIdE2Potential,   kIdFinalE,
                                  kIdInitE,     kIdIncrE,       kIdPeriod,        kIdPulseWidth,
                                  kIdQuietTime, kIdSensitivity, kIdE2Sensitivity, kIdSamplingWidth};
  // l2900 and l2902 lack kIdSamplingWidth, so the 0 that closes their rows is not read as an upper
  // limit.
  const std::vector<int> l2900 = {kIdFinalE,     kIdInitE,     kIdIncrE,      kIdPeriod,
                                  kIdPulseWidth, kIdQuietTime, kIdSensitivity};
  const std::vector<int> l2902 = {kIdE2On,   kIdE2ScanBox,  kIdE2Potential, kIdFinalE,      kIdInitE,        kIdIncrE,
                                  kIdPeriod, kIdPulseWidth, kIdQuietTime,   kIdSensitivity, kIdE2Sensitivity};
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

// Repeats DpvMulti without the amplitude field and its tab entry. The two share no code apart from
// the helpers, so a limit meant for both has to be changed in each of them.
void NpvMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, double ppLo,
              double pwLo, double swLo, bool modeIndep) {
  Dlg d(cls, tmpl, caption);
  MultiHead(d, full, false, Decades(3, 9));
  Potentials(d, full, -epot, epot);
  d.Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(kIdPeriod, "&Pulse Period (sec)", &M::m_pulsePeriod, ppLo, 50)
      .Num(kIdPulseWidth, "Pulse &Width (sec)", &M::m_pulseWidth, pwLo, 10)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdSamplingWidth, "&Sampling Width (sec)", &M::m_samplingWidth, swLo, 10);
  MultiTail(d, full, false, modeIndep ? &M::m_scanMode : nullptr, modeIndep);
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdPulseWidth, kIdPeriod, kIdQuietTime, kIdSensitivity, kIdE1On});
}

// ---- Differential normal pulse voltammetry ----

void Dnpv(const char* cls, int tmpl, const char* caption, bool ocp, bool two, double pot, double e2pot, double incrHi,
          double ppLo, double pwLo, double swLo, const Entries* list, const Entries& (*choose)(const M&)) {
  // ocp decides more than the check box: it also sets the top of the pulse period, 50 s with it
  // and 100 s without. choose and list work as in the Dpv rows, and two requires a list even when
  // choose is set, as E2Block is given *list.
  Dlg d(cls, tmpl, caption);
  if (ocp) d.Check(kIdOcpAtInitialE, "Open Circuit at Initial E", &M::m_openCircuitAtInitialE);
  // Both pulse widths share the lower limit pwLo and end at 10 s, while the sampling width ends at
  // 0.5 s. CDnpv38 thus takes pulses from 0.01 s and a sampling width from 0.001 s.
  d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, incrHi)
      .Num(kIdPeriod, "&Pulse Period (sec)", &M::m_pulsePeriod, ppLo, ocp ? 50 : 100)
      .Num(kIdFirstPulseWidth, "1st Pulse &Width (sec)", &M::m_firstPulseWidth, pwLo, 10)
      .Num(kIdSecondPulseWidth, "2nd Pulse &Width (sec)", &M::m_secondPulseWidth, pwLo, 10)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdSamplingWidth, "&Sampling Width (sec)", &M::m_samplingWidth, swLo, 0.5);
  if (choose) d.ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, choose);
  else d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *list);
  if (two) E2Block(d, e2pot, *list);
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdAmplitude, kIdFirstPulseWidth, kIdSecondPulseWidth, kIdSamplingWidth,
         kIdPeriod, kIdQuietTime, kIdSensitivity, kIdOcpAtInitialE});
}

void AddDnpv() {
  const char* kCap = "Differential Normal Pulse Voltammetry Parameters";
  // The numbers go by position: pot, e2pot, incrHi, ppLo, pwLo, swLo. e2pot is read only when two
  // is true, so in the one-electrode rows it has no effect but still has to be passed.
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
  // A row for DpaDialog, again filled by position. pot is used with both signs for the four
  // potentials, cyclesLo is read only if the order has kIdCount, and cleanHi and pulseHi are the
  // upper limits of the cleaning time and of both pulse times.
  const char* cls;
  int tmpl;
  const char* caption;
  std::vector<int> order;  // one-electrode ids; extId (kIdExtTriggerStart or ...Alt): External Trigger Start
  double pot;
  long cyclesLo;
  double cleanHi, pulseHi;
  const Entries* list;
  const Entries& (*choose)(const M&);
  int extId;               // id of "&External Trigger Start" (0: none)
  // To be set only for an order that holds kIdOcpDuringCleaning and kIdCleaningE, since the rule
  // links these two controls.
  bool ocpRule;
};

const Entries& Scales() { return Fixed({"1", "2", "3"}); }

void DpaDialog(const Dpa& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) {
    // Tested before the switch because the trigger id varies by row and a case label must be a
    // constant. k32B carries the alternative id and k29 the normal one, and both end in the same
    // member, m_externalTriggerStart.
    if (id == c.extId) {
      d.Check(id, "&External Trigger Start", &M::m_externalTriggerStart);
      continue;
    }
    switch (id) {
      case kIdOcpDuringCleaning:
        d.Check(kIdOcpDuringCleaning, "Open Circuit during Cleaning", &M::m_openCircuitDuringCleaning);
        break;
      case kIdCount: d.Count(kIdCount, "Number of Cycles", &M::m_numberOfCycles, c.cyclesLo, 100000); break;
      case kIdCleaningE: d.Num(kIdCleaningE, "&Cleaning E (V)", &M::m_cleaningE, -c.pot, c.pot); break;
      case kIdPulseE1: d.Num(kIdPulseE1, "Pulse E&1 (V)", &M::m_pulseE1, -c.pot, c.pot); break;
      case kIdPulseE2: d.Num(kIdPulseE2, "P&ulse E&2 (V)", &M::m_pulseE2, -c.pot, c.pot); break;
      case kIdInitE: d.Num(kIdInitE, "Initial E (V)", &M::m_initE, -c.pot, c.pot); break;
      case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case kIdRunTime: d.Num(kIdRunTime, "Running Time (sec)", &M::m_runningTime, 10, 100000); break;
      // The cleaning time may be 0, but each pulse has to last at least 0.01 s.
      case kIdCleaningTime: d.Num(kIdCleaningTime, "Cleaning &Time (sec)", &M::m_cleaningTime, 0, c.cleanHi); break;
      case kIdPulseT1: d.Num(kIdPulseT1, "&Pulse T1 (sec)", &M::m_pulseT1, 0.01, c.pulseHi); break;
      case kIdPulseT2: d.Num(kIdPulseT2, "Pulse T2 (sec)", &M::m_pulseT2, 0.01, c.pulseHi); break;
      case kIdSensitivity:
        if (c.choose) d.ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, c.choose);
        else d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list);
        break;
      case kIdScalesDuringRun: d.List(kIdScalesDuringRun, "Scales &during Run", &M::m_scalesDuringRun, Scales()); break;
    }
  }
  if (c.ocpRule) d.Rule(kIdOcpDuringCleaning, &M::m_openCircuitDuringCleaning, {kIdCleaningE});
  // Covers both ways of setting the length of a run: k38 and k32B have kIdCount, k41 and k29 have
  // kIdRunTime. No order has both, so one of the two entries is without a control in each dialog.
  d.Tab({kIdInitE, kIdCleaningE, kIdCleaningTime, kIdPulseE1, kIdPulseT1, kIdPulseE2, kIdPulseT2, kIdRunTime, kIdCount,
         kIdQuietTime, kIdScalesDuringRun, kIdSensitivity, kIdOcpDuringCleaning});
}

// Uses its own ids for the pulse potentials and the three times, yet writes the same members as
// DpaDialog, such as m_pulseT1 through kIdMultiPulseT1. The flag for MultiHead and MultiTail is
// true here, not false as in the voltammetry dialogs, and both calls carry the same value.
void DpaMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, double pulseLo,
              bool modeIndep) {
  Dlg d(cls, tmpl, caption);
  MultiHead(d, full, true, Decades(3, 9));
  d.Num(kIdCleaningE, "&Cleaning E (V)", &M::m_cleaningE, -pot, pot);
  Potentials(d, full, -epot, epot);
  d.Num(kIdInitE, "Initial E (V)", &M::m_initE, -pot, pot)
      .Num(kIdMultiPulseE1, "Pulse E&1 (V)", &M::m_pulseE1, -pot, pot)
      .Num(kIdMultiPulseE2, "P&ulse E&2 (V)", &M::m_pulseE2, -pot, pot)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdRunTime, "Running Time (sec)", &M::m_runningTime, 10, 100000)
      .Num(kIdMultiCleaningTime, "Cleaning &Time (sec)", &M::m_cleaningTime, 0, 32)
      .Num(kIdMultiPulseT1, "&Pulse T1 (sec)", &M::m_pulseT1, pulseLo, 32)
      .Num(kIdMultiPulseT2, "Pulse T2 (sec)", &M::m_pulseT2, pulseLo, 32)
      .List(kIdScalesDuringRun, "Scales &during Run", &M::m_scalesDuringRun, Scales());
  // The mode member is m_stepMode here, not the m_scanMode that the other dialogs with several
  // electrodes use.
  MultiTail(d, full, true, modeIndep ? &M::m_stepMode : nullptr, modeIndep);
  d.Tab({kIdInitE, kIdCleaningE, kIdMultiCleaningTime, kIdMultiPulseE1, kIdMultiPulseT1, kIdMultiPulseE2,
         kIdMultiPulseT2, kIdRunTime, kIdQuietTime, kIdScalesDuringRun, kIdSensitivity, kIdE1On});
}

void AddDpa() {
  const char* kCap = "Differential Pulse Amperometry Parameters";
  // k38 limits a run by cycles and carries the open circuit box; k32B adds the alternative trigger
  // id at its end. k41 has a running time in place of the cycle count and no open circuit box; k29
  // puts the normal trigger id in front of k41.
  const std::vector<int> k38 = {kIdOcpDuringCleaning, kIdCount,   kIdCleaningE,   kIdPulseE1,
                                kIdPulseE2,           kIdInitE,   kIdQuietTime,   kIdCleaningTime,
                                kIdPulseT1,           kIdPulseT2, kIdSensitivity, kIdScalesDuringRun};
  std::vector<int> k32B = k38;
  k32B.push_back(kIdExtTriggerStartAlt);
  const std::vector<int> k41 = {kIdCleaningE,    kIdPulseE1, kIdPulseE2, kIdInitE,       kIdQuietTime,      kIdRunTime,
                                kIdCleaningTime, kIdPulseT1, kIdPulseT2, kIdSensitivity, kIdScalesDuringRun};
  std::vector<int> k29 = k41;
  k29.insert(k29.begin(), kIdExtTriggerStart);
  DpaDialog({"CDpa38", 457, kCap, k38, 10, 1, 32, 32, &Decades02(10), nullptr, 0, true});
  // extId must be the very id that was put into the order, or 0 when there is none. With a
  // different value the trigger id would pass on to the switch, which has no case for it, and the
  // check box would be missing. ocpRule is true for the two k38 rows only; k32B has the open
  // circuit box but no rule.
  DpaDialog({"CDpa23", 194, kCap, k38, 10, 10, 32, 32, nullptr, AltList125, 0, true});
  DpaDialog({"CDpa32B", 568, kCap, k32B, 10, 10, 32, 32, &Decades(3, 12), nullptr, kIdExtTriggerStartAlt, false});
  DpaDialog({"CDpa41", 493, "Parameters for Differential Pulse Amperometry", k41, 2, 10, 20, 20, &Decades(3, 9),
             nullptr, 0, false});
  DpaDialog({"CDpa41A", 624, kCap, k41, 2, 10, 20, 20, &Decades(2, 9), nullptr, 0, false});
  DpaDialog({"CDpa29", 195, kCap, k29, 2, 10, 32, 32, &Steps125(3, 23), nullptr, kIdExtTriggerStart, false});
  DpaDialog({"CDpa32", 315, kCap, k29, 3.275, 10, 32, 32, &Decades(3, 12), nullptr, kIdExtTriggerStart, false});
  DpaMulti("CDpa35", 442, "Parameters for Differential Pulse Amperometry", 8, 3.276, 2, 0.03, false);
  DpaMulti("CDpa35A", 689, kCap, 8, 10, 10, 0.01, true);
  DpaMulti("CDpa47", 844, kCap, 4, 10, 10, 0.01, true);
}

// ---- Double differential pulse amperometry ----

void Ddpa(const char* cls, int tmpl, const char* caption, std::vector<int> order, double pot, double timeHi,
          const Entries* list, const Entries& (*choose)(const M&), int extId, bool ocpRules) {
  // Same scheme as DpaDialog, but for two pulse sequences and with separate arguments instead of a
  // row. The first sequence uses the ids of the single form, yet its cleaning values go to
  // m_cleaningE1 and m_cleaningTime1, not to m_cleaningE and m_cleaningTime. Pulses 1 and 2 do
  // share their members with the single form.
  Dlg d(cls, tmpl, caption);
  for (int id : order) {
    if (id == extId) {
      d.Check(id, "&External Trigger Start", &M::m_externalTriggerStart);
      continue;
    }
    switch (id) {
      case kIdOcpDuringCleaning:
        d.Check(kIdOcpDuringCleaning, "Open Circuit during Cleaning", &M::m_openCircuitDuringCleaning1);
        break;
      case kIdOcpDuringCleaning2:
        d.Check(kIdOcpDuringCleaning2, "Open Circuit during Cleaning", &M::m_openCircuitDuringCleaning2);
        break;
      case kIdCount: d.Count(kIdCount, "Number of Cycles", &M::m_numberOfCycles, 10, 100000); break;
      case kIdRunTime: d.Num(kIdRunTime, "&Running Time (sec)", &M::m_runningTime, 1, 100000); break;
      case kIdCleaningE: d.Num(kIdCleaningE, "&Cleaning E1 (V)", &M::m_cleaningE1, -pot, pot); break;
      case kIdPulseE1: d.Num(kIdPulseE1, "Pulse E&1 (V)", &M::m_pulseE1, -pot, pot); break;
      case kIdPulseE2: d.Num(kIdPulseE2, "Pulse E&2 (V)", &M::m_pulseE2, -pot, pot); break;
      case kIdCleaningE2: d.Num(kIdCleaningE2, "Cleanin&g E2 (V)", &M::m_cleaningE2, -pot, pot); break;
      case kIdPulseE3: d.Num(kIdPulseE3, "Pulse E&3 (V)", &M::m_pulseE3, -pot, pot); break;
      case kIdPulseE4: d.Num(kIdPulseE4, "Pulse E&4 (V)", &M::m_pulseE4, -pot, pot); break;
      case kIdInitE: d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot); break;
      case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      // timeHi caps all six durations. The two cleaning times may be 0, whereas the four pulse
      // times start at 0.01 s.
      case kIdCleaningTime: d.Num(kIdCleaningTime, "Cleaning &Time (sec)", &M::m_cleaningTime1, 0, timeHi); break;
      case kIdPulseT1: d.Num(kIdPulseT1, "&Pulse T1 (sec)", &M::m_pulseT1, 0.01, timeHi); break;
      case kIdPulseT2: d.Num(kIdPulseT2, "P&ulse T2 (sec)", &M::m_pulseT2, 0.01, timeHi); break;
      case kIdCleaningTime2: d.Num(kIdCleaningTime2, "Clea&ning Time (sec)", &M::m_cleaningTime2, 0, timeHi); break;
      case kIdPulseT3: d.Num(kIdPulseT3, "Pu&lse T3 (sec)", &M::m_pulseT3, 0.01, timeHi); break;
      case kIdPulseT4: d.Num(kIdPulseT4, "Puls&e T4 (sec)", &M::m_pulseT4, 0.01, timeHi); break;
      case kIdSensitivity:
        if (choose) d.ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, choose);
        else d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *list);
        break;
      case kIdScalesDuringRun: d.List(kIdScalesDuringRun, "Scales &during Run", &M::m_scalesDuringRun, Scales()); break;
    }
  }
  // Decides whether the open circuit boxes are framed with their sequences. k38 and k32B give
  // true: the order has kIdOcpDuringCleaning, and extId is 0 or the alternative id. k41 fails
  // because it lacks the box, k29 and k32 fail on both conditions. Only the first box is looked
  // for, so an order must hold both or neither.
  const bool ocp = extId != kIdExtTriggerStart && Has(order, kIdOcpDuringCleaning);
  d.Box("First DPA",
        ocp ? std::vector<int>{kIdCleaningE, kIdCleaningTime, kIdPulseE1, kIdPulseT1, kIdPulseE2, kIdPulseT2,
                               kIdOcpDuringCleaning}
            : std::vector<int>{kIdCleaningE, kIdCleaningTime, kIdPulseE1, kIdPulseT1, kIdPulseE2, kIdPulseT2});
  d.Box("Second DPA",
        ocp ? std::vector<int>{kIdCleaningE2, kIdCleaningTime2, kIdPulseE3, kIdPulseT3, kIdPulseE4, kIdPulseT4,
                               kIdOcpDuringCleaning2}
            : std::vector<int>{kIdCleaningE2, kIdCleaningTime2, kIdPulseE3, kIdPulseT3, kIdPulseE4, kIdPulseT4});
  // Separate from ocp above: CDdpa32B frames its open circuit boxes but passes false here, so it
  // gets no rule between them and the cleaning potentials.
  if (ocpRules) {
    d.Rule(kIdOcpDuringCleaning, &M::m_openCircuitDuringCleaning1, {kIdCleaningE});
    d.Rule(kIdOcpDuringCleaning2, &M::m_openCircuitDuringCleaning2, {kIdCleaningE2});
  }
  d.Tab({kIdCleaningE,         kIdCleaningTime,       kIdPulseE1,       kIdPulseT1, kIdPulseE2, kIdPulseT2,
         kIdOcpDuringCleaning, kIdCleaningE2,         kIdCleaningTime2, kIdPulseE3, kIdPulseT3, kIdPulseE4,
         kIdPulseT4,           kIdOcpDuringCleaning2, kIdInitE,         kIdCount,   kIdRunTime, kIdQuietTime,
         kIdScalesDuringRun,   kIdSensitivity});
}

void AddDdpa() {
  const std::vector<int> k38 = {kIdOcpDuringCleaning,
                                kIdOcpDuringCleaning2,
                                kIdCount,
                                kIdCleaningE,
                                kIdPulseE1,
                                kIdPulseE2,
                                kIdCleaningE2,
                                kIdPulseE3,
                                kIdPulseE4,
                                kIdInitE,
                                kIdQuietTime,
                                kIdCleaningTime,
                                kIdPulseT1,
                                kIdPulseT2,
                                kIdCleaningTime2,
                                kIdPulseT3,
                                kIdPulseT4,
                                kIdSensitivity,
                                kIdScalesDuringRun};
  std::vector<int> k32B = k38;
  k32B.push_back(kIdExtTriggerStartAlt);
  const std::vector<int> k41 = {kIdCleaningE,   kIdPulseE1,        kIdPulseE2,       kIdCleaningE2, kIdPulseE3,
                                kIdPulseE4,     kIdInitE,          kIdQuietTime,     kIdRunTime,    kIdCleaningTime,
                                kIdPulseT1,     kIdPulseT2,        kIdCleaningTime2, kIdPulseT3,    kIdPulseT4,
                                kIdSensitivity, kIdScalesDuringRun};
  std::vector<int> k29 = k41;
  // Puts the trigger right before the sensitivity list, while k32 below has the same ids with the
  // trigger in front. find runs before the insertion, so its iterator is still valid. Were
  // kIdSensitivity absent, find would return end() and the trigger would come last.
  k29.insert(std::find(k29.begin(), k29.end(), kIdSensitivity), kIdExtTriggerStart);
  std::vector<int> k32 = k41;
  k32.insert(k32.begin(), kIdExtTriggerStart);
  const char* kCap = "Double Differential Pulse Amperometry Parameters";
  // The two numbers after the order are pot and timeHi: CDdpa38 gets potentials up to 10 V either
  // way and durations up to 32 s, CDdpa41 gets 2 V and 20 s.
  Ddpa("CDdpa38", 456, kCap, k38, 10, 32, &Decades02(10), nullptr, 0, true);
  Ddpa("CDdpa23", 191, "Double Differential Pulse Amperometry", k38, 10, 32, nullptr, AltList125, 0, true);
  Ddpa("CDdpa32B", 569, "Double Differential Pulse Amperometry", k32B, 10, 32, &Decades(3, 12), nullptr,
       kIdExtTriggerStartAlt, false);
  Ddpa("CDdpa41", 494, "Parameters for Double Differential Pulse Amperometry", k41, 2, 20, &Decades(3, 9), nullptr, 0,
       false);
  Ddpa("CDdpa41A", 625, kCap, k41, 2.4, 20, &Decades(2, 9), nullptr, 0, false);
  Ddpa("CDdpa29", 192, kCap, k29, 2, 32, &Steps125(3, 23), nullptr, kIdExtTriggerStart, false);
  Ddpa("CDdpa32", 316, kCap, k32, 3.275, 32, &Decades(3, 12), nullptr, kIdExtTriggerStart, false);
}

}  // namespace

// Adds only the dialogs defined up to this point. Square wave, triple pulse and step dialogs have
// entry points of their own, AddSeriesSwvDialogs and AddSeriesTpaStepDialogs, which have to be
// called as well.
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
  // Does the work of DpvField and DpvDialog in one function. Electrode 2 is limited by the same
  // pot as the main electrode, as there is no separate e2pot. list may be null only if choose is
  // set and the order has no kIdE2Sensitivity.
  Dlg d(cls, tmpl, "Square Wave Voltammetry Parameters");
  for (int id : order) {
    switch (id) {
      case kIdAmplitude: d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5); break;
      case kIdFinalE: d.Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -pot, pot); break;
      case kIdInitE: d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot); break;
      case kIdFrequency: d.Num(kIdFrequency, "&Frequency (Hz)", &M::m_frequency, fLo, fHi); break;
      case kIdIncrE: d.Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, incrHi); break;
      case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case kIdSensitivity:
        if (choose) d.ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, choose);
        else d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *list);
        break;
      case kIdE2On: d.Check(kIdE2On, "On", &M::m_e2On); break;
      case kIdE2ScanBox:
        d.Check(kIdE2ScanBox, "Scan", &M::m_e2Scan).Rule(kIdE2ScanBox, &M::m_e2Scan, {kIdE2Potential});
        break;
      case kIdE2Potential: d.Num(kIdE2Potential, "Potential (V)", &M::m_e2Potential, -pot, pot); break;
      case kIdE2Sensitivity: d.List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, *list); break;
    }
  }
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdAmplitude, kIdFrequency, kIdQuietTime, kIdSensitivity});
  if (Has(order, kIdE2Sensitivity)) d.Box("Electrode 2", {kIdE2Potential, kIdE2Sensitivity, kIdE2On, kIdE2ScanBox});
}

// Holds the fields common to SwvMulti and Swv47. The tab list also names kIdSensitivity and
// kIdE1On, which are not added here but have to come from the caller. Swv47 adds kIdE1On only
// after this call, so the tab order cannot depend on the control being there already.
void SwvMain(Dlg& d, double pot, double fLo, double fHi) {
  d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdFrequency, "&Frequency (Hz)", &M::m_frequency, fLo, fHi)
      .Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000);
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdAmplitude, kIdFrequency, kIdQuietTime, kIdSensitivity, kIdE1On});
}

void SwvMulti(const char* cls, int tmpl, const char* caption, double pot, double epot, double fHi, bool indep) {
  Dlg d(cls, tmpl, caption);
  MultiHead(d, 8, false, Decades(3, 9));
  Potentials(d, 8, -epot, epot);
  SwvMain(d, pot, 1, fHi);
  // m_scanMode is passed whatever indep is, unlike in DpvMulti, where a false flag also takes the
  // mode member away. CSwv35 therefore still hands over its scan mode.
  MultiTail(d, 8, false, &M::m_scanMode, indep);
}

void Swv47() {
  // Put together from the smaller helpers instead of MultiHead and MultiTail. Electrodes up to 4
  // get the on, scan, sensitivity and potential controls, while 5 to 8 get only the three check
  // boxes of the loop further down.
  Dlg d("CSwv47", 852, "Square Wave Voltammetry Parameters");
  Ons(d, 2, 4);
  Scans(d, 4, false);
  Sensitivities(d, 1, 4, Decades(3, 9));
  Potentials(d, 4, -10, 10);
  SwvMain(d, 10, 1, 100000);
  d.Check(kIdE1On, "E1 On", &M::m_e1On)
      .Radio(kIdFirstRadio, kSimSeq, &M::m_scanMode)
      .Check(kIdIndependentCell, "Independent Cell", &M::m_independentCell);
  // The tables are indexed by electrode number, not from zero: e = 5 reads slot 5 of each. Id
  // tables and member tables therefore have to keep the same numbering up to slot 8, or a box
  // would edit the setting of another electrode.
  for (int e = 5; e <= 8; ++e)
    d.Check(kAcId[e], "AC Coupling", kAcM[e]).Check(kGainId[e], "Gain 10", kGainM[e]).Check(kOnId[e], "On", kOnM[e]);
  d.Box("Scan Mode", {kIdFirstRadio});
  ElectrodeBoxes(d, 4, true, true);
  ScanRules(d, 4, false);
}

}  // namespace

void AddSeriesSwvDialogs() {
  // The three orders differ in the second electrode: one leaves it out, first mixes it in from the
  // front, and last appends it. first and last hold the same eleven ids. Rows that pass a null
  // list have to use one, since the other two need a list for electrode 2.
  const std::vector<int> one = {kIdAmplitude, kIdFinalE,    kIdInitE,      kIdFrequency,
                                kIdIncrE,     kIdQuietTime, kIdSensitivity};
  const std::vector<int> first = {kIdE2On,      kIdE2ScanBox, kIdAmplitude, kIdE2Potential, kIdFinalE,       kIdInitE,
                                  kIdFrequency, kIdIncrE,     kIdQuietTime, kIdSensitivity, kIdE2Sensitivity};
  std::vector<int> last = one;
  last.insert(last.end(), {kIdE2On, kIdE2ScanBox, kIdE2Potential, kIdE2Sensitivity});
  SwvMulti("CSwv35", 441, "Parameters for Square Wave Voltammetry", 3.276, 2, 250, false);
  SwvMulti("CSwv35A", 687, "Square Wave Voltammetry Parameters", 10, 10, 100000, true);
  Swv47();
  // After pot and incrHi come the lowest and highest frequency: this dialog runs from 0.1 to 10000
  // Hz, CSwv2900 from 1 to 40 Hz.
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

// The ids of the pulse potentials are parameters because TpaMulti uses other ids for the second
// and third than TpaSingle; the members behind them stay the same. The increment may be 0 here,
// while the voltammetry dialogs start it at 0.001 V.
void TpaPulses(Dlg& d, int e1, int e2, int e3, double pot) {
  d.Num(e1, "E (V)", &M::m_potential1E, -pot, pot)
      .Num(e2, "E (V)", &M::m_potential2E, -pot, pot)
      .Num(e3, "E (V)", &M::m_potential3E, -pot, pot)
      .Num(kIdFinalE, "Final E (V)", &M::m_finalE, -pot, pot)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdIncrE, "Incr E (V)", &M::m_incrE, 0, 0.02)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000);
}

// Pulses 1 and 2 may last 0 s, but pulse 3 needs at least 0.01 s.
void TpaDurations(Dlg& d, double hi) {
  d.Num(kIdTpaDuration1, "Duration (s)", &M::m_potential1Duration, 0, hi)
      .Num(kIdTpaDuration2, "Duration (s)", &M::m_potential2Duration, 0, hi)
      .Num(kIdTpaDuration3, "Duration (s)", &M::m_potential3Duration, 0.01, hi);
}

void TpaBoxes(Dlg& d, int e1, int e2, int e3, bool ocp) {
  d.Box("Potential 1",
        ocp ? std::vector<int>{e1, kIdTpaDuration1, kIdTpaOpenCircuit} : std::vector<int>{e1, kIdTpaDuration1})
      .Box("Potential 2", {e2, kIdTpaDuration2})
      .Box("Potential 3", {e3, kIdTpaDuration3, kIdIncrE});
  // TpaMulti and TpaSingle both come through here, so the flag is cleared for each triple pulse
  // dialog. The other builders here do not touch it.
  d.def.okIsDefault = false;
}

void TpaMulti(const char* cls, int tmpl, const char* caption, int full, bool modeIndep) {
  // Slot numbers are electrode numbers. Slots 0 and 1 only fill up the table, as the loops that
  // read it start at electrode 2.
  static const int kTpaOn[9] = {0, 0, 521, 540, 541, 530, 527, 528, 542};
  Dlg d(cls, tmpl, caption);
  // Gives 8 or 4. With full 4, electrodes 5 to 8 must not take their On id from kTpaOn, because
  // they get one from kOn47 further down.
  const int lastOn = full == 8 ? 8 : 4;
  for (int e = 2; e <= lastOn; ++e) d.Check(kTpaOn[e], "On", kOnM[e]);
  Scans(d, full, true);
  Sensitivities(d, 1, full, Decades(3, 9));
  Potentials(d, full, -2, 2);
  d.Count(kIdCount, "Number of Cycles", &M::m_numberOfCycles, 10, 100000);
  TpaPulses(d, kIdTpaE1, kIdTpaMultiE2, kIdTpaMultiE3, 3.276);
  TpaDurations(d, 32);
  d.List(kIdScalesDuringRun, "Scales &during Run", &M::m_scalesDuringRun, Scales3())
      .Check(kIdE1On, "E1 On", &M::m_e1On);
  if (modeIndep) {
    d.Radio(kIdFirstRadio, kSimSeq, &M::m_scanMode)
        .Check(kIdIndependentCell, "Independent Cell", &M::m_independentCell);
    d.Box("Scan Mode", {kIdFirstRadio});
  }
  static const char* kNames[] = {"", "", "Electrode 2", "Electrode 3", "Electrode 4", "Electrode 5",
                                 "Electrode 6", "Electrode 7", "Electrode 8"};
  if (full == 4) {
    // A table of its own, because the same id belongs to another electrode here: 527 is electrode
    // 5 in this table and electrode 6 in kTpaOn. Were both tables used for electrodes 5 to 8, two
    // electrodes would claim one id.
    static const int kOn47[9] = {0, 0, 0, 0, 0, 527, 528, 529, 530};
    for (int e = 5; e <= 8; ++e) {
      d.Check(kAcId[e], "AC Coupling", kAcM[e]).Check(kGainId[e], "Gain 10", kGainM[e]).Check(kOn47[e], "On", kOnM[e]);
      d.Box(kNames[e], {kAcId[e], kGainId[e], kOn47[e]});
    }
  }
  // Runs to full, so for CTpa47 it frames electrodes 2 to 4. Electrodes 5 to 8 already have their
  // boxes from the block above, and none is framed twice.
  for (int e = 2; e <= full; ++e) d.Box(kNames[e], {kPotId[e], kSensId[e], kTpaOn[e], kScanId[e]});
  ScanRules(d, full, true);
  // ocp is false because this function adds no kIdTpaOpenCircuit, which would otherwise be named
  // in the first box.
  TpaBoxes(d, kIdTpaE1, kIdTpaMultiE2, kIdTpaMultiE3, false);
  d.Tab({kIdInitE, kIdFinalE, kIdTpaE1, kIdTpaDuration1, kIdTpaMultiE2, kIdTpaDuration2, kIdTpaMultiE3, kIdTpaDuration3,
         kIdIncrE, kIdCount, kIdQuietTime, kIdScalesDuringRun, kIdSensitivity, kIdE1On});
}

// cycles selects between two sets of controls: with it an open circuit box and a cycle count from
// 10, without it a running time from 10 s. ocpRule may be true only together with cycles, since
// its rule refers to kIdTpaOpenCircuit, which is not added otherwise.
void TpaSingle(const char* cls, int tmpl, const char* caption, bool cycles, int extId, bool ocpRule, double pot,
               double durHi, const Entries* list, const Entries& (*choose)(const M&)) {
  Dlg d(cls, tmpl, caption);
  if (cycles) d.Check(kIdTpaOpenCircuit, "Open Circuit", &M::m_openCircuit);
  // Both trigger ids give the same check box on the same member, but at different places in the
  // order of adding: the normal id near the front, the alternative one after the lists.
  if (extId == kIdExtTriggerStart) d.Check(kIdExtTriggerStart, "&External Trigger Start", &M::m_externalTriggerStart);
  if (cycles) d.Count(kIdCount, "Number of Cycles", &M::m_numberOfCycles, 10, 100000);
  TpaPulses(d, kIdTpaE1, kIdTpaE2, kIdTpaE3, pot);
  if (!cycles) d.Num(kIdRunTime, "Running &Time (sec)", &M::m_runningTime, 10, 100000);
  TpaDurations(d, durHi);
  if (choose) d.ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, choose);
  else d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *list);
  d.List(kIdScalesDuringRun, "Scales &during Run", &M::m_scalesDuringRun, Scales3());
  if (extId == kIdExtTriggerStartAlt)
    d.Check(kIdExtTriggerStartAlt, "&External Trigger Start", &M::m_externalTriggerStart);
  if (ocpRule) d.Rule(kIdTpaOpenCircuit, &M::m_openCircuit, {kIdTpaE1});
  TpaBoxes(d, kIdTpaE1, kIdTpaE2, kIdTpaE3, cycles);
  d.Tab({kIdInitE, kIdFinalE, kIdTpaE1, kIdTpaDuration1, kIdTpaOpenCircuit, kIdTpaE2, kIdTpaDuration2, kIdTpaE3,
         kIdTpaDuration3, kIdIncrE, kIdCount, kIdRunTime, kIdQuietTime, kIdScalesDuringRun, kIdSensitivity});
}

// ---- Multi-potential steps, six and twelve steps ----

constexpr int kStepE12[12] = {1076, 1077, 1080, 1084, 1088, 1092, 1078, 1079, 1083, 1087, 1091, 1096};
// Slot k holds the time field of the step whose potential is in slot k of kStepE12. The ids follow
// no fixed offset, so the two tables have to be kept in step by hand: for step 7, k = 6, the pair
// is 1078 and 1073.
constexpr int kStepT12[12] = {1072, 1075, 1081, 1085, 1089, 1093, 1073, 1082, 1086, 1090, 1094, 1097};
// Ids for StepSingle. They agree with the StepMulti tables for the first six steps and part at
// step 7, which has 1094 and 1096 here. Mixing the sets would reach the wrong control: 1094 is the
// time of step 11 in kStepT12.
constexpr int kStepE12s[12] = {1076, 1077, 1080, 1084, 1088, 1092, 1094, 1097, 1099, 1101, 1103, 1105};
constexpr int kStepT12s[12] = {1072, 1075, 1081, 1085, 1089, 1093, 1096, 1098, 1100, 1102, 1104, 1106};
const char* const kStepNames[12] = {"Step 1", "Step 2", "Step 3", "Step 4",  "Step 5",  "Step 6",
                                    "Step 7", "Step 8", "Step 9", "Step 10", "Step 11", "Step 12"};

// Frames the potential and time of each step together and builds the tab order in the same pairs,
// then appends after. With n = 6 that gives twelve step ids followed by the general fields. n must
// not exceed 12, the length of the name and id tables.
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

// steps and full are independent of each other: CStep35 has 6 steps with full 8, CStep47 has 12
// steps with full 4. steps is bound by the 12 slots of the id tables.
void StepMulti(const char* cls, int tmpl, const char* caption, int full, int steps, double pot, double epot,
               double siLo, bool modeIndep) {
  Dlg d(cls, tmpl, caption);
  // Has to come before the loop that follows. That loop edits fields already stored in d.def, and
  // if it ran first it would find no kIdSensitivity to relabel.
  MultiHead(d, full, true, Decades(3, 9));
  // The first electrode's list has no mnemonic in these templates.
  for (auto& f : d.def.fields)
    if (f.id == kIdSensitivity) f.label = "Sensitivity (A/V)";
  Potentials(d, full, -epot, epot);
  // NumAt ties the control to element k of m_stepE, so the step shown as k + 1 is element k. The
  // potentials are all added before the times, and StepBoxes brings the two back together for
  // frames and tab order.
  for (int k = 0; k < steps; ++k) d.NumAt(kStepE12[k], "Step E (V)", &M::m_stepE, k, -pot, pot);
  for (int k = 0; k < steps; ++k) d.NumAt(kStepT12[k], "Step Time (s)", &M::m_stepTime, k, 0, 10000);
  d.Num(kIdInitE, "Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdQuietTime, "Quiet Time (S)", &M::m_quietTime, 0, 100000)
      .Num(kIdStepSampleInterval, "Step S.I. (s)", &M::m_sampleInterval, siLo, 1)
      .Count(kIdCount, "Number of Cycles", &M::m_numberOfCycles, 1, 10000);
  MultiTail(d, full, true, modeIndep ? &M::m_scanMode : nullptr, modeIndep);
  StepBoxes(d, steps, kStepE12, kStepT12,
            {kIdInitE, kIdCount, kIdStepSampleInterval, kIdQuietTime, kIdSensitivity, kIdE1On});
}

void StepSingle(const char* cls, int tmpl, const char* caption, int steps, double pot, const Entries* list,
                const Entries& (*choose)(const M&), bool e2) {
  Dlg d(cls, tmpl, caption);
  d.Count(kIdCount, "No. of Cycles", &M::m_numberOfCycles, 1, 10000)
      .Num(kIdInitE, "Init E (V)", &M::m_initE, -pot, pot);
  for (int k = 0; k < steps; ++k) d.NumAt(kStepE12s[k], "Step E (V)", &M::m_stepE, k, -pot, pot);
  d.Num(kIdQuietTime, "Quiet Time (S)", &M::m_quietTime, 0, 100000);
  // Only the first step has a lower limit above zero, 0.001 s; later steps may be 0. StepMulti
  // makes no such difference and allows 0 for the first step too.
  for (int k = 0; k < steps; ++k)
    d.NumAt(kStepT12s[k], "Step Time (s)", &M::m_stepTime, k, k == 0 ? 0.001 : 0, 10000);
  d.Num(kIdStepSampleInterval, "Smpl Intv (s)", &M::m_sampleInterval, 0.0001, 1);
  if (choose) d.ListBy(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, choose);
  else d.List(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, *list);
  // Only CStep26A sets e2. The limits of electrode 2 are fixed here at 10 V and Steps125(1, 28),
  // not taken from pot and list, so another dialog with different ranges would need them as
  // parameters.
  if (e2) {
    d.Check(kIdE2On, "On", &M::m_e2On)
        .Num(kIdE2Potential, "Potential (V)", &M::m_e2Potential, -10, 10)
        .List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, Steps125(1, 28))
        .Box("Electrode 2", {kIdE2Potential, kIdE2Sensitivity, kIdE2On});
  }
  StepBoxes(d, steps, kStepE12s, kStepT12s, {kIdInitE, kIdCount, kIdStepSampleInterval, kIdQuietTime, kIdSensitivity});
}

}  // namespace

void AddSeriesTpaStepDialogs() {
  const char* kTpa = "Triple Pulse Amperometry Parameters";
  TpaMulti("CTpa35", 443, "Parameters for Triple Pulse Amperometry", 8, false);
  TpaMulti("CTpa35A", 690, kTpa, 8, true);
  TpaMulti("CTpa47", 853, kTpa, 4, true);
  // The values after the caption are cycles, extId, ocpRule, pot and durHi. This dialog counts
  // cycles, has no trigger box, links the open circuit box to the first potential, and allows 10 V
  // and 32 s. CTpa41 has a running time instead, with 2 V and 20 s.
  TpaSingle("CTpa38", 468, kTpa, true, 0, true, 10, 32, &Decades02(10), nullptr);
  TpaSingle("CTpa23", 217, kTpa, true, 0, true, 10, 32, nullptr, AltList125);
  TpaSingle("CTpa32B", 570, kTpa, true, kIdExtTriggerStartAlt, false, 10, 32, &Decades(3, 12), nullptr);
  TpaSingle("CTpa41", 495, "Parameters for Triple Pulse Amperometry", false, 0, false, 2, 20, &Decades(3, 9), nullptr);
  TpaSingle("CTpa41A", 626, kTpa, false, 0, false, 2.4, 20, &Decades(2, 9), nullptr);
  TpaSingle("CTpa29", 218, kTpa, false, kIdExtTriggerStart, false, 2, 32, &Steps125(3, 23), nullptr);
  TpaSingle("CTpa32", 324, kTpa, false, kIdExtTriggerStart, false, 3.275, 32, &Decades(3, 12), nullptr);

  const char* kMps = "Multi-Potential Steps Parameters";
  // The numbers after the caption are full, steps, pot, epot and siLo. CStep35 thus has 6 steps
  // within 3.276 V, 2 V as the limit passed to Potentials, and a sample interval from 0.002 to 1
  // s.
  StepMulti("CStep35", 445, "Parameters for Multi-Potential Steps", 8, 6, 3.276, 2, 0.002, false);
  StepMulti("CStep35A", 692, kMps, 8, 12, 10, 10, 0.0001, true);
  StepMulti("CStep47", 851, kMps, 4, 12, 10, 10, 0.0001, true);
  StepSingle("CStep41A", 627, kMps, 12, 2.4, &Decades(2, 9), nullptr, false);
  StepSingle("CStep23B", 536, kMps, 12, 10, nullptr, AltList125, false);
  StepSingle("CStep32B", 576, "Multi-Potental Steps Parameters", 12, 10, &Decades(3, 12), nullptr, false);
  // With 6 steps StepSingle reads only the first half of its id tables, the part where they agree
  // with those of StepMulti.
  StepSingle("CStep26A", 509, kMps, 6, 10, &Steps125(1, 34), nullptr, true);
}
