#include "instrument/runflags.h"

namespace {
RunControl g_control;
}  // namespace

RunControl& TheRunControl() { return g_control; }

std::int32_t& g_skipWaitRequested = g_control.skipWaitRequested;
std::int32_t& g_reverseScanAllowed = g_control.reverseScanAllowed;
std::int32_t& g_stopRequested = g_control.stopRequested;
std::int32_t& g_pauseRequested = g_control.pauseRequested;
std::int32_t& g_reverseScanRequested = g_control.reverseScanRequested;
std::int32_t& g_zeroCurrentRequested = g_control.zeroCurrentRequested;
std::int32_t& g_zeroTimeRequested = g_control.zeroTimeRequested;
std::int32_t& g_runRedrawRequested = g_control.redrawRequested;
std::int32_t& g_runPlotToggleRequested = g_control.plotToggleRequested;
std::int32_t& g_runActive = g_control.active;

void ClearRunRequestFlags() {
  RunControl& c = g_control;
  c.skipWaitRequested = c.reverseScanAllowed = c.stopRequested = c.pauseRequested = 0;
  c.reverseScanRequested = c.zeroCurrentRequested = c.zeroTimeRequested = 0;
}
