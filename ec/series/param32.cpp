/*
 * Ties the CParam32 record to its dialogs and corrects its values after editing. One table, built
 * on first use, pairs record fields with dialog members for each technique: the rows shared with
 * the series 29 first, then the scanning-probe rows. EditParameters works from that table by
 * m_technique. ReadjustParameters changes the record in place in a fixed order, two-channel limits
 * before grids and grids before pulse timing, and reports through ShowReadjustWarning. The table's
 * sensitivity lists and both Snap methods draw on a single scale.
 */
#include "series/param32.h"

#include <cmath>

#include "base/techname.h"
#include "series/param29rows.h"
#include "setup/readjust.h"

// Makes CV segments and CA and CC steps share m_stepCount, with m_stepCountCopy as the copy. It
// must come before Table(), because a specialization has to be declared before its first use.
template <>
struct records::Names<CParam32> : records::StepCountNames<CParam32> {};

namespace {

using P = CParam32;
using X = records::Ex<P>;
using namespace records::sets;
using Rows = std::vector<records::DialogRow<P>>;

// The index picked in a dialog and the index found by Snap must count the same entries, so both
// have to come from this scale.
const records::Scale& Scale() {
  static const records::Scale s = records::HalfDecade(3, 12);
  return s;
}

// The probe techniques' two electrodes: the probe, the substrate (switched by m_e2On) and
// their sensitivities.
Fs<P> Electrodes() {
  return {X(&P::m_probeE, &M::m_probeE), X(&P::m_substrateE, &M::m_substrateE), X(&P::m_e2On, &M::m_e2On),
          X(&P::m_sensitivity, &M::m_sensitivity), X(&P::m_sensitivity2, &M::m_e2Sensitivity)};
}
// PAC, PSC: the probe pulse before each sample and the second current.
Fs<P> ProbePulse() {
  // PAC and PSC get the quiet time and m_i2On from this list; the SECM row does not use it and
  // names those two fields itself.
  return {X(&P::m_e1PulseOn, &M::m_e1PulseOn), X(&P::m_pulseE, &M::m_pulseE), X(&P::m_pulseDuration, &M::m_pulseDuration),
          X(&P::m_delayTime, &M::m_delayTime), X(&P::m_i2On, &M::m_i2On), X(&P::m_quietTime, &M::m_quietTime)};
}
// PAC, SECM: where the approach stops and how the probe moves back.
Fs<P> Approach() {
  // PSC leaves this list out because it exchanges m_stopCurrent with m_stopBelow instead of
  // m_stopLevel: the same field is the stop level of an approach and the lower limit of a scan.
  return {X(&P::m_endCurrentRatio, &M::m_stopRatio), X(&P::m_maxZIncr, &M::m_maxIncr),
          X(&P::m_withdrawDistance, &M::m_withdrawDistance), X(&P::m_stopCurrent, &M::m_stopLevel),
          X(&P::m_stopMode, &M::m_stopMode)};
}

void InvalidTechnique(P& r) { records::InvalidTechniqueMessage(r.m_technique); }

// Some fields change meaning with the technique. The two-electrode CA exchanges m_e2Scan as its E2
// step, PSC keeps its travel distance in m_xDistance, and SPC puts its first potentials in
// m_probeE and m_substrateE and its hold times in m_stepTime[0] and [1]. Values therefore carry
// over when the technique changes.
const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          records::series29::Rows<P>({.cv1 = "CCv3200",
                                      .cv2 = "CCv3202",
                                      .lsv1 = "CLsv3200",
                                      .lsv2 = "CLsv3202",
                                      .ca1 = "CCa32",
                                      .ca2 = "CCa3202",
                                      .cc = "CCc32",
                                      .dpv1 = "CDpv3200",
                                      .dpv2 = "CDpv3202",
                                      .npv1 = "CNpv3200",
                                      .npv2 = "CNpv3202",
                                      .swv1 = "CSwv3200",
                                      .swv2 = "CSwv3202",
                                      .it1 = "CIt3200",
                                      .it2 = "CIt3202",
                                      .be = "CBe32",
                                      .psa = "CPsa32",
                                      .dpa = "CDpa32",
                                      .tpa = "CTpa32",
                                      .ddpa = "CDdpa32"},
                                     {X(&P::m_swapElectrodes, &M::m_swapElectrodes)}, {X(&P::m_e2Scan, &M::m_e2Step)}) +
          Rows{
              {.techniques = {kTechSecm},
               .dialog = "CSecm32",
               .fields = Electrodes() + Approach() +
                         Fs<P>{X(&P::m_xDistance, &M::m_xDistance), X(&P::m_yDistance, &M::m_yDistance),
                               X(&P::m_incrDistance, &M::m_incrDist), X(&P::m_incrTime, &M::m_incrTime),
                               X(&P::m_longDirection, &M::m_longTravelDirection), X(&P::m_probeMode, &M::m_mode),
                               X(&P::m_samplingScheme, &M::m_dataSamplingScheme), X(&P::m_quietTime, &M::m_quietTime),
                               X(&P::m_currentTolerance, &M::m_currentTolerance),
                               X(&P::m_returnToOrigin, &M::m_returnToOriginAfterRun),
                               X(&P::m_approachBeforeImaging, &M::m_approachSurfaceBeforeImaging),
                               X(&P::m_i2On, &M::m_i2On)}},
              {.techniques = {kTechPac}, .dialog = "CPac32", .fields = Electrodes() + ProbePulse() + Approach()},
              {.techniques = {kTechPsc},
               .dialog = "CPxc32",
               .fields = Electrodes() + ProbePulse() +
                         Fs<P>{X(&P::m_xDistance, &M::m_travelDistance), X(&P::m_incrDistance, &M::m_incrDist),
                               X(&P::m_incrTime, &M::m_incrTime), X(&P::m_stopCurrent, &M::m_stopBelow),
                               X(&P::m_stopCurrentAbove, &M::m_stopAbove), X(&P::m_scanDirection, &M::m_scanDirection),
                               X(&P::m_stopMode, &M::m_stopMode), X(&P::m_probeMode, &M::m_mode)}},
              {.techniques = {kTechSsf},
               .dialog = "CSsf",
               .fields = Ssf<P>() + QuietSens<P>(),
               .unexchanged = {&M::m_auxRecord}},
              {.techniques = {kTechSpc},
               .dialog = "CSc32",
               .fields = {X(&P::m_probeE, &M::m_probeE1), X(&P::m_probeE2, &M::m_probeE2),
                          X(&P::m_substrateE, &M::m_substrateE1), X(&P::m_substrateE2, &M::m_substrateE2),
                          X(&P::m_e2On, &M::m_e2On), X(&P::m_sensitivity, &M::m_sensitivity),
                          X(&P::m_sensitivity2, &M::m_e2Sensitivity), X(&P::m_xDistance, &M::m_xDistance),
                          X(&P::m_yDistance, &M::m_yDistance), X(&P::m_incrDistance, &M::m_incrDist),
                          X(El(&P::m_stepTime, 0), &M::m_holdTime1), X(El(&P::m_stepTime, 1), &M::m_holdTime2),
                          X(&P::m_longDirection, &M::m_longTravelDirection),
                          X(&P::m_returnToOrigin, &M::m_returnToOriginAfterRun),
                          X(&P::m_createNewPattern, &M::m_createNewPattern).Out()}},
          },
      .sensitivities = {{&P::m_sensitivity, &P::m_sensitivityValue, records::Values(Scale())},
                        {&P::m_sensitivity2, &P::m_sensitivity2Value, records::Values(Scale())}},
      .noDialog = InvalidTechnique};
  return t;
}

}  // namespace

const records::RecordTable<CParam32>& CParam32Table() { return Table(); }

int CParam32::EditParameters() { return records::Edit(*this, Table(), m_technique); }

void CParam32::ReadjustParameters() {
  records::later::Opening(*this, true);
  // Comes before the grid and timing steps so that they work on the corrected width and period.
  // DPV with E2 on, a width of 0.05 s and a period of 0.1 s leaves here with 0.1 s and 0.2 s; SWV
  // at 50 Hz leaves with 20 Hz.
  records::series29::TwoChannelLimits(*this);
  records::later::Windows<false>(*this, records::later::kOrderedOcpt);
  const std::int32_t t = m_technique;
  switch (t) {
    case kTechCv:
    case kTechLsv:
      // The test has a margin above the limit it sets: 0.255 V/s stays as entered, while 0.3 V/s
      // becomes 0.25 V/s with a warning.
      if (m_differentialScan && m_scanRate > 0.256) {
        ShowReadjustWarning(readjust::kDiffCvScanRate);
        m_scanRate = 0.25f;
      }
      records::SampleIntervalLadder(m_sampleInterval);
      break;
    case kTechCa:
    case kTechCc: records::GradedPulseWidth(m_pulseWidth); break;
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
      // One step serves both units, 1 mV for the increment and 1 ms for the two times. The
      // pointers let the loop change the members themselves.
      for (float* v : {&m_incrE, &m_pulseWidth, &m_pulsePeriod}) records::GridDown(*v, 0.001f);
      break;
    case kTechBe:
      records::NearGrid(m_sampleInterval, 0.1f);
      records::NearGrid(m_preelectrolysisTime, 1.0f);
      break;
    case kTechPsa: records::NearGrid(m_sampleInterval, 0.001f); break;
    // Entries 3 and 4 are times: 0.005 s becomes 0, but 0.01 s stays, since its float value of
    // about 0.0099999998 is still above the threshold of 0.0099999.
    case kTechTpa: records::series29::TpaIncrement(m_incrE, m_field74[3], m_field74[4]); break;
    case kTechSecm:
    // Both axes share one increment, so a long X can spoil a short Y. With X 3000, Y 10 and an
    // increment of 1, doubling stops at 8 (3000 / 8 = 375), and Y then has 10 / 8 = 1.25
    // increments and gets its warning.
    case kTechSpc: records::series29::ImageGrid(*this); break;
    case kTechPsc:
      // Only an exact zero is replaced; a negative distance passes unchanged.
      if (m_xDistance == 0) {
        m_xDistance = 1.0f;
        ShowReadjustWarning(readjust::kZeroDistance);
      }
      break;
    default: break;
  }
  // A second switch, because DPV and NPV need their timing worked out from the width and period
  // that the first one has put on the grid.
  switch (t) {
    case kTechScv: records::StaircaseSamplingWidth(m_samplingWidth, m_pulsePeriod); break;
    case kTechDpv:
    case kTechNpv: records::ThirdWidthPulseTiming(m_pulseWidth, m_samplingWidth, m_pulsePeriod); break;
    default: break;
  }
}

// No charge preset comes first, as it does in CParam32B, so CC snaps on the same scale as the
// other techniques.
void CParam32::SnapSensitivity() { records::Snap(Scale(), m_sensitivityValue, m_sensitivity); }
void CParam32::SnapSecondSensitivity() { records::Snap(Scale(), m_sensitivity2Value, m_sensitivity2); }

void CParam32::ShowReadjustWarning(int code) {
  // The keys have to match the readjust codes raised for this class. They belong to this series
  // alone: code 1 is the SWV frequency here but the two-channel scan rate in CParam32B.
  records::ShowWarningBox(records::WarningFor(
      {{0, "Minimum 0.1 sec pulse width for two channel measurement."},
       {1, "Maximum 20 Hz for two channel measurement."},
       {2, "Minimum 2 points needed for X direction.\nPlease readjust distance or increment."},
       {3, "Minimum 2 points needed for Y direction.\nPlease readjust distance or increment."},
       {4, "Distance can not be zero.\nPlease readjust distance."},
       {5, "Maximum 0.25V/s scan rate for differential CV scan."}},
      code));
}
