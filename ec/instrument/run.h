// The experiment runner. Its parts by job are in run_parts.h (the link and its waiting
// readers, the register image and its words, the run's data and retrieve file, the live
// plot's state); this file holds the runner's parameters and the operations that need
// more than one part: commands sent from the image, the hardware set-up primitives, the
// dispatcher, the pre-run steps and run control, and the live plot.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include <cstdio>
#include <memory>

#include "base/settings.h"
#include "base/techname.h"
#include "graph/graphdraw.h"
#include "instrument/run_parts.h"
#include "instrument/serialport.h"
#include "platform/hook.h"

namespace platform {
class DrawContext;
}
class CRun;

// Process-wide instrument values used by the runner and the command object.
extern std::int32_t g_rotationOn;    // the rotating-disk output is on
extern float g_rdeCalibration;       // reference scale of the auxiliary DACs (1.0 uncalibrated)
extern float g_dacCal[8];            // gains of DACs 1-8 (1.0 when not calibrated)
extern float g_adcOffset[4];         // ADC offsets: channel 1 at 10 V, 2.5 V; channel 2 at 10 V, 2.5 V
extern float g_adcScale[4];          // ADC scale factors, same order

// Process-wide values of the dispatcher.
extern std::int32_t g_retrieveTag;           // 105, first word of the retrieve file
extern std::int32_t g_instrumentIdentified;  // command 62 was sent since the program started
extern std::string g_instrumentId;           // the instrument's 16-character identification
extern std::int32_t g_firmwareVersion;
extern std::int32_t g_probeCurrentValid, g_substrateCurrentValid;
extern std::int32_t g_yFreezeDuringRun;      // Graph Options "Y Freeze during Run"
extern std::int32_t g_macroRunning;          // a macro is executing: abort levels end silently

// A technique's acquisition loop. The loops live with their techniques and are
// entered here by technique index; a technique without one cannot be run.
using RunLoopFn = void (*)(CRun& run, platform::DrawContext* dc);


// Run error codes that the dispatcher raises besides the numbered table.
// Run error codes of the instrument's table (CRun::RunErrorText gives their texts).
enum RunErrorCode : std::int32_t {
  kRunErrorLinkFailed = 1, kRunErrorHighLowApart = 2, kRunErrorHighLowRange = 3,
  kRunErrorFinalInitRange = 4, kRunErrorNoMemory = 5, kRunErrorInitFinalApart = 6, kRunErrorClientSize = 7,
  kRunErrorRotationRate = 8, kRunErrorLimitsApart = 9, kRunErrorDepositionFinalApart = 10,
  kRunErrorCurrentsApart = 11, kRunErrorTooFewPoints = 12, kRunErrorPotentialsRange = 13,
  kRunErrorE3FinalApart = 14, kRunErrorOutputOverflow = 15, kRunErrorLimitsApartFine = 16,
  kRunErrorEmptySteps = 17, kRunErrorStepPotentialsRange = 18, kRunErrorZeroStepTimes = 19,
  kRunErrorZeroSampleWidths = 20, kRunErrorFinalInitRangeSteps = 21, kRunErrorDualSampleWidth = 22,
  kRunErrorDualStepPeriod = 23, kRunErrorDualStepGap = 24, kRunErrorDualFrequency = 25,
  kRunErrorPiezoLimit = 33, kRunErrorStepperLimit = 34, kRunErrorMotorController = 35,
  kRunErrorXPoints = 36, kRunErrorYPoints = 37, kRunErrorPiezoHitLimit = 38, kRunErrorNoClosedLoop = 39,
  kRunErrorXPiezoCalibration = 40, kRunErrorYPiezoCalibration = 41, kRunErrorZPiezoCalibration = 42,
  kRunErrorPiezoControl = 43, kRunErrorNoTransferTime = 44, kRunErrorConductorSeen = 45,
  kRunErrorInsulatorSeen = 46, kRunErrorNoCurrentScanZ = 47, kRunErrorNoImpedanceScanZ = 48,
  kRunErrorHighLowApartFine = 49,
};
constexpr std::int32_t kRunErrorNoLoop = 100;  // the technique has no acquisition loop
constexpr std::int32_t kRunErrorPulseTooShort = 121;  // a sampled pulse holds no converter sample
constexpr std::int32_t kRunErrorTooManyCycles = 122;  // one point per cycle would not fit the arrays
constexpr std::int32_t kRunErrorTableRefused = 101;  // the instrument refused a waveform table
constexpr std::int32_t kRunErrorNoReference = 102;  // the galvanostat's reference reading was zero
// Settings a loop cannot run with (values a macro or a file can set beyond the dialogs' lists).
constexpr std::int32_t kRunErrorPointsPerSine = 123;  // FTACV: not a power of two from 4 to 256
constexpr std::int32_t kRunErrorNoInterval = 124;     // a sample interval or period of 0 or less
constexpr std::int32_t kRunErrorNoIncrement = 125;    // Incr E of 0 or less
constexpr std::int32_t kRunErrorNoFrequency = 126;    // a frequency of 0 or less
constexpr std::int32_t kRunErrorNoRunTime = 127;      // a run time of 0 or less
constexpr std::int32_t kRunErrorNoScanRate = 128;     // a scan rate of 0 (or less where the sign is the direction)
constexpr std::int32_t kRunErrorNoPoints = 129;       // the settings leave no point to sample
constexpr std::int32_t kRunErrorNoScanTime = 130;     // IPAD: a scan step of no time
// The stored ADC calibration fails its check and nobody was there to have it renewed.
constexpr std::int32_t kRunErrorBadCalibration = 131;
// A lock-in reading asked over no period of the signal (nothing to take the mean of).
constexpr std::int32_t kRunErrorNoLockInPeriod = 132;
// A sweep's sample interval as wide as its window: no point would be sampled.
constexpr std::int32_t kRunErrorIntervalOverWindow = 133;
// The positioner's limit messages (CRun::LimitMessageText), numbered as the stage's reply bytes.
enum LimitMessage : std::int32_t { kLimitForward = 1, kLimitReverse = 2, kLimitZero = 3 };

// The runner: its parts by job (instrument/run_parts.h) and the operations over them. The
// waiting readers of its link keep the run's status and live plot current through it.
class CRun : public RunLink, public RunRegisters, public RunData, public RunPlotState, private RunWaitPass {
 public:
  // The runner polls and clears the flags of its owner's run control (Stop, Pause, Skip, ...).
  explicit CRun(RunControl& control);
  CRun(const CRun&) = delete;
  CRun& operator=(const CRun&) = delete;

  // The one place that decides how the run's link ended: from the run's outcome (RunOutcome,
  // reported by every reader and loop that found a fault) the points kept (arrays and retrieve
  // file), the log line that says why and which points went, and "Link failed." as the run's
  // error (shown at the run's end). A line found dead becomes the port's state (g_linkOk) for
  // what outside runs reads it. True when the run failed.
  bool SettleOutcome();
  // The outcome's cut: the stored points from the first doubtful one on (or from the first
  // reading that stopped lining up, where the stream's framing places one) are not kept. Loops
  // that lay their points out at the end (curves one after another) call DropPointCutByFault
  // before the layout, so that the layout has the count of the points kept; a fault placed after
  // the layout keeps no point.
  void ApplyOutcomeCut();
  void DropPointCutByFault();
  // A stream whose readings stopped lining up lost bytes, whatever its tail after the stop
  // shows (two losses can make it whole readings again): reported to the outcome as a fault in
  // the data, placed at the first misframed reading. Part of the cut (ApplyOutcomeCut).
  void FindMisframedStream();

  // ---- commands (the words, the waiting readers and the waits: RunLink) ----
  // Link check (with up to ten retries 200 ms apart), then the packet of the code as the
  // register image holds it.
  void SendCommand(std::uint32_t code);
  // What the waiting readers do on every pass: the remaining time, the plot toggles and
  // the redraws a paint asked for.
  void UpdateWhileWaiting(platform::DrawContext* dc);
  // The start (or a restart) of the run's timing: the remaining time counts down from here.
  void MarkRunStart();
  // The status font, the status lines' and the countdown's places, and the bands they keep
  // out of the plot area; then the plot area as the mapping.
  void PlaceStatusTexts(platform::DrawContext* dc);
  // The run shows the time remaining at the top of the client while it waits.
  bool ShowsCountdown() const;
  // The techniques whose countdown line is blanked when the run ends (not the same set).
  bool ClearsCountdownAtEnd() const;
  // The drawing object's plot box for the panes of the present layout and size, leaving room
  // for the labels and titles in the plot's fonts.
  void FitPlotBox(platform::DrawContext* dc);
  // What a loop needs before it sends anything, each with the run error that says why a run
  // without it cannot go on. The first need not met ends the run with its error (RaiseRunError;
  // the present data stay); true when all are met.
  struct Need {
    bool met;
    std::int32_t error;
  };
  bool NeedsMet(std::initializer_list<Need> needs);
  // Switch words: the word set to `on`, its command, 3 ms.
  void SetOpenCircuit(std::uint32_t on);
  void SetSwitch94(std::uint32_t on);
  void SetEReadout(std::uint32_t on);
  void SetGalvanostat(std::uint32_t on);
  void SetFourElectrode(std::uint32_t on);
  void SetSwitch86(std::uint32_t on);
  void SetSwitch87(std::uint32_t on);
  void SetPotentialRange(std::uint32_t range);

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

  // The live-plot frame and the plot toggles (run_plot_*.cpp); the waits call them.
  // PrepareLivePlot sets the drawing object up from the run's settings before the loop.
  void PrepareLivePlot(platform::DrawContext* dc);
  void DrawRunFrame(platform::DrawContext* dc);
  // A redraw was asked for (the run control's flag) and may be made now (kRedrawIntervalMs
  // since the last); NoteRedraw clears the flag and marks one made now.
  bool RedrawDue() const;
  void NoteRedraw();
  void DrawSecmImageFrame(platform::DrawContext* dc);
  void ToggleAbsoluteCurrentPlot(platform::DrawContext* dc);
  void ToggleImpedancePlot(platform::DrawContext* dc);

  // ---- dispatcher, run errors, the retrieve file's header ----
  // Runs one experiment on the view's canvas; 1 when it ran (or ended on a stop), 0 when not.
  std::int32_t Run(platform::DrawContext* dc);
  // Steps of the dispatcher that touch no instrument: timing limits, potential
  // order, expected duration, fast-scan cut, range choice and validation, sample
  // interval. Returns 0 or the run error code.
  std::int32_t PrepareParameters();
  static std::string RunErrorText(std::int32_t code);
  static std::string LimitMessageText(std::int32_t code);
  // A run error raised by the set-up or a loop: the run ends with it (the first raised stands;
  // a failed link's outcome takes its place). Nothing is shown until the run's end.
  void RaiseRunError(std::int32_t code);
  // A notice of the run that is no error (an abort level reached, a setting the run refused),
  // shown at the run's end when the run has no error to show.
  void RaiseRunNotice(std::string text, std::string caption);
  // The box of a run error: the beep and the code's text (with the advice of a failed link), and
  // `more` below it when given.
  void ShowRunError(std::int32_t code, const std::string& more = {});
  void ShowLimitMessage(std::int32_t code);
  // The retrieve file's header with the values the run holds now; the file gets it with the
  // run's first value (RunData::StartTmpFile).
  void WriteTmpHeader();
  static void RegisterLoop(std::int32_t technique, RunLoopFn fn);
  static RunLoopFn LoopFor(std::int32_t technique);
  // The loop table's key of the sampling scheme's diagnostic (its Simulation option: no instrument).
  static constexpr std::int32_t kSamplingDiagnosticLoop = -kTechSmpl;
  static void ClearLoops();
  // Hooks of the subsystems above the runner, installed at start-up:
  // the filter and gain selection of the set-up: range codes, gain stages and module words of
  // both current channels (m_wSens, m_wGain, m_wSens2, m_wGain2, m_wExtRange1/2) and the filters
  // (m_eFilter, m_ieFilter, m_rcFilter, m_signalFilter and their second-channel fields) from the
  // run's technique, sensitivities, filter choices and time scales;
  static platform::Hook<void(CRun&)> s_selectGainsAndFilters;
  // the stored ADC calibration checked against the instrument (sets m_linkOk).
  static platform::Hook<void(CRun&)> s_checkAdcCalibration;
  void CalibrateBeforeRun() {}

  // ---- run control ----
  std::int32_t CheckStop(platform::DrawContext* dc);
  std::int32_t PauseRun(platform::DrawContext* dc);
  std::int32_t CheckAbortLevel(float value);

  // ---- pre-run steps ----
  std::int32_t Precondition(platform::DrawContext* dc);
  std::int32_t Deposit(platform::DrawContext* dc);
  std::int32_t QuietTime(platform::DrawContext* dc);
  void WaitForTrigger(platform::DrawContext* dc);
  void WaitForTriggerAfterQuietTime(platform::DrawContext* dc);
  // One channel-1 current reading through command 7 (A); 0 when the link failed.
  float ReadCurrent1();
  void SetAdcCountForMainsPeriod();

  // ---- open-circuit potential and calibration check ----
  double ReadOcp();
  void CheckAdcCalibration();

  // ---- live plot ----
  void SetPlotMapping(platform::DrawContext* dc);
  void SetPlotMappingHalf(platform::DrawContext* dc);
  void SetPaneViewport(platform::DrawContext* dc, int x0, int y0, int width, int height, int pane);
  void SetPane1(platform::DrawContext* dc);
  void SetPane2(platform::DrawContext* dc);
  void SetPane3(platform::DrawContext* dc);
  void SetDualPane(platform::DrawContext* dc, int pane);  // 1 ... 6
  std::int32_t GetXAxisFlip() const;
  std::int32_t GetYAxisFlip() const;
  void DrawSweepStepFrame(platform::DrawContext* dc, int first, int last);
  // The live plot drawn again on a repaint: the sweep-step frame of the shown segment, else
  // the run's frame.
  void DrawLivePlot(platform::DrawContext* dc);
  // ---- rescaling ----
  void RescaleYAxis(platform::DrawContext* dc, float value);
  void RescaleYAxis2(platform::DrawContext* dc, float value);
  void RescaleYAxisLog(platform::DrawContext* dc, float value);
  void RescaleYAxis2Log(platform::DrawContext* dc, float value);
  void RescaleXYAxes(platform::DrawContext* dc, float a, float b);
  void RescaleSweepStepAxes(platform::DrawContext* dc, float value, int first, int last, int pane);

  // ---- the impedance points of the live plot (run_plot_imp.cpp) ----
  // A.C. impedance: log |Z| and the negated phase against log frequency (Bode panes),
  // or -Z'' against Z' (complex plane), by the view flag m_frameOption; the first
  // point centres the log |Z| axis. A point that is not finite is not drawn.
  void PlotImpedancePoint(platform::DrawContext* dc, float frequency, float zr, float zi);
  // Impedance - time and - potential: log |Z| and the negated phase against x; a
  // time beyond the axis doubles it and redraws the points so far.
  void PlotImpedanceTrendPoint(platform::DrawContext* dc, float x, float zr, float zi);
  // SECM probe scan by impedance: the same panes against the distance, without the
  // axis doubling; the first point gives the plot the probe scan's titles (m_secmSignalKind).
  void PlotProbeScanImpedancePoint(platform::DrawContext* dc, float distance, float zr, float zi);
  void PlotLogMagnitudeAndPhase(platform::DrawContext* dc, float x, float y1, float y2, bool probeScan);
  // The two empty panes before the first point: log |Z| (0 to 2) on the left, the negated
  // phase (-5 to 45 degrees) on the right, over x0 ... x1, titled by plot kinds firstKind
  // and firstKind + 1; each pane's ranges saved as drawn, then the whole-client mapping.
  void DrawImpedanceFrame(platform::DrawContext* dc, float x0, float x1, std::int32_t firstKind);
  // A.C. impedance in Bode panes: the x range of a pane about to be framed is the run's log
  // frequency range again (the axes round a range outwards, and a range they rounded would be
  // rounded further at every redraw), so both panes keep one frequency axis.
  void UseBodeFrequencyRange();

  // ---- sine excitation and its read-back (run_ac.cpp; arithmetic in acsignal.h) ----
  // Generator words for m_amplitude and m_freq; the frequency produced.
  float SetSineGenerator();
  // m_bestClockDivider for a frequency, trying dividers from firstDivider to 254.
  void FindBestClockDivider(float frequency, std::int32_t firstDivider);
  // Potential DAC range and volts per count for an A.C. amplitude; command 74.
  void SetAcAmplitudeRange(float amplitude);
  // One lock-in measurement with the given command: the quarter sums of channel 1
  // (and 2) as in-phase and quadrature volts, channel 1's extremes. A stop, a
  // silent instrument or a measurement over no period leaves the fields of the
  // block that did not arrive unchanged and ends the run (Ended()).
  void ReadLockInSums(platform::DrawContext* dc, std::uint32_t command, float periods);
  void ReadLockInChannel1(platform::DrawContext* dc, std::uint32_t command, float periods);
  // The strongest of the lines m_fftBin - 1 .. + 1 of m_work[0] / m_work[1] (n lines)
  // into m_binReal / m_binImag; false (nothing changed) on a tie or a line outside.
  bool PickMaxMagnitudeOf3(std::int32_t n);
  // Current range and gain stages of an impedance sensitivity index at a frequency
  // (m_wSens, m_wGain, m_wConfig, m_sensScale); the external module when fitted.
  void MapSensitivityForFrequency(std::int32_t index, float frequency);
  void MapFtSensitivity(std::int32_t index, float frequency);
  // The mapping sent (command 120), the RC filter for the frequency, 10 ms.
  void SetImpedanceSensitivity(std::int32_t index, float frequency);
  void SetFtSensitivity(std::int32_t index, float frequency);
  // A current range switched under load (the galvanostatic impedance run): the cell
  // is disconnected around command 0 unless the internal dummy cell is in use.
  void SetCurrentRangeSwitched(std::int32_t range);
  void SetFilterForFrequency(float frequency, std::int32_t range);
  // Gain factor 1, 10 or 100 of the potential reading; sends the offset potential
  // and the gain stages by the measurement mode.
  float SetAcSignalGain(float e, float frequency, std::int32_t flag);
  // Compensates the D.C. level of the current when m_dcBiasOn; the bias (V).
  float CompensateDcBias();
  // Waveform tables (commands 67 and 23). SineTableHeld: 1 when the instrument's
  // check word equals `check` (the table it holds is this one), 0 when not, -1 when
  // the link failed. SendTable: `count` words of word(j) at `address` under the check
  // word m_wAc3, then the acknowledgement; 0 taken, -1 link failed, -2 refused.
  std::int32_t SineTableHeld(std::int32_t check);
  std::int32_t SendTable(std::int32_t count, std::int32_t address, const std::function<std::int32_t(std::int32_t)>& word);
  // The sine of `length` samples per period and peak `peak` V (inverted when negative)
  // with 100 samples that continue it, under the check word m_wAc3, and then (when
  // tailWords > 0) tailWords words 32768 at tailAddress; nothing is sent when the
  // instrument holds the table. "Transmitting..." shows while it is sent.
  // 0 loaded or held, -1 the link failed, -2 the instrument refused the table.
  std::int32_t LoadSineTable(platform::DrawContext* dc, std::int32_t length, float peak, std::int32_t tailWords,
                             std::int32_t tailAddress);

  // ---- parameters, options and run state (the link, register image, data and live plot: run_parts.h) ----
  std::int32_t m_cathodicPositive = 0;
  std::int32_t m_depositionOn = 0, m_depositionEOn = 0, m_quietEOn = 0, m_preconditionOn = 0;
  std::int32_t m_depositionPurge = 1, m_depositionStir = 1;
  std::int32_t m_preconditionOpt1 = 0, m_preconditionOpt2 = 0;
  std::int32_t m_returnToInitE = 1;
  std::int32_t m_rdeRotateDeposition = 1, m_rdeRotateQuiet = 0, m_rdeRotateRun = 0, m_rdeRotateBetween = 0;
  std::int32_t m_purgeBetweenRuns = 0, m_stirBetweenRuns = 0;
  std::int32_t m_stabilizerOn = 0, m_stabilizerForced = 0;
  std::int32_t m_impedanceFlag = 0;
  std::int32_t m_calibBeforeRun = 1, m_checkConnBeforeRun = 1;
  std::int32_t m_scanReversed = 0;
  std::int32_t m_fullCycle = 0, m_finalEEnabled = 0;
  std::int32_t m_headerSpareWord = 0;
  std::int32_t m_ocpCenter = 0, m_ocpAsInitE = 0;
  std::int32_t m_simulation = 0;
  std::int32_t m_autoSens = 0;
  std::int32_t m_openCircuit = 0, m_openCircuit2 = 0;
  std::int32_t m_twoChannelData = 0;
  std::int32_t m_e1PulseOn = 0;
  std::int32_t m_extTrigger = 0;
  std::int32_t m_returnToOrigin = 0;
  std::int32_t m_secmImageCols = 0, m_secmImageRows = 0;
  std::int32_t m_fastApproach = 0;
  std::int32_t m_sweepStepSegKind = 0;
  std::int32_t m_segmentFirst = -1;  // sweep-step: the shown segment's first point (-1: the whole run)
  std::int32_t m_sensIndex = 0, m_sens2Index = 0;
  std::int32_t m_ecnMode = 0;
  std::int32_t m_eFilter = 0, m_ieFilter = 0, m_rcFilter = 0, m_signalFilter = 0;
  std::int32_t m_ieFilter2 = 0, m_rcFilter2 = 0, m_signalFilter2 = 0;
  std::int32_t m_smdeDrops = 1;
  std::int32_t m_pointLimit = 262120;
  std::int32_t m_pointCount = 0;
  std::int32_t m_lineFrequency = 60;
  std::int32_t m_quietAbortOn = 0;
  std::int32_t m_impMode = 0;
  std::int32_t m_impPointsPerDecade[11] = {1, 1, 1, 1, 1, 1, 10, 10, 10, 10, 10};
  std::int32_t m_biasDc = 0;
  std::int32_t m_quietWord = 0;
  std::int32_t m_abortMode = 0;
  std::int32_t m_quietCurrentDisplay = 0;
  std::int32_t m_sensIndex2Copy = 0;
  std::int32_t m_smplGain[4] = {0, 0, 0, 0};
  std::int32_t m_smplChannel = 0;
  std::int32_t m_impSensIndex[11] = {};
  std::int32_t m_longAxisY = 0, m_secmMode = 0, m_secmOption = 0, m_scanDirection = 0;
  std::int32_t m_motor = 0, m_stopMode = 0;
  std::int32_t m_stageAxes[4][2] = {{64, 6}, {64, 6}, {64, 6}, {64, 6}};
  // Parameter copies (32-bit floats, names of the parameter set).
  float m_initE = 0, m_e2 = 0, m_diffE = 0, m_finalE = 0, m_highE = 0, m_lowE = 0, m_ocpE = 0;
  float m_scanRate = 0.1f, m_incrE = 0.004f;
  float m_sweepSegments = 2;
  float m_si = 0.001f, m_sampleIntervalOut = 0.001f, m_sampleInterval = 0.001f;
  float m_sensitivity = 1e-6f, m_sensitivity2 = 1e-6f;
  float m_quietTime = 2, m_pulseWidth = 0.25f, m_pulseWidth2 = 0.25f, m_sampleWidth = 0.0167f;
  float m_runTime = 400, m_period = 0.2f, m_amplitude = 0.025f, m_freq = 100, m_phase = 0;
  float m_endCurrentRatio = 0, m_preE = 0, m_holdTime = 0, m_resultValue = 0;
  float m_lowFreq = 1, m_highFreq = 100000, m_pointsPerDecade = 10, m_measTime = 1;
  float m_impCycles[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  float m_depE = 0, m_quietE = 0, m_depTime = 15;
  float m_current = 0, m_current2 = 0;
  float m_preconditionE[3] = {0, 0, 0}, m_preconditionTime[3] = {0, 0, 0};
  float m_probeE = 0, m_probeE2 = 0, m_substrateE = 0, m_substrateE2 = 0, m_e2Potential = 0;
  float m_incrDist = 0, m_incrTime = 0, m_xDist = 0, m_yDist = 0, m_maxIncr = 0.5f, m_secmParamZ = 5;
  float m_withdrawDist = 50, m_impedance = 100000, m_iLimitLow = 0, m_iLimitHigh = 0.01f, m_tolerance = 5;
  float m_stepE[12] = {}, m_stepTime[12] = {}, m_stepE2[12] = {}, m_stepTime2[12] = {}, m_stepRate[12] = {};
  float m_irCompValue = 0;
  // Handed over by the run entry: the SECM option after the return to origin, and the
  // block of per-step results a loop may hand back.
  std::int32_t m_afterOriginOption = 0;
  std::int32_t m_resultBlock[12] = {};
  float m_abortLevel1 = 2, m_abortLevel2 = 0, m_abortLevel3 = 100000, m_abortLevel4 = 0, m_abortLevel5 = 10;
  float m_quietAbortLevel = 0;
  // Scales, calibration and limits.
  float m_yScale1 = 1, m_yScale2 = 1;
  float m_charge = 0, m_depositionCharge = 0;
  float m_stageStepsPerUnit = 3000, m_stageLimit = 50000;
  float m_eRange = 3.2767f, m_maxSpanSwv = 6.50001f, m_maxSpan = 6.552f;
  float m_tiltX = 0, m_tiltY = 0;
  // Run state.
  std::int32_t m_overflow = 0, m_overflow2 = 0;  // overflow already signalled on channel 1, 2
  std::int32_t m_auxRecord = 0;
  std::int32_t m_initPolarityInt = 0;
  std::int32_t m_lastRunError = 0;              // the run's error (0 none): what its end shows and its caller reads
  std::string m_runNotice, m_runNoticeCaption;  // a notice for the run's end ("" none)
  std::int64_t m_endTime = 0;  // when the run ended, before its message (calendar seconds): its data's date
  // Applied potentials and timing constants.
  float m_eDacStart = 0, m_eBiasStart = 0, m_eDacSaved = 0, m_eBiasSaved = 0;
  float m_iBias = 0, m_timeOffset = 0, m_eOffset = 0;
  float m_minInterval = 0.0006f, m_maxScanRateLimit = 0.5001f, m_minSampleTime = 0.0019999f, m_pointsPerSecond = 500;
  float m_sensScale = 0, m_sensScale2 = 0;
  float m_pulseE = 0, m_pulseE2 = 0, m_pulseTime = 0, m_pulseTime2 = 0, m_delayTime = 0;
  std::int32_t m_cellOnBetweenRuns = 0;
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
  std::int32_t m_technique = 0;
  std::int32_t m_model = 2360;
  std::int32_t m_adcRange1 = 1;
  std::int32_t m_adcRange2 = 1;
  // Chronopotentiometry: interval of the hold readings and the last status byte.
  float m_si2 = 0.001f;
  std::int32_t m_segmentStatus = 0;
  std::int32_t m_priority = 0;
  std::int32_t m_accessory = 0;
  // The rotating disk's rate.
  float m_rotationRate = 0;
  // Scales and ADC state.
  float m_adcOffset1 = 0, m_adcOffset2 = 0;
  float m_adcScale1 = 1, m_adcScale2 = 1;
  float m_adcFullScale1 = 10, m_adcFullScale2 = 10;
  float m_adcOverflow1 = 9.8f, m_adcOverflow2 = 9.8f;
  float m_expectedDuration = 100;
  // Run state. The remaining time counts from the run's start: none is shown before a loop
  // marks it (MarkRunStart), so waits before the start (an open circuit search) show none.
  std::int32_t m_startTick = 0;
  bool m_runStarted = false;

  // Sine excitation and lock-in state (run_ac.cpp).
  float m_bestClockDivider = 0;        // divider of the 50 MHz sampling clock, 0 when none tried
  float m_lockInReal1 = 0, m_lockInImag1 = 0, m_lockInReal2 = 0, m_lockInImag2 = 0;
  float m_lockInMax1 = 0, m_lockInMin1 = 0, m_lockInDc1 = 0;
  std::int32_t m_fftBin = 0;
  float m_binReal = 0, m_binImag = 0;
  std::int32_t m_impSensApplied = 0;   // the impedance sensitivity index last applied
  std::int32_t m_dcBiasOn = 0, m_dcBiasOverload = 0, m_dcGainReduced = 0;

 private:
  void SendSwitch(std::int32_t& word, std::uint32_t code, std::uint32_t on);
  void WhileWaiting(platform::DrawContext* dc) override { UpdateWhileWaiting(dc); }
  // The steps of Run before its message: start state, buffers, retrieve header, then the LVDT
  // monitor or RunLinked.
  std::int32_t RunSteps(platform::DrawContext* dc);
  // Steps of Run after its retrieve header: link, set-up, loop, idle.
  std::int32_t RunLinked(platform::DrawContext* dc);
  // The run's one message, at its end: the box of its error (a failed link's "Link failed."), or
  // else its notice; a retrieve file that could not be written is said in it (alone when there is
  // nothing else to say).
  void ShowRunEnd();
  // The link check, identification, calibration and the instrument's set-up up to the loop:
  // true when the run goes on (to its loop, or to its end after a Stop: m_abortState), false
  // when it ended here with *result.
  bool SetUpRun(platform::DrawContext* dc, std::int32_t* result);
  // Stop was asked for and the run had recorded nothing: it did not run, and the present
  // data and the last run's retrieve file stay.
  bool StoppedBeforeData() const;
  std::int32_t SetUpInstrument(platform::DrawContext* dc);
  std::int32_t DispatchLoop(platform::DrawContext* dc);
  std::int32_t ReturnToIdle();
  void FormP();
  void FormQ();
  void QuietGraphRescale(platform::DrawContext* dc, float i, float* h, int k);
  void QuietGraphReplot(platform::DrawContext* dc, int k);
};

