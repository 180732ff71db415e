// The "Digital Simulation" dialog and its parameter dialogs: kinetics,
// concentrations (diffusive, surface, at equilibrium), cell variables, the sweep,
// and the probe approach curve dialog of the same Sim commands.
#pragma once
#include <cstdint>
#include <string>

#include "cvsim/mechanism.h"
#include "platform/dialog.h"

// Control ids of the "Digital Simulation" dialog.
enum SimDlgId {
  kIdMechanismText = 349,
  kIdPreset = 377,
  kIdSystem = 441,
  kIdDimensionless = 438,
  kIdEquilibriumStart = 386,
  kIdDisplayProfile = 385,
  kIdConcRange = 350,
  kIdDistRange = 353,
  kIdTimeDelay = 354,
  kIdRead = 380,
  kIdSave = 381,
  kIdExpParam = 379,
  kIdKinetics = 383,
  kIdConc = 382,
  kIdEquilibrium = 439,
  kIdVariables = 442,
  kIdSimulate = 361,
};

class CSimDlg : public platform::Dialog, public CSimMechanism {
 public:
  CSimDlg();
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;

  void OnSelchangeMechanism();
  void OnChangeMechanismText();
  void OnSelchangeSystem();
  void OnEquilibriumCheck();
  void OnConc();
  void OnEquilibrium();
  void OnKinetics();
  void OnExpParam();
  void OnVariables();
  void OnSimulate();
  void OnReadFile();
  void OnSaveFile();

  // Takes at most 198 characters of the edit box into the working text and parses it.
  bool ReadText();

  std::int32_t m_technique = 0;
  std::int32_t m_timeDelay = 0;  // us
  std::string m_lastDir;         // of the "*.sim" dialogs
};

// The static that shows equation row r (0-13) of the mechanism, in the rate-constant and the
// species dialogs.
constexpr int SimEquationId(int row) { return 434 + row; }

// "Potentials and Rate Constants": one row per equation (row i is equation i + 1).
class CSimK : public platform::Dialog {
 public:
  explicit CSimK(int rows);
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void SetupRow(int k);
  float m_first[14] = {}, m_second[14] = {}, m_alpha[14];
  char16_t m_equations[14][8] = {};
  std::int32_t m_dependentCount = 0, m_dependent[14] = {};
  std::int32_t m_rowCount = 0;
  static int EditId(int row, int column) { return 2200 + 3 * row + column; }
  static int LabelId(int row, int column) { return 2100 + 3 * row + column; }
  // "Determined" in place of a row's second constant.
  static int DeterminedId(int row) { return 448 + row; }
};

// One table-driven dialog for the three species tables.
class CSimSpeciesTable : public platform::Dialog {
 public:
  enum Kind { kDiffusive, kSurface, kEquilibrium };
  CSimSpeciesTable(Kind kind, int species, int equations);
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void ShowReaction(int row, const char16_t* equation);
  Kind m_kind;
  std::int32_t m_speciesCount = 2;
  char16_t m_letters[11] = {};
  char16_t m_equations[14][8] = {};
  float m_conc[10] = {}, m_diff[10];  // species 1..9
  static int ValueId(int species, int column) { return 2300 + 10 * column + species; }
  // The letter before species i's values (1-9).
  static int SpeciesLabelId(int species) { return 432 - (species - 1); }
};
class CSimC0 : public CSimSpeciesTable {
 public:
  CSimC0(int species, int equations) : CSimSpeciesTable(kDiffusive, species, equations) {}
};
class CSimC1 : public CSimSpeciesTable {
 public:
  CSimC1(int species, int equations) : CSimSpeciesTable(kSurface, species, equations) {}
};
class CSimEq : public CSimSpeciesTable {
 public:
  CSimEq(int species, int equations) : CSimSpeciesTable(kEquilibrium, species, equations) {}
};

// "Simulation Variables".
class CSimVar : public platform::Dialog {
 public:
  CSimVar();
  void DoDataExchange(platform::DataExchange& dx) override;
  static constexpr int kIdTemperature = 438, kIdArea = 437, kIdResistance = 351, kIdCapacitance = 352;
  float m_temperature = 25.0f, m_area = 1.0f, m_resistance = 0.0f, m_capacitance = 0.0f;
};

// "Cyclic Voltammetry Simulator Parameters" (its fields carry the CV template's control ids).
class CCvSim : public platform::Dialog {
 public:
  CCvSim();
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  static constexpr int kIdPolarity = 436;
  float m_initE = 0, m_highE = 0, m_lowE = 0, m_scanRate = 0, m_sampleInterval = 0;
  std::int32_t m_polarity = -1;  // 0 negative, 1 positive; none selected by default
  std::int32_t m_segments = 0;
};

// "Probe Approach Curve Simulation and Fitting".
class CPacFit : public platform::Dialog {
 public:
  CPacFit();
  void DoDataExchange(platform::DataExchange& dx) override;
  static constexpr int kIdDimensionless = 438, kIdTipRadius = 1046, kIdRg = 1047, kIdIo = 1110, kIdInsulator = 201;
  std::int32_t m_dimensionless = 1;
  float m_tipRadius = 5.0f, m_rg = 5.0f, m_io = 1e-9f;
  std::int32_t m_substrate = 0;  // 0 insulator, 1 conductor
};

// The sweep normalised after "Exp Param": limits in order, the polarity that reaches them.
void NormaliseSweep(SweepParams& s);
