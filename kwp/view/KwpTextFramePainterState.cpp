#include "kwp/view/KwpTextFramePainterState.h"

namespace {

KwpTextFramePainterState& shared() {
  static KwpTextFramePainterState state;
  return state;
}

}  // namespace

KwpTextFramePainterState& KwpTextFramePainterState::of(const KwpDoc* doc) {
  KwpTextFramePainterState& state = shared();
  if (state.m_pDoc != doc) reset(doc);
  return state;
}

void KwpTextFramePainterState::reset(const KwpDoc* doc) {
  KwpTextFramePainterState& state = shared();
  state = KwpTextFramePainterState();
  state.m_pDoc = doc;
}
