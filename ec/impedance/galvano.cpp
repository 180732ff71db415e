// Stub of the galvanostatic loop (built next).
#include "impedance/imp_internal.h"
namespace imp {
void RunImpedanceGalvanostatic(CRun& r, platform::DrawContext* dc) { (void)r, (void)dc; }
}  // namespace imp
