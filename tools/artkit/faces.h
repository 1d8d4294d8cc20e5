// artkit: a cache of FreeType faces by file and pixel size, and text fitted
// into a box.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "text.h"

namespace art {

class FaceCache {
public:
    const Face& Get(const std::string& path, int pixelSize);
    struct Fitted {
        const Face* face;
        float squeeze;  // 1, or how much the text must be narrowed to fit
    };
    // The largest size up to maxPixels whose capitals are at most maxCap high
    // and whose ink fits maxWidth, narrowed down to minSqueeze if need be;
    // the narrow face is tried before the size shrinks.
    Fitted Fit(const std::string& path, const std::string& narrowPath, const std::u32string& text, int maxPixels,
               int maxCap, int maxWidth, float minSqueeze = 1.0f);

private:
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
};

}  // namespace art
