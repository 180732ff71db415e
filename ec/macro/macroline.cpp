/*
 * Takes a macro line apart into word and argument, and turns the argument into a number, a count
 * or a file path. Comments have to be cut before the split, or a ':' inside one could be taken for
 * the separator. Numbers are read in two ways: ReadNumberArgument refuses what it can't read in
 * full, while ReadNumber takes the longest fitting start of an already filtered argument and falls
 * back to 0. The functions share no state, and path checks and path building both place relative
 * folders under the same base.
 */
#include "macro/macroline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"

namespace macro {

namespace {
// Plain ASCII comparisons, independent of the locale: the bytes of a UTF-8 letter past ASCII do
// not count and are filtered out.
bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// The two cuts together end the line at whichever mark comes first: "a;b#c" and "a#b;c" both give
// "a".
std::string CutComment(std::string_view line) {
  std::string s(line);
  auto hash = s.find('#');
  if (hash != std::string::npos) s.erase(hash);
  auto semi = s.find(';');
  if (semi != std::string::npos) s.erase(semi);
  return s;
}

Split SplitLine(std::string_view line) {
  Split out;
  std::size_t p = line.find(':');
  // A leading ':' does not separate, so ":x=1" splits at '=' into ":x" and "1". A ':' further on
  // wins even behind a '=': "a=b:c" gives "a=b" and "c".
  if (p == std::string_view::npos || p == 0) p = line.find('=');
  if (p != std::string_view::npos && p > 0) {
    out.word = std::string(line.substr(0, p));
    out.arg = std::string(line.substr(p + 1));
  } else {
    out.word = std::string(line);
  }
  return out;
}

std::string FilterWord(std::string_view word) {
  std::string out;
  // Blanks inside the word vanish too, so "e i" becomes "ei"; the case is left as written.
  for (char c : word)
    if (IsAlnum(c) || c == '/' || c == '\\' || c == '-' || c == '_' || c == ';') out.push_back(c);
  return out;
}

std::string DropLineEnds(std::string arg) {
  std::size_t n = 0;
  for (char c : arg)
    if (c == '\r' || c == '\n') ++n;
  // The characters come off the end, whatever they are, so the line ends are expected to stand
  // there: "abc" with CR LF loses two characters and gives "abc".
  arg.resize(arg.size() - std::min(n, arg.size()));
  return arg;
}

std::string FilterArgument(std::string_view arg, bool keepUnderscore) {
  std::string out;
  for (char c : arg) {
    if (out.size() >= kMaxArgument) break;
    // A '+' is dropped, so "1e+3" becomes "1e3", a form NumberLength accepts without knowing a
    // plus sign.
    if (IsAlnum(c) || c == '.' || c == '-' || (keepUnderscore && c == '_')) out.push_back(c);
  }
  return out;
}

namespace {
// Length of the decimal number that begins s: -?digits[.digits][(e|E)-?digits] with at least one
// digit before the exponent; 0 when none does.
std::size_t NumberLength(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  // The end stays before the 'e' until an exponent digit is found: "5e-" has length 1, "2.5e-3V"
  // has length 6.
  std::size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && s[j] == '-') ++j;
    std::size_t expDigits = 0;
    while (j < s.size() && IsDigit(s[j])) ++j, ++expDigits;
    if (expDigits > 0) end = j;
  }
  return end;
}
}  // namespace

float ReadNumber(std::string_view s) {
  // The prefix that fits is the number.
  const std::size_t end = NumberLength(s);
  if (end == 0) return 0.0f;
  double v = 0;
  if (!platform::ParseDouble(s.substr(0, end), v)) return 0.0f;
  // A value that is not finite gives 0, whereas a finite one too large for a float, such as 1e50,
  // is held to the largest float below.
  if (!std::isfinite(v)) return 0.0f;
  // Values beyond the float range are kept at its end rather than as infinity.
  const double big = std::numeric_limits<float>::max();
  if (v > big) v = big;
  if (v < -big) v = -big;
  return static_cast<float>(v);
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's characters, which must outlive it. Line ends and tabs go
// as well, unlike in TrimSpaces.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The units of a blank-separated list, in order.
std::vector<std::string_view> UnitList(std::string_view units) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < units.size()) {
    // Without a further blank, find gives npos, and the minimum makes the last unit run to the end
    // of the list.
    const std::size_t j = std::min(units.find(' ', i), units.size());
    if (j > i) out.push_back(units.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// True when text names one of units, without regard to case ("sec" for "s" too).
bool IsOneOfUnits(std::string_view text, std::string_view units) {
  for (std::string_view unit : UnitList(units))
    if (platform::EqualsNoCase(text, unit) || (unit == "s" && platform::EqualsNoCase(text, "sec"))) return true;
  return false;
}

// "V", "V or s", "V/s or A/s": the units as the message names them.
std::string UnitsText(std::string_view units) {
  std::string out;
  for (std::string_view unit : UnitList(units)) out += (out.empty() ? "" : " or ") + std::string(unit);
  return out;
}
}  // namespace

NumberArg ReadNumberArgument(std::string_view arg, std::string_view units, float& value) {
  value = 0.0f;
  // Tested before the scan, so that "1,5" gets the message about the comma and not the general
  // one.
  if (arg.find(',') != std::string_view::npos) return NumberArg::Comma;
  const std::string_view text = TrimBlanks(arg);
  std::size_t used = 0;
  double v = 0;
  if (!platform::ScanDouble(text, v, &used) || !std::isfinite(v)) return NumberArg::NotNumber;
  // For "0.5 V" the scan uses three characters and "V" is left. The unit is only compared with the
  // list; it never scales the value.
  const std::string_view unit = TrimBlanks(text.substr(used));
  if (!unit.empty() && !IsOneOfUnits(unit, units)) return NumberArg::NotNumber;
  const double big = std::numeric_limits<float>::max();
  value = static_cast<float>(std::clamp(v, -big, big));
  return NumberArg::Ok;
}

std::string NumberArgumentText(NumberArg why, std::string_view arg, std::string_view units) {
  std::string shown(TrimBlanks(arg));
  if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
  const std::string in = units.empty() ? std::string() : " in " + UnitsText(units);
  if (why == NumberArg::Comma)
    return "Parameter \"" + shown +
           "\": the comma is not read. Write the decimal mark as a point (0.5, not 0,5), without thousands "
           "separators.";
  if (shown.empty()) return "Parameter missing: a number" + in + " is needed.";
  return "Parameter \"" + shown + "\" is not a number" + in + ".";
}

std::string TrimSpaces(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

std::string FileStem(std::string_view arg) {
  std::size_t dot = arg.find('.');
  if (dot != std::string_view::npos && dot > 0) return std::string(arg.substr(0, dot));
  return std::string(arg);
}

std::string FolderOf(std::string_view arg) {
  std::string f = TrimSpaces(arg);
  // A lone "/" stays the root, while a lone "\" becomes empty, which ComposePath takes as no
  // folder.
  if (!f.empty() && (f.back() == '\\' || f.back() == '/') && f.size() > 1) f.pop_back();
  else if (f == "\\") f.clear();
  return platform::FromWindowsPath(f);
}

bool LeavesFolder(std::string_view name, const std::string& folder, const std::string& base) {
  std::string n = TrimSpaces(name);
  if (n.empty()) return false;
  if (n.size() >= 2 && n[1] == ':' && IsAlnum(n[0])) return true;
  for (char& c : n)
    if (c == '\\') c = '/';
  const auto inBase = [&base](const std::string& p) {
    return p.empty() || p[0] == '/' || base.empty() ? p : base + "/" + p;
  };
  const std::string dir = platform::ResolvedPath(inBase(folder));
  const std::string file = platform::ResolvedPath(n[0] == '/' ? n : inBase(folder + "/" + n));
  if (dir == "/") return file.size() < 2;
  // The character after the prefix must be '/': for the folder "/m/a", the file "/m/ab/x" begins
  // alike but lies outside. The length test comes first, so that this index exists and the folder
  // itself is refused as a file.
  return file.size() <= dir.size() + 1 || file.compare(0, dir.size(), dir) != 0 || file[dir.size()] != '/';
}

std::string LeavesFolderText(std::string_view name, const std::string& folder) {
  std::string n = TrimSpaces(name);
  if (n.size() > 80) n = n.substr(0, 80) + "...";
  return platform::Format("File name %s leaves the folder %s: give a name inside it.", n.c_str(), folder.c_str());
}

std::string ComposePath(const std::string& base, const std::string& folder, const std::string& name,
                        std::int32_t loopIndex, const std::string& ext) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  // An absolute name is the file itself (inside the folder, when one is chosen: the caller checked).
  std::string path = folder.empty() || (!n.empty() && n[0] == '/') ? n : folder + "/" + n;
  if (!path.empty() && path[0] != '/' && !base.empty()) path = base + "/" + path;
  // The index goes between name and extension, and ext must bring its own point: base "/p", folder
  // "d", name "a", index 2 and ".txt" give "/p/d/a2.txt".
  if (loopIndex > 0) path += std::to_string(loopIndex);
  return path + ext;
}

std::uint16_t ChannelWord(std::int32_t n) {
  const int k = n - 1;
  // The channel number fills the high byte, the place within its group of eight is counted down in
  // bits 4 to 6, and the group is in the low bits. Channel 1 gives 256 + 112 + 0 = 368, channel 10
  // gives 2560 + 96 + 1 = 2657.
  return static_cast<std::uint16_t>(256 * n + 16 * (7 - (k % 8)) + k / 8);
}

std::int32_t CountOf(float value) {
  // The small addition lifts a count stored slightly low: 2.9995 becomes 3.0005 and gives 3. For
  // -1 the sum is -0.999, which truncates to 0.
  const double v = static_cast<double>(value) + 0.001;
  // Written as a negated comparison so that NaN, which fails every comparison, ends here and never
  // reaches the cast.
  if (!(v < 2147483647.0)) return 2147483647;
  if (!(v > -2147483648.0)) return -2147483647 - 1;
  return static_cast<std::int32_t>(std::trunc(v));
}

}  // namespace macro
