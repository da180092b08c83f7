/*
 * Keeps one painter record for the process and binds it to whichever document asks for it. Each
 * paint can then mirror the caret's unfinished composition into that record.
 */
#include "kwp/view/KwpTextFramePainterState.h"

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpLine.h"

namespace {

KwpTextFramePainterState& shared() {
  static KwpTextFramePainterState state;
  return state;
}

}  // namespace

KwpTextFramePainterState& KwpTextFramePainterState::of(const KwpDoc* doc) {
  KwpTextFramePainterState& state = shared();
  // The reset assigns into the same static object, so the reference taken above stays valid and
  // shows the fresh record.
  if (state.m_pDoc != doc) reset(doc);
  return state;
}

void KwpTextFramePainterState::reset(const KwpDoc* doc) {
  KwpTextFramePainterState& state = shared();
  state = KwpTextFramePainterState();
  state.m_pDoc = doc;
}

void KwpTextFramePainterState::syncComposition(const KwpDoc* doc) {
  // Cleared first, so each early return below leaves an inactive record instead of the previous
  // paint's lines.
  composition = KwpComposition();
  if (doc == nullptr) return;
  const KwpCaret& c = doc->m_caret;
  if (c.composeLength <= 0 || c.mode != kKwpCaretInsert || c.caretLine == nullptr ||
      c.caretLine->m_pOwner == nullptr) {
    return;
  }
  composition.active = 1;
  composition.frame = c.caretLine->ownerFrame();
  composition.lastLine = c.caretLine;
  composition.insertionIndex = c.caretOffset;
  composition.totalLength = c.composeLength;
  composition.ranges[0].start = 0;
  composition.ranges[0].end = c.composeLength;
  composition.ranges[0].colour = 0x00E0E0E0;
}
