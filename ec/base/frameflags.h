// Flags of the circuit editor and the CV tools that the frames read or write,
// and the view sizes the live plots use.
#pragma once
#include <cstdint>
#include <string>

extern std::int32_t g_impSimMode;          // circuit editor mode on
extern std::int32_t g_docCommandsLocked;   // document commands inert while the editor is on
extern std::int32_t g_impFitMode;           // a circuit fit is running
extern std::int32_t g_impFitStopRequested;  // the user asked the running circuit fit to stop
extern std::int32_t g_mechanismRequested;
extern std::int32_t g_toolbarRefreshRequested;
extern std::int32_t g_editorExitPending;
extern std::int32_t g_cvFitPass;           // above 0 while a CV fit runs
extern std::string g_cvFitTitle;
extern std::int32_t g_lastTechnique;       // technique of the present document
extern std::int32_t g_viewCount;           // number of plot views
extern std::int32_t g_viewWidth, g_viewHeight;

inline std::int32_t GetViewCount() { return g_viewCount; }
