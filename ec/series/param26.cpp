/*
 * Ties the members of the series 26 parameter record to the members of the technique dialogs and
 * keeps its two sensitivities on decade scales. Table holds one row per technique, put together
 * from shared field lists and the local helpers, and EditParameters passes it to records::Edit
 * with m_technique as the key. Some rows carry an after hook that works on the record once the
 * dialog is done. The table and the two snap methods read the same scales, so a position and its
 * value refer to one list.
 */
#include "series/param26.h"
#include "base/techname.h"

#include <limits>

#include "series/paramcommon.h"

// A specialization has to be declared before its first use for CParam26, so it stands ahead of
// everything that instantiates the shared field templates.
template <>
struct records::Names<CParam26> : records::LaterNames<CParam26> {};

namespace {

using P = CParam26;
using X = records::Ex<P>;
using namespace records::sets;
using Rows = std::vector<records::DialogRow<P>>;

// The nearest decade from 0.1 down to 10^-last; the last decade takes every smaller value.
records::Scale Decades(int last) {
  records::Scale s = records::HalfDecade(1, last);
  // With no lower limit on the last step, zero, negative and very small values still find an
  // entry: on Decades(7), 1e-9 ends at 1e-7.
  s.back().above = -std::numeric_limits<double>::infinity();
  return s;
}
const records::Scale& Scale1() {
  static const records::Scale s = Decades(12);
  return s;
}
const records::Scale& Scale2() {
  static const records::Scale s = Decades(7);
  return s;
}

// After hook of CV, Tafel, CA and CC: what m_sweepSegments holds after the dialog replaces the old
// m_cycleCount, so the two agree.
void CopyCycles(P& r) { r.m_cycleCount = r.m_sweepSegments; }

// The second electrode: On, its potential E2 (m_stepE[1]) and its sensitivity.
Fs<P> E2() {
  return {X(&P::m_e2On, &M::m_e2On), X(El(&P::m_stepE, 1), &M::m_e2Potential),
          X(&P::m_sensitivity2, &M::m_e2Sensitivity)};
}
// The list style of the dialogs with two lists, handed in only.
Fs<P> Scale() { return {X(&P::m_sensitivityScale, &M::m_sensitivityListKind).In()}; }

// IMP: the nine band sensitivities, the four low-band cycles and the zero correction.
Fs<P> Imp() {
  // Ordered from the highest band down, because the loop below pairs by position; swapping two
  // entries would tie a band's setting to another band's control.
  std::int32_t P::*const sens[9] = {
      &P::m_bandSensitivity10kTo100kHz, &P::m_bandSensitivity1kTo10kHz,     &P::m_bandSensitivity100To1kHz,
      &P::m_bandSensitivity10To100Hz,   &P::m_bandSensitivity1To10Hz,       &P::m_bandSensitivity0p1To1Hz,
      &P::m_bandSensitivity0p01To0p1Hz, &P::m_bandSensitivity0p001To0p01Hz, &P::m_bandSensitivity0p0001To0p001Hz};
  float P::*const cycles[4] = {&P::m_bandCycles0p1To1Hz, &P::m_bandCycles0p01To0p1Hz, &P::m_bandCycles0p001To0p01Hz,
                               &P::m_bandCycles0p0001To0p001Hz};
  Fs<P> v = {X(&P::m_initE, &M::m_initE), X(&P::m_highFrequency, &M::m_highFreq),
             X(&P::m_lowFrequency, &M::m_lowFreq), X(&P::m_amplitude, &M::m_amplitude)};
  // The dialog's array is used from element 1 and sens from 0: b = 1 joins sens[0], 10 to 100 kHz,
  // to m_bandSensitivity[1].
  for (int b = 1; b <= 9; ++b) v.push_back(X(sens[b - 1], El(&M::m_bandSensitivity, b)));
  // The cycles count from 0 on both sides; k = 0 is the 0.1 to 1 Hz band, which is b = 6 among the
  // sensitivities.
  for (int k = 0; k < 4; ++k) v.push_back(X(cycles[k], El(&M::m_bandCycles, k)));
  return v + Quiet<P>() + Fs<P>{X(&P::m_zeroCorrection, &M::m_zeroCorrection)};
}

const records::RecordTable<P>& Table() {
  // Built on the first call and kept for the rest of the run, so references to it stay valid. STEP
  // differs from the other two-list dialogs: it sets m_sensitivityListKind to the constant 1
  // instead of handing in m_sensitivityScale.
  static const records::RecordTable<P> t{
      .rows =
          {
              {.techniques = {kTechCv},
               .dialog = "CCv26",
               .fields = Cv<P>() + QuietSens<P>() + E2() +
                         Fs<P>{X(&P::m_autoSens, &M::m_autoSens), X(&P::m_scanCompleteCycles, &M::m_completeCycles)},
               .after = CopyCycles},
              {.techniques = {kTechLsv}, .dialog = "CLsv26", .fields = Lsv<P>() + QuietSens<P>() + E2()},
              {.techniques = {kTechScv}, .dialog = "CScv26", .fields = Scv<P>() + QuietSens<P>() + Scale()},
              {.techniques = {kTechTafel},
               .dialog = "CTafel23",
               .fields = Tafel<P>() + Quiet<P>(),
               .after = CopyCycles},
              {.techniques = {kTechCa},
               .dialog = "CCa26",
               .fields = Ca<P>() + QuietSens<P>() + E2(),
               .after = CopyCycles},
              {.techniques = {kTechCc}, .dialog = "CCc26", .fields = Cc<P>() + QuietSens<P>(), .after = CopyCycles},
              {.techniques = {kTechDpv}, .dialog = "CDpv26", .fields = Dpv<P>() + QuietSens<P>() + Scale()},
              {.techniques = {kTechNpv}, .dialog = "CNpv26", .fields = Npv<P>() + QuietSens<P>() + Scale()},
              {.techniques = {kTechSwv}, .dialog = "CSwv26", .fields = Swv<P>() + QuietSens<P>() + Scale()},
              {.techniques = {kTechAcv},
               .dialog = "CAcv26",
               .fields = Acv<P>() + QuietSens<P>() + Scale() + Fs<P>{X(&P::m_autoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechShacv}, .dialog = "CShacv26", .fields = Acv<P>() + QuietSens<P>() + Scale()},
              {.techniques = {kTechIt},
               .dialog = "CIt26",
               .fields = It<P>() + QuietSens<P>() + E2() + Fs<P>{X(&P::m_i2On, &M::m_i2On)}},
              {.techniques = {kTechBe}, .dialog = "CBe23", .fields = Be<P>()},
              {.techniques = {kTechHmv}, .dialog = "CHmv26", .fields = Hmv<P>() + QuietSens<P>() + Scale()},
              {.techniques = {kTechImp}, .dialog = "CImp23", .fields = Imp()},
              {.techniques = {kTechPsa},
               .dialog = "CPsa26",
               .fields = Fs<P>{X(&P::m_depositionE, &M::m_depositionE), X(&P::m_finalE, &M::m_finalE),
                               X(&P::m_depositionTime, &M::m_depositionTime)} +
                         Quiet<P>()},
              {.techniques = {kTechImpt},
               .dialog = "CImpt26",
               .fields = Impt<P>(&P::m_lowFreqCycles, &P::m_bandSensitivity10kTo100kHz) + Quiet<P>() + Scale()},
              {.techniques = {kTechOcpt}, .dialog = "COcpt23", .fields = Ocpt<P>()},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens<P>(),
               .unexchanged = {&M::m_auxRecord}},
              {.techniques = {kTechImpe},
               .dialog = "CImpE23",
               .fields = Impe<P>(&P::m_lowFreqCycles, &P::m_bandSensitivity10kTo100kHz) + Quiet<P>()},
              {.techniques = {kTechStep},
               .dialog = "CMps",
               .fields = Step<P>(false) + QuietSens<P>() + Fs<P>{X::Set(&M::m_sensitivityListKind, 1)}},
          },
      .sensitivities = {{&P::m_sensitivity, &P::m_sensitivityValue, records::Values(Scale1())},
                        {&P::m_sensitivity2, &P::m_sensitivity2Value, records::Values(Scale2())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam26>& CParam26Table() { return Table(); }

int CParam26::EditParameters() { return records::Edit(*this, Table(), m_technique); }

// The steps change the record in place, one after the other, so a later step works on what the
// earlier ones left.
void CParam26::ReadjustParameters() {
  records::later::Opening(*this, true);
  records::later::Windows<false>(*this, records::later::kOrderedOcpt);
  records::later::Grids26(*this, true);
}

void CParam26::SnapSensitivity() { records::Snap(Scale1(), m_sensitivityValue, m_sensitivity); }
// The second scale stops five decades earlier than the first: 1e-9 stays 1e-9 on the first channel
// but becomes 1e-7 here.
void CParam26::SnapSecondSensitivity() { records::Snap(Scale2(), m_sensitivity2Value, m_sensitivity2); }
