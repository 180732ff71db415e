#include "instrument/runflags.h"

std::int32_t g_skipWaitRequested = 0;
std::int32_t g_reverseScanAllowed = 0;
std::int32_t g_stopRequested = 0;
std::int32_t g_pauseRequested = 0;
std::int32_t g_reverseScanRequested = 0;
std::int32_t g_zeroCurrentRequested = 0;
std::int32_t g_zeroTimeRequested = 0;
std::int32_t g_runRedrawRequested = 0;
std::int32_t g_runPlotToggleRequested = 0;
std::int32_t g_runActive = 0;

void ClearRunRequestFlags() {
  g_skipWaitRequested = 0;
  g_reverseScanAllowed = 0;
  g_stopRequested = 0;
  g_pauseRequested = 0;
  g_reverseScanRequested = 0;
  g_zeroCurrentRequested = 0;
  g_zeroTimeRequested = 0;
}
