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
