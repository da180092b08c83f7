// View operations around tables and bookmarks: a table drawn as a rectangle
// with the pointer, the range of cells a table-drawing drag selects,
// bookmarks added at the selection and gone to, keeping the selection on
// screen after a screen-size change, re-flowing a page from a note
// reference, the page background shape and the wide-content test of the
// pan.
#include <algorithm>
#include <new>

#include "common/context/KrEngineContext.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/base/KwpHyperlinkList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpLinkStore.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/caret/KwpPointerState.h"
#include "kwp/model/caret/KwpView.h"

// ---- tables drawn with the pointer ----

KwpFrame* KwpView::insertDrawnTable(KwpPage* page, const KrRect& rect, int32_t style) {
  // Creates a table frame on the page, styles it, selects it, moves the caret into its first cell
  // and records the insertion. Returns null when there is no page or document, or when no table
  // could be made. The row and column counts come from the document's table selection, so a caller
  // sets them there beforehand, as finishTableDrawing does.
  if (page == nullptr || m_pDoc == nullptr) return nullptr;
  KwpTableSelection& sel = m_pDoc->m_tableSel;
  const int32_t id = m_pDoc->issueFrameId();
  // Counts below one are raised to one, so a table is asked for with at least a single cell even
  // when no size was ever set.
  KwpFrame* f = KwpTableSelection::createTableFrame(m_pDoc, page, id, rect, std::max(sel.m_nNextRows, 1),
                                                    std::max(sel.m_nNextColumns, 1));
  KwpTable* t = f != nullptr ? f->table() : nullptr;
  if (t == nullptr) return nullptr;
  // The caret is cleared only once the table exists, so a failed creation leaves the user's caret
  // and selection as they were.
  clearCaretIfAny();
  // A floating object of the page, anchored to the page's first text line.
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 & ~0x03);
  m_pDoc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  f->setPage(page, 0);
  KwpLine* anchor = page->getFirstTextLine();
  f->m_pAnchorLine = anchor;
  f->m_nAnchorIndex = 0;
  // A style outside 1 to 36 is ignored and the table keeps the look it was created with.
  if (style >= 1 && style <= 36) sel.applyTableStyle(t, style);
  KwpTable::scaleToRect(f, f->m_rect, false);
  sel.selectTable(t);
  // The new table is edited from its first cell.
  enterEditMode(false);
  if (KwpCell* first = t->firstCell()) sel.putCaretInCell(first);
  // The record is captured here, after styling and scaling, so it describes the finished table. If
  // it cannot be made or stored, the whole history is dropped, because older records would
  // otherwise be replayed over a document holding a table they know nothing of.
  if (KwpTableUndo::enabled()) {
    KwpUndoTableAdded* r = KwpUndoTableAdded::capture(m_pDoc, f);
    if (r == nullptr || !m_pDoc->m_undo.record(kKwpUndoTableAdded, r)) m_pDoc->m_undo.resetUndoData();
  }
  f->setViewBit3(true, true);
  if (caret != nullptr && caret->caretLine != nullptr) scrollToCaret(caret->caretLine, 0, 0, false);
  m_pDoc->setModified(true);
  m_pDoc->requestRedraw(nullptr, false);
  return f;
}

// Ends a drawing drag: turns its two screen points into a document rectangle and has
// insertDrawnTable fill it with a table of one cell in style 1. It returns 1 on every path, so the
// result does not tell whether a table was made.
int32_t KwpView::finishTableDrawing(KwpPage* page, const KrPoint& start, const KrPoint& end) {
  if (m_pDoc == nullptr || page == nullptr) return 1;
  KwpTableSelection& sel = m_pDoc->m_tableSel;
  sel.setView(this);
  sel.endBlock(true);
  sel.nextNumber();
  // These counts are what insertDrawnTable reads. Setting both to 1 stops a size left from an
  // earlier insertion from splitting the drawn rectangle.
  sel.m_nNextRows = 1;
  sel.m_nNextColumns = 1;
  KrPoint a = start, b = end;
  screenToDocPoint(page, &a);
  screenToDocPoint(page, &b);
  // The drag may run in any direction. From (500, 400) to (200, 100) in document units it gives
  // left 200, top 100, right 500, bottom 400.
  KrRect r(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  KwpFrame* f = insertDrawnTable(page, r, 1);
  if (f != nullptr) {
    KwpCell* first = f->table()->firstCell();
    // Only the first cell's frame has to be laid out again, since the drawn table has no other
    // cell. A table without a cell, or a cell without a frame, skips this but is still redrawn.
    if (KwpFrame* cf = first != nullptr ? first->m_pFrame : nullptr) {
      cf->setViewBit5(true);
      KwpLayout::relayoutLinkedFrames(m_pDoc, cf, false);
    }
    m_pDoc->redrawFrame(f);
  }
  // Drawing goes on: the next drag draws again rather than selecting
  // text in the new table.
  leaveEditMode();
  // State 3 is one of the two that startCellSelection accepts, so the next drag is taken up as
  // drawing again.
  prevPointerState = pointerState;
  pointerState = 3;
  return 1;
}

// ---- the cell range of a table-drawing drag ----

bool KwpView::startCellSelection(KwpPointerState* record) {
  // Begins the drag that cellRangeStep continues. It is refused, with nothing changed, unless the
  // pointer mode is 0, the pointer state is 3 or 4 and the press hit a page.
  if (pointerMode != 0 || (pointerState != 3 && pointerState != 4) || record == nullptr ||
      record->hitPage == nullptr || m_pDoc == nullptr) {
    return false;
  }
  KwpTableSelection& sel = m_pDoc->m_tableSel;
  sel.setView(this);
  KwpFrame* hit = record->hitFrame;
  if (hit != nullptr && hit->m_nType == kKwpFrameTable && hit->table() != nullptr) sel.selectTable(hit->table());
  // Every corner starts at the press point. cellRangeStep later reads corner 0 as the fixed start
  // of the drag, so it must be set before the first move arrives.
  for (KrPoint& corner : cellRangeCorners) corner = record->currentPoint;
  pressPoint = record->currentPoint;
  // The side carries the pointer state through the drag: state 3 gives 1, which lets the drag go
  // on outside a table, and state 4 gives 0, which does not.
  sel.cellRange().side = pointerState == 3 ? 1 : 0;
  return true;
}

// Handles one pointer message of the drag. A move extends the cell range from the fixed corner to
// the pointer; a press at the place of the last move hands the cell there to the table selection.
// Other messages change only the current page and the selection's view, and return true. False
// means the step was not taken.
bool KwpView::cellRangeStep(void* /*viewer*/, KwpFrame* /*target*/, int32_t /*keyState*/,
                            KwpPointerState* record) {
  if (record == nullptr || record->hitPage == nullptr || m_pDoc == nullptr) return false;
  KwpPage* page = record->hitPage;
  currentPage = page->m_nPageNumber;
  KwpTableSelection& sel = m_pDoc->m_tableSel;
  sel.setView(this);
  KwpTableSelection::CellRange& range = sel.cellRange();
  if (range.side > 1) return false;
  KwpFrame* hit = record->hitFrame;
  KwpTable* table = hit != nullptr && hit->m_nType == kKwpFrameTable ? hit->table() : nullptr;
  if (record->message == kKwpMsgMove) {
    pressPoint = record->currentPoint;
    if (table != nullptr) sel.selectTable(table);
    // Leaving the table keeps the range unless the drag started on the
    // start side.
    if (range.side == 0 && table == nullptr) return false;
    // A repeated move to the same point counts as handled but does no work, which spares the cell
    // search and the reselection.
    if (lastPoint.x == pressPoint.x && lastPoint.y == pressPoint.y) return true;
    range.ready = 0;
    // Corner 0 is kept in screen units between moves, so it is converted to document units again
    // at each step.
    range.start = cellRangeCorners[0];
    range.end = pressPoint;
    screenToDocPoint(page, &range.start);
    screenToDocPoint(page, &range.end);
    if (table != nullptr) {
      KwpCellAddr at;
      KwpCell* start = table->cellAtPoint(range.start.x, range.start.y, at);
      range.row = at.row;
      range.column = at.cell;
      range.startCell = start;
      // A drag that began outside this table finds no start cell, and the cell selection then
      // stays as it is. When only the end misses a cell, the range shrinks to the start cell
      // alone.
      if (start != nullptr) {
        KwpCellAddr endAt;
        KwpCell* end = table->cellAtPoint(range.end.x, range.end.y, endAt);
        sel.selectCell(start);
        sel.setDragState(3);
        sel.extendTo(false, end != nullptr ? end : start, false);
      }
    }
    lastPoint = pressPoint;
    // Both corners go back to screen units, the form the next move expects in corner 0.
    cellRangeCorners[0] = range.start;
    cellRangeCorners[1] = range.end;
    docToScreenPoint(page, &cellRangeCorners[0]);
    docToScreenPoint(page, &cellRangeCorners[1]);
    return true;
  }
  if (record->message == kKwpMsgPress && lastPoint.x == record->currentPoint.x &&
      lastPoint.y == record->currentPoint.y) {
    if (table == nullptr) return false;
    sel.selectTable(table);
    // The table may belong to a page other than the one hit, so the current page follows the table
    // when its page is known.
    if (KwpPage* tablePage = hit->getPage()) currentPage = tablePage->m_nPageNumber;
    range.ready = 0;
    range.start = range.end = lastPoint;
    KrPoint at = lastPoint;
    screenToDocPoint(page, &at);
    KwpCellAddr addr;
    KwpCell* cell = table->cellAtPoint(at.x, at.y, addr);
    return sel.pointerDown(cell) != 0;
  }
  return true;
}

// ---- the selection on screen after a size change ----

int32_t KwpView::selectionBottomOnScreen() {
  // With pointer mode 0, gives the screen position of the lower edge of the first selected frame.
  // In other modes it scrolls to the caret instead and returns 0. Zero therefore also stands for
  // no frame, no document and no caret.
  if (m_pDoc == nullptr || caret == nullptr) return 0;
  if (pointerMode == 0) {
    KwpFrame* f = m_pDoc->m_selFrames.firstItem();
    return f != nullptr ? docToScreenY(f->storedPage(), f->m_rect.bottom) : 0;
  }
  if (caret->mode == kKwpCaretInsert || caret->mode == kKwpCaretText) {
    if (caret->caretLine != nullptr) scrollToCaret(caret->caretLine, caret->caretOffset, 0, false);
  }
  return 0;
}

// Chooses what to keep in view by caret mode: the caret line for an insertion point, the moving
// end for a text selection, otherwise the box around the selected frames, then the selected cells,
// then the current slide.
void KwpView::centreSelectionAfterResize() {
  if (m_pDoc == nullptr || caret == nullptr) return;
  if (caret->mode == kKwpCaretInsert) {
    if (caret->caretLine != nullptr) scrollToCaret(caret->caretLine, caret->caretOffset, 0, false);
    return;
  }
  if (caret->mode == kKwpCaretText) {
    // A text selection whose ends lie in different frames is left where it is; no scroll is
    // attempted for it.
    if (caret->caretLine != nullptr && caret->anchorLine != nullptr &&
        caret->caretLine->ownerFrame() == caret->anchorLine->ownerFrame()) {
      scrollToCaret(caret->caretLine, caret->caretOffset, 0, false);
    }
    return;
  }
  // The box starts inside out, so the first frame sets both edges. A top still at INT32_MAX
  // further down means nothing has been found yet, and that is what lets the next fallback run.
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (KwpObjNode* n = m_pDoc->m_selFrames.firstNode(); n != nullptr; n = m_pDoc->m_selFrames.nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr) continue;
    top = std::min(top, docToScreenY(f->storedPage(), f->m_rect.top));
    bottom = std::max(bottom, docToScreenY(f->storedPage(), f->m_rect.bottom));
    if (n == m_pDoc->m_selFrames.lastNode()) break;
  }
  KwpTableSelection& sel = m_pDoc->m_tableSel;
  if (top == INT32_MAX && sel.hasBlock()) {
    for (KwpObjRing* ring : sel.rings()) {
      for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
        KwpFrame* f = n->item;
        if (f == nullptr) continue;
        top = std::min(top, docToScreenY(f->storedPage(), f->m_rect.top));
        bottom = std::max(bottom, docToScreenY(f->storedPage(), f->m_rect.bottom));
      }
    }
  }
  // A presentation in continuous pages keeps its current slide in view.
  if (top == INT32_MAX && m_pDoc->m_nViewKind == 3 && (layoutFlags & 2) != 0) {
    if (KwpPage* page = getCurrentPage(0)) {
      top = docToScreenY(page, 0);
      bottom = docToScreenY(page, page->getHeight());
    }
  }
  if (top == INT32_MAX) return;
  const KrEngineContext* ctx = KrGetContext();
  const int32_t screen = ctx != nullptr ? ctx->m_nCurScreenHeight : 0;
  // The edges are screen pixels relative to the present scroll, so the new position is found by
  // adding to that scroll in pixels. It is 64-bit so the additions cannot overflow before the
  // clamp at the end.
  int64_t s = toPixels(scrollY, scaleY());
  // A selection that fits is centred. With a screen of 800 and edges at 900 and 1100, the scroll
  // grows by 900 - 300 = 600 and the selection lands at 300 to 500. A taller one moves only when
  // wholly off screen: from above, its bottom goes to the screen's bottom; from below, its top
  // goes to the screen's top.
  if (bottom - top <= screen) {
    s += top - (screen - (bottom - top)) / 2;
  } else if (bottom < 0) {
    s += bottom - screen;
  } else if (top > screen) {
    s += top;
  }
  if (s < 0) s = 0;
  setScrollPixels(toPixels(scrollX, scaleX()), static_cast<int32_t>(std::min<int64_t>(s, INT32_MAX)));
}

// ---- re-flowing a page from a note reference ----

void KwpView::relayoutFromNote(KwpPage* page, int32_t number) {
  // Finds the line on the page that refers to the note, marks the lines from there to the page's
  // last text line for layout and lays them out again. Lines before the reference keep their
  // layout.
  if (m_pDoc == nullptr || page == nullptr) return;
  KwpLine* first = page->getFirstTextLine();
  // A page without text lines of its own borrows the first line of the nearest earlier page that
  // has one. That line is where the backward search stops.
  for (int32_t p = page->m_nPageNumber - 1; first == nullptr && p >= 1; --p) {
    KwpPage* earlier = m_pDoc->getPageAt(p);
    if (earlier != nullptr) first = earlier->getFirstTextLine();
  }
  if (first == nullptr) return;
  KwpLine* last = page->getLastTextLine();
  if (last == nullptr) last = first;
  // From the page's last text line back: the line holding the reference.
  KwpLine* hit = nullptr;
  // Caps the backward walk at 1,048,576 lines, so it ends even if the line links never reach the
  // first line.
  int32_t budget = 1 << 20;
  for (KwpLine* l = last; l != nullptr && hit == nullptr && budget-- > 0; l = l->prevInFlow()) {
    // Lines without this flag are passed over without reading their characters. That holds for
    // tables too: a note mark inside a cell is found only if the line anchoring the table carries
    // the flag.
    if (l->getFlag(kKwpLineHasNoteRefs) != 0) {
      for (int32_t i = l->getCount() - 1; i >= 0; --i) {
        const KwpChar* c = l->getAt(i);
        if (c->getKind() == kKwpCharMark && c->getFlags() == 1 && c->code == number) {
          hit = l;
          break;
        }
        if (c->getKind() == kKwpCharObject) {
          KwpFrame* f = m_pDoc->findFrameById(c->code);
          if (f != nullptr && f->m_nType == kKwpFrameTable && f->table() != nullptr &&
              f->table()->containsNoteMark(m_pDoc, number)) {
            hit = l;
            break;
          }
        }
      }
    }
    if (l == first) break;
  }
  if (hit == nullptr) return;
  for (KwpLine* l = hit; l != nullptr; l = l->nextInFlow()) {
    KwpLineState::setLaidOut(l, false);
    KwpLineState::setPending(l, true);
    if (l == last) break;
  }
  // The document's first page left to lay out comes back to this page.
  KwpLayoutDocState* state = KwpLayoutDocState::of(m_pDoc);
  if (state != nullptr && state->pendingPage > page->m_nPageNumber) {
    state->pendingPage = page->m_nPageNumber;
    if (KwpLine* top = page->getFirstTextLine()) KwpLineState::setPending(top, true);
  }
  KwpLayout::layoutText(m_pDoc, hit, nullptr, false, 0, false, false);
  m_pDoc->requestRedraw(nullptr, false);
  // This comes after the layout because the caret's line may have moved. The caret is brought in
  // step with the view first and then scrolled to.
  if (caret != nullptr && caret->mode == kKwpCaretInsert && caret->caretLine != nullptr) {
    caret->syncToView();
    scrollToCaret(caret->caretLine, caret->caretOffset, 0, false);
  }
}

// ---- the page background and wide content ----

KwpFrame* KwpView::findPageBackgroundShape(KwpPage* page) {
  // Looks for a rectangle exactly as large as the page to serve as its background, and returns the
  // first that fits. The document's background colour is reset to white on the way, whether or not
  // a shape is found.
  if (m_pDoc == nullptr || page == nullptr) return nullptr;
  m_pDoc->m_nBackgroundColour = 0xFFFFFF;
  KwpPage* main = m_pDoc->m_pages.getAt(page->m_nPageNumber);
  KwpFrameList* ring = main != nullptr ? main->secondRing() : nullptr;
  if (ring == nullptr) return nullptr;
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    if (f->m_nType != kKwpFrameRect || f->isInline() || (f->m_nFlags0 & 0x02) != 0) continue;
    // A shape whose anchor line has not been placed by the layout is passed over, as is one with
    // no anchor.
    if (f->m_pAnchorLine == nullptr || f->m_pAnchorLine->m_nTop == kKwpLineUnplaced) continue;
    if (f->m_rect.right - f->m_rect.left == page->getWidth() &&
        f->m_rect.bottom - f->m_rect.top == page->getHeight()) {
      return f;
    }
  }
  return nullptr;
}

// Tells whether sideways panning has something to show. A view already scrolled sideways answers 1
// at once, even without a document, so the user can still pan back.
int32_t KwpView::hasWideContentOnScreen() {
  if (scrollX != 0) return 1;
  if (m_pDoc == nullptr) return 0;
  // The document rectangle the screen shows.
  const KrRect client = getClientRect();
  const int64_t left = scrollX, top = scrollY;
  const int64_t right = left + toTwips(client.right - client.left, scaleX());
  const int64_t bottom = top + toTwips(client.bottom - client.top, scaleY());
  // A floating object on screen that reaches past either side of it.
  const KwpFrameList& list = m_pDoc->m_floatFrames;
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
    KrRect r = f->m_rect;
    r.normalize();
    // The object must overlap the screen and also cross one of its sides. With the screen showing
    // 0 to 12000, an object from 10000 to 13000 counts when its height is in view; one from 13000
    // to 14000 does not, and one from 0 to 12000 just fits.
    const bool meets = r.left < right && r.right > left && r.top < bottom && r.bottom > top;
    if (meets && (r.right > right || r.left < left)) return 1;
  }
  // Lines that run past the right edge are not marked as such in this
  // model; objects anchored in the text that do are.
  return hasWideObjectInView() ? 1 : 0;
}
