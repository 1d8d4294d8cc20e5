/*
 * Draws a sprite at the mouse pointer. Load takes the sprite's file name from an XML document in
 * the repository and creates the sprite, which this object owns; until that has succeeded once,
 * drawing and the resource calls do nothing.
 */
#include "cursor.h"

#include "engine/files/resource_repository.h"
#include "engine/platform/input.h"

namespace KSM {

gCursor::gCursor() = default;

gCursor::~gCursor() {
  delete sprite;
  sprite = nullptr;
}

bool gCursor::Load(const std::string& resourceName) {
  if (!gResourceRepository) return false;
  pugi::xml_document* doc = gResourceRepository->GetXml(resourceName);
  if (!doc) return false;
  // Copied into a string because the document is released below.
  const std::string file = doc->document_element().child("file").text().as_string();
  if (sprite) {
    // Reusing the sprite keeps pointers from GetSprite valid.
    sprite->SetFile(file);
  } else {
    sprite = new G_SPRITE(file);
  }
  // The upper-left corner is the pointer's tip.
  sprite->SetHotSpot(0, 0, 0);
  gResourceRepository->ReleaseHandle(doc);
  return true;
}

void gCursor::LoadResources() {
  if (sprite) sprite->Reload();
}

void gCursor::UnloadResources() {
  if (sprite) sprite->Release();
}

void gCursor::Draw() {
  if (!gInput) return;
  const KS_POINT& p = gInput->GetPointer();
  Draw(static_cast<float>(p.x), static_cast<float>(p.y));
}

void gCursor::Draw(float x, float y) {
  if (!shown || !sprite) return;
  sprite->DrawOverride(x, y, 0.0f, 1.0f, 1.0f);
}

}  // namespace KSM
