// Pen and ink on the page: free drawing with the view's ink object (pens,
// highlighter, eraser and lasso), batched pen points of the host, the ink
// frame a finished stroke becomes, the eraser removing the ink frames its
// stroke meets, the lasso selecting the frames it encloses, and clearing
// ink from a page or the whole document.
#include <algorithm>
#include <functional>
#include <new>

#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/view/KwpInkContent.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/view/KwpViewHit_p.h"
#include "platform/BTrace.h"

namespace {

constexpr int32_t kFreeDrawMode = 15;
// The frame's change mark of a new frame (flags5 bit 2, KwpDoc's new marks).
constexpr uint8_t kNewFrameMark = 0x04;
// The stacking key a group of ink frames takes.
constexpr int32_t kInkGroupOrder = -99999;

bool isDrawing(const KwpInkContent* ink) {
  return ink != nullptr && (ink->m_nFlags & KwpInkContent::kActive) != 0 &&
         ink->m_nCurrentPoint >= 0;
}

// The record's extra words: the time of the sample (ms) and its pressure
// (0..255; 255 when the host gave none).
uint32_t timeOf(const KwpPointerState* rec) { return static_cast<uint32_t>(rec->extra1); }
int32_t pressureOf(const KwpPointerState* rec) { return std::clamp(rec->extra2, 0, 255); }

// A target the ink object can draw into: a painter on a bitmap.
KrPainter* usable(KrPainter* target) {
  return target != nullptr && target->m_pTarget != nullptr ? target : nullptr;
}

KwpInkContent* inkOf(KwpFrame* f) {
  return f != nullptr && f->m_nType == kKwpFrameInk ? static_cast<KwpInkContent*>(f->content())
                                                    : nullptr;
}

// A frame anchored in a line of a table cell's text.
bool anchoredInCell(const KwpFrame* f) {
  if (f->m_pCell != nullptr) return true;
  const KwpFrame* owner = f->m_pAnchorLine != nullptr ? f->m_pAnchorLine->ownerFrame() : nullptr;
  return owner != nullptr && owner->m_nType == kKwpFrameCell;
}

}  // namespace

// The lasso picks ink alone while bit 0 of the host's pen-drawing mode is
// set.
bool kwpview::InkSelection(const KwpDoc* doc) { return doc != nullptr && (doc->m_nPenDrawMode & 1) != 0; }

int32_t kwpview::ToolNumber(const KwpDoc* doc) { return doc != nullptr ? doc->m_pen.mode : 0; }

int32_t KwpView::startDrawingGesture(KrPainter* target, KwpPointerState* record) {
  if (record == nullptr || m_pDoc == nullptr || pointerMode < 2) return 0;
  if (ink == nullptr) {
    // The view's own ink object, kept across resets.
    try {
      ink = new KwpInkContent();
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  KwpPage* page =
      record->hitPage != nullptr
          ? record->hitPage
          : findPageAtPoint(record->pressPoint.x, record->pressPoint.y, false, nullptr, true);
  if (page == nullptr) return 0;
  record->hitPage = page;
  editPage = page;
  clearSelection();
  downPoint = dragAnchor = dragStart = dragPrev = dragCur = record->pressPoint;
  record->points.clear();
  record->points.push_back(record->pressPoint);
  record->rawPoints.clear();
  record->curvePoints.clear();
  record->pressures.clear();
  record->pathPoints.clear();
  record->segments.clear();
  prevPointerState = pointerState;
  pointerState = 9;
  redrawKind = 15;
  // The pen tool's stroke starts at the press.
  penStrokePoints.assign(1, record->pressPoint);
  penStepPoints.clear();
  if (pointerMode == kFreeDrawMode) eventCreatePenDrawForDragged(target, record);
  return 1;
}

int32_t KwpView::eventCreatePenDrawForDragged(KrPainter* target, KwpPointerState* record) {
  if (record == nullptr || m_pDoc == nullptr || ink == nullptr) return 0;
  const KrPoint at = record->currentPoint;
  KwpPage* page = findPageAtPoint(at.x, at.y, false, nullptr, true);
  if (page == nullptr || page != editPage) {
    if (!isDrawing(ink)) {
      // Off the stroke's page with no stroke going: a release ends what is
      // left at the last drag point.
      if (record->message != kKwpMsgMove && record->message != kKwpMsgPress) {
        ink->endStroke(dragCur.x, dragCur.y, timeOf(record), pressureOf(record));
      }
      redrawKind = 15;
      return page != nullptr ? 1 : 0;
    }
  }
  dragPrev = dragStart;
  dragCur = at;
  KwpDoc::PenSettings& pen = m_pDoc->m_pen;
  if (record->message == kKwpMsgPress) {
    if (page == nullptr) return 0;
    KrRect area(0, 0, page->getWidth(), page->getHeight());
    docToScreenRect(page, &area);
    ink->setMode(static_cast<uint8_t>(pen.mode));
    // The pen colour is 0x00BBGGRR; a highlighter always takes alpha 128.
    ink->setColorRef(pen.colour);
    if (pen.mode != KwpInkContent::kHighlighter) {
      ink->setColorRGBA(ink->m_nRed, ink->m_nGreen, ink->m_nBlue,
                        static_cast<uint8_t>(std::clamp(pen.alpha, 0, 255)));
    }
    ink->setWidth(pen.width);
    if (resX > 0) ink->m_nResolution = resX;
    const int32_t zoomPercent = std::max(1, zoom / 100);
    if (!ink->beginDraw(usable(target), zoomPercent)) {
      redrawKind = 15;
      return 1;
    }
    ink->setClipRect(&area);
    ink->beginStroke(at.x, at.y, timeOf(record), pressureOf(record));
    if (pen.mode == KwpInkContent::kEraser) eraseInkWithStroke(target, page);
    mirrorInkStroke(target);
    redrawKind = 15;
    return 1;
  }
  if (record->message == kKwpMsgMove) {
    if (ink->m_rawPoints.size() < static_cast<size_t>(kMaxHostStrokePoints)) {
      ink->addPoint(at.x, at.y, timeOf(record), pressureOf(record));
    }
    if (pen.mode == KwpInkContent::kEraser) eraseInkWithStroke(target, editPage);
    mirrorInkStroke(target);
    redrawKind = 15;
    return 1;
  }
  // The release.
  ink->endStroke(at.x, at.y, timeOf(record), pressureOf(record));
  mirrorInkStroke(target);
  if (pen.mode == KwpInkContent::kEraser) {
    eraseInkWithStroke(target, editPage);
    // What the eraser took goes from the second display too.
    if (redrawKind == 1) renderDualViewPage();
  } else if (pen.mode == KwpInkContent::kLasso && editPage != nullptr) {
    KrRect b;
    ink->bounds(&b);
    if (b.right - b.left < 3 && b.bottom - b.top < 3) {
      // A tap selects the floating object under it; while the lasso picks
      // ink the lasso rule below finds the ink under the tap.
      KrPoint p(b.left, b.top);
      screenToDocPoint(editPage, &p);
      KwpFrame* f = floatingObjectAt(editPage, p, false);
      if (f != nullptr && (!kwpview::InkSelection(m_pDoc) || f->m_nType == kKwpFrameTable)) {
        m_pDoc->m_selFrames.clear(false);
        m_pDoc->m_selFrames.append(f);
      }
    }
    lassoSelect(editPage, b);
    if (lassoLimitReached != 0) KwpPostCoreNotify(1);
    // Outside multi-selection, objects in line with the text leave a
    // selection of several, in ring order, until fewer than two remain.
    KwpObjRing& selection = m_pDoc->m_selFrames;
    if (!isMultiSelect()) {
      for (KwpObjNode* n = selection.firstNode(); n != nullptr && selection.getCount() > 1;) {
        KwpObjNode* next = selection.nextNode(n);
        if (n->item != nullptr && n->item->isInline()) selection.remove(n->item);
        n = next;
      }
    }
  }
  if (kwpview::InkSelection(m_pDoc)) {
    redrawKind = 1;
  } else if (redrawKind != 1) {
    redrawKind = 15;
  }
  return 1;
}

int32_t KwpView::finishFreeDrawing(KrPainter* target, KwpPointerState* record) {
  if (record == nullptr || m_pDoc == nullptr || ink == nullptr) return 0;
  eventCreatePenDrawForDragged(target, record);
  prevPointerState = pointerState;
  pointerState = 0;
  const int32_t tool = m_pDoc->m_pen.mode;
  if (tool == KwpInkContent::kEraser || tool == KwpInkContent::kLasso) {
    ink->endDraw();
    redrawKind = 1;
    return 0;
  }
  KwpFrame* frame = createInkFrame(editPage);
  ink->endDraw();
  if (frame == nullptr) {
    redrawKind = 1;
    return 0;
  }
  // The change mark of a new frame. The object eraser takes ink by its
  // type, and ink is no pen-tool drawing of the host's pen data; strokes on
  // a slide during its show are the show's, and no undo steps.
  if (showRunning()) frame->m_nPenFlags = static_cast<uint8_t>(frame->m_nPenFlags | KwpFrame::kPenShowStroke);
  frame->m_nFlags5 = static_cast<uint8_t>(frame->m_nFlags5 | kNewFrameMark);
  editPage->setImagesStale(true);
  frame->m_nCreationPage = editPage->m_nPageNumber;
  const int32_t topBefore = frame->m_rect.top;
  insertObjectFrame(editPage, frame, 0, 2, kKwpOrderAppend);
  if (frame->m_pAnchorLine == nullptr) {
    // A page without text keeps the frame at its first line, as before.
    frame->m_pAnchorLine = editPage->getFirstTextLine();
    frame->m_nAnchorIndex = 0;
  }
  if (KwpTableUndo::enabled() && !showRunning()) {
    // Undo takes the new frame out of the document again.
    KwpUndoTableAdded* r = KwpUndoTableAdded::capture(m_pDoc, frame);
    if (r == nullptr || !m_pDoc->m_undo.record(kKwpUndoTableAdded, r))
      m_pDoc->m_undo.resetUndoData();
  }
  m_pDoc->setModified(true);
  KrRect area = frame->m_rect;
  area.left -= 400, area.top -= 400, area.right += 400, area.bottom += 400;
  docToScreenRect(editPage, &area);
  m_pDoc->requestRedraw(&area, false);
  // The stroke is on the screen already: only the selection layer is drawn
  // again unless the insertion moved the frame.
  redrawKind = frame->m_rect.top == topBefore ? 18 : 1;
  return 1;
}

KwpFrame* KwpView::createInkFrame(KwpPage* page) {
  if (ink == nullptr || page == nullptr || m_pDoc == nullptr || ink->m_rawPoints.empty()) {
    return nullptr;
  }
  KrRect bounds;
  ink->bounds(&bounds);
  KrRect rect = bounds;
  screenToDocRect(page, &rect);
  if (rect.top > page->getHeight() || rect.bottom < 0) return nullptr;
  KwpFrame* frame = nullptr;
  try {
    frame = m_pDoc->createFrame(kKwpFrameInk);
    frame->setContent(frame->createContent(kKwpFrameInk));
  } catch (const std::bad_alloc&) {
    delete frame;
    return nullptr;
  }
  KwpInkContent* content = inkOf(frame);
  if (content == nullptr || !ink->commitStroke(rect) || !content->copyFrom(*ink, true)) {
    delete frame;
    return nullptr;
  }
  frame->m_rect = rect;
  frame->m_nCreationPage = page->m_nPageNumber;
  frame->m_nFlags1 = static_cast<uint8_t>(frame->m_nFlags1 & ~0x03);
  return frame;
}

bool KwpView::addInkPoints(const int32_t* xs, const int32_t* ys, const int32_t* pressures,
                           const int32_t* times, int32_t count) {
  if (ink == nullptr || !isDrawing(ink)) return false;
  if (count < 1 || xs == nullptr || ys == nullptr) {
    redrawKind = 15;
    return true;
  }
  uint32_t last = ink->m_times.empty() ? 0 : ink->m_times.back();
  for (int32_t i = 0; i < count; ++i) {
    if (ink->m_rawPoints.size() >= static_cast<size_t>(kMaxHostStrokePoints)) break;
    dragCur = KrPoint(xs[i], ys[i]);
    const uint32_t t = times != nullptr ? static_cast<uint32_t>(times[i]) : last + 10;
    last = t;
    ink->addPoint(xs[i], ys[i], t, pressures != nullptr ? std::clamp(pressures[i], 0, 255) : 255);
  }
  mirrorInkStroke(nullptr);
  redrawKind = 15;
  return true;
}

void KwpView::eraseInkWithStroke(KrPainter* target, KwpPage* page) {
  if (ink == nullptr || ink->m_nMode != KwpInkContent::kEraser || page == nullptr ||
      m_pDoc == nullptr || usable(target) == nullptr) {
    return;
  }
  const PenRegion* region = ink->m_pRegion;
  if (region == nullptr || region->isEmpty()) return;
  const KwpInkContent::PixelScale scale{resX, resY, zoom};
  KwpFrameList& list = m_pDoc->m_floatFrames;
  for (KwpFrame* f = list.first(); f != nullptr;) {
    KwpFrame* next = list.next(f);
    KwpInkContent* content = inkOf(f);
    if (content != nullptr && f->getPage() == page) {
      KrRect screen = f->m_rect;
      docToScreenRect(page, &screen);
      if (content->prepareAt(scale, f->m_rect) && content->regionHit(region, screen)) {
        m_pDoc->m_selFrames.remove(f);
        m_pDoc->m_caret.forgetFrame(f);
        // Its anchor character leaves the text with it.
        f->releaseAnchor();
        list.remove(f);
        m_pDoc->setModified(true);
        redrawKind = 1;
      }
    }
    f = next;
  }
}

int32_t KwpView::clearInkOnPage() {
  if (m_pDoc == nullptr) return 1;
  if (caret != nullptr) caret->setMode(kKwpCaretNone);
  KwpPage* page = m_pDoc->getPageAt(currentPage);
  KwpFrameList& list = m_pDoc->m_floatFrames;
  for (KwpFrame* f = list.first(); f != nullptr;) {
    KwpFrame* next = list.next(f);
    if (f->m_nType == kKwpFrameInk && page != nullptr && f->getPage() == page) {
      m_pDoc->m_selFrames.remove(f);
      m_pDoc->m_caret.forgetFrame(f);
      f->releaseAnchor();
      list.remove(f);
    }
    f = next;
  }
  m_pDoc->requestRedraw(nullptr, false);
  return 1;
}

int32_t KwpView::deleteAllInk() {
  return removeFloatingFrames([](const KwpFrame* f) { return f->m_nType == kKwpFrameInk; });
}

namespace {

// The object character of an inline frame in its anchor line, searched from
// the line's end; -1 when the line holds none.
int32_t inlineAnchorIndex(const KwpFrame* f) {
  const KwpLine* l = f->m_pAnchorLine;
  if (l == nullptr || l->cells() == nullptr) return -1;
  for (int32_t i = l->getCount() - 1; i >= 0; --i) {
    const KwpChar* c = l->getAt(i);
    if (c != nullptr && c->getKind() == kKwpCharObject && c->code == static_cast<uint16_t>(f->m_nId)) return i;
  }
  return -1;
}

}  // namespace

int32_t KwpView::removeFloatingFrames(const std::function<bool(const KwpFrame*)>& which) {
  if (m_pDoc == nullptr) return 0;
  int32_t removed = 0;
  KwpFrameList& list = m_pDoc->m_floatFrames;
  for (KwpFrame* f = list.first(); f != nullptr;) {
    KwpFrame* next = list.next(f);
    if (which(f)) {
      m_pDoc->m_selFrames.remove(f);
      m_pDoc->m_caret.forgetFrame(f);
      // In word-processor text an inline frame is a character of its line:
      // it goes with that character, and the line is laid out again.
      const int32_t at = m_pDoc->m_nViewKind == 1 && f->isInline() ? inlineAnchorIndex(f) : -1;
      KwpLine* line = at >= 0 ? f->m_pAnchorLine : nullptr;
      if (line != nullptr && KwpLayout::deleteRange(m_pDoc, line, line, at, at + 1, false) != 0) {
        KwpCaret& c = m_pDoc->m_caret;
        if (c.caretLine == line && c.caretOffset > at) --c.caretOffset;
        KwpLayout::relayoutEdit(m_pDoc, line->prevInFlow() != nullptr ? line->prevInFlow() : line, line, 2, 2, 0);
      } else {
        // A floating frame's anchor character goes with it.
        f->releaseAnchor();
        list.remove(f);
      }
      ++removed;
    }
    f = next;
  }
  if (removed > 0) {
    m_pDoc->setModified(true);
    m_pDoc->requestRedraw(nullptr, false);
    redrawKind = 1;
  }
  return removed;
}

void KwpView::lassoSelect(KwpPage* page, const KrRect& bounds) {
  lassoLimitReached = 0;
  if (ink == nullptr || ink->m_pRegion == nullptr) return;
  lassoSelectIn(page, *ink->m_pRegion, bounds);
}

int32_t KwpView::lassoSelectRegion(KwpPage* page, const PenRegion& region) {
  const krskia::SkiaIRect& b = region.region().getBounds();
  return lassoSelectIn(page, region, KrRect(b.left, b.top, b.right, b.bottom));
}

int32_t KwpView::lassoSelectIn(KwpPage* page, const PenRegion& region, const KrRect& bounds) {
  lassoLimitReached = 0;
  if (page == nullptr || m_pDoc == nullptr) return 0;
  const krskia::SkiaRegion& lasso = region.region();
  const bool inkOnly = kwpview::InkSelection(m_pDoc);
  // A tap leaves no region; the ink under its corner is still found.
  if (lasso.isEmpty() && !inkOnly) return 0;
  KwpObjRing& selection = m_pDoc->m_selFrames;
  KwpFrameList& list = m_pDoc->m_floatFrames;
  const krskia::SkiaIRect lassoBox = krskia::SkiaIRect::make(bounds.left, bounds.top, bounds.right + 1,
                                                             bounds.bottom + 1);
  int32_t selected = 0;
  const int32_t format = KrGetFileFormat();
  const bool wordFormat = format == 3 || format == 15;
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
    if (f->getPage() != page) continue;
    const uint8_t t = f->m_nType;
    KrRect r = f->m_rect;
    docToScreenRect(page, &r);
    const int32_t l = std::min(r.left, r.right), rt = std::max(r.left, r.right);
    const int32_t tp = std::min(r.top, r.bottom), bt = std::max(r.top, r.bottom);
    const krskia::SkiaIRect box = krskia::SkiaIRect::make(l, tp, rt + 1, bt + 1);
    bool take = false;
    if (inkOnly) {
      // Ink alone: what the lasso meets, what holds the lasso's corner (a
      // tap), and a straight stroke (no width or no height) its bounds meet.
      if (t != kKwpFrameInk) continue;
      const bool flat = l == rt || tp == bt;
      take = lasso.intersects(box) ||
             (bounds.left >= l && bounds.left <= rt && bounds.top >= tp && bounds.top <= bt) ||
             (flat && box.left <= lassoBox.right && lassoBox.left <= box.right && box.top <= lassoBox.bottom &&
              lassoBox.top <= box.bottom);
    } else {
      // Notes, headers, footers and ink are not lasso targets, nor the
      // cells' own text frames.
      if (t == kKwpFrameNotes || t == kKwpFrameHeader || t == kKwpFrameFooter || t == kKwpFrameInk ||
          t == kKwpFrameCell) {
        continue;
      }
      // In Word files tables, and what is anchored in a table's cell, stay
      // with the text; on a slide a table is an object like any other.
      if (wordFormat && (t == kKwpFrameTable || anchoredInCell(f))) continue;
      if (selection.getCount() > 1 && f->isInline()) break;
      // At most ten objects; ink taken together has no limit.
      if (selection.getCount() > 9) {
        lassoLimitReached = 1;
        break;
      }
      take = lasso.intersects(box);
    }
    if (!take || selection.findNode(f) != nullptr) continue;
    selection.append(f);
    ++selected;
  }
  // Ink taken together becomes one group, selected in its place.
  if (inkOnly && selection.getCount() > 1) {
    if (selection.groupSelection(m_pDoc, kInkGroupOrder)) {
      if (KwpFrame* g = selection.firstItem()) g->m_nGroupMarker = 1;
      m_pDoc->setModified(true);
      // The strokes' undo steps name frames that are now the group's: they
      // go, so that no undo takes a stroke out of the group's list.
      if (m_pDoc->m_undo.canUndo() || m_pDoc->m_undo.canRedo()) m_pDoc->m_undo.resetUndoData();
    }
  }
  if (selected > 0) redrawKind = 1;
  return selected;
}

int32_t KwpView::removePenFrames(uint8_t mask, const KwpPage* page) {
  if (mask == 0) return 0;
  return removeFloatingFrames([mask, page](const KwpFrame* f) {
    return (f->m_nPenFlags & mask) != 0 && (page == nullptr || f->storedPage() == page);
  });
}

int32_t KwpView::clearPenFlags(uint8_t mask) {
  if (m_pDoc == nullptr) return 0;
  int32_t cleared = 0;
  const KwpFrameList& list = m_pDoc->m_floatFrames;
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
    if ((f->m_nPenFlags & mask) == 0) continue;
    f->m_nPenFlags = static_cast<uint8_t>(f->m_nPenFlags & ~mask);
    ++cleared;
  }
  return cleared;
}

void KwpView::markInkPages() {
  if (m_pDoc == nullptr) return;
  KwpFrameList& list = m_pDoc->m_floatFrames;
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
    if (f->m_nType != kKwpFrameInk || f->getPage() == nullptr) continue;
    BTrace("%s[%d] pFrame->getPage()->getPageNum() = %d", __func__, __LINE__, f->getPage()->m_nPageNumber);
    f->markPageForRepaint();
  }
}
