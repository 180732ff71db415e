/*
 * Describes how the CParam17B record is edited, with table rows for its own dialogs joined to rows
 * shared with series 23C. Rules around a dialog clear the auxiliary recording and QCM when the
 * scan is too fast or the sampling too short, and some then choose between the two if both are
 * still on. Which one wins depends on the technique. The table, the snapping and the dialog's
 * sensitivity list rest on one decade scale, so an index means the same value in each.
 */
#include "series/param17b.h"
#include "base/techname.h"

#include "series/param23crows.h"

namespace {

using P = CParam17B;
using X = records::Ex<P>;
using namespace records::sets;
using namespace records::series23c;
using Rows = std::vector<records::DialogRow<P>>;

const records::Scale& Scale() {
  // Twelve decades, from 0.1 at index 0 to 1e-12 at index 11.
  static const records::Scale s = records::UpwardDecade(1, 12);
  return s;
}

Fs<P> Qcm() { return {X(&P::QcmOn, &M::m_qcmOn).Late()}; }
Fs<P> SeriesAux() { return Aux<P>(&M::m_auxiliarySignalRecording); }

// CV and LSV compare the auxiliary and the QCM limits with 0.2500001 or 0.25001 V/s, each at its moment.
void SweepFlags(P& r, double auxRate, double qcmRate) {
  // The two limits are separate arguments because the callers pass slightly different values for
  // them; both lie a little above 0.25 V/s, so that exactly 0.25 is accepted.
  SweepChecks(r, auxRate);
  if (r.ScanRate > qcmRate) r.QcmOn = 0;
}
// CA and i-t: both recording options only at 5 ms or more.
void SlowSampling(P& r) {
  // At 0.005 both options stay, at 0.004 both are cleared; the limit sits just under 5 ms to
  // absorb rounding.
  if (r.SampleInterval < 0.004999) r.AuxiliarySignalRecording = r.QcmOn = 0;
}
// Touches QCM only, for dialogs where the auxiliary signal has another limit or no box.
void QcmAt5ms(P& r) {
  if (r.SampleInterval < 0.004999) r.QcmOn = 0;
}

const records::RecordTable<P>& Table() {
  // Built on the first call and shared by all records of this type, so nothing in it may depend on
  // the values of one record.
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              {.techniques = {kTechCv},
               .dialog = "CCv17B",
               .fields = Cv<P>() + QuietSens<P>() + SeriesAux() + Qcm() +
                         Fs<P>{X(&P::FinalE, &M::m_finalE), X(&P::AutoSens, &M::m_autoSens).Late(),
                               X(&P::EnableFinalE, &M::m_enableFinalE).Late()},
               .before = [](P& r) { SweepFlags(r, 0.2500001, 0.25001); },
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     SweepFlags(r, 0.2500001, 0.2500001);
                     // QCM wins in CV: at 0.1 V/s with both boxes ticked, the auxiliary recording
                     // is dropped. It follows the rate check, so only a QCM flag that passed the
                     // limit counts.
                     if (r.QcmOn) r.AuxiliarySignalRecording = 0;
                   }},
              {.techniques = {kTechLsv},
               .dialog = "CLsv17B",
               .fields = Lsv<P>() + QuietSens<P>() + SeriesAux() + Qcm() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late(),
                               X(&P::OpenCircuitPotentialAsCenter, &M::m_openCircuitPotentialAsCenter).Late()},
               .before = [](P& r) { SweepFlags(r, 0.25001, 0.25001); },
               .after = [](P& r) { SweepFlags(r, 0.25001, 0.2500001); }},
              {.techniques = {kTechCa},
               .dialog = "CCa17B",
               .fields = Ca<P>() + QuietSens<P>() + SeriesAux() + Qcm(),
               .before = SlowSampling,
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     SlowSampling(r);
                     // As in CV, QCM wins if both options passed the interval check.
                     if (r.QcmOn) r.AuxiliarySignalRecording = 0;
                   }},
              {.techniques = {kTechCc},
               .dialog = "CCc23C",
               .fields = Cc<P>() + QuietSens<P>() + Fs<P>{X::Set(&M::m_sensitivityListKind, 3)},
               .after = CopyCycles<P>},
              {.techniques = {kTechAcv},
               .dialog = "CAcv17B",
               .fields = Acv<P>() + QuietSens<P>() + Qcm() +
                         Fs<P>{X(&P::BiasDcCurrent, &M::m_biasDcCurrent), X(&P::AutoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechIt},
               .dialog = "CIt17B",
               .fields = It<P>() + QuietSens<P>() + Scales<P>() + SeriesAux() + Qcm(),
               .before = SlowSampling,
               .after = SlowSampling},
              {.techniques = {kTechBe},
               .dialog = "CBe23C",
               .fields =
                   Be<P>() + Sensitivity<P>() + Fs<P>{X(&P::RunTime, &M::m_runTime), X(&P::AutoSens, &M::m_autoSens)}},
              {.techniques = {kTechImp}, .dialog = "CImp23C", .fields = ImpTenBands<P>() + Quiet<P>()},
              {.techniques = {kTechCp},
               .dialog = "CCp17B",
               .fields = Cp<P>() + CpHolds<P>() + SeriesAux() + Qcm(),
               .before =
                   [](P& r) {
                     // The auxiliary signal has the lower limit here, about 0.5 ms against 1 ms
                     // for QCM: at 0.7 ms only QCM is cleared.
                     if (r.SampleInterval < 0.00049999) r.AuxiliarySignalRecording = 0;
                     if (r.SampleInterval < 0.0009999) r.QcmOn = 0;
                   },
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     if (r.SampleInterval < 0.0004999) r.AuxiliarySignalRecording = 0;
                     // Once the dialog's values are in, QCM needs 5 ms: at 2 ms it is cleared
                     // while the auxiliary signal stays.
                     QcmAt5ms(r);
                     // The priority is the reverse of CV and CA: in CP the auxiliary signal wins
                     // and QCM is dropped. Keep this in mind before merging these rules into one
                     // function.
                     if (r.AuxiliarySignalRecording) r.QcmOn = 0;
                   }},
              {.techniques = {kTechCpcr}, .dialog = "CCpcr32C", .fields = Cpcr<P>()},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt17b",
               .fields = Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)} + Qcm(),
               .before = QcmAt5ms,
               .after = QcmAt5ms},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens<P>() + Aux<P>(),
               .before = SsfAux<P>,
               .after = SsfAux<P>},
              {.techniques = {kTechQcm},
               .dialog = "CQcm",
               .fields = {X(&P::RunTime, &M::m_runTime), X(&P::SampleInterval, &M::m_sampleInterval)},
               .after = [](P& r) { r.QcmOn = 1; }},
              {.techniques = {kTechIstep}, .dialog = "CCpcs32C", .fields = Istep<P>(true)},
              Smpl<P>(),
          } +
          records::series23c::Rows<P>({}, records::El(&P::Cycles, 4), records::El(&P::ManualSensitivityIndex, 0)),
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam17B>& CParam17BTable() { return Table(); }

int CParam17B::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam17B::ReadjustParameters() {
  // Series 17B adds nothing of its own to the rules of the current dialog family, so a change to
  // those rules also changes this record.
  static const records::single::SingleRules<P> rules = records::single::CurrentDialogRules<P>();
  records::single::Readjust(*this, rules);
}

// Takes the same Scale as the table's sensitivities entry, which keeps the index in step with the
// dialog's list.
void CParam17B::SnapSensitivity() { records::Snap(Scale(), Sensitivity, SensitivityIndex); }
