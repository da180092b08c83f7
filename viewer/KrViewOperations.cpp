// Engine-state bodies of the view operations that the command dispatcher
// and the gesture steps call: the zoom, scroll position, screen size,
// rotation and page of the engine change here, and the viewer is told
// through its services. They are weak: the view operations proper replace
// them when the views exist.
#include <algorithm>

#include "common/KrEngineContext.h"
#include "viewer/KrCommandCore_p.h"
#include "viewer/KrCommandSeams.h"
#include "viewer/KrContextAccess.h"

using namespace kr_commands;

#define KR_DEFAULT __attribute__((weak))

namespace {

// The document when the engine is ready for document work and it is not
// restricted to its sub-view.
KrDocView* OpenDocument() {
  if (!KrIsDocumentOpen()) return nullptr;
  KrDocView* doc = KrGetDocument();
  return ViewerDocIsRestricted(doc) ? nullptr : doc;
}

int32_t ClampZoom(const KrEngineContext* ctx, int32_t zoom) {
  if (ctx->m_nZoomMax > 0 && zoom > ctx->m_nZoomMax) zoom = ctx->m_nZoomMax;
  if (zoom < ctx->m_nZoomMin) zoom = ctx->m_nZoomMin;
  return zoom < 1 ? 1 : zoom;
}

int32_t ScrollLimit(int32_t pageExtent, int32_t zoom, int32_t screen) {
  if (pageExtent <= 0) return INT32_MAX;
  const int64_t extent = static_cast<int64_t>(pageExtent) * zoom / 10000;
  return extent > screen ? static_cast<int32_t>(extent - screen) : 0;
}

}  // namespace

KR_DEFAULT int32_t KrSetZoom(int32_t mode, int32_t value, int32_t zoom, int32_t, int32_t) {
  KrDocView* doc = OpenDocument();
  if (!doc) return 0;
  KrEngineContext* ctx = KrGetContext();
  KrDocumentViewState* view = ViewOf(doc);
  if (ctx->m_nZoomMax > 0 && zoom > ctx->m_nZoomMax && view->nZoom == ctx->m_nZoomMax) return 0;
  if (mode == 1) {
    view->nZoom = ClampZoom(ctx, value);
  } else if (mode == 2) {
    view->nZoom = ClampZoom(ctx, zoom);
  } else {
    return 0;
  }
  return 1;
}

KR_DEFAULT int32_t KrScrollView(int32_t kind, int32_t direction, int32_t, int32_t x, int32_t y,
                                int32_t out[2]) {
  KrDocView* doc = OpenDocument();
  if (!doc) return 0;
  KrEngineContext* ctx = KrGetContext();
  KrDocumentViewState* view = ViewOf(doc);
  int32_t dx = 0;
  int32_t dy = 0;
  if (kind == 2 || kind == 3) {
    dx = x;
    dy = y;
  } else if (kind == 1) {
    const int32_t step = ctx->m_nScrollStep > 0 ? ctx->m_nScrollStep : 1;
    switch (direction) {
      case 11:
        dx = -step;
        break;
      case 12:
        dx = step;
        break;
      case 308:
        dy = -step;
        break;
      case 309:
        dy = step;
        break;
      default:
        break;
    }
  }
  // The position stays on the page: never before its start, never past its
  // end when the page size is known.
  const int32_t maxX = ScrollLimit(view->nPageWidth, view->nZoom, KrGetScreenWidth());
  const int32_t maxY = ScrollLimit(view->nPageHeight, view->nZoom, KrGetScreenHeight());
  const int64_t nx = std::clamp<int64_t>(static_cast<int64_t>(view->nScrollX) + dx, 0, maxX);
  const int64_t ny = std::clamp<int64_t>(static_cast<int64_t>(view->nScrollY) + dy, 0, maxY);
  const int32_t applied[2] = {static_cast<int32_t>(nx - view->nScrollX),
                              static_cast<int32_t>(ny - view->nScrollY)};
  view->nScrollX = static_cast<int32_t>(nx);
  view->nScrollY = static_cast<int32_t>(ny);
  if (out) {
    out[0] = applied[0];
    out[1] = applied[1];
  }
  return 1;
}

KR_DEFAULT int32_t KrChangeScreenSize(int32_t width, int32_t height, int32_t, int32_t) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || !KrGetDocument() || ViewerDocIsRestricted(KrGetDocument())) return 0;
  if (width <= 9 || height <= 9) return 0;  // as small a screen as start-up refuses
  const bool changed = width != ctx->m_nCurScreenWidth || height != ctx->m_nCurScreenHeight;
  ctx->m_nCurScreenWidth = width;
  ctx->m_nCurScreenHeight = height;
  return changed ? 1 : 0;
}

namespace {

int32_t RotateDocument(int32_t angle) {
  KrDocView* doc = OpenDocument();
  if (!doc) return -1;
  angle = ((angle % 360) + 360) % 360;
  doc->m_nRotation = angle;
  return angle;
}

}  // namespace

KR_DEFAULT int32_t KrRotateTo(int32_t angle) {
  KrDocView* doc = OpenDocument();
  if (!doc || angle < 0 || angle > 360) return -1;
  if (angle == 360) angle = 0;
  if (angle == doc->m_nRotation) return -1;
  return RotateDocument(angle);
}

KR_DEFAULT int32_t KrRotateBy90() {
  KrDocView* doc = OpenDocument();
  return doc ? RotateDocument(doc->m_nRotation + 90) : -1;
}

KR_DEFAULT int32_t KrRotateBy270() {
  KrDocView* doc = OpenDocument();
  return doc ? RotateDocument(doc->m_nRotation + 270) : -1;
}

KR_DEFAULT int32_t KrMoveToPage(int32_t page, int32_t) {
  KrDocView* doc = OpenDocument();
  if (!doc) return 0;
  KrEngineContext* ctx = KrGetContext();
  const int32_t cls = KrGetDocumentClass(doc);
  if (cls != 1 && cls != 3) return 0;
  if (page < 1 || page > KrGetPageCount()) return 0;
  doc->m_nCurPage = page;
  ctx->m_nCurrentPage = page;
  return 1;
}
