/*
 * Replaces, splits, converts and formats text, with a few small numeric helpers beside it. The
 * number readers scan characters by hand so that the process locale has no say: ReadDecimal feeds
 * both integer readers, and StringToFloat cuts out the number before converting it. Formatting
 * runs from the two entry points at the end through Format, which takes KCFormatArg values in
 * order and writes to a Sink backed by either a fixed buffer or a growing string. Narrow text
 * arguments are widened through Utf8ToWide when they are constructed, so Format handles wide text
 * alone.
 */
#include "text.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <locale.h>
#include <sstream>

namespace KSM {

// ---------------------------------------------------------------- replacing

namespace {

// The result is built apart and swapped in at the end, so inserted text is not scanned again:
// replacing "a" with "aa" turns "ba" into "baa" and stops. It also means that replacement may be
// the same object as text.
template <typename S>
void ReplaceAllImpl(S& text, const S& search, const S& replacement) {
    // An empty search has no first character to compare, so the text stays as it is.
    if (search.empty()) return;
    const auto c = search[0];
    S result;
    result.reserve(text.size());
    for (auto ch : text) {
        if (ch == c)
            result += replacement;
        else
            result += ch;
    }
    text.swap(result);
}

}  // namespace

void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement) {
    ReplaceAllImpl(text, search, replacement);
}

void ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement) {
    ReplaceAllImpl(text, search, replacement);
}

// ---------------------------------------------------------------- splitting

std::vector<std::string> SplitString(const std::string& text, char separator, bool dropSeparator) {
    std::vector<std::string> pieces;
    // SplitStringInto appends, so the list starts out empty here.
    SplitStringInto(text, separator, pieces, dropSeparator);
    return pieces;
}

// Appends to out without clearing it. With ',' the text "a,,b," gives "a", "", "b" when separators
// are dropped, and "a,", ",", "b," when they are kept. The text must not be an element of out,
// because push_back may move the elements while it is still being read.
void SplitStringInto(const std::string& text, char separator, std::vector<std::string>& out,
                     bool dropSeparator) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        out.push_back(text.substr(start, at - start + (dropSeparator ? 0 : 1)));
        start = at + 1;
    }
    // After a trailing separator start equals the size, which is why no empty last piece appears.
    if (start < text.size()) out.push_back(text.substr(start));
}

// ---------------------------------------------------------------- geometry

bool PointInRect(const KS_POINT& p, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return left < p.x && p.x < right && top < p.y && p.y < bottom;
}

float Lerp(float a, float b, float t) {
    // The end points are returned directly because (b - a) * 1 + a can miss b by a rounding error.
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    return (b - a) * t + a;
}

// The lower bound is tested first, so it wins for a value at or below it even if min exceeds max.
// A NaN value fails both comparisons and comes back as max.
float Clamp(float value, float min, float max) {
    if (min >= value) return min;
    if (value < max) return value;
    return max;
}

// ---------------------------------------------------------------- numbers

namespace {

// Plain comparisons avoid the locale, and a negative char from a UTF-8 byte simply fails them.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Sign and magnitude of the leading decimal integer; false when there is none.
// The magnitude saturates at 2^63.
bool ReadDecimal(const std::string& text, bool& negative, uint64_t& magnitude) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    // The sign is written even when the read then fails, while magnitude is set only on success.
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Just one sign is accepted, so "+-5" and a lone "-" count as no number.
    if (i >= text.size() || !IsDigit(text[i])) return false;
    const uint64_t cap = 1ull << 63;
    magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (magnitude < cap) magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        if (magnitude > cap) magnitude = cap;
    }
    return true;
}

// Gives -1 for a character that is not a hex digit; FromHex uses that both to stop and to check
// what follows "0x".
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Created on the first call and kept for the life of the process. It is null if newlocale fails,
// and StringToFloat has a stream fallback for that case.
locale_t ClassicLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

uint32_t FromHex(const std::string& text) {
    // strtoul with base 16: blanks, an optional sign, an optional "0x".
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The prefix is skipped only when a hex digit follows it. In "0xg" the zero is read as the
    // number and the scan stops at the x.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexValue(text[i + 2]) >= 0)
        i += 2;
    uint64_t value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const int d = HexValue(text[i]);
        if (d < 0) break;
        any = true;
        // Growth stops once the value passes 32 bits. The largest value reached is 0xFFFFFFFF * 16
        // + 15, far within 64 bits, so a long run of digits cannot wrap round to a small number.
        if (value <= 0xFFFFFFFFull) value = value * 16 + static_cast<uint64_t>(d);
    }
    if (!any) return 0;
    // The limit is checked before the sign, so "-100000000" gives 0xFFFFFFFF rather than a negated
    // value.
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    const uint32_t v = static_cast<uint32_t>(value);
    // Negation is modulo 2^32: "-1" gives 0xFFFFFFFF.
    return negative ? 0u - v : v;
}

int32_t StringToInt(const std::string& text) {
    bool negative = false;
    uint64_t m = 0;
    if (!ReadDecimal(text, negative, m)) return 0;
    if (negative) {
        // The magnitude 2147483648 has no positive int32_t, so the minimum is returned directly
        // and the negation below sees at most 2147483647.
        if (m >= 2147483648ull) return std::numeric_limits<int32_t>::min();
        return -static_cast<int32_t>(m);
    }
    if (m > 2147483647ull) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(m);
}

uint32_t StringToUInt(const std::string& text) {
    bool negative = false;
    uint64_t m = 0;
    if (!ReadDecimal(text, negative, m)) return 0;
    // The range test looks at the magnitude alone: "-4294967295" passes it and becomes 1, while
    // "-4294967296" gives 4294967295.
    if (m > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    const uint32_t v = static_cast<uint32_t>(m);
    // A minus sign negates in unsigned arithmetic, as the standard unsigned reading does.
    return negative ? 0u - v : v;
}

float StringToFloat(const std::string& text) {
    // Find the extent of a plain decimal number (no hex, no inf or nan), then
    // convert that alone with the classic locale.
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers, while
    // "." alone gives 0.
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) { ++i; ++digits; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) { ++i; ++digits; }
    }
    if (digits == 0) return 0.0f;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is scanned with a second index and accepted only if it has a digit. "2e"
        // and "2e+" therefore read as 2, with the tail left out.
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    const std::string number = text.substr(start, i - start);
    double d = 0.0;
    // Under a locale with a decimal comma, plain strtod would stop at the point and lose the
    // fraction; the "C" locale prevents that.
    if (const locale_t loc = ClassicLocale()) {
        d = strtod_l(number.c_str(), nullptr, loc);
    } else {
        std::istringstream is(number);
        is.imbue(std::locale::classic());
        is >> d;
    }
    if (std::isnan(d)) return 0.0f;
    // Clamped while still a double, since converting a value outside float's range is undefined.
    // "1e39" gives FLT_MAX, and so does "1e999", which strtod_l reports as infinity.
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

std::string IntToString(int32_t value) { return std::to_string(value); }
std::string UIntToString(uint32_t value) { return std::to_string(value); }
std::string BoolToString(bool value) { return value ? "1" : "0"; }
std::wstring IntToWString(int32_t value) { return std::to_wstring(value); }

// ---------------------------------------------------------------- UTF-8

std::wstring Utf8ToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        size_t len = 0;
        // The smallest code point that really needs this sequence length. It exposes overlong
        // forms: C0 AF decodes to 0x2F, which is below 0x80 and becomes U+FFFD.
        uint32_t min = 0;
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F; len = 2; min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F; len = 3; min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07; len = 4; min = 0x10000;
        } else {
            // A stray continuation byte or a lead byte of F8 and above costs one replacement
            // character, and decoding resumes at the next byte.
            out += L'\xFFFD';
            ++i;
            continue;
        }
        size_t k = 1;
        // Each continuation byte adds six bits. E2 82 AC starts with 0x2, becomes 0x82 and ends as
        // 0x20AC.
        for (; k < len && i + k < n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (k < len) {  // truncated or interrupted sequence
            out += L'\xFFFD';
            // Skips only the bytes that belonged to the broken sequence, so the one that
            // interrupted it is decoded on its own: E2 82 41 gives U+FFFD and then "A".
            i += k;
            continue;
        }
        // The whole sequence is consumed before its value is judged, so a complete but invalid one
        // yields a single U+FFFD.
        i += len;
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            out += L'\xFFFD';
        else
            out += static_cast<wchar_t>(cp);
    }
    return out;
}

std::string WideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t cp = static_cast<uint32_t>(wc);
        // Replaced before the length is chosen, so the branches below see valid code points only
        // and U+FFFD is written as EF BF BD. A negative wchar_t turns into a huge unsigned value
        // and is caught here too.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // The top four bits go into the lead byte and two groups of six follow: 0x20AC becomes
            // E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// ---------------------------------------------------------------- formatter arguments

KCFormatArg::KCFormatArg(const char* text) : m_kind(kText) {
    // A null pointer leaves m_text null, and Format takes that as the signal to end the output.
    if (text) {
        m_owned = Utf8ToWide(text);
        m_text = m_owned.c_str();
    }
}

KCFormatArg::KCFormatArg(const std::string& text) : m_kind(kText), m_owned(Utf8ToWide(text)) {
    // Set in the body because m_owned is declared last and so is initialised after m_text.
    m_text = m_owned.c_str();
}

KCFormatArg::KCFormatArg(const KCFormatArg& o)
    : m_kind(o.m_kind), m_text(o.m_text), m_int(o.m_int), m_uint(o.m_uint), m_double(o.m_double),
      m_owned(o.m_owned) {
    // If the source points into its own converted text, the copy must point into its own as well,
    // or it would dangle once the source is gone. A pointer to the caller's text is copied
    // unchanged, and that text must outlive both.
    if (o.m_text && o.m_text == o.m_owned.c_str()) m_text = m_owned.c_str();
}

KCFormatArg& KCFormatArg::operator=(const KCFormatArg& o) {
    if (this != &o) {
        const bool owned = o.m_text && o.m_text == o.m_owned.c_str();
        m_kind = o.m_kind;
        m_int = o.m_int;
        m_uint = o.m_uint;
        m_double = o.m_double;
        m_owned = o.m_owned;
        // Comes after m_owned is assigned, because the assignment may move its characters and
        // leave an earlier pointer stale.
        m_text = owned ? m_owned.c_str() : o.m_text;
    }
    return *this;
}

namespace {

// Casting an out-of-range double to an integer is undefined, so the limits are applied first and
// NaN becomes 0. In between, the fraction is cut toward zero: -2.9 gives -2.
int32_t DoubleToInt32(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

}  // namespace

// Arguments of another kind than the directive wants are converted; numbers
// wrap to 32 bits as a 32-bit argument slot would hold them.
int32_t KCFormatArg::AsInt() const {
    switch (m_kind) {
        // Goes through unsigned types to keep the low 32 bits: 4294967301 gives 5.
        case kInt: return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(m_int)));
        case kUInt: return static_cast<int32_t>(static_cast<uint32_t>(m_uint));
        case kDouble: return DoubleToInt32(m_double);
        case kText: break;
    }
    return 0;
}

uint32_t KCFormatArg::AsUInt() const {
    switch (m_kind) {
        case kInt: return static_cast<uint32_t>(static_cast<unsigned long long>(m_int));
        case kUInt: return static_cast<uint32_t>(m_uint);
        // Passes through the signed range, so -1.0 gives 4294967295 but 3e9 stops at 2147483647.
        case kDouble: return static_cast<uint32_t>(DoubleToInt32(m_double));
        case kText: break;
    }
    return 0;
}

double KCFormatArg::AsDouble() const {
    switch (m_kind) {
        // Integers are converted from their full 64 bits here, without the wrap of AsInt and
        // AsUInt.
        case kInt: return static_cast<double>(m_int);
        case kUInt: return static_cast<double>(m_uint);
        case kDouble: return m_double;
        case kText: break;
    }
    return 0.0;
}

// ---------------------------------------------------------------- the formatter

namespace {

// Widths and precisions come from data; bounded so a stray "%999999999i"
// cannot ask for gigabytes.
constexpr size_t kMaxField = 4096;

// Collects output up to a limit; once something does not fit it refuses all
// further characters.
class Sink {
public:
    // The limit leaves out the terminator, so the buffer needs limit + 1 slots.
    Sink(wchar_t* buffer, size_t limit) : m_buffer(buffer), m_limit(limit) {}
    explicit Sink(std::wstring* text) : m_text(text) {}

    // A refused character is not counted, so m_count stays at or below m_limit. In string mode
    // there is no limit and Put does not fail.
    bool Put(wchar_t c) {
        if (m_full) return false;
        if (m_text) {
            m_text->push_back(c);
        } else {
            if (m_count >= m_limit) {
                m_full = true;
                return false;
            }
            m_buffer[m_count] = c;
        }
        ++m_count;
        return true;
    }
    // Text that does not fit is still written as far as the limit allows.
    bool Put(const wchar_t* s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (!Put(s[i])) return false;
        return true;
    }
    bool Pad(wchar_t c, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (!Put(c)) return false;
        return true;
    }
    bool Full() const { return m_full; }
    // The last slot is taken: whatever the format still holds, even a
    // directive that would write nothing, is cut off.
    bool AtLimit() const { return !m_text && m_count >= m_limit; }
    // Lets Format record a cut-off without trying to write another character.
    void MarkFull() { m_full = true; }
    size_t Count() const { return m_count; }
    // Writes at m_count, which is at most m_limit. Does nothing in string mode, where m_buffer is
    // null.
    void Terminate() {
        if (m_buffer) m_buffer[m_count] = L'\0';
    }

private:
    wchar_t* m_buffer = nullptr;
    std::wstring* m_text = nullptr;
    size_t m_limit = 0;
    size_t m_count = 0;
    bool m_full = false;
};

// A number's digits with its sign, padded to the width: zeros after the sign
// with zero padding, blanks before it otherwise.
bool PutNumber(Sink& sink, const std::wstring& digits, bool negative, size_t width, bool zero) {
    // The sign counts towards the width: -42 at width 5 gives "-0042" with zeros and "  -42" with
    // blanks.
    const size_t len = digits.size() + (negative ? 1 : 0);
    const size_t pad = len < width ? width - len : 0;
    if (zero) {
        if (negative && !sink.Put(L'-')) return false;
        if (!sink.Pad(L'0', pad)) return false;
    } else {
        if (!sink.Pad(L' ', pad)) return false;
        if (negative && !sink.Put(L'-')) return false;
    }
    return sink.Put(digits.data(), digits.size());
}

std::wstring UnsignedDigits(uint64_t v) {
    wchar_t tmp[24];
    size_t n = 0;
    // The body runs at least once, so 0 gives "0". Digits arrive lowest first and are reversed on
    // return; a 64-bit value has at most 20 of them, which fits the array.
    do {
        tmp[n++] = static_cast<wchar_t>(L'0' + v % 10);
        v /= 10;
    } while (v);
    return std::wstring(std::reverse_iterator<wchar_t*>(tmp + n), std::reverse_iterator<wchar_t*>(tmp));
}

// printf's "%[0][width][.prec]f" in the classic locale.
std::wstring FormatFixed(double value, size_t width, bool zero, bool hasPrecision, size_t precision) {
    std::string body;
    // The sign bit is read instead of testing value < 0, so -0.0 keeps its minus. The digits come
    // from the absolute value, which lets zero padding go between the sign and the number.
    bool negative = std::signbit(value);
    if (std::isnan(value)) {
        body = "nan";
        // Zeros in front of "nan" or "inf" would make no sense, so these are padded with blanks.
        zero = false;
    } else if (std::isinf(value)) {
        body = "inf";
        zero = false;
    } else {
        std::ostringstream os;
        os.imbue(std::locale::classic());
        // Six decimals unless a precision was written; "%.f" counts as precision 0. With "%08.2f",
        // 3.14159 gives "3.14" here and "00003.14" after padding.
        os << std::fixed << std::setprecision(static_cast<int>(hasPrecision ? precision : 6))
           << std::fabs(value);
        body = os.str();
    }
    std::wstring digits(body.begin(), body.end());
    std::wstring out;
    const size_t len = digits.size() + (negative ? 1 : 0);
    const size_t pad = len < width ? width - len : 0;
    if (zero) {
        if (negative) out += L'-';
        out.append(pad, L'0');
    } else {
        out.append(pad, L' ');
        if (negative) out += L'-';
    }
    out += digits;
    return out;
}

// Moves p past all the digits, even after the value has hit the cap, so the rest of a long number
// is not taken for the conversion letter. Without digits it gives 0 and p stays put.
size_t ReadField(const wchar_t*& p) {
    size_t v = 0;
    while (*p >= L'0' && *p <= L'9') {
        v = v * 10 + static_cast<size_t>(*p - L'0');
        if (v > kMaxField) v = kMaxField;
        ++p;
    }
    return v;
}

// Returns false when a null text argument ended the output.
bool Format(Sink& sink, const wchar_t* f, const KCFormatArg* args, size_t count) {
    size_t next = 0;
    const wchar_t* p = f;
    while (*p && !sink.Full()) {
        // Reached only while format text remains. With capacity 4, "abc" ends the loop first and
        // succeeds, while "abcd" is marked full and "abc%s" is too, even for an empty argument.
        if (sink.AtLimit()) {
            sink.MarkFull();
            break;
        }
        if (*p != L'%') {
            sink.Put(*p++);
            continue;
        }
        const wchar_t* start = p++;
        // A lone "%" at the end of the format writes nothing.
        if (*p == L'\0') break;
        if (*p == L'%') {
            sink.Put(L'%');
            ++p;
            continue;
        }
        bool zero = false;
        if (*p == L'0') {
            zero = true;
            ++p;
        }
        const size_t width = ReadField(p);
        bool hasPrecision = false;
        size_t precision = 0;
        if (*p == L'.') {
            ++p;
            hasPrecision = true;
            precision = ReadField(p);
        }
        // The l is only skipped, since the argument itself carries its type: "%ld" behaves like
        // "%d".
        if (*p == L'l') ++p;
        const wchar_t c = *p;
        if (c == L'\0') break;
        ++p;
        const bool conversion = c == L's' || c == L'i' || c == L'd' || c == L'u' || c == L'f';
        if (!conversion) {
            // Only the offending character is written and scanning goes on after it, so in "%-5i"
            // the "5i" follows as ordinary text.
            sink.Put(c);
            continue;
        }
        if (next >= count) {
            // Nothing left to read: the directive stays as it was written.
            sink.Put(start, static_cast<size_t>(p - start));
            continue;
        }
        const KCFormatArg& arg = args[next++];
        switch (c) {
            case L's': {
                std::wstring converted;
                const wchar_t* text = nullptr;
                if (arg.GetKind() == KCFormatArg::kText) {
                    text = arg.GetText();
                    // What was written before the null text stays in the sink; the callers turn
                    // false into a result of 0.
                    if (!text) return false;
                } else if (arg.GetKind() == KCFormatArg::kDouble) {
                    // A double under "%s" gets the default six decimals: 1.5 gives "1.500000".
                    converted = FormatFixed(arg.AsDouble(), 0, false, false, 0);
                    text = converted.c_str();
                } else if (arg.GetKind() == KCFormatArg::kUInt) {
                    converted = UnsignedDigits(arg.AsUInt());
                    text = converted.c_str();
                } else {
                    converted = std::to_wstring(arg.AsInt());
                    text = converted.c_str();
                }
                // The text counts up to its first null character. For "%s" the width pads on the
                // left with blanks, while the zero flag and the precision have no effect.
                const size_t len = std::char_traits<wchar_t>::length(text);
                if (len < width) sink.Pad(L' ', width - len);
                sink.Put(text, len);
                break;
            }
            case L'i':
            case L'd': {
                const int32_t v = arg.AsInt();
                const bool negative = v < 0;
                // Widened to 64 bits before negating, because -2147483648 has no positive
                // counterpart in 32 bits.
                const uint64_t m = negative ? static_cast<uint64_t>(-static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
                PutNumber(sink, UnsignedDigits(m), negative, width, zero);
                break;
            }
            case L'u':
                PutNumber(sink, UnsignedDigits(arg.AsUInt()), false, width, zero);
                break;
            case L'f': {
                // FormatFixed has already applied the width, so the text goes out as it is.
                const std::wstring text = FormatFixed(arg.AsDouble(), width, zero, hasPrecision, precision);
                sink.Put(text.data(), text.size());
                break;
            }
            default:
                break;
        }
    }
    return true;
}

}  // namespace

int FormatWArgs(wchar_t* buffer, size_t capacity, const wchar_t* format, const KCFormatArg* args,
                size_t count) {
    // With no capacity there is no room even for a terminator, so the buffer is not touched.
    if (capacity == 0 || !format || !buffer) return 0;
    buffer[0] = L'\0';
    // One slot is held back for the terminator. Capacity 1 therefore accepts only a format that is
    // empty, and anything longer gives -1.
    Sink sink(buffer, capacity - 1);
    const bool complete = Format(sink, format, args, count);
    // Done before the result is examined, so the buffer holds a terminated string on the 0 and -1
    // paths as well.
    sink.Terminate();
    if (!complete) return 0;
    if (sink.Full()) return -1;
    return static_cast<int>(sink.Count());
}

int FormatWStringArgs(std::wstring& out, const wchar_t* format, const KCFormatArg* args, size_t count) {
    // Built apart from out, so out may also serve as the format or as an argument. A null format
    // leaves out empty and gives 0.
    std::wstring text;
    int result = 0;
    if (format) {
        Sink sink(&text);
        // A growing sink does not fill up, so -1 cannot occur here. When a null text ends the
        // output the result is 0, yet the part already written still reaches out.
        result = Format(sink, format, args, count) ? static_cast<int>(sink.Count()) : 0;
    }
    out = text;
    return result;
}

}  // namespace KSM
