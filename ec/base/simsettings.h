// The document's CV-simulation settings (live and data copies). The simulator
// gives them their meaning; the document keeps them, the settings file stores
// part of them and the data file carries a block of them.
//
// Meaning (the mechanism record of the CV simulator):
//   flags: display profile, initial concentration at the equilibrium, dimensionless current;
//   indexes: preset, system (0 diffusive, 1 surface), species count, equation count;
//   values: temperature (degrees C), resistance (ohm), capacitance (uF) (the electrode area
//   is the parameter record's simValue);
//   reactions[r]: rate constant (ks or kf), E0 or kb, alpha of equation r;
//   species[i]: initial concentration, diffusion coefficient, equilibrium concentration;
//   labels: species letters (slot 0 unused); reactionText: compact equations, 8 per row.
#pragma once
#include <cstdint>

struct SimSettings {
  std::int32_t flags[3] = {1, 0, 0};
  std::int32_t indexes[4] = {0, 0, 2, 1};
  float values[3] = {25.0f, 0.0f, 1.0f};  // temperature, resistance, capacitance
  float reactions[14][3];                  // 10.0, 0.0, 0.5 each
  float species[10][3];                    // 0.0, 1e-5, 0.0 each; species 1 at 1 mM
  char16_t labels[10] = {};                // first mechanism character table
  char16_t reactionText[112] = {};         // second mechanism character table
  SimSettings() {
    // A fast electron transfer (10 cm/s), so that a mechanism typed or chosen simulates at
    // once: a rate constant of 0 would let no current flow at all.
    for (auto& r : reactions) r[0] = 10.0f, r[1] = 0.0f, r[2] = 0.5f;
    for (auto& s : species) s[0] = 0.0f, s[1] = 1e-5f, s[2] = 0.0f;
    species[1][0] = 0.001f;
  }
};
