/*
 * Supplies the dialog table, the sensitivity scale and the readjustment rules of a single-channel
 * series. EditParameters passes the table to records::Edit, where hooks on some rows settle
 * options that depend on each other, above all the CV and LSV scan rate against automatic
 * sensitivity. ReadjustParameters holds no limits of its own in its body: it fills in a rule set
 * and leaves the work to records::single::Readjust. The table and SnapSensitivity read the same
 * scale, so an index means the same rung in both.
 */
#include "series/param38.h"
#include "base/techname.h"

#include <cmath>

#include "series/paramcommon.h"

namespace {

using P = CParam38;
using X = records::Ex<P>;
using namespace records::sets;
using records::single::CopyCycles;

const records::Scale& Scale() {
  static const records::Scale s = [] {
    records::Scale v = records::HalfDecade(1, 11);
    // The first rung is replaced in place rather than inserted, so the later rungs keep their
    // positions and a stored SensitivityIndex still points to the same one.
    v[0] = records::MakeRung("0.2", "0.05001");
    return v;
  }();
  return s;
}

// Step (a) of the CV rate check: Auto Sens only up to about ten points per second.
void RateAutoSens(P& r) {
  // Scan rate over interval gives points per second: 0.01 V/s at 0.001 V is 10 and keeps AutoSens,
  // 0.02 V/s is 20 and clears it. The extra 0.001 absorbs float rounding at the limit. The check
  // only clears the option and does not turn it back on when the rate drops.
  if (static_cast<double>(r.ScanRate) / r.SampleInterval > 10.001) r.AutoSens = 0;
}
// The whole CV rate check: (a); auxiliary recording only up to 0.025 V/s, and with it an
// interval of at least 1 mV.
void CvRateCheck(P& r) {
  // Runs before the interval can be raised below, so AutoSens is judged on the interval as
  // entered: 0.01 V/s at 0.0005 V counts as 20 points per second and clears it, even if recording
  // then lifts the interval to 0.001 V.
  RateAutoSens(r);
  // The margin is needed because 0.025 stored as a float is about 0.0250000004, which a plain
  // comparison with 0.025 would reject. Clearing the flag here also keeps the next line from
  // raising the interval of a fast scan.
  if (r.ScanRate > 0.025001) r.AuxiliarySignalRecording = 0;
  if (r.AuxiliarySignalRecording && r.SampleInterval < 0.001) r.SampleInterval = 0.001f;
}

const records::RecordTable<P>& Table() {
  // Some rows reuse a record field under another dialog name: ACV keeps its automatic scale choice
  // in AutoSens, and DNPV keeps open circuit at the initial potential in
  // OpenCircuitDuringCleaning. PSA takes the absolute value of CathodicCurrent in its before hook,
  // so a negative current left in the record loses its sign.
  static const records::RecordTable<P> t{
      .rows =
          {
              {.techniques = {kTechCv},
               .dialog = "CCv38",
               .fields = Cv<P>() + QuietSens<P>() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late(),
                               X(&P::ScanCompleteCycles, &M::m_completeCycles).Late()},
               .before = CvRateCheck,
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     // Repeats the check of the before hook, since the dialog may have brought in
                     // a faster rate or a shorter interval.
                     CvRateCheck(r);
                   }},
              {.techniques = {kTechLsv},
               .dialog = "CLsv38",
               .fields = Lsv<P>() + QuietSens<P>() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late(),
                               X(&P::OpenCircuitPotentialAsCenter, &M::m_openCircuitPotentialAsCenter)},
               .before = RateAutoSens,
               .after = RateAutoSens},
              {.techniques = {kTechScv},
               .dialog = "CScv38",
               .fields = Scv<P>() + Fs<P>{X(&P::SweepSegments, &M::m_segments)} + QuietSens<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechTafel},
               .dialog = "CTafel38",
               .fields = Tafel<P>() + QuietSens<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSens)},
               .after = CopyCycles<P>},
              {.techniques = {kTechCa}, .dialog = "CCa38", .fields = Ca<P>() + QuietSens<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechCc}, .dialog = "CCc38", .fields = Cc<P>() + QuietSens<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechDpv}, .dialog = "CDpv38", .fields = Dpv<P>() + QuietSens<P>()},
              {.techniques = {kTechNpv}, .dialog = "CNpv38", .fields = Npv<P>() + QuietSens<P>()},
              {.techniques = {kTechSwv}, .dialog = "CSwv38", .fields = Swv<P>() + QuietSens<P>()},
              {.techniques = {kTechAcv},
               .dialog = "CAcv23",
               .fields = Acv<P>() + QuietSens<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechShacv}, .dialog = "CShacv23", .fields = Acv<P>() + QuietSens<P>()},
              {.techniques = {kTechIt}, .dialog = "CIt38", .fields = It<P>() + QuietSens<P>() + Scales<P>()},
              {.techniques = {kTechBe}, .dialog = "CBe38", .fields = Be<P>()},
              {.techniques = {kTechCp}, .dialog = "CCp38", .fields = Cp<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechPsa},
               .dialog = "CPsa38",
               .fields = Psa<P>() + Quiet<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)},
               .before = [](P& r) { r.CathodicCurrent = std::fabs(r.CathodicCurrent); }},
              {.techniques = {kTechDpa},
               .dialog = "CDpa38",
               .fields = Dpa<P>() + Cycled<P>(&M::m_numberOfCycles, &M::m_openCircuitDuringCleaning) + QuietSens<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechTpa},
               .dialog = "CTpa38",
               .fields = Tpa<P>() + Cycled<P>(&M::m_numberOfCycles, &M::m_openCircuit) + QuietSens<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechDdpa},
               .dialog = "CDdpa38",
               .fields = Ddpa<P>() + Cycled<P>(&M::m_numberOfCycles, &M::m_openCircuitDuringCleaning1) +
                         QuietSens<P>() +
                         Fs<P>{X(&P::SecondOpenCircuitDuringCleaning, &M::m_openCircuitDuringCleaning2)},
               .after = CopyCycles<P>},
              {.techniques = {kTechCpcr}, .dialog = "CCpcr38", .fields = Cpcr<P>()},
              {.techniques = {kTechDnpv},
               .dialog = "CDnpv38",
               .fields =
                   Dnpv<P>() + QuietSens<P>() + Fs<P>{X(&P::OpenCircuitDuringCleaning, &M::m_openCircuitAtInitialE)}},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt38",
               .fields = Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens<P>(),
               .unexchanged = {&M::m_auxRecord}},
              {.techniques = {kTechStep}, .dialog = "CMps38", .fields = Step<P>(false) + QuietSens<P>()},
              {.techniques = {kTechIstep},
               .dialog = "CCpcs",
               .fields = Istep<P>(false),
               .unexchanged = UpperSteps(&M::m_stepI)},
          },
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam38>& CParam38Table() { return Table(); }

int CParam38::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam38::ReadjustParameters() {
  // Built once and shared by all records of this type, so nothing in it may depend on one record;
  // the impt rule gets the record as its argument instead. That rule works on SampleInterval,
  // Frequency and the first element of Cycles, and passes the address of RunTime so that the run
  // time can be updated with them.
  static const records::single::SingleRules<P> rules{
      .intervalLadder = true,
      .impt = [](P& r) { records::ImpedanceTimeInterval(r.SampleInterval, r.Frequency, r.Cycles[0], 5.0, &r.RunTime); },
      .sstep = true,
      .ac = records::single::Ac::Both};
  records::single::Readjust(*this, rules);
}

// Passes value and index together so that they stay on the same rung; changing one alone would
// leave the record inconsistent.
void CParam38::SnapSensitivity() { records::Snap(Scale(), Sensitivity, SensitivityIndex); }
