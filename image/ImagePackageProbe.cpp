/*
 * Adapts the in-memory picture reader to the packages' probe callback: an empty part or one beyond
 * a signed 32-bit length is refused, and info is written only after the reader succeeds.
 */
#include "image/ImagePackageProbe.h"

#include "image/KrDibLoad.h"
#include "xml_parser/OoxmlPackage.h"

bool ImageProbePackagePart(const uint8_t* bytes, uint32_t size, OoxmlImageInfo* info) {
  if (!bytes || size == 0 || size > INT32_MAX) return false;
  KrImageInfo found;
  if (!KrImageInfoFromMemory(bytes, static_cast<int32_t>(size), &found)) return false;
  if (info) {
    info->kind = found.kind;
    info->width = found.width;
    info->height = found.height;
    info->bitCount = found.bitCount;
    info->bytesRead = size;
  }
  return true;
}

void ImageInstallPackageProbe() { OoxmlPackage::setImageProbe(ImageProbePackagePart); }
