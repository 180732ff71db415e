// Plot kinds by technique family: the numbers that the document's plot words, the graph options
// and data files store (so the values stay as they are). A kind is mostly the position of its entry
// in the Graph Options Data list; where a list changes with the recorded signals, the name is the
// entry of the QCM list and the comment names the others. Kinds from 10 up that no list shows are
// the panels of a live run.
#pragma once

namespace plotkind {

// The channel choice of two-signal data: "Current 1", "Current 2", "Current 1 & 2".
enum ChannelChoice : int { kChannel1 = 0, kChannel2 = 1, kChannelsBoth = 2 };

// A linear sweep without a second signal: its list, kept in the channel choice.
enum LinearSweepChoice : int { kLsvCurrentPlot = 0, kLsvPolarisationPlot = 1, kLsvSolarPlot = 2, kLsvPowerPlot = 3 };

// Current recorded in time or in a sweep (CV, LSV, i-t, sampling): the QCM list.
enum CurrentPlotKind : int {
  kCurrentPlot = 0,
  kChargePlot = 1,  // "Voltage" with a voltage channel, "Current 2" with two channels
  kFreqPlot = 2,    // "Current 1 & 2" with two channels
  kMassPlot = 3,
  kCurrentFreqPlot = 4,
  kChargeFreqPlot = 5,
  kCurrentMassPlot = 6,
  kChargeMassPlot = 7,
  kResistancePlot = 8,
  kFreqResistancePlot = 9,
  kVoltagePlot = 1,         // the voltage channel's list
  kCurrentVoltagePlot = 2,
  kRunFreqOrCurrentPanel = 10,     // a live run's panel: frequency with QCM, else current
  kRunVoltageOrCurrentPanel = 11,  // a live run's panel: voltage with a voltage channel, else current
};
constexpr int kLinearSweepPowerPlot = 10;  // LSV: power against potential

// Tafel plot.
enum TafelPlotKind : int { kTafelLogCurrent = 0, kTafelPotential = 1, kTafelCurrent = 2 };

// Chronoamperometry: the QCM list (with a voltage channel 2 is "Voltage - time").
enum StepPlotKind : int {
  kStepCurrent = 0,
  kStepCurrentInvSqrtTime = 1,
  kStepFreq = 2,
  kStepMass = 3,
  kStepCurrentFreq = 4,
  kStepCurrentMass = 5,
  kStepResistance = 6,
  kStepFreqResistance = 7,
  kStepVoltage = 2,  // the voltage channel's list
  kStepCurrentVoltage = 3,
};

// Chronocoulometry.
enum ChargePlotKind : int { kChargeTime = 0, kChargeSqrtTime = 1 };

// Square wave voltammetry.
enum SquareWavePlotKind : int {
  kSwvDifference = 0,
  kSwvSum = 1,
  kSwvForward = 2,
  kSwvReverse = 3,
  kSwvForwardReverse = 4,
  kSwvForwardReverseDifference = 5,
  kSwvForwardReverseSum = 6,
};

// AC voltammetry.
enum AcPlotKind : int {
  kAcAbsoluteCurrent = 0,
  kAcPhaseSelective = 1,
  kAcPhase = 2,
  kAcCapacitance = 3,
  kAcResistance = 4,
  kAcQcmFreq = 5,
  kAcQcmResistance = 6,
  kAcCurrentQcmFreq = 7,
  kAcRunPanel = 10,  // a live run's panel
};

// Bulk electrolysis.
enum ElectrolysisPlotKind : int {
  kElectrolysisCharge = 0,
  kElectrolysisCurrent = 1,
  kElectrolysisLogCurrent = 2,
  kElectrolysisRelativeCurrent = 10,  // the live run's plot
};

// A.C. impedance against frequency.
enum ImpedancePlotKind : int {
  kImpNyquist = 0,
  kImpBode = 1,
  kImpLogZ = 2,
  kImpPhase = 3,
  kImp3d = 4,
  kImpLogZParts = 5,
  kImpLogY = 6,
  kImpAdmittance = 7,
  kImpWarburg = 8,
  kImpZRealWZImag = 9,
  kImpZRealZImagByW = 10,
  kImpCotPhase = 11,
  kImpInverseWZ = 12,
  kImpYByW = 13,
  kImpRunRealPanel = 50,  // a live run's panels: Z' and -Z"
  kImpRunImagPanel = 51,
};

// Impedance quantities against time, potential or distance (the lists "log Z - t" ...).
enum ImpedanceQuantityKind : int {
  kIqLogZ = 0,
  kIqPhase = 1,
  kIqZ = 2,
  kIqZReal = 3,
  kIqZImag = 4,
  kIqZParts = 5,
  kIqLogZParts = 6,
  kIqLogY = 7,
  kIqY = 8,
  kIqYReal = 9,
  kIqYImag = 10,
  kIqYParts = 11,
  kIqLogYParts = 12,
  kIqRs = 13,
  kIqCs = 14,
  kIqRp = 15,
  kIqCp = 16,
  kIqMottSchottkyCs = 17,  // impedance - potential only
  kIqMottSchottkyCp = 18,
  kIqRunRealPanel = 50,  // a live run's panels: Z' and -Z"
  kIqRunImagPanel = 51,
};
constexpr int kImpedanceQuantityKindsVsDistance = 7;  // a probe scan's impedance list: log Z to log (Z" & Z')

// Potential recorded in time (CP, charge-discharge, PSA, CPCR, OCPT, multi-current steps, sonic).
enum PotentialPlotKind : int {
  kPotentialTimePlot = 0,
  kPotentialDerivative = 1,  // dE/dt
  kPotentialInverseDerivative = 2,  // dt/dE
  kPotentialCapacity = 3,  // CPCR: potential against current
  kPotentialCapacityZero = 4,  // CPCR: power against current
  kPotentialFreq = 5,  // current with a second channel
  kPotentialMass = 6,
  kPotentialPotentialFreq = 7,
  kPotentialPotentialMass = 8,
  kPotentialResistance = 9,  // the second channel's plot where positions 5 and 6 are shifted
  kPotentialFreqResistance = 10,
  kPotentialRunChannelPanel = 11,  // a live run's panel: voltage or the second channel
  kPotentialRunHoldCurrent = 12,   // a live run's hold current
  kPotentialRunVoltage = 13,
  kPotentialCurrentRecord = 5,    // CP's extra current record; charge-discharge's current
  kPotentialSecondSignal = 9,     // CP with a voltage or second channel: that signal
  kPotentialAndSecondSignal = 10,  // and beside the potential
  kCurrentRampPotential = 3,      // CPCR: potential against current
  kCurrentRampPower = 4,          // CPCR: power against current
};

// Differential pulse amperometry, and its double form (two pulse pairs).
enum PulseAmperometryPlotKind : int { kDpaDifference = 0, kDpaForward = 1, kDpaReverse = 2, kDpaForwardReverse = 3 };
enum DoublePulsePlotKind : int {
  kDdpaDifference1 = 0,
  kDdpaDifference2 = 1,
  kDdpaDifference12 = 2,
  kDdpaForward1 = 3,
  kDdpaReverse1 = 4,
  kDdpaForwardReverse1 = 5,
  kDdpaForward2 = 6,
  kDdpaReverse2 = 7,
  kDdpaForwardReverse2 = 8,
  kDdpaForwardReverse12 = 9,
};

// Open circuit potential - time with QCM.
enum OpenCircuitPlotKind : int {
  kOcpFreq = 3,
  kOcpMass = 4,
  kOcpPotentialFreq = 5,
  kOcpPotentialMass = 6,
  kOcpResistance = 7,
  kOcpFreqResistance = 8,
};

// SECM images, probe scan curves and SI-SECM runs.
enum ProbePlotKind : int {
  kSecmCurrent = 0,
  kSecmImpedance = 3,
  kProbeHeight = 0,   // height and current of a constant-current scan
  kProbeCurrent = 1,
  kSisecmFirstRun = 0,   // against potential
  kSisecmSecondRun = 1,  // against time
};

// What a constant-impedance SECM image shows: the SECM data list ("log Z", "phase", "Z", "Z'", "Z\"").
enum SecmImpedanceData : int { kSecmLogZ = 0, kSecmPhase = 1, kSecmZ = 2, kSecmZReal = 3, kSecmZImag = 4 };

// Triple pulse amperometry: against time, or against potential when the potential steps.
enum TriplePulsePlotKind : int { kTpaTime = 0, kTpaPotential = 1 };

// Sweep-step functions: even kinds are sweep segments, odd kinds step segments.
enum SweepStepPlotKind : int {
  kSsfRunSweepSegment = 0,  // a live run's segment: a sweep (against potential)
  kSsfRunStepSegment = 1,   // or a step (against time)
  kSsfLastSegment = 11,
  kSsfAllSweepSegments = 12,
  kSsfAllStepSegments = 13,
  kSsfAllSegments = 14,
};
// Their second plot kind, with a voltage channel.
enum SweepStepSecondKind : int { kSsfCurrent = 0, kSsfVoltage = 1 };

// Special step functions: the current of the second, fourth and sixth step, or all.
enum SpecialStepPlotKind : int { kSstepCurrent1 = 0, kSstepCurrent2 = 1, kSstepCurrent3 = 2, kSstepAllCurrents = 3 };

// Quartz crystal microbalance.
enum QcmPlotKind : int { kQcmFreq = 0, kQcmMass = 1, kQcmResistance = 2, kQcmFreqResistance = 3 };

// Electrochemical noise: one signal (current or potential) and its spectrum, or both and three spectra.
enum NoisePlotKind : int {
  kNoiseSignal = 0,
  kNoiseSpectrum = 1,
  kNoiseBothPotential = 1,
  kNoiseBothCurrentVoltage = 2,
  kNoiseBothCurrentSpectrum = 3,
  kNoiseBothPotentialSpectrum = 4,
  kNoiseBothImpedanceSpectrum = 5,
};

// LVDT, Z probe constant current control, FT A.C. voltammetry.
enum LvdtPlotKind : int { kLvdtDistance = 0, kLvdtVoltage = 1 };
enum ZProbePlotKind : int { kZProbeCurrent = 0, kZProbeDistance = 1 };
// FT A.C. voltammetry's list: each harmonic's curve at odd kinds from 3, its ACV after it.
enum FtacvPlotKind : int {
  kFtacvOriginal = 0,
  kFtacvAcv = 1,
  kFtacvDcv = 2,
  kFtacvFirstHarmonic = 3,
  kFtacvSixthHarmonicAcv = 14,
  kFtacvSpectrum = 15,
};
constexpr int kFtacvSpectrumPlot = kFtacvSpectrum;  // titled and drawn as a spectrum
// Its second plot kind, for a record of one segment: the whole record or one half.
enum FtacvSecondKind : int { kFtacvWholeRecord = 0, kFtacvFirstHalf = 1, kFtacvSecondHalf = 2 };

}  // namespace plotkind
