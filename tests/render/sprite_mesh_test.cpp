// Meshes and quads: pivots, frames, grid cells, texels, the three ways of
// drawing and the mouse-over test.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh.h"
#include "engine/render/quad.h"
#include "sprite_fixture.h"

using namespace KSM;
using sprite_test::RenderFixture;

namespace {

// Fills in nothing but the size, which is enough for tests that compute geometry without drawing.
// Quads are given its address, so the result must be kept in a local that outlives them.
KS_TEXTURE MakeTexture(int w, int h) {
  KS_TEXTURE t;
  t.width = w;
  t.height = h;
  return t;
}

void ExpectUV(const KS_VERTEX& v, float u, float vv) {
  EXPECT_FLOAT_EQ(v.u, u);
  EXPECT_FLOAT_EQ(v.v, vv);
}

}  // namespace

TEST(SpriteMesh, HotSpotPivotForEveryCode) {
  struct Case {
    int code;
    float px, py;
  };
  // The codes count row by row through a 3 x 3 grid: x is code % 3 half widths, y is code / 3 half
  // heights. Code 5 on 100 x 50 gives column 2 and row 1, so (100, 25).
  const Case cases[] = {{0, 0, 0},   {1, 50, 0},  {2, 100, 0},  {3, 0, 25},  {4, 50, 25},
                        {5, 100, 25}, {6, 0, 50}, {7, 50, 50}, {8, 100, 50}};
  for (const Case& c : cases) {
    KS_TRANSFORM t;
    t.pivot.z = 7;
    ApplyHotSpotPivot(t, c.code, 100, 50, 0, 0);
    EXPECT_FLOAT_EQ(t.pivot.x, c.px) << c.code;
    EXPECT_FLOAT_EQ(t.pivot.y, c.py) << c.code;
    EXPECT_FLOAT_EQ(t.pivot.z, 7) << "pivot z is not touched";
  }
  KS_TRANSFORM t;
  t.SetPivot(3, 4, 0);
  // Codes outside 0..8 are ignored, on either side, so the pivot set before stays at (3, 4).
  ApplyHotSpotPivot(t, 9, 100, 50, 0, 0);
  ApplyHotSpotPivot(t, -1, 100, 50, 0, 0);
  EXPECT_FLOAT_EQ(t.pivot.x, 3);
  EXPECT_FLOAT_EQ(t.pivot.y, 4);
  // The last two arguments are added to the grid point: 50 + 2 and 25 - 3. The old pivot is
  // replaced, otherwise x would come out as 55.
  ApplyHotSpotPivot(t, 4, 100, 50, 2, -3);
  EXPECT_FLOAT_EQ(t.pivot.x, 52);
  EXPECT_FLOAT_EQ(t.pivot.y, 22);
}

TEST(SpriteMesh, MeshTextureNeedsVertices) {
  KC_MESH mesh;
  mesh.InitArrays();
  KS_TEXTURE tex = MakeTexture(4, 4);
  // A refused texture must leave no trace: the call returns -1 and the mesh still reports no
  // texture.
  EXPECT_EQ(mesh.SetTexture(&tex), -1);
  EXPECT_EQ(mesh.GetTexture(), nullptr);

  KS_VERTEX v[3];
  mesh.SetVertices(v, 3);
  EXPECT_EQ(mesh.SetTexture(&tex), 1);
  EXPECT_TRUE(mesh.state.IsTextured());
  // Null is a valid argument once there are vertices. It counts as success and clears the textured
  // state.
  EXPECT_EQ(mesh.SetTexture(nullptr), 1);
  EXPECT_FALSE(mesh.state.IsTextured());
}

TEST(SpriteQuad, WithoutTextureIsInvisibleUntilFramed) {
  KS_QUAD quad;
  EXPECT_EQ(quad.state.ToU32(), 0x2432u);
  EXPECT_EQ(quad.GetTransform(), nullptr);
  // Colour 0 has alpha 0, which is what makes an untextured quad invisible. The first texture
  // turns all four corners opaque white, gives the quad its size and brings a transform of its
  // own.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(quad.GetVertexColor(i), 0u);

  KS_TEXTURE tex = MakeTexture(64, 32);
  EXPECT_EQ(quad.SetTexture(&tex), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(quad.GetVertexColor(i), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(quad.GetWidth(), 64);
  EXPECT_FLOAT_EQ(quad.GetHeight(), 32);
  EXPECT_TRUE(quad.OwnsTransform());
}

TEST(SpriteQuad, FrameWithoutTextureIsRefused) {
  KS_QUAD quad;
  // Two refusals with the same result: no frame at all, and a frame whose texture was not set.
  EXPECT_EQ(quad.SetFrame(nullptr), -1);
  KS_TEXTURE_FRAME frame;
  EXPECT_EQ(quad.SetFrame(&frame), -1);
  EXPECT_EQ(quad.GetTexture(), nullptr);
}

TEST(SpriteQuad, FrameGivenItsOwnTransformKeepsIt) {
  KS_TEXTURE tex = MakeTexture(16, 16);
  KS_QUAD quad(&tex);
  // The quad's own transform is passed back to it below. If SetFrame freed the owned transform
  // before taking over the argument, this pointer would dangle, so the position 5 must survive the
  // call.
  KS_TRANSFORM* own = quad.GetTransform();
  own->SetPosition(5, 6, 0);
  KS_TEXTURE_FRAME frame;
  frame.texture = &tex;
  frame.width = 8;
  frame.height = 8;
  ASSERT_EQ(quad.SetFrame(&frame, own), 1);
  EXPECT_EQ(quad.GetTransform(), own);
  EXPECT_TRUE(quad.OwnsTransform());
  EXPECT_FLOAT_EQ(quad.GetTransform()->position.x, 5);

  // An outside transform replaces the owned one and stays the caller's.
  KS_TRANSFORM outside;
  // From here on `own` must not be used, because the quad has let go of it. `outside` lives on the
  // stack, so the quad must not count it as owned and delete it.
  ASSERT_EQ(quad.SetFrame(&frame, &outside), 1);
  EXPECT_EQ(quad.GetTransform(), &outside);
  EXPECT_FALSE(quad.OwnsTransform());
}

TEST(SpriteQuad, FrameTexelsPlainAndTurned) {
  KS_TEXTURE tex = MakeTexture(100, 100);
  KS_TEXTURE_FRAME frame;
  frame.texture = &tex;
  // The size deliberately disagrees with the texels: 0.4 of a 100 pixel texture would be 40 x 40.
  // Corner 2 at (30, 20) shows that the size comes from the frame's own fields.
  frame.width = 30;
  frame.height = 20;
  frame.left = 0.1f;
  frame.top = 0.2f;
  frame.right = 0.5f;
  frame.bottom = 0.6f;

  KS_QUAD plain;
  ASSERT_EQ(plain.SetFrame(&frame), 1);
  ExpectUV(plain.vertices[0], 0.1f, 0.2f);
  ExpectUV(plain.vertices[1], 0.5f, 0.2f);
  ExpectUV(plain.vertices[2], 0.5f, 0.6f);
  ExpectUV(plain.vertices[3], 0.1f, 0.6f);
  EXPECT_FLOAT_EQ(plain.vertices[2].x, 30);
  EXPECT_FLOAT_EQ(plain.vertices[2].y, 20);
  // Sub-rectangle: the right half, the lower half.
  plain.SetTexelInFrame(0.5f, 0.5f, 1.0f, 1.0f);
  // The arguments are fractions of the frame, not of the texture. With a frame 0.4 wide and high,
  // u is 0.1 + 0.5 * 0.4 = 0.3 and v is 0.2 + 0.5 * 0.4 = 0.4.
  ExpectUV(plain.vertices[0], 0.3f, 0.4f);
  ExpectUV(plain.vertices[2], 0.5f, 0.6f);

  frame.turned = true;
  KS_QUAD turned;
  ASSERT_EQ(turned.SetFrame(&frame), 1);
  EXPECT_TRUE(turned.IsTurned());
  // A turned frame lies in the texture rotated by a quarter. A point (a, b) of the picture reads u
  // from b and v from 1 - a, so the upper-left corner (0, 0) lands on the frame's left and bottom
  // edges.
  ExpectUV(turned.vertices[0], 0.1f, 0.6f);
  ExpectUV(turned.vertices[1], 0.1f, 0.2f);
  ExpectUV(turned.vertices[2], 0.5f, 0.2f);
  ExpectUV(turned.vertices[3], 0.5f, 0.6f);
  turned.SetTexelInFrame(0.0f, 0.0f, 0.5f, 0.25f);
  EXPECT_FLOAT_EQ(turned.vertices[0].u, 0.1f);   // left + b1 du
  EXPECT_FLOAT_EQ(turned.vertices[2].u, 0.2f);   // left + b2 du
  EXPECT_FLOAT_EQ(turned.vertices[1].v, 0.4f);   // top + (1 - a2) dv
  EXPECT_FLOAT_EQ(turned.vertices[0].v, 0.6f);   // top + (1 - a1) dv
}

TEST(SpriteQuad, GridCellsIncludingDegenerateGrids) {
  KS_TEXTURE tex = MakeTexture(200, 100);
  struct Case {
    int columns, rows, index;
    float u0, v0, u1, v1;
  };
  // The cell is column index % columns, row index / columns: index 5 in 4 x 2 is column 1, row 1,
  // so u starts at 1/4 and v at 1/2. Negative indices wrap over the eight cells, and both -1 and
  // -9 end at cell 7.
  const Case cases[] = {
      {4, 2, 5, 0.25f, 0.5f, 0.5f, 1.0f},
      {4, 2, 0, 0.0f, 0.0f, 0.25f, 0.5f},
      {4, 2, -1, 0.75f, 0.5f, 1.0f, 1.0f},  // counted back from the end
      {4, 2, -9, 0.75f, 0.5f, 1.0f, 1.0f},
      {0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f},    // no columns or rows: one cell
      {-2, 1, 0, 0.0f, 0.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    KS_QUAD quad(&tex);
    quad.SetGridCell(c.columns, c.rows, c.index, false);
    EXPECT_FLOAT_EQ(quad.vertices[0].u, c.u0) << c.columns << "x" << c.rows << " #" << c.index;
    EXPECT_FLOAT_EQ(quad.vertices[0].v, c.v0) << c.columns << "x" << c.rows << " #" << c.index;
    EXPECT_FLOAT_EQ(quad.vertices[2].u, c.u1) << c.columns << "x" << c.rows << " #" << c.index;
    EXPECT_FLOAT_EQ(quad.vertices[2].v, c.v1) << c.columns << "x" << c.rows << " #" << c.index;
    // Catches a division by a column count of zero, which would leave an infinite or undefined
    // width.
    EXPECT_TRUE(std::isfinite(quad.GetWidth()));
  }
  KS_QUAD quad(&tex);
  // With the last argument true the quad takes the size of one cell: 200 / 4 by 100 / 2.
  quad.SetGridCell(4, 2, 1, true);
  EXPECT_FLOAT_EQ(quad.GetWidth(), 50);
  EXPECT_FLOAT_EQ(quad.GetHeight(), 50);
}

TEST(SpriteQuad, TexelFromSizeRepeatsPerPixel) {
  KS_TEXTURE tex = MakeTexture(32, 16);
  KS_QUAD quad(&tex);
  // Fractions of a pixel are dropped before dividing, so 80.7 counts as 80 and gives 2.5 repeats
  // across, while 8.2 counts as 8 and shows half the texture's height.
  quad.SetSize(80.7f, 8.2f);
  quad.SetTexelFromSize();
  EXPECT_FLOAT_EQ(quad.vertices[2].u, 80.0f / 32.0f);
  EXPECT_FLOAT_EQ(quad.vertices[2].v, 8.0f / 16.0f);
}

TEST(SpriteQuad, CopyHasItsOwnVerticesAndTransform) {
  KS_TEXTURE tex = MakeTexture(10, 10);
  KS_QUAD a(&tex);
  a.SetPosition(3, 4, 0);
  KS_QUAD b(a);
  // Separate arrays matter twice: resizing the copy must not change the original, and each quad
  // can release its own memory. Assignment has to give the same result as copying.
  EXPECT_NE(b.vertices, a.vertices);
  EXPECT_NE(b.GetTransform(), a.GetTransform());
  EXPECT_FLOAT_EQ(b.GetTransform()->position.x, 3);
  b.SetSize(20, 20);
  EXPECT_FLOAT_EQ(a.GetWidth(), 10);
  KS_QUAD c;
  c = a;
  EXPECT_NE(c.vertices, a.vertices);
  EXPECT_FLOAT_EQ(c.GetWidth(), 10);
  EXPECT_TRUE(c.OwnsTransform());
}

TEST(SpriteMouseOver, EdgesCountAndTheWorldPositionIsTheCentre) {
  KS_TEXTURE tex = MakeTexture(40, 20);
  KS_QUAD quad(&tex);
  KS_TRANSFORM parent;
  parent.SetPosition(100, 50, 0);
  quad.GetTransform()->SetPosition(10, 0, 0);
  quad.GetTransform()->parent = &parent;
  quad.GetTransform()->SetPivot(40, 20, 0);  // the pivot is not applied
  // Box: centre (110, 50), 40 x 20: x 90..130, y 40..60.
  struct Case {
    int x, y;
    bool over;
  };
  // The limits are 110 - 20 to 110 + 20 and 50 - 10 to 50 + 10. Two opposite corners hit, and one
  // pixel beyond each of the four sides misses.
  const Case cases[] = {{110, 50, true}, {90, 40, true},  {130, 60, true}, {89, 50, false},
                        {131, 50, false}, {110, 39, false}, {110, 61, false}};
  for (const Case& c : cases) EXPECT_EQ(isMouseOver(quad, KS_POINT(c.x, c.y)), c.over) << c.x << "," << c.y;

  KS_QUAD empty;
  empty.InitArrays();
  EXPECT_FALSE(isMouseOver(empty, KS_POINT(0, 0)));
}

// Gives these tests their own suite name on the shared fixture, so batches are recorded and not
// rendered.
class SpriteDraw : public RenderFixture {};

TEST_F(SpriteDraw, DrawUsesOwnFieldsDrawWorldTheParentChain) {
  KS_TEXTURE* tex = render->CreateTexture(10, 10);
  KS_QUAD quad(tex);
  KS_TRANSFORM parent;
  parent.SetPosition(100, 200, 0);
  quad.GetTransform()->SetPosition(5, 6, 0);
  quad.GetTransform()->parent = &parent;

  quad.Draw();
  // TakeDraws flushes the pending quad and empties the fixture's list, so the second check sees
  // the DrawWorld batch alone. This local hides the fixture's member of the same name.
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 5);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 6);

  quad.DrawWorld();
  draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  // The parent's (100, 200) is added to the quad's (5, 6), and corner 2 lies one width of 10
  // further right.
  EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 105);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 206);
  EXPECT_FLOAT_EQ(draws[0].vertices[2].x, 115);
  EXPECT_EQ(draws[0].primitives, 2);
}

TEST_F(SpriteDraw, DrawOverrideRestoresWhatItChanged) {
  KS_TEXTURE* tex = render->CreateTexture(10, 10);
  KS_QUAD quad(tex);
  KS_TRANSFORM& t = *quad.GetTransform();
  t.SetPosition(1, 2, 9);
  t.SetRotation(0.1f, 0.2f, 0.3f);
  // The values 9 for z, 0 for the y scale and 5 for the z scale are ones that do not come back
  // unchanged after the call.
  t.SetScale(2, 0, 5);

  quad.DrawOverride(50, 60, 0, 3, 0);  // sy 0: both axes by sx
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  // The override replaces the stored placement: 10 pixels scaled by 3 reach from 50 to 80 and from
  // 60 to 90, with neither the old position nor the 0.3 rotation showing.
  EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 50);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 60);
  EXPECT_FLOAT_EQ(draws[0].vertices[2].x, 80);
  EXPECT_FLOAT_EQ(draws[0].vertices[2].y, 90);

  EXPECT_FLOAT_EQ(t.position.x, 1);
  EXPECT_FLOAT_EQ(t.position.y, 2);
  EXPECT_FLOAT_EQ(t.position.z, 0);
  EXPECT_FLOAT_EQ(t.rotation.x, 0.1f);
  EXPECT_FLOAT_EQ(t.rotation.z, 0.3f);
  EXPECT_FLOAT_EQ(t.scale.x, 2);
  EXPECT_FLOAT_EQ(t.scale.y, 2);  // a saved y scale of 0 comes back as x
  EXPECT_FLOAT_EQ(t.scale.z, 1);
}

TEST_F(SpriteDraw, QuadsOfOneTextureShareABatch) {
  KS_TEXTURE* a = render->CreateTexture(8, 8);
  KS_TEXTURE* b = render->CreateTexture(8, 8);
  // The textures have equal sizes, so their identity alone splits the batches. q1 and q2 merge
  // into 4 + 4 vertices and 6 + 6 indices, and q3 starts a new batch.
  KS_QUAD q1(a), q2(a), q3(b);
  q1.DrawWorld();
  q2.DrawWorld();
  q3.DrawWorld();
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].vertices.size(), 8u);
  EXPECT_EQ(draws[0].indices.size(), 12u);
  EXPECT_EQ(draws[1].vertices.size(), 4u);
}
