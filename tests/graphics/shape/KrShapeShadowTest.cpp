// Classic shadows: the point transform chains, the chains a shadow builds,
// its bounds, the painter calls of one shadow copy and rendered pixels.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeDraw.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/Transform3DChain.h"
#include "graphics/shape/TransformChain.h"
#include "image/KrDib.h"

// Drives shadow code at three depths: bare point transforms, the chains and painter calls that
// come from a shape's shadow settings, and pixels drawn into a 16-bit image. The shape fixture
// builds a filled shape with a shadow and keeps it alive, while tests adjust the stored shadow and
// ask again. A recording painter notes each overridden drawing call together with the brush and
// pen selected at that moment, so calls can be compared without an image. Box and offset inputs
// are in twips; recorded points and pixel probes are in device pixels.
bool operator==(const KrPoint& a, const KrPoint& b) { return a.x == b.x && a.y == b.y; }
// Both operators stand outside the unnamed namespace because gtest's templates find them by
// argument lookup in the namespace of KrPoint.
std::ostream& operator<<(std::ostream& o, const KrPoint& p) {
  return o << "(" << p.x << ", " << p.y << ")";
}

namespace {

// 1440 twips an inch over 96 dots gives the 15, with 10000 as the zoom for 100 %. An offset of 150
// twips therefore has to arrive at the painter as 10 pixels.
const ShapeDrawView kView{96, 96, 10000, 1};  // 15 twips a pixel

struct Call {
  std::string op;
  std::vector<KrPoint> pts;
  uint32_t brushColor = 0;
  // Stays -1 when the painter has no brush; brushColor alone cannot tell that from black, since
  // both read 0.
  int16_t brushKind = -1;
  bool penVisible = false;
};

// The overrides draw nothing, and those with a result report success, so the shadow code runs its
// normal path to the end. No image has to be attached first.
class RecordingPainter : public KrPainter {
 public:
  std::vector<Call> calls;
  void beginPath(bool) override { add("begin"); }
  void endPath() override { add("end"); }
  bool fillPath() override { return add("fill"); }
  bool strokePath() override { return add("stroke"); }
  void abortPath() override { add("abort"); }
  void moveTo(double x, double y) override { add("moveTo", {KrPoint(x, y)}); }
  void lineTo(double x, double y) override { add("lineTo", {KrPoint(x, y)}); }
  void drawLine(int32_t a, int32_t b, int32_t c, int32_t d) override {
    add("line", {KrPoint(a, b), KrPoint(c, d)});
  }
  bool ellipse(int32_t a, int32_t b, int32_t c, int32_t d) override {
    return add("ellipse", {KrPoint(a, b), KrPoint(c, d)});
  }
  // The points are copied because the caller's array need not live longer than the call, while the
  // record is read afterwards.
  bool polylineTo(const KrPoint* p, uint32_t n) override {
    return add("polylineTo", std::vector<KrPoint>(p, p + n));
  }
  bool polygon(const KrPoint* p, uint32_t n) override {
    return add("polygon", std::vector<KrPoint>(p, p + n));
  }
  bool polyBezierTo(const KrPoint* p, uint32_t n) override {
    return add("bezierTo", std::vector<KrPoint>(p, p + n));
  }
  // Returns copies in call order, so a result stays usable after calls.clear().
  std::vector<Call> only(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : calls) {
      if (c.op == op) out.push_back(c);
    }
    return out;
  }
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.op);
    return out;
  }

 private:
  // Brush and pen are read here, at the time of the call, because the drawing code may select
  // others before the test looks. The constant true lets the bool overrides return it directly.
  bool add(const char* op, std::vector<KrPoint> pts = {}) {
    Call c{op, std::move(pts)};
    if (m_pBrush != nullptr) {
      c.brushKind = m_pBrush->m_nKind;
      // Red goes into the low byte, the same layout the tests use for setColor, where 0x0000FF is
      // red.
      c.brushColor = m_pBrush->m_nRed | (m_pBrush->m_nGreen << 8) | (m_pBrush->m_nBlue << 16);
    }
    // No pen at all counts as an invisible one.
    c.penVisible = m_pPen != nullptr && m_pPen->isVisible();
    calls.push_back(c);
    return true;
  }
};

class ShapeShadowTest : public KrTestHeap {
 protected:
  // The shapes are deleted before the base class tears down. Left to the vector's own destructor
  // they would live until the fixture is destroyed, which is after TearDown.
  void TearDown() override {
    shapes.clear();
    KrTestHeap::TearDown();
  }
  // The fixture owns the shape. The returned pointer stays valid when the vector grows, because
  // only the unique_ptr moves, not the shape. The red body differs from the grey shadow, so a
  // recorded colour shows which of them was painted.
  KrShape* make(int32_t preset, int32_t type, int32_t ox, int32_t oy) {
    shapes.emplace_back(new KrShape(preset));
    KrShape* s = shapes.back().get();
    s->m_fill.reset(kFillSolid);
    s->m_fill.setColor(0x0000FF);
    KrShadowFormat sh;
    sh.m_nShadowType = type;
    sh.m_nOffsetX = ox;
    sh.m_nOffsetY = oy;
    sh.m_crColor = 0x404040;
    s->setShadow(sh);
    return s;
  }
  // Fills the two chains for the first and second shadow copy. Both are reset before the build, so
  // a step left active by an earlier call cannot pass for a result of this one.
  static void bounds(KrShape* s, TransformChain* a, TransformChain* b, const KrRect& box) {
    TransformChain::init(a);
    TransformChain::init(b);
    s->buildShadowChains(a, b, box, 1, nullptr, nullptr);
  }
  std::vector<std::unique_ptr<KrShape>> shapes;
};

TEST(TransformChainTest, ProjectPointTruncatesAndDivides) {
  ShapeTransform t;
  ShapeTransform::Init(&t);
  KrPoint p;
  ASSERT_TRUE(ProjectPoint(t, 7, -9, &p));
  EXPECT_EQ(p, KrPoint(7, -9));
  // 3 * 0.5 = 1.5 is cut to 1, not rounded to 2.
  ShapeTransform::SetAffine(&t, 0.5f, 0, 0, 0, 0.5f, 0);
  ASSERT_TRUE(ProjectPoint(t, 3, 3, &p));
  EXPECT_EQ(p, KrPoint(1, 1));
  // Projective with w = 2 at (3, 3): the truncated (1, 1) is divided again.
  t.m_nKind = 2;
  // w is m[6] * x + m[7] * y + m[8], here 3/6 + 3/6 + 1 = 2. The second division gives 1 / 2,
  // which is cut to 0.
  t.m[6] = 1.0f / 6, t.m[7] = 1.0f / 6, t.m[8] = 1;
  ASSERT_TRUE(ProjectPoint(t, 3, 3, &p));
  EXPECT_EQ(p, KrPoint(0, 0));
  // w of zero or below: the point has no image, and stays untouched.
  struct {
    float m6;
    int32_t x;
  } rows[] = {{-1.0f / 3, 3}, {-1.0f, 3}, {NAN, 1}};
  // With y at 0 and m[8] at 1, w is m6 * x + 1, so the rows give 0, -2 and NaN. NaN fails every
  // ordered comparison, so a test for "w <= 0" alone would let the last row through.
  for (const auto& r : rows) {
    t.m[6] = r.m6, t.m[7] = 0, t.m[8] = 1;
    p = KrPoint(42, 42);
    EXPECT_FALSE(ProjectPoint(t, r.x, 0, &p)) << r.m6;
    EXPECT_EQ(p, KrPoint(42, 42));
  }
  // Saturation instead of undefined conversions.
  ShapeTransform::SetAffine(&t, 1e10f, 0, 0, 0, -1e10f, 0);
  // The rows above ran with kind 2 and left a NaN in m[6]; kind 1 makes this an affine case again.
  t.m_nKind = 1;
  // INT32_MAX * 1e10 is about 2.1e19, far outside int32_t, so x must stop at the largest value and
  // y, with the negative factor, at the smallest.
  ASSERT_TRUE(ProjectPoint(t, INT32_MAX, INT32_MAX, &p));
  EXPECT_EQ(p, KrPoint(INT32_MAX, INT32_MIN));
}

TEST(TransformChainTest, PerspectiveStepAndInactiveChain) {
  TransformChain c;
  TransformChain::init(&c);
  EXPECT_TRUE(c.isIdentity());
  KrPoint p;
  ASSERT_TRUE(TransformChain::apply(c, -123, 456, &p));
  EXPECT_EQ(p, KrPoint(-123, 456));
  struct {
    int32_t px, py;
    bool fixed;
    float m6, m7;
  } rows[] = {{0, -1000, false, 0, -0.0152778f}, {0, -2000, true, 0, -0.0335693f},
              {1000, 0, false, 0.0152778f, 0}};
  // The x perspective lands in m[6] and the y perspective in m[7], sign kept. The fixed row equals
  // -2000 / 131072 * 2.2 = -0.0335693, the same formula the chain test expects for direction code
  // 19.
  for (const auto& r : rows) {
    TransformChain::init(&c);
    TransformChain::setPerspective(&c, r.px, r.py, r.fixed, 1440, 10000);
    EXPECT_TRUE(c.steps[5].m_bActive);
    EXPECT_NE(c.steps[5].m_nKind, 1);
    EXPECT_NEAR(c.steps[5].m[6], r.m6, 1e-6);
    EXPECT_NEAR(c.steps[5].m[7], r.m7, 1e-6);
  }
  // A zero divisor (no resolution) sets nothing.
  TransformChain::init(&c);
  TransformChain::setPerspective(&c, 0, -1000, false, 0, 10000);
  EXPECT_FALSE(c.steps[5].m_bActive);
}

TEST(Transform3DChainTest, TurnsPerspectiveAndDepthClamp) {
  Transform3DChain c;
  Transform3DChain::init(&c);
  // The first two numbers are the centre of the turn. The point (110, 100) lies 10 to the right of
  // it and a quarter turn puts it 10 below, at (100, 110).
  Transform3D::Build(&c, 100, 100, 0, 0, static_cast<float>(M_PI / 2), 0, 96, 10000, 0, 0);
  float pts[2] = {110, 100};
  Transform3D::Apply(c, pts, 1, 0);
  EXPECT_NEAR(pts[0], 100, 1e-3);
  EXPECT_NEAR(pts[1], 110, 1e-3);  // y grows downward
  // A field of view below one degree acts as one degree.
  Transform3DChain a, b;
  Transform3DChain::init(&a);
  Transform3DChain::init(&b);
  Transform3D::Build(&a, 0, 0, 0, 0, 0, 0.5f, 96, 10000, 0, 0);
  Transform3D::Build(&b, 0, 0, 0, 0, 0, 1.0f, 96, 10000, 0, 0);
  // Compared without a tolerance: once 0.5 is raised to 1, both builds compute from identical
  // input.
  EXPECT_EQ(a.steps[4].m[14], b.steps[4].m[14]);
  // A point at or behind the eye stays finite.
  Transform3DChain f;
  Transform3DChain::init(&f);
  Transform3D::Build(&f, 0, 0, 0, 0, 0, 179, 96, 10000, 0, 0);
  float q[2] = {10, 10};
  Transform3D::Apply(f, q, 1, 1e9f);
  // Only finiteness is checked, since a point behind the eye has no meaningful position. A
  // division by a zero w would show up here as infinity or NaN.
  EXPECT_TRUE(std::isfinite(q[0]) && std::isfinite(q[1]));
  // Skew moves by depth along its direction and flattens z.
  Transform3DChain s;
  Transform3DChain::init(&s);
  // The last two arguments are the skew's direction and amount: depth 100 * 0.5 = 50 along angle 0
  // moves the point right and leaves y alone.
  Transform3D::Build(&s, 0, 0, 0, 0, 0, 0, 96, 10000, 0, 0.5f);
  float r[2] = {0, 0};
  Transform3D::Apply(s, r, 1, 100);
  EXPECT_NEAR(r[0], 50, 1e-3);
  EXPECT_NEAR(r[1], 0, 1e-3);
}

TEST_F(ShapeShadowTest, KindsAndDirectionCodes) {
  // In these rows a known type gives the kind type + 1, while 8 and -1 give 0. Type 0 takes its
  // code from the signs of the offsets, except that the pair 25400, 25400 gives 14 where 5, 5
  // gives 6. Type 2 looks at scales, perspective and origins instead: with syx 1 and syy -1, py 0
  // gives 7 but py -1 gives 15.
  struct Row {
    int32_t type, ox, oy, sxx, syx, syy, py, originX, originY;
    int32_t kind, code;
  } rows[] = {
      {0, 25400, 25400, 0, 0, 0, 0, 0, 0, 1, 14}, {0, -5, -5, 0, 0, 0, 0, 0, 0, 1, 1},
      {0, 5, -5, 0, 0, 0, 0, 0, 0, 1, 2},         {0, -5, 5, 0, 0, 0, 0, 0, 0, 1, 5},
      {0, 5, 5, 0, 0, 0, 0, 0, 0, 1, 6},          {1, 5, 5, 0, 0, 0, 0, 0, 0, 2, 13},
      {2, 0, 0, 1, 0, 1, 0, -1, -1, 3, 9},        {2, 0, 0, 1, 0, 1, 0, 1, 1, 3, 10},
      {2, 0, 0, 1, 0, 1, 0, 1, -1, 3, 0},         {2, 0, 0, 0, 1, 1, 0, 0, 0, 3, 3},
      {2, 0, 0, 0, -1, 1, 0, 0, 0, 3, 4},         {2, 0, 0, 0, 1, -1, 0, 0, 0, 3, 7},
      {2, 0, 0, 0, -1, -1, 0, 0, 0, 3, 8},        {2, 0, 0, 0, 1, 0, -1, 0, 0, 3, 11},
      {2, 0, 0, 0, -1, 0, -1, 0, 0, 3, 12},       {2, 0, 0, 0, 1, -1, -1, 0, 0, 3, 15},
      {2, 0, 0, 0, -1, -1, -1, 0, 0, 3, 16},      {2, 0, 0, 0, 0, 1, -1, 0, 0, 3, 19},
      {2, 0, 0, 0, 0, -1, 0, 0, 0, 3, 20},        {2, 0, 0, 0, 1, 1, -1, 0, 0, 3, 3},
      {2, 0, 0, 0, 1, 1, 1, 0, 0, 3, 14},         {2, 0, 0, 0, 0, 0, 0, 0, 0, 3, 14},
      {5, 5, 5, 0, 0, 0, 0, 0, 0, 6, 17},         {5, -5, -5, 0, 0, 0, 0, 0, 0, 6, 18},
      {5, 5, -5, 0, 0, 0, 0, 0, 0, 6, 0},         {6, 5, 5, 0, 0, 0, 0, 0, 0, 7, 21},
      {3, 5, 5, 0, 0, 0, 0, 0, 0, 4, 0},          {8, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0},
      {-1, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    KrShape* s = make(1, r.type, r.ox, r.oy);
    // Kind and direction are worked out from the stored shadow when asked, so changing it in place
    // after setShadow is enough.
    KrShadowFormat& sh = *s->m_pShadow;
    sh.m_nScaleXToX = r.sxx, sh.m_nScaleYToX = r.syx, sh.m_nScaleYToY = r.syy;
    sh.m_nPerspectiveY = r.py, sh.m_nOriginX = r.originX, sh.m_nOriginY = r.originY;
    EXPECT_EQ(s->shadowKind(), r.kind) << r.type;
    EXPECT_EQ(s->shadowDirection(), r.code) << r.type << " " << r.syx << " " << r.syy << " " << r.py;
  }
  // A shape that never got a shadow answers 0 to both, just like an unknown type.
  KrShape plain(1);
  EXPECT_EQ(plain.shadowKind(), 0);
  EXPECT_EQ(plain.shadowDirection(), 0);
}

TEST_F(ShapeShadowTest, ChainsPlaceTheCopies) {
  // The steps have fixed places: 0 moves the box centre to the origin, 1 turns, 4 scales and
  // skews, 5 adds perspective and 7 moves back out with the offset. Translations sit in m[2] and
  // m[5].
  TransformChain a, b;
  const KrRect box(0, 0, 1000, 500);
  // Offset: centre out, offset back in.
  KrShape* s = make(1, 0, 100, 50);
  // The centre of the 1000 x 500 box is (500, 250), so step 0 holds its negative and step 7 holds
  // 500 + 100 = 600 and 250 + 50 = 300. A single copy leaves the second chain at identity.
  bounds(s, &a, &b, box);
  EXPECT_EQ(a.steps[0].m[2], -500);
  EXPECT_EQ(a.steps[0].m[5], -250);
  EXPECT_EQ(a.steps[7].m[2], 600);
  EXPECT_EQ(a.steps[7].m[5], 300);
  EXPECT_FALSE(a.steps[1].m_bActive);
  EXPECT_TRUE(b.isIdentity());
  // Turned by 90 degrees: the turn step joins.
  s->m_nRotation = 90;
  bounds(s, &a, &b, box);
  ASSERT_TRUE(a.steps[1].m_bActive);
  // m[0] is the cosine and m[3] the sine of 90 degrees.
  EXPECT_NEAR(a.steps[1].m[0], 0, 1e-6);
  EXPECT_NEAR(a.steps[1].m[3], 1, 1e-6);
  // Emboss: the second copy at the mirrored offset.
  KrShape* e = make(1, 5, 100, 50);
  // The second copy takes the offset with its sign turned: 500 - 100 = 400 and 250 - 50 = 200.
  bounds(e, &a, &b, box);
  EXPECT_EQ(b.steps[7].m[2], 400);
  EXPECT_EQ(b.steps[7].m[5], 200);
  // Double: the second copy at the second offset.
  KrShape* d = make(1, 1, 100, 50);
  d->m_pShadow->m_nSecondOffsetX = -30;
  d->m_pShadow->m_nSecondOffsetY = 70;
  // The second copy uses its own pair: 500 - 30 = 470 and 250 + 70 = 320.
  bounds(d, &a, &b, box);
  EXPECT_EQ(b.steps[7].m[2], 470);
  EXPECT_EQ(b.steps[7].m[5], 320);
  // The default pair is taken as EMU once and kept in twips.
  KrShape* def = make(1, 0, 25400, 25400);
  // At 635 EMU a twip, 25400 becomes 40, and 500 + 40 = 540. Building the chains therefore writes
  // to the shape's shadow, and later readers see 40.
  bounds(def, &a, &b, box);
  EXPECT_EQ(def->m_pShadow->m_nOffsetX, 40);
  EXPECT_EQ(def->m_pShadow->m_nOffsetY, 40);
  EXPECT_EQ(a.steps[7].m[2], 540);
  // Perspective, code 3: scale and skew with the added 1.
  KrShape* p = make(1, 2, 0, 0);
  // Both factors are the field over 65536 times 0.4: 2.5 * 0.4 = 1 and 1.25 * 0.4 = 0.5.
  p->m_pShadow->m_nScaleYToX = 65536 * 5 / 2;  // factor 1
  p->m_pShadow->m_nScaleYToY = 65536 * 5 / 4;  // factor 0.5
  bounds(p, &a, &b, box);
  EXPECT_FLOAT_EQ(a.steps[4].m[1], 1.0f);
  EXPECT_FLOAT_EQ(a.steps[4].m[4], 0.5f);
  EXPECT_FLOAT_EQ(a.steps[4].m[2], 1.0f);
  EXPECT_FALSE(a.steps[5].m_bActive);
  // Code 19: the fixed y scale and twice the perspective.
  p->m_pShadow->m_nScaleYToX = 0;
  p->m_pShadow->m_nPerspectiveY = -1000;
  bounds(p, &a, &b, box);
  EXPECT_FLOAT_EQ(a.steps[4].m[4], 0.50086669921875f);
  EXPECT_NEAR(a.steps[5].m[7], -2000 / 131072.0 * 2.2, 1e-6);
  // Code 0 (mixed origins): nothing moves.
  p->m_pShadow->m_nScaleXToX = 1;
  p->m_pShadow->m_nScaleYToY = 1;
  p->m_pShadow->m_nOriginX = 1;
  p->m_pShadow->m_nOriginY = -1;
  // The perspective of -1000 is still set, yet with code 0 it adds no step either.
  bounds(p, &a, &b, box);
  EXPECT_TRUE(a.isIdentity());
  EXPECT_TRUE(b.isIdentity());
}

TEST_F(ShapeShadowTest, BoundsAndTurnedExtents) {
  // A quarter turn swaps the sides: 1000 * cos + 500 * sin gives a width of 500, and the height
  // becomes 1000.
  KrPoint e = KrShape::rotatedExtent(KrRect(0, 0, 1000, 500), std::cos(1.5707963f),
                                     std::sin(1.5707963f));
  EXPECT_EQ(e, KrPoint(500, 1000));
  KrShape* s = make(1, 0, 100, 50);
  s->m_line.m_nStyle = 0;  // invisible line: still a margin of 20
  ASSERT_TRUE(s->m_line.isInvisible());
  // Box plus offset plus margin: left 0 + 100 - 20 = 80, right 1000 + 100 + 20 = 1120.
  EXPECT_EQ(s->shadowBounds(KrRect(0, 0, 1000, 500)), KrRect(80, 30, 1120, 570));
  s->m_line.m_nStyle = 1;
  s->m_line.m_nWidth = 100;
  // A visible line reaches out by half its width, so 100 gives a margin of 50 and left becomes 100
  // - 50 = 50. The true flag on the next check widens the margin to the full 100.
  EXPECT_EQ(s->shadowBounds(KrRect(0, 0, 1000, 500)), KrRect(50, 0, 1150, 600));
  EXPECT_EQ(s->shadowBounds(KrRect(0, 0, 1000, 500), true), KrRect(0, -50, 1200, 650));
  // The outer bounds reach both copies of an emboss shadow.
  KrShape* emboss = make(1, 5, 100, 50);
  emboss->m_line.m_nStyle = 0;
  // The copies lie at +(100, 50) and -(100, 50), so their union runs from -100 to 1100 and from
  // -50 to 550. Inequalities are used because the outer bounds may reach further.
  KrRectF o = emboss->outerBounds(KrRect(0, 0, 1000, 500), 0);
  EXPECT_LE(o.left, -100);
  EXPECT_LE(o.top, -50);
  EXPECT_GE(o.right, 1100);
  EXPECT_GE(o.bottom, 550);
  // Hostile offsets stay defined.
  KrShape* h = make(1, 0, INT32_MAX, INT32_MIN);
  // The right edge, 1073741823 + 2147483647, does not fit in int32_t. Wrapped round it would be
  // negative and fall left of the left edge, which the order check would catch.
  KrRect r = h->shadowBounds(KrRect(INT32_MIN / 2, 0, INT32_MAX / 2, 100));
  EXPECT_LE(r.left, r.right);
}

TEST_F(ShapeShadowTest, OneCopyAsPainterCalls) {
  RecordingPainter painter;
  // A rectangle without segments: one polygon of its corners moved by the
  // offset (150 twips = 10 pixels).
  KrShape* r = make(1, 0, 150, 75);
  r->buildGeometry(KrRect(0, 0, 1500, 900), 10000, 96, 96);
  // Only the shadow is drawn here, so the body adds no polygon. The box is 100 x 60 pixels, which
  // moved by (10, 5) puts opposite corners at (10, 5) and (110, 65).
  r->drawFormatShadow(&kView, &painter, KrRect(0, 0, 1500, 900), 0, 0, 0);
  auto polys = painter.only("polygon");
  ASSERT_EQ(polys.size(), 1u);
  ASSERT_GE(polys[0].pts.size(), 3u);
  EXPECT_EQ(polys[0].pts[0], KrPoint(10, 5));
  EXPECT_EQ(polys[0].pts[2], KrPoint(110, 65));
  EXPECT_EQ(polys[0].brushColor, 0x404040u);
  // In silhouette mode every copy is black.
  painter.calls.clear();
  painter.m_nFlags |= kPainterSilhouette;
  // Type 5 is chosen because it paints two copies, normally in different colours; both have to
  // come out black.
  r->m_pShadow->m_nShadowType = 5;
  r->drawFormatShadow(&kView, &painter, KrRect(0, 0, 1500, 900), 0, 0, 0);
  polys = painter.only("polygon");
  ASSERT_EQ(polys.size(), 2u);
  for (const Call& p : polys) EXPECT_EQ(p.brushColor, 0u);
  // The same painter serves the cases below, so the silhouette flag must not stay on.
  painter.m_nFlags = 0;
  r->m_pShadow->m_nShadowType = 0;

  // A flipped free shape is mirrored about the box centre before it moves.
  painter.calls.clear();
  KrShape* f = make(100, 0, 150, 0);
  f->m_bFlipH = 1;
  f->m_points = KrTypedArray<KrPoint>();
  for (KrPoint p : {KrPoint(0, 0), KrPoint(300, 0), KrPoint(0, 900)}) f->m_points.append(p);
  // Each command takes as many points as its second number says: 1 for the move and 2 for the
  // lines make up the three points above. Close and end take none.
  f->m_geometry.segments.append(GeometrySegment{kSegMoveTo, 1, 0});
  f->m_geometry.segments.append(GeometrySegment{kSegLineTo, 2, 0});
  f->m_geometry.segments.append(GeometrySegment{kSegClose, 0, 0});
  f->m_geometry.segments.append(GeometrySegment{kSegEnd, 0, 0});
  f->drawFormatShadow(&kView, &painter, KrRect(0, 0, 1500, 900), 0, 0, 0);
  auto moves = painter.only("moveTo");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].pts[0], KrPoint(110, 0));  // x 0 mirrored to 100, then + 10
  EXPECT_EQ(painter.only("fill").size(), 1u);

  // A circle: a painter ellipse when nothing skews it, a polygon when turned.
  painter.calls.clear();
  KrShape* c = make(3, 0, 150, 150);
  c->buildGeometry(KrRect(0, 0, 1500, 1500), 10000, 96, 96);
  c->drawFormatShadow(&kView, &painter, KrRect(0, 0, 1500, 1500), 0, 0, 0);
  EXPECT_EQ(painter.only("ellipse").size(), 1u);
  painter.calls.clear();
  // The painter's ellipse takes only two corners of an upright box, so a turn in the chain sends
  // the outline down the polygon path, even for a circle that looks the same afterwards.
  c->m_nRotation = 30;
  c->drawFormatShadow(&kView, &painter, KrRect(0, 0, 1500, 1500), 0, 0, 0);
  EXPECT_TRUE(painter.only("ellipse").empty());
  ASSERT_EQ(painter.only("polygon").size(), 1u);
  EXPECT_GT(painter.only("polygon")[0].pts.size(), 100u);
}

TEST_F(ShapeShadowTest, SegmentListsStrokesAndDroppedCopies) {
  RecordingPainter painter;
  // A filled callout casts the shadow of its box only, unstroked.
  KrShape* callout = make(42, 0, 150, 150);
  callout->buildGeometry(KrRect(0, 0, 1500, 900), 10000, 96, 96);
  ASSERT_GT(callout->m_geometry.segments.count(), 0u);
  KrTypedArray<GeometrySegment> list;
  // A callout supplies its own segment list for the shadow, while the plain rectangle on the next
  // check answers false.
  ASSERT_TRUE(callout->shadowSegments(&list));
  EXPECT_FALSE(KrShape(1).shadowSegments(&list));
  callout->drawFormatShadow(&kView, &painter, KrRect(0, 0, 1500, 900), 0, 0, 0);
  EXPECT_EQ(painter.only("fill").size(), 1u);
  auto lines = painter.only("polylineTo");
  // The move supplies the first corner of the box and this one call the other three.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].pts.size(), 3u);
  // strokePath may still be called, so the check is on the pen, which must not be visible.
  for (const Call& s : painter.only("stroke")) EXPECT_FALSE(s.penVisible);

  // A connector's shadow is stroked subpath by subpath.
  painter.calls.clear();
  KrShape* conn = make(32, 0, 150, 150);
  conn->m_fill.reset(kFillNone);
  conn->m_points = KrTypedArray<KrPoint>();
  for (KrPoint p : {KrPoint(0, 0), KrPoint(900, 900), KrPoint(0, 900), KrPoint(900, 0)})
    conn->m_points.append(p);
  // Two subpaths of one move and one line use up the four points. Each is closed off by its own
  // end command, which is why two strokes are expected.
  for (auto g : {GeometrySegment{kSegMoveTo, 1, 0}, GeometrySegment{kSegLineTo, 1, 0},
                 GeometrySegment{kSegEnd, 0, 0}, GeometrySegment{kSegMoveTo, 1, 0},
                 GeometrySegment{kSegLineTo, 1, 0}, GeometrySegment{kSegEnd, 0, 0}}) {
    conn->m_geometry.segments.append(g);
  }
  conn->drawFormatShadow(&kView, &painter, KrRect(0, 0, 900, 900), 0, 0, 0);
  EXPECT_EQ(painter.only("stroke").size(), 2u);

  // A no-stroke command keeps a filled path unstroked.
  painter.calls.clear();
  KrShape* ns = make(100, 0, 150, 150);
  ns->m_fill.reset(kFillNone);
  ns->m_points = conn->m_points;
  // With the fill off, kSegNoLine is what keeps this path from being stroked. The commands use
  // three of the four points copied from the connector.
  for (auto g : {GeometrySegment{kSegMoveTo, 1, 0}, GeometrySegment{kSegLineTo, 2, 0},
                 GeometrySegment{kSegNoLine, 0, 0}, GeometrySegment{kSegEnd, 0, 0}}) {
    ns->m_geometry.segments.append(g);
  }
  ns->drawFormatShadow(&kView, &painter, KrRect(0, 0, 900, 900), 0, 0, 0);
  EXPECT_TRUE(painter.only("stroke").empty());

  // A perspective that puts the outline behind the eye drops the copy
  // instead of dividing by zero.
  painter.calls.clear();
  KrShape* p = make(1, 2, 0, 0);
  p->m_pShadow->m_nScaleYToY = 65536;
  // The negative value with a positive y scale selects code 19, which doubles it to -4000000000,
  // beyond int32_t. After centring, the lower corners lie at y 450, where w is far below zero;
  // those corners have no image, so the whole polygon is left out.
  p->m_pShadow->m_nPerspectiveY = -2000000000;
  p->buildGeometry(KrRect(0, 0, 1500, 900), 10000, 96, 96);
  // Stops here if another code is chosen, because the empty result below would then prove nothing
  // about the perspective.
  ASSERT_EQ(p->shadowDirection(), 19);
  p->drawFormatShadow(&kView, &painter, KrRect(0, 0, 1500, 900), 0, 0, 0);
  EXPECT_TRUE(painter.only("polygon").empty());
}

// --- rendered pixels ---

uint32_t pixel(const KrDib& image, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  // The row length comes from the image size, not from the width times two, because rows can be
  // padded.
  int32_t stride = image.imageSize() / h;
  uint16_t p = reinterpret_cast<const uint16_t*>(image.bits() + y * stride)[x];
  // Splits a 5-6-5 pixel and stretches each channel to 0..255, so a full 31 becomes 255. The
  // result has red in the low byte, ready to compare with the probe colours.
  uint32_t r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
  return r | (g << 8) | (b << 16);
}

// Allows 12 per channel, since a 5-bit channel moves in steps of about 8. For example 0x80 is
// stored as 16 and read back as 16 * 255 / 31 = 131.
bool near(uint32_t a, uint32_t b) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(int((a >> (8 * i)) & 255) - int((b >> (8 * i)) & 255)) > 12) return false;
  }
  return true;
}

struct PixelCase {
  // Also becomes the generated test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  int32_t type;
  // Offsets are in twips, unlike the probes; the second pair matters for the double shadow, where
  // the light copy has its own offset.
  int32_t ox, oy, secondX, secondY;
  bool silhouette;
  // (x, y, colour) probes in device pixels
  struct Probe {
    int32_t x, y;
    uint32_t color;
  } probes[4];
};

// KrTestHeap already brings the gtest base class, so only the parameter interface is added to it.
class ShadowPixelTest : public KrTestHeap, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(ShadowPixelTest, CopiesLandWhereTheyShould) {
  const PixelCase& c = GetParam();
  KrShape shape(1);
  shape.m_fill.reset(kFillSolid);
  shape.m_fill.setColor(0x0000FF);  // red
  // Without an outline, the probes meet only body, shadow copies and background.
  shape.m_line.m_nStyle = 0;
  KrShadowFormat sh;
  sh.m_nShadowType = c.type;
  sh.m_nOffsetX = c.ox;
  sh.m_nOffsetY = c.oy;
  sh.m_nSecondOffsetX = c.secondX;
  sh.m_nSecondOffsetY = c.secondY;
  sh.m_crColor = 0x808000;  // teal
  shape.setShadow(sh);
  const KrRect box(0, 0, 600, 600);  // 40 x 40 pixels
  shape.buildGeometry(box, kView.zoom, kView.resX, kView.resY);
  KrDib image;
  ASSERT_EQ(image.create(100, 100, 16), 1);
  image.fill(0xFFFFFF, 255);
  {
    // The inner block destroys the painter before any pixel is read from the image.
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    if (c.silhouette) painter.m_nFlags |= kPainterSilhouette;
    // Drawn at (30, 30), the 40 pixel body covers 30 to 70 on both axes.
    shape.draw(&kView, &painter, box, 30, 30, 0);
  }
  for (const auto& p : c.probes) {
    // Each case has four probe slots, and a negative x marks one that is not used.
    if (p.x < 0) continue;
    EXPECT_TRUE(near(pixel(image, p.x, p.y), p.color))
        << c.name << " at " << p.x << "," << p.y << ": " << std::hex << pixel(image, p.x, p.y);
  }
}

// An offset of 150 twips puts the dark copy at 40 to 80, so (75, 75) shows shadow alone. The
// double's light copy lies at 50 to 90 and the emboss one at 20 to 60, which leaves (85, 85) and
// (25, 25) to them. For the double, (75, 75) lies in both copies, so the probe also fixes the
// order: light first, dark over it, body last.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShadowPixelTest,
    ::testing::Values(
        // Offset 10 px right and down: the shadow shows past the body's
        // corner, the body covers the rest.
        PixelCase{"offset", 0, 150, 150, 0, 0, false,
                  {{75, 75, 0x808000}, {50, 50, 0x0000FF}, {25, 25, 0xFFFFFF}, {-1, 0, 0}}},
        // Double: the light copy at the second offset under the dark one.
        PixelCase{"double", 1, 150, 150, 300, 300, false,
                  {{85, 85, 0xF2F2F2}, {75, 75, 0x808000}, {50, 50, 0x0000FF}, {-1, 0, 0}}},
        // Emboss: the light copy at the mirrored offset, up and left.
        PixelCase{"emboss", 5, 150, 150, 0, 0, false,
                  {{25, 25, 0xE6E666}, {75, 75, 0x808000}, {50, 50, 0x0000FF}, {-1, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
