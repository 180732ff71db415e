// The Control-menu dialogs of the earlier series: each class by its name with its template,
// caption and telling texts, and the rules that set each family's members apart.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/controlseries.h"
#include "platform/headless/headless_host.h"

namespace {

using platform::Dialog;
using Notify = platform::Dialog::Notify;

// The label or caption of a control in a table (a radio button's own caption).
std::string TextOf(const platform::TableDialogDef& def, int id) {
  using K = platform::TableRow::Kind;
  // The first matching row wins. A radio row holds several controls, so it is searched button by
  // button before any single-control row is compared.
  for (const auto& r : def.rows) {
    if (r.kind == K::Radio) {
      // A radio row without an id list numbers its buttons in sequence from its own id: with id
      // 203 the second button (k = 1) answers to 204. With a list, button k answers to ids[k], so
      // the ids need not be consecutive.
      for (size_t k = 0; k < r.items.size(); ++k)
        if ((r.ids.empty() ? r.id + static_cast<int>(k) : r.ids[k]) == id) return r.items[k];
      // The row's own caption is never returned for a radio row, even when its id equals the one
      // asked for.
      continue;
    }
    // A group box is passed over, so a frame that shares an id cannot hide the control's label.
    // Frames are looked up by caption with HasGroup instead.
    if (r.id == id && r.kind != K::Group) return r.caption;
  }
  // The tests compare with this marker to prove that a control is absent, so it must not match any
  // real label.
  return "(none)";
}

// The caption must match exactly, including trailing spaces; "WE Static Discharge Protection " is
// found only with its final space.
bool HasGroup(const platform::TableDialogDef& def, const std::string& caption) {
  for (const auto& r : def.rows)
    if (r.kind == platform::TableRow::Kind::Group && r.caption == caption) return true;
  return false;
}

// Walks the expected table and checks both ways of reaching a dialog: the static definition from
// FindControlSeriesDialog and the object built by MakeControlSeriesDialog. They must agree on the
// template. The lines after the loop then check single controls that distinguish related members.
TEST(ControlSeries, EveryClassByItsNameWithItsTemplateAndCaption) {
  struct Row {
    const char* cls;
    int tmpl;
    const char* caption;
    int id;             // a control that sets the class apart, 0 none
    const char* text;   // its label or caption
  };
  // The texts are compared character for character, so ampersands and runs of dots are part of the
  // expected value.
  const Row rows[] = {
      {"CFilter35", 433, "Filter Setting", 450, "Automatic Setting"},
      {"CFilter38", 450, "Filter Settting", 1217, "i/E Conv &1 Filter:"},
      {"CFilter41", 477, "Filter Setting", 316, "i/E Conv &2 Filter:"},
      {"CFilter17A", 581, "Filter Setting", 1369, "Line Freq Notch Filter"},
      {"CFilter26", 152, "Filter Selection", 314, "&Potential Filter:"},
      {"CFilter26B", 521, "Filter Selection", 322, "2nd Signal &Filter:"},
      {"CFilter32", 306, "Filter Selection", 315, "i/E Conv &1 Filter:"},
      {"CFilter32B", 546, "Filter Selection", 316, "i/E Conv &2 Filter:"},
      {"CFilter32C", 708, "Filter Selection", 316, "&2nd i/E Filter:"},
      {"CFlt35A", 679, "Filter Setting", 314, "Filter 1-8:"},
      {"CRunSta41", 504, "Run Status", 1632, "Knock"},
      {"CRunSta23a", 230, "Run Status", 372, "&iR Comp for Next Run"},
      {"CRunSta23b", 231, "Run Status", 1214, "E2 Off During Quiet Time (if applicable)"},
      {"CRunSta26", 232, "Run Status", 362, "&Calibration Before Run"},
      {"CRunSta29", 233, "Run Status", 539, "Use Open Circuit E as Init E"},
      {"CRunSta32", 440, "RunStatus", 1214, "E2 Off During Quiet Time"},
      {"CRunSta32A", 424, "Run Status", 211, "Disable"},
      {"CRunSta32B", 670, "Run Status", 1214, "E2 Off During Quiet Time"},
      {"CCell17", 432, "Cell Control", 157, "Ref. Crystal Frequency (Hz) ...."},
      {"CCell26", 431, "Cell Control", 521, "On"},
      {"CCell29", 140, "Cell Control", 326, "&Potential (V)..............."},
      {"CCell32", 300, "Cell Control", 330, "E &2 (V)......."},
      {"CCell32B", 578, "Cell Control", 326, "E &1 (V)......."},
      {"CCell41", 503, "Cell Control", 352, "&Cell On"},
      {"COther2", 854, "Other Control", 202, "On All Times"},
      {"COther4", 779, "Other Control", 452, "Fan On between Runs"},
      {"CPrecon41", 819, "Preconditioning before Run", 452, "Electrode 2"},
      {"CStrip41", 505, "Stripping Control", 344, "Stripping &Mode Enabled"},
  };
  // Ties the table to the registry: a class added to ControlSeriesNames without a row here fails
  // at once instead of going unchecked.
  ASSERT_EQ(ControlSeriesNames().size(), std::size(rows));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cls);
    const platform::TableDialogDef* def = FindControlSeriesDialog(r.cls);
    // The definition is dereferenced just below, so a null result has to end the test here; an
    // EXPECT would carry on into the null pointer.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->templateId, r.tmpl);
    EXPECT_EQ(def->caption, r.caption);
    EXPECT_EQ(TextOf(*def, r.id), r.text);
    auto dlg = MakeControlSeriesDialog(r.cls);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->TemplateId(), r.tmpl);
  }
  EXPECT_EQ(FindControlSeriesDialog("CFilter23"), nullptr);  // the current dialog is no table row
  // An unknown name gives a null pointer from the factory, so a caller that takes names from
  // elsewhere has to test the result before using it.
  EXPECT_EQ(MakeControlSeriesDialog("CNoSuchDialog"), nullptr);

  // What the smaller members leave out or keep.
  const auto& other2 = *FindControlSeriesDialog("COther2");
  EXPECT_EQ(TextOf(other2, 450), "(none)");
  EXPECT_TRUE(HasGroup(other2, "WE Static Discharge Protection "));
  EXPECT_EQ(TextOf(*FindControlSeriesDialog("COther4"), 201), "(none)");
  EXPECT_EQ(TextOf(*FindControlSeriesDialog("CPrecon41"), 453), "(none)");
  EXPECT_EQ(TextOf(*FindControlSeriesDialog("CStrip41"), 322), "(none)");
  EXPECT_EQ(TextOf(*FindControlSeriesDialog("CStrip41"), 1191), "Quiet E (V) ...");
  EXPECT_TRUE(HasGroup(*FindControlSeriesDialog("CRunSta32A"), "High Res ADC Usage"));
  EXPECT_TRUE(HasGroup(*FindControlSeriesDialog("CCell26"), "Electrode 2 (No Data Acquisition)"));
  // CCell29 has neither the capacitor frame nor control 1000, whereas CCell32B below does have
  // 1000. Copying one table onto the other would break one of these expectations.
  EXPECT_FALSE(HasGroup(*FindControlSeriesDialog("CCell29"), "Stabilizing Capacitor"));
  EXPECT_EQ(TextOf(*FindControlSeriesDialog("CCell29"), 1000), "(none)");
  EXPECT_EQ(TextOf(*FindControlSeriesDialog("CCell32B"), 1000), "4 Electrodes");
  EXPECT_EQ(TextOf(*FindControlSeriesDialog("CRunSta32B"), 521), "(none)");
  // Control 372 is the iR compensation entry that the table above expects in CRunSta23a; CRunSta26
  // must not carry it over.
  EXPECT_EQ(TextOf(*FindControlSeriesDialog("CRunSta26"), 372), "(none)");
}

// Ranges that differ from the current dialogs. A prompt that other fields of the dialog share
// names its field.
TEST(ControlSeries, SeriesRanges) {
  struct Case {
    const char* cls;
    int id;
    const char* good;
    const char* bad;
    // The complete message expected after the bad value, including the field name where there is
    // one.
    const char* box;
  };
  // Each good value lies exactly on a limit, which proves that the limits are inclusive. The bad
  // value lies just outside; for CCell41 (-2.1) and the CCell17 frequency (900000) it is below the
  // lower limit, otherwise above the upper one.
  const Case cases[] = {
      {"CPrecon41", 485, "-2.4", "2.5", "Potential (V): Enter a number between -2.4 and 2.4."},
      {"CCell29", 326, "2", "2.1", "Enter a number between -2 and 2."},
      {"CCell32", 330, "-3.276", "3.3", "E 2 (V): Enter a number between -3.276 and 3.276."},
      {"CCell32B", 330, "10", "10.5", "E 2 (V): Enter a number between -10 and 10."},
      {"CCell41", 326, "-2", "-2.1", "Enter a number between -2 and 2."},
      {"CCell17", 157, "1e7", "900000", "Enter a number between 1e+006 and 1e+007."},
      {"CRunSta32", 1060, "2", "2.01", "Enter a number between 0 and 2."},
      {"CRunSta32", 1062, "0.01", "0.02", "Current (A) <: Enter a number between 0 and 0.01."},
      {"CRunSta32A", 1179, "2", "2.1", "Enter a number between 0 and 2."},
      {"CRunSta23a", 1179, "0.25", "0.3", "Enter a number between 0 and 0.25."},
      {"CRunSta41", 1060, "0.01", "0.011", "Current (A) >: Enter a number between 0 and 0.01."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.id));
    // A new host for each case keeps the last box text from carrying over from the case before.
    platform::ScopedHeadlessHost host;
    auto dlg = MakeControlSeriesDialog(c.cls);
    dlg->Open();
    // UpdateData checks the whole dialog, so the other fields with a lower limit above zero are
    // first given valid values. Otherwise a different field could fail and the message would not
    // belong to the one under test.
    if (dlg->HasControl(335)) dlg->SetText(335, "1");       // drops 1-1000
    if (dlg->HasControl(278)) dlg->SetText(278, "1");       // drop interval 0.5-10
    if (dlg->HasControl(157) && c.id != 157) dlg->SetText(157, "5e6");
    dlg->SetText(c.id, c.good);
    // If a good value is refused, the failure output shows the message box text, which tells which
    // range rejected it.
    EXPECT_TRUE(dlg->UpdateData(true)) << host->LastBoxText();
    dlg->SetText(c.id, c.bad);
    EXPECT_FALSE(dlg->UpdateData(true));
    EXPECT_EQ(host->LastBoxText(), c.box);
  }
}

// Checks the cut-off texts that the filter dialogs derive from technique, scan rate and
// sensitivity. Each script is queued before DoModal, does its checks while the dialog is up, and
// must close it with OK or Cancel.
TEST(ControlSeries, FiltersShowTheCutOffInUse) {
  platform::ScopedHeadlessHost host;
  // CV at 0.1 V/s, sensitivity index 6: the first i/E filter as the current dialog shows it.
  auto made = MakeControlSeriesDialog("CFilter41");
  auto& f41 = dynamic_cast<CFilterSeries&>(*made);
  // The inputs are set before DoModal because the script reads the derived texts as soon as the
  // dialog is up.
  f41.m_technique = 0, f41.m_scanRate = 0.1f, f41.m_sensitivity = 6;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.GetText(315), "32 Hz");
    EXPECT_EQ(d.GetText(316), "32 Hz");
    EXPECT_EQ(d.ItemText(319, 2), "32K Hz");
    // A stored first filter that the range cannot realise becomes "None"; the list stays put.
    d.SetSel(318, 2);
    // Setting the selection is followed by an explicit change notice, which is the event the
    // dialog is expected to answer by updating text 315.
    d.Command(318, Notify::SelChange);
    EXPECT_EQ(d.GetText(315), "None");
    EXPECT_EQ(d.GetSel(318), 2);
    d.Command(platform::kIdcOk);
  });
  ASSERT_EQ(f41.DoModal(), platform::kIdOk);
  // The stored choice is 1 although the list stood at position 2, so the member is not the raw
  // list position. Code that reads m_choice must not treat it as one.
  EXPECT_EQ(f41.m_choice[0], 1);

  // Series 38: the automatic i/E index moves one down its eight-entry list.
  auto made38 = MakeControlSeriesDialog("CFilter38");
  auto& f38 = dynamic_cast<CFilterSeries&>(*made38);
  f38.m_technique = 0, f38.m_scanRate = 0.1f, f38.m_sensitivity = 6;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.Caption(), "Filter Settting");
    EXPECT_EQ(d.ItemCount(1216), 8);
    EXPECT_EQ(d.GetText(1217), "32 Hz");  // the automatic index 5, plus one on the list from "320K Hz"
    EXPECT_EQ(d.GetText(316), "150 Hz");
    d.Command(platform::kIdcCancel);
  });
  f38.DoModal();

  // The four-step filters of series 32: "1.5 Hz" at the slowest.
  auto made32 = MakeControlSeriesDialog("CFilter32");
  auto& f32 = dynamic_cast<CFilterSeries&>(*made32);
  f32.m_technique = 0, f32.m_scanRate = 0.001f;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.ItemCount(318), 5);
    EXPECT_EQ(d.GetText(315), "1.5 Hz");
    d.Command(platform::kIdcCancel);
  });
  f32.DoModal();
}

// Checks which of the two cut-offs the automatic rule picks, that the user cannot change it while
// the rule is on, and that the other can be chosen and stored once it is off.
TEST(ControlSeries, SeriesThirtyFiveCutOffFollowsTheAutomaticRule) {
  struct Case {
    int technique;
    float scanRate, sampleInterval;
    int cutoff;  // 0 "1600 Hz", 1 "16 Hz"
  };
  // The two rows of technique 11 differ only in sample interval: 0.005 gives "1600 Hz" and 0.01
  // gives "16 Hz", so the interval decides there. Technique 4 gets "1600 Hz" even with a slow scan
  // and a long interval.
  const Case cases[] = {{0, 0.2f, 0.001f, 0}, {1, 0.1f, 0.001f, 1}, {11, 0.1f, 0.005f, 0},
                        {11, 0.1f, 0.01f, 1}, {4, 0.01f, 1.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    platform::ScopedHeadlessHost host;
    auto made = MakeControlSeriesDialog("CFilter35");
    auto& f = dynamic_cast<CFilterSeries&>(*made);
    f.m_technique = c.technique, f.m_scanRate = c.scanRate, f.m_sampleInterval = c.sampleInterval;
    f.m_automatic = 1;
    host->dialogScripts.push_back([&c](Dialog& d) {
      EXPECT_EQ(d.CheckedRadio(CFilterSeries::kIdCutoff), c.cutoff);
      // The expression names the button that is not checked: with cutoff 0 it is kIdCutoff + 1,
      // with cutoff 1 it is kIdCutoff itself.
      d.Command(CFilterSeries::kIdCutoff + 1 - c.cutoff);  // refused while automatic
      EXPECT_EQ(d.CheckedRadio(CFilterSeries::kIdCutoff), c.cutoff);
      d.Command(CFilterSeries::kIdAutomatic);  // cleared
      d.Command(CFilterSeries::kIdCutoff + 1 - c.cutoff);
      d.Command(platform::kIdcOk);
    });
    ASSERT_EQ(f.DoModal(), platform::kIdOk);
    EXPECT_EQ(f.m_automatic, 0);
    // The stored value is the opposite of the automatic one, which shows that the second click
    // took effect and the first did not merely go unnoticed.
    EXPECT_EQ(f.m_cutoff, 1 - c.cutoff);
  }
}

// Checks that the smoothing box is usable only for certain pairs of class and technique, and that
// an unusable box ignores clicks and stores 0.
TEST(ControlSeries, RunStatusSmoothingAndAvailability) {
  struct Case {
    const char* cls;
    int technique;
    bool smoothable;
  };
  // Technique alone does not decide: 14 can be smoothed in CRunSta23b and CRunSta32B but not in
  // CRunSta23a or CRunSta29.
  const Case cases[] = {{"CRunSta23a", 14, false}, {"CRunSta23b", 14, true}, {"CRunSta23b", 12, false},
                        {"CRunSta29", 14, false},  {"CRunSta32B", 14, true}, {"CRunSta32B", 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.technique));
    platform::ScopedHeadlessHost host;
    auto made = MakeControlSeriesDialog(c.cls);
    auto& d = dynamic_cast<CRunStaSeries&>(*made);
    d.m_technique = c.technique;
    d.m_smoothAfterRun = 1;
    host->dialogScripts.push_back([&c](Dialog& w) {
      // Check state 2 is the indeterminate one and marks an option that is not available. A click
      // must leave it at 2, while an available box goes from 1 to 0.
      EXPECT_EQ(w.GetCheck(CRunSta32C::kIdSmooth), c.smoothable ? 1 : 2);
      w.Command(CRunSta32C::kIdSmooth);
      EXPECT_EQ(w.GetCheck(CRunSta32C::kIdSmooth), c.smoothable ? 0 : 2);
      w.Command(platform::kIdcOk);
    });
    ASSERT_EQ(d.DoModal(), platform::kIdOk);
    // Both paths end at 0 for different reasons: the available box was cleared by the click, and
    // the unavailable one drops the 1 that was stored before.
    EXPECT_EQ(d.m_smoothAfterRun, 0);
  }

  // Series 41: what the instrument lacks shows indeterminate and stays 0; the rest is checked by
  // the user; smoothing is a plain check box.
  platform::ScopedHeadlessHost host;
  auto made = MakeControlSeriesDialog("CRunSta41");
  auto& d = dynamic_cast<CRunStaSeries&>(*made);
  // Purge starts as requested but not available, so the stored 1 must be gone after OK. Technique
  // 12, which blocks smoothing in CRunSta23b and CRunSta32B, is chosen to show that it has no such
  // effect here.
  d.m_purgeAvailable = 0, d.m_purgeBetweenRuns = 1, d.m_knock = 0, d.m_technique = 12;
  host->dialogScripts.push_back([](Dialog& w) {
    EXPECT_EQ(w.GetCheck(CRunStaSeries::kIdPurge), 2);
    w.Command(CRunStaSeries::kIdPurge);
    EXPECT_EQ(w.GetCheck(CRunStaSeries::kIdPurge), 2);
    w.Command(CRunStaSeries::kIdKnock);
    EXPECT_EQ(w.GetCheck(CRunStaSeries::kIdKnock), 1);
    w.SetCheck(CRunSta32C::kIdSmooth, 1);
    w.Command(platform::kIdcOk);
  });
  ASSERT_EQ(d.DoModal(), platform::kIdOk);
  EXPECT_EQ(d.m_purgeBetweenRuns, 0);
  EXPECT_EQ(d.m_knock, 1);
  EXPECT_EQ(d.m_smoothAfterRun, 1);
}

// Presses a capacitor button while Automatic Setting is on and checks which state wins, in the
// radio pair and in the member after OK.
TEST(ControlSeries, CellCapacitorRulesOfTheSeries) {
  struct Case {
    const char* cls;
    int technique;
    int button;  // 203 On, 204 Off
    int on;      // the state under Automatic Setting
  };
  // In CCell17 and CCell26 the rule overrides the button: technique 12 stays on after Off is
  // pressed, and 15 stays off after On. In CCell32B technique 25 follows the button, while 43 ends
  // in the state opposite to it.
  const Case cases[] = {
      {"CCell17", 12, 204, 1}, {"CCell17", 15, 203, 0}, {"CCell26", 13, 204, 1},  {"CCell32B", 25, 203, 1},
      {"CCell32B", 25, 204, 0}, {"CCell32B", 43, 204, 1}, {"CCell32B", 43, 203, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.technique) + " " + std::to_string(c.button));
    platform::ScopedHeadlessHost host;
    auto made = MakeControlSeriesDialog(c.cls);
    auto& d = dynamic_cast<CCellSeries&>(*made);
    // Drop count, drop interval and crystal frequency are given values within their ranges so that
    // OK is not refused for a reason unrelated to the capacitor.
    d.m_technique = c.technique, d.m_autoCapacitor = 1, d.m_drops = 1, d.m_dropInterval = 1;
    d.m_crystalFrequency = 5e6f;
    host->dialogScripts.push_back([&c](Dialog& w) {
      w.Command(c.button);
      // The radio index runs opposite to the flag: index 0 is On and index 1 is Off.
      EXPECT_EQ(w.CheckedRadio(CCell::kIdCapOn), c.on ? 0 : 1);
      w.Command(platform::kIdcOk);
    });
    ASSERT_EQ(d.DoModal(), platform::kIdOk);
    EXPECT_EQ(d.m_capacitorOn, c.on);
  }
  // Series 17 applies its rule when it opens.
  platform::ScopedHeadlessHost host;
  auto made = MakeControlSeriesDialog("CCell17");
  auto& d = dynamic_cast<CCellSeries&>(*made);
  d.m_technique = 13, d.m_autoCapacitor = 1, d.m_capacitorOn = 0;
  host->dialogScripts.push_back([](Dialog& w) {
    EXPECT_EQ(w.CheckedRadio(CCell::kIdCapOn), 0);
    w.Command(platform::kIdcCancel);
  });
  d.DoModal();
  // The member is 1 even though the dialog was cancelled, so the rule writes to it directly on
  // opening and Cancel does not restore the earlier 0.
  EXPECT_EQ(d.m_capacitorOn, 1);
}

// Checks the conversion from volts to DAC words, then the order of checks behind the Cell On
// button in the two-potential dialogs and the simpler behaviour of series 41.
TEST(ControlSeries, TwoPotentialCellOn) {
  // The DAC words: series 32 on a 3.2768 V scale, series 32B in 0.3051758 mV counts with
  // electrode 2 of the opposite sign, held to 16 bits.
  EXPECT_EQ(CCellSeries::Word32(0), 32768);
  // Zero volts is mid-scale, 32768, and one count is 0.1 mV. So 1.6384 V adds 16384 counts, and
  // -3.276 V takes off 32760, leaving 8.
  EXPECT_EQ(CCellSeries::Word32(1.6384f), 49152);
  EXPECT_EQ(CCellSeries::Word32(-3.276f), 8);
  EXPECT_EQ(CCellSeries::Word32B(0.5f, false), 34406);
  // 0.5 V is about 1638.4 counts. Electrode 1 gives 34406.4 and electrode 2 gives 31129.6, both
  // cut to whole numbers. The cut comes after the offset is applied; cutting 1638.4 first would
  // give 31130 here.
  EXPECT_EQ(CCellSeries::Word32B(0.5f, true), 31129);
  EXPECT_EQ(CCellSeries::Word32B(10, false), 65535);
  // 10 V is about 32768 counts, so the two electrodes land at opposite ends of the 16-bit range,
  // 65535 and 0.
  EXPECT_EQ(CCellSeries::Word32B(10, true), 0);

  for (const char* cls : {"CCell32", "CCell32B"}) {
    SCOPED_TRACE(cls);
    platform::ScopedHeadlessHost host;
    host->fakeClock = true;
    auto made = MakeControlSeriesDialog(cls);
    auto& d = dynamic_cast<CCellSeries&>(*made);
    d.m_cellOnTime = 5, d.m_drops = 1, d.m_dropInterval = 1;
    host->dialogScripts.push_back([&host](Dialog& w) {
      w.Command(CCell::kIdCellOn);  // neither potential ticked
      EXPECT_EQ(host->LastBoxText(), "No potential is enabled.");
      // Ticking one potential is enough to pass the first check, so the second press gets as far
      // as the instrument link.
      w.SetCheck(1017, 1);
      w.Command(CCell::kIdCellOn);  // no instrument on the port
      EXPECT_EQ(host->LastBoxText(), "Link Failed.");
      w.Command(platform::kIdcCancel);
    });
    d.DoModal();
    // One box for each press and no others: a range message from another field would raise the
    // count.
    EXPECT_EQ(host->boxes.size(), 2u);
  }

  // Series 41 only checks its fields: nothing is sent, nothing shown.
  platform::ScopedHeadlessHost host;
  auto made = MakeControlSeriesDialog("CCell41");
  host->dialogScripts.push_back([&host](Dialog& w) {
    w.SetText(351, "5");
    w.SetText(326, "2.5");
    w.Command(CCell::kIdCellOn);
    // Finding the prefix at position 0 means the message starts with it; 2.5 is outside the -2 to
    // 2 range of this field.
    EXPECT_EQ(host->LastBoxText().rfind("Enter a number between ", 0), 0u);
    w.SetText(326, "1.5");
    const size_t boxes = host->boxes.size();
    w.Command(CCell::kIdCellOn);
    // The count is compared with the one taken just before the press, because the earlier range
    // message is still in the list.
    EXPECT_EQ(host->boxes.size(), boxes);
    w.Command(platform::kIdcOk);
  });
  EXPECT_EQ(made->DoModal(), platform::kIdOk);
  // The accepted text reaches the member on OK; the refused 2.5 leaves no trace.
  EXPECT_FLOAT_EQ(dynamic_cast<CCellSeries&>(*made).m_cellOnE, 1.5f);
  EXPECT_EQ(dynamic_cast<CCellSeries&>(*made).m_model, 4132);
}

}  // namespace
