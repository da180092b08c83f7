#include "pdf/font/PdfFontDict.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/font/PdfCIDFont.h"
#include "pdf/font/PdfFontDataCache.h"
#include "pdf/font/PdfFontList.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfSettings.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/font/PdfToUnicodeMap.h"

PdfFontCache::~PdfFontCache() {
  for (int32_t i = 0; i < m_count; ++i) m_fonts[i]->decRefCnt();
  PdfMem::free(m_fonts);
  for (int32_t i = 0; i < m_programCount; ++i) {
    PdfMem::free(m_programs[i].key);
    PdfFontProgram::release(m_programs[i].program);
  }
  PdfMem::free(m_programs);
  for (int32_t i = 0; i < m_glyphCount; ++i) {
    PdfMem::free(m_glyphs[i].key);
    PdfSharedGlyphs::release(m_glyphs[i].glyphs);
  }
  PdfMem::free(m_glyphs);
  PdfFontDataCache::instance().forgetDocument(this);
  // Fonts still held elsewhere leave the budget with it.
  delete m_budget;
}

PdfToUnicodeMap* PdfFontCache::findToUnicode(int32_t num, int32_t gen) {
  return m_toUnicode.getByRef(num, gen);
}

void PdfFontCache::addToUnicode(PdfToUnicodeMap* map) {
  if (map == nullptr || map->m_refNum < 0) return;
  m_toUnicode.add(map);
}

PdfToUnicodeMap* PdfFontCache::collectionUnicode(const char* collection) {
  PdfToUnicodeMap* map = m_collections.getByTag(collection);
  if (map != nullptr) return map;
  map = PdfCIDFont::readCollectionUnicode(collection);
  if (map != nullptr) m_collections.add(map);
  return map;
}

PdfToUnicodeMap* PdfFontCache::unicodeToUnicode(const char* fontName) {
  char file[512];
  if (!PdfSettings::unicodeToUnicodeFile(fontName, file, sizeof file)) return nullptr;
  // Maps are found again by their tag, which keeps 63 bytes: longer names
  // are read each time rather than mistaken for one another.
  bool cacheable = std::strlen(file) < 64;
  PdfToUnicodeMap* map = cacheable ? m_remaps.getByTag(file) : nullptr;
  if (map != nullptr) return map;
  map = PdfToUnicodeMap::readUnicodeToUnicode(file);
  if (map != nullptr && cacheable) m_remaps.add(map);
  return map;
}

PdfGlyphBudget* PdfFontCache::glyphBudget() {
  if (m_budget == nullptr) {
    m_budget = new PdfGlyphBudget(kGlyphBudgetBytes);
    if (m_budget == nullptr) PdfSetError(-1);
  }
  return m_budget;
}

PdfFontProgram* PdfFontCache::findProgram(const char* key) {
  for (int32_t i = 0; i < m_programCount; ++i) {
    if (std::strcmp(m_programs[i].key, key) == 0) return m_programs[i].program->share();
  }
  return nullptr;
}

void PdfFontCache::keepProgram(const char* key, PdfFontProgram* program) {
  if (program == nullptr) return;
  char* copy = PdfMem::copyString(key);
  auto* grown = copy != nullptr ? static_cast<KeptProgram*>(PdfMem::reallocArray(
                                      m_programs, int64_t(m_programCount) + 1, sizeof(KeptProgram)))
                                : nullptr;
  if (grown == nullptr) {
    PdfMem::free(copy);
    PdfSetError(-1);
    return;  // the font keeps its program alone
  }
  m_programs = grown;
  m_programs[m_programCount++] = {copy, program->share()};
}

PdfSharedGlyphs* PdfSharedGlyphs::make(uint16_t* entries, int32_t length) {
  auto* g = static_cast<PdfSharedGlyphs*>(PdfMem::alloc(sizeof(PdfSharedGlyphs)));
  if (g == nullptr) {
    PdfMem::free(entries);
    PdfSetError(-1);
    return nullptr;
  }
  *g = {entries, length, 1};
  return g;
}

void PdfSharedGlyphs::release(PdfSharedGlyphs* glyphs) {
  if (glyphs == nullptr || --glyphs->holders > 0) return;
  PdfMem::free(glyphs->entries);
  PdfMem::free(glyphs);
}

PdfSharedGlyphs* PdfFontCache::findGlyphs(const char* key) {
  for (int32_t i = 0; i < m_glyphCount; ++i) {
    if (std::strcmp(m_glyphs[i].key, key) == 0) return m_glyphs[i].glyphs->share();
  }
  return nullptr;
}

void PdfFontCache::keepGlyphs(const char* key, PdfSharedGlyphs* glyphs) {
  if (glyphs == nullptr) return;
  char* copy = PdfMem::copyString(key);
  auto* grown = copy != nullptr ? static_cast<KeptGlyphs*>(PdfMem::reallocArray(
                                      m_glyphs, int64_t(m_glyphCount) + 1, sizeof(KeptGlyphs)))
                                : nullptr;
  if (grown == nullptr) {
    PdfMem::free(copy);
    PdfSetError(-1);
    return;
  }
  m_glyphs = grown;
  m_glyphs[m_glyphCount++] = {copy, glyphs->share()};
}

PdfFontCache* PdfFontCache::of(PdfXRef* xref) {
  if (xref == nullptr) return nullptr;
  if (xref->fontCache == nullptr) {
    PdfFontCache* c = new PdfFontCache();
    if (c == nullptr) {
      PdfSetError(-1);
      return nullptr;
    }
    xref->fontCache = c;
  }
  return static_cast<PdfFontCache*>(xref->fontCache);
}

PdfFont* PdfFontCache::lookup(const char* tag, int32_t num, int32_t gen) {
  for (int32_t i = 0; i < m_count; ++i) {
    PdfFont* f = m_fonts[i];
    if (f->m_directKey == 0 && f->m_idNum == num && f->m_idGen == gen && f->m_tag != nullptr &&
        f->m_tag->cmp(tag) == 0)
      return f;
  }
  return nullptr;
}

PdfFont* PdfFontCache::lookupDirect(const char* tag, uint64_t key) {
  for (int32_t i = 0; i < m_count; ++i) {
    PdfFont* f = m_fonts[i];
    if (f->m_directKey == key && f->m_tag != nullptr && f->m_tag->cmp(tag) == 0) return f;
  }
  return nullptr;
}

void PdfFontCache::add(PdfFont* font) {
  if (font == nullptr || font->m_tag == nullptr) return;
  const char* tag = font->m_tag->getCString();
  if ((font->m_directKey != 0 ? lookupDirect(tag, font->m_directKey)
                              : lookup(tag, font->m_idNum, font->m_idGen)) != nullptr)
    return;
  auto* grown = static_cast<PdfFont**>(PdfMem::reallocArray(m_fonts, int64_t(m_count) + 1, sizeof(PdfFont*)));
  if (grown == nullptr) {
    PdfSetError(-1);
    return;
  }
  m_fonts = grown;
  font->incRefCnt();
  m_fonts[m_count++] = font;
}

void PdfFontCache::remove(PdfFont* font) {
  int32_t k = 0;
  for (int32_t i = 0; i < m_count; ++i) {
    if (m_fonts[i] == font) {
      font->decRefCnt();
    } else {
      m_fonts[k++] = m_fonts[i];
    }
  }
  m_count = k;
}

namespace {

// FNV-1a over the bytes of a value.
uint64_t Mix(uint64_t h, const void* data, size_t n) {
  const auto* b = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// A digest of a font dictionary written in place: its entries, nested
// arrays and dictionaries, references by number. The same dictionary read
// again gives the same digest, so that its pages share one font; two
// dictionaries that differ in anything get different fonts.
uint64_t Digest(uint64_t h, PdfObject* o, int32_t depth) {
  const int32_t type = o->type;
  h = Mix(h, &type, sizeof type);
  switch (o->type) {
    case objBool:
    case objInt:
      return Mix(h, &o->intg, sizeof o->intg);
    case objReal:
      return Mix(h, &o->real, sizeof o->real);
    case objString:
      return Mix(h, o->string->getCString(), size_t(o->string->getLength()));
    case objName:
    case objCmd:
      return Mix(h, o->name, std::strlen(o->name) + 1);
    case objRef:
      return Mix(Mix(h, &o->ref.num, sizeof o->ref.num), &o->ref.gen, sizeof o->ref.gen);
    case objArray: {
      const int32_t n = o->array->getLength();
      h = Mix(h, &n, sizeof n);
      for (int32_t i = 0; i < n && depth < 16; ++i) {
        PdfObject e;
        h = Digest(h, o->array->getNF(i, &e), depth + 1);
        e.free();
      }
      return h;
    }
    case objDict: {
      const int32_t n = o->dict->getLength();
      h = Mix(h, &n, sizeof n);
      for (int32_t i = 0; i < n && depth < 16; ++i) {
        const char* key = o->dict->getKey(i);
        h = Mix(h, key, std::strlen(key) + 1);
        PdfObject v;
        h = Digest(h, o->dict->getValNF(i, &v), depth + 1);
        v.free();
      }
      return h;
    }
    default:
      return h;
  }
}

}  // namespace

PdfFontDict::PdfFontDict(PdfXRef* xref, const PdfRef* fontDictRef, PdfDict* fontDict) {
  int32_t n = fontDict->getLength();
  if (n <= 0) return;
  m_fonts = static_cast<PdfFont**>(PdfMem::allocArray(n, sizeof(PdfFont*)));
  if (m_fonts == nullptr) {
    PdfSetError(-1);
    return;
  }
  for (int32_t i = 0; i < n; ++i) m_fonts[i] = nullptr;
  m_unreadable = static_cast<char**>(PdfMem::allocArray(n, sizeof(char*)));
  if (m_unreadable != nullptr) {
    for (int32_t i = 0; i < n; ++i) m_unreadable[i] = nullptr;
  }
  m_numFonts = n;
  PdfFontCache* cache = PdfFontCache::of(xref);
  try {
    for (int32_t i = 0; i < n; ++i) {
      PdfObject ref, val;
      fontDict->getValNF(i, &ref);
      fontDict->getVal(i, &val);
      if (val.isDict()) {
        int32_t num, gen;
        uint64_t direct = 0;
        if (ref.isRef()) {
          num = ref.ref.num, gen = ref.ref.gen;
        } else {
          num = i;
          gen = fontDictRef != nullptr ? fontDictRef->num + 100000 : 999999;
          // A font written in place has no object of its own: it is known by
          // its contents, never by its position alone, which the fonts of
          // other pages' dictionaries share.
          direct = Digest(14695981039346656037ull, &ref, 0) | 1;
        }
        const char* tag = fontDict->getKey(i);
        PdfFont* font = nullptr;
        if (cache != nullptr) font = direct != 0 ? cache->lookupDirect(tag, direct) : cache->lookup(tag, num, gen);
        if (font != nullptr) {
          font->incRefCnt();
        } else {
          // Every font of its own gets an id of its own, the renderer's
          // glyph stores telling fonts apart by it.
          if (direct != 0 && cache != nullptr) num = cache->nextDirectId();
          font = PdfFont::makeFont(xref, tag, num, gen, val.dict);
          if (font != nullptr) font->m_directKey = direct;
          if (font != nullptr && font->m_ok) {
            loadProgram(xref, font);
            if (cache != nullptr) cache->add(font);
          } else if (font != nullptr) {
            font->decRefCnt();
            font = nullptr;
          }
        }
        m_fonts[i] = font;
        if (font == nullptr && m_unreadable != nullptr) m_unreadable[i] = PdfMem::copyString(tag);
      }
      ref.free();
      val.free();
    }
  } catch (...) {
    // An unwind (time budget, memory) empties the dictionary and goes on.
    for (int32_t i = 0; i < m_numFonts; ++i) {
      if (m_fonts[i] != nullptr) m_fonts[i]->decRefCnt();
      m_fonts[i] = nullptr;
      if (m_unreadable != nullptr) {
        PdfMem::free(m_unreadable[i]);
        m_unreadable[i] = nullptr;
      }
    }
    m_numFonts = 0;
    throw;
  }
}

PdfFontDict::~PdfFontDict() {
  for (int32_t i = 0; i < m_numFonts; ++i) {
    if (m_fonts[i] != nullptr) m_fonts[i]->decRefCnt();
    if (m_unreadable != nullptr) PdfMem::free(m_unreadable[i]);
  }
  PdfMem::free(m_fonts);
  PdfMem::free(m_unreadable);
}

bool PdfFontDict::unreadable(const char* tag) const {
  if (m_unreadable == nullptr || tag == nullptr) return false;
  for (int32_t i = 0; i < m_numFonts; ++i) {
    if (m_unreadable[i] != nullptr && std::strcmp(m_unreadable[i], tag) == 0) return true;
  }
  return false;
}

PdfFont* PdfFontDict::lookup(const char* tag) {
  for (int32_t i = 0; i < m_numFonts; ++i) {
    if (m_fonts[i] != nullptr && m_fonts[i]->m_tag->cmp(tag) == 0) return m_fonts[i];
  }
  return nullptr;
}

namespace {

PdfFontProgram* LoadEmbedded(PdfXRef* xref, PdfFont* font) {
  int32_t len = 0;
  uint8_t* data = font->readEmbFontFile(xref, &len);
  return data != nullptr ? PdfFontProgram::fromMemory(data, len) : nullptr;
}

// A program of an installed file or compiled-in face, shared by the fonts
// of the document that draw with it (`cache` null: one of its own).
PdfFontProgram* SharedProgram(PdfFontCache* cache, const std::string& key,
                              PdfFontProgram* (*load)(const void*), const void* source) {
  if (cache != nullptr) {
    if (PdfFontProgram* p = cache->findProgram(key.c_str())) return p;
  }
  PdfFontProgram* p = load(source);
  if (p != nullptr && cache != nullptr) cache->keepProgram(key.c_str(), p);
  return p;
}

PdfFontProgram* FromFile(PdfFontCache* cache, const char* path) {
  return SharedProgram(cache, std::string("file:") + path,
                       [](const void* s) { return PdfFontProgram::fromFile(static_cast<const char*>(s)); }, path);
}

PdfFontProgram* LoadStdFont(PdfFontCache* cache, int32_t index) {
  char path[512];
  if (!PdfSettings::stdFontFile(index, path, sizeof(path))) return nullptr;
  return FromFile(cache, path);
}

// The program of a substitution-list entry: an installed file or a face
// the font engine has compiled in (one shared copy for every program).
PdfFontProgram* LoadListEntry(PdfFontCache* cache, const PdfFontListEntry& e) {
  if (e.sourceKind == PdfFontListEntry::kFile)
    return e.path[0] != 0 ? FromFile(cache, e.path) : nullptr;
  if (e.data == nullptr || e.size <= 0) return nullptr;
  char key[64];
  std::snprintf(key, sizeof key, "bytes:%p:%d", static_cast<const void*>(e.data), int(e.size));
  return SharedProgram(cache, key,
                       [](const void* s) {
                         auto* entry = static_cast<const PdfFontListEntry*>(s);
                         return PdfFontProgram::fromBytes(entry->data, entry->size);
                       },
                       &e);
}

// A standard font whose file cannot be read: the compiled-in face of its
// family and style (Courier, Arial for Helvetica, TimesRoman, Symbol), its
// bold and italic reaching the glyph run; null for ZapfDingbats or when
// the face is missing.
PdfFontProgram* LoadBuiltinStd(PdfFontCache* cache, PdfSimpleFont* font, int32_t index) {
  static const char* const kNames[kPdfStdFontCount] = {
      "Courier",      "Courier,Bold",      "Courier,BoldItalic",  "Courier,Italic",
      "Arial",        "Arial,Bold",        "Arial,BoldItalic",    "Arial,Italic",
      "Symbol",       "TimesRoman,Bold",   "TimesRoman,BoldItalic", "TimesRoman,Italic",
      "TimesRoman",   nullptr};
  if (index < 0 || index >= kPdfStdFontCount || kNames[index] == nullptr) return nullptr;
  const PdfFontListEntry* e = PdfSettings::fontList().find(kNames[index], nullptr);
  PdfFontProgram* p = e != nullptr ? LoadListEntry(cache, *e) : nullptr;
  if (p != nullptr && e->bold()) font->m_flags |= kPdfFontForceBold;
  if (p != nullptr && e->italic()) font->m_flags |= kPdfFontItalic;
  return p;
}

// A simple font that is no standard font and brings no usable program: its
// own file in the font folders, else the display font of its name. Answers
// null when neither is found (the standard substitute of its flags draws it).
PdfFontProgram* LoadDisplayFont(PdfFontCache* cache, PdfSimpleFont* font) {
  if (font->findExtFontFile()) {
    if (PdfFontProgram* p = FromFile(cache, font->m_extFontFile->getCString())) return p;
  }
  const PdfFontListEntry* e = PdfSettings::getDisplayFont(font);
  if (e == nullptr || e == PdfSettings::fallbackFont()) return nullptr;
  PdfFontProgram* p = LoadListEntry(cache, *e);
  if (p != nullptr && e->bold()) font->m_flags |= kPdfFontForceBold;
  return p;
}

// Whether program p draws the glyph `name` (by name, else by its Unicode).
bool DrawsName(const PdfFontProgram* p, const char* name) {
  if (p->glyphOfName(name) != 0) return true;
  const uint32_t u = PdfSettings::nameToUnicode(name);
  return u != 0 && p->glyphOfUnicode(u) != 0;
}

bool Named(const char* name) { return name != nullptr && name[0] != 0 && std::strcmp(name, ".notdef") != 0; }

// Whether the font's Differences give a code a glyph name (other than
// .notdef) that the built-in program has neither by name nor by its Unicode.
bool LacksDifferencesGlyph(const PdfSimpleFont* sf, const PdfFontProgram* p) {
  if (!sf->m_hasDifferences) return false;
  for (int32_t c = 0; c < 256; ++c) {
    if (Named(sf->m_enc[c]) && !DrawsName(p, sf->m_enc[c])) return true;
  }
  return false;
}

// How many of the font's codes with a glyph name program p draws.
int32_t NamesDrawn(const PdfSimpleFont* sf, const PdfFontProgram* p) {
  int32_t n = 0;
  for (int32_t c = 0; c < 256; ++c) {
    if (Named(sf->m_enc[c]) && DrawsName(p, sf->m_enc[c])) ++n;
  }
  return n;
}

// The glyph-map cache key of a simple TrueType font: a CRC-32 of its program
// and of everything its code-to-glyph map is made from (flags, encoding
// names, the first Unicode value ToUnicode gives each code).
uint32_t GlyphMapKey(PdfSimpleFont* sf, const PdfFontProgram* p, bool embedded, bool display) {
  uint8_t head[12];
  uint32_t id = p->identity();
  uint32_t flags = uint32_t(sf->m_flags);
  for (int k = 0; k < 4; ++k)
    head[k] = uint8_t(id >> (8 * k)), head[4 + k] = uint8_t(flags >> (8 * k));
  head[8] = embedded, head[9] = display;
  head[10] = sf->m_hasEncoding, head[11] = sf->m_macRomanBase;
  uLong crc = crc32(crc32(0L, Z_NULL, 0), head, sizeof head);
  for (int32_t c = 0; c < 256; ++c) {
    const char* name = sf->m_enc[c] != nullptr ? sf->m_enc[c] : "";
    crc = crc32(crc, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name) + 1));
    uint32_t u = 0;
    if (sf->m_toUnicode != nullptr) {
      uint32_t units[kPdfMaxUnicodeUnits];
      if (sf->m_toUnicode->mapToUnicode(uint32_t(c), units, kPdfMaxUnicodeUnits) > 0) u = units[0];
    }
    uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    crc = crc32(crc, b, 4);
  }
  return uint32_t(crc);
}

// A simple TrueType font's map from the process-wide glyph-map cache
// (fonts of the same program and encoding in any document share it);
// null when it is not there.
uint32_t* CachedGlyphMap(const PdfString* name, const PdfString* key) {
  int32_t slot = -1;
  if (PdfSettings::findGlyphMap(fontTrueType, name, key, &slot) != 256) return nullptr;
  uint16_t entries[256];
  PdfSettings::copyGlyphMap(slot, entries);
  auto* map = static_cast<uint32_t*>(PdfMem::allocArray(256, sizeof(uint32_t)));
  if (map == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  for (int32_t c = 0; c < 256; ++c) map[c] = entries[c];
  return map;
}

void KeepGlyphMap(const PdfString* name, PdfString* key, const uint32_t* map) {
  uint16_t entries[256];
  for (int32_t c = 0; c < 256; ++c) {
    if (map[c] > 0xFFFF) {
      delete key;
      return;
    }
    entries[c] = uint16_t(map[c]);
  }
  PdfString* nameCopy = name->copy();
  if (nameCopy == nullptr) {
    PdfSetError(-1);
    delete key;
    return;
  }
  PdfSettings::addGlyphMap(fontTrueType, nameCopy, key, entries, 256);
}

}  // namespace

void PdfFontDict::loadProgram(PdfXRef* xref, PdfFont* font) {
  font->m_programKind = kPdfProgramNone;
  if (font->m_type == fontType3) return;
  PdfFontCache* fonts = PdfFontCache::of(xref);
  if (!font->isCIDFont()) {
    auto* sf = static_cast<PdfSimpleFont*>(font);
    PdfFontProgram* p = sf->m_program;
    bool embedded = font->m_embFontNum >= 0;
    if (p == nullptr && embedded) p = LoadEmbedded(xref, font);
    if (p == nullptr && font->m_stdFont < 0 && embedded) {
      // An unreadable program: draw with the substitute of its flags.
      font->m_stdFont = PdfFontList::findStdSubstitute(
          font->m_origName != nullptr ? font->m_origName->getCString() : nullptr, font->m_flags);
      embedded = false;
    }
    bool display = false;
    if (p == nullptr && !embedded && sf->m_substituted) {
      p = LoadDisplayFont(fonts, sf);
      display = p != nullptr;
    }
    if (p == nullptr && font->m_stdFont >= 0) {
      p = LoadStdFont(fonts, font->m_stdFont);
      embedded = false;
      if (p == nullptr) {
        p = LoadBuiltinStd(fonts, sf, font->m_stdFont);
        display = p != nullptr;
      }
      // Differences that name a glyph the built-in program lacks: the
      // device's font for the name draws the font instead, when there is one.
      if (p != nullptr && LacksDifferencesGlyph(sf, p)) {
        PdfFontProgram* q = LoadDisplayFont(fonts, sf);
        if (q == nullptr) q = LoadListEntry(fonts, *PdfSettings::fallbackFont());
        // Only a device font that draws as much of the font as the standard
        // program takes its place: one that lacks the Latin letters (a CJK
        // host font) would leave the whole text undrawn for one odd name.
        if (q != nullptr && NamesDrawn(sf, q) < NamesDrawn(sf, p)) {
          PdfFontProgram::release(q);
          q = nullptr;
        }
        if (q != nullptr) {
          PdfFontProgram::release(p);
          p = q;
          display = true;
          font->m_stdFont = -1;
        }
      }
    }
    if (p == nullptr && sf->m_substituted) {
      // No standard font either: the host's font file, the last resort.
      p = LoadListEntry(fonts, *PdfSettings::fallbackFont());
      display = p != nullptr;
    }
    sf->m_program = p;
    if (p == nullptr) return;
    if (PdfFontCache* cache = PdfFontCache::of(xref)) p->setBudget(cache->glyphBudget());
    font->m_programKind = embedded ? kPdfProgramEmbedded : kPdfProgramBuiltin;
    uint32_t* map = nullptr;
    bool trueType = font->m_type == fontTrueType || font->m_type == fontTrueTypeOT;
    PdfString emptyName;
    const PdfString* mapName = font->m_name != nullptr ? font->m_name : &emptyName;
    PdfString* key = nullptr;
    if (trueType) {
      key = PdfSettings::makeGlyphMapKey(GlyphMapKey(sf, p, embedded, display));
      if (key != nullptr) map = CachedGlyphMap(mapName, key);
    }
    if (map != nullptr) {
      delete key;
      key = nullptr;
    } else if (embedded && trueType) {
      map = sf->getCodeToGIDMap(p);
    } else {
      map = static_cast<uint32_t*>(PdfMem::allocArray(256, sizeof(uint32_t)));
      if (map == nullptr) {
        PdfSetError(-1);
        delete key;
        return;
      }
      // By glyph name; then the program's own code; then through Unicode
      // (substitutes with other glyph names).
      for (uint32_t c = 0; c < 256; ++c) {
        const char* name = sf->m_enc[c];
        uint32_t g = p->glyphOfName(name);
        if (g == 0 && embedded && !sf->m_hasEncoding) g = p->glyphOfBuiltinCode(c);
        if (g == 0 && name != nullptr) {
          uint32_t u = PdfSettings::nameToUnicode(name);
          if (u != 0) g = p->glyphOfUnicode(u);
        }
        if (g == 0 && embedded && trueType) g = p->glyphOfBuiltinCode(c);
        if (g == 0 && display) {
          // Symbol faces keep their glyphs at 0xF000 + code.
          int32_t sym = p->lookupCmap(3, 0, 0xF000 + c);
          if (sym <= 0) sym = p->lookupCmap(3, 0, c);
          if (sym > 0) g = uint32_t(sym);
        }
        map[c] = g;
      }
    }
    if (key != nullptr) {
      if (map != nullptr)
        KeepGlyphMap(mapName, key, map);  // takes the key
      else
        delete key;
    }
    if (map == nullptr) return;
    font->m_glyphMap = map;
    font->m_glyphMapLen = 256;
    return;
  }
  auto* cf = static_cast<PdfCIDFont*>(font);
  if (PdfFontCache* cache = PdfFontCache::of(xref)) {
    cf->m_glyphBudget = cache->glyphBudget();
    cf->m_fontCache = cache;
  }
  PdfFontProgram* p = font->m_embFontNum >= 0 ? LoadEmbedded(xref, font) : nullptr;
  if (p == nullptr) return;
  cf->m_program = p;
  if (PdfFontCache* cache = PdfFontCache::of(xref)) p->setBudget(cache->glyphBudget());
  font->m_programKind = kPdfProgramEmbedded;
  if (font->m_type == fontCIDType2 || font->m_type == fontCIDType2OT) {
    int32_t n = p->numGlyphs();
    int32_t len = 256;
    if (cf->m_cidToGIDLen > len) len = cf->m_cidToGIDLen;
    if (n > len) len = n;
    if (len > 0x10000) len = 0x10000;
    uint32_t* map = static_cast<uint32_t*>(PdfMem::allocArray(len, sizeof(uint32_t)));
    if (map == nullptr) {
      PdfSetError(-1);
      return;
    }
    for (int32_t c = 0; c < len; ++c) {
      if (cf->m_cidToGID != nullptr) {
        map[c] = c < cf->m_cidToGIDLen ? cf->m_cidToGID[c] : 0;
      } else {
        map[c] = c < n ? uint32_t(c) : 0;
      }
    }
    font->m_glyphMap = map;
    font->m_glyphMapLen = len;
  }
}
