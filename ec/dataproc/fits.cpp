// CDataProc: straight-line regression and polynomial fits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "dataproc/dataproc.h"

// Fits straight lines and polynomials. The line fit works on m_x and m_y and leaves only the
// slope, intercept and correlation. The polynomial fits take their points from m_workA (x) and
// m_workB (y), which must be filled beforehand, leave monomial coefficients in m_coefficients, and
// finish by evaluating the curve at m_x into m_workC. The exact fit solves one small linear system
// per subset of points, keeps the best candidate, and falls back to least squares when none
// qualifies.
void CDataProc::LinearRegression(std::int32_t start, std::int32_t end) {
  m_slope = m_intercept = m_correlation = 0.0f;
  if (!RangeOk(start, end, 3)) return;
  const double n = end - start;
  double mx = 0.0, my = 0.0;
  for (std::int32_t i = start; i < end; ++i) {
    mx += m_x[i];
    my += m_y[i];
  }
  mx /= n;
  my /= n;
  double sxx = 0.0, syy = 0.0, sxy = 0.0;
  for (std::int32_t i = start; i < end; ++i) {
    // Sums are taken about the means, so a large offset in x or y does not swamp the small
    // differences that determine the slope.
    const double dx = m_x[i] - mx, dy = m_y[i] - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  m_slope = static_cast<float>(sxy / sxx);
  m_intercept = static_cast<float>(my - m_slope * mx);
  const double root = std::sqrt(sxx * syy);
  // A constant x or y makes the root zero; the correlation is then reported as 0 instead of
  // dividing by it.
  m_correlation = root == 0.0 ? 0.0f : static_cast<float>(sxy / root);
}

// Uses m_order, not the order passed to PolyFit. c is indexed from the constant term upward and
// must hold m_order + 1 entries after clamping.
void CDataProc::EvaluatePoly(const double* c) {
  if (m_capacity == 0) return;
  const int order = std::clamp(m_order, 0, 30);
  const std::int32_t n = std::clamp(m_pointCount, 0, m_dataPoints);
  for (std::int32_t i = 0; i < n; ++i) {
    const double x = m_x[i];
    double power = 1.0, sum = 0.0;
    for (int k = 0; k <= order; ++k) {
      sum += c[k] * power;
      power *= x;
    }
    m_workC[i] = static_cast<float>(sum);
  }
}

// Least squares through orthogonal polynomials: each p_j is orthogonal to the earlier ones over
// the given x values, so its weight is found independently and no linear system is solved. For x =
// 0, 1, 2 the recurrence gives 1, x - 1 and x^2 - 2x + 1/3.
void CDataProc::PolyFit(std::int32_t count, int order) {
  std::fill(std::begin(m_coefficients), std::end(m_coefficients), 0.0);
  if (m_capacity == 0) return;
  count = std::clamp(count, 0, m_capacity);
  order = std::clamp(order, 0, 30);
  const float* xs = m_workA;
  const float* ys = m_workB;
  double prev[32] = {}, prev2[32] = {}, cur[32] = {};
  double alpha = 0.0, beta = 0.0, prevNorm = 0.0;
  for (int j = 0; j <= order; ++j) {
    // p_j in monomial form.
    std::fill(std::begin(cur), std::end(cur), 0.0);
    if (j == 0) {
      cur[0] = 1.0;
    } else {
      for (int k = 0; k <= j; ++k) {
        const double shifted = k > 0 ? prev[k - 1] : 0.0;
        // Three-term recurrence p_j = (x - alpha) p_(j-1) - beta p_(j-2); shifted is the
        // multiplication by x.
        cur[k] = shifted - alpha * prev[k] - beta * prev2[k];
      }
    }
    double s = 0.0, sy = 0.0, sx = 0.0;
    for (std::int32_t i = 0; i < count; ++i) {
      const double x = xs[i];
      double power = 1.0, p = 0.0;
      for (int k = 0; k <= j; ++k) {
        p += cur[k] * power;
        power *= x;
      }
      s += p * p;
      sy += ys[i] * p;
      sx += x * p * p;
    }
    double a, nextAlpha;
    if (s > 0.0) {
      a = sy / s;
      nextAlpha = sx / s;
    } else {
      a = nextAlpha = 1e20;
    }
    for (int k = 0; k <= j; ++k) m_coefficients[k] += a * cur[k];
    // After j = 0 there is no earlier norm and beta becomes 1e20, which is harmless because prev2
    // is still zero when p_1 is built.
    beta = prevNorm > 0.0 ? s / prevNorm : 1e20;
    prevNorm = s;
    alpha = nextAlpha;
    // prev must move to prev2 before cur overwrites it.
    std::copy(std::begin(prev), std::end(prev), std::begin(prev2));
    std::copy(std::begin(cur), std::end(cur), std::begin(prev));
  }
  EvaluatePoly(m_coefficients);
}

// Sum of squared errors relative to y; points with y = 0 are skipped because they have no relative
// error. m_exactOrder must be set first.
double CDataProc::RelativeResidual(const double* c) const {
  const std::int32_t n = std::clamp(m_fitPointCount, 0, m_capacity);
  double sum = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double x = m_workA[i], y = m_workB[i];
    double power = 1.0, f = 0.0;
    for (int k = 0; k <= m_exactOrder; ++k) {
      f += c[k] * power;
      power *= x;
    }
    if (y * y > 0.0) sum += (f - y) * (f - y) / (y * y);
  }
  return sum;
}

void CDataProc::BestExactPolyFit() {
  std::fill(std::begin(m_coefficients), std::end(m_coefficients), 0.0);
  if (m_capacity == 0) return;
  const std::int32_t n = std::clamp(m_fitPointCount, 0, m_capacity);
  const int p = std::clamp(m_order, 0, 29);
  m_exactOrder = p;
  // Each subset takes every stride-th point, spreading it over the range. With n = 10 and p = 2,
  // stride is 3 and the subsets are 0,3,6, then 1,4,7, then 2,5,8; point 9 counts only in the
  // residual.
  const std::int32_t stride = n / (p + 1);
  double best = 1e20;
  double kept[31] = {};
  bool found = false;
  for (std::int32_t j = 0; j < stride; ++j) {
    double X[31], Y[31], C[31];
    for (int r = 0; r <= p; ++r) {
      X[r] = m_workA[j + r * stride];
      Y[r] = m_workB[j + r * stride];
    }
    SolveExactPoly(p, X, Y, C);
    const double residual = RelativeResidual(C);
    // A NaN residual fails this comparison, so an unusable solution is not kept.
    if (residual < best) {
      best = residual;
      std::copy(C, C + p + 1, kept);
      found = true;
    }
  }
  if (!found) {
    // Too few points for one exact subset, or no usable residual: fall back
    // to the least-squares fit through all the points.
    PolyFit(n, p);
    return;
  }
  std::copy(kept, kept + p + 1, m_coefficients);
  EvaluatePoly(m_coefficients);
}

// Solves the normal equations V'V c = V'Y of the square Vandermonde matrix V, so for distinct X
// the curve passes through the points, up to rounding. The matrix routines count from 1, hence the
// r + 1 shifts; size can be at most 30.
void CDataProc::SolveExactPoly(int order, const double* X, const double* Y, double* C) {
  const int size = order + 1;
  double v[31][31];
  for (int r = 0; r < size; ++r) {
    double power = 1.0;
    for (int c = 0; c < size; ++c) {
      v[r][c] = power;
      power *= X[r];
    }
  }
  Matrix a = {}, ainv = {};
  double b[31] = {}, c1[31] = {};
  for (int r = 0; r < size; ++r) {
    for (int c = 0; c < size; ++c) {
      double sum = 0.0;
      for (int k = 0; k < size; ++k) sum += v[k][r] * v[k][c];
      a[r + 1][c + 1] = sum;
    }
    double sum = 0.0;
    for (int k = 0; k < size; ++k) sum += v[k][r] * Y[k];
    b[r + 1] = sum;
  }
  InvertMatrix(size, a, ainv);
  MatrixTimesVector(size, ainv, b, c1);
  for (int r = 0; r < size; ++r) C[r] = c1[r + 1];
}

void CDataProc::InvertMatrix(int n, Matrix& a, Matrix& ainv) {
  bool diagonal = true;
  for (int r = 1; r <= n && diagonal; ++r)
    for (int c = 1; c <= n; ++c)
      if (r != c && a[r][c] != 0.0) {
        diagonal = false;
        break;
      }
  if (diagonal) {
    for (int r = 0; r < 31; ++r)
      for (int c = 0; c < 31; ++c) ainv[r][c] = 0.0;
    for (int r = 1; r <= n; ++r) ainv[r][r] = 1.0 / a[r][r];
    return;
  }
  std::memcpy(ainv, a, sizeof(Matrix));
  GaussJordan(n, ainv);
}

// Replaces a by its inverse in place, choosing the largest remaining element as pivot at each
// step.
void CDataProc::GaussJordan(int n, Matrix& a) {
  int indxc[31] = {}, indxr[31] = {}, ipiv[31] = {};
  double b[31];
  for (double& v : b) v = 1.0;
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    int irow = 1, icol = 1;
    for (int j = 1; j <= n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        // With >= a free position is chosen even when the remaining elements are zero.
        if (ipiv[k] == 0 && std::fabs(a[j][k]) >= big) {
          big = std::fabs(a[j][k]);
          irow = j;
          icol = k;
        }
      }
    }
    ++ipiv[icol];
    if (irow != icol) {
      for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
      std::swap(b[irow], b[icol]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    if (a[icol][icol] == 0.0) a[icol][icol] = 1e-40;
    const double pivinv = 1.0 / a[icol][icol];
    // Setting the pivot to 1 before scaling leaves its reciprocal here, which is how the inverse
    // grows inside a: a lone 4 becomes 0.25.
    a[icol][icol] = 1.0;
    for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
    b[icol] *= pivinv;
    for (int ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      const double dum = a[ll][icol];
      a[ll][icol] = 0.0;
      for (int l = 1; l <= n; ++l) a[ll][l] -= a[icol][l] * dum;
      b[ll] -= b[icol] * dum;
    }
  }
  // The row swaps left the inverse's columns permuted; swapping them back must run in reverse
  // order.
  for (int l = n; l >= 1; --l)
    if (indxr[l] != indxc[l])
      for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
}

void CDataProc::MatrixTimesVector(int n, const Matrix& a, const double* b, double* c) {
  for (int r = 1; r <= n; ++r) {
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) sum += a[r][k] * b[k];
    c[r] = sum;
  }
}
