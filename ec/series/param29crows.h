// What the twin records of the series 29C and 29D share: their dialog table (the 23C rows with
// the decade list from 1 mA/V, the series' own CV, LSV and i-t dialogs, the two-channel
// dialogs), their normalisation and their warning texts. `swap` selects the 29D dialogs, whose
// two-channel CV and LSV also swap the electrodes.
#pragma once
#include "base/techname.h"
#include "series/param23crows.h"
#include "series/param29c.h"
#include "setup/readjust.h"

namespace records::series29c {

using namespace records::sets;
using namespace records::series23c;

template <class P>
struct Names29C : LaterNames<P> {
  static auto SecondSampleInterval() { return &P::m_sampleInterval2; }
  static auto PotentialGain() { return &P::m_sensitivity2; }
};

inline const Scale& DecadeScale() {
  static const Scale s = UpwardDecade(3, 12);
  return s;
}

// The electrode swap only up to 25 V/s.
template <class P>
void SlowSwap(P& r) {
  if (r.m_scanRate > 25) r.m_swapElectrodes = 0;
}
template <class P>
void CvAfterSwap(P& r) {
  CvAfter(r);
  SlowSwap(r);
}
// Two-channel LSV: Auto Sens up to five points a second before the dialog; after it the
// dialog's box stands.
template <class P>
void Lsv2Before(P& r) {
  SweepChecks(r, 0.25001, 5.001);
}
template <class P>
void Lsv2After(P& r) {
  AuxSweepChecks(r, 0.2500001);
}
template <class P>
void Lsv2AfterSwap(P& r) {
  Lsv2After(r);
  SlowSwap(r);
}

template <class P>
std::vector<DialogRow<P>> Rows(bool swap) {
  using X = Ex<P>;
  // The current dialogs offer the ten decades from 1 mA/V (CC adds its charge scales, ECN
  // stops at 1e-9); the series' i-t dialogs choose the same list by position 0.
  const Fields<P> sel = {X::Set(&M::m_sensitivityListKind, 4)};
  const Fields<P> qs = Quiet<P>() + Sensitivity<P>();
  const Fields<P> autoAux = {X(&P::m_autoSens, &M::m_autoSens).Late(),
                             X(&P::m_auxRecording, &M::m_auxiliarySignalRecording).Late()};
  // The sweeps' second electrode: the mode flags behind the radio group, E2, the differential
  // potential and the second sensitivity; 29D adds the electrode swap.
  Fields<P> sweepE2 = SweepElectrode2<P>();
  if (swap) sweepE2.push_back(X(&P::m_swapElectrodes, &M::m_swapElectrodes));
  const Fields<P> filters = {X(&P::m_filter1, &M::m_filter1Type),          X(&P::m_filter2, &M::m_filter2Type),
                             X(&P::m_filter1Points, &M::m_filter1Points),  X(&P::m_filter2Points, &M::m_filter2Points),
                             X(&P::m_filter1Cutoff, &M::m_filter1CutoffFreq), X(&P::m_filter2Cutoff, &M::m_filter2CutoffFreq)};
  // DPA and TPA keep their second E2 in m_e2.
  const Fields<P> pulsedE2 = {X(&P::m_e2On, &M::m_e2On), X(&P::m_e2Scan, &M::m_e2Pulse), X(&P::m_e2, &M::m_e2Potential),
                              X(&P::m_sensitivity2, &M::m_e2Sensitivity)};

  const std::vector<DialogRow<P>> first =
      Only(SweepRows<P>("CCv2900C", {}), {kTechCv}) +
      std::vector<DialogRow<P>>{
          {.techniques = {kTechLsv},
           .dialog = "CLsv2900C",
           .fields = Lsv<P>() + qs + autoAux + Fields<P>{X(&P::m_ocpAsCenter, &M::m_openCircuitPotentialAsCenter)},
           .before = LsvChecks<P>,
           .after = LsvChecks<P>},
          {.techniques = {kTechIt},
           .dialog = "CIT29C",
           .fields = It<P>() + qs + Scales<P>() + Aux<P>(&M::m_auxiliarySignalRecording) + filters +
                     Fields<P>{X::Set(&M::m_sensitivityListKind, 0)},
           .before = IntervalAux<P>,
           .after = IntervalAux<P>},
          CpRow<P>("CCp23B", false),
          {.techniques = {kTechCpcr}, .dialog = "CCpcr23", .fields = Cpcr<P>()},
          {.techniques = {kTechOcpt},
           .dialog = "COcpt23D",
           .fields =
               Ocpt<P>(&M::m_highELimit, &M::m_lowELimit) + Fields<P>{X(&P::m_sampleInterval, &M::m_sampleInterval)}},
          {.techniques = {kTechSsf},
           .dialog = "CSsf",
           .fields = Ssf<P>() + qs + Aux<P>(),
           .before = SsfAux<P>,
           .after = SsfAux<P>},
          {.techniques = {kTechIstep}, .dialog = "CCpcs", .fields = Istep<P>(true)},
          Be23C<P>(sel),
      } +
      Without(SweepRows<P>("CCv2900C", sel), {kTechCv, kTechLsv, kTechIt}) +
      Without(series23c::Rows<P>(sel, {}, {}), {kTechImpt, kTechImpe});

  std::vector<DialogRow<P>> rows =
      WithSecondDialogs<P>(first,
                           {{0, swap ? "CCv2902D" : "CCv2902C", sweepE2, {&M::m_e2Mode}},
                            {1, swap ? "CLsv2902D" : "CLsv2902C", sweepE2, {&M::m_e2Mode}},
                            {kTechScv, "CScv26C", Electrode2<P>()},
                            {kTechCa, "CCa26C", Electrode2<P>()},
                            {kTechDpv, "CDpv26C", Electrode2<P>()},
                            {kTechNpv, "CNpv26C", Electrode2<P>()},
                            {kTechSwv, "CSwv26C", Electrode2<P>()},
                            {11,
                             "CIT292C",
                             {X(&P::m_e2On, &M::m_e2On), X(&P::m_i2On, &M::m_i2On),
                              X(El(&P::m_stepE, 1), &M::m_e2Potential), X(&P::m_sensitivity2, &M::m_e2Sensitivity)}},
                            {kTechDpa, "CDpa32C", pulsedE2},
                            {kTechTpa, "CTpa3202B", Fields<P>{X(&P::m_externalTrigger, &M::m_extTrigger)} + pulsedE2}},
                           SecondChannel<P>);
  // The two-channel sweeps' own rules.
  for (auto& row : rows) {
    if (!row.when) continue;
    if (row.Serves(kTechCv) && swap) row.after = CvAfterSwap<P>;
    if (row.Serves(kTechLsv)) {
      row.before = Lsv2Before<P>;
      row.after = swap ? Lsv2AfterSwap<P> : Lsv2After<P>;
    }
  }
  return rows;
}

template <class P>
RecordTable<P> Table(bool swap) {
  return {.rows = Rows<P>(swap),
          .sensitivities = {{&P::m_sensitivity, &P::m_sensitivityValue, ValuesWithCharges(DecadeScale())},
                            {&P::m_sensitivity2, &P::m_sensitivity2Value, Values(DecadeScale())}}};
}

// The two-channel limits: no second electrode (or second current) with auxiliary recording;
// then CV and LSV at most 100 V/s, CA and i-t sampled at 20 us or more, SWV at most 25 kHz,
// each corrected before its warning; SSF and STEP as in the series 26A-26C.
template <class P>
void TwoChannelLimits(P& r) {
  switch (r.m_technique) {
    case kTechCv:
    case kTechLsv:
      if (r.m_auxRecording) r.m_e2On = r.m_e2Scan = r.m_e2DiffScan = 0;
      if ((r.m_e2On || r.m_e2Scan || r.m_e2DiffScan) && r.m_scanRate > 100) {
        r.m_scanRate = 100.0f;
        r.ShowReadjustWarning(readjust::kTwoChannelScanRate);
      }
      break;
    case kTechCa:
    case kTechIt: {
      std::int32_t& second = r.m_technique == kTechCa ? r.m_e2Scan : r.m_i2On;
      if (r.m_auxRecording) r.m_e2On = second = 0;
      if ((r.m_e2On || second) && r.m_sampleInterval < 1.9999e-5) {
        r.m_sampleInterval = 2e-5f;
        r.ShowReadjustWarning(readjust::kTwoChannelInterval);
      }
      break;
    }
    case kTechSwv:
      if ((r.m_e2On || r.m_e2Scan || r.m_e2DiffScan) && r.m_frequency > 25000) {
        r.m_frequency = 25000.0f;
        r.ShowReadjustWarning(readjust::kTwoChannelFrequency);
      }
      break;
    case kTechSsf:
    case kTechStep: later::SecondElectrode(r); break;
    default: break;
  }
}

template <class P>
void Readjust(P& r) {
  later::FinalEOpening(r);
  TwoChannelLimits(r);
  // No impedance rule here; OCPT is timed like i-t.
  Grids(r, GridRules<P>{.ocptItTiming = true, .sstep = true});
  Timings(r, TimingRules<P>{});
}

inline const std::vector<WarningText>& Warnings() {
  static const std::vector<WarningText> w = {
      {1, "Maximum 100 V/s for two channel measurements. Automatically changed to 100 V/s."},
      {2, "Minimum 2 points needed for X direction.\nPlease readjust distance or increment."},
      {3, "Minimum 2 points needed for Y direction.\nPlease readjust distance or increment."},
      {4, "Distance can not be zero.\nPlease readjust distance."},
      {5, "Scan rate must be less than 0.25V/s for electrodes swap."},
      {6, "No electrodes swap if both electrode potentials scan."},
      {7, "No electrodes swap if auxiliary channel is turned on."},
      {8, "No constant current mode for Z scan. Automatically change to Amperometric mode."},
      {9, "No auxiliary channel when two current channels are turned on."},
      {10, "No 2nd channel available for potentiometric mode."},
      {11, "No 2nd channel available for constant current mode."},
      {12, "Minimum 2e-5 sec sample interval for two channel measurements. Automatically changed to 2e-5 sec."},
      {13, "Maximum 25K Hz for two channel measurements. Automatically changed to 25K Hz."}};
  return w;
}

template <class P>
void SnapFirst(P& r) {
  if (ChronocoulometryPreset(r.m_technique, r.m_sensitivity, 10, ChargeScales(), r.m_sensitivityValue)) return;
  Snap(DecadeScale(), r.m_sensitivityValue, r.m_sensitivity);
}
template <class P>
void SnapSecond(P& r) {
  Snap(DecadeScale(), r.m_sensitivity2Value, r.m_sensitivity2);
}

}  // namespace records::series29c
