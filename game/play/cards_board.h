// The cards field: the table of one level. It reads the level file and lays
// its cards out, owns the deck and the add deck, flies cards in, out and off
// the table, re-deals after a shuffle, routes the pointer to the add deck and
// the cards, keeps the balls (special cards removed per try) and decides
// when the goal is reached and what the level's result is.
#pragma once

#include <cstdint>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/types.h"
#include "game/core/game_events.h"
#include "add_deck.h"
#include "card.h"
#include "card_fly.h"
#include "deck.h"

class gcCardAtlas;

// first, first + step, ... up to and including last; empty when first > last.
std::vector<uint32_t> MakeIndexRange(uint32_t first, uint32_t last, uint32_t step);

class gcCardsBoard : public KSM::gListener {
public:
    // The most cards a level file lays out; the rest of a longer file is not read.
    static constexpr size_t kMaxLevelCards = 512;

    explicit gcCardsBoard(gcCardAtlas* atlas);
    ~gcCardsBoard();
    gcCardsBoard(const gcCardsBoard&) = delete;
    gcCardsBoard& operator=(const gcCardsBoard&) = delete;

    void LoadResources();
    void UnloadResources();
    // "cards_board" and "gameprocess" of the edition's gameplay settings.
    void LoadSettings();
    // The same from the settings file's document element.
    void LoadSettings(const pugi::xml_node& root);

    bool StartLevel(const pugi::xml_node& level);
    void Restart();
    bool RestartLevel();
    bool NextBall();
    bool LeaveLevel(void* context, gcCardsWaiter::AllLanded::Function function);

    // -109 when a card or the add deck took the press, 1 when nothing did,
    // 0 without a level.
    int32_t OnMouseDown(int32_t button);
    int32_t OnMouseUp() { return 0; }
    void OnPointerMove();
    void Render();
    void Update();

    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    void SetInputBlocked(bool blocked) { m_inputBlocked = blocked; }
    bool IsInputBlocked() const { return m_inputBlocked; }
    // Whether the field's cards fly; asking while nothing flies runs the
    // waiter's pending all-landed callback.
    bool IsAnimating();

    int32_t GetLevelResult() const;
    int32_t SumBalls() const;
    int32_t CountRemovedSpecials() const;
    int32_t GetSpecialCount() const { return m_specialCount; }
    gcCardAtlas* GetAtlas() const { return m_atlas; }
    gcDeck& GetDeck() { return m_deck; }
    gcAddDeck& GetAddDeck() { return m_addDeck; }
    void GetBoardValues(std::vector<int32_t>& out) const;
    gcCard* FindMatchingFreeCard(const gcCard* card) const;
    void RemoveSpecialsInPairs();

    // Event handlers and landing callbacks.
    void OnPairRemoved(gcCard* a, gcCard* b);
    void OnPairRestored(gcCard* a, gcCard* b);
    void OnChainCardRemoved(gcCard* card);
    void OnChainCardRestored(gcCard* card);
    void CheckGoal();
    void RecordBall();
    // An undone take from an empty stock: its ball is gone again.
    void OnBallUndone();
    void OnShuffleRedeal(std::vector<int32_t>* values);
    void Redeal();
    void OnLevelCardsLanded();
    void OnShuffleCardsLanded();
    void OnCardBackOnTable(gcCard* card);

    const std::vector<int32_t>& GetBalls() const { return m_balls; }
    bool IsGoalReached() const { return m_goalReached; }
    int32_t GetLevelNumber() const { return m_levelNumber; }
    // In the bowling edition the level numbered 9 is the tenth frame.
    bool IsTenthFrame() const { return m_levelNumber == 9; }
    int32_t GetStockSize() const { return m_stockSize; }
    uint32_t GetBonusCardCount() const { return m_bonusCardCount; }
    const std::vector<gcCard*>& GetLevelCards() const { return m_levelCards; }
    const std::vector<gcCard*>& GetBoardCards() const { return m_boardCards; }
    const std::vector<gcCard*>& GetSpecialCards() const { return m_specialCards; }
    const std::vector<int32_t>& GetStockPresets() const { return m_stockPresets; }
    const KSM::KS_TRANSFORM& GetBoardTransform() const { return m_boardTransform; }
    gcCardsWaiter& GetWaiter() { return m_waiter; }
    gcCardFly& GetPairFly() { return m_pairFly; }
    gcCardFly& GetAllFly() { return m_allFly; }

private:
    void ReadLevel(const pugi::xml_node& level);
    void PlaceCards(const pugi::xml_node& level);
    void SortBoard();
    void FlyAllIn(bool skipRemoved, void* context, gcCardsWaiter::AllLanded::Function function);
    void FlyAllOut(bool skipRemoved, void* context, gcCardsWaiter::AllLanded::Function function);
    void FlyAll(bool in, bool skipRemoved, void* context, gcCardsWaiter::AllLanded::Function function);
    bool TryClickCards(int32_t button);
    bool IsLevelCard(const gcCard* card) const;
    // A move's cards are off limits while their removal is announced.
    bool IsFree(const gcCard* card) const;

    gcCardAtlas* m_atlas;  // not owned
    KSM::KS_TRANSFORM m_boardTransform;
    std::vector<int32_t> m_balls;
    int32_t m_recordedSpecials = 0;
    gcDeck m_deck;
    gcAddDeck m_addDeck;
    bool m_active = false;
    bool m_goalReached = false;
    bool m_inputBlocked = false;
    int32_t m_levelNumber = 0;
    int32_t m_stockSize = 0;
    uint32_t m_bonusCardCount = 0;
    int32_t m_specialCount = 0;
    gcCardFly m_pairFly;
    gcCardFly m_allFly;
    std::vector<gcCard*> m_levelCards;
    std::vector<gcCard*> m_boardCards;
    std::vector<gcCard*> m_specialCards;
    gcCardsWaiter m_waiter;
    std::vector<int32_t> m_keptValues;
    std::vector<int32_t> m_stockPresets;
};
