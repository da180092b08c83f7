#include "pdf/render/PdfGlyphStore.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/font/PdfCIDFont.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontList.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfSettings.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/font/PdfStdOutlines.h"
#include "pdf/render/PdfGlyphBitmapCache.h"

namespace {

void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// Installed faces for composite fonts that bring no program.
const char kCjkFace[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char kKoreanFace[] = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// The installed face that draws a composite font without a program: the
// first file of the system font list with a glyph for the collection's
// typical character (U+3042 Japanese, U+AC00 Korean, U+4E2D otherwise),
// chosen once per kind; Korean prefers NanumGothic. Falls back to the CJK
// face of the font packages.
std::string ChooseCjkFace(uint32_t probe) {
  if (probe == 0xAC00) {
    if (PdfFontProgram* p = PdfFontProgram::fromFile(kKoreanFace)) {
      bool has = p->glyphOfUnicode(probe) != 0;
      delete p;
      if (has) return kKoreanFace;
    }
  }
  const PdfFontList& list = PdfSettings::fontList();
  for (int32_t i = 0; i <= list.lastInstalled(); ++i) {
    const PdfFontListEntry& e = list.entry(i);
    if (e.style != 0 || e.sourceKind != PdfFontListEntry::kFile || e.path[0] == 0) continue;
    PdfFontProgram* p = PdfFontProgram::fromFile(e.path);
    if (p == nullptr) continue;
    bool has = p->glyphOfUnicode(probe) != 0;
    delete p;
    if (has) return e.path;
  }
  return kCjkFace;
}

const char* CjkFaceFor(const char* collection) {
  static std::mutex lock;
  static std::string chosen[3];
  static bool made[3] = {false, false, false};
  int k = std::strcmp(collection, "Adobe-Japan1") == 0 || std::strcmp(collection, "Adobe-Japan2") == 0
              ? 0
          : std::strcmp(collection, "Adobe-Korea1") == 0 || std::strcmp(collection, "Adobe-KR") == 0
              ? 1
              : 2;
  static const uint32_t kProbe[3] = {0x3042, 0xAC00, 0x4E2D};
  std::lock_guard<std::mutex> hold(lock);
  if (!made[k]) {
    try {
      chosen[k] = ChooseCjkFace(kProbe[k]);
    } catch (const std::bad_alloc&) {
      chosen[k].clear();
    }
    made[k] = true;
  }
  return chosen[k].empty() ? kCjkFace : chosen[k].c_str();
}

// The substitute face of a composite font, kept with the font.
class SubstituteFace : public PdfFontDeviceData {
 public:
  explicit SubstituteFace(PdfFontProgram* p) : program(p) {}
  ~SubstituteFace() override { delete program; }
  PdfFontProgram* program;  // owned, may be null (nothing to draw with)
};

PdfFontProgram* SubstituteFor(PdfCIDFont* font) {
  if (font->m_deviceData == nullptr) {
    // The style its name gives ("MS-Mincho,Bold") reaches the substitute.
    if (font->m_name != nullptr) {
      char name[128];
      std::snprintf(name, sizeof name, "%s", font->m_name->getCString());
      bool bold = false, italic = false;
      PdfFontList::normalizeName(name, &bold, &italic);
      if (bold) font->m_flags |= kPdfFontForceBold;
      if (italic) font->m_flags |= kPdfFontItalic;
    }
    PdfFontProgram* p = PdfFontProgram::fromFile(CjkFaceFor(font->m_collection));
    if (p == nullptr) p = PdfFontProgram::fromFile(kCjkFace);
    if (p != nullptr) p->setBudget(font->m_glyphBudget);
    font->m_deviceData = new SubstituteFace(p);
    if (font->m_deviceData == nullptr) {
      delete p;
      return nullptr;
    }
  }
  return static_cast<SubstituteFace*>(font->m_deviceData)->program;
}

}  // namespace

uint32_t PdfGlyphKey(int32_t fontFlags, uint32_t code, const int16_t* values4, uint32_t value1,
                     uint32_t fontId, bool flagA, bool flagB, uint32_t value2, float size) {
  uint8_t rec[32];
  std::memset(rec, 0, sizeof rec);
  rec[0] = (fontFlags & 0x40000) != 0;
  rec[1] = (fontFlags & 64) != 0;
  rec[2] = (fontFlags & 2) != 0;
  rec[3] = (fontFlags & 1) != 0;
  Put16(rec + 4, code);
  for (int k = 0; k < 4; ++k) Put16(rec + 6 + 2 * k, uint16_t(values4[k]));
  Put32(rec + 14, value1);
  Put32(rec + 18, fontId);
  rec[22] = flagA;
  rec[23] = flagB;
  Put32(rec + 24, value2);
  double s = double(size) * 100.0;
  int32_t sz = s >= 2147483647.0 ? INT32_MAX : s <= -2147483647.0 ? -INT32_MAX : int32_t(s);
  Put32(rec + 28, uint32_t(sz));
  return uint32_t(crc32(0L, rec, sizeof rec));
}

PdfGlyphStore::PdfGlyphStore(PdfFont* font) : m_font(font) { m_font->incRefCnt(); }

PdfGlyphStore::~PdfGlyphStore() {
  delete m_bitmaps;
  m_font->decRefCnt();
}

PdfGlyphBitmapCache* PdfGlyphStore::bitmaps() {
  if (m_bitmaps == nullptr) {
    m_bitmaps = new (std::nothrow) PdfGlyphBitmapCache();
    if (m_bitmaps == nullptr) PdfSetError(-1);
  }
  return m_bitmaps;
}

void PdfGlyphStore::release() {
  if (--m_refCount <= 0) delete this;
}

bool PdfGlyphStore::sameFont(const PdfFont* f) const {
  if (f == m_font) return true;
  return f->m_idNum >= 0 && f->m_idNum == m_font->m_idNum && f->m_idGen == m_font->m_idGen;
}

uint32_t PdfGlyphStore::mapCode(uint32_t code) const {
  if (kind() != kTypeface) return code;
  const PdfFont* f = m_font;
  if (f->m_glyphMap != nullptr && code < uint32_t(f->m_glyphMapLen)) return f->m_glyphMap[code];
  return code;
}

bool PdfGlyphStore::findGlyph(uint32_t code, uint32_t unicode, PdfFontProgram** program,
                              uint32_t* gid) const {
  PdfFont* font = m_font;
  if (!font->isCIDFont()) {
    auto* sf = static_cast<PdfSimpleFont*>(font);
    if (sf->m_program == nullptr || font->m_glyphMap == nullptr) return false;
    *program = sf->m_program;
    *gid = font->m_glyphMap[code & 0xFF];
    if (*gid == 0 && unicode != 0 && font->m_programKind == kPdfProgramBuiltin)
      *gid = sf->m_program->glyphOfUnicode(unicode);
    return *gid != 0;
  }
  auto* cf = static_cast<PdfCIDFont*>(font);
  if (cf->m_program != nullptr) {
    *program = cf->m_program;
    if (font->m_glyphMap != nullptr) {
      *gid = code < uint32_t(font->m_glyphMapLen) ? font->m_glyphMap[code] : 0;
      if (*gid != 0 && font->getWMode() == 1) *gid = cf->m_program->mapToVertGID(*gid);
    } else {
      *gid = code;  // CFF: CID-keyed programs take the CID, others are identity
    }
    return *gid != 0;
  }
  PdfFontProgram* sub = SubstituteFor(cf);
  if (sub == nullptr || unicode == 0 || cf->m_toUnicode == nullptr) return false;
  *program = sub;
  *gid = sub->glyphOfUnicode(unicode);
  if (*gid != 0 && font->getWMode() == 1) *gid = sub->mapToVertGID(*gid);
  return *gid != 0;
}

const PdfGlyphOutline* PdfGlyphStore::outline(uint32_t code, uint32_t unicode, float* unitsPerEm,
                                              float* fitX) const {
  PdfFontProgram* program = nullptr;
  uint32_t gid = 0;
  if (!findGlyph(code, unicode, &program, &gid)) return nullptr;
  const PdfGlyphOutline* o = program->outline(gid);
  if (o == nullptr) return nullptr;
  float upem = program->unitsPerEm();
  *unitsPerEm = upem;
  *fitX = 1.0f;
  // A substitute's glyph is fitted to the width the file gives for it, so
  // that words keep their length (within a factor of two either way).
  PdfFont* font = m_font;
  if (!font->isCIDFont() && font->m_programKind == kPdfProgramBuiltin && o->advance > 0) {
    auto* sf = static_cast<PdfSimpleFont*>(font);
    float want = sf->getWidth(int32_t(code & 0xFF));
    if (sf->m_hasWidths && sf->m_substituted && want > 0) {
      float fit = want * upem / o->advance;
      if (fit < 0.5f) fit = 0.5f;
      if (fit > 2.0f) fit = 2.0f;
      *fitX = fit;
    }
  }
  return o;
}

PdfGlyphStore* PdfGlyphStore::make(PdfFont* font) {
  if (font == nullptr) return nullptr;
  if (font->m_type == fontType3) {
    if (font->isCIDFont()) return nullptr;
    PdfGlyphStore* t3 = new PdfType3GlyphStore(font);
    if (t3 == nullptr) PdfSetError(-1);
    return t3;
  }
  PdfFontProgram* program = nullptr;
  if (font->isCIDFont()) {
    program = static_cast<PdfCIDFont*>(font)->m_program;
    if (program == nullptr && SubstituteFor(static_cast<PdfCIDFont*>(font)) == nullptr)
      return nullptr;
  } else {
    program = static_cast<PdfSimpleFont*>(font)->m_program;
    if (program == nullptr) return nullptr;
  }
  PdfGlyphStore* store;
  if (program != nullptr && (program->drawsOwnTrueType() || program->drawsOwnType1()))
    store = new PdfOutlineGlyphStore(font);
  else
    store = new PdfTypefaceStore(font);
  if (store == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  store->chooseStyle();
  store->attachBuiltin();
  return store;
}

void PdfGlyphStore::attachBuiltin() {
  PdfFont* font = m_font;
  if (font->isCIDFont() || font->m_programKind != kPdfProgramBuiltin) return;
  auto* sf = static_cast<PdfSimpleFont*>(font);
  // Only the standard fonts by their own names: substitutes are fitted to
  // other widths, which whole-pixel bitmaps cannot follow.
  if (sf->m_substituted || font->m_stdFont < 0 || font->m_stdFont >= kPdfStdFontCount) return;
  PdfOutlineStore* std = PdfStandardFonts::instance().standardFontStore(font->m_stdFont);
  if (std == nullptr) return;
  for (int32_t c = 0; c < 256; ++c) m_builtinCodes[c] = int16_t(std->codeOfName(sf->m_enc[c]));
  m_builtin = std;
}

bool PdfGlyphStore::hasBuiltinGlyph(uint32_t code) const {
  return m_builtin != nullptr && code < 256 && m_builtinCodes[code] >= 0;
}

bool PdfGlyphStore::renderOutlineGlyph(uint32_t code, int32_t pixelSize, const double* transform,
                                       uint32_t colour, PdfOutlineGlyphRecord* out,
                                       int32_t quarter) const {
  if (!hasBuiltinGlyph(code)) return false;
  uint32_t c = uint32_t(m_builtinCodes[code]);
  if (m_builtin->isEmpty(c)) return false;
  return PdfStandardFonts::renderGlyph(m_builtin, out, c, pixelSize < 1 ? 1 : pixelSize, transform,
                                       colour, quarter);
}

double PdfGlyphStore::builtinBoxStart(uint32_t code, int32_t pixelSize) const {
  if (!hasBuiltinGlyph(code)) return 0;
  uint32_t c = uint32_t(m_builtinCodes[code]);
  const PdfOutlineFontData* f = m_builtin->font();
  int32_t num, den;
  PdfStandardFonts::scaleFor(pixelSize, &num, &den);
  int32_t slant = PdfStandardFonts::isNoSlantCode(c) ? 0 : m_builtin->slant();
  int64_t lv = f->left[c], tv = f->top[c], t = f->glyphs.top[c];
  if (slant > 0 && tv < t) lv -= (99 + (t - tv) * slant) / 100;
  return double(lv) * num / den;
}

void PdfGlyphStore::chooseStyle() {
  PdfFont* font = m_font;
  if (font->m_programKind == kPdfProgramEmbedded) return;  // the program is the font
  PdfFontProgram* program = font->isCIDFont() ? static_cast<PdfCIDFont*>(font)->m_program
                                              : static_cast<PdfSimpleFont*>(font)->m_program;
  if (program == nullptr && font->isCIDFont())
    program = SubstituteFor(static_cast<PdfCIDFont*>(font));
  if (program == nullptr) return;
  m_fakeBold = (font->m_flags & kPdfFontForceBold) != 0 && !program->isBold();
  m_fakeItalic = (font->m_flags & kPdfFontItalic) != 0 && !program->isItalic();
}

PdfGlyphStore* PdfGlyphStoreList::storeFor(PdfFont* font) {
  if (font == nullptr) return nullptr;
  for (unsigned i = 0; i < m_stores.size(); ++i)
    if (m_stores[i]->sameFont(font)) return m_stores[i];
  PdfGlyphStore* s = PdfGlyphStore::make(font);
  if (s == nullptr) return nullptr;
  try {
    m_stores.add(s);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    s->release();
    return nullptr;
  }
  return s;
}

void PdfGlyphStoreList::clear() {
  for (unsigned i = 0; i < m_stores.size(); ++i) m_stores[i]->release();
  m_stores.remove_all();
}
