/*
 * Turns a percent into a clamped fraction and shows it either as a two-sprite bar or as one cell
 * of a frame grid. Readers registered by tag build the bars from XML. SetPercent stores the
 * fraction, the full flag and the value, then calls the derived OnValueChanged, which resizes or
 * picks the cell and ends in the shared filled rule. The two-sprite bar has no size until its
 * resources are loaded, so OnLoadResources runs OnValueChanged again to apply a percent set
 * earlier.
 */
#include "progress_bar.h"

#include <algorithm>

#include "engine/files/resource_repository.h"
#include "engine/render/mesh.h"
#include "gui_reader.h"
#include "widget_support.h"

namespace KSM {

namespace {

// Only the initializer matters: it registers the reader while the program's statics are being set
// up, and the constant is not read here.
[[maybe_unused]] const bool kProgressBarRegistered = RegisterGuiElement("PROGRESS_BAR", &ReadGuiProgressBar);
[[maybe_unused]] const bool kAnimationBarRegistered = RegisterGuiElement("ANIMATION_BAR", &ReadGuiAnimationBar);

// The filled rule of both bars: the record runs when the bar is full and was
// below full since it last ran.
void RunFilledRule(bool full, bool& armed, KCCallback* record, KC_GUI_OBJECT* bar) {
    if (!full) {
        armed = true;
    } else if (armed) {
        // The record gets the bar's address as its argument. Without a record the rule is still
        // used up, so one attached while the bar is full waits for the next drop and refill.
        if (record) KCCallback::Invoke(record, reinterpret_cast<uintptr_t>(bar));
        armed = false;
    }
}

}  // namespace

// --- KC_BASEPROGRESS -----------------------------------------------------------

void KC_BASEPROGRESS::SetPercent(float percent) {
    float fraction = percent / 100.0f;
    // NaN fails both comparisons and would stay NaN; it reads as empty.
    if (!(fraction > 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    m_fraction = fraction;
    m_full = m_fraction >= 1.0f;
    // Fraction, full flag and value are all stored before OnValueChanged, because the overrides
    // read them. With the default range 0 to 100, 25 percent gives fraction 0.25 and value 25.
    m_value = (m_maximum - m_minimum) * m_fraction + m_minimum;
    OnValueChanged();
}

// --- KC_GUI_PROGRESS_BAR -------------------------------------------------------

KC_GUI_PROGRESS_BAR::KC_GUI_PROGRESS_BAR(int32_t id) : KC_BASEPROGRESS(id) {
    m_type = KS_GUI_TYPE_PROGRESS_BAR;
    m_back.SetTransform(m_transform);
    m_bar.SetTransform(m_transform);
}

KC_GUI_PROGRESS_BAR::~KC_GUI_PROGRESS_BAR() { delete m_filled; }

bool KC_GUI_PROGRESS_BAR::LoadFromXml(const pugi::xml_node& element) {
    pugi::xml_attribute id = element.attribute("ID");
    if (!id) return false;
    SetId(id.as_int());
    m_back.LoadFromXml(element);
    m_bar.LoadFromXml(element);
    return true;
}

void KC_GUI_PROGRESS_BAR::SetFilledCallback(KCCallback* record) {
    // Setting the same record again must return early, or the delete below would destroy the
    // record being kept.
    if (record == m_filled) return;
    delete m_filled;
    m_filled = record;
}

void KC_GUI_PROGRESS_BAR::Draw() {
    if (!m_visible) return;
    m_back.DrawWorld();
    m_bar.DrawWorld();
}

void KC_GUI_PROGRESS_BAR::OnLoadResources() {
    m_back.Reload();
    m_bar.Reload();
    // The bar's size is one half of the texture, taken once the back knows
    // its size (a texture that did not load gives none).
    if (m_size.x == -1.0f && m_size.y == -1.0f && m_back.GetWidth() >= 0.0f && m_back.GetHeight() >= 0.0f)
        m_size = KS_VECTOR2(m_back.GetWidth() * 0.5f, m_back.GetHeight());
    if (m_size.x >= 0.0f && m_size.y >= 0.0f) {
        m_back.SetSize(m_size);
        m_back.SetGridCell(2, 1, 0);
    }
    // A percent set before loading changed no geometry. This call applies it, and at a fraction
    // below 1 it also arms the filled rule, which starts unarmed in this class.
    OnValueChanged();
}

void KC_GUI_PROGRESS_BAR::OnUnloadResources() {
    m_back.Release();
    m_bar.Release();
}

void KC_GUI_PROGRESS_BAR::OnValueChanged() {
    if (m_size.x >= 0.0f && m_size.y >= 0.0f) {
        // The right half of the texture, cut at the fraction, growing from
        // the back's left edge.
        m_bar.SetSize(m_size.x * m_fraction, m_size.y);
        // At fraction 0.5 the bar is half as wide and shows texels 0.5 to 0.75, so the picture is
        // cut and not squeezed.
        m_bar.SetTexel(0.5f, 0.0f, m_fraction * 0.5f + 0.5f, 1.0f);
        m_bar.SetHotSpot(HS_ML, m_size.x * 0.5f, 0.0f);
    }
    RunFilledRule(m_full, m_armed, m_filled, this);
}

// --- KC_GUI_ANIMATION_BAR ------------------------------------------------------

KC_GUI_ANIMATION_BAR::KC_GUI_ANIMATION_BAR(int32_t id, KS_TEXTURE* texture, int32_t columns, int32_t rows,
                                           int32_t frames)
    : KC_BASEPROGRESS(id),
      // A grid or frame count of 0 or less from data would divide by zero.
      m_columns(std::max(columns, 1)),
      m_rows(std::max(rows, 1)),
      m_lastFrame(std::max(frames, 1) - 1),
      m_texture(texture) {
    m_quad = new KS_QUAD(texture, m_transform);
    if (texture) {
        m_frameWidth = static_cast<float>(texture->width) / static_cast<float>(m_columns);
        m_frameHeight = static_cast<float>(texture->height) / static_cast<float>(m_rows);
    }
    m_quad->SetSize(m_frameWidth, m_frameHeight);
    m_quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    m_quad->SetGridCell(m_columns, m_rows, 0, false);
}

KC_GUI_ANIMATION_BAR::~KC_GUI_ANIMATION_BAR() {
    delete m_quad;
    delete m_filled;
    if (IsRealTexture(m_texture) && gResourceRepository) gResourceRepository->ReleaseTexture(m_texture);
}

void KC_GUI_ANIMATION_BAR::SetFilledCallback(KCCallback* record) {
    if (record == m_filled) return;
    delete m_filled;
    m_filled = record;
}

void KC_GUI_ANIMATION_BAR::Draw() {
    if (m_visible && m_texture) m_quad->DrawWorld();
}

void KC_GUI_ANIMATION_BAR::OnValueChanged() {
    // Truncation keeps the last cell for a full bar: with 10 frames, 50 percent gives 4.5 and
    // shows cell 4, while cell 9 needs fraction 1.
    m_frame = TruncToInt32(static_cast<float>(m_lastFrame) * m_fraction);
    m_quad->SetGridCell(m_columns, m_rows, m_frame, false);
    RunFilledRule(m_full, m_armed, m_filled, this);
}

// --- readers -------------------------------------------------------------------

KC_GUI_OBJECT* ReadGuiProgressBar(const pugi::xml_node& element) {
    auto* bar = new KC_GUI_PROGRESS_BAR(-1);
    if (!bar->LoadFromXml(element)) {
        delete bar;
        return nullptr;
    }
    ReadGuiObjectCommon(bar, element);
    return bar;
}

KC_GUI_OBJECT* ReadGuiAnimationBar(const pugi::xml_node& element) {
    static const char* const kRequired[] = {"ID", "TEXTURE", "COLUMNS", "ROWS", "FRAMES", nullptr};
    if (!HasGuiAttributes(element, kRequired)) return nullptr;
    KS_TEXTURE* texture =
        gResourceRepository ? gResourceRepository->GetTexture(element.attribute("TEXTURE").as_string()) : nullptr;
    auto* bar = new KC_GUI_ANIMATION_BAR(element.attribute("ID").as_int(), texture,
                                         element.attribute("COLUMNS").as_int(), element.attribute("ROWS").as_int(),
                                         element.attribute("FRAMES").as_int());
    ReadGuiObjectCommon(bar, element);
    // The bar owns this record from here on. The rule starts armed in this class, so a first jump
    // straight to 100 percent runs it.
    bar->SetFilledCallback(ReadGuiScript(element, "FILLED", false, 0));
    return bar;
}

}  // namespace KSM
