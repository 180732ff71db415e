// Earlier-series chronoamperometry dialogs.
#include <algorithm>

#include "series/seriesbuild.h"

using namespace series;

namespace {

// One row for CaDialog. The rows are filled by position and many neighbours are plain numbers, so
// swapping two of them, such as siHi and pwLo, still compiles.
struct Ca {
  const char* cls;
  int tmpl;
  const char* caption;
  // Also decides which controls exist: an id that is not listed here gets no control.
  std::vector<int> order;  // exchange order by control id
  // Symmetric limits: pot for High, Init and Low E, e2pot for the second electrode's potential.
  double pot, e2pot;
  long stepsHi;
  double siLo, siHi, pwLo;
  const Entries* list;
  // Null means electrode 2 shares list.
  const Entries* list2;    // electrode 2's list where it differs
  // Read only when order holds kIdQcmOn; aux likewise depends on kIdAuxRecording.
  const char* qcm;         // label of kIdQcmOn
  const char* aux;         // label of kIdAuxRecording
};

// Builds a dialog by walking the row's order and adding one control per id, so the same switch
// serves one- and two-electrode dialogs. Ranges and lists come from the row, while labels are
// mostly fixed here.
void CaDialog(const Ca& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  bool step = false;
  for (int id : c.order) {
    // There is no default case: an id the switch doesn't know is skipped silently, and an id
    // listed twice would be added twice.
    switch (id) {
      case kIdCount: d.Count(kIdCount, "&Number of Steps", &M::m_steps, 1, c.stepsHi); break;
      case kIdHighE: d.Num(kIdHighE, "&High E (V)", &M::m_highE, -c.pot, c.pot); break;
      case kIdInitE: d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -c.pot, c.pot); break;
      case kIdLowE: d.Num(kIdLowE, "&Low E (V)", &M::m_lowE, -c.pot, c.pot); break;
      case kIdPulseWidth: d.Num(kIdPulseWidth, "Pulse &Width (sec)", &M::m_pulseWidth, c.pwLo, 1000); break;
      case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case kIdSampleInterval:
        d.Num(kIdSampleInterval, "Sample Inter&val (sec)", &M::m_sampleInterval, c.siLo, c.siHi);
        break;
      case kIdPolarity:
        d.List(kIdPolarity, "Initial Step &Polarity", &M::m_polarity, Fixed({"Negative", "Positive"}));
        break;
      case kIdSensitivity: d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list); break;
      case kIdE2Sensitivity:
        d.List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, c.list2 ? *c.list2 : *c.list);
        break;
      case kIdE2Potential: d.Num(kIdE2Potential, "Potential (V)", &M::m_e2Potential, -c.e2pot, c.e2pot); break;
      case kIdE2On: d.Check(kIdE2On, "On", &M::m_e2On); break;
      // Two control ids stand for the same Step box, and both are bound to m_e2Step. The rule ties
      // kIdE2Potential to that box, so an order with either id should also hold kIdE2Potential.
      case kIdE2StepAlt:
      case kIdE2ScanBox:
        d.Check(id, "Step", &M::m_e2Step).Rule(id, &M::m_e2Step, {kIdE2Potential});
        // Remembered for the Electrode 2 box below, which must include the Step control only if
        // one was added.
        step = true;
        break;
      case kIdQcmOn: d.Check(kIdQcmOn, c.qcm, &M::m_qcmOn); break;
      case kIdAuxRecording: d.Check(kIdAuxRecording, c.aux, &M::m_auxiliarySignalRecording); break;
    }
  }
  // Shared by all rows, so it may name controls that a row lacks. The second electrode's controls
  // are not in it.
  d.Tab({kIdInitE, kIdHighE, kIdLowE, kIdPolarity, kIdCount, kIdPulseWidth, kIdSampleInterval, kIdQuietTime,
         kIdSensitivity, kIdAuxRecording, kIdQcmOn});
  // kIdE2On marks a two-electrode dialog. For k3202 the box holds potential, sensitivity, On and
  // kIdE2ScanBox; for CCa26, which has no Step control, it holds just the first three.
  if (Has(c.order, kIdE2On)) {
    std::vector<int> box = {kIdE2Potential, kIdE2Sensitivity, kIdE2On};
    if (step) box.push_back(Has(c.order, kIdE2ScanBox) ? int{kIdE2ScanBox} : int{kIdE2StepAlt});
    d.Box("Electrode 2", box);
  }
}

// The multichannel counterpart of CaDialog, with a fixed exchange order. Mind the arguments: siLo
// comes before pwLo here but after it in CcMulti of the chronocoulometry dialogs, and as both are
// doubles a mix-up compiles.
void CaMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, long stepsHi,
             double siLo, double pwLo, bool indep, bool gains) {
  Dlg d(cls, tmpl, caption);
  // The bounds don't follow full: CCa47 passes 4 as full, yet Ons still gets 2 and 8.
  Ons(d, 2, 8);
  Scans(d, full, true);
  d.List(kIdPolarity, "Initial Step &Polarity", &M::m_polarity, Fixed({"Negative", "Positive"}));
  Sensitivities(d, 1, full, Decades(3, 9));
  d.Count(kIdCount, "&Number of Steps", &M::m_steps, 1, stepsHi);
  // epot limits the potentials added by this helper, and pot the High, Init and Low E below. CCa35
  // needs both, with 2 V and 3.276 V.
  Potentials(d, full, -epot, epot);
  d.Num(kIdHighE, "&High E (V)", &M::m_highE, -pot, pot)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdLowE, "&Low E (V)", &M::m_lowE, -pot, pot)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdSampleInterval, "Sample Inter&val (sec)", &M::m_sampleInterval, siLo, 50)
      .Num(kIdPulseWidth, "Pulse &Width (sec)", &M::m_pulseWidth, pwLo, 1000)
      .Radio(kIdFirstRadio, kSimSeq, &M::m_stepMode)
      .Check(kIdE1On, "E1 On", &M::m_e1On);
  // kIdIndependentCell stays in the tab list below even when this box is not added, as for CCa35.
  if (indep) d.Check(kIdIndependentCell, "Independent Cell", &M::m_independentCell);
  if (gains) AcGains(d);
  d.Tab({kIdInitE, kIdHighE, kIdLowE, kIdPolarity, kIdCount, kIdPulseWidth, kIdSampleInterval, kIdQuietTime,
         kIdSensitivity, kIdE1On, kIdIndependentCell, kIdFirstRadio});
  d.Box("Step Mode", {kIdFirstRadio});
  // gains is passed on here as well as deciding the AcGains call above, so the two stay in step.
  ElectrodeBoxes(d, full, true, gains);
  // Scans and ScanRules receive the same full and the same true flag; change them together.
  ScanRules(d, full, true);
}

}  // namespace

void AddSeriesCaDialogs() {
  CaMulti("CCa35", 435, "Parameters for Chronoamperometry", 8, 3.276, 2, 32, 0.00002, 0.0002, false, false);
  CaMulti("CCa35A", 683, "Chronoamperometry Parameters", 8, 10, 10, 320, 0.000001, 0.0001, true, false);
  CaMulti("CCa47", 841, "Chronoamperometry Parameters", 4, 10, 10, 320, 0.000001, 0.0001, true, true);

  // The order vectors list the ids in exchange order. Rows that hold the same controls may still
  // need different vectors: ca23 has kPlain's nine ids but swaps polarity and sensitivity.
  const std::vector<int> kPlain = {kIdCount,     kIdHighE,          kIdInitE,    kIdLowE,       kIdPulseWidth,
                                   kIdQuietTime, kIdSampleInterval, kIdPolarity, kIdSensitivity};
  const std::vector<int> kAux = {kIdAuxRecording, kIdCount,     kIdHighE,          kIdInitE,    kIdLowE,
                                 kIdPulseWidth,   kIdQuietTime, kIdSampleInterval, kIdPolarity, kIdSensitivity};
  // kIdE2StepAlt must stay last, because the CCa2902 row drops it with pop_back.
  const std::vector<int> kTwo41 = {kIdE2On,        kIdPolarity,       kIdSensitivity, kIdE2Sensitivity, kIdCount,
                                   kIdE2Potential, kIdHighE,          kIdInitE,       kIdLowE,          kIdPulseWidth,
                                   kIdQuietTime,   kIdSampleInterval, kIdE2StepAlt};
  // Base for three dialogs: CCa3202 uses it as it stands, CCa26B and CCa3202B put the auxiliary
  // recording id in front.
  const std::vector<int> k3202 = {kIdCount,         kIdHighE,          kIdInitE,    kIdLowE,        kIdPulseWidth,
                                  kIdQuietTime,     kIdSampleInterval, kIdPolarity, kIdSensitivity, kIdE2On,
                                  kIdE2Sensitivity, kIdE2Potential,    kIdE2ScanBox};
  const char* kAux005 = "Auxiliary Signal Recording When Sample Interval >= 0.005 s";
  const char* kQcm005 = "QCM On When Sample Interval >= 0.005 s";
  const char* kCaption = "Chronoamperometry Parameters";
  // Scratch order, assigned afresh from a constant vector before it is changed, so edits for one
  // row don't leak into the next.
  std::vector<int> v;

  // Read as a row: 10 V limits for both electrodes, up to 320 steps, sample interval 0.00002 to 10
  // s, pulse width from 0.001 s. The second 10 is unused because kPlain has no electrode 2 ids.
  CaDialog({"CCa38", 453, kCaption, kPlain, 10, 10, 320, 0.00002, 10, 0.001, &Decades02(10), nullptr, "", ""});
  const std::vector<int> ca38A = {kIdPolarity, kIdSensitivity, kIdCount,     kIdHighE,          kIdInitE,
                                  kIdLowE,     kIdPulseWidth,  kIdQuietTime, kIdSampleInterval, kIdAuxRecording};
  CaDialog({"CCa38A", 598, kCaption, ca38A, 10, 10, 320, 0.000005, 10, 0.0001, &Steps125Wide(), nullptr, "",
            "Auxiliary Signal Recording When Sample Inteval >= 0.005 s"});
  CaDialog({"CCa41", 478, kCaption, kPlain, 2, 2, 320, 0.00005, 5, 0.001, &Decades(3, 9), nullptr, "", ""});
  v = kTwo41;
  CaDialog({"CCa4102", 479, "Cheonoamperometry Parameters", v, 2, 2, 320, 0.00005, 5, 0.001, &Decades(3, 9), nullptr,
            "", ""});
  CaDialog({"CCa41A", 605, kCaption, kPlain, 2.4, 2.4, 320, 0.00005, 5, 0.001, &Decades(2, 9), nullptr, "", ""});
  CaDialog({"CCa4102A", 604, kCaption, kTwo41, 2.4, 2.4, 320, 0.0001, 5, 0.001, &Decades(2, 9), nullptr, "", ""});
  const std::vector<int> ca17 = {kIdPolarity, kIdSensitivity, kIdCount,     kIdHighE,          kIdInitE,
                                 kIdLowE,     kIdPulseWidth,  kIdQuietTime, kIdSampleInterval, kIdQcmOn};
  CaDialog({"CCa17", 365, kCaption, ca17, 10, 10, 320, 0.000005, 10, 0.0001, &Steps125(1, 34), nullptr,
            "QCM On When Sample Interval >= 0.001 s", ""});
  const std::vector<int> ca17A = {kIdPolarity,   kIdSensitivity, kIdCount,          kIdHighE, kIdInitE,       kIdLowE,
                                  kIdPulseWidth, kIdQuietTime,   kIdSampleInterval, kIdQcmOn, kIdAuxRecording};
  CaDialog(
      {"CCa17A", 584, kCaption, ca17A, 10, 10, 320, 0.000005, 10, 0.0001, &Steps125(1, 34), nullptr, kQcm005, kAux005});
  const std::vector<int> ca17B = {kIdAuxRecording, kIdCount,       kIdHighE,     kIdInitE,
                                  kIdLowE,         kIdPulseWidth,  kIdQuietTime, kIdSampleInterval,
                                  kIdPolarity,     kIdSensitivity, kIdQcmOn};
  CaDialog(
      {"CCa17B", 776, kCaption, ca17B, 10, 10, 320, 0.000001, 10, 0.0001, &Decades(1, 12), nullptr, kQcm005, kAux005});
  const std::vector<int> ca23 = {kIdCount,     kIdHighE,          kIdInitE,       kIdLowE,    kIdPulseWidth,
                                 kIdQuietTime, kIdSampleInterval, kIdSensitivity, kIdPolarity};
  // At most 2 steps here, while the later CCa23A and CCa23B allow 320.
  CaDialog({"CCa23", 138, kCaption, ca23, 10, 10, 2, 0.000003, 10, 0.0001, &Steps125(1, 34), nullptr, "", ""});
  CaDialog({"CCa23A", 333, kCaption, kAux, 10, 10, 320, 0.000002, 10, 0.0001, &Steps125(1, 34), nullptr, "",
            "Auxiliary Signal Recording When Sample Interval >= 0.01 s"});
  CaDialog({"CCa23B", 526, kCaption, kAux, 10, 10, 320, 0.0000004, 10, 0.0001, &Steps125(1, 34), nullptr, "", kAux005});
  const std::vector<int> ca26 = {kIdCount, kIdE2Potential, kIdHighE,       kIdInitE,
                                 kIdLowE,  kIdPulseWidth,  kIdQuietTime,   kIdSampleInterval,
                                 kIdE2On,  kIdPolarity,    kIdSensitivity, kIdE2Sensitivity};
  // One of the two rows with a list2, so electrode 2 offers a different sensitivity list from
  // electrode 1; the other is CCa26A.
  CaDialog({"CCa26", 182, kCaption, ca26, 10, 10, 2, 0.000003, 10, 0.0001, &Decades(1, 12), &Decades(1, 7), "", ""});
  const std::vector<int> ca26A = {kIdAuxRecording, kIdE2On,        kIdCount,        kIdE2Potential, kIdHighE,
                                  kIdInitE,        kIdLowE,        kIdPulseWidth,   kIdQuietTime,   kIdSampleInterval,
                                  kIdPolarity,     kIdSensitivity, kIdE2Sensitivity};
  CaDialog({"CCa26A", 349, kCaption, ca26A, 10, 10, 320, 0.000002, 10, 0.0001, &Steps125(1, 34), &Steps125(1, 28), "",
            "Auxiliary Signal Recording if Sample Interval >= 0.01 s"});
  v = k3202;
  // The insertion puts auxiliary recording first in the exchange order and turns the 13 ids of
  // k3202 into 14.
  v.insert(v.begin(), kIdAuxRecording);
  CaDialog({"CCa26B", 527, kCaption, v, 10, 10, 320, 0.0000004, 10, 0.0001, &Steps125(1, 34), nullptr, "", kAux005});
  CaDialog({"CCa29", 183, kCaption, kPlain, 2, 2, 2, 0.005, 10, 0.1, &Steps125(3, 23), nullptr, "", ""});
  v = kTwo41;
  // Removes kIdE2StepAlt, so CCa2902 has a second electrode with no Step box and no rule on its
  // potential.
  v.pop_back();
  CaDialog({"CCa2902", 370, kCaption, v, 2, 2, 2, 0.005, 10, 0.1, &Steps125(3, 23), nullptr, "", ""});
  CaDialog({"CCa32", 299, kCaption, kPlain, 3.275, 3.275, 320, 0.005, 10, 0.1, &Decades(3, 12), nullptr, "", ""});
  CaDialog({"CCa3202", 502, "Parameters for Chronoamperometry", k3202, 3.275, 3.275, 320, 0.005, 10, 0.1,
            &Decades(3, 12), nullptr, "", ""});
  CaDialog({"CCa3200B", 556, kCaption, kAux, 10, 10, 320, 0.00002, 10, 0.001, &Decades(3, 12), nullptr, "", kAux005});
  // v still holds the shortened kTwo41 at this point, so it has to be reloaded before the
  // insertion.
  v = k3202;
  v.insert(v.begin(), kIdAuxRecording);
  CaDialog({"CCa3202B", 557, kCaption, v, 10, 10, 320, 0.00002, 10, 0.001, &Decades(3, 12), nullptr, "", kAux005});
}
