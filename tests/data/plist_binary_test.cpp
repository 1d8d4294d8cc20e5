// The binary form of property lists: the writer's exact bytes (checked
// against python3's plistlib), the reader's object kinds, peers' files and a
// table of damaged files.
#include "data_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace KSM;
using data_test::As;
using data_test::Bytes;
using data_test::Decode;
using data_test::DecodeError;
using data_test::EncodeBinary;
using data_test::SameValue;

namespace {

// Assembles a binary list from encoded objects: object i is objects[i].
struct RawPlist {
    // Each entry is a complete encoding, marker byte included. Object 0 is the root, because Build
    // writes 0 as the trailer's root index.
    std::vector<std::vector<unsigned char>> objects;
    // Must be wide enough for the largest offset: with 1, an object starting at 256 or later gets
    // a truncated entry, as Build does not check.
    int offsetSize = 1;
    // Only recorded in the trailer. References inside the objects are raw bytes, so the caller
    // must already have written them in this width.
    int refSize = 1;

    // Lays out the eight header bytes, the objects, the offset table and a 32-byte trailer: 6 zero
    // bytes, 2 size bytes and three 8-byte numbers.
    std::vector<unsigned char> Build() const {
        std::vector<unsigned char> out = data_test::Text("bplist00");
        std::vector<uint64_t> offsets;
        for (const auto& object : objects) {
            // Taken before the object is appended, so it counts from the start of the file; object
            // 0 is at 8, right after the header.
            offsets.push_back(out.size());
            out.insert(out.end(), object.begin(), object.end());
        }
        const uint64_t table = out.size();
        for (uint64_t offset : offsets)
            for (int i = offsetSize - 1; i >= 0; --i)
                out.push_back(static_cast<unsigned char>(offset >> (8 * i)));
        out.insert(out.end(), 6, 0);
        out.push_back(static_cast<unsigned char>(offsetSize));
        out.push_back(static_cast<unsigned char>(refSize));
        // The reader expects this order: object count, root index, table offset, each with its
        // high byte first.
        for (uint64_t v : {uint64_t(objects.size()), uint64_t(0), table})
            for (int i = 7; i >= 0; --i)
                out.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return out;
    }
};

// A dictionary {"v": <object>} with the object's own encoding.
std::vector<unsigned char> WithValue(const std::vector<unsigned char>& value) {
    // The value is object 2 and starts at byte 13: 8 of header, 3 of dictionary, 2 of key. A value
    // that refers to 2 therefore refers to itself.
    return RawPlist{{Bytes({0xD1, 0x01, 0x02}), Bytes({0x51, 'v'}), value}}.Build();
}

gAny ReadValue(const std::vector<unsigned char>& value) { return Decode(WithValue(value)).at("v"); }

// The table offset is the file's last eight bytes, low byte at the very end, so the file must have
// at least eight bytes.
void SetTableOffset(std::vector<unsigned char>& file, uint64_t value) {
    for (int i = 0; i < 8; ++i)
        file[file.size() - 1 - i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

TEST(PlistBinary, WriterMatchesPlistlibByteForByte) {
    const std::vector<unsigned char> a1 = EncodeBinary(data_test::Dict({{"a", gAny(1)}}));
    // The 50 bytes are 8 of header, 3 of dictionary (one entry, key 1, value 2), 2 of key "a", 2
    // of integer 1, then the offsets 8, 11 and 13 and the 32-byte trailer with its table offset of
    // 15.
    const std::vector<unsigned char> literal = {
        'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xD1, 0x01, 0x02, 0x51, 'a', 0x10, 0x01,
        0x08, 0x0B, 0x0D, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 3,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15};
    EXPECT_EQ(a1.size(), 50u);
    EXPECT_EQ(a1, literal);

    struct Case {
        const char* fixture;
        gAny value;
    };
    // The values sit where the encoding changes: 255 is the last one-byte integer, 256 needs two
    // bytes, 65536 four, and a text of 15 characters is the first whose count leaves the marker
    // byte.
    const Case cases[] = {
        {"plist/golden_a1.bplist", gAny(1)},
        {"plist/golden_int255.bplist", gAny(255)},
        {"plist/golden_int256.bplist", gAny(256)},
        {"plist/golden_int65536.bplist", gAny(65536)},
        {"plist/golden_int_minus1.bplist", gAny(-1)},
        {"plist/golden_text15.bplist", gAny(std::string("abcdefghijklmno"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const gAny root = data_test::Dict({{"a", c.value}});
        EXPECT_EQ(EncodeBinary(root), data_test::ReadFixture(c.fixture));
        EXPECT_TRUE(SameValue(gAny(Decode(EncodeBinary(root))), root));
    }
    // Several containers pin down the order in which the writer numbers its objects; another order
    // could decode to the same value and still differ from the fixture.
    const gAny nested = data_test::Dict(
        {{"a", gAny(gArray{gAny(1), gAny(2)})}, {"b", data_test::Dict({{"c", gAny(3)}})}});
    EXPECT_EQ(EncodeBinary(nested), data_test::ReadFixture("plist/golden_nested.bplist"));
}

TEST(PlistBinary, WriterEncodings) {
    // The encoded value object, cut out of a written {"v": value}.
    auto encoded = [](const gAny& value) {
        // The value starts at 13, after the header, the three-byte dictionary and the two-byte key
        // "v", and runs up to the offset table.
        const std::vector<unsigned char> file = EncodeBinary(data_test::Dict({{"v", value}}));
        // Only the lowest byte of the table offset is read, so this holds while the table starts
        // below 256.
        const size_t tableOffset = file[file.size() - 1];  // small files only
        return std::vector<unsigned char>(file.begin() + 13, file.begin() + tableOffset);
    };
    struct Case {
        const char* name;
        gAny value;
        std::vector<unsigned char> bytes;
    };
    // In a marker for numbers the low nibble is the power of two of the size: 0x11 is an integer
    // of two bytes, so 300 gives 0x11 0x01 0x2C. Negative integers take eight bytes. Positive zero
    // is the only real here in the four-byte form; -0.0 and the float 0.5 are written as doubles.
    // Text is counted in bytes, so the two bytes of one accented letter give 0x52.
    const Case cases[] = {
        {"255", gAny(255), Bytes({0x10, 0xFF})},
        {"256", gAny(256), Bytes({0x11, 0x01, 0x00})},
        {"65536", gAny(65536), Bytes({0x12, 0x00, 0x01, 0x00, 0x00})},
        {"0", gAny(0), Bytes({0x10, 0x00})},
        {"-1", gAny(-1), Bytes({0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"short", gAny(static_cast<short>(300)), Bytes({0x11, 0x01, 0x2C})},
        {"int64", gAny(static_cast<long long>(1) << 40),
         Bytes({0x13, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {"+0.0", gAny(0.0), Bytes({0x22, 0, 0, 0, 0})},
        {"-0.0", gAny(-0.0), Bytes({0x23, 0x80, 0, 0, 0, 0, 0, 0, 0})},
        {"1.0", gAny(1.0), Bytes({0x23, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0})},
        {"0.5f", gAny(0.5f), Bytes({0x23, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0})},
        {"0.0f", gAny(0.0f), Bytes({0x22, 0, 0, 0, 0})},
        {"true", gAny(true), Bytes({0x09})},
        {"false", gAny(false), Bytes({0x08})},
        {"date", gAny(PlistDate()), Bytes({0x33, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"empty text", gAny(std::string()), Bytes({0x50})},
        {"utf-8 text", gAny(std::string("\xC3\xA9")), Bytes({0x52, 0xC3, 0xA9})},
        {"data", gAny(gData{'\x01', '\x02'}), Bytes({0x42, 0x01, 0x02})},
        {"empty data", gAny(gData()), Bytes({0x40})},
        {"empty array", gAny(gArray()), Bytes({0xA0})},
        {"empty dict", gAny(gDictionary()), Bytes({0xD0})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoded(c.value), c.bytes) << c.name;

    // A low nibble of 0xF means that the count follows as an integer object: 15 gives 0x10 0x0F.
    // So 14 is the largest count that stays in the marker, as 0xAE shows below.
    std::vector<unsigned char> text15 = encoded(gAny(std::string("abcdefghijklmno")));
    EXPECT_EQ(std::vector<unsigned char>(text15.begin(), text15.begin() + 3), Bytes({0x5F, 0x10, 0x0F}));
    std::vector<unsigned char> array16 = encoded(gAny(gArray(16, gAny(true))));
    EXPECT_EQ(std::vector<unsigned char>(array16.begin(), array16.begin() + 3), Bytes({0xAF, 0x10, 0x10}));
    std::vector<unsigned char> array14 = encoded(gAny(gArray(14, gAny(true))));
    EXPECT_EQ(array14[0], 0xAE);
}

TEST(PlistBinary, ReferenceAndOffsetSizesAreMinimal) {
    auto trailerSizes = [](const std::vector<unsigned char>& file) {
        // The trailer is the last 32 bytes and opens with six zero bytes, so the offset size is 26
        // from the end and the reference size 25.
        return std::make_pair(int(file[file.size() - 26]), int(file[file.size() - 25]));
    };
    // 300 objects: references of 2 bytes.
    gArray a300(298, gAny(true));
    std::vector<unsigned char> f300 = EncodeBinary(data_test::Dict({{"v", gAny(a300)}}));
    // The 301 are the root dictionary, its key, the array and its 298 elements; equal elements are
    // counted one by one. That is more than one byte can number, and 298 references of two bytes
    // push the offsets past 255 as well.
    EXPECT_EQ(Plist::countObjects(data_test::Dict({{"v", gAny(a300)}})), 301);
    EXPECT_EQ(trailerSizes(f300), std::make_pair(2, 2));
    // Past 65536 objects, three bytes each: never rounded up to four.
    gArray big(70000, gAny(7));
    // 70003 objects need three-byte references, and 70000 of those take 210000 bytes, so offsets
    // need three bytes too. Reading the list back shows that the reader takes widths that are no
    // power of two.
    const gAny root = data_test::Dict({{"v", gAny(big)}});
    std::vector<unsigned char> fBig = EncodeBinary(root);
    EXPECT_EQ(trailerSizes(fBig), std::make_pair(3, 3));
    EXPECT_TRUE(SameValue(gAny(Decode(fBig)), root));
}

TEST(PlistBinary, UnwritableTypesAreRefused) {
    // Wraps the value in a dictionary, as the root must be one, and gives "" when the writer
    // accepts it, so a type wrongly written shows up as a text mismatch.
    auto error = [](const gAny& value) -> std::string {
        try {
            EncodeBinary(data_test::Dict({{"v", value}}));
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(error(gAny(5u)), "Plist Error: Can't serialize type unsigned int");
    EXPECT_EQ(error(gAny()), "Plist Error: Can't serialize type void");
    // The refused element lies inside an array, after a valid one: the writer must fail for the
    // whole list, not skip the element.
    EXPECT_EQ(error(gAny(gArray{gAny(1), gAny(2u)})), "Plist Error: Can't serialize type unsigned int");

    // A list read from XML with a "uinteger" cannot be saved in binary form.
    gPlist list;
    const std::string xml = "<plist><dict><key>u</key><uinteger>1</uinteger></dict></plist>";
    list.loadBuffer(xml.data(), static_cast<unsigned>(xml.size()));
    std::ostringstream out;
    EXPECT_THROW(Plist::writeBinaryToStream(out, gAny(list.getEntries())), std::runtime_error);
}

TEST(PlistBinary, StreamFormHasALittleEndianLengthPrefix) {
    std::ostringstream out;
    const gAny root = data_test::Dict({{"a", gAny(1)}});
    Plist::writeBinaryToStream(out, root);
    const std::string s = out.str();
    // Four bytes of prefix and the 50 of the file. The prefix counts only what follows it: 50 is
    // 0x32, low byte first.
    ASSERT_EQ(s.size(), 54u);
    // The explicit length 4 is needed because the literal holds zero bytes, at which a plain
    // conversion to std::string would stop.
    EXPECT_EQ(std::string(s.data(), 4), std::string("\x32\x00\x00\x00", 4));
    const std::vector<unsigned char> rest(s.begin() + 4, s.end());
    EXPECT_EQ(rest, EncodeBinary(root));
}

TEST(PlistBinary, ReaderObjectKinds) {
    struct Case {
        const char* name;
        std::vector<unsigned char> object;
        gAny expected;
    };
    // Doubles made from their bit patterns. A one-byte real 0x3F is widened with zero bytes in
    // front, giving the tiny number with bits 0x3F. The pattern 0x3FF0000000000000 is 1.0, the
    // last eight bytes of the sixteen-byte case.
    double tiny;
    const uint64_t tinyBits = 0x3F;
    std::memcpy(&tiny, &tinyBits, 8);
    double fromLow;
    const uint64_t lowBits = 0x3FF0000000000000ull;
    std::memcpy(&fromLow, &lowBits, 8);
    // Integers end up as int: 0x0000000100000002 keeps its low half, 2, and 0x80000000 becomes the
    // smallest int, written as a subtraction because 2147483648 does not fit an int literal. One
    // byte is not sign-extended, so 0xFE is 254. Dates are checked by type alone.
    const Case cases[] = {
        {"int8 keeps low 32 bits", Bytes({0x13, 0, 0, 0, 1, 0, 0, 0, 2}), gAny(2)},
        {"int4 high bit", Bytes({0x12, 0x80, 0, 0, 0}), gAny(-2147483647 - 1)},
        {"int16", Bytes({0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 9}), gAny(9)},
        {"int1", Bytes({0x10, 0xFE}), gAny(254)},
        {"real4", Bytes({0x22, 0x3F, 0x80, 0x00, 0x00}), gAny(1.0)},
        {"real8", Bytes({0x23, 0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}), gAny(3.141592653589793)},
        {"real1 zero-extended", Bytes({0x20, 0x3F}), gAny(tiny)},
        {"real16 lowest bytes", Bytes({0x24, 1, 2, 3, 4, 5, 6, 7, 8, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), gAny(fromLow)},
        {"date", Bytes({0x33, 0x41, 0xC1, 0xDE, 0xCA, 0x92, 0x80, 0, 0}), gAny(PlistDate())},
        {"date any nibble", Bytes({0x30, 0, 0, 0, 0, 0, 0, 0, 0}), gAny(PlistDate())},
        {"true", Bytes({0x09}), gAny(true)},
        {"false", Bytes({0x08}), gAny(false)},
        {"empty text", Bytes({0x50}), gAny(std::string())},
        {"empty data", Bytes({0x40}), gAny(gData())},
        {"empty long-form text", Bytes({0x5F, 0x10, 0x00}), gAny(std::string())},
        {"text", Bytes({0x53, 'a', 0xC3, 0xA9}), gAny(std::string("a\xC3\xA9"))},
        {"long-form data", Bytes({0x4F, 0x11, 0x00, 0x02, 7, 8}), gAny(gData{7, 8})},
        {"empty array", Bytes({0xA0}), gAny(gArray())},
        {"empty dict", Bytes({0xD0}), gAny(gDictionary())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameValue(ReadValue(c.object), c.expected));
    }
    EXPECT_EQ(ReadValue(Bytes({0x11, 0x01, 0x00})).ToText(), "256");
    EXPECT_EQ(ReadValue(Bytes({0x50})).ToText(), "");
}

TEST(PlistBinary, ReaderContainers) {
    // Duplicate keys keep the later value; a shared object is read per reference.
    const RawPlist raw{{Bytes({0xD3, 1, 1, 2, 3, 3, 4}), Bytes({0x51, 'k'}), Bytes({0x51, 'j'}),
                        Bytes({0x10, 5}), Bytes({0xA2, 3, 3})}};
    // In a dictionary all key references come before the values: 1, 1, 2 then 3, 3, 4. The two
    // entries for "k" fold into one, and "j" takes object 4, an array naming object 3 twice.
    gDictionary d = Decode(raw.Build());
    EXPECT_TRUE(SameValue(gAny(d), data_test::Dict({{"j", gAny(gArray{gAny(5), gAny(5)})}, {"k", gAny(5)}})));

    // Wide references and offsets.
    RawPlist wide{{Bytes({0xD1, 0, 0, 1, 0, 0, 2}), Bytes({0x51, 'a'}), Bytes({0x10, 1})}, 3, 3};
    EXPECT_EQ(As<int>(Decode(wide.Build()).at("a")), 1);
    // The reference width changes along with the offset width, so object 0 is encoded anew below;
    // its old three-byte references would be misread. Build works out the offsets again.
    wide.offsetSize = 8;
    wide.refSize = 1;
    wide.objects[0] = Bytes({0xD1, 1, 2});
    EXPECT_EQ(As<int>(Decode(wide.Build()).at("a")), 1);
}

TEST(PlistBinary, ReadsWhatPeersWrite) {
    // One expected value serves both fixtures. Its date is a default one, which matches whatever
    // date the files hold, since SameValue compares dates by type only.
    const gAny expected = data_test::PeerSample();
    for (const char* fixture : {"plist/sample_plistlib.bplist", "plist/sample_plistutil.bplist"}) {
        SCOPED_TRACE(fixture);
        EXPECT_TRUE(SameValue(gAny(Decode(data_test::ReadFixture(fixture))), expected));
    }
    // Peers write non-ASCII text as UTF-16, which this form does not read.
    for (const char* fixture : {"plist/unicode_plistlib.bplist", "plist/unicode_plistutil.bplist"})
        EXPECT_EQ(DecodeError(data_test::ReadFixture(fixture)), "This type is not supported") << fixture;
}

TEST(PlistBinary, DamagedFiles) {
    // The 50-byte file the patches below start from: dictionary at 8, key at 11, integer at 13,
    // offset table at 15 to 17, trailer from 18.
    const std::vector<unsigned char> good = EncodeBinary(data_test::Dict({{"a", gAny(1)}}));
    // Overwrites bytes counted back from the end: 26 is the offset size, 25 the reference size, 35
    // the first table entry (byte 15) and 41 the dictionary's key reference (byte 9). Two bytes at
    // 41 also replace the value reference.
    auto patched = [&](size_t fromEnd, std::initializer_list<int> bytes) {
        std::vector<unsigned char> f = good;
        size_t i = f.size() - fromEnd;
        for (int b : bytes)
            f[i++] = static_cast<unsigned char>(b);
        return f;
    };
    // Moves only the recorded table offset. The trailer starts at 18, so size - 32 leaves a table
    // of no entries, while size - 31 points one byte into the trailer.
    auto tableAt = [&](uint64_t offset) {
        std::vector<unsigned char> f = good;
        SetTableOffset(f, offset);
        return f;
    };
    const char* kBounds = "Out of bounds getRange";
    const char* kSizes = "Plist: binary trailer has an invalid offset or reference size";

    // Nested arrays, each holding the next.
    auto chain = [](int depth) {
        // Array i is object 2 + i and refers to 3 + i; the last object, an empty array, ends the
        // chain. Four-byte widths leave room for any depth used here.
        RawPlist raw;
        raw.offsetSize = 4;
        raw.refSize = 4;
        raw.objects.push_back(Bytes({0xD1, 0, 0, 0, 1, 0, 0, 0, 2}));
        raw.objects.push_back(Bytes({0x51, 'k'}));
        for (int i = 0; i < depth; ++i) {
            const uint32_t next = static_cast<uint32_t>(3 + i);
            raw.objects.push_back(Bytes({0xA1, int(next >> 24), int(next >> 16 & 0xFF), int(next >> 8 & 0xFF),
                                         int(next & 0xFF)}));
        }
        raw.objects.push_back(Bytes({0xA0}));
        return raw.Build();
    };
    // Each array holds the next one twice: 2^40 values from a few hundred bytes.
    auto doubling = [](int levels, std::vector<unsigned char> leaf) {
        // Level i is object 2 + i and names 3 + i twice, so the leaf is reached 2^levels times.
        // References are one byte here, so the object indexes must stay below 256. Offsets take
        // two bytes because the 4096-byte text lies among the objects.
        RawPlist raw;
        raw.offsetSize = 2;
        raw.objects.push_back(Bytes({0xD1, 1, 2}));
        raw.objects.push_back(Bytes({0x51, 'k'}));
        for (int i = 0; i < levels; ++i)
            raw.objects.push_back(Bytes({0xA2, 3 + i, 3 + i}));
        raw.objects.push_back(leaf);
        return raw.Build();
    };
    // The count is a two-byte integer, 0x1000 = 4096. Sixteen doublings of this text come to 2^28
    // bytes, and the case expects the data limit to stop it, not the object limit.
    std::vector<unsigned char> bigText = {0x5F, 0x11, 0x10, 0x00};
    bigText.resize(bigText.size() + 4096, 'x');

    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        std::string error;
    };
    // The expected text tells which check must stop each file. Cutting the last byte shifts the
    // trailer, so a zero byte is read as the offset size. A table of 3 bytes cannot hold two-byte
    // entries. Huge counts must end in the bounds error. 0x45 with two bytes behind it fails
    // although the table follows, so values may not run on past the object data. 0x1F asks for an
    // integer of 32768 bytes.
    const Case cases[] = {
        {"header only", data_test::Text("bplist00"), kBounds},
        {"shorter than header and trailer", std::vector<unsigned char>(good.begin(), good.begin() + 39), kBounds},
        {"cut trailer", std::vector<unsigned char>(good.begin(), good.end() - 1), kSizes},
        {"offset size 0", patched(26, {0}), kSizes},
        {"offset size 9", patched(26, {9}), kSizes},
        {"reference size 0", patched(25, {0}), kSizes},
        {"reference size 9", patched(25, {9}), kSizes},
        {"table beyond the trailer", tableAt(good.size() - 31), kBounds},
        {"table far beyond the file", tableAt(0xFFFFFFFFFFFFFFF0ull), kBounds},
        {"table length not a multiple of the entry", patched(26, {2}), kBounds},
        {"empty offset table", tableAt(good.size() - 32), "Plist: object reference out of range"},
        {"offset beyond the object data", patched(35, {0x30}), "Plist: object offset out of range"},
        {"offset into the offset table", patched(35, {0x0F}), "Plist: object offset out of range"},
        {"reference beyond the table", WithValue(Bytes({0xA1, 0x63})), "Plist: object reference out of range"},
        {"key reference beyond the table", patched(41, {0x44}), "Plist: object reference out of range"},
        {"array holding itself", WithValue(Bytes({0xA1, 2})), "Plist: object reference cycle"},
        {"dictionary holding itself", patched(41, {0x01, 0x00}), "Plist: object reference cycle"},
        {"nesting too deep", chain(Plist::kMaxDepth + 10), "Plist: binary nesting too deep"},
        {"shared arrays multiplying", doubling(40, Bytes({0x10, 1})),
         "Plist: binary plist decodes to too many objects"},
        {"shared text multiplying", doubling(16, bigText), "Plist: binary plist decodes to too much data"},
        {"array count beyond the data", WithValue(Bytes({0xAF, 0x13, 0x40, 0, 0, 0, 0, 0, 0, 0})), kBounds},
        {"dictionary count beyond the data", WithValue(Bytes({0xDF, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})),
         kBounds},
        {"text count beyond the data", WithValue(Bytes({0x5F, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})),
         kBounds},
        {"data past the object data", WithValue(Bytes({0x45, 1, 2})), kBounds},
        {"count marker missing", WithValue(Bytes({0x5F})), kBounds},
        {"count not an integer", WithValue(Bytes({0x5F, 0x51, 'a'})), "Plist: object count is not an integer"},
        {"integer cut short", WithValue(Bytes({0x13, 1, 2})), kBounds},
        {"huge integer size", WithValue(Bytes({0x1F, 1})), kBounds},
        {"real cut short", WithValue(Bytes({0x23, 1, 2, 3})), kBounds},
        {"date cut short", WithValue(Bytes({0x33, 1, 2, 3, 4, 5, 6, 7})), kBounds},
        {"null", WithValue(Bytes({0x00})), "Plist: null byte encountered, unsure how to parse"},
        {"fill", WithValue(Bytes({0x0F})), "Plist: fill byte encountered, unsure how to parse"},
        {"unknown kind-0 marker", WithValue(Bytes({0x05})), std::string("Plist: unknown header \x05")},
        {"utf-16 text", WithValue(Bytes({0x61, 0x00, 0x41})), "This type is not supported"},
        {"uid", WithValue(Bytes({0x80, 0x01})), "This type is not supported"},
        {"set", WithValue(Bytes({0xC0})), "This type is not supported"},
        {"kind 7", WithValue(Bytes({0x70})), "This type is not supported"},
        {"kind 9", WithValue(Bytes({0x90})), "This type is not supported"},
        {"kind B", WithValue(Bytes({0xB0})), "This type is not supported"},
        {"kind E", WithValue(Bytes({0xE0})), "This type is not supported"},
        {"kind F", WithValue(Bytes({0xFF})), "This type is not supported"},
        {"integer key",
         RawPlist{{Bytes({0xD1, 1, 2}), Bytes({0x10, 1}), Bytes({0x10, 2})}}.Build(),
         "Error parsing dictionary.  Key can't be parsed as a string"},
        {"array key",
         RawPlist{{Bytes({0xD1, 1, 2}), Bytes({0xA0}), Bytes({0x10, 2})}}.Build(),
         "Error parsing dictionary.  Key can't be parsed as a string"},
        {"utf-16 key",
         RawPlist{{Bytes({0xD1, 1, 2}), Bytes({0x61, 0, 'k'}), Bytes({0x10, 2})}}.Build(),
         "This type is not supported"},
    };
    // DecodeError gives "" for a file that decodes, so a damaged file that is accepted fails here
    // too.
    for (const Case& c : cases)
        EXPECT_EQ(DecodeError(c.file), c.error) << c.name;

    // The root must be a dictionary.
    EXPECT_THROW(Decode(RawPlist{{Bytes({0xA0})}}.Build()), boost::bad_any_cast);
    // Checked with EXPECT_THROW because bad_any_cast is no runtime_error and DecodeError would let
    // it through.
    EXPECT_THROW(Decode(RawPlist{{Bytes({0x10, 1})}}.Build()), boost::bad_any_cast);
    // A file the size checks just accept still reads.
    EXPECT_NO_THROW(Decode(chain(Plist::kMaxDepth - 5)));
    // Twelve levels reach the leaf 4096 times. Sharing as such is allowed; only the total it
    // unfolds to is limited.
    EXPECT_NO_THROW(Decode(doubling(12, Bytes({0x10, 1}))));
}

TEST(PlistBinary, RangesFromEmptyVectors) {
    const std::vector<unsigned char> empty;
    // A range of length 0 is valid even in an empty vector, whereas asking for one byte there has
    // an error text of its own, checked below.
    EXPECT_TRUE(Plist::getRange(empty, 0, 0).empty());
    try {
        Plist::getRange(empty, 0, 1);
        // Reached only if getRange did not throw; without it the test would pass in silence.
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Plist::vecData trying to get pointer to empty std::vector");
    }
    const std::vector<unsigned char> three = {1, 2, 3};
    // The arguments are start and length, not start and end: 1 and 2 give the second and third
    // bytes, while 2 and 2 would end at 4, past the three bytes.
    EXPECT_EQ(Plist::getRange(three, 1, 2), Bytes({2, 3}));
    EXPECT_THROW(Plist::getRange(three, 2, 2), std::runtime_error);
    EXPECT_THROW(Plist::getRange(three, -1, 1), std::runtime_error);
    // Here start plus length exceeds what int64_t holds, so a bounds check that simply adds the
    // two would overflow; the call must still throw.
    EXPECT_THROW(Plist::getRange(three, 1, INT64_MAX), std::runtime_error);
}
