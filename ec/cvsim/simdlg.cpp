// The "Digital Simulation" dialog, its parameter dialogs and the approach-curve dialog.
#include "cvsim/simdlg.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "cvsim/simfile.h"
#include "platform/paths.h"
#include "platform/replacefile.h"
#include "platform/ui.h"
#include "setup/techids.h"

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DataExchange;

namespace {

using K = ControlKind;

// Placed templates: controls at dialog-unit rectangles; labels get ids of their own.
struct Layout {
  platform::DialogTemplate t;
  // Labels number themselves from here in the order of the Label calls, so the third label in a
  // template has id 3002. Adding a label in the middle shifts the ids of those after it.
  int nextLabel = 3000;
  Layout(int id, const char* caption, int w, int h) {
    t.id = id;
    t.caption = caption;
    t.size = {w, h};
  }
  // Takes a position and a size, while the stored rectangle holds two corners. The returned
  // reference points into the controls vector and a later Add may move the elements, so use it at
  // once, as Buttons does for the default button.
  ControlTemplate& Add(int id, K kind, const std::string& caption, int x, int y, int w, int h) {
    ControlTemplate c = platform::Ctl(id, kind, caption);
    c.rect = {x, y, x + w, y + h};
    t.controls.push_back(c);
    return t.controls.back();
  }
  void Label(const std::string& caption, int x, int y, int w, int h = 10) { Add(nextLabel++, K::Static, caption, x, y, w, h); }
  // OK, Cancel and Help in a row at the bottom right.
  void Buttons(int y) {
    // Offsets count from the right edge. In a dialog 330 wide, OK spans 144 to 199, Cancel 205 to
    // 260 and Help 266 to 321, which leaves gaps of 6 and a margin of 9.
    const int w = t.size.cx;
    Add(platform::kIdcOk, K::Button, "OK", w - 186, y, 55, 14).defaultButton = true;
    Add(platform::kIdcCancel, K::Button, "Cancel", w - 125, y, 55, 14);
    Add(platform::kIdcHelp, K::Button, "&Help", w - 64, y, 55, 14);
  }
};

// Form templates: the host lays out labels and fields.
ControlTemplate C(int id, K kind, const std::string& caption = {}, bool group = false) {
  return platform::Ctl(id, kind, caption, 0, group);
}

// Makes a reaction row readable by putting a space after every character: "A+e=B" becomes "A + e =
// B ", with the trailing space kept. Reading stops at a zero or after 8 characters, so a full row
// needs no terminator. Characters outside ASCII show as '?'.
std::string Spaced(const char16_t* row) {
  std::string s;
  for (int i = 0; i < 8 && row[i]; ++i) {
    s.push_back(row[i] < 128 ? static_cast<char>(row[i]) : '?');
    s.push_back(' ');
  }
  return s;
}

// The edit box gives lines ended by LF; the mechanism keeps CR LF.
std::string CrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR is added only where the LF has none before it, so "a\nb\r\nc" becomes "a\r\nb\r\nc".
    // Text already converted passes through unchanged, which lets callers apply this more than
    // once.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

// The directory part is dropped first, so a dot in a folder name is not taken for an extension.
// The last dot counts: "run.1.sim" gives "sim", while both "run" and "run." give an empty string.
// Letter case is kept, and the callers compare with lower-case "sim".
std::string ExtensionOf(const std::string& path) {
  const std::string name = platform::BaseName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The test is whether the file opens for reading; nothing is read from it or changed.
bool FileExists(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return f.good();
}

platform::DialogTemplate SimTemplate() {
  Layout l(239, "Digital Simulation", 330, 214);
  l.Label("Mechanism &Edit", 7, 5, 120, 9);
  l.Add(kIdMechanismText, K::MultiEdit, "", 7, 15, 165, 92);
  l.Label("Conc Range:", 7, 115, 60);
  l.Add(kIdConcRange, K::Edit, "", 90, 113, 60, 12);
  l.Label("Dist Range:", 7, 131, 60);
  l.Add(kIdDistRange, K::Edit, "", 90, 129, 60, 12);
  l.Label("Time Delay Loop (usec):", 7, 147, 82);
  l.Add(kIdTimeDelay, K::Edit, "", 90, 145, 60, 12);
  l.Add(kIdDimensionless, K::Check, "Dime&nsionless current", 7, 163, 165, 10);
  l.Add(kIdEquilibriumStart, K::Check, "&Initial concentration at the equilibrium", 7, 177, 170, 10);
  l.Add(kIdDisplayProfile, K::Check, "&Display concentration profile during run", 7, 191, 170, 10);
  l.Label("Mec&hanism Select", 182, 5, 120, 9);
  l.Add(kIdPreset, K::Combo, "", 182, 15, 140, 14);
  l.Label("S&ystem under study", 182, 34, 120, 9);
  l.Add(kIdSystem, K::Combo, "", 182, 44, 140, 14);
  // Two button columns start at 182 and 254, 4 units apart, with a step of 17 units from one
  // button to the next. The right column ends at 322, inside the width of 330.
  const int bx = 182, bw = 68;
  l.Add(kIdExpParam, K::Button, "Exp &Param", bx, 66, bw, 14);
  l.Add(kIdKinetics, K::Button, "&Kinetics", bx, 83, bw, 14);
  l.Add(kIdConc, K::Button, "&Conc", bx, 100, bw, 14);
  l.Add(kIdEquilibrium, K::Button, "E&quilibrium", bx, 117, bw, 14);
  l.Add(kIdVariables, K::Button, "&Variables", bx, 134, bw, 14);
  l.Add(kIdRead, K::Button, "&Read", bx + 72, 66, bw, 14);
  l.Add(kIdSave, K::Button, "&Save", bx + 72, 83, bw, 14);
  l.Add(kIdSimulate, K::Button, "Si&mulate", bx + 72, 100, bw, 14);
  l.Add(platform::kIdcOk, K::Button, "OK", bx + 72, 160, bw, 14).defaultButton = true;
  l.Add(platform::kIdcCancel, K::Button, "Cancel", bx + 72, 177, bw, 14);
  l.Add(platform::kIdcHelp, K::Button, "&Help", bx + 72, 194, bw, 14);
  return l.t;
}

constexpr int kRowHeight = 15;

// The row count sets only the height and the place of the buttons; the controls of all 14 rows are
// created anyway, because CSimK hides and exchanges all 14. With 3 rows the height is 30 + 45 + 24
// = 99 and the buttons stand at y = 65.
platform::DialogTemplate KineticsTemplate(int rows) {
  rows = std::clamp(rows, 1, 14);
  Layout l(243, "Potentials and Rate Constants", 330, 30 + rows * kRowHeight + 24);
  for (int k = 0; k < 14; ++k) {
    // Rows beyond the count all land on the same line just after the last used one. They overlap
    // there, which does not show because CSimK keeps them hidden.
    const int y = 10 + std::min(k, rows) * kRowHeight;
    l.Add(SimEquationId(k), K::Static, "", 7, y + 2, 66, 10);
    for (int c = 0; c < 3; ++c) {
      // Three label and field pairs start at x = 76, 160 and 244; the last field ends at 324.
      const int x = 76 + c * 84;
      l.Add(CSimK::LabelId(k, c), K::Static, "", x, y + 2, 22, 10);
      l.Add(CSimK::EditId(k, c), K::Edit, "", x + 24, y, 56, 12);
    }
    // This text lies over the second pair of the row. SetupRow shows either that pair or this
    // text, never both.
    l.Add(CSimK::DeterminedId(k), K::Static, "", 76 + 84, y + 2, 80, 10);
  }
  l.Buttons(20 + rows * kRowHeight);
  return l.t;
}

// Builds one of three tables from a common layout. The kind indexes both the captions and the ids,
// so the order of these arrays must follow the enum. As in the kinetics table, controls for all
// nine species and 14 reactions are created whatever the counts.
platform::DialogTemplate SpeciesTemplate(CSimSpeciesTable::Kind kind, int species, int equations) {
  static const char* const kCaptions[] = {"Concentration and Diffusion Coefficients", "Surface Concentration",
                                          "Concentration at Equilibrium"};
  static const int kIds[] = {240, 241, 242};
  // The longer of the two lists decides the height, with a minimum of three rows. Four species and
  // two reactions give 4 rows, a height of 34 + 60 + 24 = 118 and buttons at y = 84. Reactions are
  // spaced by 11 against 15 for a row, so they fit in the same height.
  const int rows = std::max({std::clamp(species, 1, 9), std::clamp(equations, 0, 14), 3});
  Layout l(kIds[kind], kCaptions[kind], 300, 34 + rows * kRowHeight + 24);
  const char* heads[2][2] = {{"C (M)", "D (cm2/s)"}, {kind == CSimSpeciesTable::kSurface ? "C (mol/cm2)" : "C (M)", ""}};
  // Only the diffusive table has a second value column. In the others ValueId(i, 1) names no
  // control, so code that touches it must first check the kind or HasControl.
  const int columns = kind == CSimSpeciesTable::kDiffusive ? 2 : 1;
  for (int c = 0; c < columns; ++c) l.Label(heads[columns == 2 ? 0 : 1][c], 30 + c * 62, 8, 60);
  for (int i = 1; i <= 9; ++i) {
    const int y = 20 + (i - 1) * kRowHeight;
    l.Add(CSimSpeciesTable::SpeciesLabelId(i), K::Static, "", 7, y + 2, 20, 10);
    for (int c = 0; c < columns; ++c) l.Add(CSimSpeciesTable::ValueId(i, c), K::Edit, "", 30 + c * 62, y, 58, 12);
  }
  l.Label("Mechanism:", 170, 8, 80);
  for (int r = 0; r < 14; ++r) l.Add(SimEquationId(r), K::Static, "", 170, 20 + r * 11, 120, 10);
  l.Buttons(24 + rows * kRowHeight);
  return l.t;
}

platform::DialogTemplate VariablesTemplate() {
  platform::DialogTemplate t;
  t.id = 244;
  t.caption = "Simulation Variables";
  t.controls = {C(3001, K::Static, "&Temperature (Deg C)"),  C(CSimVar::kIdTemperature, K::Edit),
                C(3002, K::Static, "Electrode &Area (cm2)"), C(CSimVar::kIdArea, K::Edit),
                C(3003, K::Static, "&Resistance (ohm)"),     C(CSimVar::kIdResistance, K::Edit),
                C(3004, K::Static, "&Capacitance (uF)"),     C(CSimVar::kIdCapacitance, K::Edit)};
  platform::AddOkCancel(t.controls);
  return t;
}

platform::DialogTemplate SweepTemplate() {
  platform::DialogTemplate t;
  t.id = 190;
  t.caption = "Cyclic Voltammetry Simulator Parameters";
  t.controls = {C(3001, K::Static, "&Init E (V)"),
                C(kIdInitE, K::Edit),
                C(3002, K::Static, "&High E (V)"),
                C(kIdHighE, K::Edit),
                C(3003, K::Static, "&Low E (V)"),
                C(kIdLowE, K::Edit),
                C(3004, K::Static, "Initial Scan &Polarity"),
                C(CCvSim::kIdPolarity, K::Combo),
                C(3005, K::Static, "Scan &Rate (V/s)"),
                C(kIdScanRate, K::Edit),
                C(3006, K::Static, "S&weep Segments"),
                C(kIdCount, K::Edit),
                C(3007, K::Static, "Sa&mple Interval (V)"),
                C(kIdSampleInterval, K::Edit)};
  platform::AddOkCancel(t.controls);
  return t;
}

platform::DialogTemplate PacFitTemplate() {
  platform::DialogTemplate t;
  t.id = 827;
  t.caption = "Probe Approach Curve Simulation and Fitting";
  constexpr int kTip = 3005, kSubstrate = 3004;
  // Ties a control to the group box with the given id; the ids used here must match those of the
  // two Group controls.
  auto In = [](ControlTemplate c, int box) {
    c.group = box;
    return c;
  };
  t.controls = {C(CPacFit::kIdDimensionless, K::Check, "Dimensionless Current"),
                C(kTip, K::Group, "Tip Property"),
                In(C(3001, K::Static, "Tip Radius (um): "), kTip),
                In(C(CPacFit::kIdTipRadius, K::Edit), kTip),
                In(C(3002, K::Static, "Tip RG Ratio: "), kTip),
                In(C(CPacFit::kIdRg, K::Edit), kTip),
                C(kSubstrate, K::Group, "Substrate Property"),
                In(C(CPacFit::kIdInsulator, K::Radio, "Insulator", true), kSubstrate),
                In(C(202, K::Radio, "Conductor"), kSubstrate),
                C(3003, K::Static, "Current at Infinit Dist io (A) :  "),
                C(CPacFit::kIdIo, K::Edit)};
  platform::AddOkCancel(t.controls);
  return t;
}

}  // namespace

void NormaliseSweep(SweepParams& s) {
  // This swap must come first: with low <= high, at most one of the two widening steps below can
  // apply.
  if (s.lowE > s.highE) std::swap(s.lowE, s.highE);
  if (s.highE < s.initE) {
    s.highE = s.initE;
    s.polarity = 0.0f;
  }
  if (s.lowE > s.initE) {
    s.lowE = s.initE;
    s.polarity = 1.0f;
  }
  // When the scan starts at one end of the window it can only move towards the other, whatever
  // polarity was asked for. If all three potentials are equal, neither line applies and the
  // polarity stays as it was.
  if (s.lowE == s.initE && s.highE != s.initE) s.polarity = 1.0f;
  if (s.highE == s.initE && s.lowE != s.initE) s.polarity = 0.0f;
}

// ---- Digital Simulation ----

CSimDlg::CSimDlg() : Dialog(SimTemplate()) {
  m_mech.displayProfile = 0;
  Show(kIdSimulate, false);
  Enable(kIdSimulate, false);
  On(kIdPreset, [this] { OnSelchangeMechanism(); }, Notify::SelChange);
  On(kIdMechanismText, [this] { OnChangeMechanismText(); }, Notify::Change);
  On(kIdSystem, [this] { OnSelchangeSystem(); }, Notify::SelChange);
  On(kIdEquilibriumStart, [this] { OnEquilibriumCheck(); });
  On(kIdConc, [this] { OnConc(); });
  On(kIdEquilibrium, [this] { OnEquilibrium(); });
  On(kIdKinetics, [this] { OnKinetics(); });
  On(kIdExpParam, [this] { OnExpParam(); });
  On(kIdVariables, [this] { OnVariables(); });
  On(kIdSimulate, [this] { OnSimulate(); });
  On(kIdRead, [this] { OnReadFile(); });
  On(kIdSave, [this] { OnSaveFile(); });
}

// The combos are filled before a selection is set, since an index means nothing in an empty list.
// The order of the strings is part of the data: preset and system are stored as list indexes, and
// OnConc takes system 0 as diffusive.
bool CSimDlg::OnInitDialog() {
  ResetContent(kIdPreset);
  for (int i = 0; i < kPresetCount; ++i) AddString(kIdPreset, PresetName(i));
  ResetContent(kIdSystem);
  AddString(kIdSystem, "Diffusive");
  AddString(kIdSystem, "Surface");
  SetSel(kIdPreset, m_mech.preset);
  SetSel(kIdSystem, m_mech.system);
  return true;
}

// Serves both directions, with dx.save set when values go from the controls to the members. A
// range check follows the exchange of its own field because it tests the member that was just
// filled.
void CSimDlg::DoDataExchange(DataExchange& dx) {
  using namespace platform;
  DDX_Text(dx, kIdMechanismText, m_mech.text);
  // Needed only on the way in, where the edit box may have given bare LFs.
  if (dx.save) m_mech.text = CrLf(m_mech.text);
  DDX_CBIndex(dx, kIdPreset, m_mech.preset);
  DDX_CBIndex(dx, kIdSystem, m_mech.system);
  DDX_Check(dx, kIdDimensionless, m_mech.dimensionless);
  DDX_Check(dx, kIdEquilibriumStart, m_mech.equilibriumStart);
  DDX_Check(dx, kIdDisplayProfile, m_mech.displayProfile);
  DDX_Text(dx, kIdConcRange, m_mech.concRange);
  DDV_MinMaxFloat(dx, kIdConcRange, m_mech.concRange, 0.001f, 100000.0f);
  DDX_Text(dx, kIdDistRange, m_mech.distRange);
  DDV_MinMaxFloat(dx, kIdDistRange, m_mech.distRange, 0.001f, 10.0f);
  DDX_Text(dx, kIdTimeDelay, m_timeDelay);
  DDV_MinMaxInt(dx, kIdTimeDelay, m_timeDelay, 0, 2000000000);
}

// Takes the text straight from the edit box, so the buttons work on what is typed now and not on
// the last full exchange. The length is cut before CRs are added, so the limit counts characters
// as the box returns them. A false result means the text did not parse, and the calling handlers
// stop there.
bool CSimDlg::ReadText() {
  m_workingText = CrLf(FirstChars(GetText(kIdMechanismText), kMaxTextChars));
  return ParseMechanism();
}

void CSimDlg::OnSelchangeMechanism() {
  // A selection outside the list, such as a negative one, is brought to the nearest valid index
  // before it picks a preset text.
  m_mech.preset = std::clamp(GetSel(kIdPreset), 0, kPresetCount - 1);
  m_workingText = PresetText(m_mech.preset);
  SetText(kIdMechanismText, m_workingText);
}

// Once the text is edited it may no longer match the chosen preset, so the combo goes back to
// entry 0. The test spares the control a needless update on each further change.
void CSimDlg::OnChangeMechanismText() {
  if (m_mech.preset != 0) {
    m_mech.preset = 0;
    SetSel(kIdPreset, 0);
  }
}

void CSimDlg::OnSelchangeSystem() { m_mech.system = std::clamp(GetSel(kIdSystem), 0, 1); }

void CSimDlg::OnEquilibriumCheck() { m_mech.equilibriumStart = m_mech.equilibriumStart ? 0 : 1; }

// The text is parsed first so that the table is opened for the mechanism now in the box. Values
// are copied into the child dialog and come back only on OK, so Cancel leaves the mechanism as it
// was.
void CSimDlg::OnConc() {
  if (!ReadText()) return;
  if (m_mech.system == 0) {
    CSimC0 d(m_mech.speciesCount, m_mech.equationCount);
    d.m_speciesCount = m_mech.speciesCount;
    // Letters and reactions must be in place before DoModal, because the table's OnInitDialog
    // reads them to decide which rows to show. The size is taken from the destination.
    std::memcpy(d.m_letters, m_letters, sizeof d.m_letters);
    std::memcpy(d.m_equations, m_mech.equations, sizeof d.m_equations);
    // Species count from 1 to 9; slot 0 is not copied.
    for (int i = 1; i <= 9; ++i) d.m_conc[i] = m_mech.conc[i], d.m_diff[i] = m_mech.diff[i];
    if (d.DoModal() != platform::kIdOk) return;
    for (int i = 1; i <= 9; ++i) m_mech.conc[i] = d.m_conc[i], m_mech.diff[i] = d.m_diff[i];
  } else {
    CSimC1 d(m_mech.speciesCount, m_mech.equationCount);
    d.m_speciesCount = m_mech.speciesCount;
    std::memcpy(d.m_letters, m_letters, sizeof d.m_letters);
    std::memcpy(d.m_equations, m_mech.equations, sizeof d.m_equations);
    for (int i = 1; i <= 9; ++i) d.m_conc[i] = m_mech.conc[i];
    if (d.DoModal() != platform::kIdOk) return;
    // The surface table has no diffusion column, so the diffusion coefficients stay untouched
    // here.
    for (int i = 1; i <= 9; ++i) m_mech.conc[i] = d.m_conc[i];
  }
}

void CSimDlg::OnEquilibrium() {
  // The steps run in this order and each only if the one before succeeded: parse the text, check
  // the constants, then prepare the mechanism. On a failure no table opens.
  if (!ReadText() || !CheckMechanismConstants() || !PrepareMechanism()) return;
  CSimEq d(m_mech.speciesCount, m_mech.equationCount);
  d.m_speciesCount = m_mech.speciesCount;
  std::memcpy(d.m_letters, m_letters, sizeof d.m_letters);
  std::memcpy(d.m_equations, m_mech.equations, sizeof d.m_equations);
  for (int i = 1; i <= 9; ++i) d.m_conc[i] = m_mech.eqConc[i];
  // The result is ignored and nothing is copied back, so the table is for viewing: values typed
  // into it do not reach the mechanism.
  d.DoModal();
  SetFocus(kIdEquilibrium);
}

void CSimDlg::OnKinetics() {
  if (!ReadText()) return;
  // The tables are compiled and the constants derived before the dialog is filled, because it
  // needs the current list of dependent reactions to mark their rows as determined.
  CompileReactions();
  DeriveConstants();
  CSimK d(m_mech.equationCount);
  d.m_dependentCount = m_tables.dependentCount;
  std::memcpy(d.m_dependent, m_tables.dependent, sizeof d.m_dependent);
  std::memcpy(d.m_equations, m_mech.equations, sizeof d.m_equations);
  // The mechanism numbers reactions from 1 and the dialog numbers rows from 0, so reaction 1 goes
  // to row 0. The loop after OK applies the same shift in reverse.
  for (int r = 1; r <= kMaxEquations; ++r)
    d.m_first[r - 1] = m_mech.rate[r], d.m_second[r - 1] = m_mech.second[r], d.m_alpha[r - 1] = m_mech.alpha[r];
  if (d.DoModal() == platform::kIdOk) {
    for (int r = 1; r <= kMaxEquations; ++r)
      m_mech.rate[r] = d.m_first[r - 1], m_mech.second[r] = d.m_second[r - 1], m_mech.alpha[r] = d.m_alpha[r - 1];
    // The result is not used here: the entered values stay even if the check fails. OnEquilibrium
    // runs the check again and stops on failure.
    CheckMechanismConstants();
  }
  SetFocus(kIdKinetics);
}

void CSimDlg::OnExpParam() {
  CCvSim d;
  d.m_initE = m_sweep.initE, d.m_highE = m_sweep.highE, d.m_lowE = m_sweep.lowE;
  // The polarity is held as a float but the dialog needs a combo index, so any value that converts
  // to a nonzero integer selects entry 1, Positive.
  d.m_polarity = FloatToInt(m_sweep.polarity) != 0 ? 1 : 0;
  d.m_scanRate = m_sweep.scanRate;
  d.m_segments = FloatToInt(m_sweep.sweepSegments);
  d.m_sampleInterval = m_sweep.sampleInterval;
  if (d.DoModal() != platform::kIdOk) return;
  m_sweep.initE = d.m_initE, m_sweep.highE = d.m_highE, m_sweep.lowE = d.m_lowE;
  m_sweep.polarity = d.m_polarity == 1 ? 1.0f : 0.0f;
  m_sweep.scanRate = d.m_scanRate;
  // Both segment fields receive the entered count, although the dialog was filled from
  // sweepSegments alone.
  m_sweep.segments = m_sweep.sweepSegments = static_cast<float>(d.m_segments);
  m_sweep.sampleInterval = d.m_sampleInterval;
  // The dialog checks each potential against its own limits but not against the others, so their
  // order is put right here after OK.
  NormaliseSweep(m_sweep);
}

void CSimDlg::OnVariables() {
  CSimVar d;
  d.m_temperature = m_mech.temperature, d.m_area = m_mech.area;
  d.m_resistance = m_mech.resistance, d.m_capacitance = m_mech.capacitance;
  if (d.DoModal() != platform::kIdOk) return;
  m_mech.temperature = d.m_temperature, m_mech.area = d.m_area;
  m_mech.resistance = d.m_resistance, m_mech.capacitance = d.m_capacitance;
}

void CSimDlg::OnSimulate() {
  if (ReadText()) OnOK();
}

void CSimDlg::OnSaveFile() {
  if (!ReadText()) return;
  platform::FileDialogSpec spec;
  spec.filters = {{"Data Files (*.sim)", "*.sim"}};
  spec.initialDir = m_lastDir;
  if (!platform::host().SaveFileDialog(spec) || spec.chosen.empty()) return;
  std::string path = spec.chosen.front();
  const std::string ext = ExtensionOf(path);
  // Without an extension, "run" becomes "run.sim". The file dialog was given only "run", so an
  // existing "run.sim" is looked for here, and saving is refused rather than replacing it.
  if (ext.empty()) {
    path += ".sim";
    if (FileExists(path)) {
      ShowMechanismError(kErrFileExists);
      return;
    }
  } else if (ext != "sim") {
    ShowMechanismError(kErrSimExtension);
    return;
  }
  // Set only once the name is accepted, and shared with OnReadFile, so both dialogs open in the
  // folder used last.
  m_lastDir = platform::DirName(path);
  // Works on a copy of the mechanism part, so the current state of the two check boxes can go into
  // the file without changing this dialog's own members before OK.
  CSimMechanism copy = *this;
  copy.m_mech.displayProfile = GetCheck(kIdDisplayProfile);
  copy.m_mech.dimensionless = GetCheck(kIdDimensionless);
  const std::string image = WriteSimImage(copy);
  std::string notKept;
  // Two outcomes are reported apart: a failed write, and a write that succeeded but returned a
  // note in notKept, which is shown as a warning.
  if (!platform::WriteWholeFile(path, image, nullptr, &notKept))
    platform::MessageBox("Can not open file for write.", "Error", platform::Buttons::Ok, platform::Icon::Warning);
  else if (!notKept.empty()) platform::MessageBox(notKept, "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  SetFocus(kIdSave);
}

void CSimDlg::OnReadFile() {
  platform::FileDialogSpec spec;
  spec.filters = {{"Data Files (*.sim)", "*.sim"}};
  spec.initialDir = m_lastDir;
  spec.fileMustExist = true;
  if (!platform::host().OpenFileDialog(spec) || spec.chosen.empty()) return;
  const std::string path = spec.chosen.front();
  if (ExtensionOf(path) != "sim") {
    ShowMechanismError(kErrNotSimFile);
    return;
  }
  m_lastDir = platform::DirName(path);
  // A simulation file is a few hundred bytes; more than this cannot be one.
  std::ifstream f(path, std::ios::binary);
  std::string bytes;
  if (f) {
    bytes.resize(4096);
    f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Cuts the buffer to the bytes really read. A file of 300 bytes leaves 300, and an empty one
    // leaves none and is rejected below.
    bytes.resize(static_cast<size_t>(f.gcount()));
  }
  // A file shorter than the buffer sets both the end and the fail flags, so good() is false
  // although the data is complete. Only a failure without end of file discards the bytes.
  if (!f.good() && !f.eof()) bytes.clear();
  std::string why;
  if (bytes.empty() || !ReadSimImage(bytes, *this, &why)) {
    // When the reader gives a reason, the path is added to it; otherwise the detail stays empty
    // and only the error code is passed.
    ShowMechanismError(kErrNotSimFile, why.empty() ? why : why + "\nThe file was not read: " + path);
    return;
  }
  // Loading fills the members, so the controls are set from them here to show the new mechanism.
  SetText(kIdMechanismText, m_workingText);
  SetSel(kIdPreset, m_mech.preset);
  SetSel(kIdSystem, m_mech.system);
  SetCheck(kIdDisplayProfile, m_mech.displayProfile);
  SetCheck(kIdDimensionless, m_mech.dimensionless);
  SetFocus(kIdRead);
}

// ---- Potentials and Rate Constants ----

CSimK::CSimK(int rows) : Dialog(KineticsTemplate(rows)) {
  for (float& a : m_alpha) a = 0.5f;
  // Every row starts hidden; SetupRow then shows only the controls its reaction needs. The
  // reaction texts are not hidden here, so OnInitDialog hides the unused ones.
  for (int k = 0; k < 14; ++k) {
    for (int c = 0; c < 3; ++c) Show(LabelId(k, c), false), Show(EditId(k, c), false);
    Show(DeterminedId(k), false);
  }
}

bool CSimK::OnInitDialog() {
  m_rowCount = 0;
  for (int k = 0; k < 14; ++k) {
    // The first blank reaction ends the list, so reactions must be packed from row 0 without gaps.
    if (m_equations[k][0] == 0) break;
    ++m_rowCount;
    SetupRow(k);
  }
  for (int k = m_rowCount; k < 14; ++k) Show(SimEquationId(k), false);
  return true;
}

// Chooses the fields from the reaction itself. "A+e=B" gets ko, Eo and alpha, while "B=C" gets kf
// and kb.
void CSimK::SetupRow(int k) {
  SetText(SimEquationId(k), Spaced(m_equations[k]));
  bool electron = false;
  // An e or E anywhere in the 8 characters marks an electron transfer, so this letter cannot name
  // an ordinary species here.
  for (int i = 0; i < 8; ++i) electron = electron || m_equations[k][i] == u'e' || m_equations[k][i] == u'E';
  bool dependent = false;
  // Both the positions and the values in the dependent list count from 1: an entry of 3 marks row
  // k = 2.
  for (int i = 1; i <= m_dependentCount && i < 14; ++i) dependent = dependent || m_dependent[i] == k + 1;
  SetText(LabelId(k, 0), electron ? "ko" : "kf");
  Show(LabelId(k, 0)), Show(EditId(k, 0));
  // The second constant of a dependent reaction is not open for entry, so its pair stays hidden
  // and the text takes its place. An electron transfer still shows alpha.
  if (dependent) {
    SetText(DeterminedId(k), "Determined");
    Show(DeterminedId(k));
  } else {
    SetText(LabelId(k, 1), electron ? "Eo" : "kb");
    Show(LabelId(k, 1)), Show(EditId(k, 1));
  }
  if (electron) {
    SetText(LabelId(k, 2), "alpha");
    Show(LabelId(k, 2)), Show(EditId(k, 2));
  }
}

void CSimK::DoDataExchange(DataExchange& dx) {
  using namespace platform;
  // All 14 rows are exchanged, hidden ones included, so OnKinetics can copy every slot back after
  // OK. This is why the template must create every row.
  for (int k = 0; k < 14; ++k) {
    DDX_Text(dx, EditId(k, 0), m_first[k]);
    DDX_Text(dx, EditId(k, 1), m_second[k]);
    DDX_Text(dx, EditId(k, 2), m_alpha[k]);
    DDV_MinMaxFloat(dx, EditId(k, 2), m_alpha[k], 0.0f, 1.0f);
  }
}

// ---- species tables ----

CSimSpeciesTable::CSimSpeciesTable(Kind kind, int species, int equations)
    : Dialog(SpeciesTemplate(kind, species, equations)), m_kind(kind) {
  for (float& d : m_diff) d = 1e-5f;
  for (int i = 1; i <= 9; ++i) {
    Show(SpeciesLabelId(i), false);
    // The second value column exists only in the diffusive table, hence the test before each use.
    for (int c = 0; c < 2; ++c)
      if (HasControl(ValueId(i, c))) Show(ValueId(i, c), false);
  }
}

bool CSimSpeciesTable::OnInitDialog() {
  // The count comes from the caller, so it is limited to the nine rows that exist.
  const int n = std::clamp<int>(m_speciesCount, 0, 9);
  for (int i = 1; i <= n; ++i) {
    const char16_t c = m_letters[i];
    SetText(SpeciesLabelId(i), std::string(1, c < 128 ? static_cast<char>(c) : '?') + ":");
    Show(SpeciesLabelId(i));
    for (int col = 0; col < 2; ++col)
      if (HasControl(ValueId(i, col))) Show(ValueId(i, col));
  }
  // Blank reactions are skipped and the rest move up. If rows 0 and 2 are filled, they appear in
  // labels 0 and 1.
  int label = 0;
  for (int r = 0; r < 14; ++r)
    if (m_equations[r][0]) ShowReaction(label++, m_equations[r]);
  return true;
}

void CSimSpeciesTable::ShowReaction(int row, const char16_t* equation) {
  if (row >= 0 && row < 14) SetText(SimEquationId(row), Spaced(equation));
}

void CSimSpeciesTable::DoDataExchange(DataExchange& dx) {
  using namespace platform;
  const int n = std::clamp<int>(m_speciesCount, 0, 9);
  for (int i = 1; i <= 9; ++i) {
    DDX_Text(dx, ValueId(i, 0), m_conc[i]);
    // Only the rows shown are checked: a hidden row cannot be corrected.
    if (i <= n && m_kind == kDiffusive) DDV_MinMaxFloat(dx, ValueId(i, 0), m_conc[i], 0.0f, 10.0f);
    // The limits follow the unit in the column heading: up to 10 M in solution, but up to 1
    // mol/cm2 on a surface. The equilibrium table has no limits, as its values are not copied
    // back.
    if (i <= n && m_kind == kSurface) DDV_MinMaxFloat(dx, ValueId(i, 0), m_conc[i], 0.0f, 1.0f);
    if (m_kind == kDiffusive) {
      DDX_Text(dx, ValueId(i, 1), m_diff[i]);
      if (i <= n) DDV_MinMaxFloat(dx, ValueId(i, 1), m_diff[i], 0.0f, 0.001f);
    }
  }
}

// ---- Simulation Variables, sweep, approach curve ----

CSimVar::CSimVar() : Dialog(VariablesTemplate()) {}

void CSimVar::DoDataExchange(DataExchange& dx) {
  using namespace platform;
  DDX_Text(dx, kIdTemperature, m_temperature);
  // The temperature is in degrees Celsius, so the lower limit lies at about absolute zero.
  DDV_MinMaxFloat(dx, kIdTemperature, m_temperature, -273.0f, 1000.0f);
  DDX_Text(dx, kIdArea, m_area);
  DDX_Text(dx, kIdResistance, m_resistance);
  DDX_Text(dx, kIdCapacitance, m_capacitance);
}

CCvSim::CCvSim() : Dialog(SweepTemplate()) {}

// The string order fixes the stored value: 0 is negative and 1 positive, as NormaliseSweep and
// OnExpParam expect.
bool CCvSim::OnInitDialog() {
  ResetContent(kIdPolarity);
  AddString(kIdPolarity, "Negative");
  AddString(kIdPolarity, "Positive");
  SetSel(kIdPolarity, m_polarity);
  return true;
}

// Each potential is checked alone, so a low value above the high one passes here; NormaliseSweep
// swaps them after OK.
void CCvSim::DoDataExchange(DataExchange& dx) {
  using namespace platform;
  DDX_Text(dx, kIdInitE, m_initE);
  DDV_MinMaxFloat(dx, kIdInitE, m_initE, -10.0f, 10.0f);
  DDX_Text(dx, kIdHighE, m_highE);
  DDV_MinMaxFloat(dx, kIdHighE, m_highE, -10.0f, 10.0f);
  DDX_Text(dx, kIdLowE, m_lowE);
  DDV_MinMaxFloat(dx, kIdLowE, m_lowE, -10.0f, 10.0f);
  DDX_CBIndex(dx, CCvSim::kIdPolarity, m_polarity);
  DDX_Text(dx, kIdScanRate, m_scanRate);
  DDV_MinMaxFloat(dx, kIdScanRate, m_scanRate, 1e-6f, 1e7f);
  DDX_Text(dx, kIdCount, m_segments);
  DDV_MinMaxInt(dx, kIdCount, m_segments, 1, 1000000);
  DDX_Text(dx, kIdSampleInterval, m_sampleInterval);
  DDV_MinMaxFloat(dx, kIdSampleInterval, m_sampleInterval, 0.001f, 0.05f);
}

CPacFit::CPacFit() : Dialog(PacFitTemplate()) {}

void CPacFit::DoDataExchange(DataExchange& dx) {
  using namespace platform;
  DDX_Check(dx, kIdDimensionless, m_dimensionless);
  DDX_Text(dx, kIdTipRadius, m_tipRadius);
  DDV_MinMaxFloat(dx, kIdTipRadius, m_tipRadius, 0.01f, 500.0f);
  DDX_Text(dx, kIdRg, m_rg);
  DDV_MinMaxFloat(dx, kIdRg, m_rg, 1.1f, 10.0f);
  DDX_Text(dx, kIdIo, m_io);
  // The current is entered in amperes, so the accepted range runs from 1 pA to 100 nA.
  DDV_MinMaxFloat(dx, kIdIo, m_io, 1e-12f, 1e-7f);
  // Only the id of the first radio button, Insulator, is passed; it is also the one created with
  // the group flag.
  DDX_Radio(dx, kIdInsulator, m_substrate);
}
