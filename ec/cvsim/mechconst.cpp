// Mechanism constants: equilibrium constants, the equations fixed by
// thermodynamic cycles of the others ("Determined"), the checks of the user's
// constants and the equilibrium concentrations a simulation may start from.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cvsim/blockops.h"
#include "cvsim/mechanism.h"

namespace {

// exp() with its argument held where a double stays finite.
double SafeExp(double x) { return std::exp(std::clamp(x, -700.0, 700.0)); }

// Cycle search effort: a dense network of 13 equations must not hang the program.
constexpr long kSearchBudget = 200000;

}  // namespace

// Products over reactants at equilibrium. For an electron transfer this is the Nernst ratio at the
// initial potential: at 25 degrees C an E0 about 0.0592 V above initE gives K near 10 for A + e =
// B and near 0.1 for A - e = B. For a chemical step it is kf / kb.
double CSimMechanism::EquationConstant(int r) const {
  const auto& row = m_tables.reaction[r];
  if (IsElectron(row[2])) {
    const double f = kFaraday / (kGasConstant * m_tables.T);
    const double eta = static_cast<double>(m_sweep.initE) - m_mech.second[r];
    // exp(-alpha f eta) / exp((1 - alpha) f eta): reduced over oxidised form at Ei.
    const double K = SafeExp(-f * eta);
    return row[2] == kElectronMinus ? 1.0 / K : K;
  }
  const double kf = std::fabs(static_cast<double>(m_mech.rate[r]));
  const double kb = std::fabs(static_cast<double>(m_mech.second[r]));
  // Tested first, so that two zero constants give 1 instead of dividing zero by zero. With kb
  // alone zero, 1e20 stands in for an irreversible step.
  if (kb == kf) return 1.0;
  if (kb == 0.0) return 1e20;
  return kf / kb;
}

bool CSimMechanism::IsDependent(int r) const {
  for (int i = 1; i <= m_tables.dependentCount && i < 14; ++i)
    if (m_tables.dependent[i] == r) return true;
  return false;
}

// Treats an equation as links between its reactant and product places and walks from species to
// species until the walk returns to its start. In the Square Scheme preset, A to B to D to C and
// back to A uses equations 1, 4, 2 and 3.
void CSimMechanism::FindCycles() {
  m_cycleCount = 0;
  const int M = std::clamp<int>(m_mech.equationCount, 0, kMaxEquations);
  const auto& rt = m_tables.reaction;
  // Places where each species stands (a dimer counts once).
  struct Occ {
    int eq, place;
  };
  // Thirteen equations with four places give at most 52 entries, which fits even if one species
  // stood in all of them.
  Occ occ[10][4 * 14];
  int occCount[10] = {};
  auto speciesAt = [&rt](int r, int c) {
    const int v = rt[r][c];
    if (v <= 0 || IsElectron(v) || v > 9) return 0;
    if (c == 2 && v == rt[r][1]) return 0;
    if (c == 4 && v == rt[r][3]) return 0;
    return v;
  };
  for (int r = 1; r <= M; ++r)
    for (int c = 1; c <= 4; ++c)
      if (int s = speciesAt(r, c)) occ[s][occCount[s]++] = {r, c};

  Cycle walk;
  // Marks the places taken by the current walk. An equation may be crossed again through its other
  // places, but a place is not used twice.
  bool used[14][5] = {};
  long budget = kSearchBudget;
  int start = 0;
  // Stores a closed walk unless it uses fewer than two equations or is already known. Steps are
  // compared regardless of order, since the same cycle is found again from its other species. The
  // reverse walk has entry and exit exchanged and therefore counts as a cycle of its own.
  auto keep = [this](const Cycle& c) {
    int eqs[14] = {}, distinct = 0;
    for (int i = 0; i < c.length; ++i)
      if (!eqs[c.steps[i].eq]++) ++distinct;
    if (distinct < 2) return;
    for (int k = 0; k < m_cycleCount; ++k) {
      const Cycle& o = m_cycles[k];
      if (o.length != c.length) continue;
      bool all = true;
      // One-way inclusion is enough: the lengths are equal and a walk holds no step twice.
      for (int i = 0; i < c.length && all; ++i) {
        bool found = false;
        for (int j = 0; j < o.length && !found; ++j)
          found = o.steps[j].eq == c.steps[i].eq && o.steps[j].entry == c.steps[i].entry &&
                  o.steps[j].exit == c.steps[i].exit;
        all = found;
      }
      if (all) return;
    }
    if (m_cycleCount < kMaxCycles) m_cycles[m_cycleCount++] = c;
  };
  auto dfs = [&](auto& self, int species, int lastEq) -> void {
    for (int k = 0; k < occCount[species]; ++k) {
      // When the budget or the table is used up the search unwinds and the cycles found so far
      // stand. The marks set by the callers are still undone on the way back.
      if (--budget < 0 || m_cycleCount >= kMaxCycles) return;
      const int r = occ[species][k].eq, c = occ[species][k].place;
      if (r == lastEq || used[r][c]) continue;
      // A step crosses the equation: entered at a reactant place it leaves at a product place, 3
      // or 4, and the other way round.
      const int first = c <= 2 ? 3 : 1;
      for (int e = first; e <= first + 1; ++e) {
        const int next = speciesAt(r, e);
        if (!next || used[r][e]) continue;
        walk.steps[walk.length++] = {static_cast<std::int8_t>(r), static_cast<std::int8_t>(c),
                                     static_cast<std::int8_t>(e)};
        used[r][c] = used[r][e] = true;
        if (next == start) keep(walk);
        else if (occCount[next] >= 2 && walk.length < 99) self(self, next, r);
        // Undone after the recursion, so that the next branch starts from the same walk and the
        // same free places.
        used[r][c] = used[r][e] = false;
        --walk.length;
      }
    }
  };
  for (int s = 1; s <= 9; ++s) {
    if (occCount[s] < 2) continue;
    start = s;
    walk.length = 0;
    dfs(dfs, s, 0);
  }
}

// P[a][b] is the equilibrium ratio of the species at place b to the one at place a, P[0][0] is K,
// and 0 means unknown. Since K = P[1][3] * P[2][4] = P[2][3] * P[1][4], one known ratio gives its
// partner: K = 6 and P[1][3] = 2 give P[2][4] = 3. K must be set before the call.
void CSimMechanism::CompleteEquation(double P[5][5]) const {
  const double k = P[0][0];
  auto set = [P](int a, int b, double v) {
    P[a][b] = v;
    P[b][a] = 1.0 / v;
  };
  if (P[1][3] > 0 && P[2][4] == 0) set(2, 4, k / P[1][3]);
  if (P[2][3] > 0 && P[1][4] == 0) set(1, 4, k / P[2][3]);
  if (P[1][3] == 0 && P[2][4] > 0) set(1, 3, k / P[2][4]);
  if (P[2][3] == 0 && P[1][4] > 0) set(2, 3, k / P[1][4]);
}

// The ratios around a closed cycle multiply to 1, so the skipped step equals the reciprocal of
// this product. The result is 0 as long as another step of the cycle is unknown.
double CSimMechanism::CycleProductExcept(const double P[14][5][5], const Cycle& c, int skip) const {
  double p = 1.0;
  for (int i = 0; i < c.length; ++i) {
    if (i == skip) continue;
    const Step& s = c.steps[i];
    p *= P[s.eq][s.entry][s.exit];
  }
  return p;
}

// Alternates two deductions until neither finds anything: a cycle with one unknown step yields
// that ratio, and an equation with a complementary pair of known ratios yields its constant.
// Either result can open the way for the other.
void CSimMechanism::Propagate(double P[14][5][5]) const {
  const int M = std::clamp<int>(m_mech.equationCount, 0, kMaxEquations);
  // Every change fills a zero entry, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (int k = 0; k < m_cycleCount; ++k) {
      const Cycle& c = m_cycles[k];
      for (int i = 0; i < c.length; ++i) {
        const Step& s = c.steps[i];
        double(&Q)[5][5] = P[s.eq];
        if (Q[s.entry][s.exit] != 0) continue;
        const double p = CycleProductExcept(P, c, i);
        // Zero means that another step is still unknown. Overflowed products and products that are
        // not a number are left out as well, so they do not spread through the cycles.
        if (!(p > 0) || !std::isfinite(p)) continue;
        Q[s.entry][s.exit] = 1.0 / p;
        Q[s.exit][s.entry] = p;
        changed = true;
        if (Q[0][0] > 0) {
          const int a = std::min(s.entry, s.exit), b = std::max(s.entry, s.exit);
          // Places 1 and 2 add up to 3, places 3 and 4 to 7. For a step between 1 and 4 the
          // partners are 2 and 3, whose ratio is K divided by the known one.
          const int ca = 3 - a, cb = 7 - b;  // the complementary reactant and product places
          if (Q[ca][cb] == 0 && Q[a][b] > 0) {
            Q[ca][cb] = Q[0][0] / Q[a][b];
            Q[cb][ca] = 1.0 / Q[ca][cb];
          }
        }
      }
    }
    for (int r = 1; r <= M; ++r) {
      double(&Q)[5][5] = P[r];
      if (Q[0][0] != 0) continue;
      if (Q[1][3] > 0 && Q[2][4] > 0) Q[0][0] = Q[1][3] * Q[2][4];
      else if (Q[2][3] > 0 && Q[1][4] > 0) Q[0][0] = Q[2][3] * Q[1][4];
      else continue;
      CompleteEquation(Q);
      changed = true;
    }
  }
}

// Takes the equations in order and gives a test constant to those not yet fixed; one whose
// constant has already followed from earlier ones is dependent. So the order of the equations
// decides which stay free. In the Square Scheme preset, the test values 2, 4 and 6 of equations 1
// to 3 fix equation 4 at 4 * 6 / 2 = 12. Needs the tables from CompileReactions.
void CSimMechanism::FindDependents() {
  m_tables.dependentCount = 0;
  std::memset(m_tables.dependent, 0, sizeof m_tables.dependent);
  const int M = std::clamp<int>(m_mech.equationCount, 0, kMaxEquations);
  if (M < 2) {
    m_cycleCount = 0;
    return;
  }
  FindCycles();
  double P[14][5][5] = {};
  // With one species on either side the second places are empty. Their ratio is set to 1, so that
  // P[1][3] alone equals K.
  auto firstOrder = [&](double Q[14][5][5]) {
    for (int r = 1; r <= M; ++r)
      if (m_tables.speciesOnly[r][2] == 0 && m_tables.speciesOnly[r][4] == 0) Q[r][2][4] = Q[r][4][2] = 1.0;
  };
  firstOrder(P);
  for (int r = 1; r <= M; ++r) {
    if (P[r][0][0] == 0) {
      P[r][0][0] = 2.0 * r;  // a test value: only whether it propagates matters
      CompleteEquation(P[r]);
      // Must run after each new constant, because the test for the next equation asks whether its
      // constant has followed by then.
      Propagate(P);
    } else {
      m_tables.dependent[++m_tables.dependentCount] = r;
    }
  }
}

// Works out the constants of the present mechanism and overwrites the entered E0 or kb of
// dependent equations with the value the cycles demand. The first pass, in FindDependents, finds
// out which equations these are; the second repeats the propagation with the real constants of the
// others.
void CSimMechanism::DeriveConstants() {
  const int N = std::clamp<int>(m_mech.speciesCount, 0, kMaxSpecies);
  const int M = std::clamp<int>(m_mech.equationCount, 0, kMaxEquations);
  m_tables.total = 0.0;
  for (int i = 1; i <= N; ++i) m_tables.total += m_tables.conc[i] = m_mech.conc[i];
  m_tables.T = static_cast<double>(m_mech.temperature) + kKelvin;
  for (int r = 1; r <= M; ++r) m_tables.K[r] = EquationConstant(r);
  // Empty places carry species number 0, so slot 0 must be 1 to drop out of concentration
  // products.
  m_tables.conc[0] = 1.0;
  FindDependents();
  if (M < 2 || m_tables.dependentCount == 0) return;
  // Value pass: the independent constants propagated through the cycles.
  double P[14][5][5] = {};
  for (int r = 1; r <= M; ++r)
    if (m_tables.speciesOnly[r][2] == 0 && m_tables.speciesOnly[r][4] == 0) P[r][2][4] = P[r][4][2] = 1.0;
  for (int r = 1; r <= M; ++r) {
    if (IsDependent(r)) continue;
    P[r][0][0] = m_tables.K[r];
    CompleteEquation(P[r]);
    Propagate(P);
  }
  // Replaces the constants computed from the user's entries for the dependent equations; the
  // independent ones get back the value they put in.
  for (int r = 1; r <= M; ++r) m_tables.K[r] = P[r][0][0];
  const double RTF = kGasConstant * m_tables.T / kFaraday;
  for (int i = 1; i <= m_tables.dependentCount; ++i) {
    const int r = m_tables.dependent[i];
    const double K = m_tables.K[r];
    if (IsElectronTransfer(r)) {
      // A zero or unusable K (a zero rate constant elsewhere in its cycles) has no finite E0:
      // the entered potential stays.
      if (!(K > 0) || !std::isfinite(K)) continue;
      const double lnK = std::log(K);
      // The inverse of EquationConstant: E0 = Ei + (RT/F) ln K for A + e = B. K = 10 at 25 degrees
      // C puts E0 about 0.0592 V above the initial potential; the minus form goes the other way.
      double e0 = m_tables.reaction[r][2] == kElectronMinus ? m_sweep.initE - RTF * lnK : m_sweep.initE + RTF * lnK;
      m_mech.second[r] = static_cast<float>(std::clamp(e0, -10.0, 10.0));
    } else {
      const double kf = std::fabs(static_cast<double>(m_mech.rate[r]));
      // The forward constant stays as entered and the backward one follows: kf = 6 with K = 12
      // gives kb = 0.5.
      m_mech.second[r] = static_cast<float>(K > 0 && std::isfinite(K) ? kf / K : kf * 1e20);
    }
  }
}

// The dependents must be known before the checks, since their second constant is not tested:
// DeriveConstants is about to replace it. The rate is tested for every equation.
bool CSimMechanism::CheckMechanismConstants() {
  CompileReactions();
  FindDependents();
  const int M = std::clamp<int>(m_mech.equationCount, 0, kMaxEquations);
  // The user's values are checked before anything is derived or changed.
  for (int r = 1; r <= M; ++r) {
    m_currentNumber = r;
    const float k = m_mech.rate[r], s = m_mech.second[r];
    // Written as a negated comparison so that a value that is not a number fails as well.
    if (!(k >= 0.0f) || !std::isfinite(k)) {
      ShowMechanismError(kErrNegativeConstant);
      return false;
    }
    if (IsDependent(r)) continue;
    if (IsElectronTransfer(r)) {
      if (!(s >= -10.0f && s <= 10.0f)) {
        ShowMechanismError(kErrPotentialRange);
        return false;
      }
    } else if (!(s >= 0.0f) || !std::isfinite(s)) {
      ShowMechanismError(kErrNegativeConstant);
      return false;
    }
  }
  DeriveConstants();
  // Diffusion coefficients that are zero, negative or not finite are replaced without a message,
  // so later code finds positive values.
  for (float& d : m_mech.diff)
    if (!(d > 0.0f) || !std::isfinite(d)) d = 1e-20f;
  return true;
}

bool CSimMechanism::EquilibriumConcentrations() {
  const int N = std::clamp<int>(m_mech.speciesCount, 0, kMaxSpecies);
  const int M = std::clamp<int>(m_mech.equationCount, 0, kMaxEquations);
  m_tables.total = 0.0;
  for (int i = 1; i <= N; ++i) m_tables.total += m_tables.conc[i] = m_mech.conc[i];
  if (!(m_tables.total > 0.0) || !std::isfinite(m_tables.total)) {
    m_currentNumber = 0;
    ShowMechanismError(kErrZeroConcentration);
    // On failure the entered concentrations are handed on as the equilibrium ones, so eqConc does
    // not keep values of an earlier preparation.
    for (int i = 1; i <= N; ++i) m_mech.eqConc[i] = m_mech.conc[i];
    return false;
  }
  m_tables.tolerance = 1e-8;
  m_tables.T = static_cast<double>(m_mech.temperature) + kKelvin;
  // Computed afresh, because DeriveConstants may have changed second and rounded it to float.
  for (int r = 1; r <= M; ++r) m_tables.K[r] = EquationConstant(r);
  m_tables.conc[0] = 1.0;
  // The direct solution covers first-order mechanisms; it declines before touching the
  // concentrations if an equation has a second species on either side.
  if (!SolveLinearEquilibrium()) RelaxEquilibrium();
  for (int i = 1; i <= N; ++i) m_mech.eqConc[i] = static_cast<float>(m_tables.conc[i]);
  return true;
}

// The order is fixed: the reaction table feeds the derivation, and the derived constants and the
// list of dependents feed the equilibrium. The user's values are not checked here; that is the
// part of CheckMechanismConstants.
bool CSimMechanism::PrepareMechanism() {
  CompileReactions();
  DeriveConstants();
  return EquilibriumConcentrations();
}

// Sets up N linear equations: K * a - p = 0 for the independent equations, and mass balances for
// the remaining rows. For A = B with K = 3 and 0.004 of A at the start, 3a - b = 0 and a + b =
// 0.004 give a = 0.001 and b = 0.003.
bool CSimMechanism::SolveLinearEquilibrium() {
  const int N = std::clamp<int>(m_mech.speciesCount, 0, kMaxSpecies);
  const int M = std::clamp<int>(m_mech.equationCount, 0, kMaxEquations);
  const auto& so = m_tables.speciesOnly;
  for (int r = 1; r <= M; ++r)
    if (so[r][2] != 0 || so[r][4] != 0) return false;
  double A[10][10] = {}, b[10] = {};
  int row = 0;
  for (int r = 1; r <= M && row < N; ++r) {
    // A dependent equation repeats what the others already state; its row would make the matrix
    // singular.
    if (IsDependent(r)) continue;
    const int a = so[r][1], p = so[r][3];
    if (a < 1 || a > N || p < 1 || p > N) continue;
    ++row;
    A[row][a] = m_tables.K[r];
    A[row][p] = -1.0;
  }
  // Mass balances of the groups of connected species.
  bool grouped[10] = {};
  int seed = so[1][1];
  while (row < N) {
    if (seed < 1 || seed > N || grouped[seed]) {
      // Goes on with a species not yet in a group. One that takes part in no usable equation forms
      // a group of its own and so keeps its concentration.
      seed = 0;
      for (int s = 1; s <= N && !seed; ++s)
        if (!grouped[s]) seed = s;
      if (!seed) break;
    }
    bool member[10] = {};
    member[seed] = true;
    // A sweep that changes anything adds at least one species, so N sweeps are enough to reach the
    // whole group whatever the order of the equations.
    for (int sweep = 0; sweep < N; ++sweep)
      for (int r = 1; r <= M; ++r) {
        if (IsDependent(r)) continue;
        const int a = so[r][1], p = so[r][3];
        if (a < 1 || a > N || p < 1 || p > N) continue;
        if (member[a]) member[p] = true;
        if (member[p]) member[a] = true;
      }
    ++row;
    for (int s = 1; s <= N; ++s) {
      if (!member[s]) continue;
      grouped[s] = true;
      A[row][s] = 1.0;
      b[row] += m_mech.conc[s];
    }
    seed = 0;
  }
  double inv[10][10];
  InvertMatrix(N, A, inv);
  double x[10] = {};
  MultiplyMatrixVector(N, inv, b, x);
  for (int i = 1; i <= N; ++i) m_tables.conc[i] = x[i];
  return true;
}

// Iterative solution for mechanisms with second-order steps. In a pass, the extent x that would
// bring an equation to equilibrium on its own is found, and the species then move by the average
// of what their equations ask for. It stops at the tolerance or after 5999 passes and returns true
// in both cases.
bool CSimMechanism::RelaxEquilibrium() {
  const int N = std::clamp<int>(m_mech.speciesCount, 0, kMaxSpecies);
  const int M = std::clamp<int>(m_mech.equationCount, 0, kMaxEquations);
  auto& so = m_tables.speciesOnly;
  for (int r = 1; r <= M; ++r) {
    so[r][0] = 0;
    for (int k = 1; k <= 4; ++k) so[r][k] = IsElectron(m_tables.reaction[r][k]) ? 0 : m_tables.reaction[r][k];
  }
  double* c = m_tables.conc;
  c[0] = 1.0;
  const double tol = m_tables.tolerance;
  // How many places a species occupies; dividing by this damps the correction where several
  // equations pull on the same species.
  int places[10] = {};
  for (int r = 1; r <= M; ++r)
    for (int k = 1; k <= 4; ++k)
      if (so[r][k] >= 1 && so[r][k] <= N) ++places[so[r][k]];
  auto at = [&](int s) { return s >= 0 && s <= N ? c[s] : 1.0; };
  for (int pass = 1; pass < 6000; ++pass) {
    double d[14] = {}, sumSq = 0;
    bool all = true;
    for (int r = 1; r <= M; ++r) {
      const double K = m_tables.K[r];
      const double ab = at(so[r][1]) * at(so[r][2]);
      const double Q = ab <= 0 ? 1.0 / tol : at(so[r][3]) * at(so[r][4]) / ab;
      // Relative deviation from equilibrium, so that large and small constants are held to the
      // same tolerance.
      d[r] = K <= 0 ? Q / tol : (Q - K) / K;
      sumSq += d[r] * d[r];
      if (std::fabs(d[r]) > tol) all = false;
    }
    if (all || sumSq <= tol) break;
    double x[14] = {};
    for (int r = 1; r <= M; ++r) {
      if (std::fabs(d[r]) <= tol) continue;
      const double K = m_tables.K[r];
      const int a = so[r][1], b = so[r][2], p = so[r][3], q = so[r][4];
      const double ca = at(a), cb = at(b), cp = at(p), cq = at(q);
      if (b == 0 && q == 0) {
        // From (cp + x) = K (ca - x). With ca = 0.004, cp = 0 and K = 3, x is 0.003.
        x[r] = (ca * K - cp) / (K + 1.0);
      } else if (b == 0) {
        // From (cp + x)(cq + x) = K (ca - x), a quadratic in x.
        const double s = cp + cq + K, D = s * s - 4.0 * (cp * cq - ca * K);
        x[r] = D <= 0 ? 0.0 : (std::sqrt(D) - s) / 2.0;
      } else if (q == 0) {
        const double s = -((ca + cb) * K + 1.0), D = s * s - 4.0 * (ca * cb * K - cp) * K;
        if (D <= 0 || K == 0) x[r] = K == 0 ? -cp : 0.0;
        else x[r] = (-std::sqrt(D) - s) / (2.0 * K);
      } else {
        const double s = (ca + cb) * K + cp + cq, D = s * s - 4.0 * (cp * cq - ca * cb * K) * (1.0 - K);
        // At K = 1 the square term vanishes and the formula below would divide by zero, so the
        // linear equation is solved instead.
        if (D <= 0 || K == 1.0) x[r] = K == 1.0 ? (ca * cb - cp * cq) / (ca + cb + cp + cq) : 0.0;
        else x[r] = (std::sqrt(D) - s) / (2.0 * (1.0 - K));
      }
    }
    double change[10] = {};
    for (int r = 1; r <= M; ++r)
      for (int k = 1; k <= 4; ++k) {
        const int s = so[r][k];
        if (s < 1 || s > N) continue;
        // The changes are collected first and applied after the loop, so the result of a pass does
        // not depend on the order of the equations.
        change[s] += k >= 3 ? x[r] : -x[r];
      }
    for (int s = 1; s <= N; ++s)
      if (places[s]) c[s] += change[s] / places[s];
  }
  for (int i = 1; i <= N; ++i) m_mech.eqConc[i] = static_cast<float>(c[i]);
  return true;
}

// The matrices are 10 x 10 row-major, the blocks' layout.
void CSimMechanism::InvertMatrix(int n, const double a[10][10], double inv[10][10]) {
  blockops::InvertBlock(n, &a[0][0], &inv[0][0]);
}

void CSimMechanism::GaussJordan(int n, double a[10][10]) { blockops::GaussJordan(n, &a[0][0]); }

void CSimMechanism::MultiplyMatrixVector(int n, const double a[10][10], const double x[10], double y[10]) {
  blockops::MultiplyBlockVector(n, &a[0][0], x, y);
}
