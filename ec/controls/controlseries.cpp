/*
 * Builds the filter, run status, cell control and smaller control dialogs of the individual
 * instrument series from tables instead of one hand-written class each. Static tables, filled on
 * first use, map a class name to its rows and to the flags by which a series differs from the
 * current dialog; many of them start from the current dialog's own rows and drop or change some.
 * MakeControlSeriesDialog looks a name up in these tables and passes the entry to CFilterSeries,
 * CRunStaSeries, CCellSeries or one of the small classes. Those classes branch on the flags when
 * they open and when a control is used. CCellSeries also sends commands over its own port, and
 * each timed action there follows the same order: switch on, show a modal prompt, switch off.
 */
#include "controls/controlseries.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>

#include "base/techname.h"
#include "controls/prompts.h"
#include "instrument/instlink.h"
#include "instrument/wire.h"
#include "platform/ui.h"

using platform::ButtonRow;
using platform::CheckRow;
using platform::ComboRow;
using platform::FloatRow;
using platform::GroupRow;
using platform::IntRow;
using platform::Of;
using platform::RadioRow;
using platform::RadioRowIds;
using platform::TableDialogDef;
using platform::TableRow;
using platform::TextRow;

namespace {

bool In(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

void ErrorBox(const std::string& text) {
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(text, "Error", platform::Buttons::Ok, platform::Icon::Warning);
}

// ---- filter tables ----

const std::vector<std::string> k320K = {"Automatic", "None", "320K Hz", "32K Hz", "3200 Hz", "320 Hz", "32 Hz", "3.2 Hz"};
// As in k320K, entry 0 has to stay "Automatic": Show treats choice 0 as the request to calculate a
// filter, and any other choice is a plain index into the list.
const std::vector<std::string> k150Hz = {"Automatic", "None", "150 Hz", "15 Hz", "1.5 Hz"};

using R = FilterSeriesRow;
using A = FilterSeriesRow::Auto;
using L = FilterSeriesRow::Limit;
using Ch = FilterSeriesRow::Choice;

// The rows keep pointers to their entry lists, so a list has to live as long as this table. The
// order of the entries is also the order in which ControlSeriesNames reports the filter dialogs.
const std::vector<FilterSeriesDef>& FilterTables() {
  static const std::vector<FilterSeriesDef> t = [] {
    const auto* p150 = &PotentialFilterList();
    const auto* i32 = &IeFilterList();
    std::vector<FilterSeriesDef> v;
    FilterSeriesDef d{"CFilter35", 433, "Filter Setting", {}};
    // A cut-off pair has no filter rows: the template, the constructor and OnInitDialog each take
    // a separate path for it and return early.
    d.cutoffPair = true;
    v.push_back(d);
    v.push_back({"CFilter38", 450, "Filter Settting",
                 {R{"i/E Conv &1 Filter:", 1216, 1217, &k320K, A::IePlusOne, L::None, Ch::None},
                  R{"&Signal Filter:", 319, 316, p150, A::Signal, L::None, Ch::None}}});
    // Each assignment to d replaces the whole struct, so the flags of the previous series do not
    // carry over. The flags a series needs must therefore be set after its assignment and before
    // push_back copies d.
    d = {"CFilter41", 477, "Filter Setting",
         {R{"i/E Conv &1 Filter:", 318, 315, i32, A::Ie, L::Ie, Ch::Ie1},
          R{"i/E Conv &2 Filter:", 319, 316, i32, A::SecondIe, L::SecondIe, Ch::IeB}}};
    d.secondSensitivity = true;
    v.push_back(d);
    d = {"CFilter17A", 581, "Filter Setting",
         {R{"&i/E Conv Filter:", 318, 315, i32, A::Ie, L::Ie, Ch::Ie1},
          R{"&Signal Filter:", 319, 316, p150, A::Signal, L::None, Ch::None}}};
    d.notch = true;
    v.push_back(d);
    d = {"CFilter26", 152, "Filter Selection",
         {R{"&Potential Filter:", 317, 314, p150, A::Potential, L::None, Ch::None},
          R{"i/E Conv &1 Filter:", 318, 315, i32, A::Ie, L::Ie, Ch::Ie1},
          R{"i/E Conv &2 Filter:", 319, 316, i32, A::SecondIe, L::SecondIe, Ch::IeB}}};
    d.secondSensitivity = true;
    // With noTimes the step times and the sample interval of the dialog are not handed to
    // m_filter, which then works with the values it already holds.
    d.noTimes = true;
    v.push_back(d);
    d = {"CFilter26B", 521, "Filter Selection",
         {R{"&Potential Filter:", 317, 314, p150, A::Potential, L::None, Ch::None},
          R{"&i/E Conv Filter:", 318, 315, i32, A::Ie, L::Ie, Ch::Ie1},
          R{"&Signal Filter:", 319, 316, p150, A::Signal, L::None, Ch::None},
          R{"&2nd i/E Filter:", 321, 320, i32, A::Ie2, L::Ie2, Ch::Ie2},
          R{"2nd Signal &Filter:", 323, 322, p150, A::Signal2ThenSignal, L::None, Ch::None}}};
    d.secondSensitivity = true;
    // Needed for the second-channel rows: it passes the two channel modes and the second scan rate
    // and step time to m_filter before anything is calculated.
    d.twoChannelModes = true;
    v.push_back(d);
    d = {"CFilter32", 306, "Filter Selection",
         {R{"i/E Conv &1 Filter:", 318, 315, &k150Hz, A::SignalFourStep, L::None, Ch::None},
          R{"i/E Conv &2 Filter:", 319, 316, &k150Hz, A::SignalFourStep, L::None, Ch::None}}};
    d.probeInputs = true;
    v.push_back(d);
    d = {"CFilter32B", 546, "Filter Selection",
         {R{"i/E Conv &1 Filter:", 318, 315, p150, A::Signal, L::None, Ch::Ie1},
          R{"i/E Conv &2 Filter:", 319, 316, p150, A::Signal, L::None, Ch::IeB}}};
    d.probeInputs = true;
    d.secondSensitivity = true;
    v.push_back(d);
    d = {"CFilter32C", 708, "Filter Selection",
         {R{"&i/E Conv Filter:", 317, 314, i32, A::Ie, L::Ie, Ch::Ie1},
          R{"&Signal Filter:", 318, 315, p150, A::Signal, L::None, Ch::None},
          R{"&2nd i/E Filter:", 319, 316, i32, A::Ie2, L::Ie2, Ch::Ie2},
          R{"2nd Signal &Filter:", 321, 320, p150, A::Signal, L::None, Ch::None}}};
    d.secondSensitivity = true;
    v.push_back(d);
    v.push_back({"CFlt35A", 679, "Filter Setting",
                 {R{"Filter 1-8:", 317, 314, i32, A::Signal, L::None, Ch::None}}});
    return v;
  }();
  return t;
}

// Turns a filter description into dialog rows. Row k shows its result in m_text[k], and the same k
// indexes m_choice in CFilterSeries, so the order of the rows in FilterTables ties label, list and
// stored choice together.
TableDialogDef FilterTemplate(const FilterSeriesDef& f) {
  TableDialogDef d{f.templateId, f.caption, {}};
  if (f.cutoffPair) {
    d.rows = {CheckRow(CFilterSeries::kIdAutomatic, "Automatic Setting", Of(&CFilterSeries::m_automatic)),
              GroupRow("Cutoff Frequency Setting"),
              RadioRow(CFilterSeries::kIdCutoff, {"1600 Hz", "16 Hz"}, Of(&CFilterSeries::m_cutoff))};
    return d;
  }
  for (size_t k = 0; k < f.rows.size(); ++k) {
    const FilterSeriesRow& r = f.rows[k];
    // The text is disabled because it only reports the cut-off in use. The list beside it has no
    // bound member: OnInitDialog sets its selection and OnSelect reads it back.
    d.rows.push_back(TextRow(r.textId, r.label, Of(&CFilterSeries::m_text, k)).Disabled());
    d.rows.push_back(ComboRow(r.listId, "Selection:", *r.entries, nullptr));
  }
  if (f.notch) d.rows.push_back(CheckRow(1369, "Line Freq Notch Filter", Of(&CFilterSeries::m_notch)));
  return d;
}

// ---- run status tables ----

struct RunStaRow {
  TableDialogDef def;
  // Techniques for which smoothing after the run is not offered; the list is handed on to the base
  // class CRunSta32C.
  std::vector<int> noSmooth;
  // smoothExchanged makes the smoothing box an ordinary bound check box instead of one kept by
  // code. availability turns on the handling of the boxes that depend on what the instrument has.
  bool smoothExchanged = false, availability = false;
};

// The abort groups of every run status dialog, with the series' current limits.
void AbortRows(std::vector<TableRow>& rows, double highHi, double lowHi, double quietHi, bool shortQuiet) {
  using D = CRunStaSeries;
  rows.push_back(GroupRow("Abort Experiment at Level"));
  // The position of a caption is the value stored in m_abortMode, so 0 is "No" and 4 is "Charge
  // (C) >". Reordering the captions would change the meaning of stored settings.
  rows.push_back(RadioRow(CRunSta32C::kIdAbortFirst,
                          {"No", "Current Overflow", "Current (A) >", "Current (A) <", "Charge (C) >", "10s Change <"},
                          Of(&D::m_abortMode)));
  rows.push_back(FloatRow(1060, "Current (A) >", Of(&D::m_abortHigh), 0, highHi));
  rows.push_back(FloatRow(1062, "Current (A) <", Of(&D::m_abortLow), 0, lowHi));
  rows.push_back(FloatRow(1061, "Charge (C) >", Of(&D::m_abortCharge), 0, 100000));
  rows.push_back(FloatRow(1245, "10s Change <", Of(&D::m_abortChange), 0, 1));
  rows.push_back(GroupRow("Abort Quiet Time"));
  // shortQuiet changes only the captions; the ids and the stored values are the same in both
  // forms.
  rows.push_back(RadioRow(208, shortQuiet ? std::vector<std::string>{"No", "Current >", "Current <"}
                                          : std::vector<std::string>{"No", "Current (A) >", "Current (A) <"},
                          Of(&D::m_quietAbortMode)));
  rows.push_back(FloatRow(1179, "Current (A):", Of(&D::m_quietAbortLevel), 0, quietHi));
}

// Keyed by class name with a transparent comparison, so a string_view can be looked up without
// building a string. The map is static and not changed after it is built, so pointers to its
// entries stay valid.
const std::map<std::string, RunStaRow, std::less<>>& RunStaTables() {
  static const std::map<std::string, RunStaRow, std::less<>> t = [] {
    using D = CRunStaSeries;
    std::map<std::string, RunStaRow, std::less<>> m;
    const TableRow calib = CheckRow(362, "&Calibration Before Run", Of(&D::m_calibBeforeRun));
    const TableRow conn = CheckRow(506, "Chec&k Connection Before Run", Of(&D::m_checkConnection));
    const TableRow ocp = CheckRow(539, "Use Open Circuit E as Init E", Of(&D::m_ocpAsInitE));
    // No member is bound to this box or to the smoothing box below. They are tri-state, and code
    // sets their state and reacts to clicks, so the data exchange must not write to them.
    const TableRow ir = CheckRow(CRunSta32C::kIdIrComp, "&iR Comp for Next Run", nullptr).TriState();
    const TableRow smooth = CheckRow(CRunSta32C::kIdSmooth, "S&mooth After Run", nullptr).TriState();
    const TableRow purge = CheckRow(D::kIdPurge, "&Purge Between Runs", Of(&D::m_purgeBetweenRuns));
    const TableRow stir = CheckRow(D::kIdStir, "&Stir Between Runs", Of(&D::m_stirBetweenRuns));
    const TableRow drops = IntRow(CRunSta32C::kIdDrops, "SMDE &Drops Before Run ....", Of(&D::m_dropsBeforeRun), 0, 20);
    const TableRow trigger = CheckRow(D::kIdExtTrigger, "External Trigger Run", Of(&D::m_extTrigger));
    const TableRow run = ButtonRow(CRunSta32C::kIdRun, "&Run");
    // The ids of these three buttons are not consecutive, hence RadioRowIds. Only the id of the
    // last button differs between the series, while the stored value is still the position 0 to 2.
    auto display = [](int graphicalId) {
      return std::vector<TableRow>{GroupRow("Current Display during Quiet Time"),
                                   RadioRowIds({211, 1198, graphicalId}, {"No", "Numerical", "Graphical"},
                                               Of(&D::m_quietDisplay))};
    };
    // Both flags default to false, which is the usual case: smoothing kept by code and no boxes
    // that depend on the instrument.
    auto add = [&m](const char* cls, int tmpl, const char* caption, std::vector<TableRow> rows, std::vector<int> noSmooth,
                    bool smoothExchanged = false, bool availability = false) {
      m[cls] = RunStaRow{TableDialogDef{tmpl, caption, std::move(rows)}, std::move(noSmooth), smoothExchanged,
                         availability};
    };

    // Series 41: knock and the stir line's level; four boxes only where the instrument has them.
    std::vector<TableRow> r41 = {ocp, CheckRow(CRunSta32C::kIdSmooth, "S&mooth After Run", Of(&D::m_smoothAfterRun)),
                                 CheckRow(D::kIdPurge, "&Purge Between Runs", nullptr).TriState(),
                                 CheckRow(D::kIdStir, "&Stir Between Runs", nullptr).TriState(),
                                 CheckRow(D::kIdExtTrigger, "External Trigger Run", nullptr).TriState(),
                                 CheckRow(D::kIdKnock, "Knock", nullptr).TriState(),
                                 GroupRow("Control Level of Stir Line"),
                                 RadioRowIds({211, 1198}, {"Active &High", "Active &Low"}, Of(&D::m_stirLineLevel))};
    AbortRows(r41, 0.01, 0.01, 0.01, false);
    // Run is added after everything else. The series 29 and 32 tables do the same, so their extra
    // rows come before the button.
    r41.push_back(run);
    // The list of techniques without smoothing is empty because smoothing is a plain exchanged box
    // here, and OnInitDialog then never calls ShowSmooth for it.
    add("CRunSta41", 504, "Run Status", r41, {}, true, true);

    // Shared rows of the 23 and 26 dialogs. irBox adds the iR compensation box, graphicalId is the
    // id of the "Graphical" button, and e2Off adds the electrode 2 box just before Run.
    auto series23 = [&](bool irBox, int graphicalId, bool e2Off) {
      std::vector<TableRow> r = {calib, conn, ocp};
      if (irBox) r.push_back(ir);
      for (const TableRow& x : {smooth, purge, stir, drops}) r.push_back(x);
      AbortRows(r, 2, 2, 0.25, false);
      for (const TableRow& x : display(graphicalId)) r.push_back(x);
      r.push_back(trigger);
      if (e2Off) r.push_back(CheckRow(1214, "E2 Off During Quiet Time (if applicable)", Of(&D::m_e2OffDuringQuiet)));
      r.push_back(run);
      return r;
    };
    add("CRunSta23a", 230, "Run Status", series23(true, 1215, false), {12, 14});
    add("CRunSta23b", 231, "Run Status", series23(true, 207, true), {12});
    add("CRunSta26", 232, "Run Status", series23(false, 1215, false), {12, 14});

    // The limits go straight to AbortRows, in the order upper current level, lower current level,
    // quiet time level. The list ends without the Run button so that a caller can still add its
    // own rows.
    auto series29 = [&](double highHi, double lowHi, double quietHi, bool shortQuiet) {
      std::vector<TableRow> r = {ocp, smooth, purge, stir, drops};
      AbortRows(r, highHi, lowHi, quietHi, shortQuiet);
      r.push_back(trigger);
      return r;
    };
    std::vector<TableRow> r29 = series29(0.01, 0.01, 0.01, false);
    r29.push_back(run);
    add("CRunSta29", 233, "Run Status", r29, {12, 14});
    std::vector<TableRow> r32 = series29(2, 0.01, 0.01, false);
    r32.push_back(CheckRow(1214, "E2 Off During Quiet Time", Of(&D::m_e2OffDuringQuiet)));
    r32.push_back(run);
    add("CRunSta32", 440, "RunStatus", r32, {12, 14});
    // Ids 211 and 1198 select the ADC use here, but the quiet time display in the 23 tables and
    // the stir line level in the 41 table. One dialog can hold just one of these groups.
    std::vector<TableRow> r32a = series29(0.01, 0.01, 2, true);
    r32a.push_back(GroupRow("High Res ADC Usage"));
    r32a.push_back(RadioRowIds({211, 1198}, {"Disable", "Enable"}, Of(&D::m_highResAdc)));
    r32a.push_back(run);
    add("CRunSta32A", 424, "Run Status", r32a, {12, 14});

    // Series 32B: the current dialog without its electrode 2 group.
    std::vector<TableRow> r32b;
    // Copies the current table, so a change to CRunSta32C::Def also reaches this series. The
    // electrode 2 fields are left out by id and their group by the start of its caption, since
    // GroupRow is given no id.
    for (const TableRow& x : CRunSta32C::Def().rows)
      if (x.id != CRunSta32C::kIdE2On && x.id != CRunSta32C::kIdE2Potential &&
          !(x.kind == TableRow::Kind::Group && x.caption.rfind("E2 on/off", 0) == 0))
        r32b.push_back(x);
    add("CRunSta32B", 670, "Run Status", r32b, {12});
    return m;
  }();
  return t;
}

// ---- cell control tables ----

struct CellRow {
  TableDialogDef def;
  // Which rule decides the stabilizing capacitor; None also means that the dialog has no capacitor
  // controls to update.
  CCellSeries::Capacitor capacitor;
  CCellSeries::CellOn cellOn;
  std::int32_t model;
  // When set, stir, purge and drop collection use this dialog's own port instead of the handlers
  // of CCell.
  bool ownPortActions;
};

// Recognizes the rows that CellRows drops for a series without a capacitor. The group is found by
// its caption, so that text must match the one in CCell::Def exactly.
bool CapacitorRow(const TableRow& r) {
  return r.id == CCell::kIdCapOn || r.id == CCell::kIdAuto ||
         (r.kind == TableRow::Kind::Group && r.caption == "Stabilizing Capacitor");
}

// The current dialog's rows with the series' changes: without the capacitor group and the
// four-electrode box where the series has none, the cell-on potential in the series' range or
// replaced by two potentials, and rows added at the end.
std::vector<TableRow> CellRows(bool capacitor, bool fourElectrodes, double potLo, double potHi, bool twoPotentials,
                               std::vector<TableRow> extra = {}) {
  using D = CCellSeries;
  std::vector<TableRow> rows;
  for (const TableRow& r : CCell::Def().rows) {
    if (!capacitor && CapacitorRow(r)) continue;
    if (!fourElectrodes && r.id == CCell::kIdFourElectrodes) continue;
    if (r.id == CCell::kIdCellOnE) {
      // With two potentials the field kIdCellOnE is bound to m_e1, and m_cellOnE is no longer
      // filled from the dialog. Each potential has its own box, which OnCellOn checks before it
      // sends anything.
      if (twoPotentials) {
        rows.push_back(FloatRow(CCell::kIdCellOnE, "E &1 (V).......", Of(&D::m_e1), potLo, potHi));
        rows.push_back(CheckRow(1016, "On", Of(&D::m_e1On)));
        rows.push_back(FloatRow(330, "E &2 (V).......", Of(&D::m_e2), potLo, potHi));
        rows.push_back(CheckRow(1017, "On", Of(&D::m_e2OnCell)));
      } else {
        // The row is copied before its range is changed, because the table returned by CCell::Def
        // is shared with the current dialog.
        TableRow p = r;
        p.lo = potLo, p.hi = potHi;
        rows.push_back(p);
      }
      continue;
    }
    rows.push_back(r);
  }
  for (TableRow& r : extra) rows.push_back(std::move(r));
  return rows;
}

const std::map<std::string, CellRow, std::less<>>& CellTables() {
  static const std::map<std::string, CellRow, std::less<>> t = [] {
    using D = CCellSeries;
    using Cap = CCellSeries::Capacitor;
    using On = CCellSeries::CellOn;
    std::map<std::string, CellRow, std::less<>> m;
    auto add = [&m](const char* cls, int tmpl, std::vector<TableRow> rows, Cap cap, On on, std::int32_t model,
                    bool ownPort = false) {
      m[cls] = CellRow{TableDialogDef{tmpl, "Cell Control", std::move(rows)}, cap, on, model, ownPort};
    };
    add("CCell17", 432,
        CellRows(true, true, -10, 10, false,
                 {FloatRow(157, "Ref. Crystal Frequency (Hz) ....", Of(&D::m_crystalFrequency), 1e6, 1e7)}),
        Cap::BeHmv, On::Prompt, 2300);
    add("CCell26", 431,
        CellRows(true, true, -10, 10, false,
                 {GroupRow("Electrode 2 (No Data Acquisition)"),
                  FloatRow(522, "Potential (V)", Of(&D::m_e2Potential), -10, 10), CheckRow(521, "On", Of(&D::m_e2On))}),
        Cap::BeHmv, On::Prompt, 2300);
    add("CCell29", 140, CellRows(false, false, -2, 2, false), Cap::None, On::Prompt, 2900);
    // The range of 3.276 either way keeps Word32 within 16 bits: -3.276 gives 8 and 3.276 gives
    // 65528.
    add("CCell32", 300, CellRows(false, false, -3.276, 3.276, true), Cap::None, On::TwoPotentials, 2900);
    add("CCell32B", 578, CellRows(true, true, -10, 10, true), Cap::Series32B, On::TwoPotentials32B, 2900, true);
    // This dialog is written out in full instead of being derived from the current one. It has no
    // stir level or capacitor controls, which is why OnInitDialog tests for the stir control
    // first.
    add("CCell41", 503,
        {CheckRow(333, "Cell On Between Runs", Of(&D::m_cellOnBetweenRuns)),
         CheckRow(1178, "Return to Init E after Run", Of(&D::m_returnToInitE)),
         CheckRow(1263, "Test with Internal Dummy Cell", Of(&D::m_dummyCell)), GroupRow("Immediate Cell On"),
         FloatRow(326, "&Potential (V)...............", Of(&D::m_cellOnE), -2, 2),
         IntRow(351, "&Time (sec).................", Of(&D::m_cellOnTime), 0, 32767),
         ButtonRow(CCell::kIdCellOn, "&Cell On")},
        Cap::None, On::ValidateOnly, 4132);
    return m;
  }();
  return t;
}

// ---- other controls, preconditioning, stripping ----

std::vector<TableRow> Without(const TableDialogDef& def, std::initializer_list<int> ids,
                              std::initializer_list<const char*> groups = {}) {
  std::vector<TableRow> rows;
  for (const TableRow& r : def.rows) {
    // An id removes only real controls. Group and label rows are kept even if their id is in the
    // list, and a group goes only when its caption is named.
    bool drop = In(r.id, ids) && r.kind != TableRow::Kind::Group && r.kind != TableRow::Kind::Label;
    // The captions are compared in full, including trailing spaces, so "Fan Control" without its
    // final space would not match the "Fan Control " named for COther2.
    for (const char* g : groups) drop = drop || (r.kind == TableRow::Kind::Group && r.caption == g);
    if (!drop) rows.push_back(r);
  }
  return rows;
}

const std::map<std::string, TableDialogDef, std::less<>>& SmallTables() {
  static const std::map<std::string, TableDialogDef, std::less<>> t = [] {
    std::map<std::string, TableDialogDef, std::less<>> m;
    m["COther2"] = {854, "Other Control",
                    Without(COther::Def(), {COther::kIdFanDuringRun, COther::kIdFanBetweenRuns}, {"Fan Control "})};
    m["COther4"] = {779, "Other Control",
                    Without(COther::Def(), {COther::kIdWeProtection}, {"WE Static Discharge Protection "})};
    std::vector<TableRow> pre = Without(CPreCond::Def(), {CPreCond::kIdStirOn, CPreCond::kIdPurgeOn});
    // Narrows the three potentials to 2.4 either way in the copy; the other rows, such as the
    // times, keep the limits of the current dialog.
    for (TableRow& r : pre)
      if (In(r.id, {CPreCond::kIdFirstE, CPreCond::kIdSecondE, CPreCond::kIdThirdE})) r.lo = -2.4, r.hi = 2.4;
    m["CPrecon41"] = {819, "Preconditioning before Run", pre};
    m["CStrip41"] = {505, "Stripping Control",
                     Without(CStrip::Def(), {CStrip::kIdPurgeDuringDeposition, CStrip::kIdStirDuringDeposition})};
    return m;
  }();
  return t;
}

}  // namespace

// ---- CFilterSeries ----

CFilterSeries::CFilterSeries(const FilterSeriesDef& def) : TableDialog(*FindControlSeriesDialog(def.className)), def_(def) {
  // The base class has just been built from the template found under def.className. That lookup
  // must succeed, so def has to carry the name of an entry in FilterTables.
  if (def.cutoffPair) {
    On(kIdAutomatic, [this] {
      m_automatic = GetCheck(kIdAutomatic) ? 1 : 0;
      ApplyAutomaticCutoff();
    });
    // Both buttons get a handler so that a click can be undone: while the automatic box is set,
    // the calculated cut-off is selected again and m_cutoff is not taken from the click.
    for (int k = 0; k < 2; ++k)
      On(kIdCutoff + k, [this, k] {
        if (m_automatic) {
          ApplyAutomaticCutoff();  // the choice is the automatic one while the box is set
        } else {
          m_cutoff = k;
          CheckRadio(kIdCutoff, k);
        }
      });
    return;
  }
  // The row number is captured by value, so each list reports its own row to OnSelect.
  for (size_t k = 0; k < def.rows.size(); ++k)
    On(def.rows[k].listId, [this, k] { OnSelect(static_cast<int>(k)); }, Notify::SelChange);
}

// Picks 1600 Hz (0) or 16 Hz (1) from the technique and its speed. A CV at scan rate 0.1 gets 16
// Hz and one at 0.2 gets 1600 Hz; an i-t run with a sample interval of 0.01 gets 16 Hz and one at
// 0.001 gets 1600 Hz. Other techniques get 1600 Hz. The limits lie slightly off 0.1 and 0.01 so
// that float rounding of those round values does not change the result.
void CFilterSeries::ApplyAutomaticCutoff() {
  if (!m_automatic) return;
  int c = 0;
  if (m_technique == kTechCv || m_technique == kTechLsv) c = m_scanRate > 0.10001f ? 0 : 1;
  else if (m_technique == kTechIt) c = m_sampleInterval < 0.009999f ? 0 : 1;
  m_cutoff = c;
  CheckRadio(kIdCutoff, c);
}

bool CFilterSeries::OnInitDialog() {
  if (def_.cutoffPair) {
    ApplyAutomaticCutoff();
    return true;
  }
  // All run parameters must be in m_filter before the first Show below, because Show calculates
  // the automatic and limited filters from them.
  CAutoFilter& f = m_filter;
  f.technique = m_technique;
  f.sensitivity1 = m_sensitivity;
  if (def_.secondSensitivity) f.sensitivity2 = m_sensitivity2;
  f.scanRate = m_scanRate, f.pulseWidth = m_pulseWidth, f.sampleWidth = m_sampleWidth;
  f.stepPeriod = m_stepPeriod, f.frequency = m_frequency;
  if (!def_.noTimes) {
    f.stepTime = m_stepTime;
    f.sampleInterval = m_sampleInterval;
    // Only these four step times are passed on; entries 0 and 3 of m_filter.stepTimes keep the
    // values they had.
    for (int k : {1, 2, 4, 5}) f.stepTimes[k] = m_stepTimes[k];
  }
  if (def_.probeInputs) f.pacOption = m_pacOption, f.secmTime = m_secmTime;
  if (def_.twoChannelModes) {
    f.firstChannelMode = m_firstChannelMode, f.secondChannelMode = m_secondChannelMode;
    f.scanRate2 = m_scanRate2, f.stepTime2 = m_stepTime2;
  }
  // Rows are shown from top to bottom, so the choices of earlier rows are already in m_filter when
  // a later row is calculated.
  for (size_t k = 0; k < def_.rows.size(); ++k) {
    SetSel(def_.rows[k].listId, m_choice[k]);
    Show(static_cast<int>(k), true);
  }
  return true;
}

void CFilterSeries::OnSelect(int row) {
  m_choice[row] = GetSel(def_.rows[static_cast<size_t>(row)].listId);
  Show(row, false);
}

// Puts the choice of one row into m_filter, works out the filter that results and writes its name
// beside the list. The opening argument matters only for the Signal2ThenSignal rule.
void CFilterSeries::Show(int row, bool opening) {
  const FilterSeriesRow& r = def_.rows[static_cast<size_t>(row)];
  CAutoFilter& f = m_filter;
  std::int32_t& c = m_choice[row];
  // This must come before the limit and automatic calculations, since those functions take no
  // arguments and can learn the choice only from m_filter.
  switch (r.choice) {
    case Ch::Ie1: f.ieFilterChoice1 = c; break;
    case Ch::IeB: f.ieFilterChoiceB = c; break;
    case Ch::Ie2: f.ieFilterChoice2 = c; break;
    case Ch::None: break;
  }
  std::int32_t index = c;
  // A choice other than automatic is checked against the range only if the row has a limit rule;
  // without one the chosen entry is shown as it is.
  if (c != 0 && r.limit != L::None) {
    index = r.limit == L::Ie ? f.LimitIeFilter() : r.limit == L::SecondIe ? f.LimitSecondIeFilter() : f.LimitIe2Filter();
    c = index;  // a chosen filter that the range cannot realise becomes the one it can
  } else if (c == 0) {
    // Only index receives the automatic result. The stored choice stays 0, so the row remains
    // automatic and is calculated afresh the next time the dialog opens.
    switch (r.automatic) {
      case A::Potential: index = f.AutoPotentialFilter(); break;
      case A::Ie: index = f.AutoIeFilter(); break;
      // The result is moved up by one entry before it is looked up in the list: 3 from
      // AutoIeFilter becomes index 4, which is "3200 Hz" in k320K.
      case A::IePlusOne: index = f.AutoIeFilter() + 1; break;
      case A::Signal: index = f.AutoSignalFilter(); break;
      case A::SecondIe: index = f.AutoSecondIeFilter(); break;
      case A::Ie2: index = f.AutoIe2Filter(); break;
      case A::Signal2ThenSignal: index = opening ? f.AutoSignal2Filter() : f.AutoSignalFilter(); break;
      case A::SignalFourStep: index = f.AutoSignalFilterFourStep(); break;
    }
  }
  const auto& e = *r.entries;
  // An automatic index past a short list shows its slowest filter.
  const std::int32_t shown = std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(e.size()) - 1);
  // A negative index leaves the text empty. Otherwise the clamped index is used: 6 on the five
  // entries of k150Hz becomes 4 and shows "1.5 Hz". The clamp needs a list with at least one
  // entry.
  m_text[row] = index < 0 ? std::string() : e[static_cast<size_t>(shown)];
  SetText(r.textId, m_text[row]);
}

// ---- CRunStaSeries ----

CRunStaSeries::CRunStaSeries(const TableDialogDef& def, std::vector<int> noSmooth, bool smoothExchanged,
                             bool availability)
    : CRunSta32C(def, std::move(noSmooth), !smoothExchanged), availability_(availability) {
  // Only a table with availability gets these handlers, because its four boxes have no bound
  // member and a click would otherwise not reach the option. smoothExchanged is passed to the base
  // class inverted, as smoothByCode.
  if (availability_) {
    On(kIdExtTrigger, [this] { KeepUnavailable(kIdExtTrigger, m_triggerAvailable, m_extTrigger); });
    On(kIdPurge, [this] { KeepUnavailable(kIdPurge, m_purgeAvailable, m_purgeBetweenRuns); });
    On(kIdStir, [this] { KeepUnavailable(kIdStir, m_stirAvailable, m_stirBetweenRuns); });
    On(kIdKnock, [this] { KeepUnavailable(kIdKnock, m_knockAvailable, m_knock); });
  }
}

// Handles a click on a tri-state box from the option's value, not from the state the click
// produced. An option the instrument lacks stays 0 and its box returns to the third state (2); an
// available one flips between 0 and 1.
void CRunStaSeries::KeepUnavailable(int id, std::int32_t available, std::int32_t& value) {
  if (!available) {
    value = 0;
    SetCheck(id, 2);
    return;
  }
  value = value ? 0 : 1;
  SetCheck(id, value);
}

bool CRunStaSeries::OnInitDialog() {
  // The series tables may lack either box, CRunSta26 having no iR compensation for example, so
  // each is looked for before it is updated.
  if (HasControl(kIdSmooth) && SmoothByCode()) ShowSmooth();
  if (HasControl(kIdIrComp)) ShowIrComp();
  if (availability_) {
    const std::pair<int, std::pair<std::int32_t, std::int32_t*>> boxes[] = {
        {kIdExtTrigger, {m_triggerAvailable, &m_extTrigger}},
        {kIdPurge, {m_purgeAvailable, &m_purgeBetweenRuns}},
        {kIdStir, {m_stirAvailable, &m_stirBetweenRuns}},
        {kIdKnock, {m_knockAvailable, &m_knock}}};
    for (const auto& [id, b] : boxes) {
      // An option that was on is cleared if the instrument does not have it, so the value copied
      // out after the dialog agrees with the box.
      if (!b.first) *b.second = 0;
      SetCheck(id, b.first ? (*b.second ? 1 : 0) : 2);
    }
  }
  return true;
}

// ---- CCellSeries ----

CCellSeries::CCellSeries(const TableDialogDef& def, Capacitor capacitor, CellOn cellOn, std::int32_t model,
                         bool ownPortActions)
    : CCell(def), capacitor_(capacitor), cellOn_(cellOn), ownPortActions_(ownPortActions) {
  // Replaces the default set by CCell. The value goes to the port in Send, to the link that
  // switches the cell off and to the drop prompt.
  m_model = model;
}

bool CCellSeries::OnInitDialog() {
  if (HasControl(kIdStirHigh)) {
    // The first button means active high, so the button index is the reverse of the flag:
    // m_stirLineHigh 1 selects button 0.
    m_stirLineIndex = m_stirLineHigh ? 0 : 1;
    CheckRadio(kIdStirHigh, m_stirLineIndex);
  }
  if (capacitor_ == Capacitor::None) return true;
  // Under the automatic setting the technique decides, and a capacitor state copied in from the
  // document is overwritten. Series32B does not do this on opening and shows the state it was
  // given until a control is used.
  if (capacitor_ == Capacitor::BeHmv && m_autoCapacitor) m_capacitorOn = In(m_technique, {kTechBe, kTechHmv}) ? 1 : 0;
  ShowCapacitor();
  return true;
}

// Handles a click on one of the two capacitor buttons, with on telling which. Under the automatic
// setting the technique can overrule the click, so m_capacitorOn may end up different from on.
void CCellSeries::OnCapacitor(bool on) {
  switch (capacitor_) {
    case Capacitor::None: return;
    case Capacitor::Current: CCell::OnCapacitor(on); return;
    case Capacitor::BeHmv:
      m_capacitorOn = m_autoCapacitor ? (In(m_technique, {kTechBe, kTechHmv}) ? 1 : 0) : (on ? 1 : 0);
      break;
    case Capacitor::Series32B:
      // Brings m_autoCapacitor up to date before it is tested below. If the exchange is refused,
      // for instance by a number out of range, the capacitor state stays as it was.
      if (!UpdateData(true)) return;
      m_capacitorOn = on ? 1 : 0;
      // The list of techniques depends on the button clicked. With kTechBe the capacitor is on
      // after either click, while with kTechSecm it follows the click, since that technique is
      // only in the first list.
      if (m_autoCapacitor) {
        const bool keep =
            on ? In(m_technique, {kTechBe, kTechHmv, kTechCp, kTechPsa, kTechCpcr, kTechSecm, kTechPac, kTechPsc,
                                  kTechIstep, kTechSpc, kTechSisecm})
               : In(m_technique, {kTechBe, kTechHmv, kTechCp, kTechPsa, kTechCpcr, kTechIstep, kTechIchrg});
        m_capacitorOn = keep ? 1 : 0;
      }
      break;
  }
  // Shows the state that was decided, which under the automatic setting need not be that of the
  // button just clicked.
  ShowCapacitor();
}

// Clearing the automatic box leaves the capacitor as it is; only setting the box lets the
// technique decide. BeHmv reads just this one box, while Series32B exchanges the whole dialog and
// stops if that fails.
void CCellSeries::OnAutoCapacitor() {
  switch (capacitor_) {
    case Capacitor::None: return;
    case Capacitor::Current: CCell::OnAutoCapacitor(); return;
    case Capacitor::BeHmv:
      m_autoCapacitor = GetCheck(kIdAuto) ? 1 : 0;
      if (m_autoCapacitor) m_capacitorOn = In(m_technique, {kTechBe, kTechHmv}) ? 1 : 0;
      break;
    case Capacitor::Series32B:
      if (!UpdateData(true)) return;
      if (m_autoCapacitor)
        m_capacitorOn =
            In(m_technique, {kTechBe, kTechHmv, kTechCp, kTechPsa, kTechCpcr, kTechIstep, kTechIchrg}) ? 1 : 0;
      break;
  }
  ShowCapacitor();
}

// Converts a potential to an offset word of 0.1 mV per count with zero at 32768: 0 V gives 32768
// and 1 V gives 42768. The cast cuts off the fraction, and the added 0.01 keeps a product that
// lands just below a whole number from losing a count.
std::int32_t CCellSeries::Word32(float e) {
  return static_cast<std::int32_t>(static_cast<double>(e) / 3.2768 * 32768 + 32768 + 0.01);
}

// Converts a potential for a range of 10 V either way, again with zero at 32768. The second
// electrode's word runs in the opposite direction: 1 V gives 36044 for the first and 29491 for the
// second. At 10 V the first would come to 65536, one more than 16 bits hold, so the result is
// clamped to 65535.
std::int32_t CCellSeries::Word32B(float e, bool second) {
  const double counts = static_cast<double>(e) / 0.0003051758;
  const double w = second ? 32768 - counts + 0.1 : counts + 32768 + 0.1;
  return static_cast<std::int32_t>(std::clamp(w, 0.0, 65535.0));
}

// Sends one command as 16-bit words, low byte first: the code, then the number of data words, then
// the words themselves. A command with the single word 1 is thus followed by the bytes 1, 0, 1, 0.
// With count false only the code goes out and words is ignored.
bool CCellSeries::Send(std::uint32_t code, std::vector<std::int32_t> words, bool count) {
  m_port.m_model = m_model;
  // The port is kept from showing its own errors, because the callers report a failed link
  // themselves through LinkFailed.
  m_port.m_showErrors = 0;
  if (m_port.CheckLink() != 1) return false;
  auto word = [this](std::int32_t v) {
    m_port.WriteByte(static_cast<std::uint8_t>(v & 0xFF));
    m_port.WriteByte(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  word(static_cast<std::int32_t>(code));
  if (count) {
    word(static_cast<std::int32_t>(words.size()));
    for (std::int32_t w : words) word(w);
  }
  return !m_port.Failed();
}

// The pause follows the command whether or not it was sent, and it holds up the caller, so the
// next command in a chain goes out only after it.
bool CCellSeries::Send1(std::uint32_t code, std::int32_t word, float pauseMs) {
  const bool ok = Send(code, {word}, true);
  if (pauseMs > 0) platform::Sleep(static_cast<std::uint32_t>(pauseMs));
  return ok;
}

void CCellSeries::OnCellOn() {
  if (cellOn_ == CellOn::Prompt) {
    CCell::OnCellOn();
    return;
  }
  if (!UpdateData(true)) return;  // the series 41 button goes no further
  // Tested after the exchange so that the time just typed in counts. Series 41 only checks its
  // fields and sends nothing, and a time of 0 means there is nothing to switch on.
  if (cellOn_ == CellOn::ValidateOnly || m_cellOnTime == 0) return;
  if (!m_e1On && !m_e2OnCell) {
    ErrorBox("No potential is enabled.");
    return;
  }
  bool linked = false;
  if (cellOn_ == CellOn::TwoPotentials) {
    // The chains of && stop at the first command that fails, and the electrode steps below run
    // only while linked is still true. A potential whose box is not set is never sent.
    linked = Send1(wire::kSwitch94, 1) && Send1(wire::kSetGalvanostat, 1);
    if (linked && m_e1On) linked = Send1(wire::kSetE1, Word32(m_e1)) && Send1(wire::kSetOpenCircuit, 1);
    if (linked && m_e2OnCell) linked = Send1(wire::kSetEBias, Word32(m_e2)) && Send1(wire::kSetEReadout, 1);
  } else {
    // Series 32B uses its own order of commands, with a pause of 2 or 3 ms after each, and the
    // potential words of Word32B.
    linked = Send1(wire::kSetGalvanostat, 1, 3);
    if (linked) {
      linked = Send1(wire::kSetSensitivity, 0, 2) && Send1(wire::kSetAdcRanges, 0, 2) &&
               Send1(wire::kSetEReadout, 1, 3) && Send1(wire::kSetPotentialRange, 1, 3);
      if (linked && m_e1On) linked = Send1(wire::kSetE1, Word32B(m_e1, false), 3) && Send1(wire::kSetOpenCircuit, 1, 3);
      if (linked && m_e2OnCell) linked = Send1(wire::kSetEBias, Word32B(m_e2, true), 3) && Send1(wire::kSwitch94, 1, 3);
    }
  }
  if (!linked) {
    LinkFailed();
    return;
  }
  // DoModal returns only when the prompt has closed, so the cell stays on for that long and the
  // commands that switch it off come after this call.
  CCleanPrm prompt;
  prompt.m_total = prompt.m_remaining = m_cellOnTime;
  prompt.DoModal();
  if (cellOn_ == CellOn::TwoPotentials) {
    CInstLink link;
    link.m_model = m_model;
    link.CellOff();
  } else {
    // Switches off over the dialog's own port. The potential range, set to 1 before the cell went
    // on, goes back to 0 only after the off command and a further 5 ms.
    Send(wire::kCellOff, {}, true);
    platform::Sleep(5);
    Send1(wire::kSetPotentialRange, 0, 3);
  }
}

void CCellSeries::TimedOnOwnPort(bool purge) {
  const std::int32_t seconds = purge ? m_purgeTime : m_stirTime;
  if (!UpdateData(true) || seconds == 0) return;
  // The level is read once, so the commands that switch the stirrer on and off carry the same
  // value even if the member changes while the prompt is open.
  const std::int32_t level = m_stirLineHigh ? 1 : 0;
  const bool together = m_stirPurgeTogether != 0;
  // The requested action is sent first and the other one follows only when stir and purge are to
  // run together. Purge commands carry no data, so their word count is 0, while stir commands
  // carry the line level.
  const bool linked = purge ? Send(wire::kPurgeOn, {}, true) && (!together || Send1(wire::kStirOn, level))
                            : Send1(wire::kStirOn, level) && (!together || Send(wire::kPurgeOn, {}, true));
  if (!linked) {
    LinkFailed();
    return;
  }
  // Each prompt blocks until it closes, and then the outputs go off in the order in which they
  // went on. The partner is switched off only if it was switched on here.
  if (purge) {
    CPurgePrm p;
    p.m_total = p.m_remaining = seconds;
    p.DoModal();
    Send(wire::kPurgeOff, {}, true);
    if (together) Send1(wire::kStirOff, level);
  } else {
    CStirPrm p;
    p.m_total = p.m_remaining = seconds;
    p.DoModal();
    Send1(wire::kStirOff, level);
    if (together) Send(wire::kPurgeOff, {}, true);
  }
}

// CCell reaches this through its virtual handler, so the flag alone selects between the port of
// this dialog and the base class; OnPurge does the same.
void CCellSeries::OnStir() {
  if (ownPortActions_) TimedOnOwnPort(false);
  else CCell::OnStir();
}

void CCellSeries::OnPurge() {
  if (ownPortActions_) TimedOnOwnPort(true);
  else CCell::OnPurge();
}

void CCellSeries::OnCollect() {
  if (!ownPortActions_) {
    CCell::OnCollect();
    return;
  }
  if (!UpdateData(true)) return;
  const bool linked = Send(wire::kDispenseDrop, {}, true);  // the first drop falls at once
  if (m_drops <= 1) return;
  if (!linked) {
    LinkFailed();
    return;
  }
  // One drop has already fallen, so with m_drops at 5 the prompt starts with 4 remaining. It also
  // receives the interval between drops and the instrument model.
  CDropPrm prompt;
  prompt.m_total = m_drops;
  prompt.m_remaining = m_drops - 1;
  prompt.m_interval = m_dropInterval;
  prompt.m_model = m_model;
  prompt.DoModal();
}

// ---- by class name ----

const FilterSeriesDef* FindFilterSeries(std::string_view className) {
  for (const FilterSeriesDef& f : FilterTables())
    if (className == f.className) return &f;
  return nullptr;
}

// Finds the template for a class name in any of the four groups, or returns null. Filter templates
// are generated from FilterTables once and kept, so the pointers returned stay valid as they do
// for the other groups. The constructor of CFilterSeries relies on this lookup for its base class.
const TableDialogDef* FindControlSeriesDialog(std::string_view className) {
  static const std::map<std::string, TableDialogDef, std::less<>> filters = [] {
    std::map<std::string, TableDialogDef, std::less<>> m;
    for (const FilterSeriesDef& f : FilterTables()) m[f.className] = FilterTemplate(f);
    return m;
  }();
  if (auto it = filters.find(className); it != filters.end()) return &it->second;
  if (auto it = RunStaTables().find(className); it != RunStaTables().end()) return &it->second.def;
  if (auto it = CellTables().find(className); it != CellTables().end()) return &it->second.def;
  if (auto it = SmallTables().find(className); it != SmallTables().end()) return &it->second;
  return nullptr;
}

// Creates the dialog for a class name, owned by the caller, or returns null for an unknown name.
// The name alone decides the class, in the same order of groups as FindControlSeriesDialog.
std::unique_ptr<platform::TableDialog> MakeControlSeriesDialog(std::string_view className) {
  if (const FilterSeriesDef* f = FindFilterSeries(className)) return std::make_unique<CFilterSeries>(*f);
  if (auto it = RunStaTables().find(className); it != RunStaTables().end())
    return std::make_unique<CRunStaSeries>(it->second.def, it->second.noSmooth, it->second.smoothExchanged,
                                           it->second.availability);
  if (auto it = CellTables().find(className); it != CellTables().end()) {
    const CellRow& c = it->second;
    return std::make_unique<CCellSeries>(c.def, c.capacitor, c.cellOn, c.model, c.ownPortActions);
  }
  if (auto it = SmallTables().find(className); it != SmallTables().end()) {
    if (className.rfind("COther", 0) == 0) return std::make_unique<COtherSeries>(it->second);
    if (className == "CPrecon41") return std::make_unique<CPreCondSeries>(it->second);
    // Whatever is left in SmallTables becomes a stripping dialog, at present only CStrip41. A new
    // entry of another kind needs its own branch above this line.
    return std::make_unique<CStripSeries>(it->second);
  }
  return nullptr;
}

// Lists the names MakeControlSeriesDialog accepts. Filter dialogs come in table order and each of
// the other groups in alphabetical order, because those are kept in maps.
const std::vector<std::string>& ControlSeriesNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const FilterSeriesDef& f : FilterTables()) v.push_back(f.className);
    for (const auto& [name, row] : RunStaTables()) v.push_back(name);
    for (const auto& [name, row] : CellTables()) v.push_back(name);
    for (const auto& [name, row] : SmallTables()) v.push_back(name);
    return v;
  }();
  return names;
}
