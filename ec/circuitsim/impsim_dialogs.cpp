// The element dialogs and the frequency range dialog.
#include "circuitsim/impsim_dialogs.h"

using platform::ControlKind;
using namespace circuit;

namespace {

constexpr float k1e12 = 1e12f;
// All element dialogs, the fitting ones included, share this id for the name field. CSIPar uses
// 349 for its high frequency, which cannot clash because the two ids sit in separate templates.
constexpr int kNameId = 349;

// id, label, range, fix check box; rows in the order of the element types.
constexpr CSimElementDlg::Row kRows[] = {
    {kResistor, "CSimR", 392, "Resistor", 9, 1, {{350, "&Value (ohm) .......", -k1e12, k1e12, 1462}}},
    {kCapacitor, "CSimC", 393, "Capacitor", 9, 1, {{350, "&Value (Farad) ...", 1e-12f, 1.0f, 1462}}},
    {kInductor, "CSimL", 394, "Inductor", 9, 1, {{350, "&Value (Henry) ...", 1e-12f, 1.0f, 1462}}},
    {kWarburg, "CSimW", 395, "Warburg", 9, 1, {{350, "Y0(Siemens.sec^(1/2))", 1e-6f, 1.0f, 1462}}},
    {kConstantPhase, "CSimQ", 396, "Constant Phase Component", 9, 2,
     {{353, "&Yo (Siemens.sec^n) ........", 1e-12f, 1000.0f, 1462}, {350, "n &Value ...............", 0.0f, 1.0f, 1463}}},
    {kColeCole, "CSimCC", 766, "Cole-Cole", 11, 3,
     {{350, "&R(ohm) ", 0.001f, k1e12, 1462}, {353, "&Alpha", 0.0f, 1.0f, 1551}, {354, "&Tau", 0.0001f, 10.0f, 1463}}},
    {kColeDavidson, "CSimCD", 767, "Cole-Davidson", 11, 3,
     {{350, "&R(ohm) ", 0.001f, k1e12, 1462}, {353, "&Alpha", 0.0f, 1.0f, 1551}, {354, "&Tau", 0.0001f, 10.0f, 1463}}},
    {kOpenFiniteDiffusion, "CSimO", 398, "Open Finite Length Diffusion", 11, 2,
     {{350, "Y0(Siemens.sec^(1/2))", 1e-12f, k1e12, 1462}, {353, "delta/sqrt(D) (sec^(1/2))", 1e-6f, 1000.0f, 1551}}},
    {kFiniteDiffusion, "CSimT", 397, "Finite Length Diffusion", 11, 2,
     {{353, "Y0(Siemens.sec^(1/2))", 1e-12f, k1e12, 1462}, {350, "delta/sqrt(D) (sec^(1/2))", 1e-6f, 1000.0f, 1463}}},
    {kGerischer, "CSimG", 792, "Gerischer Impedance", 11, 2,
     {{353, "Y0(Siemens.sec^(1/2))", 1e-12f, k1e12, 1462}, {350, "k &Value ...............", 1e-12f, k1e12, 1463}}},
};

// The element fitting dialogs: the name and the Init, Min and Max of one value, no fix boxes.
// Nothing in the editor opens them.
constexpr float kPico = 1e-12f;
// The type of -1 only fills the field, since RowOfType searches kRows and these rows are found by
// class name through FitRow. A fixId of 0 in each value keeps ElementTemplate from adding check
// boxes.
constexpr CSimElementDlg::Row kFitRows[] = {
    {-1, "CFitR", 399, "Resistor Fitting", 9, 3,
     {{350, "&R Init (ohm) ........", 0.001f, k1e12, 0},
      {353, "R &Min (ohm) .....", -k1e12, k1e12, 0},
      {354, "R Ma&x (ohm) .....", 0.001f, k1e12, 0}}},
    {-1, "CFitC", 400, "Capacitor Fitting", 9, 3,
     {{350, "&C Init (Farad) ....", kPico, 1.0f, 0},
      {353, "C &Min (Farad) ...", kPico, 1.0f, 0},
      {354, "C Ma&x (Farad) ...", kPico, 1.0f, 0}}},
    {-1, "CFitL", 401, "Inductor Fitting", 9, 3,
     {{350, "&L Init (Henry) ......", kPico, 1000.0f, 0},
      {353, "L &Min (Henry) ...", kPico, 1000.0f, 0},
      {354, "L Ma&x (Henry) ...", kPico, 1000.0f, 0}}},
    {-1, "CFitQ", 402, "Conatant Phase Element Fitting", 9, 3,
     {{350, "&Yo Init (1/ohm) ....", kPico, 1000.0f, 0},
      {353, "Yo &Min (1/ohm) .....", kPico, 1000.0f, 0},
      {354, "Yo Ma&x (1/ohm) .....", kPico, 1000.0f, 0}}},
    {-1, "CFitT", 404, "Thin Layer Cell Parameter Fitting", 9, 3,
     {{350, "&Yo Init (1/ohm) ....", kPico, 1000.0f, 0},
      {353, "Yo &Min (1/ohm) .....", kPico, 1000.0f, 0},
      {354, "Yo Ma&x (1/ohm) .....", kPico, 1000.0f, 0}}},
    {-1, "CFitO", 405, "Constant Thickness Diffusion Layer Fitting", 9, 3,
     {{350, "&Yo Init (1/ohm) ....", kPico, 1000.0f, 0},
      {353, "Yo &Min (1/ohm) .....", kPico, 1000.0f, 0},
      {354, "Yo Ma&x (1/ohm) .....", kPico, 1000.0f, 0}}},
};

// Turns a table row into controls in the order they are pushed: the name first, then for each
// value its label, edit field and optional Fix box. The constant phase row with two values gives 2
// + 2 x 3 = 8 controls before OK and Cancel. The ids come from the same row that DoDataExchange
// reads, so template and exchange cannot drift apart.
platform::DialogTemplate ElementTemplate(const CSimElementDlg::Row& row) {
  platform::DialogTemplate t;
  t.id = row.templateId;
  t.caption = row.caption;
  t.controls.push_back(platform::Ctl(0, ControlKind::Static, "&Name ........."));
  t.controls.push_back(platform::Ctl(kNameId, ControlKind::Edit, "", row.nameChars));
  for (int i = 0; i < row.valueCount; ++i) {
    t.controls.push_back(platform::Ctl(0, ControlKind::Static, row.value[i].label));
    t.controls.push_back(platform::Ctl(row.value[i].id, ControlKind::Edit));
    if (row.value[i].fixId) t.controls.push_back(platform::Ctl(row.value[i].fixId, ControlKind::Check, "Fix"));
  }
  platform::AddOkCancel(t.controls);
  return t;
}

platform::DialogTemplate RangeTemplate() {
  platform::DialogTemplate t;
  t.id = 411;
  t.caption = "Impdedance Simulation Param";
  t.controls = {platform::Ctl(0, ControlKind::Static, "&High Freq (Hz) ........................"),
                platform::Ctl(CSIPar::kIdHighFreq, ControlKind::Edit),
                platform::Ctl(0, ControlKind::Static, "&Low Freq (Hz) .........................."),
                platform::Ctl(CSIPar::kIdLowFreq, ControlKind::Edit),
                platform::Ctl(0, ControlKind::Static, "&Point per Decade Freq ........"),
                platform::Ctl(CSIPar::kIdPointsPerDecade, ControlKind::Edit)};
  platform::AddOkCancel(t.controls);
  return t;
}

}  // namespace

// Returns nullptr for a type with no row, and EditElement then leaves without opening a dialog.
// The pointer leads into the static table, so it stays valid and must not be freed.
const CSimElementDlg::Row* CSimElementDlg::RowOfType(int type) {
  for (const Row& r : kRows)
    if (r.type == type) return &r;
  return nullptr;
}

// The name is compared by content and must match exactly, including upper and lower case.
const CSimElementDlg::Row* CSimElementDlg::FitRow(std::string_view className) {
  for (const Row& r : kFitRows)
    if (className == r.className) return &r;
  return nullptr;
}

// The dialog keeps a reference to the row, not a copy, so the row must outlive it. Rows from the
// two tables do.
CSimElementDlg::CSimElementDlg(const Row& row) : Dialog(ElementTemplate(row)), row_(row) {}

// Index i ties the three parallel arrays together: row value i, m_value[i] and m_fixed[i] belong
// to the same parameter, in the order EditElement copies them from the element. Changing the order
// in a table row would therefore swap parameters in the circuit.
void CSimElementDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, kNameId, m_name, row_.nameChars);
  // The loop ends at the first value that fails its range, so only one bad field is handled at a
  // time. For the constant phase n the limits are 0 and 1, so 1.2 stops here.
  for (int i = 0; i < row_.valueCount && !dx.failed; ++i) {
    const Value& v = row_.value[i];
    platform::DDX_Text(dx, v.id, m_value[i]);
    platform::DDV_MinMaxFloat(dx, v.id, m_value[i], v.lo, v.hi);
  }
  // The check boxes are exchanged only after every value has passed; values with a fixId of 0 have
  // no box to read.
  for (int i = 0; i < row_.valueCount && !dx.failed; ++i)
    if (row_.value[i].fixId) platform::DDX_Check(dx, row_.value[i].fixId, m_fixed[i]);
}

CSIPar::CSIPar() : Dialog(RangeTemplate()) {}

// Each field is exchanged and checked before the next one is touched, and a failure leaves the
// later members as they were. The header's defaults of 1000, 0.01 and 12 lie inside the limits.
void CSIPar::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, kIdHighFreq, m_highFreq);
  platform::DDV_MinMaxFloat(dx, kIdHighFreq, m_highFreq, 1e-5f, 1e8f);
  if (dx.failed) return;
  platform::DDX_Text(dx, kIdLowFreq, m_lowFreq);
  platform::DDV_MinMaxFloat(dx, kIdLowFreq, m_lowFreq, 1e-5f, 1e8f);
  if (dx.failed) return;
  platform::DDX_Text(dx, kIdPointsPerDecade, m_pointsPerDecade);
  platform::DDV_MinMaxInt(dx, kIdPointsPerDecade, m_pointsPerDecade, 2, 200);
}
