/*
 * Builds named fonts from an XML list, owns them for the manager's lifetime and resolves
 * references to them from other XML nodes. Load takes each font's XML and texture from the global
 * repository; Find and KS_FONT_DESC::LoadXml hand out plain pointers that die with the manager.
 * ReleaseTextures swaps textures for the default one but keeps the font objects, so those pointers
 * survive it.
 */
#include "font_manager.h"

#include "engine/base/xml_check.h"
#include "engine/files/resource_repository.h"

namespace KSM {

namespace {
constexpr int32_t kFontCapacity = 600;
}

KCFontManager::KCFontManager() = default;

KCFontManager::~KCFontManager() {
  for (auto& entry : fonts) delete entry.second;
  fonts.clear();
}

bool KCFontManager::Load(pugi::xml_node list) {
  for (pugi::xml_node entry : list.children()) {
    if (entry.type() != pugi::node_element) continue;
    const pugi::xml_attribute name = entry.attribute("name");
    const pugi::xml_attribute textureName = entry.attribute("texture");
    const pugi::xml_attribute xmlName = entry.attribute("xml");
    if (!name || !textureName || !xmlName) continue;
    // The first entry of a name wins; overwriting it would leak its KCFont and strand pointers
    // that Find has returned.
    if (fonts.count(name.value())) continue;
    if (!gResourceRepository) continue;

    pugi::xml_document* doc = gResourceRepository->GetXml(xmlName.value());
    checkXmlLoad(doc, xmlName.value());
    if (!doc) continue;  // only when the check's exit was intercepted
    KS_TEXTURE* tex = gResourceRepository->GetTexture(textureName.value());
    KCFont* font = new KCFont(doc->child("font"), tex, kFontCapacity);
    gResourceRepository->ReleaseHandle(doc);
    fonts[name.value()] = font;
  }
  return true;
}

KCFont* KCFontManager::Find(const std::string& name) const {
  auto it = fonts.find(name);
  return it != fonts.end() ? it->second : nullptr;
}

void KCFontManager::ReleaseTextures() {
  if (!gResourceRepository) return;
  KS_TEXTURE* fallback = DefaultTexture();
  for (auto& entry : fonts) {
    KS_TEXTURE* tex = entry.second->GetTexture();
    // Fonts already on the default texture are passed over, so a repeated call does not release
    // it.
    if (!tex || tex == fallback) continue;
    gResourceRepository->ReleaseTexture(tex);
    // The font must not keep a texture the collection below may free.
    entry.second->SetTexture(fallback);
  }
  gResourceRepository->CollectGarbage();
}

KS_FONT_DESC::KS_FONT_DESC() = default;
KS_FONT_DESC::~KS_FONT_DESC() = default;

bool KS_FONT_DESC::LoadXml(pugi::xml_node node, const KCFontManager* manager) {
  if (!node || !manager) return false;
  const pugi::xml_attribute fontName = node.attribute("fntName");
  if (!fontName) return false;
  // Name, colour and hot spot are set before the lookup, so they stay filled in when the font is
  // unknown and the result is false.
  name = fontName.value();
  if (const pugi::xml_attribute c = node.attribute("fntColor")) color = KS_COLOR::FromHex(c.value());
  if (const pugi::xml_attribute h = node.attribute("fntHotSpot")) hotSpot = hotSpotFromName(h.value());
  font = manager->Find(name);
  return font != nullptr;
}

}  // namespace KSM
