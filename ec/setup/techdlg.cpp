#include "setup/techdlg.h"

#include <algorithm>

namespace {
constexpr int kLabelIdBase = 20000;
constexpr int kGroupBoxId = 19999;
}  // namespace

TechFieldDef FloatField(int id, const char* label, float TechDialogMembers::*m, double lo, double hi, int exch) {
  TechFieldDef f;
  f.id = id;
  f.kind = TechFieldKind::Float;
  f.label = label;
  f.f = m;
  f.lo = lo;
  f.hi = hi;
  f.ranged = true;
  f.exchange = exch;
  return f;
}

TechFieldDef IntField(int id, const char* label, int TechDialogMembers::*m, long lo, long hi, int exch) {
  TechFieldDef f;
  f.id = id;
  f.kind = TechFieldKind::Int;
  f.label = label;
  f.i = m;
  f.lo = static_cast<double>(lo);
  f.hi = static_cast<double>(hi);
  f.ranged = true;
  f.exchange = exch;
  return f;
}

TechFieldDef ListField(int id, const char* label, int TechDialogMembers::*m, TechList list, int exch) {
  TechFieldDef f;
  f.id = id;
  f.kind = TechFieldKind::List;
  f.label = label;
  f.i = m;
  f.list = list;
  f.exchange = exch;
  return f;
}

TechFieldDef CheckField(int id, const char* label, int TechDialogMembers::*m, int exch) {
  TechFieldDef f;
  f.id = id;
  f.kind = TechFieldKind::Check;
  f.label = label;
  f.i = m;
  f.exchange = exch;
  return f;
}

TechFieldDef RadioField(int firstId, std::vector<std::string> captions, int TechDialogMembers::*m, int exch) {
  TechFieldDef f;
  f.id = firstId;
  f.kind = TechFieldKind::Radio;
  f.i = m;
  f.exchange = exch;
  f.radioCaptions = std::move(captions);
  return f;
}

const std::vector<std::string>& TechListEntries(TechList list) {
  static const std::vector<std::string> kNone;
  static const std::vector<std::string> kPolarity = {"Negative", "Positive"};
  static const std::vector<std::string> kSens = {"1.e-001", "1.e-002", "1.e-003", "1.e-004", "1.e-005", "1.e-006",
                                                 "1.e-007", "1.e-008", "1.e-009", "1.e-010", "1.e-011", "1.e-012"};
  switch (list) {
    case TechList::Polarity: return kPolarity;
    case TechList::Sensitivity: return kSens;
    default: return kNone;
  }
}

platform::DialogTemplate CTechniqueDialog::BuildTemplate(const TechDialogDef& def) {
  using platform::ControlKind;
  platform::DialogTemplate t;
  t.id = def.templateId;
  t.caption = def.caption;
  int label = kLabelIdBase;
  for (const auto& f : def.fields) {
    if (!def.groupBox.empty() && f.id == def.groupBoxBefore)
      t.controls.push_back({kGroupBoxId, ControlKind::Group, def.groupBox});
    switch (f.kind) {
      case TechFieldKind::Float:
      case TechFieldKind::Int:
        t.controls.push_back({label++, ControlKind::Static, f.label});
        t.controls.push_back({f.id, ControlKind::Edit, ""});
        break;
      case TechFieldKind::List:
        t.controls.push_back({label++, ControlKind::Static, f.label});
        t.controls.push_back({f.id, ControlKind::Combo, ""});
        break;
      case TechFieldKind::Check:
        t.controls.push_back({f.id, ControlKind::Check, f.label});
        break;
      case TechFieldKind::Radio:
        for (size_t k = 0; k < f.radioCaptions.size(); ++k) {
          platform::ControlTemplate c{f.id + static_cast<int>(k), ControlKind::Radio, f.radioCaptions[k]};
          c.groupStart = (k == 0);
          t.controls.push_back(c);
        }
        break;
    }
  }
  if (def.runButtonId) t.controls.push_back({def.runButtonId, ControlKind::Button, def.runButtonCaption});
  platform::ControlTemplate ok{platform::kIdcOk, ControlKind::Button, "OK"};
  ok.defaultButton = true;
  t.controls.push_back(ok);
  t.controls.push_back({platform::kIdcCancel, ControlKind::Button, "Cancel"});
  t.controls.push_back({platform::kIdcHelp, ControlKind::Button, "&Help"});
  return t;
}

CTechniqueDialog::CTechniqueDialog(const TechDialogDef& def) : platform::Dialog(BuildTemplate(def)), def_(def) {
  for (const auto& f : def_.fields)
    if (f.exchange > 0) exchangeOrder_.push_back(&f);
  std::stable_sort(exchangeOrder_.begin(), exchangeOrder_.end(),
                   [](const TechFieldDef* a, const TechFieldDef* b) { return a->exchange < b->exchange; });
  if (def_.pattern == TechPattern::A) {
    On(kIdE2Off, [this] { OnE2Off(); });
    On(kIdE2ConstE, [this] { OnE2ConstE(); });
    On(kIdE2ScanMode, [this] { OnE2Scan(); });
    On(kIdE2DiffScanMode, [this] { OnE2DiffScan(); });
  } else if (def_.pattern == TechPattern::B) {
    On(kIdE2ScanBox, [this] { OnE2Scan(); });
  }
  if (def_.runButtonId) On(def_.runButtonId, [this] { OnRun(); });
}

void CTechniqueDialog::DoDataExchange(platform::DataExchange& dx) {
  TechDialogMembers& m = *this;
  for (const TechFieldDef* f : exchangeOrder_) {
    if (dx.failed) return;
    switch (f->kind) {
      case TechFieldKind::Float:
        platform::DDX_Text(dx, f->id, m.*(f->f));
        if (f->ranged)
          platform::DDV_MinMaxFloat(dx, f->id, m.*(f->f), static_cast<float>(f->lo), static_cast<float>(f->hi));
        break;
      case TechFieldKind::Int:
        platform::DDX_Text(dx, f->id, m.*(f->i));
        if (f->ranged)
          platform::DDV_MinMaxInt(dx, f->id, m.*(f->i), static_cast<long>(f->lo), static_cast<long>(f->hi));
        break;
      case TechFieldKind::List:
        platform::DDX_CBIndex(dx, f->id, m.*(f->i));
        break;
      case TechFieldKind::Check:
        platform::DDX_Check(dx, f->id, m.*(f->i));
        break;
      case TechFieldKind::Radio:
        platform::DDX_Radio(dx, f->id, m.*(f->i));
        break;
    }
  }
}

bool CTechniqueDialog::OnInitDialog() {
  // The framework's exchange ran before the lists were filled: fill them, then select again.
  TechDialogMembers& m = *this;
  for (const auto& f : def_.fields) {
    if (f.kind != TechFieldKind::List) continue;
    ResetContent(f.id);
    for (const auto& e : TechListEntries(f.list)) AddString(f.id, e);
    SetSel(f.id, m.*(f.i));
  }
  if (def_.pattern == TechPattern::A) {
    int mode = 0;
    if (m_e2ConstE) mode = 1;
    if (m_e2Scan) mode = 2;
    if (m_e2DiffScan) mode = 3;
    m_e2Mode = mode;
    CheckRadio(kIdE2Off, mode);
    Enable(kIdE2Potential, mode == 1);
    Enable(kIdE2DiffE, mode == 3);
  } else if (def_.pattern == TechPattern::B) {
    Enable(kIdE2Potential, m_e2Scan == 0);
  }
  return true;
}

void CTechniqueDialog::SetE2Mode(int mode) {
  m_e2Mode = mode;
  m_e2ConstE = mode == 1;
  m_e2Scan = mode == 2;
  m_e2DiffScan = mode == 3;
  CheckRadio(kIdE2Off, mode);
  Enable(kIdE2Potential, mode == 1);
  Enable(kIdE2DiffE, mode == 3);
}

void CTechniqueDialog::OnE2Scan() {
  if (def_.pattern == TechPattern::A) {
    SetE2Mode(2);
    return;
  }
  // Pattern B: the box toggled itself; the member follows and Potential is fixed only when not scanning.
  m_e2Scan = m_e2Scan ? 0 : 1;
  Enable(kIdE2Potential, m_e2Scan == 0);
}

void CTechniqueDialog::OnRun() {
  m_runRequested = 1;
  OnOK();
  // A refused field keeps the dialog open: the run request must not outlive it.
  if (!Ended()) m_runRequested = 0;
}
