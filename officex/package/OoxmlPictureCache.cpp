/*
 * Looks up a part's source by name, takes its raw bytes and passes them to the picture cache,
 * returning 0 once any step yields nothing.
 */
#include "officex/package/OoxmlPictureCache.h"

#include "image/PictureCache.h"
#include "xml_parser/OoxmlPackage.h"

uint32_t OoxmlCachePartPicture(PictureCache* cache, OoxmlPackage* package, const KrString& partName) {
  if (cache == nullptr || package == nullptr || partName.length() == 0) return 0;
  OoxmlPartSource* source = package->findPartSource(partName);
  uint32_t size = 0;
  uint8_t* bytes = source != nullptr ? source->rawData(&size) : nullptr;
  return bytes != nullptr ? cache->addPictureBytes(bytes, size) : 0;
}
