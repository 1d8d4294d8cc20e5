/*
 * Loads each face once per path and pixel size, and searches sizes downwards for text that must
 * fit a box. References from Get stay valid as long as the cache, which never drops an entry.
 */
#include "faces.h"

#include <algorithm>

namespace art {

const Face& FaceCache::Get(const std::string& path, int pixelSize) {
    auto& slot = faces_[{path, pixelSize}];
    if (!slot) slot = std::make_unique<Face>(path, pixelSize);
    return *slot;
}

FaceCache::Fitted FaceCache::Fit(const std::string& path, const std::string& narrowPath, const std::u32string& text,
                                 int maxPixels, int maxCap, int maxWidth, float minSqueeze) {
    for (int px = maxPixels; px > 6; --px) {
        const Face& wide = Get(path, px);
        if (wide.CapHeight() > maxCap) continue;
        for (const Face* face : {&wide, &Get(narrowPath, px)}) {
            const float squeeze = std::min(1.0f, float(maxWidth) / float(std::max(1, face->InkWidth(text))));
            if (squeeze >= minSqueeze) return {face, squeeze};
        }
    }
    // Nothing from maxPixels down to 7 fitted, so this size is returned unmeasured.
    return {&Get(narrowPath, 7), 1.0f};
}

}  // namespace art
