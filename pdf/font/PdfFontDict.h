// The fonts of one "Font" resource dictionary, and the document's font
// cache that shares font objects between resource dictionaries and pages.
// Building a dictionary also loads each new font's program (embedded, or
// the built-in standard font) and its code -> glyph map.
#pragma once

#include <cstdint>

#include "pdf/base/PdfCache.h"
#include "pdf/base/PdfMem.h"
#include "pdf/font/PdfCMap.h"
#include "pdf/font/PdfToUnicodeMap.h"
#include "pdf/parse/PdfXRef.h"

class PdfDict;
class PdfFont;
class PdfFontProgram;
class PdfGlyphBudget;
class PdfToUnicodeMap;
struct PdfRef;

// A block of glyph numbers several fonts read (the CID-to-glyph map of the
// substitute face of a collection); the last holder frees it.
struct PdfSharedGlyphs {
  uint16_t* entries;  // PdfMem block
  int32_t length;
  int32_t holders;
  // Takes `entries`; null (the entries freed) when memory runs out.
  static PdfSharedGlyphs* make(uint16_t* entries, int32_t length);
  PdfSharedGlyphs* share() {
    ++holders;
    return this;
  }
  static void release(PdfSharedGlyphs* glyphs);
};

// Most recently used first; holds one reference of every font.
class PdfFontCache : public PdfXRefAttachment {
 public:
  ~PdfFontCache() override;
  // The cache of the document behind xref, made on first use (null when
  // memory runs out).
  static PdfFontCache* of(PdfXRef* xref);
  // The font (lent) of (tag, num, gen); null when absent.
  PdfFont* lookup(const char* tag, int32_t num, int32_t gen);
  // The font (lent) written in place under `tag` whose contents give `key`;
  // null when absent.
  PdfFont* lookupDirect(const char* tag, uint64_t key);
  // The id number of the next font written in place (they count from 0).
  int32_t nextDirectId() { return m_directFonts++; }
  // Takes one reference of the font, unless a font of its key is held
  // already. Every font stays until the document closes, so that every page
  // that refers to a font object gets the same font.
  void add(PdfFont* font);
  // Removes every entry holding the font.
  void remove(PdfFont* font);
  int32_t count() const { return m_count; }
  // The document's glyph-outline budget (lent), made on first use.
  static constexpr int64_t kGlyphBudgetBytes = 16 << 20;
  PdfGlyphBudget* glyphBudget();
  // Parsed ToUnicode streams by object reference, so that fonts sharing one
  // parse it once: a map with one added reference, or null.
  static constexpr int32_t kToUnicodeSlots = 16;
  PdfToUnicodeMap* findToUnicode(int32_t num, int32_t gen);
  // Keeps one reference of the map (most recently used first).
  void addToUnicode(PdfToUnicodeMap* map);
  // The predefined CMaps the document's fonts use.
  PdfCMapCache& cmaps() { return m_cmaps; }
  // The CID-to-Unicode table of a collection with one added reference,
  // read on first use; null when the collection has none.
  static constexpr int32_t kCollectionSlots = 4;
  PdfToUnicodeMap* collectionUnicode(const char* collection);
  // The unicode-to-unicode map the configuration names for a font name
  // (PdfSettings::unicodeToUnicodeFile), read on first use, with one added
  // reference; null when none is named or the file cannot be read.
  static constexpr int32_t kRemapSlots = 4;
  PdfToUnicodeMap* unicodeToUnicode(const char* fontName);
  // The program of an installed or compiled-in face (no embedded one) that
  // fonts of the document already draw with, found by `key` (its source),
  // with one more holder; null when none is kept. keepProgram keeps one
  // holder of `program` under `key`. Thousands of fonts drawn by one face
  // thus hold one copy of it.
  PdfFontProgram* findProgram(const char* key);
  void keepProgram(const char* key, PdfFontProgram* program);
  // Glyph maps kept the same way (findGlyphs adds a holder, keepGlyphs keeps one).
  PdfSharedGlyphs* findGlyphs(const char* key);
  void keepGlyphs(const char* key, PdfSharedGlyphs* glyphs);
  // Parsed ICCBased colour spaces by the reference of their profile.
  static constexpr int32_t kIccSlots = 8;
  PdfCache& iccCache() { return m_icc; }

 private:
  PdfCache m_icc{kIccSlots};
  PdfGlyphBudget* m_budget = nullptr;                  // owned
  PdfToUnicodeCache m_toUnicode{kToUnicodeSlots};
  PdfToUnicodeCache m_collections{kCollectionSlots};
  PdfToUnicodeCache m_remaps{kRemapSlots};
  PdfCMapCache m_cmaps;
  PdfFont** m_fonts = nullptr;  // grown by one entry per addition
  int32_t m_count = 0;
  int32_t m_directFonts = 0;
  struct KeptProgram {
    char* key;                // owned
    PdfFontProgram* program;  // one holder
  };
  KeptProgram* m_programs = nullptr;
  int32_t m_programCount = 0;
  struct KeptGlyphs {
    char* key;                // owned
    PdfSharedGlyphs* glyphs;  // one holder
  };
  KeptGlyphs* m_glyphs = nullptr;
  int32_t m_glyphCount = 0;
};

class PdfFontDict : public PdfHeapObject {
 public:
  // fontDictRef: the reference the dictionary was read through, or null.
  PdfFontDict(PdfXRef* xref, const PdfRef* fontDictRef, PdfDict* fontDict);
  ~PdfFontDict();
  PdfFontDict(const PdfFontDict&) = delete;
  PdfFontDict& operator=(const PdfFontDict&) = delete;

  // The font of resource name `tag` (lent), or null.
  PdfFont* lookup(const char* tag);
  // Whether `tag` names a font dictionary that gave no usable font.
  bool unreadable(const char* tag) const;
  int32_t getNumFonts() const { return m_numFonts; }
  PdfFont* getFont(int32_t i) const { return m_fonts[i]; }

  // Loads a new font's program and glyph map (27.107 steps 4 and 5).
  static void loadProgram(PdfXRef* xref, PdfFont* font);

 private:
  PdfFont** m_fonts = nullptr;  // one reference each, or null
  char** m_unreadable = nullptr;  // per entry: the name of a dictionary that failed, or null
  int32_t m_numFonts = 0;
};
