// The warning codes of the parameter records' normalisation (ShowReadjustWarning), by family;
// each record's own table gives the text of a code. The numbers are the system's own.
#pragma once

namespace readjust {

// The two-channel and scanning-probe records: the current record (1-18), the series 29C, 29D
// and 32B (1-13), 41A (1), and the image grid of the series 32 (2, 3).
enum TwoChannel : int {
  kTwoChannelScanRate = 1,
  kFewPointsX = 2,
  kFewPointsY = 3,
  kZeroDistance = 4,
  kSwapScanRate = 5,
  kSwapBothScan = 6,
  kSwapAux = 7,
  kZScanConstantCurrent = 8,
  kAuxTwoCurrents = 9,
  kNoSecondPotentiometric = 10,
  kNoSecondConstantCurrent = 11,
  kTwoChannelInterval = 12,
  kTwoChannelFrequency = 13,
  kNoSecondImpedance = 14,
  kGalvanostaticImpFrequency = 15,
  kNoGalvanostaticImp = 16,
  kFtImpFrequency = 17,
  kSwapOneChannel = 18,
};

// The series 29 and 32: the two-channel pulse limits; 32 also the differential CV scan rate.
enum Pulsed : int { kPulseWidth = 0, kSwvFrequency = 1, kDiffCvScanRate = 5 };

// The multichannel series 35, 35A and 47.
enum Multichannel : int {
  kMultiScanRate = 0,
  kMultiInterval = 1,
  kNoChannel = 2,
  kMultiFrequency = 3,
  kScanRateCeiling = 10,
  kFrequencyCeiling = 11,
  kIntervalFloor = 12,
  kFtacvFrequency = 13,
};

// The series 53.
enum Series53 : int { kNoPotentialHold = 1 };

}  // namespace readjust
