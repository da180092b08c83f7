// The format state of a range: what it collects (agreeing and mixed
// attributes, edges taken from neighbours, inner lines of one-row and
// one-column ranges), what applying writes into the cells' formats (fonts
// and borders entered once, outline and inner lines by position, the
// neighbours' touching edges cleared) and an applier of its own that
// leaves the cells alone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsFormatBuilder.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"

namespace {

using B = xlsFormatBuilder;

struct Book {
  std::unique_ptr<xlsBook> book = std::make_unique<xlsBook>(nullptr, false, false);
  xlsSheet* sheet = nullptr;
  Book() {
    xlsSetLargeGrid(false);
    book->reset(true);
    sheet = book->getSheet(0);
  }
  // A format of the workbook with its own font, alignment and border.
  uint16_t format(int32_t height, uint8_t bold, uint16_t hAlign, uint8_t s[4], uint16_t c[4]) {
    auto* font = new xlsFont();
    font->set(height, KrString("Arial"), bold, 0);
    auto* f = static_cast<xlsCellFormat*>(
        book->getCellFormatAt(xlsCellRecord::kDefaultFormat)->clone(nullptr));
    f->fontIndex = static_cast<uint16_t>(book->findOrAddFont(font, true));
    f->hAlign = hAlign;
    f->borderIndex = book->addBorder(s[0], s[1], s[2], s[3], 0, c[0], c[1], c[2], c[3], 0, 0);
    return static_cast<uint16_t>(book->registerCellFormat(f));
  }
  uint16_t plain(int32_t height, uint8_t bold, uint16_t hAlign) {
    uint8_t s[4] = {0, 0, 0, 0};
    uint16_t c[4] = {0, 0, 0, 0};
    return format(height, bold, hAlign, s, c);
  }
  void put(int32_t r, int32_t c, uint16_t f) {
    xlsCellRecord* cell = sheet->getOrCreateCell(r, c);
    cell->setNumber(r * 10 + c);
    cell->setFormatIndex(f);
  }
  const xlsCellBorder* border(int32_t r, int32_t c) const {
    const xlsCellRecord* cell = sheet->getCell(r, c);
    return cell == nullptr ? nullptr : book->getBorderAt(book->getCellFormatOf(cell)->borderIndex);
  }
  const xlsFont* font(int32_t r, int32_t c) const {
    return book->getFontOf(book->getCellFormatOf(sheet->getCell(r, c)));
  }
};

TEST(FormatBuilder, CollectsAgreeingAndMixedAttributes) {
  struct Case {
    const char* what;
    uint8_t secondBold;
    uint16_t secondAlign;
    int32_t secondHeight;
    bool boldMixed, alignMixed;
  } cases[] = {
      {"every cell alike", 1, 2, 240, false, false},
      {"one cell not bold", 0, 2, 240, true, false},
      {"one cell centred", 1, 3, 240, false, true},
      {"a smaller size is kept, never mixed", 1, 2, 180, false, false},
  };
  for (const Case& c : cases) {
    Book b;
    const uint16_t first = b.plain(240, 1, 2);
    const uint16_t second = b.plain(c.secondHeight, c.secondBold, c.secondAlign);
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t col = 0; col < 2; ++col) b.put(r, col, first);
    b.put(2, 1, second);
    B builder(b.sheet, 0, 0, 2, 1);
    EXPECT_EQ(builder.isMixed(xlsFormatChange::kBold), c.boldMixed) << c.what;
    EXPECT_EQ(builder.isMixed(B::kHAlign), c.alignMixed) << c.what;
    EXPECT_FALSE(builder.isMixed(xlsFormatChange::kFontHeight)) << c.what;
    EXPECT_EQ(builder.getFontHeight(), std::min(240, c.secondHeight)) << c.what;
    EXPECT_EQ(builder.bold, 1) << c.what;  // the active cell's value
    EXPECT_FALSE(builder.isMixed(xlsFormatChange::kFontName)) << c.what;
  }
}

// The empty places of a row count by the format a cell there would take
// (its column's), up to the range's last column, also on a whole row.
TEST(FormatBuilder, EmptyPlacesCountByTheirColumnsFormat) {
  struct Case {
    const char* what;
    int32_t lastCol;
    bool boldColumns;    // every column's record takes the bold format
    int32_t plainColumn;  // one column's record plain again (-1 none)
    bool boldMixed;
  } cases[] = {
      {"the cells alone", 1, false, -1, false},
      {"two empty places after them", 3, false, -1, true},
      {"empty places of bold columns", 3, true, -1, false},
      {"a whole row of bold columns", 255, true, -1, false},
      {"a whole row, one column plain far out", 255, true, 200, true},
      {"a whole row, the last column plain", 255, true, 255, true},
  };
  for (const Case& c : cases) {
    Book b;
    const uint16_t bold = b.plain(200, 1, 0);
    b.put(0, 0, bold);
    b.put(0, 1, bold);
    if (c.boldColumns) b.sheet->setColumnRecords(0, 255, 1, 0, bold, 0, 0, 0);
    if (c.plainColumn >= 0)
      b.sheet->setColumnRecords(c.plainColumn, c.plainColumn, 1, 0, xlsCellRecord::kDefaultFormat, 0, 0, 0);
    B builder(b.sheet, 0, 0, 0, c.lastCol);
    EXPECT_EQ(builder.isMixed(xlsFormatChange::kBold), c.boldMixed) << c.what;
  }
}

TEST(FormatBuilder, EdgesComeFromNeighboursAndInnerLinesFromTheShape) {
  Book b;
  uint8_t s[4] = {0, 0, 0, 2};  // a bottom line
  uint16_t col[4] = {0, 0, 0, 10};
  b.put(0, 0, b.format(200, 0, 0, s, col));
  b.put(1, 0, b.plain(200, 0, 0));
  uint8_t style = 0;
  uint32_t colour = 0;
  B::edgeOf(b.sheet, 1, 0, B::kEdgeTop, &style, &colour);  // A2 has no top: A1's bottom
  EXPECT_EQ(style, 2);
  EXPECT_EQ(colour, 10u);
  B::edgeOf(b.sheet, 0, 0, B::kEdgeTop, &style, &colour);  // no row above
  EXPECT_EQ(style, 0);
  B::edgeOf(b.sheet, xlsLastRow(), xlsLastColumn(), B::kEdgeBottom, &style,
            &colour);  // nothing below the grid
  EXPECT_EQ(style, 0);
  B::edgeOf(b.sheet, xlsLastRow(), xlsLastColumn(), B::kEdgeRight, &style, &colour);
  EXPECT_EQ(style, 0);
  struct Case {
    int32_t r2, c2;
    bool innerH, innerV;
  } shapes[] = {{0, 0, false, false}, {0, 3, false, true}, {3, 0, true, false}, {2, 2, true, true}};
  for (const Case& c : shapes) {
    B one(b.sheet, 0, 0, c.r2, c.c2);
    EXPECT_EQ(one.innerHAvailable(), c.innerH) << c.r2 << "," << c.c2;
    EXPECT_EQ(one.innerVAvailable(), c.innerV) << c.r2 << "," << c.c2;
  }
  // The outline top of A2:A3 is A1's bottom line.
  B range(b.sheet, 1, 0, 2, 0);
  EXPECT_EQ(range.lineStyle(B::kTop), 2);
  EXPECT_FALSE(range.isMixed(B::kTopStyle));
}

TEST(FormatBuilder, ApplyingWritesOutlineInnerLinesAndClearsNeighbours) {
  for (bool fix : {false, true}) {
    Book b;
    uint8_t s[4] = {1, 1, 1, 1};  // every edge thin
    uint16_t c[4] = {8, 8, 8, 8};
    const uint16_t boxed = b.format(200, 0, 0, s, c);
    for (int32_t r = 0; r < 5; ++r)
      for (int32_t col = 0; col < 4; ++col) b.put(r, col, boxed);
    b.sheet->removeCell(2, 2);  // a missing cell of the range is made
    B builder;
    builder.setLine(B::kTop, 5, 12);  // thick top, dashed inner horizontal lines
    builder.setLine(B::kBottom, 5, 12);
    builder.setLineStyle(B::kInnerH, 3);
    ASSERT_TRUE(builder.applyToRange(b.sheet, 1, 1, 3, 2, fix));
    ASSERT_NE(b.sheet->getCell(2, 2), nullptr);
    struct Edge {
      int32_t r, c, edge;
      uint8_t style;
    } edges[] = {
        {1, 1, B::kEdgeTop, 5},
        {1, 1, B::kEdgeBottom, 3},
        {2, 2, B::kEdgeTop, 3},
        {3, 2, B::kEdgeBottom, 5},
        {1, 1, B::kEdgeLeft, 1},
        {3, 2, B::kEdgeRight, 1},  // left, right untouched
        {4, 1, B::kEdgeTop, 0},    // below: cleared always
        {0, 1, B::kEdgeBottom,
         static_cast<uint8_t>(fix ? 0 : 1)},  // above: only with fixNeighbours
        {4, 0, B::kEdgeTop, 1},
        {0, 3, B::kEdgeBottom, 1},  // outside the columns
    };
    for (const Edge& e : edges) {
      const xlsCellBorder* border = b.border(e.r, e.c);
      ASSERT_NE(border, nullptr);
      EXPECT_EQ(border->styles[e.edge], e.style)
          << e.r << "," << e.c << " edge " << e.edge << " fix " << fix;
    }
    EXPECT_EQ(b.border(1, 1)->colours[B::kEdgeTop], 12);
  }
}

TEST(FormatBuilder, FontChangesShareTheirFormats) {
  Book b;
  const uint16_t plain = b.plain(200, 0, 0);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) b.put(r, c, plain);
  B builder(b.sheet, 0, 0, 1, 1);
  builder.setAllValid(0);
  builder.clearAll();
  builder.setBold(1);
  builder.setHAlign(3);
  const int32_t fonts = b.book->getFontCount(), formats = b.book->getCellFormatCount();
  ASSERT_TRUE(builder.applyToRange(b.sheet, 0, 0, 1, 1, false));
  EXPECT_TRUE(builder.anyCellChange());
  EXPECT_EQ(b.font(0, 0)->bold, 1);
  EXPECT_EQ(b.font(1, 1)->bold, 1);
  EXPECT_EQ(b.font(2, 2)->bold, 0);
  EXPECT_EQ(b.font(0, 0)->height, 200);  // only the requested attribute
  EXPECT_EQ(b.book->getCellFormatOf(b.sheet->getCell(1, 0))->hAlign, 3);
  EXPECT_EQ(b.book->getFontCount(), fonts + 1);
  EXPECT_EQ(b.book->getCellFormatCount(), formats + 1);
  EXPECT_EQ(b.sheet->getCell(0, 0)->getFormatIndex(), b.sheet->getCell(1, 1)->getFormatIndex());
  // Outside the grid nothing is written.
  EXPECT_FALSE(builder.applyToRange(b.sheet, xlsRowCount(), 0, xlsRowCount() + 3, 2, false));
  EXPECT_FALSE(builder.applyToRange(nullptr, 0, 0, 1, 1, false));
}

// Records the cells it is handed, writes nothing.
struct Recorder : B::Applier {
  void apply(B& b, xlsSheet*, int32_t row, int32_t col) override {
    seen.push_back({row, col, b.clearMode()});
  }
  struct Seen {
    int32_t row, col;
    uint8_t mode;
  };
  std::vector<Seen> seen;
};

TEST(FormatBuilder, AnApplierOfItsOwnLeavesTheCellsAlone) {
  Book b;
  b.put(0, 0, b.plain(200, 0, 0));
  const int32_t rows = b.sheet->getCount();
  const uint16_t before = b.sheet->getCell(0, 0)->getFormatIndex();
  Recorder rec;
  B builder;
  builder.setApplier(&rec);
  builder.setLine(B::kBottom, 1, 8);
  builder.setBold(1);
  ASSERT_TRUE(builder.applyToRange(b.sheet, 0, 0, 2, 1, false));
  // Six cells, then the row below the bottom line in clear mode.
  ASSERT_EQ(rec.seen.size(), 8u);
  EXPECT_EQ(rec.seen[5].row, 2);
  EXPECT_EQ(rec.seen[5].mode, 0);
  EXPECT_EQ(rec.seen[6].row, 3);
  EXPECT_EQ(rec.seen[6].mode, B::kClearTopEdge);
  EXPECT_EQ(builder.clearMode(), 0);
  EXPECT_EQ(b.sheet->getCount(), rows);  // no cell made
  EXPECT_EQ(b.sheet->getCell(2, 1), nullptr);
  EXPECT_EQ(b.sheet->getCell(0, 0)->getFormatIndex(), before);
  // The line of each edge by position.
  EXPECT_EQ(builder.lineAt(B::kEdgeBottom, 2, 0), B::kBottom);
  EXPECT_EQ(builder.lineAt(B::kEdgeBottom, 1, 0), B::kInnerH);
  EXPECT_EQ(builder.lineAt(B::kEdgeLeft, 1, 1), B::kInnerV);
  EXPECT_EQ(builder.lineAt(B::kEdgeRight, 1, 1), B::kRight);
  EXPECT_EQ(builder.resolvedColour(B::kBottom), b.book->getPalette()->getColorRef(8) & 0xFFFFFFu);
}

TEST(FormatBuilder, ResetAndApplyAllFlags) {
  Book b;
  b.put(0, 0, b.plain(200, 0, 2));
  B builder(b.sheet, 0, 0, 0, 0);
  EXPECT_TRUE(builder.isValid(B::kHAlign));
  EXPECT_FALSE(builder.writesAlignment());
  builder.resetChanges();
  EXPECT_FALSE(builder.isValid(B::kHAlign));
  EXPECT_TRUE(builder.innerHAvailable());
  EXPECT_TRUE(builder.isValid(xlsFormatChange::kBold));  // the format-change record's flags stay
  builder.markApplyAll();
  EXPECT_TRUE(builder.writesAlignment() && builder.writesBorder() && builder.writesNumber() &&
              builder.writesProtection());
  builder.setValid(B::kLocked, true);
  EXPECT_FALSE(builder.isMixed(B::kLocked));
  builder.setValid(xlsFormatChange::kItalic, false);
  EXPECT_TRUE(builder.isMixed(xlsFormatChange::kItalic));
}

}  // namespace
