// Galvanostat current ranges shared by the constant-current loops.
#include <cmath>

#include "acquisition/acquisition.h"

namespace acq {

float PickGalvanostatRange(float current, bool booster, std::int32_t* range) {
  if (std::isnan(current)) return 0;  // range unchanged
  const double a = std::fabs(current);
  // Range r (1..9) covers up to 3.25 x 10^-r A; above 0.2 A range 0.
  if (a > 0.2) {
    *range = 0;
    return booster ? current / 2 : current;
  }
  if (a > 0.0325) {
    *range = 1;
    return current * 10;
  }
  for (int r = 2; r <= 8; ++r)
    if (a > 3.25 * std::pow(10.0, -(r + 1))) {
      *range = r;
      return static_cast<float>(current * std::pow(10.0, r));
    }
  *range = 9;
  return current * 1e9f;
}

}  // namespace acq
