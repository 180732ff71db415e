/*
 * Turns the settings fields into pens, brushes and fonts, selects them into a drawing context, and
 * paints the background and the plot box. CreatePensAndFonts saves what the context held before,
 * and DeletePensAndFonts puts it back, so the two bracket a pass on one context. Methods here that
 * change the selected pen also drop the line cache and the previous symbol, so the next curve
 * starts without skipping segments on stale pixels.
 */
#include "graph/graphdraw.h"

#include <algorithm>

std::int32_t g_penSelect = 0;
std::int32_t g_cvTimeDisplay = 0;
std::int32_t g_textDisplayEnabled = 1;

using platform::Brush;
using platform::BrushStyle;
using platform::Font;
using platform::Pen;
using platform::PenStyle;

// Values of k outside the list take its nearest end: 0 gives 1, 20 gives 512.
int SymbolIntervalValue(int k) {
  static const int kIntervals[17] = {1, 2, 4, 5, 8, 10, 16, 20, 32, 50, 64, 100, 128, 200, 256, 500, 512};
  return kIntervals[std::clamp(k, 1, 17) - 1];
}

CGraphDraw::CGraphDraw() {
  // Defined fonts even for callers that do not set them: the graph font records.
  m_lfLabel = g_graphFonts[kFontAxis].font;
  m_lfTitle = g_graphFonts[kFontAxisLabel].font;
  m_lfText = g_graphFonts[kFontResults].font;
}

// Copies records only: fonts and the text pen change at the next CreatePensAndFonts. m_lfText
// keeps its value.
void CGraphDraw::LoadGraphFonts() {
  m_lfLabel = g_graphFonts[kFontAxis].font;          // Axis Label font
  m_lfTitle = g_graphFonts[kFontAxisLabel].font;     // Axis Title font
  m_crLabelText = g_graphFonts[kFontAxisLabel].color;  // Axis Label colour
  m_crTitleText = g_graphFonts[kFontAxisTitle].color;  // Axis Title colour
}

int CGraphDraw::DeviceEscapement(const DC& dc, int esc) const {
  // Angles stay logical: the drawing context turns them for the mapping in force when the
  // text is drawn (fonts are made before the plot area's mapping is selected).
  (void)dc;
  return esc;
}

// The angle comes from the parameter; the record's own escapement is ignored. A height of 10 at
// scale 25 becomes 250.
void CGraphDraw::RecreateFont(Font& font, const LogFont& lf, int escapement) {
  Font f;
  f.face = lf.faceName;
  f.height = lf.height * m_nFontScale;
  f.width = lf.width * m_nFontScale;
  f.escapement = escapement;
  f.weight = lf.weight;
  f.italic = lf.italic != 0;
  f.underline = lf.underline != 0;
  f.strikeOut = lf.strikeOut != 0;
  font = f;
}

void CGraphDraw::CreatePensAndFonts(DC& dc) {
  // Must precede the RecreateFont calls, which multiply by this scale.
  if (m_bPrinting) m_nFontScale = 20;
  m_penBackground = Pen{PenStyle::Solid, 1, m_crBackground};
  m_penFrame = Pen{PenStyle::Solid, 10 * m_nAxisThickness, m_crAxis};
  m_penTick = Pen{PenStyle::Solid, 6 * m_nAxisThickness, m_crAxis};
  m_penText = Pen{PenStyle::Solid, 1, m_crTitleText};
  // Size 1 gives a width of 1, while size 2 already gives 20.
  m_penCurve = Pen{PenStyle::Solid, m_nSymbolSize == 1 ? 1 : 10 * m_nSymbolSize, m_crCurve};
  m_penSymbol = Pen{PenStyle::Solid, 1, m_crCurve};
  m_penCell = Pen{PenStyle::Solid, 1, m_crCell};
  PenStyle gs = PenStyle::Dot;
  switch (m_nGridStyle) {
    case kGridDashed: gs = PenStyle::Dash; break;
    case kGridDashDot: gs = PenStyle::DashDot; break;
    case kGridDashDotDot: gs = PenStyle::DashDotDot; break;
    case kGridSolid: gs = PenStyle::Solid; break;
    default: gs = PenStyle::Dot; break;
  }
  m_penGrid = Pen{gs, 1, m_crGrid};
  m_brushBackground = Brush{BrushStyle::Solid, m_crBackground};
  m_brushCurve = Brush{BrushStyle::Solid, m_crCurve};

  RecreateFont(m_fontLabel, m_lfLabel);
  RecreateFont(m_fontTitle, m_lfTitle);
  // The record's angle survives only when printing with a rotation other than 0 or 1.
  int esc = m_lfTitle.escapement;
  if (m_bPrinting) {
    if (m_nYTitleRotation == 0) esc = 900;
    else if (m_nYTitleRotation == 1) esc = 2700;
  } else {
    esc = 2700;
  }
  RecreateFont(m_fontTitleV, m_lfTitle, DeviceEscapement(dc, esc));
  RecreateFont(m_fontText, m_lfText);

  // Saved on the first call only; a repeat before DeletePensAndFonts would otherwise store this
  // object's own pen as the one to restore.
  if (!m_bObjectsMade) {
    m_oldPen = dc.SetPen(m_penBackground);
    m_oldBrush = dc.SetBrush(m_brushBackground);
    m_oldFont = dc.SetFont(m_fontLabel);
  } else {
    dc.SetPen(m_penBackground);
    dc.SetBrush(m_brushBackground);
    dc.SetFont(m_fontLabel);
  }
  m_bObjectsMade = true;
  m_line.valid = false;
  m_havePrevSymbol = false;
}

void CGraphDraw::DeletePensAndFonts(DC& dc) {
  if (!m_bObjectsMade) return;
  dc.SetPen(m_oldPen);
  dc.SetBrush(m_oldBrush);
  dc.SetFont(m_oldFont);
  m_bObjectsMade = false;
  m_line.valid = false;
  m_havePrevSymbol = false;
}

// Leaves the curve brush selected but neither new pen; whatever draws next must select its own.
void CGraphDraw::RebuildCurvePens(DC& dc) {
  if (m_bObjectsMade) {
    dc.SetPen(m_oldPen);
    dc.SetBrush(m_oldBrush);
  }
  m_penCurve = Pen{PenStyle::Solid, m_nSymbolSize == 1 ? 1 : 10 * m_nSymbolSize, m_crCurve};
  m_penSymbol = Pen{PenStyle::Solid, 1, m_crCurve};
  m_brushCurve = Brush{BrushStyle::Solid, m_crCurve};
  dc.SetBrush(m_brushCurve);
  m_line.valid = false;
  m_havePrevSymbol = false;
}

void CGraphDraw::ClearBackground(DC& dc) {
  dc.SetBkColor(m_crBackground);
  dc.SetBkOpaque(false);
  dc.SetBrush(m_brushBackground);
  // Pen and brush share the background colour, so the rectangle shows no border.
  dc.SetPen(m_penBackground);
  dc.Rectangle({0, 0, 10000, 10000});
  m_line.valid = false;
  m_havePrevSymbol = false;
}

void CGraphDraw::DrawPlotBox(DC& dc) {
  // Filled before the frame is drawn, or the fill would cover the lines' inner half.
  dc.FillRect({m_nBoxLeft, m_nBoxTop, m_nBoxRight, m_nBoxBottom}, m_brushBackground.color);
  dc.SetPen(m_penFrame);
  // One stroke along bottom, left and top; the right side stays open.
  dc.MoveTo(m_nBoxRight, m_nBoxBottom);
  dc.LineTo(m_nBoxLeft, m_nBoxBottom);
  dc.LineTo(m_nBoxLeft, m_nBoxTop);
  dc.LineTo(m_nBoxRight, m_nBoxTop);
  m_line.valid = false;
  m_havePrevSymbol = false;
}
