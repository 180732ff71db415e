// A finished run in the document against the simulated instrument: what the user can do
// with its data next.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/wiring.h"
#include "base/settings.h"
#include "base/techname.h"
#include "instrument/runflags.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "sim_fixture.h"
#include "support/own_run_control.h"
#include "view/ecview.h"

namespace {

class FinishedRun : public RunnerSimTest {};

bool Enabled(CEcDoc& doc, int id) {
  platform::CmdUI ui;
  ui.id = id;
  doc.OnUpdateCommand(ui);
  return ui.enabled;
}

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

// Control > Repetitive Runs: at the end of the series the window shows what a single run
// shows, the data of the last run, under the name of the last file saved.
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
    int textToo;
    const char* shown;  // the file the window is named after
  };
  for (const Case c : {Case{0, "/rep2.bin"}, Case{1, "/rep2.txt"}}) {
    SCOPED_TRACE(c.shown);
    g_saveTextToo = c.textToo;
    doc.m_repeat.runs = 2;
    doc.m_repeat.interval = 0;
    doc.m_repeat.promptMode = 0;
    doc.m_repeat.baseName = home_ + "/rep";
    host_->boxAnswers.push_back(platform::kIdYes);  // the second pass overwrites the first's files
    view.updates = 0;
    doc.RunRepetitiveSeries();
    ASSERT_TRUE(std::filesystem::exists(home_ + "/rep2.bin")) << host_->LastBoxText();
    EXPECT_EQ(doc.Title(), home_ + c.shown);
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

}  // namespace
