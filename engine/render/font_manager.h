// The fonts of the font list, by name, and the font references of window XML.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "engine/base/types.h"
#include "font.h"

namespace KSM {

class KCFontManager {
 public:
  KCFontManager();
  KCFontManager(const KCFontManager&) = delete;
  KCFontManager& operator=(const KCFontManager&) = delete;
  ~KCFontManager();

  // Every child with "name", "texture" and "xml" becomes a font; entries
  // missing one, and names already known, are skipped. A font XML that
  // cannot be loaded ends the program through the XML load check. true.
  bool Load(pugi::xml_node list);
  KCFont* Find(const std::string& name) const;
  // Gives every font's texture back (the font keeps the default texture and
  // its glyphs), then collects the repository's garbage.
  void ReleaseTextures();
  size_t GetCount() const { return fonts.size(); }

 private:
  std::map<std::string, KCFont*> fonts;
};

// A font reference: "fntName", "fntColor" (hexadecimal AARRGGBB), "fntHotSpot".
struct KS_FONT_DESC {
  KCFont* font = nullptr;  // not owned; null until found
  std::string name;
  KS_COLOR color;
  int32_t hotSpot = 4;

  KS_FONT_DESC();
  ~KS_FONT_DESC();
  // true when the named font is in the manager.
  bool LoadXml(pugi::xml_node node, const KCFontManager* manager);
  bool IsValid() const { return font != nullptr; }
};

}  // namespace KSM
