// Technique defaults and the "Empty" state of the document.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/ecdoc.h"
#include "app/settings.h"

namespace {

template <size_t N>
void Fill(float (&a)[N], float v) {
  std::fill(a, a + N, v);
}

// The index words of the record, from m_sensitivityIndex to m_secmModeOption, as one block.
void CopyIndexWords(ExperimentParams& to, const ExperimentParams& from) {
  const size_t first = offsetof(ExperimentParams, m_sensitivityIndex);
  const size_t last = offsetof(ExperimentParams, m_secmModeOption) + sizeof(std::int32_t);
  std::memcpy(reinterpret_cast<char*>(&to) + first, reinterpret_cast<const char*>(&from) + first, last - first);
  to.m_ecnMode = from.m_ecnMode;
  to.m_impMode = from.m_impMode;
  to.m_secmMode = from.m_secmMode;
  to.m_scanDirection = from.m_scanDirection;
}

// The float parameters of the record, from initE to m_rangeSettings, as one block.
void CopyFloatParams(ExperimentParams& to, const ExperimentParams& from) {
  const size_t first = offsetof(ExperimentParams, initE);
  const size_t last = offsetof(ExperimentParams, m_rangeSettings) + sizeof(from.m_rangeSettings);
  std::memcpy(reinterpret_cast<char*>(&to) + first, reinterpret_cast<const char*>(&from) + first, last - first);
}

}  // namespace

void CEcDoc::ResetData() {
  ExperimentParams& p = m_params;
  const bool at60 = g_lineFrequency == 60;

  // Step 1: option words.
  for (std::int32_t* w :
       {&p.m_stripping, &p.m_depositAtDepositionE, &p.m_quietEOn, &p.m_precondOn, &p.m_precond2On, &p.m_e2On,
        &p.m_i2On, &p.m_e2Record, &p.m_e3On, &p.m_e4On, &p.m_e5On, &p.m_e6On, &p.m_e7On, &p.m_e8On, &p.m_e2Scan,
        &p.m_e3Scan, &p.m_e4Scan, &p.m_e5Scan, &p.m_e6Scan, &p.m_e7Scan, &p.m_e8Scan, &p.m_e2DeltaScan,
        &p.m_potentialSwap, &p.m_autoSens, &p.m_optionFlag35, &p.m_setupOption3, &p.m_individualCells,
        &p.m_runModeFlags, &p.m_centerEOn, &p.m_pulseOn, &p.m_fullCycle, &p.m_finalEOn, &p.m_auxOn,
        &p.m_optionFlag75, &p.m_qcmOn, &p.m_thirdArrayStored, &m_cellControlOption, &m_irTestDone,
        &m_irCompNextRun, &m_irTestSwitch, &m_impRunCarryOver, &m_irCompRange, &p.m_impFtMode})
    *w = 0;
  p.m_e1On = 1;
  m_cellSettings[0] = 1;

  // Step 2.
  p.compensatedR = p.paramValue7 = p.uncompensatedR = 0.0f;
  p.m_sensitivityIndex = p.m_sensitivityIndex2 = 5;
  p.m_ecnMode = 0;
  p.m_optionIndex73 = 1;
  p.m_impMode = 1;
  p.m_rangeSettings[0] = 0.0f;
  p.m_rangeSettings[1] = 5.0f;
  p.m_rangeSettings[2] = 1e-9f;
  p.m_filterSetting1 = p.m_filterSetting2 = p.m_filterSetting3 = p.m_filterSetting4 = p.m_filterSetting5 = 0;
  p.m_optionIndex72 = 0;
  m_pointCount = m_pointCountSpare = m_pointCount2 = m_pointCount3 = 0;
  p.m_pointsPerStep = 0;
  m_firstIndex = m_lastIndex = 0;
  p.m_currentPolarity = 0;

  // Step 3: float parameters.
  p.initE = p.paramValue1 = p.e2Delta = p.finalE = p.highE = p.lowE = p.centerE = p.initPositive = 0.0f;
  p.scanRate = 0.1f;
  p.incrE = 0.004f;
  p.segments = p.segments2 = 1.0f;
  p.sampleInterval = p.sampleInterval2 = 0.001f;
  p.sensitivity = p.sensitivity2 = 1e-6f;
  Fill(p.channelSensitivity, 1e-6f);
  p.quietTime = 2.0f;
  p.pulseWidth = 0.25f;
  p.pulseWidth2 = 0.05f;
  p.amplitude = 0.025f;
  p.sampleWidth = at60 ? 0.0167f : 0.02f;
  p.pulsePeriod = 0.2f;
  p.frequency = 100.0f;
  p.phase = p.endCurrentRatio = p.preelectrolysisE = p.holdTime = p.paramValue3 = p.depositionE = p.quietE =
      p.cathodicCurrent = p.anodicCurrent = p.extraValueA = p.extraValueB = p.rdeRate = 0.0f;
  p.depositionTime = 15.0f;
  p.paramValue8 = 100000.0f;
  p.runTime = 400.0f;
  const float stepT[6] = {0.0f, 0.1f, 0.1f, 0.0f, 0.1f, 0.1f};
  std::copy(stepT, stepT + 6, p.stepT);
  Fill(p.stepE, 0.0f);
  Fill(p.sweepInitE, 0.0f);
  Fill(p.sweepFinalE, 0.0f);
  Fill(p.sweepScanRate, 0.1f);
  std::fill(p.segmentRows, p.segmentRows + 12, 0);
  std::fill(m_snapshot.segmentRows, m_snapshot.segmentRows + 12, 0);
  Fill(p.precondE, 0.0f);
  Fill(p.precondT, 0.0f);

  // Step 4: graph and display words.
  m_graphType = m_graphType2 = 0;
  for (std::int32_t* w :
       {&p.m_graphSubType, &p.m_graphSubType2, &p.m_optionIndex15, &p.m_optionIndex16, &p.m_overlayIndex,
        &p.m_segmentDisplay, &p.m_xAxisSetting1, &p.m_xAxisSetting2, &p.m_yAxisSetting1, &p.m_yAxisSetting2,
        &p.m_graphSetting7, &p.m_graphSetting8, &p.m_probeMode, &p.m_scanDirection, &p.m_motorMode,
        &p.m_endCurrentMode, &p.m_segmentOption, &p.m_peakShape, &p.m_displayOptions, &p.m_currentBias,
        &p.m_longMoveAxis, &p.m_secmMode, &p.m_setupIndex7, &p.m_optionIndex86, &p.m_optionIndex87,
        &p.m_sequentialChannels})
    *w = 0;
  p.m_segmentFrom = p.m_segmentTo = 1;
  p.m_optionIndex88 = p.m_optionIndex89 = 7;
  p.m_impBand1Hz = p.m_impBand100mHz = p.m_impBand10mHz = p.m_impBand1mHz = p.m_impBand100uHz = 0;
  p.m_impBand10Hz = p.m_impBand100Hz = p.m_impBand1kHz = p.m_impBand10kHz = p.m_impBand100kHz = p.m_impBand1MHz = 1;
  p.m_optionIndex58 = 1;

  // Step 5: SECM and further floats.
  p.probeE = p.probeEOn = p.subtE = p.subtEOn = p.pulseE = p.pulseE2 = p.pulseTime = p.pulseTime2 = p.secmValue7 =
      p.endCurrentLevel = 0.0f;
  p.delayTime = 0.1f;
  p.incrDistance = 1.0f;
  p.incrTime = at60 ? 0.0333333f : 0.04f;
  p.xDistance = p.yDistance = 100.0f;
  p.maxIncr = 1.0f;
  p.secmValue6 = 5.0f;
  p.withdrawDistance = 50.0f;
  p.iMax = 0.01f;
  p.totalDataPoints = p.paramValue10 = p.paramValue11 = 1.0f;

  // Technique defaults.
  const float pulse50or60 = at60 ? 0.05f : 0.06f;
  auto bothSegments = [&](float v) { p.segments = p.segments2 = v; };
  auto bothInterval = [&](float v) { p.sampleInterval = p.sampleInterval2 = v; };
  switch (m_technique) {
    case 0:
      p.m_peakShape = 1;
      m_graphType2 = 1;
      m_sweepData = 1;
      bothSegments(2);
      break;
    case 1:
      p.m_peakShape = 1;
      m_graphType = 1;
      m_graphType2 = 1;
      m_sweepData = 1;
      break;
    case 2:
      p.m_peakShape = p.m_polarographic ? 2 : 1;
      break;
    case 3:
      m_sweepData = 1;
      p.scanRate = 0.01f;
      break;
    case 4:
      bothSegments(2);
      break;
    case 5:
      bothInterval(0.00025f);
      bothSegments(2);
      break;
    case 6:
      p.amplitude = 0.05f;
      p.pulseWidth = pulse50or60;
      p.pulsePeriod = 0.5f;
      break;
    case 7:
      p.m_peakShape = 2;
      p.pulseWidth = pulse50or60;
      break;
    case 8:
      p.frequency = 15;
      break;
    case 9:
    case 10:
      p.pulsePeriod = 1.0f;
      p.m_currentBias = 1;
      break;
    case 11:
      p.endCurrentRatio = 0;
      bothInterval(0.1f);
      p.quietTime = 0;
      break;
    case 12:
      bothInterval(1.0f);
      m_cellControlOption = 1;
      p.m_autoSens = 1;
      p.runTime = 40000;
      break;
    case 13:
      p.m_peakShape = 2;
      p.frequency = 2;
      p.rdeRate = 3000;
      p.amplitude = 100;
      m_cellControlOption = 1;
      break;
    case 14:
      p.lowFrequency = 1;
      p.highFrequency = 100000;
      p.amplitude = 0.005f;
      p.quietTime = 2;
      p.pointsPerDecade = 10;
      p.measTime = 1;
      Fill(p.impedanceCycles, 1.0f);
      p.impValue1 = p.impValue2 = p.paramValue4 = p.paramValue5 = p.paramValue6 = 1.0f;
      p.m_impBand1MHz = p.m_impBand100kHz = p.m_impBand10kHz = p.m_impBand1kHz = p.m_impBand100Hz =
          p.m_impBand10Hz = p.m_impBand1Hz = p.m_impBand100mHz = p.m_impBand10mHz = p.m_impBand1mHz =
              p.m_impBand100uHz = 12;
      p.m_currentBias = 2;
      break;
    case 15:
      p.lowE = -1;
      p.highE = 1;
      p.stepT[0] = 10, p.stepT[1] = 10, p.stepT[2] = 0, p.stepT[3] = 0;
      bothInterval(0.1f);
      p.m_secondChannel = 0;
      m_cellControlOption = 1;
      break;
    case 16:
      p.quietTime = 0;
      p.m_stripping = 1;
      p.m_depositAtDepositionE = 1;
      bothInterval(0.01f);
      m_cellControlOption = 1;
      break;
    case 17:
      p.amplitude = 0.005f;
      bothInterval(2);
      p.frequency = 1000;
      p.runTime = 1500;
      p.impedanceCycles[0] = 5;
      p.m_currentBias = 2;
      break;
    case 18:
    case 20:
      p.runTime = 1500;
      bothSegments(400);
      p.quietTime = 0;
      break;
    case 19:
      p.incrE = 0;
      p.stepT[0] = 0.1f;
      p.runTime = 1500;
      bothSegments(400);
      p.amplitude = 0.05f;
      p.quietTime = 0;
      break;
    case 21:
      p.lowE = -1;
      p.highE = 1;
      bothInterval(0.1f);
      p.scanRate = 1e-10f;
      m_cellControlOption = 1;
      break;
    case 22:
      p.amplitude = 0.05f;
      p.pulseWidth = 0.2f;
      p.pulseWidth2 = pulse50or60;
      p.pulsePeriod = 0.5f;
      break;
    case 23:
      p.xDistance = 80;
      p.yDistance = 80;
      p.endCurrentRatio = 75;
      g_paramOptionAfterOrigin = 1;
      m_cellControlOption = 1;
      break;
    case 24:
      p.endCurrentRatio = 75;
      g_paramOptionAfterOrigin = 1;
      m_cellControlOption = 1;
      break;
    case 25:
      p.incrDistance = 0.5f;
      p.cathodicCurrent = 1e-9f;
      m_cellControlOption = 1;
      break;
    case 26:
      p.lowE = -1;
      p.highE = 1;
      bothInterval(0.1f);
      p.quietTime = 0;
      break;
    case 27:
      p.m_peakShape = 1;
      Fill(p.stepT, 0.0f);
      p.sampleInterval2 = 0.001f;
      p.runTime = 0.002f;
      break;
    case 28:
      p.amplitude = 0.005f;
      p.incrE = 0.05f;
      p.frequency = 1000;
      p.impedanceCycles[0] = 5;
      p.m_currentBias = 2;
      break;
    case 29:
      Fill(p.stepT, 0.0f);
      p.stepT[0] = 0.2f;
      bothInterval(0.002f);
      g_autoSmooth = 0;
      break;
    case 30:
      bothInterval(0.1f);
      p.m_qcmOn = 1;
      break;
    case 31:
      Fill(p.sweepScanRate, 0.1f);
      Fill(p.stepT, 0.2f);
      p.segments = 100;
      break;
    case 32:
      p.lowE = -1;
      p.highE = 1;
      Fill(p.stepT, 0.0f);
      p.stepT[0] = 10;
      bothInterval(0.002f);
      g_autoSmooth = 0;
      m_cellControlOption = 1;
      break;
    case 33:
      Fill(p.stepT, 0.2f);
      bothSegments(400);
      g_autoSmooth = 0;
      break;
    case 34:
      p.endCurrentRatio = 75;
      g_paramOptionAfterOrigin = 0;
      m_cellControlOption = 1;
      break;
    case 35:
      break;
    case 36:
      p.cathodicCurrent = 0.02f;
      p.stepT[0] = 1.5f, p.stepT[1] = 0.5f, p.stepT[2] = 0.5f;
      p.amplitude = 30;
      p.sampleInterval2 = 0.1f;
      p.segments = 1000;
      break;
    case 37:
      bothInterval(0.1f);
      p.m_sensitivityIndex2 = 2;
      break;
    case 38:
      p.m_samplingFlags[0] = p.m_samplingFlags[1] = 1;
      p.m_setupIndex2 = p.m_setupIndex3 = p.m_e5Gain = p.m_e6Gain = p.m_probeMode = 0;
      p.sampleInterval = 1e-6f;
      p.frequency = 976562.5f;
      p.phase = 0;
      p.m_pointsPerStep = 4096;
      break;
    case 39:
      p.segments = 2;
      p.impedanceCycles[1] = 2;
      p.runTime = 2;
      p.sampleWidth = 0.001f;
      p.pulseWidth = 1;
      p.pulseWidth2 = 1;
      p.stepT[0] = 0.002f, p.stepT[1] = 0.002f;
      p.delayTime = 0;
      p.totalDataPoints = 0;
      p.m_scanDirection = p.m_probeMode = p.m_motorMode = 0;
      m_cellControlOption = 1;
      break;
    case 40:
      p.amplitude = 3;
      p.pulsePeriod = 0.1f;
      p.frequency = 5000;
      p.runTime = 400;
      break;
    case 41:
      p.amplitude = 0.06f;
      p.frequency = 30;
      p.runTime = 64;
      p.totalDataPoints = 32768;
      p.segments = 1;
      break;
    case 42:
      p.cathodicCurrent = 1e-9f;
      p.sampleInterval = 0.1f;
      p.runTime = 30;
      p.m_sensitivityIndex = 8;
      p.sensitivity = 1e-9f;
      p.m_scanDirection = 1;
      break;
    case 43:
      p.lowE = 0;
      p.highE = 1;
      p.initPositive = 1;
      p.stepT[0] = 10, p.stepT[1] = 10, p.stepT[2] = 0, p.stepT[3] = 0;
      bothInterval(0.2f);
      break;
    default:
      break;
  }

  // Step 3 of the reset: the snapshot takes the index words, counts and parameters.
  CopyIndexWords(m_snapshot, p);
  CopyFloatParams(m_snapshot, p);
  m_plotPointCount = m_pointCount;
  m_plotPointCount2 = m_pointCount2;
  m_plotPointCount3 = m_pointCount3;
  m_plotRangeStart = m_firstIndex;
  m_plotRangeEnd = m_lastIndex;
  m_snapshot.phase = 0.0f;
  m_snapshot.withdrawDistance = 50.0f;
  m_snapshot.endCurrentLevel = 0.0f;
  m_snapshot.iMax = 0.01f;
  m_snapshot.totalDataPoints = 1.0f;

  m_fileName = "Empty";
  SetTitle(m_fileName);
}
