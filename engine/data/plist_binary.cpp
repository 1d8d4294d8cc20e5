// Property lists in binary form ("bplist00"): header, objects, offset table
// and a 32-byte trailer, numbers big-endian.
//
// The reader parses in place, straight from the caller's bytes, and trusts
// nothing in them: the trailer, every offset, reference and count is checked
// against the data before it is followed, reference cycles and deep nesting
// are refused, and the total a file may decode to is capped so that shared
// objects cannot multiply without bound.
#include "plist.h"
#include "plist_internal.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace KSM {
namespace Plist {

namespace {

constexpr uint64_t kTrailerSize = 32;
constexpr uint64_t kHeaderSize = 8;
// What one file may decode to, growing with its size: objects shared by
// several references count once per reference, so a small file of shared
// containers cannot multiply into millions of values.
constexpr uint64_t kBaseDecodedObjects = uint64_t(1) << 16;
constexpr uint64_t kDecodedObjectsPerByte = 4;
constexpr uint64_t kBaseDecodedBytes = uint64_t(1) << 20;
constexpr uint64_t kDecodedBytesPerByte = 16;

[[noreturn]] void Fail(const char* text) { throw std::runtime_error(text); }

uint64_t ReadBigEndian(const unsigned char* p, size_t count) {
    // The sizes files use, in one load each.
    switch (count) {
    case 1:
        return p[0];
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return __builtin_bswap16(v);
    }
    case 3:  // offsets and references of files past 64 KB or 65,536 objects
        return (uint64_t(p[0]) << 16) | (uint64_t(p[1]) << 8) | p[2];
    case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return __builtin_bswap32(v);
    }
    case 8: {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return __builtin_bswap64(v);
    }
    default: {
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = (value << 8) | p[i];
        return value;
    }
    }
}

// A big-endian number's value from its lowest (at most 8) bytes.
uint64_t ReadLowBigEndian(const unsigned char* p, uint64_t count) {
    const uint64_t take = count < 8 ? count : 8;
    return ReadBigEndian(p + (count - take), static_cast<size_t>(take));
}

void AppendBigEndian(std::vector<unsigned char>& out, uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Smallest number of bytes, at least 1, that holds the value.
int MinimalSize(uint64_t value) {
    return static_cast<int>(trimBytes(intToBytes(value, true), 1).size());
}

// Whether a container is being decoded already: a reference to it now
// would be a cycle.
bool OnPath(const PlistBinaryContext& context, uint64_t objRef) {
    const int shallow = context.depth < PlistBinaryContext::kShallowPath ? context.depth
                                                                          : PlistBinaryContext::kShallowPath;
    for (int i = 0; i < shallow; ++i)
        if (context.path[i] == objRef)
            return true;
    return !context.deepPath.empty() && context.deepPath[objRef] != 0;
}

// The guards every object passes before it decodes: no cycle, the decode
// cap, the nesting depth.
void EnterObject(PlistBinaryContext& context, uint64_t objRef) {
    if (OnPath(context, objRef))
        Fail("Plist: object reference cycle");
    if (++context.decodedObjects > context.maxObjects)
        Fail("Plist: binary plist decodes to too many objects");
    if (context.depth >= kMaxDepth)
        Fail("Plist: binary nesting too deep");
}

// Puts a container on the current reference path while its contents decode
// (a scalar refers to nothing, so it never needs to be there).
class ContainerScope {
public:
    ContainerScope(PlistBinaryContext& context, uint64_t objRef) : m_context(context), m_ref(objRef) {
        if (m_context.depth < PlistBinaryContext::kShallowPath) {
            m_context.path[m_context.depth] = m_ref;
        } else {
            if (m_context.deepPath.empty())
                m_context.deepPath.assign(static_cast<size_t>(m_context.refCount), 0);
            m_context.deepPath[m_ref] = 1;
        }
        ++m_context.depth;
    }
    ~ContainerScope() {
        --m_context.depth;
        if (m_context.depth >= PlistBinaryContext::kShallowPath)
            m_context.deepPath[m_ref] = 0;
    }
    ContainerScope(const ContainerScope&) = delete;
    ContainerScope& operator=(const ContainerScope&) = delete;

private:
    PlistBinaryContext& m_context;
    uint64_t m_ref;
};

// Bytes [start, start + length) of the object data, the length checked
// against what is there before anything is multiplied or read.
const unsigned char* Take(const PlistBinaryContext& context, uint64_t start, uint64_t length) {
    const uint64_t size = context.dataSize;
    if (start > size || length > size - start)
        Fail("Out of bounds getRange");
    return context.data + start;
}

// The size or count of a data, text, array or dictionary object and where its
// contents begin. A low nibble of 0xF means an integer object follows.
uint64_t ReadCount(const PlistBinaryContext& context, uint64_t offset, unsigned char marker,
                   uint64_t& contentStart) {
    const unsigned nibble = marker & 0x0F;
    if (nibble != 0x0F) {
        contentStart = offset + 1;
        return nibble;
    }
    const unsigned char intMarker = *Take(context, offset + 1, 1);
    if ((intMarker & 0xF0) != 0x10)
        Fail("Plist: object count is not an integer");
    const uint64_t intSize = uint64_t(1) << (intMarker & 0x0F);
    const uint64_t count = ReadLowBigEndian(Take(context, offset + 2, intSize), intSize);
    contentStart = offset + 2 + intSize;
    return count;
}

void Spend(PlistBinaryContext& context, uint64_t bytes) {
    context.decodedBytes += bytes;
    if (context.decodedBytes > context.maxBytes)
        Fail("Plist: binary plist decodes to too much data");
}

// The contents of a text or data object, counted against the decode cap.
const unsigned char* TakeContents(PlistBinaryContext& context, uint64_t offset, unsigned char marker,
                                  uint64_t& count) {
    uint64_t start = 0;
    count = ReadCount(context, offset, marker, start);
    const unsigned char* p = Take(context, start, count);
    Spend(context, count);
    return p;
}

// `count` object references from `start`, checked to lie in the data.
const unsigned char* TakeReferences(const PlistBinaryContext& context, uint64_t start, uint64_t count) {
    const uint64_t size = context.dataSize;
    const uint64_t refSize = static_cast<uint64_t>(context.objRefSize);
    if (start > size || count > (size - start) / refSize)
        Fail("Out of bounds getRange");
    return Take(context, start, count * refSize);
}

uint64_t Reference(const PlistBinaryContext& context, const unsigned char* refs, uint64_t i) {
    const size_t refSize = static_cast<size_t>(context.objRefSize);
    return ReadBigEndian(refs + i * refSize, refSize);
}

// Where an object starts: its entry of the offset table (the lowest 32 bits).
uint64_t ObjectOffset(const PlistBinaryContext& context, uint64_t objRef) {
    const size_t step = static_cast<size_t>(context.offsetByteSize);
    return static_cast<uint32_t>(ReadBigEndian(context.offsetTable + objRef * step, step));
}

void CheckReference(const PlistBinaryContext& context, uint64_t objRef) {
    if (objRef >= static_cast<uint64_t>(context.refCount))
        Fail("Plist: object reference out of range");
}

// Where an object of the given kind starts, when `objRef` names one that
// lies in the data; else no offset, and the caller decodes the object the
// general way (which reports whatever is wrong with it). Peeking changes
// nothing, so the guards still run once, in their usual order.
bool Peek(const PlistBinaryContext& context, uint64_t objRef, unsigned kind, uint64_t& offset) {
    if (objRef >= static_cast<uint64_t>(context.refCount))
        return false;
    offset = ObjectOffset(context, objRef);
    return offset < context.dataSize && (context.data[offset] >> 4) == kind;
}

// The lowest 32 bits of the integer object at `offset`.
int IntegerAt(const PlistBinaryContext& context, uint64_t offset) {
    const uint64_t size = uint64_t(1) << (context.data[offset] & 0x0F);
    return static_cast<int>(static_cast<uint32_t>(ReadLowBigEndian(Take(context, offset + 1, size), size)));
}

// A dictionary key as it stands in the data. Only a text object takes this
// way; any other object is decoded as a value would be, so that it fails
// with that object's own error, or else with the key error.
std::string_view ReadKey(PlistBinaryContext& context, uint64_t objRef) {
    uint64_t offset = 0;
    if (Peek(context, objRef, 0x5, offset)) {
        EnterObject(context, objRef);
        uint64_t count = 0;
        const unsigned char* p = TakeContents(context, offset, context.data[offset], count);
        return std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(count));
    }
    readBinaryObject(context, objRef);
    Fail("Error parsing dictionary.  Key can't be parsed as a string");
}

// Appends an array element, integers (the bulk of large lists) built in
// place.
void AppendElement(PlistBinaryContext& context, uint64_t objRef, gArray& array) {
    uint64_t offset = 0;
    if (Peek(context, objRef, 0x1, offset)) {
        EnterObject(context, objRef);
        array.emplace_back(IntegerAt(context, offset), &gAny::ToString<int>);
        return;
    }
    array.push_back(readBinaryObject(context, objRef));
}

// Writing.

void WriteMarkerWithCount(std::vector<unsigned char>& out, unsigned char kind, uint64_t count);

void WriteInteger(std::vector<unsigned char>& out, int64_t value) {
    std::vector<unsigned char> le = intToBytes(static_cast<uint64_t>(value), true);
    if (value >= 0)
        le = trimBytes(le, 1);
    size_t size = 1;
    while (size < le.size())
        size <<= 1;
    le.resize(size, 0);
    int log2 = 0;
    while ((size_t(1) << log2) < size)
        ++log2;
    out.push_back(static_cast<unsigned char>(0x10 | log2));
    out.insert(out.end(), le.rbegin(), le.rend());
}

void WriteMarkerWithCount(std::vector<unsigned char>& out, unsigned char kind, uint64_t count) {
    if (count < 15) {
        out.push_back(static_cast<unsigned char>(kind | count));
    } else {
        out.push_back(static_cast<unsigned char>(kind | 0x0F));
        WriteInteger(out, static_cast<int64_t>(count));
    }
}

void WriteReal(std::vector<unsigned char>& out, double value) {
    if (value == 0.0 && !std::signbit(value)) {
        out.push_back(0x22);
        out.insert(out.end(), 4, 0);
        return;
    }
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out.push_back(0x23);
    AppendBigEndian(out, bits, 8);
}

void WriteObject(PlistBinaryContext& context, const gAny& value);

// Hands out the next object number and records where the object starts.
int64_t BeginObject(PlistBinaryContext& context) {
    if (context.bytes.size() > std::numeric_limits<uint32_t>::max())
        Fail("Plist Error: binary plist too large");
    context.offsets.push_back(static_cast<uint32_t>(context.bytes.size()));
    return context.refCount++;
}

void WriteReference(PlistBinaryContext& context, int64_t number) {
    AppendBigEndian(context.bytes, static_cast<uint64_t>(number), context.objRefSize);
}

void WriteText(PlistBinaryContext& context, const std::string& text) {
    BeginObject(context);
    WriteMarkerWithCount(context.bytes, 0x50, text.size());
    context.bytes.insert(context.bytes.end(), text.begin(), text.end());
}

void WriteDictionary(PlistBinaryContext& context, const gDictionary& dictionary) {
    const int64_t number = BeginObject(context);
    WriteMarkerWithCount(context.bytes, 0xD0, dictionary.size());
    // Keys follow the dictionary one by one, then each value with everything
    // under it, so the numbers can be worked out before they are written.
    int64_t next = number + 1;
    for (size_t i = 0; i < dictionary.size(); ++i)
        WriteReference(context, next++);
    for (const auto& entry : dictionary) {
        WriteReference(context, next);
        next += countObjects(entry.second);
    }
    for (const auto& entry : dictionary)
        WriteText(context, entry.first);
    for (const auto& entry : dictionary)
        WriteObject(context, entry.second);
}

void WriteArray(PlistBinaryContext& context, const gArray& array) {
    const int64_t number = BeginObject(context);
    WriteMarkerWithCount(context.bytes, 0xA0, array.size());
    int64_t next = number + 1;
    for (const gAny& element : array) {
        WriteReference(context, next);
        next += countObjects(element);
    }
    for (const gAny& element : array)
        WriteObject(context, element);
}

void WriteObject(PlistBinaryContext& context, const gAny& value) {
    const std::type_info& type = value.type();
    std::vector<unsigned char>& out = context.bytes;
    if (type == typeid(int)) {
        BeginObject(context);
        WriteInteger(out, boost::any_cast<int>(value));
    } else if (type == typeid(long long)) {
        BeginObject(context);
        WriteInteger(out, boost::any_cast<long long>(value));
    } else if (type == typeid(short)) {
        BeginObject(context);
        WriteInteger(out, boost::any_cast<short>(value));
    } else if (type == typeid(gDictionary)) {
        WriteDictionary(context, boost::any_cast<const gDictionary&>(value));
    } else if (type == typeid(std::string)) {
        WriteText(context, boost::any_cast<const std::string&>(value));
    } else if (type == typeid(gArray)) {
        WriteArray(context, boost::any_cast<const gArray&>(value));
    } else if (type == typeid(gData)) {
        const gData& data = boost::any_cast<const gData&>(value);
        BeginObject(context);
        WriteMarkerWithCount(out, 0x40, data.size());
        out.insert(out.end(), data.begin(), data.end());
    } else if (type == typeid(double)) {
        BeginObject(context);
        WriteReal(out, boost::any_cast<double>(value));
    } else if (type == typeid(float)) {
        BeginObject(context);
        WriteReal(out, boost::any_cast<float>(value));
    } else if (type == typeid(PlistDate)) {
        BeginObject(context);
        out.push_back(0x33);
        out.insert(out.end(), 8, 0);
    } else if (type == typeid(bool)) {
        BeginObject(context);
        out.push_back(boost::any_cast<bool>(value) ? 0x09 : 0x08);
    } else {
        throw std::runtime_error("Plist Error: Can't serialize type " + TypeName(type));
    }
}

}  // namespace

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::vector<unsigned char> getRange(const std::vector<unsigned char>& bytes, int64_t start,
                                    int64_t length) {
    if (start < 0 || length < 0)
        Fail("Out of bounds getRange");
    if (length == 0)
        return {};
    if (bytes.empty())
        Fail("Plist::vecData trying to get pointer to empty std::vector");
    const uint64_t size = bytes.size();
    if (static_cast<uint64_t>(start) > size || static_cast<uint64_t>(length) > size - start)
        Fail("Out of bounds getRange");
    return std::vector<unsigned char>(bytes.begin() + start, bytes.begin() + start + length);
}

std::vector<unsigned char> trimBytes(const std::vector<unsigned char>& bytes, size_t minimum) {
    // Little-endian bytes: the most significant ones are at the end.
    size_t size = bytes.size();
    while (size > minimum && size > 0 && bytes[size - 1] == 0)
        --size;
    return std::vector<unsigned char>(bytes.begin(), bytes.begin() + size);
}

std::vector<unsigned char> intToBytes(uint32_t value, bool littleEndian) {
    std::vector<unsigned char> out(4);
    for (int i = 0; i < 4; ++i)
        out[littleEndian ? i : 3 - i] = static_cast<unsigned char>(value >> (8 * i));
    return out;
}

std::vector<unsigned char> intToBytes(uint64_t value, bool littleEndian) {
    std::vector<unsigned char> out(8);
    for (int i = 0; i < 8; ++i)
        out[littleEndian ? i : 7 - i] = static_cast<unsigned char>(value >> (8 * i));
    return out;
}

void readBinaryTrailer(PlistBinaryContext& context, const unsigned char* file, uint64_t size) {
    if (size < kHeaderSize + kTrailerSize)
        Fail("Out of bounds getRange");
    const unsigned char* trailer = file + (size - kTrailerSize);
    context.offsetByteSize = trailer[6];
    context.objRefSize = trailer[7];
    if (context.offsetByteSize < 1 || context.offsetByteSize > 8 || context.objRefSize < 1 ||
        context.objRefSize > 8)
        Fail("Plist: binary trailer has an invalid offset or reference size");
    const uint64_t tableOffset = ReadBigEndian(trailer + 24, 8);
    if (tableOffset > size - kTrailerSize)
        Fail("Out of bounds getRange");
    context.offsetTableOffset = static_cast<int64_t>(tableOffset);
}

void readBinaryOffsets(PlistBinaryContext& context, const unsigned char* file, uint64_t size) {
    const uint64_t tableOffset = static_cast<uint64_t>(context.offsetTableOffset);
    const uint64_t tableLength = size - kTrailerSize - tableOffset;
    const uint64_t step = static_cast<uint64_t>(context.offsetByteSize);
    if (tableLength % step != 0)
        Fail("Out of bounds getRange");
    context.offsetTable = file + tableOffset;
    context.refCount = static_cast<int64_t>(tableLength / step);
}

gAny readBinaryObject(PlistBinaryContext& context, uint64_t objRef) {
    CheckReference(context, objRef);
    EnterObject(context, objRef);

    const uint64_t offset = ObjectOffset(context, objRef);
    if (offset >= context.dataSize)
        Fail("Plist: object offset out of range");
    const unsigned char marker = context.data[offset];
    const unsigned nibble = marker & 0x0F;

    switch (marker >> 4) {
    case 0x0:
        if (marker == 0x09)
            return gAny(true);
        if (marker == 0x08)
            return gAny(false);
        if (marker == 0x00)
            Fail("Plist: null byte encountered, unsure how to parse");
        if (marker == 0x0F)
            Fail("Plist: fill byte encountered, unsure how to parse");
        throw std::runtime_error(std::string("Plist: unknown header ") + static_cast<char>(marker));
    case 0x1:
        return gAny(IntegerAt(context, offset), &gAny::ToString<int>);
    case 0x2: {
        const uint64_t size = uint64_t(1) << nibble;
        const unsigned char* raw = Take(context, offset + 1, size);
        if (size == 4) {
            const uint32_t bits = static_cast<uint32_t>(ReadBigEndian(raw, 4));
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return gAny(static_cast<double>(f));
        }
        const uint64_t bits = ReadLowBigEndian(raw, size);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return gAny(d);
    }
    case 0x3:
        Take(context, offset + 1, 8);
        return gAny(PlistDate());
    case 0x4: {
        uint64_t count = 0;
        const char* p = reinterpret_cast<const char*>(TakeContents(context, offset, marker, count));
        return gAny(gData(p, p + count));
    }
    case 0x5: {
        uint64_t count = 0;
        const char* p = reinterpret_cast<const char*>(TakeContents(context, offset, marker, count));
        return gAny(std::string(p, static_cast<size_t>(count)));
    }
    case 0xA: {
        uint64_t start = 0;
        const uint64_t count = ReadCount(context, offset, marker, start);
        const unsigned char* refs = TakeReferences(context, start, count);
        ContainerScope scope(context, objRef);
        gArray array;
        array.reserve(static_cast<size_t>(count));
        for (uint64_t i = 0; i < count; ++i)
            AppendElement(context, Reference(context, refs, i), array);
        return gAny(std::move(array));
    }
    case 0xD: {
        uint64_t start = 0;
        const uint64_t count = ReadCount(context, offset, marker, start);
        if (count > std::numeric_limits<uint64_t>::max() / 2)
            Fail("Out of bounds getRange");
        const unsigned char* refs = TakeReferences(context, start, count * 2);
        ContainerScope scope(context, objRef);
        std::vector<KS_PLIST_ENTRY> entries;
        entries.reserve(static_cast<size_t>(count));
        for (uint64_t i = 0; i < count; ++i) {
            const std::string_view key = ReadKey(context, Reference(context, refs, i));
            entries.push_back({key, readBinaryObject(context, Reference(context, refs, count + i))});
        }
        gDictionary dictionary = MakeDictionary(entries);
        return gAny(std::move(dictionary));
    }
    default:
        Fail("This type is not supported");
    }
}

void readBinary(const unsigned char* data, uint64_t size, gDictionary& dictionary) {
    PlistBinaryContext context;
    context.maxObjects = kBaseDecodedObjects + kDecodedObjectsPerByte * size;
    context.maxBytes = kBaseDecodedBytes + kDecodedBytesPerByte * size;
    readBinaryTrailer(context, data, size);
    readBinaryOffsets(context, data, size);
    context.data = data;
    context.dataSize = static_cast<uint64_t>(context.offsetTableOffset);
    gAny root = readBinaryObject(context, 0);
    dictionary = std::move(boost::any_cast<gDictionary&>(static_cast<boost::any&>(root)));
}

int64_t countObjects(const gAny& value) {
    const std::type_info& type = value.type();
    if (type == typeid(gDictionary)) {
        int64_t count = 1;
        for (const auto& entry : boost::any_cast<const gDictionary&>(value))
            count += 1 + countObjects(entry.second);
        return count;
    }
    if (type == typeid(gArray)) {
        int64_t count = 1;
        for (const gAny& element : boost::any_cast<const gArray&>(value))
            count += countObjects(element);
        return count;
    }
    return 1;
}

void writeBinary(PlistBinaryContext& context, const gAny& root) {
    const int64_t objects = countObjects(root);
    context.bytes.assign({'b', 'p', 'l', 'i', 's', 't', '0', '0'});
    context.offsets.clear();
    context.offsets.reserve(static_cast<size_t>(objects));
    context.refCount = 0;
    context.objRefSize = MinimalSize(static_cast<uint64_t>(objects - 1));
    WriteObject(context, root);

    context.offsetTableOffset = static_cast<int64_t>(context.bytes.size());
    uint32_t largest = 0;
    for (uint32_t offset : context.offsets)
        largest = offset > largest ? offset : largest;
    context.offsetByteSize = MinimalSize(largest);
    for (uint32_t offset : context.offsets)
        AppendBigEndian(context.bytes, offset, context.offsetByteSize);

    context.bytes.insert(context.bytes.end(), 6, 0);
    context.bytes.push_back(static_cast<unsigned char>(context.offsetByteSize));
    context.bytes.push_back(static_cast<unsigned char>(context.objRefSize));
    AppendBigEndian(context.bytes, static_cast<uint64_t>(objects), 8);
    AppendBigEndian(context.bytes, 0, 8);
    AppendBigEndian(context.bytes, static_cast<uint64_t>(context.offsetTableOffset), 8);
}

void writeBinaryToStream(std::ostream& out, const gAny& root) {
    PlistBinaryContext context;
    writeBinary(context, root);
    if (context.bytes.size() > std::numeric_limits<uint32_t>::max())
        Fail("Plist Error: binary plist too large");
    const std::vector<unsigned char> length =
        intToBytes(static_cast<uint32_t>(context.bytes.size()), true);
    out.write(reinterpret_cast<const char*>(length.data()), 4);
    out.write(reinterpret_cast<const char*>(context.bytes.data()),
              static_cast<std::streamsize>(context.bytes.size()));
}

}  // namespace Plist
}  // namespace KSM
