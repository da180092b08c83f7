// Pivot tables as shown: the look a built-in style gives the header,
// subtotal and grand-total bands of a table built in memory, the default
// style for an unknown name, display records made on load and gone after
// an unload, and the definitions of a corpus workbook.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "XlsxFixture.h"
#include "common/KrTestHeap.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/book/xlsSheet.h"

namespace {

class PivotDisplay : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    book_ = std::make_unique<xlsBook>(nullptr, false, false);
    book_->reset(true);
    book_->addSheet(book_->getCount());
    sheet_ = book_->getSheet(0);
  }
  void TearDown() override {
    book_.reset();
    open_.reset();
    KrTestHeap::TearDown();
  }
  // B2:E8: two header rows, one label column; rows: region (data), two
  // cities at level 1, a subtotal, a grand total; columns: two data, a grand total.
  void addTable(const std::string& style) {
    auto d = std::make_unique<xlsPivotTableDef>();
    d->location = xlsRange(1, 1, 7, 4);
    d->firstHeaderRow = 1;
    d->firstDataRow = 2;
    d->firstDataCol = 1;
    d->styleName = style;
    d->rowItems = {{xlsPivotItem::kData, 0}, {xlsPivotItem::kData, 1}, {xlsPivotItem::kData, 1},
                   {xlsPivotItem::kSubtotal, 0}, {xlsPivotItem::kGrandTotal, 0}};
    d->colItems = {{xlsPivotItem::kData, 0}, {xlsPivotItem::kData, 0}, {xlsPivotItem::kGrandTotal, 0}};
    ASSERT_TRUE(sheet_->getPivotTables()->add(std::move(d)));
  }
  PivotCellLook at(int32_t row, int32_t col) {
    PivotCellLook look;
    EXPECT_TRUE(shPivotTableEventProcessor::lookAt(sheet_, row, col, &look)) << row << "," << col;
    return look;
  }

  std::unique_ptr<xlsBook> book_;
  std::unique_ptr<OpenBook> open_;
  xlsSheet* sheet_ = nullptr;
};

// Painter words of the Light16 colours.
constexpr uint32_t kBand = 0xDBE5F1, kAccent = 0x4F81BD, kMid = 0xBFBFBF;

TEST_F(PivotDisplay, BandsTakeTheirStyleColours) {
  addTable("PivotStyleLight16");
  ASSERT_EQ(shPivotTableEventProcessor::onSheetLoad(sheet_), 1);
  struct Case {
    const char* what;
    int32_t row, col;
    bool fill, bold, topLine, bottomLine;
    uint32_t fillColour, topColour, bottomColour;
  } cases[] = {
      {"header row", 2, 3, true, true, true, true, kBand, kAccent, kAccent},
      {"data cell", 5, 3, false, false, true, true, 0, kAccent, kAccent},
      {"region label (subheading)", 4, 1, false, false, true, true, 0, kAccent, kAccent},
      {"subtotal row", 7 - 1, 2, false, true, true, true, 0, kMid, kAccent},
      {"grand-total row", 7, 2, true, true, true, true, kBand, kAccent, kAccent},
      {"grand-total column", 4, 4, true, true, true, true, kBand, kAccent, kAccent},
  };
  for (const Case& c : cases) {
    const PivotCellLook l = at(c.row, c.col);
    EXPECT_EQ(l.fillSet, c.fill) << c.what;
    if (c.fill) EXPECT_EQ(l.fill, c.fillColour) << c.what;
    EXPECT_EQ(l.bold, c.bold) << c.what;
    EXPECT_EQ(l.lineSet[0], c.topLine) << c.what;
    if (c.topLine) EXPECT_EQ(l.line[0], c.topColour) << c.what;
    EXPECT_EQ(l.lineSet[1], c.bottomLine) << c.what;
    if (c.bottomLine) EXPECT_EQ(l.line[1], c.bottomColour) << c.what;
    EXPECT_TRUE(l.fontColourSet) << c.what;
    EXPECT_EQ(l.fontColour, 0u) << c.what;
  }
  PivotCellLook outside;
  EXPECT_FALSE(shPivotTableEventProcessor::lookAt(sheet_, 8, 1, &outside));
  EXPECT_FALSE(shPivotTableEventProcessor::lookAt(sheet_, 0, 0, &outside));
}

TEST_F(PivotDisplay, UnknownStyleTakesTheDefault) {
  addTable("PivotStyleMedium99");
  addTable("PivotStyleLight21");
  ASSERT_EQ(shPivotTableEventProcessor::onSheetLoad(sheet_), 2);
  EXPECT_EQ(shPivotTableEventProcessor::findStyle("PivotStyleMedium99")->name, "PivotStyleLight16");
  EXPECT_EQ(shPivotTableEventProcessor::findStyle("pivotstylelight21")->name, "PivotStyleLight16");  // exact names
  EXPECT_EQ(shPivotTableEventProcessor::findStyle("PivotStyleLight21")->name, "PivotStyleLight21");
  EXPECT_EQ(shPivotTableEventProcessor::styleTable().size(), 7u);
  // Both tables cover the header: the later one lies over the earlier.
  EXPECT_EQ(at(2, 3).fill, 0xFDE9D9u);
}

// A table whose style is unknown takes the workbook's default pivot style
// (the styles part's defaultPivotStyle) when the table of styles has it.
TEST_F(PivotDisplay, UnknownStyleTakesTheWorkbooksDefault) {
  XlsxFixture f;
  f.styles = "<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
             "defaultPivotStyle=\"PivotStyleLight21\"/>";
  open_ = std::make_unique<OpenBook>();
  ASSERT_TRUE(open_->readFirstSheet(f.build()));
  EXPECT_EQ(open_->book->defaultPivotStyle, "PivotStyleLight21");
  book_->defaultPivotStyle = open_->book->defaultPivotStyle;
  addTable("PivotStyleMedium99");
  ASSERT_EQ(shPivotTableEventProcessor::onSheetLoad(sheet_), 1);
  EXPECT_EQ(at(2, 3).fill, 0xFDE9D9u);  // Light21's band
  // A default the table of styles lacks leaves the engine's.
  book_->defaultPivotStyle = "PivotStyleMedium2";
  ASSERT_EQ(shPivotTableEventProcessor::onSheetLoad(sheet_), 1);
  EXPECT_EQ(at(2, 3).fill, kBand);
}

TEST_F(PivotDisplay, UnloadAndReloadLeaveNoRecord) {
  addTable("PivotStyleLight16");
  ASSERT_EQ(shPivotTableEventProcessor::onSheetLoad(sheet_), 1);
  shPivotTableEventProcessor::onSheetUnload(sheet_);
  EXPECT_TRUE(sheet_->getPivotTables()->records().empty());
  PivotCellLook look;
  EXPECT_FALSE(shPivotTableEventProcessor::lookAt(sheet_, 2, 3, &look));
  // The sheet released under memory pressure drops its tables with its cells.
  sheet_->reset(false);
  EXPECT_EQ(sheet_->peekPivotTables(), nullptr);
  shPivotTableEventProcessor::onSheetUnload(sheet_);  // nothing left: no harm
}

TEST_F(PivotDisplay, SetUpResetsNoticesAndBookUnload) {
  EXPECT_EQ(shPivotTableEventProcessor::state(), nullptr);
  PivotProcessorState* state = shPivotTableEventProcessor::init();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(shPivotTableEventProcessor::init(), state);  // set up once
  // The host hears of each loaded sheet, with or without pivot tables.
  std::vector<PivotSheetNotice> notices;
  state->notify = [&](const PivotSheetNotice& n) { notices.push_back(n); };
  addTable("PivotStyleLight16");
  book_->addSheet(book_->getCount());
  ASSERT_EQ(shPivotTableEventProcessor::onSheetLoad(sheet_), 1);
  ASSERT_EQ(shPivotTableEventProcessor::onSheetLoad(book_->getSheet(1)), 0);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].sheet, sheet_);
  EXPECT_EQ(notices[0].sheetIndex, sheet_->getSheetIndex());
  EXPECT_TRUE(notices[0].hasPivotTables());
  EXPECT_FALSE(notices[1].hasPivotTables());
  // Open and import resets: the flags cleared, the second set (on import
  // only while the first word is 0).
  std::fill(state->flags, state->flags + 6, 7);
  shPivotTableEventProcessor::resetOnOpen();
  EXPECT_EQ(std::vector<uint8_t>(state->flags, state->flags + 6), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0}));
  state->firstWord = 3;
  std::fill(state->flags, state->flags + 6, 7);
  shPivotTableEventProcessor::resetOnImport();
  EXPECT_EQ(std::vector<uint8_t>(state->flags, state->flags + 6), (std::vector<uint8_t>(6, 0)));
  state->firstWord = 0;
  shPivotTableEventProcessor::resetOnImport();
  EXPECT_EQ(state->flags[1], 1);
  // Unloading the workbook leaves no record on any sheet.
  shPivotTableEventProcessor::onBookUnload(book_.get());
  EXPECT_TRUE(sheet_->getPivotTables()->records().empty());
  shPivotTableEventProcessor::onBookUnload(nullptr);
  shPivotTableEventProcessor::destroy();
  EXPECT_EQ(shPivotTableEventProcessor::state(), nullptr);
  // Without the state nothing is told and the resets do nothing.
  EXPECT_EQ(shPivotTableEventProcessor::onSheetLoad(sheet_), 1);
  shPivotTableEventProcessor::resetOnOpen();
  EXPECT_EQ(notices.size(), 2u);
  // The styles stay for the process.
  EXPECT_NE(shPivotTableEventProcessor::findStyle("PivotStyleLight18"), nullptr);
}

TEST_F(PivotDisplay, TheStyleLeavesTheStoredFormatsAlone) {
  // The table's cells hold values in the default format.
  for (int32_t r = 1; r <= 7; ++r)
    for (int32_t c = 1; c <= 4; ++c) sheet_->getOrCreateCell(r, c)->setNumber(r * 10 + c);
  sheet_->removeCell(5, 3);  // a gap stays a gap
  std::vector<uint16_t> before;
  for (int32_t r = 1; r <= 7; ++r)
    for (int32_t c = 1; c <= 4; ++c)
      if (const xlsCellRecord* cell = sheet_->getCell(r, c))
        before.push_back(cell->getFormatIndex());
  const int32_t formats = book_->getCellFormatCount(), fonts = book_->getFontCount(),
                fills = book_->getFillCount(), borders = book_->getBorderCount(),
                modified = book_->modificationCounter;
  addTable("PivotStyleLight18");
  ASSERT_EQ(shPivotTableEventProcessor::onSheetLoad(sheet_), 1);
  std::vector<uint16_t> after;
  for (int32_t r = 1; r <= 7; ++r)
    for (int32_t c = 1; c <= 4; ++c)
      if (const xlsCellRecord* cell = sheet_->getCell(r, c))
        after.push_back(cell->getFormatIndex());
  EXPECT_EQ(after, before);
  EXPECT_EQ(sheet_->getCell(5, 3), nullptr);
  EXPECT_EQ(book_->getCellFormatCount(), formats);
  EXPECT_EQ(book_->getFontCount(), fonts);
  EXPECT_EQ(book_->getFillCount(), fills);
  EXPECT_EQ(book_->getBorderCount(), borders);
  EXPECT_EQ(book_->modificationCounter, modified);
  // Yet the gap shows the table's look, with the thin lines of the style.
  const PivotCellLook gap = at(5, 3);
  EXPECT_TRUE(gap.lineSet[0]);
  EXPECT_EQ(gap.lineStyle[0], 1);
  EXPECT_EQ(gap.line[0], 0x9BBB59u);  // Light18's accent in painter order
}

TEST_F(PivotDisplay, StripesAlternateWhenSwitchedOn) {
  addTable("PivotStyleLight16");
  ASSERT_EQ(shPivotTableEventProcessor::onSheetLoad(sheet_), 1);
  PivotDisplayRecord* rec = sheet_->getPivotTables()->records()[0].get();
  rec->switches[8] = 1;  // row stripes
  rec->switches[2] = 1;  // column stripes
  sheet_->getPivotTables()->clearLayer();
  shPivotTableEventProcessor::paintStyle(sheet_, *rec);
  constexpr uint32_t kLight = 0xD8D8D8;
  // Rows after the two header rows: striped, unstriped, striped ... under
  // the later bands (subtotal and grand-total rows keep their own looks).
  struct Case {
    int32_t row;
    bool fill;
    uint32_t colour;
  } rows[] = {{3, true, kLight}, {4, false, 0}, {5, true, kLight}, {7, true, kBand}};
  for (const Case& c : rows) {
    const PivotCellLook l = at(c.row, 2);
    EXPECT_EQ(l.fillSet, c.fill) << c.row;
    if (c.fill) EXPECT_EQ(l.fill, c.colour) << c.row;
  }
  // Column stripes after the label column: lines at both sides of column 2,
  // none added to column 3.
  EXPECT_TRUE(at(4, 2).lineSet[2] && at(4, 2).lineSet[3]);
  EXPECT_EQ(at(4, 2).line[2], kLight);
  EXPECT_FALSE(at(4, 1).lineSet[2]);
}

TEST_F(PivotDisplay, HostileLocationsAreBounded) {
  // A table over the whole grid is shown in its cells' own formats; a table
  // at the top of the sheet has no page-field cells above it.
  auto huge = std::make_unique<xlsPivotTableDef>();
  huge->location = xlsRange(0, 0, xlsLastRow(), xlsLastColumn());
  huge->styleName = "PivotStyleLight16";
  huge->pageFields = 3;
  huge->firstDataRow = 1 << 30;
  huge->rowItems.assign(1000, xlsPivotItem{xlsPivotItem::kSubtotal, 7});
  ASSERT_TRUE(sheet_->getPivotTables()->add(std::move(huge)));
  auto top = std::make_unique<xlsPivotTableDef>();
  top->location = xlsRange(0, 0, 2, 2);
  top->pageFields = 2;
  top->firstDataRow = 99;  // more header rows than the table has
  top->firstDataCol = -4;
  top->rowItems.assign(50, xlsPivotItem{xlsPivotItem::kGrandTotal, -3});
  ASSERT_TRUE(sheet_->getPivotTables()->add(std::move(top)));
  ASSERT_EQ(shPivotTableEventProcessor::onSheetLoad(sheet_), 2);
  EXPECT_EQ(sheet_->getPivotTables()->layerSize(), 9u);
  PivotCellLook look;
  EXPECT_FALSE(shPivotTableEventProcessor::lookAt(sheet_, 100, 100, &look));
  EXPECT_TRUE(at(2, 2).bold);  // all header rows
}

TEST_F(PivotDisplay, CorpusDefinitionsAreRead) {
  open_ = std::make_unique<OpenBook>();
  ASSERT_TRUE(open_->open(KrReadFile(KrCorpusDir() + "/xlsx/ExcelPivotTableSample.xlsx")));
  ASSERT_EQ(open_->book->ReadWorkbook(), 1);
  struct Case {
    int32_t sheet;
    int32_t row2, col2, firstDataRow, pageFields;
  } cases[] = {{1, 6, 3, 2, 0}, {2, 5, 1, 1, 1}};  // A3:D7 and A3:B6 with a page field
  for (const Case& c : cases) {
    ASSERT_EQ(open_->book->ReadXlsxPage(c.sheet), 1);
    xlsSheet* sheet = open_->book->getSheet(c.sheet);
    const xlsPivotTables* p = sheet->peekPivotTables();
    ASSERT_NE(p, nullptr) << c.sheet;
    ASSERT_EQ(p->count(), 1u);
    ASSERT_EQ(p->records().size(), 1u);
    const xlsPivotTableDef* d = p->at(0);
    EXPECT_EQ(d->styleName, "PivotStyleLight16");
    EXPECT_EQ(d->location.row1, 2);
    EXPECT_EQ(d->location.col1, 0);
    EXPECT_EQ(d->location.row2, c.row2);
    EXPECT_EQ(d->location.col2, c.col2);
    EXPECT_EQ(d->firstDataRow, c.firstDataRow);
    EXPECT_EQ(d->firstDataCol, 1);
    EXPECT_EQ(d->pageFields, c.pageFields);
    ASSERT_EQ(d->rowItems.size(), 3u);
    EXPECT_EQ(d->rowItems[2].type, xlsPivotItem::kGrandTotal);
    // The last row is the grand total, in the band colour.
    PivotCellLook look;
    ASSERT_TRUE(shPivotTableEventProcessor::lookAt(sheet, c.row2, 0, &look));
    EXPECT_TRUE(look.fillSet && look.bold);
    // A page field's label two rows above the table.
    EXPECT_EQ(shPivotTableEventProcessor::lookAt(sheet, 0, 0, &look), c.pageFields > 0);
  }
}

}  // namespace
