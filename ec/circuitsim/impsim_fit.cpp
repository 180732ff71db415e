// CImpSimEngine: the fit of element values to the measured spectrum: up to 40 cycles of a
// coordinate search or a simplex search, the best cycle kept.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "circuitsim/impsim.h"
#include "platform/text.h"
#include "platform/ui.h"

using namespace circuit;

namespace {
// Searches for element values that make the simulated spectrum match the measured one. RunFit
// drives the cycles; each hands over to FitBySimplex or FitByCoordinateSearch, which change the
// values in m_el and rate them through Evaluate. Both lower the shared m_bestError and end a full
// run with ComputeSpectrum, so that RunFit can rate the result with FitError. Fixed parameters are
// taken from m_savedValue, which therefore has to be filled before a search starts. Snapshots of
// the cycles let RunFit put the best one back into m_el.
constexpr int kCycles = 40;
constexpr int kCyclesWithoutGain = 100;
// Coordinate steps grow by the first factor after a gain; after a failure the second turns them
// round and shortens them, so 10 becomes -6.18 and then 3.82.
constexpr float kGrowth = 2.717f, kReversal = -0.618f;
constexpr platform::Color kBlue = 0xff0000, kRed = 0x0000ff;
using Values = float[kElementSlots][5];
}  // namespace

// Returns a weighted sum of squared deviations, not a mean; the displayed figure is sqrt(sum / n).
// It rates what m_simRe and m_simIm hold, so the spectrum must be computed first. With no points
// the sum is 0, which passes as a perfect fit.
float CImpSimEngine::FitError() {
  const int n = std::clamp(m_n, 0, static_cast<int>(kCurveHalf));
  if (!m_measuredUsable) return kImpossibleError;
  for (int i = 0; i < n; ++i) {
    m_simRe[i] = std::fabs(m_simRe[i]) < 1e-20f ? 0.0f : m_simRe[i];
    m_simIm[i] = std::fabs(m_simIm[i]) < 1e-20f ? 0.0f : m_simIm[i];
  }
  double part[4] = {};
  for (int i = 0; i < n; ++i) {
    const double dr = static_cast<double>(m_simRe[i]) - m_measRe[i], di = static_cast<double>(m_simIm[i]) - m_measIm[i];
    const double e = (dr * dr + di * di) * m_invMod2[i];
    part[i & 3] += e > 0 ? e : 0.0;
  }
  const double sum = (part[0] + part[1]) + (part[2] + part[3]);
  // An open or irreducible network gives an error beyond any fit.
  if (!(sum >= 0) || sum > kImpossibleError) return kImpossibleError;
  return static_cast<float>(sum);
}

float CImpSimEngine::Evaluate() {
  ++m_fitEvaluations;
  return SpectrumAndError();
}

// With freeCount at 0 both searches pass the element by, and saving the present values makes later
// restores harmless to them.
void CImpSimEngine::TakeOutElement(int k) {
  CircuitElement& e = m_el[k];
  e.freeCount = 0;
  for (int p = 0; p < 5; ++p) {
    e.fixed[p] = 1;
    m_savedValue[k][p] = e.value[p];
    e.lower[p] = e.upper[p] = e.value[p];
  }
}

// The walk, element by element and parameter by parameter, defines what a vector index means;
// ApplyParameterVector walks the same way, so change the two together. A null v just counts.
int CImpSimEngine::CollectFreeParameters(float* v) const {
  int m = 0;
  for (int k = 3; k <= m_N; ++k) {
    const CircuitElement& e = m_el[k];
    if (e.freeCount <= 0) continue;
    const int count = std::clamp(e.paramCount, 0, 5);
    for (int p = 0; p < count && m < 100; ++p)
      if (!e.fixed[p]) {
        if (v) v[m] = e.value[p];
        ++m;
      }
  }
  return m;
}

// The progress of a fit in the drawing: the circuit with the best values when they changed, the
// time and the best error. One drawing (and its showing on the screen) costs as much as
// thousands of trials, so the texts are drawn 25 times a second at most and the circuit 10
// times, with the values of the last improvement, counted from the start of the fit (which
// shows the circuit it starts from); the fit draws the fitted circuit and the final texts
// when it ends.
void CImpSimEngine::ShowProgress(DC* dc, bool circuitChanged) {
  const std::uint32_t now = platform::TickCount();
  m_fitElapsed = now - m_fitStartTick;
  if (!dc) return;
  if (circuitChanged) {
    for (int k = 0; k <= m_N; ++k) std::copy(m_el[k].value, m_el[k].value + 5, m_progressValues[k]);
    m_progressCircuit = true;
  }
  if (now - m_progressTick < 40) return;
  if (m_progressCircuit && now - m_circuitTick >= 100) {
    m_circuitTick = now;
    Values current;
    // The best values are lent to m_el for the drawing and the search's own put back after it;
    // otherwise the search would go on from values its E does not belong to.
    for (int k = 0; k <= m_N; ++k) {
      std::copy(m_el[k].value, m_el[k].value + 5, current[k]);
      std::copy(m_progressValues[k], m_progressValues[k] + 5, m_el[k].value);
    }
    RedrawCircuit(dc);
    for (int k = 0; k <= m_N; ++k) std::copy(current[k], current[k] + 5, m_el[k].value);
    m_progressCircuit = false;
  }
  DrawFitText(dc, "Time = %.1f sec     ", m_fitElapsed / 1000.0f, kRed, 3500);
  DrawFitText(dc, "Error = %10.4g     ", std::sqrt(m_bestError / std::max(m_n, 1)), kBlue, 1000);
  m_progressTick = now;
}

// Slot 0 of errs and snap is the start, slot r the result of cycle r; 1e20 marks a cycle not
// recorded. The best slot is restored at the end unless the tolerance was met.
void CImpSimEngine::RunFit(DC* dc) {
  float errs[kCycles + 1];
  std::fill(errs, errs + kCycles + 1, 1e20f);
  auto snap = std::make_unique<Values[]>(kCycles + 1);
  for (int r = 0; r <= kCycles; ++r)
    for (auto& row : snap[r])
      for (float& v : row) v = 1.0f;
  auto takeValues = [this](Values& to) {
    for (int k = 0; k <= m_N; ++k) std::copy(m_el[k].value, m_el[k].value + 5, to[k]);
  };
  m_fitEvaluations = 0;
  m_fitCycles = 0;
  m_progressCircuit = false;
  bool fitted = false;  // the values may differ from the drawing of the start
  const int n = std::max(m_n, 1);

  // The circuit with the values it starts from (drawn over what shows the same values).
  if (dc) {
    DrawCircuit(*dc);
    DrawLinks(*dc);
  }
  MarkShortedElements();
  // The topology stays as it is while the values are fitted.
  struct Freeze {
    // The destructor lifts the freeze on any way out of RunFit, after the last Evaluate and
    // RedrawCircuit.
    bool& flag;
    ~Freeze() { flag = false; }
  } freeze{m_topologyFrozen};
  m_topologyFrozen = true;
  float E = Evaluate();
  DrawFitText(dc, "Error = %10.4g     ", std::sqrt(E / n), kBlue, 1000);
  if (!(E >= 0 && E <= m_tolerance)) {
    for (int k = 3; k <= m_N; ++k)
      if (!ElementConnected(k) || m_shorted[k]) TakeOutElement(k);
    m_fitStartTick = m_progressTick = m_circuitTick = platform::TickCount();
    fitted = true;
    if (CollectFreeParameters(nullptr) > 0) {
      g_impFitMode = 1;
      g_impFitStopRequested = 0;
      // Has to precede the first change of a value, so that the undo step holds the start.
      PushUndo();
      errs[0] = E;
      m_bestError = E;
      for (int k = 0; k <= m_N; ++k) {
        if (m_el[k].paramCount > 4 || k <= 2) m_el[k].paramCount = 0;
        std::copy(m_el[k].value, m_el[k].value + 5, m_savedValue[k]);
      }
      takeValues(snap[0]);
      bool done = false;
      int r = 1;
      bool lastWasA = false;
      int lastGain = 0;  // the last cycle that lowered the best error
      for (; r <= kCycles; ++r) {
        m_fitCycles = r;
        const float bestBefore = m_bestError;
        bool methodA;
        if (r < 3) {
          methodA = false;
        } else if (errs[r - 1] >= errs[r - 2]) {
          // Cycles 1 and 2 use the simplex. When the last error did not fall, cycles 3, 6, 9 and
          // 12 use the simplex and the others the coordinate search; after a fall the last method
          // stays.
          methodA = r > 13 ? true : r % 3 != 0;
        } else {
          methodA = lastWasA;
        }
        lastWasA = methodA;
        // A kick when the search keeps returning to an error it had before.
        if (r > 8 && errs[r - 1] >= errs[r - 2]) {
          bool repeated = false;
          for (int m = r - 2; m >= 1 && !repeated; --m) repeated = errs[m] == errs[r - 1];
          if (repeated) {
            for (int k = 3; k <= m_N; ++k) {
              CircuitElement& e = m_el[k];
              if (e.freeCount <= 0) continue;
              for (int p = 0; p < std::clamp(e.paramCount, 0, 5); ++p) {
                if (e.fixed[p]) continue;
                // Cycle 9 divides by 54. The clamp takes the smaller limit as its low end because
                // std::clamp needs ordered bounds.
                e.value[p] /= 6.0f * r;
                e.value[p] = std::clamp(e.value[p], std::min(e.lower[p], e.upper[p]), e.upper[p]);
              }
            }
          }
        }
        if (methodA) FitByCoordinateSearch(r, dc);
        else FitBySimplex(r, dc);
        if (m_bestError >= 0 && m_bestError <= m_tolerance) {
          done = true;
          break;
        }
        // Reads the spectrum the search left behind, without another counted evaluation. It also
        // catches a simplex call that returned early within the tolerance and left m_bestError as
        // it was.
        errs[r] = FitError();
        if (m_bestError > 0 && errs[r] < m_bestError) {
          m_bestError = errs[r];
          if (m_bestError >= 0 && m_bestError <= m_tolerance) {
            done = true;
            break;
          }
        }
        // Taken before the stop test, so a stopped cycle still competes for the best result.
        takeValues(snap[r]);
        if (g_impFitStopRequested) break;
        // Cycles that no longer lower the error end the fit.
        if (m_bestError < bestBefore) lastGain = r;
        if (r - lastGain >= kCyclesWithoutGain) break;
      }
      r = std::min(r, kCycles);
      if (!done && errs[r] > m_tolerance && errs[r] > 0) {
        // The best cycle whose values are all non-negative.
        int best = 0;
        float e = errs[0];
        for (int m = 1; m <= kCycles; ++m) {
          // Ties keep the earlier cycle, and if none qualifies the start comes back. Errors 5, 3,
          // 3, 2 with a negative value in cycle 3 pick cycle 1.
          if (!(errs[m] < e)) continue;
          bool negative = false;
          for (int k = 3; k <= m_N && !negative; ++k)
            for (int p = 0; p < std::clamp(m_el[k].paramCount, 0, 5); ++p) negative = negative || snap[m][k][p] < 0;
          if (negative) continue;
          best = m;
          e = errs[m];
          m_bestError = e;
        }
        for (int k = 0; k <= m_N; ++k) std::copy(snap[best][k], snap[best][k] + 5, m_el[k].value);
      }
    }
  }
  const float finalError = Evaluate();
  m_fitError = std::sqrt(finalError / n);
  // The circuit as the fit leaves it, drawn afresh over the start and the progress drawings (its
  // labels change width with the values).
  if (fitted) RedrawCircuit(dc);
  DrawFitText(dc, "Error = %10.4g         ", m_fitError, kRed, 1000);
  g_impFitMode = 0;
  SignalBeep();
}

// An even cycle puts a stray value on the limit, an odd one further in: with an upper limit of
// 1000, 1500 becomes 1000 in cycle 4 and 618 in cycle 3. A value too low becomes 146 in odd
// cycles.
void CImpSimEngine::PullIntoLimits(int k, int cycle) {
  CircuitElement& e = m_el[k];
  SetTypeLimits(k);
  for (int p = 0; p < std::clamp(e.paramCount, 0, 5); ++p) {
    if (e.value[p] > e.upper[p]) e.value[p] = cycle % 2 == 0 ? e.upper[p] : 0.618f * e.upper[p];
    else if (e.value[p] < e.lower[p]) e.value[p] = cycle % 2 == 0 ? e.lower[p] : 0.146f * e.upper[p];
  }
}

// Moves one free parameter at a time and keeps a trial that lowers E. Re-seeding after stalls can
// leave the values worse, so the best kept trial is restored unless the tolerance was met; with no
// gain at all, the values from entry return.
void CImpSimEngine::FitByCoordinateSearch(int r, DC* dc) {
  Values bestOfCall;
  float step[kElementSlots][5] = {};
  for (int k = 0; k <= m_N; ++k) std::copy(m_el[k].value, m_el[k].value + 5, bestOfCall[k]);
  float bestCall = 1e20f, reference = 1e20f;
  int stall = 0, level = 2;
  const float tol = m_tolerance;
  auto within = [tol](float e) { return e >= 0 && e <= tol; };
  auto freeParam = [this](int k, int p) {
    return m_el[k].freeCount > 0 && p < std::clamp(m_el[k].paramCount, 0, 5) && !m_el[k].fixed[p];
  };

  float E = Evaluate();
  bool end = within(E);
  if (!end) {
    for (int k = 3; k <= m_N; ++k) {
      if (ElementConnected(k) && !m_shorted[k]) PullIntoLimits(k, r);
      else TakeOutElement(k);
    }
    if (r == 1) {
      EstimateFromSpectrum();
      E = Evaluate();
      end = within(E);
    }
  }
  if (!end) {
    for (int k = 3; k <= m_N; ++k)
      for (int p = 0; p < 5; ++p) {
        if (!freeParam(k, p)) continue;
        CircuitElement& e = m_el[k];
        float& v = e.value[p];
        if (v >= e.upper[p]) {
          v = 0.618f * e.upper[p];
          step[k][p] = 0.618f * v;
        } else if (v <= e.lower[p]) {
          v = 0.382f * e.upper[p];
          step[k][p] = -0.618f * v;
        } else {
          step[k][p] = 0.618f * v;
        }
        // Backs off by the step so that the first trial lands on the seed: v = 100 has a step of
        // 61.8, drops to 38.2, and the first trial is 100 again.
        v -= step[k][p];
      }
    const int L = std::min(12 * r, 30) * m_N;
    // E is the error of the values in force while `known` holds: an evaluation there would
    // give E again, so it is not made.
    bool known = false;
    for (int it = 0; it < L && !end; ++it) {
      if (!known) E = Evaluate();
      known = true;
      if (within(E) || g_impFitStopRequested) break;
      if ((r == 3 || r == 4) && (it == 0 || it == L / 2)) {
        EstimateFromSpectrum();
        E = Evaluate();
        if (within(E)) break;
      }
      // Stalls: the error no longer moves; each third stall re-seeds the search further out.
      if (E == reference || (it > level && (it - level) % 2 == 0)) {
        // Beyond `level`, every second pass counts as a stall even if E moved: passes 4, 6, 8 for
        // level 2. A pass in between whose E moved sets the count back to 0.
        ++stall;
      } else if (E != reference) {
        reference = E;
        stall = 0;
      }
      if (stall > 0 && stall % 3 == 0) {
        // At most twelve re-seedings, at levels 3 to 14; the next one ends the search.
        if (++level > 14) break;
        const float widthScale = std::pow(0.618f, static_cast<float>(level));
        for (int k = 3; k <= m_N; ++k)
          for (int p = 0; p < 5; ++p) {
            CircuitElement& e = m_el[k];
            if (p >= std::clamp(e.paramCount, 0, 5) || e.freeCount <= 0) continue;
            if (e.fixed[p]) {
              e.value[p] = m_savedValue[k][p];
              step[k][p] = 0;
              continue;
            }
            float& v = e.value[p];
            if (v > e.lower[p] && v < e.upper[p]) {
              v /= level * kGrowth;
            } else {
              // The width shrinks with the level: at level 3 it is about 0.236 of the range, so a
              // value on the upper limit comes down by that much.
              const float width = (e.upper[p] - e.lower[p]) * widthScale;
              if (v >= e.upper[p]) v -= width;
              else v = width;
            }
            step[k][p] = 0.618f * v;
            v -= step[k][p];
          }
        // The re-seeding moved the values, so E has to be renewed before the pass compares trials
        // with it.
        E = Evaluate();
        if (within(E)) break;
      }
      // The coordinate pass.
      const int tries = it % 5 + 1;
      for (int k = 3; k <= m_N && !end; ++k) {
        CircuitElement& e = m_el[k];
        if (e.freeCount <= 0) continue;
        for (int p = 0; p < std::clamp(e.paramCount, 0, 5) && !end; ++p) {
          if (e.fixed[p]) {
            // Putting a fixed value back changes the circuit E was computed for, so E no longer
            // counts as known.
            if (e.value[p] != m_savedValue[k][p]) known = false;
            e.value[p] = m_savedValue[k][p];
            continue;
          }
          float& v = e.value[p];
          float& s = step[k][p];
          const float start = v;
          for (int t = 0; t <= tries; ++t) {
            PumpMessages();
            if (g_impFitStopRequested) {
              end = true;
              break;
            }
            const float before = v;
            v = std::clamp(v + s, std::min(e.lower[p], e.upper[p]), e.upper[p]);
            // A step too small to change the value gives the error of the values in force.
            const float trial = v == before && known ? E : Evaluate();
            if (within(trial)) {
              E = trial;
              end = true;
              break;
            }
            if (trial < E) {
              E = trial;  // the values in force are the trial's
              known = true;
              if (trial < bestCall) {
                bestCall = trial;
                for (int j = 0; j <= m_N; ++j) std::copy(m_el[j].value, m_el[j].value + 5, bestOfCall[j]);
              }
              s *= kGrowth;
              break;
            }
            // A failed trial on the lower limit goes back to `before`, or to `start` if `before`
            // was on the limit too, and the step turns positive to lead away from it. E belongs to
            // `before`, so any other value clears `known`.
            if (e.lower[p] >= v) {
              v = before <= e.lower[p] ? start : before;
              if (v != before) known = false;
              s = std::fabs(s) * 0.618f;
              break;
            }
            if (e.upper[p] <= v) {
              v = before >= e.upper[p] ? start : before;
              if (v != before) known = false;
              s = std::fabs(s) * kReversal;
              break;
            }
            v = before;
            s *= kReversal;
          }
        }
      }
      const bool better = E < m_bestError;
      if (better) m_bestError = E;
      ShowProgress(dc, better);
    }
    ShowProgress(dc, false);
  }
  if (!within(E)) {
    E = bestCall;
    for (int k = 3; k <= m_N; ++k) std::copy(bestOfCall[k], bestOfCall[k] + 5, m_el[k].value);
  }
  for (int k = 3; k <= m_N; ++k) {
    CircuitElement& e = m_el[k];
    for (int p = 0; p < std::clamp(e.paramCount, 0, 5); ++p)
      if (e.fixed[p]) e.value[p] = e.lower[p] = e.upper[p] = m_savedValue[k][p];
  }
  // RunFit calls FitError next, which needs the spectrum of the values just restored.
  ComputeSpectrum();
  m_fitError = 1e20f;
}

// ---- method B: the simplex ----

void CImpSimEngine::ApplyParameterVector(int mode, float* v) {
  int m = 0;
  for (int k = 3; k <= m_N; ++k) {
    CircuitElement& e = m_el[k];
    if (e.freeCount <= 0) continue;
    for (int p = 0; p < std::clamp(e.paramCount, 0, 5) && m < 100; ++p) {
      if (e.fixed[p]) continue;
      float x = v[m++];
      // An outside value is placed within the range, not on its edge: for limits 0 and 1000, 1500
      // becomes 618 and -5 becomes 382.
      if (x > e.upper[p]) x = e.lower[p] + 0.618f * (e.upper[p] - e.lower[p]);
      else if (x < e.lower[p]) x = e.lower[p] + 0.382f * (e.upper[p] - e.lower[p]);
      e.value[p] = x;
    }
  }
  // The estimate may overwrite parameters, so they are read back into v; otherwise the vertex
  // would not be the point that Evaluate then rates.
  if (mode == 1) {
    EstimateFromSpectrum();
    CollectFreeParameters(v);
  }
}

// Sorts from the largest error to the smallest: errors 3, 9, 5 give the order 1, 2, 0, so vertex 1
// is the worst and vertex 0 the best. With no free parameter all three roles fall to vertex 0.
void CImpSimEngine::RankVertices() {
  for (int i = 0; i <= m_M; ++i) m_order[i] = i;
  std::stable_sort(m_order, m_order + m_M + 1, [this](int a, int b) { return m_vertexError[a] > m_vertexError[b]; });
  m_worst = m_order[0];
  m_second = m_order[std::min(1, m_M)];
  m_best = m_order[m_M];
}

void CImpSimEngine::BuildInitialSimplex(int r) {
  static const float T[7] = {0.618f, 2.71727f, 45.618f, 2.71727f, 0.618f, 2.71727f, 0.618f};
  // The scale is 0.618 in cycles 1 and 2, about 2.717 in 3 to 5 and 45.618 in 6 to 8. From cycle 9
  // on, r / 3 further factors of 2.7172 come in, making about 54.5 in cycle 9.
  float s = T[(r / 3) % 7];
  if (r / 3 > 2)
    for (int i = 0; i < r / 3; ++i) s *= 2.7172f;
  const int M = m_M;
  std::copy(m_vertex[0], m_vertex[0] + M, m_bestVector);
  const float root = std::sqrt(static_cast<float>(M + 1));
  for (int k = 1; k <= M; ++k) {
    const float d = static_cast<float>(k * k) * s;
    // Vertex k shifts coordinate k-1 by pk and the others by qk; for M = 3 these are about 0.943 d
    // and 0.236 d. d grows with k squared, so later vertices lie further out.
    const float pk = (root + M - 1) * d / (1.414f * M), qk = (root - 1) * d / (1.414f * M);
    for (int j = 0; j < M; ++j) m_vertex[k][j] = m_vertex[0][j] + (j == k - 1 ? pk : qk);
  }
}

// Reflects a vertex through the centroid of the others, the worst first, then better ranked ones
// until a replacement is found. Needs a fresh ranking from RankVertices. Returns the replaced
// index, 100 on a stop request, or M + 1 if none was replaced; FitBySimplex ignores it.
int CImpSimEngine::SimplexStep(DC* dc, int M) {
  (void)dc;
  const int J = M > 3 ? M - 2 : 1;
  float c[100], x[100], xr[100];
  for (int t = 0; t <= J && t <= M; ++t) {
    const int out = m_order[t];
    for (int j = 0; j < M; ++j) {
      double sum = 0;
      for (int i = 0; i <= M; ++i)
        if (i != out) sum += m_vertex[i][j];
      c[j] = static_cast<float>(sum / M);
    }
    float a = 1.0f, e = 0, er = 0;
    while (true) {
      if (g_impFitStopRequested) return 100;
      // With centroid 10 and vertex 4, the reflection a = 1 gives 16; a second trial gives 7 for a
      // = -0.5, 13 for 0.5 and 22 for 2.
      for (int j = 0; j < M; ++j) x[j] = c[j] + a * (c[j] - m_vertex[out][j]);
      ApplyParameterVector(1, x);
      e = Evaluate();
      if (a == 1.0f) {
        std::copy(x, x + M, xr);
        er = e;
        if (e > m_vertexError[m_worst]) a = -0.5f;
        else if (e > m_vertexError[m_second]) a = 0.5f;
        else if (e < m_vertexError[m_best]) a = 2.0f;
        else break;
        continue;
      }
      if (e > er) {
        std::copy(xr, xr + M, x);
        e = er;
      }
      break;
    }
    if (e < m_vertexError[m_worst]) {
      m_vertexError[out] = e;
      std::copy(x, x + M, m_vertex[out]);
      return out;
    }
    if (t == J) {
      for (int i = 1; i <= M - 1; ++i) {
        const int v = m_order[i];
        if (m_vertexError[v] > e) {
          m_vertexError[v] = e;
          std::copy(x, x + M, m_vertex[v]);
          return v;
        }
      }
      for (int j = 0; j < M; ++j) m_vertex[m_worst][j] = 0.382f * m_vertex[m_worst][j] + 0.618f * m_vertex[M][j];
    }
  }
  return M + 1;
}

// Makes up to 20 passes per free parameter. E and m_bestVector hold the best of this call,
// m_bestError that of the whole fit, so a call may return values worse than an earlier cycle's.
void CImpSimEngine::FitBySimplex(int r, DC* dc) {
  const float tol = m_tolerance;
  auto within = [tol](float e) { return e >= 0 && e <= tol; };
  float E = Evaluate();
  if (within(E)) return;
  for (int k = 3; k <= m_N; ++k) {
    if (ElementConnected(k) && !m_shorted[k]) SetTypeLimits(k);
    else TakeOutElement(k);
  }
  EstimateFromSpectrum();
  E = Evaluate();
  if (within(E)) return;
  if (!g_impFitStopRequested) {
    m_M = CollectFreeParameters(m_vertex[0]);
    const int M = m_M;
    BuildInitialSimplex(r);
    for (int it = 0; it < 20 * M; ++it) {
      ShowProgress(dc, false);
      if (g_impFitStopRequested) break;
      // Vertices are rated afresh on each pass because mode 1 may rewrite them.
      for (int v = 0; v <= M; ++v) {
        ApplyParameterVector(1, m_vertex[v]);
        m_vertexError[v] = Evaluate();
      }
      RankVertices();
      const float best = m_vertexError[m_best];
      if (best < E) {
        E = best;
        std::copy(m_vertex[m_best], m_vertex[m_best] + M, m_bestVector);
      }
      if (best < m_bestError) {
        m_bestError = best;
        // Mode 0 puts the vertex into m_el without new estimates, so ShowProgress records the best
        // values and not those of the last vertex rated.
        ApplyParameterVector(0, m_vertex[m_best]);
        ShowProgress(dc, true);
      }
      if (m_bestError <= tol) break;
      SimplexStep(dc, M);
    }
    ShowProgress(dc, false);
  }
  // m_el may still hold the last trial, so the best vector is put in force first and the spectrum
  // computed for it; RunFit's FitError reads that spectrum.
  ApplyParameterVector(0, m_bestVector);
  ComputeSpectrum();
}
