// Screen composition: the image the host reads, composed from the page
// image, the tile grid, the page edge and the overlays; quick previews; the
// images of the thumbnail loop.
#include "viewer/sheet/ViewerScreenCompose.h"

#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/sheet/SheetViewZoom.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"
#include "viewer/screen/zoom/ViewerZoom.h"

namespace {

// The geometry the composers below share, worked out afresh by PlacePage on each call. Being
// half-open, a page of width 600 at x 200 has left 200 and right 800.
struct Placement {
  int32_t pageW = 0;  // page size at the view's zoom
  int32_t pageH = 0;
  KrRect page;    // the page on the screen (half-open)
  KrRect screen;  // (0, 0, rotated width, rotated height)
  // Equal edges count as covering, so a page that fits the screen exactly has no margin and gets
  // no page edge. One side inside the screen is enough for false: left 200 on a screen starting at
  // 0 shows background beside the page.
  bool coversScreen() const {
    return page.left <= screen.left && page.top <= screen.top && page.right >= screen.right &&
           page.bottom >= screen.bottom;
  }
};

// Needs a view that is not null; the callers check this first. The screen is taken at the view's
// rotation, so width and height are those of the turned screen, while the page size is the one at
// the view's current zoom.
Placement PlacePage(KrDocView* view) {
  Placement p;
  p.screen = KrRect(0, 0, KrGetRotatedScreenWidth(view->m_nRotation),
                    KrGetRotatedScreenHeight(view->m_nRotation));
  ViewerPageSizeAt(view, view->m_nZoom, view->m_nCurPage, &p.pageW, &p.pageH);
  // A workbook's screen is its sheet, which goes on past the page.
  if (ViewerIsSheetView(view)) {
    // The scroll extent replaces the page size here, so the placement, the cover test and the edge
    // all work on the whole area that can be scrolled.
    const KrPoint extent = ViewerGetScrollExtent(view, view->m_nZoom);
    p.pageW = extent.x;
    p.pageH = extent.y;
  }
  // A word-processor view centres a page smaller than the screen with a
  // negative scroll origin; a page view keeps its origin at 0 there and the
  // page is moved to the middle of the (turned) screen here.
  int32_t x = -view->m_nScrollX, y = -view->m_nScrollY;
  if (view->m_nViewKind == 0 && !ViewerIsSheetView(view)) {
    const KrPoint centre = ViewerPageCentringOffset(KrGetContext(), p.pageW, p.pageH,
                                                    p.screen.right, p.screen.bottom);
    // The sums are made in 64 bits and then brought back into 32, so a far scroll origin or a huge
    // page at high zoom cannot wrap round and turn up on the wrong side of the screen.
    x = ViewerSaturate(int64_t{x} + centre.x);
    y = ViewerSaturate(int64_t{y} + centre.y);
  }
  p.page = KrRect(x, y, ViewerSaturate(int64_t{x} + p.pageW), ViewerSaturate(int64_t{y} + p.pageH));
  return p;
}

// Any one of the four conditions is enough to leave the edge out. ViewerComposeScreenAt does not
// ask this and goes by the cover test alone.
bool SkipsPageEdge(KrDocView* view) {
  return view->m_bPrintRender || view->m_bExtraState || ViewerIsSheetPainted(view) ||
         (view->m_wFlags & 2) != 0;
}

// Points the view's painter at the image given, so drawing meant for another image needs its own
// begin afterwards. The callers draw the edge after the background and the page, since either
// would paint over it.
void DrawEdge(KrDocView* view, KrDib* image, const Placement& p) {
  if (view->m_pPainter == nullptr || image == nullptr) return;
  view->m_pPainter->begin(image);
  ViewerDrawPageEdge(view->m_pPainter, p.screen.right, p.screen.bottom, p.pageW, p.pageH,
                     p.page.left, p.page.top);
}

void ReportSize(const KrDib* image, int32_t* width, int32_t* height) {
  ViewerImageSize(image, width, height);
}

// Copies the page image into the output: where it stands on the screen
// (its top-left at the centring offset of a page smaller than the screen),
// or only the partial-copy rectangle when that switch is set.
void CopyPageImage(KrDocView* view, KrDib* output, bool placed = true) {
  // Where the page image and the output are the same image the pixels are already in place, and
  // the copy is left out.
  KrDib* page = ViewerPageImage(view);
  int32_t pw = 0, ph = 0;
  if (!ViewerImageSize(page, &pw, &ph) || page == output) return;
  int32_t x = 0, y = 0;
  // Only a negative scroll origin moves the image: -120 puts it at x 120, while 300 leaves it at
  // 0. A positive scroll is not applied to the source rectangle either, which starts at (0, 0).
  if (placed) {
    x = view->m_nScrollX < 0 ? -view->m_nScrollX : 0;
    y = view->m_nScrollY < 0 ? -view->m_nScrollY : 0;
  }
  // The same rectangle serves as source and target, so the offset worked out above plays no part
  // and the rest of the output keeps what it held.
  if (view->m_bPartialCopy) {
    const KrRect& r = view->m_rcPartialCopy;
    ViewerDibDrawTo(output, r.left, r.top, page, KrRect(r.left, r.top, r.right, r.bottom));
    return;
  }
  ViewerDibDrawTo(output, x, y, page, KrRect(0, 0, pw, ph));
}

// Runs after the page and its edge, so that the markers lie on top. The band comes only with the
// focus flag set and the third persistent word at 0; the mark lines come only on an unturned view
// with a model, a page record and a mark id in use.
void DrawOverlays(KrDocView* view, KrDib* output) {
  if (view->m_wFlags & 32) {
    ViewerDrawFocusMarker(view, output);
    if (view->m_nPersistent[2] == 0) ViewerDrawFocusBand(view, output);
  }
  if (view->m_pDocModel != nullptr && view->m_pPageRecord != nullptr && view->m_nNextMarkId != 0 &&
      view->m_nRotation == 0) {
    ViewerDrawMarkLines(view, output);
  }
  ViewerDrawFindHitHook(view, output);
}

// A request is used up by the first call, even when the view is null or already has that zoom;
// without the reset at the end it would be applied again on the next screen and undo a zoom set in
// between.
void ApplyPendingZoom(KrDocView* view) {
  ViewerPaintSettings* s = ViewerGetPaintSettings();
  if (view != nullptr && s->nPendingZoom != 0 && s->nPendingZoom != view->m_nZoom) {
    ViewerSetZoom(view, s->nPendingZoom);
  }
  s->nPendingZoom = 0;
}

// Moves each edge to num/den of its distance from the screen's centre. On a screen 1000 wide the
// centre is 500, so an edge at 200 scaled by 3/2 goes to 500 + (-300) * 3 / 2 = 50. The callers
// make sure that den is above 0.
KrRect ScaleAboutCentre(const KrRect& r, const KrRect& screen, int32_t num, int32_t den) {
  const int64_t cx = (screen.left + screen.right) / 2, cy = (screen.top + screen.bottom) / 2;
  auto scale = [&](int64_t v, int64_t c) { return ViewerSaturate(c + (v - c) * num / den); };
  return KrRect(scale(r.left, cx), scale(r.top, cy), scale(r.right, cx), scale(r.bottom, cy));
}

}  // namespace

// The pending zoom comes first, so that whichever path is taken shows the new size. A strip of
// pages then composes itself, other views go through ViewerComposeScreen, and a word-processor
// view hands over its output image as painted.
KrDib* ViewerGetScreenBitmap(KrDocView* view, int32_t* width, int32_t* height, int32_t* changed) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (changed) *changed = 0;
  ApplyPendingZoom(view);
  if (view != nullptr && view->m_pLayout != nullptr && view->m_pLayout->mode == 1) {
    return view->m_pLayout->composeScreen(width, height);
  }
  // A null view also ends here and gets null with both sizes at 0. On this path `changed` stays 0;
  // it is raised only below, for a view kind other than 5 while the session is not idle.
  if (view == nullptr || !ViewerIsKwpView(view)) return ViewerComposeScreen(view, width, height);
  if (changed != nullptr && view->m_nViewKind != 5 && !KwpSession::isIdle()) *changed = 1;
  // The editing view refresh painted the whole screen into the output image.
  KrDib* output = ViewerOutputImage(view);
  if (output == nullptr) return nullptr;
  ReportSize(output, width, height);
  return output;
}

// Gives back one of two images: the page image itself in the mode without rotation or in the extra
// state, else the output image with background, page, edge and overlays laid down in that order.
KrDib* ViewerComposeScreen(KrDocView* view, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (view == nullptr) return nullptr;
  KrDib* page = ViewerPageImage(view);
  // The page image is the screen in this mode, so the edge is drawn into it directly and no
  // overlays are added.
  if (ViewerGetPaintSettings()->nNoRotation == 1) {
    if (!SkipsPageEdge(view)) {
      const Placement p = PlacePage(view);
      if (!p.coversScreen()) DrawEdge(view, page, p);
    }
    ReportSize(page, width, height);
    return page;
  }
  if (view->m_bExtraState) {
    ReportSize(page, width, height);
    return page;
  }
  KrDib* output = ViewerOutputImage(view);
  if (output == nullptr) return nullptr;
  // Without pixels there is nothing to draw on; the image is still returned, but with the sizes
  // left at 0.
  if (output->bits() == nullptr) return output;
  const Placement p = PlacePage(view);
  const bool differs = !(p.page.left == p.screen.left && p.page.top == p.screen.top &&
                         p.page.right == p.screen.right && p.page.bottom == p.screen.bottom);
  // A sheet's charts and drawings are painted with its cells, on its page
  // (xlsFrame::paintScreen); around the page is only the background.
  if (differs) ViewerFillBackground(KrGetContext(), view, output);
  // View kinds other than 0 keep a ready page image, while kind 0 draws from its tiles. Without a
  // grid or a painter kind 0 shows just the background.
  if (view->m_nViewKind != 0) {
    CopyPageImage(view, output, true);
  } else if (view->m_pPageGrid != nullptr && view->m_pPainter != nullptr) {
    view->m_pPainter->begin(output);
    view->m_pPageGrid->drawInto(view->m_pPainter, p.page, p.screen,
                                ViewerGridTurnInto(view, output, p.screen));
  }
  if (!SkipsPageEdge(view) && differs && !p.coversScreen()) DrawEdge(view, output, p);
  DrawOverlays(view, output);
  ReportSize(output, width, height);
  return output;
}

// Layers two grids: the one passed in at the view's zoom, then the page's own grid over it. `page`
// receives the unscaled placement, and `screen` bounds the grids while the edge still goes by the
// placement's own screen.
KrDib* ViewerComposeScreenAt(KrDocView* view, TileGrid* grid, KrRect* page, const KrRect* screen) {
  if (view == nullptr || screen == nullptr) return nullptr;
  KrDib* output = ViewerOutputImage(view);
  if (output == nullptr || output->bits() == nullptr) return output;
  ViewerFillBackground(KrGetContext(), view, output);
  Placement p = PlacePage(view);
  if (page != nullptr) *page = p.page;
  KrPainter* painter = view->m_pPainter;
  if (painter == nullptr) return output;
  painter->begin(output);
  const int32_t turn = ViewerGridTurnInto(view, output, *screen);
  if (grid != nullptr) grid->drawInto(painter, p.page, *screen, turn);
  // A grid passed in that is also the page's own has been drawn already and is not drawn twice.
  if (view->m_pPageGrid != nullptr && view->m_pPageGrid != grid) {
    KrRect scaled = p.page;
    if (view->m_pPageGrid->zoom > 0 && view->m_nZoom > 0) {
      // The rectangle takes the size that belongs to the tiles' own zoom: with tiles at 15000 and
      // the view at 10000 it becomes one and a half times as large about the screen's centre.
      scaled = ScaleAboutCentre(p.page, *screen, view->m_pPageGrid->zoom, view->m_nZoom);
    }
    view->m_pPageGrid->drawInto(painter, scaled, *screen, turn);
  }
  if (!p.coversScreen()) DrawEdge(view, output, p);
  return output;
}

// Works like ViewerComposeScreen but draws no overlays, and returns null when the output image has
// no pixels.
KrDib* ViewerComposeForHost(KrDocView* view, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (view == nullptr) return nullptr;
  const ViewerPaintSettings* s = ViewerGetPaintSettings();
  if (s->nNoRotation == 1) {
    KrDib* page = ViewerPageImage(view);
    int32_t w = 0, h = 0;
    if (ViewerImageSize(page, &w, &h) && !SkipsPageEdge(view)) {
      const Placement p = PlacePage(view);
      if (!p.coversScreen()) {
        // Only the margins take the colour around pages: the page content
        // drawn into this image stays.
        ViewerFillMargins(view, page, w, h, ViewerGetProperties()->dwBgColor);
        DrawEdge(view, page, p);
      }
    }
    ReportSize(page, width, height);
    return page;
  }
  KrDib* output = ViewerOutputImage(view);
  if (output == nullptr || output->bits() == nullptr) return nullptr;
  // This return has to stay ahead of the background fill below, which would wipe the screen these
  // views have already painted.
  if (ViewerIsKwpView(view)) {
    // Word-processor and slide views render their whole screen into the
    // output image: the host gets it as it stands.
    ReportSize(output, width, height);
    return output;
  }
  const Placement p = PlacePage(view);
  const bool differs = !(p.page.left == p.screen.left && p.page.top == p.screen.top &&
                         p.page.right == p.screen.right && p.page.bottom == p.screen.bottom);
  if (differs) ViewerFillBackground(KrGetContext(), view, output);
  if (view->m_nViewKind != 0) {
    CopyPageImage(view, output, true);
  } else if (view->m_pPageGrid != nullptr && view->m_pPainter != nullptr) {
    view->m_pPainter->begin(output);
    view->m_pPageGrid->drawInto(view->m_pPainter, p.page, p.screen,
                                ViewerGridTurnInto(view, output, p.screen));
  }
  if (!SkipsPageEdge(view) && !p.coversScreen()) DrawEdge(view, output, p);
  ReportSize(output, width, height);
  return output;
}

// A preview made by stretching pixels that exist already; the view's own zoom is not changed.
// Workbooks take their own path, which is not given `zoom`; tiled views scale about the screen's
// centre, and the remaining views scale their page image from its top-left corner.
KrDib* ViewerComposeZoomPreview(KrDocView* view, int32_t zoom, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (view == nullptr || zoom <= 0) return nullptr;
  if (view->m_nViewKind == 2) {
    // A workbook's pinch: its page image scaled about the anchor.
    KrDib* preview = SheetZoomPreview(view);
    if (preview != nullptr) ReportSize(preview, width, height);
    return preview;
  }
  KrDib* output = ViewerOutputImage(view);
  int32_t ow = 0, oh = 0;
  if (!ViewerImageSize(output, &ow, &oh)) return nullptr;
  if (view->m_nViewKind == 0 || view->m_pDocModel == nullptr) {
    const Placement p = PlacePage(view);
    ViewerFillBackground(KrGetContext(), view, output);
    TileGrid* grid = view->m_pPageGrid;
    KrRect scaled = p.page;
    if (grid != nullptr && grid->zoom > 0)
      scaled = ScaleAboutCentre(p.page, p.screen, zoom, grid->zoom);
    if (grid != nullptr && view->m_pPainter != nullptr) {
      view->m_pPainter->begin(output);
      grid->drawInto(view->m_pPainter, scaled, p.screen,
                     ViewerGridTurnInto(view, output, p.screen));
    }
    // The edge has to follow the stretched page, so its size and the cover test use the scaled
    // rectangle and not the placement at the view's zoom.
    Placement edge = p;
    edge.page = scaled;
    edge.pageW = scaled.right - scaled.left;
    edge.pageH = scaled.bottom - scaled.top;
    if (!SkipsPageEdge(view) && !edge.coversScreen()) DrawEdge(view, output, edge);
    ReportSize(output, width, height);
    return output;
  }
  KrDib* page = ViewerPageImage(view);
  int32_t pw = 0, ph = 0;
  if (!ViewerImageSize(page, &pw, &ph)) return nullptr;
  // A view without a valid zoom counts as being at the zoom asked for, which leads to the plain
  // copy and keeps a zero out of the divisions below.
  const int32_t old = view->m_nZoom > 0 ? view->m_nZoom : zoom;
  if (zoom == old) {
    ViewerDibDrawTo(output, 0, 0, page, KrRect(0, 0, pw, ph));
  } else if (zoom > old) {
    // The part that stays on the screen, stretched over the whole output.
    const int32_t sw = ViewerMulDiv(pw, old, zoom), sh = ViewerMulDiv(ph, old, zoom);
    // For a page image 1000 wide going from 10000 to 20000 the source is the left 500 pixels. Very
    // large zooms could round the source down to 0, hence the minimum of 1 pixel.
    ViewerDibDrawScaled(output, KrRect(0, 0, ow, oh), page,
                        KrRect(0, 0, sw > 0 ? sw : 1, sh > 0 ? sh : 1));
  } else {
    const int32_t dw = ViewerMulDiv(pw, zoom, old), dh = ViewerMulDiv(ph, zoom, old);
    // The shrunken page leaves the right and bottom of the output free, and without the fill the
    // previous screen would show there. From 10000 to 5000 an image 1000 wide covers 500 pixels.
    ViewerDibFillRect(output, KrRect(0, 0, ow, oh), ViewerGetProperties()->dwBgColor);
    if (dw > 0 && dh > 0) {
      ViewerDibDrawScaled(output, KrRect(0, 0, dw, dh), page, KrRect(0, 0, pw, ph));
    }
  }
  ReportSize(output, width, height);
  return output;
}

KrDib* ViewerComposeScrollPreview(KrDocView* view, int32_t zoom, int32_t, int32_t* width,
                                  int32_t* height) {
  // Only spreadsheets outside the alternate mode have a scroll preview (from
  // the sheet painter's image); every other view previews as a zoom.
  if (view != nullptr && ViewerIsSheetDocument(view)) {
    if (width) *width = 0;
    if (height) *height = 0;
    return nullptr;
  }
  return ViewerComposeZoomPreview(view, zoom, width, height);
}

namespace {

// The two-page preview writes each page's number in black beside the page's
// top right corner, in the box (right + 5, top + 5) - (right + 35, top + 15).
constexpr int32_t kPreviewNumberSize = 14;

// Uses a painter of its own, so the view's painter keeps its target. The font lives on the stack,
// so the previous one is selected again before this function returns.
void DrawPreviewPageNumber(KrDib* target, int32_t pageNo, const KrRect& page) {
  KrPainter painter;
  if (!painter.begin(target)) return;
  const KrString text = KrString::number(pageNo);
  KrFontContext font;
  font.setSize(kPreviewNumberSize, 1);
  font.setColorRGB(0, 0, 0);
  KrFontContext* previous = painter.selectFont(&font);
  const KrRect box(page.right + 5, page.top + 5, page.right + 35, page.top + 15);
  painter.drawText(&text, box.left, box.top, 0);
  painter.selectFont(previous);
}

}  // namespace

// Stacks two neighbouring pages on one screen, overwriting the image the view shows its screen
// from. The result points at that image's own pixels, so the caller must not free it.
uint8_t* ViewerTwoPagePreview(KrDocView* view, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (view == nullptr) return nullptr;
  KrDib* target =
      ViewerGetPaintSettings()->nNoRotation == 1 ? ViewerPageImage(view) : ViewerOutputImage(view);
  int32_t sw = 0, sh = 0;
  if (!ViewerImageSize(target, &sw, &sh)) return nullptr;
  target->fill(0xDCDCDC, 255);
  int32_t pw = 0, ph = 0;
  ViewerPageSizeAt(view, ViewerGetFitZoom(view, kViewerFitPage), view->m_nCurPage, &pw, &ph);
  int32_t w = 0, h = 0;
  ViewerTwoPageSize(sw, sh, pw, ph, &w, &h);
  const int32_t count = KrGetPageCount();
  int32_t n = view->m_nCurPage;
  // The pair is page n - 1 above page n, with n held to 2 or more: of 5 pages, current page 5
  // shows 4 and 5, while page 1 shows 1 and 2.
  if (count > 0 && n >= count) n = count;
  if (n < 2) n = 2;
  const int32_t x = (sw - w) / 2;
  // The spare height is split evenly above, between and below the pages. On a 1080 x 1800 screen a
  // 700 x 1000 page becomes 623 x 890, so the gap is (1800 - 1780) / 3 = 6 and the pages start at
  // 6 and 902.
  const int32_t gap = (sh - 2 * h) / 3;
  for (int32_t i = 0; i < 2 && w > 0 && h > 0; ++i) {
    const int32_t pageNo = n - 1 + i;
    const int32_t top = i == 0 ? gap : 2 * gap + h;
    const KrRect at(x, top, x + w, top + h);
    KrDib* image = PageCache::getThumbnail(view, pageNo);
    int32_t iw = 0, ih = 0;
    if (ViewerImageSize(image, &iw, &ih)) {
      ViewerDibDrawScaled(target, at, image, KrRect(0, 0, iw, ih));
    } else {
      ViewerDibFillRect(target, at, 0xFFFFFF);
    }
    // The thumbnail belongs to this function once fetched, and its pixels have been copied into
    // the target by now.
    delete image;
    if (PageCacheEntry* e = PageCache::entry(view, pageNo)) {
      // Keeps where the page stands in the preview, in target pixels, without the frame.
      e->nWords[0] = at.left;
      e->nWords[1] = at.top;
      e->nWords[2] = at.right;
      e->nWords[3] = at.bottom;
    }
    // 1-pixel black frame around the page.
    ViewerDibFillRect(target, KrRect(at.left - 1, at.top - 1, at.right + 1, at.top), 0);
    ViewerDibFillRect(target, KrRect(at.left - 1, at.bottom, at.right + 1, at.bottom + 1), 0);
    ViewerDibFillRect(target, KrRect(at.left - 1, at.top, at.left, at.bottom), 0);
    ViewerDibFillRect(target, KrRect(at.right, at.top, at.right + 1, at.bottom), 0);
    DrawPreviewPageNumber(target, pageNo, at);
  }
  ReportSize(target, width, height);
  return target->bits();
}

// Fits a page into half the screen's height less 10 and its width less 40, keeping its
// proportions. A 1600 x 900 page on a 1920 x 1080 screen would be 1880 wide and over 1000 high;
// the limit of 530 applies and the width becomes 942.
void ViewerTwoPageSize(int32_t sw, int32_t sh, int32_t pw, int32_t ph, int32_t* w, int32_t* h) {
  *w = *h = 0;
  // The result stays 0 x 0 here. A screen 21 high passes but leaves a height limit of 0, so
  // callers still have to check for an empty size.
  if (pw <= 0 || ph <= 0 || sw <= 40 || sh <= 20) return;
  const int32_t maxH = sh / 2 - 10, maxW = sw - 40;
  if (pw >= ph) {
    *w = maxW;
    *h = ViewerMulDiv(*w, ph, pw);
    if (*h > maxH) {
      *h = maxH;
      *w = ViewerMulDiv(*h, pw, ph);
    }
  } else {
    *h = maxH;
    *w = ViewerMulDiv(*h, pw, ph);
    if (*w > maxW) {
      *w = maxW;
      *h = ViewerMulDiv(*w, ph, pw);
    }
  }
}

// The caller owns the image returned, which is either the thumbnail as fetched or a new one of the
// box size. Pages count from 1.
KrDib* ViewerPageThumbnail(KrDocView* view, int32_t page, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  const int32_t count = KrGetPageCount();
  if (view == nullptr || page < 1 || page > count) return nullptr;
  // A workbook's frame knows it draws a thumbnail for the length of the
  // render.
  xlsFrame* frame = ViewerIsSheetPainted(view) ? KrGetContext()->m_pSheetFrame : nullptr;
  // The flag is lowered straight after the fetch, ahead of the returns below, so that no path
  // leaves the frame in thumbnail mode for its next normal paint.
  if (frame != nullptr) frame->setThumbnailRenderFlag(true);
  KrDib* cached = PageCache::getThumbnail(view, page);
  if (frame != nullptr) frame->setThumbnailRenderFlag(false);
  int32_t cw = 0, ch = 0;
  if (!ViewerImageSize(cached, &cw, &ch)) {
    delete cached;
    return nullptr;
  }
  const ViewerPaintSettings* s = ViewerGetPaintSettings();
  const int32_t bw = s->nThumbBoxW, bh = s->nThumbBoxH;
  // Without a box size, or with a thumbnail that has it already, there is nothing to fit and the
  // image is passed on as it is.
  if (bw <= 0 || bh <= 0 || (cw == bw && ch == bh)) {
    ReportSize(cached, width, height);
    return cached;
  }
  auto* box = new KrDib();
  if (box == nullptr || !box->create(bw, bh, 16)) {
    delete box;
    delete cached;
    return nullptr;
  }
  if (ViewerIsSheetPainted(view) || (view->m_wFlags & 2) != 0) {
    // These pages fill the whole box without a border, and their proportions give way to those of
    // the box.
    ViewerDibDrawScaled(box, KrRect(0, 0, bw, bh), cached, KrRect(0, 0, cw, ch));
  } else {
    const int32_t screenW = KrGetScreenWidthPx();
    // The border shrinks with the box: 8 on a screen 1080 wide gives 2 in a box 270 wide. It is at
    // least 1 pixel, also when the screen width is unknown.
    int32_t b = screenW > 0 ? ViewerMulDiv(s->nThumbBorder, bw, screenW) : 1;
    if (b < 1) b = 1;
    const int32_t iw = bw - 2 * b, ih = bh - 2 * b;
    int32_t dw = iw, dh = ih;
    // Compares the proportions by cross products, in 64 bits and without division. A box of 200 x
    // 200 with border 2 leaves 196 x 196; for a 600 x 800 thumbnail 196 * 800 is the larger, so
    // the height stays 196 and the width becomes 147.
    if (static_cast<int64_t>(iw) * ch > static_cast<int64_t>(ih) * cw) {
      dw = ViewerMulDiv(cw, ih, ch);
    } else {
      dh = ViewerMulDiv(ch, iw, cw);
    }
    if (dw != bw || dh != bh) box->fill(0x7A7A7A, 255);
    const int32_t x = (bw - dw) / 2, y = (bh - dh) / 2;
    // A box no wider or higher than its two borders leaves no room for the page and stays plain
    // grey.
    if (dw > 0 && dh > 0) {
      ViewerDibDrawScaled(box, KrRect(x, y, x + dw, y + dh), cached, KrRect(0, 0, cw, ch));
    }
  }
  delete cached;
  ReportSize(box, width, height);
  return box;
}
