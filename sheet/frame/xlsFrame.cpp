#include "sheet/frame/xlsFrame.h"

#include <algorithm>
#include <new>

#include "common/KrEngineContext.h"
#include "common/KrSetErrorCode.h"
#include "common/KrString.h"
#include "common/KrSummaryInfo.h"
#include "sheet/frame/xlsFrameListeners.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/xlsSelection.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/xlsPivotTable.h"
#include "sheet/xlsSheet.h"
#include "sheet/xlsSheetMemory.h"
#include "sheet/xlsSheetObj.h"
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

}  // namespace

xlsFrame::xlsFrame() : m_pListener(std::make_unique<xlsFrameListener>(this)) {}

xlsFrame::~xlsFrame() { close(); }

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
  // The compound file's summary information goes to the current sheet; a
  // missing or damaged property set changes nothing of the load.
  if (KrStorage* storage = KrStorage::openDocument(KrString(path))) {
    OlePropertySet properties;
    properties.open(storage);
    delete storage;
  }
  *status = 1;
  return 1;
}

void xlsFrame::close() {
  attachPageObject(nullptr, nullptr);
  m_charts.reset();
  m_viewState = xlsFrameViewState();
  shPivotTableEventProcessor::onBookUnload(m_pBook);
  delete m_pBook;
  m_pBook = nullptr;
  delete m_pBiff;
  m_pBiff = nullptr;
  m_path.clear();
  m_read.clear();
  m_nCurrentPage = 0;
}

int32_t xlsFrame::openDocument(const char* path, int32_t* status) {
  int32_t local = 1;
  if (status == nullptr) status = &local;
  close();
  shPivotTableEventProcessor::resetOnOpen();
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
  m_pBook = new (std::nothrow) xlsxBook(nullptr);
  if (m_pBook == nullptr) {
    *status = -1;
    return 0;
  }
  m_path = path;
  const KrString name(path);
  if (!m_pBook->package().open(name)) {
    // Not a package: an encrypted one is a compound file holding it.
    *status = -4;
    if (KrStorage* storage = KrStorage::openDocument(name)) {
      if (storage->openStream("EncryptedPackage") != nullptr) {
        *status =
            KrOffCrypt::openEncryptedPackage(storage, &m_pBook->package()) ? 1 : DecryptionStatus();
      }
      delete storage;
    }
    if (*status != 1) {
      close();
      return 0;
    }
  }
  if (m_pBook->ReadWorkbook() != 1 || m_pBook->getVisibleCount() < 1) {
    // A package without a readable workbook part is no workbook.
    *status = m_pBook->tooManySheets() ? -1 : -4;
    close();
    return 0;
  }
  m_read.assign(static_cast<size_t>(getVisibleSheetCount()), 0);
  {
    // The package's core and extended properties go to the current sheet
    // (a package without them keeps an empty record).
    DocAppReader properties;
    properties.read(&m_pBook->package());
  }
  *status = 1;
  return 1;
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
    xlsPainter::growRowsToFonts(getBook(), sheet, xlsPainter::pageArea(sheet));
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

int32_t xlsFrame::readPage(int32_t page, SheetPageRequest* request) {
  if (request == nullptr) return 0;
  request->pageCount = getVisibleSheetCount();
  if (page > request->pageCount) page = 1;
  const int32_t index = getSheetOfPage(page);
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  if (sheet == nullptr) {
    request->status = -1;
    return 0;
  }
  // A sheet that cannot be read (too deep, too large) shows as an empty grid.
  xlsSheetMemoryManager* memory = getBook()->getMemoryManager();
  // A sheet released under memory pressure is read again when it is shown.
  if (m_read[static_cast<size_t>(page - 1)] == 0 || (sheet->loaded == 0 && memory->isReleased(index))) {
    readSheetOf(index);
    m_read[static_cast<size_t>(page - 1)] = 1;
    xlsPainter::growRowsToFonts(getBook(), sheet, xlsPainter::pageArea(sheet));
  }
  if (m_nCurrentPage != page) memory->release(xlsSheetMemoryManager::kEventActivated, index);
  m_nCurrentPage = page;
  request->sheetIndex = index;
  request->area = xlsPainter::pageArea(sheet);
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  request->widthTwips = SaturateTwips(
      xlsPainter::areaWidthTwips(sheet, request->area) +
      (rowHeadings ? xlsPainter::headingBandWidthTwips(sheet, request->area) : 0));
  request->heightTwips = SaturateTwips(xlsPainter::areaHeightTwips(sheet, request->area) +
                                       (colHeadings ? xlsPainter::headingBandHeightTwips(sheet) : 0));
  const PageMargins m = MarginsOf(sheet);
  int32_t paperW = 0, paperH = 0;
  xlsPageSetup::paperSize(sheet->getPageSetup()->m_nPaper, &paperW, &paperH);
  request->marginLeftTwips = m.left;
  request->marginTopTwips = m.top;
  request->pageWidthTwips =
      std::max(paperW, SaturateTwips(int64_t{request->widthTwips} + m.left + m.right));
  request->pageHeightTwips =
      std::max(paperH, SaturateTwips(int64_t{request->heightTwips} + m.top + m.bottom));
  request->status = 1;
  return 1;
}

int32_t xlsFrame::paintPage(int32_t page, KrPainter* painter, int32_t dpiX, int32_t dpiY,
                            int32_t zoom, int32_t x, int32_t y, const KrRect* clip) {
  const int32_t index = getSheetOfPage(page);
  xlsSheet* sheet = index >= 0 ? getBook()->getSheet(index) : nullptr;
  if (sheet == nullptr || painter == nullptr) return 0;
  m_painter.attach(getBook(), sheet);
  m_painter.setDevice(dpiX, dpiY, zoom);
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  m_painter.setHeadings(rowHeadings, colHeadings);
  const PageMargins m = MarginsOf(sheet);
  const int64_t dx = rclist::twipsToPx(m.left, m_painter.getResX());
  const int64_t dy = rclist::twipsToPx(m.top, m_painter.getResY());
  return m_painter.paint(painter, xlsPainter::pageArea(sheet), static_cast<int32_t>(x + dx),
                         static_cast<int32_t>(y + dy), clip)
             ? 1
             : 0;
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

int32_t SheetGetNearestUnloadedSheet() {
  const xlsFrame* frame = GetSheetFrame();
  return frame != nullptr ? frame->nearestUnreadSheet() : -1;
}

xlsSelection* xlsFrame::getSelection() const {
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

int32_t xlsFrame::handlePointer(int32_t, int32_t, int32_t code, int32_t modifier, int32_t, int32_t,
                                int32_t) {
  m_viewState.lastPointerCode = code;
  m_viewState.lastPointerModifier = modifier;
  return 0;
}

int32_t xlsFrame::getZoomPercent() const {
  xlsSheet* sheet = getCurrentSheet();
  xlsSheetWindow* window = sheet != nullptr ? sheet->getWindow() : nullptr;
  return window != nullptr ? window->getZoom() : 10000;
}

int32_t xlsFrame::setZoomPercent(int32_t zoom) {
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

void xlsFrame::setUndoLimit(int32_t limit) { m_nUndoLimit = std::clamp(limit, 0, 50); }

int32_t xlsFrame::resetUndo() { return hasUndoManager() ? 1 : 0; }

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

int32_t OpenSheetDocument(const char* path, int32_t pageNumber, SheetPageRequest* request) {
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
    frame = new (std::nothrow) xlsFrame();
    if (frame == nullptr) {
      request->status = -1;
      KrSetErrorCode(-1);
      return 0;
    }
    ctx->m_pSheetFrame = frame;
    InitSheetEngineObjects();
    int32_t status = 1;
    if (frame->openDocument(path, &status) != 1) {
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
  if (ctx->m_status.nStatus != 32 && ctx->m_status.nStatus != 1) ctx->m_status.nStatus = 16;
  return 1;
}
