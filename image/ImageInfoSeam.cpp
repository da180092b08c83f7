#include "image/ImageInfoSeam.h"

#define KR_IMAGE_WEAK __attribute__((weak))

KR_IMAGE_WEAK int32_t ImageGetInfoFromFile(const char*, const char*, ImageFileInfo*) { return 0; }

KR_IMAGE_WEAK int32_t ImageGetInfoFromMemory(const void*, int32_t, ImageFileInfo*) { return 0; }

KR_IMAGE_WEAK int32_t KrDibRecompress(KrDib*, int32_t) { return 0; }
