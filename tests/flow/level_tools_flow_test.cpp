// A level's tools as a player uses them: moves taken back one by one with
// the HUD's undo until the table is dealt as it was, points and money with
// it; boosters bought from the HUD's buy buttons (and the money shop when
// the money is short) and from the shop opened over the level, then used;
// an extra slot bought and the next take dealt into it. The real game,
// driven frame by frame by pointer presses; every value is read from the
// game's objects after each deal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "flow_checks.h"
#include "game/core/player.h"
#include "game/screens/shop_window.h"
#include "game/screens/title.h"
#include "harness.h"
#include "shop_tiles.h"
#include "table_presses.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;

// What the player brings to the level: five undos, no joker and no shuffle
// (so the HUD offers both for sale), two slots, and money enough for an
// extra slot and both boosters. The trophy for 1000 money would pay a bonus
// that no undo takes back, so the moves stay below it.
constexpr int kMoney = 800;
constexpr int kUndos = 5;
constexpr int kTrophyMoney = 1000;
const char* const kHud = "HUD_BASE";

// The HUD_BASE widgets (hud_base.xml).
enum : int32_t {
    kUndo = 2, kJoker = 3, kBuyJoker = 4, kShuffle = 5, kBuyShuffle = 6, kShop = 7,
    kScoreLabel = 11, kMoneyLabel = 12, kUndoLabel = 13, kJokerLabel = 14, kShuffleLabel = 15,
    kJokerPrice = 16, kShufflePrice = 17,
};

gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }
int Counter(const char* key) { return Player()->GetCounter(key); }

// The current player as "players.save" holds it.
int Saved(const char* key) {
    KCPlayerList list;
    if (!list.Load(gcApp::Instance()->GetUserDataPath()) || !list.GetCurrent()) return -1;
    return static_cast<gPlayer_Solitaire*>(list.GetCurrent())->GetCounter(key);
}

KSM::KC_GUI_OBJECT* HudWidget(KCGameHarness& game, int32_t id) {
    KSM::KCWindow* hud = game.FindHud(kHud);
    return hud ? hud->GetGuiRoot()->FindById(id) : nullptr;
}

std::wstring HudText(KCGameHarness& game, int32_t id) {
    auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(HudWidget(game, id));
    return label ? label->GetText() : L"<none>";
}

bool HudVisible(KCGameHarness& game, int32_t id) {
    KSM::KC_GUI_OBJECT* widget = HudWidget(game, id);
    return widget && widget->IsVisible();
}

bool HudEnabled(KCGameHarness& game, int32_t id) {
    KSM::KC_GUI_OBJECT* widget = HudWidget(game, id);
    return widget && widget->IsEnabled();
}

// A pointer comes to rest on a button in more than one move (a button the
// pointer leaves takes the first for itself); a trophy popup closes first.
bool PressAt(KCGameHarness& game, const KSM::KS_POINT& at) {
    if (!game.WaitForTrophiesClosed()) return false;
    game.MoveTo(KSM::KS_POINT(at.x - 2, at.y));
    return game.ClickAt(at);
}

bool PressWorld(KCGameHarness& game, const KSM::KC_GUI_OBJECT* widget) {
    if (!widget) return false;
    const KSM::KS_TRANSFORM world = widget->GetTransform()->GetWorld();
    return PressAt(game, KSM::KS_POINT(static_cast<int32_t>(std::lround(world.position.x)),
                                       static_cast<int32_t>(std::lround(world.position.y))));
}

bool PressHud(KCGameHarness& game, int32_t id) {
    return game.WaitForTableAtRest() && PressWorld(game, HudWidget(game, id)) && game.WaitForTableAtRest();
}

bool PressWindow(KCGameHarness& game, const std::string& window, int32_t id) {
    KSM::KS_POINT at;
    return game.WaitForShown(window) && game.WidgetCentre(window, id, &at) && PressAt(game, at);
}

std::wstring ShopMoney(KCGameHarness& game) {
    auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(game.Widget("shop", SG_WINDOW_SHOP::kMoney));
    return label ? label->GetText() : L"<none>";
}

size_t CountCommand(KCGameHarness& game, const std::string& command) {
    const std::vector<std::string> commands = game.GetCommands();
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), command));
}

// --- the table as the player sees it ----------------------------------------------

// One card: which it is, its face, where it lies and how it is marked.
std::string Describe(const gcCard* card) {
    const KSM::KS_TRANSFORM& t = card->GetTransform();
    const double turn = 2.0 * 3.14159265358979;
    double angle = std::fmod(static_cast<double>(t.rotation.z), turn);
    if (angle < 0) angle += turn;
    if (angle > turn - 0.005) angle = 0;
    char text[160];
    std::snprintf(text, sizeof text, "%d=%d@%ld,%ld/%.2f%s%s%s%s", card->GetId(), card->GetValue(),
                  std::lround(t.position.x), std::lround(t.position.y), angle, card->ShowsFace() ? " face" : " back",
                  card->IsRemoved() ? " removed" : "", card->IsSelected() ? " selected" : "",
                  card->IsJoker() ? " joker" : "");
    return text;
}

std::string DescribePile(const char* name, gcCardPile& pile, bool seen = true) {
    std::string text = std::string(name) + ":";
    for (size_t i = 0; i < pile.GetCount(); ++i)
        text += " " + (seen ? Describe(pile.GetCard(i)) : std::to_string(pile.GetCard(i)->GetId()));
    return text + "\n";
}

// Every card of the table by id, then the stock bottom to top, the slots and
// the abyss (which lies off the screen, in whichever corner the last pair
// chose), and the tries.
std::string DescribeTable() {
    gcCardsBoard* board = flow::Board();
    if (!board) return "<no level>";
    std::vector<const gcCard*> cards(board->GetBoardCards().begin(), board->GetBoardCards().end());
    std::sort(cards.begin(), cards.end(), [](const gcCard* a, const gcCard* b) { return a->GetId() < b->GetId(); });
    std::string text;
    for (const gcCard* card : cards) text += Describe(card) + "\n";
    gcAddDeck& deck = board->GetAddDeck();
    text += DescribePile("stock", deck.GetStock());
    for (size_t i = 0; i < deck.GetSlotCount(); ++i) text += DescribePile(("slot " + std::to_string(i + 1)).c_str(), *deck.GetSlot(i));
    text += DescribePile("abyss", deck.GetDiscard(), false);
    return text + "tries " + std::to_string(deck.GetTries()) + "\n";
}

bool Rest(KCGameHarness& game) { return game.WaitForTableAtRest() && game.Frames(2) && game.WaitForTableAtRest(); }

// After a deal, a second longer: a table card that a dealt card would have
// matched shakes for that long before it stands in its place again.
bool RestAfterDeal(KCGameHarness& game) { return game.Frames(60) && Rest(game); }

int Stat(const char* key) { return flow::Gameplay()->GetStats().getInt(key); }

// What a player can see after a move, to be met again when it is undone.
struct KSMoment {
    std::string table;
    int score = 0;
    int money = 0;
};

KSMoment Now() { return {DescribeTable(), Stat("score_earned"), Counter("player_money")}; }

// A pair of playable cards, neither a bonus card (its bonus could clear
// cards that no undo brings back), whose points keep the money below the
// trophy; with `fromSlot` one of them a slot's top card when any is.
bool ChoosePair(bool fromSlot, gcCard** a, gcCard** b) {
    gcCardsBoard* board = flow::Board();
    const std::vector<gcCard*> tops = board->GetAddDeck().GetSlotTops();
    const std::vector<gcCard*> cards = flow::PlayableCards();
    int best = -1;
    for (size_t i = 0; i < cards.size(); ++i)
        for (size_t j = i + 1; j < cards.size(); ++j) {
            gcCard* x = cards[i];
            gcCard* y = cards[j];
            if (x->IsBonus() || y->IsBonus() || !board->GetDeck().CanPair(x, y)) continue;
            const int specials = int(x->IsSpecial()) + int(y->IsSpecial());
            if (Counter("player_money") + flow::Gameplay()->PointsFor(specials) >= kTrophyMoney) continue;
            const bool slot = std::count(tops.begin(), tops.end(), x) || std::count(tops.begin(), tops.end(), y);
            const int rank = (fromSlot && slot ? 10 : 0) + (2 - specials);
            if (rank > best) {
                best = rank;
                *a = x;
                *b = y;
            }
        }
    return best >= 0;
}

class LevelToolsFlow : public ::testing::Test {
protected:
    void SetUp() override {
        KCFlowFolders::Restore();
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_TRUE(game.WaitForShown("title"));
        ASSERT_NE(Player(), nullptr) << "the sample editions make a first player";
        Player()->SetPassedTutorial(true);
        Player()->SetCounter("player_money", kMoney);
        Player()->SetCounter("player_undo_amount", kUndos);
        Player()->SetCounter("player_joker_amount", 0);
        Player()->SetCounter("player_shuffle_amount", 0);
        ASSERT_EQ(Counter("player_slots_amount"), 2);
        // The title's Play, Normal, the first pack and its first level.
        ASSERT_TRUE(PressWindow(game, "title", SG_WINDOW_TITLE::kPlay));
        ASSERT_TRUE(PressWindow(game, "mode_select", 2));
        ASSERT_TRUE(game.WaitForShown("packs"));
        ASSERT_TRUE(flow::ClickPackTile(game, 0));
        ASSERT_TRUE(game.WaitForShown("levels"));
        ASSERT_TRUE(flow::ClickLevelTile(game, 0));
        ASSERT_TRUE(game.WaitUntil([] { return flow::Board() && flow::Board()->IsActive(); }));
        ASSERT_TRUE(Rest(game));
        ASSERT_TRUE(game.WaitUntil([this] { return !game.IsOpen("levels"); }));
        ASSERT_FALSE(flow::Board()->IsInputBlocked()) << "no lesson holds the table";
    }

    void TearDown() override {
        if (HasFailure() && game.IsRunning()) {
            std::string recent;
            const std::vector<std::string> commands = game.GetCommands();
            for (size_t i = commands.size() > 16 ? commands.size() - 16 : 0; i < commands.size(); ++i)
                recent += " " + commands[i];
            ADD_FAILURE() << "moves:" << m_log << "\nlast commands:" << recent << "\ntable:\n" << DescribeTable();
        }
    }

    // The shot of this moment, written and not one colour all over.
    void Shot(const std::string& name) {
        game.MoveTo(KSM::KS_POINT(1010, 600));
        ASSERT_TRUE(game.Flush());
        KSM::KS_IMAGE shot;
        ASSERT_TRUE(game.Screenshot(name, &shot)) << name;
        ASSERT_EQ(shot.width, 1024);
        ASSERT_EQ(shot.height, 768);
        size_t differ = 0;
        for (size_t i = 0; i < shot.pixels.size(); i += 97) differ += shot.pixels[i] != shot.pixels[0];
        EXPECT_GT(differ, shot.pixels.size() / 97 / 10) << name << " is blank";
    }

    void ExpectHudShows(int score, int money) {
        EXPECT_EQ(HudText(game, kScoreLabel), std::to_wstring(score));
        EXPECT_EQ(HudText(game, kMoneyLabel), std::to_wstring(money));
    }

    // A pair pressed card by card; false when none can be played.
    bool PlayPair(bool fromSlot) {
        gcCard* a = nullptr;
        gcCard* b = nullptr;
        if (!ChoosePair(fromSlot, &a, &b)) return false;
        m_log += " pair " + std::to_string(a->GetId()) + "+" + std::to_string(b->GetId());
        EXPECT_TRUE(flow::PressCard(game, a) && flow::PressCard(game, b));
        EXPECT_TRUE(Rest(game));
        EXPECT_TRUE(a->IsRemoved() && b->IsRemoved()) << Describe(a) << " " << Describe(b);
        return true;
    }

    void Take() {
        gcAddDeck& deck = flow::Board()->GetAddDeck();
        const size_t stock = deck.GetStock().GetCount();
        const size_t dealt = std::min(stock, deck.GetSlotCount());
        ASSERT_GT(stock, 0u);
        m_log += " take";
        ASSERT_TRUE(flow::PressStock(game));
        ASSERT_TRUE(RestAfterDeal(game));
        EXPECT_EQ(deck.GetStock().GetCount(), stock - dealt);
    }

    KCGameHarness game;
    std::string m_log;
};

// --- the whole story ----------------------------------------------------------------

TEST_F(LevelToolsFlow, FiveUndosBackToTheDealThenBoostersBoughtAndUsedAndAnExtraSlotDealtInto) {
    gcGameplay* level = flow::Gameplay();
    gcCardsBoard& board = level->GetBoard();
    gcAddDeck& deck = board.GetAddDeck();
    ASSERT_EQ(deck.GetSlotCount(), 2u);
    EXPECT_EQ(Stat("score_start"), kMoney);
    ExpectHudShows(0, kMoney);
    EXPECT_EQ(HudText(game, kUndoLabel), std::to_wstring(kUndos));
    EXPECT_TRUE(HudEnabled(game, kUndo));
    Shot("level_undo_dealt.png");

    // Five moves: pairs where the table has them, a take from the stock
    // second and last, and a slot's card played when one matches.
    std::vector<KSMoment> moments{Now()};
    const bool takes[] = {false, true, false, false, true};
    int pairs = 0;
    for (int move = 0; move < 5; ++move) {
        if (takes[move] || !PlayPair(move == 2)) {
            Take();
        } else {
            ++pairs;
        }
        moments.push_back(Now());
        EXPECT_EQ(Stat("actions"), move + 1);
        EXPECT_NE(moments[move + 1].table, moments[move].table) << "move " << move + 1 << " changed nothing";
    }
    ASSERT_GT(pairs, 0) << "the deal offered no pair:" << m_log;
    const int earned = Stat("score_earned");
    EXPECT_GT(earned, 0);
    EXPECT_EQ(Counter("player_money"), kMoney + earned) << "the points are money too";
    ExpectHudShows(earned, kMoney + earned);
    EXPECT_EQ(Saved("player_money"), kMoney + earned);
    EXPECT_EQ(Counter("player_undo_amount"), kUndos) << "moves use no undo";
    Shot("level_undo_played.png");

    // Five presses on the undo button take the moves back newest first.
    for (int undo = 1; undo <= 5; ++undo) {
        SCOPED_TRACE("undo " + std::to_string(undo));
        ASSERT_TRUE(PressHud(game, kUndo));
        ASSERT_TRUE(Rest(game));
        const KSMoment& before = moments[static_cast<size_t>(5 - undo)];
        EXPECT_EQ(DescribeTable(), before.table);
        EXPECT_EQ(Stat("score_earned"), before.score);
        EXPECT_EQ(Counter("player_money"), before.money);
        EXPECT_EQ(Stat("actions"), 5 - undo);
        EXPECT_EQ(Counter("player_undo_amount"), kUndos - undo);
        EXPECT_EQ(Counter("player_undo_counter"), undo);
        EXPECT_EQ(HudText(game, kUndoLabel), std::to_wstring(kUndos - undo));
        ExpectHudShows(before.score, before.money);
    }
    // Back at the deal: the same cards in the same places, the stock as
    // dealt, points and money as the level found them; no undo is left.
    EXPECT_EQ(DescribeTable(), moments.front().table);
    ExpectHudShows(0, kMoney);
    EXPECT_FALSE(HudEnabled(game, kUndo));
    // The last undo took a pair back, which saved the money.
    EXPECT_EQ(Saved("player_money"), kMoney);
    Shot("level_undo_back.png");
    // A sixth press finds the button disabled and changes nothing.
    ASSERT_TRUE(PressHud(game, kUndo));
    ASSERT_TRUE(Rest(game));
    EXPECT_EQ(DescribeTable(), moments.front().table);
    EXPECT_EQ(Counter("player_undo_counter"), kUndos);

    // The shop over the level: an extra slot, the step after two.
    game.ClearRecords();
    ASSERT_TRUE(PressHud(game, kShop));
    ASSERT_TRUE(game.WaitForShown("shop"));
    EXPECT_TRUE(level->IsPaused());
    EXPECT_EQ(ShopMoney(game), std::to_wstring(kMoney));
    ASSERT_TRUE(PressWindow(game, "shop", SG_WINDOW_SHOP::kNext));
    gPages_Shop_Item* slot = shop_tiles::Tile(game, "shop", "player_slots_amount");
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(game.WaitUntil([this] {
        auto* shop = dynamic_cast<SG_WINDOW_SHOP*>(game.Find("shop"));
        return shop->GetItemPages().GetCurrentPage() == 1 && !shop->GetItemPages().GetSlideEffect().IsMoving();
    }));
    const int slotPrice = slot->GetStoreItem() ? slot->GetStoreItem()->GetPrice() : -1;
    ASSERT_EQ(slotPrice, 500);
    EXPECT_TRUE(shop_tiles::BuyEnabled(slot));
    ASSERT_TRUE(PressWorld(game, shop_tiles::TileWidget(slot, gPages_Shop_Item::kBuy)));
    ASSERT_TRUE(game.Frames(2));
    int money = kMoney - slotPrice;
    EXPECT_EQ(CountCommand(game, "buy player_slots_amount"), 1u);
    EXPECT_EQ(Counter("player_slots_amount"), 3);
    EXPECT_EQ(Counter("player_money"), money);
    EXPECT_EQ(ShopMoney(game), std::to_wstring(money));
    EXPECT_EQ(slot->GetStoreItem()->GetPrice(), 1000) << "the next step is offered";
    EXPECT_FALSE(shop_tiles::BuyEnabled(slot));
    EXPECT_EQ(deck.GetSlotCount(), 3u) << "the table has the slot at once";
    Shot("level_undo_shop.png");
    ASSERT_TRUE(PressWindow(game, "shop", SG_WINDOW_SHOP::kClose));
    ASSERT_TRUE(game.WaitForGone("shop"));
    ASSERT_TRUE(Rest(game));
    EXPECT_FALSE(level->IsPaused());
    // The purchase saved the undos spent too.
    EXPECT_EQ(Saved("player_slots_amount"), 3);
    EXPECT_EQ(Saved("player_money"), money);
    EXPECT_EQ(Saved("player_undo_amount"), 0);
    EXPECT_EQ(Saved("player_undo_counter"), kUndos);
    ExpectHudShows(0, money);

    // The HUD's buy buttons, with money enough: a shuffle and a joker.
    EXPECT_TRUE(HudVisible(game, kBuyShuffle));
    EXPECT_EQ(HudText(game, kShufflePrice), L"100");
    EXPECT_FALSE(HudEnabled(game, kShuffle));
    ASSERT_TRUE(PressHud(game, kBuyShuffle));
    money -= 100;
    EXPECT_EQ(CountCommand(game, "buy_force player_shuffle_amount"), 1u);
    EXPECT_EQ(Counter("player_shuffle_amount"), 1);
    EXPECT_FALSE(HudVisible(game, kBuyShuffle));
    EXPECT_FALSE(HudVisible(game, kShufflePrice));
    EXPECT_TRUE(HudEnabled(game, kShuffle));
    EXPECT_EQ(HudText(game, kShuffleLabel), L"1");
    EXPECT_EQ(HudText(game, kJokerPrice), L"150");
    ASSERT_TRUE(PressHud(game, kBuyJoker));
    money -= 150;
    EXPECT_EQ(Counter("player_joker_amount"), 1);
    EXPECT_FALSE(HudVisible(game, kBuyJoker));
    EXPECT_TRUE(HudEnabled(game, kJoker));
    EXPECT_EQ(HudText(game, kJokerLabel), L"1");
    EXPECT_EQ(Counter("player_money"), money);
    ExpectHudShows(0, money);
    EXPECT_FALSE(game.IsOpen("shop_money")) << "nothing was short";
    EXPECT_EQ(Saved("player_shuffle_amount"), 1);
    EXPECT_EQ(Saved("player_joker_amount"), 1);
    EXPECT_EQ(Saved("player_money"), money);

    // The shuffle: the same cards in the same places, their values dealt anew.
    std::vector<int32_t> values;
    board.GetDeck().GetValues(values);
    const std::string shuffled = DescribeTable();
    ASSERT_TRUE(PressHud(game, kShuffle));
    ASSERT_TRUE(Rest(game));
    EXPECT_EQ(Counter("player_shuffle_amount"), 0);
    EXPECT_EQ(Counter("player_shuffle_counter"), 1);
    EXPECT_TRUE(HudVisible(game, kBuyShuffle)) << "none left: for sale again";
    std::vector<int32_t> after;
    board.GetDeck().GetValues(after);
    EXPECT_NE(after, values);
    std::sort(values.begin(), values.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, values) << "the same values, shuffled";
    EXPECT_NE(DescribeTable(), shuffled);
    for (const gcCard* card : board.GetBoardCards()) EXPECT_FALSE(card->IsRemoved()) << Describe(card);

    // A take deals into all three slots.
    Take();
    ASSERT_EQ(deck.GetSlotCount(), 3u);
    gcCard* extra = deck.GetSlot(2)->GetTop();
    ASSERT_NE(extra, nullptr) << "the extra slot was dealt into";
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(deck.GetSlot(i)->GetCount(), 1u) << "slot " << i + 1;
    EXPECT_TRUE(extra->ShowsFace());
    Shot("level_undo_extra_slot.png");

    // The joker on the extra slot's card, which then pairs with a table card.
    gcCard* partner = nullptr;
    for (gcCard* card : board.GetBoardCards())
        if (!card->IsRemoved() && card->ShowsFace() && !card->IsBonus()) partner = card;
    ASSERT_NE(partner, nullptr);
    ASSERT_TRUE(PressHud(game, kJoker));
    EXPECT_TRUE(level->IsJokerArmed());
    ASSERT_TRUE(flow::PressCard(game, extra));
    EXPECT_TRUE(extra->IsJoker());
    EXPECT_FALSE(level->IsJokerArmed());
    EXPECT_EQ(Counter("player_joker_amount"), 0);
    EXPECT_EQ(Counter("player_joker_counter"), 1);
    EXPECT_TRUE(HudVisible(game, kBuyJoker)) << "none left: for sale again";
    m_log += " joker " + std::to_string(extra->GetId()) + "+" + std::to_string(partner->GetId());
    ASSERT_TRUE(flow::PressCard(game, partner));
    ASSERT_TRUE(Rest(game));
    EXPECT_TRUE(extra->IsRemoved());
    EXPECT_TRUE(partner->IsRemoved());
    EXPECT_EQ(deck.GetSlot(2)->GetCount(), 0u);
    EXPECT_TRUE(deck.GetDiscard().Holds(extra));
    const int points = Stat("score_earned");
    EXPECT_GT(points, 0);
    money += points;
    EXPECT_EQ(Counter("player_money"), money);
    ExpectHudShows(points, money);

    // Short of a joker's price, the HUD's buy button offers the money shop.
    ASSERT_LT(money, 150);
    game.ClearRecords();
    ASSERT_TRUE(PressHud(game, kBuyJoker));
    ASSERT_TRUE(game.WaitForShown("shop_money"));
    EXPECT_EQ(CountCommand(game, "buy_force player_joker_amount"), 1u);
    EXPECT_EQ(Counter("player_joker_amount"), 0);
    EXPECT_EQ(Counter("player_money"), money);
    EXPECT_TRUE(level->IsPaused());
    Shot("level_undo_money_shop.png");
    ASSERT_TRUE(PressWindow(game, "shop_money", SG_WINDOW_SHOP::kClose));
    ASSERT_TRUE(game.WaitForGone("shop_money"));
    ASSERT_TRUE(Rest(game));

    // What the profiles file keeps of it all.
    const std::pair<const char*, int> kept[] = {
        {"player_money", money},      {"player_slots_amount", 3},   {"player_joker_amount", 0},
        {"player_joker_counter", 1},  {"player_shuffle_amount", 0}, {"player_shuffle_counter", 1},
        {"player_undo_amount", 0},    {"player_undo_counter", kUndos}, {"player_undo_bought", 0},
    };
    for (const auto& [key, value] : kept) EXPECT_EQ(Saved(key), value) << key;
    flow_checks::ExpectSettled(game, "after the level's tools");
}

// A take from the empty stock starts a new try, gathering the slots' cards
// back onto the stock; the undo flies each back to its slot, in its place.
TEST_F(LevelToolsFlow, AnUndoneNewTryPutsEverySlotBackAsItWas) {
    gcAddDeck& deck = flow::Board()->GetAddDeck();
    while (deck.GetStock().GetCount() > 0) Take();
    ASSERT_GE(deck.GetSlot(0)->GetCount(), 2u) << "a slot holds cards one over the other";
    const std::string before = DescribeTable();
    Shot("level_undo_slots_full.png");
    ASSERT_TRUE(game.ClickStock());
    ASSERT_TRUE(RestAfterDeal(game));
    ASSERT_EQ(deck.GetTries(), 2);
    EXPECT_EQ(deck.GetSlot(0)->GetCount(), 0u);
    ASSERT_TRUE(PressHud(game, kUndo));
    ASSERT_TRUE(Rest(game));
    EXPECT_EQ(DescribeTable(), before);
    EXPECT_EQ(Counter("player_undo_amount"), kUndos - 1);
    flow_checks::ExpectSettled(game, "after the undone try");
}

}  // namespace
