/*
 * Turns one visible sheet of a workbook into the records a page viewer reads: a record view with
 * header, font table and cell-format table, and a page list holding the sheet's grid record. The
 * tables keep the workbook's own indices, so a font number inside an exported format points at the
 * same slot of the exported font table. SheetPageExport fills both tables first, then builds the
 * page record and lets the drawing objects enlarge the page before its size is written. A workbook
 * with no visible sheet gets a fixed blank page instead. The page list reaches the request only as
 * the last step, so a failed export leaves it null.
 */
#include "sheet/frame/SheetPageExport.h"

#include <algorithm>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/geometry/KrRect.h"
#include "common/services/KrUnits.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "sheet/frame/xlsAnchorExtent.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/SheetTimeSlice.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/book/xlsBook.h"
#include "sheet/objects/xlsObjectAnchor.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjIterator.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

constexpr int32_t kMaxPageFonts = 32766;
constexpr uint8_t kWorkbookPages = 10;
constexpr int32_t kEmptyPageFormats = 16;
// 1024 x 768 pixels in twips at one dot per inch.
constexpr int32_t kEmptyPageWidth = 1474560;
constexpr int32_t kEmptyPageHeight = 1105920;
constexpr uint16_t kRowExtent = 255;
constexpr uint16_t kColumnExtent = 800;

// Falls back to 96 when the setting is zero or negative, which also keeps the divisions by the
// resolution in the blank page valid.
int32_t EngineResolution() { return KrGetEngineSetting() > 0 ? KrGetEngineSetting() : 96; }

// A palette reference as the painter takes it (0x00BBGGRR); direct colours
// (either of the bits 0x3000000) pass unchanged.
uint32_t ColourOf(xlsBook* book, uint32_t ref) {
  // Without a palette an indexed colour becomes 0, which is black.
  if ((ref & kXlsDirectColourMask) != 0) return ref;
  xlsPalette* palette = book->getPalette();
  return palette != nullptr ? palette->getColorRef(ref) : 0;
}

// The header the viewer reads first: workbook pages, the resolution, the
// page count, the character-set name and the default font.
void WriteHeader(KrRecordView* view, int32_t resolution, int32_t pageCount, int32_t defaultFont) {
  view->docType = kWorkbookPages;
  view->tagValue = resolution;
  view->pageCount = pageCount;
  std::memset(view->charset, 0, sizeof(view->charset));
  // Copying at most size - 1 bytes into the cleared buffer keeps the last byte zero, so the name
  // stays terminated.
  std::strncpy(view->charset, "KSC-5601", sizeof(view->charset) - 1);
  view->defaultFontIndex = defaultFont;
}

// The request's record view, made with its header when it has none.
KrRecordView* RecordViewOf(SheetPageRequest* request, int32_t pageCount) {
  // A view the request already holds is returned as it is; the header is written only when the
  // view is created here.
  if (request->recordView == nullptr) {
    request->recordView = new KrRecordView("");
    if (request->recordView == nullptr) return nullptr;
    // Font 0 is the workbook's default font.
    WriteHeader(request->recordView, EngineResolution(), pageCount, 0);
  }
  return request->recordView;
}

// Copies at most 32 UTF-16 units; clearing the array first keeps the tail of a longer previous
// name from surviving behind a shorter one.
void SetFaceName(KrFontEntry* entry, const KrString& face) {
  std::memset(entry->faceName, 0, sizeof(entry->faceName));
  const int32_t n = std::min<int32_t>(face.length(), 32);
  for (int32_t i = 0; i < n; ++i) entry->faceName[i] = face.unicode()[i].unicode();
}

// Underline kinds of the workbook font (1 single, 2 double, 3 single and 4
// double accounting) and the strike-through as the viewer's line bits.
uint8_t LineBitsOf(const xlsFont& font) {
  // Indexed by the underline kind; a kind above 4 is drawn as a single underline. Example: kind 3
  // with strike-through gives 0x04 | 0x10 = 0x14.
  static const uint8_t kUnderline[5] = {0x00, 0x01, 0x02, 0x04, 0x08};
  uint8_t bits = font.underline <= 4 ? kUnderline[font.underline] : 0x01;
  if (font.strikeout != 0) bits |= 0x10;
  return bits;
}

// Starts from the plain-text entry, so a field not set here keeps that entry's value. The height
// is clamped to 0..32767 before it is narrowed to 16 bits; a height of 40000 would otherwise turn
// negative.
KrFontEntry EntryOf(xlsBook* book, const xlsFont& font) {
  KrFontEntry e = KrFontEntry::plainText();
  SetFaceName(&e, font.faceName);
  e.size = static_cast<int16_t>(std::min(std::max(font.height, 0), 0x7FFF));
  e.styleBits = static_cast<uint8_t>((font.bold != 0 ? 0x01 : 0) | (font.italic != 0 ? 0x02 : 0));
  e.weight = font.bold != 0 ? 70 : 40;
  e.underlineStrike = LineBitsOf(font);
  e.value8 = font.family[0];
  e.charset = font.family[1];
  // Escapement: 1 superscript, 2 subscript.
  e.lastByte = static_cast<uint8_t>(font.script == 1 || font.script == 2 ? font.script : 0);
  e.scale = 100;
  e.colour = ColourOf(book, font.colourIndex);
  e.backColour = 0xFFFFFFFFu;  // no cached entry
  return e;
}

// Builds the format in a fresh local and assigns it whole at the end, so nothing of the slot's
// previous content remains when the cell format has no fill or no border.
void WriteFormat(xlsBook* book, const xlsCellFormat& f, KrCellFormat* out) {
  KrCellFormat r;
  r.hAlign = static_cast<uint8_t>(f.hAlign);
  r.vAlign = static_cast<uint8_t>(f.vAlign);
  r.numberFormat = f.formatIndex;
  r.fontIndex = f.fontIndex;
  // Indent and rotation are capped at 255 before narrowing to a byte; a plain cast would wrap 256
  // to 0.
  r.indent = static_cast<uint8_t>(std::min<uint16_t>(f.alignWord2, 255));
  r.rotation = static_cast<uint8_t>(std::min<uint16_t>(f.alignWord1, 255));
  r.wrap = f.wrap;
  if (const xlsCellFill* fill = book->getFillAt(f.fillIndex)) {
    r.pattern = static_cast<uint8_t>(std::min(std::max(fill->pattern, 0), 255));
    r.colour = ColourOf(book, static_cast<uint32_t>(fill->foreColour));
    r.backColour = ColourOf(book, static_cast<uint32_t>(fill->backColour));
  }
  if (const xlsCellBorder* border = book->getBorderAt(f.borderIndex)) {
    // Slots 0 to 3 take the four side borders in the workbook's order, slot 4 the diagonal.
    for (int32_t i = 0; i < 4; ++i) {
      r.borderStyles[i] = border->styles[i];
      r.borderColours[i] = ColourOf(book, border->colours[i]);
    }
    r.borderStyles[4] = border->diagStyle;
    r.borderColours[4] = ColourOf(book, border->diagColour);
  }
  *out = r;
}

// Charts read their series from the cells again before they are next
// drawn (members of groups too).
void RefreshCharts(xlsSheetObj* o) {
  if (o->isChart()) static_cast<xlsChartFrame*>(o)->refresh();
  if (!o->isGroupObject()) return;
  const auto* group = static_cast<const xlsGroupBase*>(o);
  for (int32_t i = 0; i < group->childCount(); ++i) {
    if (xlsSheetObj* child = group->childAt(i)) RefreshCharts(child);
  }
}

// The sheet's drawing objects that start inside the limits: each takes its
// size on the page and raises the limits to the last row and column it
// covers.
void ExportObjects(xlsBook* book, xlsSheet* sheet, int32_t* rowLimit, int32_t* colLimit) {
  if (sheet->peekObjects() == nullptr) return;
  xlsSheetObjIterator walk(sheet->getObjects());
  // A separate pass over the whole list, so that charts are refreshed even when the loop below
  // skips them for their position or empty size.
  for (int32_t more = walk.first(); more != 0; more = walk.next()) RefreshCharts(walk.current());
  const int32_t resolution = EngineResolution();
  SheetTimeSlicePeriod slice(50);
  int64_t n = 0;
  for (int32_t more = walk.first(); more != 0; more = walk.next(), ++n) {
    if (n == 0 || slice.checkBefore(n)) KrContainerTimeCheck();
    xlsSheetObj* o = walk.current();
    if (o == nullptr) break;
    // A limit of 0 means no limit. Rows count from zero: with a limit of 10, an object starting at
    // row 9 is kept and one starting at row 10 is skipped.
    if (*rowLimit > 0 && o->anchor.row1 >= *rowLimit) continue;
    if (*colLimit > 0 && o->anchor.col1 >= *colLimit) continue;
    KrRect rect;
    if (!GetObjectAnchorRect(sheet, o, &rect, resolution)) continue;
    // Only a rectangle empty in both directions is dropped; a horizontal or vertical line has one
    // zero extent and is still exported.
    if (rect.right == rect.left && rect.bottom == rect.top) continue;
    o->setBook(book);
    o->setLogicalWidth(rect.right - rect.left, resolution);
    o->setLogicalHeight(rect.bottom - rect.top, resolution);
    // The covered end is a zero-based index while the limits are counts, hence the + 1 below: an
    // object ending in row 11 raises a row limit of 10 to 12.
    int32_t lastRow = 0, lastCol = 0;
    GetObjectCoveredEnd(sheet, o, &lastRow, &lastCol);
    *rowLimit = std::max(*rowLimit, lastRow + 1);
    *colLimit = std::max(*colLimit, lastCol + 1);
  }
}

// The page record of a sheet: fixed extents, its print options, the page
// number and, from its page setup, the orientation, the margins (x 0.8) and
// the header and footer texts.
void WritePageRecord(const xlsSheet* sheet, int32_t pageIndex, KrCellGrid* grid) {
  // The extents and the page number are set before the page setup is looked up, so a sheet without
  // one still gets a usable record.
  grid->rowExtent = kRowExtent;
  grid->columnExtent = kColumnExtent;
  grid->pageNumber = static_cast<uint16_t>(pageIndex);
  const xlsPageSetup* setup = sheet->peekPageSetup();
  if (setup == nullptr) return;
  grid->gridOption = setup->m_bPrintGrid;
  // Bit 0 stands for row headings and bit 1 for column headings, so printing both gives 3.
  grid->printOption = static_cast<uint16_t>((setup->m_bPrintRowHeadings != 0 ? 1 : 0) |
                                            (setup->m_bPrintColHeadings != 0 ? 2 : 0));
  grid->setSetting(setup->m_bLandscape);
  const double margins[KrCellGrid::kPairValues] = {setup->m_dLeft,   setup->m_dRight,  setup->m_dTop,
                                                   setup->m_dBottom, setup->m_dHeader, setup->m_dFooter};
  int32_t values[KrCellGrid::kPairValues];
  // Scales each margin by 0.8 and truncates toward zero: 1001 gives 800.8 and is stored as 800.
  // The clamp to two billion either way comes before the cast because converting a double outside
  // the int32 range is undefined.
  for (int32_t i = 0; i < KrCellGrid::kPairValues; ++i) {
    const double v = margins[i] * 0.8;
    values[i] = v > 2e9 ? 2000000000 : v < -2e9 ? -2000000000 : static_cast<int32_t>(v);
  }
  grid->setPairs(values);
  grid->setFirstText(setup->m_sHeader);
  grid->setSecondText(setup->m_sFooter);
}

}  // namespace

// Returns 1 when the table matches the workbook's fonts, 0 without a book or view or when resizing
// fails. A missing font still fills its slot with plain text, so later fonts keep their indices.
int32_t UpdatePageFontTable(SheetPageExporter* exporter, KrRecordView* recordView) {
  xlsBook* book = exporter != nullptr ? exporter->book() : nullptr;
  if (book == nullptr || recordView == nullptr) return 0;
  // A negative count becomes 0, and fonts past the cap are left out of the table.
  const int32_t n = std::min(std::max(book->getFontCount(), 0), kMaxPageFonts);
  if (!recordView->resizeFonts(n)) return 0;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && i % 500 == 0) KrContainerTimeCheck();
    const xlsFont* font = book->getFontAt(i);
    KrFontEntry* entry = recordView->fontEntryAt(i);
    const KrFontEntry wanted = font != nullptr ? EntryOf(book, *font) : KrFontEntry::plainText();
    // Entries that already match are not rewritten.
    if (!entry->sameAs(wanted)) *entry = wanted;
  }
  return 1;
}

// Cell format i of the workbook goes to slot i of the view. A missing format resets its slot to
// the defaults, since a reused view may still hold an older one there.
int32_t UpdatePageFormatTable(SheetPageExporter* exporter, KrRecordView* recordView) {
  xlsBook* book = exporter != nullptr ? exporter->book() : nullptr;
  if (book == nullptr || recordView == nullptr) return 0;
  const int32_t n = std::max(book->getCellFormatCount(), 0);
  if (!recordView->resizeCellFormats(n)) return 0;
  for (int32_t i = 0; i < n; ++i) {
    KrCellFormat* entry = recordView->ensureCellFormat(i);
    if (entry == nullptr) return 0;
    if (const xlsCellFormat* format = book->getCellFormatAt(i)) {
      WriteFormat(book, *format, entry);
    } else {
      *entry = KrCellFormat();
    }
  }
  return 1;
}

// Builds the page shown for a workbook with no visible sheet. The exporter may be null, in which
// case the smaller grid is used; the request is required.
int32_t SheetPageExportEmpty(SheetPageExporter* exporter, SheetPageRequest* request) {
  if (request == nullptr) return 0;
  KrRecordView* view = RecordViewOf(request, 1);
  if (view == nullptr) return 0;
  request->pageList = nullptr;
  // One Arial font.
  if (!view->resizeFonts(1)) return 0;
  KrFontEntry* font = view->fontEntryAt(0);
  // Unlike the font table's entries, this one starts from zeros, not from plain text, so each
  // field left unset below is 0.
  std::memset(font, 0, sizeof(*font));
  SetFaceName(font, KrString("Arial"));
  font->size = 200;
  font->charset = 1;
  font->scale = 100;
  font->colour = 0;
  // Sixteen blank formats: white in the colour and the border colours.
  if (!view->resizeCellFormats(kEmptyPageFormats)) return 0;
  for (int32_t i = 0; i < kEmptyPageFormats; ++i) {
    KrCellFormat* format = view->ensureCellFormat(i);
    if (format == nullptr) return 0;
    *format = KrCellFormat();
    format->colour = 0xFFFFFF;
    for (uint32_t& c : format->borderColours) c = 0xFFFFFF;
  }
  auto* list = new KrObjectList();
  auto* grid = new KrCellGrid();
  auto* text = new KrRunList();
  const bool large = exporter != nullptr && exporter->book() != nullptr && exporter->book()->isLargeGrid();
  const int32_t resolution = EngineResolution();
  bool ok = list != nullptr && grid != nullptr && text != nullptr;
  if (ok) {
    // Twips at one dot per inch divided by the resolution: at 96 this gives 1474560 / 96 = 15360
    // wide and 1105920 / 96 = 11520 high, or 15 twips for each pixel.
    list->width = kEmptyPageWidth / resolution;
    list->height = kEmptyPageHeight / resolution;
    grid->rowExtent = kRowExtent;
    grid->columnExtent = kColumnExtent;
    grid->option = 1;
    // The spans name their first and last index inclusively, so the last is the grid's row or
    // column count less one: 65535 for 65536 rows.
    ok = grid->appendSpan(KrGridSpan::kRows, 0, large ? 1048575 : 65535, kRowExtent, 1) != nullptr &&
         grid->appendSpan(KrGridSpan::kColumns, 0, large ? 16383 : 255, kColumnExtent, 0) != nullptr;
  }
  if (ok) {
    ok = list->append(grid);
    // The local is cleared whether or not the append succeeded, so the deletes below free only
    // objects that were never handed to the list. The run list below follows the same rule.
    grid = nullptr;
    if (ok) list->markLastItem();
  }
  if (ok) {
    ok = list->append(text);
    text = nullptr;
  }
  delete grid;
  delete text;
  if (!ok) {
    delete list;
    return 0;
  }
  request->pageList = list;
  return 1;
}

// Returns 1 with the page list set in the request, 0 otherwise. pageIndex counts visible sheets
// only, and is ignored when there are none because the blank page is exported then.
int32_t SheetPageExport(SheetPageExporter* exporter, int32_t pageIndex, SheetPageRequest* request) {
  xlsBook* book = exporter != nullptr ? exporter->book() : nullptr;
  if (book == nullptr || request == nullptr) return 0;
  // One page per visible sheet.
  const int32_t pages = book->getVisibleCount();
  if (pages <= 0) return SheetPageExportEmpty(exporter, request);
  // An index outside the visible pages becomes -1 and is refused by the next check, together with
  // a sheet index the book does not have.
  const int32_t sheetIndex = pageIndex >= 0 && pageIndex < pages ? book->getVisibleAt(pageIndex) : -1;
  if (sheetIndex < 0 || sheetIndex >= book->getCount()) return 0;
  xlsSheet* sheet = book->getSheet(sheetIndex);
  if (sheet == nullptr) return 0;
  // The sheet's rows reach the row limit; no print area limits the columns.
  int32_t rowLimit = std::min(sheet->getCount(), book->isLargeGrid() ? 1048576 : 65536);
  int32_t colLimit = 0;

  KrRecordView* view = RecordViewOf(request, pages);
  if (view == nullptr) return 0;
  request->pageList = nullptr;
  // The viewer's time budget may hand the engine over between the steps;
  // an export cut short leaves the request without a page list.
  KrContainerTimeCheck();
  if (UpdatePageFontTable(exporter, view) != 1) return 0;
  KrContainerTimeCheck();
  if (UpdatePageFormatTable(exporter, view) != 1) return 0;
  KrContainerTimeCheck();

  KrObjectList* list = nullptr;
  int32_t result = 0;
  // A failure raised while the page is built ends in the handler below, and the result stays 0.
  KIB_TRY(KrGetContext()) {
    list = new KrObjectList();
    auto* grid = new KrCellGrid();
    if (list != nullptr && grid != nullptr) {
      WritePageRecord(sheet, pageIndex, grid);
      if (list->append(grid)) {
        list->markLastItem();
        KrContainerTimeCheck();
        ExportObjects(book, sheet, &rowLimit, &colLimit);
        // Set only after the objects are walked, because they may raise the limits: a sheet with
        // no rows but one exported drawing is not flagged empty.
        grid->emptyFlag = rowLimit == 0 && colLimit == 0 ? 1 : 0;
        // The size is one more than each limit: 20 rows and no drawings give a width of 1 and a
        // height of 21.
        list->width = colLimit + 1;
        list->height = rowLimit + 1;
        // From here the request holds the list. Clearing the local keeps the delete after this
        // block, and the one in the handler, from freeing it.
        request->pageList = list;
        list = nullptr;
        result = 1;
      }
    } else {
      delete grid;
    }
    delete list;
    list = nullptr;
  }
  KIB_CATCH(failure) {
    delete list;
    request->pageList = nullptr;
    failure.release();
  }
  return result;
}
