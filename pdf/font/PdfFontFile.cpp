/*
 * Bounds-checked big-endian reads over a font's bytes, and a per-glyph path cache filled on
 * demand. setGlyphSlots fixes the number of glyphs, allocSlots makes the two arrays on first use,
 * and glyphPath calls the virtual buildGlyph, which hands its result to storeGlyph. The loaded
 * flag is kept apart from the path because a null path is a valid result: a glyph stored as empty
 * is not built again.
 */
#include "pdf/font/PdfFontFile.h"

#include <cstring>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "skia/SkiaPath.h"

using krskia::SkiaPath;

uint32_t PdfFontBuf::getU8(int64_t pos, bool* ok) const {
  if (pos < 0 || pos >= m_length) {
    *ok = false;
    return 0;
  }
  return m_data[pos];
}

uint32_t PdfFontBuf::getU16(int64_t pos, bool* ok) const {
  if (pos < 0 || pos + 1 >= m_length) {
    *ok = false;
    return 0;
  }
  return (uint32_t(m_data[pos]) << 8) | m_data[pos + 1];
}

uint32_t PdfFontBuf::getU32(int64_t pos, bool* ok) const {
  if (pos < 0 || pos + 3 >= m_length) {
    *ok = false;
    return 0;
  }
  return (uint32_t(m_data[pos]) << 24) | (uint32_t(m_data[pos + 1]) << 16) |
         (uint32_t(m_data[pos + 2]) << 8) | m_data[pos + 3];
}

uint32_t PdfFontBuf::getBytes(int64_t pos, int32_t n, bool* ok) const {
  if (n <= 0) return 0;
  if (n > 4 || pos < 0 || pos + n > m_length) {
    *ok = false;
    return 0;
  }
  uint32_t v = 0;
  // Most significant byte first: bytes 01 02 with n = 2 give 0x0102, or 258.
  for (int32_t i = 0; i < n; ++i) v = (v << 8) | m_data[pos + i];
  return v;
}

char* PdfFontBuf::getString(int64_t pos, int32_t n) const {
  if (n < 0 || !checkRange(pos, n)) return nullptr;
  return PdfMem::copyBytes(m_data + pos, n);
}

PdfFontFile::PdfFontFile(const uint8_t* data, int32_t length, bool owns)
    : PdfFontBuf(data, length), m_owned(owns ? const_cast<uint8_t*>(data) : nullptr) {}

PdfFontFile::~PdfFontFile() {
  setGlyphSlots(0);
  PdfMem::free(m_owned);
}

void PdfFontFile::setGlyphSlots(int32_t n) {
  if (m_paths != nullptr) {
    // The loop needs the old count, so m_glyphSlots changes after the paths are gone.
    for (int32_t i = 0; i < m_glyphSlots; ++i) delete m_paths[i];
  }
  PdfMem::free(m_paths);
  PdfMem::free(m_loaded);
  m_paths = nullptr;
  m_loaded = nullptr;
  m_glyphSlots = n < 0 ? 0 : n;
}

bool PdfFontFile::allocSlots() {
  if (m_paths != nullptr) return true;
  if (m_glyphSlots <= 0) return false;
  m_paths = static_cast<SkiaPath**>(PdfMem::allocArray(m_glyphSlots, sizeof(SkiaPath*)));
  m_loaded = static_cast<uint8_t*>(PdfMem::alloc(m_glyphSlots));
  if (m_paths == nullptr || m_loaded == nullptr) {
    PdfMem::free(m_paths);
    PdfMem::free(m_loaded);
    m_paths = nullptr;
    m_loaded = nullptr;
    PdfSetError(-1);
    return false;
  }
  std::memset(m_paths, 0, size_t(m_glyphSlots) * sizeof(SkiaPath*));
  std::memset(m_loaded, 0, size_t(m_glyphSlots));
  return true;
}

void PdfFontFile::storeGlyph(int32_t g, SkiaPath* path) {
  // The path is taken over even when it cannot be kept; the caller must not use it after this
  // call.
  if (g < 0 || g >= m_glyphSlots || !allocSlots()) {
    delete path;
    return;
  }
  delete m_paths[g];  // a second build replaces the first without a leak
  m_paths[g] = path;
  m_loaded[g] = 1;
}

const SkiaPath* PdfFontFile::glyphPath(int32_t g) {
  if (g < 0 || g >= m_glyphSlots || !allocSlots()) return nullptr;
  if (!m_loaded[g]) buildGlyph(g);
  // A build that stored nothing leaves the flag at 0: the answer is null and the next call builds
  // again.
  return m_loaded[g] ? m_paths[g] : nullptr;
}
