/*
 * Describes how the CParam17A record is edited, with one table row per dialog and rules that
 * settle which recording options may be on together. Three options compete: QCM, the auxiliary
 * signal and the high-resolution ADC. The rules first clear what the scan rate or sample interval
 * forbids and then resolve conflicts among what is left, and that order decides which option
 * survives. Rows for techniques without such options come largely from the helpers shared with
 * series 17.
 */
#include "base/techname.h"
#include "series/param17.h"
#include "series/param17rows.h"

namespace {

using P = CParam17A;
using X = records::Ex<P>;
using namespace records::sets;
using records::series17::CopyCycles;
using Rows = std::vector<records::DialogRow<P>>;

// The option boxes, copied in after the rules that may clear them.
Fs<P> Flags(bool qcm, bool aux, bool adc) {
  // The arguments say which boxes the dialog has; an option left out here is not copied by these
  // fields, though a rule may still clear it in the record.
  Fs<P> v;
  if (qcm) v.push_back(X(&P::QcmOn, &M::m_qcmOn).Late());
  if (aux) v.push_back(X(&P::AuxiliarySignalRecording, &M::m_auxiliarySignalRecording).Late());
  if (adc) v.push_back(X(&P::HighResolutionAdc, &M::m_highResolutionAdc).Late());
  return v;
}

// QCM excludes the auxiliary signal and the high-resolution ADC; the auxiliary signal excludes the ADC.
void Exclusion(P& r) {
  // This test has to come first: with all three options on, it clears the other two and QCM alone
  // remains. With QCM off, the next line lets the auxiliary signal win over the ADC.
  if (r.QcmOn) r.AuxiliarySignalRecording = r.HighResolutionAdc = 0;
  if (r.AuxiliarySignalRecording) r.HighResolutionAdc = 0;
}
void SweepBefore(P& r) {
  if (r.ScanRate > 0.010001) r.AutoSens = 0;
  if (r.ScanRate > 0.25001) r.QcmOn = 0;
}
void SweepAfter(P& r) {
  if (r.ScanRate > 0.010001) r.AutoSens = 0;
  // At 0.3 V/s this clears QCM and the auxiliary signal, while the ADC stays, as its own limit is
  // 0.5 V/s.
  if (r.ScanRate > 0.25001) r.QcmOn = r.AuxiliarySignalRecording = 0;
  if (r.ScanRate > 0.500001) r.HighResolutionAdc = 0;
  // Runs after the rate limits. With QCM and ADC both on at 0.3 V/s, the ADC survives because QCM
  // is already off; in the opposite order QCM would clear the ADC and then be cleared itself,
  // leaving neither.
  Exclusion(r);
}
// CA and CP: QCM and the auxiliary signal only at 5 ms or more.
void SlowSampling(P& r) {
  // The limit is a little under 5 ms, so a rounded 0.005 keeps both options and 0.004 clears both.
  if (r.SampleInterval < 0.004999) r.QcmOn = r.AuxiliarySignalRecording = 0;
}
void QcmAt5ms(P& r) {
  if (r.SampleInterval < 0.004999) r.QcmOn = 0;
}

const records::RecordTable<P>& Table() {
  // Built once, on the first call. The position of a row's fields follows the order in which the
  // field lists are joined.
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              {.techniques = {kTechCv},
               .dialog = "CCv17A",
               .fields = Cv<P>() + QuietSens<P>() + Flags(true, true, true) +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late(), X(&P::ScanCompleteCycles, &M::m_completeCycles)},
               .before = SweepBefore,
               .after =
                   [](P& r) {
                     SweepAfter(r);
                     CopyCycles(r);
                   }},
              {.techniques = {kTechLsv},
               .dialog = "CLsv17A",
               .fields =
                   Lsv<P>() + QuietSens<P>() + Flags(true, true, true) + Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late()},
               .before = SweepBefore,
               .after = SweepAfter},
              {.techniques = {kTechTafel},
               .dialog = "CTafel23A",
               .fields = Tafel<P>() + QuietSens<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSens)},
               .after = CopyCycles<P>},
              {.techniques = {kTechCa},
               .dialog = "CCa17A",
               .fields = Ca<P>() + QuietSens<P>() + Flags(true, true, false),
               .before = SlowSampling,
               .after =
                   [](P& r) {
                     SlowSampling(r);
                     // Matters only at 5 ms or more, since QCM is already off below that. The ADC
                     // is cleared too, although this dialog's Flags call does not include its box.
                     if (r.QcmOn) r.AuxiliarySignalRecording = r.HighResolutionAdc = 0;
                     CopyCycles(r);
                   }},
              {.techniques = {kTechAcv},
               .dialog = "CAcv17a",
               .fields = Acv<P>() + QuietSens<P>() + Flags(true, false, false) +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale), X(&P::BiasDcCurrent, &M::m_biasDcCurrent)}},
              {.techniques = {kTechShacv},
               .dialog = "CShacv23B",
               .fields = Acv<P>() + QuietSens<P>() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale), X(&P::BiasDcCurrent, &M::m_biasDcCurrent)}},
              {.techniques = {kTechIt},
               .dialog = "CIt17A",
               .fields = It<P>() + QuietSens<P>() + Scales<P>() + Flags(true, true, true),
               .before = QcmAt5ms,
               .after =
                   [](P& r) {
                     SlowSampling(r);
                     // The ADC is allowed down to 2 ms: at 3 ms only QCM and the auxiliary signal
                     // have been cleared, at 1 ms all three are off.
                     if (r.SampleInterval < 0.0019999) r.HighResolutionAdc = 0;
                     // Last again, so that an option already cleared by the interval cannot push
                     // out another one.
                     Exclusion(r);
                   }},
              {.techniques = {kTechBe},
               .dialog = "CBe17A",
               .fields = Be<P>() + Sensitivity<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSens)}},
              {.techniques = {kTechCp},
               .dialog = "CCp17A",
               .fields = Cp<P>() + Flags(true, true, false),
               .before = SlowSampling,
               .after =
                   [](P& r) {
                     SlowSampling(r);
                     // Unlike the CA rule, this one leaves HighResolutionAdc as it is.
                     if (r.QcmOn) r.AuxiliarySignalRecording = 0;
                     CopyCycles(r);
                   }},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt17A",
               .fields = Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)} + Flags(true, false, false),
               .before = QcmAt5ms,
               .after = QcmAt5ms},
              {.techniques = {kTechStep}, .dialog = "CStep23B", .fields = Step<P>(true) + QuietSens<P>()},
              {.techniques = {kTechIstep}, .dialog = "CCpcs", .fields = Istep<P>(true)},
          } +
          records::series17::SharedRows<P>() + Rows{records::series17::QcmRow<P>()},
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(records::series17::Scale125<P>())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam17A>& CParam17ATable() { return Table(); }

int CParam17A::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }
// The rules are a template shared with series 17; a change there alters the normalising of both
// records.
void CParam17A::ReadjustParameters() { records::series17::Readjust(*this); }
void CParam17A::SnapSensitivity() { records::Snap(records::series17::Scale125<P>(), Sensitivity, SensitivityIndex); }
