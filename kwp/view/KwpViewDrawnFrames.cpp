// The frames the drawing tools make from points: text boxes, shapes of a
// preset kind, connectors glued to the shapes under their ends, arcs
// through three points, freeforms (straight or smoothed into curves) and
// embedded-object frames.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrRect.h"
#include "common/arrays/KrTypedArray.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/frames/KwpAngleArcShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpFrameBuild.h"
#include "kwp/layout/OleObjectRecord.h"
#include "kwp/model/caret/KwpView.h"

namespace {

constexpr int32_t kPresentationDoc = 3;
constexpr int32_t kWordDoc = 1;
constexpr int32_t kTapBox = 1440;  // a tap in a presentation: one inch
constexpr int32_t kTwipsPerPixel = 15;
constexpr int32_t kUnsized = -9999;
constexpr int32_t kFreeformPreset = 100;
constexpr int32_t kStrokePreset = 206;
constexpr int32_t kEndDragAction = 7;  // the glue of a connector end is taken only then
constexpr uint8_t kWrapAround = 1;      // the frame's 2-bit wrap field

KrRect spanned(const KwpDoc* doc, const KrPoint& a, const KrPoint& b) {
  if (a.x == b.x && a.y == b.y && doc->m_nDocType == kPresentationDoc) {
    return KrRect(a.x, a.y, a.x + kTapBox, a.y + kTapBox);
  }
  return KrRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// The insets of a new rectangle by the file's format: PPT and PPTX, DOC and
// DOCX, HWP; none for the others.
void formatInsets(int32_t format, int32_t out[4]) {
  static const int32_t kSlides[4] = {144, 72, 144, 72};
  static const int32_t kWord[4] = {142, 36, 142, 36};
  static const int32_t kHwp[4] = {113, 36, 113, 36};
  const int32_t* src = nullptr;
  if (format == 11 || format == 20) src = kSlides;
  if (format == 3 || format == 15) src = kWord;
  if (format == 25) src = kHwp;
  for (int i = 0; i < 4; ++i) out[i] = src != nullptr ? src[i] : 0;
}

// A text box of the document on the page at r with its (empty) text.
KwpFrame* newTextBox(KwpDoc* doc, KwpPage* page, const KrRect& r) {
  KwpFrame* f = nullptr;
  try {
    f = doc->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
  } catch (const std::bad_alloc&) {
    delete f;
    return nullptr;
  }
  if (f->linkedText() == nullptr) {
    delete f;
    return nullptr;
  }
  f->setPage(page, 0);
  f->m_rect = r;
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  return f;
}

// The custom path of a freeform: its coordinate box (0, 0, w, h), the
// points relative to the box and one run of lines or of cubic curves.
// With `runs` the path takes their moves, lines and curves instead of one
// run.
bool addPath(KrShape* shape, const std::vector<KrPoint>& path, const KrRect& box, bool curves, bool closed,
             const std::vector<KwpPathSegment>* runs = nullptr) {
  auto* rect = static_cast<int32_t*>(KrMalloc(16));
  if (rect == nullptr) return false;
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = std::max(1, box.right - box.left);
  rect[3] = std::max(1, box.bottom - box.top);
  if (!shape->addCustomProp(1, rect)) return false;
  auto* vertices = new (std::nothrow) KrTypedArray<GeometryVertex>();
  auto* segments = new (std::nothrow) KrTypedArray<GeometrySegment>();
  bool whole = vertices != nullptr && segments != nullptr;
  for (size_t i = 0; whole && i < path.size(); ++i) {
    GeometryVertex v{};
    v.x.value = static_cast<uint32_t>(path[i].x - box.left);
    v.y.value = static_cast<uint32_t>(path[i].y - box.top);
    whole = vertices->append(v);
  }
  if (runs != nullptr) {
    for (size_t i = 0; whole && i < runs->size(); ++i) {
      const KwpPathSegment& run = (*runs)[i];
      if (run.count == 0) continue;
      const uint16_t command = run.kind == KwpPathSegment::kMove    ? kSegMoveTo
                               : run.kind == KwpPathSegment::kLines ? kSegLineTo
                                                                    : kSegCurveTo;
      whole = segments->append(GeometrySegment{command, run.count, 0});
    }
  } else if (whole) {
    whole = segments->append(GeometrySegment{kSegMoveTo, 1, 0});
  }
  // Segment counts are 16-bit: long runs take several records.
  const size_t per = curves ? 3 : 1;
  for (size_t left = runs != nullptr ? 0 : (path.size() - 1) / per; whole && left > 0;) {
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(left, 0xFFFF));
    whole = segments->append(GeometrySegment{curves ? kSegCurveTo : kSegLineTo, n, 0});
    left -= n;
  }
  if (whole && closed) whole = segments->append(GeometrySegment{kSegClose, 1, 0});
  if (whole) whole = segments->append(GeometrySegment{kSegEnd, 0, 0});
  if (!whole) {
    delete vertices;
    delete segments;
    return false;
  }
  // The shape owns each list it is handed, also one it refuses.
  const bool kept = shape->addCustomProp(3, vertices);
  return shape->addCustomProp(4, segments) && kept;
}

// The freeform frame of a path (document points on the page); null off the
// page or without memory.
KwpFrame* freeformFrame(KwpDoc* doc, KwpPage* page, const std::vector<KrPoint>& path, bool curves, bool closed,
                        int32_t preset, const std::vector<KwpPathSegment>* runs = nullptr) {
  if (path.size() < 2) return nullptr;
  KrRect box(path[0].x, path[0].y, path[0].x, path[0].y);
  for (const KrPoint& p : path) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  if (box.top > page->getHeight() || box.bottom < 0) return nullptr;
  // A flat stroke keeps a box of one twip.
  KrRect frameRect = box;
  if (frameRect.right == frameRect.left) frameRect.right += 1;
  if (frameRect.bottom == frameRect.top) frameRect.bottom += 1;
  KrShape* shape = KrShape::create(preset, KrRect(0, 0, frameRect.right - frameRect.left,
                                                  frameRect.bottom - frameRect.top));
  if (shape == nullptr) return nullptr;
  if (!addPath(shape, path, box, curves, closed, runs)) {
    delete shape;
    return nullptr;
  }
  shape->m_line.m_crColor = 0;
  shape->m_line.m_nWidth = 15;
  // A closed outline is filled white, an open one not at all.
  if (closed) {
    KrFillFormat solid(kFillSolid);
    solid.setColor(0xFFFFFF);
    shape->setFill(solid);
  } else {
    shape->m_fill.reset(kFillNone);
  }
  KwpFrame* f = newTextBox(doc, page, frameRect);
  if (f == nullptr) {
    delete shape;
    return nullptr;
  }
  f->setShapeFormat(shape);
  return f;
}

// A drawing takes the document's line and fill defaults.
void takeDrawDefaults(const KwpDoc* doc, KrShapeFormat* format) {
  if (doc == nullptr || format == nullptr) return;
  format->m_line = doc->m_drawDefaults.m_line;
  format->setFill(doc->m_drawDefaults.m_fill);
}

// Points far off any page are held within this reach, so that sizes and
// control points stay within 32 bits.
constexpr int32_t kReach = 1 << 28;

KrPoint held(const KrPoint& p) { return KrPoint(std::clamp(p.x, -kReach, kReach), std::clamp(p.y, -kReach, kReach)); }

// Consecutive equal points (a click released where it was pressed) count
// once; at most the cap is kept.
std::vector<KrPoint> distinctPoints(const KrPoint* points, int32_t count) {
  std::vector<KrPoint> out;
  const int32_t n = std::min(count, KwpView::kMaxFreeformPoints);
  out.reserve(static_cast<size_t>(std::max(0, n)));
  for (int32_t i = 0; i < n; ++i) {
    const KrPoint p = held(points[i]);
    if (!out.empty() && out.back().x == p.x && out.back().y == p.y) continue;
    out.push_back(p);
  }
  return out;
}

// Whether the runs start with a move and read exactly the path's points.
bool runsFit(const std::vector<KwpPathSegment>& runs, size_t points) {
  if (runs.empty() || runs[0].kind != KwpPathSegment::kMove || runs[0].count != 1) return false;
  uint64_t need = 0;
  for (const KwpPathSegment& run : runs) {
    switch (run.kind) {
      case KwpPathSegment::kMove:
      case KwpPathSegment::kLines: need += run.count; break;
      case KwpPathSegment::kCurves: need += uint64_t{3} * run.count; break;
      default: return false;
    }
  }
  return need == points && need >= 2;
}

int32_t clampCoord(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::lround(v), -(1L << 30), 1L << 30));
}

}  // namespace

KwpFrame* KwpView::createTextFrame(KwpPage* page, const KrRect& rect, bool growsWithText) {
  if (m_pDoc == nullptr || page == nullptr) return nullptr;
  KrRect r = rect;
  r.normalize();
  KwpFrame* f = KwpLayout::createTextFrame(m_pDoc, page, r.left, r.top, r.right, r.bottom, false);
  if (f == nullptr) return nullptr;
  if (f->linkedText() == nullptr) {
    delete f;
    return nullptr;
  }
  static const int32_t kInsets[4] = {141, 73, 141, 73};
  for (int i = 0; i < 4; ++i) f->m_textInsets[i] = kInsets[i];
  if (growsWithText) f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x10);
  if (m_pDoc->m_nDocType == kWordDoc) {
    if (KrShapeFormat* s = f->shapeFormat()) {
      s->m_line.m_crColor = 0;
      s->m_line.m_nWidth = 15;
      s->m_line.m_nCompound = 1;
      s->m_line.m_nStyle = 1;
      s->m_line.m_nAlpha = 255;
    }
  }
  return f;
}

KwpFrame* KwpView::createShapeFrame(KwpPage* page, const KrPoint* points, int32_t count, int32_t shapeKind,
                                    bool standardContent) {
  if (m_pDoc == nullptr || page == nullptr || points == nullptr || count < 2) return nullptr;
  const int32_t w = std::max(0, page->getWidth()), h = std::max(0, page->getHeight());
  KrPoint a(std::clamp(points[0].x, 0, w), std::clamp(points[0].y, 0, h));
  KrPoint b(std::clamp(points[1].x, 0, w), std::clamp(points[1].y, 0, h));
  const KrRect r = spanned(m_pDoc, a, b);
  KrShape* shape = KrShape::create(shapeKind, KrRect(0, 0, r.right - r.left, r.bottom - r.top));
  if (shape == nullptr) return nullptr;
  KwpFrame* f = newTextBox(m_pDoc, page, r);
  if (f == nullptr) {
    delete shape;
    return nullptr;
  }
  f->setShapeFormat(shape);
  // A drawn shape stands in the text with the text wrapping round it.
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (kWrapAround << 4));
  if (standardContent) KwpLayout::ensureStandardContent(m_pDoc, f, false);
  if (shapeKind == 1) formatInsets(KrGetFileFormat(), f->m_textInsets);
  return f;
}

KwpFrame* KwpView::createConnector(KwpPage* page, const KrPoint* points, int32_t count) {
  if (m_pDoc == nullptr || page == nullptr || points == nullptr || count < 2) return nullptr;
  KrPoint ends[2] = {held(points[0]), held(points[1])};
  struct Glue {
    KwpFrame* target = nullptr;
    int32_t site = -1;
  } glue[2];
  // The topmost shape under each end (the floating list's last frames are
  // drawn last) and its nearest site.
  for (int e = 0; e < 2; ++e) {
    const KwpFrameList& list = m_pDoc->m_floatFrames;
    for (KwpFrame* o = list.last(); o != nullptr && glue[e].target == nullptr; o = list.prev(o)) {
      if (o->getPage() != page || o->isLine()) continue;
      KrRect reach = o->m_rect;
      reach.normalize();
      reach.inflate(kConnectorGlueReach, kConnectorGlueReach);
      if (ends[e].x < reach.left || ends[e].x > reach.right || ends[e].y < reach.top || ends[e].y > reach.bottom)
        continue;
      KrPoint sites[4];
      const int32_t n = o->getOwnConnectionSites(sites);
      int64_t best = INT64_MAX;
      for (int32_t i = 0; i < n; ++i) {
        const int64_t dx = int64_t(sites[i].x) - ends[e].x, dy = int64_t(sites[i].y) - ends[e].y;
        if (dx * dx + dy * dy < best) {
          best = dx * dx + dy * dy;
          glue[e] = {o, i};
        }
      }
      if (glue[e].target != nullptr) ends[e] = sites[glue[e].site];
    }
  }
  // Both ends on one site of one shape leave nothing to draw.
  if (ends[0].x == ends[1].x && ends[0].y == ends[1].y) return nullptr;
  KwpFrame* f = createLine(page, ends, 2);
  if (f == nullptr) return nullptr;
  // A connector end takes its glue as an end drag does.
  const int32_t action = pointerState;
  pointerState = kEndDragAction;
  for (int e = 0; e < 2; ++e) {
    if (glue[e].target != nullptr) f->glue(glue[e].target, glue[e].site, e == 0);
  }
  pointerState = action;
  return f;
}

KwpFrame* KwpView::createArc(KwpPage* page, const KrPoint* points, int32_t count) {
  if (m_pDoc == nullptr || page == nullptr || points == nullptr || count != 3) return nullptr;
  const KrPoint p0 = held(points[0]), p1 = held(points[1]), p2 = held(points[2]);
  const double ax = p0.x, ay = p0.y, bx = p1.x, by = p1.y;
  const double cx = p2.x, cy = p2.y;
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  // Three points on one line lie on no circle.
  if (std::fabs(d) < 1.0) return nullptr;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const KrPoint centre(clampCoord((a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d),
                       clampCoord((a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d));
  // A circle too large to place (nearly three points on one line) is none.
  if (std::abs(centre.x) > kReach || std::abs(centre.y) > kReach) return nullptr;
  KrPoint start = p0, end = p2;
  // The arc runs counter-clockwise from its start: the middle must lie on
  // the way, else the ends change places.
  auto ccw = [&](const KrPoint& from, const KrPoint& to) {
    double s = KwpAngleArcShape::angleOf(centre.x, centre.y, to.x, to.y) -
               KwpAngleArcShape::angleOf(centre.x, centre.y, from.x, from.y);
    return s < 0 ? s + 360 : s;
  };
  if (ccw(start, p1) > ccw(start, end)) std::swap(start, end);
  KwpFrame* f = nullptr;
  try {
    f = m_pDoc->createFrame(kKwpFrameAngleArc);
    f->setContent(f->createContent(kKwpFrameAngleArc));
  } catch (const std::bad_alloc&) {
    delete f;
    return nullptr;
  }
  auto* arc = dynamic_cast<KwpAngleArcShape*>(KrDrawShape::ofFrame(f));
  if (arc == nullptr) {
    delete f;
    return nullptr;
  }
  KrRect r;
  arc->setFromPoints(&r, start, end, centre);
  if (r.right - r.left < 1 || r.bottom - r.top < 1 || r.right - r.left > 2 * kReach) {
    delete f;
    return nullptr;
  }
  f->setPage(page, 0);
  f->setRect(r.left, r.top, r.right, r.bottom, true);
  f->m_nCreationPage = page->m_nPageNumber;
  takeDrawDefaults(m_pDoc, arc);
  return f;
}

std::vector<KrPoint> KwpView::smoothChain(const KrPoint* p, int32_t n) {
  std::vector<KrPoint> out;
  if (p == nullptr || n < 3) return out;
  out.reserve(static_cast<size_t>(3) * (n - 1) + 1);
  auto mid = [](const KrPoint& a, const KrPoint& b) {
    return KrPoint(static_cast<int32_t>((int64_t(a.x) + b.x) / 2), static_cast<int32_t>((int64_t(a.y) + b.y) / 2));
  };
  // The tangent at an inner point: a sixth of its neighbours' distance.
  auto before = [&](int32_t i) {
    return KrPoint(static_cast<int32_t>(p[i].x - (int64_t(p[i + 1].x) - p[i - 1].x) / 6),
                   static_cast<int32_t>(p[i].y - (int64_t(p[i + 1].y) - p[i - 1].y) / 6));
  };
  auto after = [&](int32_t i) {
    return KrPoint(static_cast<int32_t>(p[i].x + (int64_t(p[i + 1].x) - p[i - 1].x) / 6),
                   static_cast<int32_t>(p[i].y + (int64_t(p[i + 1].y) - p[i - 1].y) / 6));
  };
  out.push_back(p[0]);
  out.push_back(mid(p[0], before(1)));
  for (int32_t i = 1; i < n - 1; ++i) {
    out.push_back(before(i));
    out.push_back(p[i]);
    out.push_back(after(i));
  }
  out.push_back(mid(p[n - 1], after(n - 2)));
  out.push_back(p[n - 1]);
  return out;
}

KwpFrame* KwpView::createFreeform(KwpPage* page, const KrPoint* points, int32_t count, bool smooth, bool closed) {
  if (m_pDoc == nullptr || page == nullptr || points == nullptr || count < 2) return nullptr;
  const std::vector<KrPoint> drawn = distinctPoints(points, count);
  if (drawn.size() < 2) return nullptr;
  KwpFrame* f = nullptr;
  if (smooth && !closed && drawn.size() >= 3) {
    const std::vector<KrPoint> chain = smoothChain(drawn.data(), static_cast<int32_t>(drawn.size()));
    f = freeformFrame(m_pDoc, page, chain, true, false, kFreeformPreset);
  } else {
    f = freeformFrame(m_pDoc, page, drawn, false, closed, kFreeformPreset);
  }
  if (f != nullptr) takeDrawDefaults(m_pDoc, f->getShapeFormat());
  return f;
}

KwpFrame* KwpView::createFreeformFromStroke(KwpPage* page, KwpPointerState* record, bool closed) {
  if (m_pDoc == nullptr || page == nullptr || record == nullptr) return nullptr;
  if (!record->segments.empty() && runsFit(record->segments, record->pathPoints.size()) &&
      record->pathPoints.size() <= static_cast<size_t>(3) * kMaxFreeformPoints) {
    // A pen path: its moves, lines and curves as they were drawn.
    std::vector<KrPoint> path;
    path.reserve(record->pathPoints.size());
    for (const KrPoint& p : record->pathPoints) path.push_back(held(p));
    std::vector<KwpPathSegment> runs;
    runs.swap(record->segments);
    record->points.clear();
    record->pathPoints.clear();
    return freeformFrame(m_pDoc, page, path, false, closed, kStrokePreset, &runs);
  }
  const std::vector<KrPoint> drawn =
      distinctPoints(record->points.data(), static_cast<int32_t>(std::min<size_t>(record->points.size(), INT32_MAX)));
  record->points.clear();
  record->pathPoints.clear();
  record->segments.clear();
  if (drawn.size() < 2) return nullptr;
  return freeformFrame(m_pDoc, page, drawn, false, closed, kStrokePreset);
}

KwpFrame* KwpView::createEmbeddedObjectFrame(KwpPage* page, const KrString& name, int32_t width, int32_t height,
                                             int32_t idA, int32_t word, const KrString* second, int32_t idB) {
  if (m_pDoc == nullptr || page == nullptr) return nullptr;
  // Pixel sizes from the host are bounded before they become twips.
  auto twips = [](int32_t px) {
    return px == kUnsized ? kUnsized : static_cast<int32_t>(std::clamp<int64_t>(int64_t(px) * kTwipsPerPixel, -(1 << 28), 1 << 28));
  };
  KrRect r(0, 0, twips(width), twips(height));
  r.normalize();
  OleObjectRecord* record = nullptr;
  KwpFrame* f = nullptr;
  try {
    // The record owns the name once it is made.
    KrString* ownName = new KrString(name);
    try {
      record = new OleObjectRecord(word != 0 ? word : 1, 0, ownName, idA, idB);
    } catch (const std::bad_alloc&) {
      delete ownName;
      throw;
    }
    if (second != nullptr) record->m_strings[0] = *second;
    f = m_pDoc->createFrame(kKwpFrameEmbedded);
  } catch (const std::bad_alloc&) {
    delete record;
    return nullptr;
  }
  f->setContent(static_cast<KwpObject*>(record));
  f->m_name = name;
  f->setPage(page, 0);
  f->setRect(r.left, r.top, r.right, r.bottom, true);
  f->m_nCreationPage = page->m_nPageNumber;
  return f;
}
