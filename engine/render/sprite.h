// A sprite: a quad with a texture file, a size and a hot spot, described in
// XML and loaded through the resource repository.
#pragma once

#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "mesh.h"

namespace KSM {

class G_SPRITE : public KC_MESH {
 public:
  G_SPRITE();
  explicit G_SPRITE(const std::string& file);  // nothing is loaded
  explicit G_SPRITE(pugi::xml_node node);      // defaults, then LoadFromXml
  // Copies take their own texture reference from the repository.
  G_SPRITE(const G_SPRITE& other);
  G_SPRITE& operator=(const G_SPRITE& other);
  virtual ~G_SPRITE();

  // false for a null node. Reads FILE/TEXTURE, HOT_SPOT, POS, TRANSFORM,
  // SIZE, COLOR, TEXEL in that order; loads nothing.
  virtual bool LoadFromXml(pugi::xml_node node);
  // Takes the texture named by the file name when the default one is held.
  virtual void Reload();
  // Gives a real texture back and holds the default one again.
  virtual void Release();

  // Stores the texture; a real one (never the default) gives its size to a
  // sprite whose size is still -1. The hot spot is applied again.
  void SetTexture(KS_TEXTURE* tex);
  void SetFile(const std::string& name);
  const std::string& GetFileName() const { return fileName; }

  void SetSize(float w, float h);
  void SetSize(const KS_VECTOR2& size) { SetSize(size.x, size.y); }
  void SetWidth(float w);
  float GetWidth() const { return size.x; }
  float GetHeight() const { return size.y; }
  const KS_VECTOR2& GetSize() const { return size; }

  void SetHotSpot(int32_t code, float dx = 0, float dy = 0);
  int32_t GetHotSpot() const { return hotSpot; }

  void SetTexel(float left, float top, float right, float bottom);
  void SetTexelRect(const float rect[4]);  // left, top, right, bottom
  // Texture coordinates of vertex 0 (left, top) and of vertex 2 (right, bottom).
  void GetTexel(float rect[4]) const;
  void SetGridCell(int32_t columns, int32_t rows, int32_t index);
  void SetTexelFromSize();

  void SetColor(KS_COLOR color);
  KS_COLOR GetColor() const { return KC_MESH::GetColor(); }

  // Uses an outside transform (not owned).
  void SetTransform(KS_TRANSFORM* xf);
  bool OwnsTransform() const { return ownsTransform; }

  void DrawWorld() const;

  // True while the sprite holds a texture other than the renderer's default.
  bool HasRealTexture() const;

 protected:
  void ResizeQuad();

 private:
  void Defaults();
  void CopyFrom(const G_SPRITE& other);
  void MakeQuad();

  KS_VERTEX ownVertices[4]{};
  bool quadMade = false;
  std::string fileName;
  KS_VECTOR2 size{-1.0f, -1.0f};
  int32_t hotSpot = 4;
  bool ownsTransform = true;
};

}  // namespace KSM
