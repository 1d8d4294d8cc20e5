// The HUD's progress windows, driven by the table's events: the special
// cards found, the balls of a bowling frame and the bonus bar.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/progress_bar.h"
#include "engine/render/animation.h"
#include "game/play/card.h"
#include "game/play/hud_progress.h"
#include "hud_fixture.h"

namespace {

using hud_test::HudFixture;

// Drives the three progress windows with game events and reads the result back through their
// getters. Each fixture writes its window's XML, loads it as its class and opens it; the tests
// then send events on the bus and step frames where a picture or the bar has to move. Pair, chain
// card, stock and deal events act at once, so a check can follow the send directly. LevelStarted
// waits in the bus queue, which is why a flush follows it wherever it is sent. The cards declared
// here serve all three fixtures: two are special, and the plain one keeps the description it was
// built with.
class Cards {
public:
    Cards() : special(nullptr, nullptr), plain(nullptr, nullptr), special2(nullptr, nullptr) {
        gcCardDesc desc;
        desc.special = true;
        special.SetDesc(desc);
        special2.SetDesc(desc);
    }
    gcCard special;
    gcCard plain;
    gcCard special2;
};

// ---- special cards found ----------------------------------------------------------

const char* const kProgressWindow = R"(<window _type="SG_HUD_LEVEL_PROGRESS" _name="HUD_PROGRESS" _typePos="POS_IN_PIX"
        _position="0 0">
  <GUI>
    <IMAGE ID="2" TEXTURE="data/share/image/gui hud_special.png"><POSITION>52 714</POSITION></IMAGE>
    <IMAGE ID="1" TEXTURE="data/share/image/gui hud_special_burst.png"><POSITION>52 714</POSITION>
      <ANIMATION grid="8 1" frames="8" fps="16" loop="false"/>
    </IMAGE>
  </GUI>
  <settings><font_score fntName="font_small" fntColor="FFFFFFFF" fntHotSpot="HS_MID"/></settings>
</window>)";

class HudLevelProgressTest : public HudFixture {
protected:
    // SetUp loads the window by this same file name, so the two strings have to change together.
    void PrepareResources() override { WriteHud("hud_progress_test.xml", kProgressWindow); }
    void SetUp() override {
        HudFixture::SetUp();
        progress = LoadHud<gcHUD_LevelProgress>("hud_progress_test.xml");
        // A fatal failure in SetUp keeps the test body from running, so the tests use progress and
        // its animation without a null check of their own.
        ASSERT_NE(progress, nullptr);
        ASSERT_NE(progress->GetAnimation(), nullptr);
        OpenAll();
    }
    gcHUD_LevelProgress* progress = nullptr;
    Cards cards;
};

// Follows one running count through the whole test: 0 after a plain pair, 2 after the special
// pair, then 1, 2, 1 and finally 0. A step added in the middle shifts the numbers expected after
// it.
TEST_F(HudLevelProgressTest, APairOfTwoSpecialsCountsTwoAndPlaysTheBurstOnce) {
    KSM::G_ANIMATION* burst = progress->GetAnimation();
    // The plain card stands for both halves of the pair. Neither half is special, so the count
    // stays 0 and the burst does not start.
    SendGameEvent<GameEvent::PairRemoved>(Bus(), &cards.plain, &cards.plain);
    EXPECT_EQ(progress->GetCount(), 0);
    EXPECT_FALSE(burst->IsPlaying());

    SendGameEvent<GameEvent::PairRemoved>(Bus(), &cards.special, &cards.special2);
    EXPECT_EQ(progress->GetCount(), 2);
    EXPECT_TRUE(burst->IsPlaying());
    // One run through the strip, then it rests.
    int steps = 0;
    // Eight frames at 16 a second last half a second. The limit of 120 ends the loop even if the
    // strip never stopped, and the check after it then reports the failure.
    for (int frame = 0; frame < 120 && burst->IsPlaying(); ++frame) {
        const int before = burst->GetCurrentFrame();
        Frames(1);
        // The comparison adds 1 when the picture changed in this frame and 0 when it did not.
        // Going from the first of eight pictures to the last makes seven changes; the bound of 8
        // leaves room for one more, but not for a second run.
        steps += burst->GetCurrentFrame() != before;
    }
    EXPECT_FALSE(burst->IsPlaying());
    EXPECT_LE(steps, 8);

    // Only the special half of a restored pair is taken off: 2 - 1 = 1. The chain events below
    // follow the same rule for single cards, so the plain one changes nothing in either direction.
    SendGameEvent<GameEvent::PairRestored>(Bus(), &cards.special, &cards.plain);
    EXPECT_EQ(progress->GetCount(), 1);
    SendGameEvent<GameEvent::ChainCardRemoved>(Bus(), &cards.special);
    SendGameEvent<GameEvent::ChainCardRemoved>(Bus(), &cards.plain);
    EXPECT_EQ(progress->GetCount(), 2);
    SendGameEvent<GameEvent::ChainCardRestored>(Bus(), &cards.plain);
    SendGameEvent<GameEvent::ChainCardRestored>(Bus(), &cards.special);
    EXPECT_EQ(progress->GetCount(), 1);

    SendGameEvent<GameEvent::LevelStarted>(Bus());
    EXPECT_EQ(progress->GetCount(), 1) << "queued until the flush";
    Bus()->Flush();
    EXPECT_EQ(progress->GetCount(), 0);
}

// ---- the bowling frame ---------------------------------------------------------------

const char* const kBowlingWindow = R"(<window _type="SG_HUD_LEVEL_PROGRESS_BOWLING" _name="HUD_PROGRESS_BOWLING"
        _typePos="POS_IN_PIX" _position="0 0">
  <GUI>
    <IMAGE ID="1" TEXTURE="data/share/image/gui hud_pins.png"><POSITION>56 712</POSITION>
      <ANIMATION grid="11 1" frames="11" fps="0" loop="false"/>
    </IMAGE>
    <IMAGE ID="2" TEXTURE="data/share/image/gui hud_ball_box.png"><POSITION>134 714</POSITION></IMAGE>
    <BUTTON5 ID="5" TEXTURE="data/share/image/gui btn_small.png"><POSITION>300 700</POSITION></BUTTON5>
  </GUI>
  <settings score_shift="52 0">
    <elements><e id="5"><param key="action" value="level_undo"/></e></elements>
    <properties/>
    <font_score fntName="font_med" fntColor="FF3A2A1A" fntHotSpot="HS_MID"/>
  </settings>
</window>)";

// The level start is sent and flushed in SetUp, so a test begins with one ball that has found
// nothing, the list {0}.
class HudBowlingTest : public HudFixture {
protected:
    void PrepareResources() override { WriteHud("hud_bowling_test.xml", kBowlingWindow); }
    void SetUp() override {
        HudFixture::SetUp();
        bowling = LoadHud<gcHUD_LevelProgress_Bowling>("hud_bowling_test.xml");
        ASSERT_NE(bowling, nullptr);
        ASSERT_NE(bowling->GetAnimation(), nullptr);
        OpenAll();
        SendGameEvent<GameEvent::LevelStarted>(Bus());
        Bus()->Flush();
    }
    // The strip has 11 pictures and runs at 0 fps, so time does not move it. Its current frame, 0
    // to 10, can therefore be read as the number of pins down.
    int Pins() const { return bowling->GetAnimation()->GetCurrentFrame(); }
    gcHUD_LevelProgress_Bowling* bowling = nullptr;
    Cards cards;
};

// The list holds one count of special cards for each ball, oldest first, and removals and restores
// change the last entry. The pins show the sum over the list.
TEST_F(HudBowlingTest, AnEmptyStockAddsABallAndItsUndoTakesItBack) {
    EXPECT_EQ(bowling->GetBalls(), std::vector<int32_t>{0});
    EXPECT_EQ(bowling->GetBoxesShown(), 2);
    SendGameEvent<GameEvent::PairRemoved>(Bus(), &cards.special, &cards.plain);
    EXPECT_EQ(bowling->GetBalls(), std::vector<int32_t>{1});
    EXPECT_EQ(Pins(), 1);

    SendGameEvent<GameEvent::StockEmpty>(Bus());
    // The outer parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces. The lists of one entry need none.
    EXPECT_EQ(bowling->GetBalls(), (std::vector<int32_t>{1, 0}));
    SendGameEvent<GameEvent::PairRemoved>(Bus(), &cards.special, &cards.special2);
    EXPECT_EQ(bowling->GetBalls(), (std::vector<int32_t>{1, 2}));
    // The second ball's 2 are added to the first ball's 1, which gives frame 3.
    EXPECT_EQ(Pins(), 3);
    // Both specials come off the ball in play, 2 - 2 = 0, while the first ball keeps its 1.
    SendGameEvent<GameEvent::PairRestored>(Bus(), &cards.special, &cards.special2);
    EXPECT_EQ(bowling->GetBalls(), (std::vector<int32_t>{1, 0}));

    // The undo drops the last entry, {1, 0} to {1}. The dropped ball held 0, so the pins stay at
    // 1.
    SendGameEvent<GameEvent::BallUndone>(Bus());
    EXPECT_EQ(bowling->GetBalls(), std::vector<int32_t>{1});
    EXPECT_EQ(Pins(), 1);
    // The frame's first ball stays.
    SendGameEvent<GameEvent::BallUndone>(Bus());
    EXPECT_EQ(bowling->GetBalls(), std::vector<int32_t>{1});
    EXPECT_EQ(bowling->GetBoxesShown(), 2) << "whatever the number of balls";

    SendGameEvent<GameEvent::LevelStarted>(Bus());
    Bus()->Flush();
    EXPECT_EQ(bowling->GetBalls(), std::vector<int32_t>{0});
    EXPECT_EQ(Pins(), 0);
}

// The window has a button with the action "level_undo" at 300 700, where the click lands. The
// element count is checked first, so an empty command list cannot simply mean that the button's
// settings were not read.
TEST_F(HudBowlingTest, ItsElementsSendNoCommands) {
    ASSERT_EQ(bowling->GetElements().size(), 1u);
    Click(300, 700);
    EXPECT_TRUE(gameplay.commands.empty());
}

// ---- the bonus bar ----------------------------------------------------------------

std::string BonusWindow(const char* maxPoint) {
    // The argument is a whole param element, not a number, and goes into the settings unescaped,
    // so it has to be well-formed XML. The first literal is wrapped in std::string because two
    // character pointers cannot be added.
    return std::string(R"(<window _type="HUD_LEVEL_PROGRESS_BONUS" _name="HUD_BONUS" _typePos="POS_IN_PIX" _position="0 0">
  <GUI>
    <PROGRESS_BAR ID="2" TEXTURE="data/share/image/gui hud_bonus_bar.png"><POSITION>240 724</POSITION></PROGRESS_BAR>
    <IMAGE ID="3" TEXTURE="data/share/image/gui hud_bonus_gift.png" VISIBLE="0"><POSITION>372 712</POSITION>
      <ANIMATION grid="8 1" frames="8" fps="10" loop="true"/>
    </IMAGE>
    <WLABEL ID="1" FONT="data/share/font font_small.xml" FONT_TEXTURE="data/share/font font_small.png" TEXT=""/>
    <WLABEL ID="0" FONT="data/share/font font_small.xml" FONT_TEXTURE="data/share/font font_small.png" TEXT=""/>
  </GUI>
  <settings>
)") + maxPoint + R"(
    <param key="save_point" value="2"/>
    <param key="fill_time" value="0.5"/>
    <param key="particle_win" value=""/>
    <param key="bonus" value="25"/>
  </settings>
</window>)";
}

// Hears BonusBarFull after the HUD.
class FullRecorder : public KSM::gListener {
public:
    // Binding only names the handler. The recorder hears events once Start has subscribed it to
    // the bus.
    FullRecorder() { BindGameEvent<GameEvent::BonusBarFull, &FullRecorder::OnFull>(this); }
    void OnFull(unsigned bonus) { bonuses.push_back(bonus); }
    std::vector<unsigned> bonuses;
};

// Both descriptions are written for each test, one with a maximum of 10 and one with 0. The test
// chooses by the name it gives to Start, and bonus is null until then.
class HudBonusTest : public HudFixture {
protected:
    void PrepareResources() override {
        WriteHud("hud_bonus_test.xml", BonusWindow(R"(<param key="max_point" value="10"/>)"));
        WriteHud("hud_bonus_nomax.xml", BonusWindow(R"(<param key="max_point" value="0"/>)"));
    }
    void Start(const char* file) {
        bonus = LoadHud<gcHUD_LevelProgress_Bonus>(file);
        ASSERT_NE(bonus, nullptr);
        ASSERT_NE(bonus->GetBar(), nullptr);
        Bus()->Subscribe(&recorder);
        OpenAll();
        SendGameEvent<GameEvent::LevelStarted>(Bus());
        Bus()->Flush();
    }
    // A pair is worth one point here even with two plain cards, so count is also the number of
    // points earned while the bar is not full.
    void Removals(int count) {
        for (int i = 0; i < count; ++i)
            SendGameEvent<GameEvent::PairRemoved>(Bus(), &cards.plain, &cards.plain);
    }
    // Ends the current try. Its points are kept when they are above the save point of 2 and
    // dropped otherwise; UndoDeal takes that decision back.
    void Deal() { SendGameEvent<GameEvent::DealBegins>(Bus()); }
    void UndoDeal() { SendGameEvent<GameEvent::TakeUndone>(Bus()); }
    std::wstring PointsText() { return dynamic_cast<KSM::KC_GUI_WLABEL*>(bonus->GetGuiRoot()->FindById(0))->GetText(); }
    KSM::KC_GUI_IMAGE* Gift() { return dynamic_cast<KSM::KC_GUI_IMAGE*>(bonus->GetGuiRoot()->FindById(3)); }

    gcHUD_LevelProgress_Bonus* bonus = nullptr;
    FullRecorder recorder;
    Cards cards;
};

// With a save point of 2, the first try's 3 points are kept and the second try's 2 are lost, since
// 2 is not above 2. The undos then walk back through both deals, last one first.
TEST_F(HudBonusTest, ATryAboveTheSavePointKeepsItsPointsAndOneAtItLosesThem) {
    Start("hud_bonus_test.xml");
    EXPECT_EQ(KSM::WideToUtf8(dynamic_cast<KSM::KC_GUI_WLABEL*>(bonus->GetGuiRoot()->FindById(1))->GetText()), "25");
    Removals(3);
    Deal();
    EXPECT_EQ(bonus->GetPoints(), 3u);
    EXPECT_EQ(bonus->GetPointsSinceSave(), 0u);
    Removals(2);
    // The label shows the points since the save, 2, and not the total, which is 5 at this moment.
    EXPECT_EQ(PointsText(), L"2");
    Deal();
    EXPECT_EQ(bonus->GetPoints(), 3u);
    // The lost try is recorded as well. Its 2 is what the undo needs to bring the total from 3
    // back to 5.
    EXPECT_EQ(bonus->GetSavedTries(), (std::deque<uint32_t>{3, 2}));

    // That deal's undo gives the two back, one point at a time.
    UndoDeal();
    EXPECT_EQ(bonus->GetPoints(), 5u);
    EXPECT_EQ(bonus->GetPointsSinceSave(), 2u);
    EXPECT_EQ(bonus->GetSavedTries(), std::deque<uint32_t>{3});
    // Its two pairs go back, then the first deal's undo makes its three the
    // points since the save again.
    SendGameEvent<GameEvent::PairRestored>(Bus(), &cards.plain, &cards.plain);
    // A chain card counts one point, just as a pair does, so the two restores bring 5 down to 3
    // and the points since the save from 2 to 0.
    SendGameEvent<GameEvent::ChainCardRestored>(Bus(), &cards.plain);
    EXPECT_EQ(bonus->GetPoints(), 3u);
    EXPECT_EQ(bonus->GetPointsSinceSave(), 0u);
    UndoDeal();
    // These 3 were never taken from the total, so this undo leaves it alone and only turns them
    // back into points since the save.
    EXPECT_EQ(bonus->GetPoints(), 3u);
    EXPECT_EQ(bonus->GetPointsSinceSave(), 3u);
    EXPECT_TRUE(bonus->GetSavedTries().empty());
    // With no saved try left an undone take changes nothing.
    UndoDeal();
    EXPECT_EQ(bonus->GetPointsSinceSave(), 3u);
    EXPECT_TRUE(recorder.bonuses.empty());
}

// One point of 10 is worth 10 percent, and the bar takes the fill time of 0.5 seconds to get
// there.
TEST_F(HudBonusTest, TheBarMovesToTheNewShareOverTheFillTime) {
    Start("hud_bonus_test.xml");
    Frames(40);
    EXPECT_EQ(bonus->GetBar()->GetPercent(), 0.0f);
    Removals(1);
    // Sixteen frames are about half of the fill time, so the bar stands near half of its 10
    // percent; the tolerance covers the frame rounding.
    Frames(16);
    EXPECT_NEAR(bonus->GetBar()->GetPercent(), 5.0f, 0.5f);
    Frames(20);
    // By now 36 frames have passed, more than the fill time, and the bar has stopped at its share
    // without running past it.
    EXPECT_FLOAT_EQ(bonus->GetBar()->GetPercent(), 10.0f);
    // A new point restarts the movement from where the bar stands.
    Removals(1);
    Frames(1);
    Removals(1);
    Frames(40);
    EXPECT_FLOAT_EQ(bonus->GetBar()->GetPercent(), 30.0f);
}

TEST_F(HudBonusTest, TheTenthPointSendsTheBonusOnceAndAFullBarHoldsStill) {
    Start("hud_bonus_test.xml");
    // Nine points leave the bar one short of its maximum. The chain card below brings the tenth.
    Removals(9);
    EXPECT_TRUE(recorder.bonuses.empty());
    EXPECT_FALSE(Gift()->IsVisible());
    SendGameEvent<GameEvent::ChainCardRemoved>(Bus(), &cards.plain);
    EXPECT_EQ(recorder.bonuses, std::vector<unsigned>{25});
    EXPECT_TRUE(bonus->IsFull());
    EXPECT_TRUE(Gift()->IsVisible());
    EXPECT_TRUE(Gift()->GetAnimation()->IsPlaying());
    EXPECT_FALSE(bonus->GetGuiRoot()->FindById(0)->IsVisible());

    // A full bar ignores removals, restores, deals and undos alike: the points stay at 10 and no
    // second bonus is sent.
    Removals(3);
    SendGameEvent<GameEvent::PairRestored>(Bus(), &cards.plain, &cards.plain);
    Deal();
    UndoDeal();
    EXPECT_EQ(bonus->GetPoints(), 10u);
    EXPECT_EQ(recorder.bonuses.size(), 1u);
    Frames(40);
    EXPECT_FLOAT_EQ(bonus->GetBar()->GetPercent(), 100.0f);

    // A new level empties it.
    SendGameEvent<GameEvent::LevelStarted>(Bus());
    Bus()->Flush();
    EXPECT_EQ(bonus->GetPoints(), 0u);
    EXPECT_FALSE(Gift()->IsVisible());
    EXPECT_FALSE(Gift()->GetAnimation()->IsPlaying());
    EXPECT_TRUE(bonus->GetGuiRoot()->FindById(0)->IsVisible());
    Frames(40);
    EXPECT_EQ(bonus->GetBar()->GetPercent(), 0.0f);
}

// With a maximum of 0 the share would be 0 / 0, which is not a number in floating point. The
// window counts as full from the start instead, and the bar goes to 100 percent.
TEST_F(HudBonusTest, ABarWithoutAMaximumIsFullWithoutDividing) {
    Start("hud_bonus_nomax.xml");
    EXPECT_TRUE(bonus->IsFull());
    Frames(40);
    const float percent = bonus->GetBar()->GetPercent();
    EXPECT_FALSE(std::isnan(percent));
    EXPECT_FLOAT_EQ(percent, 100.0f);
    Removals(2);
    Deal();
    EXPECT_EQ(bonus->GetPoints(), 0u);
    EXPECT_TRUE(recorder.bonuses.empty()) << "no point is ever added, so none reaches it";
}

}  // namespace
