// The game's mouse cursor: a sprite drawn with its upper-left corner at the
// pointer.
#pragma once

#include <string>

#include "sprite.h"

namespace KSM {

class gCursor {
 public:
  gCursor();
  gCursor(const gCursor&) = delete;
  gCursor& operator=(const gCursor&) = delete;
  ~gCursor();

  // Reads the sprite's file name from the child "file" of the document's
  // first element; false when the XML is not in the repository.
  bool Load(const std::string& resourceName);
  void LoadResources();
  void UnloadResources();
  void Draw();
  // The same at an explicit pointer position.
  void Draw(float x, float y);

  void SetShown(bool on) { shown = on; }
  bool IsShown() const { return shown; }
  G_SPRITE* GetSprite() const { return sprite; }

 private:
  bool shown = true;
  G_SPRITE* sprite = nullptr;
};

}  // namespace KSM
