// The bots that show and hide GUI objects, and the dispatch of window bot
// descriptions by type.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/core/globals.h"
#include "engine/base/property_map.h"
#include "engine/fx/bot.h"
#include "engine/gui/gui_bots.h"
#include "engine/gui/image.h"
#include "gui_fixture.h"

using namespace KSM;

namespace {

class GuiBots : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame time is a global that other tests share, so TearDown puts the saved value
        // back.
        saved = gFrameTime;
        // A quarter of a second is exact in binary floating point, so two ticks add up to exactly
        // 0.5 and the delay checks can count ticks without rounding trouble.
        gFrameTime = 0.25f;
        panel.AddChild(child);
    }
    void TearDown() override { gFrameTime = saved; }

    // The tests expect 0 from a bot that is still at work, even on the tick that applies its
    // effect, and -113 on the tick after that.
    int32_t Tick(KC_BASE& bot) { return bot.Message(KM_TICK, 0, 0, 0, 0); }

    float saved = 0;
    gui_test::KCProbe panel{1};
    gui_test::KCProbe* child = new gui_test::KCProbe(2);
};

TEST_F(GuiBots, ShowWaitsForItsDelayThenEnds) {
    panel.SetVisible(false);
    // With ticks of 0.25 the delay of 0.5 is used up on the second tick, which shows the panel but
    // still returns 0; the third one reports the end.
    KCBot_GuiShow show(&panel, 0.5f);
    EXPECT_EQ(Tick(show), 0);
    EXPECT_EQ(Tick(show), 0) << "the delay runs out on this tick";
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_TRUE(child->IsVisible()) << "the whole subtree";
    EXPECT_EQ(Tick(show), -113);
}

TEST_F(GuiBots, HideWithoutDelayEndsOnItsSecondTick) {
    KCBot_GuiHide hide(&panel, 0.0f);
    EXPECT_EQ(Tick(hide), 0);
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_FALSE(child->IsVisible());
    EXPECT_EQ(Tick(hide), -113);
}

TEST_F(GuiBots, FinishNowAppliesTheEndState) {
    // By ticks alone a delay of 10 would take 40 of them. KM_FINISH_NOW skips the wait and applies
    // the result at once.
    KCBot_GuiHide hide(&panel, 10.0f);
    EXPECT_EQ(hide.Message(KM_FINISH_NOW, 0, 0, 0, 0), 0);
    EXPECT_FALSE(panel.IsVisible());
    KCBot_GuiShow show(&panel, 10.0f);
    show.Message(KM_FINISH_NOW, 0, 0, 0, 0);
    EXPECT_TRUE(child->IsVisible());

    // A bot without an object must get through its tick and Finish without touching one.
    KCBot_GuiShow none(nullptr, 0.0f);
    EXPECT_EQ(Tick(none), 0);
    none.Finish();
    EXPECT_EQ(Tick(none), -113);
}

// One description serves all the bot types: it carries the keys of a move even for a show or hide.
// An empty delay leaves the key out altogether, which is how the missing-delay case is made.
KCPropertyMap Description(const std::string& type, const std::string& delay = "") {
    KCPropertyMap map;
    map.SetString("type", type);
    if (!delay.empty()) map.SetString("delay", delay);
    map.SetString("time", "1");
    map.SetString("position_begin", "0 0 0");
    map.SetString("position_end", "10 20 0");
    return map;
}

TEST_F(GuiBots, WindowBotDescriptionsByType) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<IMAGE ID='4'/>"));
    KC_GUI_IMAGE image(doc.first_child());
    struct Case {
        const char* type;
        bool made;
    };
    // Types match by exact case, so "Show" makes nothing, just like an unknown or an empty type.
    const Case cases[] = {{"move", true},  {"move_loop", true}, {"animation", true}, {"show", true},
                          {"hide", true},  {"Show", false},     {"fade", false},     {"", false}};
    for (const Case& c : cases) {
        std::unique_ptr<KCBot> bot(CreateWindowBot(Description(c.type), &image));
        EXPECT_EQ(bot != nullptr, c.made) << c.type;
        EXPECT_EQ(CreateWindowBot(Description(c.type), nullptr), nullptr) << "no object, no bot";
    }
    // The temporary owner lives until the end of this statement, long enough to compare the cast
    // pointer with null; the pointer must not be kept after it.
    EXPECT_NE(dynamic_cast<KCBot_GuiShow*>(std::unique_ptr<KCBot>(CreateWindowBot(Description("show"), &image)).get()),
              nullptr);

    // "move" drives the object's transform.
    std::unique_ptr<KCBot> move(CreateWindowBot(Description("move"), &image));
    // Six ticks are 1.5 seconds against a "time" of 1, so this also shows that the object stops at
    // the end position and doesn't run past it.
    for (int i = 0; i < 6; ++i) Tick(*move);
    EXPECT_FLOAT_EQ(image.GetTransform()->position.x, 10);
    EXPECT_FLOAT_EQ(image.GetTransform()->position.y, 20);
}

TEST_F(GuiBots, ShowAndHideFactoriesReadTheDelay) {
    panel.SetVisible(false);
    std::unique_ptr<KCBot_GuiShow> show(CreateBotGuiShow(Description("show", "0.5"), &panel));
    ASSERT_NE(show, nullptr);
    EXPECT_FLOAT_EQ(show->GetDelay(), 0.5f);
    EXPECT_EQ(show->GetObject(), &panel);
    std::unique_ptr<KCBot_GuiHide> hide(CreateBotGuiHide(Description("hide"), &panel));
    ASSERT_NE(hide, nullptr);
    EXPECT_FLOAT_EQ(hide->GetDelay(), 0.0f) << "a missing delay reads as 0";
}

}  // namespace
