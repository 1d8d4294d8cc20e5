#include "game/play/commands.h"

#include "game/core/game_events.h"
#include "game/play/add_deck.h"
#include "game/play/card.h"
#include "game/play/cards_board.h"
#include "game/play/deck.h"
#include "game/play/play_env.h"
#include "game/play/player_counters.h"

// ---------------------------------------------------------------- removals

sgCommand_RemovePair::sgCommand_RemovePair(gcDeck* deck, gcCard* a, gcCard* b)
    : KICommandBase("remove_pair"), m_deck(deck), m_a(a), m_b(b) {}

bool sgCommand_RemovePair::Execute() {
    if (m_deck)
        m_deck->RemovePair(m_a, m_b);
    return true;
}

void sgCommand_RemovePair::Undo() {
    if (m_deck)
        m_deck->UndoRemovePair(m_a, m_b);
}

sgCommand_RemoveChain::sgCommand_RemoveChain(gcDeck* deck, gcCard* card)
    : KICommandBase("remove_pair"), m_deck(deck), m_card(card) {}

bool sgCommand_RemoveChain::Execute() {
    if (m_deck)
        m_deck->RemoveChainCard(m_card);
    return true;
}

void sgCommand_RemoveChain::Undo() {
    if (m_deck)
        m_deck->UndoRemoveChainCard(m_card);
}

// ---------------------------------------------------------------- boosters

sgCommand_JokerUse::sgCommand_JokerUse(gcCard* card) : KICommandBase("joker_use"), m_card(card) {}

bool sgCommand_JokerUse::Execute() {
    if (!m_card || m_card->IsJoker() || play_env::PlayerCounter("player_joker_amount") < 1)
        return false;
    m_card->SetJoker();
    SubPlayerCounter("player_joker_amount", 1);
    AddPlayerCounter("player_joker_counter", 1);
    play_env::PlaySound("joker_use");
    SendGameEvent<GameEvent::JokerUsed>(play_env::Bus());
    return true;
}

void sgCommand_JokerUse::Undo() {
    m_card->ClearJoker();
    AddPlayerCounter("player_joker_amount", 1);
    SubPlayerCounter("player_joker_counter", 1);
}

sgCommand_ShuffleUse::sgCommand_ShuffleUse(gcCardsBoard* board) : KICommandBase("shuffle_use"), m_board(board) {}

bool sgCommand_ShuffleUse::Execute() {
    if (!m_board || play_env::PlayerCounter("player_shuffle_amount") <= 0)
        return false;
    SubPlayerCounter("player_shuffle_amount", 1);
    AddPlayerCounter("player_shuffle_counter", 1);
    // The same cards the field re-deals, so that the undo gives each its value back.
    m_values.clear();
    if (m_board->GetDeck().GetMode() == 1)
        m_board->GetBoardValues(m_values);
    else
        m_board->GetDeck().GetValues(m_values);
    SendGameEvent<GameEvent::ShuffleRedeal>(play_env::Bus(), nullptr);
    play_env::PlaySound("reshuffle_use");
    return true;
}

void sgCommand_ShuffleUse::Undo() {
    AddPlayerCounter("player_shuffle_amount", 1);
    SubPlayerCounter("player_shuffle_counter", 1);
    SendGameEvent<GameEvent::ShuffleRedeal>(play_env::Bus(), &m_values);
}

// ---------------------------------------------------------------- takes

sgCommand_TakeFromAddDeck::sgCommand_TakeFromAddDeck(gcCardsBoard* board)
    : KICommandBase("take_from_add_deck"), m_board(board), m_addDeck(board ? &board->GetAddDeck() : nullptr) {}

bool sgCommand_TakeFromAddDeck::Execute() {
    if (!m_addDeck)
        return false;
    // An empty stock ends the try: the field records a ball, and the level
    // either grants a new try or ends the frame. Note which happened.
    const int32_t tries = m_addDeck->GetTries();
    const size_t balls = m_board->GetBalls().size();
    m_moved = m_addDeck->TakeFromAddDeck();
    if (m_moved.empty()) {
        m_grantedTry = m_addDeck->GetTries() > tries;
        m_addedBall = m_board->GetBalls().size() > balls;
    }
    return true;
}

bool sgCommand_TakeFromAddDeck::CanUndo() const { return !m_moved.empty() || m_grantedTry; }

void sgCommand_TakeFromAddDeck::Undo() {
    if (!m_moved.empty()) {
        SendGameEvent<GameEvent::TakeUndone>(play_env::Bus());
        return;
    }
    // Only a take that got a new try is ever undone: the gathered cards go
    // back to their slots and the try is taken back, then the ball.
    m_addDeck->UndoTakeFromAddDeck();
    if (m_addedBall)
        SendGameEvent<GameEvent::BallUndone>(play_env::Bus());
}
