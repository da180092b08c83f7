// Keyboard navigation of the editing view: cursor keys move or extend the
// caret (control forms by word, paragraph and document), tab goes to the
// caret, and a range selection is extended to a pointer position.
#include "kwp/KwpCaret.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpEnvState.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpObjRing.h"
#include "kwp/KwpTextPos.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/view/KwpView.h"

namespace {

bool isCursorKey(int32_t key) { return key >= kKwpKeyPageUp && key <= kKwpKeyDown; }

}  // namespace

void KwpView::onKey(int32_t key, bool extend, bool ctrl) {
  if (m_pDoc == nullptr || caret == nullptr) return;
  KwpCaret* c = caret;
  if (extend) {
    if (isCursorKey(key) && c->mode != kKwpCaretNone) c->extendByKey(key, ctrl);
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
  }
  // Other pointer modes nudge selected objects (not offered by this view).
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
  c->setMode(kKwpCaretText);
  noteSelectionChange(dragLine, c->caretLine, dragOffset, c->caretOffset, dragIndex, c->caretIndex);
  dragLine = c->caretLine;
  dragOffset = c->caretOffset;
  dragIndex = c->caretIndex;
}

int32_t KwpView::dropAnchoredTablesFromSelection() {
  // Tables continued across lines are not built; an inline table is never
  // taken out of the object selection here.
  return 0;
}
