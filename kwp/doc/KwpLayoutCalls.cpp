// The document model's calls into layout, answered by the layout spine.
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/text/KwpLineState.h"

// The answer 1 means that the request was passed on; it says nothing about the outcome of the
// layout.
int32_t KwpLayoutCalls::layoutText(KwpDoc* doc, KwpLine* first, KwpLine* last, int32_t flag,
                                   int32_t page) {
  if (doc == nullptr) return 0;
  KwpLayout::layoutText(doc, first, last, flag != 0, page, false, false);
  return 1;
}

void KwpLayoutCalls::resetState(KwpDoc* doc) { KwpLayoutDocState::reset(doc); }

int32_t KwpLayoutCalls::offsetX(KwpDoc* doc, const KwpLine* line, int32_t offset) {
  if (line == nullptr || line->m_nTop == kKwpLineUnplaced) return 0;
  // A query: the stored positions of a laid-out line, never a new layout.
  int32_t count = line->getCount();
  // The position list must hold one more entry than the line has cells, the last being the
  // position after the final cell. With 5 cells, offset 9 reads entry 5 and offset -1 reads entry
  // 0. Otherwise the line's start stands in.
  if (KwpLineState::laidOut(line) && !KwpLineState::pending(line) &&
      line->m_cellX.count() > static_cast<uint32_t>(count)) {
    int32_t i = offset < 0 ? 0 : offset > count ? count : offset;
    return line->m_cellX.at(static_cast<uint32_t>(i));
  }
  return line->m_nStartX;
}

// Puts two text positions in order by swapping all three parts in place. Answers 1 when they were
// already in order or a line is missing, and 0 after a swap.
int32_t KwpLayoutCalls::orderPositions(KwpLine** lineA, int32_t* offsetA, int32_t* indexA,
                                       KwpLine** lineB, int32_t* offsetB, int32_t* indexB) {
  if (lineA == nullptr || lineB == nullptr || *lineA == nullptr || *lineB == nullptr) return 1;
  bool aFirst;
  if (*lineA == *lineB) {
    // An index other than -1 takes precedence over the offset. Equal positions count as ordered.
    int32_t a = *indexA != -1 ? *indexA : *offsetA;
    int32_t b = *indexB != -1 ? *indexB : *offsetB;
    aFirst = a <= b;
  } else {
    // B before A when B is met walking back from A; bounded by the text.
    aFirst = true;
    // If the walk ends without meeting B, the order given is kept.
    for (KwpLine* l = (*lineA)->prevInFlow(); l != nullptr; l = l->prevInFlow()) {
      if (l == *lineB) {
        aFirst = false;
        break;
      }
    }
  }
  if (aFirst) return 1;
  KwpLine* l = *lineA;
  *lineA = *lineB;
  *lineB = l;
  int32_t o = *offsetA;
  *offsetA = *offsetB;
  *offsetB = o;
  int32_t i = *indexA;
  *indexA = *indexB;
  *indexB = i;
  return 0;
}

int32_t KwpLayoutCalls::isLineOnPage(KwpDoc* doc, int32_t page, const KwpLine* line) {
  if (doc == nullptr || line == nullptr) return 0;
  KwpPage* p = doc->getPageAt(page);
  KwpFrame* f = line->ownerFrame();
  return p != nullptr && f != nullptr && f->storedPage() == p ? 1 : 0;
}

int32_t KwpLayoutCalls::layoutHeaderFooter(KwpDoc* doc, KwpFrame* frame) {
  if (frame == nullptr) return 0;
  // Without a document nothing is laid out, yet the answer is still 1.
  if (doc != nullptr) KwpLayout::formatFrameInPlace(doc, frame, false);
  return 1;
}
