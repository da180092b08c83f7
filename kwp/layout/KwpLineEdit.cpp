// Line editing helpers: cells move between lines with the caret following
// them; every touched line becomes pending and loses its layout.
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"

#include <algorithm>
#include <cstring>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/layout/KwpLineGeometry.h"

namespace {

// Recording is switched off for the engine (imports, scripted edits).
bool undoOff() {
  // With no current environment, recording counts as switched on.
  const KwpEnvState* env = KwpEnvState::current();
  return env != nullptr && env->m_bUndoOff != 0;
}

// A line may have no cell list yet. An empty one is attached on first use, so callers can insert
// without testing for null.
KwpItemList* cellsOf(KwpLine* line) {
  if (line->cells() == nullptr) line->setCells(new KwpItemList());
  return line->cells();
}

// The view of the line's document, whose drop caret follows moved cells.
KwpView* viewOf(const KwpLine* line) {
  // A line that belongs to no document falls back to the current one. The result is null only when
  // neither exists, so callers test it.
  KwpDoc* doc = line != nullptr ? line->getDoc() : nullptr;
  if (doc == nullptr) doc = KwpDoc::current();
  return doc != nullptr ? &doc->m_view : nullptr;
}

void markPending(KwpLine* line) {
  // The two flags change together: positions kept from before the edit must not pass as valid
  // while the line waits for layout.
  line->setFlag(kKwpLineNeedsLayout, 1);
  line->setFlag(kKwpLinePositionsValid, 0);
}

// Removes cells [from, from + count) of a list.
bool removeCells(KwpItemList* list, int32_t from, int32_t count) {
  const int32_t n = static_cast<int32_t>(list->count());
  if (from < 0 || count <= 0 || from + count > n) return false;
  KwpChar* data = list->elementAt(0);
  // The two ranges can overlap, hence memmove. With 10 cells, removing 3 from index 2 slides the 5
  // cells at 5..9 down to 2..6, and the list shrinks to 7.
  std::memmove(data + from, data + from + count,
               static_cast<size_t>(n - from - count) * sizeof(KwpChar));
  return list->resize(static_cast<uint32_t>(n - count) * sizeof(KwpChar));
}

// Inserts count cells of src at position `at` of a list.
bool insertCells(KwpItemList* list, int32_t at, const KwpChar* src, int32_t count) {
  const int32_t n = static_cast<int32_t>(list->count());
  if (at < 0 || at > n || count < 0) return false;
  if (count == 0) return true;
  // The sizes for insertGap are in bytes, and the first is the new total. Adding 2 cells at index
  // 1 of a 5-cell list asks for 7 cells in all, with a gap of 2 at cell 1.
  const uint32_t bytes = static_cast<uint32_t>(n + count) * sizeof(KwpChar);
  if (!list->insertGap(bytes, static_cast<uint32_t>(at) * sizeof(KwpChar),
                       static_cast<uint32_t>(count) * sizeof(KwpChar)))
    return false;
  // The element address is taken after the gap is made, as growing the list may move its storage.
  // For the same reason src must not point into this list.
  std::memcpy(list->elementAt(at), src, static_cast<size_t>(count) * sizeof(KwpChar));
  return true;
}

}  // namespace

namespace KwpLayout {

// Works on bare lists, so no line is marked pending here; a caller whose list belongs to a line
// has to do that. The source keeps its cells.
void appendCells(KwpItemList* destination, const KwpItemList* source) {
  if (destination == nullptr || source == nullptr || source->count() == 0) return;
  insertCells(destination, static_cast<int32_t>(destination->count()), source->elementAt(0),
              static_cast<int32_t>(source->count()));
}

int32_t insertChar(KwpDoc* doc, KwpLine* line, int32_t index, const KwpChar& cell, bool record) {
  if (line == nullptr) return 0;
  KwpItemList* list = cellsOf(line);
  // An index equal to the count is valid and appends. The caret is not moved here.
  if (index < 0 || index > static_cast<int32_t>(list->count())) return 0;
  if (!insertCells(list, index, &cell, 1)) return 0;
  markPending(line);
  // A typed character (code below 151) joins the typing step it directly
  // follows, so that a run of typing is undone at once; objects, fields and
  // marks are steps of their own.
  const bool typed = cell.code < 151;
  if (record && doc != nullptr && !undoOff() &&
      !(typed ? doc->m_undo.recordTyping(doc, line->ownerFrame(), line, index, 1, true)
              : doc->m_undo.recordInsert(doc, line->ownerFrame(), line, index, 1))) {
    // An insertion the history does not know would make its positions wrong.
    doc->m_undo.resetUndoData();
  }
  return 1;
}

// The count may run past the end of the line: the rest is taken from the start of the next lines
// in the flow. With 5 cells, index 3 and count 4, two cells come from this line and two from the
// next. Emptied lines stay in the flow. If the text ends too early the result is 0, yet the cells
// met so far have already been copied or removed.
int32_t extractChars(KwpLine* line, int32_t index, int32_t count, KwpItemList* out, bool remove) {
  if (line == nullptr || count < 0 || index < 0) return 0;
  int32_t left = count;
  KwpLine* l = line;
  int32_t from = index;
  while (left > 0 && l != nullptr) {
    KwpItemList* list = l->cells();
    const int32_t n = list != nullptr ? static_cast<int32_t>(list->count()) : 0;
    // Only the first line can fail this test, as later lines start at 0. An index equal to the
    // count takes nothing here and goes on to the next line.
    if (from > n) return 0;
    const int32_t take = std::min(left, n - from);
    if (take > 0) {
      if (out != nullptr)
        insertCells(out, static_cast<int32_t>(out->count()), list->elementAt(from), take);
      // Removal comes after the copy, because it slides the following cells over the ones just
      // read.
      if (remove) {
        removeCells(list, from, take);
        markPending(l);
      }
      left -= take;
    }
    l = l->nextInFlow();
    from = 0;
  }
  return left == 0 ? 1 : 0;
}

int32_t deleteChars(KwpDoc* doc, KwpLine* line, int32_t index, int32_t count, bool forward,
                    bool record) {
  // A note reference leaves with its note's text: as a range.
  for (int32_t i = std::max(index, 0); doc != nullptr && line != nullptr && i < std::min(index + count, line->getCount()); ++i) {
    const KwpChar* c = line->getAt(i);
    // Mark flags 1 and 4 are the footnote and endnote references. The first one found hands over
    // the whole range, so the loop never continues past it.
    if (c->getKind() != kKwpCharMark || (c->getFlags() != 1 && c->getFlags() != 4)) continue;
    if (record && !undoOff()) return doc->m_undo.deleteRangeRecorded(doc, line, line, index, index + count);
    if (undoOff()) doc->m_undo.resetUndoData();
    return deleteRange(doc, line, line, index, index + count, false);
  }
  if (record && doc != nullptr && !undoOff()) {
    // A true result means the recording call has carried out the removal as well, so the cells
    // must not be extracted again.
    if (doc->m_undo.recordDeleteChars(doc, line != nullptr ? line->ownerFrame() : nullptr, line,
                                      index, count, forward)) {
      return 1;
    }
    // Not recorded (no saved position): removed all the same, and the
    // history, which no longer matches the text, is dropped.
    if (extractChars(line, index, count, nullptr, true) == 0) return 0;
    doc->m_undo.resetUndoData();
    return 1;
  }
  if (doc != nullptr && undoOff()) doc->m_undo.resetUndoData();
  return extractChars(line, index, count, nullptr, true);
}

// With a target, the tail goes in front of its cells and no paragraph flags change. Without one, a
// new line takes the tail, and an index at the end of the line gives an empty new line.
KwpLine* splitLine(KwpLine* line, int32_t index, KwpLine* target, KwpCaret* caret) {
  if (line == nullptr) return nullptr;
  KwpItemList* list = cellsOf(line);
  const int32_t n = static_cast<int32_t>(list->count());
  if (index < 0 || index > n) return nullptr;
  KwpLine* to = target;
  if (to == nullptr) {
    if (line->m_pOwner == nullptr) return nullptr;
    // The copy carries over the line's record. Positions and run arrays describe the old cells, so
    // they are cleared, and the new line gets an empty list for the tail.
    to = new KwpLine(*line);
    to->m_cellX.clear();
    to->clearRunArrays();
    to->setCells(new KwpItemList());
    // The paragraph end moves with the tail; the start stays, and with it
    // a page break before the paragraph.
    to->m_nFlags0 = static_cast<uint8_t>(to->m_nFlags0 & ~0x40);
    KwpLineState::set(to, KwpLineState::kPageBreakBefore, false);
    // Cleared only after the copy was made, so that the new line has inherited the end flag. A
    // line holding both flags (0xC0) ends up with 0x40, and the new one with 0x80.
    line->m_nFlags0 = static_cast<uint8_t>(line->m_nFlags0 & ~0x80);
    line->m_pOwner->insertAfter(line, to);
  }
  KwpItemList* dst = cellsOf(to);
  if (n > index && !insertCells(dst, 0, list->elementAt(index), n - index)) {
    if (target == nullptr) line->m_pOwner->remove(to);
    return nullptr;
  }
  // The tail is cut off only once it has been inserted elsewhere, so a failed insertion loses no
  // cells.
  list->resize(static_cast<uint32_t>(index) * sizeof(KwpChar));
  markPending(line);
  markPending(to);
  // The view's drop caret moves with the cells too.
  if (KwpView* view = viewOf(line)) {
    // Splitting 8 cells at 5 turns offset 6 into offset 1 of the receiving line. When the split is
    // at the very end and a target was given, no cell moves, and a caret at the end stays where it
    // is.
    if (view->dropCaretLine == line && view->dropCaretOffset >= index &&
        (index < n || target == nullptr)) {
      view->dropCaretLine = to;
      view->dropCaretOffset -= index;
    } else if (view->dropCaretLine == to && target != nullptr) {
      // Cells went in front of the target's own, so an offset already there shifts right by their
      // number: with 3 moved cells, 2 becomes 5.
      view->dropCaretOffset += n - index;
    }
  }
  // Caret and anchor are adjusted separately, since the ends of a selection can lie on different
  // lines.
  if (caret != nullptr) {
    if (caret->caretLine == line && caret->caretOffset >= index &&
        (index < n || target == nullptr)) {
      caret->caretLine = to;
      caret->caretOffset -= index;
    } else if (caret->caretLine == to && target != nullptr) {
      caret->caretOffset += n - index;
    }
    if (caret->anchorLine == line && caret->anchorOffset >= index &&
        (index < n || target == nullptr)) {
      caret->anchorLine = to;
      caret->anchorOffset -= index;
    } else if (caret->anchorLine == to && target != nullptr) {
      caret->anchorOffset += n - index;
    }
  }
  return to;
}

// An empty line cannot be joined: the count must be from 1 to the number of cells. Even when all
// cells move, the line itself stays in its list, and the paragraph flags of both lines are left
// alone.
KwpLine* joinIntoPrevious(KwpLine* line, int32_t count, KwpLine* previous, KwpCaret* caret) {
  if (line == nullptr || previous == nullptr || line->cells() == nullptr) return nullptr;
  KwpItemList* src = line->cells();
  const int32_t n = static_cast<int32_t>(src->count());
  if (count < 1 || count > n) return nullptr;
  KwpItemList* dst = cellsOf(previous);
  // Taken before the insertion, as the caret offsets below need the old length of the previous
  // line.
  const int32_t base = static_cast<int32_t>(dst->count());
  if (!insertCells(dst, base, src->elementAt(0), count)) return nullptr;
  removeCells(src, 0, count);
  markPending(line);
  markPending(previous);
  if (KwpView* view = viewOf(line)) {
    if (view->dropCaretLine == line) {
      // With 10 cells in the previous line and 4 moved, offset 3 becomes 13 there, while offset 4
      // stays on this line as 0.
      if (view->dropCaretOffset < count) {
        view->dropCaretLine = previous;
        view->dropCaretOffset += base;
      } else {
        view->dropCaretOffset -= count;
      }
    }
  }
  if (caret != nullptr) {
    if (caret->caretLine == line) {
      if (caret->caretOffset < count) {
        caret->caretLine = previous;
        caret->caretOffset += base;
      } else {
        caret->caretOffset -= count;
      }
    }
    if (caret->anchorLine == line) {
      if (caret->anchorOffset < count) {
        caret->anchorLine = previous;
        caret->anchorOffset += base;
      } else {
        caret->anchorOffset -= count;
      }
    }
  }
  return previous;
}

int32_t getSelectionRects(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t from, int32_t to,
                          int32_t visualFrom, int32_t visualTo, KrRect* out, int32_t capacity) {
  if (doc == nullptr || frame == nullptr || line == nullptr || out == nullptr || capacity <= 0)
    return 0;
  if (line->m_nTop == kKwpLineUnplaced) return 0;
  const int32_t count = line->getCount();
  const int32_t np = static_cast<int32_t>(line->m_cellX.count());
  if (np == 0) return 0;
  // The band starts extent A above m_nTop. With m_nTop 500, extents 200 and 60 and spacing 40, it
  // starts at 300 and is 300 high.
  const int32_t bandTop = line->m_nTop - line->m_nExtentA;
  const int32_t bandHeight =
      line->m_nExtentA + line->m_nExtentB + KwpLayout::getLineSpacing(doc, line, true, true);
  const bool vertical = frame->m_nVertical != 0;
  int32_t written = 0;
  // Takes two distances along the line, measured from the frame's edge. Once out is full, further
  // rectangles are dropped silently.
  auto emit = [&](int32_t a, int32_t b) {
    if (written >= capacity) return;
    KrRect r;
    if (!vertical) {
      r.left = frame->m_rect.left + a;
      r.right = frame->m_rect.left + b;
      r.top = frame->m_rect.top + bandTop;
      r.bottom = r.top + bandHeight;
    } else {
      // In a vertical frame the distances run down the page, or up from the bottom for direction
      // 4, and the bands stack from the right edge leftwards. With direction 4 and bottom 1000,
      // the stretch 100..300 covers 700..900.
      const int32_t dir = frame->m_nDirection2;
      if (dir == 4) {
        r.top = frame->m_rect.bottom - b;
        r.bottom = frame->m_rect.bottom - a;
      } else {
        r.top = frame->m_rect.top + a;
        r.bottom = frame->m_rect.top + b;
      }
      r.right = frame->m_rect.right - bandTop;
      r.left = r.right - bandHeight;
    }
    r.normalize();
    out[written++] = r;
  };
  const KwpCellPositions::Values positions(line->m_cellX);
  const int32_t* p = positions.data();
  if (p == nullptr) return 0;
  // Both ends at -1 select the whole line as one rectangle. The lowest and highest positions are
  // searched for because they need not ascend in cell order.
  if (from == -1 && to == -1) {
    int32_t lo = p[0], hi = p[0];
    for (int32_t k = 1; k < np; ++k) lo = std::min(lo, p[k]), hi = std::max(hi, p[k]);
    emit(lo, hi);
    return written;
  }
  if (from == -1) from = 0;
  if (to == -1) to = count;
  // A visual index within 0..count replaces its logical one; other values leave it alone. The swap
  // below comes last so that it also orders replaced ends.
  if (visualFrom >= 0 && visualFrom <= count) from = visualFrom;
  if (visualTo >= 0 && visualTo <= count) to = visualTo;
  if (from > to) std::swap(from, to);
  // The last position is the end of the line and belongs to no cell.
  if (to > np - 1) to = np - 1;
  // Sorted positions give each character's visual right edge.
  KrTypedArray<int32_t> sorted;
  if (!sorted.duplicate(reinterpret_cast<const uint8_t*>(p),
                        static_cast<uint32_t>(np) * sizeof(int32_t)))
    return 0;
  int32_t* s = sorted.elementAt(0);
  std::sort(s, s + np);
  // Read from the unsorted positions: the entry after the last cell, which need not be the
  // largest.
  const int32_t endPos = p[np - 1];
  int32_t runL = 0, runR = 0;
  bool open = false;
  for (int32_t k = from; k < to; ++k) {
    // Of cells sharing a position, the first carries the width. With positions 0, 100, 100, 200,
    // cell 1 covers 100..200 and cell 2 adds nothing.
    if (k > 0 && p[k] == p[k - 1]) continue;
    const int32_t left = p[k];
    // The nearest greater position is the right edge, whatever the direction of the text. With
    // positions 200, 100, 0 and end 300, cell 0 covers 200..300 and cell 1 covers 100..200.
    const int32_t* up = std::upper_bound(s, s + np, left);
    int32_t right = up < s + np ? *up : left;
    if (right > endPos && endPos > left) right = endPos;
    if (!open) {
      runL = left;
      runR = right;
      // Stretches that overlap or merely touch merge: 100..200 and 200..300 give one rectangle,
      // while 500..600 after them starts another. Mixed directions can thus give several
      // rectangles for one selection.
      open = true;
    } else if (left <= runR && right >= runL) {
      runL = std::min(runL, left);
      runR = std::max(runR, right);
    } else {
      emit(runL, runR);
      runL = left;
      runR = right;
    }
  }
  // The loop emits a run only when a separate one follows, so the last is still open here.
  if (open) emit(runL, runR);
  return written;
}

}  // namespace KwpLayout
