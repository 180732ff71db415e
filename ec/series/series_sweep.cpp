// Earlier-series sweep and staircase dialogs: staircase voltammetry, Tafel plot,
// second-harmonic A.C. voltammetry, linear sweep voltammetry (one, two and eight
// electrodes) and the surface patterned conditioning dialog of series 32.
#include <algorithm>
#include <memory>
#include <string>

#include "series/seriesbuild.h"

using namespace series;

namespace {

// Adds a sensitivity list whose entries are either picked from the members by choose or fixed as
// *list. When choose is given, list is not touched, so callers may pass null for it; when choose
// is null, list must point at a real ladder. The field takes its exchange place at the moment of
// the call, so builders call this exactly where the list belongs.
void SensList(Dlg& d, int id, const char* label, int M::*m, const Entries* list, const Entries& (*choose)(const M&)) {
  if (choose) d.ListBy(id, label, m, choose);
  else d.List(id, label, m, *list);
}

// ---- Staircase voltammetry ----

void Scv(const char* cls, int tmpl, bool segments, bool e2, double pot, double stepHi, const Entries* list,
         const Entries& (*choose)(const M&)) {
  // Fields are numbered for the exchange in the order they are added, so moving a call renumbers
  // every field after it. The order the user tabs through is set separately at the end: Final E is
  // exchanged before Init E but comes after it in the tab order.
  Dlg d(cls, tmpl, "Staircase Voltammetry Parameters");
  // With segments set, the count takes exchange place 1 and Final E becomes 2; without it Final E
  // is 1 and no count is exchanged.
  if (segments) d.Count(kIdCount, "S&weep Segments", &M::m_segments, 1, 1000);
  d.Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(kIdPeriod, "Step &Period (sec)", &M::m_stepPeriod, 0.001, stepHi)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdSamplingWidth, "&Sampling Width (sec)", &M::m_samplingWidth, 0.0001, 50);
  SensList(d, kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, list, choose);
  // E2Block dereferences list and knows nothing of choose, so a class with a second electrode
  // needs a fixed ladder. CScv4102A and CScv26B, the two that set e2, both pass one.
  if (e2) E2Block(d, pot, *list);
  // One tab list serves both shapes of the dialog, so it names kIdCount even when segments is
  // false and no such field was added.
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdCount, kIdSamplingWidth, kIdPeriod, kIdQuietTime, kIdSensitivity});
}

// ---- Tafel plot ----

void Tafel(const char* cls, int tmpl, bool sens, const Entries* list, const Entries& (*choose)(const M&)) {
  Dlg d(cls, tmpl, "Tafel Plot Parameters");
  // Without sens neither list nor choose is read, which is why CTafel23 can pass null for both.
  // When present, the check box and the list lead the exchange, so the segment count is number 3
  // with them and number 1 without.
  if (sens) {
    d.Check(kIdAutoSens, "&Auto Sens", &M::m_autoSens);
    SensList(d, kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, list, choose);
  }
  d.Count(kIdCount, "&Sweep Segment", &M::m_segments, 1, 2)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -10, 10)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -10, 10)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdHoldTimeAtFinalE, "&Hold Time at Final E (s)", &M::m_holdTimeAtFinalE, 0, 100000)
      .Num(kIdScanRate, "Scan &Rate (V/s)", &M::m_scanRate, 0.000001, 0.01);
  d.Tab({kIdInitE, kIdFinalE, kIdCount, kIdHoldTimeAtFinalE, kIdScanRate, kIdQuietTime, kIdSensitivity, kIdAutoSens});
}

// ---- Second-harmonic A.C. voltammetry ----

void Shacv(const char* cls, int tmpl, bool autoScale, bool bias, double pot, double freqLo, double freqHi,
           const char* periodLabel, const Entries* list, const Entries& (*choose)(const M&)) {
  // One builder covers classes that differ in optional fields, potential and frequency limits and
  // the source of their sensitivity entries. The optional fields sit at the two ends of the
  // exchange order: the auto scale box comes before Amplitude, and the bias list comes after
  // everything else.
  Dlg d(cls, tmpl, "2nd Harmonic A.C. Voltammetry Parameters");
  if (autoScale) d.Check(kIdAutoSens, "&Auto Sensitivity Scale", &M::m_autoSensitivityScale);
  d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdFrequency, "&Frequency (Hz)", &M::m_frequency, freqLo, freqHi)
      .Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000);
  SensList(d, kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, list, choose);
  // The period is exchanged after the sensitivity list, so it cannot join the chain above. Its
  // label comes from the caller because the access key differs between classes: "&Sample Period"
  // answers to S, "Sample &Period" to P.
  d.Num(kIdPeriod, periodLabel, &M::m_samplePeriod, 1, 50);
  // Dlg::List keeps only the address of its entries, so a local vector would be gone by the time
  // the dialog opens. Fixed returns a cached list that outlives this call.
  if (bias)
    d.List(kIdBiasDcCurrent, "Bias DC Current", &M::m_biasDcCurrent,
           Fixed({"Off", "Below 1 Hz", "Below 100 Hz", "On"}));
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdAmplitude, kIdFrequency, kIdPeriod, kIdQuietTime, kIdBiasDcCurrent,
         kIdSensitivity, kIdAutoSens});
}

// ---- Surface patterned conditioning, series 32 ----

void Sc32() {
  // Both sensitivity lists carry the same label and the same cached ladder of ten entries,
  // "1.e-003" to "1.e-012". Only their group boxes tell the user which is which: kIdSensitivity
  // sits with the probe, kIdE2Sensitivity with the substrate.
  Dlg d("CSc32", 542, "Surface Patterned Conditioning Parameters");
  // The pattern button needs both calls at the end of this chain: Button adds the control, and
  // OnClick ties the same id to the handler that sets m_createNewPattern and runs OK. Changing the
  // id in one place alone would leave the button without that handler.
  d.Check(kIdE2On, "E On", &M::m_e2On)
      .Check(kIdReturnToOrigin, "Return to Origin after Run", &M::m_returnToOriginAfterRun)
      .List(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, Decades(3, 12))
      .List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, Decades(3, 12))
      .Num(kIdIncrDist, "Incr. Dist. (um)", &M::m_incrDist, 0.0001, 100)
      .Num(kIdSubstrateE, "Substrate E1 (V)", &M::m_substrateE1, -3.276, 3.276)
      .Num(kIdSubstrateE2, "Substrate E2 (V)", &M::m_substrateE2, -3.276, 3.276)
      .Num(kIdXDistance, "X Distance (um)", &M::m_xDistance, -50000, 50000)
      .Num(kIdYDistance, "Y Distance (um)", &M::m_yDistance, -50000, 50000)
      .Num(kIdProbeE, "Probe E1 (V)", &M::m_probeE1, -3.276, 3.276)
      .Num(kIdProbeE2, "Probe E2 (V)", &M::m_probeE2, -3.276, 3.276)
      .Num(kIdHoldTime1, "Hold Time 1 (s)", &M::m_holdTime1, 0, 4000)
      .Num(kIdHoldTime2, "Hold Time 2 (s)", &M::m_holdTime2, 0, 4000)
      .Radio(kIdFirstRadio, {"X Axis as Long Direction", "Y Axis as Long Direction"}, &M::m_longTravelDirection)
      .Button(kIdCreateNewPattern, "Create New Pattern")
      .OnClick(kIdCreateNewPattern, OnCreateNewPattern);
  // Boxes refer to fields by id and take no exchange numbers, so they can be rearranged without
  // touching the exchange. "Return to Origin after Run" and "Create New Pattern" belong to no box.
  d.Box("Probe Electrode", {kIdProbeE, kIdHoldTime1, kIdProbeE2, kIdHoldTime2, kIdSensitivity})
      .Box("Substrate Electrode", {kIdSubstrateE, kIdSubstrateE2, kIdE2Sensitivity, kIdE2On})
      .Box("Probe Travel", {kIdXDistance, kIdYDistance, kIdIncrDist})
      .Box("Long Travel Direction", {kIdFirstRadio});
  d.Tab({kIdProbeE, kIdHoldTime1, kIdProbeE2, kIdHoldTime2, kIdSensitivity, kIdSubstrateE, kIdSubstrateE2,
         kIdE2Sensitivity, kIdE2On, kIdXDistance, kIdYDistance, kIdIncrDist, kIdCreateNewPattern, kIdReturnToOrigin,
         kIdFirstRadio});
}

// ---- Linear sweep voltammetry ----

struct Lsv {
  // One linear sweep class as data for LsvDialog. AddLsv fills the members by position, so their
  // order here must match the braces there. Several neighbours share the type const char*, and
  // swapping two of those would still compile while putting a text in the wrong label; new members
  // therefore belong at the end, with a default.
  const char* cls;
  int tmpl;
  // Field ids in exchange order. The vector also decides which fields exist, since LsvDialog adds
  // nothing that is not listed here.
  std::vector<int> order;
  // pot is a symmetric limit on Init E, Final E and electrode 2's potential, so 2.4 allows -2.4 to
  // 2.4. siLo and siHi bound the sample interval; rateHi caps the scan rate, whose lower limit is
  // the same for every class.
  double pot, siLo, siHi, rateHi;
  // Dereferenced when order contains kIdSensitivity, so it may be null only for a class without
  // that field.
  const Entries* list;
  const Entries* list2;  // electrode 2 where it differs
  // These texts are pasted into labels and never parsed, so changing one changes the wording and
  // no limit. A text is read only if order contains the matching check box.
  const char* autoThr;   // thresholds named by the option labels
  const char* auxThr;
  const char* hraThr;
  const char* qcm;
  // Must be set when order contains kIdSwapElectrodes; CLsv2902D and CLsv3202B are the two that
  // list it.
  const char* swap = nullptr;
  // Symmetric limit of Differential E: 0.2 allows -0.2 to 0.2. The default would narrow the range
  // to the single value 0, so every order with kIdE2DiffE comes with a limit of its own.
  double diff = 0;
  const char* caption = "Linear Sweep Voltammetry Parameters";
  bool help = true;
};

// Walks order and adds the field for each id, so the vector's sequence becomes the exchange
// sequence. CLsv53, for example, lists Final E, Init E, Sample Interval and Scan Rate; these
// become numbers 1 to 4 and the dialog has no other fields.
void LsvDialog(const Lsv& c) {
  Dlg d(c.cls, c.tmpl, c.caption);
  for (int id : c.order) {
    switch (id) {
      case kIdInitE: d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -c.pot, c.pot); break;
      case kIdFinalE: d.Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -c.pot, c.pot); break;
      case kIdScanRate: d.Num(kIdScanRate, "Scan &Rate (V/s)", &M::m_scanRate, 0.000001, c.rateHi); break;
      case kIdSampleInterval:
        d.Num(kIdSampleInterval, "Sa&mple Interval (V)", &M::m_sampleInterval, c.siLo, c.siHi);
        break;
      case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000); break;
      case kIdSensitivity: d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *c.list); break;
      case kIdAutoSens:
        // The label is composed in a temporary string, so KeepLabel stores the text for as long as
        // a table may point at it. With autoThr "0.01" it reads "&Auto Sens if Scan Rate <= 0.01
        // V/s".
        d.Check(kIdAutoSens, KeepLabel(std::string("&Auto Sens if Scan Rate <= ") + c.autoThr + " V/s"),
                &M::m_autoSens);
        break;
      case kIdAuxRecording:
        d.Check(kIdAuxRecording,
                KeepLabel(std::string("Auxiliary Signal Recording if Scan Rate <= ") + c.auxThr + " V/s"),
                &M::m_auxiliarySignalRecording);
        break;
      case kIdHighResolutionAdc:
        d.Check(kIdHighResolutionAdc,
                KeepLabel(std::string("High Resolution ADC if Scan Rate <= ") + c.hraThr + " V/s"),
                &M::m_highResolutionAdc);
        break;
      case kIdQcmOn: d.Check(kIdQcmOn, c.qcm, &M::m_qcmOn); break;
      case kIdOcpAsCenter:
        d.Check(kIdOcpAsCenter, "&Open Circuit Potential as the Center Potential", &M::m_openCircuitPotentialAsCenter);
        break;
      case kIdSwapElectrodes: d.Check(kIdSwapElectrodes, c.swap, &M::m_swapElectrodes); break;
      // SweepE2Field returns false for an id it does not know, and that result is dropped here, so
      // such an id simply adds no field. Electrode 2 takes the main ladder unless list2 is set:
      // CLsv26A offers 34 entries for electrode 1 and 28 for electrode 2.
      default: SweepE2Field(d, id, c.pot, c.diff, c.list2 ? c.list2 : c.list);  // the second electrode
    }
  }
  // Dlg's constructor gives every table the help command; this takes it away again, here for
  // CLsv17A and CLsv17B.
  if (!c.help) d.NoHelp();
  // The list is the union of the ids used by all orders in AddLsv, so a class without a second
  // electrode still names that electrode's ids here. An id new to any order has to be added to
  // this list too.
  d.Tab({kIdInitE, kIdFinalE, kIdScanRate, kIdSampleInterval, kIdQuietTime, kIdSensitivity, kIdE2Potential, kIdE2DiffE,
         kIdE2Sensitivity, kIdE2On, kIdE2ScanBox, kIdFirstRadio, kIdSwapElectrodes, kIdOcpAsCenter, kIdAutoSens,
         kIdAuxRecording, kIdHighResolutionAdc, kIdQcmOn});
  SweepE2Box(d, c.order);
}

// pot limits the Init E and Final E of the sweep, epot the potentials of electrodes 2 to full. The
// sequence of helper calls fixes the exchange numbers: with full 8, MultiHead adds 22 fields (7
// "On", 7 "Scan", 8 sensitivities) and Potentials adds 7, so Final E is number 30. With full 4
// they add 14 and 3, and Final E is number 18.
void LsvMulti(const char* cls, int tmpl, int full, double pot, double epot, double rateHi, bool indep) {
  Dlg d(cls, tmpl, "Linear Sweep Voltammetry Parameters");
  // The last argument keeps the sensitivities in plain electrode order, 6 before 7, where the
  // default would exchange 7 first.
  MultiHead(d, full, false, Decades(3, 9), false);
  Potentials(d, full, -epot, epot);
  d.Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -pot, pot)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -pot, pot)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdSampleInterval, "Sa&mple Interval (V)", &M::m_sampleInterval, 0.001, 0.02)
      .Num(kIdScanRate, "Scan &Rate (V/s)", &M::m_scanRate, 0.000001, rateHi);
  // The final true exchanges the scan mode radio pair before "E1 On" instead of after it.
  MultiTail(d, full, false, &M::m_scanMode, indep, true);
  d.Tab({kIdInitE, kIdFinalE, kIdScanRate, kIdSampleInterval, kIdQuietTime, kIdSensitivity, kIdE1On});
}

void AddLsv() {
  // The whole 1-2-5 ladder of 34 entries. The reference leads into a cache whose lists never move,
  // so its address can be handed to many tables.
  const auto& s125 = Steps125(1, 34);
  // Shared by CLsv23A and CLsv23B, which differ only in class name, template and the high
  // resolution threshold, 0.2 against 0.5.
  const std::vector<int> k23A = {kIdAutoSens,          kIdAuxRecording,   kIdFinalE,   kIdInitE,
                                 kIdQuietTime,         kIdSampleInterval, kIdScanRate, kIdSensitivity,
                                 kIdHighResolutionAdc, kIdOcpAsCenter};
  // The bare sweep without any option box, shared by CLsv41, CLsv41A, CLsv2900 and CLsv3200.
  const std::vector<int> kPlain = {kIdFinalE, kIdInitE, kIdQuietTime, kIdSampleInterval, kIdScanRate, kIdSensitivity};
  const char* q025 = "QCM on if Scan Rate <= 0.25 V/s";
  // One working electrode.
  const std::vector<int> lsv17 = {kIdAutoSens,  kIdSensitivity, kIdFinalE,         kIdInitE,
                                  kIdQuietTime, kIdScanRate,    kIdSampleInterval, kIdQcmOn};
  LsvDialog(
      {"CLsv17", 362, lsv17, 10, 0.001, 0.05, 20000, &s125, nullptr, "0.01", "", "", "QCM on if Scan Rate <= 1V/s"});
  const std::vector<int> lsv17A = {kIdAutoSens,          kIdAuxRecording,   kIdFinalE,   kIdInitE,
                                   kIdQuietTime,         kIdSampleInterval, kIdScanRate, kIdSensitivity,
                                   kIdHighResolutionAdc, kIdQcmOn};
  // Members can only be given by position, so the null swap label, the 0 limit and the repeated
  // default caption are spelled out just to reach the last member, help.
  LsvDialog({"CLsv17A", 583, lsv17A, 10, 0.000001, 0.064, 2000, &s125, nullptr, "0.01", "0.25", "0.5", q025, nullptr, 0,
             "Linear Sweep Voltammetry Parameters", false});
  const std::vector<int> lsv17B = {kIdAutoSens,       kIdAuxRecording, kIdFinalE,      kIdInitE,       kIdQuietTime,
                                   kIdSampleInterval, kIdScanRate,     kIdSensitivity, kIdOcpAsCenter, kIdQcmOn};
  LsvDialog({"CLsv17B", 774, lsv17B, 10, 0.000001, 0.064, 20000, &Decades(1, 12), nullptr, "0.01", "0.25", "", q025,
             nullptr, 0, "Linear Sweep Voltammetry Parameters", false});
  const std::vector<int> lsv23 = {kIdAutoSens,       kIdFinalE,   kIdInitE,      kIdQuietTime,
                                  kIdSampleInterval, kIdScanRate, kIdSensitivity};
  LsvDialog({"CLsv23", 163, lsv23, 10, 0.001, 0.064, 20000, &s125, nullptr, "0.01", "", "", ""});
  LsvDialog({"CLsv23A", 346, k23A, 10, 0.000001, 0.064, 20000, &s125, nullptr, "0.01", "0.5", "0.2", ""});
  LsvDialog({"CLsv23B", 523, k23A, 10, 0.000001, 0.064, 20000, &s125, nullptr, "0.01", "0.5", "0.5", ""});
  const std::vector<int> lsv38 = {kIdAutoSens,       kIdFinalE,   kIdInitE,       kIdQuietTime,
                                  kIdSampleInterval, kIdScanRate, kIdSensitivity, kIdOcpAsCenter};
  LsvDialog({"CLsv38", 461, lsv38, 10, 0.001, 0.064, 500, &Decades02(10), nullptr, "0.01", "", "", ""});
  const std::vector<int> lsv38A = {kIdAutoSens,       kIdAuxRecording, kIdFinalE,      kIdInitE,      kIdQuietTime,
                                   kIdSampleInterval, kIdScanRate,     kIdSensitivity, kIdOcpAsCenter};
  LsvDialog({"CLsv38A", 597, lsv38A, 10, 0.000001, 0.064, 2000, &Steps125Wide(), nullptr, "0.01", "0.25", "", ""});
  LsvDialog({"CLsv41", 482, kPlain, 2, 0.001, 0.064, 10, &Decades(3, 9), nullptr, "", "", "", ""});
  LsvDialog({"CLsv41A", 608, kPlain, 2.4, 0.001, 0.064, 10, &Decades(2, 9), nullptr, "", "", "", ""});
  const std::vector<int> lsv53 = {kIdFinalE, kIdInitE, kIdSampleInterval, kIdScanRate};
  // The ladder may be null because lsv53 has no sensitivity id, so LsvDialog never dereferences
  // it.
  LsvDialog({"CLsv53", 858, lsv53, 5, 0.0002, 0.064, 0.005, nullptr, nullptr, "", "", "", ""});
  LsvDialog({"CLsv2900", 205, kPlain, 2, 0.001, 0.064, 0.5, &Steps125(3, 23), nullptr, "", "", "", ""});
  const std::vector<int> lsv2900C = {kIdInitE,    kIdQuietTime,    kIdScanRate, kIdSampleInterval, kIdSensitivity,
                                     kIdAutoSens, kIdAuxRecording, kIdFinalE,   kIdOcpAsCenter};
  LsvDialog({"CLsv2900C", 745, lsv2900C, 10, 0.001, 0.064, 500, &Decades(3, 12), nullptr, "0.01", "0.1", "", ""});
  LsvDialog({"CLsv3200", 317, kPlain, 3.275, 0.001, 0.064, 0.5, &Decades(3, 12), nullptr, "", "", "", ""});
  const std::vector<int> lsv3200B = {kIdInitE,       kIdQuietTime,    kIdScanRate, kIdSampleInterval,
                                     kIdSensitivity, kIdAuxRecording, kIdFinalE,   kIdHighResolutionAdc};
  LsvDialog({"CLsv3200B", 554, lsv3200B, 10, 0.001, 0.064, 10, &Decades(3, 12), nullptr, "", "0.1", "0.5", ""});
  const std::vector<int> lsv3200C = {kIdInitE,       kIdQuietTime, kIdScanRate,     kIdSampleInterval,
                                     kIdSensitivity, kIdAutoSens,  kIdAuxRecording, kIdFinalE};
  LsvDialog({"CLsv3200C", 719, lsv3200C, 10, 0.001, 0.064, 10000, &Decades(1, 12), nullptr, "0.01", "0.1", "", ""});
  // A second working electrode.
  const std::vector<int> lsv26 = {kIdE2On,           kIdE2Potential, kIdFinalE,      kIdInitE,        kIdQuietTime,
                                  kIdSampleInterval, kIdScanRate,    kIdSensitivity, kIdE2Sensitivity};
  // The two electrodes have ladders of different length: twelve decades for the first, but only
  // "1.e-001" to "1.e-007" for the second.
  LsvDialog({"CLsv26", 204, lsv26, 10, 0.001, 0.064, 10000, &Decades(1, 12), &Decades(1, 7), "", "", "", "", nullptr, 0,
             "Linear Sweep voltammetry Parametrs"});
  const std::vector<int> lsv26A = {kIdAuxRecording, kIdE2On,          kIdE2Potential,    kIdFinalE,
                                   kIdInitE,        kIdQuietTime,     kIdSampleInterval, kIdScanRate,
                                   kIdSensitivity,  kIdE2Sensitivity, kIdAutoSens,       kIdHighResolutionAdc};
  LsvDialog({"CLsv26A", 348, lsv26A, 10, 0.001, 0.064, 10000, &s125, &Steps125(1, 28), "0.01", "0.5", "0.2", ""});
  // Here electrode 2 is controlled by separate "On" and "Scan" boxes. The orders below that
  // contain kIdFirstRadio use the four-way mode group instead, and none of them lists these two
  // boxes.
  const std::vector<int> k4102 = {kIdE2On,      kIdE2ScanBox,      kIdE2Potential, kIdFinalE,      kIdInitE,
                                  kIdQuietTime, kIdSampleInterval, kIdScanRate,    kIdSensitivity, kIdE2Sensitivity};
  LsvDialog({"CLsv4102", 483, k4102, 2, 0.001, 0.064, 10, &Decades(3, 9), nullptr, "", "", "", ""});
  LsvDialog({"CLsv4102A", 609, k4102, 2.4, 0.001, 0.064, 10, &Decades(2, 9), nullptr, "", "", "", ""});
  LsvDialog({"CLsv2902", 206, k4102, 2, 0.001, 0.064, 0.5, &Steps125(3, 23), nullptr, "", "", "", ""});
  LsvDialog({"CLsv3202", 318, k4102, 3.275, 0.001, 0.064, 0.5, &Decades(3, 12), nullptr, "", "", "", ""});
  const std::vector<int> lsv26B = {kIdAutoSens,          kIdAuxRecording,   kIdFinalE,      kIdInitE,
                                   kIdQuietTime,         kIdSampleInterval, kIdScanRate,    kIdSensitivity,
                                   kIdHighResolutionAdc, kIdOcpAsCenter,    kIdE2Potential, kIdE2Sensitivity,
                                   kIdE2DiffE,           kIdFirstRadio};
  LsvDialog(
      {"CLsv26B", 524, lsv26B, 10, 0.000001, 0.064, 20000, &s125, nullptr, "0.005", "0.5", "0.5", "", nullptr, 0.2});
  const std::vector<int> lsv26C = {kIdAutoSens,       kIdAuxRecording, kIdFinalE,      kIdInitE,       kIdQuietTime,
                                   kIdSampleInterval, kIdScanRate,     kIdSensitivity, kIdOcpAsCenter, kIdE2Potential,
                                   kIdE2Sensitivity,  kIdE2DiffE,      kIdFirstRadio};
  LsvDialog({"CLsv26C", 647, lsv26C, 10, 0.000001, 0.064, 20000, &Decades(1, 12), nullptr, "0.005", "0.25", "", "",
             nullptr, 0.2});
  std::vector<int> k2902C = {kIdE2Potential, kIdInitE,         kIdQuietTime, kIdSampleInterval, kIdScanRate,
                             kIdSensitivity, kIdE2Sensitivity, kIdE2DiffE,   kIdFirstRadio,     kIdAuxRecording,
                             kIdFinalE,      kIdOcpAsCenter,   kIdAutoSens};
  LsvDialog({"CLsv2902C", 746, k2902C, 10, 0.001, 0.064, 500, &Decades(3, 12), nullptr, "0.005", "0.1", "", "", nullptr,
             0.2});
  // CLsv2902D has the fields of CLsv2902C plus the swap box, exchanged last. The table of
  // CLsv2902C is already built and its Lsv held a copy of the vector, so growing it now does not
  // reach back.
  k2902C.push_back(kIdSwapElectrodes);
  LsvDialog({"CLsv2902D", 830, k2902C, 10, 0.001, 0.064, 500, &Decades(3, 12), nullptr, "0.005", "0.1", "", "",
             "Swap Electrode 1 and 2 if Scan Rate is <= 25 V/s  ", 0.2});
  const std::vector<int> lsv3202B = {
      kIdE2Potential,   kIdInitE,   kIdQuietTime,  kIdSampleInterval, kIdScanRate, kIdSwapElectrodes,   kIdSensitivity,
      kIdE2Sensitivity, kIdE2DiffE, kIdFirstRadio, kIdAuxRecording,   kIdFinalE,   kIdHighResolutionAdc};
  LsvDialog({"CLsv3202B", 555, lsv3202B, 10, 0.001, 0.064, 100, &Decades(3, 12), nullptr, "", "0.1", "0.5", "",
             "Swap Electrode 1 and 2", 0.2});
  // Eight working electrodes.
  LsvMulti("CLsv35", 426, 8, 3.276, 2, 500, false);
  LsvMulti("CLsv35A", 686, 8, 10, 10, 10000, true);
  // With full 4, electrodes 2 to 4 get potential, sensitivity and "Scan", while electrodes 5 to 8
  // keep only "On", "AC Coupling" and "Gain 10".
  LsvMulti("CLsv47", 847, 4, 10, 10, 10000, true);
}

}  // namespace

// Runs once, from Tables(), before the first lookup. Each class name must be new: Dlg appends to
// an existing table when a name comes twice. The order of the calls does not matter, as the
// registry sorts by name.
void AddSeriesSweepDialogs() {
  Scv("CScv38", 464, true, false, 10, 2500, &Decades02(10), nullptr);
  Scv("CScv4102A", 611, true, true, 2.4, 2500, &Decades(2, 9), nullptr);
  Scv("CScv41A", 610, true, false, 2.4, 2500, &Decades(2, 9), nullptr);
  Scv("CScv23", 234, false, false, 10, 50, &Steps125(1, 34), nullptr);
  // A null ladder is allowed here because AltList125 supplies the entries from the members of the
  // dialog being opened.
  Scv("CScv23A", 342, true, false, 10, 2500, nullptr, AltList125);
  Scv("CScv26", 212, false, false, 10, 50, nullptr, KindList);
  Scv("CScv26B", 532, true, true, 10, 2500, &Steps125(1, 34), nullptr);
  Tafel("CTafel38", 467, true, &Decades02(10), nullptr);
  Tafel("CTafel23", 252, false, nullptr, nullptr);
  Tafel("CTafel23A", 386, true, nullptr, AltList125);
  Shacv("CShacv41A", 623, true, false, 2.4, 0.1, 1000, "&Sample Period (sec)", &Decades(2, 10), nullptr);
  Shacv("CShacv23", 237, false, false, 10, 1, 1000, "Sample &Period (sec)", &Steps125(1, 34), nullptr);
  Shacv("CShacv23B", 529, true, true, 10, 0.1, 5000, "&Sample Period (sec)", nullptr, AltList125);
  Shacv("CShacv26", 213, false, false, 10, 1, 1000, "Sample &Period (sec)", nullptr, KindList);
  Sc32();
  AddLsv();
}
