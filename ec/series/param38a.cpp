/*
 * Binds the series' parameter record to its dialogs and keeps the values within the series'
 * limits. One static table gives, per technique, the dialog name, the pairs of record member and
 * dialog member, and optional hooks that correct the record. EditParameters() hands that table and
 * TechniqueIndex to records::Edit, while ReadjustParameters() sends the record through the shared
 * single-channel rules without touching the table. The sensitivity scale feeds both the table and
 * SnapSensitivity(), so an index stands for the same value in both.
 */
#include "series/param38a.h"
#include "base/techname.h"

#include "series/paramcommon.h"

namespace {

using P = CParam38A;
using X = records::Ex<P>;
using Rows = std::vector<records::DialogRow<P>>;
using namespace records::sets;
using records::single::CopyCycles;

// Position in this list is what SensitivityIndex stores, so inserting or reordering rungs changes
// the meaning of stored indices. Index 3 is 0.01 A/V and three steps make a decade, so 6 is 1e-3,
// 15 (the record's default) is 1e-6 and 33 is 1e-12.
const records::Scale& Scale() {
  static const records::Scale s = [] {
    // The ladder supplies all 34 slots and the top four are then overwritten: 0.2, 0.1 and 0.04 do
    // not fit the 1-2-5 pattern. The second number of each replaced rung lies between its own
    // value and the next one's, for example 0.05001 between 0.1 and 0.04.
    records::Scale v = records::Ladder125(1, 34);
    v[0] = records::MakeRung("0.2", "0.1001");
    v[1] = records::MakeRung("0.1", "0.05001");
    v[2] = records::MakeRung("0.04", "0.03001");
    v[3] = records::MakeRung("0.01", "0.005001");
    return v;
  }();
  return s;
}

// The dialogs shared with other series show this series' list when told so.
Fs<P> Selector() { return {X::Set(&M::m_altSensitivityList, 1)}; }
Fs<P> Aux() { return {X(&P::AuxiliarySignalRecording, &M::m_auxiliarySignalRecording).Late()}; }

// Automatic sensitivity is kept up to 0.01 V/s. The limit is written slightly higher so that a
// rate of exactly 0.01 is not rejected by rounding.
void SlowAutoSens(P& r) {
  if (r.ScanRate > 0.010001) r.AutoSens = 0;
}
// Auxiliary recording only up to 0.25 V/s (CV, LSV) ...
void SweepAux(P& r) {
  // The two limits differ by a factor of 25: at 0.1 V/s AutoSens is cleared but auxiliary
  // recording stays, at 0.5 V/s both are cleared.
  SlowAutoSens(r);
  if (r.ScanRate > 0.25001) r.AuxiliarySignalRecording = 0;
}
// ... and with an interval of 5 ms or more (CA, CP, i-t).
void IntervalAux(P& r) {
  // The float nearest 0.005 is a little below the double 0.005, so the test uses 0.004999; 5 ms
  // keeps the flag and 2 ms clears it.
  if (r.SampleInterval < 0.004999) r.AuxiliarySignalRecording = 0;
}

// Rows with a sensitivity field add Selector() unless their dialog is one of the series' own 38A
// dialogs. In the IMP row, Range pairs Cycles[1..4] with m_bandCycles[0..3], because Cycles[0]
// belongs to IMPT and IMPE, and PointsPerDecadeIndex[0..3] with m_bandPoints[6..9]; the offsets
// must move together with the array sizes in the record.
const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              {.techniques = {kTechCv},
               .dialog = "CCv38A",
               .fields = Cv<P>() + QuietSens<P>() + Aux() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late(), X(&P::ScanCompleteCycles, &M::m_completeCycles)},
               .before = SlowAutoSens,
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     // The dialog can change the scan rate, so the limits are checked again on the
                     // accepted values, not just in the before hook.
                     SweepAux(r);
                   }},
              {.techniques = {kTechLsv},
               .dialog = "CLsv38A",
               .fields = Lsv<P>() + QuietSens<P>() + Aux() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late(),
                               X(&P::OpenCircuitPotentialAsCenter, &M::m_openCircuitPotentialAsCenter)},
               .before = SlowAutoSens,
               .after = SweepAux},
              {.techniques = {kTechScv},
               .dialog = "CScv23A",
               .fields = Scv<P>() + Fs<P>{X(&P::SweepSegments, &M::m_segments)} + QuietSens<P>() + Selector(),
               .after = CopyCycles<P>},
              {.techniques = {kTechTafel},
               .dialog = "CTafel23A",
               .fields = Tafel<P>() + QuietSens<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSens)} + Selector(),
               .after = CopyCycles<P>},
              {.techniques = {kTechCa},
               .dialog = "CCa38A",
               .fields = Ca<P>() + QuietSens<P>() + Aux(),
               .before = IntervalAux,
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     // Checked a second time because the sample interval may have been shortened
                     // in the dialog.
                     IntervalAux(r);
                   }},
              {.techniques = {kTechCc},
               .dialog = "CCc23A",
               .fields = Cc<P>() + QuietSens<P>() + Selector(),
               .after = CopyCycles<P>},
              {.techniques = {kTechDpv}, .dialog = "CDpv23", .fields = Dpv<P>() + QuietSens<P>() + Selector()},
              {.techniques = {kTechNpv}, .dialog = "CNpv23", .fields = Npv<P>() + QuietSens<P>() + Selector()},
              {.techniques = {kTechSwv}, .dialog = "CSwv23", .fields = Swv<P>() + QuietSens<P>() + Selector()},
              {.techniques = {kTechAcv},
               .dialog = "CAcv23B",
               .fields = Acv<P>() + QuietSens<P>() + Selector() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale), X(&P::BiasDcCurrent, &M::m_biasDcCurrent)}},
              {.techniques = {kTechShacv},
               .dialog = "CShacv23B",
               .fields = Acv<P>() + QuietSens<P>() + Selector() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale), X(&P::BiasDcCurrent, &M::m_biasDcCurrent)}},
              {.techniques = {kTechIt},
               .dialog = "CIt38A",
               .fields = It<P>() + QuietSens<P>() + Scales<P>() +
                         Fs<P>{X(&P::AuxiliarySignalRecording, &M::m_auxiliarySignalRecording)},
               .after = IntervalAux},
              {.techniques = {kTechBe},
               .dialog = "CBe38A",
               .fields = Be<P>() + Sensitivity<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSens)}},
              {.techniques = {kTechHmv}, .dialog = "CHmv23", .fields = Hmv<P>() + QuietSens<P>() + Selector()},
              {.techniques = {kTechImp},
               .dialog = "CImp23A",
               .fields = ImpBase<P>(1, 9) + Quiet<P>() + records::Range<P>(&P::Cycles, 1, &M::m_bandCycles, 0, 4) +
                         records::Range<P>(&P::PointsPerDecadeIndex, 0, &M::m_bandPoints, 6, 4) +
                         Fs<P>{X(&P::MeasurementModeAbove100Hz, &M::m_ftMode)}},
              {.techniques = {kTechCp},
               .dialog = "CCp23C",
               .fields = Cp<P>() + CpHolds<P>() + Aux(),
               .before = IntervalAux,
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     IntervalAux(r);
                   }},
              {.techniques = {kTechPsa}, .dialog = "CPsa23", .fields = Psa<P>() + Quiet<P>()},
              {.techniques = {kTechImpt}, .dialog = "CImpt23", .fields = Impt<P>(0, 0) + Quiet<P>()},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt23a",
               .fields = Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens<P>() + Selector(),
               .unexchanged = {&M::m_auxRecord}},
              {.techniques = {kTechImpe}, .dialog = "CImpE23", .fields = Impe<P>(0, 0) + Quiet<P>()},
              {.techniques = {kTechStep}, .dialog = "CStep23B", .fields = Step<P>(true) + QuietSens<P>() + Selector()},
              {.techniques = {kTechIstep}, .dialog = "CCpcs", .fields = Istep<P>(true)},
          } +
          PulseAmperometry23<P>(Selector()),
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(Scale())}}};
  return t;
}

}  // namespace

// Table() has internal linkage; this accessor gives other units the same single instance by
// reference.
const records::RecordTable<CParam38A>& CParam38ATable() { return Table(); }

int CParam38A::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam38A::ReadjustParameters() {
  // The rules are static and shared by all records, so the lambda captures nothing and works on
  // the record passed in. It uses Cycles[0], the entry for frequencies below 10 Hz, and passes
  // RunTime by address so that the helper can write it along with the interval.
  static const records::single::SingleRules<P> rules{
      .impt = [](P& r) { records::ImpedanceTimeInterval(r.SampleInterval, r.Frequency, r.Cycles[0], 5.0, &r.RunTime); },
      .ac = records::single::Ac::Shacv};
  records::single::Readjust(*this, rules);
}

// Takes both members so that value and index are set together from one rung; setting one by hand
// would let them drift apart.
void CParam38A::SnapSensitivity() { records::Snap(Scale(), Sensitivity, SensitivityIndex); }
