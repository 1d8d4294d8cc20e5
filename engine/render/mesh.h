// A mesh: a few vertices with 16-bit indices, a texture, a render-state key
// and a transform, handed to the renderer in one call. Quads, sprites and
// animations all start with one.
#pragma once

#include <cstdint>

#include "engine/base/types.h"
#include "render.h"

namespace KSM {

// The index table shared by every quad: two triangles over vertices 0-1-2-3.
extern const uint16_t kQuadIndices[6];

// The renderer's default texture (the stand-in for one not loaded yet); null
// while there is no renderer.
KS_TEXTURE* DefaultTexture();

// Truncation towards zero that saturates at the 32-bit limits (NaN gives 0),
// for sizes and positions that may come from data.
int32_t TruncToInt32(float v);

// Anchors a w x h rectangle: the pivot becomes (fx w + dx, fy h + dy) with fx,
// fy in {0, 1/2, 1} by the hot-spot code; codes outside 0-8 change nothing.
inline void ApplyHotSpotPivot(KS_TRANSFORM& transform, int32_t code, float w, float h, float dx, float dy) {
  if (code < 0 || code > 8) return;
  static constexpr float kFactor[3] = {0.0f, 0.5f, 1.0f};
  transform.pivot.x = kFactor[code % 3] * w + dx;
  transform.pivot.y = kFactor[code / 3] * h + dy;
}

class KC_MESH {
 public:
  KS_VERTEX* vertices = nullptr;      // not owned
  int32_t vertexCount = 0;
  const uint16_t* indices = nullptr;  // not owned
  int32_t indexCount = 0;
  KS_TEXTURE* texture = nullptr;
  KS_RENDER_STATE state{};
  KS_TRANSFORM* transform = nullptr;  // may be null

  void InitArrays();
  void SetVertices(KS_VERTEX* v, int32_t count);
  void SetIndices(const uint16_t* i, int32_t count);

  // -1 without vertices; otherwise stores the texture and turns the textured
  // bit of the state on for a texture, off for none; 1.
  int SetTexture(KS_TEXTURE* tex);
  KS_TEXTURE* GetTexture() const { return texture; }

  void SetColor(KS_COLOR color);
  void SetVertexColors(uint32_t color) {
    if (!vertices) return;
    for (int32_t i = 0; i < vertexCount; ++i) vertices[i].color = color;
  }
  KS_COLOR GetColor() const;             // of vertex 0 (white without vertices)
  uint32_t GetVertexColor(int32_t i) const;  // 0 for an index out of range
  void OffsetTexels(float du, float dv);

  void SetPosition(float x, float y, float z);
  void SetAngle(float angle);
  KS_TRANSFORM* GetTransform() const { return transform; }

  // Pivot rule on the transform with the size read from the vertices.
  void SetHotSpot(int32_t code, float dx, float dy) {
    if (transform) ApplyHotSpotPivot(*transform, code, MeshWidth(), MeshHeight(), dx, dy);
  }

  // Width and height as the vertices give them (0 without four vertices).
  float MeshWidth() const { return vertices && vertexCount >= 2 ? vertices[1].x - vertices[0].x : 0.0f; }
  float MeshHeight() const { return vertices && vertexCount >= 3 ? vertices[2].y - vertices[0].y : 0.0f; }

  // Hands the mesh to the renderer under its current matrix.
  void Submit() const {
    if (!gRender || !vertices || vertexCount <= 0) return;
    gRender->DrawTriangles(vertices, texture, &state, vertexCount, indices, indices ? indexCount : 0);
  }
  // Own transform fields only (a parent is not applied), then Submit.
  void Draw() const;
  // The transform's world transform (parent chain), then Submit.
  void DrawWorld() const {
    if (!gRender) return;
    if (transform) {
      // Without a parent the world transform is the transform itself.
      if (transform->parent) gRender->SetTransform(transform->GetWorld());
      else gRender->SetTransform(*transform);
    }
    Submit();
  }
  // Draws at (x, y) turned by angle and scaled by (sx, sy) (sy 0 means sx),
  // then puts the transform's fields back. Needs a transform.
  void DrawOverride(float x, float y, float angle, float sx, float sy);
};

// True when the pointer lies on the mesh's box: the box has the size of the
// vertices and is centred on the transform's world position; edges count.
bool isMouseOver(const KC_MESH& mesh, KS_POINT pointer);
// The same with the current pointer position of the input state.
bool isMouseOver(const KC_MESH& mesh);

}  // namespace KSM
