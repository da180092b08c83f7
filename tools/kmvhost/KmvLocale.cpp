/*
 * Maps a locale name to the engine's number by comparing its language part with a table, and looks
 * at the country only for Chinese. KmvEnvironmentLocale picks the variable and leaves the mapping
 * to KmvLocaleCode.
 */
#include "tools/kmvhost/KmvLocale.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

struct LanguageCode {
  const char* language;
  uint32_t code;
};

// The host's numbering, as the engine's charset detector reads it.
const LanguageCode kLanguages[] = {
    {"en", 0},  {"ko", 1},  {"cs", 4},  {"da", 5},  {"nl", 6},  {"fr", 8},  {"de", 9},  {"el", 10},
    {"hu", 11}, {"it", 13}, {"nb", 15}, {"nn", 15}, {"no", 15}, {"pl", 16}, {"ro", 18}, {"es", 22},
    {"sv", 23}, {"tr", 24}, {"ru", 25}, {"ar", 26}, {"he", 27}, {"iw", 27}, {"zh", 28}, {"pt", 31},
    {"ja", 44},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `a` need not end at n, so the length is compared first; `b` must already be lower case.
bool sameLower(const char* a, size_t n, const char* b) {
  if (std::strlen(b) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (lower(a[i]) != b[i]) return false;
  }
  return true;
}

}  // namespace

uint32_t KmvLocaleCode(const char* posixName) {
  if (posixName == nullptr) return 0;
  // Length of the language part: 2 for "ko_KR.UTF-8", the whole name when there is no separator.
  const size_t language = std::strcspn(posixName, "_.@-");
  for (const LanguageCode& entry : kLanguages) {
    if (!sameLower(posixName, language, entry.language)) continue;
    // "zh_TW.UTF-8" leaves the country "TW" and gives 29; "zh_CN" and plain "zh" keep 28.
    if (entry.code == 28 && (posixName[language] == '_' || posixName[language] == '-')) {
      const char* country = posixName + language + 1;
      const size_t n = std::strcspn(country, ".@");
      // Traditional characters: code page 950, as the engine's locales 29 and 30 take.
      if (sameLower(country, n, "tw")) return 29;
      if (sameLower(country, n, "hk") || sameLower(country, n, "mo")) return 30;
    }
    return entry.code;
  }
  return 0;
}

uint32_t KmvEnvironmentLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first non-empty variable decides, even if its language is unknown: LC_ALL=C gives 0
    // whatever LANG says.
    if (value != nullptr && value[0] != 0) return KmvLocaleCode(value);
  }
  return 0;
}
