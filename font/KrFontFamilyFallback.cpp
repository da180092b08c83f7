/*
 * Decides which face name a document's font is drawn with, asking the current font engine whether
 * it draws the family and falling back to a standard name by generic family.
 */
#include "font/KrFontFamilyFallback.h"

#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "font/FontEngine_p.h"

bool KrFontFamilyDrawn(const char* name8) {
  FontEngineHandle* handle = FontEngine::Current();
  if (handle == nullptr || handle->engine == nullptr) return true;
  FontEngine* engine = handle->engine;
  if (engine->DrawsFamily(name8)) return true;
  // A drawn family named with its style ("Times New Roman Bold") is drawn,
  // in that style.
  if (name8 == nullptr) return false;
  uint16_t units[257];
  const int32_t n = FontNameToUnicode(name8, units, 257);
  uint8_t style = 0;
  // A result below n means a style ending was cut off; the style itself goes unused. The n > 0
  // test turns away names that give no units.
  return n > 0 && engine->WithoutStyleSuffix(units, n, &style) < n;
}

const char* KrFontGenericStandardName(int32_t generic) {
  switch (generic) {
    case kKrFontGenericRoman:
      return "Times New Roman";
    case kKrFontGenericSwiss:
      return "Arial";
    case kKrFontGenericModern:
      return "Courier New";
    default:
      return nullptr;
  }
}

const char* KrFontFaceForDocumentFont(const char* name8, int32_t generic) {
  const char* standard = KrFontGenericStandardName(generic);
  if (standard == nullptr || KrFontFamilyDrawn(name8)) return name8;
  return standard;
}
