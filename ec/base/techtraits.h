// One row of behaviour per technique: what the document's reset, the listing and the axis titles do
// for each technique, written as data. A field names a behaviour family (or holds plain values);
// each consumer, in its own layer, dispatches on the field. Adding or checking a technique means
// reading (or writing) its row in techtraits.cpp.
#pragma once
#include <cstdint>
#include <span>

#include "base/paramlines.h"
#include "base/techname.h"

// ---------------------------------------------------------------- defaults

// A value that a technique's defaults set over the common ones of the document's reset.
enum class DefaultParam : std::uint8_t {
  // The document's plot words and options, and program settings.
  kGraphType,         // the plot kind
  kGraphType2,        // the second plot kind
  kSweepData,         // the data are a potential sweep
  kCellControl,       // the cell control option
  kAfterOriginOption, // the parameter option "after origin" (SECM stages)
  kAutoSmooth,        // automatic smoothing of new data
  // The parameter record.
  kPeakShape,               // 1 peak, 2 wave
  kPolarographicPeakShape,  // a wave (2) on a polarographic run, else a peak (1); the value is not used
  kScanRate,
  kSegments,                // the segment count and the sweep's segment count
  kSegmentCount,            // the segment count only
  kSampleInterval,          // the sample interval and the data interval
  kSampleIntervalOnly,      // the sample interval only
  kDataInterval,            // the data interval only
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
  kImpedanceFactors,        // the impedance scale factors (each set to the value)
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
  kTriplePulse,          // time or potential, current
  kDoubleDifferentialPulse,
  kProbeApproach,        // distance, current
  kProbeScan,            // distance and the scan mode's quantity
  kSweepStep,            // sweep and step columns side by side
  kQcm,                  // time, frequency (resistance)
  kSpecialSteps,         // time and the currents recorded
  kPulsedCurrentTime,    // time, current, channels
  kSurfacePattern,       // X, Y, on/off
  kSonic,                // time, potential
  kNoise,                // time, current and/or voltage
  kInterrogation,        // potential or time, current
  kLvdt,                 // time, distance, voltage
  kZProbe,               // time, distance, current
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

// ---------------------------------------------------------------- the row

struct TechniqueTraits {
  Technique technique;                     // the row's own index
  std::span<const ParamDefault> defaults;  // over the common defaults, in this order
  ColumnCaptions captions;
  AxisTitles axisTitles;
  PanelTitles panelTitles;
  YQuantity yQuantity;
  std::span<const ParamLine> parameterLines;  // the listing's parameter section, in order
  ListingRows listingRows;
  SegmentMarks segmentMarks;
};

// The row of a technique; for an index outside 0-43, a row of the general behaviour (no
// defaults, potential and current).
const TechniqueTraits& Traits(int technique);
