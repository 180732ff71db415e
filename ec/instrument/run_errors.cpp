// Run error codes and texts, the stage limit messages, the retrieve file's header
// and the table of acquisition loops.
#include <cstdio>
#include <ctime>
#include <map>

#include "instrument/retrieve.h"
#include "instrument/run.h"
#include "instrument/serialport.h"
#include "platform/ui.h"

// Turns run error and limit codes into the words shown to the user, holds the first error and the
// first notice raised, packs the run's settings into the retrieve header and maps technique
// numbers to acquisition functions. Parameter checks go through NeedsMet, which passes the code of
// a failed check to RaiseRunError; showing it is a separate step, in which ShowRunError is given a
// code and fetches its text here. WriteTmpHeader copies the members as they stand into a header,
// serialises it and hands the bytes to KeepTmpHeader. The loop table is shared by the whole
// program, and a technique has to be registered before LoopFor can find it.
std::string CRun::RunErrorText(std::int32_t code) {
  // Built once, on the first call, and only read after that. The codes must differ from each
  // other, since a map holds one text per key. Texts may repeat: the two Final E - Init E range
  // codes read the same, so a shown text does not always identify its code.
  static const std::map<std::int32_t, const char*> kTexts = {
      {kRunErrorLinkFailed, "Link failed."},
      {kRunErrorHighLowApart, "High E and Low E should be at least 0.010V apart."},
      {kRunErrorHighLowRange, "High E - Low E should be less than 13.1 V."},
      {kRunErrorFinalInitRange, "Final E - Init E should be less than 13.1 V."},
      {kRunErrorNoMemory, "Not enough memory for data."},
      {kRunErrorInitFinalApart, "Init E and Final E should be at least 0.010V apart."},
      {kRunErrorClientSize, "Not enough client size, please resize the window."},
      {kRunErrorRotationRate, "Rotation rate exceeds maximum.\nPlease check rotation rate and modulation amplitude."},
      {kRunErrorLimitsApart, "High E Limit and Low E Limit should be at least 0.02V apart."},
      {kRunErrorDepositionFinalApart, "Deposition E and Final E should be at least 0.010V apart."},
      {kRunErrorCurrentsApart, "Init Current and Final Current should be at least 1e-9A apart."},
      {kRunErrorTooFewPoints, "Less than 10 points will be sampled. Reduce the current scan rate."},
      {kRunErrorPotentialsRange, "The difference between all potentials should be less than 13.1 V."},
      {kRunErrorE3FinalApart, "E3 and Final E should be at least 0.010V apart when potential increment is non-zero."},
      {kRunErrorOutputOverflow, "Output overflowed. Check the bias circuitry for IMP."},
      {kRunErrorLimitsApartFine, "High E Limit and Low E Limit should be at least 0.001V apart."},
      {kRunErrorEmptySteps,
       "All steps are empty (contain no sampling points). Please reduce the sampling interval or number of cycles."},
      {kRunErrorStepPotentialsRange,
       "The difference between all potentials (Init E, Final E, and Step E) should be less than 13.1 V."},
      {kRunErrorZeroStepTimes, "All steps are zero time."},
      {kRunErrorZeroSampleWidths, "All sample width are zero."},
      {kRunErrorFinalInitRangeSteps, "Final E - Init E should be less than 13.1 V."},
      {kRunErrorDualSampleWidth, "Sample width should be at least 0.001 sec for dual channel measurements."},
      {kRunErrorDualStepPeriod, "Step period should be at least 0.005 sec for dual channel measurements."},
      {kRunErrorDualStepGap, "Step period - sample width should be at least 0.001 sec for dual channel measurements."},
      {kRunErrorDualFrequency, "Frequency should be lower than 60 Hz for dual channel measurements."},
      {kRunErrorPiezoLimit, "Piezo stage would exceed its position limit."},
      {kRunErrorStepperLimit, "Stepper motor would exceed its position limit."},
      {kRunErrorMotorController,
       "Improper communication with the motor controller, please check if the motor controller is on."},
      {kRunErrorXPoints, "Minimum 2 points needed for X direction.\nPlease readjust distance or increment."},
      {kRunErrorYPoints, "Minimum 2 points needed for Y direction.\nPlease readjust distance or increment."},
      {kRunErrorPiezoHitLimit, "Piezo hit its limit of +/-40 um.\nConstant current mode SECM ends."},
      {kRunErrorNoClosedLoop, "Closed loop controller does not exist."},
      {kRunErrorXPiezoCalibration, "X piezo is not calibrated, please calibrate."},
      {kRunErrorYPiezoCalibration, "Y piezo is not calibrated, please calibrate."},
      {kRunErrorZPiezoCalibration, "Z piezo is not calibrated, please calibrate."},
      {kRunErrorPiezoControl,
       "Piezo can not be controlled Properly. Please check if high power supply is turned on and the sensor plug is "
       "connected."},
      {kRunErrorNoTransferTime, "No time for data transfer. Please select fast Com Port speed."},
      {kRunErrorConductorSeen,
       "Insulator is assumed but conductor is observed.\nPlease check the constant current setting."},
      {kRunErrorInsulatorSeen,
       "Conductor is assumed but insulator is observed.\nPlease check the constant current setting."},
      {kRunErrorNoCurrentScanZ, "No constant current probe scan mode for Z axis."},
      {kRunErrorNoImpedanceScanZ, "No constant impedance probe scan mode for Z axis."},
      {kRunErrorHighLowApartFine, "High E and Low E should be at least 0.001V apart."},
      // Not a code of the instrument's table: a technique whose acquisition is not
      // available ends with this rather than as a run without data.
      {kRunErrorNoLoop, "This technique cannot be run: its data acquisition is not available."},
      // A pulse that is read as a sum over its last third needs at least one converter sample there.
      {kRunErrorPulseTooShort, "Each sampled pulse should last at least three converter sample periods."},
      {kRunErrorTooManyCycles, "The number of cycles exceeds the data memory. Please reduce the number of cycles."},
      {kRunErrorTableRefused, "The instrument did not take the waveform table. The run was ended."},
      {kRunErrorNoReference, "The reference signal of the galvanostat was not found. The run was ended."},
      {kRunErrorPointsPerSine, "Data Points per Sine should be 4, 8, 16, 32, 64, 128 or 256."},
      {kRunErrorNoInterval, "The sample interval should be greater than 0."},
      {kRunErrorNoIncrement, "Incr E should be greater than 0."},
      {kRunErrorNoFrequency, "The frequency should be greater than 0."},
      {kRunErrorNoRunTime, "The run time should be greater than 0."},
      {kRunErrorNoScanRate, "The scan rate should be greater than 0."},
      {kRunErrorNoPoints, "No data point would be sampled. Please check the parameters."},
      {kRunErrorIntervalOverWindow,
       "No data point would be sampled: the sample interval should be less than High E - Low E."},
      {kRunErrorNoScanTime, "The times of the two scan steps (E1 to E2, E2 to E3) should be greater than 0."},
      {kRunErrorNoLockInPeriod,
       "A lock-in measurement would sum no period of the signal. The run was ended: please raise the measuring "
       "time or the cycles of the low frequencies."},
      {kRunErrorBadCalibration,
       "The ADC calibration stored in the instrument fails its check. The run was not "
       "started: calibrate the instrument first."},
  };
  // A code without an entry gives an empty string, not a failure, so a new code needs its line in
  // the table or the user sees a box without an explanation.
  auto it = kTexts.find(code);
  return it == kTexts.end() ? std::string() : it->second;
}

// An unlisted code gives an empty string, as in RunErrorText.
std::string CRun::LimitMessageText(std::int32_t code) {
  switch (code) {
    case kLimitForward: return "Forward limit hit.";
    case kLimitReverse: return "Reverse limit hit.";
    case kLimitZero: return "Zero position reached.";
    default: return {};
  }
}

void CRun::RaiseRunError(std::int32_t code) {
  // Zero means that no error is held, so 0 cannot itself serve as an error code. The first code
  // stays until the member is set back to 0: if one check raises A and a later step raises B, A is
  // kept, because later errors are often only consequences of the first.
  if (m_lastRunError == 0) m_lastRunError = code;
}

void CRun::RaiseRunNotice(std::string text, std::string caption) {
  // Only the text decides whether a notice is already held. One raised with an empty text
  // therefore does not block the next, which then replaces its caption too.
  if (!m_runNotice.empty()) return;
  m_runNotice = std::move(text);
  m_runNoticeCaption = std::move(caption);
}

// Builds the message in up to three parts separated by blank lines: the code's text, advice for a
// failed link, and the caller's addition. It neither reads nor changes m_lastRunError, so the
// caller chooses which code is shown.
void CRun::ShowRunError(std::int32_t code, const std::string& more) {
  // (The log line of a failed link, with its reason and the points kept, is the run's end's:
  // SettleOutcome.)
  platform::Beep(platform::BeepKind::Default);
  std::string text = RunErrorText(code);
  // Advice is added for a failed link only. The run's own outcome comes first, and the last link
  // fault is consulted when the outcome has none, so at most one piece of advice appears. With
  // advice X and an addition Y the box reads "Link failed.", X, Y.
  if (code == kRunErrorLinkFailed && !m_outcome.Advice().empty()) text += "\n\n" + m_outcome.Advice();
  else if (code == kRunErrorLinkFailed && !LastLinkFault().advice.empty()) text += "\n\n" + LastLinkFault().advice;
  if (!more.empty()) text += "\n\n" + more;
  platform::MessageBox(text, "Error", platform::Buttons::Ok, platform::Icon::Stop);
}

// Checks the needs in the order given and stops at the first unmet one, so the list should begin
// with the error the user ought to see first. With needs met, unmet (B), unmet (C), it raises B
// and returns false. An empty list counts as met. The list is built before the call, so a
// condition in it cannot rely on an earlier entry to guard it, for instance against a division by
// zero.
bool CRun::NeedsMet(std::initializer_list<Need> needs) {
  for (const Need& n : needs)
    if (!n.met) {
      // RaiseRunError keeps a code that is already held, so false can be returned while
      // m_lastRunError names an earlier error than this one.
      RaiseRunError(n.error);
      return false;
    }
  return true;
}

void CRun::ShowLimitMessage(std::int32_t code) {
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(LimitMessageText(code), "Info", platform::Buttons::Ok, platform::Icon::Warning);
}

// ------------------------------------------------------------------ retrieve file

void CRun::WriteTmpHeader() {
  // Starting from the empty header gives a defined value to any field that is not assigned below.
  // The result is a snapshot: members changed later do not reach the header until this runs again.
  retrieve::Header h = retrieve::EmptyHeader();
  h.tag = g_retrieveTag;
  // The clock is read once, so the date and time fields belong to the same moment even around
  // midnight. They are in local time.
  std::time_t now = std::time(nullptr);
  std::tm lt{};
  localtime_r(&now, &lt);
  // The C library counts years from 1900 and months from 0: March 2024 arrives as 124 and 2 and is
  // stored as 2024 and 3.
  h.year = lt.tm_year + 1900, h.month = lt.tm_mon + 1, h.day = lt.tm_mday;
  h.hour = lt.tm_hour, h.minute = lt.tm_min, h.second = lt.tm_sec;
  h.technique = m_technique, h.techVariant = m_techVariant, h.depositionEOn = m_depositionEOn;
  h.preconditionOn = m_preconditionOn, h.autoSens = m_autoSens, h.headerSpareWord = m_headerSpareWord;
  // The run switches the second electrode off before the link (RunLinked) and records one
  // current: the header says so, or File > Retrieve would take its records for two currents.
  h.e2On = h.i2On = h.e2Scan = h.e2DiffScan = 0;
  h.scanReversed = m_scanReversed, h.openCircuit = m_openCircuit, h.openCircuit2 = m_openCircuit2;
  h.auxRecord = m_auxRecord, h.fullCycle = m_fullCycle, h.finalEEnabled = m_finalEEnabled;
  h.ocpCenter = m_ocpCenter, h.quietEOn = m_quietEOn;
  h.sensIndex = m_sensIndex, h.eFilter = m_eFilter, h.ieFilter = m_ieFilter, h.signalFilter = m_signalFilter;
  h.ieFilter2 = m_ieFilter2, h.signalFilter2 = m_signalFilter2, h.iNN = m_iNN, h.sens2Index = m_sens2Index;
  h.priority = m_priority, h.pointCount = m_pointCount, h.smplChannel = m_smplChannel;
  h.longAxisY = m_longAxisY, h.secmMode = m_secmMode, h.secmOption = m_secmOption;
  h.scanDirection = m_scanDirection;
  // The header has a separate named field for each of these array elements, and the number in the
  // field's name is the array index. Only indices 6 to 9 are copied here, while the cycles further
  // down start at 5.
  h.impPointsPerDecade6 = m_impPointsPerDecade[6], h.impPointsPerDecade7 = m_impPointsPerDecade[7];
  h.impPointsPerDecade8 = m_impPointsPerDecade[8], h.impPointsPerDecade9 = m_impPointsPerDecade[9];
  h.initE = m_initE, h.e2 = m_e2, h.diffE = m_diffE, h.finalE = m_finalE, h.highE = m_highE, h.lowE = m_lowE;
  h.scanRate = m_scanRate, h.incrE = m_incrE, h.initPolarity = m_initPolarity, h.segments = m_segments;
  h.si = m_si, h.sampleInterval = m_sampleInterval, h.sensitivity = m_sensitivity, h.quietTime = m_quietTime;
  h.pulseWidth = m_pulseWidth, h.sampleWidth = m_sampleWidth, h.runTime = m_runTime, h.period = m_period;
  h.amplitude = m_amplitude, h.freq = m_freq, h.phase = m_phase, h.depE = m_depE, h.depTime = m_depTime;
  h.lowFreq = m_lowFreq, h.highFreq = m_highFreq, h.pointsPerDecade = m_pointsPerDecade, h.measTime = m_measTime;
  h.impCycles5 = m_impCycles[5], h.impCycles6 = m_impCycles[6], h.impCycles7 = m_impCycles[7];
  h.impCycles8 = m_impCycles[8], h.impCycles9 = m_impCycles[9];
  h.irCompValue = m_irCompValue, h.rotationRate = m_rotationRate, h.current = m_current;
  h.endCurrentRatio = m_endCurrentRatio;
  for (int k = 0; k < 3; ++k) h.preconditionE[k] = m_preconditionE[k], h.preconditionTime[k] = m_preconditionTime[k];
  h.preE = m_preE, h.holdTime = m_holdTime, h.resultValue = m_resultValue, h.sweepSegments = m_sweepSegments;
  // The step potentials and times are not copied in index order: stepE1 is set here, and the
  // others follow in the next lines. A change to the steps has to look at all of these lines.
  h.current2 = m_current2, h.stepE1 = m_stepE[1], h.sensitivity2 = m_sensitivity2;
  h.stepTime0 = m_stepTime[0], h.stepTime1 = m_stepTime[1], h.quietE = m_quietE;
  h.stepE0 = m_stepE[0], h.stepE2 = m_stepE[2], h.stepE3 = m_stepE[3], h.stepE4 = m_stepE[4], h.stepE5 = m_stepE[5];
  h.stepTime2 = m_stepTime[2], h.stepTime3 = m_stepTime[3], h.stepTime4 = m_stepTime[4], h.stepTime5 = m_stepTime[5];
  h.pulseWidth2 = m_pulseWidth2, h.probeE = m_probeE, h.substrateE = m_substrateE;
  h.incrDist = m_incrDist, h.incrTime = m_incrTime, h.xDist = m_xDist, h.yDist = m_yDist;
  h.maxIncr = m_maxIncr, h.secmParamZ = m_secmParamZ;
  // These tables come from the arrays m_stepE2 and m_stepTime2, six entries each. They are not the
  // single fields stepE2 and stepTime2 set above, which hold element 2 of m_stepE and m_stepTime.
  for (int k = 0; k < 6; ++k) h.stepE2Table[k] = m_stepE2[k], h.stepTime2Table[k] = m_stepTime2[k], h.stepRate[k] = m_stepRate[k];
  h.ocpE = m_ocpE;
  // The buffer is a local array, so the pointer passed on below is valid only until this function
  // returns.
  std::uint8_t bytes[retrieve::kHeaderBytes];
  retrieve::HeaderToBytes(h, bytes);
  KeepTmpHeader(bytes, sizeof bytes);
}

// ------------------------------------------------------------------ loop table

namespace {
// The table lives inside a function so that it is constructed on first use. A registration made
// while other files' static objects are being initialised thus finds it ready, whatever their
// order.
std::map<std::int32_t, RunLoopFn>& Loops() {
  static std::map<std::int32_t, RunLoopFn> table;
  return table;
}
}  // namespace

// Registering a technique a second time replaces its earlier function.
void CRun::RegisterLoop(std::int32_t technique, RunLoopFn fn) { Loops()[technique] = fn; }
RunLoopFn CRun::LoopFor(std::int32_t technique) {
  // Looks up with find, because indexing would insert an empty entry for every unknown technique
  // asked about. The caller must check for nullptr before calling the result.
  auto it = Loops().find(technique);
  return it == Loops().end() ? nullptr : it->second;
}
// After this LoopFor returns nullptr for every technique until loops are registered again.
void CRun::ClearLoops() { Loops().clear(); }
