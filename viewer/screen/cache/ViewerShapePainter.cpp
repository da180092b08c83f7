/*
 * Turns shape and path records into painter calls, mapping each coordinate to device pixels first.
 * A shape object is drawn on its own, while path commands share a linked stack of clip regions
 * that hangs off the view and outlives each call. A clip narrows the region on top, a push
 * duplicates it, a pop drops it, and a paint draws through whatever is on top at that moment, so
 * the order of commands decides what shows. When memory runs short, the stack is freed or the
 * view's path-error flag is set, and that flag blocks path commands until ViewerFreeClipStack
 * clears it.
 */
#include "viewer/screen/cache/ViewerShapePainter.h"

#include <new>

#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/fills/KrRegion.h"
#include "viewer/state/KrDocView.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrRecordView.h"
#include "viewer/screen/cache/ViewerClipRegionScope_p.h"

namespace {

// Maps document positions to painter pixels. The origin is subtracted after scaling and in 64
// bits, so the difference cannot overflow before KrPoint::wrap: a position that scales to pixel
// 300 with an origin of 120 lands on 180.
struct PixelMapper {
  const KrDocView* view;
  KrPoint origin;

  int32_t x(int32_t v) const {
    return KrPoint::wrap(int64_t{KrLogToPixel(v, view->m_nResX, view->m_nZoom)} - origin.x);
  }
  int32_t y(int32_t v) const {
    return KrPoint::wrap(int64_t{KrLogToPixelEx(v, view->m_nResY, false, view->m_nZoom)} -
                         origin.y);
  }
  // A length, so the origin is not subtracted. A thin line that scales to 0 pixels still gets 1,
  // which keeps it visible at small zooms.
  int32_t width(int32_t twips) const {
    const int32_t w = KrLogToPixel(twips, view->m_nResX, view->m_nZoom);
    return w < 1 ? 1 : w;
  }
};

bool hasPen(const KrStyleEntry& s) { return s.hasLine(); }

// Restores the painter's pen, brush and alpha whatever the drawing did.
struct PainterState {
  // The pens and brushes selected below are locals of the drawing functions. Declare this object
  // before them, so that it is destroyed last and the painter is not left pointing at dead stack
  // objects.
  explicit PainterState(KrPainter* p)
      : painter(p), pen(p->m_pPen), brush(p->m_pBrush), alpha(p->m_nConstAlpha) {}
  ~PainterState() {
    painter->m_pPen = pen;
    painter->m_pBrush = brush;
    painter->m_nConstAlpha = alpha;
  }
  KrPainter* painter;
  KrPen* pen;
  KrBrush* brush;
  uint8_t alpha;
};

// Converts sub-path `i` (starting at point `first`) into a fresh pixel array;
// null when the record's counts run past its points or memory is short.
KrPoint* subPathPixels(const KrPolygonSet* path, uint32_t first, uint16_t count,
                       const PixelMapper& map) {
  const uint32_t total = path->points.count();
  // The test on first comes before the unsigned subtraction, which would wrap otherwise. With 10
  // points and first 8, a count of 3 exceeds the 2 that remain and gives null.
  if (count == 0 || first > total || count > total - first) return nullptr;
  auto* out = static_cast<KrPoint*>(KrMalloc(static_cast<int32_t>(count * sizeof(KrPoint))));
  if (out == nullptr) return nullptr;
  for (uint16_t k = 0; k < count; ++k) {
    const KrPoint& p = *path->points.elementAt(first + k);
    out[k] = KrPoint(map.x(p.x), map.y(p.y));
  }
  return out;
}

// Frees a point array of the engine heap on every exit (drawing may be
// broken off by the time slice).
struct HeapPoints {
  explicit HeapPoints(KrPoint* p) : points(p) {}
  ~HeapPoints() { KrFree(points); }
  // A copy would free the same array a second time.
  HeapPoints(const HeapPoints&) = delete;
  HeapPoints& operator=(const HeapPoints&) = delete;
  KrPoint* get() const { return points; }
  KrPoint* points;
};

ViewerClipNode* newNode() {
  auto* node = static_cast<ViewerClipNode*>(KrMalloc(static_cast<int32_t>(sizeof(ViewerClipNode))));
  // Both members start null, so a node that has no region yet can be popped like the others.
  if (node != nullptr) *node = ViewerClipNode{nullptr, nullptr};
  return node;
}

KrRegion* newRegion(int32_t w, int32_t h) {
  try {
    return new KrRegion(w, h);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void paintPath(KrDocView* view, const KrPolygonSet* path, const KrStyleEntry& style,
               const PixelMapper& map) {
  KrPainter* painter = view->m_pPainter;
  if (painter == nullptr || painter->m_pTarget == nullptr) return;
  PainterState saved(painter);
  KrPen pen(hasPen(style) ? static_cast<uint32_t>(style.lineStyle) : KrPen::kNullStyle,
            map.width(style.lineWidth), style.lineColour);
  KrBrush brush(style.fillColour);
  // Without a fill colour only the outline is drawn, just as a style without a line gets the null
  // pen above.
  if (style.fillColour == KrStyleEntry::kNoColour) brush.m_nKind = KrBrush::kNone;
  painter->selectPen(&pen);
  painter->selectBrush(&brush);
  // Stays in force for fill and outline alike, unlike in PaintShapeObject, where the opacity
  // covers the fill alone.
  painter->m_nConstAlpha = path->opacity;
  ViewerClipRegionScope clip(painter,
                             view->m_pClipStack != nullptr ? view->m_pClipStack->region : nullptr);
  uint32_t first = 0;
  for (uint32_t i = 0; i < path->counts.count(); ++i) {
    const uint16_t count = *path->counts.elementAt(i);
    // With counts 4 and 3 the sub-paths start at points 0 and 4. Each start depends on the counts
    // before it, so nothing after a bad count can be placed; a count of 0 ends the loop too.
    HeapPoints pts(subPathPixels(path, first, count, map));
    if (pts.get() == nullptr) break;  // the remaining sub-paths are skipped
    painter->polygon(pts.get(), count);
    first += count;
  }
}

void clipPath(KrDocView* view, const KrPolygonSet* path, const PixelMapper& map) {
  KrPainter* painter = view->m_pPainter;
  const int32_t w = painter != nullptr ? painter->m_nWidth : 0;
  const int32_t h = painter != nullptr ? painter->m_nHeight : 0;
  // A clip with no push before it: the intersection below needs a region to start from, so a
  // bottom node covering the whole painter surface is made first.
  if (view->m_pClipStack == nullptr) {
    ViewerClipNode* node = newNode();
    KrRegion* region = node != nullptr ? newRegion(w, h) : nullptr;
    if (region == nullptr || !region->addRect(0, 0, w, h, KrRegion::kUnion)) {
      // The region comes from new and the node from KrMalloc, so each is released its own way.
      delete region;
      KrFree(node);
      view->m_bPathError = 1;
      return;
    }
    node->region = region;
    view->m_pClipStack = node;
  } else if (view->m_pClipStack->region == nullptr) {
    // A push made before any clip leaves a node without a region; it gets the full surface now.
    KrRegion* region = newRegion(w, h);
    if (region == nullptr || !region->addRect(0, 0, w, h, KrRegion::kUnion)) {
      delete region;
      ViewerFreeClipStack(view);
      return;
    }
    view->m_pClipStack->region = region;
  }
  // The sub-paths together, intersected into the top region.
  const uint32_t parts = path->counts.count();
  if (parts == 0) return;
  auto* counts = static_cast<int32_t*>(KrMalloc(static_cast<int32_t>(parts * sizeof(int32_t))));
  if (counts == nullptr) return;
  // Summed in 64 bits, so that many large counts cannot wrap round and pass the test against the
  // point count.
  uint64_t total = 0;
  for (uint32_t i = 0; i < parts; ++i) {
    counts[i] = *path->counts.elementAt(i);
    total += static_cast<uint32_t>(counts[i]);
  }
  KrPoint* pts = nullptr;
  // Counts that ask for more points than exist leave pts null and the top region as it was: counts
  // 4 and 3 need 7 points, so a path with 6 clips nothing.
  if (total > 0 && total <= path->points.count()) {
    pts = static_cast<KrPoint*>(KrMalloc(static_cast<int32_t>(total * sizeof(KrPoint))));
  }
  if (pts != nullptr) {
    for (uint32_t k = 0; k < total; ++k) {
      const KrPoint& p = *path->points.elementAt(k);
      pts[k] = KrPoint(map.x(p.x), map.y(p.y));
    }
    // One call for all outlines, so they act as a single shape. Intersecting them one by one would
    // keep just the area common to all sub-paths.
    view->m_pClipStack->region->addPolyPolygon(pts, counts, static_cast<int32_t>(parts),
                                               KrRegion::kIntersect);
  }
  KrFree(pts);
  KrFree(counts);
}

void pushClip(KrDocView* view) {
  ViewerClipNode* node = newNode();
  if (node == nullptr) {
    view->m_bPathError = 1;
    return;
  }
  // The region is cloned, not shared, because a later clip changes the top region in place and the
  // matching pop must bring the earlier one back.
  if (view->m_pClipStack != nullptr && view->m_pClipStack->region != nullptr) {
    node->region = view->m_pClipStack->region->clone();
    if (node->region == nullptr) {
      KrFree(node);
      ViewerFreeClipStack(view);
      return;
    }
  }
  node->next = view->m_pClipStack;
  view->m_pClipStack = node;
}

void popClip(KrDocView* view) {
  ViewerClipNode* top = view->m_pClipStack;
  // A pop without a matching push is ignored.
  if (top == nullptr) return;
  view->m_pClipStack = top->next;
  delete top->region;
  KrFree(top);
}

}  // namespace

void PaintShapeObject(KrDocView* view, const KrBasicShape* shape, const KrRecordView* styles,
                      const KrPoint& origin) {
  if (view == nullptr || shape == nullptr || styles == nullptr) return;
  KrPainter* painter = view->m_pPainter;
  const KrStyleEntry* style = styles->styleAt(shape->index);
  if (painter == nullptr || painter->m_pTarget == nullptr || style == nullptr) return;
  // The same flag goes to all four geometry getters, so one box is never mixed from two sets of
  // values.
  const bool alt = (view->m_wFlags & 0x0002) != 0;
  const PixelMapper map{view, origin};
  PainterState saved(painter);
  KrPen pen(hasPen(*style) ? static_cast<uint32_t>(style->lineStyle) : KrPen::kNullStyle,
            map.width(style->lineWidth), style->lineColour);
  pen.m_nCap = style->compound;

  // For a line, width and height hold the end point, not an extent. Values 100, 100, 400, 200 run
  // from (100, 100) to (400, 200), whereas a rectangle with them reaches (500, 300), all before
  // mapping.
  if (shape->shapeKind == KrBasicShape::kLine) {
    if (!hasPen(*style)) return;
    painter->selectPen(&pen);
    painter->drawLine(map.x(shape->left(alt)), map.y(shape->top(alt)), map.x(shape->width(alt)),
                      map.y(shape->height(alt)));
    return;
  }
  const int32_t l = map.x(shape->left(alt));
  const int32_t t = map.y(shape->top(alt));
  // The far edges are added up in document units and then mapped, so two shapes that share an edge
  // there also meet on the same pixel. Adding a scaled width could be off by one through rounding.
  const int32_t r = map.x(KrPoint::wrap(int64_t{shape->left(alt)} + shape->width(alt)));
  const int32_t b = map.y(KrPoint::wrap(int64_t{shape->top(alt)} + shape->height(alt)));
  // Every kind other than line and rectangle is drawn as an ellipse.
  const bool ellipse = shape->shapeKind != KrBasicShape::kRectangle;
  // Fill and outline are separate passes, the first with a null pen and the second with a hollow
  // brush, because the opacity must not reach the outline.
  if (style->fillColour != KrStyleEntry::kNoColour) {
    KrBrush brush(style->fillColour);
    KrPen none(KrPen::kNullStyle, 1, 0u);
    painter->selectBrush(&brush);
    painter->selectPen(&none);
    painter->m_nConstAlpha = shape->opacity;  // the fill only
    if (ellipse) {
      painter->ellipse(l, t, r, b);
    } else {
      painter->rectangle(l, t, r, b);
    }
    // Back to the caller's alpha before the outline is drawn.
    painter->m_nConstAlpha = saved.alpha;
  }
  if (hasPen(*style)) {
    KrBrush hollow;
    hollow.m_nKind = KrBrush::kNone;
    painter->selectBrush(&hollow);
    painter->selectPen(&pen);
    if (ellipse) {
      painter->ellipse(l, t, r, b);
    } else {
      painter->rectangle(l, t, r, b);
    }
  }
}

void PaintPathCommand(KrDocView* view, const KrPolygonSet* path, const KrRecordView* styles,
                      const KrPoint& origin) {
  // While the error flag is set even pops are skipped, so the stack stays as it is until
  // ViewerFreeClipStack runs.
  if (view == nullptr || path == nullptr || view->m_bPathError) return;
  const PixelMapper map{view, origin};
  switch (path->operation) {
    case KrPolygonSet::kPaint:
    case KrPolygonSet::kClip: {
      // Only paint and clip look up a style; push and pop work without a table. A clip does not
      // use the style's values, yet it is skipped when the index finds none.
      const KrStyleEntry* style = styles != nullptr ? styles->styleAt(path->index) : nullptr;
      if (style == nullptr) return;
      if (path->operation == KrPolygonSet::kPaint) {
        paintPath(view, path, *style, map);
      } else {
        clipPath(view, path, map);
      }
      break;
    }
    case KrPolygonSet::kPush:
      pushClip(view);
      break;
    case KrPolygonSet::kPop:
      popClip(view);
      break;
    default:
      break;
  }
}

void ViewerFreeClipStack(KrDocView* view) {
  // The flag is cleared even if the stack was already empty, so this call also lets path commands
  // run again after a failed first allocation.
  if (view == nullptr) return;
  while (view->m_pClipStack != nullptr) popClip(view);
  view->m_bPathError = 0;
}
