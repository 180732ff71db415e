// Process-wide settings. `Settings` holds what the settings file (qev.cfg) stores, each member
// with its default; `SecmSettings` what the positioner's file (secm.cfg) stores (both files are
// read and written here); `ProcessState` what no file stores. There is one record of each
// (TheSettings, TheSecmSettings, TheProcessState); the
// program reads and sets a value through its `g_` name, a reference bound to its member of the
// one record, so resetting or restoring the record (tests: `TheSettings() = Settings{}`) changes
// what every name reads.
#pragma once
#include <cstdint>
#include <string>

#include "base/simsettings.h"
#include "platform/draw.h"

// A graph font record: a colour and a logical font.
struct LogFont {
  std::int32_t height = 0, width = 0, escapement = 0, orientation = 0;
  std::int32_t weight = 400;
  std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
  std::uint8_t outPrecision = 3, clipPrecision = 2, quality = 1, pitchAndFamily = 0;
  std::string faceName;  // at most 31 characters
};

struct GraphFont {
  std::uint32_t color = 0;  // 0x00BBGGRR
  LogFont font;
  platform::Font ToFont() const;
};

// Indices of g_graphFonts.
enum GraphFontIndex {
  kFontInsertText = 0,
  kFontNumerical = 1,
  kFontResults = 2,
  kFontParameter = 3,
  kFontHeader = 4,
  kFontAxisTitle = 5,
  kFontAxisLabel = 6,
  kFontAxis = 7,
};

// The records behind one kind of text, as the drawing reads them and the Font and Axis Options
// dialogs edit them: the colour word of one record and the face of another (the records are
// numbered by their colours: the Header's face is record 5, the Parameter's record 4 ...).
struct GraphTextRecords {
  GraphFontIndex color, face;
};
inline constexpr GraphTextRecords kInsertTextText{kFontInsertText, kFontInsertText};
inline constexpr GraphTextRecords kNumericalText{kFontNumerical, kFontNumerical};
inline constexpr GraphTextRecords kResultsText{kFontResults, kFontParameter};
inline constexpr GraphTextRecords kParameterText{kFontParameter, kFontHeader};
inline constexpr GraphTextRecords kHeaderText{kFontHeader, kFontAxisTitle};
inline constexpr GraphTextRecords kAxisTitleText{kFontAxisTitle, kFontAxisLabel};
inline constexpr GraphTextRecords kAxisLabelText{kFontAxisLabel, kFontAxis};

constexpr std::int32_t g_cfgMagic = 62080;
// 41 stores each graph font's italic, underline and strike-out; 40 the face names and mechanism
// tables whole; 40 and 39 (truncated) are still read.
constexpr std::int32_t g_cfgVersion = 41;
constexpr std::int32_t g_cfgVersionTruncated = 39;

// The values of the settings file; a default-made record holds the defaults.
struct Settings {
  // Plot display, printer and screen.
  std::int32_t showBaselinePrinter = 1, showHeaderPrinter = 1, showAxisPrinter = 1, showParamPrinter = 1,
               showResultPrinter = 1;
  std::int32_t showAxisScreen = 1, showBaselineScreen = 1, showHeaderScreen = 1, showParamScreen = 1,
               showResultScreen = 1;
  std::int32_t xGrid = 1, yGrid = 1, xAxisNotation = 0, yAxisNotation = 0, yTitleRotation = 1;
  float xScale = 1.0f, yScale = 1.0f;
  std::int32_t cursorLock = 0, eVsRef = 0, electrodeAreaGlobal = 1;
  std::string refElectrode;

  // Graph colours, legends and fonts.
  std::uint32_t curveColors[10] = {0x0000FF, 0xFF0000, 0x000080, 0x008000, 0x800000,
                                   0x00FF00, 0x008080, 0x800080, 0x808000, 0xC0C000};
  std::uint32_t bkgndColor = 0xFFFFFF, gridColor = 0x008040;
  std::uint32_t customColors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  std::int32_t curveLegend[10] = {};
  std::int32_t curveLegendSize[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t gridLineIndex = 0, axisLineThickness = 1, colorBarIndex = 1;
  GraphFont graphFonts[8] = {DefaultFont(0), DefaultFont(1), DefaultFont(2), DefaultFont(3),
                             DefaultFont(4), DefaultFont(5), DefaultFont(6), DefaultFont(7)};
  std::int32_t fontSizeAxisLabel = 11, fontSizeAxisTitle = 16, fontSizeHeader = 12, fontSizeParameter = 8,
               fontSizeResults = 8, fontSizeNumerical = 12, fontSizeInsertText = 6;

  // Text export.
  std::int32_t textMemo = 1, textParameters = 1, textResults = 1, textNumericData = 1;
  std::int32_t textNanoscopeHeader = 0, textDigiSimFormat = 0, textExcel3DFormat = 0, textThreeColumnImpedance = 0,
               textCharge = 0, textTime = 0;
  std::int32_t textSegmentSeparator = 0, textBatteryTestCp = 0, textChargeReset = 0;
  std::int32_t textSeparator = 0, textSigFigures = 4, textPointInterval = 1;

  // System.
  std::int32_t cathodicPositive = 1, potentialAxisLeft = 1, currentAxisUp = 1;
  std::int32_t warnOverwrite = 0, saveRetrieveDuringRun = 0, saveTextToo = 0, checkComIdle = 0;
  std::int32_t comPort = 1, fastComSpeed = 1, lineFrequency = 60, dataLengthIndex = 0, orientalWindows = 0;

  // Peak reports.
  std::int32_t reportPeakArea = 1, reportPeakPotential = 1, reportHalfPeak = 0, reportPeakCurrent = 1, autoSmooth = 0;

  // Run status and run options.
  std::int32_t calibBeforeRun = 0, checkConnBeforeRun = 0, extTriggerRun = 0, triggerAfterQuiet = 1,
               quietCurrentDisplay = 0, scalesDuringRun = 1, secmReturnToOrigin = 1, paramOptionAfterOrigin = 1;

  // Cell, rotating disk and other controls.
  std::int32_t purgeBetweenRuns = 1, stirBetweenRuns = 1, stirPurgeTogether = 1, stirLineActiveHigh = 1,
               cellOnBetweenRuns = 0, returnToInitE = 1, fourElectrode = 0;
  std::int32_t rdeRotateDeposition = 1, rdeRotateQuiet = 0, rdeRotateRun = 0, rdeRotateBetween = 0;
  std::int32_t fanDuringRun = 1, fanBetweenRuns = 1, weProtectAlways = 0;
  std::int32_t multiplexSettings[64] = {};

  // Remembered texts.
  std::string lastDataDir, macroText, lastFirmwareFile;

  // Graph Options' two resets: the colours (with legends and grid lines), the fonts (with sizes).
  void ResetColors();
  void ResetFonts();

  // Font record `index` (GraphFontIndex) at its default.
  static GraphFont DefaultFont(int index);
};

// The values of the positioner's settings file; zero until the file is read.
struct SecmSettings {
  float inchwormDistX = 0, inchwormDistY = 0, inchwormDistZ = 0;
  float piezoRangeX = 0, piezoRangeY = 0, piezoRangeZ = 0;
  std::int32_t inchwormCalStateX = 0, inchwormCalStateY = 0, inchwormCalStateZ = 0;
  std::int32_t inchwormCountX = 0, inchwormCountY = 0, inchwormCountZ = 0;
  std::int32_t inchwormClicksX = 0, inchwormClicksY = 0, inchwormClicksZ = 0;
  double secmZeroX = 0, secmZeroY = 0, secmZeroZ = 0, secmX = 0, secmY = 0, secmZ = 0;
  std::int32_t probeStatusOption = 0;
};
constexpr std::int32_t g_secmCfgVersion = 5;

// The one record of each, for the whole process.
Settings& TheSettings();
SecmSettings& TheSecmSettings();

// The settings by name (members of TheSettings()).
extern std::int32_t &g_showBaselinePrinter, &g_showHeaderPrinter, &g_showAxisPrinter, &g_showParamPrinter,
    &g_showResultPrinter;
extern std::int32_t &g_showAxisScreen, &g_showBaselineScreen, &g_showHeaderScreen, &g_showParamScreen,
    &g_showResultScreen;
extern std::int32_t &g_xGrid, &g_yGrid, &g_xAxisNotation, &g_yAxisNotation, &g_yTitleRotation;
extern float &g_xScale, &g_yScale;
extern std::int32_t &g_cursorLock, &g_eVsRef, &g_electrodeAreaGlobal;
extern std::string& g_refElectrode;
extern std::uint32_t (&g_curveColors)[10];
extern std::uint32_t &g_bkgndColor, &g_gridColor;
extern std::uint32_t (&g_customColors)[16];
extern std::int32_t (&g_curveLegend)[10];
extern std::int32_t (&g_curveLegendSize)[10];
extern std::int32_t &g_gridLineIndex, &g_axisLineThickness, &g_colorBarIndex;
extern GraphFont (&g_graphFonts)[8];
// The axis colour is the colour of font record 7.
inline std::uint32_t& g_axisColorRef() { return g_graphFonts[kFontAxis].color; }
extern std::int32_t &g_fontSizeAxisLabel, &g_fontSizeAxisTitle, &g_fontSizeHeader, &g_fontSizeParameter,
    &g_fontSizeResults, &g_fontSizeNumerical, &g_fontSizeInsertText;
extern std::int32_t &g_textMemo, &g_textParameters, &g_textResults, &g_textNumericData;
extern std::int32_t &g_textNanoscopeHeader, &g_textDigiSimFormat, &g_textExcel3DFormat, &g_textThreeColumnImpedance,
    &g_textCharge, &g_textTime;
extern std::int32_t &g_textSegmentSeparator, &g_textBatteryTestCp, &g_textChargeReset;
extern std::int32_t &g_textSeparator, &g_textSigFigures, &g_textPointInterval;
extern std::int32_t &g_cathodicPositive, &g_potentialAxisLeft, &g_currentAxisUp;
extern std::int32_t &g_warnOverwrite, &g_saveRetrieveDuringRun, &g_saveTextToo, &g_checkComIdle;
extern std::int32_t &g_comPort, &g_fastComSpeed, &g_lineFrequency, &g_dataLengthIndex, &g_orientalWindows;
extern std::int32_t &g_reportPeakArea, &g_reportPeakPotential, &g_reportHalfPeak, &g_reportPeakCurrent, &g_autoSmooth;
extern std::int32_t &g_calibBeforeRun, &g_checkConnBeforeRun, &g_extTriggerRun, &g_triggerAfterQuiet,
    &g_quietCurrentDisplay, &g_scalesDuringRun, &g_secmReturnToOrigin, &g_paramOptionAfterOrigin;
extern std::int32_t &g_purgeBetweenRuns, &g_stirBetweenRuns, &g_stirPurgeTogether, &g_stirLineActiveHigh,
    &g_cellOnBetweenRuns, &g_returnToInitE, &g_fourElectrode;
extern std::int32_t &g_rdeRotateDeposition, &g_rdeRotateQuiet, &g_rdeRotateRun, &g_rdeRotateBetween;
extern std::int32_t &g_fanDuringRun, &g_fanBetweenRuns, &g_weProtectAlways;
extern std::int32_t (&g_multiplexSettings)[64];
extern std::string &g_lastDataDir, &g_macroText, &g_lastFirmwareFile;

// The positioner's settings by name (members of TheSecmSettings()).
extern float &g_inchwormDistX, &g_inchwormDistY, &g_inchwormDistZ;
extern float &g_piezoRangeX, &g_piezoRangeY, &g_piezoRangeZ;
extern std::int32_t &g_inchwormCalStateX, &g_inchwormCalStateY, &g_inchwormCalStateZ;
extern std::int32_t &g_inchwormCountX, &g_inchwormCountY, &g_inchwormCountZ;
extern std::int32_t &g_inchwormClicksX, &g_inchwormClicksY, &g_inchwormClicksZ;
extern double &g_secmZeroX, &g_secmZeroY, &g_secmZeroZ, &g_secmX, &g_secmY, &g_secmZ;
extern std::int32_t& g_probeStatusOption;

// Colour and font defaults (Graph Options' resets): TheSettings().ResetColors() / ResetFonts().
void ResetGraphColorDefaults();
void ResetGraphFontDefaults();
// Every setting of the settings file back to its default (tests, and a damaged settings file).
void ResetAllSettings();

// The settings file. Besides the settings it stores part of the document's state.
struct CfgDocPart {
  SimSettings* sim = nullptr;
  std::string* mechanismText = nullptr;
  float* simValue = nullptr;      // of the live parameter record
  float* qcmReference = nullptr;  // of the live parameter record
};

enum class CfgReadResult {
  Ok,
  Missing,       // no file of that name
  Unreadable,    // a folder, fifo or device of that name, no rights: nothing changed
  OtherVersion,  // a settings file of another version: nothing changed
  Damaged,       // short, inconsistent or larger than kCfgMaxBytes: every value back at its default
};

// The bounds of the settings file's records: a graph font's face name holds at most 31
// characters (LOGFONT's 32 with the terminator); a text at most 262,144 (a macro at the editor's
// limit): a longer text is cut on writing, so every file the program writes is read back.
constexpr std::int32_t kCfgFaceNameMaxChars = 31;
constexpr std::size_t kCfgTextMaxChars = 262144;
// The largest settings file: the fixed part (1,204 bytes with the header words), eight font
// records of 18 bytes, a count, the face name in UTF-16 and 3 style bytes, the two mechanism
// tables in UTF-16, five texts with their counts. A larger file is no settings file: it is
// refused before it is read.
constexpr std::size_t kCfgMaxBytes =
    1204 + 8 * (18 + 4 + 2 * kCfgFaceNameMaxChars + 3) + 2 * (10 + 112) + 5 * (4 + 2 * kCfgTextMaxChars);

// Layout: header words, a fixed part of 1,204 bytes, then the graph font records, the two
// mechanism tables and five texts. Version 39 stored only the first bytes of the face names and
// of the mechanism tables; version 40 stores them whole. Both are read; 40 is written.
// Reads the file into TheSettings() and doc. A damaged file leaves the defaults in place
// (ResetAllSettings and a fresh doc part), never a partial read; a file larger than the bound
// is not read at all. Unreadable and a file too large say why in *why.
CfgReadResult ReadSettingsFile(const std::string& path, CfgDocPart doc, std::string* why = nullptr);
// Serialises the settings and doc in the layout of version (39 to 41).
std::string SettingsFileBytes(const CfgDocPart& doc, std::int32_t version = g_cfgVersion);
// Writes the file in the current layout (through a temporary file and a rename; through a link,
// the file it names); false on failure. notKept: what the replaced file did not keep (its owner,
// group, access list, the data of its other names), "" when it kept everything.
bool WriteSettingsFile(const std::string& path, const CfgDocPart& doc, std::string* notKept = nullptr);
// Puts the doc part back at its defaults.
void ResetCfgDocPart(CfgDocPart doc);

// The positioner's settings file (TheSecmSettings()). A file that is short or of another version
// changes nothing; false when it could not be read or written whole.
bool ReadSecmSettingsFile(const std::string& path);
bool WriteSecmSettingsFile(const std::string& path);

// Process state that no settings file stores, one record for the process (TheProcessState),
// each value read and set through its `g_` name bound to its member.
struct ProcessState {
  // Instrument model (profile Instrument/Model and Ext, and every data file).
  std::int32_t model = 660, modelExt = 0;
  std::int32_t maxPoints = 256000;  // points of every data array (until a document sets it)
  std::int32_t loopsPerMs = 1000;   // busy-wait loop count per millisecond (until measured)
  std::int32_t portInitDone = 0;    // the first document has made its port search
  // The positioner's motor type: 0 = 800 um thread, 1.8 deg; 1 = 500 um, 1.8 deg; 2 = 500 um,
  // 0.9 deg (every distance and speed count doubled). Not stored; the stepper panels set it.
  std::int32_t stageStepMode = 0;
  // The nanometres that one motor period of the positioner spans, which is also the length of
  // the stepper controller's waveform table: 16000 for motor type 0, 10000 for types 1 and 2. A
  // new document sets it from the motor type.
  double stageNmPerPeriod = 16000;
  std::string modelListText;     // the last instrument model caption
  std::int32_t autoRunCount = 0; // the automatic run mode's pass counter
};
ProcessState& TheProcessState();

// The largest data length (index 6 of the System dialog's list, 262,144 points << 6): the most
// points any data array, run or file of the program holds.
constexpr std::int32_t kLargestDataLength = 262144 << 6;

constexpr std::int32_t g_programVersion = 1405;
extern std::int32_t &g_model, &g_modelExt;
extern std::int32_t &g_maxPoints, &g_loopsPerMs, &g_portInitDone, &g_stageStepMode;
extern double& g_stageNmPerPeriod;
extern std::string& g_modelListText;
extern std::int32_t& g_autoRunCount;
