// Earlier-series chronopotentiometry, current-ramp and multi-current-step dialogs.
#include "series/seriesbuild.h"

using namespace series;

namespace {

// Builds the chronopotentiometry, current-ramp and multi-step parameter dialogs, one builder run
// per class name and template number. Each builder opens a Dlg, adds fields that tie a control id
// to a model member with a label and a range, then sets tab order and group boxes. The sequence of
// those add calls is the exchange order, so the id vectors decide behaviour as well as content. A
// Cp row holds what differs between the chronopotentiometry dialogs, and CpDialog turns it into
// calls. AddSeriesCpDialogs supplies the rows and is the one function here with external linkage.
struct Cp {
  const char* cls;
  int tmpl;
  const char* caption;
  std::vector<int> order;  // exchange order; kIdFirstRadio mirrored when `mirror`
  // One bound serves both currents symmetrically: 0.25 gives -0.25 to 0.25 A for cathodic and
  // anodic alike. ivLo and ivHi limit the storage interval in seconds.
  double current, ivLo, ivHi;
  // Read only when the order lists kIdAuxRecording.
  const char* aux;
  bool cathdic;            // the template's "Cathdic" spelling
  bool mirror;             // priority kept by click handlers, not exchanged
};

const char* kAux0005 = "Auxiliary Signal Recording When Sample Interval >= 0.0005 s";
const char* kAux005 = "Auxiliary Signal Recording When Sample Interval >= 0.005 s";

// Adds one field per id in the given order, so a row can change its exchange sequence without
// touching the switch. An id without a case adds nothing and reports nothing, so a new field needs
// a case here as well as an entry in the order.
void CpDialog(const Cp& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) {
    switch (id) {
      case kIdCount: d.Count(kIdCount, "&Number of Segments", &M::m_segments, 1, 1000000); break;
      case kIdHighE: d.Num(kIdHighE, "&High E Limit (V)", &M::m_highELimit, -10, 10); break;
      case kIdLowE: d.Num(kIdLowE, "&Low E Limit (V)", &M::m_lowELimit, -10, 10); break;
      case kIdCathodicCurrent:
        d.Num(kIdCathodicCurrent, "&Cathodic Current (A)", &M::m_cathodicCurrent, -c.current, c.current);
        break;
      case kIdAnodicCurrent:
        d.Num(kIdAnodicCurrent, "&Anodic Current (A)", &M::m_anodicCurrent, -c.current, c.current);
        break;
      case kIdSampleInterval:
        d.Num(kIdSampleInterval, "&Data Storage Intvl (sec)", &M::m_sampleInterval, c.ivLo, c.ivHi);
        break;
      case kIdCathodicTime:
        // Both step times start at 0.005 s, so zero is out of range, whereas the hold times below
        // may be 0.
        d.Num(kIdCathodicTime, c.cathdic ? "Cathdic &Time (sec)" : "Cathodic &Time (sec)", &M::m_cathodicTime, 0.005,
              100000);
        break;
      case kIdAnodicTime: d.Num(kIdAnodicTime, "Anodic Ti&me (sec)", &M::m_anodicTime, 0.005, 100000); break;
      case kIdInitialPolarity:
        d.List(kIdInitialPolarity, "&Initial Polarity", &M::m_polarity, Fixed({"Cathodic", "Anodic"}));
        break;
      case kIdAuxRecording: d.Check(kIdAuxRecording, c.aux, &M::m_auxiliarySignalRecording); break;
      case kIdFirstRadio:
        d.Radio(kIdFirstRadio, {"&Potential", "Tim&e"}, &M::m_switchPriority);
        // Mirror names no control, so keep it directly behind the Radio call it refers to.
        if (c.mirror) d.Mirror();
        break;
      case kIdHighEHoldTime: d.Num(kIdHighEHoldTime, "High E Hold Time (sec)", &M::m_highEHoldTime, 0, 100000); break;
      case kIdLowEHoldTime: d.Num(kIdLowEHoldTime, "Low E Hold time (sec)", &M::m_lowEHoldTime, 0, 100000); break;
      case kIdQcmOn: d.Check(kIdQcmOn, "QCM On if Sample Interval >= 0.005s", &M::m_qcmOn); break;
    }
  }
  // Tab order is independent of exchange order. One list serves every row, so it also names
  // controls a row never adds, such as the hold times for CCp38.
  d.Tab({kIdCathodicCurrent, kIdAnodicCurrent, kIdHighE, kIdHighEHoldTime, kIdLowE, kIdLowEHoldTime, kIdCathodicTime,
         kIdAnodicTime, kIdInitialPolarity, kIdSampleInterval, kIdCount, kIdFirstRadio, kIdAuxRecording, kIdQcmOn});
  d.Box("Current Switching Priority", {kIdFirstRadio});
  // A mirrored radio is not exchanged, so its member gets an explicit starting value of 0; rows
  // that exchange the radio set no default here.
  if (c.mirror) d.Defaults([](M& m) { m.m_switchPriority = 0; });
}

// Uses the same order-driven scheme as CpDialog. The caller supplies the current bound, the
// shortest interval and the scan rate range, while the longest interval stays fixed at 32 s. All
// callers list the same six ids that the tab list names, differing only in sequence.
void CpcrDialog(const char* cls, int tmpl, std::vector<int> order, double current, double ivLo, double rateLo,
                double rateHi) {
  Dlg d(cls, tmpl, "Chronopotentiometry with Current Ramp Parameters");
  for (int id : order) {
    switch (id) {
      case kIdHighE: d.Num(kIdHighE, "&High E Limit (V)", &M::m_highELimit, -10, 10); break;
      case kIdLowE: d.Num(kIdLowE, "&Low E Limit (V)", &M::m_lowELimit, -10, 10); break;
      case kIdInitCurrent: d.Num(kIdInitCurrent, "&Initial Current (A)", &M::m_initCurrent, -current, current); break;
      case kIdFinalCurrent: d.Num(kIdFinalCurrent, "&Final Current (A)", &M::m_finalCurrent, -current, current); break;
      case kIdSampleInterval:
        d.Num(kIdSampleInterval, "&Data Storage Intvl (sec)", &M::m_sampleInterval, ivLo, 32);
        break;
      case kIdScanRate: d.Num(kIdScanRate, "Current Scan Rate (A/s)", &M::m_currentScanRate, rateLo, rateHi); break;
    }
  }
  d.Tab({kIdInitCurrent, kIdFinalCurrent, kIdScanRate, kIdHighE, kIdLowE, kIdSampleInterval});
}

// Index k means step k + 1 here and in the three tables that follow, so all four must stay
// aligned. The ids have no regular spacing and cannot be computed: step 1 pairs time 1072 with
// current 1076, step 3 pairs 1081 with 1080.
constexpr int kStepTimeId[12] = {1072, 1075, 1081, 1085, 1089, 1093, 1096, 1098, 1100, 1102, 1104, 1106};
constexpr int kStepCurrentId[12] = {1076, 1077, 1080, 1084, 1088, 1092, 1094, 1097, 1099, 1101, 1103, 1105};
const char* const kStepLabel[12] = {"Step 1 (A)", "Step 2 (A)", "Step 3 (A)",  "Step 4 (A)",
                                    "Step 5 (A)", "Step 6 (A)", "Step 7 (A)",  "Step 8 (A)",
                                    "Step 9 (A)", "Step 10 (A)", "Step 11 (A)", "Step 12 (A)"};
const char* const kStepBox[12] = {"Step 1", "Step 2", "Step 3", "Step 4",  "Step 5",  "Step 6",
                                  "Step 7", "Step 8", "Step 9", "Step 10", "Step 11", "Step 12"};

// Adds twelve current and time pairs plus the shared fields. currentsFirst moves only the block of
// currents within the exchange order; tab order and boxes come out the same either way.
void CpcsDialog(const char* cls, int tmpl, bool currentsFirst, double current) {
  Dlg d(cls, tmpl, "Multi-Current Steps Parameters");
  d.Count(kIdCount, "No. of Cycles", &M::m_cycles, 1, 10000);
  auto currents = [&] {
    for (int k = 0; k < 12; ++k) d.NumAt(kStepCurrentId[k], kStepLabel[k], &M::m_stepI, k, -current, current);
  };
  // Step 1 must last at least 0.001 s, while steps 2 to 12 accept 0.
  auto times = [&] {
    for (int k = 0; k < 12; ++k)
      d.NumAt(kStepTimeId[k], "Step Time (s)", &M::m_stepTime, k, k == 0 ? 0.001 : 0, 10000);
  };
  // This test and its opposite further down are complementary, so the currents are added exactly
  // once, either before the times or after the potential limits.
  if (currentsFirst) currents();
  times();
  d.Num(kIdStepSampleInterval, "Smpl Intv (s)", &M::m_sampleInterval, 0.0001, 1)
      .Num(kIdHighE, "&High E Limit (V)", &M::m_highELimit, -10, 10)
      .Num(kIdLowE, "&Low E Limit (V)", &M::m_lowELimit, -10, 10);
  if (!currentsFirst) currents();
  // Tab order interleaves what the exchange order keeps in blocks: 1076, 1072, 1077, 1075 and so
  // on, 24 step controls followed by the four shared ones.
  std::vector<int> tab;
  for (int k = 0; k < 12; ++k) {
    tab.push_back(kStepCurrentId[k]);
    tab.push_back(kStepTimeId[k]);
    d.Box(kStepBox[k], {kStepCurrentId[k], kStepTimeId[k]});
  }
  for (int id : {kIdHighE, kIdLowE, kIdCount, kIdStepSampleInterval}) tab.push_back(id);
  d.Tab(tab);
}

}  // namespace

void AddSeriesCpDialogs() {
  // The usual run of nine fields; rows that need these in another sequence spell out their own
  // vector.
  const std::vector<int> n = {kIdCount,          kIdHighE,        kIdLowE,       kIdCathodicCurrent, kIdAnodicCurrent,
                              kIdSampleInterval, kIdCathodicTime, kIdAnodicTime, kIdInitialPolarity};  // the nine
  // Returns before + nine + after. The first vector is taken by value and extended in place, so
  // the caller's copy is untouched: one id before and one after yields eleven.
  auto with = [&n](std::vector<int> before, std::vector<int> after) {
    before.insert(before.end(), n.begin(), n.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  const char* kCap = "Chronopotentiometry Parameters";
  CpDialog({"CCp38", 469, kCap, with({}, {kIdFirstRadio}), 2, 0.0025, 32, "", true, false});
  CpDialog({"CCp38A", 600, kCap, with({kIdAuxRecording}, {kIdFirstRadio}), 2, 0.0001, 32, kAux005, true, false});
  // Initial polarity comes ahead of the segment count here, which breaks the run of nine, so the
  // list cannot be made by with().
  const std::vector<int> cp17 = {kIdQcmOn,        kIdInitialPolarity, kIdCount,         kIdHighE,
                                 kIdLowE,         kIdCathodicCurrent, kIdAnodicCurrent, kIdSampleInterval,
                                 kIdCathodicTime, kIdAnodicTime,      kIdFirstRadio};
  CpDialog({"CCp17", 377, kCap, cp17, 0.25, 0.0025, 32, "", true, true});
  const std::vector<int> cp17A0 = {kIdAuxRecording, kIdQcmOn};
  const std::vector<int> cp17A1 = {kIdFirstRadio};
  CpDialog({"CCp17A", 586, kCap, with(cp17A0, cp17A1), 0.25, 0.0001, 32, kAux005, true, false});
  // Nine plus these five covers all fourteen cases of CpDialog, the fullest of the rows.
  const std::vector<int> cp17B = {kIdAuxRecording, kIdFirstRadio, kIdHighEHoldTime, kIdLowEHoldTime, kIdQcmOn};
  CpDialog({"CCp17B", 777, kCap, with({}, cp17B), 0.25, 0.0001, 500, kAux0005, false, false});
  CpDialog({"CCp23", 150, kCap, with({}, {kIdFirstRadio}), 2, 0.0025, 32, "", false, true});
  const std::vector<int> cp23a0 = {kIdAuxRecording};
  const std::vector<int> cp23a1 = {kIdFirstRadio};
  CpDialog(
      {"CCp23a", 447, "Parameters of Chronopotentiometry", with(cp23a0, cp23a1), 2, 0.0025, 32, kAux005, false, false});
  // Written out because the two currents are exchanged last, after the priority radio.
  const std::vector<int> cp23B = {kIdAuxRecording,   kIdCount,           kIdHighE,        kIdLowE,
                                  kIdSampleInterval, kIdCathodicTime,    kIdAnodicTime,   kIdInitialPolarity,
                                  kIdFirstRadio,     kIdCathodicCurrent, kIdAnodicCurrent};
  CpDialog({"CCp23B", 530, kCap, cp23B, 2, 0.0001, 500, kAux0005, false, false});
  const std::vector<int> cp23C = {kIdAuxRecording, kIdFirstRadio, kIdHighEHoldTime, kIdLowEHoldTime};
  CpDialog({"CCp23C", 760, kCap, with({}, cp23C), 2, 0.0001, 500, kAux0005, false, false});
  const std::vector<int> cp32B0 = {kIdAuxRecording};
  const std::vector<int> cp32B1 = {kIdFirstRadio};
  CpDialog({"CCp32B", 572, kCap, with(cp32B0, cp32B1), 0.01, 0.0001, 32,
            "Auxiliary Signal Recording When Sample Interval >= 0.01 s", false, false});
  {
    // Galvanostatic charge-discharge: the chronopotentiometry fields under other labels
    // (charging current on the anodic current's control, discharging on the cathodic current's, charge time on
    // the cathodic time's, discharge time on the anodic time's).
    Dlg d("CCp53", 802, "Galvanostatic Charge-Discharge Parameters");
    // Built directly because CpDialog fixes the potential limits at 10 V and the shortest times at
    // 0.005 s, while this dialog needs 5 V and 1 s besides its own labels. The call chain is the
    // exchange order.
    d.Count(kIdCount, "&Number of Segments", &M::m_segments, 1, 1000000)
        .Num(kIdHighE, "&High E Limit (V)", &M::m_highELimit, -5, 5)
        .Num(kIdLowE, "&Low E Limit (V)", &M::m_lowELimit, -5, 5)
        .Num(kIdAnodicCurrent, "&Charging Current (A)", &M::m_anodicCurrent, -3, 3)
        .Num(kIdCathodicCurrent, "&Discharging Current (A)", &M::m_cathodicCurrent, -3, 3)
        .Num(kIdSampleInterval, "&Data Storage Intvl (sec)", &M::m_sampleInterval, 0.2, 500)
        .Num(kIdAnodicTime, "Discharge Ti&me (sec)", &M::m_anodicTime, 1, 100000)
        .Num(kIdCathodicTime, "Charge &Time (sec)", &M::m_cathodicTime, 1, 100000)
        .List(kIdInitialPolarity, "&Initial Polarity", &M::m_polarity, Fixed({"Discharge", "Charge"}))
        .Radio(kIdFirstRadio, {"&Potential", "Tim&e"}, &M::m_switchPriority)
        .Num(kIdHighEHoldTime, "High E Hold Time (sec)", &M::m_highEHoldTime, 0, 100000)
        .Num(kIdLowEHoldTime, "Low E Hold Time (sec)", &M::m_lowEHoldTime, 0, 100000);
    d.Tab({kIdCathodicCurrent, kIdAnodicCurrent, kIdHighE, kIdHighEHoldTime, kIdLowE, kIdLowEHoldTime, kIdCathodicTime,
           kIdAnodicTime, kIdInitialPolarity, kIdSampleInterval, kIdCount, kIdFirstRadio});
    d.Box("Current Switching Priority", {kIdFirstRadio});
  }
  // The ramp rate range starts above zero in each of these calls, so a rate of 0 is out of range.
  CpcrDialog("CCpcr38", 470, {kIdHighE, kIdLowE, kIdInitCurrent, kIdFinalCurrent, kIdSampleInterval, kIdScanRate}, 2,
             0.002, 1e-10, 0.1);
  CpcrDialog("CCpcr23", 186, {kIdHighE, kIdLowE, kIdSampleInterval, kIdScanRate, kIdInitCurrent, kIdFinalCurrent}, 2,
             0.0001, 1e-10, 0.1);
  CpcrDialog("CCpcr32B", 577, {kIdHighE, kIdLowE, kIdInitCurrent, kIdFinalCurrent, kIdSampleInterval, kIdScanRate},
             0.005, 0.0001, 1e-12, 0.001);
  // CCpcs exchanges its currents last within 2 A; CCpcs32B exchanges them right after the cycle
  // count within 0.01 A.
  CpcsDialog("CCpcs", 512, false, 2);
  CpcsDialog("CCpcs32B", 573, true, 0.01);
}
