// The numerics of the CV simulator, shared by the simulator (drawn live) and
// the CV fitting engine (without drawing): one implicit time step per point of
// the surface-confined system or of the diffusive system with its expanding
// space grid, and the block-tridiagonal solver with its small dense operations.
#pragma once
#include <cstdint>

#include "cvsim/blockops.h"
#include "platform/memory.h"


class CCvSystem {
 public:
  static constexpr int kBoxes = 150;        // room of the box buffers
  static constexpr int kMaxRunBoxes = 148;  // the box after the last one holds the bulk value
  static constexpr double kBeta = 0.2;      // expansion factor of the grid

  CCvSystem();
  // False when the buffers could not be had.
  bool Ok() const { return m_ok; }

  // --- mechanism and cell, set by the caller ---
  std::int32_t m_species = 2, m_reactions = 1;
  std::int32_t m_reaction[14][5] = {};  // as the compiled reaction table
  double m_first[14] = {};   // ks of an electron transfer, kf of a chemical step
  double m_second[14] = {};  // E0 of an electron transfer, kb of a chemical step
  double m_alpha[14];
  double m_amount[10] = {};  // starting amount of each species
  double m_diff[10];         // cm2/s
  double m_T = 298.0;        // K
  std::int32_t m_maxPasses = 10;  // nonlinear passes of the diffusive step

  // --- derived by the set-up ---
  double m_tau = 0, m_xi = 0;  // RT/(F v) and RT/(F step); tau/xi is the time of one step
  double m_C = 0;              // total amount
  std::int32_t m_etCount = 0;
  std::int32_t m_etReactant[15] = {}, m_etProduct[15] = {}, m_oxidation[15] = {};
  double m_kf[15] = {}, m_kb[15] = {};
  std::int32_t m_nonlinear = 0;
  // Surface system.
  double m_theta[10] = {}, m_b[10] = {}, m_A[10][10] = {};
  // Diffusive system.
  double m_DM[10] = {}, m_DMmax = 0, m_w[kBoxes] = {};
  double m_expBeta1 = 0, m_expHalfBeta1 = 0;  // e^beta - 1, e^(beta/2) - 1
  std::int32_t m_boxesRun = 0, m_boxesNow = 0;
  std::int32_t m_boxesWanted = 0;  // what the grid rule asked for before the cap
  std::int32_t m_passes = 0;       // nonlinear passes of the last step
  long m_stepCount = 0, m_passTotal = 0;  // steps and passes since the set-up (for reports)
  double m_B0[10][10] = {}, m_C0[10][10] = {};

  // Surface system: fractions from the starting amounts; step is the potential step (V) of one point.
  void SetupSurface(double step, double scanRate);
  // One implicit step at the potential E; returns the flux (reduction positive).
  double StepSurface(double E);
  // Current (A) of a flux.
  double SurfaceCurrent(double phi, double area) const;

  // Diffusive system: grid for a run of `steps` time steps of `step` volts; false when the
  // grid rule asked for more than kMaxRunBoxes (the grid is then held at that count).
  bool SetupDiffusive(double step, double scanRate, double steps);
  // One implicit step at the potential E for point p (0 first); returns the dimensionless flux.
  double StepDiffusive(double E, long p);
  double DiffusiveCurrent(double phi, double area) const;
  // Concentration of species i in box j (fraction of the total) after the last step.
  double BoxConcentration(int j, int i) const { return m_new[j * 10 + i]; }

  // Rates of the electron transfers at the potential E (surface: scaled by tau).
  void ElectronTransfers(double E, bool surface);
  // Chemical terms of one box: A (10 x 10, rows 1..N) and b, linearised about c, time step dt.
  void AddChemistry(const double* c, double* A, double* b, double dt);

 private:
  // boxes: the blocks of boxes 1..J and their chemistry are built afresh (else only the
  // right-hand side and the electrode boundary).
  void BuildDiffusiveSystem(bool boxes);
  void SolveBlockSystem(bool boxes);
  void EliminateBlocks();
  void SurfaceBlock();
  void SweepRightHandSide();
  void BackSubstitute();
  int BoxCount(double steps) const;

  bool m_ok = false;
  platform::Block<double> m_store;
  double *m_old = nullptr, *m_new = nullptr, *m_rhs = nullptr, *m_prev = nullptr;
  double *m_Dl = nullptr, *m_Dr = nullptr, *m_y = nullptr;
  double *m_diag = nullptr, *m_mod = nullptr, *m_inv = nullptr;
  double *m_invDiag = nullptr, *m_sweepCoef = nullptr;
  bool m_diagonalBlocks = false;
  double m_x1 = 0;  // distance of the first box centre, in cm
  // First-order chemistry gives the same blocks at every step while the box count stays:
  // their elimination is kept (the box count it was made for; -1 none).
  bool m_secondOrder = false;
  std::int32_t m_eliminatedBoxes = -1;
};
