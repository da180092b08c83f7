/*
 * Evaluates guide formulas on demand to turn a geometry's vertices into points in twips.
 * evaluateVertices() asks vertexCoordinate() for each axis; a guide operand goes to guideValue(),
 * which runs evaluateFormula(), and that can come back to guideValue() through operandValue(). The
 * slots, the depth counter, the adjust values and the box are shared through the context. Its
 * geometry pointer starts null and must be set before any evaluation, as must points for
 * evaluateVertices().
 */
#include "graphics/shape/KrShapeGuides.h"

#include <cmath>
#include <new>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "graphics/shape/ShapeGeometryContext.h"

namespace {

constexpr double kPi = 3.1415927410125732;       // pi in single precision
constexpr double kDegree = 0.01745329238474369;  // pi / 180 in single precision

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// The cache is matched by guide count alone, so changed formulas or adjust values go unnoticed
// while the count stays the same; evaluateVertices() therefore drops it first. False means no
// guides or no memory, and guideValue() then gives 0.
bool ensureCache(ShapeGeometryContext* ctx) {
  uint32_t n = ctx->geometry->guides.count();
  if (n == 0) return false;
  if (ctx->guideCache != nullptr && ctx->guideCacheCount == n) return true;
  ctx->freeGuideCache();
  size_t bytes = static_cast<size_t>(n) * sizeof(ShapeGeometryContext::GuideSlot);
  if (bytes > 0x7FFFFFFF) return false;
  auto* cache =
      static_cast<ShapeGeometryContext::GuideSlot*>(KrMalloc(static_cast<int32_t>(bytes)));
  if (cache == nullptr) return false;
  // State 0 is not yet computed, 1 is being computed, 2 is done.
  for (uint32_t i = 0; i < n; ++i) cache[i] = {0.0, 0};
  ctx->guideCache = cache;
  ctx->guideCacheCount = n;
  return true;
}

int32_t saturate(double v) { return KrPoint::truncate(v); }

}  // namespace

ShapeGeometryContext::ShapeGeometryContext(KrShapeProps* p, const KrRect& b)
    : props(p), geometry(nullptr), points(nullptr) {
  // Both copies start equal; width(), height() and vertexCoordinate() read boxCopy.
  box[0] = boxCopy[0] = b.left;
  box[1] = boxCopy[1] = b.top;
  box[2] = boxCopy[2] = b.right;
  box[3] = boxCopy[3] = b.bottom;
  for (int i = 0; i < 10; ++i) {
    adjust[i] = 0;
    given[i] = 0;
  }
}

ShapeGeometryContext::~ShapeGeometryContext() { freeGuideCache(); }

int32_t ShapeGeometryContext::width() const {
  return KrPoint::wrap(static_cast<int64_t>(boxCopy[2]) - boxCopy[0]);
}

int32_t ShapeGeometryContext::height() const {
  return KrPoint::wrap(static_cast<int64_t>(boxCopy[3]) - boxCopy[1]);
}

void ShapeGeometryContext::freeGuideCache() {
  KrFree(guideCache);
  guideCache = nullptr;
  guideCacheCount = 0;
}

double guideValue(ShapeGeometryContext* ctx, uint32_t index) {
  const ShapeGeometryData* g = ctx->geometry;
  if (index >= g->guides.count()) return 0.0;
  // Tested before the cache, so at the limit even a finished guide reads as 0.
  if (ctx->guideDepth >= kGuideMaxDepth) return 0.0;
  if (!ensureCache(ctx)) return 0.0;
  ShapeGeometryContext::GuideSlot& slot = ctx->guideCache[index];
  if (slot.state == 2) return slot.value;
  // A guide met again while it is being evaluated is part of a cycle.
  if (slot.state == 1) return 0.0;
  // Marked before the formula runs, which is what ends a cycle. If guide 0 is guide 1 + 5 and
  // guide 1 is guide 0 + 3, asking for guide 0 first gives 3 for guide 1 and 8 for guide 0; asking
  // for guide 1 first gives 5 for guide 0 and 8 for guide 1.
  slot.state = 1;
  ++ctx->guideDepth;
  double v = finiteOrZero(evaluateFormula(ctx, *g->guides.elementAt(index)));
  --ctx->guideDepth;
  // The cache may have been replaced only if the guide list changed, which
  // evaluation never does; the slot is still valid.
  ctx->guideCache[index].value = v;
  ctx->guideCache[index].state = 2;
  return v;
}

double operandValue(ShapeGeometryContext* ctx, int16_t parameter, bool reference) {
  if (!reference) return parameter;
  uint16_t p = static_cast<uint16_t>(parameter);
  const ShapeGeometryData* g = ctx->geometry;
  // Guide references reach 1024 guides: the generated preset tables of the
  // largest shapes need more than the 256 of the file format, whose own
  // references (0x400..0x47F) mean the same either way.
  if (p & 0x400) return guideValue(ctx, p & 0x3FF);
  switch (p) {
    case 1:
      return g->sizeX;
    case 2:
      return g->sizeY;
    case 3:
      return kPi;
    case 11:
      return g->coordWidth;
    case 12:
      return g->coordHeight;
    case 320:
    case 321:
      return 0.0;
    case 322:
      return g->coordWidth * g->scaleX;
    case 323:
      return g->coordHeight * g->scaleY;
    default:
      // Maps onto the ten adjust values: 329 reads adjust[2]. A number not known here is returned
      // as a plain constant.
      if (p >= 327 && p <= 336) return ctx->adjust[p - 327];
      return parameter;
  }
}

double evaluateFormula(ShapeGeometryContext* ctx, const GeometryGuide& gd) {
  uint16_t w = gd.word0;
  // All three operands are evaluated before the operation is looked at, so a reference the
  // operation ignores still evaluates its guide.
  double a = operandValue(ctx, gd.p1, (w & 0x2000) != 0);
  double b = operandValue(ctx, gd.p2, (w & 0x4000) != 0);
  double c = operandValue(ctx, gd.p3, (w & 0x8000) != 0);
  switch (w & 0xFF) {
    case 0:
    case 14:
      return a + b - c;
    case 1:
      // A constant divisor of 0 or 1 means a plain product. A referenced divisor that comes out as
      // 0 still divides, and guideValue() turns the non-finite result into 0.
      if ((w & 0x8000) == 0 && (gd.p3 == 0 || gd.p3 == 1)) return a * b;
      return a * b / c;
    case 2:
      return (a + b) / 2;
    case 3:
      return std::fabs(a);
    case 4:
      return a < b ? a : b;
    case 5:
      return a > b ? a : b;
    case 6:
      return a > 0 ? b : c;
    case 7:
      return std::sqrt(a * a + b * b + c * c);
    case 8:
      return std::atan2(b, a) / kDegree;
    case 9:
      return a * std::sin(b * kDegree);
    case 10:
      return a * std::cos(b * kDegree);
    case 11:
      return a * std::cos(std::atan2(c, b));
    case 12:
      return a * std::sin(std::atan2(c, b));
    case 13:
      return std::sqrt(a);
    case 15:
      // With a = 3, b = 5, c = 10 this gives 8. When a is larger than b in magnitude the root is
      // not a number, which guideValue() stores as 0.
      return c * std::sqrt(1 - (a / b) * (a / b));
    case 16:
      return a * std::tan(b);
    case 17:
      return (a + b) / c;
    case 18:
      return std::atan2(b, a);
    case 19:
      return a * std::sin(b);
    case 20:
      // Holds b between a and c, testing the lower limit first: 0, 150, 100 gives 100.
      return b < a ? a : (b > c ? c : b);
    case 21:
      return a * std::cos(b);
    case 22:
      return a * std::tan(b * kDegree);
    case 23:
      return a + b * 65536 - c * 65536;
    case 24:
      // Here b counts 1/65536 degree, so 5898240 is 90 degrees; operations 9 and 10 take whole
      // degrees, 19 and 21 radians.
      return a * std::sin(b / 65536 * kDegree);
    case 25:
      return a * std::cos(b / 65536 * kDegree);
    case 128:
      return std::sqrt(c * c - a * a);
    case 129:
      // This and the next operation give x and y of point (a, b) turned by c degrees about (10800,
      // 10800): (21600, 10800) at 90 degrees goes to about (10800, 0).
      return std::cos(c * kDegree) * (a - 10800) + std::sin(c * kDegree) * (b - 10800) + 10800;
    case 130:
      return 10800 - std::sin(c * kDegree) * (a - 10800) + std::cos(c * kDegree) * (b - 10800);
    default:
      return 0.0;
  }
}

int32_t vertexCoordinate(ShapeGeometryContext* ctx, const GeometryOperand& op, int32_t axis,
                         bool stretch) {
  const ShapeGeometryData* g = ctx->geometry;
  double scale = axis == 0 ? g->sizeX : g->sizeY;
  int32_t origin = axis == 0 ? ctx->boxCopy[0] : ctx->boxCopy[1];
  auto place = [&](double hmm, bool offset) {
    // 720/1270 takes hundredths of a millimetre to twips: 2540 becomes 1440. The origin is added
    // after rounding, so positions and lengths round alike.
    int32_t v = KrMulDivF(saturate(hmm), 720, 1270);
    return offset ? KrPoint::truncate(static_cast<double>(v) + origin) : v;
  };
  switch (op.kind) {
    case 1:
      return place(guideValue(ctx, op.value) * scale, true);
    case 4:
      return place(guideValue(ctx, op.value) * scale, false);
    case 5:
      // Angles are neither scaled nor moved by the origin.
      return static_cast<int32_t>(op.value);
    case 6:
      return saturate(guideValue(ctx, op.value));
    default: {
      double v = static_cast<int32_t>(op.value);
      double f = 1.0;
      int32_t full = axis == 0 ? g->coordWidth : g->coordHeight;
      // Only a constant equal to the full extent is stretched: with coordWidth 21600 and scaleX
      // 1.5, 21600 counts as 32400 while 21599 stays.
      if (stretch && static_cast<int32_t>(op.value) == full) f = axis == 0 ? g->scaleX : g->scaleY;
      return place(v * f * scale, op.kind == 0);
    }
  }
}

int32_t evaluateVertices(ShapeGeometryContext* ctx, bool stretchX, bool stretchY) {
  const ShapeGeometryData* g = ctx->geometry;
  uint32_t n = g->vertices.count();
  if (n == 0 || ctx->points == nullptr) return 0;
  ctx->freeGuideCache();
  if (g->guides.count() > 0) ensureCache(ctx);
  uint64_t bytes = static_cast<uint64_t>(n) * sizeof(KrPoint);
  // resize() is given bytes, not a number of points.
  if (bytes > 0x7FFFFFFF || !ctx->points->resize(static_cast<uint32_t>(bytes))) {
    ctx->freeGuideCache();
    return 0;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const GeometryVertex& v = *g->vertices.elementAt(i);
    KrPoint pt(vertexCoordinate(ctx, v.x, 0, stretchX), vertexCoordinate(ctx, v.y, 1, stretchY));
    *ctx->points->elementAt(i) = pt;
  }
  ctx->freeGuideCache();
  return 1;
}

void setPolygonVertices(ShapeGeometryContext* ctx, int32_t count, const int32_t* xy) {
  KrTypedArray<GeometryVertex> list;
  // A count of zero or less, or a failed resize, leaves the list empty, and the old vertices are
  // replaced all the same. xy must hold 2 x count values.
  if (count > 0 && list.resize(static_cast<uint32_t>(count) * sizeof(GeometryVertex))) {
    for (int32_t i = 0; i < count; ++i) {
      GeometryVertex v;
      // Negative coordinates survive the unsigned field because vertexCoordinate() casts the value
      // back to signed.
      v.x = {0, static_cast<uint32_t>(xy[2 * i])};
      v.y = {0, static_cast<uint32_t>(xy[2 * i + 1])};
      *list.elementAt(static_cast<uint32_t>(i)) = v;
    }
  }
  ctx->geometry->vertices = list;
}
