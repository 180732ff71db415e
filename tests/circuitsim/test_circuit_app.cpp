// The circuit editor in the program: Sim > Mechanism on an impedance document, the toolbar's
// commands and rules, a circuit drawn through the plot view, Simulate and Fitting.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/app_harness.h"
#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "circuit_fixture.h"
#include "platform/dialog.h"
#include "view/ecview.h"

using namespace circuit_test;

namespace {

struct CircuitAppTest : ::testing::Test {
  AppHarness h;
  CEcDoc* doc = nullptr;
  platform::View* view = nullptr;
  void SetUp() override {
    ASSERT_TRUE(h.started);
    h.host->fakeClock = true;
    doc = dynamic_cast<CEcDoc*>(h.app->ActiveDocument());
    view = h.app->ActiveView();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(view, nullptr);
    doc->m_technique = 14;
    doc->CopyParamsToData();
    doc->UpdateAllViews();
    h.host->DrainPosted();
  }
  void TearDown() override {
    if (doc && doc->m_circuitEditorOn) Command(ID_CIRCUIT_EXIT);
    g_impSimMode = g_docCommandsLocked = g_impFitMode = g_impFitStopRequested = g_mechanismRequested = 0;
  }
  void Command(int id) {
    h.app->DispatchCommand(id);
    h.host->DrainPosted();
  }
  bool Enabled(int id) { return h.app->QueryCommandUI(id).enabled; }
  CImpSimEngine& Engine() { return doc->ImpSimEngine(); }
  // Pointer events at logical points of the editor's drawing.
  platform::Point Client(int x, int y) {
    const platform::Size s = h.host->viewSize;
    return {static_cast<int>(x * static_cast<long long>(s.cx) / 10000),
            static_cast<int>((10000 - y) * static_cast<long long>(s.cy) / 10000)};
  }
  void Move(int x, int y) {
    view->OnMouseMove(0, Client(x, y));
    h.host->DrainPosted();
  }
  void Press(int x, int y) {
    view->OnLButtonDown(platform::kMouseLeft, Client(x, y));
    h.host->DrainPosted();
  }
  void Release(int x, int y) {
    view->OnLButtonUp(0, Client(x, y));
    h.host->DrainPosted();
  }
  int Place(int command, int x, int y) {
    Command(command);
    Move(x + 200, y + 100);
    Press(x + 200, y + 100);
    Release(x + 200, y + 100);
    return Engine().LastElement();
  }
  platform::Point RightOf(int k) {
    return k == 1 ? platform::Point{400, 5000} : platform::Point{Engine().Element(k).x + 450, Engine().Element(k).y};
  }
  platform::Point LeftOf(int k) {
    return k == 2 ? platform::Point{9500, 5000} : platform::Point{Engine().Element(k).x - 50, Engine().Element(k).y};
  }
  void Wire(platform::Point a, platform::Point b) {
    Move(a.x, a.y);
    Press(a.x, a.y);
    Move(b.x, b.y);
    Release(b.x, b.y);
  }
  // Ru, Cdl, Rct and W drawn as a Randles circuit with the toolbar and the mouse.
  Randles DrawRandles() {
    Randles r;
    r.ru = Place(ID_CIRCUIT_RESISTANCE, 1500, 5000);
    r.q = Place(ID_CIRCUIT_RESISTANCE + 1, 4000, 6500);
    r.rct = Place(ID_CIRCUIT_RESISTANCE, 3500, 3500);
    r.w = Place(ID_CIRCUIT_RESISTANCE + 3, 6000, 3500);
    Wire(RightOf(1), LeftOf(r.ru));
    Wire(RightOf(r.ru), LeftOf(r.q));
    Wire(RightOf(r.ru), LeftOf(r.rct));
    Wire(RightOf(r.rct), LeftOf(r.w));
    Wire(RightOf(r.q), LeftOf(2));
    Wire(RightOf(r.w), LeftOf(2));
    return r;
  }
};

}  // namespace

TEST_F(CircuitAppTest, MechanismEntersTheEditorAndExitLeavesIt) {
  Command(ID_SIM_MECHANISM);
  EXPECT_EQ(doc->m_circuitEditorOn, 1);
  EXPECT_EQ(g_impSimMode, 1);
  EXPECT_EQ(g_docCommandsLocked, 1);
  EXPECT_TRUE(h.host->toolbars[412].visible);
  EXPECT_FALSE(h.host->toolbars[59392].visible);
  // Other document commands are inert meanwhile.
  EXPECT_FALSE(Enabled(ID_SETUP_SYSTEM));
  Command(ID_CIRCUIT_EXIT);
  EXPECT_EQ(doc->m_circuitEditorOn, 0);
  EXPECT_EQ(g_impSimMode, 0);
  EXPECT_EQ(g_docCommandsLocked, 0);
  EXPECT_FALSE(h.host->toolbars[412].visible);
  EXPECT_TRUE(h.host->toolbars[59392].visible);
  // On a CV document it is the mechanism, not the editor.
  doc->m_technique = 0;
  Command(ID_SIM_MECHANISM);
  EXPECT_EQ(doc->m_circuitEditorOn, 0);
  EXPECT_EQ(g_impSimMode, 0);
}

TEST_F(CircuitAppTest, ToolbarRulesFollowTheCircuit) {
  Command(ID_SIM_MECHANISM);
  struct Row {
    int id;
    bool empty, drawn;  // enabled with an empty circuit, with a drawn valid circuit (no data)
  } rows[] = {{ID_CIRCUIT_UNDO, false, true},      {ID_CIRCUIT_REDO, false, false},    {ID_CIRCUIT_RANK, false, true},
              {ID_CIRCUIT_MOVE, false, true},      {ID_CIRCUIT_CLEAR, false, true},    {ID_CIRCUIT_CUT, false, false},
              {ID_CIRCUIT_RESISTANCE, true, true}, {ID_CIRCUIT_GERISCHER, true, true}, {ID_CIRCUIT_READ_FILE, true, true},
              {ID_CIRCUIT_SAVE_FILE, false, true}, {ID_CIRCUIT_PARAM, false, true},    {ID_CIRCUIT_SIMULATE, false, true},
              {ID_CIRCUIT_FITTING, false, false},  {ID_CIRCUIT_FITTING_STOP, false, false}, {ID_CIRCUIT_EXIT, true, true}};
  for (const Row& r : rows) EXPECT_EQ(Enabled(r.id), r.empty) << r.id;
  DrawRandles();
  ASSERT_TRUE(Engine().IsValidCircuit());
  for (const Row& r : rows) EXPECT_EQ(Enabled(r.id), r.drawn) << r.id;
  // Rank cycles its mode 4, 3, 2, 1; Mode1 stores mode 4 and Mode4 mode 1.
  Engine().m_mode = 0;
  for (int want : {4, 3, 2, 1, 4}) {
    Command(ID_CIRCUIT_RANK);
    EXPECT_EQ(Engine().m_mode, want);
    EXPECT_EQ(Engine().m_direction, 0);
  }
  Command(ID_CIRCUIT_MODE1);
  EXPECT_EQ(Engine().m_mode, 4);
  Command(ID_CIRCUIT_MODE4);
  EXPECT_EQ(Engine().m_mode, 1);
  // Simulate and Save refuse a circuit that is not complete.
  Command(ID_CIRCUIT_CLEAR);
  EXPECT_EQ(Engine().LastElement(), 2);
  h.host->boxes.clear();
  Command(ID_CIRCUIT_SIMULATE);
  EXPECT_EQ(h.host->LastBoxText(), "Invalid circuit!");
  EXPECT_EQ(h.host->boxes.back().spec.caption, "Error!");
  // Undo brings the cleared circuit back.
  Command(ID_CIRCUIT_UNDO);
  EXPECT_TRUE(Engine().IsValidCircuit());
}

TEST_F(CircuitAppTest, SimulateMakesThePresentDataAndLeavesTheEditor) {
  Command(ID_SIM_MECHANISM);
  const Randles r = DrawRandles();
  Engine().Element(r.ru).value[0] = 100;
  Engine().Element(r.rct).value[0] = 1000;
  h.host->dialogScripts.push_back([](platform::Dialog& d) {
    EXPECT_EQ(d.Caption(), "Impdedance Simulation Param");
    d.SetText(349, "10000");
    d.SetText(350, "0.1");
    d.SetText(353, "10");
    d.Command(platform::kIdcOk);
  });
  Command(ID_CIRCUIT_PARAM);
  EXPECT_EQ(Engine().m_rangeSet, 1);
  Command(ID_CIRCUIT_SIMULATE);
  EXPECT_EQ(doc->m_circuitEditorOn, 0);
  EXPECT_EQ(g_impSimMode, 0);
  EXPECT_EQ(doc->m_pointCount, 50);
  EXPECT_EQ(doc->m_fileName, "Sim Unsaved");
  EXPECT_EQ(doc->m_snapshot.m_sourceSimulation, 1);
  EXPECT_EQ(doc->m_snapshot.m_sourceFit, 0);
  EXPECT_FLOAT_EQ(doc->m_snapshot.m_highFreq, 10000);
  EXPECT_FLOAT_EQ(doc->m_snapshot.m_lowFreq, 0.1f);
  EXPECT_FLOAT_EQ(doc->m_snapshot.m_pointsPerDecade, 10);
  // Highest frequency first; at the top Z' is nearly Ru, at 0.1 Hz the Warburg shows.
  EXPECT_NEAR(doc->m_workX[0], 7943.3, 1);
  EXPECT_NEAR(doc->m_workY[0], 100, 5);
  EXPECT_GT(doc->m_workY[49], 1100);
  // The data set carries the circuit.
  EXPECT_EQ(doc->m_circuitCopy.elementCount, 6);
  EXPECT_EQ(doc->m_circuitCopy.nodeCount, 6);
}

TEST_F(CircuitAppTest, FittingRefusesMoreDataThanTheEngineHolds) {
  Command(ID_SIM_MECHANISM);
  DrawRandles();
  doc->m_pointCount = 2600;
  h.host->boxes.clear();
  Command(ID_CIRCUIT_FITTING);
  EXPECT_EQ(h.host->LastBoxText(), "No data Available.");
  EXPECT_EQ(Engine().m_request, 0);
  doc->m_pointCount = 0;
  h.host->boxes.clear();
  Command(ID_CIRCUIT_FITTING);
  EXPECT_EQ(h.host->LastBoxText(), "No data available.");
}

TEST_F(CircuitAppTest, CircuitFilesThroughTheToolbar) {
  Command(ID_SIM_MECHANISM);
  DrawRandles();
  doc->SetTitle("Data1 Run Unsaved");
  const std::string path = h.home.path("randles_with_a_long_name.imp");
  h.host->fileAnswers.push_back({path});
  Command(ID_CIRCUIT_SAVE_FILE);
  EXPECT_TRUE(std::filesystem::exists(path));
  // The title: the document's first word and the file's name, cut to 20 characters.
  EXPECT_EQ(doc->Title(), "Data1 - randles_with_a_long_");
  Command(ID_CIRCUIT_CLEAR);
  ASSERT_EQ(Engine().LastElement(), 2);
  h.host->fileAnswers.push_back({path});
  Command(ID_CIRCUIT_READ_FILE);
  EXPECT_EQ(Engine().LastElement(), 6);
  EXPECT_EQ(Engine().LinkCount(), 6);
  EXPECT_TRUE(Engine().IsValidCircuit());
  // A file that is not there: the message, and the circuit as it was.
  h.host->fileAnswers.push_back({h.home.path("missing.imp")});
  h.host->boxes.clear();
  Command(ID_CIRCUIT_READ_FILE);
  EXPECT_EQ(h.host->LastBoxText(), "This file is not exist!");
  EXPECT_EQ(Engine().LastElement(), 6);
  // Saving needs a complete circuit.
  Command(ID_CIRCUIT_CLEAR);
  h.host->boxes.clear();
  Command(ID_CIRCUIT_SAVE_FILE);
  EXPECT_EQ(h.host->LastBoxText(), "Invalid circuit!");
}
