// The Control-menu option dialogs through the headless host: what each command copies
// in and back, the dialogs' rules, and their refusals.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/ecdoc.h"
#include "app/test_doc_fixture.h"
#include "base/settings.h"
#include "controls/controldlgs.h"
#include "controls/ircomp.h"
#include "controls/seriesdlg.h"
#include "controls/servicedlgs.h"
#include "platform/ui.h"
#include "setup/runentry.h"
#include "support/message_table.h"
#include "support/own_run_control.h"
#include "support/stub_services.h"

namespace {

using platform::Dialog;

// Fixture for commands that open a modal dialog. A test queues a script in host_->dialogScripts
// before it calls the command; the script then plays the user while the dialog is open, and the
// command returns after it. Message boxes collect in host_->boxes, where the test reads them.
class ControlDialogs : public DocFolder {
 protected:
  void SetUp() override {
    DocFolder::SetUp();
    host_->fakeClock = true;  // link retries without an instrument pass on the fake clock
    // Boxes left from the set-up would spoil the counts the tests make.
    host_->boxes.clear();
  }
};

// Opens the dialog twice on one document: first to read what is shown and cancel, then to choose
// and press OK. Only the second pass may change the document.
TEST_F(ControlDialogs, FilterSelectionShowsTheFiltersInUse) {
  TestDoc doc;
  doc.m_params.m_technique = 0;
  doc.m_params.m_scanRate = 0.1f;
  doc.m_params.m_sensIndex = 6;
  host_->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.Caption(), "Filter Selection");
    EXPECT_EQ(d.GetText(CFilter23::kIdPotText), "150 Hz");
    EXPECT_EQ(d.GetText(CFilter23::kIdIeText), "32 Hz");
    EXPECT_EQ(d.GetText(CFilter23::kIdSignalText), "150 Hz");
    // The list holds the setting, the text beside it the filter in use: the list stands at entry 0
    // while the text names 32 Hz.
    EXPECT_EQ(d.GetSel(CFilter23::kIdIeList), 0);
    EXPECT_EQ(d.ItemText(CFilter23::kIdIeList, 8), "0.032 Hz");
    d.SetSel(CFilter23::kIdPotList, 3);
    // The script sends the selection change itself after moving the list, and the text has to
    // follow at once, before OK.
    d.Command(CFilter23::kIdPotList, Dialog::Notify::SelChange);
    EXPECT_EQ(d.GetText(CFilter23::kIdPotText), "15K Hz");
    d.Command(platform::kIdcCancel);
  });
  doc.OnControlFilterSetting();
  EXPECT_EQ(doc.m_run.filters[0], 0);  // Cancel keeps nothing

  // A filter the range cannot realise: "None" is shown and kept, the list stays where it was put.
  doc.m_params.m_sensIndex = 8;
  host_->dialogScripts.push_back([](Dialog& d) {
    d.SetSel(CFilter23::kIdIeList, 2);
    d.Command(CFilter23::kIdIeList, Dialog::Notify::SelChange);
    EXPECT_EQ(d.GetText(CFilter23::kIdIeText), "None");
    EXPECT_EQ(d.GetSel(CFilter23::kIdIeList), 2);
    d.SetSel(CFilter23::kIdSignalList, 8);
    d.Command(CFilter23::kIdSignalList, Dialog::Notify::SelChange);
    d.Command(platform::kIdcOk);
  });
  doc.OnControlFilterSetting();
  // The list was left at entry 2, but the setting kept is 1, the one for "None". The signal
  // filter's 8 is kept as chosen and also reaches the parameters.
  EXPECT_EQ(doc.m_run.filters[1], 1);
  EXPECT_EQ(doc.m_run.filters[2], 8);
  EXPECT_EQ(doc.m_params.m_filterSetting3, 8);
}

TEST_F(ControlDialogs, RunStatusRulesAndTheRunButton) {
  TestDoc doc;
  doc.m_params.m_technique = 12;
  doc.m_technique = 12;
  // Starts at 1 so that the 0 expected after OK can only come from the dialog.
  g_autoSmooth = 1;
  doc.m_run.ir.automatic = 1;
  doc.m_run.ir.testValid = 0;
  host_->dialogScripts.push_back([](Dialog& d) {
    // State 2 is the third state of the box, neither off nor on. Pressing the box must leave it
    // there, which the repeated check after each Command shows.
    EXPECT_EQ(d.GetCheck(CRunSta32C::kIdSmooth), 2);  // bulk electrolysis: never smoothed
    d.Command(CRunSta32C::kIdSmooth);
    EXPECT_EQ(d.GetCheck(CRunSta32C::kIdSmooth), 2);
    EXPECT_EQ(d.GetCheck(CRunSta32C::kIdIrComp), 2);  // automatic iR without a test
    d.Command(CRunSta32C::kIdIrComp);
    EXPECT_EQ(d.GetCheck(CRunSta32C::kIdIrComp), 2);
    // "&Run" with an entry out of range: the message, the dialog stays open and OK later does not run.
    d.SetText(CRunSta32C::kIdDrops, "21");
    d.Command(CRunSta32C::kIdRun);
    EXPECT_FALSE(d.Ended());
    // The entry has to be corrected first, as OK would otherwise meet the same value out of range.
    d.SetText(CRunSta32C::kIdDrops, "3");
    // The second argument counts from the group's first button, so 2 picks the third one, and
    // abortMode comes back as 2.
    d.CheckRadio(CRunSta32C::kIdAbortFirst, 2);
    d.SetText(1060, "0.5");
    d.Command(platform::kIdcOk);
    EXPECT_TRUE(d.Ended());
  });
  host_->boxes.clear();
  doc.OnControlRunStatus();
  // The single box is the refusal of 21 drops; the later OK with 3 adds none.
  ASSERT_EQ(host_->boxes.size(), 1u);
  // The refused "&Run" must not leave a request behind that the later OK would carry out.
  EXPECT_EQ(doc.m_runRequested, 0);
  // A box in its third state is written back as 0, not as 2 and not as the 1 it had before.
  EXPECT_EQ(g_autoSmooth, 0);
  EXPECT_EQ(doc.m_run.smdeDrops, 3);
  EXPECT_EQ(doc.m_run.abortMode, 2);
  EXPECT_FLOAT_EQ(doc.m_run.abortLevels[0], 0.5f);
  // The script enters only the first level; the fifth is expected at 10.
  EXPECT_FLOAT_EQ(doc.m_run.abortLevels[4], 10.0f);

  // "&Run" with valid entries requests the run.
  doc.m_technique = doc.m_params.m_technique = 0;
  host_->dialogScripts.push_back([](Dialog& d) { d.Command(CRunSta32C::kIdRun); });
  doc.OnControlRunStatus();
  EXPECT_EQ(doc.m_runRequested, 1);
  // Takes the request back before the document goes out of scope.
  doc.m_runRequested = 0;
}

TEST_F(ControlDialogs, StepFunctionsWindowAndCurrents) {
  // Potentials are judged by their spread, currents one by one. Steps of 10 and -5 span 15 V and
  // are refused, while 6.5 and -6.5 span 13 V and pass under the limit of 13.1 V. Currents of 2
  // and -2 pass although they lie 4 A apart; 2.001 is refused in the first place and -2.001 in the
  // second.
  struct Case {
    const char *start, *step1, *step2;
    bool galvanostatic;
    const char* message;  // "" none
  } cases[] = {
      {"0", "10", "-5", false, "Potential window should be less than 13.1 V."},
      {"0", "6.5", "-6.5", false, ""},
      {"0", "2", "-2", true, ""},
      {"0", "2.001", "-2", true, "Current 1 should be less than 2A."},
      {"0", "1", "-2.001", true, "Current 2 should be less than 2A."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step1) + " " + c.step2);
    TestDoc doc;
    host_->boxes.clear();
    host_->dialogScripts.push_back([&c](Dialog& d) {
      d.SetText(535, c.start);
      d.SetText(531, c.step1);
      d.SetText(522, c.step2);
      // The same entry fields hold currents once this box is set, so it is set before any button
      // has them checked.
      if (c.galvanostatic) d.SetCheck(CStep::kIdGalvanostatic, 1);
      if (!c.galvanostatic) d.Command(CStep::kIdRun);  // no instrument: "Link Failed." unless refused first
      d.Command(platform::kIdcOk);
      // An OK that was refused leaves the dialog open. Cancel ends it, so that the command can
      // return.
      if (!d.Ended()) d.Command(platform::kIdcCancel);
    });
    host_->boxes.clear();
    doc.OnControlStepFunctions();
    std::vector<std::string> texts;
    for (const auto& b : host_->boxes) texts.push_back(b.spec.text);
    if (*c.message) {
      // An assertion and not an expectation, because front() on an empty vector is undefined.
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts.front(), c.message);
      // The window error stops the output: no link was tried.
      EXPECT_EQ(texts.size(), 1u);
    } else if (!c.galvanostatic) {
      // Run brings the one message, after its entries have passed the window check. The OK that
      // follows accepts the same entries without a box.
      EXPECT_EQ(texts, std::vector<std::string>{"Link Failed."});
    } else {
      EXPECT_TRUE(texts.empty()) << texts.front();
      EXPECT_EQ(doc.m_run.step.galvanostatic, 1);
    }
  }
}

TEST_F(ControlDialogs, PreconditioningStrippingOtherAndRotation) {
  TestDoc doc;
  // Set beforehand to show that OK clears it: the second electrode's box is disabled for this
  // document, and the flag comes back as 0.
  doc.m_run.precondE2 = 1;
  host_->dialogScripts.push_back([](Dialog& d) {
    EXPECT_FALSE(d.IsEnabled(CPreCond::kIdElectrode2));
    // With preconditioning switched off the entries are still checked and kept: 6401 is refused,
    // and 0.5 and 10 reach the document.
    d.SetCheck(CPreCond::kIdEnable, 0);
    d.SetText(485, "0.5");
    d.SetText(487, "6401");  // above 6400 s
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    d.SetText(487, "10");
    d.Command(platform::kIdcOk);
  });
  doc.OnControlPreconditioning();
  EXPECT_EQ(doc.m_run.precondE2, 0);
  EXPECT_FLOAT_EQ(doc.m_run.precondE[0], 0.5f);
  EXPECT_FLOAT_EQ(doc.m_run.precondTime[0], 10.0f);

  // Technique 16 is always a stripping technique with its own deposition potential.
  doc.m_technique = doc.m_params.m_technique = 16;
  // The script asks for the opposite of what the technique demands: no stripping, and the first
  // button of the pair. After OK both values are still 1, so the rule wins over the entries.
  host_->dialogScripts.push_back([](Dialog& d) {
    d.SetCheck(344, 0);
    d.CheckRadio(201, 0);
    d.Command(platform::kIdcOk);
  });
  doc.OnControlStrippingMode();
  EXPECT_EQ(doc.m_params.m_stripping, 1);
  EXPECT_EQ(doc.m_run.depositionAtOwnE, 1);

  host_->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.Caption(), "Other Controls");
    d.SetCheck(450, 1);
    // Control numbers count within one dialog only. 201 was a radio pair of the stripping dialog
    // above; here it is the protection pair, and 1 picks its second button.
    d.CheckRadio(201, 1);
    d.Command(platform::kIdcOk);
  });
  doc.OnControlOther();
  EXPECT_EQ(g_fanDuringRun, 1);
  EXPECT_EQ(g_weProtectAlways, 1);
  // These are globals and outlive the document, so they are put back for the tests that follow.
  g_fanDuringRun = g_weProtectAlways = 0;

  host_->dialogScripts.push_back([](Dialog& d) {
    // Just above the limit: OK has to refuse it and keep the dialog open, so that the corrected
    // 1500 can be entered in the same session.
    d.SetText(451, "10001");
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    d.SetText(451, "1500");
    d.Command(platform::kIdcOk);
  });
  doc.OnControlRotatingDiskElectrode();
  EXPECT_FLOAT_EQ(doc.m_params.m_rotationRate, 1500.0f);
}

TEST_F(ControlDialogs, CellCapacitorRuleAndRefusals) {
  // `expected` is the outcome of the technique's rule, which need not be the button pressed.
  // Techniques 15 and 12 end with the capacitor on though Off was pressed, technique 0 ends with
  // it off though On was pressed, and technique 23 follows the press both ways.
  struct Case {
    int technique;
    int press;  // CCell::kIdCapOn, kIdCapOff or kIdAuto
    int expected;
  } cases[] = {
      {15, CCell::kIdCapOff, 1}, {23, CCell::kIdCapOn, 1}, {23, CCell::kIdCapOff, 0},
      {0, CCell::kIdCapOn, 0},   {12, CCell::kIdCapOff, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    CCell cell;
    cell.m_technique = c.technique;
    cell.m_autoCapacitor = 1;
    // No document command fills this dialog, so the test sets these entries by hand.
    cell.m_drops = 1, cell.m_dropInterval = 1;
    host_->dialogScripts.push_back([&c](Dialog& d) {
      d.Command(c.press);
      d.Command(platform::kIdcOk);
    });
    cell.DoModal();
    EXPECT_EQ(cell.m_capacitorOn, c.expected);
  }
  {
    // Switching Automatic Setting on with SECM gives off.
    CCell cell;
    cell.m_technique = 23;
    // Starts with the capacitor on, so that the press of Automatic has something to change.
    cell.m_capacitorOn = 1;
    cell.m_drops = 1, cell.m_dropInterval = 1;
    host_->dialogScripts.push_back([](Dialog& d) {
      d.Command(CCell::kIdAuto);
      // CheckedRadio gives the position in the group, counted from 0: 1 is the second button, Off.
      EXPECT_EQ(d.CheckedRadio(CCell::kIdCapOn), 1);
      d.Command(platform::kIdcCancel);
    });
    cell.DoModal();
  }
  // Out of range entries stop an action before anything is sent; a time of 0 does nothing.
  TestDoc doc;
  host_->dialogsOpened.clear();
  host_->boxes.clear();
  // Three actions in one session. 10.5 V and then 0.4 are refused with a box each, and stirring
  // for a time of 0 gives no box, which makes two boxes in all.
  host_->dialogScripts.push_back([](Dialog& d) {
    d.SetText(326, "10.5");
    d.SetText(351, "5");
    d.Command(CCell::kIdCellOn);
    // Puts the potential back in range, so that the next refusal can only concern the collection
    // entry.
    d.SetText(326, "1");
    d.SetText(278, "0.4");
    d.Command(CCell::kIdCollect);
    d.SetText(278, "1");
    d.SetText(327, "0");
    d.Command(CCell::kIdStir);
    d.Command(platform::kIdcCancel);
  });
  host_->boxes.clear();
  doc.OnControlCell();
  // Has to hold before boxes 0 and 1 are read below.
  ASSERT_EQ(host_->boxes.size(), 2u);
  EXPECT_NE(host_->boxes[0].spec.text.find("-10"), std::string::npos) << host_->boxes[0].spec.text;
  EXPECT_NE(host_->boxes[1].spec.text.find("0.5"), std::string::npos) << host_->boxes[1].spec.text;
  // 131 is the cell dialog itself; none of the actions opened another one.
  EXPECT_EQ(host_->dialogsOpened, std::vector<int>{131});
}

TEST_F(ControlDialogs, CellOkKeepsTheSettingsAndJoinsStirAndPurge) {
  TestDoc doc;
  g_stirPurgeTogether = 0;
  host_->dialogScripts.push_back([](Dialog& d) {
    // Only stirring is ticked besides "together". Purging between runs must then come out set as
    // well, although its own box is not touched.
    d.SetCheck(1205, 1);  // together
    d.SetCheck(329, 1);   // stir between runs
    // The second button of the pair, which OK turns into 0 for the line's active level.
    d.Command(CCell::kIdStirHigh + 1);
    d.SetText(324, "60");
    d.Command(platform::kIdcOk);
  });
  doc.OnControlCell();
  EXPECT_EQ(g_stirBetweenRuns, 1);
  EXPECT_EQ(g_purgeBetweenRuns, 1);
  EXPECT_EQ(g_stirLineActiveHigh, 0);
  EXPECT_EQ(doc.m_run.cell.purgeTime, 60);
  // Globals again: left at 1 they would change the starting state of later tests.
  g_stirBetweenRuns = g_purgeBetweenRuns = g_stirPurgeTogether = 0;
}

// Named controls of the control and service dialogs against their numbers and the captions their
// templates give them.
TEST(DialogIds, EachNameIsItsTemplatesControl) {
  // `name` is the constant the code uses, `number` the value it must have, and `caption` the text
  // that the dialog's own table has to give that number.
  struct Row {
    const platform::TableDialogDef& def;
    int name, number;
    const char* caption;
  };
  const Row kRows[] = {
      {CCloseLp::Def(), CCloseLp::kIdTrack, 1375, "Track"},
      {CCloseLp::Def(), CCloseLp::kIdStop, 1376, "Stop"},
      {CCloseLp::Def(), CCloseLp::kIdSetDacs, 462, "Se&t"},
      {CCloseLp::Def(), CCloseLp::kIdRead, 460, "&Read"},
      {CCloseLp::Def(), CCloseLp::kIdSetRate, 1379, "&Set"},
      {CDac35B::Def(), CDac35B::kIdSet10, 1590, "+10V"},
      {CDac35B::Def(), CDac35B::kIdSet0, 1592, "0V"},
      {CDac35B::Def(), CDac35B::kIdSetMinus10, 1591, "-10V"},
      {CDac35B::Def(), CDac35B::kIdCalibrate, 1589, "Calibrate"},
      {CDac35B::Def(), CDac35B::kIdTest9, 1593, "+9V"},
      {CDac35B::Def(), CDac35B::kIdTest0, 1594, "0V"},
      {CDac35B::Def(), CDac35B::kIdTestMinus9, 1595, "-9V"},
      {CDac35B::Def(), CDac35B::kIdWrite, 1597, "&Write"},
      {CDac35B::Def(), CDac35B::kIdRead, 380, "&Read"},
      {CRunSta32C::Def(), CRunSta32C::kIdE2On, 521, "E2 On"},
      {CRunSta32C::Def(), CRunSta32C::kIdE2Potential, 522, "E2 (V):"},
      {CCell::Def(), CCell::kIdFourElectrodes, 1000, "4 Electrodes"},
      {CCell::Def(), CCell::kIdCellOnE, 326, "&Potential (V)..............."},
      {COther::Def(), COther::kIdFanDuringRun, 450, "Fan On during Run"},
      {COther::Def(), COther::kIdFanBetweenRuns, 452, "Fan On between Runs"},
      {CPreCond::Def(), CPreCond::kIdStirOn, 453, "Stir On"},
      {CPreCond::Def(), CPreCond::kIdPurgeOn, 454, "Purge On"},
      {CStrip::Def(), CStrip::kIdPurgeDuringDeposition, 322, "&Purge During Depostion"},
      {CStrip::Def(), CStrip::kIdStirDuringDeposition, 329, "&Stir During Deposition"},
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(r.name, r.number) << r.caption;
    int found = 0;
    // Number and caption must meet in the same row, and in exactly one. The caption alone would
    // not do: "0V" belongs both to 1592 and to 1594.
    for (const platform::TableRow& row : r.def.rows)
      if (row.id == r.number && row.caption == r.caption) ++found;
    EXPECT_EQ(found, 1) << r.def.caption << ": " << r.number << " \"" << r.caption << "\"";
  }
}

// Named rows that carry no caption of their own: the preconditioning steps' potentials (one
// caption for all three, in step order) and the discharge protection's radio pair.
TEST(DialogIds, UncaptionedRowsStandForTheirControls) {
  // Collects the numbers in table order, so the first comparison ties each name to its step and
  // the second ties the names to fixed numbers.
  std::vector<int> ids;
  for (const platform::TableRow& row : CPreCond::Def().rows)
    if (row.caption == "Potential (V)") ids.push_back(row.id);
  EXPECT_EQ(ids, (std::vector<int>{CPreCond::kIdFirstE, CPreCond::kIdSecondE, CPreCond::kIdThirdE}));
  // The numbers are not consecutive: 487 is the time entry that the preconditioning test fills in.
  EXPECT_EQ(ids, (std::vector<int>{485, 486, 488}));
  EXPECT_EQ(COther::kIdWeProtection, 201);
  int found = 0;
  for (const platform::TableRow& row : COther::Def().rows)
    if (row.id == COther::kIdWeProtection && row.kind == platform::TableRow::Kind::Radio &&
        row.items == std::vector<std::string>{"Off at High Sensitivity", "On All Times"})
      ++found;
  EXPECT_EQ(found, 1);
}

// The service dialogs' messages: each name against its number and the text of its box.
TEST_F(ControlDialogs, ServiceMessagesStandForTheirNumbersAndTexts) {
  // Turns a dialog's show method into a function from code to box text. The boxes are cleared
  // before each call, so every code is judged alone. No box, or more than one, yields a text that
  // matches none of the expected messages. The inner lambda copies `show`, as it is used after
  // this one has returned.
  auto shown = [this](auto show) {
    return [this, show](int code) {
      host_->boxes.clear();
      show(code);
      return host_->boxes.size() == 1 ? host_->boxes.front().spec.text : std::string("(no single box)");
    };
  };
  // The dialog is never opened; its message method is called directly. The object must live until
  // the table has been checked, since the lambda holds it by reference.
  CCloseLp loop;
  ExpectMessageTable({{CCloseLp::kMsgLinkFailed, 1, "Link failed."},
                      {CCloseLp::kMsgNoController, 2, "Closed loop controller does not exist."}},
                     shown([&](int c) { loop.ShowControllerError(c); }));
  CDac35B dac;
  ExpectMessageTable({{CDac35B::kMsgLinkFailed, 1, "Link failed."},
                      {CDac35B::kMsgGain, 2, "DAC gain out of range."},
                      {CDac35B::kMsgOffset, 3, "DAC offset out of range."},
                      {CDac35B::kMsgPlus10, 4, "DAC +10V out of range."},
                      {CDac35B::kMsgMinus10, 5, "DAC -10V out of range."},
                      {CDac35B::kMsgZero, 6, "DAC 0V out of range."},
                      {CDac35B::kMsgNotStored, 7, "DAC calibration data is not stored. Please calibrate and save."},
                      {CDac35B::kMsgNotSaved, 8, "DAC calibration data were not saved in the instrument."}},
                     shown([&](int c) { dac.ShowDacError(c); }));
  // The multiplexer codes start at 0, with the link failure, where the loop and the DAC count from
  // 1. A number therefore has a meaning only together with its dialog.
  CMplexer mux;
  ExpectMessageTable(
      {{CMplexer::kMsgLinkFailed, 0, "Link Failed."}, {CMplexer::kMsgNoMultiplexer, 1, "No multiplexer found."}},
      shown([&](int c) { mux.ShowMultiplexerError(c); }));
  CMplxr35 mux35;
  ExpectMessageTable({{CMplxr35::kMsgLinkFailed, 0, "Link Failed."},
                      {CMplxr35::kMsgNoMultiplexer, 1, "No multiplexer found."},
                      {CMplxr35::kMsgNotMultiplexerFile, 7, "Not a multiplexer file."},
                      {CMplxr35::kMsgExtension, 8, "File must have a .mpl extension."},
                      {CMplxr35::kMsgFileExists, 9, "File exists, please select from list directory."}},
                     shown([&](int c) { mux35.ShowMultiplexerError(c); }));
}

TEST(ClockText, DateAndTimeFormats) {
  // The arguments are day, month, year, with months counted from 1. The day is written without a
  // leading zero, unlike the parts of the time below.
  EXPECT_EQ(CClock::DateText(7, 3, 2012), "7-Mar-2012");
  EXPECT_EQ(CClock::DateText(1, 1, 2027), "1-Jan-2027");
  EXPECT_EQ(CClock::TimeText(9, 5, 3), "09 : 05 : 03");
  EXPECT_EQ(CClock::TimeText(23, 59, 59), "23 : 59 : 59");
}

TEST_F(ControlDialogs, ClockAndOpenCircuitWithoutInstrument) {
  StubServices stubs;
  TestDoc doc;
  host_->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.Caption(), "Clock");
    // Twelve characters is the fixed length of a time such as "09 : 05 : 03", so the check does
    // not depend on the hour at which the test runs.
    EXPECT_EQ(d.GetText(CClock::kIdTime).size(), 12u);
    EXPECT_FALSE(d.HasControl(platform::kIdcCancel));
  });
  doc.OnViewClock();
  EXPECT_EQ(host_->dialogsOpened.back(), 141);
  // No instrument: the open-circuit reading fails with the document's error.
  stubs.readOcp = [](const RunnerSettings&) { return std::nanf(""); };
  // The stub answers with NaN, which the document must take as a failed reading and report in a
  // box.
  doc.OnControlOpenCircuitPotential();
  ASSERT_FALSE(host_->boxes.empty());
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
  stubs.readOcp = [](const RunnerSettings&) { return 0.123456f; };
  // Five decimals, rounded: 0.123456 is shown as 0.12346 and not cut to 0.12345.
  host_->dialogScripts.push_back([](Dialog& d) { EXPECT_EQ(d.GetText(COpenCirE::kIdValue), "0.12346"); });
  doc.OnControlOpenCircuitPotential();
}

TEST_F(ControlDialogs, IrDialogModesAndManualScale) {
  StubServices stubs;
  TestDoc doc;
  // The accessory query is answered by the stub, so the dialog opens without an instrument.
  stubs.queryAccessory = [](std::int32_t) { return 0; };
  host_->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.Caption(), "iR Compensation");
    // Manual mode is chosen before the next-run box is pressed, and the box is then expected to
    // take the tick.
    d.Command(CIrComp::kIdManualMode);
    d.Command(CIrComp::kIdNextRun);
    EXPECT_EQ(d.GetCheck(CIrComp::kIdNextRun), 1);
    d.SetText(CIrComp::kIdManual, "150");
    d.SetText(CIrComp::kIdStep, "0.3");  // above 0.25 V
    d.Command(platform::kIdcOk);
    // The refused step amplitude holds back the whole OK; the resistance of 150 stays in its field
    // and is kept by the second OK.
    EXPECT_FALSE(d.Ended());
    d.SetText(CIrComp::kIdStep, "0.05");
    d.Command(platform::kIdcOk);
  });
  doc.OnControlIrCompensation();
  const IrCompState& ir = doc.m_run.ir;
  EXPECT_EQ(ir.automatic, 0);
  EXPECT_EQ(ir.forNextRun, 1);
  EXPECT_FLOAT_EQ(ir.manualR, 150.0f);
  // The feedback resistance of the next run's range decides the compensation scale.
  const float rf = std::pow(10.0f, static_cast<float>(ir.testGainIndex));
  // The word is 1 when the resistance exceeds a tenth of the feedback resistance. With a gain
  // index of 3, rf is 1000 and 150 > 100 gives 1; with an index of 4, rf is 10000 and 150 > 1000
  // fails, which gives 0. The index is read from the state, so the test holds for whichever range
  // was chosen.
  EXPECT_EQ(ir.compWord, 150.0f > rf / 10 ? 1 : 0);
}

// Each access key of the iR Compensation dialog reaches one control: the step amplitude and
// the overshoot keep clear of the Automatic and Once buttons.
TEST(IrCompensationDialog, AccessKeysAreDistinct) {
  CIrComp d;
  // Maps each access key, in lower case, to all captions that claim it; a list longer than one is
  // a clash.
  std::map<char, std::vector<std::string>> keys;
  for (const auto& c : d.Template().controls) {
    const std::string& t = c.caption;
    // Written as i + 1 < size because size() - 1 would wrap round for an empty caption. The bound
    // also keeps t[i + 1] inside the text when the last character is '&'.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] != '&') continue;
      // "&&" stands for a plain ampersand and marks no key. Both characters are stepped over, or
      // the second would be taken for a mark of its own.
      if (t[i + 1] == '&') {
        ++i;
        continue;
      }
      // Case does not tell access keys apart, so "&Set" and "&step" would count as the same key.
      // The cast is needed because tolower is undefined for negative char values.
      keys[static_cast<char>(std::tolower(static_cast<unsigned char>(t[i + 1])))].push_back(t);
      break;
    }
  }
  for (const auto& [key, captions] : keys) EXPECT_EQ(captions.size(), 1u) << key << ": " << captions.front();
  // operator[] adds an empty list for a key that is absent, so a lost access key fails here as an
  // unequal list. It also changes the map, which is why the loop over all keys comes first.
  EXPECT_EQ(keys['s'], std::vector<std::string>{"&Step Amplitude (V)"});
  EXPECT_EQ(keys['v'], std::vector<std::string>{"O&vershoot (%)"});
}

}  // namespace

namespace {

// Run Status and iR Compensation keep the next sweep's scan rate in range before they open,
// whatever the user then does in them; other techniques keep theirs.
TEST_F(ControlDialogs, RunStatusAndIrCompClampTheScanRate) {
  StubServices stubs;
  stubs.queryAccessory = [](std::int32_t) { return 0; };
  // `open` points to the document's command, so one loop can drive both dialogs; `rate` is the
  // scan rate before the command and `kept` the one after it.
  struct Case {
    const char* command;
    void (CEcDoc::*open)();
    std::int32_t technique;
    float rate, kept;
  };
  // Techniques 0 and 1 are held between 1e-6 and 10000: 0 is raised to the lower bound, 20000 cut
  // to the upper. Techniques 4 and 11 keep 0 and 20000 unchanged.
  const Case cases[] = {
      {"Run Status", &CEcDoc::OnControlRunStatus, 0, 0.0f, 1e-6f},
      {"Run Status", &CEcDoc::OnControlRunStatus, 1, 20000.0f, 10000.0f},
      {"Run Status", &CEcDoc::OnControlRunStatus, 4, 0.0f, 0.0f},
      {"iR Compensation", &CEcDoc::OnControlIrCompensation, 0, 20000.0f, 10000.0f},
      {"iR Compensation", &CEcDoc::OnControlIrCompensation, 1, 0.0f, 1e-6f},
      {"iR Compensation", &CEcDoc::OnControlIrCompensation, 11, 20000.0f, 20000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " technique " + std::to_string(c.technique));
    TestDoc doc;
    doc.m_params.m_technique = c.technique;
    doc.m_params.m_scanRate = c.rate;
    // Cancel writes no entries back, so a changed rate must come from the command itself and not
    // from OK.
    host_->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
    (doc.*c.open)();
    EXPECT_FLOAT_EQ(doc.m_params.m_scanRate, c.kept);
  }
}

}  // namespace
