// Frames the pointer makes or places: lines, boxes and ellipses dragged out
// with a drawing tool, and the cascade of a pasted frame over the frames of
// its page.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "common/geometry/KrRect.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpWrap.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpRectShape.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/caret/KwpView.h"

namespace {

constexpr int32_t kPasteStep = 255;  // twips
constexpr int32_t kMinDrawnSide = 50;  // twips
constexpr int32_t kTapBox = 1440;      // a tap in a presentation: one inch
constexpr int32_t kPresentationDoc = 3;

// The rectangle the two points span, normalised; a tap in a presentation
// becomes the one-inch box from the tap point.
KrRect spanned(const KwpDoc* doc, const KrPoint& a, const KrPoint& b) {
  if (a.x == b.x && a.y == b.y && doc->m_nDocType == kPresentationDoc) {
    return KrRect(a.x, a.y, a.x + kTapBox, a.y + kTapBox);
  }
  return KrRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

void raiseToMinimum(KrRect* r) {
  if (r->right - r->left < kMinDrawnSide) r->right = r->left + kMinDrawnSide;
  if (r->bottom - r->top < kMinDrawnSide) r->bottom = r->top + kMinDrawnSide;
}

// A frame of the type with its content, placed on the page at r.
KwpFrame* newShapeFrame(KwpDoc* doc, KwpPage* page, uint8_t type, const KrRect& r) {
  KwpFrame* frame = nullptr;
  try {
    frame = doc->createFrame(type);
    frame->setContent(frame->createContent(type));
  } catch (const std::bad_alloc&) {
    delete frame;
    return nullptr;
  }
  if (frame->content() == nullptr) {
    delete frame;
    return nullptr;
  }
  frame->setPage(page, 0);
  frame->setRect(r.left, r.top, r.right, r.bottom, true);
  frame->m_nCreationPage = page->m_nPageNumber;
  // The drawing takes the document's line and fill defaults.
  if (KrShapeFormat* format = frame->getShapeFormat()) {
    format->m_line = doc->m_drawDefaults.m_line;
    format->setFill(doc->m_drawDefaults.m_fill);
  }
  return frame;
}

constexpr int32_t kXorMix = 7;
constexpr uint32_t kBandColour = 0x0000FF;

// One band in exclusive-or: a box outline or a line from a to b.
void drawBand(KrPainter* painter, const KrPoint& a, const KrPoint& b, bool box) {
  KrPen pen(1, 2, kBandColour);
  const int32_t mix = painter->setMixMode(kXorMix);
  // Smoothed edges would not cancel when the band is drawn again.
  const bool smooth = painter->setAntiAlias(false);
  KrPen* previous = painter->selectPen(&pen);
  painter->moveTo(a.x, a.y);
  if (box) {
    painter->lineTo(b.x, a.y);
    painter->lineTo(b.x, b.y);
    painter->lineTo(a.x, b.y);
    painter->lineTo(a.x, a.y);
  } else {
    painter->lineTo(b.x, b.y);
  }
  painter->selectPen(previous);
  painter->setAntiAlias(smooth);
  painter->setMixMode(mix);
}

}  // namespace

void KwpView::placePastedFrame(KwpFrame* frame) {
  if (m_pDoc == nullptr || frame == nullptr) return;
  KwpPage* page = frame->getPage();
  KwpFrameList* list = page != nullptr ? page->getFloatingRing() : &m_pDoc->m_floatFrames;
  if (list == nullptr) return;
  KrRect c = frame->m_rect;
  bool moved = false;
  // The frame moves one way only, so each other frame can stop it twice at
  // most (its top-left, its centre): the walk ends.
  const int32_t limit = 2 * list->getCount() + 1;
  for (int32_t steps = 0; steps < limit; ++steps) {
    bool clash = false;
    for (KwpFrame* o = list->last(); o != nullptr && !clash; o = list->prev(o)) {
      if (o == frame || o->getPage() != page) continue;
      const KrRect& r = o->m_rect;
      const KrPoint a = r.center(), b = c.center();
      clash = (r.left == c.left && r.top == c.top) || (a.x == b.x && a.y == b.y);
    }
    if (!clash) break;
    c.offset(kPasteStep, kPasteStep);
    moved = true;
  }
  if (!moved) return;
  if (page != nullptr) {
    const int32_t w = page->getWidth(), h = page->getHeight();
    if (c.right >= w) c.offset(w - c.right, 0);
    if (c.bottom >= h) c.offset(0, h - c.bottom);
  }
  frame->setRect(c.left, c.top, c.right, c.bottom, true);
}

KwpFrame* KwpView::createLine(KwpPage* page, const KrPoint* points, int32_t count) {
  if (m_pDoc == nullptr || page == nullptr || points == nullptr || count < 2) return nullptr;
  KrPoint a = points[0], b = points[1];
  if (a.x == b.x && a.y == b.y && m_pDoc->m_nDocType == kPresentationDoc) {
    b = KrPoint(a.x + kTapBox, a.y + kTapBox);
  }
  const KrRect r = spanned(m_pDoc, a, b);
  KwpFrame* frame = newShapeFrame(m_pDoc, page, kKwpFrameLine, r);
  if (frame == nullptr) return nullptr;
  auto* line = static_cast<KwpLineShape*>(KrDrawShape::ofFrame(frame));
  if (line == nullptr) {
    delete frame;
    return nullptr;
  }
  // The ends keep their direction, local to the frame's top-left.
  line->setPoints(KrPoint(a.x - r.left, a.y - r.top), KrPoint(b.x - r.left, b.y - r.top));
  return frame;
}

KwpFrame* KwpView::createBoxShape(KwpPage* page, const KrPoint* points, int32_t count,
                                  bool minimumSize) {
  if (m_pDoc == nullptr || page == nullptr || points == nullptr || count < 2) return nullptr;
  KrRect r = spanned(m_pDoc, points[0], points[1]);
  if (minimumSize) raiseToMinimum(&r);
  return newShapeFrame(m_pDoc, page, kKwpFrameRect, r);
}

KwpFrame* KwpView::createKindShape(KwpPage* page, const KrPoint* points, int32_t count) {
  if (m_pDoc == nullptr || page == nullptr || points == nullptr || count < 2) return nullptr;
  KrRect r = spanned(m_pDoc, points[0], points[1]);
  raiseToMinimum(&r);
  KwpFrame* frame = newShapeFrame(m_pDoc, page, kKwpFrameRect, r);
  if (frame == nullptr) return nullptr;
  if (auto* box = dynamic_cast<KwpRectShape*>(KrDrawShape::ofFrame(frame))) box->m_nShapeKind = currentShapeKind;
  return frame;
}

KwpFrame* KwpView::createShape7(KwpPage* page, const KrPoint* points, int32_t count) {
  if (m_pDoc == nullptr || page == nullptr || points == nullptr || count < 2) return nullptr;
  KrRect r = spanned(m_pDoc, points[0], points[1]);
  raiseToMinimum(&r);
  return newShapeFrame(m_pDoc, page, kKwpFrameEllipse, r);
}

void KwpView::commitDrawnFrame(KwpPage* page, KwpFrame* frame, bool drawingTool) {
  m_pDoc->m_floatFrames.insertByOrder(frame, kKwpOrderAppend);
  frame->setPage(page, 0);
  frame->m_pAnchorLine = page->getFirstTextLine();
  frame->m_nAnchorIndex = 0;
  // Drawing with the CorvaPen keeps its shapes out of the undo history.
  const bool penDrawMode = drawingTool && m_pDoc->m_nPenDrawMode != 0;
  if (KwpTableUndo::enabled() && !penDrawMode) {
    // Undo takes the new frame out of the document again.
    KwpUndoTableAdded* r = KwpUndoTableAdded::capture(m_pDoc, frame);
    if (r == nullptr || !m_pDoc->m_undo.record(kKwpUndoTableAdded, r)) m_pDoc->m_undo.resetUndoData();
  }
  m_pDoc->setModified(true);
  m_pDoc->m_selFrames.clear(false);
  m_pDoc->m_selFrames.append(frame);
  const KrRect placed = frame->m_rect;
  // A new frame the text wraps round makes the text flow round it now.
  if (KwpLayout::frameWrapMode(frame) != 0) {
    KwpLayout::markAnchorTextPending(m_pDoc, &m_pDoc->m_selFrames);
    KwpLayout::relayoutForObjects(m_pDoc, &m_pDoc->m_selFrames);
  }
  m_pDoc->requestRedraw(nullptr, false);
  redrawKind = 1;
  if (!drawingTool) return;
  if (penDrawMode) {
    redrawPending = 0;
  } else if (frame->m_rect == placed) {
    // The document repaints the new shape; the view itself has nothing
    // more to draw unless the layout moved it.
    redrawKind = 18;
  }
}

int32_t KwpView::startShapeDrawing(int32_t x, int32_t y) {
  KwpPointerState& rec = pointerRecord;
  KwpPage* page = findPageAtPoint(x, y, false, nullptr, true);
  if (page == nullptr || m_pDoc == nullptr) return 0;
  clearSelection();
  rec.hitPage = page;
  editPage = page;
  rec.points.clear();
  rec.points.push_back(KrPoint(x, y));
  bandDrawn = 0;
  prevPointerState = pointerState;
  pointerState = 9;
  return 1;
}

int32_t KwpView::finishShapeDrawing(int32_t x, int32_t y) {
  KwpPointerState& rec = pointerRecord;
  const int32_t mode = pointerMode;
  prevPointerState = pointerState;
  pointerState = 0;
  pointerMode = 0;
  bandDrawn = 0;  // the repaint after the release takes the band away
  KwpPage* page = rec.hitPage;
  if (m_pDoc == nullptr || page == nullptr || rec.points.empty() || !isTwoPointTool(mode)) return 0;
  KrPoint ends[2] = {rec.points.front(), KrPoint(x, y)};
  rec.points.clear();
  // A line or a connector needs two distinct ends.
  if ((mode == 4 || mode == 10) && ends[0].x == ends[1].x && ends[0].y == ends[1].y) return 0;
  // A drag past the page's edge stops at the edge.
  for (KrPoint& p : ends) {
    screenToDocPoint(page, &p);
    p.x = std::clamp(p.x, 0, std::max(0, page->getWidth()));
    p.y = std::clamp(p.y, 0, std::max(0, page->getHeight()));
  }
  KwpFrame* frame = nullptr;
  switch (mode) {
    case 2: frame = createTextFrame(page, KrRect(ends[0].x, ends[0].y, ends[1].x, ends[1].y), false); break;
    case 3: frame = createShapeFrame(page, ends, 2, currentShapeKind, true); break;
    case 4: frame = createLine(page, ends, 2); break;
    case 5:
    case 6: frame = createBoxShape(page, ends, 2, true); break;
    case 10: frame = createConnector(page, ends, 2); break;
    default: frame = createShape7(page, ends, 2); break;
  }
  if (frame == nullptr) return 0;
  commitDrawnFrame(page, frame, true);
  if (mode == 2) {
    // The new box takes the typing: its text laid out, the caret at its start.
    if (KwpLinkedText* text = frame->linkedText()) {
      if (KwpLine* first = text->first()) KwpLayout::relayoutFrom(m_pDoc, first);
    }
    enterEditMode(false);
    if (caret != nullptr) caret->setFrameStart(frame, true);
  }
  return 1;
}

namespace {

// The rubber band of a click tool: a thin black line from the last point
// taken to the pointer.
void clickBand(KrPainter* painter, const KrPoint& a, const KrPoint& b) {
  if (painter == nullptr) return;
  KrPen pen(2, 1, 0x000000);
  KrPen* previous = painter->selectPen(&pen);
  painter->moveTo(a.x, a.y);
  painter->lineTo(b.x, b.y);
  painter->selectPen(previous);
}

}  // namespace

int32_t KwpView::clickToolRelease(KrPainter* target, int32_t x, int32_t y) {
  KwpPointerState& rec = pointerRecord;
  const int32_t mode = pointerMode;
  if (m_pDoc == nullptr || pointerState != 9 || !isClickTool(mode) || rec.points.empty()) return 0;
  const KrPoint p(x, y);
  const KrPoint last = rec.points.back();
  const bool atLast = last.x == p.x && last.y == p.y;
  bool complete = false;
  if (mode == 12) {
    if (rec.points.size() < 3 && !atLast) rec.points.push_back(p);
    complete = rec.points.size() == 3;
  } else if (rec.points.size() > 1 && atLast) {
    complete = true;
  } else if (rec.points.size() < static_cast<size_t>(kMaxFreeformPoints)) {
    rec.points.push_back(p);
  }
  if (!complete) {
    if (rec.points.size() >= 2) clickBand(target, rec.points[rec.points.size() - 2], p);
    redrawKind = 18;
    return 0;
  }
  prevPointerState = pointerState;
  pointerState = 0;
  pointerMode = 0;
  KwpPage* page = rec.hitPage;
  std::vector<KrPoint> pts;
  pts.swap(rec.points);
  if (page == nullptr) return 0;
  for (KrPoint& q : pts) screenToDocPoint(page, &q);
  std::vector<KrPoint> distinct;
  for (const KrPoint& q : pts) {
    if (distinct.empty() || distinct.back().x != q.x || distinct.back().y != q.y) distinct.push_back(q);
  }
  const int32_t n = static_cast<int32_t>(distinct.size());
  KwpFrame* frame = nullptr;
  if (mode == 12) {
    frame = createArc(page, distinct.data(), n);
  } else if (n == 2) {
    frame = createLine(page, distinct.data(), 2);
  } else {
    frame = createFreeform(page, distinct.data(), n, mode == 11, false);
  }
  redrawKind = 1;
  if (frame == nullptr) return 0;
  // The polyline tools draw with the pen: its colour and width, and the
  // shape is a new pen drawing, as the pen tool's strokes are (the object
  // eraser takes it, the host hears of new pen data).
  if (mode != 12) {
    if (KrShapeFormat* format = frame->getShapeFormat()) {
      format->m_line.m_crColor = m_pDoc->m_pen.colour & 0x00FFFFFFu;
      format->m_line.m_nWidth = std::max(m_pDoc->m_pen.width, 1);
    }
    frame->m_nPenFlags = static_cast<uint8_t>(KwpFrame::kPenNew | KwpFrame::kPenDrawing |
                                              (showRunning() ? KwpFrame::kPenShowStroke : 0));
  }
  commitDrawnFrame(page, frame, true);
  return 1;
}

uint32_t KwpView::penColorFromIndex(int32_t index) {
  static const uint32_t kPresetColours[] = {0x4D50C0, 0x0005DC, 0x0073D4, 0x009BA9, 0x00A594, 0x009368,
                                            0xB6A157, 0xC49000, 0xB0815B, 0xA26480, 0x6E6E6E};
  constexpr int32_t kPerColour = 6;
  constexpr int32_t kPresets = kPerColour * static_cast<int32_t>(sizeof kPresetColours / sizeof kPresetColours[0]);
  if (index < 1 || index > kPresets) return 0;
  return kPresetColours[(index - 1) / kPerColour];
}

namespace {

int32_t bandStep(KwpView* view, KrPainter* painter, KwpPointerState* record, bool box) {
  if (painter == nullptr || record == nullptr || record->points.empty()) return 0;
  if (view->bandDrawn != 0) drawBand(painter, view->bandLastStart, view->bandLastEnd, box);
  const KrPoint anchor = record->points.front();
  view->bandDrawn = 1;
  drawBand(painter, anchor, record->currentPoint, box);
  view->bandLastStart = anchor;
  view->bandLastEnd = record->currentPoint;
  if (box) {
    if (record->points.size() < 2) {
      record->points.push_back(record->currentPoint);
    } else {
      record->points[1] = record->currentPoint;
    }
  }
  view->redrawKind = 18;
  return 1;
}

}  // namespace

int32_t KwpView::rubberBandRect(KrPainter* painter, KwpPointerState* record) {
  return bandStep(this, painter, record, true);
}

int32_t KwpView::rubberBandLine(KrPainter* painter, KwpPointerState* record) {
  return bandStep(this, painter, record, false);
}
