/*
 * Describes the dialogs of the CParam32B record and enforces the rules that tie its parameters
 * together. A table built on first use lists, for each technique, the dialog, the field pairs
 * exchanged with it and the steps to run before or after it; EditParameters works from that table
 * by m_technique. ReadjustParameters then settles conflicts between second channel, electrode
 * swap, auxiliary recording and probe mode. Its order matters: technique rules come first, grids
 * and timings next, and the check for a second channel last, when the probe mode is final.
 */
#include "series/param32b.h"

#include "base/techname.h"
#include "series/param23crows.h"
#include "series/param29rows.h"
#include "setup/readjust.h"

// Must be declared before Table() uses the names. Only two differ from the later-series set; the
// rest are inherited.
template <>
struct records::Names<CParam32B> : records::LaterNames<CParam32B> {
  // The SECM and PSC rows exchange this same member as their constant current, so a cathodic
  // current and a probe current overwrite each other.
  static auto CathodicCurrent() { return &CParam32B::m_constantCurrent; }
  static auto OpenCircuitDuringCleaning() { return &CParam32B::m_openCircuit; }
};

namespace {

using P = CParam32B;
using X = records::Ex<P>;
using namespace records::sets;
using Rows = std::vector<records::DialogRow<P>>;

const records::Scale& Scale() {
  static const records::Scale s = records::HalfDecade(3, 12);
  return s;
}

// CA, i-t: auxiliary recording at 5 ms or more, before the dialog and after it.
using records::series23c::CaAfter;
// Naming the instantiation once lets i-t use the same function as its before and its after step,
// and CA as its before step.
constexpr auto AuxAt5ms = records::series23c::IntervalAux<P>;

// Part of the base fields of CV, LSV, CA and i-t. For CV and LSV the flag may be cleared again in
// ReadjustParameters, when a second channel is in use.
Fs<P> Aux() { return {X(&P::m_auxRecording, &M::m_auxiliarySignalRecording).Late()}; }
Fs<P> Trigger() { return {X(&P::m_externalTrigger, &M::m_externalTriggerStart)}; }
// The sweeps' second electrode with the electrode swap.
Fs<P> SweepE2() { return SweepElectrode2<P>() + Fs<P>{X(&P::m_swapElectrodes, &M::m_swapElectrodes)}; }
// The sweeps and the probe techniques share one m_highResAdc. ReadjustParameters can set it for a
// potentiometric SECM or PSC run, and it then stays set in the record when CV is chosen next.
Fs<P> SweepOptions() { return {X(&P::m_highResAdc, &M::m_highResolutionAdc)}; }
// The probe techniques' two electrodes, positioner and ADC.
Fs<P> Probe() {
  // Shared by SECM, PAC and PSC. SPC lists its fields itself because it has two potentials per
  // electrode and exchanges neither m_i2On, the quiet time nor the ADC choice.
  return {X(&P::m_probeE, &M::m_probeE),          X(&P::m_substrateE, &M::m_substrateE),
          X(&P::m_e2On, &M::m_e2On),              X(&P::m_i2On, &M::m_i2On),
          X(&P::m_sensitivity, &M::m_sensitivity), X(&P::m_sensitivity2, &M::m_e2Sensitivity),
          X(&P::m_quietTime, &M::m_quietTime),    X(&P::m_motor, &M::m_motorSelection),
          X(&P::m_highResAdc, &M::m_highResolutionAdc)};
}
// Holds the pulse alone, unlike the list of the same name for CParam32: m_i2On and the quiet time
// already come from Probe(), which both users of this list add first.
Fs<P> ProbePulse() {
  return {X(&P::m_e1PulseOn, &M::m_e1PulseOn), X(&P::m_pulseE, &M::m_pulseE), X(&P::m_pulseDuration, &M::m_pulseDuration),
          X(&P::m_delayTime, &M::m_delayTime)};
}

// Where a technique has a one-channel and a two-channel dialog, SecondChannel makes the choice.
// The two TPA rows are written out because their dialogs name their members differently; keep the
// conditional row ahead of the plain one, which has no condition to tell the cases apart. The
// two-channel TPA also borrows fields: its E2 potential lives in m_substrateE2, which SPC uses for
// its second substrate potential, and its E2 pulse flag lives in m_e2Scan. The two-channel i-t
// keeps its E2 potential in m_stepE[1] instead.
const records::RecordTable<P>& Table() {
  // Only the first sensitivity has charge values in its list, because CC reads m_sensitivity as a
  // charge scale from index 10 on, as SnapSensitivity shows. The second electrode has current
  // scales only.
  static const records::RecordTable<P> t{
      .rows =
          TwoDialogs<P>({.techniques = {kTechCv},
                         .dialog = "CCv3200B",
                         .fields = Cv<P>() + QuietSens<P>() + SweepOptions() + Aux() +
                                   Fs<P>{X(&P::m_scanCompleteCycles, &M::m_completeCycles)},
                         .after = CopyCycles<P>},
                        "CCv3202B", SweepE2(), SecondChannel<P>, {&M::m_e2Mode}) +
          TwoDialogs<P>({.techniques = {kTechLsv},
                         .dialog = "CLsv3200B",
                         .fields = Lsv<P>() + QuietSens<P>() + SweepOptions() + Aux()},
                        "CLsv3202B", SweepE2(), SecondChannel<P>, {&M::m_e2Mode}) +
          TwoDialogs<P>({.techniques = {kTechCa},
                         .dialog = "CCa3200B",
                         .fields = Ca<P>() + QuietSens<P>() + Aux(),
                         .before = AuxAt5ms,
                         .after = CaAfter<P>},
                        "CCa3202B", Electrode2<P>(&M::m_e2Step), SecondChannel<P>) +
          TwoDialogs<P>({.techniques = {kTechDpv}, .dialog = "CDpv3200B", .fields = Dpv<P>() + QuietSens<P>()},
                        "CDpv3202B", Electrode2<P>(), SecondChannel<P>) +
          TwoDialogs<P>({.techniques = {kTechNpv}, .dialog = "CNpv3200B", .fields = Npv<P>() + QuietSens<P>()},
                        "CNpv3202B", Electrode2<P>(), SecondChannel<P>) +
          TwoDialogs<P>({.techniques = {kTechSwv}, .dialog = "CSwv3200B", .fields = Swv<P>() + QuietSens<P>()},
                        "CSwv3202B", Electrode2<P>(), SecondChannel<P>) +
          TwoDialogs<P>({.techniques = {kTechIt},
                         .dialog = "CIt3200B",
                         .fields = It<P>() + QuietSens<P>() + Scales<P>() + Aux() + Trigger(),
                         .before = AuxAt5ms,
                         .after = AuxAt5ms},
                        "CIt3202B",
                        {X(&P::m_e2On, &M::m_e2On), X(&P::m_i2On, &M::m_i2On), X(El(&P::m_stepE, 1), &M::m_e2Potential),
                         X(&P::m_sensitivity2, &M::m_e2Sensitivity)},
                        SecondChannel<P>) +
          Rows{
              // TPA: the two-channel dialog is the current program's, with its own member names.
              {.techniques = {kTechTpa},
               .dialog = "CTpa3202B",
               .when = SecondChannel<P>,
               .fields = records::series23c::Tpa<P>() + Cycled<P>(&M::m_cycles, &M::m_openCircuit1) + QuietSens<P>() +
                         Fs<P>{X(&P::m_externalTrigger, &M::m_extTrigger), X(&P::m_e2On, &M::m_e2On),
                               X(&P::m_e2Scan, &M::m_e2Pulse), X(&P::m_substrateE2, &M::m_e2Potential),
                               X(&P::m_sensitivity2, &M::m_e2Sensitivity), X::Set(&M::m_sensitivityListKind, 4)},
               .after = CopyCycles<P>},
              {.techniques = {kTechTpa},
               .dialog = "CTpa32B",
               .fields = Tpa<P>() + Cycled<P>(&M::m_numberOfCycles, &M::m_openCircuit) + QuietSens<P>() + Trigger(),
               .after = CopyCycles<P>},
              {.techniques = {kTechCc}, .dialog = "CCc32B", .fields = Cc<P>() + QuietSens<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechBe}, .dialog = "CBe32B", .fields = Be<P>() + Sensitivity<P>()},
              {.techniques = {kTechHmv}, .dialog = "CHmv32B", .fields = Hmv<P>() + QuietSens<P>()},
              records::series23c::CpRow<P>("CCp32B", false),
              {.techniques = {kTechPsa},
               .dialog = "CPsa32B",
               .fields = Psa<P>() + Quiet<P>() + Fs<P>{X(&P::m_sampleInterval, &M::m_sampleInterval)},
               .before = records::series23c::PositiveStrippingCurrent<P>},
              {.techniques = {kTechDpa},
               .dialog = "CDpa32B",
               .fields = Dpa<P>() + Cycled<P>(&M::m_numberOfCycles, &M::m_openCircuitDuringCleaning) + QuietSens<P>() +
                         Trigger(),
               .after = CopyCycles<P>},
              {.techniques = {kTechDdpa},
               .dialog = "CDdpa32B",
               .fields = Ddpa<P>() + Cycled<P>(&M::m_numberOfCycles, &M::m_openCircuitDuringCleaning1) +
                         QuietSens<P>() + Trigger() +
                         Fs<P>{X(&P::m_openCircuitCleaning2, &M::m_openCircuitDuringCleaning2)},
               .after = CopyCycles<P>},
              {.techniques = {kTechCpcr}, .dialog = "CCpcr32B", .fields = Cpcr<P>()},
              {.techniques = {kTechSecm},
               .dialog = "CSecm32B",
               .fields =
                   Probe() + Fs<P>{X(&P::m_xDistance, &M::m_xDistance), X(&P::m_yDistance, &M::m_yDistance),
                                   X(&P::m_incrDistance, &M::m_incrDist), X(&P::m_incrTime, &M::m_incrTime),
                                   X(&P::m_longDirection, &M::m_longTravelDirection), X(&P::m_probeMode, &M::m_mode),
                                   X(&P::m_constantCurrent, &M::m_constantCurrent),
                                   X(&P::m_currentTolerance, &M::m_currentTolerance),
                                   X(&P::m_returnToOrigin, &M::m_returnToOriginAfterRun),
                                   X(&P::m_maxZIncr, &M::m_maxZIncr)}},
              {.techniques = {kTechPac},
               .dialog = "CPac32B",
               .fields = Probe() + ProbePulse() +
                         Fs<P>{X(&P::m_endCurrentRatio, &M::m_stopRatio),
                               X(&P::m_withdrawDistance, &M::m_withdrawDistance), X(&P::m_stopCurrent, &M::m_stopLevel),
                               X(&P::m_stopMode, &M::m_stopMode), X(&P::m_incrTime, &M::m_incrTime),
                               X(&P::m_approachSpeed, &M::m_approachSpeed), X(&P::m_maxZIncr, &M::m_maxIncr)}},
              {.techniques = {kTechPsc},
               .dialog = "CPxc32B",
               .fields = Probe() + ProbePulse() +
                         Fs<P>{X(&P::m_xDistance, &M::m_travelDistance), X(&P::m_incrDistance, &M::m_incrDist),
                               X(&P::m_incrTime, &M::m_incrTime), X(&P::m_stopCurrent, &M::m_stopBelow),
                               X(&P::m_stopCurrentAbove, &M::m_stopAbove), X(&P::m_scanDirection, &M::m_scanDirection),
                               X(&P::m_stopMode, &M::m_stopMode), X(&P::m_probeMode, &M::m_mode),
                               X(&P::m_constantCurrent, &M::m_constantCurrent),
                               X(&P::m_currentTolerance, &M::m_currentTolerance), X(&P::m_maxZIncr, &M::m_maxZIncr)}},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt23a",
               .fields = Ocpt<P>() + Fs<P>{X(&P::m_sampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens<P>(),
               .unexchanged = {&M::m_auxRecord}},
              {.techniques = {kTechStep}, .dialog = "CStep32B", .fields = Step<P>(true) + QuietSens<P>()},
              {.techniques = {kTechIstep}, .dialog = "CCpcs32B", .fields = Istep<P>(true)},
              {.techniques = {kTechSpc},
               .dialog = "CSpc32B",
               .fields = {X(&P::m_probeE, &M::m_probeE1), X(&P::m_probeE2, &M::m_probeE2),
                          X(&P::m_substrateE, &M::m_substrateE1), X(&P::m_substrateE2, &M::m_substrateE2),
                          X(&P::m_e2On, &M::m_e2On), X(&P::m_sensitivity, &M::m_sensitivity),
                          X(&P::m_sensitivity2, &M::m_e2Sensitivity), X(&P::m_xDistance, &M::m_xDistance),
                          X(&P::m_yDistance, &M::m_yDistance), X(&P::m_incrDistance, &M::m_incrDist),
                          X(El(&P::m_stepTime, 0), &M::m_holdTime1), X(El(&P::m_stepTime, 1), &M::m_holdTime2),
                          X(&P::m_longDirection, &M::m_longTravelDirection),
                          X(&P::m_returnToOrigin, &M::m_returnToOriginAfterRun), X(&P::m_motor, &M::m_motorSelection),
                          X(&P::m_createNewPattern, &M::m_createNewPattern).Out()}},
          },
      .sensitivities = {{&P::m_sensitivity, &P::m_sensitivityValue, records::ValuesWithCharges(Scale())},
                        {&P::m_sensitivity2, &P::m_sensitivity2Value, records::Values(Scale())}},
      .noDialog = [](P& r) { records::InvalidTechniqueMessage(r.m_technique); }};
  return t;
}

}  // namespace

const records::RecordTable<CParam32B>& CParam32BTable() { return Table(); }

// The technique is read from the record, so m_technique has to be set before the call. One without
// a row ends in the table's noDialog handler, which shows the invalid-technique message.
int CParam32B::EditParameters() { return records::Edit(*this, Table(), m_technique); }

void CParam32B::ReadjustParameters() {
  records::later::Opening(*this);
  records::later::Windows<false>(*this, records::later::kOrderedLimits);
  const std::int32_t t = m_technique;
  // Any one of the three flags counts as a second channel. Only the CV and LSV rules below use the
  // result, so it does not matter that the probe rules at the end may clear m_e2On.
  const bool twoChannels = m_e2On || m_e2Scan || m_e2DiffScan;
  switch (t) {
    case kTechCv:
    case kTechLsv:
      // Exactly 20 V/s is accepted. Capping does not rescue an electrode swap: at 30 V/s with both
      // in use the rate drops to 20, which is still above 0.25, so the swap is switched off next
      // and two warnings appear.
      if (twoChannels && m_scanRate > 20.0) {
        m_scanRate = 20.0f;
        ShowReadjustWarning(readjust::kTwoChannelScanRate);
      }
      // Here the rate wins and the swap gives way: 0.3 V/s stays and m_swapElectrodes becomes 0.
      // At exactly 0.25 V/s the swap is kept.
      if (m_scanRate > 0.25 && m_swapElectrodes) {
        m_swapElectrodes = 0;
        ShowReadjustWarning(readjust::kSwapScanRate);
      }
      // The second current takes precedence, so the auxiliary flag is cleared and the E2 flags
      // stay as they were.
      if (m_auxRecording && twoChannels) {
        m_auxRecording = 0;
        ShowReadjustWarning(readjust::kAuxTwoCurrents);
      }
      break;
    case kTechSecm:
    // The increment may grow here, but a distance that is too short only brings a warning: a zero
    // X distance gives 0 increments, fewer than the 2 required, and stays zero, whereas PSC below
    // replaces it.
    case kTechSpc: records::series29::ImageGrid(*this); break;
    case kTechPsc:
      // m_xDistance holds the travel distance whatever the scan direction, so a Z scan is checked
      // as well. Zero becomes 1 um.
      if (m_xDistance == 0) {
        m_xDistance = 1.0f;
        ShowReadjustWarning(readjust::kZeroDistance);
      }
      // Has to run before the probe-mode check at the end. A Z scan (2) in constant current (2)
      // falls back to amperometry (0) here, so that check finds nothing to object to: m_i2On and
      // m_e2On survive and the user sees one message. In the reverse order both flags would
      // already have been cleared for a mode that is then given up.
      if (m_scanDirection == 2 && m_probeMode == 2) {
        m_probeMode = 0;
        ShowReadjustWarning(readjust::kZScanConstantCurrent);
      }
      break;
    default: break;
  }
  // Runs for all techniques, after the rules above have settled the values. Members left out of
  // the braces keep the defaults of GridRules. The run time is passed by address, so the interval
  // rule can change it too.
  records::Grids(*this, records::GridRules<P>{.imp = records::ImpDecades<P>, .impt = [](P& r) {
                    records::ImpedanceTimeInterval(r.m_sampleInterval, r.m_frequency, r.m_imptCycles, 5.0, &r.m_runTime);
                  }});
  // Follows the grids, the same order as in CParam32, so that pulse timing starts from the gridded
  // width and period. The rule handed over is the one CParam32 calls directly for DPV and NPV.
  records::Timings<P, false>(*this, records::TimingRules<P>{.pulse = records::ThirdWidthPulseTiming});
  // PAC is absent because its dialog does not exchange m_probeMode; a mode left over from SECM or
  // PSC must not switch off its second channel.
  switch (t) {
    case kTechSecm:
    case kTechPsc:
      // Potentiometry and constant current leave no second channel (potentiometry reads
      // through the high-resolution ADC).
      if (m_probeMode == 1 && (m_i2On || m_e2On)) {
        // Either flag is enough to raise the warning, and both are cleared. A second call then
        // finds them at 0 and stays silent, so repeated readjustment does not repeat the message.
        ShowReadjustWarning(readjust::kNoSecondPotentiometric);
        m_i2On = m_e2On = 0;
        m_highResAdc = 1;
      } else if (m_probeMode == 2 && (m_i2On || m_e2On)) {
        // Differs from the potentiometric case in leaving m_highResAdc as the user set it.
        ShowReadjustWarning(readjust::kNoSecondConstantCurrent);
        m_i2On = m_e2On = 0;
      }
      break;
    default: break;
  }
}

void CParam32B::SnapSensitivity() {
  // Charge scales start at 10 because the current scale, with exponents 3 to 12, fills indexes 0
  // to 9. When the preset applies, Snap must be skipped: it would look for the charge value among
  // the current decades and replace both value and index.
  if (records::ChronocoulometryPreset(m_technique, m_sensitivity, 10, records::ChargeScales(), m_sensitivityValue)) return;
  records::Snap(Scale(), m_sensitivityValue, m_sensitivity);
}
// Needs no preset, since the second sensitivity has no charge entries in the table.
void CParam32B::SnapSecondSensitivity() { records::Snap(Scale(), m_sensitivity2Value, m_sensitivity2); }

void CParam32B::ShowReadjustWarning(int code) {
  // Keys are the readjust codes as this class raises them. Codes 2, 3 and 4 carry the same texts
  // as in CParam32, but 1 and 5 do not, so the two lists cannot be merged.
  records::ShowWarningBox(records::WarningFor(
      {{1, "Maximum 20 V/s for two channel measurement."},
       {2, "Minimum 2 points needed for X direction.\nPlease readjust distance or increment."},
       {3, "Minimum 2 points needed for Y direction.\nPlease readjust distance or increment."},
       {4, "Distance can not be zero.\nPlease readjust distance."},
       {5, "Scan rate must be less than 0.25V/s for electrode swap."},
       {6, "No electrodes swap if both electrode potentials scan."},
       {7, "No electrodes swap if auxiliary channel is turned on."},
       {8, "No constant current mode for Z scan. Automatically changed to Amperometric mode."},
       {9, "No auxiliary channel when two current channels are turned on."},
       {10, "No 2nd channel available for potentiometric mode."},
       {11, "No 2nd channel available for constant current mode."}},
      code));
}
