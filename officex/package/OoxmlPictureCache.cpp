#include "officex/package/OoxmlPictureCache.h"

#include "image/PictureCache.h"
#include "xml_parser/OoxmlPackage.h"

uint32_t OoxmlCachePartPicture(PictureCache* cache, OoxmlPackage* package, const char* partName) {
  if (cache == nullptr || package == nullptr || partName == nullptr) return 0;
  if (*partName == '/') ++partName;
  if (*partName == '\0') return 0;
  uint32_t size = 0;
  uint8_t* bytes = package->loadPart(partName, &size);
  return bytes != nullptr ? cache->addPictureBytes(bytes, size) : 0;
}
