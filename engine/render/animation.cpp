/*
 * Plays a sprite by moving its texture window over the cells of a grid. Play picks the starting
 * cell, Update turns frame time into steps, and SetFrame maps a frame number to texture
 * coordinates. Between steps currentFrame already holds the frame to show next, so it can be one
 * ahead of the picture and briefly lie outside the cell range.
 */
#include "animation.h"

#include <cstdint>

#include "engine/app/core/globals.h"
#include "engine/base/text.h"

namespace KSM {

G_ANIMATION::G_ANIMATION() { SetDefaults(); }

G_ANIMATION::G_ANIMATION(const G_ANIMATION& other) : G_SPRITE(other) { CopyState(other); }

G_ANIMATION& G_ANIMATION::operator=(const G_ANIMATION& other) {
  if (this == &other) return *this;
  G_SPRITE::operator=(other);
  CopyState(other);
  return *this;
}

G_ANIMATION::~G_ANIMATION() = default;

void G_ANIMATION::CopyState(const G_ANIMATION& other) {
  reverese = other.reverese;
  pingPong = other.pingPong;
  loop = other.loop;
  flip = other.flip;
  playing = other.playing;
  grid = other.grid;
  frameCount = other.frameCount;
  step = other.step;
  fps = other.fps;
  delay = other.delay;
  columnWidth = other.columnWidth;
  rowHeight = other.rowHeight;
  // Needs grid, frameCount and flip copied first, and clears the accumulator, which is therefore
  // copied after it.
  SetFrame(other.currentFrame);
  accumulator = other.accumulator;
}

void G_ANIMATION::SetDefaults() {
  reverese = true;
  pingPong = false;
  loop = true;
  flip = false;
  playing = false;
  grid = KS_POINT(1, 1);
  currentFrame = 0;
  frameCount = 1;
  step = 1;
  fps = 1.0f;
  accumulator = 0;
  delay = 0;
  columnWidth = 1.0f;
  rowHeight = 1.0f;
  state.SetAddressMode(0);
  SetFrame(0);
}

void G_ANIMATION::SetGrid(int32_t columns, int32_t rows) {
  // A grid without columns or rows would divide by zero: it has at least one.
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  grid = KS_POINT(columns, rows);
  columnWidth = 1.0f / static_cast<float>(columns);
  rowHeight = 1.0f / static_cast<float>(rows);
  if (columns == 1 && rows == 1) return;
  // The cell size comes from the real texture only (Reload sets it again).
  if (!HasRealTexture()) return;
  // Integer division drops leftover pixels: a texture 100 wide with 3 columns gives cells 33 wide.
  SetSize(static_cast<float>(texture->width / columns), static_cast<float>(texture->height / rows));
}

void G_ANIMATION::Reload() {
  G_SPRITE::Reload();
  SetGrid(grid.x, grid.y);
}

// Cells run left to right, then down: in a 4 x 2 grid with 8 frames, frame 5 is column 1, row 1,
// so u spans 0.25 to 0.5 and v 0.5 to 1. With 8 frames, -1 shows cell 7.
void G_ANIMATION::SetFrame(int32_t i) {
  if (frameCount < 1) frameCount = 1;
  currentFrame = i % frameCount;
  accumulator = 0;
  // A counter that ran below zero shows its cell counted from the end.
  const int32_t cell = currentFrame < 0 ? currentFrame + frameCount : currentFrame;
  const int32_t column = cell % grid.x;
  const int32_t row = cell / grid.x;
  const float c = static_cast<float>(grid.x), r = static_cast<float>(grid.y);
  float u0 = column / c;
  float u1 = column / c + 1.0f / c;
  const float v0 = row / r;
  const float v1 = row / r + 1.0f / r;
  if (flip) {
    const float t = u0;
    u0 = u1;
    u1 = t;
  }
  SetTexel(u0, v0, u1, v1);
}

void G_ANIMATION::Play(float delaySeconds) {
  playing = true;
  step = 1;
  delay = delaySeconds;
  currentFrame = reverese ? 0 : frameCount - 1;
  SetFrame(currentFrame);
}

int G_ANIMATION::Update() { return Update(gFrameTime); }

int G_ANIMATION::Update(float dt) {
  if (!playing || dt == 0.0f) return 0;
  if (delay > 0.0f) {
    delay -= dt;
    if (delay > 0.0f) return 0;
  }
  // The sum must exceed 1, not just reach it: at 4 fps and 0.125 s ticks the third tick steps.
  // SetFrame then zeroes the sum, so one call takes at most one step.
  accumulator = fps * dt + accumulator;
  if (!(accumulator > 1.0f)) return 0;

  SetFrame(currentFrame);
  const int32_t last = frameCount - 1;
  currentFrame += step;

  const bool L = loop, P = pingPong, R = reverese;
  // Comparing squares catches an overrun in either direction, in 64 bits so the product cannot
  // overflow.
  if (int64_t(currentFrame) * currentFrame > int64_t(last) * last) {
    if (P && (L || R)) {
      step = -step;
      // With 4 frames, 4 becomes 2, so the end cell is not shown twice.
      currentFrame += 2 * step;
    } else if (L && !P && R) {
      currentFrame = 0;
    } else if (!L && (P != R)) {
      // The last cell was drawn above, so it stays on screen after the stop.
      playing = false;
    }
  }
  if (currentFrame < 0) {
    if (L && P) {
      step = -step;
      currentFrame = 1;
    } else if (L && !P && !R) {
      currentFrame = last;
    } else if (!L && P && R) {
      if (step == -1) playing = false;
    } else if (!L && P && !R) {
      step = -step;
      currentFrame += 2 * step;
    } else if (!L && !P && !R) {
      playing = false;
    }
  }
  return 1;
}

// Absent attributes keep their present values. Without an ANIMATION child it fails, though the
// sprite's own keys are already loaded.
bool G_ANIMATION::LoadFromXml(pugi::xml_node node) {
  if (!G_SPRITE::LoadFromXml(node)) return false;
  pugi::xml_node anim = node.child("ANIMATION");
  if (!anim) return false;

  if (pugi::xml_attribute a = anim.attribute("loop")) loop = a.as_bool();
  if (pugi::xml_attribute a = anim.attribute("flip")) flip = a.as_bool();
  if (pugi::xml_attribute a = anim.attribute("ping_pong")) pingPong = a.as_bool();
  if (pugi::xml_attribute a = anim.attribute("reverese")) reverese = a.as_bool();
  if (pugi::xml_attribute a = anim.attribute("grid")) {
    KS_POINT g = grid;
    g.Parse(a.value());
    SetGrid(g.x, g.y);
  }
  if (pugi::xml_attribute a = anim.attribute("frames")) {
    const int32_t n = StringToInt(a.value());
    frameCount = n < 1 ? 1 : n;
  }
  if (pugi::xml_attribute a = anim.attribute("fps")) fps = static_cast<float>(StringToInt(a.value()));

  // SetGrid leaves the texture coordinates alone, so the new grid, flip and frame count take
  // effect here.
  SetFrame(currentFrame);
  return true;
}

}  // namespace KSM
