// The editor's drawing rendered offscreen: a Randles circuit drawn by gestures, with its
// labels and wires, as a chemist sees it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "editor_fixture.h"
#include "platform/qt/qt_draw.h"

using namespace circuit_test;

namespace {

QGuiApplication& App() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "test_circuit_image";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// The drawing of the engine's circuit on an image of the window size.
QImage Render(CImpSimEngine& e, int w, int h) {
  platform::ImageCanvas canvas(w, h);
  e.Draw(canvas.dc(), {w, h}, false);
  return canvas.Finish().copy();
}

int Ink(const QImage& img, QRect r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
  return n;
}

}  // namespace

TEST(CircuitImage, RandlesCircuitDrawnByGestures) {
  App();
  Editor ed;
  CImpSimEngine& e = ed.e;
  const int ru = ed.Place(6, 1500, 5000);
  const int q = ed.Place(10, 4000, 6500);
  const int rct = ed.Place(6, 3500, 3500);
  const int w = ed.Place(9, 6000, 3500);
  ed.Wire(ed.RightOf(1), ed.LeftOf(ru));
  ed.Wire(ed.RightOf(ru), ed.LeftOf(q));
  ed.Wire(ed.RightOf(ru), ed.LeftOf(rct));
  ed.Wire(ed.RightOf(rct), ed.LeftOf(w));
  ed.Wire(ed.RightOf(q), ed.LeftOf(2));
  ed.Wire(ed.RightOf(w), ed.LeftOf(2));
  ASSERT_EQ(e.LinkCount(), 6);
  ASSERT_TRUE(e.IsValidCircuit());
  e.Element(ru).value[0] = 100;
  e.Element(rct).value[0] = 1000;
  e.Element(q).value[0] = 2e-5f, e.Element(q).value[1] = 0.9f;
  e.m_selElement = 0;
  const QImage img = Render(e, 1000, 625);
  if (const char* out = std::getenv("QEV_CIRCUIT_IMAGE")) img.save(out);
  // Ink around each element's symbol and label, and along the wire to the right terminal.
  for (int k : {ru, q, rct, w}) {
    const int x = e.Element(k).x * 1000 / 10000, y = (10000 - e.Element(k).y) * 625 / 10000;
    EXPECT_GT(Ink(img, QRect(x, y - 20, 40, 25)), 40) << k;
  }
  EXPECT_GT(Ink(img, QRect(950, 302, 25, 20)), 20);

  // Arranged by Rank (mode 4) the circuit still draws every element on the page.
  e.m_mode = 1;
  e.m_request = 24;
  ed.Paint();
  const QImage ranked = Render(e, 1000, 625);
  if (const char* out = std::getenv("QEV_CIRCUIT_IMAGE_RANKED")) ranked.save(out);
  for (int k : {ru, q, rct, w}) {
    EXPECT_GT(e.Element(k).x, 300);
    EXPECT_LT(e.Element(k).x, 9400);
  }
}

TEST(CircuitImage, EverySymbol) {
  App();
  CImpSimEngine e;
  const int types[] = {kResistor, kCapacitor, kInductor, kWarburg, kConstantPhase,
                       kColeCole, kColeDavidson, kOpenFiniteDiffusion, kFiniteDiffusion, kGerischer};
  for (int i = 0; i < 10; ++i) e.PlaceElement(types[i], 1200 + 1600 * (i % 5), 6500 - 3000 * (i / 5));
  e.m_selElement = 5;
  const QImage img = Render(e, 1000, 625);
  if (const char* out = std::getenv("QEV_CIRCUIT_SYMBOLS")) img.save(out);
  for (int i = 0; i < 10; ++i) {
    const int x = (1200 + 1600 * (i % 5)) * 1000 / 10000, y = (10000 - (6500 - 3000 * (i / 5))) * 625 / 10000;
    EXPECT_GT(Ink(img, QRect(x, y - 6, 42, 12)), 30) << i;
  }
}

// While a fit works it draws the circuit with the values of the moment; when it ends the drawing
// shows the fitted circuit alone, as a fresh drawing of it does: no label of an earlier value is
// left under a fitted one (labels change width with their values).
TEST(CircuitImage, FittedCircuitDrawnWithoutLeftoverLabels) {
  App();
  platform::ScopedHeadlessHost host;
  host->fakeClock = true;
  // The clock runs for the first trials only: the circuit is drawn with early values, and the fit
  // goes on to others without drawing them.
  int pumps = 0;
  host->onPump = [&] {
    if (++pumps < 300) host->fakeNow += 50;
  };
  CImpSimEngine e;
  const Randles r = BuildRandles(e);
  e.Element(r.q).fixed[1] = 0;
  e.Element(r.q).freeCount = 2;
  // A spectrum without noise: the fitted values end round ("Q 2e-5 0.9"), the values on the way
  // have longer labels.
  Spectrum s;
  for (double f : LogFrequencies(1e5, 0.01, 60)) {
    const Complex z = RandlesZ(2 * M_PI * f, 100, 1000, 20e-6, 0.9, 150);
    s.f.push_back(static_cast<float>(f));
    s.re.push_back(static_cast<float>(z.real()));
    s.im.push_back(static_cast<float>(z.imag()));
  }
  e.SetMeasuredSpectrum(s.f.data(), s.re.data(), s.im.data(), 60);
  ASSERT_TRUE(e.PrepareFitData());
  constexpr int kW = 1000, kH = 625;
  platform::ImageCanvas canvas(kW, kH);
  e.m_request = kReqFit;
  e.Draw(canvas.dc(), {kW, kH}, false);  // takes the request
  e.Draw(canvas.dc(), {kW, kH}, false);  // runs the fit
  host->onPump = nullptr;
  ASSERT_EQ(g_impFitMode, 0);
  ASSERT_GT(e.m_fitCycles, 1);
  const QImage fitted = canvas.Finish().copy();
  const QImage fresh = Render(e, kW, kH);
  if (const char* out = std::getenv("QEV_CIRCUIT_FITTED")) fitted.save(out);
  // Below the status texts (error and time, redrawn in place) ink stands where the fresh drawing
  // has ink, and nowhere else (a label drawn twice over itself only looks darker).
  int leftover = 0, missing = 0;
  for (int y = kH / 10; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool a = (fitted.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF, b = (fresh.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
      leftover += a && !b;
      missing += b && !a;
    }
  EXPECT_EQ(leftover, 0);
  EXPECT_EQ(missing, 0);
}
