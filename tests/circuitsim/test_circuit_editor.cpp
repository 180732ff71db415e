// The editor's gestures, requests and drawing through the engine's paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "circuitsim/impsim_dialogs.h"
#include "editor_fixture.h"
#include "support/control_ids.h"

using namespace circuit_test;
using platform::DrawOp;

namespace {

struct EditorTest : ::testing::Test {
  Editor ed;
  CImpSimEngine& e = ed.e;
};

// Ops of one kind drawn with one pen width.
std::vector<DrawOp> OpsOf(const platform::RecordingContext& dc, DrawOp::Kind kind, int penWidth = -1) {
  std::vector<DrawOp> out;
  for (const DrawOp& op : dc.Ops())
    if (op.kind == kind && (penWidth < 0 || op.pen.width == penWidth)) out.push_back(op);
  return out;
}

bool Drawn(const platform::RecordingContext& dc, const std::string& text) {
  const auto texts = dc.Texts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

// Each editor request's name against the number the document's commands store.
TEST(CircuitRequests, EveryNameStandsForItsNumber) {
  const std::pair<int, int> kRows[] = {
      {kReqNone, 0},
      {kReqUndo, 1},
      {kReqRedo, 2},
      {kReqRank, 3},
      {kReqMove, 4},
      {kReqCut, 5},
      {kReqPlaceResistor, 6},
      {kReqPlaceCapacitor, 7},
      {kReqPlaceInductor, 8},
      {kReqPlaceWarburg, 9},
      {kReqPlaceCpe, 10},
      {kReqReadFile, 11},
      {kReqSaveFile, 12},
      {kReqSimulate, 14},
      {kReqFit, 15},
      {kReqStopFit, 16},
      {kReqClear, 17},
      {kReqRankMode4, 21},
      {kReqRankMode2, 22},
      {kReqRankMode3, 23},
      {kReqRankMode1, 24},
      {kReqMoveRight, 26},
      {kReqMoveLeft, 27},
      {kReqMoveUp, 28},
      {kReqMoveDown, 29},
      {kReqPlaceColeCole, 31},
      {kReqPlaceColeDavidson, 32},
      {kReqPlaceOpenFiniteDiffusion, 33},
      {kReqPlaceFiniteDiffusion, 34},
      {kReqPlaceGerischer, 35},
  };
  for (const auto& [name, number] : kRows) EXPECT_EQ(name, number);
}

TEST_F(EditorTest, EveryToolPlacesItsElementWhereTheGhostIs) {
  struct Tool {
    int request, type;
  } tools[] = {{6, kResistor}, {7, kCapacitor}, {8, kInductor}, {9, kWarburg}, {10, kConstantPhase},
               {31, kColeCole}, {32, kColeDavidson}, {33, kOpenFiniteDiffusion}, {34, kFiniteDiffusion},
               {35, kGerischer}};
  int i = 0;
  for (const Tool& t : tools) {
    const int x = 1500 + 1600 * (i % 5), y = 2500 + 5000 * (i / 5);
    const int k = ed.Place(t.request, x, y);
    ASSERT_EQ(k, 3 + i) << t.request;
    EXPECT_EQ(e.Element(k).type, t.type);
    EXPECT_EQ(e.Element(k).x, x);
    EXPECT_EQ(e.Element(k).y, y);
    EXPECT_EQ(e.m_request, 0);  // a press uses the tool up
    ++i;
  }
  // The ghost of an armed tool follows the pointer.
  e.m_request = 6;
  ed.Move(5200, 8100);
  const auto zig = OpsOf(ed.dc, DrawOp::Kind::Polyline, 1);
  EXPECT_TRUE(std::any_of(zig.begin(), zig.end(), [](const DrawOp& op) { return op.points[0].x == 5000 + 102; }));
}

TEST_F(EditorTest, PlacingBesideAnElementPushesItAsideOrRefuses) {
  const int a = ed.Place(6, 4000, 5000);
  // Same height, 300 to the right: pushed 750 right of the first.
  const int b = ed.Place(6, 4300, 5000);
  ASSERT_EQ(b, a + 1);
  EXPECT_EQ(e.Element(b).x, 4750);
  EXPECT_EQ(e.Element(b).y, 5000);
  // Between two elements 1500 apart: pushed onto the other one, so it is taken back.
  const int c = ed.Place(6, 5500, 5000);
  ASSERT_EQ(c, b + 1);
  e.m_request = 6;
  ed.Move(4900 + 200, 5050 + 100);
  ed.Press(4900 + 200, 5050 + 100);
  EXPECT_EQ(e.LastElement(), c);
  EXPECT_EQ(e.m_lastMessage, "Disallow,again...");
  EXPECT_TRUE(Drawn(ed.dc, "Disallow,again..."));
  EXPECT_EQ(e.m_request, 0);
}

TEST_F(EditorTest, WiresJoinTerminalsAndRefusalsShowInTheDrawing) {
  const int r = ed.Place(6, 2000, 5000), c = ed.Place(7, 5000, 5000);
  struct Wire {
    platform::Point from, to;
    int a, b;  // the terminals joined
  } wires[] = {{ed.RightOf(1), ed.LeftOf(r), 1, -r}, {ed.RightOf(r), ed.LeftOf(c), r, -c}, {ed.RightOf(c), ed.LeftOf(2), c, -2}};
  for (const Wire& w : wires) {
    ed.Wire(w.from, w.to);
    EXPECT_EQ(ed.List(w.a).back(), w.b);
    EXPECT_EQ(ed.List(w.b).back(), w.a);
  }
  EXPECT_EQ(e.LinkCount(), 3);
  EXPECT_TRUE(e.IsValidCircuit());
  // The same wire again, and the circuit's terminals joined directly.
  ed.Wire(ed.RightOf(r), ed.LeftOf(c));
  EXPECT_EQ(e.m_lastMessage, "Repeat link!");
  EXPECT_TRUE(Drawn(ed.dc, "Repeat link!"));
  ed.Wire(ed.RightOf(1), ed.LeftOf(2));
  EXPECT_EQ(e.m_lastMessage, "Can not Allow!");
  EXPECT_EQ(e.LinkCount(), 3);
  // Each wire is drawn from terminal to terminal.
  const auto lines = OpsOf(ed.dc, DrawOp::Kind::Polyline, 1);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const DrawOp& op) {
    return op.points.front() == platform::Point{e.Element(r).x + 400, 5000} &&
           op.points.back() == platform::Point{e.Element(c).x, 5000};
  }));
}

TEST_F(EditorTest, DeletingCuttingUndoAndRedo) {
  const int r = ed.Place(6, 2000, 5000), c = ed.Place(7, 5000, 5000);
  ed.Wire(ed.RightOf(r), ed.LeftOf(c));
  ASSERT_EQ(e.LinkCount(), 1);
  // Select the capacitor and press Delete: it goes with its wire.
  ed.Press(5200, 5000);
  ed.Release(5200, 5000);
  EXPECT_EQ(e.m_selElement, c);
  e.PostKey(83);
  ed.Paint();
  EXPECT_EQ(e.LastElement(), r);
  EXPECT_EQ(e.LinkCount(), 0);
  EXPECT_EQ(e.ListCount(r), 0);
  // Undo brings both back, redo takes them away again.
  e.m_request = kReqUndo;
  ed.Paint();
  EXPECT_EQ(e.LastElement(), c);
  EXPECT_EQ(e.LinkCount(), 1);
  e.m_request = kReqRedo;
  ed.Paint();
  EXPECT_EQ(e.LastElement(), r);
  // Dragging an element off the drawing deletes it; undo brings it back where it was.
  ed.Press(2200, 5000);
  ed.Move(9900, 5000);
  EXPECT_EQ(e.LastElement(), 2);
  ed.Release(9900, 5000);
  e.m_request = kReqUndo;
  ed.Paint();
  ASSERT_EQ(e.LastElement(), 3);
  EXPECT_EQ(e.Element(3).x, 2000);
  // Cut of a selected wire.
  const int q = ed.Place(7, 5000, 5000);
  ed.Wire(ed.RightOf(r), ed.LeftOf(q));
  ASSERT_EQ(e.LinkCount(), 1);
  const CircuitLink& l = e.Link(1);
  const int mid = (l.pt[1][0] + l.pt[2][0]) / 2;
  ed.Press(mid, l.pt[1][1]);
  ed.Release(mid, l.pt[1][1]);
  EXPECT_EQ(e.m_selLink, 1);
  e.m_request = kReqCut;
  ed.Paint();
  EXPECT_EQ(e.LinkCount(), 0);
  EXPECT_EQ(e.LastElement(), q);
}

TEST_F(EditorTest, DroppingAnElementOnAWireSplicesItIn) {
  ed.Wire(ed.RightOf(1), ed.LeftOf(2));  // refused: the terminals may not be joined directly
  const int a = ed.Place(6, 1500, 5000), b = ed.Place(6, 7500, 5000);
  ed.Wire(ed.RightOf(a), ed.LeftOf(b));
  ASSERT_EQ(e.LinkCount(), 1);
  const int c = ed.Place(7, 4000, 8000);
  // Drag the capacitor onto the wire.
  ed.Press(4200, 8000);
  ed.Move(4200, 5000);
  ed.Release(4200, 5000);
  EXPECT_EQ(e.Element(c).y, 5000);
  EXPECT_EQ(ed.List(a), std::vector<int>{-c});
  EXPECT_EQ(ed.List(-c), std::vector<int>{a});
  EXPECT_EQ(ed.List(c), std::vector<int>{-b});
  EXPECT_EQ(ed.List(-b), std::vector<int>{c});
  EXPECT_EQ(e.LinkCount(), 2);
}

TEST_F(EditorTest, ReshapingAWireAndMergingItsCorners) {
  const int a = ed.Place(6, 1500, 3000), b = ed.Place(6, 6500, 7000);
  ed.Wire(ed.RightOf(a), ed.LeftOf(b));
  ASSERT_EQ(e.LinkCount(), 1);
  CircuitLink& l = e.Link(1);
  const int before = l.count;
  ASSERT_GE(before, 3);
  // The vertical run of the route: pick it and drag it sideways.
  int seg = 0;
  for (int i = 2; i <= l.count; ++i)
    if (l.pt[i - 1][0] == l.pt[i][0]) seg = i;
  ASSERT_GT(seg, 0);
  const int x = l.pt[seg][0], y = (l.pt[seg - 1][1] + l.pt[seg][1]) / 2;
  ed.Press(x, y);
  EXPECT_EQ(e.m_selLink, 1);
  ed.Move(x + 1000, y);
  EXPECT_EQ(l.pt[seg - 1][0], x + 1000);
  ed.Release(x + 1000, y);
  EXPECT_EQ(e.m_selLink, 0);
  // A run dragged next to another one merges with it on release: points three in a row
  // within 20 units become two.
  l.count = 5;
  const int route[5][2] = {{1950, 3000}, {1950, 5000}, {4000, 5000}, {4000, 7000}, {6350, 7000}};
  for (int i = 0; i < 5; ++i) l.pt[i + 1][0] = route[i][0], l.pt[i + 1][1] = route[i][1];
  ed.Press(4000, 6000);
  ASSERT_EQ(e.m_selLink, 1);
  ed.Move(1960, 6000);
  ed.Release(1960, 6000);
  EXPECT_EQ(l.count, 3);
  EXPECT_EQ(l.pt[1][0], 1960);
  EXPECT_EQ(l.pt[2][1], 7000);
}

TEST_F(EditorTest, HitTestsOnTheRecordedDrawing) {
  const int r = ed.Place(6, 3000, 4000);
  ed.Paint();
  // The resistor's zigzag as drawn: its middle point maps back to the element.
  std::vector<DrawOp> zig;
  for (const DrawOp& op : OpsOf(ed.dc, DrawOp::Kind::Polyline))
    if (op.points.size() == 8) zig.push_back(op);
  ASSERT_EQ(zig.size(), 1u);
  const platform::Point mid = zig.front().points[3];
  EXPECT_EQ(e.HitTest(Editor::Client(mid.x, mid.y)), r);
  EXPECT_EQ(e.HitTest(Editor::Client(3000 + 500, 4000)), r + 100);
  EXPECT_EQ(e.HitTest(Editor::Client(350, 5000)), 1);
  EXPECT_EQ(e.HitTest(Editor::Client(9500, 5000)), 2);
  EXPECT_EQ(e.HitTest(Editor::Client(5000, 9000)), 0);
  // Exactly 700 from the left edge lies outside the left terminal's zone.
  EXPECT_EQ(e.HitTest({70, 350}), 0);
  // The label: the name and the value, above the element.
  EXPECT_TRUE(Drawn(ed.dc, "R"));
  EXPECT_TRUE(Drawn(ed.dc, "1"));
  // Both terminals' circles with the wide pen.
  EXPECT_EQ(OpsOf(ed.dc, DrawOp::Kind::Ellipse, 32).size(), 2u);
  // Near an element's right terminal inside the left terminal's zone the element wins.
  CImpSimEngine& f = e;
  f.Element(r).x = 100, f.Element(r).y = 5000;
  int right = 0, left = 0;
  f.FindTerminals({500, 5000}, right, left);
  EXPECT_EQ(right, r);
}

TEST_F(EditorTest, ShortedElementsAreMarked) {
  const int r = ed.Place(6, 3000, 5000);
  e.Connect(-r, r);
  ed.Paint();
  EXPECT_TRUE(Drawn(ed.dc, "shorted!"));
}

TEST_F(EditorTest, RankAndMoveTheWholeCircuit) {
  const int r = ed.Place(6, 2000, 7000);
  ed.Wire(ed.RightOf(1), ed.LeftOf(r));
  ed.Wire(ed.RightOf(r), ed.LeftOf(2));
  e.m_mode = 1;
  e.m_request = 24;  // Mode4 stores mode 1
  ed.Paint();
  EXPECT_EQ(e.Element(r).x, 4000);
  EXPECT_EQ(e.Element(r).y, 5000);
  // Move right: beyond 8500 it beeps and stays.
  e.Element(r).x = 8000;
  e.m_direction = 1;
  e.m_request = 26;
  const size_t beeps = ed.host->beeps.size();
  ed.Paint();
  EXPECT_EQ(e.Element(r).x, 8000);
  EXPECT_GT(ed.host->beeps.size(), beeps);
  EXPECT_EQ(e.m_direction, 0);
  // Cursor keys move it.
  e.PostKey(75);
  ed.Paint();
  EXPECT_EQ(e.Element(r).x, 7000);
  // Linking the circuit's terminals directly stops the arrangement.
  CImpSimEngine f;
  const int k = f.PlaceElement(kResistor, 2000, 7000);
  f.Element(1).rightCount = 1, f.Element(1).right[1] = -2;
  f.m_mode = 4;
  f.ArrangeCircuit();
  EXPECT_EQ(f.Element(k).x, 2000);
}

TEST_F(EditorTest, ElementDialogsEditValuesNamesAndFixedFlags) {
  const int w = ed.Place(9, 3000, 5000);
  ed.host->dialogScripts.push_back([](platform::Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 395);
    EXPECT_EQ(d.Caption(), "Warburg");
    d.SetText(349, "Wd");
    d.SetText(350, "0.002");
    d.SetCheck(1462, 1);
    d.Command(platform::kIdcOk);
  });
  e.PostPointer(CImpSimEngine::Pointer::DoubleClick, Editor::Client(3200, 5000));
  ed.Paint();
  const CircuitElement& el = e.Element(w);
  EXPECT_STREQ(el.name, "Wd");
  EXPECT_FLOAT_EQ(el.value[0], 0.002f);
  EXPECT_EQ(el.fixed[0], 1);
  EXPECT_EQ(el.freeCount, 0);
  EXPECT_FLOAT_EQ(el.lower[0], 0.002f);
  EXPECT_FLOAT_EQ(el.value[1], 0.5f);
  EXPECT_EQ(el.fixed[1], 1);
  EXPECT_FLOAT_EQ(e.m_savedValue[w][0], 0.002f);

  // Ranges and name lengths of the dialogs.
  struct Case {
    int type, id;
    const char* text;
    bool accepted;
  } cases[] = {{kResistor, 350, "-1e12", true},     {kCapacitor, 350, "0", false},     {kCapacitor, 350, "1.5", false},
               {kConstantPhase, 350, "1", true},   {kConstantPhase, 350, "0", true},  {kResistor, 349, "ABCDEFGHIJ", false},
               {kColeCole, 349, "ABCDEFGHIJ", true}};
  for (const Case& c : cases) {
    CSimElementDlg dlg(*CSimElementDlg::RowOfType(c.type));
    dlg.m_name = "x";
    dlg.m_value[0] = dlg.m_value[1] = dlg.m_value[2] = 0.5f;
    if (c.type == kColeCole) dlg.m_value[2] = 0.5f;
    if (c.type == kColeCole || c.type == kResistor) dlg.m_value[0] = 100;
    dlg.Open();
    dlg.SetText(c.id, c.text);
    EXPECT_EQ(dlg.UpdateData(true), c.accepted) << c.type << " " << c.text;
  }
  for (int ppd : {1, 201, 2, 200}) {
    CSIPar dlg;
    dlg.Open();
    dlg.SetText(353, std::to_string(ppd));
    EXPECT_EQ(dlg.UpdateData(true), ppd == 2 || ppd == 200) << ppd;
  }
}

TEST_F(EditorTest, TheSeventeenthElementIsTheLast) {
  for (int i = 0; i < 17; ++i) ASSERT_NE(e.PlaceElement(kResistor, 500 * (i % 9) + 500, 2000 + 3000 * (i / 9)), 0);
  ed.host->boxes.clear();
  e.m_request = 6;
  ed.Move(5000, 8500);
  ed.Press(5000, 8500);
  EXPECT_EQ(e.LastElement(), 19);
  ASSERT_EQ(ed.host->boxes.size(), 1u);
  EXPECT_EQ(ed.host->boxes[0].spec.text, "Number of elements can't exceed 17.");
}

namespace {

// The element fitting dialogs: their templates, labels and ranges, a name of at most nine
// characters, everything 0 when made.
TEST(FitDialogs, TemplatesLabelsAndRanges) {
  struct Field {
    int id;
    const char* label;
    float lo, hi;
  };
  struct Case {
    const char* cls;
    int tmpl;
    const char* caption;
    Field f[3];
  };
  const Field q[3] = {{350, "&Yo Init (1/ohm) ....", 1e-12f, 1000}, {353, "Yo &Min (1/ohm) .....", 1e-12f, 1000},
                      {354, "Yo Ma&x (1/ohm) .....", 1e-12f, 1000}};
  const Case cases[] = {
      {"CFitR", 399, "Resistor Fitting",
       {{350, "&R Init (ohm) ........", 0.001f, 1e12f}, {353, "R &Min (ohm) .....", -1e12f, 1e12f},
        {354, "R Ma&x (ohm) .....", 0.001f, 1e12f}}},
      {"CFitC", 400, "Capacitor Fitting",
       {{350, "&C Init (Farad) ....", 1e-12f, 1}, {353, "C &Min (Farad) ...", 1e-12f, 1},
        {354, "C Ma&x (Farad) ...", 1e-12f, 1}}},
      {"CFitL", 401, "Inductor Fitting",
       {{350, "&L Init (Henry) ......", 1e-12f, 1000}, {353, "L &Min (Henry) ...", 1e-12f, 1000},
        {354, "L Ma&x (Henry) ...", 1e-12f, 1000}}},
      {"CFitQ", 402, "Conatant Phase Element Fitting", {q[0], q[1], q[2]}},
      {"CFitT", 404, "Thin Layer Cell Parameter Fitting", {q[0], q[1], q[2]}},
      {"CFitO", 405, "Constant Thickness Diffusion Layer Fitting", {q[0], q[1], q[2]}},
  };
  auto text = [](float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return std::string(buf);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    const CSimElementDlg::Row* row = CSimElementDlg::FitRow(c.cls);
    ASSERT_NE(row, nullptr);
    platform::ScopedHeadlessHost host;
    CSimElementDlg dlg(*row);
    EXPECT_EQ(dlg.TemplateId(), c.tmpl);
    EXPECT_EQ(dlg.Caption(), c.caption);
    EXPECT_TRUE(dlg.m_name.empty());
    std::vector<std::string> labels;
    for (const auto& ctl : dlg.Template().controls) {
      if (ctl.kind == platform::ControlKind::Static) labels.push_back(ctl.caption);
      EXPECT_NE(ctl.kind, platform::ControlKind::Check);  // no fix boxes
    }
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].rfind("&Name", 0), 0u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(labels[1 + i], c.f[i].label);
      EXPECT_EQ(dlg.m_value[i], 0.0f);
    }
    dlg.Open();
    for (int i = 0; i < 3; ++i) dlg.SetText(c.f[i].id, text(c.f[i].lo));
    dlg.SetText(349, "ABCDEFGHI");
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_name, "ABCDEFGHI");
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(c.f[i].id);
      EXPECT_EQ(dlg.m_value[i], c.f[i].lo);
      for (float bad : {std::nextafter(c.f[i].lo, -INFINITY), std::nextafter(c.f[i].hi, INFINITY)}) {
        dlg.SetText(c.f[i].id, text(bad));
        EXPECT_FALSE(dlg.UpdateData(true)) << bad;
      }
      dlg.SetText(c.f[i].id, text(c.f[i].hi));
      EXPECT_TRUE(dlg.UpdateData(true));
      EXPECT_EQ(dlg.m_value[i], c.f[i].hi);
    }
    dlg.SetText(349, "ABCDEFGHIJ");
    EXPECT_FALSE(dlg.UpdateData(true));
  }
  EXPECT_EQ(CSimElementDlg::FitRow("CSimR"), nullptr);
}

// The frequency range dialog's controls that its data exchange names, against its template.
TEST(CircuitDialogIds, RangeNamesStandForTheirControls) {
  ExpectControlIds(
      CSIPar().Template(),
      {{CSIPar::kIdHighFreq, 349, ""}, {CSIPar::kIdLowFreq, 350, ""}, {CSIPar::kIdPointsPerDecade, 353, ""}});
}

}  // namespace
