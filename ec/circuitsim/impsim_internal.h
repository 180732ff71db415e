// Pieces shared by the engine's source files.
#pragma once
#include <complex>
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

  Op ops[160] = {};
  int opCount = 0;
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

// The same for all n frequencies of a plan that ends in one branch, and the fit's error measured on
// the way: the network impedances go to simRe and simIm as floats, parts below 1e-20 in size as
// 0, and the result is the sum of ((simulated - measured)^2 weighted by invMod2) over the
// frequencies, added in four running sums by frequency number mod 4 (as the fit's error adds them).
double EvaluatePlanWithError(const NetworkPlan& plan, int lastElement, const NetInputs& in, int n, const float* measRe,
                             const float* measIm, const double* invMod2, float* simRe, float* simIm, double* lastRe,
                             double* lastIm);

// Solves the nodal equations of a network; the impedance seen between source and ground,
// or false when the system is singular.
bool SolveNodal(const NetworkPlan& plan, const std::complex<double>* z, std::complex<double>& out);
