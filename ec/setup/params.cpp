#include "setup/params.h"

bool SensitivityFromIndex(int index, bool chronocoulometry, float& value) {
  static const float kDecades[12] = {1e-1f, 1e-2f, 1e-3f, 1e-4f,  1e-5f,  1e-6f,
                                     1e-7f, 1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f};
  static const float kCharge[4] = {1e-6f, 1e-7f, 1e-8f, 1e-9f};
  if (index >= 0 && index < 12) {
    value = kDecades[index];
    return true;
  }
  if (chronocoulometry && index >= 12 && index < 16) {
    value = kCharge[index - 12];
    return true;
  }
  return false;
}
