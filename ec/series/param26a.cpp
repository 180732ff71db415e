/*
 * Ties the series 26A parameter record to its technique dialogs and applies the limits that scan
 * rate and sample interval put on Auto Sens and auxiliary recording. EditParameters passes the
 * table and m_technique to records::Edit; in the rows with such limits the same rules run as
 * before and after hooks, so a flag is corrected on the way into the dialog and again for the
 * values the user entered. The snap methods use the same 1-2-5 ladders as the table, which keeps
 * positions and values in step.
 */
#include "series/param26a.h"

#include "base/techname.h"
#include "series/param23crows.h"

// Declared ahead of the shared field templates below, since a specialization must precede its
// first use for CParam26A.
template <>
struct records::Names<CParam26A> : records::LaterNames<CParam26A> {};

namespace {

using P = CParam26A;
using X = records::Ex<P>;
using namespace records::sets;
using Rows = std::vector<records::DialogRow<P>>;

const records::Scale& Scale1() {
  static const records::Scale s = records::Ladder125(1, 34);
  return s;
}
// The second channel's ladder is shorter: 28 entries are 27 steps or 9 decades, from 0.1 down to
// 1e-10.
const records::Scale& Scale2() {
  static const records::Scale s = records::Ladder125(1, 28);
  return s;
}

// CV, LSV: Auto Sens up to 5 mV/s, auxiliary recording up to 25 mV/s.
void ScanRateRules(P& r) {
  // The limits sit slightly above the nominal rates so that 0.005 or 0.025, which binary numbers
  // hold inexactly, still counts as allowed. At 0.01 V/s Auto Sens goes off and auxiliary
  // recording stays; at 0.03 V/s both go off.
  if (r.m_scanRate > 0.005001) r.m_autoSens = 0;
  if (r.m_scanRate > 0.025001) r.m_auxRecording = 0;
}
// A row takes a single after hook, so this one joins the cycle copy to the rate rules. LSV has no
// cycle copy and uses ScanRateRules directly.
void CvAfter(P& r) {
  CopyCycles(r);
  ScanRateRules(r);
}
// CA, i-t: auxiliary recording at 10 ms or more.
void IntervalRule(P& r) {
  // The limit lies just under 10 ms, so an interval of 0.01 keeps the flag in spite of rounding,
  // while 0.005 clears it.
  if (r.m_sampleInterval < 0.009999) r.m_auxRecording = 0;
}
void CaAfter(P& r) {
  CopyCycles(r);
  IntervalRule(r);
}
// PSA of the models 2633 and 2660: a stripping current, made positive before it is shown.
bool StrippingModel(const P& r) { return r.m_model == 2633 || r.m_model == 2660; }

// The list style of the dialogs with two lists, handed in only.
Fs<P> ListStyle() { return {X(&P::m_sensitivityScale, &M::m_sensitivityListKind).In()}; }
// The second electrode of CV, LSV, CA and i-t: On, E2 (m_stepE[1]) and its sensitivity.
Fs<P> E2() {
  // E2 has no member of its own here; it shares the step potentials' array as element 1, which
  // ties this list to the techniques that keep E2 there.
  return {X(&P::m_e2On, &M::m_e2On), X(El(&P::m_stepE, 1), &M::m_e2Potential),
          X(&P::m_sensitivity2, &M::m_e2Sensitivity)};
}
// The second electrode of SSF and STEP, whose E2 is m_e2.
Fs<P> OwnE2() {
  // The dialog side is the same as in E2; the record side differs in the potential, which goes to
  // m_e2 and leaves m_stepE[1] alone.
  return {X(&P::m_e2On, &M::m_e2On), X(&P::m_e2, &M::m_e2Potential), X(&P::m_sensitivity2, &M::m_e2Sensitivity)};
}
// Marked Late in the rows whose before hook can clear the flag. CP has no such hook and lists the
// same pair without Late; Auto Sens follows the same pattern, Late in CV and LSV and plain in
// Tafel.
Fs<P> Aux() { return {X(&P::m_auxRecording, &M::m_auxiliarySignalRecording).Late()}; }
Fs<P> HighRes() { return {X(&P::m_highResAdc, &M::m_highResolutionAdc)}; }

// IMP: nine band sensitivities, the cycles and points of the four low bands, the FT mode.
Fs<P> Imp() {
  // The three lists run from the highest band down, and the loops pair them with the dialog by
  // position, so their order must match the dialog's band numbers.
  std::int32_t P::*const sens[9] = {
      &P::m_bandSensitivity10kTo100kHz, &P::m_bandSensitivity1kTo10kHz,     &P::m_bandSensitivity100To1kHz,
      &P::m_bandSensitivity10To100Hz,   &P::m_bandSensitivity1To10Hz,       &P::m_bandSensitivity0p1To1Hz,
      &P::m_bandSensitivity0p01To0p1Hz, &P::m_bandSensitivity0p001To0p01Hz, &P::m_bandSensitivity0p0001To0p001Hz};
  float P::*const cycles[4] = {&P::m_bandCycles0p1To1Hz, &P::m_bandCycles0p01To0p1Hz, &P::m_bandCycles0p001To0p01Hz,
                               &P::m_bandCycles0p0001To0p001Hz};
  std::int32_t P::*const points[4] = {&P::m_bandPoints0p1To1Hz, &P::m_bandPoints0p01To0p1Hz,
                                      &P::m_bandPoints0p001To0p01Hz, &P::m_bandPoints0p0001To0p001Hz};
  Fs<P> v = {X(&P::m_initE, &M::m_initE), X(&P::m_highFrequency, &M::m_highFreq),
             X(&P::m_lowFrequency, &M::m_lowFreq), X(&P::m_amplitude, &M::m_amplitude)};
  // Element 0 of the dialog's array is not used: b = 9 joins sens[8], 0.0001 to 0.001 Hz, to
  // m_bandSensitivity[9].
  for (int b = 1; b <= 9; ++b) v.push_back(X(sens[b - 1], El(&M::m_bandSensitivity, b)));
  for (int k = 0; k < 4; ++k) {
    v.push_back(X(cycles[k], El(&M::m_bandCycles, k)));
    // The points use the band numbers of the sensitivities, the cycles start from 0. For k = 0,
    // the 0.1 to 1 Hz band, the dialog members are m_bandCycles[0] and m_bandPoints[6].
    v.push_back(X(points[k], El(&M::m_bandPoints, 6 + k)));
  }
  return v + Quiet<P>() + Fs<P>{X(&P::m_ftMode, &M::m_ftMode)};
}

const records::RecordTable<P>& Table() {
  // The row list is spelled as Rows because a bare braced list cannot be an operand of +, and the
  // pulse amperometry rows are appended that way. PSA has two rows: the one with StrippingModel
  // comes first, and the one without a condition serves the other models.
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              {.techniques = {kTechCv},
               .dialog = "CCv26A",
               .fields =
                   Cv<P>() + QuietSens<P>() + E2() + Aux() + HighRes() +
                   Fs<P>{X(&P::m_autoSens, &M::m_autoSens).Late(), X(&P::m_scanCompleteCycles, &M::m_completeCycles)},
               .before = ScanRateRules,
               .after = CvAfter},
              {.techniques = {kTechLsv},
               .dialog = "CLsv26A",
               .fields = Lsv<P>() + QuietSens<P>() + E2() + Aux() + HighRes() +
                         Fs<P>{X(&P::m_autoSens, &M::m_autoSens).Late()},
               .before = ScanRateRules,
               .after = ScanRateRules},
              {.techniques = {kTechScv},
               .dialog = "CScv23A",
               .fields = Scv<P>() + Fs<P>{X(&P::m_sweepSegments, &M::m_segments)} + QuietSens<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechTafel},
               .dialog = "CTafel23A",
               .fields = Tafel<P>() + QuietSens<P>() + Fs<P>{X(&P::m_autoSens, &M::m_autoSens)},
               .after = CopyCycles<P>},
              {.techniques = {kTechCa},
               .dialog = "CCa26A",
               .fields = Ca<P>() + QuietSens<P>() + E2() + Aux(),
               .before = IntervalRule,
               .after = CaAfter},
              {.techniques = {kTechCc}, .dialog = "CCc26A", .fields = Cc<P>() + QuietSens<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechDpv}, .dialog = "CDpv26", .fields = Dpv<P>() + QuietSens<P>() + ListStyle()},
              {.techniques = {kTechNpv}, .dialog = "CNpv26", .fields = Npv<P>() + QuietSens<P>() + ListStyle()},
              {.techniques = {kTechSwv}, .dialog = "CSwv26", .fields = Swv<P>() + QuietSens<P>() + ListStyle()},
              {.techniques = {kTechAcv},
               .dialog = "CAcv26",
               .fields =
                   Acv<P>() + QuietSens<P>() + ListStyle() + Fs<P>{X(&P::m_autoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechShacv}, .dialog = "CShacv26", .fields = Acv<P>() + QuietSens<P>() + ListStyle()},
              {.techniques = {kTechIt},
               .dialog = "CIt26A",
               .fields = Fs<P>{X(&P::m_initE, &M::m_initE), X(&P::m_sampleInterval, &M::m_sampleInterval),
                               X(&P::m_runTime, &M::m_runTime), X(&P::m_i2On, &M::m_i2On)} +
                         QuietSens<P>() + E2() + Scales<P>() + Aux(),
               .before = IntervalRule,
               .after = IntervalRule},
              {.techniques = {kTechBe}, .dialog = "CBe23", .fields = Be<P>()},
              {.techniques = {kTechHmv}, .dialog = "CHmv26", .fields = Hmv<P>() + QuietSens<P>() + ListStyle()},
              {.techniques = {kTechImp}, .dialog = "CImp23A", .fields = Imp()},
              {.techniques = {kTechCp},
               .dialog = "CCp23a",
               .fields = Cp<P>() + Fs<P>{X(&P::m_auxRecording, &M::m_auxiliarySignalRecording)},
               .after = CopyCycles<P>},
              {.techniques = {kTechPsa},
               .dialog = "CPsa23",
               .when = StrippingModel,
               .fields = Psa<P>() + Quiet<P>(),
               .before = records::series23c::PositiveStrippingCurrent<P>},
              {.techniques = {kTechPsa},
               .dialog = "CPsa26",
               .fields = Fs<P>{X(&P::m_depositionE, &M::m_depositionE), X(&P::m_finalE, &M::m_finalE),
                               X(&P::m_depositionTime, &M::m_depositionTime)} +
                         Quiet<P>()},
              {.techniques = {kTechImpt},
               .dialog = "CImpt26",
               .fields = Impt<P>(&P::m_lowFreqCycles, &P::m_bandSensitivity10kTo100kHz) + Quiet<P>() + ListStyle()},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt23a",
               .fields = Ocpt<P>() + Fs<P>{X(&P::m_sampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf}, .dialog = "CSsf26A", .fields = Ssf<P>() + QuietSens<P>() + OwnE2()},
              {.techniques = {kTechImpe},
               .dialog = "CImpE23",
               .fields = Impe<P>(&P::m_lowFreqCycles, &P::m_bandSensitivity10kTo100kHz) + Quiet<P>()},
              {.techniques = {kTechStep}, .dialog = "CStep26A", .fields = Step<P>(false) + QuietSens<P>() + OwnE2()},
              {.techniques = {kTechIstep},
               .dialog = "CCpcs",
               .fields = Istep<P>(false),
               .unexchanged = UpperSteps(&M::m_stepI)},
          } +
          PulseAmperometry23<P, false>(),
      .sensitivities = {{&P::m_sensitivity, &P::m_sensitivityValue, records::Values(Scale1())},
                        {&P::m_sensitivity2, &P::m_sensitivity2Value, records::Values(Scale2())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam26A>& CParam26ATable() { return Table(); }

int CParam26A::EditParameters() { return records::Edit(*this, Table(), m_technique); }

// The shared steps edit the record in place and in this order, so the grids at the end see the
// windows, the CP interval and the second electrode already settled.
void CParam26A::ReadjustParameters() {
  records::later::Opening(*this, true);
  records::later::Windows<false>(*this, records::later::kOrderedLimits);
  // For CP alone the sample interval is worked out together with the two step times, m_stepTime[0]
  // and m_stepTime[1].
  if (m_technique == kTechCp) records::DataInterval(m_sampleInterval, m_stepTime[0], m_stepTime[1]);
  records::later::SecondElectrode(*this);
  records::later::Grids26(*this, false);
}

// Rounds up on the ladder, so 3e-6 becomes 5e-6, and updates value and position together.
void CParam26A::SnapSensitivity() { records::Snap(Scale1(), m_sensitivityValue, m_sensitivity); }
void CParam26A::SnapSecondSensitivity() { records::Snap(Scale2(), m_sensitivity2Value, m_sensitivity2); }
