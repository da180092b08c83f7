/*
 * Carries a shape's clip rectangles and holds the painter's three clip rectangles narrowed while a
 * guard lives. The constructor saves them before changing anything, and the destructor puts them
 * back.
 */
#include "graphics/shape/ShapePainterGuard.h"

#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShape.h"

// Rectangles the record lacks keep what s already held, and without a record only the mark
// changes.
void ShapeClipSet::set(ShapeClipSet* out, ShapeClipSet* s, const ShapeClipRecord* source) {
  if (source != nullptr) {
    s->m_bValid = 1;
    if (source->rects[0] != nullptr) s->clip = *source->rects[0];
    if (source->rects[2] != nullptr) s->third = *source->rects[2];
    if (source->rects[1] != nullptr) s->second = *source->rects[1];
  } else {
    s->m_bValid = 0;
  }
  if (out != s) *out = *s;
}

ShapePainterGuard::ShapePainterGuard(KrPainter* painter, const KrRect& clip, const KrRect& second,
                                     const KrRect& third, bool apply)
    : m_pPainter(painter) {
  if (painter == nullptr) return;
  // Saved even when apply is false, because the destructor restores whenever there is a painter.
  painter->clipRect(&m_savedClip);
  painter->getSecondaryClipRectA(&m_savedSecond);
  painter->getSecondaryClipRectB(&m_savedThird);
  if (!apply) return;
  if (clip.isEmpty()) {
    // Zeros would mean "no clip" to the painter, so an inverted rectangle is used to shut
    // everything out.
    const KrRect none(0, 0, -1, -1);
    painter->setClipRect(&none);
    painter->setSecondaryClipRectA(&none);
    painter->setSecondaryClipRectB(&none);
    return;
  }
  // The painter keeps an all-zero rectangle for "no clip".
  auto none = [](const KrRect& r) {
    return r.isEmpty() || (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0);
  };
  KrRect narrowed = clip;
  // A clip from 0 to 100 inside a saved one from 50 to 200 leaves 50 to 100; with no overlap
  // everything is clipped away.
  if (!none(m_savedClip) && !narrowed.intersect(m_savedClip, clip)) narrowed = KrRect(0, 0, -1, -1);
  painter->setClipRect(&narrowed);
  KrRect t, r;
  if (!second.isEmpty() && t.intersect(m_savedSecond, clip) && r.intersect(t, second)) {
    painter->setSecondaryClipRectA(&r);
  }
  // The third rectangle is narrowed even when nothing is left of it (an empty
  // rectangle clears it, so the saved one does not draw outside the clip).
  if (!third.isEmpty()) {
    KrRect r3;
    if (t.intersect(m_savedThird, clip)) r3.intersect(t, third);
    painter->setSecondaryClipRectB(&r3);
  }
}

ShapePainterGuard::~ShapePainterGuard() {
  if (m_pPainter == nullptr) return;
  m_pPainter->setClipRect(&m_savedClip);
  m_pPainter->setSecondaryClipRectB(&m_savedThird);
  m_pPainter->setSecondaryClipRectA(&m_savedSecond);
}
