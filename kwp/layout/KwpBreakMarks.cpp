/*
 * Tells layout which break a line holds and whether the text behind it may flow into a frame, and
 * works out the device rectangles of find hits on a line. A break is a cell of code 10 with a text
 * record, and the flags of that record, looked up in the document's property pool, choose its
 * kind. findHitRects keeps its place in the find-hit cursor of the current KwpLayoutEnv, so lines
 * have to come in text order: hits before the cursor are not looked at again until the cursor is
 * set back.
 */
#include "kwp/layout/KwpBreakMarks.h"

#include "kwp/records/KrViewport.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/records/KwpViewport.h"
#include "kwp/layout/KwpLayoutEnv.h"

namespace {

const KwpCharPropsPool* poolOf(const KwpDoc* doc) {
  return doc != nullptr ? &doc->m_charProps : nullptr;
}

// Page (1) or column (2) break of a cell, else 0.
int32_t pageOrColumn(const KwpCharPropsPool* pool, const KwpChar* c) {
  // Section breaks (flags 3 to 6) come out as 0 here, so lineBreakKind reports page and column
  // breaks only; breakKindOf tells all six kinds.
  if (c == nullptr || c->code != 10) return 0;
  const KwpCharProps& r = KwpChar::recordIn(pool, c->propIndex);
  if (r.kind != kKwpCharText) return 0;
  return r.kindFlags == 1 || r.kindFlags == 2 ? r.kindFlags : 0;
}

// The divisor is 1440 twips per inch times a zoom in ten-thousandths: 1440 twips at 96 dpi and
// zoom 10000 give 96 pixels. The product needs 64 bits, since 2880 twips would already pass the
// 32-bit range. Without a viewport the twips are returned unscaled.
int32_t scaled(const KrViewport* v, int32_t twips, bool horizontal) {
  if (v == nullptr) return twips;
  int64_t dpi = horizontal ? v->dpiX : v->dpiY;
  return static_cast<int32_t>(static_cast<int64_t>(twips) * dpi * v->zoom / 14400000);
}

}  // namespace

namespace KwpLayout {

int32_t breakKindOf(const KwpDoc* doc, const KwpLine* line, int32_t index) {
  const KwpChar* c = line != nullptr ? line->getAt(index) : nullptr;
  if (c == nullptr || c->code != 10) return 0;
  const KwpCharProps& r = KwpChar::recordIn(poolOf(doc), c->propIndex);
  if (r.kind != kKwpCharText || r.kindFlags < 1 || r.kindFlags > 6) return 0;
  return r.kindFlags;
}

const char* breakMarkLabel(int32_t kind) {
  switch (kind) {
    case 1:
      return "Page Break";
    case 2:
      return "Column Break";
    case 3:
      return "Section Break (Next Page)";
    case 4:
      return "Section Break (Continous)";
    case 5:
      return "Section Break (Even Page)";
    case 6:
      return "Section Break (Odd Page)";
    default:
      return nullptr;
  }
}

// The last cell is asked first and wins: a line with a column break inside and a page break at its
// end gives 1. Only then are the cells searched from the front. A line without a document falls
// back on the current document's pool.
int32_t lineBreakKind(const KwpLine* line) {
  if (line == nullptr || line->getCount() == 0) return 0;
  const KwpCharPropsPool* pool = poolOf(line->getDoc());
  if (pool == nullptr) pool = poolOf(KwpDoc::current());
  int32_t last = pageOrColumn(pool, line->getLast());
  if (last != 0) return last;
  int32_t n = line->getCount();
  for (int32_t i = 0; i < n; ++i) {
    int32_t k = pageOrColumn(pool, line->getAt(i));
    if (k != 0) return k;
  }
  return 0;
}

KwpLine* nextLineForFrame(KwpFrame* previousFrame, KwpLine* line, KwpFrame* targetFrame) {
  KwpLine* next = line != nullptr ? line->nextInFlow() : nullptr;
  if (next == nullptr) return nullptr;
  if (targetFrame != nullptr && targetFrame->isTextBearing() && KwpFrame::firstLine(targetFrame)) {
    return nullptr;
  }
  // After a page break the text moves on only if the two frames lie on different pages; between
  // two frames of one page it is held back. Two frames without a stored page compare equal and
  // hold it back too.
  if (lineBreakKind(line) != 1) return next;
  KwpPage* a = previousFrame != nullptr ? previousFrame->storedPage() : nullptr;
  KwpPage* b = targetFrame != nullptr ? targetFrame->storedPage() : nullptr;
  return a != b ? next : nullptr;
}

// Edges that merely touch do not count as overlap: a cell starting at x 100 is not visible in an
// area whose right is 100. A width of 0 or less means a square cell of the given size.
bool isMarkCellVisible(const KrRect& drawArea, int32_t x, int32_t y, int32_t size, int32_t width) {
  KrRect cell(x, y, x + (width > 0 ? width : size), y + size);
  return cell.left < drawArea.right && drawArea.left < cell.right && cell.top < drawArea.bottom &&
         drawArea.top < cell.bottom;
}

int32_t findHitRects(const KrViewport* viewport, KwpFrame* frame, KwpLine* line, int32_t x,
                     int32_t y, bool verticalText, KrRect* out, int32_t capacity) {
  if (line == nullptr || out == nullptr || capacity <= 0) return 0;
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  int32_t written = 0;
  KwpLine* startOfDrawn = nullptr;
  int32_t hits =
      env.findHitCount < KwpLayoutEnv::kMaxFindHits ? env.findHitCount : KwpLayoutEnv::kMaxFindHits;
  // Starts at the cursor and not at 0, because the hit drawn last may run on into this line.
  for (int32_t h = env.findHitCurrent; h >= 0 && h < hits && written < capacity; ++h) {
    const KwpFindHit& hit = env.findHits[h];
    if (startOfDrawn != nullptr && hit.startLine != startOfDrawn) break;
    int32_t from = -1, to = -1;
    if (hit.startLine == line && hit.endLine == line) {
      from = hit.startIndex;
      to = hit.endIndex;
    } else {
      // Follow the hit from its start line to the painted line or its end.
      bool reached = false;
      int32_t steps = 0;
      for (KwpLine* l = hit.startLine; l != nullptr && steps < 100000;
           l = l->nextInFlow(), ++steps) {
        if (l == line) {
          reached = true;
          break;
        }
        if (l == hit.endLine) break;
      }
      if (!reached) continue;
      from = hit.startLine == line ? hit.startIndex : 0;
      to = hit.endLine == line ? hit.endIndex : line->getCount();
    }
    if (startOfDrawn == nullptr) startOfDrawn = hit.startLine;
    env.findHitCurrent = h;
    int32_t n = line->getCount();
    // The positions need one entry more than there are cells, since entry n is the right edge of
    // the last cell and is read when a hit runs to the line's end.
    if (n == 0 || line->m_cellX.count() <= static_cast<uint32_t>(n)) continue;
    if (n == 1 && line->getAt(0)->code == 10) continue;
    if (from < 0) from = 0;
    if (to > n) to = n;
    int32_t ps = line->m_cellX.at(static_cast<uint32_t>(from));
    int32_t pe = line->m_cellX.at(static_cast<uint32_t>(to));
    int32_t asc = scaled(viewport, line->m_nExtentA, !verticalText);
    KrRect r;
    if (!verticalText) {
      r = KrRect(x + scaled(viewport, ps, true), y - asc - 3, x + scaled(viewport, pe, true),
                 y + 1);
      // A hit of no width still has to show: left and right both at 50 become 49 and 51.
      if (r.left == r.right) {
        --r.left;
        ++r.right;
      }
    } else {
      r = KrRect(x - 1, y + scaled(viewport, ps, false), x + asc + 3,
                 y + scaled(viewport, pe, false));
      if (r.top == r.bottom) {
        --r.top;
        ++r.bottom;
      }
    }
    (void)frame;
    out[written++] = r;
  }
  return written;
}

}  // namespace KwpLayout
