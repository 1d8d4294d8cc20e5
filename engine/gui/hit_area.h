// The shape with which buttons, check boxes, sliders, panels, the list box
// and the edit line test whether a point lies on them: none, a circle round
// the widget's position, or a rectangle centred on it (the widgets put their
// transform's pivot at the centre of their frame). Points on an edge are
// outside.
#pragma once

#include <cstdint>

#include "engine/base/types.h"

namespace KSM {

class KCHitArea {
public:
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kCircle = 1;
    static constexpr int32_t kRectangle = 2;

    void Init(int32_t type, const KS_TRANSFORM* owner, float w, float h) {
        Type = type;
        transform = owner;
        width = w;
        height = h;
    }
    void SetWidth(float w) { width = w; }
    void SetHeight(float h) { height = h; }

    // (x, y) in design coordinates. Never true for type 0 (or any type but
    // circle and rectangle) or without a transform.
    bool Contains(float x, float y) const;

    int32_t Type = kNone;
    float width = 0.0f;   // the radius of a circle
    float height = 0.0f;
    const KS_TRANSFORM* transform = nullptr;  // the owning widget's, borrowed
};

}  // namespace KSM
