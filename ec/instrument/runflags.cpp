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

void ClearRunRequestFlags() { g_control.ClearRequests(); }

void RunControl::ClearRequests() {
  skipWaitRequested = reverseScanAllowed = stopRequested = pauseRequested = 0;
  reverseScanRequested = zeroCurrentRequested = zeroTimeRequested = 0;
}
