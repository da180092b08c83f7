// Drawing-object figures: the painter calls of fills and outlines through a
// recording painter, legacy brush selection, and the hit tests, angles and
// default shadow offsets as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrDrawingFigures.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "graphics/shape/KrShapePaint.h"

namespace {

// One painter call with the state it was made in. What a to f mean depends on op: the edges for
// boxes, followed by the corner size or the two angles, but the number of points in a for
// polygons, polylines and curves.
struct Call {
  std::string op;
  double a, b, c, d, e, f;
  // -1 when no brush is selected.
  int16_t brushKind;
  // 999 when no pen is selected.
  uint32_t penStyle;
};

// Stores the overridden calls and reports success without drawing. A painter call that is not
// overridden leaves no trace in the list, so an expected count covers just the operations listed
// here.
class FigureRecorder : public KrPainter {
 public:
  std::vector<Call> calls;
  bool polygon(const KrPoint*, uint32_t n) override { return add("polygon", n); }
  // Keeps the x of the last point besides the count, which shows where the path ends. It reads p[n
  // - 1], so n must not be 0.
  bool polyline(const KrPoint* p, uint32_t n) override { return add("polyline", n, p[n - 1].x); }
  bool framePolygon(const KrPoint*, uint32_t n) override { return add("framePolygon", n); }
  bool polyBezier(const KrPoint* p, uint32_t n) override { return add("bezier", n, p[n - 1].x); }
  bool roundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch) override {
    return add("roundRect", l, t, r, b, cw, ch);
  }
  bool pie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override {
    return add("pie", l, t, r, b, a1, a2);
  }
  bool fillPie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override {
    return add("fillPie", l, t, r, b, a1, a2);
  }
  bool rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override {
    return add("rect", l, t, r, b);
  }
  void drawLine(int32_t a, int32_t b, int32_t c, int32_t d) override { add("line", a, b, c, d); }
  bool ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override {
    return add("ellipse", l, t, r, b);
  }
  KrBrush* brush() const { return m_pBrush; }
  KrPen* pen() const { return m_pPen; }

 private:
  bool add(const char* op, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0,
           double f = 0) {
    calls.push_back(Call{op, a, b, c, d, e, f, m_pBrush ? m_pBrush->m_nKind : int16_t(-1),
                         m_pPen ? m_pPen->m_nStyle : 999u});
    return true;
  }
};

class DrawingFiguresTest : public KrTestHeap {};

// The smallest line that gets drawn: a dash style other than 0 and a width marked as set. Tests
// switch off one property at a time from here.
KrLineFormat visibleLine() {
  KrLineFormat line;
  line.m_nStyle = 1;
  line.m_nWidth = 2;
  line.m_bHasWidth = 1;
  return line;
}

TEST_F(DrawingFiguresTest, FreeformOutlines) {
  KrLineFormat line = visibleLine();
  // The doubled start point is to be dropped, so three points become a polyline of two.
  const KrPoint repeated[] = {{0, 0}, {0, 0}, {10, 0}};
  DrawingFigureParams p;
  p.points = repeated;
  p.count = 3;
  FigureRecorder r;
  FigureOutline(line, &r, kFigureFreeform, KrRect(0, 0, 10, 0), p);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].op, "polyline");
  EXPECT_EQ(r.calls[0].a, 2);
  // A Bezier path needs 3k + 1 points. Of six only four can be used, and the last two are left
  // out.
  const KrPoint six[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  p.points = six;
  p.count = 6;
  p.curve = true;
  FigureRecorder c;
  FigureOutline(line, &c, kFigureFreeform, KrRect(0, 0, 5, 5), p);
  ASSERT_EQ(c.calls.size(), 1u);
  EXPECT_EQ(c.calls[0].op, "bezier");
  EXPECT_EQ(c.calls[0].a, 4);  // the start and points 1..3
  EXPECT_EQ(c.calls[0].b, 3);
  // The same parameters go on being used, so the curve flag has to be cleared before the closed
  // outline is tried.
  p.curve = false;
  p.closed = true;
  FigureRecorder closed;
  FigureOutline(line, &closed, kFigureFreeform, KrRect(0, 0, 5, 5), p);
  EXPECT_EQ(closed.calls[0].op, "framePolygon");
  // Compound kind 0 draws nothing; so does no dash style (except freeform).
  line.m_nCompound = 0;
  // Shared by the next two outlines: a call from either one would show up in the final check.
  FigureRecorder none;
  FigureOutline(line, &none, kFigureRect, KrRect(0, 0, 5, 5), p);
  // Set back to 1 so that the missing dash style is the only reason for drawing nothing.
  line.m_nCompound = 1;
  line.m_nStyle = 0;
  FigureOutline(line, &none, kFigureRect, KrRect(0, 0, 5, 5), p);
  EXPECT_TRUE(none.calls.empty());
}

TEST_F(DrawingFiguresTest, OutlineBrushesAndRestoredState) {
  KrLineFormat line = visibleLine();
  FigureRecorder r;
  KrBrush mine(0x00FF00);
  KrPen pen(0, 3, 0u);
  r.selectBrush(&mine);
  r.selectPen(&pen);
  FigureOutline(line, &r, kFigureRect, KrRect(0, 0, 5, 5), DrawingFigureParams());
  FigureOutline(line, &r, kFigureEllipse, KrRect(0, 0, 5, 5), DrawingFigureParams());
  DrawingFigureParams rounded;
  rounded.radii = KrPoint(0, 0);
  FigureOutline(line, &r, kFigureRoundRect, KrRect(0, 0, 5, 5), rounded);
  ASSERT_EQ(r.calls.size(), 2u);  // the ellipse outline is the frame call, not recorded
  // The plain rectangle is outlined with a solid brush selected, the rounded one with a kNone
  // brush, so that its inside is not filled.
  EXPECT_EQ(r.calls[0].brushKind, KrBrush::kSolid);
  EXPECT_EQ(r.calls[1].op, "rect");  // no radii: a rectangle
  EXPECT_EQ(r.calls[1].brushKind, KrBrush::kNone);
  // Checked after three figures of different kinds, so each of those paths has to put the caller's
  // brush and pen back.
  EXPECT_EQ(r.brush(), &mine);
  EXPECT_EQ(r.pen(), &pen);
}

TEST_F(DrawingFiguresTest, FillOperations) {
  KrFillFormat fill(kFillSolid);
  fill.setColor(0x0000FF);
  FigureRecorder r;
  // The corner size follows the width, not the height or the larger side: 20 % of 100 is 20, and
  // for the tall rectangle 20 % of 50 is 10.
  FigureFillRect(fill, &r, KrRect(0, 0, 100, 50), 20);
  FigureFillRect(fill, &r, KrRect(0, 0, 50, 100), 20);
  FigureFillPie(fill, &r, KrRect(0, 0, 10, 10), 300.7, 30.2);
  FigureFillArc(fill, &r, KrRect(10, 10, 30, 20), 1);
  ASSERT_EQ(r.calls.size(), 4u);
  EXPECT_EQ(r.calls[0].e, 20);
  EXPECT_EQ(r.calls[0].f, 20);
  EXPECT_EQ(r.calls[1].f, 10);
  // Angles are cut to whole degrees, 300 and 30. The end lies before the start, so a full turn is
  // added: 30 + 360 = 390.
  EXPECT_EQ(r.calls[2].e, 300);
  EXPECT_EQ(r.calls[2].f, 390);  // sweep 90
  EXPECT_EQ(r.calls[3].op, "fillPie");
  // A quarter arc is drawn as a pie of the whole ellipse, twice the size of the given rectangle:
  // 20 wide becomes 40, so right is 10 + 40; 10 high becomes 20, so bottom is 10 + 20.
  EXPECT_EQ(r.calls[3].c, 50);  // extended right
  EXPECT_EQ(r.calls[3].d, 30);  // and down
  for (const Call& c : r.calls) EXPECT_EQ(c.penStyle, 1u);
  // No fill, no colour: nothing; gradients fill the polygon with no brush of their own.
  KrFillFormat none(kFillNone);
  FigureRecorder n;
  FigureFillEllipse(none, &n, KrRect(0, 0, 5, 5));
  KrFillFormat noColor(kFillSolid);
  // The field is written directly, to get a solid fill that has no colour.
  noColor.m_crColor = 0xFFFFFFFF;
  FigureFillEllipse(noColor, &n, KrRect(0, 0, 5, 5));
  EXPECT_TRUE(n.calls.empty());
  const KrPoint tri[] = {{0, 0}, {10, 0}, {5, 5}};
  FigureRecorder poly;
  FigureFillPolygon(fill, &poly, tri, 3);
  // The polygon is filled under a null pen, unlike the figures above, whose pen style is 1.
  EXPECT_EQ(poly.calls[0].penStyle, KrPen::kNullStyle);
  EXPECT_EQ(poly.calls[0].brushKind, KrBrush::kSolid);
}

TEST_F(DrawingFiguresTest, LegacyBrushSelection) {
  struct Row {
    int32_t type;
    uint32_t color, back;
    int32_t style;
    // False means that the painter must be left as it was. A pattern whose two colours are equal
    // would show nothing of the pattern, so a solid brush is expected for it.
    bool selected;
    int16_t kind;
  } rows[] = {
      {kFillSolid, 0x0000FF, 0, 0, true, KrBrush::kSolid},
      {kFillPattern, 0x0000FF, 0x00FF00, 0, true, KrBrush::kPattern},
      {kFillPattern, 0x0000FF, 0x0000FF, 0, true, KrBrush::kSolid},
      {kFillPicture, 0x0000FF, 0, 0, false, 0},
      {kFillSolid, 0xFFFFFFFE, 0, 0, false, 0},
      {kFillNone, 0x0000FF, 0, 0, false, 0},
  };
  for (const Row& row : rows) {
    KrFillFormat fill(row.type);
    fill.m_crColor = row.color;
    fill.m_crBackColor = row.back;
    fill.m_nPattern = 2;
    FigureRecorder p;
    KrBrush before, brush;
    p.selectBrush(&before);
    // Returns the brush that was selected before, for the caller to put back, or null when the
    // fill has no brush to offer. The caller owns the new brush, which must outlive its selection.
    KrBrush* previous = fill.selectBrush(&p, &brush);
    EXPECT_EQ(previous != nullptr, row.selected) << row.type;
    if (row.selected) {
      EXPECT_EQ(previous, &before);
      EXPECT_EQ(p.brush(), &brush);
      EXPECT_EQ(brush.m_nKind, row.kind) << row.type;
    } else {
      EXPECT_EQ(p.brush(), &before);
    }
  }
}

TEST_F(DrawingFiguresTest, HitTestsAndAngles) {
  KrLineFormat wide;
  // Half the width is the reach of the hit test: 1000 beyond the edge. For the thin line half
  // would be 5, so a minimum of 500 applies.
  wide.m_nWidth = 2000;
  KrLineFormat thin;
  thin.m_nWidth = 10;
  KrRect r(0, 0, 100, 100);
  EXPECT_TRUE(hitTest(wide, KrPoint(-1000, 50), r));
  EXPECT_FALSE(hitTest(wide, KrPoint(-1001, 50), r));
  // The right edge is 100 + 1000, and a point exactly on it is outside, while the left edge at
  // -1000 is still inside.
  EXPECT_FALSE(hitTest(wide, KrPoint(1100, 50), r));  // right edge exclusive
  EXPECT_TRUE(hitTest(thin, KrPoint(-500, 50), r));
  EXPECT_FALSE(hitTest(thin, KrPoint(-501, 50), r));
  struct A {
    int32_t x1, y1;
    double deg;
  } angles[] = {{5, 0, 0}, {-5, 0, 180}, {0, -5, 90}, {0, 5, 270}};
  // y grows downwards but angles run counterclockwise, so a point above the origin is at 90
  // degrees and one below it at 270.
  for (const A& a : angles) EXPECT_NEAR(vectorAngle(0, 0, a.x1, a.y1), a.deg, 1e-4);
  EXPECT_NEAR(vectorAngleRadians(0, 0, 0, -5), 3.141592 / 2, 1e-6);
  KrRect empty = pointsBounds(nullptr, 0);
  // Without points the bounds are inverted, the largest number on the left and the smallest on the
  // right. Check for this before taking a width, as right - left would overflow.
  EXPECT_EQ(empty.left, 0x7FFFFFFF);
  EXPECT_EQ(empty.right, static_cast<int32_t>(0x80000000u));
  const KrPoint sq[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  // The 3 is the index of the last point, not the count. With three points the closing segment
  // would be the diagonal through (50, 50), which is expected to miss; with four it is the left
  // side, which (1, 50) hits.
  EXPECT_TRUE(polylineHit(sq, 3, KrPoint(50, 2), 3));
  EXPECT_TRUE(polylineHit(sq, 3, KrPoint(1, 50), 3));  // the closing segment
  EXPECT_FALSE(polylineHit(sq, 3, KrPoint(50, 50), 3));
  // (52, 50) is about 1.4 away from the diagonal and within the tolerance of 3; (80, 20) is about
  // 42 away.
  EXPECT_TRUE(segmentHit(KrPoint(0, 0), KrPoint(100, 100), KrPoint(52, 50), 3));
  EXPECT_FALSE(segmentHit(KrPoint(0, 0), KrPoint(100, 100), KrPoint(80, 20), 3));
  KrLineFormat arrows;
  arrows.m_nWidth = 20;
  arrows.setEndKinds(1, 0);
  arrows.setStartSize(5);
  KrRect g(0, 0, 10, 10);
  growByLine(arrows, &g);
  // The line width and the arrow size both push the edge out. 5 * 14400 / 254 is 283 in whole
  // numbers, so left becomes -303.
  EXPECT_EQ(g.left, -20 - 5 * 14400 / 254);
}

TEST_F(DrawingFiguresTest, DefaultShadowOffsets) {
  struct Row {
    int32_t kind;
    KrPoint start;
    // Both input and output: a2 and b2 are the values expected afterwards. Kind 0 without f1
    // replaces them with 44; with f1 they are kept and their signs give the direction of the
    // offset.
    int32_t a, b;
    bool f1;
    // Used by the rows of kind 2. In the two rows with p = -1, x takes the sign of q and y the
    // sign of p.
    int32_t p, q, r;
    KrPoint expected;
    int32_t a2, b2;
  } rows[] = {
      {0, {0, 0}, 0, 0, false, 0, 0, 0, {120, 120}, 44, 44},
      {0, {0, 0}, -3, -4, true, 0, 0, 0, {-120, -120}, -3, -4},
      {0, {0, 0}, 3, -4, true, 0, 0, 0, {120, -120}, 3, -4},
      {1, {5, 5}, 0, 0, false, 0, 0, 0, {-120, -120}, 0, 0},
      {2, {0, 7}, 0, 0, false, -1, 1, 0, {120, -120}, 0, 0},
      {2, {0, 7}, 0, 0, false, 0, 1, -1, {0, 0}, 0, 0},
      {2, {0, 7}, 0, 0, false, 0, 0, 0, {0, 7}, 0, 0},  // no rule: unchanged
      {2, {9, 7}, 0, 0, false, -1, -1, 0, {-120, -120}, 0, 0},
      {5, {1, 1}, 2, 1, false, 0, 0, 0, {120, 120}, 2, 1},
      {5, {1, 1}, 2, 0, false, 0, 0, 0, {1, 1}, 2, 0},
      {3, {1, 1}, 2, 0, false, 0, 0, 0, {1, 1}, 2, 0},
  };
  for (const Row& r : rows) {
    // The function changes the offset and both numbers through pointers, so it works on copies and
    // the table stays as it is. When no rule matches, the start value has to come back untouched.
    KrPoint o = r.start;
    int32_t a = r.a, b = r.b;
    DrawingObjectDefaultShadow(r.kind, &o, &a, &b, r.f1, false, r.p, r.q, r.r);
    EXPECT_TRUE(o.x == r.expected.x && o.y == r.expected.y) << r.kind << ": " << o.x << "," << o.y;
    EXPECT_EQ(a, r.a2);
    EXPECT_EQ(b, r.b2);
  }
}

TEST_F(DrawingFiguresTest, PlacingMovesByThePositionAndTheOrigin) {
  const ShapeDrawView view{96, 96, 10000, 1};
  KrFillFormat fill(kFillSolid);
  fill.setColor(0x0000FF);
  // At 96 pixels per inch one pixel is 15 twips: 1440 / 15 is 96 and 720 / 15 is 48. The origin is
  // already in pixels and is added after the conversion.
  const KrPoint position(1440, 720), origin(5, 7);  // 96 and 48 pixels
  FigureRecorder r;
  PlaceEllipse(fill, &r, position, KrRect(0, 0, 150, 300), view, origin);
  PlaceRoundRect(fill, &r, position, KrRect(0, 0, 150, 300), 150, 300, 20, view, origin);
  PlacePie(fill, &r, position, KrRect(0, 0, 150, 150), 0, 90, view, origin);
  ASSERT_EQ(r.calls.size(), 3u);
  EXPECT_EQ(r.calls[0].a, 101);  // 96 + 5
  EXPECT_EQ(r.calls[0].b, 55);   // 48 + 7
  // The rectangle of 150 by 300 twips is 10 by 20 pixels, so the far corner is 101 + 10 and 55 +
  // 20.
  EXPECT_EQ(r.calls[0].c, 111);
  EXPECT_EQ(r.calls[0].d, 75);
  EXPECT_EQ(r.calls[1].a, 102);  // moved by a tenth of the extents: 15 twips
  // A tenth of 300 is 30 twips, two pixels further down than the ellipse.
  EXPECT_EQ(r.calls[1].b, 57);
  EXPECT_EQ(r.calls[2].op, "pie");
  const KrPoint tri[] = {{0, 0}, {10, 0}, {5, 5}};
  FigureRecorder p;
  PlacePolygon(fill, &p, position, tri, 3, true, view, origin);
  ASSERT_EQ(p.calls.size(), 1u);
  EXPECT_EQ(p.calls[0].a, 4);  // the closing point added
  FigureRecorder none;
  // A null array is refused even though the count says 3.
  PlacePolygon(fill, &none, position, nullptr, 3, true, view, origin);
  EXPECT_TRUE(none.calls.empty());
  // The rectangle is one pixel in size; the return value of 1 is what is tested here, not the
  // calls.
  EXPECT_EQ(PlaceShadedRect(fill, &none, position, KrRect(0, 0, 15, 15), view, origin), 1);
}

}  // namespace
