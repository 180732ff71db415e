// Between a technique's acquisition loop and the live plot. A loop stores each
// point in the run's arrays and hands the recorder what follows from it: the
// values of the point for the retrieve file, the points shown in the live plot,
// and the end of the point. The recorder writes the retrieve file, forwards the
// points to the live plot in the order given and, at the end of a point, lets the
// live plot draw itself again from the stored points when the view asked for it
// (a paint during the run; at most once in RunPlotState::kRedrawIntervalMs, as the waits do),
// so no loop draws a point, redraws the plot, writes the file or looks at the request
// itself.
#pragma once
#include <cstdint>
#include <limits>
#include <string>

namespace platform {
class DrawContext;
}
class CRun;

// What the recorder asks of the live plot.
class LivePlot {
 public:
  virtual ~LivePlot() = default;
  // One point in the present pane, folded into its y range; a line joins it to the
  // pane's last point.
  virtual void Point(float x, float y) = 0;
  // An impedance point: log |Z| and the negated phase against log frequency, or -Z''
  // against Z' (by the view's choice); for the trends against time or potential.
  virtual void Impedance(float frequency, float zr, float zi) = 0;
  virtual void ImpedanceTrend(float x, float zr, float zi) = 0;
  // The two empty panes of the impedance points over x0 ... x1: log |Z| (0 to 2) on the
  // left titled by plot kind firstKind, the negated phase (-5 to 45 degrees) on the
  // right titled by firstKind + 1.
  virtual void ImpedanceFrame(float x0, float x1, std::int32_t firstKind) = 0;
  // A status line of the plot's window at row y.
  virtual void Status(int y, const std::string& text) = 0;
  // The whole plot again from the points stored so far.
  virtual void Redraw() = 0;

  // The single-pane loops' texts and axis growth.
  // A text of the plot's window at (x, y) of the present mapping, on the background.
  virtual void Text(int x, int y, const std::string& text) = 0;
  // The status line (the first status row, x 100) in the present mapping, kept as
  // the run's status text.
  virtual void StatusLine(const std::string& text) = 0;
  // The y axis grown, when needed, to hold y: a wider frame and the stored points again
  // (without a canvas the range alone).
  virtual void GrowY(float y) = 0;
  // A single pane over the whole client: time 0 ... xEnd (1 when xEnd is none) against
  // yLo ... yHi (0.1 wide when none), both axes without titles; the ranges kept as
  // drawn. fresh: the live plot set up anew first, the whole client's mapping after.
  virtual void TimeFrame(float xEnd, float yLo, float yHi, bool fresh) = 0;
  // The time axis doubled (never beyond cap) when t passes its end, with a fresh frame
  // whose line starts anew; keep: the new end kept as the plot's range. True when it
  // grew (the loop then plots its stored points again).
  virtual bool GrowTime(float t, float cap, bool keep) = 0;
  // The y range widened by whole steps until it holds y, and kept; the plot drawn
  // again when it widened.
  virtual void StepY(float y, float step) = 0;
  // The plot cleared for a run's next phase: titles, pens and fonts anew, the background.
  virtual void NextPhase() = 0;
  // The y axis alone over the whole client (a run that shows counts, no points).
  virtual void YAxisAlone() = 0;
  // The whole client as the mapping of the texts that follow (after a point drawn
  // in one of several panes).
  virtual void TextArea() = 0;

  // The acquisition loops' panes (a live plot without them ignores these): one, or two
  // side by side with the second channel on the right.
  enum class Pane { kFirst, kSecond };
  // The empty pane over x0 ... x1 and the run's y range, its titles and axes; with two,
  // the second a voltage when asked (its axis from 10 uV), titled so by the voltage
  // channel, or by plot kinds: firstKind on the left and firstKind + 1 on the right,
  // the voltage channel left as it is. The ranges are kept as the axes round them out;
  // the whole client is the mapping after two.
  virtual void Frame(float x0, float x1) {}
  virtual void DualFrame(float x0, float x1, bool voltage, std::int32_t firstKind) {}
  // Drawing from now on in a pane of two (TextArea: the whole client again); GrowY
  // then grows that pane's axis.
  virtual void Select(Pane pane) {}
  // The present y range set to y0 ... y1 (not kept as the pane's); with draw, the titles
  // and axes drawn over the pane, its points left standing.
  virtual void YRange(float y0, float y1, bool draw) {}
  // The present drawing area cleared; its titles set first when asked (a frame follows).
  virtual void Clear(bool titles) {}
  // The y axis of a log10 pane (Tafel's current) widened by tenths to hold y.
  virtual void GrowLogY(float y) {}
  // Whether the plot is drawn at all (the loops skip their texts and growth when not).
  virtual bool Shown() const { return true; }

  // Chronopotentiometry's panes. A pane's title selectors: the plot kind, the
  // voltage-channel and second-channel-current flags; -1 keeps one as it is.
  struct Titles {
    std::int32_t kind = -1, voltage = -1, secondCurrent = -1;
    std::int32_t noise = -1;  // the signals of a noise run
  };
  virtual void SetTitles(Titles titles) {}
  // A pane's first frame over range (x0, x1, y0, y1), kept as the pane's: titles and axes;
  // voltage: the pane's axis grows from 10 uV.
  virtual void PaneAxes(Pane pane, const float* range, bool voltage) {}
  // The whole client over range (x0, x1, y0, y1), kept as the first pane's: titles and axes.
  virtual void WholeAxes(const float* range) {}
  // The whole client's y range widened by whole steps to hold y and its time axis
  // doubled when t passes its end, both kept; the plot drawn again when either grew.
  virtual void GrowSteps(float t, float y, float step) {}
  // When t passes the pane's kept time end: the titles set, the end doubled (kept as
  // the axis draws it) and the pane drawn again with its n stored points (x[j], y[j]);
  // true then.
  virtual bool WidenPane(Pane pane, float t, Titles titles, const float* x, const float* y, std::int32_t n) {
    return false;
  }
  // Both panes widened together when t passes the first's kept time end, each titled
  // as given, the second on the first's time axis, the end doubled but never beyond
  // cap (each kept as its axis draws it); the whole client after; true when they grew.
  virtual bool WidenPanes(double t, Titles first, Titles second, const float* x, const float* y1, const float* y2,
                          std::int32_t n, float cap) {
    return false;
  }
  // The time-based loops' stacked panes ("Scales during Run"): one plot, two side by
  // side (channel 2 right), or `scales` panes per channel stacked, in a column per channel.
  struct Stack {
    bool dual = false;           // two channels
    bool aux = false;            // the second channel is a voltage (its plot titled so)
    bool variant1Right = false;  // the right plot takes title variant 1
    int scales = 1;              // panes per channel, 1-3
  };
  // Every pane or plot of the layout over x0 ... x1, in drawing order, cleared first
  // when asked (two plots keep their ranges as the axes round them out); the whole
  // client is the mapping after.
  virtual void Stacked(const Stack& s, float x0, float x1, bool clear) {}
  // Drawing from now on in stacked pane k (0-based) of channel c, in its y range.
  virtual void StackPane(bool dual, int c, int k) {}
  // The next point starts a new line (not joined to the last).
  virtual void NewLine() {}

  // A run of its own on a cleared plot (surface interrogation's substrate and probe
  // runs): titled by plot kind `kind`, x running right to left when xReversed, pens and
  // fonts anew, the background cleared; then the pane over x0 ... x1 as Frame.
  virtual void ClearedFrame(float x0, float x1, std::int32_t kind, bool xReversed) {}

  // The sweep-step segments. A segment's frame over x0 ... x1 on the run's y range: a
  // sweep over potential, a step over time (its plot kind and x-axis direction),
  // cleared first when asked; its curves start anew. dual: two panes side by side,
  // the second channel's voltage on the right on the run's second range, the ranges
  // kept as the axes draw them, the whole client the mapping after.
  virtual void SegmentFrame(float x0, float x1, bool step, bool clear, bool dual) {}
};

// The runner's live plot on a loop's canvas (none: nothing is drawn). A sweep-step
// run shows the points of its present segment only: from `first` on (ShowFrom); its
// GrowY then widens the present pane's run range by the step rule and draws those
// points again.
class RunLivePlot final : public LivePlot {
 public:
  RunLivePlot(CRun& run, platform::DrawContext* dc) : run_(run), dc_(dc) {}
  void Point(float x, float y) override;
  void Impedance(float frequency, float zr, float zi) override;
  void ImpedanceTrend(float x, float zr, float zi) override;
  void ImpedanceFrame(float x0, float x1, std::int32_t firstKind) override;
  void Status(int y, const std::string& text) override;
  void Redraw() override;
  void Text(int x, int y, const std::string& text) override;
  void StatusLine(const std::string& text) override;
  void GrowY(float y) override;
  void TimeFrame(float xEnd, float yLo, float yHi, bool fresh) override;
  bool GrowTime(float t, float cap, bool keep) override;
  void StepY(float y, float step) override;
  void NextPhase() override;
  void YAxisAlone() override;
  void TextArea() override;
  void Frame(float x0, float x1) override;
  void DualFrame(float x0, float x1, bool voltage, std::int32_t firstKind) override;
  void Select(Pane pane) override;
  void YRange(float y0, float y1, bool draw) override;
  void Clear(bool titles) override;
  void GrowLogY(float y) override;
  bool Shown() const override { return dc_ != nullptr; }
  void SetTitles(Titles titles) override;
  void PaneAxes(Pane pane, const float* range, bool voltage) override;
  void WholeAxes(const float* range) override;
  void GrowSteps(float t, float y, float step) override;
  bool WidenPane(Pane pane, float t, Titles titles, const float* x, const float* y, std::int32_t n) override;
  bool WidenPanes(double t, Titles first, Titles second, const float* x, const float* y1, const float* y2,
                  std::int32_t n, float cap) override;
  void Stacked(const Stack& s, float x0, float x1, bool clear) override;
  void StackPane(bool dual, int c, int k) override;
  void NewLine() override;
  void ClearedFrame(float x0, float x1, std::int32_t kind, bool xReversed) override;
  void SegmentFrame(float x0, float x1, bool step, bool clear, bool dual) override;
  void ShowFrom(std::int32_t first);
  // The status line held back, drawn now (the loop has ended).
  void ShowHeldStatus();

 private:
  CRun& run_;
  platform::DrawContext* dc_;
  bool second_ = false;       // the second of two panes selected
  void Widen(Pane pane, const float* x, const float* y, std::int32_t n,
             float cap = std::numeric_limits<float>::infinity());
  // Titles, pens and fonts anew, the background cleared.
  void Restart();
  // Titles, the present pane cleared when asked, axes (a pane of the stacked layout).
  void StackFrame(bool clear);
};

class RunRecorder {
 public:
  // The run's own live plot on the loop's canvas.
  RunRecorder(CRun& run, platform::DrawContext* dc) : run_(run), own_(run, dc), plot_(&own_) {}
  // Another live plot.
  RunRecorder(CRun& run, LivePlot& plot) : run_(run), own_(run, nullptr), plot_(&plot) {}
  // The last status line stays shown: one held back by the screen's rate is drawn now.
  ~RunRecorder() { own_.ShowHeldStatus(); }
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // A value of the point being stored, appended to the retrieve file (4 bytes,
  // in the order given). Words of a block's header go as whole numbers.
  void Value(float v);
  void Value(std::int32_t word);
  // A word of the run's own header in the retrieve file, before its points: it waits with the
  // file's header for the run's first value (a run stopped before it leaves the last run's file).
  void HeaderValue(std::int32_t word);
  template <class... V>
  void Values(V... v) {
    (Value(v), ...);
  }
  // The values of the point before the present one, settled after they were written: its
  // record in the retrieve file is written again (RunData::RewriteTmpRecordBefore).
  void ReviseValuesBefore(float x, float y1, float y2);
  // A point of the live plot in its present pane.
  void Plot(float x, float y) { plot_->Point(x, y); }
  // An impedance point of the live plot (A.C. impedance; the trends).
  void Impedance(float frequency, float zr, float zi) { plot_->Impedance(frequency, zr, zi); }
  void ImpedanceTrend(float x, float zr, float zi) { plot_->ImpedanceTrend(x, zr, zi); }
  // The impedance panes before the first point; a status line.
  void ImpedanceFrame(float x0, float x1, std::int32_t firstKind) { plot_->ImpedanceFrame(x0, x1, firstKind); }
  void Status(int y, const std::string& text) { plot_->Status(y, text); }
  // The end of a stored point: its values go to the retrieve file (one write), and when the
  // view asked for a redraw and the last one is long enough ago, the live plot draws itself
  // again now from the stored points. True when it redrew.
  bool EndPoint();
  // The live plot drawn again now (a loop that has changed the plot's layout).
  void Redraw() { plot_->Redraw(); }
  // The status line formatted (printf-style, the program's number formats) into a
  // buffer that is reused: nothing is allocated per point.
  void StatusF(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // A note on the second status row (an overflow, a limit), from x on.
  void Note(const std::string& text, int x = 100);
  // A text of the plot's window at (x, y); the y axis grown to hold y.
  void Text(int x, int y, const std::string& text) { plot_->Text(x, y, text); }
  void GrowY(float y) { plot_->GrowY(y); }
  void TimeFrame(float xEnd, float yLo, float yHi, bool fresh = false) { plot_->TimeFrame(xEnd, yLo, yHi, fresh); }
  bool GrowTime(float t, float cap = kNoCap, bool keep = true) { return plot_->GrowTime(t, cap, keep); }
  void StepY(float y, float step) { plot_->StepY(y, step); }
  void NextPhase() { plot_->NextPhase(); }
  static constexpr float kNoCap = std::numeric_limits<float>::infinity();
  void YAxisAlone() { plot_->YAxisAlone(); }
  void TextArea() { plot_->TextArea(); }
  // The status line as given; the acquisition loops' panes (LivePlot).
  void StatusLine(const std::string& text) { plot_->StatusLine(text); }
  void Frame(float x0, float x1) { plot_->Frame(x0, x1); }
  void DualFrame(float x0, float x1, bool voltage, std::int32_t firstKind = -1) {
    plot_->DualFrame(x0, x1, voltage, firstKind);
  }
  void Select(LivePlot::Pane pane) { plot_->Select(pane); }
  void YRange(float y0, float y1, bool draw) { plot_->YRange(y0, y1, draw); }
  void Clear(bool titles) { plot_->Clear(titles); }
  void GrowLogY(float y) { plot_->GrowLogY(y); }
  bool Shown() const { return plot_->Shown(); }
  // Chronopotentiometry's panes (LivePlot).
  void SetTitles(LivePlot::Titles titles) { plot_->SetTitles(titles); }
  void PaneAxes(LivePlot::Pane pane, const float* range, bool voltage = false) {
    plot_->PaneAxes(pane, range, voltage);
  }
  void WholeAxes(const float* range) { plot_->WholeAxes(range); }
  void GrowSteps(float t, float y, float step) { plot_->GrowSteps(t, y, step); }
  bool WidenPane(LivePlot::Pane pane, float t, LivePlot::Titles titles, const float* x, const float* y,
                 std::int32_t n) {
    return plot_->WidenPane(pane, t, titles, x, y, n);
  }
  bool WidenPanes(double t, LivePlot::Titles first, LivePlot::Titles second, const float* x, const float* y1,
                  const float* y2, std::int32_t n, float cap = kNoCap) {
    return plot_->WidenPanes(t, first, second, x, y1, y2, n, cap);
  }
  // The stacked panes (LivePlot::Stack).
  void Stacked(const LivePlot::Stack& s, float x0, float x1, bool clear) { plot_->Stacked(s, x0, x1, clear); }
  void StackPane(bool dual, int c, int k) { plot_->StackPane(dual, c, k); }
  void NewLine() { plot_->NewLine(); }
  // A run's own cleared plot and its pane (LivePlot::ClearedFrame).
  void ClearedFrame(float x0, float x1, std::int32_t kind, bool xReversed) {
    plot_->ClearedFrame(x0, x1, kind, xReversed);
  }
  // A sweep-step segment's frame (LivePlot).
  void SegmentFrame(float x0, float x1, bool step, bool clear, bool dual) {
    plot_->SegmentFrame(x0, x1, step, clear, dual);
  }
  // A sweep-step run: the live plot shows the points from `first` on.
  void ShowFrom(std::int32_t first) { own_.ShowFrom(first); }

 private:
  CRun& run_;
  RunLivePlot own_;
  LivePlot* plot_;
  std::string line_;  // the status line's buffer
};
