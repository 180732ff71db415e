#include "acquisition/acquisition.h"
#include "instrument/run.h"

void RegisterAcquisitionLoops() {
  CRun::RegisterLoop(0, &acq::RunSweep);
  CRun::RegisterLoop(1, &acq::RunSweep);
  CRun::RegisterLoop(2, &acq::RunStaircase);
  CRun::RegisterLoop(3, &acq::RunTafel);
  CRun::RegisterLoop(4, &acq::RunChronoamp);
  CRun::RegisterLoop(5, &acq::RunChronocoul);
  CRun::RegisterLoop(6, &acq::RunPulseVolt);
  CRun::RegisterLoop(7, &acq::RunPulseVolt);
  CRun::RegisterLoop(8, &acq::RunSquareWave);
  CRun::RegisterLoop(11, &acq::RunAmperometric);
  CRun::RegisterLoop(15, &acq::RunChronopot);
}
