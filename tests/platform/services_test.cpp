// Frame timer on an injected clock, message boxes, and the small platform
// services.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/app/core/clock.h"
#include "engine/app/core/globals.h"
#include "engine/base/xml_check.h"
#include "engine/platform/frame_timer.h"
#include "engine/platform/message_box.h"
#include "engine/platform/platform_window.h"
#include "support/locale_env.h"

namespace {

// Milliseconds read by the fake clock. The value outlives each test, so a test sets it before
// building a timer, which takes its starting time from it.
uint32_t gNow = 0;
uint32_t FakeClock() { return gNow; }

class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override { KSM::SetClockHook(&FakeClock); }
    // Clears the hook so that later tests do not run on the frozen fake clock.
    void TearDown() override { KSM::SetClockHook(nullptr); }
};

TEST_F(FrameTimerTest, TicksMeasureTheClock) {
    gNow = 1000;
    // -1 is no possible frame time, so the check after Tick proves that the timer wrote here.
    float target = -1.0f;
    KSM::KCFrameTimer timer(&target);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 1.0);
    gNow = 1016;
    EXPECT_FLOAT_EQ(timer.Tick(), 0.016f);
    EXPECT_FLOAT_EQ(target, 0.016f);
    EXPECT_EQ(timer.GetFrameMs(), 16u);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 1.016);
    gNow = 1050;
    EXPECT_FLOAT_EQ(timer.Tick(), 0.034f);
    // Total time runs from the timer's construction: 16 + 34 = 50 ms, whereas GetTime follows the
    // clock itself.
    EXPECT_FLOAT_EQ(timer.GetTotalTime(), 0.05f);
    EXPECT_FLOAT_EQ(timer.Tick(), 0.0f);  // no time passed
    EXPECT_FLOAT_EQ(target, 0.0f);
}

TEST_F(FrameTimerTest, WrapOfTheClockGivesTheRightDifference) {
    gNow = 0xFFFFFFF0u;
    KSM::KCFrameTimer timer;
    // Unsigned subtraction works modulo 2^32: 0x10 - 0xFFFFFFF0 = 0x20, which is 32 ms.
    gNow = 0x10u;
    EXPECT_FLOAT_EQ(timer.Tick(), 0.032f);
    EXPECT_EQ(timer.GetFrameMs(), 32u);
}

TEST_F(FrameTimerTest, MaximumCutsLongFrames) {
    gNow = 0;
    KSM::KCFrameTimer timer;
    timer.SetMaxFrameTime(0.1f);
    gNow = 500;
    EXPECT_FLOAT_EQ(timer.Tick(), 0.1f);
    // The limit applies to the seconds returned by Tick; the millisecond count keeps the real 500.
    EXPECT_EQ(timer.GetFrameMs(), 500u);
    gNow = 550;
    // The 400 ms cut off before are not carried over: 550 - 500 = 50 ms.
    EXPECT_FLOAT_EQ(timer.Tick(), 0.05f);
}

TEST_F(FrameTimerTest, GlobalTimerWritesTheFrameTime) {
    gNow = 200;
    KSM::KCFrameTimer timer(&KSM::gFrameTime);
    gNow = 233;
    timer.Tick();
    EXPECT_FLOAT_EQ(KSM::gFrameTime, 0.033f);
}

TEST(MessageBox, HeadlessGoesToStderr) {
    ::testing::internal::CaptureStderr();
    KSM::ShowMessageBox("Caption", "Some text");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Caption: Some text\n");
}

TEST(MessageBox, AnotherThreadNeverShowsABox) {
    EXPECT_TRUE(KSM::IsMainThread());
    // Starts as true, so the false expected below can only come from the other thread.
    bool other = true;
    ::testing::internal::CaptureStderr();
    std::thread([&] {
        other = KSM::IsMainThread();
        KSM::ShowMessageBox("Loader", "failed");
    }).join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Loader: failed\n");
    EXPECT_FALSE(other);
}

TEST(MessageBox, TheWindowFillsTheFatalMessageHook) {
    KSM::KCPlatformWindow window;
    KSM::KCFatalMessageHook hook = KSM::GetFatalMessageHook();
    ASSERT_NE(hook, nullptr);
    ::testing::internal::CaptureStderr();
    hook("Error", "Cannot load x.xml");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Cannot load x.xml\n");
}

TEST(PlatformServices, FixedAnswers) {
    EXPECT_EQ(KSM::GetPlatform(), 0);
    EXPECT_EQ(KSM::GetDeviceLocale(), "no locale");
    EXPECT_FALSE(KSM::IsExternalLoop());
    const long now = static_cast<long>(std::time(nullptr));
    const long calendar = KSM::GetCalendarTime();
    EXPECT_LE(std::labs(calendar - now), 2L);
}

// ---- the user's language ------------------------------------------------------

struct LocaleNameCase {
    const char* locale;
    const char* language;
};

TEST(LocaleLanguage, TheLeadingLettersOfALocaleName) {
    // The language is the run of letters before an underscore, dot, at sign or the end, in lower
    // case. It counts with two or three letters: FR_fr gives fr and fil_PH.UTF-8 gives fil, while
    // r, russian_RU and r1_RU give an empty string.
    const LocaleNameCase cases[] = {
        {"ru_RU.UTF-8", "ru"}, {"ru", "ru"},         {"de_DE", "de"},       {"sr_RS@latin", "sr"},
        {"sr@latin", "sr"},    {"pt_BR.utf8", "pt"}, {"FR_fr", "fr"},       {"fil_PH.UTF-8", "fil"},
        {"C", ""},             {"POSIX", ""},        {"C.UTF-8", ""},       {"", ""},
        {"_RU", ""},           {"r", ""},            {"russian_RU", ""},    {"r1_RU", ""},
        {"/usr/lib/locale/x", ""}, {"..", ""},
    };
    for (const LocaleNameCase& c : cases) EXPECT_EQ(KSM::LocaleLanguage(c.locale), c.language) << '"' << c.locale << '"';
}

struct LocaleEnvironmentCase {
    // Null leaves the variable unset; an empty string sets it to nothing. The table needs both.
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* answer;
};

TEST(DeviceLocale, TheFirstLocaleVariableSetDecides) {
    // The order is LC_ALL, LC_MESSAGES, LANG: the third row sets all three and takes ru from
    // LC_ALL.
    const LocaleEnvironmentCase cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", "ru"},
        {nullptr, "de_DE.UTF-8", "ru_RU.UTF-8", "de"},
        {"ru_RU.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8", "ru"},
        {"ru_RU.UTF-8", nullptr, "en_US.UTF-8", "ru"},
        // Set but empty counts as not set.
        {"", "", "ru_RU.UTF-8", "ru"},
        // C and POSIX name no language, and the variable that names them
        // still decides: LC_ALL=C is the C locale whatever LANG says.
        {"C", nullptr, "ru_RU.UTF-8", "no locale"},
        {nullptr, nullptr, "POSIX", "no locale"},
        {nullptr, nullptr, "C.UTF-8", "no locale"},
        {nullptr, nullptr, nullptr, "no locale"},
        {nullptr, nullptr, "", "no locale"},
    };
    for (const LocaleEnvironmentCase& c : cases) {
        // Named, so that it lives to the end of the iteration; an unnamed temporary would be gone
        // before the check.
        const test_support::KCLocaleEnvironment environment(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(KSM::GetDeviceLocale(), c.answer)
            << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)") << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

TEST(DeviceLocale, TheTestEnvironmentNamesNoLanguage) {
    // Whatever the developer's desktop speaks, the tests start in English.
    EXPECT_EQ(std::getenv("LC_ALL"), nullptr);
    EXPECT_EQ(std::getenv("LC_MESSAGES"), nullptr);
    // LANG is not checked by itself, since C there is as good as unset: both give no device
    // locale.
    EXPECT_EQ(KSM::GetDeviceLocale(), KSM::kNoDeviceLocale);
}

// Runs with PATH holding only a folder of our own.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time in separate folders.
        dir = std::filesystem::temp_directory_path() / ("ksm_open_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const char* path = std::getenv("PATH");
        // Copied before setenv, which may invalidate the pointer from getenv; a std::string must
        // not be built from null.
        savedPath = path != nullptr ? path : "";
        ::setenv("PATH", dir.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string savedPath;
};

TEST_F(OpenUrlTest, HandsThePathOverAsOneArgumentWithoutAShell) {
    const std::filesystem::path out = dir / "args.txt";
    // The script creates this file last, so once it exists args.txt is complete.
    const std::filesystem::path done = dir / "done";
    const std::filesystem::path pwned = dir / "pwned";
    {
        std::ofstream script(dir / "xdg-open");
        // Writes its arguments, one a line, then marks that it has finished.
        // (Shell built-ins only: PATH holds nothing else.)
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << "'\n"
               << ": > '" << done.string() << "'\n";
    }
    ::chmod((dir / "xdg-open").c_str(), 0755);

    // Spaces, a semicolon and $(id) would be split or expanded by a shell; passed as one argument,
    // the text comes out unchanged on a single line.
    const std::string target = "my file; touch " + pwned.string() + " $(id)";
    ASSERT_TRUE(KSM::OpenURL(target));
    // OpenURL may return before the script has ended, so poll for up to 500 x 10 ms = 5 s.
    for (int i = 0; i < 500 && !std::filesystem::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), target + "\n");
    EXPECT_FALSE(std::filesystem::exists(pwned));
}

// PATH names only the empty folder from SetUp, so there is no xdg-open to start.
TEST_F(OpenUrlTest, FailsWhenNoOpenerIsInstalled) { EXPECT_FALSE(KSM::OpenURL("readme.txt")); }

}  // namespace
