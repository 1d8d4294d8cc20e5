#include <gtest/gtest.h>

#include <string>

#include "engine/base/text.h"

using namespace KSM;

namespace {

std::wstring Fmt(const wchar_t* format) {
    wchar_t buf[128];
    EXPECT_GE(FormatW(buf, 128, format), 0);
    return buf;
}

template <typename... A>
std::wstring Fmt(const wchar_t* format, const A&... args) {
    wchar_t buf[128];
    EXPECT_GE(FormatW(buf, 128, format, args...), 0);
    return buf;
}

}  // namespace

TEST(FormatW, Directives) {
    EXPECT_EQ(Fmt(L"%05i", 42), L"00042");
    EXPECT_EQ(Fmt(L"%5i", 42), L"   42");
    EXPECT_EQ(Fmt(L"%i", -7), L"-7");
    EXPECT_EQ(Fmt(L"%05i", -7), L"-0007");
    EXPECT_EQ(Fmt(L"%5d", -7), L"   -7");
    EXPECT_EQ(Fmt(L"%u", 4294967295u), L"4294967295");
    EXPECT_EQ(Fmt(L"%u", -1), L"4294967295");
    EXPECT_EQ(Fmt(L"%03lu", 5u), L"005");
    EXPECT_EQ(Fmt(L"%i", -2147483647 - 1), L"-2147483648");
    EXPECT_EQ(Fmt(L"[%5s]", L"ab"), L"[   ab]");
    EXPECT_EQ(Fmt(L"[%05s]", L"ab"), L"[   ab]");
    EXPECT_EQ(Fmt(L"[%1s]", L"abc"), L"[abc]");
    EXPECT_EQ(Fmt(L"%s=%i", std::wstring(L"score"), 12), L"score=12");
    EXPECT_EQ(Fmt(L"%s", "Привет"), L"Привет");
    EXPECT_EQ(Fmt(L"%.2f", 3.14159), L"3.14");
    EXPECT_EQ(Fmt(L"%08.3f", -2.5), L"-002.500");
    EXPECT_EQ(Fmt(L"%f", 1.0), L"1.000000");
    EXPECT_EQ(Fmt(L"%.0lf", 2.5f), L"2");
    EXPECT_EQ(Fmt(L"%i/%u", HS_DR, static_cast<unsigned char>(200)), L"8/200");
}

TEST(FormatW, PercentAndOtherLetters) {
    EXPECT_EQ(Fmt(L"100%%"), L"100%");
    EXPECT_EQ(Fmt(L"%%i", 5), L"%i");
    // A minus is no flag: it ends the directive, takes no argument, and the
    // rest is plain text.
    EXPECT_EQ(Fmt(L"%-5i", 9), L"-5i");
    EXPECT_EQ(Fmt(L"%-5i%i", 9), L"-5i9");
    EXPECT_EQ(Fmt(L"%x%i", 3), L"x3");
    EXPECT_EQ(Fmt(L"%5q"), L"q");
    // A format ending inside a directive ends the output.
    EXPECT_EQ(Fmt(L"abc%"), L"abc");
    EXPECT_EQ(Fmt(L"abc%05"), L"abc");
}

TEST(FormatW, DirectiveWithoutArgumentStaysAsWritten) {
    EXPECT_EQ(Fmt(L"%5s"), L"%5s");
    EXPECT_EQ(Fmt(L"a %i b %s c"), L"a %i b %s c");
    EXPECT_EQ(Fmt(L"%i and %05.2lf", 1), L"1 and %05.2lf");
    wchar_t buf[16];
    EXPECT_EQ(FormatW(buf, 16, L"%s%s", L"x"), 3);
    EXPECT_EQ(std::wstring(buf), L"x%s");
}

TEST(FormatW, CutOutput) {
    wchar_t buf[8];
    for (auto& c : buf) c = L'#';
    EXPECT_EQ(FormatW(buf, 5, L"%i", 123456), -1);
    EXPECT_EQ(std::wstring(buf), L"1234");
    EXPECT_EQ(buf[5], L'#');  // nothing beyond the capacity

    // Exactly filling the buffer is no cut.
    EXPECT_EQ(FormatW(buf, 5, L"%i", 1234), 4);
    EXPECT_EQ(FormatW(buf, 5, L"abcd"), 4);
    EXPECT_EQ(FormatW(buf, 5, L"abcde"), -1);
    EXPECT_EQ(std::wstring(buf), L"abcd");
    EXPECT_EQ(FormatW(buf, 1, L"a"), -1);
    EXPECT_EQ(buf[0], L'\0');
    // Full while the format still holds a directive, even one that would
    // write nothing.
    EXPECT_EQ(FormatW(buf, 5, L"abcd%s", L""), -1);
    EXPECT_EQ(std::wstring(buf), L"abcd");
    EXPECT_EQ(FormatW(buf, 5, L"abcd%%"), -1);
    EXPECT_EQ(FormatW(buf, 5, L"ab%sd%i", L"c"), -1);
    EXPECT_EQ(FormatW(buf, 5, L"ab%s", L"cd"), 4);

    // A huge width from data is written only as far as the buffer goes.
    EXPECT_EQ(FormatW(buf, 8, L"%999999999i", 1), -1);
    EXPECT_EQ(std::wstring(buf), L"       ");
}

TEST(FormatW, DegenerateArguments) {
    wchar_t buf[8] = L"keep";
    EXPECT_EQ(FormatW(buf, 0, L"abc"), 0);
    EXPECT_EQ(std::wstring(buf), L"keep");
    EXPECT_EQ(FormatW(buf, 8, nullptr), 0);
    // A null text stops the output where it stands.
    EXPECT_EQ(FormatW(buf, 8, L"ab%scd", static_cast<const wchar_t*>(nullptr)), 0);
    EXPECT_EQ(std::wstring(buf), L"ab");
}

TEST(FormatWString, GrowsUntilTheTextFits) {
    std::wstring out = L"old";
    EXPECT_EQ(FormatWString(out, L"%i", 123456), 6);
    EXPECT_EQ(out, L"123456");

    const std::wstring long_text(1000, L'z');
    EXPECT_EQ(FormatWString(out, L"<%s>", long_text), 1002);
    EXPECT_EQ(out, L"<" + long_text + L">");

    EXPECT_EQ(FormatWString(out, std::wstring(L"%i%%"), 50), 3);
    EXPECT_EQ(out, L"50%");
}
