// The parameter record of the second eight-channel series 35A: the channel model of series 35
// with a ±10 V range, an Independent Cell option, Enable Final E for CV, AC voltammetry in
// both harmonics, FT AC voltammetry, twelve potential steps and a caller-set limit mode.
#pragma once
#include <cstdint>

namespace records {
template <class R>
struct RecordTable;
}

class CParam35A {
 public:
  CParam35A() = default;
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
  bool operator==(const CParam35A&) const = default;

  std::int32_t E1On = 1;
  std::int32_t ElectrodeOn[7] = {};    // electrodes 2-8
  std::int32_t ElectrodeScan[7] = {};  // their Scan, Step or SSF boxes
  std::int32_t IndependentCell = 0;
  std::int32_t EnableFinalE = 0;  // CV: the scan ends at FinalE
  std::int32_t Model = 2900;
  // Set by the caller, shown by no dialog: 1 the 2000 Hz multichannel AC limit; 2, 3 the AC
  // period limit; below 2 also the single-channel speed limits.
  std::int32_t LimitMode = 2;
  std::int32_t ScanMode = 0;  // 0 Simultaneous, 1 Sequential
  std::int32_t ScalesDuringRun = 3;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex[8] = {3, 3, 3, 3, 3, 3, 3, 3};  // channels 1-8
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = 2, SweepSegments = 2;  // NoOfCycles: STEP cycles, FTACV sweep segments
  float SampleInterval = 0.001f;
  float Sensitivity[8] = {1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f};
  float QuietTime = 2, PulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400;  // also FTACV Data Points Per Sine
  float PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100;
  float TotalDataPoints = 0;  // FTACV: 8192 ... 65536
  float AuxTime[6] = {};
  // [0] DPA Cleaning E, TPA E of potential 1; [1..7] electrodes 2-8; [8..13] SSF step E;
  // [8..19] STEP step E of steps 1-12.
  float PotentialTable[20] = {};
  float StepTime[6] = {100, 100, 100, 100, 100, 100};
  float StepInitE[6] = {};
  float StepFinalE[6] = {};  // also STEP step times 7-12
  float StepScanRate[6] = {};

 private:
  void SnapChannel(int k);
};

const records::RecordTable<CParam35A>& CParam35ATable();
