// The runner's loop table: one entry per technique; where a technique has a
// second-channel loop, the entry chooses by the run's options.
#include "acquisition/acquisition.h"
#include "instrument/run.h"

namespace {

bool Electrode2(const CRun& r) { return r.m_e2On || r.m_e2Scan || r.m_e2DiffScan; }

void Sweep(CRun& r, platform::DrawContext* dc) {
  if (Electrode2(r)) {
    r.m_twoChannelData = 1;
    if (r.m_swapElectrodes && !r.m_e2Scan && !r.m_e2DiffScan) acq::RunSweepSwap(r, dc);
    else acq::RunSweepDual(r, dc);
  } else if (r.m_auxRecord) {
    acq::RunSweepDual(r, dc);
  } else {
    acq::RunSweep(r, dc);
  }
}

void Staircase(CRun& r, platform::DrawContext* dc) {
  if (r.m_e2On || r.m_e2Scan) r.m_twoChannelData = 1, acq::RunStaircaseDual(r, dc);
  else acq::RunStaircase(r, dc);
}

void Chronoamp(CRun& r, platform::DrawContext* dc) {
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

void Dpa(CRun& r, platform::DrawContext* dc) {
  if (r.m_e2On || r.m_e2Scan) r.m_twoChannelData = 1, acq::RunDpaDual(r, dc);
  else acq::RunDpa(r, dc);
}

void Tpa(CRun& r, platform::DrawContext* dc) {
  if (r.m_e2On || r.m_e2Scan) r.m_twoChannelData = 1, acq::RunTpaDual(r, dc);
  else acq::RunTpa(r, dc);
}

void SweepStep(CRun& r, platform::DrawContext* dc) {
  if (r.m_auxRecord) acq::RunSweepStepAux(r, dc);
  else acq::RunSweepStep(r, dc);
}

// Noise: the current or the potential alone, or both; any other mode runs nothing.
void Noise(CRun& r, platform::DrawContext* dc) {
  if (r.m_ecnMode == 0 || r.m_ecnMode == 1) acq::RunNoise(r, dc);
  else if (r.m_ecnMode == 2) acq::RunNoiseBoth(r, dc);
}

void Chronopot(CRun& r, platform::DrawContext* dc) {
  if (r.m_auxRecord || r.m_twoChannelData) acq::RunChronopotAux(r, dc);
  else acq::RunChronopot(r, dc);
}

}  // namespace

void RegisterAcquisitionLoops() {
  CRun::RegisterLoop(0, &Sweep);
  CRun::RegisterLoop(1, &Sweep);
  CRun::RegisterLoop(2, &Staircase);
  CRun::RegisterLoop(3, &acq::RunTafel);
  CRun::RegisterLoop(4, &Chronoamp);
  CRun::RegisterLoop(5, &acq::RunChronocoul);
  CRun::RegisterLoop(6, &PulseVolt);
  CRun::RegisterLoop(7, &PulseVolt);
  CRun::RegisterLoop(8, &SquareWave);
  CRun::RegisterLoop(11, &Amperometric);
  CRun::RegisterLoop(15, &Chronopot);
  CRun::RegisterLoop(18, &Dpa);
  CRun::RegisterLoop(19, &Tpa);
  CRun::RegisterLoop(20, &acq::RunDdpa);
  CRun::RegisterLoop(22, &acq::RunDnpv);
  CRun::RegisterLoop(27, &SweepStep);
  CRun::RegisterLoop(29, &acq::RunMultiStep);
  CRun::RegisterLoop(33, &acq::RunIpad);
  CRun::RegisterLoop(12, &acq::RunBulkElectrolysis);
  CRun::RegisterLoop(16, &acq::RunPsa);
  CRun::RegisterLoop(21, &acq::RunCurrentRamp);
  CRun::RegisterLoop(26, &acq::RunOcpTime);
  CRun::RegisterLoop(32, &acq::RunMultiCurrentStep);
  CRun::RegisterLoop(37, &Noise);
  CRun::RegisterLoop(9, &acq::RunAcVolt);
  CRun::RegisterLoop(10, &acq::RunAcVolt);
  CRun::RegisterLoop(13, &acq::RunHmv);
  CRun::RegisterLoop(35, &acq::RunSquareWaveGenerator);
  CRun::RegisterLoop(38, &acq::RunSamplingScheme);
  CRun::RegisterLoop(-38, &acq::RunSamplingDiagnostic);  // the Simulation option: no instrument
  CRun::RegisterLoop(40, &acq::RunLvdtMonitor);
  CRun::RegisterLoop(41, &acq::RunFtAcv);
}
