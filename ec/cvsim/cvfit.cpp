// The CV fitting engine: preparation, error measure, the simulation passes, the
// objective and the restartable simplex search.
#include "cvsim/cvfit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cvsim/cvfitdlg.h"
#include "platform/ui.h"

// Fits the constants of a reaction mechanism to a measured voltammogram by simulating the curve
// and searching with a simplex. RunFit sets the order: Prepare builds the axis and scales,
// SetupParameters asks for the free parameters, BuildSimplex lays out the vertices and FitLoop
// improves them through SimplexStep. Trials go through Evaluate, which bounds them, derives
// dependent constants, simulates and measures the error. Full vectors hold three slots per
// reaction and then the capacitance; vertices hold the free ones, tied to slots by m_map. m_B is
// the best vector, m_F that of the current simplex.
float g_cvFitErrorLimit = 1e-7f;
std::int32_t g_cvFitSkip = 0;
float g_cvFitLow = 0.0f, g_cvFitHigh = 0.0f;

namespace {

// Step scales of the start simplex; restarts past its end use the last entry.
const float kSteps[6] = {0.003082f, 0.000618f, 0.03082f, 0.0000618f, 0.3082f, 0.5f};
float StepScale(int index) { return kSteps[std::clamp(index, 0, 5)]; }

// Types 1 and 2 are the reactions with an electron in cell 2; just these use the third constant,
// alpha.
bool IsET(int type) { return type == 1 || type == 2; }


}  // namespace

// Sets start values and divides one allocation among the eight point arrays. When it fails, m_ok
// is false and the array pointers are not set here, so m_ok must be tested before they are used.
CCvFitEngine::CCvFitEngine() : m_textColor(platform::Rgb(0, 63, 63)) {
  for (double& d : m_D) d = 5e-6;
  for (auto& k : m_mechK) k[0] = k[1] = k[2] = 0.5f;
  for (auto& s : m_start) s[0] = 0.0f, s[1] = 0.0f, s[2] = 0.5f;
  for (auto& k : m_curK) k[0] = 0.0, k[1] = 0.0, k[2] = 0.5;
  for (float& s : m_sepEstimate) s = -0.5f;
  for (auto& v : m_V)
    for (double& c : v) c = 0.5;
  for (double& e : m_VE) e = 1e20;
  m_slots = m_n = 2;
  // Fixed arrays of the measured data and the curves, held once for the document's life.
  constexpr size_t n = kMaxPoints;
  const size_t bytes = n * (sizeof(double) + 4 * sizeof(float) + 3 * sizeof(std::int32_t));
  m_ok = m_store.Allocate(bytes) && m_sys.Ok();
  if (!m_ok) return;
  char* p = m_store.data();
  m_E = reinterpret_cast<double*>(p), p += n * sizeof(double);
  for (float** f : {&m_measured, &m_sign, &m_norm, &m_sim}) *f = reinterpret_cast<float*>(p), p += n * sizeof(float);
  for (std::int32_t** i : {&m_sx, &m_sy, &m_lastY}) *i = reinterpret_cast<std::int32_t*>(p), p += n * sizeof(std::int32_t);
  for (size_t i = 0; i < n; ++i) m_sign[i] = 1.0f;
}

// ---- preparation ----

void CCvFitEngine::Prepare() {
  const int N = std::clamp(m_N, 0, kMaxPoints);
  m_N = N;
  std::fill(m_sim, m_sim + N, 0.0f);
  BuildPotentialAxis();
  // Reaction r owns slots 3r-2, 3r-1 and 3r; two reactions make seven slots, the last for the
  // capacitance.
  m_slots = 3 * m_nR + 1;
  CompileReactions();
  for (int s = 1; s <= m_nS && s < 10; ++s)
    if (!(m_D[s] > 0.0)) m_D[s] = 0.5;
  for (int r = 1; r <= m_nR; ++r) {
    // An electron in cell 2 gives type 1 or 2. The others are sorted by which of cells 2 and 4 are
    // filled: neither gives 3, cell 4 alone 4, cell 2 alone 5, both 6.
    const auto& row = m_reaction[r];
    if (row[2] == kElectronPlus) m_type[r] = 1;
    else if (row[2] == kElectronMinus) m_type[r] = 2;
    else if (row[2] == 0) m_type[r] = row[4] == 0 ? 3 : 4;
    else m_type[r] = row[4] == 0 ? 5 : 6;
  }
  // Any count above zero makes DeriveDependentConstants look for dependent constants; it then
  // stores the real number here, and a zero stops further looking.
  m_detCount = 100;
  m_step = 1;
  m_fraction[0] = m_fraction[1] = 1.0;
  for (int s = 2; s <= m_nS && s < 11; ++s) m_fraction[s] = 0.0;
  if (!(m_scanRate > 0.0f)) m_scanRate = 0.001f;
  if (!(m_dE > 0.0f)) m_dE = 0.001f;
  m_T = m_temperature + kKelvin;
  // Time in which the scan covers RT/F: at 25 C and 0.1 V/s, 0.0257 / 0.1 = 0.257 s.
  m_tauV = kGasConstant * m_T / (m_scanRate * kFaraday);
  m_xiStep = kGasConstant * m_T / (m_dE * kFaraday * m_step);
  m_fluxScale = kFaraday * m_total / m_tauV;
  for (int r = 1; r <= m_nR; ++r)
    for (int c = 0; c < 3; ++c) m_M[3 * r - 2 + c] = m_mechK[r][c];
  m_M[m_slots] = m_mechCap;
  // The mechanism's own constants are judged over the whole scan.
  m_fitLow = m_fitLowDrawn = m_lowE;
  m_fitHigh = m_fitHighDrawn = m_highE;
  m_mechMatches = 1;
  // An error under 5e-5 means that the mechanism's constants already reproduce the data;
  // m_mechMatches then stays 1 and RunFit leaves out the search.
  m_mechError = Evaluate(m_M, true);
  if (!(m_mechError >= 0.0 && m_mechError < 5e-5)) m_mechMatches = 0;
  if (!m_mechMatches) {
    // The trial above may have replaced the fractions with equilibrium values, so the start
    // mixture of species 1 alone is restored.
    m_fraction[1] = 1.0;
    for (int s = 2; s <= m_nS && s < 11; ++s) m_fraction[s] = 0.0;
    FindPeaks();
    EstimateFromPeaks();
    const int iMin = std::clamp(m_minIndex, 0, std::max(0, N - 1)), iMax = std::clamp(m_maxIndex, 0, std::max(0, N - 1));
    double low = N > 0 ? m_E[iMin] : m_lowE, high = N > 0 ? m_E[iMax] : m_highE;
    if (high < low) std::swap(low, high);
    // The window reaches 20 potential steps beyond the potentials at m_minIndex and m_maxIndex but
    // leaves out 2 % of the scan at each end. With these at -0.03 and 0.03 V and 1 mV steps it
    // runs from -0.05 to 0.05 V.
    low -= 20.0 * m_dE;
    high += 20.0 * m_dE;
    const double W = m_highE - m_lowE;
    if (low < m_lowE + W / 50) low = m_lowE + W / 50;
    if (high > m_highE - W / 50) high = m_highE - W / 50;
    m_fitLow = m_fitLowDrawn = static_cast<float>(low);
    m_fitHigh = m_fitHighDrawn = static_cast<float>(high);
  }
  for (int p = 0; p < N; ++p) m_lastY[p] = -10, m_sim[p] = 0.0f;
  m_stall = 0;
  m_curError = m_bestError = 1e40;
  for (int k = 0; k <= m_slots && k < 43; ++k) {
    m_B[k] = m_F[k] = 0.0;
    if (k < 44) m_VE[k] = 1e20;
    for (int j = 1; j <= m_slots && j < 43; ++j) m_V[k][j] = 0.0;
  }
  m_worst = m_second = m_best = 0;
  // Stored errors belong to the previous data and must not answer for equal parameter values now.
  std::fill(std::begin(m_VCvalid), std::end(m_VCvalid), false);
  m_BCvalid = false;
}

// Rebuilds the potential of each point by walking the triangular scan from m_initE, notes the sign
// of the charging current and estimates the capacitance from the current jumps at the turns. The
// first point already lies one step away from m_initE.
void CCvFitEngine::BuildPotentialAxis() {
  bool positive = FloatToInt(m_initPN) != 0;
  float sign = positive ? -1.0f : 1.0f;
  double E = m_initE;
  double jumps = 0.0;
  int switches = 0;
  const int N = m_N;
  for (int p = 0; p < N; ++p) {
    bool turned = false;
    if (positive) {
      E += m_dE;
      // The overshoot is reflected: with a limit of 0.5 and 1 mV steps, 0.4995 leads to 0.5005 and
      // is stored as 0.4995. The 1e-6 margin keeps rounding from turning the scan a step early.
      if (E > m_highE + 1e-6) E = m_highE - (E - m_highE), positive = false, sign = -sign, turned = true;
    } else {
      E -= m_dE;
      if (E < m_lowE - 1e-6) E = m_lowE + (m_lowE - E), positive = true, sign = -sign, turned = true;
    }
    if (turned && p > 3 && p < N - 3) {
      ++switches;
      const double a = m_measured[p] - m_measured[p - 1], b = m_measured[p] - m_measured[p + 1];
      jumps += std::fabs(std::fabs(a) > std::fabs(b) ? a : b);
    }
    m_E[p] = E;
    m_sign[p] = sign;
  }
  if (m_dimensionless) {
    m_capEstimate = 0.0f;
    return;
  }
  double est = 1.0;
  // The charging current changes sign at a turn, so a jump is 2vC: 2e-6 A at 0.1 V/s gives 10 uF.
  if (switches >= 1) est = std::clamp(jumps / switches / m_scanRate / 2.0 * 1e6, 1e-6, 1e6);
  // Two significant digits.
  double m = 1e-6;
  for (int i = 0; i < 13 && m < est; ++i) m *= 10.0;
  est = std::trunc(est / (m * 0.01)) * (m * 0.01);
  m_capEstimate = static_cast<float>(est);
}

void CCvFitEngine::CompileReactions() {
  CompileEquationTable(m_letters, m_nS, m_texts, m_nR, m_reaction);
}

// Fills m_maxList and m_minList, both counted from 1, with the point indices of current peaks. A
// single reaction takes the overall extremes; for more reactions the sweeps between the scan turns
// are searched for separate peaks.
void CCvFitEngine::FindPeaks() {
  const int N = m_N;
  const int cycles = FloatToInt(m_segments) / 2;
  int low[14] = {10}, high[14] = {10};
  int lowCount = 0, highCount = 0;
  for (int p = 11; p < N; ++p) {
    if (std::fabs(m_E[p] - m_lowE) < 1e-5 && lowCount < 13) low[++lowCount] = p;
    if (std::fabs(m_E[p] - m_highE) < 1e-5 && highCount < 13) high[++highCount] = p;
  }
  m_maxCount = m_minCount = 0;
  for (float& s : m_sepEstimate) s = -0.5f;
  std::fill(std::begin(m_restartK), std::end(m_restartK), 0.0f);
  std::fill(std::begin(m_restartE), std::end(m_restartE), 0.0f);
  if (N < 1) return;
  if (m_nR == 1) {
    int mx = m_maxIndex, mn = m_minIndex;
    if (mx <= 0) mx = 40;
    if (mx >= N) mx = N - 1;
    for (int k = 1; k <= cycles && k < 14; ++k) {
      if (mx == low[k]) mx = low[k] - 20;
      if (mx == high[k]) mx = high[k] - 20;
    }
    if (mn <= 0) mn = 0;
    if (mn >= N) mn = N - 1;
    for (int k = 1; k <= cycles && k < 14; ++k) {
      if (mn == low[k]) mn = low[k] - 2;
      if (mn == high[k]) mn = high[k] - 2;
    }
    m_maxList[m_maxCount = 1] = std::clamp(mx, 0, N - 1);
    m_minList[m_minCount = 1] = std::clamp(mn, 0, N - 1);
    return;
  }
  const float t = 1e-8f;
  const float* c = m_norm;
  bool full = false;
  // One scan of a sweep: dir +1 upward with w_j = c[p + j], -1 downward with w_j = c[p - j].
  auto scan = [&](bool maxima, int from, int to, int dir, int adjacency) {
    auto w = [&](int p, int j) { return c[p + (dir > 0 ? j : -j)]; };
    for (int p = from; dir > 0 ? p <= to : p >= to; p += dir) {
      if (full) return;
      const int lo = dir > 0 ? p : p - 6, hi = dir > 0 ? p + 6 : p;
      if (lo < 0 || hi >= N) continue;
      // A hit is a window of seven points that climbs over its first three and falls over its last
      // three, or the reverse for a minimum. The middle point becomes the candidate; its own
      // height is not compared here.
      const bool hit = maxima ? (w(p, 1) - w(p, 0) >= t && w(p, 2) - w(p, 1) >= t && w(p, 4) - w(p, 5) >= t &&
                                 w(p, 5) - w(p, 6) >= t)
                              : (w(p, 0) - w(p, 1) >= t && w(p, 1) - w(p, 2) >= t && w(p, 6) - w(p, 5) >= t &&
                                 w(p, 5) - w(p, 4) >= t);
      if (!hit) continue;
      const int candidate = p + 3 * dir, adjacent = p + adjacency * dir;
      int* list = maxima ? m_maxList : m_minList;
      int& count = maxima ? m_maxCount : m_minCount;
      // The same peak may appear in neighbouring windows or again in a later cycle, so a candidate
      // less than two potential steps from a listed one is dropped.
      bool keep = !(count > 0 && list[count] == adjacent);
      for (int i = 1; i <= count && keep; ++i)
        if (std::fabs(m_E[list[i]] - m_E[candidate]) < 2.0 * m_dE) keep = false;
      if (keep) {
        if (count >= 12) {
          full = true;  // a 13th peak of one kind: no estimate from the peaks
          m_maxCount = m_minCount = 0;
          return;
        }
        list[++count] = candidate;
      }
      if (maxima ? w(p, 3) - w(p, 4) >= t : w(p, 4) - w(p, 3) >= t) p += dir;
    }
  };
  // Maxima are sought where the potential falls and minima where it rises, whichever way the scan
  // starts.
  if (FloatToInt(m_initPN) == 0) {
    for (int k = 1; k <= lowCount && !full; ++k) scan(true, high[k - 1], low[k], 1, 2);
    for (int k = lowCount; k >= 1 && !full; --k) scan(false, high[k], low[k] + 1, -1, 2);
  } else {
    for (int k = lowCount; k >= 1 && !full; --k) scan(true, low[k], high[k] + 1, -1, 5);
    for (int k = 1; k <= lowCount && !full; ++k) scan(false, low[k - 1], high[k] - 1, 1, 5);
  }
  // Most positive potential first.
  auto sort = [this](int* list, int count) {
    for (int i = 1; i <= count; ++i)
      for (int j = i + 1; j <= count; ++j)
        if (m_E[list[j]] > m_E[list[i]]) std::swap(list[i], list[j]);
  };
  sort(m_maxList, m_maxCount);
  sort(m_minList, m_minCount);
}

// Turns paired peaks into start values: their separation goes to m_sepEstimate, from which
// BuildSimplex picks a rate, and their midpoint to m_restartE. Without at least one peak of each
// kind the defaults set by FindPeaks stay.
void CCvFitEngine::EstimateFromPeaks() {
  if (m_maxCount < 1 || m_minCount < 1) return;
  const int nR = std::clamp(m_nR, 1, kMaxEquations);
  const int maxCount = m_maxCount, minCount = m_minCount;
  // Repeats entries until there is one peak for each reaction: peaks A, B for three reactions
  // become A, B, B.
  auto spread = [nR](int* e, int n) {
    if (n >= nR) return;
    for (int k = 0; k <= (n + 1) / 2 - 1; ++k) e[nR - k] = e[n - k];
    for (int k = (n + 1) / 2 + 1; k <= nR / 2; ++k) e[k] = e[k - 1];
    for (int k = nR - (n - 1) / 2 - 1; k >= nR / 2 + 1; --k) e[k] = e[k + 1];
  };
  spread(m_maxList, maxCount);
  spread(m_minList, minCount);
  for (int r = 1; r <= nR; ++r) {
    const int iMin = std::clamp(m_minList[r], 0, std::max(0, m_N - 1));
    const int iMax = std::clamp(m_maxList[r], 0, std::max(0, m_N - 1));
    const double emin = m_E[iMin], emax = m_E[iMax];
    float sep = static_cast<float>(emin - emax);
    if (nR >= 5 && maxCount < 2 && minCount < 2) sep -= static_cast<float>(r) * 0.2f;
    else if ((nR == 3 || nR == 4) && minCount <= nR && maxCount < nR && r == 1) sep -= 0.1f;
    m_sepEstimate[r] = sep;
    double e0 = (emax + emin) / 2.0;
    if (std::fabs(e0) < 9e-5) e0 = 0.0;
    if (e0 < 0.0) {
      if (!IsET(m_type[r])) e0 = -e0;
      // Rounds a negative potential to the nearest millivolt: -0.2346 - 0.0005 = -0.2351, cut to
      // -0.235.
      e0 = std::trunc((e0 - 0.0005) * 1000.0) / 1000.0;
      if (e0 < -10.0) e0 = -6.18;
    } else if (e0 > 0.0) {
      if (e0 > 10.0) e0 = 6.18;
      e0 = std::trunc((e0 + 0.0005) * 1000.0) / 1000.0;
    }
    m_restartE[r] = static_cast<float>(e0);
  }
}

// Completes a full parameter vector with a temporary CSimMechanism: second constants found to be
// dependent are overwritten in x, and the equilibrium mixture, when one is found, replaces m_total
// and m_fraction for the next simulation. The return value is the number of dependent constants.
std::int32_t CCvFitEngine::DeriveDependentConstants(double* x) {
  const int nR = std::clamp(m_nR, 0, kMaxEquations);
  std::fill(m_det + 1, m_det + 14, 0);
  CSimMechanism calc;
  calc.m_silent = true;
  calc.m_mech.speciesCount = std::clamp(m_nS, 0, kMaxSpecies);
  calc.m_mech.equationCount = nR;
  for (int r = 1; r <= nR; ++r) {
    calc.m_mech.rate[r] = static_cast<float>(x[3 * r - 2]);
    calc.m_mech.second[r] = static_cast<float>(x[3 * r - 1]);
    calc.m_mech.alpha[r] = static_cast<float>(x[3 * r]);
  }
  calc.m_mech.capacitance = m_dimensionless ? 0.0f : static_cast<float>(x[3 * nR + 1]);
  calc.m_sweep.initE = m_initE;
  calc.m_mech.temperature = static_cast<float>(m_temperature);
  std::memcpy(calc.m_tables.reaction, m_reaction, sizeof m_reaction);
  for (int r = 0; r < 14; ++r)
    for (int k = 0; k < 5; ++k)
      calc.m_tables.speciesOnly[r][k] = k == 0 || IsElectron(m_reaction[r][k]) ? 0 : m_reaction[r][k];
  auto startConcentrations = [&calc] {
    std::fill(std::begin(calc.m_mech.conc), std::end(calc.m_mech.conc), 0.0f);
    calc.m_mech.conc[0] = 1.0f;
    calc.m_mech.conc[1] = 0.001f;
  };
  startConcentrations();
  if (m_detCount > 0) {
    calc.DeriveConstants();
    m_detCount = calc.m_tables.dependentCount;
    for (int i = 1; i <= m_detCount && i < 14; ++i) {
      const int r = calc.m_tables.dependent[i];
      m_det[i] = r;
      x[3 * r - 1] = calc.m_mech.second[r];
    }
  }
  startConcentrations();
  if (calc.EquilibriumConcentrations()) {
    double total = 0.0;
    for (int s = 1; s <= m_nS && s < 10; ++s) total += calc.m_mech.eqConc[s];
    m_total = total;
    for (int s = 1; s <= m_nS && s < 10; ++s) m_fraction[s] = total != 0.0 ? calc.m_mech.eqConc[s] / total : 0.0;
    m_fraction[0] = 1.0;
  }
  return m_detCount;
}

// ---- error measure ----

void CCvFitEngine::Normalise(int which) {
  // Scales a curve so that its largest magnitude is 1: 0 writes the measured currents, freed of
  // charging current, to m_norm, anything else scales m_sim in place.
  const int N = m_N;
  // Charging current in amperes from microfarads: 0.1 V/s and 10 uF give 1e-6 A.
  const float ic = static_cast<float>(m_scanRate * m_curCap * 1e-6);
  float largest = -1e20f, smallest = 1e20f;
  if (which == 0) {
    for (int p = 0; p < N; ++p) {
      const float t = m_measured[p] - m_sign[p] * ic;
      largest = std::max(largest, t), smallest = std::min(smallest, t);
    }
  } else {
    for (int p = 0; p < N; p += m_step) largest = std::max(largest, m_sim[p]), smallest = std::min(smallest, m_sim[p]);
  }
  const float M = std::max(std::fabs(largest), std::fabs(smallest));
  const float factor = M <= 1e-20f ? 1.0f : 1.0f / M;
  if (which == 0) {
    for (int p = 0; p < N; ++p) m_norm[p] = (m_measured[p] - m_sign[p] * ic) * factor;
    m_measuredScale = factor == 1.0f ? 1.0f : M;
  } else {
    for (int p = 0; p < N; p += m_step) m_sim[p] *= factor;
  }
}

// Returns the root mean square difference of the two normalised curves inside the fit window, so
// shape counts and absolute height does not. It also leaves m_sim rescaled to the measured
// currents, with the charging current added.
double CCvFitEngine::ComputeError() {
  const int N = m_N;
  const float ic = static_cast<float>(m_scanRate * m_curCap * 1e-6);
  bool nonzero = false;
  float largest = -3e38f, smallest = 3e38f;
  for (int p = 0; p < N; p += m_step) {
    if (std::fabs(m_sim[p]) > 1e-20f) nonzero = true;
    largest = std::max(largest, m_sim[p]), smallest = std::min(smallest, m_sim[p]);
  }
  // A flat simulation has no shape to compare; 1e30 ranks it behind usable trials.
  if (!nonzero || !(std::fabs(largest - smallest) >= 1e-20f)) return 1e30f;
  if (m_invertedSign)
    for (int p = 0; p < N; p += m_step) m_sim[p] = -m_sim[p];
  Normalise(0);
  Normalise(1);
  double sum = 0.0;
  long count = 0;
  for (int p = 0; p < N; p += m_step) {
    if (m_fitLow < m_E[p] && m_E[p] < m_fitHigh) {
      const double d = static_cast<double>(m_norm[p]) - m_sim[p];
      sum += d * d;
      ++count;
    }
    m_sim[p] = m_sim[p] * m_measuredScale + m_sign[p] * ic;
  }
  const double e = count > 0 ? std::sqrt(sum / count) : 1e30;
  return e >= 0.0 && e <= 1e30 ? e : 1e30;
}

// ---- simulation passes ----

void CCvFitEngine::RateTerms() {
  // Must run before either Setup call, as it hands m_sys the reactions, constants and amounts of
  // the current trial.
  CCvSystem& s = m_sys;
  s.m_species = std::clamp(m_nS, 0, kMaxSpecies);
  s.m_reactions = std::clamp(m_nR, 0, kMaxEquations);
  std::memcpy(s.m_reaction, m_reaction, sizeof m_reaction);
  for (int r = 1; r <= s.m_reactions; ++r) {
    s.m_first[r] = m_curK[r][0];
    s.m_second[r] = m_curK[r][1];
    s.m_alpha[r] = m_curK[r][2];
  }
  for (int i = 0; i < 10; ++i) {
    s.m_amount[i] = i >= 1 ? m_fraction[i] * m_total : 0.0;
    s.m_diff[i] = m_D[i];
  }
  s.m_T = m_T;
  s.m_maxPasses = 9;
}

void CCvFitEngine::SimulateSurface() {
  RateTerms();
  m_sys.SetupSurface(static_cast<double>(m_dE) * m_step, m_scanRate);
  for (int p = 0; p < m_N; p += m_step) {
    const double phi = m_sys.StepSurface(m_E[p]);
    m_sim[p] = static_cast<float>(m_dimensionless ? phi : phi * m_fluxScale);
  }
}

void CCvFitEngine::SimulateDiffusive() {
  RateTerms();
  if (!m_sys.SetupDiffusive(static_cast<double>(m_dE) * m_step, m_scanRate, m_N)) m_gridCapped = true;
  for (int p = 0; p < m_N; p += m_step) m_sim[p] = static_cast<float>(m_sys.StepDiffusive(m_E[p], p));
}

// ---- objective ----

double CCvFitEngine::EvaluateVertex(int v) {
  // Returns the stored error when the vertex has not moved since it was last simulated.
  // m_evaluations counts such answers too, m_simulations does not.
  const int n = m_n;
  if (m_VCvalid[v] && std::equal(m_V[v] + 1, m_V[v] + n + 1, m_VC[v] + 1)) {
    ++m_evaluations;
    return m_VE[v];
  }
  const double e = Evaluate(m_V[v], false);
  // Copied after Evaluate, which may have moved the vertex back into bounds; an earlier copy would
  // not match next time.
  std::copy(m_V[v], m_V[v] + 43, m_VC[v]);
  m_VCvalid[v] = true;
  return e;
}

double CCvFitEngine::EvaluateBest() {
  if (m_BCvalid && std::equal(m_B + 1, m_B + m_slots + 1, m_BC + 1)) {
    ++m_evaluations;
    return m_BCerror;
  }
  m_BCerror = Evaluate(m_B, true);
  std::copy(m_B, m_B + 43, m_BC);
  m_BCvalid = true;
  return m_BCerror;
}

double CCvFitEngine::Evaluate(double* x, bool full) {
  // Simulates one parameter vector and returns its error. x is a full vector when full is set,
  // otherwise one value per free parameter. It comes back with the bounded and derived values that
  // were really simulated, so callers must not pass a vector they need unchanged.
  ++m_evaluations;
  ++m_simulations;
  const int nR = std::clamp(m_nR, 0, kMaxEquations);
  double P[43];
  std::fill(P, P + 43, 1.0);
  if (full || m_slots == m_n) {
    for (int j = 1; j <= m_slots && j < 43; ++j) P[j] = x[j];
  } else {
    for (int r = 1; r <= nR; ++r) {
      if (m_fixed[r][0]) P[3 * r - 2] = m_start[r][0];
      if (m_fixed[r][1]) P[3 * r - 1] = m_start[r][1];
      if (IsET(m_type[r]) && m_fixed[r][2]) P[3 * r] = m_start[r][2];
    }
    // For one electron transfer with its first constant fixed, x[1] and x[2] go to slots 2 and 3,
    // and a free capacitance follows as x[3].
    for (int j = 1; j <= m_nr; ++j) P[m_map[j]] = x[j];
    P[m_slots] = m_n > m_nr ? x[m_nr + 1] : m_startCap;
  }
  Bounded(P);
  DeriveDependentConstants(P);
  if (!full && m_slots != m_n) {
    for (int j = 1; j <= m_nr; ++j) x[j] = P[m_map[j]];
    if (m_n > m_nr) x[m_nr + 1] = P[m_slots];
  } else {
    for (int j = 1; j <= m_slots && j < 43; ++j) x[j] = P[j];
  }
  for (int r = 1; r <= nR; ++r) {
    m_curK[r][0] = P[3 * r - 2];
    m_curK[r][1] = P[3 * r - 1];
    if (IsET(m_type[r])) m_curK[r][2] = P[3 * r];
  }
  m_curCap = m_dimensionless ? 0.0 : P[m_slots];
  if (m_system == 0) SimulateDiffusive();
  else if (m_system == 1) SimulateSurface();
  return ComputeError();
}

double CCvFitEngine::Bounded(double* P) {
  // Brings a full vector into range in place. A second constant or alpha beyond its limit goes to
  // a point inside the range, not onto the limit: 12 becomes 6.18 and an alpha of 0.8 becomes
  // 0.618. Negative rates are mirrored, and the capacitance ends between 1e-6 and 1e6.
  for (int r = 1; r <= m_nR && r <= kMaxEquations; ++r) {
    double& k = P[3 * r - 2];
    double& s = P[3 * r - 1];
    if (k < 0) k = -k;
    if (s < -10.0) s = -6.18;
    else if (s > 10.0) s = 6.18;
    if (std::fabs(s) < 1e-20) s = 0.0;
    if (IsET(m_type[r])) {
      double& a = P[3 * r];
      if (a < 0.26) a = 0.382;
      else if (a > 0.74) a = 0.618;
    } else if (s < 0) {
      s = -s;
    }
  }
  double& c = P[m_slots];
  if (c < 0) c = -c;
  if (c > 1e6) c = 1e6;
  if (c < 1e-6f) c = 1e-6f;
  return c;
}

// ---- simplex ----

void CCvFitEngine::BuildSimplex(int mode) {
  // Mode 0 turns the peak estimates into start vectors. Other modes begin a restart: a new corner
  // m_V[0] from the stored start values, varied by the restart number, and n more vertices around
  // it.
  const int nR = std::clamp(m_nR, 0, kMaxEquations);
  if (mode == 0) {
    for (int r = 1; r <= nR; ++r) {
      if (m_invertedSign) m_sepEstimate[r] = -m_sepEstimate[r];
      const float sep = m_sepEstimate[r];
      if (sep >= 0.0f) {
        // A wider peak separation means a slower reaction: 0.05 V gives 1, 0.15 V gives 0.1.
        const float k = sep < 0.001f ? 1000.0f
                        : sep < 0.002f ? 100.0f
                        : sep < 0.02f  ? 10.0f
                        : sep < 0.1f   ? 1.0f
                        : sep < 0.2f   ? 0.1f
                        : sep < 0.7f   ? 0.01f
                                       : 0.001f;
        m_restartK[r] = k;
      } else if (r > 1) {
        m_restartK[r] = m_restartK[r - 1] * 1.382f;
        m_restartE[r] = m_restartE[r - 1] * 0.382f;
      } else {
        m_restartK[1] = 1.0f;
        m_restartE[1] = nR == 2 ? 0.0618f : -0.382f;
      }
      m_F[3 * r - 2] = m_restartK[r];
      m_F[3 * r - 1] = m_restartE[r];
      m_F[3 * r] = 0.5;
    }
    m_F[3 * nR + 1] = 1.0;
    m_detCount = 100;
    m_detCount = DeriveDependentConstants(m_F);
    if (m_detCount < 11) {
      for (int r = 1; r <= nR; ++r) m_restartK[r] = static_cast<float>(m_F[3 * r - 2]), m_restartE[r] = static_cast<float>(m_F[3 * r - 1]);
      std::copy(m_F, m_F + 43, m_B);
    }
    return;
  }
  const int r = ++m_restarts;
  // m_F is about to be overwritten, so a better result in it is saved to m_B first.
  if (m_bestError > m_curError) {
    m_bestError = m_curError;
    std::copy(m_F, m_F + 43, m_B);
  }
  const int n = m_n;
  double* x0 = m_V[0];
  for (int j = 1; j <= m_nr; ++j) {
    // Slot 5 belongs to reaction (5 + 2) / 3 = 2, and (5 - 1) % 3 = 1 makes it the second
    // constant.
    const int slot = m_map[j], i = (slot + 2) / 3;
    switch ((slot - 1) % 3) {
      case 0: x0[j] = m_restartK[i] * (r % 3 == 0 ? 10.0 : 1.0); break;
      case 1: x0[j] = m_restartE[i]; break;
      default:
        x0[j] = r % 3 == 0 ? m_start[i][2] : r % 4 == 0 ? 0.0 : r % 5 == 0 ? 0.5 : m_B[3 * nR];
        break;
    }
  }
  if (n > m_nr && !m_capFixed) x0[n] = r % 3 == 0 ? m_startCap : r % 5 == 0 ? 0.0 : 1.0;
  // Slots of fixed parameters are not in m_map and keep the values SetupParameters put there.
  for (int j = 1; j <= n; ++j) m_F[m_map[j]] = x0[j];
  m_curError = Evaluate(m_F, true);
  // The restart number picks three step scales, so restarts search at different widths; restart 7
  // takes entries 1, 2 and 3 of kSteps.
  const float s3 = StepScale(r % 6), sA = StepScale(r / 3), sB = StepScale(r / 2);
  float d[43] = {};
  for (int j = 1; j <= m_nr; ++j) {
    const int slot = m_map[j];
    const float i = static_cast<float>((slot + 2) / 3);
    switch ((slot - 1) % 3) {
      case 0: d[j] = r / 3 == 3 ? 90.0f * i * i * s3 : (3 * i - 2) * (3 * i - 2) * sB; break;
      case 1: d[j] = (3 * i - 1) * (3 * i - 1) * sA; break;
      default: d[j] = (3 * i) * (3 * i) * (3 * i) * s3; break;
    }
  }
  if (n > m_nr) d[n] = sA + sB;
  const float root = std::sqrt(static_cast<float>(n + 1));
  for (int v = 1; v <= n; ++v)
    for (int j = 1; j <= n; ++j) {
      // Regular simplex with edge d when the steps are equal: for two parameters a vertex moves by
      // 0.966 d along its own axis and 0.259 d along the other.
      const float scale = d[j] / (static_cast<float>(n) * 1.414f);
      m_V[v][j] = x0[j] + (j == v ? scale * (root + static_cast<float>(n) - 1.0f) : scale * (root - 1.0f));
    }
}

void CCvFitEngine::SortVertices() {
  // Orders the vertices from the largest error to the smallest in m_order, so entry 0 is the worst
  // and entry n the best. ComputeError returns no negative values, which lets the search start at
  // -1.
  const int n = m_n;
  bool placed[44] = {};
  for (int i = 0; i <= n; ++i) {
    double top = -1.0;
    int pick = -1;
    for (int v = 0; v <= n; ++v)
      if (!placed[v] && m_VE[v] > top) top = m_VE[v], pick = v;
    if (pick < 0)
      for (int v = 0; v <= n && pick < 0; ++v)
        if (!placed[v]) pick = v;  // errors that are not numbers rank last
    placed[pick] = true;
    m_order[i] = pick;
  }
  m_worst = m_order[0];
  m_second = m_order[n >= 1 ? 1 : 0];
  m_best = m_order[n];
}

std::int32_t CCvFitEngine::SetupParameters() {
  // Offers start values, fixed flags, range and point skipping in the dialog and builds the
  // free-parameter vector from the answer. Returns -1 when cancelled, 1 when there is something to
  // fit and 3 after a single simulation at full resolution.
  const int nR = std::clamp(m_nR, 0, kMaxEquations);
  m_lastDrawnError = 1e20;
  for (int r = 1; r <= nR; ++r) {
    float* s = m_start[r];
    if (s[0] == 0.0f && s[1] == 0.0f) {
      s[0] = static_cast<float>(m_B[3 * r - 2]);
      s[1] = static_cast<float>(m_B[3 * r - 1]);
    } else if (s[0] < 0.0f) {
      s[0] = static_cast<float>(m_B[3 * r - 2]);
    }
    if (s[1] < -10.0f || s[1] > 10.0f) s[1] = static_cast<float>(m_B[3 * r - 1]);
    if (s[2] < 0.3f || s[2] >= 0.7f) s[2] = static_cast<float>(m_B[3 * r]);
    m_fixed[r][0] = m_fixed[r][1] = m_fixed[r][2] = 0;
  }
  if (m_startCap < 1e-12f) m_startCap = 1.0f;
  m_capFixed = 0;

  CSimCvFit_K dlg(nR);
  int skipChoices = 1;
  if (m_N > 50) {
    // Thinning must leave at least 50 points: 120 points at 1 mV would allow 8, but 120 / 8 is too
    // few, so 120 / 50 = 2 is offered.
    int s = std::max(1, FloatToInt(0.00805f / m_dE));
    if (m_N / s < 50) s = std::clamp(m_N / 50, 1, 4);
    else s = std::clamp(s, 1, 4);
    skipChoices = s;
  }
  dlg.m_skipCount = skipChoices;
  dlg.m_system = m_system;
  dlg.m_speciesCount = m_nS;
  std::memcpy(dlg.m_letters, m_letters, sizeof dlg.m_letters);
  dlg.m_reactionCount = nR;
  std::memcpy(dlg.m_texts, m_texts, sizeof m_texts);
  dlg.m_detCount = std::min(m_detCount, 13);
  std::memcpy(dlg.m_det, m_det, sizeof m_det);
  for (int r = 1; r <= nR; ++r) {
    dlg.m_first[r] = m_start[r][0], dlg.m_second[r] = m_start[r][1], dlg.m_alpha[r] = m_start[r][2];
    dlg.m_firstFixed[r] = m_fixed[r][0], dlg.m_secondFixed[r] = m_fixed[r][1], dlg.m_alphaFixed[r] = m_fixed[r][2];
  }
  dlg.m_capFixed = m_capFixed;
  if (m_dataChanged) {
    dlg.m_capacitance = m_capEstimate;
    dlg.m_errorLimit = 1e-7f;
    dlg.m_fitLow = m_fitLowDrawn, dlg.m_fitHigh = m_fitHighDrawn;
  } else {
    dlg.m_capacitance = m_startCap;
    dlg.m_errorLimit = g_cvFitErrorLimit;
    dlg.m_fitLow = g_cvFitLow, dlg.m_fitHigh = g_cvFitHigh;
  }
  if (m_dimensionless) dlg.m_capacitance = 0.0f;
  dlg.m_rangeMin = m_lowE, dlg.m_rangeMax = m_highE;
  dlg.m_skip = g_cvFitSkip;
  if (m_mechMatches) {
    for (int r = 1; r <= nR; ++r) {
      dlg.m_first[r] = m_mechK[r][0], dlg.m_second[r] = m_mechK[r][1], dlg.m_alpha[r] = m_mechK[r][2];
      dlg.m_firstFixed[r] = dlg.m_secondFixed[r] = dlg.m_alphaFixed[r] = 0;
    }
    dlg.m_capacitance = m_mechCap;
    dlg.m_capFixed = 0;
    dlg.m_fitLow = m_lowE, dlg.m_fitHigh = m_highE;
    dlg.m_skip = 0;
  }
  dlg.m_dimensionless = m_dimensionless;
  if (m_dimensionless) dlg.m_capacitance = 0.0f, dlg.m_capFixed = 1;
  if (dlg.DoModal() != platform::kIdOk) return -1;

  g_cvFitErrorLimit = dlg.m_errorLimit;
  m_errorLimit = dlg.m_errorLimit;
  // A skip of 1 uses every second point, so m_step is one more; m_xiStep contains m_step and must
  // follow each change.
  const int skip = std::clamp(dlg.m_skip, 0, skipChoices - 1);
  g_cvFitSkip = skip;
  m_step = skip + 1;
  m_xiStep = kGasConstant * m_T / (m_dE * kFaraday * m_step);
  float lo = dlg.m_fitLow, hi = dlg.m_fitHigh;
  if (lo > hi) std::swap(lo, hi);
  m_fitLow = m_fitLowDrawn = g_cvFitLow = lo;
  m_fitHigh = m_fitHighDrawn = g_cvFitHigh = hi;
  m_detCount = dlg.m_detCount;
  std::memcpy(m_det, dlg.m_det, sizeof m_det);
  for (int r = 1; r <= nR; ++r) {
    m_start[r][0] = dlg.m_first[r], m_start[r][1] = dlg.m_second[r], m_start[r][2] = dlg.m_alpha[r];
    m_fixed[r][0] = dlg.m_firstFixed[r], m_fixed[r][1] = dlg.m_secondFixed[r], m_fixed[r][2] = dlg.m_alphaFixed[r];
  }
  m_capFixed = dlg.m_capFixed;
  if (m_dimensionless) {
    m_startCap = 0.0f;
    m_capFixed = 1;
  } else if (m_mechMatches) {
    m_startCap = dlg.m_capacitance;
  } else {
    float c = std::fabs(dlg.m_capacitance);
    m_startCap = std::clamp(c, 1e-6f, 1e6f);
  }

  // The free-parameter vector.
  auto determined = [this](int r) {
    for (int i = 1; i <= m_detCount && i < 14; ++i)
      if (m_det[i] == r) return true;
    return false;
  };
  // m_nr counts the free constants and m_n also the capacitance, so m_n > m_nr means that the
  // capacitance is fitted. One electron transfer with everything free has m_nr = 3 and m_n = 4.
  m_nr = m_n = 0;
  auto append = [this](int slot, double value) {
    ++m_nr;
    ++m_n;
    m_map[m_n] = slot;
    m_V[0][m_n] = value;
  };
  for (int r = 1; r <= nR; ++r) {
    m_F[3 * r - 2] = m_start[r][0];
    if (!m_fixed[r][0]) append(3 * r - 2, m_start[r][0]);
    m_F[3 * r - 1] = m_start[r][1];
    if (!determined(r) && !m_fixed[r][1]) append(3 * r - 1, m_start[r][1]);
    if (IsET(m_type[r])) {
      m_F[3 * r] = m_start[r][2];
      if (!m_fixed[r][2]) append(3 * r, m_start[r][2]);
    }
  }
  m_F[m_slots] = m_startCap;
  if (!m_capFixed) {
    ++m_n;
    m_map[m_n] = m_slots;
    m_V[0][m_n] = m_startCap;
  }
  if (m_mechMatches) {
    std::copy(m_M, m_M + 43, m_F);
    m_n = 0;
  }
  if (m_n >= 1) {
    m_curError = Evaluate(m_F, true);
    std::copy(m_F, m_F + 43, m_B);
    m_bestError = Evaluate(m_B, true);
    for (int r = 1; r <= nR; ++r) {
      m_restartK[r] = static_cast<float>(m_B[3 * r - 2]);
      m_restartE[r] = static_cast<float>(m_B[3 * r - 1]);
      m_start[r][2] = static_cast<float>(m_B[3 * r]);
    }
    return 1;
  }
  m_step = 1;
  m_xiStep = kGasConstant * m_T / (m_dE * kFaraday * m_step);
  m_fitLow = m_lowE;
  m_fitHigh = m_highE;
  m_bestError = Evaluate(m_F, true);
  return 3;
}

std::int32_t CCvFitEngine::RunFit(platform::DrawContext* dc) {
  // Returns 0 when the dialog is cancelled or more than 12 dependent constants are found,
  // otherwise 1, with or without a search.
  m_evaluations = m_simulations = 0;
  m_gridCapped = false;
  Prepare();
  DrawCurves(dc);
  BuildSimplex(0);
  if (m_detCount > 12) return 0;
  m_step = 1;
  m_curError = Evaluate(m_B, true);
  m_bestError = m_curError;
  if (dc) dc->SetBkOpaque(true);
  m_fitLowPrev = m_fitLowDrawn;
  m_fitHighPrev = m_fitHighDrawn;
  const std::int32_t setup = SetupParameters();
  if (setup < 1) return 0;
  if (m_mechMatches) return 1;
  if (setup == 1) {
    EraseFitRange(dc);
    m_bestError = Evaluate(m_B, true);
    DrawProgress(dc, 1);
    BuildSimplex(1);
    m_bestError = FitLoop(dc);
  }
  if (dc) {
    dc->SetPen(platform::Pen{platform::PenStyle::Solid, 1, 0});
    dc->SetTextColor(0);
  }
  return 1;
}

double CCvFitEngine::FitLoop(platform::DrawContext* dc) {
  // Repeats evaluation, sorting and SimplexStep until an error reaches m_errorLimit, the restarts
  // or iterations run out or a stop is requested. m_curError follows the simplex since its last
  // rebuild, m_bestError the whole run.
  const int n = m_n;
  const int stallLimit = std::max(30, 10 * m_nR);
  m_stopRequested = 0;
  m_restarts = 0;
  m_stall = 0;
  m_startTick = platform::TickCount();
  m_elapsed = 0;
  m_iterLimit = kIterationLimit;
  m_recordedBest = 1e50;
  // 44 matches no vertex, so the first pass evaluates them all.
  m_lastReplaced = 44;
  std::fill(std::begin(m_VCvalid), std::end(m_VCvalid), false);
  m_BCvalid = false;
  const bool diffusive = m_system == 0;
  for (int i = 1; i < kIterationLimit; ++i) {
    if (m_errorLimit >= m_curError || m_errorLimit >= m_bestError) break;
    for (int v = 0; v <= n; ++v) {
      if (PumpMessages(dc)) break;
      // The vertex just replaced has its error already; unmoved ones are answered from the stored
      // copy.
      if (v != m_lastReplaced) m_VE[v] = EvaluateVertex(v);
      if (diffusive) DrawElapsedTime(dc, true);
    }
    if (m_stopRequested) break;
    SortVertices();
    const bool progress = m_VE[m_best] != m_recordedBest;
    if (progress) m_recordedBest = m_VE[m_best];
    bool step = false;
    if (progress) {
      if (m_VE[m_best] < m_bestError) {
        m_stall = 0;
        // A vertex holds just the free parameters, so they are spread to their slots and the fixed
        // values in m_B remain.
        for (int j = 1; j <= n; ++j) m_B[m_map[j]] = m_V[m_best][j];
        m_bestError = EvaluateBest();
        DrawProgress(dc, i);
        if (m_errorLimit >= m_bestError) break;
      }
      if (m_curError > m_VE[m_best]) {
        m_curError = m_VE[m_best];
        for (int j = 1; j <= n; ++j) m_F[m_map[j]] = m_V[m_best][j];
        m_stall = 0;
        step = true;
      }
    }
    if (!step) {
      if (m_restarts > kRestartLimit) break;
      // Equal best and worst errors leave the simplex no direction to move in, so it is rebuilt.
      if (!(m_VE[m_best] < m_VE[m_worst])) {
        ++m_collapse;
        BuildSimplex(2);
        DrawElapsedTime(dc, true);
      }
      if (++m_stall > stallLimit) {
        BuildSimplex(2);
        DrawElapsedTime(dc, true);
        m_stall = 0;
      }
    }
    if (m_errorLimit >= m_curError) break;
    m_bestError = EvaluateBest();
    DrawProgress(dc, i);
    m_lastReplaced = SimplexStep(dc);
    if (m_lastReplaced > 99) break;
    DrawElapsedTime(dc, true);
  }
  if (m_bestError <= m_curError) {
    m_curError = m_bestError;
    std::copy(m_B, m_B + 43, m_F);
  } else {
    m_bestError = m_curError;
    std::copy(m_F, m_F + 43, m_B);
  }
  m_bestError = Evaluate(m_B, true);
  // A search on thinned points ends with one run over every point, so that the drawn curve is
  // complete; m_bestError keeps the thinned result.
  if (m_step > 1) {
    m_step = 1;
    m_xiStep = kGasConstant * m_T / (m_dE * kFaraday * m_step);
    Evaluate(m_B, true);
  }
  DrawProgress(dc, kIterationLimit + 1);
  return m_bestError;
}

std::int32_t CCvFitEngine::SimplexStep(platform::DrawContext* dc) {
  // Tries to replace one poor vertex, beginning with the worst, and returns its index. 100 means
  // stopped; 3 nR + 2 lies beyond the last vertex, so FitLoop then passes over none.
  const int n = m_n;
  const int K = n > 3 ? n - 2 : 1;
  const bool diffusive = m_system == 0;
  for (int k = 0; k <= K && k <= n; ++k) {
    const int cand = m_order[k];
    double c[43] = {}, t[43] = {}, tr[43] = {};
    for (int j = 1; j <= n; ++j) {
      double sum = 0.0;
      for (int v = 0; v <= n; ++v)
        if (v != cand) sum += m_V[v][j];
      c[j] = sum / n;
    }
    double f = 1.0, e = 0.0, er = 0.0;
    for (;;) {
      if (diffusive) DrawElapsedTime(dc, true);
      if (PumpMessages(dc)) return 100;
      // f = 1 mirrors the vertex through the centre of the others, 2 goes twice as far, 0.5 half
      // as far, and -0.5 stays on the vertex's own side. At most one further trial follows the
      // mirrored one.
      for (int j = 1; j <= n; ++j) t[j] = c[j] + f * (c[j] - m_V[cand][j]);
      e = Evaluate(t, false);
      if (diffusive) DrawElapsedTime(dc, true);
      if (f != 1.0) break;
      er = e;
      std::copy(t, t + 43, tr);
      // A mirrored point worse than the worst vertex turns back, one between worst and second
      // worst is shortened, one better than the best goes further, and otherwise it stands.
      if (e > m_VE[m_worst]) f = -0.5;
      else if (e > m_VE[m_second]) f = 0.5;
      else if (e < m_VE[m_best]) f = 2.0;
      else break;
    }
    if (f != 1.0 && e > er) {
      e = er;
      std::copy(tr, tr + 43, t);
    }
    if (e < m_VE[m_worst]) {
      std::copy(t, t + 43, m_V[cand]);
      std::copy(t, t + 43, m_VC[cand]);
      m_VCvalid[cand] = true;
      m_VE[cand] = e;
      return cand;
    }
    if (k == K) {
      for (int m = 1; m <= n - 1; ++m) {
        const int v = m_order[m];
        if (m_VE[v] > e) {
          std::copy(t, t + 43, m_V[v]);
          std::copy(t, t + 43, m_VC[v]);
          m_VCvalid[v] = true;
          m_VE[v] = e;
          return v;
        }
      }
      for (int j = 1; j <= n; ++j) m_V[m_worst][j] = 0.382 * m_V[m_worst][j] + 0.618 * m_V[n][j];
      return 3 * m_nR + 2;
    }
  }
  return 3 * m_nR + 2;
}
