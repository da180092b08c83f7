// Redraw regions and line moves between frames (see KwpRedrawRegions.h).
#include "kwp/layout/KwpRedrawRegions.h"

#include "kwp/KwpCaret.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpPage.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLineState.h"

namespace KwpLayout {
namespace {

constexpr int32_t kLineMargin = 200;
constexpr int32_t kFrameMargin = 120;
// A range redraw walks at most this many lines; beyond it the rest of the
// page is redrawn as a whole (bounded work for a huge range).
constexpr int32_t kMaxRangeLines = 100000;

bool redrawAllowed(KwpDoc* doc) { return doc != nullptr && KwpLayoutEnv::current().busy == 0; }

void addRect(KrRect* acc, const KrRect& r) {
  if (acc->isEmpty()) {
    *acc = r;
  } else {
    KrRect u;
    u.unite(*acc, r);
    *acc = u;
  }
}

bool isTextFrameType(uint8_t t) {
  return t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
         t == kKwpFrameHeader || t == kKwpFrameFooter;
}

}  // namespace

int32_t getLineRedrawRect(KwpDoc*, KwpFrame* frame, KwpLine* line, KrRect* out, bool) {
  if (frame == nullptr || line == nullptr || out == nullptr || KwpLineState::unplaced(line)) {
    return 0;
  }
  int32_t top = line->m_nTop - line->m_nExtentA;
  int32_t height = line->m_nExtentA + line->m_nExtentB;
  int32_t rightMargin = kLineMargin;
  int32_t leftMargin = kLineMargin;
  uint32_t n = line->m_cellX.count();
  const KrRect& f = frame->m_rect;
  if (n > 0) {
    int32_t last = *line->m_cellX.elementAt(n - 1);
    int32_t width = frame->m_nVertical != 0 ? f.bottom - f.top : f.right - f.left;
    if (last - width > kLineMargin) rightMargin = last - width + 1;
    int32_t first = *line->m_cellX.elementAt(0);
    if (first < 0) leftMargin = kLineMargin - first;
  }
  if (frame->m_nVertical == 0) {
    *out = KrRect(f.left - leftMargin - kLineMargin, f.top + top - kLineMargin,
                  f.right + rightMargin + kLineMargin, f.top + top + height + kLineMargin);
  } else {
    // Vertical text: lines run down, the line position counts from the right edge.
    *out = KrRect(f.right - top - height - kLineMargin, f.top - leftMargin - kLineMargin,
                  f.right - top + kLineMargin, f.bottom + rightMargin + kLineMargin);
  }
  return 1;
}

void invalidateLines(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, bool textBox) {
  if (!redrawAllowed(doc) || firstLine == nullptr) return;
  KrRect acc;
  KwpPage* accPage = nullptr;
  int32_t walked = 0;
  for (KwpLine* l = firstLine; l != nullptr; l = l->nextInFlow()) {
    KwpFrame* f = l->ownerFrame();
    KwpPage* p = f != nullptr ? f->storedPage() : nullptr;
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

int32_t invalidateLineRange(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t flags) {
  if (!redrawAllowed(doc) || firstLine == nullptr) return 0;
  KwpLine* last = lastLine;
  if (last == nullptr || last->ownerFrame() != firstLine->ownerFrame() ||
      KwpLineState::unplaced(last) || (flags & 0x02) != 0) {
    // The lines below moved too: redraw to the last placed line of the frame.
    KwpLine* from = last != nullptr ? last : firstLine;
    KwpLinkedText* list = from->m_pOwner;
    if (list != nullptr) {
      KwpLine* end = from;
      for (KwpLine* l = from; l != nullptr && !KwpLineState::unplaced(l); l = list->nextInList(l)) {
        end = l;
      }
      last = end;
    }
  }
  invalidateLines(doc, firstLine, last, false);
  return 1;
}

void invalidateFrame(KwpDoc* doc, KwpFrame* frame) {
  if (!redrawAllowed(doc) || frame == nullptr) return;
  KrRect r = frame->m_rect;
  r.normalize();
  r.inflate(kFrameMargin, kFrameMargin);
  doc->redrawPageRect(frame->storedPage(), &r);
}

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
  KwpLinkedText* dst = target != nullptr ? target->linkedText() : nullptr;
  if (src == nullptr || dst == nullptr || src == dst) return false;
  KwpLine* anchor = dst->first();
  for (KwpLine* l = from; l != nullptr;) {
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

int32_t pullLinesBack(KwpFrame* previousFrame, KwpFrame* nextFrame) {
  if (previousFrame == nullptr || nextFrame == nullptr || previousFrame == nextFrame) return 0;
  if (!isTextFrameType(previousFrame->m_nType) || nextFrame->m_nType != kKwpFrameBody) return 0;
  KwpLinkedText* dst = previousFrame->linkedText();
  KwpLinkedText* src = nextFrame->linkedText();
  if (dst == nullptr || src == nullptr) return 0;
  int32_t room = previousFrame->m_nVertical != 0
                     ? previousFrame->m_rect.right - previousFrame->m_rect.left
                     : previousFrame->m_rect.bottom - previousFrame->m_rect.top;
  KwpLine* tail = dst->last();
  int32_t used = 0;
  if (tail != nullptr) {
    if (KwpLineState::unplaced(tail)) return 0;
    used = tail->m_nTop + tail->m_nExtentB;
    // Text after a break keeps its own page.
    if (tail->endsWithPageBreak() || tail->endsWithNewPageSection()) return 0;
  }
  int32_t moved = 0;
  // Only lines that can fit by their last height come back; layout moves on
  // whatever still does not fit.
  while (KwpLine* l = src->first()) {
    int32_t h = l->m_nExtentA + l->m_nExtentB;
    if (h <= 0 || used + h > room) break;
    src->unlink(l);
    dst->append(l);
    KwpLineState::setPending(l, true);
    used += h;
    ++moved;
    if (l->endsWithPageBreak() || l->endsWithNewPageSection()) break;
  }
  return moved > 0 ? 1 : 0;
}

int32_t removeEmptyLines(KwpLine* firstLine, KwpCaret* caret, bool pull) {
  int32_t removed = 0;
  KwpLine* l = firstLine;
  while (l != nullptr && l->getCount() == 0) {
    KwpLinkedText* list = l->m_pOwner;
    if (list == nullptr) break;
    KwpLine* next = l->nextInFlow();
    KwpLine* prev = l->prevInFlow();
    if (caret != nullptr) {
      // Positions that point at the line move off it before it goes.
      if (caret->caretLine == l) {
        if (next != nullptr) {
          caret->caretLine = next;
          caret->caretOffset = 0;
        } else if (prev != nullptr) {
          caret->caretLine = prev;
          caret->caretOffset = prev->getCount() > 0 ? prev->getCount() - 1 : 0;
        } else {
          caret->reset();
        }
        caret->caretIndex = -1;
      }
      if (caret->anchorLine == l) {
        caret->anchorLine = caret->caretLine;
        caret->anchorOffset = caret->caretOffset;
        caret->anchorIndex = -1;
      }
    }
    bool lastOfBody = list->nextInList(l) == nullptr && list->ownerFrame() != nullptr &&
                      list->ownerFrame()->m_nType == kKwpFrameBody;
    KwpFrame* frame = list->ownerFrame();
    list->remove(l);
    ++removed;
    if (pull && lastOfBody && next != nullptr) pullLinesBack(frame, next->ownerFrame());
    l = next;
  }
  return removed > 0 ? 1 : 0;
}

}  // namespace KwpLayout
