/*
 * Two helpers for the parameter record: one looks up the sensitivity for an index in fixed tables,
 * the other zeroes the processing flags through a list of pointers.
 */
#include "setup/params.h"

#include <initializer_list>

bool SensitivityFromIndex(int index, bool chronocoulometry, float& value) {
  static const float kDecades[12] = {1e-1f, 1e-2f, 1e-3f, 1e-4f,  1e-5f,  1e-6f,
                                     1e-7f, 1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f};
  static const float kCharge[4] = {1e-6f, 1e-7f, 1e-8f, 1e-9f};
  if (index >= 0 && index < 12) {
    value = kDecades[index];
    return true;
  }
  // Index 13 reads kCharge[1], 1e-7. Without the flag these indices fail, and value is left
  // untouched.
  if (chronocoulometry && index >= 12 && index < 16) {
    value = kCharge[index - 12];
    return true;
  }
  return false;
}

void ClearProcessingHistory(ExperimentParams& d) {
  // A new processing flag must be added here by hand, or it survives the clearing.
  for (std::int32_t* f : {&d.m_procSmoothing, &d.m_procDerivative1, &d.m_procDerivative2, &d.m_procDerivative3,
                          &d.m_procIntegration, &d.m_procSemiIntegral, &d.m_procSemiDerivative,
                          &d.m_procInterpolation, &d.m_procBaseline, &d.m_procBackgroundSubtraction,
                          &d.m_procSignalAveraging, &d.m_procFourierSpectra, &d.m_procXMath, &d.m_procYMath,
                          &d.m_procDerivative4, &d.m_procDerivative5, &d.m_procPointRemoving, &d.m_procPointModifying})
    *f = 0;
}
