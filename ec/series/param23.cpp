/*
 * Describes how the CParam23 record is edited, with one table row per dialog that pairs record
 * fields with dialog members. The rows are put together from field sets such as the technique's
 * own, the quiet time and the sensitivity, and the pulsed amperometry rows are appended from a
 * shared helper. Few rules are needed around the dialogs: CV and LSV drop automatic sensitivity
 * for fast scans, and several techniques copy cycles afterwards. EditParameters,
 * ReadjustParameters and SnapSensitivity pass the record to common code together with this series'
 * table, rules or scale.
 */
#include "series/param23.h"
#include "base/techname.h"

#include "series/paramcommon.h"

namespace {

using P = CParam23;
using X = records::Ex<P>;
using Rows = std::vector<records::DialogRow<P>>;
using namespace records::sets;
using records::single::CopyCycles;

const records::Scale& Scale() {
  // Three steps in each of the eleven decades from 0.1 to 1e-12, plus the last value, make 34
  // entries.
  static const records::Scale s = records::Ladder125(1, 34);
  return s;
}

// CV and LSV: Auto Sens only for slow scans.
void SlowAutoSens(P& r) {
  // The limit is a little above 0.01 V/s, so a rounded 0.01 keeps AutoSens while 0.02 clears it.
  // The flag is only ever cleared here, so going back to a slow scan does not turn it on again.
  if (r.ScanRate > 0.010001) r.AutoSens = 0;
}

const records::RecordTable<P>& Table() {
  // Built on the first call and then shared by all records of this type. The fields are member
  // pointers, not addresses in a particular record, which is why one table can serve them all.
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              {.techniques = {kTechCv},
               .dialog = "CCv23",
               .fields = Cv<P>() + Quiet<P>() + Sensitivity<P>() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late(), X(&P::ScanCompleteCycles, &M::m_completeCycles)},
               .before = SlowAutoSens,
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     // Repeats the check made before the dialog, because the user may have raised
                     // the scan rate or ticked the box in it.
                     SlowAutoSens(r);
                   }},
              {.techniques = {kTechLsv},
               .dialog = "CLsv23",
               .fields = Lsv<P>() + Quiet<P>() + Sensitivity<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late()},
               .before = SlowAutoSens,
               .after = SlowAutoSens},
              {.techniques = {kTechScv}, .dialog = "CScv23", .fields = Scv<P>() + Quiet<P>() + Sensitivity<P>()},
              {.techniques = {kTechTafel},
               .dialog = "CTafel23",
               .fields = Tafel<P>() + Quiet<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechCa},
               .dialog = "CCa23",
               .fields = Ca<P>() + Quiet<P>() + Sensitivity<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechCc},
               .dialog = "CCc23",
               .fields = Cc<P>() + Quiet<P>() + Sensitivity<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechDpv}, .dialog = "CDpv23", .fields = Dpv<P>() + Quiet<P>() + Sensitivity<P>()},
              {.techniques = {kTechNpv}, .dialog = "CNpv23", .fields = Npv<P>() + Quiet<P>() + Sensitivity<P>()},
              {.techniques = {kTechSwv}, .dialog = "CSwv23", .fields = Swv<P>() + Quiet<P>() + Sensitivity<P>()},
              {.techniques = {kTechAcv},
               .dialog = "CAcv23",
               .fields = Acv<P>() + Quiet<P>() + Sensitivity<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechShacv}, .dialog = "CShacv23", .fields = Acv<P>() + Quiet<P>() + Sensitivity<P>()},
              {.techniques = {kTechIt}, .dialog = "CIt23", .fields = It<P>() + Quiet<P>() + Sensitivity<P>()},
              {.techniques = {kTechBe}, .dialog = "CBe23", .fields = Be<P>()},
              {.techniques = {kTechHmv}, .dialog = "CHmv23", .fields = Hmv<P>() + Quiet<P>() + Sensitivity<P>()},
              {.techniques = {kTechImp},
               .dialog = "CImp23",
               .fields = ImpBase<P>(1, 9) + Quiet<P>() + records::Range<P>(&P::Cycles, 1, &M::m_bandCycles, 0, 4) +
                         Fs<P>{X(&P::ZeroCorrection, &M::m_zeroCorrection)}},
              {.techniques = {kTechCp}, .dialog = "CCp23", .fields = Cp<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechPsa}, .dialog = "CPsa23", .fields = Psa<P>() + Quiet<P>()},
              {.techniques = {kTechImpt}, .dialog = "CImpt23", .fields = Impt<P>(0, 0) + Quiet<P>()},
              {.techniques = {kTechOcpt}, .dialog = "COcpt23", .fields = Ocpt<P>()},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + Quiet<P>() + Sensitivity<P>(),
               .unexchanged = {&M::m_auxRecord}},
              {.techniques = {kTechImpe}, .dialog = "CImpE23", .fields = Impe<P>(0, 0) + Quiet<P>()},
              {.techniques = {kTechStep}, .dialog = "CMps", .fields = Step<P>(false) + Quiet<P>() + Sensitivity<P>()},
              {.techniques = {kTechIstep},
               .dialog = "CCpcs",
               .fields = Istep<P>(false),
               .unexchanged = UpperSteps(&M::m_stepI)},
          } +
          PulseAmperometry23<P>(),
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(Scale())}}};
  return t;
}

}  // namespace

// Gives other code the same table that EditParameters uses, so both work with one description of
// the record.
const records::RecordTable<CParam23>& CParam23Table() { return Table(); }

// The row is chosen by TechniqueIndex, so that field has to be set before the dialog is opened.
int CParam23::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam23::ReadjustParameters() {
  // The rules capture nothing and receive the record as an argument, so one static copy serves
  // each call. The impedance-time rule reads Cycles[0] and passes 5.0 seconds as the shortest
  // interval; it also gets the address of RunTime, so the run time can be adjusted along with the
  // interval.
  static const records::single::SingleRules<P> rules{
      .impt = [](P& r) { records::ImpedanceTimeInterval(r.SampleInterval, r.Frequency, r.Cycles[0], 5.0, &r.RunTime); },
      .ac = records::single::Ac::Both,
      .acClampBelowOne = true};
  records::single::Readjust(*this, rules);
}

// Both the value and its index are handed over, as they describe the same setting and have to
// agree. The scale is the one behind the table's sensitivities entry; using another here would
// make the index point to a different value in the dialog.
void CParam23::SnapSensitivity() { records::Snap(Scale(), Sensitivity, SensitivityIndex); }
