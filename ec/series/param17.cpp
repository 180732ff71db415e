/*
 * Describes how the CParam17 record is edited, as one table with a row per dialog: its techniques,
 * the record fields paired with dialog members, and the rules that clear options the chosen timing
 * does not allow. EditParameters hands the record, this table and the technique index to the
 * shared editor. Normalising and sensitivity snapping go through helpers that series 17A uses as
 * well, so a change to those helpers reaches both series.
 */
#include "series/param17.h"
#include "base/techname.h"

#include "series/param17rows.h"

namespace {

using P = CParam17;
using X = records::Ex<P>;
using namespace records::sets;
using records::series17::CopyCycles;
using Rows = std::vector<records::DialogRow<P>>;

// The box is marked Late because the scan rate and sample interval rules below may clear QcmOn.
Fs<P> Qcm() { return {X(&P::QcmOn, &M::m_qcmOn).Late()}; }

// CV, LSV: Auto Sens only up to 0.01 V/s, QCM only up to 1 V/s.
void ScanRateFlags(P& r) {
  // The limit lies just above 0.01 so that a rate of 0.01 stored with rounding still counts as
  // allowed: 0.01 keeps AutoSens, 0.02 clears it.
  if (r.ScanRate > 0.010001) r.AutoSens = 0;
  if (r.ScanRate > 1.001) r.QcmOn = 0;
}
// QCM only at sample intervals of about 1 ms (CA, i-t) or 5 ms (CP) or more.
void QcmAt1ms(P& r) {
  // An interval of 0.001 is below this limit and clears the flag; 0.002 keeps it.
  if (r.SampleInterval < 0.001001) r.QcmOn = 0;
}
void QcmAt5ms(P& r) {
  // Here the margin lies below the nominal value, so 0.005 keeps the flag even when it is stored
  // slightly low, while 0.004 clears it.
  if (r.SampleInterval < 0.00499999) r.QcmOn = 0;
}

const records::RecordTable<P>& Table() {
  // Built on the first call and kept for the life of the program, so references to it stay valid.
  // The rows written here are joined with those shared with 17A and with the QCM row.
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              {.techniques = {kTechCv},
               .dialog = "CCv17",
               .fields = Cv<P>() + QuietSens<P>() + Qcm() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late(), X(&P::ScanCompleteCycles, &M::m_completeCycles)},
               .before = ScanRateFlags,
               .after =
                   [](P& r) {
                     ScanRateFlags(r);
                     CopyCycles(r);
                   }},
              {.techniques = {kTechLsv},
               .dialog = "CLsv17",
               .fields = Lsv<P>() + QuietSens<P>() + Qcm() + Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late()},
               .before = ScanRateFlags,
               .after = ScanRateFlags},
              {.techniques = {kTechTafel},
               .dialog = "CTafel23",
               .fields = Tafel<P>() + Quiet<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechCa},
               .dialog = "CCa17",
               .fields = Ca<P>() + QuietSens<P>() + Qcm(),
               .before = QcmAt1ms,
               .after =
                   [](P& r) {
                     QcmAt1ms(r);
                     CopyCycles(r);
                   }},
              {.techniques = {kTechAcv},
               .dialog = "CAcv23",
               .fields = Acv<P>() + QuietSens<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechShacv}, .dialog = "CShacv23", .fields = Acv<P>() + QuietSens<P>()},
              {.techniques = {kTechIt},
               .dialog = "CIt17",
               .fields = It<P>() + QuietSens<P>() + Scales<P>() + Qcm(),
               .before = QcmAt1ms,
               .after = QcmAt1ms},
              {.techniques = {kTechBe}, .dialog = "CBe23", .fields = Be<P>()},
              {.techniques = {kTechCp},
               .dialog = "CCp17",
               .fields = Cp<P>() + Qcm(),
               .before = QcmAt5ms,
               .after =
                   [](P& r) {
                     QcmAt5ms(r);
                     CopyCycles(r);
                   }},
              {.techniques = {kTechOcpt}, .dialog = "COcpt23", .fields = Ocpt<P>()},
              {.techniques = {kTechStep}, .dialog = "CMps", .fields = Step<P>(false) + QuietSens<P>()},
              {.techniques = {kTechIstep},
               .dialog = "CCpcs",
               .fields = Istep<P>(false),
               .unexchanged = UpperSteps(&M::m_stepI)},
          } +
          records::series17::SharedRows<P>() + Rows{records::series17::QcmRow<P>()},
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(records::series17::Scale125<P>())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam17>& CParam17Table() { return Table(); }

// TechniqueIndex selects the row, so it has to be set before the call.
int CParam17::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }
void CParam17::ReadjustParameters() { records::series17::Readjust(*this); }
// Uses the same scale as the table's sensitivities entry; the two have to stay the same, or an
// index would stand for different values in the dialog and in the record.
void CParam17::SnapSensitivity() { records::Snap(records::series17::Scale125<P>(), Sensitivity, SensitivityIndex); }
