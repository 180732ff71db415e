// The labels of the listing's parameter lines: one table that the listing writes its lines
// with and the text reader reads them back by, so that every line a listing holds is a line the
// reader knows, with the field it sets.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// What a parameter line sets when it is read back.
// clang-format off
enum class ParamTarget : std::uint8_t {
  kNone,  // a line that is known but sets nothing
  kSegment, kInitE, kFinalE, kScanRate, kHighE, kLowE, k2ndE, kProbeEOn, kProbeE, kSubtEOn, kSubtE, kCenterE,
  kPrecondE0, kPrecondE1, kPrecondE2, kPrecondT0, kPrecondT1, kPrecondT2, kStepE0, kStepE1, kStepE2, kStepE3,
  kStepE4, kStepE5, kStepT0, kStepT1, kStepT2, kStepT3, kStepT4, kStepT5, kSweepInitE0, kSweepInitE1, kSweepInitE2,
  kSweepInitE3, kSweepInitE4, kSweepInitE5, kSweepFinalE0, kSweepFinalE1, kSweepFinalE2, kSweepFinalE3,
  kSweepFinalE4, kSweepFinalE5, kInitN, kInitP, kIncrE, kStepES, kStepTS, kSi, kRunTime, kWidth0, kWidth1, kWidth2,
  kWidth3, kWidth4, kWidth5, kSegments, kRde, kHoldTime, kQuietTime, kSampleWidth, kPulseWidth, kPulseWidth2,
  kPeriod, kAmplitude, kFreq, kHighFreq, kLowFreq, kEndRatio, kEndLevel, kPreE, kTotalPoints, kCurrent, kCurrent2,
  kPolPotential, kPolTime, kDepE, kDepTime, kDepCharge, kMeasTime, kCyc0, kCyc1, kCyc2, kCyc3, kCyc4, kCyc5, kSens,
  kSens2, kQcm, kMaxIncr, kXDist, kYDist, kIncrDist, kIncrTime, kDirX, kDirY, kDirZ, kWithdraw, kLongX, kLongY,
  kPhase, kAutoSens, kCompR, kUcR, kImpFt, kImpSf, kImpGs
};
// clang-format on

// The labels, as written. A label ending in "= " is followed by its value; one holding "%d" is
// written with a number (1 up to `count`), which picks the target `target` + number - 1 (from 7 on
// `afterSix` + number - 7 where a row names it).
// clang-format off
enum class ListLabel : std::uint8_t {
  kInitE, kHighE, kHighELimit, kLowE, kLowELimit, kFinalE, kCenterE, kOpenCircuitE, kIncrE, kInitN, kInitP,
  kScanRate, kCurrentScanRate, kSegment, kCycle, kStep, kSampleIntervalV, kSampleIntervalS, kDataStorage,
  kHoldTimeAtEf, kQuietTime, kSampleWidth, kPulseWidth, kFirstPulseWidth, kSecondPulseWidth, kPulsePeriod,
  kStepPeriod, kSamplePeriod, kRunTime, kAmplitude, kModulAmplitude, kFrequency, kModulFrequency, kPhase,
  kEndCurrentRatio, kEndCurrentLevel, kPreelectrolysisE, kPreelectrolysisTime, kTotalDataPoints, kDataPointsPerSine,
  kCurrent, kCathodicCurrent, kAnodicCurrent, kInitialCurrent, kFinalCurrent, kCathodicTime, kAnodicTime,
  kHighEHoldTime, kLowEHoldTime, kPolarityPotential, kPolarityTime, kE1, kT1, kE2, kT2, kE3, kT3, kTeOn, kTeOff,
  kTSonic, kCleanE, kCleanT, kCleanE1, kCleanT1, kCleanE2, kCleanT2, kPulseE1, kPulseT1, kPulseE2, kPulseT2,
  kPulseE3, kPulseT3, kPulseE4, kPulseT4, kStepEn, kStepTn, kStepIn, kSmplWidthN, kRdeRate, kPrecondEn, kPrecondTn,
  kDepositionE, kDepositionTime, kDepositionCharge, kAutoSens, kSensitivity, kSensitivityCharge, kHighFrequency,
  kLowFrequency, kImpFt, kImpSf, kImpGs, kMeasTime, kCycles1To10Hz, kCycles01To1Hz, kCycles001To01Hz,
  kCycles0001To001Hz, kCycles00001To0001Hz, kCycles000001To00001Hz, kProbeE, kProbeEOn, kSubtE, kSubtEOn, kXDistance,
  kYDistance, kIncrDistance, kIncrTime, kMaxIncr, kWithdrawDist, kScanDirectionX, kScanDirectionY, kScanDirectionZ,
  kLongMoveX, kLongMoveY, kSweepStepE, kSweepStepTime, kSweepSmplInt, kStepSmplInt, kSubstrateSweep, kSubstrateStep,
  kProbeSweep, kProbeStep, kSmplInterval, kRunPulseWidth, kRunQuietTime, kCompR, kUcR,
  kCount
};
// clang-format on

struct ListLabelRow {
  ListLabel id;
  const char* text;
  ParamTarget target;
  std::uint8_t count = 0;                     // the numbers a "%d" label is written with (1..count); 0: no number
  ParamTarget afterSix = ParamTarget::kNone;  // the target of number 7 and on, when it is another table
};

// The row of a label.
const ListLabelRow& LabelRow(ListLabel id);
inline const char* LabelText(ListLabel id) { return LabelRow(id).text; }
// A numbered label written with its number ("E%d (V) = " with 7: "E7 (V) = ").
std::string NumberedLabel(ListLabel id, int number);

// The label of the listing that begins line, with the target it sets (a numbered label's number
// picked); false when no label of the table begins the line. valueColumn: where the value starts.
bool WrittenLabelOf(std::string_view line, ParamTarget& target, int& valueColumn);
