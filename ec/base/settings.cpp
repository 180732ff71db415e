#include "base/settings.h"

#include <algorithm>

std::int32_t g_showBaselinePrinter, g_showHeaderPrinter, g_showAxisPrinter, g_showParamPrinter, g_showResultPrinter;
std::int32_t g_showAxisScreen, g_showBaselineScreen, g_showHeaderScreen, g_showParamScreen, g_showResultScreen;
std::int32_t g_xGrid, g_yGrid, g_xAxisNotation, g_yAxisNotation, g_yTitleRotation;
float g_xScale, g_yScale;
std::int32_t g_cursorLock, g_eVsRef, g_electrodeAreaGlobal;
std::string g_refElectrode;

std::uint32_t g_curveColors[10];
std::uint32_t g_bkgndColor, g_gridColor;
std::uint32_t g_customColors[16];
std::int32_t g_curveLegend[10], g_curveLegendSize[10];
std::int32_t g_gridLineIndex, g_axisLineThickness, g_colorBarIndex;
GraphFont g_graphFonts[8];
std::int32_t g_fontSizeAxisLabel, g_fontSizeAxisTitle, g_fontSizeHeader, g_fontSizeParameter, g_fontSizeResults,
    g_fontSizeNumerical, g_fontSizeInsertText;

std::int32_t g_textMemo, g_textParameters, g_textResults, g_textNumericData;
std::int32_t g_textNanoscopeHeader, g_textDigiSimFormat, g_textExcel3DFormat, g_textThreeColumnImpedance, g_textCharge,
    g_textTime;
std::int32_t g_textSegmentSeparator, g_textBatteryTestCp, g_textChargeReset;
std::int32_t g_textSeparator, g_textSigFigures, g_textPointInterval;

std::int32_t g_cathodicPositive, g_potentialAxisLeft, g_currentAxisUp;
std::int32_t g_warnOverwrite, g_saveRetrieveDuringRun, g_saveTextToo, g_checkComIdle;
std::int32_t g_comPort, g_fastComSpeed, g_lineFrequency, g_dataLengthIndex, g_orientalWindows;

std::int32_t g_reportPeakArea, g_reportPeakPotential, g_reportHalfPeak, g_reportPeakCurrent, g_autoSmooth;

std::int32_t g_calibBeforeRun, g_checkConnBeforeRun, g_extTriggerRun, g_triggerAfterQuiet, g_quietCurrentDisplay,
    g_scalesDuringRun, g_secmReturnToOrigin, g_paramOptionAfterOrigin;

std::int32_t g_purgeBetweenRuns, g_stirBetweenRuns, g_stirPurgeTogether, g_stirLineActiveHigh, g_cellOnBetweenRuns,
    g_returnToInitE, g_fourElectrode;
std::int32_t g_rdeRotateDeposition, g_rdeRotateQuiet, g_rdeRotateRun, g_rdeRotateBetween;
std::int32_t g_fanDuringRun, g_fanBetweenRuns, g_weProtectAlways;
std::int32_t g_multiplexSettings[64];

std::string g_lastDataDir, g_macroText, g_lastFirmwareFile;

float g_inchwormDistX, g_inchwormDistY, g_inchwormDistZ;
float g_piezoRangeX, g_piezoRangeY, g_piezoRangeZ;
std::int32_t g_inchwormCalStateX, g_inchwormCalStateY, g_inchwormCalStateZ;
std::int32_t g_inchwormCountX, g_inchwormCountY, g_inchwormCountZ;
std::int32_t g_inchwormClicksX, g_inchwormClicksY, g_inchwormClicksZ;
double g_secmZeroX, g_secmZeroY, g_secmZeroZ, g_secmX, g_secmY, g_secmZ;
std::int32_t g_probeStatusOption;

std::int32_t g_model = 660, g_modelExt = 0;

std::int32_t g_maxPoints = 256000;
std::int32_t g_loopsPerMs = 1000;
std::int32_t g_portInitDone = 0;
std::int32_t g_stageStepMode = 0;
double g_stageNmPerPeriod = 16000;
std::string g_modelListText;
std::int32_t g_autoRunCount = 0;

platform::Font GraphFont::ToFont() const {
  platform::Font f;
  f.face = font.faceName;
  f.height = font.height;
  f.width = font.width;
  f.escapement = font.escapement;
  f.weight = font.weight;
  f.italic = font.italic != 0;
  f.underline = font.underline != 0;
  f.strikeOut = font.strikeOut != 0;
  return f;
}

void ResetGraphColorDefaults() {
  const std::uint32_t curves[10] = {0x0000FF, 0xFF0000, 0x000080, 0x008000, 0x800000,
                                    0x00FF00, 0x008080, 0x800080, 0x808000, 0xC0C000};
  std::copy(curves, curves + 10, g_curveColors);
  g_bkgndColor = 0xFFFFFF;
  g_gridColor = 0x008040;
  // Colours of font records 7 down to 0.
  const std::uint32_t fonts[8] = {0x800000, 0x800000, 0x008000, 0x808000, 0x000080, 0xFF0000, 0x800080, 0x800080};
  for (int i = 0; i < 8; ++i) g_graphFonts[7 - i].color = fonts[i];
  std::fill(g_customColors, g_customColors + 16, 0xFFFFFFu);
  std::fill(g_curveLegend, g_curveLegend + 10, 0);
  std::fill(g_curveLegendSize, g_curveLegendSize + 10, 1);
  g_gridLineIndex = 0;
  g_axisLineThickness = 1;
}

void ResetGraphFontDefaults() {
  struct Def {
    int height, weight, pitch;
    const char* face;
  };
  const Def defs[8] = {
      {-10, 400, 0x32, "Arial Narrow"},     // 0 Insert Text
      {-16, 700, 0x32, "Courier New"},      // 1 Numerical
      {-11, 400, 0x32, "Arial Narrow"},     // 2 Results
      {-11, 400, 0x22, "Arial"},            // 3 Parameter
      {-11, 400, 0x22, "Arial"},            // 4 Header
      {-16, 700, 0x22, "Arial"},            // 5 Axis Title
      {-21, 700, 0x12, "Times New Roman"},  // 6 Axis Label
      {-15, 400, 0x22, "Arial Narrow"},     // 7 axis record
  };
  for (int i = 0; i < 8; ++i) {
    LogFont f;
    f.height = defs[i].height;
    f.weight = defs[i].weight;
    f.pitchAndFamily = static_cast<std::uint8_t>(defs[i].pitch);
    f.faceName = defs[i].face;
    g_graphFonts[i].font = f;
  }
  g_fontSizeAxisLabel = 11;
  g_fontSizeAxisTitle = 16;
  g_fontSizeHeader = 12;
  g_fontSizeParameter = 8;
  g_fontSizeResults = 8;
  g_fontSizeNumerical = 12;
  g_fontSizeInsertText = 6;
}

void ResetAllSettings() {
  ResetGraphColorDefaults();
  ResetGraphFontDefaults();
  g_showBaselinePrinter = g_showHeaderPrinter = g_showAxisPrinter = g_showParamPrinter = g_showResultPrinter = 1;
  g_showAxisScreen = g_showBaselineScreen = g_showHeaderScreen = g_showParamScreen = g_showResultScreen = 1;
  g_textMemo = g_textParameters = g_textResults = g_textNumericData = 1;
  g_textNanoscopeHeader = g_textDigiSimFormat = g_textExcel3DFormat = g_textThreeColumnImpedance = 0;
  g_textCharge = g_textTime = 0;
  g_cathodicPositive = g_potentialAxisLeft = g_currentAxisUp = 1;
  g_warnOverwrite = g_saveRetrieveDuringRun = g_saveTextToo = 0;
  g_xGrid = g_yGrid = 1;
  g_reportPeakArea = 1;
  g_reportPeakPotential = 1;
  g_reportHalfPeak = 0;
  g_reportPeakCurrent = 1;
  g_cursorLock = g_autoSmooth = 0;
  g_secmReturnToOrigin = g_paramOptionAfterOrigin = 1;
  g_rdeRotateDeposition = 1;
  g_rdeRotateQuiet = g_rdeRotateRun = g_rdeRotateBetween = 0;
  g_eVsRef = 0;
  g_purgeBetweenRuns = g_stirBetweenRuns = g_stirPurgeTogether = g_stirLineActiveHigh = 1;
  g_calibBeforeRun = g_checkConnBeforeRun = g_extTriggerRun = g_cellOnBetweenRuns = 0;
  g_returnToInitE = 1;
  g_fourElectrode = 0;
  g_electrodeAreaGlobal = 1;
  std::fill(g_multiplexSettings, g_multiplexSettings + 64, 0);
  g_fanDuringRun = g_fanBetweenRuns = 1;
  g_textSegmentSeparator = g_checkComIdle = g_textBatteryTestCp = g_textChargeReset = 0;
  g_xAxisNotation = g_yAxisNotation = 0;
  g_comPort = 1;
  g_lineFrequency = 60;
  g_dataLengthIndex = 0;
  g_textSeparator = 0;
  g_textSigFigures = 4;
  g_textPointInterval = 1;
  g_yTitleRotation = 1;
  g_scalesDuringRun = 1;
  g_colorBarIndex = 1;
  g_quietCurrentDisplay = 0;
  g_fastComSpeed = 1;
  g_weProtectAlways = 0;
  g_triggerAfterQuiet = 1;
  g_orientalWindows = 0;
  g_xScale = g_yScale = 1.0f;
  g_refElectrode.clear();
  g_lastDataDir.clear();
  g_macroText.clear();
  g_lastFirmwareFile.clear();
}

namespace {
// Defaults stand from program start.
struct DefaultsAtStart {
  DefaultsAtStart() { ResetAllSettings(); }
} g_defaultsAtStart;
}  // namespace
