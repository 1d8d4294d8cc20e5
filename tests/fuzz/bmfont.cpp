// Fuzz target: the two BMFont readers (KCBitmapFont and KCFont) and the text
// layout on what they read. Parse and layout only: no renderer is made, so
// nothing reaches a GPU.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "engine/render/bitmap_font.h"
#include "engine/render/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return 0;

  KSM::KS_TEXTURE page;  // a record only: its size is all the readers use
  page.width = 256;
  page.height = 128;

  // A text made of the first glyph ids of the file and a few fixed ones.
  std::wstring text = L"AV%%B\n?x%5s\n";
  for (pugi::xml_node ch : doc.document_element().child("chars").children()) {
    if (text.size() > 48) break;
    const wchar_t c = static_cast<wchar_t>(ch.attribute("id").as_uint() & 0xFFFF);
    if (c != 0) text.push_back(c);
  }

  KSM::KCBitmapFont bitmap;
  if (bitmap.Load(&doc, &page, 32)) {
    for (int alignment = 0; alignment <= 9; ++alignment) {
      bitmap.SetAlignment(alignment);
      bitmap.DrawText(10.0f, 20.0f, text.c_str());
      (void)bitmap.GetAlignOffsetX(text.c_str());
      (void)bitmap.GetAlignOffsetY(text.c_str());
    }
  }

  KSM::KCFont font(doc.child("font"), &page, 0);
  for (int alignment = 0; alignment <= 9; ++alignment) {
    font.SetAlignment(alignment);
    (void)font.MeasureLine(text);
    (void)font.GetAlignOffsetX(text);
    (void)font.GetAlignOffsetY(text);
    font.DrawText(5, 7, text);
    font.DrawFormat(1.5f, 2.5f, text.c_str());
  }
  for (wchar_t c : text) (void)font.DrawChar(c, 3, 4);
  return 0;
}
