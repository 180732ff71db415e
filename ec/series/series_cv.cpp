// Earlier-series cyclic voltammetry dialogs: one, two and up to eight working electrodes.
#include <algorithm>
#include <memory>
#include <string>

#include "series/seriesbuild.h"

using namespace series;

namespace {

struct Cv {
  const char* cls;
  int tmpl;
  const char* caption;
  std::vector<int> order;      // exchange order by control id
  double pot, rateLo, rateHi, siLo, siHi;
  long segHi;
  const Entries* list;         // electrode 1 (nullptr: chosen by m_sensitivityListKind)
  const Entries* list2;        // electrode 2 where it differs
  const char* auto_;           // Auto Sens threshold in its label
  const char* aux;             // Aux Recording threshold
  const char* hra;             // High Res ADC threshold
  const char* qcm;             // QCM On label
  double diff = 0;             // Differential E bound (mode style)
  const char* swap = "Swap Electrode 1 and 2 if Scan Rate is <= 25 V/s";
};

// CCv3200C's list choice: 0 decades from 1.e-003, 1 decades from 1.e-001, 2 with the 0.2 head.
const Entries& Cv3200cList(const M& m) {
  switch (m.m_sensitivityListKind) {
    case 0: return Decades(3, 12);
    case 1: return Decades(1, 12);
    case 2: return Decades02(12);
    default: return Empty();
  }
}

std::string Label(const char* head, const char* thr) { return std::string(head) + thr + " V/s"; }

const std::vector<std::string> kModes = {"Off", "Constant E", "Scan", "Diff Scan"};

void CvField(Dlg& d, const Cv& c, int id) {
  switch (id) {
    case 134: d.Num(134, "&Init E (V)", &M::m_initE, -c.pot, c.pot); break;
    case 149: d.Num(149, "&High E (V)", &M::m_highE, -c.pot, c.pot); break;
    case 150: d.Num(150, "&Low E (V)", &M::m_lowE, -c.pot, c.pot); break;
    case 135: d.Num(135, "Final E (V)", &M::m_finalE, -c.pot, c.pot); break;
    case 137: d.Num(137, "Scan &Rate (V/s)", &M::m_scanRate, c.rateLo, c.rateHi); break;
    case 128: d.Count(128, "S&weep Segments", &M::m_segments, 1, c.segHi); break;
    case 138: d.Num(138, "Sa&mple Interval (V)", &M::m_sampleInterval, c.siLo, c.siHi); break;
    case 139: d.Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
    case 436: d.List(436, "Initial Scan &Polarity", &M::m_scanPolarity, Fixed({"Negative", "Positive"})); break;
    case 321:
      if (c.list) d.List(321, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list);
      else d.ListBy(321, "&Sensitivity (A/V)", &M::m_sensitivity, Cv3200cList);
      break;
    case 523: d.Check(523, KeepLabel(Label("&Auto Sens if Scan Rate <= ", c.auto_)), &M::m_autoSens); break;
    case 1062:
      d.Check(1062,
              std::string(c.aux) == "Singal" ? "Auxiliary Singal Recording if Scan Rate <= 0.25 V/s"
                                             : KeepLabel(Label("Auxiliary Signal Recording if Scan Rate <= ", c.aux)),
              &M::m_auxiliarySignalRecording);
      break;
    case 1069: d.Check(1069, "Scan Complete Cycles", &M::m_completeCycles); break;
    case 1111: d.Check(1111, KeepLabel(Label("High Resolution ADC if Scan Rate <= ", c.hra)), &M::m_highResolutionAdc); break;
    case 1113: d.Check(1113, c.qcm, &M::m_qcmOn); break;
    case 1461: d.Check(1461, "Enable Final E", &M::m_enableFinalE); break;
    // The second electrode.
    case 521: d.Check(521, "On", &M::m_e2On); break;
    case 538: d.Check(538, "Scan", &M::m_e2Scan).Rule(538, &M::m_e2Scan, {522}); break;
    case 522: d.Num(522, "Potential (V)", &M::m_e2Potential, -c.pot, c.pot); break;
    case 510: d.List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, c.list2 ? *c.list2 : *c.list); break;
    case 1257: d.Num(1257, "Differential E (V)", &M::m_differentialE, -c.diff, c.diff); break;
    case 201: d.Radio(201, kModes, &M::m_e2Mode); break;
    case 1063: d.Check(1063, c.swap, &M::m_swapElectrodes); break;
  }
}

// Final E enabled only while Enable Final E is set.
void FinalERule(Dlg& d) { d.Rule(1461, &M::m_enableFinalE, {135}, true); }

TechDialogDef& CvDialog(const Cv& c, bool finalERule = false) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) CvField(d, c, id);
  d.Tab({134, 149, 150, 135, 436, 137, 128, 138, 139, 321, 522, 1257, 510, 521, 538, 201, 1063, 523, 1069, 1461,
         1062, 1111, 1113});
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
  if (finalERule) FinalERule(d);
  return d.def;
}

// CCv17: QCM On switches Auto Sens off, and Auto Sens cannot be switched on while QCM On is on.
void OnQcmOn(CTechniqueDialog& dlg) {
  dlg.m_qcmOn = dlg.m_qcmOn ? 0 : 1;
  if (dlg.m_qcmOn) {
    dlg.m_autoSens = 0;
    dlg.SetCheck(523, 0);
  }
}

void OnAutoSens(CTechniqueDialog& dlg) {
  dlg.m_autoSens = dlg.m_autoSens ? 0 : 1;
  if (dlg.m_qcmOn) {
    dlg.m_autoSens = 0;
    dlg.SetCheck(523, 0);
  }
}

void CvMulti(const char* cls, int tmpl, int full, bool cycles, bool indep, bool finalE, double pot, double epot,
             double rateHi, bool gains) {
  Dlg d(cls, tmpl, "Cyclic Voltammetry Parameters");
  Ons(d, 2, 8);
  if (cycles) d.Check(1069, "Scan Complete Cycles", &M::m_completeCycles);
  Scans(d, full, false);
  d.List(436, "Initial Scan &Polarity", &M::m_scanPolarity, Fixed({"Negative", "Positive"}));
  Sensitivities(d, 1, full, Decades(3, 9));
  d.Count(128, "S&weep Segments", &M::m_segments, 1, 1000000);
  Potentials(d, full, -epot, epot);
  if (!finalE) {
    d.Num(149, "&High E (V)", &M::m_highE, -pot, pot).Num(134, "&Init E (V)", &M::m_initE, -pot, pot);
    d.Num(150, "&Low E (V)", &M::m_lowE, -pot, pot);
  } else {
    d.Num(134, "&Init E (V)", &M::m_initE, -pot, pot);
  }
  d.Num(139, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(138, "Sa&mple Interval (V)", &M::m_sampleInterval, 0.001, 0.02)
      .Num(137, "Scan &Rate (V/s)", &M::m_scanRate, 0.000001, rateHi)
      .Radio(201, kSimSeq, &M::m_scanMode)
      .Check(1012, "E1 On", &M::m_e1On);
  if (indep) d.Check(1449, "Independent Cell", &M::m_independentCell);
  if (finalE) {
    d.Check(1461, "Enable Final E", &M::m_enableFinalE)
        .Num(135, "Final E (V)", &M::m_finalE, -pot, pot)
        .Num(149, "&High E (V)", &M::m_highE, -pot, pot)
        .Num(150, "&Low E (V)", &M::m_lowE, -pot, pot);
    FinalERule(d);
  }
  if (gains) AcGains(d);
  if (gains) d.Tab({134, 149, 150, 135, 436, 137, 128, 138, 139, 321, 1012, 1461});
  else d.Tab({134, 149, 150, 135, 436, 137, 128, 138, 139, 321, 1012, 1069, 1461, 1449, 201});
  d.Box("Scan Mode", {201});
  ElectrodeBoxes(d, full, true, gains);
  ScanRules(d, full, false);
}

}  // namespace

void AddSeriesCvDialogs() {
  const char* kCap = "Cyclic Voltammetry Parameters";
  const char* kQcm025 = "QCM On if Scan Rate <= 0.25 V/s";
  const std::vector<int> k38 = {523, 1069, 128, 149, 134, 150, 139, 138, 137, 436, 321};
  const std::vector<int> k38A = {523, 1062, 1069, 128, 149, 134, 150, 139, 138, 137, 436, 321};
  std::vector<int> k23A = k38A;
  k23A.push_back(1111);
  std::vector<int> k17A = k23A;
  k17A.push_back(1113);
  const std::vector<int> k2900C = {128, 149, 134, 150, 139, 137, 138, 436, 321, 523, 1062, 1461, 135};
  std::vector<int> k17B = k2900C;
  k17B.push_back(1113);
  const std::vector<int> k3200 = {128, 149, 134, 150, 139, 137, 138, 1069, 436, 321};
  std::vector<int> k3200B = k3200;
  k3200B.insert(k3200B.end(), {1062, 1111});
  const std::vector<int> k41 = {128, 149, 134, 150, 139, 138, 137, 1069, 436, 321};
  const auto& s125 = Steps125(1, 34);

  // One working electrode.
  {
    TechDialogDef& d = CvDialog({"CCv17", 363, kCap, {523, 1069, 321, 128, 149, 134, 150, 139, 138, 137, 436, 1113}, 10,
                                 0.000001, 20000, 0.001, 0.05, 10000, &s125, nullptr, "0.01", "", "",
                                 "QCM On if Scan Rate <= 1V/s"});
    d.handlers.emplace_back(1113, OnQcmOn);
    d.handlers.emplace_back(523, OnAutoSens);
  }
  CvDialog({"CCv17A", 582, kCap, k17A, 10, 0.000001, 2000, 0.000001, 0.064, 1000000, &s125, nullptr, "0.01", "0.25",
            "0.5", kQcm025});
  CvDialog({"CCv17B", 773, kCap, k17B, 10, 0.000001, 10000, 0.001, 0.064, 1000000, &Decades(1, 12), nullptr, "0.01",
            "0.25", "", kQcm025});
  CvDialog({"CCv23", 144, kCap, {128, 149, 134, 150, 139, 138, 137, 523, 1069, 436, 321}, 10, 0.000001, 20000, 0.001,
            0.064, 1000000, &s125, nullptr, "0.01", "", "", ""});
  CvDialog({"CCv23A", 345, kCap, k23A, 10, 0.000001, 20000, 0.000001, 0.064, 1000000, &s125, nullptr, "0.01", "0.5",
            "0.2", ""});
  CvDialog({"CCv23B", 522, kCap, k23A, 10, 0.000001, 20000, 0.000001, 0.064, 1000000, &s125, nullptr, "0.01", "0.5",
            "0.5", ""});
  CvDialog({"CCv23C", 635, kCap, {523, 1062, 128, 134, 139, 138, 137, 321, 135, 1461, 149, 150, 436}, 10, 0.000001,
            20000, 0.001, 0.064, 1000000, &Decades(1, 12), nullptr, "0.01", "0.25", "", ""},
           true);
  CvDialog({"CCv38", 452, kCap, k38, 10, 0.000001, 500, 0.001, 0.064, 1000000, &Decades02(10), nullptr, "0.01", "", "",
            ""});
  CvDialog({"CCv38A", 596, kCap, k38A, 10, 0.000001, 2000, 0.000001, 0.064, 1000000, &Steps125Wide(), nullptr, "0.01",
            "Singal", "", ""});
  CvDialog({"CCv41", 481, kCap, k41, 2, 0.000001, 10, 0.001, 0.064, 1000000, &Decades(3, 9), nullptr, "", "", "", ""});
  CvDialog({"CCv41A", 607, kCap, k41, 2.4, 0.000001, 10, 0.001, 0.064, 1000000, &Decades(2, 9), nullptr, "", "", "",
            ""});
  CvDialog({"CCv53", 857, kCap, {128, 149, 134, 150, 138, 137, 436}, 5, 0.000001, 0.005, 0.0001, 0.01, 65535, nullptr,
            nullptr, "", "", "", ""});
  CvDialog({"CCv2900", 188, "Cyclic Voltammetry Parameter", k41, 2, 0.000001, 0.5, 0.001, 0.064, 1000000,
            &Steps125(3, 23), nullptr, "", "", "", ""});
  CvDialog({"CCv2900C", 743, kCap, k2900C, 10, 0.000001, 5000, 0.001, 0.064, 1000000, &Decades(3, 12), nullptr, "0.01",
            "0.1", "", ""});
  CvDialog({"CCv3200", 309, kCap, k3200, 3.275, 0.000001, 0.5, 0.001, 0.064, 1000000, &Decades(3, 12), nullptr, "", "",
            "", ""});
  CvDialog({"CCv3200B", 547, "Parameters for Cyclic Voltammetry", k3200B, 10, 0.000001, 30, 0.001, 0.064, 1000000,
            &Decades(3, 12), nullptr, "", "0.1", "0.5", ""});
  CvDialog({"CCv3200C", 721, kCap, k2900C, 10, 0.000001, 10000, 0.001, 0.064, 1000000, nullptr, nullptr, "0.01", "0.25",
            "", ""});

  // A second working electrode.
  CvDialog({"CCv26", 187, kCap, {128, 522, 149, 134, 150, 139, 138, 137, 523, 521, 1069, 436, 321, 510}, 10, 0.001,
            10000, 0.001, 0.064, 1000000, &Decades(1, 12), &Decades(1, 7), "0.005", "", "", ""});
  CvDialog({"CCv26A", 347, kCap, {523, 1062, 521, 1069, 128, 522, 149, 134, 150, 139, 138, 137, 436, 321, 510, 1111},
            10, 0.000001, 10000, 0.001, 0.064, 1000000, &s125, &Steps125(1, 28), "0.005", "0.5", "0.2", ""});
  CvDialog({"CCv26B", 520, kCap,
            {523, 1062, 1069, 128, 149, 134, 150, 139, 138, 137, 436, 321, 1111, 522, 510, 1257, 201}, 10, 0.000001,
            20000, 0.000001, 0.064, 1000000, &s125, nullptr, "0.005", "0.5", "0.5", "", 0.2});
  CvDialog({"CCv26C", 636, kCap, {523, 1062, 128, 134, 139, 138, 137, 436, 321, 522, 510, 1257, 201, 1461, 135, 149, 150},
            10, 0.000001, 20000, 0.001, 0.064, 1000000, &Decades(1, 12), nullptr, "0.005", "0.25", "", "", 0.4},
           true);
  const std::vector<int> k4102 = {521, 128, 522, 149, 134, 150, 139, 138, 137, 538, 1069, 436, 321, 510};
  CvDialog({"CCv4102", 480, kCap, k4102, 2, 0.000001, 10, 0.001, 0.064, 1000000, &Decades(3, 9), nullptr, "", "", "",
            ""});
  CvDialog({"CCv4102A", 603, "Parameters for Cyclic Voltammetry",
            {128, 522, 149, 134, 150, 139, 138, 137, 1069, 436, 321, 510, 1257, 201}, 2.4, 0.000001, 10, 0.001, 0.064,
            1000000, &Decades(2, 9), nullptr, "", "", "", "", 0.2});
  CvDialog({"CCv2902", 189, kCap, k4102, 2, 0.000001, 0.5, 0.001, 0.064, 1000000, &Steps125(3, 23), nullptr, "", "", "",
            ""});
  std::vector<int> k2902C = {128, 522, 149, 134, 150, 139, 138, 137, 436, 321, 510, 1257, 201, 523, 1062, 1461, 135};
  CvDialog({"CCv2902C", 744, kCap, k2902C, 10, 0.000001, 5000, 0.001, 0.064, 1000000, &Decades(3, 12), nullptr, "0.01",
            "0.1", "", "", 0.2});
  k2902C.push_back(1063);
  CvDialog({"CCv2902D", 829, kCap, k2902C, 10, 0.000001, 5000, 0.001, 0.064, 1000000, &Decades(3, 12), nullptr, "0.01",
            "0.1", "", "", 0.2});

  // Multi-electrode series.
  CvMulti("CCv35", 425, 8, true, false, false, 3.276, 2, 10, false);
  CvMulti("CCv35A", 685, 8, false, true, true, 10, 10, 20000, false);
  CvMulti("CCv47", 843, 4, false, true, true, 10, 10, 20000, true);

  // The 3202 models.
  CvDialog({"CCv3202", 310, kCap, {521, 538, 128, 522, 149, 134, 150, 139, 138, 137, 1063, 1069, 436, 321, 510}, 3.275,
            0.000001, 25, 0.001, 0.064, 1000000, &Decades(3, 12), nullptr, "", "", "", "", 0,
            "Swap Electrode 1 and 2"});
  const std::vector<int> k3202A = {128, 522, 149, 134, 150, 139, 138, 137, 1063, 1069, 436, 321, 510, 1257, 201};
  CvDialog({"CCv3202A", 510, kCap, k3202A, 3.275, 0.000001, 500, 0.0002, 0.064, 1000000, &Decades(3, 12), nullptr, "",
            "", "", "", 0.2, "Swap Electrode 1 and 2"});
  std::vector<int> k3202B = k3202A;
  k3202B.insert(k3202B.end(), {1062, 1111});
  CvDialog({"CCv3202B", 548, "Parameters for Cyclic Voltammetry", k3202B, 10, 0.000001, 30, 0.001, 0.064, 1000000,
            &Decades(3, 12), nullptr, "", "0.1", "0.5", "", 0.2, "Swap Electrode 1 and 2"});
  CvDialog({"CCv3202C", 722, kCap,
            {128, 522, 149, 134, 150, 139, 138, 137, 436, 321, 510, 1257, 201, 523, 1062, 1461, 135, 1063}, 10,
            0.000001, 10000, 0.001, 0.064, 1000000, &Decades(1, 12), nullptr, "0.01", "0.25", "", "", 0.2,
            "Swap Electrode 1 and 2 if Scan Rate is <= 25 V/s "});
}
