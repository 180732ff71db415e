// Dense operations on 10 x 10 blocks: inversion (with the diagonal shortcut), Gauss-Jordan
// elimination with full pivoting, block and block-vector products.
#include "cvsim/blockops.h"

#include <cmath>
#include <utility>

namespace blockops {

// Inverts and multiplies small dense blocks with indices from 1, so n is at most 9 and row and
// column 0 stay unused. InvertBlock takes reciprocals of a diagonal block; otherwise it copies the
// source and hands the copy to GaussJordan, which works in place by choosing the largest remaining
// pivot, clearing its column and finally undoing the column order.
void GaussJordan(int n, double* a) {
  int used[10] = {}, prow[10] = {}, pcol[10] = {};
  auto at = [a](int r, int c) -> double& { return a[r * 10 + c]; };
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    int ir = 1, ic = 1;
    for (int j = 1; j <= n; ++j) {
      if (used[j] == 1) continue;
      // With >= a block of zeros still yields an unused row and column, so the round has a pivot.
      for (int k = 1; k <= n; ++k)
        if (used[k] == 0 && std::fabs(at(j, k)) >= big) big = std::fabs(at(j, k)), ir = j, ic = k;
    }
    ++used[ic];
    if (ir != ic)
      for (int m = 1; m <= n; ++m) std::swap(at(ir, m), at(ic, m));
    prow[i] = ir, pcol[i] = ic;
    if (at(ic, ic) == 0.0) at(ic, ic) = 1e-40;  // a singular block is not reported
    const double q = 1.0 / at(ic, ic);
    // Writing 1 before the scaling leaves the pivot's reciprocal here, so the inverse grows in
    // place of the source.
    at(ic, ic) = 1.0;
    for (int m = 1; m <= n; ++m) at(ic, m) *= q;
    for (int l = 1; l <= n; ++l) {
      if (l == ic) continue;
      const double d = at(l, ic);
      if (d == 0.0) continue;
      at(l, ic) = 0.0;
      for (int m = 1; m <= n; ++m) at(l, m) -= at(ic, m) * d;
    }
  }
  // Row swaps on the source become column swaps on the inverse, undone in reverse order.
  for (int l = n; l >= 1; --l)
    if (prow[l] != pcol[l])
      for (int k = 1; k <= n; ++k) std::swap(at(k, prow[l]), at(k, pcol[l]));
}

bool InvertBlock(int n, const double* s, double* r) {
  bool diagonal = true;
  for (int i = 1; i <= n && diagonal; ++i)
    for (int j = 1; j <= n; ++j)
      if (i != j && s[i * 10 + j] != 0.0) {
        diagonal = false;
        break;
      }
  if (diagonal) {
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) r[i * 10 + j] = 0.0;
      r[i * 10 + i] = 1.0 / s[i * 10 + i];
    }
    return true;
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) r[i * 10 + j] = s[i * 10 + j];
  GaussJordan(n, r);
  return false;
}

// The result must not overlap a or b: elements are stored while later sums still read both.
void MultiplyBlocks(int n, const double* a, const double* b, double* result) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) sum += a[i * 10 + k] * b[k * 10 + j];
      result[i * 10 + j] = sum;
    }
}

void MultiplyBlockVector(int n, const double* a, const double* x, double* result) {
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) sum += a[i * 10 + k] * x[k];
    result[i] = sum;
  }
}

}  // namespace blockops
