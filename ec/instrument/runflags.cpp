/*
 * Drops pending run requests; active, commandActive and the two plot flags keep their values.
 */
#include "instrument/runflags.h"

void RunControl::ClearRequests() {
  skipWaitRequested = reverseScanAllowed = stopRequested = pauseRequested = 0;
  reverseScanRequested = zeroCurrentRequested = zeroTimeRequested = 0;
}
