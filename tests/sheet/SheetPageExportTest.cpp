// The page description a workbook gives the viewer: the record view's
// header, fonts and cell formats copied from the workbook, one page list per
// visible sheet with its page record and used extent, the empty page of a
// workbook without visible sheets, and the viewer state of the page on view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "KrCorpusFiles.h"
#include "XlsxFixture.h"
#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "common/services/KrUnits.h"
#include "image/KrDib.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "sheet/frame/SheetPageExport.h"
#include "sheet/frame/xlsFrame.h"
#include "font/FontTestFixture.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/book/xlsBook.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheetObj.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// Reads the face name until a zero or 32 units, whichever comes first. A name that fills the entry
// has no terminator, so the bound on i is what stops the loop there.
std::u16string FaceOf(const KrFontEntry& e) {
  std::u16string s;
  for (int32_t i = 0; i < 32 && e.faceName[i] != 0; ++i) s.push_back(static_cast<char16_t>(e.faceName[i]));
  return s;
}

// The request's record view and page list are the caller's.
struct OwnedRequest {
  SheetPageRequest request;
  // The export hands both objects over through raw pointers, so this destructor is what frees them
  // when a test leaves early through an ASSERT. Either may still be null, which delete accepts. A
  // test that puts its own record view into the request must therefore allocate it with new.
  ~OwnedRequest() {
    delete request.pageList;
    delete request.recordView;
  }
  // Finds the page record through gridIndex instead of assuming it is the first item. A missing
  // page list, a negative index, or an item of another type gives nullptr; the type check is what
  // makes the static_cast valid, so callers test for null before they read fields.
  KrCellGrid* grid() const {
    if (request.pageList == nullptr || request.pageList->gridIndex < 0) return nullptr;
    KrDrawRecord* r = request.pageList->itemAt(request.pageList->gridIndex);
    return r != nullptr && r->typeId() == KrCellGrid::kType ? static_cast<KrCellGrid*>(r) : nullptr;
  }
};

// Fixture for the tests that export from workbooks built in memory or opened from files. The
// engine resolution is global state that several tests change, so it is saved and put back around
// each test.
class SheetPageExportTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    saved_ = KrGetEngineSetting();
    // At 96 dots per inch one pixel is 15 twips (1440 / 96), which the pixel and twip figures in
    // the tests rely on. Tests that need another resolution set it themselves after this.
    KrSetEngineSetting(96);
    KrGetContext()->m_status.nStatus = 1;
  }
  void TearDown() override {
    // OpenSheetDocument leaves its frame behind GetSheetFrame, outside the test's own variables.
    // It is closed here while the engine is still set up, before the base class tears the heap
    // down.
    CloseSheetFrame();
    // A saved value that is zero or negative is not put back; 96 is used in its place.
    KrSetEngineSetting(saved_ > 0 ? saved_ : 96);
    for (const std::string& p : temps_) std::remove(p.c_str());
    KrTestHeap::TearDown();
  }
  // Writes the bytes to a file and returns its path. The process id in the name keeps test
  // processes running side by side apart. The stream is a temporary, so the file is flushed and
  // closed at the end of that statement, before a test can open it.
  std::string temp(const std::string& name, const std::string& bytes) {
    const std::string path = "/tmp/sheet-page-export-" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Recorded so that TearDown removes the file even when the test stops early.
    temps_.push_back(path);
    return path;
  }
  // A new one-sheet XLSX workbook in `frame`.
  xlsBook* newBook(xlsFrame* frame) {
    // An EXPECT and not an ASSERT, because ASSERT macros return without a value and this method
    // returns a pointer. Callers check that pointer for null themselves.
    EXPECT_EQ(frame->newDocument(0, 1, 1), 1);
    return frame->getBook();
  }
  std::vector<std::string> temps_;
  int32_t saved_ = 0;
};

}  // namespace

// Exports one page and compares the copied tables with fonts and a format whose fields were chosen
// to differ, so that a field written to the wrong place shows up.
TEST_F(SheetPageExportTest, FontsAndFormatsComeFromTheWorkbook) {
  xlsFrame frame;
  xlsBook* book = newBook(&frame);
  ASSERT_NE(book, nullptr);
  book->getPalette()->setColor(10, 0x123456);  // 0x00RRGGBB in the palette
  const int32_t before = book->getFontCount();
  ASSERT_GE(before, 6);

  // The members through colour are what the workbook font is given; the rest is the expected
  // entry. Bold gives style bit 0x01 and weight 70 in place of 40, italic gives 0x02. Underline 1,
  // 2 and 4 come out as 0x01, 0x02 and 0x08, and strikeout adds 0x10, so underline 2 with
  // strikeout is 0x12. The script value arrives in lastByte.
  struct FontCase {
    const char* face;
    int32_t height;
    uint8_t bold, italic, underline, strike;
    int16_t script;
    uint16_t colour;
    uint8_t styleBits, weight, lines, lastByte;
    // Red and blue change places on the way out: palette entry 10 holds 0x123456 and the exported
    // colour is 0x563412. Colour index 0 gives 0.
    uint32_t rgb;
  } fonts[] = {
      {"Calibri", 220, 0, 0, 0, 0, 0, 0, 0x00, 40, 0x00, 0, 0},
      {"Georgia", 280, 1, 1, 2, 1, 1, 10, 0x03, 70, 0x12, 1, 0x563412},
      {"Courier", 160, 0, 0, 4, 0, 2, 10, 0x00, 40, 0x08, 2, 0x563412},
      // A face longer than the 32 units of the entry is cut.
      {"Abcdefghijklmnopqrstuvwxyz0123456789", 200, 1, 0, 1, 0, 0, 0, 0x01, 70, 0x01, 0, 0},
  };
  std::vector<int32_t> index;
  for (const FontCase& c : fonts) {
    auto* f = new xlsFont();
    f->set(c.height, KrString(c.face), c.bold, c.italic);
    f->underline = c.underline;
    f->strikeout = c.strike;
    f->script = c.script;
    f->colourIndex = c.colour;
    // This byte is what the exported entry shows as its charset; the check below expects the same
    // 0x81.
    f->family[1] = 0x81;
    // The index the workbook gives is kept, because the exported table is read with that same
    // number below.
    index.push_back(book->addFont(f));
  }
  // A fill with a palette colour and a direct colour, and a border.
  const int32_t fill = book->addFill(1, 10, static_cast<int32_t>(0x01ABCDEFu));
  // Five different line styles, so that a swapped side is noticed, followed by five colours that
  // all use palette entry 10.
  const int32_t border = book->addBorder(1, 2, 3, 4, 5, 10, 10, 10, 10, 10, 1);
  auto* format = new xlsCellFormat();
  format->fontIndex = static_cast<uint16_t>(index[1]);
  format->formatIndex = 14;
  format->hAlign = 3;
  format->vAlign = 1;
  format->alignWord1 = 90;  // rotation
  format->alignWord2 = 2;   // indent
  format->wrap = 1;
  format->fillIndex = fill;
  format->borderIndex = border;
  const int32_t formatIndex = book->addCellFormat(format);

  SheetPageExporter exporter(book);
  OwnedRequest r;
  // The page number here counts from 0, unlike the one OpenSheetDocument takes.
  ASSERT_EQ(SheetPageExport(&exporter, 0, &r.request), 1);
  const KrRecordView* view = r.request.recordView;
  ASSERT_NE(view, nullptr);
  // The header of a workbook's pages.
  EXPECT_EQ(view->docType, 10);
  EXPECT_EQ(view->tagValue, 96);
  EXPECT_EQ(view->pageCount, 1);
  EXPECT_STREQ(view->charset, "KSC-5601");
  EXPECT_EQ(view->defaultFontIndex, 0);

  // The table is as long as the workbook's own, so a font index taken from the workbook or from a
  // cell format is valid in the exported table without translation.
  ASSERT_EQ(view->fontCount(), book->getFontCount());
  for (size_t i = 0; i < index.size(); ++i) {
    const FontCase& c = fonts[i];
    const KrFontEntry* e = view->fontAt(index[i]);
    ASSERT_NE(e, nullptr) << c.face;
    // The last case has 36 characters, and the entry keeps the first 32, which end at the digit 5.
    // The other names are shorter than the limit and pass through substr whole.
    EXPECT_EQ(FaceOf(*e), KrUtf8ToUtf16(std::string(c.face).substr(0, 32))) << c.face;
    EXPECT_EQ(e->size, c.height) << c.face;
    EXPECT_EQ(e->styleBits, c.styleBits) << c.face;
    EXPECT_EQ(e->weight, c.weight) << c.face;
    EXPECT_EQ(e->underlineStrike, c.lines) << c.face;
    EXPECT_EQ(e->lastByte, c.lastByte) << c.face;
    EXPECT_EQ(e->charset, 0x81) << c.face;
    EXPECT_EQ(e->scale, 100) << c.face;
    EXPECT_EQ(e->colour, c.rgb) << c.face;
    EXPECT_EQ(e->backColour, 0xFFFFFFFFu) << c.face;
  }

  ASSERT_EQ(view->cellFormatCount(), book->getCellFormatCount());
  // Formats are held by pointer, so a slot could exist in the table and still be null; the loop
  // shows that the export filled the whole length.
  for (int32_t i = 0; i < view->cellFormatCount(); ++i) EXPECT_NE(view->cellFormatAt(i), nullptr) << i;
  const KrCellFormat* cf = view->cellFormatAt(formatIndex);
  ASSERT_NE(cf, nullptr);
  // The font index goes over unchanged, which works because both tables keep the workbook's order.
  EXPECT_EQ(cf->fontIndex, index[1]);
  EXPECT_EQ(cf->numberFormat, 14);
  EXPECT_EQ(cf->hAlign, 3);
  EXPECT_EQ(cf->vAlign, 1);
  EXPECT_EQ(cf->rotation, 90);
  EXPECT_EQ(cf->indent, 2);
  EXPECT_EQ(cf->wrap, 1);
  EXPECT_EQ(cf->pattern, 1);
  // The pattern's first colour was palette index 10, so it is looked up and its red and blue are
  // swapped, as for the fonts.
  EXPECT_EQ(cf->colour, 0x563412u);
  EXPECT_EQ(cf->backColour, 0x01ABCDEFu);  // a direct colour passes unchanged
  const uint8_t styles[5] = {1, 2, 3, 4, 5};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(cf->borderStyles[i], styles[i]) << i;
    // The colours follow the same palette rule as the fill: index 10 on the five sides gives
    // 0x563412 five times.
    EXPECT_EQ(cf->borderColours[i], 0x563412u) << i;
  }
}

// Runs the two table updates twice on one record view, with changes to the workbook in between.
// The second run has to pick up changed and added entries without disturbing the rest.
TEST_F(SheetPageExportTest, TablesFollowTheWorkbookOnUpdate) {
  xlsFrame frame;
  xlsBook* book = newBook(&frame);
  ASSERT_NE(book, nullptr);
  KrRecordView view("");
  SheetPageExporter exporter(book);
  ASSERT_EQ(UpdatePageFontTable(&exporter, &view), 1);
  ASSERT_EQ(UpdatePageFormatTable(&exporter, &view), 1);
  // A copy of the entry, since the table may be resized by the next update. The format below is
  // kept as a pointer instead, because its address is what gets compared.
  const KrFontEntry first = *view.fontAt(0);
  const KrCellFormat* keptFormat = view.cellFormatAt(0);

  // A changed font is rewritten, the others stay; a new font and format
  // join the tables.
  book->getFontAt(1)->height = 480;
  // Added after the first update, so the tables have to grow. The new format refers to the new
  // font, which ties the two tables together in the check at the end of this part.
  auto* f = new xlsFont();
  f->set(300, KrString("Added"), 0, 1);
  const int32_t added = book->addFont(f);
  auto* format = new xlsCellFormat();
  format->fontIndex = static_cast<uint16_t>(added);
  const int32_t formatIndex = book->addCellFormat(format);
  // The height of font 1 was written straight into the font object, so nothing told the exporter
  // about it. The update finds the change by going over the workbook's fonts again.
  ASSERT_EQ(UpdatePageFontTable(&exporter, &view), 1);
  ASSERT_EQ(UpdatePageFormatTable(&exporter, &view), 1);
  EXPECT_TRUE(view.fontAt(0)->sameAs(first));
  EXPECT_EQ(view.fontAt(1)->size, 480);
  ASSERT_EQ(view.fontCount(), book->getFontCount());
  EXPECT_EQ(FaceOf(*view.fontAt(added)), u"Added");
  // The same address as before the second update: an existing format is overwritten, not replaced,
  // so a pointer taken earlier still points to entry 0.
  EXPECT_EQ(view.cellFormatAt(0), keptFormat);  // written in place
  ASSERT_EQ(view.cellFormatCount(), book->getCellFormatCount());
  EXPECT_EQ(view.cellFormatAt(formatIndex)->fontIndex, added);

  // A workbook of the binary format has no font 4: that entry is plain.
  xlsBook binary(nullptr, false, false);
  // Six fonts are enough to get past the gap at index 4, so that there is a font 5 to look at
  // behind it.
  for (int32_t i = 0; i < 6; ++i) {
    auto* font = new xlsFont();
    font->set(200, KrString("Arial"), 1, 0);
    binary.addFont(font);
  }
  ASSERT_EQ(binary.getFontAt(4), nullptr);
  SheetPageExporter binaryExporter(&binary);
  KrRecordView binaryView("");
  ASSERT_EQ(UpdatePageFontTable(&binaryExporter, &binaryView), 1);
  ASSERT_EQ(binaryView.fontCount(), binary.getFontCount());
  // The gap is filled with a plain entry instead of being closed up. Font 5 of the workbook is
  // therefore still entry 5 of the table, and the indexes in the cell formats keep their meaning.
  EXPECT_TRUE(binaryView.fontAt(4)->sameAs(KrFontEntry::plainText()));
  EXPECT_EQ(FaceOf(*binaryView.fontAt(5)), u"Arial");

  // Missing pieces answer 0 and leave the tables alone.
  SheetPageExporter none(nullptr);
  EXPECT_EQ(UpdatePageFontTable(&none, &view), 0);
  EXPECT_EQ(UpdatePageFormatTable(nullptr, &view), 0);
  EXPECT_EQ(UpdatePageFontTable(&exporter, nullptr), 0);
  // The failed calls were given the filled view, so an unchanged count shows that they gave up
  // before resizing it.
  EXPECT_EQ(view.fontCount(), book->getFontCount());
}

TEST_F(SheetPageExportTest, FontTableHoldsAtMost32766Entries) {
  xlsFrame frame;
  xlsBook* book = newBook(&frame);
  ASSERT_NE(book, nullptr);
  // The heights repeat after 100 fonts, so the loop comes to its end only because addFont appends
  // a font equal to an earlier one instead of returning the old index. An addFont that merged
  // equal fonts would make this loop endless.
  while (book->getFontCount() < 32770) {
    auto* f = new xlsFont();
    f->set(200 + book->getFontCount() % 100, KrString("F"), 0, 0);
    book->addFont(f);
  }
  KrRecordView view("");
  SheetPageExporter exporter(book);
  ASSERT_EQ(UpdatePageFontTable(&exporter, &view), 1);
  // Fonts past the limit are left out while the call still answers 1. Of 32770 fonts the last four
  // get no entry, so the return value does not tell a caller that the table was cut.
  EXPECT_EQ(view.fontCount(), 32766);
}

// Gives the sheet's page setup six different margins and uneven switches, then reads them back
// from the page record of the exported page.
TEST_F(SheetPageExportTest, PageRecordCarriesThePrintSettings) {
  xlsFrame frame;
  xlsBook* book = newBook(&frame);
  ASSERT_NE(book, nullptr);
  xlsSheet* sheet = book->getSheet(0);
  ASSERT_NE(sheet->getOrCreateRow(9), nullptr);  // ten rows
  xlsPageSetup* setup = sheet->getPageSetup();
  // The six values are read back below in this order: left, right, top, bottom, header, footer.
  setup->m_dLeft = 1000, setup->m_dRight = 500, setup->m_dTop = 1440;
  setup->m_dBottom = 250, setup->m_dHeader = 10, setup->m_dFooter = 0;
  setup->m_bLandscape = 1;
  setup->m_bPrintGrid = 0;
  setup->m_bPrintRowHeadings = 1;
  setup->m_bPrintColHeadings = 1;
  setup->m_sHeader = KrString("&CTitle");
  setup->m_sFooter = KrString("&P");

  SheetPageExporter exporter(book);
  OwnedRequest r;
  ASSERT_EQ(SheetPageExport(&exporter, 0, &r.request), 1);
  ASSERT_NE(r.request.pageList, nullptr);
  KrCellGrid* grid = r.grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(r.request.pageList->gridIndex, 0);
  // The sheet was given no row height or column width of its own, so these are the default
  // extents. The empty page of a workbook without sheets shows the same two numbers.
  EXPECT_EQ(grid->rowExtent, 255);
  EXPECT_EQ(grid->columnExtent, 800);
  EXPECT_EQ(grid->pageNumber, 0);
  EXPECT_EQ(grid->setting, 1);  // landscape
  EXPECT_EQ(grid->gridOption, 0);
  // The row and column heading switches share this field; with both on it is 3.
  EXPECT_EQ(grid->printOption, 3);
  // The margins come out at four fifths of the setup's values: 1000 becomes 800, 1440 becomes
  // 1152, 10 becomes 8, and 0 stays 0.
  const int32_t margins[6] = {800, 400, 1152, 200, 8, 0};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(grid->pairs[i], margins[i]) << i;
  EXPECT_TRUE(grid->firstText == KrString("&CTitle"));
  EXPECT_TRUE(grid->secondText == KrString("&P"));
  // The ten rows make the page non-empty although no cell holds a value.
  EXPECT_EQ(grid->emptyFlag, 0);
  // The used extent: no column limit, ten rows.
  EXPECT_EQ(r.request.pageList->width, 1);
  // One more than the number of rows: the last row has index 9, the sheet has ten rows, and the
  // height is 11. The width follows the same rule, so a sheet without columns in use has width 1.
  EXPECT_EQ(r.request.pageList->height, 11);
}

// Puts one object on a sheet and looks at the width and height of the page list. Whether the
// object counts depends on where it starts and on whether it covers anything.
TEST_F(SheetPageExportTest, DrawingObjectsRaiseTheExtent) {
  xlsFrame frame;
  xlsSheet* sheet = nullptr;
  // The sheet is captured by reference, because the variable is null here and is set anew for each
  // case below.
  auto place = [&](int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
    auto* o = new xlsSheetObj(sheet);
    EXPECT_TRUE(sheet->getObjects()->add(o));
    o->anchor.row1 = row1, o->anchor.col1 = col1, o->anchor.row2 = row2, o->anchor.col2 = col2;
    // Offsets of 1024 across and 256 down put the end of the object at the far edge of its last
    // cell, so that cell is covered in full.
    o->anchor.dx2 = 1024, o->anchor.dy2 = 256;
    return o;
  };
  // An object ending at column 6 and row 20 gives 8 by 22: the last index plus one is the count,
  // plus one more as on any page. With 40 rows the rows win and the height is 41. With 5 rows, an
  // object that starts at row 7 lies outside them and raises neither direction, which leaves 1 by
  // 6.
  struct Case {
    const char* what;
    int32_t rows;  // rows the sheet holds
    int32_t row1, col1, row2, col2;
    bool empty;    // the object covers nothing
    int32_t width, height;
  } cases[] = {
      {"an empty sheet with a chart-sized object", 0, 3, 2, 20, 6, false, 8, 22},
      {"rows beyond the object", 40, 3, 2, 20, 6, false, 8, 41},
      {"an object starting below the rows", 5, 7, 2, 20, 6, false, 1, 6},
      {"an object that covers nothing", 0, 3, 2, 3, 2, true, 1, 1},
  };
  for (const Case& c : cases) {
    // The frame is shared by the cases, so each new document takes the place of the one before.
    // The sheet pointer has to be fetched again every time.
    xlsBook* book = newBook(&frame);
    ASSERT_NE(book, nullptr) << c.what;
    sheet = book->getSheet(0);
    // Gives the rows and columns under the objects a known size above zero, so that whether an
    // object covers something depends on its anchor alone.
    sheet->setRowHeights(0, 200, 300, 0);
    sheet->setColumnWidths(0, 50, 1080, 0);
    if (c.rows > 0) {
      ASSERT_NE(sheet->getOrCreateRow(c.rows - 1), nullptr) << c.what;
    }
    xlsSheetObj* o = place(c.row1, c.col1, c.row2, c.col2);
    // The case's start and end cell are the same, so making the end offsets equal to the start
    // offsets leaves an object without area.
    if (c.empty) o->anchor.dx2 = o->anchor.dx1, o->anchor.dy2 = o->anchor.dy1;
    SheetPageExporter exporter(book);
    OwnedRequest r;
    ASSERT_EQ(SheetPageExport(&exporter, 0, &r.request), 1) << c.what;
    EXPECT_EQ(r.request.pageList->width, c.width) << c.what;
    EXPECT_EQ(r.request.pageList->height, c.height) << c.what;
    ASSERT_NE(r.grid(), nullptr) << c.what;
    // The page counts as empty when both directions are at their lowest value, 1. The object
    // without area is the case here that gets there.
    EXPECT_EQ(r.grid()->emptyFlag, c.width == 1 && c.height == 1 ? 1 : 0) << c.what;
  }
}

// Without a visible sheet the export still succeeds for page 0 and builds a stand-alone page: one
// font, sixteen blank formats, a page record with two spans, and an empty run list.
TEST_F(SheetPageExportTest, AWorkbookWithoutVisibleSheetsGivesTheEmptyPage) {
  xlsBook plain(nullptr, false, false);  // no sheets
  xlsBook* book = &plain;
  ASSERT_EQ(book->getVisibleCount(), 0);
  // The size is that of 1024 by 768 pixels in twips at the given resolution: 1024 * 1440 / 96 is
  // 15360 and 768 * 1440 / 96 is 11520. At 120 dots the same pixels make 12288 by 9216, at 72 dots
  // 20480 by 15360.
  static const struct {
    int32_t resolution;
    int32_t width, height;
  } kCases[] = {{96, 15360, 11520}, {120, 12288, 9216}, {72, 20480, 15360}};
  for (const auto& c : kCases) {
    // Set before the exporter is built and the page exported, since both the header and the page
    // size depend on it.
    KrSetEngineSetting(c.resolution);
    SheetPageExporter exporter(book);
    OwnedRequest r;
    ASSERT_EQ(SheetPageExport(&exporter, 0, &r.request), 1) << c.resolution;
    const KrRecordView* view = r.request.recordView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pageCount, 1);
    EXPECT_EQ(view->tagValue, c.resolution);
    ASSERT_EQ(view->fontCount(), 1);
    const KrFontEntry* font = view->fontAt(0);
    EXPECT_EQ(FaceOf(*font), u"Arial");
    EXPECT_EQ(font->size, 200);
    EXPECT_EQ(font->charset, 1);
    EXPECT_EQ(font->scale, 100);
    EXPECT_EQ(font->colour, 0u);
    ASSERT_EQ(view->cellFormatCount(), 16);
    for (int32_t i = 0; i < 16; ++i) {
      // A default format differs from the exported one in its colours, so the text colour and the
      // five border colours are set to white before the comparison. The remaining fields must be
      // at their defaults.
      KrCellFormat blank;
      blank.colour = 0xFFFFFF;
      for (uint32_t& b : blank.borderColours) b = 0xFFFFFF;
      EXPECT_TRUE(view->cellFormatAt(i)->sameAs(blank)) << i;
    }
    const KrObjectList* list = r.request.pageList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->width, c.width) << c.resolution;
    EXPECT_EQ(list->height, c.height) << c.resolution;
    // The page record and the run list. The record is found through gridIndex, and the run list is
    // checked as item 1 below.
    ASSERT_EQ(list->count(), 2);
    KrCellGrid* grid = r.grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowExtent, 255);
    EXPECT_EQ(grid->columnExtent, 800);
    EXPECT_EQ(grid->option, 1);
    // The first span covers the rows and the second the columns, from index 0 to the last index of
    // the grid. For the binary format that is 65536 rows and 256 columns, so the last indexes are
    // 65535 and 255.
    ASSERT_EQ(grid->spanCount(), 2);
    const KrGridSpan* rows = grid->spanAt(0);
    const KrGridSpan* cols = grid->spanAt(1);
    EXPECT_EQ(rows->kind, KrGridSpan::kRows);
    EXPECT_EQ(rows->first, 0);
    EXPECT_EQ(rows->last, 65535);
    EXPECT_EQ(rows->extent, 255);
    EXPECT_EQ(rows->flag, 1);
    EXPECT_EQ(cols->kind, KrGridSpan::kColumns);
    EXPECT_EQ(cols->last, 255);
    EXPECT_EQ(cols->extent, 800);
    EXPECT_EQ(cols->flag, 0);
    ASSERT_EQ(list->itemAt(1)->typeId(), KrRunList::kType);
    EXPECT_EQ(static_cast<const KrRunList*>(list->itemAt(1))->runCount(), 0);
  }
  // An XLSX workbook's large grid: the spans reach its last row and column.
  KrSetEngineSetting(96);
  xlsFrame frame;
  // The second argument is 0 where newBook passes 1 for a one-sheet workbook.
  ASSERT_EQ(frame.newDocument(4098, 0, 1), 1);  // no sheets
  ASSERT_EQ(frame.getBook()->getVisibleCount(), 0);
  SheetPageExporter exporter(frame.getBook());
  OwnedRequest r;
  ASSERT_EQ(SheetPageExport(&exporter, 0, &r.request), 1);
  ASSERT_NE(r.grid(), nullptr);
  // The XLSX grid has 1048576 rows and 16384 columns; the spans hold last indexes, hence one less.
  EXPECT_EQ(r.grid()->spanAt(0)->last, 1048575);
  EXPECT_EQ(r.grid()->spanAt(1)->last, 16383);
}

// Starts from a record view that already has larger tables than the workbook needs, so the export
// has to shrink them and not just fill them.
TEST_F(SheetPageExportTest, ExportIntoAnExistingRecordViewReplacesItsTables) {
  xlsFrame frame;
  xlsBook* book = newBook(&frame);
  ASSERT_NE(book, nullptr);
  OwnedRequest r;
  r.request.recordView = new KrRecordView("");
  // The expression comes to 7334 entries (40000 - 32766 + 100), well under the table's limit of
  // 32766 and far more than a new workbook has.
  ASSERT_TRUE(r.request.recordView->resizeFonts(40000 % 32766 + 100));
  ASSERT_TRUE(r.request.recordView->resizeCellFormats(500));
  // Puts a real format into the last slot. Shrinking the table then has to deal with an entry that
  // exists and not just with null slots.
  ASSERT_NE(r.request.recordView->ensureCellFormat(499), nullptr);
  r.request.recordView->pageCount = 7;
  KrRecordView* kept = r.request.recordView;
  SheetPageExporter exporter(book);
  ASSERT_EQ(SheetPageExport(&exporter, 0, &r.request), 1);
  // The view given by the caller is filled, not replaced. A new one is made when the request has
  // none, and that is when the page count gets written too.
  EXPECT_EQ(r.request.recordView, kept);
  EXPECT_EQ(kept->pageCount, 7);  // the header is the caller's
  EXPECT_EQ(kept->fontCount(), book->getFontCount());
  EXPECT_EQ(kept->cellFormatCount(), book->getCellFormatCount());
}

// Goes through page numbers outside the workbook and null arguments in each position. Each answers
// 0 and leaves the request without a page list.
TEST_F(SheetPageExportTest, BadRequestsFailCleanly) {
  xlsFrame frame;
  xlsBook* book = newBook(&frame);
  ASSERT_NE(book, nullptr);
  SheetPageExporter exporter(book);
  // The workbook has one sheet, so 0 is its one valid page and 1 is the first number past the end.
  // The largest int32_t is in the list because adding one to it would overflow.
  for (int32_t page : {-1, 1, 5, 0x7FFFFFFF}) {
    OwnedRequest r;
    EXPECT_EQ(SheetPageExport(&exporter, page, &r.request), 0) << page;
    EXPECT_EQ(r.request.pageList, nullptr) << page;
  }
  OwnedRequest r;
  SheetPageExporter none(nullptr);
  EXPECT_EQ(SheetPageExport(&none, 0, &r.request), 0);
  EXPECT_EQ(SheetPageExport(nullptr, 0, &r.request), 0);
  EXPECT_EQ(SheetPageExport(&exporter, 0, nullptr), 0);
  EXPECT_EQ(SheetPageExportEmpty(&exporter, nullptr), 0);
  // The calls without an exporter or a workbook gave up before they created a record view, so this
  // request is still untouched and is used for the good export that follows.
  EXPECT_EQ(r.request.recordView, nullptr);
  // The workbook still exports afterwards.
  EXPECT_EQ(SheetPageExport(&exporter, 0, &r.request), 1);
}

// Opens a file with a hidden sheet between two visible ones. Pages are counted over the visible
// sheets, so page 2 is the third sheet of the file.
TEST_F(SheetPageExportTest, PageOpenExportsForCallersKeepingPageRecords) {
  XlsxFixture f;
  f.workbook =
      "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" state=\"hidden\" "
      "r:id=\"rId2\"/><sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>";
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>", "<sheetData/>",
              "<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" "
              "state=\"frozen\"/></sheetView></sheetViews>"
              "<sheetData><row r=\"40\"><c r=\"M40\"><v>3</v></c></row></sheetData>"};
  const std::string path = temp("three.xlsx", f.build());
  // The page asked for counts from 1, the page number in the record from 0. Page 1 has one row and
  // height 2; page 2 reaches row 40 and has height 41. Page 9 does not exist and falls back to the
  // first page.
  static const struct {
    int32_t page;
    uint16_t pageNumber;
    int32_t height;
  } kCases[] = {{1, 0, 2}, {2, 1, 41}, {9, 0, 2}};
  // XLSX pages are described at 96 dots per inch, whatever the engine's.
  KrSetEngineSetting(120);
  for (const auto& c : kCases) {
    OwnedRequest r;
    // Without this flag the document opens but the request gets neither a record view nor a page
    // list, as the last part of the test shows.
    r.request.keepPageRecords = 1;
    ASSERT_EQ(OpenSheetDocument(path.c_str(), c.page, &r.request), 1) << c.page;
    ASSERT_NE(r.request.recordView, nullptr) << c.page;
    // The hidden sheet is not counted, so three sheets give two pages.
    EXPECT_EQ(r.request.recordView->pageCount, 2) << c.page;
    EXPECT_EQ(r.request.recordView->tagValue, 96) << c.page;
    EXPECT_EQ(r.request.recordView->fontCount(), GetSheetFrame()->getBook()->getFontCount()) << c.page;
    ASSERT_NE(r.grid(), nullptr) << c.page;
    EXPECT_EQ(r.grid()->pageNumber, c.pageNumber) << c.page;
    EXPECT_EQ(r.request.pageList->height, c.height) << c.page;
  }
  // A caller keeping no page records gets none.
  OwnedRequest plain;
  // The same file and page as in the first case, so the flag is the one thing that differs.
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &plain.request), 1);
  EXPECT_EQ(plain.request.recordView, nullptr);
  EXPECT_EQ(plain.request.pageList, nullptr);
}

// Asks the frame for the viewer's page state before and after a paint. The frozen panes and the
// visible cells come from the layout that the paint leaves behind, so the order of the calls
// matters.
TEST_F(SheetPageExportTest, ViewerStateFollowsThePainterLayout) {
  XlsxFixture f;
  f.sheets = {"<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" "
              "state=\"frozen\"/></sheetView></sheetViews>"
              "<sheetData><row r=\"40\"><c r=\"M40\"><v>3</v></c></row></sheetData>"};
  const std::string path = temp("frozen.xlsx", f.build());
  OwnedRequest r;
  r.request.keepPageRecords = 1;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &r.request), 1);
  xlsFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  struct Hook {
    // The hook receives just the state, so the counter travels in its owner pointer. The cast has
    // to match the type that owner is pointed at below.
    static void refresh(xlsViewerPageState* s) { ++*static_cast<int32_t*>(s->owner); }
  };
  int32_t refreshed = 0;
  xlsViewerPageState state;
  // The state borrows the request's page list. The update writes the used extent into that same
  // list, which is why it is read through the request at the end.
  state.pageList = r.request.pageList;
  state.refreshPageState = Hook::refresh;
  state.owner = &refreshed;
  // Nothing laid out before a paint.
  EXPECT_EQ(frame->updateViewerPageState(&state, true), 0);
  EXPECT_EQ(refreshed, 0);

  KrDib screen;
  // The bitmap is declared before the painter that draws on it, so it is destroyed after the
  // painter.
  ASSERT_EQ(screen.create(400, 300, 16), 1);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&screen));
  // This call creates the layout that the update needs; the same update answered 0 a few lines
  // above.
  ASSERT_EQ(frame->paintScreen(1, &painter, 96, 96, 10000, 0, 0, nullptr), 1);
  EXPECT_EQ(frame->updateViewerPageState(nullptr, true), 0);
  // With false the update fills in the panes and the cells on view but neither works out the used
  // extent nor calls the refresh hook.
  ASSERT_EQ(frame->updateViewerPageState(&state, false), 1);
  EXPECT_EQ(state.frozenRows, 2);
  EXPECT_EQ(state.frozenCols, 1);
  EXPECT_EQ(state.firstRow, 0);
  EXPECT_EQ(state.firstCol, 0);
  // The last row on view lies beyond the two frozen rows, and the last column beyond the one
  // frozen column, so the scrolling part has been laid out as well.
  EXPECT_GT(state.lastRow, 2);
  EXPECT_GT(state.lastCol, 1);
  EXPECT_EQ(refreshed, 0);  // no extent asked
  ASSERT_EQ(frame->updateViewerPageState(&state, true), 1);
  EXPECT_EQ(refreshed, 1);
  // The used extent: through row 40 and column M.
  EXPECT_EQ(state.usedRows, 40);
  EXPECT_EQ(state.usedCols, 13);
  // The update replaces the size from the export. The export counts one past the last row, which
  // would be 41 here, while the update stores the used rows and columns themselves, 40 and 13.
  EXPECT_EQ(r.request.pageList->height, 40);
  EXPECT_EQ(r.request.pageList->width, 13);
}

// Exports the visible sheets of real workbooks, one in each file format, and compares the tables
// with the workbook that was opened. The engine resolution is 120, which the header follows for
// XLS but not for XLSX.
TEST_F(SheetPageExportTest, CorpusWorkbooksExportEveryVisibleSheet) {
  static const struct {
    const char* file;
    int32_t pages;
    int32_t resolution;  // of the header, at an engine resolution of 120
  } kCases[] = {{"xlsx/SampleSS.xlsx", 3, 96}, {"xls/SimpleWithStyling.xls", 3, 120}};
  KrSetEngineSetting(120);
  for (const auto& c : kCases) {
    const std::string path = KrCorpusDir() + "/" + c.file;
    // Skipping returns from the whole test, so one missing file also ends the run for the files
    // after it.
    if (KrReadFile(path).empty()) GTEST_SKIP() << "no corpus";
    for (int32_t page = 0; page < c.pages; ++page) {
      OwnedRequest r;
      r.request.keepPageRecords = 1;
      // The open call counts pages from 1, and the page number checked below counts from 0.
      ASSERT_EQ(OpenSheetDocument(path.c_str(), page + 1, &r.request), 1) << c.file << page;
      xlsBook* book = GetSheetFrame()->getBook();
      ASSERT_NE(r.request.recordView, nullptr) << c.file;
      EXPECT_EQ(r.request.recordView->pageCount, c.pages) << c.file;
      EXPECT_EQ(r.request.recordView->tagValue, c.resolution) << c.file;
      EXPECT_EQ(r.request.recordView->fontCount(), book->getFontCount()) << c.file << page;
      EXPECT_EQ(r.request.recordView->cellFormatCount(), book->getCellFormatCount()) << c.file << page;
      ASSERT_NE(r.grid(), nullptr) << c.file << page;
      EXPECT_EQ(r.grid()->pageNumber, page) << c.file << page;
      EXPECT_GE(r.request.pageList->height, 1) << c.file << page;
    }
    // Closes the workbook before the next file, so that the second format does not start with the
    // first one's frame still open.
    CloseSheetFrame();
  }
}

namespace {

// Counts the time-budget checks (the hook the scheduler installs); with
// `raiseAt`, that check raises the unwind a cancelled job gets at a
// hand-over.
struct CountedChecks {
  // Static because the hook is a plain function without an argument for an object. Two counters
  // alive at once would share these values, so tests keep one at a time.
  static int32_t count;
  static int32_t raiseAt;
  static void check() {
    // Counted before the comparison, so raiseAt = 1 stops at the first check. The comparison is
    // for equality, so a later check does not raise again, and 0 means that none does.
    ++count;
    if (raiseAt > 0 && count == raiseAt) KibRaise(KrGetContext(), 2);
  }
  // Resets both values, so raiseAt has to be set after the object is built. The old hook is kept
  // and comes back when the object goes out of scope.
  CountedChecks() : old(KrGetContainerTimeCheck()) {
    count = 0;
    raiseAt = 0;
    KrSetContainerTimeCheck(&CountedChecks::check);
  }
  ~CountedChecks() { KrSetContainerTimeCheck(old); }
  KrContainerTimeCheckFn old;
};
int32_t CountedChecks::count = 0;
int32_t CountedChecks::raiseAt = 0;

// An object over the cells (row1, col1)..(row2, col2), whole cells.
xlsSheetObj* PlaceWhole(xlsSheet* sheet, xlsSheetObj* o, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  // The object is added first and its anchor filled in afterwards, so the anchor is read later by
  // the export and not at the time of adding.
  EXPECT_TRUE(sheet->getObjects()->add(o));
  o->anchor.row1 = row1, o->anchor.col1 = col1, o->anchor.row2 = row2, o->anchor.col2 = col2;
  o->anchor.dx1 = 0, o->anchor.dy1 = 0, o->anchor.dx2 = 1024, o->anchor.dy2 = 256;
  return o;
}

}  // namespace

// Pins down how often an export asks whether its time is up. The gaps between the checks widen as
// the object walk goes on, up to 50 objects.
TEST_F(SheetPageExportTest, ExportChecksTheTimeBudgetLessOftenAsObjectsGrow) {
  // Three checks before the page list, one after the page record; in the
  // object walk at object 0, then before objects 3, 6, 12, 24, 48 and every
  // 50th after that.
  static const struct {
    int32_t objects;
    int32_t checks;
  } kCases[] = {{0, 4}, {1, 5}, {3, 5}, {4, 6}, {7, 7}, {13, 8}, {49, 10}, {50, 10}, {51, 11}, {101, 12}, {400, 17}};
  // For 400 objects: four checks outside the walk, six at objects 0, 3, 6, 12, 24 and 48, and
  // seven at 50, 100 and so on to 350, together 17. For 50 objects the last index is 49, so the
  // check at 50 does not happen and the count stays at 10.
  for (const auto& c : kCases) {
    xlsFrame frame;
    xlsBook* book = newBook(&frame);
    ASSERT_NE(book, nullptr);
    xlsSheet* sheet = book->getSheet(0);
    for (int32_t i = 0; i < c.objects; ++i) PlaceWhole(sheet, new xlsSheetObj(sheet), i % 7, 0, i % 7, 1);
    SheetPageExporter exporter(book);
    OwnedRequest r;
    // Installed after the workbook and its objects are built, so that the count holds the checks
    // of the export alone.
    CountedChecks checks;
    ASSERT_EQ(SheetPageExport(&exporter, 0, &r.request), 1) << c.objects;
    EXPECT_EQ(CountedChecks::count, c.checks) << c.objects;
  }
}

// Interrupts an export at each of its checks and then repeats it with the same exporter and
// request. Nothing left over from the cut may spoil the second run.
TEST_F(SheetPageExportTest, AnExportCutShortLeavesNoPageListAndTheNextOneWorks) {
  xlsFrame frame;
  xlsBook* book = newBook(&frame);
  ASSERT_NE(book, nullptr);
  xlsSheet* sheet = book->getSheet(0);
  sheet->setColumnWidths(0, 10, 1080, 0);
  sheet->setRowHeights(0, 40, 300, 0);
  // Ten objects give seven checks: four outside the walk and those at objects 0, 3 and 6. The list
  // of cuts below must change along with this number. The last object ends at row 11 and column 3,
  // hence the height 13 and width 5 at the end.
  for (int32_t i = 0; i < 10; ++i) PlaceWhole(sheet, new xlsSheetObj(sheet), i, 0, i + 2, 3);
  // Cut at each step: the tables, the page record, inside the object walk.
  for (int32_t at : {1, 2, 3, 4, 5, 6, 7}) {
    SheetPageExporter exporter(book);
    OwnedRequest r;
    int32_t caught = 0;
    {
      CountedChecks checks;
      CountedChecks::raiseAt = at;
      KIB_TRY(KrGetContext()) {
        SheetPageExport(&exporter, 0, &r.request);
        // Reached when the export comes back normally, which means that the raise was swallowed on
        // the way or that there were fewer checks than expected.
        ADD_FAILURE() << "the cut did not reach its frame at check " << at;
      }
      KIB_CATCH(failure) { caught = failure.code(); }
    }
    // The code is the one the check raised with, so the unwind is the expected one and not another
    // failure. The inner block has ended by now and has put the old hook back, so the next export
    // runs without a cut.
    EXPECT_EQ(caught, 2) << at;
    EXPECT_EQ(r.request.pageList, nullptr) << at;
    // The record view stays the caller's; exported again, the page is whole.
    ASSERT_NE(r.request.recordView, nullptr) << at;
    ASSERT_EQ(SheetPageExport(&exporter, 0, &r.request), 1) << at;
    ASSERT_NE(r.grid(), nullptr) << at;
    EXPECT_EQ(r.request.pageList->height, 13) << at;
    EXPECT_EQ(r.request.pageList->width, 5) << at;
  }
}

// The export also writes to the workbook's objects: it works out their size from the rows and
// columns they cover and marks charts to be drawn anew, including those inside groups.
TEST_F(SheetPageExportTest, ObjectsTakeTheirSizeOnThePageAndChartsAreRefreshed) {
  xlsFrame frame;
  xlsBook* book = newBook(&frame);
  ASSERT_NE(book, nullptr);
  xlsSheet* sheet = book->getSheet(0);
  sheet->setColumnWidths(0, 20, 1080, 0);  // 72 pixels at 96 dpi
  sheet->setRowHeights(0, 40, 300, 0);     // 20 pixels
  // Hidden rows take no space, so the second case covers rows 3 to 5 but is 600 twips high, two
  // rows of 300.
  sheet->setRowsHidden(4, 4, true);
  // Rows through 31 set the row limit; the columns have none until the
  // first object raises it (to column 3).
  ASSERT_NE(sheet->getOrCreateRow(30), nullptr);
  // The third case ends halfway into its last cell: 1080 + 1080 * 512 / 1024 is 1620 across, and
  // 300 + 300 * 128 / 256 is 450 down. The last one covers nothing and keeps the size it was given
  // beforehand.
  struct Case {
    const char* what;
    int32_t row1, col1, row2, col2;
    int32_t dx2, dy2;
    int32_t widthTwips, heightTwips;  // the logical size after the export
  } cases[] = {
      {"one whole cell", 2, 2, 2, 2, 1024, 256, 1080, 300},
      {"a hidden row inside the anchor adds nothing", 3, 1, 5, 2, 1024, 256, 2160, 600},
      {"half the last column and row", 1, 1, 2, 2, 512, 128, 1620, 450},
      {"nothing covered keeps its size", 6, 0, 6, 0, 0, 0, 77, 88},
  };
  std::vector<xlsSheetObj*> objects;
  for (const Case& c : cases) {
    xlsSheetObj* o = PlaceWhole(sheet, new xlsSheetObj(sheet), c.row1, c.col1, c.row2, c.col2);
    o->anchor.dx2 = c.dx2, o->anchor.dy2 = c.dy2;
    // Every object starts with the same odd size, so the first three cases can pass only if the
    // export overwrites it.
    o->setLogicalWidth(KrLogToPixel(77, 96, 10000), 96);
    o->setLogicalHeight(KrLogToPixel(88, 96, 10000), 96);
    objects.push_back(o);
  }
  // The last case's size, as set in pixels, comes back to the nearest twip
  // the pixels hold.
  const int32_t keptWidth = objects.back()->logicalWidthTwips();
  const int32_t keptHeight = objects.back()->logicalHeightTwips();
  // Charts on the sheet and inside a group.
  auto* chart = static_cast<xlsChartFrame*>(PlaceWhole(sheet, new xlsChartFrame(sheet), 10, 0, 12, 3));
  auto* group = static_cast<xlsGroup*>(PlaceWhole(sheet, new xlsGroup(sheet), 14, 0, 16, 3));
  auto* inner = new xlsChartFrame(sheet);
  // The inner chart is not in the sheet's own object list; the export reaches it through the
  // group.
  group->addChild(inner);
  // Cleared by hand, so that the 1 found after the export comes from the export and not from the
  // charts being new.
  chart->dirty = 0;
  inner->dirty = 0;

  SheetPageExporter exporter(book);
  OwnedRequest r;
  ASSERT_EQ(SheetPageExport(&exporter, 0, &r.request), 1);
  for (size_t i = 0; i < objects.size(); ++i) {
    const Case& c = cases[i];
    const int32_t w = i + 1 == objects.size() ? keptWidth : c.widthTwips;
    const int32_t h = i + 1 == objects.size() ? keptHeight : c.heightTwips;
    EXPECT_EQ(objects[i]->logicalWidthTwips(), w) << c.what;
    EXPECT_EQ(objects[i]->logicalHeightTwips(), h) << c.what;
    EXPECT_EQ(objects[i]->getBook(), book) << c.what;
  }
  // One column's width exactly, in pixels at another resolution too.
  EXPECT_EQ(objects[0]->getLogicalWidth(96), 72);
  // The size is kept in twips, so it can be asked for at a resolution other than the one used for
  // the export: 1080 * 192 / 1440 is 144.
  EXPECT_EQ(objects[0]->getLogicalWidth(192), 144);
  EXPECT_EQ(chart->dirty, 1);
  EXPECT_EQ(inner->dirty, 1);
  // The chart covers columns 0 to 3 in full.
  EXPECT_EQ(chart->logicalWidthTwips(), 4 * 1080);
  // A copy keeps the size.
  std::unique_ptr<xlsObj> copy(objects[0]->clone(nullptr));
  EXPECT_EQ(static_cast<xlsSheetObj*>(copy.get())->logicalWidthTwips(), 1080);
  EXPECT_EQ(static_cast<xlsSheetObj*>(copy.get())->logicalHeightTwips(), 300);
}

// The used extent is worked out for a document only when its print layout is ready. A hook in the
// state answers that question, and a state without a hook counts as ready.
TEST_F(SheetPageExportTest, UsedExtentForTheDocumentWaitsForItsPrintLayout) {
  xlsFrame frame;
  xlsBook* book = newBook(&frame);
  ASSERT_NE(book, nullptr);
  ASSERT_NE(frame.getCurrentSheet(), nullptr);
  xlsSheet* sheet = frame.getCurrentSheet();
  sheet->getOrCreateCell(9, 4)->setNumber(1.0);
  struct Prepare {
    // The owner points to two numbers: the answer to give and the count of calls, which shows that
    // the hook is asked exactly once.
    static int32_t answer(xlsViewerPageState* s) {
      int32_t* a = static_cast<int32_t*>(s->owner);
      ++a[1];
      return a[0];
    }
  };
  static const struct {
    bool hook;
    int32_t answer;
    int32_t result;
  } kCases[] = {{false, 0, 1}, {true, 1, 1}, {true, 0, 0}, {true, -3, -3}, {true, 2, 2}};
  // Only the answer 1 leads on to the extent. Other answers, 2 and -3 among them, are passed back
  // as they are and the outputs keep their -1.
  for (const auto& c : kCases) {
    int32_t state[2] = {c.answer, 0};
    xlsViewerPageState document;
    document.owner = state;
    if (c.hook) document.preparePrint = Prepare::answer;
    int32_t rows = -1, cols = -1;
    EXPECT_EQ(frame.checkMaxRC2Doc(&document, &rows, &cols), c.result) << c.answer;
    EXPECT_EQ(state[1], c.hook ? 1 : 0) << c.answer;
    // Row 10 holds the last value.
    EXPECT_EQ(rows, c.result == 1 ? 10 : -1) << c.answer;
    // The value is at row index 9 and column index 4, and the extent holds counts, so the expected
    // pair is 10 and 5.
    EXPECT_EQ(cols, c.result == 1 ? 5 : -1) << c.answer;
  }
  int32_t rows = -1, cols = -1;
  EXPECT_EQ(frame.checkMaxRC2Doc(nullptr, &rows, &cols), 0);
  EXPECT_EQ(rows, -1);
}

// The same widening gaps as in the export, here over rows. Rows are counted from 1 in this walk,
// so three rows already reach the second check.
TEST_F(SheetPageExportTest, UsedExtentChecksTheTimeBudgetLessOftenAsRowsGrow) {
  // One check first, then over the rows walked from the last: before rows
  // 3, 6, 12, 24, 48 and every 50th; objects add one at the first.
  static const struct {
    int32_t rows;
    bool object;
    int32_t checks;
  } kCases[] = {{1, false, 1}, {2, false, 1}, {3, false, 2}, {11, false, 3}, {50, false, 7},
                {100, false, 8}, {1000, false, 26}, {1, true, 2}, {100, true, 9}};
  // For 1000 rows: one check at the start, five before rows 3, 6, 12, 24 and 48, and twenty at the
  // multiples of 50, together 26.
  for (const auto& c : kCases) {
    xlsFrame frame;
    ASSERT_NE(newBook(&frame), nullptr);
    xlsSheet* sheet = frame.getCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    // The value is in the last row, so the number of used rows is known at the first row walked.
    // The count of checks still grows with the rows, since the rows above are walked for the used
    // columns.
    sheet->getOrCreateCell(c.rows - 1, 0)->setNumber(2.0);
    if (c.object) PlaceWhole(sheet, new xlsSheetObj(sheet), 0, 0, 0, 0);
    int32_t rows = 0, cols = 0;
    CountedChecks checks;
    ASSERT_EQ(frame.checkMaxRC2Doc(&rows, &cols), 1) << c.rows;
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(CountedChecks::count, c.checks) << c.rows << " " << c.object;
  }
}

// Decides for different contents of one cell in row 10 whether that row counts. Row 2 holds a
// plain value throughout, so a row 10 that does not count gives 2.
TEST_F(SheetPageExportTest, UsedRowsEndAtTheLastRowShowingSomething) {
  enum Kind { kValue, kValueInHiddenColumn, kBlank, kFilled, kBordered, kMerged, kMergedWholeColumn };
  static const struct {
    const char* what;
    Kind kind;
    int32_t rows;  // the used rows: row 10 counts, or only row 2
  } kCases[] = {
      {"a value", kValue, 10},
      {"a value in a hidden column", kValueInHiddenColumn, 2},
      {"a blank cell", kBlank, 2},
      {"a blank cell with a fill", kFilled, 10},
      {"a blank cell with a border", kBordered, 10},
      {"a blank cell in a merged area", kMerged, 10},
      {"a blank cell in a merged area down to the grid's last row", kMergedWholeColumn, 2},
  };
  for (const auto& c : kCases) {
    xlsFrame frame;
    xlsBook* book = newBook(&frame);
    ASSERT_NE(book, nullptr) << c.what;
    xlsSheet* sheet = frame.getCurrentSheet();
    ASSERT_NE(sheet, nullptr) << c.what;
    sheet->getOrCreateCell(1, 0)->setNumber(1.0);
    xlsCellRecord* cell = sheet->getOrCreateCell(9, 3);
    // Clones format 0 and changes just its fill and border, so nothing else about the cell can
    // make it visible. The ASSERT in here leaves the lambda and not the test.
    auto withFormat = [&](int32_t fill, int32_t border) {
      auto* format = static_cast<xlsCellFormat*>(book->getCellFormatAt(0)->clone(nullptr));
      format->fillIndex = fill;
      format->borderIndex = border;
      const int32_t index = book->addCellFormat(format);
      ASSERT_GT(index, 0) << c.what;
      cell->setFormatIndex(static_cast<uint16_t>(index));
    };
    switch (c.kind) {
      case kValue:
        cell->setNumber(5.0);
        break;
      case kValueInHiddenColumn:
        cell->setNumber(5.0);
        sheet->setColumnsHidden(3, 3, true);
        break;
      case kBlank:
        break;
      case kFilled:
        withFormat(book->addFill(1, 10, 0), 0);
        break;
      case kBordered:
        // Only one of the five line styles is set, so a border on a single side is enough to make
        // a blank cell count.
        withFormat(0, book->addBorder(0, 0, 0, 1, 0, 8, 8, 8, 8, 8, 0));
        break;
      case kMerged:
        // The area covers rows 9 and 10 by index, yet the result is 10 used rows and not 11: a
        // stored row inside the area counts, but the area does not add the row below it.
        sheet->addMergedRanges(xlsRange(9, 2, 10, 4));
        break;
      case kMergedWholeColumn:
        // An area that runs down to the grid's last row is treated as column formatting and does
        // not make its rows count. The last row depends on the grid size, so it is taken from the
        // workbook.
        sheet->addMergedRanges(xlsRange(9, 3, book->isLargeGrid() ? 1048575 : 65535, 3));
        break;
    }
    EXPECT_EQ(frame.rowHasVisibleContent(sheet, 9), c.rows == 10 ? 1 : 0) << c.what;
    int32_t rows = 0, cols = 0;
    ASSERT_EQ(frame.checkMaxRC2Doc(&rows, &cols), 1) << c.what;
    EXPECT_EQ(rows, c.rows) << c.what;
  }
  xlsFrame frame;
  ASSERT_NE(newBook(&frame), nullptr);
  // A missing sheet, a negative row and a row past those stored answer 0, so a caller need not
  // check the range first.
  EXPECT_EQ(frame.rowHasVisibleContent(nullptr, 0), 0);
  EXPECT_EQ(frame.rowHasVisibleContent(frame.getCurrentSheet(), -1), 0);
  EXPECT_EQ(frame.rowHasVisibleContent(frame.getCurrentSheet(), 5000), 0);
}

// Compares the same object with and without its skip flag, in the used extent and in the exported
// page.
TEST_F(SheetPageExportTest, ObjectsKeptOutOfWalksRaiseNeitherExtent) {
  for (uint8_t skipped : {0, 1}) {
    xlsFrame frame;
    xlsBook* book = newBook(&frame);
    ASSERT_NE(book, nullptr);
    xlsSheet* sheet = frame.getCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->getOrCreateCell(1, 1)->setNumber(1.0);
    PlaceWhole(sheet, new xlsSheetObj(sheet), 0, 0, 20, 9)->skipInWalks = skipped;
    int32_t rows = 0, cols = 0;
    ASSERT_EQ(frame.checkMaxRC2Doc(&rows, &cols), 1);
    // The object ends at row 20 and column 9, giving 21 and 10. When it is skipped, the value in
    // B2 alone decides, giving 2 and 2.
    EXPECT_EQ(rows, skipped != 0 ? 2 : 21);
    EXPECT_EQ(cols, skipped != 0 ? 2 : 10);
    SheetPageExporter exporter(book);
    OwnedRequest r;
    ASSERT_EQ(SheetPageExport(&exporter, 0, &r.request), 1);
    // The exported height is again one more than the used rows: 22 with the object and 3 without
    // it.
    EXPECT_EQ(r.request.pageList->height, skipped != 0 ? 3 : 22);
  }
}

// Looks at one row's end of content and at the used columns of the sheet that follow from it. Both
// are one past the last column index, so a value in C gives 3.
TEST_F(SheetPageExportTest, TheUsedColumnsOfARowEndAtItsLastCellWithContent) {
  enum Kind { kNothing, kBlanksAfterAValue, kFillAfterAValue, kMergedArea, kMergedWholeColumns, kOnlyBlanks };
  static const struct {
    const char* what;
    Kind kind;
    int32_t end;   // rowContentEnd of row 0
    int32_t cols;  // the used columns
  } kCases[] = {
      {"no row", kNothing, 0, 0},
      {"blank cells after a value in C", kBlanksAfterAValue, 3, 3},
      {"a filled blank cell in F after the value", kFillAfterAValue, 6, 6},
      {"a merged area B:E", kMergedArea, 5, 5},
      {"a merged area over whole columns G:H", kMergedWholeColumns, 3, 3},
      {"blank cells only: the cells stored count", kOnlyBlanks, 0, 8},
  };
  for (const auto& c : kCases) {
    xlsFrame frame;
    xlsBook* book = newBook(&frame);
    ASSERT_NE(book, nullptr) << c.what;
    xlsSheet* sheet = frame.getCurrentSheet();
    ASSERT_NE(sheet, nullptr) << c.what;
    // A blank cell in H is stored beyond the content in all cases with a row. It must not move the
    // end of content, but it counts for the used columns when the row has nothing else, hence 0
    // and 8 in the last case.
    if (c.kind != kNothing) sheet->getOrCreateCell(0, 7);
    if (c.kind != kNothing && c.kind != kOnlyBlanks) sheet->getOrCreateCell(0, 2)->setNumber(3.0);
    if (c.kind == kFillAfterAValue) {
      auto* format = static_cast<xlsCellFormat*>(book->getCellFormatAt(0)->clone(nullptr));
      format->fillIndex = book->addFill(1, 10, 0);
      sheet->getOrCreateCell(0, 5)->setFormatIndex(static_cast<uint16_t>(book->addCellFormat(format)));
    }
    // B to E are indexes 1 to 4, so the end is 5 although the cells D and E were not created.
    if (c.kind == kMergedArea) sheet->addMergedRanges(xlsRange(0, 1, 1, 4));
    if (c.kind == kMergedWholeColumns)
      sheet->addMergedRanges(xlsRange(0, 6, book->isLargeGrid() ? 1048575 : 65535, 7));
    EXPECT_EQ(frame.rowContentEnd(sheet, 0), c.end) << c.what;
    int32_t rows = 0, cols = 0;
    // A sheet without rows is no failure: the call still answers 1 and gives 0 columns.
    ASSERT_EQ(frame.checkMaxRC2Doc(&rows, &cols), 1) << c.what;
    EXPECT_EQ(cols, c.cols) << c.what;
  }
  xlsFrame frame;
  ASSERT_NE(newBook(&frame), nullptr);
  EXPECT_EQ(frame.rowContentEnd(nullptr, 0), 0);
  EXPECT_EQ(frame.rowContentEnd(frame.getCurrentSheet(), -1), 0);
  // Row 70000 was never stored, so it is handled like an empty row.
  EXPECT_EQ(frame.rowContentEnd(frame.getCurrentSheet(), 70000), 0);
}

namespace {

// Spilled texts are measured with the font engine.
class SpilledTextTest : public FontEngineFixture {
 protected:
  // The same resolution handling as in the fixture above, on a base class that brings the fonts
  // needed to measure text.
  void SetUp() override {
    FontEngineFixture::SetUp();
    saved_ = KrGetEngineSetting();
    KrSetEngineSetting(96);
    KrGetContext()->m_status.nStatus = 1;
  }
  void TearDown() override {
    KrSetEngineSetting(saved_ > 0 ? saved_ : 96);
    FontEngineFixture::TearDown();
  }
  int32_t saved_ = 0;
};

}  // namespace

// A text wider than its column spreads over the columns to its right, and those count as used. The
// test works out the last column reached on its own and compares it with the frame's answer.
TEST_F(SpilledTextTest, ARowsTextReachesAsFarAsItsWidthAcrossTheColumns) {
  enum Kind { kText, kWrapped, kRightAligned, kNumber, kHiddenColumn, kNarrowColumn, kSheetWidths };
  // In the cases with spills set to false the answer is -1. A short text does not qualify for
  // that: it gives its own column, 1, because it may spill but has no need to.
  static const struct {
    const char* what;
    Kind kind;
    int32_t chars;  // of the text in B1
    bool spills;
  } kCases[] = {
      {"a short text stays in its column", kText, 1, true},
      {"a long text", kText, 40, true},
      {"past a hidden column", kHiddenColumn, 40, true},
      {"over a narrow column", kNarrowColumn, 40, true},
      {"over the new sheet's own widths", kSheetWidths, 40, true},
      {"a wrapped text", kWrapped, 40, false},
      {"a right-aligned text", kRightAligned, 40, false},
      {"a number", kNumber, 40, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    xlsFrame frame;
    ASSERT_EQ(frame.newDocument(0, 1, 1), 1);
    xlsBook* book = frame.getBook();
    xlsSheet* sheet = frame.getCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    // Columns of 1500 twips: 100 pixels at 96 dpi.
    if (c.kind != kSheetWidths) sheet->setColumnWidths(0, 255, 1500, 1);
    // Column D then adds no width, so the text needs one more column to hold the same pixels.
    if (c.kind == kHiddenColumn) sheet->setColumnsHidden(3, 3, true);
    if (c.kind == kNarrowColumn) sheet->setColumnWidths(3, 3, 150, 1);
    xlsCellRecord* cell = sheet->getOrCreateCell(0, 1);
    const std::string text(static_cast<size_t>(c.chars), 'W');
    if (c.kind == kNumber) {
      // Wide enough to matter, but numbers do not run over into other columns.
      cell->setNumber(1234567890123.0);
    } else {
      cell->setString(KrString(text.c_str()));
    }
    if (c.kind == kWrapped || c.kind == kRightAligned) {
      auto* format = static_cast<xlsCellFormat*>(book->getCellFormatOf(cell)->clone(nullptr));
      if (c.kind == kWrapped) format->wrap = 1;
      if (c.kind == kRightAligned) format->hAlign = 3;
      cell->setFormatIndex(static_cast<uint16_t>(book->registerCellFormat(format)));
    }
    xlsGraphics gfx(book, nullptr, 96, 10000);
    // The width depends on the font, so the cell's own font is chosen before measuring. It is
    // taken out again afterwards, so the frame is handed a graphics object without a font and has
    // to set the right one itself.
    gfx.setFont(book->getFontOf(book->getCellFormatOf(cell)));
    const int32_t width = gfx.textWidth(KrString(text.c_str()));
    gfx.setFont(nullptr);
    ASSERT_GT(width, 0);
    // The column whose end first holds the text, from B's own start: D is
    // hidden (0 pixels) or narrow (10 pixels) where the case says so.
    auto columnPx = [&](int32_t col) { return sheet->getColumnWidth(col) * 96 / 1440; };
    ASSERT_GT(columnPx(2), 0);
    int32_t expected = 1;
    // The body moves to the next column before its width is added. With columns of 100 pixels and
    // a text of 250, the sums are 100, 200 and 300, and the loop stops at column 3. If D is
    // hidden, the sum stays at 200 there and the loop goes on to column 4. The bound 255 ends it
    // for a text wider than the columns allowed.
    for (int32_t sum = columnPx(1); sum < width && expected < 255; sum += columnPx(expected)) ++expected;
    EXPECT_EQ(frame.textOverflowEnd(sheet, 0, &gfx), c.spills ? expected : -1);
    int32_t rows = 0, cols = 0;
    ASSERT_EQ(frame.checkMaxRC2Doc(&rows, &cols), 1);
    // The overflow end is an index and the used columns are a count, hence the plus one. Without a
    // spill just column B counts, which gives 2.
    EXPECT_EQ(cols, c.spills ? expected + 1 : 2);
    // These two checks guard the test's own setup: one letter must fit in B and forty must reach
    // past C. With other fonts or widths the cases could otherwise pass without showing a spill.
    if (c.chars == 1) EXPECT_EQ(expected, 1);
    if (c.chars == 40) EXPECT_GT(expected, 2);
  }
  xlsFrame frame;
  ASSERT_EQ(frame.newDocument(0, 1, 1), 1);
  // Without a graphics object nothing can be measured, and the answer is the same -1 as for a row
  // that does not spill.
  EXPECT_EQ(frame.textOverflowEnd(frame.getCurrentSheet(), 0, nullptr), -1);
  EXPECT_EQ(frame.textOverflowEnd(nullptr, 0, nullptr), -1);
}
