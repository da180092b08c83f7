/*
 * Decides which font program and glyph number draw a character code, and hands out the glyph's
 * outline with the factor that fits its width. PdfGlyphStoreList finds or makes one store per
 * font; make picks the store class from the font's program and sets the program kind before the
 * code table, which depends on it. Drawing goes from outline through findGlyph, which reads that
 * table or, for a composite font without a program, an installed face kept on the font itself.
 * Such faces and their CID maps are shared through the font cache. A run cache remembers each
 * code's last bitmap for as long as the bitmap cache's generation stands.
 */
#include "pdf/render/PdfGlyphStore.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/font/PdfCIDFont.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfFontList.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfSettings.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/font/PdfStdOutlines.h"
#include "pdf/render/PdfGlyphBitmapCache.h"

namespace {

// Both helpers write byte by byte, low byte first, so the key record is the same on every host and
// its fields need no alignment. Put16 drops everything above 16 bits.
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
  // lastInstalled() is an index and is included in the loop. The order of the list decides the
  // result, since the first face with the glyph wins. Each candidate is opened just for the probe
  // and deleted again; only its path is returned.
  for (int32_t i = 0; i <= list.lastInstalled(); ++i) {
    const PdfFontListEntry& e = list.entry(i);
    if (e.style != 0 || e.sourceKind != PdfFontListEntry::kFile || e.path[0] == 0) continue;
    PdfFontProgram* p = PdfFontProgram::fromFile(e.path);
    if (p == nullptr) continue;
    bool has = p->glyphOfUnicode(probe) != 0;
    delete p;
    if (has) return e.path;
  }
  // This path is returned without being probed, so the caller still has to cope with a file that
  // does not open.
  return kCjkFace;
}

// Maps a collection to one of three slots, each with its own probe character: "Adobe-KR" gives
// slot 1 and U+AC00, while "Adobe-GB1" or an unknown name gives slot 2 and U+4E2D.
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
  // The lock covers the whole search, so a second thread asking meanwhile waits for the answer and
  // does not scan the font list as well.
  std::lock_guard<std::mutex> hold(lock);
  if (!made[k]) {
    try {
      chosen[k] = ChooseCjkFace(kProbe[k]);
    } catch (const std::bad_alloc&) {
      // An empty string marks a search that ran out of memory. The slot still counts as made, so
      // the search is not repeated and the default face is used from then on.
      chosen[k].clear();
    }
    made[k] = true;
  }
  // The pointer stays good after the lock is gone because a slot's string is not written again
  // once its made flag is set.
  return chosen[k].empty() ? kCjkFace : chosen[k].c_str();
}

// The substitute face of a composite font, kept with the font, and its
// CID-to-glyph map.
class SubstituteFace : public PdfFontDeviceData {
 public:
  explicit SubstituteFace(PdfFontProgram* p) : program(p) {}
  ~SubstituteFace() override {
    PdfFontProgram::release(program);
    PdfSharedGlyphs::release(glyphs);
  }
  PdfFontProgram* program;  // one holder, may be null (nothing to draw with)
  PdfSharedGlyphs* glyphs = nullptr;  // one holder, or null
  const uint16_t* map = nullptr;      // glyphs' entries
  int32_t mapLen = 0;
  // Takes over the caller's holder of g, which the destructor releases; map and mapLen are only
  // views into it. Call it on a face that has no map yet, as an earlier holder would be
  // overwritten without a release.
  void take(PdfSharedGlyphs* g) {
    glyphs = g;
    map = g != nullptr ? g->entries : nullptr;
    mapLen = g != nullptr ? g->length : 0;
  }
};

// The CID-to-glyph map of a substitute: from the settings' glyph-map cache
// for the CJK collections (one per collection, writing mode and face),
// else made by the font and kept there.
void AttachSubstituteMap(PdfCIDFont* font, SubstituteFace* face, const char* path) {
  PdfFontProgram* p = face->program;
  // Leaving early keeps face->map null; findGlyph then looks glyphs up by Unicode value alone.
  if (p == nullptr || font->m_toUnicode == nullptr || font->m_embFontNum != -1) return;
  bool cjk = false;
  for (const char* c : {"Adobe-CNS1", "Adobe-GB1", "Adobe-Japan1", "Adobe-Japan2", "Adobe-Korea1"})
    cjk = cjk || std::strcmp(font->m_collection, c) == 0;
  PdfString* name = nullptr;
  PdfString* key = nullptr;
  // The fonts of a document that draw one collection with one face read
  // one map.
  std::string shared;
  if (cjk) {
    char text[96];
    std::snprintf(text, sizeof text, "%s-%c", font->m_collection, font->getWMode() == 1 ? 'V' : 'H');
    // The key names all that the map depends on. A type 11 font in horizontal Adobe-Japan1 gets
    // "glyphs:11:Adobe-Japan1-H:" followed by the path of the face.
    shared = "glyphs:" + std::to_string(font->m_type) + ":" + text + ":" + path;
    // The font cache is asked first because a hit there shares one array, while a hit in the
    // settings' cache below costs a fresh copy.
    if (font->m_fontCache != nullptr) {
      if (PdfSharedGlyphs* g = font->m_fontCache->findGlyphs(shared.c_str())) {
        face->take(g);
        return;
      }
    }
    char file[512];
    std::snprintf(file, sizeof file, "%s", path);
    name = new PdfString(text);
    key = PdfSettings::makeGlyphMapKey(file);
    int32_t slot = -1;
    int32_t n = name != nullptr && key != nullptr
                    ? PdfSettings::findGlyphMap(font->m_type, name, key, &slot)
                    : 0;
    // A hit gives the number of entries, which sizes the copy. The copy is also put in the font
    // cache, so the next font with the same key stops at the lookup above.
    if (n > 0) {
      auto* map = static_cast<uint16_t*>(PdfMem::allocArray(n, sizeof(uint16_t)));
      if (map != nullptr) {
        PdfSettings::copyGlyphMap(slot, map);
        face->take(PdfSharedGlyphs::make(map, n));
        if (font->m_fontCache != nullptr) font->m_fontCache->keepGlyphs(shared.c_str(), face->glyphs);
      }
      // Both strings served only as search terms here and still belong to this function. Without
      // memory for the copy the face simply stays without a map.
      delete name;
      delete key;
      return;
    }
  }
  int32_t len = 0;
  uint16_t* map = font->getSubstCIDToGIDMap(p, &len);
  if (map != nullptr) face->take(PdfSharedGlyphs::make(map, len));
  // name and key exist only for the CJK collections, so the map of any other collection stays with
  // this face and is not entered in either cache.
  if (face->map != nullptr && name != nullptr && key != nullptr) {
    PdfSettings::addGlyphMap(font->m_type, name, key, face->map, face->mapLen);  // takes both
    if (font->m_fontCache != nullptr) font->m_fontCache->keepGlyphs(shared.c_str(), face->glyphs);
    return;
  }
  // Reached when addGlyphMap did not take the strings: no map could be made, or the collection is
  // not a CJK one and both are null.
  delete name;
  delete key;
}

// The installed face of `path` for a composite font, one copy for all the
// fonts of its document that draw with it.
PdfFontProgram* SharedFace(PdfCIDFont* font, const char* path) {
  // Returns a holder that the caller must give back with PdfFontProgram::release; SubstituteFace
  // does so in its destructor. A file that fails to open is not remembered, so another font will
  // try it again.
  const std::string key = std::string("file:") + path;
  PdfFontCache* cache = font->m_fontCache;
  if (cache != nullptr) {
    if (PdfFontProgram* p = cache->findProgram(key.c_str())) return p;
  }
  PdfFontProgram* p = PdfFontProgram::fromFile(path);
  if (p != nullptr && cache != nullptr) cache->keepProgram(key.c_str(), p);
  return p;
}

// Makes the substitute on the first call and stores it in the font's m_deviceData, so later calls
// return the same face. A face whose program is null is stored too, which keeps a failed load from
// being repeated at every glyph.
SubstituteFace* SubstituteFor(PdfCIDFont* font) {
  if (font->m_deviceData == nullptr) {
    // The style its name gives ("MS-Mincho,Bold") reaches the substitute.
    if (font->m_name != nullptr) {
      // normalizeName gets a local copy, cut to 127 characters, so the font's own name is left as
      // it is.
      char name[128];
      std::snprintf(name, sizeof name, "%s", font->m_name->getCString());
      bool bold = false, italic = false;
      PdfFontList::normalizeName(name, &bold, &italic);
      // Flags are only added here, never cleared. chooseStyle reads them afterwards to decide on
      // emboldening and slanting, so the substitute has to exist before that runs.
      if (bold) font->m_flags |= kPdfFontForceBold;
      if (italic) font->m_flags |= kPdfFontItalic;
    }
    const char* path = CjkFaceFor(font->m_collection);
    PdfFontProgram* p = SharedFace(font, path);
    if (p == nullptr) {
      // path changes along with the program because it becomes part of the map's key; a map stored
      // under the first path would carry glyph numbers of a different face.
      path = kCjkFace;
      p = SharedFace(font, path);
    }
    if (p != nullptr) p->setBudget(font->m_glyphBudget);
    auto* face = new SubstituteFace(p);
    if (face == nullptr) {
      PdfFontProgram::release(p);
      return nullptr;
    }
    font->m_deviceData = face;
    AttachSubstituteMap(font, face, path);
  }
  // The cast relies on m_deviceData of a composite font without a program holding nothing but a
  // SubstituteFace.
  return static_cast<SubstituteFace*>(font->m_deviceData);
}

}  // namespace

// The record is filled without gaps: styles at 0 to 3, code at 4, the four values at 6 to 13,
// value1 at 14, the font at 18, the caller flags at 22 and 23, value2 at 24 and the size at 28.
// Moving a field changes every key. Only the low 16 bits of the code take part.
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
  // The size is clamped before the conversion, since converting an out-of-range double to an
  // integer is undefined. A size of 10.5 is stored as 1050.
  int32_t sz = s >= 2147483647.0 ? INT32_MAX : s <= -2147483647.0 ? -INT32_MAX : int32_t(s);
  Put32(rec + 28, uint32_t(sz));
  return uint32_t(crc32(0L, rec, sizeof rec));
}

// Packs the descriptor's flags into the run's own small bits, which glyphKey later unpacks.
// ForceBold and Serif with callerA set give 1 + 4 + 16 = 21.
uint32_t PdfGlyphRun::styleBits(int32_t descriptorFlags, bool callerA, bool callerB) {
  uint32_t bits = 0;
  if (descriptorFlags & kPdfFontForceBold) bits |= kForceBold;
  if (descriptorFlags & kPdfFontItalic) bits |= kItalic;
  if (descriptorFlags & kPdfFontSerif) bits |= kSerif;
  if (descriptorFlags & kPdfFontFixedPitch) bits |= kFixedPitch;
  if (callerA) bits |= kCallerA;
  if (callerB) bits |= kCallerB;
  return bits;
}

uint32_t PdfGlyphRun::glyphKey(uint32_t code, float glyphSize) const {
  // Hundredths, cut toward zero and held within 16 bits: 1.25 becomes 125, and 400 would be 40000
  // but becomes 32767. Matrix entries that differ by less than a hundredth can therefore share a
  // key.
  auto fixed = [](double v) {
    v *= 100;
    return int16_t(v >= 32767 ? 32767 : v <= -32767 ? -32767 : v);
  };
  int16_t m[4] = {fixed(matrix[0]), fixed(matrix[1]), fixed(matrix[2]), fixed(matrix[3])};
  int32_t fl = 0;
  if (flags & kForceBold) fl |= kPdfFontForceBold;
  if (flags & kItalic) fl |= kPdfFontItalic;
  if (flags & kSerif) fl |= kPdfFontSerif;
  if (flags & kFixedPitch) fl |= kPdfFontFixedPitch;
  // Keeps the whole pixel, cut toward zero, so -0.5 and 0.5 both give 0. Infinite, NaN or huge
  // positions also give 0, because they have no defined conversion to int32_t.
  auto pixel = [](float v) { return std::isfinite(v) && std::fabs(v) < 2e9f ? uint32_t(int32_t(v)) : 0u; };
  // Object 12 generation 0 gives 12 * 31 + 0 = 372. The sum is unsigned, so a negative object
  // number wraps without overflow; a run without a font uses 0.
  uint32_t id = font != nullptr ? uint32_t(font->m_idNum) * 31u + uint32_t(font->m_idGen) : 0;
  return PdfGlyphKey(fl, code, m, pixel(originX), id, (flags & kCallerA) != 0,
                     (flags & kCallerB) != 0, pixel(originY), glyphSize);
}

PdfGlyphRunCache::PdfGlyphRunCache() { std::memset(m_slots, 0, sizeof m_slots); }

// Clearing the used flags is enough to empty the slots, as find tests that flag before it looks at
// anything else. The size starts at 0 with all slots empty, so a first call with 0 correctly
// reports no change.
bool PdfGlyphRunCache::usePixelSize(int32_t pixelSize) {
  if (pixelSize == m_pixelSize) return false;
  for (Slot& slot : m_slots) slot.used = false;
  m_pixelSize = pixelSize;
  return true;
}

bool PdfGlyphRunCache::find(const PdfGlyphBitmapCache& cache, const PdfGlyphBitmapCache::Key& key,
                            PdfGlyphBitmap* out) {
  if (key.code > 255) return false;
  const Slot& slot = m_slots[key.code];
  // The generation must match because the slot only borrows its mask: after the bitmap cache was
  // cleared the pointer refers to freed memory, even if the key is equal. The full key is compared
  // since matrix, phase or Unicode value may differ for the same code.
  if (!slot.used || slot.generation != cache.generation() || !(slot.key == key)) return false;
  *out = slot.bitmap;
  ++m_hits;
  return true;
}

// Each code has a single slot, so drawing it at another quarter-pixel phase replaces what was kept
// before. Call it with a bitmap the cache holds at this moment, because the current generation is
// recorded with it.
void PdfGlyphRunCache::keep(const PdfGlyphBitmapCache& cache, const PdfGlyphBitmapCache::Key& key,
                            const PdfGlyphBitmap& g) {
  if (key.code > 255) return;
  Slot& slot = m_slots[key.code];
  slot.key = key;
  slot.bitmap = g;
  slot.generation = cache.generation();
  slot.used = true;
}

// The reference on the font also keeps m_table valid, as the table is borrowed from the font
// unless chooseTable replaces it.
PdfGlyphStore::PdfGlyphStore(PdfFont* font) : m_font(font) {
  m_font->incRefCnt();
  m_table = font->m_glyphMap;
  m_tableLen = font->m_glyphMap != nullptr ? font->m_glyphMapLen : 0;
}

// The run cache goes before the bitmap cache whose masks it points to, and the font goes last
// because the store may still borrow its table until then.
PdfGlyphStore::~PdfGlyphStore() {
  delete m_runCache;
  delete m_bitmaps;
  PdfMem::free(m_ownTable);
  m_font->decRefCnt();
}

PdfGlyphRunCache* PdfGlyphStore::runCache() {
  if (m_runCache == nullptr) {
    m_runCache = new PdfGlyphRunCache();
    if (m_runCache == nullptr) PdfSetError(-1);
  }
  return m_runCache;
}

// After a failed allocation the member stays null, so the next call tries again.
PdfGlyphBitmapCache* PdfGlyphStore::bitmaps() {
  if (m_bitmaps == nullptr) {
    m_bitmaps = new (std::nothrow) PdfGlyphBitmapCache();
    if (m_bitmaps == nullptr) PdfSetError(-1);
  }
  return m_bitmaps;
}

// The count starts at 1 for whoever made the store; each addRef needs one matching release, and
// the last one destroys the object.
void PdfGlyphStore::release() {
  if (--m_refCount <= 0) delete this;
}

// Two font objects count as the same font when object number and generation agree. A negative
// number means the font has no identifier, and then only the very same object matches.
bool PdfGlyphStore::sameFont(const PdfFont* f) const {
  if (f == m_font) return true;
  return f->m_idNum >= 0 && f->m_idNum == m_font->m_idNum && f->m_idGen == m_font->m_idGen;
}

// A code beyond the table is returned unchanged, and so is every code of a Type 3 or outline
// store, even if that store has a table.
uint32_t PdfGlyphStore::mapCode(uint32_t code) const {
  if (kind() != kTypeface) return code;
  if (m_table != nullptr && code < uint32_t(m_tableLen)) return m_table[code];
  return code;
}

// A TrueType program the file embeds draws its glyph 0 as any other: a
// code that maps there shows the font's own missing-glyph shape (nothing
// when that glyph is empty). A substitute's glyph 0 stands for a glyph it
// lacks and draws nothing.
static bool drawsGlyphZero(const PdfFont* font, const PdfFontProgram* program) {
  return font->m_programKind == kPdfProgramEmbedded && program != nullptr &&
         program->drawsOwnTrueType();
}

// Simple fonts go through the 256-entry table, composite fonts with a program through their table
// or straight from the CID, and the others through the substitute face. The outputs mean something
// only when the result is true; they may have been written before a false return.
bool PdfGlyphStore::findGlyph(uint32_t code, uint32_t unicode, PdfFontProgram** program,
                              uint32_t* gid) const {
  PdfFont* font = m_font;
  if (!font->isCIDFont()) {
    auto* sf = static_cast<PdfSimpleFont*>(font);
    // The table must have all 256 entries because the lookup below masks the code to a byte and
    // makes no further range check.
    if (sf->m_program == nullptr || m_table == nullptr || m_tableLen < 256) return false;
    *program = sf->m_program;
    *gid = m_table[code & 0xFF];
    // Only a substitute is asked again by Unicode value. For an embedded program, glyph 0 is the
    // file's own answer and is left standing.
    if (*gid == 0 && unicode != 0 && font->m_programKind == kPdfProgramBuiltin)
      *gid = sf->m_program->glyphOfUnicode(unicode);
    return *gid != 0 || drawsGlyphZero(font, sf->m_program);
  }
  auto* cf = static_cast<PdfCIDFont*>(font);
  if (cf->m_program != nullptr) {
    *program = cf->m_program;
    if (m_table != nullptr) {
      // Without this check a CID past the end of the map would read outside the table.
      if (code >= uint32_t(m_tableLen)) return false;
      *gid = m_table[code];
      // In vertical writing the glyph is exchanged for its vertical form. Glyph 0 is left out so
      // that a missing glyph stays recognisable in the return below.
      if (*gid != 0 && font->getWMode() == 1) *gid = cf->m_program->mapToVertGID(*gid);
    } else {
      *gid = code;  // CFF: CID-keyed programs take the CID, others are identity
    }
    return *gid != 0 || drawsGlyphZero(font, cf->m_program);
  }
  // The first lookup may load the face and change the font's flags, although this method is const.
  SubstituteFace* face = SubstituteFor(cf);
  PdfFontProgram* sub = face != nullptr ? face->program : nullptr;
  if (sub == nullptr || cf->m_toUnicode == nullptr) return false;
  *program = sub;
  // The CID's glyph in the substitute's map, else its Unicode value's.
  if (face->map != nullptr && code < uint32_t(face->mapLen) && face->map[code] != 0) {
    *gid = face->map[code];
    return true;
  }
  // With neither a map entry nor a Unicode value there is nothing left to look up.
  if (unicode == 0) return false;
  *gid = sub->glyphOfUnicode(unicode);
  if (*gid != 0 && font->getWMode() == 1) *gid = sub->mapToVertGID(*gid);
  return *gid != 0;
}

// unitsPerEm and fitX are written only when an outline is returned, so callers must not read them
// after null.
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
  // The advance is a divisor below, so glyphs with a zero or negative advance keep the factor 1.
  if (!font->isCIDFont() && font->m_programKind == kPdfProgramBuiltin && o->advance > 0) {
    auto* sf = static_cast<PdfSimpleFont*>(font);
    float want = sf->getWidth(int32_t(code & 0xFF));
    if (sf->m_hasWidths && sf->m_substituted && want > 0) {
      // The wanted width is in ems and the advance in font units. Width 0.6 at 1000 units per em
      // and advance 500 gives 600 / 500 = 1.2; width 0.25 with advance 1000 gives 0.25, which is
      // raised to 0.5.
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
  // Type 3 stores return here, without a code table, synthetic style or built-in outlines, because
  // their glyphs are procedures and not program outlines.
  if (font->m_type == fontType3) {
    if (font->isCIDFont()) return nullptr;
    PdfGlyphStore* t3 = new PdfType3GlyphStore(font);
    if (t3 == nullptr) PdfSetError(-1);
    return t3;
  }
  PdfFontProgram* program = nullptr;
  if (font->isCIDFont()) {
    program = static_cast<PdfCIDFont*>(font)->m_program;
    // Asking for the substitute here also creates it, so the style taken from the font's name is
    // in its flags by the time chooseStyle runs.
    if (program == nullptr && SubstituteFor(static_cast<PdfCIDFont*>(font)) == nullptr)
      return nullptr;
  } else {
    program = static_cast<PdfSimpleFont*>(font)->m_program;
    if (program == nullptr) return nullptr;
  }
  PdfGlyphStore* store;
  // A composite font that draws with a substitute has a null program here and so always becomes a
  // typeface store.
  if (program != nullptr && (program->drawsOwnTrueType() || program->drawsOwnType1())) {
    store = new PdfOutlineGlyphStore(font);
    if (store == nullptr) {
      PdfSetError(-1);
      return nullptr;
    }
    // Must come before chooseTable, which branches on the kind; at its initial -1 no table would
    // be adjusted.
    store->m_programKind = programKindOf(font);
    if (!store->chooseTable()) {
      delete store;
      return nullptr;
    }
  } else {
    // A program FreeType draws: the typeface store.
    store = typefaceFor(font);
    if (store == nullptr) return nullptr;
  }
  store->chooseStyle();
  store->attachBuiltin();
  return store;
}

int32_t PdfGlyphStore::programKindOf(const PdfFont* font) {
  if (font == nullptr || font->m_type == fontType3) return -1;
  const bool cid = font->isCIDFont();
  const PdfFontProgram* p = cid ? static_cast<const PdfCIDFont*>(font)->m_program
                                : static_cast<const PdfSimpleFont*>(font)->m_program;
  if (p != nullptr && font->m_programKind == kPdfProgramEmbedded) {
    // The OpenType-wrapped types fold into the plain ones, so later code has one number per kind
    // of program. An embedded program of unknown type gives -1, which makes typefaceFor refuse the
    // font.
    switch (font->m_type) {
      case fontTrueTypeOT:
        return fontTrueType;
      case fontCIDType0COT:
        return fontCIDType0C;
      case fontUnknownType:
        return -1;
      default:
        return font->m_type;
    }
  }
  if (p == nullptr) {
    // A composite font without a program draws with an installed face.
    return cid && font->m_type != fontUnknownType ? fontCIDType2 : -1;
  }
  // A substitute: a standard font's Type 1 file, else an installed file or
  // a compiled-in face.
  if (p->isType1()) return cid ? fontCIDType0 : fontType1;
  if (cid) return fontCIDType2;
  if (p->inMemory() && font->m_name != nullptr &&
      (font->m_name->cmp("Wingdings") == 0 || font->m_name->cmp("Symbol") == 0))
    return fontType1;
  return fontTrueType;
}

// On failure the new store is deleted directly, which is allowed because no one else holds a
// reference yet; the destructor also returns the font's reference.
PdfGlyphStore* PdfGlyphStore::typefaceFor(PdfFont* font) {
  int32_t kind = programKindOf(font);
  if (kind < 0) return nullptr;
  auto* store = new PdfTypefaceStore(font);
  if (store == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  store->m_programKind = kind;
  if (!store->chooseTable()) {
    delete store;
    return nullptr;
  }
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
  // The encoding's glyph names are resolved once for all 256 codes, so drawing needs an array read
  // and no name search.
  for (int32_t c = 0; c < 256; ++c) m_builtinCodes[c] = int16_t(std->codeOfName(sf->m_enc[c]));
  m_builtin = std;
}

// m_builtin has to be tested first: m_builtinCodes is filled only when a built-in store is
// attached and holds indeterminate values otherwise.
bool PdfGlyphStore::hasBuiltinGlyph(uint32_t code) const {
  return m_builtin != nullptr && code < 256 && m_builtinCodes[code] >= 0;
}

bool PdfGlyphStore::renderOutlineGlyph(uint32_t code, int32_t pixelSize, const double* transform,
                                       uint32_t colour, PdfOutlineGlyphRecord* out,
                                       int32_t quarter) const {
  if (!hasBuiltinGlyph(code)) return false;
  uint32_t c = uint32_t(m_builtinCodes[code]);
  if (m_builtin->isEmpty(c)) return false;
  // Sizes below 1 are drawn as 1 pixel, so a pixelSize of 0 is accepted.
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
  // A slanted glyph leans on the part of its box below the top, and the shift is slant percent of
  // that height, rounded up. With t - tv = 255 and slant 12 it is (99 + 3060) / 100 = 31 font
  // units for an exact 30.6.
  if (slant > 0 && tv < t) lv -= (99 + (t - tv) * slant) / 100;
  return double(lv) * num / den;
}

void PdfGlyphStore::chooseStyle() {
  PdfFont* font = m_font;
  if (font->m_programKind == kPdfProgramEmbedded) return;  // the program is the font
  PdfFontProgram* program = font->isCIDFont() ? static_cast<PdfCIDFont*>(font)->m_program
                                              : static_cast<PdfSimpleFont*>(font)->m_program;
  if (program == nullptr && font->isCIDFont()) {
    SubstituteFace* face = SubstituteFor(static_cast<PdfCIDFont*>(font));
    program = face != nullptr ? face->program : nullptr;
  }
  if (program == nullptr) return;
  // A style is imitated only if the font asks for it and the chosen face lacks it; otherwise a
  // face that is already bold would be thickened twice.
  m_fakeBold = (font->m_flags & kPdfFontForceBold) != 0 && !program->isBold();
  m_fakeItalic = (font->m_flags & kPdfFontItalic) != 0 && !program->isItalic();
}

// Searches the stores in order and makes one if none fits. A font for which make returns null is
// not remembered, so each further call tries again.
PdfGlyphStore* PdfGlyphStoreList::storeFor(PdfFont* font) {
  if (font == nullptr) return nullptr;
  for (unsigned i = 0; i < m_stores.size(); ++i)
    if (m_stores[i]->sameFont(font)) return m_stores[i];
  PdfGlyphStore* s = PdfGlyphStore::make(font);
  if (s == nullptr) return nullptr;
  try {
    // The list takes over the reference the store was made with. If the array cannot grow, that
    // reference is released here, which destroys the store.
    m_stores.add(s);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    s->release();
    return nullptr;
  }
  return s;
}

bool PdfGlyphStore::chooseTable() {
  PdfFont* font = m_font;
  const int32_t kind = m_programKind;
  // The range test depends on the Type 1 family having consecutive type numbers.
  if (kind >= fontType1 && kind <= fontType1COT && !font->isCIDFont()) {
    auto* sf = static_cast<PdfSimpleFont*>(font);
    // Returning true here means the font's own table stays in use; false is kept for lack of
    // memory.
    if (sf->m_program == nullptr || std::strcmp(sf->m_program->familyName(), "HYWingding") != 0 ||
        m_table == nullptr || m_tableLen < 256)
      return true;
    // This family keeps its glyphs in the private-use area, at 0xF000 +
    // code, whatever names the encoding gives.
    auto* table = static_cast<uint32_t*>(PdfMem::allocArray(256, sizeof(uint32_t)));
    if (table == nullptr) {
      PdfSetError(-1);
      return false;
    }
    for (uint32_t c = 0; c < 256; ++c) {
      uint32_t g = m_table[c];
      // Only codes the encoding names are redirected: code 0x41 is looked up at U+F041. If the
      // face has nothing there, the glyph from the font's table remains.
      if (sf->m_enc[c] != nullptr) {
        uint32_t pua = sf->m_program->glyphOfUnicode(0xF000 + c);
        if (pua != 0) g = pua;
      }
      table[c] = g;
    }
    // The new table belongs to this store, so the font's table, which other users may read, is
    // left unchanged. m_table is the read pointer and m_ownTable the one the destructor frees.
    m_ownTable = table;
    m_table = table;
    m_tableLen = 256;
  } else if (kind == fontCIDType0 || kind == fontCIDType0C) {
    // CID-keyed CFF: the CID is the glyph, no table.
    m_table = nullptr;
    // With no table, findGlyph uses the CID itself as the glyph number. The length is reset too
    // because glyphTable hands out both values together.
    m_tableLen = 0;
  }
  return true;
}

// run->store is overwritten even when no store can be made, so it is null then and does not keep
// the store of an earlier font. The pointer is borrowed; a holder that outlives the list needs its
// own addRef.
PdfGlyphStore* PdfGlyphStoreList::glyphStoreFor(PdfGlyphRun* run) {
  if (run == nullptr) return nullptr;
  run->store = storeFor(run->font);
  return run->store;
}

// Gives up only the list's references, so stores held elsewhere live on. Emptying the array keeps
// the destructor, which calls this again, from releasing them twice.
void PdfGlyphStoreList::clear() {
  for (unsigned i = 0; i < m_stores.size(); ++i) m_stores[i]->release();
  m_stores.remove_all();
}
