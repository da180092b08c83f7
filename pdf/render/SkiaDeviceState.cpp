/*
 * Builds and compares the shared paths and clips behind the output device's graphics states. An
 * interpreter path becomes a reference-counted SkiaPathHolder, which is moved to device space at
 * most once, and clip records hold references to such holders in order. Copying a record therefore
 * shares its paths, and two clips are compared by holder identity. Memory failures set the engine
 * error word and give null, or an empty clip when drawing.
 */
#include "pdf/render/SkiaDeviceState.h"

#include "pdf/render/PdfSoftMask.h"
#include "pdf/render/PdfGradient.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfPath.h"
#include "skia/SkiaCanvas.h"

// The new holder carries one reference, which belongs to the caller. A null `path` gives an empty
// holder, and subpaths without points are skipped.
SkiaPathHolder* SkiaPathHolder::build(const PdfPath* path, const float* m,
                                      krskia::SkiaFillType rule) {
  SkiaPathHolder* h = new SkiaPathHolder();
  if (h == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  auto map = [m](float x, float y, double* ox, double* oy) {
    if (m == nullptr) {
      *ox = x, *oy = y;
      return;
    }
    *ox = m[0] * x + m[2] * y + m[4];
    *oy = m[1] * x + m[3] * y + m[5];
  };
  try {
    for (int32_t i = 0; path != nullptr && i < path->getNumSubpaths(); ++i) {
      const PdfSubpath* sp = path->getSubpath(i);
      if (sp->m_count < 1) continue;
      double x, y, x2, y2, x3, y3;
      map(sp->m_x[0], sp->m_y[0], &x, &y);
      h->path.moveTo(x, y);
      ++h->subpathCount;
      for (int32_t j = 1; j < sp->m_count; ++j) {
        map(sp->m_x[j], sp->m_y[j], &x, &y);
        // A curve flag marks the first of three points. With four points and the flag on point 1,
        // points 1 to 3 make one cubic and j moves on to 3. A flag with fewer than two points
        // after it is drawn as a line.
        if (sp->m_curve[j] && j + 2 < sp->m_count) {
          map(sp->m_x[j + 1], sp->m_y[j + 1], &x2, &y2);
          map(sp->m_x[j + 2], sp->m_y[j + 2], &x3, &y3);
          h->path.cubicTo(x, y, x2, y2, x3, y3);
          j += 2;
        } else {
          h->path.lineTo(x, y);
        }
      }
      if (sp->m_closed) h->path.close();
    }
  } catch (const std::bad_alloc&) {
    delete h;
    PdfSetError(-1);
    return nullptr;
  }
  h->path.setFillType(rule);
  h->path.shrink();
  h->inDeviceSpace = m != nullptr;
  return h;
}

// `inDeviceSpace` guards the transform: a second call with a matrix only measures again, where
// mapping twice would misplace the path.
void SkiaPathHolder::deviceBounds(const float* m, float pad, int32_t* rect) {
  if (m != nullptr && !inDeviceSpace) {
    path.transform(krskia::SkiaMatrix::make(m[0], m[1], m[2], m[3], m[4], m[5]));
    inDeviceSpace = 1;
  }
  krskia::SkiaRect b = path.bounds();
  bounds[0] = b.left < b.right ? b.left : b.right;
  bounds[2] = b.left < b.right ? b.right : b.left;
  bounds[1] = b.top < b.bottom ? b.top : b.bottom;
  bounds[3] = b.top < b.bottom ? b.bottom : b.top;
  auto clampi = [](double v) {
    // Limited to a thousand million each way, so that the width and height below, at most twice
    // that, still fit 32 bits.
    return v < -1e9 ? -1000000000 : v > 1e9 ? 1000000000 : static_cast<int32_t>(v);
  };
  rect[0] = clampi(bounds[0] - pad);
  rect[1] = clampi(bounds[1] - pad);
  // Adding 0.9999 before truncation rounds the far edge up: with a pad of 1, a span of 10.25 to
  // 20.5 gives x 9 and width 13.
  rect[2] = clampi(bounds[2] + pad + 0.9999) - rect[0];
  rect[3] = clampi(bounds[3] + pad + 0.9999) - rect[1];
}

// Takes over the caller's reference and does not retain. When growth fails the list is unchanged.
void SkiaPathList::add(SkiaPathHolder* h) {
  if (m_count == m_capacity) {
    const unsigned grown = m_capacity == 0 ? 1 : m_capacity * 2;
    auto* items = static_cast<SkiaPathHolder**>(
        PdfMem::reallocArray(m_items, int64_t(grown), int64_t(sizeof(SkiaPathHolder*))));
    if (items == nullptr) throw std::bad_alloc();
    m_items = items;
    m_capacity = grown;
  }
  m_items[m_count++] = h;
}

SkiaClipRecord* SkiaClipRecord::copy() const {
  SkiaClipRecord* c = new SkiaClipRecord();
  if (c == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  for (int k = 0; k < 4; ++k) c->rect[k] = rect[k];
  try {
    for (unsigned i = 0; i < paths.size(); ++i) {
      // Added before it is retained: if add() throws, this path is not in the list, and deleting
      // the copy releases just the references already taken.
      c->paths.add(paths[i]);
      paths[i]->retain();
    }
  } catch (const std::bad_alloc&) {
    delete c;
    PdfSetError(-1);
    return nullptr;
  }
  return c;
}

// Applies the paths alone; `rect` is not used here.
void SkiaClipRecord::clip(krskia::SkiaCanvas* canvas) const {
  krskia::SkiaPath drawn;
  for (unsigned i = 0; i < paths.size(); ++i) {
    if (!paths[i]->path.toSkia(&drawn)) {
      PdfSetError(-1);
      canvas->clipRect(krskia::SkiaRect::make(0, 0, 0, 0));
      return;
    }
    canvas->clipPath(drawn, krskia::SkiaClipOp::intersect, true);
  }
}

// A missing record makes this false, even when both are missing; SkiaSamePaths() treats that pair
// as equal. Neither compares `rect`.
bool SkiaSameClip(const SkiaClipRecord* a, const SkiaClipRecord* b) {
  return a != nullptr && b != nullptr && SkiaSamePaths(a, b);
}

bool SkiaSamePaths(const SkiaClipRecord* a, const SkiaClipRecord* b) {
  const unsigned n = a != nullptr ? a->paths.size() : 0, m = b != nullptr ? b->paths.size() : 0;
  if (n != m) return false;
  for (unsigned i = 0; i < n; ++i) {
    if (a->paths[i] != b->paths[i]) return false;
  }
  return true;
}

bool SkiaSamePath(SkiaPathHolder* a, SkiaPathHolder* b) {
  if (a == b) return true;
  return a != nullptr && b != nullptr && a->inDeviceSpace == b->inDeviceSpace &&
         a->path.sameAs(b->path);
}

void SkiaIntersectRect(const int32_t* a, const int32_t* b, int32_t* out) {
  // The edges are worked out before `out` is written, so `out` may be `a` or `b`. (0, 0, 10, 10)
  // and (5, 5, 10, 10) give (5, 5, 5, 5); rectangles that merely touch are empty.
  int64_t l = a[0] > b[0] ? a[0] : b[0];
  int64_t t = a[1] > b[1] ? a[1] : b[1];
  int64_t r = std::min<int64_t>(int64_t(a[0]) + a[2], int64_t(b[0]) + b[2]);
  int64_t bt = std::min<int64_t>(int64_t(a[1]) + a[3], int64_t(b[1]) + b[3]);
  if (r <= l || bt <= t) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  out[0] = int32_t(l), out[1] = int32_t(t), out[2] = int32_t(r - l), out[3] = int32_t(bt - t);
}

// `previous` is not freed, so deleting a state leaves the saved ones alone.
SkiaDeviceState::~SkiaDeviceState() {
  delete clipPaths;
  PdfSoftMask::release(softMask);
  delete gradient;
}
