// Number formats, parameter list lines, header and results text, and the paint hand-offs.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>

#include "base/plotkind.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "dataproc/dataproc.h"
#include "dataproc/procdlgs.h"
#include "instrument/runflags.h"
#include "platform/text.h"
#include "setup/techselect.h"
#include "support/text_places.h"
#include "view_fixture.h"

namespace {

// A view on the fixture's document, painted onto a recorder.
template <class Context = platform::RecordingContext>
struct PaintedOn {
  CEcView view;
  Context dc{{1600, 1000}};
  explicit PaintedOn(CEcDoc& d) { d.AddView(&view); }
  ~PaintedOn() { view.GetDocument()->RemoveView(&view); }
  std::vector<std::string> Paint() {
    dc.Clear();
    view.OnDraw(dc);
    return dc.Texts();
  }
};
using Painted = PaintedOn<>;

// Text as a screen measures it: a font is a whole number of pixels high with a pixel of leading,
// however a scale made it (the recorder's fonts shrink in exact proportion).
struct WholePixelFonts : platform::RecordingContext {
  using RecordingContext::RecordingContext;
  platform::Size TextExtent(const std::string& text) override {
    platform::Size s = RecordingContext::TextExtent(text);
    const long long device = std::llabs(static_cast<long long>(GetMapping().viewportExt.cy));
    const long long logical = std::llabs(static_cast<long long>(GetMapping().windowExt.cy));
    if (device == 0 || logical == 0) return s;
    const long long pixels = (s.cy * device + logical - 1) / logical + 1;
    s.cy = static_cast<int>((pixels * logical + device - 1) / device);
    return s;
  }
};

bool Has(const std::vector<std::string>& t, const std::string& s) { return std::find(t.begin(), t.end(), s) != t.end(); }

TEST_F(ViewTest, FormatValueAndExp) {
  CEcView v;
  struct Case { float v; const char* text; } cases[] = {
      {0.1f, "0.1"},     {-0.5f, "-0.5"},   {3.14159f, "3.142"}, {12.5f, "12.5"},  {12.04f, "12."},
      {99.99f, "100."},  {150.4f, "150"},   {400, "400"},        {2.0004f, "2."},  {1000, "1000"},
      {1000.5f, "1e+3"}, {5000, "5e+3"},    {0.001f, "0.001"},   {0.0167f, "0.0167"}, {0.0005f, "5e-4"},
      {0.000015f, "1.5e-5"}, {-0.000000234f, "-2.34e-7"}, {1e-12f, "1e-12"}, {0.0f, "0"}, {-0.0f, "0"},
      {2.00005f, "2"},   {1.2345f, "1.235"}, {12.345f, "12.3"}};
  for (const auto& c : cases) EXPECT_EQ(v.FormatValue(c.v), c.text) << c.v;
  EXPECT_EQ(v.FormatExp(0.000123f, 2), "1.23e-4");
  EXPECT_EQ(v.FormatExp(1.5e12f, 1), "1.5e+12");
  EXPECT_EQ(v.FormatExp(0.00001f, 0), "1e-5");
  EXPECT_EQ(v.FormatFixed(1.0f, 9), "1.000000");
}

TEST_F(ViewTest, ParameterListOfEveryTechnique) {
  CEcDoc& d = *doc_;
  ExperimentParams& p = d.m_snapshot;
  p.m_initE = 0.2f, p.m_highE = 0.5f, p.m_lowE = -0.1f, p.m_finalE = 0, p.m_scanRate = 0.01f, p.m_segments = 2;
  p.m_si = 0.001f, p.m_quietTime = 2, p.m_sensitivity = 1e-6f, p.m_incrE = 0.004f, p.m_amplitude = 0.05f;
  p.m_freq = 15, p.m_pulseWidth = 0.05f, p.m_runTime = 100, p.m_autoSens = 1;
  p.m_stepE[0] = 0.1f, p.m_stepE[1] = 0.2f;
  p.m_stepTime[0] = 1, p.m_stepTime[1] = 2, p.m_stepTime[2] = 0, p.m_stepTime[3] = 0, p.m_stepTime[4] = 0, p.m_stepTime[5] = 0;
  // technique, plot kind, the lines in order
  struct Case { int tech, kind; std::vector<std::string> lines; } cases[] = {
      {0, 0, {"Init E (V) = 0.2", "High E (V) = 0.5", "Low E (V) = -0.1", "Final E (V) = 0", "Init P/N = N",
              "Scan Rate (V/s) = 0.01", "Segment = 2", "Smpl Interval (V) = 0.001", "Quiet Time (s) = 2"}},
      {4, 0, {"Init E (V) = 0.2", "High E (V) = 0.5", "Low E (V) = -0.1", "Init P/N = N", "Step = 2",
              "Pulse Width (s) = 0.05", "Smpl Intvl (s) = 0.001", "Quiet Time (s) = 2", "Auto Sens"}},
      {8, 0, {"Init E (V) = 0.2", "Final E (V) = 0", "Incr E (V) = 0.004", "Amplitude (V) = 0.05",
              "Frequency (Hz) = 15", "Quiet Time (s) = 2", "Auto Sens"}},
      {11, 0, {"Init E (V) = 0.2", "Smpl Intvl (s) = 0.001", "Run Time (s) = 100", "Quiet Time (s) = 2", "Auto Sens"}},
      {27, 13, {"Quiet Time (s) = 2", "Auto Sens", "All Step Segments"}},
      {29, 0, {"E1 (V) = 0.1", "T1 (s) = 1", "E2 (V) = 0.2", "T2 (s) = 2", "Cycle = 2", "Smpl Intvl (s) = 0.001",
               "Quiet Time (s) = 2", "Auto Sens"}},
      {26, 0, {"Smpl Intvl (s) = 0.001", "Run Time (s) = 100"}},
      {35, 0, {}},
      {50, 0, {}},
  };
  for (const auto& c : cases) {
    d.m_technique = c.tech, d.m_graphType = c.kind;
    p.m_technique = c.tech;
    CEcView v;
    d.AddView(&v);
    platform::RecordingContext dc;
    v.DrawParamList(dc);
    d.RemoveView(&v);
    EXPECT_EQ(dc.Texts(), c.lines) << c.tech;
  }
  // A CV at more than 0.0100001 V/s shows its sensitivity line even with auto sensitivity.
  d.m_technique = p.m_technique = 0;
  p.m_scanRate = 0.0101f;
  CEcView v;
  d.AddView(&v);
  platform::RecordingContext dc;
  v.DrawParamList(dc);
  d.RemoveView(&v);
  EXPECT_TRUE(Has(dc.Texts(), "Auto Sens"));
}

// After Data Proc > Integration the voltammogram is a charge without peaks: the results column
// shows no segment headings with nothing under them.
TEST_F(ViewTest, IntegratedVoltammogramHasNoEmptySegmentHeadings) {
  CEcDoc& d = *doc_;
  MakeCv(d, 1000);
  d.m_snapshot.paramValue19 = 0.2f, d.m_snapshot.paramValue20 = 1.0f, d.m_snapshot.paramValue21 = 1e-9f;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showBaselineScreen = 1;
  g_reportPeakPotential = g_reportPeakCurrent = 1;
  g_reportHalfPeak = g_reportPeakArea = 0;
  g_cathodicPositive = 0;
  d.m_dataDrawn = 1;
  Painted pv(d);
  for (bool integrated : {false, true}) {
    SCOPED_TRACE(integrated);
    if (integrated) d.OnDataProcIntegration();
    d.PreparePlotData();
    const auto texts = pv.Paint();
    int headings = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].rfind("Segment ", 0) != 0 || texts[i].back() != ':') continue;
      ++headings;
      ASSERT_LT(i + 1, texts.size()) << texts[i];
      EXPECT_TRUE(texts[i + 1].rfind("Ep = ", 0) == 0 || texts[i + 1].rfind("ip = ", 0) == 0)
          << texts[i] << " then " << texts[i + 1];
    }
    EXPECT_EQ(headings, integrated ? 0 : 2);
  }
}

TEST_F(ViewTest, HeaderAndResultsOfAKnownVoltammogram) {
  CEcDoc& d = *doc_;
  MakeCv(d, 1000);
  d.m_snapshot.paramValue19 = 0.2f;   // peak search range
  d.m_snapshot.paramValue20 = 1.0f;    // maximum half width
  d.m_snapshot.paramValue21 = 1e-9f;   // threshold current
  d.PreparePlotData();
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showBaselineScreen = 1;
  g_reportPeakPotential = g_reportPeakCurrent = 1;
  g_reportHalfPeak = g_reportPeakArea = 0;
  g_cathodicPositive = 0;  // anodic currents positive, as the fixture has them
  d.m_dataDrawn = 1;
  Painted pv(d);
  const auto texts = pv.Paint();
  EXPECT_TRUE(Has(texts, "Jan. 5, 2009   14:03:07"));
  EXPECT_TRUE(Has(texts, "Tech: Cyclic Voltammetry"));
  EXPECT_TRUE(Has(texts, "File: cv-test.bin"));
  EXPECT_TRUE(Has(texts, "Test voltammogram"));
  EXPECT_TRUE(Has(texts, "Segment 1:"));
  EXPECT_TRUE(Has(texts, "Segment 2:"));
  // One peak per segment at 0.25 V; the heights are 1e-6 A and 0.8e-6 A.
  std::vector<std::string> ep, ip;
  for (const auto& t : texts) {
    if (t.rfind("Ep = ", 0) == 0) ep.push_back(t);
    if (t.rfind("ip = ", 0) == 0) ip.push_back(t);
  }
  ASSERT_EQ(ep.size(), 2u);
  EXPECT_EQ(ep[0], "Ep = 0.250V");
  EXPECT_EQ(ep[1], "Ep = 0.250V");
  ASSERT_EQ(ip.size(), 2u);
  double v = 0;
  ASSERT_TRUE(platform::ScanDouble(ip[0].substr(5), v));
  EXPECT_NEAR(std::fabs(v), 1e-6, 0.1e-6);
  // The visible range is back to the shown segments afterwards.
  EXPECT_EQ(Range(), std::make_pair(0, 2000));
  // Result switch on, baseline off: text but no inverted marks.
  g_showBaselineScreen = 0;
  pv.Paint();
  int inverted = 0;
  for (const auto& op : pv.dc.Ops())
    if (op.rop == platform::RasterOp::Not && op.kind == platform::DrawOp::Kind::Line) ++inverted;
  EXPECT_EQ(inverted, 0);
}

// The peak search of the results is kept from paint to paint while the data and the settings
// stay: a second paint shows what the first did, and a paint after the data (a single point
// of them too) or a setting changed shows what a new view shows.
TEST_F(ViewTest, ResultsFollowTheDataFromPaintToPaint) {
  CEcDoc& d = *doc_;
  MakeCv(d, 1000);
  d.m_snapshot.paramValue19 = 0.2f, d.m_snapshot.paramValue20 = 1.0f, d.m_snapshot.paramValue21 = 1e-9f;
  d.PreparePlotData();
  g_showResultScreen = g_showBaselineScreen = 1;
  g_reportPeakPotential = g_reportPeakCurrent = 1;
  g_cathodicPositive = 0;
  d.m_dataDrawn = 1;
  Painted pv(d);
  const auto first = pv.Paint();
  const auto firstOps = pv.dc.Ops().size();
  EXPECT_EQ(pv.Paint(), first);
  EXPECT_EQ(pv.dc.Ops().size(), firstOps);
  auto fresh = [&] {
    Painted other(d);
    return other.Paint();
  };
  const std::function<void()> changes[] = {
      [&] {  // the peaks move to 0.3 V
        for (int i = 0; i < 2000; ++i) {
          const float e = d.m_workX[i];
          const float g = std::exp(-((e - 0.3f) * (e - 0.3f)) / (2 * 0.02f * 0.02f));
          d.m_workY[i] = i < 1000 ? 1e-6f * g + 1e-8f : -0.8e-6f * g - 1e-8f;
        }
        d.PreparePlotData();
      },
      // One point of the current, then one of the potential, at the forward peak.
      [&] { d.m_workY[600] *= 1.25f, d.PreparePlotData(); }, [&] { d.m_workX[600] += 0.002f, d.PreparePlotData(); },
      [&] { d.m_snapshot.paramValue19 = 0.02f; },  // a search range narrower than the peaks
  };
  for (const auto& change : changes) {
    const auto before = pv.Paint();
    change();
    const auto after = pv.Paint();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, fresh());
  }
}

// Save As names the data as the user typed the name (Linux names differ by case), in the
// window title and the plot header, and the view is asked to repaint at once with the new name.
TEST_F(ViewTest, SaveAsShowsTheNameAsTypedAtOnce) {
  struct CountingView : CEcView {
    int updates = 0;
    void OnUpdate() override {
      ++updates;
      CEcView::OnUpdate();
    }
  };
  CEcDoc& d = *doc_;
  MakeCv(d, 50);
  d.PreparePlotData();
  d.m_dataDrawn = 1;
  g_showHeaderScreen = 1;
  CountingView view;
  d.AddView(&view);
  auto paint = [&] {
    platform::RecordingContext dc{{1600, 1000}};
    view.OnDraw(dc);
    return dc.Texts();
  };
  EXPECT_TRUE(Has(paint(), "File: cv-test.bin"));
  std::filesystem::create_directories(home_.path("Data"));
  host_->fileAnswers.push_back({home_.path("Data/Run1")});
  d.OnFileSaveAs();
  EXPECT_TRUE(std::filesystem::exists(home_.path("Data/Run1.bin")));
  EXPECT_EQ(d.Title(), "Run1.bin");
  EXPECT_EQ(view.updates, 1);
  EXPECT_TRUE(Has(paint(), "File: Run1.bin"));
  d.RemoveView(&view);
  // Opening it through the dialog keeps the case too.
  host_->fileAnswers.push_back({home_.path("Data/Run1.bin")});
  CDataFile rec(static_cast<std::size_t>(g_maxPoints));
  rec.m_typeWord = g_cfgMagic;
  ASSERT_EQ(rec.OpenDialog(), 1);
  EXPECT_EQ(rec.m_fileName, "Run1");
}

// The view follows the document at once: a new technique takes the old data off it, and
// Peak Definition's OK with a changed report option redraws the results.
TEST_F(ViewTest, TheViewFollowsTechniqueAndPeakDefinitionAtOnce) {
  using platform::Dialog;
  struct CountingView : CEcView {
    int updates = 0;
    void OnUpdate() override {
      ++updates;
      CEcView::OnUpdate();
    }
  };
  CEcDoc& d = *doc_;
  MakeCv(d, 1000);
  d.m_snapshot.paramValue19 = 0.2f, d.m_snapshot.paramValue20 = 1.0f, d.m_snapshot.paramValue21 = 1e-9f;
  d.m_snapshot.m_incrE = 0.001f;
  d.PreparePlotData();
  d.m_dataDrawn = 1;
  d.m_dataSaved = 1;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = 1;
  g_reportPeakPotential = g_reportPeakCurrent = g_reportHalfPeak = 1;
  g_reportPeakArea = 0;
  g_cathodicPositive = 0;  // anodic currents positive, as the fixture has them
  CountingView view;
  d.AddView(&view);
  auto paint = [&] {
    platform::RecordingContext dc{{1600, 1000}};
    view.OnDraw(dc);
    return dc.Texts();
  };
  auto count = [](const std::vector<std::string>& t, const std::string& head) {
    return std::count_if(t.begin(), t.end(), [&](const std::string& s) { return s.rfind(head, 0) == 0; });
  };
  auto texts = paint();
  EXPECT_TRUE(Has(texts, "Tech: Cyclic Voltammetry"));
  EXPECT_EQ(count(texts, "Eh = "), 2);

  host_->dialogScripts.push_back([](Dialog& g) {
    g.Command(CPeakGE::IDC_HALF);  // untick "Half peak potential"
  });
  d.OnGraphicsPeakDefinition();
  EXPECT_EQ(g_reportHalfPeak, 0);
  EXPECT_EQ(view.updates, 1);
  texts = paint();
  EXPECT_EQ(count(texts, "Eh = "), 0);
  EXPECT_EQ(count(texts, "Ep = "), 2);

  host_->dialogScripts.push_back([](Dialog& g) {
    g.SetSel(CM2360::kListId, 3);  // Tafel Plot
    g.Command(CM2360::kListId, Dialog::Notify::SelChange);
  });
  host_->dialogScripts.push_back([](Dialog& g) { g.Command(platform::kIdcCancel); });  // its parameters
  d.OnSetupTechnique();
  ASSERT_EQ(d.m_technique, 3);
  EXPECT_EQ(view.updates, 2);
  EXPECT_FALSE(d.HasData());
  texts = paint();
  EXPECT_FALSE(Has(texts, "Tech: Cyclic Voltammetry"));
  EXPECT_EQ(count(texts, "Ep = "), 0);
  d.RemoveView(&view);
}

TEST_F(ViewTest, PaintPostsLongWorkAndReturns) {
  CEcDoc& d = *doc_;
  MakeCv(d, 10);
  d.PreparePlotData();
  int runs = 0;
  d.m_runExperimentHook = [&](platform::View&) { ++runs; };
  d.m_runRequested = 1;
  d.m_dataDrawn = 1;
  Painted pv(d);
  EXPECT_TRUE(pv.Paint().empty());
  EXPECT_EQ(d.m_runStarted, 1);
  d.m_runControl.redrawRequested = 0;
  pv.Paint();  // a paint during the run only asks the run to redraw
  EXPECT_EQ(d.m_runControl.redrawRequested, 1);
  host_->DrainPosted();
  EXPECT_EQ(runs, 1);
  d.m_runRequested = 0;
  // A plot made invalid is drawn by the next paint.
  d.m_dataDrawn = 0;
  EXPECT_TRUE(pv.Paint().empty());
  EXPECT_EQ(d.m_dataDrawn, 1);
  // Point interval 3 (step 4) over 10 points plots 0, 4, 8, 9.
  std::vector<std::int64_t> seen;
  WalkRange(0, 10, PointIntervalStep(3), [&](std::int64_t i) { seen.push_back(i); });
  EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 4, 8, 9}));
}

TEST_F(ViewTest, CoordinateMapsAndFitLineEnds) {
  CEcDoc& d = *doc_;
  g_potentialAxisLeft = 0;
  CEcView v;
  d.AddView(&v);
  v.m_fXMin = 0, v.m_fXMax = 1, v.m_fYMin = 0, v.m_fYMax = 1;
  EXPECT_EQ(v.DataToPixelX(1.0f), 9500);
  EXPECT_EQ(v.DataToPixelY(0.0f), 2000);
  g_potentialAxisLeft = 1;
  d.m_technique = 6;  // DPV: potential axis, reversed
  EXPECT_EQ(v.DataToPixelX(0.0f), 9500);
  EXPECT_FLOAT_EQ(v.PixelToDataX(9500), 0.0f);
  g_potentialAxisLeft = 0;
  // A line steeper than the box is cut at the visible Y range.
  v.m_fResult[0] = 4, v.m_fResult[1] = 0;
  v.m_nMarkLines = 1;
  v.SetFitLineSegment(0, 0.5f, 1);
  EXPECT_EQ(v.m_ptLine2Start, (platform::Point{2000, 2000}));
  EXPECT_EQ(v.m_ptLine2End, (platform::Point{3875, 9500}));
  EXPECT_EQ(v.m_nMarkLines, 2);
  v.m_nMarkLines = 0;
  v.StoreFitLinePoint(0.5f, 0.5f, 1);
  EXPECT_EQ(v.m_nMarkLines, 1);
  v.StoreLine3Point(1.5f, 0.5f, 0);
  EXPECT_EQ(v.m_ptLine3Start, (platform::Point{0, 0}));
  v.StoreLine3Point(1.0f, 1.0f, 1);
  EXPECT_EQ(v.m_ptLine3End, (platform::Point{9500, 9500}));
  d.RemoveView(&v);
}

}  // namespace

// Linear sweep of a solar cell: the current plot (choice 2) and the power plot (choice 3)
// give the short-circuit current, the open-circuit potential, the maximum power point and
// the fill factor; with a current density, Jsc and the efficiency.
TEST_F(ViewTest, SolarCellResultsOfTheCurrentAndPowerPlots) {
  const int n = 701;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = -0.1f + 0.001f * static_cast<float>(i);
    y[i] = static_cast<float>(-1e-3 + 1e-9 * (std::exp(x[i] / 0.0257) - 1));
  }
  SetData(1, n, x, y);
  CEcDoc& d = *doc_;
  d.m_firstIndex = 0, d.m_lastIndex = n;
  d_params().m_initE = -0.1f, d_params().m_finalE = 0.6f, d_params().m_scanRate = 0.1f, d_params().m_si = 0.001f;
  d_params().m_highE = 0.6f, d_params().m_lowE = -0.1f, d_params().m_initPolarity = 1;
  g_showResultScreen = 1;
  d.m_dataDrawn = 1;
  // The figures from the data themselves: the last crossings and the first largest power.
  double voc = 0, pmax = 0;
  for (int i = 0; i + 1 < n; ++i)
    if (((y[i] <= 0 && y[i + 1] >= 0) || (y[i] >= 0 && y[i + 1] <= 0)) && x[i] > 0) voc = x[i];
  for (int i = 0; i + 1 < n; ++i)
    if (x[i] >= 0 && x[i] <= voc) pmax = std::max(pmax, std::fabs(static_cast<double>(x[i]) * y[i]));
  auto value = [](const std::vector<std::string>& texts, const std::string& label) {
    for (const auto& t : texts)
      if (t.rfind(label, 0) == 0) {
        double v = 0;
        return platform::ScanDouble(t.substr(label.size()), v) ? v : -1.0;
      }
    return -1.0;
  };
  for (int choice : {2, 3}) {
    for (int density : {0, 1}) {
      SCOPED_TRACE(choice * 10 + density);
      d.m_channel = choice;
      d.m_densityOn = density;
      d.m_electrodeArea = 0.5f;
      d.PreparePlotData();
      ASSERT_GE(Range().second, n - 1);
      Painted pv(d);
      const auto texts = pv.Paint();
      const double area = density ? 0.5 : 1.0;
      EXPECT_NEAR(value(texts, density ? "Jsc (A) = " : "Isc (A) = "), 1e-3 / area, 2e-6);
      EXPECT_NEAR(value(texts, "Voc (V) = "), voc, 1e-3);
      EXPECT_NEAR(value(texts, "Pwr Max (W) = "), pmax / area, pmax * 1e-3);
      EXPECT_NEAR(value(texts, "Pwr Max E (V) = "), 0.29, 0.02);
      EXPECT_NEAR(value(texts, "FF = PM/Voc/Isc = "), pmax / voc / 1e-3, 1e-3);
      if (density) {
        EXPECT_NEAR(value(texts, "Efficiency = "), pmax / area * 1000, pmax / area);
      } else {
        EXPECT_LT(value(texts, "Efficiency = "), 0);
      }
      // The solar-cell figures replace the peak search.
      for (const auto& t : texts) EXPECT_NE(t.rfind("ip = ", 0), 0u) << t;
    }
  }
}

#include "cvsim/cvfit.h"

namespace {

// The fitted constants of a CV fit as the results column lists them: per step the rate constant,
// the standard potential (electron transfer) or backward rate constant (chemical step), alpha of an
// electron transfer, then the capacitance; held values in the fixed colour.
TEST_F(ViewTest, FittedCvConstantsInTheResultsColumn) {
  CEcDoc& d = *doc_;
  ASSERT_TRUE(d.m_cvFit);
  CCvFitEngine& f = *d.m_cvFit;
  struct Line {
    const char* text;
    bool fixed;
  };
  struct Case {
    std::vector<int> types;
    std::vector<std::array<float, 3>> k;
    std::vector<std::array<int, 3>> fixed;
    float cap;
    int capFixed, dimensionless;
    std::vector<Line> lines;
  } cases[] = {
      {{1}, {{1e4f, 0.25f, 0.5f}}, {{0, 0, 0}}, 12.34f, 0, 0,
       {{"Ko1 = 1e+004    ", false}, {"Eo1 = 0.25    ", false}, {"Alpha1 = 0.5    ", false}, {"C = 12.3uF  ", false}}},
      {{2, 3}, {{0.0123f, -0.1f, 0.45f}, {5e5f, 2.5e-5f, 0}}, {{1, 0, 1}, {0, 1, 0}}, 0.5f, 1, 0,
       {{"Ko1 fix= 0.0123    ", true}, {"Eo1 = -0.1    ", false}, {"Alpha1 fix= 0.45    ", true},
        {"Kf2 = 5e+005    ", false}, {"Kb2 fix= 2.5e-5    ", true}, {"C fix= 0.5uF  ", true}}},
      // A constant that the mechanism's cycle decides; no capacitance with dimensionless currents.
      {{1, 4}, {{3.0f, 0.1f, 0.5f}, {1e2f, 1e-8f, 0}}, {{0, 0, 0}, {0, 0, 0}}, 0, 0, 1,
       {{"Ko1 = 3    ", false}, {"Eo1 = 0.1    ", false}, {"Alpha1 = 0.5    ", false}, {"Kf2 = 100    ", false},
        {"DecideK    ", true}}},
  };
  for (const Case& c : cases) {
    f.m_nR = static_cast<int>(c.types.size());
    for (int r = 1; r <= f.m_nR; ++r) {
      f.m_type[r] = c.types[r - 1];
      for (int j = 0; j < 3; ++j) d.m_fittedConstants[r][j] = c.k[r - 1][j], f.m_fixed[r][j] = c.fixed[r - 1][j];
    }
    d.m_fittedCapacitance = c.cap, f.m_capFixed = c.capFixed, f.m_dimensionless = c.dimensionless;
    CEcView v;
    d.AddView(&v);
    v.m_nLineHeight = 300;
    v.m_fTextLine = 2;
    platform::RecordingContext dc;
    v.DrawCvFitResults(dc);
    d.RemoveView(&v);
    ASSERT_EQ(dc.Ops().size(), c.lines.size()) << c.types.size();
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const platform::DrawOp& op = dc.Ops()[i];
      EXPECT_EQ(op.text, c.lines[i].text);
      EXPECT_EQ(op.color, c.lines[i].fixed ? d.m_fitFixedColor : d.m_fitTextColor) << op.text;
      EXPECT_EQ(op.points[0], (platform::Point{8000, 9500 - 300 * (2 + static_cast<int>(i))})) << op.text;
    }
  }
  // Once the next row would lie more than 9000 units down, lines continue in a column 1000 units to the right, from the first row again.
  f.m_nR = 3;
  for (int r = 1; r <= 3; ++r) f.m_type[r] = 1, f.m_fixed[r][0] = f.m_fixed[r][1] = f.m_fixed[r][2] = 0;
  f.m_dimensionless = 0;
  CEcView v;
  d.AddView(&v);
  v.m_nLineHeight = 1000;
  v.m_fTextLine = 2;
  platform::RecordingContext dc;
  v.DrawCvFitResults(dc);
  d.RemoveView(&v);
  std::vector<platform::Point> at;
  for (const auto& op : dc.Ops()) at.push_back(op.points[0]);
  const std::vector<platform::Point> want = {{8000, 7500}, {8000, 6500}, {8000, 5500}, {8000, 4500}, {8000, 3500},
                                             {8000, 2500}, {8000, 1500}, {8000, 500},  {9000, 7500}, {9000, 6500}};
  EXPECT_EQ(at, want);
  EXPECT_EQ(v.m_fTextLine, 2.0f);
}

}  // namespace

namespace {

// A sampling-scheme record of a sine turned into its spectrum: the paint writes the line the
// spectrum draws (its frequency, magnitude and phase), whether the spectrum replaced the data or
// not; also when the record is shorter than the Number of Points asked for (the diagnostic keeps
// one folded record of 2048) and when the signal lies above the sampling rate (its alias).
TEST_F(ViewTest, SamplingSchemeSpectrumReadout) {
  struct Case {
    int record, pointsAsked;
    double si, F, lineHz;
  } cases[] = {
      {1024, 1024, 1e-4, 1000.0, 996.1},        // the line of a 1 kHz sine: bin 102
      {2048, 4096, 1e-6, 976562.5, 23437.5},    // short record: 1 MHz - F, bin 48
      {1024, 1024, 1e-4, 13000.0, 2998.0},      // 13 kHz at 10 kHz: its alias at 3 kHz, not 7 kHz
  };
  for (const Case& c : cases) {
    const int n = c.record;
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i)
      x[i] = static_cast<float>(i * c.si), y[i] = static_cast<float>(0.2 * std::sin(2 * M_PI * c.F * i * c.si + 0.5));
    for (int override : {1, 0}) {
      SCOPED_TRACE(::testing::Message() << "F " << c.F << " override " << override);
      SetData(38, n, x, y);
      CEcDoc& d = *doc_;
      d.m_params = d.m_snapshot;
      d.m_snapshot.m_si = d.m_params.m_si = static_cast<float>(c.si);
      d.m_snapshot.m_freq = d.m_params.m_freq = static_cast<float>(c.F);
      d.m_snapshot.m_pointsPerStep = d.m_params.m_pointsPerStep = c.pointsAsked;
      d.m_snapshot.m_procFourierSpectra = d.m_params.m_procFourierSpectra = 0;
      d.m_firstIndex = 0, d.m_lastIndex = n;
      d.PreparePlotData();
      d.m_dataDrawn = 1;
      host_->dialogScripts.push_back([override](platform::Dialog& ft) { ft.SetCheck(172, override); });
      d.OnDataProcFourierSpectrum();
      ASSERT_EQ(d.m_snapshot.m_procFourierSpectra, 1);
      const float* sx = override ? d.m_workX.data() : d.m_dataX.data();
      const float* sy = override ? d.m_workY.data() : d.m_dataY.data();
      const int L = override ? d.m_pointCount : d.m_plotPointCount;
      // The line: the largest magnitude below half the sampling rate.
      int line = 1;
      for (int k = 1; k <= L / 2; ++k)
        if (sy[k] > sy[line]) line = k;
      EXPECT_NEAR(sx[line], c.lineHz, 1.0);
      const std::string want = platform::Format("Freq=%.1f  Total=%.4e  Phase=%.1f ", static_cast<double>(sx[line]),
                                                static_cast<double>(sy[line]),
                                                -std::atan2(sy[line + 2 * L], sy[line + L]) * 180.0 / 3.1415927);
      Painted pv(d);
      for (int paint = 0; paint < 2; ++paint) EXPECT_TRUE(Has(pv.Paint(), want)) << want;
    }
  }
}

}  // namespace

// Every legend entry carries its label: the two parts of an impedance plotted together, the
// measured and the fitted spectrum of a Nyquist plot, the curve and a viewed baseline.
TEST_F(ViewTest, LegendsCarryTheirLabels) {
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = 1;
  struct Case {
    int kind;
    bool fitted;
    std::vector<std::string> labels;
  } cases[] = {
      {0, true, {"Data", "Fit"}},
      {5, false, {"Z\"", "Z'"}},
      {5, true, {"Z\"", "Z'", "Z\" Fit", "Z' Fit"}},
      {8, false, {"Z\"", "Z'"}},
      {2, true, {"Data", "Fit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CEcDoc& d = *doc_;
    MakeImpedance(d, 60, c.fitted);
    d.m_graphType = c.kind;
    d.PreparePlotData();
    d.m_dataDrawn = 1;
    Painted pv(d);
    const auto texts = pv.Paint();
    for (const std::string& l : c.labels) EXPECT_TRUE(Has(texts, l)) << l;
    // No stub without its text: one label per curve, each in its curve's colour.
    int labelled = 0;
    for (const auto& op : pv.dc.Ops())
      if (op.kind == platform::DrawOp::Kind::Text && std::find(c.labels.begin(), c.labels.end(), op.text) != c.labels.end()) {
        EXPECT_EQ(op.color, g_curveColors[labelled % 10]) << op.text;
        ++labelled;
      }
    EXPECT_EQ(labelled, static_cast<int>(c.labels.size()));
  }
}

// View Baseline: the curve in the first colour, the baseline after it in the second, not
// joined to the curve, with their legend.
TEST_F(ViewTest, ViewedBaselineIsACurveOfItsOwn) {
  CEcDoc& d = *doc_;
  // A voltammogram and sweeps whose plot has blocks of its own: one data curve, one baseline.
  for (const int technique : {kTechCv, kTechLsv, kTechDpv}) {
    SCOPED_TRACE(technique);
    MakeCv(d, 400);
    d.m_technique = d.m_snapshot.m_technique = technique;
    if (technique != kTechCv) d.m_pointCount = 400, d.m_snapshot.m_segments = 1;  // the forward sweep alone
    d.m_dataDrawn = 1;
    d.PreparePlotData();
    host_->dialogScripts.push_back([](platform::Dialog& dlg) { dlg.Command(1312); });  // View Baseline
    d.OnDataProcBaselineFitting();
    ASSERT_GE(d.m_baselineShownFrom, 0) << host_->LastBoxText();
    Painted pv(d);
    const auto texts = pv.Paint();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Data"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Baseline"), 1);
    int data = 0, baseline = 0, other = 0;
    for (const auto& op : pv.dc.Ops()) {
      if (op.kind != platform::DrawOp::Kind::Line && op.kind != platform::DrawOp::Kind::Polyline) continue;
      if (op.pen.color == g_curveColors[0]) ++data;
      if (op.pen.color == g_curveColors[1]) ++baseline;
      if (op.pen.color == g_curveColors[2]) ++other;
    }
    EXPECT_GT(data, 10);
    EXPECT_GT(baseline, 10);
    EXPECT_EQ(other, 0);
    // A new preparation of the plot ends the view.
    d.PreparePlotData();
    EXPECT_EQ(d.m_baselineShownFrom, -1);
  }
}

// A file name wider than the column is written whole in a smaller font: in a narrow window no
// line runs past the window's edge and no word is cut.
TEST_F(ViewTest, ColumnLinesStayWholeWithinTheColumn) {
  CEcDoc& d = *doc_;
  MakeCv(d, 200);
  d.m_dataTexts.techName = "Differential Pulse Voltammetry";
  d.m_fileName = "a-very-long-file-name-of-a-dpv-run-on-monday.bin";
  d.PreparePlotData();
  d.m_dataDrawn = 1;
  g_showHeaderScreen = g_showParamScreen = 1;
  Painted pv(d);
  pv.dc = platform::RecordingContext({700, 500});  // a narrow window
  const auto texts = pv.Paint();
  EXPECT_TRUE(Has(texts, "Tech: Differential Pulse Voltammetry"));
  EXPECT_TRUE(Has(texts, "File: a-very-long-file-name-of-a-dpv-run-on-monday.bin"));
  int shrunk = 0;
  // The recorder's own measure in the text area's frame: characters 0.6 of the font height wide.
  platform::RecordingContext probe;
  platform::Mapping text;
  text.windowExt = {10000, 10000};
  text.viewportExt = {pv.view.m_cxText, -pv.view.m_cyText};
  probe.SetMapping(text);
  for (const auto& op : pv.dc.Ops()) {
    if (op.kind != platform::DrawOp::Kind::Text || op.points.empty() || op.points[0].x != pv.view.m_nColumnX) continue;
    probe.SetFont(op.font);
    EXPECT_LE(probe.TextExtent(op.text).cx, pv.view.ColumnRoom()) << op.text;
    const float column = std::abs(g_graphFonts[kParameterText.face].font.height) * pv.view.m_nFontScale *
                         pv.view.m_fColumnScale;
    if (std::abs(op.font.height) < column - 1) ++shrunk;
  }
  EXPECT_EQ(shrunk, 1);  // the file name alone
}

// Gaussian peaks with every report option: when the column is full the results go on in a
// second column beside the first (its widest line clear), so every segment shows its peaks.
TEST_F(ViewTest, ResultsThatFillTheColumnGoOnBesideIt) {
  CEcDoc& d = *doc_;
  MakeCv(d, 250);
  for (int i = 0; i < 250; ++i) {  // two smaller peaks beside it on the forward sweep
    const float e = d.m_workX[i];
    for (const float at : {0.1f, 0.4f})
      d.m_workY[i] += 0.5e-6f * std::exp(-((e - at) * (e - at)) / (2 * 0.02f * 0.02f));
  }
  d.m_snapshot.m_peakShape = kPeakGaussian;
  d.m_snapshot.paramValue19 = 0.1f;
  d.PreparePlotData();
  d.m_dataDrawn = 1;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = 1;
  g_reportPeakPotential = g_reportPeakCurrent = g_reportHalfPeak = g_reportPeakArea = 1;
  g_cathodicPositive = 0;  // anodic currents positive, as the fixture has them
  Painted pv(d);
  pv.dc = platform::RecordingContext({2400, 1000});  // a wide window: room for a second column
  const auto texts = pv.Paint();
  // Segment 2's peak, whole, after its heading.
  const auto seg2 = std::find(texts.begin(), texts.end(), "Segment 2:");
  ASSERT_NE(seg2, texts.end());
  const std::vector<std::string> kSegment2 = {"Ep = 0.250V", "Eh = 0.272V", "Hpw = 0.044V", "ip = -7.571e-7A",
                                              "Ap = -3.537e-7C"};
  ASSERT_GE(texts.end() - seg2, 6);
  EXPECT_EQ(std::vector<std::string>(seg2 + 1, seg2 + 6), kSegment2);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Hpw = ", 0) == 0; }),
            4);
  // No results line covers another: lines on one row lie apart.
  platform::RecordingContext probe;
  platform::Mapping text;
  text.windowExt = {10000, 10000};
  text.viewportExt = {pv.view.m_cxText, -pv.view.m_cyText};
  probe.SetMapping(text);
  struct Placed {
    int x, right, y;
    std::string text;
  };
  std::vector<Placed> placed;
  int resultsFont = 0;
  for (const auto& op : pv.dc.Ops()) {
    const bool column = op.color == g_graphFonts[kFontResults].color || op.color == g_graphFonts[kFontParameter].color;
    if (op.kind != platform::DrawOp::Kind::Text || op.points.empty() || op.points[0].x < pv.view.m_nColumnX || !column)
      continue;
    probe.SetFont(op.font);
    placed.push_back({op.points[0].x, op.points[0].x + probe.TextExtent(op.text).cx, op.points[0].y, op.text});
    EXPECT_LE(placed.back().right, 10000) << op.text;
    // The second column's lines in the first column's font: none made smaller on its own.
    if (op.color == g_graphFonts[kFontResults].color) {
      if (!resultsFont) resultsFont = op.font.height;
      EXPECT_EQ(op.font.height, resultsFont) << op.text;
    }
  }
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j)
      if (std::abs(placed[i].y - placed[j].y) < pv.view.m_nLineHeight)
        EXPECT_TRUE(placed[i].right <= placed[j].x || placed[j].right <= placed[i].x)
            << placed[i].text << " / " << placed[j].text;
}

// Large fonts (20 points for every item of the Font dialog, and the largest it offers): the
// column's lines keep one font per item (no line shrunk on its own), lie apart, all of them inside
// the window; the x axis labels stay clear of the column. At the standard fonts the column keeps
// its place beside a plot of 80% of the width. Results that go on in a second column keep the
// column's font there, and a segment's heading goes with its lines, in windows of every height.
TEST_F(ViewTest, TheTextColumnHoldsLargeFontsApartAndInsideTheWindow) {
  CEcDoc& d = *doc_;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showAxisScreen = g_showBaselineScreen = 1;
  g_reportPeakPotential = g_reportPeakCurrent = g_reportHalfPeak = g_reportPeakArea = 1;
  g_cathodicPositive = 0;
  auto cv = [](CEcDoc& doc) { MakeCv(doc, 300); };
  auto it = [](CEcDoc& doc) {
    MakeCv(doc, 300);  // its date and display settings
    doc.m_technique = doc.m_snapshot.m_technique = kTechIt;
    ExperimentParams& p = doc.m_snapshot;
    p.m_initE = 0.2f, p.m_si = 0.1f, p.m_runTime = 60, p.m_autoSens = 0;
    doc.m_pointCount = 600;
    for (int i = 0; i < 600; ++i) doc.m_workX[i] = 0.1f * (i + 1), doc.m_workY[i] = 1e-6f / std::sqrt(0.1f * (i + 1));
    doc.m_dataTexts.techName = "Amperometric i-t Curve";
  };
  struct Scene {
    const char* name;
    std::function<void(CEcDoc&)> make;
    int points;  // font size of every item
    std::vector<std::string> lines;  // lines that must be written whole
    bool halfPeak = true;            // Eh reported too (4 lines a peak), else the default 3
    std::vector<int> heights = {500};  // of the 800 pixels wide window
  } scenes[] = {
      {"cv 20", cv, 20, {"Segment = 2", "Quiet Time (s) = 2", "Sensitivity (A/V) = 1e-6", "Segment 1:", "Segment 2:"}},
      {"i-t 20", it, 20, {"Tech: Amperometric i-t Curve", "Init E (V) = 0.2", "Run Time (s) = 60"}},
      {"cv 72", cv, 72, {"Segment = 2", "Quiet Time (s) = 2", "Sensitivity (A/V) = 1e-6"}},
      {"cv standard", cv, 0, {"Segment = 2", "Segment 1:", "Segment 2:"}},
      {"cv 20, default report", cv, 20, {"Segment 1:", "Segment 2:"}, false, {}},
      {"cv standard, default report", cv, 0, {"Segment 1:"}, false, {}},
  };
  for (Scene& sc : scenes) {
    if (sc.heights.empty())
      for (int h = 300; h <= 900; h += 3) sc.heights.push_back(h);
    for (const int height : sc.heights) {
      SCOPED_TRACE(std::string(sc.name) + ", " + std::to_string(height) + " pixels high");
      ResetGraphFontDefaults();
      g_reportHalfPeak = sc.halfPeak ? 1 : 0;
      if (sc.points) {
        // As Graphics > Font leaves them: every face record at the size chosen.
        for (int r = kFontNumerical; r <= kFontAxis; ++r) g_graphFonts[r].font.height = -(sc.points * 96 + 36) / 72;
      }
      sc.make(d);
      d.PreparePlotData();
      d.m_dataDrawn = 1;
      PaintedOn<WholePixelFonts> pv(d);
      pv.dc = WholePixelFonts({800, height});
      const auto texts = pv.Paint();
      for (const std::string& l : sc.lines) EXPECT_TRUE(Has(texts, l)) << l;
      CEcView& v = pv.view;
      if (!sc.points) EXPECT_EQ(v.m_nColumnX, 8000);
      platform::RecordingContext probe;
      platform::Mapping text;
      text.windowExt = {10000, 10000};
      text.viewportExt = {v.m_cxText, -v.m_cyText};
      probe.SetMapping(text);
      struct Line {
        int y, height, right;
        platform::Color color;
        std::string text;
      };
      std::vector<Line> column;
      struct Result {
        int x, y, height, right;
        std::string text;
      };
      std::vector<Result> results;  // in both columns, in the order written
      for (const auto& op : pv.dc.Ops()) {
        const bool result = op.color == g_graphFonts[kResultsText.color].color;
        const bool ours = result || op.color == g_graphFonts[kParameterText.color].color;
        if (op.kind != platform::DrawOp::Kind::Text || op.points.empty() || op.points[0].x < v.m_nColumnX || !ours)
          continue;
        probe.SetFont(op.font);
        const int right = op.points[0].x + probe.TextExtent(op.text).cx;
        const int x = op.points[0].x, y = op.points[0].y, height = std::abs(op.font.height);
        if (result) results.push_back({x, y, height, right, op.text});
        if (x == v.m_nColumnX) column.push_back({y, height, right, op.color, op.text});
      }
      ASSERT_GE(column.size(), 8u);
      // The results, in either column: one font, inside the window, apart; each segment's heading
      // directly above its first peak's lines, in the same column.
      for (size_t i = 0; i < results.size(); ++i) {
        const Result& l = results[i];
        EXPECT_EQ(l.height, results[0].height) << l.text;
        EXPECT_LE(l.right, 10000) << l.text;
        EXPECT_GE(l.y - l.height, 0) << l.text;
        for (size_t j = i + 1; j < results.size(); ++j)
          if (std::abs(l.y - results[j].y) < l.height)
            EXPECT_TRUE(l.right <= results[j].x || results[j].right <= l.x) << l.text << " / " << results[j].text;
        if (l.text.rfind("Segment ", 0) == 0) {
          ASSERT_LT(i + 1, results.size()) << l.text << " without its lines";
          const Result& next = results[i + 1];
          EXPECT_EQ(next.text.rfind("Ep = ", 0), 0u) << next.text;
          EXPECT_EQ(next.x, l.x) << l.text << " / " << next.text;
          EXPECT_LT(next.y, l.y) << l.text << " / " << next.text;
          EXPECT_LE(l.y - next.y, 2 * l.height) << l.text << " / " << next.text;
        }
      }
      for (size_t i = 0; i < column.size(); ++i) {
        const Line& l = column[i];
        EXPECT_LE(l.right, 10000) << l.text;       // inside the window's right edge
        EXPECT_GE(l.y - l.height, 0) << l.text;     // above its bottom
        if (l.text.rfind("File: ", 0) != 0)          // one font per item: only a long file name shrinks
          for (const Line& o : column)
            if (o.color == l.color && o.text.rfind("File: ", 0) != 0)
              EXPECT_EQ(o.height, l.height) << l.text << " / " << o.text;
        if (i + 1 < column.size()) EXPECT_LE(column[i + 1].y, l.y - l.height) << l.text << " / " << column[i + 1].text;
      }
      // The x axis labels (numbers under the plot box) end left of the column.
      platform::Mapping plot = text;
      plot.viewportExt = {v.m_cxPlot, -v.m_cyPlot};
      probe.SetMapping(plot);
      const int columnLeft = v.m_xTextOrg + v.m_cxText * v.m_nColumnX / 10000;
      int labels = 0;
      for (const auto& op : pv.dc.Ops()) {
        if (op.kind != platform::DrawOp::Kind::Text || op.points.empty() || op.points[0].y >= v.m_yBoxBottom) continue;
        if (op.text.empty() || op.text.find_first_not_of("-0123456789.") != std::string::npos) continue;
        if (op.points[0].x < v.m_xBoxLeft - 10 || op.points[0].x > v.m_xBoxRight + 10) continue;
        probe.SetFont(op.font);
        const int right = v.m_xPlotOrg + (op.points[0].x + probe.TextExtent(op.text).cx / 2) * v.m_cxPlot / 10000;
        EXPECT_LT(right, columnLeft) << op.text;
        ++labels;
      }
      EXPECT_GE(labels, 1);
    }
  }
}

// View > Data Listing of impedance data: under each caption the quantity it names, the same
// whichever plot the window shows (the Nyquist plane, Bode, log |Z| and its parts).
TEST_F(ViewTest, ImpedanceListingNamesWhatItLists) {
  CEcDoc& d = *doc_;
  g_textNumericData = 1;
  for (const int kind : {0, 1, 5}) {
    SCOPED_TRACE(kind);
    MakeImpedance(d, 60, false);
    d.m_lastIndex = 60;
    d.m_graphType = kind;
    d.PreparePlotData();
    std::string text;
    host_->dialogScripts.push_back([&text](platform::Dialog& dlg) { text = dlg.GetText(349); });
    d.ListData(0);
    const size_t caption = text.find("Freq/Hz, Z'/ohm, Z\"/ohm, Z/ohm, Phase/deg");
    ASSERT_NE(caption, std::string::npos) << text;
    // The first row: 1e5 Hz.
    const size_t row = text.find('\n', caption) + 1;
    double v[5] = {};
    ASSERT_EQ(std::sscanf(text.c_str() + row, "%lf, %lf, %lf, %lf, %lf", &v[0], &v[1], &v[2], &v[3], &v[4]), 5)
        << text.substr(row, 80);
    const double f = d.m_workX[0], re = d.m_workY[0], im = d.m_workY[60];
    const double expected[5] = {f, re, im, std::hypot(re, im), std::atan2(im, re) * 180.0 / 3.14159265358979};
    // Four significant figures; the phase with one decimal.
    for (int c = 0; c < 5; ++c) EXPECT_NEAR(v[c], expected[c], c == 4 ? 0.05 : 1e-3 * std::fabs(expected[c])) << c;
  }
}

// A derivative is titled and analysed as a derivative whether it overrides the present data or is
// only shown: its own caption and unit, no peak results of a current; the next plot of the present
// data shows them as they are again.
TEST_F(ViewTest, ADerivativeShownOrKeptIsTitledAsADerivative) {
  CEcDoc& d = *doc_;
  auto starts = [](const std::vector<std::string>& texts, const std::string& head) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(head, 0) == 0; });
  };
  for (const int override : {0, 1}) {
    SCOPED_TRACE(override);
    MakeCv(d, 400);
    d.m_params = d.m_snapshot;
    d.m_lastIndex = 800;
    d.m_dataDrawn = 1;
    d.PreparePlotData();
    host_->dialogScripts.push_back([override](platform::Dialog& g) {
      g.SetCheck(kIdOverride, override);
      g.Command(platform::kIdcOk);
    });
    d.OnDataProcDerivatives();
    Painted pv(d);
    std::vector<std::string> texts = pv.Paint();
    EXPECT_TRUE(starts(texts, "Derivative / ")) << ::testing::PrintToString(texts);
    EXPECT_FALSE(starts(texts, "Current / "));
    EXPECT_FALSE(starts(texts, "ip = "));
    EXPECT_FALSE(starts(texts, "Ap = ") || starts(texts, "Ah = "));
    if (override) continue;
    d.OnGraphicsPresentDataPlot();  // the present data, as they are
    texts = pv.Paint();
    EXPECT_TRUE(starts(texts, "Current / "));
    EXPECT_FALSE(starts(texts, "Derivative / "));
  }
}

// An overlay on a derivative: the frame takes in the overlaid voltammogram's currents too, so
// its peak is drawn whole, not cut at the frame; a frozen axis stays as the user froze it.
TEST_F(ViewTest, OverlayOnADerivativeKeepsTheFilesPeakInTheFrame) {
  CEcDoc& d = *doc_;
  MakeCv(d, 400);
  d.m_params = d.m_snapshot;
  d.m_lastIndex = 800;
  d.m_dataDrawn = 1;
  d.PreparePlotData();
  host_->dialogScripts.push_back([](platform::Dialog& g) { g.Command(platform::kIdcOk); });
  d.OnDataProcDerivatives();  // the present data become di/dE (about 1e-4 A/V here)
  d.m_overlayReader = [](CEcDoc& doc, const std::string&) {
    doc.m_plotted.technique = 0;
    doc.m_plotPointCount = 400;
    for (int i = 0; i < 400; ++i) {
      const float e = 0.00125f * static_cast<float>(i);
      doc.m_dataX[i] = e, doc.m_dataY[i] = 5e-4f * std::exp(-((e - 0.25f) * (e - 0.25f)) / (2 * 0.02f * 0.02f));
    }
    doc.m_plotRangeStart = 0, doc.m_plotRangeEnd = 400;
    return true;
  };
  d.m_fileList = "/data/cv.bin";
  d.m_fileListCount = 1;
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen);
    d.m_plotMode = CEcDoc::kPlotOverlay;
    d.m_yFreeze = frozen ? 1 : 0;
    d.m_plotYMin = -1e-4f, d.m_plotYMax = 1e-4f;  // the frozen range
    Painted pv(d);
    pv.Paint();
    if (frozen) {
      EXPECT_LT(d.m_plotYMax, 2e-4f);
    } else {
      EXPECT_GE(d.m_plotYMax, 4.99e-4f);
      EXPECT_LE(d.m_plotYMin, 0.0f);
      EXPECT_LE(d.m_plotXMin, 0.0f);
      EXPECT_GE(d.m_plotXMax, 0.49875f);
    }
  }
}

// Bode plot: each of its two panels lays the frame over half the height, yet its tick labels
// read at the axis font's size, as those of a one-panel plot do.
TEST_F(ViewTest, BodeTickLabelsAtTheAxisFontSize) {
  CEcDoc& d = *doc_;
  g_showParamScreen = g_showResultScreen = 1;
  auto tickHeights = [&](int kind) {
    MakeImpedance(d, 60, false);
    d.m_graphType = kind;
    d.PreparePlotData();
    d.m_dataDrawn = 1;
    Painted pv(d);
    pv.Paint();
    std::vector<int> h;
    for (const auto& op : pv.dc.Ops())
      if (op.kind == platform::DrawOp::Kind::Text && op.font.face == g_graphFonts[kFontAxis].font.faceName &&
          std::abs(op.font.height) != 0 && !op.text.empty() && (std::isdigit(static_cast<unsigned char>(op.text[0])) || op.text[0] == '-'))
        h.push_back(op.deviceTextHeight);
    return h;
  };
  const std::vector<int> one = tickHeights(2), bode = tickHeights(1);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(bode.empty());
  for (int b : bode) EXPECT_NEAR(b, one.front(), one.front() / 10);
}

// A document window tiled beside another (596 x 700 of a 1200 x 800 main window) keeps its
// axis texts readable: every tick label and axis title lies inside the window and none touches
// another, as in a wide window. A larger axis font thins the tick labels out.
TEST_F(ViewTest, TiledWindowKeepsAxisTextsInsideAndApart) {
  CEcDoc& d = *doc_;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = 1;
  const GraphFont axis = g_graphFonts[kFontAxis];
  struct Case {
    const char* what;
    int w, h;
    bool impedance;
    int axisFont;  // times the stored height
  } cases[] = {{"tiled CV", 596, 700, false, 1},    {"tiled Nyquist plot", 596, 700, true, 1},
               {"narrower CV", 400, 700, false, 1}, {"tiled CV, large axis font", 596, 700, false, 2},
               {"wide CV", 1262, 640, false, 1},    {"wide CV, large axis font", 1262, 640, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_graphFonts[kFontAxis] = axis;
    g_graphFonts[kFontAxis].font.height *= c.axisFont;
    if (c.impedance) MakeImpedance(d, 60, true);
    else MakeCv(d, 300);
    d.PreparePlotData();
    d.m_dataDrawn = 1;
    Painted pv(d);
    pv.dc = platform::RecordingContext({c.w, c.h});
    pv.Paint();
    const CEcView& v = pv.view;
    // The axes are drawn in the plot area's frame; the recorder measures texts in it as drawn.
    platform::RecordingContext probe;
    platform::Mapping plot;
    plot.windowExt = {10000, 10000};
    plot.viewportOrg = {v.m_xPlotOrg, v.m_yPlotOrg};
    plot.viewportExt = {v.m_cxPlot, -v.m_cyPlot};
    probe.SetMapping(plot);
    const int labelHeight = std::abs(g_graphFonts[kFontAxis].font.height) * v.m_nFontScale;
    struct Box {
      std::string text;
      int left, top, right, bottom;
    };
    std::vector<Box> boxes;
    int labels = 0, rotated = 0;
    for (const auto& op : pv.dc.Ops()) {
      if (op.kind != platform::DrawOp::Kind::Text || op.text.empty()) continue;
      const bool label =
          op.font.face == g_graphFonts[kFontAxis].font.faceName && std::abs(op.font.height) == labelHeight;
      const bool title = op.font.face == g_graphFonts[kFontAxisLabel].font.faceName;
      if (!label && !title) continue;
      probe.SetFont(op.font);
      const int w = plot.LengthToDevice(probe.TextExtent(op.text).cx), h = op.deviceTextHeight;
      const platform::Point at = plot.ToDevice(op.points[0]);
      Box b{op.text, at.x, at.y, at.x, at.y + h};
      if (op.font.escapement != 0) {  // read upwards, its top towards the plot
        ASSERT_EQ(op.align, platform::kAlignLeft | platform::kAlignTop);
        b = {op.text, at.x, at.y - w, at.x + h, at.y};
        ++rotated;
      } else if ((op.align & 6u) == platform::kAlignCenter) {
        b.left -= w / 2, b.right += w - w / 2;
      } else if ((op.align & 6u) == platform::kAlignRight) {
        b.left -= w;
      } else {
        b.right += w;
      }
      labels += label ? 1 : 0;
      boxes.push_back(b);
    }
    EXPECT_GE(labels, 8);
    EXPECT_EQ(rotated, 1);
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& a = boxes[i];
      EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= c.w && a.bottom <= c.h)
          << a.text << " at " << a.left << "," << a.top << " - " << a.right << "," << a.bottom;
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const Box& b = boxes[j];
        EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
            << a.text << " and " << b.text;
      }
    }
  }
  g_graphFonts[kFontAxis] = axis;
}

// Two-pane plots keep each pane's axis texts inside the window and apart: an i-t run with the
// auxiliary signal shown as "Current & Voltage - time" and an impedance spectrum as "Bode: log Z &
// Phase - log freq", each pane with its own x title under its labels (the lower one too).
TEST_F(ViewTest, TwoPanePlotsKeepEveryAxisTitleInsideTheWindow) {
  CEcDoc& d = *doc_;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = 1;
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* xTitle;
  };
  const Case cases[] = {
      {"i-t with the auxiliary signal",
       [&] {
         const int n = 200;
         std::vector<float> x(2 * n), y(2 * n);
         for (int i = 0; i < n; ++i) {
           x[i] = x[n + i] = 0.05f * static_cast<float>(i);
           y[i] = 1e-6f / std::sqrt(x[i] + 0.05f), y[n + i] = 0.2f + 0.001f * static_cast<float>(i % 7);
         }
         SetData(kTechIt, n, x, y);
         d.m_snapshot.m_auxRecord = 1, d.m_snapshot.m_si = 0.05f, d.m_snapshot.m_runTime = 10.0f;
         d.m_graphType = plotkind::kCurrentVoltagePlot;
       },
       "Time / sec"},
      {"impedance Bode plot",
       [&] {
         MakeImpedance(d, 60, false);
         d.m_graphType = plotkind::kImpBode;
       },
       "log (Freq/Hz)"},
  };
  for (const Case& c : cases) {
    for (const platform::Size size : {platform::Size{1262, 640}, platform::Size{800, 500}}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(size.cx) + " x " + std::to_string(size.cy));
      c.make();
      d.PreparePlotData();
      ASSERT_EQ(d.m_plotMode, CEcDoc::kPlotTwoCurve);
      d.m_dataDrawn = 1;
      CEcView view;
      d.AddView(&view);
      TextPlaces dc(size);
      view.OnDraw(dc);
      d.RemoveView(&view);
      std::vector<platform::Rect> titles;
      for (const auto& p : dc.placed) {
        EXPECT_TRUE(p.rect.left >= 0 && p.rect.top >= 0 && p.rect.right <= size.cx && p.rect.bottom <= size.cy)
            << p.text << " at " << p.rect.left << "," << p.rect.top << " - " << p.rect.right << "," << p.rect.bottom;
        if (p.text == c.xTitle) titles.push_back(p.rect);
      }
      ASSERT_EQ(titles.size(), 2u);
      // One under each pane, each apart from every other text.
      EXPECT_NE(titles[0].top, titles[1].top);
      for (const platform::Rect& t : titles)
        for (const auto& p : dc.placed)
          if (p.rect.left != t.left || p.rect.top != t.top) EXPECT_FALSE(Overlap(t, p.rect)) << p.text;
    }
  }
}

namespace {

// The results column of each results family, from data whose figures are known: what each
// technique's row chooses (peaks, per-segment or per-curve passes, a time axis, line fits,
// noise statistics, the corrosion figures, none) is what the column shows.
TEST_F(ViewTest, ResultsColumnOfEachFamily) {
  CEcDoc& d = *doc_;
  g_showResultScreen = g_showBaselineScreen = 1;
  g_reportPeakPotential = g_reportPeakCurrent = g_reportPeakArea = 1;
  g_reportHalfPeak = 0;
  g_cathodicPositive = 0;  // anodic currents positive, as the data have them
  auto gauss = [](float x, float x0, float h, float w) { return h * std::exp(-(x - x0) * (x - x0) / (2 * w * w)); };
  // n points of x from x0 by dx; y of each block from its function.
  auto data = [&](int tech, int n, float x0, float dx, std::vector<std::function<float(float)>> blocks) {
    d.m_technique = d.m_snapshot.m_technique = tech;
    d.m_pointCount = n;
    for (size_t b = 0; b < blocks.size(); ++b)
      for (int i = 0; i < n; ++i) {
        const float x = x0 + dx * static_cast<float>(i);
        d.m_workX[b * n + i] = x;
        d.m_workY[b * n + i] = blocks[b](x);
      }
  };
  auto peak = [&](float x) { return 2e-7f + gauss(x, -0.45f, 2e-6f, 0.025f); };
  ExperimentParams& p = d.m_snapshot;
  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> shown;  // line beginnings that appear
    std::vector<std::string> none;   // line beginnings that do not
  } cases[] = {
      {"DPV: one pass of peaks on a potential axis",
       [&] { data(kTechDpv, 301, -0.9f, 0.002f, {peak}); },
       {"Ep = -0.450V", "ip = 1.99", "Ap = 1.251e-7VA"},
       {"Segment", "tp = "}},
      {"SWV forward and reverse: one pass per curve",
       [&] {
         data(kTechSwv, 301, -0.9f, 0.002f, {peak, peak, [&](float x) { return -peak(x); }});
         d.m_graphType = plotkind::kSwvForwardReverse;
       },
       {"Forward:", "Reverse:", "Ep = -0.450V"},
       {"Difference:"}},
      {"i-t: peaks on a time axis, areas in C",
       [&] {
         data(kTechIt, 300, 0.1f, 0.1f, {[&](float t) { return 1e-8f + gauss(t, 15.0f, 1e-6f, 1.0f); }});
         p.m_si = 0.1f, p.paramValue19 = 3.0f, p.paramValue20 = 20.0f;
         d.m_peakPolarity = 1;  // Peak Definition: positive peaks
       },
       {"tp = 15.00s", "ip = 9.99", "Ap = 2.506e-6C"},
       {"Ep = "}},
      {"PSA: no results on the potential - time plot",
       [&] {
         data(kTechPsa, 301, 0.0f, 0.01f, {peak});
         d.m_graphType = plotkind::kPotentialTimePlot;
       },
       {},
       {"Ep = ", "ip = "}},
      {"CA: a line through each step's Cottrell plot",
       [&] {
         data(kTechCa, 400, 0.005f, 0.005f, {[](float t) { return 1e-6f / std::sqrt(t); }});
         p.m_pointsPerStep = 400, p.m_segments = 1;
       },
       {"Forward:", "Slp = ", "Int = ", "Cor = 1.0000"},
       {"Reverse:", "Ep = "}},
      {"BE: the total charge and the end current",
       [&] {
         data(kTechBe, 100, 1.0f, 1.0f, {[](float t) { return 1e-3f * t; }, [](float) { return 2e-5f; }});
         p.m_holdTime = 0;
       },
       {"Total Q = 1.0000e-1C", "End i = 2.0000e-5A"},
       {"Ep = "}},
      {"IMPE Mott-Schottky: the flat-band potential",
       [&] {
         // 1/Cs^2 = 1e12 (E + 0.5): Z'' = -sqrt(1/Cs^2) / w.
         const float w = 6.2831855f * 1000.0f;
         data(kTechImpe, 51, -0.4f, 0.01f,
              {[](float) { return 100.0f; }, [&](float e) { return -std::sqrt(1e12f * (e + 0.5f)) / w; }});
         p.m_freq = 1000.0f;
         d.m_graphType = plotkind::kIqMottSchottkyCs;
       },
       {"Slp = ", "Ufb = -0.500", "Cor = 1.0000"},
       {"Ep = "}},
      {"IMPE: no results on log Z",
       [&] {
         data(kTechImpe, 51, -0.4f, 0.01f, {[](float) { return 100.0f; }, [](float) { return -50.0f; }});
         d.m_graphType = plotkind::kIqLogZ;
       },
       {},
       {"Slp = ", "Ufb = ", "Ep = "}},
      {"ECN, current and potential: means, deviations and the noise resistance",
       [&] {
         data(kTechEcn, 200, 0.1f, 0.1f,
              {[](float t) { return (static_cast<int>(t * 10.5f) % 2 ? 1e-9f : -1e-9f); },
               [](float t) { return (static_cast<int>(t * 10.5f) % 2 ? 1e-3f : -1e-3f); }});
         p.m_ecnMode = d.m_snapshot.m_ecnMode = kNoiseCurrentPotential;
         p.m_si = 0.1f;
       },
       {"i mean (A) =", "E mean (V) =", "SD Resistance (ohm) =1.0"},
       {"Ep = "}},
      {"Tafel: the corrosion figures of Special Analysis",
       [&] {
         data(kTechTafel, 201, -0.5f, 0.001f, {[](float e) { return 1e-6f * (e + 0.4f); }});
         d.m_tafelResults = 1;
         d.m_tafel[0] = 8.0f;
       },
       {"Cat Slp (1/V)=8.000"},
       {"Ep = "}},
      {"LSV: the polarisation resistance around zero current",
       [&] {
         data(kTechLsv, 101, -0.05f, 0.001f, {[](float e) { return e / 1000.0f; }});
         p.m_initE = -0.05f, p.m_finalE = 0.05f, p.m_lowE = -0.05f, p.m_highE = 0.05f, p.m_si = 0.001f;
         d.m_channel = plotkind::kLsvPolarisationPlot;
       },
       {"Polar. R = 1000 ohm", "Cor = 1.0000"},
       {}},
      {"IMP: none",
       [&] { data(kTechImp, 40, 1.0f, 10.0f, {[](float) { return 100.0f; }, [](float) { return -50.0f; }}); },
       {},
       {"Ep = ", "Slp = "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p = ExperimentParams{};
    p.m_initPolarity = 1, p.m_si = 0.002f, p.m_scanRate = 0.1f, p.m_incrE = 0.002f;
    p.paramValue19 = 0.2f, p.paramValue20 = 1.0f, p.paramValue21 = 1e-9f;
    d.m_graphType = 0, d.m_channel = 0, d.m_tafelResults = 0, d.m_peakPolarity = 0, d.m_plotMode = CEcDoc::kPlotSingle;
    c.make();
    d.PreparePlotData();
    d.m_dataDrawn = 1;
    Painted pv(d);
    const auto texts = pv.Paint();
    auto starts = [&](const std::string& s) {
      return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(s, 0) == 0; });
    };
    for (const auto& s : c.shown) EXPECT_TRUE(starts(s)) << s;
    for (const auto& s : c.none) EXPECT_FALSE(starts(s)) << s;
  }
}

}  // namespace

namespace {

// FT A.C. voltammetry: the "Spectrum" entry (the last of its list) is titled as a spectrum and
// drawn as bars; "5th Harmonic" is a current against potential like the other harmonics.
TEST_F(ViewTest, FtacvSpectrumIsTitledAndDrawnAsASpectrum) {
  CEcDoc& d = *doc_;
  const int n = 2048, perSine = 64;
  d.m_technique = d.m_snapshot.m_technique = kTechFtacv;
  ExperimentParams& p = d.m_snapshot;
  p.m_initE = -0.2f, p.m_finalE = 0.4f, p.m_freq = 10, p.m_amplitude = 0.06f, p.m_segments = 1;
  p.m_runTime = perSine, p.m_tolerance = n, p.m_si = 0.6f / n;
  d.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    const float e = -0.2f + 0.6f * static_cast<float>(i) / n;
    d.m_workX[i] = e;
    d.m_workY[i] = 1e-6f * std::sin(6.2831853f * static_cast<float>(i) / perSine) *
                   (1 + std::exp(-(e - 0.1f) * (e - 0.1f) / 0.002f));
  }
  d.m_dataDrawn = 1;
  struct Case {
    int kind;
    const char *xTitle, *yTitle;
    bool bars;
  } cases[] = {{plotkind::kFtacvSpectrum, "Frequency / Hz", "FT Coefficient", true},
               {plotkind::kFtacvFirstHarmonic + 8, "Potential", "Current", false}};  // 5th harmonic
  g_showResultScreen = g_showBaselineScreen = 1;
  g_reportPeakPotential = g_reportPeakCurrent = g_reportHalfPeak = 1;
  // A search wide enough for the spectrum's lines whether its x counts bins or hertz.
  d.m_snapshot.paramValue19 = 10.0f, d.m_snapshot.paramValue20 = 1000.0f, d.m_snapshot.paramValue21 = 1e-12f;
  d.m_snapshot.m_initPolarity = 1;  // peaks upwards, as the spectrum's lines stand
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    d.m_graphType = c.kind;
    d.PreparePlotData();
    Painted pv(d);
    const auto texts = pv.Paint();
    auto starts = [&](const std::string& s) {
      return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(s, 0) == 0; });
    };
    EXPECT_TRUE(starts(c.xTitle));
    EXPECT_TRUE(starts(c.yTitle));
    EXPECT_FALSE(starts(c.bars ? "Potential" : "FT Coefficient"));
    // A spectrum's x is a frequency: the results column lists no peak potentials on it.
    if (c.bars) EXPECT_FALSE(starts("Ep = ") || starts("Eh = ") || starts("Hpw = ") || starts("ip = "));
    // A curve has slanted strokes; bars have none.
    int slanted = 0;
    for (const auto& op : pv.dc.Ops()) {
      if (op.kind != platform::DrawOp::Kind::Line && op.kind != platform::DrawOp::Kind::Polyline) continue;
      for (size_t k = 1; k < op.points.size(); ++k)
        if (op.points[k].x != op.points[k - 1].x && op.points[k].y != op.points[k - 1].y) ++slanted;
    }
    if (c.bars) EXPECT_EQ(slanted, 0);
    else EXPECT_GT(slanted, 100);
  }
}

}  // namespace
