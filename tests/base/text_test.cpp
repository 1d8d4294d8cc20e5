/*
 * Pins down the text helpers: splitting, replacing, number reading and writing, hex, and UTF-8
 * conversion, plus a few small geometry functions. The cases concentrate on limits and malformed
 * input, where the helpers return a defined result instead of reporting an error. One test
 * switches the process's C locale and has to put it back, since that setting is shared by the
 * whole program.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "engine/base/text.h"

using namespace KSM;
using Pieces = std::vector<std::string>;

TEST(SplitString, Pieces) {
    // A separator at the very end adds no empty piece, while a doubled or leading one does.
    EXPECT_EQ(SplitString("a|b|", '|'), (Pieces{"a", "b"}));
    EXPECT_EQ(SplitString("a||b", '|'), (Pieces{"a", "", "b"}));
    EXPECT_EQ(SplitString("", '|'), Pieces{});
    EXPECT_EQ(SplitString("abc", '|'), Pieces{"abc"});
    EXPECT_EQ(SplitString("|a", '|'), (Pieces{"", "a"}));
    // With false the separator stays at the end of the piece it closes.
    EXPECT_EQ(SplitString("a|b", '|', false), (Pieces{"a|", "b"}));

    Pieces into{"x"};
    // Pieces are appended, so what the vector already held stays in front.
    SplitStringInto("1 2", ' ', into);
    EXPECT_EQ(into, (Pieces{"x", "1", "2"}));
}

TEST(ReplaceAll, NarrowAndWide) {
    std::string path = "data\\share\\main";
    ReplaceAll(path, "\\", "/");
    EXPECT_EQ(path, "data/share/main");
    ReplaceAll(path, "/", "");
    EXPECT_EQ(path, "datasharemain");

    std::wstring w = L"a-b-c";
    // The replacement contains the searched text, so the search has to resume after what was
    // inserted; otherwise it would never end.
    ReplaceAll(w, L"-", L"--");
    EXPECT_EQ(w, L"a--b--c");
}

TEST(Geometry, LerpClampPointInRect) {
    EXPECT_FLOAT_EQ(Lerp(1.0f, 3.0f, 2.0f), 5.0f);  // 2b - a, no clamping
    EXPECT_FLOAT_EQ(Lerp(1.0f, 3.0f, 0.5f), 2.0f);
    EXPECT_EQ(Lerp(1.0f, 3.0f, 0.0f), 1.0f);
    EXPECT_EQ(Lerp(1.0f, 3.0f, 1.0f), 3.0f);

    EXPECT_EQ(Clamp(0.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Clamp(1.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Clamp(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(Clamp(-3.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Clamp(7.0f, 0.0f, 1.0f), 1.0f);

    // Points on an edge count as outside: here x equals the left bound, and in the next check y
    // equals the far bound.
    EXPECT_FALSE(PointInRect(KS_POINT(0, 5), 0, 0, 10, 10));
    EXPECT_FALSE(PointInRect(KS_POINT(5, 10), 0, 0, 10, 10));
    EXPECT_TRUE(PointInRect(KS_POINT(1, 9), 0, 0, 10, 10));
}

TEST(NumberConversions, ReadingText) {
    struct Case {
        const char* text;
        int32_t i;
        uint32_t u;
        float f;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first character that does
    // not fit. Integers saturate, but a negative text read as unsigned wraps while its magnitude
    // fits: "-7" gives 4294967296 - 7 = 4294967289. An exponent counts for floats only, so "1e3"
    // is 1 or 1000. The smallest integer is spelled as a subtraction because 2147483648 does not
    // fit a 32-bit int literal.
    const Case cases[] = {
        {" 12abc", 12, 12, 12.0f},
        {"abc", 0, 0, 0.0f},
        {"", 0, 0, 0.0f},
        {"12.5", 12, 12, 12.5f},
        {"-7", -7, 4294967289u, -7.0f},
        {"+3", 3, 3, 3.0f},
        {"2147483647", 2147483647, 2147483647u, 2147483647.0f},
        {"2147483648", 2147483647, 2147483648u, 2147483648.0f},
        {"-2147483648", -2147483647 - 1, 2147483648u, -2147483648.0f},
        {"-2147483649", -2147483647 - 1, 2147483647u, -2147483649.0f},
        {"4294967295", 2147483647, 4294967295u, 4294967295.0f},
        {"4294967296", 2147483647, 4294967295u, 4294967296.0f},
        {"99999999999999999999999", 2147483647, 4294967295u, 1e23f},
        {"-99999999999999999999999", -2147483647 - 1, 4294967295u, -1e23f},
        {".5", 0, 0, 0.5f},
        {"1e3", 1, 1, 1000.0f},
        {"1e", 1, 1, 1.0f},
        {"inf", 0, 0, 0.0f},
        {"0x10", 0, 0, 0.0f},
        {"1e999", 1, 1, 3.4028235e38f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToInt(c.text), c.i);
        EXPECT_EQ(StringToUInt(c.text), c.u);
        EXPECT_FLOAT_EQ(StringToFloat(c.text), c.f);
    }
}

TEST(NumberConversions, IgnoreTheProcessLocale) {
    // Another library may change the C locale; readings must not follow it.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale changes nothing, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // A locale-dependent reader would expect a comma, stop at the dot and give 12.
    EXPECT_FLOAT_EQ(StringToFloat("12.5"), 12.5f);
    wchar_t buf[32];
    FormatW(buf, 32, L"%.1f", 0.5);
    EXPECT_EQ(std::wstring(buf), L"0.5");
    EXPECT_EQ(KS_VECTOR2(1.5f, 2).ToString(), "1.500 2.000");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberConversions, Writing) {
    EXPECT_EQ(IntToString(-42), "-42");
    // The magnitude of this value does not fit an int32_t, so a writer that simply negated it
    // would overflow.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(UIntToString(4294967295u), "4294967295");
    EXPECT_EQ(BoolToString(true), "1");
    EXPECT_EQ(BoolToString(false), "0");
    EXPECT_EQ(IntToWString(-15), L"-15");
}

TEST(FromHex, ReadsLeadingHexDigits) {
    EXPECT_EQ(FromHex("FF00FF00"), 0xFF00FF00u);
    EXPECT_EQ(FromHex("ff0000"), 0x00FF0000u);
    EXPECT_EQ(FromHex("0x1F"), 0x1Fu);
    EXPECT_EQ(FromHex("12zz"), 0x12u);
    EXPECT_EQ(FromHex("zz"), 0u);
    EXPECT_EQ(FromHex(""), 0u);
    // Nine digits exceed 32 bits, and the result saturates instead of dropping the leading digit.
    EXPECT_EQ(FromHex("123456789"), 0xFFFFFFFFu);
}

TEST(Utf8, RoundTripAndBrokenInput) {
    // Covers each UTF-8 length: one byte for "a", two for the Cyrillic letters, three for the euro
    // sign and four for the clef.
    const std::string text = "Ошибка € 𝄞 a";
    const std::wstring wide = Utf8ToWide(text);
    EXPECT_EQ(wide, L"Ошибка € 𝄞 a");
    EXPECT_EQ(WideToUtf8(wide), text);

    // The literals are split because "b" is a hex digit and would otherwise join the escape before
    // it.
    EXPECT_EQ(Utf8ToWide("a\xFF" "b"), L"a\xFFFD" L"b");
    EXPECT_EQ(Utf8ToWide("a\xD0"), L"a\xFFFD");          // truncated at the end
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"), L"\xFFFD");          // overlong
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), L"\xFFFD");      // surrogate
    // 0x110000 is one past the last Unicode code point, so it is written as U+FFFD, whose UTF-8
    // bytes are EF BF BD.
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}
