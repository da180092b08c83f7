#include "sheet/frame/xlsClipboard.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsServices.h"
#include "sheet/frame/xlsFrameTouch_p.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "common/text/KrString.h"
#include "common/services/KrSummaryInfo.h"
#include "common/text/KrUtf8.h"
#include "graphics/painter/KrPainter.h"
#include "storage/KrContainerTimeCheck.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/records/KrRecordView.h"
#include "sheet/filter/xlsOverlayWindow.h"
#include "sheet/formula/xlsAggregateAccumulators.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsOperatorInfo.h"
#include "sheet/frame/SheetPageExport.h"
#include "sheet/frame/xlsFindReplace.h"
#include "sheet/frame/xlsFrameListeners.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/XlsImport.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsHeaderFooter.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsPrintHelper.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/undo/xlsWndUndoableEdit.h"
#include "sheet/undo/xlsSUndoManager.h"
#include "sheet/frame/xlsChartPickHook.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsFormulaRangeInfoWindow.h"
#include "sheet/window/xlsFormulaTouchItems.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/window/xlsWindow.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/ranges/xlsFormatChange.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetMemory.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/objects/xlsSheetObjEdit.h"
#include "sheet/values/xlsTextBuffer.h"
#include "storage/KrOffCrypt.h"
#include "storage/KrStorage.h"
#include "storage/OlePropertySet.h"
#include "xml_parser/OoxmlDocProperties.h"

namespace {

int32_t SaturateTwips(int64_t v) {
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, 0), 0x7FFFFFFF));
}

// The page margins of a sheet in twips, from its page setup.
struct PageMargins {
  int32_t left, top, right, bottom;
};
PageMargins MarginsOf(xlsSheet* sheet) {
  const xlsPageSetup* s = sheet->getPageSetup();
  auto twips = [](double v) {
    return static_cast<int32_t>(std::min(std::max(v, 0.0), 28800.0) + 0.5);
  };
  return PageMargins{twips(s->m_dLeft), twips(s->m_dTop), twips(s->m_dRight), twips(s->m_dBottom)};
}

// The engine status word after a failed decryption, when it tells why.
int32_t DecryptionStatus() {
  KrEngineContext* ctx = KrGetContext();
  const int32_t word = ctx != nullptr ? ctx->m_status.nStatus : 1;
  return (word == -5 || word == -22 || word == -25) ? word : -4;
}

// The first scrolling record of a laid-out list at or after `index` (the
// list's count when none is).
// A scroll step of a left-to-right screen as the mirrored screen takes it.
void MirrorRecord(xlsUpdateRecord* record, int32_t width) {
  auto flip = [width](KrRect* r) {
    if (r->isEmpty()) return;
    const int32_t left = width - r->right;
    r->right = width - r->left;
    r->left = left;
  };
  record->shiftX = -record->shiftX;
  for (xlsScrollBlock& block : record->moved) {
    flip(&block.source);
    block.dx = -block.dx;
  }
  for (KrRect& r : record->inPlace) flip(&r);
  for (KrRect& r : record->exposed) flip(&r);
  flip(&record->stripX);
  flip(&record->stripY);
}

int32_t ScrollingRecordAt(const rclist* list, int32_t index) {
  int32_t at = list->getFrozenRecords();
  while (at < list->count() && list->at(at).index < index) ++at;
  return at;
}

}  // namespace

namespace {

// The chart commands' records join the frame's history: a new chart's as the
// step that takes the object out of its sheet again, a change's as a sheet
// record that keeps the sheet's objects as they were.
constexpr int32_t kNewChartAction = 1100;

void* RecordChartEdit(void* context, uint32_t flags, int32_t action, uint32_t objectId, uint8_t* modifiedBefore) {
  auto* frame = static_cast<xlsFrame*>(context);
  *modifiedBefore = frame->isModified() ? 1 : 0;
  if (action == kNewChartAction) {
    xlsSheet* sheet = frame->getCurrentSheet();
    xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
    xlsSheetObj* object = list != nullptr ? list->findById(objectId) : nullptr;
    if (object == nullptr) return nullptr;
    auto* edit = new (std::nothrow) xlsObjInsertEdit(frame->getBook(), object);
    if (edit == nullptr || frame->addEdit(edit) != 1) return nullptr;
    return static_cast<void*>(static_cast<xlsAbstractUndoableEdit*>(edit));
  }
  return static_cast<void*>(frame->recordEdit(flags | xlsSSUndoableEdit::kWithObjects, static_cast<uint32_t>(action)));
}

void RetractChartEdit(void* context, void* entry, uint8_t modifiedBefore) {
  auto* frame = static_cast<xlsFrame*>(context);
  xlsSUndoManager* undo = frame->getUndoManager();
  if (undo == nullptr) return;
  // A sheet record sits in the history inside its adaptor.
  const int32_t removed = undo->removeIf([entry](xlsAbstractUndoableEdit* edit) {
    return static_cast<void*>(edit) == entry || static_cast<void*>(xlsWndUndoableEdit::sheetRecordOf(edit)) == entry;
  });
  if (removed > 0) frame->setModified(modifiedBefore != 0);
}

}  // namespace

xlsFrame::xlsFrame()
    : m_pListener(std::make_unique<xlsFrameListener>(this)), m_pGraphicsHolder(std::make_unique<xlsGraphicsHolder>()) {
  xlsChartEditSink sink;
  sink.context = this;
  sink.record = &RecordChartEdit;
  sink.retract = &RetractChartEdit;
  m_charts.setEditSink(sink);
  // The model's registries make their services through the frame.
  xlsInstallServiceFactory();
}

xlsFrame::~xlsFrame() { close(); }

void xlsFrame::createListeners() {
  m_pListener = std::make_unique<xlsFrameListener>(this);
  m_pTextBuffer = std::make_unique<xlsTextBuffer>();
}

void xlsFrame::attachPageObject(void* object, void (*release)(void*)) {
  if (m_pPageObject != nullptr && m_pPageObject != object && m_pReleasePage != nullptr)
    m_pReleasePage(m_pPageObject);
  m_pPageObject = object;
  m_pReleasePage = release;
}

xlsBook* xlsFrame::getBook() const {
  return m_pBiff != nullptr ? static_cast<xlsBook*>(m_pBiff) : static_cast<xlsBook*>(m_pBook);
}

void xlsFrame::readSheetOf(int32_t index) {
  xlsBook* book = getBook();
  if (book == nullptr) return;
  // The memory manager may release older sheets first, and queues this one.
  book->getMemoryManager()->loadSheet(index, [&]() -> int32_t {
    if (m_pBiff != nullptr) return m_pBiff->readSheet(index);
    return m_pBook->ReadXlsxPage(index);
  });
  restoreAutoFilterOf(index);
}

xlsSheetActivation xlsFrame::activation() const {
  xlsSheetActivation a;
  // The workbook's loader asked for a recalculation (a file saved without
  // recalculating): it is done once the sheet on view is read.
  const xlsBook* book = getBook();
  a.recalc = book != nullptr && book->isRecalcRequested() && isCurrentPageRead() ? 1 : 0;
  return a;
}

int32_t xlsFrame::recalculate() {
  xlsBook* book = getBook();
  if (book == nullptr) return 0;
  book->clearRecalcRequest();
  if (m_viewState.recalcCount < INT32_MAX) ++m_viewState.recalcCount;
  // Asked for (by the host, or by a file saved without recalculating):
  // every formula is computed, not only those whose precedents changed.
  if (book->getBookSet() != nullptr) {
    if (xlsFormulaContext* fc = book->getBookSet()->peekFormulaContext()) fc->workbookChanged(book);
  }
  book->recalculate(false);
  return 1;
}

int32_t xlsFrame::openXls(const char* path, int32_t* status) {
  m_pBiff = new (std::nothrow) xlsBiffBook(nullptr);
  if (m_pBiff == nullptr) {
    *status = -1;
    return 0;
  }
  m_path = path;
  if (m_pBiff->open(KrString(path), status) != 1) {
    close();
    return 0;
  }
  m_read.assign(static_cast<size_t>(getVisibleSheetCount()), 0);
  m_bLoadStopped = false;
  // The compound file's summary information goes to the current sheet; a
  // missing or damaged property set changes nothing of the load.
  if (KrStorage* storage = KrStorage::openDocument(KrString(path))) {
    OlePropertySet properties;
    properties.setWorkbookRules(true);
    properties.open(storage);
    delete storage;
  }
  m_nSummarySheet = getCurrentSheetIndex();
  openDocWindow();
  *status = 1;
  return 1;
}

int32_t xlsFrame::openXlsDocument(const char* path, int32_t* status) {
  int32_t local = 1;
  if (status == nullptr) status = &local;
  close();
  shPivotTableEventProcessor::resetOnOpen();
  xlsClipboard::resetOnOpen();
  *status = -4;
  if (path == nullptr || *path == 0) return 0;
  XlsFileSource probe;
  uint8_t head[8] = {0};
  if (!probe.open(KrString(path)) || !probe.readAt(0, head, 8) || !XlsCfbFile::isSignature(head, 8)) return 0;
  XlsCfbFile cfb(&probe);
  XlsCfbEntry entry;
  if (!cfb.isValid() || !(cfb.findEntry("Workbook", &entry) || cfb.findEntry("Book", &entry))) return 0;
  probe.close();
  return openXls(path, status);
}

int32_t xlsFrame::newXlsDocument(const char* path) {
  close();
  if (path == nullptr) return 0;
  m_pBiff = new (std::nothrow) xlsBiffBook(nullptr);
  if (m_pBiff == nullptr) return 0;
  m_pBiff->reset(true);
  m_path = path;
  m_bUnread = true;
  m_read.assign(static_cast<size_t>(getVisibleSheetCount()), 0);
  m_bLoadStopped = false;
  openDocWindow();
  return 1;
}

void xlsFrame::close() {
  attachPageObject(nullptr, nullptr);
  m_pFind.reset();  // it points at the sheets
  m_pPrintHelper.reset();
  // The window borrows the workbook: it goes first (and the touch items
  // made for its controller before it).
  m_pTouch.reset();
  m_pObjectGesture.reset();
  m_pPenStroke.reset();
  if (m_nDrawMode == kPenDrawMode) m_nDrawMode = 0;
  m_formulaRanges.close();  // it borrows the window's editor
  m_pFormulaPick.reset();   // made for the window's controller
  m_pFormulaHandle.reset();
  m_pDocWindow.reset();
  if (m_pUndo != nullptr) m_pUndo->clear();
  m_hiddenRead.clear();
  m_bHiddenSheetsRead = false;
  m_nExtractSheet = m_nExtractRow = 0;
  m_charts.reset();
  m_viewState = xlsFrameViewState();
  m_followedCell = FollowedCell();
  shPivotTableEventProcessor::onBookUnload(m_pBook);
  delete m_pBook;
  m_pBook = nullptr;
  delete m_pBiff;
  m_pBiff = nullptr;
  m_path.clear();
  m_bUnread = false;
  m_bLoadStopped = false;
  m_read.clear();
  m_nCurrentPage = 0;
}

int32_t xlsFrame::openDocument(const char* path, int32_t* status) {
  int32_t local = 1;
  if (status == nullptr) status = &local;
  close();
  shPivotTableEventProcessor::resetOnOpen();
  xlsClipboard::resetOnOpen();
  if (path == nullptr || *path == 0) {
    *status = -1;
    return 0;
  }
  {
    // A compound file holding a workbook stream is an XLS workbook.
    XlsFileSource probe;
    uint8_t head[8] = {0};
    if (probe.open(KrString(path)) && probe.readAt(0, head, 8) && XlsCfbFile::isSignature(head, 8)) {
      XlsCfbFile cfb(&probe);
      XlsCfbEntry entry;
      if (cfb.isValid() && (cfb.findEntry("Workbook", &entry) || cfb.findEntry("Book", &entry))) {
        probe.close();
        return openXls(path, status);
      }
    }
  }
  xlsxBook* book = readPackageBook(path, status);
  if (book == nullptr) return 0;
  attachPackageBook(book, path);
  // In read-scrap mode the workbook is the host's scrap: it becomes the
  // clipboard's copy as well.
  if (xlsClipboard::isReadScrap() != 0) xlsClipboard::readScrap(KrString(path));
  *status = 1;
  return 1;
}

xlsxBook* xlsFrame::readPackageBook(const char* path, int32_t* status) {
  int32_t local = 1;
  if (status == nullptr) status = &local;
  std::unique_ptr<xlsxBook> book(new (std::nothrow) xlsxBook(nullptr));
  if (book == nullptr || path == nullptr) {
    *status = -1;
    return nullptr;
  }
  const KrString name(path);
  if (!book->package().open(name)) {
    // Not a package: an encrypted one is a compound file holding it.
    *status = -4;
    if (KrStorage* storage = KrStorage::openDocument(name)) {
      if (storage->openStream("EncryptedPackage") != nullptr) {
        *status = KrOffCrypt::openEncryptedPackage(storage, &book->package()) ? 1 : DecryptionStatus();
      }
      delete storage;
    }
    if (*status != 1) return nullptr;
  }
  if (book->ReadWorkbook() != 1 || book->getVisibleCount() < 1) {
    // A package without a readable workbook part is no workbook.
    *status = book->tooManySheets() ? -1 : -4;
    return nullptr;
  }
  *status = 1;
  return book.release();
}

void xlsFrame::attachPackageBook(xlsxBook* book, const char* path) {
  close();
  if (book == nullptr) return;
  m_pBook = book;
  m_path = path != nullptr ? path : "";
  m_read.assign(static_cast<size_t>(getVisibleSheetCount()), 0);
  m_bLoadStopped = false;
  {
    // The package's core and extended properties go to the current sheet
    // (a package without them keeps an empty record).
    DocAppReader properties;
    properties.read(&m_pBook->package());
  }
  m_nSummarySheet = getCurrentSheetIndex();
  openDocWindow();
}

bool xlsFrame::openChartWorkbook(uint8_t* bytes, uint32_t size) {
  std::unique_ptr<xlsxBook> book(new (std::nothrow) xlsxBook(nullptr));
  if (book == nullptr) {
    KrFree(bytes);
    return false;
  }
  book->embeddedChartMode = 1;
  if (!book->package().openOwnedMemory(bytes, size) || book->ReadWorkbook() != 1 || book->getVisibleCount() < 1)
    return false;
  attachPackageBook(book.release(), "");
  const int32_t index = getCurrentSheetIndex();
  xlsSheet* sheet = index >= 0 ? m_pBook->getSheet(index) : nullptr;
  if (sheet != nullptr) {
    m_pBook->ReadXlsxPage(index);
    sheet->setLoadState(1);
    if (!m_read.empty()) m_read[0] = 1;
  }
  return true;
}

int32_t xlsFrame::nearestUnreadSheet() const {
  const int32_t n = static_cast<int32_t>(m_read.size());
  const int32_t current = m_nCurrentPage >= 1 && m_nCurrentPage <= n ? m_nCurrentPage - 1 : 0;
  for (int32_t d = 0; d < n; ++d) {
    for (int32_t page : {current + d, current - d}) {
      if (page >= 0 && page < n && m_read[static_cast<size_t>(page)] == 0) return getSheetOfPage(page + 1);
    }
  }
  return -1;
}

int32_t xlsFrame::readNextSheet() {
  // The unread page nearest to the one on view goes first.
  const int32_t nearest = nearestUnreadSheet();
  for (size_t i = 0; i < m_read.size() && nearest >= 0; ++i) {
    if (m_read[i] != 0 || getSheetOfPage(static_cast<int32_t>(i) + 1) != nearest) continue;
    m_read[i] = 1;
    const int32_t index = nearest;
    readSheetOf(index);
    xlsSheet* sheet = getBook()->getSheet(index);
    noteSheetRead(index);
    return 1;
  }
  return 0;
}

bool xlsFrame::isAllVisibleSheetsRead() const {
  for (uint8_t r : m_read) {
    if (r == 0) return false;
  }
  return true;
}

xlsPrintHelper* xlsFrame::getPrintHelper() {
  if (m_pPrintHelper == nullptr) m_pPrintHelper.reset(new (std::nothrow) xlsPrintHelper());
  return m_pPrintHelper.get();
}

int32_t xlsFrame::getVisibleSheetCount() const {
  return getBook() == nullptr ? 0 : getBook()->getVisibleCount();
}

xlsSheet* xlsFrame::getCurrentSheet() const {
  const int32_t page = m_nCurrentPage >= 1 ? m_nCurrentPage : 1;
  const int32_t index = getSheetOfPage(page);
  return index >= 0 ? getBook()->getSheet(index) : nullptr;
}

int32_t xlsFrame::getSheetOfPage(int32_t page) const {
  if (getBook() == nullptr || page < 1 || page > getVisibleSheetCount()) return -1;
  return getBook()->getVisibleAt(page - 1);
}

int32_t xlsFrame::readPageSheet(int32_t page) {
  const int32_t index = getSheetOfPage(page);
  xlsSheet* sheet = index >= 0 && getBook() != nullptr ? getBook()->getSheet(index) : nullptr;
  if (sheet == nullptr || page < 1 || static_cast<size_t>(page) > m_read.size()) return -1;
  // A sheet that cannot be read (too deep, too large) shows as an empty grid.
  xlsSheetMemoryManager* memory = getBook()->getMemoryManager();
  // A sheet released under memory pressure is read again when it is shown.
  if (m_read[static_cast<size_t>(page - 1)] == 0 || (sheet->loaded == 0 && memory->isReleased(index))) {
    readSheetOf(index);
    m_read[static_cast<size_t>(page - 1)] = 1;
    noteSheetRead(index);
  }
  return index;
}

int32_t xlsFrame::readPage(int32_t page, SheetPageRequest* request) {
  if (request == nullptr) return 0;
  request->pageCount = getVisibleSheetCount();
  if (page > request->pageCount) page = 1;
  const int32_t index = readPageSheet(page);
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  if (sheet == nullptr) {
    request->status = -1;
    return 0;
  }
  xlsSheetMemoryManager* memory = getBook()->getMemoryManager();
  if (m_nCurrentPage != page) {
    memory->release(xlsSheetMemoryManager::kEventActivated, index);
    m_nCurrentPage = page;
    if (m_pDocWindow != nullptr) m_pDocWindow->getSheetView()->setActiveSheetIndex(index);
  }
  request->sheetIndex = index;
  xlsPainter::applyPendingRowHeights(getBook(), sheet);
  request->area = xlsPainter::pageArea(sheet);
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  request->widthTwips = SaturateTwips(
      xlsPainter::areaWidthTwips(sheet, request->area) +
      (rowHeadings ? xlsPainter::printBandWidthTwips(sheet, request->area) : 0));
  request->heightTwips = SaturateTwips(xlsPainter::areaHeightTwips(sheet, request->area) +
                                       (colHeadings ? xlsPainter::printBandHeightTwips(sheet) : 0));
  const PageMargins m = MarginsOf(sheet);
  int32_t paperW = 0, paperH = 0;
  sheet->getPageSetup()->pageSize(&paperW, &paperH);
  request->marginLeftTwips = m.left;
  request->marginTopTwips = m.top;
  request->pageWidthTwips =
      std::max(paperW, SaturateTwips(int64_t{request->widthTwips} + m.left + m.right));
  request->pageHeightTwips =
      std::max(paperH, SaturateTwips(int64_t{request->heightTwips} + m.top + m.bottom));
  request->status = 1;
  return 1;
}

// The painter on a sheet at a device and zoom, with the sheet's headings;
// dx, dy: where the cells start after the page's left and top margins.
void xlsFrame::preparePainter(xlsSheet* sheet, int32_t dpiX, int32_t dpiY, int32_t zoom, int64_t* dx,
                              int64_t* dy) {
  m_overlayRects.clear();
  // Rows edits left to follow their contents are measured first.
  xlsPainter::applyPendingRowHeights(getBook(), sheet);
  m_pPaintedSheet = sheet;
  m_painter.attach(getBook(), sheet);
  m_painter.setDevice(dpiX, dpiY, zoom);
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  m_painter.setHeadings(rowHeadings, colHeadings);
  const PageMargins m = MarginsOf(sheet);
  *dx = rclist::twipsToPx(m.left, m_painter.getResX());
  *dy = rclist::twipsToPx(m.top, m_painter.getResY());
}

void xlsFrame::setRowOverlays(bool on) {
  m_bRowOverlays = on;
  if (on) {
    m_painter.setOverlayNote([this](const KrRect& rect) { noteOverlayRect(rect); });
  } else {
    m_painter.setOverlayNote(nullptr);
    m_overlayRects.clear();
  }
}

void xlsFrame::noteOverlayRect(const KrRect& rect) {
  if (!m_bRowOverlays || m_overlayRects.size() >= kMaxOverlayRects) return;
  m_overlayRects.push_back(rect);
}

int32_t xlsFrame::paintPage(int32_t page, KrPainter* painter, int32_t dpiX, int32_t dpiY,
                            int32_t zoom, int32_t x, int32_t y, const KrRect* clip) {
  const int32_t index = getSheetOfPage(page);
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  if (sheet == nullptr || painter == nullptr) return 0;
  int64_t dx = 0, dy = 0;
  preparePainter(sheet, dpiX, dpiY, zoom, &dx, &dy);
  const bool painted = m_painter.paint(painter, xlsPainter::pageArea(sheet), static_cast<int32_t>(x + dx),
                                       static_cast<int32_t>(y + dy), clip);
  if (painted) paintHeaderFooter(page, sheet, painter, x, y, clip);
  return painted ? 1 : 0;
}

void xlsFrame::paintHeaderFooter(int32_t page, xlsSheet* sheet, KrPainter* painter, int32_t x, int32_t y,
                                 const KrRect* clip) {
  // The page as readPage sizes it, in the painter's pixels.
  SheetPageRequest request;
  const xlsRange area = xlsPainter::pageArea(sheet);
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  const int64_t cellsW = xlsPainter::areaWidthTwips(sheet, area) +
                         (rowHeadings ? xlsPainter::printBandWidthTwips(sheet, area) : 0);
  const int64_t cellsH =
      xlsPainter::areaHeightTwips(sheet, area) + (colHeadings ? xlsPainter::printBandHeightTwips(sheet) : 0);
  const PageMargins m = MarginsOf(sheet);
  int32_t paperW = 0, paperH = 0;
  sheet->getPageSetup()->pageSize(&paperW, &paperH);
  const int32_t w = std::max(paperW, SaturateTwips(cellsW + m.left + m.right));
  const int32_t h = std::max(paperH, SaturateTwips(cellsH + m.top + m.bottom));
  xlsHeaderFooter::Fields fields;
  fields.sheetName = sheet->getName();
  const std::string& path = getDocumentPath();
  const size_t slash = path.find_last_of('/');
  fields.fileName = KrString::fromCodePage(65001, (slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
  fields.folder = KrString::fromCodePage(65001, slash == std::string::npos ? "" : path.substr(0, slash + 1).c_str());
  const xlsPageSetup* setup = sheet->getPageSetup();
  fields.page = setup->m_bAutoFirstPage != 0 ? 1 : setup->m_nFirstPage;
  (void)page;
  const KrRect saved = painter->getClipRect();
  if (clip != nullptr) painter->setClipRect(clip);
  xlsHeaderFooter::paint(painter, getBook(), setup, fields, x, y,
                         static_cast<int32_t>(rclist::twipsToPx(w, m_painter.getResX())),
                         static_cast<int32_t>(rclist::twipsToPx(h, m_painter.getResY())), m_painter.getResX(),
                         m_painter.getResY());
  painter->setClipRect(saved.isNull() ? nullptr : &saved);
}

int32_t xlsFrame::paintScreen(int32_t page, KrPainter* painter, int32_t dpiX, int32_t dpiY, int32_t zoom,
                              int32_t scrollX, int32_t scrollY, const KrRect* clip) {
  // While drawing by hand the screen under the drawing is put back and
  // the drawing so far goes over it.
  m_drawPaintKey = {page, dpiX, dpiY, zoom, scrollX, scrollY};
  if (clip == nullptr && restoreDrawingSnapshot(painter)) {
    paintDrawingPreview(painter);
    return 1;
  }
  // The selection (when the frame paints it) and a running object
  // gesture's picture show over the screen, outside the picture kept for
  // scrolling.
  struct Feedback {
    xlsFrame* frame;
    KrPainter* painter;
    const KrRect* clip;
    ~Feedback() {
      frame->paintSelection(painter, clip);
      frame->paintObjectFeedback(painter);
      frame->paintDrawingPreview(painter);
    }
  } feedback{this, painter, clip};
  const int32_t index = getSheetOfPage(page);
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  const xlsSheetWindow* window = sheet != nullptr ? sheet->peekWindow() : nullptr;
  KrDib* target = painter != nullptr ? painter->m_pTarget : nullptr;
  const bool frozen = window != nullptr && (window->getFrozenRows() > 0 || window->getFrozenCols() > 0);
  // The whole screen is painted clipped to it: the cells off it draw
  // nothing.
  KrRect screen;
  if (clip == nullptr && target != nullptr) {
    int32_t w = 0, h = 0;
    target->size(&w, &h);
    screen = KrRect(0, 0, w, h);
  }
  const KrRect* area = clip != nullptr ? clip : target != nullptr ? &screen : nullptr;
  // A part of the screen and a screen that keeps no picture are painted
  // as they stand.
  if (!m_painter.keepsScreen() || clip != nullptr || target == nullptr || sheet == nullptr ||
      m_painter.updateRecord().isBitmapPass()) {
    return paintScreenArea(page, painter, dpiX, dpiY, zoom, scrollX, scrollY, area);
  }
  xlsScrollPicture::Key key;
  key.sheet = sheet;
  key.page = page;
  key.dpiX = dpiX;
  key.dpiY = dpiY;
  key.zoom = zoom;
  target->size(&key.width, &key.height);
  key.changes = getBook()->modificationCounter;
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  uint32_t fold = (rowHeadings ? 1u : 0u) | (colHeadings ? 2u : 0u);
  if (window != nullptr) {
    const int32_t fields[] = {window->getZoom(),          window->getFrozenFirstRow(), window->getFrozenRows(),
                              window->getFrozenFirstCol(), window->getFrozenCols(),     window->getMaxRow(),
                              window->getMaxCol(),         window->isShowGrid() ? 1 : 0, window->isShowZeros() ? 1 : 0,
                              window->isShowFormulas() ? 1 : 0, window->isRightToLeft() ? 1 : 0};
    for (int32_t v : fields) fold = fold * 1000003u + static_cast<uint32_t>(v);
  }
  key.settings = fold;
  const PageMargins m = MarginsOf(sheet);
  xlsScrollAxis ax, ay;
  ax.scroll = scrollX;
  ay.scroll = scrollY;
  ax.frozen = ay.frozen = frozen;
  // A right-to-left sheet's screen is its left-to-right one mirrored
  // across the screen: its picture is planned as that one's, and the plan
  // mirrored.
  const bool flip = window != nullptr && window->isRightToLeft();
  // The margins at the resolution the paint uses.
  m_painter.setDevice(dpiX, dpiY, zoom);
  ax.margin = static_cast<int32_t>(std::min<int64_t>(rclist::twipsToPx(m.left, m_painter.getResX()), INT32_MAX));
  ay.margin = static_cast<int32_t>(std::min<int64_t>(rclist::twipsToPx(m.top, m_painter.getResY()), INT32_MAX));
  xlsScrollPicture& picture = m_painter.screenPicture();
  xlsUpdateRecord& record = m_painter.updateRecord();
  int32_t result = 1;
  // An object drawn across the frozen boundary last time stays where it
  // is while the cells beside it move: that screen is painted whole.
  const bool crossing = m_painter.drewCrossingObject();
  m_painter.clearCrossingMark();
  const bool planned = !crossing && picture.plan(key, ax, ay, &record);
  if (planned && flip) MirrorRecord(&record, key.width);
  if (planned && picture.copyMovedAreas(record, target)) {
    // Only the uncovered strips are painted, each over the white a whole
    // screen starts from.
    const KrRect saved = painter->getClipRect();
    for (const KrRect& strip : record.exposed) {
      painter->setClipRect(&strip);
      painter->fillSolidRect(strip.left, strip.top, strip.right, strip.bottom, xlsPainter::kCellColour);
      if (paintScreenArea(page, painter, dpiX, dpiY, zoom, scrollX, scrollY, &strip) == 0) result = 0;
    }
    painter->setClipRect(saved.isNull() ? nullptr : &saved);
  } else {
    record.reset();
    result = paintScreenArea(page, painter, dpiX, dpiY, zoom, scrollX, scrollY, area);
  }
  const bool painted = record.fullRepaint || !record.exposed.empty();
  m_painter.finishScreenStep();
  // Nothing moved: the kept picture is the screen already (and the
  // painter's layout may be another paint's); the selection painted over
  // the last one goes with it.
  if (!painted) {
    if (m_bPaintSelection != 0) picture.restore(target);
    return result;
  }
  // The fixed parts end where the layout of this paint put them. On an
  // axis without a frozen part the grid line along the cells' edge stays
  // while the cells drawn over it move: that pixel is painted every step.
  const rclist* cols = m_painter.layoutOf(false);
  const rclist* rows = m_painter.layoutOf(true);
  // (Mirrored, read from the screen's right edge: the list runs from 0 to
  // where its cells end, and its frozen end stands as laid.)
  const int32_t cellsX = flip ? key.width - cols->getEndPx() + cols->getStartPx() : cols->getStartPx();
  ax.fixedEnd = flip ? cellsX + cols->getFrozenEndPx() - cols->getStartPx() : cols->getFrozenEndPx();
  ay.fixedEnd = rows->getFrozenEndPx();
  ax.edge = cols->hasFrozen() ? 0 : 1;
  ay.edge = rows->hasFrozen() ? 0 : 1;
  ax.hasFrozen = cols->hasFrozen();
  ay.hasFrozen = rows->hasFrozen();
  // The bands before the cells: where the cells start less where the
  // page (or, past its margin, the screen) starts.
  if (frozen) {
    ax.band = std::max(0, cellsX - std::max(ax.margin - ax.scroll, 0));
    ay.band = std::max(0, rows->getStartPx() - std::max(ay.margin - ay.scroll, 0));
  }
  if (result == 0 || !picture.keep(target, key, ax, ay)) picture.invalidate();
  return result;
}

bool xlsFrame::startViewScrolling(int32_t dpiX, int32_t dpiY, int32_t zoom) {
  xlsSheetView* view = getSheetView();
  if (view == nullptr) return false;
  m_painter.setDevice(dpiX, dpiY, zoom);
  view->setPixelScrolling(m_painter.getResX(), m_painter.getResY());
  return true;
}

void xlsFrame::getViewScroll(int32_t page, int32_t dpiX, int32_t dpiY, int32_t zoom, int32_t* scrollX,
                             int32_t* scrollY) {
  *scrollX = *scrollY = 0;
  xlsSheetView* view = getSheetView();
  const int32_t index = getSheetOfPage(page);
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  if (view == nullptr || sheet == nullptr || view->getSheet() != sheet) return;
  m_painter.setDevice(dpiX, dpiY, zoom);
  const PageMargins m = MarginsOf(sheet);
  // Scrolled at all, the screen starts past the page margin: the frozen
  // part (or the first index) at its top left.
  const int64_t x = rclist::twipsToPx(m.left, m_painter.getResX()) + view->getScrollPixels(false);
  const int64_t y = rclist::twipsToPx(m.top, m_painter.getResY()) + view->getScrollPixels(true);
  *scrollX = static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX / 2));
  *scrollY = static_cast<int32_t>(std::min<int64_t>(y, INT32_MAX / 2));
}

int32_t xlsFrame::onScrollBar(xlsHostView* screen, int32_t bar, int32_t code, int32_t position) {
  xlsSheetView* view = getSheetView();
  xlsSheetWindow* settings = view != nullptr && view->getSheet() != nullptr ? view->getSettings() : nullptr;
  const int32_t index = screen != nullptr ? getSheetOfPage(screen->page) : -1;
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  if (settings == nullptr || sheet == nullptr || sheet != view->getSheet() || !takeScreenPosition(*screen))
    return 0;
  // The sheet view moves on from where the screen stands.
  const int32_t row = settings->getFirstRow(), col = settings->getFirstCol();
  // A page on or back is the screen's page: the line after the last one
  // wholly on it, or the first line of the lines before that fill it.
  const bool rows = bar == 0;
  int32_t width = 0, height = 0;
  screenSizeOf(*screen, &width, &height);
  const int32_t extent = rows ? (m_viewState.viewHeight > 0 ? m_viewState.viewHeight : height)
                              : (m_viewState.viewWidth > 0 ? m_viewState.viewWidth : width);
  if ((code == 3 || code == 4) && (bar == 0 || bar == 1) && extent > 0) {
    const rclist* list = m_painter.layoutOf(rows);
    const int32_t first = rows ? row : col;
    // Left to right (a right-to-left sheet's columns from its right edge).
    const int64_t both = int64_t{list->getStartPx()} + list->getEndPx();
    auto endOf = [&](int32_t i) { return list->isMirrored() ? both - list->at(i).startPx : int64_t{list->at(i).endPx}; };
    const int64_t far = list->isMirrored() ? both - (int64_t{width} - extent) : extent;
    const int32_t at = ScrollingRecordAt(list, first);
    int32_t target = first;
    if (code == 4) {
      int32_t last = at;
      while (last + 1 < list->count() && endOf(last + 1) <= far) ++last;
      target = std::max(first + 1, last < list->count() ? list->at(last).index + 1 : first + 1);
    } else {
      // The lines before the first one that fill the screen, by the walk
      // of the sheet's sizes (the screen lays none of them).
      const xlsSheetWindow* window = sheet->peekWindow();
      const int32_t frozen = window == nullptr ? 0 : rows ? window->getFrozenRows() : window->getFrozenCols();
      const int32_t anchor = frozen > 0 ? list->getFirstScrollIndex() : 0;
      ScreenLine line;
      const int64_t room = screenLineOf(sheet, *screen, rows, first, &line) ? int64_t{extent} - std::max<int64_t>(line.edge, 0)
                                                                           : 0;
      const int64_t to = m_painter.walkOffset(rows, anchor, first);
      const int64_t from = to - room;
      int32_t t = m_painter.indexAtWalk(rows, anchor, std::max<int64_t>(from, 0));
      if (m_painter.walkOffset(rows, anchor, t) < from)
        t = m_painter.indexAtWalk(rows, anchor, m_painter.walkOffset(rows, anchor, t + 1));
      target = room > 0 && t < first ? t : first - 1;
    }
    code = 601;
    position = target;
  }
  const int32_t moved = onScrollBar(bar, code, position);
  if (moved != 0) {
    keepScreenScroll();
    showViewPosition(screen);
  }
  return moved;
}

bool xlsFrame::takeScreenPosition(const xlsHostView& screen) {
  xlsSheetView* view = getSheetView();
  xlsSheetWindow* settings = view != nullptr && view->getSheet() != nullptr ? view->getSettings() : nullptr;
  const int32_t index = getBook() != nullptr ? getSheetOfPage(screen.page) : -1;
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  if (settings == nullptr || sheet == nullptr || sheet != view->getSheet() || layoutForView(screen) != 1)
    return false;
  const int32_t row = getScreenIndex(1, true), col = getScreenIndex(0, true);
  if (row >= 0) settings->setFirstRow(row);
  if (col >= 0) settings->setFirstCol(col);
  view->resetScrollOffset(true);
  view->resetScrollOffset(false);
  return true;
}

bool xlsFrame::showViewPosition(xlsHostView* screen) {
  xlsSheetView* view = getSheetView();
  xlsSheetWindow* settings = view != nullptr && view->getSheet() != nullptr ? view->getSettings() : nullptr;
  const int32_t index = screen != nullptr && getBook() != nullptr ? getSheetOfPage(screen->page) : -1;
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  if (settings == nullptr || sheet == nullptr || sheet != view->getSheet()) return false;
  const PageMargins m = MarginsOf(sheet);
  auto scrollTo = [&](bool rowsAxis, int32_t first, int64_t margin, int32_t kept) {
    xlsHostView origin = *screen;
    origin.scrollX = origin.scrollY = 0;
    ScreenLine line;
    if (!screenLineOf(sheet, origin, rowsAxis, first, &line)) return kept;
    if (line.first) return 0;
    // A hidden first line shows the next one shown, which starts there.
    return static_cast<int32_t>(std::clamp<int64_t>(margin + line.start - line.edge, 0, INT32_MAX / 2));
  };
  const xlsSheetWindow* window = sheet->peekWindow();
  const bool panes = window != nullptr && (window->getFrozenRows() > 0 || window->getFrozenCols() > 0);
  m_painter.setDevice(screen->dpiX, screen->dpiY, screen->zoom);
  const int64_t marginY = panes ? rclist::twipsToPx(m.top, m_painter.getResY()) : 0;
  const int64_t marginX = panes ? rclist::twipsToPx(m.left, m_painter.getResX()) : 0;
  screen->scrollY = scrollTo(true, settings->getFirstRow(), marginY, screen->scrollY);
  screen->scrollX = scrollTo(false, settings->getFirstCol(), marginX, screen->scrollX);
  layoutForView(*screen);
  return true;
}

bool xlsFrame::followActiveCell(xlsHostView* screen, int32_t width, int32_t height) {
  if (screen == nullptr || width <= 0 || height <= 0 || getBook() == nullptr) return false;
  const int32_t index = getSheetOfPage(screen->page);
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  const xlsSelection* selection = getSelection();
  if (sheet == nullptr || selection == nullptr || sheet != getCurrentSheet()) return false;
  const xlsCellPosition cell = selection->getActiveCell();
  const bool shown = m_followedCell.sheet == sheet;
  if (shown && m_followedCell.row == cell.row && m_followedCell.col == cell.col) return false;
  m_followedCell = {sheet, cell.row, cell.col};
  if (!shown) return false;
  xlsHostView view = *screen;
  view.width = width;
  view.height = height;
  // The nearest scroll that puts the line wholly between the scrolling
  // part's edge and the screen's; the first line of all goes back to the
  // page's own origin, with its margin. A frozen line is always shown. A
  // right-to-left sheet's columns are measured from its right edge.
  auto follow = [&](bool rows, int32_t line, int32_t extent, int32_t scroll) {
    ScreenLine l;
    if (!screenLineOf(sheet, view, rows, line, &l) || l.end <= l.start) return scroll;
    int64_t shift = 0;
    if (l.start < l.edge) {
      shift = l.first ? -int64_t{scroll} : l.start - l.edge;
    } else if (l.end > extent) {
      shift = std::min<int64_t>(l.end - extent, l.start - l.edge);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{scroll} + shift, 0, INT32_MAX / 2));
  };
  const int32_t y = follow(true, cell.row, height, screen->scrollY);
  const int32_t x = follow(false, cell.col, width, screen->scrollX);
  if (x == screen->scrollX && y == screen->scrollY) return false;
  screen->scrollX = view.scrollX = x;
  screen->scrollY = view.scrollY = y;
  layoutForView(view);
  return true;
}

void xlsFrame::keepScreenScroll() {
  const xlsSheet* sheet = getCurrentSheet();
  const xlsSelection* selection = getSelection();
  if (sheet == nullptr || selection == nullptr) return;
  const xlsCellPosition cell = selection->getActiveCell();
  m_followedCell = {sheet, cell.row, cell.col};
}

int32_t xlsFrame::paintViewScreen(int32_t page, KrPainter* painter, int32_t dpiX, int32_t dpiY, int32_t zoom) {
  xlsSheetView* view = getSheetView();
  if (view == nullptr) return 0;
  int32_t x = 0, y = 0;
  getViewScroll(page, dpiX, dpiY, zoom, &x, &y);
  return paintScreen(page, painter, dpiX, dpiY, zoom, x, y, nullptr);
}

int32_t xlsFrame::paintScreenArea(int32_t page, KrPainter* painter, int32_t dpiX, int32_t dpiY, int32_t zoom,
                              int32_t scrollX, int32_t scrollY, const KrRect* clip) {
  const int32_t index = getSheetOfPage(page);
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  if (sheet == nullptr || painter == nullptr) return 0;
  // The screen is the target painted into.
  xlsHostView view;
  view.page = page;
  view.dpiX = dpiX;
  view.dpiY = dpiY;
  view.zoom = zoom;
  view.scrollX = scrollX;
  view.scrollY = scrollY;
  if (painter->m_pTarget != nullptr) painter->m_pTarget->size(&view.width, &view.height);
  ScreenArea screen;
  if (!screenAreaOf(sheet, view, clip, &screen)) return 0;
  if (screen.panes) {
    screen.origin.screen = &screen.place;
    return m_painter.paintPanes(painter, screen.area, screen.x, screen.y, clip, screen.origin) ? 1 : 0;
  }
  return m_painter.paint(painter, screen.area, screen.x, screen.y, clip, &screen.place) ? 1 : 0;
}

void xlsFrame::openDocWindow() {
  m_pTouch.reset();
  m_formulaRanges.close();
  m_pFormulaPick.reset();
  m_pFormulaHandle.reset();
  m_pDocWindow = std::make_unique<xlsDocWindow>(0, getBook(), true);
  // The window shows the first page's sheet until a page is opened.
  m_pDocWindow->getSheetView()->setActiveSheetIndex(getSheetOfPage(1));
  // Every document starts with its own history of 10 edits.
  if (m_pUndo != nullptr) m_pUndo->clear();
  setUndoLimit(10);
}

xlsSheetView* xlsFrame::getSheetView() const {
  return m_pDocWindow != nullptr ? m_pDocWindow->getSheetView() : nullptr;
}

int32_t xlsFrame::getViewMode() const {
  const xlsSheetView* view = getSheetView();
  return view != nullptr ? view->getState() : 0;
}

void xlsFrame::resyncView() {
  if (xlsSheetView* view = getSheetView()) view->update();
  m_bViewDirty = false;
}

void xlsFrame::resetMergeLayout() {
  if (xlsSheetView* view = getSheetView()) view->resetMergeLayout();
}

bool xlsFrame::isLayoutBeyond(int32_t isRows, int32_t n) const { return getLayoutIndex(isRows, 0) > n; }

int32_t xlsFrame::getLayoutIndex(int32_t isRows, int32_t wantFirst) const {
  const rclist* list = m_painter.layoutOf(isRows != 0);
  if (list == nullptr || list->count() == 0) return -1;
  return wantFirst != 0 ? list->at(0).index : list->at(list->count() - 1).index;
}

int32_t xlsFrame::getScreenIndex(int32_t isRows, bool scrolling) const {
  const rclist* list = m_painter.layoutOf(isRows != 0);
  if (list == nullptr || list->count() == 0) return -1;
  const int32_t from = scrolling ? list->getFrozenRecords() : 0;
  // The frozen part lies before the screen's edge until the page margin has
  // scrolled away; the scrolling records start at its end. A mirrored list
  // is read from its right edge.
  const int64_t both = int64_t{list->getStartPx()} + list->getEndPx();
  const int64_t edge = scrolling && list->hasFrozen() ? list->getFrozenEndPx() : list->isMirrored() ? list->getStartPx() : 0;
  for (int32_t i = from; i < list->count(); ++i) {
    const int64_t end = list->isMirrored() ? both - list->at(i).startPx : list->at(i).endPx;
    if (end > edge) return list->at(i).index;
  }
  return list->at(list->count() - 1).index;
}

int32_t xlsFrame::setCellSizes(int32_t isRows, int32_t value) {
  xlsSheet* sheet = getActiveSheet();
  const xlsSelection* selection = getSelection();
  if (value < 0) return -1;
  if (sheet == nullptr || selection == nullptr || selection->getRangeCount() == 0) return 0;
  const int32_t size = value;
  // Through the group editor: every selected sheet takes the sizes.
  xlsSelectedSheets group(getSheetView());
  for (int32_t i = 0; i < selection->getRangeCount(); ++i) {
    const xlsRange* r = selection->getRangeAt(i);
    if (isRows != 0) {
      group.setRowHeights(std::max(0, r->row1), std::min(r->row2, xlsLastRow()), size);
    } else {
      group.setColumnWidths(std::max(0, r->col1), std::min(r->col2, xlsLastColumn()), size);
    }
  }
  if (xlsSheetView* view = getSheetView()) view->resetMergeLayout();
  return 1;
}

namespace {

// A format change taking the palette and number formats of its workbook.
class xlsBookFormatChange : public xlsFormatChange {
 public:
  explicit xlsBookFormatChange(xlsBook* book) : book_(book) {}
  xlsPalette* getPalette() override { return book_->getPalette(); }
  xlsNumFormatContext* getNumFormatContext() override { return book_->getNumFormatContext(); }

 private:
  xlsBook* book_;  // borrowed: the frame's workbook outlives the change
};

}  // namespace

xlsFormatChange* xlsFrame::newFormatChange() const {
  xlsBook* book = getBook();
  return book != nullptr ? new xlsBookFormatChange(book) : nullptr;
}

void xlsFrame::refreshLayouts(int32_t colValue, int32_t rowValue) {
  m_painter.relayout(false, colValue);
  m_painter.relayout(true, rowValue);
}

void xlsFrame::setFormulaRangeDrawFlags(const uint8_t* record) {
  if (record == nullptr) return;
  m_bFormulaRangeFrame = record[2];
  m_bFormulaRangeHandles = record[3];
  xlsFormulaRangeState::setDrawSwitches(record[2] != 0, record[3] != 0);
}

void xlsFrame::setFormulaRangeColors(const uint8_t* record) {
  if (record == nullptr) return;
  int32_t rgb[xlsFormulaRangeColors::kCount];
  for (int32_t i = 0; i < xlsFormulaRangeColors::kCount; ++i) {
    const uint8_t* w = record + 4 + 4 * i;
    rgb[i] = static_cast<int32_t>(static_cast<uint32_t>(w[0]) | (static_cast<uint32_t>(w[1]) << 8) |
                                  (static_cast<uint32_t>(w[2]) << 16) | (static_cast<uint32_t>(w[3]) << 24));
  }
  xlsFormulaRangeColors::setFromHost(rgb, xlsFormulaRangeColors::kCount);
}

void xlsFrame::noteSheetRead(int32_t index) {
  if (m_pDocWindow == nullptr) return;
  xlsSheetView* view = m_pDocWindow->getSheetView();
  if (view->getSheet() != nullptr && view->getSheet()->getSheetIndex() == index)
    view->notifyAll(xlsSheetView::kWhatSettings, xlsSheetView::kDetailDropSettings);
}

int32_t xlsFrame::resetView(int32_t width, int32_t height, int32_t kind, int32_t redraw, int32_t keep) {
  // A view that shrinks keeps the active cell in sight.
  if (m_viewState.viewWidth > 0 && m_viewState.viewHeight > 0)
    onViewResize(width, height, m_nResolution > 0 ? m_nResolution : 96, getZoomPercent(), false);
  if (kind == 4) m_painter.dropCaches();
  if (kind != 1) leaveEditing(keep != 0);
  m_viewState.viewWidth = std::max(0, width);
  m_viewState.viewHeight = std::max(0, height);
  m_viewState.viewKind = kind;
  if (redraw != 0) this->redraw(false);
  return 1;
}

void xlsFrame::redraw(bool full) {
  if (full) m_painter.dropCaches();
  if (m_viewState.redrawCount < INT32_MAX) ++m_viewState.redrawCount;
  m_viewState.redrawFull = full ? 1 : 0;
}

int32_t xlsFrame::getPaneExtent(int32_t direction, int32_t frozenEnd, int32_t relayout) {
  const bool rows = direction != 0;
  if (relayout != 0) m_painter.layoutFixedPart(rows);
  const rclist* list = m_painter.layoutOf(rows);
  // The cells start where the heading band ends.
  return frozenEnd != 0 ? list->getFrozenEndPx() : list->getStartPx();
}

void xlsFrame::setPaneViewSize(int32_t width, int32_t height) {
  m_viewState.paneWidth = std::max(0, width);
  m_viewState.paneHeight = std::max(0, height);
}

void xlsFrame::getLoadedCounts(int32_t* visibleRead, int32_t* allRead, int32_t* hidden) const {
  int32_t visible = 0, hiddenRead = 0;
  for (uint8_t r : m_read) visible += r != 0 ? 1 : 0;
  for (uint8_t r : m_hiddenRead) hiddenRead += r != 0 ? 1 : 0;
  const xlsBook* book = getBook();
  const int32_t count = book != nullptr ? book->getCount() : 0;
  if (visibleRead != nullptr) *visibleRead = visible;
  if (allRead != nullptr) *allRead = visible + hiddenRead;
  if (hidden != nullptr) *hidden = std::max(0, count - getVisibleSheetCount());
}

int32_t xlsFrame::readHiddenPage() {
  xlsBook* book = getBook();
  if (book == nullptr) return 0;
  const int32_t count = book->getCount();
  if (m_bHiddenSheetsRead || count <= 0) return 1;
  if (m_hiddenRead.size() != static_cast<size_t>(count)) m_hiddenRead.assign(static_cast<size_t>(count), 0);
  std::vector<uint8_t> isVisible(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < getVisibleSheetCount(); ++i) {
    const int32_t index = book->getVisibleAt(i);
    if (index >= 0 && index < count) isVisible[static_cast<size_t>(index)] = 1;
  }
  int32_t hiddenCount = 0, readCount = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (isVisible[static_cast<size_t>(i)] != 0) continue;
    ++hiddenCount;
    if (m_hiddenRead[static_cast<size_t>(i)] != 0) {
      ++readCount;
      continue;
    }
    if (xlsSheetMemoryManager::isMemoryLow()) {
      for (int32_t j = 0; j < count; ++j) m_hiddenRead[static_cast<size_t>(j)] = isVisible[static_cast<size_t>(j)] ? 0 : 1;
      m_bHiddenSheetsRead = true;
      KrSetErrorCode(32);
      return 32;
    }
    m_hiddenRead[static_cast<size_t>(i)] = 1;
    readSheetOf(i);
    noteSheetRead(i);
    return 1;
  }
  if (readCount == hiddenCount) m_bHiddenSheetsRead = true;
  return 1;
}

std::string xlsFrame::extractText(int32_t sheetNumber, int32_t* more) {
  int32_t none = 0;
  if (more == nullptr) more = &none;
  *more = 0;
  xlsBook* book = getBook();
  xlsSheet* sheet = book != nullptr && sheetNumber >= 1 && sheetNumber <= book->getCount()
                        ? book->getSheet(sheetNumber - 1)
                        : nullptr;
  if (sheet == nullptr) return std::string();
  const bool goOn = m_nExtractSheet == sheetNumber;
  m_nExtractSheet = sheetNumber;
  const int32_t first = goOn ? m_nExtractRow : 0;
  xlsRange used;
  sheet->getUsedRange(&used);
  if (used.row1 < 0 || used.col1 < 0) return std::string();
  std::u16string text;
  const int32_t lastRow = std::min(used.row2, xlsLastRow());
  const int32_t lastCol = std::min(used.col2, xlsLastColumn());
  // A block ends before the first cell with a value more than 100 rows
  // after its start; the next block starts at that cell's row, so rows
  // without values (and cells whose format alone made them) give no
  // blocks of their own.
  for (int32_t row = std::max(first, used.row1); row <= lastRow && *more == 0; ++row) {
    // The row's own cells: a wide used area costs nothing on short rows.
    const xlsRow* line = sheet->getRow(row);
    const int32_t end = line != nullptr ? std::min(line->getCount() - 1, lastCol) : -1;
    for (int32_t col = std::max(0, used.col1); col <= end; ++col) {
      const xlsCellRecord* cell = line->cellAt(col);
      if (cell == nullptr || cell->isEmpty()) continue;
      if (row > first + 100) {
        m_nExtractRow = row;
        *more = 1;
        break;
      }
      xlsFormattedText formatted;
      sheet->getFormattedText(row, col, &formatted);
      xlsTextBuffer shown;
      formatted.toDisplayText(&shown);
      const KrString s = shown.toString();
      for (int32_t i = 0; i < s.length(); ++i) {
        const uint16_t unit = s.unicode()[i].unicode();
        if (unit != 0) text.push_back(static_cast<char16_t>(unit));
      }
      text.push_back(u' ');
    }
  }
  if (*more == 0) m_nExtractSheet = 0;
  if (text.empty()) return std::string();
  std::string out(text.size() * 3 + 1, '\0');
  const int32_t n = KrUtf8Encode(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()),
                                 reinterpret_cast<uint8_t*>(&out[0]), static_cast<int32_t>(out.size()), true);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

void xlsFrame::headingsOf(const xlsSheet* sheet, bool* rows, bool* cols) const {
  *rows = *cols = m_nHeadingMode == 1;
  if (m_nHeadingMode != 0 || sheet == nullptr) return;
  const xlsPageSetup* setup = sheet->peekPageSetup();
  *rows = setup != nullptr && setup->m_bPrintRowHeadings != 0;
  *cols = setup != nullptr && setup->m_bPrintColHeadings != 0;
}

xlsFrame* GetSheetFrame() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_pSheetFrame : nullptr;
}

void SheetInstallChartWorkbookOpener() {
  OoxmlPackage::setChartWorkbookOpener([](uint8_t* bytes, uint32_t size) {
    xlsFrame* frame = GetSheetFrame();
    if (frame != nullptr) return frame->openChartWorkbook(bytes, size);
    KrFree(bytes);
    return false;
  });
}

int32_t SheetGetNearestUnloadedSheet() {
  const xlsFrame* frame = GetSheetFrame();
  return frame != nullptr ? frame->nearestUnreadSheet() : -1;
}

xlsSelection* xlsFrame::getSelection() const {
  if (m_pDocWindow != nullptr) return m_pDocWindow->getSelection();
  xlsSheet* sheet = getCurrentSheet();
  xlsSheetWindow* window = sheet != nullptr ? sheet->getWindow() : nullptr;
  return window != nullptr ? window->getSelection() : nullptr;
}

int32_t xlsFrame::getSelectionRangeCount() const {
  const xlsSelection* selection = getSelection();
  return selection != nullptr ? selection->getRangeCount() : 0;
}

const xlsRange* xlsFrame::getSelectionRange(int32_t i) const {
  const xlsSelection* selection = getSelection();
  return selection != nullptr ? selection->getRangeAt(i) : nullptr;
}

int32_t xlsFrame::getActiveRow() const {
  const xlsSelection* selection = getSelection();
  return selection != nullptr ? selection->getActiveCell().row : 0;
}

int32_t xlsFrame::getActiveCol() const {
  const xlsSelection* selection = getSelection();
  return selection != nullptr ? selection->getActiveCell().col : 0;
}

int32_t xlsFrame::handlePointer(int32_t x, int32_t y, int32_t code, int32_t modifier, int32_t,
                                int32_t, int32_t) {
  m_viewState.lastPointerCode = code;
  m_viewState.lastPointerModifier = modifier;
  // While a formula is typed its references take the pointer: made again
  // from the editor's text at each press, so they stand where it has them.
  if (m_formulaRanges.isEditingFormula()) {
    if (code == xlsOverlayMessage::kPress && m_formulaRangeOverlays.captured() == nullptr)
      updateFormulaRanges();
    xlsOverlayMessage message;
    message.frame = this;
    message.x = x, message.y = y;
    message.id = code;
    message.word = modifier;
    if (m_formulaRanges.isEditingFormula()) {
      if (const int32_t r = m_formulaRangeOverlays.dispatch(message)) {
        // A handle dragged to the view's edge scrolls it.
        if (code == xlsOverlayMessage::kMove) followFormulaHandle(message);
        return r;
      }
    }
  }
  // The overlay windows over the grid (the filter buttons) come first.
  if (xlsAutoFilter* filter = getCurrentAutoFilter()) {
    xlsOverlayMessage message;
    message.frame = this;
    message.x = x, message.y = y;
    message.id = code;
    message.word = modifier;
    if (const int32_t r = filter->overlays->dispatch(message)) return r;
  }
  const int32_t answer = routeTouch(x, y, code, modifier);
  // While a chart's data range is picked, the cells a drag selects (and
  // those it ends on) become the chart's range.
  if ((code == xlsOverlayMessage::kMove || code == xlsOverlayMessage::kRelease) && m_charts.isPicking()) {
    const xlsSelection* selection = getSelection();
    if (const xlsRange* picked = selection != nullptr ? selection->getActiveRange() : nullptr)
      xlsRunChartPickStep(m_charts, *picked);
  }
  return answer;
}

int32_t xlsFrame::getZoomPercent() const {
  if (m_pDocWindow != nullptr) {
    const xlsSheetWindow* settings = m_pDocWindow->getSettings();
    return settings != nullptr ? settings->getZoom() : 10000;
  }
  xlsSheet* sheet = getCurrentSheet();
  xlsSheetWindow* window = sheet != nullptr ? sheet->getWindow() : nullptr;
  return window != nullptr ? window->getZoom() : 10000;
}

int32_t xlsFrame::setZoomPercent(int32_t zoom) {
  if (m_pDocWindow != nullptr) {
    xlsSheetWindow* settings = m_pDocWindow->getSettings();
    if (settings == nullptr) return 0;
    settings->setZoom(zoom);
    // The view hears a settings change; the sheet keeps the zoom too.
    m_pDocWindow->getSheetView()->notifyAll(xlsSheetView::kWhatSettings, 0);
    if (xlsSheet* sheet = m_pDocWindow->getActiveSheet()) sheet->getWindow()->setZoom(zoom);
    return 1;
  }
  xlsSheet* sheet = getCurrentSheet();
  xlsSheetWindow* window = sheet != nullptr ? sheet->getWindow() : nullptr;
  if (window == nullptr) return 0;
  window->setZoom(zoom);
  return 1;
}

int32_t xlsFrame::renameActiveSheet(const KrString& name) {
  xlsSheet* sheet = getCurrentSheet();
  if (sheet == nullptr) return 0;
  const int32_t result = sheet->renameSheet(name);  // -1 for a name another sheet has
  if (result == 1) m_bModified = 1;
  return result;
}

KrString xlsFrame::getActiveSheetName() const {
  xlsSheet* sheet = getCurrentSheet();
  return sheet != nullptr ? KrString(sheet->getName()) : KrString("");
}

void xlsFrame::setUndoLimit(int32_t limit) {
  m_nUndoLimit = std::clamp(limit, 0, 50);
  if (m_nUndoLimit == 0) {
    // Undo off: the history and the manager go.
    m_pUndo.reset();
    return;
  }
  if (m_pUndo == nullptr) m_pUndo.reset(new (std::nothrow) xlsSUndoManager());
  if (m_pUndo != nullptr) m_pUndo->setLimit(m_nUndoLimit);
}

int32_t xlsFrame::resetUndo() {
  if (!hasUndoManager()) return 0;
  m_pUndo->clear();
  m_pUndo->setLevel(0);
  return 1;
}

int32_t xlsFrame::getEditCount() const { return m_pUndo != nullptr ? m_pUndo->getCount() : 0; }

int32_t xlsFrame::addEdit(xlsAbstractUndoableEdit* edit) {
  if (edit == nullptr) return -1;
  // A sheet record joins the history in its adaptor (kept bare when the
  // adaptor cannot be made).
  if (auto* record = dynamic_cast<xlsSSUndoableEdit*>(edit))
    if (auto* adaptor = new (std::nothrow) xlsWndUndoableEdit(record)) edit = adaptor;
  std::unique_ptr<xlsAbstractUndoableEdit> held(edit);
  int32_t added = 0;
  if (hasUndoManager() && m_pUndo->getLimit() > 0) {
    if (m_pCompound != nullptr) {
      m_pCompound->addEdit(held.release());
    } else {
      added = m_pUndo->addEdit(held.release()) ? 1 : 0;
    }
  }
  // An edit changes the document whether or not it joins the history: the
  // change level rises and the document counts as modified.
  if (m_pUndo != nullptr && m_pCompound == nullptr) m_pUndo->raiseLevel();
  m_bModified = 1;
  return added;
}

xlsAbstractUndoableEdit* xlsFrame::getHistoryAt(int32_t i) const {
  return m_pUndo != nullptr ? m_pUndo->getAt(i) : nullptr;
}

xlsSSUndoableEdit* xlsFrame::getEditAt(int32_t i) const {
  return xlsWndUndoableEdit::sheetRecordOf(getHistoryAt(i));
}

void xlsFrame::beginCompoundEdit() {
  if (m_nCompoundDepth++ > 0) return;
  m_pCompound.reset(new (std::nothrow) xlsCompoundEdit());
}

void xlsFrame::endCompoundEdit(bool keep) {
  if (m_nCompoundDepth == 0) return;
  if (--m_nCompoundDepth > 0 && keep) return;
  m_nCompoundDepth = 0;
  std::unique_ptr<xlsCompoundEdit> compound = std::move(m_pCompound);
  if (compound == nullptr) return;
  compound->end();
  if (!keep || compound->getEditCount() == 0) {
    compound->die();
    return;
  }
  addEdit(compound.release());
}

namespace {

// Makes a record for the frame's history, or null while undo is off.
xlsSSUndoableEdit* Record(xlsFrame* frame, uint32_t kind, uint32_t command,
                          const xlsSSUndoableEdit::Values& values) {
  if (!frame->hasUndoManager()) return nullptr;
  auto* edit = new (std::nothrow) xlsSSUndoableEdit(nullptr, kind, command, values);
  if (edit == nullptr) return nullptr;
  if (!frame->captureEdit(edit)) return nullptr;
  frame->addEdit(edit);
  return edit;
}

}  // namespace

xlsSSUndoableEdit* xlsFrame::recordEdit(uint32_t kind, uint32_t command) {
  return Record(this, kind, command, xlsSSUndoableEdit::Values());
}

xlsSSUndoableEdit* xlsFrame::recordEditWithMode(uint32_t kind, uint32_t command, int32_t mode) {
  xlsSSUndoableEdit::Values v;
  v.mode = mode;
  return Record(this, kind, command, v);
}

xlsSSUndoableEdit* xlsFrame::recordEditWithFlag(uint32_t kind, uint32_t command, uint8_t flag) {
  xlsSSUndoableEdit::Values v;
  v.flag = flag;
  return Record(this, kind, command, v);
}

xlsSSUndoableEdit* xlsFrame::recordEditWithTexts(uint32_t kind, uint32_t command, const std::string& first,
                                                 const std::string& second) {
  xlsSSUndoableEdit::Values v;
  v.text1 = first;
  v.text2 = second;
  return Record(this, kind, command, v);
}

xlsSSUndoableEdit* xlsFrame::recordEditWithValues(uint32_t kind, uint32_t command, uint8_t a, uint8_t b,
                                                  uint8_t c) {
  xlsSSUndoableEdit::Values v;
  v.bytes[0] = a, v.bytes[1] = b, v.bytes[2] = c;
  return Record(this, kind, command, v);
}

xlsSSUndoableEdit* xlsFrame::recordEditWithArea(uint32_t kind, uint32_t command, int32_t a, int32_t b,
                                                int32_t c, int32_t d, int32_t e) {
  xlsSSUndoableEdit::Values v;
  v.area[0] = a, v.area[1] = b, v.area[2] = c, v.area[3] = d, v.area[4] = e;
  return Record(this, kind, command, v);
}

xlsSSUndoableEdit* xlsFrame::recordEditWithFilter(uint32_t kind, uint32_t command, uint8_t a, uint8_t b,
                                                  const std::string& first, uint8_t c, uint8_t d,
                                                  const std::string& second) {
  xlsSSUndoableEdit::Values v;
  v.filterFlags[0] = a, v.filterFlags[1] = b, v.filterFlags[2] = c, v.filterFlags[3] = d;
  v.text1 = first;
  v.text2 = second;
  return Record(this, kind, command, v);
}

xlsSSUndoableEdit* xlsFrame::recordEditWithFlags(uint32_t kind, uint32_t command, int32_t a,
                                                 const uint8_t flags[11]) {
  xlsSSUndoableEdit::Values v;
  v.mode = a;
  if (flags != nullptr) {
    for (int i = 0; i < 11; ++i) v.formatFlags[i] = flags[i];
  }
  return Record(this, kind, command, v);
}

uint16_t xlsTokenBaseId(uint16_t id) {
  if (id >= 64 && id <= 95) return static_cast<uint16_t>(id - 32);
  if (id >= 96 && id <= 127) return static_cast<uint16_t>(id - 64);
  return id;
}

int32_t SheetHasContent() {
  const xlsFrame* frame = GetSheetFrame();
  xlsSheet* sheet = frame != nullptr ? frame->getCurrentSheet() : nullptr;
  if (sheet == nullptr) return 0;
  xlsRange used;
  sheet->getUsedRange(&used);
  if (used.row1 != -1 || sheet->getCount() > 0) return 1;
  const xlsSheetObjList* objects = sheet->peekObjects();
  return objects != nullptr && objects->count() > 0 ? 1 : 0;
}

namespace {

// The properties record of the sheet frame's current sheet, for the package
// and compound-file property readers.
KrDocProperties* CurrentSheetProperties() {
  xlsFrame* frame = GetSheetFrame();
  xlsSheet* sheet = frame != nullptr ? frame->getCurrentSheet() : nullptr;
  return sheet != nullptr ? sheet->summaryProperties() : nullptr;
}

}  // namespace

void InitSheetEngineObjects() {
  KrSetCurrentSheetPropertiesHook(CurrentSheetProperties);
  // The formula engine: RAND seeded from the clock's second, the operator
  // table and the largest double.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  KrGetSystemTime(&year, &month, &day, &hour, &minute, &second);
  xlsCalculator::seedRandom(second);
  buildOperatorTable();
  initLargestDouble();
  shPivotTableEventProcessor::init();
}

void ReleaseSheetEngineObjects() {
  // The frame's workbook unloads its pivot records before the state goes.
  xlsFrame* frame = GetSheetFrame();
  if (frame != nullptr && frame->getBook() != nullptr) shPivotTableEventProcessor::onBookUnload(frame->getBook());
  shPivotTableEventProcessor::destroy();
}

void CloseSheetFrame() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pSheetFrame == nullptr) return;
  ReleaseSheetEngineObjects();
  delete ctx->m_pSheetFrame;
  ctx->m_pSheetFrame = nullptr;
}

// A new frame in the context's sheet slot, its engine objects ready; on
// failure the request and the error word say -1 and the slot stays empty.
static xlsFrame* attachNewFrame(KrEngineContext* ctx, SheetPageRequest* request) {
  xlsFrame* frame = new (std::nothrow) xlsFrame();
  if (frame == nullptr) {
    request->status = -1;
    KrSetErrorCode(-1);
    return nullptr;
  }
  ctx->m_pSheetFrame = frame;
  InitSheetEngineObjects();
  frame->createListeners();
  return frame;
}

namespace {

// For a caller that keeps page records: the page just read exported into
// the request (record view, page list). 1, or 0 with status -1 when the
// export fails.
int32_t ExportPageRecords(xlsFrame* frame, SheetPageRequest* request) {
  if (request->keepPageRecords == 0) return 1;
  const bool newView = request->recordView == nullptr;
  SheetPageExporter exporter(frame->getBook());
  if (SheetPageExport(&exporter, frame->getCurrentPage() - 1, request) == 1) {
    // XLSX pages are described at 96 dots per inch.
    if (newView && request->recordView != nullptr && frame->getXlsxBook() != nullptr)
      request->recordView->tagValue = 96;
    return 1;
  }
  request->status = -1;
  KrSetErrorCode(-1);
  return 0;
}

}  // namespace

int32_t OpenSheetDocumentB(const char* path, int32_t pageNumber, SheetPageRequest* request, bool noRead) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || request == nullptr || pageNumber < 1 || path == nullptr) {
    if (ctx != nullptr) ctx->m_status.nStatus = 0;
    return 0;
  }
  xlsFrame* frame = ctx->m_pSheetFrame;
  if (frame != nullptr && (frame->getDocumentPath() != path || frame->getXlsBook() == nullptr ||
                           (!noRead && frame->isUnreadDocument()))) {
    CloseSheetFrame();
    frame = nullptr;
  }
  if (frame == nullptr) {
    frame = attachNewFrame(ctx, request);
    if (frame == nullptr) return 0;
    int32_t status = 1;
    const int32_t opened = noRead ? (frame->newXlsDocument(path) == 1 ? 1 : (status = -1, 0))
                                  : frame->openXlsDocument(path, &status);
    if (opened != 1) {
      request->status = status;
      CloseSheetFrame();
      ctx->m_status.nStatus = status;
      return 0;
    }
  }
  if (noRead) {
    // The caller has the page: nothing is read.
    request->pageCount = frame->getVisibleSheetCount();
    request->status = 1;
  } else if (frame->readPage(pageNumber, request) != 1) {
    KrSetErrorCode(request->status);
    return 0;
  } else if (ExportPageRecords(frame, request) != 1) {
    return 0;
  }
  if (ctx->m_status.nStatus != 32 && ctx->m_status.nStatus != 1) ctx->m_status.nStatus = 16;
  return 1;
}

namespace {

// The frame of `path` made the context's current one (read by `read` when
// another document or none was open), then page `pageNumber` read and
// exported for the viewer.
int32_t OpenFrameDocument(const char* path, int32_t pageNumber, SheetPageRequest* request,
                          int32_t (xlsFrame::*read)(const char*, int32_t*)) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || request == nullptr || pageNumber < 1 || path == nullptr) {
    if (ctx != nullptr) ctx->m_status.nStatus = 0;
    return 0;
  }
  xlsFrame* frame = ctx->m_pSheetFrame;
  if (frame != nullptr && frame->getDocumentPath() != path) {
    CloseSheetFrame();
    frame = nullptr;
  }
  if (frame == nullptr) {
    // A new open starts its progress at 100 and may be handed over here,
    // before anything is made.
    KwpSetProgress(100);
    KrContainerTimeCheck();
    frame = attachNewFrame(ctx, request);
    if (frame == nullptr) return 0;
    int32_t status = 1;
    if ((frame->*read)(path, &status) != 1) {
      request->status = status;
      CloseSheetFrame();
      ctx->m_status.nStatus = status;
      return 0;
    }
  }
  if (frame->readPage(pageNumber, request) != 1) {
    KrSetErrorCode(request->status);
    return 0;
  }
  if (ExportPageRecords(frame, request) != 1) return 0;
  if (ctx->m_status.nStatus != 32 && ctx->m_status.nStatus != 1) ctx->m_status.nStatus = 16;
  return 1;
}

}  // namespace

int32_t OpenSheetDocument(const char* path, int32_t pageNumber, SheetPageRequest* request) {
  return OpenFrameDocument(path, pageNumber, request, &xlsFrame::openDocument);
}

int32_t OpenSheetDocumentEx(const char* path, int32_t pageNumber, SheetPageRequest* request) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return 0;
  if (request == nullptr || pageNumber < 1 || path == nullptr) {
    ctx->m_status.nStatus = 0;
    return 0;
  }
  KwpSetProgress(100);
  KrContainerTimeCheck();
  int32_t status = 1;
  // Read aside first: a file that does not open leaves the workbook on view.
  std::unique_ptr<xlsxBook> book(xlsFrame::readPackageBook(path, &status));
  xlsFrame* frame = book != nullptr ? ctx->m_pSheetFrame : nullptr;
  if (book != nullptr && frame == nullptr) frame = attachNewFrame(ctx, request);
  if (frame == nullptr) {
    if (status == 1) status = -1;
    request->status = status;
    ctx->m_status.nStatus = status;
    return 0;
  }
  shPivotTableEventProcessor::resetOnOpen();
  frame->attachPackageBook(book.release(), path);
  if (xlsClipboard::hasRecord() == 0) xlsClipboard::create(KrString());
  xlsClipboard::resetOnOpen();
  request->status = 1;
  request->pageCount = frame->getVisibleSheetCount();
  if (ctx->m_status.nStatus != 32 && ctx->m_status.nStatus != 1) ctx->m_status.nStatus = 16;
  return 1;
}

int32_t OpenCsvDocument(const char* path, SheetPageRequest* request) {
  return OpenFrameDocument(path, 1, request, &xlsFrame::readCsvFile);
}

int32_t xlsFrame::getCellPageRect(int32_t row, int32_t col, int32_t dpiX, int32_t dpiY,
                                  int32_t zoom, KrRect* out) {
  xlsSheet* sheet = getCurrentSheet();
  // Any cell of the grid: the screen goes on past the page.
  if (out == nullptr || sheet == nullptr || sheet->getRowInfoList() == nullptr ||
      sheet->getColumnInfoList() == nullptr || row < 0 || row > xlsLastRow() || col < 0 || col > xlsLastColumn())
    return 0;
  m_painter.setDevice(dpiX, dpiY, zoom);
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  const PageMargins m = MarginsOf(sheet);
  // The sizes before the cell, summed by their size runs.
  const int64_t left = m.left + (rowHeadings ? xlsPainter::printBandWidthTwips(sheet, xlsPainter::pageArea(sheet)) : 0) +
                       sheet->getColumnInfoList()->positionOf(col);
  const int64_t top = m.top + (colHeadings ? xlsPainter::printBandHeightTwips(sheet) : 0) +
                      sheet->getRowInfoList()->positionOf(row);
  const int64_t right = left + std::max(sheet->getColumnWidth(col), 0);
  const int64_t bottom = top + std::max(sheet->getRowHeight(row), 0);
  auto px = [](int64_t twips, int32_t res) {
    return static_cast<int32_t>(std::min<int64_t>(rclist::twipsToPx(twips, res), INT32_MAX / 2));
  };
  *out = KrRect(px(left, m_painter.getResX()), px(top, m_painter.getResY()),
                std::max(px(left, m_painter.getResX()), px(right, m_painter.getResX()) - 1),
                std::max(px(top, m_painter.getResY()), px(bottom, m_painter.getResY()) - 1));
  return 1;
}
