// View painting: the current view into a target image, the single-page tile
// view, page images, the rectangle fill and the A4 sheet image.
#include "viewer/screen/paint/ViewerPaint.h"

#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRunList.h"
#include "kwp/base/KwpTimeSlice.h"
#include "pdf/PdfViewer.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/state/KrDocView.h"
#include "kwp/records/KrDrawRecords.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/cache/TilePaintRequest.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/paint/V6Needs.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/extent/ViewerModeSwitch.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/cache/ViewerShapePainter.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "viewer/screen/zoom/ViewerZoom.h"
#include "viewer/screen/records/RecordPainters.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"

namespace {

// Drawing one object is not broken off half-way (unless the engine flag
// 0x4000 keeps drawing interruptible).
class UninterruptibleObject {
 public:
  // The decision is stored because the flag could change while the object is drawn; the destructor
  // must end exactly the suspension that was begun. Placement new is used because the suspension
  // starts only under a condition.
  UninterruptibleObject() : m_bHold((ViewerGetProperties()->wEngineFlags & 0x4000) == 0) {
    if (m_bHold) new (m_suspend) KwpTimeSliceSuspend();
  }
  ~UninterruptibleObject() {
    if (m_bHold) reinterpret_cast<KwpTimeSliceSuspend*>(m_suspend)->~KwpTimeSliceSuspend();
  }
  // A copy would end the same suspension a second time, so copying is ruled out.
  UninterruptibleObject(const UninterruptibleObject&) = delete;
  UninterruptibleObject& operator=(const UninterruptibleObject&) = delete;

 private:
  bool m_bHold;
  alignas(KwpTimeSliceSuspend) unsigned char m_suspend[sizeof(KwpTimeSliceSuspend)];
};

// Besides an empty rectangle this refuses one with no extent in either direction, such as (5, 5,
// 5, 5). One with an extent in a single direction passes the second test.
bool IsUsableRect(const KrRect& r) {
  return !r.isEmpty() && (r.right > r.left || r.bottom > r.top);
}

// Where a PDF page of pw x ph lands on the screen less the margin.
void FitPdfPage(int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t margin, int32_t* w,
                int32_t* h) {
  // A landscape page takes the full width, any other the full height, and the second side follows
  // from the page's ratio. A 600 x 800 page on a 1000 x 700 screen with margin 10 gets h = 680 and
  // w = 600 * 680 / 800 = 510.
  if (pw > ph) {
    *w = sw - 2 * margin;
    *h = ViewerMulDiv(ph, sw - 2 * margin, pw);
  } else {
    *h = sh - 2 * margin;
    *w = ViewerMulDiv(pw, sh - 2 * margin, ph);
  }
}

int32_t PaintPdfPage(KrDocView* view, KrDib* target) {
  if (view->m_nCurPage < 1 || target == nullptr) return 0;
  KrDib* page = nullptr;
  // The page image comes back through the last argument and belongs to this function, so each way
  // out after this call deletes it.
  PdfViewerQuery(27, view->m_nCurPage, KrGetEngineSetting(), -1, &page);
  int32_t pw = 0, ph = 0;
  if (!ViewerImageSize(page, &pw, &ph)) {
    delete page;
    return 0;
  }
  const int32_t sw = KrGetRotatedScreenWidth(view->m_nRotation);
  const int32_t sh = KrGetRotatedScreenHeight(view->m_nRotation);
  int32_t w = 0, h = 0;
  ViewerFitPdfPage(pw, ph, sw, sh, ViewerGetProperties()->nPageMargin, &w, &h);
  int32_t result = 0;
  // The target is created anew at the fitted size, so it holds the page without the margins around
  // it.
  if (w > 0 && h > 0 && target->create(w, h, 16)) {
    result = ViewerDibDrawScaled(target, KrRect(0, 0, w, h), page, KrRect(0, 0, pw, ph)) ? 1 : 0;
  }
  delete page;
  return result;
}

}  // namespace

void ViewerFitPdfPage(int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t margin, int32_t* w,
                      int32_t* h) {
  *w = *h = 0;
  // Sizes of 0 or less leave both results at 0 and keep a zero divisor out of the ratio.
  if (pw <= 0 || ph <= 0) return;
  FitPdfPage(pw, ph, sw, sh, margin, w, h);
  // A margin above half the screen gives a negative side: 100 - 2 * 60 = -20 becomes 0, and
  // PaintPdfPage then draws nothing.
  if (*w < 0) *w = 0;
  if (*h < 0) *h = 0;
}

void ViewerCheckTimeSlice() { KwpCheckTimeSlice(); }

// PDF and word-processor views leave early through their own painters. For the rest the order
// matters: overlay objects and the shared layer come first, then the page's objects on top, and
// the finished image is handed to the rotation last.
int32_t ViewerPaintView(KrDocView* view, KrDib* target) {
  if (view == nullptr) return 0;
  KrFontContext font;
  // A PDF view has the word-processor view kind, but no word-processor
  // document: its pages come from the PDF viewer.
  if (ViewerIsPdfDocument()) return PaintPdfPage(view, target);
  if (ViewerIsKwpView(view)) {
    if (!view->m_bPageImageMode) {
      UpdateScreen_KWP(view, 0, 0, 0, 0, 0, 0);
      return 1;
    }
    if (ViewerGetPaintSettings()->nPrintFlags & 32) return RenderCurrentPage_KWP(view, target);
    return RenderPageFit_KWP(view, target);
  }
  const ViewerPaintSettings* s = ViewerGetPaintSettings();
  const int32_t reset = s->nReferenceZoom == view->m_nZoom ? 1 : 0;
  ViewerPaintOverlayObjects(view);
  ViewerDrawSharedLayer(view, reset);
  if (!view->m_bAltView) {
    // The high four bits of nOpenMode must equal 1, so 0x10 selects the page text colour and 0x20
    // does not; flag 4 of the view selects it too. Otherwise flag 2 gives colour 0, and without
    // either the font keeps the colour it was made with.
    const bool engineColour = ((s->nOpenMode >> 4) & 0x0F) == 1 || (view->m_wFlags & 4) != 0;
    if (engineColour) {
      font.setColor(s->dwPageTextColour);
    } else if (view->m_wFlags & 2) {
      font.setColor(0);
    }
  }
  KrFontContext* previous = nullptr;
  // The font lives on this function's stack, so the painter's former font is kept here and
  // selected again before the return. Otherwise the painter would point to a font that is gone.
  if (view->m_pPainter != nullptr) previous = view->m_pPainter->selectFont(&font);
  // Without a clip or an update rectangle the whole target is painted.
  if (KrPainter* painter = view->m_pPainter) {
    const KrRect zero(0, 0, 0, 0);
    // All three painter rectangles must be zero and the view's update rectangle zero or empty. If
    // one of them is set, it limits the paint and must not be widened.
    if (painter->m_clip == zero && painter->m_clipA == zero && painter->m_clipB == zero &&
        (view->m_rcUpdate == zero || view->m_rcUpdate.isEmpty())) {
      ViewerSetUpdateRect(view, KrRect(0, 0, painter->m_nWidth, painter->m_nHeight));
    }
  }
  ViewerDrawPageObjects(view, static_cast<KrObjectList*>(view->m_pPageRecord), 0, 1, reset);
  ViewerFreeClipRegions(view);
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_status.nProgressTarget = ctx->m_status.nProgress;
  if (view->m_pPainter != nullptr) view->m_pPainter->selectFont(previous);
  ViewerRotateScreenImage(view, target);
  return 1;
}

// Walks the list in order, so later objects cover earlier ones. It serves both the page's own list
// with layer 0 and the shared layer's list with layer 1.
void ViewerDrawPageObjects(KrDocView* view, KrObjectList* list, int32_t layer, int32_t, int32_t) {
  if (view == nullptr || list == nullptr) return;
  KrRect first, second;
  ViewerGetPaintRects(view, &first, &second);
  // There can be two areas to paint. The second is tested only when usable, and an object that
  // touches both is still drawn once.
  const bool secondInUse = IsUsableRect(second);
  const KrPoint origin{view->m_nScrollX, view->m_nScrollY};
  for (int32_t i = 0; i < list->count(); ++i) {
    KrDrawRecord* object = list->itemAt(i);
    if (object == nullptr) continue;
    const int32_t kind = object->typeId();
    if (kind == kViewerObjTextBox && (view->m_wFlags & kDocViewAltMode) != 0) {
      // A reflowed line is drawn at the places the reflow gave it.
      ViewerCheckTimeSlice();
      UninterruptibleObject hold;
      // When the reflow has no line to paint here, the object falls through to the visibility test
      // and is drawn in the ordinary way.
      if (ViewerPaintReflowedLine(view, static_cast<KrRunList*>(object))) continue;
    }
    KrRect bounds;
    if (!ViewerIsObjectVisible(view, kind, object, &bounds, first) &&
        !(secondInUse && ViewerIsObjectVisible(view, kind, object, &bounds, second))) {
      continue;
    }
    // The check stands before the hold in each case below, so painting can give way between two
    // objects rather than inside one.
    ViewerCheckTimeSlice();
    switch (kind) {
      case kViewerObjTextBox: {
        UninterruptibleObject hold;
        ViewerPaintText(view, object, &bounds, layer);
        break;
      }
      case kViewerObjShape: {
        UninterruptibleObject hold;
        ViewerPaintShape(view, object, ViewerGetRecordDocument(view), &bounds, layer);
        break;
      }
      case kViewerObjPath: {
        auto* path = dynamic_cast<KrPolygonSet*>(object);
        // The kind number alone does not prove the type, so an object that is no polygon set is
        // skipped.
        if (path == nullptr) break;
        UninterruptibleObject hold;
        PaintPathCommand(view, path, ViewerGetRecordDocument(view), origin);
        break;
      }
      case kViewerObjPicture: {
        UninterruptibleObject hold;
        ViewerPaintPicture(view, object);
        break;
      }
      case kViewerObjGlyphText: {
        UninterruptibleObject hold;
        ViewerPaintGlyphText(view, object);
        break;
      }
      case kViewerObjPointText: {
        UninterruptibleObject hold;
        ViewerPaintPointText(view, object);
        break;
      }
      case kViewerObjGrid: {
        UninterruptibleObject hold;
        ViewerPaintCellGrid(view, object);
        break;
      }
      // This kind and the sheet record below are painted without a hold, so this loop does not
      // keep them from being interrupted half-way.
      case kViewerObjObject:
        ViewerPaintObject(view, object);
        break;
      case SheetPageRecord::kType:
        ViewerPaintSheetRecord(view, object);
        break;
      default:
        break;
    }
  }
}

void ViewerDrawSharedLayer(KrDocView* view, int32_t reset) {
  if (view == nullptr || !ViewerGetProperties()->bShowPageOverlays) return;
  // With flag 2 set the layer is drawn only in the alternate view or in page image mode.
  if ((view->m_wFlags & 2) && !view->m_bAltView && !view->m_bPageImageMode) return;
  auto* page = static_cast<KrObjectList*>(view->m_pPageRecord);
  if (page == nullptr || ViewerIsKwpView(view)) return;
  // The layer is drawn only when the lowest bits of the two values differ: kind 3 with state 2
  // goes on, kind 3 with state 1 returns.
  if (((page->kind ^ view->m_nPageState) & 1) == 0) return;
  if (!ViewerHasInkLayer(KrGetFileFormat())) return;
  KrObjectList* layer = ViewerFindObjectList(view, page->listId);
  // The layer passes through the same object walk as the page, so it obeys the same paint
  // rectangles.
  if (layer != nullptr && layer->count() > 0) ViewerDrawPageObjects(view, layer, 1, 1, reset);
}

// A scroll pass renders only the newly exposed strips into the shown grid. A full pass renders the
// whole clip and, at a changed zoom, works in a second grid. The result is 1 only when all
// requested tiles are complete.
int32_t ViewerPaintTiledPage(KrDocView* view, const KrRect* page, const KrRect* clip,
                             int32_t scrollPass, const KrPoint* delta) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || page == nullptr || clip == nullptr || view->m_pPageRecord == nullptr ||
      ctx == nullptr) {
    return 0;
  }
  TileGrid* grid = view->m_pPageGrid;
  if (grid == nullptr) return 0;
  const KrRect screen(0, 0, KrGetRotatedScreenWidth(view->m_nRotation),
                      KrGetRotatedScreenHeight(view->m_nRotation));
  const int32_t pw = page->right - page->left, ph = page->bottom - page->top;
  // A tile is never larger than the screen or the page. For a screen of 1080 x 1920 and a page of
  // 800 x 3000 the tile is 800 x 1920.
  const int32_t tileW = screen.right < pw ? screen.right : pw;
  const int32_t tileH = screen.bottom < ph ? screen.bottom : ph;
  if (tileW <= 0 || tileH <= 0) return 0;
  // Tiles outside the prerendered area are released before the relayout and again after it, since
  // the relayout may change which tiles lie there. The last step drops unfinished tiles judged by
  // the clip.
  auto prepare = [&](TileGrid* g) {
    g->releaseTilesOutsideScreen(*page, ViewerGetPrerenderRect(view, view->m_nRotation));
    g->relayout(view, view->m_pPageRecord, view->m_nZoom, view->m_nRotation, tileW, tileH, *page,
                screen, false);
    g->releaseTilesOutsideScreen(*page, ViewerGetPrerenderRect(view, view->m_nRotation));
    g->releaseUnfinishedOutsideScreen(*page, *clip);
  };
  if (scrollPass) {
    prepare(grid);
    const KrPoint d = delta ? *delta : KrPoint{0, 0};
    const TilePaintRequest request = ScrollExposure(ctx, screen, *clip, d);
    // A scroll that uncovers nothing needs no rendering and counts as success.
    if (request.exposedA.isEmpty() && request.exposedB.isEmpty()) return 1;
    return TileGridRenderTiles(request, view, grid, *page) ? 1 : 0;
  }
  // Full pass: a new zoom is rendered into an empty copy so that the screen
  // keeps showing the old tiles until the new grid is complete.
  // The shown grid lets go of what lies beyond the area rendered ahead
  // before a copy at the new zoom is laid out beside it.
  grid->releaseTilesOutsideScreen(*page, ViewerGetPrerenderRect(view, view->m_nRotation));
  TileGrid* work = grid->zoom == view->m_nZoom ? grid : grid->cloneEmpty();
  if (work == nullptr) work = grid;
  prepare(work);
  int32_t result = 0;
  KIB_TRY(ctx) {
    const TilePaintRequest request(ctx, screen, *clip);
    result = TileGridRenderTiles(request, view, work, *page) ? 1 : 0;
    if (work != grid) {
      if (result) {
        // The finished tiles pass to the view's own grid object, so pointers to that grid stay
        // valid and the working copy can be deleted.
        grid->takeFrom(*work);
      } else {
        // Not complete: the old zoom's tiles are shown scaled meanwhile.
        const TilePaintRequest old(ctx, screen, *clip);
        TileGridRenderTiles(old, view, grid, *page);
      }
      delete work;
      // Once the copy is deleted, `work` must no longer name it, because the failure branch
      // deletes `work` whenever it differs from the grid.
      work = grid;
    }
  }
  KIB_CATCH(failure) {
    // A failure during rendering would otherwise leak the copy. The view's own grid is never
    // deleted here.
    if (work != grid) delete work;
    failure.release();
  }
  return result;
}

int32_t ViewerRenderPageImage(KrDocView* view, KrDib* target, int32_t fromGrid, int32_t zoom,
                              float scale) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || target == nullptr || ctx == nullptr) return 0;
  // A scale outside the range above 0 up to 1 counts as 1, so the image is never made larger than
  // the zoom asks for.
  double f = (scale > 0.0f && scale <= 1.0f) ? scale : 1.0;
  int32_t z = zoom, w = 0, h = 0;
  for (;;) {
    // When the image cannot be created the zoom shrinks faster with each try, because the factor
    // itself also falls: from 10000 it goes to 9000 and then to about 7290. The loop ends at the
    // latest when a side reaches 0.
    z = static_cast<int32_t>(static_cast<double>(z) * f);
    if (ViewerIsSheetPainted(view)) {
      // The sheet painter draws the screen, not a page: its image is the
      // screen's size.
      w = z > 0 ? KrGetScreenWidthPx() : 0;
      h = z > 0 ? KrGetScreenHeightPx() : 0;
    } else {
      w = z > 0 ? ViewerGetPageWidth(view, z, 1) : 0;
      h = z > 0 ? ViewerGetPageHeight(view, z, 1) : 0;
    }
    if (w <= 0 || h <= 0) return ViewerImageSize(target, nullptr, nullptr) ? 1 : 0;
    if (target->create(w, h, 16)) break;
    f *= 0.9;
  }
  if (!fromGrid) {
    KrPainter* painter = new KrPainter();
    if (painter == nullptr) {
      target->release();
      return 0;
    }
    // A page draws its objects only: it is paper first, as a new tile is
    // (a new image is black).
    target->fill(ViewerGetTileBackground(), 255);
    painter->begin(target);
    // The page is painted through a copy, so the view keeps its painter, zoom, scroll and
    // rotation. The images are marked as borrowed because they still belong to the view.
    KrDocView copy = *view;
    ViewerCopyView(&copy, view, 0);
    copy.m_dibRender.bBorrowed = copy.m_dibScreen.bBorrowed = copy.m_dibScreen2.bBorrowed = 1;
    copy.m_dibZoomBack.bBorrowed = 1;
    copy.m_pPainter = painter;
    copy.m_nZoom = z;
    // Scroll and rotation are cleared so that the image starts at the page's corner and stands
    // upright.
    copy.m_nScrollX = copy.m_nScrollY = 0;
    copy.m_nRotation = 0;
    copy.m_rcView = KrRect(0, 0, w, h);
    KIB_TRY(ctx) { ViewerPaintView(&copy, target); }
    KIB_CATCH(failure) {
      delete painter;
      target->release();
      failure.release();
    }
    delete painter;
  } else {
    const TileGrid* grid = view->m_pPageGrid;
    // In the continuous layout each page has its own grid in its entry, so the view's single-page
    // grid is replaced, by null if the page has no entry.
    if (view->m_pLayout != nullptr && view->m_pLayout->mode == 1) {
      const PageEntry* entry = view->m_pLayout->entries.find(view->m_nCurPage);
      grid = entry != nullptr ? &entry->grid : nullptr;
    }
    const KrRect whole(0, 0, w, h);
    // Tiles are used only when the whole image area is rendered. Otherwise the target is released,
    // and the final size test turns that into a result of 0.
    if (grid != nullptr && TileGridIsRenderedWithin(grid, whole)) {
      KrPainter painter;
      painter.begin(target);
      const_cast<TileGrid*>(grid)->drawInto(&painter, whole, whole, 0);
    } else {
      target->release();
    }
  }
  return ViewerImageSize(target, nullptr, nullptr) ? 1 : 0;
}

// The next paint draws the area: ViewerGetPaintRects falls back to the
// update rectangle when the painter holds no paint or clip rectangles.
void ViewerMarkRedraw(KrDocView* view, const KrRect& rect) { ViewerSetUpdateRect(view, rect); }

int32_t ViewerRenderPageImageFull(KrDocView* view, KrDib* target, int32_t fromGrid, int32_t zoom) {
  return ViewerRenderPageImage(view, target, fromGrid, zoom, 1.0f);
}

// Refreshes the small page image behind the zoom preview. A view that needs no such image answers
// 1 as well, so 1 does not prove that something was drawn.
int32_t ViewerRefreshZoomBack(KrDocView* view) {
  if (view == nullptr) return 0;
  if (view->m_pLayout != nullptr && view->m_pLayout->mode == 1) {
    return view->m_pLayout->refreshPageImages(view->m_pLayout->screenRect) ? 1 : 0;
  }
  if (view->m_pPageRecord == nullptr) return 0;
  KrDib* back = view->m_dibZoomBack.pDib;
  KrEngineContext* ctx = KrGetContext();
  if (!view->m_bZoomBack || back == nullptr || ctx == nullptr || !ViewerIsPlainPageView(view)) {
    return 1;
  }
  // Tiles can stand in for a fresh paint only when the view is at the zoom that fits the page to
  // the screen.
  const int32_t fromGrid = ViewerGetFitZoom(view, kViewerFitPage) == view->m_nZoom ? 1 : 0;
  // While the document is still loading the image is not put into the page cache, since the page
  // may yet change.
  if (!ViewerRenderPageImageFull(view, back, fromGrid, ctx->m_nZoomMin) || KrIsDocumentLoading()) {
    return 1;
  }
  ViewerFitPageImage(view, back);
  PageCache::storePage(view, view->m_nCurPage, back);
  return 1;
}

int32_t ViewerFillRect(KrDocView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       uint32_t colour) {
  if (view == nullptr || view->m_pPainter == nullptr) return 0;
  KrPainter* painter = view->m_pPainter;
  KrNormalizeCoords(x1, y1, x2, y2);
  KrRect r(x1, y1, x2, y2);
  const KrRect clip = painter->m_clip;
  // A clip of four zeros means no clip at all, not an empty one.
  if (clip.left != 0 || clip.top != 0 || clip.right != 0 || clip.bottom != 0) {
    KrRect cut(r.left > clip.left ? r.left : clip.left, r.top > clip.top ? r.top : clip.top,
               r.right < clip.right ? r.right : clip.right,
               r.bottom < clip.bottom ? r.bottom : clip.bottom);
    // The edges are inclusive, so equal edges still leave one pixel and only a crossed pair means
    // nothing to fill. A span of 10 to 50 under a clip of 20 to 30 becomes 20 to 30, which is 11
    // pixels.
    if (cut.left > cut.right || cut.top > cut.bottom) return 0;
    r = cut;
  }
  // Inclusive edges: the half-open fill reaches one pixel further.
  return ViewerDibFillRect(painter->m_pTarget, KrRect(r.left, r.top, r.right + 1, r.bottom + 1),
                           colour)
             ? 1
             : 0;
}

void ViewerThumbnailSize(int32_t iw, int32_t ih, int32_t ww, int32_t wh, int32_t percent,
                         int32_t* w, int32_t* h) {
  *w = *h = 0;
  if (iw <= 0 || ih <= 0) return;
  // A positive percent wins over the box, and 10000 stands for full size: an 800 x 600 image at
  // 2500 gives 200 x 150.
  if (percent > 0) {
    *w = ViewerMulDiv(iw, percent, 10000);
    *h = ViewerMulDiv(ih, percent, 10000);
    return;
  }
  // The tighter side of the box decides. For 800 x 600 in 200 x 200 the products are 160,000 and
  // 120,000, so the width is the limit and the result is 200 x 150. The 64-bit products keep large
  // sizes from overflowing.
  if (ww <= 0 || wh <= 0) return;
  // Compare wh / ih with ww / iw without division.
  if (static_cast<int64_t>(wh) * iw < static_cast<int64_t>(ww) * ih) {
    *h = wh;
    *w = ViewerMulDiv(iw, wh, ih);
  } else {
    *w = ww;
    *h = ViewerMulDiv(ih, ww, iw);
  }
}
