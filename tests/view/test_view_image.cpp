// One offscreen image of a CV data set drawn through CEcView::OnDraw.
#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "platform/qt/qt_draw.h"
#include "view_fixture.h"

namespace {

TEST_F(ViewTest, CvImageThroughOnDraw) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "test_view_image";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);

  CEcDoc& d = *doc_;
  MakeCv(d, 500);
  d.PreparePlotData();
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = 1;
  d.m_dataDrawn = 1;
  CEcView view;
  d.AddView(&view);
  g_lastPaintTechnique = d.m_technique;
  g_lastPaintImpSimMode = d.m_circuitEditorOn;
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

}  // namespace

#include <QFile>
#include <QPrinter>

#include "platform/qt/qt_print.h"

namespace {

TEST_F(ViewTest, PrintedPageToPdf) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "test_view_image";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) static QGuiApplication app(argc, argv);
  CEcDoc& d = *doc_;
  MakeCv(d, 500);
  d.PreparePlotData();
  d.m_dataDrawn = 1;
  CEcView view;
  d.AddView(&view);
  g_lastPaintTechnique = d.m_technique;
  g_lastPaintImpSimMode = d.m_circuitEditorOn;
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
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "test_view_image";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) static QGuiApplication app(argc, argv);
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = 1;
  d.m_dataDrawn = 1;
  CEcView view;
  d.AddView(&view);
  g_lastPaintTechnique = d.m_technique;
  g_lastPaintImpSimMode = d.m_circuitEditorOn;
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
  host_->dialogScripts.push_back([](platform::Dialog& dlg) {
    dlg.SetText(CCorr::kIdFormulaWeight, "55.845");
    dlg.SetText(CCorr::kIdElectrons, "2");
    dlg.SetText(CCorr::kIdDensity, "7.87");
    dlg.Command(platform::kIdcOk);
  });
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
  host_->dialogScripts.push_back([](platform::Dialog& dlg) {
    dlg.SetText(CXYPlot::IDC_EDITOR, "1,1\n2,3\n3,4\n");
    dlg.SetText(CXYPlot::IDC_XTITLE, "Concentration");
    dlg.SetText(CXYPlot::IDC_XUNIT, "uM");
    dlg.SetText(CXYPlot::IDC_YTITLE, "Height");
    dlg.SetText(CXYPlot::IDC_YUNIT, "nA");
    dlg.Command(CXYPlot::IDC_PARALLEL);
  });
  d.OnGraphicsXYPlot();
  ASSERT_EQ(d.m_plotMode, 2);
  const QImage img = DrawAnalysisPlot(d);
  if (const char* out = std::getenv("QEV_PARALLEL_IMAGE")) img.save(out);
}

}  // namespace

namespace {

// The view's picture at the size of its window in a 1280 x 800 main window.
QImage DrawAsShown(CEcDoc& d) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "test_view_image";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) static QGuiApplication app(argc, argv);
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = 1;
  d.m_dataDrawn = 1;
  CEcView view;
  d.AddView(&view);
  g_lastPaintTechnique = d.m_technique;
  g_lastPaintImpSimMode = d.m_circuitEditorOn;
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
