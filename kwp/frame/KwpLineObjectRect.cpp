// Where a floating object anchored in a line lands: its rectangle from the
// anchor relations and offsets, measured from the page, the frame of the
// line, the anchoring paragraph or the line itself.
#include <algorithm>
#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/layout/KwpPageFlow.h"

namespace {

constexpr int32_t kCentreOnFrame = -1339;

bool isInline(const KwpFrame* f) { return (f->m_nFlags1 & 0x03) != 0; }
int32_t floatValue(const KwpFrame* f) { return (f->m_nFlags0 >> 4) & 0x03; }
bool wraps(const KwpFrame* f) { return floatValue(f) == 1 || floatValue(f) == 2; }
bool isCell(const KwpFrame* f) { return f != nullptr && f->m_nType == kKwpFrameCell; }
bool isBody(const KwpFrame* f) { return f != nullptr && f->m_nType == kKwpFrameBody; }

// Moves [lo, lo + size) right to `start`, or left so that it ends by `end`.
int32_t shiftInto(int32_t lo, int32_t size, int32_t start, int32_t end) {
  // The start edge is tested first and wins when the object does not fit. In the range 0 to 100,
  // lo 90 with size 30 gives 70, and with size 120 gives 0.
  if (lo < start) return start;
  if (int64_t(lo) + size > end) return std::max(start, end - size);
  return lo;
}

const KwpParaProps* paraOf(KwpDoc* doc, const KwpLine* line) {
  return doc != nullptr ? &doc->m_paraProps.getAt(line->m_nParaIndex) : nullptr;
}

// The first-line indent counts only on the line that starts the paragraph: left 200 and first -50
// give 150 there and 200 on later lines.
int32_t indentOf(const KwpParaProps* para, const KwpLine* line) {
  if (para == nullptr) return 0;
  return para->leftIndent + (line->isParaStart() ? para->firstIndent : 0);
}

int32_t cellXAt(const KwpLine* line, int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(line->m_cellX.count())
             ? line->m_cellX.at(static_cast<uint32_t>(i))
             : 0;
}

}  // namespace

// Works in a fixed order: horizontal anchor, vertical anchor, shift into the cell or page, growth
// by extents and distances, the push below other objects, and last the keep-inside shift. The
// frame's own rectangle supplies only the size and a fallback position.
void KwpLine::computeObjectRect(KrRect* outRect, KwpFrame* frame, bool withDistances,
                                bool withExtents) {
  if (outRect == nullptr) return;
  *outRect = KrRect();
  if (frame == nullptr) return;
  KwpDoc* doc = KwpDoc::current();
  KwpFrame* T = ownerFrame();
  KwpPage* page = T != nullptr && T->m_pPage != nullptr ? T->m_pPage : frame->m_pPage;
  const bool word = doc != nullptr && (doc->m_flags[2] & 0x40) != 0;
  const bool continuous = doc != nullptr && (doc->m_flags[3] & 0x40) != 0;
  const bool hwp = doc != nullptr && (doc->m_flags[3] & 0x08) != 0;
  const bool inCell = (frame->m_nFlags5 & 0x20) != 0;
  const bool keepInside = (frame->m_nFlags4 & 0x40) != 0;
  const int32_t W = frame->m_rect.right - frame->m_rect.left;
  const int32_t H = frame->m_rect.bottom - frame->m_rect.top;
  const int32_t offX = frame->m_nAnchorOffsetX, offY = frame->m_nAnchorOffsetY;
  // These values stand when the relation is unknown or the reference line has no frame.
  int32_t X = frame->m_rect.left, Y = frame->m_rect.top;

  // The reference line and its frame of relations 2 and 3.
  KwpLine* P = nullptr;
  KwpFrame* TF = nullptr;
  // Sets P and TF for the branch that calls it. Relation 3 measures from this line, relation 2
  // from the line where its layout starts. P is never null afterwards, but TF can be.
  auto reference = [&](uint8_t relation) {
    P = relation == 3 ? this : getLayoutStart();
    if (P == nullptr) P = this;
    TF = P->ownerFrame();
    // In this mode an object not bound to its cell is measured from the line that anchors the
    // whole table.
    if (word && relation == 2 && !inCell && isCell(TF) && TF->m_pCell != nullptr) {
      KwpFrame* table = TF->m_pCell->getTableFrame();
      if (table != nullptr && table->m_pAnchorLine != nullptr &&
          table->m_pAnchorLine->ownerFrame() != nullptr) {
        P = table->m_pAnchorLine;
        TF = P->ownerFrame();
      }
    }
  };

  switch (frame->m_nHAnchor) {
    case 0:
      X = offX + (word && isCell(T) ? T->m_rect.left : 0);
      break;
    case 1:
      if (isCell(T) && inCell) {
        X = shiftInto(T->m_rect.left + offX, W, T->m_rect.left, T->m_rect.right);
      } else {
        X = (page != nullptr ? page->getLeftMargin() : 0) + offX;
      }
      break;
    case 2:
    case 3: {
      const uint8_t rel = frame->m_nHAnchor;
      reference(rel);
      if (TF == nullptr) break;
      X = TF->m_rect.left + TF->m_textInsets[0] + offX;
      const bool valid = P->getFlag(kKwpLinePositionsValid) != 0;
      const KwpParaProps* para = paraOf(doc, P);
      const int32_t indent = indentOf(para, P);
      if (word && rel == 2 && !wraps(frame) && valid && P->m_cellX.count() > 0) {
        const uint8_t align = para != nullptr ? (para->align & 0x0F) : 0;
        const bool excluded =
            align == 1 || align == 2 || P->isRightToLeft() || (P->m_nFlags1 & 0x10) != 0;
        if (!excluded) {
          // The laid-out start of the line replaces inset and offset base only if the line begins
          // away from its indent and was shifted.
          if (indent != cellXAt(P, 0) && (P->m_nStartX != 0 || (P->m_nState & 0x80) != 0)) {
            X = TF->m_rect.left + cellXAt(P, 0) + offX;
          }
        } else if (P->m_nStartX != 0) {
          X = TF->m_rect.left + P->m_nStartX + TF->m_textInsets[0] + offX;
        }
      }
      if (rel == 3 && valid) {
        // The anchor cell's own position counts only beyond the indent. With indent 200, cell at
        // 700, frame left 1000 and offset 50, X is 1750.
        const int32_t at = cellXAt(P, frame->m_nAnchorIndex);
        if (indent < at) X = TF->m_rect.left + at + offX;
      }
      // Before the line has positions, this offset value acts as a marker: an object wider than
      // its frame is centred on it. Width 500 over a frame 300 wide at left 100 gives X 0.
      if (rel == 3 && !valid && offX == kCentreOnFrame) {
        const int32_t tw = TF->m_rect.right - TF->m_rect.left;
        if (W > tw) X = TF->m_rect.left - (W - tw) / 2;
      }
      if (word && rel == 2 && wraps(frame)) {
        // The right edge is tested last, so an object wider than the page ends at that edge and
        // starts left of 0: width 1200 on a page of 1000 gives -200.
        if (X < 0 && frame->m_nType != kKwpFrameTextBox) X = 0;
        const int32_t pw = page != nullptr ? page->getWidth() : 0;
        if (page != nullptr && int64_t(X) + W > pw) X = pw - W;
      }
      const int32_t mode = (frame->m_nFlags1 >> 2) & 0x03;
      const int32_t half = KwpNeighbours::current().hasShapeFormat(TF)
                               ? KwpNeighbours::current().shapeOutlineWidth(TF) / 2
                               : 0;
      // Modes 1 and 2 override everything above, the offset included. Mode 1 objects line up from
      // the left, each after the widths of those before it in this line; mode 2 puts the object
      // against the right edge. Both stay clear of half the frame's outline.
      if (mode == 1) X = TF->m_rect.left + half + leftFlowingWidth(frame->m_nAnchorIndex);
      if (mode == 2) X = TF->m_rect.right - half - W;
      break;
    }
    case 4:
      X = (T != nullptr ? T->m_rect.left : 0) + offX;
      break;
    default:
      break;
  }

  switch (frame->m_nVAnchor) {
    case 0:
      Y = offY + (word && isCell(T) ? T->m_rect.top : 0);
      break;
    case 1:
      if (isCell(T) && inCell) {
        Y = shiftInto(T->m_rect.top + offY, H, T->m_rect.top, T->m_rect.bottom);
      } else if (const int32_t column = isBody(T) ? KwpLayout::columnTopOffset(page, T) : 0;
                 column > 0) {
        // A group of columns further down the page (a continuous section).
        Y = T->m_rect.top + column + offY;
      } else {
        Y = (page != nullptr ? page->getTopMargin() : 0) + offY;
      }
      break;
    case 2:
    case 3: {
      // The vertical relation can differ from the horizontal one, so P and TF are chosen again.
      reference(frame->m_nVAnchor);
      if (TF == nullptr) break;
      KwpLinkedText* ring = P->m_pOwner;
      KwpLine* Q = ring != nullptr ? ring->prevInList(P) : nullptr;
      const bool aligned = (TF->m_nFlags0 & 0x0C) != 0;
      int64_t base = TF->m_rect.top;
      // The bottom of the previous line is the base unless that line is stale while P is laid out.
      // Frame top 1000, Q top 300 and height 200 give base 1500.
      if (Q != nullptr && (!Q->needsLayout() || P->needsLayout())) {
        base = int64_t(TF->m_rect.top) + Q->m_nTop + Q->getHeight();
        KwpLine* first = KwpFrame::firstLine(TF);
        // Takes out the shift of the first line in an aligned frame: extents 30 and 10 with top
        // 240 change the base by -200.
        if (aligned && first != nullptr) base += int64_t(first->m_nExtentA) + first->m_nExtentB - first->m_nTop;
        if (continuous && Q->endsWithPageOrColumnBreak()) {
          base += int64_t(Q->spaceBelowForObjects(doc)) + P->spaceAboveForObjects(doc);
        }
      } else if ((isBody(TF) || aligned) && !P->needsLayout()) {
        // Keeps the base at the frame's top for the first line of the text, so P's own top, which
        // may have moved down around the object, does not carry the object along.
        const bool keepTop = Q == nullptr && P->hasWrappingObjects() &&
                             int64_t(P->m_nTop) + P->getHeight() >= offY &&
                             (wraps(frame) || !P->isLastWrappingObject(frame));
        if (!keepTop) {
          const KwpParaProps* para = paraOf(doc, P);
          // Steps back from the line's top to where the paragraph's space begins: frame top 1000,
          // line top 500, extents 40 in total and space before 100 give 1360.
          base = int64_t(TF->m_rect.top) + P->m_nTop - (int64_t(P->m_nExtentA) + P->m_nExtentB) -
                 (para != nullptr ? para->spaceBefore : 0);
        }
      }
      int64_t y = base + offY;
      // With a line above, a negative offset does not lift an object of float value 2 above the
      // base.
      if (Q != nullptr && offY < 0 && floatValue(frame) == 2) y = base;
      // Half the integer range leaves headroom for adding the height below.
      Y = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN / 2, INT32_MAX / 2));
      break;
    }
    case 4:
      Y = (T != nullptr ? T->m_rect.top : 0) + offY;
      if (isBody(T)) {
        const int32_t column = KwpLayout::columnTopOffset(page, T);
        if (column > 0) Y += column;
      }
      break;
    default:
      break;
  }

  KrRect r(X, Y, X + W, Y + H);
  // The shift is made before extents and distances are added, so those may still reach past the
  // cell or page.
  if (word && ((frame->m_nFlags1 & 0x80) != 0 || frame->isGroup()) && wraps(frame) && T != nullptr) {
    if (isCell(T)) {
      const int32_t x = shiftInto(r.left, W, T->m_rect.left, T->m_rect.right);
      const int32_t y = shiftInto(r.top, H, T->m_rect.top, T->m_rect.bottom);
      r = KrRect(x, y, x + W, y + H);
    } else if (isBody(T) && page != nullptr) {
      const int32_t x = shiftInto(r.left, W, 0, page->getWidth());
      const int32_t y = shiftInto(r.top, H, 0, page->getHeight());
      r = KrRect(x, y, x + W, y + H);
    }
  }
  if (withExtents) {
    KrRect e;
    frame->getExtents(&e, 1);
    // The extents are amounts to grow by on each side, not a rectangle: a left value of 10 moves
    // the left edge 10 outwards.
    r.left -= e.left;
    r.top -= e.top;
    r.right += e.right;
    r.bottom += e.bottom;
  }
  if (withDistances) {
    r.left -= frame->m_outerMargins[0];
    r.top -= frame->m_outerMargins[1];
    r.right += frame->m_outerMargins[2];
    r.bottom += frame->m_outerMargins[3];
  }
  // The rectangle already includes any requested distances, so they count in the overlap test. The
  // call also updates the rectangles of the objects it tests.
  if (hwp && frame->m_nVAnchor == 2) pushBelowWrappedObjects(&r);
  // Runs last, so it overrides the push above. The size is kept, and only the top and left edges
  // are tested.
  if (keepInside && T != nullptr) {
    if (r.top < T->m_rect.top) {
      const int32_t d = T->m_rect.top - r.top;
      r.top += d;
      r.bottom += d;
    }
    if (r.left < T->m_rect.left) {
      const int32_t d = T->m_rect.left - r.left;
      r.left += d;
      r.right += d;
    }
  }
  *outRect = r;
}
