// The circuit editor driven as the view drives it: pointer events stored in the engine and a
// paint that carries them out, on a recording drawing context of a 1000 x 700 pixel window.
#pragma once
#include <string>
#include <vector>

#include "circuit_fixture.h"
#include "platform/headless/headless_host.h"

namespace circuit_test {

struct Editor {
  platform::ScopedHeadlessHost host;
  CImpSimEngine e;
  platform::RecordingContext dc{{1000, 700}};
  platform::Size size{1000, 700};

  Editor() { host->fakeClock = true; }
  // The client point of a logical point (the inverse of the engine's own conversion).
  static platform::Point Client(int x, int y) { return {x / 10, (10000 - y) * 7 / 100}; }
  void Paint() {
    dc.Clear();
    e.Draw(dc, size, false);
  }
  void Pointer(CImpSimEngine::Pointer kind, int x, int y) {
    e.PostPointer(kind, Client(x, y));
    Paint();
  }
  void Move(int x, int y) { Pointer(CImpSimEngine::Pointer::Move, x, y); }
  void Press(int x, int y) { Pointer(CImpSimEngine::Pointer::Down, x, y); }
  void Release(int x, int y) { Pointer(CImpSimEngine::Pointer::Up, x, y); }
  // A placing tool, then a click that puts the element's left end at (x, y).
  int Place(int request, int x, int y) {
    e.m_request = request;
    Move(x + 200, y + 100);
    Press(x + 200, y + 100);
    Release(x + 200, y + 100);
    return e.LastElement();
  }
  // A wire drawn from one terminal to another: hover, press, drag, release.
  void Wire(platform::Point from, platform::Point to) {
    Move(from.x, from.y);
    Press(from.x, from.y);
    Move(to.x, to.y);
    Release(to.x, to.y);
  }
  // Points over terminals: the right end of element k (1: the circuit's left terminal),
  // the left end of element k (2: the circuit's right terminal).
  platform::Point RightOf(int k) const {
    if (k == 1) return {400, 5000};
    return {e.Element(k).x + 450, e.Element(k).y};
  }
  platform::Point LeftOf(int k) const {
    if (k == 2) return {9500, 5000};
    return {e.Element(k).x - 50, e.Element(k).y};
  }
  std::vector<int> List(int ref) const { return {e.List(ref) + 1, e.List(ref) + 1 + e.ListCount(ref)}; }
};

}  // namespace circuit_test
