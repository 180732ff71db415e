// The dialog rows that the series 17 and 17A share (used by param17.cpp and param17a.cpp).
#pragma once
#include "series/paramcommon.h"

namespace records::series17 {

using namespace records::sets;

template <class P>
const Scale& Scale125() {
  static const Scale s = Ladder125(1, 34);
  return s;
}

// The rows that 17A takes over unchanged: SCV, CC, DPV, NPV, SWV, HMV, IMP, PSA, IMPT, DPA,
// TPA, DDPA, CPCR, DNPV, SSF and IMPE (23A keeps them too).
template <class P>
std::vector<DialogRow<P>> SharedRows() {
  using X = Ex<P>;
  const Fields<P> qs = Quiet<P>() + Sensitivity<P>();
  return std::vector<DialogRow<P>>{
             {.techniques = {kTechScv},
              .dialog = "CScv23A",
              .fields = Scv<P>() + Fields<P>{X(Names<P>::SweepSegments(), &M::m_segments)} + qs,
              .after = CopyCycles<P>},
             {.techniques = {kTechCc}, .dialog = "CCc23A", .fields = Cc<P>() + qs, .after = CopyCycles<P>},
             {.techniques = {kTechDpv}, .dialog = "CDpv23", .fields = Dpv<P>() + qs},
             {.techniques = {kTechNpv}, .dialog = "CNpv23", .fields = Npv<P>() + qs},
             {.techniques = {kTechSwv}, .dialog = "CSwv23", .fields = Swv<P>() + qs},
             {.techniques = {kTechHmv}, .dialog = "CHmv23", .fields = Hmv<P>() + qs},
             {.techniques = {kTechImp},
              .dialog = "CImp23A",
              .fields = ImpBase<P>(1, 9) + Quiet<P>() + Range<P>(Names<P>::Cycles(), 1, &M::m_bandCycles, 0, 4) +
                        Range<P>(Names<P>::PointsPerDecadeIndex(), 0, &M::m_bandPoints, 6, 4) +
                        Fields<P>{X(Names<P>::MeasurementModeAbove100Hz(), &M::m_ftMode)}},
             {.techniques = {kTechPsa}, .dialog = "CPsa23", .fields = Psa<P>() + Quiet<P>()},
             {.techniques = {kTechImpt}, .dialog = "CImpt23", .fields = Impt<P>(0, 0) + Quiet<P>()},
             {.techniques = {kTechSsf}, .dialog = "CSsf", .fields = Ssf<P>() + qs, .unexchanged = {&M::m_auxRecord}},
             {.techniques = {kTechImpe}, .dialog = "CImpE23", .fields = Impe<P>(0, 0) + Quiet<P>()},
         } +
         PulseAmperometry23<P>();
}

// QCM (17, 17A): its run sets the QCM flag.
template <class P>
DialogRow<P> QcmRow() {
  using X = Ex<P>;
  return {.techniques = {kTechQcm},
          .dialog = "CQcm",
          .fields = {X(Names<P>::SampleInterval(), &M::m_sampleInterval), X(Names<P>::RunTime(), &M::m_runTime)},
          .after = [](P& r) { r.QcmOn = 1; }};
}

// The normalisation of both series: the common single-channel rules with the impedance-time
// interval of at least 5 s and the SHACV frequency decade.
template <class P>
void Readjust(P& r) {
  static const single::SingleRules<P> rules{
      .impt = [](P& x) { ImpedanceTimeInterval(x.SampleInterval, x.Frequency, x.Cycles[0], 5.0, &x.RunTime); },
      .ac = single::Ac::Shacv};
  single::Readjust(r, rules);
}

}  // namespace records::series17
