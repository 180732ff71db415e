// SIGTERM, SIGHUP and SIGINT end the program as its user would: the signal handler only notes
// the signal and wakes the message loop; the program acts on it from the loop (the handler set
// with SetEndSignalHandler, called once, on the user-interface thread).
#pragma once
#include <functional>

namespace platform {

void InstallEndSignals();
// The signal that came (SIGTERM, SIGHUP or SIGINT), 0 while none has.
int EndSignal();
// Readable once a signal has come (the Qt host's loop watches it); -1 before InstallEndSignals.
int EndSignalWakeFd();
void SetEndSignalHandler(std::function<void(int)> handler);
// The host's part, called right after the program's handler: a host with windows closes the
// modal windows that stand, so that the program's end is not held by a box nobody answers.
void SetEndSignalHostHandler(std::function<void(int)> handler);
// Called by the hosts' message pumps and loops: the first call after a signal came calls the
// handler with it.
void PollEndSignal();

}  // namespace platform
