// The DataProc dialogs as tables.
#include "dataproc/procdlgs.h"

#include <algorithm>

#include "base/techname.h"
#include "platform/text.h"
#include "platform/ui.h"

using namespace platform;

namespace {

// Builds the data-processing dialogs from tables of rows bound to members. Each Def() makes its
// table on the first call and returns the same one afterwards; the constructors pass it to
// TableDialog and attach handlers for what a table cannot express, such as values that depend on
// one another. Lists that depend on the technique are filled in OnInitDialog, so the caller must
// set the technique before running the dialog. Several dialogs extend another's rows with a
// channel and data segment choice.
const char* const kOverride = "&Override Present Data";

// "5", "7" ... "49": the least-squares windows; entry k is 2k + 5 points.
std::vector<std::string> WindowEntries() {
  std::vector<std::string> v;
  for (int p = 5; p <= 49; p += 2) v.push_back(std::to_string(p));
  return v;
}
// Maps a window size to its list entry: 7 gives 1, and an even 8 also gives 1 by truncation. The
// clamp matches the 23 entries, so 100 selects the last one, 49.
int WindowEntry(int points) { return std::clamp((points - 5) / 2, 0, 22); }
// Inverse of WindowEntry for entries 0 to 22. It does not clamp, so callers must rule out a
// negative selection first.
int WindowOfEntry(int entry) { return 2 * entry + 5; }

}  // namespace

// ------------------------------------------------------------------ Smoothing

const TableDialogDef& CSmooth::Def() {
  // The rows refer to members through pointers to members, so the shared table holds no particular
  // dialog object.
  static const TableDialogDef d{
      245,
      "Smoothing",
      {GroupRow("Method Selection"),
       RadioRow(kIdRadio1, {"Least &Square Smoothing", "Fourier &Transform Smoothing"}, Of(&CSmooth::m_method)),
       ComboValueRow(kIdPoints, "&Least Square Point:", WindowEntries(), Of(&CSmooth::m_points), WindowEntry,
                     WindowOfEntry),
       FloatRow(kIdCutoff, "&FT Cutoff (1/s or 1/V):", Of(&CSmooth::m_cutoff), 1e-5, 10000),
       CheckRow(kIdAfterRun, "Smooth After &Run", Of(&CSmooth::m_autoSmooth)),
       CheckRow(kIdOverride, kOverride, Of(&CSmooth::m_override))}};
  return d;
}
CSmooth::CSmooth() : TableDialog(Def()) {
  // Keeps m_points in step while the dialog is open. A negative selection counts as entry 0, which
  // is 5 points.
  On(kIdPoints, [this] { m_points = WindowOfEntry(std::max(0, GetSel(kIdPoints))); }, Notify::SelChange);
}

// ------------------------------------------------------------------ Derivative

const TableDialogDef& CDeriv::Def() {
  // Orders run from 1 to 5 while list entries count from 0, so the two conversions shift by one:
  // order 3 is entry 2.
  static const TableDialogDef d{
      147,
      "Derivative",
      {ComboValueRow(kIdOrder, "&Derivative Order:",
                     {"1st Order Derivative", "2nd Order Derivative", "3rd Order Derivative", "4th Order Derivative",
                      "5th Order Derivative"},
                     Of(&CDeriv::m_order), [](int v) { return std::clamp(v - 1, 0, 4); },
                     [](int e) { return e + 1; }),
       ComboValueRow(kIdPoints, "&Least Square Point:", WindowEntries(), Of(&CDeriv::m_points), WindowEntry,
                     WindowOfEntry),
       CheckRow(kIdOverride, kOverride, Of(&CDeriv::m_override))}};
  return d;
}
// Both lists share a handler because a change in either can break the rule that ties order to
// window size.
CDeriv::CDeriv() : TableDialog(Def()) {
  On(kIdOrder, [this] { OnListChange(); }, Notify::SelChange);
  On(kIdPoints, [this] { OnListChange(); }, Notify::SelChange);
}
// Reads both lists again, keeping the old member where nothing is selected, then widens the window
// if the order needs it.
void CDeriv::OnListChange() {
  if (GetSel(kIdOrder) >= 0) m_order = GetSel(kIdOrder) + 1;
  if (GetSel(kIdPoints) >= 0) m_points = WindowOfEntry(GetSel(kIdPoints));
  // The window must hold more points than the order.
  if (m_order >= m_points && m_points < 49) {
    // One step is enough for values from the lists: only order 5 with 5 points collides, and 7
    // points clears it. The list is then reselected to show the new size.
    m_points += 2;
    SetSel(kIdPoints, WindowEntry(m_points));
  }
}

// ------------------------------------------------------------------ Integration and semi operations

const TableDialogDef& CInteg::Def() {
  static const TableDialogDef d{158, "Integration", {CheckRow(kIdOverride, kOverride, Of(&CInteg::m_override))}};
  return d;
}
CInteg::CInteg() : TableDialog(Def()) {}

const TableDialogDef& CConvo::Def() {
  static const TableDialogDef d{143,
                                "Semi-derivative and Semi-integral",
                                {GroupRow("Order Selection"),
                                 RadioRow(kIdRadio1, {"Semi-&Derivative", "Semi-&Integral"}, Of(&CConvo::m_mode)),
                                 CheckRow(kIdOverride, kOverride, Of(&CConvo::m_override))}};
  return d;
}
CConvo::CConvo() : TableDialog(Def()) {}

// ------------------------------------------------------------------ Interpolation

int CInsert::EntryOfDensity(int density) {
  // Counts the halvings needed to reach 2: 16 goes to 8, 4, 2 and gives entry 3, "x16". Densities
  // of 2 or less give entry 0, and the search stops at entry 5. A value between powers rounds
  // down: 10 goes to 5, then 2, giving "x8".
  int entry = 0;
  while (density > 2 && entry < 5) {
    density /= 2;
    ++entry;
  }
  return entry;
}
const TableDialogDef& CInsert::Def() {
  static const TableDialogDef d{
      159,
      "Interpolation",
      {ComboValueRow(kIdDensity, "&Data Insertion Density:", {"x2", "x4", "x8", "x16", "x32", "x64"},
                     Of(&CInsert::m_density), EntryOfDensity, [](int e) { return 2 << e; }),
       CheckRow(kIdOverride, kOverride, Of(&CInsert::m_override))}};
  return d;
}
CInsert::CInsert() : TableDialog(Def()) {
  // The clamp also covers a list with no selection: a negative shift count would be undefined, and
  // entry 0 gives density 2.
  On(kIdDensity, [this] { m_density = 2 << std::clamp(GetSel(kIdDensity), 0, 5); }, Notify::SelChange);
}

// ------------------------------------------------------------------ Baseline commands

const TableDialogDef& CBaseCorr::Def() {
  // A lambda run on the spot lets the loop build the range rows while the table is still
  // initialised just once.
  static const TableDialogDef d = [] {
    TableDialogDef t{518, "Baseline Fitting & Subtraction", {}};
    auto& r = t.rows;
    r.push_back(GroupRow("Two Sides of Peak Foot"));
    r.push_back(LabelRow("From"));  // column captions over the five rows
    r.push_back(LabelRow("To"));
    for (int k = 0; k < 5; ++k) {
      const std::string row = "Range " + std::to_string(k + 1) + ":";
      // m_ranges is a flat array of from and to pairs: range 3 (k = 2) uses elements 4 and 5.
      // DoDataExchange relies on the same layout.
      r.push_back(FloatRow(kIdFrom[k], row, Of(&CBaseCorr::m_ranges, static_cast<std::size_t>(2 * k)), -10, 10));
      r.push_back(FloatRow(kIdTo[k], "", Of(&CBaseCorr::m_ranges, static_cast<std::size_t>(2 * k + 1)), -10, 10));
    }
    r.push_back(GroupRow("Baseline Fitting Algorithm and Orders"));
    r.push_back(IntRow(kIdOrder, "Baseline Fitting Orders:", Of(&CBaseCorr::m_order), 1, 9));
    r.push_back(RadioRow(kIdAlgorithm, {"Orthogonal L.S.", "Least Square"}, Of(&CBaseCorr::m_algorithm)));
    r.push_back(GroupRow("Save to Override Original Data"));
    r.push_back(RadioRow(kIdSave, {"No Action", "Difference", "Baseline"}, Of(&CBaseCorr::m_save)));
    r.push_back(ButtonRow(kIdViewBaseline, "View Baseline"));
    r.push_back(ButtonRow(kIdViewDifference, "View Difference"));
    return t;
  }();
  return d;
}
// Delegates to the constructor that takes a table, so a derived dialog with its own rows gets the
// same view button handlers.
CBaseCorr::CBaseCorr() : CBaseCorr(Def()) {}

// Checks the entered ranges against the data's limits. The base exchange must run first, because
// it moves the fields into m_ranges; loading the dialog, an earlier failure or an unset
// m_dataLimits skips the check.
void CBaseCorr::DoDataExchange(platform::DataExchange& dx) {
  TableDialog::DoDataExchange(dx);
  if (!dx.save || dx.failed || !m_dataLimits) return;
  float xmin = 0.0f, xmax = 0.0f;
  bool limits = false, asked = false;
  for (int k = 0; k < 5; ++k) {
    const float from = m_ranges[2 * k], to = m_ranges[2 * k + 1];
    if (from == 0.0f && to == 0.0f) continue;  // an empty range
    // The limits are fetched once, at the first range that is not empty. If they cannot be had,
    // the ranges are accepted unchecked.
    if (!asked) limits = m_dataLimits(xmin, xmax), asked = true;
    if (!limits) return;
    const float lo = std::min(from, to), hi = std::max(from, to);
    // Both comparisons are strict, so an end lying exactly on a data limit is refused as well.
    if (xmin < lo && hi < xmax) continue;
    // The field of the end that lies beyond the data.
    const bool loOut = !(xmin < lo);
    // Ends may be entered in either order, so the bad end has to be traced to its field. With data
    // from 0 to 0.5 and From 0.8, To 0.2, the high end is out and From holds it. When both ends
    // are out, the field with the lower one is named.
    const bool fromField = loOut == (from <= to);
    dx.Fail(fromField ? kIdFrom[k] : kIdTo[k],
            platform::Format("Range %d %s: Parameters beyond the limit.", k + 1, fromField ? "From" : "To"), true);
    // Stops at the first bad range, so one attempt to close reports one problem.
    return;
  }
}

CBaseCorr::CBaseCorr(const TableDialogDef& def) : TableDialog(def) {
  // Each view button asks for its display and closes the dialog as OK does (validation included).
  On(kIdViewBaseline, [this] {
    // Set before OnOK so the request is in place when the dialog closes. If the dialog stays open,
    // the flag is cleared again; otherwise a later plain OK would still ask for the display.
    m_viewBaseline = 1;
    OnOK();
    if (!Ended()) m_viewBaseline = 0;
  });
  On(kIdViewDifference, [this] {
    m_viewDifference = 1;
    OnOK();
    if (!Ended()) m_viewDifference = 0;
  });
}

const TableDialogDef& CBaseline::Def() {
  static const TableDialogDef d{135, "Baseline Correction",
                                {CheckRow(kIdOverride, kOverride, Of(&CBaseline::m_override))}};
  return d;
}
CBaseline::CBaseline() : CBaseline(Def()) {}
// Lets CBaseln35 supply its extended table while sharing the rest of this dialog.
CBaseline::CBaseline(const TableDialogDef& def) : TableDialog(def) {}

// ------------------------------------------------------------------ Point removing and modifying

const TableDialogDef& CRemove::Def() {
  // The beginning field starts disabled because the table is shared by all techniques;
  // OnInitDialog enables it where it applies.
  static const TableDialogDef d{
      228,
      "Data Point Removing",
      {IntRow(kIdBegin, "Remove &Beginning Points............", Of(&CRemove::m_begin), 0, 4096).Disabled(),
       IntRow(kIdEnd, "Remove &Ending Points.................", Of(&CRemove::m_end), 0, 4096),
       CheckRow(kIdOverride, kOverride, Of(&CRemove::m_override))}};
  return d;
}
CRemove::CRemove() : TableDialog(Def()) {}
bool CRemove::OnInitDialog() {
  // A voltammogram keeps its first points: they fix where the sweep starts.
  if (m_technique != kTechCv) Enable(kIdBegin, true);
  return true;
}

const TableDialogDef& CModifyCV::Def() {
  static const TableDialogDef d{167,
                                "Data Point Modifying",
                                {IntRow(kIdSegment, "Segment:", Of(&CModifyCV::m_dataSet), 1, 32767),
                                 CheckRow(kIdOverride, kOverride, Of(&CModifyCV::m_override))}};
  return d;
}
CModifyCV::CModifyCV() : TableDialog(Def()) {}
// The row's fixed range of 1 to 32767 cannot know the data, so a second check uses m_segments:
// with 4 segments, an entry of 5 passes the row and fails here. The clamp keeps the upper limit at
// 1 or more.
void CModifyCV::DoDataExchange(platform::DataExchange& dx) {
  TableDialog::DoDataExchange(dx);
  platform::DDV_MinMaxInt(dx, kIdSegment, m_dataSet, 1, std::clamp<std::int32_t>(m_segments, 1, 32767));
}

const TableDialogDef& CModifyCC::Def() {
  // The list has neither entries nor a bound member here, since its contents depend on the
  // technique. OnInitDialog fills it and the selection handler stores the choice.
  static const TableDialogDef d{166,
                                "Data Point Modifying",
                                {ComboRow(kIdDataSet, "D&ata Set:", {}, nullptr),
                                 CheckRow(kIdOverride, kOverride, Of(&CModifyCC::m_override))}};
  return d;
}
CModifyCC::CModifyCC() : TableDialog(Def()) {
  On(kIdDataSet, [this] { m_dataSet = GetSel(kIdDataSet); }, Notify::SelChange);
}
// Needs m_technique and m_dataSet set beforehand. The entries go in before the selection is made,
// as there would be nothing to select otherwise. A technique without a case leaves the list empty.
bool CModifyCC::OnInitDialog() {
  ResetContent(kIdDataSet);
  std::vector<std::string> items;
  switch (m_technique) {
    case kTechSwv: items = {"Difference", "Forward", "Reverse"}; break;
    case kTechAcv:
    case kTechShacv: items = {"Absoulte", "In Phase", "Out-of-Phase"}; break;
    case kTechBe: items = {"Charge - time", "Current - time"}; break;
    case kTechImp:
    case kTechImpt:
    case kTechImpe: items = {"Real Impedance", "Imag Impedance"}; break;
    default: break;
  }
  for (const auto& s : items) AddString(kIdDataSet, s);
  SetSel(kIdDataSet, m_dataSet);
  return true;
}

const TableDialogDef& CModifyGE::Def() {
  static const TableDialogDef d{169, "Data Point Modifying",
                                {CheckRow(kIdOverride, kOverride, Of(&CModifyGE::m_override))}};
  return d;
}
CModifyGE::CModifyGE() : TableDialog(Def()) {}

// Picks the dialog that suits the technique and returns 1 if it was accepted, 0 if cancelled. The
// definition is written back only after acceptance. The meaning of dataSet follows the branch: a
// segment number from 1 for kTechCv and kTechTafel, a list entry from 0 for the next group, and
// untouched for the rest.
int ModifyDefinition::EditModifyDefinition() {
  const int t = technique;
  if (t == kTechCv || t == kTechTafel) {
    CModifyCV dlg;
    // It opens at a segment the data hold: the first until one was chosen, at most the last.
    dlg.m_segments = std::clamp<std::int32_t>(segments, 1, 32767);
    // With 4 segments, a stored 0 opens at 1 and a stored 9 opens at 4. m_segments must be set
    // first because the clamp reads it.
    dlg.m_override = override, dlg.m_dataSet = std::clamp<std::int32_t>(dataSet, 1, dlg.m_segments);
    if (dlg.DoModal() == kIdCancel) return 0;
    override = dlg.m_override, dataSet = dlg.m_dataSet;
    return 1;
  }
  if (t == kTechSwv || t == kTechAcv || t == kTechShacv || t == kTechBe || t == kTechImp || t == kTechImpt ||
      t == kTechImpe) {
    CModifyCC dlg;
    dlg.m_override = override, dlg.m_dataSet = dataSet, dlg.m_technique = t;
    if (dlg.DoModal() == kIdCancel) return 0;
    override = dlg.m_override, dataSet = dlg.m_dataSet;
    return 1;
  }
  CModifyGE dlg;
  dlg.m_override = override;
  if (dlg.DoModal() == kIdCancel) return 0;
  override = dlg.m_override;
  return 1;
}

// ------------------------------------------------------------------ Mathematical operation

const TableDialogDef& CMathOp::Def() {
  // CMathop35 copies these rows and replaces any radio row with three ids, so another radio row of
  // that size would be replaced too.
  static const TableDialogDef d{
      165,
      "Math Operation",
      {GroupRow("Operation Selection"),
       RadioRow(kIdOperation,
                {"&Addition", "&Subtraction", "&Multiplication", "Di&vision", "&Exponential", "&Logarithm", "S&quare",
                 "Square Roo&t", "&Reciprocal"},
                Of(&CMathOp::m_operation)),
       GroupRow("Data Selection"),
       RadioRowIds({kIdArrayX, kIdArrayY, kIdArrayY2}, {"&X Data Array", "&Y Data Array", "Y&2 Data Array"},
                   Of(&CMathOp::m_array)),
       FloatRow(kIdAdd, "A&dd:", Of(&CMathOp::m_add)), FloatRow(kIdSub, "Su&b:", Of(&CMathOp::m_sub)),
       FloatRow(kIdMul, "M&ul:", Of(&CMathOp::m_mul)), FloatRow(kIdDiv, "D&iv:", Of(&CMathOp::m_div)),
       CheckRow(kIdOverride, kOverride, Of(&CMathOp::m_override))}};
  return d;
}
CMathOp::CMathOp() : CMathOp(Def()) {}
CMathOp::CMathOp(const TableDialogDef& def) : TableDialog(def) {}

// ------------------------------------------------------------------ Fourier spectrum

namespace {
// Techniques for which SetXScale turns a request for 1/sec into 1/V.
bool PotentialAxis(int t) {
  return t == kTechTafel || t == kTechDpv || t == kTechNpv || t == kTechSwv || t == kTechAcv || t == kTechShacv ||
         t == kTechImpe;
}
// Techniques for which SetXScale turns a request for 1/V into 1/sec. None of them is also in
// PotentialAxis, so the two substitutions do not compete.
bool TimeAxis(int t) { return t == kTechCa || t == kTechCc || t == kTechBe || t == kTechImpt; }
}  // namespace

const TableDialogDef& CFt::Def() {
  // The two scale rows are bound to no member, because a click may be redirected to another
  // button; handlers and OnInitDialog keep m_xScale and m_yScale instead.
  static const TableDialogDef d{
      154,
      "Fourier Spectrum",
      {GroupRow("X Scale"), RadioRow(kIdXScale, {"&nth comp", "1/&sec (Hz)", "1 / &V"}, nullptr),
       GroupRow("Y Scale"), RadioRow(kIdYScale, {"&Linear", "Lo&grithmic"}, nullptr), GroupRow("Y Expression"),
       RadioRow(kIdYExpression, {"Magnitude", "Real", "Imag"}, Of(&CFt::m_yExpression)),
       CheckRow(kIdOverride, kOverride, Of(&CFt::m_override))}};
  return d;
}
CFt::CFt() : TableDialog(Def()) {
  // Button ids must run consecutively from the first, since k is both the offset and the scale. It
  // is captured by value because the handlers outlive the loop.
  for (int k = 0; k < 3; ++k) On(kIdXScale + k, [this, k] { SetXScale(k); });
  for (int k = 0; k < 2; ++k) On(kIdYScale + k, [this, k] {
    m_yScale = k;
    CheckRadio(kIdYScale, k);
  });
}
// Swaps a unit that does not fit the technique for the one that does: scale 1 under kTechDpv
// becomes 2, and scale 2 under kTechCa becomes 1. Scale 0 is accepted as asked.
void CFt::SetXScale(int requested) {
  if (requested == 1 && PotentialAxis(m_technique)) requested = 2;
  else if (requested == 2 && TimeAxis(m_technique)) requested = 1;
  m_xScale = requested;
  // Marks the scale in force, which may not be the button that was clicked.
  CheckRadio(kIdXScale, m_xScale);
}
// Chooses the starting X scale from the technique, replacing the caller's value; techniques in
// neither test keep theirs. kTechCv and some others start at 1/sec but may be switched to 1/V, as
// TimeAxis leaves them out.
bool CFt::OnInitDialog() {
  const int t = m_technique;
  if (t == kTechCv || t == kTechLsv || t == kTechScv || t == kTechCa || t == kTechCc || t == kTechIt || t == kTechBe ||
      t == kTechImpt || t == kTechSmpl || t == kTechFtacv)
    m_xScale = 1;
  else if (PotentialAxis(t))
    m_xScale = 2;
  // The clamp affects just the button shown; a member outside the range keeps its value.
  CheckRadio(kIdXScale, std::clamp(m_xScale, 0, 2));
  CheckRadio(kIdYScale, std::clamp(m_yScale, 0, 1));
  return true;
}

// ------------------------------------------------------------------ earlier eight-channel series

std::vector<std::string> SeriesDataChoice::Segments(std::int32_t technique, std::int32_t segmentCount) {
  // Builds the segment list for a technique. Under kTechCv it stops at ten entries, so 12 segments
  // list 1 to 10 and a count of zero lists none. Techniques without a case get an empty list.
  std::vector<std::string> v;
  switch (technique) {
    case kTechCv:
      for (int k = 1; k <= std::min(segmentCount, 10); ++k) v.push_back(std::to_string(k));
      break;
    case kTechSwv: v = {"Difference", "Forward", "Reverse"}; break;
    case kTechDpa: v = {"Forward", "Reverse"}; break;
    case kTechSsf:
      // Odd segments are sweeps and even ones steps. Numbers below 10 get an extra space to make
      // up for the missing digit.
      for (int k = 1; k <= 12; ++k)
        v.push_back("Segment " + std::to_string(k) + (k < 10 ? ":  " : ": ") + (k % 2 ? "Sweep" : "Step"));
      break;
    default: break;
  }
  return v;
}

// Refills the segment list before selecting in it, since clearing removes the old entries. The
// channel list is fixed in the table and needs just its selection. Technique, segment count and
// both choices must be set by then.
void SeriesDataChoice::FillAndSelect(platform::Dialog& d) const {
  d.ResetContent(kIdDataSeg);
  for (const std::string& e : Segments(m_technique, m_segmentCount)) d.AddString(kIdDataSeg, e);
  d.SetSel(kIdChannel, m_channel);
  d.SetSel(kIdDataSeg, m_dataSeg);
}

namespace {

// D must provide m_channel and m_dataSeg. The template arguments to Of are spelled out because the
// address of an inherited member has the base class's type, and deduction would then pick that
// class instead of D.
template <class D>
void AddDataChoice(std::vector<platform::TableRow>& rows) {
  rows.push_back(ComboRow(SeriesDataChoice::kIdChannel, "Channel:", {"1", "2", "3", "4", "5", "6", "7", "8"},
                          Of<D, std::int32_t>(&D::m_channel)));
  rows.push_back(ComboRow(SeriesDataChoice::kIdDataSeg, "Data Seg:", {}, Of<D, std::int32_t>(&D::m_dataSeg)));
}

}  // namespace

const TableDialogDef& CBasecr35::Def() {
  static const TableDialogDef d = [] {
    // Starts from a copy of the base dialog's rows, so changes there carry over, and the shared
    // base table is left as it was.
    TableDialogDef t{695, "Baseline Fitting & Subtraction", CBaseCorr::Def().rows};
    AddDataChoice<CBasecr35>(t.rows);
    return t;
  }();
  return d;
}
CBasecr35::CBasecr35() : CBaseCorr(Def()) {}
// The object serves both as the dialog to fill and as the source of the choices, hence passing
// itself.
bool CBasecr35::OnInitDialog() {
  FillAndSelect(*this);
  return true;
}

const TableDialogDef& CBaseln35::Def() {
  static const TableDialogDef d = [] {
    TableDialogDef t{693, "Baseline Correction", CBaseline::Def().rows};
    AddDataChoice<CBaseln35>(t.rows);
    return t;
  }();
  return d;
}
CBaseln35::CBaseln35() : CBaseline(Def()) {}
bool CBaseln35::OnInitDialog() {
  FillAndSelect(*this);
  return true;
}

// Unlike the other two channel dialogs, this one lists its own rows before adding the channel and
// segment choice.
const TableDialogDef& CModify35::Def() {
  static const TableDialogDef d = [] {
    TableDialogDef t{697, "Data Point Modifying", {CheckRow(kIdOverride, kOverride, Of(&CModify35::m_override))}};
    AddDataChoice<CModify35>(t.rows);
    return t;
  }();
  return d;
}
CModify35::CModify35() : TableDialog(Def()) {}
bool CModify35::OnInitDialog() {
  FillAndSelect(*this);
  return true;
}

const TableDialogDef& CModifySECM::Def() {
  static const TableDialogDef d = [] {
    // The original value is shown in a disabled field for reference; the new value is the one to
    // edit.
    TableDialogDef t{325,
                     "SECM Data Point Modifying",
                     {FloatRow(kIdOriginal, "Original:", Of(&CModifySECM::m_original)).Disabled(),
                      FloatRow(kIdChangeTo, "Change to:", Of(&CModifySECM::m_changeTo))}};
    t.help = false;
    return t;
  }();
  return d;
}
CModifySECM::CModifySECM() : TableDialog(Def()) {}

// Rebuilds the CMathOp table with ten array choices in place of three, keeping the other rows and
// their order.
const TableDialogDef& CMathop35::Def() {
  static const TableDialogDef d = [] {
    TableDialogDef t{724, "Math Operation", {}};
    for (const platform::TableRow& r : CMathOp::Def().rows) {
      // The array row is recognised by its three ids; the operation row is a radio row too, but
      // offers nine buttons.
      if (r.kind == platform::TableRow::Kind::Radio && r.ids.size() == 3) {  // the data arrays
        t.rows.push_back(RadioRowIds({std::begin(kIdArrays), std::end(kIdArrays)},
                                     {"&X Data Array", "&Y1 Data Array", "Y&2 Data Array", "Y&3 Data Array",
                                      "Y&4 Data Array", "Y&5 Data Array", "Y&6 Data Array", "Y&7 Data Array",
                                      "Y&8 Data Array", "All Y Data"},
                                     Of<CMathop35, std::int32_t>(&CMathop35::m_array)));
        // Skips the copy below, so the new row stands in the old one's place and the three-way
        // choice does not appear as well.
        continue;
      }
      t.rows.push_back(r);
    }
    return t;
  }();
  return d;
}
CMathop35::CMathop35() : CMathOp(Def()) {}
