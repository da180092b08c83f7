// The pen in a slide show and the pen tool: strokes drawn on the first
// display while a show runs on a second one are mirrored into the second
// display's bitmap, and the pen tool (pointer mode 13) draws its stroke
// live over a saved copy of the screen, so that each step draws the whole
// stroke again over a clean background and smoothed edges never build up.
#include <algorithm>
#include <new>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPenStrokeSmooth.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpPointerState.h"
#include "kwp/model/frames/KwpPolyShape.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/view/KwpInkContent.h"
#include "kwp/view/KwpSlideShow.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Each live step draws the whole stroke again: a stroke drawn live (and
// mirrored) takes at most this many points, so that a flood of pointer
// moves costs bounded time; later points of a longer stroke are not drawn.
constexpr size_t kMaxLiveStrokePoints = 4096;
// The document's free-drawing kind of a pen tool drawing one single stroke.
constexpr int32_t kPenSingleStroke = 3;

// The pen's drawing over, finished or given up: the pointer back to the
// text, the pen-stroke state, the pen tool, its preset and the stroke flag
// cleared, the screen redrawn whole.
void PutPenDown(KwpView* view, KwpDoc* doc) {
  view->pointerMode = 0;
  view->redrawKind = 16;
  doc->m_nFreeDrawKind = 0;
  doc->m_bStrokeInProgress = 0;
  doc->m_pen.mode = 0;
  doc->m_nPenPresetIndex = 0;
}

KrPainter* usable(KrPainter* device) {
  return device != nullptr && device->m_pTarget != nullptr && device->m_pTarget->bits() != nullptr
             ? device
             : nullptr;
}

// The screen's copy: same size and depth as the device's bitmap. False when
// it cannot be had.
bool backUp(KrDib** image, const KrDib* screen) {
  int32_t w = 0, h = 0;
  screen->size(&w, &h);
  int32_t iw = -1, ih = -1;
  if (*image != nullptr) (*image)->size(&iw, &ih);
  if (*image == nullptr || iw != w || ih != h || (*image)->bitCount() != screen->bitCount()) {
    delete *image;
    *image = nullptr;
    KrDib* dib;
    try {
      dib = new KrDib();
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!dib->create(w, h, screen->bitCount()) || dib->bits() == nullptr) {
      delete dib;
      return false;
    }
    *image = dib;
  }
  (*image)->copy(screen, 0, 0);
  return true;
}

int32_t toCoordinate(float v) {
  if (!(v == v)) return 0;  // NaN
  return static_cast<int32_t>(std::max(-1.0e9f, std::min(1.0e9f, v)));
}

bool sameSize(const KrDib* a, const KrDib* b) {
  int32_t aw = 0, ah = 0, bw = 0, bh = 0;
  a->size(&aw, &ah);
  b->size(&bw, &bh);
  return aw == bw && ah == bh && a->bitCount() == b->bitCount();
}

}  // namespace

bool KwpView::showRunning() const {
  return m_pDoc != nullptr && KwpSlideShow::running(m_pDoc);
}

bool KwpView::drawingToolActive() const {
  if (m_pDoc == nullptr) return false;
  const int32_t tool = m_pDoc->m_pen.mode;
  return (pointerMode == 15 && tool >= 1 && tool <= 9) || (pointerMode == 13 && tool == 1);
}

int32_t KwpView::mirrorStrokeToDualView(KrPainter* device, const int32_t* xs, const int32_t* ys,
                                        int32_t count, bool dot) {
  (void)device;
  if (!showRunning() || !dualShow.on() || xs == nullptr || ys == nullptr || count < 1) return 0;
  if (findPageAtPoint(xs[0], ys[0], false, nullptr, true) == nullptr) return 0;
  const KrPoint scroll(toPixels(scrollX, scaleX()), toPixels(scrollY, scaleY()));
  return dualShow.mirrorStroke(m_pDoc, xs, ys, count, dot, scroll);
}

int32_t KwpView::renderDualViewPage() {
  if (!showRunning() || !dualShow.on()) return 0;
  return dualShow.renderPage(m_pDoc);
}

int32_t KwpView::mirrorInkStroke(KrPainter* device) {
  if (ink == nullptr || !showRunning() || !dualShow.on()) return 0;
  // The eraser and the lasso leave no ink behind.
  const int32_t tool = m_pDoc->m_pen.mode;
  if (tool == KwpInkContent::kEraser || tool == KwpInkContent::kLasso) return 0;
  const std::vector<KwpInkPoint>& points = ink->m_rawPoints;
  if (points.empty()) return 0;
  // The points the second display has not seen yet are all it maps; the
  // whole stroke goes along so that it knows where the stroke stands.
  // Past the bound the second display keeps what it shows.
  if (points.size() > kMaxLiveStrokePoints) return 0;
  const size_t n = points.size();
  std::vector<int32_t> xs(n), ys(n);
  for (size_t i = 0; i < n; ++i) {
    xs[i] = toCoordinate(points[i].x);
    ys[i] = toCoordinate(points[i].y);
  }
  return mirrorStrokeToDualView(device, xs.data(), ys.data(), static_cast<int32_t>(n), false);
}

void KwpView::drawFreehandStroke(KrPainter* device, const std::vector<KrPoint>& points) {
  if (device == nullptr || points.empty()) return;
  if (points.size() < 3) {
    const KrPoint& a = points.front();
    const KrPoint& b = points.back();
    device->drawLine(a.x, a.y, b.x, b.y);
    return;
  }
  int32_t n = 0;
  KrPoint* curve = KwpPolyShape::curveFromDrawn(points.data(), static_cast<int32_t>(points.size()), &n);
  if (curve != nullptr && n >= 4) {
    device->moveTo(curve[0].x, curve[0].y);
    device->polyBezierTo(curve + 1, static_cast<uint32_t>(n - 1));
    // The chain ends halfway along the last piece: the stroke reaches the
    // last point drawn.
    device->lineTo(points.back().x, points.back().y);
  } else {
    device->polyline(points.data(), static_cast<uint32_t>(points.size()));
  }
  KrFree(curve);
}

int32_t KwpView::penToolStep(KrPainter* device, const int32_t* xs, const int32_t* ys, int32_t count,
                             bool dot) {
  if (m_pDoc == nullptr || xs == nullptr || ys == nullptr || count < 1) return 0;
  // The stroke belongs to the page under its first point.
  penStrokeStart = penStrokePoints.empty() || dot ? KrPoint(xs[0], ys[0]) : penStrokePoints.front();
  penStrokePage = findPageAtPoint(penStrokeStart.x, penStrokeStart.y, false, nullptr, true);
  if (penStrokePage == nullptr) return 0;
  const bool newStroke = penStrokePoints.size() <= 1;
  const KwpDoc::PenSettings& pen = m_pDoc->m_pen;
  const int32_t width = std::max(toPixels(std::max(pen.width, 0), scaleX()), 1);
  if (dot) {
    // Its corners stand for the dot in the stroke.
    const int32_t l = xs[0] - width / 2, t = ys[0] - width / 2;
    penStrokePoints.clear();
    penStrokePoints.push_back(KrPoint(l, t));
    penStrokePoints.push_back(KrPoint(l + width, t + width));
  } else {
    const size_t before = penStrokePoints.size();
    for (int32_t i = 0; i < count; ++i) {
      if (penStrokePoints.size() >= kMaxLiveStrokePoints) break;
      dragCur = KrPoint(xs[i], ys[i]);
      penStrokePoints.push_back(dragCur);
      penStepPoints.push_back(dragCur);
    }
    // A stroke at its bound stays as it is drawn.
    if (penStrokePoints.size() == before && !newStroke) {
      redrawKind = 15;
      return 1;
    }
  }
  // The second display sees the stroke as the first one has it.
  if (dot) {
    mirrorStrokeToDualView(device, xs, ys, 1, true);
  } else {
    std::vector<int32_t> sx(penStrokePoints.size()), sy(penStrokePoints.size());
    for (size_t i = 0; i < penStrokePoints.size(); ++i) {
      sx[i] = penStrokePoints[i].x;
      sy[i] = penStrokePoints[i].y;
    }
    // A new stroke first shows the second display its start, which backs
    // that display up.
    if (newStroke) mirrorStrokeToDualView(device, sx.data(), sy.data(), 1, false);
    mirrorStrokeToDualView(device, sx.data(), sy.data(), static_cast<int32_t>(sx.size()), false);
  }
  redrawKind = 15;
  KrPainter* d = usable(device);
  if (d == nullptr) return 1;
  if (newStroke) {
    if (!backUp(&pageImage, d->m_pTarget)) {
      delete pageImage;
      pageImage = nullptr;
    }
  } else if (pageImage != nullptr && sameSize(pageImage, d->m_pTarget)) {
    d->m_pTarget->copy(pageImage, 0, 0);
  }
  const KrRect oldClip = d->getClipRect();
  KrRect area(0, 0, penStrokePage->getWidth(), penStrokePage->getHeight());
  docToScreenRect(penStrokePage, &area);
  d->setClipRect(&area);
  const uint32_t c = pen.colour;
  const uint8_t r = static_cast<uint8_t>(c), g = static_cast<uint8_t>(c >> 8), b = static_cast<uint8_t>(c >> 16);
  if (dot) {
    KrBrush brush(r, g, b);
    KrBrush* oldBrush = d->selectBrush(&brush);
    const KrPoint& tl = penStrokePoints[0];
    d->fillEllipse(tl.x, tl.y, tl.x + width, tl.y + width);
    d->selectBrush(oldBrush);
  } else {
    KrPen p(1, width, r, g, b);
    p.m_nAlpha = static_cast<uint8_t>(std::clamp(pen.alpha, 0, 255));
    KrPen* oldPen = d->selectPen(&p);
    drawFreehandStroke(d, penStrokePoints);
    d->selectPen(oldPen);
  }
  d->setClipRect(&oldClip);
  redrawKind = 15;
  return 1;
}

int32_t KwpView::finishPenTool(KrPainter* device, KwpPointerState* record) {
  if (record == nullptr || m_pDoc == nullptr) return 0;
  const KrPoint at = record->currentPoint;
  // A tap never left its first point; a stroke that came back to it is
  // no tap.
  const bool tap = record->points.size() == 1 && record->points[0].x == at.x && record->points[0].y == at.y &&
                   penStrokePoints.size() <= 1;
  const int32_t xs[] = {at.x}, ys[] = {at.y};
  if (tap && m_pDoc->m_nFreeDrawKind == kPenSingleStroke) {
    // A single stroke that never left its first point is no drawing: the
    // gesture and the tool are given up and nothing is made.
    prevPointerState = pointerState;
    pointerState = 0;
    record->movedMark = 0;
    record->points.clear();
    penStrokePoints.clear();
    penStepPoints.clear();
    PutPenDown(this, m_pDoc);
    return 1;
  }
  if (tap) {
    penStrokePoints.clear();
    penToolStep(device, xs, ys, 1, true);
  } else {
    penToolStep(device, xs, ys, 1, false);
  }
  // A free drawing of the document's kind finishes into its own shape.
  if (m_pDoc->m_nFreeDrawKind != 0 && !tap) {
    if (record->hitPage == nullptr) record->hitPage = penStrokePage;
    record->points = penStrokePoints;
    const bool highlighter = m_pDoc->m_pen.mode == KwpInkContent::kHighlighter;
    // A single stroke let go where it began is a closed outline.
    const bool closed = m_pDoc->m_nFreeDrawKind == kPenSingleStroke && penStrokePoints.size() > 1 &&
                        penStrokePoints.front().x == at.x && penStrokePoints.front().y == at.y;
    const bool done = finishFreeDraw(record, highlighter, closed);
    penStepPoints.clear();
    return done ? 1 : 0;
  }
  prevPointerState = pointerState;
  pointerState = 0;
  record->movedMark = 0;
  // What the tool drew stays on the screen until the view repaints; the
  // stroke becomes a shape on its page.
  penStepPoints.clear();
  KwpFrame* frame = createPenToolShape(tap);
  if (frame != nullptr) {
    commitPenFrame(penStrokePage, frame, true);
    // The stroke is on the screen already and nothing lays it out again:
    // the view has nothing more to draw. With the CorvaPen the pending
    // redraw is dropped.
    if (m_pDoc->m_nPenDrawMode != 0) {
      redrawKind = 1;
      redrawPending = 0;
    } else {
      redrawKind = 18;
    }
  }
  return 1;
}

// ---- the shapes the pen tool leaves ----

namespace {

constexpr int32_t kPresentationDoc = 3;
constexpr int32_t kEllipsePreset = 3;
constexpr int32_t kStraightLinePreset = 32;
constexpr int32_t kDocxFormat = 15;
constexpr int32_t kPptxFormat = 20;
// The colours of a free drawing in presentation editing: the pen and the
// highlighter (its outline and the second colour of its mark).
constexpr uint32_t kSlidePenColour = 0xBB7E4A;
constexpr uint32_t kSlideHighlighterColour = 0x8A5D38;
constexpr int32_t kHighlighterPercent = 40;

// Screen points of the pen stroke as twips on its page.
std::vector<KrPoint> toPage(const KwpView& view, const KwpPage* page, const std::vector<KrPoint>& screen) {
  std::vector<KrPoint> out;
  out.reserve(screen.size());
  for (KrPoint p : screen) {
    view.screenToDocPoint(page, &p);
    out.push_back(p);
  }
  return out;
}

}  // namespace

KwpFrame* KwpView::createPenToolShape(bool dot) {
  if (m_pDoc == nullptr || penStrokePage == nullptr || penStrokePoints.size() < 2) return nullptr;
  const KwpDoc::PenSettings& pen = m_pDoc->m_pen;
  const std::vector<KrPoint> points = toPage(*this, penStrokePage, penStrokePoints);
  KwpFrame* frame = nullptr;
  if (dot) {
    // The dot's two corners span a filled ellipse in the pen's colour and
    // alpha, without an outline.
    frame = createShapeFrame(penStrokePage, points.data(), 2, kEllipsePreset, false);
    KrShapeFormat* format = frame != nullptr ? frame->getShapeFormat() : nullptr;
    if (format == nullptr) {
      delete frame;
      return nullptr;
    }
    KrFillFormat solid(kFillSolid);
    solid.setColor(pen.colour & 0x00FFFFFFu);
    solid.m_nAlpha = std::clamp(pen.alpha, 0, 255);
    format->setFill(solid);
    format->m_line.m_nWidth = 0;
    format->m_line.m_nStyle = 0;
  } else {
    // The stroke keeps the points it went through (the pen tool's shape
    // is never smoothed: its points lie close together), an open freeform
    // outlined with the pen.
    frame = createFreeform(penStrokePage, points.data(), static_cast<int32_t>(points.size()), false, false);
    KrShapeFormat* format = frame != nullptr ? frame->getShapeFormat() : nullptr;
    if (format == nullptr) {
      delete frame;
      return nullptr;
    }
    format->m_line.m_crColor = pen.colour & 0x00FFFFFFu;
    format->m_line.m_nWidth = std::max(pen.width, 1);
    format->m_line.m_nAlpha = std::clamp(pen.alpha, 0, 255);
  }
  frame->m_nCreationPage = penStrokePage->m_nPageNumber;
  frame->m_nPenFlags = static_cast<uint8_t>(KwpFrame::kPenNew | KwpFrame::kPenDrawing |
                                            (showRunning() ? KwpFrame::kPenShowStroke : 0));
  return frame;
}

void KwpView::commitPenFrame(KwpPage* page, KwpFrame* frame, bool penTool) {
  m_pDoc->m_floatFrames.insertByOrder(frame, kKwpOrderAppend);
  frame->setPage(page, 0);
  frame->m_pAnchorLine = page->getFirstTextLine();
  frame->m_nAnchorIndex = 0;
  // Strokes on a slide during its show, and the pen tool's in the CorvaPen
  // draw mode, are no undo steps.
  if (KwpTableUndo::enabled() && !showRunning() && !(penTool && m_pDoc->m_nPenDrawMode != 0)) {
    KwpUndoTableAdded* r = KwpUndoTableAdded::capture(m_pDoc, frame);
    if (r == nullptr || !m_pDoc->m_undo.record(kKwpUndoTableAdded, r)) m_pDoc->m_undo.resetUndoData();
  }
  m_pDoc->setModified(true);
  KrRect area = frame->m_rect;
  area.left -= 400, area.top -= 400, area.right += 400, area.bottom += 400;
  docToScreenRect(page, &area);
  m_pDoc->requestRedraw(&area, false);
}

void KwpView::applyPenPresetToRing(KwpObjRing* ring, int32_t presetIndex) {
  if (ring == nullptr || presetIndex == 0) return;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (n->item == nullptr) continue;
    set3DFormat(n->item, nullptr);
    n->item->applyShapeStyle(presetIndex);
  }
}

bool KwpView::finishFreeDraw(KwpPointerState* record, bool highlighter, bool closed) {
  if (m_pDoc == nullptr || record == nullptr || record->hitPage == nullptr) return false;
  if ((pointerState != 9 && pointerMode != 13) || m_pDoc->m_nFreeDrawKind == 0 || record->points.size() < 2) {
    return false;
  }
  KwpPage* page = record->hitPage;
  prevPointerState = pointerState;
  pointerState = 0;
  redrawKind = 0;
  record->movedMark = 0;
  currentPage = page->m_nPageNumber;
  // The line: the pen's colour; in presentation editing the slide pen's
  // (or the highlighter's, translucent); a pen preset's colour over both.
  uint32_t colour = m_pDoc->m_pen.colour & 0x00FFFFFFu;
  int32_t alpha = 255;
  if (m_pDoc->m_nDocType == kPresentationDoc) {
    colour = highlighter ? kSlideHighlighterColour : kSlidePenColour;
    if (highlighter) alpha = kHighlighterPercent * 255 / 100;
  }
  if (m_pDoc->m_nPenPresetIndex != 0) colour = penColorFromIndex(m_pDoc->m_nPenPresetIndex);
  const int32_t width = std::max(m_pDoc->m_pen.width, 1);
  // Both forms want the stroke in twips on its page.
  std::vector<KrPoint> points = toPage(*this, page, record->points);
  KwpFrame* frame = nullptr;
  if (m_pDoc->m_nFreeDrawKind == 1 && points.size() == 2) {
    frame = createShapeFrame(page, points.data(), 2, kStraightLinePreset, true);
  } else {
    // A pen path keeps the runs it was drawn with, in page units too.
    if (!record->segments.empty()) record->pathPoints = toPage(*this, page, record->pathPoints);
    record->points.swap(points);
    frame = createFreeformFromStroke(page, record, closed);
  }
  record->points.clear();
  record->rawPoints.clear();
  record->curvePoints.clear();
  record->pathPoints.clear();
  record->segments.clear();
  KrShapeFormat* format = frame != nullptr ? frame->getShapeFormat() : nullptr;
  if (frame != nullptr && format == nullptr) {
    delete frame;
    frame = nullptr;
  }
  if (frame != nullptr) {
    format->m_line.m_crColor = colour;
    format->m_line.m_nWidth = width;
    format->m_line.m_nAlpha = alpha;
    // In a package document the drawing is a package shape: its shadow and
    // gradients are the DrawingML ones (a Word package only in compatibility
    // mode 14).
    const int32_t fileFormat = KrGetFileFormat();
    format->m_bOoxmlSource =
        fileFormat == kPptxFormat || (fileFormat == kDocxFormat && m_pDoc->m_nCompatLevel == 14) ? 1 : 0;
    frame->m_nCreationPage = page->m_nPageNumber;
    frame->m_nPenFlags = static_cast<uint8_t>(KwpFrame::kPenNew | KwpFrame::kPenDrawing |
                                              (showRunning() ? KwpFrame::kPenShowStroke : 0));
    commitPenFrame(page, frame);
    m_pDoc->m_selFrames.append(frame);
    if (highlighter) applyPenPresetToRing(&m_pDoc->m_selFrames, m_pDoc->m_nPenPresetIndex);
  }
  PutPenDown(this, m_pDoc);
  m_pDoc->m_nFreeDrawWord = 0;
  return true;
}

// ---- the pen path: clicked point by point or drawn in several strokes ----
//
// The path lives in the pointer record, which a press does not reset while
// the path is in progress: `points` are the points it went through (state 1
// the clicks), `rawPoints` the points of the stroke being drawn (state 2),
// `curvePoints` the smooth curve last made from them, and `segments` over
// `pathPoints` the runs (a move, lines, curves) the freeform is made of.
// Each step draws the whole path again over the screen saved at its first
// point, so that a preview leaves no trace.

namespace {

constexpr int32_t kClickPath = 1;
constexpr int32_t kStrokesPath = 2;
constexpr uint32_t kSlidePathColour = 0xBB7E4A;

bool samePoint(const KrPoint& a, const KrPoint& b) { return a.x == b.x && a.y == b.y; }

// The curve through the clicked points: from the first point, for each
// inner point the control before it, the point and the control after it
// (on the tangent of its neighbours), and the last piece's second control
// halfway between the control after the last inner point and the last
// point. Empty below three points.
std::vector<KrPoint> clickCurve(const std::vector<KrPoint>& p) {
  std::vector<KrPoint> curve;
  if (p.size() < 3) return curve;
  curve.reserve(3 * (p.size() - 1) + 1);
  KrPoint after;
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    int32_t c[6] = {0, 0, 0, 0, 0, 0};
    StrokeControlPoints(p[i - 1], p[i], p[i + 1], c, i == 1);
    if (i == 1) {
      curve.push_back(p[0]);
      curve.push_back(KrPoint(c[0], c[1]));
    }
    curve.push_back(KrPoint(c[2], c[3]));
    curve.push_back(p[i]);
    after = KrPoint(c[4], c[5]);
    curve.push_back(after);
  }
  KrPoint last;
  MidpointOfSegment(after, p.back(), &last);
  curve.push_back(last);
  curve.push_back(p.back());
  return curve;
}

// The smooth curve through a stroke's raw points; empty below two.
std::vector<KrPoint> strokeCurve(const std::vector<KrPoint>& raw, bool final) {
  std::vector<KrPoint> out;
  if (raw.size() < 2) return out;
  KrPointList list;
  if (!list.resize(static_cast<uint32_t>(raw.size() * sizeof(KrPoint)))) return out;
  std::copy(raw.begin(), raw.end(), list.elementAt(0));
  int32_t count = 0;
  KrPoint* run = SmoothPointRun(&list, &count, final);
  if (run != nullptr && count >= 4) out.assign(run, run + count);
  KrFree(run);
  return out;
}

}  // namespace

bool KwpView::finishPenPath(KwpPointerState* record, bool closed) {
  if (m_pDoc == nullptr || record == nullptr || record->points.size() < 2) return false;
  const bool highlighter = m_pDoc->m_pen.mode == KwpInkContent::kHighlighter;
  return finishFreeDraw(record, highlighter, closed);
}

int32_t KwpView::penGesture(KrPainter* target, KwpPointerState* record) {
  if (m_pDoc == nullptr || record == nullptr || pointerMode < 2) return 0;
  const int32_t state = m_pDoc->m_nFreeDrawKind;
  if ((state != kClickPath && state != kStrokesPath) || record->hitPage == nullptr) return 0;
  const KrPoint at = record->currentPoint;
  switch (record->message) {
    case kKwpMsgPress:
      if (m_pDoc->m_bStrokeInProgress == 0) return startDrawingGesture(target, record);
      // A new stroke of the path starts with a line from where it stands.
      if (state == kStrokesPath) drawPenStroke(target, record, false);
      return 1;
    case kKwpMsgMove:
      drawPenStroke(target, record, state == kClickPath);
      return 1;
    case kKwpMsgRelease: {
      const size_t n = record->points.size();
      if (n == 0) return 0;
      const bool onFirst = samePoint(at, record->points.front());
      if (n == 1 && onFirst) {
        drawPenStroke(target, record, true);  // only the preview goes
        return 1;
      }
      // A stroke let go where its last move was adds no point, but its
      // curve is made final, so that it reaches that point.
      drawPenStroke(target, record, false);
      if (n > 1 && onFirst) finishPenPath(record, true);
      return 1;
    }
    case kKwpMsgSecondPress:
      return finishPenPath(record, false) ? 1 : 0;
    default:
      return 0;
  }
}

int32_t KwpView::drawPenStroke(KrPainter* target, KwpPointerState* record, bool preview) {
  if (m_pDoc == nullptr || record == nullptr) return 0;
  const int32_t state = m_pDoc->m_nFreeDrawKind;
  if ((pointerState != 9 && pointerMode != 13) || state == 0) return 0;
  KwpPage* page = record->hitPage;
  if (page == nullptr) return 0;
  const bool adds = !(preview && record->message == kKwpMsgRelease);
  // A path at its bound stays as it is drawn.
  if (adds && record->points.size() >= kMaxLiveStrokePoints) {
    redrawKind = 15;
    return 1;
  }
  KrPainter* d = usable(target);
  KrRect oldClip;
  KrPen* oldPen = nullptr;
  uint32_t colour = m_pDoc->m_nDocType == kPresentationDoc ? kSlidePathColour : 0;
  if (m_pDoc->m_nPenPresetIndex != 0) colour = penColorFromIndex(m_pDoc->m_nPenPresetIndex);
  KrPen pen(1, 1, colour);
  pen.m_nCap = 0;
  pen.m_nJoin = 3;
  if (d != nullptr) {
    oldClip = d->getClipRect();
    KrRect area(0, 0, page->getWidth(), page->getHeight());
    docToScreenRect(page, &area);
    d->setClipRect(&area);
    oldPen = d->selectPen(&pen);
  }
  // The first point keeps the screen as it was; every later one puts it
  // back, taking away what the step before drew.
  if (m_pDoc->m_bStrokeInProgress == 0) {
    if (d != nullptr && !backUp(&pageImage, d->m_pTarget)) {
      delete pageImage;
      pageImage = nullptr;
    }
    m_pDoc->m_bStrokeInProgress = 1;
  } else if (d != nullptr && pageImage != nullptr && sameSize(pageImage, d->m_pTarget)) {
    d->m_pTarget->copy(pageImage, 0, 0);
  }
  dragPrev = dragCur;
  dragCur = record->currentPoint;
  if (adds) {
    if (state == kClickPath) {
      record->points.push_back(dragCur);
    } else {
      if (record->message == kKwpMsgPress) {
        record->rawPoints.clear();
        record->curvePoints.clear();
      } else if (record->message == kKwpMsgMove && record->points.size() == 1) {
        record->rawPoints.push_back(record->points.front());
      }
      const bool repeated = record->message == kKwpMsgRelease && samePoint(dragCur, record->points.back());
      if (!repeated) {
        record->points.push_back(dragCur);
        record->rawPoints.push_back(dragCur);
      }
    }
    buildPenPath(d, record, preview);
  }
  if (d != nullptr) {
    d->selectPen(oldPen);
    d->setClipRect(&oldClip);
  }
  redrawKind = 15;
  return 1;
}

void KwpView::buildPenPath(KrPainter* target, KwpPointerState* record, bool preview) {
  if (m_pDoc == nullptr || record == nullptr) return;
  const int32_t state = m_pDoc->m_nFreeDrawKind;
  std::vector<KrPoint>& points = record->points;
  if (state == 0 || points.size() < 2) return;
  std::vector<KwpPathSegment>& runs = record->segments;
  std::vector<KrPoint>& path = record->pathPoints;
  if (state == kClickPath) {
    if (points.size() == 2) {
      if (target != nullptr) target->drawLine(points[0].x, points[0].y, points[1].x, points[1].y);
      if (preview) points.pop_back();
      record->curvePoints.clear();
    } else {
      std::vector<KrPoint> curve = clickCurve(points);
      if (target != nullptr && curve.size() >= 4) {
        target->moveTo(curve[0].x, curve[0].y);
        target->polyBezierTo(curve.data() + 1, static_cast<uint32_t>(curve.size() - 1));
      }
      if (preview) {
        // The previewed point goes again, and the curve is the one of the
        // points before it.
        points.pop_back();
        curve = clickCurve(points);
      }
      record->curvePoints.swap(curve);
    }
    // One move and one run of curves.
    const std::vector<KrPoint>& curve = record->curvePoints;
    runs.assign(1, KwpPathSegment{KwpPathSegment::kMove, 1});
    path.assign(1, points.front());
    if (curve.size() >= 4) {
      runs.push_back(KwpPathSegment{KwpPathSegment::kCurves, static_cast<uint16_t>((curve.size() - 1) / 3)});
      path.insert(path.end(), curve.begin() + 1, curve.end());
    }
    return;
  }
  if (points.size() == 2 || runs.empty()) {
    runs.assign(1, KwpPathSegment{KwpPathSegment::kMove, 1});
    path.assign(1, points.front());
  }
  const uint16_t kind = record->message == kKwpMsgPress ? KwpPathSegment::kLines : KwpPathSegment::kCurves;
  if (runs.back().kind != kind) runs.push_back(KwpPathSegment{kind, 0});
  KwpPathSegment& run = runs.back();
  if (kind == KwpPathSegment::kLines) {
    if (run.count < 0xFFFF) {
      ++run.count;
      path.push_back(record->currentPoint);
    }
  } else {
    std::vector<KrPoint> curve = strokeCurve(record->rawPoints, record->message == kKwpMsgRelease);
    if (curve.size() >= 4 && (curve.size() - 1) / 3 <= 0xFFFF) {
      // The stroke's curve so far replaces the one of its last step.
      const size_t old = static_cast<size_t>(3) * run.count;
      RecordArray::removeAt(&path, path.size() >= old ? path.size() - old : 0, old);
      run.count = static_cast<uint16_t>((curve.size() - 1) / 3);
      path.insert(path.end(), curve.begin() + 1, curve.end());
      record->curvePoints.swap(curve);
    }
  }
  if (target == nullptr) return;
  size_t at = 0;
  for (const KwpPathSegment& r : runs) {
    const size_t need = r.kind == KwpPathSegment::kCurves ? static_cast<size_t>(3) * r.count : r.count;
    if (at + need > path.size()) break;
    if (r.kind == KwpPathSegment::kMove && need > 0) {
      target->moveTo(path[at + need - 1].x, path[at + need - 1].y);
    } else if (r.kind == KwpPathSegment::kLines) {
      for (size_t i = 0; i < need; ++i) target->lineTo(path[at + i].x, path[at + i].y);
    } else if (need > 0) {
      target->polyBezierTo(path.data() + at, static_cast<uint32_t>(need));
    }
    at += need;
  }
}
