#include "series/param38b.h"

#include "series/param23crows.h"

namespace {

using P = CParam38B;
using X = records::Ex<P>;
using records::M;
using namespace records::sets;
using namespace records::series23c;
using Rows = std::vector<records::DialogRow<P>>;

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
Fs<P> QuietSens() { return Quiet<P>() + Sensitivity<P>() + Selector(); }

void CvChecks(P& r) { SweepChecks(r, 0.2500001); }
void LsvChecks(P& r) { SweepChecks(r, 0.25001); }

const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              {.techniques = {0},
               .dialog = "CCv3200C",
               .fields = Cv<P>() + QuietSens() + Aux<P>(&M::m_auxiliarySignalRecording) +
                         Fs<P>{X(&P::FinalE, &M::m_finalE), X(&P::AutoSens, &M::m_autoSens).Late(),
                               X(&P::EnableFinalE, &M::m_enableFinalE).Late()},
               .before = CvChecks,
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     CvChecks(r);
                   }},
              {.techniques = {1},
               .dialog = "CLsv23C",
               .fields = Lsv<P>() + QuietSens() + Aux<P>() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late(),
                               X(&P::OpenCircuitPotentialAsCenter, &M::m_ocpCenter).Late()},
               .before = LsvChecks,
               .after = LsvChecks},
              {.techniques = {4},
               .dialog = "CCa23C",
               .fields = Ca<P>() + QuietSens() + Aux<P>(),
               .before = IntervalAux<P>,
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     IntervalAux(r);
                   }},
              {.techniques = {5}, .dialog = "CCc23C", .fields = Cc<P>() + QuietSens(), .after = CopyCycles<P>},
              {.techniques = {9},
               .dialog = "CAcv23C",
               .fields = Acv<P>() + QuietSens() +
                         Fs<P>{X(&P::BiasDcCurrent, &M::m_biasDc), X(&P::AutoSens, &M::m_autoSens)}},
              {.techniques = {11},
               .dialog = "CIt23C",
               .fields = It<P>() + QuietSens() + Scales<P>() + Aux<P>(),
               .before = IntervalAux<P>,
               .after = IntervalAux<P>},
              {.techniques = {12},
               .dialog = "CBe23C",
               .fields = Be<P>() + Sensitivity<P>() + Selector() +
                         Fs<P>{X(&P::RunTime, &M::m_runTime), X(&P::AutoSens, &M::m_autoSens)}},
              {.techniques = {14}, .dialog = "CImp23C", .fields = ImpTenBands<P>() + Quiet<P>()},
              {.techniques = {15},
               .dialog = "CCp23C",
               .fields = Cp<P>() + CpHolds<P>() + Aux<P>(&M::m_auxiliarySignalRecording),
               .before =
                   [](P& r) {
                     if (r.SampleInterval < 0.00049999) r.AuxiliarySignalRecording = 0;
                   },
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     if (r.SampleInterval < 0.0004999) r.AuxiliarySignalRecording = 0;
                   }},
              {.techniques = {21}, .dialog = "CCpcr32C", .fields = Cpcr<P>()},
              {.techniques = {26},
               .dialog = "COcpt23D",
               .fields = Ocpt<P>(&M::m_highELimit, &M::m_lowELimit) + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
              {.techniques = {27},
               .dialog = "CSsf",
               .fields = Ssf<P>() + Quiet<P>() + Sensitivity<P>() + Aux<P>() + Fs<P>{X::Set(&M::m_altSensitivityList, 1)},
               .before = SsfAux<P>,
               .after = SsfAux<P>},
              {.techniques = {32}, .dialog = "CCpcs32C", .fields = Istep<P>(true)},
              Smpl<P>(),
          } +
          records::series23c::Rows<P>(Selector(), records::El(&P::Cycles, 4), records::El(&P::ManualSensitivityIndex, 0)),
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam38B>& CParam38BTable() { return Table(); }

int CParam38B::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam38B::ReadjustParameters() {
  static const records::single::SingleRules<P> rules{
      .cv = records::single::FreeWindowOf<P>,
      .ca = records::single::ZeroWindowOf<P>,
      .cp = records::single::CpOrderAndAuxHolds<P>,
      .intervalLadder = true,
      .ocptItTiming = true,
      .imp = records::single::ImpOrder<P>,
      .impt = [](P& r) { records::ImpedanceTimeInterval(r.SampleInterval, r.Frequency, r.Cycles[4], 2.0, nullptr); },
      .sstep = true};
  records::single::Readjust(*this, rules);
}

void CParam38B::SnapSensitivity() { records::Snap(Scale(), Sensitivity, SensitivityIndex); }
