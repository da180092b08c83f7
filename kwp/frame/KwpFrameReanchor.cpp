// A frame tied again to the text at its position: the text position under
// the frame's corner, whether its anchor is stale, re-anchoring; a text box
// sized to its first paragraph; a table's rectangle grown by a floating
// object anchored in its first cell.
#include <algorithm>
#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"

namespace {

KwpNeighbours& nb() { return KwpNeighbours::current(); }

constexpr int32_t kRefusedFrameId = -8008;
constexpr int32_t kMaxParagraphLines = 1 << 16;
constexpr int32_t kRedrawMargin = 120;

bool inlineBits(const KwpFrame* f) { return (f->m_nFlags1 & 0x03) != 0; }

// The frame's own object cell at its anchor.
bool ownsAnchorCell(const KwpFrame* f) {
  if (f->m_pAnchorLine == nullptr) return false;
  const KwpChar* c = f->m_pAnchorLine->getAt(f->m_nAnchorIndex);
  return c != nullptr && c->getKind() == kKwpCharObject && c->code == static_cast<uint16_t>(f->m_nId);
}

// The end of a laid-out line: its last position (the entry after the last
// cell when the line keeps one).
int32_t lineEnd(const KwpLine* line) {
  const int32_t n = static_cast<int32_t>(line->m_cellX.count());
  if (n == 0) return 0;
  const int32_t at = std::min(n - 1, line->getCount());
  return line->m_cellX.at(static_cast<uint32_t>(at));
}

// The start of a laid-out line: its first position.
int32_t lineStart(const KwpLine* line) {
  return line->m_cellX.count() != 0 ? line->m_cellX.at(0) : 0;
}

// Every laid-out line of a frame moved by dx along its positions.
void shiftLinePositions(KwpFrame* f, int32_t dx) {
  KwpLinkedText* text = f->linkedText();
  int32_t steps = 0;
  for (KwpLine* l = text != nullptr ? text->first() : nullptr;
       l != nullptr && steps < kMaxParagraphLines; l = text->nextInList(l), ++steps) {
    if (l->m_nTop == kKwpLineUnplaced) break;
    const uint32_t n = std::min<uint32_t>(l->m_cellX.count(),
                                          static_cast<uint32_t>(std::max(l->getCount(), 0)) + 1);
    l->m_cellX.shift(dx, n);
  }
}

}  // namespace

bool KwpFrame::locateInText(KwpTextPos* outPosition, int32_t flags) const {
  if (outPosition == nullptr) return false;
  outPosition->clear();
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || m_pPage == nullptr) return false;
  return nb().viewTextPositionAt(&doc->m_view, m_pPage, m_rect.left, m_rect.top, flags,
                                 outPosition) &&
         outPosition->line != nullptr;
}

bool KwpFrame::isAnchorStale() const {
  KwpTextPos pos;
  if (!locateInText(&pos, 0)) return true;
  KwpLine* found = inlineBits(this) ? pos.line : pos.line->getParaStart();
  return found != m_pAnchorLine;
}

bool KwpFrame::anchorsInBody() const {
  const KwpFrame* owner = m_pAnchorLine != nullptr ? m_pAnchorLine->ownerFrame() : nullptr;
  return owner == nullptr || owner->m_nType == kKwpFrameBody;
}

int32_t KwpFrame::reanchor(KwpLine* line) {
  KwpTextPos pos;
  const bool found = locateInText(&pos, 0);
  if (!inlineBits(this)) {
    KwpLine* target = line != nullptr ? line : (found ? pos.line->getParaStart() : nullptr);
    return target != nullptr ? moveAnchor(target, 0) : 0;
  }
  if (!found) return 0;
  int32_t index = pos.offset;
  // Our own cell before the position goes first and takes one place.
  if (pos.line == m_pAnchorLine && m_nAnchorIndex < index && ownsAnchorCell(this)) --index;
  return moveAnchor(pos.line, index);
}

int32_t KwpFrame::fitWidthToText(bool widenOnly) {
  if (m_nType != kKwpFrameTextBox) return 0;
  KwpLine* first = firstLine(this);
  if (first == nullptr || first->m_nTop == kKwpLineUnplaced || first->needsLayout()) return 0;
  KwpDoc* doc = KwpDoc::current();
  const KwpParaProps* para = doc != nullptr ? &doc->m_paraProps.getAt(first->m_nParaIndex) : nullptr;
  const int32_t indent = para != nullptr ? para->leftIndent : 0;
  const bool right = m_nVertical == 0 && para != nullptr && (para->align & 0x0F) == 1;
  int64_t widest = 0;
  int32_t steps = 0;
  for (KwpLine* l = first; l != nullptr && steps < kMaxParagraphLines;
       l = linkedText()->nextInList(l), ++steps) {
    // A right-aligned line is measured from its own start: its positions
    // count from the box's left edge, which the fit moves.
    const int64_t start = right ? lineStart(l) : 0;
    widest = std::max<int64_t>(widest, int64_t(lineEnd(l)) - start + indent);
    if (l->isParaEnd()) break;
  }
  const int32_t w = static_cast<int32_t>(std::clamp<int64_t>(widest, 0, 1 << 28));
  const KrRect before = m_rect;
  KrRect fitted = m_rect;
  if (m_nVertical != 0) {
    fitted.bottom = fitted.top + w + m_textInsets[3];
  } else if (right) {
    fitted.left = fitted.right - (w + m_textInsets[0] + m_textInsets[2]);
  } else {
    fitted.right = fitted.left + w + m_textInsets[2];
  }
  if (fitted == before) return 0;
  if (widenOnly &&
      (m_nVertical != 0 ? fitted.bottom < before.bottom : fitted.width() < before.width())) {
    return 0;
  }
  m_rect = fitted;
  // The lines stay where they stand on the page when the left edge moves.
  if (fitted.left != before.left) shiftLinePositions(this, before.left - fitted.left);
  if (doc != nullptr) {
    KrRect r = before;
    r.extend(m_rect);
    r.left -= kRedrawMargin;
    r.top -= kRedrawMargin;
    r.right += kRedrawMargin;
    r.bottom += kRedrawMargin;
    doc->requestRedraw(&r, false);
  }
  return 1;
}

int32_t KwpFrame::extendByCellFloat(KwpDoc* doc, KrRect* rect) const {
  if (rect == nullptr || m_nId == kRefusedFrameId) return 0;
  if (doc == nullptr) {
    if (m_nType != kKwpFrameTable) return 0;
    doc = KwpDoc::current();
  }
  if (doc == nullptr || rect->bottom - rect->top >= 200) return 0;
  KwpTable* t = m_nType == kKwpFrameTable ? table() : nullptr;
  KwpCell* cell = t != nullptr ? t->firstCell() : nullptr;
  KwpFrame* text = cell != nullptr ? cell->m_pFrame : nullptr;
  KwpLinkedText* lines = text != nullptr ? text->linkedText() : nullptr;
  if (lines == nullptr) return 0;
  int32_t steps = 0;
  for (KwpLine* l = lines->first(); l != nullptr && steps < kMaxParagraphLines;
       l = lines->nextInList(l), ++steps) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      KwpFrame* f = doc->findFrameById(c->code);
      if (f == nullptr || f == this || inlineBits(f) || (f->m_nFlags0 & 0x30) == 0) continue;
      KrRect anchored;
      l->computeObjectRect(&anchored, f, false, false);
      if (anchored.isEmpty()) anchored = f->m_rect;
      rect->extend(anchored);
      return 1;
    }
  }
  return 0;
}

bool KwpNeighbours::viewTextPositionAt(KwpView* /*view*/, KwpPage* page, int32_t x, int32_t y,
                                       int32_t /*flags*/, KwpTextPos* out) {
  if (out == nullptr) return false;
  out->clear();
  KwpFrameList* body = page != nullptr ? page->bodyRing() : nullptr;
  if (body == nullptr) return false;
  // The body frame under the point, else the first one beside or above it.
  KwpFrame* frame = nullptr;
  for (KwpFrame* f = body->first(); f != nullptr; f = body->next(f)) {
    if (f->m_nType != kKwpFrameBody || KwpFrame::firstLine(f) == nullptr) continue;
    const bool across = x >= f->m_rect.left && x < f->m_rect.right;
    if (across && y >= f->m_rect.top && y < f->m_rect.bottom) {
      frame = f;
      break;
    }
    if (frame == nullptr && f->m_rect.top <= y) frame = f;
  }
  if (frame == nullptr) return false;
  KwpLinkedText* lines = frame->linkedText();
  KwpLine* hit = nullptr;
  int32_t steps = 0;
  for (KwpLine* l = lines->first(); l != nullptr && steps < (1 << 22);
       l = lines->nextInList(l), ++steps) {
    if (l->m_nTop == kKwpLineUnplaced) break;
    if (hit != nullptr && int64_t(frame->m_rect.top) + l->m_nTop > y) break;
    hit = l;
  }
  if (hit == nullptr) return false;
  int32_t offset = 0;
  const int32_t n = std::min<int32_t>(hit->getCount(), static_cast<int32_t>(hit->m_cellX.count()));
  while (offset < n &&
         int64_t(frame->m_rect.left) + hit->m_cellX.at(static_cast<uint32_t>(offset)) < x) {
    ++offset;
  }
  out->set(hit, offset);
  return true;
}
