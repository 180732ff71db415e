// The named control ids of the technique dialogs against the templates that use them: each
// name stands for its number, and every control of that number, across the earlier-series
// and the current technique dialogs, carries one of the labels written out for the name. A
// template that gives a named id another field, or a name moved to another number, fails here.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "series/seriesbuild.h"
#include "series/seriesdlg.h"
#include "setup/techids.h"

namespace {

using namespace series;

// The templates in which a family gives a number its own meaning: earlier-series classes by
// name, current dialogs by template id, or every multi-electrode template (those with "E1 On").
struct Scope {
  // InScope puts this between "^(" and ")", so it is matched from the start of the class name but
  // not to its end: "CCpcr" also covers CCpcr32B. Null means that the scope claims nothing by
  // class name.
  const char* classes = nullptr;  // a regular expression over the class name
  // Template ids count just for dialogs with an empty class name; a named class is tested against
  // the expression alone.
  std::vector<int> templates;
  // When set, the scope is decided by the template's controls and the two members above are not
  // looked at.
  bool multiElectrode = false;
};

// One meaning of a control number. A number may stand in several rows, told apart by their scopes:
// 157 is a frequency by default, a pulse width in kDnpv and a modulation frequency in kHmv.
struct Row {
  const char* name;
  // Taken from the constant itself, while the number below is written out by hand. The label test
  // searches by the written number, so a constant that moves fails the first test and leaves the
  // label search where it was.
  int value;
  int number;
  // Each label here has to turn up in at least one template that uses the row, so a spelling that
  // leaves the templates must leave this list too. Misspelt labels stay as the templates have
  // them.
  std::vector<std::string> labels;  // without "&" and the dotted leader
  Scope scope;                      // none: every template no family claims
};

// The third letter must be t or T, which takes in both CIt23 and CIT29C and leaves out the CImp
// classes.
const Scope kIt{"CI[tT]"};
// Spans the families below it, multi-electrode classes included, so it overlaps kDpa and kTpa on
// purpose: a control there may answer to a row of either scope.
const Scope kAmperometry{"CI[tT]|CDpa|CDdpa|CTpa", {637, 639, 644, 645, 655, 656, 673, 762}};
// The lookahead drops the names that go on with 35 or 47. CDpa38 and CDdpa38 match, CDpa35A does
// not and falls to kDpaMulti, where the same fields have other numbers.
const Scope kDpa{"C(Dpa|Ddpa)(?!35|47)", {637, 639, 762}};
const Scope kDpaMulti{"CDpa(35|47)"};
// Split in the same way as kDpa: CTpa41 belongs here and CTpa35 to kTpaMulti, which has its second
// and third potential at 537 and 539 instead of 522 and 535.
const Scope kTpa{"CTpa(?!35|47)", {655, 673}};
const Scope kTpaMulti{"CTpa(35|47)"};
const Scope kDnpv{"CDnpv", {534, 638, 660}};
const Scope kHmv{"CHmv", {641}};
// The digit after CCp is needed: without it CCpcr32B and CCpcs would be claimed as well, and CCpcr
// has its own meaning for 449 and 450.
const Scope kCp{"CCp\\d", {713}};
const Scope kCpcr{"CCpcr", {712}};
// Lists no template ids, so no dialog without a class name falls in it; a row that also needs some
// of those, such as kIdStopAbove, spells out a scope of its own.
const Scope kProbe{"CSecm|CSpc|CPac|CPxc"};
// Goes by the presence of the kIdE1On control and so covers classes from many families. In such a
// template 523 is a potential, and the shared "Auto Sens" row for 523 is not consulted.
const Scope kMulti{nullptr, {}, true};

// Yields the constant's name as text and its value from one argument. The label list holds commas
// that the preprocessor does not see as enclosed by braces, so it has to travel through the
// variadic part, together with the optional scope.
#define ID(name, number, ...) \
  Row { #name, name, number, __VA_ARGS__ }

// The order of rows does not matter for the result, since all rows that fit a control are
// gathered. The scopes are copied in here, so they must be defined above this table in the same
// file.
const std::vector<Row> kRows = {
    // Shared by every technique dialog (TechControlId).
    ID(kIdCount, 128,
       {"No. of Cycles", "Number of Cycles", "Number of Segments", "Number of Steps", "Segments", "Sweep Segment",
        "Sweep Segments"}),
    ID(kIdInitE, 134, {"Charge-Discharge E (V)", "Electrolysis E (V)", "Init E (V)", "Initial E (V)"}),
    ID(kIdFinalE, 135, {"Final E (V)"}),
    ID(kIdScanRate, 137, {"Current Scan Rate (A/s)", "Scan Rate (V/s)"}),
    ID(kIdSampleInterval, 138,
       {"Data Storage Interval (s)", "Data Storage Intvl (sec)", "Sample Interval (S)", "Sample Interval (V)",
        "Sample Interval (s)", "Sample Interval (sec)"}),
    ID(kIdQuietTime, 139, {"Quiet Time (S)", "Quiet Time (s)", "Quiet Time (sec)"}),
    ID(kIdHighE, 149, {"High E (V)", "High E Limit (V)"}),
    ID(kIdLowE, 150, {"Low E (V)", "Low E Limit (V)"}),
    ID(kIdPulseWidth, 152, {"Pulse Width (s)", "Pulse Width (sec)"}),
    ID(kIdIncrE, 153, {"Incr E (V)"}),
    ID(kIdAmplitude, 154, {"Amplitude (V)"}),
    ID(kIdSamplingWidth, 155, {"Sampling Width (sec)"}),
    ID(kIdPeriod, 156, {"Pulse Period (sec)", "Sample Interval (sec)", "Sample Period (sec)", "Step Period (sec)"}),
    ID(kIdFrequency, 157, {"Frequency (Hz)"}),
    ID(kIdRunTime, 158, {"Run Time (sec)", "Running Time (sec)", "Sampling Time (sec)"}),
    ID(kIdSensitivity, 321, {"Sensitivity (A/V)", "Sensitivity (C or A/V)"}),
    ID(kIdPolarity, 436, {"Initial Scan Polarity", "Initial Step Polarity"}),
    ID(kIdStepSampleInterval, 1095, {"Smpl Intv (s)", "Step S.I. (s)"}),
    ID(kIdE2Sensitivity, 510, {"Sensitivity (A/V)"}),
    ID(kIdE2On, 521, {"E On", "E2 On", "On"}),
    ID(kIdE2Potential, 522, {"Potential (V)"}),
    ID(kIdE2ScanBox, 538, {"Pulse", "Scan", "Step"}),
    ID(kIdE2DiffE, 1257, {"Differential E (V)"}),
    ID(kIdE1On, 1012, {"E1 On"}),
    ID(kIdAuxRecording, 1062,
       {"Aux Rec On if v<=0.2 and Step SI>=0.005", "Auxiliary Signal Recording",
        "Auxiliary Signal Recording When SI > 0.005 s", "Auxiliary Signal Recording When SI > 0.01 s",
        "Auxiliary Signal Recording When SI >= 0.005 s", "Auxiliary Signal Recording When Sample Interval >= 0.0005 s",
        "Auxiliary Signal Recording When Sample Interval >= 0.005 s",
        "Auxiliary Signal Recording When Sample Interval >= 0.01 s",
        "Auxiliary Signal Recording When Sample Inteval >= 0.005 s",
        "Auxiliary Signal Recording if Sample Interval >= 0.01 s", "Auxiliary Signal Recording if Scan Rate <= 0.1 V/s",
        "Auxiliary Signal Recording if Scan Rate <= 0.25 V/s", "Auxiliary Signal Recording if Scan Rate <= 0.5 V/s",
        "Auxiliary Singal Recording if Scan Rate <= 0.25 V/s"}),
    ID(kIdSwapElectrodes, 1063, {"Swap Electrode 1 and 2", "Swap Electrode 1 and 2 if Scan Rate is <= 25 V/s"}),
    ID(kIdCompleteCycles, 1069, {"Scan Complete Cycles"}),
    ID(kIdHighResolutionAdc, 1111,
       {"High Resolution ADC", "High Resolution ADC if SI >= 0.002s", "High Resolution ADC if Scan Rate <= 0.2 V/s",
        "High Resolution ADC if Scan Rate <= 0.5 V/s"}),
    ID(kIdQcmOn, 1113,
       {"QCM On", "QCM On When SI >= 0.001 s", "QCM On When SI >= 0.005 s", "QCM On When Sample Interval >= 0.001 s",
        "QCM On When Sample Interval >= 0.005 s", "QCM On if Sample Interval >= 0.005s",
        "QCM On if Scan Rate <= 0.25 V/s", "QCM On if Scan Rate <= 1V/s", "QCM on if Scan Rate <= 0.25 V/s",
        "QCM on if Scan Rate <= 1V/s"}),
    ID(kIdOcpAsCenter, 1114, {"Open Circuit Potential as the Center Potential"}),
    ID(kIdBiasDcCurrent, 1338, {"Bias DC Current", "Bias DC Current During Run :"}),
    ID(kIdIndependentCell, 1449, {"Independent Cell"}),
    ID(kIdEnableFinalE, 1461, {"Enable Final E"}),

    // The families' own.
    ID(kIdAutoSens, 523,
       {"Auto Sens", "Auto Sens if Scan Rate <= 0.005 V/s", "Auto Sens if Scan Rate <= 0.01 V/s",
        "Auto Sensitivity Scale"}),
    ID(kIdHoldTimeAtFinalE, 278, {"Hold Time at Final E (s)"}, {"CTafel", {654}}),
    Row{"kPotId[5]", kPotId[5], 523, {"Potential (V)"}, kMulti},
    ID(kIdI2On, 523, {"i2 On"}, {"CI[tT]|CSecm|CPac|CPxc", {645, 731, 732, 733, 734, 735, 736}}),
    ID(kIdScalesDuringRun, 377, {"Scales during Run"}, kAmperometry),
    ID(kIdExtTriggerStart, 450, {"External Trigger Start"}, kAmperometry),
    ID(kIdExtTriggerStartAlt, 451, {"External Trigger Start"}, kAmperometry),
    ID(kIdFilter1Type, 1637, {"1st Filter"}, kIt),
    ID(kIdFilter2Type, 1638, {"2nd Filter"}, kIt),
    ID(kIdFilter1Points, 1639, {"Points"}, kIt),
    ID(kIdFilter2Points, 1640, {"Points"}, kIt),
    ID(kIdFilter1Cutoff, 1641, {"Cutoff Freq (Hz)"}, kIt),
    ID(kIdFilter2Cutoff, 1642, {"Cutoff Freq (Hz)"}, kIt),
    ID(kIdOcpDuringCleaning, 450, {"Open Circuit during Cleaning"}, kDpa),
    ID(kIdOcpDuringCleaning2, 452, {"Open Circuit during Cleaning"}, kDpa),
    ID(kIdCleaningE, 531, {"Cleaning E (V)", "Cleaning E1 (V)"}, kDpa),
    ID(kIdCleaningTime, 524, {"Cleaning Time (sec)"}, kDpa),
    ID(kIdPulseE1, 522, {"Pulse E1 (V)"}, kDpa),
    ID(kIdPulseT1, 525, {"Pulse T1 (sec)"}, kDpa),
    ID(kIdPulseE2, 535, {"Pulse E2 (V)"}, kDpa),
    ID(kIdPulseT2, 526, {"Pulse T2 (sec)"}, kDpa),
    ID(kIdCleaningE2, 532, {"Cleaning E2 (V)"}, kDpa),
    ID(kIdCleaningTime2, 527, {"Cleaning Time (sec)"}, kDpa),
    ID(kIdPulseE3, 523, {"Pulse E3 (V)"}, kDpa),
    ID(kIdPulseT3, 528, {"Pulse T3 (sec)"}, kDpa),
    ID(kIdPulseE4, 536, {"Pulse E4 (V)"}, kDpa),
    ID(kIdPulseT4, 529, {"Pulse T4 (sec)"}, kDpa),
    ID(kIdCleaningE, 531, {"Cleaning E (V)"}, kDpaMulti),
    ID(kIdMultiCleaningTime, 534, {"Cleaning Time (sec)"}, kDpaMulti),
    ID(kIdMultiPulseE1, 537, {"Pulse E1 (V)"}, kDpaMulti),
    ID(kIdMultiPulseT1, 538, {"Pulse T1 (sec)"}, kDpaMulti),
    ID(kIdMultiPulseE2, 539, {"Pulse E2 (V)"}, kDpaMulti),
    ID(kIdMultiPulseT2, 540, {"Pulse T2 (sec)"}, kDpaMulti),
    ID(kIdTpaOpenCircuit, 450, {"Open Circuit"}, kTpa),
    ID(kIdTpaE1, 531, {"E (V)"}, kTpa),
    ID(kIdTpaE2, 522, {"E (V)"}, kTpa),
    ID(kIdTpaE3, 535, {"E (V)"}, kTpa),
    ID(kIdTpaDuration1, 524, {"Duration (s)"}, kTpa),
    ID(kIdTpaDuration2, 525, {"Duration (s)"}, kTpa),
    ID(kIdTpaDuration3, 526, {"Duration (s)"}, kTpa),
    ID(kIdTpaE1, 531, {"E (V)"}, kTpaMulti),
    ID(kIdTpaMultiE2, 537, {"E (V)"}, kTpaMulti),
    ID(kIdTpaMultiE3, 539, {"E (V)"}, kTpaMulti),
    ID(kIdTpaDuration1, 524, {"Duration (s)"}, kTpaMulti),
    ID(kIdTpaDuration2, 525, {"Duration (s)"}, kTpaMulti),
    ID(kIdTpaDuration3, 526, {"Duration (s)"}, kTpaMulti),
    ID(kIdOcpAtInitialE, 450, {"Open Circuit at Initial E"}, kDnpv),
    ID(kIdFirstPulseWidth, 157, {"1st Pulse Width (sec)"}, kDnpv),
    ID(kIdSecondPulseWidth, 540, {"2nd Pulse Width (sec)"}, kDnpv),
    ID(kIdEndCurrentRatio, 477, {"End Current Ratio (%)"}, {"CBe", {725}}),
    ID(kIdPreelectrolysisE, 503, {"Preelectrolysis E (V)"}, {"CBe", {725}}),
    ID(kIdPreelectrolysisTime, 504, {"Preelectrolysis Time (s)"}, {"CBe", {725}}),
    ID(kIdModulAmplitude, 154, {"Modul Amplitude (rpm)"}, kHmv),
    ID(kIdRotationRate, 155, {"Rotation Rate (rpm)"}, kHmv),
    ID(kIdModulFrequency, 157, {"Modul Frequency (Hz)"}, kHmv),
    ID(kIdCathodicCurrent, 449, {"Cathodic Current (A)", "Discharging Current (A)"}, kCp),
    ID(kIdAnodicCurrent, 450, {"Anodic Current (A)", "Charging Current (A)"}, kCp),
    ID(kIdCathodicTime, 524, {"Cathdic Time (sec)", "Cathodic Time (sec)", "Charge Time (sec)"}, kCp),
    ID(kIdAnodicTime, 525, {"Anodic Time (sec)", "Discharge Time (sec)"}, kCp),
    ID(kIdInitialPolarity, 377, {"Initial Polarity"}, kCp),
    ID(kIdHighEHoldTime, 1550, {"High E Hold Time (sec)"}, kCp),
    ID(kIdLowEHoldTime, 1551, {"Low E Hold Time (sec)", "Low E Hold time (sec)"}, kCp),
    ID(kIdInitCurrent, 449, {"Initial Current (A)"}, kCpcr),
    ID(kIdFinalCurrent, 450, {"Final Current (A)"}, kCpcr),
    ID(kIdE2StepAlt, 1233, {"Step"}, {"CCa"}),
    ID(kIdDepositionE, 456, {"Deposition E (V)"}, {"CPsa"}),
    ID(kIdDepositionTime, 457, {"Deposition Time (sec)"}, {"CPsa"}),
    ID(kIdStrippingCurrent, 458, {"Stripping Current (A)"}, {"CPsa"}),
    ID(kIdProbeE, 1006, {"Probe E (V)", "Probe E1 (V)"}, kProbe),
    ID(kIdSubstrateE, 1007, {"Substrate E (V)", "Substrate E1 (V)"}, kProbe),
    ID(kIdPulseE, 1008, {"Pulse E (V)"}, kProbe),
    ID(kIdSubstrateE2, 1009, {"Substrate E2 (V)"}, kProbe),
    ID(kIdProbeE2, 539, {"Probe E2 (V)"}, kProbe),
    ID(kIdXDistance, 1010, {"X Distance (um)"}, kProbe),
    ID(kIdYDistance, 1011, {"Y Distance (um)"}, kProbe),
    ID(kIdIncrDist, 1013, {"Incr. Dist. (um)"}, kProbe),
    ID(kIdIncrTime, 1014, {"Incr Time (s)", "Incr. Time (s)"}, kProbe),
    ID(kIdTravelDistance, 1033, {"Travel Distance (um)"}, kProbe),
    ID(kIdMaxIncr, 1043, {"Max Z Incr (um)", "Max. Incr (um)"}, kProbe),
    ID(kIdWithdrawDistance, 1056, {"Withdraw Dist (um)", "Withdraw Distance (um)"}, kProbe),
    ID(kIdReturnToOrigin, 1059, {"Return to Origin after Run"}, kProbe),
    ID(kIdStopRatio, 477, {""}, kProbe),
    ID(kIdStopLevel, 1061, {"", "<"}, kProbe),
    ID(kIdStopAbove, 1062, {">"}, {"CSecm|CSpc|CPac|CPxc", {733, 734}}),
    ID(kIdHoldTime1, 524, {"Hold Time 1 (s)"}, kProbe),
    ID(kIdHoldTime2, 525, {"Hold Time 2 (s)"}, kProbe),
    ID(kIdProbeMode, 1106, {"Amperometry"}, kProbe),
    ID(kIdCurrentTolerance, 1109, {"Current Tolerance (%)"}, kProbe),
    ID(kIdConstantCurrent, 1110, {"Constant Current (A)"}, kProbe),
    ID(kIdApproachSurface, 1192, {"Approach Surface before Imaging"}, kProbe),
    ID(kIdCreateNewPattern, 1335, {"Create New Pattern"}, kProbe),
    ID(kIdE1PulseOn, 1259, {"E1 Pulse On"}, kProbe),
    ID(kIdPulseDuration, 1260, {"Pulse Duration (s)"}, kProbe),
    ID(kIdDelayTime, 1261, {"Delay time (s)"}, kProbe),
};

// Numbers that some templates use for a field not named here: the impedance dialogs' band
// sensitivity at 510, the square wave generator's "Step Ef" at 522.
const std::vector<std::pair<int, Scope>> kUnnamed = {
    {510, {"CImp[Ss]ns", {674}}},
    {522, {"CSwg"}},
};

// Reduces a template label to the form used in kRows: "&Init E (V) . . ." becomes "Init E (V)". A
// colon at the end stays, which is why one label of kIdBiasDcCurrent ends in " :". Dots inside the
// text stay too, as in "Incr. Dist. (um)".
std::string Bare(const std::string& label) {
  std::string s;
  for (char c : label)
    if (c != '&') s += c;
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  // A label made up of nothing but dots and blanks ends as an empty string, which is a valid label
  // in kRows (kIdStopRatio, kIdStopLevel).
  return s;
}

// Pairs a dialog definition with its controls, so that scopes can ask both for its name or id and
// for the controls it has.
struct Template {
  // Borrowed from the dialog tables, not owned.
  const TechDialogDef* def;
  std::map<int, std::string> labels;  // control id -> bare label (a radio button: its caption)
};

// Gathers both generations of dialogs into one list. They differ for the scopes by their class
// name: InScope goes by template id when it is empty.
std::vector<Template> AllTemplates() {
  std::vector<Template> all;
  auto add = [&all](const TechDialogDef* def) {
    Template t{def, {}};
    for (const TechFieldDef& f : def->fields) {
      // A radio field stands for several controls, one per caption, and each button gets its own
      // entry. Without explicit ids the buttons count up from the field's id: 201 with three
      // captions gives 201, 202 and 203. With explicit ids there must be one for each caption.
      if (f.kind == TechFieldKind::Radio) {
        for (size_t k = 0; k < f.radioCaptions.size(); ++k)
          t.labels.emplace(f.radioIds.empty() ? f.id + static_cast<int>(k) : f.radioIds[k], Bare(f.radioCaptions[k]));
      } else {
        // emplace keeps an entry that is already there, so when two fields of a dialog have the
        // same id the first one gives the label.
        t.labels.emplace(f.id, Bare(f.label));
      }
    }
    all.push_back(std::move(t));
  };
  for (const TechDialogDef* def : AllSeriesDialogs()) add(def);
  for (const TechDialogDef* def : AllTechDialogs()) add(def);
  return all;
}

// Tells whether a scope claims a template. The tests run from the controls to the class name to
// the template id, and a scope without any of the three claims nothing.
bool InScope(const Scope& s, const Template& t) {
  if (s.multiElectrode) return t.labels.count(kIdE1On) != 0;
  // The brackets around the expression make the "^" hold for all its alternatives; otherwise
  // "CI[tT]|CDpa" would anchor the first one alone and find the second in the middle of a name.
  if (s.classes && !t.def->className.empty() &&
      std::regex_search(t.def->className, std::regex(std::string("^(") + s.classes + ")")))
    return true;
  // The empty-name condition keeps a named class from being claimed because its template number
  // happens to equal one in the list.
  return t.def->className.empty() &&
         std::find(s.templates.begin(), s.templates.end(), t.def->templateId) != s.templates.end();
}

// False for a row written without a scope; such a row is the fallback for templates in which no
// family claims the number.
bool Scoped(const Scope& s) { return s.classes || !s.templates.empty() || s.multiElectrode; }

TEST(ControlIds, EachNameStandsForItsNumber) {
  for (const Row& r : kRows) EXPECT_EQ(r.value, r.number) << r.name;
}

// Works in both directions: controls are looked up in the rows, and the labels met on the way are
// noted so that the closing loop can find those that no template showed.
TEST(ControlIds, EveryControlOfANamedIdIsTheNamedField) {
  const std::vector<Template> all = AllTemplates();
  // Keyed by the row's address, because names repeat between rows (kIdCleaningE has two) and each
  // row must account for its own labels. The addresses hold since kRows is constant.
  std::map<const Row*, std::set<std::string>> seen;
  for (const Template& t : all) {
    for (const auto& [id, label] : t.labels) {
      bool unnamed = false;
      // Has to come before the row search: in a CSwg template 522 would otherwise fall to the
      // shared kIdE2Potential row and be refused for not reading "Potential (V)".
      for (const auto& [number, scope] : kUnnamed) unnamed = unnamed || (number == id && InScope(scope, t));
      if (unnamed) continue;
      // The families that claim this number in this template, else the row shared by all.
      std::vector<const Row*> rows;
      // Several families may claim one control. In CDpa38, 450 collects the rows of kAmperometry
      // and kDpa, so both "External Trigger Start" and "Open Circuit during Cleaning" are
      // accepted.
      for (const Row& r : kRows)
        if (r.number == id && Scoped(r.scope) && InScope(r.scope, t)) rows.push_back(&r);
      // The shared meaning is tried just when no family has claimed the number. In CHmv23 control
      // 157 must therefore read "Modul Frequency (Hz)", and a plain "Frequency (Hz)" fails.
      if (rows.empty())
        for (const Row& r : kRows)
          if (r.number == id && !Scoped(r.scope)) rows.push_back(&r);
      // A number without any row is not a named id, and its label is not checked.
      if (rows.empty()) continue;
      bool found = false;
      // One fitting row is enough, but the loop does not stop at it: other rows with the same
      // label must be marked as seen too.
      for (const Row* r : rows) {
        if (std::find(r->labels.begin(), r->labels.end(), label) != r->labels.end()) {
          seen[r].insert(label);
          found = true;
        }
      }
      std::string names;
      for (const Row* r : rows) names += std::string(r->name) + " ";
      EXPECT_TRUE(found) << "template " << t.def->templateId << " " << t.def->className << ": control " << id << " \""
                         << label << "\" is not " << names;
    }
  }
  // No label written out above has gone from the templates.
  for (const Row& r : kRows)
    for (const std::string& label : r.labels) EXPECT_EQ(seen[&r].count(label), 1u) << r.name << " \"" << label << "\"";
}

}  // namespace
