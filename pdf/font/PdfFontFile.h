// The font programs the PDF engine reads itself: the bytes (owned or
// borrowed), big-endian reads bounded by them, and the per-glyph outline
// cache that the readers fill on demand.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

namespace krskia {
class SkiaPath;
}

// Big-endian reads over a byte range. A read outside the range answers 0 and
// clears the caller's ok flag (never sets it): callers set the flag, run a
// series of reads and test it once.
class PdfFontBuf {
 public:
  PdfFontBuf(const uint8_t* data, int32_t length) : m_data(data), m_length(length < 0 ? 0 : length) {}

  int32_t getS8(int64_t pos, bool* ok) const { return int8_t(getU8(pos, ok)); }
  int32_t getChar(int64_t pos) const {
    bool ok = true;
    return int8_t(getU8(pos, &ok));
  }
  uint32_t getU8(int64_t pos, bool* ok) const;
  int32_t getS16(int64_t pos, bool* ok) const { return int16_t(getU16(pos, ok)); }
  uint32_t getU16(int64_t pos, bool* ok) const;
  uint32_t getU32(int64_t pos, bool* ok) const;
  // n bytes (1..4) as one unsigned number; n <= 0 answers 0, flag untouched.
  uint32_t getBytes(int64_t pos, int32_t n, bool* ok) const;
  // A new NUL-terminated PdfMem copy of n bytes at pos (the caller frees
  // it); null when they are not all inside the range or memory runs out.
  char* getString(int64_t pos, int32_t n) const;
  // 0 <= pos <= pos + n <= length.
  bool checkRange(int64_t pos, int64_t n) const {
    return pos >= 0 && n >= 0 && pos + n <= m_length;
  }
  const uint8_t* data() const { return m_data; }
  int32_t length() const { return m_length; }

 protected:
  const uint8_t* m_data;
  int32_t m_length;
};

class PdfFontFile : public PdfFontBuf, public PdfHeapObject {
 public:
  // `owns`: the bytes are a PdfMem block freed with the file.
  PdfFontFile(const uint8_t* data, int32_t length, bool owns);
  virtual ~PdfFontFile();
  PdfFontFile(const PdfFontFile&) = delete;
  PdfFontFile& operator=(const PdfFontFile&) = delete;

  // Builds and caches glyph g's outline; the base has none.
  virtual void buildGlyph(int32_t g) { (void)g; }

  // The number of glyph slots users see.
  int32_t numGlyphSlots() const { return m_glyphSlots; }
  // Glyph g's cached outline (lent), built on first call; null for an empty
  // glyph or one outside the slots.
  const krskia::SkiaPath* glyphPath(int32_t g);
  bool glyphLoaded(int32_t g) const {
    return m_loaded != nullptr && g >= 0 && g < m_glyphSlots && m_loaded[g] != 0;
  }
  float unitsPerEm() const { return m_unitsPerEm; }

 protected:
  // Makes the (lazily allocated) slot arrays' size n; paths of earlier slots
  // are freed.
  void setGlyphSlots(int32_t n);
  // Stores a built path (taken over) and marks the glyph loaded.
  void storeGlyph(int32_t g, krskia::SkiaPath* path);

  float m_unitsPerEm = 1000.0f;

 private:
  bool allocSlots();
  uint8_t* m_owned;  // owned copy of m_data, or null
  krskia::SkiaPath** m_paths = nullptr;  // owned, m_glyphSlots entries
  uint8_t* m_loaded = nullptr;            // owned, m_glyphSlots entries
  int32_t m_glyphSlots = 0;
};
