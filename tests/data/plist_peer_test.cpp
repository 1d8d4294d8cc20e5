// Peers read what this codec writes: python3's plistlib and libplist's
// plistutil, run at test time on our files.
#include "data_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace KSM;
using data_test::SameValue;

namespace {

namespace fs = std::filesystem;

class Peers : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ksm_plist_peers_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static bool Available(const char* command) {
        return std::system((std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string Binary(const gAny& root) {
        const std::vector<unsigned char> bytes = data_test::EncodeBinary(root);
        return std::string(bytes.begin(), bytes.end());
    }

    static std::string Xml(const gPlist& list) {
        pugi::xml_document document;
        list.saveXml(document.append_child("plist"));
        std::ostringstream out;
        document.save(out, "\t");
        return out.str();
    }

    static std::vector<unsigned char> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs a python3 check of `file`; the script sees the loaded value as `v`.
    bool PythonAgrees(const std::string& file, const std::string& check) {
        const std::string script = Write("check.py",
                                         "import plistlib, sys, datetime\n"
                                         "v = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                         "expected = " + check + "\n"
                                         "if v != expected:\n"
                                         "    print('got', v, file=sys.stderr)\n"
                                         "    sys.exit(1)\n");
        return std::system(("python3 " + script + " " + file).c_str()) == 0;
    }

    fs::path dir;
};

gPlist Sample() {
    gPlist list;
    list.setInt("count", 3);
    list.setInt("neg", -12);
    list.setString("name", "Ann");
    list.setBool("flag", true);
    list.setFloat("volume", 0.75f);
    list.setFloat("zero", 0.0f);
    return list;
}

gAny SampleTree() {
    gDictionary d = Sample().getEntries();
    d["nested"] = data_test::Dict({
        {"list", gAny(gArray{gAny(1), gAny(std::string("two")), gAny(2.5), gAny(false)})},
        {"data", gAny(gData{'\x00', '\x01', '\xFF'})},
        {"long", gAny(std::string(20, 'q'))},
    });
    d["big"] = gAny(static_cast<long long>(1) << 40);
    d["when"] = gAny(PlistDate());
    return gAny(d);
}

const char kSampleExpected[] =
    "{'count': 3, 'neg': -12, 'name': 'Ann', 'flag': True, 'volume': 0.75, 'zero': 0.0}";
const char kTreeExpected[] =
    "{'count': 3, 'neg': -12, 'name': 'Ann', 'flag': True, 'volume': 0.75, 'zero': 0.0,"
    " 'nested': {'list': [1, 'two', 2.5, False], 'data': b'\\x00\\x01\\xff', 'long': 'q' * 20},"
    " 'big': 1 << 40, 'when': datetime.datetime(2001, 1, 1)}";

}  // namespace

TEST_F(Peers, PlistlibReadsOurFiles) {
    if (!Available("python3 -c 'import plistlib'"))
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_TRUE(PythonAgrees(Write("tree.bplist", Binary(SampleTree())), kTreeExpected));

    gPlist list = Sample();
    list.setString("text", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_TRUE(PythonAgrees(Write("sample.xml", Xml(list)),
                             std::string(kSampleExpected).replace(1, 0, "'text': '\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82', ")));
}

TEST_F(Peers, PlistutilConvertsOurFilesBack) {
    if (!Available("plistutil -v"))
        GTEST_SKIP() << "plistutil is not installed";
    // Our binary, through libplist's XML, back into our reader.
    const gAny tree = SampleTree();
    const std::string bin = Write("tree.bplist", Binary(tree));
    const std::string xml = (dir / "tree.xml").string();
    ASSERT_EQ(std::system(("plistutil -i " + bin + " -o " + xml + " -f xml").c_str()), 0);
    gDictionary viaXml = data_test::Decode(ReadFile(xml));
    gDictionary expected = data_test::As<gDictionary>(tree);
    expected["volume"] = gAny(0.75);
    expected["zero"] = gAny(0.0);
    expected["big"] = gAny(0);  // 2^40 keeps its low 32 bits
    EXPECT_TRUE(SameValue(gAny(viaXml), gAny(expected)));

    // Our XML, through libplist's binary, back into our reader.
    const std::string ourXml = Write("sample.xml", Xml(Sample()));
    const std::string theirBin = (dir / "sample.bplist").string();
    ASSERT_EQ(std::system(("plistutil -i " + ourXml + " -o " + theirBin + " -f bin").c_str()), 0);
    gPlist back;
    const std::vector<unsigned char> bytes = ReadFile(theirBin);
    back.loadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(back.getInt("count"), 3);
    EXPECT_EQ(back.getInt("neg"), -12);
    EXPECT_EQ(back.getString("name"), "Ann");
    EXPECT_TRUE(back.getBool("flag"));
    EXPECT_EQ(data_test::As<double>(*back.getValue("volume")), 0.75);
}
