// The document's interpreter: value words, file words, the starters' guards and forcequit.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/ecdoc.h"
#include "app/macrowords.h"
#include "base/settings.h"
#include "datafile/datafile.h"
#include "instrument/run.h"
#include "macro/macrocheck.h"
#include "macro/macrofile.h"
#include "macro/macroline.h"
#include "macro_doc_fixture.h"
#include "platform/app.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "setup/techedit.h"
#include "setup/techselect.h"
#include "support/temp_home.h"

namespace {

class MacroDoc : public MacroDocFixture {};

TEST_F(MacroDoc, ValueWordsStoreTheirNumbers) {
  ExperimentParams& p = doc->m_params;
  MacroRunOptions& mo = doc->m_run.macro;
  struct Case {
    const char* line;
    std::function<float()> field;
    float expected;
  } cases[] = {
      {"EI : +0.25 V", [&] { return p.m_initE; }, 0.25f},
      {"ei:0.25", [&] { return p.m_probeE; }, 0.25f},
      {"ev1:0.8", [&] { return p.m_highE; }, 0.8f},
      {"el=-0.3", [&] { return p.m_lowE; }, -0.3f},
      {"e2:0.1", [&] { return p.m_substrateE; }, 0.1f},
      {"e3:0.2", [&] { return p.m_stepE[2]; }, 0.2f},
      {"e8:0.4", [&] { return mo.e8Word; }, 0.4f},
      {"cl:2.5", [&] { return p.m_sweepSegments; }, 2.5f},
      {"si:0.002", [&] { return p.m_dataInterval; }, 0.002f},
      {"bept:30", [&] { return p.m_holdTime; }, 30.0f},
      {"cl3:7", [&] { return p.m_impCycles[7]; }, 7.0f},
      {"pn:P", [&] { return p.m_initPolarity; }, 1.0f},
      {"pn:x", [&] { return p.m_initPolarity; }, 1.0f},
      {"pn:n", [&] { return p.m_initPolarity; }, 0.0f},
      {"sens:2e-6", [&] { return p.m_sensitivity; }, 1e-5f},
      {"sens:2e-6", [&] { return float(p.m_sensIndex); }, 4.0f},
      {"sens:1.0005e-6", [&] { return float(p.m_sensIndex); }, 5.0f},
      {"sens:5", [&] { return p.m_sensitivity; }, 0.1f},
      {"sens2:1e-9", [&] { return p.m_sensitivity2; }, 1e-9f},
      {"sens3:1e-9", [&] { return p.m_sensitivity; }, 0.1f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    p.m_autoSens = 1;
    EXPECT_EQ(Line(c.line), 1);
    EXPECT_FLOAT_EQ(c.field(), c.expected);
  }
  // The explicit potentials clear their open-circuit options; ev1 leaves them.
  mo.eho = mo.eio = 1;
  p.m_ocpCenter = 1;
  Line("ev1:0.5");
  EXPECT_EQ(mo.eho, 1);
  Line("eh:0.5");
  Line("ei:0");
  EXPECT_EQ(mo.eho + mo.eio + p.m_ocpCenter, 0);
  // Impedance - Time: the impedance list starts with "Automatic".
  Line("tech:impt");
  Line("sens:1e-7");
  EXPECT_EQ(p.m_sensIndex, 6);
  EXPECT_EQ(p.m_impSensIndex[1], 7);
  Line("tech:DPP");
  EXPECT_EQ(p.m_technique, 6);
  EXPECT_EQ(p.m_polarographic, 1);
  // Message words see the filtered text; unknown words and empty lines go on silently.
  host->boxes.clear();
  EXPECT_EQ(Line("mbox:Change electrode!"), 1);
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text, "Changeelectrode");
  EXPECT_EQ(host->boxes[0].spec.caption, "Inform");
  EXPECT_EQ(Line("nosuchword:1"), 1);
  EXPECT_EQ(Line(""), 1);
  EXPECT_EQ(Line("end"), 0);
  EXPECT_EQ(host->boxes.size(), 1u);
}

// A number word's argument as a user writes it: checker and interpreter read the same value or
// refuse the same line. A comma is never dropped (1,5 would run as 15); after the number the
// word's own unit may stand, with or without a blank, in any case; other letters, another
// notation or nothing are refused with a message that says what is wrong.
TEST_F(MacroDoc, NumberWordsAreTakenAsWrittenOrRefused) {
  ExperimentParams& p = doc->m_params;
  struct Word {
    const char* name;
    const char* number;  // a value inside the word's range
    float value;
    const char* unit;   // as the parameter dialogs show it; "" for a count
    const char* units;  // as the message names them
    std::function<float()> field;
  } words[] = {
      {"ei", "0.5", 0.5f, "V", " in V", [&] { return p.m_initE; }},
      {"v", "0.1", 0.1f, "V/s", " in V/s", [&] { return p.m_scanRate; }},
      {"qt", "5", 5.0f, "s", " in s", [&] { return p.m_quietTime; }},
      {"st", "20", 20.0f, "s", " in s", [&] { return p.m_runTime; }},
      {"si", "0.002", 0.002f, "V", " in V", [&] { return p.m_dataInterval; }},  // of CV, the technique in force
      {"freq", "25", 25.0f, "Hz", " in Hz", [&] { return p.m_freq; }},
      {"sens", "1e-6", 1e-6f, "A/V", " in A/V", [&] { return p.m_sensitivity; }},
      {"dept", "30", 30.0f, "sec", " in s", [&] { return p.m_depTime; }},
      {"for", "3", 3.0f, "", "", [&] { return float(doc->m_macro.loopCount); }},
  };
  enum Outcome { kValue, kComma, kNotNumber, kMissing };
  struct Spelling {
    std::string text;  // N: the word's number, U: its unit, u: the unit in lower case
    Outcome outcome;
  } spellings[] = {
      {"N", kValue},         {" +N ", kValue},     {"N\t", kValue},       {"N # comment", kValue},
      {"NU", kValue},        {"N U", kValue},      {" N  U ", kValue},    {"N u", kValue},
      {"1,5", kComma},       {"0,5", kComma},      {"5,0", kComma},       {"1,000", kComma},
      {"N,", kComma},        {",N", kComma},       {"N U,", kComma},      {"0x10", kNotNumber},
      {"N.2.3", kNotNumber}, {"Nabc", kNotNumber}, {"N abc", kNotNumber}, {"N mU", kNotNumber},
      {"N kHz", kNotNumber}, {"nan", kNotNumber},  {"inf", kNotNumber},   {"Ne", kNotNumber},
      {"N+1", kNotNumber},   {"1/2", kNotNumber},  {"1:30", kNotNumber},  {"N U U", kNotNumber},
      {"N ohm", kNotNumber}, {"", kMissing},       {"  ", kMissing},
  };
  auto fill = [](std::string t, const Word& w) {
    std::string out;
    for (char c : t) {
      if (c == 'N') out += w.number;
      else if (c == 'U') out += w.unit;
      else if (c == 'u') out += platform::ToLower(w.unit);
      else out += c;
    }
    return out;
  };
  for (const Word& w : words) {
    for (const Spelling& sp : spellings) {
      // For a word without a unit "N U U" is its number alone.
      const Outcome outcome = w.unit[0] == 0 && sp.text == "N U U" ? kValue : sp.outcome;
      const std::string arg = fill(sp.text, w), line = std::string(w.name) + ":" + arg;
      SCOPED_TRACE(line);
      // The checker.
      host->boxes.clear();
      CMacroChecker c;
      c.m_text = line;
      EXPECT_EQ(c.CheckMacro(), outcome == kValue ? 1 : 0);
      const std::string checked = host->LastBoxText();
      // The interpreter, on the same line (a loop from an earlier row is over).
      host->boxes.clear();
      doc->m_macro.loopActive = 0;
      const std::int32_t ran = Line(macro::CutComment(line));
      const std::string shown = macro::TrimSpaces(arg);
      std::string why;
      switch (outcome) {
        case kValue:
          EXPECT_EQ(checked, "");
          EXPECT_EQ(ran, 1);
          EXPECT_TRUE(host->boxes.empty()) << host->LastBoxText();
          EXPECT_FLOAT_EQ(w.field(), w.value);
          continue;
        case kComma:
          why = "Parameter \"" + shown +
                "\": the comma is not read. Write the decimal mark as a point (0.5, not 0,5), without thousands "
                "separators.";
          break;
        case kNotNumber: why = "Parameter \"" + shown + "\" is not a number" + w.units + "."; break;
        case kMissing: why = std::string("Parameter missing: a number") + w.units + " is needed."; break;
      }
      EXPECT_EQ(checked, "Error in line 1: " + line + "\n" + why);
      EXPECT_EQ(ran, 0);
      EXPECT_EQ(host->LastBoxText(), "The macro stops at the line " + macro::CutComment(line) + "\n" + why);
    }
  }
  // Every number word of the interpreter refuses a comma, before it acts (no instrument is asked).
  for (const std::string& w : MacroCheckWords()) {
    if (!FindMacroNumberWord(w)) continue;
    SCOPED_TRACE(w);
    host->boxes.clear();
    doc->m_macro.loopActive = 0;
    EXPECT_EQ(Line(w + ":1,5"), 0);
    EXPECT_NE(host->LastBoxText().find("the comma is not read"), std::string::npos) << host->LastBoxText();
  }
}

// The unit a number word may be written with is the one its parameter dialog shows for the
// technique in force: each word is run with a mark value, and the dialog of every technique a
// macro can select, opened on the parameters it left, shows the mark under a label whose unit
// is the one the checker and the interpreter take.
TEST_F(MacroDoc, EachUnitIsTheOneTheDialogOfTheTechniqueShows) {
  const float kMark = 7.25f;
  const ExperimentParams start = doc->m_params;
  auto unitOf = [](const std::string& label) {
    const std::size_t open = label.rfind('('), close = label.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
    const std::string unit = label.substr(open + 1, close - open - 1);
    return platform::EqualsNoCase(unit, "sec") || unit == "S" ? std::string("s") : unit;
  };
  int shown = 0;
  for (const std::string& w : MacroCheckWords()) {
    const MacroNumberWord* nw = FindMacroNumberWord(w);
    // The words that wait or talk to the instrument set no parameter.
    if (!nw || nw->units.empty() || w == "purge" || w == "stir" || w == "delay") continue;
    for (int t = 0; t < kTechniqueCount; ++t) {
      CM2360 sel;
      sel.m_technique = t;
      const TechniqueEditor* ed = FindTechniqueEditor(t);
      if (!ed || !sel.IsTechniqueAvailable()) continue;
      std::set<std::string> units;
      for (bool second : {false, true}) {
        if (second && !ed->second) continue;
        doc->m_params = start;
        ASSERT_EQ(MacroWordTable().at(w)(*doc, "", kMark), 1);
        CParam32D p;
        static_cast<ExperimentParams&>(p) = doc->m_params;
        p.m_technique = t;
        TechDialogMembers m;
        if (ed->before) ed->before(p, second);
        for (const auto& c : ed->copies)
          if (c.Applies(second)) c.in(p, m);
        if (ed->in) ed->in(p, m, second);
        for (const auto& f : (second ? ed->second() : ed->first()).fields)
          if (const float* v = f.FloatIn(m); v && *v == kMark) units.insert(unitOf(f.label));
      }
      if (units.empty()) continue;
      ++shown;
      SCOPED_TRACE(w + " for technique " + std::to_string(t));
      ASSERT_EQ(units.size(), 1u);
      EXPECT_EQ(std::string(MacroWordUnits(w, t)), *units.begin());
    }
  }
  EXPECT_GT(shown, 300);

  // The interpreter checks a unit against the technique in force as it runs, "tech" lines included.
  EXPECT_EQ(Line("si:0.0005 s"), 0);
  EXPECT_EQ(host->LastBoxText(),
            "The macro stops at the line si:0.0005 s\nParameter \"0.0005 s\" is not a number in V.");
  EXPECT_EQ(Line("tech:ca"), 1);
  EXPECT_EQ(Line("si:0.0005 s"), 1);
  EXPECT_FLOAT_EQ(doc->m_params.m_si, 0.0005f);
}

// The A.C. impedance words: mode, band sensitivity codes (index + 2), points per
// decade truncated (kept where the impedance dialog keeps each band), the DC bias option.
TEST_F(MacroDoc, ImpedanceWordsSetModeBandsAndBias) {
  ExperimentParams& p = doc->m_params;
  struct Case {
    const char* line;
    const std::int32_t* field;
    std::int32_t expected;
  } cases[] = {
      {"impsens3:1e-6", &p.m_impSensIndex[3], 7},   {"impsens3:0", &p.m_impSensIndex[3], 0},
      {"impsens3:1.0005e-6", &p.m_impSensIndex[3], 7}, {"impsens3:1.002e-6", &p.m_impSensIndex[3], 6},
      {"impsens0:-1e-6", &p.m_impSensIndex[0], 6},  {"impsens10:1e-9", &p.m_impSensIndex[10], 10},
      {"ip10:12.7", &p.m_impPointsPerDecade[5], 12}, {"ip1m:3", &p.m_impPointsPerDecade[10], 3},
      {"ip00001:9.9999", &p.m_impPointsPerDecade[4], 9}, {"ibias:2", &p.m_biasDc, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Line(c.line), 1);
    EXPECT_EQ(*c.field, c.expected);
  }
  Line("impsens5:1e-4");
  Line("impautosens");
  for (const std::int32_t s : p.m_impSensIndex) EXPECT_EQ(s, 0);
  Line("impsf");
  EXPECT_EQ(p.m_impMode, 1);
  EXPECT_EQ(p.m_impFtMode, 0);
  Line("impft");
  EXPECT_EQ(p.m_impMode, 0);
  EXPECT_EQ(p.m_impFtMode, 1);
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(MacroDoc, TestModeLoopsAndFolders) {
  // Without data nothing is written: the save says so and stops the macro, the loop's
  // numbered name composed; the text save alike.
  Run("folder: c:\\data\\\nfor:3\nsave:run1.bin\nnext\nmbox:done");
  EXPECT_EQ(doc->m_macro.fileName, "/data/run11.bin");
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->LastBoxText(), "No data available.");
  EXPECT_EQ(g_macroRunning, 0);
  host->boxes.clear();
  Run("folder: " + home.dir() + "\ntsave:t\nmbox:never");
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->LastBoxText(), "No data available.");
  EXPECT_FALSE(platform::FileExists(home.path("t.txt")));
  // In test mode the multiplexer is left alone (no link error).
  host->boxes.clear();
  Run("macrotest\nmch:9\nmrcon\nrun\nmbox:done");
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->LastBoxText(), "done");
  // A second "for" inside the body stops the macro with error 28.
  host->boxes.clear();
  Run("for:2\nfor:2\nmbox:never\nnext\nnext");
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text, "Only one layer of For...Next loop is allowed.\nMacro command is terminated.");
  // Without test mode a multiplexer word on a dead link stops the macro with "Link failed.".
  host->boxes.clear();
  doc->m_macro.testMode = 0;
  Run("mch:3\nmbox:never");
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text, "Link failed.");
}

TEST_F(MacroDoc, SecondMacroIsRefusedWhileOneRuns) {
  const std::string path = home.path("m.txt");
  ASSERT_TRUE(macro::WriteMacroFile(path, false, "mbox:second"));
  g_macroRunning = 1;
  doc->RunMacroFile(path);
  g_macroText = "mbox:third";
  doc->RunMacro();
  g_macroRunning = 0;
  ASSERT_EQ(host->boxes.size(), 2u);
  for (const auto& b : host->boxes) EXPECT_EQ(b.spec.caption, "Macro Error");
  // Once the first has ended the file runs.
  host->boxes.clear();
  doc->RunMacroFile(path);
  EXPECT_EQ(host->LastBoxText(), "second");
  // A macro file that fails its check does not run.
  ASSERT_TRUE(macro::WriteMacroFile(path, false, "mbox:x\nbad:1"));
  host->boxes.clear();
  doc->RunMacroFile(path);
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.caption, "Macro Error");
}

// A macro file saved by a UTF-8 editor saves under the name it gives, letters past the code
// page included; a file in the code page still saves under its own letters.
TEST_F(MacroDoc, MacroFilesSaveUnderTheNamesTheyGive) {
  doc->m_pointCount = 3;
  for (int i = 0; i < 3; ++i) doc->m_workX[i] = doc->m_workY[i] = doc->m_dataX[i] = doc->m_dataY[i] = float(i);
  g_warnOverwrite = 0;
  struct Case {
    std::string save, file;
  } cases[] = {
      {"save: my run \xC3\xBC \xE9\x9B\xBB\xE6\xB1\xA0", "my run \xC3\xBC \xE9\x9B\xBB\xE6\xB1\xA0.bin"},
      {"save: caf\xE9", "caf\xC3\xA9.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = home.path("m.txt");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "folder: " + home.dir() + "\r\n" + c.save + "\r\n";
    host->boxes.clear();
    doc->RunMacroFile(path);
    EXPECT_TRUE(host->boxes.empty()) << host->LastBoxText();
    EXPECT_TRUE(platform::FileExists(home.path(c.file)));
  }
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(home.dir()))
    if (e.path().extension() == ".bin") names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 2u);
}

TEST_F(MacroDoc, LoopSavesNeverReplaceNumberedFilesSilently) {
  // Some present data to save.
  doc->m_pointCount = 3;
  for (int i = 0; i < 3; ++i) doc->m_workX[i] = doc->m_workY[i] = doc->m_dataX[i] = doc->m_dataY[i] = float(i);
  g_warnOverwrite = 0;
  Run("folder: " + home.dir() + "\nfor:2\nsave:r\nnext");
  ASSERT_TRUE(platform::FileExists(home.path("r1.bin")));
  ASSERT_TRUE(platform::FileExists(home.path("r2.bin")));
  const auto size = std::filesystem::file_size(home.path("r1.bin"));
  std::ofstream(home.path("r1.bin"), std::ios::trunc) << "keep";
  host->boxes.clear();
  Run("folder: " + home.dir() + "\nfor:2\nsave:r\nnext");
  ASSERT_FALSE(host->boxes.empty());
  EXPECT_EQ(host->boxes[0].spec.text, "File " + home.path("r1.bin") + " already exists.");
  EXPECT_EQ(std::filesystem::file_size(home.path("r1.bin")), 4u);
  // With "fileoverride" the loop may replace them.
  Run("fileoverride\nfolder: " + home.dir() + "\nfor:2\nsave:r\nnext");
  EXPECT_EQ(std::filesystem::file_size(home.path("r1.bin")), size);
}

// A "save" that writes nothing says why once and ends the macro as a failed step: a disk
// too full for the file (a 4 KB limit on the size of a file written) keeps the earlier file,
// and says so only where there was one; a name that leaves the chosen folder is refused at run
// time as well as by the check.
TEST_F(MacroDoc, SavesThatWriteNothingEndTheMacroAsAFailedStep) {
  doc->m_pointCount = 2000;  // far more than 4 KB of points
  for (int i = 0; i < 2000; ++i) doc->m_workX[i] = doc->m_workY[i] = doc->m_dataX[i] = doc->m_dataY[i] = float(i);
  g_warnOverwrite = 0;
  std::filesystem::create_directories(home.path("data"));
  const std::string folder = home.path("data"), keep = home.path("data/keep.bin");
  std::ofstream(keep) << "earlier";
  struct Case {
    const char* save;
    bool full;
    std::string caption, text;
  } cases[] = {
      {"save:keep", true, "Error",
       "Can not write the data file (File too large):\n" + keep +
           "\nThe data have not been saved; an earlier file of that name is unchanged."},
      {"save:fresh", true, "Error",
       "Can not write the data file (File too large):\n" + folder + "/fresh.bin\nThe data have not been saved."},
      {"tsave:fresh", true, "Error",
       "The file could not be written completely (File too large):\n" + folder +
           "/fresh.txt\nThe listing has not been saved."},
      {"save:../../x", false, "Macro Error",
       "File name ../../x leaves the folder " + folder + ": give a name inside it."},
      {"save:/tmp/x", false, "Macro Error",
       "File name /tmp/x leaves the folder " + folder + ": give a name inside it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save);
    host->boxes.clear();
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (c.full) {
      rlimit small = before;
      small.rlim_cur = 4096;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    Run("fileoverride\nfolder: " + folder + "\n" + c.save + "\nmbox:not reached");
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].spec.caption, c.caption);
    EXPECT_EQ(host->boxes[0].spec.text, c.text);
    EXPECT_EQ(doc->m_macro.failures, 1);
  }
  std::ifstream in(keep);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "earlier");
  EXPECT_FALSE(platform::FileExists(home.path("x.bin")));
  EXPECT_FALSE(platform::FileExists(folder + "/fresh.bin") || platform::FileExists(folder + "/fresh.txt"));
  for (auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".~qev"), std::string::npos) << e.path();
  // Saved in the folder, the same data go on to the next line; an absolute name inside the
  // folder is in it.
  for (const std::string& name : {std::string("keep"), folder + "/abs"}) {
    host->boxes.clear();
    Run("fileoverride\nfolder: " + folder + "\nsave:" + name + "\nmbox:next");
    EXPECT_EQ(host->LastBoxText(), "next");
    EXPECT_EQ(doc->m_macro.failures, 0);
  }
  EXPECT_TRUE(platform::FileExists(folder + "/abs.bin"));
}

// A run's data that a macro's save could not write (a read-only file, a numbered file of a loop
// that exists, a name that leaves the folder) are kept in a file of their own in the program
// folder, one per failure, and the box says where; the files the user had stay as they were.
TEST_F(MacroDoc, AnUnsavedRunIsKeptInAFileOfItsOwn) {
  doc->m_pointCount = 5;
  for (int i = 0; i < 5; ++i) doc->m_workX[i] = doc->m_workY[i] = doc->m_dataX[i] = doc->m_dataY[i] = float(i + 1);
  g_warnOverwrite = 0;
  std::filesystem::create_directories(home.path("data"));
  const std::string folder = home.path("data");
  std::ofstream(folder + "/ro.bin") << "earlier";
  std::filesystem::permissions(folder + "/ro.bin", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
  std::ofstream(folder + "/n1.bin") << "earlier";
  struct Case {
    const char* lines;
    std::string first;  // the failure's box
  } cases[] = {
      {"fileoverride\nsave:ro",
       "Can not write the data file (ro.bin is read-only):\n" + folder +
           "/ro.bin\nThe data have not been saved; an earlier file of that name is unchanged."},
      {"for:1\nsave:n\nnext", "File " + folder + "/n1.bin already exists."},
      {"save:../x", "File name ../x leaves the folder " + folder + ": give a name inside it."},
  };
  std::set<std::string> kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    host->boxes.clear();
    doc->m_dataSaved = 0;  // as a run leaves them
    Run("folder: " + folder + "\n" + c.lines + "\nmbox:not reached");
    ASSERT_EQ(host->boxes.size(), 2u);
    EXPECT_EQ(host->boxes[0].spec.text, c.first);
    const std::string& text = host->boxes[1].spec.text;
    const std::string lead = "The data of the run are kept in:\n" + home.dir() + "/unsaved run ";
    ASSERT_EQ(text.rfind(lead, 0), 0u) << text;
    const std::string path = text.substr(text.find('\n') + 1);
    EXPECT_TRUE(kept.insert(path).second) << path;
    CDataFile r(static_cast<std::size_t>(doc->m_arrayLength));
    r.m_typeWord = g_cfgMagic;
    r.m_filePath = path;
    ASSERT_EQ(r.ReadBinaryFile(), 1) << path;
    EXPECT_EQ(r.m_pointCount, 5);
    EXPECT_EQ(r.m_y[4], 5.0f);
  }
  for (const char* name : {"/ro.bin", "/n1.bin"}) {
    std::ifstream in(folder + name);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "earlier") << name;
  }
  // Data already saved are not kept again.
  host->boxes.clear();
  doc->m_dataSaved = 1;
  Run("folder: " + folder + "\nfileoverride\nsave:ro");
  EXPECT_EQ(host->boxes.size(), 1u);
}

TEST_F(MacroDoc, ForceQuitNeedsItsPhraseFromTheSettings) {
  platform::App app;
  app.SetWindowSystem(&host.get());
  Run("forcequit:yes i am sure\nmbox:after");
  EXPECT_FALSE(app.QuitRequested());
  EXPECT_EQ(host->LastBoxText(), "after");
  host->boxes.clear();
  Run("forcequit: SNISWBIWPJ\nmbox:after");
  EXPECT_TRUE(app.QuitRequested());
  EXPECT_EQ(app.ExitCode(), 0);
  EXPECT_TRUE(host->boxes.empty());  // the macro ended with the word
  // The phrase is a setting of the profile.
  platform::Profile profile(platform::ReplaceExtension(platform::ProgramPath(), ".ini"));
  profile.WriteString("Macro", "ForceQuitPhrase", "yes i am sure");
  platform::App app2;
  Run("forcequit: sniswbiwpj");
  EXPECT_FALSE(app2.QuitRequested());
  Run("forcequit: yes i am sure");
  EXPECT_TRUE(app2.QuitRequested());
}

}  // namespace
