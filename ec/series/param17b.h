// The parameter records of the single-channel series 17B and 20A: the current program's
// dialog family, decade sensitivities 0.1 ... 1e-12 A/V. 17B has the QCM option and SMPL;
// 20A has eleven impedance bands up to 1 MHz, SSTEP and SWG, and the four chronocoulometry
// entries 12-15 of its sensitivity index.
#pragma once
#include <cstdint>

#include "series/recordfields.h"

namespace records {
template <class R>
struct RecordTable;
}

class CParam17B {
 public:
  CParam17B() = default;
  // Edits the parameters of TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  void SnapSensitivity();  // onto the decades 0.1 ... 1e-12 A/V
  bool operator==(const CParam17B&) const = default;

  std::int32_t AutoSens = 0;
  std::int32_t OpenCircuitPotentialAsCenter = 0;
  std::int32_t EnableFinalE = 0;
  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t QcmOn = 0;
  std::int32_t MeasurementModeAbove100Hz = 0;          // IMP: 1 FT, 0 Single Freq.
  std::int32_t InternalDummyCell = 0, Simulation = 1;  // SMPL
  // IMP bands 10K-100K ... .00001-.0001 Hz (0 Automatic); [0] also IMPT, IMPE.
  std::int32_t ManualSensitivityIndex[10] = {};
  // IMP points per decade: [0..4] bands 0.1-1 ... .00001-.0001 Hz, [5..9] bands 1-10 ... 10K-100K Hz.
  std::int32_t PointsPerDecadeIndex[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t Model = 3200;
  std::int32_t ScalesDuringRun = 3;
  std::int32_t MeasurementMode = 0;  // ECN: 0 Current, 1 Potential, 2 Both
  std::int32_t BiasDcCurrent = 0;
  std::int32_t NumberOfPoints = 4096;
  std::int32_t Gain[4] = {};
  std::int32_t Channel = 0;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 4;  // 0 = 0.1 A/V ... 11 = 1e-12 A/V
  std::int32_t PotentialGain = 4;     // ECN: 0-3 = 1 ... 1000; 4 selects no button
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = 2, SweepSegments = 2;
  float SecondSampleInterval = 0.001f;  // SMPL; a copy of the i-t interval
  float SampleInterval = 0.001f;
  float Sensitivity = 1e-6f;
  float QuietTime = 2, PulseWidth = 0.25f, SecondPulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400, PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100, Phase = 0;
  float EndCurrentRatio = 0, PreelectrolysisE = 0, HoldTimeAtFinalE = 0;
  float LowFrequency = 1, HighFrequency = 10000;
  float Cycles[10] = {1, 1, 1, 1, 10, 5, 2, 1, 1, 1};  // IMP bands 10K-100K ...; [4] also IMPT, IMPE
  float DepositionE = 0, DepositionTime = 0, CathodicCurrent = 0, AnodicCurrent = 0, RotationRate = 0;
  float StepE[6] = {}, StepTime[6] = {100, 100, 100, 100, 100, 100};
  float StepInitE[6] = {}, StepFinalE[6] = {};  // also STEP, ISTEP steps 7-12
  float StepScanRate[6] = {};                   // SSF scan rates; SSTEP sampling widths
  std::int32_t OpenCircuitDuringCleaning = 0, SecondOpenCircuitDuringCleaning = 0;
  std::int32_t CurrentSwitchingPriority = 0;
};

class CParam20A : public records::ClassicCore<1>, public records::ClassicSteps {
 public:
  CParam20A() = default;
  int EditParameters();
  void ReadjustParameters();
  // The decades 0.1 ... 1e-12 A/V; for CC an index 12-15 presets 1e-6 ... 1e-9 instead.
  void SnapSensitivity();
  bool operator==(const CParam20A&) const = default;

  std::int32_t OpenCircuitDuringCleaning = 0, SecondOpenCircuitDuringCleaning = 0;
  std::int32_t AutoSens = 0;
  std::int32_t MeasurementModeAbove100Hz = 0;  // shown by no dialog; limits the IMP amplitude
  std::int32_t AuxiliarySignalRecording = 0;
  std::int32_t EnableFinalE = 0;
  std::int32_t OpenCircuitPotentialAsCenter = 0;
  // IMP bands 100K-1M, 10K-100K ... .00001-.0001 Hz (0 Automatic); [1] also IMPT, IMPE.
  std::int32_t ManualSensitivityIndex[11] = {};
  std::int32_t BiasDcCurrent = -1;
  std::int32_t MeasurementMode = 0;
  // IMP points per decade (0-100) of the bands .00001-.0001 ... 1-10, 10-100, 10K-100K,
  // 1K-10K, 100-1K, 100K-1M Hz, in this order.
  std::int32_t PointsPerDecade[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex = 15;  // 0-11 = 0.1 ... 1e-12 A/V; 12-15 = 1e-6 ... 1e-9 C/V
  std::int32_t CurrentSwitchingPriority = 0;
  // IMP Avrg/Cycles of the bands 10K-100K, 1K-10K, 100K-1M, 100-1K, 10-100, 1-10 Hz (any
  // value), then 0.1-1 ... .00001-.0001 Hz (whole); [5] also IMPT, IMPE.
  float Cycles[11] = {1, 1, 1, 1, 1, 10, 5, 2, 1, 1, 1};
  std::int32_t Model = 2300;
  std::int32_t PotentialGain = 0;
};

const records::RecordTable<CParam17B>& CParam17BTable();
const records::RecordTable<CParam20A>& CParam20ATable();
