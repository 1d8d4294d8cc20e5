// The GUI description reader: XML elements to widgets.
//
// Each child element of a GUI description names a widget (compared without
// regard to letter case; attribute names are compared as written). Its
// attributes and child elements configure the widget; its CONTEXT child holds
// the widgets that hang below it. An element with another name, or without
// one of its required attributes, yields nothing and the rest is still read.
//
// The reader knows the sixteen element names. Labels, images and the two
// push buttons are read here; the other widgets register their reader under
// their element name with RegisterGuiElement (usually from a static
// initialiser in the widget's own file), so the reader never needs to know
// their classes:
//
//     static const bool kPanelRegistered = KSM::RegisterGuiElement("PANEL", &ReadGuiPanel);
//
// A registered reader checks its required attributes, creates the widget,
// applies its own keys, then ReadGuiObjectCommon, and reads its scripts last.
#pragma once

#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "gui_object.h"

namespace KSM {

class KCCallback;
class KCLocalization;

// The sixteen widget element names, in dispatch order.
extern const char* const kGuiElementNames[16];

// A reader of one widget element: the new widget, or null to skip it.
using KCGuiElementReader = KC_GUI_OBJECT* (*)(const pugi::xml_node& element);

// Installs the reader of one of the sixteen element names (any case); a later
// registration replaces an earlier one and a null reader removes it. False
// for a name that is none of the sixteen.
bool RegisterGuiElement(const char* name, KCGuiElementReader reader);
// The reader for an element name (any case), or null.
KCGuiElementReader FindGuiElementReader(const char* name);

// Dispatches on the element name; null for an unknown name, an element whose
// reader is not registered, or one the reader refuses.
KC_GUI_OBJECT* CreateGuiObject(const pugi::xml_node& element);

// The keys every widget reads after its own, in this order: ENABLE and
// VISIBLE (attributes, bool), TRANSFORM (twelve numbers), SIZE (width
// height), POSITION (x y; overrides the position of TRANSFORM, z becomes 0),
// CONTEXT (child widgets, attached with AddChild).
void ReadGuiObjectCommon(KC_GUI_OBJECT* widget, const pugi::xml_node& element);

// True when the element has every attribute named (null ends the list).
bool HasGuiAttributes(const pugi::xml_node& element, const char* const* names);

// Reads the element's SCRIPTS child: every child element whose EVENT attribute
// equals `event` (exactly, or in any case) and whose text is not empty gives a
// callback record without function, named by the text, with `user` as its
// user value. Only the last such record is kept; earlier ones are freed. The
// caller owns the result (null when there is none).
KCCallback* ReadGuiScript(const pugi::xml_node& element, const char* event, bool exactCase,
                          uintptr_t user);

// The readers of this folder's widgets.
KC_GUI_OBJECT* ReadGuiWLabel(const pugi::xml_node& element);
KC_GUI_OBJECT* ReadGuiImage(const pugi::xml_node& element);
KC_GUI_OBJECT* ReadGuiButton5(const pugi::xml_node& element);
KC_GUI_OBJECT* ReadGuiButton2(const pugi::xml_node& element);

// Replaces the text of the node's and every descendant's wide-text label with
// its translation (a missing key shows the key itself). Null does nothing.
void LocalizeGuiTree(KC_GUI_OBJECT* node, const KCLocalization* table);

// ASCII comparison without regard to case.
bool EqualsNoCase(const char* a, const char* b);

}  // namespace KSM
