/*
 * Keeps a textured quad, stored in the sprite's own four vertices, in step with its size, texture
 * coordinates, hot spot and transform. Construction holds the default texture; a file name, given
 * directly or read from XML, is just remembered until Reload asks the repository for it. Texture
 * changes go through SetTexture, which builds the quad on first use, may take the size from the
 * texture and applies the hot spot again. A real texture goes back to the repository through
 * Release or the destructor.
 */
#include "sprite.h"

#include <cstdlib>
#include <vector>

#include "engine/base/text.h"
#include "engine/files/resource_repository.h"
#include "grid_cell.h"

namespace KSM {

namespace {

constexpr uint32_t kSpriteState = 0x2432;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// An absent child and an empty one both read as an empty string, so LoadFromXml tests for the
// child before calling this.
std::string ChildText(pugi::xml_node node, const char* name) { return node.child(name).text().as_string(); }

}  // namespace

G_SPRITE::G_SPRITE() { Defaults(); }

G_SPRITE::G_SPRITE(const std::string& file) {
  Defaults();
  fileName = file;
}

G_SPRITE::G_SPRITE(pugi::xml_node node) {
  Defaults();
  LoadFromXml(node);
}

// Defaults is not run here: it would allocate a transform whose pointer CopyFrom then overwrites.
G_SPRITE::G_SPRITE(const G_SPRITE& other) : KC_MESH() {
  InitArrays();
  transform = nullptr;
  ownsTransform = false;
  CopyFrom(other);
}

G_SPRITE& G_SPRITE::operator=(const G_SPRITE& other) {
  if (this == &other) return *this;
  // The old texture goes back while this sprite still holds it; CopyFrom below starts again from
  // the default one.
  Release();
  if (ownsTransform) delete transform;
  transform = nullptr;
  ownsTransform = false;
  // Makes the SetTexture call inside CopyFrom rebuild the quad, this time at the copied size.
  quadMade = false;
  InitArrays();
  CopyFrom(other);
  return *this;
}

G_SPRITE::~G_SPRITE() {
  // Release is not used here because it would put the default texture and hot spot back on a
  // sprite that is going away.
  if (HasRealTexture() && gResourceRepository) gResourceRepository->ReleaseTexture(texture);
  texture = nullptr;
  if (ownsTransform) delete transform;
  transform = nullptr;
}

void G_SPRITE::Defaults() {
  InitArrays();
  size = KS_VECTOR2(-1.0f, -1.0f);
  hotSpot = 4;
  transform = new KS_TRANSFORM();
  ownsTransform = true;
  KS_RENDER_STATE s(kSpriteState);
  s.SetCameraB(false);
  state = s;
  SetTexture(DefaultTexture());
}

// The quad is made on the default texture; a copy of a sprite that holds a
// real texture takes a reference of its own by the file name.
void G_SPRITE::CopyFrom(const G_SPRITE& other) {
  // An owned transform is cloned, so each sprite deletes its own. An outside one is shared by
  // pointer, and neither sprite deletes it.
  if (other.ownsTransform && other.transform) {
    transform = new KS_TRANSFORM(*other.transform);
    ownsTransform = true;
  } else {
    transform = other.transform;
    ownsTransform = false;
  }
  state = other.state;
  fileName = other.fileName;
  size = other.size;
  hotSpot = other.hotSpot;
  SetTexture(DefaultTexture());
  // The qualified call keeps a derived class's Reload from running in the middle of a copy.
  if (other.HasRealTexture() && !fileName.empty()) G_SPRITE::Reload();
}

bool G_SPRITE::HasRealTexture() const { return texture != nullptr && texture != DefaultTexture(); }

void G_SPRITE::MakeQuad() {
  for (auto& v : ownVertices) v = KS_VERTEX();
  SetVertices(ownVertices, 4);
  SetIndices(kQuadIndices, 6);
  ResizeQuad();
  ownVertices[0].SetUV(0, 0);
  ownVertices[1].SetUV(1, 0);
  ownVertices[2].SetUV(1, 1);
  ownVertices[3].SetUV(0, 1);
  for (auto& v : ownVertices) v.color = kOpaqueWhite;
  quadMade = true;
}

// The corner order (origin, right, opposite, bottom) is the one MakeQuad, SetTexel and GetTexel
// count on, so change them together.
void G_SPRITE::ResizeQuad() {
  ownVertices[0].SetPosition(0, 0, 0);
  ownVertices[1].SetPosition(size.x, 0, 0);
  ownVertices[2].SetPosition(size.x, size.y, 0);
  ownVertices[3].SetPosition(0, size.y, 0);
}

void G_SPRITE::SetTexture(KS_TEXTURE* tex) {
  texture = tex;
  if (!quadMade) MakeQuad();
  // The default texture's size is never taken: a sprite waiting for its
  // texture keeps the size -1 until the real one arrives.
  if (tex && tex != DefaultTexture() && (size.x == -1.0f || size.y == -1.0f)) {
    // One unset side is enough to replace both: a size of (-1, 64) with a 128 by 32 texture
    // becomes (128, 32).
    size = KS_VECTOR2(static_cast<float>(tex->width), static_cast<float>(tex->height));
    ResizeQuad();
  }
  SetHotSpot(hotSpot, 0, 0);
}

void G_SPRITE::Reload() {
  if (HasRealTexture() || fileName.empty() || !gResourceRepository) return;
  SetTexture(gResourceRepository->GetTexture(fileName));
}

// The size stays as it is, so a texture loaded later does not resize a sprite that already took
// its size from an earlier one.
void G_SPRITE::Release() {
  if (!HasRealTexture()) return;
  if (gResourceRepository) gResourceRepository->ReleaseTexture(texture);
  SetTexture(DefaultTexture());
}

// Without a real texture the name just waits for Reload. With one, the textures are swapped at
// once, and an empty name leaves the default texture in place.
void G_SPRITE::SetFile(const std::string& name) {
  if (!HasRealTexture()) {
    fileName = name;
    return;
  }
  Release();
  fileName = name;
  Reload();
}

void G_SPRITE::SetSize(float w, float h) {
  size = KS_VECTOR2(w, h);
  ResizeQuad();
  SetHotSpot(hotSpot, 0, 0);
}

void G_SPRITE::SetWidth(float w) { SetSize(w, size.y); }

// Only the code is remembered. SetSize and SetTexture apply it again with offsets of zero, so dx
// and dy last until the next of those calls.
void G_SPRITE::SetHotSpot(int32_t code, float dx, float dy) {
  hotSpot = code;
  KC_MESH::SetHotSpot(code, dx, dy);
}

void G_SPRITE::SetTexel(float left, float top, float right, float bottom) {
  ownVertices[0].SetUV(left, top);
  ownVertices[1].SetUV(right, top);
  ownVertices[2].SetUV(right, bottom);
  ownVertices[3].SetUV(left, bottom);
}

void G_SPRITE::SetTexelRect(const float rect[4]) { SetTexel(rect[0], rect[1], rect[2], rect[3]); }

void G_SPRITE::GetTexel(float rect[4]) const {
  rect[0] = ownVertices[0].u;
  rect[1] = ownVertices[0].v;
  rect[2] = ownVertices[2].u;
  rect[3] = ownVertices[2].v;
}

void G_SPRITE::SetGridCell(int32_t columns, int32_t rows, int32_t index) {
  // Must leave columns and rows nonzero, since both are divisors below.
  NormaliseGrid(columns, rows, index);
  const int32_t column = index % columns;
  const int32_t row = index / columns;
  const float c = static_cast<float>(columns), r = static_cast<float>(rows);
  // With 4 columns and 2 rows, index 6 is column 2, row 1, giving left 0.5, top 0.5, right 0.75,
  // bottom 1.
  SetTexel(column / c, row / r, column / c + 1.0f / c, row / r + 1.0f / r);
}

// Maps one texel to one unit of size, dropping fractions of the size: 200.7 by 50 on a 100 by 100
// texture gives right 2 and bottom 0.5.
void G_SPRITE::SetTexelFromSize() {
  if (!texture || texture->width <= 0 || texture->height <= 0) return;
  const float w = static_cast<float>(TruncToInt32(size.x));
  const float h = static_cast<float>(TruncToInt32(size.y));
  SetTexel(0, 0, w / texture->width, h / texture->height);
}

void G_SPRITE::SetColor(KS_COLOR color) { KC_MESH::SetColor(color); }

void G_SPRITE::SetTransform(KS_TRANSFORM* xf) {
  // Passing the current transform again must change nothing; going on would delete an owned one
  // and then keep its pointer.
  if (xf == transform) return;
  if (ownsTransform) delete transform;
  transform = xf;
  ownsTransform = false;
}

void G_SPRITE::DrawWorld() const { KC_MESH::DrawWorld(); }

bool G_SPRITE::LoadFromXml(pugi::xml_node node) {
  if (!node) return false;

  // FILE wins over TEXTURE, and with neither the name is cleared. A texture already held is not
  // touched here.
  if (pugi::xml_node file = node.child("FILE")) {
    fileName = file.text().as_string();
  } else if (pugi::xml_attribute tex = node.attribute("TEXTURE")) {
    fileName = tex.value();
  } else {
    fileName.clear();
  }

  if (node.child("HOT_SPOT")) SetHotSpot(hotSpotFromName(ChildText(node, "HOT_SPOT")), 0, 0);

  // The transform can be null after SetTransform, hence the test here and for TRANSFORM.
  if (node.child("POS") && transform) {
    const KS_VECTOR2 pos(ChildText(node, "POS"));
    transform->SetPosition(pos.x, pos.y, 0.0f);
  }

  if (node.child("TRANSFORM") && transform) transform->Parse(ChildText(node, "TRANSFORM"));

  if (node.child("SIZE")) SetSize(KS_VECTOR2(ChildText(node, "SIZE")));

  if (node.child("COLOR")) {
    KS_COLOR color;  // white unless all four numbers are there
    color.Parse(ChildText(node, "COLOR"));
    SetColor(color);
  }

  if (node.child("TEXEL")) {
    const std::vector<std::string> parts = SplitString(ChildText(node, "TEXEL"), ' ');
    // Fewer than four parts leave the texture coordinates as they were; parts beyond the fourth
    // are ignored.
    if (parts.size() >= 4) {
      SetTexel(static_cast<float>(std::atof(parts[0].c_str())), static_cast<float>(std::atof(parts[1].c_str())),
               static_cast<float>(std::atof(parts[2].c_str())), static_cast<float>(std::atof(parts[3].c_str())));
    }
  }
  return true;
}

}  // namespace KSM
