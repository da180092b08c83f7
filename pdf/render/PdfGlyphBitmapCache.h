// Glyph bitmaps of a glyph store: small glyphs (up to 74 pixels) are
// rasterised once per code, device matrix and quarter-pixel phase into an
// 8-bit coverage mask and then only copied. Each store's cache is bounded,
// and all of them together stay below one process-wide bound; a cache that
// would pass either is emptied first (its glyphs are drawn again later).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace krskia {
class SkiaBitmap;
}

struct PdfGlyphBitmap {
  const krskia::SkiaBitmap* mask;  // lent; A8
  int32_t left, top;               // of the mask from the glyph origin's pixel
};

class PdfGlyphBitmapCache {
 public:
  static constexpr int32_t kMaxPixelSize = 74;
  static constexpr int64_t kStoreBytes = 2 << 20;
  static constexpr int64_t kProcessBytes = 32 << 20;

  PdfGlyphBitmapCache() = default;
  ~PdfGlyphBitmapCache();
  PdfGlyphBitmapCache(const PdfGlyphBitmapCache&) = delete;
  PdfGlyphBitmapCache& operator=(const PdfGlyphBitmapCache&) = delete;

  // The key of a glyph: code, Unicode, the device matrix (a, b, c, d of
  // glyph units to pixels, fixed to 1/4096) and the phase (0..3).
  struct Key {
    uint32_t code, unicode;
    int32_t m[4];
    uint8_t phase;
    bool operator==(const Key& o) const {
      return code == o.code && unicode == o.unicode && m[0] == o.m[0] && m[1] == o.m[1] &&
             m[2] == o.m[2] && m[3] == o.m[3] && phase == o.phase;
    }
  };
  static Key makeKey(uint32_t code, uint32_t unicode, const double* m, double phase);

  // The cached bitmap of a key; false when absent.
  bool find(const Key& k, PdfGlyphBitmap* out);
  // Takes over `mask` (null: a glyph without pixels) under the key; false
  // (the mask freed) when it cannot be kept.
  bool add(const Key& k, krskia::SkiaBitmap* mask, int32_t left, int32_t top);
  void clear();
  // Changes whenever lent masks are freed (every clear).
  uint32_t generation() const { return m_generation; }
  int64_t bytes() const { return m_bytes; }
  int32_t size() const { return int32_t(m_count); }
  static int64_t processBytes();

  // Hits and misses of every cache (benchmarks).
  static void counts(int64_t* hits, int64_t* misses);

 private:
  struct Entry {
    Key key;
    krskia::SkiaBitmap* mask;  // owned, may be null
    int32_t left, top;
  };
  struct Hash {
    size_t operator()(uint32_t h) const { return h; }
  };
  static uint32_t hashOf(const Key& k);
  std::unordered_map<uint32_t, std::vector<Entry>, Hash> m_entries;
  int64_t m_bytes = 0;
  size_t m_count = 0;
  uint32_t m_generation = 0;
};
