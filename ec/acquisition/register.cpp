// The runner's loop table: one entry per technique; where a technique has a
// second-channel loop, the entry chooses by the run's options.
#include "acquisition/acquisition.h"
#include "base/techname.h"
#include "instrument/run.h"

namespace {

// Sweep alone uses this test. The other wrappers check only m_e2On and m_e2Scan, so m_e2DiffScan
// by itself never picks a dual loop there.
bool Electrode2(const CRun& r) { return r.m_e2On || r.m_e2Scan || r.m_e2DiffScan; }

void Sweep(CRun& r, platform::DrawContext* dc) {
  if (Electrode2(r)) {
    r.m_twoChannelData = 1;
    // Electrode2 already holds here, so with both scan flags clear m_e2On must be the one that is
    // set. The swap loop therefore runs only without a scan on the second electrode:
    // m_swapElectrodes together with m_e2Scan still goes to RunSweepDual.
    if (r.m_swapElectrodes && !r.m_e2Scan && !r.m_e2DiffScan) acq::RunSweepSwap(r, dc);
    else acq::RunSweepDual(r, dc);
  } else if (r.m_auxRecord) {
    // The auxiliary signal uses the same dual loop but leaves m_twoChannelData as it was.
    acq::RunSweepDual(r, dc);
  } else {
    acq::RunSweep(r, dc);
  }
}

void Staircase(CRun& r, platform::DrawContext* dc) {
  // The comma keeps the assignment and the call in one statement under the if, with the flag set
  // before the loop starts.
  if (r.m_e2On || r.m_e2Scan) r.m_twoChannelData = 1, acq::RunStaircaseDual(r, dc);
  else acq::RunStaircase(r, dc);
}

void Chronoamp(CRun& r, platform::DrawContext* dc) {
  // Two tests are needed because m_auxRecord alone also takes the dual loop, yet must not set the
  // flag.
  if (r.m_e2On || r.m_e2Scan) r.m_twoChannelData = 1;
  if (r.m_e2On || r.m_e2Scan || r.m_auxRecord) acq::RunChronoampDual(r, dc);
  else acq::RunChronoamp(r, dc);
}

void PulseVolt(CRun& r, platform::DrawContext* dc) {
  if (r.m_e2On || r.m_e2Scan) r.m_twoChannelData = 1, acq::RunPulseVoltDual(r, dc);
  else acq::RunPulseVolt(r, dc);
}

void SquareWave(CRun& r, platform::DrawContext* dc) {
  if (r.m_e2On || r.m_e2Scan) r.m_twoChannelData = 1, acq::RunSquareWaveDual(r, dc);
  else acq::RunSquareWave(r, dc);
}

void Amperometric(CRun& r, platform::DrawContext* dc) {
  if (r.m_i2On) r.m_twoChannelData = 1;
  if (r.m_i2On || r.m_auxRecord) acq::RunAmperometricDual(r, dc);
  else acq::RunAmperometric(r, dc);
}

// m_e2Scan counts twice: it selects the dual loop here, and inside that loop it makes channel 2
// record the difference of its two pulses instead of their mean.
void Dpa(CRun& r, platform::DrawContext* dc) {
  if (r.m_e2On || r.m_e2Scan) r.m_twoChannelData = 1, acq::RunDpaDual(r, dc);
  else acq::RunDpa(r, dc);
}

void Tpa(CRun& r, platform::DrawContext* dc) {
  if (r.m_e2On || r.m_e2Scan) r.m_twoChannelData = 1, acq::RunTpaDual(r, dc);
  else acq::RunTpa(r, dc);
}

// Both targets set m_auxRecord themselves, to 1 or 0, before they enter their shared body, which
// reads it again.
void SweepStep(CRun& r, platform::DrawContext* dc) {
  if (r.m_auxRecord) acq::RunSweepStepAux(r, dc);
  else acq::RunSweepStep(r, dc);
}

// Noise: the current or the potential alone, or both; any other mode runs nothing.
void Noise(CRun& r, platform::DrawContext* dc) {
  if (r.m_ecnMode == 0 || r.m_ecnMode == 1) acq::RunNoise(r, dc);
  else if (r.m_ecnMode == 2) acq::RunNoiseBoth(r, dc);
}

// Unlike the wrappers above, this one reads m_twoChannelData and does not set it, so the value
// must be in place before the call.
void Chronopot(CRun& r, platform::DrawContext* dc) {
  if (r.m_auxRecord || r.m_twoChannelData) acq::RunChronopotAux(r, dc);
  else acq::RunChronopot(r, dc);
}

}  // namespace

// The wrappers test the options on each call, not at registration, so a changed option takes
// effect at the next run without registering again.
void RegisterAcquisitionLoops() {
  CRun::RegisterLoop(kTechCv, &Sweep);
  CRun::RegisterLoop(kTechLsv, &Sweep);
  CRun::RegisterLoop(kTechScv, &Staircase);
  CRun::RegisterLoop(kTechTafel, &acq::RunTafel);
  CRun::RegisterLoop(kTechCa, &Chronoamp);
  CRun::RegisterLoop(kTechCc, &acq::RunChronocoul);
  CRun::RegisterLoop(kTechDpv, &PulseVolt);
  CRun::RegisterLoop(kTechNpv, &PulseVolt);
  CRun::RegisterLoop(kTechSwv, &SquareWave);
  CRun::RegisterLoop(kTechIt, &Amperometric);
  CRun::RegisterLoop(kTechCp, &Chronopot);
  CRun::RegisterLoop(kTechDpa, &Dpa);
  CRun::RegisterLoop(kTechTpa, &Tpa);
  // No wrapper is needed: both differences of this technique come from channel 1.
  CRun::RegisterLoop(kTechDdpa, &acq::RunDdpa);
  CRun::RegisterLoop(kTechDnpv, &acq::RunDnpv);
  CRun::RegisterLoop(kTechSsf, &SweepStep);
  CRun::RegisterLoop(kTechStep, &acq::RunMultiStep);
  CRun::RegisterLoop(kTechIpad, &acq::RunIpad);
  CRun::RegisterLoop(kTechBe, &acq::RunBulkElectrolysis);
  CRun::RegisterLoop(kTechPsa, &acq::RunPsa);
  CRun::RegisterLoop(kTechCpcr, &acq::RunCurrentRamp);
  CRun::RegisterLoop(kTechOcpt, &acq::RunOcpTime);
  CRun::RegisterLoop(kTechIstep, &acq::RunMultiCurrentStep);
  CRun::RegisterLoop(kTechEcn, &Noise);
  CRun::RegisterLoop(kTechAcv, &acq::RunAcVolt);
  CRun::RegisterLoop(kTechShacv, &acq::RunAcVolt);
  CRun::RegisterLoop(kTechHmv, &acq::RunHmv);
  CRun::RegisterLoop(kTechSwg, &acq::RunSquareWaveGenerator);
  CRun::RegisterLoop(kTechSmpl, &acq::RunSamplingScheme);
  CRun::RegisterLoop(CRun::kSamplingDiagnosticLoop, &acq::RunSamplingDiagnostic);
  CRun::RegisterLoop(kTechLvdt, &acq::RunLvdtMonitor);
  CRun::RegisterLoop(kTechFtacv, &acq::RunFtAcv);
  CRun::RegisterLoop(kTechSisecm, &acq::RunSisecm);
}
