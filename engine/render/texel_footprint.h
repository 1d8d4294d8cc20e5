// How a batch of triangles lays its texture on the screen, for the device's
// choice of filter: an anisotropic filter reads more texels than a linear one
// only where a pixel's footprint is longer than a texel (a minified or
// squeezed picture). Drawn at its own size, turned or enlarged, a texture
// reads the same through both.
#pragma once

#include <cstdint>

namespace KSM {

struct KS_VERTEX;

// True when some triangle of the indexed triangle list shows its texture
// minified along some screen axis on a viewport of the given size, or is
// drawn in perspective (its footprint then changes across it and counts as
// minified). `toClip` takes a position to clip coordinates (row-major, row
// vectors). Indices outside the vertices and triangles that cover no area
// are passed over.
bool SamplesMinified(const KS_VERTEX* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                     const float toClip[16], int viewportWidth, int viewportHeight, int textureWidth,
                     int textureHeight);

}  // namespace KSM
