// Control ids of the technique dialogs' templates.
//
// TechControlId: an id named there stands for the same field in every template that has it; the
// wording of its label may differ from one series to the next ("Sample Interval (V)", "Sample
// Inter&val (sec)", "Data Storage Intvl (sec)"). The enums after it name the ids that a family of
// dialogs gives a meaning of its own: the same number may mean another field in another family
// (450 is "Anodic Current" in chronopotentiometry and "External Trigger Start" in the i-t curve).
// tests/series/test_seriesids.cpp holds every label each id carries across the templates, so a
// name cannot drift from its field.
#pragma once

enum TechControlId : int {
  // The first radio group: the electrode-2 modes of the single-instrument dialogs, the
  // "Simultaneous"/"Sequential" pair of the multi-electrode ones, or a dialog's own options.
  kIdFirstRadio = 201,
  kIdE2Off = 201,
  kIdE2ConstE = 202,
  kIdE2ScanMode = 203,
  kIdE2DiffScanMode = 204,

  kIdCount = 128,  // the run's count: "Sweep Segments", "Number of Steps", "No. of Cycles"
  kIdInitE = 134,  // "Init E (V)" (bulk electrolysis: "Electrolysis E (V)")
  kIdFinalE = 135,
  kIdScanRate = 137,
  kIdSampleInterval = 138,
  kIdQuietTime = 139,
  kIdHighE = 149,  // "High E (V)", "High E Limit (V)"
  kIdLowE = 150,
  kIdPulseWidth = 152,
  kIdIncrE = 153,
  kIdAmplitude = 154,
  kIdSamplingWidth = 155,
  kIdPeriod = 156,  // "Pulse Period", "Sample Period", "Step Period"; impedance - time: "Sample Interval"
  kIdFrequency = 157,
  kIdRunTime = 158,
  kIdSensitivity = 321,
  kIdStepSampleInterval = 1095,  // "Smpl Intv (s)", "Step S.I. (s)" of the step programs
  kIdPolarity = 436,             // "Initial Scan Polarity", "Initial Step Polarity"

  // Electrode 2.
  kIdE2Sensitivity = 510,
  kIdE2On = 521,
  kIdE2Potential = 522,
  kIdE2ScanBox = 538,
  kIdE2DiffE = 1257,

  // Switches of the later series.
  kIdE1On = 1012,
  kIdAuxRecording = 1062,  // "Auxiliary Signal Recording ..."
  kIdSwapElectrodes = 1063,
  kIdCompleteCycles = 1069,
  kIdHighResolutionAdc = 1111,
  kIdQcmOn = 1113,
  kIdOcpAsCenter = 1114,  // "Open Circuit Potential as the Center Potential"
  kIdBiasDcCurrent = 1338,
  kIdIndependentCell = 1449,
  kIdEnableFinalE = 1461,
};

// Sweep voltammetry (cyclic and linear sweep, the Tafel plot).
enum SweepId : int { kIdAutoSens = 523, kIdHoldTimeAtFinalE = 278 };

// Amperometric i-t curve, pulse amperometry and triple pulse amperometry.
enum AmperometryId : int {
  kIdScalesDuringRun = 377,
  kIdI2On = 523,                // also in the probe dialogs
  kIdExtTriggerStart = 450,     // "External Trigger Start" of the templates without an open-circuit box
  kIdExtTriggerStartAlt = 451,  // the same, where 450 is the open-circuit box
  kIdFilter1Type = 1637,
  kIdFilter2Type = 1638,
  kIdFilter1Points = 1639,
  kIdFilter2Points = 1640,
  kIdFilter1Cutoff = 1641,
  kIdFilter2Cutoff = 1642,
};

// Differential and double differential pulse amperometry, one working electrode.
enum DpaId : int {
  kIdOcpDuringCleaning = 450,
  kIdOcpDuringCleaning2 = 452,
  kIdCleaningE = 531,
  kIdCleaningTime = 524,
  kIdPulseE1 = 522,
  kIdPulseT1 = 525,
  kIdPulseE2 = 535,
  kIdPulseT2 = 526,
  kIdCleaningE2 = 532,
  kIdCleaningTime2 = 527,
  kIdPulseE3 = 523,
  kIdPulseT3 = 528,
  kIdPulseE4 = 536,
  kIdPulseT4 = 529,
};
// The same fields in the multi-electrode templates, where 522 .. 529 are the electrodes' controls.
enum DpaMultiId : int {
  kIdMultiCleaningTime = 534,
  kIdMultiPulseE1 = 537,
  kIdMultiPulseT1 = 538,
  kIdMultiPulseE2 = 539,
  kIdMultiPulseT2 = 540,
};

// Triple pulse amperometry: the three potentials (single and multi-electrode templates) and
// their durations.
enum TpaId : int {
  kIdTpaOpenCircuit = 450,
  kIdTpaE1 = 531,
  kIdTpaE2 = 522,
  kIdTpaE3 = 535,
  kIdTpaMultiE2 = 537,
  kIdTpaMultiE3 = 539,
  kIdTpaDuration1 = 524,
  kIdTpaDuration2 = 525,
  kIdTpaDuration3 = 526,
};

// Differential normal pulse voltammetry.
enum DnpvId : int { kIdOcpAtInitialE = 450, kIdFirstPulseWidth = 157, kIdSecondPulseWidth = 540 };

// Bulk electrolysis.
enum BulkId : int { kIdEndCurrentRatio = 477, kIdPreelectrolysisE = 503, kIdPreelectrolysisTime = 504 };

// Hydrodynamic modulation voltammetry.
enum HmvId : int { kIdModulAmplitude = 154, kIdRotationRate = 155, kIdModulFrequency = 157 };

// Chronopotentiometry (449/450 are the initial and final currents of the current-ramp variant).
enum CpId : int {
  kIdCathodicCurrent = 449,
  kIdAnodicCurrent = 450,
  kIdCathodicTime = 524,
  kIdAnodicTime = 525,
  kIdInitialPolarity = 377,
  kIdHighEHoldTime = 1550,
  kIdLowEHoldTime = 1551,
  kIdInitCurrent = 449,
  kIdFinalCurrent = 450,
};

// Chronoamperometry: the electrode-2 "Step" box of the templates that have it at 1233.
enum CaId : int { kIdE2StepAlt = 1233 };

// Stripping (potentiometric stripping analysis).
enum StrippingId : int { kIdDepositionE = 456, kIdDepositionTime = 457, kIdStrippingCurrent = 458 };

// Scanning probe dialogs: SECM imaging, surface patterned conditioning, approach and scan curves.
enum ProbeId : int {
  kIdProbeE = 1006,
  kIdSubstrateE = 1007,
  kIdPulseE = 1008,
  kIdSubstrateE2 = 1009,
  kIdProbeE2 = 539,
  kIdXDistance = 1010,
  kIdYDistance = 1011,
  kIdIncrDist = 1013,
  kIdIncrTime = 1014,
  kIdTravelDistance = 1033,
  kIdMaxIncr = 1043,
  kIdWithdrawDistance = 1056,
  kIdReturnToOrigin = 1059,
  kIdStopRatio = 477,
  kIdStopLevel = 1061,
  kIdStopAbove = 1062,  // 1061 is the lower level where 1062 is shown
  kIdHoldTime1 = 524,
  kIdHoldTime2 = 525,
  kIdProbeMode = 1106,  // radio group "Amperometry", "Potentiometry", "Constant Current"
  kIdCurrentTolerance = 1109,
  kIdConstantCurrent = 1110,
  kIdApproachSurface = 1192,
  kIdCreateNewPattern = 1335,
  kIdE1PulseOn = 1259,
  kIdPulseDuration = 1260,
  kIdDelayTime = 1261,
  // First buttons of the radio groups beside kIdFirstRadio.
  kIdMotorSelection = 203,
  kIdApproachSpeed = 206,
  kIdScanMotorSelection = 206,
  kIdScanStopMode = 204,
  kIdSamplingScheme = 205,
  kIdStopMode = 207,
};
