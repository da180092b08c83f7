// Private helpers of the word-processor painter: where the document model
// keeps the words the painter reads (bits of its state bytes, the view's
// words) and the screen size of the engine context.
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrRect.h"
#include "kwp/model/document/KwpDoc.h"
#include "viewer/state/KrDocView.h"

namespace paintkwp {

inline int32_t ScreenW() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_nCurScreenWidth : 0;
}
inline int32_t ScreenH() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_nCurScreenHeight : 0;
}

// The screen as the view shows it: a quarter turn lays it out landscape
// (the screen image and the page placement take this size).
inline int32_t TurnedScreenW(const KrDocView* view) {
  const int32_t r = view != nullptr ? view->m_nRotation : 0;
  return r == 90 || r == 270 ? ScreenH() : ScreenW();
}
inline int32_t TurnedScreenH(const KrDocView* view) {
  const int32_t r = view != nullptr ? view->m_nRotation : 0;
  return r == 90 || r == 270 ? ScreenW() : ScreenH();
}

// The redraw-all bit: the dirty rectangle is valid and must be repainted.
inline bool RedrawAll(const KwpDoc* d) { return (d->m_state[2] & 0x02) != 0; }
inline void SetRedrawAll(KwpDoc* d, bool on) {
  d->m_state[2] = static_cast<uint8_t>(on ? d->m_state[2] | 0x02 : d->m_state[2] & ~0x02);
}
// The two scroll strips: the first (vertical scroll) and the second
// (horizontal scroll), each with its valid bit.
inline bool Strip1Valid(const KwpDoc* d) { return (d->m_state[1] & 0x80) != 0; }
inline bool Strip2Valid(const KwpDoc* d) { return (d->m_state[2] & 0x01) != 0; }
inline void SetStrip1Valid(KwpDoc* d, bool on) {
  d->m_state[1] = static_cast<uint8_t>(on ? d->m_state[1] | 0x80 : d->m_state[1] & ~0x80);
}
inline void SetStrip2Valid(KwpDoc* d, bool on) {
  d->m_state[2] = static_cast<uint8_t>(on ? d->m_state[2] | 0x01 : d->m_state[2] & ~0x01);
}
inline bool Continuous(const KwpDoc* d) { return (d->m_flags[3] & 0x40) != 0; }
inline void SetContinuous(KwpDoc* d, bool on) {
  d->m_flags[3] = static_cast<uint8_t>(on ? d->m_flags[3] | 0x40 : d->m_flags[3] & ~0x40);
}
inline bool Presentation(const KwpDoc* d) { return d->m_nViewKind == 3; }
// The document plays as a slide show.
inline bool SlideShow(const KwpDoc* d) { return d->m_viewerPaintBytes[0] != 0; }
inline int32_t Activity(const KwpDoc* d) { return d->m_view.pointerState; }
inline void SetActivity(KwpDoc* d, int32_t mode) {
  d->m_view.prevPointerState = d->m_view.pointerState;
  d->m_view.pointerState = mode;
}

// (0, 0, screen width, screen height).
inline KrRect ScreenRect() { return KrRect(0, 0, ScreenW(), ScreenH()); }

// Whole-screen redraw request of the document.
inline void RequestFullRedraw(KwpDoc* d) {
  KrRect r = ScreenRect();
  d->requestRedraw(&r, false);
}

// Saturates a 64-bit pixel value into 32 bits.
inline int32_t Sat32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// resolution x zoom, the scale of the view's twips/pixel conversions, in 64
// bits and saturated (a zoom from outside may be anything).
inline int32_t Scale(int32_t res, int32_t zoom) { return Sat32(static_cast<int64_t>(res) * zoom); }

// The view record's resolution and zoom into the document's view. A
// resolution or zoom of 0 or less keeps the previous one, so no later
// conversion divides by zero.
inline void TakeResolution(KwpView* kv, const KrDocView* v) {
  if (v->m_nResX > 0 && v->m_nResY > 0) kv->setResolution(v->m_nResX, v->m_nResY);
}
// The largest zoom of a word-processor view; the document's own
// conversions (resolution x zoom in 32 bits) stay inside their range below it.
constexpr int32_t kMaxKwpZoom = 40000;
inline int32_t BoundZoom(int64_t z) {
  return static_cast<int32_t>(z < 1 ? 1 : (z > kMaxKwpZoom ? kMaxKwpZoom : z));
}
inline void TakeZoom(KwpDoc* d, const KrDocView* v, bool invalidate) {
  if (v->m_nZoom <= 0) return;
  const int32_t z = BoundZoom(v->m_nZoom);
  d->m_view.setZoom(z, invalidate);
  d->m_nZoom = z;
}

}  // namespace paintkwp
