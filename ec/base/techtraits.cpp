/*
 * Holds one constant row per technique that tells the rest of the program how to reset its
 * parameters, list them, caption and title its data, prepare its plot and compute its results. The
 * rows are built from the small arrays and rules above them, some of which serve several
 * techniques, so an edit to one can change more than one row. Traits is the way in: it subscripts
 * the table by technique index and hands out a general row for an index outside it. A compile-time
 * check keeps row position and technique number equal.
 */
#include "base/techtraits.h"

#include <array>

#include "base/plotkind.h"

namespace {

using P = DefaultParam;
using C = ColumnCaptions;
using A = AxisTitles;
using Pn = PanelTitles;
using Y = YQuantity;
using L = ParamLine;
using Lr = ListingRows;
using Sm = SegmentMarks;
using Pp = PlotPrep;
using R = Results;

// A value, the same at either line frequency.
constexpr ParamDefault Set(DefaultParam p, float v) { return {p, v, v, -1}; }
// One element of an array.
constexpr ParamDefault SetAt(DefaultParam p, int index, float v) { return {p, v, v, static_cast<std::int8_t>(index)}; }
// A time of whole line cycles: its value at 50 Hz and at 60 Hz.
constexpr ParamDefault ByLine(DefaultParam p, float at50, float at60) { return {p, at50, at60, -1}; }

// ---------------------------------------------------------------- defaults of each technique

constexpr ParamDefault kCvDefaults[] = {Set(P::kPeakShape, 1), Set(P::kGraphType2, 1), Set(P::kSweepData, 1),
                                        Set(P::kSegments, 2)};
// Differs from the CV list in two ways: it also sets kGraphType, and it gives no kSegments, since
// a linear sweep has no segment line in its listing either.
constexpr ParamDefault kLsvDefaults[] = {Set(P::kPeakShape, 1), Set(P::kGraphType, 1), Set(P::kGraphType2, 1),
                                         Set(P::kSweepData, 1)};
// The one value set for staircase voltammetry concerns the polarographic peak shape, a parameter
// separate from the kPeakShape that the sweep techniques set.
constexpr ParamDefault kScvDefaults[] = {Set(P::kPolarographicPeakShape, 0)};
// The scan rate is set here as well as the sweep-data flag; the CV and LSV lists set the flag but
// give no rate.
constexpr ParamDefault kTafelDefaults[] = {Set(P::kSweepData, 1), Set(P::kScanRate, 0.01f)};
// Two segments make a double step, which the listing reports through its step count line.
constexpr ParamDefault kCaDefaults[] = {Set(P::kSegments, 2)};
// Like chronoamperometry this starts with two segments, but it also fixes its own sampling
// interval of 0.25 ms.
constexpr ParamDefault kCcDefaults[] = {Set(P::kSampleInterval, 0.00025f), Set(P::kSegments, 2)};
constexpr ParamDefault kDpvDefaults[] = {Set(P::kAmplitude, 0.05f), ByLine(P::kPulseWidth, 0.06f, 0.05f),
                                         Set(P::kPeriod, 0.5f)};
// Uses the same three-cycle pulse as differential pulse voltammetry, but sets no amplitude; the
// normal pulse listing has no amplitude line.
constexpr ParamDefault kNpvDefaults[] = {Set(P::kPeakShape, 2), ByLine(P::kPulseWidth, 0.06f, 0.05f)};
// Square wave timing follows from the frequency, so no pulse width or period is set: at 15 Hz one
// full wave takes about 66.7 ms.
constexpr ParamDefault kSwvDefaults[] = {Set(P::kFrequency, 15)};
// Serves both the A.C. and the second harmonic A.C. voltammetry rows. The bias word is read with
// the AcBiasDc numbers, where 1 means biased below 1 Hz; the impedance lists write 2 for that same
// choice.
constexpr ParamDefault kAcvDefaults[] = {Set(P::kPeriod, 1.0f), Set(P::kBiasDc, 1)};
// The sampling interval of 0.1 s is a whole number of line cycles at both frequencies, 5 at 50 Hz
// and 6 at 60 Hz, so a plain Set is enough.
constexpr ParamDefault kItDefaults[] = {Set(P::kEndCurrentRatio, 0), Set(P::kSampleInterval, 0.1f),
                                        Set(P::kQuietTime, 0)};
// Values pass through float, which holds whole numbers exactly up to 16777216, so a count or time
// like 40000 is not rounded. Auto sensitivity is on, and the electrolysis listing accordingly has
// no sensitivity line.
constexpr ParamDefault kBeDefaults[] = {Set(P::kSampleInterval, 1.0f), Set(P::kCellControl, 1),
                                        Set(P::kAutoSensitivity, 1), Set(P::kRunTime, 40000)};
// The amplitude of 100 modulates the rotation rate of 3000 and is not a potential; the listing
// shows it through its own modulation amplitude line instead of kAmplitude.
constexpr ParamDefault kHmvDefaults[] = {Set(P::kPeakShape, 2), Set(P::kFrequency, 2), Set(P::kRotationRate, 3000),
                                         Set(P::kAmplitude, 100), Set(P::kCellControl, 1)};
// The bias value 2 follows the ImpBiasDc numbers and means below 1 Hz; in AcBiasDc the same 2
// would mean below 100 Hz. The cycle elements start at 5, so the band number is not the array
// index.
constexpr ParamDefault kImpDefaults[] = {
    Set(P::kLowFrequency, 1), Set(P::kHighFrequency, 100000), Set(P::kAmplitude, 0.005f), Set(P::kQuietTime, 2),
    Set(P::kPointsPerDecade, 10), Set(P::kMeasureTime, 1),
    // one cycle in each of the six bands below 10 Hz
    SetAt(P::kImpedanceCycles, 5, 1), SetAt(P::kImpedanceCycles, 6, 1), SetAt(P::kImpedanceCycles, 7, 1),
    SetAt(P::kImpedanceCycles, 8, 1), SetAt(P::kImpedanceCycles, 9, 1), SetAt(P::kImpedanceCycles, 10, 1),
    Set(P::kImpedanceFactors, 1), Set(P::kImpedancePointsPerDecade, 12), Set(P::kBiasDc, 2)};
// All four step times are given one by one, two of 10 and two of 0, so none depends on what an
// earlier technique left there. The potential limits must keep the low one below the high one,
// here -1 and 1.
constexpr ParamDefault kCpDefaults[] = {
    Set(P::kLowE, -1),         Set(P::kHighE, 1),         SetAt(P::kStepTime, 0, 10),    SetAt(P::kStepTime, 1, 10),
    SetAt(P::kStepTime, 2, 0), SetAt(P::kStepTime, 3, 0), Set(P::kSampleInterval, 0.1f), Set(P::kSecondChannel, 0),
    Set(P::kCellControl, 1)};
// Turns the stripping flag on, because this technique strips by nature and not as a variant; its
// listing therefore opens with the deposition potential and time.
constexpr ParamDefault kPsaDefaults[] = {Set(P::kQuietTime, 0), Set(P::kStripping, 1), Set(P::kDepositAtDepositionE, 1),
                                         Set(P::kSampleInterval, 0.01f), Set(P::kCellControl, 1)};
// A fixed-frequency run over time: with a sample every 2 s and a run time of 1500 s, about 750
// points result. Only cycle element 5 is set, while the spectrum's list sets elements 5 to 10.
constexpr ParamDefault kImptDefaults[] = {Set(P::kAmplitude, 0.005f),       Set(P::kSampleInterval, 2),
                                          Set(P::kFrequency, 1000),         Set(P::kRunTime, 1500),
                                          SetAt(P::kImpedanceCycles, 5, 5), Set(P::kBiasDc, 2)};
// Also the defaults of double differential pulse amperometry, whose row points to this list, so a
// change here resets both techniques differently.
constexpr ParamDefault kDpaDefaults[] = {Set(P::kRunTime, 1500), Set(P::kSegments, 400), Set(P::kQuietTime, 0)};
// The increment starts at 0, the case that the axis value of this technique's results rule singles
// out. Step time element 0 is the only one given.
constexpr ParamDefault kTpaDefaults[] = {Set(P::kIncrE, 0),      SetAt(P::kStepTime, 0, 0.1f), Set(P::kRunTime, 1500),
                                         Set(P::kSegments, 400), Set(P::kAmplitude, 0.05f),    Set(P::kQuietTime, 0)};
// The scan rate parameter holds a current ramp here, hence the tiny 1e-10; the listing prints it
// on a current scan rate line, not on the potential one.
constexpr ParamDefault kCpcrDefaults[] = {Set(P::kLowE, -1), Set(P::kHighE, 1), Set(P::kSampleInterval, 0.1f),
                                          Set(P::kScanRate, 1e-10f), Set(P::kCellControl, 1)};
// The first pulse of 0.2 s is whole line cycles at both frequencies, 10 at 50 Hz and 12 at 60 Hz,
// so it has one value. The second pulse is three cycles long and needs ByLine.
constexpr ParamDefault kDnpvDefaults[] = {Set(P::kAmplitude, 0.05f), Set(P::kPulseWidth, 0.2f),
                                          ByLine(P::kPulseWidth2, 0.06f, 0.05f), Set(P::kPeriod, 0.5f)};
// The end current ratio of 75 is shared with the approach curve and surface patterning lists, but
// the after-origin option is 1 here and in the approach curve, and 0 in surface patterning.
constexpr ParamDefault kSecmDefaults[] = {Set(P::kXDistance, 80), Set(P::kYDistance, 80), Set(P::kEndCurrentRatio, 75),
                                          Set(P::kAfterOriginOption, 1), Set(P::kCellControl, 1)};
// The scanning microscope's list without the X and Y distances, since an approach curve has no
// lateral extent to list.
constexpr ParamDefault kPacDefaults[] = {Set(P::kEndCurrentRatio, 75), Set(P::kAfterOriginOption, 1),
                                         Set(P::kCellControl, 1)};
// A line scan sets no end current ratio, and its listing has no end current line, unlike the
// approach curve and the image scans.
constexpr ParamDefault kPscDefaults[] = {Set(P::kIncrDistance, 0.5f), Set(P::kCurrent, 1e-9f), Set(P::kCellControl, 1)};
// Sets no cell control, unlike chronopotentiometry, which otherwise shares the same potential
// limits and sampling interval.
constexpr ParamDefault kOcptDefaults[] = {Set(P::kLowE, -1), Set(P::kHighE, 1), Set(P::kSampleInterval, 0.1f),
                                          Set(P::kQuietTime, 0)};
// The step time entry carries no element index, as Set always writes -1; a single element would
// need SetAt.
constexpr ParamDefault kSsfDefaults[] = {Set(P::kPeakShape, 1), Set(P::kStepTime, 0), Set(P::kDataInterval, 0.001f),
                                         Set(P::kRunTime, 0.002f)};
// The same amplitude, frequency, cycle element and bias as the impedance-time list, with a
// potential increment in place of the sampling interval and run time.
constexpr ParamDefault kImpeDefaults[] = {Set(P::kAmplitude, 0.005f), Set(P::kIncrE, 0.05f), Set(P::kFrequency, 1000),
                                          SetAt(P::kImpedanceCycles, 5, 5), Set(P::kBiasDc, 2)};
constexpr ParamDefault kStepDefaults[] = {Set(P::kStepTime, 0), SetAt(P::kStepTime, 0, 0.2f),
                                          Set(P::kSampleInterval, 0.002f), Set(P::kAutoSmooth, 0)};
// kQcm is set to 1 here and in no other list, so this is the technique that turns it on by
// default.
constexpr ParamDefault kQcmDefaults[] = {Set(P::kSampleInterval, 0.1f), Set(P::kQcm, 1)};
// kSegmentCount and the kSegments used by the pulse amperometry lists are two different
// parameters; this technique is repeated by kSegmentCount, 100 by default.
constexpr ParamDefault kSstepDefaults[] = {Set(P::kStepRate, 0.1f), Set(P::kStepTime, 0.2f),
                                           Set(P::kSegmentCount, 100)};
// Follows the potential-step list in its ordering, the general step time of 0 first and then 10
// for element 0, but adds potential limits because the current is what is stepped.
constexpr ParamDefault kIstepDefaults[] = {Set(P::kLowE, -1),
                                           Set(P::kHighE, 1),
                                           Set(P::kStepTime, 0),
                                           SetAt(P::kStepTime, 0, 10),
                                           Set(P::kSampleInterval, 0.002f),
                                           Set(P::kAutoSmooth, 0),
                                           Set(P::kCellControl, 1)};
// Unlike the two multi-step lists, this one gives the step time a nonzero general value, 0.2, and
// no separate value for element 0.
constexpr ParamDefault kIpadDefaults[] = {Set(P::kStepTime, 0.2f), Set(P::kSegments, 400), Set(P::kAutoSmooth, 0)};
// The after-origin option is written as 0 explicitly, so the 1 that the two neighbouring probe
// techniques set cannot carry over into this one.
constexpr ParamDefault kSpcDefaults[] = {Set(P::kEndCurrentRatio, 75), Set(P::kAfterOriginOption, 0),
                                         Set(P::kCellControl, 1)};
// Three step times are given, for elements 0, 1 and 2, and the listing has three time lines to
// match.
constexpr ParamDefault kSonicDefaults[] = {
    Set(P::kCurrent, 0.02f), SetAt(P::kStepTime, 0, 1.5f), SetAt(P::kStepTime, 1, 0.5f), SetAt(P::kStepTime, 2, 0.5f),
    Set(P::kAmplitude, 30),  Set(P::kDataInterval, 0.1f),  Set(P::kSegmentCount, 1000)};
// The index belongs to the second sensitivity, not the first; noise can record current and
// potential together.
constexpr ParamDefault kEcnDefaults[] = {Set(P::kSampleInterval, 0.1f), Set(P::kSensitivity2Index, 2)};
// kSampleIntervalOnly is a parameter apart from the kSampleInterval that most time techniques set,
// so the two entries are not interchangeable. The frequency 976562.5 is held exactly by a float; a
// nearby decimal value might be rounded.
constexpr ParamDefault kSmplDefaults[] = {SetAt(P::kSamplingFlags, 0, 1),
                                          SetAt(P::kSamplingFlags, 1, 1),
                                          Set(P::kSetupIndex2, 0),
                                          Set(P::kSetupIndex3, 0),
                                          Set(P::kE5Gain, 0),
                                          Set(P::kE6Gain, 0),
                                          Set(P::kSamplingChannel, 0),
                                          Set(P::kSampleIntervalOnly, 1e-6f),
                                          Set(P::kFrequency, 976562.5f),
                                          Set(P::kPhase, 0),
                                          Set(P::kPointsPerStep, 4096)};
// Some words are put to another use here: cycle element 6 is a frequency band's cycle count for
// the impedance spectrum, but gets 2 in this technique, which measures no spectrum. Check the
// technique before giving such a word a meaning.
constexpr ParamDefault kSisecmDefaults[] = {Set(P::kSegmentCount, 2),
                                            SetAt(P::kImpedanceCycles, 6, 2),
                                            Set(P::kRunTime, 2),
                                            Set(P::kSampleWidth, 0.001f),
                                            Set(P::kPulseWidth, 1),
                                            Set(P::kPulseWidth2, 1),
                                            SetAt(P::kStepTime, 0, 0.002f),
                                            SetAt(P::kStepTime, 1, 0.002f),
                                            Set(P::kDelayTime, 0),
                                            Set(P::kTolerance, 0),
                                            Set(P::kScanDirection, 0),
                                            Set(P::kSamplingChannel, 0),
                                            Set(P::kMotor, 0),
                                            Set(P::kCellControl, 1)};
// With the period in seconds and the frequency in Hz, one sampling period covers 0.1 x 5000 = 500
// cycles of the excitation.
constexpr ParamDefault kLvdtDefaults[] = {Set(P::kAmplitude, 3), Set(P::kPeriod, 0.1f), Set(P::kFrequency, 5000),
                                          Set(P::kRunTime, 400)};
// kTolerance carries 32768 here but 0 in the surface interrogation list, so its range depends on
// the technique. A float holds this whole number exactly.
constexpr ParamDefault kFtacvDefaults[] = {Set(P::kAmplitude, 0.06f), Set(P::kFrequency, 30), Set(P::kRunTime, 64),
                                           Set(P::kTolerance, 32768), Set(P::kSegmentCount, 1)};
// The sensitivity is given twice, as index 8 and as the value 1e-9. The two describe one setting,
// so change them together.
constexpr ParamDefault kZcccDefaults[] = {Set(P::kCurrent, 1e-9f),     Set(P::kSampleIntervalOnly, 0.1f),
                                          Set(P::kRunTime, 30),        Set(P::kSensitivityIndex, 8),
                                          Set(P::kSensitivity, 1e-9f), Set(P::kScanDirection, 1)};
// Close to the chronopotentiometry list, with the same four step times, but the low limit is 0
// instead of -1, the polarity is set and the sampling interval is 0.2. It needs its own list even
// though both rows share one listing.
constexpr ParamDefault kIchrgDefaults[] = {
    Set(P::kLowE, 0),           Set(P::kHighE, 1),         Set(P::kInitPolarity, 1),  SetAt(P::kStepTime, 0, 10),
    SetAt(P::kStepTime, 1, 10), SetAt(P::kStepTime, 2, 0), SetAt(P::kStepTime, 3, 0), Set(P::kSampleInterval, 0.2f)};

// ---------------------------------------------------------------- listed parameters of each technique

constexpr ParamLine kCvLines[] = {L::kInitE,           L::kHighE,           L::kLowE,
                                  L::kFinalEIfEnabled, L::kInitPolarity,    L::kScanRate,
                                  L::kSegmentCount,    L::kSampleIntervalV, L::kRdeRateIfOn,
                                  L::kPreconditioning, L::kQuietTime,       L::kSensitivityUnlessSlowAuto};
// The final potential is unconditional here, while CV shows it only if enabled. The polarity and
// segment lines of CV are gone, and deposition lines come in for the stripping variant.
constexpr ParamLine kLsvLines[] = {L::kInitE,
                                   L::kFinalE,
                                   L::kCenterEIfOcp,
                                   L::kScanRate,
                                   L::kSampleIntervalV,
                                   L::kRdeRateIfOn,
                                   L::kDepositionE,
                                   L::kDepositionTime,
                                   L::kPreconditioning,
                                   L::kQuietTime,
                                   L::kSensitivityUnlessSlowAuto};
// The segment line depends on there being many, so a single staircase scan is listed without it.
// The results rule likewise works segment by segment.
constexpr ParamLine kScvLines[] = {L::kInitE,          L::kFinalE,          L::kIncrE,       L::kSegmentsIfMany,
                                   L::kSampleWidth,    L::kStepPeriod,      L::kRdeRateIfOn, L::kDepositionE,
                                   L::kDepositionTime, L::kPreconditioning, L::kQuietTime,   L::kSensitivity};
// The hold time belongs to the final potential and follows the segment count. No sensitivity line
// exists for this technique.
constexpr ParamLine kTafelLines[] = {L::kInitE,    L::kFinalE,      L::kSegmentCount,    L::kHoldTimeAtFinalE,
                                     L::kScanRate, L::kRdeRateIfOn, L::kPreconditioning, L::kQuietTime};
// Has high, low and polarity lines because the steps run between two limits; chronocoulometry
// below steps between an initial and a final potential and needs neither limit.
constexpr ParamLine kCaLines[] = {L::kInitE,           L::kHighE,       L::kLowE,
                                  L::kInitPolarity,    L::kStepCount,   L::kPulseWidth,
                                  L::kSampleIntervalS, L::kRdeRateIfOn, L::kPreconditioning,
                                  L::kQuietTime,       L::kSensitivity};
// The last line covers either a sensitivity or a charge, which a plain kSensitivity line would
// not, since this technique's data are charges.
constexpr ParamLine kCcLines[] = {L::kInitE,           L::kFinalE,          L::kStepCount,
                                  L::kPulseWidth,      L::kSampleIntervalS, L::kRdeRateIfOn,
                                  L::kPreconditioning, L::kQuietTime,       L::kSensitivityOrCharge};
// The sample width line carries its own model condition. Conditions sit in the line kinds and not
// in this table, so the array stays a fixed order whatever the instrument.
constexpr ParamLine kDpvLines[] = {L::kInitE,          L::kFinalE,          L::kIncrE,
                                   L::kAmplitude,      L::kPulseWidth,      L::kSampleWidthUnlessModel29,
                                   L::kPulsePeriod,    L::kRdeRateIfOn,     L::kDepositionE,
                                   L::kDepositionTime, L::kPreconditioning, L::kQuietTime,
                                   L::kSensitivity};
// Compared with differential pulse voltammetry the amplitude is missing: a normal pulse grows by
// the increment instead of keeping a constant height.
constexpr ParamLine kNpvLines[] = {
    L::kInitE,       L::kFinalE,      L::kIncrE,           L::kPulseWidth, L::kSampleWidthUnlessModel29,
    L::kPulsePeriod, L::kRdeRateIfOn, L::kPreconditioning, L::kQuietTime,  L::kSensitivity};
// The frequency stands where the pulse techniques have width, sample width and period, matching
// the single timing default of this technique.
constexpr ParamLine kSwvLines[] = {L::kInitE,           L::kFinalE,      L::kIncrE,       L::kAmplitude,
                                   L::kFrequency,       L::kRdeRateIfOn, L::kDepositionE, L::kDepositionTime,
                                   L::kPreconditioning, L::kQuietTime,   L::kSensitivity};
// Used by the second harmonic row as well, so a line added here shows up in both listings.
constexpr ParamLine kAcvLines[] = {L::kInitE,          L::kFinalE,          L::kIncrE,       L::kAmplitude,
                                   L::kFrequency,      L::kSamplePeriod,    L::kRdeRateIfOn, L::kDepositionE,
                                   L::kDepositionTime, L::kPreconditioning, L::kQuietTime,   L::kSensitivity};
// The potential is constant, so there is an initial potential but no final one, and the run time
// ends the experiment.
constexpr ParamLine kItLines[] = {L::kInitE,           L::kSampleIntervalS, L::kRunTime,    L::kRdeRateIfOn,
                                  L::kPreconditioning, L::kQuietTime,       L::kSensitivity};
// Has its own pre-electrolysis lines and a storage interval in place of a sampling interval. No
// quiet time or sensitivity is listed.
constexpr ParamLine kBeLines[] = {
    L::kInitE,          L::kEndCurrentRatio, L::kDataStorageInterval, L::kPreelectrolysisE, L::kPreelectrolysisTime,
    L::kPreconditioning};
// The rotation rate is listed unconditionally here, while the other lists that mention it use
// kRdeRateIfOn: this technique modulates the rotation, so the rate belongs to the experiment.
constexpr ParamLine kHmvLines[] = {L::kInitE,
                                   L::kFinalE,
                                   L::kIncrE,
                                   L::kRdeRate,
                                   L::kModulationFrequency,
                                   L::kModulationAmplitude,
                                   L::kCycleCount,
                                   L::kPreconditioning,
                                   L::kQuietTime,
                                   L::kSensitivity};
// The cycle lines come in six bands but fewer than six are listed together. Model 2000 has the 1
// to 10 Hz band and omits the lowest one, other models do the reverse, so each case can show up to
// five. The defaults fill all six elements regardless.
constexpr ParamLine kImpLines[] = {L::kInitE,
                                   L::kHighFrequency,
                                   L::kLowFrequency,
                                   L::kImpedanceModeUnlessModel2000,
                                   L::kAmplitude,
                                   L::kRdeRateIfOn,
                                   L::kQuietTime,
                                   L::kMeasureTimeOnModel2000,
                                   L::kCycles1To10HzOnModel2000,
                                   L::kCycles01To1Hz,
                                   L::kCycles001To01Hz,
                                   L::kCycles0001To001Hz,
                                   L::kCycles00001To0001Hz,
                                   L::kCycles000001To00001HzUnlessModel2000};
// Also the listing of galvanostatic charge-discharge, whose row points here while keeping its own
// defaults. A line meant for only one of the two needs a separate array.
constexpr ParamLine kCpLines[] = {
    L::kCathodicCurrent,   L::kAnodicCurrent, L::kInitPolarity, L::kDataStorageInterval, L::kHighELimit,
    L::kHighEHoldTime,     L::kLowELimit,     L::kLowEHoldTime, L::kCathodicTime,        L::kAnodicTime,
    L::kSwitchingPolarity, L::kSegmentCount,  L::kRdeRateIfOn};
// Begins with the deposition step and gives no initial potential. The current line depends on the
// model, so it cannot be counted on in every listing.
constexpr ParamLine kPsaLines[] = {L::kDepositionE, L::kDepositionTime,  L::kFinalE,   L::kCurrentOnStrippingModels,
                                   L::kRdeRateIfOn, L::kPreconditioning, L::kQuietTime};
// One frequency and a time base, against the impedance-potential list, which has a potential range
// and an increment instead.
constexpr ParamLine kImptLines[] = {L::kInitE,   L::kAmplitude,       L::kFrequency, L::kSampleIntervalS,
                                    L::kRunTime, L::kPreconditioning, L::kQuietTime};
// One cleaning step and two pulses, each as a potential followed by its time. Keep the pairs
// adjacent, since a reader matches the two by position.
constexpr ParamLine kDpaLines[] = {L::kCleanE,  L::kCleanT,  L::kPulseE1, L::kPulseT1,   L::kPulseE2,
                                   L::kPulseT2, L::kRunTime, L::kInitE,   L::kQuietTime, L::kSensitivity};
// Initial and final potential come after the three steps because they matter together with the
// increment, which is 0 by default.
constexpr ParamLine kTpaLines[] = {L::kE1,    L::kT1,    L::kE2,     L::kT2,      L::kE3,        L::kT3,
                                   L::kIncrE, L::kInitE, L::kFinalE, L::kRunTime, L::kQuietTime, L::kSensitivity};
// The single differential cycle twice over: clean, pulse, pulse, then the same again with pulses 3
// and 4. The defaults come from the single version, but the listing cannot, having twice the
// steps.
constexpr ParamLine kDdpaLines[] = {L::kCleanE1, L::kCleanT1, L::kPulseE1,   L::kPulseT1,    L::kPulseE2, L::kPulseT2,
                                    L::kCleanE2, L::kCleanT2, L::kPulseE3,   L::kPulseT3,    L::kPulseE4, L::kPulseT4,
                                    L::kRunTime, L::kInitE,   L::kQuietTime, L::kSensitivity};
// The limits are potentials while the ramp itself is in current, so the high and low lines sit
// beside the initial and final current lines.
constexpr ParamLine kCpcrLines[] = {L::kInitialCurrent, L::kFinalCurrent, L::kCurrentScanRate, L::kDataStorageInterval,
                                    L::kHighELimit,     L::kLowELimit,    L::kRdeRateIfOn};
// Two pulse width lines replace the single one of differential pulse voltammetry, matching the two
// width parameters in this technique's defaults.
constexpr ParamLine kDnpvLines[] = {L::kInitE,
                                    L::kFinalE,
                                    L::kIncrE,
                                    L::kAmplitude,
                                    L::kFirstPulseWidth,
                                    L::kSecondPulseWidth,
                                    L::kSampleWidthUnlessModel29,
                                    L::kPulsePeriod,
                                    L::kRdeRateIfOn,
                                    L::kDepositionE,
                                    L::kDepositionTime,
                                    L::kPreconditioning,
                                    L::kQuietTime,
                                    L::kSensitivity};
// The last two lines appear only for an impedance scan, the one probe mode that needs an
// excitation; other scans end at the quiet time.
constexpr ParamLine kSecmLines[] = {L::kProbeE,
                                    L::kSensitivity,
                                    L::kSubstrateE,
                                    L::kXDistance,
                                    L::kYDistance,
                                    L::kIncrDistance,
                                    L::kIncrTime,
                                    L::kLongMove,
                                    L::kEndCurrentByStopMode,
                                    L::kMaxIncrement,
                                    L::kQuietTime,
                                    L::kFrequencyOnImpedanceScan,
                                    L::kAmplitudeOnImpedanceScan};
// Adds a withdraw distance, which the image scan lacks, and drops the X, Y and increment distance
// lines because only the approach is measured.
constexpr ParamLine kPacLines[] = {L::kProbeE,       L::kSensitivity,      L::kSubstrateE, L::kEndCurrentByStopMode,
                                   L::kMaxIncrement, L::kWithdrawDistance, L::kQuietTime};
// A single X distance with a scan direction, where the image scan has X and Y. The two impedance
// lines are conditional here as well.
constexpr ParamLine kPscLines[] = {L::kProbeE,
                                   L::kSubstrateE,
                                   L::kSensitivity,
                                   L::kXDistance,
                                   L::kIncrDistance,
                                   L::kIncrTime,
                                   L::kScanDirection,
                                   L::kQuietTime,
                                   L::kFrequencyOnImpedanceScan,
                                   L::kAmplitudeOnImpedanceScan};
// Only the run time is listed, although the defaults also set two potential limits and a sampling
// interval.
constexpr ParamLine kOcptLines[] = {L::kRunTime};
// The one segments line has to cover the whole programme of sweeps and steps, so the array is
// short even though the technique has many parameters.
constexpr ParamLine kSsfLines[] = {L::kSweepStepSegments, L::kRdeRateIfOn, L::kQuietTime, L::kSensitivity};
// The frequency is fixed and the potential moves, so the increment appears and the run time of the
// impedance-time list does not.
constexpr ParamLine kImpeLines[] = {L::kInitE,     L::kFinalE,          L::kIncrE,    L::kFrequency,
                                    L::kAmplitude, L::kPreconditioning, L::kQuietTime};
// The step list takes two line kinds, one after the other; the pulsed detection listing uses only
// the first of them.
constexpr ParamLine kStepLines[] = {L::kStepList,    L::kStepList2, L::kCycleCount, L::kSampleIntervalS,
                                    L::kRdeRateIfOn, L::kQuietTime, L::kSensitivity};
constexpr ParamLine kQcmLines[] = {L::kSampleIntervalS, L::kRunTime};
// Uses a step list of its own that includes the sample widths, so there is no separate sampling
// interval line as for multi-potential steps.
constexpr ParamLine kSstepLines[] = {L::kStepListWithSampleWidths, L::kCycleCount, L::kRdeRateIfOn, L::kQuietTime,
                                     L::kSensitivity};
// No sensitivity or quiet time, since the current is applied and the potential is recorded.
constexpr ParamLine kIstepLines[] = {L::kCurrentStepList, L::kCycleCount, L::kSampleIntervalS, L::kRdeRateIfOn};
// Shares the step list line with multi-potential steps but gives no sampling interval, and no
// interval is set in its defaults either.
constexpr ParamLine kIpadLines[] = {L::kStepList, L::kCycleCount, L::kQuietTime, L::kSensitivity};
// Each electrode potential is followed by its "on" potential, so probe and substrate both have a
// pair. The rest follows the image scan, plus the withdraw distance of the approach curve.
constexpr ParamLine kSpcLines[] = {
    L::kProbeE,           L::kProbeEOn,     L::kSensitivity, L::kSubstrateE, L::kSubstrateEOn,         L::kXDistance,
    L::kYDistance,        L::kIncrDistance, L::kIncrTime,    L::kLongMove,   L::kEndCurrentByStopMode, L::kMaxIncrement,
    L::kWithdrawDistance, L::kQuietTime};
constexpr ParamLine kSonicLines[] = {L::kCurrent, L::kTeOn, L::kTeOff, L::kTSonic, L::kCycleCount};
// Both conditions look at the noise mode: the open circuit potential and the sensitivity do not
// suit each of the three kinds of record, and a potential-only run has no current sensitivity to
// list.
constexpr ParamLine kEcnLines[] = {L::kOpenCircuitEIfNoise, L::kSampleIntervalS, L::kRunTime,
                                   L::kSensitivityUnlessPotentialNoise};
constexpr ParamLine kSmplLines[] = {L::kSampleIntervalV, L::kFrequency, L::kPhase, L::kSensitivity};
// One line kind stands for all the runs, so the pulse widths, step times and delay in the defaults
// have no lines of their own here.
constexpr ParamLine kSisecmLines[] = {L::kInterrogationRuns};
constexpr ParamLine kLvdtLines[] = {L::kAmplitude, L::kFrequency, L::kSampleIntervalS, L::kSamplePeriod,
                                    L::kSensitivity};
// The total number of points and the points per sine are listed together, because the total alone
// does not tell how finely each cycle is sampled.
constexpr ParamLine kFtacvLines[] = {
    L::kInitE,        L::kFinalE,      L::kFrequency,   L::kAmplitude,      L::kTotalDataPoints, L::kDataPointsPerSine,
    L::kSegmentCount, L::kRdeRateIfOn, L::kDepositionE, L::kDepositionTime, L::kQuietTime,       L::kSensitivity};
constexpr ParamLine kZcccLines[] = {L::kProbeE,    L::kSubstrateE, L::kQuietTime,    L::kSampleIntervalV,
                                    L::kQuietTime, L::kCurrent,    L::kMaxIncrement, L::kSensitivity};

// ---------------------------------------------------------------- results of each technique

constexpr ResultsRule kNoResults{};
// Members not named keep the initial values of ResultsRule. This plain rule serves several rows
// and also the general row, so a change reaches techniques that have nothing else in common.
constexpr ResultsRule kPeakResults{.family = R::kPeaks};
// Peaks are searched in each segment separately, otherwise the forward and reverse sweeps of a
// cycle would be treated as one curve. Designated initializers must follow the member order of
// ResultsRule.
constexpr ResultsRule kCvResults{
    .family = R::kPeaks, .passes = PeakPasses::kPerSegment, .units = PeakUnits::kSweepCharge};
// Segment by segment like CV, but without the sweep charge units, which only the two sweep
// techniques CV and LSV use.
constexpr ResultsRule kScvResults{.family = R::kPeaks, .passes = PeakPasses::kPerSegment};
// Has a results family of its own instead of the peak family, but keeps the sweep charge units it
// shares with CV.
constexpr ResultsRule kLsvResults{.family = R::kLinearSweep, .units = PeakUnits::kSweepCharge};
constexpr ResultsRule kTafelResults{.family = R::kCorrosion};
// Shared by chronoamperometry and chronocoulometry. Their plot preparations differ, Cottrell for
// the current and Anson for the charge.
constexpr ResultsRule kStepFitResults{.family = R::kStepFits};
// One measurement can hold more than one curve, so the passes go by curve and not by segment as in
// CV.
constexpr ResultsRule kSwvResults{.family = R::kPeaks, .passes = PeakPasses::kPerSquareWaveCurve};
// Belongs to the fundamental A.C. row alone: the second harmonic row shares the defaults and the
// listing but takes kNoResults.
constexpr ResultsRule kAcvResults{
    .family = R::kPeaks, .direction = PeakDirection::kNegativeAbsolute, .units = PeakUnits::kAcQuantity};
// The x axis is a time, so a peak is placed by time and not by potential. Used by i-t, both
// differential pulse amperometries and integrated pulse detection.
constexpr ResultsRule kTimePeakResults{.family = R::kPeaks, .axis = PeakAxis::kTime};
constexpr ResultsRule kBeResults{.family = R::kElectrolysis};
// Results are given for the inverse derivative plot only, where stripping shows as peaks; the
// stored potential-time curve falls steadily and has none to find. The units are times because of
// this.
constexpr ResultsRule kPsaResults{.family = R::kPeaks,
                                  .direction = PeakDirection::kNegative,
                                  .units = PeakUnits::kStrippingTime,
                                  .plotKinds = PlotKinds({plotkind::kPotentialInverseDerivative})};
// Separate from kTimePeakResults because a nonzero potential increment changes what the x axis
// means; with the default increment of 0 the time axis applies.
constexpr ResultsRule kTpaResults{.family = R::kPeaks, .axis = PeakAxis::kTimeWithoutIncrement};
// The even plot kinds 0 to 10 stand for the six sweep segments, so the odd kinds are left out and
// no peak search runs on them. The search follows the scan direction.
constexpr ResultsRule kSsfResults{.family = R::kPeaks,
                                  .direction = PeakDirection::kScanDirection,
                                  .plotKinds = PlotKinds({0, 2, 4, 6, 8, 10})};  // the sweep segments
// Applies to the two Mott-Schottky plots alone, one from the series and one from the parallel
// capacitance; the other impedance plots of this technique get no results.
constexpr ResultsRule kImpeResults{.family = R::kMottSchottky,
                                   .plotKinds = PlotKinds({plotkind::kIqMottSchottkyCs, plotkind::kIqMottSchottkyCp})};
constexpr ResultsRule kEcnResults{.family = R::kNoise};
// The peak side follows the scan direction as for sweep-step data, but with no limit on the plot
// kinds.
constexpr ResultsRule kSisecmResults{.family = R::kPeaks, .direction = PeakDirection::kScanDirection};
// A spectrum has no peak potentials: its x is a frequency.
constexpr ResultsRule kFtacvResults{.family = R::kPeaks,
                                    .plotKinds = kAllPlotKinds & ~PlotKinds({plotkind::kFtacvSpectrum})};

// ---------------------------------------------------------------- the rows

// One block per technique, its lines by consumer: the reset's defaults, the listing (two lines), the
// axis titles, the plot preparation and the results column (see TechniqueTraits).
// clang-format off
constexpr TechniqueTraits kRows[kTechniqueCount] = {
  {.technique = kTechCv, .defaults = kCvDefaults,
   .captions = C::kSweep, .parameterLines = kCvLines,
   .listingRows = Lr::kSweep, .segmentMarks = Sm::kSweepSegments,
   .axisTitles = A::kSweep, .panelTitles = Pn::kSweep, .yQuantity = Y::kCurrentInTime,
   .plotPrep = Pp::kSweep, .results = kCvResults},
  {.technique = kTechLsv, .defaults = kLsvDefaults,
   .captions = C::kSweep, .parameterLines = kLsvLines,
   .listingRows = Lr::kSweep, .segmentMarks = Sm::kSweepSegments,
   .axisTitles = A::kLinearSweep, .panelTitles = Pn::kSweep, .yQuantity = Y::kCurrentInTime,
   .plotPrep = Pp::kSweep, .results = kLsvResults},
  {.technique = kTechScv, .defaults = kScvDefaults,
   .captions = C::kPotentialCurrent, .parameterLines = kScvLines,
   .listingRows = Lr::kPulse, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialCurrent, .panelTitles = Pn::kNone, .yQuantity = Y::kCurrentByPotential,
   .plotPrep = Pp::kSweep, .results = kScvResults},
  {.technique = kTechTafel, .defaults = kTafelDefaults,
   .captions = C::kTafel, .parameterLines = kTafelLines,
   .listingRows = Lr::kTafel, .segmentMarks = Sm::kNone,
   .axisTitles = A::kTafel, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kTafel, .results = kTafelResults},
  {.technique = kTechCa, .defaults = kCaDefaults,
   .captions = C::kStepCurrent, .parameterLines = kCaLines,
   .listingRows = Lr::kStepCurrent, .segmentMarks = Sm::kSteps,
   .axisTitles = A::kStepCurrent, .panelTitles = Pn::kStepCurrent, .yQuantity = Y::kCurrentInTime,
   .plotPrep = Pp::kCottrell, .results = kStepFitResults},
  {.technique = kTechCc, .defaults = kCcDefaults,
   .captions = C::kCharge, .parameterLines = kCcLines,
   .listingRows = Lr::kTimeSeries, .segmentMarks = Sm::kSteps,
   .axisTitles = A::kCharge, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kAnson, .results = kStepFitResults},
  {.technique = kTechDpv, .defaults = kDpvDefaults,
   .captions = C::kPotentialCurrent, .parameterLines = kDpvLines,
   .listingRows = Lr::kPulse, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialCurrent, .panelTitles = Pn::kNone, .yQuantity = Y::kCurrentByPotential,
   .plotPrep = Pp::kChannels, .results = kPeakResults},
  {.technique = kTechNpv, .defaults = kNpvDefaults,
   .captions = C::kPotentialCurrent, .parameterLines = kNpvLines,
   .listingRows = Lr::kPulse, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialCurrent, .panelTitles = Pn::kNone, .yQuantity = Y::kCurrentByPotential,
   .plotPrep = Pp::kChannels, .results = kPeakResults},
  {.technique = kTechSwv, .defaults = kSwvDefaults,
   .captions = C::kSquareWave, .parameterLines = kSwvLines,
   .listingRows = Lr::kSquareWave, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialCurrent, .panelTitles = Pn::kNone, .yQuantity = Y::kCurrentByPotential,
   .plotPrep = Pp::kSquareWave, .results = kSwvResults},
  {.technique = kTechAcv, .defaults = kAcvDefaults,
   .captions = C::kAcCurrent, .parameterLines = kAcvLines,
   .listingRows = Lr::kAcCurrent, .segmentMarks = Sm::kNone,
   .axisTitles = A::kAcCurrent, .panelTitles = Pn::kNone, .yQuantity = Y::kCurrentByPotential,
   .plotPrep = Pp::kAcVoltammetry, .results = kAcvResults},
  {.technique = kTechShacv, .defaults = kAcvDefaults,
   .captions = C::kAcCurrent, .parameterLines = kAcvLines,
   .listingRows = Lr::kAcCurrent, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialCurrent, .panelTitles = Pn::kNone, .yQuantity = Y::kCurrentByPotential,
   .plotPrep = Pp::kAcVoltammetry, .results = kNoResults},
  {.technique = kTechIt, .defaults = kItDefaults,
   .captions = C::kCurrentTime, .parameterLines = kItLines,
   .listingRows = Lr::kCurrentTime, .segmentMarks = Sm::kNone,
   .axisTitles = A::kCurrentTime, .panelTitles = Pn::kCurrentTime, .yQuantity = Y::kCurrentInTime,
   .plotPrep = Pp::kCurrentTime, .results = kTimePeakResults},
  {.technique = kTechBe, .defaults = kBeDefaults,
   .captions = C::kElectrolysis, .parameterLines = kBeLines,
   .listingRows = Lr::kElectrolysis, .segmentMarks = Sm::kNone,
   .axisTitles = A::kElectrolysis, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kElectrolysis, .results = kBeResults},
  {.technique = kTechHmv, .defaults = kHmvDefaults,
   .captions = C::kPotentialCurrent, .parameterLines = kHmvLines,
   .listingRows = Lr::kPulse, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialCurrent, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kChannels, .results = kPeakResults},
  {.technique = kTechImp, .defaults = kImpDefaults,
   .captions = C::kImpedanceFrequency, .parameterLines = kImpLines,
   .listingRows = Lr::kImpedanceFrequency, .segmentMarks = Sm::kNone,
   .axisTitles = A::kImpedanceFrequency, .panelTitles = Pn::kImpedance, .yQuantity = Y::kOther,
   .plotPrep = Pp::kImpedance, .results = kNoResults},
  {.technique = kTechCp, .defaults = kCpDefaults,
   .captions = C::kChronopotentiometry, .parameterLines = kCpLines,
   .listingRows = Lr::kChronopotentiometry, .segmentMarks = Sm::kNone,
   .axisTitles = A::kChronopotentiometry, .panelTitles = Pn::kChronopotentiometry, .yQuantity = Y::kOther,
   .plotPrep = Pp::kChronopotentiometry, .results = kNoResults},
  {.technique = kTechPsa, .defaults = kPsaDefaults,
   .captions = C::kPotentialTime, .parameterLines = kPsaLines,
   .listingRows = Lr::kTimeSeries, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialTime, .panelTitles = Pn::kNone, .yQuantity = Y::kStrippingTime,
   .plotPrep = Pp::kPotentialSlope, .results = kPsaResults},
  {.technique = kTechImpt, .defaults = kImptDefaults,
   .captions = C::kImpedanceTime, .parameterLines = kImptLines,
   .listingRows = Lr::kImpedance, .segmentMarks = Sm::kNone,
   .axisTitles = A::kImpedanceTime, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kImpedanceVs, .results = kNoResults},
  {.technique = kTechDpa, .defaults = kDpaDefaults,
   .captions = C::kDifferentialPulseAmperometry, .parameterLines = kDpaLines,
   .listingRows = Lr::kDifferentialPulseAmperometry, .segmentMarks = Sm::kNone,
   .axisTitles = A::kTime, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kPulseAmperometry, .results = kTimePeakResults},
  {.technique = kTechTpa, .defaults = kTpaDefaults,
   .captions = C::kTriplePulse, .parameterLines = kTpaLines,
   .listingRows = Lr::kTimeSeries, .segmentMarks = Sm::kNone,
   .axisTitles = A::kTriplePulse, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kTriplePulse, .results = kTpaResults},
  {.technique = kTechDdpa, .defaults = kDpaDefaults,
   .captions = C::kDoubleDifferentialPulse, .parameterLines = kDdpaLines,
   .listingRows = Lr::kDoubleDifferentialPulse, .segmentMarks = Sm::kNone,
   .axisTitles = A::kTime, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kDoublePulse, .results = kTimePeakResults},
  {.technique = kTechCpcr, .defaults = kCpcrDefaults,
   .captions = C::kPotentialTime, .parameterLines = kCpcrLines,
   .listingRows = Lr::kTimeSeries, .segmentMarks = Sm::kNone,
   .axisTitles = A::kCurrentRamp, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kCurrentRamp, .results = kNoResults},
  {.technique = kTechDnpv, .defaults = kDnpvDefaults,
   .captions = C::kPotentialCurrent, .parameterLines = kDnpvLines,
   .listingRows = Lr::kPulse, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialCurrent, .panelTitles = Pn::kNone, .yQuantity = Y::kCurrentByPotential,
   .plotPrep = Pp::kChannels, .results = kPeakResults},
  {.technique = kTechSecm, .defaults = kSecmDefaults,
   .captions = C::kPotentialCurrent, .parameterLines = kSecmLines,
   .listingRows = Lr::kImage, .segmentMarks = Sm::kNone,
   .axisTitles = A::kSecm, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kChannels, .results = kNoResults},
  {.technique = kTechPac, .defaults = kPacDefaults,
   .captions = C::kProbeApproach, .parameterLines = kPacLines,
   .listingRows = Lr::kPotentialSeries, .segmentMarks = Sm::kNone,
   .axisTitles = A::kProbeApproach, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kProbeCurve, .results = kNoResults},
  {.technique = kTechPsc, .defaults = kPscDefaults,
   .captions = C::kProbeScan, .parameterLines = kPscLines,
   .listingRows = Lr::kProbeScan, .segmentMarks = Sm::kNone,
   .axisTitles = A::kProbeScan, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kProbeCurve, .results = kNoResults},
  {.technique = kTechOcpt, .defaults = kOcptDefaults,
   .captions = C::kPotentialTime, .parameterLines = kOcptLines,
   .listingRows = Lr::kOpenCircuit, .segmentMarks = Sm::kNone,
   .axisTitles = A::kOpenCircuit, .panelTitles = Pn::kOpenCircuit, .yQuantity = Y::kOther,
   .plotPrep = Pp::kOpenCircuit, .results = kNoResults},
  {.technique = kTechSsf, .defaults = kSsfDefaults,
   .captions = C::kSweepStep, .parameterLines = kSsfLines,
   .listingRows = Lr::kSweepStep, .segmentMarks = Sm::kSweepStepSegments,
   .axisTitles = A::kSweepStep, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kSweepStep, .results = kSsfResults},
  {.technique = kTechImpe, .defaults = kImpeDefaults,
   .captions = C::kImpedancePotential, .parameterLines = kImpeLines,
   .listingRows = Lr::kImpedance, .segmentMarks = Sm::kNone,
   .axisTitles = A::kImpedancePotential, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kImpedanceVs, .results = kImpeResults},
  {.technique = kTechStep, .defaults = kStepDefaults,
   .captions = C::kStepCurrent, .parameterLines = kStepLines,
   .listingRows = Lr::kStepCurrent, .segmentMarks = Sm::kNone,
   .axisTitles = A::kTime, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kChannels, .results = kNoResults},
  {.technique = kTechQcm, .defaults = kQcmDefaults,
   .captions = C::kQcm, .parameterLines = kQcmLines,
   .listingRows = Lr::kQcm, .segmentMarks = Sm::kNone,
   .axisTitles = A::kQcm, .panelTitles = Pn::kQcm, .yQuantity = Y::kOther,
   .plotPrep = Pp::kQcm, .results = kNoResults},
  {.technique = kTechSstep, .defaults = kSstepDefaults,
   .captions = C::kSpecialSteps, .parameterLines = kSstepLines,
   .listingRows = Lr::kSpecialSteps, .segmentMarks = Sm::kNone,
   .axisTitles = A::kTime, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kSpecialSteps, .results = kNoResults},
  {.technique = kTechIstep, .defaults = kIstepDefaults,
   .captions = C::kPotentialTime, .parameterLines = kIstepLines,
   .listingRows = Lr::kTimeSeries, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialTime, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kPotentialSlope, .results = kNoResults},
  {.technique = kTechIpad, .defaults = kIpadDefaults,
   .captions = C::kPulsedCurrentTime, .parameterLines = kIpadLines,
   .listingRows = Lr::kTimeSeries, .segmentMarks = Sm::kNone,
   .axisTitles = A::kTime, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kChannels, .results = kTimePeakResults},
  {.technique = kTechSpc, .defaults = kSpcDefaults,
   .captions = C::kSurfacePattern, .parameterLines = kSpcLines,
   .listingRows = Lr::kImage, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialCurrent, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kChannels, .results = kNoResults},
  {.technique = kTechSwg, .defaults = {},
   .captions = C::kPotentialCurrent, .parameterLines = {},
   .listingRows = Lr::kPotentialSeries, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialCurrent, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kChannels, .results = kPeakResults},
  {.technique = kTechSonic, .defaults = kSonicDefaults,
   .captions = C::kSonic, .parameterLines = kSonicLines,
   .listingRows = Lr::kPotentialSeries, .segmentMarks = Sm::kNone,
   .axisTitles = A::kPotentialTime, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kChannels, .results = kNoResults},
  {.technique = kTechEcn, .defaults = kEcnDefaults,
   .captions = C::kNoise, .parameterLines = kEcnLines,
   .listingRows = Lr::kNoise, .segmentMarks = Sm::kNone,
   .axisTitles = A::kNoise, .panelTitles = Pn::kNoise, .yQuantity = Y::kOther,
   .plotPrep = Pp::kNoise, .results = kEcnResults},
  {.technique = kTechSmpl, .defaults = kSmplDefaults,
   .captions = C::kPulsedCurrentTime, .parameterLines = kSmplLines,
   .listingRows = Lr::kTimeSeries, .segmentMarks = Sm::kNone,
   .axisTitles = A::kTime, .panelTitles = Pn::kCurrentTime, .yQuantity = Y::kOther,
   .plotPrep = Pp::kChannels, .results = kPeakResults},
  {.technique = kTechSisecm, .defaults = kSisecmDefaults,
   .captions = C::kInterrogation, .parameterLines = kSisecmLines,
   .listingRows = Lr::kInterrogation, .segmentMarks = Sm::kNone,
   .axisTitles = A::kInterrogation, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kSecondRun, .results = kSisecmResults},
  {.technique = kTechLvdt, .defaults = kLvdtDefaults,
   .captions = C::kLvdt, .parameterLines = kLvdtLines,
   .listingRows = Lr::kDistance, .segmentMarks = Sm::kNone,
   .axisTitles = A::kLvdt, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kSecondHalf, .results = kPeakResults},
  {.technique = kTechFtacv, .defaults = kFtacvDefaults,
   .captions = C::kPotentialCurrent, .parameterLines = kFtacvLines,
   .listingRows = Lr::kFtAc, .segmentMarks = Sm::kNone,
   .axisTitles = A::kFtAc, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kFourierAc, .results = kFtacvResults},
  {.technique = kTechZccc, .defaults = kZcccDefaults,
   .captions = C::kZProbe, .parameterLines = kZcccLines,
   .listingRows = Lr::kDistance, .segmentMarks = Sm::kNone,
   .axisTitles = A::kZProbe, .panelTitles = Pn::kNone, .yQuantity = Y::kOther,
   .plotPrep = Pp::kSecondHalf, .results = kNoResults},
  {.technique = kTechIchrg, .defaults = kIchrgDefaults,
   .captions = C::kChronopotentiometry, .parameterLines = kCpLines,
   .listingRows = Lr::kChronopotentiometry, .segmentMarks = Sm::kNone,
   .axisTitles = A::kChronopotentiometry, .panelTitles = Pn::kChronopotentiometry, .yQuantity = Y::kOther,
   .plotPrep = Pp::kChargeDischarge, .results = kNoResults},
};
// clang-format on

constexpr bool RowsInTechniqueOrder() {
  // Compares position with content, which catches a moved or missing block: without the second
  // harmonic block, i-t (11) would sit in row 10 and the check would fail.
  for (int i = 0; i < kTechniqueCount; ++i)
    if (kRows[i].technique != i) return false;
  return true;
}
// Traits subscripts the table without looking at the technique member, so this check is what ties
// an index to its row. It runs at compile time and costs nothing at run time.
static_assert(RowsInTechniqueOrder(), "row i of the traits table is technique i");

// An index no technique has (a damaged file): the general behaviour.
constexpr TechniqueTraits kGeneral = {.technique = static_cast<Technique>(-1),
                                      .defaults = {},
                                      .captions = C::kPotentialCurrent,
                                      .parameterLines = {},
                                      .listingRows = Lr::kPotentialSeries,
                                      .segmentMarks = Sm::kNone,
                                      .axisTitles = A::kPotentialCurrent,
                                      .panelTitles = Pn::kNone,
                                      .yQuantity = Y::kOther,
                                      .plotPrep = Pp::kChannels,
                                      .results = kPeakResults};

}  // namespace

// Returns a reference to constant data that lives as long as the program, so callers may keep it
// and must not free it. Check the argument, not the returned row's technique member, before
// subscripting another table: the general row holds -1 there.
const TechniqueTraits& Traits(int technique) {
  // Both ends are tested because the index may come from a file: -1 and 44 give the general row,
  // while 43 is still galvanostatic charge-discharge.
  if (technique < 0 || technique >= kTechniqueCount) return kGeneral;
  return kRows[technique];
}
