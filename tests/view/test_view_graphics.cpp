// Graphics menu commands that open dialogs: X-Y, peak parameter and semilog
// plots, peak definition and graph options (run through the headless host).
#include "app/doccmds.h"
#include "app/graphicsdlgs.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "dataproc/dataproc.h"
#include "graph/graphoptions.h"
#include "instrument/wire.h"
#include "support/command_state.h"
#include "support/stub_services.h"
#include "view_fixture.h"

#include <fstream>
#include <iterator>

namespace {
using platform::Dialog;

class GraphicsTest : public ViewTest {
 protected:
  void Script(std::function<void(Dialog&)> f) { host_->dialogScripts.push_back(std::move(f)); }
  bool Run(int id) { return doc_->OnCommand(id); }
};

// Each X-Y plot message name against its number and its text.
TEST(XyPlotMessages, EveryNameStandsForItsNumberAndText) {
  struct Row {
    CXYPlot::Message name;
    int number;
    const char* text;
  };
  const Row kRows[] = {
      {CXYPlot::kMsgBadLine, 1, "Error in line 2: 5\nBoth X and Y data should appear in the line."},
      {CXYPlot::kMsgNoData, 2, "No data found."},
      {CXYPlot::kMsgNoPresentData, 3, "Present data not available."},
      {CXYPlot::kMsgNotXyFile, 7, "Not a xy data file."},
      {CXYPlot::kMsgNeedsXyExtension, 8, "File must have a .xy extension."},
      {CXYPlot::kMsgFileExists, 9, "File exists, please select from list directory."},
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(static_cast<int>(r.name), r.number) << r.text;
    EXPECT_EQ(CXYPlot::ErrorText(r.name, 2, "5"), r.text) << r.number;
  }
}

// Each peak parameter plot kind against its option in the dialog (the option's index is the kind).
TEST(PeakPlotTypes, EachNameIsItsOption) {
  const platform::TableRow* radio = nullptr;
  for (const platform::TableRow& row : CIpV::Def().rows)
    if (row.kind == platform::TableRow::Kind::Radio) radio = &row;
  ASSERT_NE(radio, nullptr);
  const std::pair<CEcDoc::PeakPlotType, const char*> kRows[] = {
      {CEcDoc::kPeakIpVsRate, "ip vs S&can Rate"},
      {CEcDoc::kPeakIpVsSqrtRate, "ip vs &Sqrt (Scan Rate)"},
      {CEcDoc::kPeakEpVsLogRate, "&Ep vs log (Scan Rate)"},
      {CEcDoc::kPeakLevich, "Le&vich Plot (i-sqrt(rpm)"},
      {CEcDoc::kPeakKouteckyLevich, "&Koutecky-Levich Plot"},
  };
  ASSERT_EQ(radio->items.size(), std::size(kRows));
  for (const auto& [kind, caption] : kRows) EXPECT_EQ(radio->items.at(kind), caption);
}

TEST_F(GraphicsTest, XyPlotParsesEditorAndPlots) {
  Script([](Dialog& d) {
    d.SetText(CXYPlot::IDC_EDITOR, "1,2\r\n3\t5\n 7,11\n");
    d.SetText(CXYPlot::IDC_XTITLE, "Conc");
    d.SetText(CXYPlot::IDC_YUNIT, "uA");
    d.SetCheck(CXYPlot::IDC_FIT, 1);
    d.Command(CXYPlot::IDC_PLOT);
  });
  doc_->OnGraphicsXYPlot();
  CEcDoc& d = *doc_;
  ASSERT_EQ(d.m_xyPlot, 1);
  EXPECT_EQ(Range(), std::make_pair(0, 3));
  EXPECT_EQ(d.m_plotMode, 0);
  const float ex[3] = {1, 3, 7}, ey[3] = {2, 5, 11};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PX(i), ex[i]);
    EXPECT_EQ(PY(i), ey[i]);
  }
  EXPECT_EQ(d.PlotTexts().xTitle, "Conc");
  EXPECT_EQ(d.PlotTexts().yUnit, "uA");
  EXPECT_EQ(d.m_xyLinearFit, 1);
  EXPECT_EQ(d.m_xyData, "1,2\r\n3\t5\n 7,11\n");  // kept for the next use

  // The kept texts come back into the dialog; a bad line is refused with its line number.
  Script([](Dialog& d) {
    EXPECT_EQ(d.GetText(CXYPlot::IDC_XTITLE), "Conc");
    d.SetText(CXYPlot::IDC_EDITOR, "1,2\n5\n");
    d.Command(CXYPlot::IDC_PLOT);
    EXPECT_FALSE(d.Ended());
    EXPECT_NE(platform::host().IsHeadless(), false);
    d.EndDialog(platform::kIdCancel);
  });
  doc_->OnGraphicsXYPlot();
  EXPECT_NE(host_->LastBoxText().find("Error in line 2: 5"), std::string::npos);
  EXPECT_EQ(d.m_xyData, "1,2\r\n3\t5\n 7,11\n");  // cancel keeps the texts as they were
}

TEST_F(GraphicsTest, XyPlotRefusesFlatSeriesAndOverlaysXyFiles) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {{"1,2\n1,3\n", "all the X points are equal"}, {"1,2\n2,2\n", "all the Y points are equal"}};
  for (const Case& c : cases) {
    Script([&](Dialog& d) {
      d.SetText(CXYPlot::IDC_EDITOR, c.text);
      d.Command(CXYPlot::IDC_PLOT);
    });
    doc_->OnGraphicsXYPlot();
    EXPECT_EQ(doc_->m_xyPlot, 0) << c.text;
    EXPECT_NE(host_->LastBoxText().find(c.message), std::string::npos) << c.text;
  }
  // Parallel plot of .xy files: the files are chosen, the mode is 2 and listed files are X-Y files.
  host_->fileAnswers.push_back({home_.path("a.xy"), home_.path("b.xy")});
  Script([](Dialog& d) {
    d.SetText(CXYPlot::IDC_EDITOR, "1,2\n2,4\n");
    d.Command(CXYPlot::IDC_PARALLEL);
  });
  doc_->OnGraphicsXYPlot();
  EXPECT_EQ(doc_->m_plotMode, 2);
  EXPECT_EQ(doc_->m_xyPlotFiles, 1);
  EXPECT_EQ(doc_->m_fileListCount, 2);
  ASSERT_FALSE(host_->fileDialogs.empty());
  EXPECT_EQ(host_->fileDialogs.back().title, "Parallel Data Display");
}

TEST_F(GraphicsTest, XyDialogSavesAndReadsItsFile) {
  const std::string path = home_.path("pts.xy");
  host_->fileAnswers.push_back({path});
  host_->fileAnswers.push_back({path});
  Script([&](Dialog& d) {
    d.SetText(CXYPlot::IDC_EDITOR, "0.5,1e-6\n1.5,3e-6\n");
    d.SetText(CXYPlot::IDC_HEADER, "Calibration");
    d.Command(CXYPlot::IDC_SAVE);
    d.SetText(CXYPlot::IDC_EDITOR, "");
    d.SetText(CXYPlot::IDC_HEADER, "");
    d.Command(CXYPlot::IDC_READ);
    EXPECT_EQ(d.GetText(CXYPlot::IDC_HEADER), "Calibration");
    d.Command(CXYPlot::IDC_PLOT);  // empty editor: the points read are plotted
  });
  doc_->OnGraphicsXYPlot();
  ASSERT_EQ(doc_->m_xyPlot, 1);
  EXPECT_EQ(Range(), std::make_pair(0, 2));
  EXPECT_FLOAT_EQ(PX(1), 1.5f);
  EXPECT_FLOAT_EQ(PY(1), 3e-6f);
  EXPECT_EQ(doc_->PlotTexts().header, "Calibration");
}

TEST_F(GraphicsTest, PeakDefinitionDialogs) {
  CEcDoc& d = *doc_;
  // Technique 19 without an increment is time-based data; minimum and maximum are exchanged,
  // the threshold entry sets its current.
  d.m_technique = 19;
  d.m_snapshot.m_incrE = 0.0f;
  d.m_manualResultsOn = 0;
  Script([](Dialog& g) {
    EXPECT_EQ(g.TemplateId(), 222);
    EXPECT_EQ(g.ItemCount(CPeakIt::IDC_THRESHOLD), 28);
    EXPECT_EQ(g.GetSel(CPeakIt::IDC_THRESHOLD), 18);
    g.SetText(CPeakIt::IDC_RANGE, "5");
    g.SetText(CPeakIt::IDC_MAXWIDTH, "2");
    g.SetSel(CPeakIt::IDC_THRESHOLD, 17);
    g.Command(CPeakIt::IDC_THRESHOLD, Dialog::Notify::SelChange);
    g.SetSel(CPeakIt::IDC_POLARITY, 0);
  });
  d.OnGraphicsPeakDefinition();
  EXPECT_FLOAT_EQ(d.m_snapshot.paramValue19, 2.0f);
  EXPECT_FLOAT_EQ(d.m_snapshot.paramValue20, 5.0f);
  EXPECT_FLOAT_EQ(d.m_snapshot.paramValue21, 2e-9f);
  EXPECT_EQ(d.m_peakDefSetting, 17);
  EXPECT_EQ(d.m_peakPolarity, 0);

  // Widths too close: the maximum becomes 1.1 x the minimum; equal to it stays.
  struct W {
    const char *mn, *mx;
    float outMax;
  } widths[] = {{"10", "10.5", 11.0f}, {"10", "11", 11.0f}};
  for (const W& w : widths) {
    Script([&](Dialog& g) {
      g.SetText(CPeakIt::IDC_RANGE, w.mn);
      g.SetText(CPeakIt::IDC_MAXWIDTH, w.mx);
    });
    d.OnGraphicsPeakDefinition();
    EXPECT_NEAR(d.m_snapshot.paramValue20, w.outMax, 1e-5) << w.mx;
  }

  // With an increment the potential-scan dialog; Cancel after a change leaves everything.
  d.m_snapshot.m_incrE = 0.005f;
  d.m_snapshot.m_peakShape = 0;
  Script([](Dialog& g) {
    EXPECT_EQ(g.TemplateId(), 221);
    g.CheckRadio(CPeakGE::IDC_SHAPE, 2);
    g.Command(CPeakGE::IDC_SHAPE + 2);
    g.EndDialog(platform::kIdCancel);
  });
  d.OnGraphicsPeakDefinition();
  EXPECT_EQ(d.m_snapshot.m_peakShape, 0);
  // OK with the sigmoidal shape and a range out of bounds: refused, then corrected.
  Script([](Dialog& g) {
    g.CheckRadio(CPeakGE::IDC_SHAPE, 2);
    g.SetText(CPeakGE::IDC_RANGE, "3");
    g.OnOK();
    EXPECT_FALSE(g.Ended());
    g.SetText(CPeakGE::IDC_RANGE, "0.2");
    g.OnOK();
  });
  d.OnGraphicsPeakDefinition();
  EXPECT_EQ(d.m_snapshot.m_peakShape, 2);
  EXPECT_EQ(d.m_plotted.peakShape, 2);
  EXPECT_FLOAT_EQ(d.m_snapshot.paramValue19, 0.2f);
}

// The report choices of Peak Definition are settings, kept in the settings file as the graph
// options are: a document opened next (which reads the file) keeps them, in its dialog and in
// every window.
TEST_F(GraphicsTest, PeakDefinitionReportChoicesOutliveTheNextDocument) {
  CEcDoc& d = *doc_;
  d.m_snapshot.m_incrE = 0.005f;
  ASSERT_EQ(g_reportHalfPeak, 0);
  ASSERT_EQ(g_reportPeakArea, 1);
  Script([](Dialog& g) {
    EXPECT_EQ(g.TemplateId(), 221);
    g.SetCheck(CPeakGE::IDC_HALF, 1);
    g.SetCheck(CPeakGE::IDC_AREA, 0);
    g.OnOK();
  });
  d.OnGraphicsPeakDefinition();
  EXPECT_EQ(g_reportHalfPeak, 1);
  EXPECT_EQ(g_reportPeakArea, 0);
  TestDoc next;
  EXPECT_EQ(g_reportHalfPeak, 1);
  EXPECT_EQ(g_reportPeakArea, 0);
  Script([](Dialog& g) {
    EXPECT_EQ(g.GetCheck(CPeakGE::IDC_HALF), 1);
    EXPECT_EQ(g.GetCheck(CPeakGE::IDC_AREA), 0);
    EXPECT_EQ(g.GetCheck(CPeakGE::IDC_POTENTIAL), 1);
    g.Command(platform::kIdCancel);
  });
  next.m_snapshot.m_incrE = 0.005f;
  next.OnGraphicsPeakDefinition();
  EXPECT_TRUE(host_->dialogScripts.empty());
}

// Writes a one-segment CV whose peak (negative: anodic with cathodic current positive) has the given height.
void WriteCv(const std::string& path, int technique, float rate, float height, float rpm = 0, float peakE = 0.25f) {
  constexpr int n = 200;
  CDataFile f(n);
  f.m_typeWord = g_cfgMagic;
  ExperimentParams& p = f.m_p;
  p.m_technique = technique;
  p.m_initE = 0.0f, p.m_highE = 0.5f, p.m_lowE = 0.0f, p.m_finalE = 0.5f, p.m_initPolarity = 1.0f;
  p.m_scanRate = rate, p.m_si = 0.5f / n, p.m_segments = 1, p.m_sensitivity = 1e-6f;
  p.m_segmentFrom = p.m_segmentTo = 1, p.m_rotationRate = rpm;
  f.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    const float e = p.m_si * static_cast<float>(i);
    f.m_x[i] = e;
    f.m_y[i] = -height * std::exp(-((e - peakE) * (e - peakE)) / (2 * 0.02f * 0.02f)) + 1e-8f;
  }
  ASSERT_EQ(f.WriteBinaryFile(path), 1);
}

TEST_F(GraphicsTest, PeakParameterPlotReadsTheChosenFiles) {
  const float rates[3] = {0.05f, 0.1f, 0.2f};
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back(home_.path("cv" + std::to_string(i) + ".bin"));
    WriteCv(files.back(), 0, rates[i], 1e-6f * std::sqrt(rates[i] / 0.1f));
  }
  files.push_back(home_.path("ca.bin"));
  WriteCv(files.back(), 4, 0.3f, 5e-6f);  // another technique gives no point
  host_->fileAnswers.push_back(files);
  Script([](Dialog& g) {
    g.SetText(CIpV::IDC_FROM, "0.1");
    g.SetText(CIpV::IDC_TO, "0.4");
    g.CheckRadio(CIpV::IDC_TYPE, 1);
    g.Command(CIpV::IDC_FILES);
  });
  doc_->OnGraphicsPeakParameterPlot();
  CEcDoc& d = *doc_;
  ASSERT_EQ(d.m_peakParamPlot, 1) << host_->LastBoxText();
  EXPECT_EQ(Range(), std::make_pair(0, 3));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(PX(i), std::sqrt(rates[i]), 1e-6);
    EXPECT_NEAR(PY(i), 1e-6f * std::sqrt(rates[i] / 0.1f), 0.05e-6) << i;
  }
  EXPECT_EQ(d.PlotTexts().xTitle, "Sqrt (Scan Rate)");
  EXPECT_EQ(g_lastDataDir, home_.dir());

  // Fewer than three files, and a window of width zero.
  host_->fileAnswers.push_back({files[0], files[1]});
  Script([](Dialog& g) { g.Command(CIpV::IDC_FILES); });
  doc_->OnGraphicsPeakParameterPlot();
  EXPECT_NE(host_->LastBoxText().find("At least three CV or LSV data files"), std::string::npos);
  Script([](Dialog& g) { g.SetText(CIpV::IDC_TO, "0.1"); });
  doc_->OnGraphicsPeakParameterPlot();
  EXPECT_NE(host_->LastBoxText().find("potential window is zero"), std::string::npos);
}

// The peak parameter plot marks each file's point, whatever curve 0's point interval, with curve
// 0's symbol or, where curve 0 is a line or dots, a circle; its fitted line is drawn in black, not
// inverted over the points.
TEST_F(GraphicsTest, PeakParameterPlotMarksEveryPoint) {
  const float rates[3] = {0.05f, 0.1f, 0.2f};
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back(home_.path("cv" + std::to_string(i) + ".bin"));
    WriteCv(files.back(), 0, rates[i], 1e-6f * std::sqrt(rates[i] / 0.1f) * (i == 1 ? 1.05f : 1.0f));
  }
  using K = platform::DrawOp::Kind;
  struct Case {
    int style, size, interval;  // curve 0's point style, symbol size and interval index
    K mark;
    int halfWidth;               // of the marks, logical units (15 per step of the size)
  } cases[] = {
      {kStyleLine, 1, 1, K::Arc, 60},          // Color and Legend > Default
      {kStyleFrameCircle, 2, 8, K::Arc, 30},   // every 20th point
      {kStyleSolidCircle, 3, 17, K::Ellipse, 45},
      {kStylePoint, 1, 1, K::Arc, 60},
  };
  CEcDoc& d = *doc_;
  g_showResultScreen = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style * 100 + c.interval);
    g_curveLegend[0] = c.style, g_curveLegendSize[0] = c.size;
    d.m_pointIntervals[0] = c.interval;
    host_->fileAnswers.push_back(files);
    Script([](Dialog& g) {
      g.SetText(CIpV::IDC_FROM, "0.1");
      g.SetText(CIpV::IDC_TO, "0.4");
      g.SetCheck(CIpV::IDC_FIT, 1);
      g.CheckRadio(CIpV::IDC_TYPE, 0);
      g.Command(CIpV::IDC_FILES);
    });
    d.OnGraphicsPeakParameterPlot();
    ASSERT_EQ(d.m_peakParamPlot, 1);
    d.m_dataDrawn = 1;
    CEcView v;
    d.AddView(&v);
    platform::RecordingContext dc({1000, 1000});
    v.OnDraw(dc);
    d.RemoveView(&v);
    int marks = 0, curveLines = 0, inverted = 0, fitLines = 0;
    for (const platform::DrawOp& op : dc.Ops()) {
      if (op.kind == c.mark && op.pen.color == g_curveColors[0]) {
        ++marks;
        EXPECT_EQ(op.rect.right - op.rect.left, 2 * c.halfWidth);
      }
      if (op.kind == K::Line && op.pen.color == g_curveColors[0]) ++curveLines;
      if (op.rop != platform::RasterOp::CopyPen) ++inverted;
      if (op.kind == K::Line && op.pen.color == 0 && op.points.size() == 2 &&
          std::abs(op.points[0].x - op.points[1].x) > 5000)
        ++fitLines;
    }
    EXPECT_EQ(marks, 3);
    EXPECT_EQ(curveLines, 0);
    EXPECT_EQ(inverted, 0);
    EXPECT_EQ(fitLines, 1);
  }
}

// Each plot type of the peak parameter plot is chosen by a click on its option, whatever option
// was checked before, and plots its own axes.
TEST_F(GraphicsTest, PeakParameterPlotTypesChosenByClick) {
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back(home_.path("rde" + std::to_string(i) + ".bin"));
    WriteCv(files.back(), 0, 0.05f * static_cast<float>(1 << i), 1e-6f * static_cast<float>(i + 1), 400.0f * (i + 1),
            0.25f + 0.02f * static_cast<float>(i));
  }
  static const char* const kX[5] = {"Scan Rate", "Sqrt (Scan Rate)", "Log (Scan Rate)", "Sqrt (Angular Freq)",
                                    "1 / sqrt(Angular Freq)"};
  CEcDoc& d = *doc_;
  for (int before = 0; before < 5; ++before) {
    for (int type = 0; type < 5; ++type) {
      SCOPED_TRACE(before * 10 + type);
      d.m_peakPlotType = before;
      const size_t boxes = host_->boxes.size();
      host_->fileAnswers.push_back(files);
      Script([type](Dialog& g) {
        g.SetText(CIpV::IDC_FROM, "0.1");
        g.SetText(CIpV::IDC_TO, "0.4");
        g.Command(CIpV::IDC_TYPE + type);
        g.Command(CIpV::IDC_FILES);
      });
      d.OnGraphicsPeakParameterPlot();
      ASSERT_EQ(d.m_peakParamPlot, 1) << host_->LastBoxText();
      EXPECT_EQ(host_->boxes.size(), boxes) << host_->LastBoxText();
      EXPECT_EQ(d.m_peakPlotType, type);
      EXPECT_EQ(d.PlotTexts().xTitle, kX[type]);
    }
  }
}

TEST_F(GraphicsTest, SemilogPlotOfASigmoidalWave) {
  // A linear sweep over an anodic sigmoidal wave with its half-wave potential at 0.2 V.
  constexpr int n = 400;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = -0.2f + 0.8f * static_cast<float>(i) / n;
    y[i] = -1e-6f / (1.0f + std::exp(-(x[i] - 0.2f) / 0.0257f));
  }
  SetData(1, n, x, y);
  ExperimentParams& p = d_params();
  p.m_initE = -0.2f, p.m_finalE = 0.6f, p.m_highE = 0.6f, p.m_lowE = -0.2f, p.m_initPolarity = 1;
  p.m_si = 0.8f / n, p.m_peakShape = 2, p.paramValue19 = 0.5f;
  Script([](Dialog& g) {
    g.SetText(349, "0.0");
    g.SetText(350, "0.0");
  });
  doc_->OnGraphicsSemilogPlot();
  EXPECT_NE(host_->LastBoxText().find("potential window is zero"), std::string::npos);
  Script([](Dialog& g) {
    g.SetText(349, "0.45");
    g.SetText(350, "-0.05");
  });
  doc_->OnGraphicsSemilogPlot();
  CEcDoc& d = *doc_;
  ASSERT_EQ(d.m_semilogPlot, 1) << host_->LastBoxText();
  const auto [a, b] = Range();
  ASSERT_GT(b - a, 3);
  for (int i = a; i < b; ++i) {
    EXPECT_GE(PY(i), -0.05f - 1e-6f);
    EXPECT_LE(PY(i), 0.45f + 1e-6f);
    EXPECT_TRUE(std::isfinite(PX(i)));
  }
  // log((id - i)/i) falls through zero near the half-wave potential.
  int half = a;
  for (int i = a; i < b; ++i)
    if (std::fabs(PY(i) - 0.2f) < std::fabs(PY(half) - 0.2f)) half = i;
  EXPECT_NEAR(PX(half), 0.0f, 0.3f);
  EXPECT_EQ(d.PlotTexts().xTitle, "log (id-i)/i");
  EXPECT_EQ(d.PlotTexts().yUnit, "V");
}

// Every peak shape gives the peak's own points: a Gaussian or diffusive peak (the voltammetric
// default) plots as a wave does. A window holding fewer than three of its points says so and
// leaves the plot as it was.
TEST_F(GraphicsTest, SemilogPlotOfEveryPeakShape) {
  const std::string kFewPoints = "At least three points are needed in the given potential window.";
  const std::string kNoPeak = "Sygmoidal wave is not found in the given potential window.";
  struct Case {
    int shape;
    const char *from, *to;
    const std::string* refused;  // the message, or none when the plot is drawn
  };
  const Case kCases[] = {{kPeakGaussian, "-0.05", "0.45", nullptr},
                         {kPeakDiffusive, "-0.05", "0.45", nullptr},
                         {kPeakDiffusive, "0.249", "0.251", &kFewPoints},
                         {kPeakGaussian, "0.2485", "0.2525", &kFewPoints},
                         {kPeakGaussian, "0.4", "0.45", &kNoPeak}};
  CEcDoc& d = *doc_;
  g_cathodicPositive = 0;  // the forward sweep's peak is anodic and positive
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to + " shape " + std::to_string(c.shape));
    MakeCv(d, 250);
    d.ClearResults();
    d.m_snapshot.m_peakShape = c.shape;
    d.m_snapshot.paramValue19 = 0.1f;  // the peak search range (V)
    d.PreparePlotData();
    const std::vector<float> keptX(d.m_dataX.begin(), d.m_dataX.begin() + 500);
    const size_t boxes = host_->boxes.size();
    Script([&c](Dialog& g) {
      g.SetText(349, c.from);
      g.SetText(350, c.to);
    });
    doc_->OnGraphicsSemilogPlot();
    if (c.refused) {
      EXPECT_EQ(host_->LastBoxText(), *c.refused);
      EXPECT_EQ(d.m_semilogPlot, 0);
      EXPECT_TRUE(std::equal(keptX.begin(), keptX.end(), d.m_dataX.begin()));
      continue;
    }
    ASSERT_EQ(d.m_semilogPlot, 1) << host_->LastBoxText();
    EXPECT_EQ(host_->boxes.size(), boxes) << host_->LastBoxText();
    const auto [a, b] = Range();
    ASSERT_GT(b - a, 10);
    // The peak's points in the order of the sweep; log((id - i)/i) first falls through zero (not
    // to the floor of -20 that marks a point at or above id) near the half height, 0.2265 V.
    float half = 0.0f;
    for (int i = a; i < b; ++i) {
      EXPECT_GE(PY(i), -0.05f);
      EXPECT_LE(PY(i), 0.45f);
      EXPECT_TRUE(std::isfinite(PX(i)));
      if (i > a) EXPECT_GT(PY(i), PY(i - 1));
      if (i > a && half == 0.0f && PX(i - 1) > 0.0f && PX(i) <= 0.0f && PX(i) > -20.0f) half = PY(i);
    }
    EXPECT_NEAR(half, 0.2265f, 0.01f);
  }
}

TEST_F(GraphicsTest, GraphOptionsCopiesInAndOut) {
  CEcDoc& d = *doc_;
  MakeCv(d, 100);
  d.PreparePlotData();
  d.m_plotMode = 3;
  d.m_xTitle = "Potential";
  Script([](Dialog& g) {
    EXPECT_EQ(g.GetText(IDC_GO_HEADER), "");
    g.SetText(IDC_GO_HEADER, "New header");
  });
  d.OnGraphicsGraphOptions();
  EXPECT_EQ(d.m_dataHeader, "New header");
  EXPECT_EQ(d.m_dataTexts.header, "New header");
  EXPECT_EQ(d.m_plotMode, 0);
  EXPECT_EQ(d.m_dataTexts.xTitle, "Potential");
  EXPECT_GT(Range().second - Range().first, 0);
  // Cancel leaves everything.
  Script([](Dialog& g) {
    g.SetText(IDC_GO_HEADER, "Other");
    g.EndDialog(platform::kIdCancel);
  });
  d.OnGraphicsGraphOptions();
  EXPECT_EQ(d.m_dataHeader, "New header");
}

TEST_F(GraphicsTest, CommandsAreRegisteredAndGuarded) {
  doc_->m_runRequested = 1;
  for (int id : {ID_GRAPHICS_XY_PLOT, ID_GRAPHICS_PEAK_PARAMETER_PLOT, ID_GRAPHICS_SEMILOG_PLOT,
                 ID_GRAPHICS_PEAK_DEFINITION, ID_GRAPHICS_GRAPH_OPTIONS}) {
    EXPECT_TRUE(Run(id)) << id;
  }
  EXPECT_TRUE(host_->dialogsOpened.empty());
}
// The three-dimensional plot laid over the view, as a stand-in that only says whether it is shown.
struct StandInPipeline : CEcView::Pipeline3D {
  int live = 0;
  void Attach(platform::View*, CEcDoc*) override {}
  int IsLive() const override { return live; }
  void SetActive(int on) override { live = on; }
  void SyncWithDoc() override {}
  void OnSize(unsigned, int, int) override {}
  void DrawDC(platform::DrawContext&) override {}
};

// Impedance data shown as "Interactive 3D Plot - log freq", made ready for a window.
void ShowAsThreeDimensionalPlot(CEcDoc& d) {
  MakeImpedance(d, 30, false);
  d.m_lastIndex = 30;
  d.CopyParamsToData();
  d.m_graphType = 4;
  d.PreparePlotData();
  d.UpdateZplotState();
  d.m_dataSaved = 1;
}

// Control > Run on impedance data shown as "Interactive 3D Plot - log freq": the run starts (the
// picture gives way while the run draws in the view and comes back with the new data), and the
// commands a run greys come back after it. A run asked for that no paint has started yet (a window
// that does not paint) ends with Stop Run.
TEST_F(GraphicsTest, ARunAskedForUnderTheThreeDimensionalPlotStartsAndStopEndsOneNotStarted) {
  CEcView::s_makePipeline3D = [] { return std::unique_ptr<CEcView::Pipeline3D>(new StandInPipeline); };
  CEcDoc& d = *doc_;
  ShowAsThreeDimensionalPlot(d);
  {
    CEcView view;
    CEcView::s_makePipeline3D = nullptr;
    d.AddView(&view);
    platform::NullDrawContext dc({640, 480});
    auto paint = [&] {
      view.OnDraw(dc);  // the paint the request asks for
      host_->DrainPosted();
    };
    d.UpdateAllViews();
    paint();
    ASSERT_NE(view.Pipeline(), nullptr);
    ASSERT_TRUE(view.Pipeline()->IsLive());

    int runs = 0, liveDuringRun = -1;
    d.m_runExperimentHook = [&](platform::View&) {
      ++runs;
      liveDuringRun = view.Pipeline()->IsLive();
      d.m_runRequested = 0, d.m_runControl.active = 0;
      d.m_runStarted = 0;
      d.UpdateAllViews();
    };
    d.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    for (int i = 0; i < 3; ++i) paint();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(liveDuringRun, 0);
    EXPECT_EQ(d.m_runRequested, 0);
    EXPECT_TRUE(view.Pipeline()->IsLive());
    for (int id : {ID_CONTROL_RUN_EXPERIMENT, ID_GRAPHICS_GRAPH_OPTIONS}) EXPECT_TRUE(Enabled(d, id)) << id;
    d.RemoveView(&view);
  }
  // No window paints the request: Stop Run ends it, and nothing runs afterwards.
  d.m_runExperimentHook = [](platform::View&) { ADD_FAILURE() << "a run stopped before it started ran"; };
  d.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  ASSERT_EQ(d.m_runRequested, 1);
  EXPECT_FALSE(Enabled(d, ID_GRAPHICS_GRAPH_OPTIONS));
  d.OnCommand(ID_CONTROL_STOP_RUN);
  EXPECT_EQ(d.m_runRequested, 0);
  for (int id : {ID_CONTROL_RUN_EXPERIMENT, ID_GRAPHICS_GRAPH_OPTIONS, ID_SETUP_TECHNIQUE})
    EXPECT_TRUE(Enabled(d, id)) << id;
  host_->DrainPosted();
}

// Window > New Window over impedance data shown as the 3-D plot: the new window shows the 3-D plot
// as the first one does, not a plot of the raw arrays (frequencies as "log (Freq/Hz)" on a linear
// axis against "Current / A").
TEST_F(GraphicsTest, ANewWindowOfTheThreeDimensionalPlotShowsIt) {
  CEcDoc& d = *doc_;
  ShowAsThreeDimensionalPlot(d);
  CEcView::s_makePipeline3D = [] { return std::unique_ptr<CEcView::Pipeline3D>(new StandInPipeline); };
  CEcView one, two;
  CEcView::s_makePipeline3D = nullptr;
  for (CEcView* window : {&one, &two}) {  // the document's window, then Window > New Window
    d.AddView(window);
    window->OnInitialUpdate();
  }
  for (CEcView* window : {&one, &two}) {
    ASSERT_NE(window->Pipeline(), nullptr);
    EXPECT_TRUE(window->Pipeline()->IsLive());
    platform::RecordingContext dc({1000, 700});
    window->OnDraw(dc);
    EXPECT_EQ(dc.Texts(), std::vector<std::string>{});
    d.RemoveView(window);
  }
}

// Control > Run in window 2 of a document whose window 1 shows its data. While the run draws in
// window 2 (whose paints only ask the run to draw again), window 1 goes on showing the data as
// they were: a voltammogram with its axes, the impedance data as their 3-D plot. A paint of window
// 1 before the run began (the paints of a run's request come in any order) changes nothing.
TEST_F(GraphicsTest, TheDocumentsOtherWindowShowsItsDataWhileTheRunDrawsInOne) {
  struct Case {
    const char* name;
    std::function<void(CEcDoc&)> make;
    bool zplot;
  } const cases[] = {{"voltammogram",
                      [](CEcDoc& d) {
                        MakeCv(d, 200);
                        d.PreparePlotData();
                      },
                      false},
                     {"impedance as the 3-D plot", ShowAsThreeDimensionalPlot, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_ = std::make_unique<TestDoc>();
    CEcDoc& d = *doc_;
    c.make(d);
    d.m_dataDrawn = 1;
    CEcView::s_makePipeline3D = [] { return std::unique_ptr<CEcView::Pipeline3D>(new StandInPipeline); };
    CEcView one, two;
    CEcView::s_makePipeline3D = nullptr;
    for (CEcView* window : {&one, &two}) {
      d.AddView(window);
      window->OnInitialUpdate();
    }
    platform::RecordingContext before({1000, 700});
    one.OnDraw(before);
    ASSERT_EQ(one.Pipeline()->IsLive(), c.zplot ? 1 : 0);
    ASSERT_EQ(before.Texts().empty(), c.zplot);

    StubServices services;
    services.queryAccessory = [](std::int32_t) { return wire::kAccessorySilent; };
    std::vector<std::string> oneShows, twoShows;
    int oneLive = -1, twoAsksARedraw = -1, runs = 0;
    services.runRunner = [&](RunnerSettings&, RunnerResults&, platform::DrawContext*) {
      ++runs;
      platform::RecordingContext a({1000, 700}), b({1000, 700});
      one.OnDraw(a);
      oneShows = a.Texts();
      oneLive = one.Pipeline()->IsLive();
      d.m_runControl.redrawRequested = 0;
      two.OnDraw(b);
      twoShows = b.Texts();
      twoAsksARedraw = d.m_runControl.redrawRequested;
      return 0;  // a run that kept no point: the data stay
    };
    d.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    platform::NullDrawContext dc({1000, 700});
    two.OnDraw(dc);  // the paint that starts the run
    one.OnDraw(dc);
    host_->DrainPosted();

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(oneLive, c.zplot ? 1 : 0);
    EXPECT_EQ(oneShows, c.zplot ? std::vector<std::string>{} : before.Texts());
    if (!c.zplot) EXPECT_NE(std::find(oneShows.begin(), oneShows.end(), "Potential / V"), oneShows.end());
    EXPECT_EQ(twoShows, std::vector<std::string>{});
    EXPECT_EQ(twoAsksARedraw, 1);
    for (CEcView* window : {&one, &two}) d.RemoveView(window);
  }
}

// Graph Options prepares the plot again, even with manual results on and nothing changed
// in the dialog, when the kind the data were loaded with differs from the requested one.
TEST_F(GraphicsTest, GraphOptionsPreparesWhenTheLoadedKindDiffers) {
  CEcDoc& d = *doc_;
  MakeCv(d, 100);
  d.PreparePlotData();
  struct Case { int loaded; bool prepared; } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loaded);
    d.m_graphType = 0;
    d.m_graphTypeLoaded = c.loaded;
    d.m_manualResultsOn = 1;
    Script([](Dialog&) {});
    d.OnGraphicsGraphOptions();
    EXPECT_EQ(d.m_manualResultsOn, c.prepared ? 0 : 1);
  }
}


// ------------------------------------------------------------------ X-Y Plot editor and files

std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
void PutBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}
template <class T>
void Put(std::string& b, T v) {
  b.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Each editor text gives its points, or error 1 naming the line that fails.
TEST_F(GraphicsTest, XyEditorLinesGiveTheirPoints) {
  struct Case {
    std::string text;
    std::vector<std::pair<float, float>> points;
    std::string error;  // start of the message, "" none
  } cases[] = {
      {"1,2\n3,4", {{1, 2}, {3, 4}}, ""},
      {"1,2\n3,4\n", {{1, 2}, {3, 4}}, ""},  // the final line feed adds nothing
      {"1 2", {{1, 2}}, ""},
      {"1\t2", {{1, 2}}, ""},
      {" 1,2", {{1, 2}}, ""},  // a leading blank: still split at the comma
      {" 1 2", {}, "Error in line 1:  1 2\nBoth X and Y data should appear in the line."},
      {"1,2\r\n\r\n3,4", {}, "Error in line 2: \r\nBoth X and Y data"},  // a blank line inside
      {"1.5e-3, -2E+1", {{0.0015f, -20}}, ""},
      {"a,b", {}, "Error in line 1: a,b\n"},
      {"x=1, y=2", {{1, 2}}, ""},
      {"1,2,3", {{1, 23}}, ""},  // the Y part keeps only number characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    host_->boxes.clear();
    Script([&](Dialog& d) {
      auto& xy = static_cast<CXYPlot&>(d);
      d.SetText(CXYPlot::IDC_EDITOR, c.text);
      const int ok = xy.ParseEditorText();
      EXPECT_EQ(ok, c.error.empty() ? 1 : 0);
      if (c.error.empty()) {
        ASSERT_EQ(xy.m_pointCount, static_cast<int>(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i) {
          EXPECT_FLOAT_EQ(xy.m_x[i], c.points[i].first);
          EXPECT_FLOAT_EQ(xy.m_y[i], c.points[i].second);
        }
        EXPECT_TRUE(host_->boxes.empty());
      } else {
        ASSERT_EQ(host_->boxes.size(), 1u);
        EXPECT_EQ(host_->boxes[0].spec.text.substr(0, c.error.size()), c.error);
        EXPECT_EQ(host_->boxes[0].spec.caption, "XY Plot Error");
      }
      d.EndDialog(platform::kIdCancel);
    });
    doc_->OnGraphicsXYPlot();
  }
}

// Save writes every field of the layout, Read shows them again: the editor text, titles,
// units, header and note, the fit flag as the dialog held it and the reserved values.
TEST_F(GraphicsTest, XyFileKeepsEditorTextTitlesAndFitFlag) {
  const std::string path = home_.path("cal.xy");
  host_->boxes.clear();
  doc_->m_xyLinearFit = 1;
  host_->fileAnswers.push_back({path});
  Script([&](Dialog& d) {
    d.SetText(CXYPlot::IDC_EDITOR, "0.5,1e-6\r\n1.5,3e-6\r\n");
    d.SetText(CXYPlot::IDC_XTITLE, "Conc"), d.SetText(CXYPlot::IDC_XUNIT, "mM");
    d.SetText(CXYPlot::IDC_YTITLE, "Peak"), d.SetText(CXYPlot::IDC_YUNIT, "\xC2\xB5" "A");
    d.SetText(CXYPlot::IDC_HEADER, "Lead"), d.SetText(CXYPlot::IDC_NOTE, std::string(266, 'n'));
    d.SetCheck(CXYPlot::IDC_FIT, 0);  // the field (1, as opened) is written, not the box
    d.Command(CXYPlot::IDC_SAVE);
    d.EndDialog(platform::kIdCancel);
  });
  doc_->OnGraphicsXYPlot();
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  const std::string b = FileBytes(path);
  const std::string editor = "0.5,1e-6\r\n1.5,3e-6\r\n";
  std::string want;
  Put<std::uint16_t>(want, 62080), Put<std::uint16_t>(want, 100), Put<std::uint32_t>(want, 2);
  for (float v : {0.5f, 1e-6f, 1.5f, 3e-6f}) Put(want, v);
  for (const std::string& t : {editor, std::string("Conc"), std::string("mM"), std::string("Peak"),
                               std::string("\xB5" "A"), std::string("Lead"), std::string(255, 'n')}) {
    Put<std::uint32_t>(want, static_cast<std::uint32_t>(t.size()));
    want += t;
  }
  Put<std::uint16_t>(want, 1);
  want += std::string(10 + 40 + 40, '\0');
  EXPECT_EQ(b, want);

  // Read into a dialog opened with other texts and the fit box clear.
  doc_->m_xyLinearFit = 0;
  host_->fileAnswers.push_back({path});
  Script([&](Dialog& d) {
    auto& xy = static_cast<CXYPlot&>(d);
    d.SetText(CXYPlot::IDC_HEADER, "other");
    d.Command(CXYPlot::IDC_READ);
    EXPECT_EQ(d.GetText(CXYPlot::IDC_EDITOR), editor);
    EXPECT_EQ(d.GetText(CXYPlot::IDC_YUNIT), "\xC2\xB5" "A");
    EXPECT_EQ(d.GetText(CXYPlot::IDC_HEADER), "Lead");
    EXPECT_EQ(d.GetText(CXYPlot::IDC_NOTE), std::string(255, 'n'));
    EXPECT_EQ(xy.m_linearFit, 1);
    EXPECT_EQ(d.GetCheck(CXYPlot::IDC_FIT), 0);  // the box is not changed
    EXPECT_EQ(xy.m_pointCount, 2);
    d.Command(CXYPlot::IDC_PLOT);
  });
  doc_->OnGraphicsXYPlot();
  EXPECT_EQ(doc_->m_xyPlot, 1);
  EXPECT_EQ(doc_->PlotTexts().header, "Lead");
}

// A file of the layout before version 13 (2-byte counts) is read; saving it writes the present
// layout, which reads back the same (its reserved values carried through).
TEST_F(GraphicsTest, XyFileOfTheOldLayoutIsReadAndSavedAnew) {
  std::string old;
  Put<std::uint16_t>(old, 62080), Put<std::uint16_t>(old, 12), Put<std::uint16_t>(old, 3);
  for (float v : {1.f, 10.f, 2.f, 20.f, 3.f, 30.f}) Put(old, v);
  for (const std::string& t : {std::string("1,10\r\n2,20\r\n3,30"), std::string("t"), std::string(""),
                               std::string("i"), std::string("A"), std::string("old"), std::string("")}) {
    Put<std::uint16_t>(old, static_cast<std::uint16_t>(t.size()));
    old += t;
  }
  Put<std::uint16_t>(old, 1);
  for (int k = 0; k < 5; ++k) Put<std::uint16_t>(old, 7);
  for (int k = 0; k < 10; ++k) Put<std::uint16_t>(old, 9);
  for (int k = 0; k < 10; ++k) Put<float>(old, 2.5f);
  const std::string src = home_.path("old.xy"), dst = home_.path("new.xy");
  host_->boxes.clear();
  PutBytes(src, old);
  host_->fileAnswers.push_back({src});
  host_->fileAnswers.push_back({dst});
  Script([&](Dialog& d) {
    auto& xy = static_cast<CXYPlot&>(d);
    d.Command(CXYPlot::IDC_READ);
    EXPECT_EQ(xy.m_pointCount, 3);
    EXPECT_EQ(xy.m_y[2], 30.0f);
    EXPECT_EQ(d.GetText(CXYPlot::IDC_HEADER), "old");
    EXPECT_EQ(xy.m_reserved32, 9u);
    d.Command(CXYPlot::IDC_SAVE);
    d.EndDialog(platform::kIdCancel);
  });
  doc_->OnGraphicsXYPlot();
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  CDataFile r(CXYPlot::kMaxPoints);
  ASSERT_EQ(r.ReadXyFile(dst), 1) << host_->LastBoxText();
  EXPECT_EQ(r.m_version, 100);
  EXPECT_EQ(r.m_pointCount, 3);
  EXPECT_EQ(r.m_x[1], 2.0f);
  EXPECT_EQ(r.m_xy.editor, "1,10\r\n2,20\r\n3,30");
  EXPECT_EQ(r.m_header, "old");
  EXPECT_EQ(r.m_xy.linearFit, 1);
  EXPECT_EQ(r.m_xy.reserved16, 7);
  EXPECT_EQ(r.m_xy.reserved32, 9u);
  EXPECT_EQ(r.m_xy.reservedFloat, 2.5f);
}

// Saving: a typed name whose .xy exists is refused and the file kept; the same file chosen from
// the list is replaced whole (no tail of the longer old file stays). A damaged file is refused
// whole and the dialog keeps what it showed.
TEST_F(GraphicsTest, XySaveOverExistingFilesAndDamagedReads) {
  const std::string path = home_.path("p.xy");
  const std::string longOld(5000, 'z');
  PutBytes(path, longOld);
  host_->fileAnswers.push_back({home_.path("p")});
  host_->fileAnswers.push_back({path});
  host_->fileAnswers.push_back({home_.path("p.txt")});
  Script([&](Dialog& d) {
    d.SetText(CXYPlot::IDC_EDITOR, "1,2\n3,4\n");
    d.Command(CXYPlot::IDC_SAVE);
    EXPECT_EQ(host_->LastBoxText(), "File exists, please select from list directory.");
    EXPECT_EQ(FileBytes(path), longOld);
    d.Command(CXYPlot::IDC_SAVE);
    d.Command(CXYPlot::IDC_SAVE);
    EXPECT_EQ(host_->LastBoxText(), "File must have a .xy extension.");
    d.EndDialog(platform::kIdCancel);
  });
  doc_->OnGraphicsXYPlot();
  const std::string saved = FileBytes(path);
  EXPECT_LT(saved.size(), 200u);
  CDataFile r(CXYPlot::kMaxPoints);
  ASSERT_EQ(r.ReadXyFile(path), 1);
  EXPECT_EQ(r.m_pointCount, 2);

  // Every cut of the file ends inside a field: refused, the dialog's texts stay.
  for (size_t n : {size_t{3}, size_t{9}, size_t{20}, saved.size() - 1}) {
    SCOPED_TRACE(n);
    const std::string cut = home_.path("cut.xy");
    PutBytes(cut, saved.substr(0, n));
    host_->boxes.clear();
    host_->fileAnswers.push_back({cut});
    Script([&](Dialog& d) {
      d.SetText(CXYPlot::IDC_EDITOR, "5,6\n");
      d.SetText(CXYPlot::IDC_HEADER, "kept");
      d.Command(CXYPlot::IDC_READ);
      EXPECT_FALSE(host_->boxes.empty());
      EXPECT_EQ(d.GetText(CXYPlot::IDC_EDITOR), "5,6\n");
      EXPECT_EQ(d.GetText(CXYPlot::IDC_HEADER), "kept");
      d.EndDialog(platform::kIdCancel);
    });
    doc_->OnGraphicsXYPlot();
  }
  // More points than the dialog holds: refused.
  std::string big;
  Put<std::uint16_t>(big, 62080), Put<std::uint16_t>(big, 100), Put<std::uint32_t>(big, 1025);
  big += std::string(1025 * 8 + 7 * 4 + 2 + 90, '\0');
  PutBytes(home_.path("big.xy"), big);
  host_->boxes.clear();
  host_->fileAnswers.push_back({home_.path("big.xy")});
  Script([&](Dialog& d) {
    d.Command(CXYPlot::IDC_READ);
    EXPECT_FALSE(host_->boxes.empty());
    EXPECT_EQ(static_cast<CXYPlot&>(d).m_pointCount, 0);
    d.EndDialog(platform::kIdCancel);
  });
  doc_->OnGraphicsXYPlot();
}

// Characters that an X-Y file cannot keep are saved as "?" and the user is told.
TEST_F(GraphicsTest, XySaveWarnsOfCharactersTheFileCannotKeep) {
  const std::string path = home_.path("g.xy");
  host_->fileAnswers.push_back({path});
  Script([&](Dialog& d) {
    d.SetText(CXYPlot::IDC_EDITOR, "1,2\n");
    d.SetText(CXYPlot::IDC_XTITLE, "\xCE\x94" "E");  // Greek capital delta
    d.Command(CXYPlot::IDC_SAVE);
    d.EndDialog(platform::kIdCancel);
  });
  doc_->OnGraphicsXYPlot();
  EXPECT_NE(host_->LastBoxText().find("saved as \"?\""), std::string::npos);
  CDataFile r(CXYPlot::kMaxPoints);
  ASSERT_EQ(r.ReadXyFile(path), 1);
  EXPECT_EQ(r.m_xTitle, "?E");
}


// ------------------------------------------------------------------ Special Plots

// The dialog offers the potential where the sweep crosses zero current; an edited potential is
// the centre of the plotted window. Cancel keeps the found potential and the window.
TEST_F(GraphicsTest, SpecialPlotsTakeTheEditedZeroCurrentPotential) {
  // A rising linear sweep -0.2 -> 0.2 V every 1 mV through zero current at 0.05 V.
  std::vector<float> x, y;
  for (int i = 0; i <= 400; ++i) {
    x.push_back(-0.2f + 0.001f * static_cast<float>(i));
    y.push_back((x.back() - 0.05f) * 1e-3f);
  }
  SetData(kTechLsv, 401, x, y);
  d_params().m_highE = 0.2f, d_params().m_lowE = -0.2f;
  host_->boxes.clear();
  struct Case {
    const char *e, *window;
    float first, last;  // plotted potentials
  } cases[] = {
      {nullptr, "0.02", 0.04f, 0.06f},   // as offered
      {"0.1", "0.02", 0.09f, 0.11f},     // edited
      {"0.1", "-0.0205", 0.09f, 0.11f},  // a negative window is its magnitude; no point at hi: the last below it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e ? c.e : "offered");
    Script([&](Dialog& g) {
      EXPECT_EQ(g.TemplateId(), 360);
      EXPECT_EQ(g.GetText(349), "0.05");
      if (c.e) g.SetText(349, c.e);
      g.SetText(350, c.window);
    });
    doc_->OnGraphicsSpecialPlots();
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    ASSERT_EQ(doc_->m_specialPlot, 1);
    const auto [a, b] = Range();
    // Every plotted point lies in the window; the ends are within one sample of its edges.
    EXPECT_NEAR(PX(a), c.first, 1.1e-3);
    EXPECT_NEAR(PX(b - 1), c.last, 1.1e-3);
    for (int i = a; i < b; ++i) {
      EXPECT_GE(PX(i), c.first - 1e-6f);
      EXPECT_LE(PX(i), c.last + 1e-6f);
    }
    EXPECT_FLOAT_EQ(doc_->m_zeroCurrentE, c.e ? 0.1f : 0.05f);
  }
  // Cancel: the potential found in the data stays stored, the window as it was.
  Script([](Dialog& g) {
    g.SetText(349, "0.15");
    g.SetText(350, "0.04");
    g.EndDialog(platform::kIdCancel);
  });
  doc_->OnGraphicsSpecialPlots();
  EXPECT_FLOAT_EQ(doc_->m_zeroCurrentE, 0.05f);
  EXPECT_FLOAT_EQ(doc_->m_polarWindow, -0.0205f);
  // A window reaching past the scan: "Invalid potential window."
  Script([](Dialog& g) { g.SetText(350, "0.4"); });
  doc_->OnGraphicsSpecialPlots();
  EXPECT_EQ(host_->LastBoxText(), "Invalid potential window.");
  // Chronoamperometry: nothing happens, no message.
  host_->boxes.clear();
  SetData(kTechCa, 401, x, y);
  doc_->OnGraphicsSpecialPlots();
  EXPECT_TRUE(host_->boxes.empty());
  EXPECT_TRUE(host_->dialogScripts.empty());
}

// Each cell of a parallel plot carries its own file's axis titles.
TEST_F(GraphicsTest, ParallelPlotCellsCarryTheirFilesTitles) {
  const auto& files = kTitledXyFiles;
  host_->fileAnswers.push_back(WriteTitledXyFiles(home_));
  Script([](Dialog& d) {
    d.SetText(CXYPlot::IDC_EDITOR, "1,1\n2,3\n3,4\n");
    d.SetText(CXYPlot::IDC_XTITLE, "Concentration");
    d.SetText(CXYPlot::IDC_YTITLE, "Height");
    d.Command(CXYPlot::IDC_PARALLEL);
  });
  doc_->OnGraphicsXYPlot();
  ASSERT_EQ(doc_->m_plotMode, 2);
  const auto& curves = doc_->OverlayCurves();
  ASSERT_EQ(curves.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_TRUE(curves[k].loaded);
    EXPECT_EQ(curves[k].xTitle, files[k].xTitle);
    EXPECT_EQ(curves[k].yUnit, files[k].yUnit);
    ASSERT_EQ(curves[k].y.size(), 5u);  // every point of the file
    EXPECT_EQ(curves[k].y[4], files[k].scale * 16);
  }
  // The typed points stay the present data, with their titles.
  EXPECT_EQ(doc_->PlotTexts().xTitle, "Concentration");
  EXPECT_EQ(Range(), std::make_pair(0, 3));
  EXPECT_EQ(PX(1), 2.0f);
  EXPECT_EQ(PY(2), 4.0f);
}


// "Select Files" of the peak parameter plot: the first file with its folder, the others by
// name; a cancelled choice keeps the list. The windows keep their ranges.
TEST_F(GraphicsTest, PeakParameterDialogChoosesItsFiles) {
  const std::string a = home_.path("a.bin");
  host_->fileAnswers.push_back({a, home_.path("b.bin"), home_.path("c.bin")});
  host_->fileAnswers.push_back({});
  Script([&](Dialog& g) {
    auto& d = static_cast<CIpV&>(g);
    EXPECT_EQ(g.TemplateId(), 160);
    g.Command(CIpV::IDC_FILES);
    EXPECT_EQ(d.m_fileCount, 3);
    EXPECT_EQ(d.m_fileList, a + "|b.bin|c.bin");
    g.Command(CIpV::IDC_FILES);  // cancelled
    EXPECT_EQ(d.m_fileCount, 3);
    EXPECT_EQ(host_->fileDialogs.back().title, "Peak Parameter vs Scan Rate Plot");
    g.SetText(CIpV::IDC_FROM, "11");
    g.OnOK();
    EXPECT_FALSE(g.Ended());
    g.EndDialog(platform::kIdCancel);
  });
  doc_->OnGraphicsPeakParameterPlot();
}

}  // namespace
