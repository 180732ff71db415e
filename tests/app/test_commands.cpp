// Every command of the main frame's menus and toolbars: an enabled command has a handler.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/resources.h"
#include "app_harness.h"

namespace {

// Every command id of the frame and document menus and of both toolbars.
std::set<int> AllCommandIds() {
  std::set<int> ids;
  std::function<void(const std::vector<platform::MenuItem>&)> walk = [&](const auto& items) {
    for (const auto& it : items) {
      if (it.IsPopup()) walk(it.popup);
      else if (it.id) ids.insert(it.id);
    }
  };
  walk(FrameMenu().items);
  walk(DocumentMenu().items);
  for (const auto& bar : {MainToolbarDef(), SimToolbarDef()})
    for (int id : bar.buttons)
      if (id) ids.insert(id);
  return ids;
}

// The commands that are enabled in the present state but that no target handles.
std::string EnabledAndSilent(platform::App& app, const std::string& state) {
  std::string bad;
  for (int id : AllCommandIds()) {
    platform::CmdUI ui = app.QueryCommandUI(id);
    if (ui.enabled && !app.HasHandler(id)) bad += " " + std::to_string(id) + " \"" + CommandCaption(id) + "\"";
  }
  return bad.empty() ? bad : state + ":" + bad;
}

}  // namespace

TEST(CommandWalk, NoCommandIsEnabledAndUnhandled) {
  AppHarness h;
  ASSERT_TRUE(h.started);
  auto* doc = dynamic_cast<CEcDoc*>(h.app->ActiveDocument());
  ASSERT_NE(doc, nullptr);
  std::string faults = EnabledAndSilent(*h.app, "new document");
  // With data of every technique, drawn, and with a run pending.
  for (int t = 0; t <= 43; ++t) {
    doc->m_technique = t;
    doc->m_pointCount = doc->m_plotPointCount = 200;
    doc->m_dataDrawn = 1;
    faults += EnabledAndSilent(*h.app, "technique " + std::to_string(t));
  }
  doc->m_runRequested = 1;
  faults += EnabledAndSilent(*h.app, "run pending");
  doc->m_runRequested = 0;
  doc->m_technique = 0;
  doc->m_pointCount = doc->m_plotPointCount = 0;
  // Without any document: the frame's own menu.
  ASSERT_TRUE(h.app->CloseAllDocuments());
  faults += EnabledAndSilent(*h.app, "no document");
  EXPECT_EQ(faults, "");
}

// Commands whose dialogs or actions are not built yet stay greyed, even where their
// rules would enable them (data drawn, no run pending).
TEST(CommandWalk, UnbuiltCommandsAreGreyed) {
  AppHarness h;
  auto* doc = dynamic_cast<CEcDoc*>(h.app->ActiveDocument());
  ASSERT_NE(doc, nullptr);
  doc->m_pointCount = doc->m_plotPointCount = 200;
  doc->m_dataDrawn = 1;
  for (int id : {ID_SETUP_HARDWARE_TEST, ID_CONTROL_RUN_STATUS, ID_CONTROL_OPEN_CIRCUIT_POTENTIAL,
                 ID_CONTROL_IR_COMPENSATION, ID_CONTROL_FILTER_SETTING, ID_CONTROL_CELL, ID_CONTROL_STEP_FUNCTIONS,
                 ID_CONTROL_PRECONDITIONING, ID_CONTROL_ROTATING_DISK_ELECTRODE, ID_CONTROL_OTHER,
                 ID_CONTROL_STRIPPING_MODE, ID_DATAPROC_SMOOTH}) {
    if (h.app->HasHandler(id)) continue;  // built since: the walk above covers it
    EXPECT_TRUE(h.app->QueryCommandRule(id).handled) << id;
    EXPECT_FALSE(h.app->QueryCommandUI(id).enabled) << CommandCaption(id);
    EXPECT_FALSE(h.app->DispatchCommand(id)) << id;
  }
  // A built command keeps the state its rule gives.
  EXPECT_TRUE(h.app->QueryCommandUI(ID_CONTROL_STOP_RUN).enabled);
}
