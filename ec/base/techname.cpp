/*
 * Turns a technique index and its polarographic and stripping flags into an abbreviation and full
 * name, and turns a typed macro keyword back into the index and flags. FillNames picks a variant
 * from a table subscripted by the index, then resolves its name id through the string list;
 * FromKeyword scans a separate keyword table. Both work on the same CTechName fields:
 * m_abbreviation is output of the first and input of the second, so canonical text for a typed
 * keyword needs FromKeyword first, then FillNames.
 */
#include "base/techname.h"

#include <cctype>

namespace {

struct NameEntry {
  int id;
  const char* text;
};
// Found by comparing ids, so the order is free and gaps are allowed: 34024 and 34025 have no
// entry, and a lookup of either gives an empty string.
constexpr NameEntry kNames[] = {
    {34000, "Cyclic Voltammetry"},
    {34001, "Linear Sweep Voltammetry"},
    {34002, "Cyclic Stripping Voltammetry"},
    {34003, "Linear Sweep Stripping Voltammetry"},
    {34004, "Sampled Current Polarography"},
    {34005, "Staircase Stripping Voltammetry"},
    {34006, "Staircase Voltammetry"},
    {34007, "Tafel Plot"},
    {34008, "Chronoamperometry"},
    {34009, "Chronocoulometry"},
    {34010, "Differential Pulse Polarography"},
    {34011, "Differential Pulse Stripping Voltammetry"},
    {34012, "Differential Pulse Voltammetry"},
    {34013, "Normal Pulse Polarography"},
    {34014, "Normal Pulse Stripping Voltammetry"},
    {34015, "Normal Pulse Voltammetry"},
    {34016, "Differential Normal Pulse Polarography"},
    {34017, "Differential Normal Pulse Stripping Voltammetry"},
    {34018, "Differential Normal Pulse Voltammetry"},
    {34019, "Square Wave Stripping Voltammetry"},
    {34020, "Square Wave Voltammetry"},
    {34021, "A.C. Polarography"},
    {34022, "A.C. Stripping Voltammetry"},
    {34023, "A.C. Voltammetry"},
    {34026, "2nd Harmonic A.C. Voltammetry"},
    {34027, "Amperometric i-t Curve"},
    {34028, "Quartz Crystal Microbalance"},
    {34029, "Bulk Electrolysis with Coulometry"},
    {34030, "Hydrodynamic Modulation Voltammetry"},
    {34031, "Sweep-Step Functions"},
    {34032, "Multi-Potential Steps"},
    {34033, "Special Step Functions"},
    {34034, "CP with Sonic"},
    {34035, "Square Wave Generator"},
    {34036, "A.C. Impedance"},
    {34037, "Impedance - Time"},
    {34038, "Impedance - Potential"},
    {34039, "Chronopotentiometry"},
    {34040, "Multi-Current Steps"},
    {34041, "Chronopotentiometry with Current Ramp"},
    {34042, "Potentiometric Stripping Analysis"},
    {34043, "Electrochemical Noise Measurement"},
    {34044, "Open Circuit Potential - Time"},
    {34045, "Differential Pulse Amperometry"},
    {34046, "Double Differential Pulse Amperometry"},
    {34047, "Triple Pulse Amperometry"},
    {34048, "Integrated Pulse Amperometric Detection"},
    {34049, "Probe Scan Curve"},
    {34050, "Probe Approach Curve"},
    {34051, "Scanning Electrochemical Microscope"},
    {34052, "Surface Patterned Conditioning"},
    {34053, "Sampling Scheme"},
    {34054, "Surface Interrogration SECM"},
    {34055, "Linear Variable Differential Transformer"},
    {34056, "FT A.C. Voltammetry"},
    {34057, "Z Probe Constant Current Control"},
    {34058, "Galvanostatic Charge-Discharge"},
};

// Per index: plain, polarographic and stripping abbreviation and name id
// (nullptr / 0: the variant does not exist and the plain one stands).
struct TechEntry {
  const char* abbrev[3];
  // Slots left out of a row become 0, an id that kNames does not hold.
  int nameId[3];
};
// The row position is the technique index. Row 10 repeats 34026 in all three slots, so its
// variants differ in abbreviation only.
constexpr TechEntry kTech[44] = {
    {{"CV", nullptr, "CSV"}, {34000, 0, 34002}},
    {{"LSV", nullptr, "LSSV"}, {34001, 0, 34003}},
    {{"SCV", "SCP", "SCSV"}, {34006, 34004, 34005}},
    {{"TAFEL"}, {34007}},
    {{"CA"}, {34008}},
    {{"CC"}, {34009}},
    {{"DPV", "DPP", "DPSV"}, {34012, 34010, 34011}},
    {{"NPV", "NPP", "NPSV"}, {34015, 34013, 34014}},
    {{"SWV", nullptr, "SWSV"}, {34020, 0, 34019}},
    {{"ACV", "ACP", "ACSV"}, {34023, 34021, 34022}},
    {{"SHACV", "SHACP", "SHACSV"}, {34026, 34026, 34026}},
    {{"i-t"}, {34027}},
    {{"BE"}, {34029}},
    {{"HMV"}, {34030}},
    {{"IMP"}, {34036}},
    {{"CP"}, {34039}},
    {{"PSA"}, {34042}},
    {{"IMPT"}, {34037}},
    {{"DPA"}, {34045}},
    {{"TPA"}, {34047}},
    {{"DDPA"}, {34046}},
    {{"CPCR"}, {34041}},
    {{"DNPV", "DNPP", "DNPSV"}, {34018, 34016, 34017}},
    {{"SECM"}, {34051}},
    {{"PAC"}, {34050}},
    {{"PSC"}, {34049}},
    {{"OCPT"}, {34044}},
    {{"SSF"}, {34031}},
    {{"IMPE"}, {34038}},
    {{"STEP"}, {34032}},
    {{"QCM"}, {34028}},
    {{"SSTEP"}, {34033}},
    {{"ISTEP"}, {34040}},
    {{"IPAD"}, {34048}},
    {{"SPC"}, {34052}},
    {{"SWG"}, {34035}},
    {{"SONIC"}, {34034}},
    {{"ECN"}, {34043}},
    {{"SMPL"}, {34053}},
    {{"SISECM"}, {34054}},
    {{"LVDT"}, {34055}},
    {{"FTACV"}, {34056}},
    {{"ZCCC"}, {34057}},
    {{"ICHRG"}, {34058}},
};

// The values double as subscripts into TechEntry's two arrays, so they must stay 0, 1 and 2 in
// this order.
enum Flag { kNone, kPolar, kStrip };
struct Keyword {
  const char* word;
  int index;
  Flag flag;
};
// Two keywords may share an index: "echrg" gives 11 like "i-t", and FillNames then writes "i-t".
// The abbreviations CSV and SPC are not keywords.
constexpr Keyword kKeywords[] = {
    {"cv", 0, kNone},     {"lsv", 1, kNone},     {"lssv", 1, kStrip},   {"scv", 2, kNone},    {"scp", 2, kPolar},
    {"scsv", 2, kStrip},  {"tafel", 3, kNone},   {"ca", 4, kNone},      {"cc", 5, kNone},     {"dpv", 6, kNone},
    {"dpp", 6, kPolar},   {"dpsv", 6, kStrip},   {"npv", 7, kNone},     {"npp", 7, kPolar},   {"npsv", 7, kStrip},
    {"dnpv", 22, kNone},  {"dnpp", 22, kPolar},  {"dnpsv", 22, kStrip}, {"swv", 8, kNone},    {"swsv", 8, kStrip},
    {"acv", 9, kNone},    {"acp", 9, kPolar},    {"acsv", 9, kStrip},   {"shacv", 10, kNone}, {"shacp", 10, kPolar},
    {"shacsv", 10, kStrip}, {"i-t", 11, kNone},  {"be", 12, kNone},     {"hmv", 13, kNone},   {"imp", 14, kNone},
    {"impt", 17, kNone},  {"impe", 28, kNone},   {"cp", 15, kNone},     {"istep", 32, kNone}, {"cpcr", 21, kNone},
    {"psa", 16, kNone},   {"ssf", 27, kNone},    {"step", 29, kNone},   {"sstep", 31, kNone}, {"sonic", 36, kNone},
    {"swg", 35, kNone},   {"ecn", 37, kNone},    {"ocpt", 26, kNone},   {"dpa", 18, kNone},   {"ddpa", 20, kNone},
    {"tpa", 19, kNone},   {"ipad", 33, kNone},   {"psc", 25, kNone},    {"pac", 24, kNone},   {"sisecm", 39, kNone},
    {"secm", 23, kNone},  {"qcm", 30, kNone},    {"smpl", 38, kNone},   {"zccc", 42, kNone},  {"ichrg", 43, kNone},
    {"echrg", 11, kNone}, {"ftacv", 41, kNone},  {"lvdt", 40, kNone},
};
// Pins the number of entries, so adding or dropping a keyword means changing this count too.
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == 58);

// Folds only A-Z by hand, so the result does not depend on the C locale; other bytes must match
// exactly.
bool EqualsAsciiNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  // Both strings must end together, otherwise "imp" would match the entry "impt" after three equal
  // characters.
  return i == a.size() && b[i] == '\0';
}

}  // namespace

std::string TechniqueNameString(int id) {
  for (const auto& n : kNames)
    if (n.id == id) return n.text;
  return {};
}

// Leaves the flags as they are, even when the technique has no such variant; on a bad index both
// strings keep their previous text.
void CTechName::FillNames() {
  if (m_technique < kTechCv || m_technique > kTechIchrg) return;
  const TechEntry& e = kTech[m_technique];
  int variant = kNone;
  bool threeWay = e.abbrev[1] != nullptr;
  bool strippingOnly = !threeWay && e.abbrev[2] != nullptr;
  // With both flags set the polarographic variant wins: index 6 gives DPP, not DPSV.
  if (threeWay) {
    if (m_polarographic)
      variant = kPolar;
    else if (m_stripping)
      variant = kStrip;
  } else if (strippingOnly && m_stripping) {
    // A polarographic flag has no effect here: index 0 with both flags set gives CSV, and with the
    // polarographic flag alone it gives CV.
    variant = kStrip;
  }
  m_abbreviation = e.abbrev[variant];
  m_name = TechniqueNameString(e.nameId[variant]);
}

// The flags are reset before the search, so a failed match still loses their old values while the
// index survives. "DPSV" gives index 6 with m_stripping 1.
int CTechName::FromKeyword() {
  m_polarographic = 0;
  m_stripping = 0;
  for (const auto& k : kKeywords) {
    if (!EqualsAsciiNoCase(m_abbreviation, k.word)) continue;
    m_technique = k.index;
    if (k.flag == kPolar) m_polarographic = 1;
    if (k.flag == kStrip) m_stripping = 1;
    return 1;
  }
  return 0;
}
