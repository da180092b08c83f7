// Preset and custom geometry: every preset against reference outlines
// computed directly from the DrawingML definitions, legacy values against
// their DrawingML equivalents, the engine's small operations, and hostile
// custom geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrPresetTables.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGuides.h"
#include "graphics/shape/ShapeGeometryContext.h"

namespace {

class CustomGeometry : public KrTestHeap {};
class GuideFormulas : public KrTestHeap {};
class PresetEngine : public KrTestHeap {};
class PresetNames : public KrTestHeap {};
class PresetOutline : public KrTestHeap {};
class PresetTables : public KrTestHeap {};
class Smoothing : public KrTestHeap {};

struct PresetReference {
  int32_t preset;
  int32_t w;
  int32_t h;
  int32_t count;
  const int32_t* xy;
};

struct AdjustedReference {
  const char* name;
  int32_t w;
  int32_t h;
  struct {
    int32_t index;  // -1: none
    int32_t value;
  } given[3];
  int32_t count;
  const int32_t* xy;
};

struct OwnSpacePreset {
  int32_t preset;
  uint32_t paths;  // bit i: the i-th path has a coordinate space of its own
};

#include "graphics/shape/KrPresetReference.inc"

constexpr int32_t kLeft = 100, kTop = 200;

struct ShapeHolder {
  KrShape* shape;
  explicit ShapeHolder(int32_t preset, bool ooxml = true)
      : shape(KrShape::create(preset, KrRect())) {
    shape->m_bOoxmlSource = ooxml ? 1 : 0;
  }
  ~ShapeHolder() { delete shape; }
  KrShape* operator->() { return shape; }
};

std::string dump(const KrTypedArray<KrPoint>& pts) {
  std::string s;
  for (uint32_t i = 0; i < pts.count(); ++i) {
    s += "(" + std::to_string(pts.elementAt(i)->x) + "," + std::to_string(pts.elementAt(i)->y) +
         ") ";
  }
  return s;
}

bool buildBox(KrShape* shape, int32_t w, int32_t h) {
  return ShapeBuildOutline(shape, KrRect(kLeft, kTop, kLeft + w, kTop + h));
}

// The arc, the pie and the chord are drawn on a circle of the 21600 space
// stretched to the box, their angles corrected for its proportions and
// truncated to whole degrees; the generated DrawingML outlines reach their
// ends by exact angles, up to a degree away (the chord's 45 degrees on a box
// four times wider shows as 75, the outlines' 76). Their defaults: the
// arc's start and sweep, the pie's, the chord's.
struct ArcOutline {
  int32_t preset, w, h, start, sweep;
};
const ArcOutline kArcOutlines[] = {
    {19, 2880, 2880, 270, 90},   {19, 5760, 1440, 270, 90},   {19, 1440, 5760, 270, 90},
    {316, 2880, 2880, 0, 270},   {316, 5760, 1440, 0, 270},   {316, 1440, 5760, 0, 270},
    {317, 2880, 2880, 45, 225},  {317, 5760, 1440, 75, 195},  {317, 1440, 5760, 14, 256},
};

bool IsArcFamily(int32_t preset) { return preset == 19 || preset == 316 || preset == 317; }

// The centre, radii and angle pair of the shape's first arc; false without.
bool FirstArc(KrShape* shape, KrPoint* centre, KrPoint* radii, KrPoint* angles) {
  const KrTypedArray<KrPoint>& pts = shape->m_points;
  const ShapeGeometryData& g = shape->m_geometry;
  uint32_t at = 0;
  for (uint32_t i = 0; i < g.segments.count() && at < pts.count(); ++i) {
    const GeometrySegment& seg = *g.segments.elementAt(i);
    const bool arc = seg.command == kSegAngleEllipseTo || seg.command == kSegAngleEllipseToCw;
    const uint32_t per = arc || seg.command == kSegCurveTo ? 3 : seg.command == kSegQuadTo ? 2
                         : seg.command == kSegMoveTo || seg.command == kSegLineTo ? 1 : 0;
    if (arc && at + 3 <= pts.count()) {
      *centre = *pts.elementAt(at);
      *radii = *pts.elementAt(at + 1);
      *angles = *pts.elementAt(at + 2);
      return true;
    }
    at += seg.count * per;
  }
  return false;
}

TEST_F(PresetOutline, EveryPresetMatchesTheReferenceOnThreeBoxes) {
  int checked = 0;
  for (const PresetReference& ref : kPresetReferences) {
    ShapeHolder s(ref.preset);
    ASSERT_TRUE(buildBox(s.shape, ref.w, ref.h)) << "preset " << ref.preset;
    const KrTypedArray<KrPoint>& pts = s->m_points;
    if (IsArcFamily(ref.preset)) {
      SCOPED_TRACE(testing::Message() << "preset " << ref.preset << " box " << ref.w << "x" << ref.h);
      const ArcOutline* want = nullptr;
      for (const ArcOutline& a : kArcOutlines) {
        if (a.preset == ref.preset && a.w == ref.w && a.h == ref.h) want = &a;
      }
      ASSERT_NE(want, nullptr);
      KrPoint c, r, ab;
      ASSERT_TRUE(FirstArc(s.shape, &c, &r, &ab));
      EXPECT_NEAR(c.x, kLeft + ref.w / 2, 1);
      EXPECT_NEAR(c.y, kTop + ref.h / 2, 1);
      EXPECT_NEAR(r.x, ref.w / 2, 1);
      EXPECT_NEAR(r.y, ref.h / 2, 1);
      EXPECT_EQ(ab.x % 360, want->start);
      EXPECT_EQ(ab.y - ab.x, want->sweep);
      ++checked;
      continue;
    }
    ASSERT_EQ(pts.count(), static_cast<uint32_t>(ref.count))
        << "preset " << ref.preset << " box " << ref.w << "x" << ref.h;
    for (int32_t i = 0; i < ref.count; ++i) {
      const KrPoint& p = *pts.elementAt(static_cast<uint32_t>(i));
      EXPECT_NEAR(p.x, ref.xy[2 * i], 1) << "preset " << ref.preset << " box " << ref.w << "x"
                                         << ref.h << " point " << i << ": " << dump(pts);
      EXPECT_NEAR(p.y, ref.xy[2 * i + 1], 1)
          << "preset " << ref.preset << " box " << ref.w << "x" << ref.h << " point " << i;
    }
    ++checked;
  }
  EXPECT_GT(checked, 500);
}

int32_t presetNumberOf(const char* name) {
  for (int32_t i = 0; i < kPresetNameCount; ++i) {
    if (std::strcmp(kPresetNames[i].name, name) == 0) return static_cast<int32_t>(kPresetNames[i].number);
  }
  return -1;
}

// Arcs whose swing angle changes sign with the adjust values (or the box)
// run the way the values in use give, not the way of the defaults: every
// point matches the reference evaluated with those values, every arc record
// turns the way its angle pair goes, and every arc stays inside the box (an
// arc going the long way round leaves it).
TEST_F(PresetOutline, ArcsFollowTheSwingOfTheirAdjustValues) {
  for (const AdjustedReference& ref : kAdjustedReferences) {
    std::string label = std::string(ref.name) + " " + std::to_string(ref.w) + "x" + std::to_string(ref.h);
    for (const auto& g : ref.given) {
      if (g.index >= 0) label += " adj" + std::to_string(g.index + 1) + "=" + std::to_string(g.value);
    }
    SCOPED_TRACE(label);
    const int32_t preset = presetNumberOf(ref.name);
    ASSERT_GT(preset, 0);
    ShapeHolder s(preset);
    for (const auto& g : ref.given) {
      if (g.index >= 0) s->setAdjustValue(g.index, g.value);
    }
    ASSERT_TRUE(buildBox(s.shape, ref.w, ref.h));
    const KrTypedArray<KrPoint>& pts = s->m_points;
    if (IsArcFamily(preset)) {
      // Drawn from their angles (see kArcOutlines): the references' quarter
      // turns are exact, so the arc starts at the first value and sweeps
      // clockwise to the second.
      int32_t given[2] = {0, 0};
      for (const auto& g : ref.given) {
        if (g.index == 0 || g.index == 1) given[g.index] = g.value / 60000;
      }
      KrPoint c, r, ab;
      ASSERT_TRUE(FirstArc(s.shape, &c, &r, &ab));
      EXPECT_EQ(ab.x % 360, given[0] % 360);
      EXPECT_EQ(ab.y - ab.x, ((given[1] - given[0]) % 360 + 360) % 360);
    } else {
      ASSERT_EQ(pts.count(), static_cast<uint32_t>(ref.count)) << dump(pts);
      for (int32_t i = 0; i < ref.count; ++i) {
        const KrPoint& p = *pts.elementAt(static_cast<uint32_t>(i));
        EXPECT_NEAR(p.x, ref.xy[2 * i], 1) << "point " << i << ": " << dump(pts);
        EXPECT_NEAR(p.y, ref.xy[2 * i + 1], 1) << "point " << i;
      }
    }
    const ShapeGeometryData& g = s->m_geometry;
    uint32_t at = 0, arcs = 0;
    for (uint32_t i = 0; i < g.segments.count() && at < pts.count(); ++i) {
      const GeometrySegment& seg = *g.segments.elementAt(i);
      const bool arc = seg.command == kSegAngleEllipseTo || seg.command == kSegAngleEllipseToCw;
      const uint32_t per = arc || seg.command == kSegCurveTo ? 3 : seg.command == kSegQuadTo ? 2
                           : seg.command == kSegMoveTo || seg.command == kSegLineTo ? 1 : 0;
      if (!arc) {
        at += seg.count * per;
        continue;
      }
      ASSERT_EQ(seg.count, 1u) << "arc records hold one arc each";
      ASSERT_LE(at + 3, pts.count());
      const KrPoint c = *pts.elementAt(at), r = *pts.elementAt(at + 1), ab = *pts.elementAt(at + 2);
      at += 3;
      ++arcs;
      EXPECT_EQ(seg.command, ab.y < ab.x ? kSegAngleEllipseTo : kSegAngleEllipseToCw)
          << "arc " << arcs << " angles " << ab.x << ".." << ab.y;
      const int32_t step = ab.y < ab.x ? -1 : 1;
      for (int32_t a = ab.x; a != ab.y; a += step) {
        const double t = a * 3.14159265358979 / 180.0;
        const double x = c.x + r.x * std::cos(t), y = c.y + r.y * std::sin(t);
        EXPECT_GE(x, kLeft - 2) << "arc " << arcs << " at " << a;
        EXPECT_LE(x, kLeft + ref.w + 2) << "arc " << arcs << " at " << a;
        EXPECT_GE(y, kTop - 2) << "arc " << arcs << " at " << a;
        EXPECT_LE(y, kTop + ref.h + 2) << "arc " << arcs << " at " << a;
      }
    }
    EXPECT_GT(arcs, 0u);
  }
}

// Legacy values (the 21600 space) and the DrawingML values they stand for
// build the same outline.
struct Equivalence {
  int32_t preset;
  int32_t w, h;
  int32_t legacy[4];
  int32_t legacyCount;
  int32_t dml[4];
  int32_t dmlCount;
};

const Equivalence kEquivalences[] = {
    {2, 2880, 2880, {5400}, 1, {25000}, 1},  // round rectangle radius
    {2, 5760, 1440, {5400}, 1, {25000}, 1},
    {5, 5760, 1440, {5400}, 1, {25000}, 1},                 // triangle apex
    {7, 5760, 1440, {5400}, 1, {100000}, 1},                // parallelogram, height share
    {22, 1440, 5760, {5400}, 1, {100000}, 1},               // can, width share
    {15, 5760, 1440, {16200}, 1, {100000}, 1},              // home plate
    {13, 2880, 2880, {16200, 5400}, 2, {50000, 25000}, 2},  // right arrow
    {13, 5760, 1440, {16200, 5400}, 2, {50000, 100000}, 2},
    {66, 2880, 2880, {5400, 5400}, 2, {50000, 25000}, 2},    // left arrow
    {67, 1440, 5760, {16200, 5400}, 2, {50000, 100000}, 2},  // down arrow
    {70, 2880, 2880, {5400, 4320}, 2, {50000, 20000}, 2},    // up-down arrow
    {58, 2880, 2880, {2700}, 1, {37500}, 1},                 // star8 inner radius
    {59, 2880, 2880, {2700}, 1, {37500}, 1},                 // star16
    {92, 2880, 2880, {2700}, 1, {37500}, 1},                 // star24
    {60, 2880, 2880, {2700}, 1, {37500}, 1},                 // star32
    {60, 5760, 1440, {5400}, 1, {25000}, 1},
    {187, 2880, 2880, {8100}, 1, {12500}, 1},                // star4
    {41, 2880, 2880, {-8280, 24300, -1800, 4050}, 4, {18750, -8333, 112500, -38333}, 4},
    {23, 5760, 1440, {2700}, 1, {50000}, 1},                // donut ring
    {53, 2880, 2880, {5400, 2700}, 2, {12500, 50000}, 2},   // ribbon
    {64, 2880, 2880, {2160, 12960}, 2, {10000, 10000}, 2},  // wave
    {96, 2880, 2880, {17162}, 1, {3000}, 1},                // smiley
    {107, 2880, 2880, {5400, 5400, 18900}, 3, {25000, 50000, 12500}, 3},
    {87, 2880, 2880, {1080, 10800}, 2, {5000, 50000}, 2},  // left brace
    // Curved arrows without values: thickness 4200, head width 8600 and
    // head length 5142 (7200, 5142, 7300) of the 21600 space.
    {102, 2880, 2880, {0}, 0, {19444, 39814, 23805}, 3},
    {103, 2880, 2880, {0}, 0, {19444, 39814, 33333}, 3},
    {104, 2880, 2880, {0}, 0, {19444, 39814, 23805}, 3},
    {105, 2880, 2880, {0}, 0, {19444, 39814, 33796}, 3},
    // Across the ends the height (right arrow), along them the width.
    {102, 1440, 2880, {0}, 0, {38888, 79629, 23805}, 3},
    {104, 2880, 1440, {0}, 0, {38888, 79629, 23805}, 3},
    // Values as given, and values held in their ranges (a head from the
    // box's far edge, a base at its edge).
    {102, 2880, 2880, {11000, 20000, 12000, 1000}, 4, {39814, 49074, 44444}, 3},
    {103, 2880, 2880, {30000, 0, 30000, 0}, 4, {0, 0, 100000}, 3},
    // Striped right arrow: head base and shaft edge as the right arrow's.
    {93, 2880, 2880, {16200, 5400}, 2, {50000, 25000}, 2},
    {93, 5760, 1440, {12000, 2000}, 2, {81481, 177777}, 2},
    // Bent arrow: shaft 6358 from its near edge 2900, head base 15100,
    // half head width 6079 and bend 12158 fixed.
    {91, 2880, 2880, {0}, 0, {29435, 28143, 30092, 56287}, 4},
    {91, 2880, 2880, {12000, 4000}, 2, {19249, 28143, 44444, 56287}, 4},
};

TEST_F(PresetOutline, LegacyValuesBuildTheirDrawingMLEquivalent) {
  for (const Equivalence& e : kEquivalences) {
    ShapeHolder legacy(e.preset, false), dml(e.preset, true);
    for (int32_t i = 0; i < e.legacyCount; ++i) legacy->setAdjustValue(i, e.legacy[i]);
    for (int32_t i = 0; i < e.dmlCount; ++i) dml->setAdjustValue(i, e.dml[i]);
    ASSERT_TRUE(buildBox(legacy.shape, e.w, e.h));
    ASSERT_TRUE(buildBox(dml.shape, e.w, e.h));
    ASSERT_EQ(legacy->m_points.count(), dml->m_points.count()) << e.preset;
    for (uint32_t i = 0; i < legacy->m_points.count(); ++i) {
      EXPECT_NEAR(legacy->m_points.elementAt(i)->x, dml->m_points.elementAt(i)->x, 2)
          << "preset " << e.preset << " point " << i << "\n"
          << dump(legacy->m_points) << "\n"
          << dump(dml->m_points);
      EXPECT_NEAR(legacy->m_points.elementAt(i)->y, dml->m_points.elementAt(i)->y, 2)
          << "preset " << e.preset << " point " << i;
    }
  }
}

// A legacy action button is bevelled: the square, then its top, right,
// bottom and left faces down to the square inset by a1 of the shorter
// side's 21600 (1400 by default), lit 2, 4, 3 and 1, then the DrawingML
// symbol. The DrawingML button has no bevel.
TEST_F(PresetOutline, LegacyActionButtonsAreBevelled) {
  struct Case {
    int32_t preset;
    int32_t a1;  // -1: not given
    int32_t inset;
  } cases[] = {{189, -1, 1400 * 2160 / 21600}, {190, 2160, 216}, {190, 0, 140}, {193, 0, 0}, {200, -1, 140}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    ShapeHolder legacy(c.preset, false), dml(c.preset, true);
    if (c.a1 >= 0) legacy->setAdjustValue(0, c.a1);
    ASSERT_TRUE(buildBox(legacy.shape, 4320, 2160));
    ASSERT_TRUE(buildBox(dml.shape, 4320, 2160));
    const uint32_t faces = c.inset > 0 ? 20 : 0;
    ASSERT_EQ(legacy->m_points.count(), dml->m_points.count() + faces) << dump(legacy->m_points);
    if (faces == 0) continue;
    // The top face: the outer top edge and the inset one.
    const KrTypedArray<KrPoint>& p = legacy->m_points;
    EXPECT_EQ(p.elementAt(4)->x, kLeft);
    EXPECT_EQ(p.elementAt(4)->y, kTop);
    EXPECT_NEAR(p.elementAt(6)->x, kLeft + 4320 - c.inset, 1);
    EXPECT_NEAR(p.elementAt(6)->y, kTop + c.inset, 1);
    EXPECT_NEAR(p.elementAt(7)->x, kLeft + c.inset, 1);
    // The symbol follows unchanged.
    for (uint32_t i = 0; i < dml->m_points.count(); ++i) {
      EXPECT_EQ(p.elementAt(i + 20)->x, dml->m_points.elementAt(i)->x) << i;
      EXPECT_EQ(p.elementAt(i + 20)->y, dml->m_points.elementAt(i)->y) << i;
    }
    const KrTypedArray<int32_t>& codes = legacy->m_geometry.items;
    ASSERT_GE(codes.count(), 5u);
    const int32_t lit[5] = {0, 2, 4, 3, 1};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(*codes.elementAt(i), lit[i]) << i;
  }
}

// A path with a coordinate space of its own is drawn in that space and then
// stretched to the box: on a box four times wider (or taller) than square,
// every point and radius of such a path is the square box's stretched and
// every arc keeps its angles. The cloud's arcs come out of their lobes
// otherwise (its outline no longer closes and the creases stand outside it).
TEST_F(PresetOutline, PathsWithTheirOwnSpaceStretchToTheBox) {
  const int32_t side = 2880;
  const struct {
    int32_t w, h;
  } boxes[] = {{4 * side, side}, {side, 4 * side}};
  for (const OwnSpacePreset& own : kOwnSpacePresets) {
    ShapeHolder square(own.preset);
    ASSERT_TRUE(buildBox(square.shape, side, side)) << own.preset;
    for (const auto& box : boxes) {
      SCOPED_TRACE("preset " + std::to_string(own.preset) + " box " + std::to_string(box.w) +
                   "x" + std::to_string(box.h));
      ShapeHolder stretched(own.preset);
      ASSERT_TRUE(buildBox(stretched.shape, box.w, box.h));
      const KrTypedArray<KrPoint>& a = square->m_points;
      const KrTypedArray<KrPoint>& b = stretched->m_points;
      ASSERT_EQ(a.count(), b.count());
      const ShapeGeometryData& g = stretched->m_geometry;
      uint32_t path = 0, at = 0, compared = 0;
      for (uint32_t i = 0; i < g.segments.count() && at < b.count(); ++i) {
        const GeometrySegment& seg = *g.segments.elementAt(i);
        const bool arc = seg.command == kSegAngleEllipseTo || seg.command == kSegAngleEllipseToCw;
        if (seg.command == kSegEnd) ++path;
        const uint32_t per = arc ? 3 : seg.command == kSegCurveTo ? 3 : seg.command == kSegQuadTo ? 2
                             : seg.command == kSegMoveTo || seg.command == kSegLineTo ? 1 : 0;
        ASSERT_TRUE(per != 0 || seg.command >= kSegClose) << "command " << seg.command;
        const bool own_space = path < 32 && (own.paths >> path & 1) != 0;
        for (uint32_t n = 0; n < seg.count * per && at < b.count(); ++n, ++at) {
          if (!own_space) continue;
          const KrPoint& p = *a.elementAt(at);
          const KrPoint& q = *b.elementAt(at);
          ++compared;
          const uint32_t k = arc ? n % 3 : 0;  // centre, radii, angles
          if (k == 2) {
            EXPECT_EQ(q.x, p.x) << "point " << at;
            EXPECT_EQ(q.y, p.y) << "point " << at;
            continue;
          }
          const int32_t left = k == 0 ? kLeft : 0, top = k == 0 ? kTop : 0;
          EXPECT_NEAR(q.x - left, (p.x - left) * static_cast<double>(box.w) / side, 6)
              << "point " << at;
          EXPECT_NEAR(q.y - top, (p.y - top) * static_cast<double>(box.h) / side, 6)
              << "point " << at;
        }
      }
      EXPECT_EQ(at, b.count());
      EXPECT_GT(compared, 4u);
    }
  }
}

TEST_F(PresetOutline, LegacyDefaultsDifferFromDrawingMLDefaultsWhereTheCatalogueSaysSo) {
  // The legacy right arrow's head starts at three quarters of the width.
  ShapeHolder legacy(13, false);
  ASSERT_TRUE(buildBox(legacy.shape, 2880, 2880));
  ShapeHolder dml(13, true);
  dml->setAdjustValue(0, 50000);
  dml->setAdjustValue(1, 25000);
  ASSERT_TRUE(buildBox(dml.shape, 2880, 2880));
  EXPECT_EQ(dump(legacy->m_points), dump(dml->m_points));
}

// The figures of a built geometry that draw an outline: those with a
// move-to and no "not outlined" record.
int32_t outlinedFigures(const KrShape* shape) {
  int32_t outlined = 0;
  bool moves = false, noLine = false;
  const KrTypedArray<GeometrySegment>& segs = shape->m_geometry.segments;
  for (uint32_t i = 0; i < segs.count(); ++i) {
    const uint16_t c = segs.elementAt(i)->command;
    if (c == kSegMoveTo) moves = true;
    if (c == kSegNoLine) noLine = true;
    if (c == kSegEnd) {
      if (moves && !noLine) ++outlined;
      moves = noLine = false;
    }
  }
  return outlined + (moves && !noLine ? 1 : 0);
}

// Ribbons whose fold has no depth (a DrawingML fold of 0, or an ellipse
// ribbon's fold not above its third value) are drawn without outline; the
// fill stays.
TEST_F(PresetOutline, RibbonsWithoutFoldDepthHaveNoOutline) {
  struct Case {
    int32_t preset;
    bool ooxml;
    struct {
      int32_t index;  // -1: none
      int32_t value;
    } given[2];
    bool outlined;
  } const cases[] = {
      {53, true, {{0, 0}, {-1, 0}}, false},
      {53, true, {{0, 1}, {-1, 0}}, true},
      {53, true, {{-1, 0}, {-1, 0}}, true},
      {53, false, {{0, 0}, {-1, 0}}, true},
      {54, true, {{0, 0}, {1, 60000}}, false},
      {54, true, {{0, 1}, {-1, 0}}, true},
      {107, true, {{0, 12500}, {2, 12500}}, false},
      {107, true, {{0, 25000}, {2, 12500}}, true},
      {107, true, {{0, 0}, {-1, 0}}, false},
      {107, true, {{-1, 0}, {-1, 0}}, true},
      {107, true, {{0, 100000}, {2, 12500}}, false},
      {107, false, {{0, 100000}, {-1, 0}}, false},
      {107, false, {{0, 5400}, {2, 18900}}, true},
      {108, true, {{0, 20000}, {2, 30000}}, false},
      {108, true, {{0, 30000}, {2, 20000}}, true},
  };
  for (const Case& c : cases) {
    ShapeHolder s(c.preset, c.ooxml);
    for (const auto& g : c.given) {
      if (g.index >= 0) s->setAdjustValue(g.index, g.value);
    }
    ASSERT_TRUE(buildBox(s.shape, 4320, 2160)) << c.preset;
    EXPECT_EQ(outlinedFigures(s.shape) > 0, c.outlined)
        << "preset " << c.preset << " ooxml " << c.ooxml << " a1 " << c.given[0].value;
    // The filled figures are still there.
    EXPECT_GE(s->m_geometry.segments.count(), 20u) << c.preset;
  }
}

// The DrawingML four-point star without a value has narrower arms than its
// definition's default: inner points at 1749 of 10800.
TEST_F(PresetOutline, FourPointStarDefault) {
  auto points = [](bool given, int32_t value) {
    ShapeHolder s(187, true);
    if (given) s->setAdjustValue(0, value);
    EXPECT_TRUE(buildBox(s.shape, 2160, 2160));
    return dump(s->m_points);
  };
  EXPECT_EQ(points(false, 0), points(true, 8097));
  EXPECT_NE(points(false, 0), points(true, 12500));
  EXPECT_EQ(points(true, 0), points(true, 0));
}

// The DrawingML no-smoking sign: a ring of 0 (or none given) is read as the
// legacy value, whose default is 2700 of 21600; a ring leaving a hole of less
// than a tenth of its radius is a filled disc.
TEST_F(PresetOutline, NoSmokingRingByItsValue) {
  auto build = [](int32_t preset, bool ooxml, int32_t value, bool given, int32_t w, int32_t h) {
    ShapeHolder s(preset, ooxml);
    if (given) s->setAdjustValue(0, value);
    EXPECT_TRUE(buildBox(s.shape, w, h));
    return dump(s->m_points);
  };
  struct Case {
    int32_t value;
    bool given;
    bool disc;
    int32_t sameAs;  // -1: none; else the DrawingML value giving the same ring
  } const cases[] = {
      {0, false, false, 12500}, {0, true, false, -1},   {45000, true, false, -1},
      {45458, true, false, -1}, {45459, true, true, -1}, {50000, true, true, -1},
      {90000, true, true, -1},  {12500, true, false, -1},
  };
  // On the wide box the shorter extent is 10800: 45462 still leaves
  // 5400 / 4909, 45463 gives 5400 / 4910.
  const Case wide[] = {{45462, true, false, -1}, {45463, true, true, -1}};
  for (const auto& box : {std::pair<int32_t, int32_t>{2160, 2160}, {4320, 2160}}) {
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (box.first != box.second) {
      all.erase(all.begin() + 3, all.begin() + 5);
      all.insert(all.end(), std::begin(wide), std::end(wide));
    }
    for (const Case& c : all) {
      ShapeHolder s(57, true);
      if (c.given) s->setAdjustValue(0, c.value);
      ASSERT_TRUE(buildBox(s.shape, box.first, box.second));
      // The ellipse table has 13 vertices, the ring 21.
      EXPECT_EQ(s->m_geometry.vertices.count(), c.disc ? 13u : 21u) << c.value << " " << box.first;
      if (c.sameAs >= 0) {
        EXPECT_EQ(dump(s->m_points), build(57, true, c.sameAs, true, box.first, box.second)) << c.value;
      }
    }
  }
  // A legacy value of 0 and the legacy default are kept as they are.
  EXPECT_EQ(build(57, false, 0, false, 2160, 2160), build(57, true, 12500, true, 2160, 2160));
  EXPECT_EQ(build(57, false, 0, true, 2160, 2160), build(57, true, 0, true, 2160, 2160));
}

TEST_F(PresetEngine, ConstantPolygonsAndNumbersWithoutGeometry) {
  ShapeHolder ellipse(3);
  ASSERT_TRUE(buildBox(ellipse.shape, 2160, 2160));
  EXPECT_EQ(dump(ellipse->m_points), "(100,200) (2259,200) (2259,2359) (100,2359) (100,200) ");
  EXPECT_EQ(ellipse->m_geometry.segments.count(), 0u);
  for (int32_t n :
       {0, 100, 136, 175, 203, 209, 212, 299, 328, 330, 339, 400, 402, 900, 901, 902, 903, -1}) {
    ShapeHolder s(n);
    EXPECT_FALSE(buildBox(s.shape, 1000, 1000)) << n;
    EXPECT_EQ(s->m_points.count(), 0u) << n;
  }
  // 14 has no case of its own and builds as the right arrow.
  ShapeHolder a14(14), a13(13);
  buildBox(a14.shape, 3000, 1000);
  buildBox(a13.shape, 3000, 1000);
  EXPECT_EQ(dump(a14->m_points), dump(a13->m_points));
  // The legacy five-point star is the constant polygon.
  ShapeHolder star(12, false);
  buildBox(star.shape, 21600, 21600);
  EXPECT_EQ(star->m_points.count(), 11u);
  EXPECT_NEAR(star->m_points.elementAt(1)->x, kLeft + 8278, 1);
  EXPECT_NEAR(star->m_points.elementAt(1)->y, kTop + 8256, 1);
}

TEST_F(PresetEngine, LegacyArcAndMarkers) {
  // The legacy arc without values: 270 to 0 degrees about the bottom-left
  // corner with radius 21600, as a pie without outline and an arc without fill.
  ShapeHolder arc(19, false);
  ASSERT_TRUE(buildBox(arc.shape, 21600, 21600));
  ASSERT_EQ(arc->m_points.count(), 7u);
  EXPECT_NEAR(arc->m_points.elementAt(0)->x, kLeft, 1);
  EXPECT_NEAR(arc->m_points.elementAt(0)->y, kTop + 21600, 1);
  EXPECT_EQ(arc->m_points.elementAt(2)->x, 270);
  EXPECT_EQ(arc->m_points.elementAt(2)->y, 0);
  ShapeHolder given(19, false);
  given->setAdjustValue(0, 5898240);  // 90 degrees in 16.16
  buildBox(given.shape, 21600, 21600);
  EXPECT_EQ(given->m_points.elementAt(2)->x, 90);
  EXPECT_EQ(arc->m_geometry.segments.elementAt(1)->command, kSegNoLine);

  struct Marker {
    int8_t kind;
    uint32_t vertices;
  } markers[] = {{0, 3}, {3, 5}, {4, 16}, {5, 5}, {6, 4}, {7, 7}, {8, 18}, {9, 5}, {42, 3}};
  for (const Marker& m : markers) {
    ShapeHolder s(210);
    s->m_bPropFlag = m.kind;
    ASSERT_TRUE(buildBox(s.shape, 1000, 1000)) << int(m.kind);
    EXPECT_EQ(s->m_points.count(), m.vertices) << int(m.kind);
  }
  // The seals' DrawingML variant carries flag 1.
  ShapeHolder seal(58, true);
  buildBox(seal.shape, 1000, 1000);
  EXPECT_EQ(seal->m_geometry.flags & kGeometryStarVariant, kGeometryStarVariant);
}

// The MS-ODRAW trapezoid is narrow at its bottom, its bottom corners inset
// by a1 of the 21600 space; the DrawingML trapezoid of the same number is
// narrow at its top (binary drawings showed theirs upside down).
TEST_F(PresetEngine, TheLegacyTrapezoidStandsOnItsNarrowSide) {
  const struct {
    bool ooxml;
    int32_t a1;                     // -1: not given
    int32_t topInset, bottomInset;  // of a 2160-wide box
  } kCases[] = {{false, -1, 0, 540},      {false, 2160, 0, 216},    {false, 0, 0, 0},
                {false, INT32_MIN, 0, 0}, {false, INT32_MAX, 0, 0}, {true, -1, 540, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.ooxml) + " " + std::to_string(c.a1));
    ShapeHolder s(8, c.ooxml);
    if (c.a1 != -1) s->setAdjustValue(0, c.a1);
    ASSERT_TRUE(buildBox(s.shape, 2160, 2160));
    int32_t topLeft = kLeft + 2160, bottomLeft = kLeft + 2160, topRight = kLeft,
            bottomRight = kLeft;
    for (uint32_t i = 0; i < s->m_points.count(); ++i) {
      const KrPoint& p = *s->m_points.elementAt(i);
      if (std::abs(p.y - kTop) <= 1)
        topLeft = std::min(topLeft, p.x), topRight = std::max(topRight, p.x);
      if (std::abs(p.y - (kTop + 2160)) <= 1)
        bottomLeft = std::min(bottomLeft, p.x), bottomRight = std::max(bottomRight, p.x);
    }
    EXPECT_NEAR(topLeft - kLeft, c.topInset, 2) << dump(s->m_points);
    EXPECT_NEAR(kLeft + 2160 - topRight, c.topInset, 2) << dump(s->m_points);
    EXPECT_NEAR(bottomLeft - kLeft, c.bottomInset, 2) << dump(s->m_points);
    EXPECT_NEAR(kLeft + 2160 - bottomRight, c.bottomInset, 2) << dump(s->m_points);
  }
}

TEST_F(PresetEngine, SupportedNumbers) {
  for (int32_t n : {1, 99, 101, 135, 176, 202, 210, 211, 300, 327, 331, 338, 401})
    EXPECT_TRUE(IsSupportedPresetNumber(n)) << n;
  for (int32_t n : {0, 100, 136, 175, 203, 209, 212, 299, 328, 330, 339, 400, 402, 901, 902})
    EXPECT_FALSE(IsSupportedPresetNumber(n)) << n;
}

TEST_F(PresetEngine, DecodeOperands) {
  struct Case {
    uint32_t encoded;
    uint16_t kind;
    uint32_t value;
  } cases[] = {{0xFFFFFFFFu, 0, 0xFFFFFFFFu},
               {0x8000FFFFu, 1, 65535},
               {0xC0000002u, 4, 2},
               {0xA0000168u, 6, 360},
               {0x40002A30u, 3, 10800},
               {0x20000168u, 5, 360},
               {21600, 0, 21600}};
  for (const Case& c : cases) {
    GeometryOperand op;
    DecodeGeometryOperand(&op, c.encoded);
    EXPECT_EQ(op.kind, c.kind) << std::hex << c.encoded;
    EXPECT_EQ(op.value, c.value) << std::hex << c.encoded;
  }
}

TEST_F(PresetEngine, MergeCurveSegments) {
  KrTypedArray<GeometrySegment> src, dst;
  for (GeometrySegment s :
       {GeometrySegment{2, 1, 0}, GeometrySegment{0, 0, 0}, GeometrySegment{2, 2, 0},
        GeometrySegment{1, 1, 0}, GeometrySegment{2, 1, 0}})
    src.append(s);
  MergeCurveSegments(src, &dst);
  ASSERT_EQ(dst.count(), 3u);
  EXPECT_EQ(dst.elementAt(0)->command, 2);
  EXPECT_EQ(dst.elementAt(0)->count, 3);
  EXPECT_EQ(dst.elementAt(1)->command, 1);
  EXPECT_EQ(dst.elementAt(2)->count, 1);
}

TEST_F(PresetEngine, StretchLimitsScaleTheLongerAxisLikeTheShorter) {
  ShapeHolder s(1);
  ShapeGeometryContext ctx(s.shape, KrRect(0, 0, 2000, 1000));
  ctx.geometry = s->geometry();
  ComputeGeometryScale(&ctx);
  double plain = ctx.geometry->sizeX;
  ctx.geometry->ref5 = 10800;
  ComputeGeometryScale(&ctx);
  EXPECT_DOUBLE_EQ(ctx.geometry->scaleX, 2.0);
  EXPECT_DOUBLE_EQ(ctx.geometry->sizeX, plain / 2);
  ShapeGeometryContext tall(s.shape, KrRect(0, 0, 1000, 2000));
  tall.geometry = s->geometry();
  ComputeGeometryScale(&tall);
  EXPECT_DOUBLE_EQ(tall.geometry->scaleX, 1.0);
  // A box or a space without extent gives size factor 0.
  ShapeGeometryContext flat(s.shape, KrRect(0, 0, 0, 1000));
  flat.geometry = s->geometry();
  ComputeGeometryScale(&flat);
  EXPECT_EQ(flat.geometry->sizeX, 0.0);
  EXPECT_EQ(flat.geometry->scaleY, 1.0);
}

TEST_F(PresetEngine, CorrectArcAngles) {
  float a = 90, b = 180;
  CorrectArcAngles(0, 0, 21600, 21600, 2000, 1000, &a, &b);
  EXPECT_EQ(a, 90);
  EXPECT_EQ(b, 180);
  float c = 45, d = 90;
  CorrectArcAngles(0, 0, 21600, 21600, 2000, 1000, &c, &d);
  EXPECT_NE(c, 45);
  EXPECT_EQ(d, 90);
  float e = 45, f = 30;
  CorrectArcAngles(0, 0, 21600, 21600, 0, 1000, &e, &f);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(f, 0);
}

TEST_F(PresetNames, LookupByName) {
  struct Case {
    const char* name;
    int32_t number;
  } cases[] = {{"rect", 1},
               {"roundRect", 2},
               {"ellipse", 3},
               {"rightArrow", 13},
               {"chartX", 1},
               {"chartPlus", 1},
               {"lineInv", 20},
               {"squareTabs", -1},
               {"cornerTabs", -1},
               {"plaqueTabs", -1},
               {"leftRightCircularArrow", -1},
               {"star5", 12},
               {"textPlain", 136},
               {"noSuchShape", 1},
               {"", 1},
               {"flowChartOfflineStorage", 129},
               {"pieWedge", 336},
               {"gear9", 332}};
  for (const Case& c : cases) EXPECT_EQ(PresetNumberFromName(c.name), c.number) << c.name;
  EXPECT_EQ(kPresetNameCount, 228);
  for (int32_t i = 1; i < kPresetNameCount; ++i)
    EXPECT_LT(std::strcmp(kPresetNames[i - 1].name, kPresetNames[i].name), 0);
}

// Adjust guides of an avLst go to the slot their name gives; a name that
// gives none takes the first free slot; a formula that is no value is left.
TEST_F(PresetNames, AdjustGuidesTakeTheSlotsTheirNamesGive) {
  struct Case {
    const char* name;
    int32_t slot;
  } slots[] = {{"adj", 0}, {"adj1", 0}, {"adj2", 1}, {"adj8", 7}, {"adj9", -1},
               {"adj10", -1}, {"adjX", -1}, {"ad", -1}, {"", -1}, {nullptr, -1}};
  for (const Case& c : slots) EXPECT_EQ(PresetAdjustSlot(c.name), c.slot) << (c.name ? c.name : "null");

  ShapeAdjustValues block{};
  EXPECT_TRUE(PresetTakeAdjustGuide("adj3", "val 7", &block));
  EXPECT_TRUE(PresetTakeAdjustGuide("other", "val -5", &block));      // first free: slot 0
  EXPECT_TRUE(PresetTakeAdjustGuide("adj2", "val 99999999999", &block));  // held to 32 bits
  EXPECT_FALSE(PresetTakeAdjustGuide("adj4", "*/ w 1 2", &block));
  EXPECT_FALSE(PresetTakeAdjustGuide("adj4", nullptr, &block));
  const int32_t want[8] = {-5, 0x7FFFFFFF, 7, 0, 0, 0, 0, 0};
  const uint8_t given[8] = {1, 1, 1, 0, 0, 0, 0, 0};
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(block.given[i], given[i]) << i;
    if (given[i] != 0) EXPECT_EQ(block.value[i], want[i]) << i;
  }
  // Once every slot is given, a nameless guide has nowhere to go.
  for (int32_t i = 0; i < 8; ++i) block.given[i] = 1;
  EXPECT_FALSE(PresetTakeAdjustGuide("x", "val 1", &block));
}

// ---- guide formulas ----

struct GuideFixture {
  ShapeHolder shape{1};
  ShapeGeometryContext ctx{shape.shape, KrRect(0, 0, 1000, 1000)};
  GuideFixture() { ctx.geometry = shape->geometry(); }
  void add(uint16_t word, int16_t a, int16_t b, int16_t c) {
    ctx.geometry->guides.append(GeometryGuide{word, a, b, c});
  }
};

TEST_F(GuideFormulas, OperationsAndReferences) {
  struct Case {
    uint16_t word;
    int16_t a, b, c;
    double expected;
  } cases[] = {
      {0, 5, 7, 2, 10},
      {1, 6, 7, 0, 42},
      {1, 6, 7, 1, 42},
      {1, 6, 7, 3, 14},
      {2, 4, 8, 0, 6},
      {3, -9, 0, 0, 9},
      {4, 3, 5, 0, 3},
      {5, 3, 5, 0, 5},
      {6, 1, 7, 9, 7},
      {6, 0, 7, 9, 9},
      {7, 3, 4, 0, 5},
      {13, 16, 0, 0, 4},
      {17, 3, 5, 2, 4},
      {20, 2, 5, 9, 5},
      {20, 9, 5, 3, 9},
      {20, 2, 12, 9, 9},
      {23, 1, 2, 1, 65537},
      {99, 1, 2, 3, 0},
      {0x2000 | 0, 11, 0, 0, 21600},
      {0x6000 | 0, 327, 322, 0, 21600 + 77},
  };
  for (const Case& c : cases) {
    GuideFixture f;
    f.ctx.adjust[0] = 77;
    GeometryGuide g{c.word, c.a, c.b, c.c};
    EXPECT_DOUBLE_EQ(evaluateFormula(&f.ctx, g), c.expected) << "op " << (c.word & 0xFF);
  }
}

TEST_F(GuideFormulas, CyclesAndDeepChainsGiveZeroInBoundedTime) {
  GuideFixture f;
  // g0 = g1 + 1, g1 = g0 + 1: a cycle.
  f.add(0x2000, 0x401, 1, 0);
  f.add(0x2000, 0x400, 1, 0);
  // g2 refers to itself.
  f.add(0x2000, 0x402, 0, 0);
  EXPECT_TRUE(std::isfinite(guideValue(&f.ctx, 0)));
  EXPECT_EQ(guideValue(&f.ctx, 2), 0.0);
  // Indexes past the list give 0.
  EXPECT_EQ(guideValue(&f.ctx, 3), 0.0);
  EXPECT_EQ(guideValue(&f.ctx, 0xFFFF), 0.0);
}

TEST_F(GuideFormulas, ZeroValuedChainsAreComputedOnce) {
  // Each guide refers twice to the one before; every value is 0. Without a
  // computed flag this takes 2^600 evaluations.
  GuideFixture f;
  f.add(0, 0, 0, 0);
  for (int i = 1; i < 600; ++i) {
    int16_t prev = static_cast<int16_t>(0x400 + ((i - 1) & 0x3FF));
    f.add(0x6000, prev, prev, 0);
  }
  EXPECT_EQ(guideValue(&f.ctx, 599), 0.0);
}

TEST_F(GuideFormulas, DepthIsCapped) {
  GuideFixture f;
  f.add(0, 1, 0, 0);
  for (int i = 1; i < 1000; ++i)
    f.add(0x2000, static_cast<int16_t>(0x400 + ((i - 1) & 0x3FF)), 1, 0);
  // Guide 900 lies more than 256 references deep: the chain is cut and the
  // value stays finite.
  double v = guideValue(&f.ctx, 900);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_LT(v, 300);
}

TEST_F(GuideFormulas, NonFiniteResultsBecomeZero) {
  GuideFixture f;
  f.add(13, -4, 0, 0);             // sqrt(-4)
  f.add(0x8000 | 1, 1, 1, 0x402);  // 1 / g2
  f.add(0, 0, 0, 0);               // g2 = 0
  EXPECT_EQ(guideValue(&f.ctx, 0), 0.0);
  EXPECT_EQ(guideValue(&f.ctx, 1), 0.0);
}

// ---- custom geometry from files ----

KrTypedArray<GeometryVertex>* vertexList(uint32_t n, uint16_t kind, uint32_t value) {
  auto* v = new KrTypedArray<GeometryVertex>();
  v->resize(n * static_cast<uint32_t>(sizeof(GeometryVertex)));
  for (uint32_t i = 0; i < n; ++i) *v->elementAt(i) = GeometryVertex{{kind, value}, {kind, value}};
  return v;
}

TEST_F(CustomGeometry, HostileListsGiveBoundedPartialOutlines) {
  {
    // A million vertices: the list is capped.
    ShapeHolder s(0);
    s->addCustomProp(3, vertexList(1000000, 0, 10800));
    ASSERT_TRUE(buildBox(s.shape, 1000, 1000));
    EXPECT_EQ(s->m_points.count(), kGeometryMaxListEntries);
  }
  {
    // Vertices naming guides that do not exist land on the origin.
    ShapeHolder s(0);
    s->addCustomProp(3, vertexList(4, 1, 5000));
    ASSERT_TRUE(buildBox(s.shape, 1000, 1000));
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(s->m_points.elementAt(i)->x, kLeft);
  }
  {
    // A cyclic guide table and a zero coordinate space.
    ShapeHolder s(0);
    auto* g = new KrTypedArray<GeometryGuide>();
    g->append(GeometryGuide{0x2000 | 1, 0x400, 2, 1});
    s->addCustomProp(2, g);
    s->addCustomProp(3, vertexList(3, 1, 0));
    auto* rect = static_cast<int32_t*>(KrMalloc(16));
    rect[0] = rect[1] = 5;
    rect[2] = rect[3] = 5;
    s->addCustomProp(1, rect);
    ASSERT_TRUE(buildBox(s.shape, 1000, 1000));
    EXPECT_EQ(s->m_points.elementAt(0)->x, kLeft);
  }
  {
    // Segments and a custom list with preset 1: the rectangle polygon
    // replaces the vertices, the custom segments stay.
    ShapeHolder s(1);
    auto* seg = new KrTypedArray<GeometrySegment>();
    seg->append(GeometrySegment{4, 1, 0});
    seg->append(GeometrySegment{1, 3, 0});
    s->addCustomProp(4, seg);
    s->addCustomProp(3, vertexList(2, 0, 7));
    ASSERT_TRUE(buildBox(s.shape, 1000, 1000));
    EXPECT_EQ(s->m_points.count(), 5u);
    EXPECT_EQ(s->m_geometry.segments.count(), 2u);
  }
}

TEST_F(CustomGeometry, ExtremeBoxesAndValuesStayDefined) {
  const KrRect boxes[] = {KrRect(-2000000000, -2000000000, 2000000000, 2000000000),
                          KrRect(5, 5, 5, 5), KrRect(0, 0, 1, 1000000), KrRect(10, 10, -10, -10)};
  const int32_t values[] = {INT32_MIN, INT32_MAX, 0, -1};
  for (int32_t t = 0; t < kPresetNameCount; ++t) {
    int32_t n = static_cast<int32_t>(kPresetNames[t].number);
    for (bool ooxml : {false, true}) {
      for (int32_t v : values) {
        ShapeHolder s(n, ooxml);
        for (int32_t i = 0; i < 10; ++i) s->setAdjustValue(i, v);
        for (const KrRect& b : boxes) ShapeBuildOutline(s.shape, b);
      }
    }
  }
  SUCCEED();
}

TEST_F(CustomGeometry, FreeFormShapesAreSmoothed) {
  ShapeHolder s(901);
  auto* v = new KrTypedArray<GeometryVertex>();
  auto* seg = new KrTypedArray<GeometrySegment>();
  const int32_t xy[] = {0, 0, 600, 0, 600, 600, 0, 600, 0, 1200};
  for (int i = 0; i < 5; ++i) {
    v->append(GeometryVertex{{0, static_cast<uint32_t>(xy[2 * i])},
                             {0, static_cast<uint32_t>(xy[2 * i + 1])}});
    seg->append(GeometrySegment{static_cast<uint16_t>(i == 0 ? 4 : 2), 1, 0});
  }
  s->addCustomProp(3, v);
  s->addCustomProp(4, seg);
  ShapeGeometryContext ctx(s.shape, KrRect(0, 0, 1000, 1000));
  ctx.geometry = s->geometry();
  BuildPresetGeometry(&ctx);
  const int32_t expected[] = {0,   0,   250, -50, 500, -100, 600, 0,    700, 100, 700, 500, 600,
                              600, 500, 700, 100, 500, 0,    600, -100, 700, -50, 950, 0,   1200};
  ASSERT_EQ(ctx.geometry->vertices.count(), 13u);
  for (uint32_t i = 0; i < 13; ++i) {
    EXPECT_EQ(static_cast<int32_t>(ctx.geometry->vertices.elementAt(i)->x.value), expected[2 * i])
        << i;
    EXPECT_EQ(static_cast<int32_t>(ctx.geometry->vertices.elementAt(i)->y.value),
              expected[2 * i + 1])
        << i;
  }
}

TEST_F(Smoothing, ClosedFigureAndShortLists) {
  KrTypedArray<GeometryVertex> v, out;
  KrTypedArray<GeometrySegment> seg, outSeg;
  const int32_t xy[] = {0, 0, 600, 0, 600, 600, 0, 600, 0, 0};
  for (int i = 0; i < 5; ++i) {
    v.append(GeometryVertex{{0, static_cast<uint32_t>(xy[2 * i])},
                            {0, static_cast<uint32_t>(xy[2 * i + 1])}});
    seg.append(GeometrySegment{static_cast<uint16_t>(i == 0 ? 4 : 2), 1, 0});
  }
  SmoothPolyline(v, seg, &out, &outSeg);
  const int32_t expected[] = {0,   0,   100, -100, 350, -50, 600, 0,    850, 50,   700, 500, 600,
                              600, 500, 700, 100,  700, 0,   600, -100, 500, -100, 100, 0,   0};
  ASSERT_EQ(out.count(), 13u);
  for (uint32_t i = 0; i < 13; ++i) {
    EXPECT_EQ(static_cast<int32_t>(out.elementAt(i)->x.value), expected[2 * i]) << i;
    EXPECT_EQ(static_cast<int32_t>(out.elementAt(i)->y.value), expected[2 * i + 1]) << i;
  }
  // Two points give the straight curve p0, p0, p1, p1; missing segment
  // records count as straight.
  KrTypedArray<GeometryVertex> two, twoOut;
  KrTypedArray<GeometrySegment> none, noneOut;
  two.append(GeometryVertex{{0, 1}, {0, 2}});
  two.append(GeometryVertex{{0, 3}, {0, 4}});
  SmoothPolyline(two, none, &twoOut, &noneOut);
  ASSERT_EQ(twoOut.count(), 4u);
  EXPECT_EQ(twoOut.elementAt(1)->x.value, 1u);
  EXPECT_EQ(twoOut.elementAt(2)->x.value, 3u);
}

// A straight span keeps its end vertices whole (kinds included) as its
// control points; the curved span after it takes its first control point
// halfway to its second; every line-to becomes a curve-to, counts kept.
TEST_F(Smoothing, AStraightSpanThenCurvedOnes) {
  KrTypedArray<GeometryVertex> v, out;
  KrTypedArray<GeometrySegment> seg, outSeg;
  const int32_t xy[] = {0, 0, 600, 0, 600, 600, 0, 600};
  const uint16_t commands[] = {4, 1, 2, 2};
  for (int i = 0; i < 4; ++i) {
    v.append(GeometryVertex{{static_cast<uint16_t>(i == 1 ? 3 : 0), static_cast<uint32_t>(xy[2 * i])},
                            {0, static_cast<uint32_t>(xy[2 * i + 1])}});
    seg.append(GeometrySegment{commands[i], static_cast<uint16_t>(i + 1), 0});
  }
  SmoothPolyline(v, seg, &out, &outSeg);
  const int32_t expected[] = {0, 0, 0, 0, 600, 0, 600, 0, 650, 250, 700, 500, 600, 600, 500, 700, 250, 650, 0, 600};
  ASSERT_EQ(out.count(), 10u);
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(static_cast<int32_t>(out.elementAt(i)->x.value), expected[2 * i]) << i;
    EXPECT_EQ(static_cast<int32_t>(out.elementAt(i)->y.value), expected[2 * i + 1]) << i;
  }
  EXPECT_EQ(out.elementAt(2)->x.kind, 3) << "the straight span's vertex is copied whole";
  EXPECT_EQ(out.elementAt(4)->x.kind, 0) << "control points are constants";
  ASSERT_EQ(outSeg.count(), 4u);
  const uint16_t want[] = {4, 2, 2, 2};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(outSeg.elementAt(i)->command, want[i]) << i;
    EXPECT_EQ(outSeg.elementAt(i)->count, i + 1) << i;
  }
}

TEST_F(PresetTables, GuideReferencesStayInsideTheirTables) {
  for (int32_t t = 0; t < kPresetTableCount; ++t) {
    const PresetTable& p = kPresetTables[t];
    for (uint32_t i = 0; i < p.guideCount; ++i) {
      const PresetGuideRecord& g = p.guides[i];
      const uint16_t params[3] = {g.p1, g.p2, g.p3};
      for (int k = 0; k < 3; ++k) {
        if ((g.word0 & (0x2000 << k)) && (params[k] & 0x400)) {
          // Formulas refer only to guides defined before them.
          EXPECT_LT(params[k] & 0x3FFu, i) << p.name << " guide " << i;
        }
      }
    }
    for (uint32_t i = 0; i < p.vertexCount; ++i) {
      for (uint32_t op : {p.vertices[i].x, p.vertices[i].y}) {
        if ((op >> 16) == 0x8000 || (op >> 16) == 0xC000 || (op >> 16) == 0xA000) {
          EXPECT_LT(op & 0xFFFFu, p.guideCount) << p.name;
        }
      }
    }
  }
}

// A custom geometry's text rectangle (a:rect): own side names are the
// box's edges, numbers are EMU, other names what the guides give; a
// rectangle whose edges cross leaves the text the whole box.
TEST(CustomTextRect, EdgesByNameNumberOrGuide) {
  const auto guides = [](const void*, const char* name, double* value) {
    if (std::strcmp(name, "il") == 0) {
      *value = 250;
      return true;
    }
    return false;
  };
  struct Case {
    const char* l;
    const char* t;
    const char* r;
    const char* b;
    bool given;
    double edges[4];
  } cases[] = {
      {"l", "t", "r", "b", true, {0, 0, 1000, 500}},
      {"100", "50", "900", "450", true, {100, 50, 900, 450}},
      {"il", "t", "r", "b", true, {250, 0, 1000, 500}},
      {"unknown", "t", "r", "b", true, {0, 0, 1000, 500}},
      {"l", "t", "r", "-5", false, {}},   // bottom above the top
      {"r", "t", "l", "b", false, {}},    // a side's name elsewhere is no edge of it
      {nullptr, nullptr, nullptr, nullptr, false, {}},
      {"1e400", "t", "r", "b", true, {0, 0, 1000, 500}},
  };
  for (const Case& c : cases) {
    const char* values[4] = {c.l, c.t, c.r, c.b};
    double out[4];
    const bool given = ShapeCustomTextRect(values, 1000, 500, guides, nullptr, out);
    EXPECT_EQ(given, c.given) << (c.l ? c.l : "null");
    if (!given || !c.given) continue;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.edges[i]) << c.l << " edge " << i;
  }
  // The insets of a rectangle 100 EMU in from each side of a 1000 x 500 box
  // drawn 2000 x 1000 twips; an edge outside the box adds nothing.
  const double inside[4] = {100, 100, 900, 400};
  int32_t insets[4];
  ShapeTextRectInsets(inside, 1000, 500, 2000, 1000, insets);
  EXPECT_EQ(insets[0], 200);
  EXPECT_EQ(insets[1], 200);
  EXPECT_EQ(insets[2], 200);
  EXPECT_EQ(insets[3], 200);
  const double beyond[4] = {-100, 0, 1200, 600};
  ShapeTextRectInsets(beyond, 1000, 500, 2000, 1000, insets);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(insets[i], 0) << i;
}

}  // namespace

namespace {

// The angle pair of a shape's first arc record (whole degrees), or (-1, -1).
KrPoint FirstArcAngles(KrShape* shape) {
  const KrTypedArray<KrPoint>& pts = shape->m_points;
  const ShapeGeometryData& g = shape->m_geometry;
  uint32_t at = 0;
  for (uint32_t i = 0; i < g.segments.count() && at < pts.count(); ++i) {
    const GeometrySegment& seg = *g.segments.elementAt(i);
    const bool arc = seg.command == kSegAngleEllipseTo || seg.command == kSegAngleEllipseToCw;
    const uint32_t per = arc || seg.command == kSegCurveTo ? 3 : seg.command == kSegQuadTo ? 2
                         : seg.command == kSegMoveTo || seg.command == kSegLineTo ? 1 : 0;
    if (arc && at + 3 <= pts.count()) return *pts.elementAt(at + 2);
    at += seg.count * per;
  }
  return KrPoint(-1, -1);
}

}  // namespace

// A pie whose angles come to the same whole degree is not a full disc: the
// start moves on a degree when it was not below the end, else the end does
// (its arc sweeps 359 degrees); other pies keep their angles.
TEST_F(PresetOutline, APieOfEqualAnglesLeavesOneDegreeOut) {
  static const struct {
    int32_t a1, a2;   // 1/60000 degree
    int32_t start;    // the arc's start, whole degrees modulo 360
    int32_t sweep;
  } kCases[] = {
      {16200000, 16200000, 271, 359},  // both 270: from 271 round to 270
      {5400000, 5400000, 91, 359},
      {5400000, 5430000, 90, 1},       // 90 and 90.5: the end moves to 91
      {0, 5400000, 0, 90},             // unequal: kept
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.a1 << " " << c.a2);
    ShapeHolder s(316);
    s->setAdjustValue(0, c.a1);
    s->setAdjustValue(1, c.a2);
    ASSERT_TRUE(buildBox(s.shape, 1000, 1000));
    const KrPoint ab = FirstArcAngles(s.shape);
    ASSERT_GE(ab.x, 0);
    EXPECT_EQ(ab.x % 360, c.start);
    EXPECT_EQ(ab.y - ab.x, c.sweep);
  }
  // The angles are compared as the box shows them: on a box ten times
  // wider than high 45 and 46 degrees both show as 84, so the end moves on.
  ShapeHolder flat(316);
  flat->setAdjustValue(0, 45 * 60000);
  flat->setAdjustValue(1, 46 * 60000);
  ASSERT_TRUE(buildBox(flat.shape, 1000, 100));
  const KrPoint ab = FirstArcAngles(flat.shape);
  EXPECT_EQ(ab.x % 360, 84);
  EXPECT_EQ(ab.y - ab.x, 1);
}

// The seals' points sit at whole-degree turns trunc(k * 180 / M) of the left
// point, not at the exact fractions of the circle: the 24-point star's first
// inner point at 7 degrees (not 7.5), the 32-point star's at 5 (not 5.625),
// the eight-point star's at 22 (every third point of the 24-point rule).
// Inner points lie a1 inside the outer circle: 2700 for the DrawingML
// default, the legacy value as given (2500 without one).
TEST_F(PresetOutline, SealPointsTurnByWholeDegrees) {
  static const struct {
    int32_t preset;
    bool ooxml;
    int32_t value;  // -1: none given
    uint32_t vertex;
    int32_t x, y;  // in the 21600 space of a 21600-twip box
    uint32_t vertices;
  } kCases[] = {
      {92, true, -1, 1, 2760, 11787, 49},   // 7 degrees, radius 8100
      {60, true, -1, 1, 2730, 11505, 65},   // 5 degrees
      {58, true, -1, 1, 3289, 13834, 17},   // 22 degrees
      {58, true, -1, 2, 3163, 18436, 17},   // 45 degrees, outer
      {59, false, -1, 1, 2652, 12383, 33},  // 11 degrees, radius 8300
      {18, false, 5400, 3, 6271, 13741, 33},  // 33 degrees, radius 5400
      {59, true, 0, 1, 10800, 10800, 33},     // adj 0: inner points at the centre
      {59, true, 60000, 1, 198, 12860, 33},   // a1 below 0 is 0: on the outer circle
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.preset << (c.ooxml ? " DrawingML" : " legacy"));
    ShapeHolder s(c.preset, c.ooxml);
    if (c.value >= 0) s->setAdjustValue(0, c.value);
    ASSERT_TRUE(buildBox(s.shape, 21600, 21600));
    ASSERT_EQ(s->m_points.count(), c.vertices);
    const KrPoint& p = *s->m_points.elementAt(c.vertex);
    EXPECT_NEAR(p.x - kLeft, c.x, 1) << dump(s->m_points);
    EXPECT_NEAR(p.y - kTop, c.y, 1);
    EXPECT_EQ(s->m_points.elementAt(0)->x, s->m_points.elementAt(c.vertices - 1)->x);
    EXPECT_EQ(s->m_points.elementAt(0)->y, s->m_points.elementAt(c.vertices - 1)->y);
    EXPECT_EQ(s->m_geometry.flags & kGeometryStarVariant, c.ooxml ? kGeometryStarVariant : 0u);
  }
}

// The predefined process is a closed frame and two open inner lines at 2540
// and 19060 of the width (not the eighths of the width), for either source.
TEST_F(PresetOutline, PredefinedProcessFrameAndInnerLines) {
  for (bool ooxml : {false, true}) {
    SCOPED_TRACE(ooxml ? "DrawingML" : "legacy");
    ShapeHolder s(112, ooxml);
    ASSERT_TRUE(buildBox(s.shape, 21600, 21600));
    ASSERT_EQ(s->m_points.count(), 8u) << dump(s->m_points);
    EXPECT_NEAR(s->m_points.elementAt(4)->x - kLeft, 2540, 1);
    EXPECT_NEAR(s->m_points.elementAt(5)->y - kTop, 21600, 1);
    EXPECT_NEAR(s->m_points.elementAt(6)->x - kLeft, 19060, 1);
    const KrTypedArray<GeometrySegment>& g = s->m_geometry.segments;
    ASSERT_EQ(g.count(), 10u);
    EXPECT_EQ(g.elementAt(2)->command, kSegClose);
    EXPECT_EQ(g.elementAt(3)->command, kSegEnd);
    EXPECT_EQ(g.elementAt(5)->command, kSegLineTo);
    EXPECT_EQ(g.elementAt(6)->command, kSegEnd) << "the inner lines stay open";
  }
}
