// Caret movement: by character, word, line, paragraph and page, to the
// document's ends and to a tapped point, up and down with a remembered
// column, into and out of inline objects, over zero-width marks and
// numbering labels, on horizontal and vertical text. Every key move ends
// with the caret shown and the view asked to keep it on screen.
#include <algorithm>
#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "font/KrThaiText.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpFrameOrder.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Bounds of the walks over a flow (a hostile file may hold very many lines).
constexpr int32_t kMaxWalk = 1 << 22;

// A null cell is not text, and a field cell counts as text when bit 0x04 of its flags is set.
bool isTextKind(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// The kind is tested as well as the code because an object cell keeps a frame id in its code: an
// object whose id is 10 must not read as a line end.
bool isLineEnd(const KwpChar* c) { return c != nullptr && (c->code == 10 || c->code == 11) && isTextKind(c); }

// The flags must equal 8 exactly; a cell that has further bits set beside it is no label.
bool isLabel(const KwpChar* c) {
  return c != nullptr && c->getKind() == kKwpCharText && c->getFlags() == 8;
}

// A non-text cell, or a space, tab, code 10 or code 11.
bool isSeparator(const KwpChar* c) {
  // A null cell also counts as a separator.
  if (c == nullptr || c->getKind() != kKwpCharText) return true;
  return c->code == 32 || c->code == 9 || c->code == 10 || c->code == 11;
}

// The flags are compared as a number from 3 to 6 here, not tested bit by bit.
bool isSectionBreakMark(const KwpChar* c) {
  return c != nullptr && c->getKind() == kKwpCharText && c->code == 10 && c->getFlags() >= 3 &&
         c->getFlags() <= 6;
}

// Offsets the caret does not stop at: inside a run of label cells, or at a
// paragraph start followed by a label cell.
bool isNoStop(const KwpLine* line, int32_t offset) {
  // The offset after the last cell is a stop by this rule. With labels in cells 0 to 2 of a
  // paragraph start and text from cell 3, offsets 0, 1 and 2 are refused and 3 is the first stop.
  // In a label run further along a line, the place before its first label is still a stop.
  if (line == nullptr || offset < 0 || offset >= line->getCount()) return false;
  const KwpChar* at = line->getAt(offset);
  if (offset == 0) return line->isParaStart() && isLabel(at);
  return isLabel(at) && isLabel(line->getAt(offset - 1));
}

bool isVertical(const KwpFrame* f) { return f != nullptr && f->m_nVertical != 0; }

// Whether the place before `offset` is inside a Thai cluster: the
// character at it combines with the one before.
bool insideThaiCluster(const KwpLine* line, int32_t offset) {
  // Both ends of the line are ruled out first, so that the cell at the offset and the one before
  // it exist when they are read below.
  if (line == nullptr || offset <= 0 || offset >= line->getCount()) return false;
  const KwpChar* at = line->getAt(offset);
  const KwpChar* before = line->getAt(offset - 1);
  return at->code >= 0x0E01 && at->code <= 0x0E5B && before->code >= 0x0E01 && before->code <= 0x0E5B &&
         ThaiCombines(before->code, at->code);
}

KwpLine* nextLine(const KwpLine* l) { return l != nullptr ? l->nextInFlow() : nullptr; }
KwpLine* prevLine(const KwpLine* l) { return l != nullptr ? l->prevInFlow() : nullptr; }

// The caret offset at which a line ends for a move to its end.
int32_t lineEndOffset(const KwpLine* l) {
  // A paragraph's last line of 5 cells gives 4, the place before its end mark; a wrapped line of 5
  // cells gives 5. An empty line gives 0.
  const int32_t n = l->getCount();
  return l->isParaEnd() && n > 0 ? n - 1 : n;
}

// A placeholder frame of a slide that holds no text yet.
bool isEmptyPlaceholder(const KwpFrame* f) {
  // A frame with no lines, or with a single line of at most one cell, holds no text; the one cell
  // leaves room for a paragraph mark.
  if (f->m_nPlaceholderKind == 0) return false;
  const KwpLine* first = KwpFrame::firstLine(f);
  return first == nullptr || (first->getCount() <= 1 && KwpFrame::lastLine(f) == first);
}

// One flag for the whole program: all carets share the overwrite state, whichever view they belong
// to.
uint8_t g_overwrite = 0;

}  // namespace

uint8_t& KwpCaret::overwriteFlag() { return g_overwrite; }

// The x that up and down moves aim for, with -1 for none remembered. It is returned by reference
// so that callers can write it. It lives in the view, so carets on one view share it; carets
// without a view share the static.
int32_t& KwpCaret::goalColumn() {
  static int32_t none = -1;
  return view != nullptr ? view->caretGoalX : none;
}

void KwpCaret::resetGoalColumn() { goalColumn() = -1; }

// The moves write caretLine and caretOffset directly, so lineChanged passes the pair through
// setLine afterwards. Scrolling comes last, once the view has been synchronised; with no caret
// line the view is synchronised but not scrolled.
void KwpCaret::closing(int32_t reason, bool lineChanged) {
  if (lineChanged && caretLine != nullptr) setLine(caretLine, caretOffset, kKwpCaretKeepMode, true, true);
  syncToView();
  if (view != nullptr && caretLine != nullptr) view->scrollToCaret(caretLine, caretOffset, reason, false);
}

// Turns a text selection into a plain caret, at the anchor or at the moving end. Other modes are
// left untouched, mode 3 included. The selection is invalidated first, while the mode and both
// ends still describe it.
void KwpCaret::collapseSelection(bool toAnchor) {
  if (mode != kKwpCaretText) return;
  invalidateSelection();
  if (toAnchor && anchorLine != nullptr) {
    caretLine = anchorLine;
    // An anchorIndex other than -1 takes precedence over anchorOffset.
    caretOffset = anchorIndex != -1 ? anchorIndex : anchorOffset;
  }
  caretIndex = -1;
  anchorLine = nullptr;
  mode = kKwpCaretInsert;
  editTarget = 0;
  if (view != nullptr) view->selectionChanged = 1;
}

// ---- marker and label helpers ----

bool KwpCaret::isAtMarker(bool before, bool fieldMarksToo) const {
  // The argument before matters just when the caret stands past the line's last cell: it chooses
  // whether the previous cell of this line or the first cell of the next line is looked at
  // instead.
  if (caretLine == nullptr) return false;
  const KwpChar* c = caretLine->getAt(caretOffset);
  if (c == nullptr) {
    if (before) {
      c = caretOffset > 0 ? caretLine->getAt(caretOffset - 1) : nullptr;
    } else {
      KwpLine* n = nextLine(caretLine);
      c = n != nullptr ? n->getAt(0) : nullptr;
    }
  }
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  if (kind == kKwpCharMemo || kind == kKwpCharHyperlink) return true;
  return fieldMarksToo && kind == kKwpCharField;
}

// Steps one cell back through the flow and, with skipMarkers, goes on until the caret is off memo
// and hyperlink cells. At the start of the flow the caret stays where it has got to.
void KwpCaret::stepBackward(bool skipMarkers) {
  for (int32_t guard = 0; caretLine != nullptr && guard < kMaxWalk; ++guard) {
    if (caretOffset > 0) {
      --caretOffset;
    } else {
      KwpLine* p = prevLine(caretLine);
      if (p == nullptr) return;
      caretLine = p;
      // The previous line is entered before its last cell, not after it: 5 cells give offset 4, an
      // empty line gives 0.
      caretOffset = std::max(p->getCount() - 1, 0);
      setFrame(p->ownerFrame());
    }
    if (!skipMarkers || !isAtMarker(true, false)) return;
  }
}

// The offset after the last cell is a place of its own here: in a line of 5 cells the caret goes
// from 4 to 5, and then to 0 of the next line. The line flag is read once, from the line the step
// starts on, even if the walk crosses into another.
void KwpCaret::stepForward(bool skipMarkers) {
  const bool stopAtFirst = caretLine != nullptr && caretLine->getFlag(kKwpLineFieldMarks) != 0;
  for (int32_t guard = 0; caretLine != nullptr && guard < kMaxWalk; ++guard) {
    if (caretOffset < caretLine->getCount()) {
      ++caretOffset;
    } else {
      KwpLine* n = nextLine(caretLine);
      if (n == nullptr) return;
      caretLine = n;
      caretOffset = 0;
      setFrame(n->ownerFrame());
    }
    if (!skipMarkers || !isAtMarker(false, false)) return;
    // From a line with that flag the step ends at the first marker instead of passing it, and the
    // code of the cell there is kept in lastCode.
    if (stopAtFirst) {
      const KwpChar* c = caretLine->getAt(caretOffset);
      if (c != nullptr) lastCode = c->code;
      return;
    }
  }
}

// Moves the caret forward past numbering labels and tells whether it moved. Only the offset
// changes, so a caller that has already placed the caret must update its position again.
bool KwpCaret::skipLabels() {
  if (caretLine == nullptr) return false;
  const int32_t start = caretOffset;
  // At offset 0 one label is passed even on a line that starts no paragraph, where isNoStop would
  // let the caret rest. With labels in cells 0 and 1, the caret goes to 1 here and the loop takes
  // it to 2.
  if (caretOffset == 0 && isLabel(caretLine->getAt(0))) caretOffset = 1;
  while (caretOffset < caretLine->getCount() && isNoStop(caretLine, caretOffset)) ++caretOffset;
  return caretOffset != start;
}

// Moves the caller's position back by total - start places and leaves the caret itself alone.
// Entering the previous line costs one step: with total 10 and start 7, offset 1 goes to 0, then
// to 4 of a previous line of 5 cells, then to 3. At the start of the flow the remaining steps are
// dropped.
void KwpCaret::moveBackBy(KwpLine** line, int32_t* offset, int32_t total, int32_t start) const {
  if (line == nullptr || offset == nullptr || *line == nullptr || start < 0 || start >= total ||
      total < 1) {
    return;
  }
  for (int32_t steps = total - start; steps > 0; --steps) {
    if (*offset > 0) {
      --*offset;
      continue;
    }
    KwpLine* p = prevLine(*line);
    if (p == nullptr) return;
    *line = p;
    *offset = std::max(p->getCount() - 1, 0);
  }
}

// ---- simple steps ----

bool KwpCaret::stepLeft() {
  if (view == nullptr || mode == kKwpCaretNone || caretLine == nullptr) return false;
  // The view is asked first whether the step crosses a frame; a nonzero answer means that it has
  // dealt with the step.
  if (view->stepBackwardAcrossFrame(caretLine, caretOffset) != 0) return true;
  KwpLine* l = caretLine;
  int32_t o = caretOffset;
  if (o == 0) {
    KwpLine* p = prevLine(l);
    if (p == nullptr) return false;
    l = p;
    // A paragraph's last line is entered before its end mark, a wrapped line after its last cell.
    o = lineEndOffset(p);
  } else {
    --o;
  }
  setLine(l, o, kKwpCaretInsert, false, true);
  return true;
}

bool KwpCaret::stepRight() {
  if (view == nullptr || mode == kKwpCaretNone || caretLine == nullptr) return false;
  if (view->stepForwardAcrossFrame(caretLine, caretOffset) != 0) return true;
  const KwpChar* c = caretLine->getAt(caretOffset);
  // A line-end cell is not stepped over: the caret before it goes straight to the next line. On a
  // wrapped line the caret first reaches the offset after the last cell, where there is no cell,
  // and crosses over with the next step.
  if (c != nullptr && !isLineEnd(c)) {
    setLine(caretLine, caretOffset + 1, kKwpCaretInsert, false, true);
    return true;
  }
  KwpLine* n = nextLine(caretLine);
  if (n == nullptr) return false;
  setLine(n, 0, kKwpCaretInsert, false, true);
  return true;
}

// ---- key dispatch ----

void KwpCaret::keyDown(int32_t screenHeight, int32_t key) {
  // Delete and Insert are dealt with ahead of the caret checks, so they work without a caret line.
  // Delete concerns selected objects here, not text.
  if (mode == kKwpCaretNone || (key != kKwpKeyPageUp && key != kKwpKeyPageDown)) {
    if (key == kKwpKeyDelete) {
      if (view != nullptr) view->deleteSelectedObjects();
      return;
    }
    if (key == kKwpKeyInsert) {
      overwriteFlag() = overwriteFlag() != 0 ? 0 : 1;
      return;
    }
  }
  // Records where the caret was on screen before a page key moves it. A point other than (-1, -1)
  // is kept, so repeated page keys go on using the first one.
  if ((key == kKwpKeyPageUp || key == kKwpKeyPageDown) && mode != kKwpCaretNone &&
      caretLine != nullptr && pageScrollPoint.x == -1 && pageScrollPoint.y == -1) {
    KwpFrame* f = caretLine->ownerFrame();
    int32_t x = KwpLayoutCalls::offsetX(m_pDoc, caretLine, caretOffset);
    int32_t y = caretLine->m_nTop + (key == kKwpKeyPageUp ? caretLine->m_nExtentA : 0);
    KrPoint p(x, y);
    // On vertical text the distance along the line becomes y, and the line's own y is counted from
    // the right edge. In a frame 500 wide, x 40 and y 120 give the point (380, 40).
    if (f != nullptr && f->m_nVertical == 1) p = KrPoint(f->m_rect.right - f->m_rect.left - y, x);
    if (view != nullptr && f != nullptr) view->frameToScreenPoint(f, &p);
    pageScrollPoint = p;
  }
  // The movement keys need a caret line and a mode from kKwpCaretInsert to 3. The frame is
  // refreshed from that line next, because the meaning of the arrows is read from it.
  if (mode < kKwpCaretInsert || mode > 3 || caretLine == nullptr) return;
  setFrame(caretLine->ownerFrame());
  const bool vertical = isVertical(frame);
  const int32_t dir = frame != nullptr ? frame->m_nDirection2 : 0;
  // Lines of vertical text stack sideways: Left goes to the next line and Right to the previous
  // one, and directions 4 and 6 swap the two.
  const bool mirrored = dir == 4 || dir == 6;
  switch (key) {
    case kKwpKeyPageUp:
      pageUp(screenHeight);
      resetGoalColumn();
      return;
    case kKwpKeyPageDown:
      pageDown(screenHeight);
      resetGoalColumn();
      return;
    case kKwpKeyEnd:
      lineEnd();
      resetGoalColumn();
      return;
    case kKwpKeyHome:
      lineHome();
      resetGoalColumn();
      return;
    // The remembered column is dropped by an arrow that runs along the line, Left and Right on
    // horizontal text, Up and Down on vertical text. An arrow that runs across lines must keep it,
    // or a passage through a short line would lose the column.
    case kKwpKeyLeft:
      if (!vertical) {
        resetGoalColumn();
        moveLeft(true, false);
      } else if (mirrored) {
        moveUp(true, false);
      } else {
        moveDown(true, false);
      }
      return;
    case kKwpKeyUp:
      if (vertical) resetGoalColumn();
      if (vertical) {
        moveLeft(true, false);
      } else {
        moveUp(true, false);
      }
      return;
    case kKwpKeyRight:
      if (!vertical) {
        resetGoalColumn();
        moveRight(true, false);
        return;
      }
      if (mirrored) {
        moveDown(true, false);
      } else {
        moveUp(true, false);
      }
      updatePosition();
      syncToView();
      if (view != nullptr && caretLine != nullptr) view->scrollToCaret(caretLine, caretOffset, 0, false);
      return;
    case kKwpKeyDown:
      if (vertical) {
        resetGoalColumn();
        moveRight(true, false);
      } else {
        moveDown(true, false);
      }
      return;
    default:
      return;
  }
}

// ---- left and right ----

void KwpCaret::moveLeft(bool move, bool extend) {
  // With move this is a key press: the selection is dropped, the caret hidden during the move and
  // the view updated at the end. Without it just the position changes, and the caller has to
  // finish the work.
  if (caretLine == nullptr) return;
  if (move) {
    if (mode == kKwpCaretNone) return;
    // With a selection the key goes to the anchor and steps off a marker there, but does not move
    // a further character.
    if (mode == kKwpCaretText || mode == 3) {
      collapseSelection(true);
      if (isAtMarker(true, true)) stepBackward(true);
      closing(0, true);
      return;
    }
    caretShown = 0;
    // A caretIndex other than -1 is the true place in the line, so the move starts from it.
    if (caretIndex != -1) caretOffset = caretIndex;
    if (view != nullptr && view->stepBackwardAcrossFrame(caretLine, caretOffset) != 0) return;
  } else if (!extend && caretIndex != -1) {
    caretOffset = caretIndex;
  }
  KwpLine* startLine = caretLine;
  const int32_t start = caretOffset;
  bool moved = false;
  // The second round is needed when the first one lands at the end of a wrapped line, where the
  // caret has not visibly moved yet.
  for (int32_t repeat = 0; repeat < 2; ++repeat) {
    if (caretOffset > 0) {
      --caretOffset;
      // Passes label cells and the inside of Thai clusters. With a base letter in cell 3 and its
      // mark in cell 4, the caret goes from 5 to 3, since 4 would split the two.
      while (caretOffset > 0 && (isNoStop(caretLine, caretOffset) || insideThaiCluster(caretLine, caretOffset))) {
        --caretOffset;
      }
      // Offset 0 before a paragraph's label is no stop, so the caret goes on to the previous line.
      // On the first line of the flow it goes back to where it began.
      if (caretOffset == 0 && isNoStop(caretLine, 0)) {
        if (prevLine(caretLine) != nullptr) {
          stepBackward(true);
        } else {
          caretOffset = start;
        }
      }
      moved = true;
      break;
    }
    KwpLine* p = prevLine(caretLine);
    if (p == nullptr) {
      // Extending past the start of a table cell's text turns the text selection into a selection
      // of the whole cell.
      if (extend && mode == kKwpCaretText && frame != nullptr && frame->m_nType == kKwpFrameCell) {
        m_pDoc->m_tableSel.selectCell(frame->m_pCell);
      }
      break;
    }
    if (mode == kKwpCaretText && p->ownerFrame() == nullptr) break;
    caretLine = p;
    const int32_t n = p->getCount();
    // Going back over a paragraph end or a code 11 is a full move by itself, so the caret rests
    // before that mark and no second round follows.
    if (p->isParaEnd() || p->endsWithCode11()) {
      caretOffset = std::max(n - 1, 0);
      moved = true;
      break;
    }
    caretOffset = n;
    moved = true;
    // The end of a wrapped line and the start of the next are one place.
    if (n == 0 || repeat == 1) break;
    // Clearing extend sends this case through the bidi pass below as well. From 0 of the line
    // after a wrapped one of 5 cells, the first round gives 5 and the second 4.
    extend = false;
  }
  if (moved && isAtMarker(true, false)) stepBackward(true);
  if (!extend) {
    // Without real progress the old offset is put back; the bidi pass is kept for a position that
    // did change.
    if (caretLine == startLine && caretOffset >= start) {
      caretOffset = start;
    } else {
      resolveBidiPosition(false);
    }
  }
  if (move) closing(0, true);
}

void KwpCaret::moveRight(bool move, bool extend) {
  // Mirrors moveLeft, but a selection collapses to its moving end rather than to the anchor.
  if (caretLine == nullptr) return;
  if (move) {
    if (mode == kKwpCaretNone) return;
    if (mode == kKwpCaretText || mode == 3) {
      collapseSelection(false);
      if (isAtMarker(false, true)) stepForward(true);
      closing(0, true);
      return;
    }
    caretShown = 0;
    if (caretIndex != -1) caretOffset = caretIndex;
    if (view != nullptr && view->stepForwardAcrossFrame(caretLine, caretOffset) != 0) return;
  }
  const int32_t n0 = caretLine->getCount();
  // Before the closing mark of the flow's last paragraph there is nowhere further to go, whether
  // moving or extending.
  if (caretOffset == n0 - 1 && caretLine->isParaEnd() && nextLine(caretLine) == nullptr) return;
  KwpLine* startLine = caretLine;
  const int32_t start = caretOffset;
  if (isAtMarker(false, false)) stepForward(true);
  for (int32_t guard = 0; guard < kMaxWalk; ++guard) {
    const KwpChar* c = caretLine->getAt(caretOffset);
    // When extending, a line-end mark counts as an ordinary cell, so that it can become part of
    // the selection. A plain move treats it as the end of the line.
    const bool lineEnd = c == nullptr || (isLineEnd(c) && !extend);
    const KwpChar* after = caretLine->getAt(caretOffset + 1);
    // A section break mark in the next cell keeps the step inside the line even if the caret
    // stands at a line end, so that the place before the break can be reached.
    if (isSectionBreakMark(after) || !lineEnd) {
      const int32_t n = caretLine->getCount();
      ++caretOffset;
      // Passes cells that are not text along with the step: from offset 2, with such cells at 3
      // and 4, the caret comes to rest at 5. It may run to the end of the line.
      while (caretOffset < n && (!isTextKind(caretLine->getAt(caretOffset)) ||
                                 insideThaiCluster(caretLine, caretOffset))) {
        ++caretOffset;
      }
      if (extend) {
        const KwpChar* here = caretLine->getAt(caretOffset);
        // A plain paragraph mark directly after the step is taken into the selection with it: with
        // two letters and a mark, extending from 1 goes to 2 and on to 3.
        if (here != nullptr && here->getKind() == kKwpCharText && here->code == 10 &&
            here->getFlags() == 0 && caretOffset + 1 <= n) {
          ++caretOffset;
        }
      }
      skipLabels();
      break;
    }
    KwpLine* next = nextLine(caretLine);
    if (next == nullptr) {
      if (extend && mode == kKwpCaretText && frame != nullptr && frame->m_nType == kKwpFrameCell) {
        m_pDoc->m_tableSel.selectCell(frame->m_pCell);
      }
      break;
    }
    if (next->ownerFrame() == nullptr) break;
    caretLine = next;
    caretOffset = 0;
    skipLabels();
    // There is also no cell at the end of a wrapped line. That is the same place as the start of
    // the next line, so the loop goes round again and moves one character on.
    if (c != nullptr) break;  // an empty line repeats the move from the next one
  }
  if (!extend) {
    if (caretLine == startLine && caretOffset <= start) {
      caretOffset = start;
    } else {
      resolveBidiPosition(false);
    }
  }
  if (move) closing(0, true);
}

// ---- up and down ----

void KwpCaret::layOutAroundEnds() {
  if (m_pDoc == nullptr) return;
  auto settle = [this](KwpLine* line) {
    // A line that is detached from its owner or not yet placed is left alone, since the layout is
    // restarted from the line itself.
    if (line != nullptr && line->needsLayout() && line->m_pOwner != nullptr &&
        !KwpLineState::unplaced(line)) {
      KwpLayout::relayoutFrom(m_pDoc, line);
    }
  };
  // Each pass may move the caret or the anchor onto another line: each end
  // is read again after the pass before.
  for (int32_t end = 0; end < 2; ++end) {
    // The neighbours are laid out along with the line because an up or down move hit-tests one of
    // them and needs its cell positions.
    settle(prevLine(end == 0 ? caretLine : anchorLine));
    settle(end == 0 ? caretLine : anchorLine);
    KwpLine* now = end == 0 ? caretLine : anchorLine;
    settle(now != nullptr ? now->nextInFlow() : nullptr);
  }
}

// Finds the place in a line nearest to x and writes it to out; on false, out has not been filled
// in. With firstRow, an inline table under x is entered by its top row, otherwise by its bottom
// row.
bool KwpCaret::hitTestLine(KwpLine* line, int32_t x, KwpTextPos* out, bool firstRow) {
  if (line == nullptr || out == nullptr || KwpLineState::unplaced(line)) return false;
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr) return false;
  if (line->needsLayout() && line->m_pOwner != nullptr) {
    KwpLayout::relayoutFrom(doc, line);
    // Laying out again can leave this line without an owner, and then it must not be used any
    // more.
    if (line->m_pOwner == nullptr) return false;
  }
  const int32_t n = line->getCount();
  // There must be one more position than cells: cx[i] is where cell i begins and cx[n] where the
  // last one ends.
  if (static_cast<int32_t>(line->m_cellX.count()) <= n) return false;
  const KwpCellPositions::Values positions(line->m_cellX);
  const int32_t* cx = positions.data();
  if (cx == nullptr) return false;
  int32_t result = 0;
  // Past the right edge the caret goes after the last cell, or before it when that cell is a line
  // end.
  if (x > cx[n]) {
    result = n > 0 && isLineEnd(line->getAt(n - 1)) ? n - 1 : n;
  } else {
    int32_t i = 0;
    while (i <= n && cx[i] < x) ++i;
    if (i <= n && cx[i] == x) {
      result = i;
    } else if (i == 0) {
      result = 0;
    } else {
      // The loop stopped at the first edge not less than x, so x lies within cell i - 1. For an
      // object cell, the code is the id of its frame.
      const KwpChar* anchor = line->getAt(i - 1);
      KwpFrame* f = anchor != nullptr && anchor->getKind() == kKwpCharObject
                        ? doc->findFrameById(anchor->code)
                        : nullptr;
      if (f != nullptr && f->m_nType == kKwpFrameTable && f->isInline() && f->table() != nullptr) {
        KwpFrame* lf = line->ownerFrame();
        // x is relative to the line's frame while the cell rectangles are not, so the frame's left
        // edge is added here and each cell's own left edge taken off below.
        const int32_t px = x + (lf != nullptr ? lf->m_rect.left : 0);
        KwpTable* t = f->table();
        KwpRow* row = firstRow ? t->m_pFirstRow : t->lastRow();
        for (KwpCell* cell = row != nullptr ? row->m_pFirstCell : nullptr; cell != nullptr;
             cell = cell->m_pNext) {
          if (cell->m_pFrame == nullptr) continue;
          const KrRect& r = cell->m_pFrame->m_rect;
          // The left edge belongs to the cell and the right edge does not, so a border shared by
          // two cells goes to the right-hand one.
          if (r.left <= px && r.right > px) {
            KwpLine* first = KwpFrame::firstLine(cell->m_pFrame);
            if (first != nullptr && hitTestLine(first, px - r.left, out, firstRow)) {
              // The column was measured in the outer frame and means nothing inside the cell; the
              // next up or down move measures a new one.
              resetGoalColumn();
              return true;
            }
          }
        }
      }
      // The nearer edge wins and a tie goes left: between edges 100 and 120, x 110 gives the left
      // one and 111 the right one.
      result = x - cx[i - 1] <= cx[i] - x ? i - 1 : i;
    }
  }
  out->setWithIndex(line, result, -1);
  return true;
}

// Like hitTestLine, but stays in the line, does not enter tables and moves on past label cells. It
// returns 0 on failure too, which a caller cannot tell from a hit at the start.
int32_t KwpCaret::hitTestOffset(KwpLine* line, int32_t x) {
  if (line == nullptr || KwpLineState::unplaced(line) || line->getCount() == 0) return 0;
  if (line->needsLayout() && m_pDoc != nullptr) {
    KwpLayout::relayoutFrom(m_pDoc, line);
    if (line->m_pOwner == nullptr) return 0;
  }
  const int32_t n = line->getCount();
  if (static_cast<int32_t>(line->m_cellX.count()) <= n) return 0;
  const KwpCellPositions::Values positions(line->m_cellX);
  const int32_t* cx = positions.data();
  if (cx == nullptr) return 0;
  int32_t result;
  if (x > cx[n]) {
    result = isLineEnd(line->getAt(n - 1)) ? n - 1 : n;
  } else {
    int32_t i = 0;
    while (i <= n && cx[i] <= x) ++i;
    // When x equals the last edge the loop runs to n + 1; this brings i back to a valid index.
    if (i > n) i = n;
    if (i == 0) {
      result = 0;
    } else {
      result = x - cx[i - 1] > cx[i] - x ? i : i - 1;
      // Equal edges mean a cell without width, and the caret goes before it. With edges 0, 10, 20,
      // 20, 30 and x 20, the search gives 3 and this makes it 2.
      if (result > 0 && cx[result] == cx[result - 1]) --result;
    }
  }
  while (result < n && isNoStop(line, result)) ++result;
  return result;
}

// Serves both directions. With move the caret is placed and shown; without it the moving end of a
// selection is set and the mode kept. The extend flag matters when there is no line left in that
// direction.
void KwpCaret::moveVertical(bool up, bool move, bool extend) {
  if (caretLine == nullptr) return;
  // Must come before the hit test, which needs laid-out lines. It can also change caretLine, hence
  // the second null check.
  layOutAroundEnds();
  if (caretLine == nullptr) return;
  if (move) {
    if (mode == kKwpCaretNone) return;
    if (mode == kKwpCaretText || mode == 3) {
      // Unlike Left and Right, the move goes on after the collapse: Up continues from the anchor,
      // Down from the moving end.
      collapseSelection(up);
    } else {
      caretShown = 0;
    }
  }
  int32_t& goal = goalColumn();
  // Measured just when no column is remembered. Starting at x 300, a line that ends at 120 puts
  // the caret at its end, but the goal stays 300 and the next long line is entered there again.
  if (goal == -1) goal = KwpLayoutCalls::offsetX(m_pDoc, caretLine, caretOffset);
  KwpLine* target = up ? prevLine(caretLine) : nextLine(caretLine);
  KwpTextPos pos;
  const bool hit = target != nullptr && hitTestLine(target, goal, &pos, !up);
  if (move) {
    if (hit) {
      caretLine = pos.line;
      caretOffset = pos.offset;
      caretIndex = -1;
    } else if (target == nullptr) {
      // With no further line, Up goes to the start of this line and Down before its last cell. If
      // there is a line but the hit test failed, the caret stays where it is.
      caretOffset = up ? 0 : std::max(caretLine->getCount() - 1, 0);
    }
    setLine(caretLine, caretOffset, kKwpCaretInsert, false, true);
    if (skipLabels()) updatePosition();
    updatePosition();
    syncToView();
    if (view != nullptr) view->scrollToCaret(caretLine, caretOffset, up ? 38 : 40, false);
    return;
  }
  if (hit) {
    KwpFrame* hf = pos.line->ownerFrame();
    KwpFrame* tf = target->ownerFrame();
    // A selection that comes from outside a table must not end inside one of its cells. Its end is
    // moved to the table's anchor: for anchor index 7, to 7 going up and to 8 going down, which
    // takes in the whole table.
    if (hf != nullptr && hf->m_nType == kKwpFrameCell &&
        (tf == nullptr || tf->m_nType != kKwpFrameCell) && hf->m_pCell != nullptr) {
      KwpFrame* tableFrame = hf->m_pCell->getTableFrame();
      if (tableFrame != nullptr && tableFrame->m_pAnchorLine != nullptr) {
        pos.setWithIndex(tableFrame->m_pAnchorLine, tableFrame->m_nAnchorIndex + (up ? 0 : 1), -1);
      }
    }
    setLine(pos.line, std::min(pos.offset, pos.line->getCount()), kKwpCaretKeepMode, true, true);
    return;
  }
  if (target == nullptr && extend) {
    if (frame != nullptr && frame->m_nType == kKwpFrameCell) {
      m_pDoc->m_tableSel.selectCell(frame->m_pCell);
    } else if (!up) {
      // Extends to the last cell, but does not pull back an end that is already beyond it.
      const int32_t last = std::max(caretLine->getCount() - 1, 0);
      if (caretOffset < last) caretOffset = last;
    } else {
      caretOffset = 0;
    }
  }
}

void KwpCaret::moveUp(bool move, bool extend) { moveVertical(true, move, extend); }
void KwpCaret::moveDown(bool move, bool extend) { moveVertical(false, move, extend); }

// ---- line ends, words and paragraphs ----

void KwpCaret::lineHome() {
  if (mode == kKwpCaretNone || caretLine == nullptr) return;
  if (mode == kKwpCaretText) {
    invalidateSelection();
    // Home goes to the start of the line that holds the anchor, not the line of the moving end.
    if (anchorLine != nullptr) caretLine = anchorLine;
    anchorLine = nullptr;
    mode = kKwpCaretInsert;
    if (view != nullptr) view->selectionChanged = 1;
  }
  caretShown = 0;
  caretIndex = -1;
  caretOffset = 0;
  skipLabels();
  closing(0, true);
}

void KwpCaret::lineEnd() {
  if (mode == kKwpCaretNone || caretLine == nullptr) return;
  // The caret stays on the line of the moving end here, and the offset is set below, so nothing is
  // taken from the anchor.
  if (mode == kKwpCaretText) {
    invalidateSelection();
    anchorLine = nullptr;
    mode = kKwpCaretInsert;
    if (view != nullptr) view->selectionChanged = 1;
  }
  caretShown = 0;
  caretIndex = -1;
  caretOffset = lineEndOffset(caretLine);
  closing(0, true);
}

void KwpCaret::wordLeft() {
  if (mode == kKwpCaretNone || caretLine == nullptr) return;
  collapseSelection(true);
  caretShown = 0;
  // From the start of a line the caret first goes to the end of the previous one; the scan below
  // does not cross lines.
  if (caretOffset == 0 && !stepLeft()) return;
  int32_t i = caretOffset;
  bool seenWord = false;
  // Separators are passed until a word has been seen, then the scan stops at its first cell. In
  // "ab cd " it goes from 6 over the space, d and c, and stops at 3.
  while (i > 0) {
    const KwpChar* c = caretLine->getAt(i - 1);
    if (isSeparator(c)) {
      if (seenWord) break;
    } else {
      seenWord = true;
    }
    --i;
  }
  caretOffset = i;
  caretIndex = -1;
  closing(0, true);
}

void KwpCaret::wordRight() {
  if (mode == kKwpCaretNone || caretLine == nullptr) return;
  collapseSelection(false);
  caretShown = 0;
  // The offset a word move may reach in a line: before the line-end mark if there is one,
  // otherwise after the last cell.
  auto limitOf = [](const KwpLine* l) {
    const int32_t n = l->getCount();
    return n > 0 && isLineEnd(l->getAt(n - 1)) ? n - 1 : n;
  };
  if (caretOffset >= limitOf(caretLine)) {
    KwpLine* n = nextLine(caretLine);
    if (n == nullptr) return;
    setLine(n, 0, kKwpCaretInsert, false, true);
  }
  const int32_t limit = limitOf(caretLine);
  int32_t i = caretOffset;
  bool seenSeparator = false;
  // Passes the rest of the word and the separators after it: in "ab cd" the caret goes from 0 to
  // 3. With no further word in the line it stops at the limit.
  while (i < limit) {
    const bool sep = isSeparator(caretLine->getAt(i));
    if (sep) {
      seenSeparator = true;
    } else if (seenSeparator) {
      break;
    }
    ++i;
  }
  caretOffset = i;
  caretIndex = -1;
  closing(0, true);
}

void KwpCaret::nextParagraph() {
  if (mode == kKwpCaretNone || caretLine == nullptr) return;
  collapseSelection(false);
  caretShown = 0;
  KwpLine* l = nextLine(caretLine);
  for (int32_t guard = 0; l != nullptr && guard < kMaxWalk; ++guard, l = nextLine(l)) {
    if (l->isParaStart()) {
      caretLine = l;
      caretOffset = 0;
      closing(0, true);
      return;
    }
  }
  KwpLine* last = caretLine;
  // There is no later paragraph, so the caret goes before the last cell of the flow.
  for (int32_t guard = 0; nextLine(last) != nullptr && guard < kMaxWalk; ++guard) last = nextLine(last);
  caretLine = last;
  caretOffset = std::max(last->getCount() - 1, 0);
  closing(0, true);
}

void KwpCaret::prevParagraph() {
  if (mode == kKwpCaretNone || caretLine == nullptr) return;
  collapseSelection(true);
  caretShown = 0;
  KwpLine* start = caretLine->getParaStart();
  // From inside a paragraph the key goes to that paragraph's start; pressed again there, it goes
  // to the start of the one before.
  if (caretOffset == 0 && start == caretLine) {
    KwpLine* p = prevLine(caretLine);
    if (p != nullptr) start = p->getParaStart();
  }
  caretLine = start;
  caretOffset = 0;
  closing(0, true);
}

// ---- pages ----

int32_t KwpCaret::lineScreenY(KwpLine* line, bool bottom) const {
  // An unplaced line gives 0, which lies within the range both page walks accept, so they pass
  // over it and go on.
  if (view == nullptr || line == nullptr || KwpLineState::unplaced(line)) return 0;
  KwpFrame* f = line->ownerFrame();
  if (f == nullptr) return 0;
  const int32_t y = bottom ? line->m_nTop + line->getHeight()
                           : line->m_nTop - line->m_nExtentA - line->m_nExtentB;
  return view->frameToScreenY(f, y);
}

void KwpCaret::pageUp(int32_t screenHeight) {
  if (mode == kKwpCaretNone || caretLine == nullptr || m_pDoc == nullptr) return;
  collapseSelection(true);
  caretShown = 0;
  if (view != nullptr) view->selectionChanged = 1;
  // With this flag set, paging goes by screen height along the flow; otherwise it goes by document
  // pages.
  if ((m_pDoc->m_flags[3] & 0x40) != 0) {
    KwpLine* l = caretLine;
    KwpLine* stop = l;
    // Goes back while the line's top is no more than one screen height above 0. With a height of
    // 800, a top at -790 is passed and one at -810 ends the walk.
    for (int32_t guard = 0; l != nullptr && guard < kMaxWalk && lineScreenY(l, false) >= -screenHeight;
         ++guard) {
      stop = l;
      l = prevLine(l);
    }
    KwpLine* chosen = stop;
    // The line that ended the walk is already too far, so the one after it is taken.
    if (l != nullptr) chosen = nextLine(l) != nullptr ? nextLine(l) : stop;
    // Makes the key move by at least one line, even if a single line is taller than the screen.
    if (chosen == caretLine && prevLine(caretLine) != nullptr) chosen = prevLine(caretLine);
    caretLine = chosen;
    caretOffset = 0;
    closing(0, true);
    return;
  }
  KwpPage* page = currentPage();
  // On page 1 the page stays the same, and the caret goes to its first text line.
  if (page != nullptr && page->m_nPageNumber > 1) {
    KwpPage* before = m_pDoc->getPageAt(page->m_nPageNumber - 1);
    if (before != nullptr) page = before;
  }
  KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
  if (first != nullptr) {
    caretLine = first;
    caretOffset = 0;
  }
  closing(0, true);
}

void KwpCaret::pageDown(int32_t screenHeight) {
  if (mode == kKwpCaretNone || caretLine == nullptr || m_pDoc == nullptr) return;
  collapseSelection(false);
  caretShown = 0;
  if (view != nullptr) view->selectionChanged = 1;
  if ((m_pDoc->m_flags[3] & 0x40) != 0) {
    KwpLine* l = caretLine;
    KwpLine* stop = l;
    // Goes forward while the line's bottom still fits the screen; the first line that does not fit
    // is the one the caret goes to.
    for (int32_t guard = 0; l != nullptr && guard < kMaxWalk && lineScreenY(l, true) <= screenHeight;
         ++guard) {
      stop = l;
      l = nextLine(l);
    }
    KwpLine* chosen = l != nullptr ? l : stop;
    if (chosen == caretLine && nextLine(caretLine) != nullptr) chosen = nextLine(caretLine);
    caretLine = chosen;
    caretOffset = 0;
    closing(0, true);
    return;
  }
  KwpPage* page = currentPage();
  // The page count comes from the pages the view shows, if there is a view, and from the document
  // otherwise.
  KwpPageArray* pages = view != nullptr ? view->shownPages() : m_pDoc->getPageSet();
  const int32_t count = pages != nullptr ? pages->getCount() : m_pDoc->getPageCount();
  KwpLine* target = nullptr;
  if (page != nullptr && count > page->m_nPageNumber) {
    KwpPage* next = m_pDoc->getPageAt(page->m_nPageNumber + 1);
    target = next != nullptr ? next->getFirstTextLine() : nullptr;
  } else if (page != nullptr) {
    // On the last page the caret goes to the start of its last text line.
    target = page->getLastTextLine();
  }
  if (target != nullptr) {
    caretLine = target;
    caretOffset = 0;
  }
  closing(0, true);
}

// ---- document ends ----

void KwpCaret::documentStart(bool quiet) {
  // With quiet the view is not scrolled, and the caret mode is not given up when no line is found.
  if (m_pDoc == nullptr) return;
  if (mode == kKwpCaretText) {
    invalidateSelection();
    if (view != nullptr) view->selectionChanged = 1;
  } else if (mode == kKwpCaretInsert) {
    caretShown = 0;
  }
  const bool presentationView = m_pDoc->m_nViewKind == 3;
  if (mode == kKwpCaretInsert || mode == kKwpCaretText) {
    KwpLine* first = m_pDoc->getFirstBodyLine();
    // In a document without body text, the start of the caret's own flow stands in for it.
    if (first == nullptr && !quiet && caretLine != nullptr) first = caretLine->firstInFlow();
    if (first != nullptr) {
      setLine(first, 0, kKwpCaretInsert, true, true);
      syncToView();
      if (!quiet && view != nullptr) view->scrollToCaret(first, 0, 36, false);
      return;
    }
    if (!quiet) {
      mode = kKwpCaretNone;
      return;
    }
  } else if (!(presentationView && quiet)) {
    return;
  }
  for (KwpFrame* f = KwpFrameOrder::firstTextFrame(m_pDoc); f != nullptr;
       f = KwpFrameOrder::nextTextFrame(f, true)) {
    // Empty placeholders are passed over in view kind 3, so the caret lands in the first frame
    // that holds text.
    if (presentationView && isEmptyPlaceholder(f)) continue;
    KwpLine* first = KwpFrameOrder::firstLineInside(f, true);
    if (first == nullptr) continue;
    setLine(first, 0, kKwpCaretInsert, true, true);
    syncToView();
    return;
  }
}

void KwpCaret::documentEnd(bool quiet) {
  if (m_pDoc == nullptr) return;
  if (mode == kKwpCaretText) {
    invalidateSelection();
    if (view != nullptr) view->selectionChanged = 1;
    mode = kKwpCaretInsert;
  } else if (mode == kKwpCaretInsert) {
    caretShown = 0;
  }
  KwpLine* last = KwpLayout::lastTextLine(m_pDoc);
  // A line that is not placed yet cannot be scrolled to, so the walk goes back to the nearest
  // placed one.
  if (last != nullptr && !quiet) {
    int32_t guard = 0;
    while (last != nullptr && KwpLineState::unplaced(last) && guard++ < kMaxWalk) last = prevLine(last);
    if (last == nullptr) {
      mode = kKwpCaretNone;
      return;
    }
  }
  if (last == nullptr && (mode == kKwpCaretInsert || mode == kKwpCaretText) && !quiet &&
      caretLine != nullptr) {
    last = caretLine->lastInFlow();
  }
  if (last == nullptr && quiet) {
    for (KwpFrame* f = KwpFrameOrder::lastTextFrame(m_pDoc); f != nullptr;
         f = KwpFrameOrder::prevTextFrame(f, true)) {
      if (m_pDoc->m_nViewKind == 3 && isEmptyPlaceholder(f)) continue;
      last = KwpLayout::lastTextLineOf(f);
      if (last != nullptr) break;
    }
  }
  // Unlike documentStart, a quiet call also gives up the caret when no line is found.
  if (last == nullptr) {
    mode = kKwpCaretNone;
    return;
  }
  setLine(last, lineEndOffset(last), kKwpCaretInsert, true, true);
  syncToView();
  if (!quiet && view != nullptr) view->scrollToCaret(last, caretOffset, 35, false);
}

// ---- taps ----

int32_t KwpCaret::placeAt(KwpFrame* f, const KrPoint& point, bool setCaret, bool adjust) {
  if (f == nullptr || view == nullptr || m_pDoc == nullptr) return 0;
  // A selection the pointer is making is not given up for a tap.
  if (view->pointerSelection != 0 && mode == kKwpCaretText) return 0;
  // In such a document, text in a frame with a locked anchor takes no caret, and the current one
  // is left as it was.
  if (m_pDoc->m_nDocType == kKwpDocDocx && (m_pDoc->m_flags[2] & 0x40) != 0 &&
      m_pDoc->m_nCompatLevel < 13 && f->m_nAnchorLock != 0) {
    return 0;
  }
  KwpTextPos pos;
  if (view->hitTestFrameText(f, point.x, point.y, &pos) == 0 || pos.line == nullptr) {
    // A tap that hits no text takes the caret away.
    mode = kKwpCaretNone;
    return 0;
  }
  // A tap on the place where the caret is already shown changes nothing and returns 0.
  if (mode == kKwpCaretInsert && caretShown != 0 && pos.line == caretLine &&
      pos.offset == caretOffset) {
    return 0;
  }
  // A tap between "[" and "]" selects the bracketed placeholder.
  if (view->placeholderSelection != 0) {
    // Looks to the left of the tap for code 91, "[", and gives up at a 93, "]", which would mean
    // that the tap is outside the pair. Cells other than plain text are passed over.
    int32_t open = -1;
    for (int32_t i = pos.offset - 1; i >= 0; --i) {
      const KwpChar* c = pos.line->getAt(i);
      if (c->getKind() != kKwpCharText || c->getFlags() != 0) continue;
      if (c->code == 93) break;
      if (c->code == 91) {
        open = i;
        break;
      }
    }
    int32_t close = -1;
    for (int32_t i = pos.offset; open >= 0 && i < pos.line->getCount(); ++i) {
      const KwpChar* c = pos.line->getAt(i);
      if (c->getKind() != kKwpCharText || c->getFlags() != 0) continue;
      if (c->code == 91) break;
      if (c->code == 93) {
        close = i;
        break;
      }
    }
    if (open >= 0 && close >= 0) {
      // The anchor goes before the opening bracket and the caret after the closing one: in
      // "[abc]", a tap at 2 finds 0 and 4 and selects from 0 to 5.
      setSelection(pos.line, open, -1);
      setLine(pos.line, close + 1, kKwpCaretText, true, true);
      return 1;
    }
  }
  if (adjust && pos.offset > 0) {
    const KwpChar* before = pos.line->getAt(pos.offset - 1);
    const KwpChar* at = pos.line->getAt(pos.offset);
    // The caret is moved off a field mark next to it: from after a mark with bit 1 to before it,
    // or from before a mark with bit 2 to after it.
    if (before != nullptr && before->getKind() == kKwpCharField && (before->getFlags() & 1) != 0) {
      --pos.offset;
    } else if (at != nullptr && at->getKind() == kKwpCharField && (at->getFlags() & 2) != 0) {
      ++pos.offset;
    }
    for (int32_t guard = 0; guard < kMaxWalk; ++guard) {
      const KwpChar* c = pos.line->getAt(pos.offset);
      if (c == nullptr || c->getKind() != kKwpCharMemo || (c->getFlags() & 2) == 0) break;
      ++pos.offset;
    }
    for (int32_t guard = 0; pos.offset > 0 && guard < kMaxWalk; ++guard) {
      const KwpChar* c = pos.line->getAt(pos.offset - 1);
      // Cells with bit 2 end this walk, so it cannot undo the steps the loop above has just made
      // over them.
      if (c->getKind() != kKwpCharMemo || (c->getFlags() & 1) == 0 || (c->getFlags() & 2) != 0) break;
      --pos.offset;
    }
  }
  // On a numbered line the caret goes after the label, whether or not adjust is set.
  if (pos.line->m_nNumberingId != 0) {
    while (pos.offset < pos.line->getCount() && isLabel(pos.line->getAt(pos.offset))) ++pos.offset;
  }
  if (setCaret) {
    setFromTextPos(pos, kKwpCaretInsert, true, true);
    syncToView();
  } else {
    // Without setCaret just the position fields are written: the mode stays as it is and the view
    // is not told.
    frame = pos.line->ownerFrame();
    caretLine = pos.line;
    caretOffset = pos.offset;
    caretIndex = pos.subIndex;
  }
  editTarget = 0;
  return 1;
}

int32_t KwpCaret::placeAtXY(KwpFrame* f, int32_t x, int32_t y, bool setCaret) {
  return placeAt(f, KrPoint(x, y), setCaret, true);
}
