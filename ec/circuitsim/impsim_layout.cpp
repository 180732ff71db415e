// CImpSimEngine: wire routes between terminals.
#include <algorithm>
#include <cmath>
#include <vector>

#include "circuitsim/impsim.h"

using namespace circuit;
using platform::Point;

// A positive ref means an element's right end and a negative one its left end; x and y of an
// element are those of its left end and the body is 400 wide, so ref 5 lies at x + 400 and ref -5
// at x. Elements 1 and 2, the circuit's own terminals, are single points whatever the sign. A ref
// outside the table gives 0, 0.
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
    // The comparisons are strict, so a wire that runs exactly along the edge of the box does not
    // count as blocked.
    return a.x > box.x0 && a.x < box.x1 && hi > box.y0 && lo < box.y1;
  }
  if (a.y == b.y) {
    const int lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    // A horizontal run counts only when it spans the whole width: for a box from 950 to 1450, a
    // run from 0 to 2000 blocks but one from 0 to 1200 does not.
    return a.y > box.y0 && a.y < box.y1 && lo <= box.x0 && hi >= box.x1;
  }
  return false;
}

}  // namespace

// Builds the wire in stages: pick a shape from the positions of the two ends, try further shapes
// while other elements are in the way, lead the end runs round the linked bodies, then shift inner
// runs off earlier links. Only links with a lower number are looked at, so their routes must
// already be up to date. An index outside 1 to m_linkCount is ignored.
void CImpSimEngine::RouteLink(int l) {
  if (l < 1 || l > m_linkCount) return;
  CircuitLink& link = m_link[l];
  const int from = link.from, to = link.to;
  const float s = m_aspect;
  const Point p0 = TerminalPoint(from), p20 = TerminalPoint(to);
  // A and B are the ends of short horizontal stubs, 150 outward from each terminal: rightward for
  // a positive ref, leftward for a negative one. The route proper runs from A to B, so a wire
  // never turns right at the element.
  const Point A{p0.x + (from < 1 ? -150 : 150), p0.y}, B{p20.x + (to < 1 ? -150 : 150), p20.y};
  const bool fromRight = from > 0, toRight = to > 0;
  const int dy = B.y - A.y;

  // Shapes 1 and 2 have one corner, shapes 3 and 4 a horizontal lane between two vertical runs.
  // All are made of axis-parallel runs, which Blocks and the later stages rely on, since they
  // compare x or y for equality.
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
        // The lane lies between the ends when they are at least 600 * s apart and otherwise on the
        // side of A away from B. With s = 1, dy = 700 gives A.y + 300, dy = 200 gives A.y - 300
        // and dy = 0 gives A.y + 300.
        const bool up = (dy <= 0 && dy > -600 * s) || dy >= 600 * s;
        const int y = static_cast<int>(A.y + (up ? 300 : -300) * s);
        r.push_back({A.x, y});
        r.push_back({B.x, y});
        break;
      }
      default: {
        // The same idea measured from B: the lane is 150 * s from B.y, towards A when the ends are
        // far apart and beyond B when they are close. With s = 1, dy = 700 gives B.y - 150 and dy
        // = 200 gives B.y + 150.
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
  // Nearly level ends take the one-corner shape only when their stubs point at each other with
  // room between them; otherwise a lane is needed to get back past the elements.
  if (std::abs(dy) < 256 * s) {
    shape = (fromRight && !toRight && A.x < B.x) || (!fromRight && toRight && A.x > B.x) ? 1 : 3;
  } else if ((fromRight && !toRight && A.x <= B.x) || (!fromRight && A.x >= B.x) || (fromRight && toRight && A.x <= B.x)) {
    shape = 1;
  } else if (fromRight == toRight) {
    // Both stubs point the same way and A is the outermost, so the vertical run goes at A.x. When
    // B is the outermost, the branch above has taken shape 1, which puts it at B.x unless from is
    // 1.
    shape = 2;
  } else {
    shape = 3;
  }
  std::vector<Point> route = build(shape);
  // Elements in the way: the next shape is tried.
  auto blocked = [&](const std::vector<Point>& r) {
    for (int k = 3; k <= m_N; ++k) {
      // The link's own two elements are left out, as its ends necessarily lie close to them;
      // aroundBody deals with those.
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
    // Only a horizontal end run at the element's own height can pass through its body; a route
    // that leaves the stub vertically needs no detour.
    if (a.y != b.y || a.y != e.y) return;
    const int lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    if (hi <= e.x || lo >= e.x + 400) return;
    const size_t next = first ? std::min<size_t>(2, route.size() - 1) : (route.size() >= 3 ? route.size() - 3 : 0);
    // The detour goes to the side where the route continues, so that it does not double back. With
    // s = 1, an element at 1000, 5000 entered from the left and a route 2850, 7000 - 2850, 5000 -
    // 850, 5000, a lift of 300 gives 2850, 7000 - 2850, 5300 - 850, 5300 - 850, 5000.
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
    // Links that share a terminal belong to one node, so their wires may lie on each other;
    // DrawLinks marks where they part.
    if (o.from == from || o.from == to || o.to == from || o.to == to) continue;
    const int oc = std::clamp(o.count, 0, kMaxRoutePoints);
    // The first and last points stay fixed because the stubs end there, so only runs between inner
    // corners move and a route of fewer than four points is left alone. Both ends of a run shift
    // together, which keeps it straight.
    for (size_t i = 1; i + 2 < route.size(); ++i) {
      Point &a = route[i], &b = route[i + 1];
      // Slots 1 to count hold the other link's route, so the stubs at its terminals are not
      // compared. a and b are references: after a shift, the remaining runs are tested against the
      // new position.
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
  // Layout of pt: slot 0 is the from-terminal, slots 1 to count the route, slot 20 the
  // to-terminal, and the slots between are zeroed so that no points of a longer earlier route
  // remain.
  link.count = static_cast<int>(route.size());
  link.pt[0][0] = p0.x, link.pt[0][1] = p0.y;
  for (int i = 0; i < link.count; ++i) link.pt[i + 1][0] = route[static_cast<size_t>(i)].x, link.pt[i + 1][1] = route[static_cast<size_t>(i)].y;
  for (int i = link.count + 1; i < 20; ++i) link.pt[i][0] = link.pt[i][1] = 0;
  link.pt[20][0] = p20.x, link.pt[20][1] = p20.y;
}

// ---- drawing the wires ----

namespace {
const platform::Pen kWirePen{platform::PenStyle::Solid, 1, 0};
const platform::Pen kDotPen{platform::PenStyle::Solid, 32, 0};
const platform::Pen kSelectedWirePen{platform::PenStyle::Solid, 16, 0x0000ff};

// The points of a link in drawing order: the from-terminal, the route, the to-terminal.
int LinkPoints(const CircuitLink& k, Point* out) {
  const int count = std::clamp(k.count, 0, kMaxRoutePoints);
  int n = 0;
  out[n++] = {k.pt[0][0], k.pt[0][1]};
  for (int i = 1; i <= count; ++i) out[n++] = {k.pt[i][0], k.pt[i][1]};
  out[n++] = {k.pt[20][0], k.pt[20][1]};
  return n;
}
}  // namespace

void CImpSimEngine::DrawTerminalMark(DC& dc, int x, int y) {
  const float s = m_aspect;
  dc.SetPen(kDotPen);
  const platform::Brush keep = dc.SetBrush({platform::BrushStyle::Solid, 0xffffff});
  // The larger ellipse comes first, since its white fill would cover the smaller one. Heights are
  // scaled by m_aspect, as in the routes.
  dc.Ellipse({x - 40, static_cast<int>(y - 40 * s), x + 40, static_cast<int>(y + 40 * s)});
  dc.Ellipse({x - 20, static_cast<int>(y - 20 * s), x + 20, static_cast<int>(y + 20 * s)});
  dc.SetBrush(keep);
  // The caller's brush is restored but its pen is not: kWirePen is left selected.
  dc.SetPen(kWirePen);
}

void CImpSimEngine::DrawLinks(DC& dc) {
  if (m_linkCount > 0) PurgeLinks();
  Point pts[kMaxRoutePoints + 2];
  for (int l = 1; l <= m_linkCount; ++l) {
    dc.SetPen(l == m_selLink ? kSelectedWirePen : kWirePen);
    dc.Polyline(pts, LinkPoints(m_link[l], pts));
  }
  dc.SetPen(kWirePen);
  // Junction dots where wires of one node meet along a run or at a corner.
  const platform::Brush keep = dc.SetBrush({platform::BrushStyle::Solid, 0});
  const int rx = std::max(1, static_cast<int>(1.5f * m_scaleX)), ry = std::max(1, static_cast<int>(1.5f * m_scaleY));
  Point a[kMaxRoutePoints + 2], b[kMaxRoutePoints + 2];
  for (int i = 1; i <= m_linkCount; ++i) {
    const CircuitLink& li = m_link[i];
    const int na = LinkPoints(li, a);
    // Each pair is tested in both orders, because the test is one-sided: it asks whether a route
    // point of link i lies on link j. A branch may have its corner on either of the two wires.
    for (int j = 1; j <= m_linkCount; ++j) {
      const CircuitLink& lj = m_link[j];
      if (i == j || !(li.from == lj.from || li.from == lj.to || li.to == lj.from || li.to == lj.to)) continue;
      const int nb = LinkPoints(lj, b);
      // The terminals themselves, first and last in the list, get no dot here.
      for (int q = 1; q < na - 1; ++q) {
        const Point P = a[q];
        bool dot = false;
        for (int m = 1; m < nb && !dot; ++m) {
          const Point u = b[m - 1], v = b[m];
          // The point must lie strictly between the ends of the run, with a tolerance of 15 across
          // it; points at a corner are left to the next loop.
          if (u.y == v.y && std::abs(P.y - u.y) < 15) dot = P.x > std::min(u.x, v.x) && P.x < std::max(u.x, v.x);
          else if (u.x == v.x && std::abs(P.x - u.x) < 15) dot = P.y > std::min(u.y, v.y) && P.y < std::max(u.y, v.y);
        }
        // A corner of the other wire where the two leave in different directions.
        for (int m = 1; m + 1 < nb && !dot; ++m) {
          if (std::abs(b[m].x - P.x) >= 15 || std::abs(b[m].y - P.y) >= 15) continue;
          const Point d1{a[q + 1].x - P.x, a[q + 1].y - P.y}, d2{b[m + 1].x - b[m].x, b[m + 1].y - b[m].y};
          // Compares only the signs of the two outgoing directions. Wires that both go on to the
          // right, by 300 and by 800, get no dot; one going right and one turning vertically do.
          const bool sameWay = (d1.x > 0) == (d2.x > 0) && (d1.x < 0) == (d2.x < 0) && (d1.y > 0) == (d2.y > 0) &&
                               (d1.y < 0) == (d2.y < 0);
          dot = !sameWay;
        }
        if (!dot) continue;
        dc.SetPen(kDotPen);
        dc.Ellipse({P.x - rx, P.y - ry, P.x + rx, P.y + ry});
        dc.SetPen(kWirePen);
      }
    }
  }
  dc.SetBrush(keep);
}

// Ascending order matters: RouteLink moves a wire aside only for links with lower numbers, so
// those must have their new routes first.
void CImpSimEngine::RouteAllLinks() {
  for (int l = 1; l <= m_linkCount; ++l) RouteLink(l);
}

// ---- arranging and moving the whole circuit ----

int CImpSimEngine::RankColumns(std::int32_t* col) {
  // Column 0 means not ranked. The walk below goes depth first from the circuit's left terminal
  // along right ends, one column per step; a later pass pulls elements back that were reached by a
  // detour.
  std::fill(col, col + kElementSlots, 0);
  auto holds = [this](int ref, int target) {
    const int n = ListCount(ref);
    const std::int32_t* list = List(ref);
    for (int j = 1; j <= n; ++j)
      if (list[j] == target) return true;
    return false;
  };
  // The circuit's terminals joined directly: nothing is ranked.
  if (holds(1, -2)) return 0;
  if (m_N == 3) {
    col[3] = 1;
    return 1;
  }
  struct Entry {
    int element, level;
  } stack[64];
  int top = 0;
  bool queued[kElementSlots] = {};
  auto push = [&](int k, int level) {
    if (k < 3 || k > m_N || col[k] || queued[k] || top >= 64) return;
    queued[k] = true;
    stack[top++] = {k, level};
  };
  {
    const int n = ListCount(1);
    // Pushed in reverse so that the first entry of the list, which counts from 1, is popped first.
    for (int j = n; j >= 1; --j)
      if (List(1)[j] < 0) push(-List(1)[j], 1);
  }
  for (int guard = 0; guard < 400; ++guard) {
    if (top == 0) {
      // Elements reached only through a left terminal shared with a ranked element.
      for (int m = 3; m <= m_N && top == 0; ++m) {
        if (col[m]) continue;
        for (int j = 3; j <= m_N; ++j)
          if (col[j] && holds(-m, -j)) {
            push(m, col[j]);
            break;
          }
      }
      if (top == 0) break;
    }
    const Entry e = stack[--top];
    queued[e.element] = false;
    if (col[e.element]) continue;
    col[e.element] = e.level;
    const int n = ListCount(e.element);
    for (int j = n; j >= 1; --j) {
      const int r = List(e.element)[j];
      if (r < 0 && -r != e.element && -r != 2) push(-r, e.level + 1);
    }
  }
  // No element stands more than one column right of its left neighbours.
  for (int pass = 0; pass < kElementSlots; ++pass) {
    bool changed = false;
    for (int k = 3; k <= m_N; ++k) {
      if (!col[k]) continue;
      int highest = 0;
      const int n = ListCount(-k);
      for (int j = 1; j <= n; ++j) {
        const int r = List(-k)[j];
        const int m = ElementOf(r);
        if (m < 3 || m > m_N || !col[m]) continue;
        // A neighbour joined by its right end stands to the left, so one in column 2 allows column
        // 3; one joined by its left end stands alongside, so in column 2 it allows only column 2.
        // Columns only fall here and stay at least 1.
        highest = std::max(highest, r > 0 ? col[m] : col[m] - 1);
      }
      if (col[k] > highest + 1) {
        col[k] = highest + 1;
        changed = true;
      }
    }
    if (!changed) break;
  }
  int columns = 0;
  for (int k = 3; k <= m_N; ++k) columns = std::max(columns, col[k]);
  return columns;
}

// Needs the columns from RankColumns. The fullest column sets the number of rows; its members are
// numbered first and the rows then spread along the connections. The result is that column's size,
// though single elements can get a higher row in the last step.
int CImpSimEngine::RankRows(const std::int32_t* col, std::int32_t* row) {
  std::fill(row, row + kElementSlots, 0);
  if (m_N == 3) {
    row[3] = 1;
    return 1;
  }
  const int mode = std::clamp(m_mode, 1, 4);
  // The first most populated column.
  int best = 0, bestSize = 0;
  for (int c = 1; c < kElementSlots; ++c) {
    int size = 0;
    for (int k = 3; k <= m_N; ++k) size += col[k] == c;
    if (size > bestSize) best = c, bestSize = size;
  }
  if (bestSize == 0) return 1;
  const int c = bestSize;
  int members[kElementSlots], nm = 0;
  for (int k = 3; k <= m_N; ++k)
    if (col[k] == best) members[nm++] = k;
  struct Entry {
    int element, row;
  } stack[64];
  int top = 0;
  bool queued[kElementSlots] = {};
  auto push = [&](int k, int r) {
    if (k < 3 || k > m_N || row[k] || queued[k] || top >= 64) return;
    queued[k] = true;
    stack[top++] = {k, r};
  };
  // Number the column's members from the one at the mode's place, wrapping round.
  for (int i = 0; i < nm; ++i) {
    int at;
    // With mode 2 and three members, the second, third and first get rows 1, 2 and 3. All members
    // are pushed before any is popped, so the walk below cannot give one of them another row.
    if (nm >= mode) at = (mode - 1 + i) % nm;
    else at = mode == 3 || mode == 4 ? nm - 1 - i : i;
    push(members[at], i + 1);
  }
  for (int guard = 0; guard < 400 && top > 0; ++guard) {
    const Entry e = stack[--top];
    queued[e.element] = false;
    if (row[e.element]) continue;
    row[e.element] = e.row;
    const int n = ListCount(e.element);
    const std::int32_t* list = List(e.element);
    // The first follower keeps the row of its predecessor, which keeps a series chain level;
    // further ones take the next rows, wrapping after c. From row 2 of 3, three followers get 2, 3
    // and 1.
    int next = e.row;
    for (int i = 0; i < n; ++i) {
      int j;
      if (c >= mode) j = (mode - 1 + i) % n + 1;
      else j = mode == 4 ? i + 1 : n - i;
      const int r = list[j];
      if (r >= 0 || -r == 2 || -r == e.element) continue;
      if (row[-r] || queued[-r]) continue;
      push(-r, next);
      next = next % c + 1;
    }
  }
  // The rest takes a row from a ranked neighbour.
  for (int pass = 0; pass < 20; ++pass) {
    bool any = false;
    for (int k = 3; k <= m_N; ++k) {
      if (row[k] || !ElementConnected(k)) continue;
      any = true;
      int found = 0;
      const bool onlyRight = ListCount(k) == 1 && List(k)[1] == -2;
      for (int side : {-1, 1}) {
        if (side == 1 && onlyRight) continue;
        const int n = ListCount(side * k);
        for (int j = 1; j <= n; ++j) {
          const int r = List(side * k)[j];
          const int m = ElementOf(r);
          if (m < 3 || m > m_N || !row[m]) continue;
          // True for a neighbour in series, whose opposite end meets this one: the row is shared.
          // A neighbour joined by the same end lies in parallel, so this element goes one row
          // below it. The last ranked neighbour found decides.
          const bool sameSide = side < 0 ? r > 0 : r < 0;
          found = sameSide ? row[m] : row[m] + 1;
        }
      }
      if (found) row[k] = found;
    }
    if (!any) break;
  }
  return c;
}

// Turns columns and rows into coordinates around the centre 5000, then corrects heights and
// reroutes all links. When no column is ranked, elements and wires stay as they are.
void CImpSimEngine::ArrangeCircuit() {
  std::int32_t col[kElementSlots], row[kElementSlots];
  const int columns = RankColumns(col);
  if (columns == 0) return;
  const int rows = std::max(1, RankRows(col, row));
  const int mode = std::clamp(m_mode, 1, 4);
  // Two elements on one place: the later one goes a row down.
  for (int pass = 0; pass < 50; ++pass) {
    bool moved = false;
    for (int i = 3; i <= m_N; ++i)
      for (int j = i + 1; j <= m_N; ++j)
        if (col[i] == col[j] && row[i] == row[j]) {
          ++row[j];
          moved = true;
        }
    if (!moved) break;
  }
  const int dx = std::clamp(8500 / (columns + 1), 720, 2000);
  const int dy = std::clamp(8500 / rows, 600, 2500);
  const bool centred = mode <= 3 && dy > 1000;
  int markColumn = 0, markRow = 0;
  for (int k = 3; k <= m_N; ++k) {
    CircuitElement& e = m_el[k];
    // With three columns, dx is 8500 / 4 = 2125, limited to 2000, and the columns start at 2000,
    // 4000 and 6000.
    e.x = 5000 - dx * columns / 2 + (col[k] - 1) * dx;
    // With three rows, dy is limited to 2500 and the centred form gives 2500, 5000 and 7500; the
    // other form lies half a row lower.
    e.y = centred ? 5000 - dy * (rows + 1) / 2 + row[k] * dy : 5000 - dy * rows / 2 + row[k] * dy;
    if (centred && col[k] == 1 && row[k] == 1) e.y = 5000;
    if (centred && !markColumn && e.y >= 4600 && e.y <= 5400) markColumn = col[k], markRow = row[k];
  }
  if (markColumn)
    for (int k = 3; k <= m_N; ++k)
      if (col[k] > markColumn) m_el[k].y += row[k] >= markRow ? dy / 2 : -dy / 2;
  // The chain in series from the circuit's left terminal (and in modes 1 and 3 from the right
  // one) lies on the centre line.
  auto alone = [this](int ref, int target) { return ListCount(ref) == 1 && List(ref)[1] == target; };
  // This comes after the spreading, which would otherwise move the chain off the line again. The
  // walk goes on only while each right end meets exactly one left end and that one meets nothing
  // else; the guard ends it if the connections form a loop.
  for (int k = ListCount(1) == 1 && List(1)[1] < 0 ? -List(1)[1] : 0, guard = 0; k >= 3 && k <= m_N && guard < 20; ++guard) {
    if (!alone(-k, 1) && guard == 0) break;
    m_el[k].y = 5000;
    if (ListCount(k) != 1 || List(k)[1] >= 0 || List(k)[1] == -2) break;
    const int next = -List(k)[1];
    if (!alone(-next, k)) break;
    k = next;
  }
  if (mode == 1 || mode == 3)
    for (int k = ListCount(-2) == 1 && List(-2)[1] > 0 ? List(-2)[1] : 0, guard = 0; k >= 3 && k <= m_N && guard < 20; ++guard) {
      if (!alone(k, -2) && guard == 0) break;
      m_el[k].y = 5000;
      if (ListCount(-k) != 1 || List(-k)[1] <= 0 || List(-k)[1] == 1) break;
      const int prev = List(-k)[1];
      if (!alone(prev, -k)) break;
      k = prev;
    }
  RouteAllLinks();
}

void CImpSimEngine::MoveCircuit() {
  Point kept[kElementSlots];
  for (int k = 3; k <= m_N; ++k) {
    CircuitElement& e = m_el[k];
    e.x = std::clamp(e.x, 1000, 8500);
    e.y = std::clamp(e.y, 1000, 9500);
    // The position is kept after clamping, so a refused move still leaves each element within the
    // limits: one at x = 900 ends at 1000.
    kept[k] = {e.x, e.y};
  }
  const int dx = m_direction == 1 ? 1000 : m_direction == 2 ? -1000 : 0;
  const int dy = m_direction == 3 ? 1000 : m_direction == 4 ? -1000 : 0;
  bool outside = false;
  for (int k = 3; k <= m_N; ++k) {
    CircuitElement& e = m_el[k];
    e.x += dx;
    e.y += dy;
    outside = outside || e.x < 1000 || e.x > 8500 || e.y < 1000 || e.y > 9500;
  }
  // The move is all or nothing, so the circuit keeps its form: if one element at x = 8000 would go
  // to 9000, every element returns to its kept place and the direction is cleared.
  if (outside) {
    SignalBeep();
    m_direction = 0;
    for (int k = 3; k <= m_N; ++k) m_el[k].x = kept[k].x, m_el[k].y = kept[k].y;
  }
  RouteAllLinks();
}
