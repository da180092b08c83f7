// Screen captures: the document's screen image, whole or a rectangle of it.
#include <algorithm>

#include "common/context/KrHeap.h"
#include "image/DibAlloc.h"
#include "image/KrDib.h"
#include "viewer/engine/KrViewEntries.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/extent/ViewerLifecycle.h"

int32_t ViewerSaveScreenImage(KrDocView* document, const char* path, int32_t* width,
                              int32_t* height) {
  KrDib* image = document != nullptr ? ViewerGetScreenImage(document) : nullptr;
  int32_t w = 0, h = 0;
  if (image != nullptr) image->size(&w, &h);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  if (image == nullptr || image->dib() == nullptr) return 0;
  return ViewerSaveImageFile(image, path, kKrThumbJpeg);
}

int32_t ViewerSaveScreenImageRect(KrDocView* document, const char* path, int32_t kind,
                                  int32_t left, int32_t top, int32_t right, int32_t bottom) {
  KrDib* image = document != nullptr ? ViewerGetScreenImage(document) : nullptr;
  if (image == nullptr || image->dib() == nullptr) return 0;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  if (left == 0 && top == 0 && right - left == w && bottom - top == h) {
    return ViewerSaveImageFile(image, path, kind);
  }
  // The rectangle, clipped to the image, in an image of its own.
  KrBitmapInfoHeader* part = DibCrop(image->dib(), left, top, right, bottom);
  if (part == nullptr) return 0;
  KrDib copy;
  copy.setDib(part);
  return ViewerSaveImageFile(&copy, path, kind);
}
