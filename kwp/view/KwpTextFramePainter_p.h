// Helpers the text frame painter's files share: character classes, the
// line's position array, the drawn area and the frame's writing direction.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/view/KwpTextFramePainter.h"

class KwpDoc;

namespace KwpPaintDetail {

constexpr uint8_t kKindText = 0;
constexpr uint8_t kKindMark = 2;
constexpr uint8_t kKindAnchor = 3;
constexpr uint8_t kKindMarker = 4;
constexpr uint8_t kKindField = 5;
// Style bit 6: reversed text, its background takes the text colour.
constexpr uint16_t kReverse = 0x0040;

inline bool isTextCell(const KwpCharProps& p) {
  return p.kind == kKindText || (p.kind == kKindMarker && (p.kindFlags & 0x04) != 0);
}

inline bool painterRecords(const KrPainter* painter) {
  return (painter->m_nFlags & KwpLayout::kPainterRecords) != 0;
}

// The area being drawn: the painter's clip; an empty clip means no bound.
inline KrRect drawnArea(KrPainter* painter) {
  KrRect r = painter->getClipRect();
  if (r.right <= r.left || r.bottom <= r.top)
    return KrRect(-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF);
  return r;
}

inline bool overlaps(const KrRect& a, const KrRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Position i of the line, clamped to the array (0 for an empty array).
inline int32_t positionAt(const KwpLine* line, int32_t i) {
  uint32_t n = line->m_cellX.count();
  if (i < 0 || n == 0) return 0;
  if (static_cast<uint32_t>(i) >= n) i = static_cast<int32_t>(n - 1);
  return line->m_cellX.at(static_cast<uint32_t>(i));
}

// The writing direction code of a frame: 0 for horizontal text, else 1, 3,
// 4, 5 or 6 (vertical frames without a code count as 1).
inline int32_t directionOf(const KwpFrame* frame) {
  if (frame == nullptr || frame->m_nVertical == 0) return 0;
  return frame->m_nDirection2 != 0 ? frame->m_nDirection2 : 1;
}

// The largest text size of the line's text cells, at most its extent.
int32_t largestTextSize(KwpDoc* doc, const KwpLine* line);
// How far above its line's bottom a slide line's text stands, twips.
int32_t slideDescent(KwpDoc* doc, const KwpLine* line);

}  // namespace KwpPaintDetail
