// The sheet painter: row and column layout, line breaking, and what a
// painted sheet area shows (fills, grid, text placement, "#" for numbers
// that do not fit, spilling texts, borders, merged ranges) in an RGB565
// target, read back pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "SheetPainterFixture.h"
#include "SheetTestHelpers.h"
#include "XlsxDrawingFixture.h"
#include "XlsxFixture.h"
#include "font/FontTestFixture.h"
#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "graphics/shape/KrShape.h"
#include "common/context/KrEngineContext.h"
#include "sheet/frame/xlsClipboard.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsExactAdvances.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/values/xlsValue.h"
#include "sheet/window/xlsSheetView.h"

TEST_F(SheetModelOnHeap, RowLayoutSkipsHiddenRowsAndEndsDoNotDrift) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  ASSERT_NE(sheet, nullptr);
  sheet->setRowHeights(0, 9, 250, 1);  // 250 twips: 16.67 px at 96 dpi
  sheet->setRowsHidden(3, 4, true);
  rclist rows;
  rows.build(sheet, true, 0, 9, 96, 10);
  ASSERT_EQ(rows.count(), 8);
  EXPECT_EQ(rows.find(3), -1);
  EXPECT_EQ(rows.at(rows.find(5)).index, 5);
  EXPECT_EQ(rows.getStartPx(), 10);
  // 8 rows of 250 twips = 2000 twips = 133.3 px: rounded once, not per row.
  EXPECT_EQ(rows.getEndPx(), 10 + 133);
  int32_t a = 0, b = 0;
  EXPECT_TRUE(rows.getSpan(2, 5, &a, &b));
  EXPECT_EQ(a, rows.at(2).startPx);
  EXPECT_EQ(b, rows.at(3).endPx);
  EXPECT_FALSE(rows.getSpan(3, 4, &a, &b));
  EXPECT_EQ(rclist::twipsToPx(1440, 96), 96);
  EXPECT_EQ(rclist::twipsToPx(-5, 96), 0);
  // 1,048,576 rows of 409 points pass 2^31 twips: the sum stays 64-bit.
  EXPECT_EQ(rclist::twipsToPx(int64_t{1048576} * 8180, 96), int64_t{1048576} * 8180 * 96 / 1440);
}

TEST(SheetLineBreaking, HardBreaksAndWrapping) {
  static const struct {
    const char* text;
    int32_t width;  // 0: no wrapping; each character is 10 px wide
    const char* lines;
  } kCases[] = {
      {"one", 0, "one"},
      {"a\nb", 0, "a|b"},
      {"a\r\nb", 0, "a|b"},
      {"a\rb", 0, "a|b"},  // a lone CR ends the line and keeps the next character
      {"a\r\rb", 0, "a||b"},
      {"a\n", 0, "a"},
      {"aa bb cc", 50, "aa bb|cc"},
      {"aa bb cc", 20, "aa|bb|cc"},
      {"abcdefgh", 30, "abc|def|gh"},  // a word wider than the cell breaks anywhere
      {"ab\ncd ef", 20, "ab|cd|ef"},
  };
  for (const auto& c : kCases) {
    std::u16string u;
    for (const char* p = c.text; *p; ++p) u += static_cast<char16_t>(*p);
    std::vector<std::pair<int32_t, int32_t>> lines;
    xlsPainter::BreakLines(
        reinterpret_cast<const uint16_t*>(u.data()), static_cast<int32_t>(u.size()), c.width, 100,
        [](int32_t, int32_t n) { return n * 10; }, &lines);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) joined += '|';
      joined += std::string(c.text + lines[i].first, static_cast<size_t>(lines[i].second));
    }
    EXPECT_EQ(joined, c.lines) << c.text;
  }
  std::vector<std::pair<int32_t, int32_t>> lines;
  const std::u16string many(3000, u'\n');
  xlsPainter::BreakLines(
      reinterpret_cast<const uint16_t*>(many.data()), 3000, 0, 512,
      [](int32_t, int32_t n) { return n; }, &lines);
  EXPECT_EQ(lines.size(), 512u);
}

TEST(SheetLineBreaking, CjkAndHangulBreakWithoutSpaces) {
  // Each character is 10 px wide; the parts of the lines as written.
  static const struct {
    std::u16string text;
    int32_t width;
    std::vector<std::u16string> lines;
  } kCases[] = {
      {u"\u6F22\u5B57abcd", 40, {u"\u6F22\u5B57", u"abcd"}},  // ideographs below U+8000
      {u"\uAC00\uB098\uB2E4\uB77C\uB9C8", 30, {u"\uAC00\uB098\uB2E4", u"\uB77C\uB9C8"}},  // Hangul
      {u"\u9F8D\u9F8D\u9F8D\u9F8D", 20, {u"\u9F8D\u9F8D", u"\u9F8D\u9F8D"}},  // upper ideographs
      {u"\uFF21\uFF22\uFF23", 20, {u"\uFF21\uFF22", u"\uFF23"}},              // fullwidth forms
      {u"abcdef", 30, {u"abc", u"def"}},
      // Before an ideograph too: the space is not the last break.
      {u"ab cd\u6F22", 50, {u"ab cd", u"\u6F22"}},
      {u"a \uA000\uA001", 30, {u"a \uA000", u"\uA001"}},  // Yi syllables
      {u"a \uF900\uF901", 30, {u"a \uF900", u"\uF901"}},  // compatibility ideographs
      {u"a \uFE31\uFE31", 30, {u"a \uFE31", u"\uFE31"}},  // vertical forms
      {u"a \uFF71\uFF72", 30, {u"a", u"\uFF71\uFF72"}},   // halfwidth katakana break at spaces only
      {u"ab\u3002cd", 30, {u"ab\u3002", u"cd"}},          // after the ideographic full stop
      {u"a \u2192b", 30, {u"a \u2192", u"b"}},            // around an arrow
  };
  for (const auto& c : kCases) {
    std::vector<std::pair<int32_t, int32_t>> lines;
    xlsPainter::BreakLines(
        reinterpret_cast<const uint16_t*>(c.text.data()), static_cast<int32_t>(c.text.size()),
        c.width, 100, [](int32_t, int32_t n) { return n * 10; }, &lines);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.width;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(c.text.substr(static_cast<size_t>(lines[i].first), static_cast<size_t>(lines[i].second)) ==
                  c.lines[i])
          << i;
  }
  EXPECT_FALSE(xlsPainter::breaksAround('a'));
  EXPECT_TRUE(xlsPainter::breaksAround(0xD7A3));
  EXPECT_FALSE(xlsPainter::breaksAround(0xD7A4));
}

TEST(SheetLineBreaking, LinesStopAtTheBottomUnlessAllAreAsked) {
  // Each character is 10 px wide, each line 20 px high.
  using Room = xlsPainter::BreakRoom;
  static const struct {
    const char* text;
    int32_t wrap, height;
    uint32_t flags;
    bool half;
    const char* lines;
  } kCases[] = {
      {"a b c d e", 10, 0, 0, false, "a|b|c|d|e"},  // no room given: all lines
      // The third line starts at 40 px, inside 50: it shows in part; no fourth.
      {"a b c d e", 10, 50, 0, false, "a|b|c"},
      {"a b c d e", 10, 60, 0, false, "a|b|c"},  // three lines fill 60 px exactly
      {"a b c d e", 10, 61, 0, false, "a|b|c|d"},
      {"a b c d e", 10, 5, 0, false, "a"},  // the first line is always there
      {"a b c d e", 10, 50, xlsPainter::kTextSpills, false, "a|b|c|d|e"},
      {"a b c d e", 10, 50, xlsPainter::kTextIconRoom, false, "a|b|c|d|e"},
      {"a\nb\nc\nd", 0, 30, 0, false, "a|b"},  // line breaks stop there too
      {"a\nb\nc\nd", 0, 30, xlsPainter::kTextSpills, false, "a|b|c|d"},
      // A raised or lowered font counts half of each advance.
      {"aa bb cc", 50, 0, 0, false, "aa bb|cc"},
      {"aa bb cc", 50, 0, 0, true, "aa bb cc"},
      {"aa bb cc dd ee ff", 30, 0, 0, true, "aa bb|cc dd|ee ff"},
  };
  for (const auto& c : kCases) {
    std::u16string u;
    for (const char* p = c.text; *p; ++p) u += static_cast<char16_t>(*p);
    Room room{};
    room.height = c.height;
    room.lineHeight = 20;
    room.flags = c.flags;
    room.halfAdvance = c.half;
    std::vector<std::pair<int32_t, int32_t>> lines;
    xlsPainter::BreakLines(
        reinterpret_cast<const uint16_t*>(u.data()), static_cast<int32_t>(u.size()), c.wrap, 100,
        [](int32_t, int32_t n) { return n * 10; }, &lines, room);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) joined += '|';
      joined += std::string(c.text + lines[i].first, static_cast<size_t>(lines[i].second));
    }
    EXPECT_EQ(joined, c.lines) << c.text << " in " << c.height << " px, flags " << c.flags;
  }
}

TEST(SheetLineBreaking, ThaiConsonantsOverLowerVowelsLoseTheirDescender) {
  static const struct {
    std::u16string text;
    bool faceHasForms;
    std::u16string mapped;
  } kCases[] = {
      {u"\u0E10\u0E38", true, u"\uF700\u0E38"},
      {u"\u0E0D\u0E39", true, u"\uF70F\u0E39"},
      {u"\u0E01\u0E0D\u0E3A\u0E01", true, u"\u0E01\uF70F\u0E3A\u0E01"},
      {u"\u0E10\u0E38", false, u"\u0E10\u0E38"},  // the face has no such forms
      {u"\u0E0D\u0E48", true, u"\u0E0D\u0E48"},   // a tone mark is no lower vowel
      {u"\u0E38\u0E10", true, u"\u0E38\u0E10"},   // nothing follows the consonant
  };
  for (const auto& c : kCases) {
    std::u16string t = c.text;
    xlsPainter::ThaiForms(reinterpret_cast<uint16_t*>(&t[0]), static_cast<int32_t>(t.size()),
                          c.faceHasForms);
    EXPECT_EQ(t, c.mapped) << "case " << (&c - kCases);
  }
}

TEST(SheetLineBreaking, ThaiMarksMoveByTheFacesOffsets) {
  // A font cell 60 px high: the offsets are sixths of it.
  static const struct {
    std::u16string text;
    int32_t face;
    std::vector<int32_t> dx, dy;
  } kCases[] = {
      // A tone mark over a tall consonant moves left and up.
      {u"\u0E1B\u0E48", kThaiFaceGsThai, {0, -10}, {0, -10}},
      // Before SARA AM it only moves left.
      {u"\u0E1B\u0E48\u0E33", kThaiFaceGsThai, {0, -10, 0}, {0, 0, 0}},
      // Over an upper vowel the tone mark's base is still the consonant
      // (the vowel itself moves a twelfth over PO PLA).
      {u"\u0E1B\u0E34\u0E48", kThaiFaceGsThai, {0, -5, -10}, {0, 0, -10}},
      // A lower vowel under a consonant with a descender drops.
      {u"\u0E0E\u0E38", kThaiFaceGsThai, {0, 0}, {0, 10}},
      // Without a Thai face, and in Latin text, nothing moves.
      {u"\u0E1B\u0E48", kThaiFaceNone, {0, 0}, {0, 0}},
      {u"ab", kThaiFaceGsThai, {0, 0}, {0, 0}},
  };
  for (const auto& c : kCases) {
    std::vector<int32_t> dx, dy;
    xlsPainter::ThaiOffsets(reinterpret_cast<const uint16_t*>(c.text.data()),
                            static_cast<int32_t>(c.text.size()), c.face, 60, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << "case " << (&c - kCases);
    EXPECT_EQ(dy, c.dy) << "case " << (&c - kCases);
  }
}

TEST(SheetLineBreaking, JustifiedAndDistributedLinesSpreadOverTheirWidth) {
  // Each character is 10 px wide; the positions of the glyphs and, last, the line's end.
  static const struct {
    std::u16string text;
    int32_t spread, fit;
    bool last;
    std::vector<int32_t> positions;
  } kCases[] = {
      {u"aa bb cc", xlsPainter::kSpreadNone, 100, false, {0, 10, 20, 30, 40, 50, 60, 70, 80}},
      // 20 px left over, shared by the two spaces.
      {u"aa bb cc", xlsPainter::kSpreadJustify, 100, false, {0, 10, 20, 40, 50, 60, 80, 90, 100}},
      // A paragraph's last line is not justified, but distributed.
      {u"aa bb cc", xlsPainter::kSpreadJustify, 100, true, {0, 10, 20, 30, 40, 50, 60, 70, 80}},
      {u"aa bb cc", xlsPainter::kSpreadDistribute, 100, true, {0, 10, 20, 40, 50, 60, 80, 90, 100}},
      // One word stays as it is (a distributed one is centred by the cell).
      {u"abc", xlsPainter::kSpreadDistribute, 100, true, {0, 10, 20, 30}},
      // East Asian text without spaces spreads between its characters.
      {u"\u6F22\u5B57\u6F22", xlsPainter::kSpreadJustify, 60, false, {0, 25, 50, 60}},
      // Trailing spaces take no room and stay at the end.
      {u"aa bb ", xlsPainter::kSpreadJustify, 100, false, {0, 10, 20, 80, 90, 100, 100}},
      // A line as wide as its room, or wider, keeps its advances.
      {u"aa bb", xlsPainter::kSpreadJustify, 40, false, {0, 10, 20, 30, 40, 50}},
  };
  for (const auto& c : kCases) {
    std::vector<int32_t> positions;
    const int32_t width = xlsPainter::PositionGlyphs(
        [](int32_t, int32_t n) { return n * 10; }, {0, static_cast<int32_t>(c.text.size())},
        &positions, reinterpret_cast<const uint16_t*>(c.text.data()), c.spread, c.fit, c.last);
    EXPECT_EQ(positions, c.positions) << c.spread << " over " << c.fit;
    EXPECT_EQ(width, c.positions.back());
    // Never past the room it was spread over.
    if (c.spread != xlsPainter::kSpreadNone && width <= c.fit)
      for (int32_t x : positions) EXPECT_LE(x, c.fit);
  }
}

// A character outside the BMP is two UTF-16 units and one glyph: its place
// and width are the pair's, its second unit takes none (each unit was
// measured, and drawn, as a box of its own).
TEST_F(SheetPainterTest, ASurrogatePairIsOneCharacterOfItsOwnWidth) {
  const std::u16string text = u"a\U0001D400b";
  const auto* units = reinterpret_cast<const uint16_t*>(text.data());
  // 10 px a unit, 12 px a pair measured whole.
  const auto measure = [&](int32_t from, int32_t n) {
    int32_t w = 0;
    for (int32_t k = from; k < from + n;) {
      const bool pair = k + 1 < from + n && units[k] >= 0xD800 && units[k] <= 0xDBFF;
      w += pair ? 12 : 10;
      k += pair ? 2 : 1;
    }
    return w;
  };
  std::vector<int32_t> positions;
  EXPECT_EQ(xlsPainter::PositionGlyphs(measure, {0, 4}, &positions, units, xlsPainter::kSpreadNone, 0, false), 32);
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 10, 22, 22, 32}));

  // A printed page's exact advances count the pair once, as the font
  // measures its character.
  KrFontContext face;
  face.setFont(27, 0, 0, 0, 0, -1, 0, 0);  // 20 points at 96 dpi
  const std::u16string two = u"\U0001D400\U0001D400x";
  const auto* u2 = reinterpret_cast<const uint16_t*>(two.data());
  xlsExactAdvances exact;
  exact.bind(face, 400, 96, 10000);
  const int32_t one = exact.width(u2, 0, 2);
  ASSERT_GT(one, 0);
  EXPECT_NEAR(one, face.rangeWidth(u2, 0, 2), 1);
  EXPECT_EQ(exact.width(u2, 0, 1), 0);
  EXPECT_NEAR(exact.width(u2, 0, 4), 2 * one, 1);
}

// The advances a painter keeps across its cells belong to one look each: a
// text measured through the shared memo, in looks taking turns, comes out
// as it does measured afresh, also after the memo let its oldest looks go.
TEST_F(SheetPainterTest, ExactAdvancesKeptAcrossCellsStayWithTheirLook) {
  const std::u16string text = u"Wil 0123 \u00C4\u03A9\u20AC";
  const auto* units = reinterpret_cast<const uint16_t*>(text.data());
  const int32_t n = static_cast<int32_t>(text.size());
  struct Look {
    int32_t twips, bold, italic;
  };
  const Look looks[] = {{200, 0, 0}, {200, 1, 0}, {400, 0, 0}, {400, 0, 1}, {220, 1, 1}};
  auto contextOf = [](const Look& l) {
    KrFontContext f;
    f.setFont(13, l.bold, 0, 0, l.italic, -1, 0, 0);
    return f;
  };
  // Each look's widths measured on their own: the whole text and each
  // glyph's place.
  auto placesOf = [&](xlsExactAdvances& e) {
    std::vector<int32_t> places;
    for (int32_t i = 0; i <= n; ++i) places.push_back(e.width(units, 0, i));
    places.push_back(e.textWidth(units, n));
    return places;
  };
  std::vector<std::vector<int32_t>> fresh;
  for (const Look& l : looks) {
    xlsExactAdvances e;
    e.bind(contextOf(l), l.twips, 96, 10000);
    fresh.push_back(placesOf(e));
  }
  ASSERT_GT(fresh[0].back(), 0);
  EXPECT_NE(fresh[0].back(), fresh[2].back());
  EXPECT_NE(fresh[0].back(), fresh[1].back());

  xlsAdvanceMemo memo;
  xlsExactAdvances first;
  first.bind(contextOf(looks[0]), looks[0].twips, 96, 10000, &memo);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < std::size(looks); ++k) {
      xlsExactAdvances e;
      e.bind(contextOf(looks[k]), looks[k].twips, 96, 10000, &memo);
      EXPECT_EQ(placesOf(e), fresh[k]) << "look " << k << " pass " << pass;
    }
  }
  // More looks than the memo keeps: the first goes, and what is bound to
  // it still measures as its look.
  for (int32_t twips = 500; twips < 500 + static_cast<int32_t>(xlsAdvanceMemo::kMaxLooks) + 4; ++twips) {
    xlsExactAdvances e;
    e.bind(contextOf(looks[2]), twips, 96, 10000, &memo);
    EXPECT_GT(e.textWidth(units, n), 0);
  }
  first.reset();
  EXPECT_EQ(placesOf(first), fresh[0]);
  xlsExactAdvances again;
  again.bind(contextOf(looks[0]), looks[0].twips, 96, 10000, &memo);
  EXPECT_EQ(placesOf(again), fresh[0]);
}

TEST_F(SheetPainterTest, FillsShowTheirColours) {
  XlsxFixture f;
  f.styles =
      "<fills count=\"5\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"mediumGray\"><fgColor rgb=\"FF000000\"/><bgColor "
      "rgb=\"FFFFFFFF\"/>"
      "</patternFill></fill>"
      "<fill><gradientFill degree=\"0\"><stop position=\"0\"><color rgb=\"FF0000FF\"/></stop>"
      "<stop position=\"1\"><color rgb=\"FFFFFF00\"/></stop></gradientFill></fill>"
      "<fill><patternFill patternType=\"lightGray\"><fgColor rgb=\"FF000000\"/><bgColor "
      "rgb=\"FFFFFFFF\"/>"
      "</patternFill></fill></fills>"
      "<cellXfs count=\"5\"><xf fillId=\"0\"/><xf fillId=\"2\"/><xf fillId=\"3\"/><xf "
      "fillId=\"4\"/>"
      "<xf fillId=\"5\"/></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" +
              Row(1, Str("A1", "", 1) + Str("B1", "", 2) + Str("C1", "", 3) + Str("D1", "", 0) +
                         Str("F1", "", 4)) +
              "</sheetData>"};
  xlsxBook* book = load(f);
  // A kind past the hatch table is drawn solid in its foreground colour.
  xlsCellFormat* d1 =
      const_cast<xlsCellFormat*>(sheet()->getFormatOf(sheet()->getCell(0, 3), 0, 3, 0));
  ASSERT_NE(d1, nullptr);
  xlsCellFormat* odd = static_cast<xlsCellFormat*>(d1->clone(nullptr));
  odd->fillIndex = book->addFill(57, book->getPalette()->indexOf(0x00FF00, true), 0);
  const int32_t oddIndex = book->addCellFormat(odd);
  sheet()->getCell(0, 3)->setFormatIndex(static_cast<uint16_t>(oddIndex));
  paint(xlsRange(0, 0, 0, 5), "fills");
  const Box a = cell(0, 0), b = cell(0, 1), c = cell(0, 2), d = cell(0, 3), e = cell(0, 4);
  EXPECT_TRUE(Near(pixel(a.left + 5, a.top + 5), 0xFF0000))
      << std::hex << pixel(a.left + 5, a.top + 5);
  // Hatches are drawn as their 8 x 8 patterns: ink and paper pixels whose
  // mean is the pattern's tone (medium grey: half of the pattern colour).
  const auto hatch = [this](const Box& box, uint32_t* mean, int* ink, int* paper) {
    uint32_t sum[3] = {0, 0, 0};
    *ink = *paper = 0;
    for (int32_t y = box.top + 2; y < box.top + 10; ++y)
      for (int32_t x = box.left + 2; x < box.left + 10; ++x) {
        const uint32_t v = pixel(x, y);
        for (int k = 0; k < 3; ++k) sum[k] += (v >> (8 * k)) & 0xFF;
        *ink += Near(v, 0x000000);
        *paper += Near(v, kWhite);
      }
    *mean = (sum[0] / 64) | ((sum[1] / 64) << 8) | ((sum[2] / 64) << 16);
  };
  uint32_t mean = 0;
  int ink = 0, paper = 0;
  hatch(b, &mean, &ink, &paper);
  EXPECT_TRUE(Near(mean, 0x808080)) << std::hex << mean;
  EXPECT_EQ(ink, 32);
  EXPECT_EQ(paper, 32);
  // The gradient runs from its first stop on the left to its last.
  EXPECT_TRUE(Near(pixel(c.left, c.top + 5), 0x0000FF)) << std::hex << pixel(c.left, c.top + 5);
  EXPECT_TRUE(Near(pixel(c.right - 2, c.top + 5), 0xFFFF00))
      << std::hex << pixel(c.right - 2, c.top + 5);
  EXPECT_TRUE(Near(pixel(d.left + 5, d.top + 5), 0x00FF00))
      << std::hex << pixel(d.left + 5, d.top + 5);
  EXPECT_EQ(pixel(e.left + 5, e.top + 5), kWhite);
  // A light hatch shows a quarter of its pattern colour (the file's fgColor).
  const Box f1 = cell(0, 5);
  hatch(f1, &mean, &ink, &paper);
  EXPECT_TRUE(Near(mean, 0xC0C0C0)) << std::hex << mean;
  EXPECT_EQ(ink, 16);
  EXPECT_EQ(paper, 48);
  // The grid line at the right of an unfilled cell.
  EXPECT_TRUE(Near(pixel(e.right - 1, e.top + 5), 0xC6C6C6));
}

// A scrap thumbnail (the host's byte on, a clipboard workbook there) shows
// the block selected on the clipboard workbook's first sheet instead of the
// area asked for, and no headings.
TEST_F(SheetPainterTest, AScrapThumbnailShowsTheCopiedBlockAlone) {
  XlsxFixture f;
  f.styles =
      "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
      "<cellXfs count=\"2\"><xf fillId=\"0\"/><xf fillId=\"2\"/></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" + Row(1, Str("A1", "", 1) + Str("B1", "", 0)) + "</sheetData>"};
  load(f);
  ASSERT_NE(KrGetContext(), nullptr);
  xlsxBook* clip = xlsClipboard::getBook();
  ASSERT_NE(clip, nullptr);
  clip->getSheet(0)->getWindow()->getSelection()->setSingleRange(xlsRange(0, 1, 0, 1));
  struct Case {
    uint8_t thumbnail;
    bool red;  // the first cell painted is A1
  } const cases[] = {{0, true}, {1, false}, {0, true}};
  for (const Case& c : cases) {
    xlsClipboard::setScrapThumbnail(c.thumbnail);
    paint(xlsRange(0, 0, 0, 1), "scrap");
    EXPECT_EQ(Near(pixel(5, 5), 0xFF0000), c.red) << int{c.thumbnail} << std::hex << " " << pixel(5, 5);
  }
  // Without a clipboard workbook the byte changes nothing.
  xlsClipboard::clear();
  xlsClipboard::setScrapThumbnail(1);
  paint(xlsRange(0, 0, 0, 1), "scrap");
  EXPECT_TRUE(Near(pixel(5, 5), 0xFF0000)) << std::hex << pixel(5, 5);
  xlsClipboard::setScrapThumbnail(0);
}

TEST_F(SheetPainterTest, TextIsPlacedByItsAlignment) {
  XlsxFixture f;
  f.styles =
      "<cellXfs count=\"8\"><xf/><xf><alignment horizontal=\"left\"/></xf>"
      "<xf><alignment horizontal=\"center\"/></xf><xf><alignment horizontal=\"right\"/></xf>"
      "<xf><alignment horizontal=\"left\" indent=\"2\"/></xf><xf><alignment "
      "vertical=\"top\"/></xf><xf><alignment vertical=\"center\"/></xf>"
      "<xf><alignment vertical=\"bottom\" horizontal=\"left\"/></xf></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" +
              Row(1, Str("A1", "ab", 1) + Str("B1", "ab", 2) + Str("C1", "ab", 3)) +
              Row(2, Str("A2", "ab", 0) + Num("B2", "12", 0) + Str("C2", "ab", 4)) +
              "<row r=\"3\" ht=\"40\" customHeight=\"1\">" + Str("A3", "ab", 5) +
              Str("B3", "ab", 0) + Str("C3", "ab", 6) + Str("D3", "ab", 7) + "</row></sheetData>"};
  load(f);
  // Vertically justified and distributed (as binary workbooks keep them).
  for (int32_t col : {2, 3}) {
    xlsCellFormat* format =
        book_->book->getCellFormatAt(sheet()->getCell(2, col)->getFormatIndex());
    ASSERT_NE(format, nullptr);
    format->vAlign = static_cast<uint16_t>(col + 1);
  }
  paint(xlsRange(0, 0, 2, 3), "align");
  const double left = inkCentreX(cell(0, 0)) - cell(0, 0).left;
  const double centre = inkCentreX(cell(0, 1)) - cell(0, 1).left;
  const double right = inkCentreX(cell(0, 2)) - cell(0, 2).left;
  ASSERT_GT(left, 0);
  EXPECT_LT(left, centre - 15);
  EXPECT_LT(centre, right - 15);
  EXPECT_NEAR(centre, (cell(0, 1).right - cell(0, 1).left) / 2.0, 4);
  // General: a text to the left, a number to the right.
  EXPECT_NEAR(inkCentreX(cell(1, 0)) - cell(1, 0).left, left, 2);
  EXPECT_GT(inkCentreX(cell(1, 1)) - cell(1, 1).left, centre + 15);
  // Two indent levels move the text right.
  EXPECT_GT(inkCentreX(cell(1, 2)) - cell(1, 2).left, left + 10);
  // Top alignment puts the ink above the default (bottom) alignment's.
  auto inkTop = [&](const Box& b) {
    for (int32_t y = b.top + 1; y < b.bottom - 1; ++y)
      for (int32_t x = b.left + 1; x < b.right - 1; ++x)
        if (pixel(x, y) != kWhite) return y - b.top;
    return -1;
  };
  EXPECT_LT(inkTop(cell(2, 0)), inkTop(cell(2, 1)) - 4);
  // Vertically justified and distributed text stands at the top too.
  EXPECT_EQ(inkTop(cell(2, 2)), inkTop(cell(2, 0)));
  EXPECT_EQ(inkTop(cell(2, 3)), inkTop(cell(2, 0)));
}

TEST_F(SheetPainterTest, JustifiedAndDistributedTextSpreadsAcrossTheCell) {
  XlsxFixture f;
  f.styles =
      "<cellXfs count=\"4\"><xf/><xf><alignment horizontal=\"justify\" vertical=\"top\"/></xf>"
      "<xf><alignment horizontal=\"left\" vertical=\"top\" wrapText=\"1\"/></xf>"
      "<xf><alignment horizontal=\"distributed\" vertical=\"top\"/></xf></cellXfs>";
  const char* words = "ab cd ef gh ij kl mn op qr st";
  f.sheets = {std::string(kCols) + "<sheetData><row r=\"1\" ht=\"120\" customHeight=\"1\">" +
              Str("A1", words, 1) + Str("B1", words, 2) + Str("C1", "ab cd", 3) +
              Str("D1", "abc", 3) + "</row></sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 3), "justified");
  // The first and last ink columns of a band of rows in a cell.
  auto span = [&](const Box& b, int32_t y0, int32_t y1) {
    std::pair<int32_t, int32_t> out{-1, -1};
    for (int32_t y = std::max(b.top + 1, y0); y < std::min(b.bottom - 1, y1); ++y)
      for (int32_t x = b.left + 1; x < b.right - 1; ++x) {
        if (pixel(x, y) == kWhite) continue;
        if (out.first < 0 || x < out.first) out.first = x;
        out.second = std::max(out.second, x);
      }
    return out;
  };
  const Box justified = cell(0, 0), left = cell(0, 1);
  const int32_t line = xlsPainter::lineHeightOf(15);
  // Find the lines: the middle bands of the left-aligned cell's lines that hold ink.
  std::vector<int32_t> bands;
  for (int32_t y = left.top + 4; y + line <= left.bottom; y += line)
    if (span(left, y, y + line - 8).first >= 0) bands.push_back(y);
  ASSERT_GE(bands.size(), 3u) << "the words take several lines";
  const int32_t w = left.right - left.left;
  for (size_t i = 0; i < bands.size(); ++i) {
    const auto j = span(justified, bands[i], bands[i] + line - 8);
    const auto l = span(left, bands[i], bands[i] + line - 8);
    const int32_t jl = j.first - justified.left, jr = j.second - justified.left;
    const int32_t ll = l.first - left.left, lr = l.second - left.left;
    EXPECT_NEAR(jl, ll, 1) << "line " << i << " starts at the left margin";
    if (i + 1 < bands.size()) {
      // Every line but the last reaches the right margin.
      EXPECT_GE(jr, w - 8) << "line " << i;
      EXPECT_GE(jr, lr) << "line " << i;
    } else {
      EXPECT_NEAR(jr, lr, 1) << "the last line is left-aligned";
    }
  }
  // Distributed: two words stand at both margins, one word is centred.
  const Box two = cell(0, 2), one = cell(0, 3);
  const auto d = span(two, two.top, two.top + line);
  EXPECT_LE(d.first - two.left, 5);
  EXPECT_GE(d.second - two.left, (two.right - two.left) - 8);
  EXPECT_NEAR(inkCentreX(one) - one.left, (one.right - one.left) / 2.0, 3);
}

TEST_F(SheetPainterTest, WrappedTextTallerThanItsCellStandsFromTheTop) {
  XlsxFixture f;
  f.styles =
      "<cellXfs count=\"5\"><xf/><xf><alignment vertical=\"top\" wrapText=\"1\"/></xf>"
      "<xf><alignment vertical=\"bottom\" wrapText=\"1\"/></xf><xf><alignment vertical=\"center\" "
      "wrapText=\"1\"/></xf>"
      "<xf><alignment vertical=\"top\"/></xf></cellXfs>";
  const char* words = "one two three four five six seven eight";
  // Row 1 is lower than one line; row 2 holds two lines and part of a third.
  f.sheets = {std::string(kCols) + "<sheetData><row r=\"1\" ht=\"9\" customHeight=\"1\">" +
              Str("A1", "ab", 1) + Str("B1", "ab", 2) + Str("C1", "ab", 3) + Str("D1", "ab", 4) +
              Str("E1", "ab", 0) + "</row><row r=\"2\" ht=\"36\" customHeight=\"1\">" +
              Str("A2", words, 1) + Str("B2", words, 2) + "</row></sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 1, 4), "tall-text");
  // The ink of a cell as a picture relative to its box.
  auto ink = [&](const Box& b) {
    std::vector<int32_t> out;
    for (int32_t y = b.top + 1; y < b.bottom - 1; ++y)
      for (int32_t x = b.left + 1; x < b.right - 1; ++x)
        if (pixel(x, y) != kWhite) out.push_back((y - b.top) * 1000 + (x - b.left));
    return out;
  };
  const std::vector<int32_t> top = ink(cell(0, 0));
  ASSERT_FALSE(top.empty());
  // Wrapped text too tall for its cell stands from the top whatever its
  // vertical alignment.
  EXPECT_EQ(ink(cell(0, 1)), top);
  EXPECT_EQ(ink(cell(0, 2)), top);
  // A text that does not wrap keeps its alignment: bottom shows another part.
  EXPECT_EQ(ink(cell(0, 3)), top);
  EXPECT_NE(ink(cell(0, 4)), top);
  EXPECT_EQ(ink(cell(1, 1)), ink(cell(1, 0)));

  // Row 2: the third line crosses the bottom and shows in part; no line
  // after it is laid out.
  xlsPainter painter;
  painter.attach(book_->book.get(), sheet());
  painter.setDevice(96, 96, 10000);
  ASSERT_TRUE(painter.paint(&target(400, 200), xlsRange(0, 0, 1, 4), 0, 0, nullptr));
  const Box b = cell(1, 0);
  const int32_t line = xlsPainter::lineHeightOf(15);
  ASSERT_LT(2 * line, b.bottom - b.top - 1);
  ASSERT_GT(3 * line, b.bottom - b.top - 1);
  EXPECT_NE(painter.cachedGlyphPositions(1, 0, 2), nullptr);
  EXPECT_EQ(painter.cachedGlyphPositions(1, 0, 3), nullptr);
  // The row measure still counts every line.
  EXPECT_GT(painter.TextHeight(1, 0, b.right - b.left), 3 * line);
}

TEST_F(SheetPainterTest, LongTextSpillsAndLongNumberShowsHashes) {
  XlsxFixture f;
  f.sheets = {std::string(kCols) + "<sheetData>" +
              Row(1, Str("A1", "a long text that spills over")) +
              Row(2, Str("A2", "a long text that is cut off") + Str("B2", "x")) +
              Row(3, Num("A3", "1234567890123456")) + "</sheetData>"};
  f.styles =
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>"
      "<cellXfs count=\"2\"><xf/><xf numFmtId=\"164\"/></cellXfs>";
  f.sheets[0] = std::string(kCols) + "<sheetData>" +
                Row(1, Str("A1", "a long text that spills over")) +
                Row(2, Str("A2", "a long text that is cut off") + Str("B2", "x")) +
                Row(3, Num("A3", "1234567890123456", 1)) + "</sheetData>";
  load(f);
  paint(xlsRange(0, 0, 2, 2), "spill");
  EXPECT_GT(inkIn(cell(0, 1)), 20);  // the empty neighbour shows the rest
  // A neighbour with a value stops the spill: B2 holds only its own "x".
  Box b2 = cell(1, 1);
  const int32_t ownInk = inkIn(b2);
  EXPECT_GT(ownInk, 0);
  EXPECT_LT(ownInk, 60);
  // The number that does not fit is a row of "#" inside its cell only.
  EXPECT_GT(inkIn(cell(2, 0)), 40);
  EXPECT_EQ(inkIn(cell(2, 1)), 0);
}

TEST_F(SheetPainterTest, BordersFollowTheirStyles) {
  XlsxFixture f;
  f.styles =
      "<borders count=\"4\"><border/>"
      "<border><bottom style=\"thin\"><color rgb=\"FFFF0000\"/></bottom></border>"
      "<border><bottom style=\"thick\"><color rgb=\"FF0000FF\"/></bottom></border>"
      "<border><bottom style=\"dashed\"><color rgb=\"FF000000\"/></bottom></border></borders>"
      "<cellXfs count=\"4\"><xf/><xf borderId=\"1\"/><xf borderId=\"2\"/><xf "
      "borderId=\"3\"/></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" +
              Row(2, Str("B2", "", 1) + Str("C2", "", 2) + Str("D2", "", 3)) + "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 2, 4), "borders");
  auto count = [&](const Box& b, int32_t y, uint32_t colour) {
    int32_t n = 0;
    for (int32_t x = b.left + 1; x < b.right - 1; ++x) n += Near(pixel(x, y), colour);
    return n;
  };
  const Box thin = cell(1, 1), thick = cell(1, 2), dashed = cell(1, 3);
  const int32_t width = thin.right - thin.left - 2;
  EXPECT_EQ(count(thin, thin.bottom - 1, 0xFF0000), width);
  EXPECT_EQ(count(thin, thin.bottom - 2, 0xFF0000), 0);
  // Thick is three pixels centred on the edge.
  for (int32_t dy : {-1, 0, 1})
    EXPECT_EQ(count(thick, thick.bottom - 1 + dy, 0x0000FF), width) << dy;
  EXPECT_EQ(count(thick, thick.bottom - 3, 0x0000FF), 0);
  // Dashed: three on, one off.
  const int32_t on = count(dashed, dashed.bottom - 1, 0x000000);
  EXPECT_GT(on, width / 2);
  EXPECT_LT(on, width);
}

// Two cells that share an edge show one line there: the stronger of the
// two styles (double over thick over medium over thin over hair), the
// lower or right cell's when they rank alike.
TEST_F(SheetPainterTest, ASharedEdgeShowsTheStrongerOfItsTwoLines) {
  XlsxFixture f;
  f.styles =
      "<borders count=\"5\"><border/>"
      "<border><bottom style=\"thin\"><color rgb=\"FFFF0000\"/></bottom></border>"
      "<border><top style=\"thick\"><color rgb=\"FF0000FF\"/></top></border>"
      "<border><bottom style=\"thick\"><color rgb=\"FFFF0000\"/></bottom></border>"
      "<border><top style=\"thin\"><color rgb=\"FF0000FF\"/></top></border></borders>"
      "<cellXfs count=\"5\"><xf/><xf borderId=\"1\"/><xf borderId=\"2\"/><xf borderId=\"3\"/><xf "
      "borderId=\"4\"/></cellXfs>";
  // Column B: thin red over thick blue; C: thick red over thin blue; D:
  // thin red over thin blue.
  f.sheets = {std::string(kCols) + "<sheetData>" +
              Row(2, Str("B2", "", 1) + Str("C2", "", 3) + Str("D2", "", 1)) +
              Row(3, Str("B3", "", 2) + Str("C3", "", 4) + Str("D3", "", 4)) + "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 3, 4), "shared-edges");
  const struct {
    const char* what;
    int32_t col;
    uint32_t colour;
    int32_t thickness;  // pixels across the edge
  } cases[] = {{"the thick line below wins", 1, 0x0000FF, 3},
               {"the thick line above wins", 2, 0xFF0000, 3},
               {"alike: the lower cell's line", 3, 0x0000FF, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Box upper = cell(1, c.col);
    const int32_t x = (upper.left + upper.right) / 2;
    int32_t shown = 0;
    for (int32_t y = upper.bottom - 4; y <= upper.bottom + 2; ++y) {
      const uint32_t p = pixel(x, y);
      shown += Near(p, c.colour) ? 1 : 0;
      EXPECT_FALSE(Near(p, c.colour == 0xFF0000 ? 0x0000FF : 0xFF0000)) << "y " << y;
    }
    EXPECT_EQ(shown, c.thickness);
  }
}

// B2:C4 merged with row 4 and column C hidden: the frame's bottom comes
// from row 3 and its right side from column B, the range's last shown row
// and column (their cells' red lines), not from the hidden B4 and C2
// (whose blue lines would show otherwise).
TEST_F(SheetPainterTest, AMergedRangesFrameTakesItsSidesFromItsLastShownRowAndColumn) {
  XlsxFixture f;
  f.styles =
      "<borders count=\"3\"><border/>"
      "<border><right style=\"thick\"><color rgb=\"FFFF0000\"/></right><bottom style=\"thick\"><color "
      "rgb=\"FFFF0000\"/></bottom></border>"
      "<border><right style=\"thick\"><color rgb=\"FF0000FF\"/></right><bottom style=\"thick\"><color "
      "rgb=\"FF0000FF\"/></bottom></border></borders>"
      "<cellXfs count=\"3\"><xf/><xf borderId=\"1\"/><xf borderId=\"2\"/></cellXfs>";
  f.sheets = {std::string("<cols><col min=\"1\" max=\"2\" width=\"10\" customWidth=\"1\"/>"
                          "<col min=\"3\" max=\"3\" width=\"10\" hidden=\"1\" customWidth=\"1\"/>"
                          "<col min=\"4\" max=\"6\" width=\"10\" customWidth=\"1\"/></cols>") +
              "<sheetData>" + Row(2, Str("B2", "", 1) + Str("C2", "", 2)) + Row(3, Str("B3", "", 1)) +
              "<row r=\"4\" hidden=\"1\">" + Str("B4", "", 2) + "</row>" +
              "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"B2:C4\"/></mergeCells>"};
  load(f);
  paint(xlsRange(0, 0, 5, 5), "merged-hidden-end");
  const Box b2 = cell(1, 1), b3 = cell(2, 1);
  // The line along the frame's bottom (below B3) and along its right side
  // (right of B2): red, not blue.
  auto colours = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t* red, int32_t* blue) {
    *red = *blue = 0;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) {
        *red += Near(pixel(x, y), 0xFF0000);
        *blue += Near(pixel(x, y), 0x0000FF);
      }
  };
  int32_t red = 0, blue = 0;
  colours((b3.left + b3.right) / 2 - 3, b3.bottom - 2, (b3.left + b3.right) / 2 + 3, b3.bottom, &red, &blue);
  EXPECT_GT(red, 0);
  EXPECT_EQ(blue, 0);
  colours(b2.right - 2, (b2.top + b2.bottom) / 2 - 3, b2.right, (b2.top + b2.bottom) / 2 + 3, &red, &blue);
  EXPECT_GT(red, 0);
  EXPECT_EQ(blue, 0);
}

// A merged range draws its frame round the whole range once: its top and
// left sides come from its first cell and run the range's width and
// height, its right from its last column and its bottom from its last row;
// a neighbour beside the range draws the shared side only when its own line
// is the stronger.
TEST_F(SheetPainterTest, AMergedRangesFrameRunsRoundTheWholeRange) {
  XlsxFixture f;
  f.styles =
      "<borders count=\"3\"><border/>"
      "<border><left style=\"thick\"><color rgb=\"FFFF0000\"/></left><right style=\"thick\"><color "
      "rgb=\"FFFF0000\"/></right><top style=\"thick\"><color rgb=\"FFFF0000\"/></top><bottom style=\"thick\"><color "
      "rgb=\"FFFF0000\"/></bottom></border>"
      "<border><right style=\"thin\"><color rgb=\"FF0000FF\"/></right></border></borders>"
      "<cellXfs count=\"3\"><xf/><xf borderId=\"1\"/><xf borderId=\"2\"/></cellXfs>";
  // B2:C3 merged, only B2 carrying the thick red frame; A2 a thin blue
  // right side against the range.
  f.sheets = {std::string(kCols) + "<sheetData>" + Row(2, Str("A2", "", 2) + Str("B2", "", 1)) +
              "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"B2:C3\"/></mergeCells>"};
  load(f);
  paint(xlsRange(0, 0, 4, 4), "merged-frame");
  const Box b2 = cell(1, 1), c2 = cell(1, 2), b3 = cell(2, 1), c3 = cell(2, 2);
  auto red = [&](int32_t x, int32_t y) { return Near(pixel(x, y), 0xFF0000); };
  auto blue = [&](int32_t x, int32_t y) { return Near(pixel(x, y), 0x0000FF); };
  // The top runs over C2 too, the left down B3 too.
  EXPECT_TRUE(red((c2.left + c2.right) / 2, c2.top - 1));
  EXPECT_TRUE(red((b2.left + b2.right) / 2, b2.top - 1));
  EXPECT_TRUE(red(b3.left - 1, (b3.top + b3.bottom) / 2));
  // No line inside the range; no right or bottom side (C2 and B3 carry none).
  EXPECT_FALSE(red(b2.right - 1, (b2.top + b2.bottom) / 2));
  EXPECT_FALSE(red((b2.left + b2.right) / 2, b2.bottom - 1));
  EXPECT_FALSE(red(c3.right - 1, (c3.top + c3.bottom) / 2));
  EXPECT_FALSE(red((c3.left + c3.right) / 2, c3.bottom - 1));
  // A2's thin blue right side gives way to the range's thick left line.
  for (int32_t x = b2.left - 3; x <= b2.left + 1; ++x) EXPECT_FALSE(blue(x, (b2.top + b2.bottom) / 2)) << x;
}

// A long text spilling from B2 over C2, D2 and E2, all framed: no
// vertical line inside the text, the span's two ends and the top and
// bottom lines drawn. A sheet read from the right shows the same,
// mirrored: there the text stands at its cell's left side and runs on to
// the right, from D2 over C2, B2 and A2.
TEST_F(SheetPainterTest, NoBorderIsDrawnInsideASpillingText) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    XlsxFixture f;
    f.styles =
        "<borders count=\"2\"><border/>"
        "<border><left style=\"thin\"><color rgb=\"FFFF0000\"/></left><right style=\"thin\"><color "
        "rgb=\"FFFF0000\"/></right><top style=\"thin\"><color rgb=\"FFFF0000\"/></top><bottom style=\"thin\"><color "
        "rgb=\"FFFF0000\"/></bottom></border></borders>"
        "<cellXfs count=\"2\"><xf/><xf borderId=\"1\"/></cellXfs>";
    const char* text = "a text much too long for its own cell, going on";
    const std::string cells =
        rtl ? "<c r=\"A2\" s=\"1\"/><c r=\"B2\" s=\"1\"/><c r=\"C2\" s=\"1\"/>" + Str("D2", text, 1)
            : Str("B2", text, 1) + "<c r=\"C2\" s=\"1\"/><c r=\"D2\" s=\"1\"/><c r=\"E2\" s=\"1\"/>";
    const std::string view =
        rtl ? "<sheetViews><sheetView rightToLeft=\"1\" workbookViewId=\"0\"/></sheetViews>" : "";
    f.sheets = {view + kCols + "<sheetData>" + Row(2, cells) + "</sheetData>"};
    rows_ = rclist();
    cols_ = rclist();
    load(f);
    paint(xlsRange(0, 0, 3, 6), rtl ? "spill-borders-rtl" : "spill-borders");
    // The text's cell and the three it runs over, from left to right on
    // the screen.
    const Box first = cell(1, rtl ? 3 : 1), second = cell(1, 2), third = cell(1, rtl ? 1 : 3),
              last = cell(1, rtl ? 0 : 4);
    auto redColumn = [&](int32_t x, const Box& b) {
      for (int32_t y = b.top + 2; y < b.bottom - 3; ++y)
        if (Near(pixel(x, y), 0xFF0000)) return true;
      return false;
    };
    ASSERT_LT(first.left, second.left);
    ASSERT_LT(third.left, last.left);
    EXPECT_TRUE(redColumn(first.left - 1, first));
    EXPECT_FALSE(redColumn(second.left - 1, second));
    EXPECT_FALSE(redColumn(third.left - 1, third));
    EXPECT_FALSE(redColumn(last.left - 1, last));
    EXPECT_TRUE(redColumn(last.right - 1, last));
    // The top and bottom lines run over the whole span.
    EXPECT_TRUE(Near(pixel((second.left + second.right) / 2, second.top - 1), 0xFF0000));
    EXPECT_TRUE(Near(pixel((third.left + third.right) / 2, third.bottom - 1), 0xFF0000));
  }
}

// A short text centred across B2:D2 stands in C2, beyond its own cell:
// the run's inner borders open as for a spilling text, its two ends keep
// theirs; read from the right the same, mirrored. A text centred across
// its own cell alone opens nothing.
TEST_F(SheetPainterTest, ATextCentredAcrossItsRunOpensTheBordersInsideIt) {
  struct Case {
    const char* label;
    int32_t across;  // the style of C2 and D2: 1 centred across, 2 framed only
    bool rtl, open;
  } cases[] = {{"a run of three cells", 1, false, true},
               {"a run of three cells read from the right", 1, true, true},
               {"the text's cell alone", 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    XlsxFixture f;
    f.styles =
        "<borders count=\"2\"><border/>"
        "<border><left style=\"thin\"><color rgb=\"FFFF0000\"/></left><right style=\"thin\"><color "
        "rgb=\"FFFF0000\"/></right><top style=\"thin\"><color rgb=\"FFFF0000\"/></top><bottom style=\"thin\"><color "
        "rgb=\"FFFF0000\"/></bottom></border></borders>"
        "<cellXfs count=\"3\"><xf/><xf borderId=\"1\"><alignment horizontal=\"centerContinuous\"/></xf>"
        "<xf borderId=\"1\"/></cellXfs>";
    const std::string style = std::to_string(c.across);
    const std::string view =
        c.rtl ? "<sheetViews><sheetView rightToLeft=\"1\" workbookViewId=\"0\"/></sheetViews>" : "";
    f.sheets = {view + kCols + "<sheetData>" +
                Row(2, Str("B2", "ab", 1) + "<c r=\"C2\" s=\"" + style + "\"/><c r=\"D2\" s=\"" + style + "\"/>") +
                "</sheetData>"};
    rows_ = rclist();
    cols_ = rclist();
    load(f);
    paint(xlsRange(0, 0, 3, 6), "centre-across-borders");
    // B2, C2 and D2 from left to right on the screen.
    const Box first = cell(1, c.rtl ? 3 : 1), second = cell(1, 2), third = cell(1, c.rtl ? 1 : 3);
    ASSERT_LT(first.left, second.left);
    ASSERT_LT(second.left, third.left);
    auto redColumn = [&](int32_t x, const Box& b) {
      for (int32_t y = b.top + 2; y < b.bottom - 3; ++y)
        if (Near(pixel(x, y), 0xFF0000)) return true;
      return false;
    };
    EXPECT_TRUE(redColumn(first.left - 1, first));
    EXPECT_EQ(redColumn(second.left - 1, second), !c.open);
    EXPECT_EQ(redColumn(third.left - 1, third), !c.open);
    EXPECT_TRUE(redColumn(third.right - 1, third));
    EXPECT_TRUE(Near(pixel((second.left + second.right) / 2, second.top - 1), 0xFF0000));
    // The text stands in the middle of what it is centred across.
    EXPECT_GT(inkIn(c.open ? second : cell(1, 1)), 0);
  }
}

// B2:B3 merged; the covered B3 carries a thick black right side, C3 a thin
// red left one. C3's side is the weaker against the range, so the range's
// frame has the edge, and its frame takes its right side from B2, which
// has none: the edge beside C3 stays empty. A view whose flag word asks
// for plain borders keeps C3's side, drawn with the stronger line of the
// two cells (B3's); so does a sheet read from the right, where every cell
// draws its four sides.
TEST_F(SheetPainterTest, AViewCanKeepTheSidesBesideAMergedRange) {
  struct Case {
    const char* label;
    bool rtl, plain, kept;
  } cases[] = {{"weighed against the range", false, false, false},
               {"plain borders", false, true, true},
               {"right to left", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    XlsxFixture f;
    f.styles =
        "<borders count=\"3\"><border/>"
        "<border><right style=\"thick\"><color rgb=\"FF000000\"/></right></border>"
        "<border><left style=\"thin\"><color rgb=\"FFFF0000\"/></left></border></borders>"
        "<cellXfs count=\"3\"><xf/><xf borderId=\"1\"/><xf borderId=\"2\"/></cellXfs>";
    const std::string view =
        c.rtl ? "<sheetViews><sheetView rightToLeft=\"1\" workbookViewId=\"0\"/></sheetViews>" : "";
    f.sheets = {view + kCols + "<sheetData>" + Row(2, Str("B2", "", 0)) +
                Row(3, "<c r=\"B3\" s=\"1\"/><c r=\"C3\" s=\"2\"/>") +
                "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"B2:B3\"/></mergeCells>"};
    rows_ = rclist();
    cols_ = rclist();
    load(f);
    xlsSheetView sheetView(book_->book.get(), nullptr);
    sheetView.setFlagWord(c.plain ? xlsSheetView::kFlagPlainBorders : 0);
    painterSetup_ = [&sheetView](xlsPainter& painter) { painter.setView(&sheetView); };
    paint(xlsRange(0, 0, 4, 4), c.label);
    // The edge between B3 and C3: C3 lies left of B3 read from the right.
    const Box c3 = cell(2, 2);
    const int32_t x = c.rtl ? c3.right - 1 : c3.left - 1;
    int32_t black = 0, red = 0;
    for (int32_t y = c3.top + 2; y < c3.bottom - 3; ++y) {
      black += Near(pixel(x, y), 0x000000);
      red += Near(pixel(x, y), 0xFF0000);
    }
    EXPECT_EQ(black > 0, c.kept);
    EXPECT_EQ(red, 0);
    painterSetup_ = nullptr;
  }
}

// A window showing formulas shows a formula cell as its "=" and formula,
// left as text, and every other value in the General form: A1 (=1+2) and
// B1 (0.5 as a percentage) come out as the texts "=1+2" and "0.5" do in
// columns of the same (doubled) width.
TEST_F(SheetPainterTest, AWindowShowingFormulasShowsTheirTexts) {
  auto boxes = [&](bool formulas) {
    XlsxFixture f;
    f.styles = "<cellXfs count=\"2\"><xf/><xf numFmtId=\"10\" applyNumberFormat=\"1\"/></cellXfs>";
    const std::string view = formulas ? "<sheetViews><sheetView showFormulas=\"1\" workbookViewId=\"0\"/></sheetViews>"
                                      : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
    const std::string cols = formulas ? "<cols><col min=\"1\" max=\"4\" width=\"10.5\" customWidth=\"1\"/></cols>"
                                      : "<cols><col min=\"1\" max=\"4\" width=\"21\" customWidth=\"1\"/></cols>";
    const std::string cells = formulas ? "<c r=\"A1\"><f>1+2</f><v>3</v></c>" + Num("B1", "0.5", 1)
                                       : Str("A1", "=1+2") + Str("B1", "0.5");
    f.sheets = {view + cols + "<sheetData>" + Row(1, cells) + "</sheetData>"};
    // The boxes are laid afresh for each workbook's window.
    rows_ = rclist();
    cols_ = rclist();
    load(f);
    paint(xlsRange(0, 0, 1, 3), formulas ? "show-formulas" : "show-formulas-texts");
    const Box a1 = cell(0, 0), b1 = cell(0, 1);
    std::vector<uint32_t> out;
    for (const Box& b : {a1, b1})
      for (int32_t y = b.top + 1; y < b.bottom - 2; ++y)
        for (int32_t x = b.left + 1; x < b.left + 100; ++x) out.push_back(pixel(x, y));
    return std::make_pair(out, a1.right - a1.left);
  };
  const auto shown = boxes(true), texts = boxes(false);
  // The formulas' columns are twice their width (about 148 pixels).
  EXPECT_GT(shown.second, 140);
  EXPECT_TRUE(shown.first == texts.first);
}

// The display state's outline mode frames each cell that has a record in
// the colour of its kind; cells without one and the mode off frame nothing.
TEST_F(SheetPainterTest, TheCellTypeOutlineFramesCellsByTheirKind) {
  XlsxFixture f;
  f.styles = "<cellXfs count=\"2\"><xf/><xf numFmtId=\"10\" applyNumberFormat=\"1\"/></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" +
              Row(1, "<c r=\"A1\"><f>1+2</f><v>3</v></c><c r=\"B1\" s=\"1\"/>" + Num("C1", "7")) +
              "</sheetData>"};
  struct Case {
    int32_t col;
    uint32_t colour;  // 0: no frame
  } cases[] = {{0, 0xFF0000}, {1, 0x0000FF}, {2, 0x00FF00}, {3, 0}};
  for (const bool on : {true, false}) {
    load(f);
    painterSetup_ = [on](xlsPainter& p) { p.setCellTypeOutline(on); };
    paint(xlsRange(0, 0, 1, 4), on ? "cell-type-outline" : "cell-type-outline-off");
    painterSetup_ = nullptr;
    for (const Case& c : cases) {
      const Box b = cell(0, c.col);
      const int32_t midX = (b.left + b.right) / 2, midY = (b.top + b.bottom) / 2;
      for (const auto& at : {std::make_pair(midX, b.top), std::make_pair(b.left, midY), std::make_pair(midX, b.bottom - 1),
                             std::make_pair(b.right - 1, midY)}) {
        const uint32_t shown = pixel(at.first, at.second);
        if (on && c.colour != 0) {
          EXPECT_TRUE(Near(shown, c.colour)) << "column " << c.col << " at " << at.first << "," << at.second;
          continue;
        }
        for (uint32_t colour : {0xFF0000u, 0x0000FFu, 0x00FF00u})
          EXPECT_FALSE(Near(shown, colour)) << "column " << c.col << (on ? " on" : " off");
      }
    }
  }
}

// A number format in the system long-date form shows the host's own text
// for the date (decoded, its tabs as spaces); a host without a text of its
// own leaves the number format's text.
TEST_F(SheetPainterTest, TheSystemLongDateShowsTheHostsText) {
  static int32_t asked[3];
  static const char* answer;
  auto pixels = [&](const std::string& record, const char* what) {
    XlsxFixture f;
    f.styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy\"/>"
               "</numFmts><cellXfs count=\"3\"><xf/><xf numFmtId=\"164\" applyNumberFormat=\"1\" applyAlignment=\"1\">"
               "<alignment horizontal=\"left\"/></xf><xf applyAlignment=\"1\"><alignment horizontal=\"left\"/></xf>"
               "</cellXfs>";
    f.sheets = {std::string("<cols><col min=\"1\" max=\"4\" width=\"40\" customWidth=\"1\"/></cols><sheetData>") + Row(1, record) +
                "</sheetData>"};
    rows_ = rclist();
    cols_ = rclist();
    load(f);
    paint(xlsRange(0, 0, 1, 3), what);
    const Box a1 = cell(0, 0);
    std::vector<uint32_t> out;
    for (int32_t y = a1.top + 1; y < a1.bottom - 2; ++y)
      for (int32_t x = a1.left + 1; x < a1.left + 250; ++x) out.push_back(pixel(x, y));
    return out;
  };
  xlsPainter::setHostDateTexts(
      [](char* buffer, int32_t year, int32_t month, int32_t day) {
        asked[0] = year, asked[1] = month, asked[2] = day;
        std::strcpy(buffer, answer);
        return static_cast<int32_t>(std::strlen(answer));
      },
      nullptr);
  answer = "HOST\tDATE";
  const auto host = pixels(Num("A1", "45000", 1), "system-long-date-host");
  EXPECT_EQ(asked[0], 2023);
  EXPECT_EQ(asked[1], 3);
  EXPECT_EQ(asked[2], 15);
  EXPECT_TRUE(host == pixels(Str("A1", "HOST DATE", 2), "system-long-date-text"));
  answer = "";
  const auto own = pixels(Num("A1", "45000", 1), "system-long-date-none");
  xlsPainter::setHostDateTexts(nullptr, nullptr);
  EXPECT_TRUE(own == pixels(Num("A1", "45000", 1), "system-long-date-unhooked"));
  EXPECT_FALSE(own == host);

  const struct {
    const char* bytes;
    std::u16string text;
  } decoded[] = {
      {"a\r\nb", u"a\nb"}, {"a\rb", u"a\rb"}, {"a\tb", u"a b"}, {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"}, {"", u""},
  };
  for (const auto& d : decoded) {
    const KrString t = xlsPainter::decodeHostText(d.bytes, static_cast<int32_t>(std::strlen(d.bytes)));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(t.unicode()), t.length()), d.text) << d.bytes;
  }
}

// A cell on the paint's last column keeps its side against a merged range
// beyond it: the range is not painted there to draw the shared line.
TEST_F(SheetPainterTest, ACellOnThePaintsEdgeKeepsItsSideAgainstAMergedRangeBeyondIt) {
  XlsxFixture f;
  f.styles =
      "<borders count=\"2\"><border/>"
      "<border><left style=\"thick\"><color rgb=\"FFFF0000\"/></left><right style=\"thick\"><color "
      "rgb=\"FFFF0000\"/></right><top/><bottom/></border></borders>"
      "<cellXfs count=\"2\"><xf/><xf borderId=\"1\"/></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" + Row(2, Str("B2", "x", 1) + Str("C2", "y", 1)) +
              "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"C2:D2\"/></mergeCells>"};
  load(f);
  paint(xlsRange(0, 0, 3, 1), "edge-beside-merged");
  const Box b2 = cell(1, 1);
  bool red = false;
  for (int32_t x = b2.right - 4; x < b2.right; ++x) red = red || Near(pixel(x, (b2.top + b2.bottom) / 2), 0xFF0000);
  EXPECT_TRUE(red);
}

TEST_F(SheetPainterTest, MergedRangeIsOneCell) {
  XlsxFixture f;
  f.styles =
      "<cellXfs count=\"2\"><xf/><xf><alignment horizontal=\"center\" "
      "vertical=\"center\"/></xf></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" + Row(1, Str("A1", "mid", 1)) + Row(2, "") +
              "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/></mergeCells>"};
  load(f);
  paint(xlsRange(0, 0, 2, 2), "merged");
  const Box a1 = cell(0, 0), b2 = cell(1, 1);
  const Box whole{a1.left, a1.top, b2.right, b2.bottom};
  // No grid line inside the range.
  EXPECT_EQ(pixel(a1.right - 1, a1.top + 3), kWhite);
  EXPECT_EQ(pixel(a1.left + 3, a1.bottom - 1), kWhite);
  EXPECT_NEAR(inkCentreX(whole), (whole.left + whole.right) / 2.0, 4);
}

// SampleSS's second sheet: "I'm in bold blue, on a yellow background" in A4.
TEST_F(SheetPainterTest, CorpusCellShowsFillAndFontColour) {
  loadCorpus("SampleSS.xlsx", 1);
  const xlsRange area = xlsPainter::pageArea(sheet());
  EXPECT_GE(area.row2, 6);
  paint(area, "sampless-2");
  const Box a4 = cell(3, 0);
  int32_t yellow = 0, blue = 0;
  for (int32_t y = a4.top; y < a4.bottom - 1; ++y)
    for (int32_t x = a4.left; x < a4.right - 1; ++x) {
      const uint32_t c = pixel(x, y);
      yellow += Near(c, 0xFFFF00);
      blue += (c & 0xFF) > 0x60 && (c >> 16) < 0x60;  // the theme's dark blue
    }
  EXPECT_GT(yellow, (a4.right - a4.left) * (a4.bottom - a4.top) / 2);
  EXPECT_GT(blue, 10);
}

TEST_F(SheetModelOnHeap, UsedCellsAndMergesBoundThePage) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  const xlsRange empty = xlsPainter::pageArea(sheet);
  EXPECT_EQ(empty.row2, 29);
  EXPECT_EQ(empty.col2, 9);
  sheet->getOrCreateCell(4, 2)->setNumber(1);
  sheet->addMergedRanges(xlsRange(6, 0, 7, 3));
  const xlsRange used = xlsPainter::pageArea(sheet);
  EXPECT_EQ(used.row2, 7);
  EXPECT_EQ(used.col2, 3);
  sheet->getOrCreateCell(100000, 5000)->setNumber(1);
  const xlsRange capped = xlsPainter::pageArea(sheet);
  EXPECT_EQ(capped.row2, xlsPainter::kMaxPageRows - 1);
  EXPECT_EQ(capped.col2, xlsPainter::kMaxPageCols - 1);
}

// The first sheet view sets the window: zoom (0 reads as 100 %), grid,
// headings, zeros, right to left, the first cell and the frozen pane.
TEST_F(SheetPainterTest, SheetViewSetsTheWindow) {
  static const struct {
    const char* views;
    int32_t zoom;
    bool grid, headings, zeros, rtl;
    int32_t firstRow, firstCol, frozenRows, frozenCols;
  } kCases[] = {
      {"<sheetView workbookViewId=\"0\"/>", 10000, true, true, true, false, 0, 0, 0, 0},
      {"<sheetView zoomScale=\"0\"/>", 10000, true, true, true, false, 0, 0, 0, 0},
      {"<sheetView zoomScale=\"-5\"/>", 10000, true, true, true, false, 0, 0, 0, 0},
      {"<sheetView zoomScale=\"85\" showGridLines=\"0\" showRowColHeaders=\"false\" "
       "showZeros=\"0\"/>",
       8500, false, false, false, false, 0, 0, 0, 0},
      {"<sheetView rightToLeft=\"1\" topLeftCell=\"C5\"/>", 10000, true, true, true, true, 4, 2, 0,
       0},
      {"<sheetView><pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" "
       "state=\"frozen\"/></sheetView>",
       10000, true, true, true, false, 2, 1, 2, 1},
      {"<sheetView><pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" "
       "state=\"split\"/></sheetView>",
       10000, true, true, true, false, 0, 0, 0, 0},
      // Only the first view counts.
      {"<sheetView/><sheetView showGridLines=\"0\" rightToLeft=\"1\"/>", 10000, true, true, true,
       false, 0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.sheets = {std::string("<sheetViews>") + c.views + "</sheetViews><sheetData/>"};
    load(f);
    const xlsSheetWindow* w = sheet()->getWindow();
    EXPECT_EQ(w->getZoom(), c.zoom) << c.views;
    EXPECT_EQ(w->isShowGrid(), c.grid) << c.views;
    EXPECT_EQ(w->isShowRowHeadings(), c.headings) << c.views;
    EXPECT_EQ(w->isShowZeros(), c.zeros) << c.views;
    EXPECT_EQ(w->isRightToLeft(), c.rtl) << c.views;
    EXPECT_EQ(w->getFirstRow(), c.firstRow) << c.views;
    EXPECT_EQ(w->getFirstCol(), c.firstCol) << c.views;
    EXPECT_EQ(w->getFrozenRows(), c.frozenRows) << c.views;
    EXPECT_EQ(w->getFrozenCols(), c.frozenCols) << c.views;
    book_.reset();
  }
}

TEST_F(SheetPainterTest, WindowSwitchesGridZerosAndDirection) {
  XlsxFixture f;
  f.sheets = {
      std::string("<sheetViews><sheetView showGridLines=\"0\" showZeros=\"0\" rightToLeft=\"1\"/>"
                  "</sheetViews>") +
      kCols + "<sheetData>" + Row(1, Str("A1", "ab") + Num("B1", "0") + Num("C1", "5")) +
      "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 2), "rtl");
  // No grid line anywhere in the row.
  int32_t grey = 0;
  const Box a1 = cell(0, 0), c1 = cell(0, 2);
  for (int32_t x = 0; x < a1.right; ++x) grey += Near(pixel(x, a1.bottom - 1), 0xC6C6C6);
  EXPECT_EQ(grey, 0);
  // A1 is the rightmost cell. The sheet sees its formats mirrored and
  // places its texts mirrored: a text stands as on any sheet, at the
  // cell's left side.
  EXPECT_GT(a1.left, c1.left);
  EXPECT_LT(inkCentreX(a1) - a1.left, (a1.right - a1.left) / 2.0);
  // The zero is not shown; the 5 is, at the right of its cell.
  EXPECT_EQ(inkIn(cell(0, 1)), 0);
  EXPECT_GT(inkCentreX(c1) - c1.left, (c1.right - c1.left) / 2.0);
}

// Turned texts: up (45 and 90), down (180 reads as 90 clockwise), stacked.
TEST_F(SheetPainterTest, RotatedAndStackedText) {
  XlsxFixture f;
  f.styles =
      "<cellXfs count=\"6\"><xf/><xf><alignment textRotation=\"90\"/></xf><xf><alignment "
      "textRotation=\"180\"/></xf>"
      "<xf><alignment textRotation=\"255\"/></xf><xf><alignment "
      "textRotation=\"45\"/></xf></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData><row r=\"1\" ht=\"90\" customHeight=\"1\">" +
              Str("A1", "Turned", 0) + Str("B1", "Turned", 1) + Str("C1", "Turned", 2) +
              Str("D1", "Stack", 3) + Str("E1", "Turned", 4) + "</row></sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 4), "rotated");
  auto inkBox = [&](const Box& b) {
    Box ink{b.right, b.bottom, -1, -1};
    for (int32_t y = b.top + 1; y < b.bottom - 1; ++y)
      for (int32_t x = b.left + 1; x < b.right - 1; ++x)
        if (pixel(x, y) != kWhite) {
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  };
  const Box flat = inkBox(cell(0, 0)), up = inkBox(cell(0, 1)), down = inkBox(cell(0, 2));
  const Box stacked = inkBox(cell(0, 3)), slanted = inkBox(cell(0, 4));
  ASSERT_GE(flat.right, 0);
  EXPECT_GT(flat.right - flat.left, 2 * (flat.bottom - flat.top));
  for (const Box& b : {up, down, stacked}) {
    ASSERT_GE(b.right, 0);
    EXPECT_GT(b.bottom - b.top, 2 * (b.right - b.left));
  }
  // Turned text keeps its length; bottom alignment puts it at the foot.
  EXPECT_NEAR(up.bottom - up.top, flat.right - flat.left, 4);
  EXPECT_GT(up.bottom, cell(0, 1).bottom - 10);
  // 45 degrees: about as wide as tall.
  ASSERT_GE(slanted.right, 0);
  EXPECT_NEAR(slanted.right - slanted.left, slanted.bottom - slanted.top, 12);
}

// A turn of a full circle and more draws as its remainder: 450 as 90, 360
// flat. The readers keep such values out, a format set by other means may
// not. (C1 and D1 differ by their protection only, so as to keep formats of
// their own.)
TEST_F(SheetPainterTest, TurnsPastAFullCircleDrawAsTheirRemainder) {
  XlsxFixture f;
  f.styles =
      "<cellXfs count=\"4\"><xf/><xf><alignment textRotation=\"90\"/></xf><xf><alignment "
      "textRotation=\"90\"/><protection locked=\"0\"/></xf><xf><alignment textRotation=\"90\"/><protection "
      "hidden=\"1\"/></xf></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData><row r=\"1\" ht=\"90\" customHeight=\"1\">" +
              Str("A1", "Turned", 0) + Str("B1", "Turned", 1) + Str("C1", "Turned", 2) +
              Str("D1", "Turned", 3) + "</row></sheetData>"};
  xlsxBook* book = load(f);
  const xlsSheet* sheet = book->getSheet(0);
  xlsCellFormat* c1 = book->getCellFormatAt(sheet->getCell(0, 2)->getFormatIndex());
  xlsCellFormat* d1 = book->getCellFormatAt(sheet->getCell(0, 3)->getFormatIndex());
  ASSERT_TRUE(c1 != nullptr && d1 != nullptr && c1 != d1);
  c1->alignWord1 = 450;
  d1->alignWord1 = 360;
  paint(xlsRange(0, 0, 0, 3), "fullturns");
  auto inkBox = [&](const Box& b) {
    Box ink{b.right, b.bottom, -1, -1};
    for (int32_t y = b.top + 1; y < b.bottom - 1; ++y)
      for (int32_t x = b.left + 1; x < b.right - 1; ++x)
        if (pixel(x, y) != kWhite) {
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  };
  const Box flat = inkBox(cell(0, 0)), up = inkBox(cell(0, 1)), past = inkBox(cell(0, 2)), round = inkBox(cell(0, 3));
  for (const Box& b : {flat, up, past, round}) ASSERT_GE(b.right, 0);
  EXPECT_EQ(past.right - past.left, up.right - up.left);
  EXPECT_EQ(past.bottom - past.top, up.bottom - up.top);
  EXPECT_EQ(past.top - cell(0, 2).top, up.top - cell(0, 1).top);
  EXPECT_EQ(round.right - round.left, flat.right - flat.left);
  EXPECT_EQ(round.bottom - round.top, flat.bottom - flat.top);
}

// Turned underlined text: the underline turns with the glyphs, a straight
// line along the text on the side below the letters.
TEST_F(SheetPainterTest, TurnedTextTurnsItsUnderline) {
  XlsxFixture f;
  f.styles =
      "<fonts count=\"2\"><font><sz val=\"11\"/></font><font><u/><sz val=\"11\"/></font></fonts>"
      "<cellXfs count=\"4\"><xf/><xf fontId=\"1\"><alignment textRotation=\"90\"/></xf>"
      "<xf fontId=\"1\"><alignment textRotation=\"180\"/></xf>"
      "<xf fontId=\"0\"><alignment textRotation=\"90\"/></xf></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData><row r=\"1\" ht=\"90\" customHeight=\"1\">" +
              Str("A1", "mmmm", 1) + Str("B1", "mmmm", 2) + Str("C1", "mmmm", 3) +
              "</row></sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 2), "turnedlines");
  // The longest run of dark pixels down one column of a cell, and where.
  auto longestColumn = [&](const Box& b, int32_t* at, int32_t* left, int32_t* right) {
    int32_t best = 0;
    *left = b.right, *right = -1;
    for (int32_t x = b.left + 1; x < b.right - 1; ++x) {
      int32_t run = 0;
      for (int32_t y = b.top + 1; y < b.bottom - 1; ++y) {
        const bool dark = (pixel(x, y) & 0x808080) == 0;
        run = dark ? run + 1 : 0;
        if (dark) *left = std::min(*left, x), *right = std::max(*right, x);
        if (run > best) best = run, *at = x;
      }
    }
    return best;
  };
  int32_t upAt = -1, upL, upR, downAt = -1, downL, downR, plainAt = -1, plainL, plainR;
  const int32_t up = longestColumn(cell(0, 0), &upAt, &upL, &upR);
  const int32_t down = longestColumn(cell(0, 1), &downAt, &downL, &downR);
  const int32_t plain = longestColumn(cell(0, 2), &plainAt, &plainL, &plainR);
  // "mmmm" turned is about 40 px long: the underline runs nearly all of it;
  // the letters alone have no such column.
  EXPECT_GE(up, 30);
  EXPECT_GE(down, 30);
  EXPECT_LT(plain, up * 3 / 4);
  // Reading upwards the letters' foot is on the right; reading downwards on
  // the left.
  EXPECT_GT(upAt, (upL + upR) / 2);
  EXPECT_LT(downAt, (downL + downR) / 2);
}

// Rows of automatic height grow to their tallest font; custom heights stay.
TEST_F(SheetPainterTest, AutomaticRowsGrowToTheirFonts) {
  XlsxFixture f;
  f.styles =
      "<fonts count=\"2\"><font><sz val=\"11\"/></font><font><sz val=\"20\"/></font></fonts>"
      "<cellXfs count=\"3\"><xf fontId=\"0\"/><xf fontId=\"1\"/><xf fontId=\"1\"><alignment "
      "wrapText=\"1\"/>"
      "</xf></cellXfs>";
  f.sheets = {"<sheetData><row r=\"1\">" + Str("A1", "big", 1) +
              "</row><row r=\"2\" ht=\"12\" customHeight=\"1\">" + Str("A2", "big", 1) +
              "</row><row r=\"3\">" + Str("A3", "small", 0) + "</row><row r=\"4\">" +
              Str("A4", "wrapped", 2) + "</row></sheetData>"};
  load(f);
  const int32_t normal = sheet()->getRowHeight(2);
  xlsPainter::growRowsToFonts(book_->book.get(), sheet(), xlsRange(0, 0, 3, 0));
  // A line of a 20-point face asks for its ascent and twice its descent at
  // 96 dpi, and a tenth more (not 1.36 times the size, a pixel or two over
  // what the face needs).
  KrFontContext face;
  face.setFont(27, 0, 0, 0, 0, -1, 0, 0);  // 20 points at 96 dpi
  const int32_t line = (face.ascent() + 2 * face.descent()) * 15 * 110;
  ASSERT_GT(face.ascent(), 0);
  EXPECT_EQ(sheet()->getRowHeight(0), (line + 50) / 100);
  EXPECT_LT(sheet()->getRowHeight(0), 400 * 136 / 100);
  EXPECT_EQ(sheet()->getRowHeight(1), 240);
  EXPECT_EQ(sheet()->getRowHeight(2), normal);
  // A wrapped word wider than its column takes two lines at 20 points.
  EXPECT_GT(sheet()->getRowHeight(3), sheet()->getRowHeight(0));
  EXPECT_LT(sheet()->getRowHeight(3), 3 * sheet()->getRowHeight(0));
}

TEST_F(SheetPainterTest, WrappedRowsGrowToTheirLines) {
  XlsxFixture f;
  f.styles = "<cellXfs count=\"2\"><xf/><xf><alignment wrapText=\"1\"/></xf></cellXfs>";
  f.sheets = {"<cols><col min=\"1\" max=\"2\" width=\"8\" customWidth=\"1\"/></cols><sheetData>"
              "<row r=\"1\">" + Str("A1", "one two three four five six", 1) + "</row>"
              "<row r=\"2\">" + Str("A2", "one", 1) + "</row>"
              "<row r=\"3\" ht=\"15\" customHeight=\"1\">" + Str("A3", "one two three four five six", 1) +
              "</row><row r=\"4\">" + Str("A4", "one two three four five six", 0) + "</row></sheetData>"};
  load(f);
  const int32_t normal = sheet()->getRowHeight(1);
  ASSERT_EQ(sheet()->getRowHeight(2), 300);
  xlsPainter::growRowsToFonts(book_->book.get(), sheet(), xlsRange(0, 0, 3, 1));
  // Several lines: several line heights; one short line keeps the default.
  EXPECT_GE(sheet()->getRowHeight(0), 3 * normal);
  EXPECT_EQ(sheet()->getRowHeight(1), normal);
  // A height the file set stays; text that does not wrap spills on one line.
  EXPECT_EQ(sheet()->getRowHeight(2), 300);
  EXPECT_EQ(sheet()->getRowHeight(3), normal);
}

// A wrapped row holds every line a printed page breaks its text into: the
// lines are broken at the font's own advances, not at 96 dpi's whole-pixel
// ones (narrower, so a page broke the text into a line more than the row
// held and its last line was cut off).
TEST_F(SheetPainterTest, WrappedRowsHoldEveryLineAPrintedPageBreaks) {
  const std::string text = "Tests of the General format where no other format is specified";
  XlsxFixture f;
  f.styles = "<cellXfs count=\"2\"><xf/><xf><alignment wrapText=\"1\"/></xf></cellXfs>";
  // Column B holds one, two and three explicit lines: the height of a line
  // and of the margins. Column A, row by row, the text at widths a quarter
  // of a character apart.
  std::string data = "<cols><col min=\"2\" max=\"2\" width=\"40\" customWidth=\"1\"/></cols><sheetData>";
  const char* explicitLines[] = {"x", "x\nx", "x\nx\nx"};
  for (int32_t i = 0; i < 3; ++i)
    data += "<row r=\"" + std::to_string(i + 1) + "\">" + Str(("B" + std::to_string(i + 1)).c_str(), explicitLines[i], 1) + "</row>";
  constexpr int32_t kWidths = 48;
  for (int32_t i = 0; i < kWidths; ++i) {
    const std::string ref = "A" + std::to_string(i + 4);
    data += "<row r=\"" + std::to_string(i + 4) + "\">" + Str(ref.c_str(), text.c_str(), 1) + "</row>";
  }
  f.sheets = {data + "</sheetData>"};
  load(f);
  const xlsFont* font = book_->book->getDefaultFont();
  ASSERT_NE(font, nullptr);
  KrFontContext exact;
  if (font->faceName.length() > 0)
    exact.setFaceName(reinterpret_cast<const uint16_t*>(font->faceName.unicode()),
                      static_cast<int32_t>(font->faceName.length()));
  exact.setDeviceScale(2, 10000, 96, 96);
  exact.setFont(font->height, font->bold ? 1 : 0, 0, 0, font->italic ? 1 : 0, -1, 0, 0);
  const KrString shown(text.c_str());
  const auto* units = reinterpret_cast<const uint16_t*>(shown.unicode());
  const int32_t n = static_cast<int32_t>(shown.length());
  for (int32_t i = 0; i < kWidths; ++i) {
    // 1,200 to 2,610 twips: three to seven lines.
    const int32_t width = 1200 + 30 * i;
    sheet()->setColumnWidths(0, 0, width, 1);
    sheet()->getRowInfoList()->setSize(0, 2 + kWidths, 300, 1);
    xlsPainter::growRowsToFonts(book_->book.get(), sheet(), xlsRange(0, 0, 2 + kWidths, 1));
    const int32_t two = sheet()->getRowHeight(1), three = sheet()->getRowHeight(2);
    const int32_t line = three - two, margins = two - 2 * line;
    ASSERT_GT(line, 0);
    std::vector<std::pair<int32_t, int32_t>> lines;
    xlsPainter::BreakLines(units, n, width - 4 * 15, 512,
                           [&](int32_t start, int32_t count) {
                             const KrString part(shown.unicode() + start, static_cast<uint32_t>(count));
                             return exact.textWidth(&part);
                           },
                           &lines);
    const int32_t held = (sheet()->getRowHeight(3 + i) - margins + line / 2) / line;
    EXPECT_GE(held, static_cast<int32_t>(lines.size())) << "column of " << width << " twips";
  }
}

TEST_F(SheetPainterTest, TextHeightAndIndentLevels) {
  XlsxFixture f;
  f.styles =
      "<cellXfs count=\"4\"><xf/><xf><alignment wrapText=\"1\"/></xf>"
      "<xf><alignment horizontal=\"left\"/></xf><xf><alignment horizontal=\"left\" indent=\"3\"/></xf></cellXfs>";
  f.sheets = {"<cols><col min=\"1\" max=\"1\" width=\"30\" customWidth=\"1\"/></cols><sheetData>"
              "<row r=\"1\">" + Str("A1", "aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss", 1) + "</row>"
              "<row r=\"2\">" + Str("A2", "one line", 0) + "</row>"
              "<row r=\"3\">" + Str("A3", "ab", 2) + "</row><row r=\"4\">" + Str("A4", "ab", 3) +
              "</row></sheetData>"};
  load(f);
  xlsPainter painter;
  painter.attach(book_->book.get(), sheet());
  painter.setDevice(96, 96, 10000);
  const int32_t line = painter.TextHeight(1, 0, 200);
  ASSERT_GT(line, 0);
  // A line is the font's height and a tenth: 11 points (15 px and 4 for the
  // descenders) give 20 px.
  EXPECT_EQ(line, xlsPainter::lineHeightOf(15));
  EXPECT_EQ(line, 20);
  // Wrapped text: whole lines, more in a narrower column; an empty cell has
  // none. Lines follow at the font's height and a tenth (16 px), the last
  // keeps the whole line's height.
  const int32_t wide = painter.TextHeight(0, 0, 200), narrow = painter.TextHeight(0, 0, 80);
  EXPECT_EQ((wide - line) % xlsPainter::linePitchOf(15), 0);
  EXPECT_EQ(xlsPainter::linePitchOf(15), 16);
  EXPECT_GE(wide, line + xlsPainter::linePitchOf(15));
  EXPECT_GT(narrow, wide);
  EXPECT_EQ(painter.TextHeight(9, 0, 100), 0);
  // Three indent levels are 450 twips: 30 px at 96 dpi.
  paint(xlsRange(0, 0, 3, 0), "indent");
  EXPECT_NEAR(inkCentreX(cell(3, 0)) - inkCentreX(cell(2, 0)), 30, 1.5);
}

// Four wrapped lines of a 10-point face fit the four default rows (12.75 pt
// each) a saved row height gives them: lines follow at the font's height and
// a tenth (a line and a quarter more each pushed the last line out of the row).
TEST_F(SheetPainterTest, WrappedLinesFitTheRowsTheirHeightWasSavedFor) {
  XlsxFixture f;
  f.styles = "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
             "<cellXfs count=\"2\"><xf/><xf><alignment wrapText=\"1\"/></xf></cellXfs>";
  f.sheets = {"<sheetData><row r=\"1\" ht=\"51\">" + Str("A1", "one\ntwo\nthree\nfour", 1) + "</row></sheetData>"};
  load(f);
  xlsPainter painter;
  painter.attach(book_->book.get(), sheet());
  painter.setDevice(96, 96, 10000);
  const int32_t rowPx = 51 * 96 / 72;
  const int32_t four = painter.TextHeight(0, 0, 200);
  EXPECT_LE(four, rowPx - 2);
  EXPECT_GT(four, 3 * rowPx / 4);
}

// A number never wraps, even in a wrapping cell: one line (it shows "#"
// when it does not fit); a text there wraps.
TEST_F(SheetPainterTest, NumbersInWrappingCellsKeepOneLine) {
  XlsxFixture f;
  f.styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0 &quot;kg&quot; &quot;net&quot;\"/></numFmts>"
             "<cellXfs count=\"2\"><xf/><xf numFmtId=\"164\" applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf></cellXfs>";
  f.sheets = {"<sheetData><row r=\"1\">" + Num("A1", "1234567", 1) + Str("B1", "12 kg net", 1) +
              "</row></sheetData>"};
  load(f);
  xlsPainter painter;
  painter.attach(book_->book.get(), sheet());
  painter.setDevice(96, 96, 10000);
  const int32_t number = painter.TextHeight(0, 0, 40), text = painter.TextHeight(0, 1, 40);
  ASSERT_GT(number, 0);
  EXPECT_GT(text, number);
  EXPECT_EQ(number, painter.TextHeight(0, 0, 400));
}

// General numbers shorten to their column (10 px a character here); with a
// wider fall-back room, one that no form fits takes the longest form tried
// that fits the fall-back.
TEST_F(SheetModelOnHeap, GeneralNumbersShortenToTheirColumn) {
  static const struct {
    double value;
    int32_t width;
    const char* text;
    int32_t fallback;
  } kCases[] = {
      {3.14159265358979, 200, "3.141592654"},
      {3.14159265358979, 60, "3.1416"},
      {123456789012.0, 80, "1.23E+11"},
      {-0.000123456, 70, "-0.0001"},
      {42, 20, "42"},
      {1234567, 40, "1E+06"},
      {1184, 35, "1184", 40},
      {1184.5, 35, "1185", 45},
      {1184.5, 35, "1E+03", 30},
      {3.14159265358979, 60, "3.1416", 70},
  };
  xlsxBook book(nullptr);
  for (const auto& c : kCases) {
    xlsFormattedText formatted;
    xlsWriteGeneralNumber(book.getNumFormatContext(), c.value, true, &formatted);
    xlsTextBuffer display;
    formatted.toDisplayText(&display);
    xlsPainter::fitGeneralNumber(
        book.getNumFormatContext(), &formatted, &display, c.width, 10,
        [](const KrString& t) { return static_cast<int32_t>(t.length()) * 10; }, nullptr, c.fallback);
    EXPECT_EQ(SheetUtf8(display), c.text) << c.value << " in " << c.width << " or " << c.fallback;
  }
}

// A General number keeps the width of a space free beside its two margins:
// over columns a pixel or two apart it loses digits once it would fill the
// cell closer than that, never only when it would pass the cell's edge.
TEST_F(SheetPainterTest, GeneralNumberLeavesASpaceInItsCell) {
  XlsxFixture f;
  std::string cols = "<cols>", values, spaces;
  const int32_t kColumns = 26;
  for (int32_t i = 0; i < kColumns; ++i) {
    const std::string n = std::to_string(i + 1);
    char width[16];
    std::snprintf(width, sizeof width, "%.2f", 5.0 + 0.25 * i);
    cols += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + width + "\" customWidth=\"1\"/>";
    const std::string ref = std::string(1, static_cast<char>('A' + i)) + "1";
    values += Num(ref.c_str(), "0.841470984807897");
  }
  cols += "</cols>";
  spaces = Str("A2", "11") + Str("B2", "1 1");
  f.sheets = {cols + "<sheetData>" + Row(1, values) + Row(2, spaces) + "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 1, kColumns - 1), "general-space");
  const int32_t space = inkExtent(cell(1, 1)) - inkExtent(cell(1, 0));
  ASSERT_GT(space, 0);
  for (int32_t i = 0; i < kColumns; ++i) {
    const Box b = cell(0, i);
    const int32_t ink = inkExtent(b);
    ASSERT_GT(ink, 0) << "column " << i;
    // Two margins of 2 px at 96 dpi and the space.
    EXPECT_LE(ink + 4 + space, b.right - b.left) << "column " << i << " ink " << ink;
  }
}

// A whole number that no shorter form fits keeps its digits wherever they
// lie within the cell, space or not: it turns to "#" only past the cell.
TEST_F(SheetPainterTest, WholeNumberWithinItsCellKeepsItsDigits) {
  XlsxFixture f;
  std::string cols = "<cols>", values;
  const int32_t kColumns = 20;
  for (int32_t i = 0; i <= kColumns; ++i) {
    const std::string n = std::to_string(i + 1);
    char width[16];
    std::snprintf(width, sizeof width, "%.2f", i == kColumns ? 12.0 : 4.0 + 0.1 * i);
    cols += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + width + "\" customWidth=\"1\"/>";
    const std::string ref = std::string(1, static_cast<char>('A' + i)) + "1";
    values += Num(ref.c_str(), "1184");
  }
  cols += "</cols>";
  f.sheets = {cols + "<sheetData>" + Row(1, values) + "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, kColumns), "whole-number");
  const Box wide = cell(0, kColumns);
  const int32_t digits = inkExtent(wide), ink = inkIn(wide);
  ASSERT_GT(digits, 0);
  int32_t checked = 0;
  for (int32_t i = 0; i < kColumns; ++i) {
    const Box b = cell(0, i);
    // Two margins of 2 px at 96 dpi and a pixel for the glyphs' bearings.
    if (digits + 4 + 1 > b.right - b.left) continue;
    ++checked;
    EXPECT_NEAR(inkIn(b), ink, ink / 10) << "column " << i << " of " << b.right - b.left << " px";
  }
  EXPECT_GT(checked, 0);
}

// The General form against the column: every value in widths of 1 to 20
// characters (10 px each) shows either a text that fits and reads back as
// the value to the digits shown, or a run of "#" filling the cell; dates and
// times keep their text where it fits and turn to "#" where it does not.
TEST_F(SheetModelOnHeap, GeneralNumbersAndDatesFitEveryColumnWidth) {
  xlsxBook book(nullptr);
  xlsNumFormatContext* context = book.getNumFormatContext();
  // What a cell of `chars` characters shows: the painter's fitting, then the
  // "#" run when the text still does not fit.
  const auto shown = [&](xlsFormattedText* formatted, int32_t chars) {
    xlsTextBuffer display;
    formatted->toDisplayText(&display);
    xlsPainter::fitGeneralNumber(context, formatted, &display, chars * 10, 10,
                                 [](const KrString& t) { return static_cast<int32_t>(t.length()) * 10; });
    std::string text = SheetUtf8(display);
    if (static_cast<int32_t>(text.size()) * 10 > chars * 10)
      text = std::string(static_cast<size_t>(xlsPainter::HashRunLength(chars * 10, 10)), '#');
    return text;
  };
  // Significant digits of a shown number: its mantissa's digits after the
  // leading zeros.
  const auto significant = [](const std::string& text) {
    int32_t n = 0;
    bool started = false;
    for (char c : text.substr(0, text.find_first_of("Ee"))) {
      if (c < '0' || c > '9') continue;
      started = started || c != '0';
      n += started ? 1 : 0;
    }
    return std::max(1, n);
  };
  const double values[] = {7,    42,     12345,   123456789, 12345678901.0, 123456789012.0, 123456789012345.0, -5,     -12345,
                           3.14159265358979, 0.5, -2.71828182845905, 1234.5678, 1.5e15, 6.02e23, -1e100,
                           9.99999e307,
                           1e-5, 1.23456e-10, -0.000123, 99.99, 0.000999};
  for (double v : values) {
    for (int32_t chars = 1; chars <= 20; ++chars) {
      xlsFormattedText formatted;
      xlsWriteGeneralNumber(context, v, true, &formatted);
      const std::string text = shown(&formatted, chars);
      ASSERT_FALSE(text.empty()) << v << " in " << chars;
      ASSERT_LE(static_cast<int32_t>(text.size()), chars) << v << " in " << chars;
      if (text[0] == '#') {
        EXPECT_EQ(text, std::string(static_cast<size_t>(chars), '#')) << v << " in " << chars;
        continue;
      }
      // The digits shown round the value: the relative error stays within
      // half a unit of the last significant digit shown.
      const double back = std::strtod(text.c_str(), nullptr);
      const int32_t digits = significant(text);
      EXPECT_NEAR(back / v, 1.0, 0.5 * std::pow(10.0, 1 - digits) * 1.0001)
          << v << " in " << chars << " shows " << text;
      // A wider column never shows fewer significant digits.
      xlsFormattedText wider;
      xlsWriteGeneralNumber(context, v, true, &wider);
      const std::string next = shown(&wider, chars + 1);
      EXPECT_GE(significant(next), digits) << v << " in " << chars + 1 << " shows " << next;
    }
  }
  // Hand-checked rows.
  const struct {
    double value;
    int32_t chars;
    const char* text;
  } kCases[] = {
      {3.14159265358979, 1, "3"},        {3.14159265358979, 4, "3.14"},   {3.14159265358979, 8, "3.141593"},
      {3.14159265358979, 20, "3.141592654"}, {123456789, 4, "####"},  {123456789, 5, "1E+08"},
      {123456789, 8, "1.23E+08"},        {123456789, 9, "123456789"},    {12345678901.0, 11, "12345678901"},
      {12345678901.0, 10, "1.2346E+10"}, {123456789012.0, 12, "123456789012"},
      {123456789012.0, 14, "123456789012"},  // never its last digits zeroed
      {123456789012.0, 11, "1.23457E+11"}, {123456789012.0, 20, "123456789012"},
      // Whole numbers of 15 digits: all of them where they fit, at any width above.
      {123456789012345.0, 15, "123456789012345"}, {123456789012345.0, 30, "123456789012345"},
      {-123456789012345.0, 16, "-123456789012345"}, {123456789012345.0, 14, "1.23456789E+14"},
      {123456789012345.0, 11, "1.23457E+14"}, {1e15, 20, "1E+15"},
      // The largest numbers: General's ten digits, fewer in a narrower column.
      {1.7976931348623157e308, 20, "1.797693135E+308"}, {1.7976931348623157e308, 12, "1.79769E+308"},
      {1.7976931348623157e308, 8, "1.8E+308"}, {9.99999e307, 12, "9.99999E+307"},
      {9.99999e307, 8, "1E+308"},   {-9.99999e307, 7, "-1E+308"},
      {-12345, 5, "#####"},       {-12345, 6, "-12345"},
      {-2.71828182845905, 4, "-2.7"},    {1234.5678, 4, "1235"},         {99.99, 3, "100"},
      {1e-5, 5, "1E-05"},                {1e-5, 7, "0.00001"},            {-0.000123, 7, "-0.0001"},
      {1.23456e-10, 8, "1.23E-10"},      {-1e100, 6, "######"},          {-1e100, 7, "-1E+100"},
  };
  for (const auto& c : kCases) {
    xlsFormattedText formatted;
    xlsWriteGeneralNumber(context, c.value, true, &formatted);
    EXPECT_EQ(shown(&formatted, c.chars), c.text) << c.value << " in " << c.chars;
  }
  // Dates and times are never shortened: they fit whole or show "#".
  const struct {
    const char* code;
    double serial;
    const char* text;
  } kDates[] = {{"m/d/yyyy", 36526, "1/1/2000"}, {"h:mm:ss", 0.75, "18:00:00"}, {"d-mmm-yy", 39304, "10-Aug-07"}};
  for (const auto& d : kDates) {
    for (int32_t chars = 1; chars <= 20; ++chars) {
      xlsNumFormat format;
      ASSERT_EQ(format.parse(context, d.code, nullptr, 0), 1);
      xlsFormattedText formatted;
      format.formatNumber(context, d.serial, &formatted);
      const std::string expected = static_cast<int32_t>(std::strlen(d.text)) <= chars
                                       ? std::string(d.text)
                                       : std::string(static_cast<size_t>(chars), '#');
      EXPECT_EQ(shown(&formatted, chars), expected) << d.code << " in " << chars;
    }
  }
}

// Text spills over empty neighbours by its alignment: left-aligned and
// General text to the right, right-aligned to the left, centred both ways;
// a neighbour with a value stops it, and wrapped text and numbers stay in
// their cell.
TEST_F(SheetPainterTest, TextSpillsByItsAlignmentAndNeighbours) {
  static const struct {
    int32_t style;  // 0 General, 1 left, 2 centre, 3 right, 4 wrapped
    bool number;
    bool leftValue, rightValue;  // an "x" in the neighbour
    bool spillsLeft, spillsRight;
  } kCases[] = {
      {0, false, false, false, false, true}, {1, false, false, false, false, true},
      {3, false, false, false, true, false}, {2, false, false, false, true, true},
      {0, false, false, true, false, false}, {3, false, true, false, false, false},
      {2, false, true, true, false, false},  {2, false, true, false, false, true},
      {4, false, false, false, false, false}, {0, true, false, false, false, false},
  };
  XlsxFixture f;
  f.styles =
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>"
      "<cellXfs count=\"6\"><xf/><xf><alignment horizontal=\"left\"/></xf><xf><alignment horizontal=\"center\"/></xf>"
      "<xf><alignment horizontal=\"right\"/></xf><xf><alignment wrapText=\"1\"/></xf><xf numFmtId=\"164\"/>"
      "</cellXfs>";
  std::string rows;
  int32_t r = 1;
  for (const auto& c : kCases) {
    const std::string n = std::to_string(r);
    std::string cells;
    if (c.leftValue) cells += Str(("B" + n).c_str(), "x");
    cells += c.number ? Num(("C" + n).c_str(), "1234567890123456", 5)
                      : Str(("C" + n).c_str(), "a long text spilling over its cell", c.style);
    if (c.rightValue) cells += Str(("D" + n).c_str(), "x");
    rows += Row(r++, cells);
  }
  const int32_t reference = r;  // an "x" in B and D alone
  rows += Row(r, Str(("B" + std::to_string(r)).c_str(), "x") + Str(("D" + std::to_string(r)).c_str(), "x"));
  f.sheets = {std::string(kCols) + "<sheetData>" + rows + "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, reference - 1, 4), "spill-table");
  const int32_t xInk = inkIn(cell(reference - 1, 1));
  ASSERT_GT(xInk, 0);
  r = 0;
  for (const auto& c : kCases) {
    const int32_t left = inkIn(cell(r, 1)), right = inkIn(cell(r, 3));
    const int32_t ownLeft = c.leftValue ? xInk : 0, ownRight = c.rightValue ? xInk : 0;
    EXPECT_EQ(left > ownLeft, c.spillsLeft) << "row " << r + 1 << " left ink " << left;
    EXPECT_EQ(right > ownRight, c.spillsRight) << "row " << r + 1 << " right ink " << right;
    EXPECT_GT(inkIn(cell(r, 2)), 0) << "row " << r + 1;
    ++r;
  }
}

// The sheet's default sizes: rows and columns without records of their own.
TEST_F(SheetPainterTest, SheetFormatSetsDefaultSizes) {
  static const struct {
    const char* format;
    int32_t rowHeight, colWidth;
    bool rowHidden;
  } kCases[] = {
      {"", 300, 1080, false},
      {"<sheetFormatPr defaultRowHeight=\"30\"/>", 600, 1080, false},
      {"<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"16\"/>", 320, 75 * 15, false},
      {"<sheetFormatPr defaultColWidth=\"12\" defaultRowHeight=\"15\"/>", 300, 84 * 15, false},
      {"<sheetFormatPr defaultRowHeight=\"15\" zeroHeight=\"1\"/>", 0, 1080, true},
      {"<sheetFormatPr defaultRowHeight=\"-3\" defaultColWidth=\"0\"/>", 300, 1080, false},
  };
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.sheets = {std::string(c.format) +
                "<sheetData><row r=\"2\" ht=\"20\"><c r=\"A2\"><v>1</v></c></row></sheetData>"};
    load(f);
    EXPECT_EQ(sheet()->getRowHeight(5), c.rowHeight) << c.format;
    EXPECT_EQ(sheet()->getColumnWidth(5), c.colWidth) << c.format;
    EXPECT_EQ(sheet()->isRowHidden(5), c.rowHidden) << c.format;
    EXPECT_EQ(sheet()->getRowHeight(1), 400) << c.format;  // a row of its own keeps its height
    book_.reset();
  }
}

// A line in a row lower than the line keeps its descenders above the grid
// line: its ink is as tall as in a row of room. They were cut when the em
// box stood on the row's top and the baseline came too low.
TEST_F(SheetPainterTest, DescendersOfALineInALowRowStayAboveTheGridLine) {
  XlsxFixture f;
  f.styles =
      "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Verdana\"/></font></fonts>"
      "<cellXfs count=\"2\"><xf/><xf applyAlignment=\"1\"><alignment vertical=\"top\"/></xf></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData><row r=\"1\" ht=\"13\" customHeight=\"1\">" + Str("A1", "Hgjpqy", 1) +
              "</row><row r=\"2\" ht=\"30\" customHeight=\"1\">" + Str("A2", "Hgjpqy", 1) + "</row></sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 1, 1), "descenders");
  // The height of a cell's dark ink.
  auto inkHeight = [&](const Box& b) {
    const auto ink = inkRows(b);
    return ink.second - ink.first;
  };
  const Box low = cell(0, 0), tall = cell(1, 0);
  ASSERT_GT(inkHeight(tall), 5);
  EXPECT_EQ(inkHeight(low), inkHeight(tall));
}

// Wrapped lines that fill a low row start where the row's one-line cells
// start, whatever their vertical alignment: the first line's ink is the
// one-line cell's, its descenders above the grid line (it was drawn two
// pixels lower and lost them).
TEST_F(SheetPainterTest, WrappedLinesFillingALowRowStartWhereItsOneLineCellsStart) {
  XlsxFixture f;
  f.styles =
      "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Verdana\"/></font></fonts>"
      "<cellXfs count=\"4\"><xf/><xf applyAlignment=\"1\"><alignment vertical=\"top\"/></xf>"
      "<xf applyAlignment=\"1\"><alignment vertical=\"top\" wrapText=\"1\"/></xf>"
      "<xf applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData><row r=\"1\" ht=\"13\" customHeight=\"1\">" +
              Str("A1", "Hgjpqy", 1) + Str("B1", "Hgjpqy Hgjpqy Hgjpqy", 2) +
              Str("C1", "Hgjpqy Hgjpqy Hgjpqy", 3) + Str("D1", "Hgjpqy", 0) + "</row></sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 3), "filled-low-row");
  // The first and last dark rows inside each cell.
  const auto one = inkRows(cell(0, 0));
  ASSERT_GT(one.second - one.first, 5);
  EXPECT_EQ(inkRows(cell(0, 1)), one);
  EXPECT_EQ(inkRows(cell(0, 2)), one);
  // A one-line cell aligned at the bottom stands there too.
  EXPECT_EQ(inkRows(cell(0, 3)), one);
}

// Widths in characters count digits of the workbook's normal font as that
// font draws them (whole pixels); the default column is eight digits and
// the cell padding. The widths regressed when every digit was 7 pixels.
TEST_F(SheetPainterTest, ColumnWidthsCountDigitsOfTheNormalFont) {
  static const struct {
    const char* font;
    int32_t twenty, standard;
  } kCases[] = {
      {"<sz val=\"11\"/><name val=\"Calibri\"/>", 148 * 15, 64 * 15},
      {"<sz val=\"10\"/><name val=\"Arial\"/>", 148 * 15, 64 * 15},
      {"<sz val=\"11\"/><name val=\"Arial\"/>", 163 * 15, 70 * 15},
  };
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.styles = std::string("<fonts count=\"1\"><font>") + c.font + "</font></fonts><cellXfs count=\"1\"><xf/></cellXfs>";
    f.sheets = {"<cols><col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/></cols>"
                "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"};
    load(f);
    EXPECT_EQ(sheet()->getColumnWidth(0), c.twenty) << c.font;
    EXPECT_EQ(sheet()->getColumnWidth(5), c.standard) << c.font;
    book_.reset();
  }
}

// Centre across selection: over the following empty cells of the same
// alignment, and no further.
TEST_F(SheetPainterTest, CentreAcrossSelectionSpansItsRun) {
  XlsxFixture f;
  f.styles =
      "<cellXfs count=\"2\"><xf/><xf><alignment horizontal=\"centerContinuous\"/></xf></cellXfs>";
  f.sheets = {
      std::string(kCols) + "<sheetData>" +
      Row(1, Str("A1", "Title", 1) + "<c r=\"B1\" s=\"1\"/><c r=\"C1\" s=\"1\"/><c r=\"D1\"/>") +
      "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 3), "across");
  const Box run{cell(0, 0).left, cell(0, 0).top, cell(0, 2).right, cell(0, 0).bottom};
  EXPECT_NEAR(inkCentreX(run), (run.left + run.right) / 2.0, 4);
  EXPECT_EQ(inkIn(cell(0, 0)), 0);
  EXPECT_EQ(inkIn(cell(0, 3)), 0);
}

// A long text in the last used column brings the columns it spills into
// onto the page; a wrapped or right-aligned one does not.
TEST_F(SheetPainterTest, PageTakesTheColumnsALastTextSpillsInto) {
  static const struct {
    const char* cell;
    int32_t lastCol;
  } kCases[] = {
      {"<c r=\"C1\" t=\"inlineStr\"><is><t>short</t></is></c>", 2},
      {"<c r=\"C1\" t=\"inlineStr\"><is><t>a text long enough to need four more "
       "columns</t></is></c>",
       6},
      {"<c r=\"C1\" t=\"inlineStr\" s=\"1\"><is><t>a text long enough to need four more "
       "columns</t></is></c>",
       2},
      {"<c r=\"C1\" t=\"inlineStr\" s=\"2\"><is><t>a text long enough to need four more "
       "columns</t></is></c>",
       2},
  };
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.styles =
        "<cellXfs count=\"3\"><xf/><xf><alignment wrapText=\"1\"/></xf><xf><alignment "
        "horizontal=\"right\"/>"
        "</xf></cellXfs>";
    f.sheets = {std::string("<sheetData><row r=\"1\">") + c.cell + "</row></sheetData>"};
    load(f);
    EXPECT_EQ(xlsPainter::pageArea(sheet()).col2, c.lastCol) << c.cell;
    book_.reset();
  }
  // A row's last text further left spills past the used columns too; one
  // that ends inside them adds none.
  for (const char* text : {"a text long enough to reach well past the third column", "short"}) {
    XlsxFixture f;
    f.sheets = {std::string("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>") + text +
                "</t></is></c></row><row r=\"2\"><c r=\"C2\"><v>1</v></c></row></sheetData>"};
    load(f);
    if (std::strcmp(text, "short") == 0)
      EXPECT_EQ(xlsPainter::pageArea(sheet()).col2, 2);
    else
      EXPECT_GT(xlsPainter::pageArea(sheet()).col2, 2);
    book_.reset();
  }
}

// Underlines and the strike-through line are drawn under and through the text.
TEST_F(SheetPainterTest, UnderlinedAndStruckText) {
  XlsxFixture f;
  f.styles =
      "<fonts count=\"4\"><font><sz val=\"11\"/></font><font><u/><sz val=\"11\"/></font>"
      "<font><u val=\"double\"/><sz val=\"11\"/></font><font><strike/><sz "
      "val=\"11\"/></font></fonts>"
      "<cellXfs count=\"4\"><xf fontId=\"0\"/><xf fontId=\"1\"/><xf fontId=\"2\"/><xf "
      "fontId=\"3\"/></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" +
              Row(1, Str("B1", "oooo", 1) + Str("C1", "oooo", 2) + Str("D1", "oooo", 3) +
                         Str("E1", "oooo", 0)) +
              "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 4), "lines");
  // Dark pixels of each pixel row of a cell, from its top.
  auto darkRows = [&](const Box& b) {
    std::vector<int32_t> rows;
    for (int32_t y = b.top + 1; y < b.bottom - 1; ++y) {
      int32_t n = 0;
      for (int32_t x = b.left + 1; x < b.right - 1; ++x) n += (pixel(x, y) & 0x808080) == 0;
      rows.push_back(n);
    }
    return rows;
  };
  const std::vector<int32_t> plain = darkRows(cell(0, 4)), under = darkRows(cell(0, 1));
  const std::vector<int32_t> twice = darkRows(cell(0, 2)), strike = darkRows(cell(0, 3));
  int32_t inkTop = -1, inkBottom = -1;
  for (size_t y = 0; y < plain.size(); ++y) {
    if (plain[y] == 0) continue;
    if (inkTop < 0) inkTop = static_cast<int32_t>(y);
    inkBottom = static_cast<int32_t>(y);
  }
  ASSERT_GE(inkTop, 0);
  // Rows of a line: nearly the text's whole width dark, where the plain text
  // has no such row.
  auto lineRows = [&](const std::vector<int32_t>& rows, int32_t from, int32_t to) {
    int32_t n = 0;
    for (int32_t y = std::max(from, 0); y <= to && y < static_cast<int32_t>(rows.size()); ++y)
      n += rows[static_cast<size_t>(y)] >= 20 && plain[static_cast<size_t>(y)] < 12;
    return n;
  };
  const int32_t last = static_cast<int32_t>(plain.size()) - 1;
  EXPECT_GE(lineRows(under, inkBottom, last), 1);       // under the letters
  EXPECT_GE(lineRows(twice, inkBottom, last), 2);       // two lines
  EXPECT_GE(lineRows(strike, inkTop, inkBottom), 1);    // through the letters
  EXPECT_EQ(lineRows(strike, inkBottom + 1, last), 0);  // and nothing under them
}

// Raised and lowered fonts: their glyphs are drawn at half the size of the
// line they are broken in (the reader keeps half the point size), at half
// the advance the breaking counted, above and below the plain text.
TEST_F(SheetPainterTest, SuperscriptAndSubscriptDrawSmallRaisedAndLowered) {
  XlsxFixture f;
  f.styles =
      "<fonts count=\"3\"><font><sz val=\"11\"/></font>"
      "<font><vertAlign val=\"superscript\"/><sz val=\"11\"/></font>"
      "<font><vertAlign val=\"subscript\"/><sz val=\"11\"/></font></fonts>"
      "<cellXfs count=\"5\"><xf fontId=\"0\"/><xf fontId=\"1\"/><xf fontId=\"2\"/>"
      "<xf fontId=\"0\" applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf>"
      "<xf fontId=\"1\" applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf></cellXfs>";
  // Rows of 40 points so that the raised and lowered glyphs have room.
  auto tall = [](int32_t r, const std::string& cells) {
    return "<row r=\"" + std::to_string(r) + "\" ht=\"40\" customHeight=\"1\">" + cells +
           "</row>";
  };
  f.sheets = {std::string(kCols) + "<sheetData>" +
              tall(1, Str("A1", "oooo", 0) + Str("B1", "oooo", 1) + Str("C1", "oooo", 2)) +
              tall(2, Str("A2", "oooooo oooooo oooooo", 3) + Str("B2", "oooooo oooooo oooooo", 4)) +
              "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 1, 2), "scripts");
  struct Ink {
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  };
  auto inkOf = [&](const Box& b) {
    Ink k;
    for (int32_t y = b.top + 1; y < b.bottom - 1; ++y)
      for (int32_t x = b.left + 1; x < b.right - 1; ++x)
        if ((pixel(x, y) & 0x808080) == 0) {
          k.left = std::min(k.left, x), k.right = std::max(k.right, x);
          k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
        }
    return k;
  };
  const Box a1 = cell(0, 0), b1 = cell(0, 1), c1 = cell(0, 2);
  const Ink plain = inkOf(a1), sup = inkOf(b1), sub = inkOf(c1);
  ASSERT_GE(plain.right, 0);
  ASSERT_GE(sup.right, 0);
  ASSERT_GE(sub.right, 0);
  const int32_t plainW = plain.right - plain.left + 1, plainH = plain.bottom - plain.top + 1;
  // Half the size: about half as wide and as tall as the plain text.
  EXPECT_LE(sup.right - sup.left + 1, plainW * 6 / 10);
  EXPECT_LE(sub.right - sub.left + 1, plainW * 6 / 10);
  EXPECT_LE(sup.bottom - sup.top + 1, plainH * 7 / 10);
  // Raised above the plain letters' baseline, lowered below it.
  EXPECT_LT(sup.bottom - b1.top, plain.bottom - a1.top);
  EXPECT_GT(sub.bottom - c1.top, plain.bottom - a1.top);
  EXPECT_LT(sup.top - b1.top, sub.top - c1.top);
  // Drawn where the layout placed them: the glyph positions are half those
  // of the same text in the plain font.
  xlsPainter painter;
  painter.attach(book_->book.get(), sheet());
  painter.setDevice(96, 96, 10000);
  ASSERT_TRUE(
      painter.paint(&target(c1.right + 1, cell(1, 0).bottom + 1), xlsRange(0, 0, 1, 2), 0, 0, nullptr));
  const std::vector<int32_t>* wide = painter.cachedGlyphPositions(1, 0, 0);
  const std::vector<int32_t>* half = painter.cachedGlyphPositions(1, 1, 0);
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(half, nullptr);
  // The plain text wraps a word a line; at half the advance the whole text
  // fits on one.
  EXPECT_EQ(wide->size(), 7u);
  EXPECT_EQ(half->size(), 21u);
  for (size_t i = 0; i < 7 && i < half->size(); ++i)
    EXPECT_EQ((*half)[i], (*wide)[i] / 2) << "glyph " << i;
  // The wrapped superscript text stays inside its cell.
  const Ink b2 = inkOf(cell(1, 1));
  ASSERT_GE(b2.right, 0);
  EXPECT_LT(b2.right, cell(1, 1).right - 1);
}

// A shared string of rich runs paints each run in its own font.
TEST_F(SheetPainterTest, RichTextRunsKeepTheirFonts) {
  XlsxFixture f;
  f.strings =
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"1\" "
      "uniqueCount=\"1\">"
      "<si><r><t xml:space=\"preserve\">plain text </t></r><r><rPr><b/><color "
      "rgb=\"FFFF0000\"/><sz val=\"11\"/>"
      "</rPr><t>red</t></r></si></sst>";
  f.sheets = {
      std::string(
          "<cols><col min=\"1\" max=\"1\" width=\"30\" customWidth=\"1\"/></cols><sheetData>") +
      Row(1, "<c r=\"A1\" t=\"s\"><v>0</v></c>") + "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 0), "rich");
  const Box a1 = cell(0, 0);
  int32_t red = 0, redLeft = 1 << 30, darkRight = -1;
  for (int32_t y = a1.top + 1; y < a1.bottom - 1; ++y)
    for (int32_t x = a1.left + 1; x < a1.right - 1; ++x) {
      const uint32_t c = pixel(x, y);
      if ((c >> 16) > 0xC0 && (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60) {
        ++red;
        redLeft = std::min(redLeft, x);
      } else if ((c & 0x808080) == 0) {
        darkRight = std::max(darkRight, x);
      }
    }
  EXPECT_GT(red, 20);
  // The plain run comes first, in the cell's (black) font: the run's font
  // did not become the workbook's normal font (the package has no styles).
  ASSERT_GE(darkRight, 0);
  EXPECT_LT(darkRight, redLeft);
}

// Wrapped rich text is broken with each run's own font, and every line is
// drawn with the fonts of the runs it holds.
TEST_F(SheetPainterTest, WrappedRichTextBreaksAndDrawsWithItsRunsFonts) {
  XlsxFixture f;
  f.strings =
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"1\" "
      "uniqueCount=\"1\"><si><r><t xml:space=\"preserve\">oo </t></r><r><rPr><color "
      "rgb=\"FFFF0000\"/><sz val=\"30\"/></rPr><t>ooo</t></r></si></sst>";
  f.styles =
      "<fonts count=\"1\"><font><sz val=\"11\"/></font></fonts>"
      "<cellXfs count=\"2\"><xf fontId=\"0\"/>"
      "<xf fontId=\"0\" applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" +
              "<row r=\"1\" ht=\"90\" customHeight=\"1\"><c r=\"A1\" s=\"1\" "
              "t=\"s\"><v>0</v></c></row></sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 0), "richwrap");
  // In the cell's font "oo ooo" fits the cell; the big second run does not
  // fit beside the first.
  xlsPainter painter;
  painter.attach(book_->book.get(), sheet());
  painter.setDevice(96, 96, 10000);
  const Box a1 = cell(0, 0);
  ASSERT_TRUE(painter.paint(&target(a1.right + 1, a1.bottom + 1), xlsRange(0, 0, 0, 0), 0, 0, nullptr));
  const std::vector<int32_t>* first = painter.cachedGlyphPositions(0, 0, 0);
  const std::vector<int32_t>* second = painter.cachedGlyphPositions(0, 0, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->size(), 3u);   // "oo"
  EXPECT_EQ(second->size(), 4u);  // "ooo", in the big font
  EXPECT_GT(second->back(), 2 * first->back());
  // The second line is red and big, below the black first line.
  int32_t blackBottom = -1, redTop = 1 << 30, redBottom = -1;
  for (int32_t y = a1.top + 1; y < a1.bottom - 1; ++y)
    for (int32_t x = a1.left + 1; x < a1.right - 1; ++x) {
      const uint32_t c = pixel(x, y);
      if ((c >> 16) > 0xC0 && (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60) {
        redTop = std::min(redTop, y), redBottom = std::max(redBottom, y);
      } else if ((c & 0x808080) == 0) {
        blackBottom = std::max(blackBottom, y);
      }
    }
  ASSERT_GE(blackBottom, 0);
  ASSERT_GE(redBottom, 0);
  EXPECT_GT(redTop, blackBottom);
  EXPECT_GE(redBottom - redTop, 12);  // a 30-point "o" is much taller than an 11-point one
  // The second line is as high as its 30-point run (40 px): the big letters
  // stand on its baseline, not on one of the 11-point line.
  EXPECT_GE(redBottom - blackBottom, 35);
  // The row-height measure counts the same two lines: the 11-point one at
  // its pitch and the 30-point one.
  EXPECT_EQ(painter.TextHeight(0, 0, a1.right - a1.left),
            xlsPainter::linePitchOf(15) + xlsPainter::lineHeightOf(40));
}

TEST_F(SheetPainterTest, HeadingBandsShowLettersAndNumbers) {
  XlsxFixture f;
  f.sheets = {std::string(kCols) + "<cols><col min=\"2\" max=\"2\" width=\"9\" hidden=\"1\"/></cols>" +
              "<sheetData>" + Row(1, Str("A1", "", 0)) + "</sheetData>"};
  load(f);
  const xlsRange area(0, 0, 3, 3);
  const int32_t bandW =
      static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandWidthTwips(sheet(), area), 96));
  const int32_t bandH =
      static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandHeightTwips(sheet()), 96));
  const int32_t w = bandW + static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(sheet(), area), 96));
  const int32_t h = bandH + static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(sheet(), area), 96));
  KrPainter& p = target(w, h);
  xlsPainter painter;
  painter.attach(book_->book.get(), sheet());
  painter.setDevice(96, 96, 10000);
  painter.setHeadings(true, true);
  ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
  dump("headings");
  rows_.build(sheet(), true, area.row1, area.row2, 96, bandH);
  cols_.build(sheet(), false, area.col1, area.col2, 96, bandW);
  // The corner, the column band above the cells and the row band beside them.
  EXPECT_TRUE(Near(pixel(2, 2), 0xC0C0C0));
  const Box a1 = cell(0, 0), c1 = cell(0, 2), a3 = cell(2, 0);
  EXPECT_TRUE(Near(pixel(a1.left + 2, bandH / 2 - 4), 0xE2E2E2));
  EXPECT_TRUE(Near(pixel(2, a3.top + 2), 0xDCDCDC));
  // Each heading has its label: ink in the band over the column, beside the row.
  auto inkBetween = [&](int32_t l, int32_t t, int32_t r, int32_t b, uint32_t band) {
    int32_t n = 0;
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x) n += !Near(pixel(x, y), band) && !Near(pixel(x, y), 0xC6C6C6);
    return n;
  };
  EXPECT_GT(inkBetween(a1.left + 2, 1, a1.right - 2, bandH - 2, 0xE2E2E2), 5);
  EXPECT_GT(inkBetween(1, a3.top + 1, bandW - 2, a3.bottom - 2, 0xDCDCDC), 5);
  // The labels stand in the middle of their boxes, as a cell's line does:
  // centred as bare glyph cells, they sat low.
  auto inkRows = [&](int32_t l, int32_t t, int32_t r, int32_t b, uint32_t band, int32_t* first, int32_t* last) {
    *first = -1;
    *last = -1;
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x)
        if (!Near(pixel(x, y), band) && !Near(pixel(x, y), 0xC6C6C6)) {
          if (*first < 0) *first = y;
          *last = y;
        }
  };
  int32_t first = 0, last = 0;
  inkRows(a1.left + 2, 1, a1.right - 2, bandH - 1, 0xE2E2E2, &first, &last);
  ASSERT_GE(first, 0);
  EXPECT_LE(std::abs((first - 0) - (bandH - 1 - last)), 2) << first << " " << last << " of " << bandH;
  inkRows(1, a3.top + 1, bandW - 2, a3.bottom - 1, 0xDCDCDC, &first, &last);
  ASSERT_GE(first, 0);
  EXPECT_LE(std::abs((first - a3.top) - (a3.bottom - 1 - last)), 2) << first << " " << last;
  // Hidden column B: column C's heading starts with a doubled separator.
  EXPECT_TRUE(Near(pixel(c1.left, bandH / 2), 0xC6C6C6));
  EXPECT_TRUE(Near(pixel(c1.left + 1, bandH / 2), 0xC6C6C6));
}

// ---- drawing objects and comment marks ----

TEST_F(SheetPainterTest, ObjectsLieOnTheCellsTheirAnchorsName) {
  using namespace xlsxdraw;
  const std::string red = Shape(2, "red", "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>");
  const std::string blue = Shape(3, "blue", "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>");
  XlsxFixture f = WithDrawing(
      TwoCell(red, 1, 1, 3, 3) +
      // 914,400 EMU across (96 px) and 457,200 down (48 px) from 1/4 inch into C7.
      "<xdr:oneCellAnchor>" + From(2, 228600, 6, 0) + "<xdr:ext cx=\"914400\" cy=\"457200\"/>" + blue +
      "<xdr:clientData/></xdr:oneCellAnchor>" +
      // Half of B10 (twips offsets: 365 of 1095 twips across, 200 of 400 down) to the top of C12.
      "<xdr:twoCellAnchor>" + From(1, 231775, 9, 127000) + From(2, 0, 11, 0, "to") + blue +
      "<xdr:clientData/></xdr:twoCellAnchor>");
  f.sheets[0] = kCols + f.sheets[0];
  load(f);
  const xlsRange area(0, 0, 13, 5);
  paint(area, "objects");
  xlsPainter painter;
  painter.attach(book_->book.get(), sheet());
  painter.setDevice(96, 96, 10000);
  KrPainter& p = *m_painter;
  ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
  const xlsSheetObjList* objects = sheet()->peekObjects();
  ASSERT_NE(objects, nullptr);
  ASSERT_EQ(objects->count(), 3);
  struct Expect {
    int32_t left, top, right, bottom;
  };
  const Box b2 = cell(1, 1), d4 = cell(3, 3), c7 = cell(6, 2), b10 = cell(9, 1), c12 = cell(11, 2);
  const Expect kRects[] = {
      {b2.left, b2.top, d4.left, d4.top},
      {c7.left + 24, c7.top, c7.left + 24 + 96, c7.top + 48},
      {b10.left + 24, b10.top + 13, c12.left, c12.top},
  };
  for (int32_t i = 0; i < 3; ++i) {
    KrRect r;
    ASSERT_TRUE(painter.objectRect(objects->at(i), &r));
    EXPECT_NEAR(r.left, kRects[i].left, 1) << i;
    EXPECT_NEAR(r.top, kRects[i].top, 1) << i;
    EXPECT_NEAR(r.right, kRects[i].right, 1) << i;
    EXPECT_NEAR(r.bottom, kRects[i].bottom, 1) << i;
  }
  // Offsets as fractions of the cell (binary workbooks): half of B and of
  // row 3 to a quarter of D and of row 6.
  auto* binary = new xlsSheetObj(sheet());
  binary->anchor.col1 = 1;
  binary->anchor.dx1 = 512;
  binary->anchor.row1 = 2;
  binary->anchor.dy1 = 128;
  binary->anchor.col2 = 3;
  binary->anchor.dx2 = 256;
  binary->anchor.row2 = 5;
  binary->anchor.dy2 = 64;
  sheet()->getObjects()->add(binary);
  KrRect fr;
  ASSERT_TRUE(painter.objectRect(binary, &fr));
  const Box b3 = cell(2, 1), d6 = cell(5, 3);
  EXPECT_NEAR(fr.left, (b3.left + b3.right) / 2, 1);
  EXPECT_NEAR(fr.top, (b3.top + b3.bottom) / 2, 1);
  EXPECT_NEAR(fr.right, d6.left + (d6.right - d6.left) / 4, 1);
  EXPECT_NEAR(fr.bottom, d6.top + (d6.bottom - d6.top) / 4, 1);
  // The red rectangle covers B2:C3 and leaves D4 and A1 alone.
  const Box c3 = cell(2, 2);
  EXPECT_TRUE(Near(pixel((b2.left + b2.right) / 2, (b2.top + b2.bottom) / 2), 0xFF0000));
  EXPECT_TRUE(Near(pixel((c3.left + c3.right) / 2, (c3.top + c3.bottom) / 2), 0xFF0000));
  EXPECT_FALSE(Near(pixel((d4.left + d4.right) / 2, (d4.top + d4.bottom) / 2), 0xFF0000));
  EXPECT_EQ(inkIn(cell(0, 0)), 0);
  EXPECT_TRUE(Near(pixel(c7.left + 24 + 48, c7.top + 24), 0x0000FF));
  EXPECT_FALSE(Near(pixel(c7.left + 10, c7.top + 24), 0x0000FF));
}

// An object whose outline changed in its own box (another preset, as the
// crop to a shape gives) is drawn with the new outline on the next paint,
// which takes the change in.
TEST_F(SheetPainterTest, AnOutlineChangedInItsBoxIsBuiltAgain) {
  using namespace xlsxdraw;
  const std::string red = Shape(2, "red", "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>");
  XlsxFixture f = WithDrawing(TwoCell(red, 1, 1, 4, 4));
  f.sheets[0] = kCols + f.sheets[0];
  load(f);
  const xlsRange area(0, 0, 5, 5);
  paint(area, "outline-before");
  const Box b2 = cell(1, 1), d4 = cell(3, 3);
  const int32_t cx = (b2.left + d4.right) / 2, cy = (b2.top + d4.bottom) / 2;
  EXPECT_TRUE(Near(pixel(b2.left + 3, b2.top + 3), 0xFF0000));
  xlsSheetObj* o = sheet()->getObjects()->at(0);
  ASSERT_NE(o->shape(), nullptr);
  o->shape()->m_nPreset = 3;  // an ellipse in the same box
  o->geometryChanged = 1;
  paint(area, "outline-after");
  EXPECT_FALSE(Near(pixel(b2.left + 3, b2.top + 3), 0xFF0000)) << "the old rectangle's corner";
  EXPECT_TRUE(Near(pixel(cx, cy), 0xFF0000));
  EXPECT_EQ(o->geometryChanged, 0);
}

TEST_F(SheetPainterTest, DrawnLaterLiesOnTopAndHiddenObjectsPaintNothing) {
  using namespace xlsxdraw;
  const std::string red = Shape(2, "red", "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>");
  const std::string hidden =
      "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"4\" name=\"h\" hidden=\"1\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
      "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></xdr:spPr></xdr:sp>";
  const std::string blue = Shape(3, "blue", "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>");
  XlsxFixture f = WithDrawing(TwoCell(red, 0, 0, 2, 2) + TwoCell(blue, 1, 1, 3, 3) + TwoCell(hidden, 3, 3, 4, 4));
  f.sheets[0] = kCols + f.sheets[0];
  load(f);
  paint(xlsRange(0, 0, 5, 5), "object-order");
  const Box a1 = cell(0, 0), b2 = cell(1, 1), d4 = cell(3, 3);
  EXPECT_TRUE(Near(pixel((a1.left + a1.right) / 2, (a1.top + a1.bottom) / 2), 0xFF0000));
  EXPECT_TRUE(Near(pixel((b2.left + b2.right) / 2, (b2.top + b2.bottom) / 2), 0x0000FF));
  EXPECT_EQ(inkIn(d4), 0);
}

// The mark of a commented cell is a triangle of eight pixels in its top
// right corner; a merged area carries it on its last cell.
TEST_F(SheetPainterTest, CommentedCellsShowAMarkInTheirCorner) {
  using namespace xlsxdraw;
  XlsxFixture f = WithDrawing("", "",
                              "<comments><authors><author>A</author></authors><commentList>"
                              "<comment ref=\"B2\" authorId=\"0\"><text><t>note</t></text></comment>"
                              "</commentList></comments>");
  f.sheets[0] = kCols + f.sheets[0];
  load(f);
  paint(xlsRange(0, 0, 4, 4), "comment-mark");
  const Box b2 = cell(1, 1), c2 = cell(1, 2);
  // The triangle (right - 8, top + 2), (right - 1, top + 2), (right - 1, top + 9).
  const struct {
    int32_t dx, dy;
    bool red;
  } kPoints[] = {{-1, 2, true}, {-8, 2, true}, {-1, 9, true}, {-4, 5, true}, {-1, 1, false},
                 {-9, 2, false}, {-1, 10, false}, {-8, 9, false}, {-6, 6, false}};
  for (const auto& p : kPoints)
    EXPECT_EQ(Near(pixel(b2.right + p.dx, b2.top + p.dy), 0xFF0000), p.red) << p.dx << "," << p.dy;
  EXPECT_FALSE(Near(pixel(b2.left + 3, b2.top + 2), 0xFF0000));
  EXPECT_EQ(inkIn(c2), 0);
  // A comment far below the cells makes the page reach it.
  xlsComment far(40, 1);
  sheet()->getComments()->set(far);
  EXPECT_GE(xlsPainter::pageArea(sheet()).row2, 40);
}

TEST_F(SheetPainterTest, AMergedCommentedAreaShowsItsMarkOnItsLastCell) {
  using namespace xlsxdraw;
  XlsxFixture f = WithDrawing("", "",
                              "<comments><authors><author>A</author></authors><commentList>"
                              "<comment ref=\"B2\" authorId=\"0\"><text><t>note</t></text></comment>"
                              "</commentList></comments>");
  const size_t data = f.sheets[0].find("<sheetData/>") + std::string("<sheetData/>").size();
  f.sheets[0] = kCols + f.sheets[0].substr(0, data) +
                "<mergeCells count=\"1\"><mergeCell ref=\"B2:C3\"/></mergeCells>" + f.sheets[0].substr(data);
  load(f);
  ASSERT_NE(sheet()->getMergedRange(1, 1), nullptr);
  paint(xlsRange(0, 0, 4, 4), "comment-mark-merged");
  const Box b2 = cell(1, 1), c2 = cell(1, 2), c3 = cell(2, 2);
  EXPECT_TRUE(Near(pixel(c3.right - 1, c3.top + 2), 0xFF0000));
  EXPECT_TRUE(Near(pixel(c3.right - 8, c3.top + 2), 0xFF0000));
  EXPECT_FALSE(Near(pixel(c2.right - 1, c2.top + 2), 0xFF0000));
  EXPECT_FALSE(Near(pixel(b2.right - 1, b2.top + 2), 0xFF0000));
}

TEST_F(SheetPainterTest, CustomOutlinesFillTheirPathsOnly) {
  using namespace xlsxdraw;
  const std::string triangle = Shape(
      2, "tri",
      "<a:custGeom><a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"100\"/></a:moveTo>"
      "<a:lnTo><a:pt x=\"50\" y=\"0\"/></a:lnTo><a:lnTo><a:pt x=\"100\" y=\"100\"/></a:lnTo><a:close/>"
      "</a:path></a:pathLst></a:custGeom><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>");
  XlsxFixture f = WithDrawing(TwoCell(triangle, 1, 1, 4, 5));
  f.sheets[0] = kCols + f.sheets[0];
  load(f);
  paint(xlsRange(0, 0, 6, 6), "custom-outline");
  ASSERT_EQ(sheet()->peekObjects()->count(), 1);
  EXPECT_EQ(sheet()->peekObjects()->at(0)->getShapeType(), xlsSheetObj::kFreeform);
  const Box b2 = cell(1, 1), e6 = cell(5, 4);
  const int32_t midX = (b2.left + e6.left) / 2;
  EXPECT_TRUE(Near(pixel(midX, e6.top - 4), 0xFF0000));        // the base's middle
  EXPECT_TRUE(Near(pixel(midX, b2.top + 6), 0xFF0000));        // near the apex
  EXPECT_FALSE(Near(pixel(b2.left + 4, b2.top + 4), 0xFF0000));  // the top corners stay clear
  EXPECT_FALSE(Near(pixel(e6.left - 4, b2.top + 4), 0xFF0000));
}

TEST_F(SheetPainterTest, RightToLeftSheetsMirrorTheirObjects) {
  using namespace xlsxdraw;
  const std::string red = Shape(2, "red", "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>");
  XlsxFixture f = WithDrawing(TwoCell(red, 1, 1, 2, 2));
  f.sheets[0] = std::string("<sheetViews><sheetView rightToLeft=\"1\" workbookViewId=\"0\"/></sheetViews>") + kCols + f.sheets[0];
  load(f);
  paint(xlsRange(0, 0, 4, 4), "object-rtl");
  const Box b2 = cell(1, 1), a2 = cell(1, 0), c2 = cell(1, 2);
  ASSERT_GT(a2.left, b2.left);  // the first column is at the right
  EXPECT_TRUE(Near(pixel((b2.left + b2.right) / 2, (b2.top + b2.bottom) / 2), 0xFF0000));
  EXPECT_EQ(inkIn(a2), 0);
  EXPECT_EQ(inkIn(c2), 0);
}

TEST_F(SheetPainterTest, LayoutsAreLaidOutAgainFromANewOrigin) {
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\" hidden=\"1\"/>"
              "<row r=\"4\"><c r=\"C4\"><v>2</v></c></row></sheetData>"};
  load(f);
  xlsPainter painter;
  painter.relayout(true, 50);  // nothing laid out yet
  EXPECT_EQ(painter.layoutOf(true)->count(), 0);
  painter.attach(book_->book.get(), sheet());
  painter.setDevice(96, 96, 10000);
  KrPainter& p = target(400, 200);
  const xlsRange area(0, 0, 3, 2);
  ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
  const rclist before = *painter.layoutOf(true);
  painter.relayout(true, 500);
  painter.relayout(false, 70);
  const rclist* rows = painter.layoutOf(true);
  ASSERT_EQ(rows->count(), before.count());
  for (int32_t i = 0; i < rows->count(); ++i) {
    EXPECT_EQ(rows->at(i).index, before.at(i).index);
    EXPECT_EQ(rows->at(i).startPx - 500, before.at(i).startPx - before.getStartPx()) << i;
  }
  EXPECT_EQ(painter.layoutOf(false)->getStartPx(), 70);
  EXPECT_EQ(painter.layoutOf(false)->at(0).index, 0);
}

// Frozen panes in a scrolled view: 2 frozen rows and 1 frozen column, the
// scrolling panes from J50.
namespace {

const char* const kPaneFills =
    "<fills count=\"6\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF00FF00\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF0000FF\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF00FF\"/></patternFill></fill></fills>"
    "<cellXfs count=\"5\"><xf fillId=\"0\"/><xf fillId=\"2\"/><xf fillId=\"3\"/><xf fillId=\"4\"/>"
    "<xf fillId=\"5\"/></cellXfs>";
// A1 red (both frozen), J1 green (frozen row), A50 blue (frozen column),
// J50 red (scrolling); C1, A3 and C3 magenta are scrolled away.
std::string PaneSheet(const char* views) {
  return std::string("<sheetViews><sheetView>") + views + "</sheetView></sheetViews>" +
         "<cols><col min=\"1\" max=\"16\" width=\"10.5\" customWidth=\"1\"/></cols><sheetData>" +
         Row(1, Str("A1", "", 1) + Str("C1", "", 4) + Str("J1", "", 2)) +
         Row(3, Str("A3", "", 4) + Str("C3", "", 4)) + Row(50, Str("A50", "", 3) + Str("J50", "", 1)) +
         "</sheetData>";
}
const char* const kFrozenJ50 = "<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"J50\" state=\"frozen\"/>";

}  // namespace

class SheetPanesTest : public SheetPainterTest {
 protected:
  // Paints the view from the window's first row and column into 600 x 300.
  void paintView(bool withHeadings = false) {
    KrPainter& p = target(600, 300);
    painter_.attach(book_->book.get(), sheet());
    painter_.setDevice(96, 96, 10000);
    painter_.setHeadings(withHeadings, withHeadings);
    xlsPainter::PaneOrigin origin;
    origin.firstRow = sheet()->getWindow()->getFirstRow();
    origin.firstCol = sheet()->getWindow()->getFirstCol();
    ASSERT_TRUE(painter_.paintPanes(&p, xlsRange(0, 0, 60, 14), 0, 0, nullptr, origin));
    rows_ = *painter_.layoutOf(true);
    cols_ = *painter_.layoutOf(false);
  }
  uint32_t centre(int32_t row, int32_t col) const {
    const Box b = cell(row, col);
    return pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  }
  xlsPainter painter_;
};

TEST_F(SheetPanesTest, FrozenRowsAndColumnsStayWhileTheRestShowsTheOrigin) {
  XlsxFixture f;
  f.styles = kPaneFills;
  f.sheets = {PaneSheet(kFrozenJ50)};
  load(f);
  ASSERT_EQ(sheet()->getWindow()->getFirstRow(), 49);
  ASSERT_EQ(sheet()->getWindow()->getFirstCol(), 9);
  paintView(true);
  dump("panes");
  // Rows 1-2 and column A first, row 50 and column J right after them.
  EXPECT_EQ(rows_.at(0).index, 0);
  EXPECT_EQ(rows_.at(2).index, 49);
  EXPECT_EQ(rows_.at(2).startPx, cell(1, 0).bottom);
  EXPECT_EQ(cols_.at(1).index, 9);
  EXPECT_EQ(cols_.at(1).startPx, cell(0, 0).right);
  EXPECT_EQ(rows_.find(2), -1);
  EXPECT_EQ(cols_.find(2), -1);
  EXPECT_TRUE(Near(centre(0, 0), 0xFF0000));
  EXPECT_TRUE(Near(centre(0, 9), 0x00FF00));
  EXPECT_TRUE(Near(centre(49, 0), 0x0000FF));
  EXPECT_TRUE(Near(centre(49, 9), 0xFF0000));
  // Nothing scrolled away shows.
  int32_t magenta = 0;
  for (int32_t y = 0; y < 300; y += 2)
    for (int32_t x = 0; x < 600; x += 2) magenta += Near(pixel(x, y), 0xFF00FF);
  EXPECT_EQ(magenta, 0);
  // Each pane is clipped: each has its own rectangle.
  KrRect pane0, pane3;
  ASSERT_TRUE(painter_.getPaneRect(0, &pane0));
  ASSERT_TRUE(painter_.getPaneRect(3, &pane3));
  EXPECT_EQ(pane0.right, pane3.left);
  EXPECT_EQ(pane0.bottom, pane3.top);
}

TEST_F(SheetPanesTest, TheFrozenBoundaryIsADarkLineWithOrWithoutGrid) {
  static const char* const kViews[] = {"", " showGridLines=\"0\""};
  for (const char* grid : kViews) {
    XlsxFixture f;
    f.styles = kPaneFills;
    f.sheets = {PaneSheet(kFrozenJ50)};
    f.sheets[0].replace(f.sheets[0].find("<sheetView>"), 11, std::string("<sheetView") + grid + ">");
    load(f);
    paintView();
    const Box a2 = cell(1, 0), k51 = cell(50, 10), b55 = cell(54, 10);
    // The line under row 2 and the one after column A, over empty cells.
    EXPECT_TRUE(Near(pixel((k51.left + k51.right) / 2, a2.bottom - 1), 0x000000)) << grid;
    EXPECT_TRUE(Near(pixel(a2.right - 1, (b55.top + b55.bottom) / 2), 0x000000)) << grid;
    // An ordinary grid line elsewhere is not dark.
    EXPECT_FALSE(Near(pixel((k51.left + k51.right) / 2, k51.bottom - 1), 0x000000)) << grid;
    book_.reset();
  }
}

TEST_F(SheetPanesTest, WithoutFrozenPanesTheViewIsThePlainPaint) {
  XlsxFixture f;
  f.styles = kPaneFills;
  f.sheets = {PaneSheet("<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"split\"/>")};
  load(f);
  ASSERT_EQ(sheet()->getWindow()->getFrozenRows(), 0);
  const xlsRange area(0, 0, 60, 14);
  std::vector<uint16_t> plain;
  for (int32_t pass = 0; pass < 2; ++pass) {
    KrPainter& p = target(600, 300);
    xlsPainter painter;
    painter.attach(book_->book.get(), sheet());
    painter.setDevice(96, 96, 10000);
    painter.setHeadings(true, true);
    if (pass == 0) {
      ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
    } else {
      ASSERT_TRUE(painter.paintPanes(&p, area, 0, 0, nullptr, xlsPainter::PaneOrigin()));
    }
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 600; ++x) pixels.push_back(static_cast<uint16_t>(pixel(x, y) >> 3));
    if (pass == 0) {
      plain = pixels;
    } else {
      EXPECT_TRUE(pixels == plain);
    }
  }
}

TEST_F(SheetPanesTest, ObjectsStayInTheFrozenPartAndScrollClippedElsewhere) {
  using namespace xlsxdraw;
  auto rect = [](int id, const char* rgb) {
    return Shape(id, "r", std::string("<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"") + rgb +
                              "\"/></a:solidFill>");
  };
  // Cyan over A1 (frozen), yellow over K52:K53 (scrolling), grey from K46
  // to K51 (partly scrolled away under the frozen rows), orange over C50
  // (scrolled away to the left of the frozen column).
  XlsxFixture f = WithDrawing(TwoCell(rect(2, "00FFFF"), 0, 0, 1, 1) + TwoCell(rect(3, "FFFF00"), 10, 51, 11, 53) +
                              TwoCell(rect(4, "808080"), 10, 45, 11, 51) +
                              TwoCell(rect(5, "FF8000"), 2, 49, 4, 51));
  f.styles = kPaneFills;
  const std::string sheetXml = PaneSheet(kFrozenJ50);
  f.sheets[0].replace(0, std::string("<sheetData/>").size(), sheetXml);
  load(f);
  paintView();
  dump("panes-objects");
  EXPECT_TRUE(Near(centre(0, 0), 0x00FFFF));
  EXPECT_TRUE(Near(centre(51, 10), 0xFFFF00));
  EXPECT_TRUE(Near(centre(52, 10), 0xFFFF00));
  // The grey one shows from row 50 down, not over the frozen rows.
  EXPECT_TRUE(Near(centre(49, 10), 0x808080));
  EXPECT_FALSE(Near(centre(0, 10), 0x808080));
  EXPECT_FALSE(Near(centre(1, 10), 0x808080));
  // The orange one is hidden under column A.
  int32_t orange = 0;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 600; ++x) orange += Near(pixel(x, y), 0xFF8000);
  EXPECT_EQ(orange, 0);
  EXPECT_TRUE(Near(centre(49, 0), 0x0000FF));
}

// Selected objects show their frames over the panes they reach, each part
// cut at the frozen boundary: one in the frozen corner stays framed, one in
// the scrolling cells is framed where it lies, one partly scrolled away
// under the frozen rows shows no top edge there, and one scrolled away to
// the left of the frozen column leaves no frame over it. Without the
// selection shown (pages, prints) no frame is drawn.
TEST_F(SheetPanesTest, SelectedObjectsAreFramedPerPaneAndCutAtTheBoundary) {
  using namespace xlsxdraw;
  auto rect = [](int id, const char* rgb) {
    return Shape(id, "r", std::string("<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"") + rgb +
                              "\"/></a:solidFill>");
  };
  XlsxFixture f = WithDrawing(TwoCell(rect(2, "00FFFF"), 0, 0, 1, 1) + TwoCell(rect(3, "FFFF00"), 10, 51, 11, 53) +
                              TwoCell(rect(4, "808080"), 10, 45, 11, 51) +
                              TwoCell(rect(5, "FF8000"), 2, 49, 4, 51));
  f.styles = kPaneFills;
  f.sheets[0].replace(0, std::string("<sheetData/>").size(), PaneSheet(kFrozenJ50));
  load(f);
  xlsSheetObjList* objects = sheet()->getObjects();
  ASSERT_EQ(objects->count(), 4);
  xlsSelection* selection = sheet()->getWindow()->getSelection();
  ASSERT_NE(selection, nullptr);
  for (int32_t i = 0; i < 4; ++i) selection->addObject(objects->at(i));
  const uint32_t frame = xlsPainter::kObjectFrameColour;
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "selection shown" : "selection not shown");
    painter_.setHighlightSelection(shown);
    paintView();
    if (shown) dump("panes-object-frames");
    // Cyan over A1: its top edge, clear of the handles.
    const Box a1 = cell(0, 0);
    EXPECT_EQ(Near(pixel(a1.left + (a1.right - a1.left) / 4, a1.top), frame), shown);
    // Yellow from K52 to L54: top and left edges, its inside untouched.
    const Box k52 = cell(51, 10), l54 = cell(53, 11);
    const int32_t yl = k52.left, yt = k52.top, yr = l54.left, yb = l54.top;
    EXPECT_EQ(Near(pixel(yl + (yr - yl) / 4, yt), frame), shown);
    EXPECT_EQ(Near(pixel(yl, yt + (yb - yt) / 4), frame), shown);
    EXPECT_TRUE(Near(pixel((yl + yr) / 2, (yt + yb) / 2), 0xFFFF00));
    // Grey from K46 to K51: its left edge shows in the scrolling rows only.
    const Box k50 = cell(49, 10);
    EXPECT_EQ(Near(pixel(k50.left, (k50.top + k50.bottom) / 2), frame), shown);
    int32_t overFrozenRows = 0;
    for (int32_t y = 0; y < rows_.getFrozenEndPx() - 1; ++y)
      for (int32_t x = k50.left - 4; x <= k50.right; ++x) overFrozenRows += Near(pixel(x, y), frame);
    EXPECT_EQ(overFrozenRows, 0);
    // Orange is scrolled away: nothing of its frame over column A.
    int32_t overFrozenCol = 0;
    for (int32_t y = rows_.getFrozenEndPx() + 4; y < 300; ++y)
      for (int32_t x = 0; x < cols_.getFrozenEndPx() - 1; ++x) overFrozenCol += Near(pixel(x, y), frame);
    EXPECT_EQ(overFrozenCol, 0);
  }
}

// Pane queries and hit tests on the frozen view scrolled 5 pixels further
// on both axes, so row 50 and column J start under the frozen part.
TEST_F(SheetPanesTest, PaneQueriesAndHitTestsFollowTheFrozenPart) {
  XlsxFixture f;
  f.styles = kPaneFills;
  f.sheets = {PaneSheet(kFrozenJ50)};
  load(f);
  painter_.attach(book_->book.get(), sheet());
  painter_.setDevice(96, 96, 10000);
  xlsPainter::PaneOrigin origin;
  origin.firstRow = 49;
  origin.firstCol = 9;
  origin.shiftX = 5;
  origin.shiftY = 5;
  ASSERT_TRUE(painter_.paintPanes(&target(600, 300), xlsRange(0, 0, 60, 14), 0, 0, nullptr, origin));
  rows_ = *painter_.layoutOf(true);
  cols_ = *painter_.layoutOf(false);
  const int32_t frozenX = cols_.getFrozenEndPx(), frozenY = rows_.getFrozenEndPx();
  ASSERT_EQ(cell(49, 9).top, frozenY - 5);
  ASSERT_EQ(cell(49, 9).left, frozenX - 5);

  // Comment-mark panes: every cell in exactly one of 1-4; 0 is the view.
  struct PaneCase {
    int32_t row, col;
    int32_t pane;
  } panes[] = {{0, 0, 1}, {1, 9, 2}, {1, 1, 2}, {49, 0, 3}, {2, 0, 3}, {49, 9, 4}, {2, 1, 4}};
  for (const PaneCase& c : panes) {
    for (int32_t pane = 0; pane <= 4; ++pane) {
      EXPECT_EQ(painter_.isCellInPane(c.row, c.col, pane), pane == 0 || pane == c.pane)
          << c.row << "," << c.col << " pane " << pane;
    }
  }

  // A scrolling cell partly under the frozen part shows from the frozen end.
  KrRect r;
  ASSERT_TRUE(painter_.getCellPaneRect(49, 9, &r));
  EXPECT_EQ(r.left, frozenX);
  EXPECT_EQ(r.top, frozenY);
  EXPECT_EQ(r.right, cell(49, 9).right);
  ASSERT_TRUE(painter_.getCellPaneRect(0, 9, &r));
  EXPECT_EQ(r.top, cell(0, 9).top);
  EXPECT_EQ(r.left, frozenX);
  ASSERT_TRUE(painter_.getCellPaneRect(0, 0, &r));
  EXPECT_EQ(r.left, cell(0, 0).left);
  EXPECT_EQ(r.bottom, cell(0, 0).bottom);
  EXPECT_FALSE(painter_.getCellPaneRect(30, 9, &r));  // not laid out

  // The cell under a pixel: a frozen record wins over the scrolling one
  // partly under it.
  struct HitCase {
    int32_t x, y;
    bool hit;
    int32_t row, col;
  } hits[] = {
      {frozenX + 1, frozenY - 2, true, 1, 9},
      {frozenX + 1, frozenY + 1, true, 49, 9},
      {frozenX - 2, frozenY - 2, true, 1, 0},
      {frozenX - 2, frozenY + 1, true, 49, 0},
      {frozenX + 1, cell(0, 0).top, true, 0, 9},
      {cols_.getEndPx() + 5, frozenY + 1, false, 0, 0},
  };
  for (const HitCase& c : hits) {
    int32_t row = -1, col = -1;
    EXPECT_EQ(painter_.cellAtPixel(c.x, c.y, &row, &col), c.hit) << c.x << "," << c.y;
    if (c.hit) {
      EXPECT_EQ(row, c.row) << c.x << "," << c.y;
      EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    }
  }

  // Range rectangles: 0 wholly in the frozen rows (the rectangle still
  // filled), 1 wholly in the scrolling cells, 2 across the boundary (from
  // its first laid cell to its last); the left and the top one pixel early.
  struct RangeCase {
    int32_t row1, col1, row2, col2;
    bool rowsFrozen, colsFrozen;
    int32_t answer;
  } ranges[] = {
      {0, 10, 1, 11, true, false, 0},
      {50, 10, 52, 11, false, false, 1},
      {49, 10, 52, 11, false, false, 2},
      {50, 0, 52, 11, false, true, 2},
  };
  for (const RangeCase& c : ranges) {
    KrRect out;
    EXPECT_EQ(painter_.getRangeRect(c.row1, c.col1, c.row2, c.col2, &out, c.rowsFrozen, c.colsFrozen), c.answer)
        << c.row1 << "," << c.col1 << ":" << c.row2 << "," << c.col2;
    const Box first = cell(c.row1, c.col1), last = cell(c.row2, c.col2);
    EXPECT_EQ(out.left, first.left - 1);
    EXPECT_EQ(out.top, first.top - 1);
    EXPECT_EQ(out.right, last.right);
    EXPECT_EQ(out.bottom, last.bottom);
  }
}

// A painter given a view's settings copy lays its frozen panes out from the
// copy, not from the sheet's own window.
TEST_F(SheetPanesTest, ThePainterFollowsTheSettingsCopyItIsGiven) {
  XlsxFixture f;
  f.styles = kPaneFills;
  f.sheets = {PaneSheet(kFrozenJ50)};
  load(f);
  xlsSheetWindow copy(*sheet()->getWindow());
  copy.setFrozenRows(3);
  copy.setFrozenCols(0);
  painter_.attach(book_->book.get(), sheet());
  painter_.setWindow(&copy);
  painter_.setDevice(96, 96, 10000);
  xlsPainter::PaneOrigin origin;
  origin.firstRow = 49;
  ASSERT_TRUE(painter_.paintPanes(&target(600, 300), xlsRange(0, 0, 60, 14), 0, 0, nullptr, origin));
  EXPECT_EQ(painter_.layoutOf(true)->getFrozenCount(), 3);
  EXPECT_FALSE(painter_.layoutOf(false)->hasFrozen());
  EXPECT_EQ(sheet()->getWindow()->getFrozenRows(), 2);
  // Attaching again goes back to the sheet's own window.
  painter_.attach(book_->book.get(), sheet());
  ASSERT_TRUE(painter_.paintPanes(&target(600, 300), xlsRange(0, 0, 60, 14), 0, 0, nullptr, origin));
  EXPECT_EQ(painter_.layoutOf(true)->getFrozenCount(), 2);
  EXPECT_TRUE(painter_.layoutOf(false)->hasFrozen());
}

// A window limited to row 53 and column L shows nothing past them and ends
// in dark lines after them, with frozen panes or without.
TEST_F(SheetPanesTest, AWindowLimitedSheetEndsInSectionLines) {
  for (const char* views : {kFrozenJ50, ""}) {
    SCOPED_TRACE(*views != 0 ? "frozen" : "plain");
    XlsxFixture f;
    f.styles = kPaneFills;
    f.sheets = {PaneSheet(views)};
    load(f);
    xlsSheetWindow* window = sheet()->getWindow();
    window->setMaxRow(52);
    window->setMaxCol(11);
    KrPainter& p = target(600, 300);
    painter_.attach(book_->book.get(), sheet());
    painter_.setDevice(96, 96, 10000);
    xlsPainter::PaneOrigin origin;
    origin.firstRow = 49;
    origin.firstCol = 9;
    ASSERT_TRUE(painter_.paintPanes(&p, xlsRange(0, 0, 60, 14), 0, 0, nullptr, origin));
    rows_ = *painter_.layoutOf(true);
    cols_ = *painter_.layoutOf(false);
    EXPECT_LT(rows_.find(53), 0);
    EXPECT_LT(cols_.find(12), 0);
    const Box last = cell(52, 11), before = cell(50, 10);
    EXPECT_TRUE(Near(pixel((last.left + last.right) / 2, last.bottom - 1), 0x000000));
    EXPECT_TRUE(Near(pixel(last.right - 1, (last.top + last.bottom) / 2), 0x000000));
    EXPECT_FALSE(Near(pixel((before.left + before.right) / 2, before.bottom - 1), 0x000000));
    EXPECT_FALSE(Near(pixel(before.right - 1, (before.top + before.bottom) / 2), 0x000000));
  }
}

// A thick line on the frozen edge shows whole although the panes clip each
// other: the last frozen column's right side (row 1) and, where that has
// none, the first scrolling column's left side (row 2).
TEST_F(SheetPanesTest, ABorderOnTheFrozenEdgeShowsWhole) {
  XlsxFixture f;
  f.styles =
      "<borders count=\"3\"><border/><border><right style=\"thick\"><color rgb=\"FF0000FF\"/></right></border>"
      "<border><left style=\"thick\"><color rgb=\"FF00FF00\"/></left></border>"
      "</borders><cellXfs count=\"3\"><xf/><xf borderId=\"1\"/><xf borderId=\"2\"/></cellXfs>";
  f.sheets = {std::string("<sheetViews><sheetView><pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" "
                          "state=\"frozen\"/></sheetView></sheetViews>") +
              kCols + "<sheetData>" + Row(1, Str("A1", "", 1)) + Row(2, Str("B2", "", 2)) + "</sheetData>"};
  load(f);
  paintView();
  static const struct {
    int32_t row;
    uint32_t colour;
  } kCases[] = {{0, 0x0000FF}, {1, 0x00FF00}};
  for (const auto& c : kCases) {
    const Box a = cell(c.row, 0);
    const int32_t y = (a.top + a.bottom) / 2;
    EXPECT_TRUE(Near(pixel(a.right, y), c.colour)) << c.row;
    EXPECT_TRUE(Near(pixel(a.right + 1, y), kWhite)) << c.row;
  }
  const Box a1 = cell(0, 0);
  EXPECT_TRUE(Near(pixel(a1.right - 2, (a1.top + a1.bottom) / 2), 0x0000FF));
}

// Column A and row 1 frozen, the sheet scrolled so that E follows A. The frozen
// edge first draws A's right side on E's side of the boundary, then E its
// own left side (weighed against D, scrolled away) over it: E's own thick
// line shows there where it has one (row 2), A's line where E has none
// (row 3), E's where A has none (row 4); A's pane shows A's own side.
TEST_F(SheetPanesTest, TheFrozenEdgeDrawsTheFrozenLineThenTheCellsOwn) {
  XlsxFixture f;
  f.styles =
      "<borders count=\"4\"><border/><border><right style=\"thick\"><color rgb=\"FF0000FF\"/></right></border>"
      "<border><left style=\"thick\"><color rgb=\"FFFF0000\"/></left></border>"
      "<border><left style=\"thick\"><color rgb=\"FF00FF00\"/></left></border>"
      "</borders><cellXfs count=\"4\"><xf/><xf borderId=\"1\"/><xf borderId=\"2\"/><xf borderId=\"3\"/></cellXfs>";
  f.sheets = {std::string("<sheetViews><sheetView><pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"E2\" "
                          "state=\"frozen\"/></sheetView></sheetViews>") +
              kCols + "<sheetData>" + Row(2, Str("A2", "", 1) + Str("E2", "", 2)) + Row(3, Str("A3", "", 1)) +
              Row(4, Str("E4", "", 3)) + "</sheetData>"};
  load(f);
  paintView();
  ASSERT_EQ(cols_.at(1).index, 4);
  static const struct {
    int32_t row;
    uint32_t scrolling, frozen;  // the colours on E's side and on A's
  } kCases[] = {{1, 0xFF0000, 0x0000FF}, {2, 0x0000FF, 0x0000FF}, {3, 0x00FF00, kWhite}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    const Box a = cell(c.row, 0);
    const int32_t y = (a.top + a.bottom) / 2;
    EXPECT_TRUE(Near(pixel(a.right, y), c.scrolling));
    EXPECT_TRUE(Near(pixel(a.right - 2, y), c.frozen));
  }
}

// Right to left the frozen column stands at the right edge and the
// scrolling columns follow it leftwards.
TEST_F(SheetPanesTest, RightToLeftPanesAreMirrored) {
  XlsxFixture f;
  f.styles = kPaneFills;
  f.sheets = {PaneSheet(kFrozenJ50)};
  f.sheets[0].replace(f.sheets[0].find("<sheetView>"), 11, "<sheetView rightToLeft=\"1\">");
  load(f);
  paintView();
  dump("panes-rtl");
  const Box a1 = cell(0, 0), j1 = cell(0, 9), a50 = cell(49, 0), k55 = cell(54, 10);
  EXPECT_EQ(a1.right, cols_.getEndPx());
  EXPECT_EQ(j1.right, a1.left);
  EXPECT_EQ(a50.left, a1.left);
  EXPECT_TRUE(Near(centre(0, 0), 0xFF0000));
  EXPECT_TRUE(Near(centre(0, 9), 0x00FF00));
  EXPECT_TRUE(Near(centre(49, 0), 0x0000FF));
  EXPECT_TRUE(Near(centre(49, 9), 0xFF0000));
  // The boundary line lies between A and J.
  EXPECT_TRUE(Near(pixel(a1.left, (k55.top + k55.bottom) / 2), 0x000000));
  KrRect frozen;
  ASSERT_TRUE(painter_.getPaneRect(0, &frozen));
  EXPECT_EQ(frozen.left, a1.left);
  EXPECT_EQ(frozen.right, a1.right);
}

// The heading bands of a view scrolled by pixels: the frozen rows' headings
// stay as they are, the row partly under them shows only below them, and
// the scrolled-away columns leave no hidden-column mark.
TEST_F(SheetPanesTest, HeadingsOfPartlyScrolledRecordsStayOutOfTheFrozenPart) {
  XlsxFixture f;
  f.styles = kPaneFills;
  f.sheets = {PaneSheet(kFrozenJ50)};
  load(f);
  std::vector<uint32_t> still;
  for (int32_t shift : {0, 10}) {
    KrPainter& p = target(600, 300);
    painter_.attach(book_->book.get(), sheet());
    painter_.setDevice(96, 96, 10000);
    painter_.setHeadings(true, true);
    xlsPainter::PaneOrigin origin;
    origin.firstRow = 49;
    origin.firstCol = 9;
    origin.shiftY = shift;
    ASSERT_TRUE(painter_.paintPanes(&p, xlsRange(0, 0, 60, 14), 0, 0, nullptr, origin));
    rows_ = *painter_.layoutOf(true);
    cols_ = *painter_.layoutOf(false);
    const Box a1 = cell(0, 0), a2 = cell(1, 0), j1 = cell(0, 9);
    std::vector<uint32_t> band;
    for (int32_t y = a1.top; y < a2.bottom; ++y)
      for (int32_t x = 0; x < a1.left; ++x) band.push_back(pixel(x, y));
    if (shift == 0) {
      still = band;
      // Column J follows A without the doubled line of a hidden column.
      EXPECT_TRUE(Near(pixel(j1.left + 1, a1.top / 2), xlsPainter::kColumnBandColour)) << shift;
    } else {
      EXPECT_TRUE(band == still);
      EXPECT_EQ(cell(49, 0).top, a2.bottom - 10);
    }
  }
}

// Only the panes an axis's frozen part gives are painted; with frozen rows
// only (or columns only) the other axis scrolls from the origin in both.
TEST_F(SheetPanesTest, PanesWithoutFrozenPartsAreSkipped) {
  static const struct {
    const char* pane;
    bool panes[4];
    int32_t firstLaidRow, firstLaidCol;  // the first records' indexes
  } kCases[] = {
      {"<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"J50\" state=\"frozen\"/>", {true, true, true, true}, 0, 0},
      {"<pane ySplit=\"2\" topLeftCell=\"A50\" state=\"frozen\"/>", {false, true, false, true}, 0, 9},
      {"<pane xSplit=\"1\" topLeftCell=\"J1\" state=\"frozen\"/>", {false, false, true, true}, 49, 0},
  };
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.styles = kPaneFills;
    f.sheets = {PaneSheet(c.pane)};
    load(f);
    // The view is at J50 on both axes (the reader takes the pane's corner
    // on frozen axes only).
    sheet()->getWindow()->setFirstRow(49);
    sheet()->getWindow()->setFirstCol(9);
    paintView();
    for (int32_t pane = 0; pane < 4; ++pane) {
      KrRect r;
      EXPECT_EQ(painter_.getPaneRect(pane, &r), c.panes[pane]) << c.pane << " pane " << pane;
    }
    EXPECT_EQ(rows_.at(0).index, c.firstLaidRow) << c.pane;
    EXPECT_EQ(cols_.at(0).index, c.firstLaidCol) << c.pane;
    EXPECT_EQ(rows_.at(0).startPx, 0) << c.pane;
    EXPECT_EQ(cols_.at(0).startPx, 0) << c.pane;
    // J50 shows in the scrolling pane whichever axis is frozen.
    EXPECT_TRUE(Near(centre(49, 9), 0xFF0000)) << c.pane;
    book_.reset();
  }
}

// A range reaching past the painted area keeps the size of its rows and
// columns beyond it (a picture cut by a page's edge is cut, not squeezed):
// its rectangle is the one a painting of the whole range gives.
TEST_F(SheetPainterTest, RangesPastThePaintedAreaKeepTheirSize) {
  XlsxFixture f;
  f.sheets = {std::string(kCols) + "<sheetData>" + Row(1, Str("A1", "x", 0)) + "</sheetData>"};
  load(f);
  auto rangeRect = [&](const xlsRange& painted, const xlsRange& range) {
    KrPainter& p = target(800, 400);
    xlsPainter painter;
    painter.attach(book_->book.get(), sheet());
    painter.setDevice(96, 96, 10000);
    EXPECT_TRUE(painter.paint(&p, painted, 10, 20, nullptr));
    KrRect out;
    painter.getRangeRect(range.row1, range.col1, range.row2, range.col2, &out, false, false);
    return out;
  };
  struct Case {
    xlsRange painted, range;
  } cases[] = {
      {xlsRange(0, 0, 4, 1), xlsRange(1, 1, 3, 3)},  // two columns past the right edge
      {xlsRange(0, 0, 1, 5), xlsRange(1, 1, 6, 2)},  // rows past the bottom edge
      {xlsRange(2, 2, 6, 5), xlsRange(3, 0, 4, 3)},  // columns before the left edge
  };
  for (const Case& c : cases) {
    // The whole of both, laid out from the same corner.
    const xlsRange whole(std::min(c.painted.row1, c.range.row1), std::min(c.painted.col1, c.range.col1),
                         std::max(c.painted.row2, c.range.row2), std::max(c.painted.col2, c.range.col2));
    const KrRect cut = rangeRect(c.painted, c.range), full = rangeRect(whole, c.range);
    const KrRect cutCorner = rangeRect(c.painted, c.painted), fullCorner = rangeRect(whole, c.painted);
    // Shifted by where the painted area starts in each layout, the two agree.
    const int32_t dx = cutCorner.left - fullCorner.left, dy = cutCorner.top - fullCorner.top;
    EXPECT_EQ(cut.left, full.left + dx) << c.range.col1 << ".." << c.range.col2;
    EXPECT_EQ(cut.right, full.right + dx) << c.range.col1 << ".." << c.range.col2;
    EXPECT_EQ(cut.top, full.top + dy) << c.range.row1 << ".." << c.range.row2;
    EXPECT_EQ(cut.bottom, full.bottom + dy) << c.range.row1 << ".." << c.range.row2;
  }
}
