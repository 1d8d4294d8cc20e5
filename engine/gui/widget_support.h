// Small pieces the widgets share: the left mouse button's edges, taking and
// giving back repository textures, and running a callback record with the
// widget as its argument.
#pragma once

#include <string>

#include "engine/render/quad.h"

namespace KSM {

class KCCallback;
class KC_GUI_OBJECT;

// Per-frame states of the left mouse button (false without input).
bool LeftJustDown();
bool LeftJustUp();

// A texture of the repository, not null nor the renderer's default one.
bool IsRealTexture(const KS_TEXTURE* texture);

// The named texture from the repository (null without one).
KS_TEXTURE* TakeTexture(const std::string& name);

// Gives a real texture back and leaves the default one in the quad.
void GiveBack(KS_QUAD* quad);
// Puts the named texture back into a quad that holds the default one.
void TakeBack(KS_QUAD* quad, const std::string& name);

// Loads of a widget drawn by one quad on one texture. The first load makes
// the quad on the texture and returns it, for the widget to size; later loads
// put the texture back into the quad and return null, as does a first load
// without a texture (no renderer to make textures: no quad yet).
KS_QUAD* LoadQuad(bool& loaded, KS_QUAD*& quad, const std::string& textureName, KS_TRANSFORM* transform);

// Takes the named texture into a slot that holds no real one.
void Acquire(KS_TEXTURE*& slot, const std::string& name);
// Gives a real texture back and leaves the default one in the slot.
void GiveBack(KS_TEXTURE*& slot);

// Runs the record, if any, with the widget as its argument.
void InvokeWith(KCCallback* record, KC_GUI_OBJECT* widget);

}  // namespace KSM
