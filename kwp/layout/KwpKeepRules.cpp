// Keep rules (see KwpKeepRules.h).
#include "kwp/layout/KwpKeepRules.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpRedrawRegions.h"

namespace KwpLayout {
namespace {

uint8_t keepFlags(KwpDoc* doc, const KwpLine* line) {
  return doc->m_paraProps.getAt(line->m_nParaIndex).breakFlags &
         (kKeepTogether | kKeepWithNext | kWidowControl);
}

KwpFrame* frameOf(const KwpLine* l) { return l != nullptr ? l->ownerFrame() : nullptr; }

bool atTopOfFrame(const KwpLine* l) {
  return l != nullptr && l->m_pOwner != nullptr && l->m_pOwner->first() == l;
}

bool sameFrame(const KwpLine* a, const KwpLine* b) {
  return a != nullptr && b != nullptr && a->m_pOwner == b->m_pOwner;
}

// Two frames are on the same page and column when they share page and top.
bool samePageAndColumn(KwpFrame* a, KwpFrame* b) {
  return a != nullptr && b != nullptr && a->storedPage() == b->storedPage() &&
         a->m_rect.top == b->m_rect.top;
}

// A line that ends in a page or column break, or in a section break that
// starts a new page, chose its own boundary. (Kept with the next paragraph,
// an empty paragraph holding a section mark was moved after the break onto
// the new section's page, and the break then began another: a blank page.)
bool breaksItself(const KwpLine* line) {
  return line->endsWithPageOrColumnBreak() || line->endsWithNewPageSection();
}

// A paragraph that ends in such a break chose its own boundary.
bool endsInBreak(KwpLine* line) {
  KwpLine* end = line->getParaEnd();
  return end != nullptr && breaksItself(end);
}

// The first line of the run of paragraphs, in the frame of `line`, that
// keep with their next and end right before `line`'s paragraph (its own
// start when there are none). A chain broken by a break of its own stops
// there.
KwpLine* chainStart(KwpDoc* doc, KwpLine* line) {
  KwpLine* start = line->getParaStart();
  if (start == nullptr) return line;
  for (int32_t guard = 0; guard < 4096; ++guard) {
    KwpLine* r = start->prevInFlow();
    if (r == nullptr || !sameFrame(r, line) || (keepFlags(doc, r) & kKeepWithNext) == 0 ||
        r->getFlag(kKwpLineTables) != 0 || endsInBreak(r)) {
      break;
    }
    KwpLine* s = r->getParaStart();
    if (s == nullptr || !sameFrame(s, line)) break;
    start = s;
  }
  return start;
}

// Moves `from` (with the lines after it in its list) to the front of the
// frame of `target` and lays them out again; answers the first moved line.
KwpLine* moveAndLayout(KwpDoc* doc, KwpLine* from, KwpLine* target, int32_t pageLimit) {
  if (!moveLinesToFrame(from, frameOf(target))) return nullptr;
  formatLinesFrom(doc, from, pageLimit);
  return from;
}

}  // namespace

KwpLine* applyKeepRules(KwpDoc* doc, KwpLine* firstLine, KwpLine* endLine, int32_t pageLimit) {
  if (doc == nullptr) return endLine;
  KwpLine* line = firstLine;
  while (line != nullptr && line != endLine) {
    if (line->m_pOwner == nullptr) return line;
    if (pageLimit != 0 && linePageNumber(doc, line) > pageLimit) return line;
    KwpLine* moved = nullptr;
    if (line->getFlag(kKwpLineTables) == 0) {
      uint8_t keep = keepFlags(doc, line);
      bool first = line->isParaStart();
      bool last = line->isParaEnd();
      KwpLine* next = line->nextInFlow();
      if (last && !first && keep != 0 && !endsInBreak(line)) {
        KwpLine* start = line->getParaStart();
        if ((keep & kKeepTogether) != 0) {
          if (!sameFrame(start, line) && !atTopOfFrame(start)) {
            moved = moveAndLayout(doc, start, line, pageLimit);
          }
        } else if ((keep & kKeepWithNext) != 0) {
          if (next != nullptr && !atTopOfFrame(start) && !sameFrame(next, start)) {
            KwpLine* from = chainStart(doc, line);
            moved = moveAndLayout(doc, atTopOfFrame(from) ? start : from, next, pageLimit);
          }
        } else if (atTopOfFrame(line)) {
          // A widow: the last line alone at the top of a frame.
          // A break before it chose the boundary.
          KwpLine* prev = line->prevInFlow();
          if (prev != nullptr && !sameFrame(prev, line) && !atTopOfFrame(prev) &&
              !breaksItself(prev)) {
            KwpLine* q = prev->m_pOwner->prevInList(prev);
            bool qAlone = q != nullptr && !q->isParaStart() && atTopOfFrame(q);
            KwpLine* m = prev;
            KwpLine* ps = prev->getParaStart();
            if (ps != prev && ps != nullptr && ps->nextInFlow() == prev) m = ps;
            if (!qAlone && sameFrame(m, prev) && !atTopOfFrame(m) &&
                !samePageAndColumn(frameOf(prev), frameOf(line))) {
              moved = moveAndLayout(doc, m, line, pageLimit);
            }
          }
        }
      } else if (first && !last && (keep & kWidowControl) != 0 && !breaksItself(line)) {
        // An orphan: the first line alone at the bottom of a frame (unless a
        // break ends it there).
        if (next != nullptr && !sameFrame(next, line) && !atTopOfFrame(line) &&
            !samePageAndColumn(frameOf(line), frameOf(next))) {
          moved = moveAndLayout(doc, line, next, pageLimit);
        }
      } else if (first && last && (keep & kKeepWithNext) != 0 && !endsInBreak(line)) {
        if (next != nullptr && !atTopOfFrame(line) && !sameFrame(next, line)) {
          // The paragraphs before it that keep with their next go along; a
          // chain that fills its frame from the top stays where it is.
          KwpLine* start = chainStart(doc, line);
          if (start == line || !atTopOfFrame(start)) {
            moved = moveAndLayout(doc, start, next, pageLimit);
          }
        }
      }
    }
    // The slice is checked after each move, not before every line: a pass
    // that restarts from its first line must make progress, and one that
    // only reads flags is cheap, while a move lays lines out again (and a
    // rule that was applied holds when the pass runs again).
    if (moved != nullptr) checkTimeSlice(0);
    // After a move the pass continues after the moved paragraph.
    KwpLine* from = moved != nullptr ? moved->getParaEnd() : line;
    if (from == nullptr) return nullptr;
    if (moved != nullptr && from == endLine) return endLine;
    line = from->nextInFlow();
  }
  return line;
}

}  // namespace KwpLayout
