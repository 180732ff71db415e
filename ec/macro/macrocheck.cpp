#include "macro/macrocheck.h"

#include <cstdio>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "base/techname.h"
#include "macro/macroline.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "setup/techselect.h"

namespace {

const char* const kAnyWords =
    "note header beep efon efoff mbox wbox pcon pcoff swapon swapoff ircompon ircompoff e1on e1off e2on e2off "
    "e2scan e2dscan i2on i2off e3on e3off e3scan e4on e4off e4scan e5on e5off e5scan e6on e6off e6scan e7on e7off "
    "e7scan e8on e8off e8scan e5gain1 e5gain10 e6gain1 e6gain10 e7gain1 e7gain10 e8gain1 e8gain10 e5dc e5ac e6dc "
    "e6ac e7dc e7ac e8dc e8ac sequential simultaneous tcprevt taprevt next mchn mrcon mrcoff priot prioe cellon "
    "celloff trigon trigoff smodeon smodeoff knockon knockoff initeon initeoff macrotest end fileoverride run impft "
    "impsf impautosens ecni ecne ecn2 ecngain1 ecngain10 ecngain100 ecngain1000 iratioon iabson ilimiton ilimitoff "
    "epon epoff automotor stepper piezo xlong ylong originon originoff simanual o1h o1l o2h o2l o3h o3l o4h o4l o5h "
    "o5l eio eief eiocenter eho elo efo fullcycleon fullcycleoff depeon depeoff quieteon quieteoff rdeon rdeoff "
    "rdedepositionon rdedepositionoff rdequieton rdequietoff rderunon rderunoff rdebetweenrunon rdebetweenrunoff "
    "autosens auxon auxoff qcmon qcmoff indcell onecell noabort abortov aflt "
    // The electrode-2 preconditioning switches and the second spelling of the swap switches.
    "pcon2 pcoff2 pswapon pswapoff "
    // Ends an unattended run with exit code 0 when its pass phrase matches; a wrong
    // phrase does nothing, so the word itself is harmless to accept.
    "forcequit";

// The number words: range and the units a value may be written with after it (blank-separated,
// as the parameter dialogs show them; none for counts, indices and switches), unless the
// technique in force gives the word another (kTechniqueUnits).
struct RangeGroup {
  double low, high;
  const char* units;
  const char* words;
};

const RangeGroup kRanges[] = {
    {-10, 10, "V",
     "ei eh el ef ev1 ev2 e2 e3 e4 e5 e6 e7 e8 bepe depe quiete pce1 pce2 pce3 es1 es2 es3 es4 es5 es6 es7 es8 es9 "
     "es10 es11 es12 ei1 ei2 ei3 ei4 ei5 ei6 ef1 ef2 ef3 ef4 ef5 ef6 ep ep2 siei siei2 sief sief2 siocp eioei eioef"},
    // The ranges of a baseline are x values: potentials or times.
    {-10, 10, "V s", "bce1a bce1b bce2a bce2b bce3a bce3b bce4a bce4b bce5a bce5b"},
    {-2, 2, "A", "i ia ic is1 is2 is3 is4 is5 is6 is7 is8 is9 is10 is11 is12"},
    {-1, 1, "V", "eiincr efincr ehincr elincr e2incr e3incr e4incr e5incr e6incr e7incr e8incr"},
    {-0.2, 0.2, "V", "e2d sieiincr siei2incr siefincr sief2incr"},
    {-50000, 50000, "um", "dist"},
    {0, 1, "", "trigmode conductor siswpstp siswpstp2 abort10s bcalgor"},
    {0, 1, "A/V",
     "impsens0 impsens1 impsens2 impsens3 impsens4 impsens5 impsens6 impsens7 impsens8 impsens9 impsens10"},
    {0, 2, "A", "abortigt abortilt"},
    {0, 4, "", "ibias"},
    {0, 8, "", "flt1 flt2 flt3 flt4 flt5"},
    {0, 10, "", "rpmsqrtincr"},
    {0, 10, "s", "tp tp2"},
    {0, 100, "%", "iratio"},
    {0, 100, "", "rpmsqrt ip1m ip100k ip10k ip1k ip100 ip10 ip1 ip01 ip001 ip0001 ip00001"},
    {0, 1000, "rpm", "rpmincr"},
    {0, 3600, "V", "modamp"},
    {0, 6400, "s", "pct1 pct2 pct3"},
    {0, 10000, "rpm", "rpm"},
    {0, 10000, "s", "st1 st2 st3 st4 st5 st6 st7 st8 st9 st10 st11 st12 sidelay"},
    {0, 10000, "um", "withdraw"},
    {0, 50000, "s", "siqt siqt2"},
    {0, 65535, "", "wlin1 whin1 wlin2 whin2 wlin3 whin3"},
    {0, 100000, "s", "ht dept heht leht"},
    {0, 100000, "C", "abortq"},
    {0, 1000000, "s", "qt"},
    {0, 1e9, "ohm", "mir"},
    {0, 0.01, "A", "iabs"},
    {0, 0.1, "A", "imin imax"},
    {1, 16, "", "cl5"},
    {1, 19, "", "bcorder"},
    {1, 64, "", "mch"},
    {1, 100, "", "siseg siseg2"},
    {1, 256, "", "cl3 cl4"},
    {1, 1024, "s", "mt"},
    {1, 3600, "s", "abortchgt"},
    {1, 4096, "", "cl1 cl2"},
    {1, 65535, "", "o1ph o1pl o2ph o2pl o3ph o3pl o4ph o4pl o5ph o5pl"},
    {1, 99999, "", "for"},
    {1, 100000, "s", "bept"},
    {1, 1000000, "s", "purge stir delay"},
    {1, 1e14, "", "cl"},
    {1e-12, 0.1, "A/V", "sens sens2 sens3 sens4 sens5 sens6 sens7 sens8"},
    {5e-12, 1e-8, "A", "ci"},
    {1e-6, 3, "V/s", "siv siv2"},
    {1e-6, 20000, "V/s", "v"},
    {2e-6, 100, "s", "si"},
    {1e-5, 10000, "Hz", "fl"},
    {1e-5, 100000, "Hz", "freq"},
    {1e-4, 1, "um", "maxincr"},
    {1e-4, 10, "s", "pw1 pw2"},
    {1e-4, 10, "V/s", "v1 v2 v3 v4 v5 v6"},
    {1e-4, 50, "s", "sw"},
    {1e-4, 1000, "s", "pw"},
    {1e-4, 1000000, "Hz", "fh"},
    {5e-4, 10, "s", "sistpsi sistpsi2"},
    {0.001, 0.02, "V", "siswpsi siswpsi2"},
    {0.001, 0.25, "V", "incre"},
    {0.001, 0.5, "V", "amp"},
    {0.001, 100, "um", "incrdist"},
    {0.001, 500000, "s", "st"},
    {0.002, 0.2, "s", "incrtime"},
    {0.01, 50, "s", "prod"},
    {0.01, 1000, "s", "sipw sipw2"},
    {0.01, 50000, "um", "xdist ydist"},
    {0.05, 100000, "s", "tc ta"},
    {0.1, 10, "%", "tol"},
    {0.1, 50, "s", "td"},
};

// The techniques of a unit row, one bit each; 0 stands for every technique.
constexpr std::uint64_t Of(std::initializer_list<Technique> techniques) {
  std::uint64_t bits = 0;
  for (Technique t : techniques) bits |= std::uint64_t{1} << t;
  return bits;
}

// Where a word's value has another unit for some techniques than its own: the unit that the
// technique's parameter dialog shows for the field the word writes. The first row that names
// the word and the technique holds. The potential tables hold currents in multi-current steps;
// the second time table is the sweeps' final potentials of sweep-step functions.
struct TechniqueUnit {
  const char* unit;
  std::uint64_t techniques;
  const char* words;
};

constexpr const char* kPotentialTables =
    "e2 e3 e4 e5 e6 es1 es2 es3 es4 es5 es6 es7 es8 es9 es10 es11 es12 is1 is2 is3 is4 is5 is6 is7 is8 is9 is10 "
    "is11 is12 ei1 ei2 ei3 ei4 ei5 ei6 siei siei2 sieiincr siei2incr";
constexpr const char* kSecondTimeTable =
    "st7 st8 st9 st10 st11 st12 ef1 ef2 ef3 ef4 ef5 ef6 sief sief2 siefincr sief2incr";

const TechniqueUnit kTechniqueUnits[] = {
    {"V", Of({kTechCv, kTechLsv, kTechSsf}), "si siswpsi"},
    {"s", 0, "siswpsi siswpsi2"},
    {"A/s", Of({kTechCpcr}), "v"},
    {"rpm", Of({kTechHmv}), "amp modamp"},
    {"A", Of({kTechIstep}), kPotentialTables},
    {"V", 0, "is1 is2 is3 is4 is5 is6 is7 is8 is9 is10 is11 is12"},
    {"s", Of({kTechStep, kTechIstep}), kSecondTimeTable},
    {"V", Of({kTechSsf}), kSecondTimeTable},
};

struct UnitRow {
  std::uint64_t techniques;
  std::string_view unit;
};

struct Tables {
  std::set<std::string> any;
  std::map<std::string, MacroNumberWord> ranges;
  std::map<std::string, std::vector<UnitRow>> units;  // the rows of kTechniqueUnits by word
};

const Tables& WordTables() {
  static const Tables t = [] {
    Tables out;
    std::istringstream a(kAnyWords);
    for (std::string w; a >> w;) out.any.insert(w);
    for (const auto& g : kRanges) {
      std::istringstream r(g.words);
      for (std::string w; r >> w;)
        out.ranges[w] = MacroNumberWord{static_cast<float>(g.low), static_cast<float>(g.high), g.units};
    }
    for (const auto& row : kTechniqueUnits) {
      std::istringstream r(row.words);
      for (std::string w; r >> w;) out.units[w].push_back(UnitRow{row.techniques, row.unit});
    }
    return out;
  }();
  return t;
}

// Shortens a text for the box (the line and file name parts stay readable).
std::string Shorten(const std::string& s, std::size_t max) {
  if (s.size() <= max) return s;
  return s.substr(0, max) + "...";
}

// The channel of a "sens3" ... "sens8" word; 0 for any other word.
int SensitivityChannel(const std::string& w) {
  if (w.size() == 5 && w.compare(0, 4, "sens") == 0 && w[4] >= '3' && w[4] <= '8') return w[4] - '0';
  return 0;
}

}  // namespace

std::vector<std::string> MacroCheckWords() {
  const Tables& t = WordTables();
  std::vector<std::string> out(t.any.begin(), t.any.end());
  for (const auto& [w, range] : t.ranges) out.push_back(w);
  for (const char* w : {"folder", "save", "tsave", "file", "pn", "dir", "secmmode", "tech"}) out.push_back(w);
  return out;
}

const MacroNumberWord* FindMacroNumberWord(const std::string& word) {
  const Tables& t = WordTables();
  auto r = t.ranges.find(word);
  return r == t.ranges.end() ? nullptr : &r->second;
}

std::string_view MacroWordUnits(const std::string& word, std::int32_t technique) {
  const Tables& t = WordTables();
  if (auto rows = t.units.find(word); rows != t.units.end() && technique >= 0 && technique < kTechniqueCount)
    for (const UnitRow& row : rows->second)
      if (row.techniques == 0 || (row.techniques >> technique & 1)) return row.unit;
  const MacroNumberWord* r = FindMacroNumberWord(word);
  return r ? r->units : std::string_view();
}

std::int32_t CheckMacroNumber(const std::string& word, std::string_view arg, std::int32_t technique, float& value) {
  const MacroNumberWord* r = FindMacroNumberWord(word);
  if (!r) return 0;
  switch (macro::ReadNumberArgument(arg, MacroWordUnits(word, technique), value)) {
    case macro::NumberArg::Comma: return CMacroChecker::kMsgComma;
    case macro::NumberArg::NotNumber: return CMacroChecker::kMsgNotNumber;
    case macro::NumberArg::Ok: break;
  }
  return r->low <= value && value <= r->high ? 0 : CMacroChecker::kMsgRange;
}

namespace {
std::string RangeText(float low, float high) {
  return platform::Format("Parameter range between %f and %f.", low, high);
}
}  // namespace

std::string MacroNumberText(std::int32_t code, const std::string& word, std::string_view arg, std::int32_t technique) {
  if (code == CMacroChecker::kMsgRange) {
    const MacroNumberWord* r = FindMacroNumberWord(word);
    return r ? RangeText(r->low, r->high) : std::string();
  }
  return macro::NumberArgumentText(
      code == CMacroChecker::kMsgComma ? macro::NumberArg::Comma : macro::NumberArg::NotNumber, arg,
      MacroWordUnits(word, technique));
}

bool MacroCheckRange(const std::string& word, float& low, float& high) {
  const MacroNumberWord* r = FindMacroNumberWord(word);
  if (!r) return false;
  low = r->low;
  high = r->high;
  return true;
}

bool IsMacroCheckWord(const std::string& w) {
  const Tables& t = WordTables();
  return t.any.count(w) || t.ranges.count(w) || w == "folder" || w == "save" || w == "tsave" || w == "file" ||
         w == "pn" || w == "dir" || w == "secmmode" || w == "tech";
}

std::int32_t CMacroChecker::CheckMacro() {
  m_lineNumber = 0;
  m_loopCount = 0;
  m_lastError = 0;
  if (m_text.size() > macro::kMaxText) m_text.resize(macro::kMaxText);
  // The "tech" lines change the technique for the lines after them only: the next check of the
  // same text starts from the document's again.
  const std::int32_t technique = m_technique;
  std::int32_t passed = 1;
  for (bool last = false; passed && !last;) {
    ++m_lineNumber;
    const std::size_t lf = m_text.find('\n');
    last = lf == std::string::npos;
    m_line = m_text.substr(0, lf);
    m_text.erase(0, last ? lf : lf + 1);
    passed = CheckMacroLine();
  }
  m_technique = technique;
  return passed;
}

std::int32_t CMacroChecker::CheckMacroLine() {
  m_word.clear();
  m_arg.clear();
  m_line = macro::CutComment(m_line);
  macro::Split sp = macro::SplitLine(m_line);
  m_word = sp.word;
  m_arg = sp.arg;
  if (!m_arg.empty() && m_arg.back() == '\r') m_arg.pop_back();
  m_word = macro::FilterWord(m_word);
  const std::string w = platform::ToLower(m_word);

  if (w == "note" || w == "header") return 1;
  if (w == "folder") {
    m_folder = macro::FolderOf(m_arg);
    return 1;
  }
  if (w == "save" || w == "tsave") {
    m_arg = macro::TrimSpaces(m_arg);
    return CheckFile(w == "save" ? ".bin" : ".txt");
  }
  if (w == "file") return CheckFile("");

  const std::string filtered = macro::FilterArgument(m_arg, false);
  m_number = macro::ReadNumber(filtered);
  const Tables& t = WordTables();
  if (t.any.count(w)) {
    if (w == "fileoverride") m_fileOverride = 1;
    if (w == "next") m_loopCount = 0;
    return 1;
  }
  if (w == "pn") {
    if (platform::EqualsNoCase(filtered, "p") || platform::EqualsNoCase(filtered, "n")) return 1;
    ShowMacroError(kMsgPolarity);
    return 0;
  }
  if (w == "dir") {
    for (const char* a : {"x", "y", "z"})
      if (platform::EqualsNoCase(filtered, a)) return 1;
    ShowMacroError(kMsgDirection);
    return 0;
  }
  if (w == "secmmode") {
    for (const char* a : {"i", "E", "ci", "imp"})
      if (platform::EqualsNoCase(filtered, a)) return 1;
    ShowMacroError(kMsgSecmMode);
    return 0;
  }
  if (w == "tech") {
    CTechName names;
    names.m_abbreviation = filtered;
    CM2360 sel;
    if (names.FromKeyword()) {
      sel.m_technique = names.m_technique;
      if (sel.IsTechniqueAvailable()) {
        m_technique = names.m_technique;  // the units of the lines after it are this technique's
        return 1;
      }
    }
    ShowMacroError(kMsgTechniqueModel);
    return 0;
  }
  // The sensitivities of electrodes 3-8 belong to instruments with that many channels.
  if (const int channel = SensitivityChannel(w); channel > m_channels) {
    ShowMacroError(kMsgInvalidCommand);
    return 0;
  }
  if (const MacroNumberWord* r = FindMacroNumberWord(w)) {
    // The argument is read as written: a comma, other letters than the unit of the value for
    // the technique in force or anything after the number would run with another value than
    // the one meant.
    if (const std::int32_t why = CheckMacroNumber(w, m_arg, m_technique, m_number)) {
      ShowMacroError(why, r->low, r->high);
      return 0;
    }
    if (w == "for") m_loopCount = macro::CountOf(m_number);
    return 1;
  }
  if (m_word.empty() || m_word[0] == '\\' || m_word[0] == '/' || m_word[0] == '-') return 1;
  ShowMacroError(kMsgInvalidCommand);
  return 0;
}

std::int32_t CMacroChecker::CheckFile(const std::string& ext) {
  const std::string name = macro::FileStem(m_arg);
  if (macro::TrimSpaces(name).empty()) {
    ShowMacroError(kMsgNoFileName);
    return 0;
  }
  // A file of the chosen folder stays in it.
  if (!m_folder.empty() && macro::LeavesFolder(name, m_folder, m_baseDir)) {
    ShowMacroError(kMsgLeavesFolder);
    return 0;
  }
  // Inside a loop "save" and "tsave" write one numbered file per pass: those are
  // the names that must not exist yet.
  if (m_loopCount > 0 && !ext.empty()) {
    for (std::int32_t i = 1; i <= m_loopCount; ++i)
      if (!CheckOneName(macro::ComposePath(m_baseDir, m_folder, name, i, ext))) return 0;
    return 1;
  }
  return CheckOneName(macro::ComposePath(m_baseDir, m_folder, name, 0, ext));
}

std::int32_t CMacroChecker::CheckOneName(const std::string& path) {
  m_composedName = path;
  if (path.size() > macro::kMaxArgument) {
    ShowMacroError(kMsgCannotCreate);
    return 0;
  }
  // A folder, fifo or device under the name: no file can be saved there, override or not.
  m_composedKind = platform::OtherThanFileText(path);
  if (!m_composedKind.empty()) {
    ShowMacroError(kMsgNotAFile);
    return 0;
  }
  if (platform::FileExists(path)) {
    if (m_fileOverride) return 1;
    ShowMacroError(kMsgFileExists);
    return 0;
  }
  if (!platform::CanCreateFile(path)) {
    ShowMacroError(kMsgCannotCreate);
    return 0;
  }
  return 1;
}

std::string CMacroChecker::ErrorText(std::int32_t code, float low, float high) const {
  std::string msg;
  const std::string name = Shorten(m_composedName, 80);
  switch (code) {
    case kMsgRange: msg = RangeText(low, high); break;
    case kMsgPolarity: msg = "Parameter should be <p> or <n>."; break;
    case kMsgInvalidCommand: msg = "Invalid command."; break;
    case kMsgNoFileName: msg = "Filename has to be provided."; break;
    case kMsgFileExists: msg = platform::Format("File %s already exists.", name.c_str()); break;
    case kMsgTechniqueModel: msg = "Invalid technique for this model."; break;
    case kMsgNotMacroFile: msg = "Not a macro file."; break;
    case kMsgMacroExtension: msg = "File must have the extension .mcr or .txt"; break;
    case kMsgMacroFileExists: msg = "File exists, please select from list directory."; break;
    case kMsgDirection: msg = "Parameter should be <x>, <y> or <z>."; break;
    case kMsgSecmMode: msg = "Parameter should be <i> or <E>."; break;
    case kMsgCannotCreate:
      msg = platform::Format("File %s can not be created, please check if the file folder is valid.", name.c_str());
      break;
    case kMsgLeavesFolder: msg = macro::LeavesFolderText(m_arg, m_folder); break;
    case kMsgNotAFile:
      msg = platform::Format("%s is %s: no file can be saved under its name.", name.c_str(), m_composedKind.c_str());
      break;
    case kMsgComma:
    case kMsgNotNumber: msg = MacroNumberText(code, platform::ToLower(m_word), m_arg, m_technique); break;
    default: break;
  }
  if (code == kMsgNotMacroFile || code == kMsgMacroExtension || code == kMsgMacroFileExists) return msg;
  const std::string of = m_fileName.empty() ? std::string() : " of " + m_fileName;
  std::string shown = m_line;  // without the CR of a CR LF text
  while (!shown.empty() && shown.back() == '\r') shown.pop_back();
  return platform::Format("Error in line %i%s: %s\n", m_lineNumber, of.c_str(), Shorten(shown, 80).c_str()) + msg;
}

void CMacroChecker::ShowMacroError(std::int32_t code, float low, float high) {
  m_lastError = code;
  platform::Beep();
  platform::MessageBox(ErrorText(code, low, high), "Macro Error", platform::Buttons::Ok, platform::Icon::Warning);
}
