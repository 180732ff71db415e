// Run-control flags: set by commands and the view, polled and cleared by the
// runner. Plain process-wide integers used as booleans; the program has one
// user-interface thread, so no lock guards them.
#pragma once
#include <cstdint>

extern std::int32_t g_skipWaitRequested;
extern std::int32_t g_reverseScanAllowed;
extern std::int32_t g_stopRequested;
extern std::int32_t g_pauseRequested;
extern std::int32_t g_reverseScanRequested;
extern std::int32_t g_zeroCurrentRequested;
extern std::int32_t g_zeroTimeRequested;
extern std::int32_t g_runRedrawRequested;
extern std::int32_t g_runPlotToggleRequested;
extern std::int32_t g_runActive;

// The seven request flags that the run entry clears before and after every run.
void ClearRunRequestFlags();
