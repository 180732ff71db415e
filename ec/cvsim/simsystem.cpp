// Implicit time steps of the surface-confined and the diffusive system, and the
// block-tridiagonal solver of the diffusive one.
#include "cvsim/simsystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cvsim/mechanism.h"

namespace {
// Keeps the exponent inside what a double can hold: exp overflows near 709.8, while exp(700) and
// exp(-700) stay finite and above zero, so a far potential gives a huge or tiny rate but no
// infinity.
double SafeExp(double x) { return std::exp(std::clamp(x, -700.0, 700.0)); }
}  // namespace


// ---- the system ----

CCvSystem::CCvSystem() {
  // These two arrays have no initialiser in the class, so they are filled here, index 0 included,
  // though species and reactions count from 1.
  for (double& a : m_alpha) a = 0.5;
  for (double& d : m_diff) d = 1e-5;
  // Nine box vectors of 150 x 10 and three block tables of 150 x 100 doubles, allocated once.
  constexpr size_t kVec = kBoxes * 10, kBlk = kBoxes * 100;
  // 9 x 1500 + 3 x 15000 = 58500 doubles. The two loops below carve them up and must name exactly
  // nine vectors and three block tables.
  m_ok = m_store.Allocate(9 * kVec + 3 * kBlk);
  // Without the store all the buffer pointers stay null, so Ok() has to be asked before
  // SetupDiffusive. The surface system uses only member arrays.
  if (!m_ok) return;
  double* p = m_store.data();
  for (double** v : {&m_old, &m_new, &m_rhs, &m_prev, &m_Dl, &m_Dr, &m_y, &m_invDiag, &m_sweepCoef}) *v = p, p += kVec;
  for (double** b : {&m_diag, &m_mod, &m_inv}) *b = p, p += kBlk;
}

// Butler-Volmer rates, turned so that kf runs from reactant to product whichever way the equation
// is written. At 298 K f is about 38.9 per volt, so with alpha 0.5 and E 0.1 V below E0 the
// reduction rate is about 7.0 ks and the oxidation rate about 0.14 ks.
void CCvSystem::ElectronTransfers(double E, bool surface) {
  const double f = kFaraday / (kGasConstant * m_T);
  const int N = m_species, R = m_reactions;
  m_etCount = 0;
  // Listed by reactant species, as the equation builder meets them.
  for (int s = 1; s <= N; ++s)
    for (int r = 1; r <= R; ++r) {
      const auto& row = m_reaction[r];
      // A reaction matches under one s only, its reactant, so it is listed once. The list counts
      // from 1 in arrays of 15, hence the limit of 14.
      if (!IsElectron(row[2]) || row[1] != s || m_etCount >= 14) continue;
      const int n = ++m_etCount;
      const double eta = E - m_second[r];
      double red = m_first[r] * SafeExp(-m_alpha[r] * f * eta);
      double ox = m_first[r] * SafeExp((1.0 - m_alpha[r]) * f * eta);
      // StepSurface divides these by xi, which leaves k times the time step, and its flux comes
      // out dimensionless.
      if (surface) red *= m_tau, ox *= m_tau;
      // An equation that gives off an electron has the reduced form as its reactant, so its
      // forward rate is the oxidation rate.
      const bool oxidation = row[2] == kElectronMinus;
      m_kf[n] = oxidation ? ox : red;
      m_kb[n] = oxidation ? red : ox;
      m_oxidation[n] = oxidation ? 1 : 0;
      m_etReactant[n] = s;
      m_etProduct[n] = row[3];
    }
}

void CCvSystem::AddChemistry(const double* c, double* A, double* b, double dt) {
  const int N = m_species, R = m_reactions;
  const double C = m_C;
  auto a = [A](int i, int j) -> double& { return A[i * 10 + j]; };
  for (int s = 1; s <= N; ++s)
    for (int r = 1; r <= R; ++r) {
      const auto& row = m_reaction[r];
      if (IsElectron(row[2])) continue;
      const int a1 = row[1], a2 = row[2], p1 = row[3], p2 = row[4];
      const double kf = m_first[r] * dt, kb = m_second[r] * dt;
      // A species standing in two places of one equation (A + A = B) takes the terms of each.
      for (int k = 1; k <= 4; ++k) {
        if (row[k] != s) continue;
        if (k <= 2) {
          // The partner in the product. For A + A it is s itself, both terms land on the diagonal,
          // and the two passes of k add up to 4 kf C c on it and 2 kf C c c in b, the linearised
          // loss of two A per event.
          const int q = k == 1 ? a2 : a1;
          if (a2 == 0) {
            a(s, s) += kf;
          } else {
            // Concentrations are fractions of the total, so a second-order term needs one factor C
            // that a first-order term does not.
            a(s, s) += kf * C * c[q];
            a(s, q) += kf * C * c[s];
            b[s] += kf * C * c[s] * c[q];
            m_nonlinear = 1;
          }
          if (p2 == 0) {
            a(s, p1) -= kb;
          } else {
            a(s, p1) -= kb * C * c[p2];
            a(s, p2) -= kb * C * c[p1];
            b[s] -= kb * C * c[p1] * c[p2];
            m_nonlinear = 1;
          }
        } else {
          // For a product the signs turn round: the forward step feeds s and the reverse step
          // consumes it together with o, the other product.
          const int o = k == 3 ? p2 : p1;
          if (a2 == 0) {
            a(s, a1) -= kf;
          } else {
            a(s, a1) -= kf * C * c[a2];
            a(s, a2) -= kf * C * c[a1];
            b[s] -= kf * C * c[a1] * c[a2];
            m_nonlinear = 1;
          }
          if (p2 == 0) {
            a(s, s) += kb;
          } else {
            a(s, s) += kb * C * c[o];
            a(s, o) += kb * C * c[s];
            b[s] += kb * C * c[s] * c[o];
            m_nonlinear = 1;
          }
        }
      }
    }
}

// ---- surface-confined system ----

void CCvSystem::SetupSurface(double step, double scanRate) {
  // Both divide by their argument, so neither may be zero. tau / xi is step / scanRate: 0.001 V at
  // 0.1 V/s gives a time step of 0.01 s.
  m_tau = kGasConstant * m_T / (scanRate * kFaraday);
  m_xi = kGasConstant * m_T / (step * kFaraday);
  m_C = 0.0;
  for (int i = 1; i <= m_species; ++i) m_C += m_amount[i];
  // A total of zero gives zero fractions instead of a division by zero.
  for (int i = 1; i <= m_species; ++i) m_theta[i] = m_b[i] = m_C != 0.0 ? m_amount[i] / m_C : 0.0;
}

// Backward Euler: solves (1 + dt K) theta_new = theta_old in a single pass. Second-order chemistry
// is linearised once, about the fractions at the start of the step, and not iterated as in
// StepDiffusive. SetupSurface must have run.
double CCvSystem::StepSurface(double E) {
  const int N = m_species;
  ElectronTransfers(E, true);
  double A[100] = {}, b[10] = {};
  for (int i = 1; i <= N; ++i) A[i * 10 + i] = 1.0, b[i] = m_theta[i];
  for (int n = 1; n <= m_etCount; ++n) {
    const int s = m_etReactant[n], p = m_etProduct[n];
    const double kf = m_kf[n] / m_xi, kb = m_kb[n] / m_xi;
    // Each rate enters the reactant's row and, with the opposite sign, the product's row, so an
    // electron transfer moves material without changing the total.
    A[s * 10 + s] += kf;
    A[s * 10 + p] -= kb;
    A[p * 10 + s] -= kf;
    A[p * 10 + p] += kb;
  }
  m_nonlinear = 0;
  AddChemistry(m_theta, A, b, m_tau / m_xi);
  for (int i = 1; i <= N; ++i) {
    m_b[i] = b[i];
    for (int j = 1; j <= N; ++j) m_A[i][j] = A[i * 10 + j];
  }
  double M[100];
  blockops::InvertBlock(N, A, M);
  blockops::MultiplyBlockVector(N, M, b, m_theta);
  // The flux is taken from the new fractions, those the implicit rates were applied to.
  double phi = 0.0;
  for (int n = 1; n <= m_etCount; ++n) {
    const double f = m_kf[n] * m_theta[m_etReactant[n]] - m_kb[n] * m_theta[m_etProduct[n]];
    phi += m_oxidation[n] ? -f : f;
  }
  return phi;
}

// The flux carries the factor tau of the surface rates, so dividing by tau brings it back to a
// rate per second.
double CCvSystem::SurfaceCurrent(double phi, double area) const { return phi * kFaraday * area * m_C / m_tau; }

// ---- diffusive system ----

int CCvSystem::BoxCount(double steps) const {
  // The grid reaches six diffusion lengths, counted in widths of the first box. With DMmax = 10
  // and 1000 steps, reach is 1 + 6 x 0.2214 x 100 = 133.8, and ln(133.8) / 0.2 + 1 = 25.5 gives 25
  // boxes. Zero steps give one box.
  const double reach = 1.0 + 6.0 * m_expBeta1 * std::sqrt(std::max(0.0, m_DMmax * steps));
  const double n = std::log(reach) / kBeta + 1.0;
  // The limit is tested before the cast, since converting a double beyond the range of int is
  // undefined.
  return n <= 1e6 ? static_cast<int>(n) : 1000000;  // also when not a number
}

// Lays the grid and starts each box at the bulk composition. It must follow any change of
// mechanism, temperature, step or scan rate, because StepDiffusive trusts what is derived here.
bool CCvSystem::SetupDiffusive(double step, double scanRate, double steps) {
  const int N = m_species, R = m_reactions;
  double kmax = 10.0;
  for (int r = 1; r <= R; ++r) kmax = std::max({kmax, m_first[r], m_second[r]});
  double Dmin = 1.0, Dmax = 1e-15;
  for (int i = 1; i <= N; ++i) Dmin = std::min(Dmin, m_diff[i]), Dmax = std::max(Dmax, m_diff[i]);
  Dmin = std::max(Dmin, 1e-15);
  // Caps the largest DM: with this Dmin, Dmax / Dmin x kmax x step / 0.001 comes to exactly 1e20.
  if (Dmax / Dmin * kmax * step / 0.001 > 1e20) Dmin = Dmax * kmax * step / 1e17;
  // The slowest species gets DM = kmax x (step in mV): the first box is as thin as that makes it.
  m_DM[1] = m_diff[1] / Dmin * kmax * step / 0.001;
  for (int i = 1; i <= N; ++i) m_DM[i] = std::max(m_diff[i] / m_diff[1] * m_DM[1], 1e-20);
  m_tau = kGasConstant * m_T / (scanRate * kFaraday);
  m_xi = kGasConstant * m_T / (step * kFaraday);
  m_expBeta1 = std::exp(kBeta) - 1.0;
  m_expHalfBeta1 = std::exp(kBeta / 2.0) - 1.0;
  // Box centres in widths of the first box; the first is at 0.475, not 0.5, because the boxes
  // widen outwards.
  for (int j = 0; j < kBoxes; ++j) m_w[j] = (std::exp(kBeta * (j - 0.5)) - 1.0) / m_expBeta1;
  m_DMmax = 0.0;
  for (int i = 1; i <= N; ++i) m_DMmax = std::max(m_DMmax, m_DM[i]);
  // BoxCount reads m_expBeta1 and m_DMmax, so both have to be set before this.
  m_boxesWanted = BoxCount(steps);
  m_boxesRun = std::min(m_boxesWanted, static_cast<int>(kMaxRunBoxes));
  m_boxesNow = 1;
  m_stepCount = m_passTotal = 0;
  // Forgets an elimination kept from an earlier run, which might have the same box count but other
  // blocks.
  m_eliminatedBoxes = -1;
  m_secondOrder = false;
  for (int r = 1; r <= R; ++r)
    if (!IsElectron(m_reaction[r][2]) && (m_reaction[r][2] != 0 || m_reaction[r][4] != 0)) m_secondOrder = true;
  m_C = 0.0;
  for (int i = 1; i <= N; ++i) m_C += m_amount[i];
  // Goes one box past the last, at most index 149, so that the bulk value stands there as the
  // outer boundary.
  for (int j = 0; j <= m_boxesRun + 1; ++j)
    for (int i = 0; i < 10; ++i) {
      const double v = i >= 1 && i <= N && m_C != 0.0 ? m_amount[i] / m_C : 0.0;
      m_old[j * 10 + i] = m_new[j * 10 + i] = m_rhs[j * 10 + i] = m_prev[j * 10 + i] = v;
    }
  for (int i = 1; i <= N; ++i) {
    // Box 1 borders on the electrode surface, half a box away, instead of on another box centre,
    // so its inward coefficient is 2.105 DM. Its outward one, 0.905 DM, is the general formula at
    // j = 1.
    m_Dl[10 + i] = m_DM[i] * m_expBeta1 / m_expHalfBeta1;
    m_Dr[10 + i] = std::exp(-kBeta / 2.0) * m_DM[i];
    for (int j = 2; j <= m_boxesRun; ++j) {
      m_Dl[j * 10 + i] = std::exp(2.0 * kBeta * (1.25 - j)) * m_DM[i];
      m_Dr[j * 10 + i] = std::exp(2.0 * kBeta * (0.75 - j)) * m_DM[i];
    }
  }
  // The width of the first box, sqrt(D dt / DM), times the centre's place in it. With D = 1e-5, dt
  // = 0.01 s and DM = 10 the width is 1e-4 cm and the centre lies at 4.75e-5 cm.
  m_x1 = std::sqrt(m_tau * m_diff[1] / (m_DM[1] * m_xi)) * m_expHalfBeta1 / m_expBeta1;
  return m_boxesWanted <= kMaxRunBoxes;
}

void CCvSystem::BuildDiffusiveSystem(bool boxes) {
  const int N = m_species, J = m_boxesNow;
  m_nonlinear = 0;
  // Second-order chemistry adds to the right-hand side in each pass, so each pass starts again
  // from the old concentrations. Otherwise StepDiffusive has written them into m_rhs directly.
  if (m_secondOrder)
    for (int j = 0; j <= J; ++j)
      for (int i = 1; i <= N; ++i) m_rhs[j * 10 + i] = m_old[j * 10 + i];
  for (int j = 1; j <= J && boxes; ++j) {
    double* A = m_diag + j * 100;
    for (int i = 1; i <= N; ++i) {
      for (int k = 1; k <= N; ++k) A[i * 10 + k] = 0.0;
      A[i * 10 + i] = 1.0 + m_Dl[j * 10 + i] + m_Dr[j * 10 + i];
    }
  }
  for (int i = 1; i <= N; ++i)
    for (int k = 1; k <= N; ++k) m_B0[i][k] = m_C0[i][k] = i == k ? 1.0 : 0.0;
  // Electrode boundary: D (c1 - c0) / x1 = +-(kf c0,reactant - kb c0,product).
  for (int n = 1; n <= m_etCount; ++n) {
    const int s = m_etReactant[n], p = m_etProduct[n];
    m_B0[s][s] += m_kf[n] * m_x1 / m_diff[s];
    m_B0[s][p] -= m_kb[n] * m_x1 / m_diff[s];
    m_B0[p][s] -= m_kf[n] * m_x1 / m_diff[p];
    m_B0[p][p] += m_kb[n] * m_x1 / m_diff[p];
  }
  // The kept elimination already includes first-order chemistry, and that chemistry adds nothing
  // to the right-hand side, so only the potential-dependent B0 had to be renewed.
  if (!boxes) return;
  const double dt = m_tau / m_xi;
  for (int j = 1; j <= J; ++j) AddChemistry(m_prev + j * 10, m_diag + j * 100, m_rhs + j * 10, dt);
}

// Works from the outermost box inwards: A'j = Aj - Dr_j inv(A'j+1) Dl_j+1. The coupling blocks are
// diagonal, so they act as a factor per row and a factor per column. The result depends on neither
// potential nor right-hand side and can be kept between steps.
void CCvSystem::EliminateBlocks() {
  const int n = m_species, J = m_boxesNow;
  using namespace blockops;
  std::memcpy(m_mod + J * 100, m_diag + J * 100, 100 * sizeof(double));
  m_diagonalBlocks = InvertBlock(n, m_mod + J * 100, m_inv + J * 100);
  for (int j = J - 1; j >= 1; --j) {
    const double* inv = m_inv + (j + 1) * 100;
    const double* dr = m_Dr + j * 10;
    const double* dl = m_Dl + (j + 1) * 10;
    double* mod = m_mod + j * 100;
    const double* a = m_diag + j * 100;
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= n; ++c) mod[r * 10 + c] = a[r * 10 + c] - dr[r] * inv[r * 10 + c] * dl[c];
    if (!InvertBlock(n, mod, m_inv + j * 100)) m_diagonalBlocks = false;
  }
  // Diagonal blocks (no chemistry): the sweep and the substitution work species by species
  // with the coefficients kept here.
  if (m_diagonalBlocks)
    for (int j = 1; j <= J; ++j)
      for (int i = 1; i <= n; ++i) {
        // i * 11 is i * 10 + i, the diagonal element.
        m_invDiag[j * 10 + i] = m_inv[j * 100 + i * 11];
        m_sweepCoef[j * 10 + i] = j < J ? m_Dr[j * 10 + i] * m_inv[(j + 1) * 100 + i * 11] : 0.0;
      }
}

void CCvSystem::SurfaceBlock() {
  using namespace blockops;
  const int n = m_species;
  // Surface block A'0 = A'1 C0^-1 B0; C0 is the identity (only B0 takes the electrode terms).
  double b0[100];
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) b0[r * 10 + c] = m_B0[r][c];
  // The boundary gives c1 = B0 c0. Put into A'1 c1 - Dl_1 c0 = y1 this leaves (A'1 B0 - Dl_1) c0 =
  // y1. The product goes into block 0 of m_mod, and BackSubstitute subtracts Dl_1. It is renewed
  // in every solve because B0 follows the potential.
  MultiplyBlocks(n, m_mod + 100, b0, m_mod);
}

void CCvSystem::SweepRightHandSide() {
  const int n = m_species, J = m_boxesNow;
  // The box beyond J still holds the bulk value of the set-up and enters as a known term. This
  // holds as long as p does not go back, since the steps write no further than box J.
  for (int i = 1; i <= n; ++i) m_y[J * 10 + i] = m_rhs[J * 10 + i] + m_Dr[J * 10 + i] * m_rhs[(J + 1) * 10 + i];
  if (m_diagonalBlocks) {
    // Species by species; the inner loop over species lets their chains run side by side.
    for (int j = J - 1; j >= 1; --j) {
      double* y = m_y + j * 10;
      const double* b = m_rhs + j * 10;
      const double* c = m_sweepCoef + j * 10;
      const double* up = y + 10;
      for (int i = 1; i <= n; ++i) y[i] = b[i] + c[i] * up[i];
    }
    return;
  }
  for (int j = J - 1; j >= 1; --j) {
    double t[10];
    blockops::MultiplyBlockVector(n, m_inv + (j + 1) * 100, m_y + (j + 1) * 10, t);
    for (int i = 1; i <= n; ++i) m_y[j * 10 + i] = m_rhs[j * 10 + i] + m_Dr[j * 10 + i] * t[i];
  }
}

// Solves the surface first and then goes outwards, each box needing the new value of the one
// before it: c_j = inv(A'j) (y_j + Dl_j c_j-1). This order cannot be turned round.
void CCvSystem::BackSubstitute() {
  const int n = m_species, J = m_boxesNow;
  double M[100], Minv[100];
  std::memcpy(M, m_mod, sizeof M);
  for (int i = 1; i <= n; ++i) M[i * 10 + i] -= m_Dl[10 + i];
  blockops::InvertBlock(n, M, Minv);
  blockops::MultiplyBlockVector(n, Minv, m_y + 10, m_new);
  if (m_diagonalBlocks) {
    for (int j = 1; j <= J; ++j) {
      double* c = m_new + j * 10;
      const double* down = c - 10;
      const double* y = m_y + j * 10;
      const double* dl = m_Dl + j * 10;
      const double* inv = m_invDiag + j * 10;
      for (int i = 1; i <= n; ++i) c[i] = inv[i] * (y[i] + dl[i] * down[i]);
    }
    return;
  }
  for (int j = 1; j <= J; ++j) {
    double t[10];
    for (int i = 1; i <= n; ++i) t[i] = m_y[j * 10 + i] + m_Dl[j * 10 + i] * m_new[(j - 1) * 10 + i];
    blockops::MultiplyBlockVector(n, m_inv + j * 100, t, m_new + j * 10);
  }
}

// The order is fixed: the surface block and the sweep use the eliminated blocks, and the
// substitution uses all three results.
void CCvSystem::SolveBlockSystem(bool boxes) {
  if (boxes) EliminateBlocks();
  SurfaceBlock();
  SweepRightHandSide();
  BackSubstitute();
}

// Starts from m_new as the last step or the set-up left it, so points have to be taken in order.
// First-order systems need one pass; second-order ones repeat until the linearisation settles or
// m_maxPasses is reached.
double CCvSystem::StepDiffusive(double E, long p) {
  const int N = m_species;
  // The grid grows with the diffusion layer, from one box at p = 0 up to m_boxesRun, which spares
  // work in early steps.
  m_boxesNow = std::clamp(BoxCount(static_cast<double>(p)), 1, std::max(1, static_cast<int>(m_boxesRun)));
  const int J = m_boxesNow;
  // old is the right-hand side's start; prev the point second-order terms are linearised about.
  double* old = m_secondOrder ? m_old : m_rhs;
  for (int j = 0; j <= J; ++j)
    for (int i = 1; i <= N; ++i) old[j * 10 + i] = m_new[j * 10 + i];
  ElectronTransfers(E, false);
  for (m_passes = 1;; ++m_passes) {
    if (m_secondOrder)
      for (int j = 0; j <= J; ++j)
        for (int i = 1; i <= N; ++i) m_prev[j * 10 + i] = m_new[j * 10 + i];
    // Blocks made with first-order chemistry for this box count are eliminated already.
    const bool boxes = m_secondOrder || m_eliminatedBoxes != J;
    BuildDiffusiveSystem(boxes);
    SolveBlockSystem(boxes);
    // Second-order blocks depend on the concentrations of the pass and are not reused.
    m_eliminatedBoxes = m_secondOrder ? -1 : J;
    if (!m_nonlinear || m_passes >= m_maxPasses) {
      if (m_nonlinear)
        for (int j = 0; j <= J; ++j)
          for (int i = 1; i <= N; ++i) m_new[j * 10 + i] = std::max(m_new[j * 10 + i], 0.0);
      break;
    }
    bool again = false;
    for (int j = 0; j <= J; ++j)
      for (int i = 1; i <= N; ++i) {
        double& v = m_new[j * 10 + i];
        // A negative concentration is set to zero and costs another pass. Otherwise a change over
        // 20% of the new value does: 0.13 to 0.10 is 30% and repeats, 0.11 to 0.10 is 10% and does
        // not. Values up to 1e-20 are not compared, as the quotient would mean nothing.
        if (v < 0.0) {
          v = 0.0;
          again = true;
        } else if (v > 1e-20 && std::fabs(v - m_prev[j * 10 + i]) / v > 0.2) {
          again = true;
        }
      }
    if (!again) break;
  }
  ++m_stepCount;
  m_passTotal += m_passes;
  if (m_etCount == 0) return 0.0;
  // m_new without a box offset is box 0, the electrode surface. This factor uses the first listed
  // reactant's D, and DiffusiveCurrent must use the same one, since its square root undoes this
  // one.
  const double g = std::sqrt(m_tau / m_diff[m_etReactant[1]]);
  double phi = 0.0;
  for (int n = 1; n <= m_etCount; ++n) {
    const double f = (m_kf[n] * m_new[m_etReactant[n]] - m_kb[n] * m_new[m_etProduct[n]]) * g;
    phi += m_oxidation[n] ? -f : f;
  }
  return phi;
}

double CCvSystem::DiffusiveCurrent(double phi, double area) const {
  if (m_etCount == 0) return 0.0;
  return phi * kFaraday * area * m_C / 1000.0 * std::sqrt(m_diff[m_etReactant[1]] / m_tau);
}
