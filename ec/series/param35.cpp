/*
 * Ties each technique of the eight-channel series to its dialog and brings the edited record
 * within the limits of a multichannel run. The table built here names the record fields a dialog
 * edits and, for some techniques, a hook that limits values after OK; EditParameters and
 * CParam35Table use the same instance. ReadjustParameters is a separate pass over the record:
 * limits that tighten with the channel count, then the potential window, the rounding grids and
 * the pulse timing. That order matters, since later steps work on values the earlier ones changed.
 */
#include "series/param35.h"

#include "base/techname.h"
#include "series/paramcommon.h"
#include "setup/readjust.h"

namespace {

using P = CParam35;
using X = records::Ex<P>;
using namespace records::sets;
using records::single::CopyCycles;

const records::Scale& Scale() {
  static const records::Scale s = records::HalfDecade(3, 9);
  return s;
}

// The record has one ScanMode for both kinds of dialog; CA passes m_stepMode because its dialog
// keeps the choice there.
Fs<P> Mode(std::int32_t M::*mode = &M::m_scanMode) { return {X(&P::ScanMode, mode)}; }

// The rates and intervals above the series' limits, after OK.
void ScanRateAt10(P& r) {
  if (r.ScanRate > 10.0) r.ScanRate = 10.0f;
}
// The two floors only raise values: a width of 0.0001 becomes 0.0002 for CA and 0.001 for CC,
// which pass different leastWidth values. Larger intervals and widths stay as entered.
void ChronoLimits(P& r, float leastWidth) {
  CopyCycles(r);
  if (r.SampleInterval < 2e-5) r.SampleInterval = 2e-5f;
  if (r.PulseWidth < leastWidth) r.PulseWidth = leastWidth;
}

const records::RecordTable<P>& Table() {
  // SSF and STEP start their channel potentials at 7 instead of 1, because six step potentials
  // take PotentialTable[0..5]; electrodes 2-8 then fill [7..13], the end of the 14 elements.
  // Shifting one range without the other can make them overlap. STEP also keeps its interval in
  // SecondSampleInterval, not in SampleInterval.
  static const records::RecordTable<P> t{
      .rows =
          {
              {.techniques = {kTechCv},
               .dialog = "CCv35",
               .fields = Channels<P>(8, 1, Follow::Scan) + Cv<P>() + Quiet<P>() + Mode() +
                         Fs<P>{X(&P::ScanCompleteCycles, &M::m_completeCycles)},
               .after =
                   [](P& r) {
                     ScanRateAt10(r);
                     CopyCycles(r);
                   }},
              {.techniques = {kTechLsv},
               .dialog = "CLsv35",
               .fields = Channels<P>(8, 1, Follow::Scan) + Lsv<P>() + Quiet<P>() + Mode(),
               .after = ScanRateAt10},
              {.techniques = {kTechCa},
               .dialog = "CCa35",
               .fields = Channels<P>(8, 1, Follow::Step) + Ca<P>() + Quiet<P>() + Mode(&M::m_stepMode),
               .after = [](P& r) { ChronoLimits(r, 0.0002f); }},
              {.techniques = {kTechCc},
               .dialog = "CCc35",
               .fields = Channels<P>(8, 1, Follow::Step) + Cc<P>() + Quiet<P>() + Mode(),
               .after = [](P& r) { ChronoLimits(r, 0.001f); }},
              {.techniques = {kTechDpv},
               .dialog = "CDpv35",
               .fields = Channels<P>(8, 1, Follow::Scan) + Dpv<P>() + Quiet<P>()},
              {.techniques = {kTechNpv},
               .dialog = "CNpv35",
               .fields = Channels<P>(8, 1, Follow::Scan) + Npv<P>() + Quiet<P>()},
              {.techniques = {kTechSwv},
               .dialog = "CSwv35",
               .fields = Channels<P>(8, 1, Follow::Scan) + Swv<P>() + Quiet<P>() + Mode()},
              {.techniques = {kTechIt},
               .dialog = "CIt35",
               .fields = Channels<P>(8, 1, Follow::None) + MultiIt<P>() + Quiet<P>() + Scales<P>()},
              {.techniques = {kTechDpa},
               .dialog = "CDpa35",
               .fields = Channels<P>(8, 1, Follow::Step) + MultiDpa<P>() + Quiet<P>() + Scales<P>()},
              {.techniques = {kTechTpa},
               .dialog = "CTpa35",
               .fields = Channels<P>(8, 1, Follow::Step) + MultiTpa<P>() + Quiet<P>() + Scales<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechOcpt}, .dialog = "COcpt23", .fields = Ocpt<P>()},
              {.techniques = {kTechSsf},
               .dialog = "CSsf35",
               .fields = Channels<P>(8, 7, Follow::Scan) + MultiSsf<P>(0) + Quiet<P>()},
              {.techniques = {kTechStep},
               .dialog = "CStep35",
               .fields = Channels<P>(8, 7, Follow::Step) + records::Range<P>(&P::PotentialTable, 0, &M::m_stepE, 0, 6) +
                         records::Range<P>(&P::StepTime, 0, &M::m_stepTime, 0, 6) +
                         Fs<P>{X(&P::InitE, &M::m_initE), X(&P::SecondSampleInterval, &M::m_sampleInterval),
                               X(&P::NoOfCycles, &M::m_numberOfCycles)} +
                         Quiet<P>()},
          },
      .sensitivities = [] {
        std::vector<records::SensitivityPair<P>> v;
        // One index and value pair for each channel; the bound must match the length of both
        // arrays.
        for (int k = 0; k < 8; ++k)
          v.push_back({El(&P::SensitivityIndex, k), El(&P::Sensitivity, k), records::Values(Scale())});
        return v;
      }()};
  return t;
}

}  // namespace

const records::RecordTable<CParam35>& CParam35Table() { return Table(); }

int CParam35::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam35::ReadjustParameters() {
  records::multi::Opening(*this);
  const int count = records::multi::Count(*this, 8);
  const std::int32_t t = TechniqueIndex;
  if (count > 1 && ScanMode == 0) {
    // The selected channels share 5 V/s: four at 2 V/s make 8, so the rate is cut to 1.25 before
    // the 0.1 step is applied. A product of exactly 5 passes.
    if (t == kTechCv && static_cast<double>(ScanRate) * count > 5.0) {
      ShowReadjustWarning(readjust::kMultiScanRate);
      ScanRate = static_cast<float>(5.0 / count);
      records::QuantizeToStep(ScanRate, 0.1f, 0);
    } else if ((t == kTechCa || t == kTechCc || t == kTechIt) && static_cast<double>(SampleInterval) / count < 0.0002) {
      ShowReadjustWarning(readjust::kMultiInterval);
      // The least interval that leaves each channel 0.0002 s, moved up to a 0.0005 s grid. With
      // four channels at 0.0005 s, p is 0.0008 and p / step is 1.6, truncated to 1 and raised to
      // 2, which gives 0.001 s. Without the + 1 the result would stay at 0.0005 s, too short for
      // four.
      const float p = static_cast<float>(count * static_cast<double>(0.0002f));
      const double step = 0.0005f;
      SampleInterval = static_cast<float>((records::Trunc(p / step) + 1) * step);
    } else if (t == kTechDpv || t == kTechNpv) {
      records::PulseTiming(PulseWidth, SamplingWidth, PulsePeriod);
    }
  }
  // Techniques without a case of their own, such as i-t, SSF and STEP, also go through
  // SweepDirection, so adding a technique means deciding whether that default suits it.
  switch (t) {
    case kTechCv:
    case kTechCa: records::PotentialWindow(InitE, HighE, LowE, InitialScanPolarity); break;
    case kTechOcpt: records::WindowOrder(HighE, LowE); break;
    case kTechDpa:
    case kTechTpa: break;
    default: records::SweepDirection(InitE, FinalE, HighE, LowE, InitialScanPolarity);
  }
  switch (t) {
    case kTechCv:
    case kTechLsv: records::NearGrid(SampleInterval, 0.001f); break;
    case kTechCa:
    case kTechCc: records::GradedPulseWidth(PulseWidth); break;
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
      for (float* v : {&IncrE, &PulseWidth, &PulsePeriod}) records::GridDown(*v, 0.001f);
      break;
    case kTechTpa: records::multi::TpaGrid(*this); break;
    default: break;
  }
  if (t == kTechScv) records::StaircaseSamplingWidth(SamplingWidth, PulsePeriod);
  // Has to follow the grid step, which changes PulseWidth and PulsePeriod separately and so can
  // upset the timing set in the multichannel branch above.
  if (t == kTechDpv || t == kTechNpv) records::PulseTiming(PulseWidth, SamplingWidth, PulsePeriod);
}


void CParam35::ShowReadjustWarning(int code) {
  records::ShowWarningBox(records::WarningFor({{0, "Scan rate readjusted for multichannal measurements."},
                                               {1, "Sampling interval readjusted for multichannal measurements."},
                                               {2, "At least one channel needs to be selected."}},
                                              code));
}
