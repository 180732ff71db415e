/*
 * Ties the 23B parameter record to its dialogs and keeps dependent values consistent. The table
 * joins the sweep rows, the series' own rows and a selection of the shared family rows; hooks
 * around a dialog clear options that the chosen interval or rate rules out. Readjusting adds
 * limits for SONIC and IMP to the common rules. The sensitivity index spans two lists in different
 * units, which the table joins and snapping keeps apart.
 */
#include "base/techname.h"
#include "series/param23a.h"
#include "series/param23arows.h"

namespace {

using P = CParam23B;
using X = records::Ex<P>;
using namespace records::sets;
using namespace records::series23ab;
using records::series17::CopyCycles;
using Rows = std::vector<records::DialogRow<P>>;

// The 1-2-5 list, then the chronocoulometry values of indices 34-43 (C/V).
const std::vector<float>& Chronocoulometry() {
  // Entry i belongs to SensitivityIndex 34 + i: index 37 is entry 3, 1e-7 C/V. The table and
  // SnapSensitivity both rely on this order, so an inserted value would shift the meaning of
  // stored indices.
  static const std::vector<float> v = {1e-6f, 5e-7f, 2e-7f, 1e-7f, 5e-8f, 2e-8f, 1e-8f, 5e-9f, 2e-9f, 1e-9f};
  return v;
}

// For the dialogs with a bias setting; SONIC binds the same record field to m_sonicationOnWhen
// instead.
Fs<P> Bias() { return {X(&P::BiasDcCurrent, &M::m_biasDcCurrent)}; }

// The rows of the 23 family that this series keeps with their dialogs.
Rows Family() {
  Rows rows;
  // Only listed techniques are taken over. PSA, for one, is left out because it has its own row in
  // the table, with the stripping current hook attached there.
  for (const auto& row : records::series17::SharedRows<P>())
    for (int t : {kTechScv, kTechDpv, kTechNpv, kTechSwv, kTechHmv, kTechDpa, kTechTpa, kTechDdpa, kTechCpcr, kTechDnpv,
                  kTechSsf})
      if (row.Serves(static_cast<unsigned>(t))) rows.push_back(row);
  return rows;
}

void AuxAt5ms(P& r) { AuxAtLeast(r, 0.004999); }

// SONIC: the sonication ends with the timer of the phase it runs in (Current Off: the off timer).
void SonicationTimer(P& r) {
  // Only ever shortens: with Current Off, an off timer of 30 s cuts a sonication of 50 s to 30 s,
  // while one of 20 s stays.
  if (r.BiasDcCurrent == 0 && r.StepTime[1] < r.StepTime[2]) r.StepTime[2] = r.StepTime[1];
  // The same for Current On, with the on timer in element 0 as the limit.
  if (r.BiasDcCurrent == 1 && r.StepTime[0] < r.StepTime[2]) r.StepTime[2] = r.StepTime[0];
}

const records::RecordTable<P>& Table() {
  // CV keeps the high-resolution ADC up to 0.5 V/s here; LSV's limit of 0.2 V/s is fixed in
  // Sweeps.
  static const records::RecordTable<P> t{
      .rows =
          Sweeps<P, 0.500001>("CCv23B", "CLsv23B") +
          Rows{
              {.techniques = {kTechTafel},
               .dialog = "CTafel23A",
               .fields = Tafel<P>() + QuietSens<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSens)},
               .after = CopyCycles<P>},
              {.techniques = {kTechCa},
               .dialog = "CCa23B",
               .fields = Ca<P>() + QuietSens<P>() + Boxes<P>(true, false),
               .before = AuxAt5ms,
               .after =
                   [](P& r) {
                     AuxAt5ms(r);
                     CopyCycles(r);
                   }},
              {.techniques = {kTechCc}, .dialog = "CCc23B", .fields = Cc<P>() + QuietSens<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechAcv},
               .dialog = "CAcv23B",
               .fields = Acv<P>() + QuietSens<P>() + Bias() + Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechShacv},
               .dialog = "CShacv23B",
               .fields = Acv<P>() + QuietSens<P>() + Bias() + Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechIt},
               .dialog = "CIt23B",
               .fields = It<P>() + QuietSens<P>() + Scales<P>() + Boxes<P>(true, true),
               .before = AuxAt5ms,
               .after =
                   [](P& r) {
                     AuxAt5ms(r);
                     // The two options depend on different fields: auxiliary recording on
                     // SampleInterval, the ADC on SecondSampleInterval. At 2 ms the ADC stays on,
                     // at 1 ms it goes off.
                     if (r.SecondSampleInterval < 0.001999) r.HighResolutionAdc = 0;
                   }},
              {.techniques = {kTechBe}, .dialog = "CBe23", .fields = Be<P>()},
              {.techniques = {kTechImp},
               .dialog = "CImp23B",
               .fields =
                   ImpBase<P>(1, 10) + Quiet<P>() + records::Range<P>(&P::Cycles, 1, &M::m_bandCycles, 0, 5) +
                   records::Range<P>(&P::PointsPerDecadeIndex, 0, &M::m_bandPoints, 6, 5) + Bias() +
                   Fs<P>{X(&P::MeasuringTime, &M::m_time1To100Hz), X(&P::MeasurementModeAbove100Hz, &M::m_ftMode)}},
              {.techniques = {kTechCp},
               .dialog = "CCp23B",
               .fields = Cp<P>() + Boxes<P>(true, false),
               .before = [](P& r) { AuxAtLeast(r, 0.00049999); },
               .after =
                   [](P& r) {
                     // This limit is slightly lower than the one before the dialog; a nominal 0.5
                     // ms, stored as a float just above 0.0005, passes both.
                     AuxAtLeast(r, 0.0004999);
                     CopyCycles(r);
                   }},
              {.techniques = {kTechPsa},
               .dialog = "CPsa23B",
               .fields = Psa<P>() + Quiet<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)},
               .before = records::series23c::PositiveStrippingCurrent<P>},
              {.techniques = {kTechImpt}, .dialog = "CImpt23b", .fields = Impt<P>(0, 0) + Quiet<P>() + Bias()},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt23a",
               .fields = Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechImpe}, .dialog = "CImpe23B", .fields = Impe<P>(0, 0) + Quiet<P>() + Bias()},
              {.techniques = {kTechStep}, .dialog = "CStep23B", .fields = Step<P>(true) + QuietSens<P>()},
              {.techniques = {kTechSstep}, .dialog = "CSstep", .fields = Sstep<P>() + QuietSens<P>()},
              {.techniques = {kTechIstep}, .dialog = "CCpcs", .fields = Istep<P>(true)},
              {.techniques = {kTechIpad},
               .dialog = "CIpad",
               .fields = Ipad<P>(&M::m_numberOfCycles, &M::m_startHoldTime, &M::m_holdTime) + QuietSens<P>()},
              {.techniques = {kTechSwg},
               .dialog = "CSwg",
               .fields = {X(&P::InitE, &M::m_stepEi), X(&P::FinalE, &M::m_stepEf), X(&P::Frequency, &M::m_frequency),
                          X(&P::NoOfCycles, &M::m_numberOfCyclesF)}},
              {.techniques = {kTechSonic},
               .dialog = "CSonic23B",
               .fields = {X(El(&P::StepTime, 0), &M::m_onTimer), X(El(&P::StepTime, 1), &M::m_offTimer),
                          X(El(&P::StepTime, 2), &M::m_sonicationTimer), X(&P::CathodicCurrent, &M::m_current),
                          X(&P::SampleInterval, &M::m_sampleInterval), X(&P::Amplitude, &M::m_sonicationIntensity),
                          X(&P::NoOfCycles, &M::m_numberOfCycles), X(&P::BiasDcCurrent, &M::m_sonicationOnWhen)}},
          } +
          Family(),
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, [] {
                           // Works on its own copy of the list: the A/V values keep positions 0-33
                           // and the C/V values follow from 34, as SensitivityIndex counts them.
                           std::vector<float> v = records::Values(records::series17::Scale125<P>());
                           v.insert(v.end(), Chronocoulometry().begin(), Chronocoulometry().end());
                           return v;
                         }()}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam23B>& CParam23BTable() { return Table(); }

int CParam23B::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam23B::ReadjustParameters() {
  // Unlike 23A, IMPT passes no run time to the interval helper, so RunTime is not adjusted through
  // it.
  static const records::single::SingleRules<P> rules{
      .cp = records::single::CpOrder<P>,
      .intervalLadder = true,
      .impt = [](P& r) { records::ImpedanceTimeInterval(r.SampleInterval, r.Frequency, r.Cycles[0], 5.0, nullptr); },
      .sstep = true,
      .more =
          [](P& r) {
            // The technique must be tested first, because BiasDcCurrent is a bias setting in ACV
            // and IMP and selects the sonication phase only in SONIC.
            if (r.TechniqueIndex == kTechSonic) SonicationTimer(r);
            // FT measurement above 100 Hz: at most 2.25 V amplitude.
            if (r.TechniqueIndex == kTechImp && r.MeasurementModeAbove100Hz && r.Amplitude > 2.25) r.Amplitude = 2.25f;
          }};
  records::single::Readjust(*this, rules);
}

void CParam23B::SnapSensitivity() {
  // Must come before Snap and end the call. For CC, index 37 presets 1e-7 C/V; Snap would then
  // find 1e-7 on the A/V list and turn the index into 18.
  if (records::ChronocoulometryPreset(TechniqueIndex, SensitivityIndex, 34, Chronocoulometry(), Sensitivity)) return;
  records::Snap(records::series17::Scale125<P>(), Sensitivity, SensitivityIndex);
}
