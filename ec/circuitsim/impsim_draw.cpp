// CImpSimEngine: the drawing of the circuit (symbols, labels with values, refusal texts),
// number texts, signals and the hit tests that map the pointer to elements, terminals and
// wire segments. Everything is drawn in a 10000 x 10000 logical area with y upwards.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "circuitsim/impsim.h"
#include "platform/text.h"
#include "platform/ui.h"

using namespace circuit;
using platform::Point;
using platform::Rect;

namespace {
// Colours hold red in the lowest byte and blue in the third, so 0x0000ff is red and 0xff0000 is
// blue. By the same layout 127 and 190 are darker reds.
constexpr platform::Color kBlue = 0xff0000, kBlack = 0, kRed = 0x0000ff, kDarkRed = 127, kWhite = 0xffffff;
constexpr platform::Color kNotice = 190;

// The editor's four pens: elements, terminals and dots, erasing, the selection.
const platform::Pen& CircuitPen(int k) {
  // The pens are static because the function hands out a reference. The index is not checked and
  // must be 0 to 3.
  static const platform::Pen pens[4] = {{platform::PenStyle::Solid, 1, kBlack},
                                        {platform::PenStyle::Solid, 32, kBlack},
                                        {platform::PenStyle::Solid, 64, kWhite},
                                        {platform::PenStyle::Solid, 16, kRed}};
  return pens[k];
}

void Line(platform::DrawContext& dc, int x0, int y0, int x1, int y1) {
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

// A rectangle from two corners, whatever their order.
Rect Box(int x0, int y0, int x1, int y1) {
  // Callers pass corners computed with y upwards, so the sorting here spares them from caring
  // which one is lower.
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}
}  // namespace

// ---- texts and signals ----

std::string CImpSimEngine::FormatValue(float v) {
  const float a = std::fabs(v);
  // The negated comparison also catches NaN, which fails every comparison and so comes out as "0".
  // Infinity passes here and becomes "Great" below.
  if (!(a >= 9e-21f)) return "0";
  if (a >= 9e21f) return "Great";
  // Four significant digits are kept and the padding to ten places is trimmed: 12340 gives
  // "1.234e+04", which CompactNumber then shortens for the labels.
  return platform::Trim(platform::Format("%10.4g", static_cast<double>(v)));
}

// Removes the plus sign and the leading zeros of an exponent in place: "1.234e+04" becomes
// "1.234e4" and "1e-05" becomes "1e-5". After an erase the index stays put, because the next
// character has moved into its place. The scan starts at 2 so that looking two characters back
// stays inside the string, and it stops at position 30. The result is the position reached, or the
// length plus one for a string shorter than two.
int CImpSimEngine::CompactNumber(std::string& t) {
  if (t.size() < 2) return static_cast<int>(t.size()) + 1;
  size_t i = 2;
  while (i < t.size() && i < 30) {
    const bool afterE = t[i - 1] == 'e';
    const bool afterEMinus = t[i - 1] == '-' && t[i - 2] == 'e';
    if ((t[i] == '+' && afterE) || (t[i] == '0' && (afterE || afterEMinus))) {
      t.erase(i, 1);
      continue;
    }
    ++i;
  }
  return static_cast<int>(i);
}

std::string CImpSimEngine::FormatInteger(int v) {
  if (v < -90000 || v > 90000) return "Great";
  return platform::Format("%d", v);
}

void CImpSimEngine::SignalBeep() {
  using platform::BeepKind;
  static const BeepKind kSeries[8] = {BeepKind::Default, BeepKind::Default, BeepKind::Default, BeepKind::Default,
                                      BeepKind::Default, BeepKind::Error,   BeepKind::Warning, BeepKind::Information};
  for (BeepKind k : kSeries) platform::Beep(k);
}

void CImpSimEngine::PumpMessages() { platform::PumpDuringWork(); }

// The message is recorded and the signal given even with no drawing context, that is outside Draw.
// With one, the call blocks for about two seconds. A paint delivered by the message pump in that
// time meets a raised m_drawDepth in Draw and is turned away, so the text is not drawn over.
void CImpSimEngine::ShowTransientText(int x, int y, const char* text) {
  m_lastMessage = text;
  SignalBeep();
  if (!m_dc) return;
  m_dc->SetTextColor(kRed);
  m_dc->TextOut(x, y, text);
  m_dc->SetTextColor(kBlue);
  // The text stays two seconds; the window keeps answering meanwhile.
  const std::uint32_t start = platform::TickCount();
  while (platform::TickCount() - start < 2000) {
    platform::PumpMessages();
    platform::Sleep(20);
  }
  SignalBeep();
}

// Draws the circuit first so that the text lies on top of it, 150 units below the given point
// because y runs upwards. Only the text colour is put back; the pause of half a second holds up
// the paint that called it.
void CImpSimEngine::ShowRefusal(Point at, const char* text, int times) {
  m_lastMessage = text;
  if (m_dc) {
    DrawCircuit(*m_dc);
    DrawLinks(*m_dc);
    m_dc->SetTextColor(kNotice);
    for (int i = 0; i < times; ++i) m_dc->TextOut(at.x, at.y - 150, text);
    m_dc->SetTextColor(kBlue);
  }
  platform::PumpMessages();
  platform::Sleep(500);
}

void CImpSimEngine::RedrawCircuit(DC* dc) {
  if (!dc) return;
  // Labels change width with their values: the whole drawing is made afresh.
  dc->FillRect({0, 0, 10000, 10000}, 0xffffff);
  DrawCircuit(*dc);
  DrawLinks(*dc);
}

// ---- drawing ----

void CImpSimEngine::PrepareDC(DC& dc) {
  // The lower limit of 1 prevents a division by zero for a window with no area. In a window of
  // 1000 x 800 the aspect is 1.25, and one pixel covers 10 units across and 12.5 units up. Heights
  // are multiplied by the aspect to keep shapes undistorted: 64 units across are 6.4 pixels, and
  // 64 x 1.25 = 80 units up are 6.4 pixels too.
  const int width = std::max(1, m_window.Width()), height = std::max(1, m_window.Height());
  m_aspect = static_cast<float>(width) / static_cast<float>(height);
  m_scaleX = 10000.0f / static_cast<float>(width);
  m_scaleY = 10000.0f / static_cast<float>(height);
  // The label font: "Arial Narrow", 10 x trunc(a x 10) units high.
  m_labelFont = platform::Font{};
  m_labelFont.face = "Arial Narrow";
  // For 1000 x 800 this gives 10 x 12 = 120 units, while 11 pixels need 137, so on the screen the
  // height is raised to 137. Printing keeps the 120.
  m_labelFont.height = -10 * static_cast<int>(m_aspect * 10);
  // Never smaller than 11 pixels on the screen: labels stay readable in a small window.
  const int readable = static_cast<int>(11 * m_scaleY);
  if (!m_printing && -m_labelFont.height < readable) m_labelFont.height = -readable;
  dc.SetLogicalFrame(10000, 10000, {0, 0, width, height});
  dc.SetFont(m_labelFont);
  dc.SetTextColor(kBlue);
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  dc.SetBkColor(kWhite);
  dc.SetBrush({platform::BrushStyle::Solid, kWhite});
  // Measured only after the font is set, since the extent depends on it. A font height of 137 and
  // an aspect of 1.25 give a line height of 171 + 80 = 251.
  m_charW = std::max(1, dc.TextExtent("W").cx);
  m_lineH = std::abs(m_labelFont.height) * 5 / 4 + static_cast<int>(m_aspect * 64);
  // Slots 1 and 2 of the element array are the circuit's own end terminals, which is why loops
  // over real elements begin at 3. Setting them on each call means code that looks at every slot,
  // such as ResolveOverlap, finds valid positions there.
  m_el[1].type = kLeftTerminalType;
  m_el[1].x = kLeftTerminalX, m_el[1].y = kTerminalY;
  m_el[2].type = kRightTerminalType;
  m_el[2].x = kRightTerminalX, m_el[2].y = kTerminalY;
}

// The point x, y is the left connection and the symbol runs about 400 units to the right, so wires
// meet it at x and x + 400. Pen and text colour are the caller's: that is how one routine serves
// the normal, selected and ghost drawings.
void CImpSimEngine::DrawSymbol(int type, int x, int y, DC& dc) {
  const float a = m_aspect;
  switch (type) {
    case kResistor: {
      const int d = static_cast<int>(a * 64);
      Line(dc, x, y, x + 102, y);
      const Point zig[] = {{x + 102, y}, {x + 120, y + d}, {x + 152, y - d}, {x + 184, y + d},
                           {x + 216, y - d}, {x + 248, y + d}, {x + 280, y - d}, {x + 300, y}};
      dc.Polyline(zig, 8);
      Line(dc, x + 300, y, x + 402, y);
      break;
    }
    case kCapacitor: {
      const int d = static_cast<int>(a * 64 + 1);
      Line(dc, x, y, x + 170, y);
      Line(dc, x + 230, y, x + 400, y);
      for (int px : {165, 170, 175, 225, 230, 235}) Line(dc, x + px, y - d, x + px, y + d);
      break;
    }
    case kInductor: {
      const int h = static_cast<int>(a * 48);
      Line(dc, x, y, x + 70, y);
      Line(dc, x + 70, y, x + 70, y + static_cast<int>(a * 20));
      // Three arcs of 96 units follow each other from 70, so the last ends at 262 + 96 = 358,
      // where the right lead begins.
      for (int bx : {70, 166, 262}) dc.Arc(Box(x + bx, y - h, x + bx + 96, y + h), {x + bx + 96, y}, {x + bx, y});
      Line(dc, x + 358, y, x + 422, y);
      break;
    }
    default: {
      const ElementTypeInfo* t = TypeInfo(type);
      // A type without an entry draws nothing, and leaving here means no brush has been changed
      // yet.
      if (!t) break;
      const int h8 = static_cast<int>(a * 80);
      const bool simple = type == kWarburg || type == kConstantPhase;
      Line(dc, x, y, x + 50, y);
      // The box is drawn without a filling, and the caller's brush is put back at once because
      // DrawCircuit goes on to draw other elements.
      const platform::Brush keep = dc.SetBrush({platform::BrushStyle::Null, kWhite});
      dc.Rectangle(Box(x + 50, y - h8, x + 350, y + h8));
      dc.SetBrush(keep);
      Line(dc, simple ? x + 350 : x + 360, y, x + 400, y);
      const int tx = type == kWarburg || type == kConstantPhase ? 160 : type == kOpenFiniteDiffusion ? 100 : 120;
      const int ty = type == kWarburg ? y + h8 - static_cast<int>(a * 10) : y + h8 - h8 / 8;
      const bool opaque = dc.SetBkOpaque(false);  // the letters must not wipe the box's edges
      dc.TextOut(x + tx, ty, t->letters);
      dc.SetBkOpaque(opaque);
      break;
    }
  }
}

// Terminals and numbers beyond the last element are ignored. With draw false the same symbol is
// painted in white with the 64 unit pen, wide enough to cover the thin lines drawn before.
void CImpSimEngine::DrawElementGhost(int e, int x, int y, bool draw, DC& dc) {
  if (e < 3 || e > m_N) return;
  dc.SetPen(CircuitPen(draw ? 0 : 2));
  const platform::Color keep = dc.SetTextColor(draw ? kBlack : kWhite);
  DrawSymbol(m_el[e].type, x, y, dc);
  dc.SetTextColor(keep);
  dc.SetPen(CircuitPen(0));
}

void CImpSimEngine::DrawCircuit(DC& dc) {
  // The marks must be fresh before the loop below reads them. In fit mode the marks from before
  // are kept.
  if (!g_impFitMode) MarkShortedElements();
  const float a = m_aspect;
  const int w = m_charW, h = m_lineH;
  dc.SetPen(CircuitPen(1));
  dc.SetBrush({platform::BrushStyle::Solid, kWhite});
  const int r = static_cast<int>(a * 50);
  // The circles reach x = 350 and x = 9600, the points where OnMouseMove starts its rubber band
  // for the two terminals.
  dc.Ellipse(Box(250, 5000 - r, 350, 5000 + r));
  dc.Ellipse(Box(9600, 5000 - r, 9700, 5000 + r));
  for (int n = 3; n <= m_N; ++n) {
    const CircuitElement& e = m_el[n];
    if (m_shorted[n]) {
      dc.SetTextColor(kRed);
      dc.TextOut(e.x, e.y - h / 4, "shorted!");
    }
    const bool selected = n == m_selElement;
    dc.SetPen(CircuitPen(selected ? 3 : 0));
    dc.SetTextColor(selected ? kRed : kBlack);
    DrawSymbol(e.type, e.x, e.y, dc);
    // The label: the name and the values (the fixed ones in dark red) centred above the
    // element on a cleared place. The pieces are laid out by their measured widths, so
    // that no font the system falls back to makes them run into each other.
    const int count = std::clamp(e.paramCount, 0, 3);
    // The stored name may fill all 11 characters with no closing zero, so the length is bounded
    // here.
    const std::string name = platform::AnsiToUtf8(std::string(e.name, strnlen(e.name, 11)));
    std::string values[3];
    int widths[4] = {};
    const int gap = std::max(1, w / 3);
    widths[0] = name.empty() ? 0 : dc.TextExtent(name).cx;
    int total = widths[0];
    for (int p = 0; p < count; ++p) {
      values[p] = FormatValue(e.value[p]);
      CompactNumber(values[p]);
      widths[p + 1] = dc.TextExtent(values[p]).cx;
      total += gap + widths[p + 1];
    }
    const int textH = std::abs(dc.TextExtent("0").cy);
    // The middle of the symbol is e.x + 200. A name 300 wide, a gap of 30 and one value 200 wide
    // total 530, so the text starts 265 to the left of that middle.
    int x0 = e.x + 200 - total / 2;
    const int y0 = e.y + h + static_cast<int>(h * (m_printing ? 0.2f : 0.05f) * a);
    // Cleared with the white brush and a fine white pen: the wide erasing pen would cut into
    // the symbol below.
    dc.SetPen({platform::PenStyle::Solid, 1, kWhite});
    dc.Rectangle(Box(x0 - w / 2, y0 - textH, x0 + total + w / 2, y0));
    dc.SetBkOpaque(true);
    dc.SetTextColor(kBlue);
    dc.TextOut(x0, y0, name);
    x0 += widths[0];
    for (int p = 0; p < count; ++p) {
      x0 += gap;
      dc.SetTextColor(e.fixed[p] ? kDarkRed : kBlue);
      dc.TextOut(x0, y0, values[p]);
      x0 += widths[p + 1];
    }
  }
  dc.SetTextColor(kBlue);
  dc.SetPen(CircuitPen(0));
}

// The format must take a single floating-point value. Opaque text with the blanks at the end of
// the callers' formats covers what a longer text left there; y = 9500 is near the top edge.
void CImpSimEngine::DrawFitText(DC* dc, const char* fmt, float value, platform::Color color, int x) {
  if (!dc) return;
  std::string text = platform::Format(fmt, value);
  CompactNumber(text);
  dc->SetBkOpaque(true);
  dc->SetTextColor(color);
  dc->TextOut(x, 9500, text);
  dc->SetTextColor(kBlue);
}

// ---- hit tests (open boxes: a point on a border is outside) ----

Point CImpSimEngine::DeviceToLogical(Point c) const {
  // Window pixels count downwards and logical units upwards, hence the subtraction. In a 1000 x
  // 800 window the pixel (500, 200) becomes (5000, 7500). The scales come from the last PrepareDC.
  return {static_cast<int>(c.x * m_scaleX), static_cast<int>(10000 - c.y * m_scaleY)};
}

// Codes the result in one number: 1 or 2 for the circuit's terminals, n for the left part of
// element n, n + 100 for its right part and 0 for nothing. The split lies at e.x + 200, and the
// lowest-numbered element wins where boxes overlap.
int CImpSimEngine::HitTest(Point client) const {
  const Point p = DeviceToLogical(client);
  if (p.y > 4000 && p.y < 6000) {
    if (p.x > 0 && p.x < 700) return 1;
    if (p.x > 9200 && p.x < 10000) return 2;
  }
  for (int n = 3; n <= m_N; ++n) {
    const CircuitElement& e = m_el[n];
    if (p.y <= e.y - 500 || p.y >= e.y + 500) continue;
    if (p.x > e.x - 400 && p.x < e.x + 200) return n;
    if (p.x > e.x + 200 && p.x < e.x + 800) return n + 100;
  }
  return 0;
}

// A hit also prepares a drag, so this is more than a test. The grab offset is the element's origin
// minus the pointer: an element at (3000, 5000) pressed at (3200, 5030) gives (-200, -30), and
// adding it to a later pointer position gives the new origin. A hit also cancels any request other
// than a placing one, while a miss changes nothing.
int CImpSimEngine::HitElementBody(Point p) {
  const int d = static_cast<int>(m_aspect * 100);
  for (int n = 3; n <= m_N; ++n) {
    const CircuitElement& e = m_el[n];
    if (p.x > e.x + 50 && p.x < e.x + 350 && p.y > e.y - d && p.y < e.y + d) {
      m_dragOrigin = {e.x, e.y};
      m_grab = {e.x - p.x, e.y - p.y};
      if (!IsPlacingRequest(m_request)) m_request = kReqNone;
      return n;
    }
  }
  return 0;
}

// Finds connectable ends near the pointer: right ends lie around e.x + 400 and left ends around
// e.x, each with 200 units to either side. Terminal 1 can only be a right end and terminal 2 only
// a left end. An element found in the loop replaces a circuit terminal, and both results may be
// set when two elements stand close together.
void CImpSimEngine::FindTerminals(Point p, int& right, int& left) const {
  right = left = 0;
  if (p.y > 4300 && p.y < 5700) {
    if (p.x > 0 && p.x < 700) right = 1;
    if (p.x > 9300 && p.x < 10000) left = 2;
  }
  bool rightFound = false, leftFound = false;
  for (int n = 3; n <= m_N; ++n) {
    const CircuitElement& e = m_el[n];
    if (p.y <= e.y - 700 || p.y >= e.y + 700) continue;
    if (!rightFound && p.x > e.x + 200 && p.x < e.x + 600) right = n, rightFound = true;
    if (!leftFound && p.x > e.x - 200 && p.x < e.x + 200) left = n, leftFound = true;
  }
}

// Route points count from 1 and a segment is named by its second point. The segment from point 4
// to point 5 of link 3 returns 305, which OnButtonDown splits again with / 100 and % 100. Only
// upright and level segments can be hit, with 50 units of tolerance around them.
int CImpSimEngine::HitLinkSegment(Point p) const {
  for (int l = 1; l <= m_linkCount; ++l) {
    const CircuitLink& k = m_link[l];
    const int count = std::clamp(k.count, 0, kMaxRoutePoints);
    for (int i = 2; i <= count; ++i) {
      const Point a{k.pt[i - 1][0], k.pt[i - 1][1]}, b{k.pt[i][0], k.pt[i][1]};
      if (a.x == b.x) {
        if (p.x > a.x - 50 && p.x < a.x + 50 && p.y > std::min(a.y, b.y) - 50 && p.y < std::max(a.y, b.y) + 50)
          return l * 100 + i;
      } else if (a.y == b.y) {
        if (p.y > a.y - 50 && p.y < a.y + 50 && p.x > std::min(a.x, b.x) - 50 && p.x < std::max(a.x, b.x) + 50)
          return l * 100 + i;
      }
    }
  }
  return 0;
}

// Answers from the state the last paint left behind and changes nothing, so it can be asked for
// every pointer move before a paint is requested.
bool CImpSimEngine::RepaintOnMove(Point client) const {
  const int hit = HitTest(client);
  const bool linking = m_sourceRight != 0 || m_sourceLeft != 0;
  if (hit > 0) return !(hit == m_hoverLeft + 100 || hit == m_sourceRight);
  // Off every element: a gesture follows the pointer, and a terminal mark left from the
  // last position goes.
  return m_dragged != 0 || m_selPoint != 0 || linking || IsPlacingRequest(m_request) || m_hoverRight != 0 ||
         m_hoverLeft != 0;
}
