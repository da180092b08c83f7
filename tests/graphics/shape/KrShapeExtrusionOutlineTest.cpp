// The extrusion outline: the built geometry flattened into polygons, the
// caps on file-made sizes, and the contour list that cleans the polygons for
// the face builder.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/ShapeContourList.h"
#include "graphics/shape/ShapeOutlineList.h"

namespace {

using Seg = std::pair<uint16_t, uint16_t>;

class ExtrusionOutlineTest : public KrTestHeap {
 protected:
  static void setGeometry(KrShape* s, const std::vector<KrPoint>& pts, const std::vector<Seg>& segs) {
    s->m_geometry.reset();
    s->m_points = KrTypedArray<KrPoint>();
    for (const KrPoint& p : pts) ASSERT_TRUE(s->m_points.append(p));
    for (const Seg& g : segs) {
      ASSERT_TRUE(s->m_geometry.segments.append(GeometrySegment{g.first, g.second, 0}));
    }
  }
  // A legacy shape draws in mode 5: its own geometry is flattened.
  std::vector<int32_t> polygonSizes(KrShape* s, int32_t w = 100, int32_t h = 100) {
    ShapeOutlineList list;
    EXPECT_TRUE(s->flattenGeometry(&list, w, h));
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.count(); ++i) out.push_back(int32_t(list.at(i).count()));
    return out;
  }
};

TEST_F(ExtrusionOutlineTest, SegmentsBecomePolygons) {
  KrShape s(100);
  ASSERT_EQ(s.drawMode3D(), 5);
  // Move, three lines, close, end: one polygon; the close before the end
  // opens nothing.
  setGeometry(&s, {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
              {{kSegMoveTo, 1}, {kSegLineTo, 3}, {kSegClose, 0}, {kSegEnd, 0}});
  EXPECT_EQ(polygonSizes(&s), (std::vector<int32_t>{4}));
  // Two subpaths give two polygons.
  setGeometry(&s, {{0, 0}, {100, 0}, {100, 100}, {200, 0}, {300, 0}, {300, 100}},
              {{kSegMoveTo, 1},
               {kSegLineTo, 2},
               {kSegClose, 0},
               {kSegMoveTo, 1},
               {kSegLineTo, 2},
               {kSegClose, 0},
               {kSegEnd, 0}});
  EXPECT_EQ(polygonSizes(&s), (std::vector<int32_t>{3, 3}));
  // A DrawingML arc leaves a straight joint; a zero-width box arc its ends.
  setGeometry(&s, {{0, 0}, {100, 0}, {5, 5}, {6, 6}, {200, 100}, {0, 0}, {0, 100}, {1, 1}, {2, 2}},
              {{kSegMoveTo, 1}, {kSegLineTo, 1}, {kSegDmlArc, 1}, {kSegLineTo, 1}, {kSegArc, 1}});
  EXPECT_EQ(polygonSizes(&s), (std::vector<int32_t>{5}));
  // A preset without segments: its points, or an ellipse for preset 3.
  KrShape rect(1);
  setGeometry(&rect, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {});
  EXPECT_EQ(polygonSizes(&rect), (std::vector<int32_t>{4}));
  KrShape ellipse(3);
  setGeometry(&ellipse, {{0, 0}, {1000, 0}, {1000, 600}}, {});
  auto e = polygonSizes(&ellipse);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_GT(e[0], 200);  // 2 pi / 0.03
  KrShape two(3);
  setGeometry(&two, {{0, 0}, {1000, 0}}, {});
  EXPECT_TRUE(polygonSizes(&two).empty());
}

TEST_F(ExtrusionOutlineTest, ArcsAndTheirStep) {
  KrShape s(100);
  struct Row {
    int32_t a, b, radiusX;
    int32_t minPoints, maxPoints;
  } rows[] = {
      {0, 360, 500, 200, 260},    // full ellipse
      {0, -360, 500, 200, 260},   // same remainder: full
      {-90, 270, 500, 2, 2},      // different remainders: an arc (of no sweep)
      {0, 90, 500, 150, 170},     // counter-clockwise from 0 to 90 clockwise: three quarters
      {90, 0, 500, 45, 60},       // and back: one quarter
      {0, 90, 0, 0, 0},           // zero radius: nothing
  };
  for (const Row& r : rows) {
    setGeometry(&s, {{500, 500}, {r.radiusX, 300}, {r.a, r.b}}, {{kSegAngleEllipse, 1}});
    ShapeOutlineList list;
    ASSERT_TRUE(s.flattenGeometry(&list, 100, 100));
    int32_t n = list.count() > 0 ? int32_t(list.at(0).count()) : 0;
    EXPECT_GE(n, r.minPoints) << r.a << " " << r.b;
    EXPECT_LE(n, r.maxPoints) << r.a << " " << r.b;
  }
  // A small box takes a coarser step: 40 x 30 pixels give 0.06.
  setGeometry(&s, {{500, 500}, {500, 300}, {0, 360}}, {{kSegAngleEllipse, 1}});
  ShapeOutlineList coarse;
  ASSERT_TRUE(s.flattenGeometry(&coarse, 40, 30));
  EXPECT_LT(coarse.at(0).count(), 120u);
  EXPECT_GT(coarse.at(0).count(), 100u);
}

TEST_F(ExtrusionOutlineTest, QuadrantsTurnBySignPattern) {
  KrShape s(100);
  setGeometry(&s, {{0, 0}, {1000, 1000}, {2000, 0}}, {{kSegQuadrantX, 3}});
  ShapeOutlineList list;
  ASSERT_TRUE(s.flattenGeometry(&list, 100, 100));
  ASSERT_EQ(list.count(), 1);
  const KrTypedArray<KrPoint>& p = list.at(0);
  // The first quarter leaves (0, 0) horizontally: its first sample keeps
  // y near 0; the second (opposite signs) is drawn y-first and leaves
  // (1000, 1000) vertically.
  EXPECT_EQ(p.elementAt(0)->x, 0);
  EXPECT_LT(p.elementAt(1)->y, p.elementAt(1)->x);
  uint32_t mid = 0;
  for (uint32_t i = 0; i < p.count(); ++i) {
    if (p.elementAt(i)->x == 1000 && p.elementAt(i)->y == 1000) mid = i;
  }
  ASSERT_GT(mid, 0u);
  ASSERT_LT(mid + 1, p.count());
  EXPECT_LT(p.elementAt(mid + 1)->x - 1000, 1000 - p.elementAt(mid + 1)->y);
}

TEST_F(ExtrusionOutlineTest, HostileOutlinesAreCappedAndRuinNothing) {
  KrShape s(100);
  // A million-point outline of lines: refused past the cap, quickly.
  s.m_geometry.reset();
  s.m_points = KrTypedArray<KrPoint>();
  ASSERT_TRUE(s.m_points.resize(1100000 * sizeof(KrPoint)));
  for (uint32_t i = 0; i < 1100000; ++i) *s.m_points.elementAt(i) = KrPoint(int32_t(i % 1000), int32_t(i / 1000));
  ASSERT_TRUE(s.m_geometry.segments.append(GeometrySegment{kSegMoveTo, 1, 0}));
  for (int32_t i = 0; i < 1100000 / 50000; ++i) {
    ASSERT_TRUE(s.m_geometry.segments.append(GeometrySegment{kSegLineTo, 50000, 0}));
  }
  auto start = std::chrono::steady_clock::now();
  ShapeOutlineList list;
  EXPECT_FALSE(s.flattenGeometry(&list, 100, 100));
  EXPECT_TRUE(list.overCap());
  EXPECT_LE(list.totalPoints(), kShapeOutlineMaxPoints);
  // Counts that ask far past the points read only what is there.
  setGeometry(&s, {{0, 0}, {10, 10}},
              {{kSegMoveTo, 1}, {kSegCurveTo, 30000}, {kSegQuadTo, 60000}, {kSegArc, 9000},
               {kSegAngleEllipse, 0x7FFF}, {kSegQuadrantY, 0xFFFF}});
  ShapeOutlineList small;
  EXPECT_TRUE(s.flattenGeometry(&small, 100, 100));
  // Many closes: capped at the polygon limit.
  s.m_geometry.reset();
  s.m_points = KrTypedArray<KrPoint>();
  ASSERT_TRUE(s.m_points.resize(30000 * sizeof(KrPoint)));
  ASSERT_TRUE(s.m_geometry.segments.resize(60000 * sizeof(GeometrySegment)));
  for (uint32_t i = 0; i < 30000; ++i) {
    *s.m_points.elementAt(i) = KrPoint(int32_t(i), 0);
    *s.m_geometry.segments.elementAt(2 * i) = GeometrySegment{kSegMoveTo, 1, 0};
    *s.m_geometry.segments.elementAt(2 * i + 1) = GeometrySegment{kSegClose, 0, 0};
  }
  s.m_geometry.segments.append(GeometrySegment{kSegEnd, 0, 0});
  ShapeOutlineList many;
  EXPECT_FALSE(s.flattenGeometry(&many, 100, 100));
  EXPECT_LE(many.count(), kShapeOutlineMaxPolygons);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

ShapeContour* contour(const std::vector<KrPoint>& pts) {
  auto* c = new ShapeContour();
  for (const KrPoint& p : pts) c->addPoint(p);
  c->m_bClosed = true;
  return c;
}

TEST_F(ExtrusionOutlineTest, ContoursLoseRepeatsAndTurnConsistently) {
  std::unique_ptr<ShapeContour> sq(contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  EXPECT_TRUE(sq->removeDuplicatePoints());
  ASSERT_EQ(sq->count(), 4);
  EXPECT_EQ(sq->at(0).x, 10);
  EXPECT_EQ(sq->at(3).x, 0);
  EXPECT_EQ(sq->at(3).y, 0);
  EXPECT_EQ(ShapeContourList::orientationAt(*sq, sq->indexOfMaxX(), -1), 1);
  std::unique_ptr<ShapeContour> one(contour({{5, 5}}));
  one->removeDuplicatePoints();
  EXPECT_EQ(one->count(), 0);

  ShapeContourList list;
  list.add(contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_TRUE(list.prepare());
  EXPECT_EQ(ShapeContourList::orientationAt(*list.at(0), list.at(0)->indexOfMaxX(), -1), -1);
  EXPECT_EQ(list.outerOrientation(), -1);
  EXPECT_TRUE(list.fixOrientations());  // a second call reverses nothing
  EXPECT_EQ(list.outerOrientation(), -1);

  // A donut's inner ring is a hole and runs the other way.
  ShapeContourList donut;
  donut.m_nPreset = 23;
  donut.add(contour({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  donut.add(contour({{20, 20}, {80, 20}, {80, 80}, {20, 80}}));
  EXPECT_TRUE(donut.prepare());
  EXPECT_EQ(donut.at(1)->m_nDepth, 1);
  EXPECT_EQ(ShapeContourList::orientationAt(*donut.at(0), donut.at(0)->indexOfMaxX(), -1), -1);
  EXPECT_EQ(ShapeContourList::orientationAt(*donut.at(1), donut.at(1)->indexOfMaxX(), -1), 1);

  // Points on one line: degenerate, not closed, and the list reports it.
  ShapeContourList flat;
  flat.add(contour({{0, 0}, {5, 5}, {10, 10}}));
  EXPECT_FALSE(flat.prepare());
  EXPECT_FALSE(flat.at(0)->m_bClosed);
  ShapeContourList empty;
  empty.add(new ShapeContour());
  EXPECT_EQ(empty.outerOrientation(), 0);
}

// A contour the list takes holds its points in storage of exactly their
// size, points and order kept; one grown again after that still takes points.
TEST_F(ExtrusionOutlineTest, ContoursTakenByTheListKeepNoSpareRoom) {
  const std::vector<std::vector<KrPoint>> cases = {
      {}, {{5, 5}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
  };
  for (const std::vector<KrPoint>& points : cases) {
    ShapeContourList list;
    ShapeContour* c = contour(points);
    ASSERT_TRUE(list.add(c));
    EXPECT_EQ(c->m_points.capacity(), points.size() * sizeof(KrPoint)) << points.size();
    ASSERT_EQ(c->count(), static_cast<int32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(c->at(static_cast<int32_t>(i)).x, points[i].x);
      EXPECT_EQ(c->at(static_cast<int32_t>(i)).y, points[i].y);
    }
    c->trim();  // already exact: nothing changes
    EXPECT_EQ(c->count(), static_cast<int32_t>(points.size()));
    ASSERT_TRUE(c->addPoint({7, 8}));
    EXPECT_EQ(c->at(c->count() - 1).y, 8);
  }
}

TEST_F(ExtrusionOutlineTest, OutlinesBecomeClosedContours) {
  KrShape s(23);
  setGeometry(&s, {{0, 0}, {100, 0}, {100, 100}, {20, 20}, {80, 20}, {80, 80}},
              {{kSegMoveTo, 1},
               {kSegLineTo, 2},
               {kSegClose, 0},
               {kSegMoveTo, 1},
               {kSegLineTo, 2},
               {kSegClose, 0},
               {kSegEnd, 0}});
  ShapeOutlineList list;
  ASSERT_TRUE(s.flattenGeometry(&list, 100, 100));
  std::unique_ptr<ShapeContourList> c(s.buildContours(list));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->count(), 2);
  EXPECT_EQ(c->m_nPreset, 23);
  EXPECT_EQ(c->at(0)->count(), 4);  // closed by the first point again
  EXPECT_TRUE(c->at(0)->m_bClosed);
  EXPECT_TRUE(c->prepare());
  EXPECT_EQ(c->at(0)->count(), 3);
}

TEST_F(ExtrusionOutlineTest, DrawingModes) {
  struct Row {
    bool ooxml, picture, depth, turned;
    int32_t mode;
  } rows[] = {{false, false, true, true, 5}, {true, true, true, true, 2},
              {true, true, false, true, 3},  {true, true, true, false, 1},
              {true, true, false, false, 0}, {true, false, true, true, 2},
              {true, false, false, true, 1}, {true, false, true, false, 1},
              {true, false, false, false, 0}};
  for (const Row& r : rows) {
    KrShape s(1);
    s.m_bOoxmlSource = r.ooxml ? 1 : 0;
    s.m_fill.reset(kFillSolid);
    s.m_pExtrusion = new ShapeExtrusion;
    s.m_pExtrusion->m_nBackDepth = r.depth ? 100 : 0;
    s.m_pExtrusionView = new ShapeExtrusionView;
    s.m_pExtrusionView->m_dRotationX = r.turned ? 20.0 : 0.0;
    if (r.picture) s.picture()->m_nPictureId = 3;
    EXPECT_EQ(s.drawMode3D(), r.mode) << r.ooxml << r.picture << r.depth << r.turned;
  }
}

// A body is drawn only for a filled (or pictured) shape whose preset takes
// one; a picture seen straight on stays a flat picture.
TEST_F(ExtrusionOutlineTest, WhichShapesDrawABody) {
  struct Row {
    const char* name;
    int32_t preset;
    bool fill, picture, fillPicture, turned, effects;
    bool body, bevel;
  } rows[] = {
      {"filled rectangle, turned", 1, true, false, false, true, true, true, true},
      {"filled rectangle, straight on", 1, true, false, false, false, true, true, true},
      {"no fill and no picture", 1, false, false, false, true, true, false, false},
      {"effects switched off", 1, true, false, false, true, false, false, false},
      {"a line", 20, true, false, false, true, true, false, false},
      {"a connector", 33, true, false, false, true, true, false, false},
      {"last excluded preset", 323, true, false, false, true, true, false, false},
      {"picture, straight on", 1, false, true, false, false, true, false, false},
      {"picture, turned", 1, false, true, false, true, true, true, false},
      {"picture fill, straight on", 1, true, false, true, false, true, false, false},
      {"picture fill, turned", 1, true, false, true, true, true, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KrShape s(r.preset);
    s.m_fill.reset(r.fill ? kFillSolid : kFillNone);
    if (r.fillPicture) s.m_fill.picture()->m_nPictureId = 4;
    if (r.picture) s.picture()->m_nPictureId = 3;
    s.m_pExtrusion = new ShapeExtrusion;
    s.m_pExtrusion->m_nFlags |= kExtrusionOn;
    s.m_pExtrusion->m_nBackDepth = 12700;
    s.m_pExtrusion->m_nBevelTopPreset = 1;
    s.m_pExtrusion->m_nBevelTopHeight = 12700;
    s.m_pExtrusionView = new ShapeExtrusionView;
    s.m_pExtrusionView->m_dRotationY = r.turned ? 30.0 : 0.0;
    s.ensureExtrusion();
    s.m_bEffectsEnabled = r.effects ? 1 : 0;
    EXPECT_EQ(s.isFlatPictureView(), (r.picture || r.fillPicture) && !r.turned);
    EXPECT_EQ(s.has3D(), r.body);
    EXPECT_EQ(s.hasBevel(), r.bevel);
  }
}

}  // namespace
