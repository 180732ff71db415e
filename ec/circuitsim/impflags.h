// Process-wide flags of the circuit fit (one user-interface thread).
#pragma once
#include <cstdint>

extern std::int32_t g_impFitMode;            // a fit is running
extern std::int32_t g_impFitStopRequested;   // the user asked the running fit to stop
