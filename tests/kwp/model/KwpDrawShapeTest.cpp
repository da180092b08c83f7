// Drawing-frame contents: the shape classes of frame types 4 and 6 to 10,
// made by the frame's content factory, hit-tested, drawn through a painter
// that records its calls, copied with the frame and freed with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kwp/KwpModelFixture.h"
#include "common/context/KrHeap.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "image/KrDib.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/frames/KwpAngleArcShape.h"
#include "kwp/frame/KwpArcShape.h"
#include "kwp/frame/KwpEllipseShape.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/frames/KwpPolyShape.h"
#include "kwp/model/frames/KwpRectShape.h"
#include "tests/kwp/KwpPaintFixture.h"

namespace {

// The figure calls of the shape drawing, one readable line each.
class ShapeRecorder : public RecordingPainter {
 public:
  bool rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override {
    log("rectangle", KrRect(l, t, r, b));
    return true;
  }
  bool roundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch) override {
    log("roundRect", KrRect(l, t, r, b),
        (" " + std::to_string(cw) + "x" + std::to_string(ch)).c_str());
    return true;
  }
  bool ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override {
    log("ellipse", KrRect(l, t, r, b));
    return true;
  }
  bool frameEllipse(int32_t l, int32_t t, int32_t r, int32_t b) override {
    log("frameEllipse", KrRect(l, t, r, b));
    return true;
  }
  bool polygon(const KrPoint* p, uint32_t n) override { return points("polygon", p, n); }
  bool polyline(const KrPoint* p, uint32_t n) override { return points("polyline", p, n); }
  bool framePolygon(const KrPoint* p, uint32_t n) override { return points("framePolygon", p, n); }
  bool polyBezier(const KrPoint* p, uint32_t n) override { return points("polyBezier", p, n); }
  bool fillPie(int32_t l, int32_t t, int32_t r, int32_t b, float, float) override {
    log("fillPie", KrRect(l, t, r, b));
    return true;
  }
  bool pie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override {
    log("pie", KrRect(l, t, r, b), angles(a1, a2).c_str());
    return true;
  }
  bool framePie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override {
    log("framePie", KrRect(l, t, r, b), angles(a1, a2).c_str());
    return true;
  }
  bool arc(int32_t l, int32_t t, int32_t r, int32_t b, float, float) override {
    log("arc", KrRect(l, t, r, b));
    return true;
  }

 private:
  bool points(const char* op, const KrPoint* p, uint32_t n) {
    std::string s = " n=" + std::to_string(n);
    if (n > 0) s += " first " + std::to_string(p[0].x) + "," + std::to_string(p[0].y);
    calls.push_back(std::string(op) + s);
    return true;
  }
  static std::string angles(float a1, float a2) {
    return " " + std::to_string(static_cast<int>(a1)) + ".." + std::to_string(static_cast<int>(a2));
  }
};

class KwpDrawShapeTest : public KwpModelTest {
 protected:
  KwpFrame* shapeFrame(uint8_t type, KrRect rect) {
    KwpFrame* f = makeFrame(type);
    f->m_rect = rect;
    return f;
  }
  // One pixel per 1440 twips would hide everything: 1440 dpi at 100 % maps
  // twips to pixels one to one.
  static KrViewport identity() {
    KrViewport vp;
    vp.dpiX = vp.dpiY = 1440;
    return vp;
  }
};

template <class T>
T* contentOf(KwpFrame* f) {
  return static_cast<T*>(KrDrawShape::ofFrame(f));
}

TEST_F(KwpDrawShapeTest, TheFactoryMakesOneClassPerDrawingType) {
  const uint8_t types[] = {4, 6, 7, 8, 9, 10};
  for (uint8_t t : types) {
    KwpFrame* f = makeFrame(t);
    KrDrawShape* s = KrDrawShape::ofFrame(f);
    ASSERT_NE(s, nullptr) << int(t);
    EXPECT_EQ(s->presetNumber(), -1) << int(t);
    EXPECT_TRUE(KwpNeighbours::current().hasShapeFormat(f)) << int(t);
    delete f;
  }
  KwpFrame* line = makeFrame(4);
  EXPECT_NE(dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(line)), nullptr);
  delete line;
}

TEST_F(KwpDrawShapeTest, HitBoundsWidenByHalfTheLineWidthAtLeast500) {
  struct Case {
    int32_t width;
    int32_t x, y;
    bool hit;
  } cases[] = {
      {0, -500, -500, true},    {0, -501, 0, false},      {900, -500, 0, true},
      {900, 1499, 0, true},     {900, 1500, 0, false},    {0, 0, 1500, false},
      {1400, -700, -700, true}, {1400, 1699, 1699, true}, {1400, 1700, 0, false},
  };
  KwpRectShape s;
  for (const Case& c : cases) {
    s.m_line.m_nWidth = c.width;
    EXPECT_EQ(s.hitTestBounds(c.x, c.y, KrRect(0, 0, 1000, 1000)), c.hit)
        << c.width << " " << c.x << "," << c.y;
  }
}

TEST_F(KwpDrawShapeTest, FilledShapesHitInsideUnfilledOnlyNearTheOutline) {
  // A 20000 x 10000 frame; the probe is far (> 500) from every outline (the
  // quarter arc's chord runs through the centre, so it gets its own probe).
  const KrRect r(0, 0, 20000, 10000);
  const uint8_t types[] = {6, 7, 9, 10};
  for (uint8_t t : types) {
    KwpFrame* f = shapeFrame(t, r);
    KrDrawShape* s = KrDrawShape::ofFrame(f);
    if (t == 10) {
      KrRect box;
      contentOf<KwpAngleArcShape>(f)->setFromPoints(&box, KrPoint(20000, 5000), KrPoint(10000, 0),
                                                    KrPoint(10000, 5000));
    }
    const KrPoint probe = t == 9 ? KrPoint(4000, 8000) : KrPoint(10000, 5000);
    s->m_fill.reset(kFillNone);
    EXPECT_FALSE(s->hitTest(probe.x, probe.y, f)) << "unfilled inside, type " << int(t);
    EXPECT_FALSE(s->hitTest(30000, 5000, f)) << "outside, type " << int(t);
    s->m_fill.reset(kFillSolid);
    s->m_fill.m_crColor = 0x00FF00;
    EXPECT_TRUE(s->hitTest(probe.x, probe.y, f)) << "filled inside, type " << int(t);
    s->m_fill.m_crColor = 0xFFFFFFFFu;  // colour -1: no fill
    EXPECT_FALSE(s->hitTest(probe.x, probe.y, f)) << "colour -1, type " << int(t);
    delete f;
  }
  // Near the outline: rectangle edge, ellipse side, arc end.
  KwpFrame* rect = shapeFrame(6, r);
  EXPECT_TRUE(contentOf<KwpRectShape>(rect)->hitTest(100, 5000, rect));
  KwpFrame* ell = shapeFrame(7, r);
  EXPECT_TRUE(contentOf<KwpEllipseShape>(ell)->hitTest(19900, 5000, ell));
  EXPECT_FALSE(contentOf<KwpEllipseShape>(ell)->hitTest(19000, 9000, ell));
  delete rect;
  delete ell;
}

TEST_F(KwpDrawShapeTest, RoundedRectangleOutline) {
  // Rounding 30 on 1001 x 501: corner boxes 150 x 75; 150 acts like 99.
  EXPECT_EQ(KwpRectShape::cornerBox(1001, 501, 30, 30).x, 150);
  EXPECT_EQ(KwpRectShape::cornerBox(1001, 501, 30, 30).y, 75);
  EXPECT_EQ(KwpRectShape::cornerBox(1001, 501, 150, 150).x,
            KwpRectShape::cornerBox(1001, 501, 99, 99).x);
  EXPECT_EQ(KwpRectShape::cornerBox(1001, 501, 0, 30).x, 0);

  KrPoint plain[KwpRectShape::kMaxOutline];
  ASSERT_EQ(KwpRectShape::outline(0, 0, 1000, 500, 0, 0, plain), 4);
  EXPECT_EQ(plain[2].x, 1000);
  EXPECT_EQ(plain[2].y, 500);
  KrPoint round[KwpRectShape::kMaxOutline];
  int32_t n = KwpRectShape::outline(0, 0, 1001, 501, 30, 30, round);
  ASSERT_EQ(n, KwpRectShape::kMaxOutline);
  // The top-left arc runs from the top edge (90 degrees) to the left edge.
  EXPECT_EQ(round[0].x, 150);
  EXPECT_EQ(round[0].y, 0);
  EXPECT_EQ(round[KwpRectShape::kArcSteps].x, 0);
  EXPECT_EQ(round[KwpRectShape::kArcSteps].y, 75);

  // The unfilled rounded corner: the square corner point is no longer on
  // the outline, a point on the edge still is.
  KwpFrame* f = shapeFrame(6, KrRect(0, 0, 20001, 10001));
  KwpRectShape* s = contentOf<KwpRectShape>(f);
  EXPECT_TRUE(s->hitTest(100, 100, f));
  s->m_nRounding = 60;
  EXPECT_FALSE(s->hitTest(100, 100, f));
  EXPECT_TRUE(s->hitTest(10000, 100, f));
  delete f;
}

TEST_F(KwpDrawShapeTest, AngleArcGeometry) {
  struct Flip {
    double s, e;
    bool horizontal;
    double ws, we;
  } flips[] = {{30, 120, true, 60, 150}, {30, 120, false, 240, 330}, {0, 90, true, 90, 180}};
  for (const Flip& c : flips) {
    KwpAngleArcShape a;
    a.m_dStartAngle = c.s;
    a.m_dEndAngle = c.e;
    if (c.horizontal) {
      a.flipHorizontal();
    } else {
      a.flipVertical();
    }
    EXPECT_DOUBLE_EQ(a.m_dStartAngle, c.ws);
    EXPECT_DOUBLE_EQ(a.m_dEndAngle, c.we);
  }
  struct At {
    double angle;
    int32_t x, y;
  } points[] = {{0, 1000, 250}, {90, 500, 0}, {180, 0, 250}, {270, 500, 500}};
  for (const At& c : points) {
    KrPoint p = KwpAngleArcShape::pointAt(KrRect(0, 0, 1000, 500), c.angle);
    EXPECT_NEAR(p.x, c.x, 1) << c.angle;
    EXPECT_NEAR(p.y, c.y, 1) << c.angle;
  }
  struct Dir {
    int32_t x0, y0, x1, y1;
    double angle;
  } dirs[] = {{0, 0, 10, 0, 0},   {0, 0, -10, 0, 180}, {0, 0, 0, -10, 90},
              {0, 0, 0, 10, 270}, {0, 0, 0, 0, 180},   {0, 0, 10, 10, 315}};
  for (const Dir& d : dirs) {
    EXPECT_NEAR(KwpAngleArcShape::angleOf(d.x0, d.y0, d.x1, d.y1), d.angle, 1e-3);
  }
  KwpAngleArcShape a;
  KrRect box;
  a.setFromPoints(&box, KrPoint(300, 100), KrPoint(100, -100), KrPoint(100, 100));
  EXPECT_DOUBLE_EQ(a.m_dStartAngle, 0);
  EXPECT_DOUBLE_EQ(a.m_dEndAngle, 90);
  EXPECT_EQ(box.left, -100);
  EXPECT_EQ(box.bottom, 300);
  int32_t count = 0;
  KrPoint* outline = a.outlinePoints(box, KrPoint(-100, -100), &count);
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(outline[1].x, 200);  // the centre, relative to the origin
  EXPECT_EQ(outline[1].y, 200);
  KrFree(outline);
}

TEST_F(KwpDrawShapeTest, PolygonPointsMapMirrorAndCopy) {
  const KrPoint tri[3] = {{0, 0}, {100, 0}, {100, 50}};
  KwpPolyShape open;
  ASSERT_TRUE(open.setPoints(tri, 3));
  KrPoint* m = open.mapPoints(1000, 2000, 1200, 2100);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m[1].x, 1200);
  EXPECT_EQ(m[2].y, 2100);
  EXPECT_EQ(m[3].x, m[2].x);  // open, three points: the last again
  EXPECT_EQ(m[3].y, m[2].y);
  KrFree(m);
  open.m_bClosed = 1;
  m = open.mapPoints(1000, 2000, 1200, 2100);
  EXPECT_EQ(m[3].x, 1000);  // closed: the first again
  EXPECT_EQ(m[3].y, 2000);
  KrFree(m);

  const KrPoint one[1] = {{200, 50}};
  KwpPolyShape p;
  ASSERT_TRUE(p.setPoints(one, 1));
  p.mirrorX(1000);
  p.mirrorY(100);
  EXPECT_EQ(p.points()[0].x, 800);
  EXPECT_EQ(p.points()[0].y, 50);
  int32_t n = 0;
  KrPoint* copy = p.copyPoints(&n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(copy[0].x, 800);
  KrFree(copy);

  KrPoint mid = KwpPolyShape::midpoint(10, 20, 0, 0);
  EXPECT_EQ(mid.x, 5);
  EXPECT_EQ(mid.y, 10);
  KrPoint ctl[3];
  KwpPolyShape::controlPoints(0, 0, 300, 300, 600, 0, ctl, false);
  EXPECT_EQ(ctl[0].x, 200);
  EXPECT_EQ(ctl[0].y, 200);
  EXPECT_EQ(ctl[1].x, 400);
  EXPECT_EQ(ctl[1].y, 200);
  KwpPolyShape::controlPoints(0, 0, 300, 300, 600, 0, ctl, true);
  EXPECT_EQ(ctl[0].x, 100);  // halfway to the first control point
  EXPECT_EQ(ctl[1].x, 200);

  open.m_bClosed = 0;
  open.m_fill.reset(kFillSolid);
  open.clearOpenFill();
  EXPECT_EQ(open.m_fill.m_crColor, 0xFFFFFFFFu);
}

TEST_F(KwpDrawShapeTest, PolygonCountsAreBoundedAndLongPolylinesWork) {
  KwpPolyShape p;
  const KrPoint two[2] = {{0, 0}, {10, 10}};
  ASSERT_TRUE(p.setPoints(two, 2));
  EXPECT_FALSE(p.setPoints(two, -1));
  EXPECT_FALSE(p.setPoints(nullptr, 5));
  EXPECT_FALSE(p.setPoints(two, KwpPolyShape::kMaxPoints + 1));
  EXPECT_EQ(p.count(), 2);  // a refused set leaves the shape as it was

  // 100,000 points on a zigzag: set, hit-tested, copied and freed.
  std::vector<KrPoint> zig(100000);
  for (int32_t i = 0; i < 100000; ++i) zig[i] = KrPoint(i * 10, (i % 2) * 1000);
  KwpFrame* f = shapeFrame(8, KrRect(0, 0, 999990, 1000));
  KwpPolyShape* s = contentOf<KwpPolyShape>(f);
  ASSERT_TRUE(s->setPoints(zig.data(), 100000));
  EXPECT_TRUE(s->hitTest(5, 500, f));
  KwpFrame* copy = f->duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(contentOf<KwpPolyShape>(copy)->count(), 100000);
  EXPECT_NE(contentOf<KwpPolyShape>(copy)->points(), s->points());
  delete copy;
  delete f;
}

TEST_F(KwpDrawShapeTest, PolygonHitTests) {
  const KrPoint vee[3] = {{0, 0}, {5000, 10000}, {10000, 0}};
  KwpFrame* f = shapeFrame(8, KrRect(0, 0, 10000, 10000));
  KwpPolyShape* s = contentOf<KwpPolyShape>(f);
  ASSERT_TRUE(s->setPoints(vee, 3));
  EXPECT_TRUE(s->hitTest(2500, 5000, f));   // on the first leg
  EXPECT_TRUE(s->hitTest(5000, 100, f));    // the segment from first to last
  EXPECT_FALSE(s->hitTest(5000, 5000, f));  // inside, unfilled
  s->m_bCurve = 1;
  s->m_fill.reset(kFillSolid);
  s->m_fill.m_crColor = 0xFF;
  EXPECT_FALSE(s->hitTest(2500, 5000, f));  // a filled curve never hits
  delete f;
}

TEST_F(KwpDrawShapeTest, LineShapeFitFlipAndHit) {
  KwpLineShape l;
  l.setPoints(KrPoint(50, 900), KrPoint(10, 100));
  l.fitToRect(KrRect(0, 0, 300, 200));
  EXPECT_EQ(l.m_start.y, 200);
  EXPECT_EQ(l.m_end.y, 0);
  EXPECT_EQ(l.m_start.x, 300);
  EXPECT_EQ(l.m_end.x, 0);
  l.flipVertical();
  EXPECT_EQ(l.m_start.y, 0);
  l.flipHorizontal();
  EXPECT_EQ(l.m_start.x, 0);

  KwpFrame* f = shapeFrame(4, KrRect(1000, 1000, 11000, 1000));
  KwpLineShape* s = contentOf<KwpLineShape>(f);
  s->setPoints(KrPoint(0, 0), KrPoint(10000, 0));
  EXPECT_TRUE(s->hitTest(5000, 1999, f));  // twice the tolerance
  EXPECT_FALSE(s->hitTest(5000, 2001, f));
  EXPECT_FALSE(s->hitTest(5000, 1999, nullptr));
  delete f;
}

// The environment's line shape: made with the environment, freed with it
// (the heap fixture fails a leak), and drawn plain: its points become device
// coordinates in place, no arrowheads even when the format has them.
TEST_F(KwpDrawShapeTest, EnvironmentLineShapeIsOwnedAndDrawsPlain) {
  const int32_t before = static_cast<int32_t>(bytesTaken());
  KwpEnvState* env = new KwpEnvState();
  KwpEnvState* other = new KwpEnvState();
  ASSERT_NE(env->m_pLineShape, nullptr);
  EXPECT_NE(other->m_pLineShape, env->m_pLineShape);
  delete other;

  KwpLineShape* shape = env->m_pLineShape;
  shape->m_line.m_crColor = 0x0000FF;
  shape->m_line.m_nWidth = 30;  // twips: 3 pixels at 144 dpi
  shape->m_line.setEndKinds(1, 1);
  KrViewport vp;
  vp.dpiX = vp.dpiY = 144;
  vp.offsetX = 7;
  vp.scrollY = 2;
  shape->setPoints(KrPoint(100, 200), KrPoint(1100, 200));
  // The pen the line is drawn with.
  struct PenRecorder : RecordingPainter {
    int32_t lines = 0, width = -1, startKind = -1, endKind = -1;
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
      RecordingPainter::drawLine(x1, y1, x2, y2);
      ++lines;
      width = m_pPen->m_nWidth;
      startKind = m_pPen->m_startEnd.kind;
      endKind = m_pPen->m_endEnd.kind;
    }
  } p;
  shape->drawPlain(&p, &vp);
  EXPECT_EQ(shape->m_start.x, 17);  // 100 twips are 10 pixels, plus the offset
  EXPECT_EQ(shape->m_start.y, 18);
  EXPECT_EQ(shape->m_end.x, 117);
  EXPECT_EQ(p.calls, std::vector<std::string>{"line 17,18,117,18"});
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.startKind, 0);
  EXPECT_EQ(p.endKind, 0);
  delete env;
  EXPECT_EQ(static_cast<int32_t>(bytesTaken()), before);
}

// A curve drawn through n points: a cubic per drawn point but the last,
// from the first point, through each drawn point to the next midpoint.
TEST_F(KwpDrawShapeTest, CurvePointsFromADrawnPolygon) {
  const KrPoint drawn[] = {{0, 0}, {300, 300}, {600, 0}, {900, 300}};
  struct Row {
    int32_t n;
    std::vector<KrPoint> chain;
  } const rows[] = {
      // Segment 0 runs straight from the first point to the first midpoint.
      {3, {{0, 0}, {0, 0}, {50, 50}, {150, 150}, {250, 250}, {350, 250}, {450, 150}}},
      {4,
       {{0, 0},
        {0, 0},
        {50, 50},
        {150, 150},
        {250, 250},
        {350, 250},
        {450, 150},
        {550, 50},
        {650, 50},
        {750, 150}}},
  };
  for (const Row& r : rows) {
    int32_t count = 0;
    KrPoint* chain = KwpPolyShape::curveFromDrawn(drawn, r.n, &count);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(count, 3 * (r.n - 1) + 1);
    ASSERT_EQ(static_cast<size_t>(count), r.chain.size());
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_EQ(chain[i].x, r.chain[i].x) << r.n << " point " << i;
      EXPECT_EQ(chain[i].y, r.chain[i].y) << r.n << " point " << i;
    }
    KrFree(chain);
  }
  // The shape keeps the chain relative to the box it was drawn in.
  const KrPoint onPage[] = {{1000, 2000}, {1300, 2300}, {1600, 2000}};
  KwpPolyShape shape;
  ASSERT_TRUE(shape.setDrawnCurve(onPage, 3));
  EXPECT_EQ(shape.m_bCurve, 1);
  EXPECT_EQ(shape.count(), 7);
  EXPECT_EQ(shape.m_drawnRect, KrRect(1000, 2000, 1450, 2250));
  EXPECT_EQ(shape.points()[6].x, 450);
  EXPECT_EQ(shape.points()[6].y, 150);
  EXPECT_EQ(shape.points()[0].x, 0);
  // Too few points, none, and a chain past the point limit change nothing.
  int32_t count = -1;
  EXPECT_EQ(KwpPolyShape::curveFromDrawn(drawn, 2, &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(KwpPolyShape::curveFromDrawn(nullptr, 3, &count), nullptr);
  const int32_t tooMany = (KwpPolyShape::kMaxPoints - 1) / 3 + 2;
  EXPECT_EQ(KwpPolyShape::curveFromDrawn(drawn, tooMany, &count), nullptr);
  EXPECT_FALSE(shape.setDrawnCurve(drawn, 2));
  EXPECT_EQ(shape.count(), 7);
}

TEST_F(KwpDrawShapeTest, DrawingOrderShadowFillOutline) {
  KrViewport vp = identity();
  ShapeRecorder painter;
  KwpFrame* f = shapeFrame(7, KrRect(100, 200, 300, 400));
  KwpEllipseShape* s = contentOf<KwpEllipseShape>(f);
  s->m_fill.reset(kFillSolid);
  s->m_fill.m_crColor = 0x00FF00;
  KrShadowFormat shadow;
  shadow.m_nShadowType = 0;
  shadow.m_nOffsetX = shadow.m_nOffsetY = 30;
  s->setShadow(shadow);
  s->draw(&painter, f, f->m_rect, &vp, false);
  const std::vector<std::string> want = {"ellipse 130,230,330,430", "ellipse 100,200,300,400",
                                         "frameEllipse 100,200,300,400"};
  EXPECT_EQ(painter.calls, want);

  painter.calls.clear();
  s->draw(&painter, f, f->m_rect, &vp, true);  // fill suppressed
  EXPECT_EQ(painter.calls, std::vector<std::string>{"frameEllipse 100,200,300,400"});

  painter.calls.clear();
  s->m_line.m_crColor = 0xFFFFFFFFu;  // no outline
  s->m_fill.m_nType = kFillPicture;   // a picture fill goes through the figure too
  s->draw(&painter, f, f->m_rect, &vp, false);
  EXPECT_EQ(painter.calls, (std::vector<std::string>{"ellipse 130,230,330,430", "ellipse 100,200,300,400"}));
  painter.calls.clear();
  s->draw(&painter, f, f->m_rect, nullptr, false);
  EXPECT_EQ(painter.calls, std::vector<std::string>{"ellipse 130,230,330,430"})
      << "without a viewport no picture is decoded";
  delete f;
}

TEST_F(KwpDrawShapeTest, EachClassDrawsItsFigure) {
  KrViewport vp = identity();
  struct Case {
    uint8_t type;
    const char* outline;
  } cases[] = {
      {4, "line 100,200,300,400"},
      {6, "rectangle 100,200,300,400"},
      {7, "frameEllipse 100,200,300,400"},
      {8, "polyline n=3 first 100,200"},
      {9, "arc -100,200,300,600"},  // the ellipse of the quarter,
      {10, "framePie 100,200,300,400 0..90"},
  };
  for (const Case& c : cases) {
    KwpFrame* f = shapeFrame(c.type, KrRect(100, 200, 300, 400));
    KrDrawShape* s = KrDrawShape::ofFrame(f);
    if (c.type == 4) static_cast<KwpLineShape*>(s)->setPoints(KrPoint(0, 0), KrPoint(200, 200));
    if (c.type == 8) {
      const KrPoint pts[3] = {{0, 0}, {10, 10}, {20, 0}};
      static_cast<KwpPolyShape*>(s)->setPoints(pts, 3);
    }
    if (c.type == 10) static_cast<KwpAngleArcShape*>(s)->m_dEndAngle = 90;
    ShapeRecorder painter;
    s->draw(&painter, f, f->m_rect, &vp, false);
    ASSERT_EQ(painter.calls.size(), 1u) << int(c.type);
    EXPECT_EQ(painter.calls[0], c.outline);
    delete f;
  }
}

TEST_F(KwpDrawShapeTest, FramesCopyTheirShapesDeeply) {
  KwpFrame* f = shapeFrame(6, KrRect(0, 0, 1000, 1000));
  KwpRectShape* s = contentOf<KwpRectShape>(f);
  s->m_nRounding = 25;
  s->m_line.m_nWidth = 77;
  s->m_nRotation = 45;
  KwpFrame* copy = f->duplicate();
  KwpRectShape* c = contentOf<KwpRectShape>(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, s);
  EXPECT_EQ(c->m_nRounding, 25);
  EXPECT_EQ(c->m_line.m_nWidth, 77);
  EXPECT_EQ(c->m_nRotation, 45);
  delete f;  // the copy keeps its own shape
  EXPECT_EQ(c->m_nRounding, 25);
  delete copy;

  KwpFrame* arc = shapeFrame(9, KrRect(0, 0, 10, 10));
  contentOf<KwpArcShape>(arc)->setQuadrant(10, 10, 0, 0);
  KwpFrame* arcCopy = arc->duplicate();
  EXPECT_EQ(contentOf<KwpArcShape>(arcCopy)->m_nQuadrant, 2);
  delete arc;
  delete arcCopy;
}

TEST_F(KwpDrawShapeTest, NeighbourCallsReachTheContent) {
  KwpNeighbours& nb = KwpNeighbours::current();
  KwpFrame* poly = shapeFrame(8, KrRect(0, 0, 1000, 1000));
  EXPECT_FALSE(nb.contentIsClosed(poly));
  contentOf<KwpPolyShape>(poly)->m_bClosed = 1;
  EXPECT_TRUE(nb.contentIsClosed(poly));
  EXPECT_TRUE(nb.contentToggleFlip(poly, true));
  EXPECT_EQ(contentOf<KwpPolyShape>(poly)->m_bFlipH, 1);
  EXPECT_TRUE(poly->toggleFlipH());
  EXPECT_EQ(contentOf<KwpPolyShape>(poly)->m_bFlipH, 0);
  KrRect b;
  ASSERT_TRUE(nb.contentBounds(poly, &b));
  EXPECT_LT(b.left, 0);
  EXPECT_GT(b.right, 1000);
  KwpFrame* box = shapeFrame(3, KrRect(0, 0, 1000, 1000));
  EXPECT_FALSE(nb.contentBounds(box, &b));
  EXPECT_FALSE(nb.contentHitTest(box, 10, 10, 0));
  delete poly;
  delete box;
}

}  // namespace

// A drawn rectangle or ellipse with a hatch fill shows the pattern's dots
// and lines (the table's clear bits) in its fill colour on its back colour,
// as a preset shape's fill does; they were once painted the other way
// round, the fill colour on the pattern's ground.
TEST_F(KwpDrawShapeTest, DrawnShapesPaintAHatchsDotsInTheFillColour) {
  constexpr int32_t kSide = 32;
  constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;
  KrViewport vp = identity();
  for (uint8_t type : {uint8_t{6}, uint8_t{7}}) {
    for (int32_t pattern : {1, 7, 16, 40}) {
      KwpFrame* f = shapeFrame(type, KrRect(0, 0, kSide, kSide));
      KrDrawShape* s = KrDrawShape::ofFrame(f);
      ASSERT_NE(s, nullptr);
      s->m_fill.reset(kFillPattern);
      s->m_fill.setPattern(pattern);
      s->m_fill.setColor(kRed);
      s->m_fill.setBackColor(kBlue);
      s->m_line.m_crColor = 0xFFFFFFFFu;
      KrDib image;
      ASSERT_EQ(image.create(kSide, kSide, 16), 1);
      const int32_t stride = image.imageSize() / kSide;
      {
        KrPainter painter;
        ASSERT_TRUE(painter.begin(&image));
        painter.fillSolidRect(0, 0, kSide, kSide, 0xFFFFFF);
        s->draw(&painter, f, f->m_rect, &vp, false);
      }
      // The middle of the figure, clear of the fill's thin outline and of
      // the ellipse's curve.
      int32_t wrong = 0;
      for (int32_t y = 10; y < 22; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(image.bits() + y * stride);
        for (int32_t x = 10; x < 22; ++x) {
          const bool set = (KrHatchPatterns[pattern - 1][y & 7] >> (7 - (x & 7))) & 1;
          const uint16_t want = set ? 0x001F : 0xF800;  // blue, red in RGB565
          if (row[x] != want) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << "frame type " << int(type) << ", pattern " << pattern;
      delete f;
    }
  }
}
