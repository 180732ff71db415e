#include "series/param23c.h"

#include "base/settings.h"
#include "series/param23crows.h"

template <>
struct records::Names<CParam23C> : records::LaterNames<CParam23C> {};

namespace {

using P = CParam23C;
using X = records::Ex<P>;
using records::El;
using records::M;
using namespace records::sets;
using namespace records::series23c;
using Rows = std::vector<records::DialogRow<P>>;

const records::Scale& Scale() {
  static const records::Scale s = records::UpwardDecade(1, 12);
  return s;
}
const std::vector<float>& ChargeScales() {
  static const std::vector<float> v = {1e-6f, 1e-7f, 1e-8f, 1e-9f};
  return v;
}

Fs<P> QuietSens() { return Quiet<P>() + Sensitivity<P>(); }

const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              records::series23c::Be23C<P>({}),
              {.techniques = {14}, .dialog = "CImp23C", .fields = TenBands<P>()},
              CpRow<P>("CCp23C", true),
              {.techniques = {21}, .dialog = "CCpcr23", .fields = Cpcr<P>()},
              {.techniques = {26},
               .dialog = "COcpt23a",
               .fields = Ocpt<P>() + Fs<P>{X(&P::m_sampleInterval, &M::m_sampleInterval)}},
              {.techniques = {27},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens() + Aux<P>(),
               .before = SsfAux<P>,
               .after = SsfAux<P>},
              {.techniques = {31}, .dialog = "CSstep", .fields = Sstep<P>() + QuietSens()},
              {.techniques = {32}, .dialog = "CCpcs", .fields = Istep<P>(true)},
              {.techniques = {35},
               .dialog = "CSwg",
               .fields = {X(&P::m_initE, &M::m_stepEi), X(&P::m_finalE, &M::m_stepEf), X(&P::m_frequency, &M::m_frequency),
                          X(&P::m_cycleCount, &M::m_numberOfCyclesF)}},
              {.techniques = {36},
               .dialog = "CSonic23B",
               .fields = {X(El(&P::m_stepTime, 0), &M::m_onTimer), X(El(&P::m_stepTime, 1), &M::m_offTimer),
                          X(El(&P::m_stepTime, 2), &M::m_sonicationTimer), X(&P::m_cathodicCurrent, &M::m_current),
                          X(&P::m_sampleInterval, &M::m_sampleInterval), X(&P::m_amplitude, &M::m_sonicationIntensity),
                          X(&P::m_cycleCount, &M::m_numberOfCycles), X(&P::m_biasDcCurrent, &M::m_sonicationOnWhen)}},
          } +
          SweepRows<P>("CCv23C", {}) + records::series23c::Rows<P>({}, &P::m_lowFreqCycles, &P::m_bandSensitivity10kTo100kHz),
      .sensitivities = {{&P::m_sensitivity, &P::m_sensitivityValue, [] {
                           std::vector<float> v = records::Values(Scale());
                           v.insert(v.end(), ChargeScales().begin(), ChargeScales().end());
                           return v;
                         }()}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam23C>& CParam23CTable() { return Table(); }

int CParam23C::EditParameters() { return records::Edit(*this, Table(), m_technique); }

void CParam23C::ReadjustParameters() {
  for (float* e : {&m_initE, &m_highE, &m_lowE, &m_finalE}) records::Round1mV(*e);
  records::QuietTimeRule(m_quietTime);
  const std::int32_t t = m_technique;
  switch (t) {
    case 0:
      records::FreeWindow({m_initE, m_highE, m_lowE, m_finalE, m_initPolarity, m_sweepSegments, &m_cycleCount,
                           m_enableFinalE});
      break;
    case 4: records::ZeroWindow(m_initE, m_highE, m_lowE, m_initPolarity); break;
    case 15:
      records::WindowOrder(m_highE, m_lowE);
      // No holds at the limits with auxiliary recording or when time switches the current.
      if (m_auxRecording || m_switchPriority == 1) m_stepTime[2] = m_stepTime[3] = 0;
      break;
    case 21: case 26: case 32: records::WindowOrder(m_highE, m_lowE); break;
    default: records::SweepDirection(m_initE, m_finalE, m_highE, m_lowE, m_initPolarity);
  }
  records::later::Grids<P>(
      *this, [](P& r) { records::ImpedanceTimeInterval(r.m_sampleInterval, r.m_frequency, r.m_lowFreqCycles, 0, nullptr); },
      true);
  records::later::PulseTimings(*this);
  // FT measurement above 100 Hz: at most 2.25 V amplitude.
  if (t == 14 && m_ftMode && m_amplitude > 2.25) m_amplitude = 2.25f;
}

void CParam23C::SnapSensitivity() {
  if (records::ChronocoulometryPreset(m_technique, m_sensitivity, 12, ChargeScales(), m_sensitivityValue)) return;
  records::Snap(Scale(), m_sensitivityValue, m_sensitivity);
}
