#include <gtest/gtest.h>

#include "app/barstate.h"
#include "app/resources.h"
#include "app_harness.h"
#include "platform/profile.h"

TEST(SettingsStore, IntsStringsAndAbsence) {
  AppHarness h;
  CSettingsStore_QEV s;
  ASSERT_EQ(s.CreateKey("Sec"), 1);
  ASSERT_EQ(s.WriteInt("n", -30359), 1);
  ASSERT_EQ(s.WriteString("empty", ""), 1);
  int v = 5;
  EXPECT_EQ(s.ReadInt("n", v), 1);
  EXPECT_EQ(v, -30359);
  int untouched = 7;
  EXPECT_EQ(s.ReadInt("absent", untouched), 0);
  EXPECT_EQ(untouched, 7);
  std::string str = "x";
  EXPECT_EQ(s.ReadString("empty", str), 1);
  EXPECT_EQ(str, "");
  EXPECT_EQ(s.ReadString("absent", str), 0);
  ASSERT_EQ(s.WriteDword("d", 0x01020304u), 1);
  std::uint32_t d = 0;
  EXPECT_EQ(s.ReadDword("d", d), 1);
  EXPECT_EQ(d, 0x01020304u);
  EXPECT_EQ(s.ReadDword("n", d), 0);  // not a four-byte binary
  EXPECT_EQ(platform::Profile(h.app->ProfilePath()).GetString("Sec", "d"), "EADACABA");
}

TEST(Toolbar, ResetRemovesCommandsAndShowsTextButtons) {
  AppHarness h;
  CMFCToolBarQEV& tb = h.frame()->m_wndToolBar;
  tb.m_buttons.push_back({32792, false, {}, 0});  // Hardware Test
  tb.OnReset();
  auto has = [&](int id) {
    for (auto& b : tb.m_buttons)
      if (b.id == id) return true;
    return false;
  };
  EXPECT_FALSE(has(32792));
  EXPECT_FALSE(has(57664));  // About
  EXPECT_FALSE(has(32799));  // Macro Command leaves the bar on reset ...
  tb.m_buttons.push_back({32799, false, {}, 0});
  tb.ApplyOwnButtons();  // ... and shows as text when it is added back
  EXPECT_TRUE(tb.m_buttons.back().textOnly);
  EXPECT_EQ(tb.m_buttons.back().text, "Macro");  // the shorter part of its prompt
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
  EXPECT_TRUE(p.HasKey("MFCToolBar_MFCToolBar-593982e2", "Buttons"));
  EXPECT_TRUE(p.HasKey("MFCToolBar_MFCToolBar-593980", "Buttons"));
  EXPECT_TRUE(p.HasKey("MFCToolBar_MFCToolBarParameters", "CommandsUsage"));
  CMFCMenuBarQEV mb = h.frame()->m_wndMenuBar;
  mb.m_menus[738].items.clear();
  mb.LoadState("MFCToolBar_");
  EXPECT_EQ(SerializeMenu(mb.m_menus[738]), SerializeMenu(DocumentMenu()));
}
