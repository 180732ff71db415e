// Run control: the flags that the commands and the view set and that the runner and the
// simulations poll and clear. The application owns one and hands it down (documents, frames,
// runners, the simulation engine); tests without an application make their own. Plain integers
// used as booleans; the program has one user-interface thread, so no lock guards them.
#pragma once
#include <cstdint>

struct RunControl {
  std::int32_t active = 0;                // a run is in progress
  std::int32_t skipWaitRequested = 0;     // end the present wait (quiet time, delay)
  std::int32_t reverseScanAllowed = 0;    // the running sweep may be reversed
  std::int32_t stopRequested = 0;
  std::int32_t pauseRequested = 0;
  std::int32_t reverseScanRequested = 0;
  std::int32_t zeroCurrentRequested = 0;
  std::int32_t zeroTimeRequested = 0;
  std::int32_t redrawRequested = 0;       // the live plot is to be drawn again
  std::int32_t plotToggleRequested = 0;   // the live plot is to change its kind
  std::int32_t commandActive = 0;         // a command other than a run is talking to the instrument
  // SIGTERM, SIGHUP or SIGINT came (its number, 0 none): a run ends as Stop ends it, a macro
  // saves what it would have saved next and runs nothing more, then the program ends.
  std::int32_t endSignal = 0;

  // The seven request flags that the run entry clears before and after every run (endSignal stays).
  void ClearRequests();
};

// The exit code of a program ended by a signal, as a shell gives it.
inline int ExitCodeOfSignal(int sig) { return 128 + sig; }

// When a run ends early by its own readings: the run options' abort mode, the position in the
// Run Control dialog's "Abort Experiment at Level" choice.
enum AbortMode : std::int32_t {
  kAbortNone = 0,
  kAbortOnOverflow = 1,     // "Current Overflow"
  kAbortCurrentAbove = 2,   // "Current (A) >"
  kAbortCurrentBelow = 3,   // "Current (A) <"
  kAbortChargeAbove = 4,    // "Charge (C) >"
  kAbortChangeBelow = 5,    // "10s Change <": timed techniques only
};
