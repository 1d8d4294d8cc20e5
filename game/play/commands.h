// The moves a player can take back: a pair removed, a chain card played, a
// joker or a shuffle used, a take from the add deck.
#pragma once

#include <cstdint>
#include <vector>

#include "game/play/command_list.h"

class gcAddDeck;
class gcCard;
class gcCardsBoard;
class gcDeck;

class sgCommand_RemovePair : public KICommandBase {
public:
    sgCommand_RemovePair(gcDeck* deck, gcCard* a, gcCard* b);
    // Kept whatever the deck answers.
    bool Execute() override;
    void Undo() override;

private:
    gcDeck* m_deck;
    gcCard* m_a;
    gcCard* m_b;
};

class sgCommand_RemoveChain : public KICommandBase {
public:
    sgCommand_RemoveChain(gcDeck* deck, gcCard* card);
    bool Execute() override;
    void Undo() override;

private:
    gcDeck* m_deck;
    gcCard* m_card;
};

class sgCommand_JokerUse : public KICommandBase {
public:
    explicit sgCommand_JokerUse(gcCard* card);
    // Refused for no card, a card already a joker, or no joker in stock.
    bool Execute() override;
    void Undo() override;

private:
    gcCard* m_card;
};

class sgCommand_ShuffleUse : public KICommandBase {
public:
    explicit sgCommand_ShuffleUse(gcCardsBoard* board);
    // Refused without a shuffle in stock. Keeps the values of the cards that
    // the field re-deals: all of the deck's, or the board's under the chain rules.
    bool Execute() override;
    void Undo() override;

    const std::vector<int32_t>& GetKeptValues() const { return m_values; }

private:
    gcCardsBoard* m_board;
    std::vector<int32_t> m_values;
};

class sgCommand_TakeFromAddDeck : public KICommandBase {
public:
    explicit sgCommand_TakeFromAddDeck(gcCardsBoard* board);
    // Kept also when nothing moved: a take that found the stock empty ended
    // a try, and its undo takes back what that did.
    bool Execute() override;
    void Undo() override;
    // A take that found the stock empty and got no new try ended the frame
    // (the result is stored and the level moves on): it stays.
    bool CanUndo() const override;

    const std::vector<gcCard*>& GetMovedCards() const { return m_moved; }
    bool GrantedTry() const { return m_grantedTry; }

private:
    gcCardsBoard* m_board;
    gcAddDeck* m_addDeck;
    std::vector<gcCard*> m_moved;
    bool m_grantedTry = false;
    bool m_addedBall = false;
};
