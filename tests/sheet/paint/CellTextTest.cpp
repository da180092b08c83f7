// Cell text as the painter lays it out and draws it: glyphs shaped with
// their neighbours, Thai forms per rich run, line objects placed by their
// alignment, the bottom of the cell counted with each line's own height,
// raised and lowered fills, turned lines glyph by glyph, and the two clip
// areas a text may be drawn in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "font/KrBidi.h"
#include "font/KrThaiText.h"
#include "sheet/SheetPainterFixture.h"
#include "sheet/book/xlsCellFormat.h"

namespace {

std::u16string TextOf(const std::vector<xlsPainter::ShapedGlyph>& glyphs) {
  std::u16string out;
  for (const auto& g : glyphs) out += g.text + u"|";
  return out;
}

// Shaping builds the glyph texts on the engine's heap.
class CellTextShaping : public KrTestHeap {};

TEST_F(CellTextShaping, GlyphsTakeTheirFormsFromTheirNeighbours) {
  struct Case {
    const char* what;
    std::u16string text;
    int32_t face, cellHeight;
    std::u16string glyphs;  // each glyph's text, then "|"
    std::vector<int32_t> dx;
    bool changed;
  };
  const Case cases[] = {
      {"Latin stays", u"ab", kThaiFaceGsThai, 24, u"a|b|", {0, 0}, false},
      // Beh, yeh, teh: initial, medial, final.
      {"Arabic joins", u"\u0628\u064A\u062A", kThaiFaceNone, 24, u"\uFE91|\uFEF4|\uFE96|", {0, 0, 0}, true},
      // A fatha between beh and teh is skipped: the second neighbour joins.
      {"a mark between", u"\u0628\u064E\u062A", kThaiFaceNone, 24, u"\uFE91|\u064E|\uFE96|", {0, 0, 0}, true},
      {"a lone letter", u"\u0628", kThaiFaceNone, 24, u"\uFE8F|", {0}, true},
      // SARA AM after a regular consonant: moved by h / 6 and drawn as the
      // nikhahit form and SARA AA.
      {"SARA AM", u"\u0E01\u0E33", kThaiFaceGsThai, 24, u"\u0E01|\uF711\u0E32|", {0, 4}, true},
      // After a tone mark over a tall consonant: expanded, not moved; the
      // tone mark moves left.
      {"SARA AM after a tone", u"\u0E1B\u0E48\u0E33", kThaiFaceGsThai, 60, u"\u0E1B|\u0E48|\uF711\u0E32|",
       {0, -10, 0}, true},
      // Without a Thai face SARA AM stays one glyph.
      {"no Thai face", u"\u0E01\u0E33", kThaiFaceNone, 24, u"\u0E01|\u0E33|", {0, 0}, false},
  };
  for (const Case& c : cases) {
    std::vector<xlsPainter::ShapedGlyph> glyphs;
    const bool changed = xlsPainter::ShapeGlyphs(reinterpret_cast<const uint16_t*>(c.text.data()),
                                                 static_cast<int32_t>(c.text.size()), c.face, c.cellHeight, &glyphs);
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_TRUE(TextOf(glyphs) == c.glyphs) << c.what;
    ASSERT_EQ(glyphs.size(), c.dx.size()) << c.what;
    for (size_t i = 0; i < glyphs.size(); ++i) EXPECT_EQ(glyphs[i].dx, c.dx[i]) << c.what << " glyph " << i;
  }
}

TEST_F(CellTextShaping, ThaiFormsFollowEachRunsFace) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<int32_t> starts;
    std::vector<bool> forms;
    std::u16string want;
  };
  const Case cases[] = {
      {"one run with the forms", u"\u0E0D\u0E38", {0}, {true}, u"\uF70F\u0E38"},
      {"one run without", u"\u0E0D\u0E38", {0}, {false}, u"\u0E0D\u0E38"},
      // The second run's face draws the forms, the first one's does not.
      {"per run", u"\u0E0D\u0E38\u0E10\u0E39", {0, 2}, {false, true}, u"\u0E0D\u0E38\uF700\u0E39"},
      // A consonant ending its run looks at the vowel starting the next one,
      // and takes its own run's face.
      {"across the run's end", u"\u0E10\u0E38", {0, 1}, {true, false}, u"\uF700\u0E38"},
      {"its own face decides", u"\u0E10\u0E38", {0, 1}, {false, true}, u"\u0E10\u0E38"},
      // No lower vowel, no form.
      {"no vowel", u"\u0E0D\u0E32", {0}, {true}, u"\u0E0D\u0E32"},
  };
  for (const Case& c : cases) {
    std::u16string t = c.text;
    xlsPainter::ThaiFormsInRuns(reinterpret_cast<uint16_t*>(&t[0]), static_cast<int32_t>(t.size()), c.starts,
                                c.forms);
    EXPECT_TRUE(t == c.want) << c.what;
  }
}

// A line with right-to-left text stands in display order: a paragraph
// whose first letter is Hebrew or Arabic reads from the right, its Latin
// stretches kept as they are; Hebrew and Arabic words read backwards on
// the line, Arabic letters joined. The line was drawn in logical order.
TEST_F(CellTextShaping, RightToLeftLinesStandInDisplayOrder) {
  const auto visual = [](const std::u16string& text, bool rtl) {
    const KrString v = xlsPainter::VisualOrder(reinterpret_cast<const uint16_t*>(text.data()),
                                               static_cast<int32_t>(text.size()), rtl);
    return std::u16string(reinterpret_cast<const char16_t*>(v.unicode()), static_cast<size_t>(v.length()));
  };
  EXPECT_TRUE(xlsPainter::FirstStrongIsRtl(reinterpret_cast<const uint16_t*>(u" \u05E9a"), 3));
  EXPECT_FALSE(xlsPainter::FirstStrongIsRtl(reinterpret_cast<const uint16_t*>(u"1a\u05E9"), 3));
  // "shalom" alone reads backwards.
  EXPECT_EQ(visual(u"\u05E9\u05DC\u05D5\u05DD", true), u"\u05DD\u05D5\u05DC\u05E9");
  // A Hebrew paragraph with a Latin word: the Latin word stays as it is,
  // the Hebrew word before it stands at the right.
  const std::u16string mixed = visual(u"\u05D0\u05D1 and \u05D2\u05D3", true);
  const size_t latin = mixed.find(u"and");
  ASSERT_NE(latin, std::u16string::npos);
  EXPECT_LT(mixed.find(u'\u05D3'), latin);
  EXPECT_GT(mixed.find(u'\u05D1'), latin);
  EXPECT_GT(mixed.find(u'\u05D0'), mixed.find(u'\u05D1'));
  EXPECT_TRUE(mixed == u"\u05D3\u05D2 and \u05D1\u05D0");
  // A Latin paragraph with a Hebrew word: the word reads backwards in place.
  const std::u16string latinFirst = visual(u"abc \u05D0\u05D1 def", false);
  EXPECT_EQ(latinFirst.substr(0, 4), u"abc ");
  EXPECT_LT(latinFirst.find(u'\u05D1'), latinFirst.find(u'\u05D0'));
  // Arabic letters take their joined forms (no plain letter is left).
  const std::u16string arabic = visual(u"\u0645\u0631\u062D\u0628\u0627", true);
  EXPECT_EQ(arabic.find(u'\u0645'), std::u16string::npos);
  // The reordering's scratch area is kept between calls.
  ReleaseRtlScratch();
}

TEST(CellTextPlacement, LinesStandByAlignmentAndStackDown) {
  // Room from 10 to 110, margin 2, indent 6; each line 20 wide. The
  // alignments as cell formats store them: 0 General, 1 left, 2 centre,
  // 3 right, 4 fill, 5 justified.
  enum : uint16_t { kGeneral = 0, kLeft = 1, kCentre = 2, kRight = 3, kFill = 4, kJustify = 5 };
  struct Case {
    const char* what;
    uint16_t align;
    bool numeric;
    int32_t x;
  };
  const Case cases[] = {
      {"general text", kGeneral, false, 10 + 2 + 6},
      {"general number", kGeneral, true, 110 - 1 - 2 - 20 - 6},
      {"left", kLeft, true, 18},
      {"justified", kJustify, false, 18},
      {"right", kRight, false, 81},
      {"centre", kCentre, false, 10 + (100 - 20) / 2},
      {"fill", kFill, false, 12},
  };
  for (const Case& c : cases) {
    std::vector<xlsPainter::CellTextLine> lines(3);
    const int32_t heights[] = {15, 40, 15};
    for (size_t i = 0; i < lines.size(); ++i) {
      lines[i].width = 20;
      lines[i].height = heights[i];
      lines[i].numeric = c.numeric;
    }
    xlsPainter::PlaceLines(&lines, c.align, 10, 110, 2, 6, 100);
    for (const auto& l : lines) EXPECT_EQ(l.x, c.x) << c.what;
    // Each line's y is its bottom: the heights above it and its own.
    EXPECT_EQ(lines[0].y, 115) << c.what;
    EXPECT_EQ(lines[1].y, 155) << c.what;
    EXPECT_EQ(lines[2].y, 170) << c.what;
  }
}

TEST(CellTextBreaking, TheBottomCountsEachLinesOwnHeight) {
  // Four words of 10 units, one a line in a room 12 wide.
  const std::u16string text = u"aaaa bbbb cccc dddd";
  const auto* units = reinterpret_cast<const uint16_t*>(text.data());
  auto measure = [](int32_t, int32_t count) { return count * 3; };
  struct Case {
    const char* what;
    int32_t roomHeight;
    bool tallFirst;  // the first line is 30 high (a big run), the others 10
    uint32_t flags;
    size_t lines;
  };
  const Case cases[] = {
      // 10 + 10 + 10 < 35: a fourth line starts.
      {"lines of one height", 35, false, 0, 4},
      // 30 < 35, then 40: the third line no longer starts.
      {"a tall first line", 35, true, 0, 2},
      {"the tall line alone fills the room", 30, true, 0, 1},
      {"all lines asked for", 35, true, xlsPainter::kTextIconRoom, 4},
  };
  for (const Case& c : cases) {
    xlsPainter::BreakRoom room{};
    room.height = c.roomHeight;
    room.lineHeight = 10;
    room.flags = c.flags;
    if (c.tallFirst) room.heightOf = [](int32_t start, int32_t) { return start == 0 ? 30 : 10; };
    std::vector<std::pair<int32_t, int32_t>> lines;
    xlsPainter::BreakLines(units, static_cast<int32_t>(text.size()), 12, 512, measure, &lines, room);
    EXPECT_EQ(lines.size(), c.lines) << c.what;
  }
}

// A wrapped cell text never ends a line just after an opening bracket: the
// bracket goes to the next line with what it opens.
TEST(CellTextBreaking, AnOpeningBracketStartsTheNextLine) {
  auto measure = [](int32_t, int32_t count) { return count * 3; };
  struct Case {
    std::u16string text;
    int32_t width;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      // The character after the bracket overflows, or the bracket itself.
      {u"\u4e2d\u6587\uff08\u4eba\u4eba", 9, {u"\u4e2d\u6587", u"\uff08\u4eba\u4eba"}},
      {u"\u4e2d\u6587\uff08\u4eba\u4eba", 6, {u"\u4e2d\u6587", u"\uff08\u4eba", u"\u4eba"}},
      {u"\u4e2d\u6587(\u4eba\u4eba", 9, {u"\u4e2d\u6587", u"(\u4eba\u4eba"}},
      {u"\u4e2d\u6587\u300a\u4eba\u4eba", 9, {u"\u4e2d\u6587", u"\u300a\u4eba\u4eba"}},
      // A closing bracket stays at the end of its line.
      {u"\u4e2d\u6587\uff09\u4eba\u4eba", 9, {u"\u4e2d\u6587\uff09", u"\u4eba\u4eba"}},
  };
  for (const Case& c : cases) {
    const auto* units = reinterpret_cast<const uint16_t*>(c.text.data());
    std::vector<std::pair<int32_t, int32_t>> lines;
    xlsPainter::BreakLines(units, static_cast<int32_t>(c.text.size()), c.width, 512, measure, &lines,
                           xlsPainter::BreakRoom{});
    std::vector<std::u16string> got;
    for (const auto& l : lines) got.push_back(c.text.substr(static_cast<size_t>(l.first), static_cast<size_t>(l.second)));
    EXPECT_EQ(got, c.lines) << c.width;
  }
}

class CellTextTest : public SheetPainterTest {
 protected:
  struct Ink {
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int32_t width() const { return right - left + 1; }
    int32_t height() const { return bottom - top + 1; }
  };
  // The box of the dark pixels inside a cell.
  Ink inkOf(const Box& b) const {
    Ink k;
    for (int32_t y = b.top + 1; y < b.bottom - 1; ++y)
      for (int32_t x = b.left + 1; x < b.right - 1; ++x)
        if ((pixel(x, y) & 0x808080) == 0) {
          k.left = std::min(k.left, x), k.right = std::max(k.right, x);
          k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
        }
    return k;
  }
};

// A raised or lowered number too wide for its cell shows "#" across the
// cell, and a repeat character fills the room, counted at the half advance
// the glyphs are drawn with.
TEST_F(CellTextTest, RaisedAndLoweredNumbersFillTheirCells) {
  XlsxFixture f;
  f.styles =
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0*-\"/></numFmts>"
      "<fonts count=\"3\"><font><sz val=\"11\"/></font>"
      "<font><vertAlign val=\"superscript\"/><sz val=\"11\"/></font>"
      "<font><vertAlign val=\"subscript\"/><sz val=\"11\"/></font></fonts>"
      "<cellXfs count=\"6\"><xf fontId=\"0\" numFmtId=\"1\"/><xf fontId=\"1\" numFmtId=\"1\"/>"
      "<xf fontId=\"2\" numFmtId=\"1\"/>"
      "<xf fontId=\"0\" numFmtId=\"164\"/><xf fontId=\"1\" numFmtId=\"164\"/><xf fontId=\"2\" numFmtId=\"164\"/>"
      "</cellXfs>";
  auto tall = [](int32_t r, const std::string& cells) {
    return "<row r=\"" + std::to_string(r) + "\" ht=\"40\" customHeight=\"1\">" + cells + "</row>";
  };
  const char* wide = "123456789012345678901234567890";
  f.sheets = {std::string(kCols) + "<sheetData>" +
              tall(1, Num("A1", wide, 0) + Num("B1", wide, 1) + Num("C1", wide, 2)) +
              tall(2, Num("A2", "5", 3) + Num("B2", "5", 4) + Num("C2", "5", 5)) + "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 1, 2), "scriptfills");
  for (int32_t row = 0; row < 2; ++row) {
    for (int32_t col = 0; col < 3; ++col) {
      const Box b = cell(row, col);
      const Ink k = inkOf(b);
      ASSERT_GE(k.right, 0) << row << "," << col;
      // Across the cell (a few pixels of margin and a partial last copy;
      // half-size glyphs come out a little narrower than half their line's).
      EXPECT_GE(k.width(), (b.right - b.left) * 2 / 3) << row << "," << col;
      EXPECT_LE(k.width(), b.right - b.left - 2) << row << "," << col;
      if (row == 0) {
        // The hashes stand in the cell, not left of its middle.
        EXPECT_NEAR((k.left + k.right) / 2.0, (b.left + b.right) / 2.0, 4) << col;
      } else {
        // The digit and its dashes, not "#": the right half holds a thin line.
        const Ink right = inkOf(Box{(b.left + b.right) / 2, b.top, b.right, b.bottom});
        ASSERT_GE(right.right, 0) << col;
        EXPECT_LE(right.height(), 3) << col;
      }
    }
  }
}

// A turned line is drawn glyph by glyph about its centre: the glyphs stand
// on one straight baseline (the feet of "m" on the right when it reads
// upwards, on the left reading downwards) and the line keeps its length,
// spaces included.
TEST_F(CellTextTest, TurnedGlyphsStandOnOneBaseline) {
  XlsxFixture f;
  f.styles =
      "<cellXfs count=\"3\"><xf/><xf><alignment textRotation=\"90\"/></xf>"
      "<xf><alignment textRotation=\"180\"/></xf></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData><row r=\"1\" ht=\"110\" customHeight=\"1\">" +
              Str("A1", "mm mmm", 0) + Str("B1", "mm mmm", 1) + Str("C1", "mm mmm", 2) + "</row></sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 2), "turnedbaseline");
  const Ink flat = inkOf(cell(0, 0)), up = inkOf(cell(0, 1)), down = inkOf(cell(0, 2));
  ASSERT_GE(flat.right, 0);
  ASSERT_GE(up.right, 0);
  ASSERT_GE(down.right, 0);
  EXPECT_NEAR(up.height(), flat.width(), 3);
  EXPECT_NEAR(down.height(), flat.width(), 3);
  // The feet side of every leg row: the row's outermost ink is the line's.
  auto feet = [&](const Box& b, const Ink& k, bool right) {
    int32_t legs = 0, off = 0;
    for (int32_t y = k.top; y <= k.bottom; ++y) {
      int32_t edge = -1;
      for (int32_t x = b.left + 1; x < b.right - 1; ++x) {
        if ((pixel(x, y) & 0x808080) != 0) continue;
        if (edge < 0 || (right ? x > edge : x < edge)) edge = x;
      }
      if (edge < 0) continue;
      const int32_t dist = right ? k.right - edge : edge - k.left;
      if (dist <= 3) ++legs, off += dist != 0;
    }
    EXPECT_GE(legs, 10);  // three legs a letter, five letters
    return off;
  };
  EXPECT_EQ(feet(cell(0, 1), up, true), 0);
  EXPECT_EQ(feet(cell(0, 2), down, false), 0);
}

// Two text clip areas: a spilling text (and its underline) shows in both
// and nowhere between them; with one area only there.
TEST_F(CellTextTest, TextIsDrawnInTheTwoClipAreas) {
  XlsxFixture f;
  f.styles =
      "<fonts count=\"2\"><font><sz val=\"11\"/></font><font><u/><sz val=\"11\"/></font></fonts>"
      "<cellXfs count=\"2\"><xf fontId=\"0\"/><xf fontId=\"1\"/></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" +
              Row(1, Str("A1", "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", 1)) + "</sheetData>"};
  load(f);
  const xlsRange area(0, 0, 0, 3);
  rows_.build(sheet(), true, 0, 0, 96, 0);
  cols_.build(sheet(), false, 0, 3, 96, 0);
  const Box a1 = cell(0, 0), c1 = cell(0, 2);
  // The first area ends inside A1, the second starts inside C1.
  const KrRect first(0, 0, a1.right - 20, a1.bottom);
  const KrRect second(c1.left + 10, 0, c1.right, c1.bottom);
  struct Case {
    const char* what;
    const KrRect* a;
    const KrRect* b;
    bool inFirst, between, inSecond;
  };
  const Case cases[] = {
      {"no areas", nullptr, nullptr, true, true, true},
      {"two areas", &first, &second, true, false, true},
      {"the first only", &first, nullptr, true, false, false},
      {"the second only", nullptr, &second, false, false, true},
  };
  for (const Case& c : cases) {
    const int32_t w = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(sheet(), area), 96));
    const int32_t h = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(sheet(), area), 96));
    KrPainter& p = target(w, h);
    xlsPainter painter;
    painter.attach(book_->book.get(), sheet());
    painter.setDevice(96, 96, 10000);
    painter.setTextClipAreas(c.a, c.b);
    ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
    auto dark = [&](int32_t l, int32_t r) {
      int32_t n = 0;
      for (int32_t y = a1.top + 1; y < a1.bottom - 1; ++y)
        for (int32_t x = l; x < r; ++x) n += (pixel(x, y) & 0x808080) == 0;
      return n;
    };
    EXPECT_EQ(dark(a1.left + 1, first.right) > 0, c.inFirst) << c.what;
    EXPECT_EQ(dark(first.right, second.left) > 0, c.between) << c.what;
    EXPECT_EQ(dark(second.left, second.right - 1) > 0, c.inSecond) << c.what;
  }
}

// Frozen column A: its long text goes on across the frozen boundary while
// nothing is scrolled away, and stops at the boundary once the view is
// scrolled (the scrolling cells beside it are other columns).
TEST_F(CellTextTest, AFrozenColumnsTextCrossesTheBoundaryOnlyUnscrolled) {
  struct Case {
    const char* topLeft;
    bool across;
  };
  const Case cases[] = {{"B1", true}, {"F1", false}};
  for (const Case& c : cases) {
    XlsxFixture f;
    f.sheets = {std::string("<sheetViews><sheetView><pane xSplit=\"1\" topLeftCell=\"") + c.topLeft +
                "\" state=\"frozen\"/></sheetView></sheetViews>" + kCols + "<sheetData>" +
                Row(1, Str("A1", "A long text that spills over", 0)) + "</sheetData>"};
    load(f);
    KrPainter& p = target(500, 80);
    xlsPainter painter;
    painter.attach(book_->book.get(), sheet());
    painter.setDevice(96, 96, 10000);
    xlsPainter::PaneOrigin origin;
    origin.firstRow = sheet()->getWindow()->getFirstRow();
    origin.firstCol = sheet()->getWindow()->getFirstCol();
    ASSERT_TRUE(painter.paintPanes(&p, xlsRange(0, 0, 5, 8), 0, 0, nullptr, origin));
    rows_ = *painter.layoutOf(true);
    cols_ = *painter.layoutOf(false);
    const Box a1 = cell(0, 0);
    const Box beside = cell(0, cols_.at(1).index);
    EXPECT_GT(inkOf(a1).right, 0) << c.topLeft;
    // Past the dark boundary line, in the first scrolling cell.
    const Box part{beside.left + 2, beside.top, beside.right, beside.bottom};
    EXPECT_EQ(inkOf(part).right >= 0, c.across) << c.topLeft;
  }
}

}  // namespace

// Under a text format ("@", the built-in 49 or a code of its own) a number
// stands at the left of its cell by the general rule, as a text does; a
// General number stands at the right.
TEST_F(CellTextTest, ANumberUnderATextFormatStandsAtTheLeft) {
  XlsxFixture f;
  f.styles =
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"@\"/></numFmts>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"49\"/><xf numFmtId=\"164\"/></cellXfs>";
  f.sheets = {std::string(kCols) + "<sheetData>" +
              Row(1, Num("A1", "123", 0) + Num("B1", "123", 1) + Num("C1", "123", 2) + Str("D1", "123", 0)) +
              "</sheetData>"};
  load(f);
  paint(xlsRange(0, 0, 0, 3), "textformat");
  struct Case {
    int32_t col;
    const char* what;
    bool left;
  };
  const Case cases[] = {
      {0, "General number", false},
      {1, "number under the built-in @", true},
      {2, "number under a code of @", true},
      {3, "text", true},
  };
  for (const Case& c : cases) {
    const Box b = cell(0, c.col);
    const Ink k = inkOf(b);
    ASSERT_GE(k.right, 0) << c.what;
    const int32_t middle = (b.left + b.right) / 2;
    if (c.left) {
      EXPECT_LT(k.right, middle) << c.what;
    } else {
      EXPECT_GT(k.left, middle) << c.what;
    }
  }
}
