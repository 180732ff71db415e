// A finished run in the document against the simulated instrument: what the user can do
// with its data next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/graphicsdlgs.h"
#include "app/wiring.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "dataproc/analysisdlgs.h"
#include "graph/graphoptions.h"
#include "instrument/runflags.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "setup/techselect.h"
#include "sim_fixture.h"
#include "support/command_state.h"
#include "support/own_run_control.h"
#include "view/ecview.h"

namespace {

class FinishedRun : public RunnerSimTest {};

// Graphics > Manual Results and DataProc > Data Point Modifying take a finished CV, whose x
// values the data file keeps; a sweep the user reversed during the run has segments that do
// not follow from the parameters, and the two stay greyed for it alone.
TEST_F(FinishedRun, CvTakesManualResultsAndPointModifying) {
  qevsim::Options opt;
  opt.speed = 50;
  Start(opt);
  InstallRunnerHooks();
  TestDoc doc;
  CEcView view;
  doc.AddView(&view);
  platform::NullDrawContext dc({640, 480});
  ExperimentParams& p = doc.m_params;
  doc.m_technique = p.m_technique = 0;
  p.m_initE = p.m_highE = 0.6f;
  p.m_lowE = -0.1f;
  p.m_initPolarity = 0;
  p.m_scanRate = 0.1f;
  p.m_segments = p.m_sweepSegments = 2;
  p.m_si = 0.004f;
  p.m_quietTime = 0.0f;
  p.m_sensIndex = 3, p.m_sensitivity = 1e-4f;
  const int commands[] = {ID_GRAPHICS_MANUAL_RESULTS, ID_DATAPROC_DATA_POINT_MODIFYING};
  auto run = [&](bool reverse) {
    int sweeping = 0;
    host_->onPump = [&] {
      if (reverse && doc.m_runControl.reverseScanAllowed && ++sweeping == 20) doc.OnCommand(ID_CONTROL_REVERSE_SCAN);
    };
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
    host_->onPump = nullptr;
    view.OnDraw(dc);  // the view shows the new data
  };

  run(false);
  ASSERT_EQ(doc.m_pointCount, 350) << host_->LastBoxText();
  for (int id : commands) EXPECT_TRUE(Enabled(doc, id)) << id;
  doc.OnCommand(ID_GRAPHICS_MANUAL_RESULTS);
  EXPECT_EQ(doc.m_manualResultsOn, 1);
  doc.OnCommand(ID_GRAPHICS_MANUAL_RESULTS);
  // Saved, the data keep their x values.
  doc.m_saveMode = 1;
  doc.m_savePath = home_ + "/cv.bin";
  ASSERT_TRUE(doc.SaveData());

  run(true);
  ASSERT_EQ(doc.m_run.scanReversed, 1);
  for (int id : commands) EXPECT_FALSE(Enabled(doc, id)) << id;

  ASSERT_TRUE(doc.OnOpenDocument(home_ + "/cv.bin"));
  EXPECT_EQ(doc.m_snapshot.m_xValuesStored, 1);
  view.OnDraw(dc);
  for (int id : commands) EXPECT_TRUE(Enabled(doc, id)) << id;
  doc.RemoveView(&view);
}

// New data saved with File > Save As and opened again show what they showed before: every point
// and, for sweeps, the same segments. A simulated two-segment CV in a new window, a measured one,
// a linear sweep and an i-t curve.
TEST_F(FinishedRun, SavedDataOpenShowingTheSameSegments) {
  qevsim::Options opt;
  opt.speed = 50;
  Start(opt);
  InstallRunnerHooks();
  g_warnOverwrite = 0;
  struct Case {
    const char* name;
    std::int32_t technique;
    float segments;
    bool simulate;
  };
  const Case cases[] = {
      {"simulated CV", kTechCv, 2, true},
      {"measured CV", kTechCv, 2, false},
      {"measured LSV", kTechLsv, 1, false},
      {"measured i-t", kTechIt, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoc doc;
    CEcView view;
    doc.AddView(&view);
    ExperimentParams& p = doc.m_params;
    doc.m_technique = p.m_technique = c.technique;
    p.m_initE = p.m_highE = 0.6f;
    p.m_lowE = p.m_finalE = -0.1f;
    p.m_initPolarity = 0;
    p.m_scanRate = 0.1f;
    p.m_segments = p.m_sweepSegments = c.segments;
    p.m_si = 0.004f;
    p.m_quietTime = 0.0f;
    p.m_sensIndex = 3, p.m_sensitivity = 1e-4f;
    if (c.technique == kTechIt) p.m_initE = 0.2f, p.m_si = p.m_dataInterval = 0.01f, p.m_runTime = 2.0f;
    if (c.simulate) {
      doc.m_mechanismText = "A + e = B\r\n";
      doc.m_simSettings.reactions[1][0] = 2e-3f;
      doc.OnCommand(ID_SIM_CV_SIMULATE);
      doc.RunCvSimulation(nullptr);
    } else {
      doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
      doc.RunExperiment(nullptr);
    }
    const std::int32_t n = doc.m_pointCount;
    ASSERT_GT(n, 100) << host_->LastBoxText();
    // All of the new data are shown.
    EXPECT_EQ(doc.m_plotRangeStart, 0);
    EXPECT_EQ(doc.m_plotRangeEnd, n);
    const std::int32_t from = doc.m_snapshot.m_segmentFrom, to = doc.m_snapshot.m_segmentTo;
    if (c.technique == kTechCv) EXPECT_EQ(to - from + 1, 2);

    const std::string path = home_ + "/" + std::to_string(&c - cases);
    host_->fileAnswers.push_back({path});
    doc.OnFileSaveAs();
    ASSERT_EQ(doc.m_dataSaved, 1);
    TestDoc other;
    ASSERT_TRUE(other.OnOpenDocument(path + ".bin")) << host_->LastBoxText();
    ASSERT_EQ(other.m_pointCount, n);
    EXPECT_TRUE(std::equal(doc.m_workY.begin(), doc.m_workY.begin() + n, other.m_workY.begin()));
    EXPECT_EQ(other.m_snapshot.m_segmentFrom, from);
    EXPECT_EQ(other.m_snapshot.m_segmentTo, to);
    EXPECT_EQ(other.m_plotRangeStart, 0);
    EXPECT_EQ(other.m_plotRangeEnd, n);
    doc.RemoveView(&view);
  }
}

// Electrochemical noise of current and potential: the data's parameter lines show the open
// circuit potential the run found, as its status line did ("Eoc = 0.2499V"), not a field
// that only data files fill.
TEST_F(FinishedRun, NoiseShowsTheOpenCircuitPotentialItFound) {
  qevsim::Options opt;
  opt.speed = 200;
  Start(opt);
  InstallRunnerHooks();
  TestDoc doc;
  CEcView view;
  doc.AddView(&view);
  ExperimentParams& p = doc.m_params;
  doc.m_technique = p.m_technique = kTechEcn;
  p.m_ecnMode = 2;
  p.m_sens2Index = 1;
  p.m_si = 0.1f, p.m_runTime = 5;
  p.m_quietTime = 0.0f;
  p.m_sensIndex = 7, p.m_sensitivity = 1e-8f;
  doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  doc.RunExperiment(nullptr);
  ASSERT_GT(doc.m_pointCount, 0) << host_->LastBoxText();
  EXPECT_NEAR(doc.m_snapshot.centerE, 0.25f, 2e-3f);
  platform::RecordingContext dc({640, 480});
  view.DrawParamList(dc);
  const std::vector<std::string> texts = dc.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "OC E (V) = " + platform::Format("%.4f", doc.m_snapshot.centerE));
  doc.RemoveView(&view);
}

// A run whose link failed keeps the points read before it, dated when the run ended: its
// "Link failed." box may stand a long while (here the calendar moves on two minutes while it
// stands) before the data are taken back.
TEST_F(FinishedRun, AFailedRunIsDatedWhenItEndedNotWhenItsBoxWasClosed) {
  qevsim::Options opt{20.0};
  opt.hangupAfterCommand = wire::kStartAmperometric, opt.hangupAfterBytes = 40;  // a few readings in
  Start(opt);
  InstallRunnerHooks();
  TestDoc doc;
  ExperimentParams& p = doc.m_params;
  doc.m_technique = p.m_technique = kTechIt;
  p.m_initE = 0.0f, p.m_runTime = 100, p.m_si = p.m_dataInterval = 0.1f, p.m_quietTime = 0.0f;
  p.m_sensIndex = 5, p.m_sensitivity = 1e-5f;
  std::int64_t boxShown = 0;
  host_->boxHandler = [&](const platform::MessageBoxSpec& box) {
    if (box.text.rfind("Link failed.", 0) == 0) {
      boxShown = host_->CalendarTime();
      host_->calendarShift += 120;
    }
    return platform::kIdOk;
  };
  const std::int64_t started = host_->CalendarTime();
  doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  doc.RunExperiment(nullptr);
  host_->boxHandler = nullptr;
  ASSERT_NE(boxShown, 0) << host_->LastBoxText();
  ASSERT_GT(doc.m_pointCount, 0);
  const std::int32_t* d = doc.m_snapshot.m_dateTime;
  std::tm tm{};
  tm.tm_year = d[0] - 1900, tm.tm_mon = d[1] - 1, tm.tm_mday = d[2], tm.tm_hour = d[3], tm.tm_min = d[4];
  tm.tm_sec = d[5], tm.tm_isdst = -1;
  const std::int64_t dated = std::mktime(&tm);
  EXPECT_GE(dated, started);
  EXPECT_LE(dated, boxShown);
}

// A linear sweep 0 -> 0.5 V at `rate` with a reduction peak of `height` at 0.25 V; the current
// crosses zero on its way.
void WriteSweep(const std::string& path, float rate, float height) {
  constexpr int n = 200;
  CDataFile f(n);
  f.m_typeWord = g_cfgMagic;
  ExperimentParams& p = f.m_p;
  p.m_technique = kTechLsv;
  p.m_initE = 0.0f, p.m_highE = 0.5f, p.m_lowE = 0.0f, p.m_finalE = 0.5f, p.m_initPolarity = 1.0f;
  p.m_scanRate = rate, p.m_si = 0.5f / n, p.m_segments = 1, p.m_sensitivity = 1e-6f;
  p.m_segmentFrom = p.m_segmentTo = 1;
  f.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    const float e = p.m_si * static_cast<float>(i);
    f.m_x[i] = e;
    f.m_y[i] = -height * std::exp(-((e - 0.25f) * (e - 0.25f)) / (2 * 0.02f * 0.02f)) + 1e-8f;
  }
  ASSERT_EQ(f.WriteBinaryFile(path), 1);
}

bool StartsAny(const std::vector<std::string>& texts, const std::string& prefix) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

// After a plot derived from the data (or the Manual Results pass), whatever brings new data into
// the window shows them as data: their parameters beside them, no fit line results of the old
// plot. Present Data Plot shows the same data again as data.
TEST_F(FinishedRun, NewDataAfterADerivedPlotAreDrawnAsData) {
  qevsim::Options opt;
  opt.speed = 50;
  Start(opt);
  InstallRunnerHooks();
  g_showParamScreen = g_showResultScreen = g_showHeaderScreen = 1;
  g_warnOverwrite = 0;
  const std::string present = home_ + "/lsv.bin", other = home_ + "/other.bin";
  WriteSweep(present, 0.1f, 1e-6f);
  WriteSweep(other, 0.4f, 2e-6f);
  std::vector<std::string> rates;
  for (int i = 0; i < 3; ++i) {
    rates.push_back(home_ + "/rate" + std::to_string(i) + ".bin");
    WriteSweep(rates.back(), 0.05f * static_cast<float>(1 << i), 1e-6f * std::sqrt(static_cast<float>(1 << i)));
  }

  struct Derived {
    const char* name;
    std::function<void(TestDoc&)> make;
  };
  auto plotPoints = [this](int id, bool addition) {
    host_->dialogScripts.push_back([addition](platform::Dialog& g) {
      const auto& conc = CPointsDialog::kIdConc;
      const auto& height = CPointsDialog::kIdHeight;
      const char* rows[3][2] = {{"1", "3"}, {"2", "5"}, {"4", "9"}};
      g.SetText(CPointsDialog::kIdUnknownHeight, addition ? "2" : "7");
      for (int k = 0; k < 3; ++k) g.SetText(conc[k], rows[k][0]), g.SetText(height[k], rows[k][1]);
      g.Command(CPointsDialog::kIdPlot);
    });
    return id;
  };
  const Derived makers[] = {
      {"Special Plots",
       [&](TestDoc& d) {
         host_->dialogScripts.push_back([](platform::Dialog& g) {
           g.SetText(349, "0.3");
           g.SetText(350, "0.1");
         });
         d.OnCommand(ID_GRAPHICS_SPECIAL_PLOTS);
         EXPECT_EQ(d.m_specialPlot, 1) << host_->LastBoxText();
       }},
      {"Standard Addition",
       [&](TestDoc& d) {
         d.OnCommand(plotPoints(ID_ANALYSIS_STANDARD_ADDITION, true));
         EXPECT_EQ(d.m_stdAddPlot, 1) << host_->LastBoxText();
       }},
      {"Calibration Curve",
       [&](TestDoc& d) {
         d.OnCommand(plotPoints(ID_ANALYSIS_CALIBRATION_CURVE, false));
         EXPECT_EQ(d.m_calibPlot, 1) << host_->LastBoxText();
       }},
      {"Peak Parameter Plot",
       [&](TestDoc& d) {
         host_->fileAnswers.push_back(rates);
         host_->dialogScripts.push_back([](platform::Dialog& g) {
           g.SetText(CIpV::IDC_FROM, "0.1");
           g.SetText(CIpV::IDC_TO, "0.4");
           g.SetCheck(CIpV::IDC_FIT, 1);
           g.CheckRadio(CIpV::IDC_TYPE, 1);
           g.Command(CIpV::IDC_FILES);
         });
         d.OnCommand(ID_GRAPHICS_PEAK_PARAMETER_PLOT);
         EXPECT_EQ(d.m_peakParamPlot, 1) << host_->LastBoxText();
       }},
      {"Manual Results",
       [&](TestDoc& d) {
         d.OnCommand(ID_GRAPHICS_MANUAL_RESULTS);
         EXPECT_EQ(d.m_manualResultsOn, 1);
       }},
  };

  struct Path {
    const char* name;
    std::function<void(TestDoc&)> bring;
    const char* scanRate;  // the parameter line of the data shown afterwards; none without data
  };
  const Path paths[] = {
      {"Present Data Plot", [](TestDoc& d) { d.OnCommand(ID_GRAPHICS_PRESENT_DATA_PLOT); }, "Scan Rate (V/s) = 0.1"},
      {"Run",
       [](TestDoc& d) {
         d.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
         d.RunExperiment(nullptr);
         ASSERT_GT(d.m_pointCount, 100);
       },
       "Scan Rate (V/s) = 0.2"},
      {"CV Simulate",
       [](TestDoc& d) {
         d.m_mechanismText = "A + e = B\r\n";
         d.m_simSettings.reactions[1][0] = 2e-3f;
         d.m_params.m_technique = kTechCv;
         d.m_params.m_segments = d.m_params.m_sweepSegments = 2;
         d.OnCommand(ID_SIM_CV_SIMULATE);
         d.RunCvSimulation(nullptr);
         ASSERT_EQ(d.Title(), "Sim Unsaved");
       },
       "Scan Rate (V/s) = 0.2"},
      {"File > Open", [&](TestDoc& d) { ASSERT_TRUE(d.OnOpenDocument(other)); }, "Scan Rate (V/s) = 0.4"},
      {"Technique",
       [&](TestDoc& d) {
         host_->dialogScripts.push_back([](platform::Dialog& g) {
           g.SetSel(CM2360::kListId, 0);  // Cyclic Voltammetry
           g.Command(CM2360::kListId, platform::Dialog::Notify::SelChange);
         });
         host_->dialogScripts.push_back([](platform::Dialog& g) { g.Command(platform::kIdcCancel); });
         d.OnCommand(ID_SETUP_TECHNIQUE);
         ASSERT_EQ(d.m_technique, kTechCv);
       },
       nullptr},
  };

  for (const Derived& m : makers) {
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(m.name) + ", then " + path.name);
      TestDoc doc;
      CEcView view;
      doc.AddView(&view);
      ASSERT_TRUE(doc.OnOpenDocument(present));
      // The next run: a linear sweep at 0.2 V/s through the simulated cell.
      ExperimentParams& p = doc.m_params;
      p.m_technique = kTechLsv;
      p.m_initE = 0.5f, p.m_finalE = -0.1f, p.m_highE = 0.5f, p.m_lowE = -0.1f;
      p.m_scanRate = 0.2f, p.m_si = 0.004f, p.m_quietTime = 0.0f, p.m_segments = p.m_sweepSegments = 1;
      p.m_sensIndex = 3, p.m_sensitivity = 1e-4f;
      m.make(doc);
      path.bring(doc);
      platform::RecordingContext dc({1600, 1000});
      view.OnDraw(dc);  // data not drawn yet ask for the paint that follows
      dc.Clear();
      view.OnDraw(dc);
      const std::vector<std::string> texts = dc.Texts();
      EXPECT_FALSE(StartsAny(texts, "Cor = "));
      EXPECT_FALSE(StartsAny(texts, "Polar. R = "));
      if (path.scanRate) EXPECT_TRUE(StartsAny(texts, path.scanRate)) << ::testing::PrintToString(texts);
      doc.RemoveView(&view);
      host_->dialogScripts.clear();
      host_->fileAnswers.clear();
    }
  }
}

// A cyclic voltammogram 0 -> 0.5 -> 0 V (100 points a segment) with two current channels: the
// second a third of the first.
void WriteTwoChannelCv(const std::string& path) {
  constexpr int n = 200;
  CDataFile f(2 * n);
  f.m_typeWord = g_cfgMagic;
  ExperimentParams& p = f.m_p;
  p.m_technique = kTechCv;
  p.m_initE = 0.0f, p.m_highE = 0.5f, p.m_lowE = 0.0f, p.m_finalE = 0.0f, p.m_initPolarity = 1.0f;
  p.m_scanRate = 0.1f, p.m_si = 0.005f, p.m_segments = 2, p.m_sensitivity = 1e-6f;
  p.m_segmentFrom = 1, p.m_segmentTo = 2;
  p.m_secondChannel = 1;
  f.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    const float e = i < n / 2 ? 0.005f * static_cast<float>(i) : 0.5f - 0.005f * static_cast<float>(i - n / 2);
    const float g = std::exp(-((e - 0.25f) * (e - 0.25f)) / (2 * 0.02f * 0.02f));
    f.m_x[i] = f.m_x[n + i] = e;
    f.m_y[i] = (i < n / 2 ? 1e-6f : -1e-6f) * g;
    f.m_y[n + i] = f.m_y[i] / 3;
  }
  ASSERT_EQ(f.WriteBinaryFile(path), 1);
}

// Graph Options opens the dialog of the signals the data hold, whether they come from a run with
// the auxiliary signal or from a stored two-channel file, and its Data list picks the signal shown.
// "Y Freeze during Run" and "Apply to Overlay" are kept: the live plot of runs reads the first, and
// an overlaid file shows the present data's segments with the second.
TEST_F(FinishedRun, GraphOptionsOffersTheSignalsTheDataHold) {
  qevsim::Options opt;
  opt.speed = 50;
  Start(opt);
  InstallRunnerHooks();
  g_warnOverwrite = 0;
  g_yFreezeDuringRun = g_applyToOverlay = 0;
  const std::string twoChannels = home_ + "/two.bin";
  WriteTwoChannelCv(twoChannels);
  // The Data list of the dialog opened: its template, its entries; then `choice` is picked.
  auto graphOptions = [this](TestDoc& doc, int templateId, std::vector<std::string> entries, int choice,
                             std::function<void(platform::Dialog&)> more = {}) {
    host_->dialogScripts.push_back([=](platform::Dialog& g) {
      EXPECT_EQ(g.TemplateId(), templateId);
      std::vector<std::string> shown;
      for (int i = 0; i < g.ItemCount(IDC_GO_DATA); ++i) shown.push_back(g.ItemText(IDC_GO_DATA, i));
      EXPECT_EQ(shown, entries);
      g.SetSel(IDC_GO_DATA, choice);
      g.Command(IDC_GO_DATA, platform::Dialog::Notify::SelChange);
      if (more) more(g);
    });
    doc.OnCommand(ID_GRAPHICS_GRAPH_OPTIONS);
    EXPECT_TRUE(host_->dialogScripts.empty());
  };
  constexpr int kCv2 = 177;

  {
    SCOPED_TRACE("a run with the auxiliary signal");
    TestDoc doc;
    ExperimentParams& p = doc.m_params;
    doc.m_technique = p.m_technique = kTechCv;
    p.m_initE = p.m_highE = 0.6f, p.m_lowE = -0.1f, p.m_initPolarity = 0;
    p.m_scanRate = 0.1f, p.m_segments = p.m_sweepSegments = 2, p.m_si = 0.004f, p.m_quietTime = 0.0f;
    p.m_sensIndex = 3, p.m_sensitivity = 1e-4f;
    p.m_auxRecord = 1;
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
    const int n = doc.m_pointCount;
    ASSERT_EQ(n, 350) << host_->LastBoxText();
    graphOptions(doc, kCv2, {"Current - E", "Voltage - E", "Current & Voltage - E"}, 1);
    EXPECT_EQ(doc.m_plotRangeStart, n);  // the voltage, in the second block
    EXPECT_EQ(doc.m_plotRangeEnd, 2 * n);
    EXPECT_EQ(doc.m_dataY[n + 10], doc.m_workY[n + 10]);
  }
  {
    SCOPED_TRACE("a stored two-channel file");
    TestDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(twoChannels));
    const std::vector<std::string> channels = {"Current 1", "Current 2", "Current 1 & 2"};
    graphOptions(doc, kCv2, channels, 1, [](platform::Dialog& g) {
      EXPECT_EQ(g.GetCheck(1678), 0);  // Y Freeze during Run
      EXPECT_EQ(g.GetCheck(450), 0);   // Apply to Overlay
      g.SetCheck(1678, 1);
      g.SetText(IDC_GO_SEGFROM, "2");
      g.SetText(IDC_GO_SEGTO, "2");
    });
    EXPECT_EQ(doc.m_plotRangeStart, 200 + 100);  // Current 2, second segment
    EXPECT_EQ(doc.m_dataY[300 + 50], doc.m_workY[50 + 100] / 3);
    EXPECT_EQ(g_yFreezeDuringRun, 1);
    // An overlay of a copy of the file shows its two segments until "Apply to Overlay" is ticked
    // (the file itself is the present data and is not drawn again).
    const std::string copy = home_ + "/two-copy.bin";
    WriteTwoChannelCv(copy);
    auto overlaidPoints = [&] {
      host_->fileAnswers.push_back({copy});
      doc.OnCommand(ID_GRAPHICS_OVERLAY_PLOTS);
      const auto& curves = doc.OverlayCurves();
      return curves.size() == 1 ? curves[0].x.size() : 0u;
    };
    EXPECT_EQ(overlaidPoints(), 200u);
    graphOptions(doc, kCv2, channels, 1, [](platform::Dialog& g) {
      EXPECT_EQ(g.GetCheck(1678), 1);
      g.SetCheck(450, 1);
    });
    EXPECT_EQ(g_applyToOverlay, 1);
    host_->boxAnswers.push_back(platform::kIdYes);  // overwrite the overlay
    EXPECT_EQ(overlaidPoints(), 100u);
    // The present file overlaid with itself is drawn once: no overlay curve, one legend line.
    host_->boxAnswers.push_back(platform::kIdYes);
    host_->fileAnswers.push_back({twoChannels});
    doc.OnCommand(ID_GRAPHICS_OVERLAY_PLOTS);
    EXPECT_EQ(doc.m_plotMode, CEcDoc::kPlotOverlay);
    EXPECT_EQ(doc.m_fileListCount, 0);
    EXPECT_TRUE(doc.OverlayCurves().empty());
    // With the file and its copy, the copy alone is read.
    host_->boxAnswers.push_back(platform::kIdYes);
    host_->fileAnswers.push_back({twoChannels, copy});
    doc.OnCommand(ID_GRAPHICS_OVERLAY_PLOTS);
    EXPECT_EQ(doc.m_fileListCount, 1);
    EXPECT_EQ(doc.OverlayCurves().size(), 1u);
  }
  g_yFreezeDuringRun = g_applyToOverlay = 0;
}

// Control > Repetitive Runs and Control > Multiplexer: at the end of the series the window shows
// what a single run shows, the data of the last run (dated by it), under the name of the last
// file saved, not the file it held before.
TEST_F(FinishedRun, RepetitiveSeriesEndsShowingItsLastFile) {
  qevsim::Options opt;
  opt.speed = 50;
  Start(opt);
  InstallRunnerHooks();
  struct CountingView : CEcView {
    int updates = 0;
    void OnUpdate() override {
      ++updates;
      CEcView::OnUpdate();
    }
  };
  TestDoc doc;
  CountingView view;
  doc.AddView(&view);
  ExperimentParams& p = doc.m_params;
  doc.m_technique = p.m_technique = 0;
  p.m_initE = p.m_highE = 0.6f;
  p.m_lowE = -0.1f;
  p.m_initPolarity = 0;
  p.m_scanRate = 0.1f;
  p.m_segments = p.m_sweepSegments = 2;
  p.m_si = 0.004f;
  p.m_quietTime = 0.0f;
  p.m_sensIndex = 3, p.m_sensitivity = 1e-4f;
  struct Case {
    bool multiplexer;  // channels 3 and 5, else two repetitive runs
    int textToo;
    const char* shown;  // the file the window is named after
  };
  for (const Case c : {Case{false, 0, "/rep2.bin"}, Case{false, 1, "/rep2.txt"}, Case{true, 0, "/rep5.bin"},
                       Case{true, 1, "/rep5.txt"}}) {
    SCOPED_TRACE(c.shown);
    g_saveTextToo = c.textToo;
    doc.m_repeat.runs = 2;
    doc.m_repeat.interval = 0;
    doc.m_repeat.promptMode = 0;
    doc.m_repeat.baseName = home_ + "/rep";
    // The window held a file measured long ago.
    doc.m_fileName = "dpv1.bin";
    doc.SetTitle(doc.m_fileName);
    doc.m_snapshot.m_dateTime[0] = 2020;
    for (const char* f : {"/rep1", "/rep2", "/rep3", "/rep5"})  // no question about files of the case before
      for (const char* ext : {".bin", ".txt"}) std::filesystem::remove(home_ + f + ext);
    view.updates = 0;
    if (c.multiplexer) {
      std::fill(std::begin(g_multiplexSettings), std::end(g_multiplexSettings), 0);
      g_multiplexSettings[2] = g_multiplexSettings[4] = 1;
      doc.RunMultiplexerSeries();
      std::fill(std::begin(g_multiplexSettings), std::end(g_multiplexSettings), 0);
    } else {
      doc.RunRepetitiveSeries();
    }
    ASSERT_TRUE(std::filesystem::exists(home_ + (c.multiplexer ? "/rep5.bin" : "/rep2.bin"))) << host_->LastBoxText();
    EXPECT_EQ(doc.Title(), home_ + c.shown);
    EXPECT_EQ(doc.m_snapshot.m_dateTime[0], doc.m_params.m_dateTime[0]);
    EXPECT_NE(doc.m_snapshot.m_dateTime[0], 2020);
    // Drawn: the views are asked to repaint, and a paint shows the data under that name.
    EXPECT_GT(view.updates, 0);
    EXPECT_EQ(doc.m_plotPointCount, 350);
    platform::RecordingContext dc({640, 480});
    view.OnDraw(dc);
    const auto texts = dc.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "File: " + home_ + c.shown), texts.end());
  }
  g_saveTextToo = 0;
  doc.RemoveView(&view);
}

// Control > Repetitive Runs after a plot derived from the data (Graphics > Semilog Plot of an
// LSV): between the runs the window shows the run just made, as a single run shows it, not the
// derived plot's points drawn as data (a potential axis from 2 to -18 V) under the old data's date.
TEST_F(FinishedRun, RepetitiveRunsAfterADerivedPlotShowEachRunBetweenTheRuns) {
  qevsim::Options opt;
  opt.speed = 50;
  Start(opt);
  InstallRunnerHooks();
  g_showParamScreen = g_showHeaderScreen = 1;
  g_warnOverwrite = 0;
  TestDoc doc;
  CEcView view;
  doc.AddView(&view);
  ExperimentParams& p = doc.m_params;
  doc.m_technique = p.m_technique = kTechLsv;
  p.m_initE = 0.5f, p.m_finalE = -0.1f, p.m_highE = 0.5f, p.m_lowE = -0.1f;
  p.m_scanRate = 0.2f, p.m_si = 0.004f, p.m_quietTime = 0.0f, p.m_segments = p.m_sweepSegments = 1;
  p.m_sensIndex = 3, p.m_sensitivity = 1e-4f;
  doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  doc.RunExperiment(nullptr);
  ASSERT_GT(doc.m_pointCount, 100) << host_->LastBoxText();
  host_->dialogScripts.push_back([](platform::Dialog& g) {
    g.SetText(349, "0.45");
    g.SetText(350, "0.05");
  });
  doc.OnCommand(ID_GRAPHICS_SEMILOG_PLOT);
  ASSERT_EQ(doc.m_semilogPlot, 1) << host_->LastBoxText();

  doc.m_repeat.runs = 2;
  doc.m_repeat.promptMode = 1;  // a prompt before the second run: the window is looked at there
  doc.m_repeat.baseName = home_ + "/semi";
  int prompts = 0;
  host_->dialogScripts.push_back([&](platform::Dialog& g) {
    ++prompts;
    // The plot arrays hold the run's own points, under its own parameters and date.
    const std::int32_t n = doc.m_pointCount;
    EXPECT_EQ(doc.m_plotPointCount, n);
    EXPECT_EQ(doc.m_plotRangeStart, 0);
    EXPECT_EQ(doc.m_plotRangeEnd, n);
    EXPECT_TRUE(std::equal(doc.m_workX.begin(), doc.m_workX.begin() + n, doc.m_dataX.begin()));
    EXPECT_TRUE(std::equal(doc.m_workY.begin(), doc.m_workY.begin() + n, doc.m_dataY.begin()));
    EXPECT_TRUE(std::equal(std::begin(p.m_dateTime), std::end(p.m_dateTime), std::begin(doc.m_snapshot.m_dateTime)));
    platform::RecordingContext dc({1000, 640});
    view.OnDraw(dc);
    EXPECT_GE(view.m_fXMin, -0.2f);
    EXPECT_LE(view.m_fXMax, 0.6f);
    g.Command(platform::kIdcOk);
  });
  doc.RunRepetitiveSeries();
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(host_->dialogScripts.empty());
  ASSERT_TRUE(std::filesystem::exists(home_ + "/semi2.bin")) << host_->LastBoxText();
  doc.RemoveView(&view);
}

}  // namespace

namespace {

// Impedance - time set up from the menus and from a macro: both runs measure the simulated
// cell's 1 kHz impedance at its formal potential (about 139 - 61j ohm), and the data listing
// lists it as measured, not the log |Z| the plot shows in place of Z'.
TEST_F(FinishedRun, ImpedanceTimeListsTheMeasuredImpedance) {
  qevsim::Options opt;
  opt.speed = 200;
  opt.noise = 0;
  Start(opt);
  InstallRunnerHooks();
  for (bool menus : {true, false}) {
    SCOPED_TRACE(menus ? "menus" : "macro");
    TestDoc doc;
    if (menus) {
      host_->dialogScripts.push_back([](platform::Dialog& d) {
        for (int i = 0; i < d.ItemCount(CM2360::kListId); ++i)
          if (d.ItemText(CM2360::kListId, i) == "Impedance - Time") d.SetSel(CM2360::kListId, i);
        d.Command(CM2360::kListId, platform::Dialog::Notify::SelChange);
        d.Command(platform::kIdcOk);
      });
      host_->dialogScripts.push_back([](platform::Dialog& d) {
        const std::pair<int, const char*> typed[] = {{134, "0.25"}, {154, "0.005"}, {157, "1000"},
                                                     {156, "1"},    {158, "3"},     {139, "0"}};
        for (const auto& [id, text] : typed) d.SetText(id, text);
        d.Command(platform::kIdcOk);
        EXPECT_TRUE(d.Ended()) << d.TemplateId();
      });
      doc.OnSetupTechnique();
      host_->dialogScripts.clear();
    } else {
      for (const char* line : {"tech:impt", "ei:0.25", "freq:1000", "amp:0.005", "si:1", "st:3", "qt:0"}) {
        doc.m_macro.line = line;
        doc.ExecMacroCommand();
      }
    }
    ASSERT_EQ(doc.m_params.m_technique, kTechImpt);
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
    const int n = doc.m_pointCount;
    ASSERT_GT(n, 0) << host_->LastBoxText();
    EXPECT_NEAR(doc.m_workY[0], 139.4, 3.0);
    EXPECT_NEAR(doc.m_workY[n], -60.8, 3.0);
    doc.m_textPath = (std::filesystem::path(home_) / "listed.txt").string();
    doc.ListData(1);
    std::ifstream in(doc.m_textPath);
    std::string line;
    while (std::getline(in, line) && line.find("Z'/ohm") == std::string::npos) {
    }
    ASSERT_TRUE(std::getline(in, line)) << "no data rows";
    while (line.find_first_not_of(" \r") == std::string::npos && std::getline(in, line)) {
    }
    double t = 0, zr = 0, zi = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf, %lf, %lf", &t, &zr, &zi), 3) << line;
    EXPECT_NEAR(zr, 139.4, 3.0) << line;
    EXPECT_NEAR(zi, -60.8, 3.0) << line;
  }
}

}  // namespace
