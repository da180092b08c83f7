#include "pdf/font/PdfFontList.h"

#include <cstdio>
#include <cstring>

#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfSettings.h"

namespace {

bool CutSuffix(char* s, const char* suffix) {
  size_t n = std::strlen(s), k = std::strlen(suffix);
  if (n < k || std::strcmp(s + n - k, suffix) != 0) return false;
  s[n - k] = 0;
  return true;
}

}  // namespace

void PdfFontList::normalizeName(char* name, bool* bold, bool* italic) {
  size_t k = 0;
  for (size_t i = 0; name[i] != 0; ++i) {
    if (name[i] != ',' && name[i] != ' ' && name[i] != '-') name[k++] = name[i];
  }
  name[k] = 0;
  CutSuffix(name, "MT");
  *italic = CutSuffix(name, "Italic");
  *bold = CutSuffix(name, "Bold");
  CutSuffix(name, "MT");
  CutSuffix(name, "PS");
  if (std::strcmp(name, "Times") == 0 || std::strcmp(name, "AngsanaNew") == 0 ||
      std::strcmp(name, "OberonLetPlain") == 0) {
    std::strcpy(name, "TimesRoman");
  }
}

int32_t PdfFontList::findStdSubstitute(const char* baseName, int32_t flags) {
  if (baseName != nullptr) {
    char name[128];
    std::snprintf(name, sizeof(name), "%s", baseName);
    // A subset prefix ("ABCDEF+") names no family.
    char* plus = std::strchr(name, '+');
    if (plus != nullptr && plus - name == 6) std::memmove(name, plus + 1, std::strlen(plus));
    bool bold = false, italic = false;
    normalizeName(name, &bold, &italic);
    // "Oblique" styles of the PostScript names.
    if (CutSuffix(name, "Oblique")) italic = true;
    if (CutSuffix(name, "BoldOblique") || CutSuffix(name, "Bold")) bold = true;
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
  return PdfSettings::substituteStdFont(flags);
}
