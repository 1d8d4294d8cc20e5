// Bonus cards in play: the bonus a removed bonus card draws, its text in the
// score popup, the special cards a clearing bonus removes, and what an undo
// takes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gameplay_fixture.h"

namespace {

using namespace gameplay_test;

// Counts every card that a pair removal announces.
class RemovalCount : public KSM::gListener {
public:
    RemovalCount() { BindGameEvent<GameEvent::PairRemoved, &RemovalCount::OnPair>(this); }
    void OnPair(gcCard* a, gcCard* b) {
        ++removed[a->GetId()];
        ++removed[b->GetId()];
    }
    std::map<int, int> removed;
};

class BonusTest : public GameplayFixture {
protected:
    // A level whose plain cards 1-4 share one rank and 5-7 are special.
    void Begin(const std::string& bonuses, unsigned bonusCards, bool passedTutorial = true) {
        ReplaceSetting("pair", "bonuses", "<bonuses>" + bonuses + "</bonuses>");
        Level level;
        level.cards = Row({2, 15, 28, 41, 4, 17, 30});
        for (int i = 4; i < 7; ++i) level.cards[size_t(i)].special = true;
        level.bonus = bonusCards;
        WritePack({level});
        Start("pair");
        player->SetCounter("player_joker_amount", 0);
        player->SetCounter("player_undo_amount", 5);
        Open(0);
        // The tutorial is judged when a bonus is drawn; the level is already
        // on the table, so no step opens.
        player->SetPassedTutorial(passedTutorial);
        App()->GetEventBus()->Subscribe(&removals);
    }
    std::vector<int> BonusCards() {
        std::vector<int> ids;
        for (int id = 1; id <= 7; ++id)
            if (CardById(id)->IsBonus()) ids.push_back(id);
        return ids;
    }
    std::vector<int> PlainCards() {
        std::vector<int> ids;
        for (int id = 1; id <= 4; ++id)
            if (!CardById(id)->IsBonus()) ids.push_back(id);
        return ids;
    }

    RemovalCount removals;
};

TEST_F(BonusTest, ACounterBonusAddsItsValueShowsItsTextAndGoesWithTheUndo) {
    Begin("<bonus probability='1.5' type='player_joker_amount' value='2' text='bonus_joker'/>", 4);
    ASSERT_EQ(BonusCards(), (std::vector<int>{1, 2, 3, 4}));
    // Two bonus cards in one pair: one bonus.
    Pair(1, 2);
    EXPECT_EQ(Counter("player_joker_amount"), 2);
    EXPECT_EQ(ScorePopup::Calls(), (Log{"bonus Jokers +2"}));
    ASSERT_EQ(gameplay->GetScoreHistory().size(), 1u);
    EXPECT_EQ(gameplay->GetScoreHistory()[0].bonusType, "player_joker_amount");

    Command("level_undo");
    Settle();
    EXPECT_EQ(Counter("player_joker_amount"), 0);
    EXPECT_TRUE(gameplay->GetScoreHistory().empty());
    EXPECT_FALSE(CardById(1)->IsRemoved());
}

TEST_F(BonusTest, AClearingBonusRemovesEverySpecialCardOnceWithAPlainPartnerForTheOddOne) {
    Begin("<bonus probability='1.5' type='clear_specials' value='0' text=''/>", 1);
    const std::vector<int> bonus = BonusCards();
    ASSERT_EQ(bonus.size(), 1u);
    const std::vector<int> plain = PlainCards();
    ASSERT_EQ(plain.size(), 3u);
    // The bonus card and a plain partner: the three specials go, the third
    // with the first plain card still on the table.
    Pair(bonus[0], plain[0]);
    for (int id = 5; id <= 7; ++id) {
        EXPECT_TRUE(CardById(id)->IsRemoved()) << id;
        EXPECT_EQ(removals.removed[id], 1) << id;
    }
    EXPECT_TRUE(CardById(plain[1])->IsRemoved());
    EXPECT_EQ(removals.removed[plain[1]], 1);
    EXPECT_FALSE(CardById(plain[2])->IsRemoved());
    // Each removed pair scored: two specials, a special and a plain card,
    // then the played pair itself, newest last.
    std::vector<int32_t> points;
    for (const ScoreRecord& record : gameplay->GetScoreHistory()) points.push_back(record.points);
    EXPECT_EQ(points, (std::vector<int32_t>{50, 20, 10}));
    EXPECT_EQ(gameplay->GetScoreHistory().back().bonusType, "clear_specials");
    EXPECT_EQ(Stat("score_earned"), 80);
    // Every special card gone: the level has ended.
    EXPECT_NE(windows->FindOpen("gameplay_finish"), nullptr);
}

TEST_F(BonusTest, BeforeTheTutorialIsPassedAClearingDrawBecomesACounterBonus) {
    Begin("<bonus probability='1.5' type='clear_specials' value='0' text=''/>"
          "<bonus probability='0.5' type='player_undo_amount' value='3' text='bonus_undo'/>",
          4, false);
    Pair(1, 2);
    EXPECT_EQ(Counter("player_undo_amount"), 8);
    EXPECT_EQ(gameplay->GetScoreHistory().back().bonusType, "player_undo_amount");
    for (int id = 5; id <= 7; ++id) EXPECT_FALSE(CardById(id)->IsRemoved()) << id;
    EXPECT_EQ(ScorePopup::Calls(), (Log{"bonus Undos +3"}));
}

TEST_F(BonusTest, BeforeTheTutorialIsPassedATableWithoutCounterBonusesAwardsNothing) {
    Begin("<bonus probability='1.5' type='clear_specials' value='0' text=''/>", 4, false);
    Pair(1, 2);
    ASSERT_EQ(gameplay->GetScoreHistory().size(), 1u);
    EXPECT_EQ(gameplay->GetScoreHistory()[0].bonusType, "");
    for (int id = 5; id <= 7; ++id) EXPECT_FALSE(CardById(id)->IsRemoved()) << id;
    EXPECT_TRUE(ScorePopup::Calls().empty());
    EXPECT_EQ(Stat("score_earned"), 10);
}

TEST_F(BonusTest, ABonusOfBadSettingsGivesADefinedResult) {
    // No value and a text with directives of every kind: the value is 0 and
    // the text keeps what no argument fills.
    Begin("<bonus probability='7' type='player_shuffle_amount' text='%s %i %f %%'/>", 4);
    player->SetCounter("player_shuffle_amount", 1);
    Pair(1, 2);
    EXPECT_EQ(Counter("player_shuffle_amount"), 1);
    ASSERT_EQ(ScorePopup::Calls().size(), 1u);
    EXPECT_EQ(ScorePopup::Calls()[0].compare(0, 6, "bonus "), 0);
}

}  // namespace

namespace {

// A bonus text and the level's end share the one score popup: both are in
// its queue when the last pair also draws a bonus. The finish panel comes
// once, and the next level starts without one.
class LastPairBonusTest : public GameplayFixture {};

TEST_F(LastPairBonusTest, ABonusTextQueuedBeforeTheEndLeavesOneFinishPanel) {
    ReplaceSetting("pair", "bonuses", "<bonuses><bonus probability='1.5' type='player_money' value='5' text='bonus_money'/></bonuses>");
    Level first;
    first.cards = Row({2, 15}, {true, true});
    Level second;
    second.cards = Row({3, 16}, {true, true});
    WritePack({first, second});
    Start("pair");
    Open(0);
    // The pair is chosen and flies off; a bonus shows its text meanwhile.
    ClickCard(1);
    ClickCard(2);
    gameplay->ShowBonusText(L"+5", nullptr, nullptr);
    Settle();
    ASSERT_TRUE(CardById(1)->IsRemoved());
    ASSERT_NE(windows->FindOpen("gameplay_finish"), nullptr);
    Command("level_next_level");
    Settle();
    EXPECT_EQ(App()->GetPacks()->GetCurrentLevel(), 1);
    EXPECT_EQ(windows->FindOpen("gameplay_finish"), nullptr);
    EXPECT_FALSE(CardById(1)->IsRemoved());
}

}  // namespace
