// Fuzz target: sprite and animation descriptions (the upper-case sprite keys
// and the ANIMATION element), then the quad and animation operations on what
// they read. Parse only: no renderer and no repository are made.
#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "engine/render/animation.h"
#include "engine/render/quad.h"
#include "engine/render/sprite.h"

namespace {

void Exercise(pugi::xml_node node, KSM::KS_TEXTURE* texture, int32_t seed) {
  KSM::G_SPRITE sprite(node);
  sprite.SetTexture(texture);
  sprite.SetTexelFromSize();
  sprite.SetGridCell(seed % 7, seed % 5, seed);
  KSM::G_SPRITE copy(sprite);
  copy = sprite;

  KSM::G_ANIMATION anim;
  anim.SetTexture(texture);  // so that the grid sizes come from a texture
  if (!anim.LoadFromXml(node)) return;
  anim.SetFrame(seed);
  anim.Play(0.0f);
  for (int i = 0; i < 16; ++i) anim.Update(0.7f);
  anim.SetFrame(-seed);

  KSM::KS_QUAD quad(texture);
  quad.SetSize(sprite.GetWidth(), sprite.GetHeight());
  quad.SetGridCell(anim.GetGrid().x, anim.GetGrid().y, anim.GetCurrentFrame(), true);
  quad.SetTexelFromSize();
  quad.SetHotSpot(sprite.GetHotSpot(), 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return 0;
  const int32_t seed = size > 0 ? static_cast<int32_t>(data[0]) - 128 : 0;

  KSM::KS_TEXTURE texture;  // a record only: its size is all sprites read
  texture.width = 96;
  texture.height = 64;

  pugi::xml_node root = doc.document_element();
  Exercise(root, &texture, seed);
  int count = 0;
  for (pugi::xml_node child : root.children()) {
    if (++count > 8) break;
    if (child.type() == pugi::node_element) Exercise(child, &texture, seed + count);
  }
  return 0;
}
