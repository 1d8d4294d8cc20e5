// Property lists in binary form ("bplist00"): header, objects, offset table
// and a 32-byte trailer, numbers big-endian.
//
// The reader trusts nothing in the file: the trailer, every offset, reference
// and count is checked against the data before it is followed, reference
// cycles and deep nesting are refused, and the total a file may decode to is
// capped so that shared objects cannot multiply without bound.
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
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = (value << 8) | p[i];
    return value;
}

// A big-endian number's value from its lowest (at most 8) bytes.
uint64_t ReadLowBigEndian(const std::vector<unsigned char>& bytes) {
    const size_t take = bytes.size() < 8 ? bytes.size() : 8;
    return ReadBigEndian(bytes.data() + (bytes.size() - take), take);
}

void AppendBigEndian(std::vector<unsigned char>& out, uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Smallest number of bytes, at least 1, that holds the value.
int MinimalSize(uint64_t value) {
    return static_cast<int>(trimBytes(intToBytes(value, true), 1).size());
}

// Marks an object as being on the current reference path while it decodes.
class ObjectScope {
public:
    ObjectScope(PlistBinaryContext& context, uint64_t objRef) : m_context(context), m_ref(objRef) {
        if (m_context.visiting[m_ref])
            Fail("Plist: object reference cycle");
        if (++m_context.decodedObjects > m_context.maxObjects)
            Fail("Plist: binary plist decodes to too many objects");
        if (m_context.depth >= kMaxDepth)
            Fail("Plist: binary nesting too deep");
        m_context.visiting[m_ref] = 1;
        ++m_context.depth;
    }
    ~ObjectScope() {
        m_context.visiting[m_ref] = 0;
        --m_context.depth;
    }
    ObjectScope(const ObjectScope&) = delete;
    ObjectScope& operator=(const ObjectScope&) = delete;

private:
    PlistBinaryContext& m_context;
    uint64_t m_ref;
};

// Bytes [start, start + length) of the object data, the length checked
// against what is there before anything is multiplied or copied.
std::vector<unsigned char> Take(const PlistBinaryContext& context, uint64_t start, uint64_t length) {
    const uint64_t size = context.bytes.size();
    if (start > size || length > size - start)
        Fail("Out of bounds getRange");
    return getRange(context.bytes, static_cast<int64_t>(start), static_cast<int64_t>(length));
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
    const std::vector<unsigned char> intMarker = Take(context, offset + 1, 1);
    if ((intMarker[0] & 0xF0) != 0x10)
        Fail("Plist: object count is not an integer");
    const uint64_t intSize = uint64_t(1) << (intMarker[0] & 0x0F);
    const uint64_t count = ReadLowBigEndian(Take(context, offset + 2, intSize));
    contentStart = offset + 2 + intSize;
    return count;
}

void Spend(PlistBinaryContext& context, uint64_t bytes) {
    context.decodedBytes += bytes;
    if (context.decodedBytes > context.maxBytes)
        Fail("Plist: binary plist decodes to too much data");
}

std::vector<uint64_t> ReadReferences(const PlistBinaryContext& context, uint64_t start,
                                     uint64_t count) {
    const uint64_t size = context.bytes.size();
    const uint64_t refSize = static_cast<uint64_t>(context.objRefSize);
    if (start > size || count > (size - start) / refSize)
        Fail("Out of bounds getRange");
    const std::vector<unsigned char> raw = Take(context, start, count * refSize);
    std::vector<uint64_t> refs(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
        refs[i] = ReadBigEndian(raw.data() + i * refSize, static_cast<size_t>(refSize));
    return refs;
}

int64_t CheckedSize(uint64_t size) {
    if (size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        Fail("Out of bounds getRange");
    return static_cast<int64_t>(size);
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

void readBinaryTrailer(PlistBinaryContext& context, const std::vector<unsigned char>& file) {
    const uint64_t size = file.size();
    if (size < kHeaderSize + kTrailerSize)
        Fail("Out of bounds getRange");
    const std::vector<unsigned char> trailer =
        getRange(file, CheckedSize(size - kTrailerSize), static_cast<int64_t>(kTrailerSize));
    context.offsetByteSize = trailer[6];
    context.objRefSize = trailer[7];
    if (context.offsetByteSize < 1 || context.offsetByteSize > 8 || context.objRefSize < 1 ||
        context.objRefSize > 8)
        Fail("Plist: binary trailer has an invalid offset or reference size");
    const uint64_t tableOffset = ReadBigEndian(trailer.data() + 24, 8);
    if (tableOffset > size - kTrailerSize)
        Fail("Out of bounds getRange");
    context.offsetTableOffset = static_cast<int64_t>(tableOffset);
}

void readBinaryOffsets(PlistBinaryContext& context, const std::vector<unsigned char>& file) {
    const uint64_t tableEnd = file.size() - kTrailerSize;
    const uint64_t tableOffset = static_cast<uint64_t>(context.offsetTableOffset);
    const std::vector<unsigned char> table =
        getRange(file, CheckedSize(tableOffset), CheckedSize(tableEnd - tableOffset));
    const size_t step = static_cast<size_t>(context.offsetByteSize);
    if (table.size() % step != 0)
        Fail("Out of bounds getRange");
    const size_t count = table.size() / step;
    context.offsets.resize(count);
    for (size_t i = 0; i < count; ++i)
        context.offsets[i] = static_cast<uint32_t>(ReadBigEndian(table.data() + i * step, step));
    context.refCount = static_cast<int64_t>(count);
}

gAny readBinaryObject(PlistBinaryContext& context, uint64_t objRef) {
    if (objRef >= context.offsets.size())
        Fail("Plist: object reference out of range");
    if (context.visiting.size() != context.offsets.size())
        context.visiting.assign(context.offsets.size(), 0);
    ObjectScope scope(context, objRef);

    const uint64_t offset = context.offsets[objRef];
    if (offset >= context.bytes.size())
        Fail("Plist: object offset out of range");
    const unsigned char marker = context.bytes[offset];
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
    case 0x1: {
        const std::vector<unsigned char> raw = Take(context, offset + 1, uint64_t(1) << nibble);
        const uint32_t low = static_cast<uint32_t>(ReadLowBigEndian(raw));
        return gAny(static_cast<int>(low), &gAny::ToString<int>);
    }
    case 0x2: {
        const std::vector<unsigned char> raw = Take(context, offset + 1, uint64_t(1) << nibble);
        if (raw.size() == 4) {
            const uint32_t bits = static_cast<uint32_t>(ReadBigEndian(raw.data(), 4));
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return gAny(static_cast<double>(f));
        }
        const uint64_t bits = ReadLowBigEndian(raw);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return gAny(d);
    }
    case 0x3:
        Take(context, offset + 1, 8);
        return gAny(PlistDate());
    case 0x4: {
        uint64_t start = 0;
        const uint64_t count = ReadCount(context, offset, marker, start);
        const std::vector<unsigned char> raw = Take(context, start, count);
        Spend(context, count);
        return gAny(gData(raw.begin(), raw.end()));
    }
    case 0x5: {
        uint64_t start = 0;
        const uint64_t count = ReadCount(context, offset, marker, start);
        const std::vector<unsigned char> raw = Take(context, start, count);
        Spend(context, count);
        return gAny(std::string(raw.begin(), raw.end()));
    }
    case 0xA: {
        uint64_t start = 0;
        const uint64_t count = ReadCount(context, offset, marker, start);
        const std::vector<uint64_t> refs = ReadReferences(context, start, count);
        gArray array;
        array.reserve(refs.size());
        for (uint64_t ref : refs)
            array.push_back(readBinaryObject(context, ref));
        return gAny(std::move(array));
    }
    case 0xD: {
        uint64_t start = 0;
        const uint64_t count = ReadCount(context, offset, marker, start);
        if (count > std::numeric_limits<uint64_t>::max() / 2)
            Fail("Out of bounds getRange");
        const std::vector<uint64_t> refs = ReadReferences(context, start, count * 2);
        gDictionary dictionary;
        for (uint64_t i = 0; i < count; ++i) {
            gAny key = readBinaryObject(context, refs[i]);
            if (key.type() != typeid(std::string))
                Fail("Error parsing dictionary.  Key can't be parsed as a string");
            gAny value = readBinaryObject(context, refs[count + i]);
            dictionary[boost::any_cast<const std::string&>(key)] = std::move(value);
        }
        return gAny(std::move(dictionary));
    }
    default:
        Fail("This type is not supported");
    }
}

void readBinary(const unsigned char* data, uint64_t size, gDictionary& dictionary) {
    const std::vector<unsigned char> file(data, data + size);
    PlistBinaryContext context;
    context.maxObjects = kBaseDecodedObjects + kDecodedObjectsPerByte * size;
    context.maxBytes = kBaseDecodedBytes + kDecodedBytesPerByte * size;
    readBinaryTrailer(context, file);
    readBinaryOffsets(context, file);
    context.bytes = getRange(file, 0, context.offsetTableOffset);
    context.visiting.assign(context.offsets.size(), 0);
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
