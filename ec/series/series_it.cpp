// Earlier-series amperometric i-t dialogs: one, two and eight electrodes, and the real-time filter dialogs.
#include <algorithm>

#include "series/seriesbuild.h"

using namespace series;

namespace {

// Selects the label and the field behind the kIdRunTime edit: m_runTime, m_runningTime or
// m_samplingTime. The id is the same for all three, so a wrong value here would store the time in
// a field the technique does not use for it.
enum class Time { Run, Running, Sampling };

// Filled by position in the calls below, so a new member must go at the end or each call has to
// change. The last three have defaults and may be left out, but a later one can be given only if
// those before it are given too.
struct It {
  const char* cls;
  int tmpl;
  // Serves both as the set of controls and as the order in which they are added: ItDialog creates
  // nothing for an id that is missing here.
  std::vector<int> order;
  // pot is one magnitude for two edits, giving -pot to pot for the initial potential and for the
  // potential of electrode 2. The other limits are in seconds.
  double pot, siLo, siHi, timeLo, timeHi;
  Time time;
  // With nullptr the sensitivity lists come from DecadesByKind instead of a fixed list. The struct
  // holds only the address, so the list must outlive the ItDialog call.
  const Entries* list;
  const Entries* list2;    // electrode 2 where it differs
  const char* aux = "";
  const char* qcm = "";
  const char* caption = "Amperometric i-t Curve Parameters";
};

// The cutoff of a filter row is used by the windowed filters only ("Blackman", "Hamming").
void ApplyFilterRule(CTechniqueDialog& dlg) {
  // The test relies on the order of the filter lists in ItDialog: 0 "None", 1 "Moving Avg", 2
  // "Blackman", 3 "Hamming". Type 1 gives 1 > 1, false, so the cutoff is disabled; type 2 enables
  // it. Inserting a filter before "Blackman" would shift this limit.
  dlg.Enable(kIdFilter1Cutoff, dlg.m_filter1Type > 1);
  dlg.Enable(kIdFilter2Cutoff, dlg.m_filter2Type > 1);
}

// A new filter type: every field is read back first; a refused field leaves the cutoff as it was.
void OnFilterType(CTechniqueDialog& dlg) {
  // ApplyFilterRule looks at the members and not at the lists, so the new selection has to reach
  // m_filter1Type and m_filter2Type first. Without this step the rule would act on the previous
  // type.
  if (!dlg.UpdateData(true)) return;
  ApplyFilterRule(dlg);
}

// Walks c.order and adds one control per id. The steps after the loop, which set the tab order,
// the group boxes and the start-up rule, look only at the ids and do not depend on their sequence
// in c.order.
void ItDialog(const It& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) {
    switch (id) {
      case kIdInitE: d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -c.pot, c.pot); break;
      case kIdSampleInterval:
        d.Num(kIdSampleInterval, "S&ample Interval (sec)", &M::m_sampleInterval, c.siLo, c.siHi);
        break;
      case kIdRunTime:
        // One edit id serves three fields; c.time picks which one, with the same limits in each
        // case.
        if (c.time == Time::Run) d.Num(kIdRunTime, "Run &Time (sec)", &M::m_runTime, c.timeLo, c.timeHi);
        else if (c.time == Time::Running)
          d.Num(kIdRunTime, "Running &Time (sec)", &M::m_runningTime, c.timeLo, c.timeHi);
        else d.Num(kIdRunTime, "Sampling &Time (sec)", &M::m_samplingTime, c.timeLo, c.timeHi);
        break;
      case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case kIdScalesDuringRun:
        d.List(kIdScalesDuringRun, "Scales &during Run", &M::m_scalesDuringRun, Fixed({"1", "2", "3"}));
        break;
      case kIdSensitivity:
        // A fixed list is used when one is given; otherwise ListBy is handed the function
        // DecadesByKind, which makes the choice.
        if (c.list) d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list);
        else d.ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, DecadesByKind);
        break;
      case kIdE2Sensitivity:
        // Electrode 2 uses list2 if there is one and else shares the list of electrode 1. list2 is
        // looked at only when list is set, so giving list2 alone has no effect.
        if (c.list) d.List(kIdE2Sensitivity, "Se&nsitivity (A/V)", &M::m_e2Sensitivity, c.list2 ? *c.list2 : *c.list);
        else d.ListBy(kIdE2Sensitivity, "Se&nsitivity (A/V)", &M::m_e2Sensitivity, DecadesByKind);
        break;
      case kIdE2Potential: d.Num(kIdE2Potential, "&Potential (V)", &M::m_e2Potential, -c.pot, c.pot); break;
      case kIdE2On: d.Check(kIdE2On, "E2 On", &M::m_e2On); break;
      case kIdI2On: d.Check(kIdI2On, "i2 On", &M::m_i2On); break;
      case kIdAuxRecording: d.Check(kIdAuxRecording, c.aux, &M::m_auxiliarySignalRecording); break;
      case kIdHighResolutionAdc:
        d.Check(kIdHighResolutionAdc, "High Resolution ADC if SI >= 0.002s", &M::m_highResolutionAdc);
        break;
      case kIdQcmOn: d.Check(kIdQcmOn, c.qcm, &M::m_qcmOn); break;
      case kIdExtTriggerStart:
        d.Check(kIdExtTriggerStart, "&External Trigger Start", &M::m_externalTriggerStart);
        break;
      case kIdFilter1Type:
        // Both filter rows share the handler, and it refreshes both cutoffs, so it need not know
        // which list changed. Keep the entries in the same order in the two rows, because
        // ApplyFilterRule tests them by position.
        d.List(kIdFilter1Type, "1st Filter", &M::m_filter1Type, Fixed({"None", "Moving Avg", "Blackman", "Hamming"}))
            .OnSelChange(kIdFilter1Type, OnFilterType);
        break;
      case kIdFilter2Type:
        d.List(kIdFilter2Type, "2nd Filter", &M::m_filter2Type, Fixed({"None", "Moving Avg", "Blackman", "Hamming"}))
            .OnSelChange(kIdFilter2Type, OnFilterType);
        break;
      case kIdFilter1Points: d.Count(kIdFilter1Points, "Points", &M::m_filter1Points, 3, 49); break;
      case kIdFilter2Points: d.Count(kIdFilter2Points, "Points", &M::m_filter2Points, 3, 49); break;
      case kIdFilter1Cutoff: d.Num(kIdFilter1Cutoff, "Cutoff Freq (Hz)", &M::m_filter1CutoffFreq, 0.0001, 10000); break;
      case kIdFilter2Cutoff: d.Num(kIdFilter2Cutoff, "Cutoff Freq (Hz)", &M::m_filter2CutoffFreq, 0.0001, 10000); break;
    }
  }
  // One tab order for the whole family, independent of c.order. It also names ids that a given
  // dialog does not have; CIt23, for example, has no electrode 2 and no filters.
  d.Tab({kIdInitE,         kIdSampleInterval, kIdRunTime,           kIdQuietTime,   kIdScalesDuringRun,
         kIdSensitivity,   kIdE2Potential,    kIdE2Sensitivity,     kIdE2On,        kIdI2On,
         kIdFilter1Type,   kIdFilter1Cutoff,  kIdFilter1Points,     kIdFilter2Type, kIdFilter2Cutoff,
         kIdFilter2Points, kIdAuxRecording,   kIdHighResolutionAdc, kIdQcmOn,       kIdExtTriggerStart});
  // The sensitivity of electrode 2 stands for the whole group: a dialog that lists it must also
  // list the potential and the two check boxes, as each two-electrode list below does.
  if (Has(c.order, kIdE2Sensitivity)) d.Box("Electrode 2", {kIdE2Potential, kIdE2Sensitivity, kIdE2On, kIdI2On});
  if (Has(c.order, kIdFilter1Type)) {
    d.Box("Real-Time Filter",
          {kIdFilter1Type, kIdFilter1Cutoff, kIdFilter1Points, kIdFilter2Type, kIdFilter2Cutoff, kIdFilter2Points});
    // Sets the cutoffs for the stored filter types as the dialog opens; OnFilterType only reacts
    // to later changes. It is installed only when the filter rows exist, since it addresses their
    // controls.
    d.def.onInit = ApplyFilterRule;
  }
}

// Stands apart from ItDialog because the kIdInitE edit is bound to m_chargeDischargeE here, with
// its own label, and there is no quiet time or sensitivity.
void It53() {
  Dlg d("CIt53", 803, "Potentiostatic Charge-Discharge Parameters");
  d.Num(kIdInitE, "&Charge-Discharge E (V)", &M::m_chargeDischargeE, -5, 5)
      .Num(kIdRunTime, "Run &Time (sec)", &M::m_runTime, 1, 10000000)
      .Num(kIdSampleInterval, "S&ample Interval (sec)", &M::m_sampleInterval, 0.2, 50)
      .Tab({kIdInitE, kIdSampleInterval, kIdRunTime});
}

// full is the number of electrodes with their own sensitivity and potential: 8 for CIt35 and
// CIt35A, 4 for CIt47. pot limits the initial potential and epot the potentials of the electrodes;
// in CIt35 these are 3.276 and 2.
void ItMulti(const char* cls, int tmpl, int full, double pot, double epot, double siLo, double stLo, bool modeIndep) {
  Dlg d(cls, tmpl, "Amperometric i-t Curve Parameters");
  Ons(d, 2, 8);
  d.List(kIdScalesDuringRun, "Scales &during Run", &M::m_scalesDuringRun, Fixed({"1", "2", "3"}));
  Sensitivities(d, 1, full, Decades(3, 9), "&Sensitivity (A/V)", false);
  Potentials(d, full, -epot, epot);
  d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdSampleInterval, "S&ample Interval (sec)", &M::m_sampleInterval, siLo, 100)
      .Num(kIdRunTime, "Sampling &Time (sec)", &M::m_samplingTime, stLo, 10000000);
  // No Scan boxes here: electrodes keep their potentials.
  d.Check(kIdE1On, "E1 On", &M::m_e1On);
  if (modeIndep)
    d.Radio(kIdFirstRadio, kSimSeq, &M::m_scanMode)
        .Check(kIdIndependentCell, "Independent Cell", &M::m_independentCell);
  // Applies to CIt47 alone, which has full 4. The last argument of ElectrodeBoxes below repeats
  // this condition, so change the two together.
  if (full < 8) AcGains(d);
  if (modeIndep) d.Box("Scan Mode", {kIdFirstRadio});
  ElectrodeBoxes(d, full, false, full < 8);
  d.Tab({kIdInitE, kIdSampleInterval, kIdRunTime, kIdQuietTime, kIdScalesDuringRun, kIdSensitivity, kIdE1On,
         kIdIndependentCell, kIdFirstRadio});
}

}  // namespace

void AddSeriesItDialogs() {
  // The list makers return references, which is what allows &Decades(1, 12) and the like in the
  // calls below; the address of a temporary would not compile. It::list then points at the list
  // itself.
  const auto& s125 = Steps125(1, 34);
  const Time R = Time::Run, N = Time::Running, S = Time::Sampling;
  // Shared only by the dialogs with exactly this wording. Others say ">=" or give another interval
  // and pass their own text, so they cannot be folded into this one.
  const char* aux005 = "Auxiliary Signal Recording When SI > 0.005 s";
  // One working electrode.
  const std::vector<int> it17 = {kIdSensitivity,    kIdScalesDuringRun, kIdInitE, kIdQuietTime,
                                 kIdSampleInterval, kIdRunTime,         kIdQcmOn};
  // Read by position: template 364, potentials from -10 to 10 V, sample interval 0.000005 to 50 s,
  // time 0.001 to 500000 s kept in m_runTime, the 1-2-5 list and no second list. The empty string
  // fills the place of the auxiliary label, which this dialog does not show, so that the QCM label
  // can follow.
  ItDialog({"CIt17", 364, it17, 10, 0.000005, 50, 0.001, 500000, R, &s125, nullptr, "", "QCM On When SI >= 0.001 s"});
  const std::vector<int> it17A = {kIdSensitivity,  kIdScalesDuringRun,   kIdInitE,
                                  kIdQuietTime,    kIdSampleInterval,    kIdRunTime,
                                  kIdAuxRecording, kIdHighResolutionAdc, kIdQcmOn};
  ItDialog(
      {"CIt17A", 585, it17A, 10, 0.000005, 50, 0.001, 500000, R, &s125, nullptr, aux005, "QCM On When SI >= 0.005 s"});
  const std::vector<int> it17B = {kIdInitE,        kIdQuietTime,   kIdRunTime,         kIdSampleInterval,
                                  kIdAuxRecording, kIdSensitivity, kIdScalesDuringRun, kIdQcmOn};
  // Gives all members, because the caption comes last and differs here from the default.
  ItDialog({"CIt17B", 775, it17B, 10, 0.000001, 50, 0.001, 500000, R, &Decades(1, 12), nullptr,
            "Auxiliary Signal Recording When SI >= 0.005 s", "QCM On When SI >= 0.005 s", "Amperometric i-t Curve"});
  const std::vector<int> it23 = {kIdInitE, kIdQuietTime, kIdSampleInterval, kIdRunTime, kIdSensitivity};
  // Stops after list2. The default empty labels do no harm, since it23 has neither an auxiliary
  // nor a QCM check box.
  ItDialog({"CIt23", 253, it23, 10, 0.000003, 50, 0.001, 500000, R, &s125, nullptr});
  const std::vector<int> it23A = {kIdInitE,        kIdQuietTime,   kIdRunTime,        kIdSampleInterval,
                                  kIdAuxRecording, kIdSensitivity, kIdScalesDuringRun};
  ItDialog({"CIt23A", 335, it23A, 10, 0.000002, 50, 0.001, 500000, R, &s125, nullptr,
            "Auxiliary Signal Recording When SI > 0.01 s"});
  const std::vector<int> it23B = {kIdInitE,        kIdQuietTime,   kIdRunTime,         kIdSampleInterval,
                                  kIdAuxRecording, kIdSensitivity, kIdScalesDuringRun, kIdHighResolutionAdc};
  ItDialog({"CIt23B", 519, it23B, 10, 0.0000004, 50, 0.001, 500000, R, &s125, nullptr, aux005});
  const std::vector<int> it38 = {kIdInitE,          kIdQuietTime,   kIdRunTime,
                                 kIdSampleInterval, kIdSensitivity, kIdScalesDuringRun};
  ItDialog({"CIt38", 460, it38, 10, 0.00002, 50, 0.001, 500000, R, &Decades02(10), nullptr});
  const std::vector<int> it38A = {kIdSensitivity,    kIdScalesDuringRun, kIdInitE,       kIdQuietTime,
                                  kIdSampleInterval, kIdRunTime,         kIdAuxRecording};
  ItDialog({"CIt38A", 599, it38A, 10, 0.000005, 50, 0.001, 500000, R, &Steps125Wide(), nullptr, aux005});
  const std::vector<int> it41 = {kIdInitE,   kIdQuietTime,   kIdSampleInterval,
                                 kIdRunTime, kIdSensitivity, kIdScalesDuringRun};
  // N sends the time to m_runningTime, with limits of 0.01 to 10000000 s.
  ItDialog({"CIt41", 484, it41, 2, 0.00005, 10, 0.01, 10000000, N, &Decades(3, 9), nullptr});
  const std::vector<int> it41A = {kIdInitE,   kIdQuietTime,   kIdSampleInterval,
                                  kIdRunTime, kIdSensitivity, kIdScalesDuringRun};
  ItDialog({"CIt41A", 620, it41A, 2.4, 0.00005, 10, 0.01, 10000000, N, &Decades(2, 10), nullptr});
  const std::vector<int> it2900 = {kIdExtTriggerStart, kIdInitE,       kIdQuietTime,      kIdSampleInterval,
                                   kIdRunTime,         kIdSensitivity, kIdScalesDuringRun};
  // The time starts at 20 s here, against 0.01 s for CIt41, and the sample interval runs from
  // 0.0025 to 100 s.
  ItDialog({"CIt2900", 202, it2900, 2, 0.0025, 100, 20, 10000000, N, &Steps125(3, 23), nullptr});
  const std::vector<int> it3200 = {kIdExtTriggerStart, kIdInitE,       kIdQuietTime,      kIdSampleInterval,
                                   kIdRunTime,         kIdSensitivity, kIdScalesDuringRun};
  ItDialog({"CIt3200", 313, it3200, 3.275, 0.0025, 100, 20, 10000000, N, &Decades(3, 12), nullptr});
  const std::vector<int> it3200B = {kIdInitE,        kIdQuietTime,   kIdRunTime,         kIdSampleInterval,
                                    kIdAuxRecording, kIdSensitivity, kIdScalesDuringRun, kIdExtTriggerStart};
  ItDialog({"CIt3200B", 566, it3200B, 10, 0.00002, 50, 0.001, 500000, R, &Decades(3, 12), nullptr, aux005});
  It53();
  // A second working electrode; the real-time filter dialogs.
  const std::vector<int> it26 = {kIdE2On,           kIdI2On,    kIdE2Potential, kIdInitE,        kIdQuietTime,
                                 kIdSampleInterval, kIdRunTime, kIdSensitivity, kIdE2Sensitivity};
  // The case list2 exists for: electrode 1 gets Decades(1, 12), electrode 2 the shorter Decades(1,
  // 7).
  ItDialog({"CIt26", 201, it26, 10, 0.000003, 100, 0.001, 500000, R, &Decades(1, 12), &Decades(1, 7)});
  const std::vector<int> it26A = {kIdAuxRecording,   kIdE2On,        kIdI2On,           kIdSensitivity,
                                  kIdE2Sensitivity,  kIdE2Potential, kIdInitE,          kIdQuietTime,
                                  kIdSampleInterval, kIdRunTime,     kIdScalesDuringRun};
  ItDialog({"CIt26A", 350, it26A, 10, 0.000002, 100, 0.001, 500000, R, &s125, &Steps125(1, 28),
            "Auxiliary Signal Recording if Sample Interval >= 0.01 s"});
  const std::vector<int> it26B = {kIdInitE,        kIdQuietTime,   kIdRunTime,         kIdSampleInterval,
                                  kIdAuxRecording, kIdSensitivity, kIdScalesDuringRun, kIdHighResolutionAdc,
                                  kIdE2On,         kIdI2On,        kIdE2Sensitivity,   kIdE2Potential};
  // With list2 at nullptr, electrode 2 offers the same 1-2-5 list as electrode 1.
  ItDialog({"CIt26B", 528, it26B, 10, 0.0000004, 50, 0.001, 500000, R, &s125, nullptr, aux005});
  const std::vector<int> k4102 = {kIdE2On,           kIdI2On,    kIdE2Potential, kIdInitE,         kIdQuietTime,
                                  kIdSampleInterval, kIdRunTime, kIdSensitivity, kIdE2Sensitivity, kIdScalesDuringRun};
  // Two dialogs use the k4102 order; they differ in template, potential limit and sensitivity
  // list. S stores the time in m_samplingTime.
  ItDialog({"CIt4102", 485, k4102, 2, 0.00005, 10, 0.01, 10000000, S, &Decades(3, 9), nullptr});
  ItDialog({"CIt4102A", 621, k4102, 2.4, 0.00005, 10, 0.01, 10000000, S, &Decades(2, 9), nullptr});
  const std::vector<int> k2902 = {kIdE2On,        kIdI2On,          kIdExtTriggerStart, kIdE2Potential,
                                  kIdInitE,       kIdQuietTime,     kIdSampleInterval,  kIdRunTime,
                                  kIdSensitivity, kIdE2Sensitivity, kIdScalesDuringRun};
  ItDialog({"CIt2902", 203, k2902, 2, 0.0025, 100, 20, 10000000, S, &Steps125(3, 23), nullptr});
  ItDialog({"CIt3202", 314, k2902, 3.275, 0.0025, 100, 20, 10000000, S, &Decades(3, 12), nullptr});
  const std::vector<int> it3202B = {kIdInitE,        kIdQuietTime,     kIdRunTime,         kIdSampleInterval,
                                    kIdAuxRecording, kIdSensitivity,   kIdScalesDuringRun, kIdE2On,
                                    kIdI2On,         kIdE2Sensitivity, kIdE2Potential,     kIdExtTriggerStart};
  ItDialog({"CIt3202B", 567, it3202B, 10, 0.00002, 50, 0.001, 500000, R, &Decades(3, 12), nullptr, aux005});
  // Appended below to both filter dialogs. Having kIdFilter1Type in the order is what makes
  // ItDialog add the "Real-Time Filter" box and install ApplyFilterRule.
  const std::vector<int> kFilters = {kIdFilter1Type,   kIdFilter2Type,   kIdFilter1Points,
                                     kIdFilter2Points, kIdFilter1Cutoff, kIdFilter2Cutoff};
  // Not const, unlike the other orders, because the filter ids are still to be added; that must
  // happen before the ItDialog call reads it.
  std::vector<int> k29C = {kIdInitE,        kIdQuietTime,   kIdRunTime,        kIdSampleInterval,
                           kIdAuxRecording, kIdSensitivity, kIdScalesDuringRun};
  std::vector<int> k292C = {kIdInitE,        kIdQuietTime,     kIdRunTime,         kIdSampleInterval,
                            kIdAuxRecording, kIdSensitivity,   kIdScalesDuringRun, kIdE2On,
                            kIdI2On,         kIdE2Sensitivity, kIdE2Potential};
  k29C.insert(k29C.end(), kFilters.begin(), kFilters.end());
  k292C.insert(k292C.end(), kFilters.begin(), kFilters.end());
  // Both list pointers are nullptr, so the sensitivity list comes from DecadesByKind.
  ItDialog({"CIT29C", 794, k29C, 10, 0.000001, 50, 0.001, 500000, R, nullptr, nullptr,
            "Auxiliary Signal Recording When SI >= 0.005 s"});
  ItDialog({"CIT292C", 795, k292C, 10, 0.000001, 50, 0.001, 500000, R, nullptr, nullptr, aux005});
  // Eight electrodes.
  ItMulti("CIt35", 427, 8, 3.276, 2, 0.0002, 10, false);
  // The two electrode dialogs from here on pass true, which adds the scan mode pair and the
  // "Independent Cell" box that CIt35 lacks.
  ItMulti("CIt35A", 688, 8, 10, 10, 0.000001, 0.002, true);
  ItMulti("CIt47", 839, 4, 10, 10, 0.000001, 0.002, true);
}
