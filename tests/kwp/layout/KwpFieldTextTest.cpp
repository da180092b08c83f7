// Field text, note-mark text, glyph records and the painter's helpers.
#include <gtest/gtest.h>
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/layout/KwpNotes.h"

#include <string>

#include "kwp/records/KrViewport.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/layout/KwpGlyphRecord.h"
#include "kwp/layout/KwpLayoutFixture.h"

namespace {

using KwpFieldTextTest = KwpLayoutTest;

// Reads exactly t.length units and narrows each to a char, so it suits only expected texts in
// plain ASCII; a wider unit would lose its upper bits. A length of 0 gives an empty string.
std::string ascii(const KwpLayout::FieldText& t) {
  std::string s;
  for (int32_t i = 0; i < t.length; ++i) s += static_cast<char>(t.units[i]);
  return s;
}

TEST_F(KwpFieldTextTest, RomanNumerals) {
  // Roman numerals cover 1 to 3999. Smaller numbers give "0" and larger ones stay at the text of
  // 3999, so 4000 and 123456 read alike. The other rows exercise the subtractive pairs: 1994 is M
  // + CM + XC + IV.
  const struct {
    int32_t n;
    const char* want;
  } cases[] = {{0, "0"},
               {-3, "0"},
               {4, "IV"},
               {9, "IX"},
               {14, "XIV"},
               {40, "XL"},
               {1994, "MCMXCIV"},
               {3999, "MMMCMXCIX"},
               {4000, "MMMCMXCIX"},
               {123456, "MMMCMXCIX"}};
  for (const auto& c : cases) {
    KwpLayout::FieldText t;
    KwpLayout::toRoman(c.n, &t);
    EXPECT_EQ(ascii(t), c.want) << c.n;
  }
}

TEST_F(KwpFieldTextTest, PageFieldTexts) {
  KwpPageArray* pages = doc()->getPageSet();
  // Inserting after the current count appends, so the loop ends with 14 pages. That makes 14 both
  // a valid page number and the total that the 136 code shows below.
  while (pages->getCount() < 14) {
    ASSERT_TRUE(pages->insertAfter(pages->getCount(), new KwpPage(pages), true));
  }
  KwpLayout::FieldText t;
  // The code picks the form: 134 is upper-case Roman, 133 lower-case Roman, and 136 the page
  // count, which is why page 3 gives "14". A code with no form of its own, such as 'x', falls back
  // to the page number in decimal.
  KwpLayout::pageNumberText(doc(), 14, 134, &t);
  EXPECT_EQ(ascii(t), "XIV");
  KwpLayout::pageNumberText(doc(), 14, 133, &t);
  EXPECT_EQ(ascii(t), "xiv");
  KwpLayout::pageNumberText(doc(), 3, 136, &t);
  EXPECT_EQ(ascii(t), "14");
  KwpLayout::pageNumberText(doc(), 7, 'x', &t);
  EXPECT_EQ(ascii(t), "7");
  // While this bit is set a page number has no definite value, so the field shows "#" whatever
  // page and form are asked for.
  doc()->m_flags[0] |= 0x02;  // the alternate page view
  KwpLayout::pageNumberText(doc(), 7, 134, &t);
  EXPECT_EQ(ascii(t), "#");
  doc()->m_flags[0] &= ~0x02;
}

TEST_F(KwpFieldTextTest, PageFieldWidthIsItsMeasuredText) {
  uint16_t field = charProps(200, 0, 9);
  const KwpCharProps& r = KwpChar::recordIn(&doc()->m_charProps, field);
  KwpChar cell{field, 'p'};
  // Page 1 gives "1": one Latin digit of half the size.
  EXPECT_EQ(KwpLayout::fieldWidth(doc(), page(), &r, &cell), 100);
  // The advance used for placing the cell must agree with the field's measured width, not with the
  // width of the letter 'p' stored as its code.
  EXPECT_EQ(KwpLayout::charAdvance(doc(), page(), &cell, false, nullptr, 0), 100);
  // Without a record, or with one that does not mark a page field, the width is 0.
  EXPECT_EQ(KwpLayout::fieldWidth(doc(), page(), nullptr, &cell), 0);
  const KwpCharProps& plain = KwpChar::recordIn(&doc()->m_charProps, 0);
  EXPECT_EQ(KwpLayout::fieldWidth(doc(), page(), &plain, &cell), 0);
}

// Small capitals measure their lower-case letters as capitals of 0.8 of
// the size and every other character at its size, as the glyphs are drawn:
// the capitals were measured at 0.8 too and overlapped their neighbours.
TEST_F(KwpFieldTextTest, SmallCapitalsShrinkOnlyTheLowerCaseLetters) {
  const uint16_t plainIndex = charProps(200);
  // 160 is 0.8 of 200, so a small-capital 'a' at 200 must be exactly as wide as a plain 'A' in
  // this record.
  const uint16_t plain160 = charProps(160);
  // A copy, so that setting the small-capitals bit leaves the plain record in the pool unchanged
  // for the comparisons.
  KwpCharProps small = KwpChar::recordIn(&doc()->m_charProps, plainIndex);
  small.extFlags = 0x01;
  const uint16_t smallIndex = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(small));
  auto width = [&](uint16_t index, uint16_t code) {
    return KwpLayout::measureCharIfAny(doc(), &KwpChar::recordIn(&doc()->m_charProps, index), code,
                                       nullptr, 0, 0);
  };
  EXPECT_EQ(width(smallIndex, 'A'), width(plainIndex, 'A'));
  EXPECT_EQ(width(smallIndex, '7'), width(plainIndex, '7'));
  EXPECT_EQ(width(smallIndex, 'a'), width(plain160, 'A'));
  EXPECT_LT(width(smallIndex, 'a'), width(smallIndex, 'A'));
}

TEST_F(KwpFieldTextTest, NoteMarksSplitWideDigits) {
  KwpLayout::FieldText t;
  KwpLayout::noteMarkText(doc(), 12, &t, 1);
  EXPECT_EQ(ascii(t), "12");
}

// Footnotes that restart on each page show their place among the page's
// footnote references; endnotes, and footnotes counted through, show their
// number; a note not referenced on the page keeps its number.
TEST_F(KwpFieldTextTest, FootnotesRestartingOnEachPageCountFromThePagesFirst) {
  // The \x01 cells only hold places; cells 1 and 3 become the references to notes 3 and 4 below.
  // Note 3 is thus the page's first footnote, and with restarting on, note 4 shows as 4 - 3 + 1 =
  // 2.
  KwpLine* l = paragraph(body(), u"a\x01b\x01", 0, 0, true);
  const uint16_t ref = charProps(200, kKwpCharMark, KwpNotes::kFootnoteRef);
  l->getAt(1)->propIndex = ref;
  l->getAt(1)->code = 3;
  l->getAt(3)->propIndex = ref;
  l->getAt(3)->code = 4;
  KwpNoteSettings* foot = doc()->getFootnoteSettings();
  foot->noteCount = 4;
  const struct {
    const char* name;
    bool restart;
    int32_t note, flags, page;
    const char* expected;
  } cases[] = {
      {"restart: the page's second footnote", true, 4, KwpNotes::kFootnoteRef, 1, "2"},
      {"restart: the note's own mark", true, 3, KwpNotes::kFootnoteMark, 1, "1"},
      {"restart: not referenced on the page", true, 2, KwpNotes::kFootnoteRef, 1, "2"},
      {"restart: no page known", true, 4, KwpNotes::kFootnoteRef, 0, "4"},
      {"counted through", false, 4, KwpNotes::kFootnoteRef, 1, "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    foot->restartEachPage = c.restart ? 1 : 0;
    KwpLayout::FieldText t;
    KwpLayout::noteMarkText(doc(), c.note, &t, c.flags, c.page);
    EXPECT_EQ(ascii(t), c.expected);
  }
  foot->restartEachPage = 0;
  foot->noteCount = 0;
}

TEST_F(KwpFieldTextTest, LatinRuns) {
  KwpLine* line = paragraph(body(), u"abc def", 0, 0, false);
  // The run ends before the space in cell 3. The run from cell 4 ends at the limit of 7 instead,
  // and a start at the limit or below zero gives 0.
  EXPECT_EQ(KwpLayout::latinRunLength(doc(), line->cells(), 0, 7, nullptr), 3);
  EXPECT_EQ(KwpLayout::latinRunLength(doc(), line->cells(), 4, 7, nullptr), 3);
  EXPECT_EQ(KwpLayout::latinRunLength(doc(), line->cells(), 7, 7, nullptr), 0);
  EXPECT_EQ(KwpLayout::latinRunLength(doc(), line->cells(), -1, 7, nullptr), 0);
  KwpCharProps small;
  small.extFlags = 0x01;
  // Only the first cell gets small capitals, and that alone stops a run from starting there.
  line->getAt(0)->propIndex = doc()->m_charProps.findOrAdd(small);
  EXPECT_EQ(KwpLayout::latinRunLength(doc(), line->cells(), 0, 7, nullptr), 0);
  KwpLine* longLine = paragraph(body(), std::u16string(300, u'q'), 0, 0, false);
  // A single run is capped at 254 cells, so a caller has to go on from where the run ended to
  // cover longer text.
  EXPECT_EQ(KwpLayout::latinRunLength(doc(), longLine->cells(), 0, 300, nullptr), 254);
  // When substitute codes are given they decide the run in place of the cells' own: the cells are
  // all Latin, but the kana at index 2 ends it after two.
  uint16_t subs[7] = {'a', 'b', 0x3042, 'd', 'e', 'f', 'g'};
  KwpLine* third = paragraph(body(), u"abcdefg", 0, 0, false);
  EXPECT_EQ(KwpLayout::latinRunLength(doc(), third->cells(), 0, 7, subs), 2);
}

TEST_F(KwpFieldTextTest, PixelAdvancesNeverDriftAPixel) {
  KrViewport v;
  v.dpiX = 720;  // 0.5 pixel per twip at 100 %
  v.zoom = 10000;
  const int32_t positions[4] = {0, 3, 6, 9};
  int32_t out[3] = {};
  // Each position is rounded and the advances are the differences: 0, 1.5, 3 and 4.5 pixels become
  // 0, 2, 3 and 5, giving 2, 1, 2. Rounding each 1.5 by itself would give 2, 2, 2 and end a pixel
  // too far.
  KwpLayout::pixelAdvances(&v, 0, 3, positions, 4, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 2);
  int32_t untouched[3] = {7, 7, 7};
  // Three advances from index 1 need positions 1 to 4, but the last index is 3, so the output is
  // left as it was.
  KwpLayout::pixelAdvances(&v, 1, 3, positions, 4, untouched);  // would read past the end
  EXPECT_EQ(untouched[0], 7);
}

TEST_F(KwpFieldTextTest, SmallHelpers) {
  // The second character decides: beside hiragana or katakana the ASCII comma and full stop become
  // their ideographic forms, beside a Latin letter they stay.
  EXPECT_EQ(KwpLayout::kanaPunctuation(',', 0x3042), 0x3001);
  EXPECT_EQ(KwpLayout::kanaPunctuation('.', 0x30A2), 0x3002);
  EXPECT_EQ(KwpLayout::kanaPunctuation('.', 'a'), '.');
  EXPECT_EQ(KwpLayout::isRotatedAlnum('7', 0x40), 1);
  EXPECT_EQ(KwpLayout::isRotatedAlnum('7', 0xC0), 0);
  EXPECT_EQ(KwpLayout::isRotatedAlnum('-', 0x40), 0);
  KwpGlyphRecord g;
  g.clear();
  for (int32_t i = 0; i < KwpGlyphRecord::kMaxText; ++i) EXPECT_TRUE(g.append('a'));
  // A full record refuses further text and keeps its length, so callers must check the result of
  // append.
  EXPECT_FALSE(g.append('b'));
  EXPECT_EQ(g.length, KwpGlyphRecord::kMaxText);
  KwpGlyphRecord h = g;
  EXPECT_EQ(KwpLayout::glyphStyleDiffers(&g, &h), 0);
  h.size = 3;
  EXPECT_EQ(KwpLayout::glyphStyleDiffers(&g, &h), 1);
}

TEST_F(KwpFieldTextTest, GlyphsOfMarksAndCharacters) {
  KrViewport v;
  // With 1440 twips to the inch, 288 dpi is 0.2 pixel per twip.
  v.dpiX = v.dpiY = 288;  // 2 pixels per 10 twips... 200 twips are 40 pixels
  const KwpCharPropsPool* pool = &doc()->m_charProps;
  KwpGlyphRecord g;
  KwpChar mark{0, 10};
  EXPECT_EQ(KwpLayout::prepareGlyph(doc(), &v, &mark, &KwpChar::recordIn(pool, 0), &g), 1);
  EXPECT_EQ(g.textColour, 0x808080u);
  EXPECT_EQ(g.size, 12);  // hard-break marks are drawn at 12 pixels at most
  uint16_t pb = charProps(200, 0, 1);
  KwpChar pageBreak{pb, 10};
  KwpLayout::prepareGlyph(doc(), &v, &pageBreak, &KwpChar::recordIn(pool, pb), &g);
  EXPECT_EQ(g.textColour, 0xFF0000u);
  // Hiding marks makes prepareGlyph return 0 for the same cell that gave a glyph above. The
  // setting belongs to the document, so it is put back before the later checks.
  KwpLayoutDocState::of(doc())->hideMarks = 1;
  EXPECT_EQ(KwpLayout::prepareGlyph(doc(), &v, &mark, &KwpChar::recordIn(pool, 0), &g), 0);
  KwpLayoutDocState::of(doc())->hideMarks = 0;
  KwpChar space{0, 32};
  EXPECT_EQ(KwpLayout::prepareGlyph(doc(), &v, &space, &KwpChar::recordIn(pool, 0), &g), 0);
  KwpCharProps small;
  small.extFlags = 0x01;
  uint16_t sc = doc()->m_charProps.findOrAdd(small);
  KwpChar a{sc, 'a'};
  // The record is reused from the earlier calls, so its text and size mean something only if this
  // call reports a glyph.
  ASSERT_EQ(KwpLayout::prepareGlyph(doc(), &v, &a, &KwpChar::recordIn(pool, sc), &g), 1);
  EXPECT_EQ(g.text[0], 'A');
  EXPECT_EQ(g.size, 32);  // 0.8 of 200 twips at 40 pixels per 200
  // 36 dpi is 0.025 pixel per twip, and 200 twips come to 5 pixels.
  v.dpiX = v.dpiY = 36;   // tiny: the mark is 5 pixels and is not drawn
  EXPECT_EQ(KwpLayout::prepareGlyph(doc(), &v, &mark, &KwpChar::recordIn(pool, 0), &g), 0);
}

// A reversed character takes its background colour as text colour and the
// other way round; in slide documents of the old format an embossed or
// engraved character is drawn white.
TEST_F(KwpFieldTextTest, GlyphColoursOfReversedAndReliefCharacters) {
  KrViewport v;
  v.dpiX = v.dpiY = 288;
  const struct {
    const char* name;
    int32_t docType;
    uint16_t style;
    uint32_t text, back;
  } cases[] = {
      {"plain", kKwpDocDocx, 0, 0x112233, 0x445566},
      {"reversed", kKwpDocDocx, 0x0040, 0x445566, 0x112233},
      {"relief in a slide document", kKwpDocPpt, 0x0008, 0xFFFFFF, 0x445566},
      {"relief elsewhere", kKwpDocDocx, 0x0008, 0x112233, 0x445566},
  };
  const int32_t saved = doc()->m_nDocType;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc()->m_nDocType = c.docType;
    // The record is passed directly, while the cell's own index stays 0; the expected colours show
    // that prepareGlyph takes them from the record it is given.
    KwpCharProps p;
    p.size = p.altSize = 200;
    p.style = c.style;
    p.textColour = 0x112233;
    p.backColour = 0x445566;
    KwpGlyphRecord g;
    KwpChar a{0, 'a'};
    ASSERT_EQ(KwpLayout::prepareGlyph(doc(), &v, &a, &p, &g), 1);
    EXPECT_EQ(g.textColour, c.text);
    EXPECT_EQ(g.backColour, c.back);
  }
  doc()->m_nDocType = saved;
}

}  // namespace
