/*
 * Keeps the numbers of three HUD windows by counting table events up and their undo events down.
 * The constructors bind the handlers; loading the GUI looks up the images, labels and animations,
 * and the code tests these pointers before use because a layout may lack them. The first two
 * windows draw their counts themselves through a shared score style, whose font is read with the
 * settings and looked up again when resources load. The bonus window instead steers a progress bar
 * through a bot queue that its OnUpdate ticks.
 */
#include "hud_progress.h"

#include <algorithm>

#include "engine/base/text.h"
#include "engine/fx/bot.h"
#include "engine/fx/particles_registry.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/progress_bar.h"
#include "engine/render/animation.h"
#include "game/core/app.h"
#include "game/core/game_events.h"
#include "game/play/card.h"

namespace {

// Gives 0, 1 or 2; a null card counts as not special, so an incomplete pair can be passed.
int32_t Specials(const gcCard* a, const gcCard* b) {
    return (a && a->IsSpecial() ? 1 : 0) + (b && b->IsSpecial() ? 1 : 0);
}

// The dynamic_cast makes this null also when the id belongs to a GUI object of another kind.
KSM::KC_GUI_IMAGE* FindImage(KSM::KCGuiRoot* gui, int32_t id) {
    return dynamic_cast<KSM::KC_GUI_IMAGE*>(gui->FindById(id));
}

}  // namespace

// ---------------------------------------------------------------- gcHUD_ScoreStyle

void gcHUD_ScoreStyle::Read(const pugi::xml_node& settings) {
    if (const pugi::xml_node node = settings.child("font_score"))
        font.LoadXml(node, gcApp::Instance()->GetFonts());
    if (const pugi::xml_attribute attribute = settings.attribute("score_shift"))
        shift.Parse(attribute.value());
}

// Called from OnLoadResources for a font whose name was read but which was not found then; a font
// already found is kept.
void gcHUD_ScoreStyle::Resolve() {
    if (!font.font && !font.name.empty())
        if (KCFontManager* fonts = gcApp::Instance()->GetFonts())
            font.font = fonts->Find(font.name);
}

void gcHUD_ScoreStyle::Draw(float x, float y, int32_t number) {
    if (!font.font)
        return;
    // Colour and alignment are state of the font object, not arguments of DrawFormat, so they are
    // set before each number.
    font.font->SetColor(font.color.value);
    font.font->SetAlignment(font.hotSpot);
    font.font->DrawFormat(x, y, L"%i", number);
}

// ---------------------------------------------------------------- gcHUD_LevelProgress

gcHUD_LevelProgress::gcHUD_LevelProgress() {
    BindGameEvent<GameEvent::LevelStarted, &gcHUD_LevelProgress::OnLevelStarted>(this);
    BindGameEvent<GameEvent::PairRemoved, &gcHUD_LevelProgress::OnPairRemoved>(this);
    BindGameEvent<GameEvent::PairRestored, &gcHUD_LevelProgress::OnPairRestored>(this);
    BindGameEvent<GameEvent::ChainCardRemoved, &gcHUD_LevelProgress::OnChainCardRemoved>(this);
    BindGameEvent<GameEvent::ChainCardRestored, &gcHUD_LevelProgress::OnChainCardRestored>(this);
}

gcHUD_LevelProgress::~gcHUD_LevelProgress() = default;

void gcHUD_LevelProgress::Draw() {
    gcHUD_Base::Draw();
    KSM::KS_VECTOR3 at;
    // The position is read at each draw, after the base has drawn the GUI, so the number lies on
    // top and follows the image when it moves.
    if (m_image && m_image->GetTransform())
        at = m_image->GetTransform()->GetWorld().position;
    m_style.Draw(at.x, at.y, m_count);
}

void gcHUD_LevelProgress::OnGuiLoaded(const pugi::xml_node& gui) {
    gcHUD_Base::OnGuiLoaded(gui);
    m_image = FindImage(&m_gui, 2);
    m_animation = FindAnimation(1);
}

void gcHUD_LevelProgress::ReadSettings(const pugi::xml_node& settings) { m_style.Read(settings); }

void gcHUD_LevelProgress::OnLoadResources() {
    gcHUD_Base::OnLoadResources();
    m_style.Resolve();
}

void gcHUD_LevelProgress::OnLevelStarted() { m_count = 0; }

void gcHUD_LevelProgress::OnPairRemoved(gcCard* a, gcCard* b) {
    const int32_t specials = Specials(a, b);
    m_count += specials;
    // A pair with two special cards adds 2 but starts the animation once; a pair without any
    // leaves a running animation alone.
    if (specials > 0 && m_animation)
        m_animation->Play(0.0f);
}

// Takes back what OnPairRemoved added, provided the cards' special state is still the same; no
// animation plays.
void gcHUD_LevelProgress::OnPairRestored(gcCard* a, gcCard* b) { m_count -= Specials(a, b); }

void gcHUD_LevelProgress::OnChainCardRemoved(gcCard* card) {
    if (!card || !card->IsSpecial())
        return;
    ++m_count;
    if (m_animation)
        m_animation->Play(0.0f);
}

void gcHUD_LevelProgress::OnChainCardRestored(gcCard* card) {
    if (card && card->IsSpecial())
        --m_count;
}

// ---------------------------------------------------------------- gcHUD_LevelProgress_Bowling

gcHUD_LevelProgress_Bowling::gcHUD_LevelProgress_Bowling() {
    BindGameEvent<GameEvent::LevelStarted, &gcHUD_LevelProgress_Bowling::OnLevelStarted>(this);
    BindGameEvent<GameEvent::PairRemoved, &gcHUD_LevelProgress_Bowling::OnPairRemoved>(this);
    BindGameEvent<GameEvent::PairRestored, &gcHUD_LevelProgress_Bowling::OnPairRestored>(this);
    BindGameEvent<GameEvent::StockEmpty, &gcHUD_LevelProgress_Bowling::OnStockEmpty>(this);
    BindGameEvent<GameEvent::BallUndone, &gcHUD_LevelProgress_Bowling::OnBallUndone>(this);
}

gcHUD_LevelProgress_Bowling::~gcHUD_LevelProgress_Bowling() = default;

void gcHUD_LevelProgress_Bowling::Draw() {
    gcHUD_Base::Draw();
    if (!m_box || !m_box->GetTransform())
        return;
    KSM::KS_TRANSFORM* transform = m_box->GetTransform();
    // Both positions are taken before the loop moves the box: rest places the image within its
    // parent, world places the numbers. With a shift of (30, 0), box 0 stays at rest.x and box 1
    // goes to rest.x + 30.
    const KSM::KS_VECTOR3 rest = transform->GetPosition3();
    const KSM::KS_VECTOR3 world = transform->GetWorld().position;
    m_box->SetVisible(true);
    for (int32_t i = 0; i < m_boxesShown; ++i) {
        const float dx = float(i) * m_style.shift.x, dy = float(i) * m_style.shift.y;
        transform->SetPosition(rest.x + dx, rest.y + dy);
        m_box->Draw();
        // A box whose ball has not begun is drawn without a number: at level start two boxes show,
        // but only the first has its 0.
        if (size_t(i) < m_balls.size())
            m_style.Draw(world.x + dx, world.y + dy, m_balls[size_t(i)]);
    }
    // Without this the next frame would start from the last shifted place, and the base's Draw
    // would draw the box once more.
    transform->SetPosition(rest);
    m_box->SetVisible(false);
}

void gcHUD_LevelProgress_Bowling::OnGuiLoaded(const pugi::xml_node& gui) {
    gcHUD_Base::OnGuiLoaded(gui);
    m_box = FindImage(&m_gui, 2);
    // Draw makes the box visible just for its own loop, so it has to start hidden.
    if (m_box)
        m_box->SetVisible(false);
    m_animation = FindAnimation(1);
}

void gcHUD_LevelProgress_Bowling::ReadSettings(const pugi::xml_node& settings) {
    gcHUD_Base::ReadSettings(settings);
    m_style.Read(settings);
}

void gcHUD_LevelProgress_Bowling::OnLoadResources() {
    gcHUD_Base::OnLoadResources();
    m_style.Resolve();
}

void gcHUD_LevelProgress_Bowling::OnCommand(int32_t) {}

void gcHUD_LevelProgress_Bowling::OnLevelStarted() {
    m_balls.assign(1, 0);
    m_boxesShown = 2;
    ShowSum();
}

void gcHUD_LevelProgress_Bowling::OnPairRemoved(gcCard* a, gcCard* b) {
    // back() needs a non-empty list: it is created with one ball, a level start refills it with
    // one, and OnBallUndone leaves the last in place.
    m_balls.back() += Specials(a, b);
    ShowSum();
}

void gcHUD_LevelProgress_Bowling::OnPairRestored(gcCard* a, gcCard* b) {
    m_balls.back() -= Specials(a, b);
    ShowSum();
}

// A new ball of 0 does not change the sum, so image 1's frame needs no update here.
void gcHUD_LevelProgress_Bowling::OnStockEmpty() { m_balls.push_back(0); }

void gcHUD_LevelProgress_Bowling::OnBallUndone() {
    // The frame's first ball is never taken back: there is always a ball to
    // count the next removal on.
    if (m_balls.size() > 1)
        m_balls.pop_back();
    // The removed ball's count leaves the sum: {3, 4} becomes {3}, and the frame goes from 7 to 3.
    ShowSum();
}

void gcHUD_LevelProgress_Bowling::ShowSum() {
    if (!m_animation)
        return;
    int32_t sum = 0;
    for (int32_t ball : m_balls)
        sum += ball;
    m_animation->SetFrame(sum);
}

// ---------------------------------------------------------------- gcHUD_LevelProgress_Bonus

gcHUD_LevelProgress_Bonus::gcHUD_LevelProgress_Bonus() {
    BindGameEvent<GameEvent::LevelStarted, &gcHUD_LevelProgress_Bonus::OnLevelStarted>(this);
    BindGameEvent<GameEvent::PairRemoved, &gcHUD_LevelProgress_Bonus::OnPairRemoved>(this);
    BindGameEvent<GameEvent::ChainCardRemoved, &gcHUD_LevelProgress_Bonus::OnChainCardRemoved>(this);
    BindGameEvent<GameEvent::PairRestored, &gcHUD_LevelProgress_Bonus::OnPairRestored>(this);
    BindGameEvent<GameEvent::ChainCardRestored, &gcHUD_LevelProgress_Bonus::OnChainCardRestored>(this);
    BindGameEvent<GameEvent::DealBegins, &gcHUD_LevelProgress_Bonus::OnDealBegins>(this);
    BindGameEvent<GameEvent::TakeUndone, &gcHUD_LevelProgress_Bonus::OnTakeUndone>(this);
    BindGameEvent<GameEvent::GoalReached, &gcHUD_LevelProgress_Bonus::OnGoalReached>(this);
    BindGameEvent<GameEvent::BonusBarFull, &gcHUD_LevelProgress_Bonus::OnBonusBarFull>(this);
}

gcHUD_LevelProgress_Bonus::~gcHUD_LevelProgress_Bonus() = default;

void gcHUD_LevelProgress_Bonus::OnGuiLoaded(const pugi::xml_node& gui) {
    gcHUD_Base::OnGuiLoaded(gui);
    m_pointsLabel = FindLabel(0);
    m_bar = dynamic_cast<KSM::KC_GUI_PROGRESS_BAR*>(m_gui.FindById(2));
}

void gcHUD_LevelProgress_Bonus::ReadSettings(const pugi::xml_node& settings) {
    m_settings.LoadXml(settings);
    // The label is looked up at this moment, so the bonus appears only if the GUI was loaded
    // before the settings.
    if (KSM::KC_GUI_WLABEL* label = FindLabel(1))
        label->SetText(m_settings.Get("bonus").GetString());
}

void gcHUD_LevelProgress_Bonus::OnUpdate() {
    gcHUD_Base::OnUpdate();
    m_barBots.Update();
}

// A full bar takes no more points, so the equality below is met once per filling and BonusBarFull
// is sent once. With a "max_point" of 0 the bar counts as full from the start and no point is
// added.
void gcHUD_LevelProgress_Bonus::AddPoint() {
    if (IsFull())
        return;
    ++m_sinceSave;
    ++m_points;
    if (m_points == MaxPoint())
        SendGameEvent<GameEvent::BonusBarFull>(gcApp::Instance()->GetEventBus(),
                                               unsigned(m_settings.Get("bonus").GetUInt()));
    SetBar();
}

void gcHUD_LevelProgress_Bonus::SetBar() {
    // A bar without a maximum is full from its first point on, 0 included.
    const uint32_t max = MaxPoint();
    const float target = max == 0 ? 100.0f : float(m_points) / float(max) * 100.0f;
    // The running move is dropped first so that two bots do not pull the bar to different targets.
    // The new one starts from the percentage shown now, which avoids a jump; 10 of 40 points give
    // a target of 25.
    m_barBots.Clear();
    if (m_bar) {
        const float fillTime = m_settings.Get("fill_time").GetFloat();
        m_barBots.Add(new KSM::KCBot_LerpTick<float>(fillTime, m_bar->GetPercent(), target,
                                                     reinterpret_cast<intptr_t>(this),
                                                     &gcHUD_LevelProgress_Bonus::OnBarStep));
    }
    if (m_pointsLabel)
        m_pointsLabel->SetText(KSM::UIntToString(m_sinceSave));
}

// Static because the bot takes a plain function; the integer is the window pointer that SetBar
// passed in.
void gcHUD_LevelProgress_Bonus::OnBarStep(intptr_t bonus, float* percent) {
    auto* self = reinterpret_cast<gcHUD_LevelProgress_Bonus*>(bonus);
    if (self->m_bar && percent)
        self->m_bar->SetPercent(*percent);
}

// Reverses what OnBonusBarFull did to the label and image 3. Both counters must be 0 before SetBar
// reads them. This is the one handler that brings a full bar down; the others leave it alone.
void gcHUD_LevelProgress_Bonus::OnLevelStarted() {
    m_savedTries.clear();
    if (m_pointsLabel)
        m_pointsLabel->SetVisible(true);
    m_points = 0;
    m_sinceSave = 0;
    SetBar();
    if (KSM::KC_GUI_IMAGE* win = FindImage(&m_gui, 3)) {
        win->SetVisible(false);
        if (win->GetAnimation())
            win->GetAnimation()->Stop();
    }
}

void gcHUD_LevelProgress_Bonus::OnPairRemoved(gcCard*, gcCard*) { AddPoint(); }

void gcHUD_LevelProgress_Bonus::OnChainCardRemoved(gcCard*) { AddPoint(); }

void gcHUD_LevelProgress_Bonus::OnPairRestored(gcCard*, gcCard*) { Restore(); }

void gcHUD_LevelProgress_Bonus::OnChainCardRestored(gcCard*) { Restore(); }

// Once the bar is full, an undo no longer takes points away until the next level start.
void gcHUD_LevelProgress_Bonus::Restore() {
    if (m_points == 0 || IsFull())
        return;
    // The points of a try already saved are given back by the deal's undo
    // first; the count since the save never wraps below 0.
    if (m_sinceSave > 0)
        --m_sinceSave;
    --m_points;
    SetBar();
}

void gcHUD_LevelProgress_Bonus::OnDealBegins() {
    if (IsFull())
        return;
    // A try must exceed "save_point" to keep its points. With a threshold of 5 and 10 points in
    // all, a try of 3 is lost and leaves 7, while a try of 6 leaves the 10 untouched. The min
    // stops the unsigned total from wrapping below 0.
    if (m_sinceSave <= SavePoint())
        m_points -= std::min(m_points, m_sinceSave);
    // The count is stored whether the try was kept or lost; OnTakeUndone tells the two apart with
    // the same threshold.
    m_savedTries.push_back(m_sinceSave);
    m_sinceSave = 0;
    SetBar();
}

void gcHUD_LevelProgress_Bonus::OnTakeUndone() {
    // Without a saved try there is nothing to give back.
    if (IsFull() || m_savedTries.empty())
        return;
    const uint32_t last = m_savedTries.back();
    m_savedTries.pop_back();
    // A kept try never left the total, so only its count returns. A lost one is replayed through
    // AddPoint: a try of 3 lifts the total from 7 to 10 and the count from 0 to 3. If that fills
    // the bar, the event is sent and the remaining calls do nothing.
    if (last > SavePoint()) {
        m_sinceSave = last;
        SetBar();
    } else {
        for (uint32_t i = 0; i < last; ++i)
            AddPoint();
    }
}

void gcHUD_LevelProgress_Bonus::OnGoalReached() {
    // The effect's name comes from the settings, so the registry is asked whether it has it before
    // it is stopped.
    if (KCParticlesRegistry* effects = gcApp::Instance()->GetEffects())
        if (!ParticleWin().empty() && effects->Has(ParticleWin()))
            effects->Stop(ParticleWin());
}

// Answers the event that this window's own AddPoint sends. The image stays visible and the label
// hidden until OnLevelStarted, while the particle effect is stopped by OnGoalReached.
void gcHUD_LevelProgress_Bonus::OnBonusBarFull(unsigned) {
    if (KCParticlesRegistry* effects = gcApp::Instance()->GetEffects())
        if (!ParticleWin().empty() && effects->Has(ParticleWin()))
            effects->Start(ParticleWin());
    if (KSM::KC_GUI_IMAGE* win = FindImage(&m_gui, 3)) {
        win->SetVisible(true);
        if (win->GetAnimation())
            win->GetAnimation()->Play(0.0f);
    }
    if (m_pointsLabel)
        m_pointsLabel->SetVisible(false);
}
