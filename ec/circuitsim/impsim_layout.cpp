// CImpSimEngine: wire routes between terminals.
#include <algorithm>
#include <cmath>
#include <vector>

#include "circuitsim/impsim.h"

using namespace circuit;
using platform::Point;

platform::Point CImpSimEngine::TerminalPoint(int ref) const {
  const int k = ElementOf(ref);
  if (k < 1 || k >= kElementSlots) return {0, 0};
  const CircuitElement& e = m_el[k];
  return {e.x + (ref > 0 && k >= 3 ? 400 : 0), e.y};
}

namespace {

struct Box {
  int x0, x1, y0, y1;
};

// True when the segment a-b crosses the box as a wire must not: a vertical run inside its
// width that overlaps its height, or a horizontal run inside its height across its width.
bool Blocks(Point a, Point b, const Box& box) {
  if (a.x == b.x) {
    const int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
    return a.x > box.x0 && a.x < box.x1 && hi > box.y0 && lo < box.y1;
  }
  if (a.y == b.y) {
    const int lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    return a.y > box.y0 && a.y < box.y1 && lo <= box.x0 && hi >= box.x1;
  }
  return false;
}

}  // namespace

void CImpSimEngine::RouteLink(int l) {
  if (l < 1 || l > m_linkCount) return;
  CircuitLink& link = m_link[l];
  const int from = link.from, to = link.to;
  const float s = m_aspect;
  const Point p0 = TerminalPoint(from), p20 = TerminalPoint(to);
  const Point A{p0.x + (from < 1 ? -150 : 150), p0.y}, B{p20.x + (to < 1 ? -150 : 150), p20.y};
  const bool fromRight = from > 0, toRight = to > 0;
  const int dy = B.y - A.y;

  auto build = [&](int shape) {
    std::vector<Point> r{A};
    switch (shape) {
      case 1:
        r.push_back(from == 1 ? Point{A.x, B.y} : Point{B.x, A.y});
        break;
      case 2:
        r.push_back({A.x, B.y});
        break;
      case 3: {
        const bool up = (dy <= 0 && dy > -600 * s) || dy >= 600 * s;
        const int y = static_cast<int>(A.y + (up ? 300 : -300) * s);
        r.push_back({A.x, y});
        r.push_back({B.x, y});
        break;
      }
      default: {
        const bool down = (dy <= 0 && dy > -382 * s) || dy >= 600 * s;
        const int y = static_cast<int>(B.y + (down ? -150 : 150) * s);
        r.push_back({A.x, y});
        r.push_back({B.x, y});
        break;
      }
    }
    r.push_back(B);
    // Drop points that repeat their neighbour (a corner on a straight run).
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
  };
  int shape;
  if (std::abs(dy) < 256 * s) {
    shape = (fromRight && !toRight && A.x < B.x) || (!fromRight && toRight && A.x > B.x) ? 1 : 3;
  } else if ((fromRight && !toRight && A.x <= B.x) || (!fromRight && A.x >= B.x) || (fromRight && toRight && A.x <= B.x)) {
    shape = 1;
  } else if (fromRight == toRight) {
    shape = 2;
  } else {
    shape = 3;
  }
  std::vector<Point> route = build(shape);
  // Elements in the way: the next shape is tried.
  auto blocked = [&](const std::vector<Point>& r) {
    for (int k = 3; k <= m_N; ++k) {
      if (k == ElementOf(from) || k == ElementOf(to)) continue;
      const CircuitElement& e = m_el[k];
      const Box box{e.x - 50, e.x + 450, static_cast<int>(e.y - 300 * s), static_cast<int>(e.y + 300 * s)};
      for (size_t i = 1; i < r.size(); ++i)
        if (Blocks(r[i - 1], r[i], box)) return true;
    }
    return false;
  };
  while (shape < 4 && blocked(route)) route = build(++shape);

  // A first or last run through the linked element's own body goes round it.
  auto aroundBody = [&](int ref, bool first, int lift) {
    const int k = ElementOf(ref);
    if (k < 3 || k > m_N || route.size() < 2) return;
    const CircuitElement& e = m_el[k];
    const size_t i = first ? 0 : route.size() - 1, j = first ? 1 : route.size() - 2;
    const Point a = route[i], b = route[j];
    if (a.y != b.y || a.y != e.y) return;
    const int lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    if (hi <= e.x || lo >= e.x + 400) return;
    const size_t next = first ? std::min<size_t>(2, route.size() - 1) : (route.size() >= 3 ? route.size() - 3 : 0);
    const int side = route[next].y >= e.y ? 1 : -1;
    const int y = static_cast<int>(e.y + side * lift * s);
    route[j].y = y;
    route.insert(route.begin() + static_cast<long>(first ? 1 : route.size() - 1), Point{a.x, y});
  };
  aroundBody(from, true, 450);
  aroundBody(to, false, 300);

  // Runs that lie on an earlier link's run are moved aside.
  for (int m = 1; m < l; ++m) {
    const CircuitLink& o = m_link[m];
    if (o.from == from || o.from == to || o.to == from || o.to == to) continue;
    const int oc = std::clamp(o.count, 0, kMaxRoutePoints);
    for (size_t i = 1; i + 2 < route.size(); ++i) {
      Point &a = route[i], &b = route[i + 1];
      for (int j = 1; j < oc; ++j) {
        const Point c{o.pt[j][0], o.pt[j][1]}, d{o.pt[j + 1][0], o.pt[j + 1][1]};
        if (a.x == b.x && c.x == d.x && std::abs(a.x - c.x) < 50 &&
            std::max(a.y, b.y) > std::min(c.y, d.y) && std::min(a.y, b.y) < std::max(c.y, d.y)) {
          a.x += 100;
          b.x += 100;
        } else if (a.y == b.y && c.y == d.y && std::abs(a.y - c.y) < 50 * s &&
                   std::max(a.x, b.x) > std::min(c.x, d.x) && std::min(a.x, b.x) < std::max(c.x, d.x)) {
          const int shift = static_cast<int>(300 * s);
          a.y += shift;
          b.y += shift;
        }
      }
    }
  }
  if (static_cast<int>(route.size()) > kMaxRoutePoints) route.resize(kMaxRoutePoints);
  link.count = static_cast<int>(route.size());
  link.pt[0][0] = p0.x, link.pt[0][1] = p0.y;
  for (int i = 0; i < link.count; ++i) link.pt[i + 1][0] = route[static_cast<size_t>(i)].x, link.pt[i + 1][1] = route[static_cast<size_t>(i)].y;
  for (int i = link.count + 1; i < 20; ++i) link.pt[i][0] = link.pt[i][1] = 0;
  link.pt[20][0] = p20.x, link.pt[20][1] = p20.y;
}
