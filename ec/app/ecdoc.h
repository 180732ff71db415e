// The document: one data set with its parameters, results and plot state.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/simsettings.h"
#include "cvsim/mechanism.h"
#include "dataproc/procdlgs.h"
#include "dataproc/proclayout.h"
#include "macro/macrorunner.h"
#include "platform/app.h"
#include "platform/extremes.h"
#include "platform/hook.h"
#include "platform/memory.h"
#include "setup/params.h"
#include "setup/repeat.h"
#include "setup/runoptions.h"

struct RunControl;
struct RunnerSettings;
struct RunnerResults;
class CCvFitEngine;
struct ApproachSettings;

class CDataFile;
class DataStream;
class CDataProc;
class CPointsDialog;
class CImpSimEngine;
namespace zplot {
struct Source;
}

// The document's copy of the equivalent circuit (kept with simulated or fitted impedance data).
struct CircuitRecord {
  std::int32_t words[3] = {2, 1, 0};
  float points[21][2] = {};
};
struct CircuitCopy {
  std::int32_t header[88] = {};
  std::int32_t elementNumbers[21] = {};
  std::int32_t elementFlags[21] = {};
  float elementValues[21][6] = {};
  float elementTable1[21][20] = {};
  float elementTable2[21][20] = {};
  CircuitRecord records[41];
  std::int32_t trailing[21] = {};
  std::int32_t nodeCount = 0, elementCount = 0;
};

// Graph Options "Apply to Overlay": overlaid and parallel files show the present data's segments.
extern std::int32_t g_applyToOverlay;

// The data hold a recorded voltage beside the current (in the second block of the arrays): the
// auxiliary signal of a run, or the electrode-2 record of a file.
inline bool HasVoltageChannel(const ExperimentParams& p) { return p.m_auxRecord || p.m_e2Record; }

// The texts that go with a parameter record (live and present-data copies).
struct DataTexts {
  std::string techAbbrev, techName, header, note, xTitle, xUnit, yTitle, yUnit, refElectrode, instrumentId;
};

class CEcDoc : public platform::Document {
 public:
  // control: the run control of the owner (the application's), which this document's runs,
  // simulations and commands use.
  explicit CEcDoc(RunControl& control);
  ~CEcDoc() override;

  bool OnNewDocument() override;
  // Runs a macro file named on the command line (the macro language does the work).
  void RunMacroFile(const std::string& path);

  // --- lifecycle helpers ---
  void ClearResults();
  // New data replace the present ones: what was derived from the old data goes with them.
  void ForgetOldResults();
  std::string GetProgramDir() const;
  void ResetData();
  void CopyParamsToData();
  void CopyParamsFromData();
  // The entries of each array that a data set holds (CDataFile::ExtentOf: its traces as the data
  // file stores them, its x traces, its extra points; and the range its plot shows): of the
  // working arrays' (the live record's, m_pointCount) and of the present data's (the snapshot's).
  // The copies of a data set between arrays take these and no more.
  struct ArrayExtent {
    std::size_t x = 0, y = 0, z = 0;
  };
  ArrayExtent WorkExtent() const;
  ArrayExtent DataExtent() const;
  ArrayExtent ExtentOf(const ExperimentParams& p, std::int32_t points, std::int32_t extra, std::int32_t rangeEnd) const;

  // --- settings file ---
  void LoadSettings();
  // flag 1: write to m_cfgPath; 0: to the file last read or written.
  void SaveSettings(std::int32_t flag);
  void ResetGraphColors();
  void ResetGraphFonts();
  void LoadSecmSettings();
  void SaveSecmSettings(std::int32_t flag);

  // --- serial port ---
  std::int32_t OpenComPort();
  // The port opened afresh whatever it was (OpenComPort does nothing while the port counts as
  // linked): after a change of its settings, and for the idle check. A port that the instrument's
  // work is using is left as it is; 1 when it opened.
  std::int32_t ReopenComPort();
  void FindInstrumentPort();
  void ScanComPorts(std::vector<unsigned>& ports);

  // --- messages ---
  // The document's numbered messages (ErrorText); the numbers are the system's own.
  enum Message : std::int32_t {
    kMsgDivideByZero = 0, kMsgComPort = 1, kMsgCom1InUse = 2, kMsgComPortInUse = 3, kMsgClipboard = 4,
    kMsgTooManyPoints = 5, kMsgNotBinary = 6, kMsgNotSameType = 7, kMsgDataLength = 8, kMsgXArray = 9,
    kMsgFileType = 10, kMsgFileLength = 11, kMsgLinkFailed = 12, kMsgRemoveHalf = 13, kMsgXEqual = 14,
    kMsgYEqual = 15, kMsgZeroWindow = 16, kMsgThreeFiles = 17, kMsgThreePeaks = 18, kMsgNoSigmoid = 19,
    kMsgZeroCorrection = 20, kMsgSetupComm = 21, kMsgSetCommState = 22, kMsgWindow = 23, kMsgThreePoints = 24,
    kMsgNoZeroCurrent = 25, kMsgForNext = 28, kMsgNothingRetrieved = 29, kMsgTechniqueModel = 30,
    kMsgNoMultiplexer = 31, kMsgWriteFailed = 32, kMsgNoChannelData = 34, kMsgNoChannel = 35,
    kMsgChannelRunning = 36, kMsgNoData = 37, kMsgFitFitted = 38, kMsgFitNonZ = 39, kMsgCpDummyCell = 40,
  };
  // why, when given, stands on the line below the message.
  void ShowError(std::int32_t code, const std::string& why = {});
  void CheckPiezoVoltage(std::int32_t code);
  static std::string ErrorText(std::int32_t code, const std::string& currentFile);
  // 1-9: axis (X, Y, Z) x 3 + time limit; 10 the current limit without the booster.
  static constexpr std::int32_t kPiezoNoBooster = 10;
  static std::string PiezoWarningText(std::int32_t code);

  // --- status pane and caption ---
  void OnUpdateGraphicsPresentDataPlot(platform::CmdUI& ui);
  std::string StatusPaneText() const;  // abbreviation and electrode text
  void WriteStatusPane(const std::string& text);
  void OnGraphicsPresentDataPlot();
  void PreparePlotData();
  // Works out the extremes of the runs of the plot arrays over the visible range (after the plot
  // data were written).
  void KeepPlotRuns();
  void ClearRdeIfUnsupported();
  void OnSimMechanism();

  // --- commands ---
  void OnSetupSystem();
  void OnFileTextFileFormat();
  void OnViewEquations();
  void OnViewClock();
  void OnViewSECMProbeStatus();
  void OnViewToolbar();
  void OnViewStatusBar();
  void OnChannel(std::int32_t channel);

  // --- data files: open, save, batch file commands ---
  bool OnOpenDocument(const std::string& path) override;
  bool SaveModified() override;
  bool LoadDataFile();  // true when the file was read
  // False when the record holds no point: the document is left as it was.
  bool LoadFromDataFile(CDataFile& record);
  // Copies a record that has been read into the present-data (snapshot) copies.
  void CopyRecordToSnapshot(CDataFile& record, bool arrays);
  // The arrays of a data file object read into the present data's, as far as its data set holds
  // (a sweep's potentials owed by the read are written straight into m_dataX).
  void CopyRecordArrays(CDataFile& record);
  // Fills a record from the live copies for a save.
  void FillRecordForSave(CDataFile& record);
  bool SaveData();  // true when the data were written
  void OnFileSaveAs();
  void OnFileOpen() {}
  std::int32_t SelectDataFiles();
  // Takes the next name of the multiple selection (m_fileQueue) into m_currentFile.
  void PopNextSelectedFile();
  void SaveLastDirectory();
  // Reads one overlay file into the plotted record and plot arrays; false when it cannot.
  bool ReadOverlayFile(const std::string& path);
  void OnFileDelete();
  void OnFileConvertToText();
  void ConvertFileToText();
  void OnFilePrintMultipleFiles();
  // Impedance frequency range of a loaded impedance record (from its stored frequencies).
  static void AdjustImpedanceRange(const float* x, std::int32_t n, float& high, float& low, float& ppd);
  // Three-dimensional impedance plot source: build and release.
  static platform::Hook<void(CEcDoc& doc)> s_makeZplotSource;
  static platform::Hook<void(CEcDoc& doc)> s_releaseZplotSource;
  // Build and release of the three-dimensional plot's source through the hooks above.
  void vtk_makeSource_Zplot();
  void ReleaseZplotSource();
  // Command 32997, which no menu, toolbar or key reaches: both only say so.
  void OnGraphicsTestvtk();
  void OnUpdateGraphicsTestvtk(platform::CmdUI& ui);
  // Brings the 3-D flag and the source in line with the technique and the plot kind.
  void UpdateZplotState();
  // The 3-D picture covers the view: it shows the impedance data themselves, so a plot of
  // X-Y points made from them (calibration, standard addition, X-Y plot) is drawn in its place.
  // A run or a simulation draws into the view itself: the 3-D picture gives way while one is
  // asked for and comes back with its data.
  bool ZplotShown() const { return m_bVtkZplot != 0 && m_xyPlot == 0 && !m_runRequested && !m_simRequested; }
  // The user reversed the sweep of the present data during its run or simulation: its
  // segments do not follow from the parameters. (Stored x values are a flag of their own,
  // the record's m_xValuesStored, which the data file keeps.)
  bool ScanReversed() const;

  // --- listings, text files and retrieve ---
  void RegisterListingCommands();
  // Lists the present data: mode 0 the "Data List" dialog, 1 the file m_textPath.
  void ListData(std::int32_t mode);
  // Writes the listing of a record to path; false when it could not be written.
  bool WriteTextListing(CDataFile& record, const std::string& path);
  void OnFileListDataFile();
  void OnFileImportTextFile();
  void OnFileUpdateInstrumentProgram();
  void OnFileRetrieve();
  // Takes the data of the run from retrieve bytes (the steps after the file is read).
  void RetrieveFromBytes(const std::vector<std::uint8_t>& bytes);
  // File > Retrieve on an open stream of the file (named path in messages).
  void RetrieveFrom(DataStream& in, const std::string& path);
  // At the end of a run that wrote the retrieve file: its header gets the run's date and the
  // present parameters (what the run adjusted), a failure said.
  void CompleteRetrieveFile();
  void ShowDataInformation();

  // --- plot preparation, Graphics commands and view support ---
  // PreparePlotData (declared above) rebuilds the plot arrays of the present data.
  void PrepareFilePlotData();                          // the same for a loaded file, in place
  void TakePlotChoices();  // the plotted record from the technique, plot choices and snapshot
  void SetSegmentRange(std::int32_t first, std::int32_t last);
  void SetFileSegmentRange(std::int32_t first, std::int32_t last);
  void ComputePlotRange(std::int32_t first, std::int32_t end);
  void ComputeFilePlotRange(std::int32_t first, std::int32_t end);
  // The overlay list's next name, and the load of that file prepared for plotting.
  void PopNextFileName();
  std::int32_t LoadOverlayFile();
  // One curve of an overlaid file as prepared (kept until the file list or a plot choice changes).
  struct OverlayCurve {
    std::vector<float> x, y;  // the visible range of the prepared file
    std::int32_t start = 0;   // index of x[0] in the file's plot arrays
    std::int32_t technique = 0, plotKind = 0, pointCount = 0, firstStepCount = 0, currentRecord = 0;
    float segments = 1;
    bool loaded = false;
    // What titles the file's own cell of a parallel plot.
    std::string name, xTitle, xUnit, yTitle, yUnit, refElectrode;
    std::int32_t spectrum = 0, density = 0, voltageChannel = 0, qcm = 0;
  };
  // Loads and prepares the overlay files once per change of the list or the plot choices;
  // afterwards the present data's plot is prepared again.
  const std::vector<OverlayCurve>& OverlayCurves();
  void InvalidateOverlays() { m_overlayKey.clear(); }
  // Graphics menu.
  void OnGraphicsOverlayPlots();
  void OnGraphicsAddDataToOverlay();
  void OnGraphicsParallelPlots();
  void OnGraphicsAddDataToParallel();
  void OnGraphicsZoomIn();
  void OnGraphicsManualResults();
  void OnGraphicsColorAndLegend();
  void OnGraphicsFont();
  void OnGraphicsCopyToClipboard();
  void OnGraphicsSemilogPlot();
  void OnGraphicsSpecialPlots();
  void OnGraphicsXYPlot();
  void OnGraphicsPeakParameterPlot();
  void OnGraphicsPeakDefinition();
  void OnGraphicsGraphOptions();
  // Reads the next file of the list; leaves the found peak and the file's scan and rotation rates.
  void ReadPeakParameters(float from, float to);
  // Derived-plot builders (the commands run their dialogs, then these); 0 when refused with a message.
  int BuildSemilogPlot(float from, float to);
  // The potential where the present data first cross zero current, to 1 mV (error 25 and 0
  // without a crossing); stored as m_zeroCurrentE.
  float FindZeroCurrentPotential();
  // The special (polarisation resistance) plot: the data within window / 2 of zeroE.
  int BuildSpecialPlot(float zeroE, float windowE);
  // Peak parameter plot from collected points (at most kMaxPeakPoints): 0 when refused.
  static constexpr int kMaxPeakPoints = 100;
  int BuildPeakParameterPlot(const float* x, const float* y, int n, int type);
  // Repaint after a derived plot is put into the plot arrays.
  void FinishDerivedPlot(std::int32_t n, std::int32_t& flag);
  // A derived plot in the plot arrays (X-Y, calibration, standard addition, time dependence, peak
  // parameter, semilog or special plot): drawn plainly, one curve, without the data's legend.
  bool DerivedPlotShown() const { return m_xyPlot || m_peakParamPlot || m_semilogPlot || m_specialPlot; }
  // The header, axis titles and units the view shows: those of a derived plot that has its own
  // (all but the special plot, which shows the data's own points), else the present data's. A
  // derived plot never writes the data's texts, so they come back as they were when it goes.
  const DataTexts& PlotTexts() const {
    return (m_xyPlot || m_peakParamPlot || m_semilogPlot) ? m_derivedTexts : m_dataTexts;
  }
  // The texts of a derived plot being made, starting as the present data's.
  DataTexts& NewDerivedTexts() {
    m_derivedTexts = m_dataTexts;
    return m_derivedTexts;
  }

  // --- DataProc and Analysis menus (ecdoc_dataproc.cpp, ecdoc_analysis.cpp) ---
  void OnAnalysisCalibrationCurve();
  void OnAnalysisStandardAddition();
  void OnAnalysisDataFileReport();
  void OnAnalysisTimeDependence();
  // Analysis > Special Analysis: the corrosion rate of a polarisation curve (ecdoc_corrosion.cpp).
  void OnAnalysisSpecialAnalysis();
  // The analysis dialogs' kept entries back to their start (empty and 0).
  static void ResetAnalysisEntries();
  // The points of a Calibration Curve or Standard Addition into the plot arrays.
  bool PlotAnalysisPoints(const CPointsDialog& dlg);
  void OnDataProcSmooth();
  void OnDataProcDerivatives();
  void OnDataProcIntegration();
  void OnDataProcSemiintegAndSemideriv();
  void OnDataProcInterpolation();
  void OnDataProcBaselineFitting();
  void OnDataProcLinearBaseline();
  void OnDataProcRemovePoints();
  void OnDataProcModifyPoints();
  void OnDataProcBackgroundSubtraction();
  void OnDataProcSignalAveraging();
  void OnDataProcMathOperation();
  void OnDataProcFourierSpectrum();
  // Smooths the present data's curves by the kept method into the plot y array, and with the
  // Smooth override flag into the present data too (also the run entry's automatic smoothing).
  void SmoothData();
  // Keeps the next run's scan rate of CV and LSV within 1e-6 .. 10000 V/s.
  void ClampScanRate();
  // Proposes the exclusion ranges of Baseline Fitting (written only when the proposal changed).
  int AutoBaselineRanges();
  // The data-state title of changed present data ("Smooth Unsaved").
  void SetDataState(const std::string& text);
  // Sets a processing-history flag in the present data and in the plot's copy of its parameters.
  void SetHistoryFlag(std::int32_t ExperimentParams::*flag);
  // "Error" box of a processing command (shown while the error display is on).
  void ShowProcessingError(const std::string& text);
  void ShowMemoryError();

  // --- setup, parameters, run entry and Control commands ---
  void OnSetupTechnique();
  void OnSetupParameters();
  void OnSetupHardwareTest();
  void OnControlRunExperiment();
  // The run entry: called by the view's paint while a run is requested and not yet started.
  void RunExperiment(platform::DrawContext* dc);
  // New sweep data (a run or a CV simulation) show every segment: the live record's segment range
  // becomes 1 .. its segment count, so that the snapshot and a file saved from the data keep it.
  void ShowEverySegment();
  // The points a run keeps behind its first curve (hold currents, a probe's curve), or none.
  void TakeExtraPoints(const RunnerResults& out);
  void OnControlPauseResume();
  void OnControlStopRun();
  void OnControlReverseScan();
  void OnControlZeroCurrent();
  void OnControlZeroTime();
  // The sensitivity index (plus 2) of a value in A/V for the macro language.
  std::int32_t SnapSensitivityIndex(float sensitivity);
  void OnImpedanceBandSet() {}
  void OnControlMacroCommand();
  // The Control-menu option dialogs and the cell (ecdoc_control_dialogs.cpp).
  void OnControlFilterSetting();
  void OnControlIrCompensation();
  void OnControlRunStatus();
  void OnControlOpenCircuitPotential();
  void OnControlOther();
  void OnControlPreconditioning();
  void OnControlRotatingDiskElectrode();
  void OnControlStepFunctions();
  void OnControlStrippingMode();
  void OnControlCell();
  // The channel-1 range code that the filter selection gives a parameter set (the iR
  // compensation holds only on the range it was measured on).
  static std::int32_t SelectRangeCode(const ExperimentParams& p, std::int32_t accessory);
  // Clears an automatic iR compensation whose range is no longer the next run's.
  void ClearIrIfRangeChanged();
  // Repetitive and multiplexer runs (ecdoc_repeat.cpp).
  void OnControlRepetitiveRuns();
  void OnControlMultiplexer();
  // The series themselves, after their dialogs: m_repeat and g_multiplexSettings hold the settings.
  void RunRepetitiveSeries();
  void RunMultiplexerSeries();
  // Macro language: the runner, the interpreter of one line, and the starters.
  void RunMacro();
  std::int32_t ExecMacroCommand();
  void RegisterMacroCommands();
  // Control > Macro Command with the full editor (read, save, check, run).
  void OnMacroCommandEditor();
  // Lets messages through; a requested run is over when it returns.
  void DrainMacroMessages();
  // The automatic run mode of model 4190: the start-up macro in the program folder
  // (qev4190.mcr, run without the check), then square wave runs one after another until
  // Stop Run, a failed run or the end of the program.
  void RunAutomaticMode();
  static std::string AutomaticMacroPath();
  // Words of the other word groups: handler(document, filtered argument, number) yields 1 or 0.
  using MacroWordHandler = std::function<std::int32_t(CEcDoc&, const std::string&, float)>;
  static void RegisterMacroWord(const std::string& word, MacroWordHandler handler);

  // --- CV simulation (ecdoc_cvsim.cpp) ---
  // The mechanism record and the sweep it is simulated over, as the simulator reads them.
  MechanismParams Mechanism() const;
  // Stores a mechanism; with tables also its counts, species letters and compact equations.
  void StoreMechanism(const MechanismParams& m, bool tables);
  SweepParams Sweep() const;
  // The "Digital Simulation" dialog on the document's mechanism (called by the view's paint).
  void EditMechanism();
  void OnSimCvSimulate();
  // Runs the requested simulation on the paint's canvas and takes its result in.
  void RunCvSimulation(platform::DrawContext* dc);
  // Sim > CV Simulate of a probe approach curve; the approach-curve dialog on the document's settings.
  void SimulateApproach();
  bool AskApproachSettings(ApproachSettings& s);
  // Simulated or fitted data just taken in: titled "Sim Unsaved", unsaved and plotted.
  void ShowComputedData();
  // The present data after an approach-curve simulation (simulated) or fit.
  void TakeApproachResult(std::int32_t points, bool simulated);
  // Sim > CV Fitting (ecdoc_cvfit.cpp): the request; the fit itself, run from the view's paint
  // on its canvas; the approach-curve fit of PAC and PSC data.
  void OnSimCvFitting();
  void RunCvFit(platform::DrawContext* dc);
  void FitApproach();
  bool CvFitRequested() const;
  // True while the present data are the ones the last CV fit was made on (the fitted curve
  // stands behind them).
  bool HasCvFitResult() const;

  // --- equivalent-circuit editor (ecdoc_circuit.cpp) ---
  // The data set's circuit copy into the engine (after a data file is read), and the
  // engine's circuit into the copy (after a simulation or a fit): whole records both ways.
  void LoadCircuitCopy();
  void StoreCircuitCopy();
  CImpSimEngine& ImpSimEngine() { return *m_impSimEngine; }
  // The editor is on for this document (an impedance document in circuit mode).
  bool CircuitEditorOn() const;
  // Stores a request in the engine (refused with a beep during a fit, and for the requests that
  // need a circuit while there is none) and asks for the paint that carries it out.
  void SetCircuitTool(std::int32_t code);
  // The circuit-file dialog of Read and Save: the engine's path, the document's title.
  void ChooseCircuitFile(bool open);
  // The editor's commands (the "Simulation Toolbar"; their rows are in ec/app/commands.cpp).
  void OnCircuitUndo();
  void OnCircuitRedo();
  void OnCircuitRank();
  void OnCircuitRankMode(std::int32_t mode, std::int32_t request);
  void OnCircuitMoveTo(std::int32_t direction);  // 1-4: right, left, up, down
  void OnCircuitClear();
  void OnCircuitCut();
  void OnCircuitReadFile();
  void OnCircuitSaveFile();
  void OnCircuitParam();
  void OnCircuitSimulate();
  void OnCircuitFitting();
  void OnCircuitFittingStop();
  void OnCircuitExit();
  // Their states: editing is possible (the editor on, no fit running), something selected to
  // cut, something to clear; Fitting and Exit also hand the frame back its main toolbar.
  bool CircuitReady() const;
  bool CircuitCanCut() const;
  bool CircuitCanClear() const;
  void OnUpdateCircuitFitting(platform::CmdUI& ui);
  void OnUpdateCircuitExit(platform::CmdUI& ui);
  // After every paint of the editor: the data's stamp, and the engine's spectrum and circuit
  // into the present data when a simulation or a fit has made them.
  void StoreImpSimResult();
  // The view's paint hands the editor's work to this hook (posted, on the view's canvas).
  void InstallCircuitHooks();
  // The editor's work on the view's canvas, posted without a paint (the fit's passes).
  void PostCircuitWork(platform::View& view);

  // --- runner support ---
  // Connects the view's paint hand-off to the run entry (called by the constructor).
  void InstallViewHooks();

  bool IsBusy() const;        // a run requested or the circuit editor on
  // The one instrument serves one command at a time: a run, a simulation or an instrument
  // command of this or of any other document is in progress. The commands that talk to the
  // instrument are greyed and refused while it is.
  bool InstrumentBusy() const;
  // The document whose run is in progress (this one or another window's); nullptr when none is.
  // With simulations, also one whose CV simulation is asked for or in progress.
  CEcDoc* RunningDocument(bool simulations = false);
  // Marks an instrument command (other than a run) in progress for its lifetime.
  class InstrumentCommand {
   public:
    explicit InstrumentCommand(RunControl& c);
    ~InstrumentCommand();
    InstrumentCommand(const InstrumentCommand&) = delete;
    InstrumentCommand& operator=(const InstrumentCommand&) = delete;

   private:
    RunControl& m_control;
  };
  bool RunPending() const { return m_runRequested != 0; }
  bool HasData() const { return m_pointCount >= 1 || m_pointCount2 >= 1 || m_pointCount3 >= 1; }

  // ---- Fields ----
  // The data set: the instrument model, the parameters of the next run and of the present data.
  std::int32_t m_model = 2360;    // configured instrument model
  ExperimentParams m_params;      // live record: the next run
  ExperimentParams m_snapshot;    // the parameters of the present data
  // The live record's technique and its two variant flags under the document's names.
  std::int32_t& m_technique = m_params.m_technique;
  std::int32_t& m_polarographic = m_params.m_polarographic;
  std::int32_t& m_stripping = m_params.m_stripping;
  std::int32_t m_sweepData = 0;  // the data are a sweep (CV, LSV, SCV, Tafel)

  // Point counts and ranges: live, and their present-data copies.
  std::int32_t m_pointCount = 0, m_pointCountSpare = 0, m_pointCount2 = 0, m_pointCount3 = 0;
  std::int32_t m_firstIndex = 0, m_lastIndex = 0;
  std::int32_t m_runExtraPointCount = 0;
  float m_runExtraInterval = 0;
  std::int32_t m_extraPointCount = 0;

  // Texts: live, and the present-data copy.
  std::string m_techAbbrev = "CV", m_techName = "Cyclic Voltammetry";
  std::string m_dataHeader, m_dataNote, m_xTitle, m_xUnit, m_yTitle, m_yUnit, m_instrumentId;
  DataTexts m_dataTexts;
  DataTexts m_derivedTexts;  // a derived plot's own (PlotTexts)

  // Marks and the simulation block's fourth value, kept with the data in their file.
  std::int32_t m_markCount = 0;
  std::int32_t m_markInt1[50] = {}, m_markInt2[50] = {};
  float m_markX[50] = {}, m_markY[50] = {};
  std::string m_markText[50];
  float m_simValue4 = 0.0f, m_simValue4Data = 0.0f;  // fourth value of the simulation block

  // Files: titles, paths, the file dialogs' state and the save and print state.
  std::string m_openPath, m_fileName, m_savePath, m_currentFile, m_lastPath, m_printName, m_textPath;
  std::string m_cfgPath, m_cfgStatusPath, m_secmCfgPath, m_legacySecmCfgPath, m_secmStatusPath;
  std::string m_fileFilter, m_fileDialogTitle, m_fileList, m_fileQueue, m_fileListDir;
  std::string m_fileNameBuffer = "*.bin";
  std::string m_dataSuffix;  // data state shown after the title ("Baseline Corr Unsaved")
  std::int32_t m_dataSaved = 1, m_titlePending = 0, m_modelShown = 0, m_fileCount = 0, m_saveMode = 0;
  std::int32_t m_batchPrinting = 0, m_printingAllowed = 1, m_printContinue = 1;
  std::int32_t m_ecnModeForRetrieve = -1;  // noise mode of the retrieve (-1: the record's)

  // Plot state: the plotted copies, the user's plot choices, ranges, modes and overlays.
  // Plotted copies written by the preparation.
  struct PlottedRecord {
    std::int32_t technique = 0, plotKind = 0, channel = 0, segFrom = 1, segTo = 1;
    std::int32_t firstStepCount = 0, pointCount4 = 0;
    std::int32_t density = 0, peakShape = 0, peakPolarity = 0, noiseMode = 0, currentRecord = 0;
    std::int32_t secondChannel = 0, voltageChannel = 0, qcm = 0, autoSens = 0;
    std::int32_t xDivisions = 0, xMinor = 0, yDivisions = 0, yMinor = 0, secmZData = 0, secmData = 0;
    float area = 1.0f, phase = 0.0f;
  } m_plotted;
  std::int32_t m_plotPointCount = 0, m_plotPointCount2 = 0, m_plotPointCount3 = 0;
  std::int32_t m_plotRangeStart = 0, m_plotRangeEnd = 0;
  // Plot choices of the user.
  std::int32_t m_channel = 0, m_densityOn = 0, m_dpaLayout = 1, m_ddpaLayout = 1;
  std::int32_t m_peakPolarity = 0, m_xDivisions = 0, m_xMinor = 0, m_yDivisions = 0, m_yMinor = 0;
  std::int32_t m_secmZData = 0, m_secmData = 0, m_sisecmDisplay = 0;
  float m_electrodeArea = 1.0f;
  std::int32_t m_xFreeze = 0, m_yFreeze = 0, m_xInvert = 0, m_yInvert = 0, m_xTitleOn = 0, m_yTitleOn = 0;
  std::int32_t m_fileXFreeze = 0, m_fileYFreeze = 0;
  float m_plotXMin = -0.1f, m_plotXMax = 0.1f, m_plotYMin = -1e-6f, m_plotYMax = 1e-6f;
  float m_fileXMin = 0, m_fileXMax = 0, m_fileYMin = 0, m_fileYMax = 0;
  std::int32_t m_segIndexStart = 0, m_segIndexEnd = 0;
  std::int32_t m_pointIntervals[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t m_dimensionless = 0, m_statusCurrent = 0;
  std::int32_t m_plotMode = 0;
  // The plot modes: the present data alone, overlaid files, parallel cells, two curves with two Y axes.
  enum PlotModeKind : std::int32_t { kPlotSingle = 0, kPlotOverlay = 1, kPlotParallel = 2, kPlotTwoCurve = 3 };
  // Requested plot kind (Graph Options), second plot kind; m_graphTypeLoaded: the kind set
  // with the data when they were loaded or the technique defaults applied.
  std::int32_t m_graphTypeLoaded = 0;
  std::int32_t m_graphType = 0, m_graphType2 = 0;
  // The plot drawn by the next paint is up to date; a Fourier spectrum is shown that is not the present data.
  std::int32_t m_dataDrawn = 0, m_spectrumShown = 0;
  // Index of the plot arrays where a viewed baseline follows the curve it was fitted to (-1 none);
  // the next preparation of the plot ends it.
  std::int64_t m_baselineShownFrom = -1;
  // The processing-history flag of a result shown in the plot without overriding the present data
  // (a derivative, an integral, a semi-integral or semi-derivative: the plot is titled and analysed
  // as that result); the next preparation of the plot ends it.
  std::int32_t ExperimentParams::*m_processingShown = nullptr;
  // A processing-history flag of what the plot shows: the plotted data's own, or the shown result's.
  bool PlottedProcessing(std::int32_t ExperimentParams::*flag) const {
    return m_snapshot.*flag != 0 || m_processingShown == flag;
  }
  // Gesture modes and the view's own range: m_zoomOn is the zoom mode, m_zoomed that the
  // plot shows the view's range instead of the automatic one.
  std::int32_t m_zoomOn = 0, m_manualResultsOn = 0, m_pointModifyOn = 0;
  std::int32_t m_zoomed = 0, m_manualBaselineOn = 0, m_pointModifyOverride = 0, m_pointModifySelection = 0;
  // Inserted texts.
  struct InsertedText {
    std::int32_t plotKind = 0, rotation = 0;
    float x = 0, y = 0;
    std::string text;
  };
  std::int32_t m_insertedCount = 0;
  InsertedText m_inserted[50];
  // File lists of the overlay.
  std::string m_workFileList, m_listFileName, m_listDirectory;
  std::int32_t m_fileListCount = 0;
  // Overlay curves and the choices they were prepared under.
  std::vector<OverlayCurve> m_overlays;
  std::string m_overlayKey;
  std::vector<float> m_prepScratch;  // the loaded values a file preparation reads
  // Reader of one overlay data file (set by the data-file code): reads the file at path
  // into the plotted record and the plot arrays (as the overlay loader does) and returns
  // true, or false when it cannot be read. Without it no overlay file loads.
  std::function<bool(CEcDoc&, const std::string& path)> m_overlayReader;
  // Three-dimensional impedance plot: the 3-D flag (the view shows the plot), whether the
  // source exists, projections only (the curve and drop lines hidden), the requested and the
  // built type (0 Nyquist, 1 Bode), and the source itself (built by the plot's own code; it
  // goes with the document).
  std::int32_t m_bVtkZplot = 0, m_bVtkZplotSourceBuilt = 0, m_bVtkZplotProjectionsOnly = 0;
  std::int32_t m_iVtkZplotType = 0, m_iVtkZplotTypeBuilt = 0;
  std::shared_ptr<zplot::Source> m_zplotSource;
  // SECM images: Z range fixed (and its range), Z scale reversed, the overlay delay in ms.
  std::int32_t m_zFreeze = 0, m_zInvert = 0;
  float m_plotZMin = 0.0f, m_plotZMax = 1.0f, m_secmOverlayDelay = 0.0f;

  // Analysis results: derived plots, corrosion, peaks and the results shown beside the plot.
  std::int32_t m_xyPlot = 0, m_peakParamPlot = 0, m_semilogPlot = 0, m_specialPlot = 0, m_calibPlot = 0,
               m_stdAddPlot = 0, m_xyLinearFit = 0, m_peakLinearFit = 0, m_semilogLinearFit = 0, m_peakPlotType = 0;
  // Peak Parameter Plot's kinds (the order of its options).
  enum PeakPlotType : int {
    kPeakIpVsRate = 0,
    kPeakIpVsSqrtRate = 1,
    kPeakEpVsLogRate = 2,
    kPeakLevich = 3,
    kPeakKouteckyLevich = 4,
  };
  float m_zeroCurrentE = 0.0f;
  std::int32_t m_tafelResults = 0;  // the view prints m_tafel (the corrosion-results flag)
  // The entries of Special Analysis (the corrosion rate), kept while the document is open; the
  // electrode area is m_electrodeArea.
  struct CorrosionEntries {
    std::int32_t segment = 0, fixCathodic = 0, fixAnodic = 0;
    float density = 0, formulaWeight = 0, electrons = 0;
    float eeq = 0, anodicTo = 0, cathodicTo = 0, anodicFrom = 0, cathodicFrom = 0, range = 0.06f;
  } m_corrosion;
  float m_tafel[9] = {};  // cathodic, anodic slope; cathodic, anodic intercept; lin pol R; corr i; three rates
  std::int32_t m_corrosionDone = 0, m_corrosionIndex = 0, m_anodicIdx[2] = {}, m_cathodicIdx[2] = {};
  float m_anodicSlope = 0, m_anodicIntercept = 0, m_cathodicSlope = 0, m_cathodicIntercept = 0;
  std::int32_t m_manualResultsLast = 0;
  float m_semilogFrom = 0.0f, m_semilogTo = 0.0f, m_polarWindow = 0.02f;
  float m_foundPeakE = 0.0f, m_foundPeakI = 0.0f;
  // X-Y plot texts and the peak parameter plot's choices, kept between uses of their dialogs.
  std::string m_xyData, m_xyXTitle, m_xyXUnit, m_xyYTitle, m_xyYUnit, m_xyHeader, m_xyNote;
  float m_peakFrom = 0.0f, m_peakTo = 0.0f;
  std::int32_t m_twoPotentialCurrent = 0, m_lastPeakTechnique = 0;
  float m_lastFileScanRate = 0.0f, m_lastFileRpm = 0.0f;
  std::int32_t m_resultsShown = 0, m_resultFlags[4] = {}, m_fileResultFlags[6] = {}, m_xyPlotFiles = 0,
               m_peakResultFlag = 0;

  // Processing: the DataProc commands' settings and override flags, kept between uses.
  DataProcSettings m_proc;
  std::int32_t m_baselineOverride = 0, m_overrideData = 1;

  // Run options: the next run's control settings, repetitive and multiplexer runs, iR compensation.
  RunDocState m_run;
  RepeatSettings m_repeat;              // repetitive runs; prompt mode and base name shared with the multiplexer
  std::int32_t m_multiplexChannel = 1;  // immediate channel 1-64 of the Multiplexer dialog
  std::int32_t m_counterReference = 0;  // 0 individual, 1 common
  std::int32_t m_multiplexWord = 0, m_multiplexReply = 0;
  std::int32_t m_cellControlOption = 0, m_irTestSwitch = 0, m_irTestDone = 0;
  std::int32_t m_irCompNextRun = 0, m_irCompRange = 0;
  // Impedance zero correction: four blocks of 108 floats.
  std::int32_t m_impZeroFound = 0, m_impZeroLoaded = 0;
  platform::Block<float> m_impZero[4];

  // Last-used settings of the commands that open dialogs (the DataProc commands keep theirs in m_proc).
  std::int32_t m_toolbarShown = 1, m_statusBarShown = 1, m_secmProbeStatusOn = 0;
  std::int32_t m_cellSettings[6] = {1, 1, 50, 240, 10, 10};
  float m_cellValue = 1.0f;
  float m_irCompSettings[3] = {0.05f, 100.0f, 2.0f};
  std::int32_t m_runStatusIndex = 1;
  float m_runStatusValues[4] = {2.0f, 100000.0f, 10.0f, 10.0f};
  std::int32_t m_stepFuncIndex = 1;
  float m_stepFuncValues[3] = {0.1f, 0.1f, 2.0f};
  std::int32_t m_strippingSettings[2] = {1, 1}, m_peakPlotSettings[2] = {1, 1};
  std::int32_t m_semilogSetting = 1, m_peakDefSetting = 18;
  float m_specialPlotSetting = 0.03f, m_specialAnalysisSetting = 0.06f;
  std::int32_t m_repeatSetting = 1, m_multiplexSetting = 1, m_macroSetting = 1;
  float m_simDisplaySettings[2] = {1.0f, 1.0f};
  std::int32_t m_colorLineWords[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

  // Requests and long work: the run control, what the next paint starts, and how it ended.
  // The run control (Stop, Pause, Skip, ...) is its owner's: the runner and the simulation
  // poll it, the document's and view's commands set it.
  RunControl& m_runControl;
  // The mechanism dialog asked for this document (the frame's request taken by its command).
  std::int32_t m_mechanismRequested = 0;
  std::int32_t m_runRequested = 0, m_simRequested = 0, m_runStarted = 0, m_simStarted = 0, m_runFailed = 0;
  // The window whose paint started the run or simulation (m_runStarted, m_simStarted): the work
  // draws in it, and the document's other windows go on showing its data until the work ends.
  const platform::View* m_workView = nullptr;
  std::int32_t m_showErrors = 1;  // the numbered messages are shown (0 during the idle link checks)
  // Long work started from the paint (set by the runner, the CV simulator and the circuit
  // editor); the view posts them as queued calls.
  std::function<void(platform::View&)> m_runExperimentHook, m_runCvSimulationHook, m_editMechanismHook,
      m_runCvFitHook, m_circuitEditorHook;

  // Macro state: the macro language's loop, folder and names, and the line being executed.
  MacroState m_macro;
  std::int32_t m_macroStopRequested = 0, m_macroStop = 0, m_macroLoaded = 0;
  // Macro state used by the automatic run mode.
  std::string m_macroCurrentLine;
  std::int32_t m_macroLineNumber = 0, m_macroLoopActive = 0, m_macroLoopStart = 0, m_macroLoopEnd = 0;

  // CV simulation and fitting: the mechanism, the approach curves and the fit's results and engine.
  SimSettings m_simSettings, m_simSettingsData;
  std::string m_mechanismText, m_mechanismTextData;
  float m_approachIo = 1e-9f;            // current at infinite distance of the approach curves, A
  std::int32_t m_approachSubstrate = 0;  // 0 insulator, 1 conductor
  double m_cvFitError = 1e40;            // error of the last CV fit (1e40: none)
  std::int32_t m_cvFitShown = 0, m_cvFitResult = 0;
  float m_fittedConstants[14][3] = {}, m_fittedCapacitance = 0.0f;
  // Colours of the fitted constants in the results column: found by the fit, and held fixed.
  platform::Color m_fitTextColor = platform::Rgb(0, 63, 63), m_fitFixedColor = platform::Rgb(127, 0, 0);
  std::unique_ptr<CCvFitEngine> m_cvFit;  // the CV fitting engine, for the document's life
  std::string m_lastFitPath;               // file of the data the engine holds
  std::int32_t m_cvFitPoints = 0;
  double m_cvFitChecksum = 0.0;

  // Equivalent circuit: the editor's mode, the circuit kept with the data, and the engine.
  std::int32_t m_circuitEditorOn = 0;
  // Element records of the stored circuit in the engine's 276-byte layout (slot 0 holds no element).
  unsigned char m_circuitElements[21][276] = {};
  CircuitCopy m_circuitCopy;
  // The equivalent-circuit editor, simulator and fitter of this document.
  std::unique_ptr<CImpSimEngine> m_impSimEngine;

  // Data arrays: working and present-data copies, g_maxPoints floats each.
  platform::Block<float> m_workX, m_workY, m_workY2, m_dataX, m_dataY, m_dataY2;
  // A data set's count entries into one of these six arrays, zeros after them as far as the
  // array held anything else: the copies write the data set's entries and clear what an earlier
  // data set left beyond them, so that the arrays hold the data set and zeros, as copies of whole
  // arrays left them, at a cost that follows the points. BeginEntries gives the array to write
  // its first count entries into (having cleared the rest), EndEntries notes them written.
  float* BeginEntries(platform::Block<float>& a, std::size_t count);
  void EndEntries(platform::Block<float>& a, std::size_t count);
  void TakeEntries(platform::Block<float>& a, const float* from, std::size_t count);
  std::int32_t m_arrayLength = 0;  // points each array holds (g_maxPoints at construction)
  // What each of the six arrays may hold other than zeros: the entries the last copy into it
  // wrote, while its generation stays the one noted then (any other write since: all of it).
  struct HeldEntries {
    std::uint64_t generation = 0;
    std::size_t entries = 0;
  };
  HeldEntries m_held[6];
  HeldEntries& HeldOf(const platform::Block<float>& a);
  // The least and greatest values of a plot array over a range, as the plot ranges last took
  // them, with the array's generation then: a repaint of unchanged data does not read them all
  // again. Plot x and y, then the file plot's x and y.
  struct ArrayExtremes {
    const float* data = nullptr;
    std::uint64_t generation = 0;
    std::int64_t first = 0, end = 0;
    float lo = 0, hi = 0;
  };
  ArrayExtremes m_extremes[4];
  // The extremes of each run of 512 values of the plot arrays m_dataX and m_dataY, worked out where
  // the plot data are prepared and by the first plot range after any other write: the ranges and
  // the drawing's pixel columns read them instead of the points.
  platform::RunExtremes m_dataXRuns, m_dataYRuns;

  // Largest array (in floats) that may be allocated; 0 = no limit (tests of the shortage path).
  static size_t s_allocLimit;

 private:
  bool PerformOneRun();
  // After each run of a series and at its end: the run's data drawn as a single run's are.
  void ShowSeriesRun();
  bool CheckSeriesFiles(const std::vector<std::string>& files, bool& saving);
  // Saves the series' file k (and its listing); false when the data file was not written.
  bool SaveSeriesFile(const std::string& base, int k);
  void ShowSeriesEnd(bool lastSaved);
  void WriteRepeatReport(const std::string& base, int saved);
  void RunBoosterCheck();
  void AllocateArrays();
  void LoadImpZero();
  void InitCircuitCopy();
  void BuildModelCaption();
  // DataProc helpers (ecdoc_dataproc.cpp).
  std::int64_t ArrayPoints() const;
  BlockLayout ProcBlockLayout() const;
  void PreparePresentData();
  void PrepareBaselinePlot();
  // Baseline fitting's data limits: the x range of the prepared plot widened by one sample interval
  // each way; false when the plot holds no point.
  bool BaselineDataLimits(float& xmin, float& xmax);
  // The present data of a voltammogram become the points [first, end) of each trace: the one segment
  // a baseline was taken of, described as a voltammogram of one segment from its own start.
  void KeepSweepSegment(std::int64_t first, std::int64_t end);
  void FinishProcessing();
  bool RunCalculus(CalculusOp op, const std::function<void(CDataProc&)>& setup,
                   const std::function<void(CDataProc&, const CalculusBlock&)>& apply);
  int ReadProcFile(const std::string& path, CDataFile& rec);
  bool m_arraysReported = false;
};

// Busy-wait loop calibration (once per process): sets g_loopsPerMs.
void CalibrateBusyWait();
// Waits ms milliseconds by counting g_loopsPerMs loops per millisecond.
void BusyWait(std::uint32_t ms);
// Data length of a setting index 0-6 (262,144 shifted left by the index); 0 for another index.
std::int32_t DataLengthOfIndex(std::int32_t index);
// Main window caption of a model and series letter index: "QEV2360E Electrochemical Workstation".
std::string ModelCaption(int model, int seriesIndex);
// True when the model has a rotating-disk option (Control > Rotating Disk Electrode).
bool ModelHasRde(int model);

