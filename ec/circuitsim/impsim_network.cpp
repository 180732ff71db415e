// CImpSimEngine: reduction of the drawn network to the impedance between its two terminals.
//
// The connection lists say which terminals share a node (wires join transitively). From
// them the reduction steps are found once per topology: elements that carry no current go
// (an unconnected end, or both ends on one node: shorted), then series and parallel pairs
// merge and triangles become stars until one branch joins the two terminals. Whatever the
// rules leave is solved by nodal analysis. The steps are then applied to the element
// impedances at every frequency, in double precision.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "circuitsim/impsim.h"
#include "circuitsim/impsim_internal.h"

using namespace circuit;
using Complex = std::complex<double>;

namespace {

constexpr int kTerminalIds = 2 * kElementSlots;
constexpr int kMaxNodes = 128;
constexpr int kMaxDeltaStar = 40;

int TerminalId(int ref) { return ref > 0 ? 2 * ref + 1 : -2 * ref; }

struct UnionFind {
  int parent[kTerminalIds];
  UnionFind() {
    for (int i = 0; i < kTerminalIds; ++i) parent[i] = i;
  }
  int Find(int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void Join(int a, int b) { parent[Find(a)] = Find(b); }
};

}  // namespace

namespace {
// Complex values of the reduction as plain pairs: the library's complex products guard
// against infinities at a cost that shows in a fit.
struct Z {
  double re, im;
};

void Parallel(Z& zi, Z& zm) {
  const double a = zi.re, b = zi.im, c = zm.re, d = zm.im;
  const double open = kOpen;
  if ((a == 0 && b == 0) || (c == 0 && d == 0)) {
    zi = {0, 0};
  } else if (c >= open && d >= open) {
    return;  // the other branch is open: nothing changes
  } else if (a >= open && b >= open) {
    zi = {c < open ? c : a, d < open ? d : b};
  } else {
    const double s = (a + c) * (a + c) + (b + d) * (b + d);
    const double pr = a * c - b * d, pi = a * d + b * c;  // zi zm
    const double qr = pr * (a + c) + pi * (b + d), qi = pi * (a + c) - pr * (b + d);  // times conj(zi + zm)
    if (s > 0) zi = {qr / s, qi / s};
    else zi = {open, qi > 0 ? open : qi < 0 ? -open : 0.0};
  }
  zm = {open, open};
}

Z Mul(Z x, Z y) { return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re}; }
Z Div(Z x, Z y) {
  const double m = y.re * y.re + y.im * y.im;
  return {(x.re * y.re + x.im * y.im) / m, (x.im * y.re - x.re * y.im) / m};
}
}  // namespace

void CImpSimEngine::CombineParallel(Complex& zi, Complex& zm) {
  Z a{zi.real(), zi.imag()}, b{zm.real(), zm.imag()};
  Parallel(a, b);
  zi = {a.re, a.im};
  zm = {b.re, b.im};
}

namespace {
// Where each step reads its branches: an element's impedances, or the work arrays once a step has
// written that branch (the row after the last step: the result's branch).
void NoteStepSources(NetworkPlan& P) {
  bool written[kElementSlots] = {};
  for (int o = 0; o < P.opCount; ++o) {
    const NetworkPlan::Op& op = P.ops[o];
    P.fromWork[o][0] = written[op.a], P.fromWork[o][1] = written[op.b], P.fromWork[o][2] = written[op.c];
    written[op.a] = true;
    if (op.kind == NetworkPlan::kDeltaStar) written[op.b] = written[op.c] = true;
  }
  P.fromWork[P.opCount][0] = P.result == NetworkPlan::kBranch && written[P.resultSlot];
}
}  // namespace

void CImpSimEngine::EnsurePlan() {
  NetworkPlan& P = *m_plan;
  // The key: N and every connection list (count and entries), compared in place first.
  auto listAt = [](NetworkPlan& plan, int k, int side) { return plan.key + 1 + (k * 2 + side) * 21; };
  bool same = P.valid && P.key[0] == m_N;
  for (int k = 1; k <= m_N && same; ++k)
    for (int side = 0; side < 2 && same; ++side) {
      const int ref = side ? k : -k;
      const std::int32_t* at = listAt(P, k, side);
      const int n = ListCount(ref);
      same = at[0] == n && std::equal(List(ref) + 1, List(ref) + 1 + n, at + 1);
    }
  if (same) return;
  std::fill(std::begin(P.key), std::end(P.key), 0);
  P.key[0] = m_N;
  for (int k = 1; k <= m_N; ++k)
    for (int side = 0; side < 2; ++side) {
      const int ref = side ? k : -k;
      std::int32_t* at = listAt(P, k, side);
      const int n = ListCount(ref);
      at[0] = n;
      std::copy(List(ref) + 1, List(ref) + 1 + n, at + 1);
    }
  struct NoteSources {
    NetworkPlan& P;
    ~NoteSources() { NoteStepSources(P); }
  } note{P};
  P.valid = true;
  P.opCount = 0;
  P.edgeCount = 0;
  std::fill(std::begin(P.shorted), std::end(P.shorted), 0);

  auto exists = [this](int r) { return r != 0 && ElementOf(r) <= m_N && r != -1 && r != 2; };
  UnionFind uf;
  bool connected[kTerminalIds] = {};
  for (int k = 1; k <= m_N; ++k)
    for (int ref : {-k, k}) {
      if (!exists(ref)) continue;
      const int n = ListCount(ref);
      const std::int32_t* list = List(ref);
      for (int j = 1; j <= n; ++j) {
        const int r = list[j];
        // A reference to a terminal that lists nothing is not a wire.
        if (!exists(r) || r == ref || ListCount(r) == 0) continue;
        uf.Join(TerminalId(ref), TerminalId(r));
        connected[TerminalId(ref)] = connected[TerminalId(r)] = true;
      }
    }
  for (int k = 3; k <= m_N; ++k)
    P.shorted[k] = connected[TerminalId(-k)] && connected[TerminalId(k)] &&
                   uf.Find(TerminalId(-k)) == uf.Find(TerminalId(k));

  const int tS = TerminalId(1), tT = TerminalId(-2);
  if (!connected[tS] || !connected[tT]) {
    P.result = NetworkPlan::kConstant;
    P.constant = kOpenNetwork;
    return;
  }
  if (uf.Find(tS) == uf.Find(tT)) {
    P.result = NetworkPlan::kConstant;
    P.constant = 0.0;
    return;
  }

  // Nodes and the branches that can carry current.
  int nodeOf[kTerminalIds];
  std::fill(std::begin(nodeOf), std::end(nodeOf), -1);
  int nodes = 0;
  auto node = [&](int ref) {
    int& n = nodeOf[uf.Find(TerminalId(ref))];
    if (n < 0) n = nodes++;
    return n;
  };
  struct Branch {
    int slot, u, v;
    bool alive;
  } br[kElementSlots];
  int nb = 0;
  const int S = node(1), T = node(-2);
  for (int k = 3; k <= m_N; ++k) {
    if (!connected[TerminalId(-k)] || !connected[TerminalId(k)] || P.shorted[k]) continue;
    br[nb++] = {k, node(-k), node(k), true};
  }

  auto addOp = [&P](NetworkPlan::Kind kind, int a, int b, int c) {
    if (P.opCount < static_cast<int>(std::size(P.ops)))
      P.ops[P.opCount++] = {kind, static_cast<std::int8_t>(a), static_cast<std::int8_t>(b), static_cast<std::int8_t>(c)};
  };
  auto other = [](const Branch& b, int x) { return b.u == x ? b.v : b.u; };
  int deltas = 0;
  for (bool changed = true; changed;) {
    changed = false;
    int deg[kMaxNodes] = {};
    for (int i = 0; i < nb; ++i)
      if (br[i].alive) ++deg[br[i].u], ++deg[br[i].v];
    // A branch with an end that leads nowhere carries no current.
    for (int i = 0; i < nb && !changed; ++i) {
      Branch& b = br[i];
      if (!b.alive) continue;
      if ((b.u != S && b.u != T && deg[b.u] == 1) || (b.v != S && b.v != T && deg[b.v] == 1)) {
        b.alive = false;
        changed = true;
      }
    }
    // Parallel pairs.
    for (int i = 0; i < nb && !changed; ++i)
      for (int j = i + 1; j < nb && !changed; ++j) {
        Branch &a = br[i], &b = br[j];
        if (!a.alive || !b.alive) continue;
        if ((a.u == b.u && a.v == b.v) || (a.u == b.v && a.v == b.u)) {
          addOp(NetworkPlan::kParallel, a.slot, b.slot, 0);
          b.alive = false;
          changed = true;
        }
      }
    // Series pairs through a node that nothing else touches.
    for (int x = 0; x < nodes && !changed; ++x) {
      if (x == S || x == T || deg[x] != 2) continue;
      int first = -1, second = -1;
      for (int i = 0; i < nb; ++i)
        if (br[i].alive && (br[i].u == x || br[i].v == x)) (first < 0 ? first : second) = i;
      if (first < 0 || second < 0) continue;
      Branch &a = br[first], &b = br[second];
      const int far = other(b, x);
      (a.u == x ? a.u : a.v) = far;
      addOp(NetworkPlan::kSeries, a.slot, b.slot, 0);
      b.alive = false;
      changed = true;
    }
    // A triangle becomes a star around a new node.
    for (int i = 0; i < nb && !changed && deltas < kMaxDeltaStar && nodes < kMaxNodes; ++i) {
      if (!br[i].alive) continue;
      for (int flip = 0; flip < 2 && !changed; ++flip) {
        const int a = flip ? br[i].v : br[i].u, b = flip ? br[i].u : br[i].v;
        for (int k = 0; k < nb && !changed; ++k) {
          if (k == i || !br[k].alive || (br[k].u != b && br[k].v != b)) continue;
          const int c = other(br[k], b);
          if (c == a) continue;
          for (int m = 0; m < nb && !changed; ++m) {
            if (m == i || m == k || !br[m].alive) continue;
            if (!((br[m].u == c && br[m].v == a) || (br[m].u == a && br[m].v == c))) continue;
            const int x = nodes++;
            addOp(NetworkPlan::kDeltaStar, br[i].slot, br[k].slot, br[m].slot);
            br[i].u = a, br[i].v = x;
            br[k].u = b, br[k].v = x;
            br[m].u = c, br[m].v = x;
            ++deltas;
            changed = true;
          }
        }
      }
    }
  }

  int alive = 0, last = -1;
  for (int i = 0; i < nb; ++i)
    if (br[i].alive) ++alive, last = i;
  if (alive == 0) {
    P.result = NetworkPlan::kConstant;
    P.constant = kOpenNetwork;
  } else if (alive == 1 && ((br[last].u == S && br[last].v == T) || (br[last].u == T && br[last].v == S))) {
    P.result = NetworkPlan::kBranch;
    P.resultSlot = br[last].slot;
  } else {
    // Compact the nodes that are left, the ground last.
    int map[kMaxNodes];
    std::fill(std::begin(map), std::end(map), -1);
    int n = 0;
    for (int i = 0; i < nb; ++i)
      if (br[i].alive)
        for (int x : {br[i].u, br[i].v})
          if (x != T && map[x] < 0) map[x] = n++;
    map[T] = n++;
    P.result = NetworkPlan::kNodal;
    P.nodeCount = n;
    P.ground = map[T];
    P.source = map[S] < 0 ? P.ground : map[S];
    for (int i = 0; i < nb; ++i)
      if (br[i].alive)
        P.edges[P.edgeCount++] = {static_cast<std::int8_t>(br[i].slot), static_cast<std::int8_t>(map[br[i].u]),
                                  static_cast<std::int8_t>(map[br[i].v])};
  }
}

bool SolveNodal(const NetworkPlan& P, const Complex* z, Complex& out) {
  const int n = P.nodeCount - 1;  // unknown node potentials (the ground is the last node)
  if (n <= 0 || P.source == P.ground) return false;
  Complex a[kElementSlots * 2][kElementSlots * 2 + 1] = {};
  if (n > kElementSlots * 2) return false;
  for (int e = 0; e < P.edgeCount; ++e) {
    const Complex zb = z[P.edges[e].slot];
    const Complex y = zb == 0.0 ? Complex(1e20, 0) : 1.0 / zb;
    const int u = P.edges[e].u, v = P.edges[e].v;
    if (u < n) a[u][u] += y;
    if (v < n) a[v][v] += y;
    if (u < n && v < n) a[u][v] -= y, a[v][u] -= y;
  }
  a[P.source][n] = 1.0;  // one ampere into the source node
  double scale = 0;
  for (int i = 0; i < n; ++i) scale = std::max(scale, std::abs(a[i][i]));
  if (!(scale > 0) || !std::isfinite(scale)) return false;
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
    if (!(std::abs(a[p][c]) > scale * 1e-15)) return false;
    if (p != c)
      for (int k = c; k <= n; ++k) std::swap(a[p][k], a[c][k]);
    for (int r = c + 1; r < n; ++r) {
      const Complex f = a[r][c] / a[c][c];
      if (f == 0.0) continue;
      for (int k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
    }
  }
  Complex x[kElementSlots * 2];
  for (int r = n - 1; r >= 0; --r) {
    Complex s = a[r][n];
    for (int k = r + 1; k < n; ++k) s -= a[r][k] * x[k];
    x[r] = s / a[r][r];
  }
  out = x[P.source];
  return std::isfinite(out.real()) && std::isfinite(out.imag());
}

namespace {
// The parallel formula over a block into w; false when some point gave no finite result (w is then
// left unfinished). The inputs may be w itself.
QEV_VECTOR_CLONES bool ParallelBlock(const double* ar, const double* ai, const double* br, const double* bi, double* wr,
                                     double* wi, int m) {
  double tr[NetBlock::kSize], ti[NetBlock::kSize];
  for (int i = 0; i < m; ++i) {
    const double a = ar[i], bb = ai[i], c = br[i], d = bi[i];
    const double sr = a + c, si = bb + d;
    const double sum = sr * sr + si * si;
    const double pr = a * c - bb * d, pi = a * d + bb * c;
    const double inv = 1.0 / sum;
    tr[i] = (pr * sr + pi * si) * inv;
    ti[i] = (pi * sr - pr * si) * inv;
  }
  // An infinite or NaN part has all exponent bits set.
  constexpr std::uint64_t kExponent = 0x7ff0000000000000ull;
  std::uint64_t bad = 0;
  for (int i = 0; i < m; ++i) {
    std::uint64_t x, y;
    std::memcpy(&x, &tr[i], sizeof x);
    std::memcpy(&y, &ti[i], sizeof y);
    bad |= static_cast<std::uint64_t>((x & kExponent) == kExponent) | static_cast<std::uint64_t>((y & kExponent) == kExponent);
  }
  if (bad) return false;
  for (int i = 0; i < m; ++i) wr[i] = tr[i], wi[i] = ti[i];
  return true;
}

QEV_VECTOR_CLONES void SeriesBlock(const double* ar, const double* ai, const double* br, const double* bi, double* wr,
                                   double* wi, int m) {
  for (int i = 0; i < m; ++i) wr[i] = ar[i] + br[i], wi[i] = ai[i] + bi[i];
}
}  // namespace

void EvaluatePlanBlock(const NetworkPlan& P, int lastElement, const NetInputs& in, NetBlock& work, int m,
                       float* outRe, float* outIm, double* lastRe, double* lastIm) {
  if (m <= 0) return;
  if (P.result == NetworkPlan::kConstant) {
    if (outRe)
      for (int i = 0; i < m; ++i) outRe[i] = outIm[i] = static_cast<float>(P.constant);
    *lastRe = *lastIm = P.constant;
    return;
  }
  // A branch is read from its element's impedances until a step writes it into the work block.
  bool touched[kElementSlots] = {};
  auto re = [&](int k) -> const double* { return touched[k] ? work.re[k] : in.re[k]; };
  auto im = [&](int k) -> const double* { return touched[k] ? work.im[k] : in.im[k]; };
  for (int o = 0; o < P.opCount; ++o) {
    const NetworkPlan::Op& op = P.ops[o];
    const double *ar = re(op.a), *ai = im(op.a), *br = re(op.b), *bi = im(op.b);
    double *wr = work.re[op.a], *wi = work.im[op.a];
    switch (op.kind) {
      case NetworkPlan::kSeries:
        SeriesBlock(ar, ai, br, bi, wr, wi, m);
        break;
      case NetworkPlan::kParallel:
        // One formula for the block (it gives the careful rules' results for zero and open
        // branches to rounding); points where it breaks down (branches that cancel) are
        // done again by the rules.
        if (!ParallelBlock(ar, ai, br, bi, wr, wi, m))
          for (int i = 0; i < m; ++i) {
            Z x{ar[i], ai[i]}, y{br[i], bi[i]};
            Parallel(x, y);
            wr[i] = x.re, wi[i] = x.im;
          }
        break;
      case NetworkPlan::kDeltaStar: {
        const double *cr = re(op.c), *ci = im(op.c);
        for (int i = 0; i < m; ++i) {
          const Z zi{ar[i], ai[i]}, zk{br[i], bi[i]}, zm{cr[i], ci[i]};
          const Z s{zi.re + zk.re + zm.re, zi.im + zk.im + zm.im};
          Z ni, nk, nm;
          if (s.re == 0 && s.im == 0) {
            // A triangle whose impedances cancel: its star is left open.
            ni = nk = nm = Z{kOpen, kOpen};
          } else {
            ni = Div(Mul(zi, zm), s);
            nk = Div(Mul(zk, zi), s);
            nm = Div(Mul(zm, zk), s);
          }
          wr[i] = ni.re, wi[i] = ni.im;
          work.re[op.b][i] = nk.re, work.im[op.b][i] = nk.im;
          work.re[op.c][i] = nm.re, work.im[op.c][i] = nm.im;
        }
        touched[op.b] = touched[op.c] = true;
        break;
      }
    }
    touched[op.a] = true;
  }
  if (P.result == NetworkPlan::kBranch) {
    const double *rr = re(P.resultSlot), *ri = im(P.resultSlot);
    if (outRe)
      for (int i = 0; i < m; ++i) outRe[i] = static_cast<float>(rr[i]), outIm[i] = static_cast<float>(ri[i]);
    *lastRe = rr[m - 1], *lastIm = ri[m - 1];
    return;
  }
  for (int i = 0; i < m; ++i) {
    Complex zc[kElementSlots], z;
    for (int k = 3; k <= lastElement; ++k) zc[k] = {re(k)[i], im(k)[i]};
    if (!SolveNodal(P, zc, z)) z = Complex(kOpenNetwork, kOpenNetwork);
    if (outRe) outRe[i] = static_cast<float>(z.real()), outIm[i] = static_cast<float>(z.imag());
    if (i == m - 1) *lastRe = z.real(), *lastIm = z.imag();
  }
}

namespace {
// The fused evaluation of a plan that ends in one branch: a chunk of frequencies at a time, every
// step of the plan, the network impedances as floats and the fit's error, the chunk's values
// staying in the first-level cache; four frequencies per vector operation. Every operation is
// the one of the step-by-step path, in the same order, so the results are the same to the bit.
constexpr int kChunk = CImpSimEngine::kChunk;

struct ChunkWork {
  alignas(32) double re[kElementSlots][kChunk];
  alignas(32) double im[kElementSlots][kChunk];
};

// Elementwise, so the output may be one of the inputs.
QEV_INLINE void SeriesChunk(const double* ar, const double* ai, const double* br, const double* bi, double* wr,
                            double* wi, int m) {
  for (int v = 0; v < m; v += 4) {
    V4 a, b, c, d;
    Load(a, ar + v), Load(b, ai + v), Load(c, br + v), Load(d, bi + v);
    const V4 re = a + c, im = b + d;
    Store(wr + v, re), Store(wi + v, im);
  }
}

// The parallel formula. A point where it gives no finite result (branches that cancel) is done
// again by the rules: at once when kCareful, otherwise the results are only added up in check
// (an infinite or NaN result makes it so; the caller then evaluates again with kCareful). Each
// vector's inputs are read before its results are written, so the output may be one of the inputs.
template <bool kCareful>
QEV_INLINE void ParallelChunk(const double* ar, const double* ai, const double* br, const double* bi, double* wr,
                              double* wi, int m, V4& check) {
  for (int v = 0; v < m; v += 4) {
    V4 a, bb, c, d;
    Load(a, ar + v), Load(bb, ai + v), Load(c, br + v), Load(d, bi + v);
    const V4 sr = a + c, si = bb + d;
    const V4 sum = sr * sr + si * si;
    const V4 pr = a * c - bb * d, pi = a * d + bb * c;
    const V4 inv = 1.0 / sum;
    V4 tr = (pr * sr + pi * si) * inv;
    V4 ti = (pi * sr - pr * si) * inv;
    if (!kCareful) {
      check += tr + ti;
      Store(wr + v, tr), Store(wi + v, ti);
      continue;
    }
    // x - x is 0 for a finite x, NaN for an infinite or NaN one.
    const M4 bad = ((tr - tr) != 0) | ((ti - ti) != 0);
    if (__builtin_expect(bad[0] | bad[1] | bad[2] | bad[3], 0)) {
      for (int j = 0; j < 4; ++j)
        if (bad[j]) {
          Z x{a[j], bb[j]}, y{c[j], d[j]};
          Parallel(x, y);
          tr[j] = x.re, ti[j] = x.im;
        }
    }
    Store(wr + v, tr), Store(wi + v, ti);
  }
}

void DeltaStarChunk(const double* ar, const double* ai, const double* br, const double* bi, const double* cr,
                    const double* ci, ChunkWork& w, int a, int b, int c, int m) {
  double t[6][kChunk];
  for (int i = 0; i < m; ++i) {
    const Z zi{ar[i], ai[i]}, zk{br[i], bi[i]}, zm{cr[i], ci[i]};
    const Z s{zi.re + zk.re + zm.re, zi.im + zk.im + zm.im};
    Z ni, nk, nm;
    if (s.re == 0 && s.im == 0) {
      ni = nk = nm = Z{kOpen, kOpen};  // a triangle whose impedances cancel: its star is left open
    } else {
      ni = Div(Mul(zi, zm), s);
      nk = Div(Mul(zk, zi), s);
      nm = Div(Mul(zm, zk), s);
    }
    t[0][i] = ni.re, t[1][i] = ni.im, t[2][i] = nk.re, t[3][i] = nk.im, t[4][i] = nm.re, t[5][i] = nm.im;
  }
  for (int i = 0; i < m; ++i) {
    w.re[a][i] = t[0][i], w.im[a][i] = t[1][i];
    w.re[b][i] = t[2][i], w.im[b][i] = t[3][i];
    w.re[c][i] = t[4][i], w.im[c][i] = t[5][i];
  }
}

// One chunk: the plan's steps on the element impedances at offset i0 of in, the result as floats
// into simRe/simIm (parts below 1e-20 in size as 0 when the error is wanted) and, when wanted,
// each point's weighted squared difference added to the running sum of its number mod 4 (the
// lanes of acc). The points after the last weigh 0 (invMod2), so they add 0 or a NaN, which is
// not added.
template <bool kError, bool kCareful>
QEV_INLINE void PlanChunk(const NetworkPlan& P, const NetInputs& in, int i0, int n,
                          ChunkWork& w, const double* measRe, const double* measIm, const double* invMod2, float* simRe,
                          float* simIm, V4& acc, V4& check, double* lastRe, double* lastIm) {
  // The points of the chunk, up to the next multiple of 4.
  const int m = std::min(kChunk, (n - i0 + 3) & ~3);
  auto re = [&](int o, int j, int k) -> const double* { return P.fromWork[o][j] ? w.re[k] : in.re[k] + i0; };
  auto im = [&](int o, int j, int k) -> const double* { return P.fromWork[o][j] ? w.im[k] : in.im[k] + i0; };
  for (int o = 0; o < P.opCount; ++o) {
    const NetworkPlan::Op& op = P.ops[o];
    const double *ar = re(o, 0, op.a), *ai = im(o, 0, op.a), *br = re(o, 1, op.b), *bi = im(o, 1, op.b);
    switch (op.kind) {
      case NetworkPlan::kSeries:
        SeriesChunk(ar, ai, br, bi, w.re[op.a], w.im[op.a], m);
        break;
      case NetworkPlan::kParallel:
        ParallelChunk<kCareful>(ar, ai, br, bi, w.re[op.a], w.im[op.a], m, check);
        break;
      case NetworkPlan::kDeltaStar:
        DeltaStarChunk(ar, ai, br, bi, re(o, 2, op.c), im(o, 2, op.c), w, op.a, op.b, op.c, m);
        break;
    }
  }
  const double* rr = re(P.opCount, 0, P.resultSlot);
  const double* ri = im(P.opCount, 0, P.resultSlot);
  if (i0 + kChunk >= n) *lastRe = rr[n - 1 - i0], *lastIm = ri[n - 1 - i0];
  const I4 magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
  for (int v = 0; v < m; v += 4) {
    V4 zr, zi;
    Load(zr, rr + v), Load(zi, ri + v);
    F4 fr = __builtin_convertvector(zr, F4), fi = __builtin_convertvector(zi, F4);
    if (kError) {
      const F4 zero = {};
      fr = reinterpret_cast<F4>(reinterpret_cast<I4>(fr) & magnitude) < 1e-20f ? zero : fr;
      fi = reinterpret_cast<F4>(reinterpret_cast<I4>(fi) & magnitude) < 1e-20f ? zero : fi;
    }
    Store(simRe + i0 + v, fr), Store(simIm + i0 + v, fi);
    if (!kError) continue;
    V4 mr, mi, inv;
    Load(mr, measRe + i0 + v), Load(mi, measIm + i0 + v), Load(inv, invMod2 + i0 + v);
    const V4 dr = __builtin_convertvector(fr, V4) - mr, di = __builtin_convertvector(fi, V4) - mi;
    const V4 e = (dr * dr + di * di) * inv;
    const V4 zero = {};
    acc += e > 0 ? e : zero;
  }
}

template <bool kError>
QEV_INLINE double EvaluateFused(const NetworkPlan& P, const NetInputs& in, int n, const double* measRe,
                                const double* measIm, const double* invMod2, float* simRe, float* simIm, double* lastRe,
                                double* lastIm) {
  ChunkWork w;
  V4 acc = {};
  V4 check = {};
  for (int i0 = 0; i0 < n; i0 += kChunk)
    PlanChunk<kError, false>(P, in, i0, n, w, measRe, measIm, invMod2, simRe, simIm, acc, check, lastRe, lastIm);
  // The sum of every parallel result is finite unless one was not (or, harmlessly, it overflowed).
  const M4 bad = (check - check) != 0;
  if (__builtin_expect(bad[0] | bad[1] | bad[2] | bad[3], 0)) {
    // Some parallel pair gave no finite result somewhere: all again, with the rules there.
    acc = V4{};
    for (int i0 = 0; i0 < n; i0 += kChunk)
      PlanChunk<kError, true>(P, in, i0, n, w, measRe, measIm, invMod2, simRe, simIm, acc, check, lastRe, lastIm);
  }
  return (acc[0] + acc[1]) + (acc[2] + acc[3]);
}
}  // namespace

QEV_VECTOR_CLONES double EvaluatePlanWithError(const NetworkPlan& P, const NetInputs& in, int n, const double* measRe,
                                               const double* measIm, const double* invMod2, float* simRe, float* simIm,
                                               double* lastRe, double* lastIm) {
  return EvaluateFused<true>(P, in, n, measRe, measIm, invMod2, simRe, simIm, lastRe, lastIm);
}

QEV_VECTOR_CLONES void EvaluatePlanSpectrum(const NetworkPlan& P, const NetInputs& in, int n, float* simRe,
                                            float* simIm, double* lastRe, double* lastIm) {
  EvaluateFused<false>(P, in, n, nullptr, nullptr, nullptr, simRe, simIm, lastRe, lastIm);
}

void CImpSimEngine::EvaluatePlan() {
  double zr[kElementSlots] = {}, zi[kElementSlots] = {};
  NetInputs in{};
  for (int k = 0; k < kElementSlots; ++k) {
    if (k >= 3 && k <= m_N) zr[k] = m_z[k].real(), zi[k] = m_z[k].imag();
    in.re[k] = &zr[k];
    in.im[k] = &zi[k];
  }
  NetBlock work;
  EvaluatePlanBlock(*m_plan, m_N, in, work, 1, nullptr, nullptr, &m_netRe, &m_netIm);
}

void CImpSimEngine::ReduceNetwork() {
  EnsurePlan();
  EvaluatePlan();
}

void CImpSimEngine::MarkShortedElements() {
  EnsurePlan();
  for (int k = 0; k < kElementSlots; ++k) m_shorted[k] = k >= 3 && k <= m_N ? m_plan->shorted[k] : 0;
}
