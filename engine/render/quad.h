// A textured quad: glyphs, particles, widget parts and cards.
#pragma once

#include <cstdint>

#include "mesh.h"

namespace KSM {

// A frame of a texture atlas.
struct KS_TEXTURE_FRAME {
  KS_TEXTURE* texture = nullptr;
  float width = 0;   // pixels
  float height = 0;
  float top = 0;     // texture coordinates
  float right = 1;
  float left = 0;
  float bottom = 1;
  bool turned = false;  // stored a quarter turn round in the texture
};

class KS_QUAD : public KC_MESH {
 public:
  // Transparent (every vertex field 0) until a texture or colour is given.
  KS_QUAD();
  KS_QUAD(KS_TEXTURE* tex, KS_TRANSFORM* xf = nullptr);
  KS_QUAD(const KS_QUAD& other);
  KS_QUAD& operator=(const KS_QUAD& other);
  ~KS_QUAD();

  // The whole texture as the frame (size, texels, colours and transform are
  // set anew); 1. To swap only the texture, call KC_MESH::SetTexture.
  int SetTexture(KS_TEXTURE* tex, KS_TRANSFORM* xf = nullptr);
  // -1 without a frame or a frame texture. The given transform is used (not
  // owned); null makes a new owned one. Colours become opaque white; 1.
  int SetFrame(const KS_TEXTURE_FRAME* frame, KS_TRANSFORM* xf = nullptr);

  // Texture coordinates from fractions (a1, b1)-(a2, b2) of the frame.
  void SetTexelInFrame(float a1, float b1, float a2, float b2);
  // Cell `index` of a columns x rows grid of the frame; resize divides the
  // size by the grid.
  void SetGridCell(int32_t columns, int32_t rows, int32_t index, bool resize);
  // One texel per pixel of the quad (repeats with the wrap address mode).
  void SetTexelFromSize();

  void SetSize(float w, float h) {
    KS_VERTEX* v = ownVertices;
    v[1].x = v[0].x + w;
    v[1].y = v[0].y;
    v[2].x = v[0].x + w;
    v[2].y = v[0].y + h;
    v[3].x = v[0].x;
    v[3].y = v[0].y + h;
  }
  void SetSize(const KS_VECTOR2& size) { SetSize(size.x, size.y); }
  void SetWidth(float w);
  float GetWidth() const { return MeshWidth(); }
  float GetHeight() const { return MeshHeight(); }

  void SetHotSpot(int32_t code, float dx, float dy) { KC_MESH::SetHotSpot(code, dx, dy); }
  void SetAdditiveBlend(bool on);

  // Fonts draw their glyphs with this: a sub-rectangle of the frame at (x, y)
  // with the pivot at the upper left, through the world transform.
  void DrawFrame(int32_t x, int32_t y, float a1, float b1, float a2, float b2, int32_t w, int32_t h);

  bool OwnsTransform() const { return ownsTransform; }
  bool IsTurned() const { return turned; }
  float FrameLeft() const { return frameLeft; }
  float FrameTop() const { return frameTop; }
  float FrameRight() const { return frameRight; }
  float FrameBottom() const { return frameBottom; }

 private:
  void CreateVertices();
  void CopyFrom(const KS_QUAD& other);
  void DropOwnedTransform();

  KS_VERTEX ownVertices[4]{};
  bool ownsTransform = false;
  float frameLeft = 0, frameTop = 0, frameRight = 1, frameBottom = 1;
  bool turned = false;
};

}  // namespace KSM
