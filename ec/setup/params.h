// The parameter set of one experiment.
//
// One vocabulary: these field names are the names of the experiment's
// parameters everywhere in the program. The technique dialogs, the
// normalisation, the run entry, the document's two copies (next run and
// present data), the binary data file's field tables, the listings and the
// plot view's parameter list all read and write the same fields.
//
// The first block is the editable parameter record with its defaults. The
// blocks after it hold what the document and the data files keep beyond it
// (data-source and processing flags, graph and display words, preconditioning,
// display ranges and further stored values); none of them repeats a quantity
// of the first block.
#pragma once
#include <cstdint>

#include "base/techname.h"

// m_xValuesStored of a cyclic or staircase sweep's data (the data file keeps it): 0 the x values
// are rebuilt from the parameters; kXValuesStored the data hold their own; kXValuesOfReversedScan
// they do, and the user reversed the sweep during its run or simulation, so that its segments do
// not follow from the parameters (the data are shown, listed and processed whole).
inline constexpr std::int32_t kXValuesStored = 1;
inline constexpr std::int32_t kXValuesOfReversedScan = 2;

struct ExperimentParams {
  // ---- Editing fields, in the order the parameter record holds them ----
  std::int32_t m_secondChannel = 0;
  std::int32_t m_e2On = 0;
  std::int32_t m_i2On = 0;
  std::int32_t m_auxCurrentControl = 0;
  std::int32_t m_e2Scan = 0;
  std::int32_t m_e2DiffScan = 0;
  std::int32_t m_e1PulseOn = 0;
  std::int32_t m_extTrigger = 0;
  std::int32_t m_autoSens = 0;
  std::int32_t m_ocpCenter = 0;
  std::int32_t m_returnToOrigin = 0;
  std::int32_t m_swapElectrodes = 0;
  std::int32_t m_fastApproach = 0;
  std::int32_t m_finalEEnabled = 0;
  std::int32_t m_auxRecord = 0;
  std::int32_t m_patternRequest = 0;
  std::int32_t m_fullCycle = 0;
  std::int32_t m_internalDummy = 0;
  std::int32_t m_simulation = 1;
  std::int32_t m_impSensIndex[11] = {};
  // Points per decade per band: entries 0-4 = 0.1-1 Hz down to 0.00001-0.0001 Hz,
  // entries 5-10 = 1-10 Hz up to 100K-1M Hz.
  std::int32_t m_impPointsPerDecade[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t m_model = 3200;
  std::int32_t m_scalesDuringRun = 3;
  std::int32_t m_ecnMode = 0;
  std::int32_t m_biasDc = 0;
  std::int32_t m_longAxisY = 0;
  std::int32_t m_secmMode = 0;
  std::int32_t m_secmOption = 0;
  std::int32_t m_scanDirection = 0;
  std::int32_t m_stopMode = 0;
  std::int32_t m_motor = 0;
  std::int32_t m_pointCount = 4096;  // SMPL "Number of Points"
  std::int32_t m_smplGain[4] = {};
  std::int32_t m_smplChannel = 0;
  std::int32_t m_impMode = 0;
  std::int32_t m_technique = 0;
  std::int32_t m_sensIndex = 4;
  std::int32_t m_sens2Index = 4;
  float m_initE = 0.0f;
  float m_finalE = 0.0f;
  float m_highE = 0.0f;
  float m_lowE = 0.0f;
  float m_diffE = 0.0f;
  float m_scanRate = 0.1f;
  float m_incrE = 0.004f;
  float m_initPolarity = 0.0f;
  float m_segments = 2.0f;
  float m_sweepSegments = 2.0f;
  float m_dataInterval = 0.001f;
  float m_si = 0.001f;
  float m_sensitivity = 1e-6f;
  float m_sensitivity2 = 1e-6f;
  float m_quietTime = 2.0f;
  float m_pulseWidth = 0.25f;
  float m_pulseWidth2 = 0.25f;
  float m_sampleWidth = 0.0167f;
  float m_runTime = 400.0f;
  float m_period = 0.2f;
  float m_amplitude = 0.025f;
  float m_freq = 100.0f;
  float m_phase = 0.0f;
  float m_endCurrentRatio = 0.0f;
  float m_preE = 0.0f;
  float m_holdTime = 0.0f;
  float m_lowFreq = 1.0f;
  float m_highFreq = 10000.0f;
  float m_pointsPerDecade = 10.0f;
  float m_measTime = 1.0f;
  // Cycles per band, entry 0 = 100K-1M Hz down to entry 10 = 0.00001-0.0001 Hz.
  float m_impCycles[11] = {1, 1, 1, 1, 1, 10, 5, 2, 1, 1, 1};
  float m_depE = 0.0f;
  float m_depTime = 0.0f;
  float m_current = 0.0f;
  float m_current2 = 0.0f;
  float m_rotationRate = 0.0f;
  float m_stepE[6] = {};
  float m_stepTime[6] = {100, 100, 100, 100, 100, 100};
  float m_stepE2[6] = {};
  float m_stepTime2[6] = {};
  float m_stepRate[6] = {};
  float m_probeE = 0.0f;
  float m_probeE2 = 0.0f;
  float m_substrateE = 0.0f;
  float m_substrateE2 = 0.0f;
  float m_pulseE = 0.0f;
  float m_pulseE2 = 0.0f;
  float m_pulseTime = 0.0f;
  float m_pulseTime2 = 0.0f;
  float m_delayTime = 0.0f;
  float m_incrDist = 0.0f;
  float m_incrTime = 0.0f;
  float m_xDist = 0.0f;
  float m_yDist = 0.0f;
  float m_maxIncr = 0.5f;
  float m_withdrawDist = 50.0f;
  float m_iLimitLow = 0.0f;
  float m_iLimitHigh = 0.0f;
  float m_tolerance = 5.0f;
  float m_impedance = 100000.0f;
  float m_tiltX = 0.0f;
  float m_tiltY = 0.0f;
  std::int32_t m_openCircuit = 0;
  std::int32_t m_openCircuit2 = 0;
  std::int32_t m_priority = 0;

  // ---- Further flag words (data file flag section order) ----
  // The data file also stores m_secondChannel, m_autoSens, m_e2On, m_i2On,
  // m_e2Scan, m_auxRecord, m_fullCycle, m_ocpCenter, m_e1PulseOn, m_e2DiffScan,
  // m_finalEEnabled and m_swapElectrodes of the first block among these.
  std::int32_t m_polarographic = 0;
  std::int32_t m_sourceExperiment = 0;
  std::int32_t m_sourceSimulation = 0;
  std::int32_t m_graphSetting1 = 0;
  std::int32_t m_graphSetting2 = 0;
  std::int32_t m_procSmoothing = 0;
  std::int32_t m_procDerivative1 = 0;
  std::int32_t m_procDerivative2 = 0;
  std::int32_t m_procDerivative3 = 0;
  std::int32_t m_procIntegration = 0;
  std::int32_t m_procSemiIntegral = 0;
  std::int32_t m_procSemiDerivative = 0;
  std::int32_t m_procInterpolation = 0;
  std::int32_t m_procBaseline = 0;
  std::int32_t m_procBackgroundSubtraction = 0;
  std::int32_t m_procSignalAveraging = 0;
  std::int32_t m_procFourierSpectra = 0;
  std::int32_t m_procXMath = 0;
  std::int32_t m_procYMath = 0;
  std::int32_t m_stripping = 0;
  std::int32_t m_depositAtDepositionE = 0;
  std::int32_t m_rdeOn = 0;
  std::int32_t m_procDerivative4 = 0;
  std::int32_t m_procDerivative5 = 0;
  std::int32_t m_procPointRemoving = 0;
  std::int32_t m_procPointModifying = 0;
  std::int32_t m_precondOn = 0;
  std::int32_t m_graphSetting3 = 0;
  std::int32_t m_xValuesStored = 0;  // 0, kXValuesStored or kXValuesOfReversedScan
  std::int32_t m_optionFlag35 = 0;
  std::int32_t m_setupOption3 = 0;
  std::int32_t m_graphSetting4 = 0;
  std::int32_t m_graphSetting5 = 0;
  std::int32_t m_graphSetting6 = 0;
  std::int32_t m_precond2On = 0;
  std::int32_t m_qcmOn = 0;
  std::int32_t m_quietEOn = 0;
  std::int32_t m_dpaSecondTrace = 0;
  std::int32_t m_extendedTraces = 0;
  std::int32_t m_e2Record = 0;
  std::int32_t m_e3On = 0, m_e4On = 0, m_e5On = 0, m_e6On = 0, m_e7On = 0, m_e8On = 0;
  std::int32_t m_e3Scan = 0, m_e4Scan = 0, m_e5Scan = 0, m_e6Scan = 0, m_e7Scan = 0, m_e8Scan = 0;
  std::int32_t m_optionFlag64 = 0, m_optionFlag65 = 0, m_optionFlag66 = 0, m_optionFlag67 = 0, m_optionFlag68 = 0,
               m_optionFlag69 = 0, m_optionFlag70 = 0, m_optionFlag71 = 0, m_optionFlag72 = 0;
  std::int32_t m_e1On = 1;
  std::int32_t m_optionFlag75 = 0;
  std::int32_t m_optionFlag77 = 0;
  std::int32_t m_sourceFit = 0;
  std::int32_t m_fourElectrode = 0;
  std::int32_t m_optionFlag80 = 0, m_optionFlag81 = 0;
  std::int32_t m_individualCells = 0;
  std::int32_t m_extraDataOn = 0;
  std::int32_t m_impFtMode = 0;
  std::int32_t m_optionFlag86 = 0;
  std::int32_t m_thirdArrayStored = 0;
  std::int32_t m_sourceInternalDummy = 0;
  // Further option words of the record that the file does not store.
  std::int32_t m_runModeFlags = 0;
  std::int32_t m_samplingFlags[2] = {};

  // ---- Further index words (data file index section order) ----
  // The data file also stores m_technique, m_sensIndex, m_model, m_sens2Index,
  // m_priority, m_smplChannel, m_longAxisY, m_secmMode, m_scanDirection,
  // m_stopMode, m_impPointsPerDecade, m_biasDc, m_motor, m_ecnMode and m_impMode
  // of the first block among these.
  std::int32_t m_filterSetting1 = 0, m_filterSetting2 = 0, m_filterSetting3 = 0;
  std::int32_t m_dateTime[6] = {};
  std::int32_t m_optionIndex15 = 0, m_optionIndex16 = 0;
  std::int32_t m_segmentDisplay = 0;
  std::int32_t m_segmentFrom = 1;
  std::int32_t m_segmentTo = 1;
  std::int32_t m_peakShape = 0;
  std::int32_t m_pointsPerStep = 0;
  std::int32_t m_peakSetting2 = 0;
  std::int32_t m_setupIndex7 = 0;
  std::int32_t segmentRows[12] = {};
  std::int32_t m_graphSetting7 = 0;
  std::int32_t m_setupIndex2 = 0, m_setupIndex3 = 0;
  std::int32_t m_e5Gain = 0, m_e6Gain = 0, m_e7Gain = 0, m_e8Gain = 0;
  std::int32_t m_optionIndex58 = 0;
  std::int32_t m_xAxisSetting1 = 0, m_xAxisSetting2 = 0, m_yAxisSetting1 = 0, m_yAxisSetting2 = 0;
  std::int32_t m_sequentialChannels = 0;
  std::int32_t m_filterSetting4 = 0, m_filterSetting5 = 0;
  std::int32_t m_modelSuffix = 5;
  std::int32_t m_graphSetting8 = 0;
  std::int32_t m_optionIndex72 = 0, m_optionIndex73 = 0;
  std::int32_t m_overlayIndex = 0;
  std::int32_t m_firmwareVersion = 0;
  std::int32_t m_programVersion = 0;
  std::int32_t m_optionIndex86 = 0, m_optionIndex87 = 0, m_optionIndex88 = 0, m_optionIndex89 = 0;
  // The Fourier spectrum's settings, kept with the data they describe: x scale (0 component
  // number, 1 frequency in 1/s, 2 in 1/V), y scale (0 linear, 1 logarithmic), y expression
  // (0 magnitude, 1 real part, 2 imaginary part); and whether the imaginary and the real part
  // follow the magnitude in the y array (the second and third block).
  std::int32_t m_ftXMode = 0, m_ftYMode = 0, m_ftPart = 0, m_ftPartsStored = 0;
  // Further index words of the record that the file does not store.
  std::int32_t m_graphSubType = 0, m_graphSubType2 = 0;
  std::int32_t m_displayOptions = 0;
  std::int32_t m_segmentOption = 0;
  std::int32_t m_peakDefSetting = 0;
  std::int32_t m_secmModeOption = 0;

  // ---- Further parameters (data file parameter section order) ----
  float compensatedR = 0, uncompensatedR = 0;
  float precondE[3] = {};
  float precondT[3] = {};
  float paramValue3 = 0;
  float paramValue19 = 0.5f, paramValue20 = 100.0f, paramValue21 = 1e-9f, quietE = 0, paramValue1 = 0;
  float paramValue18 = 0, impValue1 = 0, impValue2 = 0;
  float xFreezeFrom = -0.1f, xFreezeTo = 0.1f, yFreezeFrom = -1e-6f, yFreezeTo = 1e-6f, simValue = 1.0f;
  float secmValue6 = 5.0f, secmValue7 = 0, y2FreezeFrom = -1e-6f, y2FreezeTo = 1e-6f;
  // Entries 7-20 of the data file's potential table (its entries 1-6 are
  // m_stepE): the clean and pulse potentials and the potentials of electrodes 2-8.
  float extraStepE[14] = {};
  float centerE = 0, qcmReference = 8000000.0f, qcmOffset = 0;
  float paramValue4 = 0, paramValue5 = 0, paramValue6 = 0;
  float extraInterval = 0, paramValue8 = 100000.0f, paramValue10 = 1, paramValue11 = 1;
  // Not stored in the data file.
  float channelSensitivity[6] = {1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f};
  float paramValue7 = 0, extraValueA = 0, extraValueB = 0;
  float m_rangeSettings[3] = {0.0f, 5.0f, 1e-9f};
};

// m_xValuesStored for the data of a run or simulation of the technique, reversed or not.
inline std::int32_t XValuesStoredWord(std::int32_t technique, bool reversed) {
  if (technique != kTechCv && technique != kTechScv) return 0;
  return reversed ? kXValuesOfReversedScan : kXValuesStored;
}
// The data's sweep was reversed during its run or simulation.
inline bool ScanReversedData(const ExperimentParams& p) {
  return (p.m_technique == kTechCv || p.m_technique == kTechScv) && p.m_xValuesStored == kXValuesOfReversedScan;
}

// Sensitivity in A/V of an index: 0-11 give 0.1 ... 1e-12; 12-15 give the
// chronocoulometry ranges 1e-6 ... 1e-9 when chrono is set. False for any other index.
bool SensitivityFromIndex(int index, bool chronocoulometry, float& value);

// Clears the processing-history flags (smoothing, derivatives, integrals, baseline ...) of data
// that have just been measured, simulated or fitted.
void ClearProcessingHistory(ExperimentParams& p);

// Techniques whose points step the potential by a fixed amount (the increment, or for a long
// staircase a multiple of it; triple pulse amperometry only with an increment). A run leaves
// that step, signed, in the data interval; the size of it is the data's sample interval, the
// abscissa step of the peak search, the derivatives and the segment ranges.
inline bool StepsPotential(std::int32_t technique, float incrE) {
  switch (technique) {
    case kTechScv:
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
    case kTechAcv:
    case kTechShacv:
    case kTechHmv:
    case kTechDnpv: return true;
    case kTechTpa: return incrE != 0.0f;
    default:
      return false;
  }
}
