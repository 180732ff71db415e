#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "platform/headless/headless_host.h"
#include "platform/tabledialog.h"

using namespace platform;

namespace {

// A sweep-like dialog: an int and two ranged floats, a combo and a radio group.
class SweepDlg : public Dialog {
 public:
  SweepDlg() : Dialog(Tmpl()) {}
  static const DialogTemplate& Tmpl() {
    static const DialogTemplate t{300,
                                  "Sweep",
                                  {},
                                  {{128, ControlKind::Edit},
                                   {137, ControlKind::Edit},
                                   {140, ControlKind::Edit},
                                   {321, ControlKind::Combo, "", {}, {"1e-001", "1e-002"}},
                                   {201, ControlKind::Radio, "Off", {}, {}, true},
                                   {202, ControlKind::Radio, "On"},
                                   {kIdcOk, ControlKind::Button, "OK"},
                                   {kIdcCancel, ControlKind::Button, "Cancel"}}};
    return t;
  }
  void DoDataExchange(DataExchange& dx) override {
    DDX_Text(dx, 128, segments);
    DDV_MinMaxInt(dx, 128, segments, 1, 1000000);
    DDX_Text(dx, 137, scanRate);
    DDV_MinMaxFloat(dx, 137, scanRate, 0.000001f, 10000.0f);
    DDX_Text(dx, 140, interval);
    DDV_MinMaxFloat(dx, 140, interval, 0.001f, 0.064f);
    DDX_CBIndex(dx, 321, sens);
    DDX_Radio(dx, 201, mode);
  }
  int segments = 2, sens = 1, mode = 1;
  float scanRate = 0.1f, interval = 0.001f;
};

}  // namespace

TEST(Dialog, ExchangeShowsMembersAndReadsThemBack) {
  ScopedHeadlessHost h;
  SweepDlg d;
  h->dialogScripts.push_back([](Dialog& dlg) {
    EXPECT_EQ(dlg.GetText(137), "0.1");
    EXPECT_EQ(dlg.GetSel(321), 1);
    EXPECT_EQ(dlg.CheckedRadio(201), 1);
    dlg.SetText(128, "12abc");
    dlg.SetText(140, "0.064");  // a bound is accepted
    dlg.Command(201);           // radio "Off"
  });
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_EQ(d.segments, 12);
  EXPECT_FLOAT_EQ(d.interval, 0.064f);
  EXPECT_EQ(d.mode, 0);
  EXPECT_TRUE(h->boxes.empty());
}

TEST(Dialog, RangePromptsStopAtTheFirstBadFieldAndKeepTheDialogOpen) {
  struct Case {
    const char* segments;
    const char* scanRate;
    const char* interval;
    std::string prompt;
    int focus;
    bool icon;
  } cases[] = {
      {"0", "0.1", "0.0641", "Enter an integer between 1 and 1000000.", 128, true},
      {"2", "0.1", "0.0641", "Enter a number between 0.001 and 0.064.", 140, true},
      {"2", "0", "0.01", "Enter a number between 1e-006 and 10000.", 137, true},
      {"abc", "0.1", "0.01", "Enter an integer.", 128, false},
      {"2", "V", "0.01", "Enter a number.", 137, false},
  };
  for (const auto& c : cases) {
    ScopedHeadlessHost h;
    SweepDlg d;
    h->dialogScripts.push_back([&](Dialog& dlg) {
      dlg.SetText(128, c.segments);
      dlg.SetText(137, c.scanRate);
      dlg.SetText(140, c.interval);
      dlg.Command(kIdcOk);
      EXPECT_FALSE(dlg.Ended()) << c.prompt;
      EXPECT_EQ(dlg.FocusId(), c.focus) << c.prompt;
      dlg.Command(kIdcCancel);
    });
    EXPECT_EQ(d.DoModal(), kIdCancel);
    ASSERT_EQ(h->boxes.size(), 1u) << c.prompt;
    EXPECT_EQ(h->boxes[0].spec.text, c.prompt);
    EXPECT_EQ(h->boxes[0].spec.icon == Icon::Warning, c.icon) << c.prompt;
  }
}

TEST(Dialog, OutOfRangeValuesShowUnchangedAndCancelCopiesNothing) {
  ScopedHeadlessHost h;
  SweepDlg d;
  d.segments = 0;  // outside its range: shown as it is
  h->dialogScripts.push_back([](Dialog& dlg) {
    EXPECT_EQ(dlg.GetText(128), "0");
    dlg.Command(kIdcCancel);
  });
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_EQ(d.segments, 0);
  EXPECT_TRUE(h->boxes.empty());
}

TEST(Dialog, CheckBoxesToggleAndHandlersRunOnClick) {
  DialogTemplate t{1, "T", {}, {{10, ControlKind::Check, "On"}, {11, ControlKind::Edit}}};
  Dialog d(t);
  int clicks = 0;
  d.On(10, [&] {
    ++clicks;
    d.Enable(11, d.GetCheck(10) == 0);
  });
  d.Command(10);
  EXPECT_EQ(d.GetCheck(10), 1);
  EXPECT_FALSE(d.IsEnabled(11));
  d.Command(10);
  EXPECT_EQ(d.GetCheck(10), 0);
  EXPECT_TRUE(d.IsEnabled(11));
  EXPECT_EQ(clicks, 2);
  d.Enable(10, false);
  d.Command(10);  // a disabled control does not react
  EXPECT_EQ(clicks, 2);
}

TEST(HeadlessHost, MessageBoxesAnswerScriptedOrDefaultAndFakeClockMovesBySleep) {
  ScopedHeadlessHost h;
  EXPECT_EQ(MessageBox("q", "t", Buttons::YesNoCancel, Icon::Question, 1), kIdNo);  // default button
  h->boxAnswers.push_back(kIdYes);
  EXPECT_EQ(MessageBox("q2", "t", Buttons::YesNo), kIdYes);
  EXPECT_EQ(h->boxes.size(), 2u);
  h->fakeClock = true;
  h->fakeNow = 100;
  int fired = 0;
  int id = h->SetTimer(50, [&] { ++fired; });
  h->Sleep(60);
  h->PumpMessages();
  EXPECT_EQ(fired, 1);
  h->KillTimer(id);
  h->Sleep(100);
  h->PumpMessages();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(TickCount(), 260u);
}

// Code run from a timer waits 50 ms while another call is queued and the timer is due again:
// neither can be handled inside the timer's callback, so the wait takes its time (counted in
// passes: a wait that those events end at once never moves the clock) and they run after it.
TEST(HeadlessHost, AWaitInsideATimersCallbackTakesItsTimeWhileOtherEventsWait) {
  ScopedHeadlessHost h;
  h->fakeClock = true;
  h->fakeNow = 100;
  int calls = 0, fired = 0, passes = 0;
  std::uint32_t waited = 0;
  const int id = h->SetTimer(10, [&] {
    if (++fired > 1) return;
    h->PostCall([&] { ++calls; });
    const std::uint32_t t0 = TickCount();
    for (std::uint32_t gone = 0; gone < 50 && ++passes < 1000; gone = TickCount() - t0) WaitForEvents(-1, 50 - gone);
    waited = TickCount() - t0;
  });
  h->Sleep(10);
  h->PumpMessages();
  EXPECT_EQ(waited, 50u);
  EXPECT_LE(passes, 2);
  EXPECT_EQ(calls, 0);
  h->PumpMessages();
  h->KillTimer(id);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(fired, 2);
}

namespace {

// A table dialog whose fields are checked in another order than they are shown; a row the
// order leaves out is still exchanged, after the listed ones.
struct OrderedDlg : TableDialog {
  OrderedDlg() : TableDialog(Def()) {}
  static const TableDialogDef& Def() {
    static const TableDialogDef d = [] {
      TableDialogDef t;
      t.caption = "Ordered";
      t.rows = {FloatRow(10, "A", Of(&OrderedDlg::a), 0, 1), FloatRow(11, "B", Of(&OrderedDlg::b), 0, 1),
                FloatRow(12, "C", Of(&OrderedDlg::c), 0, 1)};
      t.exchangeOrder = {12, 10};
      t.screenHeight = 1024;
      return t;
    }();
    return d;
  }
  float a = 0, b = 0, c = 0;
};

}  // namespace

TEST(TableDialog, ExchangeOrderChecksTheListedFieldsFirst) {
  ScopedHeadlessHost h;
  OrderedDlg d;
  EXPECT_EQ(d.Template().screenHeight, 1024);
  d.Open();
  d.SetText(10, "5"), d.SetText(11, "0.5"), d.SetText(12, "7");
  EXPECT_FALSE(d.UpdateData(true));
  EXPECT_EQ(d.FocusId(), 12);  // C is checked before A
  d.SetText(12, "1"), d.SetText(10, "0.25"), d.SetText(11, "3");
  EXPECT_FALSE(d.UpdateData(true));
  EXPECT_EQ(d.FocusId(), 11);  // B, left out of the list, is still checked
  d.SetText(11, "0.75");
  EXPECT_TRUE(d.UpdateData(true));
  EXPECT_FLOAT_EQ(d.a, 0.25f);
  EXPECT_FLOAT_EQ(d.b, 0.75f);
  EXPECT_FLOAT_EQ(d.c, 1.0f);
}
