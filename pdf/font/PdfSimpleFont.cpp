/*
 * Turns the dictionary of a font with one-byte codes into 256-entry tables of glyph names, widths
 * and Unicode values. The constructor does the work in a fixed order: name and descriptor, program
 * file, encoding, then Unicode values and widths, which both read the finished glyph names. Text
 * is afterwards decoded from the tables alone. To draw with a program's glyphs, getCodeToGIDMap
 * combines the same names with the program's character maps. Names may be borrowed from constant
 * tables or owned by the font, and m_encFree records which.
 */
#include "pdf/font/PdfSimpleFont.h"

#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/font/PdfCharNames.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfFontList.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfSettings.h"
#include "pdf/font/PdfToUnicodeMap.h"

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Names such as "A1" or "gA3": two hex digits (one of them a letter),
// optionally after one letter.
bool LooksHex(const char* n) {
  // At least one letter A to F is required because "12" could as well be decimal. "A1" and "gA3"
  // pass; "g12" does not.
  size_t len = std::strlen(n);
  const char* d = n;
  if (len == 3 && ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= 'A' && n[0] <= 'Z'))) {
    d = n + 1;
  } else if (len != 2) {
    return false;
  }
  return IsHexDigit(d[0]) && IsHexDigit(d[1]) && (IsHexLetter(d[0]) || IsHexLetter(d[1]));
}

}  // namespace

PdfSimpleFont::PdfSimpleFont(PdfXRef* xref, const char* tag, int32_t num, int32_t gen,
                             PdfString* name, int32_t type, PdfDict* fontDict)
    : PdfFont(tag, num, gen, name) {
  m_type = type;
  // The tables and the two objects below are set before the first return, since the destructor
  // reads them even when construction stops early.
  for (int32_t i = 0; i < 256; ++i) {
    m_enc[i] = nullptr;
    m_encFree[i] = 0;
    m_widths[i] = 0;
  }
  m_charProcs.initNull();
  m_resources.initNull();
  if (m_tag == nullptr) {
    PdfSetError(-1);
    return;
  }

  // 1-2: aliases, then the standard 14.
  if (m_name != nullptr) {
    if (const char* alias = PdfLookupFontAlias(m_name->getCString())) {
      PdfString* n = new PdfString(alias);
      if (n != nullptr) m_name = n;
    }
  }
  // Looked up after the alias step, so a font whose alias is a standard name counts as that
  // standard font from here on.
  int32_t builtin = PdfSettings::findStdFont(m_name != nullptr ? m_name->getCString() : nullptr);
  if (builtin >= 0) {
    const PdfStdFontMetrics& f = PdfSettings::stdFont(builtin);
    m_ascent = f.ascent * 0.001f;
    m_descent = f.descent * 0.001f;
    for (int k = 0; k < 4; ++k) m_fontBBox[k] = f.bbox[k] * 0.001f;
  }
  readFontDescriptor(xref, fontDict);
  // Without an embedded program the standard metrics are put back, so they win over whatever the
  // descriptor supplied. With one, the values set before the descriptor was read serve only as
  // defaults.
  if (builtin >= 0 && m_embFontNum < 0) {
    const PdfStdFontMetrics& f = PdfSettings::stdFont(builtin);
    m_ascent = f.ascent * 0.001f;
    m_descent = f.descent * 0.001f;
    for (int k = 0; k < 4; ++k) m_fontBBox[k] = f.bbox[k] * 0.001f;
  }

  // 3: the font's own file in the font folders, when the host names any.
  findExtFontFile();

  // 4-5: font matrix; Type3 box, glyph procedures and resources.
  PdfObject obj;
  if (fontDict->lookup("FontMatrix", &obj)->isArray()) {
    for (int32_t i = 0; i < 6 && i < obj.array->getLength(); ++i) {
      PdfObject v;
      // An element that is absent or not a number leaves the matrix entry as it was.
      if (obj.array->get(i, &v)->isNum()) m_fontMatrix[i] = float(v.getNum());
      v.free();
    }
  }
  obj.free();
  if (m_type == fontType3) {
    m_xref = xref;
    if (fontDict->lookup("FontBBox", &obj)->isArray()) {
      for (int32_t i = 0; i < 4 && i < obj.array->getLength(); ++i) {
        PdfObject v;
        if (obj.array->get(i, &v)->isNum()) m_fontBBox[i] = float(v.getNum());
        v.free();
      }
    }
    obj.free();
    if (!fontDict->lookup("CharProcs", &m_charProcs)->isDict()) m_charProcs.free();
    if (!fontDict->lookup("Resources", &m_resources)->isDict()) m_resources.free();
  }

  // 6: base encoding.
  const char* const* base = nullptr;
  PdfObject enc;
  fontDict->lookup("Encoding", &enc);
  PdfObject baseName;
  if (enc.isName()) {
    enc.copy(&baseName);
  } else if (enc.isDict()) {
    enc.dict->lookup("BaseEncoding", &baseName);
  }
  // Only these three names set a base. With another name base stays null, so the program's own
  // encoding or a default can still fill it.
  if (baseName.isName("MacRomanEncoding") || baseName.isName("MacExpertEncoding") ||
      baseName.isName("WinAnsiEncoding")) {
    base = PdfSettings::getEncoding(baseName.name);
    m_macRomanBase = baseName.isName("MacRomanEncoding");
    m_hasEncoding = true;
  }
  baseName.free();

  // 7: the program's own encoding (Type1 and CFF programs).
  if ((m_type == fontType1 || m_type == fontType1C) &&
      (m_extFontFile != nullptr || m_embFontNum >= 0)) {
    // Runs even when a base is already known, because it also loads the program into m_program.
    readProgramEncoding(xref, &base);
  }

  // 8-9: default base encoding.
  if (base == nullptr) {
    // Index 8 is Symbol and 13 ZapfDingbats, whose glyph names are not those of the standard
    // encoding.
    if (builtin >= 0 && m_embFontNum < 0) {
      base = builtin == 8    ? kPdfSymbolEncoding
             : builtin == 13 ? kPdfZapfDingbatsEncoding
                             : kPdfStandardEncoding;
      m_hasEncoding = true;
    } else if (m_type == fontTrueType) {
      // m_hasEncoding is not set here, so unless Differences follow, getCodeToGIDMap goes by the
      // raw codes and not by these assumed names.
      base = kPdfWinAnsiEncoding;
    } else {
      base = kPdfStandardEncoding;
    }
  }
  for (int32_t c = 0; c < 256; ++c) {
    // Names taken from the program stay; only gaps are filled. These pointers belong to the base
    // table, so m_encFree remains 0.
    if (m_enc[c] == nullptr) m_enc[c] = base[c];
  }

  // 11: Differences.
  if (enc.isDict()) {
    PdfObject diffs;
    if (enc.dict->lookup("Differences", &diffs)->isArray()) {
      m_hasEncoding = m_hasDifferences = true;
      int32_t code = 0;
      for (int32_t i = 0; i < diffs.array->getLength(); ++i) {
        PdfObject e;
        diffs.array->get(i, &e);
        // A number sets the code and each name then takes the next one: [65 /A /B 200 /x] names
        // 65, 66 and 200. Names met while the code is outside 0..255 are skipped until another
        // number comes.
        if (e.isInt()) {
          code = e.intg;
        } else if (e.isName() && code >= 0 && code < 256) {
          char* copy = PdfMem::copyString(e.name);
          if (copy != nullptr) {
            // The code may already own a name, from the program or from an earlier entry for the
            // same code. The flag keeps names of the constant tables from being freed.
            if (m_encFree[code]) PdfMem::free(const_cast<char*>(m_enc[code]));
            m_enc[code] = copy;
            m_encFree[code] = 1;
          }
          ++code;
        }
        e.free();
      }
    }
    diffs.free();
  }
  enc.free();

  buildUnicode(xref, fontDict);
  readWidths(fontDict, builtin);

  // 16: the built-in program that draws a font without its own.
  m_substituted = builtin < 0;
  if (m_embFontNum < 0 && m_type != fontType3) {
    m_stdFont = drawingStdFont(builtin);
  }
  // Set as the last step, so the early return above never reaches it.
  m_ok = true;
}

PdfSimpleFont::~PdfSimpleFont() {
  for (int32_t c = 0; c < 256; ++c) {
    if (m_encFree[c]) PdfMem::free(const_cast<char*>(m_enc[c]));
  }
  // Drops only this font's reference; a map handed out by getToUnicode lives on until its holder
  // lets go.
  if (m_toUnicode != nullptr) m_toUnicode->decRefCnt();
  m_charProcs.free();
  m_resources.free();
  PdfFontProgram::release(m_program);
}

// Loads the font program and, if no base encoding is known yet, takes glyph names from it. When
// neither source yields a program, *base and m_program stay as they were and the constructor falls
// back to its defaults.
void PdfSimpleFont::readProgramEncoding(PdfXRef* xref, const char* const** base) {
  // The font's own file wins over the embedded stream.
  PdfFontProgram* p = nullptr;
  if (m_extFontFile != nullptr) p = PdfFontProgram::fromFile(m_extFontFile->getCString());
  if (p == nullptr && m_embFontNum >= 0) {
    int32_t len = 0;
    uint8_t* data = readEmbFontFile(xref, &len);
    if (data == nullptr) return;
    p = PdfFontProgram::fromMemory(data, len);
  }
  if (p == nullptr) return;
  if (*base == nullptr && p->hasGlyphNames()) {
    // The program's built-in encoding becomes the base (names owned).
    char name[128];
    for (uint32_t c = 0; c < 256; ++c) {
      // The engine's own reader of a Type 1 or CFF program first; codes it
      // leaves out through FreeType's view of the program.
      const char* own = p->builtinEncodingName(c);
      if (own != nullptr && own[0] != 0 && std::strcmp(own, ".notdef") != 0) {
        // strncpy writes no NUL when the name fills the space, hence the explicit one; names are
        // cut at 127 characters.
        std::strncpy(name, own, sizeof(name) - 1);
        name[sizeof(name) - 1] = 0;
      } else {
        uint32_t gid = p->glyphOfBuiltinCode(c);
        // Glyph 0 is the missing glyph, so the code stays unnamed here and is left to the base
        // table.
        if (gid == 0) continue;
        p->glyphName(gid, name, sizeof(name));
      }
      if (name[0] == 0 || std::strcmp(name, ".notdef") == 0) continue;
      char* copy = PdfMem::copyString(name);
      if (copy == nullptr) continue;
      // Nothing needs freeing first: this runs before the base and Differences are applied, so the
      // entry is still null.
      m_enc[c] = copy;
      m_encFree[c] = 1;
    }
    // A bare CFF program's gaps take the standard names; the codes a Type 1
    // program leaves out have no glyph there and stay unnamed.
    static const char* const kNoNames[256] = {};
    *base = m_type == fontType1C ? kPdfStandardEncoding : kNoNames;
  }
  // Kept even if its names were not used; the destructor releases it.
  m_program = p;
}

// Works from glyph names first, then parses the names the glyph list does not know, and finally
// passes the map through readToUnicode and the configured remap. Differences must already be in
// m_enc.
void PdfSimpleFont::buildUnicode(PdfXRef* xref, PdfDict* fontDict) {
  const PdfSettings& settings = PdfSettings::get();
  uint32_t values[256];
  bool unresolved = false, hexNames = false;
  for (int32_t c = 0; c < 256; ++c) {
    values[c] = m_enc[c] != nullptr ? PdfSettings::nameToUnicode(m_enc[c]) : 0;
    if (m_enc[c] != nullptr && values[c] == 0 && std::strcmp(m_enc[c], ".notdef") != 0) {
      unresolved = true;
      // One such name sets the flag for the whole font. The names are therefore parsed in a second
      // pass, so that "12" is read with the knowledge that "A1" also occurs.
      if (LooksHex(m_enc[c])) hexNames = true;
    }
  }
  m_toUnicode = PdfToUnicodeMap::makeFrom256(values);
  if (m_toUnicode == nullptr) return;
  m_toUnicode->m_refNum = m_idNum, m_toUnicode->m_refGen = m_idGen;
  if (unresolved) {
    uint32_t units[kPdfMaxUnicodeUnits];
    for (int32_t c = 0; c < 256; ++c) {
      if (values[c] != 0) continue;
      const char* n = m_enc[c];
      int32_t k = 0;
      if (n != nullptr && std::strcmp(n, ".notdef") != 0) {
        k = PdfParseCharName(n, units, kPdfMaxUnicodeUnits, false, true,
                             settings.getMapNumericCharNames(), hexNames, true);
      }
      // A last resort, off by default: an unparsed name stands for its own characters, and an
      // unnamed code for its own number.
      if (k == 0 && settings.getMapUnknownCharNames()) {
        if (n != nullptr && n[0] != 0) {
          for (; k < kPdfMaxUnicodeUnits && n[k] != 0; ++k) units[k] = uint8_t(n[k]);
        } else if (n == nullptr) {
          units[0] = uint32_t(c);
          k = 1;
        }
      }
      if (k > 0) m_toUnicode->setMapping(uint32_t(c), units, k);
    }
  }
  readToUnicode(xref, fontDict, 8, m_toUnicode);
  // Codes the configured remap has no value for are left unmapped.
  remapUnicode(xref, &m_toUnicode, 256, false);
}

// Both the drawing program and the fallback widths are chosen through this method, which keeps the
// advances in step with the glyphs drawn.
int32_t PdfSimpleFont::drawingStdFont(int32_t builtin) const {
  if (builtin >= 0) return builtin;
  return PdfFontList::findStdSubstitute(m_origName != nullptr ? m_origName->getCString() : nullptr,
                                        m_flags);
}

void PdfSimpleFont::readWidths(PdfDict* fontDict, int32_t builtin) {
  for (int32_t c = 0; c < 256; ++c) m_widths[c] = m_missingWidth * 0.001f;
  PdfObject obj;
  int32_t first = 0, last = 255;
  // The unsigned comparison also rejects negative numbers, so first remains a valid index.
  if (fontDict->lookup("FirstChar", &obj)->isInt() && uint32_t(obj.intg) <= 255) first = obj.intg;
  obj.free();
  // A LastChar of 255 fails this test but is already the default, so the result is the same.
  if (fontDict->lookup("LastChar", &obj)->isInt() && uint32_t(obj.intg) <= 254) last = obj.intg;
  obj.free();
  // Type 3 widths are in the font's own glyph space and scale by its matrix; others are
  // thousandths, so 556 becomes 0.556.
  float scale = m_type == fontType3 ? m_fontMatrix[0] : 0.001f;
  if (fontDict->lookup("Widths", &obj)->isArray()) {
    // Fixed pitch is assumed and withdrawn at the first width that differs from that of the first
    // code.
    m_flags |= kPdfFontFixedPitch;
    m_hasWidths = true;
    int32_t n = obj.array->getLength();
    // A short array limits the range: first 32, last 126 and 10 entries give last = 41, so the
    // loop stays inside the array. Codes beyond keep the missing width.
    if (n < last - first + 1) last = first + n - 1;
    for (int32_t c = first; c <= last; ++c) {
      PdfObject w;
      if (obj.array->get(c - first, &w)->isNum()) {
        m_widths[c] = float(scale * w.getNum());
        if (m_widths[c] != m_widths[first]) m_flags &= ~kPdfFontFixedPitch;
      }
      w.free();
    }
    obj.free();
    return;
  }
  obj.free();
  // Without widths the advances are those of the standard font that draws
  // it: the one its base name stands for ("Arial" is drawn sans, so it
  // spaces as Helvetica), else the one of its flags. Advances of a face
  // other than the drawn one set its letters too close or too far apart.
  int32_t std = drawingStdFont(builtin);
  int32_t w;
  // Code 32 gets the space width even if it has no name; a known name for it overrides this in the
  // loop.
  if (PdfSettings::stdWidth(std, "space", &w)) m_widths[32] = w * 0.001f;
  for (int32_t c = 0; c < 256; ++c) {
    if (m_enc[c] != nullptr && PdfSettings::stdWidth(std, m_enc[c], &w)) m_widths[c] = w * 0.001f;
  }
}

PdfToUnicodeMap* PdfSimpleFont::getToUnicode() {
  // The caller receives its own reference and must release it with decRefCnt; the result can be
  // null.
  if (m_toUnicode != nullptr) m_toUnicode->incRefCnt();
  return m_toUnicode;
}

int32_t PdfSimpleFont::getNextChar(const uint8_t* s, int32_t len, uint32_t* code, uint32_t* units,
                                   int32_t capacity, int32_t* nUnits, float* dx, float* dy,
                                   float* ox, float* oy) {
  *code = s[0];
  *nUnits = m_toUnicode != nullptr ? m_toUnicode->mapToUnicode(s[0], units, capacity) : 0;
  // The map may report more units than were asked for, so the count is held to what the buffer can
  // contain.
  if (*nUnits > capacity) *nUnits = capacity;
  *dx = m_widths[s[0]];
  *dy = *ox = *oy = 0;
  (void)len;
  return 1;
}

PdfObject* PdfSimpleFont::getCharProc(int32_t code, PdfObject* obj) {
  // The mask keeps any code inside the table. An unnamed code, or a font without glyph procedures,
  // yields a null object.
  const char* n = m_enc[code & 0xFF];
  if (n != nullptr && m_charProcs.isDict()) return m_charProcs.dict->lookup(n, obj);
  return obj->initNull();
}

// Builds a 256-entry table from code to glyph index, 0 meaning no glyph; the caller owns the
// block.
uint32_t* PdfSimpleFont::getCodeToGIDMap(const PdfFontProgram* p) {
  uint32_t* map = static_cast<uint32_t*>(PdfMem::allocArray(256, sizeof(uint32_t)));
  if (map == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  std::memset(map, 0, 256 * sizeof(uint32_t));
  // Code 0 is looked up merely to learn whether a subtable exists: a negative answer means absent,
  // while glyph 0 still counts as present.
  bool hasUnicode =
      p->lookupCmap(3, 1, 0) >= 0 || p->lookupCmap(0, 3, 0) >= 0 || p->lookupCmap(0, 4, 0) >= 0;
  bool hasMac = p->lookupCmap(1, 0, 0) >= 0;
  bool hasSymbol = p->lookupCmap(3, 0, 0) >= 0;
  auto unicodeLookup = [&](uint32_t u) -> uint32_t {
    int32_t g = p->lookupCmap(3, 1, u);
    if (g <= 0) g = p->lookupCmap(0, 3, u);
    if (g <= 0) g = p->lookupCmap(0, 4, u);
    return g > 0 ? uint32_t(g) : 0;
  };
  // Code c, else 0xF000 + c, in one subtable.
  auto direct = [&](int32_t platform, int32_t encoding, uint32_t c) -> uint32_t {
    int32_t g = p->lookupCmap(platform, encoding, c);
    // Symbol fonts commonly place their codes in the private range, so code 0x41 is tried again as
    // 0xF041.
    if (g <= 0) g = p->lookupCmap(platform, encoding, 0xF000 + c);
    return g > 0 ? uint32_t(g) : 0;
  };
  auto directBest = [&](uint32_t c) -> uint32_t {
    if (hasSymbol) return direct(3, 0, c);
    if (hasMac) return direct(1, 0, c);
    if (hasUnicode) return direct(3, 1, c);
    return 0;
  };
  // Goes from the glyph name to its MacRoman code and then to the Mac subtable: a code named
  // "Adieresis" is looked up as 0x80, whatever its own value.
  auto nameRoute = [&](uint32_t c) -> uint32_t {
    int32_t mac = PdfSettings::macRomanCode(m_enc[c]);
    if (mac < 0) return 0;
    int32_t g = p->lookupCmap(1, 0, uint32_t(mac));
    return g > 0 ? uint32_t(g) : 0;
  };
  for (uint32_t c = 0; c < 256; ++c) {
    uint32_t g = 0;
    if (m_hasEncoding) {
      if (m_macRomanBase && hasMac) {
        g = nameRoute(c);
      } else if (hasUnicode) {
        uint32_t u = PdfSettings::nameToUnicode(m_enc[c]);
        // A name the glyph list does not know can still have a value in the Unicode map; its first
        // unit is used.
        if (u == 0 && m_toUnicode != nullptr) {
          uint32_t units[kPdfMaxUnicodeUnits];
          if (m_toUnicode->mapToUnicode(c, units, kPdfMaxUnicodeUnits) > 0) u = units[0];
        }
        if (u != 0) g = unicodeLookup(u);
      } else if (m_flags & kPdfFontSymbolic) {
        g = directBest(c);
      } else if (hasMac) {
        g = nameRoute(c);
      } else {
        g = directBest(c);
      }
    } else {
      g = directBest(c);
    }
    // Not in the subtable: the program's own glyph names.
    if (g == 0 && m_enc[c] != nullptr) g = p->glyphOfName(m_enc[c]);
    map[c] = g;
  }
  return map;
}
