// A sprite that steps through the cells of a texture grid.
#pragma once

#include <cstdint>

#include "sprite.h"

namespace KSM {

class G_ANIMATION : public G_SPRITE {
 public:
  G_ANIMATION();
  // Copies show the same cell as their source.
  G_ANIMATION(const G_ANIMATION& other);
  G_ANIMATION& operator=(const G_ANIMATION& other);
  ~G_ANIMATION() override;

  // The sprite keys, then the child ANIMATION (required) with "loop",
  // "flip", "ping_pong", "reverese", "grid", "frames", "fps".
  bool LoadFromXml(pugi::xml_node node) override;
  // The sprite's reload, then the grid again so cells match the real texture.
  void Reload() override;

  void SetDefaults();
  // Columns and rows below 1 count as 1. Unless 1 x 1, the sprite takes the
  // size of one cell of its texture.
  void SetGrid(int32_t columns, int32_t rows);
  // Shows frame i (modulo the frame count) and restarts the accumulator.
  void SetFrame(int32_t i);
  void Play(float delay = 0);
  void Stop() { playing = false; }
  // One tick by the frame-time global; 1 when a frame step was taken.
  int Update();
  // The same with an explicit frame time.
  int Update(float dt);

  bool IsPlaying() const { return playing; }
  int32_t GetCurrentFrame() const { return currentFrame; }
  int32_t GetFrameCount() const { return frameCount; }
  int32_t GetStep() const { return step; }
  float GetFps() const { return fps; }
  KS_POINT GetGrid() const { return grid; }
  bool GetLoop() const { return loop; }
  bool GetFlip() const { return flip; }
  bool GetPingPong() const { return pingPong; }
  bool GetReverese() const { return reverese; }

 private:
  void CopyState(const G_ANIMATION& other);

  bool reverese = true;
  bool pingPong = false;
  bool loop = true;
  bool flip = false;
  bool playing = false;
  KS_POINT grid{1, 1};
  int32_t currentFrame = 0;
  int32_t frameCount = 1;
  int32_t step = 1;
  float fps = 1.0f;
  float accumulator = 0;
  float delay = 0;
  float columnWidth = 1.0f;
  float rowHeight = 1.0f;
};

}  // namespace KSM
