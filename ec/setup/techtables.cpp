// Tables of the sweep voltammetry dialogs: cyclic, linear sweep and staircase
// voltammetry (each with its second-electrode variant) and the Tafel plot.
#include "setup/techdlg.h"

namespace {
using M = TechDialogMembers;
// Captions of the electrode-2 radio group, in the order of ids kIdE2Off (201) to kIdE2DiffScanMode
// (204); reordering them would put a caption on the wrong mode. The vector is built during static
// initialization, so the dialog functions that use it should not be called from another file's
// static initializers.
const std::vector<std::string> kE2Modes = {"Off", "Constant E", "Scan", "Diff Scan"};
}  // namespace

// The definition is built on the first call and the same object is returned each time, so callers
// may keep its address. The last numbers of the fields run from 1 to 13 with no gap or repeat,
// though not in the order of the rows; an added field needs a number of its own. The fields point
// to members of TechDialogMembers, so the table holds no parameter values itself.
const TechDialogDef& DlgCv3200d() {
  static const TechDialogDef def{
      820,
      "Cyclic Voltammetry Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 3),
          FloatField(kIdHighE, "&High E (V) .....................", &M::m_highE, -10, 10, 2),
          FloatField(kIdLowE, "&Low E (V) .....................", &M::m_lowE, -10, 10, 4),
          FloatField(kIdFinalE, "Final E (V) ....................", &M::m_finalE, -10, 10, 13),
          ListField(kIdPolarity, "Initial Scan &Polarity........", &M::m_polarity, TechList::Polarity, 8),
          FloatField(kIdScanRate, "Scan &Rate (V/s) ...........", &M::m_scanRate, 0.000001, 10000, 6),
          IntField(kIdCount, "S&weep Segments ..........", &M::m_segments, 1, 1000000, 1),
          FloatField(kIdSampleInterval, "Sa&mple Interval (V) .......", &M::m_sampleInterval, 0.001, 0.064, 7),
          FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 5),
          ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::Sensitivity, 9),
          CheckField(kIdAutoSens, "&Auto Sens if Scan Rate <= 0.01 V/s", &M::m_autoSens, 10),
          CheckField(kIdEnableFinalE, "Enable Final E", &M::m_enableFinalE, 12),
          CheckField(kIdAuxRecording, "Auxiliary Signal Recording", &M::m_auxRecord, 11),
      }};
  return def;
}

// Repeats the thirteen fields of DlgCv3200d with the same ids, members and limits, and adds five
// for the second electrode: potential, differential potential, sensitivity, mode and the swap box.
// A changed limit therefore has to be entered in both tables. The last numbers are dealt out anew
// over 1 to 18, for example 4 instead of 3 for kIdInitE, so rows cannot be copied across
// unchanged. The 522 after the group title is the value of kIdE2Potential, which DlgScv26C writes
// by name.
const TechDialogDef& DlgCv3202D() {
  static const TechDialogDef def{
      821,
      "Cyclic Voltammetry Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 4),
          FloatField(kIdHighE, "&High E (V) .....................", &M::m_highE, -10, 10, 3),
          FloatField(kIdLowE, "&Low E (V) ......................", &M::m_lowE, -10, 10, 5),
          FloatField(kIdFinalE, "Final E (V) ....................", &M::m_finalE, -10, 10, 17),
          ListField(kIdPolarity, "Initial Scan &Polarity........", &M::m_polarity, TechList::Polarity, 9),
          FloatField(kIdScanRate, "Scan &Rate (V/s) ...........", &M::m_scanRate, 0.000001, 10000, 8),
          IntField(kIdCount, "S&weep Segments ..........", &M::m_segments, 1, 1000000, 1),
          FloatField(kIdSampleInterval, "Sa&mple Interval (V) .......", &M::m_sampleInterval, 0.001, 0.064, 7),
          FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 6),
          ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::Sensitivity, 10),
          FloatField(kIdE2Potential, "Potential (V) ...........", &M::m_e2Potential, -10, 10, 2),
          FloatField(kIdE2DiffE, "Differential E (V) ...", &M::m_e2DiffE, -5, 5, 12),
          ListField(kIdE2Sensitivity, "Sensitivity (A/V) .....", &M::m_e2Sensitivity, TechList::Sensitivity, 11),
          RadioField(kIdFirstRadio, kE2Modes, &M::m_e2Mode, 13),
          CheckField(kIdAutoSens, "&Auto Sens if Scan Rate <= 0.01 V/s", &M::m_autoSens, 14),
          CheckField(kIdEnableFinalE, "Enable Final E", &M::m_enableFinalE, 16),
          CheckField(kIdAuxRecording, "Auxiliary Signal Recording", &M::m_auxRecord, 15),
          CheckField(kIdSwapElectrodes, "Swap Electrode 1 and 2 if Scan Rate is <= 25 V/s ", &M::m_swapElectrodes, 18),
      },
      "Electrode 2",
      522,
      TechPattern::A};
  return def;
}

// Accepts wider ranges than DlgLsv3202C: scan rates up to 20000 V/s instead of 10000, and sample
// intervals down to 0.000001 V instead of 0.001. The scan rates in the check box labels are text
// only; the field definitions carry no such limit, so label and the use of the flag have to be
// kept in agreement by hand.
const TechDialogDef& DlgLsv23C() {
  static const TechDialogDef def{
      646,
      "Linear Sweep Voltammetry Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 4),
          FloatField(kIdFinalE, "&Final E (V) .....................", &M::m_finalE, -10, 10, 3),
          FloatField(kIdScanRate, "Scan &Rate (V/s) ............", &M::m_scanRate, 0.000001, 20000, 7),
          FloatField(kIdSampleInterval, "Sa&mple Interval (V) ........", &M::m_sampleInterval, 0.000001, 0.064, 6),
          FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 5),
          ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::Sensitivity, 8),
          CheckField(kIdOcpAsCenter, "&Open Circuit Potential as the Center Potential", &M::m_ocpCenter, 9),
          CheckField(kIdAutoSens, "&Auto Sens if Scan Rate <= 0.01 V/s", &M::m_autoSens, 1),
          CheckField(kIdAuxRecording, "Auxiliary Signal Recording if Scan Rate <= 0.25 V/s", &M::m_auxRecord, 2),
      }};
  return def;
}

const TechDialogDef& DlgLsv3202C() {
  static const TechDialogDef def{
      720,
      "Linear Sweep Voltammetry Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 2),
          FloatField(kIdFinalE, "&Final E (V) .....................", &M::m_finalE, -10, 10, 11),
          FloatField(kIdScanRate, "Scan &Rate (V/s) ............", &M::m_scanRate, 0.000001, 10000, 5),
          FloatField(kIdSampleInterval, "Sa&mple Interval (V) ........", &M::m_sampleInterval, 0.001, 0.064, 4),
          FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 3),
          ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::Sensitivity, 6),
          FloatField(kIdE2Potential, "Potential (V) ...........", &M::m_e2Potential, -10, 10, 1),
          FloatField(kIdE2DiffE, "Differential E (V) ...", &M::m_e2DiffE, -0.2, 0.2, 8),
          ListField(kIdE2Sensitivity, "Sensitivity (A/V) .....", &M::m_e2Sensitivity, TechList::Sensitivity, 7),
          RadioField(kIdFirstRadio, kE2Modes, &M::m_e2Mode, 9),
          CheckField(kIdAutoSens, "&Auto Sens if Scan Rate <= 0.005 V/s", &M::m_autoSens, 13),
          CheckField(kIdOcpAsCenter, "&Open Circuit Potential as the Center Potential", &M::m_ocpCenter, 12),
          CheckField(kIdAuxRecording, "Auxiliary Signal Recording if Scan Rate <= 0.1 V/s", &M::m_auxRecord, 10),
          CheckField(kIdSwapElectrodes, "Swap Electrode 1 and 2 if Scan Rate is <= 25 V/s ", &M::m_swapElectrodes, 14),
      },
      "Electrode 2",
      522,
      TechPattern::A};
  return def;
}

namespace {
// Fields common to both staircase dialogs, so a limit changed here changes in both. Each call
// returns a new vector, which lets DlgScv26C append to its copy without touching the definition of
// DlgScv23C. The last numbers take up 1 to 8, and appended fields must go on from 9.
std::vector<TechFieldDef> ScvFields() {
  return {
      FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 3),
      FloatField(kIdFinalE, "&Final E (V) .....................", &M::m_finalE, -10, 10, 2),
      FloatField(kIdIncrE, "Incr &E (V) ......................", &M::m_incrE, 0.001, 0.05, 4),
      IntField(kIdCount, "S&weep Segments ..........", &M::m_segments, 1, 1000, 1),
      FloatField(kIdSamplingWidth, "&Sampling Width (sec) ....", &M::m_samplingWidth, 0.0001, 50, 7),
      FloatField(kIdPeriod, "Step &Period (sec) ..........", &M::m_stepPeriod, 0.001, 2500, 5),
      FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 6),
      ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::Sensitivity, 8),
  };
}
}  // namespace

const TechDialogDef& DlgScv23C() {
  static const TechDialogDef def{649, "Staircase Voltammetry Parameters", ScvFields()};
  return def;
}

// The lambda runs once, when the static is first initialized, because the shared fields have to be
// extended before the definition becomes const.
const TechDialogDef& DlgScv26C() {
  static const TechDialogDef def = [] {
    // Pattern B goes here with separate On and Scan boxes, whereas the two sweep dialogs above
    // that choose the mode by radio buttons use pattern A.
    TechDialogDef d{658,           "Staircase Voltammetry Parameters", ScvFields(), "Electrode 2", kIdE2Potential,
                    TechPattern::B};
    d.fields.push_back(FloatField(kIdE2Potential, "Potential (V) ...........", &M::m_e2Potential, -10, 10, 11));
    d.fields.push_back(
        ListField(kIdE2Sensitivity, "Sensitivity (A/V) ......", &M::m_e2Sensitivity, TechList::Sensitivity, 12));
    // On and Scan are two independent flags, m_e2On and m_e2Scan; m_e2Mode is not bound in this
    // dialog. Their numbers 9 and 10 come before the 11 and 12 of the rows added above, and
    // together they complete the run of 1 to 12.
    d.fields.push_back(CheckField(kIdE2On, "On", &M::m_e2On, 9));
    d.fields.push_back(CheckField(kIdE2ScanBox, "Scan", &M::m_e2Scan, 10));
    return d;
  }();
  return def;
}

// The segment count is limited to 1 or 2, against 1000000 in the cyclic dialogs. The scan rate
// stops at 0.01 V/s, the very rate that the cyclic label sets as the condition for auto
// sensitivity, so the label here can do without one. The literal 278 equals kIdHoldTimeAtFinalE.
const TechDialogDef& DlgTafel23C() {
  static const TechDialogDef def{
      654,
      "Tafel Plot Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) ....................................", &M::m_initE, -10, 10, 5),
          FloatField(kIdFinalE, "&Final E (V) ................................", &M::m_finalE, -10, 10, 4),
          IntField(kIdCount, "&Sweep Segment ...................", &M::m_segments, 1, 2, 3),
          FloatField(278, "&Hold Time at Final E (s) .....", &M::m_holdTime, 0, 100000, 7),
          FloatField(kIdScanRate, "Scan &Rate (V/s) ....................", &M::m_scanRate, 0.000001, 0.01, 8),
          FloatField(kIdQuietTime, "&Quiet Time (sec) ...................", &M::m_quietTime, 0, 100000, 6),
          ListField(kIdSensitivity, "&Sensitivity (A/V) ....................", &M::m_sensitivity, TechList::Sensitivity,
                    2),
          CheckField(kIdAutoSens, "&Auto Sens", &M::m_autoSens, 1),
      }};
  return def;
}

// Collects the address of every definition named below; a new dialog has to be added by hand to be
// found through this list. The pointers stay good because each of the functions shown above
// returns a function-local static.
const std::vector<const TechDialogDef*>& AllTechDialogs() {
  // Evaluating the initializer calls all the listed functions, so the first call builds any
  // definition not yet built. None of them may call AllTechDialogs in turn, since entering the
  // initialization of a static again while it is running is undefined behaviour.
  static const std::vector<const TechDialogDef*> all = {
      &DlgCv3200d(), &DlgCv3202D(),  &DlgLsv23C(),   &DlgLsv3202C(), &DlgScv23C(),   &DlgScv26C(),  &DlgTafel23C(),
      &DlgCa23C(),   &DlgCa26C(),    &DlgCc23C(),    &DlgDpv23C(),   &DlgDpv26C(),   &DlgNpv23C(),  &DlgNpv26C(),
      &DlgDnpv23C(), &DlgDnpv26B(),  &DlgDnpv26C(),  &DlgSwv23C(),   &DlgSwv26C(),   &DlgAcv23C(),  &DlgShacv23C(),
      &DlgFtAcv(),   &DlgHmv23C(),   &DlgIt23C(),    &DlgIt26C(),    &DlgBe23C(),    &DlgDpa23C(),  &DlgDpa32C(),
      &DlgDdpa23C(), &DlgTpa23C(),   &DlgTpa3202B(), &DlgIpad23C(),  &DlgSsf(),      &DlgStep23C(), &DlgCp32C(),
      &DlgCpcr32C(), &DlgCpcs32C(),  &DlgPsa23B(),   &DlgOcpt23D(),  &DlgImp32D(),   &DlgImpSns20A(), &DlgImpe23C(),
      &DlgImpt23C(), &DlgEcn23C(),   &DlgSmpl(),     &DlgLvdt(),     &DlgSecm32C(),  &DlgSecm322C(), &DlgPac32C(),
      &DlgPac322C(), &DlgPxc32C(),   &DlgPxc322C(),  &DlgSpc32C(),   &DlgSisecm(),   &DlgZccc32C(),
  };
  return all;
}
