// The fields that the single-channel records of the series 17 ... 38 hold alike, with the
// defaults those series share. A record derives from both and declares what is its own
// (flags, sensitivity indexes, impedance band tables, model).
#pragma once
#include <cstdint>

namespace records {

// Potentials, rates, times and the other scalars; `Cycles` is the series' default cycle
// count and segment count.
template <int Cycles>
struct ClassicCore {
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = Cycles, SweepSegments = Cycles;
  float SecondSampleInterval = 0.001f, SampleInterval = 0.001f;
  float Sensitivity = 1e-6f;
  float QuietTime = 2, PulseWidth = 0.25f, SecondPulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400, PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100;
  float EndCurrentRatio = 0, PreelectrolysisE = 0, HoldTimeAtFinalE = 0;
  float LowFrequency = 1, HighFrequency = 10000;
  bool operator==(const ClassicCore&) const = default;
};

// Stripping, currents and the step tables.
struct ClassicSteps {
  float DepositionE = 0, DepositionTime = 0, CathodicCurrent = 0, AnodicCurrent = 0, RotationRate = 0;
  std::int32_t ScalesDuringRun = 3;  // one more than the dialogs' list position
  float StepE[6] = {}, StepTime[6] = {100, 100, 100, 100, 100, 100};  // SONIC: on, off, sonication timers
  float StepInitE[6] = {};     // SSF sweep starts; also STEP, ISTEP steps 7-12
  float StepFinalE[6] = {};    // SSF sweep ends; also STEP, ISTEP step times 7-12
  float StepScanRate[6] = {};  // SSF scan rates; SSTEP sampling widths of steps 2, 4, 6
  bool operator==(const ClassicSteps&) const = default;
};

// The options and indexes of the single-channel series 17, 17A, 20A, 23A and 23B.
struct ClassicOptions {
  bool operator==(const ClassicOptions&) const = default;
  std::int32_t OpenCircuitDuringCleaning = 0, SecondOpenCircuitDuringCleaning = 0;
  std::int32_t AutoSens = 0;
  std::int32_t MeasurementModeAbove100Hz = 0;  // IMP: non-zero FT, 0 Single Freq.
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 15;
  std::int32_t CurrentSwitchingPriority = 0;
  std::int32_t Model = 2300;
};

// The nine impedance bands 10K-100K ... 0.0001-0.001 Hz of 17, 17A and 23A.
struct NineBands {
  bool operator==(const NineBands&) const = default;
  std::int32_t ManualSensitivityIndex[9] = {};  // [0] also IMPT, IMPE
  std::int32_t PointsPerDecadeIndex[4] = {};    // bands 0.1-1 ... .0001-.001 Hz
  float Cycles[5] = {10, 5, 2, 1, 1};           // [0] IMPT/IMPE below 10 Hz; [1..4] bands 0.1-1 ... .0001-.001 Hz
};

// The later-named records (23C ... 32B): Init, Final, High and Low E, the scan rate, the
// increment and the initial polarity.
struct LaterWindow {
  bool operator==(const LaterWindow&) const = default;
  float m_initE = 0, m_finalE = 0, m_highE = 0, m_lowE = 0;
  float m_scanRate = 0.1f, m_incrE = 0.004f, m_initPolarity = 0;
};

// Their times, pulse and A.C. values and bulk electrolysis; m_preelectrolysisTime is also the
// hold time at Final E of the Tafel plot.
struct LaterTimes {
  bool operator==(const LaterTimes&) const = default;
  float m_quietTime = 2, m_pulseWidth = 0.25f, m_samplingWidth = 0.0167f;
  float m_runTime = 400, m_pulsePeriod = 0.2f, m_amplitude = 0.025f, m_frequency = 100;
  float m_endCurrentRatio = 0, m_preelectrolysisE = 0, m_preelectrolysisTime = 0;
};

// Their six-entry tables: the step potentials ([1] is also E2 of the two-channel dialogs) and
// times; the SSF sweeps, whose starts and ends are also steps 7-12 and their times of STEP and
// ISTEP, and whose rates are also the SSTEP sample widths in [1], [3], [5].
struct LaterSteps {
  bool operator==(const LaterSteps&) const = default;
  float m_stepE[6] = {};
  float m_stepTime[6] = {100, 100, 100, 100, 100, 100};
  float m_sweepInitE[6] = {}, m_sweepFinalE[6] = {}, m_sweepScanRate[6] = {};
};

// The fields of the single-channel series with the current program's dialogs (17B, 38B):
// the QCM, impedance, noise (ECN) and sampling (SMPL) options besides the common blocks.
struct CurrentDialogFields : ClassicCore<2>, ClassicSteps {
  bool operator==(const CurrentDialogFields&) const = default;

  std::int32_t AutoSens = 0;
  std::int32_t OpenCircuitPotentialAsCenter = 0;
  std::int32_t EnableFinalE = 0;
  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t MeasurementModeAbove100Hz = 0;          // IMP: 1 FT, 0 Single Freq.
  std::int32_t InternalDummyCell = 0, Simulation = 1;  // SMPL
  // IMP bands 10K-100K ... .00001-.0001 Hz as sensitivity positions (0 Automatic); [0] also
  // IMPT, IMPE.
  std::int32_t ManualSensitivityIndex[10] = {};
  // IMP points per decade: [0..4] bands 0.1-1 ... .00001-.0001 Hz, [5..9] bands 1-10 ... 10K-100K Hz.
  std::int32_t PointsPerDecadeIndex[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t Model = 3200;
  std::int32_t MeasurementMode = 0;  // ECN: 0 Current, 1 Potential, 2 Both
  std::int32_t BiasDcCurrent = 0;
  std::int32_t NumberOfPoints = 4096;
  std::int32_t Gain[4] = {};
  std::int32_t Channel = 0;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 4;  // the position in the series' list
  std::int32_t PotentialGain = 4;     // ECN: 0-3 = 1 ... 1000; 4 selects no button
  float Phase = 0;                    // SMPL
  // IMP time or cycles of the bands 10K-100K ... .00001-.0001 Hz; [4] also IMPT, IMPE below 10 Hz.
  float Cycles[10] = {1, 1, 1, 1, 10, 5, 2, 1, 1, 1};
  std::int32_t OpenCircuitDuringCleaning = 0, SecondOpenCircuitDuringCleaning = 0;
  std::int32_t CurrentSwitchingPriority = 0;
};

// The multichannel records (35, 35A, 47): channel 1's E1 On box, the run options and the
// scalars and tables they hold alike.
struct MultiCore {
  bool operator==(const MultiCore&) const = default;
  std::int32_t E1On = 1;
  std::int32_t Model = 2900;
  std::int32_t ScanMode = 0;  // 0 Simultaneous, 1 Sequential
  std::int32_t ScalesDuringRun = 3;
  std::int32_t TechniqueIndex = 0;
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = 2, SweepSegments = 2;
  float SampleInterval = 0.001f;
  float QuietTime = 2, PulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400, PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100;
  float AuxTime[6] = {};
  float StepTime[6] = {100, 100, 100, 100, 100, 100};
  float StepInitE[6] = {}, StepFinalE[6] = {}, StepScanRate[6] = {};
};

// Snaps a channel's sensitivity (A/V) onto the nearest decade 1e-3 ... 1e-9 and sets its index.
void SnapMultiChannel(float& value, std::int32_t& index);

// SnapSensitivity1 ... SnapSensitivityN of a multichannel record R (its Sensitivity and
// SensitivityIndex arrays).
template <class R, int N>
struct ChannelSnaps {
  bool operator==(const ChannelSnaps&) const = default;
  void SnapSensitivity1() { SnapChannel(0); }
  void SnapSensitivity2() { SnapChannel(1); }
  void SnapSensitivity3() { SnapChannel(2); }
  void SnapSensitivity4() { SnapChannel(3); }
  void SnapSensitivity5() requires(N > 4) { SnapChannel(4); }
  void SnapSensitivity6() requires(N > 5) { SnapChannel(5); }
  void SnapSensitivity7() requires(N > 6) { SnapChannel(6); }
  void SnapSensitivity8() requires(N > 7) { SnapChannel(7); }

 private:
  void SnapChannel(int k) {
    R& r = static_cast<R&>(*this);
    SnapMultiChannel(r.Sensitivity[k], r.SensitivityIndex[k]);
  }
};

}  // namespace records
