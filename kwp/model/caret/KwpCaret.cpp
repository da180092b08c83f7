/*
 * Keeps the text caret and the anchor at the other end of a selection, each as a line, an offset
 * and an index, and turns the caret into a rectangle on the screen. setLine, setFrameStart and
 * restoreOnPage place it, updatePosition then takes the typing properties from a neighbouring
 * character, and computeCaretRect uses their size for the caret's height. `mode` tells which
 * fields count: insert mode needs only the caret, text mode the anchor as well. Lines and frames
 * are only pointed at, so the pointers must be moved or cleared when the text changes.
 */
#include "kwp/model/caret/KwpCaret.h"

#include <algorithm>

#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"

namespace {

bool isTextBearingType(uint8_t type) {
  return type == 2 || type == 3 || type == 16 || type == 18 || type == 19 || type == 20;
}

bool isPresentationLike(int32_t type) { return type == 11 || type == 15 || type == 20; }

// Text, or a field mark in the paragraph-mark role.
bool isTextOrMark(const KwpChar* c) {
  uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// A non-text cell, or a space, tab, code 10 or code 11.
bool isSeparator(const KwpChar* c) {
  if (c->getKind() != kKwpCharText) return true;
  return c->code == 32 || c->code == 9 || c->code == 10 || c->code == 11;
}

// The caret's frame, or the table frame of a cell, is set in a line of
// text that is not laid out yet: the caret has no place to be drawn.
bool anchoredOnUnplacedLine(const KwpLine* line, bool cellsOnly) {
  // A cell leads to its table's frame, and the line which that frame is anchored in is tested;
  // tables further out are not followed. With `cellsOnly`, a caret outside a cell answers false:
  // getEditStatus asks that way, syncToView for any frame.
  const KwpFrame* f = line != nullptr ? line->ownerFrame() : nullptr;
  if (f != nullptr && cellsOnly && f->m_nType != kKwpFrameCell) return false;
  if (f != nullptr && f->m_nType == kKwpFrameCell) {
    const KwpTable* table = f->m_pCell != nullptr ? f->m_pCell->getTable() : nullptr;
    f = table != nullptr ? table->m_pFrame : nullptr;
  }
  return f != nullptr && f->isInline() && f->m_pAnchorLine != nullptr &&
         f->m_pAnchorLine->m_nTop == kKwpLineUnplaced;
}

}  // namespace

KwpCaret::KwpCaret() : view(nullptr), pageScrollPoint(0, 0) {
  reset();
  // reset leaves these four alone, so they get their first values here. A later reset thus still
  // knows the highlighted frame, and highlightFrame can take it out of editing.
  highlightedFrame = nullptr;
  highlightedWord = 0;
  caretX = 0;
  caretY = 0;
}

void KwpCaret::reset() {
  caretOffset = 0;
  anchorOffset = 0;
  // An index of -1 means that the offset alone gives the place; a real index appears when the
  // place in the text and the place on screen differ.
  caretIndex = -1;
  anchorIndex = -1;
  blockLeft = 0;
  blockRight = 0;
  lastCode = 0;
  frame = nullptr;
  caretLine = nullptr;
  anchorLine = nullptr;
  mode = 0;
  editTarget = 0;
  blockSelection = 0;
  composeLength = 0;
  wholeLines = 0;
  caretWidth = 0;
  caretHeight = 0;
  caretOrientation = 0;
  frameType = 0;
  frameId = 0;
  lineSlot = 0;
  pendingItem = nullptr;
  pendingGroup = -1;
  caretShown = 0;
  composeCursor = -1;
}

bool KwpCaret::isEditingLockedPresentation() const {
  // Frames are highlighted only in presentation-like documents open for editing.
  return m_pDoc == nullptr || !isPresentationLike(m_pDoc->m_nDocType) ||
         (m_pDoc->m_flags[1] & 0x08) != 0;
}

void KwpCaret::highlightFrame(KwpFrame* f) {
  if (f == highlightedFrame) return;
  // The frame left shows its text as laid out again; the one entered shows
  // it for editing.
  KwpFrame* previous = highlightedFrame;
  // Cleared before the call, so that anything it reaches finds no frame highlighted rather than
  // the one being left.
  highlightedFrame = nullptr;
  if (previous != nullptr) previous->setTextEditing(false);
  highlightedFrame = f;
  if (f != nullptr) f->setTextEditing(true);
}

// Only compares addresses and makes no call on the frame, so unlike highlightFrame it does not
// switch the frame's text editing off. The caret's line is left as it is.
void KwpCaret::forgetFrame(const KwpFrame* f) {
  if (f == nullptr) return;
  if (highlightedFrame == f) highlightedFrame = nullptr;
  if (frame == f) frame = nullptr;
}

void KwpCaret::setLine(KwpLine* line, int32_t offset, uint8_t newMode, bool updateProps,
                       bool notify) {
  KwpLinkedText* text = line != nullptr ? line->m_pOwner : nullptr;
  KwpFrame* owner = text != nullptr ? text->ownerFrame() : nullptr;
  // A line outside any text list, or in a list without a frame, cannot hold the caret, so
  // everything is reset instead of keeping half a position.
  if (owner == nullptr) {
    reset();
    return;
  }
  caretLine = line;
  KwpFrame* previous = frame;
  frame = owner;
  // An empty placeholder hides its prompt while the caret is in it: its
  // area is painted again as the caret enters it.
  if (m_pDoc != nullptr && owner->showsPrompt(m_pDoc, false) &&
      (owner != previous || mode != kKwpCaretNone)) {
    m_pDoc->redrawFrame(owner);
  }
  caretOffset = offset;
  frameType = owner->m_nType;
  frameId = owner->m_nId;
  lineSlot = 1;
  if (newMode != kKwpCaretKeepMode) mode = newMode;
  if (!isEditingLockedPresentation()) {
    highlightedWord = 0;
    highlightFrame(mode == kKwpCaretText ? owner : nullptr);
  }
  // Outside text mode there is no selection. A caller that wants one therefore sets the anchor and
  // passes text mode, or keeps it; with another mode the anchor line is lost here.
  if (mode != kKwpCaretText) anchorLine = nullptr;
  if (updateProps) updatePosition();
  // A caret in a cell makes the cell's table the current one.
  if (notify && !(owner == previous && m_pDoc != nullptr &&
                  m_pDoc->m_tableSel.currentTable() != nullptr)) {
    syncCellSelection();
  }
  editTarget = 0;
}

void KwpCaret::setFromTextPos(const KwpTextPos& pos, uint8_t newMode, bool updateProps,
                              bool notify) {
  if (pos.line == nullptr) {
    reset();
    return;
  }
  // Must precede setLine, which leaves the index alone but may run updatePosition, and that reads
  // it.
  caretIndex = pos.subIndex;
  setLine(pos.line, pos.offset, newMode, updateProps, notify);
}

void KwpCaret::setSelection(KwpLine* line, int32_t offset, int32_t index) {
  // An offset equal to the count is valid: it is the place after the last character. Other offsets
  // out of range clear the anchor line, while the index is stored either way.
  if (line != nullptr && offset >= 0 && offset <= line->getCount()) {
    anchorLine = line;
    anchorOffset = offset;
  } else {
    anchorLine = nullptr;
    anchorOffset = 0;
  }
  anchorIndex = index;
  editTarget = 0;
}

void KwpCaret::setMode(uint8_t requested) {
  if (requested == kKwpCaretText) {
    // Text mode needs both ends: without an anchor it falls back to insert mode, and without a
    // caret line to none.
    if (anchorLine == nullptr) {
      mode = caretLine != nullptr ? kKwpCaretInsert : kKwpCaretNone;
    } else {
      mode = caretLine != nullptr ? kKwpCaretText : kKwpCaretNone;
    }
  } else {
    mode = requested;
  }
  if (requested == kKwpCaretNone && !isEditingLockedPresentation()) {
    highlightFrame(nullptr);
    highlightedWord = 0;
  }
  if (requested == kKwpCaretText) editTarget = 1;
  if (requested == kKwpCaretInsert) editTarget = 0;
}

void KwpCaret::setFrame(KwpFrame* f) {
  frame = f;
  if (f != nullptr) {
    frameType = f->m_nType;
    frameId = f->m_nId;
  }
}

void KwpCaret::setFrameStart(KwpFrame* f, bool notify) {
  // The first line is found before the reset. A frame that bears no text, or has no line, leaves
  // the caret reset and in no mode.
  KwpLine* first = f != nullptr && isTextBearingType(f->m_nType) ? KwpFrame::firstLine(f) : nullptr;
  reset();
  if (first == nullptr) return;
  caretLine = first;
  caretOffset = 0;
  setFrame(f);
  lineSlot = 1;
  mode = kKwpCaretInsert;
  updatePosition();
  if (notify) syncCellSelection();
  editTarget = 0;
}

KwpFrame* KwpCaret::currentFrame() const {
  if (mode == kKwpCaretNone || caretLine == nullptr) return nullptr;
  return caretLine->ownerFrame();
}

KwpPage* KwpCaret::currentPage() const {
  KwpFrame* f = currentFrame();
  return f != nullptr ? f->getPage() : nullptr;
}

uint16_t KwpCaret::currentPropsIndex() {
  if (m_pDoc == nullptr) return 0;
  return m_pDoc->m_charProps.findOrAdd(props);
}

const KwpParaProps* KwpCaret::currentParaProps() const {
  if (m_pDoc == nullptr) return nullptr;
  // For a selection the paragraph at the anchor end answers, not the one at the caret.
  const KwpLine* l = mode == kKwpCaretInsert ? caretLine
                     : mode == kKwpCaretText ? anchorLine
                                             : nullptr;
  return l != nullptr ? &m_pDoc->m_paraProps.getAt(l->m_nParaIndex) : nullptr;
}

bool KwpCaret::isAnchorFirst() const {
  KwpLine* a = anchorLine;
  KwpLine* c = caretLine;
  // Works on copies, since orderPositions is given pointers to the ends; orderSelection hands it
  // the fields themselves.
  int32_t ao = anchorOffset, co = caretOffset, ai = anchorIndex, ci = caretIndex;
  return KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci) == 1;
}

void KwpCaret::orderSelection() {
  if (mode != kKwpCaretText) return;
  KwpLayoutCalls::orderPositions(&anchorLine, &anchorOffset, &anchorIndex, &caretLine, &caretOffset,
                                 &caretIndex);
}

bool KwpCaret::hasSelection() const {
  if (mode != kKwpCaretText) return false;
  // Text mode with an end missing still counts as a selection; only two known ends can prove it
  // empty.
  if (anchorLine == nullptr || caretLine == nullptr) return true;
  if (anchorLine == caretLine &&
      logical(anchorIndex, anchorOffset) == logical(caretIndex, caretOffset)) {
    return false;
  }
  // The end of one line and the start of the next are one place on screen.
  if (anchorOffset == anchorLine->getCount() && caretOffset == 0 &&
      anchorLine->nextInFlow() == caretLine) {
    return false;
  }
  return true;
}

int32_t KwpCaret::fieldCodeAtCaret() const {
  if (caretLine == nullptr) return -1;
  KwpTextPos at;
  at.set(caretLine, caretOffset);
  return at.fieldCodeAround(1);
}

int32_t KwpCaret::memoIdAtCaret() const {
  KwpTextPos at;
  if (mode == kKwpCaretText && anchorLine != nullptr) {
    at.set(anchorLine, anchorOffset);
  } else if (mode == kKwpCaretInsert && caretLine != nullptr) {
    at.set(caretLine, caretOffset);
  } else {
    return -1;
  }
  return at.enclosingMemoId();
}

uint8_t KwpCaret::getEditStatus() const {
  if (mode == kKwpCaretNone) return 0;
  // Selected objects are decided first, without regard to the caret's line.
  if (editTarget >= 2) {
    if (m_pDoc == nullptr || m_pDoc->m_selFrames.getCount() == 0) return 0;
    return mode == kKwpCaretObjects ? 5 : 7;
  }
  // A caret in text that is not laid out reports 5 in place of its mode, so getCaretInfo gives no
  // frame kind for it.
  if (caretLine != nullptr && caretLine->m_nTop == kKwpLineUnplaced) return 5;
  if (anchoredOnUnplacedLine(caretLine, true)) return 5;
  return mode;
}

bool KwpCaret::isStartOfSentence() const {
  if (mode != kKwpCaretInsert || caretLine == nullptr) return false;
  KwpLine* l = caretLine;
  int32_t off = caretOffset;
  // During a composition the test starts before the composed characters.
  if (composeCursor != -1 && composeLength != 0) {
    // With the caret at offset 2 and 5 composed characters this gives -3; a previous line of 30
    // characters then brings it to 27.
    off -= composeLength;
    while (off < 0 && l != nullptr) {
      l = l->prevInFlow();
      if (l != nullptr) off += l->getCount();
    }
    if (l == nullptr) return false;
  }
  if (off == 0) return l->isParaStart();
  if (off < 2) return false;
  const KwpChar* before = l->getAt(off - 1);
  const KwpChar* mark = l->getAt(off - 2);
  if (before == nullptr || mark == nullptr || !isTextOrMark(before) || !isTextOrMark(mark)) {
    return false;
  }
  // Exactly one space after an exclamation mark, full stop or question mark. With two spaces the
  // character before the last one is a space, and the answer is false.
  return before->code == 32 && (mark->code == 33 || mark->code == 46 || mark->code == 63);
}

// Picks the character whose properties typed text will take over. While the environment is busy,
// or on an empty line, the former properties stay.
void KwpCaret::updatePosition() {
  KwpEnvState* env = KwpEnvState::current();
  if ((env != nullptr && env->m_bBusy != 0) || caretLine == nullptr || m_pDoc == nullptr) return;
  int32_t count = caretLine->getCount();
  if (count == 0) return;
  if (caretOffset > count) caretOffset = count;
  // A separate index, where there is one, gives the place in the text; the offset may then only be
  // where the caret is drawn.
  int32_t index = caretIndex != -1 ? caretIndex : caretOffset;
  if (index > count) index = count;
  const KwpChar* chosen = nullptr;
  KwpLine* chosenLine = caretLine;
  int32_t chosenIndex = 0;
  if (index == 0) {
    const KwpChar* first = caretLine->getAt(0);
    KwpLinkedText* ring = caretLine->m_pOwner;
    KwpLine* prev = ring != nullptr ? ring->prevInList(caretLine) : nullptr;
    // At the start of a wrapped line that begins with a separator, typing carries on the text
    // before it, so the previous line's last character is taken, but never one from another
    // paragraph.
    if (first != nullptr && isSeparator(first) && prev != nullptr && prev->getCount() > 0 &&
        !prev->isParaEnd()) {
      chosen = prev->getLast();
      chosenLine = prev;
      chosenIndex = prev->getCount() - 1;
    } else {
      chosen = first;
    }
  } else {
    const KwpChar* before = caretLine->getAt(index - 1);
    const KwpChar* at = caretLine->getAt(index);
    chosenIndex = index - 1;
    if (index - 1 < count - 1 && before != nullptr) {
      // Text with flags of exactly 8 is what restoreOnPage steps over in a numbered line; typing
      // after it follows the paragraph's text instead.
      bool label = before->getKind() == kKwpCharText && before->getFlags() == 8;
      bool mark = before->getKind() == kKwpCharHyperlink && before->getFlags() != 0;
      if (label || mark) {
        chosen = at;
        chosenIndex = index;
      } else if (!isSeparator(before)) {
        chosen = before;
      } else if (at != nullptr && !isSeparator(at)) {
        chosen = at;
        chosenIndex = index;
      } else {
        chosen = before;
      }
    } else {
      chosen = before;
    }
  }
  if (chosen == nullptr) return;
  // An object that floats gives way to the character after it.
  if (chosen->getKind() == kKwpCharObject && chosenIndex < chosenLine->getCount() - 1) {
    KwpFrame* object = m_pDoc->findFrameById(chosen->code);
    if (object == nullptr || !object->isInline()) chosen = chosenLine->getAt(++chosenIndex);
  }
  if (chosen == nullptr) return;
  props = m_pDoc->m_charProps.recordAt(chosen->propIndex);
  // These fields belong to the character the record was taken from, perhaps an object or a field,
  // and must not pass to typed text.
  props.kind = 0;
  props.kindFlags = 0;
  props.attrA = 0;
  // Text fitted to a width does not spread to what is typed at either end
  // of its paragraph.
  if ((props.extFlags & 0x80) != 0) {
    if ((chosenIndex == 0 && chosenLine->isParaStart()) ||
        (chosenIndex >= chosenLine->getCount() - 2 && chosenLine->isParaEnd())) {
      props.extFlags = static_cast<uint8_t>(props.extFlags & ~0x80);
    }
  }
}

void KwpCaret::computeCaretRect() {
  // Cleared first, so every early return below leaves an empty rectangle and not the one of an
  // earlier place.
  caretX = caretY = caretWidth = caretHeight = 0;
  caretOrientation = 0;
  KwpLine* line = caretLine;
  int32_t offset = caretOffset;
  // During a composition the caret stands at the input method's cursor,
  // that many characters back, across line ends.
  if (composeCursor != -1 && composeLength != 0) {
    // With 5 composed characters and the cursor after 2, the caret goes back 3. From offset 1 that
    // uses up one character, and the other two lead to offset 28 of a previous line of 30.
    for (int32_t back = composeLength - composeCursor; back > 0 && line != nullptr;) {
      if (offset >= back) {
        offset -= back;
        back = 0;
      } else {
        back -= offset;
        line = line->prevInFlow();
        offset = line != nullptr ? line->getCount() : 0;
      }
    }
  }
  KwpFrame* f = line != nullptr ? line->ownerFrame() : nullptr;
  if (f == nullptr || view == nullptr || line->m_nTop == kKwpLineUnplaced) return;
  // The rectangle is in screen pixels: the host draws it over the screen
  // image, and the view compares it with its client area.
  int32_t size = props.size != 0 ? props.size : 200;
  const int32_t extent = line->m_nExtentA;
  // The caret is no taller than the line's own extent when that is known, so large typing
  // properties do not make it stick out.
  if (extent > 0 && extent < size) size = extent;
  const int32_t height = line->getHeight();
  const int32_t along = KwpLayoutCalls::offsetX(m_pDoc, line, offset);
  if (f->m_nVertical == 0) {
    const bool hwp = m_pDoc != nullptr && (m_pDoc->m_flags[3] & 0x08) != 0;
    const bool slides = m_pDoc != nullptr && m_pDoc->isPresentation();
    int64_t baseline = line->m_nTop;
    // Where the caret's foot stands depends on the kind of document. For a line top of 1000,
    // height 300 and size 200, a presentation gives a foot at 1240 and a caret top at 1040, other
    // documents 1150 and 950, and with the 0x08 flag the line's top itself is the foot.
    if (slides) {
      baseline += static_cast<int64_t>(height * 0.8);
    } else if (!hwp) {
      baseline += height / 2;
    }
    const int32_t top = static_cast<int32_t>(std::max<int64_t>(baseline - size, INT32_MIN));
    const int32_t sizePx = KwpView::toPixels(size, view->scaleY());
    caretWidth = 2;
    caretX = view->frameToScreenX(f, along);
    caretY = view->frameToScreenY(f, top);
    caretHeight = sizePx;
    if (!hwp) {
      // Added after scaling, so this margin is the same number of pixels at every zoom.
      caretY -= 2;
      caretHeight += 3;
    }
  } else {
    // In vertical text the caret lies flat: the text size becomes its width, and the height is
    // fixed at 2 pixels.
    caretHeight = 2;
    caretWidth = KwpView::toPixels(size, view->scaleX()) + 3;
    const bool mirrored = f->m_nDirection2 == 4 || f->m_nDirection2 == 6;
    const int32_t frameW = f->m_rect.right - f->m_rect.left;
    const int32_t frameH = f->m_rect.bottom - f->m_rect.top;
    caretOrientation = mirrored ? 2 : 1;
    // Direction 4 runs from the bottom up, so the distance along the line is taken from the
    // frame's height: 1200 in a frame of 5000 stands at 3800.
    caretY = view->frameToScreenY(f, f->m_nDirection2 == 4 ? frameH - along : along);
    // Mirrored directions count their lines from the frame's left side, the others from its right.
    const int32_t across =
        mirrored ? line->m_nTop + height / 2 - size : frameW - line->m_nTop - height / 2;
    caretX = view->frameToScreenX(f, across) - 2;
  }
}

void KwpCaret::syncToView() {
  if (m_pDoc == nullptr || (m_pDoc->m_nViewKind != 1 && m_pDoc->m_nViewKind != 3)) return;
  if (caretLine == nullptr || mode != kKwpCaretInsert) return;
  if (!isEditingLockedPresentation()) highlightFrame(caretLine->ownerFrame());
  // The frame is highlighted even when its line has no place yet; only the rectangle and the shown
  // flag wait until the line is laid out.
  if (caretLine->m_nTop == kKwpLineUnplaced || anchoredOnUnplacedLine(caretLine, false)) return;
  caretShown = 1;
  computeCaretRect();
}

void KwpCaret::invalidateSelection() {
  if (mode != kKwpCaretText || view == nullptr || anchorLine == nullptr || caretLine == nullptr) return;
  view->repaintRange(anchorLine, anchorOffset, anchorIndex, caretLine, caretOffset, caretIndex);
}

void KwpCaret::refresh() {
  if (mode == kKwpCaretInsert) {
    syncToView();
  } else if (mode == kKwpCaretText || mode == 3) {
    invalidateSelection();
  }
}

void KwpCaret::ensureCaret() {
  // Cells selected as a block keep the caret away.
  if (mode == kKwpCaretNone && m_pDoc != nullptr && m_pDoc->m_tableSel.hasBlock() &&
      m_pDoc->m_tableSel.anchorCell() != nullptr) {
    return;
  }
  if (mode == kKwpCaretNone) {
    // Without a caret, the first text line of page 1 receives it; if there is none, the mode stays
    // none.
    KwpPage* page = m_pDoc != nullptr ? m_pDoc->getPageAt(1) : nullptr;
    KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
    if (first != nullptr) setLine(first, 0, kKwpCaretInsert, true, true);
  } else {
    // A selection collapses at its caret end: only the mode changes, the caret's line and offset
    // stay.
    mode = kKwpCaretInsert;
  }
  refresh();
}

void KwpCaret::restoreOnPage(bool forceFirst) {
  if (m_pDoc == nullptr || m_pDoc->m_selFrames.getCount() != 0) return;
  KwpPage* page = m_pDoc->getPageAt(1);
  if (page == nullptr) return;
  // Keeps the present place when its line is still on page 1, and otherwise leaves the caret for
  // the fallback below.
  if (caretLine != nullptr && KwpLayoutCalls::isLineOnPage(m_pDoc, 1, caretLine) == 1) {
    int32_t count = caretLine->getCount();
    // In a line ending its paragraph the caret stays before the last character, so with 6
    // characters an offset of 6 becomes 5. In a wrapped line it may stand at 6.
    if (caretOffset >= count) caretOffset = caretLine->isParaEnd() && count > 0 ? count - 1 : count;
    KwpFrame* f = caretLine->ownerFrame();
    setFrame(f);
    int32_t index = 0;
    lineSlot = caretLine->m_pOwner != nullptr && caretLine->m_pOwner->indexOf(caretLine, &index) != 0
                   ? index
                   : 0;
    if (f != nullptr && f->m_nType == kKwpFrameCell) m_pDoc->m_tableSel.selectTableOfCellFrame(f);
    if (caretLine->m_nNumberingId != 0) {
      // Steps over the marked characters at the caret in a numbered line, so that typing starts in
      // the paragraph's own text.
      while (caretOffset < count) {
        const KwpChar* c = caretLine->getAt(caretOffset);
        if (c == nullptr || c->getKind() != kKwpCharText || c->getFlags() != 8) break;
        ++caretOffset;
      }
    }
    mode = kKwpCaretInsert;
    updatePosition();
    syncToView();
    editTarget = 0;
  }
  // Falls back to the page's first line only when asked to and when the caret is not in insert
  // mode already.
  if (forceFirst && mode != kKwpCaretInsert) {
    caretLine = page->getFirstTextLine();
    if (caretLine == nullptr) return;
    caretOffset = 0;
    mode = kKwpCaretInsert;
    updatePosition();
    syncToView();
    editTarget = 0;
  }
}

void KwpCaret::onLineEndRemoved(KwpLine* line) {
  if (line == nullptr) return;
  int32_t count = line->getCount();
  KwpLine* next = line->nextInFlow();
  if (mode != kKwpCaretNone && caretLine == line && caretOffset == count) {
    // A caret at the very end moves to the start of the next line in the flow, or before the last
    // character when no line follows.
    if (next != nullptr) {
      caretLine = next;
      caretOffset = 0;
    } else {
      caretOffset = count > 0 ? count - 1 : 0;
    }
  }
  if ((mode == 2 || mode == 3) && anchorLine == line && anchorOffset == count) {
    anchorLine = next;
    anchorOffset = 0;
  }
}

// ---- host queries, bidirectional positions, pending layout ----

namespace {

bool isRtlChar(const KwpChar* c) {
  return c != nullptr && (c->record().extFlags & kKwpExtRightToLeft) != 0;
}

bool isStrongRtl(const KwpChar* c) {
  // Digits are left out: they read left to right even within right-to-left text, so
  // resolveBidiPosition handles them on their own.
  return isRtlChar(c) && isTextOrMark(c) && !(c->code >= 48 && c->code <= 57);
}

bool isLineEnd(const KwpChar* c) {
  return c != nullptr && (c->code == 10 || c->code == 11) && isTextOrMark(c);
}

// The slot whose x is the smallest value above `x` and below `limit`; on
// ties the first such slot, or the last with `keepLast`. -1 when none.
int32_t nearestSlotRight(const KwpLine* line, int32_t x, int32_t limit, bool keepLast) {
  int32_t slots = static_cast<int32_t>(line->m_cellX.count());
  int32_t best = -1;
  int32_t bestX = 0;
  for (int32_t i = 0; i < slots; ++i) {
    int32_t v = line->m_cellX.at(static_cast<uint32_t>(i));
    if (v <= x || v >= limit) continue;
    // With slots at 100, 400, 250 and 400 and a limit of 1000, x 150 finds slot 2. From x 300 the
    // two slots at 400 tie: slot 1 is taken, or slot 3 with `keepLast`.
    if (best == -1 || v < bestX || (keepLast && v == bestX)) {
      best = i;
      bestX = v;
    }
  }
  return best;
}

int32_t slotX(const KwpLine* line, int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(line->m_cellX.count())) return 0;
  return line->m_cellX.at(static_cast<uint32_t>(slot));
}

}  // namespace

void KwpCaret::getCaretInfo(int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                            uint8_t* status, int32_t* orientation, int32_t* frameKind) {
  // Where the caret stands on the screen now: the view may have scrolled or
  // zoomed since the rectangle was last worked out.
  if (caretLine != nullptr) computeCaretRect();
  uint8_t s = getEditStatus();
  int32_t kind = -1;
  // The other states keep a kind of -1; only a caret or a selection in placed text has a frame to
  // report on.
  if (s == 1 || s == 2) {
    KwpFrame* f = caretLine != nullptr ? caretLine->ownerFrame() : nullptr;
    if (f != nullptr) {
      if (f->m_nType == 2) kind = caretLine->m_nGroupRef != 0 ? 3 : 1;
      if (f->m_nType == 3) {
        // The text of a preset shape.
        const int32_t preset = KwpNeighbours::current().shapePresetKind(f);
        if (preset >= 1 && preset <= 902) kind = 2;
      }
      if (f->m_nType == 18) kind = 3;
    }
  }
  if (x != nullptr) *x = caretX;
  if (y != nullptr) *y = caretY;
  if (width != nullptr) *width = caretWidth;
  if (height != nullptr) *height = caretHeight;
  if (status != nullptr) *status = s;
  if (orientation != nullptr) *orientation = caretOrientation;
  if (frameKind != nullptr) *frameKind = kind;
}

bool KwpCaret::getWordArea(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  if (mode != kKwpCaretInsert || caretLine == nullptr) return false;
  int32_t count = caretLine->getCount();
  int32_t at = caretOffset < count ? caretOffset : count;
  int32_t start = at;
  // The word grows from the caret both ways until a character for which isTextKind(false) holds,
  // and stays within this line.
  while (start > 0) {
    const KwpChar* c = caretLine->getAt(start - 1);
    if (c == nullptr || c->isTextKind(false)) break;
    --start;
  }
  int32_t end = at;
  while (end < count) {
    const KwpChar* c = caretLine->getAt(end);
    if (c == nullptr || c->isTextKind(false)) break;
    ++end;
  }
  // A paragraph mark closing the word is not part of it.
  const KwpChar* last = end > start ? caretLine->getAt(end - 1) : nullptr;
  if (last != nullptr && last->code == 10 && isTextOrMark(last)) --end;
  if (end <= start) return false;
  const int32_t saved = caretOffset;
  // computeCaretRect reads the caret's offset, so the offset is lent to each end of the word in
  // turn. The offset is put back and the rectangle worked out again, or the caret would be left at
  // the word's end.
  caretOffset = start;
  computeCaretRect();
  if (left != nullptr) *left = caretX;
  if (top != nullptr) *top = caretY;
  caretOffset = end;
  computeCaretRect();
  if (right != nullptr) *right = caretX + caretWidth;
  if (bottom != nullptr) *bottom = caretY + caretHeight;
  caretOffset = saved;
  computeCaretRect();
  return true;
}

// In a line with mixed directions the place in the text and the place on screen differ: caretIndex
// keeps the offset in the text, while caretOffset becomes the slot where the caret is drawn. Lines
// without flag 0x10 need no such split and get an index of -1.
void KwpCaret::resolveBidiPosition(bool keepLeft) {
  if (mode == kKwpCaretNone || caretLine == nullptr) return;
  if ((caretLine->m_nFlags1 & 0x10) == 0) {
    caretIndex = -1;
    return;
  }
  KwpFrame* f = caretLine->ownerFrame();
  // Slots at or beyond the frame's width are not considered; without a frame there is no such
  // bound.
  const int32_t limit = f != nullptr ? f->m_rect.right - f->m_rect.left : 0x7FFFFFFF;
  const int32_t offset = caretOffset;
  if (offset <= 0) {
    caretIndex = -1;
    if (keepLeft) return;
    caretIndex = 0;
    if (isStrongRtl(caretLine->getAt(0))) {
      int32_t slot = nearestSlotRight(caretLine, slotX(caretLine, 0), limit, true);
      if (slot >= 0) caretOffset = slot;
    }
    return;
  }
  const KwpChar* before = caretLine->getAt(offset - 1);
  const KwpChar* at = caretLine->getAt(offset);
  // A line end takes the direction of what it ends.
  const KwpChar* dirAt = isLineEnd(at) && before != nullptr ? before : at;
  if (isStrongRtl(before)) {
    caretIndex = offset;
    // After a right-to-left letter the caret is drawn at that letter's own slot: offset 5 gives
    // index 5 and offset 4. Before text of the other direction this is done only with `keepLeft`.
    if (keepLeft || isStrongRtl(dirAt)) caretOffset = offset - 1;
    return;
  }
  // A right-to-left character that is not strong, such as a digit: the caret goes to the next slot
  // to the right of it, and the offset stays if there is none.
  if (isRtlChar(before)) {
    caretIndex = offset;
    int32_t slot = nearestSlotRight(caretLine, slotX(caretLine, offset - 1), limit, false);
    if (slot >= 0) caretOffset = slot;
    return;
  }
  if (isRtlChar(dirAt)) {
    caretIndex = offset;
    int32_t slot = nearestSlotRight(caretLine, slotX(caretLine, offset - 1), limit, true);
    if (slot >= 0) caretOffset = slot;
    return;
  }
  // Left-to-right text on both sides: the offset alone is enough.
  if (at != nullptr && !isLineEnd(at)) {
    caretIndex = -1;
    return;
  }
  // What remains is the end of a line after left-to-right text; the caret goes to the nearest slot
  // right of the last character.
  caretIndex = offset;
  int32_t slot = nearestSlotRight(caretLine, slotX(caretLine, offset - 1), limit, false);
  if (slot >= 0) caretOffset = slot;
}

void KwpCaret::resolveBidiEnds() {
  if (mode != kKwpCaretText && mode != 3) return;
  resolveBidiPosition(false);
  if (anchorLine == nullptr) return;
  auto swapEnds = [this] {
    KwpLine* l = caretLine;
    caretLine = anchorLine;
    anchorLine = l;
    int32_t o = caretOffset;
    caretOffset = anchorOffset;
    anchorOffset = o;
    int32_t i = caretIndex;
    caretIndex = anchorIndex;
    anchorIndex = i;
  };
  // resolveBidiPosition works on the caret's fields only, so the ends are swapped for the anchor's
  // turn and then swapped back. All three fields must move together.
  swapEnds();
  resolveBidiPosition(false);
  swapEnds();
}

void KwpCaret::relayoutPending() {
  pendingItem = nullptr;
  if (pendingGroup == -1 || m_pDoc == nullptr) return;
  KwpLine* last = m_pDoc->getLastBodyLine();
  // The run of lines at the end of the body text that carry the group.
  KwpLine* start = nullptr;
  for (KwpLine* l = last; l != nullptr && l->m_nGroupRef == pendingGroup; l = l->prevInFlow()) {
    start = l;
  }
  if (start == nullptr) start = last;
  if (start == nullptr) return;
  if (start->prevInFlow() != nullptr) start = start->prevInFlow();
  KwpEnvState* env = KwpEnvState::current();
  // The former value is restored instead of 0, so that a call made during another layout does not
  // end that one's mark.
  uint8_t saved = env != nullptr ? env->m_bLayoutInProgress : 0;
  if (env != nullptr) env->m_bLayoutInProgress = 1;
  KwpLayout::layoutText(m_pDoc, start, nullptr, false, 0, false, false);
  if (env != nullptr) env->m_bLayoutInProgress = saved;
  KwpFrame* f = start->ownerFrame();
  if (f == nullptr) return;
  // The line's rectangle in page terms, down to its frame's bottom unless it
  // ends the flow.
  KrRect r;
  r.setCoords(f->m_rect.left, f->m_rect.top + start->m_nTop, f->m_rect.right,
              f->m_rect.top + start->m_nTop + start->getHeight());
  // Lines after the start may have moved as well, so the repaint reaches down to the frame's
  // bottom.
  if (start->nextInFlow() != nullptr) r.setCoords(r.left, r.top, r.right, f->m_rect.bottom);
  m_pDoc->redrawPageRect(f->getPage(), &r);
  // Cleared only once the area is repainted; the early returns above keep the group, and a later
  // call takes it up again.
  pendingGroup = -1;
}
