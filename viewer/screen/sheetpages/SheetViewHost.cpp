/*
 * Carries requests of the viewer and the host to the sheet frame and brings the view's page size,
 * extent and scroll in line afterwards. Entries that are given a view find the frame through
 * FrameOf, those without one mostly through EngineFrame, and a null frame ends the call with 0 or
 * an empty text. A resize is the longest path: the viewer's size, the display flags, a new page
 * record, the view reset, a redraw and last the page extent.
 */
#include "viewer/screen/sheetpages/SheetViewHost.h"

#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/extent/ViewerExtent.h"

namespace {

// The engine keeps a single frame, so the view must be showing that very frame before it may be
// used on the view's behalf.
xlsFrame* FrameOf(const KrDocView* view) {
  return ViewerHasSheetDocument(view) ? GetSheetFrame() : nullptr;
}

// For entries without a view argument. A frame with no document view at all is accepted; a view
// that shows something other than the frame rules it out.
xlsFrame* EngineFrame() {
  xlsFrame* frame = GetSheetFrame();
  KrDocView* view = KrGetDocument();
  return frame != nullptr && (view == nullptr || ViewerHasSheetDocument(view)) ? frame : nullptr;
}

// Shows the view's page again (its page record made anew).
void RenderCurrentPage(KrDocView* view) {
  int32_t page = view->m_nCurPage >= 1 ? view->m_nCurPage : 1;
  ViewerRenderSheetPage(view, &page);
}

}  // namespace

xlsHostView SheetHostViewOf(const KrDocView* view, const xlsFrame* frame) {
  xlsHostView out;
  out.page = view->m_nCurPage > 0 ? view->m_nCurPage : 1;
  out.dpiX = frame->getResolution() > 0 ? frame->getResolution() : view->m_nResX > 0 ? view->m_nResX : 96;
  // A frame resolution serves both axes. Without one, a missing vertical value falls back to the
  // horizontal: m_nResX 120 with m_nResY 0 gives 120 by 120.
  out.dpiY = frame->getResolution() > 0 ? frame->getResolution() : view->m_nResY > 0 ? view->m_nResY : out.dpiX;
  out.zoom = view->m_nZoom > 0 ? view->m_nZoom : 10000;
  out.scrollX = view->m_nScrollX;
  out.scrollY = view->m_nScrollY;
  out.width = KrGetRotatedScreenWidth(view->m_nRotation);
  out.height = KrGetRotatedScreenHeight(view->m_nRotation);
  return out;
}

int32_t SheetResetView(KrDocView* view, int32_t width, int32_t height, int32_t kind, int32_t redraw,
                       int32_t keep, int32_t) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr) return 0;
  return frame->resetView(width, height, kind, redraw, keep);
}

int32_t ViewerResizeSheetView(KrDocView* view, int32_t mode, int32_t width, int32_t height,
                              int32_t flagA, int32_t flagB, int32_t keep) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr || (mode != 0 && mode != 1)) return 0;
  // One side that is zero or negative replaces both: 0 x 600 becomes the engine's screen size, not
  // the screen's width by 600.
  if (width <= 0 || height <= 0) {
    width = KrGetScreenWidth();
    height = KrGetScreenHeight();
  }
  if (width != KrGetScreenWidth() || height != KrGetScreenHeight()) ViewerResize(view, width, height, 0);
  // The page record is made anew below.
  if (view->m_pPageRecord == frame->getPageObject()) view->m_pPageRecord = nullptr;
  xlsFrameViewState& state = frame->viewState();
  // The flags are stored before the page is shown and reset, so that both steps already find the
  // new values.
  state.displayFlagA = flagA != 0 ? 1 : 0;
  state.displayFlagB = flagB != 0 ? 1 : 0;
  state.displayFlagsGiven = 1;
  if (mode == 0) {
    RenderCurrentPage(view);
    SheetResetView(view, width, height, 2, 0, keep, 0);
    frame->redraw(false);
  } else {
    RenderCurrentPage(view);
    SheetResetView(view, width, height, 4, 0, keep, 0);
    frame->redraw(true);
  }
  ViewerUpdatePageExtent(view);
  view->m_nPageState = 2;
  return 1;
}

int32_t SheetScrollCommand(int32_t vertical, int32_t value) {
  KrDocView* view = KrGetDocument();
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr) return 0;
  // The sheet view's own scrolling first.
  if (xlsDocWindow* window = frame->getDocWindow()) {
    if (xlsSheetView* sheetView = window->getSheetView()) {
      // A non-zero answer means the sheet view took the scroll; the page view must then stay
      // still, or the same command would count twice.
      if (sheetView->scrollByPixels(vertical != 0 ? 0 : value, vertical != 0 ? value : 0) != 0) return 1;
    }
  }
  // ViewerScrollByDelta's effect is judged by comparing the scroll origin before and after it, so
  // a command that meets the scroll limit answers 0.
  const int32_t x0 = view->m_nScrollX, y0 = view->m_nScrollY;
  ViewerScrollByDelta(view, vertical != 0 ? 0 : value, vertical != 0 ? value : 0);
  return view->m_nScrollX != x0 || view->m_nScrollY != y0 ? 1 : 0;
}

int32_t SheetResizeToScreen(KrDocView* view, int32_t) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr) return 0;
  frame->viewState().viewWidth = std::max(0, KrGetScreenWidth());
  frame->viewState().viewHeight = std::max(0, KrGetScreenHeight());
  return 1;
}

int32_t SheetSetPaneViewSize(int32_t width, int32_t height) {
  xlsFrame* frame = EngineFrame();
  if (frame == nullptr) return 0;
  frame->setPaneViewSize(width, height);
  return 1;
}

int32_t SheetSetRCInfoFromPainter(KrDocView* view) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr || frame->getCurrentSheet() == nullptr) return 0;
  const xlsRange area = xlsPainter::pageArea(frame->getCurrentSheet());
  view->m_nSheetFirstRow = area.row1;
  view->m_nSheetFirstCol = area.col1;
  return 1;
}

int32_t SheetGetLoadedCounts(int32_t* visibleRead, int32_t* allRead, int32_t* hidden) {
  xlsFrame* frame = EngineFrame();
  if (frame == nullptr) return 0;
  frame->getLoadedCounts(visibleRead, allRead, hidden);
  return 1;
}

int32_t SheetReadHiddenPage() {
  xlsFrame* frame = EngineFrame();
  return frame != nullptr ? frame->readHiddenPage() : 0;
}

std::string SheetTextExtract(int32_t sheetNumber, int32_t* more) {
  // Cleared before the frame is looked up, so a caller that loops while `*more` is set stops when
  // no workbook is there.
  if (more != nullptr) *more = 0;
  xlsFrame* frame = EngineFrame();
  return frame != nullptr ? frame->extractText(sheetNumber, more) : std::string();
}

int32_t SheetSyncLayout(KrDocView* view) {
  xlsFrame* frame = FrameOf(view);
  SheetPageRequest page;
  // The page is the frame's current one, not the view's m_nCurPage. The view's sizes are written
  // after the read succeeds, so a failed read leaves them as they were.
  if (frame == nullptr || frame->readPage(frame->getCurrentPage() >= 1 ? frame->getCurrentPage() : 1, &page) != 1)
    return 0;
  view->m_nPageW = view->m_nSheetPageW = page.pageWidthTwips;
  view->m_nPageH = view->m_nSheetPageH = page.pageHeightTwips;
  ViewerUpdatePageExtent(view);
  return 1;
}

int32_t SheetGetFrameSize(int32_t* width, int32_t* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  return 0;
}

int32_t SheetSetPaneFlag(int32_t value) {
  xlsFrame* frame = EngineFrame();
  if (frame == nullptr) return 0;
  frame->viewState().paneFlag = value != 0 ? 1 : 0;
  return 1;
}
