// Probe approach curves of the scanning-probe techniques (PAC, PSC): the
// analytical currents over an insulating and a conducting substrate, the
// simulated curve of Sim > CV Simulate and the distance fit of Sim > CV Fitting.
#pragma once
#include <cstdint>
#include <string>

struct ApproachSettings {
  float tipRadius = 5.0f;  // um
  float rg = 5.0f;         // tip ratio RG
  float io = 1e-9f;        // current at infinite distance, A
  std::int32_t substrate = 0;  // 0 insulator, 1 conductor
  std::int32_t dimensionless = 1;
};

// Normalised tip current over an insulator at the normalised distance L (0 at L = 0).
float InsulatorApproachCurrent(float L, float rg, float k);
// The insulator's k for a tip ratio.
float InsulatorK(float rg);
// Coefficients k1..k4 of the conductor formula k1 + k2/L + k3 exp(k4/L), interpolated in RG.
void ConductorCoefficients(float rg, float k[4]);
float ConductorApproachCurrent(float L, const float k[4]);

// The simulated curve: 1000 points into x and y.
constexpr int kApproachPoints = 1000;
void SimulateApproachCurve(const ApproachSettings& s, float* x, float* y);

// The fit. x, y and the second-curve array y2 hold `capacity` entries; the measured curve is
// x[0..n-1], y[0..n-1]. Afterwards x[0..n-1] are the normalised (or dimensioned) distances,
// y[0..n-1] the measured currents and x[n..2n-1], y[n..2n-1] the theoretical curve.
struct ApproachFitResult {
  bool ok = false;
  std::string error;  // why the data cannot be fitted (nothing was changed then)
  float iref = 0, yref = 0;
  int reference = 0, passes = 0;
};
ApproachFitResult FitApproachCurve(const ApproachSettings& s, bool simulatedData, float* x, float* y, float* y2,
                                   std::int64_t n, std::int64_t capacity);
