// The parameter record of the four-channel series 47: channel 1 (E1), electrodes 2-4 that
// follow the waveform or hold their own potential, and inputs 5-8 with AC coupling and gain 10.
#pragma once
#include <cstdint>

namespace records {
template <class R>
struct RecordTable;
}

class CParam47 {
 public:
  CParam47() = default;
  // Edits TechniqueIndex in the series' dialog: 1 accepted (or no dialog), 0 cancelled.
  int EditParameters();
  void ReadjustParameters();
  // Snap channel k's Sensitivity (A/V) onto the decades 1e-3 ... 1e-9 and set its index.
  void SnapSensitivity1() { SnapChannel(0); }
  void SnapSensitivity2() { SnapChannel(1); }
  void SnapSensitivity3() { SnapChannel(2); }
  void SnapSensitivity4() { SnapChannel(3); }
  void ShowReadjustWarning(int code);
  bool operator==(const CParam47&) const = default;

  std::int32_t E1On = 1;
  std::int32_t ElectrodeOn[7] = {};          // electrodes 2-8
  std::int32_t ElectrodeScan[3] = {};        // the Scan, Step or SSF boxes of electrodes 2-4
  std::int32_t ElectrodeAcCoupling[4] = {};  // electrodes 5-8
  std::int32_t ElectrodeGain10[4] = {};      // electrodes 5-8
  std::int32_t IndependentCell = 0;
  std::int32_t EnableFinalE = 0;
  std::int32_t Model = 2900;
  std::int32_t ScanMode = 0;  // 0 Simultaneous, 1 Sequential
  std::int32_t ScalesDuringRun = 3;
  std::int32_t TechniqueIndex = 0;
  std::int32_t SensitivityIndex[4] = {3, 3, 3, 3};
  float InitE = 0, FinalE = 0, HighE = 0, LowE = 0;
  float ScanRate = 0.1f, IncrE = 0.004f, InitialScanPolarity = 0;
  float NoOfCycles = 2, SweepSegments = 2;
  float SampleInterval = 0.001f;
  float Sensitivity[8] = {1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f};  // [0..3] used
  float QuietTime = 2, PulseWidth = 0.25f, SamplingWidth = 0.0167f;
  float RunTime = 400;  // also FTACV Data Points Per Sine
  float PulsePeriod = 0.2f, Amplitude = 0.025f, Frequency = 100;
  float TotalDataPoints = 0;
  float AuxTime[6] = {};
  // [0] DPA Cleaning E, TPA E of potential 1; [1..3] electrodes 2-4; [8..13] SSF and STEP
  // step E 1-6; [14..19] STEP step E 7-12.
  float PotentialTable[20] = {};
  float StepTime[6] = {100, 100, 100, 100, 100, 100};
  float StepInitE[6] = {};
  float StepFinalE[6] = {};  // also STEP step times 7-12
  float StepScanRate[6] = {};

 private:
  void SnapChannel(int k);
};

const records::RecordTable<CParam47>& CParam47Table();
