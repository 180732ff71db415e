// One row of behaviour per technique: what the document's reset, the listing, the axis titles, the
// plot preparation and the results column do for each technique, written as data. A field names a
// behaviour family (or holds plain values); each consumer, in its own layer, dispatches on the
// field. Adding or checking a technique means reading (or writing) its row in techtraits.cpp.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>

#include "base/paramlines.h"
#include "base/techname.h"

// ---------------------------------------------------------------- defaults

// A value that a technique's defaults set over the common ones of the document's reset.
enum class DefaultParam : std::uint8_t {
  // The document's plot words and options, and program settings.
  kGraphType,          // the plot kind
  kGraphType2,         // the second plot kind
  kSweepData,          // the data are a potential sweep
  kCellControl,        // the cell control option
  kAfterOriginOption,  // the parameter option "after origin" (SECM stages)
  kAutoSmooth,         // automatic smoothing of new data
  // The parameter record.
  kPeakShape,               // 1 peak, 2 wave
  kPolarographicPeakShape,  // a wave (2) on a polarographic run, else a peak (1); the value is not used
  kScanRate,
  kSegments,            // the segment count and the sweep's segment count
  kSegmentCount,        // the segment count only
  kSampleInterval,      // the sample interval and the data interval
  kSampleIntervalOnly,  // the sample interval only
  kDataInterval,        // the data interval only
  kAmplitude,
  kPulseWidth,
  kPulseWidth2,
  kPeriod,
  kFrequency,
  kPhase,
  kEndCurrentRatio,
  kQuietTime,
  kRunTime,
  kRotationRate,
  kLowFrequency,
  kHighFrequency,
  kPointsPerDecade,
  kMeasureTime,
  kImpedanceFactors,  // the impedance scale factors (each set to the value)
  kLowE,
  kHighE,
  kIncrE,
  kInitPolarity,
  kCurrent,
  kSensitivity,
  kSensitivityIndex,
  kSensitivity2Index,
  kSampleWidth,
  kDelayTime,
  kTolerance,
  kXDistance,
  kYDistance,
  kIncrDistance,
  kPointsPerStep,
  kBiasDc,
  kAutoSensitivity,
  kSecondChannel,
  kStripping,
  kDepositAtDepositionE,
  kQcm,
  kScanDirection,
  kSamplingChannel,
  kMotor,
  kSetupIndex2,
  kSetupIndex3,
  kE5Gain,
  kE6Gain,
  // Arrays: one element (index >= 0) or every element (index < 0).
  kStepTime,
  kStepRate,
  kImpedanceCycles,
  kImpedancePointsPerDecade,
  kSamplingFlags,
};

struct ParamDefault {
  DefaultParam param;
  float value;        // at a 50 Hz line, or at either line
  float valueAt60Hz;  // at a 60 Hz line
  std::int8_t index;  // the element of an array; -1: every element
};

// ---------------------------------------------------------------- listing

// The column captions of the data listing.
enum class ColumnCaptions : std::uint8_t {
  kPotentialCurrent,     // potential, current (and the second channel, voltage or QCM)
  kSweep,                // as above, with charge and time columns
  kTafel,                // potential, current, log current
  kStepCurrent,          // time, current, with charge
  kCharge,               // time, charge
  kSquareWave,           // difference, forward and reverse currents
  kAcCurrent,            // total, in-phase, out-of-phase current and the chosen display
  kCurrentTime,          // time, current, with charge
  kElectrolysis,         // time, charge, current
  kImpedanceFrequency,   // frequency, Z', Z" (Z, phase)
  kImpedanceTime,        // time, Z', Z" (Z, phase)
  kImpedancePotential,   // potential, Z', Z" (Z, phase)
  kChronopotentiometry,  // time, potential; the battery test's columns
  kPotentialTime,        // time, potential
  kDifferentialPulseAmperometry,
  kTriplePulse,  // time or potential, current
  kDoubleDifferentialPulse,
  kProbeApproach,      // distance, current
  kProbeScan,          // distance and the scan mode's quantity
  kSweepStep,          // sweep and step columns side by side
  kQcm,                // time, frequency (resistance)
  kSpecialSteps,       // time and the currents recorded
  kPulsedCurrentTime,  // time, current, channels
  kSurfacePattern,     // X, Y, on/off
  kSonic,              // time, potential
  kNoise,              // time, current and/or voltage
  kInterrogation,      // potential or time, current
  kLvdt,               // time, distance, voltage
  kZProbe,             // time, distance, current
};

// The rows of the listing's data table (and the tables that follow it).
enum class ListingRows : std::uint8_t {
  kPotentialSeries,               // x, y, the second channel or QCM, the third array (the general rows)
  kSweep,                         // x, y, channels, QCM, third array, charge and time
  kPulse,                         // potential, current, the second channel
  kTafel,                         // potential, current, log current
  kSquareWave,                    // difference, forward and reverse currents
  kAcCurrent,                     // total, in-phase, out-of-phase current and the chosen display
  kCurrentTime,                   // time, current, channels, QCM, third array, charge
  kElectrolysis,                  // time, charge, current
  kImpedanceFrequency,            // Z', Z" (Z, phase); then the fitted data
  kImpedance,                     // Z', Z" (Z, phase)
  kProbeScan,                     // impedance rows in the impedance scan mode, else the general rows
  kDifferentialPulseAmperometry,  // the traces or their difference
  kDoubleDifferentialPulse,       // four traces when extended, else as kStepCurrent
  kTimeSeries,                    // time, y, channels, QCM charge, third array
  kStepCurrent,                   // as kTimeSeries, with a charge column
  kChronopotentiometry,           // as kTimeSeries, the third array after the hold; battery test, hold table
  kSweepStep,                     // as kTimeSeries, with the sweep-step charge
  kOpenCircuit,                   // time, potential, channels, QCM, third array
  kQcm,                           // time, frequency, third array
  kSpecialSteps,                  // time and the recorded currents
  kNoise,                         // time, current and/or voltage
  kDistance,                      // time, distance, voltage or current
  kImage,                         // the image tables when the listing has its sections
  kInterrogation,                 // the substrate's rows, then the probe's curve
  kFtAc,                          // the general rows, then the harmonic tables
};

// Where the listing's data table marks a new segment.
enum class SegmentMarks : std::uint8_t {
  kNone,
  kSweepSegments,      // at each sweep's end
  kSteps,              // every step's points
  kSweepStepSegments,  // at the segment rows
};

// ---------------------------------------------------------------- axis titles

// The axis titles of a plot by its plot kind.
enum class AxisTitles : std::uint8_t {
  kPotentialCurrent,     // current against potential, whatever the kind
  kSweep,                // current, charge, QCM or voltage against potential
  kLinearSweep,          // as kSweep, and power
  kTafel,                // log current against potential and back
  kStepCurrent,          // current against time or 1/sqrt(time)
  kCharge,               // charge against time or sqrt(time)
  kAcCurrent,            // AC current, phase, capacitance, resistance, QCM
  kCurrentTime,          // current, charge, QCM or voltage against time
  kElectrolysis,         // charge, log current, relative current against time
  kImpedanceFrequency,   // Nyquist, Bode and the other impedance plots
  kImpedanceTime,        // impedance quantities against time
  kImpedancePotential,   // impedance quantities and Mott-Schottky against potential
  kChronopotentiometry,  // potential against time or capacity
  kCurrentRamp,          // potential against time or current, power
  kOpenCircuit,          // potential or QCM against time
  kPotentialTime,        // potential and its derivatives against time
  kSecm,                 // current or impedance against distance
  kProbeApproach,        // current against distance
  kProbeScan,            // the scan mode's quantity against distance
  kInterrogation,        // current against potential or time
  kTime,                 // current against time
  kTriplePulse,          // current against time or potential
  kSweepStep,            // sweep segments against potential, step segments against time
  kQcm,                  // frequency, mass or resistance against time
  kNoise,                // noise and its spectra
  kLvdt,                 // distance or voltage against time
  kFtAc,                 // the harmonics and the spectrum
  kZProbe,               // current or distance against time
};

// The titles of the two-curve panels (a plot kind with two quantities).
enum class PanelTitles : std::uint8_t {
  kNone,  // the base titles
  kSweep,
  kStepCurrent,
  kCurrentTime,
  kImpedance,
  kChronopotentiometry,
  kOpenCircuit,
  kQcm,
  kNoise,
};

// What the Y quantity is, for the titles of its integral and derivatives.
enum class YQuantity : std::uint8_t {
  kOther,               // "Integral", no unit
  kCurrentInTime,       // current recorded in time: charge in C, derivative in A/s
  kCurrentByPotential,  // current by potential steps: "charge" in VA, derivative in A/V
  kStrippingTime,       // stripping time: its integral is a time
};

// ---------------------------------------------------------------- plot preparation

// How the plot preparation turns the recorded arrays into the plotted ones.
enum class PlotPrep : std::uint8_t {
  kChannels,             // as recorded: the channel choice of two-signal data, current density
  kSweep,                // CV, LSV, SCV: the segments shown, the sweep lists of the channel choice
  kTafel,                // log |i| against E (and back) over the segments shown
  kCottrell,             // CA: current against 1/sqrt(t) per step; voltage and QCM
  kAnson,                // CC: charge against sqrt(t) per step
  kSquareWave,           // difference, sum, forward and reverse currents
  kCurrentTime,          // i-t: charge; voltage and QCM
  kElectrolysis,         // BE: charge, current, log current
  kChronopotentiometry,  // CP: derivatives, capacity, the second signal, QCM
  kPotentialSlope,       // PSA, ISTEP: dE/dt and dt/dE
  kCurrentRamp,          // CPCR: as kPotentialSlope, and potential and power against current
  kPulseAmperometry,     // DPA: difference, forward and reverse currents
  kTriplePulse,          // TPA: the channel choice of two-signal data
  kDoublePulse,          // DDPA: two differences and their four currents
  kProbeCurve,           // PAC, PSC: current or charge; PSC's impedance and height modes
  kOpenCircuit,          // OCPT: derivatives, QCM
  kSweepStep,            // SSF: one segment, all sweeps, all steps, all joined
  kQcm,                  // frequency, mass, resistance
  kSpecialSteps,         // SSTEP: the current of each step
  kSecondRun,            // SISECM: the second run's points
  kSecondHalf,           // LVDT, ZCCC: the second half of the data
  kChargeDischarge,      // ICHRG: derivatives, the current record
  kAcVoltammetry,        // ACV, SHACV: phase-selective current, phase, C, R, QCM
  kImpedance,            // IMP: Nyquist, Bode and the other plots, with a fitted curve
  kImpedanceVs,          // IMPT, IMPE: one impedance quantity against time or potential
  kNoise,                // ECN: the spectra
  kFourierAc,            // FTACV: harmonics and the spectrum
};

// ---------------------------------------------------------------- results column

// What the results column of the plot shows.
enum class Results : std::uint8_t {
  kNone,
  kPeaks,         // the peaks found on the plotted curve
  kLinearSweep,   // peaks; polarisation resistance or the solar cell's figures by the channel choice
  kCorrosion,     // the corrosion figures of Special Analysis
  kNoise,         // mean and deviation of each signal, the noise resistance
  kStepFits,      // a line through each step of the Cottrell or Anson plot
  kElectrolysis,  // total charge, end or residual current
  kMottSchottky,  // the Mott-Schottky line's slope and flat-band potential
};

// How the peak search walks the plot: one pass, one per segment shown (the direction
// alternating), or one per curve of a square-wave plot.
enum class PeakPasses : std::uint8_t { kOne, kPerSegment, kPerSquareWaveCurve };

// The direction of the peaks searched in one pass.
enum class PeakDirection : std::uint8_t {
  kInitPolarity,      // the initial scan polarity
  kScanDirection,     // the direction of the shown points' potential
  kNegative,          // always the negative direction
  kNegativeAbsolute,  // the negative direction on the absolute current plot
};

// The peaks' x: a potential, a time, or a time when the potential does not step.
enum class PeakAxis : std::uint8_t { kPotential, kTime, kTimeWithoutIncrement };

// The unit of peak heights and areas.
enum class PeakUnits : std::uint8_t {
  kCurrent,        // ip in A, area in VA (in C on a time axis)
  kSweepCharge,    // ip in A, area divided by the scan rate in C
  kAcQuantity,     // the plotted A.C. quantity; areas on the current plots only
  kStrippingTime,  // ip in s/V, area in s
};

// The plot kinds that show results, one bit a kind; all kinds by default.
constexpr std::uint32_t kAllPlotKinds = ~0u;
constexpr std::uint32_t PlotKinds(std::initializer_list<std::int32_t> kinds) {
  std::uint32_t bits = 0;
  for (std::int32_t k : kinds) bits |= 1u << k;
  return bits;
}
constexpr bool HasPlotKind(std::uint32_t kinds, std::int32_t kind) {
  return kind >= 0 && kind < 32 && ((kinds >> kind) & 1u) != 0;
}

// What the results column shows for a technique, and how its peaks are searched.
struct ResultsRule {
  Results family = Results::kNone;
  PeakPasses passes = PeakPasses::kOne;
  PeakDirection direction = PeakDirection::kInitPolarity;
  PeakAxis axis = PeakAxis::kPotential;
  PeakUnits units = PeakUnits::kCurrent;
  std::uint32_t plotKinds = kAllPlotKinds;  // the plot kinds that show results
};

// ---------------------------------------------------------------- the row

struct TechniqueTraits {
  Technique technique;  // the row's own index
  // The document's reset (ec/app/ecdoc_reset.cpp).
  std::span<const ParamDefault> defaults;  // over the common defaults, in this order
  // The data listing (ec/datafile/listdata.cpp).
  ColumnCaptions captions;
  std::span<const ParamLine> parameterLines;  // the parameter section, in order
  ListingRows listingRows;
  SegmentMarks segmentMarks;
  // The axis titles (ec/graph/graphtitles.cpp).
  AxisTitles axisTitles;
  PanelTitles panelTitles;
  YQuantity yQuantity;
  // The plot preparation and the results column (ec/app/ecdoc_plot.cpp, ec/view/ecview_text.cpp).
  PlotPrep plotPrep;
  ResultsRule results;
};

// The row of a technique; for an index outside 0-43, a row of the general behaviour (no
// defaults, potential and current).
const TechniqueTraits& Traits(int technique);
