// The end signals (endsignal.h): noted by an async-signal-safe handler, acted on from the loop.
#include "platform/endsignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace platform {

namespace {
volatile std::sig_atomic_t s_signal = 0;
int s_pipe[2] = {-1, -1};
bool s_handled = false;
std::function<void(int)>& Handler() {
  static std::function<void(int)> h;
  return h;
}
std::function<void(int)>& HostHandler() {
  static std::function<void(int)> h;
  return h;
}

extern "C" void NoteEndSignal(int sig) {
  // Only the first signal is kept: a SIGINT after a SIGTERM leaves SIGTERM here.
  if (s_signal == 0) s_signal = sig;
  if (s_pipe[1] >= 0) {
    // The pipe is non-blocking, so a full one drops the byte instead of stalling the handler; the
    // bytes already in it keep the read end readable.
    const char b = 1;
    (void)!::write(s_pipe[1], &b, 1);
  }
}
}  // namespace

void InstallEndSignals() {
  // A repeated call keeps the first pipe. Without a pipe a signal is still noted in s_signal,
  // where PollEndSignal finds it.
  if (s_pipe[0] < 0 && ::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) s_pipe[0] = s_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = NoteEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}

int EndSignal() { return s_signal; }
int EndSignalWakeFd() { return s_pipe[0]; }
void SetEndSignalHandler(std::function<void(int)> handler) { Handler() = std::move(handler); }
void SetEndSignalHostHandler(std::function<void(int)> handler) { HostHandler() = std::move(handler); }

void PollEndSignal() {
  if (s_signal == 0 || s_handled) return;
  // Set before the handlers run, so that one which pumps messages and gets back here returns at
  // once.
  s_handled = true;
  char b[16];
  while (s_pipe[0] >= 0 && ::read(s_pipe[0], b, sizeof b) > 0) {}
  if (Handler()) Handler()(s_signal);
  if (HostHandler()) HostHandler()(s_signal);
}

}  // namespace platform
