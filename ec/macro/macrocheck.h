// The macro syntax checker: every line of a macro is checked before the macro
// may run (word known, number in range, fixed arguments, technique offered,
// files creatable and not yet there). The first failing line is shown in the
// "Macro Error" box.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CMacroChecker {
 public:
  // 1 when every line passed; 0 after the error box of the first failing line.
  std::int32_t CheckMacro();
  // 1 when m_line passes; 0 after its error box.
  std::int32_t CheckMacroLine();
  // The checker's numbered messages (ErrorText); the numbers are the system's own.
  // The macro editor's three file messages carry no line.
  enum Message : std::int32_t {
    kMsgRange = 1,
    kMsgPolarity = 2,
    kMsgInvalidCommand = 3,
    kMsgNoFileName = 4,
    kMsgFileExists = 5,
    kMsgTechniqueModel = 6,
    kMsgNotMacroFile = 7,
    kMsgMacroExtension = 8,
    kMsgMacroFileExists = 9,
    kMsgDirection = 10,
    kMsgSecmMode = 11,
    kMsgCannotCreate = 12,
    kMsgLeavesFolder = 13,
    kMsgComma = 14,
    kMsgNotNumber = 15,
    kMsgNotAFile = 16,  // a folder, fifo or device stands under a name a file is saved to
  };
  // The error box of a code (low and high bound for kMsgRange).
  void ShowMacroError(std::int32_t code, float low = 0, float high = 0);
  // The box text of a code for the present line and composed name.
  std::string ErrorText(std::int32_t code, float low, float high) const;

  std::string m_text;          // text to check, consumed line by line
  std::string m_line, m_word, m_arg, m_composedName;
  std::string m_composedKind;  // what stands under m_composedName when it is no file ("a folder")
  std::string m_folder;        // the macro folder ("folder" lines change it)
  std::string m_baseDir;       // where names without a folder lie (the program folder)
  std::string m_fileName;      // the file the text was read from, named in the box ("" none)
  float m_number = 0;
  std::int32_t m_lineNumber = 0;
  std::int32_t m_fileOverride = 0;  // set by "fileoverride"; never cleared
  std::int32_t m_loopCount = 0;     // passes of the loop being checked (0 outside a loop)
  std::int32_t m_lastError = 0;     // code of the last box (0 none)
  // Working electrodes of the instrument: the present series has two; "sens3" ... "sens8"
  // pass only for the channels an instrument has.
  std::int32_t m_channels = 2;
  // The technique in force: the document's as the check starts, then each "tech" line's. The
  // units a number may be written with are the ones its value has for it.
  std::int32_t m_technique = 0;

 private:
  std::int32_t CheckFile(const std::string& ext);
  std::int32_t CheckOneName(const std::string& path);
};

// 1 when word is a word of the macro language (for the checker's list).
bool IsMacroCheckWord(const std::string& lowerWord);
// Every word the checker knows, lower case.
std::vector<std::string> MacroCheckWords();
// A word that takes a number: its range and its own units, the ones its value may be written
// with where the technique in force gives it no other (MacroWordUnits; blank-separated, as the
// parameter dialogs show them; empty for a count, an index, a switch).
struct MacroNumberWord {
  float low, high;
  std::string_view units;
};
// The number word of that name (lower case); nullptr for a word without a number.
const MacroNumberWord* FindMacroNumberWord(const std::string& lowerWord);
// The units the value of a number word may be written with while technique is in force
// (blank-separated): the unit its parameter dialog shows for it (a sample interval is in V for
// cyclic voltammetry, in s for chronoamperometry), else the word's own.
std::string_view MacroWordUnits(const std::string& lowerWord, std::int32_t technique);
// The argument of a number word read as written (ReadNumberArgument with the units for the
// technique in force) and held to the word's range: 0 when it passes, with its value; else the
// checker's message that refuses it (kMsgComma, kMsgNotNumber, kMsgRange). 0 for other words,
// whose value is left as it was.
std::int32_t CheckMacroNumber(const std::string& lowerWord, std::string_view arg, std::int32_t technique, float& value);
// The text of such a message, without its line.
std::string MacroNumberText(std::int32_t code, const std::string& lowerWord, std::string_view arg,
                            std::int32_t technique);
// The range of a word that takes a number; false for a word without one.
bool MacroCheckRange(const std::string& lowerWord, float& low, float& high);
