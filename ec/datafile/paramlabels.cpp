/*
 * Ties each label to the text a listing prints for it and to the parameter that text sets, in one
 * constant table used in two directions. Going by label, the id serves directly as the row index,
 * and a numbered label gets its number in place of the %d. Going by text, the rows are tried in
 * turn against the start of a line, and the caller receives the parameter and the column where the
 * value begins. There is no other state, so calls do not affect one another.
 */
#include "datafile/paramlabels.h"

#include <cstring>
#include <iterator>

namespace {

using L = ListLabel;
using T = ParamTarget;

// A row holds the label, its text, its target and, for numbered labels, the highest number and the
// target that takes over after six. Several labels may share a target, as "Current (A) = " and
// "Cathodic Current (A) = " do, so a target does not lead back to one label. Where the text
// already contains the choice, as in "Init P/N = N", the match itself is the value. The texts are
// compared exactly, so changing a space or a capital stops lines written earlier from being
// recognised.
constexpr ListLabelRow kRows[] = {
    {L::kInitE, "Init E (V) = ", T::kInitE},
    {L::kHighE, "High E (V) = ", T::kHighE},
    {L::kHighELimit, "High E Limit (V) = ", T::kHighE},
    {L::kLowE, "Low E (V) = ", T::kLowE},
    {L::kLowELimit, "Low E Limit (V) = ", T::kLowE},
    {L::kFinalE, "Final E (V) = ", T::kFinalE},
    {L::kCenterE, "Center E (V) = ", T::kCenterE},
    {L::kOpenCircuitE, "Open Circuit E (V) = ", T::kCenterE},
    {L::kIncrE, "Incr E (V) = ", T::kIncrE},
    {L::kInitN, "Init P/N = N", T::kInitN},
    {L::kInitP, "Init P/N = P", T::kInitP},
    {L::kScanRate, "Scan Rate (V/s) = ", T::kScanRate},
    {L::kCurrentScanRate, "Scan Rate (A/s) = ", T::kScanRate},
    {L::kSegment, "Segment = ", T::kSegment},
    {L::kCycle, "Cycle = ", T::kSegments},
    {L::kStep, "Step = ", T::kSegments},
    {L::kSampleIntervalV, "Sample Interval (V) = ", T::kSi},
    {L::kSampleIntervalS, "Sample Interval (s) = ", T::kSi},
    {L::kDataStorage, "Data Storage Interval (s) = ", T::kSi},
    {L::kHoldTimeAtEf, "Hold Time at Ef (sec) = ", T::kHoldTime},
    {L::kQuietTime, "Quiet Time (sec) = ", T::kQuietTime},
    {L::kSampleWidth, "Sample Width (sec) = ", T::kSampleWidth},
    {L::kPulseWidth, "Pulse Width (sec) = ", T::kPulseWidth},
    {L::kFirstPulseWidth, "1st Pulse Width (sec) = ", T::kPulseWidth},
    {L::kSecondPulseWidth, "2nd Pulse Width (sec) = ", T::kPulseWidth2},
    {L::kPulsePeriod, "Pulse Period (sec) = ", T::kPeriod},
    {L::kStepPeriod, "Step Period (sec) = ", T::kPeriod},
    {L::kSamplePeriod, "Sample Period (sec) = ", T::kPeriod},
    {L::kRunTime, "Run Time (sec) = ", T::kRunTime},
    {L::kAmplitude, "Amplitude (V) = ", T::kAmplitude},
    {L::kModulAmplitude, "Modul Amplitude (rpm) = ", T::kAmplitude},
    {L::kFrequency, "Frequency (Hz) = ", T::kFreq},
    {L::kModulFrequency, "Modul Frequency (Hz) = ", T::kFreq},
    {L::kPhase, "Phase (deg) = ", T::kPhase},
    {L::kEndCurrentRatio, "End Current Ratio (%) = ", T::kEndRatio},
    {L::kEndCurrentLevel, "End Current Level (A) = ", T::kEndLevel},
    {L::kPreelectrolysisE, "Preelectrolysis E (V) = ", T::kPreE},
    {L::kPreelectrolysisTime, "Preelectrolysis Time (s) = ", T::kHoldTime},
    {L::kTotalDataPoints, "Total Data Points = ", T::kTotalPoints},
    {L::kDataPointsPerSine, "Data Points per Sine = ", T::kRunTime},
    {L::kCurrent, "Current (A) = ", T::kCurrent},
    {L::kCathodicCurrent, "Cathodic Current (A) = ", T::kCurrent},
    {L::kAnodicCurrent, "Anodic Current (A) = ", T::kCurrent2},
    {L::kInitialCurrent, "Initial Current (A) = ", T::kCurrent},
    {L::kFinalCurrent, "Final Current (A) = ", T::kCurrent2},
    {L::kCathodicTime, "Cathodic Time (s) = ", T::kStepT0},
    {L::kAnodicTime, "Anodic Time (s) = ", T::kStepT1},
    {L::kHighEHoldTime, "High E Hold Time (s) = ", T::kStepT2},
    {L::kLowEHoldTime, "Low E Hold Time (s) = ", T::kStepT3},
    {L::kPolarityPotential, "Current Switching Polarity = Potential", T::kPolPotential},
    {L::kPolarityTime, "Current Switching Polarity = Time", T::kPolTime},
    {L::kE1, "E1 (V) = ", T::kStepE0},
    {L::kT1, "t1 (s) = ", T::kStepT0},
    {L::kE2, "E2 (V) = ", T::kStepE1},
    {L::kT2, "t2 (s) = ", T::kStepT1},
    {L::kE3, "E3 (V) = ", T::kStepE2},
    {L::kT3, "t3 (s) = ", T::kStepT2},
    {L::kTeOn, "Te On (s) = ", T::kStepT0},
    {L::kTeOff, "Te Off (s) = ", T::kStepT1},
    {L::kTSonic, "T Sonic (s) = ", T::kStepT2},
    {L::kCleanE, "Clean E (V) = ", T::kStepE0},
    {L::kCleanT, "Clean T (sec) = ", T::kStepT0},
    {L::kCleanE1, "Clean E1 (V) = ", T::kStepE0},
    {L::kCleanT1, "Clean T1 (s) = ", T::kStepT0},
    {L::kCleanE2, "Clean E2 (V) = ", T::kStepE3},
    {L::kCleanT2, "Clean T2 (s) = ", T::kStepT3},
    {L::kPulseE1, "Pulse E1 (V) = ", T::kStepE1},
    {L::kPulseT1, "Pulse T1 (s) = ", T::kStepT1},
    {L::kPulseE2, "Pulse E2 (V) = ", T::kStepE2},
    {L::kPulseT2, "Pulse T2 (s) = ", T::kStepT2},
    {L::kPulseE3, "Pulse E3 (V) = ", T::kStepE4},
    {L::kPulseT3, "Pulse T3 (s) = ", T::kStepT4},
    {L::kPulseE4, "Pulse E4 (V) = ", T::kStepE5},
    {L::kPulseT4, "Pulse T4 (s) = ", T::kStepT5},
    {L::kStepEn, "E%d (V) = ", T::kStepE0, 12, T::kSweepInitE0},
    {L::kStepTn, "T%d (s) = ", T::kStepT0, 12, T::kSweepFinalE0},
    {L::kStepIn, "i%d (V) = ", T::kStepE0, 6},
    {L::kSmplWidthN, "Smpl Width %d (s) = ", T::kWidth0, 6},
    {L::kRdeRate, "RDE Rate (rpm) = ", T::kRde},
    {L::kPrecondEn, "Precond E%d (V) = ", T::kPrecondE0, 3},
    {L::kPrecondTn, "Precond T%d (sec) = ", T::kPrecondT0, 3},
    {L::kDepositionE, "Deposition E (V) = ", T::kDepE},
    {L::kDepositionTime, "Deposition Time (sec) = ", T::kDepTime},
    {L::kDepositionCharge, "Deposition Charge (C) = ", T::kDepCharge},
    {L::kAutoSens, "Auto Sens", T::kAutoSens},
    {L::kSensitivity, "Sensitivity (A/V) = ", T::kSens},
    {L::kSensitivityCharge, "Sensitivity (C/V) = ", T::kSens},
    {L::kHighFrequency, "High Frequency (Hz) = ", T::kHighFreq},
    {L::kLowFrequency, "Low Frequency (Hz) = ", T::kLowFreq},
    {L::kImpFt, "Imp FT", T::kImpFt},
    {L::kImpSf, "Imp SF", T::kImpSf},
    {L::kImpGs, "Imp GS", T::kImpGs},
    {L::kMeasTime, "Meas Time (sec) = ", T::kMeasTime},
    {L::kCycles1To10Hz, "Cycles (1-10Hz) = ", T::kCyc0},
    {L::kCycles01To1Hz, "Cycles (.1-1Hz) = ", T::kCyc1},
    {L::kCycles001To01Hz, "Cycles (.01-.1Hz) = ", T::kCyc2},
    {L::kCycles0001To001Hz, "Cycles (.001-.01Hz) = ", T::kCyc3},
    {L::kCycles00001To0001Hz, "Cycles (.0001-.001Hz) = ", T::kCyc4},
    {L::kCycles000001To00001Hz, "Cycles (.00001-.0001Hz) = ", T::kCyc5},
    {L::kProbeE, "Probe E (V) = ", T::kProbeE},
    {L::kProbeEOn, "Probe E On (V) = ", T::kProbeEOn},
    {L::kSubtE, "Subt. E (V) = ", T::kSubtE},
    {L::kSubtEOn, "Subt. E On (V) = ", T::kSubtEOn},
    {L::kXDistance, "X Distance (um) = ", T::kXDist},
    {L::kYDistance, "Y Distance (um) = ", T::kYDist},
    {L::kIncrDistance, "Incr. Dist. (um) = ", T::kIncrDist},
    {L::kIncrTime, "Incr. Time (s) = ", T::kIncrTime},
    {L::kMaxIncr, "Max Incr (um) = ", T::kMaxIncr},
    {L::kWithdrawDist, "Withdraw Dist (um) = ", T::kWithdraw},
    {L::kScanDirectionX, "Scan Direction = X", T::kDirX},
    {L::kScanDirectionY, "Scan Direction = Y", T::kDirY},
    {L::kScanDirectionZ, "Scan Direction = Z", T::kDirZ},
    {L::kLongMoveX, "Long Move = X", T::kLongX},
    {L::kLongMoveY, "Long Move = Y", T::kLongY},
    // The segments of sweep-step functions (with "Segment = ", "Init E", "Final E" and "Scan Rate").
    {L::kSweepStepE, "Step E (V) = ", T::kStepES},
    {L::kSweepStepTime, "Step Time (s) = ", T::kStepTS},
    {L::kSweepSmplInt, "Sweep Smpl Int (V) = ", T::kSi},
    {L::kStepSmplInt, "Step Smpl Int (s) = ", T::kRunTime},
    // The substrate's and the probe's runs of surface interrogation (a listing no reader takes).
    {L::kSubstrateSweep, "Substrate Sweep:", T::kNone},
    {L::kSubstrateStep, "Substrate Step:", T::kNone},
    {L::kProbeSweep, "Probe Sweep:", T::kNone},
    {L::kProbeStep, "Probe Step:", T::kNone},
    {L::kSmplInterval, "Smpl Interval = ", T::kNone},
    {L::kRunPulseWidth, "Pulse Width (s) = ", T::kNone},
    {L::kRunQuietTime, "Quiet Time (s) = ", T::kNone},
    // The closing lines (written with one decimal).
    {L::kCompR, "Comp R (ohm) = ", T::kCompR},
    {L::kUcR, "UC R (ohm) = ", T::kUcR},
};
// Catches a label added without its row, or a row without its label, at compile time. It cannot
// notice two rows that changed places; the next check does.
static_assert(std::size(kRows) == static_cast<std::size_t>(L::kCount), "one row per label");

// Compares each row's id with its position and fails at the first difference. Being constexpr, it
// can be evaluated in the static_assert below and costs nothing at run time.
constexpr bool RowsInOrder() {
  for (std::size_t k = 0; k < std::size(kRows); ++k)
    if (static_cast<std::size_t>(kRows[k].id) != k) return false;
  return true;
}
static_assert(RowsInOrder(), "the rows stand in the order of their labels");

}  // namespace

// Indexes without a range check, which the two assertions make correct for each real label.
// L::kCount is one past the last row and must not be passed.
const ListLabelRow& LabelRow(ListLabel id) { return kRows[static_cast<std::size_t>(id)]; }

// Puts the number where the text has %d: kStepEn with 7 gives "E7 (V) = ". The number is not
// compared with the row's count here.
std::string NumberedLabel(ListLabel id, int number) {
  std::string text = LabelText(id);
  const std::size_t mark = text.find("%d");
  // A label without the mark comes back unchanged, so a plain label may be passed too.
  if (mark != std::string::npos) text.replace(mark, 2, std::to_string(number));
  return text;
}

// Recognises the label at the start of a line. On success it returns true with both outputs set;
// when no row fits it returns false and leaves them as they were. True with T::kNone means the
// label is known but sets no parameter.
bool WrittenLabelOf(std::string_view line, ParamTarget& target, int& valueColumn) {
  // The first fitting row wins. "E1 (V) = " fits both the plain row and the numbered one further
  // down, and both lead to kStepE0, which has to stay so if either is changed.
  for (const ListLabelRow& r : kRows) {
    const std::string_view text = r.text;
    // The mark is looked for just in rows that have a count; the others are compared as whole
    // texts.
    const std::size_t mark = r.count ? text.find("%d") : std::string_view::npos;
    if (mark == std::string_view::npos) {
      // On a line shorter than the label substr gives a shorter view, which then compares unequal,
      // so short and empty lines need no check of their own.
      if (line.substr(0, text.size()) != text) continue;
      // The value starts right after the label: for "Init E (V) = 0.5" the column is 13.
      target = r.target, valueColumn = static_cast<int>(text.size());
      return true;
    }
    // A numbered label: its text before the number, one or two digits, its text after.
    if (line.substr(0, mark) != text.substr(0, mark)) continue;
    // Starts where the number should be. The prefix matched, so the line has at least mark
    // characters and the substr calls from p on cannot throw.
    std::size_t p = mark;
    int n = 0;
    while (p < line.size() && p < mark + 2 && line[p] >= '0' && line[p] <= '9') n = n * 10 + (line[p++] - '0');
    const std::string_view after = text.substr(mark + 2);
    // Without a digit, or with other text after the number, the row does not fit and the search
    // goes on. Of "E123 (V) = " the digits 12 are taken, the 3 then differs from the expected
    // space, and the row is passed over.
    if (p == mark || line.substr(p, after.size()) != after) continue;
    // Counted from the digits actually read, so one-digit and two-digit numbers both give the
    // right column: 9 for "E8 (V) = " and 10 for "E12 (V) = ".
    valueColumn = static_cast<int>(p + after.size());
    target = T::kNone;  // a number beyond the tables: known, and set nothing
    if (n >= 1 && n <= r.count) {
      // Numbers above six move to the second target where the row has one: "E8 (V) = " gives
      // kSweepInitE0 + 1, while "E3 (V) = " by the same row would give kStepE0 + 2.
      const bool later = n > 6 && r.afterSix != T::kNone;
      // The arithmetic needs the enumerators of each numbered group to follow one another without
      // gaps in ParamTarget.
      target = static_cast<T>(static_cast<int>(later ? r.afterSix : r.target) + (later ? n - 7 : n - 1));
    }
    // Also reached with a number outside the row's range, such as "i9 (V) = " where the count is
    // 6: the line is a known label, so no further rows are tried.
    return true;
  }
  return false;
}
