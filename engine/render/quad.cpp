/*
 * Builds a rectangle on top of KC_MESH, with its four corners stored in the quad itself and a
 * transform that is either borrowed or owned. Setting a texture or frame settles the transform,
 * the size, the texture coordinates and the colour, in that order; later calls can narrow the
 * coordinates to a part of the frame. Corners run upper left, upper right, lower right, lower
 * left, which is what the shared index table expects. Drawing goes through the mesh to the
 * renderer.
 */
#include "quad.h"

#include <cstdint>

#include "grid_cell.h"

namespace KSM {

namespace {

constexpr uint32_t kQuadState = 0x2432;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

}  // namespace

KS_QUAD::KS_QUAD() {
  InitArrays();
  transform = nullptr;
  CreateVertices();
  state = KS_RENDER_STATE(kQuadState);
}

KS_QUAD::KS_QUAD(KS_TEXTURE* tex, KS_TRANSFORM* xf) : KS_QUAD() { SetTexture(tex, xf); }

// The base copy leaves vertices pointing into the other quad and the transform shared. CopyFrom
// then points them at this quad's own array and clones the transform if it is an owned one.
KS_QUAD::KS_QUAD(const KS_QUAD& other) : KC_MESH(other) { CopyFrom(other); }

KS_QUAD& KS_QUAD::operator=(const KS_QUAD& other) {
  if (this == &other) return *this;
  // Must come before the base assignment overwrites the pointer, or an owned transform would leak.
  DropOwnedTransform();
  KC_MESH::operator=(other);
  CopyFrom(other);
  return *this;
}

KS_QUAD::~KS_QUAD() { DropOwnedTransform(); }

void KS_QUAD::CopyFrom(const KS_QUAD& other) {
  for (int i = 0; i < 4; ++i) ownVertices[i] = other.ownVertices[i];
  vertices = ownVertices;
  vertexCount = 4;
  indices = kQuadIndices;
  indexCount = 6;
  ownsTransform = other.ownsTransform;
  if (ownsTransform && other.transform) transform = new KS_TRANSFORM(*other.transform);
  frameLeft = other.frameLeft;
  frameTop = other.frameTop;
  frameRight = other.frameRight;
  frameBottom = other.frameBottom;
  turned = other.turned;
}

void KS_QUAD::DropOwnedTransform() {
  if (ownsTransform) delete transform;
  transform = nullptr;
  ownsTransform = false;
}

void KS_QUAD::CreateVertices() {
  for (auto& v : ownVertices) v = KS_VERTEX();
  SetVertices(ownVertices, 4);
  SetIndices(kQuadIndices, 6);
}

int KS_QUAD::SetTexture(KS_TEXTURE* tex, KS_TRANSFORM* xf) {
  if (!tex) return SetFrame(nullptr, xf);
  KS_TEXTURE_FRAME frame;
  frame.texture = tex;
  frame.width = static_cast<float>(tex->width);
  frame.height = static_cast<float>(tex->height);
  frame.left = 0;
  frame.top = 0;
  frame.right = 1;
  frame.bottom = 1;
  frame.turned = false;
  SetFrame(&frame, xf);
  return 1;
}

int KS_QUAD::SetFrame(const KS_TEXTURE_FRAME* frame, KS_TRANSFORM* xf) {
  if (!frame || !frame->texture) return -1;
  KC_MESH::SetTexture(frame->texture);
  turned = frame->turned;

  // Handing the quad its own transform keeps it (and its ownership) as it is.
  if (!(xf && xf == transform)) {
    DropOwnedTransform();
    if (xf) {
      transform = xf;
    } else {
      transform = new KS_TRANSFORM();
      ownsTransform = true;
    }
  }

  frameLeft = frame->left;
  frameTop = frame->top;
  frameRight = frame->right;
  frameBottom = frame->bottom;
  ownVertices[0].SetPosition(0, 0, 0);
  SetSize(frame->width, frame->height);
  for (auto& v : ownVertices) v.z = 0;

  if (!turned) {
    ownVertices[0].SetUV(frameLeft, frameTop);
    ownVertices[1].SetUV(frameRight, frameTop);
    ownVertices[2].SetUV(frameRight, frameBottom);
    ownVertices[3].SetUV(frameLeft, frameBottom);
  } else {
    // The coordinates move round by one corner: the quad's top edge reads the frame's left edge
    // from bottom to top, which undoes a quarter turn anticlockwise.
    ownVertices[0].SetUV(frameLeft, frameBottom);
    ownVertices[1].SetUV(frameLeft, frameTop);
    ownVertices[2].SetUV(frameRight, frameTop);
    ownVertices[3].SetUV(frameRight, frameBottom);
  }
  SetVertexColors(kOpaqueWhite);
  return 1;
}

void KS_QUAD::SetTexelInFrame(float a1, float b1, float a2, float b2) {
  const float du = frameRight - frameLeft;
  const float dv = frameBottom - frameTop;
  KS_VERTEX* v = ownVertices;
  if (!turned) {
    v[0].u = v[3].u = frameLeft + a1 * du;
    v[1].u = v[2].u = frameLeft + a2 * du;
    v[0].v = v[1].v = frameTop + b1 * dv;
    v[2].v = v[3].v = frameTop + b2 * dv;
  } else {
    v[0].u = v[1].u = frameLeft + b1 * du;
    v[2].u = v[3].u = frameLeft + b2 * du;
    // Going right across the quad means going up the stored frame: a1 = 0 and a2 = 0.25 run from
    // the frame's bottom to three quarters of the way down.
    v[1].v = v[2].v = frameTop + (1.0f - a2) * dv;
    v[0].v = v[3].v = frameTop + (1.0f - a1) * dv;
  }
}

void KS_QUAD::SetGridCell(int32_t columns, int32_t rows, int32_t index, bool resize) {
  NormaliseGrid(columns, rows, index);
  const int32_t column = index % columns;
  const int32_t row = index / columns;
  const float c = static_cast<float>(columns), r = static_cast<float>(rows);
  // Once normalised, index 6 of a 4 x 2 grid is column 2, row 1: fractions 0.5 to 0.75 across and
  // 0.5 to 1 down.
  SetTexelInFrame(column / c, row / r, column / c + 1.0f / c, row / r + 1.0f / r);
  // Divides the current size, so a second call with resize shrinks the quad again.
  if (resize) SetSize(GetWidth() / c, GetHeight() / r);
}

void KS_QUAD::SetTexelFromSize() {
  if (!texture || texture->width <= 0 || texture->height <= 0) return;
  const float w = static_cast<float>(TruncToInt32(GetWidth()));
  const float h = static_cast<float>(TruncToInt32(GetHeight()));
  // With the whole texture as frame, a 256 pixel wide quad on a 64 texel wide texture spans 0 to
  // 4.
  SetTexelInFrame(0, 0, w / texture->width, h / texture->height);
}

void KS_QUAD::SetWidth(float w) {
  ownVertices[1].x = ownVertices[0].x + w;
  ownVertices[2].x = ownVertices[0].x + w;
}

void KS_QUAD::SetAdditiveBlend(bool on) { state.SetAdditive(on); }

void KS_QUAD::DrawFrame(int32_t x, int32_t y, float a1, float b1, float a2, float b2, int32_t w, int32_t h) {
  if (transform) {
    transform->position.x = static_cast<float>(x);
    transform->position.y = static_cast<float>(y);
  }
  SetTexelInFrame(a1, b1, a2, b2);
  SetSize(static_cast<float>(w), static_cast<float>(h));
  if (transform) {
    transform->pivot.x = 0;
    transform->pivot.y = 0;
  }
  DrawWorld();
}

}  // namespace KSM
