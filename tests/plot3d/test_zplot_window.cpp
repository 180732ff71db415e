// The three-dimensional plot in the real program's window (Qt host): a Randles spectrum with
// the 3-D plot kind shows the picture over the view, and the view's own plot comes back when
// the kind changes.
#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <cmath>
#include <complex>
#include <cstdlib>

#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/wiring.h"
#include "platform/qt/qt_host.h"
#include "support/qt_test_program.h"
#include "view/ecview.h"

namespace {

// Counts the pixels whose red is above 200 while green and blue are both below 80. The comparisons
// are strict, so (255, 0, 0) counts and (200, 0, 0) does not. An empty image gives 0, which fails
// the callers' threshold of 150.
int RedPixels(const QImage& img) {
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) ++red;
    }
  return red;
}

TEST(ZplotWindow, ShownOverTheViewInTheProgram) {
  QtTestProgram p;
  platform::QtHost& host = p.host();
  CEcApp& app = p.app;
  {
    ASSERT_TRUE(p.Start(1200, 780));
    auto* doc = dynamic_cast<CEcDoc*>(app.ActiveDocument());
    ASSERT_NE(doc, nullptr);
    const int n = 49;
    doc->m_technique = 14;
    for (int i = 0; i < n; ++i) {
      // Eight points per decade, from high to low: i = 0 gives 1e5 Hz, i = 8 gives 1e4 Hz and the
      // last, i = 48, gives 0.1 Hz. Dividing by 8.0 rather than 8 keeps the fractional exponents.
      const double f = 1e5 * std::pow(10.0, -i / 8.0), w = 2 * M_PI * f;
      const std::complex<double> j(0, 1);
      // Series resistance 100, then 20e-6 of capacitance in parallel with 1000 plus a Warburg term
      // that falls as 1/sqrt(w). The imaginary part comes out negative and is stored with that
      // sign.
      const std::complex<double> z = 100.0 + 1.0 / (j * w * 20e-6 + 1.0 / (1000.0 + 300.0 / std::sqrt(w) * (1.0 - j)));
      doc->m_workX[i] = static_cast<float>(f);
      doc->m_workY[i] = static_cast<float>(z.real());
      // m_workY holds all real parts first, then all imaginary parts: with n = 49, point 0 has its
      // real part at 0 and its imaginary part at 49. The offset has to equal the m_pointCount set
      // below.
      doc->m_workY[n + i] = static_cast<float>(z.imag());
    }
    doc->m_pointCount = n;
    doc->m_lastIndex = n;
    doc->m_dataHeader = "Randles cell";
    doc->CopyParamsToData();
    doc->PreparePlotData();
    doc->m_graphType = 4;
    doc->UpdateZplotState();
    doc->UpdateAllViews();
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    auto* view = dynamic_cast<CEcView*>(doc->Views().front());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Pipeline(), nullptr);
    EXPECT_TRUE(view->Pipeline()->IsLive());
    const QImage shown = host.MainWindow()->grab().toImage();
    // Saving happens only when the variable is set, and its value is used as the file path; the
    // pixel check runs either way.
    if (const char* out = std::getenv("QEV_ZPLOT_WINDOW")) shown.save(out);
    EXPECT_GT(RedPixels(shown), 150);

    doc->m_graphType = 0;
    doc->UpdateZplotState();
    doc->UpdateAllViews();
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    EXPECT_FALSE(view->Pipeline()->IsLive());
    // Queued before Exec() so that it runs once the event loop has started. Capturing by reference
    // works because Exec() blocks in this scope, keeping doc and app alive. Quit(0) supplies the 0
    // expected below and is reached only if OnClose() returns true.
    QTimer::singleShot(0, [&] {
      doc->m_dataSaved = 1;
      if (app.GetMainFrame()->OnClose()) app.Quit(0);
    });
    EXPECT_EQ(host.Exec(), 0);
    app.ExitInstance();
  }
}

}  // namespace

#include "app/doccmds.h"
#include "circuitsim/circuit_fixture.h"

namespace {

// A circuit fit leaves the data where it found them: with the 3-D plot kind chosen, Exit from
// the circuit editor shows the 3-D plot again, over the measured and the fitted spectrum.
TEST(ZplotWindow, CircuitFitReturnsToTheThreeDimensionalPlot) {
  using namespace circuit_test;
  QtTestProgram p;
  platform::QtHost& host = p.host();
  CEcApp& app = p.app;
  {
    ASSERT_TRUE(p.Start(1200, 780));
    auto* doc = dynamic_cast<CEcDoc*>(app.ActiveDocument());
    ASSERT_NE(doc, nullptr);
    // The technique is set both on the document and in its m_params, whereas the test above sets
    // only the document's.
    doc->m_technique = doc->m_params.m_technique = 14;
    const std::vector<double> f = LogFrequencies(1e5, 0.01, 50);
    const int n = static_cast<int>(f.size());
    for (int i = 0; i < n; ++i) {
      const Complex z = RandlesZ(2 * M_PI * f[static_cast<size_t>(i)], 100, 1000, 20e-6, 0.9, 150);
      doc->m_workX[i] = static_cast<float>(f[static_cast<size_t>(i)]);
      doc->m_workY[i] = static_cast<float>(z.real());
      doc->m_workY[n + i] = static_cast<float>(z.imag());
    }
    doc->m_pointCount = n;
    doc->m_lastIndex = n;
    doc->CopyParamsToData();
    doc->PreparePlotData();
    doc->m_graphType = 4;  // Graph Options: "Interactive 3D Plot - log freq"
    doc->UpdateZplotState();
    doc->UpdateAllViews();
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    auto* view = dynamic_cast<CEcView*>(doc->Views().front());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Pipeline(), nullptr);
    ASSERT_TRUE(view->Pipeline()->IsLive());

    app.DispatchCommand(ID_SIM_MECHANISM);
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    EXPECT_FALSE(view->Pipeline()->IsLive());
    CImpSimEngine& e = doc->ImpSimEngine();
    const Randles r = BuildRandles(e);
    e.Element(r.q).fixed[1] = 0;
    e.Element(r.q).freeCount = 2;
    e.m_mode = 1;
    app.DispatchCommand(ID_CIRCUIT_MODE4);
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    app.DispatchCommand(ID_CIRCUIT_FITTING);
    // Pumps until the requested fit, the global fit mode and the engine request have all cleared,
    // but at most ten rounds. Running out of rounds is not reported here; the m_sourceFit
    // assertion checks the outcome.
    for (int i = 0; i < 10 && (e.m_fitRequested || g_impFitMode || e.m_request); ++i) host.PumpMessages();
    host.PumpMessages();
    ASSERT_EQ(doc->m_params.m_sourceFit, 1);
    app.DispatchCommand(ID_CIRCUIT_EXIT);
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    // m_graphType has not been assigned again since the 4 above, so the live pipeline comes from
    // leaving the editor, not from a new choice of plot kind.
    EXPECT_TRUE(view->Pipeline()->IsLive());
    const QImage shown = host.MainWindow()->grab().toImage();
    if (const char* out = std::getenv("QEV_ZPLOT_AFTER_FIT")) shown.save(out);
    EXPECT_GT(RedPixels(shown), 150);
    QTimer::singleShot(0, [&] {
      doc->m_dataSaved = 1;
      if (app.GetMainFrame()->OnClose()) app.Quit(0);
    });
    EXPECT_EQ(host.Exec(), 0);
    app.ExitInstance();
  }
}

}  // namespace
