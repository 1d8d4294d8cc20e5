// Text and number helpers used everywhere: splitting, replacing, the engine's
// own wide formatter, locale-independent number conversions, UTF-8 <-> wide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/types.h"

namespace KSM {

// Every occurrence of the one-character search text is replaced.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);
void ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement);

// Pieces between separators; empty pieces are kept, a trailing separator gives
// no empty last piece. With dropSeparator false each piece but the last keeps
// its separator.
std::vector<std::string> SplitString(const std::string& text, char separator, bool dropSeparator = true);
void SplitStringInto(const std::string& text, char separator, std::vector<std::string>& out,
                     bool dropSeparator = true);

// Strictly inside: left < x < right and top < y < bottom.
bool PointInRect(const KS_POINT& p, int32_t left, int32_t top, int32_t right, int32_t bottom);
// No clamping: t = 2 gives 2b - a.
float Lerp(float a, float b, float t);
float Clamp(float value, float min, float max);
// Hexadecimal text to a number; stops at the first non-hex character, 0 when none.
uint32_t FromHex(const std::string& text);

// Decimal, classic locale. Leading white space skipped; reading stops at the
// first character that does not fit; 0 when nothing could be read. Signed
// results saturate at the 32-bit limits, unsigned ones at 4294967295.
int32_t StringToInt(const std::string& text);
uint32_t StringToUInt(const std::string& text);
float StringToFloat(const std::string& text);

std::string IntToString(int32_t value);
std::string UIntToString(uint32_t value);
std::string BoolToString(bool value);
std::wstring IntToWString(int32_t value);

// UTF-8 <-> wide (UTF-32). Broken sequences and invalid code points become U+FFFD.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

// One typed argument of the wide formatter.
class KCFormatArg {
public:
    enum Kind { kText, kInt, kUInt, kDouble };

    KCFormatArg(const wchar_t* text) : m_kind(kText), m_text(text) {}
    KCFormatArg(wchar_t* text) : m_kind(kText), m_text(text) {}
    KCFormatArg(const std::wstring& text) : m_kind(kText), m_text(text.c_str()) {}
    // Narrow texts are taken as UTF-8.
    KCFormatArg(const char* text);
    KCFormatArg(char* text) : KCFormatArg(static_cast<const char*>(text)) {}
    KCFormatArg(const std::string& text);
    template <typename T, typename std::enable_if<std::is_integral<T>::value, int>::type = 0>
    KCFormatArg(T v) {
        SetInteger(v);
    }
    template <typename T, typename std::enable_if<std::is_enum<T>::value, int>::type = 0>
    KCFormatArg(T v) {
        SetInteger(static_cast<typename std::underlying_type<T>::type>(v));
    }
    template <typename T, typename std::enable_if<std::is_floating_point<T>::value, int>::type = 0>
    KCFormatArg(T v) : m_kind(kDouble), m_double(static_cast<double>(v)) {}

    KCFormatArg(const KCFormatArg& o);
    KCFormatArg& operator=(const KCFormatArg& o);

    Kind GetKind() const { return m_kind; }
    const wchar_t* GetText() const { return m_text; }
    int32_t AsInt() const;
    uint32_t AsUInt() const;
    double AsDouble() const;

private:
    template <typename T>
    void SetInteger(T v) {
        if (std::is_signed<T>::value) {
            m_kind = kInt;
            m_int = static_cast<long long>(v);
        } else {
            m_kind = kUInt;
            m_uint = static_cast<unsigned long long>(v);
        }
    }

    Kind m_kind = kInt;
    const wchar_t* m_text = nullptr;
    long long m_int = 0;
    unsigned long long m_uint = 0;
    double m_double = 0.0;
    std::wstring m_owned;  // converted narrow text
};

// The engine's printf-like wide formatter. Directives: "%%"; "%[0][width][.prec][l]"
// followed by s, i, d, u or f; any other character ends the directive and is
// copied as text without taking an argument ("%-5i" gives "-5i"). A directive
// with no argument left is copied as it stands. Returns the number of
// characters written, or -1 when the buffer (capacity including the
// terminator) was too small. A null text argument ends the output and gives 0.
int FormatWArgs(wchar_t* buffer, size_t capacity, const wchar_t* format, const KCFormatArg* args,
                size_t count);
// The same into a growing text; returns the formatter's result for the full text.
int FormatWStringArgs(std::wstring& out, const wchar_t* format, const KCFormatArg* args, size_t count);

template <typename... A>
int FormatW(wchar_t* buffer, size_t capacity, const wchar_t* format, const A&... args) {
    const std::array<KCFormatArg, sizeof...(A)> list{{KCFormatArg(args)...}};
    return FormatWArgs(buffer, capacity, format, list.data(), list.size());
}

template <typename... A>
int FormatW(wchar_t* buffer, size_t capacity, const std::wstring& format, const A&... args) {
    const std::array<KCFormatArg, sizeof...(A)> list{{KCFormatArg(args)...}};
    return FormatWArgs(buffer, capacity, format.c_str(), list.data(), list.size());
}

template <typename... A>
int FormatWString(std::wstring& out, const wchar_t* format, const A&... args) {
    const std::array<KCFormatArg, sizeof...(A)> list{{KCFormatArg(args)...}};
    return FormatWStringArgs(out, format, list.data(), list.size());
}

template <typename... A>
int FormatWString(std::wstring& out, const std::wstring& format, const A&... args) {
    const std::array<KCFormatArg, sizeof...(A)> list{{KCFormatArg(args)...}};
    return FormatWStringArgs(out, format.c_str(), list.data(), list.size());
}

}  // namespace KSM
