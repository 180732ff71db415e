// The rows of the records whose series use the current program's 23C dialogs (CParam38B,
// CParam17B, CParam20A, ...): one row per technique that those records exchange alike.
// `sel` is what a record sets in each dialog before it opens (a sensitivity-list selector,
// or nothing); `cycles` and `manual` are the fields of the cycles below 10 Hz and of the
// sensitivity position that IMPT and IMPE use.
#pragma once
#include "series/paramcommon.h"

namespace records::series23c {

using namespace records::sets;

// TPA in the current dialog: its potentials and durations by number.
template <class P>
Fields<P> Tpa() {
  using X = Ex<P>;
  return {X(El(Names<P>::StepE(), 0), &M::m_potential1), X(El(Names<P>::StepE(), 1), &M::m_potential2),
          X(El(Names<P>::StepE(), 2), &M::m_potential3), X(El(Names<P>::StepTime(), 0), &M::m_duration1),
          X(El(Names<P>::StepTime(), 1), &M::m_duration2), X(El(Names<P>::StepTime(), 2), &M::m_duration3),
          X(Names<P>::IncrE(), &M::m_incrE),             X(Names<P>::InitE(), &M::m_initE),
          X(Names<P>::FinalE(), &M::m_finalE),           X(Names<P>::ScalesDuringRun(), &M::m_scalesDuringRun).PlusOne()};
}

// PSA: a negative stripping current is made positive before it reaches the dialog.
template <class P>
void PositiveStrippingCurrent(P& r) {
  float& current = r.*Names<P>::CathodicCurrent();
  if (current < 0) current = -current;
}

// CV and LSV: auxiliary recording only up to 0.25 V/s (the series compare with slightly
// different limits at the two moments), and then at an interval of at least 1 mV.
template <class P>
void AuxSweepChecks(P& r, double auxRate) {
  using N = Names<P>;
  float& interval = r.*N::SampleInterval();
  std::int32_t& aux = r.*N::AuxiliarySignalRecording();
  if (r.*N::ScanRate() > auxRate) aux = 0;
  if (aux && interval < 0.001) interval = 0.001f;
}
// Auto Sens besides only up to about ten points per second (some dialogs five, before they open).
template <class P>
void SweepChecks(P& r, double auxRate, double perInterval = 10.001) {
  using N = Names<P>;
  if (static_cast<double>(r.*N::ScanRate()) / r.*N::SampleInterval() > perInterval) r.*N::AutoSens() = 0;
  AuxSweepChecks(r, auxRate);
}
// CA and i-t: auxiliary recording at 5 ms or more.
template <class P>
void IntervalAux(P& r) {
  if (r.*Names<P>::SampleInterval() < 0.004999) r.*Names<P>::AuxiliarySignalRecording() = 0;
}
// SSF: auxiliary recording with sweeps up to 0.2 V/s and steps sampled at 5 ms or more.
template <class P>
void SsfAux(P& r) {
  using N = Names<P>;
  for (float v : r.*N::StepScanRate())
    if (v > 0.2001) r.*N::AuxiliarySignalRecording() = 0;
  if (r.*N::RunTime() < 0.004999) r.*N::AuxiliarySignalRecording() = 0;
}

// The option box: m_auxRecord in the current dialogs, m_auxiliarySignalRecording in the
// series' own; copied in after the rules that may clear it.
template <class P>
Fields<P> Aux(std::int32_t M::*box = &M::m_auxRecord) {
  return {Ex<P>(Names<P>::AuxiliarySignalRecording(), box).Late()};
}

template <class P>
void CvChecks(P& r) {
  SweepChecks(r, 0.2500001);
}
template <class P>
void LsvChecks(P& r) {
  SweepChecks(r, 0.25001);
}
template <class P>
void CvAfter(P& r) {
  CvChecks(r);
  CopyCycles(r);
}
template <class P>
void CaAfter(P& r) {
  IntervalAux(r);
  CopyCycles(r);
}

// CV (in `cvDialog`), LSV, CA, CC, ACV and i-t in the 23C dialogs, with `sel` set in each.
template <class P>
std::vector<DialogRow<P>> SweepRows(const char* cvDialog, const Fields<P>& sel) {
  using X = Ex<P>;
  using N = Names<P>;
  const Fields<P> qs = Quiet<P>() + Sensitivity<P>() + sel;
  const Fields<P> autoSens = {X(N::AutoSens(), &M::m_autoSens).Late()};
  return {
      {.techniques = {kTechCv},
       .dialog = cvDialog,
       .fields = Cv<P>() + qs + Aux<P>(&M::m_auxiliarySignalRecording) + autoSens +
                 Fields<P>{X(N::FinalE(), &M::m_finalE), X(N::EnableFinalE(), &M::m_enableFinalE).Late()},
       .before = CvChecks<P>,
       .after = CvAfter<P>},
      {.techniques = {kTechLsv},
       .dialog = "CLsv23C",
       .fields = Lsv<P>() + qs + Aux<P>() + autoSens +
                 Fields<P>{X(N::OpenCircuitPotentialAsCenter(), &M::m_ocpCenter).Late()},
       .before = LsvChecks<P>,
       .after = LsvChecks<P>},
      {.techniques = {kTechCa},
       .dialog = "CCa23C",
       .fields = Ca<P>() + qs + Aux<P>(),
       .before = IntervalAux<P>,
       .after = CaAfter<P>},
      {.techniques = {kTechCc}, .dialog = "CCc23C", .fields = Cc<P>() + qs, .after = CopyCycles<P>},
      {.techniques = {kTechAcv},
       .dialog = "CAcv23C",
       .fields = Acv<P>() + qs + Fields<P>{X(N::BiasDcCurrent(), &M::m_biasDc), X(N::AutoSens(), &M::m_autoSens)}},
      {.techniques = {kTechIt},
       .dialog = "CIt23C",
       .fields = It<P>() + qs + Scales<P>() + Aux<P>(),
       .before = IntervalAux<P>,
       .after = IntervalAux<P>},
  };
}

// BE in the 23C dialog: the run time and Auto Sens besides the common exchanges.
template <class P>
DialogRow<P> Be23C(const Fields<P>& sel) {
  using X = Ex<P>;
  return {.techniques = {kTechBe},
          .dialog = "CBe23C",
          .fields = Be<P>() + Sensitivity<P>() + sel +
                    Fields<P>{X(Names<P>::RunTime(), &M::m_runTime), X(Names<P>::AutoSens(), &M::m_autoSens)}};
}

// CP: auxiliary recording only at a storage interval of 0.5 ms or more (compared with slightly
// different limits before and after the dialog); `holds` adds the hold times at the limits.
template <class P>
void CpAuxBefore(P& r) {
  if (r.*Names<P>::SampleInterval() < 0.00049999) r.*Names<P>::AuxiliarySignalRecording() = 0;
}
template <class P>
void CpAuxAfter(P& r) {
  if (r.*Names<P>::SampleInterval() < 0.0004999) r.*Names<P>::AuxiliarySignalRecording() = 0;
  CopyCycles(r);
}
template <class P>
DialogRow<P> CpRow(const char* dialog, bool holds) {
  return {.techniques = {kTechCp},
          .dialog = dialog,
          .fields = Cp<P>() + (holds ? CpHolds<P>() : Fields<P>{}) + Aux<P>(&M::m_auxiliarySignalRecording),
          .before = CpAuxBefore<P>,
          .after = CpAuxAfter<P>};
}

template <class P>
std::vector<DialogRow<P>> Rows(const Fields<P>& sel, const Ref<P>& cycles, const Ref<P>& manual) {
  using X = Ex<P>;
  const Fields<P> qs = Quiet<P>() + Sensitivity<P>() + sel;
  const Fields<P> bias = {X(Names<P>::BiasDcCurrent(), &M::m_biasDc)};
  return {
      {.techniques = {kTechScv},
       .dialog = "CScv23C",
       .fields = Scv<P>() + Fields<P>{X(Names<P>::SweepSegments(), &M::m_segments)} + qs,
       .after = CopyCycles<P>},
      {.techniques = {kTechTafel},
       .dialog = "CTafel23C",
       .fields = Tafel<P>(&M::m_holdTime) + qs + Fields<P>{X(Names<P>::AutoSens(), &M::m_autoSens)},
       .after = CopyCycles<P>},
      {.techniques = {kTechDpv}, .dialog = "CDpv23C", .fields = Dpv<P>() + qs},
      {.techniques = {kTechNpv}, .dialog = "CNpv23C", .fields = Npv<P>() + qs},
      {.techniques = {kTechSwv}, .dialog = "CSwv23C", .fields = Swv<P>() + qs},
      {.techniques = {kTechShacv},
       .dialog = "CShacv23C",
       .fields = Acv<P>() + qs + bias + Fields<P>{X(Names<P>::AutoSens(), &M::m_autoSens)}},
      {.techniques = {kTechHmv},
       .dialog = "CHmv23C",
       .fields = Hmv<P>(&M::m_modFrequency, &M::m_modAmplitude, &M::m_cycles) + qs},
      {.techniques = {kTechPsa},
       .dialog = "CPsa23B",
       .fields = Psa<P>() + Quiet<P>() + Fields<P>{X(Names<P>::SampleInterval(), &M::m_sampleInterval)},
       .before = PositiveStrippingCurrent<P>},
      {.techniques = {kTechImpt},
       .dialog = "CImpt23C",
       .fields = Impt<P>(cycles, manual, &M::m_cycles) + Quiet<P>() + bias},
      {.techniques = {kTechDpa},
       .dialog = "CDpa23C",
       .fields = Dpa<P>() + Cycled<P>(&M::m_cycles, &M::m_ocpDuringCleaning) + qs,
       .after = CopyCycles<P>},
      {.techniques = {kTechTpa},
       .dialog = "CTpa23C",
       .fields = Tpa<P>() + Cycled<P>(&M::m_cycles, &M::m_openCircuit1) + qs,
       .after = CopyCycles<P>,
       .unexchanged = {&M::m_extTrigger}},
      {.techniques = {kTechDdpa},
       .dialog = "CDdpa23C",
       .fields = Ddpa<P>() + Cycled<P>(&M::m_cycles, &M::m_ocpDuringCleaning1) + qs +
                 Fields<P>{X(Names<P>::SecondOpenCircuitDuringCleaning(), &M::m_ocpDuringCleaning2)},
       .after = CopyCycles<P>},
      {.techniques = {kTechDnpv},
       .dialog = "CDnpv23C",
       .fields = Dnpv<P>(&M::m_pulseWidth1, &M::m_pulseWidth2) + qs +
                 Fields<P>{X(Names<P>::OpenCircuitDuringCleaning(), &M::m_ocpAtInitE)}},
      {.techniques = {kTechImpe},
       .dialog = "CImpe23C",
       .fields = Impe<P>(cycles, manual, &M::m_cycles) + Quiet<P>() + bias},
      {.techniques = {kTechStep}, .dialog = "CStep23C", .fields = Step<P>(true, &M::m_cycles) + qs},
      {.techniques = {kTechIpad},
       .dialog = "CIpad23C",
       .fields = Ipad<P>(&M::m_cycles, &M::m_startTime, &M::m_holdETime) + qs},
      {.techniques = {kTechEcn},
       .dialog = "CEcn23C",
       .fields = Fields<P>{X(Names<P>::SampleInterval(), &M::m_sampleInterval), X(Names<P>::RunTime(), &M::m_runTime),
                           X(Names<P>::PotentialGain(), &M::m_potentialGain),
                           X(Names<P>::MeasurementMode(), &M::m_measureMode)} +
                 qs},
  };
}

// SMPL: the dialog's own sensitivity list; the index goes in and comes back unchanged.
template <class P>
DialogRow<P> Smpl() {
  using X = Ex<P>;
  return {
      .techniques = {kTechSmpl},
      .dialog = "CSmpl",
      .fields = {X(Names<P>::InitE(), &M::m_initE), X(Names<P>::InternalDummyCell(), &M::m_dummyCell),
                 X(Names<P>::Simulation(), &M::m_simulation), X(Names<P>::SecondSampleInterval(), &M::m_sampleInterval),
                 X(Names<P>::Frequency(), &M::m_signalFrequency), X(Names<P>::Phase(), &M::m_phase),
                 X(Names<P>::Amplitude(), &M::m_amplitude), X(Names<P>::NumberOfPoints(), &M::m_points),
                 X(Names<P>::SensitivityIndex(), &M::m_sensitivity), X(El(Names<P>::Gain(), 0), &M::m_gain0),
                 X(El(Names<P>::Gain(), 1), &M::m_gain1), X(El(Names<P>::Gain(), 2), &M::m_gain2),
                 X(El(Names<P>::Gain(), 3), &M::m_gain3), X(Names<P>::Channel(), &M::m_channel)}};
}

// IMP with ten bands (10K-100K ... .00001-.0001 Hz): the bands down to 1-10 Hz carry
// Time/Cycles, the lower ones cycles; the points per decade list the low bands first.
template <class P>
Fields<P> ImpTenBands() {
  using X = Ex<P>;
  Fields<P> v = ImpBase<P>(1, 10) + Range<P>(Names<P>::Cycles(), 0, &M::m_bandTimeCycles, 1, 5) +
                Range<P>(Names<P>::Cycles(), 5, &M::m_bandCycles, 0, 5) +
                Range<P>(Names<P>::PointsPerDecadeIndex(), 0, &M::m_bandPoints, 6, 5);
  for (int k = 5; k < 10; ++k) v.push_back(X(El(Names<P>::PointsPerDecadeIndex(), k), El(&M::m_bandPoints, 10 - k)));
  return v + Fields<P>{X(Names<P>::MeasurementModeAbove100Hz(), &M::m_ftMode), X(Names<P>::BiasDcCurrent(), &M::m_biasDcCurrent)};
}

// IMP of the records with one field per band (23C, 26C): ten bands, 10K-100K Hz (dialog band 1) down to .00001-.0001 Hz (band 10); the bands
// down to 1-10 Hz carry Time/Cycles, the lower ones cycles.
template <class P>
Fields<P> TenBands() {
  using X = Ex<P>;
  std::int32_t P::*const sens[10] = {
      &P::m_bandSensitivity10kTo100kHz,    &P::m_bandSensitivity1kTo10kHz,     &P::m_bandSensitivity100To1kHz,
      &P::m_bandSensitivity10To100Hz,      &P::m_bandSensitivity1To10Hz,       &P::m_bandSensitivity0p1To1Hz,
      &P::m_bandSensitivity0p01To0p1Hz,    &P::m_bandSensitivity0p001To0p01Hz, &P::m_bandSensitivity0p0001To0p001Hz,
      &P::m_bandSensitivity0p00001To0p0001Hz};
  float P::*const cycles[10] = {&P::m_bandCycles10kTo100kHz,     &P::m_bandCycles1kTo10kHz,
                                &P::m_bandCycles100To1kHz,       &P::m_bandCycles10To100Hz,
                                &P::m_lowFreqCycles,             &P::m_bandCycles0p1To1Hz,
                                &P::m_bandCycles0p01To0p1Hz,     &P::m_bandCycles0p001To0p01Hz,
                                &P::m_bandCycles0p0001To0p001Hz, &P::m_bandCycles0p00001To0p0001Hz};
  std::int32_t P::*const points[10] = {&P::m_bandPoints10kTo100kHz,      &P::m_bandPoints1kTo10kHz,
                                       &P::m_bandPoints100To1kHz,        &P::m_bandPoints10To100Hz,
                                       &P::m_bandPoints1To10Hz,          &P::m_bandPoints0p1To1Hz,
                                       &P::m_bandPoints0p01To0p1Hz,      &P::m_bandPoints0p001To0p01Hz,
                                       &P::m_bandPoints0p0001To0p001Hz,  &P::m_bandPoints0p00001To0p0001Hz};
  Fields<P> v = {X(&P::m_initE, &M::m_initE), X(&P::m_highFrequency, &M::m_highFreq),
             X(&P::m_lowFrequency, &M::m_lowFreq), X(&P::m_amplitude, &M::m_amplitude)};
  for (int b = 1; b <= 10; ++b) {
    v.push_back(X(sens[b - 1], El(&M::m_bandSensitivity, b)));
    v.push_back(b <= 5 ? X(cycles[b - 1], El(&M::m_bandTimeCycles, b)) : X(cycles[b - 1], El(&M::m_bandCycles, b - 6)));
    v.push_back(X(points[b - 1], El(&M::m_bandPoints, b)));
  }
  return v + Quiet<P>() + Fields<P>{X(&P::m_biasDcCurrent, &M::m_biasDcCurrent), X(&P::m_ftMode, &M::m_ftMode)};
}

}  // namespace records::series23c
