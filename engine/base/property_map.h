// Named settings. Each value keeps integer, unsigned, float, text and vector
// views in step; a map forwards every change of its values to one callback.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/types.h"

namespace pugi {
class xml_node;
}

namespace KSM {

class KCPropertyValue {
public:
    using Listener = void (*)(void* context, KCPropertyValue* value);

    KCPropertyValue() = default;
    explicit KCPropertyValue(int32_t value);
    explicit KCPropertyValue(const std::string& value);
    explicit KCPropertyValue(const char* value);
    explicit KCPropertyValue(const KS_VECTOR2& value);
    explicit KCPropertyValue(bool value);
    // Copies the five views only: a copy starts outside any map, so it can
    // never report to a map that has gone (a map re-points the values it copies).
    KCPropertyValue(const KCPropertyValue& o);
    // Copies the five views; the listener stays this value's own, so a value
    // stored in a map keeps reporting to that map. Nobody is notified.
    KCPropertyValue& operator=(const KCPropertyValue& o);

    // Each setter rewrites every view; all but SetBool then call the listener.
    void SetInt(int32_t value);
    void SetString(const std::string& value);
    void SetVec2(const KS_VECTOR2& value);
    void SetBool(bool value);

    int32_t GetInt() const { return m_int; }
    uint32_t GetUInt() const { return m_uint; }
    float GetFloat() const { return m_float; }
    const std::string& GetString() const { return m_string; }
    const KS_VECTOR2& GetVec2() const { return m_vec2; }
    bool GetBool() const { return m_int != 0; }

    void SetListener(void* context, Listener listener) {
        m_listenerContext = context;
        m_listener = listener;
    }

private:
    void Notify();

    int32_t m_int = 0;
    uint32_t m_uint = 0;
    float m_float = 0.0f;
    std::string m_string;
    KS_VECTOR2 m_vec2;
    void* m_listenerContext = nullptr;
    Listener m_listener = nullptr;
};

class KCPropertyMap {
public:
    using ChangeCallback = void (*)(void* context, const std::string& key, const KCPropertyValue& value);
    using Entries = std::map<std::string, KCPropertyValue>;

    KCPropertyMap() = default;
    // Copies re-point every copied value at the new map and take over the
    // change context and callback.
    KCPropertyMap(const KCPropertyMap& o);
    KCPropertyMap& operator=(const KCPropertyMap& o);
    virtual ~KCPropertyMap();

    // The stored value, or an empty one (all views zero or empty) for a
    // missing key; never inserts.
    const KCPropertyValue& Get(const std::string& key) const;
    bool Has(const std::string& key) const;
    void Clear();

    // A new key stores a new value silently; an existing one runs the value's
    // setter, which notifies (booleans never do).
    void SetInt(const std::string& key, int32_t value);
    void SetString(const std::string& key, const std::string& value);
    void SetVec2(const std::string& key, const KS_VECTOR2& value);
    void SetBool(const std::string& key, bool value);

    void SetChangeCallback(void* context, ChangeCallback callback) {
        m_changeContext = context;
        m_changeCallback = callback;
    }
    void* GetChangeContext() const { return m_changeContext; }
    ChangeCallback GetChangeCallback() const { return m_changeCallback; }

    // Every child element: attribute "key", attribute "value"; "true" and
    // "false" store booleans, anything else text.
    void LoadXml(const pugi::xml_node& node);
    // One child "param" per entry, in key order, with "key" and "value".
    void SaveXml(pugi::xml_node& node) const;

    // Entries in byte-wise key order.
    const Entries& GetEntries() const { return m_entries; }
    Entries::const_iterator begin() const { return m_entries.begin(); }
    Entries::const_iterator end() const { return m_entries.end(); }
    size_t Size() const { return m_entries.size(); }

    // The listener of every value in the map.
    static void OnValueChanged(void* map, KCPropertyValue* value);
    void NotifyChanged(const KCPropertyValue* value);

private:
    KCPropertyValue& Insert(const std::string& key, const KCPropertyValue& value);
    void RepointValues();

    Entries m_entries;
    void* m_changeContext = nullptr;
    ChangeCallback m_changeCallback = nullptr;
};

}  // namespace KSM
