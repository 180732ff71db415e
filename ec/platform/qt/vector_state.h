// Parts of Qt (its raster drawing, the event loop's libraries) return with the upper halves of
// the AVX registers in use. Until they are cleared, every SSE instruction of the program pays
// for merging them: a circuit fit drawing its progress in the window ran five times slower than
// the same fit alone. The Qt calls that long work makes (its drawing and its message pump)
// clear them on the way out.
#pragma once

namespace platform {

void ClearUpperVectorState();

struct CleanVectorStateOnExit {
  CleanVectorStateOnExit() = default;
  CleanVectorStateOnExit(const CleanVectorStateOnExit&) = delete;
  CleanVectorStateOnExit& operator=(const CleanVectorStateOnExit&) = delete;
  ~CleanVectorStateOnExit() { ClearUpperVectorState(); }
};

}  // namespace platform
