// Earlier-series chronocoulometry dialogs.
#include "series/seriesbuild.h"

using namespace series;

namespace {

// "1.e-1 A/V" ... and "1.e-6 C/V" ...: the charge and current lists.
const Entries& ChargeList(bool steps) {
  // Both lists are built on the first call, whichever one is asked for, and then kept for the life
  // of the program. This one has 44 entries: 1 + 11 x 3 in A/V, then 1 + 3 x 3 in C/V.
  static const Entries k44 = [] {
    Entries v;
    // For example, add(5, 2, " A/V") appends "5.e-2 A/V".
    auto add = [&v](int m, int e, const char* unit) { v.push_back(std::to_string(m) + ".e-" + std::to_string(e) + unit); };
    add(1, 1, " A/V");
    // Each decade runs 5, 2, 1 so that the values keep falling: 1.e-1 is followed by 5.e-2, 2.e-2,
    // 1.e-2 and 5.e-3.
    for (int e = 2; e <= 12; ++e)
      for (int m : {5, 2, 1}) add(m, e, " A/V");
    // The charge entries start at position 34, counted from 0; adding or removing a current entry
    // would shift them.
    add(1, 6, " C/V");
    for (int e = 7; e <= 9; ++e)
      for (int m : {5, 2, 1}) add(m, e, " C/V");
    return v;
  }();
  static const Entries k14 = [] {
    Entries v;
    // Ten current entries at positions 0 to 9, then four charge entries at 10 to 13.
    for (int e = 3; e <= 12; ++e) v.push_back("1.e-" + std::to_string(e) + " A/V");
    for (int e = 6; e <= 9; ++e) v.push_back("1.e-" + std::to_string(e) + " C/V");
    return v;
  }();
  return steps ? k44 : k14;
}

// One row for CcSingle. pwLo precedes siLo here, the reverse of the chronoamperometry row.
struct Cc {
  const char* cls;
  int tmpl;
  const char* caption;
  std::vector<int> order;
  double pot;
  long stepsHi;
  double pwLo, siLo;
  const Entries* list;
  bool chargeLabel;
  // When set, AltList125 supplies the sensitivities and list may be null.
  bool altList;
};

// Adds one control per id in the row's order; ids outside the switch are ignored.
void CcSingle(const Cc& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) {
    switch (id) {
      case kIdCount: d.Count(kIdCount, "&Number of Steps", &M::m_steps, 1, c.stepsHi); break;
      case kIdFinalE: d.Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -c.pot, c.pot); break;
      case kIdInitE: d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -c.pot, c.pot); break;
      case kIdPulseWidth: d.Num(kIdPulseWidth, "Pulse Width (sec)", &M::m_pulseWidth, c.pwLo, 1000); break;
      case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case kIdSampleInterval:
        d.Num(kIdSampleInterval, "Sample Inter&val (sec)", &M::m_sampleInterval, c.siLo, 10);
        break;
      case kIdSensitivity: {
        const char* label = c.chargeLabel ? "&Sensitivity (C or A/V)" : "&Sensitivity (A/V)";
        // altList is checked before list is dereferenced, which CCc23A relies on with its null
        // list.
        if (c.altList) d.ListBy(kIdSensitivity, label, &M::m_sensitivity, AltList125);
        else d.List(kIdSensitivity, label, &M::m_sensitivity, *c.list);
        break;
      }
    }
  }
  d.Tab({kIdInitE, kIdFinalE, kIdCount, kIdPulseWidth, kIdSampleInterval, kIdQuietTime, kIdSensitivity});
}

void CcMulti(const char* cls, int tmpl, const char* caption, int full, double pot, double epot, long stepsHi,
             double pwLo, double siLo, bool indep, bool gains) {
  Dlg d(cls, tmpl, caption);
  // Always 2 and 8, even for CCc47, whose full is 4.
  Ons(d, 2, 8);
  Scans(d, full, true);
  Sensitivities(d, 1, full, Decades(3, 9));
  d.Count(kIdCount, "&Number of Steps", &M::m_steps, 1, stepsHi);
  Potentials(d, full, -epot, epot);
  d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdSampleInterval, "Sample Inter&val (sec)", &M::m_sampleInterval, siLo, 50)
      .Num(kIdPulseWidth, "Pulse Width (sec)", &M::m_pulseWidth, pwLo, 1000)
      .Radio(kIdFirstRadio, kSimSeq, &M::m_scanMode)
      .Check(kIdE1On, "E1 On", &M::m_e1On);
  // CCc35A and CCc47 get this box, but the tab list below doesn't name it, unlike the one in
  // CaMulti.
  if (indep) d.Check(kIdIndependentCell, "Independent Cell", &M::m_independentCell);
  if (gains) AcGains(d);
  d.Tab({kIdInitE, kIdFinalE, kIdCount, kIdPulseWidth, kIdSampleInterval, kIdQuietTime, kIdSensitivity, kIdE1On,
         kIdFirstRadio});
  // The radio pair is bound to m_scanMode here, whereas CaMulti binds the same control id to
  // m_stepMode.
  d.Box("Scan Mode", {kIdFirstRadio});
  ElectrodeBoxes(d, full, true, gains);
  ScanRules(d, full, true);
}

}  // namespace

void AddSeriesCcDialogs() {
  CcMulti("CCc35", 436, "Parameters for Chronocoulometry", 8, 3.276, 2, 32, 0.001, 0.00002, false, false);
  CcMulti("CCc35A", 684, "Chronocoulometry Parameters", 8, 10, 10, 320, 0.0001, 0.000001, true, false);
  CcMulti("CCc47", 842, "Chronocoulometry Parameters", 4, 10, 10, 320, 0.0001, 0.000001, true, true);
  // The usual exchange order. cc26 and cc26A hold the same seven ids in other sequences, so they
  // can't be replaced by this one without changing the exchange.
  const std::vector<int> kStd = {kIdCount,     kIdFinalE,         kIdInitE,      kIdPulseWidth,
                                 kIdQuietTime, kIdSampleInterval, kIdSensitivity};
  const char* kCap = "Chronocoulometry Parameters";
  CcSingle({"CCc38", 455, kCap, kStd, 10, 320, 0.001, 0.00002, &Decades02(10), false, false});
  CcSingle({"CCc41", 486, kCap, kStd, 2, 320, 0.001, 0.00005, &Decades(3, 9), false, false});
  CcSingle({"CCc41A", 606, kCap, kStd, 2.4, 320, 0.001, 0.0001, &Decades(2, 9), false, false});
  CcSingle({"CCc23", 139, kCap, kStd, 10, 2, 0.0001, 0.000003, &Steps125(1, 34), false, false});
  CcSingle({"CCc23A", 334, kCap, kStd, 10, 320, 0.0001, 0.000002, nullptr, false, true});
  // ChargeList mixes A/V and C/V entries, so the row also sets chargeLabel to get the "C or A/V"
  // label. CCc32B does the same with the shorter list.
  CcSingle({"CCc23B", 513, "Parameters for Chronocoulometry", kStd, 10, 320, 0.0001, 0.000002, &ChargeList(true), true,
            false});
  const std::vector<int> cc26 = {kIdFinalE,         kIdInitE, kIdPulseWidth, kIdQuietTime,
                                 kIdSampleInterval, kIdCount, kIdSensitivity};
  CcSingle({"CCc26", 185, kCap, cc26, 10, 2, 0.0001, 0.000003, &Decades(1, 12), false, false});
  const std::vector<int> cc26A = {kIdSensitivity, kIdCount,          kIdFinalE, kIdPulseWidth,
                                  kIdQuietTime,   kIdSampleInterval, kIdInitE};
  CcSingle({"CCc26A", 351, kCap, cc26A, 10, 320, 0.0001, 0.000002, &Steps125(1, 34), false, false});
  CcSingle({"CCc29", 184, kCap, kStd, 2, 2, 0.1, 0.005, &Steps125(3, 23), false, false});
  // Up to 2 steps with pulses from 0.1 s; CCc32B below raises the limit to 320 steps and goes down
  // to 0.001 s.
  CcSingle({"CCc32", 308, kCap, kStd, 3.275, 2, 0.1, 0.005, &Decades(3, 12), false, false});
  CcSingle({"CCc32B", 558, kCap, kStd, 10, 320, 0.001, 0.00002, &ChargeList(false), true, false});
}
