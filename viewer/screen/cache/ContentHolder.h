// ContentHolder: the base of the viewer's owned items (tiles and their
// images). It only decides whether the held content dies with the holder.
#pragma once

#include <cstdint>

#include "kwp/records/KrViewerHeapNew.h"

class ContentHolder {
 public:
  KR_VIEWER_HEAP_NEW

  ContentHolder() = default;
  virtual ~ContentHolder();
  ContentHolder(const ContentHolder&) = delete;
  ContentHolder& operator=(const ContentHolder&) = delete;

  // Uninitialised engine-heap storage for one KrDib object (null when short);
  // the caller constructs the image in it.
  virtual void* allocateImageStorage();
  // Frees p with KrFree when the holder owns its content.
  virtual void releaseContent(void* p);
  // Returns the holder to its start state.
  virtual void reset() = 0;

  // Set: the held content is destroyed together with the holder.
  bool ownsContent = true;
};
