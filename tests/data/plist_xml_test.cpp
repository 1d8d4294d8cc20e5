// The XML form of property lists: the element vocabulary, its error texts,
// base64 in both directions and the writer's formats.
#include "data_test_util.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace KSM;
using data_test::As;
using data_test::DecodeText;
using data_test::SameValue;

namespace {

gAny ReadValue(const std::string& element) {
    gDictionary d = DecodeText("<plist><dict><key>v</key>" + element + "</dict></plist>");
    return d.at("v");
}

std::string DecodeTextError(const std::string& text) {
    return data_test::DecodeError(data_test::Text(text));
}

gData DataOf(const std::string& s) { return gData(s.begin(), s.end()); }

// The element a value is written as, as XML text without indentation.
std::string Written(const gAny& value) {
    pugi::xml_document document;
    Plist::writeXmlNode(document, value);
    std::ostringstream out;
    document.first_child().print(out, "", pugi::format_raw);
    return out.str();
}

}  // namespace

TEST(PlistXml, Vocabulary) {
    struct Case {
        const char* element;
        gAny expected;
    };
    const Case cases[] = {
        {"<string>hello</string>", gAny(std::string("hello"))},
        {"<string/>", gAny(std::string())},
        {"<string>a &amp; b</string>", gAny(std::string("a & b"))},
        {"<string><![CDATA[<raw>]]></string>", gAny(std::string("<raw>"))},
        {"<string>\xD0\x9F\xD1\x80\xD0\xB8</string>", gAny(std::string("\xD0\x9F\xD1\x80\xD0\xB8"))},
        {"<integer>7</integer>", gAny(7)},
        {"<integer>12abc</integer>", gAny(12)},
        {"<integer>abc</integer>", gAny(0)},
        {"<integer/>", gAny(0)},
        {"<integer>  -15</integer>", gAny(-15)},
        {"<integer>+8</integer>", gAny(8)},
        // Beyond 32 bits the low 32 bits are kept, as the binary reader does.
        {"<integer>4294967297</integer>", gAny(1)},
        {"<integer>1099511627783</integer>", gAny(7)},
        {"<integer>2147483648</integer>", gAny(-2147483647 - 1)},
        {"<integer>99999999999999999999</integer>", gAny(-1)},
        {"<uinteger>3000000000</uinteger>", gAny(3000000000u)},
        {"<uinteger>4294967295</uinteger>", gAny(4294967295u)},
        {"<uinteger>4294967296</uinteger>", gAny(4294967295u)},
        {"<uinteger>99999999999999999999999</uinteger>", gAny(4294967295u)},
        {"<uinteger>-5</uinteger>", gAny(4294967291u)},
        {"<uinteger>x</uinteger>", gAny(0u)},
        {"<uinteger>12x</uinteger>", gAny(12u)},
        {"<real>2.5</real>", gAny(2.5)},
        {"<real>1e3x</real>", gAny(1000.0)},
        {"<real>junk</real>", gAny(0.0)},
        {"<real>-0.125</real>", gAny(-0.125)},
        {"<true/>", gAny(true)},
        {"<true>ignored</true>", gAny(true)},
        {"<false/>", gAny(false)},
        {"<boolean>yes</boolean>", gAny(true)},
        {"<boolean>Yes</boolean>", gAny(true)},
        {"<boolean>true</boolean>", gAny(true)},
        {"<boolean>True</boolean>", gAny(true)},
        {"<boolean>1</boolean>", gAny(true)},
        {"<boolean>no</boolean>", gAny(false)},
        {"<boolean>0</boolean>", gAny(false)},
        {"<boolean> yes</boolean>", gAny(false)},
        {"<boolean/>", gAny(false)},
        {"<data>QUJD</data>", gAny(DataOf("ABC"))},
        {"<data>QQ==</data>", gAny(DataOf("A"))},
        {"<data>QUI=</data>", gAny(DataOf("AB"))},
        {"<data>QQ</data>", gAny(gData())},
        {"<data>QUJDQQ</data>", gAny(DataOf("ABC"))},
        {"<data>Q U\nJ\tD\r\n</data>", gAny(DataOf("ABC"))},
        {"<data>QQ==QUJD</data>", gAny(DataOf("A"))},
        {"<data>=QUJD</data>", gAny(gData())},
        {"<data>Q===</data>", gAny(gData())},
        {"<data>QUJD*QUJD</data>", gAny(DataOf("ABCABC"))},
        {"<data/>", gAny(gData())},
        {"<date>2020-01-02T03:04:05Z</date>", gAny(PlistDate())},
        {"<date/>", gAny(PlistDate())},
        {"<array><integer>1</integer><string>x</string><array/></array>",
         gAny(gArray{gAny(1), gAny(std::string("x")), gAny(gArray())})},
        {"<array/>", gAny(gArray())},
        {"<dict/>", gAny(gDictionary())},
        {"<dict><key/><integer>1</integer></dict>", data_test::Dict({{"", gAny(1)}})},
        {"<dict><key> spaced </key><true/></dict>", data_test::Dict({{" spaced ", gAny(true)}})},
        {"<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>",
         data_test::Dict({{"k", gAny(2)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        EXPECT_TRUE(SameValue(ReadValue(c.element), c.expected));
    }
}

TEST(PlistXml, IntegersCarryTheirToText) {
    EXPECT_EQ(ReadValue("<integer>-3</integer>").ToText(), "-3");
    EXPECT_EQ(ReadValue("<uinteger>4000000000</uinteger>").ToText(), "4000000000");
    EXPECT_EQ(ReadValue("<real>1.5</real>").ToText(), "");
    EXPECT_EQ(ReadValue("<boolean>1</boolean>").ToText(), "");
}

TEST(PlistXml, TheSimpleDocument) {
    gDictionary d = DecodeText(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
        "<key>a</key><integer>7</integer><key>b</key><true/></dict></plist>");
    EXPECT_TRUE(SameValue(gAny(d), data_test::Dict({{"a", gAny(7)}, {"b", gAny(true)}})));
}

TEST(PlistXml, Errors) {
    struct Case {
        const char* document;
        const char* error;
    };
    const Case cases[] = {
        {"<plist><dict><key>a</key></dict></plist>",
         "Plist: XML dictionary value expected for key abut not found"},
        {"<plist><dict><key>a</key><key>b</key><integer>1</integer></dict></plist>",
         "Plist: XML dictionary value expected for key abut found another key node"},
        {"<plist><dict><string>a</string><integer>1</integer></dict></plist>",
         "Plist: XML dictionary key expected but not found"},
        {"<plist><dict>loose text</dict></plist>", "Plist: XML dictionary key expected but not found"},
        {"<plist><dict><key>a</key><integer>1</integer><true/></dict></plist>",
         "Plist: XML dictionary key expected but not found"},
        {"<plist><strange/></plist>", "Plist: XML unknown node type strange"},
        {"<plist><dict><key>a</key><Integer>1</Integer></dict></plist>", "Plist: XML unknown node type Integer"},
        {"<plist><dict><key>a</key><array>loose</array></dict></plist>", "Plist: XML unknown node type "},
        {"<other><dict/></other>", "Plist: XML unknown node type "},
        {"<plist/>", "Plist: XML unknown node type "},
        {"<plist>text</plist>", "Plist: XML unknown node type "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeTextError(c.document), c.error) << c.document;

    EXPECT_EQ(DecodeTextError(""), "Plist: Empty plist data");
    gDictionary out;
    EXPECT_THROW(Plist::read(nullptr, 10, out), std::runtime_error);
    const std::string syntax = DecodeTextError("<plist><dict></plist>");
    EXPECT_EQ(syntax.rfind("Plist: XML parsed with error ", 0), 0u) << syntax;
    EXPECT_GT(syntax.size(), std::string("Plist: XML parsed with error ").size());
    EXPECT_THROW(DecodeText("<plist><array/></plist>"), boost::bad_any_cast);
    EXPECT_THROW(DecodeText("<plist><string>x</string></plist>"), boost::bad_any_cast);
}

TEST(PlistXml, DeepNestingIsRefused) {
    auto nested = [](int depth) {
        std::string s = "<plist><dict><key>k</key>";
        for (int i = 0; i < depth; ++i)
            s += "<array>";
        for (int i = 0; i < depth; ++i)
            s += "</array>";
        return s + "</dict></plist>";
    };
    EXPECT_NO_THROW(DecodeText(nested(Plist::kMaxDepth - 1)));
    EXPECT_EQ(DecodeTextError(nested(Plist::kMaxDepth + 1)), "Plist: XML nesting too deep");
    EXPECT_EQ(DecodeTextError(nested(200000)), "Plist: XML nesting too deep");
}

TEST(PlistXml, Base64Encoding) {
    auto encode = [](size_t n) {
        gData data(n);
        for (size_t i = 0; i < n; ++i)
            data[i] = static_cast<char>(i * 37 + 11);
        std::string text;
        Plist::base64Encode(data, text);
        return text;
    };
    std::string text;
    Plist::base64Encode(gData(), text);
    EXPECT_EQ(text, "");
    Plist::base64Encode(DataOf("ABC"), text);
    EXPECT_EQ(text, "QUJD");
    Plist::base64Encode(DataOf("A"), text);
    EXPECT_EQ(text, "QQ==");
    Plist::base64Encode(DataOf("AB"), text);
    EXPECT_EQ(text, "QUI=");
    Plist::base64Encode(gData{'\xFF', '\xFE', '\x00'}, text);
    EXPECT_EQ(text, "//4A");

    // 18 full groups make a line, and the break follows the 18th group even
    // when nothing comes after it.
    const std::string t54 = encode(54);
    ASSERT_EQ(t54.size(), 74u);
    EXPECT_EQ(t54.substr(72), "\r\n");
    EXPECT_EQ(t54.find_first_of("\r\n="), 72u);
    const std::string t55 = encode(55);
    ASSERT_EQ(t55.size(), 78u);
    EXPECT_EQ(t55.substr(72, 2), "\r\n");
    EXPECT_EQ(t55.substr(76), "==");
    EXPECT_EQ(t55.substr(0, 72), t54.substr(0, 72));
    const std::string t108 = encode(108);
    EXPECT_EQ(t108.size(), 148u);
    EXPECT_EQ(t108.substr(146), "\r\n");

    // Everything encoded decodes back.
    for (size_t n : {0, 1, 2, 3, 53, 54, 55, 56, 200}) {
        const std::string e = encode(n);
        gData original(n);
        for (size_t i = 0; i < n; ++i)
            original[i] = static_cast<char>(i * 37 + 11);
        EXPECT_EQ(Plist::base64Decode(e.c_str()), original) << n;
    }
    EXPECT_TRUE(Plist::base64Decode(nullptr).empty());
}

TEST(PlistXml, WriterFormats) {
    EXPECT_EQ(Written(gAny(3.14159265358979)), "<real>3.14159</real>");
    EXPECT_EQ(Written(gAny(1000000.0)), "<real>1e+06</real>");
    EXPECT_EQ(Written(gAny(0.1f)), "<real>0.1</real>");
    EXPECT_EQ(Written(gAny(-5)), "<integer>-5</integer>");
    EXPECT_EQ(Written(gAny(static_cast<long long>(1) << 40)), "<integer>1099511627776</integer>");
    EXPECT_EQ(Written(gAny(static_cast<short>(-300))), "<integer>-300</integer>");
    EXPECT_EQ(Written(gAny(4000000000u)), "<uinteger>4000000000</uinteger>");
    EXPECT_EQ(Written(gAny(false)), "<false/>");
    EXPECT_EQ(Written(gAny(true)), "<true/>");
    EXPECT_EQ(Written(gAny(std::string("a<b"))), "<string>a&lt;b</string>");
    EXPECT_EQ(Written(gAny(DataOf("ABC"))), "<data>QUJD</data>");
    EXPECT_EQ(Written(gAny(gArray{gAny(1), gAny(true)})), "<array><integer>1</integer><true/></array>");
    EXPECT_EQ(Written(data_test::Dict({{"b", gAny(2)}, {"a", gAny(std::string("x"))}})),
              "<dict><key>a</key><string>x</string><key>b</key><integer>2</integer></dict>");

    // Empty texts and dates still get their character-data child.
    pugi::xml_document document;
    Plist::writeXmlNode(document, gAny(PlistDate()));
    Plist::writeXmlNode(document, gAny(false));
    pugi::xml_node date = document.first_child();
    EXPECT_STREQ(date.name(), "date");
    EXPECT_EQ(date.first_child().type(), pugi::node_pcdata);
    EXPECT_STREQ(date.first_child().value(), "");
    EXPECT_TRUE(date.next_sibling().first_child().empty());  // false has no child
}

TEST(PlistXml, UnwritableTypesAreRefused) {
    struct Custom {};
    gAny empty;
    gAny custom;
    static_cast<boost::any&>(custom) = Custom();
    gAny cLong;
    static_cast<boost::any&>(cLong) = 5L;  // the machine's 64-bit long is not a payload
    pugi::xml_document document;
    for (const auto& [value, name] : {std::pair<gAny*, std::string>{&empty, "void"},
                                      {&custom, "PlistXml_UnwritableTypesAreRefused_Test::TestBody()::Custom"},
                                      {&cLong, "long"}}) {
        try {
            Plist::writeXmlNode(document, *value);
            ADD_FAILURE() << name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Plist Error: Can't serialize type " + name);
        }
    }
    gAny nested(gArray{gAny(1), empty});
    EXPECT_THROW(Plist::writeXmlNode(document, nested), std::runtime_error);
}

TEST(PlistXml, ReadingBackWhatWasWritten) {
    gAny written = data_test::Dict({
        {"f", gAny(0.5f)},
        {"s", gAny(static_cast<short>(9))},
        {"ll", gAny(static_cast<long long>(1) << 33 | 5)},
        {"d", gAny(PlistDate())},
        {"u", gAny(7u)},
        {"text", gAny(std::string("\xE2\x9C\x93 ok"))},
        {"data", gAny(DataOf(std::string(100, 'z')))},
        {"list", gAny(gArray{gAny(gDictionary()), gAny(gArray()), gAny(std::string())})},
        {"pi", gAny(3.14159265358979)},
    });
    pugi::xml_document document;
    pugi::xml_node plist = document.append_child("plist");
    Plist::writeXmlNode(plist, written);
    std::ostringstream out;
    document.save(out, "\t");
    gDictionary back = DecodeText(out.str());
    gAny expected = data_test::Dict({
        {"f", gAny(0.5)},
        {"s", gAny(9)},
        {"ll", gAny(5)},
        {"d", gAny(PlistDate())},
        {"u", gAny(7u)},
        {"text", gAny(std::string("\xE2\x9C\x93 ok"))},
        {"data", gAny(DataOf(std::string(100, 'z')))},
        {"list", gAny(gArray{gAny(gDictionary()), gAny(gArray()), gAny(std::string())})},
        {"pi", gAny(3.14159)},
    });
    EXPECT_TRUE(SameValue(gAny(back), expected));
}

TEST(PlistXml, ReadsWhatPeersWrite) {
    gAny expected = data_test::PeerSample();
    EXPECT_TRUE(SameValue(gAny(data_test::Decode(data_test::ReadFixture("plist/sample_plistutil.xml"))), expected));

    gDictionary withText = As<gDictionary>(expected);
    withText["unicode"] = gAny(std::string("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"));
    EXPECT_TRUE(SameValue(gAny(data_test::Decode(data_test::ReadFixture("plist/sample_plistlib.xml"))),
                          gAny(withText)));
}
