#include "datafile/textread.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>

#include "base/techmodes.h"
#include "base/techname.h"
#include "base/techtraits.h"
#include "datafile/datafile.h"
#include "datafile/paramlabels.h"
#include "datafile/textread_impl.h"
#include "platform/text.h"
#include "platform/ui.h"

platform::Hook<void(std::int32_t, std::int32_t, std::int32_t, std::string&, std::string&)> g_textTechniqueNames{
    "g_textTechniqueNames"};

namespace textread {

bool Lines::Next(std::string_view& line) {
  if (pos >= text.size()) {
    end = true;
    line = {};
    return false;
  }
  const std::size_t limit = std::min(text.size(), pos + kMaxLine);
  const char* b = text.data() + pos;
  const void* nl = std::memchr(b, '\n', limit - pos);
  if (nl) {
    const std::size_t n = static_cast<const char*>(nl) - b;
    line = std::string_view(b, n);
    pos += n + 1;
    return true;
  }
  line = std::string_view(b, limit - pos);
  if (limit < text.size()) {
    // A line longer than the room: its first part is read, the rest passed over.
    const void* rest = std::memchr(text.data() + limit, '\n', text.size() - limit);
    pos = rest ? static_cast<std::size_t>(static_cast<const char*>(rest) - text.data()) + 1 : text.size();
    ++longLines;
    if (!rest) end = true;
    return true;
  }
  // The input ends without a line feed.
  pos = limit;
  end = true;
  return true;
}

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Whether the word w begins with s (s in lower case, w compared without regard to case).
bool StartsNoCase(std::string_view w, std::string_view s) {
  if (w.size() < s.size()) return false;
  for (std::size_t k = 0; k < s.size(); ++k)
    if (Lower(w[k]) != s[k]) return false;
  return true;
}
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=' || c == '\r'; }
}  // namespace

bool NotFiniteText(std::string_view line) {
  std::size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && IsSeparator(line[p])) ++p;
    const std::size_t b = p;
    while (p < line.size() && !IsSeparator(line[p])) ++p;
    std::string_view w = line.substr(b, p - b);
    // A sign and the digits before the text ("-1.#IND", "123nan").
    std::size_t k = 0;
    if (k < w.size() && (w[k] == '+' || w[k] == '-')) ++k;
    while (k < w.size() && ((w[k] >= '0' && w[k] <= '9') || w[k] == '.')) ++k;
    w.remove_prefix(k);
    if (w.empty()) continue;
    const char c = Lower(w[0]);
    if (c != 'n' && c != 'i' && c != '#') continue;  // the first-letter check keeps rows cheap
    if (c == '#') {
      if (StartsNoCase(w, "#inf") || StartsNoCase(w, "#qnan") || StartsNoCase(w, "#snan") || StartsNoCase(w, "#ind"))
        return true;
      continue;
    }
    if (w.size() == 3 && (StartsNoCase(w, "nan") || StartsNoCase(w, "inf"))) return true;
    if (w.size() == 8 && StartsNoCase(w, "infinity")) return true;
    if (StartsNoCase(w, "nan(") && w.back() == ')') return true;
  }
  return false;
}

namespace {
void AddNotice(CDataFile& rec, const std::string& text) {
  if (!rec.m_readNotice.empty()) rec.m_readNotice += "\n";
  rec.m_readNotice += text;
}
}  // namespace

void NoteReadLimits(CDataFile& rec, const Lines& in) {
  if (in.rowsBeyond > 0)
    AddNotice(rec, platform::Format("The file holds %zu data rows; only the first %zu fit and were read.",
                                    in.rowsKept + in.rowsBeyond, in.rowsKept));
  if (in.longLines > 0)
    AddNotice(rec, platform::Format("%zu line(s) longer than %zu characters were read cut short.", in.longLines, kMaxLine));
  // A file cut short (a copy or a save that stopped) ends inside a line.
  const std::size_t lastLf = in.text.rfind('\n');
  const std::string_view tail = in.text.substr(lastLf == std::string_view::npos ? 0 : lastLf + 1);
  if (tail.find_first_not_of(" \t\r\x1a") != std::string_view::npos)
    AddNotice(rec, platform::Format("The file ends in the middle of a line: the listing is incomplete (%zu data rows "
                                    "were read, its last line was not).",
                                    in.rowsKept));
}

namespace {
struct Limit {
  const char* label;
  float ExperimentParams::*value;
  double low, high;
};
// Values of the parameter lines that no run can make.
constexpr Limit kLimits[] = {
    {"Segment", &ExperimentParams::m_segments, 1, 1e6},
    {"Sensitivity (A/V)", &ExperimentParams::m_sensitivity, 1e-12, 0.1},
    {"Sens 2 (A/V)", &ExperimentParams::m_sensitivity2, 1e-12, 0.1},
};

// Holds a value to its limits (a little room at both ends for values written with six
// figures) and says so, naming the value as the file wrote it.
void Hold(CDataFile& rec, const Limit& l, std::string_view written) {
  float& value = rec.m_p.*(l.value);
  const double v = value;
  if (v >= l.low * 0.999 && v <= l.high * 1.001) return;
  const double held = !(v >= l.low) ? l.low : l.high;  // NaN is held to the low end
  char text[240];
  std::snprintf(text, sizeof text, "%s = %.*s lies outside %.9g to %.9g, which no run can make: read as %.9g.", l.label,
                static_cast<int>(std::min<std::size_t>(written.size(), 40)), written.data(), l.low, l.high, held);
  AddNotice(rec, text);
  value = static_cast<float>(held);
}
}  // namespace

void CheckReadValues(CDataFile& rec, int which, std::string_view written) {
  for (int k = 0; k < static_cast<int>(std::size(kLimits)); ++k) {
    if (which >= 0 && k != which) continue;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", static_cast<double>(rec.m_p.*(kLimits[k].value)));
    Hold(rec, kLimits[k], which >= 0 ? written : std::string_view(shown));
  }
}

std::string_view Column(std::string_view line, std::size_t c, std::size_t n) {
  if (c >= line.size()) return {};
  return line.substr(c, n);
}

std::string_view Written(std::string_view line, int column) {
  std::string_view t = column >= 0 ? Column(line, static_cast<std::size_t>(column), 10) : std::string_view{};
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
  return t;
}

namespace {
// The plain forms a listing writes ("-0.434", "6.495e-8", "12"), the whole text and nothing
// else, worked out without the general reader: a mantissa of at most 19 digits below 2^53
// times or over a power of ten up to 10^22 is one exactly rounded operation on two exact
// doubles, the same double as the general reader's. False for any other text.
bool PlainNumber(std::string_view t, double& value) {
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::size_t i = 0;
  const std::size_t n = t.size();
  bool neg = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  std::uint64_t m = 0;
  int digits = 0, fraction = 0;
  while (i < n && t[i] >= '0' && t[i] <= '9') m = m * 10 + static_cast<unsigned>(t[i++] - '0'), ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') m = m * 10 + static_cast<unsigned>(t[i++] - '0'), ++digits, ++fraction;
  }
  if (digits == 0 || digits > 19) return false;
  int e = 0;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    int ed = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9' && ed < 4) e = e * 10 + (t[i++] - '0'), ++ed;
    if (ed == 0) return false;
    if (eneg) e = -e;
  }
  if (i != n || m > (std::uint64_t{1} << 53)) return false;
  e -= fraction;
  if (e < -22 || e > 22) return false;
  double v = static_cast<double>(m);
  v = e < 0 ? v / kTens[-e] : v * kTens[e];
  value = neg ? -v : v;
  return true;
}
}  // namespace

float Number(std::string_view text) {
  double v = 0;
  if (!PlainNumber(text, v) && !platform::ScanDouble(text, v)) return 0.0f;
  if (!(std::fabs(v) <= 3.4e38)) v = v < 0 ? -3.4e38 : 3.4e38;
  return static_cast<float>(v);
}

long Integer(std::string_view text) {
  long v = 0;
  if (!platform::ScanInt(text, v)) return 0;
  return v;
}

std::string Text(std::string_view raw) {
  while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
  return platform::AnsiToUtf8(raw);
}

bool Contains(std::string_view line, std::string_view label) { return line.find(label) != std::string_view::npos; }

void Fail(CDataFile& rec, std::int32_t code, const std::string& detail) {
  rec.m_readComplete = 0;
  rec.m_lastError = code;
  if (rec.m_showErrors) rec.ShowError(code, detail);
}

// At most n bytes of a UTF-8 text, cut between characters.
std::string Shortened(const std::string& text, std::size_t n) {
  if (text.size() <= n) return text;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n) + "...";
}

// What a listing that imports holds, for a file that is not one (a plain table of columns
// written by another program, say).
std::string NotAListing(const std::string& lacking) {
  return lacking +
         "\n\nA text file that imports is a listing as this program writes it: the date line (such as "
         "\"June 1, 2020   01:02:03\"), the technique line (such as \"Cyclic Voltammetry\"), the parameter "
         "lines (such as \"Init E (V) = 0.1\"), then the column captions and the data rows.";
}

void FillNames(CDataFile& rec) {
  if (g_textTechniqueNames)
    g_textTechniqueNames(rec.m_p.m_technique, rec.m_p.m_polarographic, rec.m_p.m_stripping, rec.m_techAbbrev,
                         rec.m_techName);
}

// Finds the runs of number characters of a data row; false when the row does not start a number.
static inline bool IsNumChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

bool PlainRow(std::string_view line) {
  for (const char c : line)
    if (!IsNumChar(c) && c != ' ' && c != ',' && c != '\t' && c != '\r' && c != ';' && c != '=') return false;
  return true;
}

int RowValues(std::string_view line, float* values, int count) {
  if (line.empty()) return -1;
  const char c0 = line[0];
  if (!((c0 >= '0' && c0 <= '9') || c0 == '-' || c0 == '+')) return -1;
  std::size_t p = 0;
  int got = 0;
  for (int k = 0; k < count; ++k) {
    if (k) while (p < line.size() && !IsNumChar(line[p])) ++p;
    if (p >= line.size()) break;
    const std::size_t b = p;
    while (p < line.size() && IsNumChar(line[p])) ++p;
    // A run longer than any number is read by its first characters only.
    values[k] = Number(line.substr(b, std::min<std::size_t>(p - b, 300)));
    ++got;
  }
  for (int k = got; k < count; ++k) values[k] = 0.0f;
  return got;
}

}  // namespace textread

using namespace textread;

namespace {

struct TechEntry {
  const char* name;
  std::int32_t index;
  char flag;  // 0, 'P' polarographic, 'S' stripping
};
constexpr TechEntry kTechniques[] = {
    {"Cyclic Voltammetry", 0, 0},
    {"Linear Sweep Voltammetry", 1, 0},
    {"Linear Sweep Stripping Voltammetry", 1, 'S'},
    {"Staircase Voltammetry", 2, 0},
    {"Sampled Current Polarography", 2, 'P'},
    {"Staircase Stripping Voltammetry", 2, 'S'},
    {"Tafel Plot", 3, 0},
    {"Chronoamperometry", 4, 0},
    {"Chronocoulometry", 5, 0},
    {"Differential Pulse Voltammetry", 6, 0},
    {"Differential Pulse Polarography", 6, 'P'},
    {"Differential Pulse Stripping Voltammetry", 6, 'S'},
    {"Normal Pulse Voltammetry", 7, 0},
    {"Normal Pulse Polarography", 7, 'P'},
    {"Normal Pulse Stripping Voltammetry", 7, 'S'},
    {"Differential Normal Pulse Voltammetry", 22, 0},
    {"Differential Normal Pulse Polarography", 22, 'P'},
    {"Differential Normal Pulse Stripping Voltammetry", 22, 'S'},
    {"Square Wave Voltammetry", 8, 0},
    {"Square Wave Stripping Voltammetry", 8, 'S'},
    {"A.C. Voltammetry", 9, 0},
    {"A.C. Polarography", 9, 'P'},
    {"A.C. Stripping Voltammetry", 9, 'S'},
    {"2nd Harmonic A.C. Voltammetry", 10, 0},
    {"2nd Harmonic A.C. Polarography", 10, 'P'},
    {"2nd Harmonic A.C. Stripping Voltammetry", 10, 'S'},
    {"Amperometric i-t Curve", 11, 0},
    {"Bulk Electrolysis with Coulometry", 12, 0},
    {"Hydrodynamic Modulation Voltammetry", 13, 0},
    {"A.C. Impedance", 14, 0},
    {"Impedance - Time", 17, 0},
    {"Impedance - Potential", 28, 0},
    {"Chronopotentiometry", 15, 0},
    {"Galvanostatic Charge-Discharge", 43, 0},
    {"Multi-Current Steps", 32, 0},
    {"Chronopotentiometry with Current Ramp", 21, 0},
    {"Potentiometric Stripping Analysis", 16, 0},
    {"Sweep-Step Functions", 27, 0},
    {"Multi-Potential Steps", 29, 0},
    {"Special Step Functions", 31, 0},
    {"Electrochemical Noise Measurement", 37, 0},
    {"Open Circuit Potential - Time", 26, 0},
    {"Differential Pulse Amperometry", 18, 0},
    {"Double Differential Pulse Amperometry", 20, 0},
    {"Triple Pulse Amperometry", 19, 0},
    {"Integrated Pulse Amperometric Detection", 33, 0},
    {"Surface Patterned Conditioning", 34, 0},
    {"Probe Scan Curve", 25, 0},
    {"Probe Approach Curve", 24, 0},
    {"Scanning Electrochemical Microscope", 23, 0},
    {"Quartz Crystal Microbalance", 30, 0},
    {"Linear Variable Differential Transformer", 40, 0},
    {"FT A.C. Voltammetry", 41, 0},
    {"Z Probe Constant Current Control", 42, 0},
};

}  // namespace

namespace textread {

bool TechniqueOfName(const std::string& name, std::int32_t& index, std::int32_t& polar, std::int32_t& strip) {
  for (const auto& e : kTechniques)
    if (platform::EqualsNoCase(name, e.name)) {
      index = e.index;
      if (e.flag == 'P') polar = 1;
      if (e.flag == 'S') strip = 1;
      return true;
    }
  // Every name that the program itself writes for a technique (its full names,
  // with the polarographic and stripping variants) is accepted as well.
  if (g_textTechniqueNames) {
    for (std::int32_t t = 0; t < kTechniqueCount; ++t)
      for (int v = 0; v < 3; ++v) {
        std::string abbrev, full;
        g_textTechniqueNames(t, v == 1, v == 2, abbrev, full);
        if (!full.empty() && platform::EqualsNoCase(name, full)) {
          index = t;
          if (v == 1) polar = 1;
          if (v == 2) strip = 1;
          return true;
        }
      }
  }
  return false;
}

}  // namespace textread

// ---------------------------------------------------------------- current listing

namespace {

// Parameter labels of lines of other writers: the first label found in a line decides.
using Target = ParamTarget;
using enum ParamTarget;
struct Label {
  const char* text;
  int column;  // -1: the label is the value
  Target target;
};
constexpr Label kLabels[] = {
    {"Segment =", 10, kSegment}, {"Init E", 13, kInitE}, {"Final E", 14, kFinalE}, {"Scan Rate", 18, kScanRate},
    {"High E (V)", 13, kHighE}, {"High E Limit", 19, kHighE}, {"Low E (V)", 12, kLowE}, {"Low E Limit", 18, kLowE},
    {"2nd E", 12, k2ndE}, {"Probe E On", 17, kProbeEOn}, {"Probe E", 14, kProbeE}, {"Subt. E On", 17, kSubtEOn},
    {"Subt. E", 14, kSubtE}, {"Center E", 15, kCenterE}, {"Precond E1", 17, kPrecondE0},
    {"Precond E2", 17, kPrecondE1}, {"Precond E3", 17, kPrecondE2}, {"Precond T1", 19, kPrecondT0},
    {"Precond T2", 19, kPrecondT1}, {"Precond T3", 19, kPrecondT2}, {"Clean E1", 15, kStepE0},
    {"Clean T1", 15, kStepT0}, {"Clean E2", 15, kStepE3}, {"Clean T2", 15, kStepT3}, {"Clean E", 14, kStepE0},
    {"Clean T", 16, kStepT0}, {"Pulse E1", 15, kStepE1}, {"Pulse E2", 15, kStepE2}, {"Pulse E3", 15, kStepE4},
    {"Pulse E4", 15, kStepE5}, {"Pulse T1", 15, kStepT1}, {"Pulse T2", 15, kStepT2}, {"Pulse T3", 15, kStepT4},
    {"Pulse T4", 15, kStepT5}, {"E1 (V)", 9, kStepE0}, {"t1 (s)", 9, kStepT0}, {"E2 (V)", 9, kStepE1},
    {"t2 (s)", 9, kStepT1}, {"E3 (V)", 9, kStepE2}, {"t3 (s)", 9, kStepT2}, {"Init P/N = N", -1, kInitN},
    {"Init P/N = P", -1, kInitP}, {"Incr E", 13, kIncrE}, {"Step E", 13, kStepES}, {"Step Time", 16, kStepTS},
    {"Sweep Smpl Int", 21, kSi}, {"Step Smpl Int", 20, kRunTime}, {"E4 (V)", 9, kStepE3}, {"E5 (V)", 9, kStepE4},
    {"E6 (V)", 9, kStepE5}, {"T1 (s)", 9, kStepT0}, {"T2 (s)", 9, kStepT1}, {"T3 (s)", 9, kStepT2},
    {"T4 (s)", 9, kStepT3}, {"T5 (s)", 9, kStepT4}, {"T6 (s)", 9, kStepT5}, {"i1 (V)", 9, kStepE0},
    {"i2 (V)", 9, kStepE1}, {"i3 (V)", 9, kStepE2}, {"i4 (V)", 9, kStepE3}, {"i5 (V)", 9, kStepE4},
    {"i6 (V)", 9, kStepE5}, {"Smpl Width 1 (s)", 19, kWidth0}, {"Smpl Width 2 (s)", 19, kWidth1},
    {"Smpl Width 3 (s)", 19, kWidth2}, {"Smpl Width 4 (s)", 19, kWidth3}, {"Smpl Width 5 (s)", 19, kWidth4},
    {"Smpl Width 6 (s)", 19, kWidth5}, {"Cycle =", 8, kSegments}, {"Step =", 7, kSegments},
    {"Sample Interval", 22, kSi}, {"Data Storage", 28, kSi}, {"RDE Rate", 17, kRde},
    {"Hold Time at Ef", 24, kHoldTime}, {"Quiet Time", 19, kQuietTime}, {"Sample Width", 21, kSampleWidth},
    {"1st Pulse Width", 24, kPulseWidth}, {"2nd Pulse Width", 24, kPulseWidth2}, {"Pulse Width", 20, kPulseWidth},
    {"Pulse Period", 21, kPeriod}, {"Modul Amplitude", 24, kAmplitude}, {"Amplitude", 16, kAmplitude},
    {"Modul Frequency", 23, kFreq}, {"High Frequency", 22, kHighFreq}, {"Low Frequency", 21, kLowFreq},
    {"Frequency", 17, kFreq}, {"Run Time", 17, kRunTime}, {"Step Period", 20, kPeriod},
    {"Sample Period", 22, kPeriod}, {"End Current Ratio", 24, kEndRatio}, {"End Current Level", 24, kEndLevel},
    {"Preelectrolysis E", 24, kPreE}, {"Preelectrolysis Time", 27, kHoldTime},
    {"Initial Current (A) = ", 22, kCurrent}, {"Final Current (A) = ", 20, kCurrent2},
    {"Cathodic Current", 23, kCurrent}, {"Anodic Current", 21, kCurrent2}, {"Current (A)", 14, kCurrent},
    {"High E Hold Time (s) = ", 23, kStepT2}, {"Low E Hold Time (s) = ", 22, kStepT3},
    {"Cathodic Time (s) = ", 20, kStepT0}, {"Anodic Time (s) = ", 18, kStepT1},
    {"Current Switching Polarity = Potential", -1, kPolPotential},
    {"Current Switching Polarity = Time", -1, kPolTime}, {"Deposition E", 19, kDepE},
    {"Deposition Time", 24, kDepTime}, {"Meas Time", 18, kMeasTime}, {"Cycles (1-10Hz)", 18, kCyc0},
    {"Cycles (.1-1Hz)", 18, kCyc1}, {"Cycles (.01-.1Hz)", 20, kCyc2}, {"Cycles (.001-.01Hz)", 22, kCyc3},
    {"Cycles (.0001-.001Hz)", 24, kCyc4}, {"Cycles (.00001-.0001Hz)", 26, kCyc5}, {"Sensitivity", 20, kSens},
    {"Sens 2", 15, kSens2}, {"QCM Init Freq", 21, kQcm}, {"Max Incr", 16, kMaxIncr}, {"X Distance", 18, kXDist},
    {"Y Distance", 18, kYDist}, {"Incr. Dist", 19, kIncrDist}, {"Incr. Time", 17, kIncrTime},
    {"Scan Direction = X", -1, kDirX}, {"Scan Direction = Y", -1, kDirY}, {"Scan Direction = Z", -1, kDirZ},
    {"Withdraw Dist", 21, kWithdraw}, {"Long Move = X", -1, kLongX}, {"Long Move = Y", -1, kLongY},
    // Lines that the listing writes and that older readers ended the parameters at.
    {"Phase (deg)", 14, kPhase}, {"Auto Sens", -1, kAutoSens}, {"Comp R (ohm)", 15, kCompR},
    {"UC R (ohm)", 13, kUcR}, {"Imp FT", -1, kImpFt}, {"Imp SF", -1, kImpSf}, {"Imp GS", -1, kImpGs},
};

// The entry of a target within its run of targets (kStepE2 is entry 2 from kStepE0).
int Index(Target t, Target first) { return static_cast<int>(t) - static_cast<int>(first); }

void Apply(CDataFile& rec, Target t, std::string_view line, int column, int& s) {
  ExperimentParams& p = rec.m_p;
  const float v = column >= 0 ? Number(Column(line, static_cast<std::size_t>(column), 10)) : 0.0f;
  const std::int32_t tech = p.m_technique;
  const bool seg = tech == kTechSsf || tech == kTechStep || tech == kTechSstep;
  const int h = s / 2;
  const bool inTable = s >= 0 && h <= 5;
  switch (t) {
    case kSegment:
      if (seg) s = static_cast<int>(Integer(Column(line, 10, 2))) - 1;
      else p.m_segments = v, CheckReadValues(rec, 0, Written(line, column));
      break;
    case kInitE:
      if (tech == kTechSsf) {
        if (inTable) p.m_stepE2[h] = v;
      } else p.m_initE = v;
      break;
    case kFinalE:
      if (tech == kTechSsf) {
        if (inTable) p.m_stepTime2[h] = v;
      } else p.m_finalE = v;
      break;
    case kScanRate:
      if (tech == kTechSsf) {
        if (inTable) p.m_stepRate[h] = v;
      } else p.m_scanRate = v;
      break;
    case kHighE: p.m_highE = v; break;
    case kLowE: p.m_lowE = v; break;
    case k2ndE: p.m_stepE[1] = v; p.m_secondChannel = 1; break;
    case kProbeEOn: p.m_probeE2 = v; break;
    case kProbeE: p.m_probeE = v; break;
    case kSubtEOn: p.m_substrateE2 = v; break;
    case kSubtE: p.m_substrateE = v; break;
    case kCenterE: p.centerE = v; break;
    case kPrecondE0:
    case kPrecondE1:
    case kPrecondE2: p.precondE[Index(t, kPrecondE0)] = v; break;
    case kPrecondT0:
    case kPrecondT1:
    case kPrecondT2: p.precondT[Index(t, kPrecondT0)] = v; break;
    case kStepE0:
    case kStepE1:
    case kStepE2:
    case kStepE3:
    case kStepE4:
    case kStepE5: p.m_stepE[Index(t, kStepE0)] = v; break;
    case kStepT0:
    case kStepT1:
    case kStepT2:
    case kStepT3:
    case kStepT4:
    case kStepT5: p.m_stepTime[Index(t, kStepT0)] = v; break;
    case kSweepInitE0:
    case kSweepInitE1:
    case kSweepInitE2:
    case kSweepInitE3:
    case kSweepInitE4:
    case kSweepInitE5: p.m_stepE2[Index(t, kSweepInitE0)] = v; break;
    case kSweepFinalE0:
    case kSweepFinalE1:
    case kSweepFinalE2:
    case kSweepFinalE3:
    case kSweepFinalE4:
    case kSweepFinalE5: p.m_stepTime2[Index(t, kSweepFinalE0)] = v; break;
    case kInitN: p.m_initPolarity = 0; break;
    case kInitP: p.m_initPolarity = 1; break;
    case kIncrE: p.m_incrE = v; break;
    case kStepES: if (inTable) p.m_stepE[h] = v; break;
    case kStepTS: if (inTable) p.m_stepTime[h] = v; break;
    case kSi: p.m_si = v; break;
    case kRunTime: p.m_runTime = v; break;
    case kWidth0: case kWidth1: case kWidth2: case kWidth3: case kWidth4:
    case kWidth5: p.m_stepRate[Index(t, kWidth0)] = v; break;
    case kSegments: p.m_segments = v, CheckReadValues(rec, 0, Written(line, column)); break;
    case kRde: p.m_rotationRate = v; break;
    case kHoldTime: p.m_holdTime = v; break;
    case kQuietTime: p.m_quietTime = v; break;
    case kSampleWidth: p.m_sampleWidth = v; break;
    case kPulseWidth: p.m_pulseWidth = v; break;
    case kPulseWidth2: p.m_pulseWidth2 = v; break;
    case kPeriod: p.m_period = v; break;
    case kAmplitude: p.m_amplitude = v; break;
    case kFreq: p.m_freq = v; break;
    case kHighFreq: p.m_highFreq = v; break;
    case kLowFreq: p.m_lowFreq = v; break;
    case kEndRatio: p.m_endCurrentRatio = v; break;
    case kEndLevel: p.m_iLimitLow = v; p.m_stopMode = 1; break;
    case kPreE: p.m_preE = v; break;
    case kCurrent: p.m_current = v; break;
    case kCurrent2: p.m_current2 = v; break;
    case kPolPotential: p.m_priority = 0; break;
    case kPolTime: p.m_priority = 1; break;
    case kDepE: p.m_depE = v; break;
    case kDepTime: p.m_depTime = v; break;
    case kDepCharge: p.paramValue18 = v; break;
    case kTotalPoints: p.m_tolerance = v; break;
    case kMeasTime: p.m_measTime = v; break;
    case kCyc0:
    case kCyc1:
    case kCyc2:
    case kCyc3:
    case kCyc4:
    case kCyc5: p.m_impCycles[5 + Index(t, kCyc0)] = v; break;
    case kSens:
      p.m_sensitivity = v, CheckReadValues(rec, 1, Written(line, column));
      // A chronocoulogram's charge scale (1e-6 to 1e-9 C/V) has its own indexes; a line in A/V
      // takes the decade of its value.
      if (Contains(line, "(C/V)")) {
        const float ln = -std::log10(p.m_sensitivity);
        p.m_sensIndex = std::isfinite(ln) ? std::clamp(static_cast<std::int32_t>(std::lround(ln)) + 6, 12, 15) : 12;
      } else {
        p.m_sensIndex = 0;
      }
      break;
    case kSens2: p.m_sensitivity2 = v, p.m_secondChannel = 1, CheckReadValues(rec, 2, Written(line, column)); break;
    case kQcm: p.qcmOffset = p.qcmReference - v; break;
    case kMaxIncr: p.m_maxIncr = v; break;
    case kXDist: p.m_xDist = v; break;
    case kYDist: p.m_yDist = v; break;
    case kIncrDist: p.m_incrDist = v; break;
    case kIncrTime: p.m_incrTime = v; break;
    case kDirX: p.m_scanDirection = 0; break;
    case kDirY: p.m_scanDirection = 1; break;
    case kDirZ: p.m_scanDirection = 2; break;
    case kWithdraw: p.m_withdrawDist = v; break;
    case kLongX: p.m_longAxisY = 0; break;
    case kLongY: p.m_longAxisY = 1; break;
    case kPhase: p.m_phase = v; break;
    case kAutoSens: p.m_autoSens = 1; break;
    case kCompR: p.compensatedR = v; break;
    case kUcR: p.uncompensatedR = v; break;
    case kImpFt: p.m_impMode = kImpModeFt; break;
    case kImpSf: p.m_impMode = kImpModeSingleFreq; break;
    case kImpGs: p.m_impMode = kImpModeGalvanostatic; break;
    case kNone: break;
  }
}

// Lines that a technique lists only while an option of its data is on: reading one says the
// option was on (the rotating disk, preconditioning, stripping and its deposition potential, Final E
// in use, the centre potential, the second electrode).
struct OptionLine {
  Target first, last;  // the targets of the line (a run of them)
  ParamLine gate;      // the line of the technique's listing that the option gates
  std::int32_t ExperimentParams::*option;
};
constexpr OptionLine kOptionLines[] = {
    {kRde, kRde, ParamLine::kRdeRateIfOn, &ExperimentParams::m_rdeOn},
    {kPrecondE0, kPrecondT2, ParamLine::kPreconditioning, &ExperimentParams::m_precondOn},
    {kDepE, kDepE, ParamLine::kDepositionE, &ExperimentParams::m_depositAtDepositionE},
    // A deposition is listed for stripping data only (the name of some techniques does not say so).
    {kDepE, kDepCharge, ParamLine::kDepositionTime, &ExperimentParams::m_stripping},
    {kFinalE, kFinalE, ParamLine::kFinalEIfEnabled, &ExperimentParams::m_finalEEnabled},
    {kCenterE, kCenterE, ParamLine::kCenterEIfOcp, &ExperimentParams::m_ocpCenter},
    {kSubtEOn, kSubtE, ParamLine::kSubstrateE, &ExperimentParams::m_e2On},
};

void TakeOption(ExperimentParams& p, Target t) {
  const std::span<const ParamLine> lines = Traits(p.m_technique).parameterLines;
  for (const OptionLine& o : kOptionLines)
    if (t >= o.first && t <= o.last && std::find(lines.begin(), lines.end(), o.gate) != lines.end()) p.*(o.option) = 1;
}

struct HeaderLabel {
  const char* text;
  std::int32_t ExperimentParams::*flag;
};

// listedSegments: the segments whose parameters the listing names (bit j: segment j + 1).
void ReadListingTable(CDataFile& rec, Lines& in, std::string_view caption, std::uint32_t listedSegments);

constexpr int kMostColumns = 5;
constexpr std::string_view kResidue = "Residue i = ";

// The curves a data row lists before anything it derives from them (a charge, a logarithm), as
// the listing writes its rows: the first current (or the data's one curve), then the second
// channel, the auxiliary signal or the quartz crystal's frequency, or the further curves of the
// data sets that have them.
int StoredColumns(const ExperimentParams& p) {
  const bool e1 = p.m_e1On != 0, second = p.m_secondChannel || p.m_auxRecord;
  switch (Traits(p.m_technique).listingRows) {
    case ListingRows::kElectrolysis:
    case ListingRows::kDistance: return 2;
    case ListingRows::kTafel:
    case ListingRows::kQcm: return 1;
    case ListingRows::kNoise: return p.m_ecnMode == kNoiseCurrentPotential ? 2 : 1;
    case ListingRows::kSpecialSteps:  // the currents of the steps that sample a second time
      return (p.m_stepRate[1] > 0 ? 1 : 0) + (p.m_stepRate[3] > 0 ? 1 : 0) + (p.m_stepRate[5] > 0 ? 1 : 0);
    case ListingRows::kDoubleDifferentialPulse:
      if (p.m_extendedTraces) return 4;
      [[fallthrough]];
    case ListingRows::kTimeSeries:
    case ListingRows::kStepCurrent:
    case ListingRows::kChronopotentiometry:
    case ListingRows::kSweepStep: return (e1 ? 1 : 0) + (second ? 1 : 0);
    case ListingRows::kPulse: return (e1 ? 1 : 0) + (p.m_secondChannel ? 1 : 0);
    default: return (e1 ? 1 : 0) + (second || p.m_qcmOn ? 1 : 0);
  }
}

int ParseTextListing(CDataFile& rec, Lines& in, std::string_view first) {
  ExperimentParams& p = rec.m_p;
  // Date line: month text, day, ", ", four-digit year, three blanks, hh:mm:ss.
  p.m_sourceFit = 0;
  static const char* const kMonths[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May", "June",
                                        "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};
  int month = 0;
  for (int m = 0; m < 12 && !month; ++m)
    if (Contains(first, kMonths[m])) month = m + 1;
  if (!month) {
    Fail(rec, 9, NotAListing("The file lacks the date line: its first line names no month."));
    return 0;
  }
  std::size_t pcol = 10;
  for (std::size_t c = 0; c < 10 && c < first.size(); ++c)
    if (first[c] >= '0' && first[c] <= '9') {
      int day = first[c] - '0';
      pcol = c;
      if (c + 1 < first.size() && first[c + 1] >= '0' && first[c + 1] <= '9') day = day * 10 + (first[c + 1] - '0'), pcol = c + 1;
      p.m_dateTime[2] = day;
      break;
    }
  p.m_dateTime[1] = month;
  p.m_dateTime[0] = static_cast<std::int32_t>(Integer(Column(first, pcol + 3, 4)));
  p.m_dateTime[3] = static_cast<std::int32_t>(Integer(Column(first, pcol + 10, 2)));
  p.m_dateTime[4] = static_cast<std::int32_t>(Integer(Column(first, pcol + 13, 2)));
  p.m_dateTime[5] = static_cast<std::int32_t>(Integer(Column(first, pcol + 16, 2)));

  std::string_view line;
  in.Next(line);
  rec.m_techName = Text(line);
  std::int32_t tech = 0;
  if (!TechniqueOfName(rec.m_techName, tech, p.m_polarographic, p.m_stripping)) {
    Fail(rec, 9,
         NotAListing("The file lacks the technique line: its second line, \"" + Shortened(rec.m_techName, 60) +
                     "\", names no technique."));
    return 0;
  }
  if (!IsTechniqueAvailable(tech)) {
    rec.m_pointCount = 0;
    p.m_technique = 0;
    Fail(rec, 5);
    return 0;
  }
  p.m_technique = tech;
  FillNames(rec);

  // Header section, up to the first empty line.
  const HeaderLabel kProc[] = {
      {"Smoothing", &ExperimentParams::m_procSmoothing}, {"1st Derivative", &ExperimentParams::m_procDerivative1},
      {"2nd Derivative", &ExperimentParams::m_procDerivative2}, {"3rd Derivative", &ExperimentParams::m_procDerivative3},
      {"4th Derivative", &ExperimentParams::m_procDerivative4}, {"5th Derivative", &ExperimentParams::m_procDerivative5},
      {"Integration", &ExperimentParams::m_procIntegration}, {"Semi-Derivative", &ExperimentParams::m_procSemiDerivative},
      {"Semi-Integral", &ExperimentParams::m_procSemiIntegral}, {"Interpolation", &ExperimentParams::m_procInterpolation},
      {"Baseline", &ExperimentParams::m_procBaseline}, {"Data Point Removing", &ExperimentParams::m_procPointRemoving},
      {"Data Point Modifying", &ExperimentParams::m_procPointModifying},
      {"Background Subtraction", &ExperimentParams::m_procBackgroundSubtraction},
      {"Signal Averaging", &ExperimentParams::m_procSignalAveraging},
      {"Fourier Spectra", &ExperimentParams::m_procFourierSpectra}, {"X Math Operation", &ExperimentParams::m_procXMath},
      {"Y Math Operation", &ExperimentParams::m_procYMath}};
  while (in.Next(line)) {
    if (line.size() < 2) break;
    if (Contains(line, "File:")) {
      rec.m_fileName = Text(Column(line, 6, 100));
      rec.m_filePath = rec.m_fileName;
    } else if (Contains(line, "Data Source:  Experiment")) {
      p.m_sourceExperiment = 1;
    } else if (Contains(line, "Data Source:  Int Dummy")) {
      p.m_sourceExperiment = 1, p.m_sourceInternalDummy = 1;
    } else if (Contains(line, "Data Source:  Simulation")) {
      p.m_sourceSimulation = 1;
    } else if (Contains(line, "Data Source:  Exp_Fit")) {
      p.m_sourceExperiment = 1, p.m_sourceFit = 1;
    } else if (Contains(line, "Data Source:  Sim_Fit")) {
      p.m_sourceSimulation = 1, p.m_sourceFit = 1;
    } else if (Contains(line, "Instrument Model:")) {
      const std::string_view model = Column(line, 22, 6);
      p.m_modelSuffix = 0;
      const char* const kLetters[] = {"A", "B", "C", "D", "E"};
      for (int k = 0; k < 5; ++k)
        if (Contains(model, kLetters[k])) p.m_modelSuffix = k + 1;
      p.m_model = static_cast<std::int32_t>(Integer(model));
    } else {
      bool done = false;
      for (const auto& e : kProc)
        if (Contains(line, e.text)) {
          p.*(e.flag) = 1;
          done = true;
          break;
        }
      if (done) continue;
      if (Contains(line, "Ref. Electrode: ")) {
        rec.m_hasRefElectrode = 1;
        rec.m_refElectrode = Text(Column(line, 16, 30));
      } else if (Contains(line, "Header:")) {
        rec.m_header = Text(Column(line, 8, 200));
      } else if (Contains(line, "Note:")) {
        rec.m_note = Text(Column(line, 6, 200));
      }
    }
  }

  // Parameter section.
  int s = 0;
  std::uint32_t listedSegments = 0;
  while (true) {
    if (!in.Next(line) || in.end) {
      // The input ends inside the parameters: a data set without rows.
      FinishTable(rec);
      return rec.m_readComplete;
    }
    if (line.size() < 2) continue;
    // A line as the listing writes it, by its whole label; else a line of another writer, by the
    // first label of the older table found in it.
    Target target = kNone;
    int column = -1;
    bool found = WrittenLabelOf(line, target, column);
    for (std::size_t k = 0; !found && k < std::size(kLabels); ++k)
      if (Contains(line, kLabels[k].text)) target = kLabels[k].target, column = kLabels[k].column, found = true;
    if (!found) break;
    if (NotFiniteText(line)) {
      Fail(rec, CDataFile::kNotFiniteCode);
      return 0;
    }
    Apply(rec, target, line, column, s);
    TakeOption(p, target);
    if (target == kSegment && p.m_technique == kTechSsf && s >= 0 && s < 12) listedSegments |= 1u << s;
  }
  ReadListingTable(rec, in, line, listedSegments);
  return rec.m_readComplete;
}

void ReadListingTable(CDataFile& rec, Lines& in, std::string_view caption, std::uint32_t listedSegments) {
  ExperimentParams& p = rec.m_p;
  // The caption line names a second current that no parameter line announces: "i2/A", or the
  // current behind a chronopotentiogram's potentials.
  const auto secondCurrent = [&](std::string_view l) {
    const std::int32_t t = p.m_technique;
    if (t == kTechCp) return Contains(l, "Potential/V") && Contains(l, "Current/A") && !Contains(l, "Cycle");
    return Contains(l, "i2/A") && t != kTechDdpa && t != kTechSsf && t != kTechSstep;
  };
  // The auxiliary signal beside the current ("Voltage/V" where the technique's own columns have
  // no voltage of their own).
  const auto auxTrace = [&](std::string_view l) {
    if (p.m_secondChannel || !Contains(l, "Voltage/V")) return false;
    switch (Traits(p.m_technique).listingRows) {
      case ListingRows::kNoise:
      case ListingRows::kDistance: return false;
      default: p.m_auxRecord = 1; return true;
    }
  };
  if (secondCurrent(caption)) p.m_secondChannel = 1;
  auxTrace(caption);
  // Noise measurement lists the current, the potential or both.
  if (p.m_technique == kTechEcn && Contains(caption, "Time/sec")) {
    const bool i = Contains(caption, "Current/A"), e = Contains(caption, "Voltage/V");
    p.m_ecnMode = i && e ? kNoiseCurrentPotential : e ? kNoisePotential : kNoiseCurrent;
  }
  // Differential pulse amperometry lists its difference, forward and reverse currents.
  const auto dpaTraces = [&](std::string_view l) {
    if (p.m_technique == kTechDpa && !p.m_secondChannel && Contains(l, "Rev(i/A)")) p.m_dpaSecondTrace = 1;
  };
  dpaTraces(caption);
  // Double differential pulse amperometry lists its four curves as i1 to i4.
  const auto ddpaTraces = [&](std::string_view l) {
    if (p.m_technique == kTechDdpa && Contains(l, "i4/A")) p.m_extendedTraces = 1;
  };
  ddpaTraces(caption);
  const std::size_t M = rec.Capacity();
  float* x = rec.m_x;
  float* y = rec.m_y;
  const std::int32_t t = p.m_technique;
  int c = 2;
  std::size_t room = 0, stride = M / 3;  // stride: where each column after x is gathered
  auto layout = [&] {
    c = 1 + StoredColumns(p);
    if (t == kTechSwv) c = p.m_secondChannel ? 3 : 4;
    if (t == kTechDpa && p.m_dpaSecondTrace) c = 4;
    if (t == kTechAcv || t == kTechShacv || t == kTechImp || t == kTechImpt || t == kTechImpe) c = 4;
    stride = M / static_cast<std::size_t>(std::max(3, c - 1));
    // Room: the columns and the curve layout built afterwards must stay inside the arrays.
    const int curves = (t == kTechSwv && p.m_secondChannel) ? 4 : (t == kTechImp ? 4 : (c == 4 ? 3 : c - 1));
    room = std::min(stride, M / static_cast<std::size_t>(std::max(1, curves)));
  };
  layout();
  std::int64_t r = 0, holdRow = -1;
  std::int32_t lastSeg = 0;
  bool segSeen = false;
  std::string_view line;
  float v[kMostColumns];
  std::size_t beyond = 0;
  while (in.Next(line)) {
    if (in.end) break;  // a last line without its line feed is not a row
    // A line of digits, signs, points, exponents and separators alone (nearly every row) holds
    // no word that is not a finite number and none of the labels below.
    if (!PlainRow(line)) {
      if (NotFiniteText(line)) {
        Fail(rec, CDataFile::kNotFiniteCode);
        return;
      }
      if (Contains(line, "Summary")) break;
      // The reduced tables after the rows of an FT A.C. voltammogram are not data rows.
      if (t == kTechFtacv && Contains(line, "Absolute ACV data")) break;
      // A results section stands between the parameters and the caption line: the caption
      // can still announce the second current before the first row.
      if (r == 0 && !p.m_secondChannel && secondCurrent(line)) {
        p.m_secondChannel = 1;
        layout();
        continue;
      }
      if (r == 0 && !p.m_auxRecord && auxTrace(line)) {
        layout();
        continue;
      }
      if (r == 0 && t == kTechDdpa && !p.m_extendedTraces) {
        ddpaTraces(line);
        if (p.m_extendedTraces) {
          layout();
          continue;
        }
      }
      if (r == 0 && t == kTechDpa && !p.m_dpaSecondTrace) {
        dpaTraces(line);
        if (p.m_dpaSecondTrace) {
          layout();
          continue;
        }
      }
      // The residual current of a pre-electrolysis: a value the listing holds among its results.
      if (t == kTechBe && r == 0 && line.substr(0, kResidue.size()) == kResidue)
        p.paramValue3 = Number(Column(line, kResidue.size(), 10));
      if (Contains(line, "Hold Time/sec, Current/A")) holdRow = r;
      if (t == kTechSsf && Contains(line, "Segment")) {
        const long k = static_cast<long>(Number(Column(line, 8, 10)));
        if (k >= 1 && k <= 12) {
          p.segmentRows[k - 1] = static_cast<std::int32_t>(r);
          lastSeg = static_cast<std::int32_t>(k), segSeen = true;
        }
        continue;
      }
      if (t == kTechImp && Contains(line, "Fitting data")) {
        p.m_sourceFit = 1;
        r = 0;
        continue;
      }
    }
    if (RowValues(line, v, c) < 0) continue;
    const bool fit = t == kTechImp && p.m_sourceFit;
    if (fit) room = std::min(room, M / 6);
    if (static_cast<std::size_t>(r) >= room) {
      ++beyond;  // beyond the arrays' room: not stored, counted for the notice
      continue;
    }
    const std::size_t u = static_cast<std::size_t>(r);
    x[u] = v[0];
    if (fit) {
      y[M / 6 + u] = v[1];
      if (c > 2) y[M / 2 + u] = v[2];
      if (c > 3) y[5 * M / 6 + u] = v[3];
    } else {
      for (int k = 1; k < c; ++k) y[static_cast<std::size_t>(k - 1) * stride + u] = v[k];
    }
    ++r;
  }
  const std::int32_t rows = static_cast<std::int32_t>(r);
  rec.m_pointCount = rows;
  in.rowsKept = static_cast<std::size_t>(r), in.rowsBeyond = beyond;
  if ((t == kTechCp || t == kTechIchrg) && (p.m_stepTime[2] > 0 || p.m_stepTime[3] > 0)) {
    p.m_extraDataOn = 1;
    if (holdRow >= 0) {
      rec.m_pointCount = static_cast<std::int32_t>(holdRow);
      rec.m_extraPointCount = rows - static_cast<std::int32_t>(holdRow);
      rec.m_lastIndex = static_cast<std::int32_t>(holdRow);
    } else {
      rec.m_extraPointCount = 0;
      rec.m_lastIndex = rows;
    }
  }
  if (t == kTechSsf && !segSeen && listedSegments) {
    // No segment marks among the rows: each segment the parameters list holds the points its run
    // takes (a sweep its span over the sweep's sample interval, a step its time over the step's),
    // the last one listed the rows that are left; a segment not listed holds none.
    int last = 0;
    for (int j = 0; j < 12; ++j)
      if (listedSegments & (1u << j)) last = j;
    std::int64_t at = 0;
    for (int j = 0; j < 12; ++j) {
      if ((listedSegments & (1u << j)) && j < last) {
        const float span = std::fabs(p.m_stepTime2[j / 2] - p.m_stepE2[j / 2]);
        const float count = (j % 2 == 0 ? span / p.m_si : p.m_stepTime[j / 2] / p.m_runTime) + 0.001f;
        if (count > 0 && count < 2e9f) at += static_cast<std::int64_t>(count);
      }
      if (j >= last) at = rows;
      p.segmentRows[j] = static_cast<std::int32_t>(std::min<std::int64_t>(at, rows));
    }
  }
  if (t == kTechSsf && segSeen) {
    for (int k = 0; k < 11; ++k) p.segmentRows[k] = p.segmentRows[k + 1];
    p.segmentRows[11] = 0;
    for (int k = std::max(0, lastSeg - 1); k < 12; ++k) p.segmentRows[k] = 0;
    if (lastSeg >= 1) p.segmentRows[lastSeg - 1] = rows;
  }
  // Curve layout of the multi-curve techniques.
  const std::size_t n = static_cast<std::size_t>(rec.m_pointCount);
  auto copyCurve = [&](std::size_t k, std::size_t from) {
    if ((k + 1) * n > M || from + n > M) return;
    std::memmove(x + k * n, x, n * sizeof(float));
    std::memmove(y + k * n, y + from, n * sizeof(float));
  };
  if (t == kTechImp) {
    if (p.m_sourceFit) {
      // Fitted rows: measured curves were not kept apart; both pairs come from the fitted columns.
      copyCurve(2, M / 6), copyCurve(3, M / 2);
      copyCurve(1, M / 3);
    } else {
      copyCurve(1, M / 3);
    }
  } else if (t == kTechImpt || t == kTechImpe) {
    copyCurve(1, M / 3);
  } else if (t == kTechAcv || t == kTechShacv || (t == kTechSwv && !p.m_secondChannel)) {
    copyCurve(1, M / 3), copyCurve(2, 2 * M / 3);
  } else if (t == kTechSwv) {
    copyCurve(3, M / 3);
  } else if (t == kTechDpa && p.m_dpaSecondTrace) {
    // The forward currents first, the reverse ones behind them (the difference follows from both).
    copyCurve(0, M / 3), copyCurve(1, 2 * M / 3);
  } else {
    // Every other data set: each further column is the next curve.
    for (int k = 1; k + 1 < c; ++k) copyCurve(static_cast<std::size_t>(k), static_cast<std::size_t>(k) * stride);
  }
  FinishTable(rec);
}

}  // namespace

namespace textread {

void FinishTable(CDataFile& rec) {
  CheckReadValues(rec);
  ExperimentParams& p = rec.m_p;
  const std::int32_t t = p.m_technique, n = rec.m_pointCount;
  p.m_sweepSegments = p.m_segments;
  p.m_dataInterval = p.m_si;
  p.m_segmentFrom = 1;
  p.m_segmentTo = ClampToInt32(p.m_segments);
  switch (t) {
    case kTechCv:
    case kTechLsv:
    case kTechTafel:
      p.m_peakShape = 1;
      p.m_segmentDisplay = 1;
      break;
    case kTechScv:
      p.m_segmentDisplay = 1;
      p.m_peakShape = p.m_polarographic ? 2 : 1;
      p.m_si = p.m_incrE;
      break;
    case kTechCa:
    case kTechCc: {
      const std::int32_t segs = ClampToInt32(p.m_segments);
      if (segs >= 1) p.m_pointsPerStep = n / segs;
      break;
    }
    case kTechNpv:
    case kTechHmv: p.m_peakShape = 2; break;
    default:
      if (t == kTechDpv || t == kTechSwv || t == kTechAcv || t == kTechShacv || t == kTechIt || t == kTechBe ||
          t > kTechHmv)
        p.m_peakShape = 0;
      break;
  }
  // The techniques after hydrodynamic modulation take the Gaussian shape above, but one whose
  // own defaults give another (sweep-step functions: diffusive) finds its peaks as its runs do.
  if (t > kTechHmv)
    for (const ParamDefault& d : Traits(t).defaults)
      if (d.param == DefaultParam::kPeakShape) p.m_peakShape = static_cast<std::int32_t>(d.value);
  // The potential step of a stepped technique, as its run keeps it: the listed potentials' spacing
  // (three decimals) taken to the whole number of increments it is.
  if (StepsPotential(t, p.m_incrE) && n >= 2) {
    const float step = std::fabs(rec.m_x[1] - rec.m_x[0]), incr = std::fabs(p.m_incrE);
    const float k = incr > 0 ? std::max(1.0f, std::round(step / incr)) : 0.0f;
    if (std::isfinite(step) && step > 0) p.m_si = k > 0 && k < 1e6f ? k * incr : step;
  }
  // The whole data are the range of a data set listed whole (as a run leaves it).
  if (rec.m_lastIndex <= rec.m_firstIndex) rec.m_firstIndex = 0, rec.m_lastIndex = n;
  if (!(t == kTechCv || t == kTechCa || t == kTechCp || t == kTechPsa || t == kTechCpcr || t == kTechIstep ||
        t == kTechIchrg)) {
    if (p.m_initE < p.m_finalE) p.m_highE = p.m_finalE, p.m_lowE = p.m_initE, p.m_initPolarity = 1;
    else p.m_highE = p.m_initE, p.m_lowE = p.m_finalE, p.m_initPolarity = 0;
  }
  SnapSensitivity(t, p.m_sensIndex, p.m_sensitivity);
  rec.m_readComplete = 1;
}

}  // namespace textread

// ---------------------------------------------------------------- entry points

int ReadTextMemory(CDataFile& rec, const void* data, std::size_t size) {
  rec.SettleArrays();
  rec.m_readComplete = 0;
  rec.m_pointCount = 0;
  rec.m_readNotice.clear();
  if (!rec.HasArrays()) {
    Fail(rec, 9);
    return 0;
  }
  Lines in{std::string_view(static_cast<const char*>(data), size)};
  std::string_view first;
  in.Next(first);
  rec.m_currentLayout = 1;
  int result;
  if (Contains(first, "Date:")) {
    rec.m_currentLayout = 0;
    result = ParseOldTextFile(rec, in, first);
  } else {
    result = ParseTextListing(rec, in, first);
  }
  if (result) NoteReadLimits(rec, in);
  return result;
}

int ReadTextFile(CDataFile& rec, const std::string& path) {
  rec.SettleArrays();
  rec.m_filePath = path;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    Fail(rec, 8);
    return 0;
  }
  // The whole file in one read; a long file's memory comes in large pages, a few page
  // faults in place of one per 4 KiB.
  // Only a regular file has a length to read (a folder opens, and reports a length, too).
  platform::Block<char> text;
  std::size_t size = 0;
  struct stat st;
  bool read = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && std::fseek(f, 0, SEEK_END) == 0;
  const long length = read ? std::ftell(f) : -1;
  read = read && length >= 0 && length == st.st_size && std::fseek(f, 0, SEEK_SET) == 0;
  if (read) read = text.Allocate(static_cast<std::size_t>(length) + 1);
  if (read) {
    size = std::fread(text.data(), 1, static_cast<std::size_t>(length), f);
    read = !std::ferror(f);
  }
  std::fclose(f);
  if (!read) {
    platform::MessageBox("Can not open file for read.", "Error");
    return 0;
  }
  rec.m_fileName = path;
  rec.m_filePath = path;
  return ReadTextMemory(rec, text.data(), size);
}
