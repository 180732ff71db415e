// The runner's filter and gain selection, made for the run's set-up.
#include <utility>

#include "base/techname.h"
#include "controls/autofilter.h"
#include "instrument/run.h"

void SelectRunGainsAndFilters(CRun& run) {
  const int t = run.m_technique;
  CAutoFilter f;
  f.ampMode = run.m_accessory;
  f.autoSens = run.m_autoSens;
  f.technique = t;
  f.sensitivity1 = run.m_swapElectrodes ? run.m_sens2Index : run.m_sensIndex;
  f.sensitivity2 = run.m_swapElectrodes ? run.m_sensIndex : run.m_sens2Index;
  // Chronopotentiometry's second current is recorded on the range set for it
  // (the dispatcher cleared the second-electrode index; its copy keeps it).
  // So is the surface interrogation's substrate (the probe's range is channel 1's).
  const bool cpSecondCurrent = t == kTechCp && run.m_twoChannelData;
  if (cpSecondCurrent || t == kTechSisecm) f.sensitivity2 = run.m_sensIndex2Copy;
  f.ieFilterChoice1 = run.m_ieFilter;
  f.ieFilterChoice2 = run.m_ieFilter2;
  f.scanRate = run.m_scanRate, f.pulseWidth = run.m_pulseWidth;
  f.sampleWidth = run.m_sampleWidth, f.stepPeriod = run.m_period;
  f.frequency = run.m_freq, f.stepTime = run.m_si, f.sampleInterval = run.m_sampleInterval;
  for (int k = 0; k < 6; ++k) f.stepTimes[k] = 0;
  for (int k : {1, 2, 4, 5}) f.stepTimes[k] = run.m_stepTime[k];
  if (t == kTechSisecm) {
    f.secondChannelMode = run.m_scanDirection, f.firstChannelMode = run.m_smplChannel;
    f.stepTime = run.m_stepTime[0], f.stepTime2 = run.m_stepTime[1];
    f.scanRate = run.m_stepRate[0], f.scanRate2 = run.m_stepRate[1];
    f.pulseWidth = run.m_pulseWidth2;
    std::swap(f.sensitivity1, f.sensitivity2);
  }
  f.SelectGains();
  run.m_wSens = f.rangeCode1;
  run.m_wGain[0] = f.gainStage1A, run.m_wGain[1] = f.gainStage1B, run.m_wGain[2] = f.gainStage1C;
  run.m_wExtRange2 = f.moduleSwitch, run.m_wExtRange1 = f.moduleRange;
  run.m_wSens2 = f.rangeCode2;
  run.m_wGain2[0] = f.gainStage2A, run.m_wGain2[1] = f.gainStage2B, run.m_wGain2[2] = f.gainStage2C;
  // Filters left at 0 are chosen for the time scale; chosen ones are held to what the range allows.
  if (run.m_eFilter == 0) run.m_eFilter = f.AutoPotentialFilter();
  run.m_ieFilter = run.m_ieFilter == 0 ? f.AutoIeFilter() : f.LimitIeFilter();
  run.m_rcFilter = f.rcCode1;
  if (run.m_signalFilter == 0) run.m_signalFilter = f.AutoSignalFilter();
  run.m_ieFilter2 = run.m_ieFilter2 == 0 ? f.AutoIe2Filter() : f.LimitIe2Filter();
  run.m_rcFilter2 = f.rcCode2;
  if (run.m_signalFilter2 == 0) run.m_signalFilter2 = f.AutoSignal2Filter();
}
