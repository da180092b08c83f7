// View operations that the viewer runs for host commands and queries: the
// zoom about a point (a pinch), stepping onto an inline object before a
// deletion, the object under a point, and the bookmark commands.
#include <algorithm>
#include <cstdint>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpHyperlinkList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/view/KwpViewerScroll.h"
#include "graphics/shape/KrColorTransform.h"
#include "kwp/model/frames/KwpObjNode.h"

namespace {

// Upper bound on loop steps in stepOntoInlineObject, 1,048,576. A move to another line and a
// skipped character each cost one step, and running out gives the same 0 as finding nothing.
constexpr int32_t kMaxWalk = 1 << 20;

}  // namespace

// Rescrolls so that one canvas point keeps its screen place while the zoom changes. The reference
// is chosen in this order: the given point if it lies in the client area, a selected object on
// screen, the insertion caret on screen, then the middle of the client area. Equal or non-positive
// zooms leave everything as it was.
void KwpView::zoomAroundPoint(KwpViewerScroll* viewer, int32_t oldZoom, int32_t newZoom,
                              const KrPoint& point, int32_t fitWidthZoom) {
  if (viewer == nullptr || oldZoom == newZoom || oldZoom <= 0 || newZoom <= 0) return;
  const KrRect client = getClientRect();
  KrPoint anchor = point;
  // The right and bottom edges are exclusive. A caller with no point of its own can pass one
  // outside the client area, which selects the fallbacks below.
  bool haveAnchor = point.x >= client.left && point.x < client.right && point.y >= client.top &&
                    point.y < client.bottom;
  const int32_t oldScaleX = saturatedScale(resX, oldZoom), oldScaleY = saturatedScale(resY, oldZoom);
  const int32_t newScaleX = saturatedScale(resX, newZoom), newScaleY = saturatedScale(resY, newZoom);
  // The canvas point (twips) under the screen point at the old zoom.
  const int64_t canvasScrollX = toTwips(viewer->scrollX, oldScaleX);
  const int64_t canvasScrollY = toTwips(viewer->scrollY, oldScaleY);
  // Without a point of its own, a selected object on screen is centred at
  // the new zoom (or starts at the client's top-left edge where it does not
  // fit): the scroll comes from the object, not from an anchor.
  bool fromObject = false;
  int64_t sx = 0, sy = 0;
  KwpFrame* selected = m_pDoc != nullptr ? m_pDoc->m_selFrames.firstItem() : nullptr;
  if (!haveAnchor && selected != nullptr && selected->getPage() != nullptr) {
    KrRect r = selected->m_rect;
    r.normalize();
    // docToScreenRect converts in place, so it works on a copy: r must stay in document units for
    // the size at the new scale.
    KrRect onScreen = r;
    docToScreenRect(selected->getPage(), &onScreen);
    if (onScreen.left < client.right && onScreen.right > client.left && onScreen.top < client.bottom &&
        onScreen.bottom > client.top) {
      const int64_t w = toPixels(static_cast<int64_t>(r.right) - r.left, newScaleX);
      const int64_t h = toPixels(static_cast<int64_t>(r.bottom) - r.top, newScaleY);
      const int64_t cw = client.right - client.left, ch = client.bottom - client.top;
      // With a client 1000 pixels wide, an object 400 wide gets offset 301, and one 1200 wide gets
      // 0 so that its left edge stays visible.
      const int64_t offX = w <= cw ? (cw - w) / 2 + 1 : 0;
      const int64_t offY = h <= ch ? (ch - h) / 2 + 1 : 0;
      // The object's canvas place (twips), read at the old zoom.
      const int64_t objX = canvasScrollX + toTwips(onScreen.left - client.left, oldScaleX);
      const int64_t objY = canvasScrollY + toTwips(onScreen.top - client.top, oldScaleY);
      sx = static_cast<int64_t>(toPixels(objX, newScaleX)) - offX;
      sy = static_cast<int64_t>(toPixels(objY, newScaleY)) - offY;
      fromObject = true;
    }
  }
  if (!haveAnchor && !fromObject && caret != nullptr && caret->mode == kKwpCaretInsert) {
    // The caret's screen position at the old zoom.
    caret->computeCaretRect();
    const KrPoint c(caret->caretX, caret->caretY);
    if (c.x >= client.left && c.x < client.right && c.y >= client.top && c.y < client.bottom) {
      anchor = c;
      haveAnchor = true;
    }
  }
  if (!fromObject) {
    if (!haveAnchor) {
      anchor = KrPoint((client.right - client.left) / 2 + 1, (client.bottom - client.top) / 2 + 1);
    }
    const int64_t docX = canvasScrollX + toTwips(anchor.x - client.left, oldScaleX);
    const int64_t docY = canvasScrollY + toTwips(anchor.y - client.top, oldScaleY);
    // At the new zoom the same canvas point lands under the anchor again.
    sx = static_cast<int64_t>(toPixels(docX, newScaleX)) - (anchor.x - client.left);
    sy = static_cast<int64_t>(toPixels(docY, newScaleY)) - (anchor.y - client.top);
    // A reflowed text is as wide as the window: only its vertical place moves.
    if (getOption(15) == 1 || KwpLayoutDocState::reflow(m_pDoc)) sx = 0;
  }
  // Zooming out near the top or left edge can ask for a negative scroll, for example 25 - 50 =
  // -25. It becomes 0, and the anchor then drifts from its place.
  sx = std::max<int64_t>(sx, 0);
  sy = std::max<int64_t>(sy, 0);
  viewer->scrollX = static_cast<int32_t>(std::min<int64_t>(sx, INT32_MAX));
  viewer->scrollY = static_cast<int32_t>(std::min<int64_t>(sy, INT32_MAX));
  // The zoom is stored only now because the steps above measure the old screen state, and before
  // the scroll is set because the pixel values belong to the new scale.
  zoom = newZoom;
  setScrollPixels(viewer->scrollX, viewer->scrollY);
  if (newZoom != fitWidthZoom) clampScroll();
  // Read back from the view, as clamping may have changed the scroll; otherwise viewer and view
  // would disagree on the position.
  viewer->scrollX = toPixels(scrollX, newScaleX);
  viewer->scrollY = toPixels(scrollY, newScaleY);
}

// Looks from the insertion caret in the direction of the key, 46 forward or 8 backward, and
// selects the inline object met first. Any ordinary character in between ends the search with 0,
// leaving caret and selection untouched; 1 means the object is now selected.
int32_t KwpView::stepOntoInlineObject(int32_t key) {
  if (m_pDoc == nullptr || caret == nullptr || caret->mode != kKwpCaretInsert || caret->caretLine == nullptr) {
    return 0;
  }
  const bool forward = key == 46;
  if (!forward && key != 8) return 0;
  KwpLine* line = caret->caretLine;
  // The offset names the character after the caret: at offset 5, forward tests character 5 and
  // backward tests 4. Backward from offset 0 gives -1, which sends the loop to the previous line.
  int32_t i = forward ? caret->caretOffset : caret->caretOffset - 1;
  for (int32_t guard = 0; line != nullptr && guard < kMaxWalk; ++guard) {
    if (i < 0) {
      line = line->prevInFlow();
      if (line == nullptr) return 0;
      // An empty line yields -1 again, so the next pass simply moves one line further back.
      i = line->getCount() - 1;
      continue;
    }
    if (i >= line->getCount()) {
      line = line->nextInFlow();
      i = 0;
      continue;
    }
    const KwpChar* c = line->getAt(i);
    // Hyperlink characters with non-zero flags are stepped over, so an object just beyond one is
    // still found. With zero flags they stop the search like any other character.
    if (c->getKind() == kKwpCharHyperlink && c->getFlags() != 0) {
      i += forward ? 1 : -1;
      continue;
    }
    if (c->getKind() != kKwpCharObject) return 0;
    KwpFrame* f = m_pDoc->findFrameById(c->code);
    if (f == nullptr || !f->isInline()) return 0;
    // The old selection goes before the append, leaving the found frame as the only one selected.
    clearSelection();
    m_pDoc->m_selFrames.append(f);
    caret->setLine(line, i, kKwpCaretNone, false, false);
    // Set after setLine, which is passed kKwpCaretNone, so that the object mode is the one that
    // remains.
    caret->mode = kKwpCaretObjects;
    pointerMode = 0;
    return 1;
  }
  return 0;
}

namespace {

// The one selected object when it is a chart frame.
KwpChartFrame* soleSelectedChart(KwpDoc* doc) {
  if (doc == nullptr || doc->m_selFrames.getCount() != 1) return nullptr;
  KwpFrame* f = doc->m_selFrames.firstItem();
  // The type check is what makes the downcast valid.
  return f != nullptr && f->m_nType == kKwpFrameChart ? static_cast<KwpChartFrame*>(f) : nullptr;
}

}  // namespace

int32_t KwpView::getChartAxes(uint8_t* record) {
  KwpChartFrame* chart = soleSelectedChart(m_pDoc);
  return chart != nullptr && record != nullptr ? chart->getAxesInfo(record) : 0;
}

// The result 1 says only that a single chart was selected and out was given; it does not tell
// whether the chart could be read.
int32_t KwpView::getChartData(KrChartData* out) {
  KwpChartFrame* chart = soleSelectedChart(m_pDoc);
  if (chart == nullptr || out == nullptr) return 0;
  // A chart that cannot be read leaves the record cleared.
  chart->getChartData(out);
  return 1;
}

// Turns the selection of one text-bearing frame into an insertion caret at the start of its first
// line. It works only in view kind 3.
int32_t KwpView::enterSelectedText() {
  if (m_pDoc == nullptr || caret == nullptr || m_pDoc->m_nViewKind != 3) return 0;
  if (m_pDoc->m_selFrames.getCount() != 1) return 0;
  KwpFrame* f = m_pDoc->m_selFrames.firstItem();
  const uint8_t t = f != nullptr ? f->m_nType : 0;
  const bool text = t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell ||
                    t == kKwpFrameNotes || t == kKwpFrameHeader || t == kKwpFrameFooter;
  KwpLine* first = text ? KwpFrame::firstLine(f) : nullptr;
  // Leaving here, before clearSelection, keeps the frame selected when it has no line to enter.
  if (first == nullptr) return 0;
  clearSelection();
  caret->setLine(first, 0, kKwpCaretInsert, true, false);
  caret->caretShown = 1;
  pointerMode = 1;
  return 1;
}

// From an insertion caret inside a text box, moves the caret out to the line the box is anchored
// in. With no caret mode and pointer state 3 or 4 it enters edit mode instead.
int32_t KwpView::leaveTextBox() {
  if (m_pDoc == nullptr || caret == nullptr) return 0;
  if (caret->mode == kKwpCaretInsert) {
    KwpFrame* box = caret->currentFrame();
    if (box == nullptr || box->m_nType != kKwpFrameTextBox || box->m_pAnchorLine == nullptr) return 0;
    KwpLine* line = box->m_pAnchorLine;
    // For anchor index 4, an inline box puts the caret at offset 4 and any other box at 5. The
    // clamp keeps the offset valid if the anchor line is shorter than that.
    const int32_t at = std::clamp(box->m_nAnchorIndex + (box->isInline() ? 0 : 1), 0, line->getCount());
    caret->setLine(line, at, kKwpCaretInsert, true, false);
    caret->syncToView();
    scrollToCaret(line, at, 0, false);
    return 1;
  }
  if (caret->mode == kKwpCaretNone && (pointerState == 3 || pointerState == 4)) {
    enterEditMode(true);
    return 1;
  }
  return 0;
}

KwpFrame* KwpView::objectAt(int32_t x, int32_t y) {
  if (m_pDoc == nullptr) return nullptr;
  KwpPage* page = findPageAtPoint(x, y, true, nullptr, true);
  if (page == nullptr) {
    // With no page under the point, the page of the first selected object is used, or else that of
    // the frame holding the text selection.
    KwpFrame* first = m_pDoc->m_selFrames.firstItem();
    if (first != nullptr) {
      page = first->getPage();
    } else if (caret != nullptr && caret->mode == kKwpCaretText && caret->currentFrame() != nullptr) {
      page = caret->currentFrame()->getPage();
    }
  }
  if (page == nullptr) return nullptr;
  KrPoint p(x, y);
  screenToDocPoint(page, &p);
  KwpFrameList& list = m_pDoc->m_floatFrames;
  // Pen annotations (ink and pen-drawn frames) are thin strokes: while the
  // document has any, the point picks one within 52 pixels of its box.
  auto annotation = [](const KwpFrame* f) {
    return f->m_nType == kKwpFrameInk || (f->m_nPenFlags & KwpFrame::kPenDrawing) != 0;
  };
  bool annotated = false;
  // This scans the whole document, not just the page, and stops at the first annotation.
  for (KwpFrame* f = list.first(); f != nullptr && !annotated; f = list.next(f)) annotated = annotation(f);
  if (annotated) {
    // Converting 52 pixels at the current scale keeps the reach constant on screen; in twips it
    // shrinks as the view zooms in.
    const int64_t gx = toTwips(52, scaleX()), gy = toTwips(52, scaleY());
    for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
      if (f->getPage() != page || !annotation(f)) continue;
      const KrRect& r = f->m_rect;
      if (p.x >= r.left - gx && p.x <= r.right + gx && p.y >= r.top - gy && p.y <= r.bottom + gy) return f;
    }
    // While the document holds an annotation, other objects are not returned, even on a page
    // without annotations.
    return nullptr;
  }
  // Edges count as inside, and where frames overlap the earliest in list order wins.
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
    if (f->getPage() != page) continue;
    const KrRect& r = f->m_rect;
    if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return f;
  }
  return nullptr;
}

// ---- bookmarks ----

int32_t KwpView::addBookmark(const KrString& name) {
  if (m_pDoc == nullptr || caret == nullptr || name.length() == 0) return 0;
  if (caret->mode != kKwpCaretInsert && caret->mode != kKwpCaretText) return 0;
  KwpHyperlinkList& list = m_pDoc->m_linkStore.m_hyperlinks;
  // Names must be unique, since removeBookmark finds its record by name alone.
  if (list.findByTarget(name, nullptr) != nullptr) return 0;
  KwpTextPos start, end;
  if (caret->mode == kKwpCaretText && caret->anchorLine != nullptr) {
    // A selection may have been made backwards, so the ends are put in text order first.
    const bool anchorFirst = caret->isAnchorFirst();
    start.set(anchorFirst ? caret->anchorLine : caret->caretLine,
              anchorFirst ? caret->anchorOffset : caret->caretOffset);
    end.set(anchorFirst ? caret->caretLine : caret->anchorLine,
            anchorFirst ? caret->caretOffset : caret->anchorOffset);
    // The start marker pushes the rest of its line along by one. A selection from 3 to 9 on one
    // line therefore ends at 10; an end on another line does not shift.
    if (start.line == end.line) end.offset += 1;
  } else {
    start.set(caret->caretLine, caret->caretOffset);
    end.set(caret->caretLine, caret->caretOffset + 1);
  }
  if (start.line == nullptr || end.line == nullptr) return 0;
  KwpLinkRecord* r = list.add(name, start, end);
  if (r == nullptr) return 0;
  // The two markers of the bookmark go round the caret or the selection;
  // without them the record goes again, since nothing marks it in the text.
  if (r->id > 0xFFFF || list.insertLink(m_pDoc, r->id) == 0) {
    list.removeRecord(r);
    return 0;
  }
  // The start marker went in before the caret: the caret keeps its
  // character by taking the end offset.
  if (caret->caretLine == end.line) caret->caretOffset = end.offset;
  m_pDoc->setModified(true);
  return 1;
}

// Returns 0 without touching the pending flag when the jump fails. A redraw is requested here only
// if the current page changed.
int32_t KwpView::gotoBookmark(const KrString& name) {
  if (m_pDoc == nullptr) return 0;
  const int32_t before = currentPage;
  if (m_pDoc->m_linkStore.m_hyperlinks.gotoLink(m_pDoc, this, name) == 0) return 0;
  syncCurrentPageToCaret();
  if (currentPage != before) m_pDoc->requestRedraw(nullptr, false);
  m_pDoc->m_state[3] = static_cast<uint8_t>(m_pDoc->m_state[3] & ~0x01);  // no bookmark pending
  return 1;
}

int32_t KwpView::removeBookmark(const KrString& name) {
  if (m_pDoc == nullptr) return 0;
  KwpHyperlinkList& list = m_pDoc->m_linkStore.m_hyperlinks;
  KwpLinkRecord* r = list.findByTarget(name, nullptr);
  if (r == nullptr) return 0;
  KwpLine* first = m_pDoc->getFirstBodyLine();
  // The markers go first because their removal needs the id held in the record. If they cannot be
  // located, the record is still removed.
  if (list.locateMarkers(first, r)) list.removeLink(m_pDoc, r->id);
  list.removeRecord(r);
  m_pDoc->setModified(true);
  return 1;
}

// An unknown operation returns 0, the same as a command that failed.
int32_t KwpView::bookmarkCommand(int32_t operation, const KrString& name) {
  switch (operation) {
    case 0:
      return addBookmark(name);
    case 1:
      return gotoBookmark(name);
    case 2:
      return removeBookmark(name);
    default:
      return 0;
  }
}

// Derives three colours from the given colour, provided some selected object has a shape format.
// Without one it returns 0 and leaves the outputs unwritten.
int32_t KwpView::getShadeColors(bool bright, uint32_t colour, uint32_t* c1, uint32_t* c2,
                                uint32_t* c3) const {
  if (m_pDoc == nullptr || c1 == nullptr || c2 == nullptr || c3 == nullptr) return 0;
  const KwpObjRing& selected = m_pDoc->m_selFrames;
  int32_t answer = 0;
  for (KwpObjNode* n = selected.firstNode(); n != nullptr; n = selected.nextNode(n)) {
    if (n->item != nullptr && n->item->shapeFormat() != nullptr) {
      answer = ComputeShadeColors(colour, bright ? 1 : 2, c1, c2, c3) ? 1 : 0;
    }
    // Stopping at the last node ends the walk even where the ring would lead back to its start.
    if (n == selected.lastNode()) break;
  }
  return answer;
}
