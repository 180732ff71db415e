// What the series 23A and 23B share (used by param23a.cpp and param23b.cpp): the option
// checks around the CV, LSV, CA, i-t and CP dialogs, with each series' thresholds.
#pragma once
#include "series/param17rows.h"
#include "series/param23crows.h"

namespace records::series23ab {

using namespace records::sets;

using series23c::SweepChecks;

// The high-resolution ADC above `adcRate` V/s goes off after OK.
template <class P>
void AdcRate(P& r, double adcRate) {
  if (r.ScanRate > adcRate) r.HighResolutionAdc = 0;
}

// Auxiliary recording only at intervals of at least `least` s.
template <class P>
void AuxAtLeast(P& r, double least) {
  if (r.SampleInterval < least) r.AuxiliarySignalRecording = 0;
}

template <class P>
Fields<P> Boxes(bool aux, bool adc) {
  Fields<P> v;
  if (aux) v.push_back(Ex<P>(Names<P>::AuxiliarySignalRecording(), &M::m_auxiliarySignalRecording).Late());
  if (adc) v.push_back(Ex<P>(Names<P>::HighResolutionAdc(), &M::m_highResolutionAdc).Late());
  return v;
}

// CV and LSV of both series: the rows differ in their dialogs and in the scan rate above
// which CV's high-resolution ADC goes off.
template <class P, double kCvAdcRate>
std::vector<DialogRow<P>> Sweeps(const char* cv, const char* lsv) {
  using X = Ex<P>;
  const Fields<P> qs = Quiet<P>() + Sensitivity<P>();
  return {{.techniques = {kTechCv},
           .dialog = cv,
           .fields = Cv<P>() + qs + Boxes<P>(true, true) +
                     Fields<P>{X(Names<P>::AutoSens(), &M::m_autoSens).Late(),
                               X(Names<P>::ScanCompleteCycles(), &M::m_completeCycles).Late()},
           .before = [](P& r) { SweepChecks(r, 0.5000001); },
           .after =
               [](P& r) {
                 r.NoOfCycles = r.SweepSegments;
                 SweepChecks(r, 0.500001);
                 AdcRate(r, kCvAdcRate);
               }},
          {.techniques = {kTechLsv},
           .dialog = lsv,
           .fields = Lsv<P>() + qs + Boxes<P>(true, true) +
                     Fields<P>{X(Names<P>::AutoSens(), &M::m_autoSens).Late(),
                               X(Names<P>::OpenCircuitPotentialAsCenter(), &M::m_openCircuitPotentialAsCenter).Late()},
           .before = [](P& r) { SweepChecks(r, 0.025001); },
           .after =
               [](P& r) {
                 SweepChecks(r, 0.025001);
                 AdcRate(r, 0.200001);
               }}};
}

}  // namespace records::series23ab
