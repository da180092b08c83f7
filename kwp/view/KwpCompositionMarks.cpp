/*
 * Fills coloured rectangles over the parts of a text line that belong to the active composition.
 * Ranges are stored as offsets into the composed text, so the painter first has each one mapped to
 * character indexes in the line being drawn, then turns those indexes into device x positions. A
 * range that spans several lines is painted piecewise, one call per line.
 */
#include "kwp/view/KwpCompositionMarks.h"

#include <algorithm>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/view/KwpTextFramePainter.h"

namespace KwpLayout {
namespace {

// Clamps the index into the cell table, so an index past the end yields the last entry; an empty
// table yields 0.
int32_t positionOf(const KwpLine* line, int32_t i) {
  uint32_t n = line->m_cellX.count();
  if (n == 0) return 0;
  uint32_t k = i < 0 ? 0 : static_cast<uint32_t>(i) < n ? static_cast<uint32_t>(i) : n - 1;
  return line->m_cellX.at(k);
}

// Two different frames still match if both are body or both are cell frames; two nulls also match.
bool sameKind(const KwpFrame* a, const KwpFrame* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return (a->m_nType == kKwpFrameBody && b->m_nType == kKwpFrameBody) ||
         (a->m_nType == kKwpFrameCell && b->m_nType == kKwpFrameCell);
}

}  // namespace

// Walks backwards from the insertion point, measuring in distance from it. With totalLength 5,
// insertionIndex 2 and range 1..4, far is 4 and near is 1: the last line gets 0..1, and a
// preceding line of 10 characters gets 8..10. Returns 0, leaving the outputs untouched, when the
// range misses the line.
int32_t compositionRangeInLine(KwpLine* lastComposedLine, int32_t insertionIndex,
                               int32_t totalLength, int32_t rangeStart, int32_t rangeEnd,
                               KwpLine* line, int32_t* outStart, int32_t* outEnd) {
  if (lastComposedLine == nullptr || line == nullptr || outStart == nullptr || outEnd == nullptr) {
    return 0;
  }
  if (rangeStart < 0 || rangeStart >= rangeEnd || rangeEnd > totalLength) return 0;
  // Distances back from the insertion point.
  int32_t far = totalLength - rangeStart;
  int32_t near = totalLength - rangeEnd;
  int32_t covered = 0;  // distance at the end of the line being looked at
  KwpLine* l = lastComposedLine;
  // Only text before the insertion point counts on the last line; earlier lines count in full.
  int32_t endIndex = std::max(0, std::min(insertionIndex, lastComposedLine->getCount()));
  // The composed text is totalLength long: no more lines than that are walked.
  for (int32_t guard = 0; l != nullptr && guard <= totalLength; ++guard) {
    int32_t length = endIndex;
    if (l == line) {
      int32_t from = std::max(near, covered);
      int32_t to = std::min(far, covered + length);
      if (from >= to) return 0;
      *outStart = endIndex - (to - covered);
      *outEnd = endIndex - (from - covered);
      return 1;
    }
    covered += length;
    // Lines further back lie wholly before the range.
    if (covered >= far) return 0;
    l = l->prevInFlow();
    endIndex = l != nullptr ? l->getCount() : 0;
  }
  return 0;
}

void paintCompositionMarks(KwpView*, KrPainter* painter, const KrViewport* viewport,
                           KwpFrame* frame, KwpLine* line, int32_t x, int32_t y,
                           const KwpComposition* composition) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || line == nullptr || composition == nullptr || doc == nullptr) return;
  if (composition->active == 0 || !sameKind(frame, composition->frame)) return;
  // Half the line spacing, but at least one pixel, extends the box above and below.
  int32_t pad = toDevicePixels(viewport, getLineSpacing(doc, line, true, false), false) / 2;
  if (pad < 1) pad = 1;
  int32_t top = y - toDevicePixels(viewport, line->m_nExtentA, false) - pad;
  int32_t bottom = y + pad;
  int32_t count = line->getCount();
  for (const KwpComposition::Range& r : composition->ranges) {
    int32_t from = 0, to = 0;
    if (compositionRangeInLine(composition->lastLine, composition->insertionIndex,
                               composition->totalLength, r.start, r.end, line, &from, &to) == 0) {
      continue;
    }
    if (from < 0 || to > count || from >= to) continue;
    int32_t x0 = x + toDevicePixels(viewport, positionOf(line, from), true);
    int32_t x1 = x + toDevicePixels(viewport, positionOf(line, to), true);
    KrBrush brush(r.colour);
    KrBrush* old = painter->selectBrush(&brush);
    painter->fillRect(x0, top, x1, bottom);
    // The brush is local to this iteration, so the previous one is reselected before it is
    // destroyed.
    painter->selectBrush(old);
  }
}

}  // namespace KwpLayout
