// The reaction mechanism of the CV simulator: the record the document keeps,
// the sweep it is simulated over, and the compiled tables that the parser, the
// constant derivation and the equilibrium solver produce.
//
// Equations are numbered 1..13 and species 1..9; every array keeps slot 0
// unused so that the number is the index.
#pragma once
#include <cstdint>
#include <string>

constexpr int kMaxEquations = 13;  // equation rows 1..13 (the tables have 14 rows)
constexpr int kMaxSpecies = 9;     // species 1..9 (the tables have 10 slots)
constexpr double kFaraday = 96485.3;
constexpr double kGasConstant = 8.31451;
constexpr double kKelvin = 273.15;
constexpr int kElectronPlus = 99;    // "A + e = B"
constexpr int kElectronMinus = -99;  // "A - e = B"
constexpr int kMaxTextChars = 198;   // characters the mechanism edit box hands over

// Codes of the "Edit Error" box.
enum MechanismError {
  kErrSyntax = 1,
  kErrOneLetter = 2,
  kErrOrder = 3,
  kErrEmptyLine = 4,
  kErrIncomplete = 5,
  kErrNoElectron = 6,
  kErrOneElectron = 7,
  kErrBothSides = 8,
  kErrTooManySpecies = 9,
  kErrNotSimFile = 10,
  kErrFileExists = 11,
  kErrSimExtension = 12,
  kErrPairTwice = 13,
  kErrNegativeConstant = 14,
  kErrPotentialRange = 15,
  kErrZeroConcentration = 16,
  kErrTooManyEquations = 17,
};

// The mechanism as the document keeps it.
struct MechanismParams {
  std::string text;  // one equation per line, lines separated by CR LF
  std::int32_t preset = 0;  // 0 "User Input" .. 10 "Square Scheme"
  std::int32_t system = 0;  // 0 diffusive, 1 surface
  std::int32_t displayProfile = 1;
  std::int32_t equilibriumStart = 0;
  std::int32_t dimensionless = 0;
  std::int32_t speciesCount = 2;
  std::int32_t equationCount = 1;
  float rate[14] = {};    // ks (cm/s; 1/s on a surface) of an electron transfer, kf of a chemical step
  float second[14] = {};  // E0 (V) of an electron transfer, kb of a chemical step
  float alpha[14];        // transfer coefficient
  float conc[10] = {};    // mol/L (diffusive) or mol/cm2 (surface)
  float diff[10];         // cm2/s
  float eqConc[10] = {};  // equilibrium concentrations of the last preparation
  char16_t letters[10] = {};
  char16_t equations[14][8] = {};  // compact text of equation r in row r-1
  float temperature = 25.0f;      // degrees C
  float area = 1.0f;              // cm2
  float resistance = 0.0f;        // ohm
  float capacitance = 1.0f;       // uF
  float concRange = 1.0f, distRange = 1.0f;  // full scales of the profile display
  float timeDelay = 0.0f;         // us per simulated point
  MechanismParams() {
    for (float& a : alpha) a = 0.5f;
    for (float& d : diff) d = 1e-5f;
    conc[1] = 0.001f;
  }
};

// The sweep of the simulated voltammogram (from the next-run parameters).
struct SweepParams {
  std::int32_t technique = 0;  // 0 CV, 1 LSV
  float initE = 0.1f, finalE = 0.0f, highE = 0.1f, lowE = -0.1f;
  float polarity = 0.0f;  // 0 negative-going first, 1 positive-going
  float segments = 2.0f, sweepSegments = 2.0f;
  float scanRate = 0.1f, quietTime = 2.0f;
  std::int32_t sensIndex = 10;
  float sensitivity = 1e-6f;
  float sampleInterval = 0.001f;
};

// The compiled form.
struct MechanismTables {
  // Row r = equation r: [1] first reactant, [2] second reactant or +-99 for the electron,
  // [3] first product, [4] second product; 0 = none.
  std::int32_t reaction[14][5] = {};
  std::int32_t speciesOnly[14][5] = {};  // the same with the electrons removed
  std::int32_t dependentCount = 0;
  std::int32_t dependent[14] = {};  // entries 1..count
  double K[14] = {};                // products over reactants at equilibrium
  double conc[10] = {};             // working concentrations; slot 0 holds 1
  double T = 298.15;
  double total = 0.0;
  double tolerance = 1e-8;
  std::int32_t electronCount = 0;
};

// The preset mechanisms of the "Mechanism Select" list.
constexpr int kPresetCount = 11;
const char* PresetName(int index);
const char* PresetText(int index);

// The text of an error code of the "Edit Error" box ("" for an unknown code).
// number is the current line or equation number, line the line as typed.
std::string MechanismErrorText(int code, int number, const std::string& line);

// (int) of a float that may come from a file: held to the int range, not a number gives 0.
inline int FloatToInt(float v) { return v == v ? static_cast<int>(v < -2.0e9f ? -2.0e9f : (v > 2.0e9f ? 2.0e9f : v)) : 0; }

// Species number of an equation place; electrons are not species.
inline bool IsElectron(int v) { return v == kElectronPlus || v == kElectronMinus; }

// Fills a reaction table (rows 0..13 cleared) from the compact equations and the species
// letters (slots 1..speciesCount); the simulator and the fitting engine use it as the parser does.
void CompileEquationTable(const char16_t letters[11], int speciesCount, const char16_t equations[14][8],
                          int equationCount, std::int32_t reaction[14][5]);

// The mechanism model with its working copy: parser, compiler, constant
// derivation and equilibrium. The "Digital Simulation" dialog is one; the CV
// fitting engine uses one as a calculator without showing it.
class CSimMechanism {
 public:
  CSimMechanism();
  virtual ~CSimMechanism() = default;

  MechanismParams m_mech;   // the working copy
  SweepParams m_sweep;
  MechanismTables m_tables;
  char16_t m_letters[11] = {};  // species letter table (slot 10 spare)
  std::string m_workingText;     // the text as last read from the edit box
  std::string m_currentLine;     // the line or equation being checked, as typed
  std::int32_t m_currentNumber = 0;
  // Set while used as a calculator: errors are recorded, not shown.
  bool m_silent = false;
  std::int32_t m_lastError = 0;

  // --- parser and compiler ---
  bool ParseMechanism();
  bool ParseLine();
  void CompileReactions();
  // why, when given, stands on the lines below the message.
  virtual void ShowMechanismError(int code, const std::string& why = {});

  // --- constants and equilibrium ---
  void DeriveConstants();
  bool CheckMechanismConstants();
  bool EquilibriumConcentrations();
  bool PrepareMechanism();
  bool SolveLinearEquilibrium();
  bool RelaxEquilibrium();
  // Dense operations on 10 x 10 matrices used with rows and columns 1..n.
  static void InvertMatrix(int n, const double a[10][10], double inv[10][10]);
  static void GaussJordan(int n, double a[10][10]);
  static void MultiplyMatrixVector(int n, const double a[10][10], const double x[10], double y[10]);

  // Equilibrium constant of equation r from the present constants at Ei.
  double EquationConstant(int r) const;
  bool IsDependent(int r) const;
  bool IsElectronTransfer(int r) const { return IsElectron(m_tables.reaction[r][2]); }

 private:
  struct Step {
    std::int8_t eq, entry, exit;
  };
  struct Cycle {
    std::int32_t length = 0;
    Step steps[99];
  };
  static constexpr int kMaxCycles = 19;
  // Finds the thermodynamic cycles of the compiled equations.
  void FindCycles();
  void Propagate(double P[14][5][5]) const;
  void CompleteEquation(double P[5][5]) const;
  // The dependent equations, without writing any constant back.
  void FindDependents();
  double CycleProductExcept(const double P[14][5][5], const Cycle& c, int skip) const;

  Cycle m_cycles[kMaxCycles];
  std::int32_t m_cycleCount = 0;
  std::string m_compact[14];  // compact form of each line while parsing
  std::int32_t m_lineEquals = 0, m_lineSigns = 0, m_lineElectrons = 0;
};
