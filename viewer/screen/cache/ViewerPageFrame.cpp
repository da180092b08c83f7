/*
 * Paints the surroundings and markings of a page (margins, edge strips, outline, find hit, mark
 * lines), tests whether a draw record meets a clip, keeps the view's table of object lists and
 * works out the area to render ahead. The page's place comes from KrDocView: its top-left is minus
 * the scroll origin, and document units become pixels through the view's resolution and zoom.
 * Object painting selects a clip region into the view's painter for one call and then puts the
 * previous one back. Sheet touches are also passed on here, followed by a notice to the host if
 * one is waiting.
 */
#include "viewer/screen/cache/ViewerPageFrame.h"

#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRunList.h"
#include "sheet/seams/SheetTouchSeam.h"
#include "sheet/frame/xlsFrame.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/state/KrDocView.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "viewer/screen/cache/CacheNeeds.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/cache/ViewerClipRegionScope_p.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/cache/ViewerGeometry.h"
#include "viewer/screen/cache/ViewerShapePainter.h"

namespace {

// Fixed capacity of the object list table: it is allocated once at this size and never grows.
constexpr int32_t kMaxObjectLists = 256;
constexpr uint16_t kAltMode = 0x0002;

// A COLORREF keeps its colour in the low 24 bits, so a value with any of the top four bits set,
// such as 0xFFFFFFFF, counts as no colour given.
bool unsetColor(uint32_t c) { return (c & 0xF0000000u) != 0; }

bool altMode(const KrDocView* view) { return (view->m_wFlags & kAltMode) != 0; }

// Inclusive fill on the painter's target, clipped to the target.
void fillInclusive(KrPainter* painter, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color) {
  // Edges are inclusive, so equal edges still fill one column or row.
  if (l > r || t > b) return;
  painter->fillTargetRectRGB(l, t, r, b, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int32_t clampSum(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

KrObjectList** objectTable(KrDocView* view) {
  return static_cast<KrObjectList**>(view->m_pObjList);
}

// The clip region of object drawing: the top of the clip stack unless the
// stack's switch is set.
KrRegion* objectClip(KrDocView* view) {
  // With a null result ViewerClipRegionScope does nothing, and drawing goes on under the clip the
  // painter already has.
  if (view->m_bPathError || view->m_pClipStack == nullptr) return nullptr;
  return view->m_pClipStack->region;
}

// A turned text box is seen through the bounding box of its turned corners.
KrRect rotatedTextBox(const KrDrawRecord* o, const KrRect& r) {
  const auto* text = dynamic_cast<const KrRunList*>(o);
  // A record that is not a KrRunList fails the cast and keeps its plain rectangle, as does one
  // turned by a multiple of 360.
  if (text == nullptr || text->angle % 360 == 0) return r;
  KrPoint centre(text->centreX, text->centreY);
  // A stored centre of (0, 0) counts as not set; the middle of the rectangle takes its place.
  if (centre.x == 0 && centre.y == 0) {
    centre = KrPoint(clampSum((int64_t{r.left} + r.right) / 2),
                     clampSum((int64_t{r.top} + r.bottom) / 2));
  }
  KrPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  // A box (0, 0, 100, 20) turned by 90 about its middle (50, 10) ends up near (40, -40, 60, 60),
  // give or take the truncation in RotatePointDegInt.
  RotatePointsDegInt(centre, corners, 4, text->angle);
  KrRect box(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
  for (const KrPoint& p : corners) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

}  // namespace

ViewerPageFrameStyle ViewerMakePageFrameStyle(int32_t edgeWidth, int32_t edgePosition,
                                              int32_t outline, uint32_t bgColor, uint32_t edgeColor,
                                              uint32_t outlineColor) {
  ViewerPageFrameStyle s;
  s.edgeWidth = std::max(0, std::min(edgeWidth, 255));
  // Kept unchecked: in the edge painter anything other than 1, 2 or 3 falls into the default case.
  s.edgePosition = edgePosition;
  s.outline = outline != 0;
  // An unset colour leaves the style's default in place.
  if (!unsetColor(bgColor)) s.bgColor = bgColor;
  if (!unsetColor(edgeColor)) s.edgeColor = edgeColor;
  if (!unsetColor(outlineColor)) s.outlineColor = outlineColor;
  return s;
}

void ViewerFillMargins(KrDocView* view, KrDib* image, int32_t w, int32_t h, uint32_t color) {
  ViewerPageFrameStyle style;
  ViewerGetPageFrameStyle(&style);
  ViewerFillMarginsWith(view, image, w, h, color, style);
}

void ViewerFillMarginsWith(KrDocView* view, KrDib* image, int32_t w, int32_t h, uint32_t color,
                           const ViewerPageFrameStyle& style) {
  if (view == nullptr || image == nullptr || w <= 0 || h <= 0) return;
  const int32_t e = style.edgeWidth, p = style.edgePosition;
  const int64_t dx = (p == 2 || p == 3) ? e : 0;
  const int64_t dy = (p == 1 || p == 2) ? e : 0;
  KrPainter painter;
  if (!painter.begin(image)) return;
  const int64_t sx = view->m_nScrollX, sy = view->m_nScrollY;
  // Only a negative scroll leaves a margin. With w 400, scroll -50 and dx 0, the strips are
  // columns 0 to 49 and 350 onward, which fits a page centred between them. The second strip runs
  // past the image and is clipped there.
  if (sx < 0) {
    fillInclusive(&painter, 0, 0, clampSum(-sx - 1), h - 1, color);
    const int64_t x = w + sx + dx;
    fillInclusive(&painter, clampSum(x), 0, clampSum(x + w - 1), h - 1, color);
  }
  if (sy < 0) {
    fillInclusive(&painter, 0, 0, w - 1, clampSum(-sy - 1), color);
    const int64_t y = h + sy + dy;
    fillInclusive(&painter, 0, clampSum(y), w - 1, clampSum(y + h - 1), color);
  }
}

void ViewerDrawPageEdge(KrPainter* painter, int32_t W, int32_t H, int32_t pw, int32_t ph,
                        int32_t px, int32_t py) {
  ViewerPageFrameStyle style;
  ViewerGetPageFrameStyle(&style);
  ViewerDrawPageEdgeWith(painter, W, H, pw, ph, px, py, style);
}

// The edge position picks two sides of the page: 1 right and top, 2 left and top, 3 left and
// bottom, anything else right and bottom. The strip beside the page is drawn only when the page is
// narrower than W, the strip above or below only when it is lower than H. At its end furthest from
// the shared corner each strip starts with a patch in the background colour, which makes the strip
// look shifted away from the page.
void ViewerDrawPageEdgeWith(KrPainter* painter, int32_t W, int32_t H, int32_t pw, int32_t ph,
                            int32_t px, int32_t py, const ViewerPageFrameStyle& style) {
  if (painter == nullptr || painter->m_pTarget == nullptr) return;
  const int32_t e = style.edgeWidth, p = style.edgePosition;
  const uint32_t edge = style.edgeColor, corner = style.bgColor, line = style.outlineColor;
  const int32_t right = clampSum(int64_t{px} + pw), bottom = clampSum(int64_t{py} + ph);

  if (pw < W) {
    if (e != 0) {
      // Where H has no room for page plus strip, the strip runs the full page side and, being
      // drawn second, covers the background patch.
      const int32_t b2 = H > e + ph ? bottom - e - 1 : bottom - 1;
      const int32_t t3 = H > e + ph ? py + e : py;
      switch (p) {
        case 2:
          fillInclusive(painter, px - e - 1, bottom - e, px - 1, bottom - 1, corner);
          fillInclusive(painter, px - e - 1, py - e, px - 1, b2, edge);
          break;
        case 3:
          fillInclusive(painter, px - e - 1, py, px - 1, py + e - 1, corner);
          fillInclusive(painter, px - e - 1, t3, px - 1, bottom + e - 1, edge);
          break;
        case 1:
          fillInclusive(painter, right, bottom - e, right + e - 1, bottom - 1, corner);
          fillInclusive(painter, right, py - e, right + e - 1, b2, edge);
          break;
        default:
          // For a 100 x 200 page at (10, 10) with width 4 and enough room, the patch is columns
          // 110 to 113, rows 10 to 13, and the strip goes on through rows 14 to 213.
          fillInclusive(painter, right, py, right + e - 1, py + e - 1, corner);
          fillInclusive(painter, right, t3, right + e - 1, bottom + e - 1, edge);
          break;
      }
    }
    // Drawn after the strip, so that the line stays visible on the strip's innermost column.
    if (style.outline) {
      // Just outside the page, so that no page pixel is covered.
      fillInclusive(painter, px - 1, py - 1, px - 1, bottom, line);
      fillInclusive(painter, right, py - 1, right, bottom, line);
    }
  }
  if (ph < H) {
    if (e != 0) {
      const int32_t r2 = W > e + pw ? right - e - 1 : right - 1;
      const int32_t l2 = W > e + pw ? px + e - 1 : px - 1;
      switch (p) {
        case 2:
          // Without rows above the page there is nowhere to draw a top strip.
          if (py > 0) {
            fillInclusive(painter, right - e, py - e, right - 1, py - 1, corner);
            fillInclusive(painter, px - 1, py - e, r2, py - 1, edge);
          }
          break;
        case 3:
          if (bottom < H - 1) {
            fillInclusive(painter, right - e, bottom, right - 1, bottom + e - 1, corner);
            fillInclusive(painter, px - 1, bottom, r2, bottom + e - 1, edge);
          }
          break;
        case 1:
          if (py > 0) {
            fillInclusive(painter, px - 1, py - e, px + e - 2, py - 1, corner);
            fillInclusive(painter, l2, py - e, right - 1, py - 1, edge);
          }
          break;
        default:
          if (bottom < H - 1) {
            fillInclusive(painter, px - 1, bottom, px + e - 2, bottom + e - 1, corner);
            // In the same example the patch covers columns 9 to 12 and this strip columns 13 to
            // 109, rows 210 to 213. It stops at the page's right side because the side strip
            // already fills the corner block.
            fillInclusive(painter, l2, bottom, right - 1, bottom + e - 1, edge);
          }
          break;
      }
    }
    if (style.outline) {
      if (py > 0) fillInclusive(painter, px - 1, py - 1, right, py - 1, line);
      if (bottom < H - 1) fillInclusive(painter, px - 1, bottom, right, bottom, line);
    }
  }
}

// Builds the record's rectangle according to its kind and tests it against the clip. The answer is
// 1 or 0. The rectangle can reach `out` even when the answer is 0, but the early exits leave `out`
// untouched, so callers must not rely on it after a 0.
int32_t ViewerIsObjectVisible(KrDocView* view, int32_t kind, const KrDrawRecord* o, KrRect* out,
                              const KrRect& clip, const KrRect* passed) {
  if (view == nullptr || o == nullptr) return 0;
  const bool alt = altMode(view);
  if (alt && kind != 55 && kind != 56 && kind != 57 && kind != 78 && kind != 101) return 0;

  auto getters = [&](bool ordered) {
    KrRect r(o->left(alt), o->top(alt), clampSum(int64_t{o->left(alt)} + o->width(alt)),
             clampSum(int64_t{o->top(alt)} + o->height(alt)));
    if (ordered) r.normalize();
    return r;
  };
  auto stored = [&]() {
    return KrRect(o->x, o->y, clampSum(int64_t{o->x} + o->w), clampSum(int64_t{o->y} + o->h));
  };

  KrRect r;
  switch (kind) {
    case 55:
      // This kind stores its bottom edge as the vertical position and extends upward: y 500 with
      // height 120 spans 380 to 500.
      r = alt ? KrRect(o->left(true), clampSum(int64_t{o->top(true)} - o->height(true)),
                       clampSum(int64_t{o->left(true)} + o->width(true)), o->top(true))
              : KrRect(o->x, clampSum(int64_t{o->y} - o->h), clampSum(int64_t{o->x} + o->w), o->y);
      if (!alt) r = rotatedTextBox(o, r);
      break;
    case 56:
    case 94:
    case 96:
    case 98:
      r = alt ? getters(false) : stored();
      break;
    case 57: {
      const auto* shape = dynamic_cast<const KrBasicShape*>(o);
      if (shape != nullptr && shape->shapeKind == KrBasicShape::kLine) {
        // A line's getters give its two end points.
        r = KrRect(o->left(alt), o->top(alt), o->width(alt), o->height(alt));
        r.normalize();
      } else {
        r = getters(false);
      }
      break;
    }
    case 64:
    case 101:
    case 102:
      r = getters(kind != 64);
      break;
    case 104:
      r = stored();
      break;
    default:
      // With no rectangle to test, the object counts as visible and `out` is not written.
      if (passed == nullptr) return 1;
      r = *passed;
      break;
  }

  if (kind == 55 && !alt) {
    // The vertical test allows 300 units of slack: against a clip bottom of 1000, a top of 1250
    // stays in play and one of 1301 is dropped.
    if (r.left > clip.right || int64_t{r.top} - 300 > clip.bottom) return 0;
    auto inside = [&](int32_t x, int32_t y) {
      return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    };
    // A top corner inside the clip settles the matter early and spares measuring the text.
    if (inside(r.left, r.top) || inside(r.right, r.top)) {
      if (out != nullptr) *out = r;
      return 1;
    }
    // A text box without extent is sized from its content: at (100, 500) with a measured width of
    // 80 and line height of 20 it becomes (100, 480, 180, 520).
    if (r.left == r.right || r.top == r.bottom) {
      int32_t lineHeight = 0;
      const int32_t width = ViewerMeasureTextObject(view, o, &lineHeight);
      r.right = clampSum(int64_t{r.right} + width);
      r.top = clampSum(int64_t{r.top} - lineHeight);
      r.bottom = clampSum(int64_t{r.bottom} + lineHeight);
    }
  }
  if (out != nullptr) *out = r;
  // In this mode an all-zero rectangle never counts as visible, even if the clip contains the
  // origin.
  if (alt && r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return 0;
  // Taking the smaller and larger edge makes this work for rectangles whose edges are exchanged,
  // such as a turned shape's. Edges that merely touch the clip count as visible.
  if (std::min(r.left, r.right) > clip.right || std::min(r.top, r.bottom) > clip.bottom ||
      clip.left > std::max(r.left, r.right)) {
    return 0;
  }
  return clip.top <= std::max(r.top, r.bottom) ? 1 : 0;
}

KrObjectList* ViewerFindObjectList(KrDocView* view, int32_t identifier) {
  if (view == nullptr || objectTable(view) == nullptr) return nullptr;
  KrObjectList** table = objectTable(view);
  // The count is capped at the table's capacity, so the scan stays inside the allocation.
  const int32_t n = std::min(view->m_nObjCount, kMaxObjectLists);
  for (int32_t i = 0; i < n; ++i) {
    if (table[i] != nullptr && table[i]->listId == identifier) return table[i];
  }
  return nullptr;
}

// Adds a list under its listId, which must not be in the table yet. A full table, a duplicate id
// or a failed allocation answers 0 and leaves the list out. The table holds the bare pointer, so
// the list must outlive its entry.
int32_t ViewerAddObjectList(KrDocView* view, KrObjectList* list) {
  if (view == nullptr || list == nullptr) return 0;
  if (view->m_nObjCount >= kMaxObjectLists || ViewerFindObjectList(view, list->listId) != nullptr)
    return 0;
  if (objectTable(view) == nullptr) {
    view->m_pObjList = KrCalloc(kMaxObjectLists, static_cast<int32_t>(sizeof(KrObjectList*)));
    if (view->m_pObjList == nullptr) return 0;
    // A new table starts empty, whatever count the view held before.
    view->m_nObjCount = 0;
  }
  objectTable(view)[view->m_nObjCount++] = list;
  return 1;
}

// Frees the table but not the lists in it. Clearing the pointer and count lets ViewerAddObjectList
// start a new table later.
void ViewerFreeObjectLists(KrDocView* view) {
  if (view == nullptr) return;
  KrFree(view->m_pObjList);
  view->m_pObjList = nullptr;
  view->m_nObjCount = 0;
}

void ViewerSetUpdateRect(KrDocView* view, const KrRect& rect) {
  if (view != nullptr) view->m_rcUpdate = rect;
}

// Answers the areas to repaint in document units. The painter's pair of clips comes first, then
// its single clip, then the view's update rectangle; in the last two cases both results are the
// same. A null view leaves the outputs as they were.
void ViewerGetPaintRects(KrDocView* view, KrRect* first, KrRect* second) {
  if (view == nullptr) return;
  KrRect a = view->m_rcUpdate, b = view->m_rcUpdate;
  const KrRect zero(0, 0, 0, 0);
  if (KrPainter* painter = view->m_pPainter) {
    // One non-zero clip is enough to use the pair, so the other result may come from a zero
    // rectangle.
    if (painter->m_clipA != zero || painter->m_clipB != zero) {
      a = painter->m_clipA;
      b = painter->m_clipB;
    } else if (painter->m_clip != zero) {
      a = b = painter->m_clip;
    }
  }
  auto toDocument = [&](KrRect r) {
    // The scroll origin is added before the conversion because clips are screen pixels while
    // document units count from the page's corner.
    const int64_t sx = view->m_nScrollX, sy = view->m_nScrollY;
    return KrRect(KrPixelToLog(clampSum(r.left + sx), view->m_nResX, view->m_nZoom),
                  KrPixelToLog(clampSum(r.top + sy), view->m_nResY, view->m_nZoom),
                  KrPixelToLog(clampSum(r.right + sx), view->m_nResX, view->m_nZoom),
                  KrPixelToLog(clampSum(r.bottom + sy), view->m_nResY, view->m_nZoom));
  };
  if (first != nullptr) *first = toDocument(a);
  if (second != nullptr) *second = toDocument(b);
}

void ViewerDrawFindHit(KrDocView* view, KrDib* image) {
  if (view == nullptr || image == nullptr || view->m_nHighlightPage <= 0) return;
  KrPoint pos(0, 0);
  void* content = nullptr;
  if (ViewerIsContinuous(view)) {
    KrRect pageRect;
    if (!ViewerContinuousPage(view, view->m_nHighlightPage, &pageRect, &content)) return;
    pos = KrPoint(pageRect.left, pageRect.top);
  } else {
    // In the single-page layout a hit on another page is not on the screen.
    if (view->m_nCurPage != view->m_nHighlightPage) return;
    pos = ViewerPlaceCurrentPage(view);
    content = view->m_pPageRecord;
  }
  KrRect hit;
  // The painter is begun only after a page record and a hit rectangle are known, so a miss never
  // touches the image.
  if (content == nullptr || !ViewerGetFindHitRect(view, &hit)) return;
  KrPainter painter;
  if (!painter.begin(image)) return;
  const KrRect px(KrLogToPixel(hit.left, view->m_nResX, view->m_nZoom) + pos.x,
                  KrLogToPixelEx(hit.top, view->m_nResY, false, view->m_nZoom) + pos.y,
                  KrLogToPixel(hit.right, view->m_nResX, view->m_nZoom) + pos.x,
                  KrLogToPixelEx(hit.bottom, view->m_nResY, false, view->m_nZoom) + pos.y);
  ViewerFillMarkRect(&painter, px);
}

void ViewerDrawFindHitHook(KrDocView* view, KrDib* image) {
  if (view != nullptr && view->m_nViewKind == 0 && view->m_nHighlightPage > 0)
    ViewerDrawFindHit(view, image);
}

void ViewerDrawMarkLines(KrDocView* view, KrDib* image) {
  if (view == nullptr || image == nullptr) return;
  int32_t mode = 0;
  uint32_t penColor = 0, fillColor = 0;
  ViewerGetMarkingStyle(&mode, &penColor, &fillColor);
  KrPainter painter;
  if (!painter.begin(image)) return;
  KrPen pen(mode == 1 ? 5 : 1, 1, penColor);
  KrBrush brush(fillColor);
  KrPen* oldPen = painter.selectPen(&pen);
  KrBrush* oldBrush = painter.selectBrush(&brush);
  auto drawPage = [&](int32_t page, const KrPoint& at) {
    const int32_t n = ViewerMarkCount(view, page);
    for (int32_t i = 0; i < n; ++i) {
      KrRect m;
      if (!ViewerMarkAt(view, page, i, &m)) continue;
      // The mark's rectangle is used as two end points, not as a box, so exchanged edges change
      // the slope of the line and must not be put in order.
      painter.drawLine(KrLogToPixel(m.left, view->m_nResX, view->m_nZoom) + at.x,
                       KrLogToPixelEx(m.top, view->m_nResY, false, view->m_nZoom) + at.y,
                       KrLogToPixel(m.right, view->m_nResX, view->m_nZoom) + at.x,
                       KrLogToPixelEx(m.bottom, view->m_nResY, false, view->m_nZoom) + at.y);
    }
  };
  if (ViewerIsContinuous(view)) {
    // Page numbers start at 1; pages without an entry or a record in the layout are passed over.
    for (int32_t page = 1; page <= view->m_nPageCount; ++page) {
      KrRect pageRect;
      void* record = nullptr;
      if (ViewerContinuousPage(view, page, &pageRect, &record) && record != nullptr)
        drawPage(page, KrPoint(pageRect.left, pageRect.top));
    }
  } else if (view->m_nCurPage > 0) {
    drawPage(view->m_nCurPage, ViewerPlaceCurrentPage(view));
  }
  // The local pen and brush are destroyed before the painter, which was declared earlier, so the
  // previous ones go back while the painter still exists and would otherwise keep pointers to dead
  // objects.
  if (oldPen != nullptr) painter.selectPen(oldPen);
  if (oldBrush != nullptr) painter.selectBrush(oldBrush);
}

int32_t ViewerIsPlainPageView(KrDocView* view) {
  if (view == nullptr) return 0;
  const int32_t format = KrGetFileFormat();
  // Formats 10 and 19 answer 0 in either mode: through this flag normally, through the altMode
  // test below otherwise.
  const bool sheetPainted = (format == 10 || format == 19) && !altMode(view);
  if (sheetPainted || view->m_nViewKind == 1 || view->m_nViewKind == 3 || altMode(view) ||
      view->m_nOverlay != 0) {
    return 0;
  }
  return 1;
}

int32_t ViewerHasInkLayer(int32_t documentFormat) {
  switch (documentFormat) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 11:
    case 15:
    case 20:
      return 1;
    default:
      return 0;
  }
}

// Draws only records that are a KrBasicShape; others fail the cast and are skipped. The rectangle
// and the last argument are not used.
void ViewerPaintShape(KrDocView* view, const KrDrawRecord* object, const KrRecordView* styles,
                      const KrRect*, int32_t) {
  const auto* shape = dynamic_cast<const KrBasicShape*>(object);
  if (view == nullptr || shape == nullptr || view->m_pPainter == nullptr) return;
  ViewerClipRegionScope clip(view->m_pPainter, objectClip(view));
  PaintShapeObject(view, shape, styles, KrPoint(view->m_nScrollX, view->m_nScrollY));
}

// Unlike shapes, text is left out while the view's overlay word is set.
void ViewerPaintText(KrDocView* view, const KrDrawRecord* object, const KrRect*, int32_t flags) {
  if (view == nullptr || object == nullptr || view->m_pPainter == nullptr || view->m_nOverlay != 0)
    return;
  ViewerClipRegionScope clip(view->m_pPainter, objectClip(view));
  ViewerDrawTextObject(view, object, KrPoint(view->m_nScrollX, view->m_nScrollY), flags);
}

namespace {

// The overlay hooks of the view: nothing to draw in this engine.
void overlayHook(KrDocView*, const void*) {}

// Shared by the three overlay entry points. The hook is empty, so the clip is selected and put
// back with nothing drawn in between.
void withObjectClip(KrDocView* view, const void* what) {
  if (view == nullptr || view->m_pPainter == nullptr) return;
  ViewerClipRegionScope clip(view->m_pPainter, objectClip(view));
  overlayHook(view, what);
}

}  // namespace

void ViewerPaintObject(KrDocView* view, const KrDrawRecord* object) {
  withObjectClip(view, object);
}

void ViewerPaintOverlayObjects(KrDocView* view) { withObjectClip(view, nullptr); }

void ViewerPaintObjectList(KrDocView* view, const KrObjectList* list) {
  withObjectClip(view, list);
}

int32_t ViewerRotateScreenImage(KrDocView* view, KrDib* image) {
  if (view == nullptr || image == nullptr) return 0;
  // Answers 0 for an unturned view, so a caller can tell that the image still has its old width
  // and height.
  if (ViewerGetDisplayModeWord() == 1 || view->m_nRotation % 360 == 0) return 0;
  // The screen image is the usual scratch; it cannot be its own.
  KrDib* scratch = KrGetRotationScratch();
  if (!ViewerDibRotate(image, view->m_nRotation, scratch == image ? nullptr : scratch)) return 0;
  // A quarter turn exchanges the image's width and height, so the painter is begun again on the
  // image as it now stands.
  if (view->m_pPainter != nullptr) view->m_pPainter->begin(image);
  return 1;
}

// Answers the area to render ahead, in screen pixels: about nine screens in size, fitted to the
// page where possible and containing the screen in every case. A null view gets just the screen.
KrRect ViewerGetPrerenderRect(KrDocView* view, int32_t rotation) {
  const int64_t W = KrGetRotatedScreenWidth(rotation), H = KrGetRotatedScreenHeight(rotation);
  if (view == nullptr) return KrRect(0, 0, clampSum(W), clampSum(H));
  const int64_t w = KrLogToPixel(view->m_nPageW, view->m_nResX, view->m_nZoom);
  const int64_t h = KrLogToPixelEx(view->m_nPageH, view->m_nResY, false, view->m_nZoom);
  // Without usable sizes there is no page to fit, so the area is the screen plus one screen on
  // each side.
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) {
    return KrRect(clampSum(-W), clampSum(-H), clampSum(2 * W), clampSum(2 * H));
  }
  const int64_t pl = -int64_t{view->m_nScrollX}, pt = -int64_t{view->m_nScrollY};
  const int64_t pr = pl + w, pb = pt + h;
  int64_t rw = 3 * W, rh = 3 * H;
  // What is cut off past the page in one direction is given to the other,
  // keeping the area roughly the same; never narrower than the screen.
  if (rw > w) {
    // With a 1000 x 800 screen and a page 1500 wide, 3000 x 2400 becomes 1500 x 4800: the same
    // number of pixels, spent on height.
    const int64_t kept = std::max(w, W);
    rh += rh * (rw - kept) / kept;
    rw = kept;
  }
  if (rh > h) {
    // If that page is only 3000 high, the height drops to 3000 and the width grows by 900 to 2400.
    // The width is not cut again and may exceed the page.
    const int64_t kept = std::max(h, H);
    rw += rw * (rh - kept) / kept;
    rh = kept;
  }
  auto place = [](int64_t s0, int64_t s1, int64_t size, int64_t p0, int64_t p1, int64_t* lo,
                  int64_t* hi) {
    // Start with the area centred on the screen.
    int64_t a = (s0 + s1) / 2 - size / 2;
    // An area that fits the page is shifted to lie within it; a larger one stays centred.
    if (size <= p1 - p0) a = std::max(p0, std::min(a, p1 - size));
    // Always contain the screen.
    a = std::min(a, s0);
    *lo = a;
    *hi = std::max(a + size, s1);
  };
  int64_t l, r, t, b;
  place(0, W, rw, pl, pr, &l, &r);
  // With height 4800 on a page 10000 high and an 800 high screen, the range is 0 to 4800 at the
  // page's top, and -2000 to 2800 once scrolled down by 5000.
  place(0, H, rh, pt, pb, &t, &b);
  return KrRect(clampSum(l), clampSum(t), clampSum(r), clampSum(b));
}

// Answers 1 in every case, also when there is no event or no sheet document and nothing is done.
int32_t ViewerSheetTouch(KrDocView* view, void* event) {
  // A press reads the screen the host sees, as the pointer event's does.
  if (event != nullptr && ViewerHasSheetDocument(view)) {
    const int32_t code = static_cast<const SheetTouchEvent*>(event)->code;
    // These three codes lay the sheet out for the host's view before the touch is handled; other
    // codes go straight to SheetTouch.
    if (code == 513 || code == 515 || code == 4353) KrSheetLayoutForHostView(GetSheetFrame());
    SheetTouch(view, event);
    // The frame is asked for again after the touch has been handled, and may be null by then. A
    // notice of 0 means there is nothing to post.
    if (xlsFrame* frame = GetSheetFrame()) {
      if (const int32_t notice = frame->takeHostNotice()) PostCoreNotify(notice);
    }
  }
  return 1;
}
