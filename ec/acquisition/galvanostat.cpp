// Galvanostat current ranges shared by the constant-current loops.
#include <cmath>

#include "acquisition/acquisition.h"

namespace acq {

float PickGalvanostatRange(float current, bool booster, std::int32_t* range) {
  if (std::isnan(current)) return 0;  // range unchanged
  // Range r (1..9) covers up to 3.25 x 10^-r A, range 1 up to 0.2 A, range 0
  // above. The magnitude is the single-precision one, the bounds are not.
  static constexpr double kTop[9] = {0.2, 0.0325, 3.25e-3, 3.25e-4, 3.25e-5, 3.25e-6, 3.25e-7, 3.25e-8, 3.25e-9};
  static constexpr double kScale[10] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const double a = std::fabs(current);
  int r = 0;
  while (r < 9 && !(a > kTop[r])) ++r;
  *range = r;
  if (r == 0) return booster ? current / 2 : current;
  return static_cast<float>(current * kScale[r]);
}

}  // namespace acq
