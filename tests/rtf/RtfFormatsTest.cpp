// Character and paragraph formats of RTF text: the pooled records its cells
// and lines carry, fonts and colours from the file's tables, tabs and hidden
// text.
#include <gtest/gtest.h>

#include <map>

#include "kwp/base/KwpFontClasses.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpFontClasses.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/text/KwpParaProps.h"
#include "platform/KrSystemFontList.h"
#include "tests/rtf/RtfDocTestSupport.h"

namespace {

class RtfFormatsTest : public RtfDocTest {
 protected:
  // The record of the first cell of a character; a failure when absent.
  KwpCharProps charsOf(char16_t code) {
    KwpChar* c = cellOf(code);
    EXPECT_NE(c, nullptr) << "no cell " << static_cast<char>(code);
    return c != nullptr ? KwpChar::recordIn(&doc()->m_charProps, c->propIndex) : KwpCharProps();
  }
  KwpParaProps paraOf(char16_t code) {
    KwpLine* line = nullptr;
    EXPECT_NE(cellOf(code, &line), nullptr) << "no cell " << static_cast<char>(code);
    return line != nullptr ? doc()->m_paraProps.getAt(line->m_nParaIndex) : KwpParaProps();
  }
  std::string faceOf(uint16_t index) {
    const KwpFontRecord* r = doc()->m_fonts.getAt(index);
    std::u16string s;
    for (int32_t i = 0; r != nullptr && i < 32 && r->faceName[i] != 0; ++i) s += static_cast<char16_t>(r->faceName[i]);
    return RtfUtf8(s);
  }
};

TEST_F(RtfFormatsTest, CharacterWordsReachTheCellRecords) {
  ASSERT_EQ(openBytes("{\\rtf1{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss Arial;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                      "\\f1\\fs28 a{\\b b}{\\i c}{\\ul d}\\ulnone e{\\strike f}{\\cf1 g}{\\cf2 h}"
                      "{\\sub i}{\\super j}{\\b\\b0 k}{\\ul\\ul0 l}\\fs21 m\\plain n\\par}"),
            1);
  const KwpCharProps a = charsOf('a');
  EXPECT_EQ(faceOf(a.latinFont), "Arial");
  EXPECT_EQ(faceOf(a.eastAsianFont), "Arial");
  EXPECT_EQ(a.size, 280);
  EXPECT_EQ(a.style & (kKwpStyleBold | kKwpStyleItalic | kKwpStyleUnderline), 0);
  EXPECT_EQ(a.textColour, 0u);
  EXPECT_NE(charsOf('b').style & kKwpStyleBold, 0);
  EXPECT_NE(charsOf('c').style & kKwpStyleItalic, 0);
  EXPECT_NE(charsOf('d').style & kKwpStyleUnderline, 0);
  EXPECT_EQ(charsOf('e').style & kKwpStyleUnderline, 0);
  EXPECT_NE(charsOf('f').style & kKwpStyleStrike, 0);
  // Colours are red | green << 8 | blue << 16.
  EXPECT_EQ(charsOf('g').textColour, 0x0000FFu);
  EXPECT_EQ(charsOf('h').textColour, 0xFF0000u);
  EXPECT_NE(charsOf('i').style & kKwpStyleSubscript, 0);
  EXPECT_NE(charsOf('j').style & kKwpStyleSuperscript, 0);
  EXPECT_EQ(charsOf('k').style & kKwpStyleBold, 0);
  EXPECT_EQ(charsOf('l').style & kKwpStyleUnderline, 0);
  // Half points are rounded down to whole points.
  EXPECT_EQ(charsOf('m').size, 200);
  // \plain goes back to the format's default of 12 points.
  const KwpCharProps n = charsOf('n');
  EXPECT_EQ(n.size, 240);
  EXPECT_EQ(faceOf(n.latinFont), "Times New Roman");
  // The group's end restores the format before it: 'e' is as 'a'.
  EXPECT_EQ(cellOf('a')->propIndex, cellOf('e')->propIndex);
}

TEST_F(RtfFormatsTest, TextWithoutASizeWordIsTwelvePoint) {
  // Before, such text came out at 10 points, a sixth smaller than every
  // other reader of the file draws it.
  ASSERT_EQ(openBytes("{\\rtf1\\ansi a{\\fs16 b}c\\fs0 d\\par}"), 1);
  EXPECT_EQ(charsOf('a').size, 240);
  EXPECT_EQ(charsOf('b').size, 160);
  EXPECT_EQ(charsOf('c').size, 240);
  EXPECT_EQ(charsOf('d').size, 240);  // a size word without a size keeps the size
}

TEST_F(RtfFormatsTest, FontsOutsideTheTableAndColoursOutsideTheirs) {
  struct Case {
    const char* rtf;
    char16_t code;
    const char* latin;
    uint32_t colour;
  };
  const Case cases[] = {
      // A number the font table does not hold gives the default faces.
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f7 x}", 'x', "Times New Roman", 0},
      // The ungrouped form of the table.
      {"{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1\\fmodern Courier New;}\\f1 x}", 'x', "Courier New", 0},
      {"{\\rtf1{\\fonttbl{\\f0 MSMincho;}}\\f0 x}", 'x', "MS Mincho", 0},
      // Text without a font word is in the default font: \deff, else the first.
      {"{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}x}", 'x', "Courier New", 0},
      {"{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f0 y\\plain x}", 'x', "Courier New", 0},
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}x}", 'x', "Arial", 0},
      // The leading ';' makes index 0 the automatic colour.
      {"{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\cf1 x\\cf0 y\\cf9 z}", 'x', "Times New Roman", 0x008000},
      {"{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\cf1 x\\cf0 y\\cf9 z}", 'y', "Times New Roman", 0},
      {"{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\cf1 x\\cf0 y\\cf9 z}", 'z', "Times New Roman", 0},
      // Without the leading ';' the first colour is index 0.
      {"{\\rtf1{\\colortbl\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf1 x}", 'x', "Times New Roman",
       0xFF0000},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(openBytes(c.rtf), 1) << c.rtf;
    const KwpCharProps p = charsOf(c.code);
    EXPECT_EQ(faceOf(p.latinFont), c.latin) << c.rtf;
    EXPECT_EQ(p.textColour, c.colour) << c.rtf;
  }
}

// Every face of the font table becomes one of the document's fonts, used
// or not, once each and in its own code page; a name over 32 bytes does
// not.
TEST_F(RtfFormatsTest, EveryFaceOfTheFontTableIsADocumentFont) {
  ASSERT_EQ(openBytes("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}{\\f2 Arial;}"
                      "{\\f3\\fcharset204 \\'cf\\'e8\\'ea;}"
                      "{\\f4 A Face Whose Name Runs Past Thirty-Two Bytes;}}\\f0 x}"),
                1);
  std::map<std::string, int> names;
  for (uint32_t i = 0; i < doc()->m_fonts.count(); ++i) ++names[faceOf(static_cast<uint16_t>(i))];
  EXPECT_EQ(names["Arial"], 1);
  EXPECT_EQ(names["Courier New"], 1);
  if (m_bIcu) {
    EXPECT_EQ(names["\xD0\x9F\xD0\xB8\xD0\xBA"], 1);  // Cyrillic, from Windows-1251
  }
  for (const auto& n : names) EXPECT_EQ(n.first.find("Thirty"), std::string::npos) << n.first;
}

TEST_F(RtfFormatsTest, FamiliesNotDrawnHereTakeTheirGenericFamilysFace) {
  struct Case {
    const char* entry;  // the font table's one entry, used by the text
    const char* latin;
  };
  const Case cases[] = {
      // A name no face answers to: the standard face of the family word.
      {"{\\f0\\fswiss Jwkjg;}", "Arial"},
      {"{\\f0\\froman\\fcharset0 Jwkjg;}", "Times New Roman"},
      {"{\\f0\\fmodern\\fprq1 Jwkjg;}", "Courier New"},
      // The ungrouped form of the table.
      {"\\f0\\fswiss Jwkjg;", "Arial"},
      // A family word without a standard face, or none, keeps the name.
      {"{\\f0\\fnil Jwkjg;}", "Jwkjg"},
      {"{\\f0\\fscript Jwkjg;}", "Jwkjg"},
      {"{\\f0\\ftech Jwkjg;}", "Jwkjg"},
      {"{\\f0 Jwkjg;}", "Jwkjg"},
      // Installed families and families with a stand-in keep their names.
      {"{\\f0\\froman DejaVu Sans;}", "DejaVu Sans"},
      {"{\\f0\\froman Calibri;}", "Calibri"},
      {"{\\f0\\fmodern Arial;}", "Arial"},
      // Symbol fonts keep their names whatever their family word.
      {"{\\f0\\froman Symbol;}", "Symbol"},
      {"{\\f0\\fswiss Wingdings;}", "Wingdings"},
      {"{\\f0\\froman\\fcharset2 Jwkjg;}", "Jwkjg"},
  };
  // Without a running font engine nothing is known of the faces: names stay.
  ASSERT_EQ(openBytes("{\\rtf1{\\fonttbl{\\f0\\fswiss Jwkjg;}}\\f0 x\\par}"), 1);
  EXPECT_EQ(faceOf(charsOf('x').latinFont), "Jwkjg");
  KrSystemFontListSet(nullptr);
  FontEngineHandle* engine = FontEngine::Get();
  ASSERT_NE(engine, nullptr);
  for (const Case& c : cases) {
    const std::string rtf = std::string("{\\rtf1{\\fonttbl") + c.entry + "}\\f0 x\\par}";
    EXPECT_EQ(openBytes(rtf), 1) << rtf;
    EXPECT_EQ(faceOf(charsOf('x').latinFont), c.latin) << rtf;
  }
  FontEngine::Release(engine);
}

// Highlights were dropped: the words carry them; capitals and small
// capitals leave the run as it is (small capitals had halved it, capitals
// raised its letters), and a style's page break and keeping reach its
// paragraphs.
TEST_F(RtfFormatsTest, CapitalsHighlightsAndKeepingReachTheRecords) {
  ASSERT_EQ(openBytes("{\\rtf1{\\colortbl;\\red255\\green255\\blue0;}"
                      "{\\stylesheet{\\s0 Normal;}{\\*\\cs5\\pagebb Char;}{\\s2\\keepn\\pagebb Heading;}}"
                      "{\\caps a}{\\fs36\\b\\scaps b}{\\caps\\caps0 c}{\\highlight1 d}{\\highlight0 e}\\par"
                      "\\pard\\keepn f\\par\\pard\\s2 g\\par\\pard\\s5 h\\par\\pard\\keep\\pagebb0 i\\par}"),
            1);
  EXPECT_EQ(charsOf('a').extFlags & (kKwpExtAllCaps | kKwpExtSmallCaps), 0);
  EXPECT_EQ(charsOf('b').extFlags & (kKwpExtAllCaps | kKwpExtSmallCaps), 0);
  EXPECT_EQ(charsOf('b').size, 360);
  EXPECT_EQ(charsOf('b').altSize, 360);
  EXPECT_NE(charsOf('b').style & kKwpStyleBold, 0);
  EXPECT_EQ(charsOf('c').extFlags & (kKwpExtAllCaps | kKwpExtSmallCaps), 0);
  EXPECT_EQ(charsOf('d').hasBackColour, 1);
  EXPECT_EQ(charsOf('d').backColour, 0x00FFFFu);
  EXPECT_EQ(charsOf('e').hasBackColour, 0);
  EXPECT_EQ(paraOf('f').breakFlags & 0xE0, 0x20);
  EXPECT_EQ(paraOf('g').breakFlags & 0xE0, 0xA0);
  EXPECT_EQ(paraOf('h').breakFlags & 0xE0, 0) << "a character style is no paragraph style";
  EXPECT_EQ(paraOf('i').breakFlags & 0xE0, 0x40);
  // The page break before "g" goes on the mark of the paragraph before it.
  KwpLine* line = nullptr;
  ASSERT_NE(cellOf('f', &line), nullptr);
  EXPECT_EQ(line->getLast()->getFlags(), 1);
  ASSERT_NE(cellOf('g', &line), nullptr);
  EXPECT_EQ(line->getLast()->getFlags(), 0);
  EXPECT_EQ(doc()->getPageCount(), 2);
}

// In a Shift-JIS document a Western face's bytes are Windows Western: the
// curly quotes of a \hich face were taken for lead bytes and came out blank.
TEST_F(RtfFormatsTest, WesternFacesOfAnEastAsianDocumentKeepTheirLatinBytes) {
  ASSERT_EQ(openBytes("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset0 Century;}{\\f1\\fcharset128 MS Mincho;}}"
                      "\\f0 a{\\loch\\af0\\dbch\\af1\\hich\\f0 \\'93}b{\\hich\\f0 \\'94}"
                      "{\\dbch\\f1 \\'82\\'b1}{\\f1 \\'82\\'ea}\\par}"),
            1);
  EXPECT_EQ(docUtf8(), "a\u201Cb\u201D\u3053\u308C\n");
  // A single-byte document keeps its own code page for such faces.
  ASSERT_EQ(openBytes("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\'c0\\par}"), 1);
  EXPECT_EQ(docUtf8(), "\u0410\n");
}

TEST_F(RtfFormatsTest, HiddenTextIsDropped) {
  // A hidden paragraph's mark stays: the paragraphs keep their ends.
  ASSERT_EQ(openBytes("{\\rtf1 a{\\v hidden\\par}b{\\v x\\v0 c}\\par}"), 1);
  EXPECT_EQ(docUtf8(), "a\nbc\n");
}

// A single line is as tall as the paragraph's face makes it, as in the
// other word-processor formats: a fixed 120 % drew RTF pages 4 % taller.
TEST_F(RtfFormatsTest, SingleLinesTakeTheHeightOfTheirFace) {
  ASSERT_EQ(openBytes("{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1 Courier New;}{\\f2 Segoe UI;}}"
                      "\\f0 a\\par\\f1 b\\par\\f2 c\\par\\f1\\sl480\\slmult1 d\\par}"),
            1);
  auto single = [](const char* face) {
    std::u16string name(face, face + std::strlen(face));
    return GetFontMetricValue(LineFontClass(reinterpret_cast<const uint16_t*>(name.c_str()), true));
  };
  EXPECT_DOUBLE_EQ(paraOf('a').lineValue, single("Times New Roman"));
  EXPECT_DOUBLE_EQ(paraOf('b').lineValue, single("Courier New"));
  EXPECT_DOUBLE_EQ(paraOf('c').lineValue, single("Segoe UI"));
  EXPECT_DOUBLE_EQ(paraOf('d').lineValue, 2 * single("Courier New"));
  EXPECT_NE(paraOf('a').lineValue, paraOf('c').lineValue);
  // A face the table does not know keeps 120 %.
  ASSERT_EQ(openBytes("{\\rtf1{\\fonttbl{\\f0 Qzxwv Roman;}}\\f0 e\\par}"), 1);
  EXPECT_DOUBLE_EQ(paraOf('e').lineValue, 120.0);
}

// A line is as tall as the tallest face of its text at its size, not only
// its paragraph mark's: CJK cell text closed before a mark in the Latin
// default took the Latin face's shorter lines, and a menu of two pages fitted
// on one.
TEST_F(RtfFormatsTest, SingleLinesTakeTheTallestFaceOfTheirText) {
  ASSERT_EQ(openBytes("{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1 SimSun;}}"
                      "\\pard{\\f1\\fs20 a}\\fs20\\par"
                      "\\pard{\\f1\\fs20 b}\\fs40\\par"
                      "\\pard{\\pntext\\f1\\fs20 x\\tab}\\f0\\fs20 c\\par}"),
            1);
  auto single = [](const char* face) {
    std::u16string name(face, face + std::strlen(face));
    return GetFontMetricValue(LineFontClass(reinterpret_cast<const uint16_t*>(name.c_str()), true));
  };
  const double roman = single("Times New Roman");
  const double simSun = single("SimSun");
  ASSERT_GT(simSun, roman);
  EXPECT_DOUBLE_EQ(paraOf('a').lineValue, simSun);
  // The mark's larger size decides when its line is the taller.
  EXPECT_DOUBLE_EQ(paraOf('b').lineValue, std::max(roman, simSun / 2));
  // A list label's face is not the text's.
  EXPECT_DOUBLE_EQ(paraOf('c').lineValue, roman);
}

TEST_F(RtfFormatsTest, ParagraphWordsReachTheLineRecords) {
  ASSERT_EQ(openBytes("{\\rtf1\\pard\\qc\\li720\\fi-360\\ri360\\sb120\\sa240 a\\par"
                      "\\pard\\qr b\\par\\pard\\qj c\\par\\pard\\qd d\\par"
                      "\\pard\\li-250\\fi-300 e\\par\\pard\\li340\\fi-300 f\\par\\pard\\li340\\fi300 g\\par"
                      "\\pard\\sl360\\slmult1 h\\par\\pard\\sl-300 i\\par\\pard\\sl300 j\\par"
                      "\\pard\\brdrt\\brdrs\\brdrb\\brdrdb k\\par\\pard l\\par}"),
            1);
  const KwpParaProps a = paraOf('a');
  EXPECT_EQ(a.align & 0x0F, 2);
  EXPECT_EQ(a.firstIndent, -360);
  // The document keeps the indent of the leftmost line.
  EXPECT_EQ(a.leftIndent, 360);
  EXPECT_EQ(a.rightIndent, 360);
  EXPECT_EQ(a.spaceBefore, 120);
  EXPECT_EQ(a.spaceAfter, 240);
  EXPECT_EQ(paraOf('b').align & 0x0F, 1);
  EXPECT_EQ(paraOf('c').align & 0x0F, 3);
  EXPECT_EQ(paraOf('d').align & 0x0F, 6);
  EXPECT_EQ(paraOf('e').leftIndent, -550);
  // A hanging line ending within 56 twips right of the margin starts at it.
  EXPECT_EQ(paraOf('f').leftIndent, 0);
  EXPECT_EQ(paraOf('g').leftIndent, 340);
  EXPECT_EQ(paraOf('g').firstIndent, 300);
  const KwpParaProps h = paraOf('h');
  EXPECT_EQ(h.lineRule, 1);
  EXPECT_DOUBLE_EQ(h.lineValue, 114.7 * 1.5);  // one and a half of Times New Roman's single line
  EXPECT_EQ(paraOf('i').lineRule, 2);
  EXPECT_DOUBLE_EQ(paraOf('i').lineValue, 300.0);
  EXPECT_EQ(paraOf('j').lineRule, 3);
  const KwpParaProps k = paraOf('k');
  EXPECT_EQ(k.borderSides, 3u);
  EXPECT_EQ(k.borderLine1, 2);  // the last style word, double
  const KwpParaProps l = paraOf('l');
  EXPECT_EQ(l.align & 0x0F, 0);
  EXPECT_EQ(l.leftIndent, 0);
  EXPECT_EQ(l.borderSides, 0u);
}

// A last paragraph without \par ends with the document's group and keeps
// its format: it took the defaults outside the group, and a right-aligned
// closing line stood at the left.
TEST_F(RtfFormatsTest, ALastParagraphEndedByItsGroupKeepsItsFormat) {
  ASSERT_EQ(openBytes("{\\rtf1\\pard\\qc a\\par\\pard\\qr\\li360 b}"), 1);
  EXPECT_EQ(docUtf8(), "a\nb\n");
  EXPECT_EQ(paraOf('a').align & 0x0F, 2);
  EXPECT_EQ(paraOf('b').align & 0x0F, 1);
  EXPECT_EQ(paraOf('b').leftIndent, 360);
  // The same paragraph ended inside a group of its own.
  ASSERT_EQ(openBytes("{\\rtf1\\pard a\\par\\pard\\qr{\\b b}}"), 1);
  EXPECT_EQ(paraOf('b').align & 0x0F, 1);
}

// Indents and spacing of any size (the reader holds parameters to 32 bits)
// are held within 22 inches: layout adds them up, and once overflowed.
TEST_F(RtfFormatsTest, ExtremeIndentsAndSpacingAreHeldToAPage) {
  ASSERT_EQ(openBytes("{\\rtf1\\pard\\li-2147483648\\fi2147483647\\ri99999999999"
                      "\\sb-5\\sa2147483647\\sl-2147483647 a\\par}"),
            1);
  const KwpParaProps a = paraOf('a');
  EXPECT_EQ(a.firstIndent, 31680);
  EXPECT_EQ(a.leftIndent, -31680);
  EXPECT_EQ(a.rightIndent, 31680);
  EXPECT_EQ(a.spaceBefore, 0);
  EXPECT_EQ(a.spaceAfter, 31680);
  EXPECT_EQ(a.lineRule, 2);
  EXPECT_DOUBLE_EQ(a.lineValue, 31680.0);
}

TEST_F(RtfFormatsTest, TabStopsTakeTheirKindAndLeader) {
  std::string rtf = "{\\rtf1\\pard\\tx720\\tqr\\tldot\\tx4320\\tqc\\tx2880\\tqdec\\tlul\\tx6000 a\\tab b\\par\\pard";
  // Eleven stops: the last is not kept.
  for (int i = 1; i <= 11; ++i) rtf += "\\tx" + std::to_string(i * 500);
  rtf += " c\\par}";
  ASSERT_EQ(openBytes(rtf), 1);
  const KwpParaProps a = paraOf('a');
  // In ascending order of position.
  const int32_t pos[] = {720, 2880, 4320, 6000};
  const uint8_t kind[] = {0, 2, 1, 3};
  const int32_t leader[] = {0, 0, '.', '_'};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.tabPos[i], pos[i]) << i;
    EXPECT_EQ(a.tabKind[i], kind[i]) << i;
    EXPECT_EQ(a.tabLeader[i], leader[i]) << i;
  }
  EXPECT_EQ(a.tabPos[4], 0);
  EXPECT_NE(cellOf('\t'), nullptr);
  const KwpParaProps c = paraOf('c');
  EXPECT_EQ(c.tabPos[9], 5000);
  EXPECT_EQ(c.tabCount(), 10);
}

TEST_F(RtfFormatsTest, TextBeforePlainAndPardKeepsItsFormat) {
  // Text pending when the format is reset goes out first, in its own format.
  ASSERT_EQ(openBytes("{\\rtf1\\b a{\\plain b}c\\pard d\\par}"), 1);
  EXPECT_EQ(docUtf8(), "abcd\n");
  EXPECT_NE(charsOf('a').style & kKwpStyleBold, 0);
  EXPECT_EQ(charsOf('b').style & kKwpStyleBold, 0);
  EXPECT_NE(charsOf('c').style & kKwpStyleBold, 0);
  EXPECT_NE(charsOf('d').style & kKwpStyleBold, 0);
}

TEST_F(RtfFormatsTest, RightToLeftRunsKeepTheFormatAroundThem) {
  // Words of a right-to-left run describe its complex-script text only.
  ASSERT_EQ(openBytes("{\\rtf1\\rtlch\\b\\ltrch a\\rtlch\\i\\ltrch\\ul b\\par}"), 1);
  EXPECT_EQ(charsOf('a').style & kKwpStyleBold, 0);
  EXPECT_EQ(charsOf('b').style & kKwpStyleItalic, 0);
  EXPECT_NE(charsOf('b').style & kKwpStyleUnderline, 0);
}

}  // namespace

namespace {

// Word's list paragraphs say \contextualspace, in the paragraph or in their
// style: no space after one of them towards the next paragraph of the same
// style; the space returns before a paragraph of another style. Each item
// stood 8 points below the one before.
TEST_F(RtfFormatsTest, ContextualSpacingLeavesNoSpaceBetweenParagraphsOfOneStyle) {
  const struct {
    const char* name;
    const char* list;  // the words of a list paragraph
  } cases[] = {
      {"in the paragraph", "\\s15\\contextualspace\\sa400 "},
      {"from the style", "\\s15\\sa400 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rtf =
        std::string("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s15") +
        (std::strstr(c.list, "contextual") == nullptr ? "\\contextualspace" : "") +
        " List Paragraph;}}\\pard" + c.list + "a\\par\\pard" + c.list + "\\li720 b\\par\\pard" +
        c.list + "d\\par\\pard\\s0\\sa400 e\\par\\pard\\s0\\sa400 f\\par}";
    ASSERT_EQ(openBytes(rtf), 1) << rtf;
    KwpLine *a = nullptr, *b = nullptr, *d = nullptr, *e = nullptr, *f = nullptr;
    ASSERT_NE(cellOf('a', &a), nullptr);
    ASSERT_NE(cellOf('b', &b), nullptr);
    ASSERT_NE(cellOf('d', &d), nullptr);
    ASSERT_NE(cellOf('e', &e), nullptr);
    ASSERT_NE(cellOf('f', &f), nullptr);
    EXPECT_NE(paraOf('a').paraFlags & 0x10, 0);
    EXPECT_EQ(paraOf('e').paraFlags & 0x10, 0);
    const int32_t step = b->m_nTop - a->m_nTop;
    // An indent of its own keeps the style: no space between the items.
    EXPECT_EQ(d->m_nTop - b->m_nTop, step);
    // Towards a paragraph of another style the space is kept, and between
    // two paragraphs without contextual spacing too.
    EXPECT_EQ(e->m_nTop - d->m_nTop, step + 400);
    EXPECT_EQ(f->m_nTop - e->m_nTop, step + 400);
  }
}

}  // namespace
