// Numbered modes that a technique's data carry (stored in data files and settings, so the numbers
// stay as they are).
#pragma once

// The AC voltammograms' derived display (the parameter record's segment display word).
enum AcDisplay : int {
  kAcDisplayNone = 0,
  kAcDisplayPhaseSelective = 1,  // the current at the chosen phase angle
  kAcDisplayPhase = 2,
  kAcDisplayCapacitance = 3,
  kAcDisplayResistance = 4,
};

// When the DC current is biased during a run (the parameter record's bias word): the A.C.
// voltammograms' Bias DC Current list, and the impedance techniques' list.
enum AcBiasDc : int { kAcBiasOff = 0, kAcBiasBelow1Hz = 1, kAcBiasBelow100Hz = 2, kAcBiasOn = 3 };
enum ImpBiasDc : int {
  kImpBiasOff = 0, kImpBiasBelow001Hz = 1, kImpBiasBelow1Hz = 2, kImpBiasBelow100Hz = 3, kImpBiasOn = 4
};

// What a probe scan curve records (the SECM mode word and the graph's scan mode).
enum ProbeScanMode : int {
  kProbeScanCurrent = 0,
  kProbeScanPotential = 1,
  kProbeScanHeight = 2,
  kProbeScanImpedance = 3,
  kProbeScanHeightCurrent = 4,  // height and current of a constant-current scan
};
// The modes that store a second trace (Z'' or the current) beside the first.
inline bool ProbeScanStoresSecondTrace(int mode) {
  return mode == kProbeScanImpedance || mode == kProbeScanHeightCurrent;
}

// What the electrochemical noise measurement records (the parameter record's noise mode word).
enum NoiseMode : int {
  kNoiseCurrent = 0,
  kNoisePotential = 1,
  kNoiseCurrentPotential = 2,
};

// How the impedance technique measures (the parameter record's impedance mode word).
enum ImpMode : int {
  kImpModeFt = 0,  // Fourier transform of a multi-frequency signal
  kImpModeSingleFreq = 1,
  kImpModeGalvanostatic = 2,
};
