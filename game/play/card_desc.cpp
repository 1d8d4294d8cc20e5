/*
 * Reads a card element into a description and defines how descriptions are copied. A value of -1
 * stands for no value, and assignment leaves the target's value alone in that case, so Clear has
 * to set it by hand.
 */
#include "card_desc.h"

#include "engine/base/text.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

int32_t IntAttribute(const pugi::xml_node& node, const char* name) {
    return KSM::StringToInt(node.attribute(name).value());
}

float FloatAttribute(const pugi::xml_node& node, const char* name) {
    return KSM::StringToFloat(node.attribute(name).value());
}

// Keeps the first kMaxLinks children in file order: of 70 links, 64 are kept. The old list is
// dropped first, so no matching child means an empty list.
void ReadLinks(const pugi::xml_node& node, const char* name, std::vector<int32_t>& out) {
    out.clear();
    for (pugi::xml_node child = node.child(name); child && out.size() < gcCardDesc::kMaxLinks;
         child = child.next_sibling(name))
        out.push_back(KSM::StringToInt(child.child_value()));
}

}  // namespace

gcCardDesc& gcCardDesc::operator=(const gcCardDesc& o) {
    if (this == &o) return *this;
    special = o.special;
    bonus = o.bonus;
    joker = o.joker;
    selected = o.selected;
    hovered = o.hovered;
    moving = o.moving;
    removed = o.removed;
    faceUp = o.faceUp;
    id = o.id;
    zLayer = o.zLayer;
    if (o.value != -1) value = o.value;
    position = o.position;
    angle = o.angle;
    under = o.under;
    over = o.over;
    return *this;
}

void gcCardDesc::Clear() {
    *this = gcCardDesc();
    value = -1;  // the assignment keeps a value the source lacks
}

bool gcCardDesc::Load(const pugi::xml_node& node) {
    // Returns before Clear, so a null node leaves the description as it was.
    if (!node) return false;
    Clear();
    id = IntAttribute(node, "id");
    zLayer = IntAttribute(node, "zLayer");
    position.Set(FloatAttribute(node, "x"), FloatAttribute(node, "y"));
    // The file gives degrees: 90 becomes about 1.5708 radians.
    angle = static_cast<float>(FloatAttribute(node, "angle") * kDegreesToRadians);
    value = IntAttribute(node, "assignedValue");
    special = node.attribute("isSpecial").as_bool(false);
    ReadLinks(node, "under", under);
    ReadLinks(node, "over", over);
    // Must follow the reading of "over", which decides it.
    faceUp = over.empty();
    return true;
}
