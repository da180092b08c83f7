// What every open PDF document shares: the built-in encodings, the metrics
// of the standard 14 fonts, the glyph-name tables and two switches of the
// simple-font code, the configuration's display fonts and remap files, and
// the process-wide cache of font-program bytes (system heap, thread-safe).
// The caches that hold objects of a document (fonts, programs, Unicode
// maps) belong to that document (PdfFontCache).
#pragma once

#include <cstdint>

#include "pdf/font/PdfStdFontData.h"

constexpr int32_t kPdfStdFontCount = 14;

class PdfFont;
class PdfFontList;
class PdfString;
struct PdfFontListEntry;

class PdfSettings {
 public:
  static const PdfSettings& get();

  bool getMapNumericCharNames() const { return m_mapNumericCharNames; }
  bool getMapUnknownCharNames() const { return m_mapUnknownCharNames; }

  // "MacRomanEncoding", "MacExpertEncoding", "WinAnsiEncoding", "StandardEncoding",
  // "SymbolEncoding", "ZapfDingbatsEncoding"; null for other names.
  static const char* const* getEncoding(const char* name);
  // Glyph name -> Unicode value (0: unknown).
  static uint32_t nameToUnicode(const char* name);
  // Glyph name -> MacRoman code, or -1.
  static int32_t macRomanCode(const char* name);
  // The same lookups as the font builders name them: 0 for an unknown name.
  static uint32_t mapNameToUnicode(const char* name) { return nameToUnicode(name); }
  static int32_t getMacRomanCode(const char* name) {
    int32_t c = macRomanCode(name);
    return c < 0 ? 0 : c;
  }

  // The standard font of that exact name: its index 0..13, or -1.
  static int32_t findStdFont(const char* name);
  static const PdfStdFontMetrics& stdFont(int32_t index) { return kPdfStdFontMetrics[index]; }
  // The width (glyph units) of a glyph name in a standard font.
  static bool stdWidth(int32_t index, const char* glyph, int32_t* width);
  // The substitute standard font for descriptor flags (Courier, Times or
  // Helvetica family, bold and italic variants).
  static int32_t substituteStdFont(int32_t flags);
  // Where the built-in program of a standard font is (a static buffer of the
  // caller: path of at least 512 bytes); false when no folder is known.
  static bool stdFontFile(int32_t index, char* path, int32_t size);
  // The folder of the standard fonts' files when the host names none (a
  // setting; null goes back to fonts-urw-base35's folder).
  static void setStdFontDir(const char* dir);

  // The substitution list of this machine (built on first use, read-only
  // afterwards).
  static const PdfFontList& fontList();
  // The display font of a font without a usable program: the substitution
  // list's entry for its name, else the fallback entry "KeloFont" (the
  // host's configured font file, empty path when none). Never null.
  static const PdfFontListEntry* getDisplayFont(const PdfFont* font);
  static const PdfFontListEntry* fallbackFont();

  // The glyph-index maps of the viewer's font renderer (16 slots, never
  // evicted), by font type (6 TrueType, 11 CIDFontType2), font name and file
  // key. findGlyphMap answers the map's entry count (0: absent) and its slot.
  static constexpr int32_t kGlyphMapSlots = 16;
  static int32_t findGlyphMap(int32_t fontType, const PdfString* fontName, const PdfString* fileKey,
                              int32_t* slot);
  // Copies the slot's entries to dest (nothing for a bad slot or null dest).
  static void copyGlyphMap(int32_t slot, uint16_t* dest);
  // Stores a copy of map (count entries) with the two strings, which it
  // takes over (destroyed at once: their text is kept); false when every
  // slot is taken or memory runs out.
  static bool addGlyphMap(int32_t fontType, PdfString* fontName, PdfString* fileKey,
                          const uint16_t* map, int32_t count);
  // A new key (at most 255 characters; null when memory runs out): of a
  // path, the file name after its last slash (backslashes turned into
  // slashes in the caller's text; empty without a slash); of a number, its
  // lower-case hexadecimal.
  static PdfString* makeGlyphMapKey(char* path);
  static PdfString* makeGlyphMapKey(uint32_t value);
  // Empties the glyph-map cache; the slots in use (tests).
  static void clearGlyphMaps();
  static int32_t glyphMapsHeld();

  // Configuration: a font whose name contains `key` has its Unicode values
  // remapped through the unicode-to-unicode file `fileName` (entries are
  // tried in the order set; a null fileName removes the key). False for an
  // empty key or when memory runs out.
  static bool setUnicodeToUnicodeFile(const char* key, const char* fileName);
  static void clearUnicodeToUnicodeFiles();
  // The file of the first entry whose key occurs in fontName, into buf;
  // false when none matches (or it does not fit).
  static bool unicodeToUnicodeFile(const char* fontName, char* buf, int32_t size);
  // Configuration: the display font of a font name (looked up before the
  // substitution list, exact name, subset tag stripped): an installed file.
  // A null path removes the name. False for an empty name or path too long.
  static bool setDisplayFont(const char* fontName, const char* path, bool bold, bool italic);
  static void clearDisplayFonts();

  // The process-wide cache of font-program bytes.
  static class PdfFontDataCache& fontDataCache();

  // The folders searched for external font files (empty unless
  // configured): a ':'-separated list; null or "" clears it.
  static void setFontDirs(const char* list);
  // Folder i into buf (size bytes); false past the last one.
  static bool fontDir(int32_t i, char* buf, int32_t size);

 private:
  PdfSettings() = default;
  bool m_mapNumericCharNames = true;
  bool m_mapUnknownCharNames = false;
};
