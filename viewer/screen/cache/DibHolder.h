// DibHolder: a holder of one engine image (KrDib), owned when ownsContent is
// set.
#pragma once

#include "common/geometry/KrRect.h"
#include "viewer/screen/cache/ContentHolder.h"

class KrDib;

class DibHolder : public ContentHolder {
 public:
  DibHolder() = default;
  ~DibHolder() override;

  // Destroys p (a KrDib) when the holder owns its content.
  void releaseContent(void* p) override;
  // Releases the held image and forgets it.
  virtual void releaseBitmap();
  // A new 16-bit image of the request's size (right - left by bottom - top,
  // half-open), held and returned; null (nothing held) when it cannot be
  // made. Only called while nothing is held.
  virtual KrDib* createBitmap(const KrRect& request);
  // reset(), then holds b.
  virtual void attachBitmap(KrDib* b);
  void reset() override;
  // Returns the held image and forgets it without releasing it.
  virtual KrDib* detachBitmap();

  KrDib* bitmap = nullptr;
};
