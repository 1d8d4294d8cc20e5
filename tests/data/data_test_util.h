// Shared helpers of the data tests: fixture files and byte strings.
#pragma once

#include "engine/data/plist.h"
#include "engine/data/plist_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace data_test {

// Test data lies in tests/data/data/; without KSM_TEST_DATA it is found
// beside this header.
inline std::string FixturePath(const std::string& name) {
    const char* root = std::getenv("KSM_TEST_DATA");
    // An empty KSM_TEST_DATA counts as unset. With "/t" in it, the name "plist/x" becomes
    // "/t/data/plist/x".
    if (root && *root)
        return std::string(root) + "/data/" + name;
    const std::string here = __FILE__;
    // If __FILE__ has no '/', find_last_of gives npos and npos + 1 wraps to 0, so the path is
    // plain "data/...", relative to the working directory.
    return here.substr(0, here.find_last_of('/') + 1) + "data/" + name;
}

inline std::vector<unsigned char> ReadFixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    // EXPECT, since ASSERT needs a function returning void. After a missing file the test goes on
    // with an empty vector.
    EXPECT_TRUE(in.good()) << "missing fixture " << name;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes ints so that computed values can stand in the braces without a narrowing error. Each keeps
// its low eight bits only: 0x1FF would become 0xFF.
inline std::vector<unsigned char> Bytes(std::initializer_list<int> values) {
    std::vector<unsigned char> out;
    for (int v : values)
        out.push_back(static_cast<unsigned char>(v));
    return out;
}

inline std::vector<unsigned char> Text(const std::string& s) {
    return std::vector<unsigned char>(s.begin(), s.end());
}

// Decodes a buffer through the codec's entry point.
inline KSM::gDictionary Decode(const std::vector<unsigned char>& bytes) {
    KSM::gDictionary out;
    KSM::Plist::read(bytes.data(), static_cast<int64_t>(bytes.size()), out);
    return out;
}

inline KSM::gDictionary DecodeText(const std::string& text) {
    return Decode(Text(text));
}

// The runtime_error text a decode throws, or "" when it succeeds.
inline std::string DecodeError(const std::vector<unsigned char>& bytes) {
    // Only runtime_error is turned into text. The boost::bad_any_cast of a root that is no
    // dictionary passes through to the caller.
    try {
        Decode(bytes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// T must be the exact held type: an int read as long long throws boost::bad_any_cast. The result
// refers into the value, so it must not outlive it.
template <typename T>
const T& As(const KSM::gAny& value) {
    return boost::any_cast<const T&>(static_cast<const boost::any&>(value));
}

// The binary file of a value, without the stream's length prefix.
inline std::vector<unsigned char> EncodeBinary(const KSM::gAny& root) {
    KSM::Plist::PlistBinaryContext context;
    KSM::Plist::writeBinary(context, root);
    return context.bytes;
}

// Same payload type and value, containers compared deeply.
inline ::testing::AssertionResult SameValue(const KSM::gAny& a, const KSM::gAny& b) {
    using namespace KSM;
    // Types must match exactly, so an int 1 and a double 1.0 differ although their numbers agree.
    // For dates and empty values this check is the whole comparison: any two dates count as the
    // same.
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << "type " << Plist::TypeName(a.type()) << " vs "
                                             << Plist::TypeName(b.type());
    const std::type_info& t = a.type();
// Returns from SameValue when the type fits, else falls through to the next one. Values are
// compared with ==, so 0.0 equals -0.0 and a NaN differs even from itself.
#define KSM_SAME_SCALAR(T)                                                                     \
    if (t == typeid(T))                                                                        \
        return As<T>(a) == As<T>(b) ? ::testing::AssertionSuccess()                            \
                                    : ::testing::AssertionFailure() << "value " << As<T>(a)    \
                                                                    << " vs " << As<T>(b);
    KSM_SAME_SCALAR(bool)
    KSM_SAME_SCALAR(short)
    KSM_SAME_SCALAR(int)
    KSM_SAME_SCALAR(unsigned)
    KSM_SAME_SCALAR(long long)
    KSM_SAME_SCALAR(float)
    KSM_SAME_SCALAR(double)
    KSM_SAME_SCALAR(std::string)
#undef KSM_SAME_SCALAR
    if (t == typeid(PlistDate) || a.empty())
        return ::testing::AssertionSuccess();
    if (t == typeid(gData))
        return As<gData>(a) == As<gData>(b) ? ::testing::AssertionSuccess()
                                            : ::testing::AssertionFailure() << "data differs";
    if (t == typeid(gArray)) {
        const gArray& x = As<gArray>(a);
        const gArray& y = As<gArray>(b);
        if (x.size() != y.size())
            return ::testing::AssertionFailure() << "array size " << x.size() << " vs " << y.size();
        // The size check above keeps y[i] in range. Each level adds its place as the recursion
        // returns, innermost first: "value 1 vs 2 at [1] at key list".
        for (size_t i = 0; i < x.size(); ++i) {
            auto r = SameValue(x[i], y[i]);
            if (!r)
                return r << " at [" << i << "]";
        }
        return ::testing::AssertionSuccess();
    }
    if (t == typeid(gDictionary)) {
        const gDictionary& x = As<gDictionary>(a);
        const gDictionary& y = As<gDictionary>(b);
        if (x.size() != y.size())
            return ::testing::AssertionFailure() << "dictionary size " << x.size() << " vs " << y.size();
        // Walks both dictionaries in step, which relies on equal sizes and on both iterating their
        // keys in the same order.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i->first != j->first)
                return ::testing::AssertionFailure() << "key " << i->first << " vs " << j->first;
            auto r = SameValue(i->second, j->second);
            if (!r)
                return r << " at key " << i->first;
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "unknown type " << Plist::TypeName(t);
}

// Returns a gAny rather than a gDictionary so that one Dict can be a value inside another.
inline KSM::gAny Dict(std::initializer_list<std::pair<const std::string, KSM::gAny>> entries) {
    return KSM::gAny(KSM::gDictionary(entries));
}

// What the peers' sample files (plist/sample_*) hold, in either form.
inline KSM::gAny PeerSample() {
    using KSM::gAny;
    // Sixty bytes are more than the 14 a binary marker can count in its low four bits, so this
    // entry needs the long form with a separate count.
    KSM::gData blob(60);
    for (int i = 0; i < 60; ++i)
        blob[i] = static_cast<char>(i);
    return Dict({
        {"big", gAny(7)},
        {"blob", gAny(blob)},
        {"empty", gAny(std::string())},
        {"emptydata", gAny(KSM::gData())},
        {"list", gAny(KSM::gArray{gAny(1), gAny(std::string("two")), gAny(3.5), gAny(KSM::gArray()),
                                  gAny(KSM::gDictionary())})},
        {"money", gAny(1500)},
        {"name", gAny(std::string("Player One"))},
        {"negative", gAny(-42)},
        {"nested", Dict({{"count", gAny(3)}, {"inner", gAny(std::string("x"))}})},
        {"off", gAny(false)},
        {"on", gAny(true)},
        {"ratio", gAny(0.25)},
        {"when", gAny(KSM::PlistDate())},
    });
}

}  // namespace data_test
