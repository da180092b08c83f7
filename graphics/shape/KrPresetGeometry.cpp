#include "graphics/shape/KrPresetGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "graphics/shape/KrPresetTables.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGuides.h"
#include "graphics/shape/KrShapeMath.h"
#include "graphics/shape/ShapeGeometryContext.h"

namespace {

uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// ---- constant polygons ----

const int32_t kRectPolygon[] = {0, 0, 21600, 0, 21600, 21600, 0, 21600, 0, 0};
const int32_t kDiamond[] = {10800, 0, 21600, 10800, 10800, 21600, 0, 10800, 10800, 0};
const int32_t kRtTriangle[] = {0, 0, 21600, 21600, 0, 21600, 0, 0};
const int32_t kLine[] = {0, 0, 21600, 21600};
const int32_t kPentagon[] = {10800, 0, 0, 8260, 4230, 21600, 17370, 21600, 21600, 8260, 10800, 0};
const int32_t kDecision[] = {0, 10800, 10800, 0, 21600, 10800, 10800, 21600, 0, 10800};
const int32_t kInputOutput[] = {4230, 0, 21600, 0, 17370, 21600, 0, 21600, 4230, 0};
const int32_t kPreparation[] = {4350,  0,    17250, 0, 21600, 10800, 17250,
                                21600, 4350, 21600, 0, 10800, 4350,  0};
const int32_t kManualInput[] = {0, 4300, 21600, 0, 21600, 21600, 0, 21600, 0, 4300};
const int32_t kManualOperation[] = {0, 0, 21600, 0, 17250, 21600, 4350, 21600, 0, 0};
const int32_t kPunchedCard[] = {4300, 0, 21600, 0, 21600, 21600, 0, 21600, 0, 4300, 4300, 0};
const int32_t kCollate[] = {0, 0, 21600, 21600, 0, 21600, 21600, 0, 0, 0};
const int32_t kExtract[] = {10800, 0, 21600, 21600, 0, 21600, 10800, 0};
const int32_t kMerge[] = {0, 0, 21600, 0, 10800, 21600, 0, 0};
const int32_t kOffpage[] = {0, 0, 21600, 0, 21600, 17150, 10800, 21600, 0, 17150, 0, 0};
const int32_t kDodecagon[] = {0,     7906,  2894,  2894,  7906,  0,     13694, 0,
                              18706, 2894,  21600, 7906,  21600, 13694, 18706, 18706,
                              13694, 21600, 7906,  21600, 2894,  18706, 0,     13694};
const int32_t kStar5[] = {10797, 0,     8278,  8256,  0,     8256,  6722, 13405, 4198, 21600, 10797,
                          16580, 17401, 21600, 14878, 13405, 21600, 8256, 13321, 8256, 10797, 0};

struct Polygon {
  const int32_t* xy;
  int32_t count;
};

template <size_t N>
constexpr Polygon poly(const int32_t (&xy)[N]) {
  return Polygon{xy, static_cast<int32_t>(N / 2)};
}

bool constantPolygon(int32_t n, Polygon* out) {
  switch (n) {
    case 1:
    case 3:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 75:
    case 109:
    case 129:
    case 201:
    case 202:
    case 211:
    case 401:
      *out = poly(kRectPolygon);
      return true;
    case 4:
      *out = poly(kDiamond);
      return true;
    case 6:
      *out = poly(kRtTriangle);
      return true;
    case 20:
      *out = poly(kLine);
      return true;
    case 56:
      *out = poly(kPentagon);
      return true;
    case 110:
      *out = poly(kDecision);
      return true;
    case 111:
      *out = poly(kInputOutput);
      return true;
    case 117:
      *out = poly(kPreparation);
      return true;
    case 118:
      *out = poly(kManualInput);
      return true;
    case 119:
      *out = poly(kManualOperation);
      return true;
    case 121:
      *out = poly(kPunchedCard);
      return true;
    case 125:
      *out = poly(kCollate);
      return true;
    case 127:
      *out = poly(kExtract);
      return true;
    case 128:
      *out = poly(kMerge);
      return true;
    case 177:
      *out = poly(kOffpage);
      return true;
    case 315:
      *out = poly(kDodecagon);
      return true;
    default:
      return false;
  }
}

// ---- the generated tables by preset number ----

// Numbers without a DrawingML name that share the builder of a named preset.
int32_t sharedBuilder(int32_t n) {
  switch (n) {
    case 14:
      return 13;  // no case of its own: builds as the right arrow
    case 17:
      return 62;
    case 18:
      return 59;
    case 178:
    case 179:
      return 41;
    case 180:
    case 181:
      return 47;
    default:
      return n;
  }
}

struct NumberIndex {
  const PresetTable* byNumber[1024];
  NumberIndex() {
    for (auto& t : byNumber) t = nullptr;
    for (int32_t i = 0; i < kPresetNameCount; ++i) {
      int32_t n = static_cast<int32_t>(kPresetNames[i].number);
      if (n < 0 || n >= 1024 || byNumber[n] != nullptr) continue;
      byNumber[n] = PresetTableByName(kPresetNames[i].name);
    }
  }
};

const PresetTable* tableOfNumber(int32_t n) {
  static const NumberIndex index;
  if (n < 0 || n >= 1024) return nullptr;
  return index.byNumber[n];
}

const LegacyAdjustRow* legacyRow(int32_t n) {
  for (int32_t i = 0; i < kLegacyAdjustCount; ++i) {
    if (kLegacyAdjust[i].number == n) return &kLegacyAdjust[i];
  }
  return nullptr;
}

// ---- legacy adjust values into the DrawingML unit ----

struct Box {
  double w, h, ss, ls;
};

int32_t toInt(double v) { return KrPoint::truncate(v); }

double lengthFactor(uint8_t rule, const Box& b) {
  if (b.w <= 0 || b.h <= 0) return 1.0;
  switch (rule) {
    case kRuleLH:
    case kRuleL2H:
    case kRuleM21600H:
      return b.ls / b.h;
    case kRuleLW:
      return b.ls / b.w;
    case kRuleLS:
    case kRuleL2S:
      return b.ls / b.ss;
    default:
      return 1.0;
  }
}

int32_t convertByRule(uint8_t rule, int32_t v, const Box& b) {
  double f = lengthFactor(rule, b);
  switch (rule) {
    case kRuleL:
    case kRuleLH:
    case kRuleLW:
    case kRuleLS:
      return toInt(v * 100000.0 / 21600.0 * f);
    case kRuleL2:
    case kRuleL2H:
    case kRuleL2S:
      return toInt(v * 100000.0 / 10800.0 * f);
    case kRuleM10800:
      return toInt((10800.0 - v) * 100000.0 / 21600.0);
    case kRuleM21600:
    case kRuleM21600H:
      return toInt((21600.0 - v) * 100000.0 / 21600.0 * f);
    case kRuleAngle:
      return toInt(static_cast<double>(v) * 60000.0);
    default:
      return v;
  }
}

// The legacy value i: given (clamped, angles from 16.16 to degrees) or the
// legacy default; false when the preset has neither.
bool legacyValue(const ShapeGeometryContext* ctx, const LegacyAdjustRow* row, int32_t i,
                 int32_t* out) {
  if (row == nullptr || i >= row->count) {
    if (!ctx->given[i]) return false;
    *out = ctx->adjust[i];
    return true;
  }
  if (!ctx->given[i]) {
    *out = row->defaults[i];
    return true;
  }
  int32_t v = ctx->adjust[i];
  if (row->angle[i]) v = v / 65536;
  if (v < row->lo[i]) v = row->lo[i];
  if (v > row->hi[i]) v = row->hi[i];
  *out = v;
  return true;
}

bool isCallout(int32_t n) { return (n >= 41 && n <= 52) || (n >= 178 && n <= 181); }

void convertLegacy(ShapeGeometryContext* ctx, int32_t n, const PresetTable* t, const Box& b) {
  const LegacyAdjustRow* row = legacyRow(n);
  int32_t dml[10];
  bool have[10];
  for (int32_t i = 0; i < 10; ++i) {
    dml[i] = i < t->adjustCount ? t->adjustDefaults[i] : 0;
    have[i] = false;
  }
  auto value = [&](int32_t i) {
    int32_t v = 0;
    legacyValue(ctx, row, i, &v);
    return v;
  };
  const double ssw = b.w > 0 && b.ss > 0 ? b.w / b.ss : 1.0;
  const double ssh = b.h > 0 && b.ss > 0 ? b.h / b.ss : 1.0;
  switch (n) {
    case 13:
    case 14:
    case 93:
    case 94:
    case 66:
    case 69:
    case 67:
    case 68: {
      // Legacy: head base on the axis (a1), shaft edge offset (a2).
      int32_t a1 = value(0), a2 = value(1);
      dml[0] = toInt((10800.0 - a2) / 0.108);
      double along = (n == 67 || n == 68) ? ssh : ssw;
      double head = (n == 13 || n == 14 || n == 93 || n == 94 || n == 67) ? 21600.0 - a1 : a1;
      dml[1] = toInt(head * along / 0.216);
      have[0] = have[1] = true;
      break;
    }
    case 70: {
      int32_t a1 = value(0), a2 = value(1);
      dml[0] = toInt((10800.0 - a1) / 0.108);
      dml[1] = toInt(a2 * ssh / 0.216);
      have[0] = have[1] = true;
      break;
    }
    case 61:
    case 62:
    case 17: {
      // Legacy tail point in the 21600 space, turned into its offset from
      // the centre; a point inside the box shows no tail.
      int32_t u1 = ctx->given[0] ? ctx->adjust[0] : 1400;
      double x = u1 - 10800.0, y = 15120.0;
      if (ctx->given[1]) {
        int32_t u2 = ctx->adjust[1];
        if (u1 >= 0 && u1 <= 21600 && u2 >= 0 && u2 <= 21600) {
          x = 10800.0;
          y = 0.0;
        } else {
          y = u2 - 10800.0;
        }
      }
      dml[0] = toInt(x * 100000.0 / 21600.0);
      dml[1] = toInt(y * 100000.0 / 21600.0);
      have[0] = have[1] = true;
      if (n != 61 && t->adjustCount > 2) {
        dml[2] = toInt(3590 * 100000.0 / 21600.0);
        have[2] = true;
      }
      break;
    }
    case 23:  // ring width of the shorter side
      dml[0] = toInt(value(0) * ssw / 0.216);
      have[0] = true;
      break;
    case 53:  // ribbon: a1 the half width of the middle, a2 the fold height
      dml[1] = toInt((21600.0 - 2.0 * value(0)) / 0.216);
      dml[0] = toInt(value(1) / 0.216);
      have[0] = have[1] = true;
      break;
    case 54:  // ribbon2: the same two values, read the other way round
      dml[1] = toInt((21600.0 - 2.0 * value(0)) / 0.216);
      dml[0] = toInt((21600.0 - value(1)) / 0.216);
      have[0] = have[1] = true;
      break;
    case 57:  // no-smoking ring width
    case 65:  // folded corner (the legacy value is the fold's far edge)
      dml[0] =
          toInt((n == 65 ? 21600.0 - (ctx->given[0] ? ctx->adjust[0] : 18900) : value(0)) / 0.216);
      have[0] = true;
      break;
    case 64:  // wave amplitude and shift
      dml[0] = toInt(value(0) / 0.216);
      dml[1] = toInt((value(1) - 10800.0) / 0.216);
      have[0] = have[1] = true;
      break;
    case 87:
    case 88:  // brace curvature (of the height) and the point
      dml[0] = toInt(value(0) * ssh / 0.216);
      dml[1] = toInt(value(1) / 0.216);
      have[0] = have[1] = true;
      break;
    case 95: {  // block arc: symmetric between 180 - a1 and a1; a3 the ring
      int32_t a1 = value(0);
      int32_t end = ((180 - a1) % 360 + 360) % 360;
      dml[0] = toInt(((a1 % 360 + 360) % 360) * 60000.0);
      dml[1] = toInt(end * 60000.0);
      dml[2] = toInt((10800.0 - value(2)) / 0.216);
      have[0] = have[1] = have[2] = true;
      break;
    }
    case 96:  // smile
      dml[0] = toInt((value(0) - 16514.0) / 0.216);
      have[0] = true;
      break;
    case 107:
    case 108: {  // ellipse ribbons
      dml[1] = toInt((10800.0 - value(0)) * 200000.0 / 21600.0);
      dml[0] = toInt((n == 107 ? value(1) : 21600.0 - value(1)) / 0.216);
      dml[2] = toInt((n == 107 ? 21600.0 - value(2) : value(2)) / 0.216);
      have[0] = have[1] = have[2] = true;
      break;
    }
    case 102:
    case 103:
    case 104:
    case 105: {
      // Curved arrows: u1 the head's near edge, u2 the tip's far edge,
      // u3 the head's base, u4 the head's overhang on each side of the
      // shaft. Thickness and head width run across the arrow's ends (the
      // height for the right and left arrows), the head length along them.
      auto pinned = [&](int32_t i, int32_t lo, int32_t hi, int32_t dflt) {
        int32_t v = ctx->given[i] ? ctx->adjust[i] : dflt;
        return v < lo ? lo : v > hi ? hi : v;
      };
      static const int32_t kBase[4] = {16458, 7200, 5142, 14300};
      const int32_t u1 = pinned(0, 10800, 21600, 13000);
      const int32_t u2 = pinned(1, 16424, 21600, 19400);
      const int32_t u3 = pinned(2, 0, 21600, kBase[n - 102]);
      const int32_t u4 = ctx->given[3] ? ctx->adjust[3] : 21600 - u2;
      const double a2 = 21600.0 - u1, a1 = a2 - 2.0 * u4;
      const double a3 = (n == 102 || n == 105) ? 21600.0 - u3 : u3;
      const bool across = n == 102 || n == 103;
      const double ends = across ? ssh : ssw, along = across ? ssw : ssh;
      dml[0] = toInt(a1 * ends / 0.216);
      dml[1] = toInt(a2 * ends / 0.216);
      dml[2] = toInt(a3 * along / 0.216);
      have[0] = have[1] = have[2] = true;
      break;
    }
    case 91: {
      // Bent arrow: u1 the head's base, u2 the shaft's near edge; the
      // head's half width and the bend stay fixed.
      const int32_t u1 = ctx->given[0] ? ctx->adjust[0] : 15100;
      const int32_t u2 = ctx->given[1] ? ctx->adjust[1] : 2900;
      // In doubles: a value as given may lie anywhere in 32 bits.
      const double a1 = u2 == 6079 ? 0.0 : 2.0 * (6079.0 - u2), a3 = 21600.0 - u1;
      dml[0] = toInt(a1 * ssh / 0.216);
      dml[1] = toInt(6079 * ssh / 0.216);
      dml[2] = toInt(a3 * ssw / 0.216);
      dml[3] = toInt(12158 * ssh / 0.216);
      have[0] = have[1] = have[2] = have[3] = true;
      break;
    }
    case 188: {  // double wave: amplitude and shift from the middle
      dml[0] = toInt(value(0) / 0.216);
      double v = ctx->given[1] ? ctx->adjust[1] - 10800.0 : 0.0;
      dml[1] = toInt(v / 0.216);
      have[0] = have[1] = true;
      break;
    }
    case 63:
    case 106: {
      for (int32_t i = 0; i < 2; ++i) {
        dml[i] = toInt((value(i) - 10800.0) / 0.216);
        have[i] = true;
      }
      break;
    }
    default:
      if (isCallout(n)) {
        // Legacy points (x, y) run from the far end to the box; DrawingML
        // pairs (y, x) run from the box to the far end.
        int32_t count = t->adjustCount < 8 ? t->adjustCount : 8;
        int32_t pairs = count / 2;
        for (int32_t j = 0; j < pairs; ++j) {
          int32_t k = pairs - 1 - j;
          dml[2 * j] = convertByRule(kRuleL, value(2 * k + 1), b);
          dml[2 * j + 1] = convertByRule(kRuleL, value(2 * k), b);
          have[2 * j] = have[2 * j + 1] = true;
        }
        break;
      }
      for (int32_t i = 0; i < t->adjustCount && i < 8; ++i) {
        uint8_t rule = row != nullptr ? row->rule[i] : static_cast<uint8_t>(kRuleDrawingML);
        if (rule == kRuleDrawingML || rule == kRuleKeep || rule == kRuleNone) {
          if (ctx->given[i]) {
            dml[i] = ctx->adjust[i];
            have[i] = true;
          }
          continue;
        }
        // Values whose legacy meaning has no rule of its own here keep the
        // DrawingML default.
        if (rule == kRuleOwn) continue;
        int32_t v;
        if (!legacyValue(ctx, row, i, &v)) continue;
        dml[i] = convertByRule(rule, v, b);
        have[i] = true;
      }
      break;
  }
  for (int32_t i = 0; i < 10; ++i) {
    ctx->adjust[i] = dml[i];
    ctx->given[i] = have[i] ? 1 : 0;
  }
}

// The vertices a segment record walks over.
uint32_t segmentPoints(const GeometrySegment& g) {
  const uint32_t n = g.count;
  switch (g.command) {
    case kSegLineTo:
    case kSegMoveTo:
    case kSegQuadrantX:
    case kSegQuadrantY:
      return n;
    case kSegCurveTo:
      return 3 * n;
    case kSegQuadTo:
    case kSegDmlArc:
      return 2 * n;
    case kSegAngleEllipse:
    case kSegAngleEllipseTo:
    case kSegAngleEllipseCw:
    case kSegAngleEllipseToCw:
      return 3 * n;
    case kSegArc:
    case kSegArcTo:
    case kSegClockwiseArc:
    case kSegClockwiseArcTo:
      return 4 * n;
    default:
      return 0;
  }
}

// A legacy action button is a bevelled square: the whole square, then its
// top, right, bottom and left faces between it and the square inset by a1
// (of the shorter side's 21600), lit 2, 4, 3 and 1; then the table's
// figures, of which the first (the square with the symbol cut out) is no
// longer filled: the bevel takes its place.
// The legacy bevel of an action button: a1 as given (0 for 190 and 192
// meaning the default) or 1400.
int32_t actionButtonBevel(const ShapeGeometryContext* ctx, int32_t n) {
  int32_t a1 = 0;
  if (!legacyValue(ctx, legacyRow(n), 0, &a1)) a1 = 1400;
  if (a1 == 0 && ctx->given[0] && (n == 190 || n == 192)) a1 = 1400;
  return a1 < 0 ? 0 : a1 > 10800 ? 10800 : a1;
}

void addActionButtonBevel(ShapeGeometryContext* ctx, int32_t a1) {
  if (a1 == 0) return;
  ShapeGeometryData* g = ctx->geometry;
  const KrTypedArray<GeometrySegment>& segs = g->segments;
  const KrTypedArray<GeometryVertex>& verts = g->vertices;
  // The table's first figure and the vertices it takes: the outer square
  // comes first.
  uint32_t firstEnd = 0, firstPoints = 0;
  while (firstEnd < segs.count() && segs.elementAt(firstEnd)->command != kSegEnd) {
    firstPoints += segmentPoints(*segs.elementAt(firstEnd));
    ++firstEnd;
  }
  if (firstEnd >= segs.count() || firstPoints > verts.count()) return;
  // Guides: the shorter side, the inset, and the inset from the right and
  // the bottom.
  const uint32_t base = g->guides.count();
  if (base + 4 > 0x3FF) return;
  const int16_t ss = static_cast<int16_t>(0x400 + base), inset = static_cast<int16_t>(0x400 + base + 1);
  const GeometryGuide added[4] = {{0x6004, 322, 323, 0},
                                  {0x2001, ss, static_cast<int16_t>(a1), 21600},
                                  {0xA000, 322, 0, inset},
                                  {0xA000, 323, 0, inset}};
  KrTypedArray<GeometryGuide> guides = g->guides;
  for (const GeometryGuide& e : added) {
    if (!guides.append(e)) return;
  }
  auto guide = [](uint32_t i) { return GeometryOperand{1, i}; };
  const GeometryOperand gi = guide(base + 1), gr = guide(base + 2), gb = guide(base + 3);
  // The outer square's corners are the table's first four vertices.
  if (firstPoints < 4) return;
  const GeometryVertex tl = *verts.elementAt(0), tr = *verts.elementAt(1), br = *verts.elementAt(2),
                       bl = *verts.elementAt(3);
  const GeometryVertex itl{gi, gi}, itr{gr, gi}, ibr{gr, gb}, ibl{gi, gb};
  const GeometryVertex quads[5][4] = {
      {tl, tr, br, bl}, {tl, tr, itr, itl}, {tr, br, ibr, itr}, {br, bl, ibl, ibr}, {bl, tl, itl, ibl}};
  KrTypedArray<GeometryVertex> vertices;
  KrTypedArray<GeometrySegment> segments;
  KrTypedArray<int32_t> items;
  static const int32_t kLight[5] = {0, 2, 4, 3, 1};
  for (int32_t q = 0; q < 5; ++q) {
    for (const GeometryVertex& v : quads[q]) {
      if (!vertices.append(v)) return;
    }
    for (GeometrySegment c : {GeometrySegment{kSegNoLine, 1, 0}, GeometrySegment{kSegMoveTo, 1, 0},
                              GeometrySegment{kSegLineTo, 3, 0}, GeometrySegment{kSegClose, 1, 0},
                              GeometrySegment{kSegEnd, 1, 0}}) {
      if (!segments.append(c)) return;
    }
    if (!items.append(kLight[q])) return;
  }
  for (uint32_t i = 0; i < verts.count(); ++i) {
    if (!vertices.append(*verts.elementAt(i))) return;
  }
  if (!segments.append(GeometrySegment{kSegNoFill, 1, 0})) return;
  for (uint32_t i = 0; i < segs.count(); ++i) {
    if (!segments.append(*segs.elementAt(i))) return;
  }
  // The table's codes go to its filled figures from the first, which is
  // no longer one of them.
  for (uint32_t i = 1; i < g->items.count(); ++i) {
    if (!items.append(*g->items.elementAt(i))) return;
  }
  g->guides = guides;
  g->vertices = vertices;
  g->segments = segments;
  g->items = items;
  g->flags |= kGeometryShadeFromFirst;
}

// ---- switches that depend on the values as the shape gives them ----

// Ribbons whose fold has no depth, or whose fold values cross, are drawn
// without outline. Read from the values before any default or conversion.
bool drawnWithoutOutline(int32_t n, bool drawingML, const int32_t raw[10], const int8_t given[10]) {
  switch (n) {
    case 53:
    case 54:
      return drawingML && given[0] != 0 && raw[0] == 0;
    case 107:
    case 108:
      return (drawingML && given[0] != 0 && raw[0] <= raw[2]) || raw[0] == 100000;
    default:
      return false;
  }
}

// Marks every figure of the built geometry as not outlined.
void dropOutlines(ShapeGeometryData* g) {
  KrTypedArray<GeometrySegment> out;
  const KrTypedArray<GeometrySegment>& in = g->segments;
  bool figureStart = true;
  for (uint32_t i = 0; i < in.count(); ++i) {
    const GeometrySegment& s = *in.elementAt(i);
    if (figureStart) {
      bool marked = false;
      for (uint32_t j = i; j < in.count(); ++j) {
        const uint16_t c = in.elementAt(j)->command;
        if (c == kSegNoLine) marked = true;
        if (c != kSegNoLine && c != kSegNoFill && c != kSegNone) break;
      }
      if (!marked && !out.append(GeometrySegment{kSegNoLine, 1, 0})) return;
      figureStart = false;
    }
    if (!out.append(s)) return;
    if (s.command == kSegEnd) figureStart = true;
  }
  g->segments = out;
}

// The no-smoking sign's ring, DrawingML: a value of 0 (given so, or not
// given) is read as a legacy value, whose default is thinner; a ring too
// thick to leave a hole worth drawing becomes a filled disc. Answers the
// table to build from.
const PresetTable* noSmokingValue(ShapeGeometryContext* ctx, const PresetTable* t) {
  if (!ctx->given[0] || ctx->adjust[0] == 0) {
    int32_t v = 0;
    legacyValue(ctx, legacyRow(57), 0, &v);
    ctx->adjust[0] = toInt(v / 0.216);
    ctx->given[0] = 1;
    return t;
  }
  const double w = ctx->width(), h = ctx->height();
  const double ss = w < h ? w : h, ls = w < h ? h : w;
  const int32_t S = ls > 0 ? toInt(ss * 21600.0 / ls) : 21600;
  int32_t adj = ctx->given[0] ? ctx->adjust[0] : t->adjustDefaults[0];
  adj = adj < 0 ? 0 : adj > 50000 ? 50000 : adj;
  const int32_t a1 = toInt(static_cast<double>(S) * adj / 100000.0);
  if (a1 != 0 && static_cast<double>(S / 2) / a1 < 1.1) {
    const PresetTable* disc = PresetTableByName("ellipse");
    if (disc != nullptr) return disc;
  }
  return t;
}

void buildFromTable(ShapeGeometryContext* ctx, int32_t n, const PresetTable* t) {
  Box b{};
  b.w = static_cast<double>(ctx->width());
  b.h = static_cast<double>(ctx->height());
  b.ss = b.w < b.h ? b.w : b.h;
  b.ls = b.w < b.h ? b.h : b.w;
  bool drawingML = ctx->props->isOoxml() || n >= 300;
  const int32_t bevel = !drawingML && n >= 189 && n <= 200 ? actionButtonBevel(ctx, n) : 0;
  const bool noOutline = drawnWithoutOutline(n, drawingML, ctx->adjust, ctx->given);
  if (drawingML && n == 57) t = noSmokingValue(ctx, t);
  if (drawingML) {
    for (int32_t i = 0; i < t->adjustCount && i < 8; ++i) {
      if (!ctx->given[i]) ctx->adjust[i] = t->adjustDefaults[i];
    }
    // The four-point star's arms are narrower by default than the
    // definition's: inner points at 1749 of 10800.
    if (n == 187 && !ctx->given[0]) ctx->adjust[0] = 8097;
  } else {
    convertLegacy(ctx, n, t, b);
  }
  PresetDescriptor d{};
  d.vertices = t->vertices;
  d.vertexCount = t->vertexCount;
  d.segments = t->segments;
  d.segmentCount = t->segmentCount;
  d.guides = t->guides;
  d.guideCount = t->guideCount;
  uint32_t items[64];
  uint32_t itemCount = t->itemCount < 64 ? t->itemCount : 64;
  for (uint32_t i = 0; i < itemCount; ++i) items[i] = t->items[i];
  d.items = items;
  d.itemCount = itemCount;
  d.flags = itemCount > 0 ? static_cast<uint32_t>(kGeometryShadeFromFirst) : 0u;
  d.flags |= kGeometryArcsBySweep;
  LoadPresetDescriptor(ctx, ctx->geometry, d);
  addActionButtonBevel(ctx, bevel);
  if (noOutline) dropOutlines(ctx->geometry);
  // Both stretch limits: one coordinate unit has the same length on both
  // axes, as the DrawingML formulas expect.
  ctx->geometry->ref5 = 10800;
  ctx->geometry->ref6 = 10800;
  if (isCallout(n)) {
    int32_t figure = 0;
    for (uint32_t i = 0; i < t->segmentCount; ++i) {
      if (t->segments[i].command == kSegEnd) ++figure;
    }
    // The callout line is the last figure; it carries both arrowheads.
    ctx->props->setArrowSubpaths(figure - 1, figure - 1);
  }
}

// ---- the legacy trapezoid ----

// The MS-ODRAW trapezoid stands on its narrow side: its top runs the box's
// width and its bottom corners are inset by a1 (the 21600 space, default
// 5400). The DrawingML trapezoid of the same number is narrow at the top.
void buildLegacyTrapezoid(ShapeGeometryContext* ctx) {
  int32_t a = 5400;
  legacyValue(ctx, legacyRow(8), 0, &a);
  // Insets past either side of the box are held at its edges.
  a = std::max(0, std::min(21600, a));
  const int32_t xy[10] = {0, 0, 21600, 0, 21600 - a, 21600, a, 21600, 0, 0};
  setPolygonVertices(ctx, 5, xy);
}

// ---- the legacy arc ----

// Start and end angle (16.16 degrees; 270 and 0 when not given, the end
// converted only when not 0), centre (a3 as given, a4 default 21600), radius
// 21600: by default the quarter circle about the bottom-left corner. A filled
// pie without outline, then the outlined arc without fill.
void buildLegacyArc(ShapeGeometryContext* ctx) {
  int32_t a1 = ctx->given[0] ? ctx->adjust[0] / 65536 : 270;
  int32_t a2 = ctx->adjust[1] != 0 ? ctx->adjust[1] / 65536 : 0;
  int32_t cx = ctx->adjust[2];
  int32_t cy = ctx->given[3] ? ctx->adjust[3] : 21600;
  auto constant = [](uint16_t kind, int32_t v) {
    return GeometryOperand{kind, static_cast<uint32_t>(v)};
  };
  KrTypedArray<GeometryVertex> v;
  for (int figure = 0; figure < 2; ++figure) {
    v.append(GeometryVertex{constant(0, cx), constant(0, cy)});
    v.append(GeometryVertex{constant(3, 21600), constant(3, 21600)});
    v.append(GeometryVertex{constant(5, a1), constant(5, a2)});
    if (figure == 0) v.append(GeometryVertex{constant(0, cx), constant(0, cy)});
  }
  KrTypedArray<GeometrySegment> s;
  for (GeometrySegment g :
       {GeometrySegment{8, 1, 0}, GeometrySegment{19, 0, 0}, GeometrySegment{1, 1, 0},
        GeometrySegment{16, 0, 0}, GeometrySegment{17, 0, 0}, GeometrySegment{8, 1, 0},
        GeometrySegment{18, 0, 0}, GeometrySegment{17, 0, 0}})
    s.append(g);
  ctx->geometry->vertices = v;
  ctx->geometry->segments = s;
  ctx->geometry->flags = 0;
}

// The arc, the pie and the chord from DrawingML values (the pie and the
// chord whatever the source): the two angles in whole degrees, corrected for
// the box's proportions (the figure is drawn on a circle of the 21600 space
// and stretched to the box) and truncated, as the legacy arc draws. A pie
// whose two angles come to one degree moves one of them on by a degree (the
// start when its value was not below the end's), so that it is no full
// disc; the chord keeps them.
void buildDrawingMLArc(ShapeGeometryContext* ctx, int32_t n, const PresetTable* t) {
  int32_t value[2];
  for (int32_t i = 0; i < 2; ++i) {
    value[i] = ctx->given[i] || t == nullptr || i >= t->adjustCount ? ctx->adjust[i] : t->adjustDefaults[i];
  }
  auto degrees = [](int32_t v) { return v < 0 ? 0 : v > 21599999 ? 359 : v / 60000; };
  float a = static_cast<float>(degrees(value[0])), b = static_cast<float>(degrees(value[1]));
  CorrectArcAngles(0, 0, 21600, 21600, ctx->width(), ctx->height(), &a, &b);
  int32_t start = static_cast<int32_t>(a) % 360, end = static_cast<int32_t>(b) % 360;
  if (n == 316 && start == end) {
    if (value[0] >= value[1]) {
      start = (start + 1) % 360;
    } else {
      end = (end + 1) % 360;
    }
  }
  // The arc runs clockwise from its start through the sweep.
  const int32_t sweep = ((end - start) % 360 + 360) % 360;
  auto constant = [](uint16_t kind, int32_t v) { return GeometryOperand{kind, static_cast<uint32_t>(v)}; };
  const GeometryVertex centre{constant(0, 10800), constant(0, 10800)};
  const GeometryVertex radii{constant(3, 10800), constant(3, 10800)};
  const GeometryVertex angles{constant(5, start), constant(5, start + sweep)};
  KrTypedArray<GeometryVertex> v;
  KrTypedArray<GeometrySegment> s;
  auto add = [&](std::initializer_list<GeometryVertex> points, std::initializer_list<GeometrySegment> segments) {
    for (const GeometryVertex& x : points) v.append(x);
    for (const GeometrySegment& g : segments) s.append(g);
  };
  if (n == 19) {
    // A pie without outline, then the outlined arc without fill.
    add({centre, radii, angles, centre, centre, radii, angles},
        {{8, 1, 0}, {19, 0, 0}, {1, 1, 0}, {16, 0, 0}, {17, 0, 0}, {8, 1, 0}, {18, 0, 0}, {17, 0, 0}});
  } else if (n == 316) {
    add({centre, radii, angles, centre}, {{8, 1, 0}, {1, 1, 0}, {16, 0, 0}, {17, 0, 0}});
  } else {
    add({centre, radii, angles}, {{8, 1, 0}, {16, 0, 0}, {17, 0, 0}});
  }
  ctx->geometry->vertices = v;
  ctx->geometry->segments = s;
  ctx->geometry->flags = 0;
}

// ---- the predefined process ----

// A closed frame, then its two inner lines as open figures at 2540 and
// 19060 of the width.
void buildPredefinedProcess(ShapeGeometryContext* ctx) {
  static const int32_t kFrameAndLines[] = {0,    0, 21600, 0,     21600, 21600, 0,     21600,
                                           2540, 0, 2540,  21600, 19060, 0,     19060, 21600};
  setPolygonVertices(ctx, 8, kFrameAndLines);
  KrTypedArray<GeometrySegment> s;
  for (GeometrySegment g :
       {GeometrySegment{4, 1, 0}, GeometrySegment{1, 3, 0}, GeometrySegment{16, 0, 0},
        GeometrySegment{17, 0, 0}, GeometrySegment{4, 1, 0}, GeometrySegment{1, 1, 0},
        GeometrySegment{17, 0, 0}, GeometrySegment{4, 1, 0}, GeometrySegment{1, 1, 0},
        GeometrySegment{17, 0, 0}})
    s.append(g);
  ctx->geometry->segments = s;
}

// ---- seals and many-pointed stars ----

bool isSeal(int32_t n) { return n == 18 || n == 58 || n == 59 || n == 60 || n == 92; }

// The seals' points lie at whole-degree turns of the left point about the
// centre, trunc(k * 180 / M) degrees for k = 0, 1, 2, ...: even k on the
// outer circle (radius 10800), odd k a1 further in. The eight-point star
// takes every third point of the 24-point rule (0, 22, 45, 67, ... degrees).
// a1 is the legacy value as given (2500 without one), or from DrawingML
// 10800 - trunc(adj * 0.216) within 0..10800 (adj 37500 without one).
void buildSeal(ShapeGeometryContext* ctx, int32_t n, bool drawingML) {
  // pi / 180 in single precision, as the guide formulas turn points.
  constexpr double kDegree = 0.01745329238474369;
  double a1;
  if (drawingML) {
    const double adj = ctx->given[0] ? ctx->adjust[0] : 37500;
    a1 = 10800.0 - std::trunc(adj * 0.216);
    a1 = a1 < 0.0 ? 0.0 : a1 > 10800.0 ? 10800.0 : a1;
  } else {
    a1 = ctx->given[0] ? ctx->adjust[0] : 2500;
  }
  const int32_t points = n == 58 ? 8 : n == 60 ? 32 : n == 92 ? 24 : 16;
  const int32_t m = n == 58 ? 24 : points;
  const int32_t step = n == 58 ? 3 : 1;
  int32_t xy[2 * (2 * 32 + 1)];
  for (int32_t j = 0; j < 2 * points; ++j) {
    const double turn = (j * step * 180 / m) * kDegree;
    const double a = (j % 2 == 0 ? 0.0 : a1) - 10800.0;
    xy[2 * j] = KrPoint::truncate(std::cos(turn) * a + 10800.0);
    xy[2 * j + 1] = KrPoint::truncate(10800.0 - std::sin(turn) * a);
  }
  xy[4 * points] = xy[0];
  xy[4 * points + 1] = xy[1];
  setPolygonVertices(ctx, 2 * points + 1, xy);
  ctx->geometry->flags = drawingML ? static_cast<uint32_t>(kGeometryStarVariant) : 0u;
}

// ---- marker symbols ----

void buildMarker(ShapeGeometryContext* ctx) {
  static const int32_t kFourDiamonds[] = {0,     10800, 4492,  15292, 8985,  10800, 4492,  6307,
                                          6307,  17107, 10800, 21600, 15292, 17107, 10800, 12614,
                                          12614, 10800, 17107, 15292, 21600, 10800, 17107, 6307,
                                          6307,  4492,  10800, 8985,  15292, 4492,  10800, 0};
  static const int32_t kSquare[] = {0, 0, 21600, 0, 21600, 21600, 0, 21600};
  static const int32_t kArrowHead[] = {0,     0, 8100, 10800, 0,     21600, 21600,
                                       10800, 0, 0,    8100,  10800, 21600, 10800};
  static const int32_t kCheck[] = {2268,  13824, 3779,  14688, 4860,  16308, 6739,  21600, 10065,
                                   19526, 13716, 12744, 17712, 7236,  22960, 2592,  22572, 1944,
                                   17280, 5400,  12528, 10692, 8316,  16308, 6696,  13500, 5227,
                                   12419, 5032,  12311, 4924,  12441, 3196,  13068, 2268,  13780};
  static const int32_t kBar[] = {0, 9720, 21600, 9720, 21600, 11880, 0, 11880, 0, 9720};
  auto segments = [&](std::initializer_list<GeometrySegment> list) {
    KrTypedArray<GeometrySegment> s;
    for (const GeometrySegment& g : list) s.append(g);
    ctx->geometry->segments = s;
  };
  switch (ctx->props->propFlag()) {
    case 3:
      setPolygonVertices(ctx, 5, kDiamond);
      break;
    case 4:
      setPolygonVertices(ctx, 16, kFourDiamonds);
      segments({{4, 1, 0},
                {1, 3, 0},
                {16, 0, 0},
                {4, 1, 0},
                {1, 3, 0},
                {16, 0, 0},
                {4, 1, 0},
                {1, 3, 0},
                {16, 0, 0},
                {4, 1, 0},
                {1, 3, 0},
                {16, 0, 0},
                {17, 0, 0}});
      break;
    case 5:
    case 11:
    case 12:
    case 13:
      setPolygonVertices(ctx, 5, kRectPolygon);
      break;
    case 6:
      setPolygonVertices(ctx, 4, kSquare);
      segments({{4, 1, 0}, {1, 3, 0}, {16, 0, 0}, {17, 0, 0}});
      break;
    case 7:
      setPolygonVertices(ctx, 7, kArrowHead);
      segments({{4, 1, 0}, {1, 3, 0}, {16, 0, 0}, {4, 1, 0}, {1, 2, 0}, {16, 0, 0}, {17, 0, 0}});
      break;
    case 8:
      setPolygonVertices(ctx, 18, kCheck);
      segments({{4, 1, 0}, {1, 17, 0}, {16, 0, 0}, {17, 0, 0}});
      break;
    case 9:
      setPolygonVertices(ctx, 5, kBar);
      break;
    default: {
      KrTypedArray<GeometryVertex> v;
      v.append(GeometryVertex{{0, 10800}, {0, 10800}});
      v.append(GeometryVertex{{3, 10800}, {3, 10800}});
      v.append(GeometryVertex{{5, 0}, {5, 360}});
      ctx->geometry->vertices = v;
      segments({{5, 1, 0}, {16, 0, 0}, {17, 0, 0}});
      break;
    }
  }
}

template <typename T>
bool copyCapped(KrTypedArray<T>* to, const KrTypedArray<T>* from) {
  uint32_t n = from->count();
  if (n > kGeometryMaxListEntries) n = kGeometryMaxListEntries;
  KrTypedArray<T> list;
  if (n > 0) {
    if (!list.resize(n * static_cast<uint32_t>(sizeof(T)))) return false;
    std::memcpy(list.data(), from->data(), n * sizeof(T));
  }
  *to = list;
  return true;
}

}  // namespace

// ---- engine ----

void DecodeGeometryOperand(GeometryOperand* out, uint32_t encoded) {
  switch (encoded >> 16) {
    case 0x8000:
      *out = {1, encoded & 0xFFFF};
      break;
    case 0xC000:
      *out = {4, encoded & 0xFFFF};
      break;
    case 0xA000:
      *out = {6, encoded & 0xFFFF};
      break;
    case 0x4000:
      *out = {3, encoded & 0xFFFF};
      break;
    case 0x2000:
      *out = {5, encoded & 0xFFFF};
      break;
    default:
      *out = {0, encoded};
      break;
  }
}

void LoadPresetDescriptor(ShapeGeometryContext* /*ctx*/, ShapeGeometryData* rec,
                          const PresetDescriptor& d) {
  if (d.guideCount != 0) {
    KrTypedArray<GeometryGuide> g;
    if (g.resize(d.guideCount * 8)) {
      auto* p = static_cast<const uint8_t*>(d.guides);
      for (uint32_t i = 0; i < d.guideCount; ++i, p += 8) {
        GeometryGuide e;
        e.word0 = readU16(p);
        e.p1 = static_cast<int16_t>(readU16(p + 2));
        e.p2 = static_cast<int16_t>(readU16(p + 4));
        e.p3 = static_cast<int16_t>(readU16(p + 6));
        *g.elementAt(i) = e;
      }
    }
    rec->guides = g;
  }
  if (d.vertexCount != 0) {
    KrTypedArray<GeometryVertex> v;
    if (v.resize(d.vertexCount * static_cast<uint32_t>(sizeof(GeometryVertex)))) {
      auto* p = static_cast<const uint8_t*>(d.vertices);
      for (uint32_t i = 0; i < d.vertexCount; ++i, p += 8) {
        GeometryVertex e;
        DecodeGeometryOperand(&e.x, readU32(p));
        DecodeGeometryOperand(&e.y, readU32(p + 4));
        *v.elementAt(i) = e;
      }
    }
    rec->vertices = v;
  }
  if (d.segmentCount != 0) {
    KrTypedArray<GeometrySegment> s;
    if (s.resize(d.segmentCount * 6)) {
      auto* p = static_cast<const uint8_t*>(d.segments);
      for (uint32_t i = 0; i < d.segmentCount; ++i, p += 6) {
        *s.elementAt(i) = GeometrySegment{readU16(p), readU16(p + 2), readU16(p + 4)};
      }
    }
    rec->segments = s;
  }
  if (d.itemCount != 0) {
    KrTypedArray<int32_t> it;
    if (it.resize(d.itemCount * 4)) {
      auto* p = static_cast<const uint32_t*>(d.items);
      for (uint32_t i = 0; i < d.itemCount; ++i)
        *it.elementAt(i) = static_cast<int32_t>(p[i] & 0xFFFF);
    }
    rec->items = it;
  }
  rec->flags = d.flags;
}

bool IsSupportedPresetNumber(int32_t n) {
  return (n >= 1 && n <= 99) || (n >= 101 && n <= 135) || (n >= 176 && n <= 202) || n == 210 ||
         n == 211 || (n >= 300 && n <= 327) || (n >= 331 && n <= 338) || n == 401;
}

void LoadCustomGeometry(ShapeGeometryContext* ctx, bool smooth) {
  KrTypedArray<ShapeCustomProp>* props = ctx->props->customProps();
  ShapeGeometryData* g = ctx->geometry;
  const KrTypedArray<GeometryVertex>* vertices = nullptr;
  const KrTypedArray<GeometrySegment>* segments = nullptr;
  uint32_t count = props->count();
  if (count > kGeometryMaxListEntries) count = kGeometryMaxListEntries;
  for (uint32_t i = 0; i < count; ++i) {
    const ShapeCustomProp& p = *props->elementAt(i);
    if (p.data == nullptr || p.kind < 1 || p.kind > 7) continue;
    switch (p.kind) {
      case 1: {
        const int32_t* r = static_cast<const int32_t*>(p.data);
        g->coordX = r[0];
        g->coordY = r[1];
        g->coordWidth = KrPoint::truncate(std::fabs(static_cast<double>(r[2]) - r[0]));
        g->coordHeight = KrPoint::truncate(std::fabs(static_cast<double>(r[3]) - r[1]));
        break;
      }
      case 2:
        copyCapped(&g->guides, static_cast<const KrTypedArray<GeometryGuide>*>(p.data));
        break;
      case 3:
        vertices = static_cast<const KrTypedArray<GeometryVertex>*>(p.data);
        break;
      case 4:
        segments = static_cast<const KrTypedArray<GeometrySegment>*>(p.data);
        break;
      case 5:
        g->ref5 = static_cast<int32_t>(reinterpret_cast<intptr_t>(p.data));
        break;
      case 6:
        g->ref6 = static_cast<int32_t>(reinterpret_cast<intptr_t>(p.data));
        break;
      case 7:
        copyCapped(&g->items, static_cast<const KrTypedArray<int32_t>*>(p.data));
        break;
      default:
        break;
    }
  }
  if (!smooth) {
    if (vertices != nullptr) copyCapped(&g->vertices, vertices);
    if (segments != nullptr) copyCapped(&g->segments, segments);
    return;
  }
  if (vertices != nullptr && segments != nullptr) {
    KrTypedArray<GeometryVertex> v;
    KrTypedArray<GeometrySegment> s;
    copyCapped(&v, vertices);
    copyCapped(&s, segments);
    SmoothPolyline(v, s, &g->vertices, &g->segments);
  }
}

void ComputeGeometryScale(ShapeGeometryContext* ctx) {
  ShapeGeometryData* g = ctx->geometry;
  double w = static_cast<double>(ctx->boxCopy[2]) - ctx->boxCopy[0];
  double h = static_cast<double>(ctx->boxCopy[3]) - ctx->boxCopy[1];
  int32_t W = g->coordWidth != 0 ? KrMulDivF(g->coordWidth, 720, 1270) : 0;
  int32_t H = g->coordHeight != 0 ? KrMulDivF(g->coordHeight, 720, 1270) : 0;
  g->sizeX = W != 0 ? w / W : 0.0;
  g->sizeY = H != 0 ? h / H : 0.0;
  g->scaleX = 1.0;
  g->scaleY = 1.0;
  if (g->ref5 != kGeometryNoLimit && h != 0) {
    double s = w / h;
    if (s > 1.0) {
      g->scaleX = s;
      g->sizeX /= s;
    }
  }
  if (g->ref6 != kGeometryNoLimit && w != 0) {
    double s = h / w;
    if (s > 1.0) {
      g->scaleY = s;
      g->sizeY /= s;
    }
  }
}

void SettleArcDirections(ShapeGeometryContext* ctx) {
  ShapeGeometryData* g = ctx->geometry;
  if (g == nullptr || ctx->points == nullptr || (g->flags & kGeometryArcsBySweep) == 0) return;
  const KrTypedArray<KrPoint>& pts = *ctx->points;
  const KrTypedArray<GeometrySegment>& segs = g->segments;
  KrTypedArray<GeometrySegment> settled;
  bool changed = false;
  uint64_t at = 0;
  for (uint32_t i = 0; i < segs.count(); ++i) {
    GeometrySegment s = *segs.elementAt(i);
    const bool arc = s.command == kSegAngleEllipseTo || s.command == kSegAngleEllipseToCw;
    if (arc && s.count == 1 && at + 3 <= pts.count()) {
      const KrPoint& ab = *pts.elementAt(static_cast<uint32_t>(at + 2));
      const uint16_t command = ab.y < ab.x ? kSegAngleEllipseTo : kSegAngleEllipseToCw;
      changed = changed || command != s.command;
      s.command = command;
    }
    at += segmentPoints(s);
    if (!settled.append(s)) return;
  }
  if (changed) g->segments = settled;
}

void CorrectArcAngles(int32_t l, int32_t t, int32_t r, int32_t b, int32_t width, int32_t height,
                      float* angle1, float* angle2) {
  if (width == 0 || height == 0) {
    *angle1 = 0.0f;
    *angle2 = 0.0f;
    return;
  }
  double ratio = static_cast<double>(height) / width;
  if (ratio == 1.0) return;
  auto needs = [](float a) {
    double ip;
    return std::modf(a, &ip) != 0.0 || static_cast<int64_t>(ip) % 90 != 0;
  };
  bool n1 = needs(*angle1), n2 = needs(*angle2);
  if (!n1 && !n2) return;
  double cx = l + (r - l) * 0.5, cy = t + (b - t) * 0.5;
  double rx = (r - l) * 0.5, ry = (b - t) * 0.5;
  auto correct = [&](float* a) {
    double px, py;
    EllipsePointAtAngle(cx, cy, rx, ry, *a, &px, &py);
    px = cx + (px - cx) * ratio;
    *a = static_cast<float>(360.0 - AngleOfVector(KrPointD{cx, cy}, KrPointD{px, py}));
  };
  if (n1) correct(angle1);
  if (n2) correct(angle2);
}

void MergeCurveSegments(const KrTypedArray<GeometrySegment>& source,
                        KrTypedArray<GeometrySegment>* target) {
  bool inRun = false;
  for (uint32_t i = 0; i < source.count(); ++i) {
    GeometrySegment s = *source.elementAt(i);
    if (s.command == 0) continue;
    if (s.command == 2 && inRun && target->count() > 0) {
      GeometrySegment* last = target->elementAt(target->count() - 1);
      last->count = static_cast<uint16_t>(last->count + s.count);
      continue;
    }
    target->append(s);
    inRun = s.command == 2;
  }
}

void BuildPresetGeometry(ShapeGeometryContext* ctx) {
  KrShapeProps* props = ctx->props;
  if (props->customProps()->count() > 0) LoadCustomGeometry(ctx, false);
  int32_t n = props->presetNumber();
  if (n < 1 || n > 902) return;
  Polygon p;
  if (n == 12 && !props->isOoxml()) {
    setPolygonVertices(ctx, 11, kStar5);
    return;
  }
  if (constantPolygon(n, &p)) {
    setPolygonVertices(ctx, p.count, p.xy);
    return;
  }
  if (n == 901 || n == 902) {
    if (props->customProps()->count() > 0) LoadCustomGeometry(ctx, true);
    return;
  }
  if (n == 210) {
    buildMarker(ctx);
    return;
  }
  if (n == 19 && !props->isOoxml()) {
    buildLegacyArc(ctx);
    return;
  }
  if (n == 19 || n == 316 || n == 317) {
    buildDrawingMLArc(ctx, n, tableOfNumber(sharedBuilder(n)));
    return;
  }
  if (n == 8 && !props->isOoxml()) {
    buildLegacyTrapezoid(ctx);
    return;
  }
  if (isSeal(n)) {
    buildSeal(ctx, n, props->isOoxml());
    return;
  }
  if (n == 112) {
    buildPredefinedProcess(ctx);
    return;
  }
  if (!IsSupportedPresetNumber(n) && n != 14) return;
  const PresetTable* t = tableOfNumber(sharedBuilder(n));
  if (t != nullptr) buildFromTable(ctx, n, t);
}

int32_t PresetAdjustDefaults(int32_t preset, int32_t out[8]) {
  for (int32_t i = 0; i < 8; ++i) out[i] = 0;
  if (!IsSupportedPresetNumber(preset)) return 0;
  const PresetTable* t = tableOfNumber(sharedBuilder(preset));
  if (t == nullptr) return 0;
  const int32_t n = t->adjustCount < 8 ? t->adjustCount : 8;
  for (int32_t i = 0; i < n; ++i) out[i] = t->adjustDefaults[i];
  return n;
}

const PresetTable* PresetTableByName(const char* name) {
  if (name == nullptr) return nullptr;
  int32_t lo = 0, hi = kPresetTableCount - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    int c = std::strcmp(kPresetTables[mid].name, name);
    if (c == 0) return &kPresetTables[mid];
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return nullptr;
}

int32_t PresetNumberFromName(const char* name) {
  if (name == nullptr) return 1;
  int32_t lo = 0, hi = kPresetNameCount - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    int c = std::strncmp(kPresetNames[mid].name, name, 32);
    if (c == 0 && std::strlen(name) < 32) return static_cast<int32_t>(kPresetNames[mid].number);
    if (c == 0) return 1;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return 1;
}

int32_t PresetAdjustSlot(const char* name) {
  if (name == nullptr || std::strncmp(name, "adj", 3) != 0) return -1;
  if (name[3] == '\0') return 0;
  if (name[3] >= '1' && name[3] <= '8' && name[4] == '\0') return name[3] - '1';
  return -1;
}

bool PresetTakeAdjustGuide(const char* name, const char* formula, ShapeAdjustValues* block) {
  if (formula == nullptr || block == nullptr || std::strncmp(formula, "val ", 4) != 0) return false;
  int32_t slot = PresetAdjustSlot(name);
  for (int32_t i = 0; slot < 0 && i < 8; ++i) {
    if (block->given[i] == 0) slot = i;
  }
  if (slot < 0) return false;
  const long long v = std::strtoll(formula + 4, nullptr, 10);
  block->value[slot] = static_cast<int32_t>(v < -0x7FFFFFFFLL ? -0x7FFFFFFFLL : v > 0x7FFFFFFFLL ? 0x7FFFFFFFLL : v);
  block->given[slot] = 1;
  return true;
}

bool ShapeCustomTextRect(const char* const values[4], double w, double h, ShapeGuideLookup guide,
                         const void* guides, double out[4]) {
  static const char kSides[4] = {'l', 't', 'r', 'b'};
  const double edges[4] = {0, 0, w, h};
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    const char* v = values[i];
    out[i] = 0;
    if (v == nullptr || *v == '\0') continue;
    any = true;
    if (v[0] == kSides[i] && v[1] == '\0') {
      out[i] = edges[i];
      continue;
    }
    char* end = nullptr;
    const double number = std::strtod(v, &end);
    double value = 0;
    if (end != v && *end == '\0') {
      out[i] = number;
    } else if (guide != nullptr && guide(guides, v, &value)) {
      out[i] = value;
    }
    if (!std::isfinite(out[i]) || std::fabs(out[i]) > 1.0e12) out[i] = 0;
  }
  return any && out[0] < out[2] && out[1] < out[3];
}

void ShapeTextRectInsets(const double rect[4], double w, double h, int32_t widthTwips, int32_t heightTwips,
                         int32_t out[4]) {
  const double sx = w > 0 ? std::max(0, widthTwips) / w : 0;
  const double sy = h > 0 ? std::max(0, heightTwips) / h : 0;
  const double inside[4] = {rect[0] * sx, rect[1] * sy, (w - rect[2]) * sx, (h - rect[3]) * sy};
  const int32_t limit[4] = {widthTwips, heightTwips, widthTwips, heightTwips};
  for (int i = 0; i < 4; ++i) {
    out[i] = inside[i] > 0 ? static_cast<int32_t>(std::min<double>(std::llround(inside[i]), std::max(0, limit[i]))) : 0;
  }
}

namespace {

void buildForBox(KrShape* shape, const KrRect& box) {
  ShapeGeometryContext ctx(shape, box);
  ShapeAdjustValues adj;
  shape->getAdjustValues(&adj);
  for (int i = 0; i < 10; ++i) {
    ctx.adjust[i] = adj.value[i];
    ctx.given[i] = static_cast<int8_t>(adj.given[i]);
  }
  ctx.geometry = shape->geometry();
  ctx.points = shape->points();
  BuildPresetGeometry(&ctx);
  ComputeGeometryScale(&ctx);
  evaluateVertices(&ctx, true, true);
  SettleArcDirections(&ctx);
}

// The line allowance of the outset geometry.
int32_t outsetLineAllowance(const KrShape* shape) {
  const KrLineFormat& line = shape->m_line;
  int32_t w = (line.isInvisible() || line.m_nWidth <= 19) ? 20 : line.m_nWidth;
  if (line.m_nCompound == 0 || line.effectiveAlpha() == 0) w = 0;
  return w;
}

}  // namespace

void KrShape::buildGeometry(const KrRect& box, int32_t zoom, int16_t resX, int16_t resY) {
  m_geometry.reset();
  m_points = KrTypedArray<KrPoint>();
  m_bPointsFlag = 0;
  m_rectDraw = drawBox(box);
  buildForBox(this, m_rectDraw);
  m_rectFrame = box;
  if ((m_geometry.flags & kGeometryBoxFromSpace) != 0) {
    m_rectFrame.right =
        m_rectFrame.left +
        KrMulDivF(static_cast<int32_t>(m_geometry.coordWidth * m_geometry.sizeX), 720, 1270);
    m_rectFrame.bottom =
        m_rectFrame.top +
        KrMulDivF(static_cast<int32_t>(m_geometry.coordHeight * m_geometry.sizeY), 720, 1270);
  }
  if (has3D()) buildOutsetGeometry(box, zoom, resX, resY);
}

void KrShape::buildOutsetGeometry(const KrRect& box, int32_t zoom, int16_t resX, int16_t resY) {
  int32_t mode = drawMode3D();
  if (mode == 5) {
    // Shapes not from DrawingML and bevelled ones are extruded from their
    // own geometry.
    int32_t w = KrLogToPixel(KrPoint::wrap(int64_t(m_rectDraw.right) - m_rectDraw.left), resX, zoom);
    int32_t h = KrLogToPixel(KrPoint::wrap(int64_t(m_rectDraw.bottom) - m_rectDraw.top), resY, zoom);
    buildExtrusion(m_rectDraw, w, h, KrPoint(0, 0));
    return;
  }
  int32_t w = outsetLineAllowance(this);
  int32_t grow = 0;
  if (mode == 1 || mode == 2) grow = w == 0 ? 0 : (w < 40 ? 20 : w / 2);
  if (mode == 3) grow = w;
  KrRect e = drawBox(box);
  e.left -= grow;
  e.top -= grow;
  e.right += grow;
  e.bottom += grow;
  KrTypedArray<KrPoint> savedPoints = m_points;
  ShapeGeometryData savedGeometry = m_geometry;
  KrRect savedDraw = m_rectDraw;
  m_geometry = ShapeGeometryData();
  m_points = KrTypedArray<KrPoint>();
  buildForBox(this, e);
  m_geometryOutset = m_geometry;
  m_pointsOutset = m_points;
  m_bPointsOutsetFlag = m_bPointsFlag;
  m_bPointsFlag = 0;
  m_points = savedPoints;
  m_geometry = savedGeometry;
  m_rectDraw = savedDraw;
  int32_t pw = KrLogToPixel(KrPoint::wrap(int64_t(e.right) - e.left), resX, zoom);
  int32_t ph = KrLogToPixel(KrPoint::wrap(int64_t(e.bottom) - e.top), resY, zoom);
  buildExtrusion(e, pw, ph, KrPoint(-grow, -grow));
}

bool ShapeBuildOutline(KrShape* shape, const KrRect& box) {
  if (shape == nullptr) return false;
  shape->buildGeometry(box, 10000, 96, 96);
  return shape->m_points.count() != 0;
}
