// The parameter record of the eight-channel series 35: channel 1 (E1) and electrodes 2-8,
// each switched on and following the waveform or held at its own potential.
#pragma once
#include <cstdint>

namespace records {
template <class R>
struct RecordTable;
}

class CParam35 {
 public:
  CParam35() = default;
  // Edits TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  // Snap channel k's Sensitivity (A/V) onto the decades 1e-3 ... 1e-9 and set its index.
  void SnapSensitivity1() { SnapChannel(0); }
  void SnapSensitivity2() { SnapChannel(1); }
  void SnapSensitivity3() { SnapChannel(2); }
  void SnapSensitivity4() { SnapChannel(3); }
  void SnapSensitivity5() { SnapChannel(4); }
  void SnapSensitivity6() { SnapChannel(5); }
  void SnapSensitivity7() { SnapChannel(6); }
  void SnapSensitivity8() { SnapChannel(7); }
  void ShowReadjustWarning(int code);
  bool operator==(const CParam35&) const = default;

  std::int32_t E1On = 1;
  std::int32_t ElectrodeOn[7] = {};    // electrodes 2-8
  std::int32_t ElectrodeScan[7] = {};  // their Scan, Step or SSF boxes
  std::int32_t ScanCompleteCycles = 0;
  std::int32_t Model = 2900;
  std::int32_t ScanMode = 0;  // 0 Simultaneous, 1 Sequential
  std::int32_t ScalesDuringRun = 3;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex[8] = {3, 3, 3, 3, 3, 3, 3, 3};  // channels 1-8
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = 2, SweepSegments = 2;
  float SecondSampleInterval = 0.001f, SampleInterval = 0.001f;
  float Sensitivity[8] = {1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f};
  float QuietTime = 2, PulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400, PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100;
  float AuxTime[6] = {};
  // [0] DPA Cleaning E, TPA E of potential 1; [1..7] electrodes 2-8. SSF, STEP: [0..5] the
  // step potentials, [7..13] electrodes 2-8.
  float PotentialTable[14] = {};
  float StepTime[6] = {100, 100, 100, 100, 100, 100};
  float StepInitE[6] = {}, StepFinalE[6] = {}, StepScanRate[6] = {};

 private:
  void SnapChannel(int k);
};

const records::RecordTable<CParam35>& CParam35Table();
