#include "viewer/screen/services/KrSheetQueries.h"
#include "viewer/state/KrViewEntryNeeds.h"

#include "viewer/screen/print/SheetPrint.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/services/KrUnits.h"
#include "sheet/edits/FilterItemList.h"
#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/frame/xlsClipboard.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/frame/xlsHostSelectionInfo.h"
#include "sheet/frame/xlsHostFormatRecords.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/undo/xlsSUndoManager.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrScreenImages.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/screen/sheetpages/SheetViewHost.h"
#include "viewer/screen/sheetpages/SheetBitmaps.h"

namespace {

constexpr int32_t kSheetNameSize = 94;

// The frame of the workbook on view: the engine is ready and the open
// document is a workbook (other documents may keep a frame for the data of
// their charts, which is not theirs to show).
xlsFrame* WorkbookFrame() {
  if (!KrIsDocumentOpen() || KrGetDocumentClass(KrGetDocument()) != 2) return nullptr;
  return KrGetEditDocument();
}

// The view the host sees the workbook in, as the sheet page paints it.
xlsHostView HostViewOf(const xlsFrame* frame) {
  const KrDocView* view = KrGetDocument();
  return view != nullptr ? SheetHostViewOf(view, frame) : xlsHostView();
}

}  // namespace

int32_t KrGetSheetCount(void) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->getSheetCount() : 0;
}

int32_t KrGetCurrentSheetIndex(void) {
  xlsFrame* frame = WorkbookFrame();
  // Before a document is open the engine is not ready (-1); an open
  // document without a workbook has no current sheet to count from (0).
  if (!KrIsDocumentOpen()) return -1;
  return frame != nullptr ? frame->getCurrentSheetIndex() : 0;
}

void KrGetSheetNameList(char** names) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || names == nullptr) return;
  // The frame writes names of up to 92 bytes, within the host's 94.
  static_assert(sizeof(xlsFrame::SheetInfo::name) < kSheetNameSize, "names fit the host's buffers");
  frame->getSheetNameList(names, frame->getSheetCount());
}

uint8_t KrCanExtendSortRange(void) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr && frame->canExtendSortRange() != 0 ? 1 : 0;
}
int32_t KrGetSortRange(int32_t* range, uint8_t extend) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->deriveSortRange(range, extend != 0) : 0;
}
int32_t KrSetSortRange(const int32_t* range) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->setSortRange(range) : 0;
}
int32_t KrGetSortKeyInfo(int16_t* key1, int16_t* key2, int16_t* key3) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->getSortKeyInfo(key1, key2, key3) : 0;
}
int32_t KrGetSortByInfo(void) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->getSortByInfo() : 0;
}

int32_t KrGetCellInfo(void* record) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || record == nullptr) return 0;
  const xlsHostView view = HostViewOf(frame);
  return frame->getCellInfo(static_cast<KrCellInfo*>(record), &view) != 0 ? 1 : 0;
}

void KrSheetLayoutForHostView(xlsFrame* frame) {
  if (frame != nullptr) frame->layoutForView(HostViewOf(frame));
}

int32_t KrGetSheetSelectionInfo(void* record) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || record == nullptr) return 0;
  frame->layoutForView(HostViewOf(frame));
  const KrSheetSelectionRecord& published = frame->publishSelection();
  std::memcpy(record, &published, sizeof published);
  return 1;
}

int32_t KrGetSheetObjectInfo(void* records, int32_t capacity) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  frame->layoutForView(HostViewOf(frame));
  frame->publishSelection();
  const int32_t count = frame->getObjectRecordCount();
  if (records == nullptr || capacity <= 0 || count <= 0) return count;
  auto* out = static_cast<KrSheetObjectRecord*>(records);
  if (frame->getObjectRecords().empty()) {
    std::memcpy(out, &frame->getObjectRecord(), sizeof(KrSheetObjectRecord));
  } else {
    const size_t n = std::min(frame->getObjectRecords().size(), static_cast<size_t>(capacity));
    std::memcpy(out, frame->getObjectRecords().data(), n * sizeof(KrSheetObjectRecord));
  }
  return count;
}

int32_t KrGetSheetObjectAnchorPoints(int32_t* points, int32_t capacity) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return -1;
  frame->layoutForView(HostViewOf(frame));
  frame->publishSelection();
  const int32_t count = frame->getAnchorPointCount();
  if (points == nullptr || capacity <= 0) return count;
  const std::vector<KrPoint>& at = frame->getAnchorPoints();
  for (size_t i = 0; i < at.size() && i < static_cast<size_t>(capacity); ++i) {
    points[2 * i] = at[i].x;
    points[2 * i + 1] = at[i].y;
  }
  return count;
}

int32_t KrSetSheetSelectionPainting(int32_t on) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  frame->setSelectionPainting(on != 0);
  return 1;
}

int32_t KrSheetScreenChanged(int32_t width, int32_t height, int32_t fit) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  xlsHostView view = HostViewOf(frame);
  frame->onScreenChange(&view, fit != 0, width, height);
  return view.zoom;
}

int32_t KrSheetScrollBar(int32_t bar, int32_t code, int32_t position) {
  xlsFrame* frame = WorkbookFrame();
  KrDocView* view = KrGetDocument();
  if (frame == nullptr || view == nullptr) return 0;
  // The bar moves the sheet from where the screen stands, and the screen
  // goes where the sheet moved.
  xlsHostView screen = HostViewOf(frame);
  const int32_t moved = frame->onScrollBar(&screen, bar, code, position);
  if (moved == 1) {
    view->m_nScrollX = screen.scrollX;
    view->m_nScrollY = screen.scrollY;
    SheetRepaintScreen(view);
  }
  return moved;
}

void SheetRepaintScreen(KrDocView* view) {
  if (view == nullptr) return;
  ViewerInvalidateTiles(view);
  int32_t width = 0, height = 0;
  ViewerDrawCurrentPage(view, &width, &height);
}

int32_t KrSheetHitPenObject(int32_t x, int32_t y) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  frame->layoutForView(HostViewOf(frame));
  return frame->hitPenObject(x, y);
}

int32_t KrGetSheetTouchMenu(char* buffer, int32_t size) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || buffer == nullptr || size <= 0) return 0;
  const std::string& name = frame->getTouchMenu();
  const size_t n = std::min(name.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

int32_t KrGetTopRowLeftColInfo(void* record) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || record == nullptr) return 0;
  frame->layoutForView(HostViewOf(frame));
  return frame->getTopRowLeftCol(static_cast<uint8_t*>(record)) != 0 ? 1 : 0;
}

int32_t KrGetSheetInfo(void* record, int32_t index) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || record == nullptr) return 0;
  xlsFrame::SheetInfo info;
  std::memset(&info, 0, sizeof info);
  if (frame->getSheetInfo(index, &info) == 0) return 0;
  KrSheetInfoRecord out;
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.szSheetName, info.name, sizeof info.name);
  out.szSheetName[sizeof out.szSheetName - 1] = 0;
  out.bProtectSheet = info.isProtected;
  out.bFreeze = info.hasFrozenPanes;
  out.bPageBreak = info.hasPageBreaks;
  out.bArabic = info.rightToLeft;
  std::memcpy(record, &out, sizeof out);
  return 1;
}

int32_t KrGetConditionalFormattingInfo(void* record) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || record == nullptr) return 0;
  return frame->getConditionalFormattingInfo(static_cast<uint8_t*>(record)) != 0 ? 1 : 0;
}
int32_t KrGetFormatInfo(void* record) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || record == nullptr) return 0;
  return frame->getFormatInfo(1, static_cast<uint8_t*>(record)) != 0 ? 1 : 0;
}
int32_t KrGetSparklineInfo(void* record) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || record == nullptr) return 0;
  return frame->getSparklineInfo(static_cast<uint8_t*>(record)) != 0 ? 1 : 0;
}

int32_t KrGetSelectionRange(char** text) {
  if (text != nullptr) *text = nullptr;
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || text == nullptr) return 0;
  return frame->getSelectionReference(text) != 0 ? 1 : 0;
}

int32_t KrGetCellType(void) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->getCellType() : -1;
}

int32_t KrGetAutoSumFormula(char* buffer, int32_t size) {
  xlsFrame* frame = WorkbookFrame();
  if (buffer == nullptr || size <= 0 || frame == nullptr) return -1;
  // The formula is ASCII (function name and cell references).
  const std::string& text = frame->lastAutoSumFormula();
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t KrGetNameBoxText(char* buffer, int32_t size) {
  xlsFrame* frame = WorkbookFrame();
  if (buffer == nullptr || size <= 0 || frame == nullptr) return -1;
  const std::string text = frame->getNameBoxText();
  // Cut on a character boundary.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t KrSetNameBoxText(const char* text) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  const int32_t done = frame->goToNameBoxText(text);
  // The screen the host reads next shows the cell gone to.
  if (done == 1) SheetRepaintScreen(KrGetDocument());
  return done;
}

uint8_t KrIsRunningAutoFilter(void) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr && frame->isAutoFilterRunning() != 0 ? 1 : 0;
}

int8_t KrToggleAutoFilterMode(void) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  int32_t done = 0;
  frame->toggleAutoFilter(&done);
  return static_cast<int8_t>(done);
}

void KrSendAutoFilterCommand(int32_t command, uint8_t flag, const char* text) {
  if (xlsFrame* frame = WorkbookFrame()) frame->filterCommand(command, flag, text);
}

int32_t KrGetAutoFilterMenu(int32_t column, char* buffer, int32_t size, int32_t* info) {
  xlsFrame* frame = WorkbookFrame();
  xlsAutoFilter* filter = frame != nullptr ? frame->getCurrentAutoFilter() : nullptr;
  if (filter == nullptr || !filter->isRunning() ||
      (column != -1 && (column < filter->filterRange.col1 || column > filter->filterRange.col2)))
    return -1;
  const int32_t index = column - filter->filterRange.col1;
  if (info != nullptr) {
    info[0] = column == -1 ? -1 : index;
    info[1] = filter->filterRange.row1, info[2] = filter->filterRange.col1;
    info[3] = filter->filterRange.row2, info[4] = filter->filterRange.col2;
    info[5] = 0;
    const xlsRange& data = filter->dataRange;
    for (int32_t r = data.row1; r >= 0 && r <= data.row2 && filter->sheet != nullptr; ++r)
      info[5] += filter->sheet->isRowHidden(r) ? 1 : 0;
  }
  if (column == -1) return filter->popup->columnCount;
  if (frame->openFilterMenu(index) != 1) return -1;
  FilterItemList* list = filter->popup->column(index);
  int32_t used = 0;
  for (int32_t i = 0; i < list->count() && buffer != nullptr; ++i) {
    const FilterItem* item = list->at(i);
    const int32_t n = item->text.isNull() ? 0 : item->text.length();
    if (n + 3 > size - used) break;  // only whole items
    buffer[used] = item->kind != 0 ? 'c' : 'v';
    buffer[used + 1] = item->mark != 0 ? 'x' : '-';
    if (n > 0) std::memcpy(buffer + used + 2, item->text.c_str(), static_cast<size_t>(n));
    buffer[used + 2 + n] = 0;
    used += n + 3;
  }
  return list->count();
}

int32_t KrExtractSheetText(int32_t sheetNumber, char* buffer, int32_t size, int32_t* more) {
  if (more != nullptr) *more = 0;
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return -1;
  const std::string text = frame->extractText(sheetNumber, more);
  if (buffer != nullptr && size > 0) {
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  return static_cast<int32_t>(text.size());
}

int32_t KrIsBidiSheet(int32_t) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->isBidiSheet() : 0;
}

int32_t KrGetSheetTextboxText(char* buffer) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr && frame->getTextBoxText(buffer) != 0 ? 1 : 0;
}
int32_t KrGetSheetTextboxTextArea(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  frame->layoutForView(HostViewOf(frame));
  return frame->getTextBoxTextArea(left, top, right, bottom);
}
int32_t KrSetSheetTextboxTextEditing(uint8_t editing) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->setTextBoxEditing(editing != 0) : 0;
}
int32_t KrSheetObjHasText(void) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->objectHasText() : 0;
}
uint8_t KrIsClicked(void) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr && frame->isObjectClicked() != 0 ? 1 : 0;
}
uint8_t KrIsSameObjectSelected(void) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->isSameObjectSelected() : 0;
}
int32_t SheetSetFindModeChange() {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->setFindModeChange() : 0;
}
void SheetEndFindMode() {
  if (xlsFrame* frame = WorkbookFrame()) frame->endFindMode();
}
int32_t SheetGetEditStatus(int32_t* status) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  int32_t word = 0;
  if (const xlsSUndoManager* undo = frame->getUndoManager()) {
    if (undo->canUndo()) word |= 0x1;
    if (undo->canRedo()) word |= 0x2;
  }
  if (frame->isModified()) word |= 0x10;
  int32_t answer = 1;
  const int32_t charts = SheetChartIsActive(frame->charts());
  if (charts > 0) {
    word |= 0x200000;
    answer = charts;
  }
  if (status != nullptr) *status = word;
  return answer;
}
int32_t SheetDocumentModified() {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr && frame->isModified() ? 1 : 0;
}
int32_t SheetResetUndoData() {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || frame->resetUndo() != 1) return 0;
  frame->setModified(false);
  return 1;
}
int32_t SheetGetBorderProperty(uint8_t* record) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr || record == nullptr) return 0;
  KrBorderPropertyRecord out;
  if (frame->getBorderProperty(&out) != 1) return 0;
  std::memcpy(record, &out, sizeof out);
  return 1;
}
int32_t SheetGetLasso() {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr && frame->isPenDrawing() && frame->getPenTool() == xlsFrame::kLassoTool ? 1 : 0;
}
uint8_t KrIsSheetClipboardData(void) {
  return WorkbookFrame() != nullptr ? xlsClipboard::isValid() : 0;
}
// The sheet clipboard holds one copy at a time.
int32_t KrGetScrapDataCount(void) {
  return WorkbookFrame() != nullptr && xlsClipboard::isValid() != 0 ? 1 : 0;
}
// While the byte is 1 a sheet paint shows the clipboard's copied block
// alone, without headings.
void KrSetScrapThumbnail(uint8_t flag) { xlsClipboard::setScrapThumbnail(flag); }
// The host's scrap file is read into the clipboard workbook while the mode
// is on.
void KrSetReadScrap(uint8_t flag) { xlsClipboard::setReadScrap(flag); }
void KrSetSheetDisablePaintContents(uint8_t flag) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return;
  frame->setDisablePaintContents(flag != 0);
  // The view's drawn pages go as a sheet edit's do.
  KrDocView* view = KrGetDocument();
  ViewerInvalidateTiles(view);
  ViewerRepaint(view);
}
void KrSetClipboardData_CopyFlag(int32_t flag) {
  if (xlsFrame* frame = WorkbookFrame()) frame->setClipboardKind(flag);
}
int32_t KrGetHyperLinkInfo_Sheet(int32_t* kind, char* text, char* target) {
  if (kind != nullptr) *kind = 0;
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) {
    if (text != nullptr) text[0] = 0;
    if (target != nullptr) target[0] = 0;
    return 0;
  }
  return frame->getHyperLinkInfo(kind, text, target);
}

int32_t KrGetCommentText(char* buffer) {
  if (buffer == nullptr) return 0;
  buffer[0] = 0;
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->getCommentText(buffer, kKrCommentTextSize) : 0;
}

// Fixed 0: the walk from comment to comment runs as queued events.
int32_t KrGetPrevCommentText(void) { return 0; }
int32_t KrGetNextCommentText(void) { return 0; }
int32_t KrGetCurCommentPos(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) {
    for (int32_t* p : {left, top, right, bottom})
      if (p != nullptr) *p = 0;
    return 0;
  }
  // Laid out as the host's screen shows it.
  frame->layoutForView(HostViewOf(frame));
  return frame->getCurCommentPos(left, top, right, bottom);
}

int32_t KrIsWholeRowsSelected(void) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->isWholeRowsSelected() : 0;
}

int32_t KrIsWholeColsSelected(void) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->isWholeColsSelected() : 0;
}

int32_t KrGetSheetPrintTotalPages(void* record) { return SheetGetPrintTotalPages(KrGetDocument(), record); }
int32_t KrSetSheetScreenFirstSelection(void) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  // The top-left cell of the screen the host sees.
  frame->layoutForView(HostViewOf(frame));
  return frame->selectFirstVisibleCell();
}
int32_t KrGetSheetFixFrameOffset(uint8_t rows) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  const xlsHostView view = HostViewOf(frame);
  return frame->getFrozenExtent(rows != 0 ? 1 : 0, rows != 0 ? view.dpiY : view.dpiX, view.zoom);
}
// The pixel extent of the frozen columns (pane 0) or rows (pane 1) at the
// view's resolution and zoom; 0 without frozen panes or a workbook.
int32_t SheetGetPaneOffset(int32_t pane) { return KrGetSheetFixFrameOffset(pane != 0 ? 1 : 0); }
int32_t KrSet1904DateSystem(int32_t on) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->set1904DateSystem(on != 0) : 0;
}

uint8_t* KrGetSheetHeaderBitmap(int32_t x, int32_t y, int32_t* width, int32_t* height, uint8_t rowStrip) {
  if (WorkbookFrame() == nullptr) return nullptr;
  return SheetGetHeaderBitmap(KrGetDocument(), x, y, width, height, rowStrip != 0);
}

uint8_t* KrGetSheetContentsBitmap(void* image, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (WorkbookFrame() == nullptr) return nullptr;
  return SheetGetContentsBitmap(KrGetDocument(), static_cast<KrDib*>(image), x, y, width, height);
}

void* KrSheetBitmapEvent(int32_t event, void* bitmap, int32_t flag) {
  // A begin or end carries its state in the flag; the others their picture.
  KrDocView* view = KrGetDocument();
  void* object = event == 1 ? reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint8_t>(flag))) : bitmap;
  return SheetBitmapEvent(view != nullptr ? &view->m_bSheetBitmap : nullptr, event, object);
}

int32_t SheetGetTouchString(int32_t x, int32_t y, char* buffer) {
  if (buffer == nullptr) return 0;
  buffer[0] = 0;
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  frame->layoutForView(HostViewOf(frame));
  return frame->getTouchString(x, y, buffer, kKrTouchStringSize) > 0 ? 1 : 0;
}

int32_t KrGetAutoFilterItems(int32_t column, char* buffer, int32_t size) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return -1;
  FilterItemList items;
  const int32_t count = frame->getFilterItems(column, &items);
  if (count < 0) return -1;
  int32_t used = 0;
  for (int32_t i = 0; i < items.count() && buffer != nullptr; ++i) {
    const FilterItem* item = items.at(i);
    const int32_t n = item != nullptr && !item->text.isNull() ? item->text.length() : 0;
    if (n + 1 > size - used) break;  // only whole texts
    if (n > 0) std::memcpy(buffer + used, item->text.c_str(), static_cast<size_t>(n));
    buffer[used + n] = 0;
    used += n + 1;
  }
  return count;
}
