// Sim > Mechanism and Sim > CV Simulate in the program: the dialog on the
// document's mechanism, the simulation started from the view's paint, the
// result as "Sim Unsaved" data that saves and reads back; approach curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/app_harness.h"
#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "cvsim/approach.h"
#include "cvsim/cvfit.h"
#include "cvsim/cvfitdlg.h"
#include "cvsim/simdlg.h"
#include "dataproc/analysisdlgs.h"
#include "instrument/runflags.h"
#include "platform/text.h"
#include "support/own_run_control.h"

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
  EXPECT_EQ(d.m_runControl.active, 0);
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
  TestDoc back;
  ASSERT_TRUE(back.OnOpenDocument(a.h.home.path("sim.bin")));
  EXPECT_EQ(back.m_snapshot.m_sourceSimulation, 1);
  EXPECT_EQ(back.m_pointCount, 2000);
  EXPECT_EQ(back.m_mechanismText, "A + e = B\r\n");
  EXPECT_EQ(back.m_simSettings.reactions[1][0], 1e4f);
}

// Stop Run ends a CV simulation at every stage: asked for and not painted yet, or its start queued
// by the paint, nothing is simulated, the data stay and the commands come back at once; under way,
// it ends with the points it reached.
TEST(SimCommands, StopEndsASimulationAskedForOrUnderWay) {
  enum Stage { kAsked, kQueued, kUnderWay };
  for (Stage stage : {kAsked, kQueued, kUnderWay}) {
    SCOPED_TRACE(stage);
    SimApp a;
    CEcDoc& d = a.doc();
    ScriptReversibleE(a.h.host.get());
    a.Command(ID_SIM_MECHANISM);
    d.m_pointCount = 7;
    d.m_dataSaved = 1;
    const std::string title = d.Title();
    platform::HeadlessHost& host = a.h.host.get();
    host.DrainPosted();
    host.paintOnPump = false;  // the test paints
    host.beeps.clear();
    host.boxes.clear();
    a.h.app->DispatchCommand(ID_SIM_CV_SIMULATE);
    ASSERT_EQ(d.m_simRequested, 1);
    EXPECT_FALSE(a.h.app->QueryCommandUI(ID_SIM_CV_SIMULATE).enabled);
    if (stage == kAsked) a.h.app->DispatchCommand(ID_CONTROL_STOP_RUN);
    host.PaintPending();  // queues the simulation's start
    if (stage == kQueued) a.h.app->DispatchCommand(ID_CONTROL_STOP_RUN);
    int pumps = 0;
    if (stage == kUnderWay)
      host.onPump = [&] {
        if (++pumps == 30) a.h.app->DispatchCommand(ID_CONTROL_STOP_RUN);
      };
    host.DrainPosted();
    host.onPump = nullptr;
    EXPECT_EQ(d.m_simRequested, 0);
    EXPECT_EQ(d.m_runRequested, 0);
    EXPECT_EQ(d.m_runControl.active, 0);
    EXPECT_TRUE(host.boxes.empty()) << host.LastBoxText();
    if (stage == kUnderWay) {
      EXPECT_GE(pumps, 30);
      EXPECT_EQ(d.Title(), "Sim Unsaved");
      EXPECT_GT(d.m_pointCount, 0);
      EXPECT_LT(d.m_pointCount, 2000);
    } else {
      EXPECT_EQ(d.Title(), title);
      EXPECT_EQ(d.m_pointCount, 7);
    }
    host.PaintPending();
    host.DrainPosted();
    EXPECT_TRUE(a.h.app->QueryCommandUI(ID_SIM_CV_SIMULATE).enabled);
    EXPECT_TRUE(a.h.app->QueryCommandUI(ID_CONTROL_RUN_EXPERIMENT).enabled);
    // Asked for again, it runs whole.
    a.Command(ID_SIM_CV_SIMULATE);
    EXPECT_EQ(d.m_pointCount, 2000);
  }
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

namespace {

// A simulated quasi-reversible CV as the present data, the mechanism kept for the fit.
void SimulateKineticCv(SimApp& a) {
  CEcDoc& d = a.doc();
  d.m_mechanismText = "A + e = B\r\n";
  d.m_simSettings.reactions[1][0] = 2e-3f;
  d.m_simSettings.reactions[1][1] = 0.0f;
  d.m_simSettings.reactions[1][2] = 0.4f;
  d.m_simSettings.values[2] = 0.0f;
  d.m_params.m_initE = d.m_params.m_highE = 0.5f;
  d.m_params.m_lowE = -0.5f;
  d.m_params.m_initPolarity = 0;
  d.m_params.m_scanRate = 0.1f;
  d.m_params.m_segments = d.m_params.m_sweepSegments = 2;
  d.m_params.m_si = 0.004f;
  a.Command(ID_SIM_CV_SIMULATE);
  ASSERT_EQ(d.m_pointCount, 500);
}

TEST(SimCommands, CvFittingHandsBackConstantsAndCurve) {
  SimApp a;
  CEcDoc& d = a.doc();
  SimulateKineticCv(a);
  EXPECT_TRUE(a.h.app->QueryCommandUI(ID_SIM_CV_FITTING).enabled);
  // Start from a decade off; a loose error limit ends the search early.
  a.h.host->dialogScripts.push_back([](platform::Dialog& w) {
    EXPECT_EQ(w.TemplateId(), 239);
    w.Command(kIdKinetics);
  });
  a.h.host->dialogScripts.push_back([](platform::Dialog& k) { k.SetText(CSimK::EditId(0, 0), "0.0002"); });
  a.h.host->dialogScripts.push_back([](platform::Dialog& f) {
    EXPECT_EQ(f.TemplateId(), 783);
    f.SetText(kIdFitError, "0.02");
    f.SetCheck(kIdFitCapacitanceFix, 1);
  });
  a.Command(ID_SIM_CV_FITTING);
  ASSERT_EQ(d.m_cvFitResult, 1);
  EXPECT_EQ(g_cvFitPass, 0);
  EXPECT_TRUE(g_cvFitTitle.empty());
  EXPECT_FALSE(d.CvFitRequested());
  EXPECT_LE(d.m_cvFitError, 0.02);
  EXPECT_TRUE(d.HasCvFitResult());
  EXPECT_EQ(d.m_pointCount, 500);
  EXPECT_NE(d.m_simSettings.reactions[1][0], 2e-4f);  // the fitted constant went into the mechanism
  EXPECT_EQ(d.m_fittedConstants[1][0], d.m_simSettings.reactions[1][0]);
  // The fitted curve stands behind the measured one, on its scale.
  float measured = 0, fitted = 0;
  for (int i = 0; i < 500; ++i) measured = std::max(measured, d.m_workY[i]), fitted = std::max(fitted, d.m_workY[500 + i]);
  EXPECT_NEAR(fitted / measured, 1.0f, 0.1f);
  EXPECT_EQ(d.m_workY2[600], d.m_workY[600]);
  // The view draws it with its error, and the fitted constants in the results column instead of
  // the peaks: found ones in the fit's colour, the fixed capacitance in the fixed colour.
  g_showResultScreen = 1;
  a.h.host->recordPaints = true;
  d.UpdateAllViews();
  a.h.host->PaintPending();
  const auto texts = a.h.host->lastPaint.Texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("FitError=", 0) == 0; }));
  const float* k = d.m_fittedConstants[1];
  std::string eo = platform::Format("Eo1 = %.3g    ", static_cast<double>(k[1])), alpha = platform::Format("Alpha1 = %.3g    ", static_cast<double>(k[2])),
              cap = platform::Format("C fix= %.3guF  ", static_cast<double>(d.m_fittedCapacitance));
  for (std::string* t : {&eo, &alpha, &cap}) CCvFitEngine::TrimExponent(*t);
  const std::vector<std::string> lines = {platform::Format("Ko1 = %.3g    ", static_cast<double>(k[0])), eo, alpha, cap};
  const auto first = std::find(texts.begin(), texts.end(), lines[0]);
  ASSERT_NE(first, texts.end());
  EXPECT_EQ(std::vector<std::string>(first, std::min(first + 4, texts.end())), lines);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), lines[0]), 1);
  for (const auto& t : texts) EXPECT_TRUE(t.back() != ':' && t.rfind("Ep = ", 0) != 0) << t;  // no segment heading, no peak
  // A plot derived from other values (Standard Addition) shows neither the fit's range lines nor
  // its error; Present Data Plot shows them again with the data they belong to.
  auto fitErrorShown = [&a] {
    const auto t = a.h.host->lastPaint.Texts();
    return std::any_of(t.begin(), t.end(), [](const std::string& s) { return s.rfind("FitError=", 0) == 0; });
  };
  a.h.host->dialogScripts.push_back([](platform::Dialog& g) {
    g.SetText(CPointsDialog::kIdUnknownHeight, "2");
    g.SetText(CPointsDialog::kIdConc[0], "1"), g.SetText(CPointsDialog::kIdHeight[0], "4");
    g.SetText(CPointsDialog::kIdConc[1], "2"), g.SetText(CPointsDialog::kIdHeight[1], "6");
    g.Command(CPointsDialog::kIdPlot);
  });
  a.Command(ID_ANALYSIS_STANDARD_ADDITION);
  ASSERT_EQ(d.m_stdAddPlot, 1) << a.h.host->LastBoxText();
  EXPECT_FALSE(fitErrorShown());
  a.Command(ID_GRAPHICS_PRESENT_DATA_PLOT);
  EXPECT_TRUE(fitErrorShown());
  // New data: the fit result no longer stands.
  d.m_workY[3] += 1e-6f;
  EXPECT_FALSE(d.HasCvFitResult());
}

TEST(SimCommands, CvFittingRefusalsAndStop) {
  SimApp a;
  CEcDoc& d = a.doc();
  d.m_pointCount = 0;
  a.Command(ID_SIM_CV_FITTING);
  EXPECT_EQ(a.h.host->LastBoxText(), "No data available.");
  // More points than the engine holds.
  d.m_mechanismText = "A + e = B\r\n";
  d.m_simSettings.indexes[2] = 2, d.m_simSettings.indexes[3] = 1;
  d.m_simSettings.labels[1] = u'A', d.m_simSettings.labels[2] = u'B';
  std::memcpy(d.m_simSettings.reactionText, u"A+e=B", 10);
  d.m_pointCount = CCvFitEngine::kMaxPoints + 1;
  for (int i = 0; i < 1000; ++i) d.m_workY[i] = static_cast<float>(i % 100);
  d.PreparePlotData();
  a.Command(ID_SIM_CV_FITTING);
  EXPECT_EQ(a.h.host->LastBoxText(), "The CV fit takes at most 130000 points; these data have 130001.");
  EXPECT_EQ(g_cvFitPass, 0);
  // Stop Run during the fit ends it; the best values so far are handed back.
  SimulateKineticCv(a);
  int pumps = 0;
  a.h.host->onPump = [&] {
    if (++pumps == 30) a.h.app->DispatchCommand(ID_CONTROL_STOP_RUN);
  };
  a.Command(ID_SIM_CV_FITTING);
  a.h.host->onPump = nullptr;
  EXPECT_EQ(d.m_cvFitResult, 1);
  EXPECT_EQ(d.m_cvFit->m_stopRequested, 1);
  EXPECT_LT(d.m_cvFit->m_simulations, 300);
}

TEST(SimCommands, ApproachCurveFit) {
  SimApp a;
  CEcDoc& d = a.doc();
  d.m_technique = 24;
  // Measured: the tip moves toward an insulator, positions increasing (um), radius 5 um, RG 5;
  // the closest point lies 0.3 radii from the substrate.
  const int n = 200;
  const float k = InsulatorK(5.0f);
  for (int i = 0; i < n; ++i) {
    const float L = 0.3f + 0.05f * static_cast<float>(n - 1 - i);
    d.m_workX[i] = 100.0f + 5.0f * 0.05f * static_cast<float>(i);
    d.m_workY[i] = -2e-9f * InsulatorApproachCurrent(L, 5.0f, k);
  }
  d.m_pointCount = n;
  d.m_snapshot.m_sourceFit = d.m_snapshot.m_sourceSimulation = 0;
  a.h.host->dialogScripts.push_back([](platform::Dialog& p) {
    p.SetText(1047, "5");
    p.SetCheck(438, 1);
  });
  a.Command(ID_SIM_CV_FITTING);
  ASSERT_EQ(d.m_snapshot.m_sourceFit, 1);
  EXPECT_NEAR(d.m_workX[0], 0.3f, 0.02f);  // the closest point first, at its distance
  EXPECT_NEAR(d.m_workY[n + 100], InsulatorApproachCurrent(d.m_workX[100], 5.0f, k), 1e-6f);
  EXPECT_EQ(d.Title(), "Sim Unsaved");
  // Fitted data are not fitted again; PSC data must be Z scans.
  a.Command(ID_SIM_CV_FITTING);
  EXPECT_EQ(a.h.host->LastBoxText(), "Can not fit fitted data.");
  d.m_technique = 25;
  d.m_snapshot.m_sourceFit = 0;
  d.m_snapshot.m_scanDirection = 0;
  a.Command(ID_SIM_CV_FITTING);
  EXPECT_EQ(a.h.host->LastBoxText(), "Can not fit non-Z direction data.");
  // A zero current at the reference distance is refused before anything changes.
  d.m_snapshot.m_scanDirection = 2;
  for (int i = 0; i < n; ++i) d.m_workX[i] = static_cast<float>(i), d.m_workY[i] = 0.0f;
  a.Command(ID_SIM_CV_FITTING);
  EXPECT_EQ(a.h.host->LastBoxText(), "The approach curve cannot be fitted: its current at the reference distance is zero.");
  EXPECT_EQ(d.m_workX[5], 5.0f);
}

}  // namespace

namespace {

// Two windows: the mechanism typed in the dialog that Sim > Mechanism opens belongs to the
// document the command was given in, also when the other window repaints first.
TEST(SimCommands, MechanismGoesToTheDocumentOfTheCommand) {
  SimApp a;
  CEcDoc& other = a.doc();
  ASSERT_NE(a.h.app->NewDocument(), nullptr);
  CEcDoc& d = a.doc();
  ASSERT_NE(&d, &other);
  a.h.host->dialogScripts.push_back([](platform::Dialog& w) { w.SetText(kIdMechanismText, "A + e = B"); });
  a.h.app->DispatchCommand(ID_SIM_MECHANISM);
  platform::NullDrawContext dc({640, 480});
  other.Views().front()->OnDraw(dc);  // the other window was uncovered
  for (int i = 0; i < 3; ++i) a.h.host->PaintPending(), a.h.host->DrainPosted();
  EXPECT_EQ(d.m_mechanismText, "A + e = B");
  EXPECT_EQ(other.m_mechanismText, "");
}

// Peak of sign * y over [from, to), by a parabola through the largest sample and its neighbours.
struct PeakAt {
  double e = 0, i = 0;
};
PeakAt PeakOf(const CEcDoc& d, int from, int to, int sign) {
  int k = from;
  for (int j = from; j < to; ++j)
    if (sign * d.m_workY[j] > sign * d.m_workY[k]) k = j;
  const double y0 = sign * d.m_workY[k - 1], y1 = sign * d.m_workY[k], y2 = sign * d.m_workY[k + 1];
  const double den = y0 - 2 * y1 + y2, dx = den != 0 ? 0.5 * (y0 - y2) / den : 0.0;
  return {d.m_workX[k] + dx * (d.m_workX[k + 1] - d.m_workX[k]), y1 - 0.25 * (y0 - y2) * dx};
}

// The preset "E" at the document's own constants (1 mM, D 1e-5 cm2/s, 1 cm2, 25 C), swept
// from 0.5 V to -0.5 V and back at 0.1 V/s: a reversible voltammogram in the view.
TEST(SimCommands, PresetEAtDefaultsIsReversible) {
  SimApp a;
  CEcDoc& d = a.doc();
  a.h.host->dialogScripts.push_back([](platform::Dialog& w) {
    w.SetSel(kIdPreset, 1);
    w.Command(kIdPreset, Notify::SelChange);
    w.Command(kIdExpParam);
  });
  a.h.host->dialogScripts.push_back([](platform::Dialog& s) {
    s.SetText(134, "0.5");
    s.SetText(149, "0.5");
    s.SetText(150, "-0.5");
    s.SetSel(436, 0);
    s.SetText(137, "0.1");
    s.SetText(128, "2");
    s.SetText(138, "0.001");
  });
  a.Command(ID_SIM_MECHANISM);
  EXPECT_EQ(d.m_mechanismText, "A + e = B\r\n");
  a.h.host->recordPaints = true;
  const size_t boxes = a.h.host->boxes.size();
  a.Command(ID_SIM_CV_SIMULATE);
  EXPECT_EQ(a.h.host->boxes.size(), boxes);
  EXPECT_EQ(d.Title(), "Sim Unsaved");
  ASSERT_EQ(d.m_pointCount, 2000);
  const int sign = d.m_workY[500] > 0 ? 1 : -1;  // the reduction's sign in the user's convention
  const PeakAt cathodic = PeakOf(d, 1, 1000, sign), anodic = PeakOf(d, 1000, 1999, -sign);
  // Randles-Sevcik: 0.4463 F A C sqrt(F v D / (R T)).
  const double F = 96485.3, ip = 0.4463 * F * 1.0 * 1e-6 * std::sqrt(F * 0.1 * 1e-5 / (8.31451 * 298.15));
  EXPECT_NEAR(cathodic.i / ip, 1.0, 0.01);
  // The reverse peak against the decaying forward current (Nicholson): a ratio of 1.
  const double switching = sign * d.m_workY[999];
  EXPECT_NEAR(anodic.i / cathodic.i + 0.485 * switching / cathodic.i + 0.086, 1.0, 0.03);
  EXPECT_GE(anodic.e - cathodic.e, 0.057);
  EXPECT_LE(anodic.e - cathodic.e, 0.059);
  // The view shows the curve and the peaks of both segments.
  EXPECT_EQ(d.m_plotPointCount, 2000);
  d.UpdateAllViews();
  a.h.host->PaintPending();
  const auto texts = a.h.host->lastPaint.Texts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Ep = ", 0) == 0; }), 2);
}

}  // namespace

