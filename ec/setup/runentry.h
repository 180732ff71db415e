// What the run entry hands to the experiment runner and takes back from it.
//
// The document fills RunnerSettings from its next-run parameters and the
// program's settings; the runner is filled from it by FillRunner (member by
// member, under the runner's names); after a completed run TakeRunnerResults
// reads the runner's results and adjusted parameters into RunnerResults. Both
// are templates over the runner type so that the runner class itself and test
// runners are filled by the same code.
//
// The document runs a filled runner through DocServices::RunRunner (app/docservices.h); the
// program's (ec/app/wiring.cpp) is
//   CRun run(control); FillRunner(run, s);   // the document's run control
//   int ok = run.Run(dc);
//   if (ok) TakeRunnerResults(run, out);   // only a completed run is taken back
#pragma once
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "base/settings.h"
#include "setup/params.h"

// Record fields that go into the runner member of the same name.
#define QEV_RUNNER_RECORD_FIELDS(X)                                                                                  \
  X(m_model) X(m_technique) X(m_secondChannel) X(m_initE) X(m_finalE) X(m_highE) X(m_lowE) X(m_diffE) X(m_scanRate) \
  X(m_incrE) X(m_initPolarity) X(m_segments) X(m_sweepSegments) X(m_sensIndex) X(m_sens2Index) X(m_sensitivity)     \
  X(m_sensitivity2) X(m_autoSens) X(m_quietTime) X(m_pulseWidth) X(m_pulseWidth2) X(m_sampleWidth) X(m_runTime)     \
  X(m_period) X(m_amplitude) X(m_freq) X(m_phase) X(m_endCurrentRatio) X(m_preE) X(m_holdTime) X(m_lowFreq)         \
  X(m_highFreq) X(m_measTime) X(m_impMode) X(m_biasDc) X(m_impCycles) X(m_depE) X(m_depTime) X(m_current)           \
  X(m_current2) X(m_priority) X(m_rotationRate) X(m_swapElectrodes) X(m_e2On) X(m_i2On) X(m_e2Scan) X(m_e2DiffScan) \
  X(m_e1PulseOn) X(m_auxRecord) X(m_finalEEnabled) X(m_fullCycle) X(m_openCircuit) X(m_openCircuit2) X(m_ocpCenter)  \
  X(m_simulation) X(m_internalDummy) X(m_ecnMode) X(m_smplGain) X(m_smplChannel) X(m_pointCount) X(m_stepE)         \
  X(m_stepTime) X(m_stepE2) X(m_stepTime2) X(m_stepRate) X(m_probeE) X(m_probeE2) X(m_substrateE) X(m_substrateE2)   \
  X(m_pulseE) X(m_pulseE2) X(m_pulseTime) X(m_pulseTime2) X(m_delayTime) X(m_incrDist) X(m_incrTime) X(m_xDist)     \
  X(m_yDist) X(m_maxIncr) X(m_withdrawDist) X(m_iLimitLow) X(m_iLimitHigh) X(m_tolerance) X(m_tiltX) X(m_tiltY)      \
  X(m_impedance) X(m_longAxisY) X(m_secmMode) X(m_secmOption) X(m_scanDirection) X(m_stopMode) X(m_motor)           \
  X(m_fastApproach) X(m_pointsPerStep)

// Further runner members, each with its own source (document fields and
// settings): X(type, name) for single values, XA(type, name, count) for arrays.
// clang-format off
#define QEV_RUNNER_OTHER_FIELDS(X, XA)                                                                              \
  X(std::int32_t, m_techVariant) X(std::int32_t, m_lineFrequency) X(std::int32_t, m_scalesDuringRun) X(float, m_si) \
  X(float, m_sampleInterval) X(std::int32_t, m_twoChannelData) XA(std::int32_t, m_impSensIndex, 11)                  \
  XA(std::int32_t, m_impPointsPerDecade, 11) X(std::int32_t, m_motorCmd) XA(std::int32_t, m_wGain, 3) X(float, m_e2) \
  X(float, m_quietE) X(std::int32_t, m_depositionOn) X(std::int32_t, m_depositionEOn) X(std::int32_t, m_quietEOn)   \
  X(std::int32_t, m_depositionPurge) X(std::int32_t, m_depositionStir) X(std::int32_t, m_preconditionOn)            \
  X(std::int32_t, m_preconditionOpt1) X(std::int32_t, m_preconditionOpt2) XA(float, m_preconditionE, 3)             \
  XA(float, m_preconditionTime, 3) X(std::int32_t, m_stabilizerOn) X(std::int32_t, m_electrode2On)                  \
  X(float, m_e2Potential) X(std::int32_t, m_ocpAsInitE) X(std::int32_t, m_adcRange1) X(float, m_secmParamZ)         \
  X(std::int32_t, m_eFilter) X(std::int32_t, m_ieFilter) X(std::int32_t, m_signalFilter)                            \
  X(std::int32_t, m_ieFilter2) X(std::int32_t, m_signalFilter2) X(std::int32_t, m_abortMode)                        \
  X(float, m_abortLevel1) X(float, m_abortLevel2) X(float, m_abortLevel3) X(float, m_abortLevel4)                   \
  X(float, m_abortLevel5) X(std::int32_t, m_quietAbortOn) X(float, m_quietAbortLevel) X(std::int32_t, m_quietWord)  \
  X(std::int32_t, m_smdeDrops) X(std::int32_t, m_calibBeforeRun) X(std::int32_t, m_checkConnBeforeRun)              \
  X(std::int32_t, m_extTrigger) X(std::int32_t, m_quietCurrentDisplay) X(std::int32_t, m_cellOnBetweenRuns)         \
  X(std::int32_t, m_returnToInitE) X(std::int32_t, m_purgeBetweenRuns) X(std::int32_t, m_stirBetweenRuns)           \
  X(std::int32_t, m_stirLineActiveHigh) X(std::int32_t, m_fourElectrode) X(std::int32_t, m_rdeRotateDeposition)     \
  X(std::int32_t, m_rdeRotateQuiet) X(std::int32_t, m_rdeRotateRun) X(std::int32_t, m_rdeRotateBetween)             \
  X(std::int32_t, m_returnToOrigin) X(std::int32_t, m_afterOriginOption) X(std::int32_t, m_accessory)               \
  X(std::int32_t, m_irCompOn) X(float, m_irCompValue) X(std::int32_t, m_impedanceFlag)                                \
  X(std::int32_t, m_cathodicPositive) X(std::int32_t, m_potentialAxisLeft) X(std::int32_t, m_currentAxisUp)         \
  X(std::int32_t, m_xGrid) X(std::int32_t, m_yGrid) X(std::int32_t, m_xAxisInvert) X(std::int32_t, m_yAxisInvert)    \
  X(std::int32_t, m_colorBarIndex) X(std::int32_t, m_gridLineIndex) XA(std::int32_t, m_curveLegend, 2)              \
  XA(std::int32_t, m_curveLegendSize, 2) XA(std::uint32_t, m_curveColor, 2) X(std::int32_t, m_axisLineThickness)     \
  X(std::int32_t, m_fontSizeAxisLabel) X(std::int32_t, m_fontSizeAxisTitle) X(std::uint32_t, m_bkgndColor)           \
  X(std::uint32_t, m_gridColor) X(std::uint32_t, m_axisColor) X(std::uint32_t, m_axisLabelColor)                     \
  X(std::uint32_t, m_axisTitleColor) X(std::uint32_t, m_headerColor) X(std::uint32_t, m_parameterColor)              \
  X(std::uint32_t, m_resultsColor) X(std::uint32_t, m_numericalColor) X(LogFont, m_axisLogFont)                      \
  X(LogFont, m_axisLabelLogFont) X(LogFont, m_statusLogFont)
// clang-format on

struct RunnerSettings {
  // The record fields, under the runner's names (QEV_RUNNER_RECORD_FIELDS).
  ExperimentParams p;
#define QEV_DECLARE(type, name) type name{};
#define QEV_DECLARE_ARRAY(type, name, n) type name[n]{};
  QEV_RUNNER_OTHER_FIELDS(QEV_DECLARE, QEV_DECLARE_ARRAY)
#undef QEV_DECLARE
#undef QEV_DECLARE_ARRAY
};

// Results and adjusted parameters of a completed run. Every field has its reader in the
// document (the run entry, ec/app/ecdoc_setup.cpp, says which).
// clang-format off
#define QEV_RUNNER_RESULT_FIELDS(X)                                                                              \
  X(m_twoChannelData) X(m_scanReversed) X(m_iNN) X(m_pointCount) X(m_depositionCharge) X(m_auxRecord) X(m_ocpE) \
  X(m_plotLayoutFlag) X(m_pointCount2) X(m_si2) X(m_freq) X(m_irCompValue) X(m_resultValue)                           \
  X(m_resultBlock) X(m_initE) X(m_finalE) X(m_highE) X(m_lowE) X(m_scanRate) X(m_incrE) X(m_initPolarity)        \
  X(m_segments) X(m_pulseWidth) X(m_pulseWidth2) X(m_sampleWidth) X(m_runTime) X(m_period) X(m_amplitude)       \
  X(m_lowFreq) X(m_highFreq) X(m_current) X(m_current2) X(m_stepE) X(m_stepTime) X(m_stepE2) X(m_stepTime2)      \
  X(m_stepRate) X(m_si) X(m_pointsPerStep) X(m_iNN2) X(m_secondChannel)
// clang-format on

struct RunnerResults {
  std::int32_t m_twoChannelData = 0, m_scanReversed = 0, m_iNN = 0, m_pointCount = 0;
  float m_depositionCharge = 0;  // charge of a stripping run's deposition (C)
  std::int32_t m_auxRecord = 0;
  float m_ocpE = 0;
  // Chronopotentiometry: the run had hold phases; their currents (m_pointCount2 of them, one
  // every m_si2 seconds) follow the potentials.
  std::int32_t m_plotLayoutFlag = 0;
  std::int32_t m_pointCount2 = 0;
  float m_si2 = 0;
  float m_freq = 0, m_irCompValue = 0;
  float m_resultValue = 0;              // bulk electrolysis: the residual current of the pre-electrolysis (A)
  std::int32_t m_resultBlock[12] = {};  // sweep-step functions: the end index of each segment
  float m_initE = 0, m_finalE = 0, m_highE = 0, m_lowE = 0, m_scanRate = 0, m_incrE = 0, m_initPolarity = 0;
  float m_segments = 0, m_pulseWidth = 0, m_pulseWidth2 = 0, m_sampleWidth = 0, m_runTime = 0, m_period = 0;
  float m_amplitude = 0, m_lowFreq = 0, m_highFreq = 0, m_current = 0, m_current2 = 0;
  float m_stepE[6] = {}, m_stepTime[6] = {}, m_stepE2[6] = {}, m_stepTime2[6] = {}, m_stepRate[6] = {};
  float m_si = 0;  // the runner's data interval
  std::int32_t m_pointsPerStep = 0;  // chronoamperometry and chronocoulometry
  std::int32_t m_iNN2 = 0;           // surface interrogation: the probe's points behind the substrate's
  std::int32_t m_secondChannel = 0;  // the run recorded a second working electrode's current
  std::int64_t m_endTime = 0;        // when the run ended (calendar seconds; 0: not said)
  std::int32_t runError = 0;  // the run error that ended the run (0 none), also when its points were kept
  // Destination of the runner's x and y arrays (the document's arrays) and their length.
  float* x = nullptr;
  float* y = nullptr;
  std::int32_t length = 0;
};

namespace runentry_detail {
template <class D, class S>
void Assign(D& d, const S& s) {
  if constexpr (std::is_array_v<D>) {
    constexpr std::size_t n = std::extent_v<D> < std::extent_v<S> ? std::extent_v<D> : std::extent_v<S>;
    for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<std::remove_extent_t<D>>(s[i]);
  } else {
    d = static_cast<D>(s);
  }
}
}  // namespace runentry_detail

// Fills a runner from the settings: the record fields and the further members, copied unchanged.
template <class R>
void FillRunner(R& r, const RunnerSettings& s) {
  using runentry_detail::Assign;
#define QEV_FILL_RECORD(name) Assign(r.name, s.p.name);
#define QEV_FILL(type, name) Assign(r.name, s.name);
#define QEV_FILL_ARRAY(type, name, n) Assign(r.name, s.name);
  QEV_RUNNER_RECORD_FIELDS(QEV_FILL_RECORD)
  QEV_RUNNER_OTHER_FIELDS(QEV_FILL, QEV_FILL_ARRAY)
#undef QEV_FILL_RECORD
#undef QEV_FILL
#undef QEV_FILL_ARRAY
}

// Reads the results of a completed run; copies the runner's m_x and m_y into out.x and out.y.
template <class R>
void TakeRunnerResults(const R& r, RunnerResults& out) {
  using runentry_detail::Assign;
#define QEV_TAKE(name) Assign(out.name, r.name);
  QEV_RUNNER_RESULT_FIELDS(QEV_TAKE)
#undef QEV_TAKE
  if (out.x && out.y && out.length > 0) {
    std::copy(r.m_x, r.m_x + out.length, out.x);
    std::copy(r.m_y, r.m_y + out.length, out.y);
  }
}
