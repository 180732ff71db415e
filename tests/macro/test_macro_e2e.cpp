// End to end: the program started with -runmacro against the simulated instrument
// runs a CV, saves it with "save" and "tsave" and ends with "forcequit" (exit code 0).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/ecdoc.h"
#include "app/wiring.h"
#include "base/settings.h"
#include "datafile/datafile.h"
#include "datafile/listdata.h"
#include "instrument/run.h"
#include "macro/macrofile.h"
#include "platform/draw.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"
#include "support/build_tree.h"
#include "support/file_bytes.h"
#include "support/own_run_control.h"
#include "support/program_child.h"
#include "support/temp_home.h"
#include "view/ecview.h"

namespace {

constexpr const char* kStrace = "/usr/bin/strace";
// No run of these tests comes near it: only a program that does not end reaches it.
constexpr double kProgramBound = 300;

// The program started with -runmacro:FILE against qev-sim (faster than real time),
// its output in a log; the exit status and the log come back.
struct ProgramRun {
  bool notStarted = false;  // what was missing in why
  std::string why;
  int status = 0;
  std::string log;
};

// The program started with -runmacro:macroPath; fileLimit > 0 limits the size of every
// file it writes (bytes), as a nearly full disk would; a trace path runs it under strace,
// which writes the file system calls there.
ProgramRun RunProgramOn(const TempHome& home, const std::string& macroPath, const char* speed = "100",
                        const std::vector<std::string>& simArgs = {}, long fileLimit = 0,
                        const std::string& trace = {}) {
  ProgramRun result;
  const std::string simPath = build_tree::Sim(), programPath = build_tree::Program();
  if (simPath.empty()) return {true, build_tree::Missing("qev-sim", "QEV_SIM")};
  if (programPath.empty()) return {true, build_tree::Missing("The program qev", "QEV_PROGRAM")};
  std::string tty;
  int simOut = -1;
  const pid_t simPid = StartSim(speed, simArgs, tty, simOut);
  EXPECT_EQ(tty.rfind("/dev/", 0), 0u) << tty;

  const std::string log = home.path("qev.log");
  ChildProgram c{{programPath, "-runmacro:" + macroPath}};
  c.env = {{"QEV_COM1", tty},
           {"QEV_HOME", home.dir()},  // the last TempHome made need not be this one
           {"QT_QPA_PLATFORM", "offscreen"},
           // Freed memory is filled, so a use after free shows at once in a build without sanitizers.
           {"MALLOC_PERTURB_", "165"}};
  c.fileLimit = fileLimit;
  if (!trace.empty()) {
    // The leak checker cannot work under a tracer.
    const char* asan = std::getenv("ASAN_OPTIONS");
    c.env.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0");
    // The user-interface thread alone (no -f): its calls come out whole, in order.
    c.argv.insert(c.argv.begin(), {kStrace, "-qq", "-o", trace, "-e", "trace=openat,fsync,rename,renameat,renameat2"});
  }
  c.out = c.err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = StartChild(c);
  if (c.out >= 0) close(c.out);
  if (!ProgramEnded(pid, result.status, kProgramBound))
    ADD_FAILURE() << "The program did not end within " << kProgramBound << " s: it was killed.";
  kill(simPid, SIGTERM);
  waitpid(simPid, nullptr, 0);
  close(simOut);
  result.log = ReadAll(log);
  return result;
}

ProgramRun RunProgram(const TempHome& home, const std::string& macroText, const char* speed = "100",
                      const std::vector<std::string>& simArgs = {}) {
  const std::string macroPath = home.path("e2e.mcr");
  EXPECT_TRUE(macro::WriteMacroFile(macroPath, true, macroText));
  return RunProgramOn(home, macroPath, speed, simArgs);
}

TEST(MacroEndToEnd, CvSavedAsBinaryAndTextThenForceQuit) {
  TempHome home;
  const ProgramRun run = RunProgram(home,
                                    "folder:\ntech:cv\nei:0\neh:0.5\nel:-0.5\nv:0.5\ncl:2\nsi:0.001\nqt:0\n"
                                    "sens:1e-5\nrun\nsave:cv1\ntsave:cv1\nforcequit:sniswbiwpj\nmbox:not reached");
  ASSERT_FALSE(run.notStarted) << run.why;
  const std::string& out = run.log;
  const int status = run.status;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_EQ(out.find("not reached"), std::string::npos) << out;
  EXPECT_TRUE(platform::FileExists(home.path("cv1.bin"))) << out;
  EXPECT_TRUE(platform::FileExists(home.path("cv1.txt"))) << out;
}

// Without a display nobody can close the program: a command-line macro that ends
// without "forcequit" ends it with a failure code, and so does a macro whose run failed
// even when it goes on to "forcequit". The run's "Link failed." is logged, not waited on.
// A run that records no point (sweep-step functions at their defaults: every sweep spans
// nothing, every step is shorter than three step intervals of 400 s) ends with its run
// error, and the saves that follow say there is nothing to save and stop the macro. So do
// the saves after a run that failed before its first point while an earlier run's data are
// shown (the instrument falls silent as the first run's idle sequence ends): the earlier
// data are never written under the later run's name, nor a loop's earlier pass under the
// failed pass's.
TEST(MacroEndToEnd, HeadlessEndsWithAFailureCodeWhenTheMacroDidNotEndWell) {
  const std::string it = "folder:\ntech:i-t\nei:0\nsi:0.01\nqt:0\nsens:1e-5\n", end = "forcequit:sniswbiwpj\n";
  const std::string cv = "folder:\ntech:cv\nei:0\neh:0.5\nel:-0.5\nv:0.5\ncl:2\nsi:0.001\nqt:0\nsens:1e-5\n";
  const std::string twoRuns = cv + "run\nsave:first\ntsave:first\nrun\nsave:a\ntsave:a\n" + end;
  const std::string loop = cv + "for:2\nrun\nsave:a\ntsave:a\nnext\n" + end;
  const std::string ssf = "folder:\ntech:ssf\nrun\nsave:a\ntsave:a\n" + end;
  const std::vector<std::string> silent = {"--stall-after-command", "47", "--stall-after-bytes", "4"};
  const std::vector<std::string> notKept = {"Link failed after 0 points", "The last run failed and kept no data: "};
  const std::vector<std::string> a = {"a.bin", "a.txt"};
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> simArgs;
    int code;
    std::vector<std::string> said = {}, written = {}, notWritten = {};
  } cases[] = {
      {"last line", it + "st:0.2\nrun\ntsave:it\n", {}, 1, {}, {"it.txt"}},
      {"refused check", "tech:nosuch\n" + end, {}, 1},
      // A comma is no decimal mark: the scan rate is never run ten times too fast.
      {"comma", "tech:cv\nv:5,0\n" + end, {}, 1, {"Error in line 2: v:5,0", "the comma is not read"}},
      {"link failed", it + "st:20\nrun\ntsave:it\n" + end, {"--stall-after-bytes", "1000"}, 2, {"Link failed."}},
      {"no point", ssf, {}, 2, {CRun::RunErrorText(17), "No data available."}, {}, a},
      {"no point after a saved run", twoRuns, silent, 2, notKept, {"first.bin", "first.txt"}, a},
      {"no point in a loop's second pass", loop, silent, 2, notKept, {"a1.bin", "a1.txt"}, {"a2.bin", "a2.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    const ProgramRun run = RunProgram(home, c.text, "20", c.simArgs);
    ASSERT_FALSE(run.notStarted) << run.why;
    ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
    EXPECT_EQ(WEXITSTATUS(run.status), c.code) << run.log;
    for (const std::string& text : c.said) EXPECT_NE(run.log.find(text), std::string::npos) << run.log;
    for (const std::string& name : c.written)
      EXPECT_TRUE(platform::FileExists(home.path(name))) << name << "\n" << run.log;
    for (const std::string& name : c.notWritten) EXPECT_FALSE(platform::FileExists(home.path(name))) << name;
  }
}

// Without a display every macro that does not end well says why on the console: a file it
// cannot take, a macro with nothing to run, one that never reaches "forcequit" or gives the
// wrong phrase, and a save or listing the disk has no room for (the earlier files stay). The
// exit code is 1 for a macro that did not finish, 2 for one whose step failed.
TEST(MacroEndToEnd, HeadlessSaysWhyAMacroDidNotEndWell) {
  const std::string cv = "folder:\nfileoverride\ntech:cv\nei:0\neh:0.5\nel:-0.5\nv:0.5\ncl:2\nsi:0.001\nqt:0\nsens:1e-5\nrun\n";
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;
    long fileLimit;
    int code;
    std::vector<std::string> said;
  } cases[] = {
      {"nul",
       "nul.txt",
       std::string("tech:cv\n\0forcequit:sniswbiwpj\n", 30),
       0,
       1,
       {"[Error] The macro holds a NUL byte in line 2, column 1: it was not read.",
        "[Macro] The macro did not reach \"forcequit\": the program ends with exit code 1."}},
      {"two bytes",
       "two.mcr",
       std::string("\x02\0", 2),
       0,
       1,
       {"[Error] The macro holds a NUL byte in line 1, column 2: it was not read."}},
      {"empty", "empty.mcr", "", 0, 1, {"[Error] The macro holds no command: nothing was run."}},
      {"comments only", "blank.txt", "# nothing\r\n\r\n", 0, 1, {"[Error] The macro holds no command"}},
      {"no forcequit", "nofq.txt", "tech:cv\n", 0, 1, {"[Macro] The macro did not reach \"forcequit\""}},
      {"wrong phrase",
       "wrong.txt",
       "tech:cv\nforcequit:wrong\n",
       0,
       1,
       {"[Macro] \"forcequit\" with a pass phrase that does not match: the program goes on.",
        "[Macro] The macro did not reach \"forcequit\""}},
      {"full disk, save",
       "full.txt",
       cv + "save:cv1\nforcequit:sniswbiwpj\n",
       4096,
       2,
       {"[Error] Can not write the data file (File too large):", "The data have not been saved",
        "[Macro] A step of the macro failed (see above): the program ends with exit code 2."}},
      {"full disk, tsave",
       "fullt.txt",
       cv + "tsave:cv1\nforcequit:sniswbiwpj\n",
       4096,
       2,
       {"[Error] The file could not be written completely (File too large):", "The listing has not been saved",
        "[Macro] A step of the macro failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    std::ofstream(home.path("cv1.bin")) << "earlier";
    std::ofstream(home.path("cv1.txt")) << "earlier";
    std::ofstream(home.path(c.file), std::ios::binary) << c.bytes;
    const ProgramRun run = RunProgramOn(home, home.path(c.file), "100", {}, c.fileLimit);
    ASSERT_FALSE(run.notStarted) << run.why;
    ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
    EXPECT_EQ(WEXITSTATUS(run.status), c.code) << run.log;
    for (const std::string& line : c.said) EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
    // The listing's message is not followed by a second one of its own.
    EXPECT_EQ(run.log.find("Can not open file for write"), std::string::npos) << run.log;
    EXPECT_EQ(ReadAll(home.path("cv1.bin")), "earlier");
    EXPECT_EQ(ReadAll(home.path("cv1.txt")), "earlier");
    for (const auto& e : std::filesystem::directory_iterator(home.dir()))
      EXPECT_EQ(e.path().filename().string().find(".~qev"), std::string::npos) << e.path();
  }
}

// Every file that the program replaces (the data file, the listing, qev.cfg and qev.ini) is on
// disk before it takes the place of the earlier one, and the folder holds the new name after:
// a power cut leaves the old file or the new one, never an empty one. Seen in the program's
// system calls: the temporary synced, renamed over the name, then the folder synced.
TEST(MacroEndToEnd, ReplacedFilesReachTheDiskBeforeTheirRenameAndTheFolderAfter) {
  ASSERT_EQ(access(kStrace, X_OK), 0) << kStrace << " is not installed (scripts/deps.sh installs it)";
  TempHome home;
  const std::string macroPath = home.path("e2e.mcr");
  ASSERT_TRUE(macro::WriteMacroFile(macroPath, true,
                                    "folder:\ntech:cv\nei:0\neh:0.5\nel:-0.5\nv:0.5\ncl:1\nsi:0.001\nqt:0\n"
                                    "sens:1e-5\nrun\nsave:cv1\ntsave:cv1\nforcequit:sniswbiwpj\n"));
  const std::string trace = home.path("calls.txt");
  const ProgramRun run = RunProgramOn(home, macroPath, "100", {}, 0, trace);
  ASSERT_FALSE(run.notStarted) << run.why;
  ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
  ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.log;
  std::vector<std::string> calls;
  {
    std::istringstream in(ReadAll(trace));
    for (std::string line; std::getline(in, line);) calls.push_back(line);
  }
  auto fdOf = [](const std::string& call, const std::string& opened) {
    const std::string head = "openat(AT_FDCWD, \"" + opened + "\", ";
    const auto eq = call.rfind(") = ");
    return call.rfind(head, 0) == 0 && eq != std::string::npos ? std::atoi(call.c_str() + eq + 4) : -1;
  };
  for (const char* name : {"cv1.bin", "cv1.txt", "qev.cfg", "qev.ini"}) {
    SCOPED_TRACE(name);
    const std::string target = home.path(name);
    bool seen = false;
    for (std::size_t r = 0; r < calls.size() && !seen; ++r) {
      const std::string& c = calls[r];
      if (c.rfind("rename(\"" + target + ".~qev", 0) != 0 || c.find("\", \"" + target + "\") = 0") == std::string::npos)
        continue;
      seen = true;
      const std::string temp = c.substr(8, c.find('"', 8) - 8);
      int fd = -1;
      std::size_t at = r;
      while (at > 0 && fd < 0) fd = fdOf(calls[--at], temp);
      ASSERT_GE(fd, 0) << temp;
      const auto synced = [&](int f, std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
          if (calls[k].rfind("fsync(" + std::to_string(f) + ")", 0) == 0 && calls[k].find("= 0") != std::string::npos)
            return true;
        return false;
      };
      EXPECT_TRUE(synced(fd, at, r)) << "no fsync of " << temp << " before its rename";
      std::size_t d = r + 1;
      int dirFd = -1;
      for (; d < calls.size() && dirFd < 0; ++d) dirFd = fdOf(calls[d], home.dir());
      ASSERT_GE(dirFd, 0) << "the folder was not opened after the rename";
      EXPECT_TRUE(synced(dirFd, d, std::min(calls.size(), d + 4))) << "no fsync of the folder after the rename";
    }
    EXPECT_TRUE(seen) << "no rename over " << target;
  }
}

// Start-up with the instrument linked, many times over: the main window is shown while the
// port's replies arrive, and no start may crash (each ends at its macro's "forcequit").
// Twenty starts in four groups of five, each group a test of its own that ctest runs beside
// the others.
class RepeatedStarts : public ::testing::TestWithParam<int> {};

TEST_P(RepeatedStarts, WithTheInstrumentLinked) {
  for (int i = 0; i < 5; ++i) {
    TempHome home;
    const ProgramRun run = RunProgram(home, "forcequit:sniswbiwpj\n");
    ASSERT_FALSE(run.notStarted) << run.why;
    ASSERT_TRUE(WIFEXITED(run.status)) << "start " << i << ":\n" << run.log;
    ASSERT_EQ(WEXITSTATUS(run.status), 0) << "start " << i << ":\n" << run.log;
  }
}

INSTANTIATE_TEST_SUITE_P(MacroEndToEnd, RepeatedStarts, ::testing::Range(0, 4));

// Rows of the data table of a text listing: the lines that start with a number
// followed by a separator (or nothing), up to the line `until` when one is given
// (the tables that some listings add after the data).
int DataRows(const std::string& listing, const char* until = nullptr) {
  std::istringstream in(listing);
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (until && line == until) break;
    if (line.empty()) continue;
    const char c = line[0];
    if (!((c >= '0' && c <= '9') || ((c == '-' || c == '+' || c == '.') && line.size() > 1))) continue;
    char* end = nullptr;
    std::strtod(line.c_str(), &end);
    if (end != line.c_str() && (*end == '\0' || *end == ',' || *end == ' ' || *end == '\t')) ++rows;
  }
  return rows;
}

// The number texts of the data rows of a listing (the rows DataRows counts).
std::vector<std::vector<std::string>> Rows(const std::string& listing, const char* until) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (until && line == until) break;
    if (DataRows(line + "\n") != 1) continue;
    std::vector<std::string> row;
    std::string word;
    for (char c : line + ",") {
      if (c == ',' || c == ' ' || c == '\t') {
        if (!word.empty()) row.push_back(word), word.clear();
      } else {
        word.push_back(c);
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// The listing of a saved binary file under the settings of a fresh program.
std::string ListAgain(const TempHome& home, const std::string& name) {
  CDataFile rec(static_cast<std::size_t>(g_maxPoints));
  rec.m_loading = 1;
  rec.m_typeWord = g_cfgMagic;
  rec.m_filePath = home.path(name + ".bin");
  if (!rec.ReadBinaryFile(true)) return {};
  CListData l(rec.Capacity());
  l.m_showHeader = g_textMemo, l.m_showParameters = g_textParameters, l.m_showResults = g_textResults;
  l.m_showData = g_textNumericData;
  l.m_listCharge = g_textCharge, l.m_listTime = g_textTime, l.m_threeColumnImpedance = g_textThreeColumnImpedance;
  l.m_separator = g_textSeparator, l.m_sigFigures = g_textSigFigures, l.m_pointInterval = g_textPointInterval;
  l.m_cathodicPositive = g_cathodicPositive, l.m_reportPeakPotential = g_reportPeakPotential;
  l.m_reportHalfPeak = g_reportHalfPeak, l.m_reportPeakCurrent = g_reportPeakCurrent;
  l.m_reportPeakArea = g_reportPeakArea;
  l.FillFromRecord(rec);
  l.m_outputPath = home.path(name + "-again.txt");
  l.m_fileName = l.m_outputPath;
  if (!l.SaveToFile()) return {};
  return ReadAll(l.m_outputPath);
}

// Compares the data rows of the listing a run wrote with those of its saved file read back: the
// same texts, x values included (stored, or rebuilt as the run made them). Columns before `first`
// are not compared.
void ExpectSameRows(const std::string& listing, const std::string& again, const char* until, std::size_t first) {
  const auto before = Rows(listing, until), after = Rows(again, until);
  ASSERT_EQ(after.size(), before.size()) << again.substr(0, 2000);
  int reported = 0;
  for (std::size_t r = 0; r < before.size() && reported < 3; ++r) {
    ASSERT_EQ(after[r].size(), before[r].size()) << "row " << r;
    for (std::size_t k = first; k < before[r].size(); ++k) {
      if (before[r][k] != after[r][k]) {
        ADD_FAILURE() << "row " << r << " column " << k << ": listed " << before[r][k] << ", read back " << after[r][k];
        ++reported;
      }
    }
  }
}

// Every technique whose acquisition is built runs in the program from a macro and leaves a
// listing with its points; its saved binary file, read back and listed afresh, gives the
// same rows (x values survive the save: stored, or rebuilt from the interval the run used). The techniques run in three groups, one program and macro each
// (a test of its own that ctest runs beside the others); every technique's run follows
// another's in its program.
struct TechniqueCase { const char* name; const char* lines; int rows; const char* until = nullptr; };
const TechniqueCase kTechniqueCases[] = {
    {"cv", "tech:cv\nei:0.5\neh:0.5\nel:0\npn:n\nv:0.5\ncl:2\nsi:0.001\n", 1000},
    // At 0.2 V/s the acquisition raises a 0.5 mV interval to 1 mV: the file rebuilds x from that.
    {"lsv", "tech:lsv\nei:0.5\nef:0\nv:0.2\nsi:0.0005\n", 500},
    // Stripping: the deposition's lines (its charge among them) stand before the quiet time.
    {"lssv", "tech:lssv\nei:0\nef:0.5\nv:0.5\nsi:0.001\ndept:2\n", 500},
    {"scv", "tech:scv\nei:0.5\nef:0\nincre:0.004\nprod:0.02\nsw:0.005\ncl:1\n", 125},
    {"tafel", "tech:tafel\nei:0.5\nef:0\nv:0.5\ncl:1\n", 500},
    {"ca", "tech:ca\nei:0.5\neh:0.5\nel:0\npw:0.25\ncl:2\nsi:0.001\n", 500},
    {"cc", "tech:cc\nei:0.5\neh:0.5\nel:0\npw:0.25\ncl:2\nsi:0.001\n", 500},
    {"dpv", "tech:dpv\nei:0.5\nef:0\nincre:0.004\namp:0.05\npw:0.05\nsw:0.0167\nprod:0.2\n", 125},
    {"npv", "tech:npv\nei:0.5\nef:0\nincre:0.004\npw:0.05\nsw:0.0167\nprod:0.2\n", 125},
    {"swv", "tech:swv\nei:0.5\nef:0\nincre:0.004\namp:0.025\nfreq:25\n", 125},
    {"i-t", "tech:i-t\nei:0\nst:2\nsi:0.01\n", 200},
    {"cp", "tech:cp\n", 100},
    {"dpa", "tech:dpa\nes1:0.6\nes2:0\nes3:0.6\nst1:0.1\nst2:0.05\nst3:0.05\ncl:20\n", 20},
    {"ddpa", "tech:ddpa\nes1:0.6\nes2:0\nes3:0.6\nst1:0.1\nst2:0.05\nst3:0.05\ncl:10\n", 10},
    {"tpa", "tech:tpa\nes1:0.6\nes2:0.6\nes3:0\nst1:0.1\nst2:0.1\nst3:0.05\ncl:20\n", 20},
    {"ipad", "tech:ipad\nes1:0.6\nes2:0\nes3:0.6\nes4:0.6\nes5:0.8\nes6:0.6\ncl:10\n", 10},
    {"ssf", "tech:ssf\nei:0.5\nei1:0.5\nef1:0\nv1:0.5\nes1:0\nst1:0.5\nsi:0.002\nst:0.01\n", 300},
    {"step", "tech:step\nei:0.5\nes1:0.5\nst1:0.2\nes2:0\nst2:0.2\nsi:0.002\ncl:2\n", 400},
    {"dnpv", "tech:dnpv\nei:0.5\nef:0\nincre:0.004\namp:0.05\npw1:0.05\npw2:0.05\nsw:0.0167\nprod:0.2\n", 125},
    {"istep", "tech:istep\nis1:2e-6\nst1:0.3\nis2:-5e-7\nst2:0.2\nsi:0.002\ncl:2\neh:1\nel:-0.2\n", 500},
    {"cpcr", "tech:cpcr\ni:0\nia:1e-6\nv:1e-6\nsi:0.01\neh:1\nel:-0.2\n", 99},
    // Without deposition (a deposit's size follows the program's own wait): the
    // current charges the double layer from the rest potential to Final E.
    {"psa", "tech:psa\ndepe:0.25\ndept:0\nef:0.6\ni:1e-6\nsi:0.01\n", 50},
    {"ecn", "tech:ecn\nsi:0.1\nst:10\necni\n", 100},
    {"ocpt", "tech:ocpt\nsi:0.1\nst:10\neh:1\nel:-1\n", 100},
    {"be", "tech:be\nei:-0.2\nsi:1\nst:30\niratio:0\n", 30},
    {"bepre", "tech:be\nei:-0.2\nbepe:0\nbept:5\nsi:1\nst:30\niratio:0\n", 30},
    {"acv", "tech:acv\nei:0.35\nef:0.15\nincre:0.01\namp:0.005\nfreq:50\nprod:0.12\n", 20},
    {"shacv", "tech:shacv\nei:0.35\nef:0.15\nincre:0.01\namp:0.02\nfreq:50\nprod:0.12\n", 20},
    {"ftacv", "tech:ftacv\nei:0.05\nef:0.45\namp:0.05\nfreq:20\nst:32\n", 32768, "Absolute ACV data: E/V, i/A"},
    // Downward: the potentials read back are those recorded, in the data and in every table after them.
    {"ftacvdown", "tech:ftacv\nei:0.5\nef:0\n", 44942},
    {"hmv", "tech:hmv\nei:0.4\nef:0.1\nincre:0.01\nfreq:5\ncl:1\n", 30},
    // The generator switches between its Step Ei and Step Ef.
    {"swg", "tech:swg\nei:0.5\nef:0\nfreq:100\ncl:20\n", -1},
    {"lvdt", "tech:lvdt\nst:2\nprod:0.1\n", 20},
    {"smpl", "tech:smpl\n", 2048},
    {"imp", "tech:imp\nei:0.25\nfl:10\nfh:10000\namp:0.005\n", 36},
    {"impft", "tech:imp\nimpft\nei:0.25\nfl:200\nfh:100000\namp:0.005\n", 36},
    // Points are due at 0, 3.5 and 7.5 s and the run ends at 11 s: the third point has 3.5 s
    // to spare on a busy machine, and a fourth (due at 11.5 s) never comes.
    {"impt", "tech:impt\nei:0.25\nfreq:1000\nst:10\nsi:4\namp:0.005\n", 3},
    {"impe", "tech:impe\nei:0.1\nef:0.3\nincre:0.05\nfreq:200\namp:0.005\n", 5},
};
constexpr int kTechniqueGroups = 3;

class EveryBuiltTechnique : public ::testing::TestWithParam<int> {};

TEST_P(EveryBuiltTechnique, RunsAndLeavesItsData) {
  // Group g takes every third case from the g-th.
  std::vector<TechniqueCase> cases;
  for (std::size_t k = static_cast<std::size_t>(GetParam()); k < std::size(kTechniqueCases); k += kTechniqueGroups)
    cases.push_back(kTechniqueCases[k]);
  std::string text = "folder:\nfileoverride\n";
  for (const TechniqueCase& c : cases) {
    text += std::string(c.lines) + "qt:0\nsens:1e-5\nrun\n";
    if (c.rows >= 0) text += std::string("tsave:") + c.name + "\nsave:" + c.name + "\n";
  }
  text += "forcequit:sniswbiwpj\n";
  TempHome home;
  const ProgramRun run = RunProgram(home, text, "200");
  platform::ScopedHeadlessHost host;
  ASSERT_FALSE(run.notStarted) << run.why;
  ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.log;
  EXPECT_EQ(run.log.find("cannot be run"), std::string::npos) << run.log;
  for (const TechniqueCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rows < 0) continue;
    const std::string listing = ReadAll(home.path(std::string(c.name) + ".txt"));
    ASSERT_FALSE(listing.empty()) << run.log;
    EXPECT_EQ(DataRows(listing, c.until), c.rows) << listing.substr(0, 2000);
    const std::string again = ListAgain(home, c.name);
    ASSERT_FALSE(again.empty()) << host->LastBoxText();
    ExpectSameRows(listing, again, c.until, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(MacroEndToEnd, EveryBuiltTechnique, ::testing::Range(0, kTechniqueGroups));

// The settings of a fresh program with "Save retrieve data during run" on and listings at 10
// significant figures.
void RetrieveAndTenFigures(const TempHome& home) {
  ResetAllSettings();
  g_saveRetrieveDuringRun = 1;
  g_textSigFigures = 10;
  SimSettings sim;
  std::string mechanism;
  float simValue = 0, qcm = 0;
  CfgDocPart part{&sim, &mechanism, &simValue, &qcm};
  ResetCfgDocPart(part);
  ASSERT_TRUE(WriteSettingsFile(home.path("qev.cfg"), part));
  // The listing of a file read back in this process takes the same settings.
}

// A listing without its "File:" line (the name the data are listed under, not what they are).
std::string WithoutFileLine(const std::string& listing) {
  const std::size_t at = listing.find("\nFile: ");
  if (at == std::string::npos) return listing;
  const std::size_t end = listing.find('\n', at + 1);
  return listing.substr(0, at) + (end == std::string::npos ? "" : listing.substr(end));
}

// The result lines among lines (a listing's results section, or the texts a view drew), in order.
std::vector<std::string> ResultLines(const std::vector<std::string>& lines) {
  static const char* const kResults[] = {
      "Ep = ", "ip = ",  "Eh = ",  "Ehw = ", "Ap = ",      "Ah = ",    "Ew = ",       "iw = ",
      "tp = ", "Slp = ", "Int = ", "Cor = ", "Total Q = ", "End i = ", "Residue i = "};
  std::vector<std::string> out;
  for (const std::string& l : lines)
    for (const char* r : kResults)
      if (l.rfind(r, 0) == 0) out.push_back(l);
  return out;
}

// Compares a listing of data read back with the listing of the run, line by line. A listing read
// back from the run's own text (`text` names the technique case, else empty) differs only where
// the text cannot carry a value:
// - "Sample Interval (s)" of chronoamperometry and chronocoulometry: the run's interval, whole
//   timer units of 10 us in single precision (100 x 1e-5 s), lies one step below the float
//   nearest 1 ms; the listing writes it 1e-3, which reads as that nearest float and lists as 0.001.
// - The tables after the rows of FT A.C. voltammetry: their potentials are means over a period of
//   the listed potentials, which carry three decimals, and may come out 0.001 V apart.
void ExpectListsAsTheRun(const std::string& opened, const std::string& run, const std::string& text) {
  const std::vector<std::string> a = LinesOf(opened), b = LinesOf(run);
  const bool interval = text == "ca" || text == "cc", tables = text.rfind("ftacv", 0) == 0;
  bool inTables = false;
  int reported = 0;
  for (std::size_t k = 0; k < std::max(a.size(), b.size()) && reported < 3; ++k) {
    const std::string got = k < a.size() ? a[k] : "(none)", want = k < b.size() ? b[k] : "(none)";
    if (want.rfind("Absolute ACV data", 0) == 0) inTables = tables;
    if (got == want) continue;
    if (interval && want == "Sample Interval (s) = 1e-3" && got == "Sample Interval (s) = 0.001") continue;
    const std::size_t comma = want.find(',');
    if (inTables && comma != std::string::npos && got.size() > comma && got.substr(comma) == want.substr(comma) &&
        std::fabs(std::strtod(got.c_str(), nullptr) - std::strtod(want.c_str(), nullptr)) < 0.0011)
      continue;
    ADD_FAILURE() << "line " << k + 1 << ": the run listed \"" << want << "\", read back \"" << got << "\"";
    ++reported;
  }
}

// A data file opened as the program opens it (File > Open: a listing through the text reader, any
// other file through the binary reader), listed as the program lists its present data (the
// settings of the program folder), and the result lines its view draws. An empty listing when the
// open failed.
struct Opened {
  std::string listing;
  std::vector<std::string> viewResults;
  std::string boxes;  // what the open said
};
Opened OpenAndList(const std::string& path, const std::string& out) {
  static const bool hooks = (InstallRunnerHooks(), true);
  (void)hooks;
  for (int n = 1; n <= 12; ++n) setenv(("QEV_COM" + std::to_string(n)).c_str(), "/nonexistent/qev-port", 1);
  platform::ScopedHeadlessHost host;
  Opened o;
  TestDoc doc;
  CEcView view;
  doc.AddView(&view);
  doc.m_dataSaved = 1;  // nothing of the window's own to keep
  const std::size_t before = host->boxes.size();
  if (doc.OnOpenDocument(path)) {
    doc.m_textPath = out;
    doc.ListData(1);
    o.listing = ReadAll(out);
    platform::RecordingContext dc({1000, 700});
    view.OnDraw(dc);
    o.viewResults = ResultLines(dc.Texts());
  }
  for (std::size_t k = before; k < host->boxes.size(); ++k) o.boxes += host->boxes[k].spec.text + "\n";
  doc.RemoveView(&view);
  return o;
}

// Every technique run with the retrieve file on: the saved file read back, the run's retrieve
// file (read by the next program's first window), and the run's own listing and saved file opened
// in a window list what the run listed, letter for letter at 10 significant figures: header,
// parameters, results and data (but the "File:" line, and the limits of ExpectListsAsTheRun).
// Each run is a program of its own, and so is each retrieve.
class EveryTechniqueRetrieved : public ::testing::TestWithParam<int> {};

// Four groups: each case is two programs and two windows that open its files.
constexpr int kRetrievedGroups = 4;

TEST_P(EveryTechniqueRetrieved, ListsAsTheRunDid) {
  std::vector<TechniqueCase> cases;
  for (std::size_t k = static_cast<std::size_t>(GetParam()); k < std::size(kTechniqueCases); k += kRetrievedGroups)
    if (kTechniqueCases[k].rows >= 0) cases.push_back(kTechniqueCases[k]);
  for (const TechniqueCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    RetrieveAndTenFigures(home);
    const std::string name = c.name;
    const ProgramRun run = RunProgram(home,
                                      "folder:\n" + std::string(c.lines) + "qt:0\nsens:1e-5\nrun\ntsave:" + name +
                                          "\nsave:" + name + "\nforcequit:sniswbiwpj\n",
                                      "200");
    ASSERT_FALSE(run.notStarted) << run.why;
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.log;
    const ProgramRun again = RunProgram(home, "folder:\ntsave:" + name + "-r\nforcequit:sniswbiwpj\n", "200");
    ASSERT_TRUE(WIFEXITED(again.status) && WEXITSTATUS(again.status) == 0) << again.log;
    const std::string listing = WithoutFileLine(ReadAll(home.path(name + ".txt")));
    ASSERT_FALSE(listing.empty()) << run.log;
    platform::ScopedHeadlessHost host;
    ResetAllSettings();
    g_textSigFigures = 10;
    const std::string saved = WithoutFileLine(ListAgain(home, name));
    ResetAllSettings();
    const std::string retrieved = WithoutFileLine(ReadAll(home.path(name + "-r.txt")));
    EXPECT_EQ(saved, listing) << "saved and read back";
    // The header has no word for the FT mode: a retrieved FT impedance run lists as a
    // single-frequency one, with the same values.
    std::string expected = listing;
    if (name == "impft") {
      const auto at = expected.find("\r\nImp FT\r\n");
      ASSERT_NE(at, std::string::npos) << listing.substr(0, 1000);
      expected.replace(at + 6, 2, "SF");
    }
    // Nor for stripping: a retrieved stripping run lists as the plain technique, without its
    // deposition.
    if (name == "lssv") {
      std::string plain;
      for (const std::string& l : LinesOf(expected))
        if (l.rfind("Deposition ", 0) != 0)
          plain += (l == "Linear Sweep Stripping Voltammetry" ? std::string("Linear Sweep Voltammetry") : l) + "\r\n";
      expected = plain;
    }
    EXPECT_EQ(retrieved, expected) << "retrieved\n" << again.log;
    // The run's listing and its saved file opened as the program opens them (File > Open) list
    // what the run listed; the view of each draws the results its listing lists (the view those
    // of the curve it plots: a square wave's difference).
    for (const std::string ext : {".txt", ".bin"}) {
      SCOPED_TRACE(ext);
      const Opened opened = OpenAndList(home.path(name + ext), home.path(name + "-opened.txt"));
      ASSERT_FALSE(opened.listing.empty()) << opened.boxes;
      EXPECT_EQ(opened.boxes, "");  // nothing to say ("No data available." of a data set read without its layout)
      ExpectListsAsTheRun(WithoutFileLine(opened.listing), listing, ext == ".txt" ? name : "");
      const std::vector<std::string> results = ResultLines(LinesOf(opened.listing));
      ASSERT_LE(opened.viewResults.size(), results.size()) << opened.listing.substr(0, 1500);
      EXPECT_TRUE(std::equal(opened.viewResults.begin(), opened.viewResults.end(), results.begin()))
          << "the view draws " << ::testing::PrintToString(opened.viewResults);
      if (!results.empty()) EXPECT_FALSE(opened.viewResults.empty()) << opened.listing.substr(0, 1500);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MacroEndToEnd, EveryTechniqueRetrieved, ::testing::Range(0, kRetrievedGroups));

// The "Ep = " and "ip = " values of the results section, in order.
std::vector<std::pair<double, double>> ListedPeaks(const std::string& listing) {
  std::vector<std::pair<double, double>> peaks;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Ep = ", 0) == 0) peaks.push_back({std::strtod(line.c_str() + 5, nullptr), 0.0});
    if (line.rfind("ip = ", 0) == 0 && !peaks.empty()) peaks.back().second = std::strtod(line.c_str() + 5, nullptr);
  }
  return peaks;
}

// Stepped-potential runs list the peak of their curve: the potential of the largest listed
// current (cathodic currents positive, the default), where the simulated couple (formal
// potential 0.25 V) puts it, and the current itself above the curve's feet. The saved files
// list the same results.
TEST(MacroEndToEnd, SteppedPotentialRunsListTheirPeaks) {
  struct Case { const char* name; const char* lines; std::size_t column; double step, nearE; } cases[] = {
      // Differential pulse: half the (cathodic) pulse amplitude above the formal potential.
      {"dpv", "tech:dpv\nei:0.5\nef:0\nincre:0.004\namp:0.05\npw:0.05\nsw:0.0167\nprod:0.2\n", 1, 0.004, 0.275},
      // Square wave: the difference peak lies at the formal potential.
      {"swv", "tech:swv\nei:0.5\nef:0\nincre:0.004\namp:0.025\nfreq:25\n", 1, 0.004, 0.25},
      {"acv", "tech:acv\nei:0.45\nef:0.05\nincre:0.004\namp:0.005\nfreq:50\nprod:0.12\n", 1, 0.004, 0.25},
  };
  std::string text = "folder:\nfileoverride\n";
  for (const Case& c : cases) text += std::string(c.lines) + "qt:0\nsens:1e-5\nrun\ntsave:" + c.name + "\nsave:" + c.name + "\n";
  text += "forcequit:sniswbiwpj\n";
  TempHome home;
  const ProgramRun run = RunProgram(home, text, "200");
  platform::ScopedHeadlessHost host;
  ASSERT_FALSE(run.notStarted) << run.why;
  ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
  ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.log;
  ResetAllSettings();  // the program's own settings for the listing of the saved files
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string listing = ReadAll(home.path(std::string(c.name) + ".txt"));
    const auto rows = Rows(listing, nullptr);
    ASSERT_GT(rows.size(), 10u) << listing.substr(0, 2000);
    double topE = 0, top = -1;
    for (const auto& r : rows) {
      ASSERT_GT(r.size(), c.column);
      const double y = std::strtod(r[c.column].c_str(), nullptr);
      if (y > top) top = y, topE = std::strtod(r[0].c_str(), nullptr);
    }
    // The height stands on a baseline between the curve's feet: at most the largest current,
    // at least that less the higher end of the curve.
    const double ends = std::max(std::strtod(rows.front()[c.column].c_str(), nullptr),
                                 std::strtod(rows.back()[c.column].c_str(), nullptr));
    const auto peaks = ListedPeaks(listing);
    ASSERT_FALSE(peaks.empty()) << listing.substr(0, 1500);
    EXPECT_NEAR(peaks[0].first, topE, c.step + 0.0005);
    EXPECT_NEAR(peaks[0].first, c.nearE, 0.02);
    EXPECT_LE(peaks[0].second, top * 1.001);
    EXPECT_GE(peaks[0].second, (top - std::max(ends, 0.0)) * 0.95);
    const std::string again = ListAgain(home, c.name);
    ASSERT_FALSE(again.empty()) << host->LastBoxText();
    EXPECT_EQ(ListedPeaks(again), peaks);
  }
}

}  // namespace

namespace {

// One macro with words of every group drives a CV, a CA and an impedance-time run:
// the option words are accepted by the check, act at run time (purge, stir, delay and
// an output line talk to the instrument) and the runs leave their data.
TEST(MacroEndToEnd, OptionWordsOfEveryGroupAroundThreeRuns) {
  const std::string text =
      "folder:\nfileoverride\n"
      // electrodes, preconditioning, compensation
      "pcon\npce1:0.2\npct1:0.5\npcoff\npcon2\npcoff2\nefoff\ne2off\ni2off\ne5gain10\nsimultaneous\nmir:0\nircompoff\n"
      // rotation, currents, times
      "rpm:0\nrpmincr:0\ni:1e-6\nia:-1e-6\ntc:1\nta:1\ntcprevt\n"
      // run options, abort, baseline, noise, probe stop
      "celloff\ntrigoff\niniteoff\nknockoff\nsmodeoff\nprioe\nnoabort\nabortchgt:10\nbce1a:0\nbce1b:0.1\nbcorder:3\n"
      "ecni\niratioon\nwithdraw:50\n"
      // scanning probe, surface interrogation, filters
      "dist:100\ndir:x\nep:0.1\nepoff\nsecmmode:i\nautomotor\nxlong\noriginoff\nsiei:0.1\nsidelay:1\naflt\nflt3:0\n"
      // impedance
      "impft\nimpautosens\nibias:0\nip10:10\n"
      // purge, stir, delay and an output line
      "purge:1\nstir:1\ndelay:1\no1h\n"
      // potential options, increments, switches
      "fullcycleoff\nqcmoff\nonecell\nauxoff\nrdeoff\ndepeoff\nquieteoff\neiincr:0.05\n"
      "tech:cv\nei:0.45\neh:0.5\nel:0\npn:n\nv:0.5\ncl:2\nsi:0.001\nqt:0\nsens:1e-5\nrun\ntsave:mcv\n"
      "eiincr:0\n"
      "tech:ca\nei:0.5\neh:0.5\nel:0\npw:0.25\ncl:2\nsi:0.001\nqt:0\nsens:1e-5\nrun\ntsave:mca\n"
      "tech:impt\nei:0.25\nfreq:1000\nst:3\nsi:1.5\namp:0.005\nqt:0\nsens:1e-5\nrun\ntsave:mimpt\n"
      "forcequit:sniswbiwpj\n";
  TempHome home;
  const ProgramRun run = RunProgram(home, text, "200");
  ASSERT_FALSE(run.notStarted) << run.why;
  ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.log;
  EXPECT_EQ(run.log.find("Link failed."), std::string::npos) << run.log;
  // Without a display the timed words ran their time and wrote their prompt's line.
  for (const char* line : {"[Purge Prompt] Purge Time (sec) 1, Remaining Time(sec) 1\n",
                           "[Stir Prompt] Stir Time (sec) 1, Remaining Time (sec) 1\n",
                           "[Delay Prompt] DelayTime (sec) 1, Remaining Time(sec) 1\n"})
    EXPECT_NE(run.log.find(line), std::string::npos) << run.log;
  const struct {
    const char* file;
    int rows;
  } runs[] = {{"mcv.txt", 1000}, {"mca.txt", 500}, {"mimpt.txt", 3}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.file);
    const std::string listing = ReadAll(home.path(r.file));
    ASSERT_FALSE(listing.empty()) << run.log;
    EXPECT_EQ(DataRows(listing, nullptr), r.rows) << listing.substr(0, 2000);
  }
  // The increment acted on the CV's initial potential before its run.
  EXPECT_NE(ReadAll(home.path("mcv.txt")).find("Init E (V) = 0.5"), std::string::npos);
}

}  // namespace

namespace {

// Impedance - time paces its points by the sample interval the run uses: above 10 Hz at
// least 2 s (1 s becomes 2, as the header says), at 10 Hz, where the ten averaged cycles take a
// second, 1 s stays. Point k starts no sooner than half a second before k intervals and is
// listed at the whole second it was stored, so it is listed at k intervals less 1 s or later
// (on a loaded machine later still); the run time bounds the count. The
// simulator carries each 1 kHz record (6 KB) at the line's speed, in real time here.
TEST(MacroEndToEnd, ImpedanceTimePacesItsPointsByTheIntervalItUses) {
  const std::string text =
      "folder:\nfileoverride\n"
      "tech:impt\nei:0.25\nfreq:1000\nst:6\nsi:1\namp:0.005\nqt:0\nsens:1e-5\nrun\ntsave:khz\n"
      "freq:10\nst:4\nsi:1\nrun\ntsave:ten\nforcequit:sniswbiwpj\n";
  TempHome home;
  const ProgramRun run = RunProgram(home, text, "1");
  ASSERT_FALSE(run.notStarted) << run.why;
  ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.log;
  const struct {
    const char* name;
    const char* header;
    double step;
    std::size_t most;
  } cases[] = {{"khz", "Sample Interval (s) = 2", 2, 4}, {"ten", "Sample Interval (s) = 1", 1, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string listing = ReadAll(home.path(std::string(c.name) + ".txt"));
    std::istringstream lines(listing);
    bool headed = false;
    for (std::string line; std::getline(lines, line);) headed = headed || line.substr(0, line.find('\r')) == c.header;
    EXPECT_TRUE(headed) << listing.substr(0, 600);
    const auto rows = Rows(listing, nullptr);
    ASSERT_GE(rows.size(), 2u) << listing;
    EXPECT_LE(rows.size(), c.most) << listing;
    for (std::size_t k = 1; k < rows.size(); ++k)
      EXPECT_GE(std::strtod(rows[k][0].c_str(), nullptr), static_cast<double>(k) * c.step - 1) << listing;
  }
}

}  // namespace

namespace {

// The columns of a listing's data table: the caption line (the last line with text before
// the first data row) and the rows.
struct Table {
  std::string captions;
  std::vector<std::vector<std::string>> rows;
};
Table TableOf(const std::string& listing) {
  Table t;
  t.rows = Rows(listing, nullptr);
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (DataRows(line + "\n") == 1) break;
    if (!line.empty()) t.captions = line;
  }
  return t;
}

// The words that switch the second working electrode on ("e2on", "i2on") leave data with the
// one current the run recorded: no second current column in the listing, none in the saved
// file, and the file's second-channel flag clear. Auxiliary recording is the run's real second
// column: the listing shows it (the simulator wires the auxiliary input to the swept potential).
// The auxiliary run goes first, so a second current listed by mistake would show its voltages.
TEST(MacroEndToEnd, SecondElectrodeWordsListOnlyTheRecordedColumns) {
  struct Case {
    const char* name;
    const char* lines;
    const char* captions;  // of the listing, separator ", "
    int rows;
    bool aux;
  } cases[] = {
      {"cvaux", "tech:cv\nei:0.5\neh:0.5\nel:0\npn:n\nv:0.1\ncl:2\nsi:0.001\nauxon\n",
       "Potential/V, Current/A, Voltage/V", 1000, true},
      {"cve2", "auxoff\ne2on\ntech:cv\nei:0.5\neh:0.5\nel:0\npn:n\nv:0.5\ncl:2\nsi:0.001\n", "Potential/V, Current/A",
       1000, false},
      {"iti2", "e2off\ni2on\ntech:i-t\nei:0\nst:2\nsi:0.01\n", "Time/sec, Current/A", 200, false},
  };
  std::string text = "folder:\nfileoverride\n";
  for (const Case& c : cases)
    text += std::string(c.lines) + "qt:0\nsens:1e-5\nrun\ntsave:" + c.name + "\nsave:" + c.name + "\n";
  text += "i2off\nforcequit:sniswbiwpj\n";
  TempHome home;
  const ProgramRun run = RunProgram(home, text, "200");
  platform::ScopedHeadlessHost host;
  ASSERT_FALSE(run.notStarted) << run.why;
  ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string listing = ReadAll(home.path(std::string(c.name) + ".txt"));
    ASSERT_FALSE(listing.empty()) << run.log;
    const Table t = TableOf(listing);
    EXPECT_EQ(t.captions, c.captions) << listing.substr(0, 2000);
    EXPECT_EQ(listing.find("Current 2:"), std::string::npos) << listing.substr(0, 2000);
    ASSERT_EQ(static_cast<int>(t.rows.size()), c.rows) << listing.substr(0, 2000);
    const std::size_t columns = c.aux ? 3 : 2;
    double lowest = 1e30, highest = -1e30, worstAux = 0;
    for (const auto& row : t.rows) {
      ASSERT_EQ(row.size(), columns) << listing.substr(0, 2000);
      const double i = std::strtod(row[1].c_str(), nullptr);
      lowest = std::min(lowest, i), highest = std::max(highest, i);
      // The auxiliary voltage is the cell potential in the current's sign convention.
      if (c.aux) worstAux = std::max(worstAux, std::fabs(std::fabs(std::strtod(row[2].c_str(), nullptr)) -
                                                         std::fabs(std::strtod(row[0].c_str(), nullptr))));
    }
    // A measured current, not a column of zeros.
    EXPECT_GT(highest - lowest, 1e-8) << listing.substr(0, 2000);
    if (c.aux) EXPECT_LT(worstAux, 0.005) << listing.substr(0, 2000);

    CDataFile rec(static_cast<std::size_t>(g_maxPoints));
    rec.m_loading = 1;
    rec.m_typeWord = g_cfgMagic;
    rec.m_filePath = home.path(std::string(c.name) + ".bin");
    ASSERT_TRUE(rec.ReadBinaryFile(true)) << host->LastBoxText();
    EXPECT_EQ(rec.m_p.m_secondChannel, 0);
    EXPECT_EQ(rec.m_p.m_auxRecord, c.aux ? 1 : 0);
    const std::string again = ListAgain(home, c.name);
    ASSERT_FALSE(again.empty()) << host->LastBoxText();
    EXPECT_EQ(TableOf(again).captions, c.captions) << again.substr(0, 2000);
    ExpectSameRows(listing, again, nullptr, 0);
    // The listing opened in a window lists the same columns again (its results, found afresh in
    // values of the listing's four figures, may differ in their last digit).
    const Opened opened =
        OpenAndList(home.path(std::string(c.name) + ".txt"), home.path(std::string(c.name) + "-o.txt"));
    EXPECT_EQ(TableOf(opened.listing).captions, c.captions) << opened.boxes;
    ExpectSameRows(listing, opened.listing, nullptr, 0);
  }
}

}  // namespace

namespace {

// The data rows of a run's text listing (none when the file is not there).
std::vector<std::vector<std::string>> SavedRows(const TempHome& home, const std::string& name) {
  return TableOf(ReadAll(home.path(name + ".txt"))).rows;
}

// Runs over a faulty line, each beside a clean run of the same seed: a run either ends well with
// the clean run's points, or fails (exit 2) keeping only points of the clean run and saying why
// in the log ("Link failed after n points: <what was waited for or seen>. <which points were
// kept>"). The calibration read over a garbling line is read again rather than taken for a bad
// store: nobody is asked to calibrate, and no run goes on with it.
TEST(MacroEndToEnd, AFailedRunSaysWhyAndKeepsNoWrongPoint) {
  const std::string cv = "tech:cv\nei:0.5\neh:0.5\nel:0\npn:n\nv:0.5\ncl:2\nsi:0.001\n";
  struct Case {
    const char* what;
    std::string lines;
    std::vector<std::string> fault;
  } cases[] = {
      {"impedance, a lost byte",
       "tech:imp\nei:0.25\nfl:10\nfh:10000\namp:0.005\n",
       {"--drop", "0.0005", "--seed", "104"}},
      {"FT impedance, lost bytes",
       "tech:imp\nimpft\nei:0.25\nfl:200\nfh:100000\namp:0.005\n",
       {"--drop", "0.002", "--seed", "102"}},
      {"cv, a garbled calibration", cv, {"--garble", "0.01", "--seed", "202"}},
      // Two bytes lost three readings apart frame the readings between them from the wrong bytes
      // and leave every later one a reading late, in line again; a third loss shows later.
      {"cv, two losses close together", cv, {"--drop", "0.002", "--seed", "505"}},
      // The low byte of one reading and the high byte of the next lost: one reading framed from
      // both, near its neighbours, and every later one a reading late; a later loss fails the run.
      {"cv, two losses one reading apart", cv, {"--drop", "0.002", "--seed", "751"}},
      // The top byte of a step's last sum lost before sums that are all zero bytes (a current
      // beyond the range): the zeros read the same however framed, and only the first sum after
      // them shows the loss, seven points after the point that held it.
      {"multi-step, a lost byte before an overload",
       "tech:step\nei:0.5\nes1:0.5\nst1:0.2\nes2:0\nst2:0.2\nsi:0.002\ncl:2\n",
       {"--drop", "0.0005", "--seed", "624"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        "folder:\nfileoverride\n" + c.lines + "qt:0\nsens:1e-5\nrun\ntsave:run\nforcequit:sniswbiwpj\n";
    TempHome clean, faulty;
    const ProgramRun good = RunProgram(clean, text, "100", {"--noise", "0", c.fault[2], c.fault[3]});
    ASSERT_FALSE(good.notStarted) << good.why;
    ASSERT_TRUE(WIFEXITED(good.status) && WEXITSTATUS(good.status) == 0) << good.log;
    std::vector<std::string> args = {"--noise", "0"};
    args.insert(args.end(), c.fault.begin(), c.fault.end());
    const ProgramRun run = RunProgram(faulty, text, "100", args);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
    EXPECT_EQ(run.log.find("calibrate now?"), std::string::npos) << run.log;
    const auto want = SavedRows(clean, "run"), got = SavedRows(faulty, "run");
    ASSERT_FALSE(want.empty()) << good.log;
    if (WEXITSTATUS(run.status) == 0) {
      // A garble into a believable value cannot be told from data (the line has no checksum): a few
      // single points may differ, but a calibration taken from a garbled read would scale them all.
      ASSERT_EQ(got.size(), want.size()) << run.log;
      std::size_t same = 0;
      for (std::size_t k = 0; k < got.size(); ++k) same += got[k] == want[k];
      EXPECT_GE(same, want.size() * 9 / 10) << run.log;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(run.status), 2) << run.log;
    const std::size_t said = run.log.find("Link failed after ");
    ASSERT_NE(said, std::string::npos) << run.log;
    const std::string line = run.log.substr(said, run.log.find('\n', said) - said);
    EXPECT_NE(line.find(" points: "), std::string::npos) << line;
    EXPECT_TRUE(line.find(" kept") != std::string::npos || line.find("points: ") != std::string::npos) << line;
    ASSERT_LE(got.size(), want.size()) << line;
    for (std::size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], want[k]) << "point " << k << ": " << line;
  }
}

}  // namespace
