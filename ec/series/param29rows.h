// The rows and the two-channel limits that the series 29 and 32 share: fourteen techniques,
// seven of them with a one-electrode dialog and a two-electrode one chosen by
// m_secondChannel; the other dialogs serve both. Later-series names; the counts of CV, CA and
// CC live in m_stepCount (copied to m_stepCountCopy), i-t's interval is copied to
// m_sampleIntervalCopy.
#pragma once
#include <cmath>

#include "base/techname.h"
#include "series/paramcommon.h"
#include "setup/readjust.h"

namespace records {
// The later names, with the step count of CV, CA and CC and its copy.
template <class P>
struct StepCountNames : LaterNames<P> {
  static auto SweepSegments() { return &P::m_stepCount; }
  static auto NoOfCycles() { return &P::m_stepCountCopy; }
};
}  // namespace records

namespace records::series29 {

using namespace records::sets;

// The dialog classes of one series.
struct Dialogs {
  const char *cv1, *cv2, *lsv1, *lsv2, *ca1, *ca2, *cc, *dpv1, *dpv2, *npv1, *npv2, *swv1, *swv2, *it1, *it2;
  const char *be, *psa, *dpa, *tpa, *ddpa;
};

// cv2Extra and ca2Extra: what the series' two-electrode CV and CA exchange beyond E2.
template <class P>
std::vector<DialogRow<P>> Rows(const Dialogs& d, const Fields<P>& cv2Extra, const Fields<P>& ca2Extra) {
  using X = Ex<P>;
  const Fields<P> qs = Quiet<P>() + Sensitivity<P>();
  // The second electrode: On, E2 (m_stepE[1]) and its sensitivity; most dialogs also Scan.
  const Fields<P> e2 = {X(&P::m_e2On, &M::m_e2On), X(El(&P::m_stepE, 1), &M::m_e2Potential),
                        X(&P::m_sensitivity2, &M::m_e2Sensitivity)};
  const Fields<P> e2Scan = e2 + Fields<P>{X(&P::m_e2Scan, &M::m_e2Scan)};
  // i-t, DPA, TPA, DDPA: scales during the run and the external trigger.
  const Fields<P> triggered = Scales<P>() + Fields<P>{X(&P::m_externalTrigger, &M::m_externalTriggerStart)};
  const Fields<P> running = {X(&P::m_runTime, &M::m_runningTime)};
  // DPV, NPV: no sampling width in these dialogs.
  const Fields<P> pulse = {X(&P::m_initE, &M::m_initE), X(&P::m_finalE, &M::m_finalE), X(&P::m_incrE, &M::m_incrE),
                           X(&P::m_pulseWidth, &M::m_pulseWidth), X(&P::m_pulsePeriod, &M::m_pulsePeriod)};
  bool (*second)(const P&) = SecondChannel<P>;
  return TwoDialogs<P>({.techniques = {kTechCv},
                        .dialog = d.cv1,
                        .fields = Cv<P>() + qs + Fields<P>{X(&P::m_scanCompleteCycles, &M::m_completeCycles)},
                        .after = CopyCycles<P>},
                       d.cv2, e2Scan + cv2Extra, second) +
         TwoDialogs<P>({.techniques = {kTechLsv}, .dialog = d.lsv1, .fields = Lsv<P>() + qs}, d.lsv2, e2Scan, second) +
         TwoDialogs<P>({.techniques = {kTechCa}, .dialog = d.ca1, .fields = Ca<P>() + qs, .after = CopyCycles<P>},
                       d.ca2, e2 + ca2Extra, second) +
         TwoDialogs<P>({.techniques = {kTechDpv},
                        .dialog = d.dpv1,
                        .fields = pulse + Fields<P>{X(&P::m_amplitude, &M::m_amplitude)} + qs},
                       d.dpv2, e2Scan, second) +
         TwoDialogs<P>({.techniques = {kTechNpv}, .dialog = d.npv1, .fields = pulse + qs}, d.npv2, e2Scan, second) +
         TwoDialogs<P>({.techniques = {kTechSwv}, .dialog = d.swv1, .fields = Swv<P>() + qs}, d.swv2, e2Scan, second) +
         std::vector<DialogRow<P>>{
             {.techniques = {kTechIt},
              .dialog = d.it2,
              .when = second,
              .fields = It<P>(&M::m_samplingTime) + qs + triggered + e2 + Fields<P>{X(&P::m_i2On, &M::m_i2On)}},
             {.techniques = {kTechIt}, .dialog = d.it1, .fields = It<P>(&M::m_runningTime) + qs + triggered},
             {.techniques = {kTechCc}, .dialog = d.cc, .fields = Cc<P>() + qs, .after = CopyCycles<P>},
             {.techniques = {kTechBe}, .dialog = d.be, .fields = Be<P>() + Sensitivity<P>()},
             {.techniques = {kTechPsa},
              .dialog = d.psa,
              .fields = {X(&P::m_depositionE, &M::m_depositionE), X(&P::m_finalE, &M::m_finalE),
                         X(&P::m_depositionTime, &M::m_depositionTime), X(&P::m_sampleInterval, &M::m_sampleInterval),
                         X(&P::m_quietTime, &M::m_quietTime)}},
             {.techniques = {kTechDpa}, .dialog = d.dpa, .fields = Dpa<P>() + running + qs + triggered},
             {.techniques = {kTechTpa}, .dialog = d.tpa, .fields = Tpa<P>() + running + qs + triggered},
             {.techniques = {kTechDdpa}, .dialog = d.ddpa, .fields = Ddpa<P>() + running + qs + triggered},
             {.techniques = {kTechOcpt}, .dialog = "COcpt23", .fields = Ocpt<P>()},
         };
}

// Two-channel measurements (E2 on or scanning): DPV and NPV pulses of 0.1 s or more (the warning
// before), SWV up to 20 Hz (the warning before).
template <class P>
void TwoChannelLimits(P& r) {
  if (!r.m_e2On && !r.m_e2Scan) return;
  const std::int32_t t = r.m_technique;
  if ((t == kTechDpv || t == kTechNpv) && r.m_pulseWidth < 0.09999) {
    r.ShowReadjustWarning(readjust::kPulseWidth);
    r.m_pulseWidth = 0.1f;
    if (r.m_pulsePeriod < 0.2) r.m_pulsePeriod = 0.2f;
  }
  if (t == kTechSwv && r.m_frequency > 20.0) {
    r.ShowReadjustWarning(readjust::kSwvFrequency);
    r.m_frequency = 20.0f;
  }
}

// The TPA increment on the signed 1 mV grid; short auxiliary times become 0.
inline void TpaIncrement(float& incrE, float& aux3, float& aux4) {
  SignedGridDown(incrE, 0.001f);
  for (float* v : {&aux3, &aux4})
    if (*v < 0.0099999) *v = 0;
}

// SECM and SPC: at most 512 increments along each axis (the increment doubles until they
// fit) and at least 2; too few gives the X or Y warning, and nothing is corrected. A
// non-positive increment (which the dialogs never return) is left alone: it would double
// for ever.
template <class P>
void ImageGrid(P& r) {
  const double a = std::fabs(static_cast<double>(r.m_xDistance)), b = std::fabs(static_cast<double>(r.m_yDistance));
  if (r.m_incrDistance > 0) {
    while (a / r.m_incrDistance > 512 && std::isfinite(r.m_incrDistance)) r.m_incrDistance *= 2;
    while (b / r.m_incrDistance > 512 && std::isfinite(r.m_incrDistance)) r.m_incrDistance *= 2;
  }
  if (!(a / r.m_incrDistance >= 2)) r.ShowReadjustWarning(readjust::kFewPointsX);
  if (!(b / r.m_incrDistance >= 2)) r.ShowReadjustWarning(readjust::kFewPointsY);
}

}  // namespace records::series29
