/*
 * Plays a level of the running game with pointer clicks, following plans found by search.
 * PlayLevel repeats rounds of PlayTable: a round waits for rest, copies the live cards into a
 * KSTable, and lets KCPlanner search that copy depth first for moves that meet the KSGoal. The
 * moves are then clicked in order, each also applied to an expected state that is compared with a
 * fresh reading of the table. Where the two differ, the round ends and the next one plans anew.
 * Cards are named by their index in the KSTable, so moves and states only mean something beside
 * that list.
 */
#include "scripted_player.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <regex>
#include <sstream>
#include <unordered_set>

#include "engine/gui/gui_object.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/play/gameplay.h"
#include "game/play/score_line.h"
#include "harness.h"

namespace flow {

namespace {

// ---------------------------------------------------------------- the model

// One card as the plan sees it: a table card with the cards that cover it,
// or a card of the add deck.
struct KSCard {
    gcCard* card = nullptr;
    bool table = false;
    bool special = false;
    bool bonus = false;
    std::vector<int> over;   // table cards lying on it
    std::vector<int> under;  // table cards it lies on
};

// What the moves change, kept apart from KSCard so that the search can copy one state per branch.
// In removed, 0 is a card in play; a table card that has left has 1, and so has a deck card lying
// in neither the stock nor a slot. A table card chained onto the first slot has 1 and is listed in
// that slot as well.
struct KSState {
    std::vector<uint8_t> removed;  // per card
    std::vector<int> stock;        // bottom to top
    std::vector<std::vector<int>> slots;
    int tries = 1;
    int jokers = 0;
    int current = -1;  // the chain's card to follow
    int specials = 0;  // special cards off this table
    bool ended = false;  // the last try ran out as the pattern wanted

    // Compares what the next clicks depend on. specials is left out because it follows from
    // removed, ended because ReadTable does not set it, and jokers so that a differing count alone
    // does not force a new plan.
    bool SameTable(const KSState& other) const {
        return removed == other.removed && stock == other.stock && slots == other.slots && tries == other.tries &&
               current == other.current;
    }
    // The visited set knows a state by this string. Card numbers and counts take two bytes, low
    // byte first, so card 300 is written as 44 and 1; they must stay below 65536 to remain
    // distinct. specials needs no place here, since equal removed bytes give an equal count.
    std::string Key() const {
        std::string key(removed.begin(), removed.end());
        auto add = [&key](int v) {
            key.push_back(static_cast<char>(v & 0xFF));
            key.push_back(static_cast<char>((v >> 8) & 0xFF));
        };
        key.push_back('|');
        for (int c : stock) add(c);
        for (const std::vector<int>& slot : slots) {
            key.push_back('|');
            for (int c : slot) add(c);
        }
        key.push_back('|');
        add(tries);
        add(jokers);
        // Shifted by one so that no current card, -1, is written as 0.
        add(current + 1);
        return key;
    }
};

enum class KEMove { kPair, kTake, kJokerPair, kChain, kJokerChain };

// a and b are card indexes. A take leaves both at -1 and a chain move fills only a, so code that
// looks cards up must test for -1 first.
struct KSMove {
    KEMove kind = KEMove::kTake;
    int a = -1;
    int b = -1;
};

// What a search is allowed and what it aims at.
struct KSGoal {
    // Chain play puts single table cards onto the current card; without it cards leave in pairs.
    // The flag decides which move kinds are valid, and it also rules out further tries.
    bool chain = false;
    int maxTries = 1;
    int tryLimit = 1;  // free aim: the goal within this many tries
    int total = 0;     // special cards of the level
    std::vector<int32_t> targets;  // pins per try of this table; empty: free aim
    // PlayTable sets it to 3 less the balls thrown before this table. With one ball thrown and the
    // table on its first try that is 3 - (1 - 0) = 2; once the table itself has used a ball, with
    // one thrown in all and the try at 2, it is 3 - (1 - 1) = 3. The default 0 matches no try, as
    // tries count from 1.
    int lastTry = 0;  // a bowling frame's last ball falls in this try: its stock ends the level
    bool jokers = false;
    bool avoidBonus = false;
};

// Holds the rules of the game as the plan knows them and searches over them. The cards and the
// deck are kept by reference and must outlive the planner; the goal is copied. The node count and
// the visited states carry on from one Search to the next, so PlayTable makes a new planner for
// each attempt.
class KCPlanner {
public:
    KCPlanner(const std::vector<KSCard>& cards, const gcDeck& deck, const KSGoal& goal, size_t nodeLimit)
        : m_cards(cards), m_deck(deck), m_goal(goal), m_limit(nodeLimit) {}

    bool Search(const KSState& start) {
        m_path.clear();
        m_best.clear();
        m_bestSpecials = -1;
        KSState s = start;
        // On success Dfs leaves the moves in m_path, where GetPath reads them; on failure it has
        // unwound the path and only GetBest is of use.
        return Dfs(s);
    }
    const std::vector<KSMove>& GetPath() const { return m_path; }
    const std::vector<KSMove>& GetBest() const { return m_best; }
    size_t GetNodes() const { return m_nodes; }

    // The state after the move.
    void Apply(KSState& s, const KSMove& m) const {
        switch (m.kind) {
            case KEMove::kJokerPair:
                --s.jokers;
                [[fallthrough]];
            case KEMove::kPair:
                // Table cards are marked and counted; a card played from a slot must also come off
                // its top, which bares the card below for the next move. Table cards match no slot
                // top here, so the inner loop leaves the slots alone for them.
                for (int c : {m.a, m.b}) {
                    s.removed[size_t(c)] = 1;
                    s.specials += m_cards[size_t(c)].special ? 1 : 0;
                    for (std::vector<int>& slot : s.slots)
                        if (!slot.empty() && slot.back() == c) slot.pop_back();
                }
                break;
            case KEMove::kJokerChain:
                --s.jokers;
                [[fallthrough]];
            case KEMove::kChain:
                s.removed[size_t(m.a)] = 1;
                s.specials += m_cards[size_t(m.a)].special ? 1 : 0;
                s.slots[0].push_back(m.a);
                s.current = m.a;
                break;
            case KEMove::kTake:
                // One take deals a card to each slot in turn while the stock lasts. With stock 4,
                // 7, 9 (9 on top) and two slots, 9 goes to the first and 7 to the second, making 7
                // current; the next take puts 4 on the first slot and stops.
                if (!s.stock.empty()) {
                    for (std::vector<int>& slot : s.slots) {
                        if (s.stock.empty()) break;
                        slot.push_back(s.stock.back());
                        s.stock.pop_back();
                        s.current = slot.back();
                    }
                } else if (s.tries < m_goal.maxTries && s.tries != m_goal.lastTry && !m_goal.chain) {
                    // A new try: each slot, from the first, flies back onto the
                    // stock from its top card down.
                    ++s.tries;
                    // The order decides what the next try deals. Slots holding 9, 4 and 7, bottom
                    // to top, give the stock 4, 9, 7, so 7 is dealt first. It has to match the
                    // flight in the game, or the plan breaks at the first new try.
                    for (std::vector<int>& slot : s.slots) {
                        for (auto it = slot.rbegin(); it != slot.rend(); ++it) s.stock.push_back(*it);
                        slot.clear();
                    }
                } else {
                    // Reached when the stock is empty and no further try is open. TakeAllowed lets
                    // a plan come here only with a pattern whose pins so far are met, which is why
                    // Success accepts an ended state.
                    s.ended = true;
                }
                break;
        }
    }

    // Whether the move can be played in that state.
    bool Valid(const KSState& s, const KSMove& m) const {
        if (s.ended) return false;
        // A table card is playable when nothing covers it. A deck card must be the top of a slot,
        // and counts only in pair play; cards still in the stock are not playable.
        auto playable = [&](int c) {
            if (m_cards[size_t(c)].table) return Free(s, c);
            for (const std::vector<int>& slot : s.slots)
                if (!slot.empty() && slot.back() == c) return !m_goal.chain;
            return false;
        };
        switch (m.kind) {
            case KEMove::kPair:
            case KEMove::kJokerPair:
                if (m_goal.chain || m.a == m.b || !playable(m.a) || !playable(m.b) || !Allowed(s, m.a, m.b)) return false;
                return m.kind == KEMove::kJokerPair ? s.jokers > 0
                                                    : m_deck.CanPair(m_cards[size_t(m.a)].card, m_cards[size_t(m.b)].card);
            case KEMove::kChain:
            case KEMove::kJokerChain:
                if (!m_goal.chain || s.current < 0 || !m_cards[size_t(m.a)].table || !Free(s, m.a) || !Allowed(s, m.a, -1))
                    return false;
                return m.kind == KEMove::kJokerChain
                           ? s.jokers > 0
                           : m_deck.CanChain(m_cards[size_t(s.current)].card, m_cards[size_t(m.a)].card);
            case KEMove::kTake: return TakeAllowed(s);
        }
        return false;
    }

    // Leaves out every move the goal does not need: each is dropped in turn
    // when the rest still plays to the goal.
    std::vector<KSMove> Shorten(const KSState& start, std::vector<KSMove> path) const {
        // Works from the last move back, so erasing one leaves the indexes still to be visited
        // unchanged: dropping index 3 of five moves makes index 2 the next to try. Each trial
        // replays the whole path from the start, because a dropped take or pair can make later
        // moves invalid.
        for (size_t i = path.size(); i-- > 0;) {
            std::vector<KSMove> shorter = path;
            shorter.erase(shorter.begin() + long(i));
            if (Reaches(start, shorter)) path = shorter;
        }
        return path;
    }
    bool Reaches(const KSState& start, const std::vector<KSMove>& path) const {
        KSState s = start;
        for (const KSMove& m : path) {
            // Meeting the goal with moves left over also fails, so a path that passes must end
            // exactly on the move that reaches it. An empty path passes if the start already meets
            // the goal.
            if (Success(s) || !Valid(s, m)) return false;
            Apply(s, m);
        }
        return Success(s);
    }

private:
    // The special cards that should be gone by the end of that try. With targets 3 and 4 the first
    // try gives 3, the second 7, and any later one stays at 7 because the count is clamped to the
    // list.
    int Cumulative(int tries) const {
        const size_t n = std::min(m_goal.targets.size(), size_t(std::max(tries, 0)));
        return std::accumulate(m_goal.targets.begin(), m_goal.targets.begin() + long(n), 0);
    }
    bool Pattern() const { return !m_goal.targets.empty(); }

    bool Success(const KSState& s) const {
        // In free aim it is enough that all special cards are gone. With a pattern they must go in
        // its last try, since clearing the table sooner would record fewer balls than the pattern
        // lists.
        if (s.ended) return true;
        if (s.specials < m_goal.total) return false;
        return !Pattern() || s.tries == int(m_goal.targets.size());
    }

    bool Free(const KSState& s, int c) const {
        if (s.removed[size_t(c)]) return false;
        for (int o : m_cards[size_t(c)].over)
            if (!s.removed[size_t(o)]) return false;
        return true;
    }
    // Table cards that lose their last cover when these leave.
    int Uncovers(const KSState& s, int a, int b) const {
        // Used only to rank moves, where opening the table counts in a move's favour. The two
        // leaving cards are treated as gone although the state still has them. A card that lay
        // under both is met once through each, and so adds 2.
        int n = 0;
        for (int c : {a, b}) {
            if (c < 0) continue;
            for (int u : m_cards[size_t(c)].under) {
                bool open = true;
                for (int o : m_cards[size_t(u)].over)
                    if (o != a && o != b && !s.removed[size_t(o)]) open = false;
                n += open ? 1 : 0;
            }
        }
        return n;
    }
    int Specials(int a, int b) const {
        return (a >= 0 && m_cards[size_t(a)].special ? 1 : 0) + (b >= 0 && m_cards[size_t(b)].special ? 1 : 0);
    }
    bool Allowed(const KSState& s, int a, int b) const {
        // Applies to both modes; chain moves pass -1 for b. With a pattern a move may not take the
        // count past the sum for the current try: at 6 special cards gone and a sum of 7, a pair
        // of two special cards is refused while a pair with one is allowed.
        if (m_goal.avoidBonus && ((a >= 0 && m_cards[size_t(a)].bonus) || (b >= 0 && m_cards[size_t(b)].bonus)))
            return false;
        return !Pattern() || s.specials + Specials(a, b) <= Cumulative(s.tries);
    }
    bool TakeAllowed(const KSState& s) const {
        // While the stock holds cards a take merely deals. Everything below concerns an empty
        // stock, where the same press starts a new try or ends the level.
        if (!s.stock.empty()) return true;
        if (m_goal.chain) return false;
        // The frame's last ball ends the level with its stock: no goal there.
        if (!Pattern()) return s.tries < m_goal.tryLimit && s.tries != m_goal.lastTry;
        // A ball is closed when its stock runs out, so its pins must be exact by then. With
        // targets 3 and 4, the first try may be left with 3 special cards gone, but not with 2.
        if (s.specials != Cumulative(s.tries)) return false;
        if (s.tries < int(m_goal.targets.size())) return s.tries < m_goal.maxTries;
        // The pattern's last ball of this table leaves pins standing: the
        // level ends when the last try runs out, or the frame's last ball.
        return (s.tries == m_goal.maxTries || s.tries == m_goal.lastTry) && s.specials < m_goal.total;
    }

    // Lists the legal moves, most promising first, which matters because the node limit often
    // decides how far a search gets. Matches start from 1000, a take is 0 and joker moves start
    // from -1000, so jokers are tried after everything else. Two special table cards that open one
    // more score 1000 + 20 + 3 + 1 = 1024 as a match and -976 as a joker pair.
    std::vector<KSMove> Moves(const KSState& s) const {
        struct Scored {
            int score;
            KSMove move;
        };
        std::vector<Scored> moves;
        std::vector<int> playable;
        if (!m_goal.chain) {
            for (size_t c = 0; c < m_cards.size(); ++c)
                if (m_cards[c].table && Free(s, int(c))) playable.push_back(int(c));
            for (const std::vector<int>& slot : s.slots)
                if (!slot.empty()) playable.push_back(slot.back());
            for (size_t i = 0; i < playable.size(); ++i) {
                for (size_t j = i + 1; j < playable.size(); ++j) {
                    const int a = playable[i], b = playable[j];
                    if (!Allowed(s, a, b)) continue;
                    const bool match = m_deck.CanPair(m_cards[size_t(a)].card, m_cards[size_t(b)].card);
                    const int score = 10 * Specials(a, b) + 3 * Uncovers(s, a, b) +
                                      (m_cards[size_t(a)].table && m_cards[size_t(b)].table ? 1 : 0);
                    if (match)
                        moves.push_back({1000 + score, {KEMove::kPair, a, b}});
                    else if (m_goal.jokers && s.jokers > 0 && Specials(a, b) > 0)
                        moves.push_back({score - 1000, {KEMove::kJokerPair, a, b}});
                }
            }
        } else if (s.current >= 0) {
            for (size_t c = 0; c < m_cards.size(); ++c) {
                const int a = int(c);
                if (!m_cards[c].table || !Free(s, a) || !Allowed(s, a, -1)) continue;
                const int score = 10 * Specials(a, -1) + 3 * Uncovers(s, a, -1);
                if (m_deck.CanChain(m_cards[size_t(s.current)].card, m_cards[c].card))
                    moves.push_back({1000 + score, {KEMove::kChain, a, -1}});
                else if (m_goal.jokers && s.jokers > 0)
                    moves.push_back({score - 1000, {KEMove::kJokerChain, a, -1}});
            }
        }
        if (TakeAllowed(s)) moves.push_back({0, {KEMove::kTake, -1, -1}});
        // The stable sort keeps equal scores in the order they were listed, so the same table
        // gives the same plan on each run.
        std::stable_sort(moves.begin(), moves.end(), [](const Scored& x, const Scored& y) { return x.score > y.score; });
        std::vector<KSMove> out;
        out.reserve(moves.size());
        for (const Scored& m : moves) out.push_back(m.move);
        return out;
    }

    bool Dfs(const KSState& s) {
        // The goal is tested before the limit, so a state that meets it counts even when the nodes
        // are used up.
        if (Success(s)) return true;
        if (s.ended || m_nodes >= m_limit) return false;
        ++m_nodes;
        // The same cards reached by another order of moves lead to the same outcomes, so a state
        // is explored once. A repeat has already been counted as a node.
        if (!m_visited.insert(s.Key()).second) return false;
        // Remembers the first path that reached each new highest number of special cards;
        // PlayTable falls back on it when no plan is found.
        if (s.specials > m_bestSpecials) {
            m_bestSpecials = s.specials;
            m_best = m_path;
        }
        for (const KSMove& m : Moves(s)) {
            KSState next = s;
            Apply(next, m);
            m_path.push_back(m);
            if (Dfs(next)) return true;
            m_path.pop_back();
            // Once the limit is hit the siblings are skipped too, so the whole recursion unwinds
            // at once.
            if (m_nodes >= m_limit) return false;
        }
        return false;
    }

    const std::vector<KSCard>& m_cards;
    const gcDeck& m_deck;
    KSGoal m_goal;
    size_t m_limit;
    size_t m_nodes = 0;
    std::unordered_set<std::string> m_visited;
    std::vector<KSMove> m_path;
    std::vector<KSMove> m_best;
    int m_bestSpecials = -1;
};

// The table as the game holds it now.
struct KSTable {
    std::vector<KSCard> cards;
    KSState state;
    std::map<const gcCard*, int> index;
};

// Copies the live table into indexes. Level cards come first, then the deck's other cards, in the
// order the board lists them; states from two readings can be compared only because that order is
// the same in both.
KSTable ReadTable(gcGameplay& gameplay) {
    KSTable t;
    gcCardsBoard& board = gameplay.GetBoard();
    gcAddDeck& add = board.GetAddDeck();
    std::map<int32_t, int> byId;
    for (gcCard* card : board.GetLevelCards()) {
        KSCard c;
        c.card = card;
        c.table = true;
        c.special = card->IsSpecial();
        c.bonus = card->IsBonus();
        t.index[card] = int(t.cards.size());
        byId[card->GetLevelDesc().id] = int(t.cards.size());
        t.cards.push_back(c);
    }
    // Covers are linked in a second pass, since a card may name one that comes later in the list.
    // Ids that belong to no level card are skipped, and each link is entered on both sides so that
    // over and under agree.
    for (KSCard& c : t.cards)
        for (int32_t id : c.card->GetLevelDesc().over) {
            auto it = byId.find(id);
            if (it == byId.end()) continue;
            c.over.push_back(it->second);
            t.cards[size_t(it->second)].under.push_back(t.index[c.card]);
        }
    for (gcCard* card : board.GetDeck().GetCards()) {
        if (t.index.count(card)) continue;
        KSCard c;
        c.card = card;
        t.index[card] = int(t.cards.size());
        t.cards.push_back(c);
    }
    KSState& s = t.state;
    // All cards start as out of play, and those found on the table, in a slot or in the stock are
    // then cleared. A table card lying in a slot keeps whatever IsRemoved said, as it does after a
    // chain move in Apply.
    s.removed.assign(t.cards.size(), 1);
    for (const KSCard& c : t.cards)
        if (c.table && !c.card->IsRemoved()) s.removed[size_t(t.index[c.card])] = 0;
    // Looking up with brackets would give index 0 for an unlisted card, so both listing loops have
    // to run before the piles are read.
    for (const gcCardPile::Entry& e : add.GetStock().GetEntries()) s.stock.push_back(t.index[e.card]);
    for (size_t i = 0; i < add.GetSlotCount(); ++i) {
        s.slots.emplace_back();
        for (const gcCardPile::Entry& e : add.GetSlot(i)->GetEntries()) {
            const int c = t.index[e.card];
            s.slots.back().push_back(c);
            if (!t.cards[size_t(c)].table) s.removed[size_t(c)] = 0;
        }
    }
    for (int c : s.stock) s.removed[size_t(c)] = 0;
    s.tries = add.GetTries();
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    s.jokers = player ? player->GetCounter("player_joker_amount") : 0;
    const gcCard* current = board.GetDeck().GetCurrentCard();
    s.current = current && t.index.count(current) ? t.index[current] : -1;
    for (const KSCard& c : t.cards)
        if (c.table && c.special && c.card->IsRemoved()) ++s.specials;
    return t;
}

// The pins this table still has to give, ball by ball: a table lasts until
// its special cards are all gone or its tries are used up.
std::vector<int32_t> TableTargets(const KSBallPattern& pattern, size_t ballsSoFar, int total, int maxTries,
                                  size_t* firstBall) {
    // Cuts the pattern into tables and returns the one that ball number ballsSoFar falls in. With
    // 7, 3, 10, 2, ten special cards and two tries the tables are 7 3, then 10, then 2; after two
    // balls the answer is 10. After one ball it is still 7 3, whole, because Cumulative counts
    // from the table's first try. total and maxTries must be at least 1, or a pass takes no ball
    // and the loop stands still.
    size_t start = 0;
    while (start < pattern.size()) {
        size_t end = start;
        int sum = 0;
        while (end < pattern.size() && sum < total && int(end - start) < maxTries) sum += pattern[end++];
        if (ballsSoFar < end) {
            *firstBall = start;
            return std::vector<int32_t>(pattern.begin() + long(start), pattern.begin() + long(end));
        }
        start = end;
    }
    // The pattern is used up, and an empty list turns the rest of the level into free aim.
    return {};
}

// The numbers are indexes into the table read for the plan, not the card ids of the level file.
std::string Describe(const KSMove& m) {
    std::ostringstream out;
    switch (m.kind) {
        case KEMove::kPair: out << "pair " << m.a << "+" << m.b; break;
        case KEMove::kJokerPair: out << "joker pair " << m.a << "+" << m.b; break;
        case KEMove::kChain: out << "chain " << m.a; break;
        case KEMove::kJokerChain: out << "joker chain " << m.a; break;
        case KEMove::kTake: out << "take"; break;
    }
    return out.str();
}

KSM::KS_POINT Round(const KSM::KS_VECTOR2& v) {
    return KSM::KS_POINT(static_cast<int32_t>(std::lround(v.x)), static_cast<int32_t>(std::lround(v.y)));
}

// Bounds the states one search may enter, repeats included, and with them the depth of the
// recursion.
constexpr size_t kNodeLimit = 40000;
constexpr int kWaitFrames = 60 * 60;

}  // namespace

// ---------------------------------------------------------------- the player

void UseEdition(const std::string& edition) {
    const std::string settings = KCFlowFolders::Read(KCFlowFolders::Resources() + "/game.plist");
    // If the key is not in the settings, the text is written back unchanged. The edition becomes
    // part of a replacement pattern, so a dollar sign in it would be read as a reference and not
    // as text.
    KCFlowFolders::Write("game.plist",
                         std::regex_replace(settings, std::regex("<key>edition</key>\\s*<string>[^<]*</string>"),
                                            "<key>edition</key>\n\t<string>" + edition + "</string>"));
}

KCScriptedPlayer::KCScriptedPlayer(KCGameHarness& game) : m_game(game) {}

gcGameplay* KCScriptedPlayer::Gameplay() {
    gcApp* app = gcApp::Instance();
    gcGame* game = app ? app->GetGame() : nullptr;
    return game ? dynamic_cast<gcGameplay*>(game->GetGameplayController()) : nullptr;
}

// The weaker of the two readiness tests: cards of the stock, slots and discard may still be
// flying, so the next click need not wait for them. WaitForInput adds the check on the cards about
// to be clicked.
bool KCScriptedPlayer::TakesInput() {
    gcGameplay* gameplay = Gameplay();
    if (!gameplay || !gameplay->IsLevelLoaded() || gameplay->IsPaused()) return false;
    gcCardsBoard& board = gameplay->GetBoard();
    gcAddDeck& add = board.GetAddDeck();
    if (!board.IsActive() || board.IsInputBlocked() || add.IsInputBlocked()) return false;
    // The level refuses presses while the table's own cards fly.
    if (board.GetWaiter().GetFlyingCount()) return false;
    KSM::KCWindowManager* windows = gcApp::Instance()->GetWindows();
    if (windows && (windows->FindOpen("gameplay_score") || windows->FindOpen("gameplay_finish"))) return false;
    const KSM::KCWindow* hud = gameplay->GetHUD().FindOpen("HUD_BASE");
    return hud && !hud->IsInTransition();
}

bool KCScriptedPlayer::TableAtRest() {
    // Goes first because it also proves that there is a gameplay with a loaded level, which the
    // next line uses without a test.
    if (!TakesInput()) return false;
    gcCardsBoard& board = Gameplay()->GetBoard();
    gcAddDeck& add = board.GetAddDeck();
    if (add.GetStock().GetWaiter().GetFlyingCount() || add.GetDiscard().GetWaiter().GetFlyingCount())
        return false;
    for (size_t i = 0; i < add.GetSlotCount(); ++i)
        if (add.GetSlot(i)->GetWaiter().GetFlyingCount()) return false;
    for (const gcCard* card : board.GetDeck().GetCards())
        if (card->IsMoving() || card->GetPendingMoves()) return false;
    return true;
}

bool KCScriptedPlayer::LevelOver() const { return m_game.IsShown("gameplay_finish"); }

bool KCScriptedPlayer::WaitForRest() {
    // Also ends when the level is over, so true does not mean that the table can be played;
    // callers ask LevelOver before they click.
    return m_game.WaitUntil([this] { return LevelOver() || TableAtRest(); }, kWaitFrames);
}

bool KCScriptedPlayer::WaitForInput(const gcCard* a, const gcCard* b) {
    // A null card counts as still, so the caller can wait for one card, two, or the input alone.
    auto still = [](const gcCard* card) { return !card || (!card->IsMoving() && !card->GetPendingMoves()); };
    return m_game.WaitUntil([&] { return LevelOver() || (TakesInput() && still(a) && still(b)); }, kWaitFrames);
}

void KCScriptedPlayer::Note(const std::string& line) {
    m_log += line;
    m_log += '\n';
}

bool KCScriptedPlayer::ClickCard(const gcCard* card) {
    return card && m_game.ClickAt(Round(KSM::KS_VECTOR2(card->GetTransform().position.x, card->GetTransform().position.y)));
}

bool KCScriptedPlayer::ClickStock() {
    gcCardPile& stock = Gameplay()->GetBoard().GetAddDeck().GetStock();
    // The top card lies where the pointer has to go; with the stock empty the click goes to the
    // pile's own position, which is how a new try is asked for.
    if (const gcCard* top = stock.GetTop()) return ClickCard(top);
    return m_game.ClickAt(Round(stock.Get("position").GetVec2()));
}

bool KCScriptedPlayer::ClickHud(int32_t widget) {
    KSM::KCWindow* hud = Gameplay()->GetHUD().FindOpen("HUD_BASE");
    KSM::KC_GUI_OBJECT* button = hud ? hud->GetGuiRoot()->FindById(widget) : nullptr;
    if (!button) return false;
    // The click needs the widget's place on the screen, hence the world transform and not the one
    // relative to its parent.
    const KSM::KS_TRANSFORM world = button->GetTransform()->GetWorld();
    return m_game.ClickAt(Round(KSM::KS_VECTOR2(world.position.x, world.position.y)));
}

bool KCScriptedPlayer::Shuffle() {
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    const int before = player ? player->GetCounter("player_shuffle_amount") : 0;
    // Stops without a shuffle to spend. It also covers a missing player, whose count reads as 0,
    // so the last line can use the pointer.
    if (before <= 0) return false;
    if (!ClickHud(5) || !WaitForRest()) return false;
    ++m_shuffles;
    return player->GetCounter("player_shuffle_amount") == before - 1;
}

struct KCScriptedPlayer::Plan {
    std::vector<KSMove> moves;
    bool complete = false;
};

bool KCScriptedPlayer::PlayLevel(const KSBallPattern& pattern) {
    // Once a round gives up, the flag stays set for the rest of the level, so PlayLevel returns
    // false even if the level then ends.
    m_gaveUp = false;
    if (!WaitForRest()) {
        Note("the level never came to rest");
        return false;
    }
    const int start = m_game.GetFrame();
    for (int round = 0; round < 200; ++round) {
        if (LevelOver()) {
            Note("over after " + std::to_string(m_moves) + " moves, " + std::to_string(m_game.GetFrame() - start) +
                 " frames");
            return !m_gaveUp;
        }
        // A failed round can still have seen the level finish, so the result rests on that and on
        // no round having given up.
        if (!PlayTable(pattern)) return LevelOver() && !m_gaveUp;
    }
    Note("too many plans");
    return false;
}

// One plan from the table as it is now, played until the table differs from
// what the plan expected. False when the level cannot go on.
bool KCScriptedPlayer::PlayTable(const KSBallPattern& pattern) {
    gcGameplay* gameplay = Gameplay();
    if (!gameplay) return false;
    if (!WaitForRest()) return false;
    if (LevelOver()) return true;
    gcCardsBoard& board = gameplay->GetBoard();
    gcAddDeck& add = board.GetAddDeck();
    KSTable table = ReadTable(*gameplay);

    KSGoal goal;
    goal.chain = board.GetDeck().GetMode() == 1;
    goal.maxTries = goal.chain ? 1 : add.GetMaxTries();
    goal.total = board.GetSpecialCount();
    size_t firstBall = 0;
    goal.targets = TableTargets(pattern, board.GetBalls().size(), goal.total, goal.maxTries, &firstBall);
    // The tenth frame of the bowling edition has three balls at most.
    if (board.IsTenthFrame() && IsBowlingEdition())
        goal.lastTry = 3 - (int(board.GetBalls().size()) - (add.GetTries() - 1));
    ++m_plans;

    // The cheapest plan first: no jokers, the fewest tries; a pattern keeps
    // off the bonus cards, whose random bonus could clear its pins.
    std::vector<KSMove> moves;
    std::vector<KSMove> best;
    bool found = false;
    // Without jokers first, then with them if the player has any. Free aim raises the try limit
    // from the current try: at try 1 of 3 that is up to three searches per joker setting. A
    // pattern already fixes the tries, so it runs once with the full limit while keeping off bonus
    // cards and once more with them allowed.
    for (int jokers = 0; jokers < 2 && !found; ++jokers) {
        goal.jokers = jokers == 1;
        if (goal.jokers && table.state.jokers <= 0) break;
        const int firstLimit = goal.targets.empty() ? std::max(table.state.tries, 1) : goal.maxTries;
        for (int limit = firstLimit; limit <= goal.maxTries && !found; ++limit) {
            for (int avoid = goal.targets.empty() ? 1 : 0; avoid < 2 && !found; ++avoid) {
                goal.tryLimit = limit;
                goal.avoidBonus = avoid == 0;
                // Keeping off the bonus cards may take a longer search.
                KCPlanner planner(table.cards, board.GetDeck(), goal, goal.avoidBonus ? 4 * kNodeLimit : kNodeLimit);
                // The path is shortened by the planner that found it, so it is checked against the
                // same limits. Otherwise the first fallback that holds any moves is kept.
                found = planner.Search(table.state);
                if (found)
                    moves = planner.Shorten(table.state, planner.GetPath());
                else if (best.empty())
                    best = planner.GetBest();
            }
        }
    }
    std::ostringstream head;
    head << "plan " << m_plans << ": tries " << table.state.tries << "/" << goal.maxTries << ", specials "
         << table.state.specials << "/" << goal.total << ", stock " << table.state.stock.size() << ", jokers "
         << table.state.jokers << (found ? ", found " : ", none; best ") << (found ? moves.size() : best.size())
         << " moves";
    Note(head.str());

    if (!found) {
        // A shuffle changes the table, so the round ends here and PlayLevel starts the next one
        // with a new reading.
        if (Shuffle()) {
            Note("shuffled");
            return true;
        }
        // Nothing finishes the level: play what removes the most, then let
        // the stock run out.
        moves = best;
        m_gaveUp = true;
        Note("no plan finishes the level");
    }

    KSGoal replay = goal;
    replay.jokers = true;
    replay.tryLimit = goal.maxTries;
    // Serves only to apply moves to the expected state, so a node limit of 0 does no harm.
    KCPlanner apply(table.cards, board.GetDeck(), replay, 0);
    KSState expected = table.state;
    for (const KSMove& m : moves) {
        const KSCard* a = m.a >= 0 ? &table.cards[size_t(m.a)] : nullptr;
        const KSCard* b = m.b >= 0 ? &table.cards[size_t(m.b)] : nullptr;
        // Read afresh for each move, as earlier takes change it. A take waits for this card to lie
        // still; with an empty stock it is null and needs no wait.
        gcCard* stockTop = add.GetStock().GetTop();
        if (!WaitForInput(a ? a->card : stockTop, b ? b->card : nullptr)) {
            Note("no input before " + Describe(m));
            return false;
        }
        if (LevelOver()) return true;
        // Must be noted before the click, because the click itself fills the stock again.
        const bool newTry = m.kind == KEMove::kTake && add.GetStock().GetCount() == 0;
        bool clicked = true;
        switch (m.kind) {
            case KEMove::kJokerPair:
                // The joker button comes first, then the cards as for an ordinary move; if the
                // button cannot be clicked the cards are left alone.
                clicked = ClickHud(3);
                ++m_jokers;
                [[fallthrough]];
            case KEMove::kPair:
                clicked = clicked && ClickCard(a->card) && ClickCard(b->card);
                break;
            case KEMove::kJokerChain:
                clicked = ClickHud(3);
                ++m_jokers;
                [[fallthrough]];
            case KEMove::kChain:
                clicked = clicked && ClickCard(a->card);
                break;
            case KEMove::kTake: clicked = ClickStock(); break;
        }
        ++m_moves;
        // The cards of a new try gather slot by slot: the table is read once
        // they all lie on the stock.
        if (!clicked || !(newTry ? WaitForRest() : WaitForInput(nullptr, nullptr))) {
            Note("stuck after " + Describe(m));
            return false;
        }
        if (LevelOver()) return true;
        apply.Apply(expected, m);
        KSTable now = ReadTable(*gameplay);
        // The plan cannot foresee everything, such as a random bonus that clears more cards. A
        // difference is no failure: returning true makes PlayLevel plan from the new table, and
        // the remaining moves are dropped.
        if (!now.state.SameTable(expected)) {
            Note("the table changed after " + Describe(m) + ": reading it again");
            return true;
        }
    }
    // The fallback moves are done and the level still runs. Presses on the stock use up its cards
    // and then the tries, at most 400 times, so that the level comes to its end; the result is
    // false either way.
    if (!found) {
        // Run the stock and the tries out to the end of the level.
        for (int i = 0; i < 400 && !LevelOver(); ++i) {
            if (!ClickStock() || !WaitForRest()) return false;
        }
        return false;
    }
    return true;
}

}  // namespace flow
