#include "ppt/binary/PptTextStyle.h"

#include <algorithm>

#include "common/text/KrSymbolFaces.h"
#include "font/KrBidi.h"
#include "ppt/binary/PptImporter.h"
#include "ppt/pptx/PptxLoader.h"

namespace {

// Mask bits of the paragraph exception.
enum : uint32_t {
  kPfBulletFlags = 0x000F,
  kPfHasBullet = 0x0001,
  kPfBulletHasFont = 0x0002,
  kPfBulletHasColour = 0x0004,
  kPfBulletHasSize = 0x0008,
  kPfBulletFont = 0x0010,
  kPfBulletColour = 0x0020,
  kPfBulletSize = 0x0040,
  kPfBulletChar = 0x0080,
  kPfLeftMargin = 0x0100,
  kPfIndent = 0x0400,
  kPfAlign = 0x0800,
  kPfLineSpacing = 0x1000,
  kPfSpaceBefore = 0x2000,
  kPfSpaceAfter = 0x4000,
  kPfDefaultTab = 0x8000,
  kPfFontAlign = 0x10000,
  kPfWrapFlags = 0xE0000,
  kPfTabStops = 0x100000,
  kPfDirection = 0x200000,
};

// Mask bits of the character exception.
enum : uint32_t {
  kCfStyle = 0xFFFF,  // any of bits 0-15 brings the style word
  kCfFont = 0x10000,
  kCfSize = 0x20000,
  kCfColour = 0x40000,
  kCfPosition = 0x80000,
  kCfEastAsianFont = 0x200000,
  kCfAnsiFont = 0x400000,
  kCfSymbolFont = 0x800000,
};

// A bounded field reader over [at, end).
struct Cursor {
  const PptBytes& bytes;
  uint32_t pos;
  uint32_t end;
  bool bad = false;
  uint16_t u16() {
    if (bad || end - pos < 2 || pos > end) {
      bad = true;
      return 0;
    }
    const uint16_t v = bytes.u16(pos);
    pos += 2;
    return v;
  }
  uint32_t u32() {
    if (bad || pos > end || end - pos < 4) {
      bad = true;
      return 0;
    }
    const uint32_t v = bytes.u32(pos);
    pos += 4;
    return v;
  }
};

// A tab-stop list: a count, then {position, kind} pairs; past 64 stops the
// entries are read and dropped (pages take ten at most).
void readTabStops(Cursor* c, std::vector<std::pair<uint16_t, uint16_t>>* out) {
  out->clear();
  const uint16_t n = c->u16();
  for (uint16_t k = 0; k < n && !c->bad; ++k) {
    const uint16_t position = c->u16();
    const uint16_t kind = c->u16();
    if (!c->bad && out->size() < 64) out->emplace_back(position, kind);
  }
}

}  // namespace

void PptParaProps::inherit(const PptParaProps& f) {
  const uint32_t missing = f.has & ~has;
  if ((missing & kPfBulletFlags) != 0) {
    // Each flag bit stands for itself.
    const uint16_t take = static_cast<uint16_t>(missing & kPfBulletFlags);
    bulletFlags = static_cast<uint16_t>((bulletFlags & ~take) | (f.bulletFlags & take));
  }
  if (missing & kPfBulletChar) bulletChar = f.bulletChar;
  if (missing & kPfBulletFont) bulletFont = f.bulletFont;
  if (missing & kPfBulletSize) bulletSize = f.bulletSize;
  if (missing & kPfBulletColour) bulletColour = f.bulletColour;
  if (missing & kPfAlign) align = f.align;
  if (missing & kPfLineSpacing) lineSpacing = f.lineSpacing;
  if (missing & kPfSpaceBefore) spaceBefore = f.spaceBefore;
  if (missing & kPfSpaceAfter) spaceAfter = f.spaceAfter;
  if (missing & kPfLeftMargin) leftMargin = f.leftMargin;
  if (missing & kPfIndent) indent = f.indent;
  if (missing & kPfDefaultTab) defaultTab = f.defaultTab;
  if (missing & kPfTabStops) tabStops = f.tabStops;
  if ((missing & kPfWrapFlags) != 0) {
    // Each wrap flag comes with its own mask bit (17 to 19).
    const uint16_t take = static_cast<uint16_t>((missing & kPfWrapFlags) >> 17);
    wrapFlags = static_cast<uint16_t>((wrapFlags & ~take) | (f.wrapFlags & take));
  }
  has |= f.has;
}

void PptCharProps::inherit(const PptCharProps& f) {
  const uint32_t missing = f.has & ~has;
  if ((missing & kCfStyle) != 0) {
    const uint16_t take = static_cast<uint16_t>(missing & kCfStyle);
    style = static_cast<uint16_t>((style & ~take) | (f.style & take));
  }
  if (missing & kCfFont) font = f.font;
  if (missing & kCfEastAsianFont) eastAsianFont = f.eastAsianFont;
  if (missing & kCfSymbolFont) symbolFont = f.symbolFont;
  if (missing & kCfSize) size = f.size;
  if (missing & kCfColour) colour = f.colour;
  if (missing & kCfPosition) position = f.position;
  has |= f.has;
}

uint32_t PptReadParaProps(const PptBytes& bytes, uint32_t at, uint32_t end, PptParaProps* out) {
  Cursor c{bytes, at, end};
  PptParaProps p;
  const uint32_t m = c.u32();
  p.has = m;
  if (m & kPfBulletFlags) p.bulletFlags = c.u16();
  if (m & kPfBulletChar) p.bulletChar = c.u16();
  if (m & kPfBulletFont) p.bulletFont = c.u16();
  if (m & kPfBulletSize) p.bulletSize = static_cast<int16_t>(c.u16());
  if (m & kPfBulletColour) p.bulletColour = c.u32();
  if (m & kPfAlign) p.align = c.u16();
  if (m & kPfLineSpacing) p.lineSpacing = static_cast<int16_t>(c.u16());
  if (m & kPfSpaceBefore) p.spaceBefore = static_cast<int16_t>(c.u16());
  if (m & kPfSpaceAfter) p.spaceAfter = static_cast<int16_t>(c.u16());
  if (m & kPfLeftMargin) p.leftMargin = static_cast<int16_t>(c.u16());
  if (m & kPfIndent) p.indent = static_cast<int16_t>(c.u16());
  if (m & kPfDefaultTab) p.defaultTab = static_cast<int16_t>(c.u16());
  if (m & kPfTabStops) readTabStops(&c, &p.tabStops);
  if (m & kPfFontAlign) c.u16();
  if (m & kPfWrapFlags) p.wrapFlags = c.u16();
  if (m & kPfDirection) c.u16();
  if (c.bad) return 0;
  *out = p;
  return c.pos;
}

uint32_t PptReadCharProps(const PptBytes& bytes, uint32_t at, uint32_t end, PptCharProps* out) {
  Cursor c{bytes, at, end};
  PptCharProps p;
  const uint32_t m = c.u32();
  p.has = m;
  if (m & kCfStyle) p.style = c.u16();
  if (m & kCfFont) p.font = c.u16();
  if (m & kCfEastAsianFont) p.eastAsianFont = c.u16();
  if (m & kCfAnsiFont) c.u16();
  if (m & kCfSymbolFont) p.symbolFont = c.u16();
  if (m & kCfSize) p.size = c.u16();
  if (m & kCfColour) p.colour = c.u32();
  if (m & kCfPosition) p.position = static_cast<int16_t>(c.u16());
  // Fields of the later bits, read past: a word for bits 20 and 26, a
  // half-word for each of the others.
  for (uint32_t bit = 20; bit < 32; ++bit) {
    if (bit == 21 || bit == 22 || bit == 23 || (m & (1u << bit)) == 0) continue;
    if (bit == 20 || bit == 26) {
      c.u32();
    } else {
      c.u16();
    }
  }
  if (c.bad) return 0;
  *out = p;
  return c.pos;
}

void PptMasterStyles::readAtom(const PptBytes& bytes, const PptRecordHeader& atom) {
  const int32_t type = atom.instance();
  if (type >= kTypes) return;
  const uint32_t end = atom.body() + bytes.bodyLength(atom);
  uint32_t pos = atom.body();
  if (end - pos < 2) return;
  const uint16_t levels = bytes.u16(pos);
  pos += 2;
  m_bHas[type] = true;
  for (uint16_t i = 0; i < levels && i < kLevels; ++i) {
    int32_t level = i;
    if (type >= 5) {
      if (end - pos < 2) return;
      level = bytes.u16(pos);
      pos += 2;
      if (level >= kLevels) return;
    }
    PptLevelStyle style;
    pos = PptReadParaProps(bytes, pos, end, &style.para);
    if (pos == 0) return;
    pos = PptReadCharProps(bytes, pos, end, &style.chars);
    if (pos == 0) return;
    // A size of 0 keeps the size the level had (from the level above or
    // the type's default).
    if ((style.chars.has & kCfSize) != 0 && style.chars.size == 0) style.chars.has &= ~static_cast<uint32_t>(kCfSize);
    m_levels[type][level] = style;
  }
}

namespace {

// What a text type keeps where neither its master nor the document's styles
// say: the sizes of titles (44 points), bodies (32), notes (12) and other
// text (24), titles in the scheme's title colour and the rest in its text
// colour, bullets on the bodies, space before body and notes paragraphs,
// and the inch-wide default tab (576 master units).
PptLevelStyle typeDefaults(int32_t type) {
  static const uint16_t kSizes[9] = {44, 32, 12, 24, 24, 32, 44, 32, 32};
  static const int16_t kSpaceBefore[9] = {0, 20, 30, 0, 0, 20, 0, 20, 20};
  PptLevelStyle out;
  out.chars.has = kCfSize | kCfColour;
  out.chars.size = kSizes[type];
  out.chars.colour = (type == 0 || type == 6 ? 3u : 1u) << 24;
  out.para.has = kPfSpaceBefore | kPfDefaultTab;
  out.para.spaceBefore = kSpaceBefore[type];
  out.para.defaultTab = 576;
  if (type == 1 || type == 5 || type == 7 || type == 8) {
    out.para.has |= kPfHasBullet;
    out.para.bulletFlags = kPfHasBullet;
  }
  return out;
}

}  // namespace

PptLevelStyle PptMasterStyles::resolved(int32_t type, int32_t level, const PptMasterStyles* fallback) const {
  PptLevelStyle out;
  if (type < 0 || type >= kTypes) type = 4;
  level = std::max(0, std::min(level, kLevels - 1));
  // The chain of types a type's styles come from.
  int32_t chain[3] = {type, -1, -1};
  if (type == 5 || type == 7 || type == 8) chain[1] = 1;
  if (type == 6) chain[1] = 0;
  // The document's own "other" styles, when it has them, stand in place of
  // the master's.
  const bool documentOther = fallback != nullptr && fallback != this && fallback->m_bHas[4];
  auto uses = [&](const PptMasterStyles* set, int32_t t) {
    return set->m_bHas[t] && !(t == 4 && set == this && documentOther);
  };
  for (const PptMasterStyles* set : {this, fallback}) {
    if (set == nullptr) continue;
    for (int32_t t : chain) {
      if (t < 0 || !uses(set, t)) continue;
      for (int32_t l = level; l >= 0; --l) {
        out.para.inherit(set->m_levels[t][l].para);
        out.chars.inherit(set->m_levels[t][l].chars);
      }
    }
    // Every text falls back on the "other" type last.
    if (uses(set, 4) && type != 4) {
      for (int32_t l = level; l >= 0; --l) {
        out.para.inherit(set->m_levels[4][l].para);
        out.chars.inherit(set->m_levels[4][l].chars);
      }
    }
  }
  const PptLevelStyle defaults = typeDefaults(type);
  out.para.inherit(defaults.para);
  out.chars.inherit(defaults.chars);
  return out;
}

char16_t PptSymbolToUnicode(char16_t c) {
  // Symbol's private-area codes; 0 keeps the character.
  if (c < 0xF020 || c > 0xF0FF) return c;
  const char16_t mapped = KrSymbolFaceToUnicode(KrSymbolFace::kSymbol, c);
  return mapped != 0 ? mapped : c;
}

namespace {

// The paragraph part of a version-9 entry: its mask, then a picture bullet,
// the automatic-number flag and the scheme with its start number, each when
// its bit is set. Only the flag numbers a paragraph: a scheme alone (a
// picture bullet's entry carries one) numbers nothing.
void readPara9(Cursor* c, PptAutoNumber* n) {
  n->mask = c->u32();
  if (n->mask & kPp9Picture) c->u16();
  if (n->mask & kPp9Numbered) n->numbered = c->u16() != 0;
  if (n->mask & kPp9Scheme) {
    n->scheme = c->u16();
    n->startAt = static_cast<int16_t>(c->u16());
  }
}

}  // namespace

void PptMasterStyles::readNumberingAtom(const PptBytes& bytes, const PptRecordHeader& atom) {
  const int32_t type = atom.instance();
  if (type >= kTypes) return;
  const uint32_t end = atom.body() + bytes.bodyLength(atom);
  Cursor c{bytes, atom.body(), end};
  const uint16_t levels = std::min<uint16_t>(c.u16(), kLevels);
  // No level numbers here: the entries are the levels in order.
  for (uint16_t i = 0; i < levels && !c.bad && c.pos < end; ++i) {
    PptAutoNumber n;
    readPara9(&c, &n);
    if (n.mask & 0x4000000) c.u32();  // a paragraph extension
    if (c.u32() & 0x100000) c.u32();  // the character mask and its extension
    if (c.bad) break;
    m_numbering[type][i] = n;
    m_bHasNumbering[type][i] = true;
  }
}

const PptAutoNumber* PptMasterStyles::numbering(int32_t type, int32_t level) const {
  if (type < 0 || type >= kTypes || level < 0 || level >= kLevels) return nullptr;
  return m_bHasNumbering[type][level] ? &m_numbering[type][level] : nullptr;
}

void PptReadStyleTextProp9(const PptBytes& bytes, const PptRecordHeader& atom, std::vector<PptAutoNumber>* out) {
  out->clear();
  const uint32_t end = atom.body() + bytes.bodyLength(atom);
  Cursor c{bytes, atom.body(), end};
  while (!c.bad && c.pos < end && out->size() < 0x10000) {
    PptAutoNumber n;
    readPara9(&c, &n);
    // Character: a version-10 run id.
    const uint32_t cf = c.u32();
    if (cf & 0x100000) c.u32();
    // Special info: spelling, language, alternative language, bidi,
    // version-10 run id, smart tags.
    const uint32_t si = c.u32();
    if (si & 0x1) c.u16();
    if (si & 0x2) c.u16();
    if (si & 0x4) c.u16();
    if (si & 0x40) c.u16();
    if (si & 0x20) c.u32();
    if (si & 0x200) {
      const uint32_t tags = c.u32();
      for (uint32_t k = 0; k < tags && !c.bad; ++k) c.u32();
    }
    if (c.bad) break;
    out->push_back(n);
  }
}

void PptReadRuler(const PptBytes& bytes, const PptRecordHeader& atom, PptRuler* out) {
  *out = PptRuler();
  Cursor c{bytes, atom.body(), atom.body() + bytes.bodyLength(atom)};
  // Masks: bit 0 default tab, bit 1 level count, bit 2 tab stops, margins
  // 1-5 (bits 3-7), indents 1-5 (bits 8-12). The fields follow as the
  // level count, the default tab, the tab stops, then each level's margin
  // before its indent.
  const uint32_t m = c.u32();
  if (m & 0x2) c.u16();
  if (m & 0x1) {
    out->defaultTab = static_cast<int16_t>(c.u16());
    if (!c.bad) out->has |= 0x400;
  }
  if (m & 0x4) {
    readTabStops(&c, &out->tabStops);
    if (!c.bad) out->has |= 0x800;
  }
  for (int level = 0; level < 5 && !c.bad; ++level) {
    if (m & (0x8u << level)) {
      const int16_t v = static_cast<int16_t>(c.u16());
      if (c.bad) break;
      out->leftMargin[level] = v;
      out->has |= 1u << level;
    }
    if (m & (0x100u << level)) {
      const int16_t v = static_cast<int16_t>(c.u16());
      if (c.bad) break;
      out->indent[level] = v;
      out->has |= 0x20u << level;
    }
  }
}

namespace {

// The numbering schemes by their numbers in the file.
const char* schemeName(uint16_t scheme) {
  static const char* const kNames[16] = {
      "alphaLcPeriod",     "alphaUcPeriod",     "arabicParenR",    "arabicPeriod",
      "romanLcParenBoth",  "romanLcParenR",     "romanLcPeriod",   "romanUcPeriod",
      "alphaLcParenBoth",  "alphaLcParenR",     "alphaUcParenBoth", "alphaUcParenR",
      "arabicParenBoth",   "arabicPlain",       "romanUcParenBoth", "romanUcParenR"};
  if (scheme == 18) return "circleNumDbPlain";
  if (scheme == 27) return "ea1JpnKorPeriod";
  return scheme < 16 ? kNames[scheme] : "arabicPeriod";
}

// The format code of a numbering scheme of the file.
int32_t schemeFormat(uint16_t scheme) {
  switch (scheme) {
    case 0: case 8: case 9: return 6;
    case 1: case 10: case 11: return 4;
    case 2: return 2;
    case 4: case 5: case 6: return 7;
    case 7: case 14: case 15: return 3;
    case 18: return 8;
    case 27: return 10;
    default: return 1;
  }
}

}  // namespace

uint32_t PptTextColour(uint32_t word, const uint32_t* scheme) {
  const uint32_t index = word >> 24;
  if (index == 0xFE) return word & 0xFFFFFF;
  if (index < 8 && scheme != nullptr) return scheme[index];
  return word & 0xFFFFFF;
}

namespace {

// A spacing word with any of its top four bits set counts (negated) in
// master units, eight a point; the others are percentages.
bool inMasterUnits(int16_t value) { return (static_cast<uint16_t>(value) & 0xF000) != 0; }

// Master units to whole points, as the spacing counts them: (1 - v) / 8.
int32_t masterUnitPoints(int16_t value) { return (1 - static_cast<int32_t>(value)) / 8; }

// Space before or after a paragraph, twips: a percentage of a line, which is
// 100 / 81 of the size (counted in whole points), or whole points from
// master units.
int32_t spacingTwips(int16_t value, int32_t sizePoints) {
  if (inMasterUnits(value)) return masterUnitPoints(value) * 20;
  return static_cast<int32_t>(static_cast<int64_t>(sizePoints) * value / 81) * 20;
}

// The colour word that stands for the text's own colour.
constexpr uint32_t kFollowTextColour = 0x08000000;

void applyParagraph(const PptParaProps& pf, const PptCharProps& firstRun, const PptTextContext& cx,
                    SlideParagraph* para) {
  switch (pf.align) {
    case 1: para->align = 2; break;   // centred
    case 2: para->align = 1; break;   // right
    case 3: para->align = 3; break;   // justified
    case 4: para->align = 6; break;   // distributed
    default: para->align = 0; break;  // Thai distributed, justifyLow and unknown values
  }
  para->leftMargin = PptImporter::toTwips(pf.leftMargin);
  para->indent = PptImporter::toTwips(pf.indent) - para->leftMargin;
  // Line breaking: a given char-wrap flag lets East Asian text break
  // anywhere, a given word-wrap flag Latin words, a given overflow flag
  // hangs punctuation past the margin.
  const uint32_t wrapGiven = (pf.has & kPfWrapFlags) >> 17;
  if ((wrapGiven & pf.wrapFlags & 0x1) != 0) para->eastAsianLineBreak = false;
  if ((wrapGiven & pf.wrapFlags & 0x2) != 0) para->latinLineBreak = false;
  if ((wrapGiven & pf.wrapFlags & 0x4) != 0) para->hangingPunctuation = true;
  if (!inMasterUnits(pf.lineSpacing)) {
    para->lineSpacing = pf.lineSpacing * 1000;
  } else {
    // Whole points, kept in hundredths of a point.
    para->lineSpacingPoints = masterUnitPoints(pf.lineSpacing) * 100;
  }
  // The paragraph's largest size (hundredths of a point in the runs), the
  // paragraph mark's when it has no text.
  int32_t largest = 0;
  for (const SlideTextRun& r : para->runs) {
    if (!r.text.empty()) largest = std::max(largest, r.size / 100);
  }
  if (largest == 0) largest = firstRun.size;
  para->spaceBefore = spacingTwips(pf.spaceBefore, largest);
  para->spaceAfter = spacingTwips(pf.spaceAfter, largest);
  if ((pf.has & kPfDefaultTab) != 0 && pf.defaultTab > 0) para->defaultTab = PptImporter::toTwips(pf.defaultTab);
  if ((pf.has & kPfTabStops) != 0) {
    for (const auto& stop : pf.tabStops) {
      para->tabStops.push_back({PptImporter::toTwips(stop.first), stop.second});
    }
  }
  if ((pf.bulletFlags & kPfHasBullet) != 0) {
    para->bullet.assign(1, static_cast<char16_t>(pf.bulletChar != 0 ? pf.bulletChar : 0x2022));
    // A bullet colour of index 0 follows the text, as one not given does;
    // so does the "follow the text" word 0x08000000 (it drew black).
    if ((pf.bulletFlags & kPfBulletHasColour) != 0 && (pf.bulletColour >> 24) != 0 &&
        pf.bulletColour != kFollowTextColour)
      para->bulletColour = PptTextColour(pf.bulletColour, cx.scheme);
    if ((pf.bulletFlags & kPfBulletHasSize) != 0 && pf.bulletSize != 0) {
      // Percent of the text when positive, points when negative.
      para->bulletSize = pf.bulletSize > 0 ? firstRun.size * pf.bulletSize : -pf.bulletSize * 100;
    }
    if ((pf.bulletFlags & kPfBulletHasFont) != 0 && cx.fonts != nullptr && !cx.fonts->empty()) {
      para->bulletFont = pf.bulletFont < cx.fonts->size() ? (*cx.fonts)[pf.bulletFont] : (*cx.fonts)[0];
    }
  }
}

// The run's symbol font, 0xFFFF when it gives none.
uint16_t symbolFontOf(const PptCharProps& cf) { return (cf.has & kCfSymbolFont) != 0 ? cf.symbolFont : 0xFFFF; }

void applyRun(const PptCharProps& cf, const PptTextContext& cx, SlideTextRun* run) {
  run->size = std::max<int32_t>(1, cf.size) * 100;
  run->bold = (cf.style & 0x1) != 0;
  run->italic = (cf.style & 0x2) != 0;
  run->underline = (cf.style & 0x4) != 0;
  run->strike = (cf.style & 0x100) != 0;
  run->shadow = (cf.style & 0x10) != 0;
  run->emboss = (cf.style & 0x200) != 0;
  run->baseline = cf.position > 0 ? 30000 : cf.position < 0 ? -25000 : 0;
  run->colour = (cf.has & kCfColour) != 0 ? PptTextColour(cf.colour, cx.scheme)
                : cx.scheme != nullptr ? cx.scheme[1] : 0;
  if (cx.fonts != nullptr && !cx.fonts->empty()) {
    // A font index past the list takes the first font.
    run->latinFont = cf.font < cx.fonts->size() ? (*cx.fonts)[cf.font] : (*cx.fonts)[0];
    // An East Asian face of none or past the list: the Latin face serves.
    run->eastAsianFont.clear();
    if ((cf.has & kCfEastAsianFont) != 0 && cf.eastAsianFont < cx.fonts->size()) {
      run->eastAsianFont = (*cx.fonts)[cf.eastAsianFont];
    }
    // A symbol face of the run's own sets its symbol characters (the Symbol
    // face's are written as the Unicode characters they show).
    run->symbolFont.clear();
    const uint16_t symbol = symbolFontOf(cf);
    if (symbol < cx.fonts->size() && (*cx.fonts)[symbol] != "Symbol" && (*cx.fonts)[symbol] != run->latinFont) {
      run->symbolFont = (*cx.fonts)[symbol];
    }
  }
}

struct Run {
  uint32_t count;
  uint16_t level;
  PptParaProps para;
  PptCharProps chars;
  int32_t entry = -1;  // a character run's version-9 entry, -1 none
};

}  // namespace

void PptReadLanguageRuns(const PptBytes& bytes, const PptRecordHeader& atom, const std::u16string& text,
                         const PptLanguageDefault& defaults, std::vector<PptLanguageRun>* out) {
  out->clear();
  const uint32_t n = static_cast<uint32_t>(text.size());
  const uint32_t end = atom.body() + bytes.bodyLength(atom);
  uint32_t at = atom.body();
  uint64_t t = 0;
  while (t < n && at + 8 <= end) {
    const uint32_t count = bytes.u32(at);
    PptLanguageRun run;
    run.mask = bytes.u32(at + 4);
    at += 8;
    bool useDefault = run.mask <= 1;
    if (run.mask == 1) {
      at += 2;  // a spelling word, not kept
    } else if (run.mask > 1) {
      if ((run.mask & 1) != 0) {
        run.spelling = bytes.u16(at);
        at += 2;
      }
      run.language = bytes.u16(at);
      const uint16_t alternate = bytes.u16(at + 2);
      at += 4;
      if (run.language == 0 || IsRtlLanguage(alternate)) run.language = alternate;
      useDefault = run.language == 0;
    }
    if (useDefault) {
      run.language = defaults.language;
      run.mask = defaults.mask;
    }
    if (at > end) break;
    // A run of no characters covers nothing.
    if (count == 0) continue;
    run.first = static_cast<uint32_t>(t);
    const uint64_t last = t + count - 1;
    run.last = static_cast<uint32_t>(last < 0xFFFFFFFFu ? last : 0xFFFFFFFFu);
    t += count;
    out->push_back(run);
  }
  // Into positions of the text without its marks, as if each mark in turn
  // were taken out: a run covering only a mark goes; every mark at or
  // before a run's first position moves the first down by one (not below
  // 0), every mark at or before its last moves the last down (not below the
  // first). Counted in one pass (marks before each position), not mark by
  // mark over every run.
  std::vector<uint32_t> before(static_cast<size_t>(n) + 1, 0);
  for (uint32_t x = 0; x < n; ++x) before[x + 1] = before[x] + (text[x] == u'\r' ? 1 : 0);
  auto marksUpTo = [&](uint32_t p) { return before[std::min<uint32_t>(p, n - 1) + 1]; };  // marks at p or before
  size_t kept = 0;
  for (size_t k = 0; k < out->size(); ++k) {
    PptLanguageRun r = (*out)[k];
    if (r.first == r.last && r.first < n && text[r.first] == u'\r') continue;
    const uint32_t firstShift = r.first < n ? marksUpTo(r.first) : before[n];
    const uint32_t lastShift = r.last < n ? marksUpTo(r.last) : before[n];
    r.first = r.first > firstShift ? r.first - firstShift : 0;
    r.last = r.last - std::min(r.last, lastShift);
    if (r.last < r.first) r.last = r.first;
    (*out)[kept++] = r;
  }
  out->resize(kept);
}

void PptBuildParagraphs(const std::u16string& text, int32_t textType, const PptBytes& bytes,
                        const PptRecordHeader* styleAtom, const PptTextContext& cx,
                        std::vector<SlideParagraph>* out) {
  out->clear();
  // The style runs cover the text and its final paragraph mark; counts
  // past that are cut to it.
  const uint32_t total = static_cast<uint32_t>(text.size()) + 1;
  std::vector<Run> paraRuns, charRuns;
  if (styleAtom != nullptr) {
    const uint32_t end = styleAtom->body() + bytes.bodyLength(*styleAtom);
    uint32_t pos = styleAtom->body();
    uint32_t covered = 0;
    while (covered < total && end > pos && end - pos >= 6) {
      Run r{bytes.u32(pos), bytes.u16(pos + 4), {}, {}};
      const uint32_t next = PptReadParaProps(bytes, pos + 6, end, &r.para);
      if (next == 0) break;
      pos = next;
      r.count = std::min(r.count, total - covered);
      covered += r.count;
      paraRuns.push_back(r);
      if (r.count == 0) break;
    }
    covered = 0;
    while (covered < total && end > pos && end - pos >= 4) {
      Run r{bytes.u32(pos), 0, {}, {}};
      const uint32_t next = PptReadCharProps(bytes, pos + 4, end, &r.chars);
      if (next == 0) break;
      pos = next;
      // A run claiming more than the text and its closing mark is the last
      // one read, and what it gives is not taken (the master's holds).
      if (text.size() > 0 && r.count > total - covered) {
        r.chars = PptCharProps();
        r.count = total - covered;
        covered = total;
        charRuns.push_back(r);
        break;
      }
      r.count = std::min(r.count, total - covered);
      covered += r.count;
      charRuns.push_back(r);
      if (r.count == 0) break;
    }
  }
  // The version-9 entry of each character run: the one its style names (0
  // when it names none), counted on from a running offset that moves 16 on
  // past each entry numbered 15 modulo 16 (an index past the list counts
  // from 0); an index the list does not hold names none.
  const uint32_t entries = static_cast<uint32_t>(cx.numbering.size());
  uint32_t offset = 0;
  auto entryOf = [&](const PptCharProps& chars) {
    const uint32_t k = (chars.has & 0x3C00) != 0 ? (chars.style >> 10) & 0xFu : 0;
    const uint32_t used = offset + k < entries ? offset + k : k;
    if ((used & 15) == 15) offset += 16;
    return k < entries ? static_cast<int32_t>(used) : -1;
  };
  for (Run& r : charRuns) r.entry = entryOf(r.chars);
  const int32_t entryWithoutRuns = charRuns.empty() ? entryOf(PptCharProps()) : -1;
  // Walks the text: each CR ends a paragraph; vertical tabs break lines.
  size_t pr = 0, cr = 0;
  uint32_t prLeft = paraRuns.empty() ? total : paraRuns[0].count;
  uint32_t crLeft = charRuns.empty() ? total : charRuns[0].count;
  SlideParagraph para;
  PptLevelStyle base;
  bool open = false;
  SlideTextRun run;
  PptCharProps runProps;
  bool runWide = false;  // the run's units take the East Asian face
  int32_t firstEntry = -1;  // the version-9 entry of the paragraph's first character
  // The automatic numbering: one record per paragraph (its indent
  // position, its ordinal in its list, and whether no paragraph up to it
  // gave an automatic-number flag of its own), the scheme word last used
  // and whether the list was just restarted by a change of scheme.
  struct NumberRecord {
    int32_t position;
    int32_t ordinal;
    bool plain;
  };
  std::vector<NumberRecord> records;
  uint32_t lastScheme = 0;
  bool restarted = false;
  auto startParagraph = [&]() {
    const uint16_t level = pr < paraRuns.size() ? paraRuns[pr].level : 0;
    base = cx.styles != nullptr ? cx.styles->resolved(textType, level, cx.fallback)
                                : PptMasterStyles().resolved(textType, level, cx.fallback);
    para = SlideParagraph();
    para.level = level;
    open = true;
    firstEntry = -1;
  };
  auto charPropsNow = [&]() {
    PptCharProps cf = cr < charRuns.size() ? charRuns[cr].chars : PptCharProps();
    if (cr >= charRuns.size()) cf.has = 0;
    cf.inherit(base.chars);
    return cf;
  };
  auto flushRun = [&]() {
    if (!run.text.empty()) SlidePushSymbolRuns(run, &para.runs);
    run.text.clear();
  };
  auto endParagraph = [&]() {
    flushRun();
    // A paragraph of 65,536 units or more is left out, numbering nothing;
    // the others stay.
    size_t units = 0;
    for (const SlideTextRun& r : para.runs) units += r.text.size();
    if (units >= 0x10000) {
      open = false;
      return;
    }
    PptParaProps pf = pr < paraRuns.size() ? paraRuns[pr].para : PptParaProps();
    if (pr >= paraRuns.size()) pf.has = 0;
    // The text's ruler gives the margins and the default tab of levels 0
    // to 4 over what the paragraph's run says; deeper levels have none.
    const int32_t rulerLevel = para.level;
    const bool ruled = rulerLevel >= 0 && rulerLevel <= 4;
    if (ruled && (cx.ruler.has & (1u << rulerLevel)) != 0) {
      pf.leftMargin = cx.ruler.leftMargin[rulerLevel];
      pf.has |= kPfLeftMargin;
    }
    if (ruled && (cx.ruler.has & (0x20u << rulerLevel)) != 0) {
      pf.indent = cx.ruler.indent[rulerLevel];
      pf.has |= kPfIndent;
    }
    if (ruled && (cx.ruler.has & 0x400) != 0) {
      pf.defaultTab = cx.ruler.defaultTab;
      pf.has |= kPfDefaultTab;
    }
    if ((pf.has & kPfTabStops) == 0 && (cx.ruler.has & 0x800) != 0) {
      pf.tabStops = cx.ruler.tabStops;
      pf.has |= kPfTabStops;
    }
    pf.inherit(base.para);
    PptCharProps first = charPropsNow();
    applyRun(first, cx, &para.endRun);
    applyParagraph(pf, first, cx, &para);
    const bool bulletOn = !para.bullet.empty();
    const bool empty = para.runs.empty();
    // A bullet only on a paragraph with text.
    if (empty) para.bullet.clear();
    // An empty paragraph takes the entry of the run its mark sits in.
    if (empty && firstEntry < 0) firstEntry = cr < charRuns.size() ? charRuns[cr].entry : entryWithoutRuns;
    PptAutoNumber n;
    if (firstEntry >= 0) n = cx.numbering[static_cast<size_t>(firstEntry)];
    const uint32_t ownMask = n.mask;
    // What the paragraph's entry leaves out, the master's level gives.
    if (const PptAutoNumber* m =
            cx.styles != nullptr ? cx.styles->numbering(textType, para.level) : nullptr) {
      if ((n.mask & kPp9Scheme) == 0 && (m->mask & kPp9Scheme) != 0) {
        n.scheme = m->scheme;
        n.startAt = m->startAt;
        n.mask |= kPp9Scheme;
      }
      if ((n.mask & kPp9Numbered) == 0 && (m->mask & kPp9Numbered) != 0) n.numbered = m->numbered;
    }
    // The scheme word: the scheme in the low byte, the start number above.
    const uint32_t scheme = (n.mask & kPp9Scheme) != 0
                                ? (n.scheme & 0xFFu) | (static_cast<uint32_t>(static_cast<uint16_t>(n.startAt)) << 16)
                                : 0;
    // The paragraph's place in its list. Lists are told apart by the indent
    // position the paragraph takes (its left margin plus its indent), not by
    // its level: a paragraph continues the list of the last earlier one at
    // its position, passing over more deeply indented ones, and an empty
    // paragraph neither shows a number nor breaks the count.
    NumberRecord r{static_cast<int32_t>(pf.leftMargin) + pf.indent, -1, true};
    const size_t i = records.size();
    int32_t ordinal = -1;
    if (!n.numbered) {
      ordinal = r.ordinal;
    } else if ((i == 0 && empty) || !bulletOn) {
      lastScheme = scheme;
    } else if (i == 0) {
      ordinal = 0;
      lastScheme = scheme;
    } else {
      bool decided = false;
      size_t j = i;  // one past the next record to look at
      if (records[i - 1].position < r.position) {
        // Under a less indented paragraph the list starts again, unless an
        // earlier paragraph gave its own automatic-number flag: then it
        // goes on with the last paragraph at this position.
        bool plain = true;
        for (size_t k = 0; k + 1 < i; ++k) plain = plain && records[k].plain;
        if (plain) {
          ordinal = 0;
          lastScheme = scheme;
          decided = true;
        } else {
          j = i - 1;
        }
      }
      while (!decided && j > 0) {
        const NumberRecord& before = records[--j];
        if (before.position != r.position) continue;
        decided = true;
        if (empty) {
          ordinal = 0;
          lastScheme = scheme;
          r.position += 256;
        } else if (!restarted) {
          if (scheme == 0 || (scheme == lastScheme && lastScheme != 0)) {
            ordinal = before.ordinal + 1;
          } else {
            ordinal = 0;
            restarted = true;
          }
          lastScheme = scheme;
        } else if (scheme == 0) {
          ordinal = 0;
          lastScheme = 0;
          restarted = false;
        } else if (scheme == lastScheme) {
          ordinal = before.ordinal + 1;
          restarted = false;
        } else {
          ordinal = 0;
          lastScheme = scheme;
          restarted = false;
        }
      }
      if (!decided) {
        ordinal = 0;
        lastScheme = scheme;
      }
    }
    r.ordinal = ordinal;
    if ((ownMask & kPp9Numbered) != 0) r.plain = false;
    records.push_back(r);
    if (bulletOn && !empty && n.numbered) {
      // The number is the start plus the ordinal (a start of 0 counts as
      // 1); without a scheme word, "1." from 1.
      uint16_t shown = 3;
      uint32_t number = 1 + static_cast<uint32_t>(ordinal);
      if (scheme != 0) {
        shown = static_cast<uint16_t>(scheme & 0xFF);
        const uint32_t start = std::max<uint32_t>(scheme >> 16, 1);
        number = (start + static_cast<uint32_t>(ordinal)) & 0xFFFFu;
      }
      if (number == 0) number = 1;
      para.bullet = SlideAutoNumberText(schemeName(shown), static_cast<int32_t>(number));
      para.bulletNumbered = true;
      para.numberFormat = schemeFormat(shown);
    }
    out->push_back(std::move(para));
    open = false;
  };
  uint32_t plain = 0;  // the position without paragraph marks
  for (uint32_t i = 0; i < total; ++i) {
    if (!open) startParagraph();
    const char16_t u = i < text.size() ? text[i] : u'\r';
    if (u == u'\r') {
      endParagraph();
    } else {
      const PptCharProps cf = charPropsNow();
      if (para.runs.empty() && run.text.empty()) {
        firstEntry = cr < charRuns.size() ? charRuns[cr].entry : entryWithoutRuns;
      }
      const PptTextContext::Link* range = nullptr;
      for (const auto& r : cx.links) {
        if (i >= r.begin && i < r.end) range = &r;
      }
      const bool link = range != nullptr;
      const SlideLink* target = range != nullptr ? range->link.get() : nullptr;
      // The character's language: the last run over its position.
      const PptLanguageRun* language = nullptr;
      for (const PptLanguageRun& l : cx.languages) {
        if (l.first <= plain && plain <= l.last) language = &l;
      }
      const uint16_t languageId = language != nullptr ? language->language : 0;
      const uint32_t languageMask = language != nullptr ? language->mask : 0;
      ++plain;
      const bool fresh = run.text.empty();
      // A unit from U+0100 up (the private-use symbol codes U+F000-U+F0FF
      // aside) is set in the run's East Asian face, the units below it in
      // its Latin face.
      const bool wide = u >= 0x100 && !(u >= 0xF000 && u <= 0xF0FF);
      if (fresh || languageId != run.language || languageMask != run.languageMask || link != run.hyperlink ||
          target != run.link.get() || cf.style != runProps.style || cf.size != runProps.size ||
          cf.colour != runProps.colour || cf.font != runProps.font || cf.position != runProps.position ||
          cf.eastAsianFont != runProps.eastAsianFont || (cf.has & kCfEastAsianFont) != (runProps.has & kCfEastAsianFont) ||
          symbolFontOf(cf) != symbolFontOf(runProps) || wide != runWide) {
        if (!fresh) flushRun();
        applyRun(cf, cx, &run);
        if (wide && !run.eastAsianFont.empty()) run.latinFont = run.eastAsianFont;
        runWide = wide;
        runProps = cf;
        run.hyperlink = link;
        run.link = range != nullptr ? range->link : nullptr;
        run.language = languageId;
        run.languageMask = languageMask;
        if (link) {
          run.underline = true;
          if (cx.scheme != nullptr) run.colour = cx.scheme[6];
        }
      }
      char16_t c = u;
      if (c == 0x0B) c = u'\v';
      // Symbol characters drawn from their private-use codes.
      if (c >= 0xF020 && c <= 0xF0FF && cx.fonts != nullptr) {
        const uint16_t symbol = (cf.has & kCfSymbolFont) != 0 ? cf.symbolFont : cf.font;
        if (symbol < cx.fonts->size() && (*cx.fonts)[symbol] == "Symbol") c = PptSymbolToUnicode(c);
      }
      run.text.push_back(c);
    }
    if (!paraRuns.empty() && --prLeft == 0 && pr + 1 < paraRuns.size()) prLeft = paraRuns[++pr].count;
    if (!charRuns.empty() && --crLeft == 0 && cr + 1 < charRuns.size()) crLeft = charRuns[++cr].count;
  }
  // No space above the text's first paragraph nor below its last.
  if (!out->empty()) {
    out->front().spaceBefore = 0;
    out->back().spaceAfter = 0;
  }
}
