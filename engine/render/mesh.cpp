/*
 * Implements the out-of-line half of a mesh that borrows its vertices, indices and transform:
 * setters store the pointers, and Draw passes them on to gRender. Vertices must be attached before
 * SetTexture, which refuses without them, and before colouring, which otherwise does nothing. The
 * pointer test takes the box size from the vertices and its centre from the transform's world
 * position. With no vertices, transform, renderer or input state the calls that need them return
 * early.
 */
#include "mesh.h"

#include <cmath>

#include "engine/platform/input.h"

namespace KSM {

const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

KS_TEXTURE* DefaultTexture() { return gRender ? gRender->GetDefaultTexture() : nullptr; }

int32_t TruncToInt32(float v) {
  if (std::isnan(v)) return 0;
  // The float constant is really 2147483648, so the largest value that reaches the cast is
  // 2147483520; casting anything larger would be undefined.
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

void KC_MESH::InitArrays() {
  vertices = nullptr;
  vertexCount = 0;
  indices = nullptr;
  indexCount = 0;
  texture = nullptr;
  state = KS_RENDER_STATE(0);
}

void KC_MESH::SetVertices(KS_VERTEX* v, int32_t count) {
  vertices = v;
  vertexCount = count;
}

void KC_MESH::SetIndices(const uint16_t* i, int32_t count) {
  indices = i;
  indexCount = count;
}

int KC_MESH::SetTexture(KS_TEXTURE* tex) {
  if (!vertices) return -1;
  texture = tex;
  // The bit has to follow the pointer, because the renderer binds a texture only when the bit and
  // the pointer are both set.
  state.SetTextured(tex != nullptr);
  return 1;
}

void KC_MESH::SetColor(KS_COLOR color) { SetVertexColors(color.ToU32()); }

KS_COLOR KC_MESH::GetColor() const {
  if (!vertices || vertexCount < 1) return KS_COLOR();
  return KS_COLOR(vertices[0].color);
}

uint32_t KC_MESH::GetVertexColor(int32_t i) const {
  if (!vertices || i < 0 || i >= vertexCount) return 0;
  return vertices[i].color;
}

void KC_MESH::OffsetTexels(float du, float dv) {
  if (!vertices) return;
  for (int32_t i = 0; i < vertexCount; ++i) {
    vertices[i].u += du;
    vertices[i].v += dv;
  }
}

void KC_MESH::SetPosition(float x, float y, float z) {
  if (transform) transform->SetPosition(x, y, z);
}

void KC_MESH::SetAngle(float angle) {
  if (transform) transform->SetAngle(angle);
}

void KC_MESH::Draw() const {
  if (!gRender) return;
  if (transform) gRender->SetTransform(*transform);
  Submit();
}

void KC_MESH::DrawOverride(float x, float y, float angle, float sx, float sy) {
  if (!transform) return;
  KS_TRANSFORM& t = *transform;
  const float px = t.position.x, py = t.position.y;
  const KS_VECTOR3 rot = t.rotation;
  const float scx = t.scale.x, scy = t.scale.y;

  t.SetPosition(x, y, 0.0f);
  t.SetRotation(0.0f, 0.0f, angle);
  t.SetScale(sx, sy == 0.0f ? sx : sy, 1.0f);
  Draw();

  t.SetPosition(px, py, 0.0f);
  t.SetRotation(rot);
  t.SetScale(scx, scy == 0.0f ? scx : scy, 1.0f);
}

bool isMouseOver(const KC_MESH& mesh, KS_POINT pointer) {
  if (!mesh.vertices || mesh.vertexCount < 3) return false;
  const float w = mesh.MeshWidth();
  const float h = mesh.MeshHeight();
  KS_VECTOR3 centre;
  if (mesh.transform) centre = mesh.transform->GetWorld().position;
  // A 100 x 40 mesh centred on (200, 100) is hit for x from 150 to 250 and y from 80 to 120.
  const float left = centre.x - w / 2.0f;
  const float top = centre.y - h / 2.0f;
  const float x = static_cast<float>(pointer.x);
  const float y = static_cast<float>(pointer.y);
  return left <= x && x <= left + w && top <= y && y <= top + h;
}

bool isMouseOver(const KC_MESH& mesh) {
  if (!gInput) return false;
  return isMouseOver(mesh, gInput->GetPointer());
}

}  // namespace KSM
