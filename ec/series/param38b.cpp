/*
 * Connects the record of this series to its dialogs, mostly by assembling row sets shared with
 * series 23C and adding the few rows that differ. Editing goes through the static table,
 * readjusting through the common current-dialog rules, and snapping through the same scale that
 * the table offers for SensitivityIndex.
 */
#include "series/param38b.h"
#include "base/techname.h"

#include "series/param23crows.h"

namespace {

using P = CParam38B;
using X = records::Ex<P>;
using namespace records::sets;
using namespace records::series23c;
using Rows = std::vector<records::DialogRow<P>>;

// From index 1 on, index n stands for 10^-(n+1) A/V, so 5 is 1e-6 and 11 is 1e-12. Slot 0 is
// overwritten because 0.2 is not a decade; its second number, 0.01001, sits just above the next
// rung.
const records::Scale& Scale() {
  static const records::Scale s = [] {
    records::Scale v = records::UpwardDecade(1, 12);
    v[0] = records::MakeRung("0.2", "0.01001");
    return v;
  }();
  return s;
}

// The shared dialogs show this series' list when told so.
Fs<P> Selector() { return {X::Set(&M::m_sensitivityListKind, 2)}; }

// Three row sources are joined: the list here, the sweep rows and the common 23C rows. The SSF row
// does not use Selector(), since its dialog is told through m_altSensitivityList instead of
// m_sensitivityListKind.
const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              Be23C<P>(Selector()),
              {.techniques = {kTechImp}, .dialog = "CImp23C", .fields = ImpTenBands<P>() + Quiet<P>()},
              CpRow<P>("CCp23C", true),
              {.techniques = {kTechCpcr}, .dialog = "CCpcr32C", .fields = Cpcr<P>()},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt23D",
               .fields =
                   Ocpt<P>(&M::m_highELimit, &M::m_lowELimit) + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields =
                   Ssf<P>() + Quiet<P>() + Sensitivity<P>() + Aux<P>() + Fs<P>{X::Set(&M::m_altSensitivityList, 1)},
               .before = SsfAux<P>,
               .after = SsfAux<P>},
              {.techniques = {kTechIstep}, .dialog = "CCpcs32C", .fields = Istep<P>(true)},
              Smpl<P>(),
          } +
          SweepRows<P>("CCv3200C", Selector()) +
          records::series23c::Rows<P>(Selector(), records::El(&P::Cycles, 4),
                                      records::El(&P::ManualSensitivityIndex, 0)),
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam38B>& CParam38BTable() { return Table(); }

int CParam38B::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam38B::ReadjustParameters() {
  // Built once on the first call and then shared by all records of this type.
  static const records::single::SingleRules<P> rules = records::single::CurrentDialogRules<P>();
  records::single::Readjust(*this, rules);
}

void CParam38B::SnapSensitivity() { records::Snap(Scale(), Sensitivity, SensitivityIndex); }
