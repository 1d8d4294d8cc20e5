/*
 * Turns XML descriptions into widget trees. KCGuiRoot::LoadXml passes each top-level node to
 * CreateGuiObject, which finds a reader by element name in a table of sixteen slots and calls it.
 * The readers here create their widget and hand it to ReadGuiObjectCommon, which calls
 * CreateGuiObject again for whatever lies under CONTEXT, so the recursion follows the nesting of
 * the XML. The reader table is shared by the whole process, while the nesting depth is counted per
 * thread. LocalizeGuiTree is a separate pass over a tree already built.
 */
#include "gui_reader.h"

#include <cstring>
#include <string>
#include <vector>

#include "button.h"
#include "engine/app/core/callback.h"
#include "engine/base/text.h"
#include "engine/data/localization.h"
#include "image.h"
#include "label.h"

namespace KSM {

// The position in this list is also the slot in the reader table, so the first four names must
// stay in the order of the four readers Readers() starts with.
const char* const kGuiElementNames[16] = {
    "WLABEL",       "IMAGE",       "BUTTON5",  "BUTTON2",       "PANEL",        "PANEL9",
    "CHECKBOX",     "CHECKBOX_IOS", "LINEBOX", "LISTBOX",       "PROGRESS_BAR", "ANIMATION_BAR",
    "SLIDER12",     "SLIDER13",    "SIMPLESLIDER", "PAGE_NUMBER",
};

namespace {

// Widgets nest through CONTEXT; a description nested deeper than any real
// GUI is cut off there, so that a hostile file cannot exhaust the stack of
// the reader or of the tree's own recursive walks.
constexpr int kMaxNesting = 64;
thread_local int gNesting = 0;

// Lowers the count again on every way out of the reader call, an exception included, so siblings
// start from the same depth.
struct NestingGuard {
    NestingGuard() { ++gNesting; }
    ~NestingGuard() { --gNesting; }
};

// The table is a local static, built on the first call, so a static initialiser in another source
// file can register a reader whatever the initialisation order. The twelve slots not listed start
// as null.
KCGuiElementReader* Readers() {
    static KCGuiElementReader readers[16] = {&ReadGuiWLabel, &ReadGuiImage, &ReadGuiButton5, &ReadGuiButton2};
    return readers;
}

int ElementIndex(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < 16; ++i)
        if (EqualsNoCase(name, kGuiElementNames[i])) return i;
    return -1;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The first child element with that name, in any case.
pugi::xml_node ChildNoCase(const pugi::xml_node& element, const char* name) {
    // Text and comment nodes between the elements are passed over.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && EqualsNoCase(child.name(), name)) return child;
    return pugi::xml_node();
}

// "a b" split at single blanks, like every text form of the engine; false
// (nothing read) with fewer than two pieces.
bool TwoNumbers(const char* text, int32_t& a, int32_t& b) {
    // Pieces after the second are ignored: "120 40 7" gives a = 120 and b = 40.
    const std::vector<std::string> pieces = SplitString(text, ' ', true);
    if (pieces.size() < 2) return false;
    a = StringToInt(pieces[0]);
    b = StringToInt(pieces[1]);
    return true;
}

}  // namespace

bool EqualsNoCase(const char* a, const char* b) {
    // Two nulls compare equal; a null and a string do not.
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    // At least one string has ended here, so they are equal only if both have. "PANEL" against
    // "PANEL9" compares the terminator with '9' and fails, which keeps the two elements apart.
    return *a == *b;
}

bool RegisterGuiElement(const char* name, KCGuiElementReader reader) {
    const int index = ElementIndex(name);
    if (index < 0) return false;
    Readers()[index] = reader;
    return true;
}

// A known name with an empty slot gives the same null as an unknown name.
KCGuiElementReader FindGuiElementReader(const char* name) {
    const int index = ElementIndex(name);
    return index < 0 ? nullptr : Readers()[index];
}

KC_GUI_OBJECT* CreateGuiObject(const pugi::xml_node& element) {
    // Comments, text and the null node stop here, so callers can pass every child without
    // filtering.
    if (element.type() != pugi::node_element) return nullptr;
    // Tested before the guard raises the count: a top-level widget sees 0 and the 64th level sees
    // 63, so both are built, while the 65th sees 64 and is dropped with all it contains.
    if (gNesting >= kMaxNesting) return nullptr;
    KCGuiElementReader reader = FindGuiElementReader(element.name());
    if (!reader) return nullptr;
    NestingGuard guard;
    return reader(element);
}

void ReadGuiObjectCommon(KC_GUI_OBJECT* widget, const pugi::xml_node& element) {
    if (!widget) return;
    // Both flags are applied before CONTEXT is read, so these calls do not reach the widgets
    // created from it; those take their flags from their own attributes.
    if (pugi::xml_attribute a = element.attribute("ENABLE")) widget->SetEnable(a.as_bool());
    if (pugi::xml_attribute a = element.attribute("VISIBLE")) widget->SetVisible(a.as_bool());
    if (pugi::xml_node n = ChildNoCase(element, "TRANSFORM")) widget->GetTransform()->Parse(n.text().as_string());
    int32_t a = 0;
    int32_t b = 0;
    if (pugi::xml_node n = ChildNoCase(element, "SIZE"))
        if (TwoNumbers(n.text().as_string(), a, b)) widget->SetSize(a, b);
    if (pugi::xml_node n = ChildNoCase(element, "POSITION"))
        if (TwoNumbers(n.text().as_string(), a, b))
            widget->SetPosition(static_cast<float>(a), static_cast<float>(b), 0.0f);
    if (pugi::xml_node context = ChildNoCase(element, "CONTEXT")) {
        for (pugi::xml_node child = context.first_child(); child; child = child.next_sibling())
            if (KC_GUI_OBJECT* node = CreateGuiObject(child)) widget->AddChild(node);
    }
}

// An attribute that is present but empty still counts as present, and a null list asks for nothing
// and gives true.
bool HasGuiAttributes(const pugi::xml_node& element, const char* const* names) {
    for (; names && *names; ++names)
        if (!element.attribute(*names)) return false;
    return true;
}

KCCallback* ReadGuiScript(const pugi::xml_node& element, const char* event, bool exactCase, uintptr_t user) {
    pugi::xml_node scripts = ChildNoCase(element, "SCRIPTS");
    KCCallback* record = nullptr;
    if (!scripts || !event) return nullptr;
    for (pugi::xml_node script = scripts.first_child(); script; script = script.next_sibling()) {
        if (script.type() != pugi::node_element) continue;
        pugi::xml_attribute kind = script.attribute("EVENT");
        if (!kind) continue;
        const bool matches = exactCase ? std::strcmp(kind.value(), event) == 0 : EqualsNoCase(kind.value(), event);
        const char* text = script.text().as_string();
        // A matching script with empty text is skipped before the delete below, so it does not
        // discard a record found earlier.
        if (!matches || !*text) continue;
        // A repeated script replaces the earlier one, which would otherwise leak.
        delete record;
        record = KCCallback::Create(nullptr, text, user);
    }
    return record;
}

KC_GUI_OBJECT* ReadGuiWLabel(const pugi::xml_node& element) {
    static const char* const kRequired[] = {"ID", "FONT", "FONT_TEXTURE", nullptr};
    if (!HasGuiAttributes(element, kRequired)) return nullptr;
    auto* label = new KC_GUI_WLABEL(element.attribute("ID").as_int(), element.attribute("FONT").as_string(),
                                    element.attribute("FONT_TEXTURE").as_string(),
                                    Utf8ToWide(element.attribute("TEXT").as_string()));
    // The optional keys are applied only when present, so an absent one leaves what the
    // constructor set.
    if (pugi::xml_attribute a = element.attribute("LINE_HEIGHT")) label->SetLineHeight(a.as_uint());
    if (pugi::xml_attribute a = element.attribute("HOT_SPOT")) label->SetHotSpot(a.as_int());
    if (pugi::xml_attribute a = element.attribute("FONT_COLOR")) label->SetColor(KS_COLOR::FromHex(a.as_string()).ToU32());
    ReadGuiObjectCommon(label, element);
    return label;
}

KC_GUI_OBJECT* ReadGuiImage(const pugi::xml_node& element) {
    if (!element.attribute("ID")) return nullptr;
    auto* image = new KC_GUI_IMAGE(element);
    ReadGuiObjectCommon(image, element);
    return image;
}

KC_GUI_OBJECT* ReadGuiButton5(const pugi::xml_node& element) {
    static const char* const kRequired[] = {"ID", "TEXTURE", nullptr};
    if (!HasGuiAttributes(element, kRequired)) return nullptr;
    auto* button = new KC_GUI_BUTTON5(element.attribute("ID").as_int(), element.attribute("TEXTURE").as_string());
    ReadGuiObjectCommon(button, element);
    // ReadGuiObjectCommon has already called SetEnable(false) for this attribute, but before the
    // CONTEXT children were attached; Disable runs once they are in place.
    pugi::xml_attribute enable = element.attribute("ENABLE");
    if (enable && !enable.as_bool()) button->Disable();
    return button;
}

KC_GUI_OBJECT* ReadGuiButton2(const pugi::xml_node& element) {
    static const char* const kRequired[] = {"ID", "TEXTURE", nullptr};
    if (!HasGuiAttributes(element, kRequired)) return nullptr;
    auto* button = new KC_GUI_BUTTON2(element.attribute("ID").as_int(), element.attribute("TEXTURE").as_string());
    ReadGuiObjectCommon(button, element);
    return button;
}

void KCGuiRoot::LoadXml(const pugi::xml_node& node) {
    // The tree owns what hangs here: a second description replaces the first.
    for (KC_GUI_OBJECT* child : m_root->GetChildren()) delete child;
    // The root's child list and the draw levels still point at the widgets just deleted, so both
    // must be emptied before anything is added or drawn.
    Clear();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (KC_GUI_OBJECT* widget = CreateGuiObject(child)) AddObject(widget);
    // Runs once, after the last widget and its subtree are attached, so that the levels cover the
    // whole new tree.
    Rebuild();
}

// The label's current text serves as the key and is overwritten by the result. A second pass
// therefore looks up the translated text: after "START" has become "Go", the next key is "Go".
void LocalizeGuiTree(KC_GUI_OBJECT* node, const KCLocalization* table) {
    if (!node || !table) return;
    if (node->GetType() == KS_GUI_TYPE_WLABEL) {
        if (auto* label = dynamic_cast<KC_GUI_WLABEL*>(node))
            label->SetText(table->GetText(WideToUtf8(label->GetText()).c_str()));
    }
    // Every child is visited whatever its type or flags, so labels inside hidden or disabled
    // widgets are translated too.
    for (KC_GUI_OBJECT* child : node->GetChildren()) LocalizeGuiTree(child, table);
}

}  // namespace KSM
