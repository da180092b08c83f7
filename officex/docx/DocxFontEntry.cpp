/*
 * Collects a font's properties from its child elements, one call for each, and later works out
 * which face to draw with from the name and the family bits gathered here.
 */
#include "officex/docx/DocxFontEntry.h"

#include <cstdio>
#include <cstring>

#include "font/KrFontFamilyFallback.h"
#include "officex/docx/DocxXml.h"

int32_t DocxFontEntry::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  const char* v = DocxAttr(e, "w:val");
  frame->binding.handler = this;
  frame->flags |= kXmlSkip;
  if (v == nullptr) return 1;
  if (std::strcmp(name, "w:panose1") == 0) {
    panose = v;
  } else if (std::strcmp(name, "w:charset") == 0) {
    unsigned int value = 0;
    // Read as hexadecimal, so "80" gives 128; text that is no number gives 0xFF.
    charSet = std::sscanf(v, "%x", &value) == 1 ? static_cast<uint8_t>(value & 0xFF) : 0xFF;
  } else if (std::strcmp(name, "w:family") == 0) {
    // The family in the high four bits, the pitch in the low two.
    static const char* const kFamilies[] = {"roman", "swiss", "modern", "script", "decorative"};
    for (int32_t i = 0; i < 5; ++i) {
      if (std::strcmp(v, kFamilies[i]) == 0) {
        // Replaces only the family bits, so family and pitch may come in either order: "swiss"
        // gives 0x20, and an unknown name changes nothing.
        pitchAndFamily = static_cast<uint8_t>((pitchAndFamily & 0x0F) | (i + 1) << 4);
      }
    }
  } else if (std::strcmp(name, "w:pitch") == 0) {
    const uint8_t pitch = std::strcmp(v, "fixed") == 0      ? 1
                          : std::strcmp(v, "variable") == 0 ? 2
                                                            : 0;
    pitchAndFamily = static_cast<uint8_t>((pitchAndFamily & 0xF0) | pitch);
  }
  return 1;
}

// The first call's answer is kept, so name and family must be set before it.
const char* DocxFontEntry::drawnName() const {
  if (drawnState == 0) {
    const char* face = KrFontFaceForDocumentFont(name.c_str(), pitchAndFamily >> 4);
    drawn = face != name.c_str() ? face : "";
    drawnState = 1;
  }
  return drawn.empty() ? name.c_str() : drawn.c_str();
}
