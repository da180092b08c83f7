#include "pdf/gfx/PdfPath.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"

namespace {
// The three arrays of a subpath: all or none (error word -1); on an
// unwind none of them stays taken.
bool AllocPoints(int32_t n, float** x, float** y, int32_t** curve) {
  *x = *y = nullptr;
  *curve = nullptr;
  try {
    *x = static_cast<float*>(PdfMem::allocArray(n, sizeof(float)));
    *y = static_cast<float*>(PdfMem::allocArray(n, sizeof(float)));
    *curve = static_cast<int32_t*>(PdfMem::allocArray(n, sizeof(int32_t)));
  } catch (...) {
    PdfMem::free(*x);
    PdfMem::free(*y);
    throw;
  }
  if (*x != nullptr && *y != nullptr && *curve != nullptr) return true;
  PdfSetError(-1);
  PdfMem::free(*x), PdfMem::free(*y), PdfMem::free(*curve);
  *x = *y = nullptr;
  *curve = nullptr;
  return false;
}
}  // namespace

PdfSubpath::PdfSubpath(float x, float y) : m_count(0), m_capacity(256), m_closed(0) {
  if (!AllocPoints(m_capacity, &m_x, &m_y, &m_curve)) {
    m_capacity = 0;
    return;
  }
  m_x[0] = x;
  m_y[0] = y;
  m_curve[0] = 0;
  m_count = 1;
}

PdfSubpath::PdfSubpath(const PdfSubpath* other)
    : m_count(other->m_count), m_capacity(other->m_capacity), m_closed(other->m_closed) {
  if (!AllocPoints(m_capacity, &m_x, &m_y, &m_curve)) {
    m_capacity = m_count = 0;
    return;
  }
  std::memcpy(m_x, other->m_x, sizeof(float) * m_count);
  std::memcpy(m_y, other->m_y, sizeof(float) * m_count);
  std::memcpy(m_curve, other->m_curve, sizeof(int32_t) * m_count);
}

PdfSubpath::~PdfSubpath() {
  PdfMem::free(m_x);
  PdfMem::free(m_y);
  PdfMem::free(m_curve);
}

bool PdfSubpath::grow(int32_t by) {
  if (m_capacity > INT32_MAX - by) {
    PdfSetError(-1);
    return false;
  }
  int32_t cap = m_capacity + by;
  float* x = static_cast<float*>(PdfMem::reallocArray(m_x, cap, sizeof(float)));
  if (x != nullptr) m_x = x;
  float* y =
      x != nullptr ? static_cast<float*>(PdfMem::reallocArray(m_y, cap, sizeof(float))) : nullptr;
  if (y != nullptr) m_y = y;
  int32_t* c = y != nullptr
                   ? static_cast<int32_t*>(PdfMem::reallocArray(m_curve, cap, sizeof(int32_t)))
                   : nullptr;
  if (c == nullptr) {
    // The arrays that did grow keep their old points; the capacity stays
    // the smaller one, so all three stay usable.
    PdfSetError(-1);
    return false;
  }
  m_curve = c;
  m_capacity = cap;
  return true;
}

void PdfSubpath::lineTo(float x, float y) {
  if (m_count >= m_capacity && !grow(16)) return;
  m_x[m_count] = x;
  m_y[m_count] = y;
  m_curve[m_count] = 0;
  ++m_count;
}

void PdfSubpath::curveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
  if (m_count + 2 >= m_capacity && !grow(256)) return;
  m_x[m_count] = x1, m_y[m_count] = y1, m_curve[m_count] = 1;
  m_x[m_count + 1] = x2, m_y[m_count + 1] = y2, m_curve[m_count + 1] = 1;
  m_x[m_count + 2] = x3, m_y[m_count + 2] = y3, m_curve[m_count + 2] = 0;
  m_count += 3;
}

void PdfSubpath::close() {
  if (m_x[m_count - 1] != m_x[0] || m_y[m_count - 1] != m_y[0]) lineTo(m_x[0], m_y[0]);
  m_closed = 1;
}

PdfPath::PdfPath()
    : m_justMoved(0), m_firstX(0), m_firstY(0), m_count(0), m_capacity(16), m_dropped(0) {
  m_subpaths = static_cast<PdfSubpath**>(PdfMem::allocArray(m_capacity, sizeof(PdfSubpath*)));
  if (m_subpaths == nullptr) {
    PdfSetError(-1);
    m_capacity = 0;
  }
}

PdfPath::~PdfPath() {
  for (int32_t i = 0; i < m_count; ++i) delete m_subpaths[i];
  PdfMem::free(m_subpaths);
}

bool PdfPath::append(PdfSubpath* sp) {
  if (m_count >= m_capacity) {
    if (m_capacity > INT32_MAX - 16) return false;
    PdfSubpath** grown =
        static_cast<PdfSubpath**>(PdfMem::allocArray(m_capacity + 16, sizeof(PdfSubpath*)));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    if (m_count > 0) std::memcpy(grown, m_subpaths, sizeof(PdfSubpath*) * m_count);
    PdfMem::free(m_subpaths);
    m_subpaths = grown;
    m_capacity += 16;
  }
  m_subpaths[m_count++] = sp;
  return true;
}

PdfSubpath* PdfPath::target() {
  if (m_justMoved) {
    PdfSubpath* sp = new PdfSubpath(m_firstX, m_firstY);
    if (sp == nullptr) return nullptr;
    bool added = false;
    try {
      added = sp->isOk() && append(sp);
    } catch (...) {
      delete sp;
      throw;
    }
    if (!added) {
      delete sp;
      return nullptr;
    }
    m_justMoved = 0;
  }
  return m_count > 0 ? m_subpaths[m_count - 1] : nullptr;
}

void PdfPath::moveTo(float x, float y) {
  m_justMoved = 1;
  m_firstX = x;
  m_firstY = y;
}

void PdfPath::lineTo(float x, float y) {
  if (PdfSubpath* sp = target()) sp->lineTo(x, y);
}

void PdfPath::curveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
  if (PdfSubpath* sp = target()) sp->curveTo(x1, y1, x2, y2, x3, y3);
}

void PdfPath::close() {
  if (PdfSubpath* sp = target()) sp->close();
}

PdfPath* PdfPath::copy() const {
  PdfPath* p = new PdfPath();
  if (p == nullptr) return nullptr;
  p->m_justMoved = m_justMoved;
  p->m_firstX = m_firstX;
  p->m_firstY = m_firstY;
  try {
    for (int32_t i = 0; i < m_count; ++i) {
      PdfSubpath* sp = new PdfSubpath(m_subpaths[i]);
      if (sp == nullptr || !sp->isOk() || !p->append(sp)) {
        delete sp;
        delete p;
        PdfSetError(-1);
        return nullptr;
      }
    }
  } catch (...) {
    delete p;
    throw;
  }
  return p;
}

bool PdfPath::isRectangle() const {
  if (m_count != 1) return false;
  const PdfSubpath* sp = m_subpaths[0];
  if (!sp->m_closed || sp->m_count < 4) return false;
  const float* x = sp->m_x;
  const float* y = sp->m_y;
  if (x[0] != x[1] && y[0] != y[1]) return false;
  float width = 0, height = 0;
  for (int32_t i = 1; i < sp->m_count - 1; ++i) {
    float dx = x[i + 1] - x[i];
    float dy = y[i + 1] - y[i];
    if (dx != 0 && dy != 0) return false;
    if (dx != 0) {
      float len = dx < 0 ? -dx : dx;
      if (width == 0) {
        width = len;
      } else if (len != width) {
        return false;
      }
    }
    if (dy != 0) {
      float len = dy < 0 ? -dy : dy;
      if (height == 0) {
        height = len;
      } else if (len != height) {
        return false;
      }
    }
  }
  return true;
}
