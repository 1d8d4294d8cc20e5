// The card sprite sheet: one texture of 13 x 6 cells shared by every card.
// Cells 0-51 are the value faces (suit * 13 + rank), 52 + back id the backs,
// and a few cells past them the card bodies and marks. Each card layer is a
// quad set to one cell, centred on the card's transform.
#pragma once

#include <cstdint>

namespace KSM {
class KS_QUAD;
struct KS_TEXTURE;
}  // namespace KSM

class gcCardAtlas {
public:
    gcCardAtlas();

    // A texture other than the current one becomes the sheet; the cell size
    // follows from it (integer division by the grid). The same one again
    // changes nothing.
    void SetTexture(KSM::KS_TEXTURE* texture);
    KSM::KS_TEXTURE* GetTexture() const { return m_texture; }

    void SetBackId(int32_t id) { m_backId = id; }
    int32_t GetBackId() const { return m_backId; }

    float GetCellWidth() const { return m_cellWidth; }
    float GetCellHeight() const { return m_cellHeight; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }

    int32_t GetBackFrame() const { return m_backReference - m_columns + 1 + m_backId; }
    int32_t GetFaceBaseFrame() const { return m_faceBase; }
    int32_t GetBonusMarkFrame() const { return m_bonusMark; }
    int32_t GetSpecialFaceBaseFrame() const { return m_specialFaceBase; }
    int32_t GetSpecialBackMarkFrame() const { return m_specialBackMark; }
    int32_t GetHighlightFrame() const { return m_highlight; }
    int32_t GetJokerFrame() const { return m_joker; }

    // One card layer each: the sheet's texture, the cell size, the layer's
    // cell and the centre as hot spot. Without a texture the quad is left
    // as it is.
    void ApplyFaceBase(KSM::KS_QUAD& quad) const { ApplyFrame(quad, m_faceBase); }
    void ApplyBack(KSM::KS_QUAD& quad) const { ApplyFrame(quad, GetBackFrame()); }
    void ApplySpecialBackMark(KSM::KS_QUAD& quad) const { ApplyFrame(quad, m_specialBackMark); }
    void ApplyValue(KSM::KS_QUAD& quad, int32_t frame) const { ApplyFrame(quad, frame); }
    void ApplyJoker(KSM::KS_QUAD& quad) const { ApplyFrame(quad, m_joker); }
    void ApplySpecialFaceBase(KSM::KS_QUAD& quad) const { ApplyFrame(quad, m_specialFaceBase); }
    void ApplyBonusMark(KSM::KS_QUAD& quad) const { ApplyFrame(quad, m_bonusMark); }
    void ApplyHighlight(KSM::KS_QUAD& quad) const { ApplyFrame(quad, m_highlight); }

private:
    void ApplyFrame(KSM::KS_QUAD& quad, int32_t frame) const;

    KSM::KS_TEXTURE* m_texture = nullptr;  // not owned
    int32_t m_backId = 0;
    float m_cellWidth = 0.0f;
    float m_cellHeight = 0.0f;
    int32_t m_columns = 13;
    int32_t m_rows = 6;
    int32_t m_backReference = 64;
    int32_t m_faceBase = 65;
    int32_t m_bonusMark = 71;
    int32_t m_specialFaceBase = 66;
    int32_t m_specialBackMark = 67;
    int32_t m_highlight = 68;
    int32_t m_joker = 70;
};
