// Property lists in XML form, and the codec's read entry point.
#include "plist.h"
#include "plist_internal.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace KSM {
namespace Plist {

namespace {

// A character's position is the six-bit value it stands for, so base64Encode indexes this
// directly. Base64Value is the inverse mapping and has to change together with it.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value 0 to 63 of a base64 character, or -1 for anything outside the alphabet. The -1 is not
// an error: base64Decode skips such characters, which is how line breaks inside the text pass.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The text of an element: the value of its first child node.
const char* NodeText(const pugi::xml_node& node) { return node.first_child().value(); }

// "integer": a decimal as strtoll reads it, kept to its low 32 bits as the
// binary reader keeps integers. Plain digits (with a sign) of up to 18
// digits cannot overflow and are read here; anything else goes to strtoll.
int ParseInteger(const char* text) {
    // Leading white space is not skipped here. Such text counts no digits and falls through to
    // strtoll, which skips it, and empty text becomes 0 the same way.
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    uint64_t magnitude = 0;
    int digits = 0;
    // Stopping at 19 makes digits == 19 mean "too long for the short way". The largest number
    // accepted below has 18 nines, well under the limit of about 9.2e18 for a long long.
    // Characters after the digits are ignored, as strtoll ignores them.
    while (*p >= '0' && *p <= '9' && digits < 19) {
        magnitude = magnitude * 10 + uint64_t(*p - '0');
        ++p;
        ++digits;
    }
    long long value;
    if (digits > 0 && digits < 19)
        value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    else
        value = std::strtoll(text, nullptr, 10);
    // Going through unsigned types keeps exactly the low 32 bits: 4294967295 becomes -1 and
    // 4294967296 becomes 0.
    return static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

// "uinteger": a decimal as a 32-bit strtoul reads it: a magnitude beyond 32
// bits saturates at 4294967295, a negative sign negates modulo 2^32.
unsigned int ParseUnsigned(const char* text) {
    // White space and sign are consumed by hand because strtoull would apply a minus sign in 64
    // bits, before the range check below could see the plain magnitude.
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // strtoull would accept white space and a sign of its own, so text such as "+-5" has to be
    // turned away before the call.
    if (*text < '0' || *text > '9')
        return 0;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise make a good number saturate.
    errno = 0;
    const unsigned long long magnitude = std::strtoull(text, nullptr, 10);
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    const uint32_t value = static_cast<uint32_t>(magnitude);
    // "-1" gives 4294967295. Saturation comes first, so "-5000000000" also gives 4294967295 and is
    // not negated.
    return negative ? 0u - value : value;
}

// Only the first character decides, so "1", "true" and "Yes" are true, while empty text or text
// with a leading space is false.
bool ParseBoolean(const char* text) {
    switch (text[0]) {
    case '1':
    case 't':
    case 'T':
    case 'y':
    case 'Y':
        return true;
    default:
        return false;
    }
}

// A number as a default-formatted stream writes it (reals with six
// significant digits), without a stream: the same text, locale-free.
template <typename T>
std::string NumberText(T value) {
    // The longest results, a 64-bit integer with its sign or a real such as -1.23457e-308, stay
    // far below 64 characters, so the error code needs no check. to_chars writes no terminating
    // null, hence the string is built from the end pointer.
    char text[64];
    std::to_chars_result end;
    if constexpr (std::is_floating_point_v<T>)
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    else
        end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

// The text node is added even when the text is empty. The parent is a light handle passed by
// value, and the new nodes go into the document it points to.
void AppendLeaf(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node node = parent.append_child(name);
    node.append_child(pugi::node_pcdata).set_value(text.c_str());
}

// A depth equal to kMaxDepth still passes. Only dictionaries and arrays call this, and they do so
// before descending, which bounds the recursion of the reader.
void CheckDepth(int depth) {
    if (depth > kMaxDepth)
        throw std::runtime_error("Plist: XML nesting too deep");
}

}  // namespace

// The format is chosen by the eight-byte signature alone. In both forms the caller's dictionary is
// assigned last, after the whole input has decoded, so it stays unchanged when anything throws.
void read(const void* data, int64_t size, gDictionary& dictionary) {
    if (data == nullptr || size <= 0)
        throw std::runtime_error("Plist: Empty plist data");
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0) {
        readBinary(bytes, static_cast<uint64_t>(size), dictionary);
        return;
    }
    // Dictionary keys are held as views into this document while reading, so it has to outlive the
    // readXmlNode call below.
    pugi::xml_document document;
    // parse_default drops comments, declarations and text made only of white space, so the sibling
    // walks below meet the elements directly. load_buffer works on its own copy and leaves the
    // caller's bytes alone.
    const pugi::xml_parse_result result =
        document.load_buffer(data, static_cast<size_t>(size), pugi::parse_default, pugi::encoding_auto);
    if (!result)
        throw std::runtime_error(std::string("Plist: XML parsed with error ") + result.description());
    // A missing plist element yields a null node with an empty name, which readXmlNode rejects as
    // an unknown type.
    gAny root = readXmlNode(document.child("plist").first_child());
    // The cast by reference lets the dictionary be moved out instead of copied. A root of another
    // type, such as an array, throws boost::bad_any_cast here.
    dictionary = std::move(boost::any_cast<gDictionary&>(static_cast<boost::any&>(root)));
}

// For XML that is already parsed: the node is the one whose first child is the root dictionary,
// the role the plist element plays in read.
void readXmlDocument(const pugi::xml_node& node, gDictionary& dictionary) {
    gAny root = readXmlNode(node.first_child());
    dictionary = std::move(boost::any_cast<gDictionary&>(static_cast<boost::any&>(root)));
}

// Turns one element into a value, recursing through readXmlDictionary and readXmlArray. Those
// receive depth + 1 and hand it back unchanged for their children, so depth counts enclosing
// containers. A name that matches nothing leaves the switch and reaches the throw at the end.
gAny readXmlNode(const pugi::xml_node& node, int depth) {
    // The vocabulary by its first letter, each name then compared whole.
    const char* name = node.name();
    switch (name[0]) {
    case 'd':
        if (std::strcmp(name, "dict") == 0)
            return gAny(readXmlDictionary(node, depth + 1));
        if (std::strcmp(name, "data") == 0)
            return gAny(base64Decode(NodeText(node)));
        if (std::strcmp(name, "date") == 0)
            return gAny(PlistDate());
        break;
    case 'a':
        if (std::strcmp(name, "array") == 0)
            return gAny(readXmlArray(node, depth + 1));
        break;
    case 's':
        if (std::strcmp(name, "string") == 0)
            return gAny(std::string(NodeText(node)));
        break;
    case 'i':
        if (std::strcmp(name, "integer") == 0)
            return gAny(ParseInteger(NodeText(node)), &gAny::ToString<int>);
        break;
    case 'u':
        if (std::strcmp(name, "uinteger") == 0)
            return gAny(ParseUnsigned(NodeText(node)), &gAny::ToString<unsigned>);
        break;
    case 'r':
        if (std::strcmp(name, "real") == 0)
            return gAny(std::strtod(NodeText(node), nullptr));
        break;
    case 'f':
        if (std::strcmp(name, "false") == 0)
            return gAny(false);
        break;
    case 't':
        if (std::strcmp(name, "true") == 0)
            return gAny(true);
        break;
    case 'b':
        if (std::strcmp(name, "boolean") == 0)
            return gAny(ParseBoolean(NodeText(node)));
        break;
    default:
        break;
    }
    throw std::runtime_error(std::string("Plist: XML unknown node type ") + name);
}

gDictionary readXmlDictionary(const pugi::xml_node& node, int depth) {
    CheckDepth(depth);
    // This first pass only sizes the vector: half of the children are keys, so six children
    // reserve three entries.
    size_t children = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        ++children;
    std::vector<KS_PLIST_ENTRY> entries;
    entries.reserve(children / 2);
    // Each round consumes two siblings, the key here and its value by the step inside the body, so
    // keys and values must strictly alternate.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (std::strcmp(child.name(), "key") != 0)
            throw std::runtime_error("Plist: XML dictionary key expected but not found");
        // Points into the parsed document and is not copied. The entry keeps it as a view until
        // MakeDictionary runs.
        const char* key = NodeText(child);
        child = child.next_sibling();
        if (!child)
            throw std::runtime_error(std::string("Plist: XML dictionary value expected for key ") + key +
                                     "but not found");
        if (std::strcmp(child.name(), "key") == 0)
            throw std::runtime_error(std::string("Plist: XML dictionary value expected for key ") + key +
                                     "but found another key node");
        entries.push_back({key, readXmlNode(child, depth)});
    }
    return MakeDictionary(entries);
}

// Elements keep their document order. The depth check comes before any child is read, as in
// readXmlDictionary.
gArray readXmlArray(const pugi::xml_node& node, int depth) {
    CheckDepth(depth);
    size_t count = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        ++count;
    gArray array;
    array.reserve(count);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Integers, the bulk of large lists, are built in place.
        if (std::strcmp(child.name(), "integer") == 0)
            array.emplace_back(ParseInteger(NodeText(child)), &gAny::ToString<int>);
        else
            array.push_back(readXmlNode(child, depth));
    }
    return array;
}

// Appends one value under the parent, chosen by its exact stored type, with no conversion between
// types. int, short and long long share the integer element and so read back as int. Elements are
// added while the value is walked, so an unsupported type deep inside throws with the earlier ones
// already in the tree.
void writeXmlNode(pugi::xml_node parent, const gAny& value) {
    const std::type_info& type = value.type();
    if (type == typeid(int)) {
        AppendLeaf(parent, "integer", NumberText(boost::any_cast<int>(value)));
    } else if (type == typeid(unsigned int)) {
        AppendLeaf(parent, "uinteger", NumberText(boost::any_cast<unsigned int>(value)));
    } else if (type == typeid(long long)) {
        AppendLeaf(parent, "integer", NumberText(boost::any_cast<long long>(value)));
    } else if (type == typeid(short)) {
        AppendLeaf(parent, "integer", NumberText(boost::any_cast<short>(value)));
    } else if (type == typeid(gDictionary)) {
        writeXmlDictionary(parent, boost::any_cast<const gDictionary&>(value));
    } else if (type == typeid(std::string)) {
        AppendLeaf(parent, "string", boost::any_cast<const std::string&>(value));
    } else if (type == typeid(gArray)) {
        writeXmlArray(parent, boost::any_cast<const gArray&>(value));
    } else if (type == typeid(gData)) {
        std::string text;
        base64Encode(boost::any_cast<const gData&>(value), text);
        AppendLeaf(parent, "data", text);
    } else if (type == typeid(double)) {
        AppendLeaf(parent, "real", NumberText(boost::any_cast<double>(value)));
    } else if (type == typeid(float)) {
        AppendLeaf(parent, "real", NumberText(boost::any_cast<float>(value)));
    } else if (type == typeid(PlistDate)) {
        AppendLeaf(parent, "date", std::string());
    } else if (type == typeid(bool)) {
        // The element's name carries the value, with no text inside.
        parent.append_child(boost::any_cast<bool>(value) ? "true" : "false");
    } else {
        throw std::runtime_error("Plist Error: Can't serialize type " + TypeName(type));
    }
}

void writeXmlArray(pugi::xml_node parent, const gArray& array) {
    pugi::xml_node node = parent.append_child("array");
    for (const gAny& element : array)
        writeXmlNode(node, element);
}

// Each key is directly followed by its value, the alternation readXmlDictionary insists on. An
// empty dictionary still produces its element.
void writeXmlDictionary(pugi::xml_node parent, const gDictionary& dictionary) {
    pugi::xml_node node = parent.append_child("dict");
    for (const auto& entry : dictionary) {
        AppendLeaf(node, "key", entry.first);
        writeXmlNode(node, entry.second);
    }
}

// Collects six-bit values in groups of four. Bytes come out when a group fills or when '=' closes
// a shorter one; null text gives an empty result.
std::vector<char> base64Decode(const char* text) {
    std::vector<char> out;
    if (text == nullptr)
        return out;
    int group[4];
    int count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '=') {
            // Padding ends the text: two characters make one byte, three two.
            if (count >= 2)
                out.push_back(static_cast<char>((group[0] << 2) | (group[1] >> 4)));
            if (count == 3)
                out.push_back(static_cast<char>(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
            return out;
        }
        const int v = Base64Value(*p);
        if (v < 0)
            continue;
        group[count++] = v;
        if (count == 4) {
            // "TWFu" has the values 19, 22, 5 and 46, which regroup into the bytes 77, 97 and 110,
            // "Man".
            out.push_back(static_cast<char>((group[0] << 2) | (group[1] >> 4)));
            out.push_back(static_cast<char>(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
            out.push_back(static_cast<char>(((group[2] & 0x03) << 6) | group[3]));
            count = 0;
        }
    }
    return out;
}

void base64Encode(const std::vector<char>& data, std::string& text) {
    text.clear();
    const size_t size = data.size();
    // Four characters for each started group of three bytes, plus a line break for every 54 bytes:
    // 55 bytes need 76 + 2 = 78.
    text.reserve((size + 2) / 3 * 4 + size / 54 * 2);
    size_t i = 0;
    size_t groups = 0;
    for (; i + 3 <= size; i += 3) {
        // char may be signed, and a negative value would give an index outside the alphabet, so
        // each byte passes through unsigned char.
        const unsigned b0 = static_cast<unsigned char>(data[i]);
        const unsigned b1 = static_cast<unsigned char>(data[i + 1]);
        const unsigned b2 = static_cast<unsigned char>(data[i + 2]);
        text += kBase64Alphabet[b0 >> 2];
        text += kBase64Alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        text += kBase64Alphabet[((b1 & 0x0F) << 2) | (b2 >> 6)];
        text += kBase64Alphabet[b2 & 0x3F];
        // Eighteen groups make a line of 72 characters. The break also follows a full last line,
        // so 54 bytes end in one.
        if (++groups % 18 == 0)
            text += "\r\n";
    }
    // Zero, one or two bytes remain. Missing low bits are filled with zeros: "M" becomes "TQ=="
    // and "Ma" becomes "TWE=".
    const size_t rest = size - i;
    if (rest == 1) {
        const unsigned b0 = static_cast<unsigned char>(data[i]);
        text += kBase64Alphabet[b0 >> 2];
        text += kBase64Alphabet[(b0 & 0x03) << 4];
        text += "==";
    } else if (rest == 2) {
        const unsigned b0 = static_cast<unsigned char>(data[i]);
        const unsigned b1 = static_cast<unsigned char>(data[i + 1]);
        text += kBase64Alphabet[b0 >> 2];
        text += kBase64Alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        text += kBase64Alphabet[(b1 & 0x0F) << 2];
        text += '=';
    }
}

}  // namespace Plist
}  // namespace KSM
