// The checker: the message of each bad line, file checks, and the loop's numbered names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/techname.h"
#include "macro/macrocheck.h"
#include "macro/macrofile.h"
#include "macro/macroline.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"
#include "support/message_table.h"
#include "support/temp_home.h"

namespace {

struct Checked {
  int passed;
  std::string box;  // text of the error box; empty when none
  std::string caption;
};

Checked Check(const std::string& text, const std::string& folder = {}, int fileOverride = 0) {
  platform::ScopedHeadlessHost host;
  CMacroChecker c;
  c.m_text = text;
  c.m_folder = folder;
  c.m_fileOverride = fileOverride;
  Checked r;
  r.passed = c.CheckMacro();
  if (!host->boxes.empty()) {
    r.box = host->boxes.back().spec.text;
    r.caption = host->boxes.back().spec.caption;
  }
  return r;
}

TEST(MacroCheck, BadLinesGetTheirMessages) {
  TempHome home;
  struct Case {
    const char* text;
    const char* box;  // "" = passes
  } cases[] = {
      {"sens:1e-13", "Error in line 1: sens:1e-13\nParameter range between 0.000000 and 0.100000."},
      {"ei:10", ""},
      {"ei:10.001", "Error in line 1: ei:10.001\nParameter range between -10.000000 and 10.000000."},
      {"for:0", "Error in line 1: for:0\nParameter range between 1.000000 and 99999.000000."},
      {"mch:65", "Error in line 1: mch:65\nParameter range between 1.000000 and 64.000000."},
      // What is not a number is refused as such, not read as 0 (which the range holds).
      {"ei:nan", "Error in line 1: ei:nan\nParameter \"nan\" is not a number in V."},
      {"ei:-Inf", "Error in line 1: ei:-Inf\nParameter \"-Inf\" is not a number in V."},
      {"qt:infinity", "Error in line 1: qt:infinity\nParameter \"infinity\" is not a number in s."},
      {"ei:1e999", "Error in line 1: ei:1e999\nParameter range between -10.000000 and 10.000000."},
      {"ei:-0.2", ""},
      // A number too small for a float is 0, whatever the case of its exponent.
      {"qt:1E-999\nqt:1e-999\nei:-1E-999 V\nei:0.0000000000000000000000000000000000000000000001", ""},
      {"qt:1E999", "Error in line 1: qt:1E999\nParameter range between 0.000000 and 1000000.000000."},
      // The whole argument is the number, with the word's unit or none: signs, a leading point,
      // blanks and comments around it pass.
      {"EI : +0.5 V\nei: +.25 V\nei:.25v", ""},
      {"ei: +.25 ; comment\nei:-0.5 # comment\nei = 1e-1", ""},
      {"ei:1,5",
       "Error in line 1: ei:1,5\nParameter \"1,5\": the comma is not read. Write the decimal mark as a "
       "point (0.5, not 0,5), without thousands separators."},
      {"ei:0.5 mV", "Error in line 1: ei:0.5 mV\nParameter \"0.5 mV\" is not a number in V."},
      {"ei:10.001 V", "Error in line 1: ei:10.001 V\nParameter range between -10.000000 and 10.000000."},
      {"tech:cv", ""},
      {"tech:secm", "Error in line 1: tech:secm\nInvalid technique for this model."},
      {"tech:xyz", "Error in line 1: tech:xyz\nInvalid technique for this model."},
      {"pn:P\ndir:Z\nsecmmode:ci", ""},
      {"pn:x", "Error in line 1: pn:x\nParameter should be <p> or <n>."},
      {"dir:w", "Error in line 1: dir:w\nParameter should be <x>, <y> or <z>."},
      {"secmmode:q", "Error in line 1: secmmode:q\nParameter should be <i> or <E>."},
      {"file:", "Error in line 1: file:\nFilename has to be provided."},
      {"save:   ", "Error in line 1: save:   \nFilename has to be provided."},
      {"// note\n\\ x\n-- y\n\n# only a comment", ""},
      {"ei:0.1\nxyz:1", "Error in line 2: xyz:1\nInvalid command."},
      {"swapon\nnext\nend\nei:0 # comment", ""},
      {"ei:0.5 # bad:1\nqt:-1", "Error in line 2: qt:-1\nParameter range between 0.000000 and 1000000.000000."},
      {"forcequit:sniswbiwpj", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Checked r = Check(c.text);
    EXPECT_EQ(r.passed, c.box[0] == 0 ? 1 : 0);
    EXPECT_EQ(r.box, c.box);
    if (r.passed == 0) {
      EXPECT_EQ(r.caption, "Macro Error");
    }
  }
}

// Each checker message's name against its number and text, typed from the message table;
// the editor's file messages carry no line.
TEST(MacroCheck, EveryMessageNameStandsForItsNumberAndText) {
  CMacroChecker c;
  c.m_lineNumber = 4;
  c.m_line = "save:a";
  c.m_arg = "../a";
  c.m_folder = "/d";
  c.m_composedName = "/d/a.bin";
  c.m_composedKind = "a folder";
  const std::string line = "Error in line 4: save:a\n";
  const std::initializer_list<MessageRow> kRows = {
      {CMacroChecker::kMsgRange, 1, line + "Parameter range between 0.500000 and 2.000000."},
      {CMacroChecker::kMsgPolarity, 2, line + "Parameter should be <p> or <n>."},
      {CMacroChecker::kMsgInvalidCommand, 3, line + "Invalid command."},
      {CMacroChecker::kMsgNoFileName, 4, line + "Filename has to be provided."},
      {CMacroChecker::kMsgFileExists, 5, line + "File /d/a.bin already exists."},
      {CMacroChecker::kMsgTechniqueModel, 6, line + "Invalid technique for this model."},
      {CMacroChecker::kMsgNotMacroFile, 7, "Not a macro file."},
      {CMacroChecker::kMsgMacroExtension, 8, "File must have the extension .mcr or .txt"},
      {CMacroChecker::kMsgMacroFileExists, 9, "File exists, please select from list directory."},
      {CMacroChecker::kMsgDirection, 10, line + "Parameter should be <x>, <y> or <z>."},
      {CMacroChecker::kMsgSecmMode, 11, line + "Parameter should be <i> or <E>."},
      {CMacroChecker::kMsgCannotCreate, 12,
       line + "File /d/a.bin can not be created, please check if the file folder is valid."},
      {CMacroChecker::kMsgLeavesFolder, 13, line + "File name ../a leaves the folder /d: give a name inside it."},
      {CMacroChecker::kMsgComma, 14,
       line + "Parameter \"../a\": the comma is not read. Write the decimal mark as a point (0.5, not 0,5), without "
              "thousands separators."},
      {CMacroChecker::kMsgNotNumber, 15, line + "Parameter \"../a\" is not a number."},
      {CMacroChecker::kMsgNotAFile, 16, line + "/d/a.bin is a folder: no file can be saved under its name."},
  };
  ExpectMessageTable(kRows, [&](int code) { return c.ErrorText(code, 0.5f, 2.0f); });
}

// The ranges of the number words, one word of each range: both bounds pass, a value
// just outside either bound fails with the range message.
TEST(MacroCheck, RangesOfTheNumberWords) {
  const struct {
    const char* word;
    double low, high;
  } ranges[] = {
      {"eioef", -10, 10},     {"is12", -2, 2},          {"e8incr", -1, 1},          {"sief2incr", -0.2, 0.2},
      {"dist", -50000, 50000}, {"siswpstp2", 0, 1},     {"abortilt", 0, 2},         {"ibias", 0, 4},
      {"flt5", 0, 8},         {"tp2", 0, 10},           {"ip00001", 0, 100},        {"rpmincr", 0, 1000},
      {"modamp", 0, 3600},    {"pct3", 0, 6400},        {"sidelay", 0, 10000},      {"siqt2", 0, 50000},
      {"whin3", 0, 65535},    {"abortq", 0, 100000},    {"qt", 0, 1000000},         {"mir", 0, 1e9},
      {"iabs", 0, 0.01},      {"imax", 0, 0.1},         {"cl5", 1, 16},             {"bcorder", 1, 19},
      {"mch", 1, 64},         {"siseg2", 1, 100},       {"cl4", 1, 256},            {"mt", 1, 1024},
      {"abortchgt", 1, 3600}, {"cl1", 1, 4096},         {"o5pl", 1, 65535},         {"for", 1, 99999},
      {"bept", 1, 100000},    {"delay", 1, 1000000},    {"cl", 1, 1e14},            {"sens2", 1e-12, 0.1},
      {"ci", 5e-12, 1e-8},    {"siv2", 1e-6, 3},        {"v", 1e-6, 20000},         {"si", 2e-6, 100},
      {"fl", 1e-5, 10000},    {"freq", 1e-5, 100000},   {"maxincr", 1e-4, 1},       {"v6", 1e-4, 10},
      {"sw", 1e-4, 50},       {"pw", 1e-4, 1000},       {"fh", 1e-4, 1000000},      {"sistpsi2", 5e-4, 10},
      {"siswpsi", 0.001, 0.02}, {"incre", 0.001, 0.25}, {"amp", 0.001, 0.5},        {"incrdist", 0.001, 100},
      {"st", 0.001, 500000},  {"incrtime", 0.002, 0.2}, {"prod", 0.01, 50},         {"sipw2", 0.01, 1000},
      {"ydist", 0.01, 50000}, {"ta", 0.05, 100000},     {"tol", 0.1, 10},           {"td", 0.1, 50},
  };
  auto text = [](double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return std::string(b);
  };
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.word);
    const std::string w = r.word;
    EXPECT_EQ(Check(w + ":" + text(r.low)).passed, 1);
    EXPECT_EQ(Check(w + ":" + text(r.high)).passed, 1);
    char msg[120];
    std::snprintf(msg, sizeof msg, "Parameter range between %f and %f.", static_cast<double>(static_cast<float>(r.low)),
                  static_cast<double>(static_cast<float>(r.high)));
    const double below = r.low == 0 ? -1e-3 : r.low - std::fabs(r.low) * 0.01;
    const double above = r.high + std::fabs(r.high) * 0.01;
    for (double v : {below, above}) {
      const std::string line = w + ":" + text(v);
      EXPECT_EQ(Check(line).box, "Error in line 1: " + line + "\n" + msg);
    }
  }
}

// Every number word refuses a value with something after it, a comma, a unit not its own,
// another notation or none at all, with its line (the interpreter would have run such a line with the value its start
// gives, or 0).
TEST(MacroCheck, EveryNumberWordRefusesWhatIsNotAWholeNumber) {
  int numberWords = 0;
  for (const std::string& w : MacroCheckWords()) {
    float low = 0, high = 0;
    if (!MacroCheckRange(w, low, high)) continue;
    ++numberWords;
    for (const char* value : {"0x10", "", "0.1.2", "0.3abc", "1,5", "0.3 mV"}) {
      const std::string line = w + ":" + value;
      SCOPED_TRACE(line);
      const Checked r = Check(line);
      EXPECT_EQ(r.passed, 0);
      EXPECT_EQ(r.box.rfind("Error in line 1: " + line + "\n", 0), 0u) << r.box;
    }
  }
  EXPECT_GT(numberWords, 200);
}

// A unit after a number is the one its value has for the technique in force, as that technique's
// parameter dialog shows it: the document's as the check starts, then each "tech" line's.
TEST(MacroCheck, UnitsAreTheTechniqueInForcesOwn) {
  struct Case {
    Technique technique;  // the document's
    const char* text;
    const char* box;  // "" = passes
  } cases[] = {
      {kTechCv, "si:0.0005 s", "Error in line 1: si:0.0005 s\nParameter \"0.0005 s\" is not a number in V."},
      {kTechLsv, "si:0.0005 sec", "Error in line 1: si:0.0005 sec\nParameter \"0.0005 sec\" is not a number in V."},
      {kTechCv, "si:0.001 V\nsi:0.002 v\nsi:0.001", ""},
      {kTechCa, "si:0.0005 s\nsi:0.0005 sec\nsi:0.001", ""},
      {kTechCa, "si:0.001 V", "Error in line 1: si:0.001 V\nParameter \"0.001 V\" is not a number in s."},
      {kTechCv, "v:0.5 A/s", "Error in line 1: v:0.5 A/s\nParameter \"0.5 A/s\" is not a number in V/s."},
      {kTechCv, "v:0.5 V/s", ""},
      {kTechCpcr, "v:0.001 A/s", ""},
      {kTechCpcr, "v:0.1 V/s", "Error in line 1: v:0.1 V/s\nParameter \"0.1 V/s\" is not a number in A/s."},
      {kTechDpv, "amp:0.05 rpm", "Error in line 1: amp:0.05 rpm\nParameter \"0.05 rpm\" is not a number in V."},
      {kTechDpv, "amp:0.05 V\nmodamp:0.05 V", ""},
      {kTechHmv, "amp:0.05 rpm\nmodamp:100 rpm", ""},
      {kTechHmv, "modamp:0.05 V", "Error in line 1: modamp:0.05 V\nParameter \"0.05 V\" is not a number in rpm."},
      // The potential tables hold currents in multi-current steps; the second time table holds
      // the sweeps' final potentials of sweep-step functions.
      {kTechIstep, "is1:0.001 A\nes2:-0.001 A\ne2:0.001 A\nst7:5 s", ""},
      {kTechIstep, "es1:0.5 V", "Error in line 1: es1:0.5 V\nParameter \"0.5 V\" is not a number in A."},
      {kTechStep, "is1:0.001 A", "Error in line 1: is1:0.001 A\nParameter \"0.001 A\" is not a number in V."},
      {kTechStep, "es1:0.5 V\nef1:5 s", ""},
      {kTechSsf, "st7:0.5 V\nef1:0.5 V", ""},
      {kTechSsf, "st7:5 s", "Error in line 1: st7:5 s\nParameter \"5 s\" is not a number in V."},
      // A "tech" line changes the technique for the lines after it.
      {kTechCv, "tech:ca\nsi:0.0005 s", ""},
      {kTechCv, "si:0.002 V\ntech:ca\nsi:0.0005 s\ntech:cv\nsi:0.0005 s",
       "Error in line 5: si:0.0005 s\nParameter \"0.0005 s\" is not a number in V."},
      {kTechCv, "tech:xyz\nsi:0.0005 s", "Error in line 1: tech:xyz\nInvalid technique for this model."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    platform::ScopedHeadlessHost host;
    CMacroChecker check;
    check.m_technique = c.technique;
    check.m_text = c.text;
    EXPECT_EQ(check.CheckMacro(), c.box[0] == 0 ? 1 : 0);
    EXPECT_EQ(host->LastBoxText(), c.box);
    EXPECT_EQ(check.m_technique, c.technique);  // the next check starts from the document's again
  }
}

// Words of the interpreter that an earlier check refused or that depend on the instrument.
TEST(MacroCheck, ElectrodeWordsAndTheFurtherChannels) {
  EXPECT_EQ(Check("pcon2\npcoff2\npswapon\npswapoff\nswapon\nswapoff").passed, 1);
  EXPECT_EQ(Check("sens2:1e-9").passed, 1);
  for (int k = 3; k <= 8; ++k) {
    const std::string line = "sens" + std::to_string(k) + ":1e-9";
    SCOPED_TRACE(line);
    EXPECT_EQ(Check(line).box, "Error in line 1: " + line + "\nInvalid command.");
    // An instrument with eight working electrodes takes them, within the sensitivity range.
    platform::ScopedHeadlessHost host;
    CMacroChecker c;
    c.m_channels = 8;
    c.m_text = line;
    EXPECT_EQ(c.CheckMacro(), 1);
    c.m_text = "sens" + std::to_string(k) + ":1";
    EXPECT_EQ(c.CheckMacro(), 0);
    EXPECT_EQ(c.m_lastError, 1);
  }
}

TEST(MacroCheck, FileChecksAndTheLoopsNumberedNames) {
  TempHome home;
  const std::string dir = home.dir();
  std::ofstream(home.path("abc.bin")) << "x";
  std::ofstream(home.path("run2.txt")) << "x";

  Checked r = Check("save:abc", dir);
  EXPECT_EQ(r.passed, 0);
  EXPECT_EQ(r.box, "Error in line 1: save:abc\nFile " + dir + "/abc.bin already exists.");
  EXPECT_EQ(Check("fileoverride\nsave: abc.dat", dir).passed, 1);
  EXPECT_EQ(Check("save:abc", dir, 1).passed, 1);
  EXPECT_EQ(Check("tsave:abc", dir).passed, 1);  // abc.txt does not exist
  EXPECT_FALSE(platform::FileExists(home.path("abc.txt")));  // a passed check leaves no file

  r = Check("save:abc", dir + "/missing");
  EXPECT_EQ(r.box, "Error in line 1: save:abc\nFile " + dir +
                       "/missing/abc.bin can not be created, please check if the file folder is valid.");
  // The folder line sets the folder of later checks; a trailing separator is dropped.
  EXPECT_EQ(Check("folder: " + dir + "/missing/\nfile:q").passed, 0);

  // Inside a loop the numbered names are checked: run2.txt exists.
  r = Check("tsave:run\nfor:3\ntsave:run\nnext", dir);
  EXPECT_EQ(r.passed, 0);
  EXPECT_EQ(r.box, "Error in line 3: tsave:run\nFile " + dir + "/run2.txt already exists.");
  EXPECT_EQ(Check("for:3\nsave:run\nnext\ntsave:run", dir).passed, 1);  // after next: the plain name
}

// A name under which a folder or a fifo stands is said to be one, with "fileoverride" too (the
// check never waits on the fifo); a link to a file not made yet passes, and the check leaves the
// link as it was and makes no file where it points.
TEST(MacroCheck, AFolderOrFifoUnderASavedNameIsSaid) {
  TempHome home;
  const std::string dir = home.dir();
  std::filesystem::create_directory(home.path("data.bin"));
  ASSERT_EQ(mkfifo(home.path("pipe.txt").c_str(), 0644), 0);
  std::filesystem::create_symlink(home.path("elsewhere.bin"), home.path("ahead.bin"));
  struct Case {
    std::string text, box;
  } cases[] = {
      {"save:data",
       "Error in line 1: save:data\n" + dir + "/data.bin is a folder: no file can be saved under its name."},
      {"fileoverride\nsave:data",
       "Error in line 2: save:data\n" + dir + "/data.bin is a folder: no file can be saved under its name."},
      {"fileoverride\ntsave:pipe",
       "Error in line 2: tsave:pipe\n" + dir + "/pipe.txt is a fifo: no file can be saved under its name."},
      {"save:ahead", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Checked r = Check(c.text, dir);
    EXPECT_EQ(r.passed, c.box.empty() ? 1 : 0);
    EXPECT_EQ(r.box, c.box);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(home.path("ahead.bin")));
  EXPECT_FALSE(std::filesystem::exists(home.path("elsewhere.bin")));
}

// A name given under a chosen folder stays in it: one that climbs out of it or names a place
// elsewhere is refused before the macro starts (nothing is created outside the folder by the
// check). The resolved paths are compared: an absolute name inside the folder is in it.
TEST(MacroCheck, NamesStayInTheChosenFolder) {
  TempHome home;
  const std::string dir = home.path("data");
  std::filesystem::create_directories(home.path("data/sub"));
  for (const std::string& line :
       {std::string("save:../../x"), std::string("tsave:..\\x"), std::string("file:../x"), std::string("save: /tmp/x"),
        std::string("save:c:\\x"), "save:" + dir + "2/x", "tsave:" + dir}) {
    SCOPED_TRACE(line);
    const Checked r = Check(line, dir);
    EXPECT_EQ(r.passed, 0);
    const std::string name = macro::TrimSpaces(std::string(line).substr(std::string(line).find(':') + 1));
    EXPECT_EQ(r.box, std::string("Error in line 1: ") + line + "\nFile name " + name + " leaves the folder " + dir +
                         ": give a name inside it.");
  }
  EXPECT_FALSE(platform::FileExists(home.path("x.bin")));
  // Inside the folder, also below it, names pass; without a folder the name is the user's.
  EXPECT_EQ(Check("save:sub/x\ntsave:x..y", dir).passed, 1);
  for (const std::string& name : {dir + "/x", dir + "/sub/x", dir + "//sub//x"})
    EXPECT_EQ(Check("save:" + name + "\ntsave:" + name, dir).passed, 1) << name;
  EXPECT_EQ(Check("save:" + home.path("data/x"), home.path("data/sub/..")).passed, 1);
  EXPECT_EQ(Check("save:" + home.path("x")).passed, 1);
}

TEST(MacroFiles, McrAndTxtByteForByte) {
  TempHome home;
  const std::string mcr = home.path("m.mcr"), txt = home.path("m.txt");
  ASSERT_TRUE(macro::WriteMacroFile(mcr, true, "ei:0.1\nqt"));
  ASSERT_TRUE(macro::WriteMacroFile(txt, false, "ei:0.1\nqt"));
  std::ifstream a(mcr, std::ios::binary), b(txt, std::ios::binary);
  std::string ab((std::istreambuf_iterator<char>(a)), {}), bb((std::istreambuf_iterator<char>(b)), {});
  EXPECT_EQ(ab, std::string("\x0A\0\0\0ei:0.1\r\nqt", 14));
  EXPECT_EQ(bb, "ei:0.1\r\nqt");
  std::string text;
  ASSERT_TRUE(macro::ReadMacroFile(mcr, "MCR", text));
  EXPECT_EQ(text, "ei:0.1\r\nqt");
  // A NUL byte in the text of either kind of file (an *.mcr with its count or as plain text):
  // nothing is read, and the reader says where it is.
  struct Nul {
    const char* name;
    std::string bytes, where;
  } nuls[] = {
      {"nul.mcr", std::string("\x05\0\0\0ab\0cd", 9), "line 1, column 3"},
      {"plain.mcr",
       std::string("qt:3\r\nei:0.\0"
                   "5",
                   13),
       "line 2, column 6"},
      {"nul.txt",
       std::string("qt:3\r\nei:0.\0"
                   "5",
                   13),
       "line 2, column 6"},
      {"first.txt", std::string("\0qt:3", 5), "line 1, column 1"},
  };
  std::string why = "stale";
  for (const Nul& n : nuls) {
    std::ofstream(home.path(n.name), std::ios::binary) << n.bytes;
    text = "before";
    EXPECT_FALSE(macro::ReadMacroFile(home.path(n.name), macro::LastThree(n.name), text, &why)) << n.name;
    EXPECT_EQ(text, "before");
    EXPECT_EQ(why, "The macro holds a NUL byte in " + n.where + ": it was not read.\n" + home.path(n.name));
  }
  // A count word with no NUL after it that does not match the length is still no macro file.
  std::ofstream(home.path("count.mcr"), std::ios::binary) << std::string("\x09\0\0\0abc", 7);
  EXPECT_FALSE(macro::ReadMacroFile(home.path("count.mcr"), "mcr", text, &why));
  EXPECT_EQ(why, "The file is not a macro file: its length does not match the count it starts with.\n" +
                     home.path("count.mcr"));
  ASSERT_TRUE(macro::ReadMacroFile(mcr, "mcr", text, &why));
  EXPECT_EQ(why, "");
  // Blank lines and comments are no command.
  EXPECT_FALSE(macro::HoldsCommand(""));
  EXPECT_FALSE(macro::HoldsCommand(" \r\n\t\n# run\n; save:a\r\n"));
  EXPECT_TRUE(macro::HoldsCommand("\n\nrun # go"));
  EXPECT_FALSE(macro::ReadMacroFile(home.path("none.mcr"), "mcr", text, &why));
  EXPECT_EQ(why, "Can not open file for read.");
}

// A macro written in a UTF-8 editor keeps its characters; one in the code page (the
// program's own files) is converted from it, also when a few of its bytes happen to look
// like the start of a UTF-8 character.
TEST(MacroFiles, Utf8TextIsReadAsUtf8AndCodePageTextFromTheCodePage) {
  TempHome home;
  struct Case {
    const char* what;
    std::string bytes, text;
  } cases[] = {
      {"UTF-8", "save: my run \xC3\xBC \xE9\x9B\xBB\xE6\xB1\xA0\r\n",
       "save: my run \xC3\xBC \xE9\x9B\xBB\xE6\xB1\xA0\r\n"},
      {"code page", "save: caf\xE9\r\n", "save: caf\xC3\xA9\r\n"},
      {"code page, a lead byte and its continuation", "note: \xC3\xBC\xE9", "note: \xC3\x83\xC2\xBC\xC3\xA9"},
      {"code page, an overlong form", "note: \xC0\xAF", "note: \xC3\x80\xC2\xAF"},
  };
  for (const bool mcr : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (mcr ? " (*.mcr)" : " (*.txt)"));
      const std::string path = home.path(mcr ? "m.mcr" : "m.txt");
      std::string bytes = c.bytes;
      if (mcr) {
        const auto n = static_cast<std::uint32_t>(bytes.size());
        bytes = std::string{static_cast<char>(n), static_cast<char>(n >> 8), 0, 0} + bytes;
      }
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
      std::string text;
      ASSERT_TRUE(macro::ReadMacroFile(path, mcr ? "mcr" : "txt", text));
      EXPECT_EQ(text, c.text);
    }
  }
}

// A *.mcr whose count does not match its length is never run from a garbled first line:
// plain text is read as text; a count a macro can have is refused, UTF-16 text as such, other
// bytes for their NUL, and a macro too long to hold, with a message that says why.
TEST(MacroFiles, MismatchedCountsAndOverlongMacrosAreNotReadInSilence) {
  TempHome home;
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
    std::string text;  // or the start of the reason
  } cases[] = {
      {"plain.mcr", "tech:cv\r\nrun\r\n", true, "tech:cv\r\nrun\r\n"},
      {"short.mcr", std::string("\xFF\0\0\0ab\0cd", 9), false,
       "The file is not a macro file: its length does not match"},
      {"junk.mcr", std::string("\x01\x02\0\x7F\x80\0\0\xFE", 8), false,
       "The macro holds a NUL byte in line 1, column 3"},
      {"utf16.mcr", std::string("t\0e\0c\0h\0", 8), false, "The macro is UTF-16 text, which the program does not read"},
      {"utf16be.txt", std::string("\0t\0e\0c\0h", 8), false, "The macro is UTF-16 text"},
      {"bom.txt", std::string("\xFF\xFEt\0e\0", 6), false, "The macro is UTF-16 text"},
      {"long.txt", std::string(macro::kMaxText + 1, 'a'), false, "The macro is longer than a macro can be (262143"},
      {"long.mcr", std::string("\x00\x00\x04\x00", 4) + std::string(262144, 'a'), false,
       "The macro is longer than a macro can be"},
      {"full.txt", std::string(macro::kMaxText, 'a'), true, std::string(macro::kMaxText, 'a')},
      // A folder named like a macro (bytes "/" make the folder) is not taken for an empty macro.
      {"folder.mcr", "/", false, "The macro path is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes == "/") std::filesystem::create_directory(home.path(c.name));
    else std::ofstream(home.path(c.name), std::ios::binary) << c.bytes;
    std::string text = "unchanged", why;
    const std::string ext = std::string(c.name).substr(std::string(c.name).size() - 3);
    EXPECT_EQ(macro::ReadMacroFile(home.path(c.name), ext, text, &why), c.read);
    if (c.read) {
      EXPECT_EQ(text, c.text);
    } else {
      EXPECT_EQ(text, "unchanged");
      EXPECT_EQ(why.rfind(c.text, 0), 0u) << why;
      EXPECT_NE(why.find(home.path(c.name)), std::string::npos) << why;
    }
  }
}

}  // namespace
