/*
 * Tests a point against a circle or rectangle placed by the owner's world transform, with a cheap
 * box test ahead of the exact one.
 */
#include "hit_area.h"

#include <algorithm>
#include <cmath>

namespace KSM {

bool KCHitArea::Contains(float x, float y) const {
    if ((Type != kCircle && Type != kRectangle) || !transform) return false;
    const KS_TRANSFORM world = transform->GetWorld();
    const float px = world.position.x;
    const float py = world.position.y;

    // The radius is used as given: world scale does not change it, and height is ignored.
    if (Type == kCircle) {
        const float r = width;
        if (x > px + r || x < px - r || y > py + r || y < py - r) return false;
        const float dx = x - px;
        const float dy = y - py;
        return r > std::sqrt(dx * dx + dy * dy);
    }

    // A width of 50 at world scale 2 gives w = 100, and the local x must then lie strictly between
    // 0 and 100.
    const float w = width * world.scale.x;
    const float h = height * world.scale.y;
    // A quick square test with the larger side before the exact one.
    const float half = std::max(w, h) * 0.5f;
    if (!(px - half < x && x < px + half && py - half < y && y < py + half)) return false;
    float lx = x;
    float ly = y;
    KS_TRANSFORM::ToLocalScaled(lx, ly, world);
    return 0.0f < lx && lx < w && 0.0f < ly && ly < h;
}

}  // namespace KSM
