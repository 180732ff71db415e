/*
 * Checks that settings, toolbar layouts and menus survive a trip through the profile, and that
 * Reset restores the start-up toolbar. Each test starts its own application through AppHarness and
 * drives the store or the bars directly. Results are compared with the live objects or with raw
 * text read through platform::Profile.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/barstate.h"
#include "app/resources.h"
#include "platform/dialog.h"
#include "app_harness.h"
#include "platform/profile.h"

TEST(SettingsStore, IntsStringsAndAbsence) {
  AppHarness h;
  CSettingsStore_QEV s;
  // CreateKey comes first because it names the section, "Sec", that the later reads and writes
  // use.
  ASSERT_EQ(s.CreateKey("Sec"), 1);
  ASSERT_EQ(s.WriteInt("n", -30359), 1);
  ASSERT_EQ(s.WriteString("empty", ""), 1);
  int v = 5;
  EXPECT_EQ(s.ReadInt("n", v), 1);
  EXPECT_EQ(v, -30359);
  int untouched = 7;
  EXPECT_EQ(s.ReadInt("absent", untouched), 0);
  EXPECT_EQ(untouched, 7);
  // Starts non-empty so that a stored empty string, which returns 1 and clears it, differs visibly
  // from an absent entry.
  std::string str = "x";
  EXPECT_EQ(s.ReadString("empty", str), 1);
  EXPECT_EQ(str, "");
  EXPECT_EQ(s.ReadString("absent", str), 0);
  ASSERT_EQ(s.WriteDword("d", 0x01020304u), 1);
  std::uint32_t d = 0;
  EXPECT_EQ(s.ReadDword("d", d), 1);
  EXPECT_EQ(d, 0x01020304u);
  EXPECT_EQ(s.ReadDword("n", d), 0);  // not a four-byte binary
  // Bytes are stored low byte first, two letters each, low nibble first, counting from A: 04 03 02
  // 01 becomes EA DA CA BA.
  EXPECT_EQ(platform::Profile(h.app->ProfilePath()).GetString("Sec", "d"), "EADACABA");
}

// View > Customize > Reset gives back the bar of start-up, Macro Command as a text button.
TEST(Toolbar, ResetGivesBackTheStartUpBarWithItsTextButtons) {
  AppHarness h;
  CMFCToolBarQEV& tb = h.frame()->m_wndToolBar;
  auto ids = [](const std::vector<ToolButton>& v) {
    std::vector<int> r;
    for (auto& b : v) r.push_back(b.id);
    return r;
  };
  const std::vector<int> startUp = ids(tb.m_buttons);
  ASSERT_NE(std::find(startUp.begin(), startUp.end(), 32799), startUp.end());
  // The user had taken Macro Command off and put Hardware Test on.
  std::erase_if(tb.m_buttons, [](const ToolButton& b) { return b.id == 32799; });
  tb.m_buttons.push_back({32792, false, {}, 0});
  // Queued before the command is dispatched, so the script is waiting when the dialog opens.
  h.host->dialogScripts.push_back([](platform::Dialog& d) {
    d.Command(303);  // Reset
    d.EndDialog(platform::kIdOk);
  });
  h.app->DispatchCommand(ID_VIEW_CUSTOMIZE);
  EXPECT_EQ(ids(tb.m_buttons), startUp);
  for (auto& b : tb.m_buttons)
    if (b.id == 32799) {
      EXPECT_TRUE(b.textOnly);
      EXPECT_EQ(b.text, "Macro");  // the shorter part of its prompt
    }
}

TEST(Toolbar, StateRoundTripsInItsOwnSection) {
  AppHarness h;
  CMFCToolBarQEV& tb = h.frame()->m_wndToolBar;
  tb.m_buttons = {{57601, false, {}, 0}, {0, false, {}, 0}, {32799, true, "Macro", 0}};
  tb.m_pane.rectRecentFloat = {1, 2, 3, 4};
  ASSERT_EQ(tb.SaveState("MFCToolBar_"), 1);
  platform::Profile p(h.app->ProfilePath());
  EXPECT_TRUE(p.HasKey("MFCToolBar_MFCToolBar-59392", "Buttons"));
  EXPECT_EQ(p.GetString("MFCToolBar_MFCToolBar-59392", "RectRecentFloat"), "BAAAAAAACAAAAAAADAAAAAAAEAAAAAAA");
  CMFCToolBarQEV other;
  // The resource layout goes in first, and LoadState then replaces it with the saved buttons.
  other.LoadToolBar(MainToolbarDef());
  ASSERT_NE(other.LoadState("MFCToolBar_"), 0);
  EXPECT_EQ(other.m_buttons, tb.m_buttons);
  EXPECT_EQ(other.m_pane.rectRecentFloat, (platform::Rect{1, 2, 3, 4}));
  // A damaged "Buttons" entry keeps the resource layout.
  p.WriteString("MFCToolBar_MFCToolBar-59392", std::string("Buttons"), std::string("ZZZZ"));
  CMFCToolBarQEV third;
  third.LoadToolBar(MainToolbarDef());
  third.LoadState("MFCToolBar_");
  EXPECT_EQ(third.m_buttons.size(), MainToolbarDef().buttons.size());
}

TEST(MenuBar, EachMenuHasItsSection) {
  AppHarness h;
  h.frame()->SaveToolbarState();
  platform::Profile p(h.app->ProfilePath());
  // The section name ends in 59398 followed by the menu's id in hex: 738 gives 2e2, and 0 gives
  // 593980.
  EXPECT_TRUE(p.HasKey("MFCToolBar_MFCToolBar-593982e2", "Buttons"));
  EXPECT_TRUE(p.HasKey("MFCToolBar_MFCToolBar-593980", "Buttons"));
  EXPECT_TRUE(p.HasKey("MFCToolBar_MFCToolBarParameters", "CommandsUsage"));
  // This is a copy, so emptying menu 738 leaves the frame's bar intact and only LoadState can
  // bring the items back.
  CMFCMenuBarQEV mb = h.frame()->m_wndMenuBar;
  mb.m_menus[738].items.clear();
  mb.LoadState("MFCToolBar_");
  EXPECT_EQ(SerializeMenu(mb.m_menus[738]), SerializeMenu(DocumentMenu()));
}
