// Every command of the main frame's menus and toolbars: an enabled command has a handler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "app/commands.h"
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
  for (const auto& bar : {MainToolbarDef(), SimToolbarDef()}) {
    for (int id : bar.buttons)
      if (id) ids.insert(id);
    for (const auto& [button, items] : bar.dropMenus) walk(items);
  }
  return ids;
}

// The commands that are enabled in the present state but that no target handles: those of
// the menus and toolbars and every other row of the command table.
std::string EnabledAndSilent(platform::App& app, const std::string& state) {
  std::set<int> ids = AllCommandIds();
  for (const CommandRow& row : CommandTable())
    for (int id = row.id; id <= row.Last(); ++id) ids.insert(id);
  std::string bad;
  for (int id : ids) {
    platform::CmdUI ui = app.QueryCommandUI(id);
    if (ui.enabled && !app.HasHandler(id)) bad += " " + std::to_string(id) + " \"" + CommandCaption(id) + "\"";
  }
  return bad.empty() ? bad : state + ":" + bad;
}

// Every command as declared: menus and toolbars in their order, captions, prompts, and for
// each id whether a target handles it and whether a rule gives its state.
std::string DumpCommands(platform::App& app) {
  std::ostringstream out;
  std::function<void(const std::vector<platform::MenuItem>&, const std::string&)> walk =
      [&](const auto& items, const std::string& path) {
        for (const auto& it : items) {
          if (it.IsPopup()) walk(it.popup, path + "/" + it.caption);
          else if (it.IsSeparator()) out << path << " ----\n";
          else out << path << " " << it.id << " " << it.caption << "\n";
        }
      };
  walk(FrameMenu().items, "frame " + std::to_string(FrameMenu().resourceId));
  walk(DocumentMenu().items, "document " + std::to_string(DocumentMenu().resourceId));
  for (const auto& bar : {MainToolbarDef(), SimToolbarDef()}) {
    out << "toolbar " << bar.resourceId << " " << bar.controlId << " " << bar.title << (bar.visible ? "" : " hidden")
        << ":";
    for (int id : bar.buttons) out << " " << id;
    out << "\n";
    for (const auto& [id, text] : bar.texts) out << "  text " << id << " " << text << "\n";
    for (const auto& [id, tip] : bar.tips) out << "  tip " << id << " " << tip << "\n";
    for (const auto& [id, items] : bar.dropMenus) {
      out << "  drop " << id << ":";
      for (const auto& it : items) out << " " << it.id << " " << it.caption;
      out << "\n";
    }
  }
  for (int id : AllCommandIds()) {
    std::string prompt = CommandPrompt(id);
    for (char& c : prompt)
      if (c == '\n') c = '|';
    out << id << " \"" << CommandCaption(id) << "\" \"" << prompt << "\""
        << (app.HasHandler(id) ? " handled" : "") << (app.QueryCommandRule(id).handled ? " ruled" : "") << "\n";
  }
  return out.str();
}

}  // namespace

// The dump of the declarations is kept in tests/data/commands.txt, so that a changed command shows
// in review; after a deliberate change, write the new dump there (the failure prints it).
TEST(CommandTable, DeclarationsMatchTheRecordedDump) {
  AppHarness h;
  ASSERT_TRUE(h.started);
  const std::string dump = DumpCommands(*h.app);
  const char* dir = std::getenv("QEV_TEST_DATA");
  ASSERT_NE(dir, nullptr);
  std::ifstream in(std::string(dir) + "/commands.txt", std::ios::binary);
  std::stringstream recorded;
  recorded << in.rdbuf();
  EXPECT_EQ(recorded.str(), dump) << "new dump:\n" << dump;
}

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

// File > Close and Window > New Window work whenever no run is pending; the bars' commands
// are greyed with their check marks (the bars cannot be hidden).
TEST(CommandWalk, CloseNewWindowAndTheBarsAsTheMenuGivesThem) {
  AppHarness h;
  auto* doc = dynamic_cast<CEcDoc*>(h.app->ActiveDocument());
  ASSERT_NE(doc, nullptr);
  for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
    const platform::CmdUI ui = h.app->QueryCommandUI(id);
    EXPECT_FALSE(ui.enabled) << id;
    EXPECT_EQ(ui.check, 1) << id;
  }
  for (int id : {ID_FILE_CLOSE, ID_WINDOW_NEW}) {
    EXPECT_TRUE(h.app->QueryCommandUI(id).enabled) << id;
    doc->m_runRequested = 1;
    EXPECT_FALSE(h.app->QueryCommandUI(id).enabled) << id;
    doc->m_runRequested = 0;
  }
  // A second window on the same document.
  ASSERT_TRUE(h.app->DispatchCommand(ID_WINDOW_NEW));
  ASSERT_EQ(h.frame()->Children().size(), 2u);
  EXPECT_EQ(h.app->Documents().size(), 1u);
  EXPECT_EQ(h.frame()->Children()[1]->GetDocument(), doc);
  EXPECT_EQ(doc->Views().size(), 2u);
  // Close asks about unsaved data once; "No" keeps both windows, "Yes" closes the document.
  g_warnOverwrite = 1;
  doc->m_dataSaved = 0;
  h.host->boxAnswers.push_back(platform::kIdNo);
  h.app->DispatchCommand(ID_FILE_CLOSE);
  EXPECT_EQ(h.host->boxes.size(), 1u);
  EXPECT_EQ(h.frame()->Children().size(), 2u);
  h.host->boxAnswers.push_back(platform::kIdYes);
  h.app->DispatchCommand(ID_FILE_CLOSE);
  EXPECT_EQ(h.host->boxes.size(), 2u);
  EXPECT_TRUE(h.frame()->Children().empty());
  EXPECT_TRUE(h.app->Documents().empty());
}
