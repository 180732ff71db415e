// Technique descriptor: technique index 0-43 with its polarographic and
// stripping flags, abbreviation, full name and macro keyword.
#pragma once
#include <cstdint>
#include <string>

class CTechName {
 public:
  CTechName() = default;
  // Sets m_abbreviation and m_name from the index and flags; an index outside 0-43 changes nothing.
  void FillNames();
  // Reads m_abbreviation as a macro keyword (case of A-Z ignored): 1 and the
  // index (and flag) on a match, else 0 with m_technique unchanged. Clears both flags first.
  int FromKeyword();

  std::int32_t m_polarographic = 0;
  std::int32_t m_stripping = 0;
  std::int32_t m_technique = 0;
  std::string m_abbreviation;
  std::string m_name;
};

// Full technique name of a string-table id 34000-34058; empty for another id.
std::string TechniqueNameString(int id);
