// Conditional formats on the painted sheet: the rule's fill replaces the
// cell's own, a colour scale shades, a data bar grows with its value, an
// icon sits at the cell's left edge, and the rule's font colour reaches the
// text. Read back from an RGB565 target.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "XlsxFixture.h"
#include "font/FontTestFixture.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsSheet.h"

namespace {

class CondFormatPaint : public FontEngineFixture {
 protected:
  void TearDown() override {
    book_.reset();
    FontEngineFixture::TearDown();
  }
  void paint(const std::string& sheetXml, const std::string& styles, const xlsRange& area, int32_t zoom = 10000) {
    XlsxFixture f;
    f.sheets = {sheetXml};
    f.styles = styles;
    book_ = std::make_unique<OpenBook>();
    ASSERT_TRUE(book_->readFirstSheet(f.build()));
    xlsSheet* s = book_->book->getSheet(0);
    const int32_t dpi = 96 * zoom / 10000;
    const int32_t w = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(s, area), dpi));
    const int32_t h = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(s, area), dpi));
    KrPainter& p = target(w, h);
    xlsPainter painter;
    painter.attach(book_->book.get(), s);
    painter.setDevice(dpi, dpi, 10000);
    ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
    // The pass left its state with the sheet's formats: this target, the
    // painted area, no clip.
    if (const xlsCondFormatHolder* holder = xlsCondFormatHolder::peekHolder(s)) {
      const xlsCondPaintState& state = holder->getList()->getPaintState();
      EXPECT_EQ(state.context, static_cast<void*>(&p));
      EXPECT_EQ(state.resX, dpi);
      EXPECT_EQ(state.area[2], w);
      EXPECT_EQ(state.area[3], h);
      EXPECT_EQ(state.clip[2], -32767);
      EXPECT_EQ(state.firstRow, area.row1);
    }
    rows_.build(s, true, area.row1, area.row2, dpi, 0);
    cols_.build(s, false, area.col1, area.col2, dpi, 0);
  }
  uint32_t pixel(int32_t x, int32_t y) const {
    const auto* row = m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32);
    const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
    return ((v >> 11) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3);
  }
  // Pixels of a cell near a colour (0x00RRGGBB), within RGB565 steps.
  int32_t countNear(int32_t row, int32_t col, uint32_t rgb, int32_t* area = nullptr) const {
    const rcitem& r = rows_.at(rows_.find(row));
    const rcitem& c = cols_.at(cols_.find(col));
    int32_t n = 0;
    for (int32_t y = r.startPx + 1; y < r.endPx - 1; ++y)
      for (int32_t x = c.startPx + 1; x < c.endPx - 1; ++x) {
        const uint32_t p = pixel(x, y);
        bool near = true;
        for (int32_t s = 0; s <= 16; s += 8) {
          const int32_t d = static_cast<int32_t>((p >> s) & 0xFF) - static_cast<int32_t>((rgb >> s) & 0xFF);
          near = near && d <= 8 && d >= -8;
        }
        n += near;
      }
    if (area != nullptr) *area = (r.endPx - r.startPx - 2) * (c.endPx - c.startPx - 2);
    return n;
  }
  // The rightmost pixel of the middle row of a cell that `is` accepts,
  // from the cell's left edge; -1 when none.
  template <class Pred>
  int32_t lastXWhere(int32_t row, int32_t col, Pred is) const {
    const rcitem& r = rows_.at(rows_.find(row));
    const rcitem& c = cols_.at(cols_.find(col));
    const int32_t y = (r.startPx + r.endPx) / 2;
    int32_t last = -1;
    for (int32_t x = c.startPx; x < c.endPx; ++x)
      if (is(pixel(x, y))) last = x - c.startPx;
    return last;
  }
  // Pixels of a cell that `is` accepts.
  template <class Pred>
  int32_t countWhere(int32_t row, int32_t col, Pred is) const {
    const rcitem& r = rows_.at(rows_.find(row));
    const rcitem& c = cols_.at(cols_.find(col));
    int32_t n = 0;
    for (int32_t y = r.startPx + 1; y < r.endPx - 1; ++y)
      for (int32_t x = c.startPx + 1; x < c.endPx - 1; ++x) n += is(pixel(x, y));
    return n;
  }

  std::unique_ptr<OpenBook> book_;
  rclist rows_, cols_;
};

const char* const kStyles =
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border/></borders><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellXfs>"
    "<dxfs count=\"2\"><dxf><fill><patternFill><bgColor rgb=\"FFFF0000\"/></patternFill></fill></dxf>"
    "<dxf><font><color rgb=\"FF0000FF\"/></font></dxf></dxfs>";

std::string Rows(int32_t count) {
  std::string s = "<cols><col min=\"1\" max=\"3\" width=\"20\" customWidth=\"1\"/></cols><sheetData>";
  for (int32_t r = 1; r <= count; ++r) {
    const std::string n = std::to_string(r);
    s += "<row r=\"" + n + "\" ht=\"20\" customHeight=\"1\"><c r=\"A" + n + "\"><v>" + std::to_string(r * 10) +
         "</v></c><c r=\"B" + n + "\"><v>" + std::to_string(r * 10) + "</v></c><c r=\"C" + n + "\"><v>" +
         std::to_string(r) + "</v></c></row>";
  }
  return s + "</sheetData>";
}

TEST_F(CondFormatPaint, FillsBarsAndIconsShowOnTheCells) {
  for (int32_t zoom : {10000, 20000}) {
    paint(Rows(5) +
              "<conditionalFormatting sqref=\"A1:A5\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" "
              "operator=\"greaterThan\"><formula>30</formula></cfRule></conditionalFormatting>"
              "<conditionalFormatting sqref=\"B1:B5\"><cfRule type=\"dataBar\" priority=\"2\"><dataBar><cfvo type=\"min\"/>"
              "<cfvo type=\"max\"/><color rgb=\"FF008000\"/></dataBar></cfRule></conditionalFormatting>"
              "<conditionalFormatting sqref=\"C1:C5\"><cfRule type=\"iconSet\" priority=\"3\"><iconSet iconSet=\"3Arrows\">"
              "<cfvo type=\"percent\" val=\"0\"/><cfvo type=\"percent\" val=\"33\"/><cfvo type=\"percent\" val=\"67\"/>"
              "</iconSet></cfRule></conditionalFormatting>",
          kStyles, xlsRange(0, 0, 4, 2), zoom);
    int32_t area = 0;
    // A1:A3 keep white, A4:A5 turn red.
    EXPECT_EQ(countNear(2, 0, 0xFF0000), 0) << zoom;
    const int32_t red = countNear(3, 0, 0xFF0000, &area);
    EXPECT_GT(red, area / 2) << zoom;
    EXPECT_GT(countNear(4, 0, 0xFF0000), area / 2) << zoom;
    // The bars grow with their values (10 % to 90 % of the cell); shaded bars
    // start in their colour at the left.
    auto greenish = [](uint32_t p) {
      const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      return g > r + 20 && g > b + 20;
    };
    const int32_t shortest = lastXWhere(0, 1, greenish), longest = lastXWhere(4, 1, greenish);
    EXPECT_GE(shortest, 0) << zoom;
    EXPECT_GT(longest, shortest * 3) << zoom;
    // A bar starts at the cell's left edge, one pixel inside its top and
    // bottom, and the largest value's is 90 % of the cell's width.
    {
      const rcitem& r = rows_.at(rows_.find(4));
      const rcitem& c = cols_.at(cols_.find(1));
      const int32_t width = c.endPx - c.startPx;
      EXPECT_TRUE(greenish(pixel(c.startPx, (r.startPx + r.endPx) / 2))) << zoom;
      EXPECT_TRUE(greenish(pixel(c.startPx + 1, r.startPx + 1))) << zoom;
      EXPECT_TRUE(greenish(pixel(c.startPx + 1, r.endPx - 2))) << zoom;
      EXPECT_FALSE(greenish(pixel(c.startPx + 1, r.startPx))) << zoom;
      EXPECT_NEAR(longest + 1, 90 * width / 100, 2) << zoom;
    }
    // The lowest icon of three arrows is red, the highest green.
    EXPECT_GT(countNear(0, 2, 0xE00000), 4) << zoom;
    EXPECT_EQ(countNear(0, 2, 0x00B050), 0) << zoom;
    EXPECT_GT(countNear(4, 2, 0x00B050), 4) << zoom;
  }
}

TEST_F(CondFormatPaint, ColourScaleAndRuleFontColour) {
  paint(Rows(3) +
            "<conditionalFormatting sqref=\"A1:A3\"><cfRule type=\"colorScale\" priority=\"1\"><colorScale>"
            "<cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF0000FF\"/><color rgb=\"FFFFFF00\"/></colorScale>"
            "</cfRule></conditionalFormatting>"
            "<conditionalFormatting sqref=\"B1:B3\"><cfRule type=\"cellIs\" dxfId=\"1\" priority=\"2\" "
            "operator=\"equal\"><formula>20</formula></cfRule></conditionalFormatting>",
        kStyles, xlsRange(0, 0, 2, 1));
  int32_t area = 0;
  const int32_t blue = countNear(0, 0, 0x0000FF, &area);
  EXPECT_GT(blue, area / 2);
  EXPECT_GT(countNear(1, 0, 0x808080), area / 2);  // half way: grey
  EXPECT_GT(countNear(2, 0, 0xFFFF00), area / 2);
  // The text of B2 is blue, the others black.
  auto bluish = [](uint32_t p) {
    const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return b > r + 60 && b > g + 60;
  };
  EXPECT_GT(countWhere(1, 1, bluish), 10);
  EXPECT_EQ(countWhere(0, 1, bluish), 0);
}

}  // namespace

namespace {

// Numbers in wrapping cells, with an icon or without, keep one line (a
// number never wraps); the icon cells are laid out again on a repaint.
TEST_F(CondFormatPaint, IconCellsKeepAllTheirLines) {
  XlsxFixture f;
  f.sheets = {
      "<cols><col min=\"1\" max=\"2\" width=\"3\" customWidth=\"1\"/></cols><sheetData>"
      "<row r=\"1\" ht=\"12\" customHeight=\"1\"><c r=\"A1\" s=\"1\"><v>123456789</v></c>"
      "<c r=\"B1\" s=\"1\"><v>123456789</v></c></row>"
      "<row r=\"2\" ht=\"12\" customHeight=\"1\"><c r=\"A2\" "
      "s=\"1\"><v>987654321</v></c></row></sheetData>"
      "<conditionalFormatting sqref=\"A1:A2\"><cfRule type=\"iconSet\" priority=\"1\"><iconSet "
      "iconSet=\"3Arrows\">"
      "<cfvo type=\"percent\" val=\"0\"/><cfvo type=\"percent\" val=\"33\"/><cfvo type=\"percent\" "
      "val=\"67\"/>"
      "</iconSet></cfRule></conditionalFormatting>"};
  f.styles = kStyles;
  const size_t end = f.styles.find("</cellXfs>");
  f.styles.insert(end,
                  "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
                  "applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf>");
  book_ = std::make_unique<OpenBook>();
  ASSERT_TRUE(book_->readFirstSheet(f.build()));
  xlsSheet* s = book_->book->getSheet(0);
  const xlsRange area(0, 0, 1, 1);
  xlsPainter painter;
  painter.attach(book_->book.get(), s);
  painter.setDevice(96, 96, 10000);
  ASSERT_TRUE(painter.paint(&target(120, 60), area, 0, 0, nullptr));
  // The digits stay on one line of the narrow column.
  for (int32_t row : {0, 1}) {
    EXPECT_NE(painter.cachedGlyphPositions(row, 0, 0), nullptr) << row;
    EXPECT_EQ(painter.cachedGlyphPositions(row, 0, 1), nullptr) << row;
  }
  EXPECT_NE(painter.cachedGlyphPositions(0, 1, 0), nullptr);
  EXPECT_EQ(painter.cachedGlyphPositions(0, 1, 1), nullptr);
  // A repaint lays the icon cells out again; B1 comes from the cache.
  EXPECT_EQ(painter.layoutHits(), 0);
  ASSERT_TRUE(painter.paint(&target(120, 60), area, 0, 0, nullptr));
  EXPECT_EQ(painter.layoutHits(), 1);
  EXPECT_NE(painter.cachedGlyphPositions(1, 0, 0), nullptr);
}

// Wrapped cells laid out once: a repaint takes the cached lines and draws
// the same pixels; a changed text is laid out again.
TEST_F(CondFormatPaint, RepaintsTakeCachedLayouts) {
  XlsxFixture f;
  std::string rows = "<cols><col min=\"1\" max=\"2\" width=\"8\" customWidth=\"1\"/></cols><sheetData>";
  for (int32_t r = 1; r <= 20; ++r) {
    const std::string n = std::to_string(r);
    // Rows tall enough for all the lines (those past a cell's bottom are not laid out).
    rows += "<row r=\"" + n + "\" ht=\"100\" customHeight=\"1\"><c r=\"A" + n +
            "\" t=\"inlineStr\" s=\"1\"><is><t>word " + n +
            " and more words to wrap</t></is></c></row>";
  }
  f.sheets = {rows + "</sheetData>"};
  f.styles = kStyles;
  // A second format that wraps.
  const size_t end = f.styles.find("</cellXfs>");
  f.styles.insert(end, "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf>");
  book_ = std::make_unique<OpenBook>();
  ASSERT_TRUE(book_->readFirstSheet(f.build()));
  xlsSheet* s = book_->book->getSheet(0);
  const xlsRange area(0, 0, 19, 1);
  const int32_t w = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(s, area), 96));
  const int32_t h = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(s, area), 96));
  KrPainter& p = target(w, h);
  xlsPainter painter;
  painter.attach(book_->book.get(), s);
  painter.setDevice(96, 96, 10000);
  ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
  EXPECT_EQ(painter.cachedLayouts(), 20u);
  EXPECT_EQ(painter.layoutHits(), 0);
  // Each cached line keeps where its glyphs start and, last, its width:
  // the lines of "word 4 and more words to wrap" hold its characters (the
  // break's spaces aside), each glyph right of the one before.
  size_t glyphs = 0;
  int32_t linesOfRow3 = 0;
  for (int32_t line = 0; const std::vector<int32_t>* xs = painter.cachedGlyphPositions(3, 0, line); ++line) {
    ASSERT_GE(xs->size(), 1u);
    EXPECT_EQ(xs->front(), 0);
    for (size_t i = 1; i < xs->size(); ++i) EXPECT_GE((*xs)[i], (*xs)[i - 1]);
    EXPECT_GT(xs->back(), 0);
    glyphs += xs->size() - 1;
    ++linesOfRow3;
  }
  EXPECT_GE(linesOfRow3, 2);
  EXPECT_GE(glyphs, std::string("word4andmorewordstowrap").size());
  EXPECT_LE(glyphs, std::string("word 4 and more words to wrap").size());
  EXPECT_EQ(painter.cachedGlyphPositions(3, 1, 0), nullptr);  // an empty cell
  const size_t cachedGlyphs = painter.cachedGlyphs();
  EXPECT_GT(cachedGlyphs, 20 * glyphs / 2);
  const int32_t stride = m_dib->bytesPerLine(32);
  const std::vector<uint8_t> first(m_dib->bits(), m_dib->bits() + static_cast<size_t>(stride) * h);
  clear();
  ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
  EXPECT_EQ(painter.layoutHits(), 20);
  EXPECT_EQ(std::vector<uint8_t>(m_dib->bits(), m_dib->bits() + static_cast<size_t>(stride) * h), first);
  // A new text in one cell: that cell is laid out again.
  s->getOrCreateCell(3, 0)->setString(KrString("x"));
  ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
  EXPECT_EQ(painter.layoutHits(), 39);
  // Its old glyphs left the count, its new one came in.
  EXPECT_EQ(painter.cachedGlyphs(), cachedGlyphs - (glyphs + static_cast<size_t>(linesOfRow3)) + 2);
  ASSERT_NE(painter.cachedGlyphPositions(3, 0, 0), nullptr);
  EXPECT_EQ(painter.cachedGlyphPositions(3, 0, 0)->size(), 2u);
  EXPECT_EQ(painter.cachedGlyphPositions(3, 0, 1), nullptr);
  // Another zoom starts over.
  painter.setDevice(96, 96, 20000);
  EXPECT_EQ(painter.cachedLayouts(), 0u);
  EXPECT_EQ(painter.cachedGlyphs(), 0u);
}

}  // namespace

namespace {

// Thick and double borders meeting at a corner close it: the outer corner
// pixels of the bands are inked, at 100 % and 200 %.
TEST_F(CondFormatPaint, WideBordersCloseTheirCorners) {
  for (const char* style : {"thick", "double"}) {
    for (int32_t zoom : {10000, 20000}) {
      const std::string side = std::string("style=\"") + style + "\"><color rgb=\"FF0000FF\"/>";
      const std::string styles =
          "<borders count=\"2\"><border/><border><left " + side + "</left><right " + side + "</right><top " + side +
          "</top><bottom " + side + "</bottom></border></borders><cellXfs count=\"2\"><xf/><xf borderId=\"1\"/></cellXfs>";
      paint("<cols><col min=\"1\" max=\"3\" width=\"10\" customWidth=\"1\"/></cols><sheetData><row r=\"2\" ht=\"20\" "
            "customHeight=\"1\"><c r=\"B2\" s=\"1\"/></row></sheetData>",
            styles, xlsRange(0, 0, 2, 2), zoom);
      const rcitem& r = rows_.at(rows_.find(1));
      const rcitem& c = cols_.at(cols_.find(1));
      const int32_t x0 = c.startPx - 1, x1 = c.endPx - 1, y0 = r.startPx - 1, y1 = r.endPx - 1;
      const int32_t reach = zoom == 10000 ? 1 : 2;  // half the band outside the grid line
      const int32_t corners[4][2] = {{x0 - reach, y0 - reach}, {x1 + reach, y0 - reach}, {x0 - reach, y1 + reach},
                                     {x1 + reach, y1 + reach}};
      for (const auto& p : corners) {
        const uint32_t ink = pixel(p[0], p[1]);
        EXPECT_TRUE((ink & 0xFF) > 0xC0 && (ink >> 16) < 0x40) << style << " " << zoom << " at " << p[0] << "," << p[1];
      }
    }
  }
}

}  // namespace

// A rule's hatch shows as a hatch: its pattern colour on its background,
// not one solid colour.
TEST_F(CondFormatPaint, HatchedRuleFillsShowBothColours) {
  const std::string styles =
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellXfs>"
      "<dxfs count=\"1\"><dxf><fill><patternFill patternType=\"darkGrid\"><fgColor rgb=\"FFFF0000\"/>"
      "<bgColor rgb=\"FFFFFF00\"/></patternFill></fill></dxf></dxfs>";
  paint(Rows(2) +
            "<conditionalFormatting sqref=\"A1:A2\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" "
            "operator=\"greaterThan\"><formula>15</formula></cfRule></conditionalFormatting>",
        styles, xlsRange(0, 0, 1, 0));
  int32_t area = 0;
  EXPECT_EQ(countNear(0, 0, 0xFF0000), 0);
  const int32_t red = countNear(1, 0, 0xFF0000, &area), yellow = countNear(1, 0, 0xFFFF00);
  EXPECT_GT(red, area / 5);
  EXPECT_GT(yellow, area / 5);
}
