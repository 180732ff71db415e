/*
 * Builds the dialogs that edit how a graph looks: curve and grid colours, axis options, inserted
 * text and the fonts of its text items. For each dialog a template function lists the controls,
 * and the constructor attaches handlers that write the user's picks straight into members. Those
 * members need their values before OnInitDialog, which fills the lists and shows what the members
 * hold. List choices are kept as positions, zero-based or one-based depending on the member. The
 * inserted text and font dialogs also trade values with the global font settings, through separate
 * load and store steps around the dialog.
 */
#include "graph/plotdialogs.h"

#include "graph/graphdraw.h"
#include "platform/text.h"
#include "platform/ui.h"

using platform::Color;
using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::Format;
using platform::Rgb;

namespace {



// A swatch is a static control that shows its colour.
std::string SwatchText(Color c) { return Format("#%02X%02X%02X", platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)); }

// Empties the list before adding, so filling it a second time does not double the entries. This
// also discards the old content that a selection referred to, so callers set the selection
// afterwards.
void Fill(platform::Dialog& d, int id, const std::vector<std::string>& items) {
  d.ResetContent(id);
  for (const auto& i : items) d.AddString(id, i);
}

// Both ends are included. Numbers(1, 32) puts "1" at position 0 and "32" at position 31, which is
// why the handlers add 1 to a position and the SetSel calls subtract 1.
std::vector<std::string> Numbers(int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(Format("%d", i));
  return v;
}

// The position in this list is the value kept in m_nLegend, so reordering or inserting entries
// changes the meaning of stored settings. The 15 entries match the clamp to 0..14 in
// CColor::OnInitDialog.
const std::vector<std::string> kLegends = {"Solid Line",     "Point",          "Frame Circle",   "Solid Circle",
                                           "Frame Square",   "Solid Square",   "Frame Diamond",  "Solid Diamond",
                                           "Frame Triangle", "Solid Triangle", "Frame Star",     "Solid Star",
                                           "Normal Cross",   "Diagonal Cross", "Asterisk"};
// m_nInterval keeps the one-based position here, not the interval itself: a stored 5 means the
// fifth entry, "8". The 17 entries match the clamp to 1..17.
const std::vector<std::string> kIntervals = {"1",  "2",  "4",   "5",   "8",   "10",  "16",  "20", "32",
                                             "50", "64", "100", "128", "200", "256", "500", "512"};
// Used by both the colour and the axis dialog, with the zero-based position as the stored value. A
// change in the order affects both.
const std::vector<std::string> kGridStyles = {"Point",        "Dotted Line",     "Dashed Line",
                                              "DashDot Line", "DashDotDot Line", "Solid Line"};
const std::vector<std::string> kColorBars = {"Multi-color", "Two Color",  "Mono-Grey",
                                             "Mono-Red",    "Mono-Green", "Mono-Blue"};
// Position 0 stands for 90 degrees and position 1 for 270; the rotation members and
// g_yTitleRotation hold the position, not the angle.
const std::vector<std::string> kRotations = {" 90 degree", "270 degree"};

// Sets only these four fields; the others, such as italic and underline, keep what a newly built
// LogFont gives them. A default therefore replaces the whole font and does not merge with the one
// before.
LogFont DefaultFont(int height, int weight, int pitch, const char* face) {
  LogFont f;
  f.height = height;
  f.weight = weight;
  f.pitchAndFamily = static_cast<std::uint8_t>(pitch);
  f.faceName = face;
  return f;
}

}  // namespace

// Sorts the numeric weight into three bands, with each limit belonging to the heavier one: 400
// gives "Regular", 500 gives "Demibold" and 700 gives "Bold". Underline and strikeout do not
// appear in the text.
std::string FontStyleText(int weight, bool italic) {
  if (weight < 500) return italic ? "Italic" : "Regular";
  if (weight < 700) return italic ? "Demibold Italic" : "Demibold";
  return italic ? "Bold Italic" : "Bold";
}

int FontPointSize(const LogFont& lf) { return platform::FontPointsOfHeight(lf.height); }

// Runs the platform font dialog on a copy of the font. If the user cancels, it returns false
// before any of the three reference arguments is written, so callers can pass their members
// directly. On success pointSize is worked out from the new height, which is why that step comes
// last. The escapement is passed in but not read back, and pitchAndFamily takes no part, so both
// keep their earlier values.
bool ChooseFont(LogFont& lf, Color& color, int& pointSize) {
  platform::FontSpec spec;
  spec.face = lf.faceName;
  spec.height = lf.height;
  spec.weight = lf.weight;
  spec.italic = lf.italic != 0;
  spec.underline = lf.underline != 0;
  spec.strikeOut = lf.strikeOut != 0;
  spec.escapement = lf.escapement;
  spec.color = color;
  if (!platform::host().FontDialog(spec)) return false;
  // Keeps at most 31 characters, the longest face name a Windows LOGFONT can hold beside its
  // terminator.
  lf.faceName = spec.face.substr(0, 31);
  lf.height = spec.height;
  lf.weight = spec.weight;
  lf.italic = spec.italic;
  lf.underline = spec.underline;
  lf.strikeOut = spec.strikeOut;
  color = spec.color;
  pointSize = FontPointSize(lf);
  return true;
}

// ---------------------------------------------------------------- Color Selection

namespace {
// The control ids of one curve's line in the dialog. The template, the handlers and the code that
// shows values all go through this table.
struct CurveRow {
  int swatch, change, legend, size, interval;
};
// Indexed by curve number, 0 to 9. The ids follow no formula, so they have to be looked up here:
// curve 1 uses 199, 201, 221, 233 and 241, for example.
const CurveRow kRows[10] = {{198, 200, 202, 203, 206}, {199, 201, 221, 233, 241}, {204, 213, 222, 231, 254},
                            {205, 214, 223, 232, 255}, {242, 215, 224, 234, 256}, {243, 216, 225, 235, 257},
                            {244, 217, 226, 236, 258}, {245, 218, 228, 237, 259}, {246, 219, 229, 238, 260},
                            {247, 220, 230, 239, 261}};
// Ids of the controls that belong to no curve. Some lie in gaps between the numbers in kRows, such
// as 207 and 240, so a new id must be checked against both places.
enum { kGridSwatch = 250, kGridChange = 251, kGridList = 262, kBkSwatch = 248, kBkChange = 249, kAxisSwatch = 252,
       kAxisChange = 253, kThickList = 240, kBarList = 263, kDefault = 207, kMonochrome = 1193 };

// Label ids run from 1100 + i for the curves, which ends at 1109, right below the fixed labels
// that start at 1110. An eleventh curve would need another range as well as another row in kRows.
DialogTemplate ColorTemplate() {
  DialogTemplate t;
  t.id = 142;
  t.caption = "Color Selection";
  auto& v = t.controls;
  const char* heads[4] = {"Color", "Legend", "Size", "Interval"};
  for (int i = 0; i < 4; ++i) v.push_back(platform::Ctl(1120 + i, ControlKind::Static, heads[i]));
  for (int i = 0; i < 10; ++i) {
    v.push_back(platform::Ctl(1100 + i, ControlKind::Static, Format("Curve %d:", i)));
    v.push_back(platform::Swatch(kRows[i].swatch));
    v.push_back(platform::Ctl(kRows[i].change, ControlKind::Button, "Change"));
    v.push_back(platform::Ctl(kRows[i].legend, ControlKind::Combo));
    v.push_back(platform::Ctl(kRows[i].size, ControlKind::Combo));
    v.push_back(platform::Ctl(kRows[i].interval, ControlKind::Combo));
  }
  v.push_back(platform::Ctl(1110, ControlKind::Static, "Grid:"));
  v.push_back(platform::Swatch(kGridSwatch));
  v.push_back(platform::Ctl(kGridChange, ControlKind::Button, "Change"));
  v.push_back(platform::Ctl(kGridList, ControlKind::Combo));
  v.push_back(platform::Ctl(1111, ControlKind::Static, "Bkgnd:"));
  v.push_back(platform::Swatch(kBkSwatch));
  v.push_back(platform::Ctl(kBkChange, ControlKind::Button, "Change"));
  v.push_back(platform::Ctl(1112, ControlKind::Static, "X Y Axis:"));
  v.push_back(platform::Swatch(kAxisSwatch));
  v.push_back(platform::Ctl(kAxisChange, ControlKind::Button, "Change"));
  v.push_back(platform::Ctl(1113, ControlKind::Static, "Thickness"));
  v.push_back(platform::Ctl(kThickList, ControlKind::Combo));
  v.push_back(platform::Ctl(1114, ControlKind::Static, "Color Bar:"));
  v.push_back(platform::Ctl(kBarList, ControlKind::Combo));
  platform::AddOkCancel(v);
  v.push_back(platform::Ctl(kDefault, ControlKind::Button, "&Default"));
  v.push_back(platform::Ctl(kMonochrome, ControlKind::Button, "&Monochrome"));
  return t;
}
}  // namespace

// The handlers change the members at once, not when the dialog is accepted, so the members already
// hold the edits while the dialog is still open.
CColor::CColor() : platform::Dialog(ColorTemplate()) {
  using N = Notify;
  for (int i = 0; i < 10; ++i) {
    // The row number is captured by value because the handler runs long after this loop has ended.
    On(kRows[i].change, [this, i] {
      if (ChooseColor(m_crCurve[i])) {}
      PaintSwatches();
    });
    // The legend is stored as the zero-based position, while size and interval are stored
    // one-based. SelectLists does the reverse, and the two must stay in step.
    On(kRows[i].legend, [this, i] { m_nLegend[i] = GetSel(kRows[i].legend); }, N::SelChange);
    On(kRows[i].size, [this, i] { m_nSize[i] = GetSel(kRows[i].size) + 1; }, N::SelChange);
    On(kRows[i].interval, [this, i] { m_nInterval[i] = GetSel(kRows[i].interval) + 1; }, N::SelChange);
  }
  On(kBkChange, [this] { ChooseColor(m_crBkgnd); PaintSwatches(); });
  On(kGridChange, [this] { ChooseColor(m_crGrid); PaintSwatches(); });
  On(kAxisChange, [this] { ChooseColor(m_crAxis); PaintSwatches(); });
  On(kGridList, [this] { m_nGridLine = GetSel(kGridList); }, N::SelChange);
  On(kThickList, [this] { m_nAxisThickness = GetSel(kThickList) + 1; }, N::SelChange);
  On(kBarList, [this] { m_nColorBar = GetSel(kBarList); }, N::SelChange);
  On(kDefault, [this] { OnDefault(); });
  On(kMonochrome, [this] { OnMonochrome(); });
}

// Lets the user edit a copy in m_crEdit and writes it back only on acceptance, so a cancelled
// dialog leaves the colour as it was. The handlers can therefore ignore the result and repaint in
// either case.
bool CColor::ChooseColor(Color& c) {
  m_crEdit = c;
  if (!platform::host().ColorDialog(m_crEdit)) return false;
  c = m_crEdit;
  return true;
}

// Shows the stored choices in the lists, undoing the one-based offset: a size of 1 selects
// position 0. The lists must be filled before this runs.
void CColor::SelectLists() {
  for (int i = 0; i < 10; ++i) {
    SetSel(kRows[i].legend, m_nLegend[i]);
    SetSel(kRows[i].size, m_nSize[i] - 1);
    SetSel(kRows[i].interval, m_nInterval[i] - 1);
  }
  SetSel(kGridList, m_nGridLine);
  SetSel(kBarList, m_nColorBar);
  SetSel(kThickList, m_nAxisThickness - 1);
}

bool CColor::OnInitDialog() {
  // Values from a damaged settings file are held to their lists.
  for (int i = 0; i < 10; ++i) {
    // The upper limits follow from the lists: 14 is the last legend position, while 32 and 17 are
    // entry counts because those values start at 1. An interval of 40 becomes 17 and selects
    // position 16, "512"; an interval of 0 becomes 1 and selects "1".
    m_nLegend[i] = std::clamp(m_nLegend[i], 0, 14);
    m_nSize[i] = std::clamp(m_nSize[i], 1, 32);
    m_nInterval[i] = std::clamp(m_nInterval[i], 1, 17);
  }
  m_nGridLine = std::clamp(m_nGridLine, 0, 5);
  m_nColorBar = std::clamp(m_nColorBar, 0, 5);
  m_nAxisThickness = std::clamp(m_nAxisThickness, 1, 10);
  for (int i = 0; i < 10; ++i) {
    Fill(*this, kRows[i].legend, kLegends);
    Fill(*this, kRows[i].size, Numbers(1, 32));
    Fill(*this, kRows[i].interval, kIntervals);
  }
  Fill(*this, kGridList, kGridStyles);
  Fill(*this, kBarList, kColorBars);
  Fill(*this, kThickList, Numbers(1, 10));
  // Comes after the clamps and the fills, since it needs values within range and lists that
  // already have their entries.
  SelectLists();
  PaintSwatches();
  m_bSwatchesPainted = 1;
  return true;
}

// Writes every swatch again, even after a single change, so one method serves all the colour
// handlers, the defaults and the opening of the dialog.
void CColor::PaintSwatches() {
  for (int i = 0; i < 10; ++i) SetText(kRows[i].swatch, SwatchText(m_crCurve[i]));
  SetText(kBkSwatch, SwatchText(m_crBkgnd));
  SetText(kGridSwatch, SwatchText(m_crGrid));
  SetText(kAxisSwatch, SwatchText(m_crAxis));
}

// Resets the members and then shows them, which takes both PaintSwatches for the colours and
// SelectLists for the lists. Size and interval go to 1, their first entry, and legend to 0, also
// its first. The colour bar choice is not among the defaults and keeps its value.
void CColor::OnDefault() {
  const Color curves[10] = {Rgb(255, 0, 0),   Rgb(0, 0, 255),   Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(0, 0, 128),
                            Rgb(0, 255, 0),   Rgb(128, 128, 0), Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(0, 192, 192)};
  for (int i = 0; i < 10; ++i) {
    m_crCurve[i] = curves[i];
    m_nLegend[i] = 0;
    m_nSize[i] = 1;
    m_nInterval[i] = 1;
  }
  m_crBkgnd = Rgb(255, 255, 255);
  m_crGrid = Rgb(64, 128, 0);
  m_crAxis = Rgb(0, 0, 128);
  m_nGridLine = 0;
  m_nAxisThickness = 1;
  PaintSwatches();
  SelectLists();
}

// Makes the background white and the grid, the axes and all curves black (colour value 0).
// Legends, sizes and the other list choices stay as they are, so the lists need no update.
void CColor::OnMonochrome() {
  m_crBkgnd = Rgb(255, 255, 255);
  m_crGrid = m_crAxis = 0;
  for (auto& c : m_crCurve) c = 0;
  PaintSwatches();
}

// ---------------------------------------------------------------- Axis Options

namespace {
DialogTemplate AxisTemplate() {
  DialogTemplate t;
  t.id = 1035;
  t.caption = "Axis Options";
  auto& v = t.controls;
  v.push_back(platform::Ctl(COptionX::kIdCurrentDensity, ControlKind::Check, "C&urrent Density"));
  v.push_back(platform::Ctl(COptionX::kIdEvsRef, ControlKind::Check, "E &vs Reference Electrode"));
  v.push_back(platform::Ctl(1200, ControlKind::Static, "Ref. Ele&ctrode:"));
  // The limits 32, 60 and 10 given to the edit controls here appear again in
  // COptionX::DoDataExchange; change both places together.
  v.push_back(platform::Ctl(COptionX::kIdRefElectrode, ControlKind::Edit, {}, 32));
  v.push_back(platform::Ctl(COptionX::kIdFreeze, ControlKind::Check, "&Freeze:"));
  v.push_back(platform::Ctl(COptionX::kIdFrom, ControlKind::Edit));
  v.push_back(platform::Ctl(1201, ControlKind::Static, "T&o:"));
  v.push_back(platform::Ctl(COptionX::kIdTo, ControlKind::Edit));
  v.push_back(platform::Ctl(1202, ControlKind::Group, "Grid and Inv"));
  v.push_back(platform::Ctl(COptionX::kIdGrid, ControlKind::Check, "&Grid"));
  v.push_back(platform::Ctl(COptionX::kIdInvert, ControlKind::Check, "&Invert"));
  v.push_back(platform::Ctl(COptionX::kIdTitle, ControlKind::Check, "&Title:"));
  v.push_back(platform::Ctl(COptionX::kIdTitleText, ControlKind::Edit, {}, 60));
  v.push_back(platform::Ctl(1203, ControlKind::Static, "Unit:"));
  v.push_back(platform::Ctl(COptionX::kIdUnit, ControlKind::Edit, {}, 10));
  v.push_back(platform::Ctl(1204, ControlKind::Group, "Axis Label Expression"));
  // Only this first radio button is named in DoDataExchange, where m_nNotation stands for the
  // choice between the two. Keep the second button directly after it.
  v.push_back(platform::Ctl(COptionX::kIdScientific, ControlKind::Radio, "Scientific", 0, true));
  v.push_back(platform::Ctl(202, ControlKind::Radio, "Engineering"));
  v.push_back(platform::Ctl(1205, ControlKind::Static, "Long Divisions:"));
  v.push_back(platform::Ctl(COptionX::kIdLongDivisions, ControlKind::Combo));
  v.push_back(platform::Ctl(1206, ControlKind::Static, "Short Ticks:"));
  v.push_back(platform::Ctl(COptionX::kIdShortTicks, ControlKind::Combo));
  v.push_back(platform::Ctl(1207, ControlKind::Static, "Electr&ode Area:"));
  v.push_back(platform::Ctl(COptionX::kIdArea, ControlKind::Edit));
  v.push_back(platform::Ctl(1208, ControlKind::Static, "Grid:"));
  v.push_back(platform::Swatch(COptionX::kIdGridSwatch));
  v.push_back(platform::Ctl(COptionX::kIdGridColor, ControlKind::Button, "Change"));
  v.push_back(platform::Ctl(COptionX::kIdGridStyle, ControlKind::Combo));
  v.push_back(platform::Ctl(1209, ControlKind::Static, "X Y Axis:"));
  v.push_back(platform::Swatch(COptionX::kIdAxisSwatch));
  v.push_back(platform::Ctl(COptionX::kIdAxisColor, ControlKind::Button, "Change"));
  v.push_back(platform::Ctl(COptionX::kIdAxisThickness, ControlKind::Combo));
  v.push_back(platform::Ctl(1210, ControlKind::Static, "Axis Label:"));
  v.push_back(platform::Ctl(COptionX::kIdLabelFace, ControlKind::Edit));
  v.push_back(platform::Ctl(COptionX::kIdLabelStyle, ControlKind::Edit));
  v.push_back(platform::Ctl(COptionX::kIdLabelSize, ControlKind::Edit));
  v.push_back(platform::Swatch(COptionX::kIdLabelSwatch));
  v.push_back(platform::Ctl(COptionX::kIdLabelFont, ControlKind::Button, "Change"));
  v.push_back(platform::Ctl(1211, ControlKind::Static, "Axis Title:"));
  v.push_back(platform::Ctl(COptionX::kIdTitleFace, ControlKind::Edit));
  v.push_back(platform::Ctl(COptionX::kIdTitleStyle, ControlKind::Edit));
  v.push_back(platform::Ctl(COptionX::kIdTitleSize, ControlKind::Edit));
  v.push_back(platform::Swatch(COptionX::kIdTitleSwatch));
  v.push_back(platform::Ctl(COptionX::kIdTitleFont, ControlKind::Button, "Change"));
  v.push_back(platform::Ctl(1212, ControlKind::Static, "Y axis Title Rotation on Printer"));
  v.push_back(platform::Ctl(COptionX::kIdTitleRotation, ControlKind::Combo));
  platform::AddOkCancel(v);
  return t;
}
}  // namespace

// Values reach the members by two routes. Checks, typed fields, notation, divisions and ticks go
// through DoDataExchange, while colours, fonts, grid style, axis thickness and title rotation are
// stored by the handlers set up here. A new control needs one of the two.
COptionX::COptionX() : platform::Dialog(AxisTemplate()) {
  using N = Notify;
  // The colour dialog works on m_crEdit, so m_crGrid changes only if the user accepts.
  On(kIdGridColor, [this] {
    m_crEdit = m_crGrid;
    if (platform::host().ColorDialog(m_crEdit)) m_crGrid = m_crEdit;
    PaintSwatches();
  });
  On(kIdAxisColor, [this] {
    m_crEdit = m_crAxis;
    if (platform::host().ColorDialog(m_crEdit)) m_crAxis = m_crEdit;
    PaintSwatches();
  });
  On(kIdLabelFont, [this] { OnFontChange(false); });
  On(kIdTitleFont, [this] { OnFontChange(true); });
  On(
      kIdGridStyle, [this] { m_nGridLineStyle = GetSel(kIdGridStyle); }, N::SelChange);
  On(
      kIdAxisThickness, [this] { m_nAxisThickness = GetSel(kIdAxisThickness) + 1; }, N::SelChange);
  On(
      kIdTitleRotation, [this] { m_nYTitleRotation = GetSel(kIdTitleRotation); }, N::SelChange);
  // These fields only display the chosen font. They are disabled so that face, style and size
  // change together through the font dialog.
  for (int id : {kIdLabelFace, kIdLabelStyle, kIdLabelSize, kIdTitleFace, kIdTitleStyle, kIdTitleSize})
    Enable(id, false);
}

void COptionX::DoDataExchange(platform::DataExchange& dx) {
  using platform::DDX_Check;
  using platform::DDX_Text;
  DDX_Check(dx, kIdCurrentDensity, m_bCurrentDensity);
  DDX_Check(dx, kIdEvsRef, m_bEvsRef);
  DDX_Check(dx, kIdFreeze, m_bFreeze);
  DDX_Check(dx, kIdGrid, m_bGrid);
  DDX_Check(dx, kIdInvert, m_bInvert);
  DDX_Check(dx, kIdTitle, m_bTitle);
  DDX_Text(dx, kIdRefElectrode, m_strRefElectrode, 32);
  DDX_Text(dx, kIdTo, m_fTo);
  DDX_Text(dx, kIdFrom, m_fFrom);
  DDX_Text(dx, kIdTitleText, m_strTitle, 60);
  DDX_Text(dx, kIdUnit, m_strUnit, 10);
  platform::DDX_Radio(dx, kIdScientific, m_nNotation);
  platform::DDX_CBIndex(dx, kIdLongDivisions, m_nLongDivisions);
  platform::DDX_CBIndex(dx, kIdShortTicks, m_nShortTicks);
  DDX_Text(dx, kIdArea, m_fArea);
}

// Derives the shown texts from the two fonts and their point sizes. The size comes from the
// separate size member, not from the font height, so whoever changes a font must update both
// first.
void COptionX::FillFontTexts() {
  m_strLabelFace = m_lfLabel.faceName;
  m_strLabelStyle = FontStyleText(m_lfLabel.weight, m_lfLabel.italic != 0);
  m_strLabelSize = Format("%d", m_nLabelSize);
  SetText(kIdLabelFace, m_strLabelFace);
  SetText(kIdLabelStyle, m_strLabelStyle);
  SetText(kIdLabelSize, m_strLabelSize);
  m_strTitleFace = m_lfTitle.faceName;
  m_strTitleStyle = FontStyleText(m_lfTitle.weight, m_lfTitle.italic != 0);
  m_strTitleSize = Format("%d", m_nTitleSize);
  SetText(kIdTitleFace, m_strTitleFace);
  SetText(kIdTitleStyle, m_strTitleStyle);
  SetText(kIdTitleSize, m_strTitleSize);
}

bool COptionX::OnInitDialog() {
  FillFontTexts();
  // With "Auto" at position 0, the position equals the number of divisions: 5 selects "5", and 0
  // leaves the choice automatic. For this reason these two lists need no offset, unlike the axis
  // thickness.
  std::vector<std::string> divisions = {"Auto"};
  for (const auto& s : Numbers(1, 20)) divisions.push_back(s);
  Fill(*this, kIdLongDivisions, divisions);
  Fill(*this, kIdShortTicks, divisions);
  Fill(*this, kIdAxisThickness, Numbers(1, 10));
  Fill(*this, kIdGridStyle, kGridStyles);
  Fill(*this, kIdTitleRotation, kRotations);
  // The exchange covers these two lists as well, but Fill has just emptied and rebuilt them, so
  // the selection is set again here.
  SetSel(kIdLongDivisions, m_nLongDivisions);
  SetSel(kIdShortTicks, m_nShortTicks);
  SetSel(kIdAxisThickness, m_nAxisThickness - 1);
  SetSel(kIdGridStyle, m_nGridLineStyle);
  SetSel(kIdTitleRotation, m_nYTitleRotation);
  PaintSwatches();
  m_bSwatchesPainted = 1;
  return true;
}

// Picks the title or the label set by reference, so ChooseFont writes straight into the right
// members. After a cancel nothing has changed, and the repaint shows the same colours.
void COptionX::OnFontChange(bool title) {
  LogFont& lf = title ? m_lfTitle : m_lfLabel;
  Color& c = title ? m_crTitle : m_crLabel;
  int& size = title ? m_nTitleSize : m_nLabelSize;
  if (ChooseFont(lf, c, size)) FillFontTexts();
  PaintSwatches();
}

void COptionX::PaintSwatches() {
  SetText(kIdLabelSwatch, SwatchText(m_crLabel));
  SetText(kIdTitleSwatch, SwatchText(m_crTitle));
  SetText(kIdGridSwatch, SwatchText(m_crGrid));
  SetText(kIdAxisSwatch, SwatchText(m_crAxis));
}

// ---------------------------------------------------------------- Insert Text

namespace {
DialogTemplate InsertTextTemplate() {
  DialogTemplate t;
  t.id = 501;
  t.caption = "Insert Text";
  auto& v = t.controls;
  v.push_back(platform::Ctl(1300, ControlKind::Static, "&Text:"));
  // The limit of 100 characters is repeated in CInstext::DoDataExchange.
  v.push_back(platform::Ctl(CInstext::kIdText, ControlKind::Edit, {}, 100));
  v.push_back(platform::Ctl(1301, ControlKind::Static, "&X:"));
  v.push_back(platform::Ctl(CInstext::kIdX, ControlKind::Edit));
  v.push_back(platform::Ctl(1302, ControlKind::Static, "&Y:"));
  v.push_back(platform::Ctl(CInstext::kIdY, ControlKind::Edit));
  v.push_back(platform::Ctl(1303, ControlKind::Static, "&Rotation:"));
  v.push_back(platform::Ctl(CInstext::kIdRotation, ControlKind::Edit));
  v.push_back(platform::Ctl(CInstext::kIdDisplayEnabled, ControlKind::Check, "Text Display Enabled"));
  v.push_back(platform::Ctl(1304, ControlKind::Static, "Font"));
  v.push_back(platform::Ctl(CInstext::kIdFace, ControlKind::Edit));
  v.push_back(platform::Ctl(1305, ControlKind::Static, "Style"));
  v.push_back(platform::Ctl(CInstext::kIdStyle, ControlKind::Edit));
  v.push_back(platform::Ctl(1306, ControlKind::Static, "Size"));
  v.push_back(platform::Ctl(CInstext::kIdSize, ControlKind::Edit));
  v.push_back(platform::Swatch(CInstext::kIdSwatch));
  v.push_back(platform::Ctl(CInstext::kIdErase, ControlKind::Button, "&Erase"));
  v.push_back(platform::Ctl(CInstext::kIdChangeFont, ControlKind::Button, "&Change"));
  platform::AddOkCancel(v);
  v.push_back(platform::Ctl(CInstext::kIdDefault, ControlKind::Button, "&Default"));
  v.push_back(platform::Ctl(CInstext::kIdMonochrome, ControlKind::Button, "&Monochrome"));
  return t;
}
}  // namespace

CInstext::CInstext() : platform::Dialog(InsertTextTemplate()) {
  for (int id : {kIdFace, kIdStyle, kIdSize}) Enable(id, false);
  On(kIdChangeFont, [this] {
    // ChooseFont gets a local size, and m_nSize takes it over only when the dialog was accepted.
    int size = m_nSize;
    if (ChooseFont(m_lf, m_crText, size)) {
      m_nSize = size;
      UpdateFontTexts();
    }
    PaintSwatch();
  });
  // Clears the member and then uses UpdateData(false) to copy members to the controls. If the
  // dialog was opened on an existing text, passing the empty text to CInsertedTexts::Apply removes
  // that entry.
  On(kIdErase, [this] {
    m_strText.clear();
    UpdateData(false);
  });
  On(kIdDefault, [this] {
    m_lf = DefaultFont(-10, 400, 0x22, "Arial Narrow");
    m_nSize = 6;
    m_crText = Rgb(128, 0, 128);
    UpdateFontTexts();
    PaintSwatch();
  });
  // Changes the colour only; face, style and size keep their values.
  On(kIdMonochrome, [this] {
    m_crText = 0;
    UpdateFontTexts();
    PaintSwatch();
  });
}

void CInstext::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, kIdText, m_strText, 100);
  platform::DDX_Text(dx, kIdY, m_fY);
  platform::DDX_Text(dx, kIdX, m_fX);
  platform::DDX_Text(dx, kIdRotation, m_nRotation);
  // Has to follow the transfer of the same field, because it checks the value that was just read.
  // Both 0 and 360 are accepted.
  platform::DDV_MinMaxInt(dx, kIdRotation, m_nRotation, 0, 360);
  platform::DDX_Check(dx, kIdDisplayEnabled, m_bDisplayEnabled);
}

void CInstext::UpdateFontTexts() {
  m_strFace = m_lf.faceName;
  m_strStyle = FontStyleText(m_lf.weight, m_lf.italic != 0);
  m_strSize = Format("%d", m_nSize);
  SetText(kIdFace, m_strFace);
  SetText(kIdStyle, m_strStyle);
  SetText(kIdSize, m_strSize);
}

bool CInstext::OnInitDialog() {
  UpdateFontTexts();
  PaintSwatch();
  m_bSwatchPainted = 1;
  return true;
}

void CInstext::PaintSwatch() { SetText(kIdSwatch, SwatchText(m_crText)); }

// Prepares the dialog for editing entry hit or, if hit is negative or past the last entry, for a
// new empty text at the clicked position. The count is limited to kCapacity for this test, so an
// oversized count cannot lead to a read beyond the array.
void CInsertedTexts::LoadDialog(CInstext& dlg, int hit, float clickX, float clickY) const {
  if (hit >= 0 && hit < std::min<int>(m_nCount, kCapacity)) {
    const InsertedText& e = m_entries[hit];
    dlg.m_fX = e.x;
    dlg.m_fY = e.y;
    dlg.m_strText = e.text;
    dlg.m_nRotation = e.rotation;
  } else {
    dlg.m_fX = clickX;
    dlg.m_fY = clickY;
    dlg.m_strText.clear();
    dlg.m_nRotation = 0;
  }
  // Font, colour, size and the display switch are shared by all inserted texts, not kept per
  // entry, so they come from the global settings in both cases.
  dlg.m_lf = g_graphFonts[kFontInsertText].font;
  dlg.m_crText = g_graphFonts[kFontInsertText].color;
  dlg.m_nSize = g_fontSizeInsertText;
  dlg.m_bDisplayEnabled = g_textDisplayEnabled;
}

// Takes the dialog's values into the store: a valid hit updates that entry, or removes it if the
// text is empty, and any other hit adds a new entry unless the text is empty. Call it with the
// same hit that was given to LoadDialog.
bool CInsertedTexts::Apply(const CInstext& dlg, int hit, int plotKind) {
  bool changed = false;
  // Brings the count into range before it is used as a limit and as an index below.
  m_nCount = std::clamp<std::int32_t>(m_nCount, 0, kCapacity);
  const bool haveHit = hit >= 0 && hit < m_nCount;
  if (haveHit) {
    InsertedText& e = m_entries[hit];
    // Fields are compared before they are assigned, so accepting the dialog without edits does not
    // count as a change to the entry.
    if (e.x != dlg.m_fX) { e.x = dlg.m_fX; changed = true; }
    if (e.y != dlg.m_fY) { e.y = dlg.m_fY; changed = true; }
    if (e.text != dlg.m_strText) { e.text = dlg.m_strText; changed = true; }
    if (e.rotation != dlg.m_nRotation) { e.rotation = dlg.m_nRotation; changed = true; }
  } else if (!dlg.m_strText.empty()) {
    // With a full store the new text is dropped, but the shared settings further down are still
    // taken over.
    if (m_nCount >= kCapacity) {
      platform::Beep();  // the store is full: the text is not added
    } else {
      // Only a new entry receives plotKind; editing an existing one leaves its kind alone.
      m_entries[m_nCount] = InsertedText{plotKind, dlg.m_nRotation, dlg.m_fX, dlg.m_fY, dlg.m_strText};
      ++m_nCount;
      changed = true;
    }
  }
  g_graphFonts[kFontInsertText].font = dlg.m_lf;
  if (g_graphFonts[kFontInsertText].color != dlg.m_crText) { g_graphFonts[kFontInsertText].color = dlg.m_crText; changed = true; }
  if (g_fontSizeInsertText != dlg.m_nSize) { g_fontSizeInsertText = dlg.m_nSize; changed = true; }
  if (g_textDisplayEnabled != dlg.m_bDisplayEnabled) { g_textDisplayEnabled = dlg.m_bDisplayEnabled; changed = true; }
  if (haveHit && dlg.m_strText.empty()) {
    // Closes the gap by moving later entries down one place, then blanks the freed last slot. With
    // four entries and hit 1, entries 2 and 3 move to 1 and 2, slot 3 is cleared and the count
    // becomes 3. Positions after the removed entry are no longer valid for callers that kept them.
    for (int i = hit; i + 1 < m_nCount; ++i) m_entries[i] = m_entries[i + 1];
    m_entries[m_nCount - 1] = InsertedText{};
    --m_nCount;
    changed = true;
  }
  return changed;
}

// ---------------------------------------------------------------- Font Selection

namespace {
// Ties one line of the dialog to its control ids and its settings. Colour and face have separate
// record numbers because a text item may take them from different entries of g_graphFonts.
struct FontRow {
  const char* caption;
  int face, style, size, swatch, change;
  int colorRecord, fontRecord;
};
// The row order is shared with FontSizeSetting and with the defaults in CFontDlg::OnDefault, which
// are matched by position alone. Reorder all three together.
const FontRow kFontRows[6] = {{"Axis Label:", 209, 210, 211, 234, 212, kAxisLabelText.color, kAxisLabelText.face},
                              {"Axis Title:", 213, 214, 215, 235, 216, kAxisTitleText.color, kAxisTitleText.face},
                              {"Header:", 217, 218, 219, 236, 220, kHeaderText.color, kHeaderText.face},
                              {"Parameter:", 221, 222, 223, 237, 224, kParameterText.color, kParameterText.face},
                              {"Results:", 225, 226, 227, 238, 228, kResultsText.color, kResultsText.face},
                              {"Numerical:", 229, 230, 231, 239, 232, kNumericalText.color, kNumericalText.face}};
// Returns the address of the global size for a row, so loading and storing share one mapping. The
// array is local, but the pointers in it refer to globals and stay valid. The row must be 0 to 5;
// it is not checked.
std::int32_t* FontSizeSetting(int row) {
  std::int32_t* sizes[6] = {&g_fontSizeAxisLabel, &g_fontSizeAxisTitle, &g_fontSizeHeader,
                            &g_fontSizeParameter, &g_fontSizeResults,   &g_fontSizeNumerical};
  return sizes[row];
}

DialogTemplate FontTemplate() {
  DialogTemplate t;
  t.id = 153;
  t.caption = "Font Selection";
  auto& v = t.controls;
  const char* heads[5] = {"Items", "Font", "Style", "Size", "Color"};
  for (int i = 0; i < 5; ++i) v.push_back(platform::Ctl(1400 + i, ControlKind::Static, heads[i]));
  for (int r = 0; r < 6; ++r) {
    v.push_back(platform::Ctl(1410 + r, ControlKind::Static, kFontRows[r].caption));
    v.push_back(platform::Ctl(kFontRows[r].face, ControlKind::Edit));
    v.push_back(platform::Ctl(kFontRows[r].style, ControlKind::Edit));
    v.push_back(platform::Ctl(kFontRows[r].size, ControlKind::Edit));
    v.push_back(platform::Swatch(kFontRows[r].swatch));
    v.push_back(platform::Ctl(kFontRows[r].change, ControlKind::Button, "Change"));
  }
  v.push_back(platform::Ctl(1420, ControlKind::Static, "Y axis Title Rotation on Printer"));
  v.push_back(platform::Ctl(CFontDlg::kIdRotation, ControlKind::Combo));
  platform::AddOkCancel(v);
  v.push_back(platform::Ctl(CFontDlg::kIdDefault, ControlKind::Button, "&Default"));
  v.push_back(platform::Ctl(CFontDlg::kIdMonochrome, ControlKind::Button, "&Monochrome"));
  return t;
}
}  // namespace

// The font fields are disabled and serve as display only; a row changes through its Change button
// or the two preset buttons. Edits stay in the member arrays until StoreToSettings runs.
CFontDlg::CFontDlg() : platform::Dialog(FontTemplate()) {
  for (int r = 0; r < 6; ++r) {
    for (int id : {kFontRows[r].face, kFontRows[r].style, kFontRows[r].size}) Enable(id, false);
    On(kFontRows[r].change, [this, r] {
      int size = m_size[r];
      if (ChooseFont(m_font[r], m_color[r], size)) {
        m_size[r] = size;
        FillControls();
      }
      PaintSwatches();
    });
  }
  On(kIdDefault, [this] { OnDefault(); });
  On(kIdMonochrome, [this] { OnMonochrome(); });
  On(
      kIdRotation, [this] { m_rotation = GetSel(kIdRotation); }, Notify::SelChange);
}

// Shows what the members already hold and does not read the settings itself, so LoadFromSettings
// has to come first if the current settings are to appear.
bool CFontDlg::OnInitDialog() {
  Fill(*this, kIdRotation, kRotations);
  FillControls();
  SetSel(kIdRotation, m_rotation);
  PaintSwatches();
  m_swatchesPainted = 1;
  return true;
}

void CFontDlg::FillControls() {
  for (int r = 0; r < 6; ++r) {
    m_faceText[r] = m_font[r].faceName;
    m_styleText[r] = FontStyleText(m_font[r].weight, m_font[r].italic != 0);
    m_sizeText[r] = Format("%d", m_size[r]);
    SetText(kFontRows[r].face, m_faceText[r]);
    SetText(kFontRows[r].style, m_styleText[r]);
    SetText(kFontRows[r].size, m_sizeText[r]);
  }
}

void CFontDlg::PaintSwatches() {
  for (int r = 0; r < 6; ++r) SetText(kFontRows[r].swatch, SwatchText(m_color[r]));
}

// Replaces all six fonts, sizes and colours but leaves the title rotation alone. Row 1, the axis
// title, gets height -21, weight 700 and size 16, so its style field shows "Bold".
void CFontDlg::OnDefault() {
  struct D {
    int height, weight, pitch;
    const char* face;
    int size;
    Color color;
  };
  // Height and point size are given separately and nothing here derives one from the other, so
  // edit them as a pair.
  const D defs[6] = {{-15, 400, 0x22, "Arial Narrow", 11, Rgb(0, 0, 128)},  {-21, 700, 0x12, "Times New Roman", 16, Rgb(0, 128, 0)},
                     {-16, 700, 0x22, "Arial", 12, Rgb(0, 128, 128)},      {-11, 400, 0x22, "Arial", 8, Rgb(128, 0, 0)},
                     {-11, 400, 0x22, "Arial", 8, Rgb(0, 0, 255)},         {-16, 700, 0x32, "Courier New", 12, Rgb(128, 0, 128)}};
  for (int r = 0; r < 6; ++r) {
    m_font[r] = DefaultFont(defs[r].height, defs[r].weight, defs[r].pitch, defs[r].face);
    m_size[r] = defs[r].size;
    m_color[r] = defs[r].color;
  }
  FillControls();
  PaintSwatches();
}

void CFontDlg::OnMonochrome() {
  for (auto& c : m_color) c = 0;
  FillControls();
  PaintSwatches();
}

// Copies the global settings into the dialog's own arrays, so edits do not touch the graph's
// settings while the dialog is open.
void CFontDlg::LoadFromSettings() {
  for (int r = 0; r < 6; ++r) {
    m_color[r] = g_graphFonts[kFontRows[r].colorRecord].color;
    m_font[r] = g_graphFonts[kFontRows[r].fontRecord].font;
    m_size[r] = *FontSizeSetting(r);
  }
  m_rotation = g_yTitleRotation;
}

// Mirror of LoadFromSettings, and it must cover the same fields. Until it is called, the dialog's
// edits have no effect on the globals. Rows are written in order, so if two rows named the same
// record, the later one would win.
void CFontDlg::StoreToSettings() const {
  for (int r = 0; r < 6; ++r) {
    g_graphFonts[kFontRows[r].colorRecord].color = m_color[r];
    g_graphFonts[kFontRows[r].fontRecord].font = m_font[r];
    *FontSizeSetting(r) = m_size[r];
  }
  g_yTitleRotation = m_rotation;
}
