// One card on the table: its level and live descriptions, a transform shared
// by seven layer quads of the card sheet, one flight at a time through a move
// queue, and a shake. The deck decides what a click on it means.
#pragma once

#include <cstdint>
#include <deque>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/base/types.h"
#include "engine/fx/bot_list.h"
#include "engine/fx/bot_queue.h"
#include "engine/render/quad.h"
#include "engine/services/event_bus.h"
#include "card_desc.h"

class gcCardAtlas;
class gcCardFly;
class gcDeck;

class gcCard {
public:
    // A flight's start or finish callback: (context, card).
    using Callback = KSM::Closure<void(gcCard*)>;

    gcCard(gcCardAtlas* atlas, gcDeck* deck);
    virtual ~gcCard();
    gcCard(const gcCard&) = delete;
    gcCard& operator=(const gcCard&) = delete;

    virtual void Draw();
    // A press on the card: refused unless the pointer is over it, it stands
    // still, shows its face and is still on the table.
    virtual bool OnClick();
    virtual bool UpdateHover();
    // Advances the flights and the shake; true.
    virtual bool Update();

    // Reads a "card" element and applies it as SetDesc does.
    bool Load(const pugi::xml_node& node);
    void SetDesc(const gcCardDesc& desc);
    const gcCardDesc& GetDesc() const { return m_desc; }
    const gcCardDesc& GetLevelDesc() const { return m_levelDesc; }
    KSM::KS_TRANSFORM& GetTransform() { return m_transform; }
    const KSM::KS_TRANSFORM& GetTransform() const { return m_transform; }
    // Where the card lies on the table: this transform at the level position
    // and angle.
    KSM::KS_TRANSFORM GetHomeTransform() const;

    void SetPosition(const KSM::KS_VECTOR2& position);
    void SetAngle(float radians);
    void SetZLayer(int32_t layer) { m_desc.zLayer = layer; }
    void MoveBy(const KSM::KS_TRANSFORM& offset);

    // The level's own value wins over v.
    void SetValue(int32_t v);
    void SetFaceUp(bool faceUp);
    void RefreshFaceUp();
    void AddOverId(int32_t id);
    void RemoveOverId(int32_t id);
    void MarkBonus();
    void SetJoker();
    void ClearJoker();
    // Off the table: removed, no longer selected or hovered.
    void MarkRemoved();
    void SetSelected(bool selected) { m_desc.selected = selected; }
    void SetRemoved(bool removed) { m_desc.removed = removed; }
    void ResetToLevel();
    void RefreshSprites();
    void RefreshBack();

    // Queues a flight along the fly; the start callback runs when it starts
    // (after its delay), the finish callback when it lands.
    void MoveTo(const gcCardFly& fly, void* startContext, Callback::Function startFunction,
                void* finishContext, Callback::Function finishFunction);
    // Drops every running and pending flight without their callbacks.
    void CancelMoves();
    void Shake();
    bool HitTest() const;
    // Corners 0-3 lie 400 px outside the window's corners; any other value
    // picks one of them at random.
    static KSM::KS_VECTOR2 GetOffscreenPoint(int32_t corner);
    // Cards at rest before moving ones, then by layer.
    static bool DrawOrderLess(const gcCard* a, const gcCard* b);

    // "shake_card": shift, speed and damping of every card's shake; a missing
    // element keeps the values.
    static void LoadShakeSettings(const pugi::xml_node& element);
    static float GetShakeShift();
    static float GetShakeSpeed();
    static float GetShakeDamping();

    int32_t GetId() const { return m_desc.id; }
    int32_t GetValue() const { return m_desc.value; }
    int32_t GetZLayer() const { return m_desc.zLayer; }
    bool IsSpecial() const { return m_desc.special; }
    bool IsBonus() const { return m_desc.bonus; }
    bool IsJoker() const { return m_desc.joker; }
    bool IsSelected() const { return m_desc.selected; }
    bool IsHovered() const { return m_desc.hovered; }
    bool IsMoving() const { return m_desc.moving; }
    bool IsRemoved() const { return m_desc.removed; }
    bool IsFaceUp() const { return m_desc.faceUp; }
    // The side the player sees: the face unless face-up and the flip angles
    // disagree.
    bool ShowsFace() const;
    size_t GetPendingMoves() const { return m_moves.Size(); }

    enum Layer { kFaceBase, kBack, kSpecialBackMark, kValue, kSpecialFaceBase, kBonusMark, kHighlight, kLayers };
    const KSM::KS_QUAD& GetLayer(Layer layer) const { return m_layers[layer]; }

private:
    static int32_t OnMoveStartedRecord(uintptr_t card);
    static int32_t OnMoveFinishedRecord(uintptr_t card);
    void OnMoveStarted();
    void OnMoveFinished();
    bool IsUpright() const;
    void ApplyValueLayer();
    void PlaceFromDesc();

    gcCardDesc m_levelDesc;
    gcCardDesc m_desc;
    KSM::KS_TRANSFORM m_transform;
    gcCardAtlas* m_atlas;  // not owned
    gcDeck* m_deck;        // not owned
    KSM::KCBotList m_shakes;
    KSM::KCBotQueue m_moves;
    std::deque<Callback> m_startQueue;
    std::deque<Callback> m_finishQueue;
    KSM::KS_QUAD m_layers[kLayers];
    KSM::KCCallback m_startRecord;
    KSM::KCCallback m_finishRecord;
};

// Learns when a batch of flying cards has landed. Each batch keeps its own
// per-card callback with its cards, so batches that overlap in time each
// call their own callback for their own cards.
class gcCardsWaiter {
public:
    using AllLanded = KSM::Closure<void()>;
    using CardLanded = KSM::Closure<void(gcCard*)>;

    gcCardsWaiter() = default;
    gcCardsWaiter(const gcCardsWaiter&) = delete;
    gcCardsWaiter& operator=(const gcCardsWaiter&) = delete;

    // The card flies along the fly and joins the newest batch.
    void AddCard(gcCard* card, const gcCardFly& fly);
    // Replaces the all-landed callback and opens a new batch with this
    // per-card callback.
    void SetCallbacks(void* context, AllLanded::Function allLanded, void* cardContext,
                      CardLanded::Function cardLanded);
    void OnCardLanded(gcCard* card);
    // False while a card flies; otherwise runs the all-landed callback.
    bool TryFinish();
    // Forgets the batches and the all-landed callback (cards keep flying).
    void Reset();
    // Forgets the cards in flight.
    void ClearCards();
    // Forgets one card in flight (its flight was cancelled).
    void ForgetCard(gcCard* card);

    size_t GetFlyingCount() const { return m_flying.size(); }
    bool IsFlying(const gcCard* card) const;
    size_t GetBatchCount() const { return m_batches.size(); }

private:
    struct Batch {
        CardLanded callback;
        std::vector<gcCard*> cards;
    };
    static void OnCardLandedThunk(void* waiter, gcCard* card);
    void DropLandedBatches();

    AllLanded m_allLanded;
    std::deque<Batch> m_batches;
    CardLanded m_newestCallback;
    std::vector<gcCard*> m_flying;
};
