// Variant value of the engine: a boost::any payload plus an optional to-text
// function that tells how the value is shown (the HUD shows linked values
// through it).
#pragma once

#include <boost/any.hpp>

#include <cstdint>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace KSM {

// A date read from a property list. The engine keeps no time value: a date is
// read as an empty date and written back in its empty form.
struct PlistDate {};

class gAny;

using gArray = std::vector<gAny>;
using gDictionary = std::map<std::string, gAny>;
using gData = std::vector<char>;

// Payload types: bool, short, int (also the 32-bit "long", int32_t),
// unsigned int, long long (64-bit), float, double, std::string, PlistDate,
// gData, gArray, gDictionary.
class gAny : public boost::any {
public:
    using ToTextFunc = std::string (*)(const boost::any& value);

    gAny() = default;
    gAny(const gAny& other)
        : boost::any(static_cast<const boost::any&>(other)), m_toText(other.m_toText) {}
    gAny(gAny&& other) noexcept
        : boost::any(static_cast<boost::any&&>(other)), m_toText(other.m_toText) {}

    explicit gAny(bool v, ToTextFunc toText = nullptr) : boost::any(v), m_toText(toText) {}
    explicit gAny(short v, ToTextFunc toText = nullptr) : boost::any(v), m_toText(toText) {}
    explicit gAny(int v, ToTextFunc toText = nullptr) : boost::any(v), m_toText(toText) {}
    explicit gAny(unsigned int v, ToTextFunc toText = nullptr) : boost::any(v), m_toText(toText) {}
    explicit gAny(long long v, ToTextFunc toText = nullptr) : boost::any(v), m_toText(toText) {}
    explicit gAny(float v, ToTextFunc toText = nullptr) : boost::any(v), m_toText(toText) {}
    explicit gAny(double v, ToTextFunc toText = nullptr) : boost::any(v), m_toText(toText) {}
    explicit gAny(const std::string& v, ToTextFunc toText = nullptr) : boost::any(v), m_toText(toText) {}
    explicit gAny(std::string&& v, ToTextFunc toText = nullptr) : boost::any(std::move(v)), m_toText(toText) {}
    explicit gAny(const PlistDate& v, ToTextFunc toText = nullptr) : boost::any(v), m_toText(toText) {}
    explicit gAny(const gData& v, ToTextFunc toText = nullptr) : boost::any(v), m_toText(toText) {}
    explicit gAny(gData&& v, ToTextFunc toText = nullptr) : boost::any(std::move(v)), m_toText(toText) {}
    explicit gAny(const gArray& v, ToTextFunc toText = nullptr);
    explicit gAny(gArray&& v, ToTextFunc toText = nullptr);
    explicit gAny(const gDictionary& v, ToTextFunc toText = nullptr);
    explicit gAny(gDictionary&& v, ToTextFunc toText = nullptr);
    // A pointer would silently become a bool; texts are stored as std::string.
    template <typename T>
    gAny(T*, ToTextFunc = nullptr) = delete;

    virtual ~gAny() = default;

    gAny& operator=(const gAny& other) {
        Assign(other);
        return *this;
    }
    gAny& operator=(gAny&& other) noexcept {
        Assign(std::move(other));
        return *this;
    }

    // Replaces payload and to-text function together; the old payload is
    // deleted.
    void Assign(const gAny& other) {
        if (this != &other) {
            boost::any::operator=(static_cast<const boost::any&>(other));
            m_toText = other.m_toText;
        }
    }
    void Assign(gAny&& other) noexcept {
        if (this != &other) {
            boost::any::operator=(static_cast<boost::any&&>(other));
            m_toText = other.m_toText;
        }
    }

    // The to-text function's result, or "" when the value has none.
    std::string ToText() const { return m_toText ? m_toText(*this) : std::string(); }
    ToTextFunc GetToText() const { return m_toText; }

    // To-text functions: bool gives "1" or "0", numbers their default stream
    // form (a float with six significant digits), a text itself. Each call has
    // its own stream, so they may run on several threads at once.
    template <typename T>
    static std::string ToString(const boost::any& value) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << boost::any_cast<const T&>(value);
        return out.str();
    }

private:
    ToTextFunc m_toText = nullptr;
};

template <>
inline std::string gAny::ToString<std::string>(const boost::any& value) {
    return boost::any_cast<const std::string&>(value);
}

inline gAny::gAny(const gArray& v, ToTextFunc toText) : boost::any(v), m_toText(toText) {}
inline gAny::gAny(gArray&& v, ToTextFunc toText) : boost::any(std::move(v)), m_toText(toText) {}
inline gAny::gAny(const gDictionary& v, ToTextFunc toText) : boost::any(v), m_toText(toText) {}
inline gAny::gAny(gDictionary&& v, ToTextFunc toText) : boost::any(std::move(v)), m_toText(toText) {}

}  // namespace KSM
