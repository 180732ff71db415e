// Earlier-series chronopotentiometry, current-ramp and multi-current-step dialogs.
#include "series/seriesbuild.h"

using namespace series;

namespace {

struct Cp {
  const char* cls;
  int tmpl;
  const char* caption;
  std::vector<int> order;  // exchange order; 201 mirrored when `mirror`
  double current, ivLo, ivHi;
  const char* aux;
  bool cathdic;            // the template's "Cathdic" spelling
  bool mirror;             // priority kept by click handlers, not exchanged
};

const char* kAux0005 = "Auxiliary Signal Recording When Sample Interval >= 0.0005 s";
const char* kAux005 = "Auxiliary Signal Recording When Sample Interval >= 0.005 s";

void CpDialog(const Cp& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) {
    switch (id) {
      case 128: d.Count(128, "&Number of Segments", &M::m_segments, 1, 1000000); break;
      case 149: d.Num(149, "&High E Limit (V)", &M::m_highELimit, -10, 10); break;
      case 150: d.Num(150, "&Low E Limit (V)", &M::m_lowELimit, -10, 10); break;
      case 449: d.Num(449, "&Cathodic Current (A)", &M::m_cathodicCurrent, -c.current, c.current); break;
      case 450: d.Num(450, "&Anodic Current (A)", &M::m_anodicCurrent, -c.current, c.current); break;
      case 138: d.Num(138, "&Data Storage Intvl (sec)", &M::m_sampleInterval, c.ivLo, c.ivHi); break;
      case 524:
        d.Num(524, c.cathdic ? "Cathdic &Time (sec)" : "Cathodic &Time (sec)", &M::m_cathodicTime, 0.005, 100000);
        break;
      case 525: d.Num(525, "Anodic Ti&me (sec)", &M::m_anodicTime, 0.005, 100000); break;
      case 377: d.List(377, "&Initial Polarity", &M::m_polarity, Fixed({"Cathodic", "Anodic"})); break;
      case 1062: d.Check(1062, c.aux, &M::m_auxiliarySignalRecording); break;
      case 201:
        d.Radio(201, {"&Potential", "Tim&e"}, &M::m_switchPriority);
        if (c.mirror) d.Mirror();
        break;
      case 1550: d.Num(1550, "High E Hold Time (sec)", &M::m_highEHoldTime, 0, 100000); break;
      case 1551: d.Num(1551, "Low E Hold time (sec)", &M::m_lowEHoldTime, 0, 100000); break;
      case 1113: d.Check(1113, "QCM On if Sample Interval >= 0.005s", &M::m_qcmOn); break;
    }
  }
  d.Tab({449, 450, 149, 1550, 150, 1551, 524, 525, 377, 138, 128, 201, 1062, 1113});
  d.Box("Current Switching Priority", {201});
  if (c.mirror) d.Defaults([](M& m) { m.m_switchPriority = 0; });
}

void CpcrDialog(const char* cls, int tmpl, std::vector<int> order, double current, double ivLo, double rateLo,
                double rateHi) {
  Dlg d(cls, tmpl, "Chronopotentiometry with Current Ramp Parameters");
  for (int id : order) {
    switch (id) {
      case 149: d.Num(149, "&High E Limit (V)", &M::m_highELimit, -10, 10); break;
      case 150: d.Num(150, "&Low E Limit (V)", &M::m_lowELimit, -10, 10); break;
      case 449: d.Num(449, "&Initial Current (A)", &M::m_initCurrent, -current, current); break;
      case 450: d.Num(450, "&Final Current (A)", &M::m_finalCurrent, -current, current); break;
      case 138: d.Num(138, "&Data Storage Intvl (sec)", &M::m_sampleInterval, ivLo, 32); break;
      case 137: d.Num(137, "Current Scan Rate (A/s)", &M::m_currentScanRate, rateLo, rateHi); break;
    }
  }
  d.Tab({449, 450, 137, 149, 150, 138});
}

constexpr int kStepTimeId[12] = {1072, 1075, 1081, 1085, 1089, 1093, 1096, 1098, 1100, 1102, 1104, 1106};
constexpr int kStepCurrentId[12] = {1076, 1077, 1080, 1084, 1088, 1092, 1094, 1097, 1099, 1101, 1103, 1105};
const char* const kStepLabel[12] = {"Step 1 (A)", "Step 2 (A)", "Step 3 (A)",  "Step 4 (A)",
                                    "Step 5 (A)", "Step 6 (A)", "Step 7 (A)",  "Step 8 (A)",
                                    "Step 9 (A)", "Step 10 (A)", "Step 11 (A)", "Step 12 (A)"};
const char* const kStepBox[12] = {"Step 1", "Step 2", "Step 3", "Step 4",  "Step 5",  "Step 6",
                                  "Step 7", "Step 8", "Step 9", "Step 10", "Step 11", "Step 12"};

void CpcsDialog(const char* cls, int tmpl, bool currentsFirst, double current) {
  Dlg d(cls, tmpl, "Multi-Current Steps Parameters");
  d.Count(128, "No. of Cycles", &M::m_cycles, 1, 10000);
  auto currents = [&] {
    for (int k = 0; k < 12; ++k) d.NumAt(kStepCurrentId[k], kStepLabel[k], &M::m_stepI, k, -current, current);
  };
  auto times = [&] {
    for (int k = 0; k < 12; ++k)
      d.NumAt(kStepTimeId[k], "Step Time (s)", &M::m_stepTime, k, k == 0 ? 0.001 : 0, 10000);
  };
  if (currentsFirst) currents();
  times();
  d.Num(1095, "Smpl Intv (s)", &M::m_sampleInterval, 0.0001, 1)
      .Num(149, "&High E Limit (V)", &M::m_highELimit, -10, 10)
      .Num(150, "&Low E Limit (V)", &M::m_lowELimit, -10, 10);
  if (!currentsFirst) currents();
  std::vector<int> tab;
  for (int k = 0; k < 12; ++k) {
    tab.push_back(kStepCurrentId[k]);
    tab.push_back(kStepTimeId[k]);
    d.Box(kStepBox[k], {kStepCurrentId[k], kStepTimeId[k]});
  }
  for (int id : {149, 150, 128, 1095}) tab.push_back(id);
  d.Tab(tab);
}

}  // namespace

void AddSeriesCpDialogs() {
  const std::vector<int> n = {128, 149, 150, 449, 450, 138, 524, 525, 377};  // the nine
  auto with = [&n](std::vector<int> before, std::vector<int> after) {
    before.insert(before.end(), n.begin(), n.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  const char* kCap = "Chronopotentiometry Parameters";
  CpDialog({"CCp38", 469, kCap, with({}, {201}), 2, 0.0025, 32, "", true, false});
  CpDialog({"CCp38A", 600, kCap, with({1062}, {201}), 2, 0.0001, 32, kAux005, true, false});
  CpDialog({"CCp17", 377, kCap, {1113, 377, 128, 149, 150, 449, 450, 138, 524, 525, 201}, 0.25, 0.0025, 32, "", true,
            true});
  CpDialog({"CCp17A", 586, kCap, with({1062, 1113}, {201}), 0.25, 0.0001, 32, kAux005, true, false});
  CpDialog({"CCp17B", 777, kCap, with({}, {1062, 201, 1550, 1551, 1113}), 0.25, 0.0001, 500, kAux0005, false, false});
  CpDialog({"CCp23", 150, kCap, with({}, {201}), 2, 0.0025, 32, "", false, true});
  CpDialog({"CCp23a", 447, "Parameters of Chronopotentiometry", with({1062}, {201}), 2, 0.0025, 32, kAux005, false,
            false});
  CpDialog({"CCp23B", 530, kCap, {1062, 128, 149, 150, 138, 524, 525, 377, 201, 449, 450}, 2, 0.0001, 500, kAux0005,
            false, false});
  CpDialog({"CCp23C", 760, kCap, with({}, {1062, 201, 1550, 1551}), 2, 0.0001, 500, kAux0005, false, false});
  CpDialog({"CCp32B", 572, kCap, with({1062}, {201}), 0.01, 0.0001, 32,
            "Auxiliary Signal Recording When Sample Interval >= 0.01 s", false, false});
  {
    // Galvanostatic charge-discharge: the chronopotentiometry fields under other labels
    // (charging current on 450, discharging on 449, charge time on 524, discharge time on 525).
    Dlg d("CCp53", 802, "Galvanostatic Charge-Discharge Parameters");
    d.Count(128, "&Number of Segments", &M::m_segments, 1, 1000000)
        .Num(149, "&High E Limit (V)", &M::m_highELimit, -5, 5)
        .Num(150, "&Low E Limit (V)", &M::m_lowELimit, -5, 5)
        .Num(450, "&Charging Current (A)", &M::m_anodicCurrent, -3, 3)
        .Num(449, "&Discharging Current (A)", &M::m_cathodicCurrent, -3, 3)
        .Num(138, "&Data Storage Intvl (sec)", &M::m_sampleInterval, 0.2, 500)
        .Num(525, "Discharge Ti&me (sec)", &M::m_anodicTime, 1, 100000)
        .Num(524, "Charge &Time (sec)", &M::m_cathodicTime, 1, 100000)
        .List(377, "&Initial Polarity", &M::m_polarity, Fixed({"Discharge", "Charge"}))
        .Radio(201, {"&Potential", "Tim&e"}, &M::m_switchPriority)
        .Num(1550, "High E Hold Time (sec)", &M::m_highEHoldTime, 0, 100000)
        .Num(1551, "Low E Hold Time (sec)", &M::m_lowEHoldTime, 0, 100000);
    d.Tab({449, 450, 149, 1550, 150, 1551, 524, 525, 377, 138, 128, 201});
    d.Box("Current Switching Priority", {201});
  }
  CpcrDialog("CCpcr38", 470, {149, 150, 449, 450, 138, 137}, 2, 0.002, 1e-10, 0.1);
  CpcrDialog("CCpcr23", 186, {149, 150, 138, 137, 449, 450}, 2, 0.0001, 1e-10, 0.1);
  CpcrDialog("CCpcr32B", 577, {149, 150, 449, 450, 138, 137}, 0.005, 0.0001, 1e-12, 0.001);
  CpcsDialog("CCpcs", 512, false, 2);
  CpcsDialog("CCpcs32B", 573, true, 0.01);
}
