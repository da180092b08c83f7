// Redraw regions and line moves between frames (see KwpRedrawRegions.h).
#include "kwp/layout/KwpRedrawRegions.h"

#include <algorithm>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"

namespace KwpLayout {
namespace {

constexpr int32_t kLineMargin = 200;
constexpr int32_t kFrameMargin = 120;
// A range redraw walks at most this many lines; beyond it the rest of the
// page is redrawn as a whole (bounded work for a huge range).
constexpr int32_t kMaxRangeLines = 100000;

// Gate for the redraw requests below. While the environment is busy a request is dropped, not
// queued, so the caller has to ask again afterwards.
bool redrawAllowed(KwpDoc* doc) { return doc != nullptr && KwpLayoutEnv::current().busy == 0; }

// An empty accumulator means that nothing was gathered yet, so it is replaced rather than united
// and its old coordinates cannot stretch the result.
void addRect(KrRect* acc, const KrRect& r) {
  if (acc->isEmpty()) {
    *acc = r;
  } else {
    KrRect u;
    u.unite(*acc, r);
    *acc = u;
  }
}

// Remembers the arguments of an invalidateLineRange call that met a line without a rectangle, so
// that the same call made again can take the retry path.
struct RetryState {
  bool pending = false;
  KwpLine* first = nullptr;  // borrowed, compared only
  KwpLine* last = nullptr;   // borrowed, compared only
};

// One record serves all documents: a later failure overwrites an earlier one that was not retried.
RetryState& retryState() {
  static RetryState state;
  return state;
}

bool isTextFrameType(uint8_t t) {
  return t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
         t == kKwpFrameHeader || t == kKwpFrameFooter;
}

}  // namespace

// Measures the line in frame terms first, then turns the strip into page coordinates by text
// direction. For a horizontal frame at left 1000, top 2000, right 5000, a line with top 1000,
// extents 300 and 100 and spacing 80 gives a strip from 700 of height 480, hence the rectangle
// 600, 2500, 5400, 3380 when no border, anchor or paragraph spacing adds to it.
int32_t getLineRedrawRect(KwpDoc* doc, KwpFrame* frame, KwpLine* line, KrRect* out, bool textBox) {
  if (frame == nullptr || line == nullptr || out == nullptr || KwpLineState::unplaced(line)) {
    return 0;
  }
  KwpLinkedText* list = frame->linkedText();
  const KwpParaProps* para = doc != nullptr ? &doc->m_paraProps.getAt(line->m_nParaIndex) : nullptr;
  bool autoSized = (frame->m_nFlags3 & 0x10) != 0;
  bool firstOfFrame = list != nullptr && list->first() == line;
  bool lastOfFrame = list != nullptr && list->nextInList(line) == nullptr;
  int32_t ad = line->m_nExtentA + line->m_nExtentB;
  int32_t top = line->m_nTop - line->m_nExtentA;
  int32_t height = ad + (doc != nullptr ? getLineSpacing(doc, line, false, true) : 0);
  // Space before belongs to the first line of a paragraph, except at the start of an auto-sized
  // frame. Wherever top moves up, height grows by the same amount, so the lower edge stays where
  // it was.
  if (para != nullptr && line->isParaStart() && !(firstOfFrame && autoSized)) {
    top -= para->spaceBefore;
    height += para->spaceBefore;
  }
  // Near the top of an auto-sized text box the strip is extended upward by one more line height.
  if (textBox && frame->m_nType == kKwpFrameTextBox && autoSized && firstOfFrame &&
      line->m_nTop < 2 * ad) {
    top -= ad;
    height += ad;
  }
  if (para != nullptr && line->isParaEnd() && !lastOfFrame) height += para->spaceAfter;

  int32_t rightMargin = kLineMargin;
  int32_t leftMargin = kLineMargin;
  uint32_t n = line->m_cellX.count();
  const KrRect& f = frame->m_rect;
  // Characters may stick out of the frame on either side. A last position of 4300 in a frame 4000
  // wide overhangs by 300, so the right margin becomes 301; a first position of -50 makes the left
  // margin 250.
  if (n > 0) {
    int32_t last = line->m_cellX.at(n - 1);
    int32_t width = frame->m_nVertical != 0 ? f.bottom - f.top : f.right - f.left;
    if (last - width > kLineMargin) rightMargin = last - width + 1;
    int32_t first = line->m_cellX.at(0);
    if (first < 0) leftMargin = kLineMargin - first;
  }
  // The low byte holds one bit for each border side: 1 above, 2 below, 4 left, 8 right, and 0x20
  // for the shadow. Half the border width lies outside the text, hence the halving.
  uint32_t sides = para != nullptr ? (para->borderSides & 0xFF) : 0;
  if (sides != 0) {
    int32_t half = para->borderWidth / 2;
    if ((sides & 0x01) != 0) {
      top -= half + 20;
      height += half + 20;
    }
    if ((sides & 0x02) != 0) height += half + 20;
    // The 200-twip side margins already cover a half width of up to 180. A border 500 wide has a
    // half of 250 and adds only the missing 70.
    if (half > 180) {
      if ((sides & 0x04) != 0) leftMargin += half - 180;
      if ((sides & 0x08) != 0) rightMargin += half - 180;
    }
    // The shadow falls below and to the right, so only those two sides grow, the right one only
    // when the shadow exceeds the margin already there.
    if ((sides & 0x20) != 0) {
      int32_t shadow = para->borderAttrA;
      height += shadow;
      if (shadow > 200) rightMargin += shadow;
    }
  } else if (KwpLineState::holdsAnchor(line)) {
    top -= 60;
    height += 60;
  }
  // So far top and height run in the direction in which lines stack, and the two margins along the
  // line. A vertical frame swaps the axes: its lines stack across the width and its margins go
  // above and below.
  if (frame->m_nVertical == 0) {
    int32_t bottom = f.top + top + height + kLineMargin;
    // The last line of a text box repaints down to the frame's bottom.
    if (frame->m_nType == kKwpFrameTextBox && lastOfFrame && bottom - kLineMargin < f.bottom) {
      bottom = f.bottom + kLineMargin;
    }
    *out = KrRect(f.left - leftMargin - kLineMargin, f.top + top - kLineMargin,
                  f.right + rightMargin + kLineMargin, bottom);
  } else if (frame->m_nDirection2 == 4 || frame->m_nDirection2 == 6) {
    // Lines run from the left edge.
    *out = KrRect(f.left + top - kLineMargin, f.top - leftMargin - kLineMargin,
                  f.left + top + height + kLineMargin, f.bottom + rightMargin + kLineMargin);
  } else {
    // Lines run from the right edge.
    *out = KrRect(f.right - top - height - kLineMargin, f.top - leftMargin - kLineMargin,
                  f.right - top + kLineMargin, f.bottom + rightMargin + kLineMargin);
  }
  return 1;
}

// Gathers the line rectangles in flow order and sends one union for each run of lines on the same
// page. Unplaced lines add nothing. The walk ends at lastLine or at the line limit, and what was
// gathered by then is still sent.
void invalidateLines(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, bool textBox) {
  if (!redrawAllowed(doc) || firstLine == nullptr) return;
  KrRect acc;
  KwpPage* accPage = nullptr;
  int32_t walked = 0;
  for (KwpLine* l = firstLine; l != nullptr; l = l->nextInFlow()) {
    KwpFrame* f = l->ownerFrame();
    KwpPage* p = f != nullptr ? f->storedPage() : nullptr;
    // Tested before accPage is updated, because the union belongs to the page of the lines before
    // this one.
    if (p != accPage && !acc.isEmpty()) {
      acc.inflate(60, 60);
      doc->redrawPageRect(accPage, &acc);
      acc.setEmpty();
    }
    accPage = p;
    KrRect r;
    if (getLineRedrawRect(doc, f, l, &r, textBox) != 0) addRect(&acc, r);
    if (l == lastLine || ++walked >= kMaxRangeLines) break;
  }
  if (!acc.isEmpty()) doc->redrawPageRect(accPage, &acc);
}

// Has two ways of walking. In a body or note frame, unless lastLine is in that same frame, it
// follows the flow across frames; otherwise it stays in the list of firstLine and ends at its last
// placed line. The result is firstLine itself when nothing further qualifies.
KwpLine* lastLineToRedraw(KwpDoc* doc, KwpFrame* frame, KwpLine* firstLine, KwpLine* lastLine) {
  if (doc == nullptr || firstLine == nullptr) return lastLine;
  KwpFrame* f = frame != nullptr ? frame : firstLine->ownerFrame();
  bool flowFrame = f != nullptr && (f->m_nType == kKwpFrameBody || f->m_nType == kKwpFrameNotes);
  bool within = lastLine != nullptr && lastLine->ownerFrame() == f;
  KwpLine* end = firstLine;
  int32_t walked = 0;
  if (flowFrame && !within) {
    // Down the text to the last visible page, stopping before unplaced lines.
    int32_t lastPage = doc->m_view.lastVisiblePage;
    for (KwpLine* l = firstLine; l != nullptr && walked < kMaxRangeLines;
         l = l->nextInFlow(), ++walked) {
      if (KwpLineState::unplaced(l)) break;
      // A page number of zero or less also ends the walk, so a line without a usable page is never
      // returned as the end, except firstLine itself.
      int32_t page = linePageNumber(doc, l);
      if (page <= 0 || page > lastPage) break;
      end = l;
    }
    return end;
  }
  KwpLinkedText* list = firstLine->m_pOwner;
  if (list == nullptr) return firstLine;
  for (KwpLine* l = firstLine; l != nullptr && walked < kMaxRangeLines;
       l = list->nextInList(l), ++walked) {
    // Unlike the walk down the flow, this one steps over unplaced lines and goes on, so a placed
    // line after them still counts.
    if (!KwpLineState::unplaced(l)) end = l;
  }
  return end;
}

// Tries a pending retry first, then settles the real last line, repaints the top band of an
// auto-sized frame, sends one union per frame, and records a failure for the next call. It returns
// 1 even when some lines had no rectangle.
int32_t invalidateLineRange(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t flags) {
  if (!redrawAllowed(doc) || firstLine == nullptr) return 0;
  KwpFrame* frame = firstLine->ownerFrame();
  // A redraw that failed on an unplaced line is retried over the lines that
  // layout marked as moved.
  RetryState& retry = retryState();
  // Both pointers must equal the arguments of the failed call. The record is cleared before the
  // walk, so one failure gives one retry.
  if (retry.pending && retry.first == firstLine && retry.last == lastLine) {
    retry.pending = false;
    KwpLine* end = firstLine;
    int32_t walked = 0;
    for (KwpLine* l = firstLine; l != nullptr && walked < kMaxRangeLines;
         l = l->nextInFlow(), ++walked) {
      if (l != firstLine && !KwpLineState::test(l, KwpLineState::kMoved)) break;
      end = l;
    }
    invalidateLines(doc, firstLine, end, false);
    return 1;
  }
  KwpLine* last = lastLine;
  // The given last line is kept only when it is placed, lies in the frame of the first line and
  // flag 0x02 is not set. Otherwise the search starts from it, or from firstLine when it is null.
  if (last == nullptr || last->ownerFrame() != frame || KwpLineState::unplaced(last) ||
      (flags & 0x02) != 0) {
    // The lines below moved too: redraw to the last line that needs it.
    last = lastLineToRedraw(doc, frame, last != nullptr ? last : firstLine, nullptr);
  }
  bool band = frame != nullptr && frame->m_nType != kKwpFrameBody &&
              (frame->m_nFlags3 & 0x10) != 0 && (flags & 0x01) != 0;
  if (band) {
    // The frame's top band goes with its first line.
    KrRect top = frame->m_rect;
    top.normalize();
    // The band starts as a strip one twip thick at the edge where the lines begin: the right edge
    // in a vertical frame, the top edge otherwise. Uniting it with the first line covers the space
    // between them.
    if (frame->m_nVertical != 0) {
      top.left = top.right - 1;
    } else {
      top.bottom = top.top + 1;
    }
    KrRect r;
    if (getLineRedrawRect(doc, frame, firstLine, &r, false) != 0) addRect(&top, r);
    doc->redrawPageRect(frame->storedPage(), &top);
  }
  bool failed = false;
  KrRect acc;
  KwpFrame* accFrame = nullptr;
  int32_t walked = 0;
  for (KwpLine* l = firstLine; l != nullptr; l = l->nextInFlow()) {
    KwpFrame* f = l->ownerFrame();
    // Unions are kept per frame here, not per page, so that columns are not merged into one
    // rectangle that covers everything between them.
    if (f != accFrame && !acc.isEmpty()) {
      KwpPage* accPage = accFrame != nullptr ? accFrame->storedPage() : nullptr;
      doc->redrawPageRect(accPage, &acc);
      // The next frame of the flow close by on the same page (a column a
      // gap away): the area between them goes too.
      if (f != nullptr && accPage != nullptr && f->storedPage() == accPage) {
        KrRect next = f->m_rect;
        next.normalize();
        // The largest of the four one-sided distances, or 0 when the rectangles touch or overlap.
        // With acc ending at 5000 and the next frame starting at 5100 the gap is 100, and growing
        // by 120 covers it. The 64-bit terms keep the subtractions from overflowing.
        const int64_t gap = std::max<int64_t>(
            {int64_t{next.left} - acc.right, int64_t{acc.left} - next.right, int64_t{next.top} - acc.bottom,
             int64_t{acc.top} - next.bottom, 0});
        if (gap < kFrameMargin) {
          KrRect grown = acc;
          grown.inflate(kFrameMargin, kFrameMargin);
          doc->redrawPageRect(accPage, &grown);
        }
      }
      acc.setEmpty();
    }
    accFrame = f;
    KrRect r;
    if (getLineRedrawRect(doc, f, l, &r, false) != 0) {
      addRect(&acc, r);
    } else {
      failed = true;
    }
    if (l == last || ++walked >= kMaxRangeLines) break;
  }
  if (!acc.isEmpty()) {
    // m_nAuxByte is set by removeEmptyLines on the line above a removed one. It matters here only
    // when that line is now the last of its list.
    if (band && last != nullptr && last->m_pOwner != nullptr &&
        last->m_pOwner->nextInList(last) == nullptr && last->m_nAuxByte != 0 &&
        accFrame != nullptr) {
      // The area an emptied last line left behind, down to the frame's edge.
      KrRect rest(acc.left, acc.bottom, acc.right, accFrame->m_rect.bottom);
      rest.normalize();
      rest.inflate(kFrameMargin, kFrameMargin);
      doc->redrawPageRect(accFrame->storedPage(), &rest);
      // Cleared once used, so the area left behind is repainted a single time.
      last->m_nAuxByte = 0;
    }
    doc->redrawPageRect(accFrame != nullptr ? accFrame->storedPage() : nullptr, &acc);
  }
  // Stores lastLine as it was passed, not the extended last, because the next call is recognised
  // by its arguments.
  if (failed) {
    retry.pending = true;
    retry.first = firstLine;
    retry.last = lastLine;
  }
  return 1;
}

// The frame rectangle may have its edges swapped, so a copy is normalized before it is widened;
// the frame itself is not changed.
void invalidateFrame(KwpDoc* doc, KwpFrame* frame) {
  if (!redrawAllowed(doc) || frame == nullptr) return;
  KrRect r = frame->m_rect;
  r.normalize();
  r.inflate(kFrameMargin, kFrameMargin);
  doc->redrawPageRect(frame->storedPage(), &r);
}

// Null means either that the frame has no text or that all its lines are placed; callers that must
// tell these apart have to check linkedText themselves.
KwpLine* firstUnplacedLine(KwpFrame* frame) {
  KwpLinkedText* list = frame != nullptr ? frame->linkedText() : nullptr;
  if (list == nullptr) return nullptr;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    if (KwpLineState::unplaced(l)) return l;
  }
  return nullptr;
}

bool moveLinesToFrame(KwpLine* from, KwpFrame* target) {
  KwpLinkedText* src = from != nullptr ? from->m_pOwner : nullptr;
  if (src == nullptr || target == nullptr) return false;
  KwpLinkedText* dst = target->linkedText();
  // Content is created only when the frame has none at all, so content of another kind is never
  // replaced.
  if (dst == nullptr && target->content() == nullptr && target->isTextBearing()) {
    // A text frame without its line list yet is given one to take the lines.
    target->setContent(target->createContent(target->m_nType));
    dst = target->linkedText();
  }
  if (dst == nullptr || src == dst) return false;
  // The insertion point is fixed before the loop, which keeps the order of the moved lines: C and
  // D moved to a frame holding X and Y give C, D, X, Y. An empty target has no such point, and the
  // lines are appended.
  KwpLine* anchor = dst->first();
  for (KwpLine* l = from; l != nullptr;) {
    // The successor has to be read before unlink takes the line out of the list it is found
    // through.
    KwpLine* next = src->nextInList(l);
    src->unlink(l);
    if (anchor != nullptr) {
      dst->insertBefore(anchor, l);
    } else {
      dst->append(l);
    }
    l->m_nTop = 0;
    KwpLineState::setPending(l, true);
    l = next;
  }
  return true;
}

namespace {

// Whether another body frame of the frame's page stands beside it (the
// same top): a band of several columns.
bool hasColumnsBeside(const KwpFrame* frame) {
  KwpFrameList* ring = frame != nullptr ? frame->m_pOwner : nullptr;
  // The guard bounds the walk should the ring not come to an end.
  int32_t guard = 0;
  for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr && guard < 4096;
       f = ring->next(f), ++guard) {
    if (f != frame && f->m_nType == kKwpFrameBody && f->m_rect.top == frame->m_rect.top) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool textAfterKeepsItsFrame(const KwpLine* line) {
  if (line == nullptr) return false;
  if (line->endsWithPageBreak() || line->endsWithNewPageSection()) return true;
  KwpDoc* doc = line->getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  // The HWP reader moves the text after its column breaks and column
  // changes itself (layout does not break at them): a column change always
  // began a band below, a column break the next column or page.
  if (!KwpLayoutDocState::hwpLayout(doc)) return false;
  if (line->endsWithContinuousSection()) return true;
  // In a band with a single column the break does not hold the text, so lines after it may be
  // pulled back.
  return line->endsWithColumnBreak() && hasColumnsBeside(line->ownerFrame());
}

// Moves lines from the start of the next body frame to the end of the previous text frame while
// their last known heights fit. It returns 1 when at least one line moved; the caller still has to
// lay them out.
int32_t pullLinesBack(KwpFrame* previousFrame, KwpFrame* nextFrame) {
  if (previousFrame == nullptr || nextFrame == nullptr || previousFrame == nextFrame) return 0;
  if (!isTextFrameType(previousFrame->m_nType) || nextFrame->m_nType != kKwpFrameBody) return 0;
  KwpLinkedText* dst = previousFrame->linkedText();
  KwpLinkedText* src = nextFrame->linkedText();
  if (dst == nullptr || src == nullptr) return 0;
  // A hold on the first line blocks the whole pull, since lines can only leave from the front
  // without changing the order of the text.
  if (src->first() != nullptr && KwpLineState::test(src->first(), KwpLineState::kHold)) return 0;
  int32_t room = previousFrame->m_nVertical != 0
                     ? previousFrame->m_rect.right - previousFrame->m_rect.left
                     : previousFrame->m_rect.bottom - previousFrame->m_rect.top;
  KwpLine* tail = dst->last();
  int32_t used = 0;
  if (tail != nullptr) {
    // An unplaced tail has no valid bottom to measure from, and lines put after it would have to
    // wait for it anyway.
    if (KwpLineState::unplaced(tail)) return 0;
    used = tail->m_nTop + tail->m_nExtentB;
    // Text after a break keeps its own page (or column, or band).
    if (textAfterKeepsItsFrame(tail)) return 0;
  }
  int32_t moved = 0;
  // Only lines that can fit by their last height come back; layout moves on
  // whatever still does not fit.
  while (KwpLine* l = src->first()) {
    // With room for 10000 and 9000 used, two lines of 400 come back (9800) and the third stays, as
    // it would reach 10200. A line of zero height has no usable measure and ends the pull too.
    int32_t h = l->m_nExtentA + l->m_nExtentB;
    if (h <= 0 || used + h > room) break;
    // A paragraph that begins on a new page keeps its page.
    if (KwpLineState::test(l, KwpLineState::kPageBreakBefore) &&
        nextFrame->storedPage() != previousFrame->storedPage()) {
      break;
    }
    src->unlink(l);
    dst->append(l);
    // Pending makes the line step place it again; its m_nTop still holds the position from the old
    // frame until then.
    KwpLineState::setPending(l, true);
    used += h;
    ++moved;
    // Checked after the move: the line that ends with the break may come back, but the text after
    // it may not.
    if (textAfterKeepsItsFrame(l)) break;
  }
  return moved > 0 ? 1 : 0;
}

// The order matters: neighbours are read, then caret, anchors and section are taken off the line,
// and only then is it removed. The line is not touched after that.
int32_t removeEmptyLine(KwpLine* line, KwpCaret* caret, bool pull) {
  if (line == nullptr || line->getCount() != 0) return 0;
  KwpLinkedText* list = line->m_pOwner;
  if (list == nullptr) return 0;
  KwpLine* next = line->nextInFlow();
  KwpLine* prev = line->prevInFlow();
  if (caret != nullptr) {
    // Positions that point at the line move off it before it goes.
    auto moveOff = [&](KwpLine** l, int32_t* offset, int32_t* index) {
      if (*l != line) return;
      if (next != nullptr) {
        *l = next;
        *offset = 0;
      } else if (prev != nullptr) {
        *l = prev;
        *offset = prev->getCount() > 0 ? prev->getCount() - 1 : 0;
      } else {
        *l = nullptr;
        *offset = 0;
      }
      *index = -1;
    };
    // With no next line the caret goes to the last character of the previous one, offset 4 when
    // that has 5 characters. Index -1 drops the stored index, which belonged to the removed line.
    moveOff(&caret->caretLine, &caret->caretOffset, &caret->caretIndex);
    // Without a neighbour on either side no position is left, so the whole caret is reset and the
    // anchor needs no move of its own.
    if (caret->caretLine == nullptr) {
      caret->reset();
    } else if (caret->anchorLine == line) {
      moveOff(&caret->anchorLine, &caret->anchorOffset, &caret->anchorIndex);
    }
  }
  KwpFrame* frame = list->ownerFrame();
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr && frame != nullptr &&
      (frame->m_nType == kKwpFrameHeader || frame->m_nType == kKwpFrameFooter)) {
    // Floating objects anchored to the line lose their anchor.
    KwpPage* page = frame->storedPage();
    KwpFrameList* ring = page != nullptr ? page->bodyRing() : nullptr;
    int32_t guard = 0;
    for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr;
         f != nullptr && guard < kMaxRangeLines; f = ring->next(f), ++guard) {
      if (f->m_pAnchorLine == line) {
        f->m_pAnchorLine = nullptr;
        f->m_nAnchorIndex = 0;
      }
    }
  }
  // Has to be read before the removal, while the line still has its place in the list.
  bool lastOfList = list->nextInList(line) == nullptr;
  bool pullBack = pull && lastOfList && frame != nullptr && frame->m_nType == kKwpFrameBody;
  // A section that started at the emptied line starts at the next one: the
  // record (page setup, headers and footers) does not go with the line.
  if (line->getSection() != nullptr && next != nullptr && next->getSection() == nullptr &&
      doc != nullptr) {
    doc->moveSection(line, next);
  }
  list->remove(line);
  // Room at the end of a body frame appears only when its last line goes, so only then is text
  // pulled from the frame of the next line.
  if (pullBack && next != nullptr) pullLinesBack(frame, next->ownerFrame());
  return 1;
}

// Removes a run of consecutive empty lines, across frames if need be, and stops at the first line
// with characters. The result tells whether any line went, not how many.
int32_t removeEmptyLines(KwpLine* firstLine, KwpCaret* caret, bool pull) {
  int32_t removed = 0;
  KwpLine* l = firstLine;
  while (l != nullptr && l->getCount() == 0 && l->m_pOwner != nullptr) {
    KwpLine* next = l->nextInFlow();
    // The line above repaints the area the removed line leaves.
    if (KwpLine* prev = l->prevInFlow()) prev->m_nAuxByte = 1;
    if (removeEmptyLine(l, caret, pull) == 0) break;
    ++removed;
    // A pull may have moved this line to an earlier frame, but it remains the next one in the
    // flow, so the walk can go on from it.
    l = next;
  }
  return removed > 0 ? 1 : 0;
}

// The margins widen the union, not just the added rectangle, so repeated calls on the same one
// keep growing it. A left edge of 1000 with a left margin of 50 ends at 750.
void growUnion(KrRect* inOut, const KrRect& other, const KrRect& margins) {
  if (inOut == nullptr) return;
  KrRect r = other;
  r.normalize();
  if (inOut->isEmpty()) {
    *inOut = r;
  } else {
    addRect(inOut, r);
  }
  inOut->left -= margins.left + 200;
  inOut->top -= margins.top + 200;
  inOut->right += margins.right + 200;
  inOut->bottom += margins.bottom + 200;
}

// Unlike moveLinesToFrame this appends and leaves position and pending state alone, so a caller
// that needs a new layout must mark the lines itself.
bool splitLineList(KwpLine* firstLine, KwpLinkedText* target) {
  KwpLinkedText* src = firstLine != nullptr ? firstLine->m_pOwner : nullptr;
  if (src == nullptr || target == nullptr || src == target) return false;
  for (KwpLine* l = firstLine; l != nullptr;) {
    KwpLine* next = src->nextInList(l);
    src->unlink(l);
    target->append(l);
    l = next;
  }
  return true;
}

void redrawFrameRing(KwpDoc* doc, KwpObjRing* objects) {
  if (!redrawAllowed(doc) || objects == nullptr) return;
  const KwpView& view = doc->m_view;
  int32_t scale = view.resX * view.zoom;
  // The handle margin follows the view's resolution and zoom; when their product is not positive a
  // fixed 390 twips is used.
  int32_t margin = scale > 0 ? static_cast<int32_t>(KwpView::toTwips(26, scale)) : 26 * 15;
  KrRect acc;
  KwpPage* page = nullptr;
  bool wide = false;
  int32_t guard = 0;
  for (KwpObjNode* n = objects->firstNode(); n != nullptr && guard < kMaxRangeLines;
       n = objects->nextNode(n), ++guard) {
    KwpFrame* f = n->item;
    if (f == nullptr) continue;
    // The page comes from the first object that has one and is used for the whole union, so the
    // objects are expected to share a page.
    if (page == nullptr) page = f->storedPage();
    KrRect b = f->m_rect;
    b.normalize();
    addRect(&acc, b);
    int32_t kind = KwpNeighbours::current().shapePresetKind(f);
    // Line shapes and a few presets carry handles outside their box.
    if (f->isLine() || kind == 20 || kind == 32 || kind == 34 || kind == 38) wide = true;
  }
  if (acc.isEmpty()) return;
  // One shape with outlying handles triples the margin for the whole group, 390 becoming 1170.
  int32_t m = wide ? 3 * margin : margin;
  acc.inflate(m, m);
  doc->redrawPageRect(page, &acc);
}

int32_t requestPageRefresh(KwpDoc* doc, KwpFrame* frame, int32_t /*argument*/) {
  if (!redrawAllowed(doc) || frame == nullptr || firstUnplacedLine(frame) == nullptr) return 0;
  KwpPage* page = frame->storedPage();
  if (page == nullptr) return 0;
  // The view's page refresh repaints the whole page.
  KrRect all(0, 0, page->getWidth(), page->getHeight());
  doc->redrawPageRect(page, &all);
  return 1;
}

// Needs a placed last line: an empty list or an unplaced end gives 0. Text whose bottom exactly
// reaches the frame's end counts as filling it.
int32_t requestPageRefreshIfShort(KwpDoc* doc, KwpFrame* frame, int32_t /*argument*/) {
  if (!redrawAllowed(doc) || frame == nullptr) return 0;
  KwpLinkedText* list = frame->linkedText();
  KwpLine* last = list != nullptr ? list->last() : nullptr;
  if (last == nullptr || KwpLineState::unplaced(last)) return 0;
  int32_t height = frame->m_nVertical != 0 ? frame->m_rect.right - frame->m_rect.left
                                           : frame->m_rect.bottom - frame->m_rect.top;
  if (last->m_nTop + last->m_nExtentB >= height) return 0;
  KwpPage* page = frame->storedPage();
  if (page == nullptr) return 0;
  KrRect all(0, 0, page->getWidth(), page->getHeight());
  doc->redrawPageRect(page, &all);
  return 1;
}

}  // namespace KwpLayout
