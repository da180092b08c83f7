// The text properties of a binary presentation: paragraph and character
// exceptions as the style runs and master styles store them (each field
// present only when its mask bit is set), their readers, the master text
// styles of the nine text types, and the resolution of a shape's text into
// slide paragraphs.
//
//   paragraph exception           character exception
//   u32 masks                     u32 masks
//   u16 bullet flags  bits 0-3    u16 style        bits 0-13
//   u16 bullet char   bit 7       u16 font         bit 16
//   u16 bullet font   bit 4       u16 East Asian   bit 21
//   i16 bullet size   bit 6       u16 ANSI         bit 22
//   u32 bullet colour bit 5       u16 symbol       bit 23
//   u16 alignment     bit 11      u16 size         bit 17
//   i16 line spacing  bit 12      u32 colour       bit 18
//   i16 space before  bit 13      i16 position     bit 19
//   i16 space after   bit 14
//   i16 left margin   bit 8
//   i16 indent        bit 10
//   u16 default tab   bit 15
//   tab stops         bit 20 (u16 count, 4 bytes each)
//   u16 font align    bit 16
//   u16 wrap flags    bits 17-19
//   u16 direction     bit 21
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ppt/binary/PptRecord.h"
#include "ppt/model/QbShape.h"

struct PptParaProps {
  uint32_t has = 0;  // fields present, by the masks' bits
  uint16_t bulletFlags = 0;
  uint16_t bulletChar = 0;
  uint16_t bulletFont = 0;
  int16_t bulletSize = 0;
  uint32_t bulletColour = 0;
  uint16_t align = 0;
  int16_t lineSpacing = 100;
  int16_t spaceBefore = 0;
  int16_t spaceAfter = 0;
  int16_t leftMargin = 0;
  int16_t indent = 0;
  int16_t defaultTab = 0;
  uint16_t wrapFlags = 0;  // bit 0 char wrap, bit 1 word wrap, bit 2 overflow
  // Tab stops in master units: position and kind (0 left, 1 centre,
  // 2 right, 3 decimal).
  std::vector<std::pair<uint16_t, uint16_t>> tabStops;
  // Fields of another set that this one lacks.
  void inherit(const PptParaProps& from);
};

struct PptCharProps {
  uint32_t has = 0;
  uint16_t style = 0;  // bit 0 bold, 1 italic, 2 underline, 8 strike (each with its mask bit)
  uint16_t font = 0;
  uint16_t eastAsianFont = 0;
  uint16_t symbolFont = 0;
  uint16_t size = 18;  // points
  uint32_t colour = 0;
  int16_t position = 0;
  void inherit(const PptCharProps& from);
};

// Readers of one exception at `at` that end no later than `end`; the
// position after it, or 0 when it does not fit (nothing then follows).
uint32_t PptReadParaProps(const PptBytes& bytes, uint32_t at, uint32_t end, PptParaProps* out);
uint32_t PptReadCharProps(const PptBytes& bytes, uint32_t at, uint32_t end, PptCharProps* out);

// A paragraph's version-9 properties: whether its bullet is an automatic
// number, in which scheme and from which number; `mask` names the fields
// the entry gives (kPp9*).
struct PptAutoNumber {
  uint32_t mask = 0;
  bool numbered = false;
  uint16_t scheme = 3;  // 1., 2., 3., ...
  int16_t startAt = 1;
};
constexpr uint32_t kPp9Picture = 0x00800000;   // u16 picture bullet index
constexpr uint32_t kPp9Scheme = 0x01000000;    // u16 scheme, i16 start number
constexpr uint32_t kPp9Numbered = 0x02000000;  // u16 automatic-number flag

struct PptLevelStyle {
  PptParaProps para;
  PptCharProps chars;
};

// The master text styles: five levels for each of the nine text types
// (title, body, notes, unused, other, centred body, centred title, half
// body, quarter body).
class PptMasterStyles {
 public:
  static constexpr int32_t kTypes = 9;
  static constexpr int32_t kLevels = 5;

  // Reads a master style atom (its instance is the text type).
  void readAtom(const PptBytes& bytes, const PptRecordHeader& atom);
  bool has(int32_t type) const { return type >= 0 && type < kTypes && m_bHas[type]; }
  const PptLevelStyle& level(int32_t type, int32_t level) const { return m_levels[type][level]; }
  // The style of a level with every gap filled: the type's lower levels,
  // the type it derives from (centred and partial bodies from body, the
  // centred title from title), then the fallback set's, then defaults.
  PptLevelStyle resolved(int32_t type, int32_t level, const PptMasterStyles* fallback) const;

  // Reads a master's version-9 style atom (its instance is the text type):
  // the automatic numbers of the type's levels.
  void readNumberingAtom(const PptBytes& bytes, const PptRecordHeader& atom);
  // The version-9 entry of a type's level, or null when the master gave none.
  const PptAutoNumber* numbering(int32_t type, int32_t level) const;

 private:
  bool m_bHas[kTypes] = {};
  PptLevelStyle m_levels[kTypes][kLevels];
  bool m_bHasNumbering[kTypes][kLevels] = {};
  PptAutoNumber m_numbering[kTypes][kLevels];
};

// Reads the version-9 style list of a shape's text: one entry per run
// index, until the atom ends or an entry does not fit.
void PptReadStyleTextProp9(const PptBytes& bytes, const PptRecordHeader& atom, std::vector<PptAutoNumber>* out);

// A text's own ruler: left margins and indents of its five levels (master
// units), each present when its bit is set (margins bits 0-4, indents 5-9).
struct PptRuler {
  uint32_t has = 0;  // bits 0-4 margins, 5-9 indents, 10 default tab, 11 tab stops
  int16_t leftMargin[5] = {};
  int16_t indent[5] = {};
  int16_t defaultTab = 0;
  std::vector<std::pair<uint16_t, uint16_t>> tabStops;  // as in PptParaProps
};

// Reads a text ruler atom; an atom that ends early keeps what it gave.
void PptReadRuler(const PptBytes& bytes, const PptRecordHeader& atom, PptRuler* out);

// The document's default text language (its environment's special-info
// defaults): the flags word and the language it names.
struct PptLanguageDefault {
  uint32_t mask = 0;
  uint16_t language = 0;
};

// A language run of a text: its mask, language and spelling word over the
// positions first..last of the text without its paragraph marks.
struct PptLanguageRun {
  uint32_t mask = 0;
  uint16_t language = 0;
  uint16_t spelling = 0;
  uint32_t first = 0;
  uint32_t last = 0;
};

// Reads the language runs of a text's special-info atom: (count, mask)
// pairs over the text until it is covered or the atom ends. Masks 0 and 1
// (a spelling word then follows) take the document's default; others give
// a spelling word (mask bit 0), a language and an alternate language, the
// alternate one standing in for a language of 0 or when it is written
// right to left; a language of 0 still takes the default. The runs are
// then moved to positions without paragraph marks (a run covering only a
// mark is dropped).
void PptReadLanguageRuns(const PptBytes& bytes, const PptRecordHeader& atom, const std::u16string& text,
                         const PptLanguageDefault& defaults, std::vector<PptLanguageRun>* out);

// What the text conversion needs of the page and document.
struct PptTextContext {
  const std::vector<std::string>* fonts = nullptr;
  const uint32_t* scheme = nullptr;  // eight 0x00BBGGRR colours
  const PptMasterStyles* styles = nullptr;
  const PptMasterStyles* fallback = nullptr;
  int32_t slideNumber = 0;  // 0: slide-number fields keep their mark
  // Character ranges [begin, end) of hyperlinks with their links: their
  // runs show in the scheme's hyperlink colour, underlined, and carry the
  // link.
  struct Link {
    uint32_t begin = 0, end = 0;
    std::shared_ptr<const SlideLink> link;
  };
  std::vector<Link> links;
  // The version-9 entries the paragraphs' first runs name (bits 10-13 of
  // their style word); an index past the list names none.
  std::vector<PptAutoNumber> numbering;
  // The text's ruler: between a paragraph's own properties and the master's.
  PptRuler ruler;
  // The text's language runs: each character takes the language of the
  // last run over its position (paragraph marks not counted).
  std::vector<PptLanguageRun> languages;
};

// A character of the Symbol font's private-use range (U+F020 to U+F0FF)
// as the Unicode character it draws; other characters unchanged.
char16_t PptSymbolToUnicode(char16_t c);

// A text colour word (R, G, B, index: 0xFE RGB, 0-7 a scheme colour) as
// 0x00BBGGRR.
uint32_t PptTextColour(uint32_t word, const uint32_t* scheme);

// Turns a shape's text (UTF-16, paragraphs ended by CR) with its style runs
// (a style atom body, may be empty) into paragraphs. A paragraph of 0x10000
// units or more is left out.
void PptBuildParagraphs(const std::u16string& text, int32_t textType, const PptBytes& bytes,
                        const PptRecordHeader* styleAtom, const PptTextContext& cx,
                        std::vector<SlideParagraph>* out);
