// Every command of the main frame's menus and toolbars: an enabled command has a handler.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/resources.h"
#include "app_harness.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "circuitsim/impsim.h"
#include "instrument/runflags.h"
#include "support/build_tree.h"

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
    for (const auto& [id, mark] : bar.marks) out << "  mark " << id << " " << mark << "\n";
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
  std::ifstream in(build_tree::TestData() + "/commands.txt", std::ios::binary);
  ASSERT_TRUE(in) << build_tree::TestData() << "/commands.txt";
  std::stringstream recorded;
  recorded << in.rdbuf();
  EXPECT_EQ(recorded.str(), dump) << "new dump:\n" << dump;
}

// The access key of a caption ("Re&verse Scan" gives 'v'), 0 when it has none.
char AccessKey(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

// Within each menu, and among the menus of each bar, no two captions share an access key
// (Alt+C R must reach one command), read from the recorded form of the declarations.
TEST(CommandTable, AccessKeysAreUniqueWithinEachMenu) {
  AppHarness h;
  ASSERT_TRUE(h.started);
  std::istringstream dump(DumpCommands(*h.app));
  std::map<std::string, std::map<char, std::string>> keys;  // menu path: key -> caption
  std::string clashes;
  auto take = [&](const std::string& menu, const std::string& caption) {
    const char k = AccessKey(caption);
    if (!k) return;
    auto [it, fresh] = keys[menu].emplace(k, caption);
    if (!fresh) clashes += menu + ": '" + k + "' in \"" + it->second + "\" and \"" + caption + "\"\n";
  };
  std::set<std::string> popups;
  for (std::string line; std::getline(dump, line);) {
    // "document 738/&Control 32793 &Run Experiment\tF5"
    if (line.rfind("frame ", 0) != 0 && line.rfind("document ", 0) != 0) continue;
    const auto menuEnd = line.find(' ', line.find('/'));
    const std::string menu = line.substr(0, menuEnd);
    const auto slash = menu.find('/');
    if (popups.insert(menu).second) take(menu.substr(0, slash), menu.substr(slash + 1));
    std::string rest = line.substr(menuEnd + 1);
    if (rest == "----") continue;
    const std::string caption = rest.substr(rest.find(' ') + 1);
    take(menu, caption.substr(0, caption.find('\t')));
  }
  EXPECT_GT(keys.size(), 10u);
  EXPECT_EQ(clashes, "");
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

// The commands a user can reach now: those of the menu shown and of the toolbars shown.
std::set<int> Reachable(const platform::HeadlessHost& host) {
  std::set<int> ids;
  std::function<void(const std::vector<platform::MenuItem>&)> walk = [&](const auto& items) {
    for (const auto& it : items) {
      if (it.IsPopup()) walk(it.popup);
      else if (it.id) ids.insert(it.id);
    }
  };
  walk(host.menu.items);
  for (const auto& [id, bar] : host.toolbars) {
    if (!bar.visible) continue;
    for (int b : bar.buttons)
      if (b) ids.insert(b);
    for (const auto& [button, items] : bar.dropMenus) walk(items);
  }
  return ids;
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
  const size_t boxes = h.host->boxes.size();  // start-up's, about the port
  h.host->boxAnswers.push_back(platform::kIdNo);
  h.app->DispatchCommand(ID_FILE_CLOSE);
  EXPECT_EQ(h.host->boxes.size(), boxes + 1);
  EXPECT_EQ(h.frame()->Children().size(), 2u);
  h.host->boxAnswers.push_back(platform::kIdYes);
  h.app->DispatchCommand(ID_FILE_CLOSE);
  EXPECT_EQ(h.host->boxes.size(), boxes + 2);
  EXPECT_TRUE(h.frame()->Children().empty());
  EXPECT_TRUE(h.app->Documents().empty());
}
// What a user could notice of a command: a dialog, a box, a file or page set-up dialog, a
// beep, a print, a clipboard copy, a repaint, a new title or status text, windows or bars
// shown or gone, the program ending, a changed menu state (a check mark, a greyed command),
// a request to the run in progress.
std::string Noticeable(AppHarness& h, const std::set<int>& ids) {
  platform::HeadlessHost& host = h.host.get();
  std::ostringstream out;
  int paints = 0;
  for (const auto& [view, n] : host.invalidations) paints += n;
  for (const auto& [view, n] : host.overlayUpdates) paints += n;
  out << host.dialogsOpened.size() << " " << host.boxes.size() << " " << host.fileDialogs.size() << " "
      << host.pageSetups << " " << host.beeps.size() << " " << host.printedPages.size() << " "
      << host.clipboardCopies << " " << paints << " " << host.windowTitle << " " << host.children.size() << " "
      << host.quit << "|";
  const RunControl& c = h.app->m_runControl;
  out << c.stopRequested << c.pauseRequested << c.reverseScanRequested << c.zeroCurrentRequested
      << c.zeroTimeRequested << "|";
  for (const std::string& t : host.statusTexts) out << t << "|";
  for (const auto& [id, bar] : host.toolbars) out << id << (bar.visible ? "+" : "-");
  out << "|";
  for (int id : ids) {
    const platform::CmdUI ui = h.app->QueryCommandUI(id);
    out << ui.enabled << ui.check;
  }
  return out.str();
}

// Every command of the menus and toolbars shown that is enabled does something a user can see
// when chosen (dialogs answered with Cancel, boxes with their default button, file dialogs
// cancelled): none is enabled only to do nothing. Checked with a new document, with the data
// of every technique drawn, and with a sweep running.
TEST(CommandWalk, EveryEnabledCommandShowsAnEffect) {
  struct State {
    std::string name;
    int technique;
    bool data, pending;
  };
  std::vector<State> states = {{"new document", 0, false, false}, {"run pending", 0, true, true}};
  for (int t = 0; t <= 43; ++t) states.push_back({"technique " + std::to_string(t), t, true, false});
  std::unique_ptr<AppHarness> h;
  std::string faults;
  for (const State& st : states) {
    // The state set afresh before each command, on a fresh program when one changed more.
    auto set = [&]() -> CEcDoc* {
      if (!h) {
        h = std::make_unique<AppHarness>();
        h->host->paintOnPump = false;  // a requested run or simulation stays requested
        h->host->fakeClock = true;     // waits for a silent instrument pass at once
        h->host->dialogHandler = [](platform::Dialog& d) { d.Command(platform::kIdcCancel); };
      }
      auto* doc = dynamic_cast<CEcDoc*>(h->app->ActiveDocument());
      if (!doc) return nullptr;
      doc->m_technique = doc->m_params.m_technique = st.technique;
      // The scanning-probe techniques on a model with a positioner.
      if (st.technique >= 23 && st.technique <= 25) doc->m_model = doc->m_params.m_model = 3210;
      doc->m_pointCount = doc->m_plotPointCount = st.data ? 200 : 0;
      doc->m_dataDrawn = st.data ? 1 : 0;
      doc->m_runRequested = st.pending ? 1 : 0;
      doc->m_simRequested = 0;
      RunControl& c = h->app->m_runControl;
      c.active = c.reverseScanAllowed = st.pending ? 1 : 0;
      c.stopRequested = c.pauseRequested = c.reverseScanRequested = 0;
      c.zeroCurrentRequested = c.zeroTimeRequested = 0;
      return doc;
    };
    set();
    for (int id : Reachable(h->host.get())) {
      CEcDoc* doc = set();
      if (!doc) {
        h.reset();
        doc = set();
      }
      ASSERT_NE(doc, nullptr);
      const std::set<int> ids = Reachable(h->host.get());
      if (!h->app->QueryCommandUI(id).enabled) continue;
      const std::string before = Noticeable(*h, ids);
      h->app->DispatchCommand(id);
      if (Noticeable(*h, ids) == before)
        faults += st.name + ": " + std::to_string(id) + " \"" + CommandCaption(id) + "\"\n";
      // Documents opened or closed, the program ended, the circuit editor entered: start again.
      if (h->host->quit || h->host->children.size() != 1 || g_docCommandsLocked || g_impSimMode) {
        g_docCommandsLocked = g_impSimMode = 0;
        h.reset();
      }
    }
  }
  h.reset();
  EXPECT_EQ(faults, "");
}

namespace {

// Command 32997 is in no menu, toolbar or key; reached all the same, its handler and its
// update handler only say that they should not be reached, and the state stays as it was.
TEST(CommandTable, TestVtkCommandOnlySaysSo) {
  AppHarness h;
  ASSERT_TRUE(h.started);
  EXPECT_EQ(AllCommandIds().count(ID_GRAPHICS_TESTVTK), 0u);
  h.host->boxes.clear();
  const platform::CmdUI ui = h.app->QueryCommandUI(ID_GRAPHICS_TESTVTK);
  EXPECT_TRUE(ui.enabled);
  EXPECT_EQ(ui.check, 0);
  EXPECT_FALSE(ui.textSet);
  ASSERT_EQ(h.host->boxes.size(), 1u);
  EXPECT_EQ(h.host->LastBoxText(), "CEcDoc::OnUpdateGraphicsTestvtk - should not be here");
  EXPECT_TRUE(h.app->DispatchCommand(ID_GRAPHICS_TESTVTK));
  ASSERT_EQ(h.host->boxes.size(), 2u);
  EXPECT_EQ(h.host->LastBoxText(), "CEcDoc::OnGraphicsTestvtk - should not be here");
}

}  // namespace
