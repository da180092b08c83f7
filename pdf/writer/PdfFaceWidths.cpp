#include "pdf/writer/PdfFaceWidths.h"

#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/KrFontStandIns.h"
#include "platform/KrSystemFontList.h"

namespace {

constexpr int32_t kSlots = 256;
constexpr int32_t kSlotBytes = 512;

// The best file of the font list for `family` and `style`: the same style
// first, else any face of the family.
bool FindFile(const char* family, int32_t style, char* out) {
  char* slots = static_cast<char*>(PdfMem::alloc(int64_t(kSlots) * kSlotBytes));
  if (slots == nullptr) return false;
  const int32_t n = KrSystemFontListGet(slots, kSlots, kSlotBytes);
  bool found = false;
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (int32_t i = 0; i < n && !found; ++i) {
      const char* path = slots + int64_t(i) * kSlotBytes;
      char name[256];
      int32_t faceStyle = 0;
      if (!KrSystemFontDescribe(path, name, sizeof name, &faceStyle)) continue;
      if (!KrFontFamilyEquals(name, family)) continue;
      if (pass == 0 && faceStyle != style) continue;
      std::strncpy(out, path, kSlotBytes - 1);
      out[kSlotBytes - 1] = 0;
      found = true;
    }
  }
  PdfMem::free(slots);
  return found;
}

}  // namespace

PdfFaceWidths::PdfFaceWidths(const char* family, int32_t style) {
  for (int32_t& key : m_askedKey) key = kMissing;
  if (family == nullptr) return;
  char path[kSlotBytes];
  const char* standIn = KrFontStandInFor(family);
  if (!(standIn != nullptr && FindFile(standIn, style, path)) && !FindFile(family, style, path)) {
    return;
  }
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path, 0, &face) != 0) {
    FT_Done_FreeType(lib);
    return;
  }
  m_library = lib;
  m_face = face;
}

PdfFaceWidths::~PdfFaceWidths() {
  if (m_face != nullptr) FT_Done_Face(static_cast<FT_Face>(m_face));
  if (m_library != nullptr) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

int32_t PdfFaceWidths::width(uint32_t unicode, int32_t fallback) const {
  FT_Face face = static_cast<FT_Face>(m_face);
  if (face == nullptr || face->units_per_EM == 0) return fallback;
  const int32_t slot = int32_t((unicode ^ (unicode >> 9)) % kRemembered);
  if (unicode <= INT32_MAX && m_askedKey[slot] == int32_t(unicode)) {
    return m_askedAdvance[slot] == kMissing ? fallback : m_askedAdvance[slot];
  }
  int32_t advance = kMissing;
  const FT_UInt glyph = FT_Get_Char_Index(face, unicode);
  if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
    advance = int32_t((int64_t(face->glyph->metrics.horiAdvance) * 1000 + face->units_per_EM / 2) /
                      face->units_per_EM);
  }
  if (unicode <= INT32_MAX) {
    m_askedKey[slot] = int32_t(unicode);
    m_askedAdvance[slot] = advance;
  }
  return advance == kMissing ? fallback : advance;
}
