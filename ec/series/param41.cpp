/*
 * Describes the dialogs of a two-electrode record and brings its values into the form the series
 * accepts. Techniques with a second electrode have two dialogs, and the SecondChannel function
 * given to the row builders chooses between them. ReadjustParameters() works straight on the
 * record in a fixed order: rounding, potential limits, time and increment grids, then sampling
 * widths.
 */
#include "series/param41.h"

#include "base/techname.h"
#include "series/paramcommon.h"

namespace {

using P = CParam41;
using X = records::Ex<P>;
using namespace records::sets;
using records::single::CopyCycles;
using Rows = std::vector<records::DialogRow<P>>;

// Both electrodes use this one scale, so equal indices mean equal sensitivities on either.
const records::Scale& Scale() {
  static const records::Scale s = records::HalfDecade(3, 12);
  return s;
}

// A technique with a second electrode names its one-electrode dialog first and its 4102 dialog
// second. Each electrode has its own pair of index and value under sensitivities.
const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          TwoDialogs<P>({.techniques = {kTechCv},
                         .dialog = "CCv41",
                         .fields = Cv<P>() + QuietSens<P>() + Fs<P>{X(&P::ScanCompleteCycles, &M::m_completeCycles)},
                         .after = CopyCycles<P>},
                        "CCv4102", Electrode2<P>(), SecondChannel<P>) +
          records::sets::ElectrodePairs<P>({{kTechLsv, "CLsv41", "CLsv4102"},
                                            {kTechCa, "CCa41", "CCa4102"},
                                            {kTechDpv, "CDpv41", "CDpv4102"},
                                            {kTechNpv, "CNpv41", "CNpv4102"},
                                            {kTechSwv, "CSwv41", "CSwv4102"},
                                            {kTechDnpv, "CDnpv41", "CDnpv4102"}},
                                           SecondChannel<P>) +
          records::sets::ItAndPulseAmperometry<P>("CIt41", "CIt4102", "CDpa41", "CTpa41", "CDdpa41", SecondChannel<P>) +
          Rows{
              {.techniques = {kTechCc}, .dialog = "CCc41", .fields = Cc<P>() + QuietSens<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechOcpt},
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
  // Covers all six entries, so the Electrode 2 potential in StepE[1] is rounded too.
  for (float& e : StepE) records::Round1mV(e);
  records::QuietTimeRule(QuietTime);
  // Runs after the rounding so that limits and scan direction are judged on the final values. CV
  // and CA move between HighE and LowE, OCPT has just the two limits, and the remaining techniques
  // go from InitE to FinalE.
  switch (TechniqueIndex) {
    case kTechCv:
    case kTechCa: records::PotentialWindow(InitE, HighE, LowE, InitialScanPolarity); break;
    case kTechOcpt: records::WindowOrder(HighE, LowE); break;
    default: records::SweepDirection(InitE, FinalE, HighE, LowE, InitialScanPolarity);
  }
  switch (TechniqueIndex) {
    case kTechCv:
    case kTechLsv: records::NearGrid(SampleInterval, 0.001f); break;
    case kTechCa:
    case kTechCc: records::GradedPulseWidth(PulseWidth); break;
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
      // The increment goes onto a grid of 0.001 and the two times onto a finer one of 0.0001.
      records::GridDown(IncrE, 0.001f);
      records::GridDown(PulseWidth, 0.0001f);
      records::GridDown(PulsePeriod, 0.0001f);
      break;
    case kTechTpa: records::multi::TpaGrid(*this); break;
    default: break;
  }
  // Must follow the grid step: for DPV and NPV the spacing rule takes the PulseWidth and
  // PulsePeriod that were just put on the grid.
  switch (TechniqueIndex) {
    case kTechScv: records::StaircaseSamplingWidth(SamplingWidth, PulsePeriod); break;
    case kTechDpv:
    case kTechNpv: records::PulseSpacing(PulseWidth, SamplingWidth, PulsePeriod); break;
    default: break;
  }
}

// The two snap methods differ only in the electrode whose value and index they pass; the pairs
// must not be mixed.
void CParam41::SnapSensitivity() { records::Snap(Scale(), Sensitivity, SensitivityIndex); }
void CParam41::SnapSecondSensitivity() { records::Snap(Scale(), Electrode2Sensitivity, Electrode2SensitivityIndex); }
