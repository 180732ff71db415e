#include "base/frameflags.h"

std::int32_t g_impSimMode = 0;
std::int32_t g_docCommandsLocked = 0;
std::int32_t g_impFitMode = 0;
std::int32_t g_impFitStopRequested = 0;
std::int32_t g_mechanismRequested = 0;
std::int32_t g_toolbarRefreshRequested = 0;
std::int32_t g_editorExitPending = 0;
std::int32_t g_cvFitPass = 0;
std::string g_cvFitTitle;
std::int32_t g_lastTechnique = 0;
std::int32_t g_viewCount = 0;
std::int32_t g_viewWidth = 0, g_viewHeight = 0;
