/*
 * Describes the dialogs of series 35A in one table and limits the record's speeds by channel count
 * and by LimitMode. EditParameters runs the dialog that the table gives for the current technique;
 * ReadjustParameters then works on the same record in two stages. The shared multichannel rules
 * come first, with AcLimit passed in for the AC techniques, and the fixed ceilings and floor
 * follow only when LimitMode is below 2. LimitMode therefore has to be set before
 * ReadjustParameters is called, and its default of 2 skips the second stage.
 */
#include "series/param35a.h"

#include "base/techname.h"
#include "series/paramcommon.h"
#include "setup/readjust.h"

namespace {

using P = CParam35A;
using X = records::Ex<P>;
using namespace records::sets;
using records::single::CopyCycles;

const records::Scale& Scale() {
  static const records::Scale s = records::HalfDecade(3, 9);
  return s;
}

// Every technique but OCPT: Independent Cell and the Scan (or Step) Mode group.
Fs<P> Cell(std::int32_t M::*mode = &M::m_scanMode) {
  // CA and DPA pass m_stepMode, where their dialogs keep the choice; the other techniques use the
  // default, and all of them store it in ScanMode.
  return {X(&P::IndependentCell, &M::m_independentCell), X(&P::ScanMode, mode)};
}

// ACV and SHACV share one dialog class and the same record fields. Only the constant put into
// m_secondHarmonic tells the dialog which is meant: 0 for ACV, 1 for SHACV.
Fs<P> Ac(int secondHarmonic) {
  return Channels<P>(8, 1, Follow::Scan) + Acv<P>() + Quiet<P>() + Cell() +
         Fs<P>{X::Set(&M::m_secondHarmonic, secondHarmonic)};
}

const records::RecordTable<P>& Table() {
  // Electrodes 2-8 keep PotentialTable[1..7] in every row with channels, so the step potentials
  // start at 8. In STEP, dialog step 12 is element 11 and lands in PotentialTable[19], the last of
  // the 20. Its step times are split: elements 0-5 go to StepTime and 6-11 to StepFinalE, so step
  // 7's time is StepFinalE[0]. Because fields are reused like this, a value left by one technique
  // can mean something else in the next.
  static const records::RecordTable<P> t{
      .rows =
          {
              {.techniques = {kTechCv},
               .dialog = "CCv35A",
               .fields = Channels<P>(8, 1, Follow::Scan) + Cv<P>() + Quiet<P>() + Cell() +
                         Fs<P>{X(&P::FinalE, &M::m_finalE), X(&P::EnableFinalE, &M::m_enableFinalE)},
               .after = CopyCycles<P>},
              {.techniques = {kTechLsv},
               .dialog = "CLsv35A",
               .fields = Channels<P>(8, 1, Follow::Scan) + Lsv<P>() + Quiet<P>() + Cell()},
              {.techniques = {kTechCa},
               .dialog = "CCa35A",
               .fields = Channels<P>(8, 1, Follow::Step) + Ca<P>() + Quiet<P>() + Cell(&M::m_stepMode),
               .after = CopyCycles<P>},
              {.techniques = {kTechCc},
               .dialog = "CCc35A",
               .fields = Channels<P>(8, 1, Follow::Step) + Cc<P>() + Quiet<P>() + Cell(),
               .after = CopyCycles<P>},
              {.techniques = {kTechDpv},
               .dialog = "CDpv35A",
               .fields = Channels<P>(8, 1, Follow::Scan) + Dpv<P>() + Quiet<P>() + Cell()},
              {.techniques = {kTechNpv},
               .dialog = "CNpv35A",
               .fields = Channels<P>(8, 1, Follow::Scan) + Npv<P>() + Quiet<P>() + Cell()},
              {.techniques = {kTechSwv},
               .dialog = "CSwv35A",
               .fields = Channels<P>(8, 1, Follow::Scan) + Swv<P>() + Quiet<P>() + Cell()},
              {.techniques = {kTechAcv}, .dialog = "CAcv35A", .fields = Ac(0)},
              {.techniques = {kTechShacv}, .dialog = "CAcv35A", .fields = Ac(1)},
              {.techniques = {kTechIt},
               .dialog = "CIt35A",
               .fields = Channels<P>(8, 1, Follow::None) + MultiIt<P>() + Quiet<P>() + Scales<P>() + Cell()},
              {.techniques = {kTechDpa},
               .dialog = "CDpa35A",
               .fields =
                   Channels<P>(8, 1, Follow::Step) + MultiDpa<P>() + Quiet<P>() + Scales<P>() + Cell(&M::m_stepMode)},
              {.techniques = {kTechTpa},
               .dialog = "CTpa35A",
               .fields = Channels<P>(8, 1, Follow::Step) + MultiTpa<P>() + Quiet<P>() + Scales<P>() + Cell(),
               .after = CopyCycles<P>},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt23a",
               .fields = Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf},
               .dialog = "CSsf35A",
               .fields = Channels<P>(8, 1, Follow::Scan) + MultiSsf<P>(8) + Quiet<P>() + Cell()},
              {.techniques = {kTechStep},
               .dialog = "CStep35A",
               .fields = Channels<P>(8, 1, Follow::Step) +
                         records::Range<P>(&P::PotentialTable, 8, &M::m_stepE, 0, 12) +
                         records::Range<P>(&P::StepTime, 0, &M::m_stepTime, 0, 6) +
                         records::Range<P>(&P::StepFinalE, 0, &M::m_stepTime, 6, 6) +
                         Fs<P>{X(&P::InitE, &M::m_initE), X(&P::SampleInterval, &M::m_sampleInterval),
                               X(&P::NoOfCycles, &M::m_numberOfCycles)} +
                         Quiet<P>() + Cell()},
              {.techniques = {kTechFtacv},
               .dialog = "CFtacv35B",
               .fields = Channels<P>(8, 1, Follow::Scan) + Quiet<P>() + Cell() +
                         Fs<P>{X(&P::InitE, &M::m_initE), X(&P::FinalE, &M::m_finalE),
                               X(&P::Frequency, &M::m_frequency), X(&P::Amplitude, &M::m_amplitude),
                               X(&P::NoOfCycles, &M::m_segments),
                               X(&P::TotalDataPoints, &M::m_totalDataPoints).Values({8192, 16384, 32768, 65536}),
                               X(&P::RunTime, &M::m_dataPointsPerSine).Values({4, 8, 16, 32, 64, 128, 256})}},
          },
      .sensitivities = [] {
        std::vector<records::SensitivityPair<P>> v;
        // Each channel gets its own index and value pair, but all eight draw on the same scale.
        for (int k = 0; k < 8; ++k)
          v.push_back({El(&P::SensitivityIndex, k), El(&P::Sensitivity, k), records::Values(Scale())});
        return v;
      }()};
  return t;
}

}  // namespace

const records::RecordTable<CParam35A>& CParam35ATable() { return Table(); }

int CParam35A::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

// ACV and SHACV in simultaneous mode: at most 2000 Hz over all channels (limit mode 1), or
// the period limit (modes 2 and 3); the warning before.
static void AcLimit(P& r, int count) {
  // A LimitMode other than 1, 2 or 3 leaves the frequency as it is here.
  if (r.LimitMode == 1) {
    if (static_cast<double>(r.Frequency) * count > 2000.0) {
      r.ShowReadjustWarning(readjust::kMultiFrequency);
      r.Frequency = static_cast<float>(2000.0 / count);
      // Truncating after the division keeps the total under the limit: three channels at 1000 Hz
      // make 3000, the share is 666.67 and 666 is stored, 1998 in all. Rounding up to 667 would
      // give 2001.
      r.Frequency = static_cast<float>(records::Trunc(r.Frequency));
    }
  } else if (r.LimitMode == 2 || r.LimitMode == 3) {
    records::multi::AcPeriodLimits(r, count);
  }
}

void CParam35A::ReadjustParameters() {
  records::multi::Opening(*this);
  const int count = records::multi::Count(*this, 8);
  const std::int32_t t = TechniqueIndex;
  records::multi::SimultaneousLimits(*this, count, 25.0001, 25.0f, AcLimit);
  records::multi::FinalESeriesTail(*this, count);
  // These limits test the stored values whatever the channel count, so they come after the
  // multichannel rules and see what those left.
  if (LimitMode < 2) {
    switch (t) {
      case kTechCv:
      case kTechLsv:
        // The margin lets float rounding through. Near 10000 a float moves in steps of about
        // 0.00098, so the next value above the ceiling, 10000.00098, still passes without a
        // warning, while the one after it is cut back to 10000.
        if (ScanRate > 10000.001) {
          ScanRate = 10000.0f;
          ShowReadjustWarning(readjust::kScanRateCeiling);
        }
        break;
      case kTechAcv:
      case kTechShacv:
        // Same kind of margin as for the scan rate: 5000 itself passes, and a clearly higher
        // frequency is cut with a warning.
        if (Frequency > 5000.001) {
          Frequency = 5000.0f;
          ShowReadjustWarning(readjust::kFrequencyCeiling);
        }
        break;
      case kTechCa:
      case kTechCc:
      case kTechIt:
        if (SampleInterval < 2e-6) {
          SampleInterval = 2e-6f;
          ShowReadjustWarning(readjust::kIntervalFloor);
        }
        break;
      default: break;
    }
  }
}


// The texts come from the list in records::multi, so rewording one there changes what this series
// shows.
void CParam35A::ShowReadjustWarning(int code) {
  records::ShowWarningBox(records::WarningFor(records::multi::AcSeriesWarnings(), code));
}
