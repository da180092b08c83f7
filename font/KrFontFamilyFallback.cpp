#include "font/KrFontFamilyFallback.h"

#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"

bool KrFontFamilyDrawn(const char* name8) {
  FontEngineHandle* handle = FontEngine::Current();
  if (handle == nullptr || handle->engine == nullptr) return true;
  return handle->engine->DrawsFamily(name8);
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
