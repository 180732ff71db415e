#include "series/param41.h"

#include "series/paramcommon.h"

namespace {

using P = CParam41;
using X = records::Ex<P>;
using records::El;
using records::M;
using records::TwoDialogs;
using namespace records::sets;
using records::single::CopyCycles;
using Rows = std::vector<records::DialogRow<P>>;

const records::Scale& Scale() {
  static const records::Scale s = records::HalfDecade(3, 12);
  return s;
}

bool SecondChannel(const P& r) { return r.SecondChannel != 0; }

Fs<P> QuietSens() { return Quiet<P>() + Sensitivity<P>(); }
Fs<P> Running() { return {X(&P::RunTime, &M::m_runningTime)}; }

const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          TwoDialogs<P>({.techniques = {0},
                         .dialog = "CCv41",
                         .fields = Cv<P>() + QuietSens() + Fs<P>{X(&P::ScanCompleteCycles, &M::m_completeCycles)},
                         .after = CopyCycles<P>},
                        "CCv4102", Electrode2<P>(), SecondChannel) +
          TwoDialogs<P>({.techniques = {1}, .dialog = "CLsv41", .fields = Lsv<P>() + QuietSens()}, "CLsv4102",
                        Electrode2<P>(), SecondChannel) +
          TwoDialogs<P>({.techniques = {4}, .dialog = "CCa41", .fields = Ca<P>() + QuietSens(), .after = CopyCycles<P>},
                        "CCa4102", Electrode2<P>(&M::m_e2Step), SecondChannel) +
          TwoDialogs<P>({.techniques = {6}, .dialog = "CDpv41", .fields = Dpv<P>() + QuietSens()}, "CDpv4102",
                        Electrode2<P>(), SecondChannel) +
          TwoDialogs<P>({.techniques = {7}, .dialog = "CNpv41", .fields = Npv<P>() + QuietSens()}, "CNpv4102",
                        Electrode2<P>(), SecondChannel) +
          TwoDialogs<P>({.techniques = {8}, .dialog = "CSwv41", .fields = Swv<P>() + QuietSens()}, "CSwv4102",
                        Electrode2<P>(), SecondChannel) +
          TwoDialogs<P>({.techniques = {22}, .dialog = "CDnpv41", .fields = Dnpv<P>() + QuietSens()}, "CDnpv4102",
                        Electrode2<P>(), SecondChannel) +
          Rows{
              {.techniques = {11},
               .dialog = "CIt4102",
               .when = SecondChannel,
               .fields = It<P>(&M::m_samplingTime) + QuietSens() + Scales<P>() +
                         Fs<P>{X(&P::Electrode2On, &M::m_e2On), X(&P::I2On, &M::m_i2On),
                               X(El(&P::StepE, 1), &M::m_e2Potential),
                               X(&P::Electrode2SensitivityIndex, &M::m_e2Sensitivity)}},
              {.techniques = {11}, .dialog = "CIt41", .fields = It<P>(&M::m_runningTime) + QuietSens() + Scales<P>()},
              {.techniques = {5}, .dialog = "CCc41", .fields = Cc<P>() + QuietSens(), .after = CopyCycles<P>},
              {.techniques = {18}, .dialog = "CDpa41", .fields = Dpa<P>() + Running() + QuietSens()},
              {.techniques = {19}, .dialog = "CTpa41", .fields = Tpa<P>() + Running() + QuietSens()},
              {.techniques = {20}, .dialog = "CDdpa41", .fields = Ddpa<P>() + Running() + QuietSens()},
              {.techniques = {26},
               .dialog = "COcpt41",
               .fields = Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
          },
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(Scale())},
                        {&P::Electrode2SensitivityIndex, &P::Electrode2Sensitivity, records::Values(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam41>& CParam41Table() { return Table(); }

int CParam41::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam41::ReadjustParameters() {
  records::single::RoundPotentials(*this);
  for (float& e : StepE) records::Round1mV(e);
  records::QuietTimeRule(QuietTime);
  switch (TechniqueIndex) {
    case 0: case 4: records::PotentialWindow(InitE, HighE, LowE, InitialScanPolarity); break;
    case 26: records::WindowOrder(HighE, LowE); break;
    default: records::SweepDirection(InitE, FinalE, HighE, LowE, InitialScanPolarity);
  }
  switch (TechniqueIndex) {
    case 0: case 1: records::NearGrid(SampleInterval, 0.001f); break;
    case 4: case 5: records::GradedPulseWidth(PulseWidth); break;
    case 6: case 7: case 8:
      records::GridDown(IncrE, 0.001f);
      records::GridDown(PulseWidth, 0.0001f);
      records::GridDown(PulsePeriod, 0.0001f);
      break;
    case 19: records::multi::TpaGrid(*this); break;
    default: break;
  }
  switch (TechniqueIndex) {
    case 2: records::StaircaseSamplingWidth(SamplingWidth, PulsePeriod); break;
    case 6: case 7: records::PulseSpacing(PulseWidth, SamplingWidth, PulsePeriod); break;
    default: break;
  }
}

void CParam41::SnapSensitivity() { records::Snap(Scale(), Sensitivity, SensitivityIndex); }
void CParam41::SnapSecondSensitivity() { records::Snap(Scale(), Electrode2Sensitivity, Electrode2SensitivityIndex); }
