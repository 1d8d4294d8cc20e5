// Sliders.
//
// KC_BASESLIDER is a value slider along a straight track at any angle: a
// decrease button at the track's start, an increase button at its end and a
// knob between them. The buttons step the value; the knob follows the
// pointer while dragged and snaps the value to whole steps. The slider's
// area is an ellipse round the track. KC_GUI_SLIDER12 and KC_GUI_SLIDER13
// draw it from a strip of 12 or 13 frames (13: with a fill behind the knob).
//
// KC_GUI_SIMPLE_SLIDER is a horizontal track with a runner that any button
// drags; its value runs from 0 to 1.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/base/types.h"
#include "engine/render/quad.h"
#include "gui_object.h"
#include "hit_area.h"

namespace KSM {

class KC_BASESLIDER : public KC_GUI_OBJECT {
public:
    enum : int32_t { kNormal = 0, kHover = 1, kPressed = 2 };

    // start and end in the coordinates of the slider's parent; frameSize is
    // the width of one strip frame (0 while it is not known yet).
    KC_BASESLIDER(int32_t id, const KS_VECTOR2& start, const KS_VECTOR2& end, float frameSize,
                  float radius, float buttonDistance, float minimum, float maximum, float step,
                  float value);
    ~KC_BASESLIDER() override;  // deletes the value-changed record

    // The transitions of the input operations, also tested every frame
    // while the pointer is in the area.
    KS_GUI_EVENT* Update() override;
    KS_GUI_EVENT* OnButtonUp() override;
    KS_GUI_EVENT* OnButtonDown() override;
    KS_GUI_EVENT* OnMouseMove() override;

    // Clamped to the range; places the knob and runs the value-changed record.
    virtual void SetValue(float value);
    void SetRange(float minimum, float maximum);

    // Run with the slider whenever the value is set. Owned from then on.
    void SetValueChangedCallback(KCCallback* record);
    KCCallback* GetValueChangedCallback() const { return m_valueChanged; }

    // |PA| + |PB| <= 1.05 |AB| with A, B the track's ends in design coordinates.
    bool IsPointerInArea(const KS_VECTOR2& pointer) const;

    float GetValue() const { return m_value; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    float GetStep() const { return m_step; }
    float GetInset() const { return m_inset; }
    float GetFrameSize() const { return m_frameSize; }
    float GetRadius() const { return m_radius; }
    float GetButtonDistance() const { return m_buttonDistance; }
    const KS_VECTOR2& GetStart() const { return m_start; }
    const KS_VECTOR2& GetEnd() const { return m_end; }
    const KS_VECTOR2& GetDirection() const { return m_direction; }
    const KS_VECTOR2& GetPerUnit() const { return m_perUnit; }
    int32_t GetDecreaseState() const { return m_decState; }
    int32_t GetIncreaseState() const { return m_incState; }
    int32_t GetKnobState() const { return m_knobState; }
    bool IsDragging() const { return m_dragging; }
    const KS_TRANSFORM& GetDecreaseTransform() const { return m_decTransform; }
    const KS_TRANSFORM& GetIncreaseTransform() const { return m_incTransform; }
    const KS_TRANSFORM& GetKnobTransform() const { return m_knobTransform; }

protected:
    // Track geometry from the ends as given and the frame size.
    void AdjustEnds();
    void SetTrack();
    void DragKnob();
    // The knob's travel in the slider's own coordinates.
    KS_VECTOR2 TravelStart() const;
    KS_VECTOR2 TravelEnd() const;
    float TravelLength() const;
    void SetFrameSize(float frameSize);
    // The angle by which the strip sliders turn their pieces.
    float TrackAngle() const;

    float m_inset = 0.0f;
    float m_minimum;
    float m_maximum;
    float m_step;
    float m_value;
    KS_VECTOR2 m_start;  // as given
    KS_VECTOR2 m_end;
    float m_frameSize;
    int32_t m_decState = kNormal;
    int32_t m_incState = kNormal;
    int32_t m_knobState = kNormal;
    bool m_dragging = false;
    KS_VECTOR2 m_perUnit;
    float m_perUnitLength = 0.0f;
    KS_VECTOR2 m_insetVector;
    KS_VECTOR2 m_direction;
    KCHitArea m_decArea;
    KCHitArea m_incArea;
    KCHitArea m_knobArea;
    KS_TRANSFORM m_decTransform;  // hang on the slider's transform
    KS_TRANSFORM m_incTransform;
    KS_TRANSFORM m_knobTransform;
    KCCallback* m_valueChanged = nullptr;  // owned
    float m_buttonDistance;
    float m_radius;
    // The track's ends relative to the slider's position (for the area test).
    KS_VECTOR2 m_startLocal;
    KS_VECTOR2 m_endLocal;

private:
    KS_VECTOR2 ToWorld(const KS_VECTOR2& local) const;
};

// The pieces both strip sliders draw.
struct KS_SLIDER_PIECES {
    enum : int32_t { kDecrease = 0, kIncrease, kKnob, kStartCap, kEndCap, kBody, kFill, kCount };
    std::array<std::unique_ptr<KS_QUAD>, kCount> quads;
    std::array<KS_TRANSFORM, kCount> transforms;  // caps, body and fill; hang on the slider's
};

class KC_GUI_SLIDER12 : public KC_BASESLIDER {
public:
    static constexpr int32_t kFrames = 12;

    // Takes over one repository reference of the texture and gives it back
    // when destroyed.
    KC_GUI_SLIDER12(int32_t id, KS_TEXTURE* texture, const KS_VECTOR2& start, const KS_VECTOR2& end,
                    float radius, float buttonDistance, float minimum, float maximum, float step,
                    float value);
    ~KC_GUI_SLIDER12() override;

    // The per-frame transitions, then the frames of the three elements.
    KS_GUI_EVENT* Update() override;
    void Draw() override;

    KS_TEXTURE* GetTextureHandle() const { return m_texture; }
    float GetFrameWidth() const { return m_frameWidth; }
    float GetFrameHeight() const { return m_frameHeight; }
    KS_QUAD* GetQuad(int32_t piece) const { return m_pieces.quads[piece].get(); }
    const KS_TRANSFORM& GetPieceTransform(int32_t piece) const;

private:
    KS_TEXTURE* m_texture;
    KS_SLIDER_PIECES m_pieces;
    float m_frameWidth = 0.0f;
    float m_frameHeight = 0.0f;
};

class KC_GUI_SLIDER13 : public KC_BASESLIDER {
public:
    static constexpr int32_t kFrames = 13;

    KC_GUI_SLIDER13(int32_t id, const std::string& textureName, const KS_VECTOR2& start,
                    const KS_VECTOR2& end, float radius, float buttonDistance, float minimum,
                    float maximum, float step, float value);
    ~KC_GUI_SLIDER13() override;

    // Reports nothing: this slider reacts through the input operations only.
    KS_GUI_EVENT* Update() override;
    void Draw() override;
    KS_GUI_EVENT* OnButtonUp() override;
    KS_GUI_EVENT* OnButtonDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    // The first load measures the frames and builds the pieces.
    void OnLoadResources() override;
    void OnUnloadResources() override;
    void SetValue(float value) override;

    const std::string& GetTextureName() const { return m_textureName; }
    bool IsLoaded() const { return m_loaded; }
    float GetFrameWidth() const { return m_frameSize; }
    float GetFrameHeight() const { return m_frameHeight; }
    KS_QUAD* GetQuad(int32_t piece) const { return m_pieces.quads[piece].get(); }
    const KS_TRANSFORM& GetPieceTransform(int32_t piece) const;
    // The fill's length: from the start of the knob's travel to the knob.
    float GetFillLength() const;

private:
    KS_GUI_EVENT* AfterInput(KS_GUI_EVENT* event);
    void UpdateFill();

    std::string m_textureName;
    KS_TEXTURE* m_texture = nullptr;
    KS_SLIDER_PIECES m_pieces;
    float m_frameHeight = 0.0f;
    bool m_loaded = false;
};

class KC_GUI_SIMPLE_SLIDER : public KC_GUI_OBJECT {
public:
    KC_GUI_SIMPLE_SLIDER(int32_t id, const std::string& trackTexture, const std::string& runnerTexture);
    ~KC_GUI_SIMPLE_SLIDER() override;

    void Draw() override;
    KS_GUI_EVENT* OnButtonUp() override;
    KS_GUI_EVENT* OnButtonDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

    // Once loaded the runner goes there, which clamps the value to 0..1 and
    // to whole pixels.
    void SetValue(float fraction);
    float GetValue() const { return m_value; }
    // Puts the runner's centre at design x (clamped to the travel) and takes
    // the value from it.
    void MoveRunnerTo(float x);

    const std::string& GetTrackTextureName() const { return m_trackTextureName; }
    const std::string& GetRunnerTextureName() const { return m_runnerTextureName; }
    const KS_VECTOR2& GetTrackSize() const { return m_trackSize; }
    const KS_VECTOR2& GetRunnerSize() const { return m_runnerSize; }
    float GetTravel() const { return m_travel; }
    bool IsDragging() const { return m_dragging; }
    bool IsLoaded() const { return m_trackQuad && m_runnerQuad; }
    KS_QUAD* GetTrackQuad() const { return m_trackQuad.get(); }
    KS_QUAD* GetRunnerQuad() const { return m_runnerQuad.get(); }
    const KS_TRANSFORM& GetTrackTransform() const { return m_trackTransform; }
    const KS_TRANSFORM& GetRunnerTransform() const { return m_runnerTransform; }
    const KCHitArea& GetRunnerArea() const { return m_runnerArea; }

private:
    std::string m_trackTextureName;
    std::string m_runnerTextureName;
    KS_VECTOR2 m_runnerSize;
    KS_VECTOR2 m_trackSize;
    KS_TRANSFORM m_trackTransform;   // hangs on the slider's
    KS_TRANSFORM m_runnerTransform;  // hangs on the track's
    std::unique_ptr<KS_QUAD> m_trackQuad;
    std::unique_ptr<KS_QUAD> m_runnerQuad;
    KCHitArea m_runnerArea;
    float m_travel = 0.0f;
    float m_value = 0.0f;
    bool m_dragging = false;
    KS_TEXTURE* m_trackTexture = nullptr;
    KS_TEXTURE* m_runnerTexture = nullptr;
};

// Readers of the SLIDER12, SLIDER13 and SIMPLESLIDER elements.
KC_GUI_OBJECT* ReadGuiSlider12(const pugi::xml_node& element);
KC_GUI_OBJECT* ReadGuiSlider13(const pugi::xml_node& element);
KC_GUI_OBJECT* ReadGuiSimpleSlider(const pugi::xml_node& element);

}  // namespace KSM
