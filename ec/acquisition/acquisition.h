// The acquisition loops of the sweep, step, pulse, staircase, square wave,
// amperometric and chronopotentiometric techniques. Each loop is a function of
// the runner; RegisterAcquisitionLoops enters them into the runner's loop table.
#pragma once
#include <cstdint>
#include <string>

class CRun;
struct RunRegisters;
namespace platform {
class DrawContext;
}

// Enters every loop of this library into CRun's loop table. The program calls it
// once at start-up, before the first run.
void RegisterAcquisitionLoops();

namespace acq {

// Sample timer words for a period in seconds: reload, prescaler mode, divider.
void SetSampleTimer(RunRegisters& r, float seconds);
// Averaging count (a power of two up to 32768) and its exponent for a sampling time.
void SetAveragingCount(RunRegisters& r, float seconds);
// v rounded up to one significant digit (v > 0).
float RoundUpOneDigit(float v);

// Galvanostat range for a current: stores the range (0-9) in *range and returns
// the value whose DAC word sets the current (10^-r A on range r gives 1.0).
// booster: the amplifier booster halves range 0. NaN leaves *range and returns 0.
float PickGalvanostatRange(float current, bool booster, std::int32_t* range);

// The loops. A "Dual" loop records a second channel beside channel 1: the current
// of a second working electrode or, with the auxiliary signal, a voltage.
void RunSweep(CRun& r, platform::DrawContext* dc);             // CV, LSV
void RunSweepDual(CRun& r, platform::DrawContext* dc);         // CV, LSV with a second channel
void RunSweepSwap(CRun& r, platform::DrawContext* dc);         // CV, LSV swept on electrode 2
void RunTafel(CRun& r, platform::DrawContext* dc);             // Tafel plot
void RunChronoamp(CRun& r, platform::DrawContext* dc);         // CA
void RunChronoampDual(CRun& r, platform::DrawContext* dc);     // CA with a second channel
void RunChronocoul(CRun& r, platform::DrawContext* dc);        // CC
void RunPulseVolt(CRun& r, platform::DrawContext* dc);         // DPV, NPV
void RunPulseVoltDual(CRun& r, platform::DrawContext* dc);     // DPV, NPV, two currents
void RunStaircase(CRun& r, platform::DrawContext* dc);         // SCV
void RunStaircaseDual(CRun& r, platform::DrawContext* dc);     // SCV, two currents
void RunSquareWave(CRun& r, platform::DrawContext* dc);        // SWV
void RunSquareWaveDual(CRun& r, platform::DrawContext* dc);    // SWV, two currents
void RunAmperometric(CRun& r, platform::DrawContext* dc);      // i-t
void RunAmperometricDual(CRun& r, platform::DrawContext* dc);  // i-t with a second channel
void RunChronopot(CRun& r, platform::DrawContext* dc);         // CP
void RunChronopotAux(CRun& r, platform::DrawContext* dc);      // CP with a second channel
void RunDpa(CRun& r, platform::DrawContext* dc);               // DPA
void RunDpaDual(CRun& r, platform::DrawContext* dc);           // DPA with a second electrode
void RunDdpa(CRun& r, platform::DrawContext* dc);              // DDPA
void RunTpa(CRun& r, platform::DrawContext* dc);               // TPA
void RunTpaDual(CRun& r, platform::DrawContext* dc);           // TPA with a second electrode
void RunIpad(CRun& r, platform::DrawContext* dc);              // IPAD
void RunSweepStep(CRun& r, platform::DrawContext* dc);         // SSF
void RunSweepStepAux(CRun& r, platform::DrawContext* dc);      // SSF with the auxiliary voltage
void RunMultiStep(CRun& r, platform::DrawContext* dc);         // STEP
void RunSpecialStep(CRun& r, platform::DrawContext* dc);       // SSTEP (no programme: records nothing)
void RunSpareStep(CRun& r, platform::DrawContext* dc);         // nothing calls it
void RunDnpv(CRun& r, platform::DrawContext* dc);              // DNPV
void RunMultiCurrentStep(CRun& r, platform::DrawContext* dc);  // ISTEP
void RunCurrentRamp(CRun& r, platform::DrawContext* dc);       // CPCR
void RunPsa(CRun& r, platform::DrawContext* dc);               // PSA
void RunNoise(CRun& r, platform::DrawContext* dc);             // ECN, current or potential
void RunNoiseBoth(CRun& r, platform::DrawContext* dc);         // ECN, current and potential
void RunOcpTime(CRun& r, platform::DrawContext* dc);           // OCPT
void RunBulkElectrolysis(CRun& r, platform::DrawContext* dc);  // BE
void RunSisecm(CRun& r, platform::DrawContext* dc);            // SISECM: substrate run, then probe run

// Timing of the segment tables: a sweep segment from its scan rate (timer, data
// mode, averaging, interval words), and a step interval taken from m_runTime.
void SetSweepSegmentTiming(CRun& r, float rate);
void SetStepTiming(CRun& r);

// A.C. voltammetries, hydrodynamic modulation, LVDT, sampling scheme and the square
// wave generator.
void RunAcVolt(CRun& r, platform::DrawContext* dc);               // ACV, SHACV
void RunFtAcv(CRun& r, platform::DrawContext* dc);                // FTACV
void RunHmv(CRun& r, platform::DrawContext* dc);                  // HMV
void RunLvdtMonitor(CRun& r, platform::DrawContext* dc);          // LVDT
// The other LVDT loops, which no run enters: the technique switch's sine-table loop (start 25),
// its quadrature form (start 24, quarter sums), a 128-word raw table and a 200-word table
// (both started with command 2).
void RunLvdt(CRun& r, platform::DrawContext* dc);
void RunLvdtQuadrature(CRun& r, platform::DrawContext* dc);
void RunLvdtRawTable(CRun& r, platform::DrawContext* dc);
void RunLvdtMonitorAlt(CRun& r, platform::DrawContext* dc);
// The sums per reading of the sine-table loops and their micrometres per volt (13,200 for an
// excitation of exactly 4 V, else 20,000).
std::int32_t LvdtSumCount(float interval, float frequency);
float LvdtSineMicrometresPerVolt(float amplitude);
void RunSamplingScheme(CRun& r, platform::DrawContext* dc);       // SMPL
void RunSamplingDiagnostic(CRun& r, platform::DrawContext* dc);   // SMPL with Simulation: no instrument
void RunSquareWaveGenerator(CRun& r, platform::DrawContext* dc);  // SWG

// Word j (1-200) of the HMV rotation table: the rotation rate whose square root is
// sqrt(rotation) + sqrt(amplitude) sin(2 pi j / 200), on the rotation DAC.
std::int32_t HmvTableWord(std::int32_t j, float amplitudeRpm, float rotationRpm, float dacScale);
// Word j of the LVDT excitation table and the volts of one half-period sum.
std::int32_t LvdtTableWord(std::int32_t j);
float LvdtHalfVolts(float sum);
// The sampling scheme's interval word: 256 minus the interval in 10 ns ticks.
std::int32_t SamplingIntervalWord(float si);
// The square wave generator's words: the two level words (moved into the DAC range,
// exchanged for a positive start) and the cycle count as three 16-bit words.
struct SwgWords {
  std::int32_t first = 32768, second = 32768;
  std::int32_t low = 0, mid = 0, high = 0;
  double cycles = 0;
};
SwgWords SquareWaveWords(const CRun& r);
struct SwgDisplay {
  std::string done, left, time;
  double remainingSeconds = 0;
};
SwgDisplay SquareWaveDisplay(double cycles, double freq, double elapsedSeconds);

}  // namespace acq
