// The choice of a display font for a PDF font that brings no usable program.
//
// Standard-14 names (and their aliases) draw from the standard fonts; every
// other name goes through the substitution list: the faces the font engine
// has compiled in (by family name and style) and the installed font files
// (by the file of the engine face a font is known to use). A font that
// matches nothing gets the fallback entry, the host's configured font file.
// Base-font names are normalised first ("TimesNewRomanPS-BoldItalicMT" ->
// "TimesNewRoman", bold, italic).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PdfFont;

struct PdfFontListEntry {
  enum : int32_t { kFile = 1, kMemory = 2 };        // source kinds
  enum : int32_t { kInstalled = 1, kBuiltin = 2 };  // origins
  char name[64] = {0};
  char alias[32] = {0};  // empty: none
  int32_t sourceKind = kFile;
  int32_t style = 0;  // bit 0 bold, bit 1 italic
  int32_t origin = kInstalled;
  char path[512] = {0};           // kFile: the font file (may be empty)
  const uint8_t* data = nullptr;  // kMemory: static, never freed
  int32_t size = 0;
  bool bold() const { return (style & 1) != 0; }
  bool italic() const { return (style & 2) != 0; }
};

class PdfFontList {
 public:
  // The list of this machine: the system font list, then the font
  // engine's compiled-in faces.
  PdfFontList();
  // A list of the given installed font files (tests), with or without the
  // compiled-in faces.
  PdfFontList(const char* const* installed, int32_t count, bool builtins);

  // Appends an entry unless one of the same name, bold and italic is there;
  // false when it was dropped (or memory ran out, error -1).
  bool addUnique(const PdfFontListEntry& e);
  // The entry for a base-font name and the file of the engine face chosen
  // for it (null: none); null when nothing matches.
  const PdfFontListEntry* find(const char* name, const char* engineFacePath) const;

  int32_t size() const { return int32_t(m_entries.size()); }
  const PdfFontListEntry& entry(int32_t i) const { return m_entries[size_t(i)]; }
  int32_t lastIndex() const { return m_lastIndex; }
  int32_t lastInstalled() const { return m_lastInstalled; }

  // Edits name in place (NUL-terminated); sets the two style flags.
  static void normalizeName(char* name, bool* bold, bool* italic);
  // The standard font (0..13) that draws a font of that base name and flags.
  static int32_t findStdSubstitute(const char* baseName, int32_t flags);

 private:
  void addSystemFonts(const char* const* paths, int32_t count);
  void addBuiltinFonts();
  std::vector<PdfFontListEntry> m_entries;
  int32_t m_lastIndex = -1;
  int32_t m_lastInstalled = -1;
  int32_t m_lastExtra = -1;  // no extra entries are made
};
