/*
 * Records path commands in two parallel arrays, one command byte and one x, y pair per entry, and
 * replays them into a SkiaPath on demand. The drawing calls all append through add, which is where
 * the arrays grow. A cubic is three consecutive entries, so code that walks the commands as
 * segments must step over them together, while transform and bounds can treat them as single
 * points.
 */
#include "pdf/render/PdfCompactPath.h"

#include <cstring>
#include <new>

PdfCompactPath::~PdfCompactPath() {
  PdfMem::free(m_xy);
  PdfMem::free(m_cmd);
}

void PdfCompactPath::add(uint8_t cmd, double x, double y) {
  if (m_count == m_capacity) {
    if (m_capacity >= (1u << 28)) throw std::bad_alloc();
    const uint32_t grown = m_capacity < 8 ? 8 : m_capacity * 2;
    double* xy = static_cast<double*>(PdfMem::reallocArray(m_xy, int64_t(grown) * 2, sizeof(double)));
    if (xy == nullptr) throw std::bad_alloc();
    // Stored at once because the old block may be gone after a successful realloc. The capacity is
    // raised only when both arrays have grown, so a failure on the second leaves the record usable
    // at its old size.
    m_xy = xy;
    uint8_t* c = static_cast<uint8_t*>(PdfMem::realloc(m_cmd, grown));
    if (c == nullptr) throw std::bad_alloc();
    m_cmd = c;
    m_capacity = grown;
  }
  m_xy[2 * m_count] = x;
  m_xy[2 * m_count + 1] = y;
  m_cmd[m_count] = cmd;
  ++m_count;
}

void PdfCompactPath::moveTo(double x, double y) { add(kMove, x, y); }

// A segment without a move starts at the origin, as a fresh SkiaPath does.
void PdfCompactPath::lineTo(double x, double y) {
  if (m_count == 0) add(kMove, 0, 0);
  add(kLine, x, y);
}

void PdfCompactPath::cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (m_count == 0) add(kMove, 0, 0);
  add(kCubic, x1, y1);
  add(kCubic, x2, y2);
  add(kCubic, x3, y3);
}

void PdfCompactPath::close() {
  if (m_count == 0 || m_cmd[m_count - 1] == kClose) return;
  // The 0, 0 pair is a filler that transform and bounds skip; left untouched, it also lets sameAs
  // compare the coordinates as one block.
  add(kClose, 0, 0);
}

void PdfCompactPath::transform(const krskia::SkiaMatrix& m) {
  for (uint32_t i = 0; i < m_count; ++i) {
    if (m_cmd[i] == kClose) continue;
    double x, y;
    m.map(m_xy[2 * i], m_xy[2 * i + 1], &x, &y);
    m_xy[2 * i] = x, m_xy[2 * i + 1] = y;
  }
}

krskia::SkiaRect PdfCompactPath::bounds() const {
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  for (uint32_t i = 0; i < m_count; ++i) {
    if (m_cmd[i] == kClose) continue;
    const double x = m_xy[2 * i], y = m_xy[2 * i + 1];
    // The first point seeds all four edges; otherwise the origin would be drawn into the box.
    if (!any) {
      l = r = x, t = b = y, any = true;
      continue;
    }
    l = x < l ? x : l, r = x > r ? x : r;
    t = y < t ? y : t, b = y > b ? y : b;
  }
  return krskia::SkiaRect::make(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r),
                                static_cast<float>(b));
}

void PdfCompactPath::shrink() {
  if (m_count == m_capacity) return;
  // Back to the state of a new object, from which add starts again with 8 entries.
  if (m_count == 0) {
    PdfMem::free(m_xy);
    PdfMem::free(m_cmd);
    m_xy = nullptr, m_cmd = nullptr, m_capacity = 0;
    return;
  }
  // A failed shrink keeps the larger arrays, which are still good.
  if (auto* xy = static_cast<double*>(PdfMem::reallocArray(m_xy, int64_t(m_count) * 2, sizeof(double)))) {
    m_xy = xy;
    if (auto* c = static_cast<uint8_t*>(PdfMem::realloc(m_cmd, m_count))) {
      m_cmd = c;
      m_capacity = m_count;
    }
  }
}

bool PdfCompactPath::sameAs(const PdfCompactPath& other) const {
  if (this == &other) return true;
  if (m_fillType != other.m_fillType || m_count != other.m_count) return false;
  if (m_count == 0) return true;
  // The comparison is by bytes, so 0.0 and -0.0 count as different.
  return std::memcmp(m_cmd, other.m_cmd, m_count) == 0 &&
         std::memcmp(m_xy, other.m_xy, size_t(m_count) * 2 * sizeof(double)) == 0;
}

bool PdfCompactPath::toSkia(krskia::SkiaPath* out) const {
  if (out == nullptr) return false;
  try {
    out->reset();
    for (uint32_t i = 0; i < m_count; ++i) {
      const double* p = m_xy + 2 * i;
      switch (m_cmd[i]) {
        case kMove:
          out->moveTo(p[0], p[1]);
          break;
        case kLine:
          out->lineTo(p[0], p[1]);
          break;
        case kCubic:
          // If memory runs out inside cubicTo, one or two cubic entries can be left at the end;
          // they are dropped here instead of reading past the recorded points.
          if (i + 2 < m_count) {
            out->cubicTo(p[0], p[1], p[2], p[3], p[4], p[5]);
            i += 2;
          }
          break;
        default:
          out->close();
          break;
      }
    }
  } catch (const std::bad_alloc&) {
    // A half-built path is cleared, so a false result leaves no partial outline to draw.
    out->reset();
    return false;
  }
  out->setFillType(m_fillType);
  return true;
}
