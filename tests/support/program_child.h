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

// A program started by a test. The child gets everything it needs (its arguments, its
// environment, its files) made before the fork and calls nothing but system calls until the
// program runs: the test process has threads of its own (a port's reader, the close of a file a
// save replaced), and a lock one of them held at the fork (the allocator's, the environment's)
// would stay held in the child for good, which would then wait forever before it ran anything.
struct ChildProgram {
  std::vector<std::string> argv;  // argv[0]: the program's path
  std::vector<std::pair<std::string, std::string>> env;  // set for the child (an empty value unsets)
  int out = -1;             // the child's standard output, when given
  int err = -1;             // its standard error, when given
  long fileLimit = 0;       // > 0: every file it writes stops at that many bytes, as a full disk
};

inline pid_t StartChild(const ChildProgram& c) {
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const auto& [k, v] : c.env) changed = changed || k == name;
    if (!changed) envText.push_back(entry);
  }
  for (const auto& [k, v] : c.env)
    if (!v.empty()) envText.push_back(k + "=" + v);
  std::vector<char*> argv, envp;
  for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(c.fileLimit);
  const pid_t pid = fork();
  if (pid == 0) {
    if (c.out >= 0) dup2(c.out, 1);
    if (c.err >= 0) dup2(c.err, 2);
    if (c.fileLimit > 0) {  // the program itself must keep the limit's signal from ending it
      signal(SIGXFSZ, SIG_DFL);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// The simulated instrument at speed (with the options args) as a child of the test; its first
// line, the terminal it serves, in tty (empty when it gave none). Its pid, -1 when it did not start.
inline pid_t StartSim(const std::string& speed, const std::vector<std::string>& args, std::string& tty, int& out) {
  tty.clear();
  out = -1;
  const std::string simPath = build_tree::Sim();
  int fds[2];
  if (simPath.empty() || pipe2(fds, O_CLOEXEC) != 0) return -1;
  ChildProgram c{{simPath, "--speed", speed}};
  c.argv.insert(c.argv.end(), args.begin(), args.end());
  c.out = fds[1];
  const pid_t pid = StartChild(c);
  close(fds[1]);
  char ch;
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') tty.push_back(ch);
  out = fds[0];
  return pid;
}

// The simulated instrument (with the options args), for as long as the test needs it
// (programs come and go).
class Sim {
 public:
  explicit Sim(const char* speed, const std::vector<std::string>& args = {}) { pid_ = StartSim(speed, args, tty_, out_); }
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
  ChildProgram c{{build_tree::Program()}};
  c.argv.insert(c.argv.end(), args.begin(), args.end());
  c.env = {{"QEV_COM1", tty}, {"QEV_HOME", home.dir()}, {"QT_QPA_PLATFORM", headless ? "offscreen" : ""}};
  c.out = c.err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = StartChild(c);
  if (c.out >= 0) close(c.out);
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
