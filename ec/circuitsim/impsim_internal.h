// Pieces shared by the engine's source files.
#pragma once
#include <complex>
#include <cstring>
#include <cstdint>
#include <memory>

#include "circuitsim/circuit.h"

// The fit's innermost loops are also built for processors with wider vectors and chosen at run
// time; without fused multiply-add (and with -ffp-contract=off) every build gives the same numbers.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#define QEV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QEV_VECTOR_CLONES
#endif

// Four lanes of doubles (one AVX register, two SSE registers) and the matching floats and masks,
// as the compiler's vector extensions. They cross no function boundary by value (their passing
// would depend on the processor's features): the helpers take references.
typedef double V4 __attribute__((vector_size(32)));
typedef float F4 __attribute__((vector_size(16)));
typedef std::int64_t M4 __attribute__((vector_size(32)));
typedef std::int32_t I4 __attribute__((vector_size(16)));
#define QEV_INLINE inline __attribute__((always_inline))
QEV_INLINE void Load(V4& v, const double* p) { std::memcpy(&v, p, sizeof v); }
QEV_INLINE void Load(F4& v, const float* p) { std::memcpy(&v, p, sizeof v); }
QEV_INLINE void Store(double* p, const V4& v) { std::memcpy(p, &v, sizeof v); }
QEV_INLINE void Store(float* p, const F4& v) { std::memcpy(p, &v, sizeof v); }

// The reduction of one topology: the steps found once from the connection lists and
// applied to the element impedances at every frequency.
struct NetworkPlan {
  enum Kind : std::uint8_t { kSeries, kParallel, kDeltaStar };
  struct Op {
    Kind kind;
    std::int8_t a, b, c;  // branch slots (element numbers)
  };
  struct Edge {
    std::int8_t slot, u, v;
  };
  enum Result { kConstant, kBranch, kNodal };

  // Topology the plan was made for: N and every connection list.
  static constexpr int kKeySize = 1 + circuit::kElementSlots * 42;
  std::int32_t key[kKeySize] = {};
  bool valid = false;

  static constexpr int kMaxOps = 160;
  Op ops[kMaxOps] = {};
  int opCount = 0;
  // Per step and operand: read from the work arrays (a branch an earlier step wrote) rather than
  // the element's impedances; row opCount, operand 0: the result's branch.
  bool fromWork[kMaxOps + 1][3] = {};
  Result result = kConstant;
  double constant = 0;  // kConstant: 0 (terminals joined) or the open sentinel
  int resultSlot = 0;
  // kNodal: what the rules left, solved by nodal analysis.
  Edge edges[circuit::kElementSlots] = {};
  int edgeCount = 0, nodeCount = 0, source = 0, ground = 0;
  std::int32_t shorted[circuit::kElementSlots] = {};
};

inline std::unique_ptr<NetworkPlan> NewPlan() { return std::make_unique<NetworkPlan>(); }

// Impedances of the branches a reduction has changed, at a block of frequencies.
struct NetBlock {
  static constexpr int kSize = 64;
  double re[circuit::kElementSlots][kSize];
  double im[circuit::kElementSlots][kSize];
};
// Each element's impedances at the same frequencies.
struct NetInputs {
  const double* re[circuit::kElementSlots];
  const double* im[circuit::kElementSlots];
};

// Applies the plan to a block of m frequencies; the network impedances go to out (as
// floats, when given) and the last one to last.
void EvaluatePlanBlock(const NetworkPlan& plan, int lastElement, const NetInputs& in, NetBlock& work, int m,
                       float* outRe, float* outIm, double* lastRe, double* lastIm);

// All n frequencies of a plan that ends in one branch, fused chunk by chunk, and the fit's error
// measured on the way: the network impedances go to simRe and simIm as floats, parts below
// 1e-20 in size as 0, and the result is the sum of ((simulated - measured)^2 weighted by
// invMod2) over the frequencies, added in four running sums by frequency number mod 4 (as the
// fit's error adds them). The impedance at the last frequency goes to lastRe, lastIm. Every
// array is read and written up to n rounded up to 4; after the n points, invMod2 must be 0 (those
// points then add nothing).
double EvaluatePlanWithError(const NetworkPlan& plan, const NetInputs& in, int n, const double* measRe,
                             const double* measIm, const double* invMod2, float* simRe, float* simIm, double* lastRe,
                             double* lastIm);
// The same without the error (the parts kept as they are).
void EvaluatePlanSpectrum(const NetworkPlan& plan, const NetInputs& in, int n, float* simRe, float* simIm,
                          double* lastRe, double* lastIm);

// out[i] = exp(a x[i]) for i < n, four at a time (out is written up to n rounded up to 4, x read
// as far). Within 1 unit in the last place of the library's exp.
void ExpOfProducts(double a, const double* x, double* out, int n);

// Solves the nodal equations of a network; the impedance seen between source and ground,
// or false when the system is singular.
bool SolveNodal(const NetworkPlan& plan, const std::complex<double>* z, std::complex<double>& out);
