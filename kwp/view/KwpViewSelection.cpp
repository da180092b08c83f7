// Text hit testing and selection display: the text position under a screen
// point, the selection handles and the range under a point, the screen
// rectangles of a selected line band (split by wrapping objects), the
// find-match underline and the drop caret, and the selection drawn over the
// painted pages.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "font/KrThaiText.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpContinuedTables.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Bounds the walks over lines in the hit tests, so a list linked in a circle cannot hang them.
constexpr int32_t kMaxLines = 1 << 22;
// The rectangles a selection shows at most on one screen.
constexpr int32_t kMaxScreenRects = 1024;

// Reads the frame without a null test, so the caller must test first, as hitTextPosition does.
bool bearsText(const KwpFrame* f) {
  const uint8_t t = f->m_nType;
  return t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
         t == kKwpFrameHeader || t == kKwpFrameFooter;
}

bool isTextKind(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// The kind test matters because an object's character holds a frame id in its code: without it,
// the object with id 10 would pass for a line break.
bool isLineBreak(const KwpChar* c) { return c != nullptr && (c->code == 10 || c->code == 11) && isTextKind(c); }

bool isThai(uint16_t c) { return c >= 0x0E01 && c <= 0x0E5B; }

bool isRtlFormatted(const KwpChar* c) {
  return c != nullptr && (c->record().extFlags & kKwpExtRightToLeft) != 0;
}
bool isDigit(const KwpChar* c) { return c != nullptr && c->code >= '0' && c->code <= '9'; }
// Digits are left out because they run left to right even inside right-to-left text, so the caret
// side that means "before" is the opposite one for them.
bool isRtlText(const KwpChar* c) { return isTextKind(c) && isRtlFormatted(c) && !isDigit(c); }
// A numbering label's character.
bool isLabel(const KwpChar* c) { return c != nullptr && c->getKind() == kKwpCharText && c->getFlags() == 8; }

// Index n, one past the last character, is asked for as the line's end along the text. An index
// outside the array reads as 0.
int32_t cellX(const KwpLine* l, int32_t i) {
  if (i < 0 || i >= static_cast<int32_t>(l->m_cellX.count())) return 0;
  return l->m_cellX.at(static_cast<uint32_t>(i));
}

// Screen coordinates are handed out in 16-bit words: 40000 is held at 32767, where a plain cast
// would turn it into -25536.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

// ---- hit testing ----

int32_t KwpView::hitTextPosition(KwpFrame* frame, const KrPoint& screen, KwpTextPos* out,
                                 bool leaveContinuedTable, bool forceStepBack) {
  // Takes the point into the frame's coordinates, finds the line by the distance across the lines,
  // then the character by the distance along the text, and last moves the result out of split
  // tables and numbering labels. Answers 1 with a position in out. On 0 out may have been written
  // already, so callers must go by the return value.
  if (frame == nullptr || out == nullptr || !bearsText(frame) || m_pDoc == nullptr) return 0;
  KwpLinkedText* text = frame->linkedText();
  KwpLine* first = text != nullptr ? text->first() : nullptr;
  if (first == nullptr || KwpLineState::unplaced(first)) return 0;
  out->setWithIndex(first, 0, -1);
  KrPoint p = screen;
  screenToFramePoint(frame, &p);
  const bool vertical = frame->m_nVertical != 0;
  const int32_t dir = frame->m_nDirection2;
  if (vertical && dir == 4) p.y = (frame->m_rect.bottom - frame->m_rect.top) - p.y;
  // From here on the search knows no x or y: along follows the text and across counts through the
  // lines, so horizontal and vertical frames share the same code.
  int32_t along = p.x, across = p.y;
  if (vertical) std::swap(along, across);
  const int32_t extent = vertical ? frame->m_rect.bottom - frame->m_rect.top
                                  : frame->m_rect.right - frame->m_rect.left;
  // In these vertical frames the lines stack from the right edge, so the distance is measured from
  // there: in a frame 3000 wide, a point at x 2800 lies 200 across, near the first lines.
  if (vertical && dir != 4 && dir != 6) across = (frame->m_rect.right - frame->m_rect.left) - across;

  // The line whose band holds the point, else the last placed one. A
  // placed line still waiting for layout is laid out first and the search
  // starts again, so that the bands are those the text has now.
  KwpLine* found = nullptr;
  KwpLine* lastPlaced = nullptr;
  int32_t guard = 0, restarts = 0;
  for (KwpLine* l = first; l != nullptr && guard < kMaxLines; l = text->nextInList(l), ++guard) {
    // Lines are placed in order, so the first unplaced one ends the search; a point beyond the
    // placed text falls to lastPlaced.
    if (KwpLineState::unplaced(l)) break;
    // At most 64 layouts are run for one hit test. After that a waiting line is used with the
    // position it has, so the search ends even if layout keeps leaving lines pending.
    if (l->needsLayout() && restarts < 64) {
      ++restarts;
      KwpLayout::relayoutPendingLines(m_pDoc, l, 8);
      // The relayout can change the line list, so the first line is fetched again and nothing
      // found before the call is kept.
      first = text->first();
      if (first == nullptr || KwpLineState::unplaced(first)) return 0;
      out->setWithIndex(first, 0, -1);
      found = lastPlaced = nullptr;
      guard = 0;
      l = first;
      if (KwpLineState::unplaced(l)) break;
    }
    lastPlaced = l;
    KwpLine* next = text->nextInList(l);
    int32_t farEdge;
    // The next line's position is used only when it is placed and up to date; its band starts
    // above its top by both extents. With a top of 600 and extents of 40 and 20, this line's band
    // ends at 540. Otherwise the line's own bottom is taken.
    if (next != nullptr && !KwpLineState::unplaced(next) && !next->needsLayout()) {
      farEdge = next->m_nTop - next->m_nExtentA - next->m_nExtentB;
    } else {
      farEdge = KwpLayout::getLineBottom(frame, l);
    }
    // The first band that reaches the point wins, so a point above the text also goes to the first
    // line.
    if (farEdge >= across) {
      found = l;
      break;
    }
  }
  if (found == nullptr) {
    if (lastPlaced == nullptr) return 0;
    const int32_t n = lastPlaced->getCount();
    // Below the last line the position is its end, but in front of a closing break: a line of 8
    // characters that ends in a break gives 7.
    out->setWithIndex(lastPlaced, n > 0 && isLineBreak(lastPlaced->getAt(n - 1)) ? n - 1 : n, -1);
    return 1;
  }
  const int32_t n = found->getCount();
  if (n == 0) return 0;
  const bool rtlLine = found->isRightToLeft();
  int32_t pos = 0;
  // index goes with pos in right-to-left lines, where one place on the screen can belong to two
  // places in the text; -1 means that none was worked out.
  int32_t index = -1;
  if (along >= extent && !rtlLine) {
    pos = isLineBreak(found->getAt(n - 1)) ? n - 1 : n;
  } else if (along >= extent) {
    // Right to left, at or beyond the frame's end along the text: the
    // character that starts furthest, and beside it the one that starts
    // furthest before the frame's extent.
    int32_t far = 0, before = -1;
    // Character starts do not rise with the index in a right-to-left line, so the whole line is
    // searched for both maxima.
    for (int32_t i = 0; i < n; ++i) {
      if (cellX(found, i) > cellX(found, far)) far = i;
      if (cellX(found, i) < extent && (before < 0 || cellX(found, i) > cellX(found, before))) before = i;
    }
    pos = far;
    // The right edge of right-to-left text is its beginning, so the index stays at that character;
    // for other characters the right edge is the end, so the index is one further.
    if (before >= 0) index = isRtlText(found->getAt(before)) ? before : before + 1;
  } else if (!rtlLine) {
    int32_t i = 0;
    for (; i < n; ++i) {
      const KwpChar* c = found->getAt(i);
      // Characters that are neither text nor objects cannot stop the search, so the point is
      // measured against the next one that can.
      if (!isTextKind(c) && c->getKind() != kKwpCharObject) continue;
      if (cellX(found, i) > along) break;
    }
    // No character starts beyond the point, so the last character's start competes with the line's
    // end. With these at 800 and 1000, a point at 880 gives n - 1 and one at 920 gives n. A
    // closing break is not passed in either case.
    if (i >= n) {
      pos = cellX(found, n) > along && n > 0 ? (along - cellX(found, n - 1) < cellX(found, n) - along ? n - 1 : n)
                                            : n;
      if (isLineBreak(found->getAt(n - 1)) && pos >= n - 1) pos = n - 1;
    } else if (i == 0) {
      pos = 0;
    } else {
      // The nearer start wins and a tie goes to the right: between starts at 100 and 200, a point
      // at 140 gives i - 1 and one at 150 gives i.
      pos = along - cellX(found, i - 1) < cellX(found, i) - along ? i - 1 : i;
      // Equal starts mean that character i - 2 has no width, so the position goes in front of it
      // as well. Thai is excepted because its combining marks share a start with their neighbours.
      // A field character with flag 1 also stops the step, unless forceStepBack is set.
      if (pos == i - 1 && i >= 2 && cellX(found, i - 1) == cellX(found, i - 2) &&
          !isThai(found->getAt(i - 1)->code)) {
        const KwpChar* before = found->getAt(i - 2);
        if (forceStepBack || !(before->getKind() == kKwpCharField && (before->getFlags() & 1) != 0)) {
          pos = i - 2;
        }
      }
    }
    // Never inside a Thai cluster.
    while (pos > 0 && pos < n && isThai(found->getAt(pos)->code) &&
           isThai(found->getAt(pos - 1)->code) &&
           ThaiCombines(found->getAt(pos - 1)->code, found->getAt(pos)->code)) {
      // Steps forward, out of the cluster: with a base letter at 3 and its mark at 4, position 4
      // becomes 5.
      ++pos;
    }
  } else {
    // Right to left: the nearest character start on either side.
    int32_t r = -1, l = -1;
    for (int32_t i = 0; i <= n; ++i) {
      const int32_t x = cellX(found, i);
      if (x > along) {
        if (r == -1 || x <= cellX(found, r)) r = i;
      } else if (l == -1 || x >= cellX(found, l)) {
        l = i;
      }
    }
    // The line's end has no character, so r or l equal to n gives null here, which the tests below
    // accept.
    const KwpChar* cr = r >= 0 && r < n ? found->getAt(r) : nullptr;
    const KwpChar* cl = l >= 0 && l < n ? found->getAt(l) : nullptr;
    if (r == -1) {
      // Nothing starts beyond the point: before a closing line break of a
      // right-to-left paragraph, its index by the character before it.
      if (isLineBreak(found->getAt(n - 1))) {
        pos = n - 1;
        int32_t k = -1;
        for (int32_t i = 0; i < n; ++i) {
          if (cellX(found, i) < cellX(found, n) && (k < 0 || cellX(found, i) > cellX(found, k))) k = i;
        }
        // The limit n - 2 keeps the closing break itself from being taken as the character beside
        // the point.
        if (k >= 0 && k <= n - 2) {
          const KwpChar* c = found->getAt(k);
          if (isRtlText(c)) {
            // The point is to the right of character k: for right-to-left text that is before it,
            // hence k, and for digits and left-to-right text after it, hence k + 1.
            index = k;
          } else if ((isRtlFormatted(c) && isDigit(c) && isTextKind(c)) || (isTextKind(c) && !isRtlFormatted(c))) {
            index = k + 1;
          } else {
            index = -1;
          }
        }
      } else {
        pos = n;
      }
    } else if (isLabel(cr) || isLabel(cl)) {
      // Beside a numbering label the caret goes to the paragraph's start.
      pos = 0;
      index = 0;
    } else if (l == -1) {
      pos = r;
      index = isRtlText(cr) ? r + 1 : -1;
    } else if (cellX(found, r) - along <= along - cellX(found, l)) {
      // The start beyond the point also wins a tie: with starts at 400 and 500, a point at 450
      // takes r.
      pos = r;
      // The index comes from the character to the left: its own index if it is right-to-left text,
      // else one further if the character on the right is formatted right to left, else none.
      index = isRtlText(cl) ? l : isRtlFormatted(cr) ? l + 1 : -1;
    } else {
      pos = l;
      index = isRtlFormatted(cl) && !isDigit(cl) ? l + 1 : -1;
    }
    // Two characters with the same start look like one place on the screen; the position goes
    // before the text character without width.
    if (pos > 0 && pos < n && cellX(found, pos) == cellX(found, pos - 1) && isTextKind(found->getAt(pos - 1))) {
      --pos;
    }
  }
  pos = std::clamp(pos, 0, n);
  out->setWithIndex(found, pos, index);
  // Between the parts of a table split across lines there is no text
  // position: the caller either gets none or the place after (or before)
  // the whole table.
  if (KwpLayout::isInContinuedTable(m_pDoc, found, pos) != 0) {
    if (!leaveContinuedTable) return 0;
    // Position 0 leads to the start of the table's first line, any other to offset 1 of its last
    // line, or to 0 if that line is empty.
    KwpLine* to = pos != 0 ? KwpLayout::lastLineOfTableChain(m_pDoc, found)
                           : KwpLayout::firstLineOfTableChain(m_pDoc, found);
    if (to == nullptr) return 0;
    out->setWithIndex(to, pos != 0 ? std::min<int32_t>(1, to->getCount()) : 0, -1);
    return 1;
  }
  // Numbering labels are stepped over.
  while (pos < n && found->getAt(pos)->getKind() == kKwpCharText && found->getAt(pos)->getFlags() == 8) {
    // With label characters at 0 and 1 the position becomes 2, so the caret lands on the
    // paragraph's own text. The index is passed on as it was.
    ++pos;
  }
  out->setWithIndex(found, std::clamp(pos, 0, n), index);
  return 1;
}

// Answers 34 for the start handle, 35 for the end handle and 0 for neither. The start handle is
// tested first, so it wins where the two overlap. The offsets are reset on every call and replaced
// on a hit.
int32_t KwpView::hitSelectionHandle(int32_t px, int32_t py) {
  handleOffsetX = 0;
  handleOffsetY = 45;
  const KwpSelectionHandles& h = selectionHandles;
  if (h.markerState != 2) return 0;
  // Without a known image size the handle counts as 35 by 55 pixels.
  const int32_t w = h.imageWidth > 0 ? h.imageWidth : 35;
  const int32_t ht = h.imageHeight > 0 ? h.imageHeight : 55;
  auto inside = [px, py](const KrRect& r) {
    return r.left <= px && px < r.right && r.top <= py && py < r.bottom;
  };
  const int32_t sx = h.startHandle.x, sy = h.startHandle.y;
  KrRect s;
  bool hasStart = true;
  switch (h.startHandleKind) {
    // With the default size and the handle at (200, 300), this area runs from (165, 245) to (235,
    // 330). In kinds 2 to 5 the image's width and height change places, as the handle lies on its
    // side.
    case 0: s = KrRect(sx - w, sy - ht, sx + 35, sy + 30); break;
    case 2: s = KrRect(sx - ht, sy - 5, sx, sy + w); break;
    case 3: s = KrRect(sx, sy - w, sx + ht, sy + 5); break;
    case 4: s = KrRect(sx - ht, sy - w, sx, sy + 5); break;
    default: hasStart = false; break;
  }
  if (hasStart && inside(s)) {
    // Keeps the distance between the finger and the handle's point: a touch at x 190 on a handle
    // at 200 gives 10.
    handleOffsetX = sx - px;
    handleOffsetY = sy - py + 10;
    return 34;
  }
  const int32_t ex = h.endHandle.x, ey = h.endHandle.y;
  KrRect e;
  bool hasEnd = true;
  switch (h.endHandleKind) {
    case 1: e = KrRect(ex - 35, ey - 30, ex + w, ey + ht); break;
    case 2: e = KrRect(ex - ht, ey - 5, ex, ey + w); break;
    case 3: e = KrRect(ex, ey - w, ex + ht, ey + 5); break;
    case 5: e = KrRect(ex, ey - 5, ex + ht, ey + w); break;
    default: hasEnd = false; break;
  }
  if (hasEnd && inside(e)) {
    handleOffsetX = px - ex;
    handleOffsetY = py - ey + 10;
    return 35;
  }
  return 0;
}

// Tests the first line from startOffset to its end, the lines between as a whole and the last line
// up to endOffset, and answers the line that was hit. An empty range hits nothing.
KwpLine* KwpView::hitRange(const KrPoint& screen, KwpLine* startLine, int32_t startOffset, KwpLine* endLine,
                           int32_t endOffset) {
  if (m_pDoc == nullptr || startLine == nullptr || endLine == nullptr) return nullptr;
  if (startLine == endLine && startOffset == endOffset) return nullptr;
  if (KwpLineState::unplaced(startLine) || KwpLineState::unplaced(endLine)) return nullptr;
  auto hits = [&](KwpLine* l, int32_t from, int32_t to) {
    KwpFrame* f = l->ownerFrame();
    if (f == nullptr) return false;
    KrRect r;
    if (KwpLayout::getRangeRect(m_pDoc, f, l, from, to, &r) == 0) return false;
    KwpPage* page = f->getPage();
    docToScreenRect(page, &r);
    const int32_t pn = page != nullptr ? page->m_nPageNumber : 0;
    // A page that is not on the screen cannot be hit. Page number 0 skips the test, here and in
    // the drawing code below.
    if (pn != 0 && (pn < firstVisiblePage || pn > lastVisiblePage)) return false;
    return r.left <= screen.x && screen.x < r.right && r.top <= screen.y && screen.y < r.bottom;
  };
  if (startLine == endLine) {
    return hits(startLine, std::min(startOffset, endOffset), std::max(startOffset, endOffset)) ? startLine
                                                                                                : nullptr;
  }
  if (hits(startLine, startOffset, startLine->getCount())) return startLine;
  int32_t guard = 0;
  for (KwpLine* l = startLine->nextInFlow(); l != nullptr && l != endLine && guard < kMaxLines;
       l = l->nextInFlow(), ++guard) {
    // Without a placed line there is no rectangle to test, so the search gives up here and does
    // not try endLine.
    if (KwpLineState::unplaced(l)) return nullptr;
    if (hits(l, 0, l->getCount())) return l;
  }
  return hits(endLine, 0, endOffset) ? endLine : nullptr;
}

int32_t KwpView::isPointInSelection(KwpFrame* frame, const KrPoint& screen) {
  (void)frame;
  // The test answers 0 unless the caret holds a text selection, pointerState is 0 and pointerMode
  // is 1, the mode that enterHeaderFooter sets.
  if (pointerState != 0 || pointerMode != 1 || caret == nullptr || caret->mode != kKwpCaretText) return 0;
  return hitRange(screen, caret->anchorLine, caret->anchorOffset, caret->caretLine, caret->caretOffset) !=
                 nullptr
             ? 1
             : 0;
}

// ---- selection rectangles of a line band ----

namespace {

// Pairs of start and end along the text, in page twips. The array size 51 is also the limit in
// segmentsOf; change both together.
struct BandSegments {
  int32_t count = 0;
  int32_t start[51] = {};
  int32_t end[51] = {};
};

// The screen rectangles of the segments within the range (left, top, right,
// bottom, four words each) appended to out; answers how many. Rectangles that
// do not fit are dropped and not counted.
int32_t appendSegmentRects(const KwpView& view, const KwpPage* page, const BandSegments& seg, const KrRect& range,
                           bool vertical, int16_t* out, int32_t* used, int32_t capacity) {
  // The mapped range supplies the two edges across the line; the edges along the text come from
  // each clipped segment.
  KrRect mapped = range;
  view.docToScreenRect(page, &mapped);
  int32_t appended = 0;
  for (int32_t i = 0; i < seg.count; ++i) {
    // Clips the segment to the range: 100 to 500 against a range of 300 to 900 leaves 300 to 500.
    // Segments wholly outside end up with b <= a and are skipped.
    const int32_t a = std::max(seg.start[i], vertical ? range.top : range.left);
    const int32_t b = std::min(seg.end[i], vertical ? range.bottom : range.right);
    if (b <= a) continue;
    // A rectangle takes four words: with a capacity of 12, one that starts at word 8 fits and one
    // at word 9 does not. Later ones would not fit either, so the loop stops.
    if (out == nullptr || capacity <= *used + 3) break;
    if (!vertical) {
      out[*used] = clamp16(view.docToScreenX(page, a));
      out[*used + 1] = clamp16(mapped.top);
      out[*used + 2] = clamp16(view.docToScreenX(page, b));
      out[*used + 3] = clamp16(mapped.bottom);
    } else {
      out[*used] = clamp16(mapped.left);
      out[*used + 1] = clamp16(view.docToScreenY(page, a));
      out[*used + 2] = clamp16(mapped.right);
      out[*used + 3] = clamp16(view.docToScreenY(page, b));
    }
    *used += 4;
    ++appended;
  }
  return appended;
}

// The free segments of the line's band (page twips along the text), one
// segment for a band no wrapping object cuts.
BandSegments segmentsOf(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line, const KrRect& band,
                        bool vertical) {
  BandSegments s;
  // getSegment is given just an index and reads what this call worked out, so the segments are
  // copied before another line's are computed.
  const int32_t n = page != nullptr ? KwpLayout::computeWrapSegments(doc, page, frame, line, band, 0) : 0;
  for (int32_t i = 0; i < n && i < 51; ++i) {
    int32_t a = 0, w = 0;
    if (KwpLayout::getSegment(i, &a, &w) == 0) break;
    s.start[s.count] = a;
    s.end[s.count] = a + w;
    ++s.count;
  }
  // Also covers a null page, so callers get at least one segment.
  if (s.count == 0) {
    s.start[0] = vertical ? band.top : band.left;
    s.end[0] = vertical ? band.bottom : band.right;
    s.count = 1;
  }
  return s;
}

// The line's band over a range: it runs across the line (its text rectangle,
// or the range where the line has none) and keeps the range's extent along
// the text.
KrRect rangeBand(const KrRect* text, const KrRect& range, bool vertical) {
  // Wrapping objects are looked up over the line's full text height, not just the range's, so that
  // each part of a line is cut at the same places.
  KrRect band = text != nullptr ? *text : range;
  if (vertical) {
    band.top = range.top;
    band.bottom = range.bottom;
  } else {
    band.left = range.left;
    band.right = range.right;
  }
  return band;
}

// The free segments of the line's band over a range.
BandSegments rangeSegments(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line, const KrRect& range,
                           bool vertical) {
  KrRect text;
  const bool hasText = KwpLayout::getLineTextRect(doc, frame, line, &text) != 0;
  return segmentsOf(doc, page, frame, line, rangeBand(hasText ? &text : nullptr, range, vertical), vertical);
}

}  // namespace

// used counts words and is carried from call to call, so several lines can fill one buffer. The
// answer is the number of rectangles this call added.
int32_t KwpView::getLineSelectionRects(KwpPage* page, KwpFrame* frame, KwpLine* line, const KrRect& range,
                                       int16_t* out, int32_t* used, int32_t capacity) {
  if (m_pDoc == nullptr || frame == nullptr || line == nullptr || used == nullptr) return 0;
  if (range.left == range.right || range.top == range.bottom) return 0;
  const int32_t pn = page != nullptr ? page->m_nPageNumber : 0;
  if (pn != 0 && (pn < firstVisiblePage || pn > lastVisiblePage)) return 0;
  // With this flag set, page numbers alone do not tell what is visible, so the range is also
  // tested against the scrolled window: scrollY 5000 and a window 10000 twips high keep what
  // touches 5000 to 15000.
  if ((m_pDoc->m_flags[3] & 0x40) != 0) {
    const KrRect client = getClientRect();
    const int64_t bottom = scrollY + toTwips(client.bottom - client.top, scaleY());
    if (range.bottom < scrollY || range.top > bottom) return 0;
  }
  const bool vertical = frame->m_nVertical != 0;
  const BandSegments seg = rangeSegments(m_pDoc, page, frame, line, range, vertical);
  return appendSegmentRects(*this, page, seg, range, vertical, out, used, capacity);
}

// Clips as appendSegmentRects does but without a buffer limit or the scrolled-window test, so for
// the same arguments the count is at least the number of rectangles getLineSelectionRects adds.
// Four words for each are enough room.
int32_t KwpView::getLineSegmentCount(KwpPage* page, KwpFrame* frame, KwpLine* line, const KrRect& range) {
  if (m_pDoc == nullptr || frame == nullptr || line == nullptr) return 0;
  if (range.left == range.right || range.top == range.bottom) return 0;
  const int32_t pn = page != nullptr ? page->m_nPageNumber : 0;
  if (pn != 0 && (pn < firstVisiblePage || pn > lastVisiblePage)) return 0;
  const bool vertical = frame->m_nVertical != 0;
  const BandSegments seg = rangeSegments(m_pDoc, page, frame, line, range, vertical);
  int32_t n = 0;
  for (int32_t i = 0; i < seg.count; ++i) {
    const int32_t a = std::max(seg.start[i], vertical ? range.top : range.left);
    const int32_t b = std::min(seg.end[i], vertical ? range.bottom : range.right);
    if (b > a) ++n;
  }
  return n;
}

// The array forms test only the first rectangle for emptiness and the
// visible pages (no reflow window), and take the line's text rectangle once
// with its two edges along the text replaced by each rectangle's.
int32_t KwpView::getRectsSelectionRects(KwpPage* page, KwpFrame* frame, KwpLine* line, const KrRect* ranges,
                                        int32_t count, int16_t* out, int32_t* used, int32_t capacity) {
  if (ranges == nullptr || count <= 0 || m_pDoc == nullptr || frame == nullptr || line == nullptr ||
      used == nullptr) {
    return 0;
  }
  if (ranges[0].left == ranges[0].right || ranges[0].top == ranges[0].bottom) return 0;
  const int32_t pn = page != nullptr ? page->m_nPageNumber : 0;
  if (pn != 0 && (pn < firstVisiblePage || pn > lastVisiblePage)) return 0;
  const bool vertical = frame->m_nVertical != 0;
  KrRect text;
  const bool hasText = KwpLayout::getLineTextRect(m_pDoc, frame, line, &text) != 0;
  int32_t total = 0;
  for (int32_t k = 0; k < count; ++k) {
    const KrRect& range = ranges[k];
    const BandSegments seg =
        segmentsOf(m_pDoc, page, frame, line, rangeBand(hasText ? &text : nullptr, range, vertical), vertical);
    // Once the buffer is full, the remaining ranges add 0, so the total stays the number of
    // rectangles really stored.
    total += appendSegmentRects(*this, page, seg, range, vertical, out, used, capacity);
  }
  return total;
}

int32_t KwpView::getRectsSegmentCount(KwpPage* page, KwpFrame* frame, KwpLine* line, const KrRect* ranges,
                                      int32_t count) {
  if (ranges == nullptr || count <= 0 || m_pDoc == nullptr || frame == nullptr || line == nullptr) return 0;
  if (ranges[0].left == ranges[0].right || ranges[0].top == ranges[0].bottom) return 0;
  const int32_t pn = page != nullptr ? page->m_nPageNumber : 0;
  if (pn != 0 && (pn < firstVisiblePage || pn > lastVisiblePage)) return 0;
  const bool vertical = frame->m_nVertical != 0;
  KrRect text;
  const bool hasText = KwpLayout::getLineTextRect(m_pDoc, frame, line, &text) != 0;
  int32_t total = 0;
  for (int32_t k = 0; k < count; ++k) {
    const BandSegments seg =
        segmentsOf(m_pDoc, page, frame, line, rangeBand(hasText ? &text : nullptr, ranges[k], vertical), vertical);
    // The clipping must stay the same as in appendSegmentRects, or the count would no longer match
    // the rectangles.
    for (int32_t i = 0; i < seg.count; ++i) {
      const int32_t a = std::max(seg.start[i], vertical ? ranges[k].top : ranges[k].left);
      const int32_t b = std::min(seg.end[i], vertical ? ranges[k].bottom : ranges[k].right);
      if (b > a) ++total;
    }
  }
  return total;
}

// ---- find match and drop caret ----

void KwpView::setFindHit(KwpLine* line, int32_t start, int32_t end) {
  // Keeps the line pointer itself, and drawFindHit reads through it later, so the hit must be set
  // anew or cleared with null before that line is deleted.
  findHitLine = line;
  findHitStart = start;
  findHitEnd = end;
}

void KwpView::drawFindHit(KrPainter* painter) {
  if (painter == nullptr || findHitShown == 0 || findHitLine == nullptr || m_pDoc == nullptr ||
      KwpLineState::unplaced(findHitLine)) {
    return;
  }
  KwpFrame* f = findHitLine->ownerFrame();
  if (f == nullptr) return;
  KrRect r;
  if (KwpLayout::getRangeRect(m_pDoc, f, findHitLine, findHitStart, findHitEnd, &r) == 0) return;
  KwpPage* page = f->getPage();
  const int32_t pn = page != nullptr ? page->m_nPageNumber : 0;
  if (pn != 0 && (pn < firstVisiblePage || pn > lastVisiblePage)) return;
  if ((m_pDoc->m_flags[3] & 0x40) != 0) {
    const KrRect client = getClientRect();
    const int64_t bottom = scrollY + toTwips(client.bottom - client.top, scaleY());
    if (r.bottom < scrollY || r.top > bottom) return;
  }
  // The underline skips what wrapping objects cut out of the line's band,
  // as the selection does.
  const bool vertical = f->m_nVertical != 0;
  const BandSegments seg = rangeSegments(m_pDoc, page, f, findHitLine, r, vertical);
  // The pen lives on the stack while the painter uses it, so the old pen is selected again at the
  // end. A return added in between would leave the painter with a dead pen.
  KrPen pen(1, 2, static_cast<uint8_t>(222), static_cast<uint8_t>(0), static_cast<uint8_t>(0));
  KrPen* old = painter->selectPen(&pen);
  KrRect mapped = r;
  docToScreenRect(page, &mapped);
  for (int32_t i = 0; i < seg.count; ++i) {
    const int32_t a = std::max(seg.start[i], vertical ? r.top : r.left);
    const int32_t b = std::min(seg.end[i], vertical ? r.bottom : r.right);
    if (b <= a) continue;
    if (!vertical) {
      // Horizontal text gets the line at the bottom of the range; vertical text gets it at the
      // left edge, from top to bottom.
      painter->drawLine(docToScreenX(page, a), mapped.bottom, docToScreenX(page, b), mapped.bottom);
    } else {
      painter->drawLine(mapped.left, docToScreenY(page, a), mapped.left, docToScreenY(page, b));
    }
  }
  painter->selectPen(old);
}

void KwpView::drawDropCaretAt(KrPainter* painter, KwpLine* line, int32_t offset) {
  if (painter == nullptr || line == nullptr || m_pDoc == nullptr || KwpLineState::unplaced(line)) return;
  KwpFrame* f = line->ownerFrame();
  if (f == nullptr) return;
  // The painter is changed only after the checks above, so the early returns have nothing to undo;
  // mix mode and pen are both put back at the end.
  const int32_t oldMix = painter->setMixMode(7);
  KrPen pen(1, 2, static_cast<uint8_t>(128), static_cast<uint8_t>(128), static_cast<uint8_t>(128));
  KrPen* old = painter->selectPen(&pen);
  // The line's advance: from its position to where the next line's would be.
  const int32_t advance = std::max(KwpLayout::getLineBottom(f, line) - line->m_nTop, 0);
  KwpPage* page = f->getPage();
  if (f->m_nVertical == 0) {
    const int32_t x = f->m_rect.left + KwpLayout::getCharOffset(m_pDoc, line, offset);
    // The caret ends half an advance below the line's top: with the frame at 1000, the line at
    // 600, an advance of 300 and a height of 240, it runs from 1510 to 1750.
    const int32_t bottom = f->m_rect.top + line->m_nTop + advance / 2;
    const int32_t top = bottom - line->getHeight();
    painter->drawLine(docToScreenX(page, x), docToScreenY(page, top), docToScreenX(page, x),
                      docToScreenY(page, bottom));
  } else {
    const int32_t y = f->m_rect.top + KwpLayout::getCharOffset(m_pDoc, line, offset);
    // Vertical lines count from the frame's right edge: with that edge at 5000 and the same line,
    // the caret runs from 4250 to 4490.
    const int32_t left = f->m_rect.right - line->m_nTop - advance / 2;
    const int32_t right = left + line->getHeight();
    painter->drawLine(docToScreenX(page, left), docToScreenY(page, y), docToScreenX(page, right),
                      docToScreenY(page, y));
  }
  painter->selectPen(old);
  painter->setMixMode(oldMix);
  redrawKind = 18;
}

void KwpView::drawDropCaret(KrPainter* painter) {
  // The request is good for one drawing: it is cleared below even if the caret could not be drawn,
  // so it must be set again for the next one.
  if (dropCaretPending == 0) return;
  drawDropCaretAt(painter, dropCaretLine, dropCaretOffset);
  dropCaretPending = 0;
}

// ---- selection changes ----

int32_t KwpView::noteSelectionChange(KwpLine* startLine, KwpLine* endLine, int32_t startOffset,
                                     int32_t endOffset, int32_t startIndex, int32_t endIndex) {
  if (startLine == nullptr || endLine == nullptr) return 0;
  if (startLine == endLine && startOffset == endOffset) return 0;
  const KwpFrame* a = startLine->ownerFrame();
  const KwpFrame* b = endLine->ownerFrame();
  // Ends in frames of different types are not treated as one selection; the 0 lets repaintRange
  // ask for its own redraw.
  if (a == nullptr || b == nullptr || a->m_nType != b->m_nType) return 0;
  KwpLayoutCalls::orderPositions(&startLine, &startOffset, &startIndex, &endLine, &endOffset, &endIndex);
  redrawKind = 18;
  // The selection layer is drawn again over the whole screen.
  if (m_pDoc != nullptr) m_pDoc->requestRedraw(nullptr, false);
  return 1;
}

int32_t KwpView::refreshSelection() {
  if (caret == nullptr || caret->mode != kKwpCaretText || m_pDoc == nullptr) return 0;
  return noteSelectionChange(caret->anchorLine, caret->caretLine, caret->anchorOffset, caret->caretOffset,
                             caret->anchorIndex, caret->caretIndex);
}

// Widens the selection by one character when exactly one of its ends touches an inline object from
// outside. With the object at 4, a start of 5 becomes 4; with it at 9, an end of 9 becomes 10. If
// both ends or neither touch one, nothing changes.
void KwpView::snapSelectionToObjects(KwpLine** line, int32_t* offset) {
  if (caret == nullptr || caret->mode != kKwpCaretText || line == nullptr || offset == nullptr ||
      caret->anchorLine == nullptr || caret->caretLine == nullptr || m_pDoc == nullptr) {
    return;
  }
  // The ends are sorted for the test and written back to the side they came from, so a selection
  // made backwards keeps its caret at the start. line and offset receive the caret's new place.
  const bool forward = caret->isAnchorFirst();
  KwpLine* sl = forward ? caret->anchorLine : caret->caretLine;
  int32_t so = forward ? caret->anchorOffset : caret->caretOffset;
  KwpLine* el = forward ? caret->caretLine : caret->anchorLine;
  int32_t eo = forward ? caret->caretOffset : caret->anchorOffset;
  auto inlineObject = [this](const KwpChar* c) {
    if (c == nullptr || c->getKind() != kKwpCharObject) return false;
    const KwpFrame* f = m_pDoc->findFrameById(c->code);
    return f != nullptr && f->isInline();
  };
  const bool before = so > 0 && inlineObject(sl->getAt(so - 1));
  const bool after = inlineObject(el->getAt(eo));
  if (before == after) return;
  // Notes the range as it was before the ends move.
  noteSelectionChange(sl, el, so, eo, -1, -1);
  if (before) {
    --so;
  } else {
    ++eo;
  }
  if (forward) {
    caret->setSelection(sl, so, -1);
    caret->caretLine = el;
    caret->caretOffset = eo;
    *line = el;
    *offset = eo;
  } else {
    caret->caretLine = sl;
    caret->caretOffset = so;
    caret->setSelection(el, eo, -1);
    *line = sl;
    *offset = so;
  }
}

void KwpView::repaintRange(KwpLine* a, int32_t aOffset, int32_t aIndex, KwpLine* b, int32_t bOffset,
                           int32_t bIndex) {
  // An empty range also answers 0, so a selection that has just collapsed is still redrawn and
  // disappears.
  if (noteSelectionChange(a, b, aOffset, bOffset, aIndex, bIndex) == 0 && m_pDoc != nullptr) {
    // A selection across frame types still shows its new state.
    if (a != nullptr && b != nullptr) m_pDoc->requestRedraw(nullptr, false);
  }
}

void KwpView::showSelection(KwpFrame* firstSelected) {
  if (m_pDoc == nullptr) return;
  // A selected frame goes first: it alone is redrawn, and the text selection is not refreshed.
  if (firstSelected != nullptr) {
    m_pDoc->redrawFrame(firstSelected);
    redrawKind = 18;
    return;
  }
  refreshSelection();
}

void KwpView::repaintBetween(KwpLine* a, int32_t aOffset, KwpLine* b, int32_t bOffset) {
  repaintRange(a, aOffset, -1, b, bOffset, -1);
}

// ---- drawing ----

void KwpView::drawSelection(KrPainter* painter) {
  if (painter == nullptr || caret == nullptr || caret->mode != kKwpCaretText) return;
  KrRect rects[kMaxScreenRects];
  // Rectangles beyond the array's size are not shown; the array lies on the stack, so a higher
  // limit costs stack space on each drawing.
  const int32_t n = caret->getSelectionRects(rects, kMaxScreenRects);
  if (n <= 0) return;
  // A mask of light blue: white paper turns blue, the text stays dark.
  const int32_t oldMix = painter->setMixMode(9);
  for (int32_t i = 0; i < n; ++i) {
    const KrRect& r = rects[i];
    if (r.right > r.left && r.bottom > r.top) painter->fillSolidRect(r.left, r.top, r.right, r.bottom, 0x00FFD8A8);
  }
  painter->setMixMode(oldMix);
}

// Runs after the pages are painted, as these marks lie on top of them. The first two steps return
// by themselves when there is nothing to show.
void KwpView::drawOverlays(KrPainter* painter) {
  drawFindHit(painter);
  drawDropCaret(painter);
  if (m_pDoc != nullptr) m_pDoc->m_tableSel.drawRunningDragGuide(painter);
}
