/*
 * Holds the dialog table and the value rules of a two-electrode record with AC, SSF and step
 * techniques. The row builders pair a one-electrode dialog with a two-electrode one, and
 * SecondChannel decides which applies. ReadjustParameters() changes the record in place, from
 * rounding through potential limits to per-technique timing, and can show a warning box on the way
 * when it lowers the scan rate.
 */
#include "series/param41a.h"

#include "base/techname.h"
#include "series/paramcommon.h"
#include "setup/readjust.h"

namespace {

using P = CParam41A;
using X = records::Ex<P>;
using namespace records::sets;
using records::single::CopyCycles;
using Rows = std::vector<records::DialogRow<P>>;

// Nine decades from 0.01 to 1e-10 A/V. The middle one, index 4, is 1e-6, which matches the
// defaults of both electrodes in the record.
const records::Scale& Scale() {
  static const records::Scale s = records::HalfDecade(2, 10);
  return s;
}

// The CV row is built apart from the other pairs because it carries its own electrode 2 fields and
// hands m_e2Mode to the builder as an extra argument. ACV and SHACV exchange the same fields and
// differ just in technique and dialog.
const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          TwoDialogs<P>({.techniques = {kTechCv},
                         .dialog = "CCv41A",
                         .fields = Cv<P>() + QuietSens<P>() + Fs<P>{X(&P::ScanCompleteCycles, &M::m_completeCycles)},
                         .after = CopyCycles<P>},
                        "CCv4102A", SweepElectrode2<P>(), SecondChannel<P>, {&M::m_e2Mode}) +
          records::sets::ElectrodePairs<P>({{kTechLsv, "CLsv41A", "CLsv4102A"},
                                            {kTechScv, "CScv41A", "CScv4102A"},
                                            {kTechCa, "CCa41A", "CCa4102A"},
                                            {kTechDpv, "CDpv41A", "CDpv4102A"},
                                            {kTechNpv, "CNpv41A", "CNpv4102A"},
                                            {kTechSwv, "CSwv41A", "CSwv4102A"},
                                            {kTechDnpv, "CDnpv41A", "CDnpv562A"}},
                                           SecondChannel<P>) +
          records::sets::ItAndPulseAmperometry<P>("CIt41A", "CIt4102A", "CDpa41A", "CTpa41A", "CDdpa41A",
                                                  SecondChannel<P>) +
          Rows{
              {.techniques = {kTechCc}, .dialog = "CCc41A", .fields = Cc<P>() + QuietSens<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechAcv},
               .dialog = "CAcv41A",
               .fields = Acv<P>() + QuietSens<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechShacv},
               .dialog = "CShacv41A",
               .fields = Acv<P>() + QuietSens<P>() + Fs<P>{X(&P::AutoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt41",
               .fields = Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens<P>(),
               .unexchanged = {&M::m_auxRecord}},
              {.techniques = {kTechStep}, .dialog = "CStep41A", .fields = Step<P>(true) + QuietSens<P>()},
          },
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(Scale())},
                        {&P::Electrode2SensitivityIndex, &P::Electrode2Sensitivity, records::Values(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam41A>& CParam41ATable() { return Table(); }

int CParam41A::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

// The order matters: potentials are rounded before they are compared, and the sampling widths come
// last because they depend on periods and widths adjusted earlier.
void CParam41A::ReadjustParameters() {
  records::single::RoundPotentials(*this);
  records::QuietTimeRule(QuietTime);
  // CP, CPCR, OCPT and ISTEP have no sweep from InitE to FinalE here; HighE and LowE are just put
  // in order. A technique not named falls to the sweep rule, so a new one without a final
  // potential needs its own case.
  switch (TechniqueIndex) {
    case kTechCv:
    case kTechCa: records::PotentialWindow(InitE, HighE, LowE, InitialScanPolarity); break;
    case kTechCp:
    case kTechCpcr:
    case kTechOcpt:
    case kTechIstep: records::WindowOrder(HighE, LowE); break;
    default: records::SweepDirection(InitE, FinalE, HighE, LowE, InitialScanPolarity);
  }
  switch (TechniqueIndex) {
    case kTechCv:
    case kTechLsv:
      // The two-channel scan-rate limit follows the three electrode 2 flags.
      if ((Electrode2On || Electrode2Scan || Electrode2DiffScan) && ScanRate > 5.0) {
        // With Electrode2Scan set, 8 V/s becomes 5 V/s and the user is told. Exactly 5 passes, so
        // readjusting the same record again gives no second warning. I2On alone does not trigger
        // the limit.
        ScanRate = 5.0f;
        ShowReadjustWarning(readjust::kTwoChannelScanRate);
      }
      break;
    case kTechScv:
      records::StaircaseIncrement(IncrE);
      records::GridDown(PulsePeriod, 0.001f);
      break;
    case kTechCa:
    case kTechCc: records::GradedPulseWidth(PulseWidth); break;
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
    case kTechDnpv:
      // The loop goes through pointers so that the record's own members are changed, not copies.
      // All four techniques share it, including those that do not use SecondPulseWidth.
      for (float* v : {&IncrE, &PulseWidth, &SecondPulseWidth, &PulsePeriod}) records::GridDown(*v, 0.001f);
      break;
    case kTechAcv:
    case kTechShacv: records::GridDown(IncrE, 0.001f); break;
    case kTechIt: records::ItTiming(RunTime, SampleInterval); break;
    case kTechTpa:
      records::GridDown(IncrE, 0.001f);
      // Receives IncrE after it has been put on the 0.001 grid above; swapping the two calls would
      // let the polarity rule work on the unrounded increment.
      records::TriplePulsePolarity(IncrE, FinalE, StepE[2], InitialScanPolarity);
      break;
    default: break;
  }
  // A second switch, because SCV, DPV and NPV need the PulsePeriod left by the first one. SWV and
  // DNPV have no sampling width rule here.
  switch (TechniqueIndex) {
    case kTechScv: records::StaircaseSamplingWidth(SamplingWidth, PulsePeriod); break;
    case kTechDpv:
    case kTechNpv: records::ThirdWidthPulseTiming(PulseWidth, SamplingWidth, PulsePeriod); break;
    default: break;
  }
}

// Both electrodes snap to the same scale, which is also the one listed in the table.
void CParam41A::SnapSensitivity() { records::Snap(Scale(), Sensitivity, SensitivityIndex); }
void CParam41A::SnapSecondSensitivity() { records::Snap(Scale(), Electrode2Sensitivity, Electrode2SensitivityIndex); }

// The code is looked up in a list of number and text; a new warning needs an entry here as well as
// its code.
void CParam41A::ShowReadjustWarning(int code) {
  records::ShowWarningBox(records::WarningFor({{1, "Maximum 5 V/s for two channel measurement."}}, code));
}
