// Text selections of the caret: extension by the shifted keys, select
// all, whole lines, line groups, block ranges, runs of equal highlight,
// memo ranges, the screen rectangles and handle positions the host draws,
// copies of the selected lines and the tests other commands ask.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Bound of 4,194,304 steps for the walks along the flow, so that a chain of lines that loops back
// on itself still ends.
constexpr int32_t kMaxWalk = 1 << 22;
// Rectangles one line can give (wrap segments split a band).
constexpr int32_t kLineRects = 64;

// Null goes in and comes out as null, so the walks can chain these two helpers without testing
// each line first.
KwpLine* nextLine(const KwpLine* l) { return l != nullptr ? l->nextInFlow() : nullptr; }
KwpLine* prevLine(const KwpLine* l) { return l != nullptr ? l->prevInFlow() : nullptr; }

// Bit 0x10 marks a line of mixed directions. A null line counts as not mixed, so an absent anchor
// can be passed in directly.
bool isMixed(const KwpLine* l) { return l != nullptr && (l->m_nFlags1 & 0x10) != 0; }

// The right-to-left letters (Hebrew, Arabic and their supplements and
// presentation forms).
bool IsRtlLetter(uint16_t u) {
  return (u >= 0x0590 && u <= 0x05FF) || (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) ||
         (u >= 0xFB00 && u <= 0xFB4F) || (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

// Sets the leading (start) or trailing (end) edge of a selection end's
// rectangle to the line's boundary at the offset (clamped to the last
// character): from the frame's left on horizontal text, its top on
// vertical text, its bottom back for direction code 4. At offset 0 with no
// logical index before a right-to-left letter the line starts at its far
// end: the largest boundary within the frame's width.
void SetEdgeAtBoundary(const KwpLine* l, int32_t offset, int32_t index, bool leading, KrRect* r) {
  // Works in document units, so it has to run before the rectangle is turned into screen units.
  // When there is no frame, boundary or character the rectangle stays as the caller filled it.
  const KwpFrame* f = l->ownerFrame();
  const uint32_t n = l->m_cellX.count();
  const int32_t count = l->getCount();
  if (f == nullptr || n == 0 || count < 1) return;
  int32_t at = std::clamp(offset, 0, count - 1);
  // The boundary list can be shorter than the character count, so the index is held inside the
  // list as well.
  if (static_cast<uint32_t>(at) >= n) at = static_cast<int32_t>(n) - 1;
  int32_t x = l->m_cellX.at(static_cast<uint32_t>(at));
  const KwpChar* first = l->getAt(0);
  // With boundaries 40, 120 and 90 in a frame 100 wide, x starts at 40, 120 is passed over as
  // wider than the frame, and 90 becomes the edge.
  if (offset == 0 && index == -1 && first != nullptr && IsRtlLetter(first->code)) {
    const int32_t width = f->m_nVertical != 0 ? f->m_rect.bottom - f->m_rect.top : f->m_rect.right - f->m_rect.left;
    const int32_t lo = l->m_cellX.at(0);
    for (uint32_t k = 0; k < n; ++k) {
      const int32_t v = l->m_cellX.at(k);
      if (v >= lo && v <= width && v > x) x = v;
    }
  }
  if (f->m_nVertical == 0) {
    (leading ? r->left : r->right) = f->m_rect.left + x;
  } else if (f->m_nDirection2 == 4) {
    (leading ? r->bottom : r->top) = f->m_rect.bottom - x;
  } else {
    (leading ? r->top : r->bottom) = f->m_rect.top + x;
  }
}

// A paragraph mark is code 10 as plain text, or as a field character with flag bit 0x04. Code 10
// of another kind does not count.
bool isParaMark(const KwpChar* c) {
  if (c == nullptr || c->code != 10) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

KwpEnvState* env() { return KwpEnvState::current(); }

// Gives 0 for a line without a page. walkSelection relies on this value to tell such lines from
// lines on pages before the visible ones.
int32_t pageNumberOf(const KwpLine* l) {
  const KwpPage* p = l != nullptr ? l->getPage() : nullptr;
  return p != nullptr ? p->m_nPageNumber : 0;
}

}  // namespace

// ---- extension by keys ----

void KwpCaret::extendByKey(int32_t key, bool ctrl) {
  // Between calls the anchor fields hold the earlier end and m_bSelReversed tells whether that end
  // is the one being moved. Here the moving end is first brought into the caret fields, then moved
  // by the switch, and at the end both ends are put in order again and the flag is renewed.
  if (caretLine == nullptr || m_pDoc == nullptr) return;
  // The lines the move starts from stay where they are while it runs.
  layOutAroundEnds();
  if (caretLine == nullptr) return;
  KwpEnvState* e = env();
  // Kept so that a key which moves nothing can put both ends back exactly, including the offsets
  // that are rewritten by logical() below.
  const int32_t savedCaretOffset = caretOffset, savedAnchorOffset = anchorOffset;
  const int32_t savedCaretIndex = caretIndex, savedAnchorIndex = anchorIndex;
  KwpLine* savedCaretLine = caretLine;
  KwpLine* savedAnchorLine = anchorLine;
  const uint8_t startMode = mode;
  bool exchanged = false;
  auto exchange = [this] {
    std::swap(caretLine, anchorLine);
    std::swap(caretOffset, anchorOffset);
    std::swap(caretIndex, anchorIndex);
  };
  // Without a selection the anchor is planted at the caret's own position, and the caret then
  // moves away from it.
  if (mode == kKwpCaretInsert) {
    setSelection(caretLine, logical(caretIndex, caretOffset), caretIndex);
    anchorOffset = logical(caretIndex, caretOffset);
  } else if (mode == kKwpCaretText) {
    // In a table cell the flag is not followed: the caret fields are taken as the moving end
    // there.
    const bool reversed = e != nullptr && e->m_bSelReversed != 0 &&
                          (frame == nullptr || frame->m_nType != kKwpFrameCell);
    KwpLine* movingLine = reversed ? anchorLine : caretLine;
    const int32_t movingOffset = reversed ? anchorOffset : caretOffset;
    if (key == kKwpKeyLeft && movingOffset == 0 && prevLine(movingLine) == nullptr) return;
    if (isMixed(caretLine) || isMixed(anchorLine)) invalidateSelection();
    // A block selection is not extended. It is dropped, and an ordinary selection starts from the
    // caret.
    if (blockSelection != 0) {
      invalidateSelection();
      mode = kKwpCaretInsert;
      setSelection(caretLine, caretOffset, caretIndex);
      blockSelection = 0;
    } else if (reversed) {
      // From here to the reordering at the end the caret fields hold the moving end, so the switch
      // has one end to deal with.
      exchange();
      exchanged = true;
      caretOffset = logical(caretIndex, caretOffset);
      anchorOffset = logical(anchorIndex, anchorOffset);
    } else {
      caretOffset = logical(caretIndex, caretOffset);
      anchorOffset = logical(anchorIndex, anchorOffset);
    }
  } else {
    return;
  }
  // Taken after the exchange, so both the test for no movement and the repaint compare the moving
  // end with itself.
  KwpLine* fromLine = caretLine;
  const int32_t fromOffset = caretOffset;
  const KwpFrame* f = caretLine->ownerFrame();
  const bool vertical = f != nullptr && f->m_nVertical != 0;
  switch (key) {
    // The page keys go to the first or last line of the caret's frame, not by a screenful.
    case kKwpKeyPageUp: {
      KwpLine* first = f != nullptr ? KwpFrame::firstLine(f) : nullptr;
      if (first != nullptr) {
        caretLine = first;
        caretOffset = 0;
      }
      break;
    }
    case kKwpKeyPageDown: {
      KwpLine* last = f != nullptr ? KwpFrame::lastLine(f) : nullptr;
      if (last != nullptr) {
        caretLine = last;
        // When another line follows, the offset is the full count, which takes in the line's last
        // character. On the flow's last line it stops before the final character: with 12
        // characters the offset is 12 in the first case and 11 in the second.
        caretOffset = nextLine(last) != nullptr ? last->getCount() : std::max(last->getCount() - 1, 0);
      }
      break;
    }
    case kKwpKeyEnd:
      if (ctrl) {
        KwpLine* last = caretLine;
        for (int32_t g = 0; nextLine(last) != nullptr && g < kMaxWalk; ++g) last = nextLine(last);
        caretLine = last;
        caretOffset = std::max(last->getCount() - 1, 0);
      } else {
        const int32_t n = caretLine->getCount();
        // Inside a paragraph the whole line is taken, so 10 characters give offset 10. On a line
        // that ends its paragraph the caret stays before the mark, so 10 characters give 9, as
        // they do on the flow's last line.
        caretOffset = (!caretLine->isParaEnd() && nextLine(caretLine) != nullptr) ? n : std::max(n - 1, 0);
      }
      break;
    case kKwpKeyHome:
      if (ctrl) caretLine = caretLine->firstInFlow();
      caretOffset = 0;
      break;
    case kKwpKeyLeft:
    case kKwpKeyUp:
    case kKwpKeyRight:
    case kKwpKeyDown:
      // With Ctrl the arrows go by word or paragraph and vertical text is not treated apart. The
      // result is used just when the call reports success; otherwise the caret stays and the key
      // ends in the unmoved case below.
      if (ctrl) {
        KwpTextPos pos;
        pos.set(caretLine, caretOffset);
        int32_t ok = 0;
        if (key == kKwpKeyLeft) ok = KwpLayout::prevWordStart(&pos);
        if (key == kKwpKeyRight) ok = KwpLayout::nextWordStart(&pos);
        if (key == kKwpKeyUp) ok = KwpLayout::paragraphStart(&pos);
        if (key == kKwpKeyDown) ok = KwpLayout::paragraphEnd(&pos);
        if (ok != 0 && pos.line != nullptr) {
          caretLine = pos.line;
          caretOffset = pos.offset;
        }
        break;
      }
      // On vertical text the keys are turned with the lines: Left goes to the next line, Right to
      // the previous one, and Up and Down go along the line.
      if (!vertical) {
        if (key == kKwpKeyLeft) moveLeft(false, true);
        if (key == kKwpKeyUp) moveUp(false, true);
        if (key == kKwpKeyRight) moveRight(false, true);
        if (key == kKwpKeyDown) moveDown(false, true);
      } else {
        if (key == kKwpKeyLeft) moveDown(false, true);
        if (key == kKwpKeyUp) moveLeft(false, true);
        if (key == kKwpKeyRight) moveUp(false, true);
        if (key == kKwpKeyDown) moveRight(false, true);
      }
      break;
    default:
      break;
  }
  // Has to come before the test for movement, because the clamp can bring the caret back to where
  // it started, which then counts as no move.
  if (mode == kKwpCaretInsert || mode == kKwpCaretText) clampToLineGroup();
  // Swapping the ends back is not enough, since logical() may have changed the offsets. The saved
  // values are therefore written over them, and an anchor planted by this call is removed.
  if (caretLine == fromLine && caretOffset == fromOffset) {
    if (exchanged) exchange();
    caretLine = savedCaretLine;
    anchorLine = startMode == kKwpCaretText ? savedAnchorLine : anchorLine;
    caretOffset = savedCaretOffset;
    anchorOffset = savedAnchorOffset;
    caretIndex = savedCaretIndex;
    anchorIndex = savedAnchorIndex;
    if (startMode == kKwpCaretInsert) anchorLine = nullptr;
    if (isMixed(caretLine) || isMixed(anchorLine)) invalidateSelection();
    computeCaretRect();
    return;
  }
  if (startMode == kKwpCaretInsert) caretShown = 0;
  mode = kKwpCaretText;
  resolveBidiEnds();
  // Repaints the stretch the moving end passed over, not the whole selection.
  if (view != nullptr) view->repaintBetween(fromLine, fromOffset, caretLine, caretOffset);
  setFrame(caretLine->ownerFrame());
  // The moving end has come back to the anchor, so the selection ends and the caret returns to
  // insert mode with the reversed flag cleared.
  if (!hasSelection() && anchorLine != nullptr &&
      (anchorLine == caretLine && anchorOffset == caretOffset)) {
    anchorLine = nullptr;
    mode = kKwpCaretInsert;
    if (e != nullptr) e->m_bSelReversed = 0;
    syncToView();
  } else {
    // The ordering runs on copies and the members are exchanged afterwards if needed. Starting at
    // offset 5, a Left of one character gives caret 4 and anchor 5, stored as anchor 4, caret 5,
    // reversed. The next Left exchanges them, moves 4 to 3 and stores anchor 3, caret 5.
    KwpLine* a = anchorLine;
    KwpLine* c = caretLine;
    int32_t ao = anchorOffset, co = caretOffset, ai = anchorIndex, ci = caretIndex;
    const bool anchorFirst = KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci) == 1;
    if (!anchorFirst) exchange();
    if (e != nullptr) e->m_bSelReversed = anchorFirst ? 0 : 1;
    mode = kKwpCaretText;
  }
  updatePosition();
  // After the reordering the end that moved may be in the anchor fields, and that is the one to
  // keep in sight.
  const bool reversed = e != nullptr && e->m_bSelReversed != 0;
  KwpLine* moving = reversed && anchorLine != nullptr ? anchorLine : caretLine;
  const int32_t movingOffset = reversed && anchorLine != nullptr ? anchorOffset : caretOffset;
  if (view != nullptr) view->scrollToCaret(moving, movingOffset, 0, false);
  computeCaretRect();
}

// ---- select all, whole lines, groups ----

void KwpCaret::selectAll() {
  // Runs from insert, text and object modes and leaves other modes untouched. Selected frames are
  // cleared first, because the result is a text selection.
  if (m_pDoc == nullptr) return;
  switch (mode) {
    case kKwpCaretInsert:
      m_pDoc->m_selFrames.clear(false);
      caretShown = 0;
      break;
    case kKwpCaretText:
      invalidateSelection();
      break;
    case kKwpCaretObjects:
      m_pDoc->m_selFrames.clear(false);
      break;
    default:
      return;
  }
  if (caretLine == nullptr) return;
  // -1 means no logical index, so the offsets set below count by themselves.
  caretIndex = anchorIndex = -1;
  KwpFrame* f = caretLine->ownerFrame();
  // From within a table cell the body text is selected, not the cell. Without a body line the
  // cell's own flow is used.
  if (f != nullptr && f->m_nType == kKwpFrameCell) {
    if (KwpLine* body = m_pDoc->getFirstBodyLine()) caretLine = body;
  }
  KwpLine* first = caretLine->firstInFlow();
  KwpLine* last = caretLine->lastInFlow();
  anchorLine = first;
  anchorOffset = 0;
  caretLine = last;
  // The last character of the flow stays outside the selection, as it does for the End and Page
  // Down keys.
  caretOffset = std::max(last->getCount() - 1, 0);
  setFrame(last->ownerFrame());
  // A flow of one line with at most one character leaves nothing to select, so the caret goes back
  // to insert mode.
  if (first == last && caretOffset == 0) {
    anchorLine = nullptr;
    mode = kKwpCaretInsert;
    syncToView();
    return;
  }
  mode = kKwpCaretText;
  wholeLines = 0;
  editTarget = 1;
  if (KwpEnvState* e = env()) e->m_bSelReversed = 0;
  // The clamp can still move the caret, so it comes before the repaint and the position update.
  clampToLineGroup();
  invalidateSelection();
  updatePosition();
}

void KwpCaret::extendToWholeLines() {
  // Widens both ends to line boundaries, and does so just while wholeLines is set on a text
  // selection with both ends present.
  if (wholeLines == 0 || mode != kKwpCaretText || anchorLine == nullptr || caretLine == nullptr) return;
  auto endOf = [](KwpLine* l) {
    return nextLine(l) != nullptr ? l->getCount() : std::max(l->getCount() - 1, 0);
  };
  if (isAnchorFirst()) {
    caretOffset = endOf(caretLine);
    caretIndex = -1;
    // The repaint covers the part of the anchor line that is about to join the selection, so it
    // needs the old offset and must run before the offset is cleared.
    if (anchorOffset != 0 || anchorIndex != -1) {
      if (view != nullptr) view->repaintBetween(anchorLine, 0, anchorLine, anchorOffset);
      anchorOffset = 0;
      anchorIndex = -1;
    }
  } else {
    caretOffset = 0;
    caretIndex = -1;
    // An anchor at 0 is what the forward case leaves behind. Once the caret is above it, that
    // offset would drop the anchor's own line from the selection, so the anchor goes to the end of
    // its line.
    if (anchorOffset == 0) {
      anchorOffset = endOf(anchorLine);
      if (view != nullptr) view->repaintBetween(anchorLine, 0, anchorLine, anchorOffset);
    }
  }
}

void KwpCaret::clampToLineGroup() {
  // Keeps a selection from having one end in a line group and the other outside. Lines with a
  // non-zero m_nGroupRef are grouped; two grouped ends, two ungrouped ends or a single line are
  // left alone.
  if (anchorLine == nullptr || caretLine == nullptr || anchorLine == caretLine) return;
  const bool anchorGroup = anchorLine->m_nGroupRef != 0;
  const bool caretGroup = caretLine->m_nGroupRef != 0;
  // The anchor is in a group and the caret is not: the caret is put on the group's first line at
  // offset 0, found by walking back while the previous line is grouped.
  if (anchorGroup && !caretGroup) {
    KwpLine* l = anchorLine;
    for (int32_t g = 0; g < kMaxWalk; ++g) {
      KwpLine* p = prevLine(l);
      if (p == nullptr || p->m_nGroupRef == 0) break;
      l = p;
    }
    caretLine = l;
    caretOffset = 0;
    caretIndex = -1;
  } else if (!anchorGroup && caretGroup) {
    KwpLine* next = nextLine(anchorLine);
    if (next != nullptr && next->m_nGroupRef != 0) {
      caretLine = anchorLine;
    } else {
      KwpLine* l = anchorLine;
      for (int32_t g = 0; g < kMaxWalk; ++g) {
        KwpLine* n = nextLine(l);
        if (n == nullptr || n->m_nGroupRef != 0) break;
        l = n;
      }
      caretLine = l;
    }
    caretOffset = std::max(caretLine->getCount() - 1, 0);
    caretIndex = -1;
  }
}

bool KwpCaret::blockRangeInLine(KwpLine* line, int32_t* from, int32_t* to) {
  // Turns the block's two horizontal edges into a character range of one line. The results are
  // written just when true is returned.
  if (line == nullptr || from == nullptr || to == nullptr || KwpLineState::unplaced(line)) return false;
  // The boundaries are read below, so a stale line is laid out first. That can leave the line
  // without an owner, and then there is no range to give.
  if (line->needsLayout() && m_pDoc != nullptr) {
    KwpLayout::relayoutFrom(m_pDoc, line);
    if (line->m_pOwner == nullptr) return false;
  }
  const int32_t n = line->getCount();
  // n characters need n + 1 boundaries, since the search can read the one after the last
  // character.
  if (static_cast<int32_t>(line->m_cellX.count()) <= n) return false;
  const KwpCellPositions::Values positions(line->m_cellX);
  const int32_t* cx = positions.data();
  if (cx == nullptr) return false;
  const KwpFrame* f = line->ownerFrame();
  const int32_t width = f != nullptr ? f->m_rect.right - f->m_rect.left : 0;
  // A closing code 10 or 11 is left out of the range, so a block reaching past the text stops
  // before the break.
  const bool endsWithBreak = n > 0 && (line->getAt(n - 1)->code == 10 || line->getAt(n - 1)->code == 11);
  const int32_t last = endsWithBreak ? n - 1 : n;
  // Finds the boundary closest to x; on a tie the earlier one stays. With boundaries 0, 100 and
  // 200, x = 150 gives 1 and x = 160 gives 2. An x left of the frame gives 0, and one beyond its
  // width gives the last boundary.
  auto nearest = [&](int32_t x) {
    if (x < 0) return 0;
    if (x > width) return last;
    int32_t best = 0;
    for (int32_t i = 1; i <= last; ++i) {
      if (std::abs(cx[i] - x) < std::abs(cx[best] - x)) best = i;
    }
    return best;
  };
  *from = nearest(std::min(blockLeft, blockRight));
  *to = nearest(std::max(blockLeft, blockRight));
  return true;
}

// ---- runs of highlight, memo ranges ----

bool KwpCaret::selectAttributeRun(bool linkedOnly) {
  // Grows a selection from the caret, first backwards and then forwards, while the characters'
  // background matches the caret's own properties. It needs insert mode, because the caret is its
  // starting point.
  if (mode != kKwpCaretInsert || caretLine == nullptr || m_pDoc == nullptr) return false;
  const uint8_t flag = props.hasBackColour;
  const uint32_t colour = props.backColour;
  auto inRun = [&](const KwpChar* c) {
    if (c == nullptr) return false;
    const KwpCharProps& r = m_pDoc->m_charProps.recordAt(c->propIndex);
    // In this mode a character must carry a background. In the other, a caret without one can
    // match a run of characters without one.
    if (linkedOnly) return r.hasBackColour != 0 && r.backColour == colour;
    return r.hasBackColour == flag && r.backColour == colour;
  };
  KwpLine* al = caretLine;
  int32_t ao = caretOffset;
  for (int32_t g = 0; g < kMaxWalk; ++g) {
    if (ao > 0) {
      if (!inRun(al->getAt(ao - 1))) break;
      --ao;
      continue;
    }
    // At the start of a line the run goes on only if the previous line's last character matches.
    // That character has then been tested, so the offset goes straight in front of it.
    KwpLine* p = prevLine(al);
    if (p == nullptr || p->getCount() == 0 || !inRun(p->getLast())) break;
    al = p;
    ao = p->getCount() - 1;
  }
  KwpLine* cl = caretLine;
  int32_t co = caretOffset;
  for (int32_t g = 0; g < kMaxWalk; ++g) {
    if (co < cl->getCount()) {
      const KwpChar* c = cl->getAt(co);
      // The paragraph mark that closes the flow is kept out of the run even when its background
      // matches.
      if (!inRun(c) || (isParaMark(c) && nextLine(cl) == nullptr)) break;
      ++co;
      continue;
    }
    KwpLine* n = nextLine(cl);
    if (n == nullptr || !inRun(n->getAt(0))) break;
    cl = n;
    co = 0;
  }
  // An end at offset 0 of a later line covers nothing there, as when that line holds just the
  // closing mark. It is moved to the end of the previous line, which is the same place in the
  // text.
  if (co == 0 && cl != al && prevLine(cl) != nullptr) {
    cl = prevLine(cl);
    co = cl->getCount();
  }
  setSelection(al, ao, -1);
  caretLine = cl;
  caretOffset = co;
  caretIndex = -1;
  mode = kKwpCaretText;
  return true;
}

bool KwpCaret::clearHighlightOnRun() {
  // A text selection that exists is used as it is; the run around the caret is looked for just
  // when there is none.
  if (mode != kKwpCaretText && !selectAttributeRun(true)) return false;
  mode = kKwpCaretNone;
  return true;
}

bool KwpCaret::setHighlightOnRun(uint32_t) {
  if (!selectAttributeRun(true)) return false;
  mode = kKwpCaretNone;
  return true;
}

bool KwpCaret::selectMemoRange(int32_t memo, bool select, bool outer, bool toStart) {
  if (m_pDoc == nullptr) return false;
  KwpTextPos s, e;
  // Both ends of the range must be found before any caret state is touched, so a failed lookup
  // leaves the caret as it was.
  if (m_pDoc->findMemoRange(memo, &s, &e) != 1 || s.line == nullptr || e.line == nullptr) return false;
  caretShown = 0;
  // The inner positions are one step inside the range at each end; outer chooses between them and
  // the range's own ends.
  KwpTextPos innerStart = s, innerEnd = e;
  innerStart.moveNext(false);
  innerEnd.movePrev(false);
  // A range one character long has no inside. With ends at 4 and 5 the inner start would be 5 and
  // the inner end 4, so such a range is selected whole even when the inner part is asked for.
  const bool point = s.line == e.line && e.offset == s.offset + 1;
  if (select) {
    KwpTextPos from = outer || point ? s : innerStart;
    KwpTextPos to = outer || point ? e : innerEnd;
    // The step inwards from the start already reached the end, so the inside is empty and a plain
    // caret is placed there.
    if (!outer && !point && from.samePlace(e)) {
      setLine(innerStart.line, innerStart.offset, kKwpCaretInsert, true, true);
    } else if (from.samePlace(to)) {
      setLine(from.line, from.offset, kKwpCaretInsert, true, true);
    } else {
      // The caret end is set first and the anchor afterwards, so the selection runs from the
      // earlier position to the later one.
      setLine(to.line, to.offset, kKwpCaretText, true, true);
      setSelection(from.line, from.offset, -1);
      mode = kKwpCaretText;
    }
  } else {
    KwpTextPos at = outer ? (toStart ? s : e) : (toStart ? innerStart : innerEnd);
    if (point && !outer) at = toStart ? e : s;
    setLine(at.line, at.offset, kKwpCaretInsert, true, true);
  }
  syncToView();
  if (view != nullptr) view->scrollToCaret(caretLine, caretOffset, 0, false);
  return true;
}

// ---- rectangles and handles ----

namespace {

// Walks the lines of a selection in flow order, calling emit(line, from, to)
// for each visible piece (to -1: the line's end).
template <class Emit>
void walkSelection(KwpCaret* caret, KwpView* view, KwpDoc* doc, Emit emit) {
  // Works on copies, so ordering the ends does not disturb the caret's own fields, and the
  // painting and counting methods can share the walk.
  KwpLine* a = caret->anchorLine;
  KwpLine* c = caret->caretLine;
  int32_t ao = caret->anchorOffset, co = caret->caretOffset;
  int32_t ai = caret->anchorIndex, ci = caret->caretIndex;
  KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci);
  if (a == nullptr || c == nullptr) return;
  if (a == c) {
    emit(a, ao, co);
    return;
  }
  // Without a view the page limits are open and the middle lines of every page are passed on.
  const int32_t firstPage = view != nullptr ? view->firstVisiblePage : 1;
  const int32_t lastPage = view != nullptr ? view->lastVisiblePage : 0x7FFFFFFF;
  const bool continuous = (doc->m_flags[3] & 0x40) != 0;
  int64_t screenBottom = 0;
  if (continuous && view != nullptr) {
    const KrRect client = view->getClientRect();
    screenBottom = view->scrollY + KwpView::toTwips(client.bottom - client.top, view->scaleY());
  }
  // The first line always, the middle lines while they are in sight, the
  // last line when it is placed.
  emit(a, ao, a->getCount());
  int32_t guard = 0;
  for (KwpLine* l = nextLine(a); l != nullptr && l != c && guard < kMaxWalk; l = nextLine(l), ++guard) {
    const int32_t p = pageNumberOf(l);
    // A page past the last visible one ends the walk, while earlier pages are skipped. With pages
    // 3 and 4 visible and a selection from page 1 to 9, emit gets the first line, the middle lines
    // of pages 3 and 4, and the last line.
    if (p > lastPage) break;
    if (p != 0 && p < firstPage) continue;
    // In a continuous view the page numbers may not end the walk soon enough, so it also stops at
    // the first placed line that begins below the window's bottom edge.
    if (continuous && !KwpLineState::unplaced(l) && l->m_nTop - l->m_nExtentA > screenBottom) break;
    emit(l, 0, l->getCount());
  }
  if (!KwpLineState::unplaced(c)) emit(c, 0, co);
}

}  // namespace

int32_t KwpCaret::getSelectionRects(KrRect* rects, int32_t capacity) {
  // Fills the array with screen rectangles and returns how many were written. A block selection
  // gives 0 here.
  if (rects == nullptr || capacity < 1 || mode != kKwpCaretText || blockSelection != 0 ||
      m_pDoc == nullptr || anchorLine == nullptr || caretLine == nullptr) {
    return 0;
  }
  int32_t written = 0;
  walkSelection(this, view, m_pDoc, [&](KwpLine* l, int32_t from, int32_t to) {
    KwpFrame* f = l->ownerFrame();
    if (f == nullptr || written >= capacity) return;
    // Each line writes behind the rectangles of the lines before it and gets the room that is
    // left. Once the array is full, later lines are passed over.
    const int32_t n = KwpLayout::getSelectionRects(m_pDoc, f, l, from, to, -1, -1, rects + written,
                                                   capacity - written);
    // Converted with the page of the line's own frame, since a selection can cross pages.
    for (int32_t i = 0; i < n; ++i) {
      if (view != nullptr) view->docToScreenRect(f->getPage(), &rects[written + i]);
    }
    written += n;
  });
  return written;
}

int32_t KwpCaret::countSelectionRects() {
  // Uses the same conditions and the same walk as getSelectionRects, so the two agree as long as
  // the caller's array is large enough and no line gives more than 64 pieces.
  if (mode != kKwpCaretText || blockSelection != 0 || m_pDoc == nullptr || anchorLine == nullptr ||
      caretLine == nullptr) {
    return 0;
  }
  int32_t count = 0;
  KrRect scratch[kLineRects];
  walkSelection(this, view, m_pDoc, [&](KwpLine* l, int32_t from, int32_t to) {
    KwpFrame* f = l->ownerFrame();
    if (f != nullptr) count += KwpLayout::getSelectionRects(m_pDoc, f, l, from, to, -1, -1, scratch, kLineRects);
  });
  return count;
}

void KwpCaret::computeSelectionHandles() {
  if (mode != kKwpCaretText || view == nullptr || anchorLine == nullptr || caretLine == nullptr ||
      m_pDoc == nullptr) {
    return;
  }
  KwpSelectionHandles& h = view->selectionHandles;
  // Reset first, so that a return further down leaves default handles and not those of an earlier
  // selection.
  h = KwpSelectionHandles();
  KwpLine* a = anchorLine;
  KwpLine* c = caretLine;
  int32_t ao = logical(anchorIndex, anchorOffset), co = logical(caretIndex, caretOffset);
  // A caret line that is not placed has no rectangle. The end is taken from the nearest placed
  // line before it, at that line's full count, and the walk stops at the anchor line at the
  // latest.
  if (KwpLineState::unplaced(c)) {
    if (a == c) return;
    KwpLine* l = c;
    for (int32_t g = 0; l != nullptr && l != a && KwpLineState::unplaced(l) && g < kMaxWalk; ++g) {
      l = prevLine(l);
    }
    c = l != nullptr ? l : a;
    co = c->getCount();
  }
  if (pageNumberOf(a) >= pageNumberOf(c) && a->m_nTop > c->m_nTop && a != c) {
    std::swap(a, c);
    std::swap(ao, co);
  }
  // The union of a line's selected pieces, in document units.
  auto docRectOf = [&](KwpLine* l, int32_t from, int32_t to, KrRect* out) {
    KwpFrame* f = l->ownerFrame();
    KrRect r[kLineRects];
    if (f == nullptr) return false;
    const int32_t n = KwpLayout::getSelectionRects(m_pDoc, f, l, from, to, -1, -1, r, kLineRects);
    if (n == 0) return false;
    KrRect u = r[0];
    for (int32_t i = 1; i < n; ++i) u.extend(r[i]);
    *out = u;
    return true;
  };
  auto toScreen = [&](KwpLine* l, KrRect* r) { view->docToScreenRect(l->ownerFrame()->getPage(), r); };
  auto rectOf = [&](KwpLine* l, int32_t from, int32_t to, KrRect* out) {
    if (!docRectOf(l, from, to, out)) return false;
    toScreen(l, out);
    return true;
  };
  KrRect start, end;
  if (a != c) {
    // Both rectangles must exist before any handle is set. They stay in document units until the
    // edges of mixed lines have been corrected.
    if (!docRectOf(a, ao, a->getCount(), &start) || !docRectOf(c, 0, co, &end)) return;
    // On a line of mixed directions the pieces' union does not end where the
    // selection does: the edge is the boundary at the end's offset.
    if (isMixed(a)) SetEdgeAtBoundary(a, ao, anchorIndex, true, &start);
    if (isMixed(c)) SetEdgeAtBoundary(c, co, caretIndex, false, &end);
    toScreen(a, &start);
    toScreen(c, &end);
  } else {
    // The piece is measured from the smaller to the larger offset. If nothing is visible, the
    // rectangle count is still filled in.
    if (!rectOf(a, std::min(ao, co), std::max(ao, co), &start)) {
      h.rectCount = countSelectionRects();
      return;
    }
    // The start handle goes with the anchor: where the anchor stands after
    // the caret along the line, the rectangle's edges are exchanged.
    const KwpFrame* f = a->ownerFrame();
    const uint32_t n = a->m_cellX.count();
    if (f != nullptr && ao >= 0 && co >= 0 && static_cast<uint32_t>(std::max(ao, co)) < n) {
      const int32_t ax = a->m_cellX.at(static_cast<uint32_t>(ao));
      const int32_t cx = a->m_cellX.at(static_cast<uint32_t>(co));
      if (f->m_nVertical != 0) {
        if (f->m_nDirection2 == 4 && ax < cx) std::swap(start.top, start.bottom);
      } else if (ax > cx) {
        std::swap(start.left, start.right);
      }
    }
    end = start;
  }
  h.markerState = 2;
  h.start = KrPoint(start.left, start.bottom);
  h.startKind = 3;
  h.end = KrPoint(end.right, end.top);
  h.endKind = 3;
  const KwpFrame* af = a->ownerFrame();
  const KwpFrame* cf = c->ownerFrame();
  h.startInBody = af != nullptr && af->m_nType == kKwpFrameBody ? 1 : 0;
  h.endInBody = h.startInBody;
  const int32_t sd = af != nullptr ? af->m_nDirection2 : 0;
  const int32_t ed = cf != nullptr ? cf->m_nDirection2 : 0;
  // The direction code picks the corner. For a start rectangle with left 100, top 50, right 400
  // and bottom 70, codes 2, 3 and 5 give (400, 50), code 4 gives (100, 70), and the rest give
  // (100, 50).
  if (sd == 2 || sd == 3 || sd == 5) {
    h.startHandle = KrPoint(start.right, start.top), h.startHandleKind = 3;
  } else if (sd == 4) {
    h.startHandle = KrPoint(start.left, start.bottom), h.startHandleKind = 2;
  } else if (sd == 6) {
    h.startHandle = KrPoint(start.left, start.top), h.startHandleKind = 4;
  } else {
    h.startHandle = KrPoint(start.left, start.top), h.startHandleKind = 0;
  }
  // The end handle takes the corner opposite to the one the start handle takes for the same code.
  if (ed == 2 || ed == 3 || ed == 5) {
    h.endHandle = KrPoint(end.left, end.bottom), h.endHandleKind = 2;
  } else if (ed == 4) {
    h.endHandle = KrPoint(end.right, end.top), h.endHandleKind = 3;
  } else if (ed == 6) {
    h.endHandle = KrPoint(end.right, end.bottom), h.endHandleKind = 5;
  } else {
    h.endHandle = KrPoint(end.right, end.bottom), h.endHandleKind = 1;
  }
  h.owner = 3;
  h.bothInBody = h.startInBody != 0 && cf != nullptr && cf->m_nType == kKwpFrameBody ? 1 : 0;
  h.rectCount = countSelectionRects();
}

// ---- copies and tests ----

int32_t KwpCaret::copySelectionToLines(KwpLinkedText* target) {
  // Appends a copy of each selected line, cut to the selected characters, to the target and
  // returns how many were added. The document's own lines are not changed.
  if (mode != kKwpCaretText || target == nullptr || anchorLine == nullptr || caretLine == nullptr) return 0;
  KwpLine* a = anchorLine;
  KwpLine* c = caretLine;
  int32_t ao = logical(anchorIndex, anchorOffset), co = logical(caretIndex, caretOffset);
  // The offsets are already logical, so the ordering gets -1 for both indexes.
  int32_t ai = -1, ci = -1;
  KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci);
  if (a == nullptr || c == nullptr) return 0;
  // Applies on the flow's first line, when the character just before the selection is text with
  // flags equal to 8. The copy then starts at offset 0 and takes it in.
  if (ao > 0 && a == a->firstInFlow()) {
    const KwpChar* before = a->getAt(ao - 1);
    if (before != nullptr && before->getKind() == kKwpCharText && before->getFlags() == 8) {
      // Only a copy that reaches the paragraph's end takes its label: the
      // caret on a later paragraph, or at its last character.
      KwpLine* paraEnd = a->getParaEnd();
      if (c->getParaStart() != a->getParaStart() ||
          (paraEnd != nullptr && c == paraEnd && co >= paraEnd->getCount() - 1)) {
        ao = 0;
      }
    }
  }
  int32_t added = 0;
  int32_t guard = 0;
  for (KwpLine* l = a; l != nullptr && guard < kMaxWalk; l = nextLine(l), ++guard) {
    const int32_t from = l == a ? ao : 0;
    const int32_t to = l == c ? std::min(co, l->getCount()) : l->getCount();
    // A line without selected characters adds nothing, as when the selection ends at offset 0 of
    // its last line.
    if (to > from) {
      KwpLine* copy = new KwpLine(*l);
      // The copied line keeps the source line's other fields but gets a cell list of its own,
      // holding just the selected range.
      KwpItemList* cells = new KwpItemList();
      cells->copyRange(l->cells(), from, to, true);
      copy->setCells(cells);
      // Bits 0x80 and 0x40 describe the whole source line and may not hold for a part of it. Both
      // are cleared, and 0x80 returns if the last copied cell is a paragraph mark: 0xC1 becomes
      // 0x01, then 0x81.
      copy->m_nFlags0 = static_cast<uint8_t>(copy->m_nFlags0 & ~0xC0);
      if (isParaMark(cells->cellAt(static_cast<int32_t>(cells->count()) - 1))) {
        copy->m_nFlags0 = static_cast<uint8_t>(copy->m_nFlags0 | 0x80);
      }
      target->append(copy);
      ++added;
    }
    if (l == c) break;
  }
  return added;
}

bool KwpCaret::selectionContains(uint8_t kind, uint8_t flags) const {
  // In insert mode the question is about the one character after the caret, and its flags must be
  // equal, not just share bits.
  if (mode == kKwpCaretInsert) {
    const KwpChar* c = caretLine != nullptr ? caretLine->getAt(caretOffset) : nullptr;
    return c != nullptr && c->getKind() == kind && c->getFlags() == flags;
  }
  if (mode != kKwpCaretText || anchorLine == nullptr || caretLine == nullptr) return false;
  KwpLine* a = anchorLine;
  KwpLine* c = caretLine;
  int32_t ao = anchorOffset, co = caretOffset, ai = anchorIndex, ci = caretIndex;
  KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci);
  int32_t guard = 0;
  for (KwpLine* l = a; l != nullptr && guard < kMaxWalk; l = nextLine(l), ++guard) {
    const int32_t from = l == a ? ao : 0;
    const int32_t to = l == c ? co : l->getCount();
    // The range stops before the end offset, so the character at the caret does not count.
    if (l->cells() != nullptr && l->cells()->findKind(from, to, kind, flags) >= 0) return true;
    if (l == c) break;
  }
  return false;
}

bool KwpCaret::isSelectionEditable() const {
  if (m_pDoc == nullptr) return false;
  const KwpEnvState* e = KwpEnvState::current();
  const bool editMarks = e != nullptr && e->m_bEditMarks != 0;
  // Here the answer rests on the first selected frame: bit 0x04 blocks editing, and with no frame
  // selected the answer is yes.
  if (mode != kKwpCaretText) {
    // Outside a text selection the switch does not unlock a selected object.
    const KwpFrame* first = m_pDoc->m_selFrames.firstItem();
    return first == nullptr || (first->m_nFlags3 & 0x04) == 0;
  }
  KwpLine* a = anchorLine;
  KwpLine* c = caretLine;
  int32_t ao = anchorOffset, co = caretOffset, ai = anchorIndex, ci = caretIndex;
  KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci);
  int32_t guard = 0;
  for (KwpLine* l = a; l != nullptr && guard < kMaxWalk; l = nextLine(l), ++guard) {
    // Only lines flagged as having field marks or objects are searched character by character;
    // plain lines cannot block editing.
    if (l->getFlag(kKwpLineFieldMarks) != 0 || l->getFlag(kKwpLineHasObjects) != 0) {
      const int32_t from = l == a ? ao : 0;
      const int32_t to = l == c ? co : l->getCount();
      for (int32_t i = from; i < to; ++i) {
        const KwpChar* ch = l->getAt(i);
        const uint8_t kind = ch->getKind();
        // A field character with any flag set blocks the edit unless the environment's edit marks
        // switch is on.
        if (kind == kKwpCharField && ch->getFlags() != 0 && !editMarks) return false;
        if (kind == kKwpCharObject) {
          // An object character's code is the id of its frame. A frame that cannot be found, or
          // one with bit 0x02, blocks the edit whatever the switch says, while bit 0x04 gives way
          // to it.
          const KwpFrame* f = m_pDoc->findFrameById(ch->code);
          if (f == nullptr || (f->m_nFlags3 & 0x02) != 0) return false;
          if ((f->m_nFlags3 & 0x04) != 0 && !editMarks) return false;
        }
      }
    }
    if (l == c) break;
  }
  return true;
}

bool KwpCaret::selectionHasAnchoredFrame(bool anyFrame) const {
  // Looks through the object characters of the selection and stops at the first frame that
  // qualifies.
  if (mode != kKwpCaretText || m_pDoc == nullptr || anchorLine == nullptr || caretLine == nullptr) {
    return false;
  }
  KwpLine* a = anchorLine;
  KwpLine* c = caretLine;
  int32_t ao = anchorOffset, co = caretOffset, ai = anchorIndex, ci = caretIndex;
  KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci);
  int32_t guard = 0;
  for (KwpLine* l = a; l != nullptr && guard < kMaxWalk; l = nextLine(l), ++guard) {
    if (l->getFlag(kKwpLineHasObjects) != 0) {
      const int32_t from = l == a ? ao : 0;
      const int32_t to = l == c ? co : l->getCount();
      for (int32_t i = from; i < to; ++i) {
        const KwpChar* ch = l->getAt(i);
        if (ch->getKind() != kKwpCharObject) continue;
        const KwpFrame* f = m_pDoc->findFrameById(ch->code);
        // Inline frames count in either case, others just when anyFrame is set. An id without a
        // frame is passed over here, whereas isSelectionEditable refuses the edit for it.
        if (f != nullptr && (anyFrame || f->isInline())) return true;
      }
    }
    if (l == c) break;
  }
  return false;
}
