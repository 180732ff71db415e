// Shared pieces of the text readers (line source, columns, numbers).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class CDataFile;

namespace textread {

constexpr std::size_t kMaxLine = 65536;

// Lines of a text held in memory: up to a line feed (the carriage return stays),
// at most kMaxLine bytes: a longer line gives its first kMaxLine bytes, the rest of it
// is passed over and counted in longLines. end: the input has ended (its last line had
// no line feed).
struct Lines {
  std::string_view text;
  std::size_t pos = 0;
  bool end = false;
  std::size_t longLines = 0;
  // Set by the table readers: data rows read into the arrays, and rows beyond their room.
  std::size_t rowsKept = 0, rowsBeyond = 0;
  bool Next(std::string_view& line);
};

std::string_view Column(std::string_view line, std::size_t c, std::size_t n);
float Number(std::string_view text);
long Integer(std::string_view text);
std::string Text(std::string_view raw);  // less its line end, as UTF-8
bool Contains(std::string_view line, std::string_view label);
// The read fails with the error's box; detail, when given, says more (what the file lacks).
void Fail(CDataFile& rec, std::int32_t code, const std::string& detail = {});
// True when a word of the line is a value that is not a finite number ("nan", "inf",
// "Infinity", "1.#INF", "-1.#IND", "1.#QNAN", "123nan"); words such as "Information" or
// "nano" are not values. Allocates nothing.
bool NotFiniteText(std::string_view line);
// What a read left out, kept in rec.m_readNotice (empty when nothing): data rows beyond
// the arrays and lines cut at kMaxLine.
// ... and a file that ends inside a line (cut short).
void NoteReadLimits(CDataFile& rec, const Lines& in);
// Holds the parameter values that no run can make (0 segments, 1 sensitivity, 2 second
// sensitivity; -1 all of them) to the nearest that one can, each said in rec.m_readNotice
// with the text the file wrote (written; for -1 the value read).
void CheckReadValues(CDataFile& rec, int which = -1, std::string_view written = {});
// The value text of a parameter line (10 characters from column, blanks trimmed).
std::string_view Written(std::string_view line, int column);
void FillNames(CDataFile& rec);
bool TechniqueOfName(const std::string& name, std::int32_t& index, std::int32_t& polar, std::int32_t& strip);
// Whether the line holds nothing but number characters (digits, signs, points, exponents)
// and separators.
bool PlainRow(std::string_view line);
// Values of a data row into values[0..count-1]; -1 when the line is not a row, else the numbers found.
int RowValues(std::string_view line, float* values, int count);

int ParseOldTextFile(CDataFile& rec, Lines& in, std::string_view first);
// Sensitivity snap, the derived fields and the end of a read.
void FinishTable(CDataFile& rec);

}  // namespace textread
