/*
 * Checks the handler for XML documents that failed to load: it ignores a present document and
 * otherwise reports and ends the process. The fatal cases run as death tests, so the exit happens
 * in a child process and is judged by its status and stderr. The last one fails on a worker thread
 * while the main thread keeps serving requests, which shows where the message hook runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <thread>

#include "engine/base/xml_check.h"

using namespace KSM;

namespace {

int gHookCalls = 0;

// Prints to stderr because that is what a death test matches; a counter raised in the child would
// be invisible to the parent.
void PrintingHook(const std::string& caption, const std::string& text) {
    ++gHookCalls;
    std::fprintf(stderr, "hooked [%s] [%s] on %s\n", caption.c_str(), text.c_str(),
                 IsMainThread() ? "the main thread" : "another thread");
}

}  // namespace

TEST(CheckXmlLoad, PresentDocumentDoesNothing) {
    KCFatalMessageHook before = GetFatalMessageHook();
    SetFatalMessageHook(&PrintingHook);
    gHookCalls = 0;
    // Empty but not null: it is the pointer that decides, not the content.
    pugi::xml_document doc;
    ::testing::internal::CaptureStderr();
    checkXmlLoad(&doc, "file.xml");
    const std::string err = ::testing::internal::GetCapturedStderr();
    SetFatalMessageHook(before);
    EXPECT_EQ(gHookCalls, 0);
    EXPECT_EQ(err, "");
}

TEST(CheckXmlLoad, Texts) {
    EXPECT_EQ(XmlLoadErrorCaption("data/a b.xml"), "data/a b.xml");
    EXPECT_EQ(XmlLoadErrorText("a.xml"),
              "Ошибка загрузки \"a.xml\".\nФайл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел");
}

TEST(CheckXmlLoadDeathTest, MissingDocumentEndsWithMinusOne) {
    // This style starts the test binary afresh for the child instead of continuing from a bare
    // fork, which matters once threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An exit status keeps only its low 8 bits, so -1 is seen as 255.
    EXPECT_EXIT(checkXmlLoad(nullptr, "gui.xml"), ::testing::ExitedWithCode(255),
                "gui.xml\nОшибка загрузки \"gui.xml\"\\.");
}

// Another thread's failure goes through the hook on the main thread, which is
// busy with its own work and takes the request at its next safe point.
TEST(CheckXmlLoadDeathTest, GoesThroughTheHookFromAnyThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetFatalMessageHook(&PrintingHook);
            std::thread worker([] {
                while (!IsFatalServing()) std::this_thread::yield();
                // Called only once the main thread is serving, so that there is someone to take
                // the request.
                checkXmlLoad(nullptr, "level.xml");
            });
            KCFatalServer serving;
            static const std::string state = "state that the static destructors would free";
            std::atomic<size_t> sum{0};
            for (;;) {
                // Keeps reading a static string while the exit is under way; running static
                // destructors beside this loop would free it in use.
                for (char c : state) sum.fetch_add(static_cast<unsigned char>(c));
                // The safe point: a pending request is taken here, on the main thread.
                ServeFatalExit();
            }
        },
        ::testing::ExitedWithCode(255), "hooked \\[level.xml\\] \\[Ошибка загрузки .*\\] on the main thread");
    EXPECT_EQ(GetFatalMessageHook(), nullptr);  // set only in the child
}
