// The frame's drawing by hand, as the insert menu or the host chooses it:
// the pointer's points become a freeform drawing object, a scribble, a
// polygon or a smooth curve through them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameTouch_p.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"

namespace {

constexpr int32_t kDown = 513, kMove = 512, kUp = 514;
constexpr int32_t kScribble = 1, kPolygon = 2, kCurve = 3;

// Two points closer than this (pixels, either way) are one.
constexpr int32_t kSamePoint = 3;

// Both axes must be within the limit: an offset of (2, 2) matches, (3, 0) does not.
bool Same(const KrPoint& a, const KrPoint& b) {
  return std::abs(a.x - b.x) < kSamePoint && std::abs(a.y - b.y) < kSamePoint;
}

// Low byte first; the caller checks that the record holds both bytes.
uint16_t Word16(const uint8_t* record, size_t at) {
  return static_cast<uint16_t>(record[at] | (record[at + 1] << 8));
}

// The outline through the points (pixels from the box's corner) as the
// shape's own geometry: lines, or for a curve cubic pieces through every
// point; closed or left open (then unfilled).
bool SetOutline(KrShape* shape, const std::vector<KrPoint>& pts, int32_t w, int32_t h, bool curve,
                bool closed) {
  // Nothing is attached to the shape until all three blocks exist, so a failure can free them here
  // and leave the shape untouched.
  auto* vertices = new (std::nothrow) KrTypedArray<GeometryVertex>();
  auto* segments = new (std::nothrow) KrTypedArray<GeometrySegment>();
  auto* rect = static_cast<int32_t*>(KrMalloc(16));
  if (vertices == nullptr || segments == nullptr || rect == nullptr) {
    delete vertices;
    delete segments;
    if (rect != nullptr) KrFree(rect);
    return false;
  }
  auto add = [&](double x, double y) {
    GeometryVertex v{};
    // Adding a half before the cast rounds to the nearest pixel, and the clamp keeps curve handles
    // that swing outside the box from turning into huge unsigned values: with w 10, 7.6 becomes 8,
    // -3.2 becomes 0 and 10.4 becomes 10.
    v.x = GeometryOperand{0, static_cast<uint32_t>(std::clamp<double>(x + 0.5, 0, w))};
    v.y = GeometryOperand{0, static_cast<uint32_t>(std::clamp<double>(y + 0.5, 0, h))};
    vertices->append(v);
  };
  const size_t n = pts.size();
  add(pts[0].x, pts[0].y);
  segments->append(GeometrySegment{kSegMoveTo, 1, 0});
  // Two points have no neighbours to bend towards, so a curve of two is stored as a line.
  if (!curve || n < 3) {
    for (size_t i = 1; i < n; ++i) add(pts[i].x, pts[i].y);
    segments->append(GeometrySegment{kSegLineTo, static_cast<uint16_t>(n - 1), 0});
  } else {
    // A smooth curve through the points: each piece's handles follow the
    // line between its neighbours (a closed curve wraps round).
    auto at = [&](int64_t i) -> const KrPoint& {
      // The remainder of a negative number is negative in C++, hence the second step: with n 5,
      // index -1 gives 4 and index 6 gives 1.
      if (closed) return pts[static_cast<size_t>((i % int64_t(n) + int64_t(n)) % int64_t(n))];
      return pts[static_cast<size_t>(std::clamp<int64_t>(i, 0, int64_t(n) - 1))];
    };
    // A closed curve has one more piece, from the last point back to the first. The segment's
    // count is 16 bits wide, which bounds how many points an outline may have.
    const size_t pieces = closed ? n : n - 1;
    for (size_t i = 0; i < pieces; ++i) {
      const KrPoint &p0 = at(int64_t(i) - 1), &p1 = at(int64_t(i)), &p2 = at(int64_t(i) + 1),
                    &p3 = at(int64_t(i) + 2);
      // A handle lies a sixth of the distance between the neighbours away from its point. With x
      // values 0, 30, 60, 60 the handles fall at 30 + 60/6 = 40 and 60 - 30/6 = 55. Each piece
      // adds three vertices, the last being the point the next piece starts from.
      add(p1.x + (p2.x - p0.x) / 6.0, p1.y + (p2.y - p0.y) / 6.0);
      add(p2.x - (p3.x - p1.x) / 6.0, p2.y - (p3.y - p1.y) / 6.0);
      add(p2.x, p2.y);
    }
    segments->append(GeometrySegment{kSegCurveTo, static_cast<uint16_t>(pieces), 0});
  }
  if (closed) segments->append(GeometrySegment{kSegClose, 0, 0});
  if (!closed) segments->append(GeometrySegment{kSegNoFill, 0, 0});
  segments->append(GeometrySegment{kSegEnd, 0, 0});
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = std::max(1, w);
  rect[3] = std::max(1, h);
  shape->addCustomProp(1, rect);
  shape->addCustomProp(3, vertices);
  shape->addCustomProp(4, segments);
  return true;
}

}  // namespace

void xlsFrame::startFreehandDrawing(int32_t shapeId) {
  if (xlsSheet* sheet = getCurrentSheet()) {
    sheet->drawingFlags[0] = 1;
    sheet->drawingFlags[1] = 1;
  }
  m_nDrawMode = 13;
  // Identifiers 110, 111 and 112 give scribble, polygon and curve; any other leaves the kind as it
  // was.
  if (shapeId >= 110 && shapeId <= 112) m_nDrawKind = shapeId - 109;
  m_nDrawShapeId = shapeId;
  m_bDrawStarted = 0;
  m_drawPoints.clear();
  m_pDrawImage.reset();
}

int32_t xlsFrame::startShapeDrawing(const uint8_t* record, size_t size) {
  // The fields read below end at byte 13, so 14 bytes are the least that will do.
  if (record == nullptr || size < 14 || getCurrentSheet() == nullptr) return 0;
  const int32_t id = Word16(record, 12);
  if (id != 13 && (id < 110 || id > 112)) return 0;
  if (isGroupProtected()) return kProtected;
  // Cancelling clears the kind, so that identifier 13 falls back to a scribble below instead of
  // taking over the kind of the drawing it replaces.
  if (m_nDrawMode == 13) cancelShapeDrawing();
  if (isCellEditing()) leaveEditing(true);
  m_pPenStroke.reset();
  cancelObjectGesture();
  startFreehandDrawing(id);
  if (m_nDrawKind == 0) m_nDrawKind = kScribble;
  // Set last, since the cancel above would clear it.
  m_nDrawStyle = Word16(record, 10);
  return 1;
}

void xlsFrame::cancelShapeDrawing() {
  m_pDrawImage.reset();
  if (m_nDrawMode == 13) m_nDrawMode = 0;
  m_nDrawKind = 0;
  m_nDrawStyle = 0;
  m_bDrawStarted = 0;
  m_drawPoints.clear();
}

uint32_t xlsFrame::shapeDrawingColor(int32_t style) {
  static const uint32_t kColors[11] = {0x4D50C0, 0x0005DC, 0x0073D4, 0x009BA9, 0x00A594, 0x009368,
                                       0xB6A157, 0xC49000, 0xB0815B, 0xA26480, 0x6E6E6E};
  // Six styles in a row share a colour: 1 to 6 take the first entry, 7 to 12 the second, and 66
  // gives index 65/6 = 10, the last. A style outside 1 to 66 gives 0.
  return style >= 1 && style <= 66 ? kColors[(style - 1) / 6] : 0;
}

// A press starts the outline, moves extend it and the release finishes or cancels it. The position
// is added by the append lambda, which drops points once the limit is reached while the drawing
// itself goes on.
int32_t xlsFrame::shapeDrawPointer(int32_t code, int32_t x, int32_t y) {
  const int32_t kind = m_nDrawKind != 0 ? m_nDrawKind : kScribble;
  const KrPoint p(x, y);
  auto append = [&](bool vertex) {
    if (m_drawPoints.size() >= kMaxDrawPoints) return;
    // A move that stays where the last point is adds nothing.
    if (!vertex && !m_drawPoints.empty() && Same(m_drawPoints.back(), p)) return;
    m_drawPoints.push_back(p);
  };
  switch (code) {
    case kDown:
      // A press during a started polygon or curve adds a vertex to it; a scribble starts over at
      // each press.
      if (kind == kScribble || m_bDrawStarted == 0) {
        m_drawPoints.clear();
        // The screen under the drawing is taken again at the next paint.
        m_pDrawImage.reset();
      }
      m_bDrawStarted = 1;
      append(true);
      return kDrawingRepaint;
    case kMove:
      if (m_bDrawStarted != 0) append(false);
      return kDrawingRepaint;
    case kUp: {
      if (m_bDrawStarted == 0) return 1;
      append(false);
      if (m_drawPoints.size() < 2) {
        // A single point draws nothing.
        cancelShapeDrawing();
        return kDrawingRepaint;
      }
      // Closing needs at least three points, so that two remain after finishShapeDrawing drops the
      // repeated one.
      finishShapeDrawing(m_drawPoints.size() > 2 &&
                         Same(m_drawPoints.front(), m_drawPoints.back()));
      return kDrawingRepaint;
    }
    default:
      return 1;
  }
}

void xlsFrame::finishShapeDrawing(bool closed) {
  // The points and the kind are taken before cancelShapeDrawing, which clears both. Cancelling
  // this early also means that every return below leaves the drawing mode ended.
  std::vector<KrPoint> pts = std::move(m_drawPoints);
  const bool curve = m_nDrawKind == kCurve;
  cancelShapeDrawing();
  xlsSheet* sheet = getCurrentSheet();
  if (sheet == nullptr || isGroupProtected() || pts.size() < 2) return;
  // A closed outline does not repeat its first point.
  if (closed) pts.pop_back();
  int32_t l = pts[0].x, t = pts[0].y, r = l, b = t;
  for (const KrPoint& q : pts)
    l = std::min(l, q.x), t = std::min(t, q.y), r = std::max(r, q.x), b = std::max(b, q.y);
  // A level line from (10, 20) to (50, 20) has no height, so its box becomes 40 by 1 rather than
  // empty.
  const int32_t w = std::max(1, r - l), h = std::max(1, b - t);
  // The outline is kept relative to the box's corner; the rectangle given to addNewObject carries
  // the position.
  for (KrPoint& q : pts) q = KrPoint(q.x - l, q.y - t);
  xlsSheetObj* object = xlsCreateFreeformObj(sheet);
  if (object == nullptr) return;
  KrShape* shape = KrShape::create(0, KrRect(0, 0, 0, 0));
  if (shape == nullptr || !SetOutline(shape, pts, w, h, curve, closed)) {
    // Neither object has been handed on yet, so both are freed here; deleting a null shape does
    // nothing.
    delete shape;
    delete object;
    return;
  }
  // The outline is read as a stored custom outline is.
  shape->m_bOoxmlSource = 1;
  object->setShape(shape);
  addNewObject(object, KrRect(l, t, l + w, t + h));
}

// Puts the kept screen back under the outline and answers whether it did. A target of another size
// or depth, or a changed paint key, drops the image, and the next paintDrawingPreview takes a new
// one.
bool xlsFrame::restoreDrawingSnapshot(KrPainter* painter) {
  KrDib* target = painter != nullptr ? painter->m_pTarget : nullptr;
  if (m_nDrawMode != 13 || m_bDrawStarted == 0 || m_pDrawImage == nullptr || target == nullptr)
    return false;
  int32_t w = 0, h = 0, sw = 0, sh = 0;
  target->size(&w, &h);
  m_pDrawImage->size(&sw, &sh);
  if (w != sw || h != sh || target->bitCount() != m_pDrawImage->bitCount() ||
      m_drawImageKey != m_drawPaintKey) {
    m_pDrawImage.reset();
    return false;
  }
  return target->blitFromExact(0, 0, m_pDrawImage.get(), 0, 0, w, h) == 1;
}

void xlsFrame::paintDrawingPreview(KrPainter* painter) {
  KrDib* target = painter != nullptr ? painter->m_pTarget : nullptr;
  if (m_nDrawMode != 13 || m_bDrawStarted == 0 || target == nullptr) return;
  // The screen as it stands without the drawing is kept the first time.
  if (m_pDrawImage == nullptr) {
    std::unique_ptr<KrDib> snapshot;
    try {
      snapshot.reset(new KrDib());
    } catch (const std::bad_alloc&) {
    }
    // The copy has to come before the polyline is drawn, or the restored screen would already
    // contain an earlier outline. If it fails, the preview is still drawn and the next paint tries
    // again.
    if (snapshot != nullptr && snapshot->copy(target, 0, 0) == 1) {
      m_pDrawImage = std::move(snapshot);
      m_drawImageKey = m_drawPaintKey;
    }
  }
  if (m_drawPoints.size() < 2) return;
  // The outline so far: lines through the points, for a curve the same
  // smooth pieces the finished shape takes, each cut into short lines.
  std::vector<KrPoint> line;
  const std::vector<KrPoint>& pts = m_drawPoints;
  const size_t n = pts.size();
  if (m_nDrawKind != kCurve || n < 3) {
    line = pts;
  } else {
    // Clamped at both ends even when the pointer is back near the start, so the preview stays
    // open; the wrap round appears only in the finished shape.
    auto at = [&](int64_t i) -> const KrPoint& {
      return pts[static_cast<size_t>(std::clamp<int64_t>(i, 0, int64_t(n) - 1))];
    };
    constexpr int32_t kSteps = 8;
    // One starting point and eight for each piece: four points make 3 * 8 + 1 = 25.
    line.reserve((n - 1) * kSteps + 1);
    line.push_back(pts[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
      const KrPoint &p0 = at(int64_t(i) - 1), &p1 = at(int64_t(i)), &p2 = at(int64_t(i) + 1),
                    &p3 = at(int64_t(i) + 2);
      const double c1x = p1.x + (p2.x - p0.x) / 6.0, c1y = p1.y + (p2.y - p0.y) / 6.0;
      const double c2x = p2.x - (p3.x - p1.x) / 6.0, c2y = p2.y - (p3.y - p1.y) / 6.0;
      // Step 0 is left out because it would repeat the point the previous piece ended on; at step
      // 8 t is 1 and the result is p2 itself.
      for (int32_t k = 1; k <= kSteps; ++k) {
        const double t = double(k) / kSteps, u = 1 - t;
        const double x =
            u * u * u * p1.x + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * p2.x;
        const double y =
            u * u * u * p1.y + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * p2.y;
        line.push_back(
            KrPoint(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))));
      }
    }
  }
  KrPen pen(0, 2, shapeDrawingColor(m_nDrawStyle));
  KrPen* kept = painter->selectPen(&pen);
  painter->drawPolyline(line.data(), static_cast<uint32_t>(line.size()));
  // The pen is a local, so the earlier one must be selected again before this returns.
  painter->selectPen(kept);
}
