// The document's side of the three-dimensional impedance plot: building and releasing the
// Z-plot source from the present data (installed as the document's hooks), and what the plot
// reads of the document (the data's signature, the parameter header).
#pragma once
#include <cstdint>

#include "plot3d/zplot_geometry.h"

class CEcDoc;

namespace plot3d {

// The document's build and release hooks.
void MakeZplotSource(CEcDoc& doc);
void ReleaseZplotSource(CEcDoc& doc);
// Signature of the present data, compared with the source's own to see new data.
std::uint64_t PresentDataSignature(const CEcDoc& doc);
// The values of the parameter header from the present data.
zplot::HeaderInputs ZplotHeaderOf(const CEcDoc& doc);

}  // namespace plot3d
