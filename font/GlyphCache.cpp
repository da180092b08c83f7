/*
 * Stores glyph bitmaps within a memory budget and makes room by dropping the earliest insertions.
 * Cache records come from Allocate, which may evict, so a glyph borrowed from Lookup can be freed
 * by the next Allocate or Insert. EvictOldest takes an entry out of both the queue and its hash
 * chain before its memory is released.
 */
#include "font/GlyphCache.h"

#include <cstring>

#include "font/FontFreeType_p.h"

// Mono rows are padded to whole bytes: 10 pixels by 12 rows take 2 x 12 = 24 bytes, against 120 in
// other formats. A size beyond 32 bits is capped, and Allocate refuses it as over budget.
uint32_t CachedGlyphPixelBytes(int32_t format, int32_t width, int32_t rows) {
  if (width <= 0 || rows <= 0) return 0;
  const uint64_t w = static_cast<uint64_t>(width);
  const uint64_t r = static_cast<uint64_t>(rows);
  uint64_t n = format == KrGlyphBitmap::kMono ? r * ((w + 7) / 8) : r * w;
  return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

void* GlyphCache::operator new(size_t size) noexcept {
  return FontTryAuxAlloc(static_cast<int32_t>(size));
}
void GlyphCache::operator delete(void* p) { FontAuxFree(p); }

GlyphCache::GlyphCache() = default;

GlyphCache::~GlyphCache() { Clear(); }

CachedGlyph* GlyphCache::Lookup(const GlyphCacheKey& key) const {
  if (count == 0) return nullptr;
  for (Entry* e = buckets[key.hash() % kBucketCount]; e != nullptr; e = e->chainNext) {
    if (e->key == key) return e->glyph;
  }
  return nullptr;
}

// A key already present is not replaced. The new entry heads the chain, so Lookup finds it first,
// and the old one stays until evicted.
bool GlyphCache::Insert(const GlyphCacheKey& key, CachedGlyph* glyph) {
  if (glyph == nullptr) return false;
  auto* e = static_cast<Entry*>(Allocate(kEntryCost));
  if (e == nullptr) {
    FreeGlyph(glyph);
    return false;
  }
  // Allocation may have evicted entries; the chain head is read afterwards.
  Entry*& head = buckets[key.hash() % kBucketCount];
  e->key = key;
  e->glyph = glyph;
  e->chainPrev = nullptr;
  e->chainNext = head;
  if (head != nullptr) head->chainPrev = e;
  head = e;
  e->queueNext = nullptr;
  if (newest != nullptr) newest->queueNext = e;
  newest = e;
  if (oldest == nullptr) oldest = e;
  ++count;
  return true;
}

void* GlyphCache::Allocate(uint32_t n) {
  if (n == 0 || n > kBudget) return nullptr;
  while (bytesUsed + n > kBudget) {
    if (!EvictOldest()) return nullptr;
  }
  // The pool counts in its own units; an entry costs kEntryCost against the
  // budget whatever sizeof(Entry) is on this platform.
  uint32_t real = n == kEntryCost ? static_cast<uint32_t>(sizeof(Entry)) : n;
  if (n == kGlyphCost) real = static_cast<uint32_t>(sizeof(CachedGlyph));
  void* block = FontTryAuxAlloc(static_cast<int32_t>(real));
  while (block == nullptr && EvictOldest()) block = FontTryAuxAlloc(static_cast<int32_t>(real));
  if (block == nullptr) return nullptr;
  bytesUsed += n;
  return block;
}

void GlyphCache::Release(void* block, uint32_t n) {
  if (block == nullptr) return;
  FontAuxFree(block);
  bytesUsed -= n;
}

// The pixel size is worked out again here, so format, width and rows must not change after the
// pixels are allocated, or bytesUsed drifts.
void GlyphCache::FreeGlyph(CachedGlyph* glyph) {
  if (glyph == nullptr) return;
  Release(glyph->pixels, CachedGlyphPixelBytes(glyph->format, glyph->width, glyph->rows));
  Release(glyph, kGlyphCost);
}

bool GlyphCache::EvictOldest() {
  Entry* e = oldest;
  if (e == nullptr) return false;
  oldest = e->queueNext;
  if (oldest == nullptr) newest = nullptr;
  // No chainPrev means e heads its bucket. Finding that bucket needs e->key, so unlinking comes
  // before FreeEntry.
  if (e->chainPrev != nullptr) {
    e->chainPrev->chainNext = e->chainNext;
  } else {
    buckets[e->key.hash() % kBucketCount] = e->chainNext;
  }
  if (e->chainNext != nullptr) e->chainNext->chainPrev = e->chainPrev;
  FreeEntry(e);
  return true;
}

void GlyphCache::FreeEntry(Entry* entry) {
  FreeGlyph(entry->glyph);
  Release(entry, kEntryCost);
  --count;
}

void GlyphCache::Clear() {
  while (EvictOldest()) {
  }
}
