// Document Setup and Control commands: technique selection, parameter editing,
// the run entry with a runner stand-in, run-control commands.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <vector>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/test_doc_fixture.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "instrument/retrieve.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "platform/paths.h"
#include "setup/macrodlg.h"
#include "setup/runentry.h"
#include "setup/techselect.h"
#include "support/own_run_control.h"
#include "support/run_header.h"
#include "support/stub_services.h"

namespace {

// A runner of the runner's shape: its members are filled by FillRunner and read by TakeRunnerResults.
struct FakeRunner {
#define DECL_RECORD(name) std::remove_cvref_t<decltype(ExperimentParams::name)> name{};
  QEV_RUNNER_RECORD_FIELDS(DECL_RECORD)
#undef DECL_RECORD
#define DECL(type, name) type name{};
#define DECL_ARRAY(type, name, n) type name[n]{};
  QEV_RUNNER_OTHER_FIELDS(DECL, DECL_ARRAY)
#undef DECL
#undef DECL_ARRAY
  std::int32_t m_scanReversed = 0, m_iNN = 0, m_iNN2 = 0, m_plotLayoutFlag = 0, m_pointCount2 = 0, m_resultBlock[12] = {};
  float m_depositionCharge = 0, m_ocpE = 0, m_si2 = 0, m_resultValue = 0;
  std::vector<float> xs, ys;
  const float* m_x = nullptr;
  const float* m_y = nullptr;

  // A sweep of n points from Init E to High E with a line through the origin.
  int Run(int n) {
    xs.resize(static_cast<size_t>(g_maxPoints));
    ys.resize(static_cast<size_t>(g_maxPoints));
    for (int i = 0; i < n; ++i) {
      xs[static_cast<size_t>(i)] = m_initE + (m_highE - m_initE) * static_cast<float>(i) / static_cast<float>(n - 1);
      ys[static_cast<size_t>(i)] = 1e-6f * xs[static_cast<size_t>(i)];
    }
    m_x = xs.data();
    m_y = ys.data();
    m_iNN = n;
    m_scanReversed = 1;
    return 1;
  }
};

// The runner's part of a run: the settings handed to a FakeRunner, a sweep of n points, what
// `after` changes of the runner's own, and the results handed back.
template <class After>
int RunFake(const RunnerSettings& s, RunnerResults& out, int n, After after) {
  FakeRunner r;
  FillRunner(r, s);
  const int ok = r.Run(n);
  after(r);
  TakeRunnerResults(r, out);
  return ok;
}

class DocSetup : public DocFolder {
 protected:
  StubServices stubs;
  void SetUp() override {
    DocFolder::SetUp();
    stubs.queryAccessory = [this](std::int32_t) { return accessoryAnswer; };
    stubs.readOcp = [this](const RunnerSettings&) { return ocp; };
  }
  std::int32_t accessoryAnswer = 0;
  float ocp = 0;
};

TEST_F(DocSetup, RunEntryBringsDataIntoTheDocument) {
  TestDoc doc;
  doc.m_params.m_technique = 0;
  doc.m_params.m_initE = -0.2f;
  doc.m_params.m_highE = 0.6f;
  doc.m_params.m_lowE = -0.2f;
  g_autoSmooth = 0;
  RunnerSettings seen;
  stubs.runRunner = [&](RunnerSettings& s, RunnerResults& out, platform::DrawContext*) {
    seen = s;
    EXPECT_EQ(doc.m_runControl.active, 1);
    // The runner adjusted a parameter.
    return RunFake(s, out, 101, [](FakeRunner& r) { r.m_highE = 0.61f; });
  };
  doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  EXPECT_EQ(doc.m_runRequested, 1);
  doc.m_runControl.stopRequested = 1;  // left over: cleared before the run
  const size_t beeps = host_->beeps.size();
  doc.RunExperiment(nullptr);

  EXPECT_EQ(seen.m_lineFrequency, g_lineFrequency);
  EXPECT_FLOAT_EQ(seen.p.m_initE, -0.2f);
  EXPECT_EQ(doc.m_runRequested, 0);
  EXPECT_EQ(doc.m_runControl.active, 0);
  EXPECT_EQ(doc.m_runControl.stopRequested, 0);
  EXPECT_EQ(doc.m_runFailed, 0);
  EXPECT_EQ(doc.m_pointCount, 101);
  EXPECT_EQ(doc.m_lastIndex, 101);
  EXPECT_FLOAT_EQ(doc.m_dataX[100], 0.6f);  // present data
  EXPECT_FLOAT_EQ(doc.m_dataY[50], 1e-6f * 0.2f);
  EXPECT_FLOAT_EQ(doc.m_params.m_highE, 0.61f);
  EXPECT_EQ(doc.m_run.scanReversed, 1);
  EXPECT_EQ(doc.m_dataSaved, 0);
  EXPECT_EQ(doc.Title(), "Run Unsaved");
  EXPECT_GE(doc.m_params.m_dateTime[0], 2024);
  EXPECT_EQ(doc.m_snapshot.m_sourceExperiment, 1);
  EXPECT_EQ(host_->beeps.size(), beeps + 1);
}

// Chronoamperometry and chronocoulometry hand back the points of one step, which
// the plot, the listing's step markers and the Cottrell fits of the new data use.
TEST_F(DocSetup, StepTechniquesTakeBackThePointsPerStep) {
  for (int t : {4, 5, 0}) {
    SCOPED_TRACE(t);
    TestDoc doc;
    doc.m_params.m_technique = t;
    doc.m_params.m_pointsPerStep = 7;  // a stale value of earlier data
    g_autoSmooth = 0;
    stubs.runRunner = [](RunnerSettings& s, RunnerResults& out, platform::DrawContext*) {
      return RunFake(s, out, 100, [](FakeRunner& r) { r.m_pointsPerStep = 50; });
    };
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
    EXPECT_EQ(doc.m_params.m_pointsPerStep, t == 0 ? 7 : 50);
  }
}

// Pulse, square-wave, staircase and A.C. voltammetries space their points by Incr E: the
// new data carry it as their sample interval (not a value left from another technique), so
// that peak search and derivatives work on the true spacing.
TEST_F(DocSetup, IncrementVoltammetriesTakeIncrEAsTheirSampleInterval) {
  for (int t : {6, 8, 2, 4}) {
    SCOPED_TRACE(t);
    TestDoc doc;
    doc.m_params.m_technique = t;
    doc.m_params.m_initE = 0.5f, doc.m_params.m_finalE = 0.0f, doc.m_params.m_incrE = 0.004f;
    doc.m_params.m_si = 0.001f;  // the default of the sweeps
    g_autoSmooth = 0;
    stubs.runRunner = [t](RunnerSettings& s, RunnerResults& out, platform::DrawContext*) {
      // The downward scan's signed step.
      return RunFake(s, out, 125, [t](FakeRunner& r) { r.m_si = t == 4 ? 0.001f : -0.004f; });
    };
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
    EXPECT_FLOAT_EQ(doc.m_params.m_si, t == 4 ? 0.001f : 0.004f);
    EXPECT_FLOAT_EQ(doc.m_snapshot.m_si, doc.m_params.m_si);
  }
}

// Surface interrogation hands back the substrate's points with the probe's behind
// them: the probe's count becomes the data set's extra points, which the file and
// the listing carry (another technique leaves none).
TEST_F(DocSetup, SurfaceInterrogationKeepsTheProbePoints) {
  for (int t : {39, 0}) {
    SCOPED_TRACE(t);
    TestDoc doc;
    doc.m_params.m_technique = t;
    doc.m_extraPointCount = 0;
    g_autoSmooth = 0;
    stubs.runRunner = [](RunnerSettings& s, RunnerResults& out, platform::DrawContext*) {
      return RunFake(s, out, 100, [](FakeRunner& r) { r.m_iNN2 = 40; });
    };
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
    EXPECT_EQ(doc.m_pointCount, 100);
    // The listing's extra points, the saved file's and the view's second curve alike.
    EXPECT_EQ(doc.m_extraPointCount, t == 39 ? 40 : 0);
    EXPECT_EQ(doc.m_runExtraPointCount, t == 39 ? 40 : 0);
    EXPECT_EQ(doc.m_plotPointCount2, t == 39 ? 40 : 0);
  }
}

// An A.C. impedance run at the amplitude of the last one is handed that run's result (the
// follow-up flag and value); opening a file, retrieving a run's data and a change of technique
// end the follow-up, and the next run is handed the flag they cleared.
TEST_F(DocSetup, ImpedanceFollowUpEndsWithOpenRetrieveAndTechniqueChange) {
  g_autoSmooth = 0;
  const std::string file = (dir_ / "imp.bin").string();
  {
    CDataFile f(40);
    f.m_typeWord = g_cfgMagic;
    f.m_p.m_technique = kTechImp, f.m_p.m_amplitude = 0.005f, f.m_p.m_sensitivity = 1e-6f;
    f.m_pointCount = 10;
    for (int i = 0; i < 40; ++i) f.m_x[i] = 1.0f + static_cast<float>(i), f.m_y[i] = 1.0f;
    ASSERT_EQ(f.WriteBinaryFile(file), 1);
  }
  const auto writeRetrieve = [] {
    retrieve::Header h = RunHeader(kTechCv);
    std::vector<std::uint8_t> b(retrieve::kHeaderBytes);
    retrieve::HeaderToBytes(h, b.data());
    b.resize(b.size() + 10 * 8);  // ten points of zeros
    std::ofstream(platform::ReplaceExtension(platform::ProgramPath(), ".tmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  struct Case {
    const char* what;
    std::function<void(TestDoc&)> act;
    std::int32_t followUp;
  } cases[] = {
      {"nothing between the runs", [](TestDoc&) {}, 1},
      {"open", [&](TestDoc& d) { ASSERT_TRUE(d.OnOpenDocument(file)); }, 0},
      {"retrieve",
       [&](TestDoc& d) {
         writeRetrieve();
         d.m_dataSaved = 1;
         d.OnFileRetrieve();
         ASSERT_EQ(d.m_fileName, "Retrieval Unsaved");
       },
       0},
      {"technique change",
       [](TestDoc& d) {
         d.m_macro.line = "tech:imp";
         d.ExecMacroCommand();
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDoc doc;
    std::vector<std::int32_t> handed;
    stubs.runRunner = [&](RunnerSettings& s, RunnerResults& out, platform::DrawContext*) {
      handed.push_back(s.m_impedanceFlag);
      return RunFake(s, out, 20, [](FakeRunner&) {});
    };
    const auto run = [&] {
      doc.m_params.m_technique = kTechImp;
      doc.m_params.m_amplitude = 0.005f;
      doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
      doc.RunExperiment(nullptr);
    };
    run();
    c.act(doc);
    run();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], 0);
    EXPECT_EQ(handed[1], c.followUp);
  }
}

// The data's second-channel flag is what the runner recorded, whatever the electrode-2
// switches of the next run asked for: a run that used one electrode leaves no second current
// for the listing and the file, and one that recorded two keeps it.
TEST_F(DocSetup, DataHoldASecondCurrentOnlyWhenTheRunRecordedOne) {
  const struct {
    std::int32_t asked, recorded;
  } cases[] = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked * 10 + c.recorded);
    TestDoc doc;
    doc.m_params.m_technique = 0;
    doc.m_params.m_segments = 2.0f;
    doc.m_params.m_e2On = doc.m_params.m_secondChannel = c.asked;
    g_autoSmooth = 0;
    stubs.runRunner = [&c](RunnerSettings& s, RunnerResults& out, platform::DrawContext*) {
      return RunFake(s, out, 200, [&c](FakeRunner& r) { r.m_secondChannel = c.recorded; });
    };
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
    EXPECT_EQ(doc.m_params.m_secondChannel, c.recorded);
    EXPECT_EQ(doc.m_snapshot.m_secondChannel, c.recorded);
    EXPECT_EQ(doc.m_plotted.secondChannel, c.recorded);
  }
}

// Recording two currents is chronopotentiometry's own option (Current Control in its dialog):
// a double differential pulse amperometry before it, with or without a technique change
// between, leaves a chronopotentiometry its one-current loop, and the two-current mode's second
// current becomes the data's second current. A "qcmon" leaves no quartz crystal trace that no
// run records.
TEST_F(DocSetup, ARunDoesWhatItsOwnParametersSay) {
  g_autoSmooth = 0;
  const struct {
    const char* what;
    std::int32_t twoCurrents;  // the chronopotentiometry's own option
    bool techWord;             // "tech:cp" between the runs
  } cases[] = {{"after DDPA", 0, false}, {"after DDPA and tech:cp", 0, true}, {"two currents", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDoc doc;
    std::vector<std::int32_t> handed;
    stubs.runRunner = [&](RunnerSettings& s, RunnerResults& out, platform::DrawContext*) {
      handed.push_back(s.m_twoChannelData);
      const bool ddpa = s.p.m_technique == kTechDdpa;
      return RunFake(s, out, 40, [&](FakeRunner& r) { r.m_twoChannelData = ddpa ? 1 : r.m_twoChannelData; });
    };
    doc.m_params.m_technique = kTechDdpa;
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
    if (c.techWord) {
      doc.m_macro.line = "tech:cp";
      ASSERT_EQ(doc.ExecMacroCommand(), 1);
    }
    doc.m_params.m_technique = kTechCp;
    doc.m_params.m_auxCurrentControl = c.twoCurrents;
    doc.m_params.m_qcmOn = 1;
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1], c.twoCurrents);
    EXPECT_EQ(doc.m_snapshot.m_secondChannel, c.twoCurrents);
    EXPECT_EQ(doc.m_plotted.secondChannel, c.twoCurrents);
    EXPECT_EQ(doc.m_snapshot.m_qcmOn, 0);
  }
}

// The square wave generator switches between its Step Ei and Step Ef (Init E and Final E), whatever
// window a technique before it left in High E and Low E.
TEST_F(DocSetup, SquareWaveGeneratorRunsWithTheLevelsSet) {
  TestDoc doc;
  RunnerSettings seen;
  stubs.runRunner = [&](RunnerSettings& s, RunnerResults&, platform::DrawContext*) {
    seen = s;
    return 0;
  };
  // A CV's window first: the generator switches between its own Step Ei and Step Ef.
  for (const char* line : {"tech:cv", "eh:0.8", "el:-0.2", "tech:swg", "ei:0", "ef:0.5", "freq:100", "cl:20", "run"}) {
    doc.m_macro.line = line;
    doc.ExecMacroCommand();
  }
  doc.RunExperiment(nullptr);
  EXPECT_EQ(seen.p.m_technique, kTechSwg);
  EXPECT_FLOAT_EQ(seen.p.m_highE, 0.5f);
  EXPECT_FLOAT_EQ(seen.p.m_lowE, 0.0f);
}

// A finished sweep shows all its segments: a 2-segment CV plots both sweeps, and the
// segment range stays what Graph Options narrows it to until the next run.
TEST_F(DocSetup, FinishedSweepShowsEverySegment) {
  for (int t : {0, 1, 2, 3}) {
    SCOPED_TRACE(t);
    TestDoc doc;
    doc.m_params.m_technique = t;
    doc.m_params.m_segments = t == 3 ? 1.0f : 2.0f;
    g_autoSmooth = 0;
    stubs.runRunner = [](RunnerSettings& s, RunnerResults& out, platform::DrawContext*) {
      return RunFake(s, out, 200, [](FakeRunner&) {});
    };
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
    const int segments = t == 3 ? 1 : 2;
    EXPECT_EQ(doc.m_snapshot.m_segmentFrom, 1);
    EXPECT_EQ(doc.m_snapshot.m_segmentTo, segments);
    EXPECT_EQ(doc.m_params.m_segmentTo, segments);
    EXPECT_EQ(doc.m_plotted.segTo, segments);
  }
}

// The graph settings reach the live plot as the finished plot has them: frame and tick
// widths and colours, grid style, curve colour and legend, the fonts of the axis numbers,
// axis titles and status line with their colours.
TEST_F(DocSetup, GraphSettingsReachTheLivePlot) {
  using platform::Rgb;
  TestDoc doc;
  doc.m_params.m_technique = 0;
  doc.m_params.m_initE = doc.m_params.m_highE = 0.5f;
  doc.m_params.m_lowE = 0.0f;
  g_axisLineThickness = 2;
  g_gridLineIndex = 3;
  g_colorBarIndex = 4;
  g_curveLegend[0] = 0;  // Solid Line
  g_curveLegendSize[0] = 2;
  g_curveColors[0] = Rgb(10, 20, 30);
  g_curveColors[1] = Rgb(11, 21, 31);
  g_bkgndColor = Rgb(250, 250, 240);
  g_gridColor = Rgb(1, 2, 3);
  g_axisColorRef() = Rgb(4, 5, 6);
  g_graphFonts[kFontAxisLabel].color = Rgb(7, 8, 9);
  g_graphFonts[kFontAxisTitle].color = Rgb(12, 13, 14);
  g_graphFonts[kFontNumerical].color = Rgb(15, 16, 17);
  g_graphFonts[kFontAxis].font.height = -15;
  g_graphFonts[kFontAxis].font.faceName = "Numbers Face";
  g_graphFonts[kFontAxisLabel].font.height = -21;
  g_graphFonts[kFontAxisLabel].font.faceName = "Titles Face";
  g_graphFonts[kFontResults].font.height = -11;
  g_graphFonts[kFontResults].font.faceName = "Status Face";
  g_viewWidth = 800, g_viewHeight = 600;
  bool ran = false;
  stubs.runRunner = [&](RunnerSettings& s, RunnerResults&, platform::DrawContext*) {
    ran = true;
    RunControl control;
    auto r = std::make_unique<CRun>(control);
    FillRunner(*r, s);
    EXPECT_EQ(r->m_curveColor[1], Rgb(11, 21, 31));
    EXPECT_EQ(r->m_colorBarIndex, 4);
    platform::RecordingContext dc({800, 600});
    r->m_clientWidth = 800, r->m_clientHeight = 600;
    r->SetFullClientMapping(&dc);
    r->PrepareLivePlot(&dc);
    const CGraphDraw& g = r->m_graph;
    EXPECT_EQ(g.m_nAxisThickness, 2);
    EXPECT_EQ(g.m_nGridStyle, 3);
    EXPECT_EQ(g.m_nColorScale, 4);
    EXPECT_EQ(g.m_nSymbol, kStyleLine);
    EXPECT_EQ(g.m_nSymbolSize, 2);
    EXPECT_EQ(g.m_crCurve, Rgb(10, 20, 30));
    EXPECT_EQ(g.m_crBackground, Rgb(250, 250, 240));
    EXPECT_EQ(g.m_crGrid, Rgb(1, 2, 3));
    EXPECT_EQ(g.m_crAxis, Rgb(4, 5, 6));
    EXPECT_EQ(g.m_crLabelText, Rgb(7, 8, 9));
    EXPECT_EQ(g.m_crTitleText, Rgb(12, 13, 14));
    r->DrawRunFrame(&dc);
    r->WriteStatus(&dc, r->m_statusY1, "Status line");
    for (int i = 0; i < 3; ++i) {
      r->m_x[i] = 0.1f * static_cast<float>(i + 1);
      r->PlotFolded(&dc, r->m_x[i], 1e-7f * static_cast<float>(i));
    }
    bool frame = false, curve = false, numbers = false, titles = false, status = false;
    for (const auto& op : dc.Ops()) {
      if (op.kind == platform::DrawOp::Kind::Line && op.pen.color == Rgb(4, 5, 6) && op.pen.width == 20) frame = true;
      if (op.kind == platform::DrawOp::Kind::Line && op.pen.color == Rgb(10, 20, 30) && op.pen.width == 20) curve = true;
      if (op.kind != platform::DrawOp::Kind::Text) continue;
      if (op.font.face == "Numbers Face" && op.font.height == -15 * 25 && op.color == Rgb(7, 8, 9) && op.text == "0.50")
        numbers = true;
      if (op.font.face == "Titles Face" && op.font.height == -21 * 25 && op.text.find("Potential") != std::string::npos)
        titles = true;
      if (op.font.face == "Status Face" && op.font.height == -11 * 25 && op.color == Rgb(15, 16, 17) &&
          op.text == "Status line")
        status = true;
    }
    EXPECT_TRUE(frame);
    EXPECT_TRUE(curve);
    EXPECT_TRUE(numbers);
    EXPECT_TRUE(titles);
    EXPECT_TRUE(status);
    return 0;
  };
  doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  doc.RunExperiment(nullptr);
  EXPECT_TRUE(ran);
}

TEST_F(DocSetup, FailedRunLeavesPresentData) {
  TestDoc doc;
  doc.m_pointCount = 5;
  doc.m_fileName = "old";
  stubs.runRunner = [](RunnerSettings&, RunnerResults&, platform::DrawContext*) { return 0; };
  doc.OnControlRunExperiment();
  const size_t beeps = host_->beeps.size();
  doc.RunExperiment(nullptr);
  EXPECT_EQ(doc.m_runFailed, 1);
  EXPECT_EQ(doc.m_pointCount, 5);
  EXPECT_NE(doc.Title(), "Run Unsaved");
  EXPECT_EQ(host_->beeps.size(), beeps);
}

TEST_F(DocSetup, OpenCircuitSubstitutionsAndLimits) {
  TestDoc doc;
  ocp = -0.1236f;
  doc.m_run.macro.eioef = 1;
  doc.m_run.macro.eioefValue = 0.5f;
  doc.m_run.macro.eioei = 1;
  doc.m_run.macro.eioeiValue = 0.1f;
  doc.m_run.macro.ehIncr = 4.0f;
  doc.m_params.m_highE = 8.0f;
  stubs.runRunner = [](RunnerSettings&, RunnerResults&, platform::DrawContext*) { return 0; };
  doc.OnControlRunExperiment();
  doc.RunExperiment(nullptr);
  EXPECT_FLOAT_EQ(doc.m_params.m_finalE, -0.1236f + 0.5f);
  EXPECT_FLOAT_EQ(doc.m_params.m_initE, -0.024f);
  EXPECT_FLOAT_EQ(doc.m_params.m_highE, 10.0f);  // limited, not wrapped
}

TEST_F(DocSetup, CurrentLimitWithoutBooster) {
  TestDoc doc;
  doc.m_params.m_technique = 15;
  doc.m_params.m_current = -0.5f;
  doc.m_params.m_current2 = 0.25f;
  stubs.runRunner = [](RunnerSettings& s, RunnerResults&, platform::DrawContext*) {
    EXPECT_FLOAT_EQ(s.p.m_current, -0.25f);
    return 0;
  };
  doc.OnControlRunExperiment();
  doc.RunExperiment(nullptr);
  EXPECT_EQ(host_->LastBoxText(),
            "Amp booster is required for current greater than 0.25 A.\nCurrent level will be altered automatically.");
  EXPECT_FLOAT_EQ(doc.m_params.m_current, -0.25f);
  EXPECT_FLOAT_EQ(doc.m_params.m_current2, 0.25f);
}

TEST_F(DocSetup, RunControlCommands) {
  TestDoc doc;
  doc.OnControlZeroCurrent();
  EXPECT_EQ(doc.m_runControl.zeroCurrentRequested, 0);  // outside a run
  doc.OnControlRunExperiment();
  doc.m_run.runStarted = 1;  // its entry has begun it: the run is under way
  doc.OnControlPauseResume();
  EXPECT_EQ(doc.m_runControl.pauseRequested, 1);
  doc.OnControlPauseResume();
  EXPECT_EQ(doc.m_runControl.pauseRequested, 0);
  doc.OnControlReverseScan();
  EXPECT_EQ(doc.m_runControl.reverseScanRequested, 0);
  doc.m_runControl.reverseScanAllowed = 1;
  doc.OnControlReverseScan();
  EXPECT_EQ(doc.m_runControl.reverseScanRequested, 1);
  doc.OnControlRunExperiment();  // again during the run: skip the wait
  EXPECT_EQ(doc.m_runControl.skipWaitRequested, 1);
  EXPECT_EQ(doc.m_runControl.reverseScanAllowed, 0);
  doc.OnControlStopRun();
  EXPECT_EQ(doc.m_runControl.stopRequested, 1);
  EXPECT_EQ(doc.m_run.userStop, 1);

  EXPECT_EQ(doc.SnapSensitivityIndex(1e-6f), 7);
  EXPECT_EQ(doc.SnapSensitivityIndex(1.0005e-6f), 7);
  EXPECT_EQ(doc.SnapSensitivityIndex(1.01e-6f), 6);
}

TEST_F(DocSetup, TechniqueSelection) {
  TestDoc doc;
  host_->dialogScripts.push_back([](platform::Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 263);
    EXPECT_EQ(d.ItemCount(CM2360::kListId), 31);
    EXPECT_EQ(d.GetCheck(CM2360::kCheckId), 2);  // CV has no polarographic variant
    d.SetSel(CM2360::kListId, 6);
    d.Command(CM2360::kListId, platform::Dialog::Notify::SelChange);
    d.Command(CM2360::kCheckId);
    EXPECT_EQ(d.GetCheck(CM2360::kCheckId), 1);
    d.Command(platform::kIdcOk);
  });
  host_->dialogScripts.push_back([](platform::Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 640);  // Setup > Parameters follows with the DPV dialog
    d.Command(platform::kIdcCancel);
  });
  doc.OnCommand(ID_SETUP_TECHNIQUE);
  EXPECT_EQ(doc.m_technique, 6);
  EXPECT_EQ(doc.m_polarographic, 1);
  EXPECT_EQ(doc.m_techAbbrev, "DPP");
  EXPECT_EQ(doc.m_techName, "Differential Pulse Polarography");
  host_->dialogScripts.clear();

  // A technique the list does not offer is refused at OK, not changed into a neighbour.
  doc.m_technique = 23;
  host_->dialogScripts.push_back([](platform::Dialog& d) {
    EXPECT_EQ(d.GetSel(CM2360::kListId), -1);
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    d.Command(platform::kIdcCancel);
  });
  doc.OnSetupTechnique();
  EXPECT_EQ(doc.m_technique, 23);
  EXPECT_EQ(host_->LastBoxText(), "This technique is not in the list. Please select a technique.");

  CM2360 avail;
  for (int t : {31, 35, 38, 40}) {
    avail.m_technique = t;
    EXPECT_EQ(avail.IsTechniqueAvailable(), 1) << t;
  }
  for (int t : {23, 42, 43, -1}) {
    avail.m_technique = t;
    EXPECT_EQ(avail.IsTechniqueAvailable(), 0) << t;
  }
}

TEST_F(DocSetup, ParametersEditedAndBoosterChecked) {
  TestDoc doc;
  doc.m_params.m_technique = 0;
  doc.m_params.m_model = 660;  // the model that recorded the loaded data
  host_->dialogScripts.push_back([](platform::Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 820);
    d.SetText(137, "0.5");
    d.Command(platform::kIdcOk);
  });
  doc.OnCommand(ID_SETUP_PARAMETERS);
  EXPECT_FLOAT_EQ(doc.m_params.m_scanRate, 0.5f);
  EXPECT_EQ(doc.m_params.m_model, 660);  // the model is never written back

  doc.m_params.m_technique = 32;  // ISTEP: no dialog in this build, the booster check still runs
  doc.m_params.m_stepE[2] = 0.26f;
  doc.m_params.m_stepE2[0] = -0.3f;
  doc.OnSetupParameters();
  EXPECT_FLOAT_EQ(doc.m_params.m_stepE[2], 0.25f);
  EXPECT_FLOAT_EQ(doc.m_params.m_stepE2[0], -0.25f);
  EXPECT_EQ(host_->LastBoxText(), "Current can not exceed 0.25A without Amp Booster.");

  accessoryAnswer = 5;  // booster
  doc.m_params.m_stepE[2] = 0.3f;
  doc.OnSetupParameters();
  EXPECT_FLOAT_EQ(doc.m_params.m_stepE[2], 0.3f);
  EXPECT_EQ(doc.m_run.accessory, 3);
}

}  // namespace

namespace {
TEST_F(DocSetup, MacroCommandRunsOnlyFromRunButton) {
  TestDoc doc;
  int runs = 0;
  stubs.runMacro = [&](CEcDoc&) { ++runs; };
  host_->dialogScripts.push_back([](platform::Dialog& d) {
    d.SetText(CMacro::kTextId, "cv\nrun");
    d.Command(CMacro::kRunId);
  });
  doc.OnControlMacroCommand();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(g_macroText, "cv\nrun");
  EXPECT_EQ(doc.m_run.macroRunRequested, 1);
  host_->dialogScripts.push_back([](platform::Dialog& d) { d.Command(platform::kIdcOk); });
  doc.OnControlMacroCommand();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(doc.m_run.macroRunRequested, 0);
}
}  // namespace
