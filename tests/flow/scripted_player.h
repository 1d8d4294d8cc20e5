#pragma once
// A player that finishes a level the way a person at the table would: it
// reads the table through the game's own objects (the cards on the table
// with their values and marks, the stock, the slots, the tries, the chain's
// current card), plans with the deck's own matching rules, and plays each
// move as a press and release of the pointer on a card, on the stock or on a
// booster button of the HUD, waiting after each move until nothing flies.
//
// The plan is a depth-first search with a visited set over pairs (or chain
// steps), takes from the stock and jokers. Every value may be read, covered
// cards and the stock included; values are read again after every deal, and
// whenever the table is not what the plan expected (a bonus, a shuffle) the
// player reads it anew and plans again. A shuffle is the last resort.
//
//   flow::KCScriptedPlayer player(game);
//   ASSERT_TRUE(player.PlayLevel()) << player.GetLog();

#include <cstdint>
#include <string>
#include <vector>

class gcCard;
class gcCardsBoard;
class gcGameplay;

namespace flow {

class KCGameHarness;

// The edition the next game starts in ("pair", "chain", "bowling"): the
// Resources' "game.plist" names it.
void UseEdition(const std::string& edition);

// What the player aims at in one level of the bowling edition: the pins
// (special cards) of each ball in order, e.g. {10} a strike, {6, 4} a spare,
// {3, 4} an open frame, {10, 7, 3} a tenth frame of three balls. Empty: the
// best the table allows (all specials in as few tries as possible).
using KSBallPattern = std::vector<int32_t>;

class KCScriptedPlayer {
public:
    explicit KCScriptedPlayer(KCGameHarness& game);

    // Plays the level in play until its finish panel is shown; false when
    // the level could not be played to its end (see GetLog()).
    bool PlayLevel(const KSBallPattern& pattern = KSBallPattern());

    // The level in play, or null.
    static gcGameplay* Gameplay();
    // Nothing of the table moves, nothing blocks its input, and no window
    // over the level is coming or going.
    static bool TableAtRest();
    // The level takes a press: its table's own cards stand still (cards
    // may still fly to or from the add deck's piles).
    static bool TakesInput();

    const std::string& GetLog() const { return m_log; }
    int GetMoves() const { return m_moves; }
    int GetShuffles() const { return m_shuffles; }
    int GetJokers() const { return m_jokers; }
    int GetPlans() const { return m_plans; }

private:
    struct Plan;
    bool PlayTable(const KSBallPattern& pattern);
    bool ClickCard(const gcCard* card);
    bool ClickStock();
    bool ClickHud(int32_t widget);
    bool Shuffle();
    bool WaitForRest();
    // Until the level takes a press and these cards stand still.
    bool WaitForInput(const gcCard* a, const gcCard* b);
    bool LevelOver() const;
    void Note(const std::string& line);

    KCGameHarness& m_game;
    std::string m_log;
    int m_moves = 0;
    int m_shuffles = 0;
    int m_jokers = 0;
    int m_plans = 0;
    bool m_gaveUp = false;
};

}  // namespace flow
