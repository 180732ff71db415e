// The parameter lines of a data listing, each a line (or a few) of the parameter section. A
// technique's row names the lines it lists, in order; a line whose condition fails writes nothing.
#pragma once
#include <cstdint>

enum class ParamLine : std::uint8_t {
  kInitE,                  // Init E (V)
  kHighE,                  // High E (V)
  kHighELimit,             // High E Limit (V)
  kLowE,                   // Low E (V)
  kLowELimit,              // Low E Limit (V)
  kFinalEIfEnabled,        // Final E (V)
  kFinalE,                 // Final E (V)
  kCenterEIfOcp,           // Center E (V)
  kOpenCircuitEIfNoise,    // Open Circuit E (V)
  kIncrE,                  // Incr E (V)
  kInitPolarity,           // Init P/N = N, Init P/N = P
  kScanRate,               // Scan Rate (V/s)
  kCurrentScanRate,        // Scan Rate (A/s)
  kSegmentCount,           // Segment
  kCycleCount,             // Cycle
  kStepCount,              // Step
  kSampleIntervalV,        // Sample Interval (V)
  kSampleIntervalS,        // Sample Interval (s)
  kDataStorageInterval,    // Data Storage Interval (s)
  kHoldTimeAtFinalE,       // Hold Time at Ef (sec)
  kQuietTime,              // Quiet Time (sec)
  kSampleWidth,            // Sample Width (sec)
  kPulseWidth,             // Pulse Width (sec)
  kFirstPulseWidth,        // 1st Pulse Width (sec)
  kSecondPulseWidth,       // 2nd Pulse Width (sec)
  kPulsePeriod,            // Pulse Period (sec)
  kStepPeriod,             // Step Period (sec)
  kSamplePeriod,           // Sample Period (sec)
  kRunTime,                // Run Time (sec)
  kAmplitude,              // Amplitude (V)
  kModulationAmplitude,    // Modul Amplitude (rpm)
  kFrequency,              // Frequency (Hz)
  kModulationFrequency,    // Modul Frequency (Hz)
  kPhase,                  // Phase (deg)
  kEndCurrentRatio,        // End Current Ratio (%)
  kEndCurrentByStopMode,   // End Current Ratio (%), End Current Level (A)
  kPreelectrolysisE,       // Preelectrolysis E (V)
  kPreelectrolysisTime,    // Preelectrolysis Time (s)
  kTotalDataPoints,        // Total Data Points
  kDataPointsPerSine,      // Data Points per Sine
  kCurrent,                // Current (A)
  kCathodicCurrent,        // Cathodic Current (A)
  kAnodicCurrent,          // Anodic Current (A)
  kInitialCurrent,         // Initial Current (A)
  kFinalCurrent,           // Final Current (A)
  kCathodicTime,           // Cathodic Time (s)
  kAnodicTime,             // Anodic Time (s)
  kHighEHoldTime,          // High E Hold Time (s)
  kLowEHoldTime,           // Low E Hold Time (s)
  kSwitchingPolarity,      // Current Switching Polarity = Potential, Current Switching Polarity = Time
  kE1,                     // E1 (V)
  kT1,                     // t1 (s)
  kE2,                     // E2 (V)
  kT2,                     // t2 (s)
  kE3,                     // E3 (V)
  kT3,                     // t3 (s)
  kTeOn,                   // Te On (s)
  kTeOff,                  // Te Off (s)
  kTSonic,                 // T Sonic (s)
  kCleanE,                 // Clean E (V)
  kCleanT,                 // Clean T (sec)
  kCleanE1,                // Clean E1 (V)
  kCleanT1,                // Clean T1 (s)
  kCleanE2,                // Clean E2 (V)
  kCleanT2,                // Clean T2 (s)
  kPulseE1,                // Pulse E1 (V)
  kPulseT1,                // Pulse T1 (s)
  kPulseE2,                // Pulse E2 (V)
  kPulseT2,                // Pulse T2 (s)
  kPulseE3,                // Pulse E3 (V)
  kPulseT3,                // Pulse T3 (s)
  kPulseE4,                // Pulse E4 (V)
  kPulseT4,                // Pulse T4 (s)
  kStepE,                  // E%d (V)
  kStepTime,               // T%d (s)
  kStepCurrent,            // i%d (V)
  kStepE2,                 // E%d (V)
  kStepTime2,              // T%d (s)
  kStepSampleWidth,        // Smpl Width %d (s)
  kRdeRateIfOn,            // RDE Rate (rpm)
  kRdeRate,                // RDE Rate (rpm)
  kPreconditioning,        // Precond E%d (V), Precond T%d (sec)
  kDepositionE,            // Deposition E (V)
  kDepositionTime,         // Deposition Time (sec), Deposition Charge (C)
  kSensitivity,            // Auto Sens, Sensitivity (A/V)
  kSensitivityOrCharge,    // Sensitivity (A/V), Sensitivity (C/V)
  kSensitivityByIndex,     // Sensitivity (A/V) = 1e-%d
  kHighFrequency,          // High Frequency (Hz)
  kLowFrequency,           // Low Frequency (Hz)
  kImpedanceMode,          // Imp FT, Imp SF, Imp GS
  kMeasureTime,            // Meas Time (sec)
  kCycles1To10Hz,          // Cycles (1-10Hz)
  kCycles01To1Hz,          // Cycles (.1-1Hz)
  kCycles001To01Hz,        // Cycles (.01-.1Hz)
  kCycles0001To001Hz,      // Cycles (.001-.01Hz)
  kCycles00001To0001Hz,    // Cycles (.0001-.001Hz)
  kCycles000001To00001Hz,  // Cycles (.00001-.0001Hz)
  kProbeE,                 // Probe E (V)
  kProbeEOn,               // Probe E On (V)
  kSubstrateE,             // Subt. E (V)
  kSubstrateEOn,           // Subt. E On (V)
  kXDistance,              // X Distance (um)
  kYDistance,              // Y Distance (um)
  kIncrDistance,           // Incr. Dist. (um)
  kIncrTime,               // Incr. Time (s)
  kMaxIncrement,           // Max Incr (um)
  kWithdrawDistance,       // Withdraw Dist (um)
  kScanDirection,          // Scan Direction = X, Scan Direction = Y, Scan Direction = Z
  kLongMove,               // Long Move = X, Long Move = Y
  // Lines of a condition on the model or the data, and groups of lines.
  kSensitivityUnlessSlowAuto,  // the sensitivity, unless auto at 10 mV/s or slower
  kSegmentsIfMany,             // the segment count when over one
  kSampleWidthUnlessModel29,   // the sample width, except on the 29xx models
  kCurrentOnStrippingModels,   // the current on the 17xx and 23xx models
  kImpedanceModeUnlessModel2000,
  kMeasureTimeOnModel2000,
  kCycles1To10HzOnModel2000,
  kCycles000001To00001HzUnlessModel2000,
  kFrequencyOnImpedanceScan,  // the frequency of a probe scan recording impedance
  kAmplitudeOnImpedanceScan,
  kSweepStepSegments,         // each recorded segment's sweep or step, and the sample intervals
  kStepList,                  // E and T of each step with a time
  kStepList2,                 // E and T of the steps 7-12 with a time
  kStepListWithSampleWidths,  // as kStepList, with the sample width of every second step
  kCurrentStepList,           // i and T of each step with a time
  kSensitivityUnlessPotentialNoise,
  kInterrogationRuns,  // the substrate's and the probe's sweep or step
};
