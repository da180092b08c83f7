// Text-position navigation: one-character steps along a text's line ring,
// into and out of nested text (text boxes, table cells, headers, footers,
// linked frames), the character at or before a place, the ends of lines,
// frames and the document, runs of equal formatting, field boundaries and
// the forward character search of find and replace.
#include <cstdint>

#include "common/text/KrCharType.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpFrameOrder.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpLineEdit.h"

namespace {

// Field marks nest; a hostile file cannot make a walk longer than this.
constexpr int32_t kMaxFieldWalk = 1 << 20;

// A table frame is not in this list: its text sits in its cells. Callers that also accept tables
// test for them separately.
bool isTextBearing(uint8_t type) {
  return type == kKwpFrameBody || type == kKwpFrameTextBox || type == kKwpFrameCell ||
         type == kKwpFrameNotes || type == kKwpFrameHeader || type == kKwpFrameFooter;
}

bool isTextCell(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  return (kind == kKwpCharText && c->getFlags() != 8) ||
         (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// Codes 10 and 11 count as line ends only in text cells or in field cells with flag 0x04. Runs of
// equal formatting stop at them.
bool isLineEndCell(const KwpChar* c) {
  if (c == nullptr || (c->code != 10 && c->code != 11)) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// In the field walks below, flag 0x01 marks the start of a field and 0x02 its end. A field cell
// with no flags is ordinary content.
bool isFieldMark(const KwpChar* c) {
  return c != nullptr && c->getKind() == kKwpCharField && c->getFlags() != 0;
}

KwpDoc* docOf(const KwpLine* line) {
  KwpDoc* doc = line != nullptr ? line->getDoc() : nullptr;
  return doc != nullptr ? doc : KwpDoc::current();
}

// The document is reached through the frame's first line; a frame without lines falls back to the
// current document.
KwpDoc* docOfFrame(KwpFrame* frame) {
  KwpPage* page = frame != nullptr ? frame->getPage() : nullptr;
  KwpLine* first = page == nullptr ? KwpFrame::firstLine(frame) : nullptr;
  KwpDoc* doc = first != nullptr ? first->getDoc() : nullptr;
  if (doc == nullptr && page != nullptr) {
    KwpLine* any = KwpFrame::firstLine(frame);
    if (any != nullptr) doc = any->getDoc();
  }
  return doc != nullptr ? doc : KwpDoc::current();
}

// The frame an object cell anchors, null for any other cell.
KwpFrame* anchoredFrame(KwpDoc* doc, const KwpChar* c) {
  if (doc == nullptr || c == nullptr || c->getKind() != kKwpCharObject) return nullptr;
  // In an object cell the character code holds the id of the frame.
  return doc->findFrameById(c->code);
}

// The first text box of the document that floats (is not placed in a line)
// and holds a line.
KwpFrame* firstFloatingTextFrame(KwpDoc* doc) {
  if (doc == nullptr) return nullptr;
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFrameTextBox && !f->isInline() && KwpFrame::firstLine(f) != nullptr) {
      return f;
    }
  }
  return nullptr;
}

KwpLine* lastLineInside(KwpFrame* frame) {
  return frame != nullptr ? KwpLayout::lastTextLineOf(frame) : nullptr;
}

// A step that ends in another frame answers 4 (same page) or 5 instead of
// 1, 2 or 3, unless the new frame is a body column.
int32_t frameRule(KwpFrame* from, const KwpLine* to, int32_t code) {
  // Codes outside 1 to 3 already tell of a frame change or of no step, so they pass through
  // unchanged.
  if (code < 1 || code > 3 || to == nullptr) return code;
  KwpFrame* f = to->ownerFrame();
  if (f == nullptr || f == from || f->m_nType == kKwpFrameBody) return code;
  KwpPage* a = from != nullptr ? from->getPage() : nullptr;
  return a == f->getPage() ? kKwpStepFrame : kKwpStepPage;
}

KwpLine* ringNext(const KwpLine* line) {
  return line->m_pOwner != nullptr ? line->m_pOwner->next(line) : nullptr;
}

KwpLine* ringPrev(const KwpLine* line) {
  return line->m_pOwner != nullptr ? line->m_pOwner->prev(line) : nullptr;
}

}  // namespace

// The end of a line and the start of the next line in the ring are one place: offset 5 in a line
// of 5 cells equals offset 0 of the line after it.
bool KwpTextPos::samePlace(const KwpTextPos& other) const {
  if (line == other.line && offset == other.offset) return true;
  if (line == nullptr || other.line == nullptr) return false;
  if (offset == line->getCount() && other.offset == 0 && ringNext(line) == other.line) return true;
  return other.offset == other.line->getCount() && offset == 0 && ringNext(other.line) == line;
}

KwpDoc* KwpTextPos::getDoc() const { return isValid() ? docOf(line) : nullptr; }

KwpChar* KwpTextPos::charAt() const { return isValid() ? line->getAt(offset) : nullptr; }

// With 1 it gives the cell before the position, with any other value the cell at it. At the edge
// of a line a copy makes the step, so this position stays put, and the search does not leave the
// line ring.
KwpChar* KwpTextPos::charAround(int32_t which) const {
  if (!isValid()) return nullptr;
  if (which == 1) {
    if (offset > 0) return line->getAt(offset - 1);
    KwpTextPos copy = *this;
    const int32_t code = copy.movePrev(false);
    // movePrev lands on the last cell of the previous line, so that cell is now the one at the
    // copy's position.
    return code == kKwpStepSamePara || code == kKwpStepNewPara ? copy.charAround(2) : nullptr;
  }
  if (offset < line->getCount()) return line->getAt(offset);
  KwpTextPos copy = *this;
  const int32_t code = copy.moveNext(false);
  // Inside a paragraph moveNext lands at offset 1 of the next line, so the cell wanted is the one
  // before the copy's position.
  return code == kKwpStepSamePara || code == kKwpStepNewPara ? copy.charAround(1) : nullptr;
}

int32_t KwpTextPos::insertCharAt(const KwpChar& cell, bool record) {
  if (!isValid()) return 0;
  return KwpLayout::insertChar(docOf(line), line, offset, cell, record);
}

int32_t KwpTextPos::deleteCharAt(bool record) {
  if (!isValid()) return 0;
  return KwpLayout::deleteChars(docOf(line), line, offset, 1, false, record);
}

int32_t KwpTextPos::setToLineEnd() {
  if (!isValid()) return 0;
  const int32_t n = line->getCount();
  // On the last line of the list the position stops before the final cell, elsewhere behind it: 6
  // cells give 5 or 6. An empty line gives 0.
  offset = ringNext(line) == nullptr && line->m_pOwner != nullptr &&
                   line->m_pOwner->nextInList(line) == nullptr
               ? (n > 0 ? n - 1 : 0)
               : n;
  return 1;
}

// A null frame means the frame of the current line. On a 0 result the position is unchanged.
int32_t KwpTextPos::setToFrameEnd(KwpFrame* frame) {
  KwpFrame* f = frame != nullptr ? frame : (line != nullptr ? line->ownerFrame() : nullptr);
  if (f == nullptr || !isTextBearing(f->m_nType)) return 0;
  KwpLine* last = KwpFrame::lastLine(f);
  if (last == nullptr) return 0;
  const int32_t n = last->getCount();
  line = last;
  offset = ringNext(last) == nullptr && n >= 1 ? n - 1 : n;
  return 1;
}

// Finds the cell that anchors the frame and goes to it. Body columns and table cells are refused;
// for a cell, callers pass the frame of its table instead. The position changes only on success.
int32_t KwpTextPos::setToFrameAnchor(KwpFrame* frame) {
  if (frame == nullptr || frame->m_nType == kKwpFrameBody || frame->m_nType == kKwpFrameCell) {
    return 0;
  }
  KwpTextPos found;
  if (KwpLayout::findFrameAnchor(docOfFrame(frame), frame->m_nId, &found,
                                 KwpLayout::kScopeInPage) == 0 ||
      !found.isValid()) {
    return 0;
  }
  line = found.line;
  offset = found.offset;
  return 1;
}

int32_t KwpTextPos::setToDocStart(KwpDoc* doc) {
  KwpLine* first = KwpLayout::firstTextLine(doc);
  // A document without a text line may still have text in a floating box.
  if (first == nullptr) first = KwpFrameOrder::firstLineInside(firstFloatingTextFrame(doc), true);
  if (first == nullptr) return 0;
  setWithIndex(first, 0, -1);
  return 1;
}

int32_t KwpTextPos::setToDocEnd(KwpDoc* doc) {
  KwpLine* last = KwpLayout::lastTextLine(doc);
  if (last == nullptr) return 0;
  const int32_t n = last->getCount();
  line = last;
  // Stays before the cell that ends the paragraph, so that text typed here still belongs to it.
  offset = last->isParaEnd() && n > 0 ? n - 1 : n;
  return 1;
}

// First works out the plain step along the line ring in nl and no, and only then commits it. With
// enter set, the step may instead go down into a frame anchored in the cell just passed, or, at
// the end of the ring, on to the next frame or back out to the anchor. The result code tells which
// kind of step was made.
int32_t KwpTextPos::moveNext(bool enter) {
  if (!isValid()) return kKwpStepNone;
  KwpLine* l = line;
  const int32_t n = l->getCount();
  int32_t o = offset;
  KwpFrame* from = l->ownerFrame();
  // Before the last cell of a paragraph the position already counts as the line end. In a closing
  // line of 5 cells, offset 4 is treated as 5, so the step goes straight to the next line.
  if (o == n - 1 && l->isParaEnd()) o = n;
  int32_t code = kKwpStepNone;
  KwpLine* nl = l;
  int32_t no = o;
  if (o < n) {
    no = o + 1;
    code = kKwpStepSameLine;
  } else {
    KwpLine* next = ringNext(l);
    if (next != nullptr && next->getCount() > 0) {
      nl = next;
      // The start of a paragraph is a place of its own. Within a paragraph, offset 0 is the same
      // place as the end of the line before, so the step must go on to 1 to make progress.
      if (next->isParaStart()) {
        no = 0;
        code = kKwpStepNewPara;
      } else {
        no = 1;
        code = kKwpStepSamePara;
      }
    }
  }
  if (!enter) {
    if (code == kKwpStepNone) return code;
    line = nl;
    offset = no;
    return code;
  }
  KwpDoc* doc = docOf(l);
  // The ring has ended. Floating text boxes come after the body text, and other frames continue
  // with the next text frame.
  if (code == kKwpStepNone) {
    KwpFrame* target = from == nullptr ? nullptr
                       : from->m_nType == kKwpFrameBody
                           ? firstFloatingTextFrame(doc)
                           : KwpFrameOrder::nextTextFrame(from, true);
    if (target != nullptr) {
      if (KwpLine* first = KwpFrameOrder::firstLineInside(target, true)) {
        line = first;
        offset = 0;
      }
      return kKwpStepFrame;
    }
    KwpFrame* leave = from;
    if (leave != nullptr && leave->m_nType == kKwpFrameCell && leave->m_pCell != nullptr) {
      KwpTable* table = leave->m_pCell->getTable();
      // A table can be divided into parts. Leaving by the last part puts the position behind the
      // whole table.
      KwpTable* lastPart = table != nullptr ? table->lastPart() : nullptr;
      if (lastPart != nullptr && lastPart->m_pFrame != nullptr) {
        leave = lastPart->m_pFrame;
      } else if (table != nullptr) {
        leave = leave->m_pCell->getTableFrame();
      }
    }
    KwpTextPos at = *this;
    if (at.setToFrameAnchor(leave) != 0) {
      line = at.line;
      // One past the anchor cell, so that the next step does not enter the same frame again.
      offset = at.offset + 1;
      return kKwpStepFrame;
    }
    return kKwpStepNone;
  }
  if (no > 0) {
    // The cell just passed lies before the new offset. If it anchors a frame with text, the step
    // ends at the start of that text.
    KwpFrame* f = anchoredFrame(doc, nl->getAt(no - 1));
    if (KwpLine* first = f != nullptr ? KwpFrameOrder::firstLineInside(f, true) : nullptr) {
      line = first;
      offset = 0;
      return kKwpStepFrame;
    }
  }
  code = frameRule(from, nl, code);
  line = nl;
  offset = no;
  return code;
}

// The mirror of moveNext: plain step first, then frames. Here the cell passed lies at the new
// offset, and nested text is entered at its end.
int32_t KwpTextPos::movePrev(bool enter) {
  if (!isValid()) return kKwpStepNone;
  KwpLine* l = line;
  KwpFrame* from = l->ownerFrame();
  int32_t code = kKwpStepNone;
  KwpLine* nl = l;
  int32_t no = offset;
  if (offset > 0) {
    no = offset - 1;
    code = kKwpStepSameLine;
  } else {
    KwpLine* prev = ringPrev(l);
    if (prev != nullptr && prev->getCount() > 0) {
      nl = prev;
      // Offset 0 is the same place as the end of the previous line, so one step back crosses that
      // line's last cell.
      no = prev->getCount() - 1;
      code = prev->isParaEnd() ? kKwpStepNewPara : kKwpStepSamePara;
    }
  }
  if (!enter) {
    if (code == kKwpStepNone) return code;
    line = nl;
    offset = no;
    return code;
  }
  KwpDoc* doc = docOf(l);
  if (code != kKwpStepNone) {
    KwpFrame* f = no < nl->getCount() ? anchoredFrame(doc, nl->getAt(no)) : nullptr;
    if (KwpLine* last = f != nullptr ? lastLineInside(f) : nullptr) {
      line = last;
      // A valid offset for the new line, in case setToFrameEnd refuses the frame.
      offset = 0;
      setToFrameEnd(last->ownerFrame());
      return kKwpStepFrame;
    }
    code = frameRule(from, nl, code);
    line = nl;
    offset = no;
    return code;
  }
  // Text in a body column has nothing before the start of its ring.
  if (from == nullptr || from->m_nType == kKwpFrameBody) return kKwpStepNone;
  if (KwpFrame* before = KwpFrameOrder::prevTextFrame(from, true)) {
    KwpLine* last = lastLineInside(before);
    if (last == nullptr) return kKwpStepNone;
    line = last;
    offset = 0;
    setToLineEnd();
    return kKwpStepFrame;
  }
  KwpFrame* leave = from;
  if (leave->m_nType == kKwpFrameCell && leave->m_pCell != nullptr &&
      leave->m_pCell->getTableFrame() != nullptr) {
    leave = leave->m_pCell->getTableFrame();
  }
  KwpTextPos at = *this;
  if (at.setToFrameAnchor(leave) != 0) {
    // Lands on the anchor cell itself, which is the place just before the frame.
    copyLineOffset(at);
    return kKwpStepFrame;
  }
  // A frame with no anchor to return to, such as a floating box, follows the body text, so the
  // step back goes to the end of the document. This matches the order in moveNext.
  return setToDocEnd(doc) != 0 ? kKwpStepFrame : kKwpStepNone;
}

// Differs from movePrev in one case only: with enter set, at the start of a frame other than a
// body column, when the frame before it holds no text line. Every other case is passed on to
// movePrev.
int32_t KwpTextPos::movePrevAcrossPages(bool enter) {
  if (!isValid()) return kKwpStepNone;
  KwpFrame* from = line->ownerFrame();
  if (!enter || offset > 0 || from == nullptr || from->m_nType == kKwpFrameBody) {
    return movePrev(enter);
  }
  KwpLine* prev = ringPrev(line);
  if (prev != nullptr && prev->getCount() > 0) return movePrev(enter);
  KwpFrame* before = KwpFrameOrder::prevTextFrame(from, false);
  if (before == nullptr || lastLineInside(before) != nullptr) return movePrev(enter);
  if (from->m_nType == kKwpFrameCell) return leaveCellBackward(from);
  KwpPage* page = before->getPage();
  KwpDoc* doc = docOf(line);
  // Below page number 3, or when the earlier page has no text line, the position stays and the
  // answer is kKwpStepFrame.
  if (page != nullptr && page->m_nPageNumber >= 3 && doc != nullptr) {
    KwpPage* earlier = doc->getPageAt(page->m_nPageNumber - 1);
    KwpLine* last = earlier != nullptr ? earlier->getLastTextLine() : nullptr;
    if (last != nullptr) {
      line = last;
      offset = 0;
      setToLineEnd();
      return kKwpStepPage;
    }
  }
  return kKwpStepFrame;
}

// Goes back from a cell that is one piece of a split cell to the nearest earlier text. For a cell
// that is not split the position stays and kKwpStepFrame is returned, so that code alone does not
// prove a move.
int32_t KwpTextPos::leaveCellBackward(KwpFrame* frame) {
  auto splitCell = [](KwpFrame* f) {
    return f != nullptr && f->m_nType == kKwpFrameCell && f->m_pCell != nullptr &&
           f->m_pCell->isSplitPiece();
  };
  if (frame == nullptr || frame->m_nType != kKwpFrameCell) return kKwpStepNone;
  if (!splitCell(frame)) return kKwpStepFrame;
  KwpFrame* f = KwpFrameOrder::prev(frame);
  // This is the first frame in its order, so the text before it is in the last cell of the table's
  // previous part.
  if (f == nullptr) {
    KwpTable* table = frame->m_pCell->getTable();
    KwpDoc* doc = docOfFrame(frame);
    KwpTable* part = table != nullptr ? table->prevPart(doc) : nullptr;
    KwpCell* cell = part != nullptr ? part->lastCell() : nullptr;
    KwpLine* last = cell != nullptr ? lastLineInside(cell->m_pFrame) : nullptr;
    if (last != nullptr) {
      line = last;
      offset = 0;
      setToLineEnd();
    }
    return kKwpStepFrame;
  }
  // Passes over split pieces without text. The first frame with a text line ends the walk, and so
  // does an empty frame that is not a split piece.
  for (int32_t guard = 0; f != nullptr && guard < kMaxFieldWalk; ++guard) {
    if (KwpLine* last = lastLineInside(f)) {
      line = last;
      offset = 0;
      setToLineEnd();
      return kKwpStepFrame;
    }
    if (!splitCell(f)) return kKwpStepNone;
    f = KwpFrameOrder::prev(f);
  }
  return kKwpStepFrame;
}

// Makes one stage of a search, not the whole of it. kKwpStepFound means that the position is on
// the match; with any other code except kKwpStepNone the caller can call again from the new place.
// Comparison starts at offset + 1, so a repeated call moves past the last match: in "abca",
// searching for "a" from offset 0 stops at 3.
int32_t KwpTextPos::findCharForward(uint16_t code, bool caseSensitive) {
  if (!isValid()) return kKwpStepNone;
  KwpLine* l = line;
  KwpFrame* from = l->ownerFrame();
  KwpDoc* doc = docOf(l);
  const int32_t n = l->getCount();
  int32_t o = offset;
  if (o == n - 1 && l->isParaEnd()) o = n;
  // Moves to the first line inside a frame, or returns -1 with the position unchanged when there
  // is none. The plain step code is passed only to learn from frameRule whether the page changes.
  auto enterFrame = [&](KwpFrame* f) -> int32_t {
    KwpLine* first = KwpFrameOrder::firstLineInside(f, true);
    if (first == nullptr) return -1;
    line = first;
    offset = 0;
    return frameRule(from, first, kKwpStepSameLine) == kKwpStepPage ? kKwpStepPage : kKwpStepFrame;
  };
  // The loop below needs two cells, so a line made of a single object is handled here.
  if (n == 1 && o == 0 && l->getFlag(kKwpLineHasObjects) != 0) {
    if (KwpFrame* f = anchoredFrame(doc, l->getAt(0))) {
      const int32_t r = enterFrame(f);
      if (r >= 0) return r;
    }
  }
  const uint16_t lower = caseSensitive ? code : KrToLowerW(code);
  while (o + 1 < n) {
    const KwpChar* c = l->getAt(o);
    if (KwpFrame* f = anchoredFrame(doc, c)) {
      const uint8_t t = f->m_nType;
      // Objects of other kinds, which hold no text, are passed over like any cell.
      if (isTextBearing(t) || t == kKwpFrameTable) {
        const int32_t r = enterFrame(f);
        if (r >= 0) return r;
        // The frame has no line to enter, so the step goes past its anchor and the caller carries
        // on in this line.
        line = l;
        offset = o + 1;
        return kKwpStepSameLine;
      }
    }
    const KwpChar* next = l->getAt(o + 1);
    if (next != nullptr && isTextCell(next)) {
      if (next->code == code || (!caseSensitive && KrToLowerW(next->code) == lower)) {
        line = l;
        offset = o + 1;
        return kKwpStepFound;
      }
      const KwpChar* after = l->getAt(o + 2);
      // These codes are the Unicode combining diacritical marks. A cell that does not match and is
      // followed by one ends this stage on that cell, and the next call goes on from there.
      if (after != nullptr && after->code >= 0x0300 && after->code <= 0x036F) {
        line = l;
        offset = o + 1;
        return kKwpStepSameLine;
      }
    }
    ++o;
  }
  KwpLine* next = ringNext(l);
  int32_t guard = 0;
  // Skips empty paragraphs, whose single cell is the paragraph end. The guard bounds the walk even
  // if the ring does not end.
  while (next != nullptr && next->isParaEnd() && next->getCount() == 1 && guard++ < kMaxFieldWalk) {
    next = ringNext(next);
  }
  if (next != nullptr && next->getCount() > 0) {
    line = next;
    offset = 0;
    return frameRule(from, next, next->isParaStart() ? kKwpStepNewPara : kKwpStepSamePara);
  }
  // The ring is used up; frames follow in the same order as in moveNext.
  KwpFrame* target = from == nullptr ? nullptr
                     : from->m_nType == kKwpFrameBody
                         ? firstFloatingTextFrame(doc)
                         : KwpFrameOrder::nextTextFrame(from, true);
  if (target != nullptr) {
    if (KwpLine* first = KwpFrameOrder::firstLineInside(target, true)) {
      line = first;
      offset = 0;
    }
    return kKwpStepFrame;
  }
  if (from != nullptr && from->m_nType == kKwpFrameCell && from->m_pCell != nullptr) {
    // From the last cell of one table part the search goes on at the anchor of the next part.
    KwpTable* table = from->m_pCell->getTable();
    KwpTable* part = table != nullptr ? table->nextPart(doc) : nullptr;
    KwpFrame* partFrame = part != nullptr ? part->m_pFrame : nullptr;
    if (partFrame != nullptr) {
      KwpTextPos at = *this;
      if (at.setToFrameAnchor(partFrame) == 0) return kKwpStepNone;
      const bool sameLine = partFrame->m_pAnchorLine == l;
      line = at.line;
      // If the next part is anchored in the line the search came from, it resumes behind that
      // anchor; in another line it starts at the front. The check below keeps the offset inside
      // the line.
      offset = sameLine ? partFrame->m_nAnchorIndex + 1 : 0;
      if (offset > line->getCount()) offset = line->getCount();
      return kKwpStepFrame;
    }
  }
  KwpFrame* leave = from;
  if (leave != nullptr && leave->m_nType == kKwpFrameCell && leave->m_pCell != nullptr &&
      leave->m_pCell->getTableFrame() != nullptr) {
    leave = leave->m_pCell->getTableFrame();
  }
  KwpTextPos at = *this;
  if (at.setToFrameAnchor(leave) == 0) return kKwpStepNone;
  line = at.line;
  offset = at.offset + 1;
  return kKwpStepFrame;
}

// Moves over cells that share one formatting index and stops before the first that differs or ends
// a line. Steps enter and leave frames, so a run can cross them. The result says only that the
// position is valid, not that it moved.
int32_t KwpTextPos::skipForwardWhileProps(uint16_t propIndex) {
  for (int32_t guard = 0; guard < kMaxFieldWalk; ++guard) {
    const KwpChar* c = charAround(2);
    if (c == nullptr || c->propIndex != propIndex || isLineEndCell(c)) break;
    if (moveNext(true) == kKwpStepNone) break;
  }
  return isValid() ? 1 : 0;
}

int32_t KwpTextPos::skipBackwardWhileProps(uint16_t propIndex) {
  for (int32_t guard = 0; guard < kMaxFieldWalk; ++guard) {
    const KwpChar* c = charAround(1);
    if (c == nullptr || c->propIndex != propIndex || isLineEndCell(c)) break;
    if (movePrev(true) == kKwpStepNone) break;
  }
  return isValid() ? 1 : 0;
}

// Goes to the end mark that closes the field at the position: onto the mark, or behind it when
// outside is set. Needs a field mark at the position, else returns 0. If the walk fails later, the
// position stays where it stopped, so keep a copy if the old place matters.
int32_t KwpTextPos::skipToFieldEnd(bool outside) {
  if (!isValid()) return 0;
  const KwpChar* here = charAt();
  if (isFieldMark(here) && (here->getFlags() & 0x02) != 0) {
    if (outside) ++offset;
    return 1;
  }
  if (!isFieldMark(charAround(2))) return 0;
  uint8_t depth = 0;
  bool first = true;
  for (int32_t guard = 0; guard < kMaxFieldWalk; ++guard) {
    const KwpChar* c = charAround(2);
    if (c == nullptr) return 0;
    if (isFieldMark(c)) {
      const uint8_t flags = c->getFlags();
      if ((flags & 0x02) != 0) {
        if (depth == 0) {
          if (outside && moveNext(false) == kKwpStepNone) return 0;
          return 1;
        }
        // An inner field has closed. With marks start, start, end, end, the second start raises
        // the depth to 1, the first end lowers it to 0, and the second end is the answer.
        --depth;
      } else if ((flags & 0x01) != 0 && !first) {
        ++depth;
      }
    }
    first = false;
    const KwpTextPos before = *this;
    if (moveNext(false) == kKwpStepNone) return 0;
    // If the step reached a new place with no cell there, one more step is tried before giving up.
    if (charAround(2) == nullptr && !samePlace(before) && moveNext(false) == kKwpStepNone) return 0;
  }
  return 0;
}

// Walks back to the start mark: just behind it, or before it when outside is set. As in
// skipToFieldEnd, a failed walk can leave the position moved.
int32_t KwpTextPos::skipToFieldStart(bool outside) {
  if (!isValid()) return 0;
  const KwpChar* here = charAt();
  if (isFieldMark(here) && (here->getFlags() & 0x01) != 0) {
    if (!outside) ++offset;
    return 1;
  }
  const KwpChar* before = charAround(1);
  if (!isFieldMark(before)) return 0;
  // Just behind a closed field, with no mark following, the position is outside that field, so
  // there is no start to look for.
  if ((before->getFlags() & 0x02) != 0 && !isFieldMark(charAround(2))) return 0;
  uint8_t depth = 0;
  bool first = true;
  for (int32_t guard = 0; guard < kMaxFieldWalk; ++guard) {
    const KwpChar* c = charAround(1);
    if (c == nullptr) return 0;
    if (isFieldMark(c)) {
      const uint8_t flags = c->getFlags();
      if ((flags & 0x01) != 0) {
        if (depth == 0) {
          if (outside && movePrev(false) == kKwpStepNone) return 0;
          return 1;
        }
        --depth;
      } else if ((flags & 0x02) != 0 && !first) {
        // Going back, an end mark opens an inner field. The first cell is not counted, because it
        // may be the end mark of the very field whose start is wanted.
        ++depth;
      }
    }
    first = false;
    if (movePrev(false) == kKwpStepNone) return 0;
  }
  return 0;
}

// Returns the code of the start mark (which is 1) or of the end mark, -1 when no field is found
// and 0 when the line has no cells. It moves this position to the mark, so call it on a copy to
// keep the place.
int32_t KwpTextPos::fieldCodeAround(int32_t which) {
  if (line == nullptr || line->cells() == nullptr) return 0;
  if (!isFieldMark(charAround(which))) return -1;
  if (which == 1) {
    if (skipToFieldStart(false) == 0) return -1;
    // The position is now just behind the start mark, so the mark is the cell before it.
    const KwpChar* start = charAround(1);
    return start != nullptr ? start->code : -1;
  }
  if (skipToFieldEnd(false) == 0) return -1;
  // Here the position is on the end mark, so the cell at it is read.
  const KwpChar* end = charAround(2);
  return end != nullptr ? end->code : -1;
}
