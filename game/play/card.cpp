/*
 * Runs a table card through its states and tells a waiting owner when its flights land.
 * m_levelDesc keeps the level's record, m_desc the live one, and m_transform places all layer
 * quads together. MoveTo queues one start and one finish callback per flight; Update advances the
 * flights, whose records call back into the card and pop those queues. gcCardsWaiter passes itself
 * as the finish context, sorts cards into batches, and runs its all-landed callback when the last
 * awaited card is down.
 */
#include "card.h"

#include <algorithm>
#include <cmath>

#include "engine/base/random.h"
#include "engine/base/text.h"
#include "engine/fx/engine_bots.h"
#include "engine/fx/live_object.h"
#include "engine/render/mesh.h"
#include "game/core/card_atlas.h"
#include "card_fly.h"
#include "deck.h"
#include "play_env.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kOffscreen = 400.0f;

struct ShakeSettings {
    float shift = 3.0f;
    float speed = 100.0f;
    float damping = 100.0f;
};

// One set of values serves all cards, so a change made by LoadShakeSettings reaches every card at
// its next Shake.
ShakeSettings& ShakeConfig() {
    static ShakeSettings settings;
    return settings;
}

}  // namespace

// ---------------------------------------------------------------- gcCard

gcCard::gcCard(gcCardAtlas* atlas, gcDeck* deck) : m_atlas(atlas), m_deck(deck) {
    m_levelDesc.Clear();
    m_desc.Clear();
    // The quads point into this object, so one change to m_transform moves every layer, and the
    // card must stay at one address.
    for (KSM::KS_QUAD& layer : m_layers) layer.transform = &m_transform;
    m_startRecord.user = reinterpret_cast<uintptr_t>(this);
    m_startRecord.function = &gcCard::OnMoveStartedRecord;
    m_finishRecord.user = reinterpret_cast<uintptr_t>(this);
    m_finishRecord.function = &gcCard::OnMoveFinishedRecord;
}

gcCard::~gcCard() {
    // The flights hold the records; they go before the records do.
    m_moves.Clear();
    m_shakes.Clear();
}

bool gcCard::Load(const pugi::xml_node& node) {
    gcCardDesc desc;
    if (!desc.Load(node)) return false;
    SetDesc(desc);
    return true;
}

// The live value survives when the level record has none (-1), because the description's
// assignment skips that value. Sprites are refreshed after the copy since the value layer is drawn
// from m_desc.
void gcCard::SetDesc(const gcCardDesc& desc) {
    m_levelDesc = desc;
    m_desc = m_levelDesc;
    RefreshSprites();
    PlaceFromDesc();
}

void gcCard::PlaceFromDesc() {
    m_transform.SetPosition(m_desc.position);
    m_transform.SetAngle(m_desc.angle);
}

// Starts from the live transform, so depth and any flip about x or y stay as they are now; only
// position and angle come from the level.
KSM::KS_TRANSFORM gcCard::GetHomeTransform() const {
    KSM::KS_TRANSFORM home(m_transform);
    home.SetPosition(m_levelDesc.position);
    home.SetAngle(m_levelDesc.angle);
    return home;
}

// Keeps the live record and the transform in step. The level record is untouched, so
// GetHomeTransform still gives the old place.
void gcCard::SetPosition(const KSM::KS_VECTOR2& position) {
    m_transform.SetPosition(position);
    m_desc.position = position;
}

void gcCard::SetAngle(float radians) {
    m_desc.angle = radians;
    m_transform.SetAngle(radians);
}

// Moves the home along with the card, so a later GetHomeTransform includes the offset. Depth goes
// to the transform alone, and the offset's rotation is ignored.
void gcCard::MoveBy(const KSM::KS_TRANSFORM& offset) {
    m_levelDesc.position.x += offset.position.x;
    m_levelDesc.position.y += offset.position.y;
    m_transform.position.x += offset.position.x;
    m_transform.position.y += offset.position.y;
    m_transform.position.z += offset.position.z;
}

// -1 means the level left the value open: with a level value of 7, SetValue(3) gives 7; with -1 it
// gives 3.
void gcCard::SetValue(int32_t v) {
    m_desc.value = m_levelDesc.value != -1 ? m_levelDesc.value : v;
    ApplyValueLayer();
}

void gcCard::ApplyValueLayer() {
    if (m_atlas) m_atlas->ApplyValue(m_layers[kValue], m_desc.value);
}

void gcCard::SetFaceUp(bool faceUp) {
    m_desc.faceUp = faceUp;
    // A card that flew in with a half-turn ends at an angle of pi. Zeroing the flip as faceUp
    // becomes true keeps the face in view, since ShowsFace compares the two.
    if (faceUp) {
        m_transform.rotation.x = 0.0f;
        m_transform.rotation.y = 0.0f;
    }
}

// A card is face up exactly when no card covers it.
void gcCard::RefreshFaceUp() { SetFaceUp(m_desc.over.empty()); }

void gcCard::AddOverId(int32_t id) {
    m_desc.over.push_back(id);
    RefreshFaceUp();
}

// Erases one matching entry; an unknown id changes nothing in the list. With over {4, 9}, removing
// 4 leaves the card face down and removing 9 as well turns it up.
void gcCard::RemoveOverId(int32_t id) {
    auto it = std::find(m_desc.over.begin(), m_desc.over.end(), id);
    if (it != m_desc.over.end()) m_desc.over.erase(it);
    RefreshFaceUp();
}

// Set in both records, and ResetToLevel leaves it alone, so the mark outlasts a reset.
void gcCard::MarkBonus() {
    m_levelDesc.bonus = true;
    m_desc.bonus = true;
}

// Only the picture on the value layer changes; m_desc.value stays, which lets ClearJoker draw it
// again.
void gcCard::SetJoker() {
    m_desc.joker = true;
    if (m_atlas) m_atlas->ApplyJoker(m_layers[kValue]);
}

void gcCard::ClearJoker() {
    m_desc.joker = false;
    ApplyValueLayer();
}

void gcCard::MarkRemoved() {
    m_desc.removed = true;
    m_desc.selected = false;
    // The pointer may still rest where the card lay; it must not take a press.
    m_desc.hovered = false;
    // Told last, so the deck already finds the card removed and unselected.
    if (m_deck) m_deck->NotifyCardRemoved();
}

// Restores the links, the layer and the flags set here. Position, angle, value and faceUp are not
// touched, and no quad is redrawn; callers use the other setters for those.
void gcCard::ResetToLevel() {
    m_desc.zLayer = m_levelDesc.zLayer;
    m_desc.removed = false;
    m_desc.joker = false;
    m_desc.selected = false;
    m_desc.hovered = false;
    m_desc.under = m_levelDesc.under;
    m_desc.over = m_levelDesc.over;
}

void gcCard::RefreshSprites() {
    if (!m_atlas) return;
    m_atlas->ApplyFaceBase(m_layers[kFaceBase]);
    m_atlas->ApplyBack(m_layers[kBack]);
    m_atlas->ApplySpecialBackMark(m_layers[kSpecialBackMark]);
    m_atlas->ApplyValue(m_layers[kValue], m_desc.value);
    m_atlas->ApplySpecialFaceBase(m_layers[kSpecialFaceBase]);
    m_atlas->ApplyBonusMark(m_layers[kBonusMark]);
    m_atlas->ApplyHighlight(m_layers[kHighlight]);
}

void gcCard::RefreshBack() {
    if (m_atlas) m_atlas->ApplyBack(m_layers[kBack]);
}

// An angle of 0 has cosine 1 and counts as upright; a half-turn about x or y has cosine -1 and
// does not.
bool gcCard::IsUpright() const {
    return std::cos(m_transform.rotation.x) > 0.0f && std::cos(m_transform.rotation.y) > 0.0f;
}

// A face-down card (faceUp false) at angle 0 shows its back. Once a flight turns it past a quarter
// it is no longer upright, the two values agree, and the face appears in mid-air.
bool gcCard::ShowsFace() const { return m_desc.faceUp == IsUpright(); }

// A moving card or one showing its back returns before the hit test and keeps its old hovered
// flag, which is why OnClick checks the state again.
bool gcCard::UpdateHover() {
    if (m_desc.moving) return false;
    if (!ShowsFace()) return false;
    m_desc.hovered = HitTest();
    return m_desc.hovered;
}

bool gcCard::OnClick() {
    if (!m_desc.hovered || m_desc.moving) return false;
    // A hovered flag can be stale: the card flew off or was covered while the
    // pointer stood still.
    if (m_desc.removed || !ShowsFace()) return false;
    // A press on a selected card counts as handled without asking the deck.
    if (m_desc.selected) return true;
    return m_deck && m_deck->OnCardClick(this);
}

void gcCard::Draw() {
    if (!ShowsFace()) {
        m_layers[kBack].DrawWorld();
        if (m_desc.special) m_layers[kSpecialBackMark].DrawWorld();
        return;
    }
    // Turned past a quarter about y the face would show mirrored.
    if (std::fabs(m_transform.rotation.y) >= kPi / 2.0f) m_transform.rotation.y += kPi;
    // The layers share one transform, so the order of the calls stacks them: highlight lowest,
    // then the base, the value and the bonus mark.
    if (m_desc.selected || m_desc.hovered) m_layers[kHighlight].DrawWorld();
    m_layers[m_desc.special ? kSpecialFaceBase : kFaceBase].DrawWorld();
    m_layers[kValue].DrawWorld();
    if (m_desc.bonus) m_layers[kBonusMark].DrawWorld();
}

// Landing callbacks can run inside this call, so a caller walking a list of cards must expect that
// list to change.
bool gcCard::Update() {
    m_moves.Update();
    m_shakes.Update();
    return true;
}

void gcCard::MoveTo(const gcCardFly& fly, void* startContext, Callback::Function startFunction,
                    void* finishContext, Callback::Function finishFunction) {
    // Both queues get an entry for each flight, even with a null function, so the front entry
    // belongs to the flight that starts or lands next.
    m_startQueue.emplace_back(startContext, startFunction);
    m_finishQueue.emplace_back(finishContext, finishFunction);
    const KSM::KS_TRANSFORM& start = fly.GetStartTransform();
    // Placed at the start now, so that a delayed card waits there.
    m_transform.position = start.position;
    m_transform.rotation = start.rotation;
    KSM::KC_BOT_TRANSFORM* bot =
        KSM::KC_BOT_TRANSFORM::Create(&m_transform, fly.GetEndTransform(), fly.GetTime(), fly.GetRandomDelay());
    if (!bot) {
        // Out of memory: land at once rather than wait for a flight that never comes.
        m_transform = fly.GetEndTransform();
        OnMoveStarted();
        OnMoveFinished();
        return;
    }
    bot->SetFinishCallback(&m_finishRecord);
    // With no delay this starts the flight inside the call.
    bot->SetStartCallback(&m_startRecord);
    m_moves.Add(bot);
}

// The queues are emptied before the flights go, so no queued callback is left to run for a
// cancelled flight.
void gcCard::CancelMoves() {
    m_startQueue.clear();
    m_finishQueue.clear();
    m_moves.Clear();
}

int32_t gcCard::OnMoveStartedRecord(uintptr_t card) {
    reinterpret_cast<gcCard*>(card)->OnMoveStarted();
    return 0;
}

int32_t gcCard::OnMoveFinishedRecord(uintptr_t card) {
    reinterpret_cast<gcCard*>(card)->OnMoveFinished();
    return 0;
}

void gcCard::OnMoveStarted() {
    m_desc.moving = true;
    if (m_startQueue.empty()) return;
    // Copied and popped before the call, because the callback may queue another flight on this
    // card.
    const Callback entry = m_startQueue.front();
    m_startQueue.pop_front();
    entry(this);
}

void gcCard::OnMoveFinished() {
    m_desc.moving = false;
    if (m_finishQueue.empty()) return;
    const Callback entry = m_finishQueue.front();
    m_finishQueue.pop_front();
    entry(this);
}

void gcCard::Shake() {
    // Ends the running shake first, so two swings do not pull at the same coordinates.
    m_shakes.Send(KSM::KM_FINISH_NOW);
    // The shift is turned with the card, which shakes along its own width. With the defaults and
    // angle 0, x gets a shift of 3 and 3 / 100 = 0.03 as the next argument, while y gets 0; at a
    // quarter turn the swing lies along y.
    KSM::KS_VECTOR2 shift(ShakeConfig().shift, 0.0f);
    shift.Rotate(m_transform.rotation.z);
    const float speed = ShakeConfig().speed;
    const float damping = ShakeConfig().damping;
    m_shakes.Add(new KSM::KC_BOT_SWING(&m_transform.position.x, shift.x, shift.x / speed, damping));
    m_shakes.Add(new KSM::KC_BOT_SWING(&m_transform.position.y, shift.y, shift.y / speed, damping));
}

bool gcCard::HitTest() const { return KSM::isMouseOver(m_layers[kFaceBase]); }

// In an 800 by 600 window corner 1 gives (1200, -400) and corner 2 gives (-400, 1000).
KSM::KS_VECTOR2 gcCard::GetOffscreenPoint(int32_t corner) {
    const float w = static_cast<float>(play_env::WindowWidth());
    const float h = static_cast<float>(play_env::WindowHeight());
    if (corner < 0 || corner > 3) corner = static_cast<int32_t>(KSM::KCRandom::Instance().GetInt(0, 4));
    switch (corner) {
        case 0: return KSM::KS_VECTOR2(-kOffscreen, -kOffscreen);
        case 1: return KSM::KS_VECTOR2(w + kOffscreen, -kOffscreen);
        case 2: return KSM::KS_VECTOR2(-kOffscreen, h + kOffscreen);
        default: return KSM::KS_VECTOR2(w + kOffscreen, h + kOffscreen);
    }
}

// A moving card on layer 1 sorts after a resting one on layer 9. Equal cards compare false both
// ways, as std::sort requires.
bool gcCard::DrawOrderLess(const gcCard* a, const gcCard* b) {
    if (a->IsMoving() != b->IsMoving()) return !a->IsMoving();
    return a->GetZLayer() < b->GetZLayer();
}

void gcCard::LoadShakeSettings(const pugi::xml_node& element) {
    if (!element) return;
    if (pugi::xml_attribute a = element.attribute("shift")) ShakeConfig().shift = KSM::StringToFloat(a.value());
    if (pugi::xml_attribute a = element.attribute("speed")) ShakeConfig().speed = KSM::StringToFloat(a.value());
    if (pugi::xml_attribute a = element.attribute("damping")) ShakeConfig().damping = KSM::StringToFloat(a.value());
}

float gcCard::GetShakeShift() { return ShakeConfig().shift; }
float gcCard::GetShakeSpeed() { return ShakeConfig().speed; }
float gcCard::GetShakeDamping() { return ShakeConfig().damping; }

// ---------------------------------------------------------------- gcCardsWaiter

void gcCardsWaiter::AddCard(gcCard* card, const gcCardFly& fly) {
    if (!card) return;
    if (m_batches.empty()) m_batches.emplace_back();
    // Recorded before MoveTo, which lands the card at once if no flight can be created;
    // OnCardLanded must find it by then.
    m_batches.back().cards.push_back(card);
    m_flying.push_back(card);
    card->MoveTo(fly, nullptr, nullptr, this, &gcCardsWaiter::OnCardLandedThunk);
}

// Earlier batches that still hold cards keep their own per-card callback, but the single
// all-landed callback is replaced for them too.
void gcCardsWaiter::SetCallbacks(void* context, AllLanded::Function allLanded, void* cardContext,
                                 CardLanded::Function cardLanded) {
    m_allLanded = AllLanded(context, allLanded);
    // A batch that never got a card is superseded by the new one.
    if (!m_batches.empty() && m_batches.back().cards.empty()) m_batches.pop_back();
    m_newestCallback = CardLanded(cardContext, cardLanded);
    m_batches.push_back(Batch{m_newestCallback, {}});
}

void gcCardsWaiter::OnCardLandedThunk(void* waiter, gcCard* card) {
    static_cast<gcCardsWaiter*>(waiter)->OnCardLanded(card);
}

void gcCardsWaiter::OnCardLanded(gcCard* card) {
    if (!card) return;
    // Runs before the per-card callback, so a callback that sets the face has the last word.
    card->RefreshFaceUp();
    auto flying = std::find(m_flying.begin(), m_flying.end(), card);
    const bool awaited = flying != m_flying.end();
    if (awaited) m_flying.erase(flying);
    CardLanded callback;
    bool found = false;
    // Oldest batch first: a card sent twice is listed twice, and its earlier flight lands first.
    for (Batch& batch : m_batches) {
        auto it = std::find(batch.cards.begin(), batch.cards.end(), card);
        if (it == batch.cards.end()) continue;
        batch.cards.erase(it);
        // Copied out of the batch, since the callback may call SetCallbacks or Reset and change
        // m_batches.
        callback = batch.callback;
        found = true;
        break;
    }
    // A card the waiter was told to forget lands with the newest callback.
    if (!found) callback = m_newestCallback;
    callback(card);
    // A card the waiter forgot changes nothing it waits for.
    if (!awaited || !m_flying.empty()) return;
    DropLandedBatches();
    // The batches are dropped and the callback copied before the call, so the callback can open a
    // new batch or replace itself without losing either.
    const AllLanded allLanded = m_allLanded;
    allLanded();
}

// Runs the callback even if no card ever flew, which covers a move that had nothing to send.
bool gcCardsWaiter::TryFinish() {
    if (!m_flying.empty()) return false;
    DropLandedBatches();
    const AllLanded allLanded = m_allLanded;
    allLanded();
    return true;
}

void gcCardsWaiter::DropLandedBatches() {
    // Nothing flies: every batch has landed and its callback has served.
    m_batches.clear();
}

// m_flying is kept, so cards in the air still count as flying; they land with an empty callback.
void gcCardsWaiter::Reset() {
    m_batches.clear();
    m_newestCallback = CardLanded();
    m_allLanded = AllLanded();
}

// The batches keep their callbacks but lose their cards. Cards still in the air land later with
// the newest callback and cannot set off the all-landed call.
void gcCardsWaiter::ClearCards() {
    m_flying.clear();
    for (Batch& batch : m_batches) batch.cards.clear();
}

// Needed when a flight is cancelled: the card would never report a landing, and m_flying would
// never become empty. Every entry for the card goes, whereas a landing takes out one.
void gcCardsWaiter::ForgetCard(gcCard* card) {
    m_flying.erase(std::remove(m_flying.begin(), m_flying.end(), card), m_flying.end());
    for (Batch& batch : m_batches)
        batch.cards.erase(std::remove(batch.cards.begin(), batch.cards.end(), card), batch.cards.end());
}

bool gcCardsWaiter::IsFlying(const gcCard* card) const {
    return std::find(m_flying.begin(), m_flying.end(), card) != m_flying.end();
}
