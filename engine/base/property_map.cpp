/*
 * Stores settings under text keys, each value holding five views that are rewritten together, so
 * reading one needs no parsing. A map installs itself as the listener of its values: a setter's
 * Notify runs OnValueChanged, then NotifyChanged, which finds the key by the value's address and
 * calls the map's callback. Since values hold the map's address, a copied map has to point its own
 * values at itself. XML loading goes through the ordinary setters, and saving writes the text
 * view.
 */
#include "property_map.h"

#include <pugixml.hpp>

#include "text.h"

namespace KSM {

// ---------------------------------------------------------------- KCPropertyValue

KCPropertyValue::KCPropertyValue(int32_t value) {
    SetInt(value);
}

KCPropertyValue::KCPropertyValue(const std::string& value) {
    SetString(value);
}

KCPropertyValue::KCPropertyValue(const char* value) {
    // A null pointer becomes empty text, because std::string must not be built from null.
    SetString(value ? std::string(value) : std::string());
}

KCPropertyValue::KCPropertyValue(const KS_VECTOR2& value) {
    SetVec2(value);
}

KCPropertyValue::KCPropertyValue(bool value) {
    SetBool(value);
}

KCPropertyValue::KCPropertyValue(const KCPropertyValue& o)
    : m_int(o.m_int), m_uint(o.m_uint), m_float(o.m_float), m_string(o.m_string), m_vec2(o.m_vec2) {}

KCPropertyValue& KCPropertyValue::operator=(const KCPropertyValue& o) {
    m_int = o.m_int;
    m_uint = o.m_uint;
    m_float = o.m_float;
    m_string = o.m_string;
    m_vec2 = o.m_vec2;
    return *this;
}

void KCPropertyValue::SetInt(int32_t value) {
    m_int = value;
    // Negative numbers wrap in this view: -1 reads as 4294967295.
    m_uint = static_cast<uint32_t>(value);
    // A float holds whole numbers exactly only up to 2^24, so 16777217 loses its last digit here
    // while the integer view keeps it.
    m_float = static_cast<float>(value);
    m_string = IntToString(value);
    m_vec2.SetZero();
    // Comes last, so the listener finds the views already in step.
    Notify();
}

void KCPropertyValue::SetString(const std::string& value) {
    // Each number is parsed from the text on its own; unlike in SetInt, the unsigned view is not a
    // cast of the integer one.
    m_int = StringToInt(value);
    m_uint = StringToUInt(value);
    m_float = StringToFloat(value);
    m_string = value;
    m_vec2 = KS_VECTOR2(value);
    Notify();
}

void KCPropertyValue::SetVec2(const KS_VECTOR2& value) {
    // A vector has no scalar meaning here, so GetBool is false afterwards even for a non-zero
    // vector.
    m_int = 0;
    m_uint = 0;
    m_float = 0.0f;
    m_string = value.ToString();
    m_vec2 = value;
    Notify();
}

void KCPropertyValue::SetBool(bool value) {
    m_int = value ? 1 : 0;
    m_uint = value ? 1u : 0u;
    m_float = value ? 1.0f : 0.0f;
    m_string = BoolToString(value);
    m_vec2.SetZero();
}

void KCPropertyValue::Notify() {
    // The constructors call the setters before a listener can be set, which is why building a
    // value notifies nobody.
    if (m_listener) m_listener(m_listenerContext, this);
}

// ---------------------------------------------------------------- KCPropertyMap

KCPropertyMap::KCPropertyMap(const KCPropertyMap& o)
    : m_entries(o.m_entries), m_changeContext(o.m_changeContext), m_changeCallback(o.m_changeCallback) {
    // The copied values arrive without a listener; without this step their changes would never
    // reach the callback.
    RepointValues();
}

KCPropertyMap& KCPropertyMap::operator=(const KCPropertyMap& o) {
    if (this != &o) {
        m_entries = o.m_entries;
        m_changeContext = o.m_changeContext;
        m_changeCallback = o.m_changeCallback;
        RepointValues();
    }
    return *this;
}

KCPropertyMap::~KCPropertyMap() { m_entries.clear(); }

const KCPropertyValue& KCPropertyMap::Get(const std::string& key) const {
    // Shared by every miss, so the returned reference stays valid. A reference to a stored value
    // lasts only until its entry is removed by Clear or by assigning to the map.
    static const KCPropertyValue kEmpty;
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? kEmpty : it->second;
}

bool KCPropertyMap::Has(const std::string& key) const { return m_entries.count(key) != 0; }

void KCPropertyMap::Clear() { m_entries.clear(); }

// The type of an entry is not fixed: setting an integer on a key that held text replaces all its
// views.
void KCPropertyMap::SetInt(const std::string& key, int32_t value) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        Insert(key, KCPropertyValue(value));
    else
        it->second.SetInt(value);
}

void KCPropertyMap::SetString(const std::string& key, const std::string& value) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        Insert(key, KCPropertyValue(value));
    else
        it->second.SetString(value);
}

void KCPropertyMap::SetVec2(const std::string& key, const KS_VECTOR2& value) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        Insert(key, KCPropertyValue(value));
    else
        it->second.SetVec2(value);
}

void KCPropertyMap::SetBool(const std::string& key, bool value) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        Insert(key, KCPropertyValue(value));
    else
        it->second.SetBool(value);
}

// Adds to what the map already holds. Element names are not checked, a repeated key takes the last
// value, and an element without a "key" attribute lands under the empty key.
void KCPropertyMap::LoadXml(const pugi::xml_node& node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::string key = child.attribute("key").value();
        const std::string text = child.attribute("value").value();
        // The match is exact, so "True" is stored as text. Going through SetBool gives the numeric
        // views 1 or 0 instead of whatever parsing the word would yield.
        if (text == "true")
            SetBool(key, true);
        else if (text == "false")
            SetBool(key, false);
        else
            SetString(key, text);
    }
}

// Appends without removing existing children, so saving twice into one node doubles the entries.
void KCPropertyMap::SaveXml(pugi::xml_node& node) const {
    for (const auto& entry : m_entries) {
        pugi::xml_node param = node.append_child("param");
        param.append_attribute("key") = entry.first.c_str();
        param.append_attribute("value") = entry.second.GetString().c_str();
    }
}

void KCPropertyMap::OnValueChanged(void* map, KCPropertyValue* value) {
    if (map) static_cast<KCPropertyMap*>(map)->NotifyChanged(value);
}

void KCPropertyMap::NotifyChanged(const KCPropertyValue* value) {
    if (!m_changeCallback) return;
    for (const auto& entry : m_entries) {
        // Compared by address, since a value does not know its key and several entries may hold
        // equal contents. The search is linear in the size of the map.
        if (&entry.second == value) {
            m_changeCallback(m_changeContext, entry.first, entry.second);
            return;
        }
    }
}

KCPropertyValue& KCPropertyMap::Insert(const std::string& key, const KCPropertyValue& value) {
    // emplace leaves an existing entry unchanged, so callers look the key up first and come here
    // only when it is missing.
    KCPropertyValue& stored = m_entries.emplace(key, value).first->second;
    stored.SetListener(this, &KCPropertyMap::OnValueChanged);
    return stored;
}

void KCPropertyMap::RepointValues() {
    for (auto& entry : m_entries) entry.second.SetListener(this, &KCPropertyMap::OnValueChanged);
}

}  // namespace KSM
