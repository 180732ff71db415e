// The plot view of a document: the paint pass of the present data and of
// overlays, with header, parameter list, results and inserted texts.
//
// The host paints OnDraw onto the view's off-screen canvas and copies it to
// the screen. A paint that finds a run, simulation, fit or circuit-editor
// request posts the document's entry as a queued call and returns; that work
// then draws into the canvas itself.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/draw.h"
#include "platform/hook.h"

class CEcDoc;
class CGraphDraw;
class CDataProc;
struct GraphTextRecords;

// Scan code of the last key pressed in a plot view (read by the circuit editor while it draws).
extern std::int32_t g_lastKeyScanCode;

class CEcView : public platform::View {
 public:
  using DC = platform::DrawContext;
  CEcView();
  ~CEcView() override;
  CEcDoc* GetDocument() const;
  void OnDraw(DC& dc) override;

  // Number formats of the text column (the result is also kept in m_szNumber).
  const std::string& FormatValue(float v);
  const std::string& FormatFixed(float v, int decimals);
  const std::string& FormatExp(float v, int decimals);

  // Axis directions of the document's present plot.
  static int IsXAxisReversed(const CEcDoc& doc);
  static int IsYAxisReversed(const CEcDoc& doc);

  // Coordinate maps of the plot frame and the ends of fitted and marked lines.
  float PixelToDataX(int lx) const;
  float PixelToDataY(int ly) const;
  int DataToPixelX(float x) const;
  int DataToPixelY(float y) const;
  void SetFitLineSegment(float a, float b, float c);
  void StoreFitLinePoint(float x, float y, int isEnd);
  void StoreLine3Point(float x, float y, int isEnd);

  // Mouse, keyboard and window handlers.
  void OnLButtonDown(unsigned flags, platform::Point p) override;
  void OnLButtonUp(unsigned flags, platform::Point p) override;
  void OnMouseMove(unsigned flags, platform::Point p) override;
  void OnMouseLeave() override;
  void OnLButtonDblClk(unsigned flags, platform::Point p) override;
  void OnRButtonDown(unsigned flags, platform::Point p) override;
  void OnRButtonDblClk(unsigned flags, platform::Point p) override;
  void OnKeyDown(int key) override;
  void OnSize(int cx, int cy) override;
  void OnUpdate() override;
  // A new window shows the document as its other windows do (its 3-D plot too).
  void OnInitialUpdate() override { OnUpdate(); }
  void OnDrawOverlay(DC& dc) override;
  bool OnSetCursor() override;
  // The circuit editor's share of the mouse: the event is stored in the engine for the next
  // paint; true when the editor took it.
  bool CircuitPointer(int kind, platform::Point device);
  // Printing: the job's overrides and the File commands.
  bool OnPreparePrinting() override;
  void OnBeginPrinting(DC& dc, platform::Size pageMillimetres) override;
  void OnEndPrinting() override;
  // The view's numbered messages (ViewErrorText); the numbers are the system's own.
  enum Message : int {
    kMsgLandscape = 1, kMsgNoReverseStep = 2, kMsgSelectionCrossesZero = 3, kMsgNoAxisOperation = 4,
  };
  // The view's error box.
  void ShowViewError(int code);
  static std::string ViewErrorText(int code);

  // Mouse machinery.
  platform::Point DeviceToLogical(platform::Point device) const;
  // Nearest visible data point to a data x (ties to the earlier point).
  std::int64_t NearestVisiblePoint(float xc) const;
  // Readout text of a pointer (or locked point) at data x, y; raw is the point's raw x.
  std::string ReadoutText(float x, float y, float raw);
  void StretchAxis(bool xAxis, int s, int e);

  // Manual results, baseline and point modifying.
  int FitManualResult();
  // Circle through the three clicked points; false (with a message) when they lie on a line.
  bool FitCircleToMarks();
  void ApplyManualBaseline(int sloped);

  // Parallel plots: rows and columns for n plots (1..100).
  void ComputeParallelGrid(int n);

  // Inverted marks on the screen (drawn by OnDrawOverlay; a paint clears them).
  struct OverlayMark {
    enum Kind { Line, Rect, Plus, Cross, Text, Polyline } kind = Line;
    platform::Point a, b;
    std::vector<platform::Point> pts;
    std::string text;
    bool operator==(const OverlayMark& o) const { return kind == o.kind && a == o.a && b == o.b && text == o.text; }
  };
  std::vector<OverlayMark> m_overlay;
  std::string m_readout;  // readout strip text (empty: cleared)
  // Toggles a mark: drawing the same mark twice removes it, as inverting twice does.
  void XorMark(const OverlayMark& m);
  void XorLine(platform::Point a, platform::Point b) { XorMark({OverlayMark::Line, a, b, {}, {}}); }

  // Text layers.
  void DrawHeaderAndParams(DC& dc);
  void DrawHeader(DC& dc);
  void DrawParamList(DC& dc);
  void WriteTextLine(DC& dc);
  // The text column: from m_nColumnX of the text area (8000, or further left where its text needs
  // more room) to the area's right edge, less a margin.
  static constexpr int kColumnMargin = 100;
  int ColumnRoom() const { return 10000 - kColumnMargin - m_nColumnX; }
  // One line of a legend in the column: the sample of a curve and its label.
  struct LegendEntry {
    int curve = 0;
    std::string label;
  };
  // What a plot writes in its text column: the header and parameters, a legend, the results.
  struct ColumnContent {
    bool params = false, results = false;
    std::vector<LegendEntry> legend;
    float legendGap = 0.0f;        // lines left after the legend
    bool legendMayShrink = false;  // the legend's labels are file names (see m_bLineMayShrink)
  };
  // Plans the text column of a plot before it is laid out: its lines are measured at their fonts
  // as they will be written. The column keeps the fonts asked for where it holds every line, the
  // results (or an overlay's legend) going on in further columns beside the first; else it widens
  // (the plot narrows, to 65% at least) and its fonts shrink by one common scale, to 6 points at
  // the least, until every line is held. Only fonts that small leave lines out (whole).
  void PlanTextColumn(DC& dc, const ColumnContent& content);
  // The text area of the plot mode: beside the plot, or the whole surface beside two panes.
  void LayOutTextArea();
  // The results the plot mode writes in its column.
  void DrawColumnResults(DC& dc);
  // The present data's legend for the curves 0..k, and the overlay's (the present file and each
  // overlaid one).
  std::vector<LegendEntry> PresentLegend(int k) const;
  std::vector<LegendEntry> OverlayLegend();
  // The curve counter the present data's curve walk can reach (at most).
  int LegendCurvesAtMost() const;
  // Writes legend entries on in the column (g draws the samples; none while measuring).
  void DrawLegendEntries(DC& dc, CGraphDraw* g, const ColumnContent& content, const std::vector<LegendEntry>& entries);
  // A column line at x, y: written whole, in a font made small enough where it is wider than the
  // column (a long file name).
  void ColumnText(DC& dc, int x, int y, const std::string& text);
  // The plot's header, centred over the plot box in the band between the top of the surface and
  // device row bandBottom (the top of the box's ticks), made smaller as a whole to fit it.
  void DrawHeaderInBand(DC& dc, int left, int right, int bandBottom);
  void DrawHistoryLabel(DC& dc);
  void DrawResultsIfEnabled(DC& dc);
  // The results column and its marks, by the results family of the plotted technique.
  void DrawResults(DC& dc);
  bool ResultsShown();
  void DrawCorrosionResults(DC& dc);
  void DrawNoiseResults(DC& dc);
  // Short-circuit current, open-circuit potential, maximum power and fill factor of a solar cell.
  void DrawSolarCellResults(DC& dc);
  void DrawSpecialPlotFit(DC& dc);
  void DrawInsertedTexts(DC& dc);
  // The fitted constants of a CV fit in the results column, in place of the peaks.
  bool CvFitResultsShown() const;
  void DrawCvFitResults(DC& dc);

  // ---- members shared by the paint, the text layers and the mouse handlers ----
  std::int32_t m_bPrinting = 0, m_bLandscape = 1;
  std::int32_t m_bCursorReadout = 0, m_nMarkState = 0;
  std::int32_t m_bShowBaseline = 0, m_bShowHeader = 0, m_bShowAxis = 1, m_bShowParam = 0, m_bShowResult = 0;
  platform::Point m_ptLine1Start, m_ptLine1End, m_ptLine2Start, m_ptLine2End, m_ptLine3Start, m_ptLine3End;
  std::int32_t m_nMarkLines = 0, m_nMarkCount = 0, m_nMoveCount = 0;
  std::int32_t m_nLineHeight = 8, m_nFontScale = 25;
  std::int32_t m_cxDevice = 600, m_cyDevice = 400;
  std::int32_t m_xPlotOrg = 2000, m_yPlotOrg = 2000, m_cxPlot = 7500, m_cyPlot = 7500;
  std::int32_t m_xTextOrg = 2000, m_yTextOrg = 2000, m_cxText = 7500, m_cyText = 7500;
  std::int32_t m_xBoxLeft = 2000, m_xBoxRight = 9500, m_yBoxBottom = 2000, m_yBoxTop = 9500;
  float m_fTextLine = 0.0f;
  // Left edge of the text column that WriteTextLine writes in: m_nColumnX, or, once the results (or
  // a legend) have filled a column, beside that column's widest line (m_nResultsWidth). A further
  // column starts at the row where the results began (m_fResultsTop), or at the top where it lies
  // right of every line written above them (m_nAboveRight).
  std::int32_t m_nTextX = 8000;
  std::int32_t m_nResultsWidth = 0;
  float m_fResultsTop = 0.0f;
  std::int32_t m_nResultsWidest = 0;  // the widest results line at the column's font, as planned
  std::int32_t m_nColumnRight = 0;    // right edge of the column's lines (and columns) so far
  std::int32_t m_nAboveRight = 0;     // m_nColumnRight where the results (or the legend) began
  std::int32_t m_nColumnX = 8000;  // left edge of the text column (text area frame)
  float m_fColumnScale = 1.0f;     // common scale of the column's fonts (Parameter and Results)
  // While the column is measured: nothing is drawn and the widest line is kept (a line that may
  // shrink on its own, the file name, is not counted). A first measure counts every line as if the
  // column held them all (m_bMeasureAll); otherwise lines and groups of results that the column
  // does not hold whole are left out and counted, as the drawing leaves them out (m_nDropped).
  bool m_bMeasuring = false, m_bMeasureAll = false, m_bLineMayShrink = false;
  std::int32_t m_nMeasuredWidth = 0, m_nDropped = 0;
  // Device row of the top of the plot box's ticks and labels (the header is written above it).
  std::int32_t m_nHeaderBandBottom = 0;
  float m_fXMin = -0.1f, m_fXMax = 0.1f, m_fYMin = -1e-6f, m_fYMax = 1e-6f;
  float m_fAspect = 1.0f;
  float m_fResult[8] = {};
  float m_fManual[16] = {};
  std::int32_t m_bMouseInPlot = 0, m_bOverXAxis = 0, m_bOverYAxis = 0, m_bTracking = 0;
  std::int32_t m_xAxisDragStart = 0, m_yAxisDragStart = 0, m_nReadoutState = 0;
  std::int64_t m_nDragValue = 0;
  platform::Point m_ptMarker;
  std::int32_t m_nGridCols = 1, m_nGridRows = 1;
  std::int32_t m_bPlotToggle = 0;
  std::string m_szText = " ", m_szNumber, m_szInfo;

  // How often the present data's curves were worked out point by point (not drawn from what
  // their pixel columns kept).
  int CurveColumnBuilds() const;
  // The moves and lines the kept pixel columns of the last paint hand to the drawing (what a
  // repaint of unchanged data draws of its curves).
  std::int64_t CurveColumnPoints() const;

 private:
  void SelectArea(DC& dc, int x0, int y0, int cx, int cy);
  void SelectPlotArea(DC& dc) { SelectArea(dc, m_xPlotOrg, m_yPlotOrg, m_cxPlot, m_cyPlot); }
  void SelectTextArea(DC& dc) { SelectArea(dc, m_xTextOrg, m_yTextOrg, m_cxText, m_cyText); }
  int MeasureLineHeight(DC& dc);
  // A new line height for the column (another font): the line counter is converted so that the
  // next line stays where the column has reached.
  void SetLineHeight(int height);
  platform::Font ScaledFont(const GraphTextRecords& role) const;
  void Layout();
  // Narrows the plot box where the axis fonts need more room than the standard box leaves.
  void FitBoxToFonts(DC& dc, CGraphDraw& g);
  // The axes of the present data's range; widened to take in the overlaid files' curves when given
  // (an axis the user froze stays as it is).
  void Axes(DC& dc, CGraphDraw& g, bool widenTwoChannel, bool withOverlays = false);
  void SwitchCurve(DC& dc, CGraphDraw& g, int k, bool legendSample = false);
  void PlotPresent(DC& dc, CGraphDraw& g);
  void PlotOverlay(DC& dc, CGraphDraw& g);
  void PlotTwoCurve(DC& dc, CGraphDraw& g);
  void PlotParallel(DC& dc, CGraphDraw& g);
  void SelectCell(DC& dc, CGraphDraw& g, int c, int r, float cw, float ch);
  bool MouseGuard() const;
  bool InBox(platform::Point l) const {
    return l.x >= m_xBoxLeft && l.x < m_xBoxRight && l.y >= m_yBoxBottom && l.y < m_yBoxTop;
  }
  platform::Point Clamp(platform::Point l) const;
  void PlusMarker(platform::Point at);
  void ManualButtonUp(platform::Point l);
  void CircleButtonUp(platform::Point l);
  void ManualTextBlock(const std::vector<std::pair<std::string, float>>& lines, float extra);
  platform::Mapping m_plotMapping;  // the plot frame of the last paint
  void DrawHeaderText(DC& dc);
  void DrawTafelLines(DC& dc);
  void DrawSpectrumReadout(DC& dc);
  void PointerOut();
  // The CV fit: the plot frame the fit draws in, and the fitted curve with its range and error.
  void StoreCvFitFrame(DC& dc, CGraphDraw& g);
  void DrawCvFit(DC& dc, CGraphDraw& g);
  bool PostLongWork(const char* what);
  // The window that starts and shows the document's run or simulation: the one whose paint
  // started it; before that the window in front when it shows the document (the user asked for
  // the work there), else any window of the document (the first that paints starts it).
  bool ShowsTheWork(const CEcDoc& d) const;
  // The document's run or simulation is asked for or goes on in another of its windows: this
  // window goes on showing the document's data (or its 3-D plot) until the work ends.
  bool WorkInAnotherWindow(const CEcDoc& d) const;
  // The document's 3-D plot covers this window.
  bool ShowsZplot(const CEcDoc& d) const;
  void DrawLine(DC& dc, platform::Point from, platform::Point to);
  // Results helpers.
  // A results line, written only where it fits whole above the bottom of the text area.
  void ResultLine(DC& dc, const std::string& text) {
    if (!Room(1.0f)) {
      ++m_nDropped;
      return;
    }
    m_szText = text;
    WriteTextLine(dc);
  }
  bool Room(float lines) const;
  // Room for lines of results: in the present column, else in a further column beside it.
  bool ResultsRoom(DC& dc, float lines);
  // Begins the results (or a legend) at the present row of the first column; NextColumn opens a
  // column beside the present one where it holds lines of the given count, and lines as wide as
  // widest, whole.
  void BeginColumnFlow();
  bool NextColumn(DC& dc, float lines, int widest);
  int m_step = 1;  // point interval of the curve being walked
  // The present data's curves as their pixel columns drew them at the last paint, one per
  // curve piece of the pass in order, each with what it was worked out from.
  struct KeptCurves;
  std::shared_ptr<KeptCurves> m_keptCurves;
  // Draws the points [first, end) of the plot arrays as PlotPoints does, from the kept curve
  // piece `piece` where the line allows.
  void PlotPiece(DC& dc, CGraphDraw& g, std::size_t piece, std::int64_t first, std::int64_t end, int step);
  // The results' numerical engine, kept between paints so a repaint does not allocate and
  // first-touch its large arrays again; its settings are set afresh on every use.
  std::unique_ptr<CDataProc> m_engine;
  // The peak searches of the results text, one per pass, with the data and settings they ran
  // on: a paint of unchanged data puts their results back instead of searching again.
  struct PeakSearchMemo;
  std::vector<std::shared_ptr<PeakSearchMemo>> m_peakMemos;
  CDataProc& Engine(std::int64_t points);
  // The peak and fit results, pass by pass (one drawing's state in ResultsRun).
  struct ResultsRun;
  void ResultsTextFrame(DC& dc);
  void DrawPassResults(DC& dc);
  void SetPassRange(ResultsRun& r);
  void SearchPassPeaks(DC& dc, ResultsRun& r);
  void DrawPolarisationResistance(DC& dc, ResultsRun& r);
  void FitLine(ResultsRun& r, std::int64_t from, std::int64_t to);
  void DrawFittedLine(DC& dc, float a, float b, float c);
  void DrawStepFitLines(DC& dc, ResultsRun& r);
  void DrawMottSchottkyLine(DC& dc, ResultsRun& r);
  void DrawPeakMarks(DC& dc, ResultsRun& r);
  void WritePassResults(DC& dc, ResultsRun& r);
  void WritePeaks(DC& dc, ResultsRun& r);
  float PeakLines(const ResultsRun& r) const;
  float PeakRoom(const ResultsRun& r) const;
  float FirstPeakRoom(const ResultsRun& r) const;
  bool m_longWorkPosted = false;
  // The technique and the circuit-editor flag that this window's previous paint saw (-1: none
  // yet). Each window keeps its own: windows of different techniques side by side each draw.
  std::int32_t m_nLastPaintTechnique = -1, m_nLastPaintImpSimMode = -1;

 public:
  // The three-dimensional plot laid over the view while the document's 3-D flag is on. Its
  // pipeline is made by a factory that the program installs (none: no 3-D plot).
  class Pipeline3D {
   public:
    virtual ~Pipeline3D() = default;
    virtual void Attach(platform::View* view, CEcDoc* doc) = 0;
    virtual int IsLive() const = 0;
    virtual void SetActive(int on) = 0;
    virtual void SyncWithDoc() = 0;
    virtual void OnSize(unsigned type, int cx, int cy) = 0;
    virtual void DrawDC(DC& dc) = 0;
  };
  static platform::Hook<std::unique_ptr<Pipeline3D>()> s_makePipeline3D;
  Pipeline3D* Pipeline() const { return m_pipeline.get(); }

 private:
  std::unique_ptr<Pipeline3D> m_pipeline;
};

// The step of a curve point interval index 1..17 (1, 2, 4, 5, 8 ... 512); 1 for any other index.
int PointIntervalStep(int index);

