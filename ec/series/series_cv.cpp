// Earlier-series cyclic voltammetry dialogs: one, two and up to eight working electrodes.
#include <algorithm>
#include <memory>
#include <string>

#include "series/seriesbuild.h"

using namespace series;

namespace {

// Builds the cyclic voltammetry dialogs from rows of data. For dialogs with one or two working
// electrodes, a Cv row gives ranges, sensitivity lists, label thresholds and an id vector;
// CvDialog passes each id to CvField, which adds the matching control, and then sets tab order,
// the second electrode's box and an optional enabling rule. CvMulti builds the dialogs for more
// electrodes directly, steered by flags. In both paths the sequence of add calls is the exchange
// order. Two click handlers, attached to CCv17 alone, keep QCM and Auto Sens from being on
// together.
struct Cv {
  const char* cls;
  int tmpl;
  const char* caption;
  std::vector<int> order;      // exchange order by control id
  // pot is a symmetric bound for the four sweep potentials, so 3.275 means -3.275 to 3.275 V. The
  // rates are in V/s, and the sample interval is a potential step in volts, not a time.
  double pot, rateLo, rateHi, siLo, siHi;
  long segHi;
  const Entries* list;         // electrode 1 (nullptr: chosen by m_sensitivityListKind)
  const Entries* list2;        // electrode 2 where it differs
  // The trailing underscore is needed because auto is a keyword. This and the other label texts
  // are read only when the order lists their checkbox.
  const char* auto_;           // Auto Sens threshold in its label
  const char* aux;             // Aux Recording threshold
  const char* hra;             // High Res ADC threshold
  const char* qcm;             // QCM On label
  // Rows whose order includes kIdE2DiffE pass a nonzero bound; the rest rely on 0, or pass it to
  // reach the next field.
  double diff = 0;             // Differential E bound (mode style)
  const char* swap = "Swap Electrode 1 and 2 if Scan Rate is <= 25 V/s";
};

// Joins head, threshold and unit: "0.01" after the Auto Sens head gives "&Auto Sens if Scan Rate
// <= 0.01 V/s". The result is a temporary string, which is why callers hand it to KeepLabel before
// using it as a control label.
std::string Label(const char* head, const char* thr) { return std::string(head) + thr + " V/s"; }

// Adds the one control that belongs to id, with limits and label texts from the row. Unlike the
// switch in CpDialog, an id without a case is not dropped but forwarded to the second-electrode
// helper.
void CvField(Dlg& d, const Cv& c, int id) {
  switch (id) {
    case kIdInitE: d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -c.pot, c.pot); break;
    case kIdHighE: d.Num(kIdHighE, "&High E (V)", &M::m_highE, -c.pot, c.pot); break;
    case kIdLowE: d.Num(kIdLowE, "&Low E (V)", &M::m_lowE, -c.pot, c.pot); break;
    case kIdFinalE: d.Num(kIdFinalE, "Final E (V)", &M::m_finalE, -c.pot, c.pot); break;
    case kIdScanRate: d.Num(kIdScanRate, "Scan &Rate (V/s)", &M::m_scanRate, c.rateLo, c.rateHi); break;
    case kIdCount: d.Count(kIdCount, "S&weep Segments", &M::m_segments, 1, c.segHi); break;
    case kIdSampleInterval:
      d.Num(kIdSampleInterval, "Sa&mple Interval (V)", &M::m_sampleInterval, c.siLo, c.siHi);
      break;
    case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
    case kIdPolarity:
      d.List(kIdPolarity, "Initial Scan &Polarity", &M::m_scanPolarity, Fixed({"Negative", "Positive"}));
      break;
    case kIdSensitivity:
      // A null list does not mean an empty one: the entries are then picked through DecadesByKind.
      // CCv3200C takes this branch; CCv53 also has a null list but never lists the sensitivity
      // control, so it does not get here.
      if (c.list) d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list);
      else d.ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, DecadesByKind);
      break;
    case kIdAutoSens:
      d.Check(kIdAutoSens, KeepLabel(Label("&Auto Sens if Scan Rate <= ", c.auto_)), &M::m_autoSens);
      break;
    case kIdAuxRecording:
      // "Singal" is a marker, not a threshold. It selects a complete label with its own spelling
      // and a fixed 0.25 V/s, as CCv38A needs; any other value is inserted into the normal text.
      // Changing the marker in only one place would produce a label with the word in place of a
      // number.
      d.Check(kIdAuxRecording,
              std::string(c.aux) == "Singal" ? "Auxiliary Singal Recording if Scan Rate <= 0.25 V/s"
                                             : KeepLabel(Label("Auxiliary Signal Recording if Scan Rate <= ", c.aux)),
              &M::m_auxiliarySignalRecording);
      break;
    case kIdCompleteCycles: d.Check(kIdCompleteCycles, "Scan Complete Cycles", &M::m_completeCycles); break;
    case kIdHighResolutionAdc:
      d.Check(kIdHighResolutionAdc, KeepLabel(Label("High Resolution ADC if Scan Rate <= ", c.hra)),
              &M::m_highResolutionAdc);
      break;
    case kIdQcmOn: d.Check(kIdQcmOn, c.qcm, &M::m_qcmOn); break;
    case kIdEnableFinalE: d.Check(kIdEnableFinalE, "Enable Final E", &M::m_enableFinalE); break;
    case kIdSwapElectrodes: d.Check(kIdSwapElectrodes, c.swap, &M::m_swapElectrodes); break;
    // kIdFirstRadio lands here too, along with the E2 ids. Electrode 2 shares the list of
    // electrode 1 unless list2 is set: CCv26 offers Decades(1, 12) for the first and Decades(1, 7)
    // for the second, while CCv26B uses one list for both.
    default: SweepE2Field(d, id, c.pot, c.diff, c.list2 ? c.list2 : c.list);  // the second electrode
  }
}

// Final E enabled only while Enable Final E is set.
void FinalERule(Dlg& d) { d.Rule(kIdEnableFinalE, &M::m_enableFinalE, {kIdFinalE}, true); }

// Runs the row through CvField and returns the finished definition so that a caller can still add
// handlers, as CCv17 does. That happens after the local Dlg is gone, so the definition has to live
// outside the builder. Listing kIdEnableFinalE adds only the checkbox; the rule that enables Final
// E needs finalERule as well.
TechDialogDef& CvDialog(const Cv& c, bool finalERule = false) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) CvField(d, c, id);
  // A single tab list for all rows, naming electrode 2 and optional controls even where the row's
  // order leaves them out. Changing it affects every dialog built here.
  d.Tab({kIdInitE,          kIdHighE,
         kIdLowE,           kIdFinalE,
         kIdPolarity,       kIdScanRate,
         kIdCount,          kIdSampleInterval,
         kIdQuietTime,      kIdSensitivity,
         kIdE2Potential,    kIdE2DiffE,
         kIdE2Sensitivity,  kIdE2On,
         kIdE2ScanBox,      kIdFirstRadio,
         kIdSwapElectrodes, kIdAutoSens,
         kIdCompleteCycles, kIdEnableFinalE,
         kIdAuxRecording,   kIdHighResolutionAdc,
         kIdQcmOn});
  // Receives the order as well as the builder, because the rows differ in which electrode 2
  // controls they contain.
  SweepE2Box(d, c.order);
  if (finalERule) FinalERule(d);
  return d.def;
}

// CCv17: QCM On switches Auto Sens off, and Auto Sens cannot be switched on while QCM On is on.
void OnQcmOn(CTechniqueDialog& dlg) {
  dlg.m_qcmOn = dlg.m_qcmOn ? 0 : 1;
  if (dlg.m_qcmOn) {
    dlg.m_autoSens = 0;
    dlg.SetCheck(kIdAutoSens, 0);
  }
}

// Flips the flag first, then overrides it while QCM is on: 0 becomes 1 and goes straight back to
// 0. The SetCheck call is needed because the click has to be undone on the control as well as in
// the member.
void OnAutoSens(CTechniqueDialog& dlg) {
  dlg.m_autoSens = dlg.m_autoSens ? 0 : 1;
  if (dlg.m_qcmOn) {
    dlg.m_autoSens = 0;
    dlg.SetCheck(kIdAutoSens, 0);
  }
}

// Here full is the number of electrodes that get complete scan, sensitivity and potential fields.
// pot bounds the sweep potentials and epot the per-electrode ones, which may differ: CCv35 uses
// 3.276 V and 2 V. The flags add optional controls, and finalE also changes the exchange order.
void CvMulti(const char* cls, int tmpl, int full, bool cycles, bool indep, bool finalE, double pot, double epot,
             double rateHi, bool gains) {
  Dlg d(cls, tmpl, "Cyclic Voltammetry Parameters");
  // The range 2 to 8 is fixed and does not follow full, so CCv47 passes it too although its full
  // is 4. Electrode 1 gets its own checkbox further down.
  Ons(d, 2, 8);
  if (cycles) d.Check(kIdCompleteCycles, "Scan Complete Cycles", &M::m_completeCycles);
  Scans(d, full, false);
  d.List(kIdPolarity, "Initial Scan &Polarity", &M::m_scanPolarity, Fixed({"Negative", "Positive"}));
  Sensitivities(d, 1, full, Decades(3, 9));
  d.Count(kIdCount, "S&weep Segments", &M::m_segments, 1, 1000000);
  Potentials(d, full, -epot, epot);
  // High E and Low E are added exactly once, at a place that depends on finalE. Without it the
  // sequence is High, Init, Low at this point; with it only Init E comes here, and the other two
  // follow the Final E controls below.
  if (!finalE) {
    d.Num(kIdHighE, "&High E (V)", &M::m_highE, -pot, pot).Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot);
    d.Num(kIdLowE, "&Low E (V)", &M::m_lowE, -pot, pot);
  } else {
    d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot);
  }
  d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdSampleInterval, "Sa&mple Interval (V)", &M::m_sampleInterval, 0.001, 0.02)
      .Num(kIdScanRate, "Scan &Rate (V/s)", &M::m_scanRate, 0.000001, rateHi)
      .Radio(kIdFirstRadio, kSimSeq, &M::m_scanMode)
      .Check(kIdE1On, "E1 On", &M::m_e1On);
  if (indep) d.Check(kIdIndependentCell, "Independent Cell", &M::m_independentCell);
  if (finalE) {
    d.Check(kIdEnableFinalE, "Enable Final E", &M::m_enableFinalE)
        .Num(kIdFinalE, "Final E (V)", &M::m_finalE, -pot, pot)
        .Num(kIdHighE, "&High E (V)", &M::m_highE, -pot, pot)
        .Num(kIdLowE, "&Low E (V)", &M::m_lowE, -pot, pot);
    // Runs after both the checkbox and the Final E field have been added, since the rule refers to
    // the two of them.
    FinalERule(d);
  }
  if (gains) AcGains(d);
  // The two tab lists differ in the gains case leaving out Complete Cycles, Independent Cell and
  // the scan mode radio. Neither list names the numbered electrode controls.
  if (gains)
    d.Tab({kIdInitE, kIdHighE, kIdLowE, kIdFinalE, kIdPolarity, kIdScanRate, kIdCount, kIdSampleInterval, kIdQuietTime,
           kIdSensitivity, kIdE1On, kIdEnableFinalE});
  else
    d.Tab({kIdInitE, kIdHighE, kIdLowE, kIdFinalE, kIdPolarity, kIdScanRate, kIdCount, kIdSampleInterval, kIdQuietTime,
           kIdSensitivity, kIdE1On, kIdCompleteCycles, kIdEnableFinalE, kIdIndependentCell, kIdFirstRadio});
  d.Box("Scan Mode", {kIdFirstRadio});
  ElectrodeBoxes(d, full, true, gains);
  ScanRules(d, full, false);
}

}  // namespace

void AddSeriesCvDialogs() {
  const char* kCap = "Cyclic Voltammetry Parameters";
  const char* kQcm025 = "QCM On if Scan Rate <= 0.25 V/s";
  // Vectors with a k prefix are shared by several rows or serve as the base for another, so an
  // edit can reach more than one dialog.
  const std::vector<int> k38 = {kIdAutoSens,  kIdCompleteCycles, kIdCount,    kIdHighE,    kIdInitE,      kIdLowE,
                                kIdQuietTime, kIdSampleInterval, kIdScanRate, kIdPolarity, kIdSensitivity};
  const std::vector<int> k38A = {kIdAutoSens,       kIdAuxRecording, kIdCompleteCycles, kIdCount,
                                 kIdHighE,          kIdInitE,        kIdLowE,           kIdQuietTime,
                                 kIdSampleInterval, kIdScanRate,     kIdPolarity,       kIdSensitivity};
  // Built up by copying: k38A has 12 ids, k23A adds High Resolution ADC for 13, and k17A adds QCM
  // for 14. Each copy is taken after the previous push_back, so the statements cannot be
  // reordered, and a new id in k38A reaches all three.
  std::vector<int> k23A = k38A;
  k23A.push_back(kIdHighResolutionAdc);
  std::vector<int> k17A = k23A;
  k17A.push_back(kIdQcmOn);
  const std::vector<int> k2900C = {kIdCount,        kIdHighE,          kIdInitE,    kIdLowE,        kIdQuietTime,
                                   kIdScanRate,     kIdSampleInterval, kIdPolarity, kIdSensitivity, kIdAutoSens,
                                   kIdAuxRecording, kIdEnableFinalE,   kIdFinalE};
  std::vector<int> k17B = k2900C;
  k17B.push_back(kIdQcmOn);
  const std::vector<int> k3200 = {kIdCount,    kIdHighE,          kIdInitE,          kIdLowE,     kIdQuietTime,
                                  kIdScanRate, kIdSampleInterval, kIdCompleteCycles, kIdPolarity, kIdSensitivity};
  std::vector<int> k3200B = k3200;
  k3200B.insert(k3200B.end(), {kIdAuxRecording, kIdHighResolutionAdc});
  // Holds the same ten ids as k3200 with only the sample interval and scan rate exchanged. The two
  // must stay separate because position is the exchange order.
  const std::vector<int> k41 = {kIdCount,          kIdHighE,    kIdInitE,          kIdLowE,     kIdQuietTime,
                                kIdSampleInterval, kIdScanRate, kIdCompleteCycles, kIdPolarity, kIdSensitivity};
  // Bound once because many rows below pass its address as their list.
  const auto& s125 = Steps125(1, 34);

  // One working electrode.
  {
    const std::vector<int> cv17 = {kIdAutoSens,       kIdCompleteCycles, kIdSensitivity, kIdCount,
                                   kIdHighE,          kIdInitE,          kIdLowE,        kIdQuietTime,
                                   kIdSampleInterval, kIdScanRate,       kIdPolarity,    kIdQcmOn};
    TechDialogDef& d = CvDialog({"CCv17", 363, kCap, cv17, 10, 0.000001, 20000, 0.001, 0.05, 10000, &s125, nullptr,
                                 "0.01", "", "", "QCM On if Scan Rate <= 1V/s"});
    // These handlers flip the flags themselves, so both are needed for the QCM and Auto Sens
    // lockout to hold whichever box is clicked.
    d.handlers.emplace_back(kIdQcmOn, OnQcmOn);
    d.handlers.emplace_back(kIdAutoSens, OnAutoSens);
  }
  CvDialog({"CCv17A", 582, kCap, k17A, 10, 0.000001, 2000, 0.000001, 0.064, 1000000, &s125, nullptr, "0.01", "0.25",
            "0.5", kQcm025});
  CvDialog({"CCv17B", 773, kCap, k17B, 10, 0.000001, 10000, 0.001, 0.064, 1000000, &Decades(1, 12), nullptr, "0.01",
            "0.25", "", kQcm025});
  const std::vector<int> cv23 = {kIdCount,          kIdHighE,          kIdInitE,      kIdLowE,
                                 kIdQuietTime,      kIdSampleInterval, kIdScanRate,   kIdAutoSens,
                                 kIdCompleteCycles, kIdPolarity,       kIdSensitivity};
  CvDialog({"CCv23", 144, kCap, cv23, 10, 0.000001, 20000, 0.001, 0.064, 1000000, &s125, nullptr, "0.01", "", "", ""});
  CvDialog({"CCv23A", 345, kCap, k23A, 10, 0.000001, 20000, 0.000001, 0.064, 1000000, &s125, nullptr, "0.01", "0.5",
            "0.2", ""});
  CvDialog({"CCv23B", 522, kCap, k23A, 10, 0.000001, 20000, 0.000001, 0.064, 1000000, &s125, nullptr, "0.01", "0.5",
            "0.5", ""});
  const std::vector<int> cv23C = {kIdAutoSens,       kIdAuxRecording, kIdCount,       kIdInitE,  kIdQuietTime,
                                  kIdSampleInterval, kIdScanRate,     kIdSensitivity, kIdFinalE, kIdEnableFinalE,
                                  kIdHighE,          kIdLowE,         kIdPolarity};
  // The trailing true attaches the rule that ties Final E to its checkbox.
  CvDialog({"CCv23C", 635, kCap, cv23C, 10, 0.000001, 20000, 0.001, 0.064, 1000000, &Decades(1, 12), nullptr, "0.01",
            "0.25", "", ""},
           true);
  CvDialog({"CCv38", 452, kCap, k38, 10, 0.000001, 500, 0.001, 0.064, 1000000, &Decades02(10), nullptr, "0.01", "", "",
            ""});
  // The aux value here is the marker that CvField tests for, not a scan rate.
  CvDialog({"CCv38A", 596, kCap, k38A, 10, 0.000001, 2000, 0.000001, 0.064, 1000000, &Steps125Wide(), nullptr, "0.01",
            "Singal", "", ""});
  CvDialog({"CCv41", 481, kCap, k41, 2, 0.000001, 10, 0.001, 0.064, 1000000, &Decades(3, 9), nullptr, "", "", "", ""});
  CvDialog({"CCv41A", 607, kCap, k41, 2.4, 0.000001, 10, 0.001, 0.064, 1000000, &Decades(2, 9), nullptr, "", "", "",
            ""});
  // The shortest list: no sensitivity, quiet time or checkboxes, so the null list of this row is
  // never consulted.
  const std::vector<int> cv53 = {kIdCount, kIdHighE, kIdInitE, kIdLowE, kIdSampleInterval, kIdScanRate, kIdPolarity};
  CvDialog({"CCv53", 857, kCap, cv53, 5, 0.000001, 0.005, 0.0001, 0.01, 65535, nullptr, nullptr, "", "", "", ""});
  CvDialog({"CCv2900", 188, "Cyclic Voltammetry Parameter", k41, 2, 0.000001, 0.5, 0.001, 0.064, 1000000,
            &Steps125(3, 23), nullptr, "", "", "", ""});
  CvDialog({"CCv2900C", 743, kCap, k2900C, 10, 0.000001, 5000, 0.001, 0.064, 1000000, &Decades(3, 12), nullptr, "0.01",
            "0.1", "", ""});
  CvDialog({"CCv3200", 309, kCap, k3200, 3.275, 0.000001, 0.5, 0.001, 0.064, 1000000, &Decades(3, 12), nullptr, "", "",
            "", ""});
  CvDialog({"CCv3200B", 547, "Parameters for Cyclic Voltammetry", k3200B, 10, 0.000001, 30, 0.001, 0.064, 1000000,
            &Decades(3, 12), nullptr, "", "0.1", "0.5", ""});
  // Shares the order of CCv2900C, which does include sensitivity, so the null list makes the
  // entries depend on m_sensitivityListKind.
  CvDialog({"CCv3200C", 721, kCap, k2900C, 10, 0.000001, 10000, 0.001, 0.064, 1000000, nullptr, nullptr, "0.01", "0.25",
            "", ""});

  // A second working electrode.
  const std::vector<int> cv26 = {kIdCount,          kIdE2Potential,    kIdHighE,       kIdInitE,        kIdLowE,
                                 kIdQuietTime,      kIdSampleInterval, kIdScanRate,    kIdAutoSens,     kIdE2On,
                                 kIdCompleteCycles, kIdPolarity,       kIdSensitivity, kIdE2Sensitivity};
  CvDialog({"CCv26", 187, kCap, cv26, 10, 0.001, 10000, 0.001, 0.064, 1000000, &Decades(1, 12), &Decades(1, 7), "0.005",
            "", "", ""});
  const std::vector<int> cv26A = {kIdAutoSens, kIdAuxRecording, kIdE2On,           kIdCompleteCycles,
                                  kIdCount,    kIdE2Potential,  kIdHighE,          kIdInitE,
                                  kIdLowE,     kIdQuietTime,    kIdSampleInterval, kIdScanRate,
                                  kIdPolarity, kIdSensitivity,  kIdE2Sensitivity,  kIdHighResolutionAdc};
  CvDialog({"CCv26A", 347, kCap, cv26A, 10, 0.000001, 10000, 0.001, 0.064, 1000000, &s125, &Steps125(1, 28), "0.005",
            "0.5", "0.2", ""});
  // The mode style: no kIdE2On, but a differential potential limited by the 0.2 at the end of the
  // row. CCv26C works the same way with 0.4.
  const std::vector<int> cv26B = {
      kIdAutoSens, kIdAuxRecording, kIdCompleteCycles,    kIdCount,          kIdHighE,
      kIdInitE,    kIdLowE,         kIdQuietTime,         kIdSampleInterval, kIdScanRate,
      kIdPolarity, kIdSensitivity,  kIdHighResolutionAdc, kIdE2Potential,    kIdE2Sensitivity,
      kIdE2DiffE,  kIdFirstRadio};
  CvDialog({"CCv26B", 520, kCap, cv26B, 10, 0.000001, 20000, 0.000001, 0.064, 1000000, &s125, nullptr, "0.005", "0.5",
            "0.5", "", 0.2});
  const std::vector<int> cv26C = {kIdAutoSens,       kIdAuxRecording, kIdCount,      kIdInitE,        kIdQuietTime,
                                  kIdSampleInterval, kIdScanRate,     kIdPolarity,   kIdSensitivity,  kIdE2Potential,
                                  kIdE2Sensitivity,  kIdE2DiffE,      kIdFirstRadio, kIdEnableFinalE, kIdFinalE,
                                  kIdHighE,          kIdLowE};
  CvDialog({"CCv26C", 636, kCap, cv26C, 10, 0.000001, 20000, 0.001, 0.064, 1000000, &Decades(1, 12), nullptr, "0.005",
            "0.25", "", "", 0.4},
           true);
  const std::vector<int> k4102 = {kIdE2On,           kIdCount,     kIdE2Potential,    kIdHighE,        kIdInitE,
                                  kIdLowE,           kIdQuietTime, kIdSampleInterval, kIdScanRate,     kIdE2ScanBox,
                                  kIdCompleteCycles, kIdPolarity,  kIdSensitivity,    kIdE2Sensitivity};
  CvDialog({"CCv4102", 480, kCap, k4102, 2, 0.000001, 10, 0.001, 0.064, 1000000, &Decades(3, 9), nullptr, "", "", "",
            ""});
  const std::vector<int> cv4102A = {kIdCount,       kIdE2Potential,    kIdHighE,    kIdInitE,          kIdLowE,
                                    kIdQuietTime,   kIdSampleInterval, kIdScanRate, kIdCompleteCycles, kIdPolarity,
                                    kIdSensitivity, kIdE2Sensitivity,  kIdE2DiffE,  kIdFirstRadio};
  CvDialog({"CCv4102A", 603, "Parameters for Cyclic Voltammetry", cv4102A, 2.4, 0.000001, 10, 0.001, 0.064, 1000000,
            &Decades(2, 9), nullptr, "", "", "", "", 0.2});
  CvDialog({"CCv2902", 189, kCap, k4102, 2, 0.000001, 0.5, 0.001, 0.064, 1000000, &Steps125(3, 23), nullptr, "", "", "",
            ""});
  // Not const because one more id is appended after the first use.
  std::vector<int> k2902C = {kIdCount,         kIdE2Potential,    kIdHighE,      kIdInitE,    kIdLowE,
                             kIdQuietTime,     kIdSampleInterval, kIdScanRate,   kIdPolarity, kIdSensitivity,
                             kIdE2Sensitivity, kIdE2DiffE,        kIdFirstRadio, kIdAutoSens, kIdAuxRecording,
                             kIdEnableFinalE,  kIdFinalE};
  CvDialog({"CCv2902C", 744, kCap, k2902C, 10, 0.000001, 5000, 0.001, 0.064, 1000000, &Decades(3, 12), nullptr, "0.01",
            "0.1", "", "", 0.2});
  // Must stay between the two calls: CCv2902C is built from 17 ids without the swap checkbox,
  // CCv2902D from 18 with it. The swap text is the default from Cv.
  k2902C.push_back(kIdSwapElectrodes);
  CvDialog({"CCv2902D", 829, kCap, k2902C, 10, 0.000001, 5000, 0.001, 0.064, 1000000, &Decades(3, 12), nullptr, "0.01",
            "0.1", "", "", 0.2});

  // Multi-electrode series.
  CvMulti("CCv35", 425, 8, true, false, false, 3.276, 2, 10, false);
  CvMulti("CCv35A", 685, 8, false, true, true, 10, 10, 20000, false);
  CvMulti("CCv47", 843, 4, false, true, true, 10, 10, 20000, true);

  // The 3202 models.
  const std::vector<int> cv3202 = {kIdE2On,           kIdE2ScanBox,   kIdCount,          kIdE2Potential,
                                   kIdHighE,          kIdInitE,       kIdLowE,           kIdQuietTime,
                                   kIdSampleInterval, kIdScanRate,    kIdSwapElectrodes, kIdCompleteCycles,
                                   kIdPolarity,       kIdSensitivity, kIdE2Sensitivity};
  // Fields are filled by position, so the 0 for diff has to be written out to reach the swap
  // label. This order has no differential control that would use it.
  CvDialog({"CCv3202", 310, kCap, cv3202, 3.275, 0.000001, 25, 0.001, 0.064, 1000000, &Decades(3, 12), nullptr, "", "",
            "", "", 0, "Swap Electrode 1 and 2"});
  const std::vector<int> k3202A = {kIdCount,          kIdE2Potential,    kIdHighE,          kIdInitE,
                                   kIdLowE,           kIdQuietTime,      kIdSampleInterval, kIdScanRate,
                                   kIdSwapElectrodes, kIdCompleteCycles, kIdPolarity,       kIdSensitivity,
                                   kIdE2Sensitivity,  kIdE2DiffE,        kIdFirstRadio};
  CvDialog({"CCv3202A", 510, kCap, k3202A, 3.275, 0.000001, 500, 0.0002, 0.064, 1000000, &Decades(3, 12), nullptr, "",
            "", "", "", 0.2, "Swap Electrode 1 and 2"});
  // Copies the list of CCv3202A and appends two checkboxes, whose thresholds are the 0.1 and 0.5
  // in the row.
  std::vector<int> k3202B = k3202A;
  k3202B.insert(k3202B.end(), {kIdAuxRecording, kIdHighResolutionAdc});
  CvDialog({"CCv3202B", 548, "Parameters for Cyclic Voltammetry", k3202B, 10, 0.000001, 30, 0.001, 0.064, 1000000,
            &Decades(3, 12), nullptr, "", "0.1", "0.5", "", 0.2, "Swap Electrode 1 and 2"});
  const std::vector<int> cv3202C = {kIdCount,         kIdE2Potential,    kIdHighE,         kIdInitE,    kIdLowE,
                                    kIdQuietTime,     kIdSampleInterval, kIdScanRate,      kIdPolarity, kIdSensitivity,
                                    kIdE2Sensitivity, kIdE2DiffE,        kIdFirstRadio,    kIdAutoSens, kIdAuxRecording,
                                    kIdEnableFinalE,  kIdFinalE,         kIdSwapElectrodes};
  // The swap label differs from the default in Cv only by its trailing space, so dropping the
  // argument would change the text.
  CvDialog({"CCv3202C", 722, kCap, cv3202C, 10, 0.000001, 10000, 0.001, 0.064, 1000000, &Decades(1, 12), nullptr,
            "0.01", "0.25", "", "", 0.2, "Swap Electrode 1 and 2 if Scan Rate is <= 25 V/s "});
}
