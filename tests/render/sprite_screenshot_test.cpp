// Sprites, an animation cell and a bitmap-font text drawn on the OpenGL
// device (headless: SDL's offscreen driver on Mesa) and checked pixel by
// pixel in the screenshot.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/files/resource_repository.h"
#include "engine/render/animation.h"
#include "engine/render/bitmap_font.h"
#include "engine/render/image_io.h"
#include "engine/render/render.h"
#include "engine/render/sprite.h"
#include "sprite_fixture.h"

using namespace KSM;
using sprite_test::Name;

namespace {

// What a pixel looks like where nothing was drawn. The test does not set this colour itself, so it
// has to match what the renderer clears to.
constexpr uint32_t kClear = 0xFF444444u;

// For images of more than one colour. `pixels` must hold w * h values, row by row. A failed ASSERT
// here leaves this helper only, and the calling SetUp carries on.
void WritePixels(const std::string& file, int w, int h, const std::vector<uint32_t>& pixels) {
  sprite_test::Root();
  sprite_test::fs::create_directories(sprite_test::GroupFolder());
  ASSERT_TRUE(SavePng(sprite_test::GroupFolder() + file, w, h, pixels));
}

// Unlike RenderFixture, this one draws through a real window and GL context, so results are read
// back as pixels and not as recorded batches.
class SpriteScreenshot : public ::testing::Test {
 protected:
  // The order matters: the files must exist before the group is loaded, and the window before the
  // renderer that is initialised on it.
  void SetUp() override {
    sprite_test::Root();
    sprite_test::WriteText("placeholder.txt", "x");
    sprite_test::WritePng("red.png", 32, 32, 0xFFFF0000u);
    sprite_test::WritePng("green.png", 8, 8, 0xFF00FF00u);
    // A strip of two cells: blue, then yellow.
    std::vector<uint32_t> strip(32 * 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) strip[size_t(y) * 32 + size_t(x)] = x < 16 ? 0xFF0000FFu : 0xFFFFFF00u;
    WritePixels("strip.png", 32, 16, strip);
    // A font page: glyph A is a white 8 x 12 block, glyph B an empty cell.
    std::vector<uint32_t> page(64 * 16, 0u);
    // Only these 8 x 12 pixels are filled. The rest of the page stays 0, fully transparent,
    // including the cell at x 16 that the XML assigns to B.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 8; ++x) page[size_t(y) * 64 + size_t(x)] = 0xFFFFFFFFu;
    WritePixels("font.png", 64, 16, page);
    sprite_test::WriteText("font.xml",
                           "<font><info face='Blocks'/><common lineHeight='16' base='12' scaleW='64' scaleH='16'/>"
                           "<chars><char id='65' x='0' y='0' width='8' height='12' xoffset='0' yoffset='0' xadvance='10'/>"
                           "<char id='66' x='16' y='0' width='8' height='12' xoffset='0' yoffset='0' xadvance='10'/>"
                           "</chars></font>");

    // Video and the GL library stay loaded for the whole run: unloading the
    // driver would leave its one-time allocations nameless to the leak checker.
    static const bool videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    ASSERT_TRUE(videoReady) << SDL_GetError();
    // SDL reads these attributes when the window and its context are created, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The window is as large as the screenshot checked below, so the positions given to sprites
    // can be probed as pixel coordinates directly.
    window = SDL_CreateWindow("sprites", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    render = std::make_unique<KCRender>();
    ASSERT_EQ(render->Init(window), 1);
    repository = std::make_unique<KCResourceRepository>();
    gResourceRepository = repository.get();
    ASSERT_EQ(repository->Load(sprite_test::Group(), ""), 1);
  }

  // Runs in reverse order of SetUp, with the global cleared before the repository it points to is
  // destroyed. It also runs after a failed SetUp, when the window may still be null.
  void TearDown() override {
    gResourceRepository = nullptr;
    repository.reset();
    render.reset();
    if (window) SDL_DestroyWindow(window);
  }

  // Forces alpha to 255, so the alpha stored in the screenshot plays no part. There is no range
  // check: x and y must lie inside the image.
  static uint32_t At(const KS_IMAGE& image, int x, int y) {
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)] | 0xFF000000u;
  }
  // Compares blue, green and red separately and allows each to differ by 3, which absorbs
  // rounding: 0x44 against 0x47 passes, against 0x48 fails.
  static bool Near(uint32_t a, uint32_t b) {
    for (int s : {0, 8, 16})
      if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 3) return false;
    return true;
  }

  SDL_Window* window = nullptr;
  std::unique_ptr<KCRender> render;
  std::unique_ptr<KCResourceRepository> repository;
};

TEST_F(SpriteScreenshot, SpritesAnimationAndTextReachTheirPixels) {
  pugi::xml_document doc;
  const std::string xml =
      "<all>"
      "<S><FILE>" + Name("red.png") + "</FILE><POS>200 150</POS></S>"
      "<S><FILE>" + Name("green.png") + "</FILE><SIZE>40 20</SIZE><HOT_SPOT>HS_UL</HOT_SPOT><POS>400 300</POS></S>"
      "<S><FILE>" + Name("missing.png") + "</FILE><SIZE>50 50</SIZE><POS>800 600</POS></S>"
      "<S><FILE>" + Name("strip.png") + "</FILE><HOT_SPOT>HS_UL</HOT_SPOT><POS>600 100</POS>"
      "<ANIMATION grid='2 1' frames='2'/></S>"
      "</all>";
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  pugi::xml_node node = doc.child("all").first_child();
  G_SPRITE red(node);
  // The nodes are taken in document order, each declaration stepping to the next sibling, so the
  // elements in the XML and these lines must stay in the same order.
  G_SPRITE green(node = node.next_sibling());
  G_SPRITE missing(node = node.next_sibling());
  G_ANIMATION strip;
  ASSERT_TRUE(strip.LoadFromXml(node = node.next_sibling()));
  // Construction only reads the XML. The textures arrive with Reload, so it has to come before
  // SetFrame and drawing.
  red.Reload();
  green.Reload();
  missing.Reload();
  strip.Reload();
  strip.SetFrame(1);
  // One cell of the 32 pixel strip: 32 / 2.
  EXPECT_FLOAT_EQ(strip.GetWidth(), 16);

  pugi::xml_document* fontXml = repository->GetXml(Name("font.xml"));
  ASSERT_NE(fontXml, nullptr);
  KCBitmapFont font;
  ASSERT_TRUE(font.Load(fontXml, repository->GetTexture(Name("font.png")), 16));
  font.SetAlignment(0);
  // The glyph block is white, so the text colour reaches the screen unchanged.
  font.SetColor(0xFF00FFFFu);

  ASSERT_EQ(render->BeginFrame(), 1);
  red.DrawWorld();
  green.DrawWorld();
  missing.DrawWorld();
  strip.DrawWorld();
  // With an advance of 10 and glyphs 8 wide, the first A covers x 100..108, the second 110..118,
  // and the empty B starts at 120. Rows run from 500 to 512.
  font.DrawText(100, 500, L"AAB");

  const std::string path = sprite_test::Root() + "/sprites.png";
  // Taken between BeginFrame and EndFrame, while the drawn frame is still the current one.
  ASSERT_TRUE(render->SaveScreenshot(path));
  EXPECT_EQ(render->EndFrame(), 0);
  KS_IMAGE shot;
  ASSERT_TRUE(DecodeImageFile(path, shot));
  // The size is asserted first because At indexes the pixels unchecked.
  ASSERT_EQ(shot.width, 1024);
  ASSERT_EQ(shot.height, 768);

  struct Probe {
    int x, y;
    uint32_t colour;
    const char* what;
  };
  // The points sit a few pixels inside or outside the expected edges. Red is 32 wide and centred
  // on 200, so it spans 184..216: 186 hits, 181 and 219 miss. Green starts at its hot spot (400,
  // 300) and ends at (440, 320).
  const Probe probes[] = {
      {200, 150, 0xFFFF0000u, "red sprite centred on its position"},
      {186, 136, 0xFFFF0000u, "red sprite near its upper-left corner"},
      {181, 150, kClear, "left of the red sprite"},
      {219, 150, kClear, "right of the red sprite"},
      {420, 310, 0xFF00FF00u, "green sprite stretched to its SIZE"},
      {437, 317, 0xFF00FF00u, "green sprite near its lower-right corner"},
      {443, 310, kClear, "right of the green sprite"},
      {800, 600, kClear, "a sprite on the default texture shows nothing"},
      {608, 108, 0xFFFFFF00u, "the animation shows its second cell"},
      {104, 506, 0xFF00FFFFu, "first glyph in the text colour"},
      {114, 506, 0xFF00FFFFu, "second glyph one advance further"},
      {109, 506, kClear, "the gap between the glyphs"},
      {124, 506, kClear, "an empty glyph cell"},
      {104, 514, kClear, "below the glyphs"},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(Near(At(shot, p.x, p.y), p.colour))
        << p.what << " at " << p.x << "," << p.y << ": " << std::hex << At(shot, p.x, p.y);
  }
  // Gives back the handle taken by GetXml above.
  repository->ReleaseHandle(fontXml);
}

}  // namespace
