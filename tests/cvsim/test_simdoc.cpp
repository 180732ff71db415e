// Sim > Mechanism and Sim > CV Simulate in the program: the dialog on the
// document's mechanism, the simulation started from the view's paint, the
// result as "Sim Unsaved" data that saves and reads back; approach curves.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_harness.h"
#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "cvsim/simdlg.h"
#include "instrument/runflags.h"

namespace {

using Notify = platform::Dialog::Notify;

struct SimApp {
  AppHarness h;
  CEcDoc& doc() { return *static_cast<CEcDoc*>(h.app->ActiveDocument()); }
  // A command, then the paints and the work they post.
  void Command(int id) {
    h.app->DispatchCommand(id);
    for (int i = 0; i < 3; ++i) {
      h.host->PaintPending();
      h.host->DrainPosted();
    }
  }
};

// The mechanism dialog: the preset "E", a fast electron transfer, 1 mM, a CV from 0.5 to -0.5 V.
void ScriptReversibleE(platform::HeadlessHost& host) {
  host.dialogScripts.push_back([](platform::Dialog& w) {
    w.SetSel(kIdPreset, 1);
    w.Command(kIdPreset, Notify::SelChange);
    w.SetCheck(kIdDimensionless, 0);
    w.Command(kIdKinetics);
    w.Command(kIdExpParam);
  });
  host.dialogScripts.push_back([](platform::Dialog& k) { k.SetText(CSimK::EditId(0, 0), "10000"); });
  host.dialogScripts.push_back([](platform::Dialog& s) {
    s.SetText(134, "0.5");
    s.SetText(149, "0.5");
    s.SetText(150, "-0.5");
    s.SetSel(436, 0);
    s.SetText(137, "0.1");
    s.SetText(128, "2");
    s.SetText(138, "0.001");
  });
}

TEST(SimCommands, MechanismThenSimulationGiveSimUnsavedData) {
  SimApp a;
  CEcDoc& d = a.doc();
  ScriptReversibleE(a.h.host.get());
  a.Command(ID_SIM_MECHANISM);
  ASSERT_EQ(a.h.host->dialogsOpened.size(), 3u);
  EXPECT_EQ(a.h.host->dialogsOpened[0], 239);
  EXPECT_EQ(d.m_mechanismText, "A + e = B\r\n");
  EXPECT_EQ(d.m_simSettings.indexes[2], 2);
  EXPECT_EQ(d.m_simSettings.reactionText[1], u'+');
  EXPECT_EQ(d.m_simSettings.reactions[1][0], 1e4f);
  EXPECT_FLOAT_EQ(d.m_params.m_lowE, -0.5f);

  a.Command(ID_SIM_CV_SIMULATE);
  EXPECT_EQ(d.m_simRequested, 0);
  EXPECT_EQ(g_runActive, 0);
  EXPECT_EQ(d.Title(), "Sim Unsaved");
  EXPECT_EQ(d.m_pointCount, 2000);
  EXPECT_EQ(d.m_snapshot.m_sourceSimulation, 1);
  EXPECT_EQ(d.m_snapshot.m_sourceExperiment, 0);
  EXPECT_FLOAT_EQ(d.m_snapshot.m_dataInterval, 0.001f);
  float peak = 0;
  for (int i = 0; i < 1000; ++i) peak = std::max(peak, d.m_workY[i]);
  EXPECT_NEAR(peak / 2.6865e-4f, 1.0f, 0.01f);
  EXPECT_GT(d.m_plotPointCount, 0);

  // Saved and read back like run data, with its mechanism.
  d.m_saveMode = 1;
  d.m_savePath = a.h.home.path("sim.bin");
  ASSERT_TRUE(d.SaveData());
  CEcDoc back;
  ASSERT_TRUE(back.OnOpenDocument(a.h.home.path("sim.bin")));
  EXPECT_EQ(back.m_snapshot.m_sourceSimulation, 1);
  EXPECT_EQ(back.m_pointCount, 2000);
  EXPECT_EQ(back.m_mechanismText, "A + e = B\r\n");
  EXPECT_EQ(back.m_simSettings.reactions[1][0], 1e4f);
}

TEST(SimCommands, FaultyMechanismStartsNothing) {
  SimApp a;
  CEcDoc& d = a.doc();
  d.m_mechanismText = "A + e = B + C\r\n";
  d.m_pointCount = 7;
  a.Command(ID_SIM_CV_SIMULATE);
  EXPECT_EQ(a.h.host->LastBoxText(), "Error in line 1: A + e = B + C\nSyntex error.");
  EXPECT_EQ(d.m_simRequested, 0);
  EXPECT_EQ(d.m_pointCount, 7);
  // A cancelled dialog changes nothing; OK with a faulty text keeps the text but not the tables.
  d.m_mechanismText = "A + e = B\r\n";
  d.m_simSettings.indexes[2] = 2;
  a.h.host->dialogScripts.push_back([](platform::Dialog& w) {
    w.SetText(kIdMechanismText, "A + e = B\nB = C + D + F\n");
    w.Command(platform::kIdcCancel);
  });
  a.Command(ID_SIM_MECHANISM);
  EXPECT_EQ(d.m_mechanismText, "A + e = B\r\n");
  a.h.host->dialogScripts.push_back([](platform::Dialog& w) { w.SetText(kIdMechanismText, "A + e = B\nB = C + D + F\n"); });
  a.Command(ID_SIM_MECHANISM);
  EXPECT_EQ(d.m_mechanismText, "A + e = B\r\nB = C + D + F\r\n");
  EXPECT_EQ(d.m_simSettings.indexes[2], 2);
  EXPECT_EQ(a.h.host->LastBoxText(), "Error in line 2: B = C + D + F\nNo higher than 2nd order reactions.");
}

TEST(SimCommands, ApproachCurvesOfProbeTechniques) {
  SimApp a;
  CEcDoc& d = a.doc();
  d.m_technique = 24;
  // Insulator at RG 10: from (0, 0) rising toward 1; conductor at RG 1.1 from 0.01 above 60.
  a.h.host->dialogScripts.push_back([](platform::Dialog& p) {
    EXPECT_EQ(p.Caption(), "Probe Approach Curve Simulation and Fitting");
    p.SetText(1047, "10");
    p.SetCheck(438, 1);
  });
  a.Command(ID_SIM_CV_SIMULATE);
  ASSERT_EQ(d.m_pointCount, 1000);
  EXPECT_EQ(d.m_workX[0], 0.0f);
  EXPECT_EQ(d.m_workY[0], 0.0f);
  EXPECT_GT(d.m_workY[999], 0.9f);
  EXPECT_LT(d.m_workY[999], 1.0f);
  EXPECT_EQ(d.m_snapshot.m_sourceSimulation, 1);
  EXPECT_EQ(d.m_snapshot.m_scanDirection, 2);
  EXPECT_EQ(d.Title(), "Sim Unsaved");
  a.h.host->dialogScripts.push_back([](platform::Dialog& p) {
    p.SetText(1047, "1.1");
    p.CheckRadio(201, 1);
  });
  a.Command(ID_SIM_CV_SIMULATE);
  EXPECT_FLOAT_EQ(d.m_workX[0], 0.01f);
  EXPECT_GT(d.m_workY[0], 60.0f);
  EXPECT_NEAR(d.m_workY[999], 0.5882629f + 0.6007009f / 10 + 0.3872741f * std::exp(-0.086982f), 1e-4);
  // In amperes and micrometres: tip radius 5 um, io 1 nA.
  a.h.host->dialogScripts.push_back([](platform::Dialog& p) {
    p.SetCheck(438, 0);
    p.CheckRadio(201, 0);
  });
  a.Command(ID_SIM_CV_SIMULATE);
  EXPECT_NEAR(d.m_workX[999], 49.95f, 1e-3);
  EXPECT_LT(d.m_workY[999], 1e-9f);
  EXPECT_GT(d.m_workY[999], 0.5e-9f);
  // A.C. impedance: the command does nothing.
  d.m_technique = 14;
  const size_t opened = a.h.host->dialogsOpened.size();
  a.Command(ID_SIM_CV_SIMULATE);
  EXPECT_EQ(a.h.host->dialogsOpened.size(), opened);
}

}  // namespace
