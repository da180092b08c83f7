// Inserting object frames into the text: a prepared frame (a picture, say)
// at the caret, and frames anchored at the end of a line.
#include <algorithm>
#include <cstdint>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpFrameBuild.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/layout/KwpWrap.h"
#include "kwp/view/KwpCharArray.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

// The area a frame is centred in when there is no caret: this many screen
// pixels from the window's top left.
constexpr int32_t kNoCaretAreaWidth = 240;
constexpr int32_t kNoCaretAreaHeight = 320;
// What a header, footer or note area keeps free beside an inserted object.
constexpr int32_t kBandReserve = 720;
// The one document kind whose inserted objects keep the place they were
// given even over another object.
constexpr int32_t kNoCascadeDocKind = 16;

bool undoSuppressed() {
  const KwpEnvState* env = KwpEnvState::current();
  return env != nullptr && env->m_bUndoOff != 0;
}

bool isTextBearingType(uint8_t t) {
  return t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
         t == kKwpFrameHeader || t == kKwpFrameFooter;
}

void moveBy(KwpFrame* frame, const KrPoint* offset) {
  if (offset == nullptr) return;
  KrRect r = frame->m_rect;
  r.offset(offset->x, offset->y);
  frame->setRect(r.left, r.top, r.right, r.bottom, true);
}

// The object characters after `from` in the line name frames whose anchor
// index moves up by one with the character put in before them.
void raiseLaterAnchors(KwpDoc* doc, KwpLine* line, int32_t from) {
  for (int32_t i = from; i < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    if (c == nullptr || c->getKind() != kKwpCharObject) continue;
    KwpFrame* f = doc->findFrameById(c->code);
    if (f != nullptr && f->m_pAnchorLine == line && f->m_nAnchorIndex == i - 1)
      f->m_nAnchorIndex = static_cast<uint16_t>(i);
  }
}

}  // namespace

int32_t KwpView::insertObjectAtCaret(KwpFrame* frame, const KrRect* rect, int32_t /*reserved*/,
                                     const KrPoint* offset, bool skipMarkers, int32_t order, bool fit) {
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr || frame == nullptr || frame->m_pOwner != nullptr) return 0;
  if (dropCaretLine != nullptr && dropCaretLine->m_pOwner == nullptr) {
    dropCaretLine = nullptr;
    dropCaretPending = 0;
  }
  if (rect != nullptr) frame->setRect(rect->left, rect->top, rect->right, rect->bottom, true);
  const bool undo = !undoSuppressed();
  KwpUndoGroup group(undo ? &doc->m_undo : nullptr);
  if (caret == nullptr || caret->mode == kKwpCaretNone) {
    // No caret: the frame floats over the page on the screen.
    KwpPage* page = getCurrentPage(0);
    if (page == nullptr) return 0;
    frame->setPage(page, 0);
    moveBy(frame, offset);
    if (rect == nullptr) {
      KrRect area(0, 0, kNoCaretAreaWidth, kNoCaretAreaHeight);
      screenToDocRect(page, &area);
      area.left = std::max(area.left, 0);
      area.top = std::max(area.top, 0);
      const int32_t w = frame->m_rect.right - frame->m_rect.left;
      const int32_t h = frame->m_rect.bottom - frame->m_rect.top;
      const int32_t left = std::max(0, (area.left + area.right - w) / 2);
      const int32_t top = std::max(0, (area.top + area.bottom - h) / 2);
      frame->setRect(left, top, left + w, top + h, true);
    }
    if (doc->m_nDocType != kNoCascadeDocKind) placePastedFrame(frame);
    // Out of text editing, with the new frame selected.
    leaveEditMode();
    // A floating object (wrap 2) tied to the text under it; a page without
    // text keeps it at its first line.
    insertObjectFrame(page, frame, 0, 2, order);
    if (frame->m_pAnchorLine == nullptr) {
      frame->m_pAnchorLine = page->getFirstTextLine();
      frame->m_nAnchorIndex = 0;
    }
    if (undo) {
      // Undo takes the new frame (and its character) out again.
      KwpUndoTableAdded* r = KwpUndoTableAdded::capture(doc, frame);
      if (r == nullptr || !doc->m_undo.record(kKwpUndoTableAdded, r)) doc->m_undo.resetUndoData();
    }
    doc->setModified(true);
    doc->m_selFrames.clear(false);
    doc->m_selFrames.append(frame);
    doc->requestRedraw(nullptr, false);
    redrawKind = 1;
    KwpViewEnv::current().lastInsertedFrameId = frame->m_nId;
    KwpLayout::invalidateFrame(doc, frame);
    return 1;
  }
  // The text position the object goes to.
  KwpTextPos at;
  if (caret->mode == kKwpCaretText && caret->deleteSelection(undo) == 0) return 0;
  if (caret->mode == kKwpCaretObjects) {
    // Before the selected object.
    KwpFrame* selected = doc->m_selFrames.firstItem();
    if (selected != nullptr && selected->isInline() && selected->m_pAnchorLine != nullptr) {
      at.set(selected->m_pAnchorLine, selected->m_nAnchorIndex);
    }
    doc->m_selFrames.clear(false);
  } else if (caret->caretLine != nullptr) {
    at.set(caret->caretLine, caret->caretOffset);
  }
  if (dropCaretLine != nullptr) {
    at.set(dropCaretLine, std::clamp(dropCaretOffset, 0, dropCaretLine->getCount()));
    if (KwpLayoutEnv::current().busy == 0) {
      dropCaretLine = nullptr;
      dropCaretPending = 0;
    }
  }
  if (at.line == nullptr || at.line->m_pOwner == nullptr) return 0;
  if (skipMarkers) KwpLayout::skipMarkersAtPosition(&at);
  KwpLine* line = at.line;
  KwpFrame* holder = line->ownerFrame();
  if (holder == nullptr) return 0;
  KwpPage* page = holder->storedPage() != nullptr ? holder->storedPage() : holder->getPage();
  frame->setPage(page, 0);
  moveBy(frame, offset);
  if (offset == nullptr && (rect == nullptr || fit)) {
    // Fitted into the text area of the frame that holds the line.
    KrRect insets;
    holder->getTextArea(&insets);
    const int32_t spacing = KwpLayout::getLineSpacing(doc, line, true, false) / 2;
    KrRect area(holder->m_rect.left + insets.left, holder->m_rect.top + insets.top,
                holder->m_rect.right - insets.right, holder->m_rect.bottom - insets.bottom - spacing);
    if (rect != nullptr) {
      area.right = std::min(area.right, area.left + (rect->right - rect->left));
      area.bottom = std::min(area.bottom, area.top + (rect->bottom - rect->top));
    }
    const uint8_t type = holder->m_nType;
    if ((type == kKwpFrameHeader || type == kKwpFrameFooter) && page != nullptr) {
      const int32_t most = page->getHeight() / 2 - insets.top - kBandReserve - spacing;
      area.bottom = std::min(area.bottom, area.top + std::max(most, 1));
    } else if (type == kKwpFrameNotes) {
      const int32_t most = holder->m_rect.bottom - holder->m_rect.top - kBandReserve - insets.top -
                           insets.bottom - spacing;
      area.bottom = std::min(area.bottom, area.top + std::max(most, 1));
    }
    // A body frame that grows with its text keeps at least its width in
    // height for the object.
    if (type == kKwpFrameBody && holder->m_nAutoSize != 0)
      area.bottom = std::max(area.bottom, area.top + (area.right - area.left));
    if (area.right > area.left && area.bottom > area.top) {
      const bool grows = type == kKwpFrameCell || holder->m_nAutoSize != 0;
      const KrRect before = frame->m_rect;
      frame->fitIntoArea(area, grows);
      // Only ever smaller: an object that fits keeps its size.
      const int32_t w = frame->m_rect.right - frame->m_rect.left;
      const int32_t h = frame->m_rect.bottom - frame->m_rect.top;
      frame->setRect(before.left, before.top, before.left + w, before.top + h, true);
    }
  } else if (holder->m_nType != kKwpFrameBody) {
    // Kept at its size, it still has to fit a reflow page: outside the body
    // text nothing else would shrink it.
    frame->fitToPage(doc);
  }
  // A pasted object over another of its page steps aside, as without a
  // caret.
  if (doc->m_nDocType != kNoCascadeDocKind) placePastedFrame(frame);
  KwpUndoItem start;
  if (undo) start.init(doc, holder, line, at.offset);
  const int32_t before = line->getCount();
  if (anchorFrameAt(line, at.offset, frame, 0, order) == 0) return 0;
  const bool inlineFrame = frame->isInline();
  if (inlineFrame) {
    raiseLaterAnchors(doc, line, frame->m_nAnchorIndex + 1);
    // The object is selected with the caret before it.
    caret->setLine(line, frame->m_nAnchorIndex, kKwpCaretInsert, true, false);
    caret->mode = kKwpCaretObjects;
    doc->m_selFrames.clear(false);
    doc->m_selFrames.append(frame);
  } else {
    caret->setLine(line, std::min<int32_t>(frame->m_nAnchorIndex, line->getCount()), kKwpCaretInsert, true,
                   false);
  }
  doc->setModified(true);
  if (undo) {
    // The object's character is an inserted range: undo takes it and its
    // frame out, redo puts both back.
    bool recorded = inlineFrame && line->getCount() == before + 1 && start.isSet() &&
                    doc->m_undo.recordInsertedRange(doc, start, line, frame->m_nAnchorIndex + 1);
    if (!inlineFrame && doc->m_floatFrames.findById(frame->m_nId) == frame) {
      // A floating object has no character of its own: undo takes the
      // frame out, redo puts it back.
      KwpUndoTableAdded* r = KwpUndoTableAdded::capture(doc, frame);
      recorded = r != nullptr && doc->m_undo.record(kKwpUndoTableAdded, r);
    }
    if (!recorded) doc->m_undo.resetUndoData();
  }
  KwpLineState::setPending(line, true);
  KwpLayout::relayoutEdit(doc, line, line, 2, 2, 0);
  caret->caretShown = 1;
  redrawKind = 1;
  return 1;
}

int32_t KwpView::anchorFrameAtLineEnd(KwpPage* page, KwpLine* line, KwpFrame* frame, int32_t inlineKind,
                                      int32_t wrap, int32_t order, bool intoTextBox) {
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr || line == nullptr || frame == nullptr || line->m_pOwner == nullptr ||
      frame->m_pOwner != nullptr || line->getCount() < 1) {
    return 0;
  }
  // A frame inside text boxes is anchored in the text that holds the
  // outermost box, right after that box.
  KwpLine* target = line;
  int32_t index = line->getCount() - 1;
  if (intoTextBox) {
    KwpFrame* box = line->ownerFrame();
    KwpFrame* outermost = nullptr;
    for (int32_t depth = 0; box != nullptr && box->m_nType == kKwpFrameTextBox && box->m_pAnchorLine != nullptr &&
                            depth < 64;
         ++depth) {
      outermost = box;
      box = box->m_pAnchorLine->ownerFrame();
    }
    if (outermost != nullptr && outermost->m_pAnchorLine->m_pOwner != nullptr) {
      target = outermost->m_pAnchorLine;
      index = std::min<int32_t>(outermost->m_nAnchorIndex + 1, target->getCount());
    }
  }
  const bool floats = KwpViewEnv::current().floatInsertedObjects != 0;
  frame->m_nWrapWord = wrap;
  frame->m_nFlags1 = static_cast<uint8_t>((frame->m_nFlags1 & ~0x03) | (floats ? 0 : (inlineKind & 0x03)));
  if (page != nullptr && frame->storedPage() == nullptr) frame->setPage(page, 0);
  doc->m_floatFrames.insertByOrder(frame, order);
  // The character takes the properties of the one it goes before (the
  // first one's when it goes at the end).
  const KwpChar* next = target->getAt(index);
  const uint16_t props = next != nullptr ? next->propIndex : target->getAt(0)->propIndex;
  KwpItemList mark(1);
  mark.cellAt(0)->set(static_cast<uint16_t>(frame->m_nId), props, kKwpCharObject, 0);
  if (!KwpCharArray::insertRange(target->cells(), index, &mark)) {
    doc->m_floatFrames.remove(frame);
    return 0;
  }
  target->setFlag(kKwpLineHasObjects, 1);
  frame->m_pAnchorLine = target;
  frame->m_nAnchorIndex = static_cast<uint16_t>(index);
  raiseLaterAnchors(doc, target, index + 1);
  // A caret at or after the place stays on the character it was at.
  if (caret != nullptr && caret->caretLine == target && caret->caretOffset >= index) ++caret->caretOffset;
  // Where the frame stands is now counted from its new anchor.
  frame->computeAnchorOffsets();
  KwpLineState::setPending(target, true);
  KwpLayout::relayoutEdit(doc, target, target, 2, 2, 0);
  return 1;
}

KwpFrame* KwpView::createAnchoredFrame(KwpPage* page, const KrRect& rect, KwpLine* line, bool intoTextBox,
                                       int32_t order) {
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr || page == nullptr || line == nullptr) return nullptr;
  KwpFrame* frame = KwpLayout::createTextFrame(doc, page, rect.left, rect.top, rect.right, rect.bottom, false);
  if (frame == nullptr) return nullptr;
  // A text box floating over the page, text wrapping round it.
  if (anchorFrameAtLineEnd(page, line, frame, 0, 2, order, intoTextBox) == 0) {
    delete frame;
    return nullptr;
  }
  if (isTextBearingType(frame->m_nType)) {
    if (KwpLine* first = KwpFrame::firstLine(frame)) KwpLayout::relayoutFrom(doc, first);
  }
  if (!frame->isInline()) {
    KwpLayout::rebuildWrapList(page);
    KwpLayout::relayoutPage(doc, page, true);
  }
  return frame;
}

void KwpView::insertObjectFrame(KwpPage* page, KwpFrame* frame, int32_t keepLayout, uint8_t wrapState,
                                int32_t orderKey) {
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr || page == nullptr || frame == nullptr) return;
  KwpFrameList* ring = page->getFloatingRing();
  if (ring == nullptr) return;
  frame->m_nWrapWord = wrapState;
  const bool floats = KwpViewEnv::current().floatInsertedObjects != 0;
  frame->m_nFlags1 = static_cast<uint8_t>((frame->m_nFlags1 & ~0x03) | (floats ? 0 : (keepLayout & 0x03)));
  if (frame->getPage() != page) frame->setPage(page, 0);
  if (ring->findById(frame->m_nId) != frame) ring->insertByOrder(frame, orderKey);
  // On a slide the texts under an object are its placeholders' own: the
  // frame stands on the slide without a character in them.
  if (doc->isPresentation() || doc->m_nViewKind == 3) {
    if (frame->m_pAnchorLine == nullptr) {
      frame->m_pAnchorLine = page->getFirstTextLine();
      frame->m_nAnchorIndex = 0;
    }
    return;
  }
  // Tied to the text under it; without text there the frame stays where
  // it was put and nothing is laid out.
  if (frame->reanchor(nullptr) == 0 || frame->m_pAnchorLine == nullptr) return;
  frame->computeAnchorOffsets();
  KwpLine* anchor = frame->m_pAnchorLine;
  // A caret at or after the new character stays on the character it was at.
  if (caret != nullptr && caret->caretLine == anchor && caret->caretOffset >= frame->m_nAnchorIndex) ++caret->caretOffset;
  KwpLineState::setPending(anchor, true);
  if (keepLayout == 0 && (frame->m_nAnchorLock & 0x30) == 0) {
    if (pointerMode == 15) return;
    KwpLayout::relayoutFrom(doc, anchor);
  } else {
    KwpLayout::relayoutEdit(doc, anchor, anchor, 2, 2, 0);
  }
}
