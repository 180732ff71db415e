// Earlier-series dialogs: exchange and prompts of the framework, lists and list choices,
// and the rules that go beyond the field table (as cases, class by class).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/headless/headless_host.h"
#include "series/series_fixture.h"

namespace {

using platform::Dialog;

// Opens a class with valid members (after `prepare`), runs `script`, returns DoModal's result.
struct Opened {
  // Declared first so that it is destroyed last, after the dialog that ran on it. It also keeps
  // the message boxes for checks made once the constructor has returned.
  platform::ScopedHeadlessHost host;
  // Outlives DoModal, so a test can read the members as the dialog left them, whether it ended by
  // OK or Cancel.
  std::unique_ptr<CTechniqueDialog> dlg;
  int result = 0;
  // The whole session takes place in this constructor: by the time an Opened variable exists, the
  // script has run and the dialog is closed. Locals captured by reference in a script are
  // therefore still alive when it runs.
  Opened(const char* cls, const std::function<void(TechDialogMembers&)>& prepare,
      const std::function<void(Dialog&)>& script) {
    dlg = MakeSeriesDialog(cls);
    // A constructor cannot use the ASSERT macros, which return from the function, so an unknown
    // class is reported here and the next line leaves before the null pointer is used.
    EXPECT_NE(dlg, nullptr) << cls;
    if (!dlg) return;
    ClampIntoTable(dlg->Def(), *dlg);
    // Runs after the clamp, so values a test puts in are the ones the dialog opens with, even
    // those outside the table, such as m_e2Potential = 11 for CCc35A. A null function means that
    // nothing is changed.
    if (prepare) prepare(*dlg);
    // Must be queued before DoModal, which takes the script from the host.
    host->dialogScripts.push_back(script);
    result = dlg->DoModal();
  }
};

// One text typed into one control of an otherwise valid dialog, followed by OK.
struct PromptCase {
  const char* cls;
  int id;
  const char* text;
  const char* message;  // empty: accepted
};

// Many cases come in pairs around a difference between classes: 0.5 in control 156 is refused by
// CAcv23, whose lower bound is 1, and accepted by CAcv17B. The label stands before the prompt
// where the range alone would not tell which field is meant, as for 522 in CCa35.
TEST(SeriesRules, RangePromptsOfTheParts) {
  const PromptCase cases[] = {
      {"CAcv35A", 157, "8000", ""},
      {"CAcv35A", 157, "8000.01", "Enter a number between 0.1 and 8000."},
      {"CAcv41A", 157, "2000.5", "Enter a number between 0.1 and 2000."},
      {"CAcv23", 156, "0.5", "Enter a number between 1 and 50."},
      {"CAcv26", 156, "0.5", "Enter a number between 1 and 50."},
      {"CAcv17B", 156, "0.5", ""},
      {"CBe32", 134, "3.2", ""},
      {"CBe32", 503, "3.2", "Enter a number between -3 and 3."},
      {"CBe38", 138, "0.05", ""},
      {"CBe29", 138, "0.05", "Enter a number between 0.1 and 100."},
      {"CBe38", 477, "100.5", "Enter a number between 0 and 100."},
      {"CCa23", 128, "3", "Enter an integer between 1 and 2."},
      {"CCa35", 128, "33", "Enter an integer between 1 and 32."},
      {"CCa38", 128, "0", "Enter an integer between 1 and 320."},
      {"CCa35", 149, "3.276", ""},
      {"CCa35", 522, "2.5", "Potential (V): Enter a number between -2 and 2."},
      {"CCa23B", 138, "0.0000004", ""},
      {"CCa29", 138, "0.004", "Enter a number between 0.005 and 10."},
      {"CCc35", 128, "33", "Enter an integer between 1 and 32."},
      {"CCc32", 128, "3", "Enter an integer between 1 and 2."},
      {"CCp53", 524, "0.5", "Charge Time (sec): Enter a number between 1 and 100000."},
      {"CCp38", 524, "0.004", "Cathdic Time (sec): Enter a number between 0.005 and 100000."},
      {"CCpcs", 1072, "0", "Enter a number between 0.001 and 10000."},
      {"CCpcs", 1075, "0", ""},
      {"CCpcs", 128, "10001", "Enter an integer between 1 and 10000."},
      {"CCpcr32B", 137, "0.002", "Enter a number between 1e-012 and 0.001."},
      {"CCpcr38", 137, "0.002", ""},
      {"CCv17", 128, "10001", "Enter an integer between 1 and 10000."},
      {"CCv53", 128, "65536", "Enter an integer between 1 and 65535."},
      {"CCv3200", 134, "3.276", "Init E (V): Enter a number between -3.275 and 3.275."},
      {"CCv41A", 134, "2.4", ""},
      {"CCv53", 137, "0.006", "Enter a number between 1e-006 and 0.005."},
      {"CCv23A", 138, "0.000001", ""},
      {"CCv23", 138, "0.000001", "Enter a number between 0.001 and 0.064."},
      {"CCv26", 137, "0.0005", "Enter a number between 0.001 and 10000."},
      {"CCv26B", 1257, "0.3", "Enter a number between -0.2 and 0.2."},
      {"CCv26C", 1257, "0.3", ""},
      {"CCv35", 522, "2.5", "Potential (V): Enter a number between -2 and 2."},
      {"CCv35", 134, "2.5", ""},
      {"CCv35", 137, "11", "Enter a number between 1e-006 and 10."},
      {"CCv47", 138, "0.03", "Enter a number between 0.001 and 0.02."},
      {"CCv3202A", 138, "0.0002", ""},
      {"CCv3202C", 138, "0.0002", "Enter a number between 0.001 and 0.064."},
      {"CCv3202", 137, "30", "Enter a number between 1e-006 and 25."},
      {"CCv3202B", 1257, "0.21", "Enter a number between -0.2 and 0.2."},
      {"CHmv23", 157, "2.5", ""},
      {"CHmv26", 157, "6", "Enter an integer between 1 and 5."},
      {"CHmv32B", 153, "0.021", "Enter a number between 0.001 and 0.02."},
      {"CFtacv35B", 128, "3", "Enter an integer between 1 and 2."},
      {"CFtacv47", 157, "0.05", "Enter a number between 0.1 and 50."},
      {"CDpv38", 154, "-0.5", ""},
      {"CDpv41", 154, "0", "Enter a number between 0.001 and 0.5."},
      {"CDpv3202", 156, "0.004", ""},
      {"CDpv3200", 156, "0.004", "Enter a number between 0.04 and 100."},
      {"CDpv35", 522, "2.5", "Potential (V): Enter a number between -2 and 2."},
      {"CDpv35", 152, "0.001", "Enter a number between 0.005 and 10."},
      {"CDnpv562A", 134, "2.3", ""},
      {"CDnpv562A", 522, "2.3", "Enter a number between -2 and 2."},
      {"CDnpv38", 156, "0.04", "Enter a number between 0.05 and 50."},
      {"CDpa35", 538, "0.02", "Pulse T1 (sec): Enter a number between 0.03 and 32."},
      {"CDpa35A", 538, "0.01", ""},
      {"CDpa32", 134, "3.276", "Initial E (V): Enter a number between -3.275 and 3.275."},
      {"CDpa38", 128, "1", ""},
      {"CDpa23", 128, "1", "Enter an integer between 10 and 100000."},
      {"CDpa41", 524, "21", "Enter a number between 0 and 20."},
      {"CDdpa41A", 134, "2.4", ""},
      {"CDdpa29", 134, "2.4", "Init E (V): Enter a number between -2 and 2."},
      {"CDdpa32", 158, "0.5", "Enter a number between 1 and 100000."},
      {"CScv23A", 156, "2500", ""},
      {"CScv26", 156, "2500", "Enter a number between 0.001 and 50."},
      {"CScv41A", 134, "2.5", "Init E (V): Enter a number between -2.4 and 2.4."},
      {"CScv38", 155, "0.00005", "Enter a number between 0.0001 and 50."},
      {"CTafel23", 137, "0.011", "Enter a number between 1e-006 and 0.01."},
      {"CTafel38", 128, "3", "Enter an integer between 1 and 2."},
      {"CShacv23B", 157, "0.5", ""},
      {"CShacv26", 157, "0.5", "Enter a number between 1 and 1000."},
      {"CShacv41A", 156, "0.5", "Enter a number between 1 and 50."},
      {"CSc32", 1006, "3.3", "Probe E1 (V): Enter a number between -3.276 and 3.276."},
      {"CSc32", 1010, "50001", "X Distance (um): Enter a number between -50000 and 50000."},
      {"CLsv53", 137, "0.0051", "Enter a number between 1e-006 and 0.005."},
      {"CLsv17", 138, "0.06", "Enter a number between 0.001 and 0.05."},
      {"CLsv17A", 138, "0.000001", ""},
      {"CLsv41", 134, "2.4", "Init E (V): Enter a number between -2 and 2."},
      {"CLsv2902C", 1257, "0.21", "Enter a number between -0.2 and 0.2."},
      {"CLsv35", 522, "2.5", "Potential (V): Enter a number between -2 and 2."},
      {"CLsv35A", 138, "0.021", "Enter a number between 0.001 and 0.02."},
      {"COcpt53", 158, "5", "Enter a number between 10 and 500000."},
      {"COcpt47", 138, "0.000001", ""},
      {"COcpt41", 149, "2.5", "High E Limit (V): Enter a number between -2.4 and 2.4."},
      {"CPsa32B", 458, "0.02", "Enter a number between 0 and 0.01."},
      {"CPsa38", 458, "-0.001", "Enter a number between 0 and 2."},
      {"CPsa29", 456, "2.5", "Deposition E (V): Enter a number between -2 and 2."},
      {"CNpv4102", 152, "0.0001", ""},
      {"CNpv41", 152, "0.0001", "Enter a number between 0.0002 and 10."},
      {"CNpv2900", 156, "0.01", "Enter a number between 0.02 and 100."},
      {"CNpv35", 155, "0.001", "Enter a number between 0.002 and 10."},
      {"CNpv35A", 155, "0.001", ""},
      {"CSecm32", 1010, "2550000", ""},
      {"CSecm32", 1011, "50001", "Enter a number between -50000 and 50000."},
      {"CSecm32", 139, "0.5", "Enter a number between 1 and 100000."},
      {"CSecm32", 1014, "0.9", "Enter a number between 0.002 and 0.8."},
      {"CSecm32B", 1110, "0.0000011", "Enter a number between 5e-012 and 1e-006."},
      {"CSpc32B", 1010, "50001", "X Distance (um): Enter a number between -50000 and 50000."},
      {"CPac32", 139, "0", "Enter a number between 1 and 100000."},
      {"CPxc32", 139, "0", ""},
      {"CPac32", 1043, "2", "Enter a number between 0.0001 and 1."},
      {"CPac32B", 1014, "0.21", "Enter a number between 0.001 and 0.2."},
      {"CPxc32B", 1013, "0.0001", "Enter a number between 0.001 and 100."},
      {"CPxc32B", 1109, "5.1", "Enter a number between 0.01 and 5."},
      {"CMps", 1072, "0", "Enter a number between 0.001 and 10000."},
      {"CMps38", 1075, "0", ""},
      {"CMps", 1095, "1.5", "Enter a number between 0.0001 and 1."},
      {"CQcm", 138, "0.0001", "Enter a number between 0.0002 and 50."},
      {"CSonic23B", 524, "0.05", "On Timer (s): Enter a number between 0.1 and 30."},
      {"CSonic23B", 526, "0.05", ""},
      {"CSonic23B", 128, "65001", "Enter an integer between 1 and 65000."},
      {"CSwg", 465, "2.5", ""},
      {"CSwg", 465, "0.5", "Enter a number between 1 and 1e+014."},
      {"CSstep", 128, "9", "Enter an integer between 10 and 128000."},
      {"CSstep", 1211, "850", "Smpl Width (s): Enter a number between 0 and 849.99."},
      {"CSwv35", 157, "250.1", "Enter a number between 1 and 250."},
      {"CSwv47", 157, "100000", ""},
      {"CSwv2900", 157, "41", "Enter a number between 1 and 40."},
      {"CSwv38", 157, "0.1", ""},
      {"CSwv4102", 153, "0.04", ""},
      {"CSwv41", 153, "0.04", "Enter a number between 0.001 and 0.02."},
      {"CSwv35", 522, "2.5", "Potential (V): Enter a number between -2 and 2."},
      {"CSsf35", 351, "0.6", "Scan Rate (V/s): Enter a number between 0.0001 and 0.5."},
      {"CSsf35A", 1070, "-5", ""},
      {"CSsf35A", 134, "-5", "Enter a number between -3.276 and 3.276."},
      {"CSsf35", 1095, "0.001", "Enter a number between 0.002 and 1."},
      {"CIpad", 128, "4", "Enter an integer between 5 and 65535."},
      {"CIpad", 1075, "0.1", "Scan Time (s): Enter a number between 0.15 and 1."},
      {"CImpE23", 154, "0.5", "Enter a number between 0.001 and 0.4."},
      {"CImpe23B", 154, "0.5", ""},
      {"CImpt23", 156, "4", "Enter a number between 5 and 20000."},
      {"CImpt23b", 158, "99", ""},
      {"CTpa35", 526, "0", "Enter a number between 0.01 and 32."},
      {"CTpa35", 524, "0", ""},
      {"CTpa41", 524, "20.5", "Duration (s): Enter a number between 0 and 20."},
      {"CTpa41", 158, "9.99", "Enter a number between 10 and 100000."},
      {"CStep35", 1072, "0", ""},
      {"CStep41A", 1072, "0", "Enter a number between 0.001 and 10000."},
      {"CStep35", 1095, "0.001", "Enter a number between 0.002 and 1."},
      {"CStep41A", 1076, "2.5", "Step E (V): Enter a number between -2.4 and 2.4."},
      {"CIt23B", 138, "0.0000004", ""},
      {"CIt23", 138, "0.0000004", "Enter a number between 3e-006 and 50."},
      {"CIt2900", 158, "19.9", "Enter a number between 20 and 1e+007."},
      {"CIt53", 138, "0.1", "Enter a number between 0.2 and 50."},
      {"CIt26", 138, "100", ""},
      {"CIt26B", 138, "100", "Enter a number between 4e-007 and 50."},
      {"CIT29C", 1639, "50", "Points: Enter an integer between 3 and 49."},
      {"CIt35", 158, "9", "Enter a number between 10 and 1e+007."},
      {"CImp20A", 159, "2000000", ""},
      {"CImp23", 159, "100001", "Enter a number between 0.001 and 100000."},
      {"CImp23A", 469, "0.00005", "Enter a number between 0.0001 and 10000."},
      {"CImp23", 466, "4097", "Cycles (0.1-1Hz): Enter an integer between 1 and 4096."},
      {"CImp23A", 466, "26", "0.1 - 1 Hz (cycles): Enter an integer between 1 and 25."},
      {"CImp20A", 283, "5", "100K - 1M Hz Avrg/Cycles: Enter a number between 0.1 and 4."},
      {"CImp20A", 281, "0.5", "100 - 1K Hz Avrg/Cycles: Enter a number between 1 and 256."},
      {"CImp20A", 1419, "0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.id) + " " + c.text);
    // Filled in by the script, since whether OK closed the dialog can be told just while the
    // script runs; a refused dialog is cancelled afterwards.
    bool ended = false;
    // Each case gets a new host and a new dialog, so neither a message box nor a typed text
    // carries over to the next one.
    Opened r(c.cls, nullptr, [&](Dialog& d) {
      d.SetText(c.id, c.text);
      d.Command(platform::kIdcOk);
      ended = d.Ended();
      // A refused field must have the focus, so that the user lands on the text to correct.
      if (!ended) {
        EXPECT_EQ(d.FocusId(), c.id);
      }
    });
    // Tests the first character, so an empty message selects the accepting branch. There the last
    // box text is printed on failure, as it names the field that was refused.
    if (*c.message) {
      EXPECT_FALSE(ended);
      // Compared as a whole, including the bounds as the prompt writes them: exponents have three
      // digits here, as in 1e-012.
      EXPECT_EQ(r.host->LastBoxText(), c.message);
      EXPECT_EQ(r.result, platform::kIdCancel);  // the host cancels a dialog left open
    } else {
      EXPECT_TRUE(ended) << r.host->LastBoxText();
    }
  }
}

TEST(SeriesRules, TextsAreScannedAsTheFrameworkDoes) {
  // A number followed by letters is taken; letters alone are refused; an integer box takes 2 of 2.5.
  Opened ok("CCa38", nullptr, [](Dialog& d) {
    // The scan stops at the V and keeps 1.5, which m_pulseWidth must hold below.
    d.SetText(152, "1.5V");
    d.SetText(128, "2.5");
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(ok.result, platform::kIdOk);
  EXPECT_FLOAT_EQ(ok.dlg->m_pulseWidth, 1.5f);
  // The integer scan stops at the point, so the fraction is dropped, not rounded.
  EXPECT_EQ(ok.dlg->m_steps, 2);
  // A failure in the third exchanged field: the first two hold their new values, the later ones their old.
  float quiet = 0;
  // The value is noted in the prepare step, after the clamp, because that is what the dialog opens
  // with and what must still be there at the end.
  Opened bad("CCa38", [&](TechDialogMembers& m) { quiet = m.m_quietTime; }, [](Dialog& d) {
    d.SetText(128, "7");    // 1st
    d.SetText(149, "0.5");  // 2nd
    d.SetText(134, "abc");  // 3rd: no number
    d.SetText(139, "9");    // 6th
    d.Command(platform::kIdcOk);
    // Needed since the refused OK leaves the dialog open. Cancel does not take back what the
    // exchange has already stored, which is what the 7 and the 0.5 below show.
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(bad.result, platform::kIdCancel);
  EXPECT_EQ(bad.host->LastBoxText(), "Enter a number.");
  EXPECT_EQ(bad.dlg->m_steps, 7);
  EXPECT_FLOAT_EQ(bad.dlg->m_highE, 0.5f);
  // Plain equality is right here, as this member must not have been written at all.
  EXPECT_EQ(bad.dlg->m_quietTime, quiet);
  // An empty text is refused with the message for a missing integer, not with the range prompt.
  // The script leaves the dialog open after that, and the host cancels it.
  Opened empty("CCa38", nullptr, [](Dialog& d) {
    d.SetText(128, "");
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(empty.host->LastBoxText(), "Enter an integer.");
}

TEST(SeriesRules, ListsChecksAndPositions) {
  // A position past the list's end shows nothing and comes back as -1; a check of 5 is shown clear.
  Opened r("CAcv35A", [](TechDialogMembers& m) {
    // The list has seven strings at positions 0 to 6, so 7 is the first position past its end.
    m.m_e3Sensitivity = 7;
    m.m_e4On = 5;
  }, [](Dialog& d) {
    EXPECT_EQ(d.ItemCount(511), 7);
    EXPECT_EQ(d.GetSel(511), -1);
    EXPECT_EQ(d.GetCheck(525), 0);
    // The strings fall by a factor of ten per position: position 0 is 1.e-003 and position 6 is
    // 1.e-009.
    EXPECT_EQ(d.ItemText(321, 0), "1.e-003");
    EXPECT_EQ(d.ItemText(321, 6), "1.e-009");
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(r.result, platform::kIdOk);
  // The exchange writes back the shown selection, and since nothing was selected the 7 is lost
  // even though the user touched nothing.
  EXPECT_EQ(r.dlg->m_e3Sensitivity, -1);
  EXPECT_EQ(r.dlg->m_e4On, 0);

  // A list as it must look right after opening. The member that picks the list is set in the
  // prepare step; without one the class's own default decides.
  struct ListCase {
    const char* cls;
    std::function<void(TechDialogMembers&)> prepare;
    int id;
    // With a count of 0 both expected strings are empty, as no position has a text.
    int count;
    const char* first;
    const char* second;
  };
  // The first two strings and the count tell the lists apart: 1.e-001 then 1.e-002 goes down by
  // decades, 1.e-001 then 5.e-002 is the 1-2-5 ladder. For CAcv26 the choice 2 gives the ladder
  // with 34 entries, and 3 gives an empty list.
  const ListCase lists[] = {
      {"CAcv23B", [](TechDialogMembers& m) { m.m_altSensitivityList = 1; }, 321, 34, "2.e-001", "1.e-001"},
      {"CAcv23B", nullptr, 321, 34, "1.e-001", "5.e-002"},
      {"CAcv26", nullptr, 321, 12, "1.e-001", "1.e-002"},
      {"CAcv26", [](TechDialogMembers& m) { m.m_sensitivityListKind = 2; }, 321, 34, "1.e-001", "5.e-002"},
      {"CAcv26", [](TechDialogMembers& m) { m.m_sensitivityListKind = 3; }, 321, 0, "", ""},
      {"CCc23A", [](TechDialogMembers& m) { m.m_altSensitivityList = 1; }, 321, 34, "2.e-001", "1.e-001"},
      {"CCa38", nullptr, 321, 10, "2.e-001", "1.e-002"},
      {"CCa26A", nullptr, 510, 28, "1.e-001", "5.e-002"},
      {"CCa29", nullptr, 321, 23, "1.e-003", "5.e-004"},
      {"CCc23B", nullptr, 321, 44, "1.e-1 A/V", "5.e-2 A/V"},
      {"CCc32B", nullptr, 321, 14, "1.e-3 A/V", "1.e-4 A/V"},
      {"CCv3200C", [](TechDialogMembers& m) { m.m_sensitivityListKind = 2; }, 321, 12, "2.e-001", "1.e-002"},
      {"CCv3200C", nullptr, 321, 12, "1.e-001", "1.e-002"},
      {"CCv3200C", [](TechDialogMembers& m) { m.m_sensitivityListKind = 0; }, 321, 10, "1.e-003", "1.e-004"},
      {"CCv3200C", [](TechDialogMembers& m) { m.m_sensitivityListKind = 3; }, 321, 0, "", ""},
      {"CBe38A", nullptr, 321, 34, "2.e-001", "1.e-001"},
      {"CCp53", nullptr, 377, 2, "Discharge", "Charge"},
  };
  for (const auto& c : lists) {
    SCOPED_TRACE(c.cls);
    Opened l(c.cls, c.prepare, [&](Dialog& d) {
      EXPECT_EQ(d.ItemCount(c.id), c.count);
      EXPECT_EQ(d.ItemText(c.id, 0), c.first);
      EXPECT_EQ(d.ItemText(c.id, 1), c.second);
      d.Command(platform::kIdcOk);
    });
    EXPECT_EQ(l.result, platform::kIdOk);
    // An empty list has no selection to hand back, so OK still closes the dialog but the member
    // becomes -1.
    if (c.count == 0) {
      EXPECT_EQ(l.dlg->m_sensitivity, -1);
    }
  }
  // CCc23A's list from position 3 on reads the same either way.
  Opened wide("CCc23A", [](TechDialogMembers& m) { m.m_altSensitivityList = 1; }, [](Dialog& d) {
    EXPECT_EQ(d.ItemText(321, 2), "4.e-002");
    EXPECT_EQ(d.ItemText(321, 4), "5.e-003");
    d.Command(platform::kIdcOk);
  });
}

// The flag is put into the member before the dialog opens, and the caption is read from inside the
// script while the dialog is up.
TEST(SeriesRules, CaptionFlagOfTheSecondHarmonic) {
  for (int flag : {0, 1}) {
    Opened r("CAcv35A", [&](TechDialogMembers& m) { m.m_secondHarmonic = flag; }, [&](Dialog& d) {
      EXPECT_EQ(d.Caption(), flag ? "2nd Harmonic AC Voltammetry Parameters" : "AC Voltammetry Parameters");
      d.Command(platform::kIdcOk);
    });
  }
}

TEST(SeriesRules, MirroredSensitivityList) {
  // CBe29 keeps its list out of the exchange: a pick reaches the member at once, Cancel keeps it there.
  Opened pick("CBe29", [](TechDialogMembers& m) { m.m_sensitivity = 4; }, [](Dialog& d) {
    EXPECT_EQ(d.GetSel(321), 4);
    d.SetSel(321, 9);
    // Stands for the notification that a user's pick sends. The class copies the selection into
    // its member in answer to it, so a script that changes the selection has to send it as well.
    d.Command(321, Dialog::Notify::SelChange);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(pick.result, platform::kIdCancel);
  EXPECT_EQ(pick.dlg->m_sensitivity, 9);
  // A position past the list shows nothing and, untouched, stays as it was after OK.
  Opened past("CBe29", [](TechDialogMembers& m) { m.m_sensitivity = 23; }, [](Dialog& d) {
    EXPECT_EQ(d.GetSel(321), -1);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(past.result, platform::kIdOk);
  EXPECT_EQ(past.dlg->m_sensitivity, 23);
  EXPECT_EQ(MakeSeriesDialog("CBe32")->m_sensitivity, 0);  // its own default
}

// The box and the potential it governs have different numbers for each electrode, so the pairs are
// named here: 1200 with 535 in CCa47, 1202 with 523 in CCv35.
TEST(SeriesRules, ScanAndStepBoxesDisableTheirPotential) {
  // Electrode 3 of CCa47: one click disables its potential, a second enables it again.
  Opened r("CCa47", nullptr, [](Dialog& d) {
    EXPECT_TRUE(d.IsEnabled(535));
    // Command on a check box acts as a click: it turns the box over and runs the rule tied to it.
    // The two clicks cancel out, which leaves m_e3Step at 0.
    d.Command(1200);
    EXPECT_FALSE(d.IsEnabled(535));
    d.Command(1200);
    EXPECT_TRUE(d.IsEnabled(535));
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(r.dlg->m_e3Step, 0);
  // CCa4102 opened with its Step member set; On stays enabled.
  Opened s("CCa4102", [](TechDialogMembers& m) { m.m_e2Step = 1; }, [](Dialog& d) {
    EXPECT_FALSE(d.IsEnabled(522));
    EXPECT_TRUE(d.IsEnabled(521));
    d.Command(platform::kIdcOk);
  });
  // CCv35: electrode 5's potential is control 523.
  Opened v("CCv35", [](TechDialogMembers& m) { m.m_e5Scan = 1; }, [](Dialog& d) {
    EXPECT_FALSE(d.IsEnabled(523));
    d.Command(1202);
    EXPECT_TRUE(d.IsEnabled(523));
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(v.dlg->m_e5Scan, 0);
  // A disabled potential out of range still blocks OK.
  Opened out("CCc35A", [](TechDialogMembers& m) {
    m.m_e2Step = 1;
    m.m_e2Potential = 11;
  }, [](Dialog& d) { d.Command(platform::kIdcOk); });
  EXPECT_EQ(out.host->LastBoxText(), "Potential (V): Enter a number between -10 and 10.");
}

TEST(SeriesRules, EnableFinalE) {
  // The classes in which the box governs the Final E edit. Three clicks from 0 go on, off, on, so
  // the edit is seen in both states and the member ends at 1.
  for (const char* cls : {"CCv23C", "CCv26C", "CCv35A", "CCv47"}) {
    SCOPED_TRACE(cls);
    Opened r(cls, [](TechDialogMembers& m) { m.m_enableFinalE = 0; }, [](Dialog& d) {
      EXPECT_FALSE(d.IsEnabled(135));
      d.Command(1461);
      EXPECT_TRUE(d.IsEnabled(135));
      d.Command(1461);
      EXPECT_FALSE(d.IsEnabled(135));
      d.Command(1461);
      d.Command(platform::kIdcOk);
    });
    EXPECT_EQ(r.dlg->m_enableFinalE, 1);
  }
  // These classes leave Final E enabled although the member is 0, so the rule must not be applied
  // to all CCv classes alike.
  for (const char* cls : {"CCv17B", "CCv2900C", "CCv3200C", "CCv2902D"}) {
    Opened r(cls, [](TechDialogMembers& m) { m.m_enableFinalE = 0; }, [](Dialog& d) {
      EXPECT_TRUE(d.IsEnabled(135));
      d.Command(platform::kIdcOk);
    });
  }
}

TEST(SeriesRules, QcmExcludesAutoSensInCv17) {
  // Auto Sens cannot go on while QCM On is on.
  Opened a("CCv17", [](TechDialogMembers& m) {
    m.m_qcmOn = 1;
    m.m_autoSens = 0;
  }, [](Dialog& d) {
    d.Command(523);
    EXPECT_EQ(d.GetCheck(523), 0);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(a.dlg->m_autoSens, 0);
  // QCM On switches Auto Sens off, and switching QCM off does not bring it back.
  Opened b("CCv17", [](TechDialogMembers& m) {
    m.m_qcmOn = 0;
    m.m_autoSens = 1;
  }, [](Dialog& d) {
    d.Command(1113);
    EXPECT_EQ(d.GetCheck(523), 0);
    d.Command(1113);
    EXPECT_EQ(d.GetCheck(523), 0);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(b.dlg->m_autoSens, 0);
  EXPECT_EQ(b.dlg->m_qcmOn, 0);
  // Both set by the record stay set; CCv17A lets both be checked together.
  Opened c("CCv17", [](TechDialogMembers& m) { m.m_qcmOn = m.m_autoSens = 1; },
        [](Dialog& d) { d.Command(platform::kIdcOk); });
  EXPECT_EQ(c.dlg->m_autoSens, 1);
  // The same click that CCv17 refuses is accepted here, with QCM On set in both cases.
  Opened e("CCv17A", [](TechDialogMembers& m) { m.m_qcmOn = 1; }, [](Dialog& d) {
    d.Command(523);
    EXPECT_EQ(d.GetCheck(523), 1);
    d.Command(platform::kIdcOk);
  });
}

TEST(SeriesRules, Electrode2ModeGroup) {
  // Constant E and Diff Scan flags both set: "Diff Scan" wins; OK hands the flags back unchanged.
  Opened r("CCv2902D", [](TechDialogMembers& m) { m.m_e2ConstantE = m.m_e2DiffScan = 1; }, [](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(201), 3);
    EXPECT_FALSE(d.IsEnabled(522));
    EXPECT_TRUE(d.IsEnabled(1257));
    d.Command(platform::kIdcOk);
  });
  // Both flags must still be set: showing one mode does not tidy up the members, and a mere OK
  // must not change what was stored.
  EXPECT_EQ(r.dlg->m_e2ConstantE, 1);
  EXPECT_EQ(r.dlg->m_e2DiffScan, 1);
  // One click leaves exactly one flag set.
  Opened c("CCv26B", nullptr, [](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(201), 0);
    EXPECT_FALSE(d.IsEnabled(522));
    EXPECT_FALSE(d.IsEnabled(1257));
    d.Command(202);
    EXPECT_TRUE(d.IsEnabled(522));
    EXPECT_FALSE(d.IsEnabled(1257));
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(c.dlg->m_e2ConstantE, 1);
  // The click also clears the flags of the other modes, unlike opening and OK in the case above,
  // where two flags stayed set together.
  EXPECT_EQ(c.dlg->m_e2Scan, 0);
  EXPECT_EQ(c.dlg->m_e2DiffScan, 0);
  EXPECT_EQ(c.dlg->m_e2Mode, 1);
}

TEST(SeriesRules, OpenCircuitRulesAndLists) {
  // CDpa38 disables Cleaning E while its open-circuit box is set; CDpa32B carries the box without the rule.
  Opened a("CDpa38", [](TechDialogMembers& m) { m.m_openCircuitDuringCleaning = 1; }, [](Dialog& d) {
    EXPECT_FALSE(d.IsEnabled(531));
    d.Command(450);
    EXPECT_TRUE(d.IsEnabled(531));
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(a.dlg->m_openCircuitDuringCleaning, 0);
  // Having the box is not enough to imply the rule: here the edit stays enabled with the same
  // member value.
  Opened b("CDpa32B", [](TechDialogMembers& m) { m.m_openCircuitDuringCleaning = 1; }, [](Dialog& d) {
    EXPECT_TRUE(d.IsEnabled(531));
    d.Command(platform::kIdcOk);
  });
  // CDdpa38: only the second group's cleaning potential follows the second box.
  Opened c("CDdpa38", [](TechDialogMembers& m) { m.m_openCircuitDuringCleaning2 = 1; }, [](Dialog& d) {
    EXPECT_TRUE(d.IsEnabled(531));
    EXPECT_FALSE(d.IsEnabled(532));
    d.Command(platform::kIdcOk);
  });
  // FT A.C. voltammetry: list positions, not point counts.
  Opened f("CFtacv35B", [](TechDialogMembers& m) {
    m.m_totalDataPoints = 3;
    m.m_e6Scan = 1;
  }, [](Dialog& d) {
    EXPECT_EQ(d.GetText(1629), "65536");
    EXPECT_FALSE(d.IsEnabled(536));
    EXPECT_TRUE(d.IsEnabled(533));
    d.Command(platform::kIdcOk);
  });
  // CCv3202B opened on "Scan": both edits disabled; "Constant E" sets its flag only.
  Opened g("CCv3202B", [](TechDialogMembers& m) { m.m_e2Scan = 1; }, [](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(201), 2);
    EXPECT_FALSE(d.IsEnabled(522));
    EXPECT_FALSE(d.IsEnabled(1257));
    d.Command(202);
    EXPECT_TRUE(d.IsEnabled(522));
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(g.dlg->m_e2Mode, 1);
  EXPECT_EQ(g.dlg->m_e2ConstantE, 1);
  EXPECT_EQ(g.dlg->m_e2Scan, 0);
  // A sensitivity of 10 is past CCv3202's ten strings and names "1.e-011" in CCv3202C.
  Opened h("CCv3202C", [](TechDialogMembers& m) { m.m_sensitivity = 10; }, [](Dialog& d) {
    EXPECT_EQ(d.GetText(321), "1.e-011");
    d.Command(platform::kIdcOk);
  });
}

TEST(SeriesRules, CreateNewPatternClosesAsOk) {
  // Control 1335 does the work of OK: it sets its flag and then goes through the exchange, so it
  // closes the dialog if the fields are valid.
  Opened ok("CSc32", nullptr, [](Dialog& d) { d.Command(1335); });
  EXPECT_EQ(ok.result, platform::kIdOk);
  EXPECT_EQ(ok.dlg->m_createNewPattern, 1);
  // The same class closed by OK must leave the flag at 0; the flag is how a caller tells the two
  // ways of closing apart.
  Opened plain("CSc32", nullptr, [](Dialog& d) { d.Command(platform::kIdcOk); });
  EXPECT_EQ(plain.dlg->m_createNewPattern, 0);
  // A refused field keeps the dialog open with the flag set.
  Opened bad("CSc32", nullptr, [](Dialog& d) {
    d.SetText(524, "5000");
    d.Command(1335);
    EXPECT_FALSE(d.Ended());
    // The Opened variable is still under construction while the script runs, so the member is
    // reached through the dialog that the script is given.
    EXPECT_EQ(static_cast<CTechniqueDialog&>(d).m_createNewPattern, 1);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(bad.host->LastBoxText(), "Hold Time 1 (s): Enter a number between 0 and 4000.");
}

TEST(SeriesRules, HelpButtonsAndListOrder) {
  for (const char* cls : {"CLsv17A", "CLsv17B"}) {
    // Help must be missing both from the field table and from the finished template, so the two
    // are asked separately.
    for (const auto& c : SeriesDialog(cls).fields) EXPECT_NE(c.id, platform::kIdHelpCommand);
    EXPECT_EQ(MakeSeriesDialog(cls)->HasControl(platform::kIdHelpCommand), false) << cls;
  }
  EXPECT_TRUE(MakeSeriesDialog("CLsv23")->HasControl(platform::kIdHelpCommand));
  // CLsv35 exchanges the electrode lists in electrode order; CDpv35 puts electrode 7 before 6.
  auto order = [](const char* cls) {
    std::vector<int> ids;
    for (const auto& f : SeriesDialog(cls).fields)
      if (f.kind == TechFieldKind::List) ids.push_back(f.id);
    return ids;
  };
  EXPECT_EQ(order("CLsv35"), (std::vector<int>{321, 510, 511, 512, 513, 514, 515, 516}));
  // 515 stands before 514 here. Sorting the table by id would change the order in which members
  // are stored.
  EXPECT_EQ(order("CDpv35"), (std::vector<int>{321, 510, 511, 512, 513, 515, 514, 516}));
}

TEST(SeriesRules, ProbeRadioGroupsKeptByClicks) {
  // CSecm32: "Constant Current" shows checked but disabled; a click on "Amperometry" sets 0 for good.
  Opened s("CSecm32", [](TechDialogMembers& m) { m.m_mode = 2; }, [](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(1106), 2);
    EXPECT_FALSE(d.IsEnabled(1108));
    EXPECT_FALSE(d.IsEnabled(1109));
    d.Command(1106);
    d.Command(1108);  // disabled: no effect
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(s.dlg->m_mode, 0);
  // A value outside the group shows no button and comes back unchanged.
  Opened t("CSecm32", [](TechDialogMembers& m) { m.m_stopMode = 5; }, [](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(207), -1);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(t.dlg->m_stopMode, 5);
  // CPxc32 keeps its scan direction by clicks; CPxc32B exchanges it.
  Opened x("CPxc32", [](TechDialogMembers& m) { m.m_scanDirection = 2; }, [](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(201), 2);
    d.Command(201);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(x.dlg->m_scanDirection, 0);
  // The two classes start m_stopMode differently: 0 names the first button, while -1 stands for no
  // button.
  EXPECT_EQ(MakeSeriesDialog("CPac32")->m_stopMode, 0);
  EXPECT_EQ(MakeSeriesDialog("CPac32B")->m_stopMode, -1);
  // CSpc32B follows the same rule as CSc32: control 1335 ends the dialog as OK with its flag set.
  Opened p("CSpc32B", nullptr, [](Dialog& d) { d.Command(1335); });
  EXPECT_EQ(p.result, platform::kIdOk);
  EXPECT_EQ(p.dlg->m_createNewPattern, 1);
}

TEST(SeriesRules, StepTablesAndSingleClasses) {
  // CMps: the list choice of this family codes 0 as the 1-2-5 ladder and 1 as decades.
  Opened a("CMps", [](TechDialogMembers& m) {
    m.m_sensitivityListKind = 1;
    m.m_sensitivity = 11;
  }, [](Dialog& d) {
    EXPECT_EQ(d.GetText(321), "1.e-012");
    d.Command(platform::kIdcOk);
  });
  // The same position with the default choice: the ladder has three strings per decade, so
  // position 9 is 1.e-004, 10 is 5.e-005 and 11 is 2.e-005. One stored position thus means very
  // different sensitivities in the two lists.
  Opened b("CMps", [](TechDialogMembers& m) { m.m_sensitivity = 11; }, [](Dialog& d) {
    EXPECT_EQ(d.GetText(321), "2.e-005");
    d.Command(platform::kIdcOk);
  });
  // Step E and Step Time of step 3 reach their table elements.
  Opened c("CSstep", nullptr, [](Dialog& d) {
    d.SetText(1080, "0.3");
    d.SetText(1081, "12");
    d.Command(platform::kIdcOk);
  });
  EXPECT_FLOAT_EQ(c.dlg->m_stepE[2], 0.3f);
  EXPECT_FLOAT_EQ(c.dlg->m_stepTime[2], 12.0f);
  EXPECT_FALSE(MakeSeriesDialog("CSonic23B")->HasControl(platform::kIdHelpCommand));
}

TEST(SeriesRules, ItFilterHandler) {
  // The cutoff is used by the windowed filters only; a new type reads every field back first.
  Opened a("CIT29C", [](TechDialogMembers& m) {
    m.m_filter1Type = 3;
    m.m_filter2Type = -1;
  }, [](Dialog& d) {
    EXPECT_TRUE(d.IsEnabled(1641));
    EXPECT_FALSE(d.IsEnabled(1642));
    d.SetSel(1637, 1);
    // Changing the selection is not enough: the class updates the cutoff edit in answer to this
    // notification.
    d.Command(1637, Dialog::Notify::SelChange);
    EXPECT_FALSE(d.IsEnabled(1641));
    d.SetSel(1637, 2);
    d.Command(1637, Dialog::Notify::SelChange);
    EXPECT_TRUE(d.IsEnabled(1641));
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(a.dlg->m_filter1Type, 2);
  // A refused field: the message, the focus on it, and the cutoff as it was.
  Opened b("CIT292C", [](TechDialogMembers& m) { m.m_filter2Type = 0; }, [](Dialog& d) {
    d.SetText(139, "200000");
    d.SetSel(1638, 3);
    d.Command(1638, Dialog::Notify::SelChange);
    EXPECT_EQ(d.FocusId(), 139);
    EXPECT_FALSE(d.IsEnabled(1642));
    // The refusal came from the list handler, not from OK; the dialog is still open and has to be
    // closed.
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(b.host->LastBoxText(), "Enter a number between 0 and 100000.");
  // The list choice of these two: 0 decades from 1.e-003, 2 the 0.2 head, 5 nothing.
  for (int kind : {0, 2, 5}) {
    Opened c("CIT292C", [&](TechDialogMembers& m) { m.m_sensitivityListKind = kind; }, [&](Dialog& d) {
      // The count is taken from the list at 510 and the first string from the one at 321, so both
      // lists are seen to follow the choice.
      EXPECT_EQ(d.ItemCount(510), kind == 0 ? 10 : kind == 2 ? 12 : 0);
      if (kind == 2) {
        EXPECT_EQ(d.ItemText(321, 0), "2.e-001");
      }
      d.Command(platform::kIdcOk);
    });
  }
}

TEST(SeriesRules, ImpedanceManualSensitivity) {
  // CImp23A opened with one band on a sensitivity: Automatic is clear; its click makes every band automatic.
  Opened a("CImp23A", [](TechDialogMembers& m) { m.m_bandSensitivity[3] = 3; }, [](Dialog& d) {
    EXPECT_EQ(d.GetCheck(508), 0);
    d.Command(508);
    EXPECT_EQ(d.GetCheck(508), 1);
    d.Command(508);  // a checked box stays checked
    EXPECT_EQ(d.GetCheck(508), 1);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(a.dlg->m_bandSensitivity[3], 0);
  EXPECT_EQ(a.dlg->m_autoSensitivity, 1);
  // "Manual" runs CImpsns23 on bands 10K - 100K Hz .. .0001 - .001 Hz; its last band opens empty and is discarded.
  platform::ScopedHeadlessHost host;
  auto imp = MakeSeriesDialog("CImp23A");
  ClampIntoTable(imp->Def(), *imp);
  imp->m_bandSensitivity[10] = 4;
  host->dialogScripts.push_back([](Dialog& d) {
    // The sub-dialog runs inside this command, so the next line sees the state after it has closed
    // with OK: a band now has a sensitivity and Automatic must be clear.
    d.Command(507);
    EXPECT_EQ(d.GetCheck(508), 0);
    d.Command(platform::kIdcOk);
  });
  host->dialogScripts.push_back([](Dialog& s) {
    EXPECT_EQ(s.TemplateId(), 157);
    EXPECT_EQ(s.ItemCount(509), 27);
    EXPECT_EQ(s.ItemText(509, 26), "5.e-010");
    // Control 518 belongs to band 10, which holds 4, yet no selection is shown. The pick made in
    // it below must not reach the member, so the 4 is expected again at the end.
    EXPECT_EQ(s.GetSel(518), -1);
    // Control 510 belongs to band 2, and this pick does reach the member.
    s.SetSel(510, 5);
    s.SetSel(518, 2);
    s.Command(platform::kIdcOk);
  });
  EXPECT_EQ(imp->DoModal(), platform::kIdOk);
  EXPECT_EQ(imp->m_bandSensitivity[2], 5);
  EXPECT_EQ(imp->m_bandSensitivity[10], 4);
  EXPECT_EQ(imp->m_autoSensitivity, 0);
  // Cancel in the sub-dialog changes nothing; CImp20A uses the current series' dialog with all 11 bands.
  auto imp20 = MakeSeriesDialog("CImp20A");
  ClampIntoTable(imp20->Def(), *imp20);
  // Two presses open the sub-dialog twice, so two more scripts follow this one: the first ends
  // with Cancel, the second with OK.
  host->dialogScripts.push_back([](Dialog& d) {
    d.Command(507);
    d.Command(507);
    d.Command(platform::kIdcOk);
  });
  host->dialogScripts.push_back([](Dialog& s) {
    EXPECT_EQ(s.TemplateId(), 674);
    // Here 520 is the list of band 0, which the sub-dialog of CImp23A above is not shown to set.
    s.SetSel(520, 3);
    s.Command(platform::kIdcCancel);
  });
  host->dialogScripts.push_back([](Dialog& s) {
    s.SetSel(520, 3);
    s.Command(platform::kIdcOk);
  });
  EXPECT_EQ(imp20->DoModal(), platform::kIdOk);
  EXPECT_EQ(imp20->m_bandSensitivity[0], 3);
  EXPECT_EQ(imp20->m_autoSensitivity, 0);
  // CImpSns23C: "Automatic" then decades from 1.e-000; its "&Automatic" button sets every band to 0.
  Opened c("CImpSns23C", [](TechDialogMembers& m) { m.m_bandSensitivity[4] = 13; }, [](Dialog& s) {
    EXPECT_EQ(s.GetText(512), "1.e-012");
    s.Command(519);
    s.Command(platform::kIdcOk);
  });
  EXPECT_EQ(c.dlg->m_bandSensitivity[4], 0);
  // The FT pair keeps m_ftMode: 0 shows "Single Freq.", anything else "FT".
  Opened f("CImp23C", [](TechDialogMembers& m) { m.m_ftMode = 7; }, [](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(201), 0);
    EXPECT_EQ(d.ItemText(1068, 6), "0");
    d.Command(202);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(f.dlg->m_ftMode, 0);
}

TEST(SeriesRules, PriorityKeptByClicks) {
  // CCp17 keeps its priority out of the exchange: a click stores it; -1 opens with no button.
  Opened r("CCp17", [](TechDialogMembers& m) { m.m_switchPriority = -1; }, [](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(201), -1);
    d.Command(202);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(r.dlg->m_switchPriority, 1);
  EXPECT_EQ(MakeSeriesDialog("CCp17")->m_switchPriority, 0);
  // A class that exchanges it hands back -1 when no button is set.
  Opened x("CCp38", [](TechDialogMembers& m) { m.m_switchPriority = -1; }, [](Dialog& d) {
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(x.dlg->m_switchPriority, -1);
}

TEST(SeriesRules, TemplatesCarryGroupsAndHelp) {
  // The template is read from the dialog without opening it, so no host or script is needed. The
  // dialog must stay alive for as long as the reference to its template is used.
  auto dlg = MakeSeriesDialog("CCa35A");
  const auto& t = dlg->Template();
  int groups = 0, help = 0, grouped = 0;
  for (const auto& c : t.controls) {
    if (c.kind == platform::ControlKind::Group) ++groups;
    if (c.id == platform::kIdHelpCommand) ++help;
    // 535 is an edit inside one of the electrode frames, so it must carry a group number; 0 stands
    // for a control outside any group.
    if (c.id == 535) {
      EXPECT_NE(c.group, 0);
    }
    if (c.group) ++grouped;
  }
  EXPECT_EQ(groups, 8);  // "Step Mode" and "Electrode 2" .. "Electrode 8"
  EXPECT_EQ(help, 1);
  // A lower bound and not an exact count, so adding a control to a frame does not break the test,
  // while losing the group numbers does.
  EXPECT_GT(grouped, 28);
}

}  // namespace
