// Technique dialogs: one table-driven class for every technique's parameter dialog.
//
// A technique dialog is a table (TechDialogDef): its template id and caption,
// its fields in template (tab) order, the group boxes it draws and the
// handler pattern of its second-electrode controls. Each field names
//  - the control id and kind (float edit, int edit, drop-down list, check box,
//    radio group), the label exactly as the template shows it,
//  - the member it is bound to (a pointer to a member of TechDialogMembers,
//    the members every technique dialog shares by role: m_initE, m_scanRate,
//    m_sensitivity (a list index), m_e2Mode ...),
//  - its inclusive range (edits; the framework's prompts on OK),
//  - its place in the exchange order (which field's message comes first),
//  - for lists, which shared list fills it (polarity, sensitivity, ...).
// CTechniqueDialog builds the template from the table, exchanges the fields in
// exchange order with the framework's semantics (DDX_/DDV_ helpers), fills the
// lists at initialisation and selects their members again, and installs the
// handlers of the table's pattern:
//  - pattern A: electrode-2 mode radio group "Off"/"Constant E"/"Scan"/"Diff
//    Scan" (201-204) with the three mode flags m_e2ConstE, m_e2Scan,
//    m_e2DiffScan; enables Potential (522) for Constant E and Differential E
//    (1257) for Diff Scan;
//  - pattern B: electrode-2 "On" (521) and "Scan"/"Step" (538) check boxes; a
//    set Scan/Step disables Potential (522);
//  - toggle rules (TechToggleRule): a check box that disables an edit while
//    its member is set (the open-circuit boxes, the electrode-2 Pulse box);
//  - further group boxes, static texts, push buttons without exchange,
//    captions set at initialisation, and for behaviour no table expresses
//    (the impedance dialog's sensitivity scheme, "Create New Pattern") an
//    initialisation hook and click handlers on the table.
// Fields may be bound to array elements (FloatAt/IntAt/ListAt) and radio
// groups may carry ids that do not follow each other.
// A dialog may also name a "Run" button (runButtonId): it sets m_runRequested
// and then acts as OK; when the exchange refuses a field the flag is cleared
// again, so a later plain OK never runs.
//
// Adding a technique's dialog: write its TechDialogDef (a function returning a
// static table, see techtables.cpp), add any member that no dialog had before
// to TechDialogMembers, and register the copies between the record and the
// members in the dispatcher's table (techedit.cpp). Nothing else changes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "setup/techids.h"

// Members of the technique dialogs, named by role (the same name means the same
// role in every dialog). Floats are values in the unit of the label; ints are
// counts; list and radio members are zero-based indices (-1 none); BOOL members 0/1.
struct TechDialogMembers {
  // Sweep, chrono and pulse families.
  float m_initE = 0, m_highE = 0, m_lowE = 0, m_finalE = 0;
  float m_scanRate = 0, m_sampleInterval = 0, m_quietTime = 0;
  float m_incrE = 0, m_amplitude = 0, m_pulseWidth = 0, m_samplingWidth = 0;
  float m_pulsePeriod = 0, m_stepPeriod = 0, m_samplePeriod = 0, m_frequency = 0, m_holdTime = 0;
  float m_e2Potential = 0, m_e2DiffE = 0;
  float m_pulseWidth1 = 0, m_pulseWidth2 = 0;
  int m_segments = 0, m_steps = 0;
  int m_polarity = -1, m_sensitivity = -1, m_e2Sensitivity = -1, m_e2Mode = -1;
  int m_autoSens = 0, m_enableFinalE = 0, m_auxRecord = 0, m_swapElectrodes = 0;
  int m_ocpCenter = 0, m_ocpAtInitE = 0, m_e2On = 0, m_e2Scan = 0;
  // A.C. and hydrodynamic voltammetry.
  int m_biasDc = 0;  // bias list index (A.C. and impedance), check box (probe dialogs)
  int m_totalPoints = -1, m_pointsPerSine = -1, m_modFrequency = 0;
  float m_rotationRate = 0, m_modAmplitude = 0;
  // Amperometric and step techniques.
  float m_runTime = 0, m_electrolysisE = 0, m_preelectrolysisE = 0, m_endCurrentRatio = 0, m_preelectrolysisTime = 0;
  float m_cleaningE = 0, m_cleaningTime = 0, m_cleaningE1 = 0, m_cleaningTime1 = 0, m_cleaningE2 = 0,
        m_cleaningTime2 = 0;
  float m_pulseE1 = 0, m_pulseE2 = 0, m_pulseE3 = 0, m_pulseE4 = 0;
  float m_pulseT1 = 0, m_pulseT2 = 0, m_pulseT3 = 0, m_pulseT4 = 0;
  float m_potential1 = 0, m_potential2 = 0, m_potential3 = 0, m_duration1 = 0, m_duration2 = 0, m_duration3 = 0;
  float m_startE = 0, m_peakE = 0, m_returnE = 0, m_holdE = 0, m_oxdE = 0, m_redE = 0;
  float m_startTime = 0, m_forwardScanTime = 0, m_reverseScanTime = 0, m_holdETime = 0, m_oxdTime = 0, m_redTime = 0;
  float m_stepE[12] = {}, m_stepTime[12] = {};
  float m_sweepInitE[6] = {}, m_sweepFinalE[6] = {}, m_sweepScanRate[6] = {};
  float m_sweepSampleInterval = 0, m_stepSampleInterval = 0;
  int m_cycles = 0, m_scalesDuringRun = -1, m_i2On = 0;
  int m_ocpDuringCleaning = 0, m_ocpDuringCleaning1 = 0, m_ocpDuringCleaning2 = 0;
  int m_e2Pulse = 0, m_openCircuit1 = 0, m_extTrigger = 0;
  // Galvanostatic and potentiometric.
  float m_highELimit = 0, m_lowELimit = 0, m_cathodicCurrent = 0, m_anodicCurrent = 0;
  float m_cathodicTime = 0, m_anodicTime = 0, m_highEHoldTime = 0, m_lowEHoldTime = 0;
  float m_initCurrent = 0, m_finalCurrent = 0, m_currentScanRate = 0;
  float m_stepI[12] = {};
  float m_depositionE = 0, m_depositionTime = 0, m_strippingCurrent = 0;
  int m_switchPriority = -1, m_auxSignalMode = -1;
  // Impedance.
  float m_highFreq = 0, m_lowFreq = 0;
  float m_bandAverage[6] = {};
  int m_bandCycles[5] = {}, m_bandPoints[11] = {}, m_bandSensitivity[11] = {};
  int m_measureMode = -1;
  int m_autoSensitivity = 0;  // not exchanged: 1 exactly when every band is automatic
  // Noise, sampling and LVDT.
  float m_phase = 0, m_signalFrequency = 0;
  int m_potentialGain = -1, m_gain0 = -1, m_gain1 = -1, m_gain2 = -1, m_gain3 = -1, m_channel = -1;
  int m_points = 0, m_simulation = 0, m_dummyCell = 0;
  // Scanning probe techniques.
  float m_probeE = 0, m_probeE2 = 0, m_substrateE = 0, m_substrateE2 = 0;
  float m_pulseE = 0, m_pulseTime = 0, m_pulseTime2 = 0, m_delayTime = 0;
  float m_xDist = 0, m_yDist = 0, m_incrDist = 0, m_incrTime = 0, m_travelDist = 0;
  float m_current = 0, m_tolerance = 0, m_maxIncr = 0, m_impedance = 0, m_tiltX = 0, m_tiltY = 0;
  float m_iLimitLow = 0, m_iLimitHigh = 0, m_withdrawDist = 0, m_holdTime1 = 0, m_holdTime2 = 0, m_ocpE = 0;
  float m_probeInitE = 0, m_probeFinalE = 0, m_probeQuietTime = 0, m_probeScanRate = 0, m_probeSampleInterval = 0,
        m_probePulseWidth = 0, m_probeStepSampleInterval = 0;
  int m_probeSegments = 0, m_e1PulseOn = 0, m_returnToOrigin = 0;
  int m_longAxisY = -1, m_scanDirection = -1, m_secmMode = -1, m_motor = -1, m_stopMode = -1, m_fastApproach = -1;
  int m_substrateType = -1, m_runAction = -1, m_substrateMode = -1, m_probeMode = -1;
  // Not exchanged: mode flags of pattern A.
  int m_e2ConstE = 0, m_e2DiffScan = 0;
  // Set by a dialog's Run button (see above).
  int m_runRequested = 0;
  // Set by "Create New Pattern" of the surface patterned conditioning dialog; kept when OK is refused.
  int m_patternRequest = 0;

  // Earlier-series dialogs (ec/series). Electrodes 2 to 8 of the multi-electrode
  // series: "On", "Scan" or "Step", "Potential (V)", "Sensitivity (A/V)" of each,
  // and the switches of electrodes 5 to 8 that have no potential.
  int m_e1On = 0, m_e3On = 0, m_e4On = 0, m_e5On = 0, m_e6On = 0, m_e7On = 0, m_e8On = 0;
  int m_e3Scan = 0, m_e4Scan = 0, m_e5Scan = 0, m_e6Scan = 0, m_e7Scan = 0, m_e8Scan = 0;
  int m_e2Step = 0, m_e3Step = 0, m_e4Step = 0, m_e5Step = 0, m_e6Step = 0, m_e7Step = 0, m_e8Step = 0;
  float m_e3Potential = 0, m_e4Potential = 0, m_e5Potential = 0, m_e6Potential = 0, m_e7Potential = 0,
        m_e8Potential = 0;
  int m_e3Sensitivity = -1, m_e4Sensitivity = -1, m_e5Sensitivity = -1, m_e6Sensitivity = -1,
      m_e7Sensitivity = -1, m_e8Sensitivity = -1;
  int m_e5AcCoupling = 0, m_e6AcCoupling = 0, m_e7AcCoupling = 0, m_e8AcCoupling = 0;
  int m_e5Gain10 = 0, m_e6Gain10 = 0, m_e7Gain10 = 0, m_e8Gain10 = 0;
  int m_scanMode = -1, m_stepMode = -1;  // "Simultaneous" 0, "Sequential" 1
  int m_independentCell = 0, m_qcmOn = 0, m_completeCycles = 0;
  int m_auxiliarySignalRecording = 0, m_highResolutionAdc = 0;
  // Hydrodynamic modulation and FT A.C. voltammetry.
  float m_modulAmplitude = 0;
  int m_numberOfCycles = 0, m_modulFrequency = 0, m_dataPointsPerSine = -1, m_totalDataPoints = -1;
  // Pulse families.
  float m_runningTime = 0, m_firstPulseWidth = 0, m_secondPulseWidth = 0;
  int m_openCircuitDuringCleaning = 0, m_openCircuitDuringCleaning1 = 0, m_openCircuitDuringCleaning2 = 0;
  int m_externalTriggerStart = 0, m_openCircuitAtInitialE = 0;
  // Sweep families.
  float m_holdTimeAtFinalE = 0;
  int m_autoSensitivityScale = 0, m_biasDcCurrent = -1, m_openCircuitPotentialAsCenter = 0;
  // Surface patterned conditioning.
  float m_substrateE1 = 0, m_xDistance = 0, m_yDistance = 0, m_probeE1 = 0;
  int m_returnToOriginAfterRun = 0, m_longTravelDirection = -1, m_createNewPattern = 0;
  // Scanning probe families.
  float m_stopRatio = 0, m_stopLevel = 0, m_withdrawDistance = 0, m_currentTolerance = 0, m_constantCurrent = 0;
  float m_maxZIncr = 0, m_pulseDuration = 0, m_stopBelow = 0, m_stopAbove = 0, m_travelDistance = 0;
  // Sonication, square wave generator, special steps (steps of the tables in m_stepE[], m_stepTime[]).
  float m_onTimer = 0, m_offTimer = 0, m_sonicationTimer = 0, m_sonicationIntensity = 0;
  float m_numberOfCyclesF = 0;  // the square wave generator's cycle count is a float
  float m_stepEi = 0, m_stepEf = 0, m_step2SmplWidth = 0, m_step4SmplWidth = 0, m_step6SmplWidth = 0;
  int m_sonicationOnWhen = -1;
  // Integrated pulsed amperometric detection and the impedance families.
  float m_startHoldTime = 0;
  // Triple pulse amperometry.
  float m_potential1E = 0, m_potential2E = 0, m_potential3E = 0;
  float m_potential1Duration = 0, m_potential2Duration = 0, m_potential3Duration = 0;
  int m_openCircuit = 0;
  // Amperometric i-t.
  float m_chargeDischargeE = 0, m_samplingTime = 0, m_filter1CutoffFreq = 0, m_filter2CutoffFreq = 0;
  int m_filter1Type = -1, m_filter2Type = -1, m_filter1Points = 0, m_filter2Points = 0;
  // A.C. impedance of the earlier series, by band b = 0 (100K - 1M Hz) .. 10 (.00001 - .0001 Hz):
  // sensitivities m_bandSensitivity[b], points m_bandPoints[b], averages m_bandAverage[b] (b 0..5),
  // time/cycles m_bandTimeCycles[b] (b 1..5), cycles m_bandCycles[b - 6] (b 6..10); the
  // automatic flag is m_autoSensitivity.
  int m_bandTimeCycles[6] = {}, m_ftMode = 0, m_zeroCorrection = 0;
  float m_time1To100Hz = 0;
  int m_cyclesBelow10Hz = 0;
  int m_approachSurfaceBeforeImaging = 0, m_mode = -1, m_dataSamplingScheme = -1, m_motorSelection = -1,
      m_approachSpeed = -1;
  int m_scanPolarity = -1;  // "Initial Scan Polarity" (the step polarities use m_polarity)
  // Electrode-2 mode group of the earlier series: its flag of "Constant E" and "Differential E (V)".
  int m_e2ConstantE = 0;
  float m_differentialE = 0;
  // Option members that steer the opening and are not exchanged: the second-harmonic
  // caption flag, and the two list-choice forms (0: 1-2-5 ladder, else its wide head;
  // 1: decades, 2: 1-2-5 ladder, else no entries).
  int m_secondHarmonic = 0, m_altSensitivityList = 0, m_sensitivityListKind = 1;

  bool operator==(const TechDialogMembers&) const = default;
};

enum class TechFieldKind { Float, Int, List, Check, Radio, Button, Static };

// Lists that fill drop-down lists. Gain and Channel come with the template
// (present before the first exchange); the others are filled at initialisation.
enum class TechList {
  None, Polarity, Sensitivity, ChargeSensitivity, Sensitivity125, AcBias, ImpBias, TotalPoints, PointsPerSine,
  Scales, CpPolarity, ImpSensitivity, ManualSensitivity, NoiseSensitivity, SamplingSensitivity, Gain, Channel,
};
bool TechListInTemplate(TechList list);

struct TechFieldDef {
  int id = 0;
  TechFieldKind kind = TechFieldKind::Float;
  std::string label;                 // static label (edits, lists) or the control's caption
  float TechDialogMembers::*f = nullptr;
  int TechDialogMembers::*i = nullptr;
  // Array elements: the member's address in a given set of members.
  std::function<float*(TechDialogMembers&)> fref;
  std::function<int*(TechDialogMembers&)> iref;
  double lo = 0, hi = 0;
  bool ranged = false;
  int exchange = 0;                  // 1-based place in the exchange order; 0: not exchanged
  TechList list = TechList::None;
  std::vector<std::string> radioCaptions;  // radio groups: one button per caption, ids id, id+1, ...
  std::vector<int> radioIds;               // radio groups whose ids do not follow each other
  // Lists with entries of their own, or chosen from the members when the dialog opens
  // (a list-choice member); when set it stands in place of `list`.
  std::function<const std::vector<std::string>&(const TechDialogMembers&)> entries;
  // Not exchanged (exchange 0): the member is shown when the dialog opens and kept current
  // by the control's own notifications (a list's selection change, a radio button's click).
  bool mirror = false;
  float* FloatIn(TechDialogMembers& m) const { return f ? &(m.*f) : (fref ? fref(m) : nullptr); }
  int* IntIn(TechDialogMembers& m) const { return i ? &(m.*i) : (iref ? iref(m) : nullptr); }
};

enum class TechPattern { None, A, B };

// A check box that makes an edit unused while it is set (open-circuit boxes,
// the electrode-2 Pulse box): the edit is disabled while the member is set; a
// click inverts the member and applies the rule again. The disabled edit is
// still exchanged and checked.
struct TechToggleRule {
  int boxId = 0;
  int editId = 0;
  int TechDialogMembers::*member = nullptr;
  bool enableWhenSet = false;  // the reverse rule: the edit is enabled while the member is set
  std::vector<int> more;       // further controls that follow the same rule
};

// A group box and the fields it holds (template order puts them right after it).
struct TechGroupBox {
  std::string caption;
  std::vector<int> ids;
};

class CTechniqueDialog;

struct TechDialogDef {
  int templateId = 0;
  std::string caption;
  std::vector<TechFieldDef> fields;  // template order
  std::string groupBox;              // "Electrode 2" for the second-electrode variants
  int groupBoxBefore = 0;            // the group box stands before the field with this id
  TechPattern pattern = TechPattern::None;
  int runButtonId = 0;               // 0: no Run button
  std::string runButtonCaption;
  // Further group boxes: {field id it stands before, caption}.
  std::vector<std::pair<int, std::string>> groups;
  std::vector<TechToggleRule> toggles;
  // Captions set at initialisation (the template's text is never seen).
  std::vector<std::pair<int, std::string>> initTexts;
  // Behaviour beyond the table: run at the end of initialisation, and click handlers.
  std::function<void(CTechniqueDialog&)> onInit;
  std::vector<std::pair<int, std::function<void(CTechniqueDialog&)>>> handlers;
  bool okIsDefault = true;           // false: OK is a plain push button
  // The earlier-series dialogs (ec/series) use these as well:
  std::string className;             // the class name the dialog is made by
  int helpId = platform::kIdcHelp;   // id of the Help button; 0: none
  std::vector<int> tabOrder;         // template order of the fields when it is not `fields`' order
  std::vector<TechGroupBox> boxes;   // group boxes with their members
  // A caption flag: when it is 1 as the dialog opens, the caption becomes flagCaption.
  int TechDialogMembers::*captionFlag = nullptr;
  std::string flagCaption;
  // Pattern A: the member flag of "Constant E" and the ids of the edits that the mode enables.
  int TechDialogMembers::*e2ConstFlag = &TechDialogMembers::m_e2ConstE;
  int e2PotentialId = 522, e2DiffId = 1257;
  // Construction defaults that differ from the members' own.
  std::function<void(TechDialogMembers&)> defaults;
  // Selection-change handlers of lists.
  std::vector<std::pair<int, std::function<void(CTechniqueDialog&)>>> selHandlers;
};

// The entries that a list field shows for the given members.
const std::vector<std::string>& TechFieldEntries(const TechFieldDef& f, const TechDialogMembers& m);

// Helpers that read like the tables of the dialogs.
TechFieldDef FloatField(int id, const char* label, float TechDialogMembers::*m, double lo, double hi, int exch);
TechFieldDef IntField(int id, const char* label, int TechDialogMembers::*m, long lo, long hi, int exch);
TechFieldDef ListField(int id, const char* label, int TechDialogMembers::*m, TechList list, int exch);
TechFieldDef CheckField(int id, const char* label, int TechDialogMembers::*m, int exch);
TechFieldDef RadioField(int firstId, std::vector<std::string> captions, int TechDialogMembers::*m, int exch);
TechFieldDef RadioFieldIds(std::vector<int> ids, std::vector<std::string> captions, int TechDialogMembers::*m,
                           int exch);
TechFieldDef ButtonField(int id, const char* caption);
TechFieldDef StaticField(int id, const char* text);
template <std::size_t N>
TechFieldDef FloatAt(int id, const char* label, float (TechDialogMembers::*arr)[N], int k, double lo, double hi,
                     int exch) {
  TechFieldDef f = FloatField(id, label, nullptr, lo, hi, exch);
  f.fref = [arr, k](TechDialogMembers& m) { return &(m.*arr)[k]; };
  return f;
}
template <std::size_t N>
TechFieldDef IntAt(int id, const char* label, int (TechDialogMembers::*arr)[N], int k, long lo, long hi, int exch) {
  TechFieldDef f = IntField(id, label, nullptr, lo, hi, exch);
  f.iref = [arr, k](TechDialogMembers& m) { return &(m.*arr)[k]; };
  return f;
}
template <std::size_t N>
TechFieldDef ListAt(int id, const char* label, int (TechDialogMembers::*arr)[N], int k, TechList list, int exch) {
  TechFieldDef f = ListField(id, label, nullptr, list, exch);
  f.iref = [arr, k](TechDialogMembers& m) { return &(m.*arr)[k]; };
  return f;
}

// Entries of the shared lists.
const std::vector<std::string>& TechListEntries(TechList list);
// The sensitivity lists as a list choice selects them when the dialog opens: the earlier-series
// records set m_sensitivityListKind of the current dialogs they open (default 1: the lists
// above); 2 gives "2.e-001" followed by the decades "1.e-002" on (to "1.e-009" for the noise
// list), 3 gives the chronocoulometry list without its C/V entries, 4 the decades from
// "1.e-003" (the charge list with its C/V entries after them, the noise list to "1.e-009").
// Other lists ignore it.
const std::vector<std::string>& TechSensitivityEntries(TechList list, int kind);

class CTechniqueDialog : public platform::Dialog, public TechDialogMembers {
 public:
  explicit CTechniqueDialog(const TechDialogDef& def);
  const TechDialogDef& Def() const { return def_; }
  TechDialogMembers& Members() { return *this; }

  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;

  // Pattern A click handlers.
  void OnE2Off() { SetE2Mode(0); }
  void OnE2ConstE() { SetE2Mode(1); }
  void OnE2Scan();
  void OnE2DiffScan() { SetE2Mode(3); }

 private:
  static platform::DialogTemplate BuildTemplate(const TechDialogDef& def);
  void SetE2Mode(int mode);
  void OnRun();
  void OnToggle(const TechToggleRule& rule);
  void ApplyToggle(const TechToggleRule& rule);
  const TechDialogDef& def_;
  std::vector<const TechFieldDef*> exchangeOrder_;
};

// The tables of the technique dialogs (template id, technique).
const TechDialogDef& DlgCv3200d();   // 820, CV
const TechDialogDef& DlgCv3202D();   // 821, CV second electrode
const TechDialogDef& DlgLsv23C();    // 646, LSV
const TechDialogDef& DlgLsv3202C();  // 720, LSV second electrode
const TechDialogDef& DlgScv23C();    // 649, SCV
const TechDialogDef& DlgScv26C();    // 658, SCV second electrode
const TechDialogDef& DlgTafel23C();  // 654, Tafel
const TechDialogDef& DlgCa23C();     // 632, CA
const TechDialogDef& DlgCa26C();     // 634, CA second electrode
const TechDialogDef& DlgCc23C();     // 633, CC
const TechDialogDef& DlgDpv23C();    // 640, DPV
const TechDialogDef& DlgDpv26C();    // 659, DPV second electrode
const TechDialogDef& DlgNpv23C();    // 648, NPV
const TechDialogDef& DlgNpv26C();    // 657, NPV second electrode
const TechDialogDef& DlgDnpv23C();   // 638, DNPV
const TechDialogDef& DlgDnpv26B();   // 534, DNPV second electrode, 1-2-5 sensitivities (never chosen)
const TechDialogDef& DlgDnpv26C();   // 660, DNPV second electrode (never chosen)
const TechDialogDef& DlgSwv23C();    // 652, SWV
const TechDialogDef& DlgSwv26C();    // 653, SWV second electrode
const TechDialogDef& DlgAcv23C();    // 631, ACV
const TechDialogDef& DlgShacv23C();  // 650, SHACV
const TechDialogDef& DlgFtAcv();     // 784, FTACV
const TechDialogDef& DlgHmv23C();    // 641, HMV
const TechDialogDef& DlgIt23C();     // 644, i-t
const TechDialogDef& DlgIt26C();     // 645, i-t second electrode
const TechDialogDef& DlgBe23C();     // 725, BE
const TechDialogDef& DlgDpa23C();    // 639, DPA
const TechDialogDef& DlgDpa32C();    // 762, DPA second electrode
const TechDialogDef& DlgDdpa23C();   // 637, DDPA
const TechDialogDef& DlgTpa23C();    // 655, TPA
const TechDialogDef& DlgTpa3202B();  // 673, TPA second electrode
const TechDialogDef& DlgIpad23C();   // 656, IPAD
const TechDialogDef& DlgSsf();       // 343, SSF
const TechDialogDef& DlgStep23C();   // 651, STEP
const TechDialogDef& DlgCp32C();     // 713, CP
const TechDialogDef& DlgCpcr32C();   // 712, CPCR
const TechDialogDef& DlgCpcs32C();   // 714, ISTEP
const TechDialogDef& DlgPsa23B();    // 517, PSA
const TechDialogDef& DlgOcpt23D();   // 832, OCPT
const TechDialogDef& DlgImp32D();    // 826, IMP
const TechDialogDef& DlgImpSns20A(); // CImpSns20A, 674, manual sensitivity of IMP
const TechDialogDef& DlgImpe23C();   // 642, IMPE
const TechDialogDef& DlgImpt23C();   // 643, IMPT
const TechDialogDef& DlgEcn23C();    // 667, ECN
const TechDialogDef& DlgSmpl();      // 728, SMPL
const TechDialogDef& DlgLvdt();      // 780, LVDT
const TechDialogDef& DlgSecm32C();   // 731, SECM
const TechDialogDef& DlgSecm322C();  // 732, SECM second positioner variant
const TechDialogDef& DlgPac32C();    // 735, PAC
const TechDialogDef& DlgPac322C();   // 736, PAC second positioner variant
const TechDialogDef& DlgPxc32C();    // 733, PSC
const TechDialogDef& DlgPxc322C();   // 734, PSC second positioner variant
const TechDialogDef& DlgSpc32C();    // 740, SPC
const TechDialogDef& DlgSisecm();    // 761, SISECM
const TechDialogDef& DlgZccc32C();   // 796, ZCCC

// Every dialog table, the never-chosen variants included (tests, resources).
const std::vector<const TechDialogDef*>& AllTechDialogs();
