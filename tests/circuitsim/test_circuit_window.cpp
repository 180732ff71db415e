// The editor in the real program's window (Qt offscreen): the Simulation Toolbar in place of
// the main toolbar, the circuit in the view, and after a fit the data with the fitted curve.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <cstdlib>

#include "app/doccmds.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/wiring.h"
#include "circuit_fixture.h"
#include "platform/qt/qt_host.h"
#include "support/qt_test_program.h"

using namespace circuit_test;

namespace {
// Writes a picture of the window to the path held in the environment variable `env`. When the
// variable is not set nothing is grabbed, so an ordinary run leaves no files behind.
void Save(QMainWindow* w, const char* env) {
  if (const char* out = std::getenv(env)) w->grab().toImage().save(out);
}
}  // namespace

TEST(CircuitWindow, EditorAndFitInTheProgram) {
  QtTestProgram p;
  platform::QtHost& host = p.host();
  CEcApp& app = p.app;
  {
    ASSERT_TRUE(p.Start(1200, 780));
    auto* doc = dynamic_cast<CEcDoc*>(app.ActiveDocument());
    ASSERT_NE(doc, nullptr);
    // A measured Randles spectrum as the present data.
    doc->m_technique = 14;
    const std::vector<double> f = LogFrequencies(1e5, 0.01, 60);
    const int n = static_cast<int>(f.size());
    // The ordinates lie in two halves of one array: real parts at 0 to n-1, imaginary parts from n
    // on. With 60 points, point 0 has its imaginary part at index 60.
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
    doc->UpdateAllViews();
    host.PumpMessages();

    app.DispatchCommand(ID_SIM_MECHANISM);
    CImpSimEngine& e = doc->ImpSimEngine();
    const Randles r = BuildRandles(e);
    // The fit is to vary this second parameter as well, so its flag and the count of free
    // parameters change together.
    e.Element(r.q).fixed[1] = 0;
    e.Element(r.q).freeCount = 2;
    e.m_mode = 1;
    app.DispatchCommand(ID_CIRCUIT_MODE4);  // rank with mode 1
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    const QToolBar* bars[2] = {};
    for (QToolBar* tb : host.MainWindow()->findChildren<QToolBar*>())
      bars[tb->windowTitle() == "Simulation Toolbar" ? 1 : 0] = tb;
    ASSERT_NE(bars[1], nullptr);
    EXPECT_TRUE(bars[1]->isVisibleTo(host.MainWindow()));
    Save(host.MainWindow(), "QEV_CIRCUIT_WINDOW");

    app.DispatchCommand(ID_CIRCUIT_FITTING);
    // Pumps until no fit is requested, running or pending. Ten passes are the limit, so a fit that
    // does not finish shows up in the check below and not as an endless loop.
    for (int i = 0; i < 10 && (e.m_fitRequested || g_impFitMode || e.m_request); ++i) host.PumpMessages();
    host.PumpMessages();
    EXPECT_NEAR(e.Element(r.rct).value[0], 1000, 30);
    Save(host.MainWindow(), "QEV_CIRCUIT_WINDOW_FIT");

    app.DispatchCommand(ID_CIRCUIT_EXIT);
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    EXPECT_FALSE(bars[1]->isVisibleTo(host.MainWindow()));
    Save(host.MainWindow(), "QEV_CIRCUIT_WINDOW_DATA");
    // Queued now, run once Exec has its event loop going. Exec returns the 0 given to Quit, which
    // is reached only if OnClose agrees to close.
    QTimer::singleShot(0, [&] {
      doc->m_dataSaved = 1;
      if (app.GetMainFrame()->OnClose()) app.Quit(0);
    });
    EXPECT_EQ(host.Exec(), 0);
    app.ExitInstance();
  }
}
