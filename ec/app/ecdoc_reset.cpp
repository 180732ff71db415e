// Technique defaults and the "Empty" state of the document.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/ecdoc.h"
#include "base/settings.h"
#include "base/techname.h"

namespace {

template <size_t N>
void Fill(float (&a)[N], float v) {
  std::fill(a, a + N, v);
}

// The index words of the record, from m_filterSetting1 to m_secmModeOption as one
// block, and the index words of the parameter record that the data file stores.
void CopyIndexWords(ExperimentParams& to, const ExperimentParams& from) {
  const size_t first = offsetof(ExperimentParams, m_filterSetting1);
  const size_t last = offsetof(ExperimentParams, m_secmModeOption) + sizeof(std::int32_t);
  std::memcpy(reinterpret_cast<char*>(&to) + first, reinterpret_cast<const char*>(&from) + first, last - first);
  to.m_sensIndex = from.m_sensIndex;
  to.m_sens2Index = from.m_sens2Index;
  to.m_model = from.m_model;
  to.m_priority = from.m_priority;
  to.m_smplChannel = from.m_smplChannel;
  to.m_longAxisY = from.m_longAxisY;
  to.m_stopMode = from.m_stopMode;
  to.m_biasDc = from.m_biasDc;
  to.m_motor = from.m_motor;
  std::copy(std::begin(from.m_impPointsPerDecade), std::end(from.m_impPointsPerDecade), to.m_impPointsPerDecade);
  to.m_ecnMode = from.m_ecnMode;
  to.m_impMode = from.m_impMode;
  to.m_secmMode = from.m_secmMode;
  to.m_scanDirection = from.m_scanDirection;
}

// The float parameters: those of the parameter record (m_initE to m_tiltY) and
// the further ones (compensatedR to m_rangeSettings), each as one block.
void CopyFloatParams(ExperimentParams& to, const ExperimentParams& from) {
  auto block = [&](size_t first, size_t last) {
    std::memcpy(reinterpret_cast<char*>(&to) + first, reinterpret_cast<const char*>(&from) + first, last - first);
  };
  block(offsetof(ExperimentParams, m_initE), offsetof(ExperimentParams, m_tiltY) + sizeof(float));
  block(offsetof(ExperimentParams, compensatedR),
        offsetof(ExperimentParams, m_rangeSettings) + sizeof(from.m_rangeSettings));
}

}  // namespace

void CEcDoc::ResetData() {
  ExperimentParams& p = m_params;
  const bool at60 = g_lineFrequency == 60;

  // Step 1: option words.
  for (std::int32_t* w :
       {&p.m_stripping, &p.m_depositAtDepositionE, &p.m_quietEOn, &p.m_precondOn, &p.m_precond2On, &p.m_e2On,
        &p.m_i2On, &p.m_e2Record, &p.m_e3On, &p.m_e4On, &p.m_e5On, &p.m_e6On, &p.m_e7On, &p.m_e8On, &p.m_e2Scan,
        &p.m_e3Scan, &p.m_e4Scan, &p.m_e5Scan, &p.m_e6Scan, &p.m_e7Scan, &p.m_e8Scan, &p.m_e2DiffScan,
        &p.m_swapElectrodes, &p.m_autoSens, &p.m_optionFlag35, &p.m_setupOption3, &p.m_individualCells,
        &p.m_runModeFlags, &p.m_ocpCenter, &p.m_e1PulseOn, &p.m_fullCycle, &p.m_finalEEnabled, &p.m_auxRecord,
        &p.m_optionFlag75, &p.m_qcmOn, &p.m_thirdArrayStored, &m_cellControlOption, &m_irTestDone,
        &m_irCompNextRun, &m_irTestSwitch, &m_impRunCarryOver, &m_irCompRange, &p.m_impFtMode})
    *w = 0;
  p.m_e1On = 1;
  m_cellSettings[0] = 1;
  m_corrosion.segment = 0;  // the corrosion rate starts on the first segment of new data

  // Step 2.
  p.compensatedR = p.paramValue7 = p.uncompensatedR = 0.0f;
  p.m_sensIndex = p.m_sens2Index = 5;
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
  p.m_priority = 0;

  // Step 3: float parameters.
  p.m_initE = p.paramValue1 = p.m_diffE = p.m_finalE = p.m_highE = p.m_lowE = p.centerE = p.m_initPolarity = 0.0f;
  p.m_scanRate = 0.1f;
  p.m_incrE = 0.004f;
  p.m_segments = p.m_sweepSegments = 1.0f;
  p.m_si = p.m_dataInterval = 0.001f;
  p.m_sensitivity = p.m_sensitivity2 = 1e-6f;
  Fill(p.channelSensitivity, 1e-6f);
  p.m_quietTime = 2.0f;
  p.m_pulseWidth = 0.25f;
  p.m_pulseWidth2 = 0.05f;
  p.m_amplitude = 0.025f;
  p.m_sampleWidth = at60 ? 0.0167f : 0.02f;
  p.m_period = 0.2f;
  p.m_freq = 100.0f;
  p.m_phase = p.m_endCurrentRatio = p.m_preE = p.m_holdTime = p.paramValue3 = p.m_depE = p.quietE =
      p.m_current = p.m_current2 = p.extraValueA = p.extraValueB = p.m_rotationRate = 0.0f;
  p.m_depTime = 15.0f;
  p.paramValue8 = 100000.0f;
  p.m_runTime = 400.0f;
  const float kStepTimes[6] = {0.0f, 0.1f, 0.1f, 0.0f, 0.1f, 0.1f};
  std::copy(kStepTimes, kStepTimes + 6, p.m_stepTime);
  Fill(p.m_stepE, 0.0f);
  Fill(p.extraStepE, 0.0f);
  Fill(p.m_stepE2, 0.0f);
  Fill(p.m_stepTime2, 0.0f);
  Fill(p.m_stepRate, 0.1f);
  std::fill(p.segmentRows, p.segmentRows + 12, 0);
  std::fill(m_snapshot.segmentRows, m_snapshot.segmentRows + 12, 0);
  Fill(p.precondE, 0.0f);
  Fill(p.precondT, 0.0f);

  // Step 4: graph and display words.
  m_graphType = m_graphType2 = 0;
  for (std::int32_t* w :
       {&p.m_graphSubType, &p.m_graphSubType2, &p.m_optionIndex15, &p.m_optionIndex16, &p.m_overlayIndex,
        &p.m_segmentDisplay, &p.m_xAxisSetting1, &p.m_xAxisSetting2, &p.m_yAxisSetting1, &p.m_yAxisSetting2,
        &p.m_graphSetting7, &p.m_graphSetting8, &p.m_smplChannel, &p.m_scanDirection, &p.m_motor,
        &p.m_stopMode, &p.m_segmentOption, &p.m_peakShape, &p.m_displayOptions, &p.m_biasDc,
        &p.m_longAxisY, &p.m_secmMode, &p.m_setupIndex7, &p.m_optionIndex86, &p.m_optionIndex87,
        &p.m_sequentialChannels})
    *w = 0;
  p.m_segmentFrom = p.m_segmentTo = 1;
  p.m_optionIndex88 = p.m_optionIndex89 = 7;
  // Points per decade: 0 for the bands below 1 Hz (entries 0-4), 1 above (entries 5-10).
  std::fill(p.m_impPointsPerDecade, p.m_impPointsPerDecade + 5, 0);
  std::fill(p.m_impPointsPerDecade + 5, p.m_impPointsPerDecade + 11, 1);
  p.m_optionIndex58 = 1;

  // Step 5: SECM and further floats.
  p.m_probeE = p.m_probeE2 = p.m_substrateE = p.m_substrateE2 = p.m_pulseE = p.m_pulseE2 = p.m_pulseTime = p.m_pulseTime2 = p.secmValue7 =
      p.m_iLimitLow = 0.0f;
  p.m_delayTime = 0.1f;
  p.m_incrDist = 1.0f;
  p.m_incrTime = at60 ? 0.0333333f : 0.04f;
  p.m_xDist = p.m_yDist = 100.0f;
  p.m_maxIncr = 1.0f;
  p.secmValue6 = 5.0f;
  p.m_withdrawDist = 50.0f;
  p.m_iLimitHigh = 0.01f;
  p.m_tolerance = p.paramValue10 = p.paramValue11 = 1.0f;

  // Technique defaults.
  const float pulse50or60 = at60 ? 0.05f : 0.06f;
  auto bothSegments = [&](float v) { p.m_segments = p.m_sweepSegments = v; };
  auto bothInterval = [&](float v) { p.m_si = p.m_dataInterval = v; };
  switch (m_technique) {
    case kTechCv:
      p.m_peakShape = 1;
      m_graphType2 = 1;
      m_sweepData = 1;
      bothSegments(2);
      break;
    case kTechLsv:
      p.m_peakShape = 1;
      m_graphType = 1;
      m_graphType2 = 1;
      m_sweepData = 1;
      break;
    case kTechScv: p.m_peakShape = p.m_polarographic ? 2 : 1; break;
    case kTechTafel:
      m_sweepData = 1;
      p.m_scanRate = 0.01f;
      break;
    case kTechCa: bothSegments(2); break;
    case kTechCc:
      bothInterval(0.00025f);
      bothSegments(2);
      break;
    case kTechDpv:
      p.m_amplitude = 0.05f;
      p.m_pulseWidth = pulse50or60;
      p.m_period = 0.5f;
      break;
    case kTechNpv:
      p.m_peakShape = 2;
      p.m_pulseWidth = pulse50or60;
      break;
    case kTechSwv: p.m_freq = 15; break;
    case kTechAcv:
    case kTechShacv:
      p.m_period = 1.0f;
      p.m_biasDc = 1;
      break;
    case kTechIt:
      p.m_endCurrentRatio = 0;
      bothInterval(0.1f);
      p.m_quietTime = 0;
      break;
    case kTechBe:
      bothInterval(1.0f);
      m_cellControlOption = 1;
      p.m_autoSens = 1;
      p.m_runTime = 40000;
      break;
    case kTechHmv:
      p.m_peakShape = 2;
      p.m_freq = 2;
      p.m_rotationRate = 3000;
      p.m_amplitude = 100;
      m_cellControlOption = 1;
      break;
    case kTechImp:
      p.m_lowFreq = 1;
      p.m_highFreq = 100000;
      p.m_amplitude = 0.005f;
      p.m_quietTime = 2;
      p.m_pointsPerDecade = 10;
      p.m_measTime = 1;
      std::fill(p.m_impCycles + 5, p.m_impCycles + 11, 1.0f);  // the six bands below 10 Hz
      p.impValue1 = p.impValue2 = p.paramValue4 = p.paramValue5 = p.paramValue6 = 1.0f;
      std::fill(std::begin(p.m_impPointsPerDecade), std::end(p.m_impPointsPerDecade), 12);
      p.m_biasDc = 2;
      break;
    case kTechCp:
      p.m_lowE = -1;
      p.m_highE = 1;
      p.m_stepTime[0] = 10, p.m_stepTime[1] = 10, p.m_stepTime[2] = 0, p.m_stepTime[3] = 0;
      bothInterval(0.1f);
      p.m_secondChannel = 0;
      m_cellControlOption = 1;
      break;
    case kTechPsa:
      p.m_quietTime = 0;
      p.m_stripping = 1;
      p.m_depositAtDepositionE = 1;
      bothInterval(0.01f);
      m_cellControlOption = 1;
      break;
    case kTechImpt:
      p.m_amplitude = 0.005f;
      bothInterval(2);
      p.m_freq = 1000;
      p.m_runTime = 1500;
      p.m_impCycles[5] = 5;
      p.m_biasDc = 2;
      break;
    case kTechDpa:
    case kTechDdpa:
      p.m_runTime = 1500;
      bothSegments(400);
      p.m_quietTime = 0;
      break;
    case kTechTpa:
      p.m_incrE = 0;
      p.m_stepTime[0] = 0.1f;
      p.m_runTime = 1500;
      bothSegments(400);
      p.m_amplitude = 0.05f;
      p.m_quietTime = 0;
      break;
    case kTechCpcr:
      p.m_lowE = -1;
      p.m_highE = 1;
      bothInterval(0.1f);
      p.m_scanRate = 1e-10f;
      m_cellControlOption = 1;
      break;
    case kTechDnpv:
      p.m_amplitude = 0.05f;
      p.m_pulseWidth = 0.2f;
      p.m_pulseWidth2 = pulse50or60;
      p.m_period = 0.5f;
      break;
    case kTechSecm:
      p.m_xDist = 80;
      p.m_yDist = 80;
      p.m_endCurrentRatio = 75;
      g_paramOptionAfterOrigin = 1;
      m_cellControlOption = 1;
      break;
    case kTechPac:
      p.m_endCurrentRatio = 75;
      g_paramOptionAfterOrigin = 1;
      m_cellControlOption = 1;
      break;
    case kTechPsc:
      p.m_incrDist = 0.5f;
      p.m_current = 1e-9f;
      m_cellControlOption = 1;
      break;
    case kTechOcpt:
      p.m_lowE = -1;
      p.m_highE = 1;
      bothInterval(0.1f);
      p.m_quietTime = 0;
      break;
    case kTechSsf:
      p.m_peakShape = 1;
      Fill(p.m_stepTime, 0.0f);
      p.m_dataInterval = 0.001f;
      p.m_runTime = 0.002f;
      break;
    case kTechImpe:
      p.m_amplitude = 0.005f;
      p.m_incrE = 0.05f;
      p.m_freq = 1000;
      p.m_impCycles[5] = 5;
      p.m_biasDc = 2;
      break;
    case kTechStep:
      Fill(p.m_stepTime, 0.0f);
      p.m_stepTime[0] = 0.2f;
      bothInterval(0.002f);
      g_autoSmooth = 0;
      break;
    case kTechQcm:
      bothInterval(0.1f);
      p.m_qcmOn = 1;
      break;
    case kTechSstep:
      Fill(p.m_stepRate, 0.1f);
      Fill(p.m_stepTime, 0.2f);
      p.m_segments = 100;
      break;
    case kTechIstep:
      p.m_lowE = -1;
      p.m_highE = 1;
      Fill(p.m_stepTime, 0.0f);
      p.m_stepTime[0] = 10;
      bothInterval(0.002f);
      g_autoSmooth = 0;
      m_cellControlOption = 1;
      break;
    case kTechIpad:
      Fill(p.m_stepTime, 0.2f);
      bothSegments(400);
      g_autoSmooth = 0;
      break;
    case kTechSpc:
      p.m_endCurrentRatio = 75;
      g_paramOptionAfterOrigin = 0;
      m_cellControlOption = 1;
      break;
    case kTechSwg: break;
    case kTechSonic:
      p.m_current = 0.02f;
      p.m_stepTime[0] = 1.5f, p.m_stepTime[1] = 0.5f, p.m_stepTime[2] = 0.5f;
      p.m_amplitude = 30;
      p.m_dataInterval = 0.1f;
      p.m_segments = 1000;
      break;
    case kTechEcn:
      bothInterval(0.1f);
      p.m_sens2Index = 2;
      break;
    case kTechSmpl:
      p.m_samplingFlags[0] = p.m_samplingFlags[1] = 1;
      p.m_setupIndex2 = p.m_setupIndex3 = p.m_e5Gain = p.m_e6Gain = p.m_smplChannel = 0;
      p.m_si = 1e-6f;
      p.m_freq = 976562.5f;
      p.m_phase = 0;
      p.m_pointsPerStep = 4096;
      break;
    case kTechSisecm:
      p.m_segments = 2;
      p.m_impCycles[6] = 2;
      p.m_runTime = 2;
      p.m_sampleWidth = 0.001f;
      p.m_pulseWidth = 1;
      p.m_pulseWidth2 = 1;
      p.m_stepTime[0] = 0.002f, p.m_stepTime[1] = 0.002f;
      p.m_delayTime = 0;
      p.m_tolerance = 0;
      p.m_scanDirection = p.m_smplChannel = p.m_motor = 0;
      m_cellControlOption = 1;
      break;
    case kTechLvdt:
      p.m_amplitude = 3;
      p.m_period = 0.1f;
      p.m_freq = 5000;
      p.m_runTime = 400;
      break;
    case kTechFtacv:
      p.m_amplitude = 0.06f;
      p.m_freq = 30;
      p.m_runTime = 64;
      p.m_tolerance = 32768;
      p.m_segments = 1;
      break;
    case kTechZccc:
      p.m_current = 1e-9f;
      p.m_si = 0.1f;
      p.m_runTime = 30;
      p.m_sensIndex = 8;
      p.m_sensitivity = 1e-9f;
      p.m_scanDirection = 1;
      break;
    case kTechIchrg:
      p.m_lowE = 0;
      p.m_highE = 1;
      p.m_initPolarity = 1;
      p.m_stepTime[0] = 10, p.m_stepTime[1] = 10, p.m_stepTime[2] = 0, p.m_stepTime[3] = 0;
      bothInterval(0.2f);
      break;
    default:
      break;
  }

  m_graphTypeLoaded = m_graphType;  // the technique's default plot kind
  // Step 3 of the reset: the snapshot takes the index words, counts and parameters.
  CopyIndexWords(m_snapshot, p);
  CopyFloatParams(m_snapshot, p);
  m_plotPointCount = m_pointCount;
  m_plotPointCount2 = m_pointCount2;
  m_plotPointCount3 = m_pointCount3;
  m_plotRangeStart = m_firstIndex;
  m_plotRangeEnd = m_lastIndex;
  m_snapshot.m_phase = 0.0f;
  m_snapshot.m_withdrawDist = 50.0f;
  m_snapshot.m_iLimitLow = 0.0f;
  m_snapshot.m_iLimitHigh = 0.01f;
  m_snapshot.m_tolerance = 1.0f;

  m_fileName = "Empty";
  SetTitle(m_fileName);
}
