// Technique dialogs through the headless host: exchange, ranges, handler patterns, dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "setup/param32d.h"
#include "setup/techdlg.h"

namespace {

using platform::Dialog;

// Collects the text of the boxes the host has recorded, in the order they were shown, so one
// comparison checks wording, order and number together.
std::vector<std::string> BoxTexts(platform::HeadlessHost& h) {
  std::vector<std::string> v;
  for (const auto& b : h.boxes) v.push_back(b.spec.text);
  return v;
}

// One round trip through the dialog: the record's values must appear in the controls, and the
// edited controls must reach the record on OK. The script is queued before EditParameters because
// the dialog runs inside that call.
TEST(TechDialog, CvRecordToControlsAndBack) {
  platform::ScopedHeadlessHost host;
  CParam32D p;
  p.m_initE = 0.1f;
  p.m_highE = 0.8f;
  p.m_lowE = -0.2f;
  p.m_scanRate = 0.05f;
  p.m_sweepSegments = 4;
  p.m_sensIndex = 6;
  p.m_initPolarity = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 820);
    EXPECT_EQ(d.Caption(), "Cyclic Voltammetry Parameters");
    EXPECT_EQ(d.GetText(134), "0.1");
    EXPECT_EQ(d.GetText(137), "0.05");
    EXPECT_EQ(d.GetText(128), "4");
    EXPECT_EQ(d.ItemCount(321), 12);
    EXPECT_EQ(d.GetSel(321), 6);  // selected again after the lists were filled
    // The last of the 12 items, at index 11. Together with index 6 giving 1e-7 below, it fits one
    // decade per item.
    EXPECT_EQ(d.ItemText(321, 11), "1.e-012");
    EXPECT_EQ(d.GetSel(436), 1);
    d.SetText(128, "6");
    // The unit after the number is accepted: the record gets 0.002 and no box appears.
    d.SetText(138, "0.002 V");
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(p.EditParameters(), 1);
  EXPECT_EQ(p.m_sweepSegments, 6.0f);
  // The one segments edit ends up in both fields, so m_segments must follow m_sweepSegments.
  EXPECT_EQ(p.m_segments, 6.0f);
  EXPECT_FLOAT_EQ(p.m_si, 0.002f);
  EXPECT_FLOAT_EQ(p.m_sensitivity, 1e-7f);  // set from the index after OK
  EXPECT_TRUE(host->boxes.empty());
}

// Each OK stops at the first field it refuses and shows a single box, so the list of boxes reveals
// the order in which the fields are checked.
TEST(TechDialog, RangePromptsInExchangeOrder) {
  platform::ScopedHeadlessHost host;
  CParam32D p;
  std::vector<std::string> seen;
  host->dialogScripts.push_back([&](Dialog& d) {
    // 0.064 has no exact binary form, so this also checks that rounding does not push the upper
    // bound out of its own range.
    d.SetText(138, "0.064");
    d.Command(platform::kIdcOk);
    EXPECT_TRUE(d.Ended());  // the bound itself passes
  });
  EXPECT_EQ(p.EditParameters(), 1);
  EXPECT_FLOAT_EQ(p.m_si, 0.064f);

  host->dialogScripts.push_back([&](Dialog& d) {
    // Just above the bound: the dialog stays open and the focus goes to the refused edit.
    d.SetText(138, "0.0641");
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    EXPECT_EQ(d.FocusId(), 138);
    d.SetText(138, "0.01");
    d.SetText(128, "0");
    // Two fields are now wrong at once, segments at 0 and High E at 11. The first OK reports only
    // the segments; High E is reported once they are corrected.
    d.SetText(149, "11");
    d.Command(platform::kIdcOk);  // segments come first
    d.SetText(128, "2");
    d.Command(platform::kIdcOk);  // then High E
    d.SetText(149, "1");
    d.SetText(137, "20000");
    d.Command(platform::kIdcOk);
    d.SetText(137, "0.1");
    // Text without a leading number gets the plain prompt, while "12abc" below is read as 12 and
    // passes.
    d.SetText(139, "abc");
    d.Command(platform::kIdcOk);
    d.SetText(139, "3");
    d.SetText(128, "12abc");
    d.Command(platform::kIdcOk);
    EXPECT_TRUE(d.Ended());
  });
  EXPECT_EQ(p.EditParameters(), 1);
  // Five refused OKs give five boxes; the sixth OK closes the dialog without one.
  EXPECT_EQ(
      BoxTexts(host.get()),
      (std::vector<std::string>{"Enter a number between 0.001 and 0.064.", "Enter an integer between 1 and 1000000.",
                                "High E (V): Enter a number between -10 and 10.",
                                "Enter a number between 1e-006 and 10000.", "Enter a number."}));
  EXPECT_EQ(host->boxes[0].spec.icon, platform::Icon::Warning);
  // The prompt for unreadable text has no icon, unlike the range prompt in the first box.
  EXPECT_EQ(host->boxes[4].spec.icon, platform::Icon::None);
  EXPECT_EQ(p.m_sweepSegments, 12.0f);
  EXPECT_FLOAT_EQ(p.m_highE, 1.0f);
}

TEST(TechDialog, OutOfRangeRecordShownAndCancelKeepsIt) {
  platform::ScopedHeadlessHost host;
  CParam32D p;
  p.m_technique = 3;
  // Three segments lie outside this technique's range of 1 to 2. The dialog shows the stored value
  // as it is and objects only on OK; Cancel then closes without a check and leaves the 3 in the
  // record.
  p.m_sweepSegments = 3;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 654);
    EXPECT_EQ(d.GetText(128), "3");
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(p.EditParameters(), 0);
  EXPECT_EQ(host->LastBoxText(), "Enter an integer between 1 and 2.");
  EXPECT_EQ(p.m_sweepSegments, 3.0f);
}

TEST(TechDialog, CancelKeepsBeforeAdjustments) {
  platform::ScopedHeadlessHost host;
  CParam32D p;
  p.m_autoSens = 1;
  p.m_scanRate = 1;
  // The rate comes from m_scanRate / m_si = 1 / 0.001.
  p.m_si = 0.001f;  // 1000 points per second: no automatic sensitivity
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  EXPECT_EQ(p.EditParameters(), 0);
  // The flag was set to 1 above and is cleared although the dialog was cancelled: Cancel does not
  // undo this adjustment.
  EXPECT_EQ(p.m_autoSens, 0);
}

TEST(TechDialog, PatternAElectrode2Mode) {
  platform::ScopedHeadlessHost host;
  CParam32D p;
  p.m_secondChannel = 1;
  p.m_e2On = 1;
  // Two mode flags are set together, which the radio group cannot show. The last button, at
  // position 3, must win, and OK must leave just the chosen mode's flag set.
  p.m_e2DiffScan = 1;
  p.m_stepE[1] = 0.3f;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 821);
    EXPECT_EQ(d.CheckedRadio(kIdE2Off), 3);  // the later flag wins
    EXPECT_TRUE(d.IsEnabled(kIdE2DiffE));
    EXPECT_FALSE(d.IsEnabled(kIdE2Potential));
    d.Command(kIdE2ConstE);
    EXPECT_TRUE(d.IsEnabled(kIdE2Potential));
    d.Command(kIdE2ScanMode);
    EXPECT_FALSE(d.IsEnabled(kIdE2Potential));
    // Disabling the edit keeps its text, so OK still writes 0.3 back to m_stepE[1].
    EXPECT_EQ(d.GetText(kIdE2Potential), "0.3");
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(p.EditParameters(), 1);
  EXPECT_EQ(p.m_e2On, 0);
  EXPECT_EQ(p.m_e2Scan, 1);
  EXPECT_EQ(p.m_e2DiffScan, 0);
  EXPECT_FLOAT_EQ(p.m_stepE[1], 0.3f);

  // With no mode flag set, the group falls back to its first button, position 0, and both
  // dependent controls start disabled.
  CParam32D off;
  off.m_secondChannel = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(kIdE2Off), 0);
    EXPECT_FALSE(d.IsEnabled(kIdE2DiffE));
    EXPECT_FALSE(d.IsEnabled(kIdE2Potential));
    d.Command(platform::kIdcCancel);
  });
  off.EditParameters();
}

TEST(TechDialog, PatternBScanBox) {
  platform::ScopedHeadlessHost host;
  CParam32D p;
  p.m_technique = 2;
  p.m_secondChannel = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 658);
    EXPECT_TRUE(d.IsEnabled(kIdE2Potential));
    // Each command flips the check box, and the potential edit is enabled only while the box is
    // off. After the third flip below, the box is on and the edit disabled, which the range check
    // needs.
    d.Command(kIdE2ScanBox);
    EXPECT_FALSE(d.IsEnabled(kIdE2Potential));
    d.Command(kIdE2ScanBox);
    EXPECT_TRUE(d.IsEnabled(kIdE2Potential));
    d.Command(kIdE2ScanBox);
    d.SetText(kIdE2Potential, "11");
    d.Command(platform::kIdcOk);  // a disabled edit is still checked
    EXPECT_FALSE(d.Ended());
    d.SetText(kIdE2Potential, "0.2");
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(p.EditParameters(), 1);
  EXPECT_EQ(host->LastBoxText(), "Potential (V): Enter a number between -10 and 10.");
  EXPECT_EQ(p.m_e2Scan, 1);
  EXPECT_FLOAT_EQ(p.m_stepE[1], 0.2f);
}

// The second channel selects another template with narrower limits: a value of 20000 in control
// 137 passes in the first dialog and is refused in the second.
TEST(TechDialog, LsvVariantsDifferInRanges) {
  platform::ScopedHeadlessHost host;
  CParam32D p;
  p.m_technique = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 646);
    d.SetText(138, "0.000001");
    d.SetText(137, "20000");
    d.Command(platform::kIdcOk);
    EXPECT_TRUE(d.Ended());
  });
  p.EditParameters();
  EXPECT_TRUE(host->boxes.empty());
  p.m_secondChannel = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 720);
    // The same record is used again, so the tiny value from the first dialog is replaced here.
    // That leaves control 137 as the one to be refused, and the box text confirms it.
    d.SetText(138, "0.01");
    d.SetText(137, "20000");
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    d.Command(platform::kIdcCancel);
  });
  p.EditParameters();
  EXPECT_EQ(host->LastBoxText(), "Enter a number between 1e-006 and 10000.");
}

TEST(TechDialog, RunFlagDoesNotSurviveRefusedField) {
  platform::ScopedHeadlessHost host;
  // A local copy of the definition, so the added run button stays within this test.
  TechDialogDef def = DlgTafel23C();
  def.runButtonId = 1001;
  def.runButtonCaption = "&Run";
  CTechniqueDialog dlg(def);
  // Five segments are out of range, so the press of the run button is refused. The flag must be
  // back at 0 then, or the plain OK that follows would be taken as a request to run.
  dlg.m_segments = 5;
  dlg.m_scanRate = 0.001f;
  dlg.m_sensitivity = 4;
  host->dialogScripts.push_back([](Dialog& d) {
    d.Command(1001);
    EXPECT_FALSE(d.Ended());
    // The host passes the open dialog itself, which is dlg here, so the cast to its own class
    // holds.
    EXPECT_EQ(static_cast<CTechniqueDialog&>(d).m_runRequested, 0);
    d.SetText(128, "2");
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_EQ(dlg.m_runRequested, 0);
}

TEST(TechDialog, TechniqueWithoutDialog) {
  platform::ScopedHeadlessHost host;
  CParam32D p;
  p.m_technique = 30;
  // The result is 1 even though no dialog opened, so it does not prove that the user accepted one.
  EXPECT_EQ(p.EditParameters(), 1);
  // ASSERT ends the test here if there is no box, before boxes[0] is read.
  ASSERT_EQ(host->boxes.size(), 1u);
  // rfind with position 0 tests only how the text begins; what follows "to " is left open.
  EXPECT_EQ(host->boxes[0].spec.text.rfind("Invalid technique ID = 30.\n\nPlease report this error to ", 0), 0u);
  EXPECT_TRUE(host->dialogsOpened.empty());
}

}  // namespace
