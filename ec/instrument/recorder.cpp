/*
 * Draws the live plot of a run and records its points, passing the work on to CRun. RunLivePlot
 * changes the limits, titles and mapping of the run's single graph object, and keeps the limits of
 * the first and second pane in m_plotArea and m_plotAreaHalf. Many methods also work without a
 * drawing context: limits and flags are then still updated and the drawing is skipped. Select
 * decides which pane later calls act on, and TextArea returns to the whole window. RunRecorder
 * writes values one by one, and EndPoint closes the point and redraws when a redraw is due.
 */
#include "instrument/recorder.h"

#include <algorithm>
#include <cstdarg>
#include <initializer_list>

#include "base/plotkind.h"
#include "instrument/run.h"
#include "platform/text.h"

void RunLivePlot::Point(float x, float y) { run_.PlotFolded(dc_, x, y); }

void RunLivePlot::Impedance(float frequency, float zr, float zi) { run_.PlotImpedancePoint(dc_, frequency, zr, zi); }

void RunLivePlot::ImpedanceTrend(float x, float zr, float zi) { run_.PlotImpedanceTrendPoint(dc_, x, zr, zi); }

void RunLivePlot::ImpedanceFrame(float x0, float x1, std::int32_t firstKind) {
  run_.DrawImpedanceFrame(dc_, x0, x1, firstKind);
}

// The whole-window mapping is set first, since a pane may still be selected; the row would
// otherwise be placed by that pane's mapping.
void RunLivePlot::Status(int y, const std::string& text) {
  run_.SetFullClientMapping(dc_);
  run_.WriteStatus(dc_, y, text);
}

void RunLivePlot::Redraw() { run_.DrawLivePlot(dc_); }

// Kept by the runner: a repaint served while a reading is awaited shows the segment too.
void RunLivePlot::ShowFrom(std::int32_t first) { run_.m_segmentFirst = first; }

void RunLivePlot::Text(int x, int y, const std::string& text) { run_.WriteStatusAt(dc_, x, y, text); }

void RunLivePlot::StatusLine(const std::string& text) { run_.StatusLine(dc_, text); }

void RunLivePlot::ShowHeldStatus() { run_.ShowHeldStatus(dc_, true); }

void RunLivePlot::GrowY(float y) {
  // While a segment is shown, the rescale covers its points from m_segmentFirst and takes the pane
  // as 1 or 2. Otherwise second_, set by Select, chooses the axis.
  if (run_.m_segmentFirst >= 0) run_.RescaleSweepStepAxes(dc_, y, run_.m_segmentFirst, run_.m_iNN, second_ ? 2 : 1);
  else if (second_) run_.RescaleYAxis2(dc_, y);
  else run_.RescaleYAxis(dc_, y);
}

void RunLivePlot::TimeFrame(float xEnd, float yLo, float yHi, bool fresh) {
  if (fresh) run_.PrepareLivePlot(dc_);
  run_.SetFullClientMapping(dc_);
  CGraphDraw& g = run_.m_graph;
  // A zero or negative end becomes 1, and equal Y limits are opened by 0.1, so neither axis has
  // zero length.
  g.m_fXMin = 0, g.m_fXMax = xEnd > 0 ? xEnd : 1;
  g.m_fYMin = std::min(yLo, yHi), g.m_fYMax = std::max(yLo, yHi);
  if (!(g.m_fYMax > g.m_fYMin)) g.m_fYMax = g.m_fYMin + 0.1f;
  if (dc_) {
    g.DrawXAxis(*dc_);
    g.DrawYAxis(*dc_);
  }
  // Stored after the axes are drawn, because drawing them rounds the limits to ticks.
  g.StoreRanges(run_.m_plotArea);
  if (fresh) run_.SetFullClientMapping(dc_);
}

// Doubles the time axis once when t lies past its end, but not beyond cap: an end of 10 with a cap
// of 15 becomes 15. Returns whether t was past the end; keep also stores the new end for the pane.
bool RunLivePlot::GrowTime(float t, float cap, bool keep) {
  CGraphDraw& g = run_.m_graph;
  if (!(t > g.m_fXMax)) return false;
  g.m_fXMax = std::min(g.m_fXMax * 2, cap);
  if (keep) run_.m_plotArea[1] = g.m_fXMax;
  if (dc_) {
    run_.DrawPlotFrame(*dc_);
    // The frame was drawn anew, so the next point must not be joined to the one before it.
    g.m_bPenUp = 1;
  }
  return true;
}

void RunLivePlot::StepY(float y, float step) {
  CGraphDraw& g = run_.m_graph;
  bool wider = false;
  // Whole steps are added until y fits: from 1 with a step of 0.5, a y of 2.2 ends at 2.5. The
  // count limit ends the loop when the step is zero or y is infinite.
  for (int k = 0; y > g.m_fYMax && k < 100000; ++k) g.m_fYMax += step, wider = true;
  for (int k = 0; y < g.m_fYMin && k < 100000; ++k) g.m_fYMin -= step, wider = true;
  run_.m_plotArea[2] = g.m_fYMin, run_.m_plotArea[3] = g.m_fYMax;
  if (wider) Redraw();
}

void RunLivePlot::NextPhase() {
  // The phase before goes with the notes it wrote in the status band, outside the panes.
  run_.ClearWholeClient(dc_);
  run_.SetFullClientMapping(dc_);
  Restart();
}

void RunLivePlot::Restart() {
  // The titles need no drawing context, so they are set even when there is none.
  run_.m_graph.DrawAxisTitles();
  if (dc_) run_.m_graph.CreatePensAndFonts(*dc_), run_.m_graph.ClearBackground(*dc_);
}

void RunLivePlot::YAxisAlone() {
  run_.SetFullClientMapping(dc_);
  if (dc_) run_.m_graph.DrawYAxis(*dc_);
}

void RunLivePlot::TextArea() {
  // GrowY acts on the first pane's axis from here on, until Select picks the second again.
  second_ = false;
  run_.SetFullClientMapping(dc_);
}

void RunLivePlot::Frame(float x0, float x1) {
  CGraphDraw& g = run_.m_graph;
  // The ends may come in either order, as for a sweep towards lower values. Equal ends are widened
  // by 1.
  g.m_fXMin = std::min(x0, x1), g.m_fXMax = std::max(x0, x1);
  if (g.m_fXMax <= g.m_fXMin) g.m_fXMax = g.m_fXMin + 1;
  g.m_fYMin = -run_.m_yRange, g.m_fYMax = run_.m_yRange;
  if (dc_) {
    g.DrawAxisTitles();
    g.DrawXAxis(*dc_);
    g.DrawYAxis(*dc_);
  }
  // Kept as drawn: the axes round the range out to whole ticks.
  g.StoreRanges(run_.m_plotArea);
}

// Sets up two panes over the same X range. With firstKind of 0 or more they are titled as that
// plot kind and the next one; otherwise the voltage flag alone tells the second from the first.
void RunLivePlot::DualFrame(float x0, float x1, bool voltage, std::int32_t firstKind) {
  CRun& r = run_;
  CGraphDraw& g = r.m_graph;
  const float lo = std::min(x0, x1);
  float hi = std::max(x0, x1);
  if (!(hi > lo)) hi = lo + 1;
  // The voltage pane starts with a tiny range, leaving it to later points to widen it.
  if (voltage) r.m_yRange2 = 1e-5f;
  const float pane1[4] = {lo, hi, -r.m_yRange, r.m_yRange};
  const float pane2[4] = {lo, hi, -r.m_yRange2, r.m_yRange2};
  // Each pane: its ranges and titles, the axes, then the ranges kept as drawn.
  auto pane = [&](float* store, const float* range, bool second) {
    // Unlike in Frame, the graph's own limits are not set here. The stored ranges have to be in
    // place before Select sets the pane's mapping.
    std::copy(range, range + 4, store);
    Select(second ? Pane::kSecond : Pane::kFirst);
    if (firstKind >= 0) g.m_nPlotKind = firstKind + (second ? 1 : 0);
    else g.m_bVoltageChannel = second && voltage ? 1 : 0;
    g.DrawAxisTitles();
    if (dc_) {
      g.DrawXAxis(*dc_);
      g.DrawYAxis(*dc_);
    }
    g.StoreRanges(store);
  };
  pane(r.m_plotArea, pane1, false);
  pane(r.m_plotAreaHalf, pane2, true);
  if (firstKind < 0) g.m_bVoltageChannel = 0;
  TextArea();
}

void RunLivePlot::Select(Pane pane) {
  // Remembered for GrowY, which has no pane argument.
  second_ = pane == Pane::kSecond;
  if (second_) run_.SetPlotMappingHalf(dc_);
  else run_.SetPlotMapping(dc_);
}

void RunLivePlot::YRange(float y0, float y1, bool draw) {
  CGraphDraw& g = run_.m_graph;
  // Changes the graph's limits but not the stored ranges of the pane.
  g.m_fYMin = y0, g.m_fYMax = y1;
  if (!draw || !dc_) return;
  g.DrawAxisTitles();
  g.DrawXAxis(*dc_);
  g.DrawYAxis(*dc_);
}

void RunLivePlot::Clear(bool titles) {
  if (titles) run_.m_graph.DrawAxisTitles();
  if (dc_) run_.m_graph.ClearBackground(*dc_);
}

void RunLivePlot::GrowLogY(float y) { run_.RescaleYAxisLog(dc_, y); }

// Chronopotentiometry's panes.
void RunLivePlot::SetTitles(Titles titles) {
  // A negative member means leave that setting as it is, so a caller can change one title flag
  // without knowing the others.
  CGraphDraw& g = run_.m_graph;
  if (titles.kind >= 0) g.m_nPlotKind = titles.kind;
  if (titles.voltage >= 0) g.m_bVoltageChannel = titles.voltage;
  if (titles.secondCurrent >= 0) g.m_bSecondChannel = titles.secondCurrent;
  if (titles.noise >= 0) g.m_nNoiseMode = titles.noise;
}

void RunLivePlot::PaneAxes(Pane pane, const float* range, bool voltage) {
  if (voltage) (pane == Pane::kSecond ? run_.m_yRange2 : run_.m_yRange) = 1e-5f;
  // The ranges are copied before Select and not stored again after the axes, so they stay as
  // given, without rounding to ticks.
  std::copy(range, range + 4, pane == Pane::kSecond ? run_.m_plotAreaHalf : run_.m_plotArea);
  Select(pane);
  run_.m_graph.DrawAxisTitles();
  if (!dc_) return;
  run_.m_graph.DrawXAxis(*dc_);
  run_.m_graph.DrawYAxis(*dc_);
}

void RunLivePlot::WholeAxes(const float* range) {
  std::copy(range, range + 4, run_.m_plotArea);
  run_.SetFullClientMapping(dc_);
  CGraphDraw& g = run_.m_graph;
  // Set after the mapping call, so the limits passed in are the ones the axes are drawn with.
  g.m_fXMin = range[0], g.m_fXMax = range[1], g.m_fYMin = range[2], g.m_fYMax = range[3];
  g.DrawAxisTitles();
  if (dc_) g.DrawXAxis(*dc_), g.DrawYAxis(*dc_);
}

void RunLivePlot::GrowSteps(float t, float y, float step) {
  CGraphDraw& g = run_.m_graph;
  bool grew = false;
  for (int n = 0; y > g.m_fYMax && n < 100000; ++n) g.m_fYMax += step, grew = true;
  for (int n = 0; y < g.m_fYMin && n < 100000; ++n) g.m_fYMin -= step, grew = true;
  // Time doubles once per call: with an end of 10, a t of 25 gives 20 now, and the next point past
  // that gives 40.
  if (t > g.m_fXMax) g.m_fXMax *= 2, grew = true;
  run_.m_plotArea[1] = g.m_fXMax, run_.m_plotArea[2] = g.m_fYMin, run_.m_plotArea[3] = g.m_fYMax;
  if (grew) Redraw();
}

// Doubles the pane's kept X end up to cap, redraws its frame and plots the n points again, since
// the old curve no longer fits the new scale. Without a drawing context just the end and the
// mapping change.
void RunLivePlot::Widen(Pane pane, const float* x, const float* y, std::int32_t n, float cap) {
  float* kept = pane == Pane::kSecond ? run_.m_plotAreaHalf : run_.m_plotArea;
  kept[1] = std::min(kept[1] * 2, cap);
  Select(pane);
  if (!dc_) return;
  run_.DrawPlotFrame(*dc_);
  // Kept as drawn (the axis rounds its end out): the pane's later points keep to it.
  kept[1] = run_.m_graph.m_fXMax;
  run_.m_graph.m_bPenUp = 1;
  for (std::int32_t j = 0; j < n; ++j) Point(x[j], y[j]);
}

bool RunLivePlot::WidenPane(Pane pane, float t, Titles titles, const float* x, const float* y, std::int32_t n) {
  const float* kept = pane == Pane::kSecond ? run_.m_plotAreaHalf : run_.m_plotArea;
  if (!(t > kept[1])) return false;
  // The titles are set first because Widen draws the frame with them.
  SetTitles(titles);
  Widen(pane, x, y, n);
  return true;
}

bool RunLivePlot::WidenPanes(double t, Titles first, Titles second, const float* x, const float* y1,
                             const float* y2, std::int32_t n, float cap) {
  if (!(t > run_.m_plotArea[1])) return false;
  // Both panes must double from the same end, though rounding may have left them apart: with the
  // first at 10, both go to 20 before rounding. The first pane's end alone decides whether to
  // widen.
  run_.m_plotAreaHalf[1] = run_.m_plotArea[1];
  SetTitles(first);
  Widen(Pane::kFirst, x, y1, n, cap);
  SetTitles(second);
  Widen(Pane::kSecond, x, y2, n, cap);
  TextArea();
  return true;
}

void RunLivePlot::StackFrame(bool clear) {
  CGraphDraw& g = run_.m_graph;
  g.DrawAxisTitles();
  if (!dc_) return;
  if (clear) g.ClearBackground(*dc_);
  g.DrawXAxis(*dc_);
  g.DrawYAxis(*dc_);
}

// Handles three layouts: one plot, two plots side by side, or a grid of panes with one row of
// calls per scale and one or two channels. It ends with the whole-window mapping in all three.
void RunLivePlot::Stacked(const Stack& s, float x0, float x1, bool clear) {
  CRun& r = run_;
  CGraphDraw& g = r.m_graph;
  if (!s.dual && s.scales == 1) {
    if (clear) {
      // The temporary object has no drawing context, so Frame sets and stores the limits without
      // drawing. The background can then be cleared before the axes appear rather than wiping
      // them.
      RunLivePlot(r, nullptr).Frame(x0, x1);
      StackFrame(true);
    } else {
      Frame(x0, x1);
    }
  } else if (s.dual && s.scales == 1) {
    // Two plots side by side: channel 1 left, channel 2 right.
    const float left[4] = {x0, x1, -r.m_yRange, r.m_yRange};
    const float right[4] = {x0, x1, -r.m_yRange2, r.m_yRange2};
    std::copy(left, left + 4, r.m_plotArea);
    std::copy(right, right + 4, r.m_plotAreaHalf);
    // Each plot's ranges are saved as its axes show them (the axes round to ticks).
    auto save = [&](float* area) {
      // Without a drawing context the areas keep the plain limits copied above.
      if (dc_) g.StoreRanges(area);
    };
    // The right plot may switch the plot kind, so the caller's kind is kept here and put back at
    // the end.
    const std::int32_t kind = g.m_nPlotKind;
    r.SetPlotMapping(dc_);
    g.m_bVoltageChannel = 0;
    StackFrame(clear);
    save(r.m_plotArea);
    r.SetPlotMappingHalf(dc_);
    g.m_bVoltageChannel = s.aux ? 1 : 0;
    if (s.variant1Right) g.m_nPlotKind = plotkind::kDdpaDifference2;
    StackFrame(clear);
    save(r.m_plotAreaHalf);
    g.m_bVoltageChannel = 0;
    g.m_nPlotKind = kind;
  } else {
    g.m_fXMin = x0, g.m_fXMax = x1;
    for (int k = 0; k < s.scales; ++k)
      for (int c = 0; c < (s.dual ? 2 : 1); ++c) {
        StackPane(s.dual, c, k);
        StackFrame(clear);
      }
  }
  r.SetFullClientMapping(dc_);
}

void RunLivePlot::StackPane(bool dual, int c, int k) {
  // Channel 0 uses panes 1 to 3 and channel 1 panes 4 to 6: c = 1 with k = 2 gives 6.
  if (dual) run_.SetDualPane(dc_, 1 + 3 * c + k);
  else if (k == 0) run_.SetPane1(dc_);
  else if (k == 1) run_.SetPane2(dc_);
  else run_.SetPane3(dc_);
}

void RunLivePlot::NewLine() { run_.m_graph.m_bPenUp = 1; }

void RunLivePlot::ClearedFrame(float x0, float x1, std::int32_t kind, bool xReversed) {
  // Direction and kind are set before Restart and Frame, so that titles and axes are drawn with
  // the new values.
  run_.m_graph.m_bXReversed = xReversed ? 1 : 0;
  run_.m_graph.m_nPlotKind = kind;
  Restart();
  Frame(x0, x1);
}

// The sweep-step segments.
void RunLivePlot::SegmentFrame(float x0, float x1, bool step, bool clear, bool dual) {
  CRun& r = run_;
  CGraphDraw& g = r.m_graph;
  r.m_sweepStepSegKind = step ? plotkind::kSsfRunStepSegment : plotkind::kSsfRunSweepSegment;
  g.m_nPlotKind = step ? plotkind::kSsfRunStepSegment : plotkind::kSsfRunSweepSegment;
  // The segment's curves join nothing drawn before, in either pane.
  NewLine();
  for (auto& line : r.m_paneLines) line.valid = false;
  TextArea();
  if (clear) Clear(true);
  g.m_bXReversed = r.GetXAxisFlip();
  if (!dual) {
    Frame(x0, x1);
    return;
  }
  const float left[4] = {x0, x1, -r.m_yRange, r.m_yRange};
  const float right[4] = {x0, x1, -r.m_yRange2, r.m_yRange2};
  std::copy(left, left + 4, r.m_plotArea);
  std::copy(right, right + 4, r.m_plotAreaHalf);
  // Each pane titled by its list (the second: the voltage), its ranges kept as drawn.
  for (const Pane pane : {Pane::kFirst, Pane::kSecond}) {
    Select(pane);
    // m_nPlotKind2 changes per pane and goes back to the current list after the loop, so later
    // titles do not carry the voltage setting.
    g.m_nPlotKind2 = pane == Pane::kSecond ? plotkind::kSsfVoltage : plotkind::kSsfCurrent;
    g.DrawAxisTitles();
    if (!dc_) continue;
    g.DrawXAxis(*dc_), g.DrawYAxis(*dc_);
    g.StoreRanges(pane == Pane::kSecond ? r.m_plotAreaHalf : r.m_plotArea);
  }
  g.m_nPlotKind2 = plotkind::kSsfCurrent;
  TextArea();
}

// Takes a printf-style format, so the arguments must match it in type and number. line_ is cleared
// first because AppendFormatV adds to what is there.
void RunRecorder::StatusF(const char* fmt, ...) {
  line_.clear();
  va_list ap;
  va_start(ap, fmt);
  platform::AppendFormatV(line_, fmt, ap);
  va_end(ap);
  plot_->StatusLine(line_);
}

void RunRecorder::Note(const std::string& text, int x) { plot_->Text(x, run_.m_statusY2, text); }

// The argument's type decides what is stored: Value(1.0f) hands over a float, while Value(1) takes
// the integer overload and hands over an integer word.
void RunRecorder::Value(float v) { run_.WriteTmpValue(&v); }

void RunRecorder::Value(std::int32_t word) { run_.WriteTmpValue(&word); }

void RunRecorder::HeaderValue(std::int32_t word) { run_.KeepTmpHeaderValue(&word); }

void RunRecorder::ReviseValuesBefore(float x, float y1, float y2) {
  // The order x, y1, y2 is the order in which the three values replace those of the record.
  const float values[] = {x, y1, y2};
  run_.RewriteTmpRecordBefore(values, 3);
}

// Flushes the record first, so the point is written out even when no redraw is due. Returns true
// if the plot was redrawn, which tells the caller that what it drew itself may have been replaced.
bool RunRecorder::EndPoint() {
  run_.FlushTmpRecord();
  if (!run_.RedrawDue()) return false;
  run_.NoteRedraw();
  plot_->Redraw();
  return true;
}
