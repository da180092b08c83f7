#include "pdf/font/PdfFontProgram.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <cstdio>
#include <cstring>
#include <mutex>

#include "pdf/base/PdfFoundation.h"

namespace {

// One FreeType library for the PDF fonts of the process, made on first use
// and kept (FreeType's own memory). Faces are created and destroyed under
// the lock: the library's driver list is shared.
std::mutex& LibraryLock() {
  static std::mutex lock;
  return lock;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

// Programs beyond this size are not read from files.
constexpr long kMaxFileProgram = 32 << 20;

}  // namespace

PdfFontProgram* PdfFontProgram::fromMemory(uint8_t* data, int32_t length) {
  if (data == nullptr || length <= 0) {
    PdfMem::free(data);
    return nullptr;
  }
  PdfFontProgram* p = new PdfFontProgram();
  if (p == nullptr) {
    PdfMem::free(data);
    PdfSetError(-1);
    return nullptr;
  }
  p->m_data = data;
  p->m_length = length;
  {
    std::lock_guard<std::mutex> hold(LibraryLock());
    FT_Library lib = Library();
    FT_Face face = nullptr;
    if (lib == nullptr || FT_New_Memory_Face(lib, data, length, 0, &face) != 0) face = nullptr;
    p->m_face = face;
  }
  if (p->m_face == nullptr) {
    delete p;
    return nullptr;
  }
  return p;
}

PdfFontProgram* PdfFontProgram::fromFile(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return nullptr;
  uint8_t* data = nullptr;
  long size = 0;
  if (std::fseek(f, 0, SEEK_END) == 0 && (size = std::ftell(f)) > 0 && size <= kMaxFileProgram &&
      std::fseek(f, 0, SEEK_SET) == 0) {
    data = static_cast<uint8_t*>(PdfMem::alloc(size));
    if (data != nullptr && std::fread(data, 1, size_t(size), f) != size_t(size)) {
      PdfMem::free(data);
      data = nullptr;
    }
  }
  std::fclose(f);
  if (data == nullptr) return nullptr;
  return fromMemory(data, int32_t(size));
}

PdfFontProgram::~PdfFontProgram() {
  if (m_face != nullptr) {
    std::lock_guard<std::mutex> hold(LibraryLock());
    FT_Done_Face(m_face);
  }
  PdfMem::free(m_data);
}

int32_t PdfFontProgram::numGlyphs() const { return int32_t(m_face->num_glyphs); }

float PdfFontProgram::unitsPerEm() const {
  return m_face->units_per_EM > 0 ? float(m_face->units_per_EM) : 1000.0f;
}

uint32_t PdfFontProgram::glyphOfName(const char* name) const {
  if (name == nullptr || !FT_HAS_GLYPH_NAMES(m_face)) return 0;
  return FT_Get_Name_Index(m_face, name);
}

bool PdfFontProgram::hasGlyphNames() const { return FT_HAS_GLYPH_NAMES(m_face); }

void PdfFontProgram::glyphName(uint32_t gid, char* buf, int32_t size) const {
  buf[0] = 0;
  if (!FT_HAS_GLYPH_NAMES(m_face) || FT_Get_Glyph_Name(m_face, gid, buf, FT_UInt(size)) != 0)
    buf[0] = 0;
}

int32_t PdfFontProgram::lookupCmap(int32_t platform, int32_t encoding, uint32_t code) const {
  for (int32_t i = 0; i < m_face->num_charmaps; ++i) {
    FT_CharMap cm = m_face->charmaps[i];
    if (cm->platform_id == platform && cm->encoding_id == encoding) {
      if (FT_Set_Charmap(m_face, cm) != 0) return -1;
      return int32_t(FT_Get_Char_Index(m_face, code));
    }
  }
  return -1;
}

uint32_t PdfFontProgram::glyphOfBuiltinCode(uint32_t code) const {
  for (FT_Encoding enc : {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_STANDARD,
                          FT_ENCODING_ADOBE_EXPERT, FT_ENCODING_ADOBE_LATIN_1}) {
    if (FT_Select_Charmap(m_face, enc) == 0) return FT_Get_Char_Index(m_face, code);
  }
  return 0;
}

uint32_t PdfFontProgram::glyphOfUnicode(uint32_t u) const {
  if (FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) != 0) return 0;
  return FT_Get_Char_Index(m_face, u);
}

bool PdfFontProgram::isCIDKeyed() const {
  FT_Bool cid = 0;
  return FT_Get_CID_Is_Internally_CID_Keyed(m_face, &cid) == 0 && cid;
}
