// One offscreen image of a CV data set drawn through CEcView::OnDraw.
#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <functional>
#include <utility>

#include "base/techname.h"
#include "platform/qt/qt_draw.h"
#include "view_fixture.h"

namespace {

// One offscreen Qt application for every test of this file that draws through Qt.
void EnsureGuiApp() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "test_view_image";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) static QGuiApplication app(argc, argv);
}

TEST_F(ViewTest, CvImageThroughOnDraw) {
  EnsureGuiApp();
  CEcDoc& d = *doc_;
  MakeCv(d, 500);
  d.PreparePlotData();
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = 1;
  d.m_dataDrawn = 1;
  CEcView view;
  d.AddView(&view);
  platform::ImageCanvas canvas(800, 500);
  view.OnDraw(canvas.dc());
  QImage& img = canvas.Finish();
  d.RemoveView(&view);
  ASSERT_EQ(img.width(), 800);
  // The curve's colour appears inside the plot area; the text column beside it has ink.
  const QRgb curve = qRgb(platform::RedOf(g_curveColors[0]), platform::GreenOf(g_curveColors[0]),
                          platform::BlueOf(g_curveColors[0]));
  int curvePixels = 0, textPixels = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y) & 0xFFFFFF;
      if (x < 640 && c == (curve & 0xFFFFFF)) ++curvePixels;
      if (x > 660 && c != 0xFFFFFF && c != (g_bkgndColor & 0xFFFFFF)) ++textPixels;
    }
  EXPECT_GT(curvePixels, 200);
  EXPECT_GT(textPixels, 200);
  if (const char* out = std::getenv("QEV_VIEW_IMAGE")) img.save(out);
}


// The document's data prepared and shown in the view as drawn data.
void ShowInView(CEcDoc& d, CEcView& view) {
  d.PreparePlotData();
  d.m_dataDrawn = 1;
  d.AddView(&view);
}

// The view's picture at 1000 x 640; with every segment drawn, the reference picture.
QImage PaintOf(CEcView& view, bool everySegment) {
  CGraphDraw::s_everySegment = everySegment;
  platform::ImageCanvas canvas(1000, 640);
  view.OnDraw(canvas.dc());
  CGraphDraw::s_everySegment = false;
  return canvas.Finish().copy();
}

// A line through many points per pixel column is drawn from what its columns keep (their first,
// lowest, highest and last point): the same pixels as every segment drawn, at the first paint,
// at a repaint, zoomed out and in and after one point changed, for a CV (with its results), an i-t curve
// and an impedance spectrum. A repaint of unchanged data draws from the kept columns; a zoom and
// a changed point work them out again.
TEST_F(ViewTest, CurvesDrawnFromTheirPixelColumnsLookLikeEverySegment) {
  EnsureGuiApp();
  struct Case {
    const char* name;
    std::function<void(CEcDoc&)> make;
  };
  const Case cases[] = {
      {"cv",
       [](CEcDoc& d) {
         MakeCv(d, 120000);
         // A ripple of a few pixels over the peaks: many rows per column.
         for (int i = 0; i < 240000; ++i) d.m_workY[i] += 2e-8f * std::sin(7919.0f * static_cast<float>(i));
         g_showResultScreen = g_showBaselineScreen = 1;
       }},
      {"i-t",
       [](CEcDoc& d) {
         const int n = 250000;
         d.m_technique = d.m_snapshot.m_technique = kTechIt;
         d.m_snapshot.m_si = 0.001f, d.m_snapshot.m_sensitivity = 1e-6f;
         d.m_pointCount = n;
         for (int i = 0; i < n; ++i) {
           const float t = 0.001f * static_cast<float>(i + 1);
           d.m_workX[i] = t;
           d.m_workY[i] = 1e-6f / std::sqrt(t) + 5e-8f * std::sin(104729.0f * static_cast<float>(i));
         }
       }},
      {"impedance", [](CEcDoc& d) { MakeImpedance(d, 300, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAllSettings();
    g_cvTimeDisplay = 0;  // (arrays of 262,144 points, the length the first document fixed)
    auto doc = std::make_unique<TestDoc>();
    CEcDoc& d = *doc;
    c.make(d);
    CEcView view;
    ShowInView(d, view);
    auto paint = [&](bool everySegment) { return PaintOf(view, everySegment); };
    const QImage first = paint(false);
    const int builds = view.CurveColumnBuilds();
    EXPECT_TRUE(paint(false) == first);
    EXPECT_EQ(view.CurveColumnBuilds(), builds) << "a repaint of unchanged data";
    EXPECT_TRUE(paint(true) == first);
    // Zoomed into the middle of the x axis, and to half the y axis around a point there.
    const auto& xs = std::as_const(d.m_dataX);
    const auto& ys = std::as_const(d.m_dataY);
    const float x0 = view.m_fXMin, x1 = view.m_fXMax, y0 = view.m_fYMin, y1 = view.m_fYMax;
    // Zoomed out tenfold in x: thousands of points in a column, whole blocks of them in one.
    view.m_fXMin = x0 - 4.5f * (x1 - x0), view.m_fXMax = x1 + 4.5f * (x1 - x0);
    d.m_zoomed = 1;
    const QImage wide = paint(false);
    EXPECT_FALSE(wide == first);
    EXPECT_TRUE(paint(true) == wide);
    view.m_fXMin = x0 + 0.3f * (x1 - x0), view.m_fXMax = x0 + 0.6f * (x1 - x0);
    std::int64_t k = d.m_plotRangeStart;
    while (k < d.m_plotRangeEnd && !(xs[k] > x0 + 0.44f * (x1 - x0) && xs[k] < x0 + 0.46f * (x1 - x0))) ++k;
    ASSERT_LT(k, d.m_plotRangeEnd);
    view.m_fYMin = ys[k] - 0.25f * (y1 - y0), view.m_fYMax = ys[k] + 0.25f * (y1 - y0);
    d.m_zoomed = 1;
    const QImage zoomed = paint(false);
    EXPECT_FALSE(zoomed == first);
    EXPECT_GT(view.CurveColumnBuilds(), builds);
    const QImage zoomedReference = paint(true);
    EXPECT_TRUE(zoomedReference == zoomed);
    if (const char* out = std::getenv("QEV_CURVE_IMAGE")) {
      zoomed.save(QString::fromStdString(std::string(out) + "-" + c.name + "-zoomed.png"));
      zoomedReference.save(QString::fromStdString(std::string(out) + "-" + c.name + "-zoomed-every.png"));
    }
    // One point of the data changed where the zoomed plot shows it (after a repaint that works
    // the columns out again, the reference paint having dropped them).
    EXPECT_TRUE(paint(false) == zoomed);
    const int zoomBuilds = view.CurveColumnBuilds();
    EXPECT_TRUE(paint(false) == zoomed);
    EXPECT_EQ(view.CurveColumnBuilds(), zoomBuilds);
    d.m_dataY[k] = view.m_fYMin + 0.95f * (view.m_fYMax - view.m_fYMin);
    const QImage changed = paint(false);
    EXPECT_GT(view.CurveColumnBuilds(), zoomBuilds);
    EXPECT_FALSE(changed == zoomed);
    EXPECT_TRUE(paint(true) == changed);
    if (const char* out = std::getenv("QEV_CURVE_IMAGE"))
      changed.save(QString::fromStdString(std::string(out) + "-" + c.name + ".png"));
    d.RemoveView(&view);
  }
}

// The plot range and the pixel columns come from the extremes kept per run of the plot arrays,
// worked out where the plot data are prepared: they follow a write into the middle of the arrays,
// a processing step that writes them and the present data prepared again, with the range each
// time that of the points and the picture that of every segment drawn.
TEST_F(ViewTest, RangesAndColumnsFollowEveryWriteOfThePlotArrays) {
  EnsureGuiApp();
  ResetAllSettings();
  g_cvTimeDisplay = 0;
  auto doc = std::make_unique<TestDoc>();
  CEcDoc& d = *doc;
  MakeCv(d, 120000);
  for (int i = 0; i < 240000; ++i) d.m_workY[i] += 2e-8f * std::sin(7919.0f * static_cast<float>(i));
  CEcView view;
  ShowInView(d, view);
  const auto& xs = std::as_const(d.m_dataX);
  const auto& ys = std::as_const(d.m_dataY);
  EXPECT_TRUE(d.m_dataXRuns.Cover(xs, d.m_plotRangeStart, d.m_plotRangeEnd));
  EXPECT_TRUE(d.m_dataYRuns.Cover(ys, d.m_plotRangeStart, d.m_plotRangeEnd));
  auto paint = [&](bool everySegment) { return PaintOf(view, everySegment); };
  // The range of the points themselves, as the loop over them finds it.
  auto expectRangeOfThePoints = [&](const char* when) {
    const std::int64_t a = d.m_plotRangeStart, b = d.m_plotRangeEnd;
    const platform::Extremes ex = platform::ExtremesOf(xs.data() + a, b - a), ey = platform::ExtremesOf(ys.data() + a, b - a);
    EXPECT_EQ(d.m_extremes[0].lo, ex.lo) << when;
    EXPECT_EQ(d.m_extremes[0].hi, ex.hi) << when;
    EXPECT_EQ(d.m_extremes[1].lo, ey.lo) << when;
    EXPECT_EQ(d.m_extremes[1].hi, ey.hi) << when;
  };
  const QImage first = paint(false);
  expectRangeOfThePoints("first paint");
  EXPECT_TRUE(paint(true) == first);
  // A write into the middle of the arrays, above every other point.
  const std::int64_t k = (d.m_plotRangeStart + d.m_plotRangeEnd) / 2 + 77;
  const float top = d.m_extremes[1].hi;
  d.m_dataY[k] = top + (top - d.m_extremes[1].lo);
  const QImage written = paint(false);
  expectRangeOfThePoints("after a write");
  EXPECT_EQ(d.m_extremes[1].hi, ys[k]);
  EXPECT_FALSE(written == first);
  EXPECT_TRUE(paint(true) == written);
  // Smoothing writes the plot arrays.
  d.m_params = d.m_snapshot;
  d.m_proc.smoothMethod = 0, d.m_proc.smoothPoints = 25;
  d.SmoothData();
  const QImage smoothed = paint(false);
  expectRangeOfThePoints("after smoothing");
  EXPECT_FALSE(smoothed == written);
  EXPECT_TRUE(paint(true) == smoothed);
  // The present data prepared again.
  d.PreparePlotData();
  EXPECT_TRUE(d.m_dataYRuns.Cover(ys, d.m_plotRangeStart, d.m_plotRangeEnd));
  const QImage again = paint(false);
  expectRangeOfThePoints("present data again");
  EXPECT_TRUE(paint(true) == again);
  d.RemoveView(&view);
}

}  // namespace

#include <QFile>
#include <QPrinter>

#include "platform/qt/qt_print.h"

namespace {

TEST_F(ViewTest, PrintedPageToPdf) {
  EnsureGuiApp();
  CEcDoc& d = *doc_;
  MakeCv(d, 500);
  d.PreparePlotData();
  d.m_dataDrawn = 1;
  CEcView view;
  d.AddView(&view);
  const std::string path = home_.path("page.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  printer.setPageOrientation(QPageLayout::Landscape);
  ASSERT_TRUE(platform::PrintViewOn(view, printer));
  d.RemoveView(&view);
  EXPECT_EQ(view.m_bLandscape, 1);
  EXPECT_EQ(view.m_bPrinting, 0);
  for (const auto& b : host_->boxes) EXPECT_EQ(b.spec.text.find("landscape"), std::string::npos);
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_GT(bytes.size(), 5000);
}

}  // namespace

#include "dataproc/analysisdlgs.h"

namespace {

// Draws the document's plot as the view shows it; the image has ink enough to be a plot.
QImage DrawAnalysisPlot(CEcDoc& d) {
  EnsureGuiApp();
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = 1;
  d.m_dataDrawn = 1;
  CEcView view;
  d.AddView(&view);
  platform::ImageCanvas canvas(800, 500);
  view.OnDraw(canvas.dc());
  QImage img = canvas.Finish();
  d.RemoveView(&view);
  int ink = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) != (g_bkgndColor & 0xFFFFFF)) ++ink;
  EXPECT_GT(ink, 2000);
  return img;
}

void EnterPointsAndTitles(platform::Dialog& dlg, const std::vector<std::pair<const char*, const char*>>& rows,
                          const char* unknown, const char* header) {
  for (size_t k = 0; k < rows.size(); ++k) {
    dlg.SetText(CPointsDialog::kIdConc[k], rows[k].first);
    dlg.SetText(CPointsDialog::kIdHeight[k], rows[k].second);
  }
  dlg.SetText(CPointsDialog::kIdUnknownHeight, unknown);
  dlg.SetText(CPointsDialog::kIdHeader, header);
  dlg.SetText(CPointsDialog::kIdXTitle, "Concentration");
  dlg.SetText(CPointsDialog::kIdXUnit, "uM");
  dlg.SetText(CPointsDialog::kIdYTitle, "Peak Height");
  dlg.SetText(CPointsDialog::kIdYUnit, "uA");
  dlg.Command(CPointsDialog::kIdPlot);
}

// Analysis > Calibration Curve > Plot: the standards, their fitted line and the results column.
TEST_F(ViewTest, CalibrationPlotImage) {
  CEcDoc& d = *doc_;
  CEcDoc::ResetAnalysisEntries();
  host_->dialogScripts.push_back([](platform::Dialog& dlg) {
    EnterPointsAndTitles(dlg, {{"1", "3.1"}, {"2", "4.9"}, {"4", "9.05"}, {"5", "11"}}, "7", "Cadmium calibration");
  });
  d.OnAnalysisCalibrationCurve();
  ASSERT_EQ(d.m_calibPlot, 1);
  const QImage img = DrawAnalysisPlot(d);
  if (const char* out = std::getenv("QEV_CALIB_IMAGE")) img.save(out);
}

// The same over impedance data: the standards keep their own scales (the impedance plane's
// equal scales would stretch the concentrations to the peak heights' range).
TEST_F(ViewTest, CalibrationPlotOverImpedanceData) {
  CEcDoc& d = *doc_;
  CEcDoc::ResetAnalysisEntries();
  const int n = 30;
  d.m_technique = d.m_params.m_technique = 14;
  for (int i = 0; i < n; ++i)
    d.m_workX[i] = 1e4f / static_cast<float>(i + 1), d.m_workY[i] = 100.0f + i, d.m_workY[n + i] = -10.0f * i;
  d.m_pointCount = n, d.m_lastIndex = n;
  d.CopyParamsToData();
  d.PreparePlotData();
  host_->dialogScripts.push_back([](platform::Dialog& dlg) {
    EnterPointsAndTitles(dlg, {{"1", "3.1"}, {"2", "4.9"}, {"4", "9.05"}, {"5", "11"}}, "7", "Cadmium calibration");
  });
  d.OnAnalysisCalibrationCurve();
  ASSERT_EQ(d.m_calibPlot, 1);
  DrawAnalysisPlot(d);
  EXPECT_EQ(d.m_plotXMin, 0.0f);
  EXPECT_LE(d.m_plotXMax, 5.5f);
  EXPECT_GE(d.m_plotYMax, 11.0f);
}

// Analysis > Standard Addition > Plot: the unknown and its additions, the line through the
// unknown reaching back to minus its concentration.
TEST_F(ViewTest, StandardAdditionPlotImage) {
  CEcDoc& d = *doc_;
  CEcDoc::ResetAnalysisEntries();
  host_->dialogScripts.push_back([](platform::Dialog& dlg) {
    EnterPointsAndTitles(dlg, {{"1", "4.1"}, {"2", "5.9"}, {"3", "8.1"}}, "2", "Lead by standard addition");
  });
  d.OnAnalysisStandardAddition();
  ASSERT_EQ(d.m_stdAddPlot, 1);
  const QImage img = DrawAnalysisPlot(d);
  if (const char* out = std::getenv("QEV_STDADD_IMAGE")) img.save(out);
}

}  // namespace

#include "dataproc/corrdlg.h"

namespace {

// Analysis > Special Analysis on a Tafel plot: log |i| against E with the two fitted Tafel
// lines meeting at the corrosion potential and the results column.
TEST_F(ViewTest, CorrosionResultsImage) {
  CEcDoc& d = *doc_;
  const int n = 501;
  ExperimentParams& p = d.m_params;
  p.m_technique = 3;
  p.m_initE = -0.5f, p.m_finalE = 0.0f, p.m_si = 0.001f, p.m_segments = p.m_sweepSegments = 1.0f;
  p.m_scanRate = 0.001f, p.m_sensitivity = 1e-3f;
  d.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    const double e = -0.5 + 0.001 * i, eta = e + 0.25;
    d.m_workX[i] = static_cast<float>(e);
    d.m_workY[i] = static_cast<float>(1e-6 * (std::pow(10.0, eta / 0.06) - std::pow(10.0, -eta / 0.08)));
  }
  d.m_firstIndex = 0, d.m_lastIndex = n;
  d.CopyParamsToData();
  d.PreparePlotData();
  AnswerNextDialog({{CCorr::kIdFormulaWeight, "55.845"}, {CCorr::kIdElectrons, "2"}, {CCorr::kIdDensity, "7.87"}},
                   platform::kIdcOk);
  d.OnAnalysisSpecialAnalysis();
  ASSERT_EQ(d.m_tafelResults, 1);
  const QImage img = DrawAnalysisPlot(d);
  if (const char* out = std::getenv("QEV_CORROSION_IMAGE")) img.save(out);
}

}  // namespace

#include "app/graphicsdlgs.h"
#include "datafile/datafile.h"

namespace {

// A parallel plot of typed X-Y data and two X-Y files: each cell titled by its own file.
TEST_F(ViewTest, ParallelXyPlotImage) {
  CEcDoc& d = *doc_;
  host_->fileAnswers.push_back(WriteTitledXyFiles(home_));
  AnswerNextDialog({{CXYPlot::IDC_EDITOR, "1,1\n2,3\n3,4\n"},
                    {CXYPlot::IDC_XTITLE, "Concentration"},
                    {CXYPlot::IDC_XUNIT, "uM"},
                    {CXYPlot::IDC_YTITLE, "Height"},
                    {CXYPlot::IDC_YUNIT, "nA"}},
                   CXYPlot::IDC_PARALLEL);
  d.OnGraphicsXYPlot();
  ASSERT_EQ(d.m_plotMode, 2);
  const QImage img = DrawAnalysisPlot(d);
  if (const char* out = std::getenv("QEV_PARALLEL_IMAGE")) img.save(out);
}

}  // namespace

namespace {

// The view's picture at the size of its window in a 1280 x 800 main window.
QImage DrawAsShown(CEcDoc& d) {
  EnsureGuiApp();
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = 1;
  d.m_dataDrawn = 1;
  CEcView view;
  d.AddView(&view);
  platform::ImageCanvas canvas(1262, 640);
  view.OnDraw(canvas.dc());
  QImage img = canvas.Finish();
  d.RemoveView(&view);
  return img;
}

}  // namespace

// Plots as a user sees them at 1280 x 800: the header column whole (no word cut at the
// window's edge), impedance legends, a Bode plot, a viewed baseline. With QEV_VIEW_IMAGES set
// to a folder, each picture is written there.
TEST_F(ViewTest, PlotsAtTheMainWindowsSize) {
  CEcDoc& d = *doc_;
  const char* dir = std::getenv("QEV_VIEW_IMAGES");
  auto save = [dir](const QImage& img, const char* name) {
    if (dir) img.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
  };
  // The text column: no ink at the window's right edge.
  MakeCv(d, 300);
  d.m_dataTexts.techName = "Differential Pulse Voltammetry";
  d.m_fileName = "dpv-lead-cadmium-2009-01-05.bin";
  d.PreparePlotData();
  QImage img = DrawAsShown(d);
  save(img, "header");
  int edgeInk = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = img.width() - 3; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) != (g_bkgndColor & 0xFFFFFF)) ++edgeInk;
  EXPECT_EQ(edgeInk, 0);
  struct Scene {
    const char* name;
    int kind;
    bool fitted;
  } scenes[] = {{"nyquist-fit", 0, true}, {"logz-parts", 5, false}, {"bode", 1, false}};
  for (const Scene& s : scenes) {
    MakeImpedance(d, 60, s.fitted);
    d.m_graphType = s.kind;
    d.PreparePlotData();
    save(DrawAsShown(d), s.name);
  }
  MakeCv(d, 300);
  d.PreparePlotData();
  host_->dialogScripts.push_back([](platform::Dialog& dlg) { dlg.Command(1312); });  // View Baseline
  d.OnDataProcBaselineFitting();
  save(DrawAsShown(d), "baseline");
}

#include <QPainter>
#include <QPicture>
#include <functional>

namespace {

// Pixels of an image in pure black (the marks, baselines and fitted lines: the axes, texts and
// titles have colours of their own) and in the curve's colour.
void CountInk(const QImage& img, QRgb curve, int& black, int& curvePixels) {
  black = curvePixels = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60) ++black;
      if ((c & 0xFFFFFF) == (curve & 0xFFFFFF)) ++curvePixels;
    }
}

// Prints the view onto an image page of w x h pixels at dpi (a landscape letter page).
QImage PrintedImage(CEcView& view, int w, int h, int dpi) {
  QImage page(w, h, QImage::Format_RGB32);
  page.fill(Qt::white);
  EXPECT_TRUE(platform::PrintViewOnDevice(view, page, {w, h}, dpi, {279, 216}));
  return page;
}

// A CV with its peak baselines and a grid, and an X-Y plot with its fitted line: printed,
// previewed and shown alike. The page has no raster operations (paper, PDF, the preview):
// marks are drawn in the colour they show on white.
TEST_F(ViewTest, APrintedPageHoldsWhatTheViewShows) {
  EnsureGuiApp();
  CEcDoc& d = *doc_;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = g_showBaselineScreen = 1;
  g_showHeaderPrinter = g_showParamPrinter = g_showResultPrinter = g_showAxisPrinter = g_showBaselinePrinter = 1;
  g_xGrid = g_yGrid = 1;
  g_reportPeakPotential = g_reportPeakCurrent = 1;
  g_cathodicPositive = 0;  // anodic currents positive, as the fixture has them
  const QRgb curve = qRgb(platform::RedOf(g_curveColors[0]), platform::GreenOf(g_curveColors[0]),
                          platform::BlueOf(g_curveColors[0]));
  auto xyWithFit = [&] {
    host_->dialogScripts.push_back([](platform::Dialog& g) {
      g.SetText(CXYPlot::IDC_EDITOR, "1,2.1\n2,3.9\n3,6.2\n4,8.0\n5,9.9\n");
      g.SetCheck(CXYPlot::IDC_FIT, 1);
      g.Command(CXYPlot::IDC_PLOT);
    });
    d.OnGraphicsXYPlot();
    ASSERT_EQ(d.m_xyPlot, 1);
  };
  struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {{"cv", [&] {
                  MakeCv(d, 500);
                  d.m_snapshot.paramValue19 = 0.2f, d.m_snapshot.paramValue20 = 1.0f, d.m_snapshot.paramValue21 = 1e-9f;
                  d.PreparePlotData();
                }},
               {"xy", xyWithFit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    d.m_dataDrawn = 1;
    CEcView view;
    d.AddView(&view);
    platform::ImageCanvas canvas(1100, 850);
    view.OnDraw(canvas.dc());
    const QImage screen = canvas.Finish();
    const QImage page = PrintedImage(view, 2200, 1700, 192);
    // The preview draws the same page into a picture that its window shows.
    QPicture picture;
    ASSERT_TRUE(platform::PrintViewOnDevice(view, picture, {2200, 1700}, 192, {279, 216}));
    QImage preview(2200, 1700, QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
      QPainter p(&preview);
      p.drawPicture(0, 0, picture);
    }
    d.RemoveView(&view);
    // The page (twice the screen's resolution) has the view's marks and fit lines, drawn black
    // as they show on white, and a curve at least as heavy; the preview is the page.
    int screenBlack = 0, screenCurve = 0, pageBlack = 0, pageCurve = 0;
    CountInk(screen, curve, screenBlack, screenCurve);
    CountInk(page, curve, pageBlack, pageCurve);
    EXPECT_GT(screenBlack, 100);
    EXPECT_GE(pageBlack, 2 * screenBlack);
    EXPECT_GE(pageCurve, 2 * screenCurve);
    int differ = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) differ += page.pixel(x, y) != preview.pixel(x, y) ? 1 : 0;
    EXPECT_LT(differ, page.width() * page.height() / 200);  // text drawn through a picture differs a little
    if (const char* dir = std::getenv("QEV_PRINT_IMAGES")) {
      screen.save(QString("%1/%2-screen.png").arg(dir, c.name));
      page.save(QString("%1/%2-page.png").arg(dir, c.name));
      preview.save(QString("%1/%2-preview.png").arg(dir, c.name));
    }
  }
}

}  // namespace

namespace {

// Manual results lines over the plot: each line's ink (descenders included) stands apart from
// the next one's.
TEST_F(ViewTest, ManualResultsLinesDoNotTouch) {
  EnsureGuiApp();
  CEcDoc& d = *doc_;
  MakeCv(d, 500);
  d.PreparePlotData();
  d.m_dataDrawn = 1;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = 1;
  CEcView view;
  d.AddView(&view);
  platform::ImageCanvas plot(1100, 850);
  view.OnDraw(plot.dc());
  plot.Finish();
  const char* lines[] = {"Ep = 0.250Vgy", "ip = 1.002e-6Ajq", "Ap = 2.113e-8Cpy", "Eh = 0.227Vgj"};
  view.m_overlay.clear();
  for (int k = 0; k < 4; ++k)
    view.m_overlay.push_back({CEcView::OverlayMark::Text, {8000, 0}, {(12 + k) * 1000, 0}, {}, lines[k]});
  platform::ImageCanvas canvas(1100, 850);
  view.OnDrawOverlay(canvas.dc());
  const QImage& img = canvas.Finish();
  d.RemoveView(&view);
  // Bands of inked rows in the text column.
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < img.height(); ++y) {
    bool ink = false;
    for (int x = img.width() * 3 / 4; x < img.width() && !ink; ++x) ink = (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  EXPECT_EQ(bands, 4);
  if (const char* out = std::getenv("QEV_MANUAL_IMAGE")) img.save(out);
}

}  // namespace

#include "app/doccmds.h"
#include "dataproc/procdlgs.h"

namespace {

// A cyclic voltammogram with two current channels (the second a third of the first) and no header
// of its own, shown as "Current 1 & 2".
void MakeTwoChannelCv(CEcDoc& d) {
  MakeCv(d, 100);
  const int n = d.m_pointCount;
  for (int i = 0; i < n; ++i) d.m_workX[n + i] = d.m_workX[i], d.m_workY[n + i] = d.m_workY[i] / 3;
  d.m_snapshot.m_secondChannel = 1;
  d.m_dataTexts.header.clear();
  d.m_params = d.m_snapshot;  // the live record as the data's, for the processing commands
  d.m_firstIndex = 0, d.m_lastIndex = n;
  d.m_channel = 2;
  d.PreparePlotData();
}

// A derived plot's header and axis titles are its own and leave with it: Present Data Plot or a
// processing step draws the data as they were drawn before it, the plot area as large. The data's
// channel legend ("Current 1" / "Current 2") is not the derived plot's. Calibration Curve and an
// X-Y plot, each with a header, over a two-channel CV. With QEV_DERIVED_IMAGES set to a folder the
// pictures of each step are written there.
TEST_F(ViewTest, ADerivedPlotsHeaderAndLegendLeaveWithIt) {
  EnsureGuiApp();
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = 1;
  const char* dir = std::getenv("QEV_DERIVED_IMAGES");
  struct Shown {
    std::vector<std::string> texts;
    int plotHeight = 0;
  };
  auto paint = [&](CEcDoc& d, const std::string& picture) {
    CEcView view;
    d.AddView(&view);
    d.m_dataDrawn = 1;
    platform::RecordingContext dc({1000, 640});
    view.OnDraw(dc);
    Shown s{dc.Texts(), view.m_cyPlot};
    if (dir) {
      platform::ImageCanvas canvas(1000, 640);
      view.OnDraw(canvas.dc());
      canvas.Finish().save(QString::fromStdString(std::string(dir) + "/" + picture + ".png"));
    }
    d.RemoveView(&view);
    return s;
  };
  auto has = [](const Shown& s, const std::string& t) {
    return std::find(s.texts.begin(), s.texts.end(), t) != s.texts.end();
  };

  struct Maker {
    const char* name;
    const char* header;
    std::function<void(CEcDoc&)> make;
  };
  const Maker makers[] = {
      {"calibration", "Cal test",
       [this](CEcDoc& d) {
         host_->dialogScripts.push_back([](platform::Dialog& dlg) {
           EnterPointsAndTitles(dlg, {{"1", "3.1"}, {"2", "4.9"}, {"4", "9.05"}}, "7", "Cal test");
         });
         d.OnAnalysisCalibrationCurve();
         ASSERT_EQ(d.m_calibPlot, 1);
       }},
      {"xy", "X-Y test",
       [this](CEcDoc& d) {
         AnswerNextDialog({{CXYPlot::IDC_EDITOR, "1,1\n2,3\n3,4\n"},
                           {CXYPlot::IDC_HEADER, "X-Y test"},
                           {CXYPlot::IDC_XTITLE, "Concentration"}},
                          CXYPlot::IDC_PLOT);
         d.OnGraphicsXYPlot();
         ASSERT_EQ(d.m_xyPlot, 1);
       }},
  };
  struct After {
    const char* name;
    std::function<void(CEcDoc&)> act;
  };
  const After afters[] = {
      {"present", [](CEcDoc& d) { d.OnCommand(ID_GRAPHICS_PRESENT_DATA_PLOT); }},
      {"smooth",
       [this](CEcDoc& d) {
         host_->dialogScripts.push_back([](platform::Dialog& dlg) { dlg.SetCheck(kIdOverride, 1); });
         d.OnCommand(ID_DATAPROC_SMOOTH);
       }},
      {"interpolate",
       [this](CEcDoc& d) {
         host_->dialogScripts.push_back([](platform::Dialog& dlg) { dlg.SetCheck(kIdOverride, 1); });
         d.OnCommand(ID_DATAPROC_INTERPOLATION);
       }},
  };
  for (const Maker& m : makers) {
    for (const After& a : afters) {
      SCOPED_TRACE(std::string(m.name) + ", then " + a.name);
      doc_ = std::make_unique<TestDoc>();
      CEcDoc& d = *doc_;
      CEcDoc::ResetAnalysisEntries();
      MakeTwoChannelCv(d);
      const Shown data = paint(d, std::string(m.name) + "-" + a.name + "-1-data");
      EXPECT_TRUE(has(data, "Current 2")) << ::testing::PrintToString(data.texts);
      m.make(d);
      const Shown derived = paint(d, std::string(m.name) + "-" + a.name + "-2-derived");
      EXPECT_TRUE(has(derived, m.header));
      EXPECT_FALSE(has(derived, "Current 1"));
      EXPECT_FALSE(has(derived, "Current 2"));
      a.act(d);
      EXPECT_TRUE(host_->dialogScripts.empty());
      const Shown back = paint(d, std::string(m.name) + "-" + a.name + "-3-back");
      EXPECT_FALSE(has(back, m.header));
      EXPECT_TRUE(has(back, "Current 2"));
      EXPECT_EQ(back.plotHeight, data.plotHeight);
      // The data keep their own texts: none of the derived plot's goes into what a save writes.
      EXPECT_EQ(d.m_dataHeader, "");
      EXPECT_EQ(d.m_xTitle, "");
    }
  }
}

}  // namespace

#include <map>

#include "base/plotkind.h"
#include "dataproc/dataproc.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "support/placed_drawing.h"

namespace {

// An amperometric i-t run with its auxiliary voltage, as the simulated cell gives it: the current
// falls from 10 to 4.8 uA, the voltage stays near -0.1997 V.
void MakeItWithAuxiliary(CEcDoc& d) {
  MakeCv(d, 50);  // date, display settings
  const int n = 50;
  d.m_technique = d.m_snapshot.m_technique = kTechIt;
  ExperimentParams& p = d.m_snapshot;
  p.m_initE = 0.2f, p.m_si = 0.1f, p.m_runTime = 5, p.m_quietTime = 2, p.m_sensitivity = 1e-6f, p.m_autoSens = 0;
  p.m_auxRecord = 1;
  d.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    const float t = 0.1f * static_cast<float>(i + 1);
    d.m_workX[i] = d.m_workX[n + i] = t;
    d.m_workY[i] = std::min(1e-5f, 1.1e-5f / std::sqrt(t + 0.2f));
    d.m_workY[n + i] = -0.1997f + 0.0002f * static_cast<float>((i * 7) % 5 - 2) / 2.0f;
  }
  d.m_graphType = plotkind::kCurrentVoltagePlot;
  d.m_dataTexts.techName = "Amperometric i-t Curve";
  d.m_fileName = "itaux.bin";
  d.m_dataTexts.header = "IT aux";
}

// An impedance spectrum from 100 kHz to 10 Hz with its corrections, shown as the Bode plot.
void MakeBode(CEcDoc& d) {
  MakeImpedance(d, 60, false);
  ExperimentParams& p = d.m_snapshot;
  p.m_initE = 0, p.m_highFreq = 1e5f, p.m_lowFreq = 10, p.m_impMode = 1, p.m_amplitude = 0.005f;
  p.impValue1 = 1, p.impValue2 = 1, p.m_quietTime = 2;
  d.m_graphType = plotkind::kImpBode;
  d.m_dataTexts.header = "IMP";
}

// An overlaid file's voltammogram: 600 points from 0 to 0.5 V and back, a peak of each sign.
void ReadOverlaidCv(CEcDoc& doc, float forwardPeak, float backwardPeak) {
  doc.m_plotted.technique = 0;
  doc.m_plotPointCount = 600;
  for (int i = 0; i < 600; ++i) {
    const bool fwd = i < 300;
    const float e = fwd ? 0.5f * static_cast<float>(i) / 300 : 0.5f - 0.5f * static_cast<float>(i - 300) / 300;
    const float g = std::exp(-((e - 0.25f) * (e - 0.25f)) / (2 * 0.02f * 0.02f));
    doc.m_dataX[i] = e, doc.m_dataY[i] = fwd ? forwardPeak * g : -backwardPeak * g;
  }
  doc.m_plotRangeStart = 0, doc.m_plotRangeEnd = 600;
}

// A voltammogram with a second one overlaid (a third larger).
void MakeCvOverlay(CEcDoc& d) {
  MakeCv(d, 300);
  d.m_overlayReader = [](CEcDoc& doc, const std::string&) {
    ReadOverlaidCv(doc, 1.3e-6f, 1.1e-6f);
    return true;
  };
  d.m_fileList = "/data/cv2.bin";
  d.m_fileListCount = 1;
  d.m_plotMode = CEcDoc::kPlotOverlay;
}

// A voltammogram of n segments between 0 and 0.5 V, a peak on each (anodic going up, cathodic
// coming back), a little smaller each cycle; every segment shown.
void MakeCvOfSegments(CEcDoc& d, int segments) {
  constexpr int kPer = 150;
  MakeCv(d, kPer);
  ExperimentParams& p = d.m_snapshot;
  p.m_segments = static_cast<float>(segments);
  p.m_segmentFrom = 1, p.m_segmentTo = segments;
  d.m_pointCount = segments * kPer;
  for (int s = 0; s < segments; ++s) {
    const bool up = s % 2 == 0;
    const float size = 1.0f - 0.02f * static_cast<float>(s / 2);
    for (int i = 0; i < kPer; ++i) {
      const float e = up ? p.m_si * static_cast<float>(i) : 0.5f - p.m_si * static_cast<float>(i);
      const float g = std::exp(-((e - 0.25f) * (e - 0.25f)) / (2 * 0.02f * 0.02f));
      d.m_workX[s * kPer + i] = e;
      d.m_workY[s * kPer + i] = up ? size * 1e-6f * g + 1e-8f : -size * 0.8e-6f * g - 1e-8f;
    }
  }
}

// A differential pulse voltammogram of twelve peaks, 0.1 V apart from -1.1 V.
void MakeDpvOfTwelvePeaks(CEcDoc& d) {
  MakeCv(d, 50);  // date, display settings
  constexpr int n = 1301;
  d.m_technique = d.m_snapshot.m_technique = kTechDpv;
  ExperimentParams& p = d.m_snapshot;
  p.m_initE = -1.2f, p.m_finalE = 0.1f, p.m_incrE = p.m_si = 0.001f, p.m_amplitude = 0.05f, p.m_pulseWidth = 0.05f;
  p.m_sampleWidth = 0.0167f, p.m_period = 0.2f, p.m_quietTime = 2, p.m_sensitivity = 1e-6f, p.m_autoSens = 0;
  p.m_peakShape = kPeakGaussian, p.paramValue19 = 0.08f;  // Peak Definition: shape and search range
  d.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    const float e = -1.2f + 0.001f * static_cast<float>(i);
    float y = 1e-8f;
    for (int k = 0; k < 12; ++k) {
      const float at = -1.1f + 0.1f * static_cast<float>(k);
      y += (0.5e-6f + 0.1e-6f * static_cast<float>(k)) * std::exp(-((e - at) * (e - at)) / (2 * 0.008f * 0.008f));
    }
    d.m_workX[i] = e, d.m_workY[i] = y;
  }
  d.m_dataTexts.techName = "Differential Pulse Voltammetry";
  d.m_fileName = "dpv12.bin";
  d.m_dataTexts.header = "DPV";
}

// A voltammogram with ten others overlaid, each a little larger than the one before.
void MakeCvOverlayOfTen(CEcDoc& d) {
  MakeCvOverlay(d);
  d.m_overlayReader = [](CEcDoc& doc, const std::string& path) {
    const size_t digits = path.find_first_of("0123456789");
    const float k = 1.0f + 0.05f * static_cast<float>(digits == std::string::npos ? 0 : std::atoi(path.c_str() + digits));
    ReadOverlaidCv(doc, k * 1e-6f, k * 0.8e-6f);
    return true;
  };
  d.m_fileList.clear();
  for (int f = 1; f <= 10; ++f) d.m_fileList += platform::Format("%s/data/run-%02d.bin", f > 1 ? "|" : "", f);
  d.m_fileListCount = 10;
}

// An i-t curve alone.
void MakeIt(CEcDoc& d) {
  MakeItWithAuxiliary(d);
  d.m_snapshot.m_auxRecord = 0;
  d.m_graphType = 0;
  d.m_fileName = "it.bin";
  d.m_dataTexts.header = "IT";
}

}  // namespace

// The text column and the axis texts at every font size the Font dialog offers, on the screen and
// on the printed page, in every plot mode that has a column (a plot with its results, a plot with
// another file overlaid, two panes): every parameter and result is written, the column's lines in
// one font per kind of text, every text inside the window and none over another, over the plot's
// frame or its ticks. With QEV_FONT_IMAGES set to a folder, each picture is written there.
TEST_F(ViewTest, EveryTextIsWholeAndApartAtEveryFontSize) {
  EnsureGuiApp();
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = g_showBaselineScreen = 1;
  g_showHeaderPrinter = g_showParamPrinter = g_showResultPrinter = g_showAxisPrinter = g_showBaselinePrinter = 1;
  // The headings of segments 1..n.
  auto headings = [](int n) {
    std::vector<std::string> l;
    for (int s = 1; s <= n; ++s) l.push_back(platform::Format("Segment %d:", s));
    return l;
  };
  struct Scene {
    const char* name;
    std::function<void(CEcDoc&)> make;
    std::vector<std::string> lines;  // written whole, each
    int peaks = 0;                   // peak potentials written (results that run long)
  } scenes[] = {
      {"i-t with its auxiliary voltage",
       MakeItWithAuxiliary,
       {"IT aux", "Tech: Amperometric i-t Curve", "File: itaux.bin", "Init E (V) = 0.2", "Smpl Intvl (s) = 0.1",
        "Run Time (s) = 5", "Quiet Time (s) = 2", "Sensitivity (A/V) = 1e-6", "Voltage / V"}},
      {"Bode plot",
       MakeBode,
       {"Tech: A.C. Impedance", "High Freq (Hz) = 1e+5", "Low Freq (Hz) = 10", "Imp SF", "Amplitude (V) = 0.005",
        "Ru Corr (ohm) = 1", "Cd Corr (F) = 1", "Quiet Time (s) = 2"}},
      {"overlaid voltammograms",
       MakeCvOverlay,
       {"Init E (V) = 0", "Init P/N = P", "Segment = 2", "Quiet Time (s) = 2", "Sensitivity (A/V) = 1e-6",
        "cv-test.bin", "cv2.bin"}},
      {"voltammogram with its results",
       [](CEcDoc& d) { MakeCv(d, 300); },
       {"Segment = 2", "Sensitivity (A/V) = 1e-6", "Segment 1:", "Ep = 0.250V", "Segment 2:"},
       2},
      {"i-t", MakeIt, {"Tech: Amperometric i-t Curve", "Run Time (s) = 5", "Sensitivity (A/V) = 1e-6"}},
      {"voltammogram of 4 segments", [](CEcDoc& d) { MakeCvOfSegments(d, 4); }, headings(4), 4},
      {"voltammogram of 8 segments", [](CEcDoc& d) { MakeCvOfSegments(d, 8); }, headings(8), 8},
      {"voltammogram of 20 segments", [](CEcDoc& d) { MakeCvOfSegments(d, 20); }, headings(20), 20},
      {"differential pulse voltammogram of 12 peaks",
       MakeDpvOfTwelvePeaks,
       {"Tech: Differential Pulse Voltammetry", "Amplitude (V) = 0.05", "Ep = -1.100V", "Ep = 0.000V"},
       12},
      {"ten files overlaid",
       MakeCvOverlayOfTen,
       {"Segment = 2", "Sensitivity (A/V) = 1e-6", "cv-test.bin", "run-01.bin", "run-05.bin", "run-10.bin"}},
  };
  struct Surface {
    const char* name;
    platform::Size size;
    bool printed;
    int dpi;
  } surfaces[] = {{"1280 x 800 window", {1262, 640}, false, 96},
                  {"800 x 600 window", {782, 440}, false, 96},
                  {"printed page", {2112, 1632}, true, 192}};
  for (const Scene& sc : scenes) {
    for (const Surface& su : surfaces) {
      for (const int points : {0, 20, 36}) {
        SCOPED_TRACE(std::string(sc.name) + ", " + su.name + ", " + (points ? std::to_string(points) : "standard") +
                     " points");
        doc_ = std::make_unique<TestDoc>();
        CEcDoc& d = *doc_;
        ResetGraphFontDefaults();
        // As Graphics > Font leaves them: every item at the size chosen.
        if (points)
          for (int r = kFontNumerical; r <= kFontAxis; ++r)
            g_graphFonts[r].font.height = -platform::FontHeightOfPoints(points);
        g_reportPeakPotential = g_reportPeakCurrent = g_reportPeakArea = 1;
        g_cathodicPositive = 0;
        sc.make(d);
        d.PreparePlotData();
        d.m_dataDrawn = 1;
        CEcView view;
        d.AddView(&view);
        PlacedDrawing dc(su.size, su.printed, su.dpi);
        if (su.printed) {
          ASSERT_TRUE(view.OnPreparePrinting());
          view.OnBeginPrinting(dc, {279, 216});
          view.OnDraw(dc);
          view.OnEndPrinting();
        } else {
          view.OnDraw(dc);
        }
        if (const char* dir = std::getenv("QEV_FONT_IMAGES")) {
          QImage image(su.size.cx, su.size.cy, QImage::Format_RGB32);
          image.fill(Qt::white);
          if (su.printed) {
            platform::PrintViewOnDevice(view, image, su.size, su.dpi, {279, 216});
          } else {
            QPainter painter(&image);
            platform::QtDrawContext screen(painter, su.size);
            view.OnDraw(screen);
          }
          image.scaledToWidth(std::min(su.size.cx, 2112), Qt::SmoothTransformation)
              .save(QString("%1/%2-%3-%4.png").arg(dir, sc.name, su.name).arg(points));
        }
        d.RemoveView(&view);
        const int smallest = platform::FontHeightOfPoints(6) * su.dpi / 96;
        for (const std::string& l : sc.lines) {
          const PlacedDrawing::Text* t = dc.Find(l);
          EXPECT_TRUE(t) << "missing: " << l;
          if (t && l.find(" / ") == std::string::npos) EXPECT_GE(t->pixels, smallest) << l;
        }
        const QRect window(0, 0, su.size.cx, su.size.cy);
        const auto& texts = dc.texts;
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const auto& t) { return t.text.rfind("Ep = ", 0) == 0; }),
                  sc.peaks);
        // The column: one font for the parameters and one for the results, 6 points at least (as
        // small as is read at ease).
        std::map<platform::Color, int> columnFont;
        for (const auto& t : texts) {
          EXPECT_TRUE(window.contains(t.rect)) << t.text << " at " << t.rect.x() << "," << t.rect.y() << " "
                                               << t.rect.width() << " x " << t.rect.height();
          if (t.color != g_graphFonts[kParameterText.color].color && t.color != g_graphFonts[kResultsText.color].color)
            continue;
          auto [it, first] = columnFont.emplace(t.color, t.pixels);
          EXPECT_EQ(t.pixels, it->second) << t.text;
          EXPECT_GE(t.pixels, smallest) << t.text;
        }
        // Apart, a pixel's touch at most: no text over another's glyphs nor an opaque line over
        // the glyphs of a text drawn before it.
        auto overlap = [](const QRect& a, const QRect& b) {
          const QRect i = a.intersected(b);
          return i.width() > 1 && i.height() > 1;
        };
        for (size_t i = 0; i < texts.size(); ++i)
          for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(overlap(texts[i].rect, texts[j].cover)) << texts[i].text << " / " << texts[j].text;
        // Clear of the frame and its ticks (drawn in the axis colour).
        for (const auto& l : dc.lines) {
          if (l.pen.color != g_axisColorRef() || l.pen.style == platform::PenStyle::Null) continue;
          const QRect line = QRect(l.a, l.b).normalized().adjusted(0, 0, 1, 1);
          for (const auto& t : texts)
            EXPECT_FALSE(overlap(t.rect, line))
                << t.text << " over the line " << l.a.x() << "," << l.a.y() << " - " << l.b.x() << "," << l.b.y();
        }
      }
    }
  }
}
