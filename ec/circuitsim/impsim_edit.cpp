// CImpSimEngine: the editor's paint: the pending toolbar request, mouse event or key is
// carried out (placing, pressing, dragging, linking and reshaping, cutting, the element
// dialogs, undo and redo, rank and move, files, simulation and fit), then the circuit is
// drawn. The view only stores its events and asks for a paint.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "circuitsim/impsim.h"
#include "circuitsim/impsim_dialogs.h"
#include "platform/text.h"
#include "platform/ui.h"

using namespace circuit;
using platform::Point;

namespace {
constexpr platform::Color kBlue = 0xff0000, kRed = 0x0000ff, kNotice = 190;
constexpr int kKeyEsc = 1, kKeyUp = 72, kKeyLeft = 75, kKeyRight = 77, kKeyDown = 80, kKeyDelete = 83;
const platform::Pen kSelectedPen{platform::PenStyle::Solid, 16, kRed};
const platform::Pen kPlainPen{platform::PenStyle::Solid, 1, 0};
}  // namespace

// The kind is used as an index and must keep the order down, up, move, double that HandleRequest
// assumes. There is one place per kind: a second move before the next paint overwrites the first,
// so only the latest position is served.
void CImpSimEngine::PostPointer(Pointer kind, Point client) {
  const int i = static_cast<int>(kind);
  m_pending[i] = true;
  m_pendingAt[i] = client;
}

// Needed after the circuit is reset, because these members hold element, link and point numbers
// that would otherwise refer to things that are gone.
void CImpSimEngine::ClearPointerState() {
  m_selElement = m_selLink = m_selPoint = 0;
  m_dragged = m_elementMoved = m_linkDrag = 0;
  m_hoverRight = m_hoverLeft = m_sourceRight = m_sourceLeft = m_dropRight = m_dropLeft = 0;
}

// Carries out the stored event or request and paints the result. False means that the paint was
// turned away because the engine is busy, or that a fit request was only taken up and still needs
// another paint to run.
bool CImpSimEngine::Draw(DC& dc, platform::Size window, bool printing) {
  // A paint that arrives while this engine works (a fit pumps messages) only takes the stop.
  if (m_drawDepth > 0) {
    if (m_request == kReqStopFit || m_key == kKeyEsc) {
      g_impFitMode = 0;
      g_impFitStopRequested = 1;
      m_request = m_key = 0;
    }
    return false;
  }
  ++m_drawDepth;
  m_window = {0, 0, window.cx, window.cy};
  m_printing = printing ? 1 : 0;
  // While m_dc is set, ShowTransientText and ShowRefusal can draw. The former value is put back so
  // that no pointer to this context remains after the paint.
  DC* keep = m_dc;
  m_dc = &dc;
  PrepareDC(dc);
  // Must be worked out before HandleRequest, which changes m_fitRequested.
  const bool waitsForFit = m_request == kReqFit && !m_fitRequested;
  HandleRequest(dc);
  m_dc = keep;
  --m_drawDepth;
  return !waitsForFit;
}

// Paints without touching pending events or requests. It does nothing during a running Draw,
// because it would replace the window size, scales and printing flag that the running paint relies
// on.
void CImpSimEngine::DrawStatic(DC& dc, platform::Size window, bool printing) {
  if (m_drawDepth > 0) return;
  m_window = {0, 0, window.cx, window.cy};
  m_printing = printing ? 1 : 0;
  PrepareDC(dc);
  DrawCircuit(dc);  // on the cleared canvas (or page) the paint hands over
  DrawLinks(dc);
}

// The order matters: the pointer event comes first, then a key is turned into a request, then the
// request runs, and only then is the circuit drawn, so that one paint shows the outcome of all of
// them.
void CImpSimEngine::HandleRequest(DC& dc) {
  // A fit runs in the paint after the one that takes its request.
  if (m_request == kReqFit && !m_fitRequested) {
    m_fitRequested = 1;
    return;
  }
  // Starts at 2 for the two terminals so that the sum can be compared with m_N, which counts them
  // as well. With three elements m_N is 5, and the notice at the end appears when all three are
  // fixed or shorted.
  int fixedOrShorted = 2;
  for (int k = 3; k <= m_N; ++k)
    if (m_el[k].freeCount <= 0 || m_shorted[k]) ++fixedOrShorted;
  dc.FillRect({0, 0, 10000, 10000}, 0xffffff);

  // At most one pointer event per paint.
  bool* pending = m_pending;
  const int kDown = 0, kUp = 1, kMove = 2, kDouble = 3;
  if (g_impFitMode) {
    std::fill(pending, pending + 4, false);  // nothing is edited while values are fitted
  } else if (pending[kDouble]) {
    pending[kDouble] = false;
    SignalBeep();
    // A double click comes before the other events and opens a modal dialog from within the paint.
    // Events of other kinds that are still stored wait for a later paint.
    EditElement();
  } else if (m_request == kReqCut || m_key == kKeyDelete) {
    m_fitStatus = 0;
    CutSelection();
    m_key = 0;
    m_request = kReqNone;
    SignalBeep();
  } else if (pending[kUp]) {
    pending[kUp] = false;
    SignalBeep();
    OnButtonUp(dc);
  } else if (pending[kDown]) {
    pending[kDown] = false;
    OnButtonDown(dc);
  } else if (pending[kMove]) {
    pending[kMove] = false;
    OnMouseMove(dc);
  }

  // An arrow key replaces whatever request was waiting, a placing tool included. The direction is
  // stored together with the request, before MoveCircuit runs.
  switch (m_key) {
    case kKeyUp: m_direction = 3, m_request = kReqMoveUp; break;
    case kKeyLeft: m_direction = 2, m_request = kReqMoveLeft; break;
    case kKeyRight: m_direction = 1, m_request = kReqMoveRight; break;
    case kKeyDown: m_direction = 4, m_request = kReqMoveDown; break;
    case kKeyEsc: m_request = kReqStopFit; break;
    default: break;
  }
  // Copied after the pointer event, which may have changed the request: a press that places an
  // element has already cleared it. A placing request that is still set survives the paint, so the
  // ghost keeps following the pointer.
  const int request = m_request;
  bool keep = IsPlacingRequest(request);
  bool drawn = false;  // the circuit stands drawn as it is
  switch (request) {
    case kReqUndo:
    case kReqRedo:
      SignalBeep();
      m_fitStatus = 0;
      UndoRedo(request == kReqUndo);
      break;
    case kReqRank:
    case kReqRankMode4:
    case kReqRankMode2:
    case kReqRankMode3:
    case kReqRankMode1:
      SignalBeep();
      ArrangeCircuit();
      PushUndo();
      break;
    case kReqMove:
    case kReqMoveRight:
    case kReqMoveLeft:
    case kReqMoveUp:
    case kReqMoveDown:
      SignalBeep();
      MoveCircuit();
      PushUndo();
      break;
    case kReqReadFile:
      // Until a file has been chosen the request is kept and tried again in the next paint.
      if (!m_fileChosen) {
        keep = true;
        break;
      }
      if (LoadImpFile()) {
        PushUndo();
        m_fitStatus = 0;
        m_mode = 0;
      } else {
        UndoRedo(false);  // the circuit stays as it was: at the newest state this only beeps
      }
      break;
    case kReqSaveFile:
      if (!m_fileChosen) {
        keep = true;
        break;
      }
      if (SaveImpFile()) SignalBeep();
      break;
    case kReqSimulate:
      m_fitStatus = 0;
      // After a successful simulation the canvas is left white and the method returns before the
      // circuit is drawn. If it fails, the editor stays and draws as usual.
      if (Simulate()) {
        StoreSpectrum(1);
        dc.FillRect({0, 0, 10000, 10000}, 0xffffff);
        m_exitRequested = 1;
        m_request = kReqNone;
        m_key = 0;
        return;
      }
      break;
    case kReqFit:
      if (PrepareFitData()) {
        m_fitRequested = 0;
        m_fitError = 1e20f;
        SignalBeep();
        // The stop flag and the request are cleared before RunFit, because a paint that arrives
        // during the fit is what sets the flag. Clearing them afterwards would lose the stop.
        g_impFitStopRequested = 0;
        m_fitStatus = 1;
        m_request = kReqNone;
        RunFit(&dc);  // draws the circuit as it starts and as it ends
        drawn = true;
        PushUndo();  // the fitted values, one step after the values before the fit
        StoreSpectrum(2);
        m_fitStatus = 1;
      } else {
        SignalBeep();
        platform::MessageBox("No data Available.", "Error", platform::Buttons::Ok, platform::Icon::Warning);
      }
      m_fitRequested = 0;
      break;
    case kReqStopFit:
      m_key = 0;
      g_impFitMode = 0;
      g_impFitStopRequested = 1;
      SignalBeep();
      m_fitStatus = 1;
      break;
    case kReqClear:
      // Clearing is refused while values are being fitted. The empty circuit is pushed as an undo
      // step.
      if (!g_impFitMode) {
        ResetCircuit();
        ClearPointerState();
        PushUndo();
        m_filePath.clear();
      }
      m_fitStatus = 0;
      break;
    default:
      break;
  }
  if (!keep) m_request = kReqNone;
  m_key = 0;
  if (!drawn) {
    DrawCircuit(dc);
    DrawLinks(dc);
  }
  if (m_fitStatus) {
    // The time grows only in fit mode; afterwards the last figure stays on display. Ticks are
    // milliseconds, hence the division by 1000 below.
    m_fitElapsed = g_impFitMode ? platform::TickCount() - m_fitStartTick : m_fitElapsed;
    DrawFitText(&dc, "Error = %10.4g     ", m_fitError, kRed, 1000);
    DrawFitText(&dc, "Time = %.1f sec     ", m_fitElapsed / 1000.0f, kRed, 3500);
    if (fixedOrShorted >= m_N) {
      dc.SetTextColor(kNotice);
      dc.TextOut(3000, 9500, "All parameter be fixed .....");
    }
  }
  dc.SetTextColor(kBlue);
}

// ---- the gestures ----

void CImpSimEngine::OnButtonDown(DC& dc) {
  m_pending[1] = false;
  m_selLink = m_selPoint = 0;
  m_dragged = m_selElement = 0;
  m_elementMoved = 0;
  const Point p = DeviceToLogical(m_pendingAt[0]);
  // AddElement has already raised m_N when it succeeds, so m_N is the new element. A press at
  // (5000, 5000) puts its origin at (4800, 4900). It is marked as dragged and moved, so that the
  // button release finishes the job: it splices the element into wires and takes the undo step.
  if (IsPlacingRequest(m_request)) {
    // A press with a placing tool puts the element where its ghost is (centred on the pointer).
    if (AddElement(m_request)) {
      m_hoverRight = m_hoverLeft = m_sourceRight = m_sourceLeft = 0;
      m_dragged = m_selElement = m_N;
      m_elementMoved = 1;
      m_grab = {-200, -100};
      Point at{p.x + m_grab.x, p.y + m_grab.y};
      m_dragOrigin = at;
      if (ResolveOverlap(at, m_N)) {
        m_el[m_N].x = at.x;
        m_el[m_N].y = at.y;
        m_dragOrigin = at;
      } else {
        m_el[m_N].x = at.x, m_el[m_N].y = at.y;
        // No suitable place was found, so the new record is emptied and the count lowered again,
        // and nothing remains selected or dragged.
        ClearElementRecord(m_el[m_N]);
        --m_N;
        m_selElement = m_dragged = 0;
        m_elementMoved = 0;
        ShowRefusal(at, "Disallow,again...", 2);
      }
    }
    m_request = kReqNone;
    return;
  }
  m_grab = {0, 0};
  const int hit = HitElementBody(p);
  m_dragged = m_selElement = hit;
  // A press on a body drags the element, so the terminal marks are dropped first. Otherwise the
  // ends marked by the last move become the start of a new wire.
  if (hit >= 3) m_hoverRight = m_hoverLeft = 0;
  m_sourceRight = m_hoverRight;
  m_sourceLeft = m_hoverLeft;
  const int segment = HitLinkSegment(p);
  if (!segment) return;
  // A wire under the pointer takes precedence over starting a new one at a terminal.
  m_hoverRight = m_hoverLeft = m_sourceRight = m_sourceLeft = 0;
  m_selLink = segment / 100;
  m_selPoint = segment % 100;
  const CircuitLink& k = m_link[m_selLink];
  dc.SetPen(kSelectedPen);
  dc.MoveTo(k.pt[m_selPoint - 1][0], k.pt[m_selPoint - 1][1]);
  dc.LineTo(k.pt[m_selPoint][0], k.pt[m_selPoint][1]);
  dc.SetPen(kPlainPen);
  // Stage 1 is a picked segment, stage 2 one being reshaped, and stage 3 one whose pointer has
  // left the drawing area.
  m_linkDrag = 1;
}

void CImpSimEngine::OnMouseMove(DC& dc) {
  const Point p = DeviceToLogical(m_pendingAt[2]);
  m_mouse = p;
  if (IsPlacingRequest(m_request)) {
    m_grab = {-200, -100};
    dc.SetPen(kPlainPen);
    dc.SetTextColor(0);
    DrawSymbol(TypeOfRequest(m_request), p.x + m_grab.x, p.y + m_grab.y, dc);
    dc.SetTextColor(kBlue);
  }
  const bool linking = m_sourceRight != 0 || m_sourceLeft != 0;
  if (m_dragged == 0) {
    int r = 0, l = 0;
    FindTerminals(p, r, l);
    // Before a wire is started the ends found are hover marks, which the next press takes as its
    // source. During the gesture they are possible targets and leave the source alone.
    if (linking) m_dropRight = r, m_dropLeft = l;
    else m_hoverRight = r, m_hoverLeft = l;
    if (r) {
      if (r == 1) DrawTerminalMark(dc, 408, 5000);
      else DrawTerminalMark(dc, m_el[r].x + 408, m_el[r].y);
    }
    if (l) {
      if (l == 2) DrawTerminalMark(dc, 9400, 5000);
      else DrawTerminalMark(dc, m_el[l].x - 8, m_el[l].y);
    }
    if (linking) {
      // A stub from the terminal where the gesture started, then a rubber band to the pointer.
      m_selLink = m_selPoint = 0;
      Point from;
      int to;
      if (m_sourceRight) {
        from = m_sourceRight == 1 ? Point{350, 5000} : Point{m_el[m_sourceRight].x + 400, m_el[m_sourceRight].y};
        to = from.x + 150;
      } else {
        from = m_sourceLeft == 2 ? Point{9600, 5000} : Point{m_el[m_sourceLeft].x, m_el[m_sourceLeft].y};
        to = from.x - 150;
      }
      dc.SetPen(kPlainPen);
      dc.MoveTo(from.x, from.y);
      dc.LineTo(to, from.y);
      dc.LineTo(p.x, p.y);
    }
  } else if (m_dragged >= 3 && m_dragged <= m_N) {
    m_elementMoved = 1;
    m_selLink = m_selPoint = 0;
    // Only a ghost moves during the drag; the element's record keeps its old position until the
    // release accepts the new one.
    const Point at{p.x + m_grab.x, p.y + m_grab.y};
    if (at.x >= 100 && at.x < 9601 && at.y >= 200 && at.y < 9801) {
      DrawElementGhost(m_dragged, at.x, at.y, true, dc);
    } else {
      // Dragged off the drawing: the element goes.
      DeleteElement(m_dragged);
      // The undo step is taken here because the release will find nothing dragged any more.
      PushUndo();
      m_sourceRight = m_sourceLeft = 0;
      m_dragged = m_selElement = 0;
    }
  }
  if (m_selLink >= 1 && m_selLink <= m_linkCount && m_selPoint >= 2 && (m_linkDrag == 1 || m_linkDrag == 2)) {
    CircuitLink& k = m_link[m_selLink];
    int count = std::clamp(k.count, 0, kMaxRoutePoints);
    if (m_linkDrag == 1) {
      // The first move of a picked end segment makes a new corner beside the terminal's stub.
      const bool first = m_selPoint == 2, last = m_selPoint == count;
      // An end segment needs room for one more point, so a full route is refused. Inner segments
      // add none and can still be moved at the limit.
      if ((first || last) && count >= kMaxRoutePoints) {
        const Point mid{(k.pt[m_selPoint - 1][0] + k.pt[m_selPoint][0]) / 2, (k.pt[m_selPoint - 1][1] + k.pt[m_selPoint][1]) / 2};
        ShowTransientText(mid.x, mid.y, "The twist is too many!");
        m_selLink = m_selPoint = 0;
        m_linkDrag = 0;
        return;
      }
      if (first) {
        // Copies from the end backwards so that no point is overwritten before it has been moved.
        // Route A B C D becomes A A B C D, and the selection goes from 2 to 3: the second A and B
        // follow the pointer while the first A stays at the terminal.
        for (int i = count; i >= 1; --i) k.pt[i + 1][0] = k.pt[i][0], k.pt[i + 1][1] = k.pt[i][1];
        k.count = ++count;
        ++m_selPoint;
      } else if (last) {
        // The mirrored case: the last point is doubled, the selected segment keeps its number and
        // the new last point stays at the terminal.
        k.pt[count + 1][0] = k.pt[count][0], k.pt[count + 1][1] = k.pt[count][1];
        k.count = ++count;
      }
      m_linkDrag = 2;
    }
    if (p.x < 350 || p.x >= 9651 || p.y < 200 || p.y >= 9801) {
      // The wire stops following for the rest of this drag, even if the pointer comes back, and
      // keeps its last shape until the release.
      m_linkDrag = 3;
    } else if (m_linkDrag == 2) {
      auto* a = k.pt[m_selPoint - 1];
      auto* b = k.pt[m_selPoint];
      // An upright segment moves only sideways and a level one only up or down. Both of its ends
      // move together, so the neighbouring segments stretch and the wire stays right-angled.
      if (a[0] == b[0]) a[0] = b[0] = p.x;
      else a[1] = b[1] = p.y;
    }
    dc.SetPen(kSelectedPen);
    dc.MoveTo(k.pt[m_selPoint - 1][0], k.pt[m_selPoint - 1][1]);
    dc.LineTo(k.pt[m_selPoint][0], k.pt[m_selPoint][1]);
    dc.SetPen(kPlainPen);
  }
}

// Finishes the three gestures in turn: a reshaped wire, a dropped element and a new connection.
// The position comes from the stored release, not from the last move.
void CImpSimEngine::OnButtonUp(DC& dc) {
  (void)dc;
  m_pending[0] = false;
  const Point p = DeviceToLogical(m_pendingAt[1]);
  // A segment that was pressed but never moved is still at stage 1. It is skipped here and remains
  // selected, so that a cut can remove its wire.
  if (m_selLink >= 1 && m_selLink <= m_linkCount && m_selPoint && (m_linkDrag == 2 || m_linkDrag == 3)) {
    // Nearly collinear corners of the reshaped wire merge.
    CircuitLink& k = m_link[m_selLink];
    for (bool merged = true; merged;) {
      merged = false;
      const int count = std::clamp(k.count, 0, kMaxRoutePoints);
      // Three points in a row whose x or y differ by at most 20 from one to the next lose the
      // middle one. With x values 3000, 3010 and 3015 the first becomes 3015 and the second goes.
      // The search restarts after each merge because the points have been renumbered.
      for (int j = 1; j <= count - 2 && !merged; ++j) {
        auto near = [](int a, int b) { return std::abs(a - b) <= 20; };
        const bool column = near(k.pt[j][0], k.pt[j + 1][0]) && near(k.pt[j + 1][0], k.pt[j + 2][0]);
        const bool row = near(k.pt[j][1], k.pt[j + 1][1]) && near(k.pt[j + 1][1], k.pt[j + 2][1]);
        if (!column && !row) continue;
        if (column) k.pt[j][0] = k.pt[j + 2][0];
        else k.pt[j][1] = k.pt[j + 2][1];
        for (int i = j + 1; i < count; ++i) k.pt[i][0] = k.pt[i + 1][0], k.pt[i][1] = k.pt[i + 1][1];
        k.pt[count][0] = k.pt[count][1] = 0;
        k.count = count - 1;
        merged = true;
      }
    }
    PushUndo();
    m_selLink = m_selPoint = 0;
    m_linkDrag = 0;
  }
  if (m_dragged >= 3 && m_dragged <= m_N) {
    const int e = m_dragged;
    Point at{p.x + m_grab.x, p.y + m_grab.y};
    if (!ResolveOverlap(at, e)) {
      // The element goes back to where the drag began; m_dragOrigin was set by the press.
      m_el[e].x = m_dragOrigin.x, m_el[e].y = m_dragOrigin.y;
      m_dragged = 0;
      SignalBeep();
      ShowRefusal(m_dragOrigin, "The target is not appropriate...", 1);
      return;
    }
    m_el[e].x = at.x, m_el[e].y = at.y;
    if (m_elementMoved) {
      // The two signs stand for the two ends, +e for the right and -e for the left. Only an
      // element with no wire at either end is spliced in, searched for at its middle, 200 units
      // from its origin. One already connected has the links that touch it routed again instead.
      if (ListCount(-e) == 0 && ListCount(e) == 0) {
        // Dropped on wires: the element is spliced into them.
        int links[9];
        const int n = FindLinksAt({at.x + 200, at.y}, links, 9);
        InsertElementIntoLinks(e, links, n);
      } else {
        for (int l = 1; l <= m_linkCount; ++l)
          if (ElementOf(m_link[l].from) == e || ElementOf(m_link[l].to) == e) RouteLink(l);
      }
      --m_elementMoved;
    }
    PushUndo();
    // Without this the release would go on to treat the same drag as a wire drawn from the
    // element.
    if (m_sourceRight == e || m_sourceLeft == e) m_sourceRight = m_sourceLeft = 0;
  }
  if (m_sourceRight || m_sourceLeft) {
    int r = 0, l = 0;
    FindTerminals(p, r, l);
    const int s = m_sourceRight, t = m_sourceLeft;
    // Right ends are passed as +n and left ends as -n. A gesture from the right end of element 4
    // to the left end of element 6 calls Connect(+4, -6). An end is not joined to itself, and a
    // release away from every terminal connects nothing.
    if (r && s && s != r) Connect(+r, +s);
    if (r && t) Connect(+r, -t);
    if (l && s) Connect(+s, -l);
    if (l && t && t != l) Connect(-t, -l);
  }
  m_sourceRight = m_sourceLeft = m_dropRight = m_dropLeft = 0;
  m_dragged = 0;
}

// Tries to keep origins 750 apart across or 700 up and down, moving p beside a neighbour. A drop
// at (5100, 5000) on an element at (5000, 5000) lies left of its middle at 5200 and moves to x =
// 4250. With no neighbour the point is accepted as it is. When the result is false p may already
// have been changed.
bool CImpSimEngine::ResolveOverlap(Point& p, int e) {
  const Point start = p;
  bool met = false;
  for (int k = 1; k <= m_N; ++k) {
    if (k == e) continue;
    const CircuitElement& o = m_el[k];
    if (std::abs(p.x - o.x) >= 750 || std::abs(p.y - o.y) >= 700) continue;
    met = true;
    SignalBeep();
    if (std::abs(p.y - o.y) < 300) p.x = p.x < o.x + 200 ? o.x - 750 : o.x + 750;
    else if (std::abs(p.x - o.x) < 200) p.y = p.y < o.y ? o.y - 700 : o.y + 700;
  }
  if (!met) return true;
  if (p == start) return false;
  // A push away from one neighbour can run into another, so the final place is tested against all
  // of them, the two terminals included, and then against the borders.
  for (int k = 1; k <= m_N; ++k)
    if (k != e && std::abs(p.x - m_el[k].x) < 750 && std::abs(p.y - m_el[k].y) < 700) return false;
  return !(p.x > 9400 || p.x < 300 || p.y < 300 || p.y > 9400);
}

// A selected element is preferred to a selected link, and numbers 1 and 2 are left out because the
// terminals cannot be cut. The file path is forgotten after a cut.
void CImpSimEngine::CutSelection() {
  if (m_selElement < 3 && m_selLink < 1) {
    SignalBeep();
    return;
  }
  if (m_selElement >= 3 && m_selElement <= m_N) DeleteElement(m_selElement);
  else if (m_selLink >= 1 && m_selLink <= m_linkCount) DeleteLink(m_selLink);
  m_filePath.clear();
  m_selElement = m_selLink = m_selPoint = 0;
  PushUndo();
  m_request = kReqNone;
  m_key = 0;
}

void CImpSimEngine::EditElement() {
  m_pending[3] = false;
  const int e = HitElementBody(DeviceToLogical(m_pendingAt[3]));
  // HitElementBody has just prepared a drag. With m_dragged at zero the button release after the
  // double click does not drop the element anew.
  m_dragged = 0;
  m_selElement = e;
  if (!e) {
    m_selLink = m_selPoint = 0;
    return;
  }
  CircuitElement& el = m_el[e];
  const CSimElementDlg::Row* row = CSimElementDlg::RowOfType(el.type);
  if (!row) return;
  CSimElementDlg dlg(*row);
  dlg.m_name = platform::AnsiToUtf8(std::string(el.name, strnlen(el.name, 11)));
  for (int p = 0; p < row->valueCount; ++p) {
    dlg.m_value[p] = el.value[p];
    dlg.m_fixed[p] = el.fixed[p];
  }
  if (dlg.DoModal() == platform::kIdOk) {
    std::string ansi;
    if (!platform::Utf8ToAnsi(dlg.m_name, ansi)) {
      // Characters the files cannot hold become '?'.
      ansi.clear();
      // The text is UTF-8: bytes from 0xC0 start a character and give one '?', while bytes from
      // 0x80 to 0xBF continue it and are skipped. An ohm sign of several bytes thus becomes a
      // single '?'.
      for (unsigned char c : dlg.m_name)
        if (c < 0x80 || c >= 0xC0) ansi += c < 0x80 ? static_cast<char>(c) : '?';
    }
    std::memset(el.name, 0, sizeof el.name);
    std::memcpy(el.name, ansi.data(), std::min<size_t>(ansi.size(), 11));
    el.paramCount = row->valueCount;
    // Every value counts as free until its box is found checked. A constant phase element with n
    // fixed ends with paramCount 2 and freeCount 1; at 0 HandleRequest counts the element as
    // fixed.
    el.freeCount = row->valueCount;
    for (int p = 0; p < row->valueCount; ++p) {
      el.value[p] = dlg.m_value[p];
      el.fixed[p] = dlg.m_fixed[p] ? 1 : 0;
      if (el.fixed[p]) --el.freeCount;
    }
    // A Warburg element behaves as a constant phase with exponent 0.5. The dialog shows only Y0,
    // so the exponent is set here and held fixed, outside paramCount and freeCount.
    if (el.type == kWarburg) el.value[1] = 0.5f, el.fixed[1] = 1;
    // A fixed value gets both limits equal to itself, leaving no range between them. The limits of
    // free values are not touched.
    for (int p = 0; p < row->valueCount; ++p)
      if (el.fixed[p]) m_savedValue[e][p] = el.lower[p] = el.upper[p] = el.value[p];
    PushUndo();
    m_fitStatus = 0;
  }
  m_selLink = m_selPoint = 0;
}
