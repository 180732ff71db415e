// Earlier-series dialogs of open circuit potential - time and potentiometric stripping analysis.
#include "series/seriesbuild.h"

using namespace series;

namespace {

void Ocpt(const char* cls, int tmpl, const char* caption, bool interval, double pot, double siLo, double siHi,
          double runLo, bool qcm, bool electrodes) {
  Dlg d(cls, tmpl, caption);
  // Without a sample interval the run time is added first; with one, both edits follow the
  // potential limits. Exactly one of the two branches adds the run time, so the id is never used
  // twice.
  if (!interval) d.Num(kIdRunTime, "Run &Time (sec)", &M::m_runTime, runLo, 500000);
  d.Num(kIdHighE, "&High E Limit (V)", &M::m_highE, -pot, pot).Num(kIdLowE, "&Low E Limit (V)", &M::m_lowE, -pot, pot);
  // siLo and siHi are read only here, so callers with interval false may pass 0 for both.
  if (interval) {
    d.Num(kIdSampleInterval, "S&ample Interval (sec)", &M::m_sampleInterval, siLo, siHi)
        .Num(kIdRunTime, "Run &Time (sec)", &M::m_runTime, runLo, 500000);
  }
  if (qcm) d.Check(kIdQcmOn, "QCM On When SI >= 0.005 s", &M::m_qcmOn);
  if (electrodes) {
    // The id and field tables are indexed by electrode number, while kNames starts at 0: electrode
    // 5 takes kAcId[5] but kNames[0].
    for (int e = 5; e <= 8; ++e) {
      d.Check(kAcId[e], "AC Coupling", kAcM[e]).Check(kGainId[e], "Gain 10", kGainM[e]).Check(kOnId[e], "On", kOnM[e]);
      static const char* kNames[] = {"Electrode 5", "Electrode 6", "Electrode 7", "Electrode 8"};
      d.Box(kNames[e - 5], {kAcId[e], kGainId[e], kOnId[e]});
    }
    d.Check(kIdE1On, "E1 On", &M::m_e1On);
  }
  // One order for all variants, including ids that some do not have: COcpt23 gets neither a sample
  // interval nor "E1 On" from this function.
  d.Tab({kIdRunTime, kIdSampleInterval, kIdHighE, kIdLowE, kIdE1On, 1701, 1697, 526, 1702, 1698, 527, 1703, 1699, 528,
         1704, 1700, 530, kIdQcmOn});
}

// order decides which edits exist and in what sequence they are added. A limit or label whose id
// is not in order is never used, so the calls below fill those places with 0 or the common text.
void Psa(const char* cls, int tmpl, const char* caption, std::vector<int> order, double pot, double currentHi,
         double siLo, double siHi, const char* currentLabel, const char* intervalLabel) {
  Dlg d(cls, tmpl, caption);
  for (int id : order) {
    switch (id) {
      case kIdStrippingCurrent: d.Num(kIdStrippingCurrent, currentLabel, &M::m_strippingCurrent, 0, currentHi); break;
      case kIdDepositionE: d.Num(kIdDepositionE, "Deposition &E (V)", &M::m_depositionE, -pot, pot); break;
      case kIdDepositionTime:
        d.Num(kIdDepositionTime, "Deposition &Time (sec)", &M::m_depositionTime, 0, 100000);
        break;
      case kIdFinalE: d.Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -pot, pot); break;
      case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case kIdSampleInterval: d.Num(kIdSampleInterval, intervalLabel, &M::m_sampleInterval, siLo, siHi); break;
    }
  }
  d.Tab({kIdDepositionE, kIdDepositionTime, kIdFinalE, kIdStrippingCurrent, kIdSampleInterval, kIdQuietTime});
}

}  // namespace

void AddSeriesMiscDialogs() {
  const char* kOcp = "Open Circuit Potential - Time Parameters";
  const char* kOcpFor = "Parameters for Open Circuit Potential - Time";
  // The two zeros stand in the places of the sample interval limits, which are not read because
  // interval is false. The run time starts at 0.1 s.
  Ocpt("COcpt23", 341, kOcp, false, 10, 0, 0, 0.1, false, false);
  Ocpt("COcpt23a", 446, kOcpFor, true, 10, 0.0025, 50, 1, false, false);
  Ocpt("COcpt38", 463, kOcp, true, 10, 0.002, 50, 1, false, false);
  Ocpt("COcpt41", 496, kOcpFor, true, 2.4, 0.0001, 10, 1, false, false);
  // The one call with electrodes true, which adds the boxes for electrodes 5 to 8 and "E1 On".
  Ocpt("COcpt47", 849, kOcp, true, 10, 0.000001, 50, 0.001, false, true);
  Ocpt("COcpt53", 856, "Open Circuit Potential Parameters", true, 5, 0.2, 20, 10, false, false);
  // This dialog and the next pass qcm as true and so get the QCM check box.
  Ocpt("COcpt17A", 759, "Parameters for Open Circuit Potential vs Time", true, 10, 0.0025, 50, 1, true, false);
  Ocpt("COcpt17b", 833, kOcp, true, 10, 0.000001, 50, 0.001, true, false);

  const char* kPsa = "Potentiometric Stripping Analysis Parameters";
  const char* kCur = "Stripping &Current (A)";
  const char* kSi = "Sample Interval (S)";
  Psa("CPsa38", 472, kPsa,
      {kIdStrippingCurrent, kIdDepositionE, kIdDepositionTime, kIdFinalE, kIdQuietTime, kIdSampleInterval}, 10, 2,
      0.002, 1, kCur, kSi);
  // No sample interval in the list, so its limits of 0 and 0 are only fillers.
  Psa("CPsa23", 225, kPsa, {kIdStrippingCurrent, kIdDepositionE, kIdDepositionTime, kIdFinalE, kIdQuietTime}, 10, 2, 0,
      0, kCur, kSi);
  // Neither stripping current nor sample interval is listed; currentHi and both interval limits
  // are fillers.
  Psa("CPsa26", 210, kPsa, {kIdDepositionE, kIdDepositionTime, kIdFinalE, kIdQuietTime}, 10, 0, 0, 0, kCur, kSi);
  Psa("CPsa29", 211, "Potentiometric Stripping Analysis",
      {kIdDepositionE, kIdDepositionTime, kIdFinalE, kIdQuietTime, kIdSampleInterval}, 2, 0, 0.002, 0.1, kCur, kSi);
  Psa("CPsa32", 321, kPsa, {kIdDepositionE, kIdDepositionTime, kIdFinalE, kIdQuietTime, kIdSampleInterval}, 3.275, 0,
      0.002, 0.1, kCur, kSi);
  // The stripping current goes up to 0.003 A here, against 2 A in CPsa38, and its label has no
  // access key.
  Psa("CPsa32A", 419, "Potentiometric Stripping Analysis",
      {kIdDepositionE, kIdDepositionTime, kIdFinalE, kIdQuietTime, kIdSampleInterval, kIdStrippingCurrent}, 3.275,
      0.003, 0.002, 0.1, "Stripping Current (A)", kSi);
  Psa("CPsa32B", 559, kPsa,
      {kIdStrippingCurrent, kIdDepositionE, kIdDepositionTime, kIdFinalE, kIdQuietTime, kIdSampleInterval}, 10, 0.01,
      0.0001, 50, kCur, "S&ample Interval (sec)");
}

namespace {

// Index k is step k + 1. A table is needed because the ids follow no single rule: from step 3 on
// the time id is the potential id plus 1, as in 1080 and 1081, but steps 1 and 2 pair 1076 with
// 1072 and 1077 with 1075.
constexpr int kStepEId[6] = {1076, 1077, 1080, 1084, 1088, 1092};
constexpr int kStepTId[6] = {1072, 1075, 1081, 1085, 1089, 1093};
const char* const kStepBox[6] = {"Step 1", "Step 2", "Step 3", "Step 4", "Step 5", "Step 6"};

// CMps's list choice: 0 the 1-2-5 ladder, 1 decades, else nothing.
const Entries& MpsList(const M& m) {
  if (m.m_sensitivityListKind == 0) return Steps125(1, 34);
  if (m.m_sensitivityListKind == 1) return Decades(1, 12);
  return Empty();
}

// A null list means that MpsList chooses the sensitivities from m_sensitivityListKind; otherwise
// the given list is fixed.
void Mps(const char* cls, int tmpl, const char* caption, const Entries* list) {
  Dlg d(cls, tmpl, caption);
  d.Count(kIdCount, "No. of Cycles", &M::m_numberOfCycles, 1, 10000).Num(kIdInitE, "Init E (V)", &M::m_initE, -10, 10);
  for (int k = 0; k < 6; ++k) d.NumAt(kStepEId[k], "Step E (V)", &M::m_stepE, k, -10, 10);
  d.Num(kIdQuietTime, "Quiet Time (S)", &M::m_quietTime, 0, 100000);
  // Step 1 must last at least 0.001 s while steps 2 to 6 accept 0, so a cycle always has some
  // length.
  for (int k = 0; k < 6; ++k) d.NumAt(kStepTId[k], "Step Time (s)", &M::m_stepTime, k, k == 0 ? 0.001 : 0, 10000);
  d.Num(kIdStepSampleInterval, "Smpl Intv (s)", &M::m_sampleInterval, 0.0001, 1);
  if (list) {
    d.List(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, *list);
  } else {
    d.ListBy(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, MpsList);
    // Kind 0 selects the 1-2-5 ladder in MpsList. The default matters because a kind other than 0
    // or 1 would give an empty list.
    d.Defaults([](M& m) { m.m_sensitivityListKind = 0; });
  }
  std::vector<int> tab;
  // Groups each potential with its time and builds the tab order in the same pairs, although the
  // edits were added as two separate series.
  for (int k = 0; k < 6; ++k) {
    d.Box(kStepBox[k], {kStepEId[k], kStepTId[k]});
    tab.push_back(kStepEId[k]);
    tab.push_back(kStepTId[k]);
  }
  d.Tab(tab);
}

void Sstep() {
  Dlg d("CSstep", 439, "Special Step Functions Paramteres");
  d.Count(kIdCount, "No. of Cycles", &M::m_numberOfCycles, 10, 128000)
      .Num(kIdInitE, "Init E (V)", &M::m_initE, -10, 10);
  for (int k = 0; k < 6; ++k) d.NumAt(kStepEId[k], "Step E (V)", &M::m_stepE, k, -10, 10);
  d.Num(kIdQuietTime, "Quiet Time (S)", &M::m_quietTime, 0, 100000);
  for (int k = 0; k < 6; ++k) d.NumAt(kStepTId[k], "Step Time (s)", &M::m_stepTime, k, 0, 850);
  // The widths stop at 849.99 s, just under the 850 s upper limit of a step time.
  d.List(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, Steps125(1, 34))
      .Num(1211, "Smpl Width (s)", &M::m_step2SmplWidth, 0, 849.99)
      .Num(1212, "Smpl Width (s)", &M::m_step4SmplWidth, 0, 849.99)
      .Num(1213, "Smpl Width (s)", &M::m_step6SmplWidth, 0, 849.99);
  std::vector<int> tab;
  for (int k = 0; k < 6; ++k) {
    std::vector<int> ids = {kStepEId[k], kStepTId[k]};
    // Only steps 2, 4 and 6 have a sample width. Integer division gives the id: k = 1 adds 1211, k
    // = 3 adds 1212 and k = 5 adds 1213.
    if (k % 2 == 1) ids.push_back(1211 + k / 2);
    d.Box(kStepBox[k], ids);
    // The same ids go into the box and the tab order, so the width edit follows the time of its
    // own step.
    tab.insert(tab.end(), ids.begin(), ids.end());
  }
  tab.insert(tab.end(), {kIdInitE, kIdCount, kIdQuietTime, kIdSensitivity});
  d.Tab(tab);
}

}  // namespace

void AddSeriesSingleDialogs() {
  // nullptr leaves the choice of list to MpsList, while the next dialog gets a fixed one.
  Mps("CMps", 361, "Multi-Potential Steps Parameters", nullptr);
  Mps("CMps38", 465, "Multi-Potential Step Parameters", &Decades02(10));
  {
    // The braces end each d before the next dialog is built, so the name can be used again.
    Dlg d("CQcm", 376, "Quartz Crystal Microbalance Parameters");
    d.Num(kIdSampleInterval, "S&ample Interval (sec)", &M::m_sampleInterval, 0.0002, 50)
        .Num(kIdRunTime, "Run &Time (sec)", &M::m_runTime, 0.001, 500000)
        .Tab({kIdRunTime, kIdSampleInterval});
  }
  {
    Dlg d("CSonic23B", 666, "Parameters for CP with  Sonication");
    // Some of these numbers serve other controls elsewhere; 526, for one, is in the tab order of
    // Ocpt. Ids need to be unique only within one dialog.
    d.Num(458, "Current (A)", &M::m_current, -0.25, 0.25)
        .Num(kIdSampleInterval, "Sample Interval (s)", &M::m_sampleInterval, 0.005, 1)
        .Num(524, "On Timer (s)", &M::m_onTimer, 0.1, 30)
        .Num(525, "Off Timer (s)", &M::m_offTimer, 0.1, 30)
        .Num(526, "Sonication Timer (s)", &M::m_sonicationTimer, 0.05, 25)
        .Num(1392, "Sonication Intensity (%)", &M::m_sonicationIntensity, 0, 100)
        .Count(kIdCount, "Number of Cycles", &M::m_numberOfCycles, 1, 65000)
        .Radio(kIdFirstRadio, {"Current Off", "Current On"}, &M::m_sonicationOnWhen)
        .Box("Sonication On When", {kIdFirstRadio})
        .Tab({458, 524, 525, 526, 1392, kIdSampleInterval, kIdCount, kIdFirstRadio})
        .NoHelp();
  }
  {
    Dlg d("CSwg", 587, "Parameters for Sqaure Wave Generator");
    // The upper limit of 1e14 is far beyond a 32-bit integer, so this count uses Num and a field
    // of its own instead of Count and m_numberOfCycles.
    d.Num(465, "Number of &Cycles", &M::m_numberOfCyclesF, 1, 1e14)
        .Num(kIdFrequency, "&Frequency (Hz)", &M::m_frequency, 0.001, 100000)
        .Num(531, "Step E&i (V)", &M::m_stepEi, -10, 10)
        .Num(522, "Step E&f (V)", &M::m_stepEf, -10, 10)
        .Tab({531, 522, kIdFrequency, 465});
  }
  Sstep();
}

namespace {

// ---- Sweep-step functions: sequences 1, 3, ... 11 sweep (m_sweepInitE[k], m_sweepFinalE[k],
// m_sweepScanRate[k]); sequences 2, 4, ... 12 step (m_stepE[k], m_stepTime[k]); the "SSF" box of
// an electrode is its m_eNScan ----

constexpr int kSeqInit[6] = {1070, 1073, 1078, 1082, 1086, 1090};
// In these tables index k belongs to sequence 2k + 1 for a sweep and 2k + 2 for a step: k = 2
// means sequences 5 and 6.
constexpr int kSeqFinal[6] = {1071, 1074, 1079, 1083, 1087, 1091};
constexpr int kSeqRate[6] = {351, 352, 353, 354, 355, 356};
constexpr int kSeqStepE[6] = {1076, 1077, 1080, 1084, 1088, 1092};
constexpr int kSeqStepT[6] = {1072, 1075, 1081, 1085, 1089, 1093};
const char* const kSweepBox[6] = {"Sequence 1: Sweep", "Sequence 3: Sweep", "Sequence 5: Sweep",
                                  "Sequence 7 Sweep",  "Sequence 9: Sweep", "Sequence 11: Sweep"};
const char* const kStepBoxes[6] = {"Sequence 2: Step", "Sequence 4: Step",  "Sequence 6: Step",
                                   "Sequence 8: Step", "Sequence 10: Step", "Sequence 12: Step"};

// Adds the edits of all twelve sequences, six at a time by kind. pot bounds the sweep and step
// potentials alike, and rateHi is the top scan rate: 0.5 V/s for CSsf35 and 10 V/s for the others.
void SsfProgram(Dlg& d, double pot, double rateHi) {
  for (int k = 0; k < 6; ++k) d.NumAt(kSeqFinal[k], "Final E (V)", &M::m_sweepFinalE, k, -pot, pot);
  for (int k = 0; k < 6; ++k) d.NumAt(kSeqInit[k], "Init E (V)", &M::m_sweepInitE, k, -pot, pot);
  for (int k = 0; k < 6; ++k) d.NumAt(kSeqStepE[k], "Step E (V)", &M::m_stepE, k, -pot, pot);
  for (int k = 0; k < 6; ++k) d.NumAt(kSeqStepT[k], "Step Time (s)", &M::m_stepTime, k, 0, 10000);
  for (int k = 0; k < 6; ++k) d.NumAt(kSeqRate[k], "Scan Rate (V/s)", &M::m_sweepScanRate, k, 0.0001, rateHi);
  std::vector<int> tab;
  // Turns the order by kind into order by sequence, so tabbing goes through a sweep's start, end
  // and rate and then the potential and time of the step after it.
  for (int k = 0; k < 6; ++k) {
    d.Box(kSweepBox[k], {kSeqInit[k], kSeqFinal[k], kSeqRate[k]});
    d.Box(kStepBoxes[k], {kSeqStepE[k], kSeqStepT[k]});
    tab.insert(tab.end(), {kSeqInit[k], kSeqFinal[k], kSeqRate[k], kSeqStepE[k], kSeqStepT[k]});
  }
  // Some of these controls do not exist yet: SsfRest adds the first four after this call. Both
  // callers therefore call SsfProgram and then SsfRest, or the tab order would name edits that
  // never appear.
  tab.insert(tab.end(), {kIdInitE, 1094, kIdStepSampleInterval, kIdQuietTime, kIdSensitivity, kIdE1On});
  d.Tab(tab);
}

// The two sample intervals have different units. Steps are sampled by time, from stepSiLo to 1 s;
// sweeps by potential, every 0.001 to 0.05 V.
void SsfRest(Dlg& d, double initE, double stepSiLo) {
  d.Num(kIdInitE, "Init E (V)", &M::m_initE, -initE, initE)
      .Num(kIdQuietTime, "Quiet Time (S)", &M::m_quietTime, 0, 100000)
      .Num(kIdStepSampleInterval, "Step S.I. (s)", &M::m_stepSampleInterval, stepSiLo, 1)
      .Num(1094, "Sweep S.I. (V)", &M::m_sweepSampleInterval, 0.001, 0.05);
}

void SsfMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, double rateHi,
              double stepSiLo, bool modeIndep) {
  Dlg d(cls, tmpl, caption);
  Ons(d, 2, 8);
  // Starts at 2, so electrode 1 has no "SSF" box, and ends at full: CSsf47 offers it for
  // electrodes 2 to 4 only. The box is bound to the scan flag of its electrode.
  for (int e = 2; e <= full; ++e) d.Check(kScanId[e], "SSF", kScanM[e]);
  Sensitivities(d, 1, full, Decades(3, 9), "Sensitivity (A/V)");
  Potentials(d, full, -epot, epot);
  SsfProgram(d, pot, rateHi);
  SsfRest(d, 3.276, stepSiLo);
  // A null member pointer is passed for a dialog without a scan mode, as with CSsf35.
  MultiTail(d, full, false, modeIndep ? &M::m_scanMode : nullptr, modeIndep);
  d.NoHelp();
}

// Reuses the sequence edits of the multi-electrode dialogs, but has one extra electrode with its
// own shorter list, Steps125(1, 28) against Steps125(1, 34).
void Ssf26A() {
  Dlg d("CSsf26A", 508, "Sweep-Step Function Parameters");
  SsfProgram(d, 10, 10);
  SsfRest(d, 10, 0.0001);
  d.List(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, Steps125(1, 34))
      .Check(kIdE2On, "On", &M::m_e2On)
      .Num(kIdE2Potential, "Potential (V)", &M::m_e2Potential, -10, 10)
      .List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, Steps125(1, 28))
      .Box("Electrode 2", {kIdE2Potential, kIdE2Sensitivity, kIdE2On})
      .NoHelp();
}

// ---- Integrated pulsed amperometric detection ----

void Ipad() {
  // Six fixed steps, each with a potential and a time. The ids are those of the step edits in Mps,
  // but every edit has a named field instead of an array element. The lower limits of the six
  // times add up to 0.5 s and the upper limits to 6 s.
  Dlg d("CIpad", 515, "Parameters for Integrated Pulsed Amperometric Detection");
  d.Count(kIdCount, "No. of Cycles", &M::m_numberOfCycles, 5, 65535)
      .Num(1076, "Start E (V)", &M::m_startE, -3.276, 3.276)
      .Num(1077, "Peak E (V)", &M::m_peakE, -3.276, 3.276)
      .Num(1080, "Return E (V)", &M::m_returnE, -3.276, 3.276)
      .Num(1084, "Hold E (V)", &M::m_holdE, -3.276, 3.276)
      .Num(1088, "Oxd E (V)", &M::m_oxdE, -3.276, 3.276)
      .Num(1092, "Red E (V)", &M::m_redE, -3.276, 3.276)
      .Num(1072, "Hold Time (s)", &M::m_startHoldTime, 0.05, 1)
      .Num(1075, "Scan Time (s)", &M::m_forwardScanTime, 0.15, 1)
      .Num(1081, "Scan Time (s)", &M::m_reverseScanTime, 0.15, 1)
      .Num(1085, "Hold Time (s)", &M::m_holdTime, 0.05, 1)
      .Num(1089, "Oxd Time (s)", &M::m_oxdTime, 0.05, 1)
      .Num(1093, "Red Time (s)", &M::m_redTime, 0.05, 1)
      .List(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, Steps125(1, 34))
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .List(kIdScalesDuringRun, "Scales &during Run", &M::m_scalesDuringRun, Fixed({"1", "2", "3"}));
  // The boxes tell apart edits with equal labels: "Hold Time (s)" is 1072 in step 1 and 1085 in
  // step 4, and "Scan Time (s)" is 1075 going forward and 1081 in reverse.
  d.Box("Step 1: Start", {1076, 1072})
      .Box("Step 2: Forward Scan", {1077, 1075})
      .Box("Step 3: Reverse Scan", {1080, 1081})
      .Box("Step 4: Hold", {1084, 1085})
      .Box("Step 5: Oxidation", {1088, 1089})
      .Box("Step 6: Reduction", {1092, 1093});
  d.Tab({1076, 1072, 1077, 1075, 1080, 1081, 1084, 1085, 1088, 1089, 1092, 1093, kIdCount, kIdQuietTime,
         kIdScalesDuringRun, kIdSensitivity});
}

// ---- Impedance - potential and impedance - time ----

const Entries& ImpBias() { return Fixed({"Off", "Below 0.01 Hz", "Below 1 Hz", "Below 100 Hz", "On"}); }

// ampHi and bias are all that separates the two dialogs in what they offer: CImpE23 stops at 0.4 V
// without a bias list, CImpe23B goes to 1.5 V with one.
void Impe(const char* cls, int tmpl, double ampHi, bool bias) {
  Dlg d(cls, tmpl, "Impedance - Potential Parameters");
  d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.001, ampHi)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -10, 10)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -10, 10)
      .Num(kIdFrequency, "&Frequency (Hz)", &M::m_frequency, 0.0001, 100000)
      .Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, 0.25)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, WithAutomatic(Steps125(1, 26)))
      .Count(465, "&Cycles (below 10 Hz)", &M::m_cyclesBelow10Hz, 1, 100);
  if (bias) d.List(kIdBiasDcCurrent, "Bias DC Current", &M::m_biasDcCurrent, ImpBias());
  // The bias id is listed for both dialogs, whether or not the list was added.
  d.Tab(
      {kIdInitE, kIdFinalE, kIdIncrE, kIdAmplitude, kIdFrequency, 465, kIdQuietTime, kIdBiasDcCurrent, kIdSensitivity});
}

// CImpt26's list choice: 1 "Automatic" and decades to 1.e-007, 2 "Automatic" and the 1-2-5 ladder.
const Entries& Impt26List(const M& m) {
  // The codes are not those of MpsList, though the field is the same: there 0 means the 1-2-5
  // ladder, here 0 gives an empty list. The kind must be 1 or 2 before the list is filled.
  if (m.m_sensitivityListKind == 1) return WithAutomatic(Decades(1, 7));
  if (m.m_sensitivityListKind == 2) return WithAutomatic(Steps125(1, 34));
  return Empty();
}

// kind26 moves the sample interval behind the run time and lets Impt26List choose the
// sensitivities; the other two dialogs always get "Automatic" and Steps125(1, 26).
void Impt(const char* cls, int tmpl, double ampHi, double siLo, double runLo, bool bias, bool kind26) {
  Dlg d(cls, tmpl, "Impedance - Time Parameters");
  d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.001, ampHi)
      .Count(465, "&Cycles (below 10 Hz)", &M::m_cyclesBelow10Hz, 1, 100)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -10, 10)
      .Num(kIdFrequency, "&Frequency (Hz)", &M::m_frequency, 0.0001, 100000);
  // The sample interval sits on kIdPeriod, not on kIdSampleInterval. It is added either here or in
  // the kind26 branch below, never in both, so a change to its limits has to be made twice.
  if (!kind26) d.Num(kIdPeriod, "&Sample Interval (sec)", &M::m_sampleInterval, siLo, 20000);
  d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdRunTime, "&Run Time (sec)", &M::m_runTime, runLo, 500000);
  if (kind26) {
    d.Num(kIdPeriod, "&Sample Interval (sec)", &M::m_sampleInterval, siLo, 20000)
        .ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, Impt26List);
  } else {
    d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, WithAutomatic(Steps125(1, 26)));
  }
  if (bias) d.List(kIdBiasDcCurrent, "Bias DC Current", &M::m_biasDcCurrent, ImpBias());
  d.Tab({kIdInitE, kIdAmplitude, kIdFrequency, kIdPeriod, kIdRunTime, 465, kIdQuietTime, kIdBiasDcCurrent,
         kIdSensitivity});
}

}  // namespace

void AddSeriesSsfIpadImpDialogs() {
  // CSsf35 limits the sequences to 3.276 V, the electrode potentials to 2 V and the scan rate to
  // 0.5 V/s, and has no scan mode or independent cell choice.
  SsfMulti("CSsf35", 444, "Parameters for Sweep-Step Functions", 8, 3.276, 2, 0.5, 0.002, false);
  SsfMulti("CSsf35A", 691, "Sweep-Step Functions Parameters", 8, 10, 10, 10, 0.0001, true);
  // Passes the same limits as CSsf35A but only 4 electrodes with their own settings.
  SsfMulti("CSsf47", 850, "Sweep-Step Functions Parameters", 4, 10, 10, 10, 0.0001, true);
  Ssf26A();
  Ipad();
  Impe("CImpE23", 352, 0.4, false);
  Impe("CImpe23B", 545, 1.5, true);
  Impt("CImpt23", 133, 0.25, 5, 100, false, false);
  Impt("CImpt23b", 544, 1.5, 2, 1, true, false);
  // The one call with kind26 true, so its sensitivity list depends on m_sensitivityListKind.
  Impt("CImpt26", 200, 0.25, 5, 100, false, true);
}
