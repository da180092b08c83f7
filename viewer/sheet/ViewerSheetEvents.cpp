#include "viewer/sheet/ViewerSheetEvents.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/context/KrEngineContext.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "common/services/KrUnits.h"
#include "platform/BSettings.h"
#include "sheet/frame/xlsClipboard.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/frame/xlsHostFormatRecords.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrCStr.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/sheet/KrSheetEventRecords.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/records/ViewerGridWindow.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/sheetpages/SheetViewHost.h"

using namespace kr_commands;

static_assert(kKrSheetCondFormatEventSize == xlsFrame::kCondFormatInfoSize,
              "the host's conditional-format record is the frame's");

namespace {

// The stream-open command's payload, the event's own layout: +2 the 16-bit
// open mode, +4 the file name (1,024 bytes), then the stream, the open
// parameters (pointer-sized) and a word.
constexpr size_t kStreamModeAt = 2;
constexpr size_t kStreamPathAt = 4;
constexpr size_t kStreamPathSize = 1024;

xlsFrame* FrameOfView(KrDocView* view) { return view != nullptr ? KrGetEditDocument() : nullptr; }


// The first row and column of the sheet view (-1, -1 without one).
void ViewPositionOf(xlsFrame* frame, int32_t* row, int32_t* col) {
  *row = *col = -1;
  xlsSheetView* sheetView = frame->getSheetView();
  const xlsSheetWindow* settings = sheetView != nullptr && sheetView->getSheet() != nullptr ? sheetView->getSettings()
                                                                                           : nullptr;
  if (settings == nullptr) return;
  *row = settings->getFirstRow();
  *col = settings->getFirstCol();
}

// The view-mode switch (256 normal view, 257 the sheet's own mode).
int32_t SwitchViewMode(KrDocView* view, KrEngineCommand* command, KrSheetEditResult* result) {
  xlsFrame* frame = FrameOfView(view);
  if (frame == nullptr) return 0;
  const int32_t pages = KrGetContext() != nullptr ? KrGetContext()->m_docOptions.nPageCount : 0;
  for (int32_t page = 1; page <= pages; ++page) PageCache::freePage(view, page, 0);
  if (!IsDocumentLoading()) KrStopWorkerThread(1, 2);
  const int32_t answer = command->nCode == 256 ? 0 : 1;
  // The normal view starts afresh: no tile of the old mode stays, and the
  // sheet origin is the cell under the scroll origin.
  if (command->nCode == 256) {
    if (view->m_pPageGrid != nullptr) view->m_pPageGrid->clearAll();
    // (A page without a cell grid has no cell to find.)
    if (const ViewerSheetGrid* grid = ViewerGridSheetOf(view->m_pPageRecord)) {
      const SheetCellAnchor cell =
          ViewerSheetPixelToCell(grid, SheetCellAnchor(KrPoint(0, 0), KrPoint(0, 0), KrPoint(0, 0)),
                                 KrPoint(view->m_nScrollX, view->m_nScrollY), view->m_nResX, view->m_nResY,
                                 view->m_nZoom);
      view->nSheetOriginX = cell.cellIndex.x;
      view->nSheetOriginY = cell.cellIndex.y;
      view->m_nSheetOriginPxX = KrLogToPixel(cell.cellOrigin.x, view->m_nResX, view->m_nZoom);
      view->m_nSheetOriginPxY = KrLogToPixelEx(cell.cellOrigin.y, view->m_nResY, false, view->m_nZoom);
    }
  }
  const int32_t width = Word(command, 1), height = Word(command, 2);
  // The resize keeps in sight what the screen shows: the sheet view starts
  // from the screen's first row and column, and when the resize moved it
  // the screen scrolls to its new ones.
  const bool onScreen = ViewerHasSheetDocument(view) && frame->takeScreenPosition(SheetHostViewOf(view, frame));
  int32_t row = -1, col = -1;
  ViewPositionOf(frame, &row, &col);
  if (ViewerResizeSheetView(view, answer, width, height, Byte(command, 8), Byte(command, 9), Byte(command, 10)) == 0)
    return 0;
  int32_t newRow = -1, newCol = -1;
  ViewPositionOf(frame, &newRow, &newCol);
  if (onScreen && (newRow != row || newCol != col)) {
    xlsHostView screen = SheetHostViewOf(view, frame);
    if (frame->showViewPosition(&screen)) {
      view->m_nScrollX = screen.scrollX;
      view->m_nScrollY = screen.scrollY;
      frame->keepScreenScroll();
    }
  }
  result->words[1] = (answer & 0xFFFF) | (KrGetScreenWidth() << 16);
  result->words[2] = KrGetScreenHeight() & 0xFFFF;
  return 1;
}

// The cursor keys (272-283) as the frame's key codes: 0 for none.
int32_t KeyCodeOf(uint16_t code, uint16_t key, bool rightToLeft) {
  switch (code) {
    case 272:
    case 273:
      return key == 9 ? 9 : 0;
    case 275: return 46;
    case 276: return 38;
    case 277: return 40;
    case 278: return rightToLeft ? 39 : 37;
    case 279: return rightToLeft ? 37 : 39;
    case 280: return 36;
    case 281: return 35;
    case 282: return 33;
    case 283: return 34;
    default: return 0;
  }
}

int32_t HandleKey(KrDocView* view, KrEngineCommand* command) {
  xlsFrame* frame = FrameOfView(view);
  if (frame == nullptr) return 0;
  const uint16_t code = command->nCode;
  const uint16_t key = Half(command, 0);
  // A typed character goes into the current cell.
  if (code == 272 && key != 9) {
    const int32_t typed = frame->inputChar(key);
    return typed < 0 ? typed : 1;
  }
  if (code == 273 && key != 9) return 0;
  const int32_t keyCode = KeyCodeOf(code, key, frame->isBidiSheet() != 0);
  if (keyCode == 0) return 0;
  // The modifier's virtual key in the second argument (16 shift, 17
  // control); the host's extend and control flags of its caret keys (bytes
  // 6 and 7) mean the same.
  const uint16_t second = Half(command, 2);
  int32_t modifier = 0;
  if (second == 16 || Byte(command, 6) != 0) modifier |= 8;
  if (second == 17 || Byte(command, 7) != 0) modifier |= 16;
  frame->onKey(keyCode, modifier);
  return 1;
}

// The editor's open (command 817): the workbook the event names takes the
// place of the one on view; the open mode is the event's. (No reader of the
// workbook takes a memory limit: the sheets' own loading watches memory.)
int32_t OpenFromStream(KrDocView* view, KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return 0;
  ctx->m_status.nStatus = 1;
  ctx->m_status.nErrorDetail = 1;
  char name[kStreamPathSize + 1] = {};
  for (size_t i = 0; i < kStreamPathSize - 1 && Fits(command, kStreamPathAt + i, 1); ++i)
    name[i] = static_cast<char>(Byte(command, kStreamPathAt + i));
  ctx->m_nOpenFlags = static_cast<uint16_t>(Half(command, kStreamModeAt));
  ctx->m_status.nDocumentState = 0x1001;
  const int32_t status = ViewerOpenSheetInPlace(view, name);
  ctx->m_status.nDocumentState = 0x1004;
  return status;
}

// Saves the workbook: its print pages as a PDF file, the one target it
// writes (the save job's own frame, which also makes a saved file the
// current one); any other target answers 0. A failure keeps the save-result
// codes the host knows and is 0 otherwise.
int32_t SaveWorkbook(KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return 0;
  ctx->m_status.nStatus = 1;
  // The word is this save's own from here: a code an earlier save left
  // must not be read as this one's failure.
  ctx->m_nLoadError = 1;
  const int32_t saved = KrIsPdfTarget(command) ? KrSaveJob(command) : 0;
  if (saved != 1) {
    static constexpr int32_t kKept[] = {16, 32, -19, -18, -17, -16, -1};
    auto known = [](int32_t code) { return std::find(std::begin(kKept), std::end(kKept), code) != std::end(kKept); };
    // The save's own code; else one the save's frame left in the word (the
    // temporary folder's -17), else 0.
    const int32_t word = ctx->m_nLoadError;
    ctx->m_nLoadError = known(saved) ? saved : known(word) ? word : 0;
    ctx->m_status.nActivity = 16388;
  }
  return saved;
}

// The sheet tab commands (+2 the sub-command, +4 the name as 8-bit text,
// +98 the tab): inserting (+104 the copy flag), deleting, renaming and
// moving (+100 the count of sheets, +102 the tab they go to).
int32_t SheetTabCommand(KrDocView* view, xlsFrame* frame, KrEngineCommand* command) {
  constexpr size_t kNameAt = 4, kNameSize = 94, kTabAt = 98;
  // Sheets are pages: the pages kept go.
  const int32_t pages = KrGetContext() != nullptr ? KrGetContext()->m_docOptions.nPageCount : 0;
  for (int32_t page = 1; page <= pages; ++page) PageCache::freePage(view, page, 0);
  char name[kNameSize + 1] = {};
  for (size_t i = 0; i < kNameSize && Fits(command, kNameAt + i, 1); ++i)
    name[i] = static_cast<char>(Byte(command, kNameAt + i));
  int32_t status = 0;
  switch (Half(command, 2)) {
    case 0:
      // +104 the copy flag.
      status = frame->insertSheet(Half(command, kTabAt), name, Byte(command, 104) != 0);
      break;
    case 2:
      status = frame->deleteSheet(Half(command, kTabAt), view != nullptr ? &view->m_nZoom : nullptr);
      break;
    case 3:
      status = frame->renameSheet(Half(command, kTabAt), name);
      break;
    case 4:
      // +100 the count of sheets, +102 the tab they go to.
      status = frame->moveSheets(Half(command, kTabAt), Half(command, kTabAt + 2), Half(command, kTabAt + 4));
      break;
    default:
      break;
  }
  // The pages follow the sheets, the current page the current tab; a group
  // of selected tabs does not outlive the command (its sheets may have gone
  // or moved), the current sheet alone stays selected.
  if (status == 1 && KrGetContext() != nullptr) {
    xlsSheetView* sheets = frame->getDocWindow() != nullptr ? frame->getDocWindow()->getSheetView() : nullptr;
    if (sheets != nullptr) sheets->selectSheetTabs(frame->getCurrentSheetIndex());
    const int32_t count = frame->getTabCount();
    KrGetContext()->m_docOptions.nPageCount = count;
    if (view != nullptr) view->m_nPageCount = count;
    const int32_t tab = frame->getCurrentTabPosition();
    if (tab >= 0 && view != nullptr) KrGetContext()->m_nCurrentPage = view->m_nCurPage = tab + 1;
    // The frame shows the workbook as the command left it.
    frame->markViewDirty();
    frame->redraw(true);
  }
  return status;
}

// An undo or redo shows the sheet its step was made on: the viewer's page
// follows the frame's, that page drawn again.
void FollowFramePage(KrDocView* view, xlsFrame* frame) {
  const int32_t page = frame->getCurrentPage();
  if (view == nullptr || KrGetContext() == nullptr || page < 1 || page == view->m_nCurPage) return;
  PageCache::freePage(view, page, 0);
  KrGetContext()->m_nCurrentPage = view->m_nCurPage = page;
}

// A painter-order colour (red in the low byte) as 0xRRGGBB; all ones stays.
uint32_t HostRgb(uint32_t colour) {
  if (colour == 0xFFFFFFFFu) return colour;
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The cell-property command the host's ISetCellProperty posts (its words
// from +4 moved to +0): +8 the side mask, +12 the line style, +16 the
// colour (painter order).
int32_t CellPropertyCommand(xlsFrame* frame, KrEngineCommand* command) {
  xlsBorderRequest request;
  request.recordType = 326;
  request.sideMask = static_cast<uint32_t>(Word(command, 3));
  request.style = Word(command, 4);
  request.colour = HostRgb(static_cast<uint32_t>(Word(command, 5)));
  return frame->setBorder(&request);
}

// The font command the host's ISetFontAttribute posts: +4 the face (32
// bytes), +36 the size in points, +38 the underline type, +40 the style
// word, +44 the mask, +48 the colour (painter order).
int32_t FontCommand(xlsFrame* frame, KrEngineCommand* command) {
  using R = xlsHostFontRecord;
  R record;
  record.put32(R::kEventType, 307);
  for (size_t i = 0; i < R::kFaceSize - 1; ++i) record.bytes[R::kFace + i] = Byte(command, 4 + i);
  record.put16(R::kSize16, Half(command, 36));
  record.put16(R::kUnderline, Half(command, 38));
  record.put32(R::kStyle, static_cast<uint32_t>(Word(command, 11)));
  record.put32(R::kMask, static_cast<uint32_t>(Word(command, 12)));
  record.put32(R::kColour, HostRgb(static_cast<uint32_t>(Word(command, 13))));
  record.put32(R::kRecordUndo, 1);
  return frame->setFont(&record);
}

// The colour command (768): +2 the kind (0 the font, 1 the fill), +4 the
// colour 0xRRGGBB (all ones: none, which only the fill takes).
int32_t ColourCommand(xlsFrame* frame, KrEngineCommand* command) {
  const uint32_t colour = static_cast<uint32_t>(Word(command, 2));
  const int32_t red = static_cast<int32_t>((colour >> 16) & 0xFF), green = static_cast<int32_t>((colour >> 8) & 0xFF),
                blue = static_cast<int32_t>(colour & 0xFF);
  switch (Half(command, 2)) {
    case 0:
      return colour == 0xFFFFFFFFu ? 0 : frame->setFontColour(1, red, green, blue);
    case 1:
      return colour == 0xFFFFFFFFu ? frame->setFillColour(1, -1, -1, -1) : frame->setFillColour(1, red, green, blue);
    default:
      return 0;
  }
}

// The cell insert or delete command (777): +2 the direction (1 down, 2
// whole rows, 3 whole columns, anything else right), +4 0 to insert or
// 1 to delete. The direction as the sheet's shift mode: right, down,
// whole rows, whole columns.
int32_t InsertCellsCommand(xlsFrame* frame, KrEngineCommand* command) {
  const uint16_t direction = Half(command, 2);
  const int32_t mode = direction >= 1 && direction <= 3 ? direction + 1 : 1;
  return Byte(command, 4) == 0 ? frame->insertCells(mode) : frame->deleteCells(mode);
}

}  // namespace

int32_t ViewerHandleSheetEvent(KrDocView* view, KrEngineCommand* command, KrSheetEditResult* result) {
  if (result == nullptr) return 0;
  result->words[0] = 0;
  if (command == nullptr) return 0;
  int32_t status = 0;
  xlsFrame* frame = FrameOfView(view);
  switch (command->nCode) {
    case 17:
      // Worker 2 lets the host's thread have the view to itself.
      if (KrIsOnHostSide() && KrIsWorkerBusy(2)) KrStopWorkerThread(2, 2);
      status = 1;
      break;
    case 256:
    case 257:
      status = SwitchViewMode(view, command, result);
      break;
    case 272:
    case 273:
    case 274:
    case 275:
    case 276:
    case 277:
    case 278:
    case 279:
    case 280:
    case 281:
    case 282:
    case 283:
      status = HandleKey(view, command);
      break;
    case 352:
      status = 0;  // no letter-case change on sheets
      break;
    case 263:
    case 308:
      status = frame != nullptr ? frame->undo(command->nCode == 308) : 0;
      if (status == 1) FollowFramePage(view, frame);
      break;
    case 264:
      status = frame != nullptr ? frame->redo() : 0;
      if (status == 1) FollowFramePage(view, frame);
      break;
    case 265:
    case 266:
    case 267:
    case 268:
      status = frame != nullptr ? frame->setAlignment(command->nCode, 0) : 0;
      break;
    case 269:
    case 270:
    case 271:
      status = frame != nullptr ? frame->setAlignment(0, command->nCode) : 0;
      break;
    case 769:
      // +2 the horizontal, +4 the vertical alignment code.
      status = frame != nullptr ? frame->setAlignment(Half(command, 2), Half(command, 4)) : 0;
      break;
    case 773:
      status = frame != nullptr ? SheetTabCommand(view, frame, command) : 0;
      break;
    case 285:
    case 360:
      // Copy: the selection goes to the sheet clipboard, its text to the
      // host's record (the extras record, when the processor made one).
      // Both events run it.
      status = frame != nullptr ? frame->copySelection(static_cast<xlsHostClipboardRecord*>(result->extras), 0) : 0;
      break;
    case 287:
      // Paste of the sheet clipboard at the selection.
      status = frame != nullptr ? frame->pasteClipboard() : 0;
      break;
    case 776:
      status = frame != nullptr ? frame->toggleSheetProtection() : 0;
      break;
    case 306:
      // A shape of the insert menu: +0 its id, +8 the quick style, +12 to
      // +24 the box (or the two points of a line), +28 the rotation.
      status = frame != nullptr ? frame->insertShape(static_cast<int16_t>(Word(command, 1)), Word(command, 3),
                                                     Word(command, 4),
                                                     Word(command, 5), Word(command, 6), Word(command, 7),
                                                     Word(command, 8))
                                : 0;
      break;
    case 512:
      // A picture: the path (1,024 bytes) first, the host's pixels at
      // +1024 (not taken), the replace flag at +1048.
      if (frame != nullptr) {
        char path[1025] = {};
        if (Fits(command, 0, 1024)) std::memcpy(path, KrPayload(command), 1024);
        if (path[0] != 0) {
          status = frame->insertPictureFile(path, Byte(command, 1048) != 0, false, 0, 0);
        } else if (Fits(command, 1024, 36)) {
          // The host's pixels: the address at +1024 (its low half) and whole
          // at +1052, the format at +1028, the pixel size at +1032 and
          // +1036, the size shown at +1040 and +1044.
          const uint8_t* p = KrPayload(command);
          uint64_t wide = 0;
          std::memcpy(&wide, p + 1052, sizeof wide);
          const uintptr_t address =
              wide != 0 ? static_cast<uintptr_t>(wide) : static_cast<uintptr_t>(static_cast<uint32_t>(Word(command, 257)));
          status = frame->insertPictureBitmap(reinterpret_cast<const void*>(address), Word(command, 258),
                                              Word(command, 259), Word(command, 260), Word(command, 261),
                                              Word(command, 262), Byte(command, 1048) != 0, false, 0, 0);
        }
      }
      break;
    case 1026:
      status = frame != nullptr ? frame->insertTextBox(nullptr) : 0;
      break;
    case 822:
      // The text box's text from the host's field: +2 the text (1,024
      // bytes, cut and terminated by the event's copy).
      if (frame != nullptr && Fits(command, 2, 1024)) {
        char text[1025] = {};
        std::memcpy(text, KrPayload(command) + 2, 1024);
        status = frame->setTextBoxText(text);
      }
      break;
    case 778:
    case 779:
      // +2 the count, +4 0 to insert or 1 to delete.
      if (frame != nullptr) {
        const int32_t count = Half(command, 2);
        const bool insert = Byte(command, 4) == 0;
        status = command->nCode == 778 ? frame->insertRows(count, insert) : frame->insertCols(count, insert);
      }
      break;
    case 777:
      status = frame != nullptr ? InsertCellsCommand(frame, command) : 0;
      break;
    case 774:
      status = frame != nullptr ? frame->toggleFreezePanes() : 0;
      break;
    case 775:
      status = frame != nullptr ? frame->togglePageBreak() : 0;
      break;
    case 788:
      status = frame != nullptr ? frame->setFocus() : 0;
      break;
    case 288:
      status = frame != nullptr ? frame->selectAll() : 0;
      break;
    case 792:
      // +4 one byte: whether the switch is an undo step.
      status = frame != nullptr ? frame->toggleFormatFlag11(Byte(command, 4)) : 0;
      break;
    case 780:
    case 781:
      // +2 the show flag.
      if (frame != nullptr) {
        const bool hide = Half(command, 2) == 0;
        status = command->nCode == 780 ? frame->setRowsHidden(hide) : frame->setColsHidden(hide);
      }
      break;
    case 782:
    case 783:
      // +2 the size (points for rows, characters for columns), +5 the
      // automatic-fit flag: set, the rows or columns fit their contents.
      if (frame != nullptr && Byte(command, 5) == 0)
        status = command->nCode == 782 ? frame->setRowHeight(Half(command, 2)) : frame->setColWidth(Half(command, 2));
      else if (frame != nullptr)
        status = command->nCode == 782 ? frame->autoFitRowHeight() : frame->autoFitColWidth();
      break;
    case 784:
      status = frame != nullptr ? frame->clearSelection(3) : 0;
      break;
    case 785:
      status = frame != nullptr ? frame->clearSelection(1) : 0;
      break;
    case 786:
      status = frame != nullptr ? frame->clearSelection(2) : 0;
      break;
    case 789:
      // +4 the code (1 cancels); it goes back to the host as the call left it.
      if (frame != nullptr) {
        int32_t code = Word(command, 2);
        status = frame->inputField(&code);
        PutWord(command, 2, code);
        result->words[1] = code & 0xFFFF;  // the host reads the code back
      }
      break;
    case 791:
      status = frame != nullptr ? frame->mergeSelection(2) : 0;
      break;
    case 326:
      status = frame != nullptr ? CellPropertyCommand(frame, command) : 0;
      break;
    case 307:
      status = frame != nullptr ? FontCommand(frame, command) : 0;
      break;
    case 768:
      status = frame != nullptr ? ColourCommand(frame, command) : 0;
      break;
    case 806:
      // The number-format request, read from the event's own bytes.
      if (frame != nullptr && Fits(command, 0, xlsHostNumberFormatRecord::kSize))
        status = frame->setNumberFormat(KrPayload(command), xlsHostNumberFormatRecord::kSize);
      break;
    case 793:
      status = frame != nullptr ? frame->inputChar(Word(command, 2)) : 0;
      result->words[1] = Word(command, 2) & 0xFFFF;  // the input answered back
      break;
    case 772:
      status = frame != nullptr ? frame->recalculate() : 0;
      break;
    case 771:
      // +2 the function (0 SUM, 1 MAX, 2 MIN, 3 AVERAGE, 4 COUNT): 17 when
      // a single cell took the suggested formula, 1 for a selection's totals.
      status = frame != nullptr ? frame->autoSum(Half(command, 2)) : 0;
      break;
    case 809:
      // The sparkline request: the whole event, its fields after the type.
      status = frame != nullptr && Fits(command, 0, xlsFrame::kSparklineRequestSize)
                   ? frame->editSparklines(KrPayload(command))
                   : 0;
      break;
    case 823:
      // The host's hyperlink: +2 the text shown, +2085 the address.
      status = frame != nullptr && command->nLength > kKrCommandPayloadOffset
                   ? frame->insertHyperlink(KrPayload(command), command->nLength - kKrCommandPayloadOffset)
                   : 0;
      break;
    case 800:
      // The comment text: +2 its byte count, +4 the text.
      status = frame != nullptr && command->nLength > kKrCommandPayloadOffset
                   ? frame->setComment(KrPayload(command), command->nLength - kKrCommandPayloadOffset)
                   : 0;
      break;
    case 353: {
      // The summary texts: +0 the mask, +4, +132 and +260 the title, author
      // and last author (128 bytes and a NUL each).
      char texts[3][129] = {};
      for (int i = 0; i < 3; ++i) {
        const size_t at = 4 + 128 * static_cast<size_t>(i);
        if (Fits(command, at, 128)) std::memcpy(texts[i], KrPayload(command) + at, 128);
      }
      status = frame != nullptr ? frame->setSummaryData(Word(command, 1), texts[0], texts[1], texts[2]) : 0;
      break;
    }
    case 323:
      // The selected objects lined up or spread out: the event's kind
      // (its +4) is the first payload word.
      status = frame != nullptr ? frame->alignObjects(Word(command, 1)) : 0;
      break;
    case 801:
      status = frame != nullptr ? frame->deleteComment() : 0;
      break;
    case 802:
      status = frame != nullptr ? frame->gotoNextComment() : 0;
      break;
    case 803:
      status = frame != nullptr ? frame->gotoPrevComment() : 0;
      break;
    case 807:
      // The whole event: its bytes 2 and 3 switch the formula range's
      // frames and handles.
      if (frame != nullptr && Fits(command, 0, 4)) {
        frame->setFormulaRangeDrawFlags(KrPayload(command));
        status = 1;
      }
      break;
    case 820:
      // The formula range colours: seven words from +4 of the event.
      if (frame != nullptr && Fits(command, 0, 32)) {
        frame->setFormulaRangeColors(KrPayload(command));
        status = 1;
      }
      break;
    case 821:
      // The host's conditional-format record (ISheetEditCF), from +0.
      status = frame != nullptr && Fits(command, 0, kKrSheetCondFormatEventSize)
                   ? frame->setConditionalFormat(KrPayload(command), kKrSheetCondFormatEventSize)
                   : 0;
      break;
    case 817:
      status = OpenFromStream(view, command);
      break;
    case 262:
      status = SaveWorkbook(command);
      break;
    case 798: {
      // The host's filter switch: on over the selection's block, or off.
      int32_t done = 0;
      status = frame != nullptr ? frame->toggleAutoFilter(&done) : 0;
      break;
    }
    case 799: {
      // A filter column's command (+8 the column, +12 the fixed flag); its
      // text is the engine's: freed here.
      constexpr size_t at = offsetof(KrSheetFilterCommandEvent, pCommand);
      status = 0;
      if (Fits(command, at, sizeof(void*))) {
        KrCStr* text = nullptr;
        std::memcpy(&text, KrPayload(command) + at, sizeof text);
        if (frame != nullptr && text != nullptr && text->c_str() != nullptr)
          status = frame->filterCommand(Word(command, 3), Word(command, 4), text->c_str());
        delete text;
        std::memset(KrPayload(command) + at, 0, sizeof text);
      }
      break;
    }
    case 787:
      // +2 the option (rows when non-zero), +4, +8, +12 the keys.
      status = frame != nullptr ? frame->sortSelection(Byte(command, 2), Word(command, 2), Word(command, 3),
                                                       Word(command, 4))
                                : 0;
      break;
    case 340: {
      // The shape-property record from its byte 2 on (the undo flag).
      KrShapePropertyRecord record;
      KrDecodeShapeProperty(KrPayload(command),
                            command->nLength > kKrCommandPayloadOffset ? command->nLength - kKrCommandPayloadOffset : 0,
                            2, &record);
      status = frame != nullptr ? frame->setShapeProperty(record) : 0;
      // The picture cropping mode entered or left, or a crop refused.
      if (frame != nullptr) {
        if (const int32_t notice = frame->takeHostNotice()) PostCoreNotify(notice);
      }
      break;
    }
    case 297:
      status = frame != nullptr ? frame->setObjectOrder(Half(command, 0)) : 0;
      break;
    case 325:
      // The object command (the first payload word), then the update of
      // the selected objects (the second).
      if (frame != nullptr) {
        frame->applyObjectCommand(Word(command, 1));
        frame->updateSelectedObject(Word(command, 2));
        status = 1;
      }
      break;
    case 302:
      status = frame != nullptr ? frame->deleteSelectedObjects() : 0;
      break;
    case 1280:
      // The pen's tool (the first payload word; 0 puts the pen away), the
      // flag after it is the word processor's only.
      status = frame != nullptr ? frame->setPenTool(Word(command, 1)) : 0;
      break;
    case 1283:
      // The ink's colour (0x00BBGGRR), its width in twips and its opacity
      // for the strokes the pen draws next: the first payload word.
      status = frame != nullptr ? frame->setPenColor(static_cast<uint32_t>(Word(command, 1))) : 0;
      break;
    case 1285:
      status = frame != nullptr ? frame->setPenWidth(Word(command, 1)) : 0;
      break;
    case 1286:
      status = frame != nullptr ? frame->setPenAlpha(Word(command, 1)) : 0;
      break;
    default:
      // Not done. The chart commands (790, 794-797, 804, 808, 818) are run
      // by the chart processor before this switch, the fling, the zoom to a
      // width and the pointer actions (30, 64, 284) by the engine's event
      // road; the others (61, 62, 289, 296, 324, 339, 770, 819, 824,
      // 1284) each name a frame operation whose work is described
      // nowhere, so nothing is done for them.
      status = 0;
      break;
  }
  // The host's name box follows the selection the command left.
  if (frame != nullptr) frame->refreshNameBox();
  result->words[0] = status;
  return status;
}
