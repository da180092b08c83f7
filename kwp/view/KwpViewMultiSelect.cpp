// The multi-selection flag with its host notices, the start of a text
// drag, the direction test of a drag, the fit zoom after a screen-size
// change, the limit of the viewer's top position, and the emptying of the
// object selection.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/services/KrUnits.h"

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewHit_p.h"
#include "kwp/view/KwpViewerScroll.h"

void KwpView::setMultiSelect(bool on) {
  const uint8_t value = on ? 1 : 0;
  if (value != multiSelect && kwpview::ToolNumber(m_pDoc) != 8) KwpPostCoreNotify(on ? 6 : 5);
  multiSelect = value;
}

int32_t KwpView::startTextDrag(KwpPointerState* record) {
  if (record == nullptr) return 0;
  dragCur = record->currentPoint;
  editFrame = record->hitFrame;
  prevPointerState = pointerState;
  pointerState = 8;
  redrawKind = 18;
  return 1;
}

bool KwpView::isMostlyHorizontalDrag(KwpPointerState* record) {
  if (record == nullptr) return false;
  pressPoint = record->currentPoint;
  const KrPoint& press = KwpViewEnv::current().pressPoint;
  const KrPoint& p = record->currentPoint;
  return std::llabs(static_cast<int64_t>(p.x) - press.x) > std::llabs(static_cast<int64_t>(p.y) - press.y);
}

void KwpView::applyFitZoom(void* viewer) {
  const KwpViewerZoomHooks& hooks = KwpViewerZoom();
  if (hooks.fitZoom == nullptr) return;
  const int32_t fit = hooks.fitZoom(viewer);
  KwpViewEnv::current().fitZoom = fit;
  // The fit never lowers the zoom the reader chose.
  if (hooks.zoom != nullptr && hooks.setZoom != nullptr && fit > hooks.zoom(viewer)) hooks.setZoom(viewer, fit);
  if (hooks.refreshPages != nullptr) hooks.refreshPages(viewer);
}

// Keeps the text column on the screen: the offset it limits is the
// horizontal one (its bounds are the pages' smallest left and right margins,
// the page width and the screen width), though the viewer calls it its top.
void KwpView::limitViewerTop(KwpViewerScroll* viewer, int32_t height, int32_t offset) {
  if (viewer == nullptr) return;
  const int32_t viewerZoom = viewer->zoom;
  const int32_t fit = KwpViewEnv::current().fitZoom;
  const int32_t a = KrLogToPixel(static_cast<int32_t>(std::min<int64_t>(int64_t{minLeftMargin} + 120, INT32_MAX)),
                                 resX, viewerZoom);
  const int32_t b = KrLogToPixel(minRightMargin, resX, viewerZoom);
  int32_t& top = viewer->scrollX;
  if (a - 10 >= 1 && a - 10 > top) {
    top = viewerZoom == fit ? a - 12 : a - 10;
    return;
  }
  const int64_t ceiling = int64_t{height} + 10 - b;
  if (int64_t{top} + offset > ceiling) top = static_cast<int32_t>(std::clamp<int64_t>(ceiling - offset, INT32_MIN, INT32_MAX));
  if (viewerZoom == fit) top = a - 12;
}

void KwpView::clearSelection() {
  if (m_pDoc == nullptr) return;
  // The objects go in every case; the cells, the caret and the marks only
  // in an edited document or slide with a caret.
  const bool edited = caret != nullptr && (m_pDoc->m_nViewKind == 1 || m_pDoc->m_nViewKind == 3);
  if (edited) {
    KwpTableSelection& cells = m_pDoc->m_tableSel;
    if (cells.hasBlock()) {
      redrawKind = 1;
      cells.endBlock(true);
    }
  }
  if (m_pDoc->m_selFrames.firstNode() != nullptr) {
    m_pDoc->m_selFrames.clear(false);
    if (edited) redrawKind = 1;
  }
  if (!edited) return;
  // A slide's text is redrawn whole: its caret or selection marks may lie
  // over a placeholder's prompt.
  const bool slide = m_pDoc->isPresentation() && caret->frame != nullptr;
  if (caret->mode == kKwpCaretInsert) {
    if (slide) KwpLayout::invalidateFrame(m_pDoc, caret->frame);
    caret->clearMark();
  } else if (caret->mode == kKwpCaretText) {
    if (slide) {
      KwpLayout::invalidateFrame(m_pDoc, caret->frame);
    } else {
      caret->invalidateSelection();
    }
    redrawKind = 1;
  }
  if (caret->mode != kKwpCaretNone) caret->setMode(kKwpCaretNone);
  caret->pendingItem = nullptr;
  // Nothing is being edited any more: the caret names no frame, and the
  // host draws no selection handles.
  caret->setFrame(nullptr);
  selectionHandles = KwpSelectionHandles();
}
