/*
 * Gives widgets one set of calls for the mouse button, textures and callback records that also
 * work while gInput or gResourceRepository is null. A quad or slot without a real texture counts
 * as empty: taking fills only empty ones and giving back leaves the default texture behind, so
 * repeated loads and unloads take and release each texture once.
 */
#include "widget_support.h"

#include <cstdint>

#include "engine/app/core/callback.h"
#include "engine/files/resource_repository.h"
#include "engine/platform/input.h"
#include "engine/render/mesh.h"

namespace KSM {

bool LeftJustDown() { return gInput && gInput->IsPressed(KS_VK_LBUTTON); }
bool LeftJustUp() { return gInput && gInput->IsReleased(KS_VK_LBUTTON); }

bool IsRealTexture(const KS_TEXTURE* texture) { return texture && texture != DefaultTexture(); }

KS_TEXTURE* TakeTexture(const std::string& name) {
    return gResourceRepository ? gResourceRepository->GetTexture(name) : nullptr;
}

void GiveBack(KS_QUAD* quad) {
    if (!quad) return;
    if (IsRealTexture(quad->GetTexture()) && gResourceRepository)
        gResourceRepository->ReleaseTexture(quad->GetTexture());
    // The qualified call runs KC_MESH's own SetTexture, whatever KS_QUAD or a class derived from
    // it declares.
    quad->KC_MESH::SetTexture(DefaultTexture());
}

void TakeBack(KS_QUAD* quad, const std::string& name) {
    if (quad && !IsRealTexture(quad->GetTexture()))
        if (KS_TEXTURE* texture = TakeTexture(name)) quad->KC_MESH::SetTexture(texture);
}

KS_QUAD* LoadQuad(bool& loaded, KS_QUAD*& quad, const std::string& textureName, KS_TRANSFORM* transform) {
    if (loaded) {
        TakeBack(quad, textureName);
        return nullptr;
    }
    KS_TEXTURE* texture = TakeTexture(textureName);
    // Leaves loaded false, so the next load starts afresh instead of looking for a quad to refill.
    if (!texture) return nullptr;
    loaded = true;
    quad = new KS_QUAD(texture, transform);
    return quad;
}

void Acquire(KS_TEXTURE*& slot, const std::string& name) {
    // Overwriting a real texture here would lose the pointer needed to release it.
    if (!IsRealTexture(slot) && gResourceRepository) slot = gResourceRepository->GetTexture(name);
}

void GiveBack(KS_TEXTURE*& slot) {
    if (IsRealTexture(slot) && gResourceRepository) gResourceRepository->ReleaseTexture(slot);
    slot = DefaultTexture();
}

void InvokeWith(KCCallback* record, KC_GUI_OBJECT* widget) {
    if (record) KCCallback::Invoke(record, reinterpret_cast<uintptr_t>(widget));
}

}  // namespace KSM
