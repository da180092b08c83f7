// Face-name classification and per-character face selection.
#include <freetype/ftoutln.h>
#include <freetype/ttnameid.h>
#include <ft2build.h>

#include <cmath>
#include <cstring>

#include "common/text/KrCharType.h"
#include "common/text/KrCodePage.h"
#include "font/FontEngine.h"
#include "font/FontEngine_p.h"
#include "font/FontFreeType_p.h"
#include "platform/KrFontStandIns.h"

namespace {

// Several spellings may share one code, as the ASCII and Korean names of a family do.
// ClassifyFamily tests substitute only against -1 and then passes the code to PickBuiltinFace,
// whose switch gives the slot; the slot numbers written in this table repeat that mapping (code 4
// is slot 1, code 100 is slot 3), so a change to one has to be made in the other too.
struct FamilyName {
  const char* name;  // UTF-8, as compared (lower case)
  int16_t code;
  int8_t substitute;  // -1: the name selects no substitute
};

// In table order; a name maps to the first entry that matches.
const FamilyName kFamilies[] = {
    {"batang", 1, 7},
    {"\xEB\xB0\x94\xED\x83\x95", 1, 7},
    {"\xEA\xB2\xAC\xEA\xB3\xA0\xEB\x94\x95", 1, -1},
    {"gulim", 2, 5},
    {"\xEA\xB5\xB4\xEB\xA6\xBC", 2, 5},
    {"times new roman", 3, 0},
    {"arial", 4, 1},
    {"palatino-roman", 4, -1},
    {"arial hebrew", 4, -1},
    {"verdana", 5, 4},
    {"tahoma", 6, 2},
    {"\xEA\xB6\x81\xEC\x84\x9C", 7, -1},
    {"dotum", 8, 6},
    {"\xEB\x8F\x8B\xEC\x9B\x80", 8, 6},
    {"palatino", 9, -1},
    {"palatino linotype", 9, -1},
    {"comic sans ms", 10, -1},
    {"hci poppy", 11, -1},
    {"lucida sans", 12, -1},
    {"geneva", 13, -1},
    {"garamond", 14, -1},
    {"bodoni", 15, -1},
    {"ibdkjk+agaramond", 16, -1},
    {"\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95", 17, -1},
    {"matisseitc", 18, -1},
    {"\xED\x9C\xB4\xEB\xA8\xBC\xEC\x95\x84\xEB\xAF\xB8\xEC\xB2\xB4", 19, -1},
    {"monotype corsiva", 20, -1},
    {"interpark_go530", 21, -1},
    {"interpark_go540", 22, -1},
    {"interpark_go550", 23, -1},
    {"interpark_mj430", 24, -1},
    {"futura", 25, -1},
    {"hooge 05_53", 26, -1},
    {"arial narrow", 27, -1},
    {"arial black", 28, -1},
    {"hy\xEA\xB2\xAC\xEA\xB3\xA0\xEB\x94\x95", 29, -1},
    {"hy\xED\x97\xA4\xEB\x93\x9C\xEB\x9D\xBC\xEC\x9D\xB8m", 29, -1},
    {"hygothic-extra", 29, -1},
    {"calibri", 30, -1},
    {"cambria", 31, -1},
    {"constantia", 32, -1},
    {"georgia", 33, -1},
    {"helvetica", 34, -1},
    {"trebuchet ms", 35, -1},
    {"castellar", 36, -1},
    {"century schoolbook", 38, -1},
    {"lucida blackletter", 39, -1},
    {"\xEB\xAB\xBC\xEB\xB9\x84\xEC\x9A\xB0\xEC\x8A\xA4 bold", 40, -1},
    {"\xEB\xAB\xBC\xEB\xB9\x84\xEC\x9A\xB0\xEC\x8A\xA4 regular", 40, -1},
    {"ms pgothic", 41, -1},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", 41,
     -1},
    {"ms pmincho", 42, -1},
    {"lucida sans unicode", 43, -1},
    {"newbaskerville-roman", 44, -1},
    {"roboto", 45, -1},
    {"droid serif", 46, -1},
    {"droidserif-regular", 46, -1},
    {"android emoji", 47, -1},
    {"\xEB\x82\x98\xEB\x88\x94\xEA\xB3\xA0\xEB\x94\x95", 48, -1},
    {"\xEB\x82\x98\xEB\x88\x94\xEC\x86\x90\xEA\xB8\x80\xEC\x94\xA8 \xED\x8E\x9C", 49, -1},
    {"\xEC\x8B\x9C\xEC\x8A\xA4\xED\x85\x9C", 50, -1},
    {"zapfino", 51, -1},
    {"bodoni ornaments", 52, -1},
    {"arial rounded mt bold", 53, -1},
    {"bangla sangam mn", 54, -1},
    {"heiti tc", 55, -1},
    {"heiti sc", 55, -1},
    {"hiragino kaku gothic pron", 55, -1},
    {"avenir", 56, -1},
    {"avenir next", 56, -1},
    {"bradley hand", 57, -1},
    {"copperplate", 58, -1},
    {"apple sd gothic neo", 59, -1},
    {"avenir next condensed", 60, -1},
    {"euphemia ucas", 61, -1},
    {"gill sans", 62, -1},
    {"helvetica neue", 63, -1},
    {"hiragino mincho pro", 64, -1},
    {"angsana new", 65, -1},
    {"arial unicode ms", 66, -1},
    {"courier new", 100, 3},
    {"courier", 100, -1},
    {"lucida console", 100, -1},
    {"\xEB\xB0\x94\xED\x83\x95\xEC\xB2\xB4", 101, -1},
    {"\xEA\xB5\xB4\xEB\xA6\xBC\xEC\xB2\xB4", 102, -1},
    {"\xEA\xB6\x81\xEC\x84\x9C\xEC\xB2\xB4", 103, -1},
    {"\xEB\x8F\x8B\xEC\x9B\x80\xEC\xB2\xB4", 104, -1},
    {"simsun", 105, -1},
    {"simhei", 105, -1},
    {"\xE5\xAE\x8B\xE4\xBD\x93", 105, -1},
    {"\xE9\xBB\x91\xE4\xBD\x93", 105, -1},
    {"motoyalmaru", 106, -1},
    {"wingdings", 107, -1},
    {"webdings", 108, -1},
};

// The table in UTF-16, converted once.
struct FamilyNameW {
  // Conversion is given room for 32 units, so a name added to kFamilies has to fit in that. The
  // length lets ClassifyFamily reject most entries without comparing units.
  uint16_t units[32];
  int32_t length;
};

// The table is filled on the first call and reused afterwards. Entry i here belongs to
// kFamilies[i]; ClassifyFamily relies on the shared index to fetch the code and substitute of a
// matched name.
const FamilyNameW* FamiliesW() {
  static FamilyNameW table[sizeof kFamilies / sizeof kFamilies[0]];
  static bool ready = false;
  if (!ready) {
    for (size_t i = 0; i < sizeof kFamilies / sizeof kFamilies[0]; ++i) {
      table[i].length =
          KrMultiByteToWideChar(kKrCodePageUtf8, kFamilies[i].name, -1, table[i].units, 32);
    }
    ready = true;
  }
  return table;
}

// Compares case-insensitively by lowering the name alone, so the tail must already be lower case.
// The end of the tail counts as a match even if the name goes on, which is why the caller compares
// lengths first. A count of 0 matches, as a one-unit name needs.
bool MatchTailW(const uint16_t* name, int32_t from, const uint16_t* tail, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    if (tail[k] == 0) return true;
    if (KrToLowerW(name[from + k]) != tail[k]) return false;
  }
  return true;
}

bool SameName(const char* a, const char* const* list, int n) {
  for (int i = 0; i < n; ++i) {
    if (std::strcmp(a, list[i]) == 0) return true;
  }
  return false;
}

const char kMsPGothic[] =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";

// Both ends of a range are included, so a single character is written as a pair of equal values.
bool InList(uint32_t c, const uint32_t (*ranges)[2], int n) {
  for (int i = 0; i < n; ++i) {
    if (c >= ranges[i][0] && c <= ranges[i][1]) return true;
  }
  return false;
}

// The matrix is in 16.16 fixed point: 0x10000 is 1 and 0x4000 is 0.25. Each point moves right by a
// quarter of its height, so a point 1000 units above the baseline shifts by 250 while the baseline
// itself stays put.
FT_Matrix Oblique() { return FT_Matrix{0x10000, 0x4000, 0, 0x10000}; }

// Windows names the charset variants of a family with a suffix ("Arial
// CYR", "Times New Roman Baltic", "Calibri CE") and draws them with the
// family: the name's length without such a suffix.
int32_t WithoutCharsetSuffix(const uint16_t* name, int32_t n) {
  static const char* const kSuffixes[] = {" CE", " CYR", " Greek", " TUR", " Baltic",
                                          " (Hebrew)", " (Arabic)", " (Vietnamese)"};
  auto lower = [](uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (const char* suffix : kSuffixes) {
    const int32_t k = static_cast<int32_t>(std::strlen(suffix));
    // Something must be left in front of the suffix, so a name that is nothing but a suffix stays
    // whole. The test also keeps a null name with length 0 from being read. "Arial CYR" has 9
    // units and the suffix 4, which leaves 5.
    if (n <= k) continue;
    bool same = true;
    for (int32_t i = 0; i < k && same; ++i) {
      same = lower(name[n - k + i]) == lower(static_cast<uint8_t>(suffix[i]));
    }
    if (same) return n - k;
  }
  return n;
}

// A face name that lists faces to try in turn ("Liberation Serif;Times New
// Roman", as office suites write them into metafiles): the first listed face
// the engine draws, else the first one named. Blanks around a name are not
// part of it. A name without ';' is taken whole.
void ListedFace(FontEngine* engine, const uint16_t** name, int32_t* n) {
  // The name and length are changed in place to a slice of the caller's buffer; nothing is copied,
  // so the slice lives as long as that buffer. If every listed part is blank, the name becomes
  // null with length 0.
  const uint16_t* s = *name;
  const int32_t count = *n;
  bool listed = false;
  for (int32_t i = 0; i < count && !listed; ++i) listed = s[i] == ';';
  if (!listed) return;
  const uint16_t* first = nullptr;
  int32_t firstLength = 0;
  // The bound is <= so that the part after the last ';' is visited even when it is empty. Once end
  // reaches count, at becomes count + 1 and the loop stops.
  for (int32_t at = 0; at <= count;) {
    int32_t end = at;
    while (end < count && s[end] != ';') ++end;
    int32_t b = at, e = end;
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    if (e > b) {
      if (first == nullptr) first = s + b, firstLength = e - b;
      uint8_t style = 0;
      // The suffixes are dropped just for this test. The slice handed back still carries them, so
      // that SetFaceName can strip them itself and pick up the style they ask for.
      const int32_t family = engine->WithoutStyleSuffix(s + b, WithoutCharsetSuffix(s + b, e - b), &style);
      char name8[514];
      FontUnicodeToName(s + b, family, name8, sizeof name8);
      if (engine->DrawsFamily(name8)) {
        *name = s + b;
        *n = e - b;
        return;
      }
    }
    at = end + 1;
  }
  *name = first;
  *n = firstLength;
}

}  // namespace

// Compares from the second unit of the name on; the first unit is not looked at and is the
// caller's to check. The tail is plain bytes in lower case, and its end counts as a match before
// count is used up.
bool FontEngine::MatchNameTail(const uint16_t* name, const char* tail, int32_t count) {
  if (count == 0) return true;
  for (int32_t k = 0; k < count; ++k) {
    if (tail[k] == 0) return true;
    if (KrToLowerW(name[1 + k]) != static_cast<uint8_t>(tail[k])) return false;
  }
  return true;
}

// Looks the name up in the family table and returns its code. Where nothing matches, the answer is
// the current familyCode, not 0, so callers that need to tell an unknown name apart set familyCode
// to 0 first. With select true the built-in face is chosen or dropped as well; with false no
// member is changed, which makes the call usable as a probe.
int32_t FontEngine::ClassifyFamily(const uint16_t* name, int32_t n, bool select) {
  int32_t answer = familyCode;
  int32_t substitute = -1;
  bool matched = false;
  if (name != nullptr && n > 0) {
    const uint16_t first = KrToLowerW(name[0]);
    const FamilyNameW* table = FamiliesW();
    const int count = static_cast<int>(sizeof kFamilies / sizeof kFamilies[0]);
    for (int i = 0; i < count && !matched; ++i) {
      const FamilyNameW& entry = table[i];
      // Length and lowered first unit must agree before the slower tests. The branches below
      // therefore need to look no further than the units from the second on.
      if (entry.length != n || entry.units[0] != first) continue;
      const char* written = kFamilies[i].name;
      bool ok = false;
      // Some first letters have branches that name the entries they accept. A new family that
      // falls into one of them, such as another seven-unit name starting with "c", is not matched
      // by its table entry alone and needs a case here too.
      if (first == 'n') {
        ok = n == 20 && std::strcmp(written, "newbaskerville-roman") == 0 &&
             MatchTailW(name, 1, entry.units + 1, n - 1);
      } else if (first == 'c' && n == 7) {
        // The second unit, and after "a" the third, are compared as written.
        if (name[1] == 'a' && name[2] == 'l') {
          ok = std::strcmp(written, "calibri") == 0 && MatchTailW(name, 3, entry.units + 3, 4);
        } else if (name[1] == 'a' && name[2] == 'm') {
          ok = std::strcmp(written, "cambria") == 0 && MatchTailW(name, 3, entry.units + 3, 4);
        } else if (name[1] == 'o') {
          ok = std::strcmp(written, "courier") == 0 && MatchTailW(name, 2, entry.units + 2, 5);
        }
      } else if (first == 'b' && n == 6) {
        const char* only = name[1] != 'a' ? "bodoni" : "batang";
        ok = std::strcmp(written, only) == 0 && MatchTailW(name, 1, entry.units + 1, n - 1);
      } else if (first == 'm' && n == 10) {
        // The second unit tells "matisseitc" from the two "ms" names, and the fifth tells those
        // apart: "g" in "ms pgothic", "m" in "ms pmincho". Otherwise the empty string is compared,
        // which equals no entry.
        const char* only = KrToLowerW(name[1]) == 'a'   ? "matisseitc"
                           : KrToLowerW(name[4]) == 'g' ? "ms pgothic"
                           : KrToLowerW(name[4]) == 'm' ? "ms pmincho"
                                                        : "";
        ok = std::strcmp(written, only) == 0 && MatchTailW(name, 1, entry.units + 1, n - 1);
      } else {
        ok = MatchTailW(name, 1, entry.units + 1, n - 1);
      }
      if (ok) {
        matched = true;
        answer = kFamilies[i].code;
        substitute = kFamilies[i].substitute;
      }
    }
  }
  if (select) {
    // A family can have a code and still no built-in face: "courier" has code 100 like "courier
    // new", but its substitute is -1, so the built-in face is switched off and the name's own
    // faces are used.
    if (matched && substitute != -1) {
      PickBuiltinFace(answer);
    } else {
      builtinIndex = -1;
      ResetStyleVariant();
    }
  }
  return answer;
}

// Maps a few names to the spelling used for the font lookups and copies the rest unchanged.
// "Wingdings" is accepted with either case of its first letter, but the other letters must be
// lower case. A result longer than the buffer is cut, and the output is always terminated; a null
// name gives an empty string.
void FontEngine::NormalizeFaceName(const char* name, char* out, int32_t outSize) {
  if (out == nullptr || outSize <= 0) return;
  out[0] = 0;
  if (name == nullptr) return;
  const char* result = name;
  if (std::strlen(name) == 9 && (name[0] == 'w' || name[0] == 'W') &&
      std::strcmp(name + 1, "ingdings") == 0) {
    result = "HYWingding";
  } else if (std::strcmp(name, kMsPGothic) == 0) {
    result = "MS PGothic";
  }
  std::strncpy(out, result, static_cast<size_t>(outSize - 1));
  out[outSize - 1] = 0;
}

// Pairs a name as documents write it with the family name a font file reports. It works in that
// one direction, with exact case, and expects a name that NormalizeFaceName has already been
// through.
bool FontEngine::IsKnownAlias(const char* normalized, const char* family) {
  if (normalized == nullptr || family == nullptr) return false;
  return (std::strcmp(normalized, "\xEB\xAB\xBC\xEB\xB9\x84\xEC\x9A\xB0\xEC\x8A\xA4 Regular") ==
              0 &&
          std::strcmp(family, "Moebius Korea") == 0) ||
         (std::strcmp(normalized, "\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95") == 0 &&
          std::strcmp(family, "Malgun Gothic") == 0) ||
         // The equation face: the STIX faces installed here.
         (std::strcmp(normalized, "STIX Math") == 0 && std::strcmp(family, "STIXGeneral") == 0);
}

// A face matches by alias, by family name or by style name, so a name equal to the face's style
// string is enough. Family and style may be null; the raw name is normalized here, so callers pass
// it as it stands.
bool FontEngine::FaceMatchesName(const char* name8, const char* family, const char* style) const {
  char normalized[514];
  NormalizeFaceName(name8, normalized, sizeof normalized);
  if (IsKnownAlias(normalized, family)) return true;
  if (family != nullptr && std::strcmp(normalized, family) == 0) return true;
  return style != nullptr && std::strcmp(normalized, style) == 0;
}

// Turns a family code into a slot of builtinFaces. Codes without a slot, and slots whose face was
// not loaded, both give -1, which the other methods read as no built-in face. The cached style
// variant is cleared because it was chosen for the previous family.
void FontEngine::PickBuiltinFace(int32_t code) {
  int32_t k = -1;
  switch (code) {
    case 4:
      k = 1;
      break;
    case 2:
      k = 5;
      break;
    case 3:
      k = 0;
      break;
    case 1:
      k = 7;
      break;
    case 6:
      k = 2;
      break;
    case 5:
      k = 4;
      break;
    case 8:
      k = 6;
      break;
    case 100:
      k = 3;
      break;
    default:
      break;
  }
  builtinIndex = static_cast<int8_t>(k != -1 && builtinFaces[k] != nullptr ? k : -1);
  ResetStyleVariant();
}

void FontEngine::ResetStyleVariant() {
  if (variantFace != -1) {
    // This repeats the condition under which BuiltinFaceForStyle slants serifBold in place of a
    // missing bold italic face. FreeType keeps a transform on the face until it is replaced, so
    // without this reset the next upright bold text would come out slanted.
    if (variantBold && variantItalic && serifBoldItalic == nullptr && serifBold != nullptr) {
      FT_Set_Transform(serifBold, nullptr, nullptr);
    }
  }
  variantBold = 0;
  variantItalic = 0;
  useTimesFull = 0;
  variantFace = -1;
}

// Tells whether the chosen built-in face is to draw c. It also rewrites useTimesFull on each call,
// which BuiltinFaceForStyle reads next, so a caller that merely wants the answer has to save and
// restore that flag, as LoadChar does.
bool FontEngine::BuiltinCovers(uint32_t c) {
  useTimesFull = 0;
  const int32_t k = builtinIndex;
  if (k == -1) return false;
  // These extra characters count for upright regular text in slots 0 to 4. For slot 0 they return
  // before timesFull is asked: U+011E in regular style stays with builtinFaces[0], while in bold
  // it goes on to the timesFull test below.
  if (k < 5 && !bold && !italic) {
    static const uint32_t kExtra[][2] = {
        {0xD3, 0xD3},     {0xC7, 0xC7},     {0xDC, 0xDC},     {0xD6, 0xD6},     {0xF6, 0xF6},
        {0xF3, 0xF3},     {0xFC, 0xFC},     {0xE7, 0xE7},     {0x010C, 0x010F}, {0x011A, 0x011B},
        {0x011E, 0x011F}, {0x0100, 0x0107}, {0x0110, 0x0113}, {0x0116, 0x0119}, {0x0128, 0x012B},
        {0x012E, 0x0131}, {0x2014, 0x2014}, {0x201E, 0x201E}};
    if (InList(c, kExtra, sizeof kExtra / sizeof kExtra[0])) return true;
  }
  // Any built-in face is taken to cover 0x20 to 0xFF. For slots 5 to 7 that is the whole coverage,
  // so a Hangul syllable in a Gulim run is left to the face search in FaceForChar.
  if (c >= 0x20 && c <= 0xFF) return true;
  switch (k) {
    case 0:
      // Outside the basic range slot 0 relies on timesFull, asked through its own character map.
      // The flag set here makes BuiltinFaceForStyle return that face for this character.
      if (timesFull != nullptr && FT_Get_Char_Index(timesFull, c) != 0) {
        useTimesFull = 1;
        return true;
      }
      return false;
    case 5:
    case 6:
    case 7:
      return false;
    case 1:
    case 3:
      return (c >= 0x20 && c <= 0x06FF) || (c >= 0xFB00 && c <= 0xFDFF) ||
             (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x2190 && c <= 0x2195);
    case 2:
      return (c >= 0x20 && c <= 0x06FF) || (c >= 0xFB00 && c <= 0xFDFF) ||
             (c >= 0xFE70 && c <= 0xFEFF);
    case 4:
      return (c >= 0x20 && c <= 0x04FF) || (c >= 0x1E00 && c <= 0x1EFF);
    default:
      return false;
  }
}

// Picks the built-in face for the current bold and italic flags and sets its size and rotation.
// BuiltinCovers must have run for the same character first, since useTimesFull steers the choice.
// Returns null when no slot is selected or neither the slot's face nor slot 0 is loaded.
FT_Face FontEngine::BuiltinFaceForStyle() {
  const int32_t k = builtinIndex;
  if (k < 0) return nullptr;
  FT_Face chosen = nullptr;
  // A styled variant already chosen for the same flags is reused, which skips the setup further
  // down. Other slots never get here, because variantFace is set for slot 0 alone and
  // PickBuiltinFace clears it.
  if (variantFace != -1 && variantBold == bold && variantItalic == italic) {
    if (useTimesFull) {
      chosen = timesFull;
    } else if (!bold) {
      chosen = !italic ? builtinFaces[0] : serifItalic;
    } else {
      chosen = italic && serifBoldItalic != nullptr ? serifBoldItalic : serifBold;
    }
  } else if (k != 0) {
    // Slots other than 0 hold one face each and ignore bold and italic here; FaceForChar looks for
    // a styled face of the family before it settles for this one.
    chosen = builtinFaces[k];
  } else {
    variantBold = bold;
    variantItalic = italic;
    variantFace = 0;
    if (useTimesFull) {
      chosen = timesFull != nullptr ? timesFull : builtinFaces[0];
    } else if (bold && italic && serifBoldItalic != nullptr) {
      chosen = serifBoldItalic;
    } else if (bold && serifBold != nullptr) {
      chosen = serifBold;
      if (italic) {
        FT_Matrix m = Oblique();
        FT_Set_Transform(chosen, &m, nullptr);
      }
    } else if (italic && serifItalic != nullptr) {
      chosen = serifItalic;
    } else {
      chosen = builtinFaces[0];
      // The regular face is not remembered as a variant, so this branch is taken anew on the next
      // call and ResetStyleVariant has no transform to undo.
      variantFace = -1;
    }
    if (chosen != builtinFaces[0]) FontSetSlotRender(chosen, renderFlag != 0);
  }
  if (chosen == nullptr) chosen = builtinFaces[k] != nullptr ? builtinFaces[k] : builtinFaces[0];
  if (chosen == nullptr) return nullptr;
  // Rotation is in degrees and the matrix in 16.16 fixed point. At 90 degrees upright text gets xx
  // = yy = 0, xy = -65536 and yx = 65536; for italic text xy is doubled to -131072.
  // FT_Set_Transform replaces the earlier matrix of the face and does not combine with it.
  if (rotation != 0) {
    const double r = rotation * M_PI / 180.0;
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(std::cos(r) * 65536.0);
    m.xy = static_cast<FT_Fixed>(-std::sin(r) * (italic ? 2.0 : 1.0) * 65536.0);
    m.yx = static_cast<FT_Fixed>(std::sin(r) * 65536.0);
    m.yy = static_cast<FT_Fixed>(std::cos(r) * 65536.0);
    FT_Set_Transform(chosen, &m, nullptr);
  }
  SetFacePixelSize(chosen);
  return chosen;
}

// The name tests of the measuring and drawing roads run for every character;
// the face name changes far more rarely, so its kinds are worked out when it
// is set (NoteFaceName) and only read here.
uint8_t FontEngine::NameKinds(const char* name) {
  static const char* const kSymbol[] = {"Symbol", "symbol"};
  static const char* const kWing[] = {"Wingdings",   "wingdings",   "Wingdings 2", "wingdings 2",
                                      "Wingdings 3", "wingdings 3", "Webdings",    "webdings"};
  static const char* const kWing23[] = {"Wingdings 2", "wingdings 2", "Wingdings 3", "wingdings 3"};
  static const char* const kWeb[] = {"Webdings", "webdings"};
  const char* const japanese[] = {"MS PMincho", kMsPGothic};
  // The kinds are bits and can overlap: "Wingdings 2" sets both kNameWing and kNameWing23, and
  // "Webdings" sets kNameWing and kNameWebdings. Code that tests kNameWing therefore sees all of
  // these names.
  uint8_t kinds = 0;
  if (SameName(name, kSymbol, 2)) kinds |= kNameSymbol;
  if (SameName(name, kWing, 8)) kinds |= kNameWing;
  if (SameName(name, kWing23, 4)) kinds |= kNameWing23;
  if (SameName(name, kWeb, 2)) kinds |= kNameWebdings;
  if (SameName(name, japanese, 2)) kinds |= kNameJapaneseProportional;
  if (name != nullptr && (KrFontFamilyEquals(name, "Monotype Sorts") || KrFontFamilyEquals(name, "Zapf Dingbats") ||
                          KrFontFamilyEquals(name, "ITC Zapf Dingbats"))) {
    kinds |= kNameDingbats;
  }
  // Latin here means a non-empty name whose bytes are all below 0x80. One Korean letter in the
  // UTF-8 name clears it, and FallbackFace then starts its search at the Korean face.
  bool latin = name != nullptr && name[0] != 0;
  for (const char* p = name; latin && *p != 0; ++p) latin = static_cast<uint8_t>(*p) < 0x80;
  if (latin) kinds |= kNameLatin;
  return kinds;
}

// Has to run whenever faceName changes, since the per-character tests read the stored bits and not
// the name. resolvedIsFaceName records whether the tables of ResolveNameFaces still belong to the
// current name; FaceForChar resolves again where they do not.
void FontEngine::NoteFaceName() {
  faceNameKinds = NameKinds(faceName);
  resolvedIsFaceName = std::strcmp(resolvedName, faceName) == 0;
}

// Returns 1 for the Symbol names, 2 for the Wingdings and Webdings names or family code 107, and 0
// for ordinary text. FaceForChar uses it to prefer a symbol face, and LoadChar to move character
// codes into the private-use range.
int32_t FontEngine::SymbolKind() const {
  if (faceNameKinds & kNameSymbol) return 1;
  if ((faceNameKinds & kNameWing) || familyCode == 107) return 2;
  return 0;
}

bool FontEngine::IsWingdings23Name() const { return (faceNameKinds & kNameWing23) != 0; }

bool FontEngine::IsWebdingsName() const { return (faceNameKinds & kNameWebdings) != 0; }

// Two codes are moved, 0x23 to 225 and 0xA4 to 112, and just for the Wingdings 2 and 3 names; any
// other character or name passes through unchanged.
uint32_t FontEngine::RemapWingdings23(uint32_t c) const {
  if (!IsWingdings23Name()) return c;
  if (c == 0x23) return 225;
  if (c == 0xA4) return 112;
  return c;
}

bool FontEngine::IsJapaneseProportionalFace() const {
  return (faceNameKinds & kNameJapaneseProportional) != 0;
}

// Sets the face from a UTF-16 name and returns its family code. The name is narrowed in a fixed
// order: one entry of a list, then without its charset suffix, then without its style suffix. So
// "Arial Bold CYR" first becomes "Arial Bold" and then "Arial" with the bold bit. What is stored
// and compared later is the narrowed name.
int32_t FontEngine::SetFaceName(const uint16_t* name, int32_t n) {
  if (name == nullptr || n < 0) n = 0;
  ListedFace(this, &name, &n);
  // A family's charset variant ("Arial CYR", "Calibri CE") is the family.
  n = WithoutCharsetSuffix(name, n);
  uint8_t style = 0;
  n = WithoutStyleSuffix(name, n, &style);
  const bool same = faceNameW != nullptr && faceNameWLength == n &&
                    (n == 0 || std::memcmp(faceNameW, name, static_cast<size_t>(n) * 2) == 0);
  // A heavy family drawn by a stand-in of ordinary weight is bold, as the
  // name of its bold face would be.
  if (!same) heavyName = IsHeavyStandInName(name, n) ? 1 : 0;
  if (heavyName) style |= 1;
  // Done before the early return for an unchanged name, because going from "Arial" to "Arial Bold"
  // changes nothing but the style. The style in force is what was asked for or what the name
  // carries, so a setter is called just where that result differs from the current flag.
  if (style != nameStyle) {
    nameStyle = style;
    if (bold != (askedBold != 0 || (style & 1) != 0)) SetBold(askedBold);
    if (italic != (askedItalic != 0 || (style & 2) != 0)) SetItalic(askedItalic);
  }
  if (same) return familyCode;
  // Room for n units and a terminator, two bytes each. The old copy is freed after the new one is
  // complete; if the allocation fails, the old copy and its length stay together and the new name
  // is still applied below.
  auto* copy = static_cast<uint16_t*>(FontTryAuxAlloc((n + 1) * 2));
  if (copy != nullptr) {
    if (n > 0) std::memcpy(copy, name, static_cast<size_t>(n) * 2);
    copy[n] = 0;
    FontAuxFree(faceNameW);
    faceNameW = copy;
    faceNameWLength = n;
  }
  if (n > 0) {
    char converted[514];
    FontUnicodeToName(name, n, converted, sizeof converted);
    if (std::strcmp(converted, faceName) != 0) {
      std::memcpy(faceName, converted, sizeof faceName);
      NoteFaceName();
      // Cleared before ClassifyFamily runs, which would otherwise return the code of the previous
      // family for a name it does not know.
      familyCode = 0;
      cachedRatio = 0;
      nameFaceIndex = 0;
      ResolveNameFaces();
      for (int32_t i = 0; i < faceCount; ++i) {
        if (nameMatch[i]) {
          nameFaceIndex = i;
          break;
        }
      }
    }
    familyCode = static_cast<int16_t>(ClassifyFamily(name, n, true));
    // A family missing from the table may still be measured like a known one through the font that
    // stands in for it. This sets the code alone; the built-in face stays off, since the lookup
    // there does not select.
    if (familyCode == 0) familyCode = static_cast<int16_t>(StandInFamilyCode());
    return familyCode;
  }
  familyCode = 0;
  cachedRatio = 0;
  builtinIndex = -1;
  return 0;
}

// Returns the length without a trailing style word and reports the style as bits: 1 bold, 2
// italic. "Arial Bold Italic" has 17 units and loses 12, which leaves "Arial" and style 3. The
// combined words come first in the table, as " italic" would otherwise match this name and leave
// "Arial Bold".
int32_t FontEngine::WithoutStyleSuffix(const uint16_t* name, int32_t n, uint8_t* style) {
  *style = 0;
  static const struct {
    const char* word;
    uint8_t style;
  } kWords[] = {{" bold italic", 3}, {" bolditalic", 3}, {" bold", 1}, {" italic", 2}};
  auto lower = [](uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (const auto& w : kWords) {
    const int32_t k = static_cast<int32_t>(std::strlen(w.word));
    if (n <= k + 1) continue;
    bool same = true;
    for (int32_t i = 0; i < k && same; ++i) same = lower(name[n - k + i]) == static_cast<uint8_t>(w.word[i]);
    if (!same) continue;
    // Only where the whole name is no family of its own ("Arial Rounded MT
    // Bold") and the rest is one the engine draws.
    char whole[514], rest[514];
    FontUnicodeToName(name, n, whole, sizeof whole);
    FontUnicodeToName(name, n - k, rest, sizeof rest);
    // The first word that matches decides. If the shortened name is not one the engine draws, the
    // full name is kept with style 0 and no shorter word is tried.
    if (DrawsFamily(whole) || !DrawsFamily(rest)) return n;
    *style = w.style;
    return n - k;
  }
  return n;
}

bool FontEngine::IsHeavyStandInName(const uint16_t* name, int32_t n) {
  if (name == nullptr || n <= 0) return false;
  char name8[514], normalized[514];
  FontUnicodeToName(name, n, name8, sizeof name8);
  NormalizeFaceName(name8, normalized, sizeof normalized);
  if (!KrFontStandInIsHeavy(normalized)) return false;
  // The family itself, where installed, draws its own weight.
  for (int32_t i = 0; i < faceCount; ++i) {
    if (faceState[i] != kFaceBroken && FaceMatchesName(name8, FaceFamilyName(i), FaceStyleName(i))) {
      return false;
    }
  }
  return true;
}

int32_t FontEngine::StandInFamilyCode() {
  char normalized[514];
  NormalizeFaceName(faceName, normalized, sizeof normalized);
  const char* standIn = KrFontStandInFor(normalized);
  // A document may name the stand-in face itself (files saved where only
  // the stand-ins are installed): it measures as the family it stands in
  // for, whose advances are its own. A face that only looks like the
  // families it stands in for (DejaVu Sans for Verdana) was laid out with
  // its own advances, and measures with them as an unclassified face does.
  if (standIn == nullptr && KrFontStandInSourceOf(normalized, 0) != nullptr) {
    if (KrFontStandInIsLookAlike(normalized)) return 0;
    standIn = normalized;
  }
  if (standIn == nullptr) return 0;
  const int16_t saved = familyCode;
  int32_t code = 0;
  uint16_t units[257];
  for (int32_t k = 0; code == 0; ++k) {
    const char* source = KrFontStandInSourceOf(standIn, k);
    if (source == nullptr) break;
    familyCode = 0;
    code = ClassifyFamily(units, FontNameToUnicode(source, units, 257), false);
  }
  familyCode = saved;
  // The East Asian width class says nothing of the Latin widths of the
  // faces that stand in for its families, and a symbol class would remap
  // the name's characters.
  return (code >= 1 && code <= 66) || (code >= 100 && code <= 104) || code == 106 ? code : 0;
}

bool FontEngine::DrawsFamily(const char* name8) {
  if (name8 == nullptr || name8[0] == 0) return false;
  char normalized[514];
  NormalizeFaceName(name8, normalized, sizeof normalized);
  if (KrFontStandInFor(normalized) != nullptr) return true;
  // The symbol names map their characters to the engine's symbol faces.
  if ((NameKinds(name8) & (kNameSymbol | kNameWing | kNameWebdings)) != 0) return true;
  for (int32_t i = 0; i < faceCount; ++i) {
    if (faceState[i] != kFaceBroken && FaceMatchesName(name8, FaceFamilyName(i), FaceStyleName(i))) {
      return true;
    }
  }
  uint16_t units[257];
  const int16_t saved = familyCode;
  familyCode = 0;
  const int32_t code = ClassifyFamily(units, FontNameToUnicode(name8, units, 257), false);
  familyCode = saved;
  return code != 0;
}

// Sizes below 1 are raised to 1, also after halving: 25 by 24 becomes 12 by 12, and 1 stays 1.
// Faces are shared between uses of different size, so each use sets its size; the test against the
// current ppem avoids setting it again for every character of a run.
void FontEngine::SetFacePixelSize(FT_Face face, bool halved) {
  if (face == nullptr) return;
  FT_UInt w = static_cast<FT_UInt>(pixelWidth > 0 ? pixelWidth : 1);
  FT_UInt h = static_cast<FT_UInt>(pixelHeight > 0 ? pixelHeight : 1);
  if (halved) {
    w = w / 2 > 0 ? w / 2 : 1;
    h = h / 2 > 0 ? h / 2 : 1;
  }
  if (face->size != nullptr && face->size->metrics.x_ppem == w && face->size->metrics.y_ppem == h) {
    return;
  }
  FT_Set_Pixel_Sizes(face, w, h);
}

// The style flags, or the style's name where a face's flags say less (some
// bold faces mark themselves regular in their OS/2 table).
bool FontEngine::IsBoldFace(FT_Face face) {
  if (face == nullptr) return false;
  if ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0) return true;
  return face->style_name != nullptr && std::strstr(face->style_name, "Bold") != nullptr;
}

bool FontEngine::IsItalicFace(FT_Face face) {
  if (face == nullptr) return false;
  if ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) return true;
  // An oblique face counts as italic. The style name is searched with exact case, anywhere in the
  // string.
  return face->style_name != nullptr && (std::strstr(face->style_name, "Italic") != nullptr ||
                                         std::strstr(face->style_name, "Oblique") != nullptr);
}

// Finds the faces for faceName once, so that the per-character code can pick by style. nameFaces
// holds the first usable face for each pair of style bits, cachedFaceIndex the first match of any
// style, and -1 means none. An empty name leaves everything cleared.
void FontEngine::ResolveNameFaces() {
  std::memcpy(resolvedName, faceName, sizeof resolvedName);
  resolvedIsFaceName = 1;
  for (int16_t& f : nameFaces) f = -1;
  std::memset(nameMatch, 0, sizeof nameMatch);
  cachedFaceIndex = -1;
  cacheValid = 0;
  nameInstalled = 0;
  if (faceName[0] == 0) return;
  // The family itself where installed; else the family standing in for it.
  char normalized[514];
  NormalizeFaceName(faceName, normalized, sizeof normalized);
  const char* standIn = KrFontStandInFor(normalized);
  for (int pass = 0; pass < 2 && cachedFaceIndex == -1; ++pass) {
    if (pass == 1 && standIn == nullptr) break;
    for (int32_t i = 0; i < faceCount; ++i) {
      const char* family = FaceFamilyName(i);
      const bool matches = pass == 0 ? FaceMatchesName(faceName, family, FaceStyleName(i))
                                     : KrFontFamilyEquals(family, standIn);
      if (!matches || faceState[i] == kFaceBroken) continue;
      nameMatch[i] = 1;
      const int style = FaceStyle(i);
      if (nameFaces[style] == -1) nameFaces[style] = static_cast<int16_t>(i);
      if (cachedFaceIndex == -1) cachedFaceIndex = i;
    }
    if (pass == 0 && cachedFaceIndex != -1) nameInstalled = 1;
  }
  cacheValid = cachedFaceIndex != -1;
}

// Returns an index into faces, or -1 if the name has no face at all, which callers must check. The
// result may lack the style: bold with no bold face gives the regular one, and regular with just a
// bold face installed gives that through cachedFaceIndex.
int32_t FontEngine::NameFaceForStyle(int32_t style) const {
  if (nameFaces[style & 3] != -1) return nameFaces[style & 3];
  // Bold italic without such a face: the bold face (slanted), else the
  // italic one (emboldened).
  if (style == 3 && nameFaces[1] != -1) return nameFaces[1];
  if (style == 3 && nameFaces[2] != -1) return nameFaces[2];
  return nameFaces[0] != -1 ? nameFaces[0] : cachedFaceIndex;
}

bool FontEngine::BuiltinLacksStyle() const {
  if (!bold && !italic) return false;
  // Slot 0 is the one built-in family with separate styled faces, and timesFull is a single face.
  // Bold italic without serifBoldItalic also counts as lacking, so FaceForChar tries the family's
  // own styled face before a slanted serifBold.
  if (builtinIndex != 0 || useTimesFull) return true;
  const FT_Face own = bold && italic ? serifBoldItalic : bold ? serifBold : serifItalic;
  return own == nullptr;
}

// Picks the face that draws c, in this order: the built-in substitute, the faces of the name, the
// fallback search, and last a default face that may have no glyph. outFound becomes 0 in that last
// case. The call also sets loadFlags, lastFaceBuiltin and baselineOffset for this character, and
// returns null if there is no face to offer.
FT_Face FontEngine::FaceForChar(uint32_t c, int32_t* outIndex, int32_t* outFound) {
  int32_t dummyIndex = 0, dummyFound = 0;
  if (outIndex == nullptr) outIndex = &dummyIndex;
  if (outFound == nullptr) outFound = &dummyFound;
  *outIndex = firstHostFace;
  *outFound = 1;
  loadFlags = FT_LOAD_RENDER | FT_LOAD_NO_HINTING;
  FT_Face face = nullptr;
  const int32_t style = (bold ? 1 : 0) | (italic ? 2 : 0);
  lastFaceBuiltin = 0;
  if (BuiltinCovers(c)) {
    // A bold or italic run of a substitute without faces of that style draws
    // with the family's own face of the style where the table holds one.
    if (BuiltinLacksStyle()) {
      if (!resolvedIsFaceName) ResolveNameFaces();
      const int32_t i = NameFaceForStyle(style);
      // Sharing one wanted style bit is enough, so a bold face serves a bold italic run. A regular
      // face is refused here, as it would be no better than the substitute.
      if (i >= 0 && (FaceStyle(i) & style) != 0 && FaceMaps(i, c, false)) {
        face = faces[i];
        *outIndex = i;
      }
    }
    if (face == nullptr) {
      face = BuiltinFaceForStyle();
      lastFaceBuiltin = face != nullptr;
    }
  }
  // Reached when the built-in face does not cover c, and also when it covers c but could not be
  // supplied.
  if (face == nullptr) {
    if (faceCount == 0) return nullptr;
    // firstHostFace can equal faceCount when there are no host faces; the first face then stands
    // in, which keeps the index valid.
    const int32_t provisional = firstHostFace < faceCount ? firstHostFace : 0;
    face = Face(provisional);
    *outIndex = provisional;
    if (face == nullptr) return nullptr;
    // With a single face there is nothing to choose, so it is used without asking whether it maps
    // c, and outFound stays 1.
    bool taken = faceCount == 1;
    const int32_t s = SymbolKind();
    if (!taken) {
      if (!resolvedIsFaceName) ResolveNameFaces();
      int32_t i = NameFaceForStyle(style);
      // The compiled-in symbol faces come before every host face.
      if (s == 1 && symbolFaceIndex != -1 && (i == -1 || i > symbolFaceIndex)) i = symbolFaceIndex;
      if (s == 2 && wingdingFaceIndex != -1 && (i == -1 || i > wingdingFaceIndex)) {
        i = wingdingFaceIndex;
      }
      // The symbol faces take the symbol codes; another character of a
      // symbol-named run (a dash, a Greek letter written as Unicode) the
      // face that maps it (it was drawn from the symbol face, which has
      // none, and left out).
      const bool symbolCode = c < 0x100 || (c >= 0xF000 && c <= 0xF0FF);
      // The dingbats faces take the symbol fonts' private-use codes of
      // their set at the codes their own table gives them.
      const bool dingbat = (faceNameKinds & kNameDingbats) != 0 && c >= 0xF020 && c <= 0xF0FF;
      // For a symbol font a code below 0x100 is accepted without a look at the character map.
      // LoadChar will turn it into a private-use code, 0x41 into 0xF041, so a test of the plain
      // code could wrongly refuse the face.
      if (i >= 0 && i < faceCount &&
          (s == 1 || s == 2 ? Face(i) != nullptr && (symbolCode || FaceMaps(i, c, false))
                            : FaceMaps(i, c, false) || (dingbat && FaceMaps(i, c - 0xF000, false)))) {
        face = faces[i];
        *outIndex = i;
        taken = true;
      }
    }
    if (!taken) {
      // Fallback in the list's order: the first face that maps c.
      *outFound = 0;
      const int32_t found = FallbackFace(c, style);
      if (found >= 0) {
        face = Face(found);
        *outIndex = found;
        *outFound = 1;
      } else {
        face = faces[provisional];
        *outIndex = provisional;
      }
    }
  }
  // 8.
  SetFacePixelSize(face, familyCode == 51 && c >= 0x20 && c <= 0xFF);
  // 9. Every face shares the default face's baseline.
  if (faceCount > firstHostFace && faces[firstHostFace] != nullptr &&
      faces[firstHostFace]->size != nullptr) {
    // FreeType metrics are in 1/64 pixel, with the descender below the baseline negative; adding
    // 32 before the shift rounds. With p = 20 the first term is (185 + 32) >> 6 = 3, and a
    // descender of -256 gives (32 + 256) >> 6 = 4, so the offset is -1. The chosen face must have
    // its size by now, because the descender scales with it.
    const int32_t p = faces[firstHostFace]->size->metrics.x_ppem;
    const int32_t d =
        face->size != nullptr ? static_cast<int32_t>(face->size->metrics.descender) : 0;
    baselineOffset = ((1856 * p / 200 + 32) >> 6) - ((32 - d) >> 6);
  }
  return face;
}

int32_t FontEngine::FallbackFace(uint32_t c, int32_t style) {
  // The letters of the alphabetic scripts and their punctuation, in a
  // family named in Latin letters, try the host's faces first (an unknown
  // Latin family was drawn in the Korean face, without its bold); every
  // other character the compiled-in Korean face first, whose symbols have
  // the full-width advances that East Asian text measures with.
  const bool alphabetic = c < 0x2100 && (c < 0x1100 || c > 0x11FF) && c != 0x2010 &&
                          c != 0x2015 && c != 0x2025 && c != 0x2030 && c != 0x203B;
  const bool korean = !alphabetic || (faceNameKinds & kNameLatin) == 0 || firstHostFace >= faceCount;
  const int32_t start = koreanFaceIndex != -1 && korean ? koreanFaceIndex : firstHostFace;
  // Remembered per character and start: which face (if any) maps it does
  // not depend on the face name otherwise, and the scan touches every face.
  if (fallbackMemo == nullptr) {
    fallbackMemo = static_cast<FallbackSlot*>(
        FontTryAuxAlloc(static_cast<int32_t>(sizeof(FallbackSlot) * kFallbackSlots)));
    if (fallbackMemo != nullptr) std::memset(fallbackMemo, 0, sizeof(FallbackSlot) * kFallbackSlots);
  }
  // One character can be remembered for both starting points: the lowest bit of the key says
  // which, so 0x41 gives 130 for the host faces and 131 for the Korean one before the modulo.
  // Different characters may share a slot, in which case the later one overwrites the earlier.
  FallbackSlot* slot =
      fallbackMemo != nullptr ? &fallbackMemo[(c * 2u + (start != firstHostFace)) % kFallbackSlots]
                              : nullptr;
  int32_t found = -1;
  // The stored key is checked in full because slots are shared. A changed faceCount makes an entry
  // stale, as a newly added face might map the character.
  if (slot != nullptr && slot->used && slot->c == c && slot->faces == faceCount &&
      slot->start == start) {
    found = slot->face;
  } else {
    ++fallbackScans;
    // The search runs from start to the end of the list and then wraps to the faces before start,
    // so each face is asked at most once and the order decides between several that map c.
    for (int32_t i = start; i < faceCount && found == -1; ++i) {
      if (FaceMaps(i, c, true)) found = i;
    }
    for (int32_t i = 0; found == -1 && i < start; ++i) {
      if (FaceMaps(i, c, true)) found = i;
    }
    if (slot != nullptr) {
      slot->c = c;
      // A result of -1 is stored too, so a character that no face maps does not cost a full scan
      // each time it appears.
      slot->face = static_cast<int16_t>(found);
      slot->faces = static_cast<int16_t>(faceCount);
      slot->start = static_cast<int16_t>(start);
      // -2 means the styled face has not been looked up yet; it differs from any index that can be
      // stored there. The lookup below fills the entry for a style when that style is first
      // needed.
      for (int16_t& k : slot->styled) k = -2;
      slot->used = 1;
    }
  }
  if (found < 0) return -1;
  // Of the family found, the face of the run's style where it has one.
  const bool remembered = slot != nullptr && slot->used && slot->c == c && slot->start == start;
  int32_t styled = remembered ? slot->styled[style & 3] : -2;
  if (styled == -2) {
    styled = found;
    const char* foundFamily = FaceFamilyName(found);
    // For a regular run the loop does not start and the face found is kept. Otherwise another face
    // is taken just if its family name is identical, its style is exactly the one wanted and it
    // maps c.
    for (int32_t i = 0; (style & 3) != 0 && foundFamily != nullptr && i < faceCount; ++i) {
      const char* family = FaceFamilyName(i);
      if (i == found || family == nullptr || std::strcmp(family, foundFamily) != 0) continue;
      if (FaceStyle(i) == (style & 3) && FaceMaps(i, c, false)) {
        styled = i;
        break;
      }
    }
    if (remembered) slot->styled[style & 3] = static_cast<int16_t>(styled);
  }
  // If the styled face cannot be provided, the one found first is used, so a missing style never
  // costs the character.
  return Face(styled) != nullptr ? styled : found;
}

// Loads a glyph by character code or by glyph index and thickens it where the face is marked for
// artificial bold. Returns FreeType's error code, 0 on success.
FT_Error FontEngine::LoadGlyphInto(FT_Face face, uint32_t code, int32_t flags, bool byChar) {
  const bool emboldened = FontSlotBold(face);
  const bool render = (flags & FT_LOAD_RENDER) != 0;
  // The outline has to be thickened before it is turned into pixels, so rendering is held back
  // here and done at the end if the caller asked for it.
  const int32_t loadWith = emboldened ? (flags & ~FT_LOAD_RENDER) : flags;
  FT_Error error =
      byChar ? FT_Load_Char(face, code, loadWith) : FT_Load_Glyph(face, code, loadWith);
  if (error != 0 || !emboldened) return error;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The strength FreeType's own emboldening uses: 1/24 em.
    FT_Pos strength = face->size != nullptr ? face->size->metrics.x_ppem * 64 / 24 : 0;
    // The strength is in 1/64 pixel: 24 ppem gives 64, one whole pixel. Below 12 ppem the result
    // would drop under half a pixel, so 32 is the least used.
    if (strength < 32) strength = 32;
    FT_Outline_Embolden(&slot->outline, strength);
    // The advance and width grow with the outline, so that the next glyph does not run into the
    // thickened one. A glyph stored as a bitmap skips this block and keeps its weight and advance.
    slot->advance.x += strength;
    slot->metrics.width += strength;
    slot->metrics.horiAdvance += strength;
  }
  if (render && slot->format != FT_GLYPH_FORMAT_BITMAP) {
    error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
  }
  return error;
}

// Loads c from a face chosen by FaceForChar, with index as that face's place in the list. Returns
// 0 on success and -1 for a null face, a missing glyph or a failed load. The code looked up may
// differ from c, depending on the face's character map and the kind of name.
int32_t FontEngine::LoadChar(FT_Face face, uint32_t c, int32_t flags, int32_t index) {
  if (face == nullptr) return -1;
  uint32_t code = c;
  // BuiltinCovers overwrites useTimesFull, so the value left by the face selection is put back
  // after the call.
  const uint8_t savedTimes = useTimesFull;
  const bool covered = BuiltinCovers(c);
  useTimesFull = savedTimes;
  // Characters covered by the built-in face keep their plain code. The index is checked against
  // the face as well, so that a character map is chosen just for the face it was recorded for.
  if (!covered && index >= 0 && index < faceCount && face == faces[index]) {
    const int m = charmapIndex[index];
    if (m < face->num_charmaps && FT_Set_Charmap(face, face->charmaps[m]) == 0) {
      const FT_Encoding enc = face->charmap->encoding;
      const int32_t s = SymbolKind();
      // Symbol fonts keep their glyphs at 0xF000 plus the byte code, so 0x41 is looked up as
      // 0xF041. A code already in that range is above 255 and is left as it is.
      if ((enc == FT_ENCODING_UNICODE || enc == FT_ENCODING_MS_SYMBOL) && (s == 1 || s == 2) &&
          c >= 33 && c <= 255) {
        code = c | 0xF000;
      } else if (enc == FT_ENCODING_WANSUNG && c > 128) {
        // A Wansung character map is indexed by the two-byte code, first byte high: bytes B0 and
        // A1 give 0xB0A1. If the conversion fails, the code stays as c.
        const uint16_t unit = static_cast<uint16_t>(c);
        char bytes[4] = {};
        if (KrWideCharToMultiByte(kFontWansungCodePage, &unit, 1, bytes, 4) > 0) {
          code = static_cast<uint8_t>(bytes[0]) * 256u + static_cast<uint8_t>(bytes[1]);
        }
      }
    }
  }
  // A dingbats face may hold its glyphs at the plain codes, so a private-use code without a glyph
  // is tried again 0xF000 lower, 0xF041 as 0x41. This matches the dingbat test in FaceForChar,
  // which accepts a face on the strength of the lower code.
  if (FT_Get_Char_Index(face, code) == 0 && (faceNameKinds & kNameDingbats) != 0 && code >= 0xF020 &&
      code <= 0xF0FF) {
    code -= 0xF000;
  }
  // Glyph index 0 is the font's missing-glyph shape. Failing here lets the caller know the
  // character is absent, where loading it would draw a placeholder box.
  if (FT_Get_Char_Index(face, code) == 0) return -1;
  return LoadGlyphInto(face, code, flags, true) != 0 ? -1 : 0;
}
