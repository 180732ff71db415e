/*
 * Ties one parameter record to its technique dialogs and brings the entered values within their
 * limits. A static table pairs record fields with dialog members for each technique, and editing
 * passes that table on together with the chosen technique. Readjustment then changes the record in
 * place in two passes, potentials and limits first, intervals and run time second. Sensitivities
 * are handled apart from this, each value being snapped together with its index.
 */
#include "series/param53.h"

#include "base/techname.h"
#include "series/paramcommon.h"
#include "setup/readjust.h"

namespace {

using P = CParam53;
using X = records::Ex<P>;
using records::El;
using records::M;
using Fs = records::Fields<P>;

const records::Scale& Scale() {
  static const records::Scale s = records::UpwardDecade(1, 12);
  return s;
}

// The i-t and ICHRG interval also goes into SampleInterval after OK.
Fs TimeInterval() {
  return {X(&P::TimeSampleInterval, &M::m_sampleInterval), X(&P::SampleInterval, &M::m_sampleInterval).Out()};
}

// StepTime[2] and StepTime[3] carry the high and low hold times of the ICHRG row;
// ReadjustParameters clears them by these indices, so both places must change together.
const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows = {
          {.techniques = {kTechCv},
           .dialog = "CCv53",
           .fields = {X(&P::InitE, &M::m_initE), X(&P::HighE, &M::m_highE), X(&P::LowE, &M::m_lowE),
                      X(&P::ScanRate, &M::m_scanRate), X(&P::SweepSegments, &M::m_segments).Bias(0.01f),
                      X(&P::SampleInterval, &M::m_sampleInterval), X(&P::InitialScanPolarity, &M::m_scanPolarity)}},
          {.techniques = {kTechLsv},
           .dialog = "CLsv53",
           .fields = {X(&P::InitE, &M::m_initE), X(&P::FinalE, &M::m_finalE), X(&P::ScanRate, &M::m_scanRate),
                      X(&P::SampleInterval, &M::m_sampleInterval)}},
          {.techniques = {kTechIt},
           .dialog = "CIt53",
           .fields = Fs{X(&P::InitE, &M::m_chargeDischargeE), X(&P::RunTime, &M::m_runTime)} + TimeInterval()},
          {.techniques = {kTechOcpt},
           .dialog = "COcpt53",
           .fields = {X(&P::RunTime, &M::m_runTime), X(&P::TimeSampleInterval, &M::m_sampleInterval),
                      X(&P::HighE, &M::m_highE), X(&P::LowE, &M::m_lowE)}},
          {.techniques = {kTechIchrg},
           .dialog = "CCp53",
           .fields = Fs{X(&P::ChargingCurrent, &M::m_anodicCurrent), X(&P::DischargingCurrent, &M::m_cathodicCurrent),
                        X(&P::HighE, &M::m_highELimit), X(&P::LowE, &M::m_lowELimit),
                        X(El(&P::StepTime, 0), &M::m_cathodicTime), X(El(&P::StepTime, 1), &M::m_anodicTime),
                        X(El(&P::StepTime, 2), &M::m_highEHoldTime), X(El(&P::StepTime, 3), &M::m_lowEHoldTime),
                        X(&P::InitialScanPolarity, &M::m_polarity), X(&P::SweepSegments, &M::m_segments).Bias(0.001f)} +
                     TimeInterval() + Fs{X(&P::CurrentSwitchingPriority, &M::m_switchPriority)}},
      }};
  return t;
}

}  // namespace

const records::RecordTable<CParam53>& CParam53Table() { return Table(); }

int CParam53::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam53::ReadjustParameters() {
  // Rounding comes first, so the window and direction rules below compare potentials already on
  // the 1 mV grid.
  records::single::RoundPotentials(*this);
  switch (TechniqueIndex) {
    case kTechCv:
      // The window with a final potential; one counter, the segments.
      records::FreeWindow({InitE, HighE, LowE, FinalE, InitialScanPolarity, SweepSegments, nullptr, EnableFinalE});
      // The grid precedes the minimum check. At 0.1 V/s an entry of 0.001 V gives 0.001 / 0.1 * 5
      // = 0.05, below 1, so the interval becomes 0.1 / 5 = 0.02 V.
      records::GridDown(SampleInterval, 0.0001f);
      // At least the distance swept in 0.2 s.
      if (static_cast<double>(SampleInterval) / ScanRate * 5.0 < 1.0) SampleInterval = static_cast<float>(ScanRate / 5.0);
      break;
    case kTechOcpt: records::WindowOrder(HighE, LowE); break;
    case kTechIchrg:
      records::WindowOrder(HighE, LowE);
      // Holds already at zero raise no warning, so readjusting the same record again stays silent.
      if (CurrentSwitchingPriority == 1 && (StepTime[2] > 0 || StepTime[3] > 0)) {
        ShowReadjustWarning(readjust::kNoPotentialHold);
        StepTime[2] = StepTime[3] = 0;
      }
      break;
    // i-t lands here along with LSV, although its dialog exchanges no FinalE; the value already in
    // the record is used.
    default: records::SweepDirection(InitE, FinalE, HighE, LowE, InitialScanPolarity);
  }
  // Must follow the first switch, because the ladder has to receive the CV interval after its
  // minimum is applied.
  switch (TechniqueIndex) {
    case kTechCv:
    case kTechLsv: records::SampleIntervalLadder(SampleInterval); break;
    case kTechIt: records::ItTiming(RunTime, TimeSampleInterval); break;
    default: break;
  }
}

void CParam53::SnapSensitivity() {
  static const std::vector<float> kCc = {1e-6f, 1e-7f, 1e-8f, 1e-9f};
  // Presets start at index 12, past the twelve decades of Scale(), so index 13 stands for 1e-7. A
  // handled preset returns early and skips the ordinary snap.
  if (records::ChronocoulometryPreset(TechniqueIndex, SensitivityIndex, 12, kCc, Sensitivity)) return;
  records::Snap(Scale(), Sensitivity, SensitivityIndex);
}

void CParam53::SnapSecondSensitivity() { records::Snap(Scale(), Electrode2Sensitivity, Electrode2SensitivityIndex); }

// Only code 1 has a text here; another warning needs its own entry.
void CParam53::ShowReadjustWarning(int code) {
  records::ShowWarningBox(records::WarningFor({{1, "No potential hold if polarity change is time priority."}}, code));
}
