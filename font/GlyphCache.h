// GlyphCache: rendered glyph bitmaps by key, in 512 hash chains plus one
// insertion-order queue. Bounded to 5 MiB of pool memory counted in
// bytesUsed (entry records, bitmap records and pixels); when full, the oldest
// entries go first. Lookups never reorder. Memory comes from the heap's
// auxiliary pool and a failed allocation evicts before it gives up.
#pragma once

#include <cstdint>

#include "font/GlyphCacheKey.h"
#include "graphics/raster/KrGlyphBitmap.h"

class GlyphCache {
 public:
  static constexpr int32_t kBucketCount = 512;
  static constexpr uint32_t kBudget = 5242880;
  // What each record costs against the budget, as on the 32-bit device:
  // the entry and the bitmap record. Pixels count at their byte size.
  static constexpr uint32_t kEntryCost = 40;
  static constexpr uint32_t kGlyphCost = 24;

  struct Entry {
    GlyphCacheKey key;
    CachedGlyph* glyph;  // owned
    Entry* chainNext;
    Entry* chainPrev;
    Entry* queueNext;
  };

  GlyphCache();
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;
  // Null when the pool cannot serve it (the new-expression then gives null).
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p);

  // Borrowed, or null.
  CachedGlyph* Lookup(const GlyphCacheKey& key) const;
  // Takes ownership of glyph (allocated through Allocate); answers false and
  // frees it when the entry record cannot be had.
  bool Insert(const GlyphCacheKey& key, CachedGlyph* glyph);
  // n bytes counted against the budget, evicting oldest entries to make room;
  // null when even an empty cache cannot hold them.
  void* Allocate(uint32_t n);
  void Release(void* block, uint32_t n);
  void FreeGlyph(CachedGlyph* glyph);
  bool EvictOldest();
  void Clear();

  uint32_t bytesUsed = 0;
  int32_t count = 0;
  Entry* buckets[kBucketCount] = {};
  Entry* oldest = nullptr;
  Entry* newest = nullptr;

 private:
  void FreeEntry(Entry* entry);
};

// Pixel bytes of a bitmap of the given format.
uint32_t CachedGlyphPixelBytes(int32_t format, int32_t width, int32_t rows);
