/*
 * Defines the dialogs and limits of a multichannel record with four sensitivities and extra input
 * settings for electrodes 5 to 8. Most rows start with a common channel block and then add the
 * technique's own fields, so a change to the block reaches nearly every dialog. Editing uses the
 * static table, while readjusting runs the shared multichannel steps with the number of channels
 * found in the record.
 */
#include "series/param47.h"
#include "base/techname.h"

#include "series/paramcommon.h"

namespace {

using P = CParam47;
using X = records::Ex<P>;
using namespace records::sets;
using records::single::CopyCycles;

// Spans 1e-3 to 1e-9 A/V and serves all four channel sensitivities.
const records::Scale& Scale() {
  static const records::Scale s = records::HalfDecade(3, 9);
  return s;
}

// AC Coupling and Gain 10 of electrodes 5-8.
Fs<P> Inputs() {
  // The record arrays begin at electrode 5, while the dialog member tables are indexed by
  // electrode number: electrode 5 pairs ElectrodeAcCoupling[0] with kAcM[5], and electrode 8 pairs
  // element 3 with kAcM[8].
  Fs<P> v;
  for (int e = 5; e <= 8; ++e) {
    v.push_back(X(El(&P::ElectrodeAcCoupling, e - 5), series::kAcM[e]));
    v.push_back(X(El(&P::ElectrodeGain10, e - 5), series::kGainM[e]));
  }
  return v;
}

// The channel block: electrodes, inputs, Independent Cell and the Scan (Step) Mode group.
Fs<P> Block(Follow follow, std::int32_t M::*mode = &M::m_scanMode) {
  // ScanMode is one record member that can be bound to either of two dialog members. CA and DPA
  // pass m_stepMode; the other rows keep the default m_scanMode, even those with Follow::Step, so
  // the two arguments have to be chosen separately.
  return Channels<P>(4, 1, follow) + Inputs() +
         Fs<P>{X(&P::IndependentCell, &M::m_independentCell), X(&P::ScanMode, mode)};
}

// ACV and SHACV open the same dialog, and this fixed flag, 0 or 1, is what tells it which of them
// is being edited.
Fs<P> Ac(int secondHarmonic) {
  return Block(Follow::Scan) + Acv<P>() + Quiet<P>() + Fs<P>{X::Set(&M::m_secondHarmonic, secondHarmonic)};
}

// Some members are reused under names that do not fit the technique. In STEP, m_stepTime takes
// StepTime in slots 0 to 5 and StepFinalE in slots 6 to 11, and the potentials come from
// PotentialTable[8] onwards. In FTACV, RunTime holds the data points per sine (4 to 256) and
// NoOfCycles is exchanged with m_segments, so neither may be read there as a time or a cycle
// count.
const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          {
              {.techniques = {kTechCv},
               .dialog = "CCv47",
               .fields = Block(Follow::Scan) + Cv<P>() + Quiet<P>() +
                         Fs<P>{X(&P::FinalE, &M::m_finalE), X(&P::EnableFinalE, &M::m_enableFinalE)},
               .after = CopyCycles<P>},
              {.techniques = {kTechLsv}, .dialog = "CLsv47", .fields = Block(Follow::Scan) + Lsv<P>() + Quiet<P>()},
              {.techniques = {kTechCa},
               .dialog = "CCa47",
               .fields = Block(Follow::Step, &M::m_stepMode) + Ca<P>() + Quiet<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechCc},
               .dialog = "CCc47",
               .fields = Block(Follow::Step) + Cc<P>() + Quiet<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechDpv}, .dialog = "CDpv47", .fields = Block(Follow::Scan) + Dpv<P>() + Quiet<P>()},
              {.techniques = {kTechNpv}, .dialog = "CNpv47", .fields = Block(Follow::Scan) + Npv<P>() + Quiet<P>()},
              {.techniques = {kTechSwv}, .dialog = "CSwv47", .fields = Block(Follow::Scan) + Swv<P>() + Quiet<P>()},
              {.techniques = {kTechAcv}, .dialog = "CAcv47", .fields = Ac(0)},
              {.techniques = {kTechShacv}, .dialog = "CAcv47", .fields = Ac(1)},
              {.techniques = {kTechIt},
               .dialog = "CIt47",
               .fields = Block(Follow::None) + MultiIt<P>() + Quiet<P>() + Scales<P>()},
              {.techniques = {kTechDpa},
               .dialog = "CDpa47",
               .fields = Block(Follow::Step, &M::m_stepMode) + MultiDpa<P>() + Quiet<P>() + Scales<P>()},
              {.techniques = {kTechTpa},
               .dialog = "CTpa47",
               .fields = Block(Follow::Step) + MultiTpa<P>() + Quiet<P>() + Scales<P>(),
               .after = CopyCycles<P>},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt47",
               .fields =
                   [] {
                     // OCPT does without the common block and lists its electrode switches itself,
                     // as it needs no scan mode or channel sensitivities.
                     Fs<P> v{X(&P::E1On, &M::m_e1On)};
                     // The offset here is 2, not the 5 used in Inputs(): electrodes 5 to 8 are
                     // ElectrodeOn[3] to ElectrodeOn[6].
                     for (int e = 5; e <= 8; ++e) v.push_back(X(El(&P::ElectrodeOn, e - 2), series::kOnM[e]));
                     return v + Inputs() + Ocpt<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)};
                   }()},
              {.techniques = {kTechSsf},
               .dialog = "CSsf47",
               .fields = Block(Follow::Scan) + MultiSsf<P>(8) + Quiet<P>()},
              {.techniques = {kTechStep},
               .dialog = "CStep47",
               .fields = Block(Follow::Step) + records::Range<P>(&P::PotentialTable, 8, &M::m_stepE, 0, 12) +
                         records::Range<P>(&P::StepTime, 0, &M::m_stepTime, 0, 6) +
                         records::Range<P>(&P::StepFinalE, 0, &M::m_stepTime, 6, 6) +
                         Fs<P>{X(&P::InitE, &M::m_initE), X(&P::SampleInterval, &M::m_sampleInterval),
                               X(&P::NoOfCycles, &M::m_numberOfCycles)} +
                         Quiet<P>()},
              {.techniques = {kTechFtacv},
               .dialog = "CFtacv47",
               .fields = Block(Follow::Scan) + Quiet<P>() +
                         Fs<P>{X(&P::InitE, &M::m_initE), X(&P::FinalE, &M::m_finalE),
                               X(&P::Frequency, &M::m_frequency), X(&P::Amplitude, &M::m_amplitude),
                               X(&P::NoOfCycles, &M::m_segments),
                               X(&P::TotalDataPoints, &M::m_totalDataPoints).Values({8192, 16384, 32768, 65536}),
                               X(&P::RunTime, &M::m_dataPointsPerSine).Values({4, 8, 16, 32, 64, 128, 256})}},
          },
      .sensitivities = [] {
        std::vector<records::SensitivityPair<P>> v;
        // One pair per channel; the bound of 4 has to agree with the 4 given to Channels() and
        // Count().
        for (int k = 0; k < 4; ++k)
          v.push_back({El(&P::SensitivityIndex, k), El(&P::Sensitivity, k), records::Values(Scale())});
        return v;
      }()};
  return t;
}

}  // namespace

const records::RecordTable<CParam47>& CParam47Table() { return Table(); }

int CParam47::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

// The channel count is taken once, after the opening step has run, and the same number goes to
// both later steps, so they agree on which channels are considered.
void CParam47::ReadjustParameters() {
  records::multi::Opening(*this);
  const int count = records::multi::Count(*this, 4);
  records::multi::SimultaneousLimits(*this, count, 12.5001, 12.5f, records::multi::AcPeriodLimits<P>);
  records::multi::FinalESeriesTail(*this, count);
}


void CParam47::ShowReadjustWarning(int code) {
  // The texts come from the list shared by the AC multichannel series, so editing one there
  // changes it for them all.
  records::ShowWarningBox(records::WarningFor(records::multi::AcSeriesWarnings(), code));
}
