/*
 * Maps a CParam26C record onto the parameter dialogs, with table rows chosen by technique, and
 * corrects the record outside them. EditParameters hands records::Edit the record, the table and
 * m_technique; a row may carry one rule to run before the dialog and one to run after OK.
 * ReadjustParameters works without the table, through the shared later-series rules. The table and
 * both snap methods use one decade scale, which keeps a stored position and its A/V value in step.
 */
#include "series/param26c.h"
#include "base/techname.h"

#include "base/settings.h"
#include "series/param23crows.h"

// ECN's potential gain and the second channel's sensitivity position share m_sensitivity2, so
// writing one overwrites the other. The specialization has to stay ahead of the first use of
// Names<CParam26C>, since a template cannot be specialized once it has been instantiated.
template <>
struct records::Names<CParam26C> : records::LaterNames<CParam26C> {
  static auto SecondSampleInterval() { return &CParam26C::m_sampleInterval2; }
  static auto PotentialGain() { return &CParam26C::m_sensitivity2; }
};

namespace {

using P = CParam26C;
using X = records::Ex<P>;
using namespace records::sets;
using namespace records::series23c;
using Rows = std::vector<records::DialogRow<P>>;

// Positions 0 to 11 run from 1e-1 to 1e-12 A/V, so the record's default position 5 matches its
// default value 1e-6. The local static is built on the first call, which lets Table() use it in
// its own initialiser whatever the start-up order.
const records::Scale& Scale() {
  static const records::Scale s = records::UpwardDecade(1, 12);
  return s;
}

// CV, LSV: Auto Sens up to five points a second before the dialog (ten after it), auxiliary
// recording up to 0.25 V/s and then at an interval of at least 1 mV; after OK the
// high-resolution ADC only up to 0.32 V/s with the second electrode in any mode.
void SweepRules(P& r, double perInterval, double auxRate) {
  // Rate over interval is points per second: 0.01 V/s at 0.001 V gives 10, which clears Auto Sens
  // against the limit 5.001 but not against 10.001. The small excess in the limits keeps float
  // rounding from rejecting a value exactly on the limit.
  if (static_cast<double>(r.m_scanRate) / r.m_sampleInterval > perInterval) r.m_autoSens = 0;
  if (r.m_scanRate > auxRate) r.m_auxRecording = 0;
  // Has to follow the rate test, so that recording just switched off does not coarsen the
  // interval: 0.5 V/s at 0.0005 V keeps 0.0005, while 0.1 V/s with recording on is raised to
  // 0.001.
  if (r.m_auxRecording && r.m_sampleInterval < 0.001) r.m_sampleInterval = 0.001f;
}
void HighResWithE2(P& r) {
  if ((r.m_e2On || r.m_e2Scan || r.m_e2DiffScan) && r.m_scanRate > 0.3200001) r.m_highResAdc = 0;
}
void CvBefore(P& r) { SweepRules(r, 5.001, 0.2500001); }
// The looser recording limit holds only before the dialog: 0.250005 V/s keeps the flag here, but
// SweepAfter tests against 0.2500001 and clears it.
void LsvBefore(P& r) { SweepRules(r, 5.001, 0.25001); }
void SweepAfter(P& r) {
  SweepRules(r, 10.001, 0.2500001);
  HighResWithE2(r);
}
void CvAfter(P& r) {
  CopyCycles(r);
  SweepAfter(r);
}
// i-t: as CA, and the high-resolution ADC with the second current at 3.125 ms or more.
void ItAfter(P& r) {
  IntervalAux(r);
  // An interval of 3.125 ms itself passes, because the nearest float lies slightly above the
  // double constant. The test reads the copy m_sampleInterval2, which must therefore be current
  // when this runs.
  if (r.m_i2On && r.m_sampleInterval2 < 0.003125) r.m_highResAdc = 0;
}

Fs<P> AutoAux() {
  return {X(&P::m_autoSens, &M::m_autoSens).Late(), X(&P::m_auxRecording, &M::m_auxiliarySignalRecording).Late()};
}

// IPAD: the dialog's Scales during Run is not exchanged.
Fs<P> IpadFields() {
  Fs<P> v = Ipad<P>(&M::m_cycles, &M::m_startTime, &M::m_holdETime);
  // Relies on Ipad listing its Scales field last; a field added after it there would be dropped
  // instead. The sensitivity fields are appended only after the removal for the same reason.
  v.pop_back();
  return v + QuietSens<P>();
}

const records::RecordTable<P>& Table() {
  // The series' own rows come first, then the 23C rows without SCV, DPV, NPV, SWV and IPAD, which
  // have rows above. A technique given a new row here must join that list if the 23C rows serve it
  // too, or it appears twice. The first sensitivity continues into the charge scales; the second
  // has A/V positions only.
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              {.techniques = {kTechCv},
               .dialog = "CCv26C",
               .fields = Cv<P>() + QuietSens<P>() + AutoAux() + SweepElectrode2<P>() +
                         Fs<P>{X(&P::m_finalE, &M::m_finalE), X(&P::m_enableFinalE, &M::m_enableFinalE)},
               .before = CvBefore,
               .after = CvAfter,
               .unexchanged = {&M::m_e2Mode}},
              {.techniques = {kTechLsv},
               .dialog = "CLsv26C",
               .fields = Lsv<P>() + QuietSens<P>() + AutoAux() + SweepElectrode2<P>() +
                         Fs<P>{X(&P::m_ocpAsCenter, &M::m_openCircuitPotentialAsCenter)},
               .before = LsvBefore,
               .after = SweepAfter,
               .unexchanged = {&M::m_e2Mode}},
              {.techniques = {kTechScv},
               .dialog = "CScv26C",
               .fields = Scv<P>() + Fs<P>{X(&P::m_sweepSegments, &M::m_segments)} + QuietSens<P>() + Electrode2<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechCa},
               .dialog = "CCa26C",
               .fields = Ca<P>() + QuietSens<P>() + Aux<P>() + Electrode2<P>(),
               .before = IntervalAux<P>,
               .after = CaAfter<P>},
              {.techniques = {kTechCc}, .dialog = "CCc23C", .fields = Cc<P>() + QuietSens<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechDpv}, .dialog = "CDpv26C", .fields = Dpv<P>() + QuietSens<P>() + Electrode2<P>()},
              {.techniques = {kTechNpv}, .dialog = "CNpv26C", .fields = Npv<P>() + QuietSens<P>() + Electrode2<P>()},
              {.techniques = {kTechSwv}, .dialog = "CSwv26C", .fields = Swv<P>() + QuietSens<P>() + Electrode2<P>()},
              {.techniques = {kTechAcv},
               .dialog = "CAcv23C",
               .fields = Acv<P>() + QuietSens<P>() +
                         Fs<P>{X(&P::m_autoSens, &M::m_autoSens), X(&P::m_biasDcCurrent, &M::m_biasDc)}},
              {.techniques = {kTechIt},
               .dialog = "CIt26C",
               .fields = It<P>() + QuietSens<P>() + Scales<P>() + Aux<P>() +
                         Fs<P>{X(&P::m_e2On, &M::m_e2On), X(&P::m_i2On, &M::m_i2On),
                               X(El(&P::m_stepE, 1), &M::m_e2Potential), X(&P::m_sensitivity2, &M::m_e2Sensitivity)},
               .before = IntervalAux<P>,
               .after = ItAfter},
              Be23C<P>({}),
              {.techniques = {kTechImp}, .dialog = "CImp23C", .fields = TenBands<P>()},
              CpRow<P>("CCp23B", false),
              {.techniques = {kTechCpcr}, .dialog = "CCpcr23", .fields = Cpcr<P>()},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt23a",
               .fields = Ocpt<P>() + Fs<P>{X(&P::m_sampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens<P>() + Aux<P>(),
               .before = SsfAux<P>,
               .after = SsfAux<P>},
              {.techniques = {kTechSstep}, .dialog = "CSstep", .fields = Sstep<P>() + QuietSens<P>()},
              {.techniques = {kTechIstep}, .dialog = "CCpcs", .fields = Istep<P>(true)},
              {.techniques = {kTechIpad},
               .dialog = "CIpad23C",
               .fields = IpadFields(),
               .unexchanged = {&M::m_scalesDuringRun}},
              {.techniques = {kTechSwg},
               .dialog = "CSwg",
               .fields = {X(&P::m_initE, &M::m_stepEi), X(&P::m_finalE, &M::m_stepEf),
                          X(&P::m_frequency, &M::m_frequency), X(&P::m_cycleCount, &M::m_numberOfCyclesF)}},
          } +
          Without(records::series23c::Rows<P>({}, &P::m_lowFreqCycles, &P::m_bandSensitivity10kTo100kHz),
                  {kTechScv, kTechDpv, kTechNpv, kTechSwv, kTechIpad}),
      .sensitivities = {{&P::m_sensitivity, &P::m_sensitivityValue, records::ValuesWithCharges(Scale())},
                        {&P::m_sensitivity2, &P::m_sensitivity2Value, records::Values(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam26C>& CParam26CTable() { return Table(); }

int CParam26C::EditParameters() { return records::Edit(*this, Table(), m_technique); }

void CParam26C::ReadjustParameters() {
  records::later::FinalEOpening(*this);
  records::later::SecondElectrode(*this);
  // The lambda feeds the impedance rule from the record's frequency and its cycles below 10 Hz.
  // Row rules such as SweepRules are not called from here; they belong to the dialog path.
  records::later::GridsAndTimings<P>(
      *this, [](P& r) { records::ImpedanceTimeInterval(r.m_sampleInterval, r.m_frequency, r.m_lowFreqCycles, 5.0, nullptr); });
}

void CParam26C::SnapSensitivity() {
  // In CC, positions from 12 up are charge scales, which Scale() does not hold. The early return
  // keeps the preset from being replaced by an A/V position: 13 stands for 1e-7 C/V. Otherwise the
  // value rounds up, so 3e-6 becomes 1e-5 at position 4.
  if (records::ChronocoulometryPreset(m_technique, m_sensitivity, 12, records::ChargeScales(), m_sensitivityValue)) return;
  records::Snap(Scale(), m_sensitivityValue, m_sensitivity);
}
void CParam26C::SnapSecondSensitivity() { records::Snap(Scale(), m_sensitivity2Value, m_sensitivity2); }
