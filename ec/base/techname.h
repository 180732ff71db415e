// Technique descriptor: technique index 0-43 with its polarographic and
// stripping flags, abbreviation, full name and macro keyword.
#pragma once
#include <cstdint>
#include <string>

// Technique indexes (the order of the technique list; files, macros and the instrument use them).
enum Technique : std::int32_t {
  kTechCv = 0,      // cyclic voltammetry
  kTechLsv = 1,     // linear sweep voltammetry
  kTechScv = 2,     // staircase voltammetry
  kTechTafel = 3,   // Tafel plot
  kTechCa = 4,      // chronoamperometry
  kTechCc = 5,      // chronocoulometry
  kTechDpv = 6,     // differential pulse voltammetry
  kTechNpv = 7,     // normal pulse voltammetry
  kTechSwv = 8,     // square wave voltammetry
  kTechAcv = 9,     // A.C. voltammetry
  kTechShacv = 10,  // second harmonic A.C. voltammetry
  kTechIt = 11,     // amperometric i-t curve
  kTechBe = 12,     // bulk electrolysis with coulometry
  kTechHmv = 13,    // hydrodynamic modulation voltammetry
  kTechImp = 14,    // A.C. impedance
  kTechCp = 15,     // chronopotentiometry
  kTechPsa = 16,    // potentiometric stripping analysis
  kTechImpt = 17,   // impedance - time
  kTechDpa = 18,    // differential pulse amperometry
  kTechTpa = 19,    // triple pulse amperometry
  kTechDdpa = 20,   // double differential pulse amperometry
  kTechCpcr = 21,   // chronopotentiometry with current ramp
  kTechDnpv = 22,   // differential normal pulse voltammetry
  kTechSecm = 23,   // scanning electrochemical microscope
  kTechPac = 24,    // probe approach curve
  kTechPsc = 25,    // probe scan curve
  kTechOcpt = 26,   // open circuit potential - time
  kTechSsf = 27,    // sweep-step functions
  kTechImpe = 28,   // impedance - potential
  kTechStep = 29,   // multi-potential steps
  kTechQcm = 30,    // quartz crystal microbalance
  kTechSstep = 31,  // special step functions
  kTechIstep = 32,  // multi-current steps
  kTechIpad = 33,   // integrated pulse amperometric detection
  kTechSpc = 34,    // surface patterned conditioning
  kTechSwg = 35,    // square wave generator
  kTechSonic = 36,  // CP with sonic
  kTechEcn = 37,    // electrochemical noise measurement
  kTechSmpl = 38,   // sampling scheme
  kTechSisecm = 39, // surface interrogation SECM
  kTechLvdt = 40,   // linear variable differential transformer
  kTechFtacv = 41,  // FT A.C. voltammetry
  kTechZccc = 42,   // Z probe constant current control
  kTechIchrg = 43,  // galvanostatic charge-discharge
  kTechniqueCount = 44,
};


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
