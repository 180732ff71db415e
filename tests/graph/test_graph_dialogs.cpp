// The plot dialogs worked through the headless host.
#include <gtest/gtest.h>

#include <iterator>

#include "base/plotkind.h"
#include "base/settings.h"
#include "base/techmodes.h"
#include "graph/graphdraw.h"
#include "graph/graphoptions.h"
#include "graph/plotdialogs.h"
#include "graph/plotkinds.h"
#include "platform/headless/headless_host.h"
#include "support/control_ids.h"

using platform::Dialog;
using platform::ScopedHeadlessHost;

namespace {
// A starting record whose values lie inside the accepted limits: segments 1 to 2 of 4, area 1 and
// both scales at their upper limit of 1. Edit then has nothing to mend except what a test puts in
// itself.
CGraphOptions Record(int technique) {
  CGraphOptions r;
  r.m_nTechnique = technique;
  r.m_fSegments = 4;
  r.m_nSegFrom = 1;
  r.m_nSegTo = 2;
  r.m_fArea = 1;
  r.m_fXScale = r.m_fYScale = 1;
  return r;
}
}  // namespace

TEST(GraphOptions, DialogChoiceAndNormalisation) {
  ScopedHeadlessHost host;
  // An unknown technique opens the general dialog and keeps the plot kind.
  CGraphOptions r = Record(44);
  r.m_nPlotKind = 7;
  // No script is queued, and Edit still returns 1: the headless host accepts a dialog that is left
  // open. The scripts below rely on this and press OK themselves only where they look at the
  // refusal.
  EXPECT_EQ(r.Edit(), 1);
  EXPECT_EQ(host->dialogsOpened.back(), 178);
  EXPECT_EQ(r.m_nPlotKind, 7);

  // Segments are held to the data's count and put in order; areas and ranges mended.
  r = Record(0);
  // The count is a float and is cut to 3, not rounded to 4. The entry 5 is therefore held to 3,
  // and the pair 3, 2 is then put in order as 2, 3.
  r.m_fSegments = 3.9f;
  host->dialogScripts.push_back([](Dialog& d) {
    d.SetText(IDC_GO_SEGFROM, "5");
    d.SetText(IDC_GO_SEGTO, "2");
    d.SetText(IDC_GO_AREA, "0");
    d.SetText(IDC_GO_XFROM, "5");
    d.SetText(IDC_GO_XTO, "1");
  });
  EXPECT_EQ(r.Edit(), 1);
  EXPECT_EQ(host->dialogsOpened.back(), 176);
  EXPECT_EQ(r.m_nSegFrom, 2);
  EXPECT_EQ(r.m_nSegTo, 3);
  // An area of 0 comes back as 1, so that dividing a current by the area stays possible.
  EXPECT_FLOAT_EQ(r.m_fArea, 1.0f);
  EXPECT_FLOAT_EQ(r.m_fXFrom, 1.0f);
  EXPECT_FLOAT_EQ(r.m_fXTo, 5.0f);

  // Plain LSV always comes back as segment 1..1.
  r = Record(1);
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.ItemText(IDC_GO_DATA, 3), "Power - E");
    // Typed on purpose: the 3 is a valid segment of the four in the record, yet the result below
    // is 1..1.
    d.SetText(IDC_GO_SEGTO, "3");
  });
  EXPECT_EQ(r.Edit(), 1);
  EXPECT_EQ(host->dialogsOpened.back(), 177);
  EXPECT_EQ(r.m_nSegFrom, 1);
  EXPECT_EQ(r.m_nSegTo, 1);
}

TEST(GraphOptions, RefusedEntriesKeepTheDialogOpen) {
  ScopedHeadlessHost host;
  CGraphOptions r = Record(4);
  r.m_strHeader = "old";
  host->dialogScripts.push_back([](Dialog& d) {
    // Just under the lower limit. OK has to leave the dialog open and put up a message, which the
    // host collects in boxes.
    d.SetText(IDC_GO_XSCALE, "0.05");
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    // The limit itself is accepted. The second box being about the header proves it, as the scale
    // would otherwise be refused again first.
    d.SetText(IDC_GO_XSCALE, "0.1");
    // One character over the limit of 120.
    d.SetText(IDC_GO_HEADER, std::string(121, 'h'));
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    // Ends the dialog without accepting it, so Edit returns 0 and the header typed above must not
    // reach the record.
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.Edit(), 0);
  EXPECT_EQ(r.m_strHeader, "old");
  ASSERT_EQ(host->boxes.size(), 2u);
  EXPECT_EQ(host->boxes[0].spec.text, "X Scale: Enter a number between 0.1 and 1.");
  EXPECT_EQ(host->boxes[1].spec.text, "Enter no more than 120 characters.");
}

TEST(GraphOptions, DataListsEditKindOrChannel) {
  ScopedHeadlessHost host;
  // Two-channel chronoamperometry: the list is the channel choice.
  CGraphOptions r = Record(4);
  r.m_bSecondChannel = 1;
  r.m_nPlotKind = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.ItemText(IDC_GO_DATA, 1), "Current 2");
    d.SetSel(IDC_GO_DATA, 1);
    // Moving the selection and notifying the dialog are separate calls; the notification is what a
    // user's choice would add, so the scripts send it after SetSel.
    d.Command(IDC_GO_DATA, Dialog::Notify::SelChange);
  });
  EXPECT_EQ(r.Edit(), 1);
  EXPECT_EQ(r.m_nChannel, 1);
  // The record came in with plot kind 1. As the list now chooses the channel, the choice goes to
  // m_nChannel and the kind returns to 0.
  EXPECT_EQ(r.m_nPlotKind, 0);
  // Chronopotentiometry with a voltage channel: kinds 9 and 10 sit at positions 5 and 6.
  r = Record(15);
  r.m_bVoltageChannel = 1;
  r.m_nPlotKind = 9;
  host->dialogScripts.push_back([](Dialog& d) {
    // The list position differs from the kind: kind 9 must be found at position 5 on opening, and
    // position 6 must be turned back into kind 10 on closing. Storing the position directly would
    // give kind 6.
    EXPECT_EQ(d.GetSel(IDC_GO_DATA), 5);
    EXPECT_EQ(d.ItemText(IDC_GO_DATA, 5), "Voltage - time");
    d.SetSel(IDC_GO_DATA, 6);
    d.Command(IDC_GO_DATA, Dialog::Notify::SelChange);
  });
  EXPECT_EQ(r.Edit(), 1);
  EXPECT_EQ(r.m_nPlotKind, 10);
  // SECM in impedance scan mode.
  r = Record(23);
  r.m_nScanMode = 3;
  host->dialogScripts.push_back([](Dialog& d) {
    // In this mode the second list offers the impedance quantities, the same five that
    // SecmDataList gives for the impedance scan.
    EXPECT_EQ(d.ItemCount(IDC_GO_DATA2), 5);
    EXPECT_EQ(d.ItemText(IDC_GO_DATA2, 0), "log Z");
    d.Command(IDC_GO_FREE);
  });
  EXPECT_EQ(r.Edit(), 1);
  EXPECT_EQ(host->dialogsOpened.back(), 326);
  EXPECT_EQ(r.m_nZData, 1);
}

TEST(PlotKinds, ListsBySignals) {
  PlotListSignals s;
  s.technique = 4;
  s.voltageChannel = 1;
  s.qcm = 1;
  EXPECT_EQ(GeneralPlotList(s).size(), 4u);  // the voltage list alone
  // Cleared before the next technique, because the flags add entries and those left from the case
  // above would change the length.
  s = {};
  s.technique = 0;
  s.voltageChannel = 1;
  s.qcm = 1;
  s.qcmResistance = 1;
  // The voltage, QCM and resistance signals are all set, so this is the sweep list with its extra
  // entries added.
  EXPECT_EQ(SweepPlotList(false, s).size(), 13u);
  s = {};
  s.technique = 14;
  EXPECT_EQ(GeneralPlotList(s)[0], "Nyquist:   Z\"  -  Z'");
  s.technique = 28;
  EXPECT_EQ(GeneralPlotList(s).back(), "1/(Cp*Cp)  -  E     Mott-Schottky");
  s.technique = 33;
  // A technique may have no general list at all, so callers cannot count on a first entry.
  EXPECT_TRUE(GeneralPlotList(s).empty());
  EXPECT_EQ(AcPlotList(9, true).size(), 8u);
}

TEST(ColorDialog, DefaultsMonochromeAndLists) {
  ScopedHeadlessHost host;
  CColor dlg;
  // Sets the curves to a colour that is not the default, so that the Default button has something
  // visible to undo.
  for (auto& c : dlg.m_crCurve) c = 0x123456;
  dlg.m_nInterval[3] = 99;  // out of its list: held to 17
  host->colorAnswers.push_back(platform::Rgb(1, 2, 3));
  host->dialogScripts.push_back([](Dialog& d) {
    // Positions in the list start at 0 while the stored interval starts at 1: 17 is shown at
    // position 16.
    EXPECT_EQ(d.GetSel(255), 16);
    d.Command(207);
    // Pressed a second time to show that refilling does not append: the list must still have 15
    // entries afterwards.
    d.Command(207);
    EXPECT_EQ(d.ItemCount(202), 15);
    EXPECT_EQ(d.GetSel(202), 0);
    // Position 31 stands for size 32, the same offset of one as for the intervals.
    d.SetSel(203, 31);
    d.Command(203, Dialog::Notify::SelChange);
    d.SetSel(206, 16);
    d.Command(206, Dialog::Notify::SelChange);
    // Takes the answer queued in colorAnswers. It lands in m_crCurve[1], while m_crCurve[0] keeps
    // the red that Default gave it.
    d.Command(201);  // curve 1 colour from the chooser
  });
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_EQ(dlg.m_crCurve[0], platform::Rgb(255, 0, 0));
  EXPECT_EQ(dlg.m_crCurve[1], platform::Rgb(1, 2, 3));
  EXPECT_EQ(dlg.m_nSize[0], 32);
  EXPECT_EQ(dlg.m_nInterval[0], 17);
  EXPECT_EQ(dlg.GetText(199), "#010203");
  // Called directly after the dialog has closed, so it is checked on the members alone: black
  // curves on a white background.
  dlg.OnMonochrome();
  EXPECT_EQ(dlg.m_crCurve[9], 0u);
  EXPECT_EQ(dlg.m_crBkgnd, platform::Rgb(255, 255, 255));
}

// The grid styles and colour scales are kept in the settings by their position in the Color
// Selection lists, the impedance image's choice by its position in the SECM data list: each
// name against its number and its list entry.
TEST(ColorDialog, GridStyleAndColorScaleNamesStandForTheirListEntries) {
  struct Row {
    // The named constant and the plain number are held side by side because saved settings contain
    // the number. Reordering a list or renumbering a constant would change the meaning of settings
    // already stored.
    int name, number;
    const char* text;
  };
  const Row kGrid[] = {{kGridPoint, 0, "Point"},          {kGridDotted, 1, "Dotted Line"},
                       {kGridDashed, 2, "Dashed Line"},   {kGridDashDot, 3, "DashDot Line"},
                       {kGridDashDotDot, 4, "DashDotDot Line"}, {kGridSolid, 5, "Solid Line"}};
  const Row kScale[] = {{kScaleMultiColor, 0, "Multi-color"}, {kScaleTwoColor, 1, "Two Color"},
                        {kScaleGrey, 2, "Mono-Grey"},         {kScaleRed, 3, "Mono-Red"},
                        {kScaleGreen, 4, "Mono-Green"},       {kScaleBlue, 5, "Mono-Blue"}};
  ScopedHeadlessHost host;
  CColor dlg;
  // Captures by reference, which holds because the script runs inside DoModal below, while the
  // tables are still in scope.
  host->dialogScripts.push_back([&](Dialog& d) {
    constexpr int kGridList = 262, kBarList = 263;
    EXPECT_EQ(d.ItemCount(kGridList), 6);
    EXPECT_EQ(d.ItemCount(kBarList), 6);
    for (const Row& r : kGrid) {
      EXPECT_EQ(r.name, r.number) << r.text;
      EXPECT_EQ(d.ItemText(kGridList, r.number), r.text);
    }
    for (const Row& r : kScale) {
      EXPECT_EQ(r.name, r.number) << r.text;
      EXPECT_EQ(d.ItemText(kBarList, r.number), r.text);
    }
  });
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  const Row kSecm[] = {{plotkind::kSecmLogZ, 0, "log Z"}, {plotkind::kSecmPhase, 1, "phase"},
                       {plotkind::kSecmZ, 2, "Z"},        {plotkind::kSecmZReal, 3, "Z'"},
                       {plotkind::kSecmZImag, 4, "Z\""}};
  const auto list = SecmDataList(kProbeScanImpedance, false);
  // An ASSERT and not an EXPECT, since the loop indexes the list by these numbers and would read
  // past a shorter one.
  ASSERT_EQ(list.size(), std::size(kSecm));
  for (const Row& r : kSecm) {
    EXPECT_EQ(r.name, r.number) << r.text;
    EXPECT_EQ(list[static_cast<size_t>(r.number)], r.text);
  }
}

TEST(FontDialogs, StyleSizeAndRecords) {
  // The weight bands are tested at their edges: 499 is still Regular, 500 and 600 are Demibold,
  // and 700 is Bold. Italic is added as a second word.
  EXPECT_EQ(FontStyleText(600, false), "Demibold");
  EXPECT_EQ(FontStyleText(500, true), "Demibold Italic");
  EXPECT_EQ(FontStyleText(499, false), "Regular");
  EXPECT_EQ(FontStyleText(700, true), "Bold Italic");
  ScopedHeadlessHost host;
  // The dialog loads its fonts from the global settings, so they are set to the defaults first;
  // the face names below are those defaults.
  ResetAllSettings();
  CFontDlg dlg;
  dlg.LoadFromSettings();
  EXPECT_EQ(dlg.m_font[0].faceName, "Arial Narrow");       // axis label font: record 7
  EXPECT_EQ(dlg.m_font[1].faceName, "Times New Roman");    // axis title font: record 6
  platform::FontSpec chosen;
  chosen.face = "DejaVu Sans";
  // A negative height means the character height in pixels. At 96 dots per inch 14 * 72 / 96 =
  // 10.5 points, which the dialog shows as 10.
  chosen.height = -14;  // 10.5 points
  chosen.weight = 600;
  chosen.color = platform::Rgb(9, 8, 7);
  host->fontAnswers.push_back(chosen);
  host->dialogScripts.push_back([](Dialog& d) {
    d.Command(216);  // change the axis title font
    EXPECT_EQ(d.GetText(214), "Demibold");
    EXPECT_EQ(d.GetText(215), "10");
    // The one queued answer was used up by the command above, so this chooser returns as
    // cancelled.
    d.Command(212);  // the chooser is cancelled: the row keeps its font
    EXPECT_EQ(d.GetText(209), "Arial Narrow");
  });
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  // The globals are written by this separate call, after the dialog was accepted; the checks below
  // read them back.
  dlg.StoreToSettings();
  EXPECT_EQ(g_graphFonts[kFontAxisLabel].font.faceName, "DejaVu Sans");
  EXPECT_EQ(g_graphFonts[kFontAxisTitle].color, platform::Rgb(9, 8, 7));
  EXPECT_EQ(g_fontSizeAxisTitle, 10);
  // StoreToSettings changed the globals, and the tests that follow expect defaults.
  ResetAllSettings();
}

// Every size the font chooser lists for a scalable face becomes a height and shows again as
// chosen (16 points were shown as 15, 10 as 9).
TEST(FontDialogs, EveryOfferedSizeComesBackAsChosen) {
  // The height is points * 96 / 72, rounded: 16 points give 21.33, so 21. Going back, 21 * 72 / 96
  // = 15.75 has to be rounded to 16, as cutting it would give 15.
  struct Case {
    int points, height;
  };
  const Case kSizes[] = {{6, 8},   {7, 9},   {8, 11},  {9, 12},  {10, 13}, {11, 15}, {12, 16}, {14, 19}, {16, 21},
                         {18, 24}, {20, 27}, {22, 29}, {24, 32}, {26, 35}, {28, 37}, {36, 48}, {48, 64}, {72, 96}};
  for (const Case& c : kSizes) {
    SCOPED_TRACE(c.points);
    EXPECT_EQ(platform::FontHeightOfPoints(c.points), c.height);
    LogFont lf;
    lf.height = -c.height;
    EXPECT_EQ(FontPointSize(lf), c.points);
  }
}

TEST(InsertText, EditAppendRemoveAndLimits) {
  ScopedHeadlessHost host;
  ResetAllSettings();
  CInsertedTexts texts;
  // Goes the way the program does for a new text: load the dialog for index -1, accept it, then
  // apply it with the same -1, which appends. The ASSERT leaves only this lambda, not the whole
  // test.
  auto add = [&](const char* t, float x) {
    CInstext dlg;
    texts.LoadDialog(dlg, -1, x, 0);
    host->dialogScripts.push_back([t](Dialog& d) { d.SetText(1241, t); });
    ASSERT_EQ(dlg.DoModal(), platform::kIdOk);
    texts.Apply(dlg, -1, 0);
  };
  add("a", 1);
  add("b", 2);
  add("c", 3);
  EXPECT_EQ(texts.m_nCount, 3);
  // Stands in for the plot's mapping from data to pixels. Multiplying x by 1000 puts the three
  // texts at 1000, 2000 and 3000, far enough apart for a hit to mean one text.
  auto identity = [](float x, float y) { return platform::Point{static_cast<int>(x * 1000), static_cast<int>(y)}; };
  EXPECT_EQ(texts.FindHit(0, 1000, 0, identity), 0);
  // With 1 as the first argument entry 0 is no longer considered, and b and c lie at 2000 and
  // 3000, so nothing is hit.
  EXPECT_EQ(texts.FindHit(1, 1000, 0, identity), -1);
  // Emptying entry 0 moves the others down.
  CInstext dlg;
  texts.LoadDialog(dlg, 0, 0, 0);
  // The Erase button empties the text. Applying an empty text to an existing index removes that
  // entry, and the ones behind it keep their order.
  host->dialogScripts.push_back([](Dialog& d) { d.Command(1242); });
  ASSERT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_TRUE(texts.Apply(dlg, 0, 0));
  EXPECT_EQ(texts.m_nCount, 2);
  EXPECT_EQ(texts.m_entries[0].text, "b");
  EXPECT_EQ(texts.m_entries[1].text, "c");
  // A rotation outside 0..360 is refused.
  CInstext r;
  host->dialogScripts.push_back([](Dialog& d) {
    // Refused on OK, so the dialog is still open and has to be left with Cancel.
    d.SetText(1240, "400");
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.DoModal(), platform::kIdCancel);
  // The store never grows past 50.
  for (int i = 0; i < 60; ++i) {
    // Fills the store without opening a dialog. Two entries are present already, so 48 of the 60
    // fit and the rest are turned away.
    CInstext d;
    d.m_strText = "x";
    texts.Apply(d, -1, 0);
  }
  EXPECT_EQ(texts.m_nCount, 50);
  // A refused text is signalled with a beep and not dropped silently.
  EXPECT_FALSE(host->beeps.empty());
  ResetAllSettings();
}

TEST(AxisOptions, ListsAndFonts) {
  ScopedHeadlessHost host;
  COptionX dlg;
  // The list positions start at 0 and the thickness at 1: 3 opens at position 2, and choosing
  // position 9 stores 10.
  dlg.m_nAxisThickness = 3;
  dlg.m_nLongDivisions = 0;
  dlg.m_nShortTicks = 0;
  dlg.m_nNotation = 0;
  dlg.m_fFrom = 5;
  dlg.m_fTo = 1;
  dlg.m_lfLabel.faceName = "Arial";
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.GetSel(240), 2);
    EXPECT_EQ(d.ItemCount(377), 21);
    EXPECT_EQ(d.ItemText(378, 0), " 90 degree");
    d.SetSel(240, 9);
    d.Command(240, Dialog::Notify::SelChange);
    d.SetSel(378, 1);
    d.Command(378, Dialog::Notify::SelChange);
    // The second argument is the position within the radio group that starts at 201, so 1 selects
    // the button after Scientific and comes back as notation 1.
    d.CheckRadio(201, 1);
  });
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_EQ(dlg.m_nAxisThickness, 10);
  EXPECT_EQ(dlg.m_nYTitleRotation, 1);
  EXPECT_EQ(dlg.m_nNotation, 1);
  EXPECT_FLOAT_EQ(dlg.m_fFrom, 5);  // not reordered here; the axis copes with it
}

// The plot dialogs' controls that their code names, against their templates.
TEST(GraphDialogIds, EachNameIsItsTemplatesControl) {
  // Each row gives the constant, its number written out and the caption in the template. The
  // repeated number catches a constant that was changed, and the caption catches a number that has
  // moved to another control. The ampersands mark the access keys and are part of the comparison.
  ExpectControlIds(COptionX().Template(), {{COptionX::kIdCurrentDensity, 530, "C&urrent Density"},
                                           {COptionX::kIdEvsRef, 483, "E &vs Reference Electrode"},
                                           {COptionX::kIdRefElectrode, 484, ""},
                                           {COptionX::kIdFreeze, 253, "&Freeze:"},
                                           {COptionX::kIdFrom, 254, ""},
                                           {COptionX::kIdTo, 255, ""},
                                           {COptionX::kIdGrid, 245, "&Grid"},
                                           {COptionX::kIdInvert, 251, "&Invert"},
                                           {COptionX::kIdTitle, 259, "&Title:"},
                                           {COptionX::kIdTitleText, 260, ""},
                                           {COptionX::kIdUnit, 498, ""},
                                           {COptionX::kIdScientific, 201, "Scientific"},
                                           {COptionX::kIdLongDivisions, 377, ""},
                                           {COptionX::kIdShortTicks, 441, ""},
                                           {COptionX::kIdArea, 520, ""},
                                           {COptionX::kIdGridSwatch, 250, ""},
                                           {COptionX::kIdGridColor, 257, "Change"},
                                           {COptionX::kIdGridStyle, 262, ""},
                                           {COptionX::kIdAxisSwatch, 252, ""},
                                           {COptionX::kIdAxisColor, 256, "Change"},
                                           {COptionX::kIdAxisThickness, 240, ""},
                                           {COptionX::kIdLabelFace, 209, ""},
                                           {COptionX::kIdLabelStyle, 210, ""},
                                           {COptionX::kIdLabelSize, 211, ""},
                                           {COptionX::kIdLabelSwatch, 234, ""},
                                           {COptionX::kIdLabelFont, 212, "Change"},
                                           {COptionX::kIdTitleFace, 213, ""},
                                           {COptionX::kIdTitleStyle, 214, ""},
                                           {COptionX::kIdTitleSize, 215, ""},
                                           {COptionX::kIdTitleSwatch, 235, ""},
                                           {COptionX::kIdTitleFont, 216, "Change"},
                                           {COptionX::kIdTitleRotation, 378, ""}});
  // The InsertText test above drives this dialog by plain numbers: 1241 for the text, 1240 for the
  // rotation and 1242 for Erase. These rows tie those numbers to their names.
  ExpectControlIds(CInstext().Template(), {{CInstext::kIdText, 1241, ""},
                                           {CInstext::kIdX, 1243, ""},
                                           {CInstext::kIdY, 1239, ""},
                                           {CInstext::kIdRotation, 1240, ""},
                                           {CInstext::kIdDisplayEnabled, 1244, "Text Display Enabled"},
                                           {CInstext::kIdFace, 1234, ""},
                                           {CInstext::kIdStyle, 1235, ""},
                                           {CInstext::kIdSize, 1236, ""},
                                           {CInstext::kIdSwatch, 1237, ""},
                                           {CInstext::kIdErase, 1242, "&Erase"},
                                           {CInstext::kIdChangeFont, 1238, "&Change"},
                                           {CInstext::kIdDefault, 207, "&Default"},
                                           {CInstext::kIdMonochrome, 1193, "&Monochrome"}});
  // Control numbers are unique only within one dialog: 377 is the rotation here but the long
  // divisions in COptionX, so the constants must be used with their own class.
  ExpectControlIds(CFontDlg().Template(), {{CFontDlg::kIdRotation, 377, ""},
                                           {CFontDlg::kIdDefault, 207, "&Default"},
                                           {CFontDlg::kIdMonochrome, 1193, "&Monochrome"}});
}
