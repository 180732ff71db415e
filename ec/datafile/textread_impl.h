// Shared pieces of the text readers (line source, columns, numbers).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class CDataFile;

namespace textread {

constexpr std::size_t kMaxLine = 65536;

// Lines of a text held in memory: up to a line feed (the carriage return stays),
// at most kMaxLine bytes. end: the input has ended (or a line reached the limit).
struct Lines {
  std::string_view text;
  std::size_t pos = 0;
  bool end = false;
  bool Next(std::string_view& line);
};

std::string_view Column(std::string_view line, std::size_t c, std::size_t n);
float Number(std::string_view text);
long Integer(std::string_view text);
std::string Text(std::string_view raw);  // less its line end, as UTF-8
bool Contains(std::string_view line, std::string_view label);
void Fail(CDataFile& rec, std::int32_t code);
void FillNames(CDataFile& rec);
bool TechniqueOfName(const std::string& name, std::int32_t& index, std::int32_t& polar, std::int32_t& strip);
// Values of a data row into values[0..count-1]; -1 when the line is not a row, else the numbers found.
int RowValues(std::string_view line, float* values, int count);

int ParseOldTextFile(CDataFile& rec, Lines& in, std::string_view first);
// Sensitivity snap, the derived fields and the end of a read.
void FinishTable(CDataFile& rec);

}  // namespace textread
