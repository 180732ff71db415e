// The drawing object of every plot: pens and fonts, the 10000 x 10000 logical
// frame with y upwards, axes with ticks and number formats, axis titles, curves
// and point symbols, and SECM colour images. One object draws one picture into
// one platform::DrawContext (the view's canvas, a printer page or an image).
//
// Order of a drawing pass: set the settings fields; DrawAxisTitles;
// CreatePensAndFonts; ClearBackground; DrawXAxis; DrawYAxis; per curve
// RebuildCurvePens, ComputeSymbolShapes, m_bPenUp = 1, PlotPoint per point;
// DeletePensAndFonts.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/settings.h"
#include "platform/draw.h"
#include "platform/extremes.h"
#include "platform/memory.h"

// Process-wide drawing state that the plot view sets (0 draw, 1 move only,
// 2 draw with the fixed fit pen) and the setting that plots sweeps against time.
extern std::int32_t g_penSelect;
extern std::int32_t g_cvTimeDisplay;
// Setting: inserted texts are drawn.
extern std::int32_t g_textDisplayEnabled;

// The point styles of the Color Selection legend lists.
enum PointStyle {
  kStyleLine = 0, kStylePoint, kStyleFrameCircle, kStyleSolidCircle, kStyleFrameSquare, kStyleSolidSquare,
  kStyleFrameDiamond, kStyleSolidDiamond, kStyleFrameTriangle, kStyleSolidTriangle, kStyleFrameStar,
  kStyleSolidStar, kStyleNormalCross, kStyleDiagonalCross, kStyleAsterisk
};

// The grid line styles of the Color Selection grid list (kept in the settings by position).
enum GridStyle : std::int32_t {
  kGridPoint = 0, kGridDotted = 1, kGridDashed = 2, kGridDashDot = 3, kGridDashDotDot = 4, kGridSolid = 5
};

// The colour scales of a probe image, the Color Selection colour bar list (kept in the settings
// by position).
enum ColorScale : std::int32_t {
  kScaleMultiColor = 0, kScaleTwoColor = 1, kScaleGrey = 2, kScaleRed = 3, kScaleGreen = 4, kScaleBlue = 5
};

class CGraphDraw {
 public:
  using DC = platform::DrawContext;
  using Color = platform::Color;

  CGraphDraw();
  ~CGraphDraw() = default;

  struct CurveColumns;

  // --- pens, brushes, fonts (graphdraw.cpp) ---
  void CreatePensAndFonts(DC& dc);
  void DeletePensAndFonts(DC& dc);
  void RebuildCurvePens(DC& dc);
  void ClearBackground(DC& dc);
  void DrawPlotBox(DC& dc);
  // Replaces a font by one made from the unscaled record (height and width times the font scale).
  void RecreateFont(platform::Font& font, const LogFont& lf, int escapement = 0);
  // The eight graph font records into the label, title and text fonts and colours.
  void LoadGraphFonts();

  // --- axes and number formats (graphaxes.cpp) ---
  void DrawXAxis(DC& dc);
  void DrawYAxis(DC& dc);
  // The plot box within the present pane so that the labels and titles in the present fonts
  // fit in it: the standard box (2000 to 9500 both ways) when they do, smaller when they would not.
  void FitBoxToFonts(DC& dc);
  // Where the x labels hang under the box, where the y labels end left of it, and the gap kept
  // between texts (logical units).
  static constexpr int kLabelDrop = 200, kYLabelGap = 150, kTextGap = 100;
  // How far above the box its ticks and the top y label reach (logical units of the present pane).
  int TopReach(DC& dc);
  // The major tick labels of the present x or y range, as the axes write them.
  std::vector<std::string> AxisLabels(bool isX) const;
  static float GetLabelScale(float v, int notation);
  void SetSiPrefix(float a, float b);
  int ChooseTickStep(float r);
  static int CountTicks(float v, float step);
  static float RoundStep(float s);
  const std::string& FormatNumber(float v);
  const std::string& FormatFixed(float v, int decimals);
  const std::string& FormatExponent(float v, int decimals);

  // --- titles (graphtitles.cpp) ---
  void DrawAxisTitles();

  // --- curves and symbols (graphpoints.cpp) ---
  void PlotPoint(DC& dc, float x, float y);
  // PlotPoint for the points first, first + step, ... of a range, ending on its last point (the
  // view's curve walk). The same drawing; a line through many points per pixel column leaves
  // out the work of the points inside the run already drawn in their column.
  void PlotPoints(DC& dc, const float* x, const float* y, std::int64_t first, std::int64_t end, int step);
  // The same for a line through the points of two arrays, drawn from `kept` when it was worked
  // out from the same contents, range, step, axis ranges, plot box and mapping; worked out
  // afresh (one pass over the points) and kept otherwise. Draws what PlotPoints draws; symbol
  // and dot styles, thick or inverting pens and a curve that goes on from earlier points are
  // drawn by PlotPoints.
  // The extremes of the arrays' runs, where given and standing for the arrays, spare the reading
  // of the points of runs that fall in one pixel column.
  void PlotPoints(DC& dc, const platform::Block<float>& x, const platform::Block<float>& y, std::int64_t first,
                  std::int64_t end, int step, CurveColumns& kept, const platform::RunExtremes* xRuns = nullptr,
                  const platform::RunExtremes* yRuns = nullptr);
  void DrawPointAt(DC& dc, int x, int y);
  void ComputeSymbolShapes(DC& dc);

  // --- SECM image (graphsecm.cpp) ---
  void DrawSecmImageAxes(DC& dc);
  void PlotSecmCell(DC& dc, int i, int j, float v);
  void LookupScaleColor(int k);
  void SelectCellPen(DC& dc);
  void SelectCellBrush(DC& dc);

  // --- settings and state (public, as the callers fill them) ---
  std::string m_szNumber;  // text of the last number format
  std::int32_t m_bPenUp = 1;
  std::int32_t m_bNoTimeAxis = 0;
  std::int32_t m_bPrinting = 0;
  std::int32_t m_bShowAxis = 1;
  std::int32_t m_bXReversed = 0, m_bYReversed = 0;
  std::int32_t m_bXGrid = 1, m_bYGrid = 1;
  std::int32_t m_bUserXTitle = 0, m_bUserYTitle = 0;
  std::int32_t m_bSpectrum = 0, m_bXYPlot = 0, m_bConcProfile = 0, m_bDimensionless = 0;
  std::int32_t m_bEVsRef = 0, m_bDensity = 0, m_bSecondChannel = 0, m_bVoltageChannel = 0, m_bQcm = 0;
  // derivative, 2nd, 3rd, 4th, 5th derivative, integral, semi-integral, semi-derivative
  std::int32_t m_bHistory[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::int32_t m_bNegCurrent = 0;
  std::int32_t m_nTechnique = 0;
  std::int32_t m_cxViewport = 100, m_cyViewport = 100;
  std::int32_t m_nPlotKind = 0, m_nPlotKind2 = 0, m_nPass = 0;
  std::int32_t m_nFontScale = 25;
  std::int32_t m_nGridStyle = 0;
  std::int32_t m_nSymbol = 0, m_nSymbolSize = 1;
  std::int32_t m_nAxisThickness = 10;
  std::int32_t m_nYTitleRotation = 1;
  std::int32_t m_nFtXMode = 1, m_nFtYMode = 1, m_nFtPart = 0;
  std::int32_t m_nColorScale = 1;
  std::int32_t m_nScanMode = 0, m_nScanSignal = 0, m_nImpedanceSignal = 0;
  std::int32_t m_nNoiseMode = 0;
  std::int32_t m_nLabelHeight = 200, m_nTitleHeight = 200;
  std::int32_t m_nLabelCharWidth = 500, m_nTitleCharWidth = 500;
  // Half the width of the x label written at the box's left end (0: none), which the y label at the
  // lower corner gives way to.
  std::int32_t m_nCornerLabelHalf = 0;
  // The present ranges into a quadruple (x min, x max, y min, y max); after the axes are
  // drawn, as they show them (rounded outwards to whole ticks).
  void StoreRanges(float* out) const { out[0] = m_fXMin, out[1] = m_fXMax, out[2] = m_fYMin, out[3] = m_fYMax; }
  float m_fXMin = 0.0f, m_fXMax = 1.0f;
  float m_fYMin = -1e-6f, m_fYMax = 1e-6f;
  float m_fZMin = 0.0f, m_fZMax = 1e-9f;
  float m_f3dRange[6] = {0, 0, 0, 0, 0, 0};
  float m_fXIncrement = 500.0f, m_fYIncrement = 500.0f;
  float m_fCellSize = 1.0f;
  Color m_crCurve = platform::Rgb(255, 0, 0);
  Color m_crCell = platform::Rgb(255, 0, 0);
  Color m_crBackground = platform::Rgb(255, 255, 255);
  Color m_crGrid = platform::Rgb(150, 150, 50);
  Color m_crAxis = platform::Rgb(150, 0, 105);
  Color m_crLabelText = platform::Rgb(150, 0, 105);
  Color m_crTitleText = platform::Rgb(0, 95, 0);
  LogFont m_lfLabel, m_lfTitle, m_lfText;
  std::string m_strUserXTitle, m_strUserXUnit, m_strUserYTitle, m_strUserYUnit;
  std::string m_strXTitle, m_strXUnit, m_strYTitle, m_strYUnit;
  std::string m_strRefElectrode;
  std::string m_strSeparator = " / ";
  std::int32_t m_nBoxLeft = 2000, m_nBoxRight = 9500, m_nBoxBottom = 2000, m_nBoxTop = 9500;
  std::int32_t m_nXTicks = 10, m_nXMinorPerMajor = 2;
  std::int32_t m_nSymbolHalfX = 15, m_nSymbolHalfY = 15;
  std::int32_t m_nXDivisions = 0, m_nXMinorDivisions = 0, m_nYDivisions = 0, m_nYMinorDivisions = 0;
  float m_fTickStep = 1.0f;
  float m_fXTickSpacing = 1.0f;
  std::string m_strPrefix;
  platform::Point m_ptShape[10];

  // Pens, brushes and fonts made by CreatePensAndFonts.
  platform::Pen m_penBackground, m_penFrame, m_penText, m_penTick, m_penCurve, m_penCell, m_penSymbol, m_penGrid;
  platform::Brush m_brushBackground, m_brushCurve;
  platform::Font m_fontLabel, m_fontTitle, m_fontTitleV, m_fontText;

 private:
  struct AxisState {
    float hi = 1, lo = 0, step = 0.1f;  // in label units
    int intervals = 10;
    float factor = 1;  // label factor F
    int decimals = 1;
    int minorPerMajor = 2;
  };
  void ComputeAxis(bool isX, AxisState& a);
  void MinorTicks(bool isX, AxisState& a);
  std::string CompleteTitle(const std::string& title, const std::string& unit, int notation, float factor) const;
  void DrawGrid(DC& dc, int nY, int mY, float sy);
  void ClosingTextSettings(DC& dc);
  int DeviceEscapement(const DC& dc, int esc) const;
  void DistanceLabel(float v);
  void MeasureFont(DC& dc, std::int32_t& height, std::int32_t& charWidth, int& leading);

  bool m_bObjectsMade = false;
  platform::Pen m_oldPen;
  platform::Brush m_oldBrush;
  platform::Font m_oldFont;
  // Curve drawing: skips segments that leave the device pixels unchanged.
  struct LineCache {
    bool valid = false;
    platform::Point lastLogical;  // where this object left the current position
    int devX = 0, devLo = 0, devHi = 0;  // drawn vertical pixel run in the current column
  } m_line;
  bool m_havePrevSymbol = false;
  platform::Point m_prevSymbolDev;

 public:
  // Draws every segment of a line, unmapped points apart, with none of the shortcuts above:
  // the reference picture of the tests.
  static bool s_everySegment;

  // A line through many points as it falls on the device's pixel columns. Where consecutive
  // points fall on one column, the segments between them cover the pixels from the lowest to
  // the highest of them, so the line through the first, the lowest, the highest and the last
  // of them draws the same pixels: only these four are kept per run of points in a column,
  // as the moves and lines PlotPoints makes of them.
  struct CurveColumns {
    struct Key {
      const float* x = nullptr;
      const float* y = nullptr;
      std::uint64_t xGeneration = 0, yGeneration = 0;
      std::int64_t first = 0, end = 0;
      int step = 0;
      float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
      int box[4] = {};
      std::int32_t reversed[2] = {};
      platform::Mapping map;
      bool operator==(const Key& o) const;
    } key;
    bool valid = false;
    std::vector<platform::Point> points;
    std::vector<std::uint8_t> lines;  // 1: a line to the point, 0: a move
    std::int32_t penUpAfter = 1;
    LineCache lineAfter;
    int builds = 0;  // times worked out (the tests count them)
    // More moves and lines than this are not kept: a line that leaves its column at almost every
    // point is drawn afresh at each paint.
    static constexpr std::size_t kMostKept = std::size_t{1} << 20;
  };

 private:
  // The moves and lines of the points [first, end) of the walk with step, into kept.
  void WorkOutColumns(const platform::Mapping& map, const float* x, const float* y, std::int64_t first,
                      std::int64_t end, int step, CurveColumns& kept, const platform::RunExtremes* xRuns,
                      const platform::RunExtremes* yRuns);
};

// The indices a walk over [first, end) with step s plots: i, i + s, ..., always ending on end - 1.
template <class F>
void WalkRange(std::int64_t first, std::int64_t end, int s, F&& f) {
  if (s < 1) s = 1;
  for (std::int64_t i = first; i < end;) {
    f(i);
    std::int64_t next = i + s;
    if (next >= end && next < end + s - 1) next = end - 1;
    if (next <= i) break;
    i = next;
  }
}

// The number of the k-th entry of the symbol interval list (1, 2, 4, 5, 8 ... 512);
// k outside 1..17 is held to the nearest end.
int SymbolIntervalValue(int k);
