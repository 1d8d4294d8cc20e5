// Property lists read and written by the engine's codec and by libplist, on
// the same bytes in the same run: a dictionary of 100,000 keys with mixed
// values (texts, integers, reals, booleans) and a list of a million
// integers, each in binary and in XML form. Each read decodes the whole file
// and frees the result again. The files are written once by the codec
// itself and checked to read back in both libraries before anything is
// timed.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <plist/plist.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/plist.h"
#include "bench_ratio.h"

using namespace KSM;

namespace {

constexpr int kKeys = 100000;
constexpr int kIntegers = 1000000;

struct KS_SAMPLE {
    gAny root;
    std::vector<unsigned char> binary;
    std::string xml;
    plist_t peer = nullptr;  // libplist's own tree of the same list, for its writers
};

gAny KeysRoot() {
    gDictionary d;
    char key[32];
    char text[96];
    for (int i = 0; i < kKeys; ++i) {
        std::snprintf(key, sizeof key, "setting.%06d", i);
        gAny value;
        switch (i % 5) {
            case 0:
                std::snprintf(text, sizeof text, "Text number %d of the sample list", i);
                value = gAny(std::string(text));
                break;
            case 1: value = gAny(i * 37 - 150000); break;
            case 2: value = gAny(double(i) * 0.25 + 0.125); break;
            case 3: value = gAny((i & 8) != 0); break;
            default:
                std::snprintf(text, sizeof text, "A longer text, entry %d, that goes past a short one", i);
                value = gAny(std::string(text));
                break;
        }
        d.emplace(key, std::move(value));
    }
    return gAny(std::move(d));
}

gAny IntegersRoot() {
    gArray values;
    values.reserve(kIntegers);
    uint32_t x = 12345u;
    for (int i = 0; i < kIntegers; ++i) {
        x = x * 1664525u + 1013904223u;
        // Magnitudes of one to four bytes, a few negative.
        const int bytes = 1 + int(x >> 30);
        int v = int((x >> 1) & ((1u << (8 * bytes - 1)) - 1u));
        if ((x & 0x3F) == 0) v = -v;
        values.push_back(gAny(v));
    }
    gDictionary d;
    d.emplace("values", gAny(std::move(values)));
    return gAny(std::move(d));
}

// A "plist" document holding the root, tab-indented, as the game saves it.
std::string WriteXml(const gAny& root) {
    pugi::xml_document document;
    pugi::xml_node plist = document.append_child("plist");
    plist.append_attribute("version").set_value("1.0");
    Plist::writeXmlNode(plist, root);
    std::ostringstream out;
    document.save(out, "\t");
    return out.str();
}

KS_SAMPLE Make(gAny root) {
    KS_SAMPLE s;
    s.root = std::move(root);
    Plist::PlistBinaryContext context;
    Plist::writeBinary(context, s.root);
    s.binary = std::move(context.bytes);
    s.xml = WriteXml(s.root);
    plist_from_bin(reinterpret_cast<const char*>(s.binary.data()), uint32_t(s.binary.size()), &s.peer);
    return s;
}

// Both libraries must read the sample whole, or the timings mean nothing.
bool Check(const KS_SAMPLE& s, size_t entries, const char* arrayKey) {
    auto size = [&](plist_t p) -> size_t {
        if (!p || plist_get_node_type(p) != PLIST_DICT) return 0;
        if (!arrayKey) return plist_dict_get_size(p);
        plist_t a = plist_dict_get_item(p, arrayKey);
        return a ? plist_array_get_size(a) : 0;
    };
    auto ours = [&](const gDictionary& d) -> size_t {
        if (!arrayKey) return d.size();
        auto it = d.find(arrayKey);
        return it == d.end() ? 0 : boost::any_cast<const gArray&>(static_cast<const boost::any&>(it->second)).size();
    };
    plist_t fromXml = nullptr;
    plist_from_xml(s.xml.data(), uint32_t(s.xml.size()), &fromXml);
    const bool peerOk = size(s.peer) == entries && size(fromXml) == entries;
    if (fromXml) plist_free(fromXml);
    gDictionary a, b;
    Plist::read(s.binary.data(), int64_t(s.binary.size()), a);
    Plist::read(s.xml.data(), int64_t(s.xml.size()), b);
    return peerOk && ours(a) == entries && ours(b) == entries;
}

const KS_SAMPLE& Keys() {
    static const KS_SAMPLE s = Make(KeysRoot());
    return s;
}

const KS_SAMPLE& Integers() {
    static const KS_SAMPLE s = Make(IntegersRoot());
    return s;
}

// Whether both libraries read each sample whole; decided once, before any
// benchmark runs (the benchmarks run in processes forked after that).
int& Checked(const char* arrayKey) {
    static int checked[2] = {0, 0};  // 0 not yet, 1 good, -1 bad
    return checked[arrayKey ? 1 : 0];
}

void Prepare() {
    Checked(nullptr) = Check(Keys(), kKeys, nullptr) ? 1 : -1;
    Checked("values") = Check(Integers(), kIntegers, "values") ? 1 : -1;
}

bool Ready(benchmark::State& state, const KS_SAMPLE& s, size_t entries, const char* arrayKey) {
    int& mark = Checked(arrayKey);
    if (mark == 0) mark = Check(s, entries, arrayKey) ? 1 : -1;
    if (mark < 0) state.SkipWithError("the sample does not read back whole");
    return mark > 0;
}

void Bytes(benchmark::State& state, size_t size) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    state.counters["file_MB"] = double(size) / 1.0e6;
}

// --- reading ---------------------------------------------------------------

void ReadOurs(benchmark::State& state, const KS_SAMPLE& s, const void* data, size_t size, size_t entries,
              const char* arrayKey) {
    if (!Ready(state, s, entries, arrayKey)) return;
    for (auto _ : state) {
        gDictionary d;
        Plist::read(data, int64_t(size), d);
        benchmark::DoNotOptimize(d);
    }
    Bytes(state, size);
}

template <void (*Parse)(const char*, uint32_t, plist_t*)>
void ReadPeer(benchmark::State& state, const KS_SAMPLE& s, const void* data, size_t size, size_t entries,
              const char* arrayKey) {
    if (!Ready(state, s, entries, arrayKey)) return;
    for (auto _ : state) {
        plist_t p = nullptr;
        Parse(static_cast<const char*>(data), uint32_t(size), &p);
        benchmark::DoNotOptimize(p);
        plist_free(p);
    }
    Bytes(state, size);
}

void BM_KeysBinaryRead_Ours(benchmark::State& st) {
    ReadOurs(st, Keys(), Keys().binary.data(), Keys().binary.size(), kKeys, nullptr);
}
void BM_KeysBinaryRead_Libplist(benchmark::State& st) {
    ReadPeer<plist_from_bin>(st, Keys(), Keys().binary.data(), Keys().binary.size(), kKeys, nullptr);
}
void BM_KeysXmlRead_Ours(benchmark::State& st) {
    ReadOurs(st, Keys(), Keys().xml.data(), Keys().xml.size(), kKeys, nullptr);
}
void BM_KeysXmlRead_Libplist(benchmark::State& st) {
    ReadPeer<plist_from_xml>(st, Keys(), Keys().xml.data(), Keys().xml.size(), kKeys, nullptr);
}
void BM_IntegersBinaryRead_Ours(benchmark::State& st) {
    ReadOurs(st, Integers(), Integers().binary.data(), Integers().binary.size(), kIntegers, "values");
}
void BM_IntegersBinaryRead_Libplist(benchmark::State& st) {
    ReadPeer<plist_from_bin>(st, Integers(), Integers().binary.data(), Integers().binary.size(), kIntegers,
                             "values");
}
void BM_IntegersXmlRead_Ours(benchmark::State& st) {
    ReadOurs(st, Integers(), Integers().xml.data(), Integers().xml.size(), kIntegers, "values");
}
void BM_IntegersXmlRead_Libplist(benchmark::State& st) {
    ReadPeer<plist_from_xml>(st, Integers(), Integers().xml.data(), Integers().xml.size(), kIntegers, "values");
}

// --- writing ---------------------------------------------------------------

void WriteBinaryOurs(benchmark::State& state, const KS_SAMPLE& s) {
    size_t size = 0;
    for (auto _ : state) {
        Plist::PlistBinaryContext context;
        Plist::writeBinary(context, s.root);
        size = context.bytes.size();
        benchmark::DoNotOptimize(context.bytes.data());
    }
    Bytes(state, size);
}

void WriteXmlOurs(benchmark::State& state, const KS_SAMPLE& s) {
    size_t size = 0;
    for (auto _ : state) {
        size = WriteXml(s.root).size();
        benchmark::DoNotOptimize(size);
    }
    Bytes(state, size);
}

template <void (*Write)(plist_t, char**, uint32_t*), void (*Free)(char*)>
void WritePeer(benchmark::State& state, const KS_SAMPLE& s) {
    if (!s.peer) {
        state.SkipWithError("libplist could not read the sample");
        return;
    }
    size_t size = 0;
    for (auto _ : state) {
        char* out = nullptr;
        uint32_t length = 0;
        Write(s.peer, &out, &length);
        size = length;
        benchmark::DoNotOptimize(out);
        Free(out);
    }
    Bytes(state, size);
}

void BM_KeysBinaryWrite_Ours(benchmark::State& st) { WriteBinaryOurs(st, Keys()); }
void BM_KeysBinaryWrite_Libplist(benchmark::State& st) { WritePeer<plist_to_bin, plist_to_bin_free>(st, Keys()); }
void BM_KeysXmlWrite_Ours(benchmark::State& st) { WriteXmlOurs(st, Keys()); }
void BM_KeysXmlWrite_Libplist(benchmark::State& st) { WritePeer<plist_to_xml, plist_to_xml_free>(st, Keys()); }
void BM_IntegersBinaryWrite_Ours(benchmark::State& st) { WriteBinaryOurs(st, Integers()); }
void BM_IntegersBinaryWrite_Libplist(benchmark::State& st) {
    WritePeer<plist_to_bin, plist_to_bin_free>(st, Integers());
}
void BM_IntegersXmlWrite_Ours(benchmark::State& st) { WriteXmlOurs(st, Integers()); }
void BM_IntegersXmlWrite_Libplist(benchmark::State& st) {
    WritePeer<plist_to_xml, plist_to_xml_free>(st, Integers());
}

#define KSM_PLIST_BENCHMARKS(X)                                                                     \
    X(BM_KeysBinaryRead_Ours) X(BM_KeysBinaryRead_Libplist) X(BM_IntegersBinaryRead_Ours)              \
    X(BM_IntegersBinaryRead_Libplist) X(BM_KeysXmlRead_Ours) X(BM_KeysXmlRead_Libplist)                \
    X(BM_IntegersXmlRead_Ours) X(BM_IntegersXmlRead_Libplist) X(BM_KeysBinaryWrite_Ours)               \
    X(BM_KeysBinaryWrite_Libplist) X(BM_IntegersBinaryWrite_Ours) X(BM_IntegersBinaryWrite_Libplist)  \
    X(BM_KeysXmlWrite_Ours) X(BM_KeysXmlWrite_Libplist) X(BM_IntegersXmlWrite_Ours)                    \
    X(BM_IntegersXmlWrite_Libplist)

#define KSM_REGISTER(name) BENCHMARK(name)->Unit(benchmark::kMillisecond);
KSM_PLIST_BENCHMARKS(KSM_REGISTER)
#undef KSM_REGISTER

}  // namespace

// Speed-ups: libplist's time over ours, so above 1 means ours is faster.
int main(int argc, char** argv) {
    // Each read builds and frees tens of megabytes. Left to itself the
    // allocator hands some of that back to the system between iterations,
    // and the next read pays page faults for it; keeping freed memory in the
    // process leaves the parsers' own work to measure. Each benchmark then
    // runs in a process of its own, forked once the samples are made, so
    // that none inherits the heap another one left behind.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    Prepare();
#define KSM_NAME(name) #name,
    const std::vector<const char*> names = {KSM_PLIST_BENCHMARKS(KSM_NAME)};
#undef KSM_NAME
    return bench::RunIsolated(
        argc, argv, names,
        {
            {"binary read, keys: libplist / ours", "BM_KeysBinaryRead_Libplist", "BM_KeysBinaryRead_Ours", false, 1.5},
            {"binary read, integers: libplist / ours", "BM_IntegersBinaryRead_Libplist", "BM_IntegersBinaryRead_Ours",
             false, 1.5},
            {"XML read, keys: libplist / ours", "BM_KeysXmlRead_Libplist", "BM_KeysXmlRead_Ours", false, 1.5},
            {"XML read, integers: libplist / ours", "BM_IntegersXmlRead_Libplist", "BM_IntegersXmlRead_Ours", false,
             1.5},
            {"binary write, keys: libplist / ours", "BM_KeysBinaryWrite_Libplist", "BM_KeysBinaryWrite_Ours", false, 0},
            {"binary write, integers: libplist / ours", "BM_IntegersBinaryWrite_Libplist",
             "BM_IntegersBinaryWrite_Ours", false, 0},
            {"XML write, keys: libplist / ours", "BM_KeysXmlWrite_Libplist", "BM_KeysXmlWrite_Ours", false, 0},
            {"XML write, integers: libplist / ours", "BM_IntegersXmlWrite_Libplist", "BM_IntegersXmlWrite_Ours",
             false, 0},
        });
}
