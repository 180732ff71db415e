// Dialogs of the derived plots and the peak definition.
#include "app/graphicsdlgs.h"
#include "app/keptmove.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/techname.h"
#include "datafile/datafile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

using platform::ControlKind;
using platform::Ctl;
using platform::FieldBinding;
using K = platform::FieldBinding::Kind;

namespace {
// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// Gives the extension in lower case without its dot, so "run.XY" gives "xy". A dot before the last
// slash belongs to a directory: "/data.v1/run" has no extension.
std::string ExtOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Lower(path.substr(dot + 1));
}
std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// The first n characters of a UTF-8 text.
std::string FirstChars(const std::string& s, std::size_t n) {
  // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls just
  // before the lead byte of character n + 1. For "aéb" and n = 2 the three bytes of "aé" are kept.
  // A shorter text comes back whole.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n) return s.substr(0, i);
  return s;
}
// The member goes in as void*, so the compiler cannot check it: kind must fit the real type of the
// member, text or check value.
FieldBinding Bind(int id, K kind, void* member, int maxChars = 0) {
  FieldBinding b;
  b.id = id, b.kind = kind, b.member = member, b.maxChars = maxChars;
  return b;
}

// The length limits given here (4095, 60, 20, 255, 266) stand again in CXYPlot::DoDataExchange.
// Change both places together, or the control and the exchange will disagree on how much text is
// allowed.
platform::DialogTemplate XyTemplate() {
  platform::DialogTemplate t{262, "X-Y Plot", {}, {}};
  auto& v = t.controls;
  v.push_back(Ctl(0, ControlKind::Static, "X, Y Data Array &Editor:"));
  v.push_back(Ctl(CXYPlot::IDC_EDITOR, ControlKind::MultiEdit, {}, 4095));
  v.push_back(Ctl(CXYPlot::IDC_FIT, ControlKind::Check, "&Linear Curve Fitting"));
  v.push_back(Ctl(0, ControlKind::Static, "&X Axis Title:"));
  v.push_back(Ctl(CXYPlot::IDC_XTITLE, ControlKind::Edit, {}, 60));
  v.push_back(Ctl(0, ControlKind::Static, "&Unit:"));
  v.push_back(Ctl(CXYPlot::IDC_XUNIT, ControlKind::Edit, {}, 20));
  v.push_back(Ctl(0, ControlKind::Static, "&Y Axis Title:"));
  v.push_back(Ctl(CXYPlot::IDC_YTITLE, ControlKind::Edit, {}, 60));
  v.push_back(Ctl(0, ControlKind::Static, "Uni&t:"));
  v.push_back(Ctl(CXYPlot::IDC_YUNIT, ControlKind::Edit, {}, 20));
  v.push_back(Ctl(0, ControlKind::Static, "&Header:"));
  v.push_back(Ctl(CXYPlot::IDC_HEADER, ControlKind::Edit, {}, 255));
  v.push_back(Ctl(0, ControlKind::Static, "&Note:"));
  v.push_back(Ctl(CXYPlot::IDC_NOTE, ControlKind::Edit, {}, 266));
  v.push_back(Ctl(CXYPlot::IDC_READ, ControlKind::Button, "&Read"));
  v.push_back(Ctl(CXYPlot::IDC_SAVE, ControlKind::Button, "&Save"));
  v.push_back(Ctl(CXYPlot::IDC_OVERLAY, ControlKind::Button, "&Overlay Plot"));
  v.push_back(Ctl(CXYPlot::IDC_PARALLEL, ControlKind::Button, "P&arallel Plot"));
  v.push_back(Ctl(CXYPlot::IDC_PLOT, ControlKind::Button, "&Plot"));
  platform::AddOkCancel(v);
  return t;
}
}  // namespace

// ------------------------------------------------------------------ X-Y Plot

CXYPlot::CXYPlot() : Dialog(XyTemplate()), m_x(kMaxPoints, 0.0f), m_y(kMaxPoints, 0.0f) {
  // The number passed on tells OnPlotButton which button was pressed: 0 plot, 1 overlay, 2
  // parallel.
  On(IDC_OVERLAY, [this] { OnPlotButton(1); });
  On(IDC_PARALLEL, [this] { OnPlotButton(2); });
  On(IDC_PLOT, [this] { OnPlotButton(0); });
  On(IDC_READ, [this] { OnReadFile(); });
  On(IDC_SAVE, [this] { OnSaveFile(); });
}

void CXYPlot::DoDataExchange(platform::DataExchange& dx) {
  platform::ExchangeFields(dx, {Bind(IDC_EDITOR, K::Text, &m_editor, 4095), Bind(IDC_FIT, K::Check, &m_linearFit),
                                Bind(IDC_XTITLE, K::Text, &m_xTitle, 60), Bind(IDC_XUNIT, K::Text, &m_xUnit, 20),
                                Bind(IDC_YTITLE, K::Text, &m_yTitle, 60), Bind(IDC_YUNIT, K::Text, &m_yUnit, 20),
                                Bind(IDC_HEADER, K::Text, &m_header, 255), Bind(IDC_NOTE, K::Text, &m_note, 266)});
}

// Only the bad-line message uses the line number and the line's text; the other codes ignore both.
std::string CXYPlot::ErrorText(Message code, int lineNo, const std::string& line) {
  switch (code) {
    case kMsgBadLine:
      return platform::Format("Error in line %i: %s\n", lineNo, line.c_str()) +
             "Both X and Y data should appear in the line.";
    case kMsgNoData: return "No data found.";
    case kMsgNoPresentData: return "Present data not available.";
    case kMsgNotXyFile: return "Not a xy data file.";
    case kMsgNeedsXyExtension: return "File must have a .xy extension.";
    case kMsgFileExists: return "File exists, please select from list directory.";
  }
  return {};
}

// The line number comes from m_lineNo, which ParseEditorText counts, so a bad line has to be
// reported while that loop still stands on it.
void CXYPlot::ShowError(Message code, const std::string& line) {
  platform::Beep();
  platform::MessageBox(ErrorText(code, m_lineNo, line), "XY Plot Error", platform::Buttons::Ok,
                       platform::Icon::Warning);
}

// Takes one editor line as a point. "1.5, 2.5e-6" splits at the comma, the filter drops the blank,
// and 1.5 and 2.5e-6 are stored. An empty line is accepted without adding a point, which also
// covers a text that ends in a line feed. A refused line shows its message here, so callers only
// have to stop.
bool CXYPlot::ParseLine(const std::string& line) {
  if (line.empty()) return true;
  // Comma is tried first, then tab, then blank. A separator in the first column does not count,
  // since it would leave no X text before it.
  size_t sep = line.find(',');
  if (sep == std::string::npos || sep < 1) sep = line.find('\t');
  if (sep == std::string::npos || sep < 1) sep = line.find(' ');
  if (sep == std::string::npos || sep < 1) return ShowError(kMsgBadLine, line), false;
  // Keeps only characters that can be part of a number, so blanks, a carriage return or a unit's
  // other letters around the value do no harm to the scan.
  auto filter = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E') out += c;
    return out;
  };
  const std::string xs = filter(line.substr(0, sep)), ys = filter(line.substr(sep + 1));
  if (xs.empty() || ys.empty()) return ShowError(kMsgBadLine, line), false;
  // The point table is bounded (the editor's 4,095 characters hold at most 1,024 lines); a line
  // beyond it is refused rather than written past its end.
  if (m_pointCount >= kMaxPoints) return ShowError(kMsgBadLine, line), false;
  double x = 0, y = 0;
  // Text that passes the filter but is no number, such as a lone "-", counts as 0 instead of
  // stopping the parse.
  if (!platform::ScanDouble(xs, x)) x = 0;
  if (!platform::ScanDouble(ys, y)) y = 0;
  m_x[m_pointCount] = static_cast<float>(x);
  m_y[m_pointCount] = static_cast<float>(y);
  ++m_pointCount;
  return true;
}

// Rebuilds the point table from the editor control and returns 1, or 0 at the first bad line. The
// count starts from 0 each time, so after a failure the table holds just the points before that
// line. "1,2\n3,4\n" gives two points: the third pass sees an empty rest and ends with success.
int CXYPlot::ParseEditorText() {
  std::string rest = GetText(IDC_EDITOR);
  if (rest.size() > 4095) rest.resize(4095);
  m_pointCount = 0;
  m_lineNo = 0;
  for (;;) {
    ++m_lineNo;
    const size_t lf = rest.find('\n');
    if (lf == std::string::npos) return ParseLine(rest) ? 1 : 0;
    const std::string line = rest.substr(0, lf);
    rest.erase(0, lf + 1);
    if (!ParseLine(line)) return 0;
  }
}

void CXYPlot::OnPlotButton(int which) {
  // Plain Plot with an empty editor skips the parse and uses the points already in the table, for
  // instance from a file whose editor text was empty. Overlay and parallel always parse, so with
  // an empty editor their count becomes 0 and the check below refuses them.
  if (which != 0 || !GetText(IDC_EDITOR).empty()) {
    if (!ParseEditorText()) return;
  }
  if (m_pointCount < 1) return ShowError(kMsgNoPresentData);
  // These flags carry the choice out of the dialog, and OnOK comes after them so that they are set
  // when it closes.
  m_plot = 1;
  if (which == 1) m_overlay = 1;
  if (which == 2) m_parallel = 1;
  OnOK();
}

void CXYPlot::OnReadFile() {
  platform::FileDialogSpec spec;
  spec.filters = {{"Data Files (*.xy) ", "*.xy"}};
  spec.fileMustExist = true;
  spec.initialDir = m_initialDir;
  if (!platform::host().OpenFileDialog(spec) || spec.chosen.empty()) return;
  const std::string path = spec.chosen.front();
  // ExtOf gives lower case, so "RUN.XY" passes as well.
  if (ExtOf(path) != "xy") return ShowError(kMsgNotXyFile);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    platform::MessageBox("Can not open file for read.", "Error", platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  // The whole file is small (at most the points and seven short texts); a larger one is not ours.
  std::vector<char> bytes;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The size is tested first, so the two bytes exist when they are read. They form the type word
  // with the low byte first: bytes 0x34 0x12 give 0x1234.
  if (bytes.size() < 2 ||
      (static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8)) != m_typeWord)
    return ShowError(kMsgNotXyFile);
  CDataFile f(kMaxPoints, CDataFile::Arrays::ForRead);
  if (!f.HasArrays() || !f.ReadXyMemory(bytes.data(), bytes.size())) return;
  m_version = static_cast<std::uint16_t>(f.m_version);
  // The count comes from the file, so it is limited to the table size before it decides how much
  // is copied into m_x and m_y.
  m_pointCount = std::clamp<std::int32_t>(f.m_pointCount, 0, kMaxPoints);
  std::copy(f.m_x, f.m_x + m_pointCount, m_x.begin());
  std::copy(f.m_y, f.m_y + m_pointCount, m_y.begin());
  // The fit flag goes into the field, not the check box (a Save writes it back as read).
  m_linearFit = f.m_xy.linearFit;
  // The reserved values are kept only so that OnSaveFile can write them back as they were read.
  m_reserved16 = f.m_xy.reserved16, m_reserved32 = f.m_xy.reserved32, m_reservedFloat = f.m_xy.reservedFloat;
  // The texts go straight into the controls. ParseEditorText and OnSaveFile read them from there
  // with GetText, so the next Plot or Save works on the file's texts without a data exchange.
  SetText(IDC_EDITOR, f.m_xy.editor);
  SetText(IDC_XTITLE, f.m_xTitle), SetText(IDC_XUNIT, f.m_xUnit);
  SetText(IDC_YTITLE, f.m_yTitle), SetText(IDC_YUNIT, f.m_yUnit);
  SetText(IDC_HEADER, f.m_header), SetText(IDC_NOTE, f.m_note);
}

void CXYPlot::OnSaveFile() {
  // Parsing again before saving makes the stored points agree with the editor text stored beside
  // them. A bad line or an empty table ends the save before a file name is asked for.
  if (!ParseEditorText()) return;
  if (m_pointCount < 1) return ShowError(kMsgNoData);
  platform::FileDialogSpec spec;
  spec.filters = {{"Data Files (*.xy) ", "*.xy"}};
  spec.initialDir = m_initialDir;
  if (!platform::host().SaveFileDialog(spec) || spec.chosen.empty()) return;
  std::string path = spec.chosen.front();
  const std::string ext = ExtOf(path);
  if (ext.empty()) {
    // The added extension makes a name other than the one chosen in the dialog, so a file already
    // there is refused and not overwritten.
    path += ".xy";
    if (platform::FileExists(path)) return ShowError(kMsgFileExists);
  } else if (ext != "xy") {
    return ShowError(kMsgNeedsXyExtension);
  }
  CDataFile f(kMaxPoints);
  if (!f.HasArrays()) return;
  // Always the present layout (version 100): a file read in an older layout is saved anew.
  f.m_typeWord = m_typeWord;
  f.m_pointCount = m_pointCount;
  std::copy(m_x.begin(), m_x.begin() + m_pointCount, f.m_x);
  std::copy(m_y.begin(), m_y.begin() + m_pointCount, f.m_y);
  // Cut by characters and not by bytes, so no UTF-8 sequence is split at the limit.
  f.m_xy.editor = FirstChars(GetText(IDC_EDITOR), 4095);
  f.m_xTitle = FirstChars(GetText(IDC_XTITLE), 255), f.m_xUnit = FirstChars(GetText(IDC_XUNIT), 255);
  f.m_yTitle = FirstChars(GetText(IDC_YTITLE), 255), f.m_yUnit = FirstChars(GetText(IDC_YUNIT), 255);
  f.m_header = FirstChars(GetText(IDC_HEADER), 255), f.m_note = FirstChars(GetText(IDC_NOTE), 255);
  f.m_xy.linearFit = static_cast<std::uint16_t>(m_linearFit != 0);
  f.m_xy.reserved16 = m_reserved16, f.m_xy.reserved32 = m_reserved32, f.m_xy.reservedFloat = m_reservedFloat;
  // Tells whether all seven texts can be held in the ANSI code page. The notice below appears only
  // when the file was written and at least one text could not; a failed write returns without it.
  bool survives = true;
  for (const std::string* t : {&f.m_xy.editor, &f.m_xTitle, &f.m_xUnit, &f.m_yTitle, &f.m_yUnit, &f.m_header, &f.m_note})
    survives = survives && platform::SurvivesAnsi(*t);
  if (!f.WriteXyFile(path) || survives) return;
  platform::MessageBox("Some characters of the texts cannot be kept in an X-Y file and were saved as \"?\".",
                       "XY Plot", platform::Buttons::Ok, platform::Icon::Information);
}

// ------------------------------------------------------------------ small dialogs

const platform::TableDialogDef& CIpV::Def() {
  using namespace platform;
  using D = CIpV;
  // Built on the first call and shared by all dialogs of this class. The rows name their fields by
  // pointer to member and not by address, so one table fits each instance. The window fields
  // accept -10 to 10 V.
  static const TableDialogDef d{
      160,
      "Peak Parameters Plot",
      {
          CheckRow(IDC_FIT, "&Linear Curve Fitting", Of(&D::m_linearFit)),
          GroupRow("Peak Potential Window"),
          FloatRow(IDC_FROM, "Ep F&rom (V) ......", Of(&D::m_from), -10, 10),
          FloatRow(IDC_TO, "Ep &To (V) .........", Of(&D::m_to), -10, 10),
          GroupRow("Type of Plot"),
          RadioRow(IDC_TYPE,
                   {"ip vs S&can Rate", "ip vs &Sqrt (Scan Rate)", "&Ep vs log (Scan Rate)",
                    "Le&vich Plot (i-sqrt(rpm)", "&Koutecky-Levich Plot"},
                   Of(&D::m_plotType)),
          CheckRow(IDC_TWO_E, "Use current at two Es", Of(&D::m_twoPotentials)),
          ButtonRow(IDC_FILES, "Select &Files"),
      }};
  return d;
}

CIpV::CIpV() : TableDialog(Def()) { On(IDC_FILES, [this] { OnSelectFiles(); }); }

// Only the first entry keeps its full path: "/d/a.bin" and "/d/b.bin" become "/d/a.bin|b.bin" with
// a count of 2. The other names rely on the directory of the first one. A cancelled dialog leaves
// the earlier list and count as they were.
void CIpV::OnSelectFiles() {
  platform::FileDialogSpec spec;
  spec.title = "Peak Parameter vs Scan Rate Plot";
  spec.filters = {{"Data Files (*.bin) ", "*.bin"}};
  spec.fileName = "*.bin";
  spec.initialDir = m_initialDir;
  spec.multiSelect = true;
  spec.fileMustExist = true;
  if (platform::host().OpenFileDialog(spec) && !spec.chosen.empty()) {
    m_fileList = spec.chosen.front();
    m_fileCount = 1;
    for (size_t i = 1; i < spec.chosen.size(); ++i, ++m_fileCount) m_fileList += "|" + NameOf(spec.chosen[i]);
  }
  SetFocus(IDC_FILES);
}

const platform::TableDialogDef& CSemilog::Def() {
  using namespace platform;
  using D = CSemilog;
  // From and To are limited one by one, and nothing here puts them in order.
  static const TableDialogDef d{236,
                                "Current-Potential Semilog Plot",
                                {
                                    CheckRow(450, "&Linear Curve Fitting", Of(&D::m_linearFit)),
                                    GroupRow("Potential Window"),
                                    FloatRow(349, "E &From (V) ........", Of(&D::m_from), -10, 10),
                                    FloatRow(350, "E &To (V) ...........", Of(&D::m_to), -10, 10),
                                }};
  return d;
}

CSemilog::CSemilog() : TableDialog(Def()) {}

const platform::TableDialogDef& CPolarR::Def() {
  using namespace platform;
  using D = CPolarR;
  // Ids 349 and 350 also appear in CSemilog's table. That is no clash, as each table describes a
  // dialog of its own.
  static const TableDialogDef d{360,
                                "Polarization Resistance Plot",
                                {
                                    GroupRow("Potential Window"),
                                    FloatRow(349, "E (V, i=0) ..........", Of(&D::m_zeroE), -10, 10),
                                    FloatRow(350, "Window (V) .......", Of(&D::m_window), -10, 10),
                                }};
  return d;
}

CPolarR::CPolarR() : TableDialog(Def()) {}

// ------------------------------------------------------------------ peak definition

namespace {
// Must stay in step with kTable in ThresholdOf, entry by entry: the selected position indexes
// both. Index 3 shows "1.e-004" and yields 1e-4 A.
const char* const kThresholdTexts[28] = {"1.e-003", "5.e-004", "2.e-004", "1.e-004", "5.e-005", "2.e-005", "1.e-005",
                                         "5.e-006", "2.e-006", "1.e-006", "5.e-007", "2.e-007", "1.e-007", "5.e-008",
                                         "2.e-008", "1.e-008", "5.e-009", "2.e-009", "1.e-009", "5.e-010", "2.e-010",
                                         "1.e-010", "5.e-011", "2.e-011", "1.e-011", "5.e-012", "2.e-012", "1.e-012"};

}  // namespace

// An index outside 0 to 27 gives 0, which is no entry of the table.
float PeakDefinition::ThresholdOf(int index) {
  static const float kTable[28] = {1e-3f, 5e-4f, 2e-4f, 1e-4f, 5e-5f, 2e-5f, 1e-5f, 5e-6f, 2e-6f, 1e-6f,
                                   5e-7f, 2e-7f, 1e-7f, 5e-8f, 2e-8f, 1e-8f, 5e-9f, 2e-9f, 1e-9f, 5e-10f,
                                   2e-10f, 1e-10f, 5e-11f, 2e-11f, 1e-11f, 5e-12f, 2e-12f, 1e-12f};
  return index >= 0 && index < 28 ? kTable[index] : 0.0f;
}

// Chooses the dialog in EditPeakDefinition: true leads to CPeakIt with its widths in seconds,
// false to CPeakGE with its potential range. kTechTpa counts as time based only while incrementE
// is exactly 0.
bool PeakDefinition::TimeBased() const {
  return technique == kTechIt || technique == kTechDpa || technique == kTechDdpa || technique == kTechIpad ||
         (technique == kTechTpa && incrementE == 0.0f);
}

// Returns 1 when the dialog was accepted and 0 on cancel. One exchange lambda serves both
// directions, true to fill the dialog and false to take its values back, so a field is listed once
// and cannot be missed in one direction. Cancel returns before the second exchange, so the kept
// values stay.
int PeakDefinition::EditPeakDefinition() {
  // Both dialogs edit the report options; each adds its own search fields.
  auto reports = [this](auto& dlg, KeptMove move) {
    move(reportPotential, dlg.m_reportPotential), move(reportHalfPeak, dlg.m_reportHalf);
    move(reportCurrent, dlg.m_reportCurrent), move(reportArea, dlg.m_reportArea);
  };
  if (!TimeBased()) {
    CPeakGE dlg;
    auto exchange = [&](KeptMove move) {
      reports(dlg, move);
      move(peakShape, dlg.m_peakShape), move(searchRange, dlg.m_searchRange);
    };
    exchange(KeptMove{true});
    if (dlg.DoModal() == platform::kIdCancel) return 0;
    exchange(KeptMove{false});
    return 1;
  }
  CPeakIt dlg;
  auto exchange = [&](KeptMove move) {
    reports(dlg, move);
    // searchRange has two uses: here it is the minimum half width in seconds, in the other dialog
    // the search range in volts.
    move(searchRange, dlg.m_minWidth), move(maxHalfWidth, dlg.m_maxWidth);
    move(thresholdIndex, dlg.m_thresholdIndex), move(polarity, dlg.m_polarity);
  };
  exchange(KeptMove{true});
  if (dlg.DoModal() == platform::kIdCancel) return 0;
  exchange(KeptMove{false});
  // The swap comes first, so the next line widens from the smaller value. Widths 5 and 2 become 2
  // and 5 and stay so; 5 and 5.2 leave a gap below 10 percent, so the maximum becomes 5.5.
  if (maxHalfWidth < searchRange) std::swap(maxHalfWidth, searchRange);
  if (searchRange * 1.1f > maxHalfWidth) maxHalfWidth = searchRange * 1.1f;
  // An index outside the table leaves the earlier threshold current in place.
  if (thresholdIndex >= 0 && thresholdIndex < 28) thresholdCurrent = ThresholdOf(thresholdIndex);
  return 1;
}

const platform::TableDialogDef& CPeakGE::Def() {
  using namespace platform;
  using D = CPeakGE;
  static const TableDialogDef d{
      221,
      "Peak Definition",
      {
          GroupRow("Peak Shape"),
          RadioRow(IDC_SHAPE, {"&Gaussian", "&Diffusive", "&Sigmoidal"}, Of(&D::m_peakShape)),
          GroupRow("Report Option"),
          CheckRow(IDC_POTENTIAL, "Peak or wave &potential", Of(&D::m_reportPotential)),
          CheckRow(IDC_HALF, "&Half peak potential", Of(&D::m_reportHalf)),
          CheckRow(IDC_CURRENT, "Peak or wave &current", Of(&D::m_reportCurrent)),
          CheckRow(IDC_AREA, "Peak &area", Of(&D::m_reportArea)),
          FloatRow(IDC_RANGE, "Peak or wave search potential &range (V) ....................",
                   Of(&D::m_searchRange), 0.01, 2.0),
      }};
  return d;
}

// The three radios must have consecutive ids starting at IDC_SHAPE, in the order Gaussian,
// diffusive, sigmoidal, as the offset itself becomes the shape.
CPeakGE::CPeakGE() : TableDialog(Def()) {
  // Each radio takes the shape at once.
  for (int i = 0; i < 3; ++i) On(IDC_SHAPE + i, [this, i] { m_peakShape = i; });
}

const platform::TableDialogDef& CPeakIt::Def() {
  using namespace platform;
  using D = CPeakIt;
  // The report fields are the ones EditPeakDefinition shares with CPeakGE under other captions:
  // the potential option reads as retention time, the half peak option as half peak width.
  static const TableDialogDef d{
      222,
      "Peak Definition",
      {
          GroupRow("Report Option"),
          CheckRow(IDC_POTENTIAL, "Retention Time", Of(&D::m_reportPotential)),
          CheckRow(IDC_CURRENT, "Peak &current", Of(&D::m_reportCurrent)),
          CheckRow(IDC_AREA, "Peak &area", Of(&D::m_reportArea)),
          CheckRow(IDC_HALF, "&Half peak width", Of(&D::m_reportHalf)),
          FloatRow(IDC_RANGE, "Minimum Half Peak Width (s) .......", Of(&D::m_minWidth), 0.001, 1000),
          FloatRow(IDC_MAXWIDTH, "Maximum Half Peak Width (s) ......", Of(&D::m_maxWidth), 0.001, 1000),
          ComboRow(IDC_THRESHOLD, "Peak Current Threshold (A) ........",
                   std::vector<std::string>(std::begin(kThresholdTexts), std::end(kThresholdTexts)),
                   Of(&D::m_thresholdIndex)),
          ComboRow(IDC_POLARITY, "Peak Current Polarity .......................", {"Reduction", "Oxidation"},
                   Of(&D::m_polarity)),
      }};
  return d;
}

CPeakIt::CPeakIt() : TableDialog(Def()) {
  // A new entry is taken at once.
  On(IDC_THRESHOLD, [this] { m_thresholdIndex = GetSel(IDC_THRESHOLD); }, Notify::SelChange);
  // The stored value is the position in the list, so the order of the two texts in Def is part of
  // its meaning.
  On(IDC_POLARITY, [this] { m_polarity = GetSel(IDC_POLARITY); }, Notify::SelChange);
}
