/*
 * Holds the tables that describe the earlier-series dialogs, builds them on first request and
 * finds them by class name. Family functions fill the registry through Dlg, whose constructor
 * creates an entry and whose calls append fields, boxes, rules and handlers. The finders go
 * through Tables(), which runs all families once before the first lookup. Entry lists live in
 * static caches because the tables refer to them by address. The electrode helpers add groups of
 * fields, and the order in which they are called sets the exchange numbers.
 */
#include "series/seriesdlg.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string>

#include "series/seriesbuild.h"

namespace {

// A map rather than a vector, because Dlg::def and the pointers handed out by the finders must
// stay valid while further classes are added. std::less<> allows lookup by string_view without
// making a std::string.
std::map<std::string, TechDialogDef, std::less<>>& Registry() {
  static std::map<std::string, TechDialogDef, std::less<>> r;
  return r;
}

// The families run inside the initialiser of a static, so they run once, on the first call. They
// must not call Tables() or a finder themselves, since that would re-enter the initialiser; Dlg
// uses Registry() directly for this reason.
const std::map<std::string, TechDialogDef, std::less<>>& Tables() {
  static const bool filled = [] {
    AddSeriesAcvDialogs();
    AddSeriesBeDialogs();
    AddSeriesCaDialogs();
    AddSeriesCcDialogs();
    AddSeriesCpDialogs();
    AddSeriesCvDialogs();
    AddSeriesHmvFtacvDialogs();
    AddSeriesPulseDialogs();
    AddSeriesSweepDialogs();
    AddSeriesMiscDialogs();
    AddSeriesProbeDialogs();
    AddSeriesSingleDialogs();
    AddSeriesSwvDialogs();
    AddSeriesSsfIpadImpDialogs();
    AddSeriesTpaStepDialogs();
    AddSeriesItDialogs();
    AddSeriesImpDialogs();
    return true;
  }();
  (void)filled;
  return Registry();
}

// Writes the exponent with three digits, so Sens(5, 3) gives "5.e-003". Steps125 finds its start
// by comparing these strings, so both sides must come from here.
std::string Sens(int mantissa, int exp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d.e-%03d", mantissa, exp);
  return buf;
}

// Builds a list on the first request for its key and returns the stored one afterwards. Map nodes
// do not move, so the reference stays valid as other lists are added. make is a plain function
// pointer and cannot capture, so its parameters travel inside the key and are parsed back out of
// it.
const series::Entries& Cached(const std::string& key, series::Entries (*make)(const std::string&)) {
  static std::map<std::string, series::Entries> cache;
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, make(key)).first;
  return it->second;
}

// The full 1-2-5 ladder "1.e-001", "5.e-002", "2.e-002", "1.e-002" ... "1.e-012".
series::Entries Ladder125() {
  // Yields 34 entries: "1.e-001" alone, then three for each exponent from 2 to 12.
  series::Entries v = {Sens(1, 1)};
  for (int e = 2; e <= 12; ++e)
    for (int m : {5, 2, 1}) v.push_back(Sens(m, e));
  return v;
}

}  // namespace

const TechDialogDef* FindSeriesDialog(std::string_view className) {
  const auto& t = Tables();
  auto it = t.find(className);
  return it == t.end() ? nullptr : &it->second;
}

const TechDialogDef& SeriesDialog(std::string_view className) {
  // Stands in for an unknown class: template id 0 and no fields. Callers that must tell the
  // difference use FindSeriesDialog, which returns null.
  static const TechDialogDef kEmpty{0, "", {}};
  const TechDialogDef* d = FindSeriesDialog(className);
  return d ? *d : kEmpty;
}

// The caller owns the dialog; an unknown class name gives null.
std::unique_ptr<CTechniqueDialog> MakeSeriesDialog(std::string_view className) {
  const TechDialogDef* d = FindSeriesDialog(className);
  if (!d) return nullptr;
  return std::make_unique<CTechniqueDialog>(*d);
}

const std::vector<const TechDialogDef*>& AllSeriesDialogs() {
  // Collected once, after Tables() has run every family, and therefore sorted by class name and
  // not by family.
  static const std::vector<const TechDialogDef*> all = [] {
    std::vector<const TechDialogDef*> v;
    for (const auto& [name, def] : Tables()) v.push_back(&def);
    return v;
  }();
  return all;
}

namespace series {

const Entries& Decades(int first, int last) {
  return Cached("dec" + std::to_string(first) + "-" + std::to_string(last), [](const std::string& k) {
    int a = 0, b = 0;
    std::sscanf(k.c_str(), "dec%d-%d", &a, &b);
    Entries v;
    for (int e = a; e <= b; ++e) v.push_back(Sens(1, e));
    return v;
  });
}

// The head entry replaces "1.e-001", so Decades02(10) still has ten entries: "2.e-001", then
// "1.e-002" to "1.e-010". Its key cannot clash with that of Decades(2, 10), which is "dec2-10"
// without the zero.
const Entries& Decades02(int last) {
  return Cached("dec02-" + std::to_string(last), [](const std::string& k) {
    int b = 0;
    std::sscanf(k.c_str(), "dec02-%d", &b);
    Entries v = {Sens(2, 1)};
    for (int e = 2; e <= b; ++e) v.push_back(Sens(1, e));
    return v;
  });
}

// Skips to the entry with mantissa 1 at firstExp, then takes up to count entries; the end of the
// ladder can cut this short. Steps125(1, 28) runs from "1.e-001" to "1.e-010". An exponent outside
// the ladder gives an empty list.
const Entries& Steps125(int firstExp, int count) {
  return Cached("125-" + std::to_string(firstExp) + "-" + std::to_string(count), [](const std::string& k) {
    int a = 0, n = 0;
    std::sscanf(k.c_str(), "125-%d-%d", &a, &n);
    Entries all = Ladder125();
    size_t from = 0;
    while (from < all.size() && all[from] != Sens(1, a)) ++from;
    Entries v;
    for (size_t i = from; i < all.size() && static_cast<int>(v.size()) < n; ++i) v.push_back(all[i]);
    return v;
  });
}

const Entries& Steps125Wide() {
  return Cached("125wide", [](const std::string&) {
    // Four entries replace the first four of the plain ladder, so both have 34 and agree from
    // position 3, "1.e-002", onwards.
    Entries v = {Sens(2, 1), Sens(1, 1), Sens(4, 2), Sens(1, 2)};
    Entries all = Ladder125();
    for (size_t i = 4; i < all.size(); ++i) v.push_back(all[i]);  // from "5.e-003"
    return v;
  });
}

// Cached by the address of ladder, not its contents, so pass only lists that live as long as the
// program, such as the cached ones above.
const Entries& WithAutomatic(const Entries& ladder) {
  static std::map<const Entries*, Entries> cache;
  auto it = cache.find(&ladder);
  if (it == cache.end()) {
    Entries v = {"Automatic"};
    v.insert(v.end(), ladder.begin(), ladder.end());
    it = cache.emplace(&ladder, std::move(v)).first;
  }
  return it->second;
}

const Entries& Fixed(std::initializer_list<const char*> strings) {
  std::string key = "fixed";
  // The separator keeps lists apart that would join to the same text, such as {"ab"} and {"a",
  // "b"}.
  for (const char* s : strings) key += std::string("|") + s;
  static std::map<std::string, Entries> cache;
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, Entries(strings.begin(), strings.end())).first;
  return it->second;
}

// In these arrays slot 0 is unused, and a 0 or null marks an electrode that lacks the control:
// electrode 1 has no potential or "Scan", and only 5 to 8 have gain and coupling. Loops must stay
// within the filled slots. The potential ids do not rise with the electrode number, so look them
// up and never compute them.
const int kOnId[9] = {0, 1012, 521, 524, 525, 526, 527, 528, 530};
const int kPotId[9] = {0, 0, 522, 535, 532, 523, 536, 533, 529};
const int kSensId[9] = {0, 321, 510, 511, 512, 513, 514, 515, 516};
const int kScanId[9] = {0, 0, 1199, 1200, 1201, 1202, 1203, 1204, 1205};
const int kGainId[9] = {0, 0, 0, 0, 0, 1697, 1698, 1699, 1700};
const int kAcId[9] = {0, 0, 0, 0, 0, 1701, 1702, 1703, 1704};
int M::* const kOnM[9] = {nullptr, &M::m_e1On, &M::m_e2On, &M::m_e3On, &M::m_e4On,
                          &M::m_e5On,  &M::m_e6On, &M::m_e7On, &M::m_e8On};
int M::* const kScanM[9] = {nullptr, nullptr, &M::m_e2Scan, &M::m_e3Scan, &M::m_e4Scan,
                            &M::m_e5Scan, &M::m_e6Scan, &M::m_e7Scan, &M::m_e8Scan};
int M::* const kStepM[9] = {nullptr, nullptr, &M::m_e2Step, &M::m_e3Step, &M::m_e4Step,
                            &M::m_e5Step, &M::m_e6Step, &M::m_e7Step, &M::m_e8Step};
int M::* const kSensM[9] = {nullptr, &M::m_sensitivity, &M::m_e2Sensitivity, &M::m_e3Sensitivity,
                            &M::m_e4Sensitivity, &M::m_e5Sensitivity, &M::m_e6Sensitivity,
                            &M::m_e7Sensitivity, &M::m_e8Sensitivity};
int M::* const kGainM[9] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                            &M::m_e5Gain10, &M::m_e6Gain10, &M::m_e7Gain10, &M::m_e8Gain10};
int M::* const kAcM[9] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                          &M::m_e5AcCoupling, &M::m_e6AcCoupling, &M::m_e7AcCoupling, &M::m_e8AcCoupling};
float M::* const kPotM[9] = {nullptr, nullptr, &M::m_e2Potential, &M::m_e3Potential, &M::m_e4Potential,
                             &M::m_e5Potential, &M::m_e6Potential, &M::m_e7Potential, &M::m_e8Potential};

// emplace leaves an existing entry alone, so using a class name twice would append the second set
// of fields to the first, with exchange numbers starting again at 1.
Dlg::Dlg(const char* className, int templateId, const char* caption)
    : def(Registry().emplace(className, TechDialogDef{templateId, caption, {}}).first->second) {
  def.className = className;
  def.helpId = platform::kIdHelpCommand;
}

TechFieldDef& Dlg::Add(TechFieldDef f) {
  // The field makers pass 1 merely to mark a field as exchanged; the real number is given here. A
  // field with 0 keeps it and uses up no number.
  if (f.exchange > 0) f.exchange = ++exchange_;
  def.fields.push_back(std::move(f));
  return def.fields.back();
}

Dlg& Dlg::Num(int id, const char* label, float M::*m, double lo, double hi) {
  Add(FloatField(id, label, m, lo, hi, 1));
  return *this;
}

Dlg& Dlg::Count(int id, const char* label, int M::*m, long lo, long hi) {
  Add(IntField(id, label, m, lo, hi, 1));
  return *this;
}

Dlg& Dlg::List(int id, const char* label, int M::*m, const Entries& entries) {
  TechFieldDef& f = Add(ListField(id, label, m, TechList::None, 1));
  // Only the address is captured, so entries must outlive the table. Never pass a local vector.
  const Entries* e = &entries;
  f.entries = [e](const M&) -> const Entries& { return *e; };
  return *this;
}

Dlg& Dlg::ListBy(int id, const char* label, int M::*m, const Entries& (*choose)(const M&)) {
  TechFieldDef& f = Add(ListField(id, label, m, TechList::None, 1));
  f.entries = choose;
  return *this;
}

Dlg& Dlg::Check(int id, const char* label, int M::*m) {
  Add(CheckField(id, label, m, 1));
  return *this;
}

Dlg& Dlg::Radio(int firstId, std::vector<std::string> captions, int M::*m) {
  Add(RadioField(firstId, std::move(captions), m, 1));
  return *this;
}

Dlg& Dlg::Button(int id, const char* caption) {
  Add(ButtonField(id, caption));
  return *this;
}

// Gives the field's exchange number back, which works only for the last field added. If that was
// number 3, it becomes 0 and the next field is 3, leaving no gap. At least one field must exist.
Dlg& Dlg::Mirror() {
  TechFieldDef& f = def.fields.back();
  if (f.exchange > 0) {
    f.exchange = 0;
    --exchange_;
  }
  f.mirror = true;
  return *this;
}

Dlg& Dlg::Unbound() {
  TechFieldDef& f = def.fields.back();
  if (f.exchange > 0) {
    f.exchange = 0;
    --exchange_;
  }
  return *this;
}

Dlg& Dlg::Box(const char* caption, std::vector<int> ids) {
  def.boxes.push_back({caption, std::move(ids)});
  return *this;
}

Dlg& Dlg::Tab(std::vector<int> ids) {
  def.tabOrder = std::move(ids);
  return *this;
}

Dlg& Dlg::Rule(int boxId, int M::*m, std::vector<int> ids, bool enableWhenSet) {
  // The rule has one slot for its first control and a separate list for the others; an empty ids
  // leaves 0 in the slot.
  TechToggleRule r{boxId, ids.empty() ? 0 : ids.front(), m, enableWhenSet, {}};
  if (ids.size() > 1) r.more.assign(ids.begin() + 1, ids.end());
  def.toggles.push_back(std::move(r));
  return *this;
}

Dlg& Dlg::OnClick(int id, void (*fn)(CTechniqueDialog&)) {
  def.handlers.emplace_back(id, fn);
  return *this;
}

Dlg& Dlg::OnSelChange(int id, void (*fn)(CTechniqueDialog&)) {
  def.selHandlers.emplace_back(id, fn);
  return *this;
}

Dlg& Dlg::Disabled(std::vector<int> ids) {
  // The earlier onInit is captured and run first, so repeated calls add up instead of replacing
  // one another.
  auto before = def.onInit;
  def.onInit = [before, ids](CTechniqueDialog& dlg) {
    if (before) before(dlg);
    for (int id : ids) dlg.Enable(id, false);
  };
  return *this;
}

Dlg& Dlg::NoHelp() {
  def.helpId = 0;
  return *this;
}

Dlg& Dlg::Defaults(void (*fn)(M&)) {
  def.defaults = fn;
  return *this;
}

}  // namespace series

namespace series {

void Ons(Dlg& d, int from, int to) {
  for (int e = from; e <= to; ++e) d.Check(kOnId[e], e == 1 ? "E1 On" : "On", kOnM[e]);
}

void Scans(Dlg& d, int to, bool step) {
  for (int e = 2; e <= to; ++e) d.Check(kScanId[e], step ? "Step" : "Scan", step ? kStepM[e] : kScanM[e]);
}

// The chosen order becomes the exchange order. It matters only when the range holds both 6 and 7;
// for electrodes 1 to 4 both arrays give the same result. firstLabel is used for electrode 1
// alone.
void Sensitivities(Dlg& d, int from, int to, const Entries& entries, const char* firstLabel, bool sevenFirst) {
  static const int kSevenFirst[] = {1, 2, 3, 4, 5, 7, 6, 8};
  static const int kInOrder[] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int e : sevenFirst ? kSevenFirst : kInOrder)
    if (e >= from && e <= to) d.List(kSensId[e], e == 1 ? firstLabel : "Sensitivity (A/V)", kSensM[e], entries);
}

void Potentials(Dlg& d, int to, double lo, double hi) {
  for (int e = 2; e <= to; ++e) d.Num(kPotId[e], "Potential (V)", kPotM[e], lo, hi);
}

void AcGains(Dlg& d) {
  for (int e = 5; e <= 8; ++e) {
    d.Check(kAcId[e], "AC Coupling", kAcM[e]);
    d.Check(kGainId[e], "Gain 10", kGainM[e]);
  }
}

// Covers electrodes 2 to 8; electrode 1 gets no box. scan and acGains must match the fields really
// added, because the boxes only name ids.
void ElectrodeBoxes(Dlg& d, int full, bool scan, bool acGains) {
  static const char* kNames[] = {"", "", "Electrode 2", "Electrode 3", "Electrode 4", "Electrode 5",
                                 "Electrode 6", "Electrode 7", "Electrode 8"};
  for (int e = 2; e <= 8; ++e) {
    std::vector<int> ids;
    if (e <= full) {
      ids = {kPotId[e], kSensId[e], kOnId[e]};
      if (scan) ids.push_back(kScanId[e]);
    } else if (acGains) {
      ids = {kAcId[e], kGainId[e], kOnId[e]};
    } else {
      ids = {kOnId[e]};
    }
    d.Box(kNames[e], ids);
  }
}

// Ticking an electrode's box disables its own potential field.
void ScanRules(Dlg& d, int to, bool step) {
  for (int e = 2; e <= to; ++e) d.Rule(kScanId[e], step ? kStepM[e] : kScanM[e], {kPotId[e]});
}

// The result tells whether the id belongs to electrode 2; for any other id nothing is added. list
// is read only for the sensitivity, and diff only for Differential E.
bool SweepE2Field(Dlg& d, int id, double pot, double diff, const Entries* list) {
  static const std::vector<std::string> kModes = {"Off", "Constant E", "Scan", "Diff Scan"};
  switch (id) {
    case kIdE2On: d.Check(kIdE2On, "On", &M::m_e2On); return true;
    case kIdE2ScanBox:
      d.Check(kIdE2ScanBox, "Scan", &M::m_e2Scan).Rule(kIdE2ScanBox, &M::m_e2Scan, {kIdE2Potential});
      return true;
    case kIdE2Potential: d.Num(kIdE2Potential, "Potential (V)", &M::m_e2Potential, -pot, pot); return true;
    case kIdE2Sensitivity: d.List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, *list); return true;
    case kIdE2DiffE: d.Num(kIdE2DiffE, "Differential E (V)", &M::m_differentialE, -diff, diff); return true;
    case kIdFirstRadio: d.Radio(kIdFirstRadio, kModes, &M::m_e2Mode); return true;
    default: return false;
  }
}

void E2Block(Dlg& d, double pot, const Entries& list) {
  d.Check(kIdE2On, "On", &M::m_e2On)
      .Check(kIdE2ScanBox, "Scan", &M::m_e2Scan)
      .Num(kIdE2Potential, "Potential (V)", &M::m_e2Potential, -pot, pot)
      .List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, list)
      .Rule(kIdE2ScanBox, &M::m_e2Scan, {kIdE2Potential})
      .Box("Electrode 2", {kIdE2Potential, kIdE2Sensitivity, kIdE2On, kIdE2ScanBox});
}

void SweepE2Box(Dlg& d, const std::vector<int>& order) {
  // The sensitivity id decides whether there is a box. The potential is then put in without a
  // check, so an order with one must have the other.
  if (Has(order, kIdE2Sensitivity)) {
    std::vector<int> box = {kIdE2Potential};
    if (Has(order, kIdE2DiffE)) box.push_back(kIdE2DiffE);
    box.push_back(kIdE2Sensitivity);
    for (int id : {kIdE2On, kIdE2ScanBox, kIdFirstRadio})
      if (Has(order, id)) box.push_back(id);
    d.Box("Electrode 2", box);
  }
  if (Has(order, kIdFirstRadio)) {
    d.def.pattern = TechPattern::A;
    d.def.e2ConstFlag = &M::m_e2ConstantE;
  }
}

}  // namespace series

namespace series {
const Entries& Empty() {
  static const Entries e;
  return e;
}
// A given position can mean a different value in each list: position 0 is "1.e-001" in the plain
// ladder and "2.e-001" in the wide one.
const Entries& AltList125(const M& m) { return m.m_altSensitivityList == 0 ? Steps125(1, 34) : Steps125Wide(); }
const Entries& KindList(const M& m) {
  if (m.m_sensitivityListKind == 1) return Decades(1, 12);
  if (m.m_sensitivityListKind == 2) return Steps125(1, 34);
  return Empty();
}
const Entries& DecadesByKind(const M& m) {
  if (m.m_sensitivityListKind == 0) return Decades(3, 12);
  if (m.m_sensitivityListKind == 1) return Decades(1, 12);
  if (m.m_sensitivityListKind == 2) return Decades02(12);
  return Empty();
}
// Constructed at program start, so the tables must not be built first from a static initialiser in
// another file.
const std::vector<std::string> kSimSeq = {"Simultaneous", "Sequential"};

// Every call stores a new string, even for a repeated text. Moving the strings could invalidate
// the pointers, as short ones may hold their characters inside the object.
const char* KeepLabel(std::string text) {
  static std::deque<std::string> kept;  // a deque keeps the strings where they are
  kept.push_back(std::move(text));
  return kept.back().c_str();
}

bool Has(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void OnCreateNewPattern(CTechniqueDialog& dlg) {
  // Set before OnOK so that the flag is already in place while OK runs.
  dlg.m_createNewPattern = 1;
  dlg.OnOK();
}
}  // namespace series

namespace series {
// "On" always covers electrodes 2 to 8, whatever full is, while "Scan" and the sensitivities stop
// at full.
void MultiHead(Dlg& d, int full, bool step, const Entries& sens, bool sevenFirst) {
  Ons(d, 2, 8);
  Scans(d, full, step);
  Sensitivities(d, 1, full, sens, "&Sensitivity (A/V)", sevenFirst);
}

void MultiTail(Dlg& d, int full, bool step, int M::*mode, bool indep, bool modeBeforeE1) {
  if (mode && modeBeforeE1) d.Radio(kIdFirstRadio, kSimSeq, mode);
  d.Check(kIdE1On, "E1 On", &M::m_e1On);
  if (mode && !modeBeforeE1) d.Radio(kIdFirstRadio, kSimSeq, mode);
  if (indep) d.Check(kIdIndependentCell, "Independent Cell", &M::m_independentCell);
  // Eight full electrodes leave none for coupling and gain; with full 4, electrodes 5 to 8 get
  // them. AcGains always starts at 5, so any other value below 8 would not line up with the boxes.
  const bool gains = full < 8;
  if (gains) AcGains(d);
  if (mode) d.Box(step ? "Step Mode" : "Scan Mode", {kIdFirstRadio});
  ElectrodeBoxes(d, full, true, gains);
  ScanRules(d, full, step);
}
}  // namespace series
