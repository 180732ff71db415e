/*
 * Builds working parameter dialogs from constant tables. The template is laid out from the table
 * before the base dialog is constructed; the constructor then connects click and selection
 * handlers and sorts the exchanged fields. At opening, the lists are filled and controls enabled
 * or disabled from the member values, so members must be set before that. Afterwards values pass
 * between controls and the inherited members through the data exchange, while mirrored fields,
 * toggles and electrode-2 flags change at each click. The dialog keeps references and pointers
 * into its table, so the table must outlive it and stay unchanged meanwhile.
 */
#include "setup/techdlg.h"

#include <algorithm>
#include <cstdio>

namespace {
// Generated label ids count up from 20000, while generated group box ids count down from 19998, so
// the two runs never meet. 19999 is kept for the table's single groupBox.
constexpr int kLabelIdBase = 20000;
constexpr int kGroupBoxId = 19999;
}  // namespace

// A null m is allowed: FloatAt passes null and sets fref afterwards, which FloatIn uses when f is
// null.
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

// The limits travel as double, which holds every 32-bit integer exactly, and are cast back to long
// when the range is checked.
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

// The member holds a zero-based position in the list, not the value shown, so it has no range to
// check.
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

// The first id is read before ids is moved into the field. It becomes the field's own id, by which
// the exchange, tab order and group boxes find the whole radio group.
TechFieldDef RadioFieldIds(std::vector<int> ids, std::vector<std::string> captions, int TechDialogMembers::*m,
                           int exch) {
  TechFieldDef f = RadioField(ids.empty() ? 0 : ids.front(), std::move(captions), m, exch);
  f.radioIds = std::move(ids);
  return f;
}

TechFieldDef ButtonField(int id, const char* caption) {
  TechFieldDef f;
  f.id = id;
  f.kind = TechFieldKind::Button;
  f.label = caption;
  return f;
}

TechFieldDef StaticField(int id, const char* text) {
  TechFieldDef f;
  f.id = id;
  f.kind = TechFieldKind::Static;
  f.label = text;
  return f;
}

// Leaves radioIds empty, so button k gets the id firstId + k: four captions from 201 give 201 to
// 204.
TechFieldDef RadioField(int firstId, std::vector<std::string> captions, int TechDialogMembers::*m, int exch) {
  TechFieldDef f;
  f.id = firstId;
  f.kind = TechFieldKind::Radio;
  f.i = m;
  f.exchange = exch;
  f.radioCaptions = std::move(captions);
  return f;
}

// BuildTemplate puts these entries into the template and OnInitDialog skips them, unless the field
// has entries of its own. Both use this same test; if they disagreed, a list could stay empty.
bool TechListInTemplate(TechList list) { return list == TechList::Gain || list == TechList::Channel; }

namespace {
// The minus sign is part of the format, so exponents are passed as positive numbers: Decades(1, 3)
// gives "1.e-001", "1.e-002", "1.e-003". A first above last gives an empty list.
std::vector<std::string> Decades(int first, int last, const char* suffix = "") {
  std::vector<std::string> v;
  for (int e = first; e <= last; ++e) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "1.e-%03d%s", e, suffix);
    v.push_back(buf);
  }
  return v;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 0.1 A/V down to 1e-12 A/V in 1-2-5 steps: "1.e-001", "5.e-002", "2.e-002", "1.e-002", ...
std::vector<std::string> Sens125() {
  // One head entry and eleven groups of three make 34 entries. "1.e-00n" stands at index 3(n - 1),
  // for example "1.e-002" at index 3.
  std::vector<std::string> v = {"1.e-001"};
  for (int e = 2; e <= 12; ++e)
    for (const char* m : {"5", "2", "1"}) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s.e-%03d", m, e);
      v.push_back(buf);
    }
  return v;
}
}  // namespace

// Bound members store positions in these lists, so inserting or reordering entries changes what a
// stored index means. The returned references are to static lists and stay valid after the call.
const std::vector<std::string>& TechListEntries(TechList list) {
  static const std::vector<std::string> kNone;
  static const std::vector<std::string> kPolarity = {"Negative", "Positive"};
  static const std::vector<std::string> kSens = Decades(1, 12);
  // Copies kSens, so it must be initialised after it. Indices 0 to 11 mean the same in both lists,
  // and the C/V scales take 12 to 15.
  static const std::vector<std::string> kCharge =
      Join(kSens, {"1.e-6 C/V", "1.e-7 C/V", "1.e-8 C/V", "1.e-9 C/V"});
  static const std::vector<std::string> k125 = Sens125();
  static const std::vector<std::string> kAcBias = {"Off", "Below 1 Hz", "Below 100 Hz", "On"};
  static const std::vector<std::string> kImpBias = {"Off", "Below 0.01 Hz", "Below 1 Hz", "Below 100 Hz", "On"};
  static const std::vector<std::string> kTotal = {"8192", "16384", "32768", "65536"};
  static const std::vector<std::string> kPerSine = {"4", "8", "16", "32", "64", "128", "256"};
  static const std::vector<std::string> kScales = {"1", "2", "3"};
  static const std::vector<std::string> kCpPolarity = {"Cathodic", "Anodic"};
  static const std::vector<std::string> kImpSens = Join({"Automatic"}, kSens);
  // Starts at 1.e-000, unlike kImpSens, so the same index differs between the two: index 3 is
  // "1.e-002" here but "1.e-003" there.
  static const std::vector<std::string> kManual = Join({"Automatic"}, Decades(0, 12));
  static const std::vector<std::string> kNoise = Decades(1, 9);
  static const std::vector<std::string> kSampling = Decades(0, 12);
  static const std::vector<std::string> kGain = {"1", "10"};
  static const std::vector<std::string> kChannel = {"Current", "Potentiai", "i1", "i2", "Eref",
                                                    "Vext",    "5",         "6",  "7",  "8"};
  switch (list) {
    case TechList::Polarity: return kPolarity;
    case TechList::Sensitivity: return kSens;
    case TechList::ChargeSensitivity: return kCharge;
    case TechList::Sensitivity125: return k125;
    case TechList::AcBias: return kAcBias;
    case TechList::ImpBias: return kImpBias;
    case TechList::TotalPoints: return kTotal;
    case TechList::PointsPerSine: return kPerSine;
    case TechList::Scales: return kScales;
    case TechList::CpPolarity: return kCpPolarity;
    case TechList::ImpSensitivity: return kImpSens;
    case TechList::ManualSensitivity: return kManual;
    case TechList::NoiseSensitivity: return kNoise;
    case TechList::SamplingSensitivity: return kSampling;
    case TechList::Gain: return kGain;
    case TechList::Channel: return kChannel;
    default: return kNone;
  }
}

// Kinds that match no case below, the default 1 among them, fall through to the plain shared list.
const std::vector<std::string>& TechSensitivityEntries(TechList list, int kind) {
  // Only index 0 differs from the plain decades: "2.e-001" replaces "1.e-001", and index 1 is
  // still "1.e-002".
  static const std::vector<std::string> kHead02 = Join({"2.e-001"}, Decades(2, 12));
  static const std::vector<std::string> kNoiseHead02 = Join({"2.e-001"}, Decades(2, 9));
  if (kind == 2 && (list == TechList::Sensitivity || list == TechList::ChargeSensitivity)) return kHead02;
  if (kind == 2 && list == TechList::NoiseSensitivity) return kNoiseHead02;
  if (kind == 3 && list == TechList::ChargeSensitivity) return TechListEntries(TechList::Sensitivity);
  // The ten decades from 1 mA/V of the earlier two-channel records (the charge list with its
  // C/V scales after them, the noise list to 1e-9).
  static const std::vector<std::string> kFrom3 = Decades(3, 12);
  // Starting at 1.e-003 shifts the indices by two against the default list: index 0 is "1.e-003",
  // and the C/V scales take 10 to 13 instead of 12 to 15.
  static const std::vector<std::string> kChargeFrom3 =
      Join(kFrom3, {"1.e-6 C/V", "1.e-7 C/V", "1.e-8 C/V", "1.e-9 C/V"});
  static const std::vector<std::string> kNoiseFrom3 = Decades(3, 9);
  if (kind == 4 && list == TechList::Sensitivity) return kFrom3;
  if (kind == 4 && list == TechList::ChargeSensitivity) return kChargeFrom3;
  if (kind == 4 && list == TechList::NoiseSensitivity) return kNoiseFrom3;
  return TechListEntries(list);
}

const std::vector<std::string>& TechFieldEntries(const TechFieldDef& f, const TechDialogMembers& m) {
  return f.entries ? f.entries(m) : TechSensitivityEntries(f.list, m.m_sensitivityListKind);
}

namespace {
// The fields in template order: the table's order, or its tab order (fields it leaves out
// follow in the table's order); then the members of each group box right after the first of them.
std::vector<const TechFieldDef*> TemplateOrder(const TechDialogDef& def) {
  // Holds pointers into def.fields and tests for duplicates by address, so two fields sharing an
  // id are both kept. Ids in tabOrder that match no field are ignored.
  std::vector<const TechFieldDef*> order;
  for (int id : def.tabOrder)
    for (const auto& f : def.fields)
      if (f.id == id && std::find(order.begin(), order.end(), &f) == order.end()) order.push_back(&f);
  for (const auto& f : def.fields)
    if (std::find(order.begin(), order.end(), &f) == order.end()) order.push_back(&f);
  for (const auto& box : def.boxes) {
    // The box settles where its earliest member stands in the current order, and its members then
    // follow the order of box.ids. With fields A B C D and a box listing D, B, the anchor is B and
    // the result is A D B C. A box with no field present is skipped.
    auto first = std::find_if(order.begin(), order.end(), [&](const TechFieldDef* f) {
      return std::find(box.ids.begin(), box.ids.end(), f->id) != box.ids.end();
    });
    if (first == order.end()) continue;
    std::vector<const TechFieldDef*> members;
    for (int id : box.ids)
      for (const TechFieldDef* f : order)
        if (f->id == id) members.push_back(f);
    // The pointer is copied out because erase_if below invalidates the iterator first. The anchor
    // stays in the list during that erase to mark the insertion place.
    const TechFieldDef* anchor = *first;
    std::erase_if(order, [&](const TechFieldDef* f) {
      return f != anchor && std::find(members.begin(), members.end(), f) != members.end();
    });
    auto at = std::find(order.begin(), order.end(), anchor);
    at = order.erase(at);
    order.insert(at, members.begin(), members.end());
  }
  return order;
}
}  // namespace

// Runs as the argument of the base constructor, before any member of the dialog exists, so it is
// static and works from the table alone.
platform::DialogTemplate CTechniqueDialog::BuildTemplate(const TechDialogDef& def) {
  using platform::ControlKind;
  platform::DialogTemplate t;
  t.id = def.templateId;
  t.caption = def.caption;
  int label = kLabelIdBase;
  int group = kGroupBoxId - 1;
  int boxId = 0;  // the group box that holds the controls being added
  // Zero means that the frame of that box has not been added yet.
  std::vector<int> boxIds(def.boxes.size(), 0);
  // Gives each control the id of the box that holds it, or 0 outside any box. Frames are pushed
  // directly and do not pass through here.
  auto add = [&](platform::ControlTemplate c) {
    c.group = boxId;
    t.controls.push_back(std::move(c));
  };
  for (const TechFieldDef* fp : TemplateOrder(def)) {
    const TechFieldDef& f = *fp;
    boxId = 0;
    for (size_t b = 0; b < def.boxes.size(); ++b) {
      const auto& ids = def.boxes[b].ids;
      if (std::find(ids.begin(), ids.end(), f.id) == ids.end()) continue;
      // The frame is added just before the first member of its box, and later members reuse its
      // id. A field listed in several boxes belongs to the first one, because the loop stops
      // there.
      if (boxIds[b] == 0) {
        boxIds[b] = group--;
        t.controls.push_back({boxIds[b], ControlKind::Group, def.boxes[b].caption});
      }
      boxId = boxIds[b];
      break;
    }
    // This frame and those of def.groups only stand before a field; unlike def.boxes, they do not
    // mark the controls after them as members.
    if (!def.groupBox.empty() && f.id == def.groupBoxBefore)
      t.controls.push_back({kGroupBoxId, ControlKind::Group, def.groupBox});
    for (const auto& g : def.groups)
      if (g.first == f.id) t.controls.push_back({group--, ControlKind::Group, g.second});
    switch (f.kind) {
      case TechFieldKind::Float:
      case TechFieldKind::Int:
        add({label++, ControlKind::Static, f.label});
        add({f.id, ControlKind::Edit, ""});
        break;
      case TechFieldKind::List:
      {
        add({label++, ControlKind::Static, f.label});
        platform::ControlTemplate c{f.id, ControlKind::Combo, ""};
        // These entries must be present before the first exchange. Other lists stay empty here,
        // since their entries may depend on members, and are filled at opening.
        if (TechListInTemplate(f.list) && !f.entries) c.items = TechListEntries(f.list);
        add(c);
        break;
      }
      case TechFieldKind::Check:
        add({f.id, ControlKind::Check, f.label});
        break;
      case TechFieldKind::Radio:
        for (size_t k = 0; k < f.radioCaptions.size(); ++k) {
          // The constructor computes the same ids when it installs the handlers of mirrored radio
          // groups, so both places must change together.
          const int id = k < f.radioIds.size() ? f.radioIds[k] : f.id + static_cast<int>(k);
          platform::ControlTemplate c{id, ControlKind::Radio, f.radioCaptions[k]};
          // Only the first button starts a group, which keeps neighbouring radio groups apart.
          c.groupStart = (k == 0);
          add(c);
        }
        break;
      case TechFieldKind::Button:
        add({f.id, ControlKind::Button, f.label});
        break;
      case TechFieldKind::Static:
        add({f.id, ControlKind::Static, f.label});
        break;
    }
  }
  if (def.runButtonId) t.controls.push_back({def.runButtonId, ControlKind::Button, def.runButtonCaption});
  platform::ControlTemplate ok{platform::kIdcOk, ControlKind::Button, "OK"};
  ok.defaultButton = def.okIsDefault;
  t.controls.push_back(ok);
  t.controls.push_back({platform::kIdcCancel, ControlKind::Button, "Cancel"});
  if (def.helpId) t.controls.push_back({def.helpId, ControlKind::Button, "&Help"});
  return t;
}

CTechniqueDialog::CTechniqueDialog(const TechDialogDef& def) : platform::Dialog(BuildTemplate(def)), def_(def) {
  // The members already have their own initial values here, so defaults needs to set only those
  // that differ.
  if (def_.defaults) def_.defaults(*this);
  for (const auto& f : def_.fields) {
    if (f.exchange > 0) exchangeOrder_.push_back(&f);
    if (!f.mirror) continue;
    // Mirrored members follow their control's own notifications.
    if (f.kind == TechFieldKind::List) {
      On(f.id, [this, &f] { *f.IntIn(*this) = GetSel(f.id); }, Notify::SelChange);
    } else if (f.kind == TechFieldKind::Radio) {
      for (size_t k = 0; k < f.radioCaptions.size(); ++k) {
        const int id = k < f.radioIds.size() ? f.radioIds[k] : f.id + static_cast<int>(k);
        // Stores the button's position in the group, not its control id, matching what CheckRadio
        // is given at opening.
        On(id, [this, &f, k] { *f.IntIn(*this) = static_cast<int>(k); });
      }
    }
  }
  // Fields with equal exchange numbers keep their table order, and with it the order of their
  // messages.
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
  for (const auto& rule : def_.toggles) On(rule.boxId, [this, &rule] { OnToggle(rule); });
  for (const auto& h : def_.handlers) {
    auto fn = h.second;
    On(h.first, [this, fn] { fn(*this); });
  }
  for (const auto& h : def_.selHandlers) {
    auto fn = h.second;
    On(h.first, [this, fn] { fn(*this); }, Notify::SelChange);
  }
}

// Stops at the first refused field. When saving, fields earlier in the exchange order then already
// hold their new values while later ones keep the old, so members after a refused OK can be a
// mixture.
void CTechniqueDialog::DoDataExchange(platform::DataExchange& dx) {
  TechDialogMembers& m = *this;
  for (const TechFieldDef* f : exchangeOrder_) {
    if (dx.failed) return;
    switch (f->kind) {
      case TechFieldKind::Float: {
        float& v = *f->FloatIn(m);
        platform::DDX_Text(dx, f->id, v);
        // Comparing as float lets a typed value equal the limit. With a limit of 0.1, the float
        // 0.1 is about 0.1000000015 and would exceed the double limit.
        if (f->ranged) platform::DDV_MinMaxFloat(dx, f->id, v, static_cast<float>(f->lo), static_cast<float>(f->hi));
        break;
      }
      case TechFieldKind::Int: {
        int& v = *f->IntIn(m);
        platform::DDX_Text(dx, f->id, v);
        if (f->ranged) platform::DDV_MinMaxInt(dx, f->id, v, static_cast<long>(f->lo), static_cast<long>(f->hi));
        break;
      }
      case TechFieldKind::List:
        platform::DDX_CBIndex(dx, f->id, *f->IntIn(m));
        break;
      case TechFieldKind::Check: {
        int& v = *f->IntIn(m);
        platform::DDX_Check(dx, f->id, v);
        // A two-state box shows a member of 2 as set and gives back only 0 or 1.
        if (dx.save && v == 2) v = 1;
        break;
      }
      case TechFieldKind::Radio:
        platform::DDX_Radio(dx, f->id, *f->IntIn(m));
        break;
      case TechFieldKind::Button:
      case TechFieldKind::Static:
        break;
    }
  }
}

bool CTechniqueDialog::OnInitDialog() {
  // The framework's exchange ran before the lists were filled: fill them, then select again.
  TechDialogMembers& m = *this;
  if (def_.captionFlag && m.*(def_.captionFlag) == 1) SetCaption(def_.flagCaption);
  for (const auto& f : def_.fields) {
    // A mirrored radio group takes no part in the exchange, so its button is set here.
    if (f.kind == TechFieldKind::Radio && f.mirror) CheckRadio(f.id, *f.IntIn(m));
    if (f.kind != TechFieldKind::List || (TechListInTemplate(f.list) && !f.entries)) continue;
    ResetContent(f.id);
    // The entries are chosen now, so m_sensitivityListKind and any member that entries reads must
    // be set before the dialog opens.
    for (const auto& e : TechFieldEntries(f, m)) AddString(f.id, e);
    SetSel(f.id, *f.IntIn(m));
  }
  for (const auto& rule : def_.toggles) ApplyToggle(rule);
  for (const auto& t : def_.initTexts) SetText(t.first, t.second);
  if (def_.pattern == TechPattern::A) {
    // The mode comes from the three flags, not from the incoming m_e2Mode. If several are set, the
    // last test wins: Constant E together with Diff Scan opens as mode 3.
    int mode = 0;
    if (m.*(def_.e2ConstFlag)) mode = 1;
    if (m_e2Scan) mode = 2;
    if (m_e2DiffScan) mode = 3;
    m_e2Mode = mode;
    CheckRadio(kIdE2Off, mode);
    Enable(def_.e2PotentialId, mode == 1);
    Enable(def_.e2DiffId, mode == 3);
  } else if (def_.pattern == TechPattern::B) {
    Enable(kIdE2Potential, m_e2Scan == 0);
  }
  // Runs last, so the hook can override the texts, selections and enabled states set above.
  if (def_.onInit) def_.onInit(*this);
  return true;
}

// With enableWhenSet false, a member of 1 disables the edit and 0 enables it; with true it is the
// reverse.
void CTechniqueDialog::ApplyToggle(const TechToggleRule& rule) {
  const bool set = this->*(rule.member) != 0;
  const bool on = rule.enableWhenSet ? set : !set;
  Enable(rule.editId, on);
  for (int id : rule.more) Enable(id, on);
}

// Inverts the member without reading the box, so the two must agree when the dialog opens. Any
// nonzero value, 2 included, becomes 0.
void CTechniqueDialog::OnToggle(const TechToggleRule& rule) {
  int& v = this->*(rule.member);
  v = v == 0 ? 1 : 0;
  ApplyToggle(rule);
}

// Keeps the mode, the three flags, the radio button and the two edits in step. At most one flag is
// set afterwards, and modes 0 and 2 leave both edits disabled.
void CTechniqueDialog::SetE2Mode(int mode) {
  m_e2Mode = mode;
  this->*(def_.e2ConstFlag) = mode == 1;
  m_e2Scan = mode == 2;
  m_e2DiffScan = mode == 3;
  CheckRadio(kIdE2Off, mode);
  Enable(def_.e2PotentialId, mode == 1);
  Enable(def_.e2DiffId, mode == 3);
}

// Serves both patterns: a radio choice in A, which a repeated click leaves unchanged, and a check
// box in B, where each click inverts the state.
void CTechniqueDialog::OnE2Scan() {
  if (def_.pattern == TechPattern::A) {
    SetE2Mode(2);
    return;
  }
  // Pattern B: the box toggled itself; the member follows and Potential is fixed only when not scanning.
  m_e2Scan = m_e2Scan ? 0 : 1;
  Enable(kIdE2Potential, m_e2Scan == 0);
}

// The flag is raised before OnOK so that it is already set when the dialog ends.
void CTechniqueDialog::OnRun() {
  m_runRequested = 1;
  OnOK();
  // A refused field keeps the dialog open: the run request must not outlive it.
  if (!Ended()) m_runRequested = 0;
}
