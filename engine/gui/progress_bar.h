// Progress bars: a fraction 0..1 set from a percent.
//
// KC_GUI_PROGRESS_BAR shows it as a bar that fills from the left over its
// back: the texture's left half is the empty bar, its right half the full
// one. KC_GUI_ANIMATION_BAR shows it as one cell of a frame grid.
//
// Both run their filled record once each time the fraction reaches 1 after
// having been below it.
#pragma once

#include <cstdint>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/render/quad.h"
#include "engine/render/sprite.h"
#include "gui_object.h"

namespace KSM {

class KC_BASEPROGRESS : public KC_GUI_OBJECT {
public:
    using KC_GUI_OBJECT::KC_GUI_OBJECT;

    // fraction = percent / 100 clamped to 0..1, then OnValueChanged.
    void SetPercent(float percent);
    float GetPercent() const { return m_fraction * 100.0f; }

    float GetFraction() const { return m_fraction; }
    float GetValue() const { return m_value; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    bool IsFull() const { return m_full; }

    virtual void OnValueChanged() = 0;

protected:
    bool m_full = false;
    float m_minimum = 0.0f;
    float m_maximum = 100.0f;
    float m_value = 0.0f;
    float m_fraction = 0.0f;
};

class KC_GUI_PROGRESS_BAR : public KC_BASEPROGRESS {
public:
    explicit KC_GUI_PROGRESS_BAR(int32_t id = -1);
    ~KC_GUI_PROGRESS_BAR() override;  // deletes its filled record

    // False without "ID"; otherwise the id, and both sprites read the
    // element's sprite keys.
    bool LoadFromXml(const pugi::xml_node& element);

    void Draw() override;
    void OnLoadResources() override;
    void OnUnloadResources() override;
    void OnValueChanged() override;

    // The record is the bar's from then on (an earlier one is deleted).
    void SetFilledCallback(KCCallback* record);
    KCCallback* GetFilledCallback() const { return m_filled; }

    bool IsArmed() const { return m_armed; }
    // (-1, -1) until the first load: then the back's size with its width halved.
    const KS_VECTOR2& GetSize() const { return m_size; }
    G_SPRITE& GetBack() { return m_back; }
    G_SPRITE& GetBar() { return m_bar; }

private:
    KCCallback* m_filled = nullptr;  // owned
    bool m_armed = false;
    KS_VECTOR2 m_size{-1.0f, -1.0f};
    G_SPRITE m_back;
    G_SPRITE m_bar;
};

class KC_GUI_ANIMATION_BAR : public KC_BASEPROGRESS {
public:
    // The bar takes over the texture reference (given back in the
    // destructor). Columns, rows and frames below 1 count as 1.
    KC_GUI_ANIMATION_BAR(int32_t id, KS_TEXTURE* texture, int32_t columns, int32_t rows, int32_t frames);
    ~KC_GUI_ANIMATION_BAR() override;  // deletes the quad and its filled record

    void Draw() override;
    void OnValueChanged() override;

    void SetFilledCallback(KCCallback* record);  // owned from then on
    KCCallback* GetFilledCallback() const { return m_filled; }

    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetLastFrame() const { return m_lastFrame; }
    // The grid cell shown now.
    int32_t GetFrame() const { return m_frame; }
    bool IsArmed() const { return m_armed; }
    float GetFrameWidth() const { return m_frameWidth; }
    float GetFrameHeight() const { return m_frameHeight; }
    KS_QUAD* GetQuad() const { return m_quad; }

private:
    int32_t m_columns;
    int32_t m_rows;
    int32_t m_lastFrame;
    int32_t m_frame = 0;
    bool m_armed = true;
    float m_frameWidth = 0.0f;
    float m_frameHeight = 0.0f;
    KS_TEXTURE* m_texture;  // one repository reference, held for life
    KS_QUAD* m_quad = nullptr;  // owned
    KCCallback* m_filled = nullptr;  // owned
};

// Readers of the PROGRESS_BAR and ANIMATION_BAR elements.
KC_GUI_OBJECT* ReadGuiProgressBar(const pugi::xml_node& element);
KC_GUI_OBJECT* ReadGuiAnimationBar(const pugi::xml_node& element);

}  // namespace KSM
