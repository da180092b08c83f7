/*
 * Keeps rendered glyph masks under a hash of character codes, matrix and phase. A lookup compares
 * the whole key within the hash's bucket, since different keys can share a hash. New masks go in
 * through add, which charges them to this cache and to a total shared by all caches; passing
 * either limit empties this cache.
 */
#include "pdf/render/PdfGlyphBitmapCache.h"

#include <atomic>
#include <cmath>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfGlyphStore.h"
#include "skia/SkiaBitmap.h"

namespace {

std::atomic<int64_t> gProcessBytes{0};
std::atomic<int64_t> gHits{0}, gMisses{0};

constexpr int64_t kEntryBytes = 64;

int64_t MaskBytes(const krskia::SkiaBitmap* m) {
  return (m != nullptr ? int64_t(m->rowBytes()) * m->height() : 0) + kEntryBytes;
}

// Steps of 1/4096: 1.5 gives 6144. The negated tests also catch NaN, which becomes -INT32_MAX.
int32_t Fixed(double v) {
  double f = std::floor(v * 4096 + 0.5);
  if (!(f > -2147483647.0)) return -INT32_MAX;
  if (!(f < 2147483647.0)) return INT32_MAX;
  return int32_t(f);
}

}  // namespace

PdfGlyphBitmapCache::~PdfGlyphBitmapCache() { clear(); }

PdfGlyphBitmapCache::Key PdfGlyphBitmapCache::makeKey(uint32_t code, uint32_t unicode,
                                                      const double* m, double phase) {
  Key k;
  k.code = code, k.unicode = unicode;
  for (int i = 0; i < 4; ++i) k.m[i] = Fixed(m[i]);
  // Four steps: 0.3 gives 1, and 1.0 is held at 3.
  int32_t p = int32_t(std::floor(phase * 4));
  k.phase = uint8_t(p < 0 ? 0 : p > 3 ? 3 : p);
  return k;
}

uint32_t PdfGlyphBitmapCache::hashOf(const Key& k) {
  int16_t v[4];
  for (int i = 0; i < 4; ++i) v[i] = int16_t(k.m[i] ^ (k.m[i] >> 16));
  return PdfGlyphKey(0, k.code, v, k.unicode, k.code >> 16, (k.phase & 1) != 0, (k.phase & 2) != 0,
                     uint32_t(k.m[0] ^ k.m[3]), 0);
}

// The mask stays owned by the cache and is deleted by the next clear, which add may trigger.
bool PdfGlyphBitmapCache::find(const Key& k, PdfGlyphBitmap* out) {
  auto it = m_entries.find(hashOf(k));
  if (it != m_entries.end()) {
    for (const Entry& e : it->second) {
      if (!(e.key == k)) continue;
      out->mask = e.mask, out->left = e.left, out->top = e.top;
      ++gHits;
      return true;
    }
  }
  ++gMisses;
  return false;
}

bool PdfGlyphBitmapCache::add(const Key& k, krskia::SkiaBitmap* mask, int32_t left, int32_t top) {
  int64_t bytes = MaskBytes(mask);
  if (m_bytes + bytes > kStoreBytes || gProcessBytes.load() + bytes > kProcessBytes) clear();
  // Clearing frees only this cache's share, so the total may still be too high. The mask is then
  // deleted and the caller must not use it.
  if (bytes > kStoreBytes || gProcessBytes.load() + bytes > kProcessBytes) {
    delete mask;
    return false;
  }
  try {
    m_entries[hashOf(k)].push_back(Entry{k, mask, left, top});
  } catch (const std::bad_alloc&) {
    delete mask;
    PdfSetError(-1);
    return false;
  }
  m_bytes += bytes;
  gProcessBytes += bytes;
  ++m_count;
  return true;
}

void PdfGlyphBitmapCache::clear() {
  for (auto& bucket : m_entries)
    for (Entry& e : bucket.second) delete e.mask;
  m_entries.clear();
  gProcessBytes -= m_bytes;
  m_bytes = 0;
  m_count = 0;
  ++m_generation;
}

int64_t PdfGlyphBitmapCache::processBytes() { return gProcessBytes.load(); }

void PdfGlyphBitmapCache::counts(int64_t* hits, int64_t* misses) {
  *hits = gHits.load();
  *misses = gMisses.load();
}
