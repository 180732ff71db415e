// Run control: flags set by commands and the view, polled and cleared by the runner. One record
// for the process (TheRunControl); each flag is read and set through its `g_` name, a reference
// bound to its member, so resetting the record (tests: `TheRunControl() = RunControl{}`) clears
// what every name reads. Plain integers used as booleans; the program has one user-interface
// thread, so no lock guards them.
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

  // The seven request flags that the run entry clears before and after every run.
  void ClearRequests();
};
RunControl& TheRunControl();

extern std::int32_t& g_skipWaitRequested;
extern std::int32_t& g_reverseScanAllowed;
extern std::int32_t& g_stopRequested;
extern std::int32_t& g_pauseRequested;
extern std::int32_t& g_reverseScanRequested;
extern std::int32_t& g_zeroCurrentRequested;
extern std::int32_t& g_zeroTimeRequested;
extern std::int32_t& g_runRedrawRequested;
extern std::int32_t& g_runPlotToggleRequested;
extern std::int32_t& g_runActive;

// The seven request flags that the run entry clears before and after every run.
void ClearRunRequestFlags();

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
