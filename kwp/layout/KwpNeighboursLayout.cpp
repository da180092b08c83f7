// The neighbours' default calls that the layout answers: the measures of a
// laid-out line (its height, the spacing before and after it, where a
// character stands) and of a frame's text (the shift of its first line), and
// the frame's text laid out again. They live with the layout; the rest of
// KwpNeighbours is the model's.
#include "kwp/model/document/KwpNeighbours.h"

#include <cstdint>

#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaProps.h"

namespace {

KwpDoc* docOf(const KwpLine* line) {
  KwpDoc* doc = line != nullptr ? line->getDoc() : nullptr;
  return doc != nullptr ? doc : KwpDoc::current();
}

// Laid out and placed: a line waiting for layout measures nothing yet.
bool placed(const KwpLine* line) {
  return line != nullptr && !KwpLineState::pending(line) && !KwpLineState::unplaced(line);
}

}  // namespace

void KwpNeighbours::layoutText(KwpFrame* frame) {
  KwpLine* first = KwpFrame::firstLine(frame);
  // A pass that runs lays out every frame it reaches, and a text waiting for
  // layout waits for the pass that reaches it: neither is laid out here.
  if (first == nullptr || !placed(first) || KwpLayout::isLayingOut()) return;
  KwpDoc* doc = frame->getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  if (doc != nullptr) KwpLayout::layoutText(doc, first, nullptr, false, 0, false, false);
}

int32_t KwpNeighbours::layoutLineHeight(KwpLine* line) {
  // The height the placement of line-relative objects adds to a line's
  // position (KwpLine::computeObjectRect), so that an offset taken here puts
  // the object back where it was.
  return placed(line) ? line->getHeight() : 0;
}

int32_t KwpNeighbours::layoutSpaceAfter(KwpLine* line) {
  KwpDoc* doc = docOf(line);
  if (!placed(line) || doc == nullptr) return 0;
  // The part of the line's spacing that its paragraph's space after gives.
  return KwpLayout::getLineSpacing(doc, line, false, false) -
         KwpLayout::getLineSpacing(doc, line, true, false);
}

int32_t KwpNeighbours::layoutSpaceBefore(KwpLine* line) {
  KwpDoc* doc = docOf(line);
  if (!placed(line) || doc == nullptr) return 0;
  // Only a paragraph's first line stands below its space before.
  const KwpLine* prev = line->prevInFlow();
  if (prev != nullptr && !prev->isParaEnd()) return 0;
  return doc->m_paraProps.getAt(line->m_nParaIndex).spaceBeforeOf(line);
}

int32_t KwpNeighbours::layoutCharPosition(KwpLine* line, int32_t index) {
  KwpFrame* frame = line != nullptr ? line->ownerFrame() : nullptr;
  if (frame == nullptr || index < 0 || static_cast<uint32_t>(index) >= line->m_cellX.count()) return 0;
  // The line keeps its positions from its frame's left edge.
  return frame->m_rect.left + line->m_cellX.at(static_cast<uint32_t>(index));
}

int32_t KwpNeighbours::layoutFirstLineShift(KwpFrame* frame) {
  KwpLine* first = KwpFrame::firstLine(frame);
  if (!placed(first)) return 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  KwpLayout::frameTextMargins(frame, &left, &top, &right, &bottom);
  // How far the alignment moved the first line's top off the text area's
  // top (the right margin of vertical text).
  const int32_t lineTop = first->m_nTop - first->m_nExtentA;
  return lineTop - (frame->m_nVertical != 0 ? right : top);
}
