// The level's scoring: points for every removed pair or chain card, the
// multiplier, the bonuses that bonus cards award, and taking them back.
#include <cstring>
#include <string>

#include "engine/base/text.h"
#include "engine/fx/particles.h"
#include "engine/fx/particles_registry.h"
#include "engine/platform/input.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/play/gameplay.h"
#include "game/play/gameplay_settings.h"
#include "game/play/play_env.h"
#include "game/play/player_counters.h"
#include "game/play/result_windows.h"

namespace {

// A type shorter than the prefix, the empty one included, compares unequal, so a record without a
// bonus passes through UndoBonus and changes nothing.
bool IsCounterBonus(const std::string& type) { return type.compare(0, 7, "player_") == 0; }

void SaveAll() {
    if (gcGame* game = gcApp::Instance()->GetGame())
        game->SaveAll();
}

KSM::KS_VECTOR2 Pointer() {
    if (!KSM::gInput)
        return KSM::KS_VECTOR2();
    const KSM::KS_POINT& p = KSM::gInput->GetPointer();
    return KSM::KS_VECTOR2(static_cast<float>(p.x), static_cast<float>(p.y));
}

}  // namespace

// The product is made in 64 bits and clamped to the 32-bit range, so a high level cannot wrap the
// points to a negative number. With "special_one" at 50 in the table, a move holding one special
// at level 3 gives 150.
int32_t gcGameplay::PointsFor(int specials) const {
    const long long base = m_scoreTable.getInt(gcGameprocessSettings::ScoreKey(specials));
    return SaturateToInt32(base * static_cast<long long>(m_timer.GetLevel()));
}

// The count n may be negative, which is how TakeBackNewestRecord lowers the score. The sum is made
// in 64 bits and stops at the 32-bit limits.
void gcGameplay::AddStat(const char* key, int32_t n) {
    m_stats.setInt(key, SaturateToInt32(static_cast<long long>(m_stats.getInt(key)) + n));
}

// ---------------------------------------------------------------- a scored move

void gcGameplay::OnPairRemoved(gcCard* a, gcCard* b) {
    // A null card counts as no bonus card, and a pair of two bonus cards still draws a single
    // bonus.
    const bool bonus = (a && a->IsBonus()) || (b && b->IsBonus());
    ScoreMove(a, b, bonus);
}

void gcGameplay::OnCardRemoved(gcCard* card) {
    // The deck's current card is still the one played before this card.
    ScoreMove(m_board.GetDeck().GetCurrentCard(), card, card && card->IsBonus());
}

// The points are worked out before AddTime, so a move is paid at the level that stood before it
// fed the multiplier. Moving AddTime up could pay a move at the level it has just reached itself.
void gcGameplay::ScoreMove(const gcCard* a, const gcCard* b, bool bonus) {
    play_env::PlaySound("card_match");
    play_env::PlaySound("card_fly");
    const int specials = (a && a->IsSpecial() ? 1 : 0) + (b && b->IsSpecial() ? 1 : 0);
    const int32_t points = PointsFor(specials);
    AddStat("score_earned", points);
    AddPlayerCounter("player_money", points);
    SaveAll();
    m_timer.AddTime();
    const std::string type = bonus ? AwardBonus() : std::string();
    // A counter bonus changes the player after the save above: saved too, so
    // that a run that ends here keeps what the table showed.
    if (!type.empty())
        SaveAll();
    // Each scored move leaves one record, with an empty type when no bonus was awarded, so that
    // one undo matches one record. The points are kept because the multiplier may stand at another
    // level when the move is taken back.
    m_history.push_back({points, type});
    ShowPairScore(points);
}

// ---------------------------------------------------------------- taking a move back

void gcGameplay::OnPairUndone(gcCard*, gcCard*) { TakeBackNewestRecord(); }

void gcGameplay::OnChainCardRestored(gcCard*) { TakeBackNewestRecord(); }

// Undo works strictly from the newest record backwards, and with no record left it does nothing.
// The stored points leave both the level's score and the player's money; the multiplier's time is
// not touched here.
void gcGameplay::TakeBackNewestRecord() {
    if (m_history.empty())
        return;
    const ScoreRecord record = m_history.back();
    // Negated in 64 bits, because the lowest 32-bit value has no positive counterpart in 32 bits.
    AddStat("score_earned", SaturateToInt32(-static_cast<long long>(record.points)));
    SubPlayerCounter("player_money", record.points);
    SaveAll();
    UndoBonus(record.bonusType);
    if (!record.bonusType.empty())
        SaveAll();
    m_history.pop_back();
}

void gcGameplay::OnBonusReached(unsigned value) {
    if (!gcApp::Instance()->GetPlayer())
        return;
    // The unsigned value is widened before the clamp: 3000000000 adds 2147483647 instead of
    // turning negative.
    AddPlayerCounter("player_money", SaturateToInt32(static_cast<long long>(value)));
    SaveAll();
}

// ---------------------------------------------------------------- bonuses

std::string gcGameplay::AwardBonus() {
    // A drawn type without the "player_" prefix is carried out on the board at once and returned
    // with no counter change and no text.
    std::string type = m_bonusTable.Pick();
    if (!IsCounterBonus(type)) {
        const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
        if (player && player->HasPassedTutorial()) {
            m_board.RemoveSpecialsInPairs();
            return type;
        }
        // The clearing bonus waits until the tutorial is passed. A redraw
        // from the reseeded table would repeat it within the second; draw
        // among the counter bonuses instead, and award nothing without one.
        type = m_bonusTable.PickWithPrefix("player_");
        if (type.empty())
            return type;
    }
    // The type is also the key of the player counter it raises. A type without a value entry adds
    // 0, and the same amount goes into the shown text.
    const auto value = m_bonusValues.find(type);
    const int32_t amount = value != m_bonusValues.end() ? value->second : 0;
    AddPlayerCounter(type.c_str(), amount);
    const auto text = m_bonusTexts.find(type);
    std::wstring shown;
    KSM::FormatWString(shown, text != m_bonusTexts.end() ? text->second : std::wstring(), amount);
    ShowBonusText(shown, nullptr, nullptr);
    return type;
}

void gcGameplay::UndoBonus(const std::string& type) {
    if (!IsCounterBonus(type))
        return;
    // The amount is looked up again, not taken from the record, so the bonus values must stay the
    // same between award and undo or the two will not cancel out.
    const auto value = m_bonusValues.find(type);
    SubPlayerCounter(type.c_str(), value != m_bonusValues.end() ? value->second : 0);
}

// Uses the same window as ShowScorePopup, but without that window the function is not called here,
// while ShowScorePopup calls it at once. A caller must not hang a needed step on it.
void gcGameplay::ShowBonusText(const std::wstring& text, void* context, KSM::KCWindow::TransitionFunc function) {
    KCWindowManager* windows = gcApp::Instance()->GetWindows();
    KSM::KCWindow* window = windows ? windows->Find("gameplay_score") : nullptr;
    if (!window)
        return;
    if (auto* popup = dynamic_cast<KILevelScoreWindow*>(window))
        popup->SetBonusText(text);
    window->SetCallback(KSM::KW_HIDDEN, context, function);
    windows->Queue("gameplay_score");
}

void gcGameplay::ShowPairScore(int32_t points) {
    KSM::KCParticlesRegistry* effects = gcApp::Instance()->GetEffects();
    if (!effects)
        return;
    const KSM::KS_VECTOR2 pointer = Pointer();
    if (KSM::KCParticles* font = effects->Get("pair_font")) {
        if (auto* text = dynamic_cast<KSM::KCParticlesFont*>(font))
            text->SetText(KSM::IntToString(points));
        // The effect's own position serves as an offset from the pointer and is read once, because
        // SetPosition below overwrites it. With an offset of (0, -20) and the pointer at (300,
        // 200) the text starts at (300, 180); reading it anew each time would add up the pointer
        // positions.
        if (!m_pairFontPlaced) {
            m_pairFontOrigin = font->GetPosition();
            m_pairFontPlaced = true;
        }
        font->SetPosition(pointer.x + m_pairFontOrigin.x, pointer.y + m_pairFontOrigin.y);
        font->Start();
    }
    if (KSM::KCParticles* sprite = effects->Get("pair_sprite")) {
        if (!m_pairSpritePlaced) {
            m_pairSpriteOrigin = sprite->GetPosition();
            m_pairSpritePlaced = true;
        }
        sprite->SetPosition(pointer.x + m_pairSpriteOrigin.x, pointer.y + m_pairSpriteOrigin.y);
        sprite->SetPosition(pointer.x, pointer.y);
        sprite->Start();
    }
}

// ---------------------------------------------------------------- multiplier

void gcGameplay::UpdateMultiplierStats() {
    m_stats.setFloat("multipler_percent", m_timer.GetFraction());
    const int level = static_cast<int>(m_timer.GetLevel());
    // The statistic itself remembers the level last shown, so the sound plays once for a rise and
    // not at all for a fall, however often this is called.
    const int shown = m_stats.getInt("multipler_value");
    if (level == shown)
        return;
    m_stats.setInt("multipler_value", level);
    if (level > shown)
        play_env::PlaySound("multiplier");
}
