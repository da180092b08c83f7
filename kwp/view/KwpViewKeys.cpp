// Keyboard navigation of the editing view: cursor keys move or extend the
// caret (control forms by word, paragraph and document), tab goes to the
// caret, and a range selection is extended to a pointer position.
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpContinuedTables.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/text/KwpLine.h"

namespace {

bool isCursorKey(int32_t key) { return key >= kKwpKeyPageUp && key <= kKwpKeyDown; }

}  // namespace

void KwpView::onKey(int32_t key, bool extend, bool ctrl) {
  if (m_pDoc == nullptr || caret == nullptr) return;
  KwpCaret* c = caret;
  // Table border input (edit target 4): the arrow keys move the border of
  // the block's focus cell by a keyboard step; other keys do nothing.
  if (c->editTarget == 4 && !extend) {
    if (key >= kKwpKeyLeft && key <= kKwpKeyDown) m_pDoc->m_tableSel.resizeByKey(key);
    return;
  }
  // The table editor takes the keys over cells first; over a block of
  // cells the control key changes nothing (the walk goes cell by cell).
  if (isCursorKey(key) && (!ctrl || m_pDoc->m_tableSel.hasBlock()) && tableKey(key, extend)) return;
  if (extend) {
    if (isCursorKey(key) && c->mode != kKwpCaretNone) c->extendByKey(key, ctrl);
    return;
  }
  // Over a cell block delete goes to the object nudge, which takes no
  // such key: neither the cells nor objects still selected are deleted.
  if (key == kKwpKeyDelete && m_pDoc->m_tableSel.hasBlock()) {
    nudgeSelection(key);
    return;
  }
  if (ctrl && c->mode != kKwpCaretNone) {
    switch (key) {
      case kKwpKeyEnd:
        c->documentEnd(false);
        return;
      case kKwpKeyHome:
        c->documentStart(false);
        return;
      case kKwpKeyLeft:
        c->wordLeft();
        return;
      case kKwpKeyRight:
        c->wordRight();
        return;
      case kKwpKeyUp:
        c->prevParagraph();
        return;
      case kKwpKeyDown:
        c->nextParagraph();
        return;
      default:
        break;
    }
  }
  if (key == kKwpKeyTab) {
    forwardKey(key, false, ctrl);
    return;
  }
  if (c->mode == kKwpCaretNone && (key == kKwpKeyPageUp || key == kKwpKeyPageDown)) return;
  if (pointerMode == 1) {
    const KrRect client = getClientRect();
    c->keyDown(client.bottom - client.top, key);
    return;
  }
  // In object mode the arrow keys nudge the selected objects a pixel.
  nudgeSelection(key);
}

bool KwpView::tableKey(int32_t key, bool extend) {
  KwpTableSelection& sel = m_pDoc->m_tableSel;
  if (sel.currentTable() == nullptr) return false;
  if (sel.hasBlock()) {
    if (extend) return key >= kKwpKeyLeft && key <= kKwpKeyDown && sel.extendByKey(key) != 0;
    KwpCell* from = sel.anchorCell();
    const bool taken = sel.handleKey(key) != 0;
    // A walk to another cell brings it into view, in steps of 600 pixels
    // across and 400 down.
    KwpCell* to = sel.hasBlock() ? sel.anchorCell() : nullptr;
    if (taken && to != nullptr && to != from && key >= kKwpKeyPageUp && key <= kKwpKeyDown) {
      KwpFrame* cf = to->m_pFrame;
      const KrRect* border = to->getRect();
      KwpPage* page = cf != nullptr ? cf->getPage() : nullptr;
      if (border != nullptr && page != nullptr) {
        KrRect r = *border;
        docToScreenRect(page, &r);
        scrollBy(KrPoint(r.left, r.top), 600, 400);
      }
    }
    return taken;
  }
  KwpCell* cell = sel.caretCell();
  if (cell == nullptr || caret->mode != kKwpCaretInsert) return false;
  if (!extend) return sel.handleKey(key) != 0;
  // Shift and an arrow that would leave the cell's text: the cell becomes
  // a block, which the key extends.
  KwpLine* line = caret->caretLine;
  const bool back = key == kKwpKeyLeft || key == kKwpKeyUp;
  const bool forward = key == kKwpKeyRight || key == kKwpKeyDown;
  const bool atStart = line == KwpFrame::firstLine(cell->m_pFrame) &&
                       (caret->caretOffset == 0 || key == kKwpKeyUp);
  const int32_t n = line != nullptr ? line->getCount() : 0;
  const bool atEnd = line == KwpFrame::lastLine(cell->m_pFrame) &&
                     (caret->caretOffset >= n - 1 || key == kKwpKeyDown);
  if (!((back && atStart) || (forward && atEnd))) return false;
  if (sel.selectCell(cell) == 0) return false;
  sel.saveEnds();
  sel.extendByKey(key);
  return true;
}

void KwpView::extendSelectionToPoint(const KrPoint& screen) {
  if (caret == nullptr || m_pDoc == nullptr) return;
  KwpCaret* c = caret;
  if (c->mode == kKwpCaretText) {
    if (dragLine != nullptr) {
      noteSelectionChange(dragLine, c->caretLine, dragOffset, c->caretOffset, dragIndex, c->caretIndex);
    }
  } else {
    c->clearMark();
    if (c->caretLine == nullptr) return;
    c->setSelection(c->caretLine, c->caretOffset, c->caretIndex);
  }
  dragLine = c->caretLine;
  dragOffset = c->caretOffset;
  dragIndex = c->caretIndex;
  KwpFrame* frame = c->caretLine != nullptr ? c->caretLine->ownerFrame() : nullptr;
  KrPoint page = screen;
  if (frame != nullptr) {
    screenToDocPoint(frame->getPage(), &page);
    c->placeAt(frame, page, false, true);
  }
  // A drag that follows the tap starts from it.
  KwpViewEnv::current().lastPoint = screen;
  c->setMode(kKwpCaretText);
  noteSelectionChange(dragLine, c->caretLine, dragOffset, c->caretOffset, dragIndex, c->caretIndex);
  dragLine = c->caretLine;
  dragOffset = c->caretOffset;
  dragIndex = c->caretIndex;
}

int32_t KwpView::dropAnchoredTablesFromSelection() {
  if (m_pDoc == nullptr) return 0;
  KwpObjRing& selection = m_pDoc->m_selFrames;
  bool removed = false;
  for (KwpObjNode* n = selection.firstNode(); n != nullptr;) {
    KwpObjNode* next = selection.nextNode(n);
    KwpFrame* f = n->item;
    KwpTextPos pos;
    // A part of a table continued across lines is not an object of its own.
    if (f != nullptr && f->m_nType == kKwpFrameTable && f->isInline() &&
        KwpLayout::findFrameAnchorOnPage(m_pDoc, f->getPage(), f->m_nId, &pos,
                                         KwpLayout::kScopeAll) != 0 &&
        pos.line != nullptr &&
        (KwpLayout::isInContinuedTable(m_pDoc, pos.line, pos.offset) != 0 ||
         KwpLayout::isInContinuedTable(m_pDoc, pos.line, pos.offset + 1) != 0)) {
      selection.remove(f);
      removed = true;
    }
    n = next;
  }
  if (removed && caret != nullptr && caret->mode == kKwpCaretObjects) caret->setMode(kKwpCaretNone);
  return removed ? 1 : 0;
}
