// The program on an X display of the test's own, ended by a signal while a modal box stands:
// nobody answers the box, and the program ends all the same, as a signal ends it without one.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "macro/macrofile.h"
#include "platform/paths.h"
#include "support/file_bytes.h"
#include "support/program_child.h"

namespace {

// A run whose instrument falls silent: it ends with the box "Link failed.", which stands on a
// display until someone answers it. The log line of the failed link comes just before the box.
TEST(ProgramEndsOnADisplay, ASignalEndsItWhileTheLinkFailedBoxStands) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the test runs on an X display of its own (scripts/with-xvfb.sh)";
  ASSERT_FALSE(build_tree::Sim().empty()) << build_tree::Missing("qev-sim", "QEV_SIM");
  ASSERT_FALSE(build_tree::Program().empty()) << build_tree::Missing("The program qev", "QEV_PROGRAM");
  Sim instrument("20", {"--stall-after-bytes", "1000"});
  TempHome home;
  const std::string log = home.path("qev.log");
  ASSERT_TRUE(
      macro::WriteMacroFile(home.path("m.mcr"), true,
                            "folder:\ntech:i-t\nei:0\nsi:0.01\nqt:0\nst:20\nsens:1e-5\nrun\nforcequit:sniswbiwpj\n"));
  const pid_t pid = StartProgramWith(home, instrument.tty(), {"-runmacro:" + home.path("m.mcr")}, log, false);
  ASSERT_TRUE(WaitUntil([&] { return ReadAll(log).find("Link failed after") != std::string::npos; }, 120))
      << ReadAll(log);
  // What a normal end writes is written again: the settings file and the profile.
  std::remove(home.path("qev.cfg").c_str());
  std::remove(home.path("qev.ini").c_str());
  const auto signalled = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  // The bound only ends a wait for a program that does not end (it should take a second or two).
  ASSERT_TRUE(ProgramEnded(pid, status, 30)) << "the box held the program\n" << ReadAll(log);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  std::printf("ended %.2f s after the signal\n", seconds);
  const std::string out = ReadAll(log);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << out;
  EXPECT_TRUE(platform::FileExists(home.path("qev.cfg"))) << out;
  EXPECT_TRUE(platform::FileExists(home.path("qev.ini"))) << out;
}

}  // namespace
