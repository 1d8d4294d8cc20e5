// The level in play: it owns the cards field, the command list, the score
// multiplier, the score and bonus tables and the HUD layer, keeps the level
// statistics the HUD shows, runs the pause count, turns the table's events
// into commands, points, bonuses and trophies, and leads a level from its
// opening to its end and on to the next one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/data/plist.h"
#include "engine/gui/window.h"
#include "engine/services/event_bus.h"
#include "game/core/gameplay_interface.h"
#include "game/play/cards_board.h"
#include "game/play/command_list.h"
#include "game/play/hud_layer.h"
#include "game/play/multiplier_timer.h"
#include "game/play/random_table.h"
#include "game/play/score_line.h"

namespace KSM {
class G_SPRITE;
}
class gcCardAtlas;
class KCTutorialStep;

class gcGameplay : public KICommandDelegate, public KSM::gListener, public KIGameplay {
public:
    // The HUD windows, the scoring settings, the subscriptions, then the
    // registration with the bus, so that the level hears every table event
    // after the table and the HUD have.
    explicit gcGameplay(gcCardAtlas* atlas);
    ~gcGameplay() override;
    gcGameplay(const gcGameplay&) = delete;
    gcGameplay& operator=(const gcGameplay&) = delete;

    // The game controller's level in play, on its card sheet.
    static KIGameplay* Make();

    // ---- called by the game controller
    // Loads the level file and deals it; false, leaving the level closed,
    // when the file cannot be loaded.
    bool OpenLevel(const std::string& resource) override;
    // The sprite resource drawn under the table, at the middle of the window.
    void SetBackground(const std::string& sprite) override;
    void LoadResources() override;
    void UnloadResources() override;
    void Update() override;
    void Render() override;
    // Each returns 0.
    int OnPointerDown(int button) override;
    int OnPointerUp(int button) override;
    int OnPointerMove() override;
    int OnCommand(const char* command) override;

    // ---- the command list's reports
    void OnCommandExecuted(KICommandBase* command) override;
    void OnCommandUndone(KICommandBase* command) override;

    // ---- pause, restart, jokers
    void Pause();
    // Never below 0; at 0 the pause window closes and the tutorial goes on.
    void Resume();
    void Restart();
    void ArmJoker();
    void UseJoker();

    // ---- scoring
    // The points of a move of cards holding that many specials, at the
    // multiplier's level.
    int32_t PointsFor(int specials) const;
    std::string AwardBonus();
    void UndoBonus(const std::string& type);
    void ShowBonusText(const std::wstring& text, void* context, KSM::KCWindow::TransitionFunc function);
    void ShowPairScore(int32_t points);
    void UpdateMultiplierStats();

    // ---- level end
    bool IsAnotherBall() const;
    void StoreLevelResult();
    void ShowScorePopup(void* context, KSM::KCWindow::TransitionFunc function);
    void OnFinish();
    void NextLevel();
    void RequestNextLevel();

    // ---- trophies
    void CheckCounterTrophies(const char* key, const KSM::gPlist* list);
    void CheckPackTrophies();

    // ---- leaving
    void ShowLevels();
    void ShowMainMenu();

    // ---- state
    gcCardsBoard& GetBoard() { return m_board; }
    gcHUD_Layer& GetHUD() { return m_hud; }
    KCCommandList& GetCommands() { return m_commands; }
    gcMultiplierTimer& GetTimer() { return m_timer; }
    KSM::gPlist& GetStats() { return m_stats; }
    const KSM::gPlist& GetScoreTable() const { return m_scoreTable; }
    KCRandomTable& GetBonusTable() { return m_bonusTable; }
    const std::map<std::string, int32_t>& GetBonusValues() const { return m_bonusValues; }
    const std::map<std::string, std::wstring>& GetBonusTexts() const { return m_bonusTexts; }
    const std::vector<ScoreRecord>& GetScoreHistory() const { return m_history; }
    const KSM::G_SPRITE* GetBackground() const { return m_background.get(); }
    bool IsJokerArmed() const { return m_jokerArmed; }
    bool IsLevelLoaded() const override { return m_levelLoaded; }
    bool IsPaused() const { return m_pauseCount > 0; }
    int32_t GetPauseCount() const { return m_pauseCount; }

private:
    // The "gameprocess" sections of the edition's gameplay settings.
    void LoadSettings();
    void InitLevelStats();
    void AddStat(const char* key, int32_t n);
    // Leaves the level when the field lets it, then closes the HUD windows.
    bool Leave(KSM::KCWindow::TransitionFunc then);
    // The score of a move: points, money, the multiplier, the bonus, the record.
    void ScoreMove(const gcCard* a, const gcCard* b, bool bonus);
    void TakeBackNewestRecord();

    // Event handlers.
    void OnCardClicked(gcCard* card);
    void OnPairChosen(gcCard* a, gcCard* b);
    void OnChainClick(gcCard* card);
    void OnChainStart(gcCard* card);
    void OnCardRemoved(gcCard* card);
    void OnPairRemoved(gcCard* a, gcCard* b);
    void OnPairUndone(gcCard* a, gcCard* b);
    void OnAddDeckEmpty();
    void OnFrameEnd();
    void OnLevelStarted();
    void OpenNextLevel();
    void OnAddDeckTake();
    void OnBonusReached(unsigned value);
    void OnTutorialStep(KCTutorialStep* step);
    void OnTutorialFinished();
    void OnChainCardRestored(gcCard* card);

    bool m_jokerArmed = false;
    KSM::gPlist m_stats;
    KSM::gPlist m_scoreTable;
    KCRandomTable m_bonusTable;
    std::map<std::string, int32_t> m_bonusValues;
    std::map<std::string, std::wstring> m_bonusTexts;
    gcMultiplierTimer m_timer;
    KCCommandList m_commands;
    gcCardsBoard m_board;
    gcHUD_Layer m_hud;
    std::unique_ptr<KSM::G_SPRITE> m_background;
    std::vector<ScoreRecord> m_history;
    bool m_levelLoaded = false;
    // Set when a frame end hands the score popup its finish; the popup's
    // hidden callback can come more than once, the finish panel only once.
    bool m_finishPending = false;
    int32_t m_pauseCount = 0;
    // Where the pair-score effects stood when first used.
    bool m_pairFontPlaced = false;
    KSM::KS_VECTOR2 m_pairFontOrigin;
    bool m_pairSpritePlaced = false;
    KSM::KS_VECTOR2 m_pairSpriteOrigin;
};
