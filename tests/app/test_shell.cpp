#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/winmgr.h"
#include "app_harness.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "instrument/runflags.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "support/own_run_control.h"

TEST(CommandLine, MacroSwitchAndFileNames) {
  struct Case {
    std::vector<std::string> args;
    int hasMacro;
    std::string macro, file;
    CCommandLineInfoQEV::Shell shell;
  } cases[] = {
      {{"-runmacro:/tmp/a.mcr"}, 1, "/tmp/a.mcr", "", CCommandLineInfoQEV::Shell::FileNew},
      {{"-RUNMACRO:/tmp/a.mcr"}, 0, "", "", CCommandLineInfoQEV::Shell::FileNew},
      {{"-runmacro:"}, 1, "", "", CCommandLineInfoQEV::Shell::FileNew},
      {{"/data/cv.bin", "-runmacro:m.mcr"}, 1, "m.mcr", "/data/cv.bin", CCommandLineInfoQEV::Shell::FileOpen},
      {{"-p", "x.bin"}, 0, "", "x.bin", CCommandLineInfoQEV::Shell::FilePrint},
  };
  for (const auto& c : cases) {
    CCommandLineInfoQEV info;
    info.Parse(c.args);
    EXPECT_EQ(info.m_hasMacro, c.hasMacro);
    EXPECT_EQ(info.m_macroPath, c.macro);
    EXPECT_EQ(info.m_fileName, c.file);
    EXPECT_EQ(info.m_shellCommand, c.shell);
  }
}

namespace {
// A small CV data file at path.
void WriteSmallDataFile(const std::string& path) {
  TestDoc doc;
  doc.m_params.m_technique = 0;
  doc.m_params.m_highE = 0.1f;
  doc.m_params.m_lowE = -0.1f;
  doc.m_params.m_initE = 0.1f;
  doc.m_params.m_si = 0.01f;
  doc.m_pointCount = doc.m_lastIndex = 20;
  doc.m_firstIndex = 0;
  for (int i = 0; i < 20; ++i) doc.m_workY[i] = 1e-6f * static_cast<float>(i);
  doc.m_saveMode = 2;
  doc.m_savePath = path;
  ASSERT_TRUE(doc.SaveData());
}
}  // namespace

// A data file and a macro named together, in either order: the file opens, the macro does not
// run and a box says why; without a display nobody could close the program, which ends with
// the code of a macro that did not finish.
TEST(CommandLine, AMacroBesideADataFileIsNotRunAndTheBoxSaysWhy) {
  for (bool fileFirst : {true, false}) {
    SCOPED_TRACE(fileFirst ? "file first" : "macro first");
    AppHarness h({}, false);
    const std::string data = h.home.path("good.bin"), macroPath = h.home.path("list.mcr");
    WriteSmallDataFile(data);
    std::ofstream(macroPath) << "mbox:the macro ran\n";
    h.app->args = {data, "-runmacro:" + macroPath};
    if (!fileFirst) std::swap(h.app->args[0], h.app->args[1]);
    ASSERT_TRUE(h.started = h.app->InitInstance());
    ASSERT_NE(h.app->ActiveDocument(), nullptr);
    EXPECT_EQ(h.app->ActiveDocument()->PathName(), data);
    ASSERT_FALSE(h.host->boxes.empty());
    EXPECT_EQ(h.host->boxes.back().spec.caption, "Macro");
    EXPECT_EQ(h.host->LastBoxText(), "The macro " + macroPath +
                                         " is not run: a macro named on the command line runs only when no data file "
                                         "is named there.\nThe data file " +
                                         data + " is opened without it.");
    for (const auto& b : h.host->boxes) EXPECT_EQ(b.spec.text.find("the macro ran"), std::string::npos);
    EXPECT_TRUE(h.app->QuitRequested());
    EXPECT_EQ(h.app->ExitCode(), kExitMacroUnfinished);
  }
}

TEST(CommandLine, AMacroIsTakenOnlyWithoutAFileName) {
  AppHarness h({}, false);
  CCommandLineInfoQEV withFile;
  withFile.Parse({"cv.bin", "-runmacro:m.mcr"});
  h.app->SetStartupMacro(withFile);
  EXPECT_EQ(h.app->GetStartupMacro(), "");
  CCommandLineInfoQEV alone;
  alone.Parse({"-runmacro:m.mcr"});
  h.app->SetStartupMacro(alone);
  EXPECT_EQ(h.app->GetStartupMacro(), "m.mcr");
}

TEST(Startup, FirstStartCreatesTheProfileAndExitWritesItsKeys) {
  std::string ini;
  {
    AppHarness h;
    ASSERT_TRUE(h.started);
    ini = h.app->ProfilePath();
    EXPECT_EQ(ini, h.home.path("qev.ini"));
    EXPECT_EQ(h.app->m_versionChanged, 1);
    EXPECT_EQ(h.app->m_toolbarLayoutOutdated, 1);
    EXPECT_EQ(h.app->m_modelChanged, 1);
    EXPECT_EQ(h.app->GetTempFilePath(), h.home.path("qev.tmp"));
    EXPECT_TRUE(h.host->mainShown);
    EXPECT_EQ(h.host->children.size(), 1u);  // File > New made the first document
    EXPECT_EQ(h.host->menu.resourceId, 738);
    ASSERT_TRUE(h.host->toolbars.count(59392));
    EXPECT_TRUE(h.host->toolbars[59392].visible);
    EXPECT_FALSE(h.host->toolbars[412].visible);
    EXPECT_EQ(h.host->statusTexts.size(), 2u);
    h.app->ExitInstance();
    platform::Profile p(ini);
    EXPECT_EQ(p.GetInt("Program", "Version", 0), 1405);
    EXPECT_EQ(p.GetInt("Help", "useOld", -1), 0);
    EXPECT_EQ(p.GetInt("Instrument", "Model", -1), g_model);
    EXPECT_EQ(p.GetInt("Instrument", "Ext", -1), g_modelExt);
    EXPECT_TRUE(p.HasKey("Startup", "HideWin8PinTip"));
    EXPECT_TRUE(p.HasKey("Startup", "AutoscanDisabled"));
  }
}

TEST(Startup, ProfileKeysDecideTheFlags) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;  // "Section/Key", value
    int versionChanged, modelChanged, useOld;
  } cases[] = {
      {{{"Program/Version", "1405"}, {"Instrument/Model", std::to_string(g_model)},
        {"Instrument/Ext", std::to_string(g_modelExt)}}, 0, 0, 0},
      {{{"Program/Version", "1404"}}, 1, 1, 0},
      {{{"Program/Version", "1405"}, {"Instrument/Model", std::to_string(g_model)}}, 0, 1, 0},  // Ext absent
      {{{"Help/useOld", "1"}}, 1, 1, 0},  // no .hlp file: HTML help stays
      {{{"Help/useOld", "2"}}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    TempHome home;
    platform::Profile p(home.path("qev.ini"));
    p.CreateUtf16();
    for (auto& [k, v] : c.keys) {
      auto slash = k.find('/');
      p.WriteString(k.substr(0, slash), k.substr(slash + 1), v);
    }
    platform::ScopedHeadlessHost host;
    InstallRunnerHooks();
    CEcApp app;
    app.SetWindowSystem(&host.get());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.m_versionChanged, c.versionChanged);
    EXPECT_EQ(app.m_modelChanged, c.modelChanged);
    EXPECT_EQ(app.m_useOldHelp, c.useOld);
    app.ExitInstance();
    EXPECT_EQ(p.GetInt("Help", "useOld", -1), 0);
  }
}

TEST(Startup, DamagedProfileGivesDefaultsAndIsRewritten) {
  TempHome home;
  {
    std::ofstream out(home.path("qev.ini"), std::ios::binary);
    out << "\x01\x02\x03 not a profile \xff\xfe\n[Program\nVersion=1405\n";
  }
  platform::ScopedHeadlessHost host;
  InstallRunnerHooks();
  CEcApp app;
  app.SetWindowSystem(&host.get());
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.m_versionChanged, 1);
  app.ExitInstance();
  platform::Profile p(home.path("qev.ini"));
  EXPECT_TRUE(p.IsSound());
  EXPECT_EQ(p.GetInt("Program", "Version", 0), 1405);
}

// Starts the program on a profile of these bytes, which it must say is damaged and where it kept it.
static void StartsOnADamagedProfile(const TempHome& home, const std::string& bytes) {
  std::ofstream(home.path("qev.ini"), std::ios::binary) << bytes;
  platform::ScopedHeadlessHost host;
  InstallRunnerHooks();
  CEcApp app;
  app.SetWindowSystem(&host.get());
  ASSERT_TRUE(app.InitInstance());
  ASSERT_FALSE(host->boxes.empty());
  EXPECT_EQ(host->boxes.front().spec.text, "The profile file " + home.path("qev.ini") + " is damaged.\nIt is kept as " +
                                               home.path("qev (damaged).ini") +
                                               "; a new one is written with the keys of its sound lines.");
  app.ExitInstance();
}

// Random bytes are a damaged profile whatever their size (lines that happen to hold a '='
// made some pass for keys): said at start, and the profile is made anew.
TEST(Startup, RandomBytesAreADamagedProfileAtAnySize) {
  for (const auto& [size, seed] : {std::pair<std::size_t, std::uint32_t>{258, 8}, {2018, 43}}) {
    SCOPED_TRACE(size);
    TempHome home;
    std::string bytes(size, '\0');
    std::uint32_t x = seed;  // xorshift: the same bytes at every run
    for (char& c : bytes) x ^= x << 13, x ^= x >> 17, x ^= x << 5, c = static_cast<char>(x);
    StartsOnADamagedProfile(home, bytes);
    EXPECT_TRUE(platform::Profile(home.path("qev.ini")).IsSound());
  }
}

// A damaged profile (one byte changed in a UTF-16 file) is kept beside under a name of its own,
// said in the box, and the new profile keeps the keys of its sound lines; a key under a damaged
// section line has no section to go to.
TEST(Startup, DamagedProfileIsKeptBesideAndItsSoundKeysStay) {
  const std::string text =
      "[Program]\r\nVersion=1404\r\n[Ports]\r\nCOM1=/dev/ttyS5\r\n[Macro]\r\nForceQuitPhrase=abc\r\n";
  struct Case {
    const char* what;
    const char* at;  // the character changed (to a control character)
    bool com1, phrase;
  } cases[] = {
      {"a key line", "Version", true, true},
      {"the line of a key", "ForceQuit", true, false},
      {"a section line", "Macro]", true, false},
      {"the first section line", "Program]", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    std::string bytes = platform::Utf8ToUtf16le(text);
    const std::size_t at = 2 * text.find(c.at) + 2;  // the second character's low byte
    bytes[at] = static_cast<char>(bytes[at] & 0x1F);
    StartsOnADamagedProfile(home, bytes);
    std::ifstream in(home.path("qev (damaged).ini"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    platform::Profile p(home.path("qev.ini"));
    EXPECT_TRUE(p.IsSound());
    EXPECT_EQ(p.GetString("Ports", "COM1"), c.com1 ? "/dev/ttyS5" : "");
    EXPECT_EQ(p.GetString("Macro", "ForceQuitPhrase"), c.phrase ? "abc" : "");
    EXPECT_EQ(p.GetInt("Program", "Version", 0), 1405);
  }
}

TEST(Startup, UnwritableProfileIsReportedOnce) {
  TempHome home;
  std::string dir = home.path("ro");
  std::filesystem::create_directory(dir);
  setenv("QEV_HOME", dir.c_str(), 1);
  platform::ResetProgramDir();
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (access(dir.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore permissions";
  platform::ScopedHeadlessHost host;
  InstallRunnerHooks();
  CEcApp app;
  app.SetWindowSystem(&host.get());
  ASSERT_TRUE(app.InitInstance());
  app.ExitInstance();
  int reports = 0;
  for (auto& b : host->boxes)
    if (b.spec.text.find("cannot be written") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
}

TEST(Frames, ClosingIsRefusedDuringARun) {
  AppHarness h;
  h.app->m_runControl.active = 1;
  EXPECT_FALSE(h.frame()->OnClose());
  EXPECT_EQ(h.host->LastBoxText(),
            "Please terminate the present experiment or simulation before closing the application.");
  EXPECT_EQ(h.host->boxes.back().spec.caption, "Warning");
  auto* child = h.frame()->ActiveChild();
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(h.app->CloseChild(child));
  EXPECT_EQ(h.host->LastBoxText(), "Please terminate experiment or simulation before close this window.");
  EXPECT_EQ(h.host->children.size(), 1u);
  h.app->m_runControl.active = 0;
  EXPECT_TRUE(h.frame()->OnClose());
  EXPECT_TRUE(h.host->children.empty());
}

// The documents and the frames share the application's run control: a run asked for from the
// menu keeps the frames open, and Stop reaches the record that the runner polls.
TEST(Frames, ADocumentsRunIsTheApplications) {
  AppHarness h;
  h.host->paintOnPump = false;  // the run stays asked for: its paint is held back
  h.app->DispatchCommand(ID_CONTROL_RUN_EXPERIMENT);
  EXPECT_EQ(h.app->m_runControl.active, 1);
  EXPECT_FALSE(h.frame()->OnClose());
  auto* doc = dynamic_cast<CEcDoc*>(h.app->ActiveDocument());
  ASSERT_NE(doc, nullptr);
  doc->m_run.runStarted = 1;  // as the run entry marks a run it has begun
  h.app->DispatchCommand(ID_CONTROL_STOP_RUN);
  EXPECT_EQ(h.app->m_runControl.stopRequested, 1);
}

// File > Exit asks about every window before it closes any: Cancel at the unsaved one keeps all
// three open (the saved one opened after it too); Yes closes them all without a second question.
TEST(Frames, ExitAsksAboutEveryWindowBeforeClosingAny) {
  AppHarness h;
  auto* unsaved = dynamic_cast<CEcDoc*>(h.app->ActiveDocument());
  ASSERT_NE(unsaved, nullptr);
  unsaved->m_dataSaved = 0;
  ASSERT_NE(h.app->NewDocument(), nullptr);  // saved (empty)
  ASSERT_NE(h.app->NewWindow(), nullptr);    // a second window on it
  g_warnOverwrite = 1;                       // (a new document reads the settings file)
  const std::string exitBox = "Present data has not been saved! Quit without saving?!";
  h.host->boxes.clear();
  h.host->boxAnswers.push_back(platform::kIdCancel);
  h.app->DispatchCommand(ID_APP_EXIT);
  EXPECT_FALSE(h.app->QuitRequested());
  EXPECT_EQ(h.host->children.size(), 3u);
  EXPECT_EQ(h.app->Documents().size(), 2u);
  ASSERT_EQ(h.host->boxes.size(), 1u);
  EXPECT_EQ(h.host->boxes[0].spec.text, exitBox);

  h.host->boxAnswers.push_back(platform::kIdYes);
  h.app->DispatchCommand(ID_APP_EXIT);
  EXPECT_TRUE(h.app->QuitRequested());
  EXPECT_TRUE(h.host->children.empty());
  EXPECT_EQ(h.host->boxes.size(), 2u);
  g_warnOverwrite = 0;
}

TEST(Frames, CircuitEditorTogglesTheToolbarsAndLocksTheDocument) {
  AppHarness h;
  g_lastTechnique = 14;
  h.app->DispatchCommand(ID_EDITOR_REQUEST);
  EXPECT_EQ(g_impSimMode, 1);
  EXPECT_EQ(g_docCommandsLocked, 1);
  EXPECT_FALSE(h.host->toolbars[59392].visible);
  EXPECT_TRUE(h.host->toolbars[412].visible);
  EXPECT_FALSE(h.app->QueryCommandUI(ID_VIEW_CUSTOMIZE).enabled);
  // Closing the program leaves the editor first, then closes the documents in the same pass.
  EXPECT_TRUE(h.frame()->OnClose());
  EXPECT_EQ(g_impSimMode, 0);
  EXPECT_EQ(g_docCommandsLocked, 0);
  EXPECT_TRUE(h.host->toolbars[59392].visible);
  g_lastTechnique = 0;
  g_editorExitPending = 0;
}

TEST(Frames, TallWindowBecomesEightByFive) {
  AppHarness h({}, false);
  h.host->mainRect = {0, 0, 800, 1000};
  ASSERT_TRUE(h.app->InitInstance());
  EXPECT_EQ(h.host->mainRect.Width(), 800);
  EXPECT_EQ(h.host->mainRect.Height(), 500);
}

// A document window's resize records its size and runs no nested message loop: the window
// system delivers it while it walks the frame's children, and pending deletions must wait.
TEST(Frames, ResizeRecordsTheSizeWithoutPumping) {
  AppHarness h;
  auto* child = dynamic_cast<CChildFrame*>(h.frame()->ActiveChild());
  ASSERT_NE(child, nullptr);
  int pumps = 0;
  h.host->onPump = [&] { ++pumps; };
  child->OnSize(640, 480);
  h.host->onPump = nullptr;
  EXPECT_EQ(pumps, 0);
  EXPECT_EQ(g_viewWidth, 640);
  EXPECT_EQ(g_viewHeight, 480);
  EXPECT_EQ(child->m_clientRect.right, 640);
}

TEST(Frames, HelpWithoutAFileSaysSo) {
  AppHarness h;
  h.frame()->ShowHelpContext(738);
  EXPECT_EQ(h.host->LastBoxText(), "Cannot find the " + h.home.path("qev.chm") +
                                       " Help file. Check to see that the file exists on your disk. If it doesn't, "
                                       "you need to reinstall it.");
  EXPECT_EQ(h.host->boxes.back().spec.caption, "Help");
  // Help Topics: only the "Cannot find ..." box, no message about how help is routed.
  const size_t before = h.host->boxes.size();
  h.app->DispatchCommand(ID_HELP_INDEX);
  ASSERT_EQ(h.host->boxes.size(), before + 1);
  EXPECT_EQ(h.host->LastBoxText().rfind("Cannot find the ", 0), 0u);
  // About names the program, its version and the configured model.
  h.host->dialogScripts.push_back([&](platform::Dialog& d) {
    const std::string text = d.GetText(1685) + "\n" + d.GetText(1687);
    EXPECT_NE(text.find("QEV Electrochemical Workstation, version "), std::string::npos) << text;
    EXPECT_NE(text.find(platform::Format("QEV%d", g_model)), std::string::npos) << text;
    d.Command(platform::kIdcOk);
  });
  h.app->DispatchCommand(ID_APP_ABOUT);
  EXPECT_TRUE(h.host->dialogScripts.empty());
  h.app->OnHelpOldHelp();  // no .hlp file: the error names it and HTML help stays
  EXPECT_EQ(h.host->LastBoxText(), h.home.path("qev.hlp"));
  EXPECT_EQ(h.host->boxes.back().spec.caption, "Error: File Not Found");
  EXPECT_EQ(h.app->UseOldHelp(), 0);
}

// Graphics > Copy to Clipboard copies the main window's band between the toolbar and the
// status bar (every document window in it), not one view's picture.
TEST(Frames, CopyToClipboardTakesTheMainWindowBand) {
  AppHarness h;
  h.host->mainRect = {0, 0, 800, 600};
  h.app->DispatchCommand(32822);
  EXPECT_EQ(h.host->clipboardCopies, 1);
  EXPECT_EQ(h.host->clipboardBand, (platform::Rect{0, 27, 800, 580}));
  const size_t boxes = h.host->boxes.size();
  h.host->mainRect = {0, 0, 800, 47};  // no room below the bars: nothing copied, nothing said
  h.app->DispatchCommand(32822);
  EXPECT_EQ(h.host->clipboardCopies, 1);
  EXPECT_EQ(h.host->boxes.size(), boxes);
  h.host->mainRect = {0, 0, 800, 600};
  h.host->clipboardAvailable = false;
  h.app->DispatchCommand(32822);
  EXPECT_EQ(h.host->LastBoxText(), "Can not copy to the clipboard.");
}

// The File menu's recent files: each file opened or saved as data goes to the top of a list of
// eight, numbered above Exit; a click opens its file; one that is gone leaves the list with a
// message; the list is kept in the profile for the next start.
TEST(RecentFiles, EightNewestAboveExitKeptInTheProfile) {
  AppHarness h;
  auto* doc = dynamic_cast<CEcDoc*>(h.app->ActiveDocument());
  ASSERT_NE(doc, nullptr);
  doc->m_pointCount = doc->m_lastIndex = 20;
  for (int i = 0; i < 20; ++i) doc->m_workX[i] = 0.01f * i, doc->m_workY[i] = 1e-6f * i;
  doc->m_saveMode = 2;
  std::vector<std::string> files;
  for (int k = 0; k < 10; ++k) {
    files.push_back(h.home.path("cv" + std::to_string(k) + ".bin"));
    doc->m_savePath = files.back();
    ASSERT_TRUE(doc->SaveData());
  }
  // The recent files of the File menu, in menu order, and what stands after them.
  auto listed = [&] {
    std::vector<std::string> shown;
    for (const auto& top : h.frame()->CurrentMenu().items) {
      if (top.caption != "&File") continue;
      const auto& items = top.popup;
      size_t i = 0;
      while (i < items.size() && items[i].id != ID_FILE_MRU_FILE1) ++i;
      for (; i < items.size() && items[i].id == ID_FILE_MRU_FILE1 + static_cast<int>(shown.size()); ++i)
        shown.push_back(items[i].caption);
      // A separator, then Exit.
      if (!shown.empty()) EXPECT_TRUE(i + 1 < items.size() && items[i].IsSeparator() && items[i + 1].id == ID_APP_EXIT);
    }
    return shown;
  };
  auto caption = [&](int number, const std::string& path) { return "&" + std::to_string(number) + " " + path; };
  EXPECT_TRUE(listed().empty());
  for (const std::string& f : files) ASSERT_NE(h.app->OpenDocumentFile(f), nullptr) << f;
  std::vector<std::string> expected;
  for (int k = 0; k < 8; ++k) expected.push_back(caption(k + 1, files[static_cast<size_t>(9 - k)]));
  EXPECT_EQ(listed(), expected);
  // Saved as data: at the top. A click on entry 3 opens cv7.bin and brings it to the top.
  h.host->fileAnswers.push_back({h.home.path("saved")});
  doc->OnFileSaveAs();
  EXPECT_EQ(listed().front(), caption(1, h.home.path("saved.bin")));
  const size_t docs = h.app->Documents().size();
  h.app->DispatchCommand(ID_FILE_MRU_FILE1 + 2);  // saved.bin, cv9.bin, cv8.bin, ...
  ASSERT_EQ(h.app->Documents().size(), docs + 1);
  EXPECT_EQ(h.app->Documents().back()->PathName(), files[8]);
  EXPECT_EQ(listed().front(), caption(1, files[8]));
  // A file that is gone: said, and off the list; the others move up.
  std::filesystem::remove(files[9]);
  ASSERT_EQ(listed()[2], caption(3, files[9]));
  h.app->DispatchCommand(ID_FILE_MRU_FILE1 + 2);
  EXPECT_EQ(h.app->Documents().size(), docs + 1);
  EXPECT_NE(h.host->LastBoxText().find(files[9]), std::string::npos) << h.host->LastBoxText();
  EXPECT_NE(h.host->LastBoxText().find("taken off the list of recent files"), std::string::npos);
  const std::vector<std::string> after = listed();
  ASSERT_EQ(after.size(), 7u);
  EXPECT_EQ(after[2], caption(3, files[7]));
  // The next start shows the same list, read from the profile.
  h.app->ExitInstance();
  h.app.reset();
  h.app = std::make_unique<CEcApp>();
  h.app->SetWindowSystem(&h.host.get());
  ASSERT_TRUE(h.app->InitInstance());
  EXPECT_EQ(listed(), after);
}

TEST(FileOpen, MissingNamesGetTheFilterExtension) {
  AppHarness h;
  std::string base = h.home.path("typed");
  std::ofstream(base + ".txt") << "x";
  std::vector<std::string> opened;
  // Every chosen name is handed to the document, which refuses a file it cannot open.
  h.host->fileAnswers.push_back({base});
  h.app->OnFileOpen();
  ASSERT_FALSE(h.host->fileDialogs.empty());
  EXPECT_TRUE(h.host->fileDialogs.back().multiSelect);
  EXPECT_EQ(h.host->fileDialogs.back().filters.size(), 4u);
  EXPECT_EQ(h.host->LastBoxText(), "Can not open file for read.\n" + base + ".bin");  // first filter: .bin
  EXPECT_EQ(h.app->Documents().size(), 1u);
}

// A chosen file that is not a data file is said and opens no window (no empty data set
// under its name); the data files chosen with it open as usual.
TEST(FileOpen, AFileThatIsNotDataOpensNoWindow) {
  AppHarness h;
  const std::string junk = h.home.path("junk.bin"), good = h.home.path("good.bin");
  std::ofstream(junk, std::ios::binary) << "PK\x03\x04 not a data file at all";
  WriteSmallDataFile(good);
  const std::size_t before = h.app->Documents().size();
  h.host->fileAnswers.push_back({junk, good});
  h.app->OnFileOpen();
  ASSERT_FALSE(h.host->boxes.empty());
  bool said = false;
  for (const auto& b : h.host->boxes) said = said || b.spec.text == "Not a proper data file.";
  EXPECT_TRUE(said);
  ASSERT_EQ(h.app->Documents().size(), before + 1);
  const platform::Document* opened = h.app->Documents().back();
  EXPECT_EQ(opened->PathName(), good);
  EXPECT_EQ(opened->Title(), "good.bin");
  for (const auto& d : h.app->Documents()) EXPECT_NE(d->PathName(), junk);
}

TEST(WindowsDialog, SaveOnlyWarnsAndButtonsFollowTheSelection) {
  AppHarness h;
  h.app->NewDocument();
  h.app->NewDocument();
  CMFCWindowsManagerDialogQEV dlg(*h.frame(), false);
  h.host->dialogScripts.push_back([&](platform::Dialog& d) {
    auto& w = static_cast<CMFCWindowsManagerDialogQEV&>(d);
    EXPECT_EQ(w.Listed().size(), 3u);
    w.SelectItems({2});
    EXPECT_TRUE(w.IsEnabled(w.IDC_ACTIVATE));
    EXPECT_FALSE(w.IsEnabled(w.IDC_CASCADE));
    EXPECT_TRUE(w.IsEnabled(w.IDC_MINIMIZE));
    w.Command(w.IDC_SAVE);
    EXPECT_EQ(h.host->LastBoxText(), "Data not saved. Please use the Save As command.");
    EXPECT_FALSE(w.Ended());
    w.SelectItems({0, 1, 2});
    EXPECT_FALSE(w.IsEnabled(w.IDC_ACTIVATE));
    EXPECT_TRUE(w.IsEnabled(w.IDC_TILE_VERT));
    w.Command(w.IDC_CLOSE_WINDOWS);
    EXPECT_TRUE(w.Listed().empty());
    w.Command(platform::kIdcCancel);
  });
  dlg.DoModal();
  EXPECT_TRUE(h.host->children.empty());
}

TEST(WindowsDialog, ARefusingWindowStopsTheClosePass) {
  AppHarness h;
  h.app->NewDocument();
  h.app->NewDocument();
  CMFCWindowsManagerDialogQEV dlg(*h.frame(), false);
  h.host->dialogScripts.push_back([&](platform::Dialog& d) {
    auto& w = static_cast<CMFCWindowsManagerDialogQEV&>(d);
    w.SelectItems({0, 1, 2});
    h.app->m_runControl.active = 1;  // every window refuses while a run is active
    size_t before = h.host->boxes.size();
    w.Command(w.IDC_CLOSE_WINDOWS);
    h.app->m_runControl.active = 0;
    EXPECT_EQ(w.Listed().size(), 3u);
    EXPECT_EQ(h.host->boxes.size(), before + 1);  // only the last listed was asked
    w.Command(platform::kIdcCancel);
  });
  dlg.DoModal();
  EXPECT_EQ(h.host->children.size(), 3u);
}

// Window > New Window on one document: its windows are told apart by a number after its title,
// in the tabs and title bars, the main title and the Windows dialog; closing renumbers them,
// and the last one left shows the title alone.
TEST(WindowsDialog, TheWindowsOfOneDocumentAreNumbered) {
  AppHarness h;
  platform::Document* doc = h.app->ActiveDocument();
  ASSERT_NE(doc, nullptr);
  doc->SetTitle("impA.bin");
  ASSERT_NE(h.app->NewWindow(), nullptr);
  ASSERT_NE(h.app->NewWindow(), nullptr);
  auto titles = [&] {
    std::string listed, bars;
    CMFCWindowsManagerDialogQEV dlg(*h.frame(), false);
    h.host->dialogScripts.push_back([&](platform::Dialog& d) {
      for (const std::string& s : d.Control(CMFCWindowsManagerDialogQEV::IDC_LIST).items) listed += s + "|";
      d.Command(platform::kIdcCancel);
    });
    dlg.DoModal();
    for (platform::ChildFrame* c : h.frame()->Children()) bars += h.host->childTitles[c] + "|";
    EXPECT_EQ(listed, bars);
    return listed;
  };
  EXPECT_EQ(titles(), "impA.bin:1|impA.bin:2|impA.bin:3|");
  EXPECT_NE(h.host->windowTitle.find("impA.bin:3"), std::string::npos) << h.host->windowTitle;
  doc->SetTitle("impB.bin");  // Save As names every window anew
  EXPECT_EQ(titles(), "impB.bin:1|impB.bin:2|impB.bin:3|");
  ASSERT_TRUE(h.app->CloseChild(h.frame()->Children()[1]));
  EXPECT_EQ(titles(), "impB.bin:1|impB.bin:2|");
  ASSERT_TRUE(h.app->CloseChild(h.frame()->Children()[0]));
  EXPECT_EQ(titles(), "impB.bin|");
  const std::string& main = h.host->windowTitle;
  EXPECT_TRUE(main.size() >= 8 && main.compare(main.size() - 8, 8, "impB.bin") == 0) << main;
}

// After Tile Vertically of some windows (the others become icons), after closing a tiled
// window and after making the active window an icon, the active document is one of the
// windows the user sees, and the main title names it.
TEST(WindowsDialog, TheActiveWindowIsOneTheUserSees) {
  AppHarness h;
  h.app->NewDocument();
  h.app->NewDocument();
  h.app->NewDocument();
  const std::vector<platform::ChildFrame*> w = h.frame()->Children();
  ASSERT_EQ(w.size(), 4u);
  for (size_t i = 0; i < w.size(); ++i) w[i]->GetDocument()->SetTitle("cv" + std::to_string(i));
  auto shown = [&] {
    platform::ChildFrame* a = h.frame()->ActiveChild();
    if (!a) return std::string("none");
    const std::string name = a->GetDocument()->Title();
    if (h.host->IsChildMinimized(*a)) return name + " (an icon)";
    if (h.host->activeChild != a) return name + " (not the host's)";
    return name;
  };
  auto windows = [&](std::function<void(CMFCWindowsManagerDialogQEV&)> act) {
    CMFCWindowsManagerDialogQEV dlg(*h.frame(), true);
    h.host->dialogScripts.push_back([&](platform::Dialog& d) {
      act(static_cast<CMFCWindowsManagerDialogQEV&>(d));
      d.Command(platform::kIdcCancel);
    });
    dlg.DoModal();
  };
  // The last window is active; the first two are tiled.
  windows([](CMFCWindowsManagerDialogQEV& d) {
    d.SelectItems({0, 1});
    d.Command(d.IDC_TILE_VERT);
  });
  EXPECT_EQ(shown(), "cv1");
  EXPECT_NE(h.host->windowTitle.find("cv1"), std::string::npos) << h.host->windowTitle;
  // The tiled window closed with its X: the other tiled one, not an icon opened later.
  EXPECT_TRUE(h.app->CloseChild(w[1]));
  EXPECT_EQ(shown(), "cv0");
  // Tiled again with the third; the active one made an icon.
  windows([](CMFCWindowsManagerDialogQEV& d) {
    d.SelectItems({0, 1});
    d.Command(d.IDC_TILE_VERT);
  });
  EXPECT_EQ(shown(), "cv0");
  windows([](CMFCWindowsManagerDialogQEV& d) {
    d.SelectItems({0});
    d.Command(d.IDC_MINIMIZE);
  });
  EXPECT_EQ(shown(), "cv2");
}

// A macro's words act on the window as its menu commands do: "tech" that drops the present
// data redraws the window without their curves; after "save" the window and the main title
// name the file saved, as after File > Save As.
TEST(MacroWindow, TechRedrawsAndSaveTitlesTheWindow) {
  AppHarness h;
  auto* doc = dynamic_cast<CEcDoc*>(h.app->ActiveDocument());
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->Views().size(), 1u);
  platform::View* view = doc->Views().front();
  auto line = [&](const std::string& l) {
    doc->m_macro.line = l;
    return doc->ExecMacroCommand();
  };
  auto data = [&] {
    doc->m_pointCount = doc->m_lastIndex = 50;
    for (int i = 0; i < 50; ++i) doc->m_workX[i] = 0.01f * i, doc->m_workY[i] = 1e-6f * i;
    doc->CopyParamsToData();
  };
  g_warnOverwrite = 0;
  data();
  const int before = h.host->invalidations[view];
  EXPECT_EQ(line("tech:lsv"), 1);
  EXPECT_FALSE(doc->HasData());
  EXPECT_GT(h.host->invalidations[view], before);
  EXPECT_EQ(doc->Title(), "Empty");

  data();
  const std::string path = h.home.path("mac1");
  EXPECT_EQ(line("save:" + path), 1);
  EXPECT_TRUE(platform::FileExists(path + ".bin"));
  EXPECT_EQ(doc->Title(), path + ".bin");
  EXPECT_EQ(doc->m_fileName, path + ".bin");
  EXPECT_EQ(doc->m_modelShown, 0);
}
