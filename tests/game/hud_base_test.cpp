// The HUD layer and its variable-bound windows: the factory, the element
// rules, a press sending its command, the floating counter and the
// multiplier meter, driven by VariableChanged as the level sends it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/render/animation.h"
#include "game/play/hud_base.h"
#include "game/play/hud_progress.h"
#include "hud_fixture.h"
#include "support/table_names.h"

namespace {

using hud_test::HudFixture;

// Names the dynamic class by trying casts in turn. A dynamic_cast also succeeds on an object of a
// derived class, so gcHUD_Base has to stay last: asked earlier, it would answer for any class
// derived from it. A new HUD class belongs above that check. "null" is the answer the refused
// factory cases expect.
std::string ClassOf(KSM::KCWindow* window) {
    if (!window)
        return "null";
    if (dynamic_cast<gcHUD_Multipler*>(window))
        return "gcHUD_Multipler";
    if (dynamic_cast<gcHUD_Counter*>(window))
        return "gcHUD_Counter";
    if (dynamic_cast<gcHUD_LevelProgress*>(window))
        return "gcHUD_LevelProgress";
    if (dynamic_cast<gcHUD_LevelProgress_Bowling*>(window))
        return "gcHUD_LevelProgress_Bowling";
    if (dynamic_cast<gcHUD_LevelProgress_Bonus*>(window))
        return "gcHUD_LevelProgress_Bonus";
    if (dynamic_cast<gcHUD_Base*>(window))
        return "gcHUD_Base";
    return "other";
}

// ---- the factory ------------------------------------------------------------

struct FactoryCase {
    const char* name;
    const char* window;
    // The answer expected from ClassOf, with "null" for a window the factory must refuse.
    const char* made;
    // GoogleTest finds this friend through argument-dependent lookup, so a failing case is
    // reported by its name and not as raw bytes.
    friend void PrintTo(const FactoryCase& c, std::ostream* os) { *os << c.name; }
};

class HudFactoryTest : public HudFixture, public ::testing::WithParamInterface<FactoryCase> {};

TEST_P(HudFactoryTest, TheTypeChoosesTheClass) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(GetParam().window));
    // The window is made directly from the XML and joins no layer, so the test has to delete it
    // itself.
    KSM::KCWindow* window = gcHUD_Layer::CreateHUD(document);
    EXPECT_EQ(ClassOf(window), GetParam().made);
    // A refused case has no window to ask for its name.
    if (window) {
        EXPECT_EQ(window->GetName(), "HUD_X");
    }
    // Deleting null does nothing, so the refused cases need no branch here.
    delete window;
}

// The first six rows each make their own class. The last four must give null: a type in the wrong
// case, a missing name, a missing type, and a type that is not a HUD window. The prefixes are
// uneven, some types starting with SG_ and some not, and each is matched as it is written.
INSTANTIATE_TEST_SUITE_P(
    Types, HudFactoryTest,
    ::testing::Values(FactoryCase{"Base", "<w _type='SG_HUD_BASE' _name='HUD_X'/>", "gcHUD_Base"},
                      FactoryCase{"Progress", "<w _type='SG_HUD_LEVEL_PROGRESS' _name='HUD_X'/>", "gcHUD_LevelProgress"},
                      FactoryCase{"Multiplier", "<w _type='HUD_MULTIPLER' _name='HUD_X'/>", "gcHUD_Multipler"},
                      FactoryCase{"Bowling", "<w _type='SG_HUD_LEVEL_PROGRESS_BOWLING' _name='HUD_X'/>",
                                  "gcHUD_LevelProgress_Bowling"},
                      FactoryCase{"Bonus", "<w _type='HUD_LEVEL_PROGRESS_BONUS' _name='HUD_X'/>",
                                  "gcHUD_LevelProgress_Bonus"},
                      FactoryCase{"Counter", "<w _type='HUD_COUNTER' _name='HUD_X'/>", "gcHUD_Counter"},
                      FactoryCase{"LowerCase", "<w _type='sg_hud_base' _name='HUD_X'/>", "null"},
                      FactoryCase{"NoName", "<w _type='SG_HUD_BASE'/>", "null"},
                      FactoryCase{"NoType", "<w _name='HUD_X'/>", "null"},
                      FactoryCase{"AScreenType", "<w _type='G_WINDOW_SIMPLE' _name='HUD_X'/>", "null"}),
    table_names::ByPrint());

// ---- the element rules ----------------------------------------------------------

const char* const kRulesWindow = R"(<window _type="SG_HUD_BASE" _name="HUD_RULES" _typeOpen="SH_FADE" _typeClose="SH_FADE"
        _timeShow="0.1" _typePos="POS_IN_PIX" _position="0 0">
  <GUI>
    <BUTTON5 ID="5" TEXTURE="data/share/image/gui btn_small_undo.png"><POSITION>100 100</POSITION></BUTTON5>
    <BUTTON5 ID="6" TEXTURE="data/share/image/gui btn_small_joker.png"><POSITION>200 100</POSITION></BUTTON5>
    <BUTTON5 ID="7" TEXTURE="data/share/image/gui btn_small.png"><POSITION>300 100</POSITION></BUTTON5>
    <BUTTON5 ID="8" TEXTURE="data/share/image/gui btn_small.png"><POSITION>400 100</POSITION></BUTTON5>
    <BUTTON5 ID="9" TEXTURE="data/share/image/gui btn_buy.png"><POSITION>500 100</POSITION></BUTTON5>
    <WLABEL ID="1" FONT="data/share/font font_small.xml" FONT_TEXTURE="data/share/font font_small.png" TEXT=""/>
    <WLABEL ID="2" FONT="data/share/font font_small.xml" FONT_TEXTURE="data/share/font font_small.png" TEXT=""/>
    <WLABEL ID="3" FONT="data/share/font font_small.xml" FONT_TEXTURE="data/share/font font_small.png" TEXT=""/>
    <WLABEL ID="4" FONT="data/share/font font_small.xml" FONT_TEXTURE="data/share/font font_small.png" TEXT=""/>
  </GUI>
  <settings>
    <elements>
      <e id="1"><param key="link" value="player_money"/></e>
      <e id="2"><param key="link" value="score_earned"/></e>
      <e id="3"><param key="link" value="name_level"/><param key="show" value="name_level"/></e>
      <e id="4"><param key="link" value="store.player_joker_amount.price"/></e>
      <e id="5"><param key="enable" value="player_undo_amount"/><param key="action" value="level_undo"/></e>
      <e id="6"><param key="enable" value="player_joker_amount|score_earned"/></e>
      <e id="7"><param key="disable" value="actions"/></e>
      <e id="8"><param key="show" value="player_shuffle_amount"/></e>
      <e id="9"><param key="hide" value="player_shuffle_amount"/><param key="action" value="buy_force player_shuffle_amount"/></e>
      <e id="42"><param key="link" value="score_earned"/><param key="action" value="level_nothing"/></e>
    </elements>
    <properties/>
  </settings>
</window>)";

// One change of a variable: from the player's counters or the level's
// statistics, as a number or a text.
struct Change {
    // True sends the change through the player's SetCounter, false through the level's statistics.
    bool player;
    const char* key;
    int value;
    // Read only for a level statistic. When it is set, the value beside it is ignored; the null
    // default lets number rows leave it out.
    const char* text = nullptr;
};

struct RuleCase {
    const char* name;
    // Applied in order, with the expectations checked once after the last. An empty list checks
    // the state left by loading alone.
    std::vector<Change> changes;
    // The ID of the widget in the GUI block, which is also the id of its element rule.
    int widget;
    bool enabled;
    bool visible;
    const char* text;  // null: not a label
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

class HudRulesTest : public HudFixture, public ::testing::WithParamInterface<RuleCase> {
protected:
    // The file has to be in the data folder before the engine starts, so it is written here and
    // not in the test body.
    void PrepareResources() override { WriteHud("hud_rules.xml", kRulesWindow); }
};

TEST_P(HudRulesTest, AChangeFollowsTheElementRules) {
    // Element 42 in this window has no widget with its ID, so loading it, and each change of
    // score_earned, also passes over a rule that has nothing to act on.
    auto* window = LoadHud<gcHUD_Base>("hud_rules.xml");
    ASSERT_NE(window, nullptr);
    // The window is never opened: it listens all the same.
    ASSERT_FALSE(window->IsOpen());
    // Nothing calls the window directly: setting a value is enough, because the fixture made the
    // game the observer of the statistics. For example, a joker amount of 2 and then a score of 0
    // leave button 6 disabled, since its enable list "player_joker_amount|score_earned" needs both
    // above zero.
    for (const Change& change : GetParam().changes) {
        if (change.player)
            player->SetCounter(change.key, change.value);
        else if (change.text)
            stats.setString(change.key, change.text);
        else
            stats.setInt(change.key, change.value);
    }
    KSM::KC_GUI_OBJECT* widget = window->GetGuiRoot()->FindById(GetParam().widget);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->IsEnabled(), GetParam().enabled);
    EXPECT_EQ(widget->IsVisible(), GetParam().visible);
    if (GetParam().text) {
        auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(widget);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(KSM::WideToUtf8(label->GetText()), GetParam().text);
    }
    // Being enabled and the drawn state are kept apart, so both are checked, in both directions: a
    // disabled button must look disabled and an enabled one must not. For labels the cast gives
    // null and this is skipped.
    if (auto* button = dynamic_cast<KSM::KC_GUI_BUTTON5*>(widget)) {
        EXPECT_EQ(button->GetState() == KSM::KC_GUI_BUTTON5::kDisabled, !GetParam().enabled) << "the look follows";
    }
}

// Some rows rest on details of the window. Label 3 uses name_level for both its link and its show
// rule, so "Level 3" is set as its text while the same value, counted as 0, hides it. The price
// 150 comes from the fixture's shop and is there without any change. Money is not in button 5's
// enable list, so changing it cannot bring the button back.
INSTANTIATE_TEST_SUITE_P(
    Rules, HudRulesTest,
    ::testing::Values(
        RuleCase{"NoUndoLeftDisablesUndo", {{true, "player_undo_amount", 0}}, 5, false, true, nullptr},
        RuleCase{"OneUndoEnablesItAgain", {{true, "player_undo_amount", 0}, {true, "player_undo_amount", 1}}, 5, true,
                 true, nullptr},
        RuleCase{"AnUnlistedChangeLeavesIt", {{true, "player_undo_amount", 0}, {true, "player_money", 9}}, 5, false,
                 true, nullptr},
        RuleCase{"EveryListedNameMustBeAboveZero", {{true, "player_joker_amount", 2}, {false, "score_earned", 0}}, 6,
                 false, true, nullptr},
        RuleCase{"BothSourcesAboveZeroEnable", {{true, "player_joker_amount", 2}, {false, "score_earned", 10}}, 6, true,
                 true, nullptr},
        RuleCase{"APlayerNameIsReadFromThePlayer", {{false, "score_earned", 10}, {true, "player_joker_amount", 0}}, 6,
                 false, true, nullptr},
        RuleCase{"DisabledWhileNotZero", {{false, "actions", 3}}, 7, false, true, nullptr},
        RuleCase{"EnabledAgainAtZero", {{false, "actions", 3}, {false, "actions", 0}}, 7, true, true, nullptr},
        RuleCase{"ShownWhileNotZero", {{true, "player_shuffle_amount", 0}, {true, "player_shuffle_amount", 2}}, 8,
                 true, true, nullptr},
        RuleCase{"NotShownAtZero", {{true, "player_shuffle_amount", 0}}, 8, true, false, nullptr},
        RuleCase{"HiddenWhileNotZero", {{true, "player_shuffle_amount", 2}}, 9, true, false, nullptr},
        RuleCase{"NotHiddenAtZero", {{true, "player_shuffle_amount", 2}, {true, "player_shuffle_amount", 0}}, 9, true,
                 true, nullptr},
        RuleCase{"ALinkShowsAPlayerCounter", {{true, "player_money", 40}}, 1, true, true, "40"},
        RuleCase{"ALinkShowsALevelStatistic", {{false, "score_earned", 120}}, 2, true, true, "120"},
        // A text listed where a count belongs reads 0.
        RuleCase{"ALinkShowsAText", {{false, "name_level", 0, "Level 3"}}, 3, true, false, "Level 3"},
        RuleCase{"ALinkIgnoresOtherKeys", {{false, "score_earned", 5}, {false, "actions", 2}}, 1, true, true, ""},
        RuleCase{"AStoreLinkShowsThePrice", {}, 4, true, true, "150"},
        RuleCase{"AStoreLinkStaysWhenVariablesChange", {{true, "player_joker_amount", 0}}, 4, true, true, "150"}),
    table_names::ByPrint());

// ---- presses ---------------------------------------------------------------------

const char* const kCounterWindow = R"(<window _type="HUD_COUNTER" _name="HUD_COUNTER" _typeOpen="SH_FADE"
        _typeClose="SH_FADE" _timeShow="0.1" _typePos="POS_IN_PIX" _position="0 0">
  <GUI>
    <WLABEL ID="4" FONT="data/share/font font_med.xml" FONT_TEXTURE="data/share/font font_med.png" TEXT="">
      <POSITION>200 100</POSITION></WLABEL>
  </GUI>
  <settings>
    <elements/>
    <properties>
      <param key="effect_link" value="score_earned"/>
      <param key="effect_time" value="0.5"/>
      <param key="effect_color_start" value="FFFF0000"/>
      <param key="effect_color_end" value="000000FF"/>
      <param key="effect_text" value="hud_score_gain"/>
      <param key="effect_shift" value="0 40"/>
    </properties>
  </settings>
</window>)";

class HudPressTest : public HudFixture {
protected:
    // Two windows are needed so that locking one by name can be told from locking all of them.
    void PrepareResources() override {
        WriteHud("hud_rules.xml", kRulesWindow);
        WriteHud("hud_counter_test.xml", kCounterWindow);
    }
};

TEST_F(HudPressTest, APressOnAnElementSendsItsAction) {
    ASSERT_NE(LoadHud<gcHUD_Base>("hud_rules.xml"), nullptr);
    OpenAll();
    Click(100, 100);
    // Comparing the whole list shows that one press and release send the command exactly once.
    EXPECT_EQ(gameplay.commands, (std::vector<std::string>{"level_undo"}));

    // A button without an action, and a press beside every button.
    Click(300, 100);
    // No button of the window is placed near this point.
    Click(700, 400);
    EXPECT_EQ(gameplay.commands.size(), 1u);

    // Locked by name, the window lets the press through; unlocked it works.
    layer->SetWindowsFlag(true, "HUD_RULES");
    Click(100, 100);
    EXPECT_EQ(gameplay.commands.size(), 1u);
    // A null name addresses every window, so this also lifts the lock set by name.
    layer->SetWindowsFlag(false, nullptr);
    Click(100, 100);
    EXPECT_EQ(gameplay.commands.size(), 2u);

    // A disabled button sends nothing.
    player->SetCounter("player_undo_amount", 0);
    // The enable rule of button 5 lists player_undo_amount, so the counter at 0 has disabled it
    // and the count stays at 2.
    Click(100, 100);
    EXPECT_EQ(gameplay.commands.size(), 2u);
}

TEST_F(HudPressTest, TheLayerLocksPreparesAndOpensEveryWindow) {
    auto* rules = LoadHud<gcHUD_Base>("hud_rules.xml");
    auto* counter = LoadHud<gcHUD_Counter>("hud_counter_test.xml");
    ASSERT_TRUE(rules && counter);
    layer->SetWindowsFlag(true, "HUD_COUNTER");
    EXPECT_FALSE(rules->IsInputLocked());
    EXPECT_TRUE(counter->IsInputLocked());
    // Without a name the flag reaches both windows, including the one already locked.
    layer->SetWindowsFlag(true, nullptr);
    EXPECT_TRUE(rules->IsInputLocked());
    layer->SetWindowsFlag(false);
    EXPECT_FALSE(rules->IsInputLocked() || counter->IsInputLocked());

    // Preparing loads the resources and opens nothing; opening is a separate step that comes after
    // it.
    layer->PrepareAll();
    EXPECT_TRUE(rules->IsLoaded() && counter->IsLoaded());
    EXPECT_FALSE(rules->IsOpen() || counter->IsOpen());
    layer->OpenAll();
    EXPECT_EQ(layer->GetOpenWindows().size(), 2u);
}

// ---- the floating counter -------------------------------------------------------


class HudCounterTest : public HudFixture {
protected:
    void PrepareResources() override { WriteHud("hud_counter_test.xml", kCounterWindow); }

    // The base SetUp must run first because it creates the layer that loads the window. The
    // counter is opened here because a closed one ignores changes.
    void SetUp() override {
        HudFixture::SetUp();
        counter = LoadHud<gcHUD_Counter>("hud_counter_test.xml");
        ASSERT_NE(counter, nullptr);
        ASSERT_NE(counter->GetLabel(), nullptr);
        OpenAll();
    }

    // A hidden label counts as empty, so text left over from a finished float is not taken for one
    // still showing.
    std::string Shown() const {
        KSM::KC_GUI_WLABEL* label = counter->GetLabel();
        return label->IsVisible() ? KSM::WideToUtf8(label->GetText()) : "";
    }

    gcHUD_Counter* counter = nullptr;
};

TEST_F(HudCounterTest, TheFirstRiseOnlyRecordsAndTheNextFloatsItsGain) {
    EXPECT_EQ(counter->GetStart(), KSM::KS_VECTOR3(200, 100, 0));
    // The end is the label's own position plus effect_shift: 200 + 0 and 100 + 40.
    EXPECT_EQ(counter->GetEnd(), KSM::KS_VECTOR3(200, 140, 0));
    EXPECT_FALSE(counter->GetLabel()->IsVisible());
    stats.setInt("score_earned", 0);
    // The rise from 0 to 40 is only recorded. With 40 on record, the next value of 70 floats 70 -
    // 40 = 30.
    stats.setInt("score_earned", 40);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(counter->GetLastValue(), 40);
    stats.setInt("score_earned", 70);
    EXPECT_EQ(Shown(), "+30");
    EXPECT_EQ(counter->GetLabel()->GetColor(), 0xFFFF0000u);

    // Half way it has moved and faded half; at the end it is gone.
    Frames(16);
    // Sixteen frames are 0.27 s of the 0.5 s effect. At 16/30 of the way y is about 121 and the
    // alpha about 119; the tolerances also allow for one frame less, which gives 120 and 127.5.
    const KSM::KS_VECTOR2 half = counter->GetLabel()->GetTransform()->GetPosition();
    EXPECT_NEAR(half.y, 120.0f, 2.0f);
    EXPECT_EQ(half.x, 200.0f);
    EXPECT_NEAR(double((counter->GetLabel()->GetColor() >> 24) & 0xFF), 128.0, 10.0);
    // This makes 36 frames, or 0.6 s, which is past the end of the effect.
    Frames(20);
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(counter->GetPending().empty());
}

TEST_F(HudCounterTest, RisesInOneFrameFloatOneAfterAnother) {
    stats.setInt("score_earned", 10);
    stats.setInt("score_earned", 20);
    stats.setInt("score_earned", 35);
    stats.setInt("score_earned", 60);
    // The 10 is only recorded, and the later values queue gains of 10, 15 and 25. The gain on show
    // stays in the queue while it floats, so all three are counted.
    ASSERT_EQ(counter->GetPending().size(), 3u);
    // What the label shows, frame by frame, and how long each text lasts.
    std::vector<std::pair<std::string, int>> runs;
    // Three texts of 30 frames take about 90 of these 150, which leaves a clear empty run at the
    // end.
    for (int frame = 0; frame < 150; ++frame) {
        const std::string shown = Shown();
        // Equal neighbouring texts join into one run, so the gains have to differ for the runs to
        // be told apart. The empty check must come first, as back() needs an element.
        if (runs.empty() || runs.back().first != shown)
            runs.emplace_back(shown, 0);
        ++runs.back().second;
        Frames(1);
    }
    // Exactly four runs also means no blank frame between two texts, since a gap would add an
    // empty run.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].first, "+10");
    EXPECT_EQ(runs[1].first, "+15");
    EXPECT_EQ(runs[2].first, "+25");
    EXPECT_EQ(runs[3].first, "");
    // Each for the effect time (half a second), give or take the bots' start.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(runs[i].second, 30, 2) << runs[i].first;
    // A new text starts where every text starts, in its start colour.
}

TEST_F(HudCounterTest, ADropShowsNothingAndLowersTheRecord) {
    stats.setInt("score_earned", 50);
    stats.setInt("score_earned", 30);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(counter->GetLastValue(), 30);
    stats.setInt("score_earned", 45);
    // Measured from the lowered record, 45 - 30 = 15. Had the record stayed at 50, this rise would
    // have shown nothing.
    EXPECT_EQ(Shown(), "+15");
}

TEST_F(HudCounterTest, AClosedCounterAndOtherKeysAreIgnored) {
    stats.setInt("score_earned", 10);
    stats.setInt("actions", 50);
    EXPECT_EQ(counter->GetLastValue(), 10);
    layer->Close("HUD_COUNTER", true);
    Frames(2);
    ASSERT_FALSE(counter->IsOpen());
    stats.setInt("score_earned", 90);
    // The change to 90 is neither shown nor recorded while the window is closed, so the record
    // keeps its value from before.
    EXPECT_EQ(counter->GetLastValue(), 10);
    EXPECT_TRUE(counter->GetPending().empty());
}

// ---- the multiplier meter --------------------------------------------------------

const char* const kMultiplierWindow = R"(<window _type="HUD_MULTIPLER" _name="HUD_MULTIPLIER" _typePos="POS_IN_PIX"
        _position="0 0">
  <GUI>
    <IMAGE ID="1" TEXTURE="data/share/image/gui hud_multiplier.png"><POSITION>100 100</POSITION>
      <ANIMATION grid="8 1" frames="8" fps="0" loop="false"/>
    </IMAGE>
  </GUI>
  <settings><elements/><properties/></settings>
</window>)";

class HudMultiplierTest : public HudFixture {
protected:
    void PrepareResources() override { WriteHud("hud_multiplier_test.xml", kMultiplierWindow); }
};

TEST_F(HudMultiplierTest, TheFractionPicksAFrameAndAFullOneKeepsIt) {
    auto* meter = LoadHud<gcHUD_Multipler>("hud_multiplier_test.xml");
    ASSERT_NE(meter, nullptr);
    // This has to be checked before PrepareAll, which is what fills the pointer in.
    EXPECT_EQ(meter->GetAnimation(), nullptr) << "taken when the resources load";
    layer->PrepareAll();
    KSM::G_ANIMATION* animation = meter->GetAnimation();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->GetFrameCount(), 8);
    EXPECT_EQ(animation->GetCurrentFrame(), 0);
    stats.setFloat("multipler_percent", 0.5f);
    // The frame is the fraction times the frame count, rounded down: 0.5 x 8 = 4. The animation
    // has fps 0, so it does not advance by itself.
    EXPECT_EQ(animation->GetCurrentFrame(), 4);
    stats.setFloat("multipler_percent", 1.0f);
    // A fraction of 1 would give frame 8, one past the last index of 7, so the meter stays on the
    // frame it had.
    EXPECT_EQ(animation->GetCurrentFrame(), 4);
    stats.setFloat("multipler_percent", 0.99f);
    // 0.99 x 8 = 7.92, which rounds down to the last frame; below, 0.1 x 8 = 0.8 gives frame 0.
    EXPECT_EQ(animation->GetCurrentFrame(), 7);
    stats.setFloat("multipler_percent", 0.1f);
    EXPECT_EQ(animation->GetCurrentFrame(), 0);
    // Another key, also a float, leaves the frame.
    stats.setFloat("multipler_other", 0.5f);
    // Had the meter taken this key for its own, 0.5 would have moved it to frame 4.
    EXPECT_EQ(animation->GetCurrentFrame(), 0);
}

}  // namespace
