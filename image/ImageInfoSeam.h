// Image services the viewer calls: header information of an image file or
// memory image, and re-encoding a page image.
#pragma once

#include <cstdint>

class KrDib;

struct ImageFileInfo {
  int32_t kind = 0;  // KrDib image kind
  int32_t width = 0;
  int32_t height = 0;
  int32_t planes = 1;
  int32_t dpiX = 96;
  int32_t dpiY = 96;
};

// The viewer's names for KrImageInfoFromFile and KrImageInfoFromMemory (the
// file is always opened "rb"; metafiles answer once the player's hooks are
// installed).
int32_t ImageGetInfoFromFile(const char* path, const char* mode, ImageFileInfo* info);
// The same for an image in memory.
int32_t ImageGetInfoFromMemory(const void* data, int32_t length, ImageFileInfo* info);
// Re-encodes the image (16, 24 or 32 bits) as JPEG at the quality (percent)
// and decodes it back into the image: 1 on success, 0 leaves it unchanged.
int32_t KrDibRecompress(KrDib* image, int32_t quality);
