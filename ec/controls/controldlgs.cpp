/*
 * Builds a set of instrument control dialogs from static row tables and adds the behaviour that a
 * plain bound field cannot express. Def() returns one table shared by all instances of a dialog
 * class, where Of() ties a row to a member; rows given nullptr are served by handlers set in the
 * constructor or by code that writes the control. The caller fills the members before opening a
 * dialog, because OnInitDialog works from them. Buttons that drive the instrument first pull the
 * entries with UpdateData(true), then act through CInstLink or RunTimedAction. The clock refreshes
 * itself from a host timer.
 */
#include "controls/controldlgs.h"

#include <algorithm>
#include <ctime>
#include <initializer_list>

#include "base/techname.h"
#include "controls/prompts.h"
#include "instrument/instlink.h"
#include "platform/text.h"
#include "platform/ui.h"

using platform::ButtonRow;
using platform::CheckRow;
using platform::ComboRow;
using platform::FloatRow;
using platform::GroupRow;
using platform::IntRow;
using platform::LabelRow;
using platform::Of;
using platform::RadioRow;
using platform::RadioRowIds;
using platform::TableDialogDef;
using platform::TextRow;

namespace {

// Braced lists in a call pick this overload, so the technique tests build no vector; the overload
// below takes the stored noSmooth_ list.
bool In(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }
bool In(int v, const std::vector<int>& set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Call sites that refuse an entry pass the Stop icon, while link failures take the default
// Warning.
void ErrorBox(const std::string& text, platform::Icon icon = platform::Icon::Warning) {
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(text, "Error", platform::Buttons::Ok, icon);
}

// The position in the list is the stored filter choice, so entries must not be reordered: 0 is
// automatic, 1 is no filter, and from 2 on the cutoff falls tenfold per step. The signal filter
// uses the same list.
const std::vector<std::string> kPotentialFilters = {"Automatic", "None",  "150K Hz", "15K Hz", "1500 Hz",
                                                    "150 Hz",    "15 Hz", "1.5 Hz",  "0.15 Hz"};
// Follows the same numbering as the potential list, with its own cutoffs: index 2 is 32K Hz and
// index 4 is 320 Hz.
const std::vector<std::string> kIeFilters = {"Automatic", "None",   "32K Hz",  "3200 Hz", "320 Hz",
                                             "32 Hz",     "3.2 Hz", "0.32 Hz", "0.032 Hz"};

// An index outside the list gives an empty text instead of reading past the end, which matters
// because the index may come straight from a CAutoFilter calculation.
std::string ListText(const std::vector<std::string>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : std::string();
}

}  // namespace

// Gives other code the same list that the dialog uses, so an index means the same filter in both
// places.
const std::vector<std::string>& PotentialFilterList() { return kPotentialFilters; }
const std::vector<std::string>& IeFilterList() { return kIeFilters; }

// ---- Filter Selection ----

const TableDialogDef& CFilter23::Def() {
  // Built on the first call and then shared. The rows are bound through member pointers, not
  // through an instance, which is what makes sharing possible. The three combo rows have no bound
  // member; the constructor's handlers store their selections, since a new choice must also
  // refresh the text row beside it.
  static const TableDialogDef d{
      151,
      "Filter Selection",
      {TextRow(kIdPotText, "&Potential Filter:", Of(&CFilter23::m_potText)).Disabled(),
       ComboRow(kIdPotList, "Selection:", kPotentialFilters, nullptr),
       TextRow(kIdIeText, "&i/E Conv Filter:", Of(&CFilter23::m_ieText)).Disabled(),
       ComboRow(kIdIeList, "Selection:", kIeFilters, nullptr),
       TextRow(kIdSignalText, "&Signal Filter:", Of(&CFilter23::m_signalText)).Disabled(),
       ComboRow(kIdSignalList, "Selection:", kPotentialFilters, nullptr)}};
  return d;
}

// A handler stores the new selection first and then calls its Show method, which reads the member
// and not the control.
CFilter23::CFilter23() : TableDialog(Def()) {
  On(kIdPotList, [this] {
    m_potentialFilter = GetSel(kIdPotList);
    ShowPotential();
  }, Notify::SelChange);
  On(kIdIeList, [this] {
    m_ieFilter = GetSel(kIdIeList);
    // LimitIeFilter takes no argument and works on m_filter, so the choice has to be copied there
    // before ShowIe runs. The other two filters need no such copy, because a manual choice is
    // shown as it is.
    m_filter.ieFilterChoice1 = m_ieFilter;
    ShowIe();
  }, Notify::SelChange);
  On(kIdSignalList, [this] {
    m_signalFilter = GetSel(kIdSignalList);
    ShowSignal();
  }, Notify::SelChange);
}

// Technique, sensitivity and time scales must be in m_filter before the Show methods run, because
// the automatic filters are worked out from them. The caller therefore sets the dialog's members
// before opening it.
bool CFilter23::OnInitDialog() {
  SetSel(kIdPotList, m_potentialFilter);
  SetSel(kIdIeList, m_ieFilter);
  SetSel(kIdSignalList, m_signalFilter);
  CAutoFilter& f = m_filter;
  f.technique = m_technique;
  f.sensitivity1 = m_sensitivity;
  f.ieFilterChoice1 = m_ieFilter;
  f.scanRate = m_scanRate, f.pulseWidth = m_pulseWidth, f.sampleWidth = m_sampleWidth;
  f.stepPeriod = m_stepPeriod, f.frequency = m_frequency, f.stepTime = m_stepTime;
  f.sampleInterval = m_sampleInterval;
  // Entries 0 and 3 are not copied and stay as they are in m_filter.
  for (int k : {1, 2, 4, 5}) f.stepTimes[k] = m_stepTimes[k];
  ShowPotential();
  ShowIe();
  ShowSignal();
  return true;
}

// A choice of 0 shows what the automatic selection would take, while m_potentialFilter itself
// stays 0. A choice of 3 shows "15K Hz" directly.
void CFilter23::ShowPotential() {
  const int i = m_potentialFilter != 0 ? m_potentialFilter : m_filter.AutoPotentialFilter();
  m_potText = ListText(kPotentialFilters, i);
  SetText(kIdPotText, m_potText);
}

// In automatic mode the computed index is displayed but not stored, so m_ieFilter stays 0 and the
// choice remains automatic. A manual choice is stored back: if 2 (32K Hz) is picked and
// LimitIeFilter returns 4, the text reads "320 Hz" and m_ieFilter becomes 4.
void CFilter23::ShowIe() {
  const int i = m_ieFilter != 0 ? m_filter.LimitIeFilter() : m_filter.AutoIeFilter();
  // A chosen filter that the range cannot realise becomes the one it can.
  if (m_ieFilter != 0) m_ieFilter = i;
  m_ieText = ListText(kIeFilters, i);
  SetText(kIdIeText, m_ieText);
}

// Takes its text from the potential list because the signal combo is filled from that list; both
// must use the same one for the index to match.
void CFilter23::ShowSignal() {
  const int i = m_signalFilter != 0 ? m_signalFilter : m_filter.AutoSignalFilter();
  m_signalText = ListText(kPotentialFilters, i);
  SetText(kIdSignalText, m_signalText);
}

// ---- Run Status ----

const TableDialogDef& CRunSta32C::Def() {
  using D = CRunSta32C;
  // The iR Comp and Smooth rows are tri-state and unbound: their third state, 2, marks an option
  // that cannot be chosen at present and must not end up in the members, which hold 0 or 1. The
  // Show methods and click handlers carry the values instead.
  static const TableDialogDef d{
      758,
      "Run Status",
      {CheckRow(362, "&Calibration Before Run", Of(&D::m_calibBeforeRun)),
       CheckRow(506, "Chec&k Connection Before Run", Of(&D::m_checkConnection)),
       CheckRow(539, "Use Open Circuit E as Init E", Of(&D::m_ocpAsInitE)),
       CheckRow(kIdIrComp, "&iR Comp for Next Run", nullptr).TriState(),
       CheckRow(kIdSmooth, "S&mooth After Run", nullptr).TriState(),
       CheckRow(322, "&Purge Between Runs", Of(&D::m_purgeBetweenRuns)),
       CheckRow(329, "&Stir Between Runs", Of(&D::m_stirBetweenRuns)),
       IntRow(kIdDrops, "SMDE &Drops Before Run ....", Of(&D::m_dropsBeforeRun), 0, 20),
       GroupRow("Abort Experiment at Level"),
       RadioRow(kIdAbortFirst,
                {"No", "Current Overflow", "Current (A) >", "Current (A) <", "Charge (C) >", "10s Change <"},
                Of(&D::m_abortMode)),
       FloatRow(1060, "Current (A) >", Of(&D::m_abortHigh), 0, 10),
       FloatRow(1062, "Current (A) <", Of(&D::m_abortLow), 0, 10),
       FloatRow(1061, "Charge (C) >", Of(&D::m_abortCharge), 0, 100000),
       FloatRow(1245, "10s Change <", Of(&D::m_abortChange), 0, 1),
       GroupRow("Abort Quiet Time"),
       RadioRow(208, {"No", "Current (A) >", "Current (A) <"}, Of(&D::m_quietAbortMode)),
       FloatRow(1179, "Current (A):", Of(&D::m_quietAbortLevel), 0, 0.25),
       GroupRow("Current Display during Quiet Time"),
       RadioRowIds({211, 1198, 207}, {"No", "Numerical", "Graphical"}, Of(&D::m_quietDisplay)),
       GroupRow("Current Bias"),
       RadioRowIds({1215, 1106, 1107, 1108}, {"No", "Before Run", "After Quiet Time", "Manual (A):"},
                   Of(&D::m_biasMode)),
       FloatRow(1410, "Manual (A):", Of(&D::m_biasCurrent), -1, 1),
       GroupRow("External Trigger"),
       CheckRow(1204, "External Trigger Run", Of(&D::m_extTrigger)),
       GroupRow("Trigger Before or After Quiet Time"),
       RadioRowIds({1109, 1110}, {"Before", "After"}, Of(&D::m_triggerAfterQuiet)),
       GroupRow("E2 on/off Control (if Applicable)"),
       CheckRow(kIdE2On, "E2 On", Of(&D::m_e2On)),
       FloatRow(kIdE2Potential, "E2 (V):", Of(&D::m_e2Potential), -10, 10),
       CheckRow(1214, "E2 Off During Quiet Time", Of(&D::m_e2OffDuringQuiet)),
       ButtonRow(kIdRun, "&Run")}};
  return d;
}

// The standard dialog refuses smoothing for technique 12 and handles clicks on the Smooth box
// itself.
CRunSta32C::CRunSta32C() : CRunSta32C(Def(), {12}, true) {}

// Lets another dialog reuse this logic with its own rows and its own list of techniques without
// smoothing. With smoothByCode false no click handler is attached to the Smooth box here, though
// ShowSmooth still sets it on opening.
CRunSta32C::CRunSta32C(const TableDialogDef& def, std::vector<int> noSmooth, bool smoothByCode)
    : TableDialog(def), noSmooth_(std::move(noSmooth)), smoothByCode_(smoothByCode) {
  if (smoothByCode_) On(kIdSmooth, [this] { OnSmooth(); });
  On(kIdIrComp, [this] { OnIrComp(); });
  On(kIdRun, [this] { OnRun(); });
}

bool CRunSta32C::OnInitDialog() {
  ShowSmooth();
  ShowIrComp();
  return true;
}

// For a listed technique the member is cleared as well as the box greyed, so the caller reads 0
// afterwards. With the standard list, technique 12 and m_smoothAfterRun 1, opening the dialog
// leaves the member 0 and the box in state 2.
void CRunSta32C::ShowSmooth() {
  if (In(m_technique, noSmooth_)) {
    m_smoothAfterRun = 0;
    SetCheck(kIdSmooth, 2);
  } else {
    SetCheck(kIdSmooth, m_smoothAfterRun);
  }
}

// State 2 is shown while iR compensation is automatic and its test has not been done. Unlike
// ShowSmooth this leaves the stored choice alone, so it reappears once the test is done.
void CRunSta32C::ShowIrComp() { SetCheck(kIdIrComp, m_irAutomatic && !m_irTestDone ? 2 : m_irCompNextRun); }

// The new state is computed from the member and written back to the box, so a click toggles
// between 0 and 1 and cannot leave an available box in the third state.
void CRunSta32C::OnSmooth() {
  if (In(m_technique, noSmooth_)) {
    m_smoothAfterRun = 0;
    SetCheck(kIdSmooth, 2);
    return;
  }
  m_smoothAfterRun = m_smoothAfterRun ? 0 : 1;
  SetCheck(kIdSmooth, m_smoothAfterRun);
}

// While the automatic test is still outstanding, a click is undone by setting state 2 again, and
// m_irCompNextRun keeps its value. The condition must match the one in ShowIrComp.
void CRunSta32C::OnIrComp() {
  if (m_irAutomatic && !m_irTestDone) {
    SetCheck(kIdIrComp, 2);
    return;
  }
  m_irCompNextRun = m_irCompNextRun ? 0 : 1;
  SetCheck(kIdIrComp, m_irCompNextRun);
}

void CRunSta32C::OnRun() {
  // Set before OnOK, so that the request is already in place when the dialog ends.
  m_runNow = 1;
  OnOK();
  // A refused entry keeps the dialog open: a later OK must not start a run.
  if (!Ended()) m_runNow = 0;
}

// ---- Open Circuit Potential ----

const TableDialogDef& COpenCirE::Def() {
  // Not const, because okOnly is set after the table is built. Later calls assign the same value
  // again.
  static TableDialogDef d{
      229, "Open Circuit Potential Measurement",
      {TextRow(kIdValue, "Open Circuit Potential (V).........", nullptr).Disabled()}};
  d.okOnly = true;
  return d;
}

COpenCirE::COpenCirE() : TableDialog(Def()) {}

// The row is unbound, so the text is written here with five decimals: 0.1234567 V shows as
// "0.12346".
bool COpenCirE::OnInitDialog() {
  SetText(kIdValue, platform::Format("%.5f", static_cast<double>(m_potential)));
  return true;
}

// ---- Other Controls ----

const TableDialogDef& COther::Def() {
  static const TableDialogDef d{
      739,
      "Other Controls",
      {GroupRow("Fan Control "), CheckRow(kIdFanDuringRun, "Fan On during Run", Of(&COther::m_fanDuringRun)),
       CheckRow(kIdFanBetweenRuns, "Fan On between Runs", Of(&COther::m_fanBetweenRuns)),
       GroupRow("WE Static Discharge Protection "),
       RadioRow(kIdWeProtection, {"Off at High Sensitivity", "On All Times"}, Of(&COther::m_weProtection))}};
  return d;
}

COther::COther() : COther(Def()) {}
// Accepts a different row table, so a derived dialog can reuse the class with its own layout.
COther::COther(const TableDialogDef& def) : TableDialog(def) {}

// ---- Preconditioning ----

const TableDialogDef& CPreCond::Def() {
  using D = CPreCond;
  // The three steps are bound to elements 0 to 2 of m_e and m_t; a step's potential and time must
  // share the same index to stay a pair.
  static const TableDialogDef d{
      224,
      "Preconditioning before Run",
      {CheckRow(kIdEnable, "&Enable Preconditioning", Of(&D::m_enabled)), GroupRow("First step"),
       FloatRow(kIdFirstE, "Potential (V)", Of(&D::m_e, 0), -10, 10),
       FloatRow(487, "Time (sec)", Of(&D::m_t, 0), 0, 6400), GroupRow("Second step"),
       FloatRow(kIdSecondE, "Potential (V)", Of(&D::m_e, 1), -10, 10),
       FloatRow(351, "Time (sec)", Of(&D::m_t, 1), 0, 6400), GroupRow("Third step"),
       FloatRow(kIdThirdE, "Potential (V)", Of(&D::m_e, 2), -10, 10),
       FloatRow(352, "Time (sec)", Of(&D::m_t, 2), 0, 6400), GroupRow(""),
       CheckRow(kIdElectrode2, "Electrode 2", Of(&D::m_electrode2)), CheckRow(kIdStirOn, "Stir On", Of(&D::m_stirOn)),
       CheckRow(kIdPurgeOn, "Purge On", Of(&D::m_purgeOn))}};
  return d;
}

CPreCond::CPreCond() : CPreCond(Def()) {}
CPreCond::CPreCond(const TableDialogDef& def) : TableDialog(def) {}

// The Electrode 2 box can be used only if the caller reports a second electrode. The stored
// m_electrode2 is not changed by disabling the box.
bool CPreCond::OnInitDialog() {
  Enable(kIdElectrode2, m_electrode2Available != 0);
  return true;
}

// ---- Rotating Disk Electrode ----

const TableDialogDef& CRde::Def() {
  // The rows are all bound to members and do not depend on one another, so the class needs no
  // handlers.
  static const TableDialogDef d{227,
                                "Rotating Disk Electrode Control",
                                {CheckRow(450, "Rotate during &Deposition Time", Of(&CRde::m_rotateDeposition)),
                                 CheckRow(452, "Rotate during &Quiet Time", Of(&CRde::m_rotateQuiet)),
                                 CheckRow(453, "Rotate during &Run", Of(&CRde::m_rotateRun)),
                                 CheckRow(454, "Rotate &between Run", Of(&CRde::m_rotateBetween)),
                                 FloatRow(451, "Rotation &Speed (rpm)...", Of(&CRde::m_speed), 0, 10000)}};
  return d;
}

CRde::CRde() : TableDialog(Def()) {}

// ---- Step Functions ----

const TableDialogDef& CStep::Def() {
  using D = CStep;
  // The two step rows hold volts or, in galvanostatic mode, amperes. Their limits of -10 to 10
  // suit the potentials, so the tighter limit for currents is left to CurrentsValid. The lower
  // bounds keep step times above zero and the segment count at 1 or more.
  static const TableDialogDef d{246,
                                "Step Functions",
                                {FloatRow(535, "Start &E (V)", Of(&D::m_startE), -10, 10),
                                 FloatRow(536, "&Duration (s)", Of(&D::m_duration), 0, 100000),
                                 FloatRow(531, "Step E&1 (V) / i1 (A)", Of(&D::m_step1), -10, 10),
                                 FloatRow(524, "Step &Time 1 (s)", Of(&D::m_stepTime1), 0.0001, 100000),
                                 FloatRow(522, "Step E&2 (V) / i2 (A)", Of(&D::m_step2), -10, 10),
                                 FloatRow(525, "Step &Time 2 (s)", Of(&D::m_stepTime2), 0.0001, 100000),
                                 IntRow(kIdSegments, "Step &Segment", Of(&D::m_segments), 1, 2147483647),
                                 CheckRow(kIdGalvanostatic, "Galvanostatic Mode", Of(&D::m_galvanostatic)),
                                 ButtonRow(kIdRun, "&Run")}};
  return d;
}

CStep::CStep() : TableDialog(Def()) {
  On(kIdRun, [this] { OnRun(); });
  On(kIdGalvanostatic, [this] { OnGalvanostatic(); });
}

// Reads the members, so UpdateData(true) must have succeeded first. Exactly -2 and 2 pass; 2.5 is
// refused. The first bad current is reported and the second is then not examined. In potential
// mode nothing is checked.
bool CStep::CurrentsValid() {
  if (!m_galvanostatic) return true;
  if (m_step1 < -2 || m_step1 > 2) {
    ErrorBox("Current 1 should be less than 2A.", platform::Icon::Stop);
    return false;
  }
  if (m_step2 < -2 || m_step2 > 2) {
    ErrorBox("Current 2 should be less than 2A.", platform::Icon::Stop);
    return false;
  }
  return true;
}

// Without a galvanostat the tick is undone in both the member and the box, so the two stay in
// step.
void CStep::OnGalvanostatic() {
  if (!m_galvanostatAvailable) {
    m_galvanostatic = 0;
    SetCheck(kIdGalvanostatic, 0);
    return;
  }
  if (!UpdateData(true)) return;
  // The result is dropped on purpose of the flow: the message warns at once but the mode stays on,
  // and OnOK repeats the test before it lets the dialog close.
  CurrentsValid();
}

// The dialog stays open if an entry is refused or a galvanostatic current is out of range, so the
// caller does not get such values through OK.
void CStep::OnOK() {
  if (!UpdateData(true)) return;
  if (!CurrentsValid()) return;
  EndDialog(platform::kIdOk);
}

// Runs the step function from within the dialog, which stays open afterwards. The window is the
// span between the highest and lowest of the three levels: start 0, step 1 at 5 and step 2 at -3
// give 5 - (-3) = 8, which a limit of 10 allows and one of 6.5 refuses.
void CStep::OnRun() {
  if (!UpdateData(true) || m_segments == 0) return;
  const float hi = std::max({m_startE, m_step1, m_step2});
  const float lo = std::min({m_startE, m_step1, m_step2});
  const float w = hi - lo;
  // The output is not started over a window the instrument cannot span.
  if (m_windowLimit < 7 && w > m_windowLimit) {
    ErrorBox("Potential window should be less than 6.552 V.", platform::Icon::Stop);
    SetFocus(0);
    return;
  }
  // The two ranges of m_windowLimit select the message that fits the limit; the comparison itself
  // is the same. A limit of 14 or more meets neither condition, so no window check applies.
  if (m_windowLimit > 7 && m_windowLimit < 14 && w > m_windowLimit) {
    ErrorBox("Potential window should be less than 13.1 V.", platform::Icon::Stop);
    SetFocus(0);
    return;
  }
  // The prompt gets the same times and segment count as the link, so that both describe the same
  // sequence.
  CStepPrm prompt;
  prompt.m_duration = m_duration;
  prompt.m_stepTime1 = m_stepTime1;
  prompt.m_stepTime2 = m_stepTime2;
  prompt.m_segments = m_segments;
  CInstLink link;
  link.m_model = m_model;
  link.m_currentMode = m_galvanostatic;
  // The three level and time pairs go in the order start, step 1, step 2, with m_duration as the
  // time of the start level.
  link.m_e1 = m_startE, link.m_t1 = m_duration;
  link.m_e2 = m_step1, link.m_t2 = m_stepTime1;
  link.m_e3 = m_step2, link.m_t3 = m_stepTime2;
  link.m_cycles = static_cast<float>(m_segments);
  link.RunStepFunction();
  // The function has already been started when the prompt opens. DoModal blocks until the prompt
  // closes, and only then is StopAndZero called, so the call must stay after it. A result other
  // than 1 skips both.
  if (link.m_linkResult == 1) {
    prompt.DoModal();
    link.StopAndZero();
  } else {
    ErrorBox("Link Failed.");
    SetFocus(0);
  }
}

// ---- Stripping Control ----

const TableDialogDef& CStrip::Def() {
  using D = CStrip;
  // Both radio groups choose between the initial potential and a separately entered one, so
  // Deposition E and Quiet E are kept as values of their own beside the choice.
  static const TableDialogDef d{
      249,
      "Stripping Control",
      {CheckRow(344, "Stripping &Mode Enabled", Of(&D::m_strippingMode)),
       CheckRow(kIdPurgeDuringDeposition, "&Purge During Depostion", Of(&D::m_purgeDuringDeposition)),
       CheckRow(kIdStirDuringDeposition, "&Stir During Deposition", Of(&D::m_stirDuringDeposition)),
       FloatRow(341, "Deposition &E (V)...", Of(&D::m_depositionE), -10, 10),
       FloatRow(342, "Deposition &Time (sec)...", Of(&D::m_depositionTime), 0, 100000),
       GroupRow("Deposition Potential"), RadioRow(201, {"&Initial E", "&Deposition E"}, Of(&D::m_depositionPotential)),
       GroupRow("Quiet Potential"), RadioRow(203, {"&Initial E", "&Quiet E"}, Of(&D::m_quietPotential)),
       FloatRow(1191, "Quiet E (V) ...", Of(&D::m_quietE), -10, 10)}};
  return d;
}

CStrip::CStrip() : CStrip(Def()) {}
CStrip::CStrip(const TableDialogDef& def) : TableDialog(def) {}

// ---- Cell Control ----

const TableDialogDef& CCell::Def() {
  using D = CCell;
  // The stir level and capacitor radios are unbound because flag and position run opposite ways:
  // flag 1 is the first button, position 0. OnInitDialog and the handlers translate between them.
  static const TableDialogDef d{131,
                                "Cell Control",
                                {GroupRow("Control Level of Stir Line"),
                                 RadioRow(kIdStirHigh, {"Active &High", "Active &Low"}, nullptr),
                                 CheckRow(322, "Purge Bet&ween Run", Of(&D::m_purgeBetweenRuns)),
                                 CheckRow(329, "Stir &Between Run", Of(&D::m_stirBetweenRuns)),
                                 CheckRow(1205, "Stir and Purge Simultaneously", Of(&D::m_stirPurgeTogether)),
                                 IntRow(334, "SMDE &Drops Before Run ........", Of(&D::m_dropsBeforeRun), 0, 20),
                                 CheckRow(kIdFourElectrodes, "4 Electrodes", Of(&D::m_fourElectrodes)),
                                 CheckRow(333, "Cell On Between Runs", Of(&D::m_cellOnBetweenRuns)),
                                 CheckRow(1178, "Return to Init E after Run", Of(&D::m_returnToInitE)),
                                 CheckRow(1263, "Test with Internal Dummy Cell", Of(&D::m_dummyCell)),
                                 GroupRow("Immediate Stir"),
                                 IntRow(327, "Stir T&ime (sec) ..........", Of(&D::m_stirTime), 0, 32767),
                                 ButtonRow(kIdStir, "&Stir"),
                                 GroupRow("Immediate Purge"),
                                 IntRow(324, "Purge Ti&me (sec) ......", Of(&D::m_purgeTime), 0, 32767),
                                 ButtonRow(kIdPurge, "P&urge"),
                                 GroupRow("Immediate Cell On"),
                                 FloatRow(kIdCellOnE, "&Potential (V)...............", Of(&D::m_cellOnE), -10, 10),
                                 IntRow(351, "&Time (sec).................", Of(&D::m_cellOnTime), 0, 32767),
                                 ButtonRow(kIdCellOn, "&Cell On"),
                                 GroupRow("Stabilizing Capacitor"),
                                 RadioRow(kIdCapOn, {"O&n", "O&ff"}, nullptr),
                                 CheckRow(kIdAuto, "&Automatic Setting", Of(&D::m_autoCapacitor)),
                                 GroupRow("Mercury Drop Collection"),
                                 IntRow(335, "Number of D&rops.......", Of(&D::m_drops), 1, 1000),
                                 FloatRow(278, "Time Inter&val (sec).....", Of(&D::m_dropInterval), 0.5, 10),
                                 ButtonRow(kIdCollect, "C&ollect")}};
  return d;
}

CCell::CCell() : CCell(Def()) {}

// The stir handlers set the flag and its radio position together, so m_stirLineHigh 1 goes with
// index 0 and 0 with index 1. The second button is reached as kIdStirHigh + 1, so the ids of that
// pair must stay consecutive.
CCell::CCell(const TableDialogDef& def) : TableDialog(def) {
  On(kIdStirHigh, [this] { m_stirLineHigh = 1, m_stirLineIndex = 0; });
  On(kIdStirHigh + 1, [this] { m_stirLineHigh = 0, m_stirLineIndex = 1; });
  On(kIdCapOn, [this] { OnCapacitor(true); });
  On(kIdCapOff, [this] { OnCapacitor(false); });
  On(kIdAuto, [this] { OnAutoCapacitor(); });
  On(kIdStir, [this] { OnStir(); });
  On(kIdPurge, [this] { OnPurge(); });
  On(kIdCellOn, [this] { OnCellOn(); });
  On(kIdCollect, [this] { OnCollect(); });
}

// Derives both radio positions from the flags, so the caller sets the flags and any index set
// beforehand is overwritten.
bool CCell::OnInitDialog() {
  m_stirLineIndex = m_stirLineHigh ? 0 : 1;
  m_capacitorIndex = m_capacitorOn ? 0 : 1;
  CheckRadio(kIdStirHigh, m_stirLineIndex);
  CheckRadio(kIdCapOn, m_capacitorIndex);
  return true;
}

void CCell::ShowCapacitor() {
  m_capacitorIndex = m_capacitorOn ? 0 : 1;
  CheckRadio(kIdCapOn, m_capacitorIndex);
}

// In automatic mode a click is a request that the technique may overrule. For kTechCp, clicking
// Off still gives 1 and the radio jumps back to On; for kTechSecm the click is accepted either
// way; for a technique in neither list, clicking On gives 0. ShowCapacitor runs last because the
// result may differ from the button clicked.
void CCell::OnCapacitor(bool on) {
  m_capacitorOn = on ? 1 : 0;
  if (m_autoCapacitor) {
    const int t = m_technique;
    // The constant-current techniques always keep it; SECM and its kin follow the user.
    const bool keep = In(t, {kTechBe, kTechHmv, kTechCp, kTechPsa, kTechCpcr, kTechIstep}) ||
                      (on && In(t, {kTechSecm, kTechPac, kTechSpc, kTechSisecm}));
    m_capacitorOn = keep ? 1 : 0;
  }
  ShowCapacitor();
}

// Ticking the box applies the automatic setting at once. kTechSecm and its kin start with the
// capacitor off here, and the On button can then turn it on. Unticking leaves the capacitor as it
// was. The constant-current list must match the one in OnCapacitor.
void CCell::OnAutoCapacitor() {
  // Reads just this box, so a half-typed number in another field does not hold up the change.
  m_autoCapacitor = GetCheck(kIdAuto) ? 1 : 0;
  if (m_autoCapacitor)
    m_capacitorOn = In(m_technique, {kTechBe, kTechHmv, kTechCp, kTechPsa, kTechCpcr, kTechIstep}) ? 1 : 0;
  ShowCapacitor();
}

void CCell::LinkFailed() {
  ErrorBox("Link Failed.");
  SetFocus(0);
}

// A refused entry or a time of 0 ends here without a message. A negative result from
// RunTimedAction is the failure case.
void CCell::OnStir() {
  if (!UpdateData(true) || m_stirTime == 0) return;
  TimedAction a;
  a.kind = TimedAction::Stir;
  a.seconds = m_stirTime;
  a.model = m_model;
  a.stirLevel = m_stirLineHigh ? 1 : 0;
  a.together = m_stirPurgeTogether != 0;
  if (RunTimedAction(a) < 0) LinkFailed();
}

// Carries the stir line's level and the together flag too, because a purge may be asked to run
// with stirring and then needs the right active level.
void CCell::OnPurge() {
  if (!UpdateData(true) || m_purgeTime == 0) return;
  TimedAction a;
  a.kind = TimedAction::Purge;
  a.seconds = m_purgeTime;
  a.model = m_model;
  a.stirLevel = m_stirLineHigh ? 1 : 0;
  a.together = m_stirPurgeTogether != 0;
  if (RunTimedAction(a) < 0) LinkFailed();
}

// The cell needs a potential but no stir settings, so those fields keep their TimedAction
// defaults.
void CCell::OnCellOn() {
  if (!UpdateData(true) || m_cellOnTime == 0) return;
  TimedAction a;
  a.kind = TimedAction::CellOn;
  a.seconds = m_cellOnTime;
  a.model = m_model;
  a.potential = m_cellOnE;
  if (RunTimedAction(a) < 0) LinkFailed();
}

// The first drop is dispensed here and the prompt takes over the others: with m_drops 5 it gets a
// total of 5 and 4 remaining, spaced by m_dropInterval.
void CCell::OnCollect() {
  if (!UpdateData(true)) return;
  CDropPrm prompt;
  prompt.m_total = m_drops;
  prompt.m_remaining = m_drops - 1;
  prompt.m_interval = m_dropInterval;
  prompt.m_model = m_model;
  CInstLink link;
  link.m_model = m_model;
  link.DispenseDrop();  // the first drop falls at once
  // For a single drop the work is already done, and the prompt would open with nothing remaining.
  if (m_drops <= 1) return;
  if (link.m_linkResult == 1)
    prompt.DoModal();
  else
    LinkFailed();
}

// ---- Clock ----

const TableDialogDef& CClock::Def() {
  static TableDialogDef d{141, "Clock",
                          {TextRow(kIdDate, "Date:", nullptr).Disabled(), TextRow(kIdTime, "Time:", nullptr).Disabled()}};
  d.okOnly = true;
  return d;
}

CClock::CClock() : TableDialog(Def()) {}

CClock::~CClock() {
  // The timer callback holds this pointer, so the timer has to be stopped before the object goes
  // away.
  if (timer_) platform::host().KillTimer(timer_);
}

// Month runs from 1 to 12 and is clamped so that the table lookup stays in bounds: 0 gives Jan and
// 13 gives Dec. The day is not padded, so 5, 3, 2024 becomes "5-Mar-2024".
std::string CClock::DateText(int day, int month, int year) {
  static const char* const kMonths[12] = {"-Jan-", "-Feb-", "-Mar-", "-Apr-", "-May-", "-Jun-",
                                          "-Jul-", "-Aug-", "-Sep-", "-Oct-", "-Nov-", "-Dec-"};
  return platform::Format("%i", day) + kMonths[std::clamp(month, 1, 12) - 1] + std::to_string(year);
}

// Each part is padded with zeros to two digits: 9, 5, 7 becomes "09 : 05 : 07".
std::string CClock::TimeText(int hour, int minute, int second) {
  return platform::Format("%2.2d : %2.2d : %2.2d", hour, minute, second);
}

namespace {
// localtime_r fills a local struct, so the result does not sit in the static buffer that
// std::localtime shares between callers.
std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}
}  // namespace

bool CClock::OnInitDialog() {
  const std::tm tm = LocalNow();
  // The tm fields count months from 0 and years from 1900, hence the offsets; DateText expects
  // calendar values.
  SetText(kIdDate, DateText(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900));
  ShowTime();
  // Ticking twice a second keeps the shown second from lagging by much more than half a second.
  // The Ended() test covers a tick that arrives after the dialog has closed but before the
  // destructor stops the timer.
  timer_ = platform::host().SetTimer(500, [this] {
    if (!Ended()) ShowTime();
  });
  return true;
}

// Reads the clock afresh instead of counting ticks, so late or lost ticks do not add up to an
// error.
void CClock::ShowTime() {
  const std::tm tm = LocalNow();
  SetText(kIdTime, TimeText(tm.tm_hour, tm.tm_min, tm.tm_sec));
}
