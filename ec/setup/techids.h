// Control ids shared by the technique dialogs' templates.
//
// An id named here stands for the same field in every template that has it; the wording of
// its label may differ from one series to the next ("Sample Interval (V)", "Sample Inter&val
// (sec)", "Data Storage Intvl (sec)"). Ids that mean different fields in different templates
// are named by the family of dialogs that uses them. tests/series/test_seriesids.cpp holds every
// label each id carries across the templates, so a name cannot drift from its field.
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
