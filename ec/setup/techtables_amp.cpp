// Tables of the amperometric and step technique dialogs.
#include <string>

#include "setup/techdlg.h"

namespace {
using M = TechDialogMembers;

// Callers pass the caption because the run of dots is padded to a different width from dialog to
// dialog, and the exchange number because the slot moves: 7 in the i-t tables, 12 or 13 in
// differential pulse, 19 in double differential pulse. Control, member and list stay the same for
// all of them.
TechFieldDef Scales(const char* label, int exch) {
  return ListField(kIdScalesDuringRun, label, &M::m_scalesDuringRun, TechList::Scales, exch);
}
// Uses the general Sensitivity list. DlgSsf takes this field as it is and then replaces where its
// entries come from, so the change stays local to that dialog.
TechFieldDef Sens(const char* label, int exch) {
  return ListField(kIdSensitivity, label, &M::m_sensitivity, TechList::Sensitivity, exch);
}

// The fields common to both i-t dialogs. Exchange numbers run from 1 to 7 with 5 left out, and
// both callers fill that gap with the Auxiliary Signal Recording box. Position in the list and
// exchange number are independent: Sample Interval stands second but has number 4.
std::vector<TechFieldDef> ItFields() {
  return {
      FloatField(kIdInitE, "&Init E (V) .........................", &M::m_initE, -10, 10, 1),
      FloatField(kIdSampleInterval, "S&ample Interval (sec) .....", &M::m_sampleInterval, 0.000001, 50, 4),
      FloatField(kIdRunTime, "Run &Time (sec) ..............", &M::m_runTime, 0.001, 10000000, 3),
      FloatField(kIdQuietTime, "&Quiet Time (sec) .............", &M::m_quietTime, 0, 100000, 2),
      Scales("Scales &during Run .........", 7),
      Sens("&Sensitivity (A/V) .............", 6),
  };
}

// The flag adds no field, it only renumbers Scales. With false the numbers run from 1 to 12. With
// true Scales moves to 13, because DlgDpa32C gives 12 to the second sensitivity list and then adds
// 14, 15 and 16, so no number is missing or used twice.
std::vector<TechFieldDef> DpaFields(bool second) {
  return {
      FloatField(kIdInitE, "Initial E (V) ......................", &M::m_initE, -10, 10, 6),
      FloatField(kIdCleaningE, "&Cleaning E (V) ................", &M::m_cleaningE, -10, 10, 3),
      FloatField(kIdCleaningTime, "Cleaning &Time (sec) ........", &M::m_cleaningTime, 0, 32, 8),
      FloatField(kIdPulseE1, "Pulse E&1 (V) ...................", &M::m_pulseE1, -10, 10, 4),
      FloatField(kIdPulseT1, "&Pulse T1 (sec) ................", &M::m_pulseT1, 0.01, 32, 9),
      FloatField(kIdPulseE2, "P&ulse E&2 (V) ...................", &M::m_pulseE2, -10, 10, 5),
      FloatField(kIdPulseT2, "Pulse T2 (sec) ................", &M::m_pulseT2, 0.01, 32, 10),
      IntField(kIdCount, "Number of Cycles ...........", &M::m_cycles, 10, 100000, 2),
      FloatField(kIdQuietTime, "&Quiet Time (sec) .............", &M::m_quietTime, 0, 100000, 7),
      Scales("Scales &during Run .........", second ? 13 : 12),
      Sens("&Sensitivity (A/V) ..............", 11),
      CheckField(kIdOcpDuringCleaning, "Open Circuit during Cleaning", &M::m_ocpDuringCleaning, 1),
  };
}

// Three potential and duration pairs, the increment, then the general fields. Only the third
// duration has a minimum above zero (0.01 s); the first two may be 0. The numbers run from 1 to
// 14, or to 15 with the trigger box, which leaves 16 to 19 for the Electrode 2 fields of
// DlgTpa3202B.
std::vector<TechFieldDef> TpaFields(bool second) {
  std::vector<TechFieldDef> v = {
      FloatField(kIdTpaE1, "E (V) ..................", &M::m_potential1, -10, 10, 3),
      FloatField(kIdTpaDuration1, "Duration (s) .......", &M::m_duration1, 0, 32, 10),
      CheckField(kIdTpaOpenCircuit, "Open Circuit", &M::m_openCircuit1, 1),
      FloatField(kIdTpaE2, "E (V) ..................", &M::m_potential2, -10, 10, 4),
      FloatField(kIdTpaDuration2, "Duration (s) .......", &M::m_duration2, 0, 32, 11),
      FloatField(kIdTpaE3, "E (V) ..................", &M::m_potential3, -10, 10, 5),
      FloatField(kIdTpaDuration3, "Duration (s) .......", &M::m_duration3, 0.01, 32, 12),
      FloatField(kIdIncrE, "Incr E (V) ...........", &M::m_incrE, 0, 0.02, 8),
  };
  // The trigger box belongs between Incr E and Init E in the field order, so it is pushed before
  // the remaining fields are appended. Its exchange number, 15, still comes after those of the
  // whole common block.
  if (second) v.push_back(CheckField(kIdExtTriggerStartAlt, "&External Trigger Start", &M::m_extTrigger, 15));
  std::vector<TechFieldDef> rest = {
      FloatField(kIdInitE, "&Init E (V) .............................", &M::m_initE, -10, 10, 7),
      FloatField(kIdFinalE, "Final E (V) ..........................", &M::m_finalE, -10, 10, 6),
      IntField(kIdCount, "Number of Cycles ...............", &M::m_cycles, 10, 100000, 2),
      FloatField(kIdQuietTime, "&Quiet Time (sec) .................", &M::m_quietTime, 0, 100000, 9),
      Scales("Scales &during Run ..............", 14),
      Sens("&Sensitivity (A/V) ..................", 13),
  };
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

// Each title is paired with the id of the potential field that opens its group. Both triple pulse
// dialogs copy this vector while building their tables. It is constructed during start-up, so
// neither dialog function may be called first from a static initialiser in another source file.
const std::vector<std::pair<int, std::string>> kTpaGroups = {
    {kIdTpaE1, "Potential 1"}, {kIdTpaE2, "Potential 2"}, {kIdTpaE3, "Potential 3"}};

// Step controls shared by the multi-potential and multi-current steps dialogs.
constexpr int kStepEIds[12] = {1076, 1077, 1080, 1084, 1088, 1092, 1094, 1097, 1099, 1101, 1103, 1105};
// Entry n belongs to the same step as kStepEIds[n]: 1076 goes with 1072, 1094 with 1096. Neither
// array contains 1095, which the dialogs using them give to a sample interval. DlgSsf reads only
// the first six entries of both arrays, which is why it can use 1094 for its sweep interval.
constexpr int kStepTimeIds[12] = {1072, 1075, 1081, 1085, 1089, 1093, 1096, 1098, 1100, 1102, 1104, 1106};
}  // namespace

const TechDialogDef& DlgIt23C() {
  // The lambda runs on the first call only; later calls return the same object, so the reference
  // stays valid until the program ends. A lambda is needed because the shared field list has to be
  // extended before the table becomes const. The other tables built in steps follow the same
  // pattern.
  static const TechDialogDef def = [] {
    TechDialogDef d{644, "Amperometric i-t Curve Parameters", ItFields()};
    d.fields.push_back(CheckField(kIdAuxRecording, "Auxiliary Signal Recording", &M::m_auxRecord, 5));
    // This text is held apart from the label of the field. Here the two read alike, while DlgIt26C
    // keeps the short label and puts the sample interval condition in this text.
    d.initTexts = {{kIdAuxRecording, "Auxiliary Signal Recording"}};
    return d;
  }();
  return def;
}

const TechDialogDef& DlgIt26C() {
  static const TechDialogDef def = [] {
    // The last two arguments are a title and the id of the potential field pushed next. If that
    // field gets another id, this argument has to change with it.
    TechDialogDef d{645, "Amperometric i-t Curve Parameters", ItFields(), "Electrode 2", kIdE2Potential};
    // The Electrode 2 fields take 8 to 11, directly after the common ones, and the auxiliary box
    // fills the free 5, so the dialog uses 1 to 11 without a gap. They are pushed in a different
    // order from their numbers.
    d.fields.push_back(FloatField(kIdE2Potential, "&Potential (V) .............", &M::m_e2Potential, -10, 10, 11));
    d.fields.push_back(
        ListField(kIdE2Sensitivity, "Se&nsitivity (A/V) .......", &M::m_e2Sensitivity, TechList::Sensitivity, 10));
    d.fields.push_back(CheckField(kIdE2On, "E2 On", &M::m_e2On, 8));
    d.fields.push_back(CheckField(kIdI2On, "i2 On", &M::m_i2On, 9));
    d.fields.push_back(CheckField(kIdAuxRecording, "Auxiliary Signal Recording", &M::m_auxRecord, 5));
    d.initTexts = {{kIdAuxRecording, "Auxiliary Signal Recording When SI >= 0.005 s"}};
    return d;
  }();
  return def;
}

// The Init E control is bound to m_electrolysisE here, so this dialog leaves m_initE alone. Run
// Time has the literal id 1681 instead of kIdRunTime. Exchange starts with the preelectrolysis
// pair (1 and 2), although those fields stand fifth and sixth in the list. Nothing is added
// afterwards, so no lambda is needed.
const TechDialogDef& DlgBe23C() {
  static const TechDialogDef def{
      725,
      "Bulk Electrolysis with Coulometry Parameters",
      {
          FloatField(kIdInitE, "&Electrolysis E (V) .................", &M::m_electrolysisE, -10, 10, 3),
          FloatField(kIdEndCurrentRatio, "End Current &Ratio (%) .........", &M::m_endCurrentRatio, 0, 100, 4),
          FloatField(1681, "Run Time (s) ......................", &M::m_runTime, 10, 100000000, 8),
          FloatField(kIdSampleInterval, "&Data Storage Interval (s)......", &M::m_sampleInterval, 0.01, 100, 5),
          FloatField(kIdPreelectrolysisE, "&Preelectrolysis E (V) ............", &M::m_preelectrolysisE, -10, 10, 1),
          FloatField(kIdPreelectrolysisTime, "Preelectrolysis &Time (s) .......", &M::m_preelectrolysisTime, 0, 100000,
                     2),
          Sens("&Sensitivity (A/V) ................", 6),
          CheckField(kIdAutoSens, "&Auto Sens", &M::m_autoSens, 7),
      }};
  return def;
}

const TechDialogDef& DlgDpa23C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{639, "Differential Pulse Amperometry", DpaFields(false)};
    // A toggle joins a check box, a second control and a flag. The flag has to be the member that
    // DpaFields binds to the same box, or the box and the toggle would work from different values.
    d.toggles = {{kIdOcpDuringCleaning, kIdCleaningE, &M::m_ocpDuringCleaning}};
    return d;
  }();
  return def;
}

const TechDialogDef& DlgDpa32C() {
  static const TechDialogDef def = [] {
    // Passing true makes DpaFields leave exchange number 12 free for the second sensitivity list
    // below. The literal 1416 appears here and in the potential field on the next line, and the
    // two must stay equal.
    TechDialogDef d{762, "Differential Pulse Amperometry Parameters", DpaFields(true), "Electrode 2", 1416};
    d.fields.push_back(FloatField(1416, "&Potential (V) .............", &M::m_e2Potential, -10, 10, 16));
    d.fields.push_back(
        ListField(kIdE2Sensitivity, "Se&nsitivity (A/V) .......", &M::m_e2Sensitivity, TechList::Sensitivity, 12));
    d.fields.push_back(CheckField(kIdE2On, "On", &M::m_e2On, 14));
    d.fields.push_back(CheckField(kIdE2ScanBox, "Pulse", &M::m_e2Pulse, 15));
    d.toggles = {{kIdOcpDuringCleaning, kIdCleaningE, &M::m_ocpDuringCleaning}};
    return d;
  }();
  return def;
}

const TechDialogDef& DlgDdpa23C() {
  static const TechDialogDef def = [] {
    // Two trains, each with a cleaning step and two pulses. Pulses 1 and 2 and the cycle count use
    // the same members as the single differential pulse dialogs, but the cleaning values have
    // members of their own, such as m_cleaningE1 instead of m_cleaningE. Exchange takes both check
    // boxes and the cycles first, then the six train potentials (4 to 9), Init E, Quiet Time, and
    // the six times (12 to 17).
    TechDialogDef d{637,
                    "Double Differential Pulse Amperometry",
                    {
                        FloatField(kIdCleaningE, "&Cleaning E1 (V) ..............", &M::m_cleaningE1, -10, 10, 4),
                        FloatField(kIdCleaningTime, "Cleaning &Time (sec) ........", &M::m_cleaningTime1, 0, 32, 12),
                        FloatField(kIdPulseE1, "Pulse E&1 (V) ...................", &M::m_pulseE1, -10, 10, 5),
                        FloatField(kIdPulseT1, "&Pulse T1 (sec) ...............", &M::m_pulseT1, 0.01, 32, 13),
                        FloatField(kIdPulseE2, "Pulse E&2 (V) ...................", &M::m_pulseE2, -10, 10, 6),
                        FloatField(kIdPulseT2, "P&ulse T2 (sec) ...............", &M::m_pulseT2, 0.01, 32, 14),
                        CheckField(kIdOcpDuringCleaning, "Open Circuit during Cleaning", &M::m_ocpDuringCleaning1, 1),
                        FloatField(kIdCleaningE2, "Cleanin&g E2 (V) ..............", &M::m_cleaningE2, -10, 10, 7),
                        FloatField(kIdCleaningTime2, "Clea&ning Time (sec) ........", &M::m_cleaningTime2, 0, 32, 15),
                        FloatField(kIdPulseE3, "Pulse E&3 (V) ...................", &M::m_pulseE3, -10, 10, 8),
                        FloatField(kIdPulseT3, "Pu&lse T3 (sec) ................", &M::m_pulseT3, 0.01, 32, 16),
                        FloatField(kIdPulseE4, "Pulse E&4 (V) ...................", &M::m_pulseE4, -10, 10, 9),
                        FloatField(kIdPulseT4, "Puls&e T4 (sec) ................", &M::m_pulseT4, 0.01, 32, 17),
                        CheckField(kIdOcpDuringCleaning2, "Open Circuit during Cleaning", &M::m_ocpDuringCleaning2, 2),
                        FloatField(kIdInitE, "&Init E (V) .........................", &M::m_initE, -10, 10, 10),
                        IntField(kIdCount, "Number of Cycles ...........", &M::m_cycles, 10, 100000, 3),
                        FloatField(kIdQuietTime, "&Quiet Time (sec) .............", &M::m_quietTime, 0, 100000, 11),
                        Scales("Scales &during Run .........", 19),
                        Sens("&Sensitivity (A/V) .............", 18),
                    }};
    d.groups = {{kIdCleaningE, "First DPA"}, {kIdCleaningE2, "Second DPA"}};
    // One toggle per train. The check box, cleaning control and flag in an entry must all belong
    // to the same train.
    d.toggles = {{kIdOcpDuringCleaning, kIdCleaningE, &M::m_ocpDuringCleaning1},
                 {kIdOcpDuringCleaning2, kIdCleaningE2, &M::m_ocpDuringCleaning2}};
    return d;
  }();
  return def;
}

const TechDialogDef& DlgTpa23C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{655, "Triple Pulse Amperometry Parameters", TpaFields(false)};
    d.groups = kTpaGroups;
    // Only the first potential has an Open Circuit box, so there is a single toggle, and it points
    // at the E control of that potential.
    d.toggles = {{kIdTpaOpenCircuit, kIdTpaE1, &M::m_openCircuit1}};
    return d;
  }();
  return def;
}

const TechDialogDef& DlgTpa3202B() {
  static const TechDialogDef def = [] {
    TechDialogDef d{673, "Triple Pulse Amperometry Parameters", TpaFields(true), "Electrode 2", 1416};
    // Numbers 16 to 19 continue after the trigger box, which TpaFields(true) put at 15. The pushes
    // follow the field order, so the numbers appear as 18, 16, 19, 17.
    d.fields.push_back(FloatField(1416, "Potential (V) ...........", &M::m_e2Potential, -10, 10, 18));
    d.fields.push_back(CheckField(kIdE2On, "On", &M::m_e2On, 16));
    d.fields.push_back(
        ListField(kIdE2Sensitivity, "Sensitivity (A/V) ......", &M::m_e2Sensitivity, TechList::Sensitivity, 19));
    d.fields.push_back(CheckField(kIdE2ScanBox, "Pulse", &M::m_e2Pulse, 17));
    d.groups = kTpaGroups;
    d.toggles = {{kIdE2ScanBox, 1416, &M::m_e2Pulse}};
    return d;
  }();
  return def;
}

const TechDialogDef& DlgIpad23C() {
  static const TechDialogDef def = [] {
    // The six steps come as potential and time pairs. Their ids equal the first six entries of
    // kStepEIds and kStepTimeIds but are written out, so a change to those arrays does not reach
    // this dialog. With four holds of at least 0.05 s and two scans of at least 0.15 s, the step
    // times add up to between 0.5 s and 6 s.
    TechDialogDef d{656,
                    "Integrated Pulsed Amperometric Detection Parameters",
                    {
                        FloatField(1076, "Start E (V) ................", &M::m_startE, -3.276, 3.276, 2),
                        FloatField(1072, "Hold Time (s) ........", &M::m_startTime, 0.05, 1, 8),
                        FloatField(1077, "Peak E (V) ..............", &M::m_peakE, -3.276, 3.276, 3),
                        FloatField(1075, "Scan Time (s) ........", &M::m_forwardScanTime, 0.15, 1, 9),
                        FloatField(1080, "Return E (V) ...........", &M::m_returnE, -3.276, 3.276, 4),
                        FloatField(1081, "Scan Time (s) ........", &M::m_reverseScanTime, 0.15, 1, 10),
                        FloatField(1084, "Hold E (V) ...............", &M::m_holdE, -3.276, 3.276, 5),
                        FloatField(1085, "Hold Time (s) ........", &M::m_holdETime, 0.05, 1, 11),
                        FloatField(1088, "Oxd E (V) ................", &M::m_oxdE, -3.276, 3.276, 6),
                        FloatField(1089, "Oxd Time (s) .........", &M::m_oxdTime, 0.05, 1, 12),
                        FloatField(1092, "Red E (V) ...............", &M::m_redE, -3.276, 3.276, 7),
                        FloatField(1093, "Red Time (s) ........", &M::m_redTime, 0.05, 1, 13),
                        IntField(kIdCount, "No. of Cycles ..........", &M::m_cycles, 5, 65535, 1),
                        FloatField(kIdQuietTime, "&Quiet Time (sec) ......", &M::m_quietTime, 0, 100000, 15),
                        Scales("Scales &during Run ...", 16),
                        Sens("Sensitivity (A/V) ......", 14),
                    }};
    d.groups = {{1076, "Step 1: Start"}, {1077, "Step 2: Forward Scan"}, {1080, "Step 3: Reverse Scan"},
                {1084, "Step 4: Hold"},  {1088, "Step 5: Oxidation"},    {1092, "Step 6: Reduction"}};
    return d;
  }();
  return def;
}

const TechDialogDef& DlgSsf() {
  static const TechDialogDef def = [] {
    static const int kInit[6] = {1070, 1073, 1078, 1082, 1086, 1090};
    static const int kFinal[6] = {1071, 1074, 1079, 1083, 1087, 1091};
    static const int kRate[6] = {351, 352, 353, 354, 355, 356};
    static const char* const kSweepTitles[6] = {"Sequence 1: Sweep", "Sequence 3: Sweep", "Sequence 5: Sweep",
                                                "Sequence 7 Sweep",  "Sequence 9: Sweep", "Sequence 11: Sweep"};
    static const char* const kStepTitles[6] = {"Sequence 2: Step", "Sequence 4: Step",  "Sequence 6: Step",
                                               "Sequence 8: Step", "Sequence 10: Step", "Sequence 12: Step"};
    TechDialogDef d{343, "Sweep-Step Function Parameters", {}};
    // Each pass adds one sweep, one step and their two group titles. The exchange bases 1, 7, 13,
    // 19 and 25 lie six apart, one block per quantity, so another pass count would make the blocks
    // collide or leave gaps. For k = 2 the numbers are Final 3, Init 9, Step E 15, Step Time 21
    // and Scan Rate 27, under the titles of sequences 5 and 6.
    for (int k = 0; k < 6; ++k) {
      d.fields.push_back(FloatAt(kInit[k], "Init E (V) ................", &M::m_sweepInitE, k, -10, 10, 7 + k));
      d.fields.push_back(FloatAt(kFinal[k], "Final E (V) .............", &M::m_sweepFinalE, k, -10, 10, 1 + k));
      d.fields.push_back(
          FloatAt(kRate[k], "Scan Rate (V/s) ...", &M::m_sweepScanRate, k, 0.0001, 50, 25 + k));
      // The steps use slots 0 to 5 of m_stepE and m_stepTime, the same slots that DlgStep23C uses
      // for its first six steps.
      d.fields.push_back(FloatAt(kStepEIds[k], "Step E (V) .............", &M::m_stepE, k, -10, 10, 13 + k));
      d.fields.push_back(
          FloatAt(kStepTimeIds[k], "Step Time (s) ........", &M::m_stepTime, k, 0, 10000, 19 + k));
      d.groups.push_back({kInit[k], kSweepTitles[k]});
      d.groups.push_back({kStepEIds[k], kStepTitles[k]});
    }
    d.fields.push_back(FloatField(kIdInitE, "Init E (V) ...............", &M::m_initE, -10, 10, 31));
    d.fields.push_back(FloatField(1094, "Sweep S.I. (V) .....", &M::m_sweepSampleInterval, 0.001, 0.05, 34));
    d.fields.push_back(FloatField(1095, "Step S.I. (s) ..........", &M::m_stepSampleInterval, 0.0001, 1, 33));
    d.fields.push_back(FloatField(kIdQuietTime, "Quiet Time (S) ......", &M::m_quietTime, 0, 100000, 32));
    // A non-zero m_altSensitivityList (set by the earlier-series records) shows "2.e-001" first.
    d.fields.push_back(Sens("Sensitivity (A/V) ...", 35));
    // This must directly follow the sensitivity push, because back() is whichever field was added
    // last. The choice is made from the members passed in, not fixed when the table is built.
    d.fields.back().entries = [](const M& m) -> const std::vector<std::string>& {
      return TechSensitivityEntries(TechList::Sensitivity, m.m_altSensitivityList ? 2 : 1);
    };
    d.fields.push_back(CheckField(kIdAuxRecording, "Aux Rec On if v<=0.2 and Step SI>=0.005", &M::m_auxRecord, 36));
    return d;
  }();
  return def;
}

// The twelve steps of the multi-potential and multi-current steps dialogs.
static std::vector<TechFieldDef> TwelveSteps(float (TechDialogMembers::*values)[12], bool currents) {
  std::vector<TechFieldDef> v;
  for (int n = 0; n < 12; ++n) {
    // The labels differ in text and dot count only; the step number alone decides which control
    // and array slot a field gets.
    const char* valueLabel = currents ? (n < 5 ? "Step i (A) .............." : "Step i (A) .............")
                                      : "Step E (V) .............";
    const char* timeLabel = currents && n < 6 ? "Step Time (s) ......." : "Step Time (s) ........";
    // Currents are limited to 2 A either way and numbered 2 to 13. Potentials take 3 to 14, since
    // DlgStep23C needs 1 for the cycles and 2 for Init E.
    if (currents) v.push_back(FloatAt(kStepEIds[n], valueLabel, values, n, -2, 2, 2 + n));
    else v.push_back(FloatAt(kStepEIds[n], valueLabel, values, n, -10, 10, 3 + n));
    // Only the first step must last at least 0.001 s; later steps may be 0. Times are numbered 14
    // to 25 for currents and 16 to 27 for potentials, where the skipped 15 is the Quiet Time of
    // DlgStep23C.
    v.push_back(FloatAt(kStepTimeIds[n], timeLabel, &M::m_stepTime, n, n == 0 ? 0.001 : 0, 10000,
                        (currents ? 14 : 16) + n));
  }
  return v;
}

static std::vector<std::pair<int, std::string>> TwelveStepGroups() {
  std::vector<std::pair<int, std::string>> g;
  // Titles count from 1 while the array counts from 0: n = 0 puts "Step 1" on control 1076, and n
  // = 11 puts "Step 12" on 1105.
  for (int n = 0; n < 12; ++n) g.push_back({kStepEIds[n], "Step " + std::to_string(n + 1)});
  return g;
}

const TechDialogDef& DlgStep23C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{651, "Multi-Potential Steps Parameters", TwelveSteps(&M::m_stepE, false)};
    // These fields fill the numbers TwelveSteps left open, 1, 2 and 15, and continue with 28 and
    // 29. A change to the numbering there has to be matched here.
    d.fields.push_back(FloatField(kIdInitE, "Init E (V) ...............", &M::m_initE, -10, 10, 2));
    d.fields.push_back(IntField(kIdCount, "No. of Cycles .......", &M::m_cycles, 1, 10000, 1));
    d.fields.push_back(FloatField(1095, "Smpl Intv (s) .........", &M::m_sampleInterval, 0.0001, 1, 28));
    d.fields.push_back(FloatField(kIdQuietTime, "Quiet Time (s) ......", &M::m_quietTime, 0, 100000, 15));
    d.fields.push_back(Sens("Sensitivity (A/V) ...", 29));
    d.groups = TwelveStepGroups();
    return d;
  }();
  return def;
}

const TechDialogDef& DlgCpcs32C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{714, "Multi-Current Steps Parameters", TwelveSteps(&M::m_stepI, true)};
    // The current steps end at 25, so the interval and the two limits take 26 to 28 and the cycles
    // take 1. The interval may go down to 0.00001 s, ten times finer than in DlgStep23C.
    d.fields.push_back(FloatField(kIdHighE, "&High E Limit (V) ....", &M::m_highELimit, -10, 10, 27));
    d.fields.push_back(FloatField(kIdLowE, "&Low E Limit (V) .....", &M::m_lowELimit, -10, 10, 28));
    d.fields.push_back(IntField(kIdCount, "No. of Cycles .......", &M::m_cycles, 1, 10000, 1));
    d.fields.push_back(FloatField(1095, "Smpl Intv (s) .........", &M::m_sampleInterval, 0.00001, 1, 26));
    d.groups = TwelveStepGroups();
    return d;
  }();
  return def;
}
