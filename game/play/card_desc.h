// One card as a level file gives it, and the live state of a card on the
// table (the same record).
#pragma once

#include <cstdint>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/types.h"

struct gcCardDesc {
    bool special = false;
    bool bonus = false;
    bool joker = false;
    bool selected = false;
    bool hovered = false;
    bool moving = false;
    bool removed = false;
    bool faceUp = false;
    int32_t id = -1;
    int32_t zLayer = 0;
    int32_t value = -1;
    KSM::KS_VECTOR2 position;
    float angle = 0.0f;           // radians
    std::vector<int32_t> under;   // ids of the cards this one covers
    std::vector<int32_t> over;    // ids of the cards that cover this one

    // The most "under" or "over" links one card keeps; a file that names more
    // is cut off there.
    static constexpr size_t kMaxLinks = 64;

    gcCardDesc() = default;
    gcCardDesc(const gcCardDesc&) = default;
    // Copies every field; the value only when the source has one (not -1).
    gcCardDesc& operator=(const gcCardDesc& o);

    void Clear();
    // A "card" element: "id", "zLayer", "x", "y", "angle" (degrees),
    // "assignedValue", "isSpecial" and the "under" and "over" children. A
    // missing number reads 0; face up exactly when nothing is over it.
    // False for a null node.
    bool Load(const pugi::xml_node& node);
};
