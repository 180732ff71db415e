/*
 * Ties the 23C parameter record to its dialogs, mostly through row templates shared with other
 * series, and adds rows of its own for techniques such as SWG and SONIC. The templates reach the
 * record's fields through a name mapping, which is specialized here. Readjusting applies rules in
 * a fixed order, and snapping treats charge sensitivities apart from the current scale.
 */
#include "series/param23c.h"

#include "base/settings.h"
#include "base/techname.h"
#include "series/param23crows.h"

// Has to stand before the first use of Names<CParam23C>, as C++ does not allow a specialization
// after the template has been instantiated for that type.
template <>
struct records::Names<CParam23C> : records::LaterNames<CParam23C> {};

namespace {

using P = CParam23C;
using X = records::Ex<P>;
using namespace records::sets;
using namespace records::series23c;
using Rows = std::vector<records::DialogRow<P>>;

const records::Scale& Scale() {
  // The 12 here goes with the 12 in SnapSensitivity, where the charge values begin; change them
  // together.
  static const records::Scale s = records::UpwardDecade(1, 12);
  return s;
}

const records::RecordTable<P>& Table() {
  // IMPT and IMPE get m_lowFreqCycles and m_bandSensitivity10kTo100kHz, which IMP also uses for
  // its 1-10 Hz cycles and its top band, so an edit in one technique shows up in the others.
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              records::series23c::Be23C<P>({}),
              {.techniques = {kTechImp}, .dialog = "CImp23C", .fields = TenBands<P>()},
              CpRow<P>("CCp23C", true),
              {.techniques = {kTechCpcr}, .dialog = "CCpcr23", .fields = Cpcr<P>()},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt23a",
               .fields = Ocpt<P>() + Fs<P>{X(&P::m_sampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens<P>() + Aux<P>(),
               .before = SsfAux<P>,
               .after = SsfAux<P>},
              {.techniques = {kTechSstep}, .dialog = "CSstep", .fields = Sstep<P>() + QuietSens<P>()},
              {.techniques = {kTechIstep}, .dialog = "CCpcs", .fields = Istep<P>(true)},
              {.techniques = {kTechSwg},
               .dialog = "CSwg",
               .fields = {X(&P::m_initE, &M::m_stepEi), X(&P::m_finalE, &M::m_stepEf),
                          X(&P::m_frequency, &M::m_frequency), X(&P::m_cycleCount, &M::m_numberOfCyclesF)}},
              {.techniques = {kTechSonic},
               .dialog = "CSonic23B",
               .fields = {X(El(&P::m_stepTime, 0), &M::m_onTimer), X(El(&P::m_stepTime, 1), &M::m_offTimer),
                          X(El(&P::m_stepTime, 2), &M::m_sonicationTimer), X(&P::m_cathodicCurrent, &M::m_current),
                          X(&P::m_sampleInterval, &M::m_sampleInterval), X(&P::m_amplitude, &M::m_sonicationIntensity),
                          X(&P::m_cycleCount, &M::m_numberOfCycles), X(&P::m_biasDcCurrent, &M::m_sonicationOnWhen)}},
          } +
          SweepRows<P>("CCv23C", {}) +
          records::series23c::Rows<P>({}, &P::m_lowFreqCycles, &P::m_bandSensitivity10kTo100kHz),
      .sensitivities = {{&P::m_sensitivity, &P::m_sensitivityValue, records::ValuesWithCharges(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam23C>& CParam23CTable() { return Table(); }

int CParam23C::EditParameters() { return records::Edit(*this, Table(), m_technique); }

void CParam23C::ReadjustParameters() {
  records::later::FinalEOpening(*this);
  const std::int32_t t = m_technique;
  // CP: no holds at the limits with auxiliary recording or when time switches the current.
  if (t == kTechCp && (m_auxRecording || m_switchPriority == 1)) m_stepTime[2] = m_stepTime[3] = 0;
  // The CP holds are already cleared at this point, and the amplitude limit follows last, so
  // nothing done here can leave an FT amplitude above 2.25 V.
  records::later::GridsAndTimings<P>(
      *this, [](P& r) { records::ImpedanceTimeInterval(r.m_sampleInterval, r.m_frequency, r.m_lowFreqCycles, 0, nullptr); });
  // FT measurement above 100 Hz: at most 2.25 V amplitude.
  if (t == kTechImp && m_ftMode && m_amplitude > 2.25) m_amplitude = 2.25f;
}

void CParam23C::SnapSensitivity() {
  // A charge index keeps its place: returning here stops Snap from matching a C/V value against
  // the current scale.
  if (records::ChronocoulometryPreset(m_technique, m_sensitivity, 12, records::ChargeScales(), m_sensitivityValue)) return;
  records::Snap(Scale(), m_sensitivityValue, m_sensitivity);
}
