// The program started with -runmacro:FILE against qev-sim, for the end-to-end tests:
// its exit status and log, and the data rows of the listings it writes.
#pragma once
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

namespace e2e {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program started with -runmacro:FILE against qev-sim (faster than real time),
// its output in a log; the exit status and the log come back.
struct ProgramRun {
  bool skipped = false;
  std::string why;
  int status = 0;
  std::string log;
};

inline ProgramRun RunProgram(const TempHome& home, const std::string& macroText, const char* speed = "100",
                      const char* simOption = nullptr, const char* simValue = nullptr) {
  ProgramRun result;
  const char* sim = std::getenv("QEV_SIM");
  const char* program = std::getenv("QEV_PROGRAM");
  if (!sim || !*sim) return {true, "QEV_SIM is not set"};
  if (!program || !*program) return {true, "QEV_PROGRAM is not set (the Qt program is not built)"};
  int pipefd[2];
  if (pipe(pipefd) != 0) return {true, "no pipe"};
  const pid_t simPid = fork();
  if (simPid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    execl(sim, sim, "--speed", speed, simOption, simValue, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  std::string tty;
  char c;
  while (read(pipefd[0], &c, 1) == 1 && c != '\n') tty.push_back(c);
  EXPECT_EQ(tty.rfind("/dev/", 0), 0u) << tty;

  const std::string macroPath = home.path("e2e.mcr");
  EXPECT_TRUE(macro::WriteMacroFile(macroPath, true, macroText));
  const std::string log = home.path("qev.log");
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    setenv("QEV_COM1", tty.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Freed memory is filled, so a use after free shows at once in a build without sanitizers.
    setenv("MALLOC_PERTURB_", "165", 1);
    const std::string arg = "-runmacro:" + macroPath;
    execl(program, program, arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  waitpid(pid, &result.status, 0);
  kill(simPid, SIGTERM);
  waitpid(simPid, nullptr, 0);
  close(pipefd[0]);
  result.log = ReadAll(log);
  return result;
}

// Rows of the data table of a text listing: the lines that start with a number
// followed by a separator (or nothing), up to the line `until` when one is given
// (the tables that some listings add after the data).
inline int DataRows(const std::string& listing, const char* until = nullptr) {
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

}  // namespace e2e
