/*
 * Ties the 23A parameter record to its dialogs through a table of rows chosen by technique. A row
 * pairs record fields with dialog members and may name one function to run on the record before
 * the dialog and another to run after it. Readjusting works from a separate rule set, while
 * snapping uses the same sensitivity scale as the table, so that list positions and indices agree.
 */
#include "series/param23a.h"
#include "base/techname.h"
#include "series/param23arows.h"

namespace {

using P = CParam23A;
using X = records::Ex<P>;
using namespace records::sets;
using namespace records::series23ab;
using records::series17::CopyCycles;
using Rows = std::vector<records::DialogRow<P>>;

// The rows of the 23 family; PSA's stripping current is made positive before its dialog opens.
Rows Family() {
  // A local list, so the hook set below reaches this series' table only.
  Rows rows = records::series17::SharedRows<P>();
  for (auto& row : rows)
    if (row.Serves(kTechPsa)) row.before = records::series23c::PositiveStrippingCurrent<P>;
  return rows;
}

// The limit sits just under 10 ms because the interval is a float: 0.01 is stored as about
// 0.0099999998, which passes 0.009999 and keeps auxiliary recording, while 9 ms clears it.
void AuxAt10ms(P& r) { AuxAtLeast(r, 0.009999); }
void AuxAt5ms(P& r) { AuxAtLeast(r, 0.004999); }

const records::RecordTable<P>& Table() {
  // Built once, on the first call. The number given to Sweeps is CV's rate limit for the
  // high-resolution ADC: 0.2 V/s keeps it, 0.25 V/s loses it after OK.
  static const records::RecordTable<P> t{
      .rows = Sweeps<P, 0.200001>("CCv23A", "CLsv23A") +
              Rows{
                  {.techniques = {kTechTafel},
                   .dialog = "CTafel23A",
                   .fields = Tafel<P>() + QuietSens<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSens)},
                   .after = CopyCycles<P>},
                  {.techniques = {kTechCa},
                   .dialog = "CCa23A",
                   .fields = Ca<P>() + QuietSens<P>() + Boxes<P>(true, false),
                   .before = AuxAt10ms,
                   .after =
                       [](P& r) {
                         CopyCycles(r);
                         // Repeats the check made before the dialog, since the interval may have
                         // been shortened there.
                         AuxAt10ms(r);
                       }},
                  {.techniques = {kTechAcv},
                   .dialog = "CAcv23",
                   .fields = Acv<P>() + QuietSens<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale)}},
                  {.techniques = {kTechShacv}, .dialog = "CShacv23", .fields = Acv<P>() + QuietSens<P>()},
                  {.techniques = {kTechIt},
                   .dialog = "CIt23A",
                   .fields = It<P>() + QuietSens<P>() + Scales<P>() + Boxes<P>(true, false),
                   .before = AuxAt10ms,
                   .after = AuxAt10ms},
                  {.techniques = {kTechBe}, .dialog = "CBe23", .fields = Be<P>()},
                  {.techniques = {kTechCp},
                   .dialog = "CCp23a",
                   .fields = Cp<P>() + Boxes<P>(true, false),
                   .before = AuxAt5ms,
                   .after =
                       [](P& r) {
                         CopyCycles(r);
                         AuxAt5ms(r);
                       }},
                  {.techniques = {kTechOcpt},
                   .dialog = "COcpt23a",
                   .fields = Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
                  {.techniques = {kTechStep}, .dialog = "CMps", .fields = Step<P>(false) + QuietSens<P>()},
                  {.techniques = {kTechSstep}, .dialog = "CSstep", .fields = Sstep<P>() + QuietSens<P>()},
                  {.techniques = {kTechIstep},
                   .dialog = "CCpcs",
                   .fields = Istep<P>(false),
                   .unexchanged = UpperSteps(&M::m_stepI)},
                  {.techniques = {kTechIpad},
                   .dialog = "CIpad",
                   .fields = Ipad<P>(&M::m_numberOfCycles, &M::m_startHoldTime, &M::m_holdTime) + QuietSens<P>()},
              } +
              Family(),
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(records::series17::Scale125<P>())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam23A>& CParam23ATable() { return Table(); }

int CParam23A::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam23A::ReadjustParameters() {
  // The rules hold no record; the lambda gets it as an argument, so one static object serves all
  // instances.
  static const records::single::SingleRules<P> rules{
      .intervalLadder = true,
      .impt = [](P& r) { records::ImpedanceTimeInterval(r.SampleInterval, r.Frequency, r.Cycles[0], 5.0, &r.RunTime); },
      .sstep = true,
      .ac = records::single::Ac::Shacv};
  records::single::Readjust(*this, rules);
}

// Three positions make a decade: 1e-6 A/V lies five decades below 0.1, so its index is 15.
void CParam23A::SnapSensitivity() { records::Snap(records::series17::Scale125<P>(), Sensitivity, SensitivityIndex); }
