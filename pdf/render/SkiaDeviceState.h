// The device-side graphics-state records of the Skia output device: paths
// made from the interpreter's, the clip paths that narrow the rectangle clip,
// and one record per saved graphics state.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/render/PdfCompactPath.h"
#include "skia/SkiaPath.h"

class PdfPath;
namespace krskia {
class SkiaCanvas;
}

// A path in user or device space with its device bounds; shared between
// records and items by reference count, and not changed once shared.
struct SkiaPathHolder : PdfHeapObject {
  PdfCompactPath path;
  float bounds[4] = {0, 0, 0, 0};  // left, top, right, bottom
  uint8_t inDeviceSpace = 0;
  int32_t refCount = 1;
  int32_t subpathCount = 0;

  // The interpreter's path through `m` (a, b, c, d, e, f; null: as it is);
  // null when memory runs out (error word -1).
  static SkiaPathHolder* build(const PdfPath* path, const float* m, krskia::SkiaFillType rule);
  SkiaPathHolder* retain() {
    ++refCount;
    return this;
  }
  void release() {
    if (--refCount == 0) delete this;
  }
  // Moves the path to device space once and sets `bounds`; answers the
  // integer rectangle (x, y, w, h) padded by `pad`.
  void deviceBounds(const float* m, float pad, int32_t* rect);
};

// The paths of a clip record, in an array grown to them: every clipped item
// keeps a record of its own, and a block list would give each of them room
// for 64 paths where one to three is usual.
class SkiaPathList {
 public:
  SkiaPathList() = default;
  ~SkiaPathList() { PdfMem::free(m_items); }
  SkiaPathList(const SkiaPathList&) = delete;
  SkiaPathList& operator=(const SkiaPathList&) = delete;
  // Throws std::bad_alloc when the heap has no room.
  void add(SkiaPathHolder* h);
  unsigned size() const { return m_count; }
  SkiaPathHolder* operator[](unsigned i) const { return m_items[i]; }
  void remove_all() { m_count = 0; }

 private:
  SkiaPathHolder** m_items = nullptr;
  unsigned m_count = 0;
  unsigned m_capacity = 0;
};

// The clip paths of a state: the intersection of their bounds and the paths.
struct SkiaClipRecord : PdfHeapObject {
  int32_t rect[4] = {0, 0, 0, 0};
  SkiaPathList paths;

  ~SkiaClipRecord() { releasePaths(); }
  void releasePaths() {
    for (unsigned i = 0; i < paths.size(); ++i) paths[i]->release();
    paths.remove_all();
  }
  // A copy sharing the paths; null when memory runs out.
  SkiaClipRecord* copy() const;
  // Narrows the canvas clip by every path (anti-aliased); a path that cannot
  // be made for want of memory clips all away.
  void clip(krskia::SkiaCanvas* canvas) const;
};

// True when both records hold the same paths (shared, in the same order).
bool SkiaSameClip(const SkiaClipRecord* a, const SkiaClipRecord* b);
// Whether two clip records hold the same paths, one by one; a missing
// record holds none.
bool SkiaSamePaths(const SkiaClipRecord* a, const SkiaClipRecord* b);

// Text-state flags of a record.
enum : uint32_t {
  kSkiaFlagFont = 0x001,
  kSkiaFlagTextMatrix = 0x002,
  kSkiaFlagCharSpace = 0x004,
  kSkiaFlagRenderMode = 0x008,
  kSkiaFlagRotated = 0x010,
  kSkiaFlagRise = 0x020,
  kSkiaFlagWordSpace = 0x040,
  kSkiaFlagHorizScaling = 0x080,
  kSkiaFlagFillNonMarking = 0x100,
  kSkiaFlagStrokeNonMarking = 0x200,
};

struct PdfSoftMask;
class PdfGradient;

struct SkiaDeviceState : PdfHeapObject {
  int32_t clipRect[4] = {0, 0, 0, 0};   // x, y, width, height
  SkiaClipRecord* clipPaths = nullptr;  // owned
  SkiaDeviceState* previous = nullptr;
  uint32_t flags = 0;
  PdfSoftMask* softMask = nullptr;  // one reference, or null
  // The shaded fill being built (axial or radial shading, its stops); the
  // next fill takes it. A saved state starts without one.
  PdfGradient* gradient = nullptr;  // owned

  ~SkiaDeviceState();
};

// Whether two holders hold the same points, verbs and fill rule.
bool SkiaSamePath(SkiaPathHolder* a, SkiaPathHolder* b);

// Intersects two (x, y, w, h) rectangles; an empty result is all zero.
void SkiaIntersectRect(const int32_t* a, const int32_t* b, int32_t* out);
