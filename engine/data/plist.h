// Property lists: the string-keyed dictionary of variants that holds the game
// settings, edition settings, player counters and level statistics, and the
// codec that reads and writes them in XML and binary form.
#pragma once

#include "any.h"

#include <pugixml.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace KSM {

class KCBinaryFile;

class gPlist {
public:
    // Called after every set with the key exactly as the caller passed it.
    using ObserverFunc = void (*)(void* object, const char* key, const gPlist* list);

    gPlist() = default;
    // A copy takes the entries only: changes to it announce nothing until it is
    // given an observer of its own. Assignment keeps the target's observer.
    gPlist(const gPlist& other) : m_entries(other.m_entries) {}
    gPlist(gPlist&& other) noexcept : m_entries(std::move(other.m_entries)) {}
    gPlist& operator=(const gPlist& other) {
        m_entries = other.m_entries;
        return *this;
    }
    gPlist& operator=(gPlist&& other) noexcept {
        m_entries = std::move(other.m_entries);
        return *this;
    }

    void setObserver(void* object, ObserverFunc func);

    // Exact-type reads: a payload of any other type throws boost::bad_any_cast.
    // A missing key reads as the type's empty value (false, 0, 0.0, "", an
    // empty list, a null pointer).
    bool getBool(const char* key) const;
    int getInt(const char* key) const;
    float getFloat(const char* key) const;
    std::string getString(const char* key) const;
    // An independent copy of the nested dictionary, with no observer.
    gPlist getPlist(const char* key) const;
    // The stored value itself; a later set of the key changes it, a load or
    // the list's end destroys it.
    gAny* getValue(const char* key);
    const gAny* getValue(const char* key) const;
    bool hasKey(const char* key) const;

    void setBool(const char* key, bool value);
    void setInt(const char* key, int value);
    void setFloat(const char* key, float value);
    void setString(const char* key, const char* value);

    // Loads replace every entry with the decoded root dictionary; when
    // decoding throws, the entries stay as they were.
    bool loadBuffer(const void* data, unsigned size);
    bool loadXml(const pugi::xml_node& node);
    bool loadBinary(KCBinaryFile& file);
    bool saveXml(pugi::xml_node node) const;
    bool saveBinary(KCBinaryFile& file) const;

    const gDictionary& getEntries() const { return m_entries; }

private:
    void store(const char* key, gAny&& value);
    const gAny* find(const char* key) const;

    gDictionary m_entries;
    void* m_observerObject = nullptr;
    ObserverFunc m_observer = nullptr;
};

// The codec. Every error is a std::runtime_error with a "Plist: ..." or
// "Plist Error: ..." text (or the binary reader's "This type is not
// supported", "Out of bounds getRange", "Plist::vecData ..."); a root that is
// not a dictionary throws boost::bad_any_cast.
namespace Plist {

// Deepest nesting of arrays and dictionaries either reader accepts.
constexpr int kMaxDepth = 512;

// Entry point for a memory buffer: binary when it begins "bplist00", XML
// otherwise. Replaces the dictionary's contents with the decoded root.
void read(const void* data, int64_t size, gDictionary& dictionary);

// XML form.
void readXmlDocument(const pugi::xml_node& node, gDictionary& dictionary);
gAny readXmlNode(const pugi::xml_node& node, int depth = 0);
gDictionary readXmlDictionary(const pugi::xml_node& node, int depth = 0);
gArray readXmlArray(const pugi::xml_node& node, int depth = 0);
void writeXmlNode(pugi::xml_node parent, const gAny& value);
void writeXmlArray(pugi::xml_node parent, const gArray& array);
void writeXmlDictionary(pugi::xml_node parent, const gDictionary& dictionary);
std::vector<char> base64Decode(const char* text);
void base64Encode(const std::vector<char>& data, std::string& text);

// Binary form.
struct PlistBinaryContext {
    // Writing: the object offsets by object number, and the file.
    std::vector<uint32_t> offsets;
    std::vector<unsigned char> bytes;
    // Reading parses in place: views into the caller's buffer, which must
    // outlive the read. `data` is the object data (the file up to the offset
    // table), `offsetTable` its `refCount` entries of `offsetByteSize` bytes.
    const unsigned char* data = nullptr;
    uint64_t dataSize = 0;
    const unsigned char* offsetTable = nullptr;
    int offsetByteSize = 0;
    int64_t offsetTableOffset = 0;
    int objRefSize = 0;
    int64_t refCount = 0;               // reading: entries; writing: next number
    // Reading guards. The containers on the current reference path: the
    // first levels in `path`, deeper ones flagged by object number in
    // `deepPath` (made when a path first goes that deep).
    static constexpr int kShallowPath = 32;
    uint64_t path[kShallowPath] = {};
    std::vector<char> deepPath;
    int depth = 0;                      // containers on the path
    uint64_t decodedObjects = 0;        // shared objects count once per reference
    uint64_t decodedBytes = 0;          // text and data bytes
    uint64_t maxObjects = uint64_t(1) << 20;
    uint64_t maxBytes = uint64_t(1) << 26;
};

void readBinary(const unsigned char* data, uint64_t size, gDictionary& dictionary);
// The reading steps on the whole file (header included): the trailer's
// sizes and table offset, then the offset table's view and length.
void readBinaryTrailer(PlistBinaryContext& context, const unsigned char* file, uint64_t size);
void readBinaryOffsets(PlistBinaryContext& context, const unsigned char* file, uint64_t size);
gAny readBinaryObject(PlistBinaryContext& context, uint64_t objRef);
void writeBinary(PlistBinaryContext& context, const gAny& root);
void writeBinaryToStream(std::ostream& out, const gAny& root);
int64_t countObjects(const gAny& value);
std::vector<unsigned char> getRange(const std::vector<unsigned char>& bytes, int64_t start,
                                    int64_t length);
std::vector<unsigned char> trimBytes(const std::vector<unsigned char>& bytes, size_t minimum);
std::vector<unsigned char> intToBytes(uint32_t value, bool littleEndian);
std::vector<unsigned char> intToBytes(uint64_t value, bool littleEndian);

}  // namespace Plist

}  // namespace KSM
