// Process-wide settings stored in the settings file (qev.cfg), by role. The
// values here are the defaults that stand when there is no file; the document
// reads and writes the file (LoadSettings / SaveSettings).
#pragma once
#include <cstdint>
#include <string>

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

constexpr std::int32_t g_cfgMagic = 62080;
// 40 stores the face names and mechanism tables whole; 39 (truncated) is still read.
constexpr std::int32_t g_cfgVersion = 40;

// Plot display, printer and screen.
extern std::int32_t g_showBaselinePrinter, g_showHeaderPrinter, g_showAxisPrinter, g_showParamPrinter,
    g_showResultPrinter;
extern std::int32_t g_showAxisScreen, g_showBaselineScreen, g_showHeaderScreen, g_showParamScreen,
    g_showResultScreen;
extern std::int32_t g_xGrid, g_yGrid, g_xAxisNotation, g_yAxisNotation, g_yTitleRotation;
extern float g_xScale, g_yScale;
extern std::int32_t g_cursorLock, g_eVsRef, g_electrodeAreaGlobal;
extern std::string g_refElectrode;

// Graph colours, legends and fonts.
extern std::uint32_t g_curveColors[10];
extern std::uint32_t g_bkgndColor, g_gridColor;
extern std::uint32_t g_customColors[16];
extern std::int32_t g_curveLegend[10], g_curveLegendSize[10];
extern std::int32_t g_gridLineIndex, g_axisLineThickness, g_colorBarIndex;
extern GraphFont g_graphFonts[8];
// The axis colour is the colour of font record 7.
inline std::uint32_t& g_axisColorRef() { return g_graphFonts[kFontAxis].color; }
extern std::int32_t g_fontSizeAxisLabel, g_fontSizeAxisTitle, g_fontSizeHeader, g_fontSizeParameter,
    g_fontSizeResults, g_fontSizeNumerical, g_fontSizeInsertText;

// Text export.
extern std::int32_t g_textMemo, g_textParameters, g_textResults, g_textNumericData;
extern std::int32_t g_textNanoscopeHeader, g_textDigiSimFormat, g_textExcel3DFormat, g_textThreeColumnImpedance,
    g_textCharge, g_textTime;
extern std::int32_t g_textSegmentSeparator, g_textBatteryTestCp, g_textChargeReset;
extern std::int32_t g_textSeparator, g_textSigFigures, g_textPointInterval;

// System.
extern std::int32_t g_cathodicPositive, g_potentialAxisLeft, g_currentAxisUp;
extern std::int32_t g_warnOverwrite, g_saveRetrieveDuringRun, g_saveTextToo, g_checkComIdle;
extern std::int32_t g_comPort, g_fastComSpeed, g_lineFrequency, g_dataLengthIndex, g_orientalWindows;

// Peak reports.
extern std::int32_t g_reportPeakArea, g_reportPeakPotential, g_reportHalfPeak, g_reportPeakCurrent, g_autoSmooth;

// Run status and run options.
extern std::int32_t g_calibBeforeRun, g_checkConnBeforeRun, g_extTriggerRun, g_triggerAfterQuiet,
    g_quietCurrentDisplay, g_scalesDuringRun, g_secmReturnToOrigin, g_paramOptionAfterOrigin;

// Cell, rotating disk and other controls.
extern std::int32_t g_purgeBetweenRuns, g_stirBetweenRuns, g_stirPurgeTogether, g_stirLineActiveHigh,
    g_cellOnBetweenRuns, g_returnToInitE, g_fourElectrode;
extern std::int32_t g_rdeRotateDeposition, g_rdeRotateQuiet, g_rdeRotateRun, g_rdeRotateBetween;
extern std::int32_t g_fanDuringRun, g_fanBetweenRuns, g_weProtectAlways;
extern std::int32_t g_multiplexSettings[64];

// Remembered texts.
extern std::string g_lastDataDir, g_macroText, g_lastFirmwareFile;

// SECM positioner settings (secm.cfg).
constexpr std::int32_t g_secmCfgVersion = 5;
extern float g_inchwormDistX, g_inchwormDistY, g_inchwormDistZ;
extern float g_piezoRangeX, g_piezoRangeY, g_piezoRangeZ;
extern std::int32_t g_inchwormCalStateX, g_inchwormCalStateY, g_inchwormCalStateZ;
extern std::int32_t g_inchwormCountX, g_inchwormCountY, g_inchwormCountZ;
extern std::int32_t g_inchwormClicksX, g_inchwormClicksY, g_inchwormClicksZ;
extern double g_secmZeroX, g_secmZeroY, g_secmZeroZ, g_secmX, g_secmY, g_secmZ;
extern std::int32_t g_probeStatusOption;

// Instrument model (profile Instrument/Model and Ext, and every data file).
extern std::int32_t g_model, g_modelExt;
constexpr std::int32_t g_programVersion = 1405;

// Data length and timing, set by the document.
extern std::int32_t g_maxPoints;    // points of every data array (256,000 until a document sets it)
extern std::int32_t g_loopsPerMs;   // busy-wait loop count per millisecond (1,000 until measured)
extern std::int32_t g_portInitDone; // the first document has made its port search
// The positioner's motor type: 0 = 800 um thread, 1.8 deg; 1 = 500 um, 1.8 deg; 2 = 500 um, 0.9 deg
// (every distance and speed count doubled). 0 at start, not stored; the stepper panels set it.
extern std::int32_t g_stageStepMode;
// The nanometres that one motor period of the positioner spans, which is also the length of the
// stepper controller's waveform table: 16000 for motor type 0, 10000 for types 1 and 2. A new
// document sets it from the motor type.
extern double g_stageNmPerPeriod;
// The last instrument model caption, and the automatic run mode's pass counter.
extern std::string g_modelListText;
extern std::int32_t g_autoRunCount;

// Colour and font defaults (ResetGraphColors / ResetGraphFonts work on these).
void ResetGraphColorDefaults();
void ResetGraphFontDefaults();
// Every setting back to its default (tests, and a damaged settings file).
void ResetAllSettings();
