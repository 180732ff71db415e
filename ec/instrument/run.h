// The experiment runner. This file holds the runner's command layer (packets,
// waiting readers, switch words), its hardware set-up primitives and the waits
// they use, with the fields they work on; the runner's remaining working state,
// dispatcher, loops and live plot extend the same class.
#pragma once
#include <cstdint>
#include <string>

#include "instrument/serialport.h"

namespace platform {
class DrawContext;
}

// Process-wide instrument values used by the runner and the command object.
extern std::int32_t g_rotationOn;    // the rotating-disk output is on
extern float g_rdeCalibration;       // reference scale of the auxiliary DACs (1.0 uncalibrated)
extern float g_dacCal[8];            // gains of DACs 1-8 (1.0 when not calibrated)
extern float g_adcOffset[4];         // ADC offsets: channel 1 at 10 V, 2.5 V; channel 2 at 10 V, 2.5 V
extern float g_adcScale[4];          // ADC scale factors, same order

class CRun {
 public:
  CRun();
  CRun(const CRun&) = delete;
  CRun& operator=(const CRun&) = delete;

  // ---- command layer ----
  // Link check (with up to ten retries 200 ms apart), then the packet of the code.
  void SendCommand(std::uint32_t code);
  void SendWord(std::int32_t value);
  // Waiting readers: the window stays alive, a stop request ends the wait (0),
  // and an instrument silent for m_replyTimeoutMs ends it as a failed link (0,
  // m_linkOk = 0, m_abortState = 1).
  std::int32_t ReadValueWait1(platform::DrawContext* dc);
  float ReadValueWait2(platform::DrawContext* dc);
  float ReadValueWait3(platform::DrawContext* dc);
  float ReadValueWait4(platform::DrawContext* dc);
  float ReadValueWait5(platform::DrawContext* dc);
  void UpdateWhileWaiting(platform::DrawContext* dc);
  void SetOpenCircuit(std::uint32_t on);
  void SetSwitch94(std::uint32_t on);
  void SetEReadout(std::uint32_t on);
  void SetGalvanostat(std::uint32_t on);
  void SetFourElectrode(std::uint32_t on);
  void SetSwitch86(std::uint32_t on);
  void SetSwitch87(std::uint32_t on);
  void SetPotentialRange(std::uint32_t range);

  // ---- waits ----
  void PumpMessages();
  void WaitPumping(std::uint32_t ms);
  void SleepMs(float ms);

  // ---- hardware set-up primitives ----
  void SetPotentials(float e1, float eBias);
  void SetE1(float e);
  void SetEBias(float e);
  void SetE2(float e);
  void SetE2Raw(float e);
  void SetIBias(float value);
  void SetIrComp(float value);
  void SetSensitivity(std::int32_t code);
  void SetSensitivity2(std::int32_t code);
  void SetGains(std::int32_t a, std::int32_t b, std::int32_t c);
  void SetEGains(std::int32_t a, std::int32_t b, std::int32_t c);
  void SetGains2(std::int32_t a, std::int32_t b, std::int32_t c);
  void SetMeasureConfig(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
  void SetFilters(std::int32_t eFilter, std::int32_t rcFilter, std::int32_t signalFilter);
  void SetEAndSignalFilters(std::int32_t eFilter, std::int32_t signalFilter);
  void SetEFilter(std::int32_t code);
  void SetRcFilter(std::int32_t code);
  void SetSignalFilter(std::int32_t code);
  void SetSecondStageFilters(std::int32_t rc, std::int32_t signal);
  void SetAdcRanges(std::int32_t r1, std::int32_t r2);
  void SetAdcInput(std::int32_t input);
  // Command 63; the accessory byte, or 0 when the link failed or no byte came.
  std::int32_t QueryAccessory();
  void SelectExternalRange();
  void ReleaseExternalRange();
  float SensitivityScale(std::int32_t index) const;
  void CellOn();
  void CellOff();
  void PurgeOn();
  void PurgeOff();
  void StirOn();
  void StirOff();
  void RotationOn();
  void RotationOff();
  void DispenseDrop();
  // Conversions (no command).
  std::int32_t EToDacWord(float e) const;
  void EBiasToDacWords(float e);
  std::int32_t E2ToDacWord(float e);
  void IBiasToDacWord(float x);
  void IrCompToDacWord(float x);
  void SetIncrementWords(float dE);
  void SetIncrementWords2(float dE);
  void SetIncrementWordsScaled(float dE);

  // Later work draws the live-plot frame here; the command layer calls them.
  void DrawRunFrame(platform::DrawContext* dc);
  void DrawSecmImageFrame(platform::DrawContext* dc);
  void ToggleAbsoluteCurrentPlot(platform::DrawContext* dc);
  void ToggleImpedancePlot(platform::DrawContext* dc);

  // ---- members and options ----
  CSerialPort m_port;
  std::int32_t m_techVariant = 0;
  std::int32_t m_cellOnBetweenRuns = 0;
  std::int32_t m_stirLineActiveHigh = 0;
  std::int32_t m_internalDummy = 0;
  std::int32_t m_electrode2On = 0;
  std::int32_t m_secondChannel = 0;
  std::int32_t m_purgeIsOn = 0;
  std::int32_t m_stirIsOn = 0;
  std::int32_t m_fourElectrode = 0;
  std::int32_t m_e2On = 0;
  std::int32_t m_i2On = 0;
  std::int32_t m_e2Scan = 0;
  std::int32_t m_e2DiffScan = 0;
  std::int32_t m_swapElectrodes = 0;
  std::int32_t m_cmd76Word = 0;
  std::int32_t m_technique = 0;
  std::int32_t m_model = 2360;
  std::int32_t m_adcRange1 = 1;
  std::int32_t m_adcRange2 = 1;
  std::int32_t m_irCompOn = 0;
  std::int32_t m_iNN = 0;
  std::int32_t m_priority = 0;
  std::int32_t m_accessory = 0;
  std::int32_t m_clientWidth = 640;
  std::int32_t m_clientHeight = 480;
  std::int32_t m_motorCmd = 0;
  std::int32_t m_closedLoopWord1 = 0;
  std::int32_t m_closedLoopWord2 = 0;
  std::int32_t m_calibAxisWord = 0;
  std::int32_t m_stopDelayMs = 100;
  // Parameter copies sent in the start blocks.
  float m_initPolarity = 0;
  float m_segments = 2;
  float m_rotationRate = 0;
  // Scales and ADC state.
  float m_adcOffset1 = 0, m_adcOffset2 = 0;
  float m_adcScale1 = 1, m_adcScale2 = 1;
  float m_dacGain;
  float m_voltsPerCount = 0.0001f;
  float m_adcFullScale1 = 10, m_adcFullScale2 = 10;
  float m_adcOverflow1 = 9.8f, m_adcOverflow2 = 9.8f;
  float m_expectedDuration = 100;
  float m_lastRemaining = 1000000;
  // Run state.
  std::int32_t m_linkOk = 0;
  std::int32_t m_abortState = 0;
  std::int32_t m_statusTopY = 10000;
  std::int32_t m_startTick = 0;
  std::int32_t m_lastRemainTick = 0;
  std::int32_t m_impedancePlotReady = 0;  // set by the impedance plot routines
  std::string m_statusText;
  // Longest silence of the instrument that a waiting reader accepts (ms); loops
  // with longer gaps between points raise it.
  std::uint32_t m_replyTimeoutMs = 5000;

  // Instrument register images (16-bit words in 32-bit fields).
  std::int32_t m_wCmd14 = 1;
  std::int32_t m_wE1 = 0, m_wE2 = 0, m_wEBias = 0, m_wEBiasFrac = 0, m_wIBias = 0, m_wIrComp = 0;
  std::int32_t m_wRotation = 0, m_wStage1 = 0, m_wStage2 = 0, m_wEHigh = 0, m_wELow = 0;
  std::int32_t m_wPulse1[4] = {0, 0, 0, 0};
  std::int32_t m_wIncrLo = 0, m_wIncrHi = 0, m_wSens = 0, m_wSens2 = 0;
  std::int32_t m_wGain[3] = {0, 0, 0};
  std::int32_t m_wEGain[3] = {0, 0, 0};
  std::int32_t m_wConfig = 0, m_wE2Mode = 0;
  std::int32_t m_wGain2[3] = {0, 0, 0};
  std::int32_t m_wEFilter = 0, m_wRcFilter = 0, m_wSignalFilter = 0, m_wRcFilter2 = 0, m_wSignalFilter2 = 0;
  std::int32_t m_wAc3 = 0;
  std::int32_t m_wSine[7] = {1, 0, 0, 0, 0, 0, 0};
  std::int32_t m_wSine99[3] = {0, 1, 0};
  std::int32_t m_wAdcRange1 = 1, m_wAdcRange2 = 1, m_wFan = 0;
  std::int32_t m_wCmd60[4] = {65535, 65535, 65535, 65535};
  std::int32_t m_wTimerReload = 0, m_wCmd53 = 0, m_wTimerMode = 0, m_wTimerDivider = 0;
  std::int32_t m_wOpenCircuit = 0, m_wSwitch94 = 0, m_wEReadout = 0, m_wGalvanostat = 0, m_wFourElectrode = 0;
  std::int32_t m_wPotentialRange = 1, m_wWeProtect = 0, m_wSwitch86 = 0, m_wSwitch87 = 0;
  std::int32_t m_wPulseTable[12] = {};
  std::int32_t m_wStart13 = 0, m_wStart14 = 0, m_avgCount = 1, m_avgShift = 0, m_adcCount = 1, m_adcInput = 0;
  std::int32_t m_wPointsTotal = 1, m_wStartA = 1, m_wStartB = 1, m_wDataMode = 1, m_wStartC = 1;
  std::int32_t m_wSineCycles = 1, m_wCellAfterRun = 0, m_wStartD = 0;
  std::int32_t m_sensSaved = 0, m_sens2Saved = 0;
  std::int32_t m_wStage3[2] = {0, 0};
  std::int32_t m_wClosedLoop[3] = {0, 0, 0};
  std::int32_t m_wCmd78[7] = {};
  std::int32_t m_wStartTail[8] = {};
  std::int32_t m_wExtRange2 = 0, m_wExtRange1 = 0;
  std::int32_t m_wStageMove[5] = {};
  std::int32_t m_wStepTable[126] = {};

 private:
  // Writes a bounded number of words; marks the link failed when a byte is refused.
  void SendWords(const std::int32_t* words, int n);
  void SendCommonStartBlock(bool countWord);
  // One pass of a waiting reader: -1 still waiting, -2 stop or failed link, else the byte.
  std::int32_t WaitOneByte(platform::DrawContext* dc, std::uint32_t* silentSince);
  void StopPath();
};

// The process-wide secm run flag sent in the probe start blocks (always 0 here).
extern std::int32_t g_secmRunFlag;
