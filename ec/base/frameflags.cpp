/*
 * Holds the one flag record and binds the g_ references to its members; a new flag needs a member,
 * an extern declaration in the header and a binding here.
 */
#include "base/frameflags.h"

namespace {
FrameFlags g_flags;
}  // namespace

FrameFlags& TheFrameFlags() { return g_flags; }

// A reference cannot be rebound, so assigning through these names writes into g_flags itself.
std::int32_t& g_impSimMode = g_flags.impSimMode;
std::int32_t& g_docCommandsLocked = g_flags.docCommandsLocked;
std::int32_t& g_impFitMode = g_flags.impFitMode;
std::int32_t& g_impFitStopRequested = g_flags.impFitStopRequested;
std::int32_t& g_mechanismRequested = g_flags.mechanismRequested;
std::int32_t& g_toolbarRefreshRequested = g_flags.toolbarRefreshRequested;
std::int32_t& g_editorExitPending = g_flags.editorExitPending;
std::int32_t& g_cvFitPass = g_flags.cvFitPass;
std::string& g_cvFitTitle = g_flags.cvFitTitle;
std::int32_t& g_lastTechnique = g_flags.lastTechnique;
std::int32_t& g_viewCount = g_flags.viewCount;
std::int32_t& g_viewWidth = g_flags.viewWidth;
std::int32_t& g_viewHeight = g_flags.viewHeight;
