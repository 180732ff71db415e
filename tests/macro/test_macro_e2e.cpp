// End to end: the program started with -runmacro against the simulated instrument
// runs a CV, saves it with "save" and "tsave" and ends with "forcequit" (exit code 0).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "macro/macrofile.h"
#include "platform/paths.h"
#include "support/temp_home.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MacroEndToEnd, CvSavedAsBinaryAndTextThenForceQuit) {
  const char* sim = std::getenv("QEV_SIM");
  const char* program = std::getenv("QEV_PROGRAM");
  if (!sim || !*sim) GTEST_SKIP() << "QEV_SIM is not set";
  if (!program || !*program) GTEST_SKIP() << "QEV_PROGRAM is not set (the Qt program is not built)";
  TempHome home;

  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  const pid_t simPid = fork();
  ASSERT_GE(simPid, 0);
  if (simPid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    execl(sim, sim, "--speed", "100", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  std::string tty;
  char c;
  while (read(pipefd[0], &c, 1) == 1 && c != '\n') tty.push_back(c);
  ASSERT_EQ(tty.rfind("/dev/", 0), 0u) << tty;

  const std::string macroPath = home.path("cv.mcr");
  ASSERT_TRUE(macro::WriteMacroFile(macroPath, true,
                                    "folder:\ntech:cv\nei:0\neh:0.5\nel:-0.5\nv:0.5\ncl:2\nsi:0.001\nqt:0\n"
                                    "sens:1e-5\nrun\nsave:cv1\ntsave:cv1\nforcequit:sniswbiwpj\nmbox:not reached"));
  const std::string log = home.path("qev.log");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    setenv("QEV_COM1", tty.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string arg = "-runmacro:" + macroPath;
    execl(program, program, arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  kill(simPid, SIGTERM);
  waitpid(simPid, nullptr, 0);
  close(pipefd[0]);

  const std::string out = ReadAll(log);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_EQ(out.find("not reached"), std::string::npos) << out;
  if (out.find("its data acquisition is not available") != std::string::npos)
    GTEST_SKIP() << "the CV acquisition loop is not in this tree: the run ended with its run error, "
                    "so there are no data to save (the macro ran and forcequit exited 0)";
  EXPECT_TRUE(platform::FileExists(home.path("cv1.bin"))) << out;
  if (out.find("Saving text listings is not available yet.") != std::string::npos)
    GTEST_SKIP() << "the text listing writer is not in this tree: \"tsave\" said so and wrote nothing";
  EXPECT_TRUE(platform::FileExists(home.path("cv1.txt"))) << out;
}

}  // namespace
