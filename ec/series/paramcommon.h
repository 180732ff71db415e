// What recurs across the earlier-series records CParam17 ... CParam53: exchange lists and
// normalisation steps.
//
// Those records name a field of one role alike (InitE, SweepSegments, StepE ...) and the
// dialogs of one technique name their members alike (m_initE, m_segments, m_cleaningE ...),
// so one template per technique (records::sets) gives the exchanges every such record makes
// with such a dialog; a record's row adds what its series exchanges beyond them. Where a
// dialog names a member otherwise (the current dialogs' m_cycles, m_holdTime ...), the
// template takes it. records::single holds the normalisation of the single-channel records
// as one sequence of steps, and each class says in a SingleRules table where its series departs.
#pragma once
#include <algorithm>
#include <iterator>

#include "base/settings.h"
#include "base/techname.h"
#include "series/paramrecord.h"
#include "series/seriesbuild.h"
#include "setup/readjust.h"

namespace records {

// The record fields that the exchange templates below name, by role. A record whose fields
// bear other names (the m_initE ... of the later series) specialises this for itself; a
// function is only instantiated where a template uses it.
template <class P>
struct Names {
  static auto Amplitude() { return &P::Amplitude; }
  static auto AnodicCurrent() { return &P::AnodicCurrent; }
  static auto AutoSens() { return &P::AutoSens; }
  static auto AuxiliarySignalRecording() { return &P::AuxiliarySignalRecording; }
  static auto BiasDcCurrent() { return &P::BiasDcCurrent; }
  static auto CathodicCurrent() { return &P::CathodicCurrent; }
  static auto Channel() { return &P::Channel; }
  static auto CurrentSwitchingPriority() { return &P::CurrentSwitchingPriority; }
  static auto Cycles() { return &P::Cycles; }
  static auto DepositionE() { return &P::DepositionE; }
  static auto DepositionTime() { return &P::DepositionTime; }
  static auto E1On() { return &P::E1On; }
  static auto Electrode2On() { return &P::Electrode2On; }
  static auto Electrode2Scan() { return &P::Electrode2Scan; }
  static auto Electrode2SensitivityIndex() { return &P::Electrode2SensitivityIndex; }
  static auto ElectrodeOn() { return &P::ElectrodeOn; }
  static auto ElectrodeScan() { return &P::ElectrodeScan; }
  static auto EndCurrentRatio() { return &P::EndCurrentRatio; }
  static auto FinalE() { return &P::FinalE; }
  static auto Frequency() { return &P::Frequency; }
  static auto Gain() { return &P::Gain; }
  static auto HighE() { return &P::HighE; }
  static auto HighFrequency() { return &P::HighFrequency; }
  static auto HighResolutionAdc() { return &P::HighResolutionAdc; }
  static auto HoldTimeAtFinalE() { return &P::HoldTimeAtFinalE; }
  static auto IncrE() { return &P::IncrE; }
  static auto InitE() { return &P::InitE; }
  static auto InitialScanPolarity() { return &P::InitialScanPolarity; }
  static auto InternalDummyCell() { return &P::InternalDummyCell; }
  static auto LowE() { return &P::LowE; }
  static auto LowFrequency() { return &P::LowFrequency; }
  static auto ManualSensitivityIndex() { return &P::ManualSensitivityIndex; }
  static auto MeasurementMode() { return &P::MeasurementMode; }
  static auto MeasurementModeAbove100Hz() { return &P::MeasurementModeAbove100Hz; }
  static auto NoOfCycles() { return &P::NoOfCycles; }
  static auto NumberOfPoints() { return &P::NumberOfPoints; }
  static auto OpenCircuitDuringCleaning() { return &P::OpenCircuitDuringCleaning; }
  static auto OpenCircuitPotentialAsCenter() { return &P::OpenCircuitPotentialAsCenter; }
  static auto EnableFinalE() { return &P::EnableFinalE; }
  static auto Phase() { return &P::Phase; }
  static auto PointsPerDecadeIndex() { return &P::PointsPerDecadeIndex; }
  static auto PotentialGain() { return &P::PotentialGain; }
  static auto PotentialTable() { return &P::PotentialTable; }
  static auto PreelectrolysisE() { return &P::PreelectrolysisE; }
  static auto PulsePeriod() { return &P::PulsePeriod; }
  static auto PulseWidth() { return &P::PulseWidth; }
  static auto QuietTime() { return &P::QuietTime; }
  static auto RotationRate() { return &P::RotationRate; }
  static auto RunTime() { return &P::RunTime; }
  static auto SampleInterval() { return &P::SampleInterval; }
  static auto SamplingWidth() { return &P::SamplingWidth; }
  static auto ScalesDuringRun() { return &P::ScalesDuringRun; }
  static auto ScanCompleteCycles() { return &P::ScanCompleteCycles; }
  static auto ScanRate() { return &P::ScanRate; }
  static auto SecondOpenCircuitDuringCleaning() { return &P::SecondOpenCircuitDuringCleaning; }
  static auto SecondPulseWidth() { return &P::SecondPulseWidth; }
  static auto SecondSampleInterval() { return &P::SecondSampleInterval; }
  static auto SensitivityIndex() { return &P::SensitivityIndex; }
  static auto Simulation() { return &P::Simulation; }
  static auto StepE() { return &P::StepE; }
  static auto StepFinalE() { return &P::StepFinalE; }
  static auto StepInitE() { return &P::StepInitE; }
  static auto StepScanRate() { return &P::StepScanRate; }
  static auto StepTime() { return &P::StepTime; }
  static auto SweepSegments() { return &P::SweepSegments; }
  static auto TechniqueIndex() { return &P::TechniqueIndex; }
  static auto SecondChannel() { return &P::SecondChannel; }
  static auto Electrode2DiffScan() { return &P::Electrode2DiffScan; }
  static auto DifferentialE() { return &P::DifferentialE; }
};

// The same roles in the records of the later series, whose fields all bear one set of names
// (m_initE ...); such a record specialises Names as a LaterNames.
template <class P>
struct LaterNames {
  static auto Electrode2On() { return &P::m_e2On; }
  static auto Electrode2Scan() { return &P::m_e2Scan; }
  static auto Electrode2SensitivityIndex() { return &P::m_sensitivity2; }
  static auto InitE() { return &P::m_initE; }
  static auto FinalE() { return &P::m_finalE; }
  static auto HighE() { return &P::m_highE; }
  static auto LowE() { return &P::m_lowE; }
  static auto ScanRate() { return &P::m_scanRate; }
  static auto IncrE() { return &P::m_incrE; }
  static auto InitialScanPolarity() { return &P::m_initPolarity; }
  static auto NoOfCycles() { return &P::m_cycleCount; }
  static auto SweepSegments() { return &P::m_sweepSegments; }
  static auto SecondSampleInterval() { return &P::m_sampleIntervalCopy; }
  static auto SampleInterval() { return &P::m_sampleInterval; }
  static auto SensitivityIndex() { return &P::m_sensitivity; }
  static auto QuietTime() { return &P::m_quietTime; }
  static auto PulseWidth() { return &P::m_pulseWidth; }
  static auto SecondPulseWidth() { return &P::m_pulseWidth2; }
  static auto SamplingWidth() { return &P::m_samplingWidth; }
  static auto RunTime() { return &P::m_runTime; }
  static auto PulsePeriod() { return &P::m_pulsePeriod; }
  static auto Amplitude() { return &P::m_amplitude; }
  static auto Frequency() { return &P::m_frequency; }
  static auto EndCurrentRatio() { return &P::m_endCurrentRatio; }
  static auto PreelectrolysisE() { return &P::m_preelectrolysisE; }
  static auto HoldTimeAtFinalE() { return &P::m_preelectrolysisTime; }
  static auto LowFrequency() { return &P::m_lowFrequency; }
  static auto HighFrequency() { return &P::m_highFrequency; }
  static auto DepositionE() { return &P::m_depositionE; }
  static auto DepositionTime() { return &P::m_depositionTime; }
  static auto CathodicCurrent() { return &P::m_cathodicCurrent; }
  static auto AnodicCurrent() { return &P::m_anodicCurrent; }
  static auto RotationRate() { return &P::m_rotationRate; }
  static auto ScalesDuringRun() { return &P::m_scalesDuringRun; }
  static auto StepE() { return &P::m_stepE; }
  static auto StepTime() { return &P::m_stepTime; }
  static auto StepInitE() { return &P::m_sweepInitE; }
  static auto StepFinalE() { return &P::m_sweepFinalE; }
  static auto StepScanRate() { return &P::m_sweepScanRate; }
  static auto AutoSens() { return &P::m_autoSens; }
  static auto AuxiliarySignalRecording() { return &P::m_auxRecording; }
  static auto OpenCircuitDuringCleaning() { return &P::m_openCircuitCleaning1; }
  static auto SecondOpenCircuitDuringCleaning() { return &P::m_openCircuitCleaning2; }
  static auto BiasDcCurrent() { return &P::m_biasDcCurrent; }
  static auto PotentialGain() { return &P::m_potentialGain; }
  static auto MeasurementMode() { return &P::m_measureMode; }
  static auto EnableFinalE() { return &P::m_enableFinalE; }
  static auto OpenCircuitPotentialAsCenter() { return &P::m_ocpAsCenter; }
  static auto CurrentSwitchingPriority() { return &P::m_switchPriority; }
  static auto TechniqueIndex() { return &P::m_technique; }
  static auto SecondChannel() { return &P::m_secondChannel; }
  static auto Electrode2DiffScan() { return &P::m_e2DiffScan; }
  static auto DifferentialE() { return &P::m_differentialE; }
};

}  // namespace records

namespace records {

enum class Ac { None, Shacv, Both };  // the techniques of the A.C. frequency decade rule

// IMP: the frequencies onto decades, or only put in order.
template <class P>
void ImpDecades(P& r) {
  ImpedanceFrequencies(r.*Names<P>::HighFrequency(), r.*Names<P>::LowFrequency());
}
template <class P>
void ImpOrder(P& r) {
  ImpedanceFrequencyOrder(r.*Names<P>::HighFrequency(), r.*Names<P>::LowFrequency());
}

// The grids and limits by technique that the records share, with the places where a series
// departs: CV's and LSV's interval (the 1-2-5 ladder below 1 mV, or the 1 mV grid), the
// staircase increment, graded pulse widths, the 1 mV grids of the pulse techniques, i-t's
// timing, BE's storage interval, HMV's amplitude, the series' impedance and impedance-time
// rules, TPA's increment and polarity, the SSTEP point budget.
template <class P>
struct GridRules {
  bool intervalLadder = true;
  bool itTiming = true;      // i-t's interval at most a tenth of the run (else only the run's grid)
  bool ocptItTiming = false; // OCPT timed like i-t
  bool hmvTpa = true;        // HMV's amplitude, TPA's increment and polarity
  void (*imp)(P&) = nullptr;
  void (*impt)(P&) = nullptr;
  bool sstep = false;
};
// Dnpv: DNPV's grids, and the second pulse width on them (a series without DNPV has no
// second width).
template <class P, bool Dnpv = true>
void Grids(P& r, const GridRules<P>& x) {
  using N = Names<P>;
  float& interval = r.*N::SampleInterval();
  float& incrE = r.*N::IncrE();
  switch (r.*N::TechniqueIndex()) {
    case kTechCv:
    case kTechLsv:
      if (x.intervalLadder) SampleIntervalLadder(interval);
      else NearGrid(interval, 0.001f);
      break;
    case kTechScv:
      StaircaseIncrement(incrE);
      GridDown(r.*N::PulsePeriod(), 0.001f);
      break;
    case kTechCa:
    case kTechCc: GradedPulseWidth(r.*N::PulseWidth()); break;
    case kTechDnpv:
      if (!Dnpv) break;
      [[fallthrough]];
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
      GridDown(incrE, 0.001f);
      GridDown(r.*N::PulseWidth(), 0.001f);
      if constexpr (Dnpv) GridDown(r.*N::SecondPulseWidth(), 0.001f);
      GridDown(r.*N::PulsePeriod(), 0.001f);
      break;
    case kTechAcv:
    case kTechShacv: GridDown(incrE, 0.001f); break;
    case kTechOcpt:
      if (x.ocptItTiming) ItTiming(r.*N::RunTime(), interval);
      break;
    case kTechIt:
      if (x.itTiming) ItTiming(r.*N::RunTime(), interval);
      else if (r.*N::RunTime() <= 1000000.0) GridDown(r.*N::RunTime(), 0.001f);
      break;
    case kTechBe:
      NearGrid(interval, 0.01f);
      NearGrid(r.*N::HoldTimeAtFinalE(), 1.0f);
      break;
    case kTechHmv:
      if (!x.hmvTpa) break;
      GridDown(incrE, 0.001f);
      ModulationAmplitude(r.*N::Amplitude(), r.*N::RotationRate());
      break;
    case kTechImp:
      if (x.imp) x.imp(r);
      break;
    case kTechImpt:
      if (x.impt) x.impt(r);
      break;
    case kTechTpa:
      if (!x.hmvTpa) break;
      GridDown(incrE, 0.001f);
      TriplePulsePolarity(incrE, r.*N::FinalE(), (r.*N::StepE())[2], r.*N::InitialScanPolarity());
      break;
    case kTechSstep:
      if (x.sstep) SstepPointBudget(r.*N::StepTime(), r.*N::StepScanRate(), r.*N::NoOfCycles(), g_maxPoints);
      break;
    default: break;
  }
}

// The timing relations by technique: SCV's sampling width, DPV's and NPV's pulse timing (the
// series' own rule), DNPV's two pulses (Dnpv), the A.C. frequency decade of the series that
// have it.
template <class P>
struct TimingRules {
  void (*pulse)(float& pw, float& sw, float& pp) = PulseTiming;
  Ac ac = Ac::None;
  bool acClampBelowOne = false;
};
template <class P, bool Dnpv = true>
void Timings(P& r, const TimingRules<P>& x) {
  using N = Names<P>;
  switch (r.*N::TechniqueIndex()) {
    case kTechScv: StaircaseSamplingWidth(r.*N::SamplingWidth(), r.*N::PulsePeriod()); break;
    case kTechDpv:
    case kTechNpv: x.pulse(r.*N::PulseWidth(), r.*N::SamplingWidth(), r.*N::PulsePeriod()); break;
    case kTechAcv:
      if (x.ac == Ac::Both) AcFrequencyDecade(r.*N::Frequency(), r.*N::PulsePeriod(), x.acClampBelowOne);
      break;
    case kTechShacv:
      if (x.ac != Ac::None) AcFrequencyDecade(r.*N::Frequency(), r.*N::PulsePeriod(), x.acClampBelowOne);
      break;
    case kTechDnpv:
      if constexpr (Dnpv) DoublePulseTiming(r.*N::PulseWidth(), r.*N::SecondPulseWidth(), r.*N::SamplingWidth(), r.*N::PulsePeriod());
      break;
    default: break;
  }
}

}  // namespace records

namespace records::sets {

// What a record's table names besides the exchange lists (a file says `using namespace
// records::sets;` once).
using records::El;
using records::M;
using records::Only;
using records::TwoDialogs;
using records::Without;

template <class P>
using Fs = Fields<P>;

// The cycle count follows the segments (or steps) after OK.
template <class P>
void CopyCycles(P& r) {
  r.*Names<P>::NoOfCycles() = r.*Names<P>::SweepSegments();
}

template <class P>
Fs<P> Sensitivity() {
  return {Ex<P>(Names<P>::SensitivityIndex(), &M::m_sensitivity)};
}

template <class P>
Fs<P> Quiet() {
  return {Ex<P>(Names<P>::QuietTime(), &M::m_quietTime)};
}

// The common tail of most rows.
template <class P>
Fs<P> QuietSens() {
  return Quiet<P>() + Sensitivity<P>();
}

// The records with dialog variants: the second-channel (two-electrode) dialog when chosen.
template <class P>
bool SecondChannel(const P& r) {
  return r.*Names<P>::SecondChannel() != 0;
}

template <class P>
Fs<P> Cv() {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE),
          Ex<P>(Names<P>::HighE(), &M::m_highE),
          Ex<P>(Names<P>::LowE(), &M::m_lowE),
          Ex<P>(Names<P>::ScanRate(), &M::m_scanRate),
          Ex<P>(Names<P>::SweepSegments(), &M::m_segments),
          Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval),
          Ex<P>(Names<P>::InitialScanPolarity(), &M::m_scanPolarity)};
}

template <class P>
Fs<P> Lsv() {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::FinalE(), &M::m_finalE), Ex<P>(Names<P>::ScanRate(), &M::m_scanRate),
          Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval)};
}

template <class P>
Fs<P> Scv() {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::FinalE(), &M::m_finalE), Ex<P>(Names<P>::IncrE(), &M::m_incrE),
          Ex<P>(Names<P>::SamplingWidth(), &M::m_samplingWidth), Ex<P>(Names<P>::PulsePeriod(), &M::m_stepPeriod)};
}

template <class P>
Fs<P> Tafel(float M::*holdTime = &M::m_holdTimeAtFinalE) {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::FinalE(), &M::m_finalE),
          Ex<P>(Names<P>::SweepSegments(), &M::m_segments), Ex<P>(Names<P>::HoldTimeAtFinalE(), holdTime),
          Ex<P>(Names<P>::ScanRate(), &M::m_scanRate)};
}

template <class P>
Fs<P> Ca() {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE),
          Ex<P>(Names<P>::HighE(), &M::m_highE),
          Ex<P>(Names<P>::LowE(), &M::m_lowE),
          Ex<P>(Names<P>::SweepSegments(), &M::m_steps),
          Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval),
          Ex<P>(Names<P>::PulseWidth(), &M::m_pulseWidth),
          Ex<P>(Names<P>::InitialScanPolarity(), &M::m_polarity)};
}

template <class P>
Fs<P> Cc() {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::FinalE(), &M::m_finalE), Ex<P>(Names<P>::SweepSegments(), &M::m_steps),
          Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval), Ex<P>(Names<P>::PulseWidth(), &M::m_pulseWidth)};
}

template <class P>
Fs<P> Npv() {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE),
          Ex<P>(Names<P>::FinalE(), &M::m_finalE),
          Ex<P>(Names<P>::IncrE(), &M::m_incrE),
          Ex<P>(Names<P>::PulseWidth(), &M::m_pulseWidth),
          Ex<P>(Names<P>::SamplingWidth(), &M::m_samplingWidth),
          Ex<P>(Names<P>::PulsePeriod(), &M::m_pulsePeriod)};
}

template <class P>
Fs<P> Dpv() {
  return Npv<P>() + Fs<P>{Ex<P>(Names<P>::Amplitude(), &M::m_amplitude)};
}

template <class P>
Fs<P> Swv() {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::FinalE(), &M::m_finalE), Ex<P>(Names<P>::IncrE(), &M::m_incrE),
          Ex<P>(Names<P>::Amplitude(), &M::m_amplitude), Ex<P>(Names<P>::Frequency(), &M::m_frequency)};
}

template <class P>
Fs<P> Acv() {
  return Swv<P>() + Fs<P>{Ex<P>(Names<P>::PulsePeriod(), &M::m_samplePeriod)};
}

// i-t: the dialog's sample interval also goes into SecondSampleInterval after OK.
template <class P>
Fs<P> It(float M::*runTime = &M::m_runTime) {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::RunTime(), runTime), Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval),
          Ex<P>(Names<P>::SecondSampleInterval(), &M::m_sampleInterval).Out()};
}

template <class P>
Fs<P> Be() {
  return {Ex<P>(Names<P>::InitE(), &M::m_electrolysisE), Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval),
          Ex<P>(Names<P>::EndCurrentRatio(), &M::m_endCurrentRatio), Ex<P>(Names<P>::PreelectrolysisE(), &M::m_preelectrolysisE),
          Ex<P>(Names<P>::HoldTimeAtFinalE(), &M::m_preelectrolysisTime)};
}

template <class P>
Fs<P> Hmv(std::int32_t M::*modFrequency = &M::m_modulFrequency, float M::*modAmplitude = &M::m_modulAmplitude,
          std::int32_t M::*cycles = &M::m_numberOfCycles) {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE),         Ex<P>(Names<P>::FinalE(), &M::m_finalE),
          Ex<P>(Names<P>::IncrE(), &M::m_incrE),         Ex<P>(Names<P>::RotationRate(), &M::m_rotationRate),
          Ex<P>(Names<P>::Frequency(), modFrequency),    Ex<P>(Names<P>::Amplitude(), modAmplitude),
          Ex<P>(Names<P>::NoOfCycles(), cycles)};
}

template <class P>
Fs<P> Cp() {
  return {Ex<P>(Names<P>::CathodicCurrent(), &M::m_cathodicCurrent),
          Ex<P>(Names<P>::AnodicCurrent(), &M::m_anodicCurrent),
          Ex<P>(Names<P>::HighE(), &M::m_highELimit),
          Ex<P>(Names<P>::LowE(), &M::m_lowELimit),
          Ex<P>(El(Names<P>::StepTime(), 0), &M::m_cathodicTime),
          Ex<P>(El(Names<P>::StepTime(), 1), &M::m_anodicTime),
          Ex<P>(Names<P>::InitialScanPolarity(), &M::m_polarity),
          Ex<P>(Names<P>::SweepSegments(), &M::m_segments),
          Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval),
          Ex<P>(Names<P>::CurrentSwitchingPriority(), &M::m_switchPriority)};
}

// The hold times at the potential limits of the later CP dialogs.
template <class P>
Fs<P> CpHolds() {
  return {Ex<P>(El(Names<P>::StepTime(), 2), &M::m_highEHoldTime), Ex<P>(El(Names<P>::StepTime(), 3), &M::m_lowEHoldTime)};
}

// PSA: the stripping current copied in after `before` (which makes it positive).
template <class P>
Fs<P> Psa() {
  return {Ex<P>(Names<P>::DepositionE(), &M::m_depositionE), Ex<P>(Names<P>::FinalE(), &M::m_finalE),
          Ex<P>(Names<P>::DepositionTime(), &M::m_depositionTime),
          Ex<P>(Names<P>::CathodicCurrent(), &M::m_strippingCurrent).Late()};
}

// IMPT and IMPE: `cycles` holds the cycles below 10 Hz, `manual` the sensitivity position.
template <class P>
Fs<P> Impt(Ref<P> cycles, Ref<P> manual, std::int32_t M::*cyclesMember = &M::m_cyclesBelow10Hz) {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE),
          Ex<P>(Names<P>::Amplitude(), &M::m_amplitude),
          Ex<P>(Names<P>::Frequency(), &M::m_frequency),
          Ex<P>(cycles, cyclesMember),
          Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval),
          Ex<P>(Names<P>::RunTime(), &M::m_runTime),
          Ex<P>(manual, &M::m_sensitivity)};
}
template <class P>
Fs<P> Impt(int cycles, int manual, std::int32_t M::*cyclesMember = &M::m_cyclesBelow10Hz) {
  return Impt<P>(El(Names<P>::Cycles(), cycles), El(Names<P>::ManualSensitivityIndex(), manual), cyclesMember);
}

template <class P>
Fs<P> Impe(Ref<P> cycles, Ref<P> manual, std::int32_t M::*cyclesMember = &M::m_cyclesBelow10Hz) {
  return Swv<P>() + Fs<P>{Ex<P>(cycles, cyclesMember), Ex<P>(manual, &M::m_sensitivity)};
}
template <class P>
Fs<P> Impe(int cycles, int manual, std::int32_t M::*cyclesMember = &M::m_cyclesBelow10Hz) {
  return Impe<P>(El(Names<P>::Cycles(), cycles), El(Names<P>::ManualSensitivityIndex(), manual), cyclesMember);
}

// IMP: the band sensitivities ManualSensitivityIndex[0 ..] <-> m_bandSensitivity[firstBand ..].
template <class P>
Fs<P> ImpBase(int firstBand, int bands) {
  return Fs<P>{Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::HighFrequency(), &M::m_highFreq),
               Ex<P>(Names<P>::LowFrequency(), &M::m_lowFreq), Ex<P>(Names<P>::Amplitude(), &M::m_amplitude)} +
         Range<P>(Names<P>::ManualSensitivityIndex(), 0, &M::m_bandSensitivity, firstBand, bands);
}

template <class P>
Fs<P> Dpa() {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE),
          Ex<P>(El(Names<P>::StepE(), 0), &M::m_cleaningE),
          Ex<P>(El(Names<P>::StepE(), 1), &M::m_pulseE1),
          Ex<P>(El(Names<P>::StepE(), 2), &M::m_pulseE2),
          Ex<P>(El(Names<P>::StepTime(), 0), &M::m_cleaningTime),
          Ex<P>(El(Names<P>::StepTime(), 1), &M::m_pulseT1),
          Ex<P>(El(Names<P>::StepTime(), 2), &M::m_pulseT2),
          Ex<P>(Names<P>::ScalesDuringRun(), &M::m_scalesDuringRun).PlusOne()};
}

// DPA, TPA and DDPA of the single-channel series: the cycle count (SweepSegments) and the
// open-circuit box of the first pulse.
template <class P>
Fs<P> Cycled(std::int32_t M::*cycles, std::int32_t M::*openCircuit) {
  return {Ex<P>(Names<P>::SweepSegments(), cycles), Ex<P>(Names<P>::OpenCircuitDuringCleaning(), openCircuit)};
}

template <class P>
Fs<P> Tpa() {
  return {Ex<P>(El(Names<P>::StepE(), 0), &M::m_potential1E),
          Ex<P>(El(Names<P>::StepE(), 1), &M::m_potential2E),
          Ex<P>(El(Names<P>::StepE(), 2), &M::m_potential3E),
          Ex<P>(El(Names<P>::StepTime(), 0), &M::m_potential1Duration),
          Ex<P>(El(Names<P>::StepTime(), 1), &M::m_potential2Duration),
          Ex<P>(El(Names<P>::StepTime(), 2), &M::m_potential3Duration),
          Ex<P>(Names<P>::IncrE(), &M::m_incrE),
          Ex<P>(Names<P>::InitE(), &M::m_initE),
          Ex<P>(Names<P>::FinalE(), &M::m_finalE),
          Ex<P>(Names<P>::ScalesDuringRun(), &M::m_scalesDuringRun).PlusOne()};
}

template <class P>
Fs<P> Ddpa() {
  return {Ex<P>(El(Names<P>::StepE(), 0), &M::m_cleaningE1),
          Ex<P>(El(Names<P>::StepE(), 1), &M::m_pulseE1),
          Ex<P>(El(Names<P>::StepE(), 2), &M::m_pulseE2),
          Ex<P>(El(Names<P>::StepE(), 3), &M::m_cleaningE2),
          Ex<P>(El(Names<P>::StepE(), 4), &M::m_pulseE3),
          Ex<P>(El(Names<P>::StepE(), 5), &M::m_pulseE4),
          Ex<P>(El(Names<P>::StepTime(), 0), &M::m_cleaningTime1),
          Ex<P>(El(Names<P>::StepTime(), 1), &M::m_pulseT1),
          Ex<P>(El(Names<P>::StepTime(), 2), &M::m_pulseT2),
          Ex<P>(El(Names<P>::StepTime(), 3), &M::m_cleaningTime2),
          Ex<P>(El(Names<P>::StepTime(), 4), &M::m_pulseT3),
          Ex<P>(El(Names<P>::StepTime(), 5), &M::m_pulseT4),
          Ex<P>(Names<P>::InitE(), &M::m_initE),
          Ex<P>(Names<P>::ScalesDuringRun(), &M::m_scalesDuringRun).PlusOne()};
}

template <class P>
Fs<P> Cpcr() {
  return {Ex<P>(Names<P>::CathodicCurrent(), &M::m_initCurrent), Ex<P>(Names<P>::AnodicCurrent(), &M::m_finalCurrent),
          Ex<P>(Names<P>::HighE(), &M::m_highELimit),            Ex<P>(Names<P>::LowE(), &M::m_lowELimit),
          Ex<P>(Names<P>::ScanRate(), &M::m_currentScanRate),    Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval)};
}

template <class P>
Fs<P> Dnpv(float M::*first = &M::m_firstPulseWidth, float M::*second = &M::m_secondPulseWidth) {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE),
          Ex<P>(Names<P>::FinalE(), &M::m_finalE),
          Ex<P>(Names<P>::IncrE(), &M::m_incrE),
          Ex<P>(Names<P>::Amplitude(), &M::m_amplitude),
          Ex<P>(Names<P>::PulseWidth(), first),
          Ex<P>(Names<P>::SecondPulseWidth(), second),
          Ex<P>(Names<P>::SamplingWidth(), &M::m_samplingWidth),
          Ex<P>(Names<P>::PulsePeriod(), &M::m_pulsePeriod)};
}

template <class P>
Fs<P> Ocpt(float M::*high = &M::m_highE, float M::*low = &M::m_lowE) {
  return {Ex<P>(Names<P>::RunTime(), &M::m_runTime), Ex<P>(Names<P>::HighE(), high), Ex<P>(Names<P>::LowE(), low)};
}

template <class P>
Fs<P> Ssf() {
  return Range<P>(Names<P>::StepInitE(), 0, &M::m_sweepInitE, 0, 6) + Range<P>(Names<P>::StepFinalE(), 0, &M::m_sweepFinalE, 0, 6) +
         Range<P>(Names<P>::StepScanRate(), 0, &M::m_sweepScanRate, 0, 6) + Range<P>(Names<P>::StepE(), 0, &M::m_stepE, 0, 6) +
         Range<P>(Names<P>::StepTime(), 0, &M::m_stepTime, 0, 6) +
         Fs<P>{Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::SampleInterval(), &M::m_sweepSampleInterval),
               Ex<P>(Names<P>::RunTime(), &M::m_stepSampleInterval)};
}

// STEP: steps 1-6 in StepE/StepTime, with twelve steps 7-12 in StepInitE/StepFinalE.
template <class P>
Fs<P> Step(bool twelve, std::int32_t M::*cycles = &M::m_numberOfCycles) {
  Fs<P> v = Range<P>(Names<P>::StepE(), 0, &M::m_stepE, 0, 6) + Range<P>(Names<P>::StepTime(), 0, &M::m_stepTime, 0, 6);
  if (twelve) v = v + Range<P>(Names<P>::StepInitE(), 0, &M::m_stepE, 6, 6) + Range<P>(Names<P>::StepFinalE(), 0, &M::m_stepTime, 6, 6);
  return v + Fs<P>{Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::NoOfCycles(), cycles),
                   Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval)};
}

// ISTEP: currents and times of steps 1-6 (and 7-12 in StepInitE/StepFinalE).
template <class P>
Fs<P> Istep(bool twelve) {
  Fs<P> v = Range<P>(Names<P>::StepE(), 0, &M::m_stepI, 0, 6) + Range<P>(Names<P>::StepTime(), 0, &M::m_stepTime, 0, 6);
  if (twelve) v = v + Range<P>(Names<P>::StepInitE(), 0, &M::m_stepI, 6, 6) + Range<P>(Names<P>::StepFinalE(), 0, &M::m_stepTime, 6, 6);
  return v + Fs<P>{Ex<P>(Names<P>::NoOfCycles(), &M::m_cycles), Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval),
                   Ex<P>(Names<P>::HighE(), &M::m_highELimit), Ex<P>(Names<P>::LowE(), &M::m_lowELimit)};
}

// The twelve-step dialog's steps 7-12 that a six-step record neither fills nor reads back.
inline std::vector<Ref<M>> UpperSteps(float (M::*values)[12]) {
  std::vector<Ref<M>> v;
  for (int k = 6; k < 12; ++k) {
    v.push_back(El(values, k));
    v.push_back(El(&M::m_stepTime, k));
  }
  return v;
}

// SSTEP: six steps, the sampling widths of steps 2, 4, 6 in StepScanRate[1, 3, 5].
template <class P>
Fs<P> Sstep() {
  return Range<P>(Names<P>::StepE(), 0, &M::m_stepE, 0, 6) + Range<P>(Names<P>::StepTime(), 0, &M::m_stepTime, 0, 6) +
         Fs<P>{Ex<P>(El(Names<P>::StepScanRate(), 1), &M::m_step2SmplWidth), Ex<P>(El(Names<P>::StepScanRate(), 3), &M::m_step4SmplWidth),
               Ex<P>(El(Names<P>::StepScanRate(), 5), &M::m_step6SmplWidth), Ex<P>(Names<P>::InitE(), &M::m_initE),
               Ex<P>(Names<P>::NoOfCycles(), &M::m_numberOfCycles)};
}

template <class P>
Fs<P> Ipad(std::int32_t M::*cycles, float M::*startTime, float M::*holdTime) {
  return {Ex<P>(El(Names<P>::StepE(), 0), &M::m_startE),       Ex<P>(El(Names<P>::StepE(), 1), &M::m_peakE),
          Ex<P>(El(Names<P>::StepE(), 2), &M::m_returnE),      Ex<P>(El(Names<P>::StepE(), 3), &M::m_holdE),
          Ex<P>(El(Names<P>::StepE(), 4), &M::m_oxdE),         Ex<P>(El(Names<P>::StepE(), 5), &M::m_redE),
          Ex<P>(El(Names<P>::StepTime(), 0), startTime),       Ex<P>(El(Names<P>::StepTime(), 1), &M::m_forwardScanTime),
          Ex<P>(El(Names<P>::StepTime(), 2), &M::m_reverseScanTime), Ex<P>(El(Names<P>::StepTime(), 3), holdTime),
          Ex<P>(El(Names<P>::StepTime(), 4), &M::m_oxdTime),   Ex<P>(El(Names<P>::StepTime(), 5), &M::m_redTime),
          Ex<P>(Names<P>::NoOfCycles(), cycles),               Ex<P>(Names<P>::ScalesDuringRun(), &M::m_scalesDuringRun).PlusOne()};
}

template <class P>
Fs<P> Scales() {
  return {Ex<P>(Names<P>::ScalesDuringRun(), &M::m_scalesDuringRun).PlusOne()};
}

// The Electrode 2 group of the two-electrode dialogs: On, Scan (CA: Step), the potential
// (kept in StepE[1]) and the sensitivity.
template <class P>
Fs<P> Electrode2(std::int32_t M::*scan = &M::m_e2Scan) {
  return {Ex<P>(Names<P>::Electrode2On(), &M::m_e2On), Ex<P>(Names<P>::Electrode2Scan(), scan),
          Ex<P>(El(Names<P>::StepE(), 1), &M::m_e2Potential),
          Ex<P>(Names<P>::Electrode2SensitivityIndex(), &M::m_e2Sensitivity)};
}

// The sweeps' Electrode 2 group, whose radio buttons Off, Constant E, Scan and Diff Scan stand
// for three mode flags: the flags, the potential (StepE[1]), the differential potential and
// the sensitivity.
template <class P>
Fs<P> SweepElectrode2() {
  return {Ex<P>(Names<P>::Electrode2On(), &M::m_e2ConstantE),
          Ex<P>(Names<P>::Electrode2Scan(), &M::m_e2Scan),
          Ex<P>(Names<P>::Electrode2DiffScan(), &M::m_e2DiffScan),
          Ex<P>(El(Names<P>::StepE(), 1), &M::m_e2Potential),
          Ex<P>(Names<P>::DifferentialE(), &M::m_differentialE),
          Ex<P>(Names<P>::Electrode2SensitivityIndex(), &M::m_e2Sensitivity)};
}

// The two-electrode series (41, 41A): a technique with a one-electrode dialog and a second
// one that adds the Electrode 2 group, chosen by `useSecond`.
struct DialogPair {
  int technique;
  const char* first;
  const char* second;
};
template <class P>
std::vector<DialogRow<P>> ElectrodePairs(std::initializer_list<DialogPair> pairs, bool (*useSecond)(const P&)) {
  std::vector<DialogRow<P>> v;
  const Fs<P> qs = Quiet<P>() + Sensitivity<P>();
  for (const DialogPair& p : pairs) {
    DialogRow<P> row{.techniques = {p.technique}, .dialog = p.first};
    switch (p.technique) {
      case kTechLsv: row.fields = Lsv<P>(); break;
      case kTechScv:
        row.fields = Scv<P>() + Fs<P>{Ex<P>(Names<P>::SweepSegments(), &M::m_segments)};
        row.after = CopyCycles<P>;
        break;
      case kTechCa:
        row.fields = Ca<P>();
        row.after = CopyCycles<P>;
        break;
      case kTechDpv: row.fields = Dpv<P>(); break;
      case kTechNpv: row.fields = Npv<P>(); break;
      case kTechSwv: row.fields = Swv<P>(); break;
      case kTechDnpv: row.fields = Dnpv<P>(); break;
      default: break;
    }
    row.fields = row.fields + qs;
    v = v +
        TwoDialogs<P>(row, p.second, Electrode2<P>(p.technique == kTechCa ? &M::m_e2Step : &M::m_e2Scan), useSecond);
  }
  return v;
}

// i-t of the two-electrode series: Sampling Time in the two-electrode dialog, Running Time
// in the other; the pulse amperometries with their running time.
template <class P>
std::vector<DialogRow<P>> ItAndPulseAmperometry(const char* it, const char* it2, const char* dpa, const char* tpa,
                                                const char* ddpa, bool (*useSecond)(const P&)) {
  using X = Ex<P>;
  const Fs<P> qs = Quiet<P>() + Sensitivity<P>();
  const Fs<P> running = {X(Names<P>::RunTime(), &M::m_runningTime)};
  return {{.techniques = {kTechIt},
           .dialog = it2,
           .when = useSecond,
           .fields = It<P>(&M::m_samplingTime) + qs + Scales<P>() +
                     Fs<P>{X(Names<P>::Electrode2On(), &M::m_e2On), X(&P::I2On, &M::m_i2On),
                           X(El(Names<P>::StepE(), 1), &M::m_e2Potential),
                           X(Names<P>::Electrode2SensitivityIndex(), &M::m_e2Sensitivity)}},
          {.techniques = {kTechIt}, .dialog = it, .fields = It<P>(&M::m_runningTime) + qs + Scales<P>()},
          {.techniques = {kTechDpa}, .dialog = dpa, .fields = Dpa<P>() + running + qs},
          {.techniques = {kTechTpa}, .dialog = tpa, .fields = Tpa<P>() + running + qs},
          {.techniques = {kTechDdpa}, .dialog = ddpa, .fields = Ddpa<P>() + running + qs}};
}

// DPA, TPA, DDPA, CPCR and (WithDnpv) DNPV in the series-23 dialogs, with the cycle count and
// the open-circuit boxes, `sel` set in each dialog with a sensitivity list.
template <class P, bool WithDnpv = true>
std::vector<DialogRow<P>> PulseAmperometry23(const Fs<P>& sel = {}) {
  using X = Ex<P>;
  const Fs<P> qs = Quiet<P>() + Sensitivity<P>() + sel;
  std::vector<DialogRow<P>> rows = {
      {.techniques = {kTechDpa},
       .dialog = "CDpa23",
       .fields = Dpa<P>() + Cycled<P>(&M::m_numberOfCycles, &M::m_openCircuitDuringCleaning) + qs,
       .after = CopyCycles<P>},
      {.techniques = {kTechTpa},
       .dialog = "CTpa23",
       .fields = Tpa<P>() + Cycled<P>(&M::m_numberOfCycles, &M::m_openCircuit) + qs,
       .after = CopyCycles<P>},
      {.techniques = {kTechDdpa},
       .dialog = "CDdpa23",
       .fields = Ddpa<P>() + Cycled<P>(&M::m_numberOfCycles, &M::m_openCircuitDuringCleaning1) + qs +
                 Fs<P>{X(Names<P>::SecondOpenCircuitDuringCleaning(), &M::m_openCircuitDuringCleaning2)},
       .after = CopyCycles<P>},
      {.techniques = {kTechCpcr}, .dialog = "CCpcr23", .fields = Cpcr<P>()}};
  if constexpr (WithDnpv)
    rows.push_back(
        {.techniques = {kTechDnpv},
         .dialog = "CDnpv23",
         .fields = Dnpv<P>() + qs + Fs<P>{X(Names<P>::OpenCircuitDuringCleaning(), &M::m_openCircuitAtInitialE)}});
  return rows;
}

// --- The multichannel records (CParam35, CParam35A, CParam47) ---------------------------

enum class Follow { None, Scan, Step };  // the caption of the electrodes' follow boxes

// The channel block: E1 On, the On boxes of electrodes 2-8, the Scan (or Step) boxes, the
// potentials (PotentialTable from potentialAt) and the sensitivities of electrodes 2..full,
// and the sensitivity of channel 1.
template <class P>
Fs<P> Channels(int full, int potentialAt, Follow follow) {
  Fs<P> v{Ex<P>(Names<P>::E1On(), &M::m_e1On)};
  for (int e = 2; e <= 8; ++e) v.push_back(Ex<P>(El(Names<P>::ElectrodeOn(), e - 2), series::kOnM[e]));
  for (int e = 2; e <= full; ++e) {
    if (follow != Follow::None)
      v.push_back(Ex<P>(El(Names<P>::ElectrodeScan(), e - 2), follow == Follow::Step ? series::kStepM[e] : series::kScanM[e]));
    v.push_back(Ex<P>(El(Names<P>::PotentialTable(), potentialAt + e - 2), series::kPotM[e]));
  }
  for (int e = 1; e <= full; ++e) v.push_back(Ex<P>(El(Names<P>::SensitivityIndex(), e - 1), series::kSensM[e]));
  return v;
}

// DPA: Cleaning E in PotentialTable[0], the pulse potentials in HighE and LowE.
template <class P>
Fs<P> MultiDpa() {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE),
          Ex<P>(El(Names<P>::PotentialTable(), 0), &M::m_cleaningE),
          Ex<P>(Names<P>::HighE(), &M::m_pulseE1),
          Ex<P>(Names<P>::LowE(), &M::m_pulseE2),
          Ex<P>(El(Names<P>::StepTime(), 0), &M::m_cleaningTime),
          Ex<P>(El(Names<P>::StepTime(), 1), &M::m_pulseT1),
          Ex<P>(El(Names<P>::StepTime(), 2), &M::m_pulseT2),
          Ex<P>(Names<P>::RunTime(), &M::m_runningTime)};
}

// TPA: the potentials in PotentialTable[0], HighE, LowE; the cycles in SweepSegments.
template <class P>
Fs<P> MultiTpa() {
  return {Ex<P>(El(Names<P>::PotentialTable(), 0), &M::m_potential1E),
          Ex<P>(Names<P>::HighE(), &M::m_potential2E),
          Ex<P>(Names<P>::LowE(), &M::m_potential3E),
          Ex<P>(El(Names<P>::StepTime(), 0), &M::m_potential1Duration),
          Ex<P>(El(Names<P>::StepTime(), 1), &M::m_potential2Duration),
          Ex<P>(El(Names<P>::StepTime(), 2), &M::m_potential3Duration),
          Ex<P>(Names<P>::IncrE(), &M::m_incrE),
          Ex<P>(Names<P>::InitE(), &M::m_initE),
          Ex<P>(Names<P>::FinalE(), &M::m_finalE),
          Ex<P>(Names<P>::SweepSegments(), &M::m_numberOfCycles)};
}

// i-t: Sampling Time in RunTime.
template <class P>
Fs<P> MultiIt() {
  return {Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::SampleInterval(), &M::m_sampleInterval),
          Ex<P>(Names<P>::RunTime(), &M::m_samplingTime)};
}

// SSF: the sweeps, the step potentials in PotentialTable from stepAt, the step times.
template <class P>
Fs<P> MultiSsf(int stepAt) {
  return Range<P>(Names<P>::StepInitE(), 0, &M::m_sweepInitE, 0, 6) + Range<P>(Names<P>::StepFinalE(), 0, &M::m_sweepFinalE, 0, 6) +
         Range<P>(Names<P>::StepScanRate(), 0, &M::m_sweepScanRate, 0, 6) +
         Range<P>(Names<P>::PotentialTable(), stepAt, &M::m_stepE, 0, 6) + Range<P>(Names<P>::StepTime(), 0, &M::m_stepTime, 0, 6) +
         Fs<P>{Ex<P>(Names<P>::InitE(), &M::m_initE), Ex<P>(Names<P>::SampleInterval(), &M::m_sweepSampleInterval),
               Ex<P>(Names<P>::RunTime(), &M::m_stepSampleInterval)};
}

}  // namespace records::sets

namespace records::multi {

// The opening of the multichannel records' normalisation: potentials to 1 mV (PotentialTable[0..5] too,
// whatever the technique) and the quiet time.
template <class P>
void Opening(P& r) {
  for (float* v : {&r.InitE, &r.HighE, &r.LowE, &r.FinalE}) Round1mV(*v);
  for (int k = 0; k < 6; ++k) Round1mV(r.PotentialTable[k]);
  QuietTimeRule(r.QuietTime);
}

// The channel-count rule: E1 On, and each further electrode whose On box (or, up to
// electrode `scanned`, its Scan box) is set; none selected gives its warning.
template <class P>
int Count(P& r, int scanned) {
  int others = 0;
  for (int e = 2; e <= 8; ++e)
    if (r.ElectrodeOn[e - 2] || (e <= scanned && r.ElectrodeScan[e - 2])) ++others;
  bool none = false;
  const int count = ChannelCount(r.E1On, others, none);
  if (none) r.ShowReadjustWarning(readjust::kNoChannel);
  return count;
}

// ACV and SHACV in simultaneous mode: a tenth of the period per channel, less 10 %, at
// least `least` us (20 for ACV, 40 for SHACV); the warning before the frequency comes down.
template <class P>
void AcPeriodLimit(P& r, int count, double least) {
  const float t = static_cast<float>(1.0 / static_cast<double>(r.Frequency) * 1e6);
  const float u = static_cast<float>(static_cast<double>(t) / (10.0 * count));
  if (static_cast<double>(u) / static_cast<double>(1.1f) < least) {
    r.ShowReadjustWarning(readjust::kMultiFrequency);
    r.Frequency = static_cast<float>(1e6 / (10.0 * count * least));
    r.Frequency = static_cast<float>(static_cast<double>(r.Frequency) / static_cast<double>(1.1f));
    r.Frequency = static_cast<float>(Trunc(r.Frequency));
  }
}

// SHACV above 5000 Hz and FTACV above 276 Hz per channel (any mode): the warning after.
template <class P>
void AcCeilings(P& r, int count) {
  if (r.TechniqueIndex == kTechShacv && r.Frequency > 5000.001) {
    r.Frequency = 5000.0f;
    r.ShowReadjustWarning(readjust::kFrequencyCeiling);
  }
  if (r.TechniqueIndex == kTechFtacv && static_cast<double>(r.Frequency) * count > 276.0) {
    r.Frequency = static_cast<float>(Trunc(276.0 / count));
    r.ShowReadjustWarning(readjust::kFtacvFrequency);
  }
}

// The sample interval of CA, CC and i-t: at least 10 us per channel; the warning before.
template <class P>
void IntervalPerChannel(P& r, int count) {
  if (static_cast<double>(r.SampleInterval) / count < static_cast<double>(1e-5f)) {
    r.ShowReadjustWarning(readjust::kMultiInterval);
    r.SampleInterval = static_cast<float>(count * static_cast<double>(1e-5f));
  }
}

// SWV: at most 25 kHz over all channels; the warning before.
template <class P>
void SwvPerChannel(P& r, int count) {
  if (static_cast<double>(r.Frequency) * count > 25000.0) {
    r.ShowReadjustWarning(readjust::kMultiFrequency);
    r.Frequency = static_cast<float>(25000.0 / count);
  }
}

// ACV (20 us) and SHACV (40 us): the period limit of simultaneous mode.
template <class P>
void AcPeriodLimits(P& r, int count) {
  AcPeriodLimit(r, count, r.TechniqueIndex == kTechAcv ? 20.0 : 40.0);
}

// Several channels scanned simultaneously: the CV scan rate at most `limit` (above `above`,
// the warning before), the per-channel interval of CA, CC and i-t, SWV's frequency, and the AC
// limit that `ac` applies to ACV and SHACV.
template <class P>
void SimultaneousLimits(P& r, int count, double above, float limit, void (*ac)(P&, int)) {
  if (count <= 1 || r.ScanMode != 0) return;
  switch (r.TechniqueIndex) {
    case kTechCv:
      if (r.ScanRate > above) {
        r.ShowReadjustWarning(readjust::kMultiScanRate);
        r.ScanRate = limit;
      }
      break;
    case kTechCa:
    case kTechCc:
    case kTechIt: IntervalPerChannel(r, count); break;
    case kTechSwv: SwvPerChannel(r, count); break;
    case kTechAcv:
    case kTechShacv: ac(r, count); break;
    default: break;
  }
}

// The AC warnings of the series 35A and 47 (0-3 the multichannel ones, 10-13 the ceilings).
inline const std::vector<WarningText>& AcSeriesWarnings() {
  static const std::vector<WarningText> w = {
      {0, "Scan rate readjusted for multichannal measurements."},
      {1, "Sampling interval readjusted for multichannal measurements."},
      {2, "At least one channel needs to be selected."},
      {3, "Frequency readjusted for multichannal measurements."},
      {10, "Scan rate is adjusted to maximum 10000v/s."},
      {11, "Frequency is adjusted to maximum 5000Hz."},
      {12, "Sample interval is adjusted to 2e-6s."},
      {13, "Maximum freq = 276 / data set. Frequency is automatically adjusted."}};
  return w;
}

// TPA: the signed 1 mV grid on the increment; short auxiliary times become 0.
template <class P>
void TpaGrid(P& r) {
  SignedGridDown(r.IncrE, 0.001f);
  for (int k : {3, 4})
    if (r.AuxTime[k] < 0.0099999) r.AuxTime[k] = 0;
}

// The end of the normalisation of the series with Enable Final E (35A, 47): the CV window with a final
// potential, CA's window, the grids, the raised-period pulse timing and the AC ceilings.
template <class P>
void FinalESeriesTail(P& r, int count) {
  const std::int32_t t = r.TechniqueIndex;
  switch (t) {
    case kTechCv:
      FreeWindow({r.InitE, r.HighE, r.LowE, r.FinalE, r.InitialScanPolarity, r.SweepSegments, &r.NoOfCycles,
                  r.EnableFinalE});
      break;
    case kTechCa: ZeroWindow(r.InitE, r.HighE, r.LowE, r.InitialScanPolarity); break;
    case kTechOcpt: WindowOrder(r.HighE, r.LowE); break;
    case kTechDpa:
    case kTechTpa: break;
    default: SweepDirection(r.InitE, r.FinalE, r.HighE, r.LowE, r.InitialScanPolarity);
  }
  switch (t) {
    case kTechCv:
    case kTechLsv: NearGrid(r.SampleInterval, 0.001f); break;
    case kTechCa:
    case kTechCc: GradedPulseWidth(r.PulseWidth); break;
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
      for (float* v : {&r.IncrE, &r.PulseWidth, &r.PulsePeriod}) GridDown(*v, 0.001f);
      break;
    case kTechTpa: TpaGrid(r); break;
    default: break;
  }
  if (t == kTechScv) StaircaseSamplingWidth(r.SamplingWidth, r.PulsePeriod);
  if (t == kTechDpv || t == kTechNpv) RaisedPeriodPulseTiming(r.PulseWidth, r.SamplingWidth, r.PulsePeriod);
  AcCeilings(r, count);
}

}  // namespace records::multi

namespace records::single {

using records::Ac;

template <class P>
void RoundPotentials(P& r) {
  Round1mV(r.InitE);
  Round1mV(r.HighE);
  Round1mV(r.LowE);
  Round1mV(r.FinalE);
}

template <class P>
void CopyCycles(P& r) {
  r.NoOfCycles = r.SweepSegments;
}

// The window rules a series applies to CV (0), CA (4) and CP (15).
template <class P>
void PotentialWindowOf(P& r) {
  PotentialWindow(r.InitE, r.HighE, r.LowE, r.InitialScanPolarity);
}
template <class P>
void ZeroWindowOf(P& r) {
  ZeroWindow(r.InitE, r.HighE, r.LowE, r.InitialScanPolarity);
}
template <class P>
FinalEWindow FinalEFields(P& r) {
  return {r.InitE, r.HighE, r.LowE, r.FinalE, r.InitialScanPolarity, r.SweepSegments, &r.NoOfCycles, r.EnableFinalE};
}
template <class P>
void FreeWindowOf(P& r) {
  FreeWindow(FinalEFields(r));
}
template <class P>
void FreeWindowFromOrderOf(P& r) {
  FreeWindow(FinalEFields(r), true);
}
template <class P>
void CpOrder(P& r) {
  WindowOrder(r.HighE, r.LowE);
}
template <class P>
void CpOrderAndDataInterval(P& r) {
  WindowOrder(r.HighE, r.LowE);
  DataInterval(r.SampleInterval, r.StepTime[0], r.StepTime[1]);
}
// With auxiliary signal recording the potential limits hold nothing.
template <class P>
void CpOrderAndAuxHolds(P& r) {
  WindowOrder(r.HighE, r.LowE);
  if (r.AuxiliarySignalRecording) r.StepTime[2] = r.StepTime[3] = 0;
}

// Where a single-channel series departs from the common normalisation (Readjust below).
template <class P>
struct SingleRules {
  void (*cv)(P&) = PotentialWindowOf<P>;
  void (*ca)(P&) = PotentialWindowOf<P>;
  void (*cp)(P&) = CpOrderAndDataInterval<P>;
  bool intervalLadder = false;  // CV, LSV: the sample-interval ladder (else near-grid 1 mV)
  bool ocptItTiming = false;    // OCPT also gets the i-t timing rule
  void (*imp)(P&) = ImpDecades<P>;
  void (*impt)(P&) = nullptr;   // the series' impedance-time interval rule
  bool sstep = false;           // SSTEP: the point budget
  Ac ac = Ac::None;
  bool acClampBelowOne = false;
  void (*more)(P&) = nullptr;   // the series' own rules, last
};

// The departures of the series with the current program's dialogs (17B, 38B): Enable
// Final E, the CA zero window, CP without holds under auxiliary recording, the interval
// ladder, OCPT timed like i-t, the impedance order and IMPT's interval at 2 s or more.
template <class P>
SingleRules<P> CurrentDialogRules() {
  return {.cv = FreeWindowOf<P>,
          .ca = ZeroWindowOf<P>,
          .cp = CpOrderAndAuxHolds<P>,
          .intervalLadder = true,
          .ocptItTiming = true,
          .imp = ImpOrder<P>,
          .impt = [](P& r) { ImpedanceTimeInterval(r.SampleInterval, r.Frequency, r.Cycles[4], 2.0, nullptr); },
          .sstep = true};
}

// The normalisation of the single-channel records: potentials to 1 mV, quiet time to 0.1 s;
// the window by technique; grids and limits by technique; timing relations by technique.
template <class P>
void Readjust(P& r, const SingleRules<P>& x) {
  RoundPotentials(r);
  QuietTimeRule(r.QuietTime);
  const std::int32_t t = r.TechniqueIndex;
  switch (t) {
    case kTechCv: x.cv(r); break;
    case kTechCa: x.ca(r); break;
    case kTechCp: x.cp(r); break;
    case kTechCpcr:
    case kTechOcpt:
    case kTechIstep: WindowOrder(r.HighE, r.LowE); break;
    default: SweepDirection(r.InitE, r.FinalE, r.HighE, r.LowE, r.InitialScanPolarity);
  }
  Grids(r, GridRules<P>{.intervalLadder = x.intervalLadder,
                         .ocptItTiming = x.ocptItTiming,
                         .imp = x.imp,
                         .impt = x.impt,
                         .sstep = x.sstep});
  Timings(r, TimingRules<P>{.ac = x.ac, .acClampBelowOne = x.acClampBelowOne});
  if (x.more) x.more(r);
}

}  // namespace records::single

namespace records::later {

// Potentials to 1 mV (with `stepTable`, the six step potentials too) and the quiet time.
template <class P>
void Opening(P& r, bool stepTable = false) {
  for (float* e : {&r.m_initE, &r.m_highE, &r.m_lowE, &r.m_finalE}) Round1mV(*e);
  if (stepTable)
    for (float& e : r.m_stepE) Round1mV(e);
  QuietTimeRule(r.m_quietTime);
}

// The techniques whose potential limits are only put in order: CP, CPCR, OCPT, ISTEP (the
// oldest series: OCPT alone).
inline constexpr int kOrderedLimits[] = {kTechCp, kTechCpcr, kTechOcpt, kTechIstep};
inline constexpr int kOrderedOcpt[] = {kTechOcpt};

// The potential windows by technique: CV and CA widened to Init E (with `finalE`, the series
// with Enable Final E: CV's free window with its final potential, CA's zero window); the limits
// of the `ordered` techniques put in order; every other technique sweeps from Init E to Final E.
template <bool FinalE, class P, std::size_t N>
void Windows(P& r, const int (&ordered)[N]) {
  const std::int32_t t = r.m_technique;
  if constexpr (FinalE) {
    if (t == kTechCv) {
      FreeWindow({r.m_initE, r.m_highE, r.m_lowE, r.m_finalE, r.m_initPolarity, r.m_sweepSegments, &r.m_cycleCount,
                  r.m_enableFinalE});
      return;
    }
    if (t == kTechCa) {
      ZeroWindow(r.m_initE, r.m_highE, r.m_lowE, r.m_initPolarity);
      return;
    }
  }
  if (t == kTechCv || t == kTechCa) {
    PotentialWindow(r.m_initE, r.m_highE, r.m_lowE, r.m_initPolarity);
  } else if (std::find(std::begin(ordered), std::end(ordered), t) != std::end(ordered)) {
    WindowOrder(r.m_highE, r.m_lowE);
  } else {
    SweepDirection(r.m_initE, r.m_finalE, r.m_highE, r.m_lowE, r.m_initPolarity);
  }
}

// The opening of the series with Enable Final E (23C, 26C, 29C, 29D).
template <class P>
void FinalEOpening(P& r) {
  Opening(r);
  Windows<true>(r, kOrderedLimits);
}

// The grids and timing of the records with the later names (23C, 26B, 26C): the impedance
// decades, the series' impedance-time rule, the SSTEP point budget.
template <class P>
void GridsAndTimings(P& r, void (*impt)(P&)) {
  Grids(r, GridRules<P>{.imp = ImpDecades<P>, .impt = impt, .sstep = true});
  Timings(r, TimingRules<P>{});
}

// The series 26 and 26A: the sweeps' interval on the 1 mV grid, i-t's run time on its grid,
// no DNPV, HMV or TPA rule; the A.C. frequency decade of SHACV (and of ACV with `acv`).
template <class P>
void Grids26(P& r, bool acv) {
  Grids<P, false>(r, GridRules<P>{.intervalLadder = false, .itTiming = false, .hmvTpa = false, .imp = ImpDecades<P>});
  Timings<P, false>(r, TimingRules<P>{.ac = acv ? Ac::Both : Ac::Shacv});
}

// The two-channel series 26A-26C: no second electrode (or second current) with auxiliary
// recording; SSF with E2 at most 5 V/s and a step interval of 0.2 ms or more; STEP's interval
// at least 0.2 ms.
template <class P>
void SecondElectrode(P& r) {
  switch (r.m_technique) {
    case kTechCv:
    case kTechLsv:
    case kTechCa:
      if (r.m_auxRecording) {
        r.m_e2On = 0;
        if constexpr (requires { r.m_e2DiffScan; }) r.m_e2Scan = r.m_e2DiffScan = 0;
      }
      break;
    case kTechIt:
      if (r.m_auxRecording) r.m_i2On = 0;
      break;
    case kTechSsf:
      if (r.m_e2On) {
        for (float& rate : r.m_sweepScanRate)
          if (rate > 5.0) rate = 5.0f;
        if (r.m_runTime < 0.0002) r.m_runTime = 0.0002f;
      }
      break;
    case kTechStep:
      if (r.m_sampleInterval < 0.0002) r.m_sampleInterval = 0.0002f;
      break;
    default: break;
  }
}

}  // namespace records::later
