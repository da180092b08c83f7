// PictureCache: the document's decoded pictures by id. The picture code
// fills this in; the document counts, clears and releases them.
#pragma once

#include <cstdint>

class PictureCache {
 public:
  PictureCache() = default;
  ~PictureCache() = default;
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  int32_t count() const { return 0; }
  void clear() {}
  // Drops one use of the picture.
  void release(int32_t id) {}
  // Raises both use counts of the picture.
  void addUse(int32_t id) {}
};
