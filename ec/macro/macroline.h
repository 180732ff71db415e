// The line syntax shared by the macro interpreter and the checker: comments,
// the split into command word and argument, the character filters, the
// numeric reading and the composed file names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace macro {

// Longest argument and composed file name kept (a fixed buffer of 504
// characters with its terminator in the file format's days).
constexpr std::size_t kMaxArgument = 503;
// The editor's limit and the part of it that is checked, saved and read.
constexpr std::size_t kMaxText = 262143;

struct Split {
  std::string word, arg;
};

// Drops the line from its first '#', then from its first ';'.
std::string CutComment(std::string_view line);
// At the first ':' unless it is the first character, else at the first '='
// unless that is the first character; otherwise all is the word.
Split SplitLine(std::string_view line);
// Keeps a-z, A-Z, 0-9, '/', '\', '-', '_' and ';' of a command word.
std::string FilterWord(std::string_view word);
// Shortens the argument by as many characters as it holds CR or LF.
std::string DropLineEnds(std::string arg);
// Keeps 0-9, '.', '-', letters and (for the interpreter) '_'.
std::string FilterArgument(std::string_view arg, bool keepUnderscore);
// The decimal number that begins the filtered argument; 0 when none does. The numeric argument
// of the words that take no number (a number word reads its own with ReadNumberArgument).
float ReadNumber(std::string_view filtered);
// How the argument of a number word reads (ReadNumberArgument).
enum class NumberArg { Ok, Comma, NotNumber };
// The value of a number word, read from its argument as written: blanks, an optional sign, a
// decimal number (digits with an optional point, an optional exponent) and after it, with or
// without a blank, nothing or one of units (a blank-separated list; compared without regard to
// case, "sec" also for "s"). A comma anywhere is refused on its own: it is no decimal mark here,
// and dropping it would read 1,5 as 15. Anything else is NotNumber: other letters ("0.5 mV",
// "0.3abc"), another notation ("0x10", "nan"), nothing at all. value is 0 unless Ok. A number
// too large for a float is its largest value, which no range holds.
NumberArg ReadNumberArgument(std::string_view arg, std::string_view units, float& value);
// The message that refuses such an argument (Comma or NotNumber).
std::string NumberArgumentText(NumberArg why, std::string_view arg, std::string_view units);
// Removes leading and trailing spaces (U+0020 only).
std::string TrimSpaces(std::string_view s);
// The file name of a "save", "tsave" or "file" argument: up to its first '.'
// unless that is its first character.
std::string FileStem(std::string_view arg);
// The macro folder of a "folder" argument: spaces trimmed, one trailing '\'
// (or '/') dropped, Windows separators turned into '/'.
std::string FolderOf(std::string_view arg);
// True when a file name would leave the folder it is joined to (a relative folder lies in
// base): the resolved paths are compared, so an absolute name inside the folder stays in it
// and one with ".." parts that climb out of it leaves; a drive letter always leaves.
bool LeavesFolder(std::string_view name, const std::string& folder, const std::string& base);
// The message that refuses such a name.
std::string LeavesFolderText(std::string_view name, const std::string& folder);
// folder/name + loop index (when > 0) + extension; an absolute name stands for itself; a name
// without folder, or a relative folder, lies in base (the program folder).
std::string ComposePath(const std::string& base, const std::string& folder, const std::string& name,
                        std::int32_t loopIndex, const std::string& ext);
// The multiplexer channel word of command 109 for channel n (1-64).
std::uint16_t ChannelWord(std::int32_t n);
// Whole number of a count argument: value + 0.001 truncated toward zero.
std::int32_t CountOf(float value);

}  // namespace macro
