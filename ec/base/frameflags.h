// Flags of the circuit editor and the CV tools that the frames read or write, and the view
// sizes the live plots use. One record for the process (TheFrameFlags); each flag is read and
// set through its `g_` name, a reference bound to its member, so resetting the record (tests:
// `TheFrameFlags() = FrameFlags{}`) clears what every name reads.
#pragma once
#include <cstdint>
#include <string>

struct FrameFlags {
  std::int32_t impSimMode = 0;            // circuit editor mode on
  std::int32_t docCommandsLocked = 0;     // document commands inert while the editor is on
  std::int32_t impFitMode = 0;            // a circuit fit is running
  std::int32_t impFitStopRequested = 0;   // the user asked the running circuit fit to stop
  std::int32_t mechanismRequested = 0;
  std::int32_t toolbarRefreshRequested = 0;
  std::int32_t editorExitPending = 0;
  std::int32_t cvFitPass = 0;             // above 0 while a CV fit runs
  std::string cvFitTitle;
  std::int32_t lastTechnique = 0;         // technique of the present document
  std::int32_t viewCount = 0;             // number of plot views
  std::int32_t viewWidth = 0, viewHeight = 0;
};
FrameFlags& TheFrameFlags();

extern std::int32_t& g_impSimMode;
extern std::int32_t& g_docCommandsLocked;
extern std::int32_t& g_impFitMode;
extern std::int32_t& g_impFitStopRequested;
extern std::int32_t& g_mechanismRequested;
extern std::int32_t& g_toolbarRefreshRequested;
extern std::int32_t& g_editorExitPending;
extern std::int32_t& g_cvFitPass;
extern std::string& g_cvFitTitle;
extern std::int32_t& g_lastTechnique;
extern std::int32_t& g_viewCount;
extern std::int32_t &g_viewWidth, &g_viewHeight;

inline std::int32_t GetViewCount() { return g_viewCount; }
