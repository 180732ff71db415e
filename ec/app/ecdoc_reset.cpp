// Technique defaults and the "Empty" state of the document.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "app/ecdoc.h"
#include "base/settings.h"
#include "base/techmodes.h"
#include "base/techtraits.h"

namespace {

// The array is taken by reference so that its length is deduced: the whole array is filled and the
// caller passes no count. A plain pointer does not match the parameter and is refused at compile
// time.
template <size_t N>
void Fill(float (&a)[N], float v) {
  std::fill(a, a + N, v);
}

// The index words of the record, from m_filterSetting1 to m_secmModeOption as one
// block, and the index words of the parameter record that the data file stores.
void CopyIndexWords(ExperimentParams& to, const ExperimentParams& from) {
  // The block is found by byte offsets, so it depends on the order in which ExperimentParams
  // declares its members. A member inserted between these two is copied with them, and one moved
  // out of the span drops out of the copy without any compile error. The size of the end member is
  // added so that m_secmModeOption itself is included.
  const size_t first = offsetof(ExperimentParams, m_filterSetting1);
  const size_t last = offsetof(ExperimentParams, m_secmModeOption) + sizeof(std::int32_t);
  std::memcpy(reinterpret_cast<char*>(&to) + first, reinterpret_cast<const char*>(&from) + first, last - first);
  // From here the words are copied by name. A new index word that is declared outside the block
  // above needs its own line here, or the target record keeps its old value.
  to.m_sensIndex = from.m_sensIndex;
  to.m_sens2Index = from.m_sens2Index;
  to.m_model = from.m_model;
  to.m_priority = from.m_priority;
  to.m_smplChannel = from.m_smplChannel;
  to.m_longAxisY = from.m_longAxisY;
  to.m_stopMode = from.m_stopMode;
  to.m_biasDc = from.m_biasDc;
  to.m_motor = from.m_motor;
  // Both sides are the same member of the same type, so the source's length also fits the target.
  std::copy(std::begin(from.m_impPointsPerDecade), std::end(from.m_impPointsPerDecade), to.m_impPointsPerDecade);
  to.m_ecnMode = from.m_ecnMode;
  to.m_impMode = from.m_impMode;
  to.m_secmMode = from.m_secmMode;
  to.m_scanDirection = from.m_scanDirection;
}

// The float parameters: those of the parameter record (m_initE to m_tiltY) and
// the further ones (compensatedR to m_rangeSettings), each as one block.
void CopyFloatParams(ExperimentParams& to, const ExperimentParams& from) {
  // Copies the bytes from offset first up to, but not including, offset last, between the same
  // places in both records. As with the index words, the declaration order decides what travels,
  // and members in the span must be plain data that a byte copy can reproduce.
  auto block = [&](size_t first, size_t last) {
    std::memcpy(reinterpret_cast<char*>(&to) + first, reinterpret_cast<const char*>(&from) + first, last - first);
  };
  // The end offset includes the last member: one float for m_tiltY here, the whole array for
  // m_rangeSettings in the next call.
  block(offsetof(ExperimentParams, m_initE), offsetof(ExperimentParams, m_tiltY) + sizeof(float));
  block(offsetof(ExperimentParams, compensatedR),
        offsetof(ExperimentParams, m_rangeSettings) + sizeof(from.m_rangeSettings));
}

// Sets the value that one entry of a technique's defaults names.
void ApplyDefault(CEcDoc& doc, const ParamDefault& d, bool at60) {
  ExperimentParams& p = doc.m_params;
  const float v = at60 ? d.valueAt60Hz : d.value;
  // The table holds its values as floats, integer settings included. The cast drops any fraction
  // toward zero, so 2.0 gives 2 and 2.9 would also give 2.
  const std::int32_t n = static_cast<std::int32_t>(v);
  // Serves the array parameters. A negative index sets every element, an index inside the array
  // sets that one, and an index past the end changes nothing. The negative test has to come first:
  // cast to size_t, -1 would become a huge number and the entry would be skipped instead of
  // filling the array. The value is converted to the element's own type.
  auto each = [&](auto& array) {  // one element, or every element
    using T = std::remove_reference_t<decltype(array[0])>;
    if (d.index < 0) std::fill(std::begin(array), std::end(array), static_cast<T>(v));
    else if (static_cast<size_t>(d.index) < std::size(array)) array[d.index] = static_cast<T>(v);
  };
  // Each entry changes the setting its kind names, and a kind without a case here would leave the
  // document as it is. Most cases write m_params, a few write the document's own words.
  switch (d.param) {
    case DefaultParam::kGraphType: doc.m_graphType = n; break;
    case DefaultParam::kGraphType2: doc.m_graphType2 = n; break;
    case DefaultParam::kSweepData: doc.m_sweepData = n; break;
    case DefaultParam::kCellControl: doc.m_cellControlOption = n; break;
    // This setting and g_autoSmooth below are globals, not members of the document, so applying a
    // technique's defaults changes them outside this document too.
    case DefaultParam::kAfterOriginOption: g_paramOptionAfterOrigin = n; break;
    case DefaultParam::kAutoSmooth: g_autoSmooth = n; break;
    case DefaultParam::kPeakShape: p.m_peakShape = n; break;
    // The table value is ignored here: the shape is 2 when m_polarographic is nonzero and 1
    // otherwise. No case in this switch sets m_polarographic, so the result rests on what the
    // record already held.
    case DefaultParam::kPolarographicPeakShape: p.m_peakShape = p.m_polarographic ? 2 : 1; break;
    case DefaultParam::kScanRate: p.m_scanRate = v; break;
    // Sets both segment counts, while kSegmentCount below sets m_segments alone. After ResetData's
    // base value of 1, a kSegmentCount entry of 4 gives m_segments 4 and leaves m_sweepSegments at
    // 1.
    case DefaultParam::kSegments: p.m_segments = p.m_sweepSegments = v; break;
    case DefaultParam::kSegmentCount: p.m_segments = v; break;
    // The same split as for segments: this kind keeps the sample interval and the data interval
    // equal, and the two kinds below set one of them each.
    case DefaultParam::kSampleInterval: p.m_si = p.m_dataInterval = v; break;
    case DefaultParam::kSampleIntervalOnly: p.m_si = v; break;
    case DefaultParam::kDataInterval: p.m_dataInterval = v; break;
    case DefaultParam::kAmplitude: p.m_amplitude = v; break;
    case DefaultParam::kPulseWidth: p.m_pulseWidth = v; break;
    case DefaultParam::kPulseWidth2: p.m_pulseWidth2 = v; break;
    case DefaultParam::kPeriod: p.m_period = v; break;
    case DefaultParam::kFrequency: p.m_freq = v; break;
    case DefaultParam::kPhase: p.m_phase = v; break;
    case DefaultParam::kEndCurrentRatio: p.m_endCurrentRatio = v; break;
    case DefaultParam::kQuietTime: p.m_quietTime = v; break;
    case DefaultParam::kRunTime: p.m_runTime = v; break;
    case DefaultParam::kRotationRate: p.m_rotationRate = v; break;
    case DefaultParam::kLowFrequency: p.m_lowFreq = v; break;
    case DefaultParam::kHighFrequency: p.m_highFreq = v; break;
    case DefaultParam::kPointsPerDecade: p.m_pointsPerDecade = v; break;
    case DefaultParam::kMeasureTime: p.m_measTime = v; break;
    case DefaultParam::kImpedanceFactors:
      p.impValue1 = p.impValue2 = p.paramValue4 = p.paramValue5 = p.paramValue6 = v;
      break;
    case DefaultParam::kLowE: p.m_lowE = v; break;
    case DefaultParam::kHighE: p.m_highE = v; break;
    case DefaultParam::kIncrE: p.m_incrE = v; break;
    case DefaultParam::kInitPolarity: p.m_initPolarity = v; break;
    case DefaultParam::kCurrent: p.m_current = v; break;
    case DefaultParam::kSensitivity: p.m_sensitivity = v; break;
    case DefaultParam::kSensitivityIndex: p.m_sensIndex = n; break;
    case DefaultParam::kSensitivity2Index: p.m_sens2Index = n; break;
    case DefaultParam::kSampleWidth: p.m_sampleWidth = v; break;
    case DefaultParam::kDelayTime: p.m_delayTime = v; break;
    case DefaultParam::kTolerance: p.m_tolerance = v; break;
    case DefaultParam::kXDistance: p.m_xDist = v; break;
    case DefaultParam::kYDistance: p.m_yDist = v; break;
    case DefaultParam::kIncrDistance: p.m_incrDist = v; break;
    case DefaultParam::kPointsPerStep: p.m_pointsPerStep = n; break;
    case DefaultParam::kBiasDc: p.m_biasDc = n; break;
    case DefaultParam::kAutoSensitivity: p.m_autoSens = n; break;
    case DefaultParam::kSecondChannel: p.m_secondChannel = n; break;
    case DefaultParam::kStripping: p.m_stripping = n; break;
    case DefaultParam::kDepositAtDepositionE: p.m_depositAtDepositionE = n; break;
    case DefaultParam::kQcm: p.m_qcmOn = n; break;
    case DefaultParam::kScanDirection: p.m_scanDirection = n; break;
    case DefaultParam::kSamplingChannel: p.m_smplChannel = n; break;
    case DefaultParam::kMotor: p.m_motor = n; break;
    case DefaultParam::kSetupIndex2: p.m_setupIndex2 = n; break;
    case DefaultParam::kSetupIndex3: p.m_setupIndex3 = n; break;
    case DefaultParam::kE5Gain: p.m_e5Gain = n; break;
    case DefaultParam::kE6Gain: p.m_e6Gain = n; break;
    case DefaultParam::kStepTime: each(p.m_stepTime); break;
    case DefaultParam::kStepRate: each(p.m_stepRate); break;
    case DefaultParam::kImpedanceCycles: each(p.m_impCycles); break;
    case DefaultParam::kImpedancePointsPerDecade: each(p.m_impPointsPerDecade); break;
    case DefaultParam::kSamplingFlags: each(p.m_samplingFlags); break;
  }
}

}  // namespace

// Works in layers, and the order matters. General values are written first, then the entries for
// m_technique override them, and then the result is copied to the snapshot and the plot counts.
// m_technique must therefore be set before the call. For example, m_scanRate is 0.1 unless the
// technique's row has a kScanRate entry.
void CEcDoc::ResetData() {
  ExperimentParams& p = m_params;
  // Any line frequency other than 60 takes the second value of each pair, here and in the
  // technique's entries.
  const bool at60 = g_lineFrequency == 60;

  // Option words off; electrode 1 and the first cell on.
  for (std::int32_t* w :
       {&p.m_stripping, &p.m_depositAtDepositionE, &p.m_quietEOn, &p.m_precondOn, &p.m_precond2On, &p.m_e2On,
        &p.m_i2On, &p.m_e2Record, &p.m_e3On, &p.m_e4On, &p.m_e5On, &p.m_e6On, &p.m_e7On, &p.m_e8On, &p.m_e2Scan,
        &p.m_e3Scan, &p.m_e4Scan, &p.m_e5Scan, &p.m_e6Scan, &p.m_e7Scan, &p.m_e8Scan, &p.m_e2DiffScan,
        &p.m_swapElectrodes, &p.m_autoSens, &p.m_optionFlag35, &p.m_setupOption3, &p.m_individualCells,
        &p.m_runModeFlags, &p.m_ocpCenter, &p.m_e1PulseOn, &p.m_fullCycle, &p.m_finalEEnabled, &p.m_auxRecord,
        &p.m_optionFlag75, &p.m_qcmOn, &p.m_thirdArrayStored, &m_cellControlOption, &m_irTestDone,
        &m_irCompNextRun, &m_irTestSwitch, &m_run.impFollowUp, &m_irCompRange, &p.m_impFtMode})
    *w = 0;
  p.m_auxCurrentControl = 0;  // chronopotentiometry's two-current mode: the technique's own option
  p.m_e1On = 1;
  m_cellSettings[0] = 1;
  m_corrosion.segment = 0;  // the corrosion rate starts on the first segment of new data
  ForgetOldResults();

  // Resistances, sensitivity and mode indices, ranges, filters and point counts.
  p.compensatedR = p.paramValue7 = p.uncompensatedR = 0.0f;
  p.m_sensIndex = p.m_sens2Index = 5;
  p.m_ecnMode = 0;
  p.m_optionIndex73 = 1;
  p.m_impMode = kImpModeSingleFreq;
  p.m_rangeSettings[0] = 0.0f;
  p.m_rangeSettings[1] = 5.0f;
  p.m_rangeSettings[2] = 1e-9f;
  p.m_filterSetting1 = p.m_filterSetting2 = p.m_filterSetting3 = p.m_filterSetting4 = p.m_filterSetting5 = 0;
  p.m_optionIndex72 = 0;
  // With the counts and the index range at zero, the plot copies made from them near the end are
  // zero too, so no old points remain to be drawn.
  m_pointCount = m_pointCountSpare = m_pointCount2 = m_pointCount3 = 0;
  p.m_pointsPerStep = 0;
  m_firstIndex = m_lastIndex = 0;
  p.m_priority = 0;

  // Potentials, rates, times and the other float parameters.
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
  // One mains period: 1/60 s is about 0.0167 and 1/50 s is 0.02. Sampling over a whole period
  // averages out mains pickup.
  p.m_sampleWidth = at60 ? 0.0167f : 0.02f;
  p.m_period = 0.2f;
  p.m_freq = 100.0f;
  p.m_phase = p.m_endCurrentRatio = p.m_preE = p.m_holdTime = p.paramValue3 = p.m_depE = p.quietE =
      p.m_current = p.m_current2 = p.extraValueA = p.extraValueB = p.m_rotationRate = 0.0f;
  p.m_depTime = 15.0f;
  p.paramValue8 = 100000.0f;
  p.m_runTime = 400.0f;
  const float kStepTimes[6] = {0.0f, 0.1f, 0.1f, 0.0f, 0.1f, 0.1f};
  // Copies six entries, so m_stepTime must have at least that many. A kStepTime entry of the
  // technique can still replace one of them or all.
  std::copy(kStepTimes, kStepTimes + 6, p.m_stepTime);
  Fill(p.m_stepE, 0.0f);
  Fill(p.extraStepE, 0.0f);
  Fill(p.m_stepE2, 0.0f);
  Fill(p.m_stepTime2, 0.0f);
  Fill(p.m_stepRate, 0.1f);
  std::fill(p.segmentRows, p.segmentRows + 12, 0);
  // The snapshot's rows are cleared directly, as the copy functions called later do not name this
  // array.
  std::fill(m_snapshot.segmentRows, m_snapshot.segmentRows + 12, 0);
  Fill(p.precondE, 0.0f);
  Fill(p.precondT, 0.0f);

  // Graph and display words.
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
  // A kImpedancePointsPerDecade entry with a negative index replaces both halves with one value,
  // and one with an index from 0 to 10 changes a single band.
  std::fill(p.m_impPointsPerDecade + 5, p.m_impPointsPerDecade + 11, 1);
  p.m_optionIndex58 = 1;

  // Probe (SECM) potentials, distances and limits.
  p.m_probeE = p.m_probeE2 = p.m_substrateE = p.m_substrateE2 = p.m_pulseE = p.m_pulseE2 = p.m_pulseTime = p.m_pulseTime2 = p.secmValue7 =
      p.m_iLimitLow = 0.0f;
  p.m_delayTime = 0.1f;
  p.m_incrDist = 1.0f;
  // Two mains periods: 2/60 s is about 0.0333 and 2/50 s is 0.04.
  p.m_incrTime = at60 ? 0.0333333f : 0.04f;
  p.m_xDist = p.m_yDist = 100.0f;
  p.m_maxIncr = 1.0f;
  p.secmValue6 = 5.0f;
  p.m_withdrawDist = 50.0f;
  p.m_iLimitHigh = 0.01f;
  p.m_tolerance = p.paramValue10 = p.paramValue11 = 1.0f;

  // Technique defaults: the technique's row, in its order.
  for (const ParamDefault& d : Traits(m_technique).defaults) ApplyDefault(*this, d, at60);

  // Has to follow the technique's entries, because a kGraphType entry may have changed m_graphType
  // from the 0 set above.
  m_graphTypeLoaded = m_graphType;  // the technique's default plot kind
  // The snapshot (the present data's parameters) takes the index words, counts and parameters.
  CopyIndexWords(m_snapshot, p);
  // Runs after the technique's entries for the same reason: copied earlier, the snapshot would
  // hold the general values and disagree with m_params.
  CopyFloatParams(m_snapshot, p);
  m_plotPointCount = m_pointCount;
  m_plotPointCount2 = m_pointCount2;
  m_plotPointCount3 = m_pointCount3;
  m_plotRangeStart = m_firstIndex;
  m_plotRangeEnd = m_lastIndex;
  // These fixed values are set after the copies, so they stand whatever the technique chose. A
  // kPhase entry of 90, for instance, leaves 90 in m_params but 0 in the snapshot, and a
  // kTolerance entry likewise does not reach the snapshot.
  m_snapshot.m_phase = 0.0f;
  m_snapshot.m_withdrawDist = 50.0f;
  m_snapshot.m_iLimitLow = 0.0f;
  m_snapshot.m_iLimitHigh = 0.01f;
  m_snapshot.m_tolerance = 1.0f;

  m_fileName = "Empty";
  SetTitle(m_fileName);
}
