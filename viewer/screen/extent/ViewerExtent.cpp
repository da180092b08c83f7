// Page extents and scrolling. Every size and origin is worked out in 64 bits
// and saturated to the 32-bit range, so the largest zoom and the "scroll to
// the end" step never wrap.
#include "viewer/screen/extent/ViewerExtent.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/model/document/KwpDoc.h"
#include "pdf/PdfViewer.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/KrReflow.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/extent/ViewerExtentMath.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/cache/ViewerProperties.h"

namespace {

bool IsKwpKind(int32_t kind) { return kind == 1 || kind == 3 || kind == 4; }

bool AltMode(const KrDocView* view) { return (view->m_wFlags & kDocViewAltMode) != 0; }

int32_t ScreenW(const KrDocView* view) { return KrGetRotatedScreenWidth(view->m_nRotation); }
int32_t ScreenH(const KrDocView* view) { return KrGetRotatedScreenHeight(view->m_nRotation); }

bool IsPdf() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }

const KrObjectList* PageRecord(const KrDocView* view) {
  return static_cast<const KrObjectList*>(view->m_pPageRecord);
}

// The page list's size as the view shows it: in the reflow view the size of
// the reflowed column (the page is reflowed first when it needs it).
int32_t ShownSize(KrDocView* view, const KrObjectList* record, bool height) {
  if (view->m_pDocModel != nullptr && KrIsReflowView(view)) {
    KrReflowIfNeeded(view);
    if (record->reflowed) return height ? record->reflowHeight : record->reflowWidth;
  }
  return height ? record->height : record->width;
}

// The word-processor document exists and lays its pages out one by one.
bool KwpPagesCentred(const KrDocView* view) {
  if (!IsKwpKind(view->m_nViewKind)) return false;
  const KwpDoc* doc = KwpDoc::current();
  return doc && (doc->m_flags[3] & 0x40) == 0;
}

// The origin on one axis after a move: not negative, at most page - screen;
// a page smaller than the screen sits at 0 or, centred, at a negative origin.
int32_t PlaceOnAxis(int64_t origin, int32_t page, int32_t screen, bool centre) {
  if (origin < 0) origin = 0;
  if (page < screen) return centre ? -((screen - page) / 2) : 0;
  return ViewerSat32(std::min<int64_t>(origin, int64_t{page} - screen));
}

// The current page size kept in the engine context; until one is kept, the
// view's own page size in twips.
int32_t DefaultPageW(const KrDocView* view) {
  const int32_t w = ViewerGetProperties()->nDefaultPageW;
  return w != 0 ? w : view->m_nPageW;
}
int32_t DefaultPageH(const KrDocView* view) {
  const int32_t h = ViewerGetProperties()->nDefaultPageH;
  return h != 0 ? h : view->m_nPageH;
}

PageCacheEntry* TableEntry(KrDocView* view, int32_t page) {
  if (!view->m_pPageTable || page < 1 || page > view->m_nPageTableCount) return nullptr;
  return static_cast<PageCacheEntry*>(view->m_pPageTable) + (page - 1);
}

}  // namespace

int32_t ViewerSat32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t ViewerEvenPx(int64_t value) {
  // The largest even 32-bit value is 2^31 - 2.
  return ViewerSat32(std::min<int64_t>((value + 1) & ~int64_t{1}, 2147483646));
}

int32_t ViewerRecordTwipsToPx(int32_t length, int32_t resolution, int32_t zoom) {
  const double px = static_cast<double>(length) * resolution * zoom / 14400000.0;
  return KrClampToInt32(std::round(px));
}

int32_t ViewerIsSheetPainted(KrDocView* view) {
  if (view == nullptr || AltMode(view)) return 0;
  const int32_t format = KrGetFileFormat();
  if (format == 10) return 1;
  // The markup kinds count only in the viewer's own page view; the word
  // processor lays them out and draws them in its views (kinds 1 and 3).
  return view->m_nViewKind == 0 && (format == 1 || format == 14 || format == 17) ? 1 : 0;
}

int32_t ViewerIsSheetDrawnDocument(KrDocView* view) {
  if (view && view->m_nViewKind != 0) return 0;
  const int32_t format = KrGetFileFormat();
  return format == 1 || format == 14 || format == 17 ? 1 : 0;
}

int32_t ViewerIsDocumentReady(KrDocView*) {
  const int32_t format = KrGetFileFormat();
  if (format == 1 || format == 14) return KwpSession::isIdle() ? 1 : 0;
  return 1;
}

bool ViewerIsSheetView(const KrDocView* view) {
  const int32_t format = KrGetFileFormat();
  return (format == 10 || format == 19) && !(view && AltMode(view));
}

bool ViewerIsContinuousMode(KrDocView* view) {
  return view && view->m_pLayout && ViewerLayoutMode(view) == 1;
}

int32_t ViewerGetPageWidth(KrDocView* view, int32_t zoom, int32_t exact) {
  if (!view) return 0;
  int32_t w = 0;
  if (IsKwpKind(view->m_nViewKind)) {
    w = exact ? GetPageWidthPx_KWP(view, zoom) : ViewerEvenPx(GetDocWidthPx_KWP(view, zoom));
  } else if (IsPdf()) {
    const int32_t page = std::max(view->m_nCurPage, 1);
    w = ViewerRecordTwipsToPx(KrPdfQuery(5, page, 0), view->m_nResX, zoom);
  } else if (ViewerIsSheetView(view)) {
    w = ViewerRecordTwipsToPx(view->m_nSheetPageW, view->m_nResX, zoom);
  } else if (const KrObjectList* record = PageRecord(view)) {
    w = ViewerRecordTwipsToPx(ShownSize(view, record, false), view->m_nResX, zoom);
  } else {
    w = ViewerRecordTwipsToPx(DefaultPageW(view), view->m_nResX, zoom);
  }
  return exact ? w : ViewerEvenPx(w);
}

int32_t ViewerGetPageHeight(KrDocView* view, int32_t zoom, int32_t exact) {
  if (!view) return 0;
  int32_t h = 0;
  if (IsKwpKind(view->m_nViewKind)) {
    h = exact ? GetPageHeightPx_KWP(view, zoom) : ViewerEvenPx(GetDocHeightPx_KWP(view, zoom));
  } else if (IsPdf()) {
    const int32_t page = std::max(view->m_nCurPage, 1);
    h = ViewerRecordTwipsToPx(KrPdfQuery(5, page, 1), view->m_nResY, zoom);
  } else if (ViewerIsSheetView(view)) {
    h = ViewerRecordTwipsToPx(view->m_nSheetPageH, view->m_nResY, zoom);
  } else if (const KrObjectList* record = PageRecord(view);
             record != nullptr && view->m_pDocModel != nullptr && KrIsReflowView(view)) {
    h = ViewerRecordTwipsToPx(ShownSize(view, record, true), view->m_nResY, zoom);
  } else {
    // The page record's height reaches here through the page size that
    // ViewerUpdateDefaultPageSize keeps.
    h = ViewerRecordTwipsToPx(DefaultPageH(view), view->m_nResY, zoom);
  }
  return exact ? h : ViewerEvenPx(h);
}

KrPoint ViewerGetPageExtent(KrDocView* view, int32_t zoom, int32_t page) {
  if (!view) return KrPoint(0, 0);
  const PageCacheEntry* entry = TableEntry(view, page);
  if (entry && entry->nPageTwipsW != 0 && entry->nPageTwipsH != 0 && !ViewerIsSheetPainted(view) &&
      !AltMode(view)) {
    return KrPoint(ViewerEvenPx(ViewerRecordTwipsToPx(entry->nPageTwipsW, view->m_nResX, zoom)),
                   ViewerEvenPx(ViewerRecordTwipsToPx(entry->nPageTwipsH, view->m_nResY, zoom)));
  }
  if (ViewerIsContinuousMode(view)) {
    if (const auto* record = static_cast<const KrObjectList*>(ViewerLayoutPageRecord(view, page))) {
      return KrPoint(ViewerEvenPx(ViewerRecordTwipsToPx(record->width, view->m_nResX, zoom)),
                     ViewerEvenPx(ViewerRecordTwipsToPx(record->height, view->m_nResY, zoom)));
    }
  }
  return KrPoint(ViewerGetPageWidth(view, zoom, 0), ViewerGetPageHeight(view, zoom, 0));
}

namespace {
std::atomic<ViewerSheetScreenExtentFn> g_sheetScreenExtent{nullptr};
}  // namespace

void ViewerInstallSheetScreenExtent(ViewerSheetScreenExtentFn fn) {
  g_sheetScreenExtent.store(fn, std::memory_order_release);
}

// The extent the view's scroll origin is clamped to: the page, or for a
// workbook shown as its sheet the sheet's screen when that is larger. A
// workbook's page is the print page of its used area (the first fit sizes
// by it), while its screen runs on to the sheet's last row and column, as
// the sheet view's scroll state tells the host: clamped to the page, the
// view would stop where that state still says it can scroll on.
KrPoint ViewerGetScrollExtent(KrDocView* view, int32_t zoom) {
  if (!view) return KrPoint(0, 0);
  const int32_t pw = ViewerGetPageWidth(view, zoom, 0), ph = ViewerGetPageHeight(view, zoom, 0);
  int32_t w = 0, h = 0;
  const ViewerSheetScreenExtentFn sheetExtent = g_sheetScreenExtent.load(std::memory_order_acquire);
  if (ViewerIsSheetView(view) && sheetExtent != nullptr && sheetExtent(view, zoom, &w, &h))
    return KrPoint(std::max(pw, w), std::max(ph, h));
  return KrPoint(pw, ph);
}

void ViewerUpdateDefaultPageSize(KrDocView* view) {
  if (!view) return;
  if (view->m_nViewKind == 1 || view->m_nViewKind == 3) PublishDocExtent_KWP();
  ViewerProperties* props = ViewerGetProperties();
  if (ViewerIsSheetPainted(view)) {
    props->nDefaultPageW = view->m_nSheetPageW;
    props->nDefaultPageH = view->m_nSheetPageH;
  } else if (const KrObjectList* record = PageRecord(view)) {
    props->nDefaultPageW = ShownSize(view, record, false);
    props->nDefaultPageH = ShownSize(view, record, true);
  } else if (ViewerIsContinuousMode(view)) {
    const PageCacheEntry* entry = TableEntry(view, view->m_nCurPage);
    if (entry && entry->nPageTwipsW != 0 && entry->nPageTwipsH != 0) {
      props->nDefaultPageW = entry->nPageTwipsW;
      props->nDefaultPageH = entry->nPageTwipsH;
    }
  }
}

void ViewerUpdatePageExtent(KrDocView* view) {
  if (!view) return;
  ViewerUpdateDefaultPageSize(view);
  const int32_t w = ViewerGetPageWidth(view, 10000, 0);
  const int32_t h = ViewerGetPageHeight(view, 10000, 0);
  // Without any page source the extent stays what its last source made it.
  if (w == 0 && h == 0) return;
  view->m_nPageW100 = w;
  view->m_nPageH100 = h;
}

namespace {

// A view the sheet painter draws is where its sheet view scrolled it.
int32_t ScrollOrigin(KrDocView* view, bool vertical) {
  if (!view) return 0;
  if (!ViewerIsSheetPainted(view)) return vertical ? view->m_nScrollY : view->m_nScrollX;
  int32_t down = 0, across = 0;
  SheetGetOrigin(view, &down, &across);
  return vertical ? down : across;
}

}  // namespace

int32_t ViewerGetScrollOriginX(KrDocView* view) { return ScrollOrigin(view, false); }

int32_t ViewerGetOriginScrollCaps(KrDocView* view) {
  if (!view) return 0;
  const int32_t W = ScreenW(view), H = ScreenH(view);
  const KrPoint extent = ViewerGetScrollExtent(view, view->m_nZoom);
  const bool centre = KwpPagesCentred(view);
  const int32_t x = ScrollOrigin(view, false), y = ScrollOrigin(view, true);
  // A move of one pixel each way, as the origin is placed on its axis.
  int32_t bits = 0;
  if (PlaceOnAxis(int64_t{x} - 1, extent.x, W, centre) < x) bits |= 1;
  if (PlaceOnAxis(int64_t{y} - 1, extent.y, H, centre) < y) bits |= 2;
  if (PlaceOnAxis(int64_t{x} + 1, extent.x, W, centre) > x) bits |= 4;
  if (PlaceOnAxis(int64_t{y} + 1, extent.y, H, centre) > y) bits |= 8;
  return bits;
}

int32_t ViewerGetScrollOriginY(KrDocView* view) { return ScrollOrigin(view, true); }

void ViewerClampScrollOrigin(KrDocView* view, int32_t minX, int32_t minY) {
  if (!view) return;
  const int32_t W = ScreenW(view), H = ScreenH(view);
  const KrPoint extent = ViewerGetScrollExtent(view, view->m_nZoom);
  const int32_t pw = extent.x, ph = extent.y;
  int32_t x = std::max(view->m_nScrollX, minX);
  int32_t y = std::max(view->m_nScrollY, minY);
  x = W > pw ? 0 : std::min<int32_t>(x, pw - W);
  y = H > ph ? 0 : std::min<int32_t>(y, ph - H);
  view->m_nScrollX = x;
  view->m_nScrollY = y;
}

void ViewerScrollBy(KrDocView* view, int32_t dx, int32_t dy) {
  if (!view) return;
  const int32_t W = ScreenW(view), H = ScreenH(view);
  const KrPoint extent = ViewerGetScrollExtent(view, view->m_nZoom);
  const int32_t pw = extent.x, ph = extent.y;
  const bool centre = KwpPagesCentred(view);
  view->m_nScrollX = PlaceOnAxis(int64_t{view->m_nScrollX} - dx, pw, W, centre);
  view->m_nScrollY = PlaceOnAxis(int64_t{view->m_nScrollY} - dy, ph, H, centre);
  if (view->m_nViewKind == 1) ReadingViewCommand_KWP(view, pw, W);
  if (view->m_nViewKind == 1 || view->m_nViewKind == 3) {
    if (KwpDoc* doc = KwpDoc::current())
      doc->m_view.setScrollPixels(view->m_nScrollX, view->m_nScrollY);
  }
}

int32_t ViewerScrollByDelta(KrDocView* view, int32_t dx, int32_t dy) {
  if (!view || (dx == 0 && dy == 0)) return 0;
  // ViewerScrollBy moves the origin the other way; negating the smallest
  // value would overflow.
  ViewerScrollBy(view, ViewerSat32(-int64_t{dx}), ViewerSat32(-int64_t{dy}));
  return 1;
}

int32_t ViewerGetScrollStep() {
  KrEngineContext* ctx = KrGetContext();
  const int32_t step = ctx ? ctx->m_nScrollStep : 0;
  return step > 0 ? step : 40;
}

int32_t ViewerScrollByCommand(KrDocView* view, int32_t command) {
  if (!view) return 0;
  if (command != kViewerScrollUp && command != kViewerScrollDown && command != kViewerScrollLeft &&
      command != kViewerScrollRight) {
    return 0;
  }
  const bool horizontal = command == kViewerScrollLeft || command == kViewerScrollRight;
  int64_t step;
  if (view->m_nScrollUnit == 1) {
    step = horizontal ? ScreenW(view) : ScreenH(view);
  } else {
    step = ViewerGetScrollStep();
    if (view->m_nScrollUnit == 2) step *= 16777215;  // to the end
  }
  const int32_t s = ViewerSat32(step);
  const int32_t x0 = view->m_nScrollX, y0 = view->m_nScrollY;
  switch (command) {
    case kViewerScrollUp:
      ViewerScrollBy(view, 0, std::min(s, view->m_nScrollY));
      break;
    case kViewerScrollDown:
      ViewerScrollBy(view, 0, -s);
      break;
    case kViewerScrollLeft:
      ViewerScrollBy(view, std::min(s, view->m_nScrollX), 0);
      break;
    default:
      ViewerScrollBy(view, -s, 0);
      break;
  }
  return view->m_nScrollX != x0 || view->m_nScrollY != y0 ? 1 : 0;
}

KrPoint ViewerScrollCommandDelta(KrDocView* view, int32_t command) {
  if (!view) return KrPoint(0, 0);
  const int32_t x0 = ViewerGetScrollOriginX(view), y0 = ViewerGetScrollOriginY(view);
  if (!ViewerScrollByCommand(view, command)) return KrPoint(0, 0);
  return KrPoint(ViewerSat32(int64_t{ViewerGetScrollOriginX(view)} - x0),
                 ViewerSat32(int64_t{ViewerGetScrollOriginY(view)} - y0));
}

void ViewerKeepPageCentred(KrDocView* view, int32_t w1, int32_t h1, int32_t w0, int32_t h0) {
  if (!view) return;
  const uint32_t uw1 = static_cast<uint32_t>(w1), uh1 = static_cast<uint32_t>(h1);
  const uint32_t uw0 = static_cast<uint32_t>(w0), uh0 = static_cast<uint32_t>(h0);
  if (uw1 < uw0 || uh1 < uh0 || (uw1 == uw0 && uh1 == uh0)) return;
  const ViewerProperties* props = ViewerGetProperties();
  const int32_t e = props->byPageEdgeWidth / 2;
  const int32_t p = props->byPageEdgePosition;
  int32_t ax = 0, ay = 0;
  if (uw1 > uw0) ax = (p == 0 || p == 1) ? -e : (p == 2 || p == 3) ? e : 0;
  if (uh1 > uh0) ay = (p == 0 || p == 3) ? -e : (p == 1 || p == 2) ? e : 0;
  view->m_nScrollX = ViewerSat32(int64_t{view->m_nScrollX} - ax - (int64_t{w1} - w0) / 2);
  view->m_nScrollY = ViewerSat32(int64_t{view->m_nScrollY} - ay - (int64_t{h1} - h0) / 2);
}

KrPoint ViewerGetTouchCentre(KrDocView* view) {
  if (!view) return KrPoint(0, 0);
  if (AltMode(view)) return KrPoint(0, 0);
  if (view->m_nTouchX != -1 && view->m_nTouchY != -1) {
    return KrPoint(view->m_nTouchX, view->m_nTouchY);
  }
  return KrPoint(ScreenW(view) / 2, ScreenH(view) / 2);
}

int32_t ViewerGetScrollState(KrDocView* view) {
  if (!view || !view->m_pLayout || !view->m_pDocModel) return 0;
  const bool continuous = ViewerIsContinuousMode(view);
  if (!view->m_pPageRecord && !continuous && !ViewerIsSheetView(view)) return 0;

  // The sheet painter's view: its sheet view says whether it can go up or
  // left, the sheet origin against the sheet's rows and columns whether it
  // can go on; no page bits, and the bits are the sheet's own, not turned.
  if (ViewerIsSheetPainted(view) && view->m_nViewKind == 2) {
    int32_t vertical = 0, horizontal = 0;
    SheetGetScrollAvailability(&vertical, &horizontal);
    int32_t bits = 0;
    if (vertical > 0) bits |= kScrollCanUp;
    if (horizontal != 0) bits |= kScrollCanLeft;
    if (int64_t{view->nSheetOriginX} < int64_t{view->m_nSheetCols} - 1) bits |= kScrollCanRight;
    if (int64_t{view->nSheetOriginY} < int64_t{view->m_nSheetRows} - 2) bits |= kScrollCanDown;
    return bits;
  }

  int32_t direction = 0, pages = 0;
  if (continuous) {
    const KrPoint back = ViewerLayoutMoveTest(view, -1, -1);
    const KrPoint ahead = ViewerLayoutMoveTest(view, 1, 1);
    if (back.x < 0) direction |= kScrollCanLeft;
    if (back.y < 0) direction |= kScrollCanUp;
    if (ahead.x > 0) direction |= kScrollCanRight;
    if (ahead.y > 0) direction |= kScrollCanDown;
  } else {
    const int32_t W = ScreenW(view), H = ScreenH(view);
    const KrPoint extent = ViewerGetScrollExtent(view, view->m_nZoom);
    const int32_t pw = extent.x, ph = extent.y;
    if (view->m_nScrollX > 0) direction |= kScrollCanLeft;
    if (view->m_nScrollY >= 1) {
      direction |= kScrollCanUp;
    } else if (view->m_nCurPage >= 2) {
      pages |= kScrollHasPrevPage;
    }
    if (pw > W && view->m_nScrollX < pw - W) direction |= kScrollCanRight;
    if (ph > H && view->m_nScrollY < ph - H) {
      direction |= kScrollCanDown;
    } else if (view->m_nCurPage < KrGetPageCount()) {
      pages |= kScrollHasNextPage;
    }
  }
  // The host's directions are the screen's: turn them with the view.
  const int32_t turns = ((view->m_nRotation / 90) % 4 + 4) % 4;
  for (int32_t i = 0; i < turns; ++i) direction = ((direction << 1) | (direction >> 3)) & 0xF;
  return direction | pages;
}

int32_t ViewerGetScrollStepCount(KrDocView* view, int32_t axis) {
  if (!view || !view->m_pPageTable) return 0;
  const bool turned = view->m_nRotation == 90 || view->m_nRotation == 270;
  const bool across = (axis == 0) != turned;  // measured along the page's width
  // The sheet painter steps a column or a row at a time.
  if (ViewerIsSheetPainted(view)) return across ? view->m_nSheetCols : view->m_nSheetRows;
  const KrPoint scrolled = ViewerGetScrollExtent(view, view->m_nZoom);
  const int64_t extent = across ? scrolled.x : scrolled.y;
  const int64_t screen = across ? ScreenW(view) : ScreenH(view);
  return ViewerSat32(std::max<int64_t>(extent - screen, 0) / ViewerGetScrollStep() + 1);
}

void* ViewerScreenToPage(KrDocView* view, int32_t* page, int32_t* x, int32_t* y, int32_t exact) {
  if (!view || !x || !y) return nullptr;
  if (page) *page = view->m_nCurPage;
  void* record = view->m_pPageRecord;
  bool relative = false;
  if (!ViewerIsContinuousMode(view)) {
    const KrPoint at = ViewerPlaceCurrentPage(view);
    *x = ViewerSat32(int64_t{*x} - at.x);
    *y = ViewerSat32(int64_t{*y} - at.y);
    relative = true;
  } else {
    KrRect rect(0, 0, 0, 0);
    void* found = nullptr;
    const int32_t hit = ViewerLayoutPageAt(view, *x, *y, &rect, &found);
    if (hit > 0) {
      if (page) *page = hit;
      record = found;
      *x = ViewerSat32(int64_t{*x} - rect.left);
      *y = ViewerSat32(int64_t{*y} - rect.top);
      relative = true;
    }
  }
  if (relative && !exact) {
    *x = KrPixelToLog(*x, view->m_nResX, view->m_nZoom);
    *y = KrPixelToLog(*y, view->m_nResY, view->m_nZoom);
  }
  return record;
}

namespace {

// The content origin over a list, from the running value `start`: a
// candidate replaces a running value of 0, else the smaller one is kept.
KrPoint ContentOriginFrom(KrDocView* view, const KrObjectList* list, KrPoint start) {
  KrPoint running = start;
  if (!list) return running;
  for (int32_t i = 0; i < list->count(); ++i) {
    const KrDrawRecord* object = list->itemAt(i);
    if (!object) continue;
    const int32_t kind = object->typeId();
    // Text boxes and kind 64 count only with sub-kind 0, which is every
    // record the page lists hold so far.
    const bool counts = kind == 55 || kind == 64 || kind == 56 || kind == 57 || kind == 94 ||
                        kind == 96 || kind == 98 || kind == 101 || kind == 102 || kind == 105;
    if (!counts) continue;
    const int32_t margin = kind == 55 ? (view->m_nZoom <= 10000 ? 30 : 50) : 10;
    const int32_t px = ViewerRecordTwipsToPx(object->left(false), view->m_nResX, view->m_nZoom);
    const int32_t py = ViewerRecordTwipsToPx(object->top(false), view->m_nResY, view->m_nZoom);
    const int32_t cx = std::max<int64_t>(0, int64_t{px} - 10);
    const int32_t cy = std::max<int64_t>(0, int64_t{py} - margin);
    running.x = running.x == 0 ? cx : std::min(running.x, cx);
    running.y = running.y == 0 ? cy : std::min(running.y, cy);
  }
  return running;
}

}  // namespace

KrPoint ViewerGetContentOrigin(KrDocView* view, const KrObjectList* list) {
  if (!view) return KrPoint(0, 0);
  return ContentOriginFrom(view, list, KrPoint(0, 0));
}

KrPoint ViewerGetMinScrollOrigin(KrDocView* view) {
  if (!view) return KrPoint(0, 0);
  const int32_t W = ScreenW(view), H = ScreenH(view);
  const int32_t pw = ViewerGetPageWidth(view, view->m_nZoom, 0);
  const int32_t ph = ViewerGetPageHeight(view, view->m_nZoom, 0);
  const KrPoint start(pw <= W ? 0 : 65535, ph <= H ? 0 : 65535);
  KrPoint answer = start;
  if (view->m_nViewKind == 1 || view->m_nViewKind == 3) {
    ClampToTopLeftMargin_KWP(view, &answer.x, &answer.y);
  } else {
    const KrObjectList* record = PageRecord(view);
    answer = ContentOriginFrom(view, record, start);
    if (record && ViewerGetProperties()->wOpenOption != 1) {
      if (const KrObjectList* list = ViewerFindObjectList(view, record->listId)) {
        answer = ContentOriginFrom(view, list, start);
      }
    }
  }
  if (answer.x == start.x && answer.y == start.y) return KrPoint(0, 0);
  return KrPoint(std::max(answer.x, 0), std::max(answer.y, 0));
}

void ViewerApplyContentOrigin(KrDocView* view) {
  if (!view || view->m_bShowPage || ViewerIsSheetPainted(view) || AltMode(view)) return;
  const KrPoint least = ViewerGetMinScrollOrigin(view);
  ViewerClampScrollOrigin(view, least.x, least.y);
}
