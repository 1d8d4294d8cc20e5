// Sprites and animations read from XML, and their textures through the
// repository: sizes, hot spots, colours, texels, references of copies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <pugixml.hpp>

#include "engine/render/animation.h"
#include "engine/render/sprite.h"
#include "sprite_fixture.h"

using namespace KSM;
using sprite_test::Name;
using sprite_test::RenderFixture;

namespace {

// Parses `xml` and hands its root element to f; the document lives meanwhile.
template <typename F>
void WithNode(const std::string& xml, F f) {
  // Nodes are handles into this document, so f must not keep one after it returns. An ASSERT that
  // fails inside f leaves f alone, and the test goes on with its next statement.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
  f(doc.document_element());
}

}  // namespace

class SpriteXml : public RenderFixture {
 protected:
  void WriteFiles() override {
    // Width and height differ in both images, so a mix-up of the two would show. The sheet divides
    // into 4 x 2 cells of 64 x 64.
    sprite_test::WritePng("wide.png", 64, 32, 0xFFFF0000u);
    sprite_test::WritePng("sheet.png", 256, 128, 0xFF00FF00u);
  }
};

TEST_F(SpriteXml, DefaultsBeforeAnyTexture) {
  G_SPRITE s;
  EXPECT_EQ(s.GetTexture(), render->GetDefaultTexture());
  // -1 stands for a size not yet given. It differs from 0, which a malformed SIZE produces, and
  // lets the first real texture supply the size.
  EXPECT_FLOAT_EQ(s.GetWidth(), -1);
  EXPECT_FLOAT_EQ(s.GetHeight(), -1);
  EXPECT_EQ(s.GetHotSpot(), 4);
  EXPECT_TRUE(s.OwnsTransform());
  EXPECT_EQ(s.state.ToU32(), 0x2432u);
  EXPECT_EQ(s.GetColor().ToU32(), 0xFFFFFFFFu);
  // An empty node is refused.
  EXPECT_FALSE(s.LoadFromXml(pugi::xml_node()));
}

TEST_F(SpriteXml, KeysAndTheirForms) {
  struct Case {
    const char* xml;
    const char* file;
    float posX, posY;
    float w, h;
    uint32_t color;
  };
  // Malformed values do not all end alike. A POS or SIZE with one number becomes (0, 0), a
  // TRANSFORM with eleven of its twelve numbers is skipped and leaves POS in force, and a short
  // COLOR gives white. COLOR is read as alpha, red, green, blue: 128 255 0 0 becomes 0x80FF0000,
  // and 511 keeps its low byte 255.
  const Case cases[] = {
      // FILE wins over the TEXTURE attribute; nothing else given.
      {"<S TEXTURE='t.png'><FILE>a b.png</FILE></S>", "a b.png", 0, 0, -1, -1, 0xFFFFFFFF},
      {"<S TEXTURE='t.png'/>", "t.png", 0, 0, -1, -1, 0xFFFFFFFF},
      {"<S/>", "", 0, 0, -1, -1, 0xFFFFFFFF},
      {"<S><POS>10 20</POS></S>", "", 10, 20, -1, -1, 0xFFFFFFFF},
      {"<S><POS>10</POS></S>", "", 0, 0, -1, -1, 0xFFFFFFFF},  // one number: (0, 0)
      // TRANSFORM comes after POS and replaces it.
      {"<S><POS>10 20</POS><TRANSFORM>7 8 0 0 0 0 0 0 0 1 1 1</TRANSFORM></S>", "", 7, 8, -1, -1, 0xFFFFFFFF},
      {"<S><POS>10 20</POS><TRANSFORM>7 8 0 0 0 0 0 0 0 1 1</TRANSFORM></S>", "", 10, 20, -1, -1, 0xFFFFFFFF},
      {"<S><SIZE>100 50</SIZE></S>", "", 0, 0, 100, 50, 0xFFFFFFFF},
      {"<S><SIZE>100</SIZE></S>", "", 0, 0, 0, 0, 0xFFFFFFFF},  // one number: (0, 0)
      {"<S><COLOR>128 255 0 0</COLOR></S>", "", 0, 0, -1, -1, 0x80FF0000},
      {"<S><COLOR>128 255 0</COLOR></S>", "", 0, 0, -1, -1, 0xFFFFFFFF},  // too few: white
      {"<S><COLOR>511 1 2 3</COLOR></S>", "", 0, 0, -1, -1, 0xFF010203},  // low 8 bits
  };
  for (const Case& c : cases) {
    WithNode(c.xml, [&](pugi::xml_node node) {
      G_SPRITE s(node);
      EXPECT_EQ(s.GetFileName(), c.file) << c.xml;
      EXPECT_FLOAT_EQ(s.GetTransform()->position.x, c.posX) << c.xml;
      EXPECT_FLOAT_EQ(s.GetTransform()->position.y, c.posY) << c.xml;
      EXPECT_FLOAT_EQ(s.GetWidth(), c.w) << c.xml;
      EXPECT_FLOAT_EQ(s.GetHeight(), c.h) << c.xml;
      for (int i = 0; i < 4; ++i) EXPECT_EQ(s.GetVertexColor(i), c.color) << c.xml;
      // Reading the XML stores the file name and leaves the default texture in place until Reload.
      EXPECT_EQ(s.GetTexture(), render->GetDefaultTexture()) << "nothing is loaded: " << c.xml;
    });
  }
}

TEST_F(SpriteXml, TexelNeedsFourNumbersAndSizeReappliesTheHotSpot) {
  WithNode("<S><TEXEL>0.25 0.5 0.75 1</TEXEL></S>", [&](pugi::xml_node node) {
    G_SPRITE s(node);
    float r[4];
    s.GetTexel(r);
    // The order is left, top, right, bottom, as in the XML.
    EXPECT_FLOAT_EQ(r[0], 0.25f);
    EXPECT_FLOAT_EQ(r[1], 0.5f);
    EXPECT_FLOAT_EQ(r[2], 0.75f);
    EXPECT_FLOAT_EQ(r[3], 1.0f);
  });
  WithNode("<S><TEXEL>0.25 0.5 0.75</TEXEL></S>", [&](pugi::xml_node node) {
    G_SPRITE s(node);
    float r[4];
    s.GetTexel(r);
    // Three numbers are not enough, so the whole texture, 0 to 1, stays selected.
    EXPECT_FLOAT_EQ(r[0], 0.0f);
    EXPECT_FLOAT_EQ(r[2], 1.0f);
  });
  WithNode("<S><HOT_SPOT>HS_DR</HOT_SPOT><SIZE>40 30</SIZE></S>", [&](pugi::xml_node node) {
    G_SPRITE s(node);
    EXPECT_EQ(s.GetHotSpot(), 8);
    // HOT_SPOT stands before SIZE in the XML, yet the pivot must fit the final size. Code 8 is the
    // lower-right corner, so the pivot equals the full 40 x 30.
    EXPECT_FLOAT_EQ(s.GetTransform()->pivot.x, 40);
    EXPECT_FLOAT_EQ(s.GetTransform()->pivot.y, 30);
  });
  WithNode("<S><HOT_SPOT>hs_dr</HOT_SPOT></S>", [&](pugi::xml_node node) {
    G_SPRITE s(node);
    EXPECT_EQ(s.GetHotSpot(), 4);  // names are case-sensitive
  });
}

TEST_F(SpriteXml, TextureSizeIsTakenOnlyFromARealTexture) {
  // No SIZE: the 64 x 32 texture gives its size; HS_DR puts the pivot at the corner.
  WithNode("<S><FILE>" + Name("wide.png") + "</FILE><HOT_SPOT>HS_DR</HOT_SPOT></S>", [&](pugi::xml_node node) {
    G_SPRITE s(node);
    s.Reload();
    ASSERT_TRUE(s.HasRealTexture());
    EXPECT_FLOAT_EQ(s.GetWidth(), 64);
    EXPECT_FLOAT_EQ(s.GetHeight(), 32);
    // The pivot is worked out again when the texture brings the size. Left as computed from the
    // unset -1, it would not reach the corner.
    EXPECT_FLOAT_EQ(s.GetTransform()->pivot.x, 64);
    EXPECT_FLOAT_EQ(s.GetTransform()->pivot.y, 32);
  });
  // A SIZE stays.
  WithNode("<S><FILE>" + Name("wide.png") + "</FILE><SIZE>100 50</SIZE></S>", [&](pugi::xml_node node) {
    G_SPRITE s(node);
    s.Reload();
    EXPECT_FLOAT_EQ(s.GetWidth(), 100);
    EXPECT_FLOAT_EQ(s.GetHeight(), 50);
  });
  // A missing file gives the default texture, whose size is never taken.
  G_SPRITE missing(Name("missing.png"));
  missing.Reload();
  EXPECT_EQ(missing.GetTexture(), render->GetDefaultTexture());
  EXPECT_FLOAT_EQ(missing.GetWidth(), -1);
  EXPECT_FLOAT_EQ(missing.GetHeight(), -1);
  // Handing over the default texture explicitly makes no difference: the size stays unset, ready
  // for a real texture.
  missing.SetTexture(render->GetDefaultTexture());
  EXPECT_FLOAT_EQ(missing.GetWidth(), -1);
}

TEST_F(SpriteXml, ReloadReleaseAndCopiesCountTheirOwnReferences) {
  const std::string name = Name("wide.png");
  {
    // The inner block makes the destructors run before the final count is checked: b and c then
    // give back the last two references, while a and d hold none.
    G_SPRITE a(name);
    a.Reload();
    ASSERT_NE(Item("wide.png"), nullptr);
    EXPECT_EQ(Item("wide.png")->refCount, 1);
    a.Reload();  // already holds it: no second reference
    EXPECT_EQ(Item("wide.png")->refCount, 1);

    // A copy takes a reference of its own, so each sprite can release independently of the others.
    G_SPRITE b(a);
    EXPECT_EQ(b.GetTexture(), a.GetTexture());
    EXPECT_EQ(Item("wide.png")->refCount, 2);
    EXPECT_NE(b.GetTransform(), a.GetTransform());

    G_SPRITE c;
    c = a;
    EXPECT_EQ(Item("wide.png")->refCount, 3);
    // Self-assignment through an alias. It must neither add a reference nor drop the one c holds,
    // so the count stays at 3.
    G_SPRITE& self = c;
    c = self;
    EXPECT_EQ(Item("wide.png")->refCount, 3);

    a.Release();
    EXPECT_EQ(a.GetTexture(), render->GetDefaultTexture());
    EXPECT_EQ(Item("wide.png")->refCount, 2);
    a.Release();  // nothing held: nothing given back
    EXPECT_EQ(Item("wide.png")->refCount, 2);

    // A copy of a sprite that holds only the default texture loads nothing.
    G_SPRITE d(a);
    // a was released but still carries its file name. The copy follows what a holds, not the name,
    // so the count does not move.
    EXPECT_EQ(d.GetTexture(), render->GetDefaultTexture());
    EXPECT_EQ(Item("wide.png")->refCount, 2);
  }
  // A count of 0 does not unload the texture by itself. CollectGarbage does that, and the item
  // remains findable afterwards with `loaded` false.
  EXPECT_EQ(Item("wide.png")->refCount, 0);
  EXPECT_GE(repository->CollectGarbage(), 1);
  EXPECT_FALSE(Item("wide.png")->loaded);
}

TEST_F(SpriteXml, SetFileSwapsAHeldTexture) {
  G_SPRITE s(Name("wide.png"));
  s.SetFile(Name("sheet.png"));  // nothing held: only the name changes
  EXPECT_EQ(s.GetTexture(), render->GetDefaultTexture());
  s.Reload();
  EXPECT_EQ(Item("sheet.png")->refCount, 1);
  // With a texture held, SetFile swaps at once: the old reference goes back and the new file is
  // loaded without another Reload.
  s.SetFile(Name("wide.png"));
  EXPECT_EQ(Item("sheet.png")->refCount, 0);
  EXPECT_EQ(Item("wide.png")->refCount, 1);
  EXPECT_EQ(s.GetTexture()->width, 64);
  // The size was unset when the sheet arrived, so it took 256. After that it counts as given, and
  // the 64 wide texture does not replace it.
  EXPECT_FLOAT_EQ(s.GetWidth(), 256) << "the size stays from the first texture";
}

TEST_F(SpriteXml, OutsideTransformIsNotOwned) {
  G_SPRITE s;
  KS_TRANSFORM outside;
  s.SetTransform(&outside);
  EXPECT_EQ(s.GetTransform(), &outside);
  EXPECT_FALSE(s.OwnsTransform());
  // Copying duplicates a transform the sprite owns, but a borrowed one is passed on as the same
  // pointer, so moving `outside` moves both sprites.
  G_SPRITE copy(s);
  EXPECT_EQ(copy.GetTransform(), &outside) << "a borrowed transform is shared";
}

TEST_F(SpriteXml, AnimationGridCellsAndFlip) {
  const std::string xml = "<S><FILE>" + Name("sheet.png") + "</FILE><ANIMATION grid='4 2' frames='8'/></S>";
  WithNode(xml, [&](pugi::xml_node node) {
    G_ANIMATION a;
    ASSERT_TRUE(a.LoadFromXml(node));
    a.Reload();
    // The size is that of one cell, 256 / 4 by 128 / 2, not of the whole sheet.
    EXPECT_FLOAT_EQ(a.GetWidth(), 64);
    EXPECT_FLOAT_EQ(a.GetHeight(), 64);
    a.SetFrame(5);
    float r[4];
    a.GetTexel(r);
    // Frame 5 in four columns is column 1, row 1: u from 1/4 to 2/4, v from 1/2 to 1.
    EXPECT_FLOAT_EQ(r[0], 0.25f);
    EXPECT_FLOAT_EQ(r[1], 0.5f);
    EXPECT_FLOAT_EQ(r[2], 0.5f);
    EXPECT_FLOAT_EQ(r[3], 1.0f);
    G_ANIMATION copy(a);  // the same cell and size, its own texture reference
    float cr[4];
    copy.GetTexel(cr);
    EXPECT_FLOAT_EQ(cr[0], 0.25f);
    EXPECT_FLOAT_EQ(cr[3], 1.0f);
    EXPECT_FLOAT_EQ(copy.GetWidth(), 64);
    // One reference for a and one for the copy. The check stands before the assignment below,
    // which involves a further animation on the same file.
    EXPECT_EQ(Item("sheet.png")->refCount, 2);
    G_ANIMATION assigned;
    assigned = a;
    assigned.GetTexel(cr);
    EXPECT_FLOAT_EQ(cr[0], 0.25f);
    EXPECT_FLOAT_EQ(assigned.GetWidth(), 64);
    EXPECT_EQ(assigned.GetFrameCount(), 8);
    // 13 % 8 = 5.
    a.SetFrame(13);  // wraps at the frame count
    EXPECT_EQ(a.GetCurrentFrame(), 5);
    a.SetFrame(-1);  // the sign stays on the counter, the cell is the last one
    EXPECT_EQ(a.GetCurrentFrame(), -1);
    a.GetTexel(r);
    // Counter -1 shows cell 7, which is column 3, row 1, hence 0.75 and 0.5.
    EXPECT_FLOAT_EQ(r[0], 0.75f);
    EXPECT_FLOAT_EQ(r[1], 0.5f);
  });
  const std::string flipped = "<S><FILE>" + Name("sheet.png") + "</FILE><ANIMATION grid='4 2' frames='8' flip='yes'/></S>";
  WithNode(flipped, [&](pugi::xml_node node) {
    G_ANIMATION a;
    ASSERT_TRUE(a.LoadFromXml(node));
    a.Reload();
    a.SetFrame(5);
    float r[4];
    a.GetTexel(r);
    // Flip mirrors by exchanging left and right: the same cell 5 now runs from 0.5 down to 0.25.
    // The value 'yes' is accepted as true.
    EXPECT_FLOAT_EQ(r[0], 0.5f);
    EXPECT_FLOAT_EQ(r[2], 0.25f);
  });
}

TEST_F(SpriteXml, AnimationAttributesAndDegenerateValues) {
  struct Case {
    const char* attributes;
    bool ok;
    int frames;
    int columns, rows;
    float fps;
    bool loop, pingPong, reverese, flip;
  };
  // Frames and each grid number are raised to at least 1, so '3 -2' becomes 3 x 1, and fps loses
  // its fraction, 12.9 giving 12. Loop and reverese are on when absent, ping_pong and flip are
  // off.
  const Case cases[] = {
      {"", true, 1, 1, 1, 1, true, false, true, false},
      {"frames='0'", true, 1, 1, 1, 1, true, false, true, false},
      {"frames='-4' grid='0 0'", true, 1, 1, 1, 1, true, false, true, false},
      {"grid='3'", true, 1, 1, 1, 1, true, false, true, false},  // too few numbers
      {"grid='3 -2' fps='12.9'", true, 1, 3, 1, 12, true, false, true, false},
      {"loop='0' ping_pong='T' reverese='false' flip='1'", true, 1, 1, 1, 1, false, true, false, true},
      {"reverse='0'", true, 1, 1, 1, 1, true, false, true, false},  // only "reverese" is read
  };
  for (const Case& c : cases) {
    const std::string xml = std::string("<S><ANIMATION ") + c.attributes + "/></S>";
    WithNode(xml, [&](pugi::xml_node node) {
      G_ANIMATION a;
      EXPECT_EQ(a.LoadFromXml(node), c.ok) << xml;
      EXPECT_EQ(a.GetFrameCount(), c.frames) << xml;
      EXPECT_EQ(a.GetGrid().x, c.columns) << xml;
      EXPECT_EQ(a.GetGrid().y, c.rows) << xml;
      EXPECT_FLOAT_EQ(a.GetFps(), c.fps) << xml;
      EXPECT_EQ(a.GetLoop(), c.loop) << xml;
      EXPECT_EQ(a.GetPingPong(), c.pingPong) << xml;
      EXPECT_EQ(a.GetReverese(), c.reverese) << xml;
      EXPECT_EQ(a.GetFlip(), c.flip) << xml;
      // Starts from a negative frame and steps with a long tick. With one frame or one cell, any
      // division by a zero count would surface as a coordinate that is not finite.
      a.SetFrame(-7);
      a.Play();
      a.Update(5.0f);
      float r[4];
      a.GetTexel(r);
      for (float v : r) EXPECT_TRUE(std::isfinite(v)) << xml;
    });
  }
  WithNode("<S><FILE>x.png</FILE></S>", [&](pugi::xml_node node) {
    G_ANIMATION a;
    // The call fails, yet the sprite's own keys have been read by then, so the file name is set. A
    // false result does not mean an untouched object.
    EXPECT_FALSE(a.LoadFromXml(node)) << "ANIMATION is required";
    EXPECT_EQ(a.GetFileName(), "x.png");
  });
}
