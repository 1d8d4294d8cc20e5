#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <thread>

#include "engine/base/xml_check.h"

using namespace KSM;

namespace {

void PrintingHook(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "hooked [%s] [%s]\n", caption.c_str(), text.c_str());
}

}  // namespace

TEST(CheckXmlLoad, PresentDocumentDoesNothing) {
    pugi::xml_document doc;
    checkXmlLoad(&doc, "file.xml");
    SUCCEED();
}

TEST(CheckXmlLoad, Texts) {
    EXPECT_EQ(XmlLoadErrorCaption("data/a b.xml"), "data/a b.xml");
    EXPECT_EQ(XmlLoadErrorText("a.xml"),
              "Ошибка загрузки \"a.xml\".\nФайл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел");
}

TEST(CheckXmlLoadDeathTest, MissingDocumentEndsWithMinusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkXmlLoad(nullptr, "gui.xml"), ::testing::ExitedWithCode(255),
                "gui.xml\nОшибка загрузки \"gui.xml\"\\.");
}

TEST(CheckXmlLoadDeathTest, GoesThroughTheHookFromAnyThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetFatalMessageHook(&PrintingHook);
            std::thread worker([] { checkXmlLoad(nullptr, "level.xml"); });
            worker.join();
        },
        ::testing::ExitedWithCode(255), "hooked \\[level.xml\\] \\[Ошибка загрузки");
    EXPECT_EQ(GetFatalMessageHook(), nullptr);  // set only in the child
}
