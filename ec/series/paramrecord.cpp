/*
 * Finds technique dialogs by class name and snaps free-form numbers to fixed scales. A scale is a
 * list of rungs, each pairing a float value with a double threshold, built from decimal text by
 * the ladder builders and searched from the top by Snap. Plain value lists are drawn from the same
 * scales, so an index from Snap also addresses the matching list entry. The lookup map and the
 * fixed scales are function-local statics, built on first use.
 */
#include "series/paramrecord.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/techname.h"
#include "platform/text.h"
#include "series/recordfields.h"
#include "series/seriesdlg.h"
#include "setup/param32d.h"

namespace records {

namespace {

// The current technique dialogs by class name (setup/techdlg.h).
const std::map<std::string, const TechDialogDef& (*)(), std::less<>>& CurrentDialogs() {
  // std::less<> lets find and count take a string_view without building a std::string. The map
  // stores functions, so a dialog definition is requested only once its name is matched.
  static const std::map<std::string, const TechDialogDef& (*)(), std::less<>> m = {
      {"CCv3200d", DlgCv3200d},   {"CCv3202D", DlgCv3202D},   {"CLsv23C", DlgLsv23C},     {"CLsv3202C", DlgLsv3202C},
      {"CScv23C", DlgScv23C},     {"CScv26C", DlgScv26C},     {"CTafel23C", DlgTafel23C}, {"CCa23C", DlgCa23C},
      {"CCa26C", DlgCa26C},       {"CCc23C", DlgCc23C},       {"CDpv23C", DlgDpv23C},     {"CDpv26C", DlgDpv26C},
      {"CNpv23C", DlgNpv23C},     {"CNpv26C", DlgNpv26C},     {"CDnpv23C", DlgDnpv23C},   {"CDnpv26B", DlgDnpv26B},
      {"CDnpv26C", DlgDnpv26C},   {"CSwv23C", DlgSwv23C},     {"CSwv26C", DlgSwv26C},     {"CAcv23C", DlgAcv23C},
      {"CShacv23C", DlgShacv23C}, {"CFtAcv", DlgFtAcv},       {"CHmv23C", DlgHmv23C},     {"CIt23C", DlgIt23C},
      {"CIt26C", DlgIt26C},       {"CBe23C", DlgBe23C},       {"CDpa23C", DlgDpa23C},     {"CDpa32C", DlgDpa32C},
      {"CDdpa23C", DlgDdpa23C},   {"CTpa23C", DlgTpa23C},     {"CTpa3202B", DlgTpa3202B}, {"CIpad23C", DlgIpad23C},
      {"CSsf", DlgSsf},           {"CStep23C", DlgStep23C},   {"CCp32C", DlgCp32C},       {"CCpcr32C", DlgCpcr32C},
      {"CCpcs32C", DlgCpcs32C},   {"CPsa23B", DlgPsa23B},     {"COcpt23D", DlgOcpt23D},   {"CImp32D", DlgImp32D},
      {"CImpe23C", DlgImpe23C},   {"CImpt23C", DlgImpt23C},   {"CEcn23C", DlgEcn23C},     {"CSmpl", DlgSmpl},
  };
  return m;
}

double Decimal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// exp is the size of a negative exponent: Power(5, 4) gives "5e-4".
std::string Power(int mantissa, int exp) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%de-%d", mantissa, exp);
  return buf;
}

// The extra .001 keeps a float that rounds slightly above its decimal value from passing the
// threshold: 1e-4f stays below 1.001e-4 and so is not lifted to the next rung.
std::string Threshold(int mantissa, int exp) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.001e-%d", mantissa, exp);
  return buf;
}

Rung RungOf(const std::string& value, const std::string& above) {
  return {std::strtof(value.c_str(), nullptr), Decimal(above)};
}

// Exponents run upward so the values run downward, the order Snap needs. With mantissa 5, the 1e-3
// rung takes anything above 5.001e-4; with mantissa 1, anything above 1.001e-4.
Scale Decades(int firstExp, int lastExp, int thresholdMantissa) {
  Scale s;
  for (int e = firstExp; e <= lastExp; ++e) s.push_back(RungOf(Power(1, e), Threshold(thresholdMantissa, e + 1)));
  return s;
}

}  // namespace

// Series dialogs take precedence over the map. An unknown name goes to SeriesDialog, so that
// function decides the outcome.
const TechDialogDef& RecordDialog(std::string_view className) {
  if (const TechDialogDef* d = FindSeriesDialog(className)) return *d;
  const auto& m = CurrentDialogs();
  auto it = m.find(className);
  return it == m.end() ? SeriesDialog(className) : it->second();
}

bool IsRecordDialog(std::string_view className) {
  return FindSeriesDialog(className) != nullptr || CurrentDialogs().count(className) != 0;
}

// A negative index becomes a huge unsigned number and fails the range test; value is then left as
// it was.
void IndexToValue(const std::vector<float>& table, std::int32_t index, float& value) {
  if (static_cast<std::uint32_t>(index) < table.size()) value = table[static_cast<std::size_t>(index)];
}

Rung MakeRung(const char* value, const char* above) { return RungOf(value, above); }

Scale HalfDecade(int firstExp, int lastExp) { return Decades(firstExp, lastExp, 5); }
Scale UpwardDecade(int firstExp, int lastExp) { return Decades(firstExp, lastExp, 1); }

Scale Ladder125(int firstExp, int count) {
  // The mantissas and exponents going down: 1e-first, 5e-(first+1), 2e-(first+1), 1e-(first+1) ...
  std::vector<std::pair<int, int>> steps;
  int exp = firstExp;
  steps.push_back({1, exp});
  // One step more than count is needed, because each rung takes its threshold from the step below.
  // Steps arrive in threes, so surplus ones may remain unused. Ladder125(3, 3) yields 1e-3, 5e-4
  // and 2e-4, the last with threshold 1.001e-4.
  while (static_cast<int>(steps.size()) < count + 1) {
    ++exp;
    for (int m : {5, 2, 1}) steps.push_back({m, exp});
  }
  Scale s;
  for (int k = 0; k < count; ++k) {
    const auto& lower = steps[static_cast<std::size_t>(k) + 1];
    s.push_back(RungOf(Power(steps[static_cast<std::size_t>(k)].first, steps[static_cast<std::size_t>(k)].second),
                       Threshold(lower.first, lower.second)));
  }
  return s;
}

std::vector<float> Values(const Scale& s) {
  std::vector<float> v;
  for (const Rung& r : s) v.push_back(r.value);
  return v;
}

// The first threshold exceeded wins, so rungs must be in descending order. On a 1-2-5 ladder 3e-4
// becomes 5e-4. Values above the top rung drop to it; if no threshold is exceeded, value and index
// stay unchanged.
bool Snap(const Scale& s, float& value, std::int32_t& index) {
  for (std::size_t k = 0; k < s.size(); ++k)
    if (static_cast<double>(value) > s[k].above) {
      value = s[k].value;
      index = static_cast<std::int32_t>(k);
      return true;
    }
  return false;
}

bool ChronocoulometryPreset(std::int32_t technique, std::int32_t index, std::int32_t first,
                            const std::vector<float>& extended, float& value) {
  if (technique != kTechCc) return false;
  // Subtracting in 64 bits avoids overflow for extreme indexes. With first 10, index 12 selects
  // extended[2].
  const std::int64_t k = static_cast<std::int64_t>(index) - first;
  if (k < 0 || k >= static_cast<std::int64_t>(extended.size())) return false;
  value = extended[static_cast<std::size_t>(k)];
  return true;
}

void ShowWarningBox(const std::string& text) {
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(text, "Warning", platform::Buttons::Ok, platform::Icon::Warning);
}

// The first matching code wins; an unlisted code gives an empty string.
std::string WarningFor(const std::vector<WarningText>& texts, int code) {
  for (const auto& t : texts)
    if (t.code == code) return t.text;
  return {};
}

// Snap's result is dropped, so an input at or below 5.001e-10 keeps its value and index.
void SnapMultiChannel(float& value, std::int32_t& index) {
  static const Scale s = HalfDecade(3, 9);
  Snap(s, value, index);
}

const std::vector<float>& ChargeScales() {
  static const std::vector<float> v = {1e-6f, 1e-7f, 1e-8f, 1e-9f};
  return v;
}

// Charges follow the scale, so the first one sits at index s.size() and the scale's own indexes
// still match Snap.
std::vector<float> ValuesWithCharges(const Scale& s) {
  std::vector<float> v = Values(s);
  v.insert(v.end(), ChargeScales().begin(), ChargeScales().end());
  return v;
}

void InvalidTechniqueMessage(std::int32_t technique) {
  platform::MessageBox(platform::Format("Invalid technique ID = %d.\n\nPlease report this error to ", technique) +
                       kSupportAddress);
}

}  // namespace records
