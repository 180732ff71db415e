// The live plot: device-context mapping, panes, axis directions, the status texts, the redraw of
// the running technique's plot and the rescaling when a value leaves its range.
//
// The drawing object's fields stand for the live plot's as follows: x and y
// ranges m_fXMin ... m_fYMax, direction flags m_bXReversed / m_bYReversed,
// viewport extent m_cxViewport / m_cyViewport, plot kind m_nPlotKind, the
// two-channel and auxiliary-signal selectors m_bSecondChannel / m_bVoltageChannel,
// the probe y quantity m_nScanSignal, the SECM mode m_nScanMode, the sweep-step
// pane m_nPlotKind2, point style and line width m_nSymbol / m_nSymbolSize.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/frameflags.h"
#include "base/plotkind.h"
#include "base/techname.h"
#include "instrument/run.h"
#include "instrument/run_plot_layout.h"
#include "instrument/runflags.h"
#include "platform/draw.h"
#include "platform/ui.h"

namespace {
// Maps a 10000 by 10000 logical square onto the rectangle whose lower-left corner is (x0, y0) in
// device units. The negative viewport height turns logical y upwards, so (0, 10000) lands on
// device row y0 - h.
void SetViewport(platform::DrawContext* dc, int x0, int y0, int w, int h) {
  if (!dc) return;
  platform::Mapping m = dc->GetMapping();
  m.windowOrg = {0, 0};
  m.windowExt = {10000, 10000};
  m.viewportOrg = {x0, y0};
  m.viewportExt = {w, -h};
  dc->SetMapping(m);
}
}  // namespace

// The area mapped is PlotArea(), without the status bands. Its size also goes to m_graph, which
// has to agree with the mapping selected in dc.
void RunPlotState::SetFullClientMapping(platform::DrawContext* dc) {
  const LivePaneRect a = PlotArea();
  SetViewport(dc, a.x0, a.y0, a.width, a.height);
  m_graph.m_cxViewport = a.width;
  m_graph.m_cyViewport = a.height;
}

// Leaves m_graph's viewport extents alone, so callers can put the old mapping back and go on
// drawing in the pane they had selected.
void RunPlotState::MapWholeClient(platform::DrawContext* dc) const {
  SetViewport(dc, 0, m_clientHeight, m_clientWidth, m_clientHeight);
}

void RunPlotState::ClearWholeClient(platform::DrawContext* dc) {
  if (!dc) return;
  const platform::Mapping present = dc->GetMapping();
  MapWholeClient(dc);
  m_graph.ClearBackground(*dc);
  dc->SetMapping(present);
}

// Gives 1 for a reversed x axis. For techniques that plot against potential, m_potentialAxisLeft
// toggles the general m_xAxisInvert: with both set they cancel to 0. kTechTpa counts as such only
// with a nonzero m_incrE, kTechSsf only outside its step segments.
std::int32_t CRun::GetXAxisFlip() const {
  const int t = m_technique;
  const std::int32_t x = m_xAxisInvert ? 1 : 0;
  const std::int32_t potential = m_potentialAxisLeft ? !x : x;
  switch (t) {
    case kTechCv:
    case kTechLsv:
    case kTechScv:
    case kTechTafel:
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
    case kTechAcv:
    case kTechShacv:
    case kTechHmv:
    case kTechDnpv:
    case kTechImpe:
    case kTechSisecm:
    case kTechFtacv: return potential;
    case kTechTpa: return m_incrE != 0 ? potential : x;
    case kTechSsf: return m_sweepStepSegKind == plotkind::kSsfRunStepSegment ? x : potential;
    default: return x;
  }
}

// Techniques in the list have their y axis reversed unless m_currentAxisUp is set, and
// m_yAxisInvert toggles that result. With both flags clear a listed technique gives 1, another
// gives 0.
std::int32_t CRun::GetYAxisFlip() const {
  static const int kCurrent[] = {0, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 26, 28, 32, 33, 41};
  const std::int32_t y = m_yAxisInvert ? 1 : 0;
  for (int t : kCurrent)
    if (t == m_technique) return m_currentAxisUp ? y : !y;
  return y;
}

LivePaneRect FullClientRect(int w, int h) { return {0, h, w, h}; }

// Bands are ten-thousandths of the height. For h = 600, bottomBand = 500 and topBand = 1000, 30
// and 60 rows go to the bands, leaving y0 = 570 and a height of 510. The product is formed in long
// long so a large h cannot overflow, and the height stays at least 1 when the bands fill the
// client.
LivePaneRect PlotAreaRect(int w, int h, int bottomBand, int topBand) {
  const int below = static_cast<int>(static_cast<long long>(h) * std::clamp(bottomBand, 0, 10000) / 10000);
  const int above = static_cast<int>(static_cast<long long>(h) * std::clamp(topBand, 0, 10000) / 10000);
  return {0, h - below, w, std::max(1, h - below - above)};
}

// The panes' fractions are of the area's width W and height H, their origins from its
// lower-left corner; with the whole client as the area they are the client's.
LivePaneRect SideBySideRect(const LivePaneRect& a, int side) {
  // For an area of 1000 by 600 both panes are 450 by 540 and start 30 rows above its lower edge,
  // the left one at x = 50 and the right one at x = 550.
  const int w = a.width, h = a.height;
  const int ew = static_cast<int>(w / 2.0 * 0.9), eh = static_cast<int>(0.9 * h);
  const int x0 = side == 0 ? static_cast<int>(0.05 * w) : static_cast<int>(w / 2.0 + static_cast<int>(0.05 * w));
  return {a.x0 + x0, a.y0 - static_cast<int>(0.05 * h), ew, eh};
}

// Index 0 is the lowest pane, because the offset is subtracted from the area's lower edge. With h
// = 600 and n = 2 the panes are 288 high and begin 12 and 312 rows above that edge.
LivePaneRect StackedPaneRect(const LivePaneRect& a, int n, int index) {
  const int w = a.width, h = a.height;
  const int height = n == 3 ? static_cast<int>(0.32 * h) : static_cast<int>(0.48 * h);
  int down = static_cast<int>(0.02 * h);
  if (index == 1) down = static_cast<int>((n == 3 ? h / 3.0 : h / 2.0) + 0.02 * h);
  if (index == 2) down = static_cast<int>(2.0 * h / 3.0 + 0.02 * h);
  return {a.x0, a.y0 - down, w, height};
}

// Panes count from 1: 1 to 3 fill the left column from the bottom up, 4 to 6 the right. Pane 5 is
// thus row index 1 on the right, and in an area 1000 wide it starts at x = 525 with a width of
// 450.
LivePaneRect DualPaneRect(const LivePaneRect& a, int n, int pane) {
  LivePaneRect r = StackedPaneRect(a, n, (pane - 1) % 3);
  const int w = a.width;
  r.x0 = a.x0 + (pane <= 3 ? static_cast<int>(0.025 * w) : static_cast<int>(w / 2.0 + 0.025 * w));
  r.width = static_cast<int>(w / 2.0 * 0.9);
  return r;
}

// Worked out afresh on each call, so a changed client size takes effect at the next mapping
// without further bookkeeping.
LivePaneRect RunPlotState::PlotArea() const {
  return PlotAreaRect(m_clientWidth, m_clientHeight, m_statusBand[0], m_statusBand[1]);
}

// Selects the left pane and loads its kept ranges from m_plotArea, ordered x min, x max, y min, y
// max. A range changed in m_graph is lost at the next call unless it was stored back there, as
// FrameAndStore does.
void CRun::SetPlotMapping(platform::DrawContext* dc) {
  const LivePaneRect r = SideBySideRect(PlotArea(), 0);
  SetViewport(dc, r.x0, r.y0, r.width, r.height);
  m_graph.m_cxViewport = r.width, m_graph.m_cyViewport = r.height;
  m_graph.m_bXReversed = GetXAxisFlip(), m_graph.m_bYReversed = GetYAxisFlip();
  m_graph.m_fXMin = m_plotArea[0], m_graph.m_fXMax = m_plotArea[1];
  m_graph.m_fYMin = m_plotArea[2], m_graph.m_fYMax = m_plotArea[3];
}

// The right pane's counterpart, with ranges from m_plotAreaHalf. The two arrays let the panes keep
// separate scales while sharing one m_graph.
void CRun::SetPlotMappingHalf(platform::DrawContext* dc) {
  const LivePaneRect r = SideBySideRect(PlotArea(), 1);
  SetViewport(dc, r.x0, r.y0, r.width, r.height);
  m_graph.m_cxViewport = r.width, m_graph.m_cyViewport = r.height;
  m_graph.m_bXReversed = GetXAxisFlip(), m_graph.m_bYReversed = GetYAxisFlip();
  m_graph.m_fXMin = m_plotAreaHalf[0], m_graph.m_fXMax = m_plotAreaHalf[1];
  m_graph.m_fYMin = m_plotAreaHalf[2], m_graph.m_fYMax = m_plotAreaHalf[3];
}

// Loads just the y range of the pane, so the x range already in m_graph carries over from pane to
// pane. An index outside 0 to 5 leaves the y range as it was too.
void CRun::SetPaneViewport(platform::DrawContext* dc, int x0, int y0, int width, int height, int pane) {
  SetViewport(dc, x0, y0, width, height);
  m_graph.m_cxViewport = width, m_graph.m_cyViewport = height;
  m_graph.m_bXReversed = GetXAxisFlip(), m_graph.m_bYReversed = GetYAxisFlip();
  if (pane >= 0 && pane < 6) m_graph.m_fYMin = m_paneYMin[pane], m_graph.m_fYMax = m_paneYMax[pane];
}

namespace {
// The stacked layouts know 2 or 3 panes; a single scale keeps the full client.
int StackCount(int n) { return std::clamp(n, 2, 3); }
}  // namespace

// With a single scale the mapping already selected stays in force, so the caller must have set it
// beforehand.
void CRun::SetPane1(platform::DrawContext* dc) {
  if (m_scalesDuringRun <= 1) return;
  const LivePaneRect r = StackedPaneRect(PlotArea(), StackCount(m_scalesDuringRun), 0);
  SetPaneViewport(dc, r.x0, r.y0, r.width, r.height, 0);
}
void CRun::SetPane2(platform::DrawContext* dc) {
  const LivePaneRect r = StackedPaneRect(PlotArea(), StackCount(m_scalesDuringRun), 1);
  SetPaneViewport(dc, r.x0, r.y0, r.width, r.height, 1);
}
void CRun::SetPane3(platform::DrawContext* dc) {
  const LivePaneRect r = StackedPaneRect(PlotArea(), StackCount(m_scalesDuringRun), 2);
  SetPaneViewport(dc, r.x0, r.y0, r.width, r.height, 2);
}

// The pane number is 1-based while the kept y ranges are 0-based, hence pane - 1. Panes 1 and 4
// are the bottom row and, like SetPane1, keep the present mapping when there is a single scale.
void CRun::SetDualPane(platform::DrawContext* dc, int pane) {
  if (pane < 1 || pane > 6) return;
  if ((pane == 1 || pane == 4) && m_scalesDuringRun <= 1) return;
  const LivePaneRect r = DualPaneRect(PlotArea(), StackCount(m_scalesDuringRun), pane);
  SetPaneViewport(dc, r.x0, r.y0, r.width, r.height, pane - 1);
}

// Borrows the first pane's mapping for the measurement and then restores the caller's. An empty
// plan leaves the box unchanged.
void CRun::FitPlotBox(platform::DrawContext* dc) {
  if (!dc) return;
  const LivePlotPlan plan = PlanLivePlot(*this);
  if (plan.panes.empty()) return;
  // Every pane of a layout has one size: the box measured in the first fits them all.
  const LivePaneRect& p = plan.panes.front();
  const platform::Mapping present = dc->GetMapping();
  SetViewport(dc, p.x0, p.y0, p.width, p.height);
  m_graph.FitBoxToFonts(*dc);
  dc->SetMapping(present);
}

// Selects the first curve's point style and colour and draws no frame itself. The pens and symbol
// shapes are rebuilt after the fields are set because they have to follow them; without a canvas
// just the fields change.
void RunPlotState::RedrawPlotFrame2(platform::DrawContext* dc) {
  m_graph.m_nSymbol = 2, m_graph.m_nSymbolSize = 5, m_graph.m_crCurve = m_curveColor[0];
  if (!dc) return;
  m_graph.RebuildCurvePens(*dc);
  m_graph.ComputeSymbolShapes(*dc);
}

void RunPlotState::RedrawPlotFrame3(platform::DrawContext* dc) {
  m_graph.m_nSymbol = 3, m_graph.m_nSymbolSize = 5, m_graph.m_crCurve = m_curveColor[1];
  if (!dc) return;
  m_graph.RebuildCurvePens(*dc);
  m_graph.ComputeSymbolShapes(*dc);
}

// Brings an out-of-range value back into the axis by whole spans. On an axis from -1 to 1 the span
// is 2: 1.5 becomes -0.5, 3.2 needs two spans and becomes -0.8, and -1.5 becomes 0.5. A value that
// is not finite is returned unchanged.
float RunPlotState::FoldY(float y) {
  const float lo = m_graph.m_fYMin, hi = m_graph.m_fYMax;
  m_plotWork = hi - lo;
  if (!(m_plotWork > 0.0f) || !std::isfinite(y)) return y;  // a zero span would never fold
  // A value on an axis end within the plot's tolerance (a millionth of the span) stays there:
  // folded, a saturated reading would be drawn at the other end.
  const float t = m_plotWork * 1e-6f;
  if (y > hi + t) y -= std::ceil((y - hi) / m_plotWork) * m_plotWork;
  if (y < lo - t) y += std::ceil((lo - y) / m_plotWork) * m_plotWork;
  return y;
}

void RunPlotState::PlotFolded(platform::DrawContext* dc, float x, float y) {
  if (!dc) return;
  CGraphDraw& g = m_graph;
  const float folded = FoldY(y);
  const int style = g.m_bSpectrum ? kStyleLine : g.m_nSymbol;
  // The curve's pen and brush: the axes and texts drawn between points leave theirs selected.
  const platform::Pen& pen = style == kStyleLine ? g.m_penCurve : g.m_penSymbol;
  // Comparing first avoids selecting the same pen and brush again for point after point.
  if (!(dc->CurrentPen() == pen)) dc->SetPen(pen);
  if (!(dc->CurrentBrush() == g.m_brushCurve)) dc->SetBrush(g.m_brushCurve);
  // Symbols are not joined, so they need none of the line bookkeeping below.
  if (style != kStyleLine) {
    g.PlotPoint(*dc, x, folded);
    return;
  }
  // A line per pane: the side-by-side and stacked layouts plot each point in several panes.
  const platform::Point origin = dc->GetMapping().viewportOrg;
  int slot = -1;
  // A pane is recognised by its viewport origin. A known origin is looked for first, then a free
  // slot, and with all six taken by other origins slot 0 is given up.
  for (int k = 0; k < 6 && slot < 0; ++k)
    if (m_paneLines[k].used && m_paneLines[k].origin == origin) slot = k;
  for (int k = 0; k < 6 && slot < 0; ++k)
    if (!m_paneLines[k].used) slot = k;
  if (slot < 0) slot = 0;
  PaneLine& line = m_paneLines[slot];
  // A new or reused slot starts with valid false, so that no line is drawn from a point of another
  // pane.
  if (!line.used || !(line.origin == origin)) line = PaneLine{true, false, origin};
  // The shift FoldY applied: 0 for a value in range, -2 for 1.5 on an axis from -1 to 1. Two
  // points may be joined just when their shifts are equal.
  const float fold = folded - y;
  // A caller that has lifted the pen, as the replots do before their loops, skips this branch and
  // so starts a new line instead of continuing from the remembered point.
  if (!g.m_bPenUp && m_lastPaneLine != slot) {
    // Another pane was drawn since this one's last point: go on from that point.
    g.m_bPenUp = 1;
    if (line.valid && line.fold == fold) g.PlotPoint(*dc, line.x, line.y);
  } else if (line.valid && line.fold != fold) {
    g.m_bPenUp = 1;  // folded by another span: a line across the plot would join unrelated points
  }
  g.PlotPoint(*dc, x, folded);
  line.valid = true;
  line.x = x, line.y = folded, line.fold = fold;
  m_lastPaneLine = slot;
}

// Does not clear the background, unlike DrawPlotFrame; DrawSweepStepFrame clears the whole client
// once before it draws its panes.
void RunPlotState::RedrawPane(platform::DrawContext* dc) {
  if (!dc) return;
  m_graph.DrawAxisTitles();
  m_graph.DrawXAxis(*dc);
  m_graph.DrawYAxis(*dc);
}

void RunPlotState::WriteStatus(platform::DrawContext* dc, int y, const std::string& text) { WriteStatusAt(dc, 100, y, text); }

// Limits how often the status text is drawn. With an interval of 100, texts at ticks 0, 30 and 60
// lead to the first being drawn and the third being held, ready for ShowHeldStatus. m_statusText
// takes the newest text in either case.
void RunPlotState::StatusLine(platform::DrawContext* dc, const std::string& text) {
  if (!dc) return;
  m_statusText = text;
  const std::uint32_t now = platform::TickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32.
  if (m_statusDrawn && now - m_statusTick < m_statusIntervalMs) {
    m_heldStatus = text;  // the buffer's room is kept from point to point
    m_heldStatusMapping = dc->GetMapping();
    m_statusHeld = true;
    return;
  }
  // Drawing a text drops an older held one, which would otherwise be written over it later.
  m_statusHeld = false, m_statusDrawn = true, m_statusTick = now;
  WriteStatus(dc, m_statusY1, text);
}

// Draws the text StatusLine held back, once the interval has passed or at once if now is set. It
// has to be called after the last StatusLine, or a held final text stays undrawn.
void RunPlotState::ShowHeldStatus(platform::DrawContext* dc, bool now) {
  if (!dc || !m_statusHeld) return;
  const std::uint32_t tick = platform::TickCount();
  if (!now && tick - m_statusTick < m_statusIntervalMs) return;
  m_statusHeld = false, m_statusTick = tick;
  const platform::Mapping present = dc->GetMapping();
  dc->SetMapping(m_heldStatusMapping);
  WriteStatus(dc, m_statusY1, m_heldStatus);
  dc->SetMapping(present);
}

// The opaque background overwrites the earlier text in place, so no separate erase is needed
// before TextOut. Colours, background mode and mapping are put back because the plot shares the
// canvas.
void RunPlotState::WriteStatusAt(platform::DrawContext* dc, int x, int y, const std::string& text) {
  if (!dc) return;
  // The texts stand in the client's frame, whichever pane is selected.
  const platform::Mapping present = dc->GetMapping();
  MapWholeClient(dc);
  platform::Color old = dc->SetTextColor(m_numericalColor);
  bool opaque = dc->SetBkOpaque(true);
  platform::Color bk = dc->SetBkColor(m_bkgndColor);
  dc->TextOut(x, y, text);
  // Has to run before the mapping is restored: it measures and fills in the whole client's logical
  // units.
  ClearStaleStatusEnd(dc, x, y, text);
  dc->SetBkColor(bk);
  dc->SetBkOpaque(opaque);
  dc->SetTextColor(old);
  dc->SetMapping(present);
}

// Remembers where the last text at each position ended. If that was 3000, the new text ends at
// 2400 and a blank is 80 wide, the strip from 2400 to 3080 is filled with the background colour.
void RunPlotState::ClearStaleStatusEnd(platform::DrawContext* dc, int x, int y, const std::string& text) {
  const platform::Size size = dc->TextExtent(text);
  const int right = x + size.cx;
  StatusSpot* spot = nullptr;
  for (StatusSpot& s : m_statusSpots)
    if (s.used && s.x == x && s.y == y) spot = &s;
  if (!spot) {
    // A position met for the first time has nothing to clear. It takes the next entry in turn, so
    // once the table is full the oldest entry is replaced.
    spot = &m_statusSpots[m_nextStatusSpot];
    m_nextStatusSpot = (m_nextStatusSpot + 1) % static_cast<int>(std::size(m_statusSpots));
    *spot = {x, y, right, true};
    return;
  }
  if (spot->right > right) {
    // The strip the earlier text covered beyond this one, one blank wider for the ink of its last glyph.
    const platform::Mapping& m = dc->GetMapping();
    // Window and viewport heights of opposite sign mean that logical y grows upwards, and the text
    // then extends from y towards smaller values. The product is taken in long long to avoid
    // overflow.
    const bool yUp = static_cast<long long>(m.windowExt.cy) * m.viewportExt.cy < 0;
    const int end = spot->right + dc->TextExtent(" ").cx;
    dc->FillRect({right, y, end, yUp ? y - size.cy : y + size.cy}, m_bkgndColor);
  }
  // Stored for longer texts as well, so the next shorter one clears as far as this one reached.
  spot->right = right;
}

// Writes with the colours and background mode present in dc, and keeps no record of the text's end
// as WriteStatusAt does.
void RunPlotState::WriteCountdown(platform::DrawContext* dc, const std::string& text) {
  if (!dc) return;
  const platform::Mapping present = dc->GetMapping();
  MapWholeClient(dc);
  dc->TextOut(kCountdownX, m_statusTopY, text);
  dc->SetMapping(present);
}

// A non-negative m_segmentFirst selects the sweep-step frame, which draws the points from there up
// to but not including m_iNN.
void CRun::DrawLivePlot(platform::DrawContext* dc) {
  if (m_segmentFirst >= 0) DrawSweepStepFrame(dc, m_segmentFirst, m_iNN);
  else DrawRunFrame(dc);
}

void CRun::DrawSweepStepFrame(platform::DrawContext* dc, int first, int last) {
  // Cleared before the drawing starts, so a request raised while the frame is being drawn remains
  // for the next one.
  m_runControl.redrawRequested = 0;
  // A view without width or height, such as that of a minimised window, leaves the last usable
  // client size in place.
  if (g_viewWidth > 0 && g_viewHeight > 0) m_clientWidth = g_viewWidth, m_clientHeight = g_viewHeight;
  SetFullClientMapping(dc);
  if (!dc || !m_x || !m_y) return;
  ClearWholeClient(dc);
  FitPlotBox(dc);
  first = std::max(first, 0);
  // Points are limited to half of m_maxPoints, the same bound the rescaling methods use where a
  // second block follows at m_maxPoints / 2.
  last = std::min(last, m_maxPoints / 2);
  // Without the auxiliary record one plot fills the whole plot area; with it the two signals stand
  // side by side over the same x values.
  if (!m_auxRecord) {
    RedrawPane(dc);
    m_graph.m_bPenUp = 1;
    for (int i = first; i < last; ++i) PlotFolded(dc, m_x[i], Y1(i));
    return;
  }
  SetPlotMapping(dc);
  m_graph.m_nPlotKind2 = plotkind::kSsfCurrent;
  RedrawPane(dc);
  m_graph.m_bPenUp = 1;
  for (int i = first; i < last; ++i) PlotFolded(dc, m_x[i], Y1(i));
  // Loads the right pane's own ranges, so the axes and the folding below follow the second
  // signal's scale.
  SetPlotMappingHalf(dc);
  m_graph.m_nPlotKind2 = plotkind::kSsfVoltage;
  RedrawPane(dc);
  m_graph.m_bPenUp = 1;
  for (int i = first; i < last; ++i) PlotFolded(dc, m_x[i], Y2(i));
}

// ------------------------------------------------------------------ rescaling

float RunPlotState::StepRule(float v) {
  if (!(v > 0.0f) || !std::isfinite(v)) return 0.0f;  // no mantissa for 0: the caller keeps its range
  // Brings v to a mantissa between about 1 and 10 and counts the decades. The slack at both ends
  // keeps rounding from pushing an exact power of ten into the next decade, and the limit of 60
  // exceeds the decades a float can span.
  int up = 0, down = 0;
  while (v > 10.0001f && up < 60) v /= 10, ++up;
  while (v < 0.999999f && down < 60) v *= 10, ++down;
  // The range ends are 2, 5 and 10 times a power of ten. 0.03 has mantissa 3 and gives 0.05, 37
  // gives 50, and 6 gives 10.
  float h = v > 4.99f ? 10.0f : (v >= 1.99f ? 5.0f : 2.0f);
  for (int k = 0; k < up; ++k) h *= 10;
  for (int k = 0; k < down; ++k) h /= 10;
  return h;
}

namespace {
// The present pane's frame redrawn when there is a canvas and points to replot, then
// its ranges kept as drawn (the axes round them outwards), so that the points plotted
// into the pane later keep to the axes shown. Whether the frame was drawn.
bool FrameAndStore(CRun& r, platform::DrawContext* dc, float* store) {
  const bool drawn = dc && r.m_x && r.m_y;
  if (drawn) r.DrawPlotFrame(*dc);
  // Stored even when nothing was drawn, so the new range holds when the pane is next mapped.
  r.m_graph.StoreRanges(store);
  return drawn;
}
}  // namespace

// Widens the first y range for a value outside it and replots the stored points, since those
// already drawn belong to the old scale. The value must be in plotted units, and the pane's
// mapping must be selected, because the frame is drawn in whatever mapping dc has.
void CRun::RescaleYAxis(platform::DrawContext* dc, float value) {
  if (g_yFreezeDuringRun) return;
  const int t = m_technique;
  float h = m_yRange;
  const bool probe = t == kTechPac || (t == kTechPsc && m_secmMode != 3 && m_secmMode != 4);
  bool onlyMin = false;
  if (probe) {
    m_graph.m_nScanSignal = m_secmImageCols;
    // A negative probe value of small magnitude lowers the bottom of the axis and keeps the top:
    // with h = 1 and a minimum of 0, -0.3 gives an axis from -0.3 to 1.
    if (value <= 0 && static_cast<double>(1.001f) * h >= std::fabs(value) && value < m_graph.m_fYMin) onlyMin = true;
  }
  if (!onlyMin) {
    const double a = std::fabs(static_cast<double>(value));
    // Written as a negated test so that NaN, for which both comparisons are false, also returns
    // here.
    if (!(a > m_graph.m_fYMax || a >= static_cast<double>(1.001f) * h)) return;
    float nh = StepRule(std::fabs(value));
    if (!(nh > 0.0f)) return;
    h = nh;
    m_yRange = h;
  }
  m_graph.m_bVoltageChannel = 0;
  if (t == kTechCp) {
    m_graph.m_bSecondChannel = 0;
    if (m_plotLayoutFlag) m_graph.m_nPlotKind = plotkind::kPotentialTimePlot;
  }
  if (t == kTechPsc) m_graph.m_nPlotKind = plotkind::kProbeHeight, m_graph.m_nScanMode = m_secmMode;
  // The replot below takes absolute values for this technique, so its axis starts at 0 rather than
  // at -h.
  if (t == kTechBe) {
    m_graph.m_fYMin = 0, m_graph.m_fYMax = h;
  } else if (probe) {
    if (value < m_graph.m_fYMin) m_graph.m_fYMin = value;
    m_graph.m_fYMax = h;
  } else {
    m_graph.m_fYMin = -h, m_graph.m_fYMax = h;
  }
  if (!FrameAndStore(*this, dc, m_plotArea)) return;
  const int M = m_maxPoints;
  // Only the techniques that read a second block here are held to half the arrays.
  const bool secondBlock = (t == kTechDpa && !m_twoChannelData) || t == kTechDdpa;
  const int n = std::min(StoredPoints(), secondBlock ? M / 2 : M);
  m_graph.m_bPenUp = 1;
  // The points are converted to what is plotted before folding. With M = 4000, kTechDdpa subtracts
  // m_y[1000 + i] from m_y[i], while kTechDpa without two-channel data subtracts m_y[2000 + i].
  for (int i = 0; i < n; ++i) {
    float y = m_y[i];
    if (t == kTechBe) y = std::fabs(y);
    else if (t == kTechDpa && !m_twoChannelData) y = m_y[i] - m_y[M / 2 + i];
    else if (t == kTechDdpa) y = m_y[i] - m_y[M / 4 + i];
    else if (probe) y *= m_yScale1;
    PlotFolded(dc, m_x[i], y);
  }
}

// Clears the present pane before the axes, because the points of the old scale must go.
// DrawAxisTitles takes no canvas, so it can stand ahead of the clearing.
void RunPlotState::DrawPlotFrame(platform::DrawContext& dc) {
  m_graph.DrawAxisTitles();
  m_graph.ClearBackground(dc);
  m_graph.DrawXAxis(dc);
  m_graph.DrawYAxis(dc);
}

// Does for the second signal what RescaleYAxis does for the first, with its own range in m_yRange2
// and its axes kept in m_plotAreaHalf.
void CRun::RescaleYAxis2(platform::DrawContext* dc, float value) {
  if (g_yFreezeDuringRun) return;
  const int t = m_technique;
  float h = m_yRange2;
  const bool probe = t == kTechPac || (t == kTechPsc && m_secmMode != 3 && m_secmMode != 4);
  bool onlyMin = false;
  if (t == kTechPac) m_graph.m_nScanSignal = m_secmImageRows;
  if (t == kTechPsc && probe) m_graph.m_nScanSignal = m_secmImageCols;
  if (probe && value <= 0 && static_cast<double>(1.001f) * m_yRange2 >= std::fabs(value) && value < m_graph.m_fYMin)
    onlyMin = true;
  if (!onlyMin) {
    const double a = std::fabs(static_cast<double>(value));
    if (!(a > m_graph.m_fYMax || a >= static_cast<double>(1.001f) * h)) return;
    float nh = StepRule(std::fabs(value));
    if (!(nh > 0.0f)) return;
    h = nh;
    m_yRange2 = h;
  }
  m_graph.m_bVoltageChannel = m_auxRecord;
  if (t == kTechCp) {
    m_graph.m_bSecondChannel = m_twoChannelData;
    if (m_plotLayoutFlag) m_graph.m_nPlotKind = plotkind::kPotentialRunHoldCurrent;
  }
  if (t == kTechPsc) m_graph.m_nPlotKind = plotkind::kProbeCurrent, m_graph.m_nScanMode = m_secmMode;
  // Mode 3 of kTechPsc is not a probe case above, yet it keeps its own minimum here; mode 4 falls
  // through to the symmetric range.
  if (t == kTechPac || (t == kTechPsc && m_secmMode != 4)) {
    if (value < m_graph.m_fYMin) m_graph.m_fYMin = value;
    m_graph.m_fYMax = h;
    if (probe) m_graph.m_nScanSignal = m_secmImageRows;
  } else {
    m_graph.m_fYMin = -h, m_graph.m_fYMax = h;
  }
  if (!FrameAndStore(*this, dc, m_plotAreaHalf)) return;
  const int M = m_maxPoints;
  m_graph.m_bPenUp = 1;
  // In this layout the second block has its own x values and its own point count, so both
  // coordinates are read from M / 2 onwards.
  if (t == kTechCp && m_plotLayoutFlag) {
    const int n = std::min(m_pointCount2, M / 2);
    for (int i = 0; i < n; ++i) PlotFolded(dc, m_x[M / 2 + i], m_y[M / 2 + i]);
    return;
  }
  const int n = std::min(StoredPoints(), M / 2);
  for (int i = 0; i < n; ++i) {
    float y = m_y[M / 2 + i];
    // The second block is itself a pair of halves: with M = 4000 the difference is m_y[2000 + i] -
    // m_y[3000 + i].
    if (t == kTechDdpa) y = y - m_y[3 * (M / 4) + i];
    else if (probe) y *= m_yScale2;
    PlotFolded(dc, m_x[i], y);
  }
}

namespace {
// Widens the y range of a log or phase pane by whole steps until the value lies
// inside; false when it already did (or is not a number).
bool WidenBySteps(CGraphDraw& g, float value, float step) {
  // Stepping would never reach an infinite value, so it must not get to the loops below. A top of
  // 1 with a value of 1.25 and a step of 0.1 grows to 1.3.
  if (!std::isfinite(value)) return false;
  if (value >= g.m_fYMin && value <= g.m_fYMax) return false;
  while (g.m_fYMax < value) g.m_fYMax += step;
  while (g.m_fYMin > value) g.m_fYMin -= step;
  return true;
}
}  // namespace

// The value is already a logarithm, so the range grows by tenths of a decade. The stored points
// are still linear and are converted again in the replot.
void CRun::RescaleYAxisLog(platform::DrawContext* dc, float value) {
  if (!WidenBySteps(m_graph, value, 0.1f)) return;
  const int t = m_technique;
  m_graph.m_bVoltageChannel = 0;
  if (t == kTechImp) m_graph.m_nPlotKind = plotkind::kImpLogZ;
  else if (t == kTechImpt || t == kTechPsc || t == kTechImpe) m_graph.m_nPlotKind = plotkind::kIqLogZ;
  UseBodeFrequencyRange();
  if (!FrameAndStore(*this, dc, m_plotArea)) return;
  const int n = std::min(StoredPoints(), m_maxPoints / 2);
  m_graph.m_bPenUp = 1;
  for (int i = 0; i < n; ++i) {
    if (t == kTechTafel) {
      float a = std::fabs(Y1(i));
      // log10(0) would be minus infinity; a zero current is plotted at -12 instead.
      PlotFolded(dc, m_x[i], std::log10(a == 0.0f ? 1e-12f : a));
    } else {
      float mag = std::sqrt(Y1(i) * Y1(i) + Y2(i) * Y2(i));
      // Keeps the logarithm finite: a vanishing magnitude is plotted at -20.
      if (mag < 1e-20f) mag = 1e-20f;
      RedrawPlotFrame2(dc);
      PlotFolded(dc, t == kTechImp ? std::log10(m_x[i]) : m_x[i], std::log10(mag));
    }
  }
}

// The phase pane's value is in degrees and its range grows in steps of 5.
void CRun::RescaleYAxis2Log(platform::DrawContext* dc, float value) {
  if (!WidenBySteps(m_graph, value, 5)) return;
  const int t = m_technique;
  m_graph.m_bVoltageChannel = 0;
  if (t == kTechImp) m_graph.m_nPlotKind = plotkind::kImpPhase;
  else if (t == kTechImpt || t == kTechImpe) m_graph.m_nPlotKind = plotkind::kIqPhase;
  UseBodeFrequencyRange();
  if (!FrameAndStore(*this, dc, m_plotAreaHalf)) return;
  const int n = std::min(StoredPoints(), m_maxPoints / 2);
  m_graph.m_bPenUp = 1;
  for (int i = 0; i < n; ++i) {
    // The sign is turned, so equal positive parts give -45 degrees and Y1 = 1 with Y2 = -1 gives
    // +45. A zero first part is plotted at -90 whatever the second is.
    float phase = Y1(i) == 0.0f ? -90.0f : -std::atan2(Y2(i), Y1(i)) * 180.0f / 3.1415927f;
    RedrawPlotFrame3(dc);
    PlotFolded(dc, t == kTechImp ? std::log10(m_x[i]) : m_x[i], phase);
  }
}

void CRun::RescaleXYAxes(platform::DrawContext* dc, float a, float b) {
  // Both coordinates are tested against the y range alone, since x and y are given the same bounds
  // below. A value exactly on a bound already triggers the rescale.
  const float lo = std::min(a, b), hi = std::max(a, b);
  if (lo > m_graph.m_fYMin && hi < m_graph.m_fYMax) return;
  // The plotted ordinate is -Y2, and negation swaps the extremes: the negated maximum is the lower
  // end and the negated minimum the upper.
  const float loP = std::min(m_plotAreaXY[0], -m_plotAreaXY[3]);
  const float hiP = std::max(m_plotAreaXY[1], -m_plotAreaXY[2]);
  auto bound = [](float v) {
    int e = 0;
    float m = v;
    while (m > 10.0001f && e < 60) m /= 10, ++e;
    while (m < 0.999999f && e > -60) m *= 10, --e;
    // Rounds up to the next whole mantissa: 37 gives 40 and 0.25 gives 0.3. An exact 4 gives 5, so
    // the extreme point stays off the edge.
    float u = static_cast<float>(static_cast<int>(m) + 1);
    for (int k = 0; k < e; ++k) u *= 10;
    for (int k = 0; k > e; --k) u /= 10;
    return u;
  };
  if (!(hiP > 0.0f) || !std::isfinite(hiP)) return;  // no positive extreme: no upper bound to form
  const float upper = bound(hiP);
  // A lowest value of -12 gives a lower bound of -20; without a negative value the axes start at
  // 0.
  const float lower = (loP < 0.0f && std::isfinite(loP)) ? -bound(-loP) : 0.0f;
  m_graph.m_fXMin = m_graph.m_fYMin = lower;
  m_graph.m_fXMax = m_graph.m_fYMax = upper;
  m_graph.m_bVoltageChannel = 0;
  if (!FrameAndStore(*this, dc, m_plotArea)) return;
  const int n = std::min(StoredPoints(), m_maxPoints / 2);
  m_graph.m_bPenUp = 1;
  for (int i = 0; i < n; ++i) PlotFolded(dc, Y1(i), -Y2(i));
}

void CRun::RescaleSweepStepAxes(platform::DrawContext* dc, float value, int first, int last, int pane) {
  // A reference, so the new range assigned below lands directly in the member for this pane.
  float& h = pane == 1 ? m_yRange : m_yRange2;
  // The margin of a thousandth keeps a value resting on the axis end from causing a redraw: with h
  // = 5, a value of 5 returns and 5.01 widens the range to 10.
  if (!(std::fabs(static_cast<double>(value)) >= static_cast<double>(1.001f) * h)) return;
  float nh = StepRule(std::fabs(value));
  if (!(nh > 0.0f)) return;
  h = nh;
  m_graph.m_nPlotKind2 = pane == 1 ? plotkind::kSsfCurrent : plotkind::kSsfVoltage;
  m_graph.m_fYMin = -h, m_graph.m_fYMax = h;
  if (!FrameAndStore(*this, dc, pane == 1 ? m_plotArea : m_plotAreaHalf)) return;
  first = std::max(first, 0);
  last = std::min(last, m_maxPoints / 2);
  m_graph.m_bPenUp = 1;
  // Replots the segment from first up to but not including last, so points of earlier segments do
  // not come back after the pane was cleared.
  for (int i = first; i < last; ++i) PlotFolded(dc, m_x[i], pane == 1 ? Y1(i) : Y2(i));
}
