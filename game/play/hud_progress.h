// HUD windows that follow the level through the table's events rather than
// through variables: the special cards removed, the balls of the current
// bowling frame, and the bonus bar that fills with every removal, keeps or
// loses each try's points at a threshold, and announces itself when full.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/property_map.h"
#include "engine/base/types.h"
#include "engine/fx/bot_queue.h"
#include "engine/render/font_manager.h"
#include "hud_base.h"

namespace KSM {
class KC_GUI_IMAGE;
class KC_GUI_PROGRESS_BAR;
}  // namespace KSM
class gcCard;

// What both counters draw their numbers with: the "font_score" element and
// the "score_shift" attribute of their settings.
struct gcHUD_ScoreStyle {
    KSM::KS_FONT_DESC font;
    KSM::KS_VECTOR2 shift;

    void Read(const pugi::xml_node& settings);
    // Finds the font again when it was not known at reading.
    void Resolve();
    // The number with "%i" at a point, in the description's colour and hot
    // spot; nothing without a font.
    void Draw(float x, float y, int32_t number);
};

// Special cards removed in this level, drawn over image 2; the animation of
// image 1 plays at each special removal.
class gcHUD_LevelProgress : public gcHUD_Base {
public:
    gcHUD_LevelProgress();
    ~gcHUD_LevelProgress() override;

    void Draw() override;
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    // Only the score font and shift: this window has no elements.
    void ReadSettings(const pugi::xml_node& settings) override;
    void OnLoadResources() override;

    int32_t GetCount() const { return m_count; }
    KSM::G_ANIMATION* GetAnimation() const { return m_animation; }

private:
    void OnLevelStarted();
    void OnPairRemoved(gcCard* a, gcCard* b);
    void OnPairRestored(gcCard* a, gcCard* b);
    void OnChainCardRemoved(gcCard* card);
    void OnChainCardRestored(gcCard* card);
    void Count(int32_t specials);

    int32_t m_count = 0;
    gcHUD_ScoreStyle m_style;
    KSM::KC_GUI_IMAGE* m_image = nullptr;      // in the GUI
    KSM::G_ANIMATION* m_animation = nullptr;  // image 1's
};

// The balls of the current bowling frame: box image 2 drawn once per box
// shown, each with its ball's count; image 1's frame is the sum of the balls.
class gcHUD_LevelProgress_Bowling : public gcHUD_Base {
public:
    gcHUD_LevelProgress_Bowling();
    ~gcHUD_LevelProgress_Bowling() override;

    void Draw() override;
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    // The base's elements and properties, then the score font and shift.
    void ReadSettings(const pugi::xml_node& settings) override;
    void OnLoadResources() override;
    // Its elements carry no actions.
    void OnCommand(int32_t guiId) override;

    const std::vector<int32_t>& GetBalls() const { return m_balls; }
    int32_t GetBoxesShown() const { return m_boxesShown; }
    KSM::G_ANIMATION* GetAnimation() const { return m_animation; }

private:
    void OnLevelStarted();
    void OnPairRemoved(gcCard* a, gcCard* b);
    void OnPairRestored(gcCard* a, gcCard* b);
    void OnStockEmpty();
    void OnBallUndone();
    void ShowSum();

    std::vector<int32_t> m_balls{0};
    int32_t m_boxesShown = 2;
    gcHUD_ScoreStyle m_style;
    KSM::KC_GUI_IMAGE* m_box = nullptr;        // in the GUI, hidden
    KSM::G_ANIMATION* m_animation = nullptr;  // image 1's
};

// The bonus bar (GUI 2) with the points since the last save (label 0), the
// bonus (label 1) and the full effect (image 3).
class gcHUD_LevelProgress_Bonus : public gcHUD_Base {
public:
    gcHUD_LevelProgress_Bonus();
    ~gcHUD_LevelProgress_Bonus() override;

    void OnGuiLoaded(const pugi::xml_node& gui) override;
    // "max_point", "save_point", "fill_time", "particle_win", "bonus".
    void ReadSettings(const pugi::xml_node& settings) override;
    // Ticks the bar's movement.
    void OnUpdate() override;

    // One point; the one that reaches "max_point" sends BonusBarFull.
    void AddPoint();
    // Moves the bar towards points / "max_point" (full without a maximum) and
    // shows the points since the last save.
    void SetBar();
    bool IsFull() const { return m_points >= MaxPoint(); }

    uint32_t GetPoints() const { return m_points; }
    uint32_t GetPointsSinceSave() const { return m_sinceSave; }
    const std::deque<uint32_t>& GetSavedTries() const { return m_savedTries; }
    const KSM::KCPropertyMap& GetSettings() const { return m_settings; }
    KSM::KC_GUI_PROGRESS_BAR* GetBar() const { return m_bar; }

private:
    uint32_t MaxPoint() const { return m_settings.Get("max_point").GetUInt(); }
    uint32_t SavePoint() const { return m_settings.Get("save_point").GetUInt(); }
    const std::string& ParticleWin() const { return m_settings.Get("particle_win").GetString(); }
    void OnLevelStarted();
    void OnPairRemoved(gcCard* a, gcCard* b);
    void OnChainCardRemoved(gcCard* card);
    void OnPairRestored(gcCard* a, gcCard* b);
    void OnChainCardRestored(gcCard* card);
    void Restore();
    void OnDealBegins();
    void OnTakeUndone();
    void OnGoalReached();
    void OnBonusBarFull(unsigned bonus);
    static void OnBarStep(intptr_t bonus, float* percent);

    KSM::KCPropertyMap m_settings;
    uint32_t m_sinceSave = 0;
    uint32_t m_points = 0;
    KSM::KCBotQueue m_barBots;
    std::deque<uint32_t> m_savedTries;
    KSM::KC_GUI_WLABEL* m_pointsLabel = nullptr;  // in the GUI
    KSM::KC_GUI_PROGRESS_BAR* m_bar = nullptr;     // in the GUI
};
