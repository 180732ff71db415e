// The simulated instrument and the program as child processes of a test: the program started
// with the arguments given, on the instrument's terminal, in a program folder of the test's,
// its output in a log; its end waited for within a bound that only a hung program reaches.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/build_tree.h"
#include "support/temp_home.h"
#include "support/wait.h"

// The simulated instrument (with the options args), for as long as the test needs it
// (programs come and go).
class Sim {
 public:
  explicit Sim(const char* speed, const std::vector<std::string>& args = {}) {
    const std::string simPath = build_tree::Sim();
    if (simPath.empty()) return;
    const char* sim = simPath.c_str();
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      std::vector<char*> argv{const_cast<char*>(sim), const_cast<char*>("--speed"), const_cast<char*>(speed)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(sim, argv.data());
      _exit(127);
    }
    close(out[1]);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') tty_.push_back(c);
    out_ = out[0];
  }
  ~Sim() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  const std::string& tty() const { return tty_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string tty_;
};

// The program with args, COM1 on tty, the folder of home; headless, or on the display the test
// has. Its standard output and error go to log.
inline pid_t StartProgramWith(const TempHome& home, const std::string& tty, const std::vector<std::string>& args,
                              const std::string& log, bool headless = true) {
  const std::string programPath = build_tree::Program();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    setenv("QEV_COM1", tty.c_str(), 1);
    setenv("QEV_HOME", home.dir().c_str(), 1);
    if (headless) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    else unsetenv("QT_QPA_PLATFORM");
    std::vector<char*> argv{const_cast<char*>(programPath.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(programPath.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// True with the status once the child has ended; false when it still runs after `seconds`,
// a bound no working program comes near: it is then killed (and reaped). maxRssKb, when given,
// gets the most memory the child held (its peak resident set, in KiB).
inline bool ProgramEnded(pid_t pid, int& status, double seconds = 120, long* maxRssKb = nullptr) {
  struct rusage usage {};
  if (WaitUntil([&] { return wait4(pid, &status, WNOHANG, &usage) == pid; }, seconds)) {
    if (maxRssKb) *maxRssKb = usage.ru_maxrss;
    return true;
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}
