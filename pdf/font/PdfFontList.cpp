/*
 * Builds a list of substitute faces and matches PDF base-font names against it. The constructors
 * append installed files first and compiled-in faces after them, with m_lastInstalled marking the
 * border; find relies on that order, since it searches the compiled-in part by name and the
 * installed part by file path. findStdSubstitute does not touch the list: it turns a family name
 * and style into flags for PdfSettings::substituteStdFont. Both lookups pass the name through
 * normalizeName first.
 */
#include "pdf/font/PdfFontList.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "font/FontBuiltinData.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfSettings.h"
#include "platform/KrSystemFontList.h"

namespace {

bool CutSuffix(char* s, const char* suffix) {
  size_t n = std::strlen(s), k = std::strlen(suffix);
  if (n < k || std::strcmp(s + n - k, suffix) != 0) return false;
  s[n - k] = 0;
  return true;
}

// Text that does not fit is cut at cap - 1 characters; a null source, such as the alias of a face
// without one, gives an empty string.
void CopyText(char* dst, size_t cap, const char* src) {
  std::snprintf(dst, cap, "%s", src != nullptr ? src : "");
}

// The compiled-in faces of the font engine offered as substitutes, by the
// family names PDF files give them.
struct BuiltinFace {
  const char* name;
  const char* alias;  // null: none
  const FontBuiltinImage* image;
};

// Names and aliases are written without spaces, commas, hyphens or style suffixes, because find
// compares them with normalised names.
const BuiltinFace kBuiltinFaces[] = {
    {"TimesRoman", "TimesNewRoman", &kFontBuiltin_HYTRSerif},
    {"Courier", nullptr, &kFontBuiltin_HYCGothic},
    {"Arial", nullptr, &kFontBuiltin_HYAGothic},
    {"Tahoma", nullptr, &kFontBuiltin_HYTGothic},
    {"Verdana", nullptr, &kFontBuiltin_HYVGothic},
    {"Symbol", nullptr, &kFontBuiltin_HYSymbol},
    {"Wingdings", nullptr, &kFontBuiltin_HYWingding},
};

// The serif face has real style variants; the others draw their bold and
// italic entries from the regular face (the style reaches the glyph run).
const FontBuiltinImage* StyledImage(const BuiltinFace& f, int32_t style) {
  if (f.image != &kFontBuiltin_HYTRSerif) return f.image;
  switch (style) {
    case 1:
      return &kFontBuiltin_HYTRSerif_Bold;
    case 2:
      return &kFontBuiltin_HYTRSerif_Italic;
    case 3:
      return &kFontBuiltin_HYTRSerif_BoldItalic;
    default:
      return f.image;
  }
}

constexpr int32_t kMaxInstalledFonts = 64;
constexpr int32_t kInstalledPathBytes = 512;

}  // namespace

PdfFontList::PdfFontList() {
  std::vector<char> slots;
  try {
    slots.resize(size_t(kMaxInstalledFonts) * kInstalledPathBytes);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    addBuiltinFonts();
    return;
  }
  int32_t n = KrSystemFontListGet(slots.data(), kMaxInstalledFonts, kInstalledPathBytes);
  const char* paths[kMaxInstalledFonts];
  for (int32_t i = 0; i < n; ++i) paths[i] = slots.data() + size_t(i) * kInstalledPathBytes;
  addSystemFonts(paths, n);
  addBuiltinFonts();
}

PdfFontList::PdfFontList(const char* const* installed, int32_t count, bool builtins) {
  addSystemFonts(installed, count);
  if (builtins) addBuiltinFonts();
}

void PdfFontList::addSystemFonts(const char* const* paths, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (paths[i] == nullptr || paths[i][0] == 0) continue;  // no file: skipped
    // One file yields four entries that differ in style alone, so a lookup by path can ask for any
    // style. The name uses the index in `paths`: a skipped path leaves a gap in the numbering.
    for (int32_t style = 0; style < 4; ++style) {
      PdfFontListEntry e;
      std::snprintf(e.name, sizeof e.name, "BaseFont_%d", int(i));
      e.sourceKind = PdfFontListEntry::kFile;
      e.origin = PdfFontListEntry::kInstalled;
      e.style = style;
      CopyText(e.path, sizeof e.path, paths[i]);
      if (addUnique(e)) m_lastInstalled = m_lastIndex;
    }
  }
}

void PdfFontList::addBuiltinFonts() {
  for (const BuiltinFace& f : kBuiltinFaces) {
    for (int32_t style = 0; style < 4; ++style) {
      const FontBuiltinImage* image = StyledImage(f, style);
      if (image == nullptr || image->data == nullptr || image->size <= 0) continue;
      PdfFontListEntry e;
      CopyText(e.name, sizeof e.name, f.name);
      CopyText(e.alias, sizeof e.alias, f.alias);
      e.sourceKind = PdfFontListEntry::kMemory;
      e.origin = PdfFontListEntry::kBuiltin;
      e.style = style;
      e.data = image->data;
      e.size = image->size;
      addUnique(e);
    }
  }
}

bool PdfFontList::addUnique(const PdfFontListEntry& e) {
  for (const PdfFontListEntry& o : m_entries) {
    // Alias and path take no part in the comparison; the first entry of a name and style wins.
    if (std::strcmp(o.name, e.name) == 0 && o.bold() == e.bold() && o.italic() == e.italic())
      return false;
  }
  try {
    m_entries.push_back(e);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    return false;
  }
  m_lastIndex = int32_t(m_entries.size()) - 1;
  return true;
}

// The result points into m_entries, so it is good only until an addUnique call makes the vector
// grow.
const PdfFontListEntry* PdfFontList::find(const char* name, const char* engineFacePath) const {
  if (name == nullptr) return nullptr;
  char n[128];
  CopyText(n, sizeof n, name);
  bool bold = false, italic = false;
  normalizeName(n, &bold, &italic);
  // With two installed files there are 8 entries, m_lastInstalled is 7 and the name search starts
  // at 8; with none it starts at 0.
  int32_t first = (m_lastInstalled > m_lastExtra ? m_lastInstalled : m_lastExtra) + 1;
  for (int32_t i = first; i < size(); ++i) {
    const PdfFontListEntry& e = m_entries[size_t(i)];
    if (e.bold() != bold || e.italic() != italic) continue;
    if (std::strcmp(e.name, n) == 0 || (e.alias[0] != 0 && std::strcmp(e.alias, n) == 0)) return &e;
  }
  if (engineFacePath != nullptr && engineFacePath[0] != 0 && m_lastInstalled >= 0) {
    for (int32_t i = 0; i <= m_lastInstalled; ++i) {
      const PdfFontListEntry& e = m_entries[size_t(i)];
      if (e.bold() == bold && e.italic() == italic && std::strcmp(e.path, engineFacePath) == 0)
        return &e;
    }
  }
  return nullptr;
}

void PdfFontList::normalizeName(char* name, bool* bold, bool* italic) {
  size_t k = 0;
  for (size_t i = 0; name[i] != 0; ++i) {
    // Separators go before the suffix tests, so "TimesNewRoman,Bold" and "TimesNewRoman-Bold" are
    // both cut as "TimesNewRomanBold".
    if (name[i] != ',' && name[i] != ' ' && name[i] != '-') name[k++] = name[i];
  }
  name[k] = 0;
  CutSuffix(name, "MT");
  *italic = CutSuffix(name, "Italic");
  *bold = CutSuffix(name, "Bold");
  // A second try for names with the style behind these letters: "ArialMT,Bold" became
  // "ArialMTBold", then "ArialMT", and is now "Arial".
  CutSuffix(name, "MT");
  CutSuffix(name, "PS");
  if (std::strcmp(name, "Times") == 0 || std::strcmp(name, "AngsanaNew") == 0 ||
      std::strcmp(name, "OberonLetPlain") == 0) {
    // The text can grow here, from "Times" to 10 characters and the NUL, so the caller's buffer
    // needs at least 11 bytes.
    std::strcpy(name, "TimesRoman");
  }
}

int32_t PdfFontList::findStdSubstitute(const char* baseName, int32_t flags) {
  if (baseName != nullptr) {
    char name[128];
    std::snprintf(name, sizeof(name), "%s", baseName);
    // A subset prefix ("ABCDEF+") names no family.
    char* plus = std::strchr(name, '+');
    // strlen(plus) counts the '+', which makes room for the NUL of the moved tail: "ABCDEF+Arial"
    // moves 6 bytes.
    if (plus != nullptr && plus - name == 6) std::memmove(name, plus + 1, std::strlen(plus));
    // "Helvetica-BoldOblique" leaves normalizeName as "HelveticaBoldOblique" with no style set;
    // the cuts below then give "Helvetica", italic and bold.
    bool bold = false, italic = false;
    normalizeName(name, &bold, &italic);
    // "Oblique" styles of the PostScript names.
    if (CutSuffix(name, "Oblique")) italic = true;
    if (CutSuffix(name, "BoldOblique") || CutSuffix(name, "Bold")) bold = true;
    // For a family listed below, the style comes from the name alone and `flags` is not consulted.
    int32_t style = (bold ? kPdfFontForceBold : 0) | (italic ? kPdfFontItalic : 0);
    static const char* const kSans[] = {"Arial", "Helvetica", "Verdana", "Tahoma", "ArialNarrow"};
    static const char* const kSerif[] = {"TimesRoman", "TimesNewRoman", "Georgia", "Garamond"};
    static const char* const kMono[] = {"Courier", "CourierNew", "Consolas", "LucidaConsole"};
    for (const char* n : kSans)
      if (std::strcmp(name, n) == 0) return PdfSettings::substituteStdFont(style);
    for (const char* n : kSerif)
      if (std::strcmp(name, n) == 0) return PdfSettings::substituteStdFont(style | kPdfFontSerif);
    for (const char* n : kMono)
      if (std::strcmp(name, n) == 0)
        return PdfSettings::substituteStdFont(style | kPdfFontFixedPitch);
  }
  // For a null or unlisted name the style found in the name is dropped and the caller's flags
  // decide.
  return PdfSettings::substituteStdFont(flags);
}
