/*
 * Turns one sprite sheet into quad frames cut by a grid; SetTexture has to come first, because
 * ApplyFrame leaves quads untouched without a sheet.
 */
#include "card_atlas.h"

#include "engine/render/quad.h"
#include "engine/render/render.h"

gcCardAtlas::gcCardAtlas() = default;

void gcCardAtlas::SetTexture(KSM::KS_TEXTURE* texture) {
    if (texture == m_texture) return;
    m_texture = texture;
    if (!texture) return;
    // The remainder is dropped: a sheet 1000 wide gives cells of 76, not 76.92.
    m_cellWidth = static_cast<float>(texture->width / m_columns);
    m_cellHeight = static_cast<float>(texture->height / m_rows);
}

void gcCardAtlas::ApplyFrame(KSM::KS_QUAD& quad, int32_t frame) const {
    if (!m_texture) return;
    KSM::KS_TEXTURE_FRAME whole;
    whole.texture = m_texture;
    whole.width = m_cellWidth;
    whole.height = m_cellHeight;
    // The quad keeps the transform it is bound to (the card's).
    quad.SetFrame(&whole, quad.GetTransform());
    quad.SetGridCell(m_columns, m_rows, frame, false);
    quad.SetHotSpot(KSM::HS_MID, 0.0f, 0.0f);
}
