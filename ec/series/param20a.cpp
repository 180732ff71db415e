/*
 * Describes how the CParam20A record is edited and normalised. The table joins its own dialogs
 * with sweep rows and rows shared with series 23C, and Imp maps eleven impedance bands between a
 * record and a dialog that order them differently. The sensitivity index covers two lists in a
 * row, twelve decades and then four chronocoulometry values, which the table and SnapSensitivity
 * have to split at the same place. ReadjustParameters passes the series' own rules to the common
 * single-channel normaliser.
 */
#include "base/techname.h"
#include "series/param17b.h"
#include "series/param23crows.h"

namespace {

using P = CParam20A;
using X = records::Ex<P>;
using namespace records::sets;
using namespace records::series23c;
using Rows = std::vector<records::DialogRow<P>>;

const records::Scale& Scale() {
  static const records::Scale s = records::UpwardDecade(1, 12);
  return s;
}
// The order matters: these values take the indices 12 to 15, so 1e-6 is 12 and 1e-9 is 15.
const std::vector<float>& Chronocoulometry() {
  static const std::vector<float> v = {1e-6f, 1e-7f, 1e-8f, 1e-9f};
  return v;
}

// IMP with eleven bands: band b of the dialog is 100K-1M (0), 10K-100K (1) ... .00001-.0001 Hz (10).
Fs<P> Imp() {
  Fs<P> v = ImpBase<P>(0, 11);
  // Maps record order to dialog band: Cycles[0] belongs to band 1 (10K-100K) and Cycles[2] to band
  // 0 (100K-1M).
  const int averaged[6] = {1, 2, 0, 3, 4, 5};  // Cycles[0..5]: Avrg/Cycles, any value
  for (int k = 0; k < 6; ++k) v.push_back(X(El(&P::Cycles, k), El(&M::m_bandAverage, averaged[k])));
  // The remaining five bands run in dialog order: Cycles[6] goes to m_bandCycles[0], Cycles[10] to
  // m_bandCycles[4].
  for (int k = 6; k < 11; ++k) v.push_back(X(El(&P::Cycles, k), El(&M::m_bandCycles, k - 6)).Bias(0.1f));
  // The record starts with the lowest band, so PointsPerDecade[0] goes to band 10, but [7] to [9]
  // run from band 1 to 3 and [10] is band 0. A wrong entry would swap the settings of two bands
  // without any error.
  const int points[11] = {10, 9, 8, 7, 6, 5, 4, 1, 2, 3, 0};
  for (int k = 0; k < 11; ++k) v.push_back(X(El(&P::PointsPerDecade, k), El(&M::m_bandPoints, points[k])));
  return v + Fs<P>{X(&P::BiasDcCurrent, &M::m_biasDcCurrent)};
}

const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              {.techniques = {kTechBe}, .dialog = "CBe23", .fields = Be<P>()},
              {.techniques = {kTechImp},
               .dialog = "CImp20A",
               .fields = Imp() + Quiet<P>(),
               .unexchanged = {&M::m_measureMode}},
              CpRow<P>("CCp23B", false),
              {.techniques = {kTechCpcr}, .dialog = "CCpcr23", .fields = Cpcr<P>()},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt23a",
               .fields = Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens<P>(),
               .unexchanged = {&M::m_auxRecord}},
              {.techniques = {kTechSstep}, .dialog = "CSstep", .fields = Sstep<P>() + QuietSens<P>()},
              {.techniques = {kTechIstep}, .dialog = "CCpcs", .fields = Istep<P>(true)},
              {.techniques = {kTechSwg},
               .dialog = "CSwg",
               .fields = {X(&P::InitE, &M::m_stepEi), X(&P::FinalE, &M::m_stepEf), X(&P::Frequency, &M::m_frequency),
                          X(&P::NoOfCycles, &M::m_numberOfCyclesF)}},
          } +
          SweepRows<P>("CCv23C", {}) +
          records::series23c::Rows<P>({}, El(&P::Cycles, 5), El(&P::ManualSensitivityIndex, 1)),
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, [] {
                           // The lambda is called on the spot, once, and appends the four values
                           // after the twelve decades.
                           std::vector<float> v = records::Values(Scale());
                           v.insert(v.end(), Chronocoulometry().begin(), Chronocoulometry().end());
                           return v;
                         }()}}};
  return t;
}

// IMP: after the order rules, the high frequency up to its decade (to 1 MHz) and the low one
// down to its decade, each unless within 0.1 % (high) or 1 % (low) of a decade.
void ImpDecadesTo1MHz(P& r) {
  records::ImpedanceFrequencyOrder(r.HighFrequency, r.LowFrequency);
  float& h = r.HighFrequency;
  float& l = r.LowFrequency;
  // The margin at this step is 1 %: 100500 stays as it is, 150000 becomes 1000000.
  if (h > 101000.0) h = 1000000.0f;
  // Once raised, a value fails the later tests, so it moves by one step at most: 50000 becomes
  // 100000 and stays there. Values up to 10.01 are left alone.
  if (h > 10010.0 && h <= 100000.0) h = 100000.0f;
  if (h > 1001.0 && h <= 10000.0) h = 10000.0f;
  if (h > 100.1 && h <= 1000.0) h = 1000.0f;
  if (h > 10.01 && h <= 100.0) h = 100.0f;
  // The strict upper bounds keep a result from falling further: 5000 becomes 1000, which the next
  // test rejects. A value just under a decade goes up, so 995 also becomes 1000.
  if (l > 990.0 && l < 10000.0) l = 1000.0f;
  if (l > 99.0 && l < 1000.0) l = 100.0f;
  if (l > 9.9 && l < 100.0) l = 10.0f;
}

}  // namespace

const records::RecordTable<CParam20A>& CParam20ATable() { return Table(); }

int CParam20A::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam20A::ReadjustParameters() {
  static const records::single::SingleRules<P> rules{
      .cv = records::single::FreeWindowFromOrderOf<P>,
      .ca = records::single::ZeroWindowOf<P>,
      .cp = records::single::CpOrder<P>,
      .intervalLadder = true,
      .imp = ImpDecadesTo1MHz,
      .impt = [](P& r) { records::ImpedanceTimeInterval(r.SampleInterval, r.Frequency, r.Cycles[5], 0, &r.RunTime); },
      .sstep = true,
      .more = [](P& r) {
        // FT measurement above 100 Hz: at most 2.25 V amplitude.
        if (r.TechniqueIndex == kTechImp && r.MeasurementModeAbove100Hz && r.Amplitude > 2.25) r.Amplitude = 2.25f;
      }};
  records::single::Readjust(*this, rules);
}

void CParam20A::SnapSensitivity() {
  // Has to come first, as the indices 12 to 15 lie beyond the twelve decades that Snap works with.
  if (records::ChronocoulometryPreset(TechniqueIndex, SensitivityIndex, 12, Chronocoulometry(), Sensitivity)) return;
  records::Snap(Scale(), Sensitivity, SensitivityIndex);
}
