// Mechanism parser and compiler: the typed text into species letters,
// compact equations and the reaction table, with the "Edit Error" messages.
#include <cstdio>
#include <cstring>

#include "cvsim/mechanism.h"
#include "platform/ui.h"

namespace {

// One entry of the preset list. The position in kPresets is the index passed to PresetName and
// PresetText, so entries must not be reordered. The texts are ordinary input for ParseMechanism,
// with lines ending in CR LF.
struct Preset {
  const char* name;
  const char* text;
};
const Preset kPresets[kPresetCount] = {
    {"User Input", ""},
    {"E", "A + e = B\r\n"},
    {"EE", "A + e = B\r\nB + e = C\r\n"},
    {"EEE", "A + e = B\r\nB + e = C\r\nC + e = D\r\n"},
    {"EEEE", "A + e = B\r\nB + e = C\r\nC + e = D\r\nD + e = F\r\n"},
    {"CE", "A = B\r\nB + e = C\r\n"},
    {"EC", "A + e = B\r\nB = C\r\n"},
    {"EC'", "A + e = B\r\nB = A\r\n"},
    {"ECE", "A + e = B\r\nB = C\r\nC + e = D\r\n"},
    {"ECEC", "A + e = B\r\nB = C\r\nC + e = D\r\nD = F\r\n"},
    {"Square Scheme", "A + e = B\r\nC + e = D\r\nA = C\r\nB = D\r\nA + D = C + B\r\n"},
};

// ASCII letters in both cases count. ParseLine compares them exactly, so A and a are two species.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSign(char c) { return c == '+' || c == '-' || c == '='; }
// E and e both mean the electron and cannot name a species, which is why the presets go from D to
// F.
bool IsElectronChar(char16_t c) { return c == u'e' || c == u'E'; }

}  // namespace

// An index outside the list gives an empty string, here and in PresetText.
const char* PresetName(int index) { return index >= 0 && index < kPresetCount ? kPresets[index].name : ""; }
const char* PresetText(int index) { return index >= 0 && index < kPresetCount ? kPresets[index].text : ""; }

// Codes that concern a typed line set withLine and get the line number and the text in front; the
// others return their message directly. The message for a repeated pair gives the number alone,
// because it is raised after parsing, when the current line is the last one read and not the one
// at fault.
std::string MechanismErrorText(int code, int number, const std::string& line) {
  const char* msg = "";
  bool withLine = false;
  switch (code) {
    case kErrSyntax: msg = "Syntex error."; withLine = true; break;
    case kErrOneLetter: msg = "Species should be represented by one letter."; withLine = true; break;
    case kErrOrder: msg = "No higher than 2nd order reactions."; withLine = true; break;
    case kErrEmptyLine: msg = "This line is empty."; withLine = true; break;
    case kErrIncomplete: msg = "Incomplete equation."; withLine = true; break;
    case kErrNoElectron: return "At least one electron transfer is required.";
    case kErrOneElectron: msg = "Only one electron is allowed in an equation."; withLine = true; break;
    case kErrBothSides: msg = "The same species can not appear at both sides."; withLine = true; break;
    case kErrTooManySpecies: return "No more than 9 species are allowed.";
    case kErrNotSimFile: return "Not a simulation file.";
    case kErrFileExists: return "File exists, please select from list directory.";
    case kErrSimExtension: return "File must have a .sim extension.";
    case kErrTooManyEquations: msg = "No more than 13 equations are allowed."; withLine = true; break;
    case kErrPairTwice:
      return "Error in line " + std::to_string(number) + ".\nSame two species can not appear more than once.";
    case kErrNegativeConstant:
      return "Negative rate constant appears in equation " + std::to_string(number) +
             ".\nPlease check the kinetic parameters.";
    case kErrPotentialRange:
      return "Potential is beyond the -10V to +10V range in equation " + std::to_string(number) +
             ".\nPlease check the kinetic parameters.";
    case kErrZeroConcentration: return "Total concentration is zero, please check the concentration.";
    default: return "";
  }
  if (!withLine) return msg;
  std::string shown = line;
  while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n')) shown.pop_back();
  return "Error in line " + std::to_string(number) + ": " + shown + "\n" + msg;
}

CSimMechanism::CSimMechanism() {
  m_mech.conc[1] = 0.0f;  // the dialog's own defaults: no concentrations
  m_mech.capacitance = 0.0f;
  m_mech.concRange = m_mech.distRange = 0.0f;
}

void CSimMechanism::ShowMechanismError(int code, const std::string& why) {
  // Recorded before the silent check, so a calculator can read the reason from m_lastError. The
  // number and the line in the message come from m_currentNumber and m_currentLine, which the
  // caller must have set.
  m_lastError = code;
  if (m_silent) return;
  platform::Beep();
  const std::string text = MechanismErrorText(code, m_currentNumber, m_currentLine);
  platform::MessageBox(why.empty() ? text : text + "\n" + why, "Edit Error", platform::Buttons::Ok,
                       platform::Icon::Warning);
}

// Splits m_workingText into lines, hands them to ParseLine one by one, then compiles the table and
// checks the mechanism as a whole. It stops at the first error. The species count, letters and
// compact equations in m_mech are cleared at the start, so after a failure they hold a partial
// result.
bool CSimMechanism::ParseMechanism() {
  m_lastError = 0;
  m_currentNumber = 0;
  m_tables.electronCount = 0;
  m_mech.speciesCount = 0;
  std::memset(m_letters, 0, sizeof m_letters);
  std::memset(m_mech.equations, 0, sizeof m_mech.equations);
  std::string text = m_workingText;
  // Takes off a single final line end, so that the usual CR LF after the last equation does not
  // count as another line.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  size_t pos = 0;
  for (;;) {
    const size_t lf = text.find('\n', pos);
    ++m_currentNumber;
    if (lf == std::string::npos) {
      // The number of equations is known when the last line is reached; until then m_mech still
      // has the earlier count.
      m_mech.equationCount = m_currentNumber;
      m_currentLine = text.substr(pos);
      // An empty last line is dropped; an empty text is reported as an empty first line.
      if (m_currentLine.empty() && m_currentNumber > 1) {
        --m_mech.equationCount;
        break;
      }
      if (!ParseLine()) return false;
      break;
    }
    // A CR left at the end of the line does no harm: ParseLine skips whatever is neither a letter
    // nor a sign.
    m_currentLine = text.substr(pos, lf - pos);
    pos = lf + 1;
    if (!ParseLine()) return false;
  }
  if (m_tables.electronCount == 0) {
    ShowMechanismError(kErrNoElectron);
    return false;
  }
  // The count may exceed the letters stored, since ParseLine goes on counting. It must be tested
  // before the letters are copied, as m_mech.letters has no slot for a tenth species.
  if (m_mech.speciesCount > kMaxSpecies) {
    ShowMechanismError(kErrTooManySpecies);
    return false;
  }
  std::memcpy(m_mech.letters, m_letters, sizeof m_mech.letters);
  CompileReactions();
  // The same pair of species may stand on one side of only one equation.
  const auto& rt = m_tables.reaction;
  const int M = m_mech.equationCount;
  // The order within a pair does not matter: A+B in one equation and B+A in a later one are the
  // same pair.
  auto samePair = [](int a, int b, int c, int d) { return (a == c && b == d) || (a == d && b == c); };
  for (int i = 1; i <= M; ++i) {
    for (int side = 0; side < 2; ++side) {
      const int a = rt[i][1 + 2 * side], b = rt[i][2 + 2 * side];
      // A side with one species, or with an electron, is not a pair and may be repeated.
      if (b <= 0 || IsElectron(b)) continue;
      for (int j = i + 1; j <= M; ++j) {
        if (samePair(a, b, rt[j][1], rt[j][2]) || samePair(a, b, rt[j][3], rt[j][4])) {
          m_currentNumber = j;
          ShowMechanismError(kErrPairTwice);
          return false;
        }
      }
    }
  }
  return true;
}

// Reduces the line to letters and signs, registering new species on the way, and then checks the
// shape by position: A + e = B becomes A+e=B, with species at even places and signs at odd ones.
// Accepted forms have 3, 5 or 7 characters. The tests build on one another, so their order decides
// which message appears and keeps the indexing within the text.
bool CSimMechanism::ParseLine() {
  // The tables hold 13 equations.
  if (m_currentNumber > kMaxEquations) {
    ShowMechanismError(kErrTooManyEquations);
    return false;
  }
  m_lineEquals = m_lineSigns = m_lineElectrons = 0;
  std::string c;  // the compact form: letters and signs only
  for (const char ch : m_currentLine) {
    if (!IsLetter(ch) && !IsSign(ch)) continue;
    c.push_back(ch);
    if (ch == '=') {
      ++m_lineEquals;
    } else if (ch == '+' || ch == '-') {
      ++m_lineSigns;
    } else if (ch == 'e' || ch == 'E') {
      // The electron stands as the third character (A+e=B); a second one is counted for its own message.
      if (m_lineElectrons == 0 && c.size() != 3) {
        ShowMechanismError(kErrSyntax);
        return false;
      }
      ++m_lineElectrons;
      ++m_tables.electronCount;
    } else {
      const int known = m_mech.speciesCount < 10 ? m_mech.speciesCount : 10;
      bool found = false;
      for (int s = 1; s <= known && !found; ++s) found = m_letters[s] == static_cast<char16_t>(ch);
      if (!found) {
        ++m_mech.speciesCount;
        // Slot 10 takes the tenth letter; further ones are counted without being stored, and
        // ParseMechanism reports the excess.
        if (m_mech.speciesCount <= 10) m_letters[m_mech.speciesCount] = static_cast<char16_t>(ch);
      }
    }
  }
  // The row holds 8 characters; a longer form is refused below before anything reads it.
  char16_t* row = m_mech.equations[m_currentNumber - 1];
  for (size_t i = 0; i < 8; ++i) row[i] = i < c.size() ? static_cast<char16_t>(c[i]) : 0;

  const size_t n = c.size();
  auto fail = [this](int code) {
    ShowMechanismError(code);
    return false;
  };
  if (n == 0 && m_currentNumber == 1) return fail(kErrEmptyLine);
  // Besides its message, this guarantees that the text is not empty when its first character is
  // read below. An empty line after the first one ends here too.
  if (m_lineEquals != 1) return fail(kErrSyntax);
  if (m_lineElectrons > 1) return fail(kErrOneElectron);
  // An electron uses up the single sign allowed, so A+e=B+C is refused.
  if (m_lineElectrons == 1 && m_lineSigns > 1) return fail(kErrSyntax);
  auto occursAfter = [&c](size_t from, char x) { return c.find(x, from + 1) != std::string::npos; };
  // With the equals sign second there is one reactant, with it fourth there are two; none of them
  // may occur again to its right.
  if (n >= 2 && c[1] == '=' && occursAfter(1, c[0])) return fail(kErrBothSides);
  if (n >= 4 && c[3] == '=' && (occursAfter(3, c[0]) || occursAfter(3, c[2]))) return fail(kErrBothSides);
  // Shape: X=Y, X+Y=Z, X=Y+Z, X+Y=Z+W and X+e=Y.
  if (IsSign(c[0])) return fail(kErrSyntax);
  if (n < 2) return fail(kErrIncomplete);
  if (!IsSign(c[1])) return fail(kErrOneLetter);
  if (n < 3) return fail(kErrIncomplete);
  if (IsSign(c[2])) return fail(kErrSyntax);
  if (n == 3) return true;
  // A second plus before the equals sign means three reactants, as in A+B+C=D.
  if (c[3] == '+' && (c[1] == '+' || c[1] == '-')) return fail(kErrOrder);
  if (c[3] != '+' && c[3] != '=') return fail(kErrOneLetter);
  if (n < 5) return fail(kErrIncomplete);
  if (IsSign(c[4])) return fail(kErrSyntax);
  if (n == 5) return true;
  if (c[5] != '+') return fail(kErrOneLetter);
  if (c[2] == 'e' || c[2] == 'E') return fail(kErrSyntax);
  // Here the equals sign stands second, so this plus starts a third product, as in A=B+C+D.
  if (c[3] == '+') return fail(kErrOrder);
  if (n == 6) return fail(kErrIncomplete);
  if (IsSign(c[6])) return fail(kErrSyntax);
  if (n == 7) return true;
  if (c[7] == '+' || c[7] == '-') return fail(kErrOrder);
  if (c[7] == '=') return fail(kErrSyntax);
  return fail(kErrOneLetter);
}

// Turns compact equations into rows of species numbers. With A = 1 and B = 2, A+e=B gives 1, 99,
// 2, 0 in places 1 to 4, and A-e=B has -99 instead. The table is cleared first, so equations
// beyond the count and forms that fit no layout stay zero.
void CompileEquationTable(const char16_t letters[11], int speciesCount, const char16_t equations[14][8],
                          int equationCount, std::int32_t reaction[14][5]) {
  std::memset(reaction, 0, sizeof(std::int32_t) * 14 * 5);
  const int known = speciesCount < 0 ? 0 : (speciesCount > 10 ? 10 : speciesCount);
  auto number = [&](char16_t ch) {
    for (int s = 1; s <= known; ++s)
      if (letters[s] == ch) return s;
    // A letter missing from the table gets the number after the last known species.
    return known + 1;
  };
  const int M = equationCount < kMaxEquations ? equationCount : kMaxEquations;
  for (int r = 1; r <= M; ++r) {
    const char16_t* c = equations[r - 1];
    // The first empty row ends the table, even if equationCount is larger.
    if (c[0] == 0) break;
    int len = 0, eq = -1;
    bool electron = false;
    // The limit of 8 is needed because a full row has no terminating zero.
    while (len < 8 && c[len] != 0) {
      if (c[len] == u'=' && eq < 0) eq = len;
      if (IsElectronChar(c[len])) electron = true;
      ++len;
    }
    std::int32_t* row = reaction[r];
    if (electron) {
      row[1] = number(c[0]);
      row[2] = c[1] == u'-' ? kElectronMinus : kElectronPlus;
      row[3] = len > 4 ? number(c[4]) : 0;
    } else if (eq == 1 && len == 3) {
      row[1] = number(c[0]), row[3] = number(c[2]);
    } else if (eq == 1 && len == 5) {
      row[1] = number(c[0]), row[3] = number(c[2]), row[4] = number(c[4]);
    } else if (eq == 3 && len == 5) {
      row[1] = number(c[0]), row[2] = number(c[2]), row[3] = number(c[4]);
    } else if (eq == 3 && len == 7) {
      row[1] = number(c[0]), row[2] = number(c[2]), row[3] = number(c[4]), row[4] = number(c[6]);
    }
  }
}

// Must run before the cycles, the constants or the equilibrium are worked out, since they read
// both tables. With the electron removed, A+e=B looks like the first-order step A=B, and the
// potential enters through its constant K alone.
void CSimMechanism::CompileReactions() {
  CompileEquationTable(m_letters, m_mech.speciesCount, m_mech.equations, m_mech.equationCount, m_tables.reaction);
  for (int r = 0; r < 14; ++r)
    for (int k = 0; k < 5; ++k)
      m_tables.speciesOnly[r][k] = k == 0 || IsElectron(m_tables.reaction[r][k]) ? 0 : m_tables.reaction[r][k];
}
