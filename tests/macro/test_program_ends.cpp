// The program ended from outside at the moments a user's machine ends it: a signal (SIGTERM,
// SIGHUP, SIGINT) during a run or while it waits, and SIGKILL in the middle of a run, against
// qev-sim over a pseudo-terminal. Nothing measured is lost, and the instrument comes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/settings.h"
#include "instrument/retrieve.h"
#include "macro/macrofile.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "support/build_tree.h"
#include "support/file_bytes.h"
#include "support/program_child.h"
#include "support/temp_home.h"
#include "support/wait.h"

namespace {

// The program started with -runmacro:macro (none: no macro) on the instrument's terminal, its
// output in log.
pid_t StartProgram(const TempHome& home, const std::string& tty, const std::string& macroText, const std::string& log) {
  std::vector<std::string> args;
  if (!macroText.empty()) {
    const std::string macroPath = home.path("run.mcr");
    if (!macro::WriteMacroFile(macroPath, true, macroText)) return -1;
    args.push_back("-runmacro:" + macroPath);
  }
  return StartProgramWith(home, tty, args, log);
}

// The program's end, waited for within a bound that only a program that does not end reaches:
// it is then killed, and the test fails with what it wrote to log.
int WaitProgram(pid_t pid, const std::string& log) {
  int status = 0;
  if (pid <= 0) ADD_FAILURE() << "The program was not started.";
  else if (!ProgramEnded(pid, status)) ADD_FAILURE() << "The program did not end: it was killed.\n" << ReadAll(log);
  return status;
}

// Rows of a listing's data table: lines that start with a number.
int DataRows(const std::string& listing) {
  std::istringstream in(listing);
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    char* end = nullptr;
    if (line.empty() || !(std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')) continue;
    std::strtod(line.c_str(), &end);
    if (end != line.c_str() && (*end == ',' || *end == '\r' || *end == '\0')) ++rows;
  }
  return rows;
}

// What the tests need and this build tree may lack: said, and the test fails.
bool Missing(std::string* why) {
  if (build_tree::Sim().empty()) return *why = build_tree::Missing("qev-sim", "QEV_SIM"), true;
  if (build_tree::Program().empty()) return *why = build_tree::Missing("The program qev", "QEV_PROGRAM"), true;
  return false;
}

// A long i-t run, saved and listed after it, then a run and a save that a signal must not reach.
const std::string kLongRun =
    "folder:\ntech:i-t\nei:0\nst:400\nsi:0.01\nqt:0\nsens:1e-5\nrun\nsave:it\ntsave:it\n"
    "tech:cv\nrun\nsave:later\nforcequit:sniswbiwpj\n";
// A short run that needs the instrument linked and idle.
const std::string kShortRun =
    "folder:\ntech:cv\nei:0\neh:0.2\nel:-0.2\nv:1\ncl:2\nsi:0.001\nqt:0\nsens:1e-5\nrun\nsave:cv\n"
    "forcequit:sniswbiwpj\n";

// The settings keep the retrieve file during runs.
void KeepRetrieveFile(const TempHome& home) {
  ResetAllSettings();
  g_saveRetrieveDuringRun = 1;
  SimSettings sim;
  std::string mechanism;
  float simValue = 0, qcm = 0;
  CfgDocPart part{&sim, &mechanism, &simValue, &qcm};
  ResetCfgDocPart(part);
  ASSERT_TRUE(WriteSettingsFile(home.path("qev.cfg"), part));
  ResetAllSettings();
}

// Points in the retrieve file so far (two values of 4 bytes each after the header).
long RetrievedPoints(const TempHome& home) {
  const long size = static_cast<long>(ReadAll(home.path("qev.tmp")).size());
  return size < static_cast<long>(retrieve::kHeaderBytes) ? -1 : (size - static_cast<long>(retrieve::kHeaderBytes)) / 8;
}
constexpr long kSomePoints = 40;

// The next program after one that ended: it links and runs the short run to its end; its output
// comes back.
std::string NextProgramRuns(const TempHome& home, const std::string& tty) {
  const std::string log = home.path("next.log");
  const int status = WaitProgram(StartProgram(home, tty, kShortRun, log), log);
  const std::string out = ReadAll(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_TRUE(platform::FileExists(home.path("cv.bin"))) << out;
  return out;
}

// SIGTERM, SIGHUP and SIGINT in the middle of a run end it as Stop does: the points measured
// are kept and saved where the macro saves them next, nothing after that runs, and the program
// exits with 128 + the signal. The instrument is left idle: the next program links at once and
// runs (it finds no stream to stop).
TEST(ProgramEnds, ASignalDuringARunStopsItSavesItsPointsAndEnds) {
  std::string why;
  ASSERT_FALSE(Missing(&why)) << why;
  Sim sim("4");
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    TempHome home;
    KeepRetrieveFile(home);
    const std::string log = home.path("first.log");
    const pid_t pid = StartProgram(home, sim.tty(), kLongRun, log);
    ASSERT_TRUE(WaitUntil([&] { return RetrievedPoints(home) >= kSomePoints; }, 60)) << ReadAll(log);
    kill(pid, sig);
    const int status = WaitProgram(pid, log);
    const std::string out = ReadAll(log);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig) << out;
    // Every point measured: in the retrieve file, in the document (its listing) and its data file.
    const std::string listing = ReadAll(home.path("it.txt"));
    EXPECT_GE(RetrievedPoints(home), kSomePoints);
    EXPECT_EQ(DataRows(listing), RetrievedPoints(home)) << out;
    EXPECT_TRUE(platform::FileExists(home.path("it.bin"))) << out;
    EXPECT_FALSE(platform::FileExists(home.path("later.bin"))) << out;
    const std::string nextOut = NextProgramRuns(home, sim.tty());
    EXPECT_EQ(nextOut.find("nobody asked for"), std::string::npos) << nextOut;
  }
}

// SIGKILL in the middle of a run leaves the instrument streaming that run, and every later run
// failed at its link check until the instrument was switched off and on. The next program
// stops the old stream as a run's clean-up does, links and runs; the retrieve file keeps the
// killed run's points until a run has started.
TEST(ProgramEnds, AfterAKillMidRunTheNextProgramStopsTheOldStreamAndRuns) {
  std::string why;
  ASSERT_FALSE(Missing(&why)) << why;
  Sim sim("4");
  TempHome home;
  KeepRetrieveFile(home);
  const pid_t pid = StartProgram(home, sim.tty(), kLongRun, home.path("killed.log"));
  ASSERT_TRUE(WaitUntil([&] { return RetrievedPoints(home) >= kSomePoints; }, 60)) << ReadAll(home.path("killed.log"));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  const std::string out = NextProgramRuns(home, sim.tty());
  EXPECT_NE(out.find("The instrument sent data that nobody asked for"), std::string::npos) << out;
  EXPECT_EQ(out.find("Link failed"), std::string::npos) << out;
}

// What a killed program leaves: killed during a run, its retrieve file holds the points the run
// wrote, marked as a run's that never ended, with the earlier run's file set aside beside it;
// killed during saves, their temporaries (listed in the program folder's list of saves in
// progress) hold a whole save or part of one, and a rescue of a run's data left its empty file.
// The next start says what it found, in one box, and removes what is no longer needed: the
// earlier run's file, a part of a save; a whole save takes the place of the empty file it was
// for, and stays beside a file that holds data; the start after says nothing.
TEST(ProgramEnds, TheStartAfterAKillSaysWhatTheKilledProgramLeft) {
  std::string why;
  ASSERT_FALSE(Missing(&why)) << why;
  Sim sim("4");
  TempHome home;
  KeepRetrieveFile(home);
  const std::string earlierRun(retrieve::kHeaderBytes + 80, 'e');  // what stood under the name before
  WriteAll(home.path("qev.tmp"), earlierRun);
  const pid_t pid = StartProgram(home, sim.tty(), kLongRun, home.path("killed.log"));
  ASSERT_TRUE(WaitUntil([&] { return RetrievedPoints(home) >= kSomePoints; }, 60)) << ReadAll(home.path("killed.log"));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  const long points = RetrievedPoints(home);
  const std::string cut = ReadAll(home.path("qev.tmp"));
  ASSERT_EQ(cut[retrieve::kRunWritingOffset], retrieve::kRunWriting);
  ASSERT_EQ(ReadAll(home.path("qev.tmp.~qevearlier")), earlierRun);
  // (Written before the list below: the test's own saves go through the program folder's list.)
  ASSERT_TRUE(macro::WriteMacroFile(home.path("quit.mcr"), true, "forcequit:sniswbiwpj\n"));
  // Saves cut short, as a killed program leaves them.
  const std::string whole = "a data file's bytes, whole", older = "the earlier data";
  const std::string rescue = home.path("unsaved run 2026-01-01 10.00.00.bin");
  const std::string emptyRescue = home.path("unsaved run 2026-01-01 11.00.00.bin");
  WriteAll(home.path("a.bin"), older);
  WriteAll(home.path("a.bin.~qev0"), whole);
  WriteAll(home.path("b.bin"), older);
  WriteAll(home.path("b.bin.~qev1"), "part of a");
  WriteAll(rescue, "");
  WriteAll(rescue + ".~qev0", whole);
  WriteAll(emptyRescue, "");
  WriteAll(home.path("qev.saving"), "whole\t" + home.path("a.bin.~qev0") + "\t" + home.path("a.bin") + "\nwriting\t" +
                                        home.path("b.bin.~qev1") + "\t" + home.path("b.bin") + "\nwhole\t" + rescue +
                                        ".~qev0\t" + rescue + "\n");

  const std::string log = home.path("next.log");
  const int status = WaitProgram(StartProgramWith(home, sim.tty(), {"-runmacro:" + home.path("quit.mcr")}, log), log);
  const std::string out = ReadAll(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  const std::string said =
      "[Warning] The program ended during a run: the retrieve file " + home.path("qev.tmp") + " holds the " +
      std::to_string(points) +
      " points the run wrote.\nThe earlier run's retrieve file beside it, qev.tmp.~qevearlier, is no longer needed "
      "and was removed.\nA save of " +
      home.path("a.bin") +
      " was cut short when the program ended: its new data are "
      "whole in " +
      home.path("a.bin.~qev0") + ", and a.bin keeps the data it held.\nA save of " + home.path("b.bin") +
      " was cut short when the program ended: the file keeps what it held, and the part written "
      "was removed.\nA save of " +
      rescue + " was cut short when the program ended, its data whole: they are now in " + rescue +
      ".\nThe empty file " + emptyRescue + ", made for a run's data and never written, was removed.";
  EXPECT_NE(out.find(said), std::string::npos) << out;
  EXPECT_FALSE(platform::PathExists(home.path("qev.tmp.~qevearlier")));
  const std::string kept = ReadAll(home.path("qev.tmp"));
  EXPECT_EQ(kept[retrieve::kRunWritingOffset], 0);
  EXPECT_EQ(kept.substr(retrieve::kHeaderBytes), cut.substr(retrieve::kHeaderBytes));
  EXPECT_EQ(ReadAll(home.path("a.bin")), older);
  EXPECT_EQ(ReadAll(home.path("a.bin.~qev0")), whole);
  EXPECT_EQ(ReadAll(home.path("b.bin")), older);
  EXPECT_FALSE(platform::PathExists(home.path("b.bin.~qev1")));
  EXPECT_EQ(ReadAll(rescue), whole);
  EXPECT_FALSE(platform::PathExists(rescue + ".~qev0"));
  EXPECT_FALSE(platform::PathExists(emptyRescue));
  EXPECT_FALSE(platform::PathExists(home.path("qev.saving")));
  // Said once.
  const std::string again = home.path("again.log");
  WaitProgram(StartProgramWith(home, sim.tty(), {"-runmacro:" + home.path("quit.mcr")}, again), again);
  EXPECT_EQ(ReadAll(again).find("[Warning]"), std::string::npos) << ReadAll(again);
}

// Without a run the signal ends the program at once, cleanly: the profile and the settings
// are written as at any end.
TEST(ProgramEnds, ASignalWithoutARunEndsTheProgramCleanly) {
  std::string why;
  ASSERT_FALSE(Missing(&why)) << why;
  Sim sim("4");
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    TempHome home;
    const std::string log = home.path("idle.log");
    const pid_t pid = StartProgram(home, sim.tty(), "", log);
    // The profile exists once start-up has gone past the point where the signals are taken.
    ASSERT_TRUE(WaitUntil([&] { return platform::FileExists(home.path("qev.ini")); }, 60)) << ReadAll(log);
    kill(pid, sig);
    const int status = WaitProgram(pid, log);
    ASSERT_TRUE(WIFEXITED(status)) << ReadAll(log);
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig) << ReadAll(log);
    const std::string version("V\0e\0r\0s\0i\0o\0n\0=\0", 16);  // [Program] Version= (UTF-16)
    EXPECT_NE(ReadAll(home.path("qev.ini")).find(version), std::string::npos);
    EXPECT_TRUE(platform::FileExists(home.path("qev.cfg")));
  }
}

}  // namespace
