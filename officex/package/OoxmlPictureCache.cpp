#include "officex/package/OoxmlPictureCache.h"

#include "common/KrHeap.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/PictureCache.h"
#include "xml_parser/OoxmlPackage.h"

uint32_t OoxmlCachePartPicture(PictureCache* cache, OoxmlPackage* package, const char* partName) {
  if (cache == nullptr || package == nullptr || partName == nullptr) return 0;
  if (*partName == '/') ++partName;
  if (*partName == '\0') return 0;
  uint32_t size = 0;
  uint8_t* bytes = package->loadPart(partName, &size);
  if (bytes == nullptr) return 0;
  const int32_t n = size <= 0x7FFFFFFF ? static_cast<int32_t>(size) : 0;
  const int32_t kind = n > 0 ? KrDibDetectKind(bytes, n, n) : 0;
  if (kind <= 0) {
    KrFree(bytes);
    return 0;
  }
  KrDib* entry = KrDibNew();
  if (entry == nullptr) {
    KrFree(bytes);
    return 0;
  }
  // The entry owns the bytes from here on; the cache owns the entry.
  entry->setSourceData(bytes, size, 0xFFFFFFFF, 0, 0);
  return cache->get(entry, kind, 1, 1, nullptr);
}
