// The text-effect drawing target: outlines stored from their box corner,
// device polygons cached and shifted, curves flattened, fill and stroke
// through the painter's path, glyph ends left out of the stroke, effect
// blocks and the shadow copies, saved states and the editor's transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/texteffect/DrawTarget.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"

namespace {

class DrawTargetTest : public KrTestHeap {};

// A square of side s twips at (x, y), one glyph.
struct Square {
  std::vector<KrPoint> points;
  std::vector<uint8_t> commands;
  void add(int32_t x, int32_t y, int32_t s, bool glyphEnd = true) {
    KrPoint p[] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
    for (int i = 0; i < 4; ++i) {
      points.push_back(p[i]);
      uint8_t c = i == 0 ? kDrawTargetMoveTo : kDrawTargetLineTo;
      if (i == 3 && glyphEnd) c |= kDrawTargetGlyphEnd;
      commands.push_back(c);
    }
  }
  bool into(DrawTarget* t) {
    return t->setOutline(points.data(), commands.data(), int32_t(points.size()), false);
  }
};

struct Canvas {
  KrDib image;
  KrPainter painter;
  int32_t w, h;
  Canvas(int32_t width, int32_t height, uint32_t paper = 0xFFFFFF) : w(width), h(height) {
    EXPECT_EQ(image.create(w, h, 16), 1);
    image.fill(paper, 255);
    EXPECT_TRUE(painter.begin(&image));
  }
  uint16_t at(int32_t x, int32_t y) const {
    const int32_t stride = image.imageSize() / h;
    return reinterpret_cast<const uint16_t*>(image.bits() + y * stride)[x];
  }
  int32_t inked() const {
    int32_t n = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) n += at(x, y) != 0xFFFF ? 1 : 0;
    }
    return n;
  }
};

// 96 dpi at 100 %: 15 twips a pixel.
const DrawTargetScale kScale{96, 96, 10000, 0, 0};

TEST_F(DrawTargetTest, OutlinesAreKeptFromTheirBoxCorner) {
  DrawTarget t;
  Square sq;
  sq.add(150, 30, 300);
  ASSERT_TRUE(sq.into(&t));
  EXPECT_EQ(t.outlinePoints()[0].x, 0);
  EXPECT_EQ(t.outlinePoints()[0].y, 0);
  EXPECT_EQ(t.bounds(), KrRect(0, 0, 300, 300));
  EXPECT_EQ(t.quad()[2].x, 300);
  // A later outline of another size is fitted to the first one's quad.
  Square big;
  big.add(1000, 1000, 600);
  ASSERT_TRUE(big.into(&t));
  EXPECT_EQ(t.bounds(), KrRect(0, 0, 300, 300));
  EXPECT_EQ(t.outlinePoints()[2].x, 300);
  // A view of another size refits it; the same size leaves it alone.
  t.setViewRect(KrRect(0, 0, 600, 150), 0);
  EXPECT_EQ(t.outlinePoints()[2].x, 600);
  EXPECT_EQ(t.outlinePoints()[2].y, 150);
  EXPECT_EQ(t.referencePoints()[2].x, 600);
  t.setViewRect(KrRect(900, 900, 1500, 1050), 0);
  EXPECT_EQ(t.outlinePoints()[2].x, 600);
  // Null arrays are refused.
  EXPECT_FALSE(t.setOutline(nullptr, sq.commands.data(), 4, false));
  EXPECT_FALSE(t.setOutline(sq.points.data(), nullptr, 4, false));
}

TEST_F(DrawTargetTest, CachedPolygonsShiftWithTheOrigin) {
  DrawTarget t;
  Square sq;
  sq.add(0, 0, 300);  // 20 pixels
  ASSERT_TRUE(sq.into(&t));
  Canvas c(200, 60);
  KrBrush black(0x000000u);
  c.painter.selectBrush(&black);
  ASSERT_TRUE(t.draw(&c.painter, 150, 150, kScale, 0));  // at 10, 10
  const std::vector<KrPoint> first(t.devicePolygons().points.begin(),
                                   t.devicePolygons().points.end());
  EXPECT_EQ(first[0].x, 10);
  EXPECT_EQ(first[2].x, 30);
  const int32_t once = c.inked();
  EXPECT_EQ(c.at(20, 20), 0x0000);
  // 750 twips further right: 50 pixels, every cached point moved alike.
  ASSERT_TRUE(t.draw(&c.painter, 900, 150, kScale, 0));
  ASSERT_EQ(t.devicePolygons().points.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(t.devicePolygons().points[i].x, first[i].x + 50);
    EXPECT_EQ(t.devicePolygons().points[i].y, first[i].y);
  }
  EXPECT_EQ(c.inked(), 2 * once);
  EXPECT_EQ(c.at(70, 20), 0x0000);
  // A new outline is drawn anew, not from the old polygons.
  Square other;
  other.add(0, 0, 150);
  ASSERT_TRUE(other.into(&t));
  EXPECT_TRUE(t.needsRebuild());
}

TEST_F(DrawTargetTest, FillAndStrokeFollowThePainter) {
  struct Row {
    const char* name;
    bool brush;        // a black brush, else a brush of kind none
    uint32_t penStyle;  // 1 solid, 255 the null pen
    int32_t penWidth;
    uint16_t inside;   // the pixel inside the square
    bool edgeInked;    // the outline pixel, drawn by the stroke
    int32_t widthAfter;
  } rows[] = {
      {"black fill, no stroke", true, 255, 1, 0x0000, true, 1},
      {"no brush: filled white", false, 255, 1, 0xFFFF, false, 1},
      {"pen of width 5 strokes at 2", false, 1, 5, 0xFFFF, true, 2},
  };
  for (const Row& r : rows) {
    DrawTarget t;
    Square sq;
    sq.add(0, 0, 450);  // 30 pixels
    ASSERT_TRUE(sq.into(&t));
    Canvas c(60, 60, 0x000000);
    c.image.fill(0xFFFFFF, 255);
    KrBrush brush(0x000000u);
    if (!r.brush) brush.m_nKind = KrBrush::kNone;
    KrPen pen(r.penStyle, r.penWidth, 0x0000FFu);
    c.painter.selectBrush(&brush);
    c.painter.selectPen(&pen);
    t.draw(&c.painter, 150, 150, kScale, 0);
    EXPECT_EQ(c.at(25, 25), r.inside) << r.name;
    EXPECT_EQ(c.at(10, 25) != 0xFFFF, r.edgeInked) << r.name;
    EXPECT_EQ(pen.m_nWidth, r.widthAfter) << r.name;
    EXPECT_EQ(c.painter.m_pBrush, &brush) << r.name;
  }
}

TEST_F(DrawTargetTest, GlyphEndsAreLeftOutOfTheStrokeWithTheTextFlag) {
  // Two glyphs of two contours each: the second contour ends each glyph.
  Square sq;
  sq.add(0, 0, 300, false);
  sq.add(600, 0, 300, true);
  sq.add(0, 600, 300, false);
  sq.add(600, 600, 300, true);
  for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
    DrawTarget t;
    ASSERT_TRUE(sq.into(&t));
    t.setTextFlag(flag);
    Canvas c(80, 80);
    KrBrush none;
    none.m_nKind = KrBrush::kNone;
    KrBrush white(0xFFFFFFu);
    KrPen pen(1, 2, 0x000000u);
    c.painter.selectBrush(&white);
    c.painter.selectPen(&pen);
    ASSERT_TRUE(t.draw(&c.painter, 0, 0, kScale, 0));
    EXPECT_EQ(t.devicePolygons().counts.size(), 4u);
    EXPECT_EQ(t.devicePolygons().glyphEnds.size(), 2u);
    EXPECT_EQ(t.devicePolygons().glyphEnds[0], 1);
    // The first contour is always stroked; the glyph-ending one only
    // without the flag (its left edge, snapped to the column left of x 40).
    EXPECT_NE(c.at(0, 10), 0xFFFF) << int(flag);
    EXPECT_EQ(c.at(39, 10) != 0xFFFF, flag == 0) << int(flag);
  }
}

TEST_F(DrawTargetTest, CurvesAreFlattenedByPen) {
  // One quadratic piece from (0, 0) over (1500, 3000) to (3000, 0) twips.
  std::vector<KrPoint> pts = {{0, 0}, {1500, 3000}, {3000, 0}, {1500, -300}};
  std::vector<uint8_t> cmd = {kDrawTargetCurvePoint, kDrawTargetCurvePoint, kDrawTargetCurvePoint,
                              kDrawTargetLineTo | kDrawTargetGlyphEnd};
  struct Row {
    uint32_t style;
    int32_t width;
    size_t points;  // the curve's device points and the closing line point
  } rows[] = {
      {1, 1, 1 + 4 * 3 + 1},  // thin solid pen: split twice, three points a piece
      {1, 200, 0},            // thick pen: sampled (n from the legs, at most 64)
  };
  for (const Row& r : rows) {
    DrawTarget t;
    ASSERT_TRUE(t.setOutline(pts.data(), cmd.data(), 4, false));
    Canvas c(240, 240);
    KrBrush black(0x000000u);
    KrPen pen(r.style, r.width, 0x000000u);
    c.painter.selectBrush(&black);
    c.painter.selectPen(&pen);
    ASSERT_TRUE(t.draw(&c.painter, 0, 0, kScale, 0));
    const auto& dp = t.devicePolygons().points;
    if (r.points != 0) {
      EXPECT_EQ(dp.size(), r.points);
    } else {
      EXPECT_GT(dp.size(), 20u);
      EXPECT_LE(dp.size(), 1u + 65u + 1u);
    }
    // Ends where the curve ends; the middle of the curve is at half the
    // control's height (200 / 2 + 20 pixels from the top).
    int32_t lowest = 0;
    for (const KrPoint& p : dp) lowest = std::max(lowest, p.y);
    EXPECT_NEAR(lowest, 120, 2);
    EXPECT_EQ(c.at(100, 60), 0x0000);
  }
}

TEST_F(DrawTargetTest, StatesAndUnits) {
  DrawTarget t;
  int32_t z = 0, rx = 0, ry = 0;
  t.pushState(192, 96, 200);
  t.zoomAndResolutions(&z, &rx, &ry);
  EXPECT_EQ(z, 200);
  EXPECT_EQ(rx, 192);
  EXPECT_EQ(t.stateMarker(), 1);
  int32_t x = 0, y = 0;
  t.toDevice(1440, 1440, &x, &y);
  EXPECT_EQ(x, 384);
  EXPECT_EQ(y, 192);
  KrPoint p(720, 720);
  t.toDevice(&p);
  EXPECT_EQ(p.x, 192);
  t.popState();
  t.zoomAndResolutions(&z, &rx, &ry);
  EXPECT_EQ(z, 100);
  EXPECT_EQ(rx, 96);
  EXPECT_EQ(ry, 96);
  // The second zoom, in hundredths of a percent.
  EXPECT_TRUE(t.setSecondZoom(20000));
  EXPECT_FALSE(t.setSecondZoom(20000));
  t.toDeviceSecondZoom(1440, 720, &x, &y);
  EXPECT_EQ(x, 192);
  EXPECT_EQ(y, 96);
}

TEST_F(DrawTargetTest, EffectBlocks) {
  DrawTarget t;
  DrawTargetShadowBlock s;
  DrawTargetSecondBlock b;
  EXPECT_FALSE(t.hasEffectBlocks());
  s.kind = 9;
  t.getEffectBlocks(&s, &b);
  EXPECT_EQ(s.kind, 1);
  EXPECT_EQ(s.color, 0x808080u);
  EXPECT_EQ(s.perspectiveDivisor, 256);
  EXPECT_EQ(b.divisor, 256);
  // Styles that carry a shadow and a record of a kind make both blocks.
  struct Row {
    int32_t style;
    uint8_t kind;
    bool blocks;
  } rows[] = {{0, 1, true}, {25, 2, true}, {3, 1, false}, {30, 1, false}, {0, 0, false}};
  for (const Row& r : rows) {
    DrawTarget u;
    TextEffectShadow rec{};
    rec.kind = r.kind;
    rec.color = 0x123456;
    rec.offsetX = 30;
    rec.scaleXToX = 3 << 16;  // whole part 3: 1.2
    rec.scaleYToY = 1 << 16;  // 0.4, below 1 kept
    rec.scaleYToX = 2 << 16;
    rec.alpha = 51;
    EXPECT_TRUE(u.prepareEffectBlocks(nullptr, r.style, rec));
    EXPECT_EQ(u.hasEffectBlocks(), r.blocks) << r.style;
    EXPECT_EQ(u.shadowOn(), r.blocks ? 1 : 0) << r.style;
    if (!r.blocks) continue;
    u.getEffectBlocks(&s, &b);
    EXPECT_EQ(s.kind, r.kind);
    EXPECT_EQ(s.color, 0x123456u);
    EXPECT_EQ(s.offsetX, 30);
    EXPECT_EQ(s.offsetY, 0);
    EXPECT_DOUBLE_EQ(s.sxx, 1.2);
    EXPECT_DOUBLE_EQ(s.syy, 0.4);
    EXPECT_DOUBLE_EQ(s.sxy, 2.0);
    EXPECT_DOUBLE_EQ(s.opacity, 0.2);
    u.clearEffectBlocks();
    EXPECT_FALSE(u.hasEffectBlocks());
    EXPECT_EQ(u.shadowOn(), 0);
  }
  // Without offsets the block keeps its default.
  DrawTarget v;
  TextEffectShadow none{};
  none.kind = 1;
  ASSERT_TRUE(v.prepareEffectBlocks(nullptr, 0, none));
  v.getEffectBlocks(&s, &b);
  EXPECT_EQ(s.offsetX, 60);
}

TEST_F(DrawTargetTest, ShadowCopies) {
  // A 20-pixel square at 40, 40; shadow offsets of 150 twips are 10 pixels.
  struct Row {
    const char* name;
    uint8_t kind;
    int32_t zoom;     // hundredths of a percent
    uint32_t color;
    int32_t darkX, darkY;    // a pixel in the base colour
    int32_t lightX, lightY;  // a pixel of the lighter copy, or -1
    int32_t emptyX, emptyY;  // a pixel left white
  } rows[] = {
      {"offset", 1, 10000, 0x000000, 65, 65, -1, -1, 45, 45},
      {"double: second offset 30 px, lighter", 2, 10000, 0x000000, 55, 55, 85, 85, 45, 45},
      {"emboss: lighter at +o, base at -o", 6, 10000, 0x000000, 35, 35, 65, 65, 75, 75},
      {"offset at 200 %: 20 px", 1, 20000, 0x000000, 95, 95, -1, -1, 55, 55},
      {"double at 200 %: offsets zoomed once", 2, 20000, 0x000000, 95, 95, 130, 130, 55, 55},
      {"emboss from the pen (bit 28)", 6, 10000, 0x10000000, 35, 35, 65, 65, 75, 75},
  };
  for (const Row& r : rows) {
    DrawTarget t;
    Square sq;
    sq.add(0, 0, 300);
    ASSERT_TRUE(sq.into(&t));
    TextEffectShadow rec{};
    rec.kind = r.kind;
    rec.color = int32_t(r.color);
    rec.offsetX = rec.offsetY = 150;
    rec.secondOffsetX = rec.secondOffsetY = 450;
    rec.scaleXToX = rec.scaleYToY = 3 << 16;
    ASSERT_TRUE(t.prepareEffectBlocks(nullptr, 0, rec));
    t.setViewRect(KrRect(0, 0, 300, 300), 0);
    Canvas c(200, 200);
    KrBrush brush(0x0000FFu);
    KrPen pen(1, 2, 0x00FF00u);  // green: the base of a bit-28 emboss
    c.painter.selectBrush(&brush);
    c.painter.selectPen(&pen);
    t.pushState(96, 96, r.zoom / 100);
    t.setSecondZoom(r.zoom);
    DrawTargetScale scale = kScale;
    scale.zoom = r.zoom;
    ASSERT_TRUE(t.draw(&c.painter, 600 * 10000 / r.zoom, 600 * 10000 / r.zoom, scale, 1))
        << r.name;
    t.popState();
    EXPECT_EQ(c.painter.m_pBrush, &brush) << r.name;
    const uint16_t dark = c.at(r.darkX, r.darkY);
    if (r.color == 0x10000000) {
      // Green x 0.4 + 0.5: 102 of 255.
      EXPECT_EQ(dark >> 11, 0) << r.name;
      EXPECT_NEAR((dark >> 5) & 0x3F, 25, 1) << r.name;
    } else {
      EXPECT_EQ(dark, 0x0000) << r.name;
    }
    if (r.lightX >= 0) {
      const uint16_t v = c.at(r.lightX, r.lightY);
      EXPECT_NE(v, 0xFFFF) << r.name;
      EXPECT_NE(v, dark) << r.name;
    }
    EXPECT_EQ(c.at(r.emptyX, r.emptyY), 0xFFFF) << r.name;
    EXPECT_LE(t.shadowBounds().left, t.shadowBounds().right);
  }
  // Without blocks a shadow draw paints nothing.
  DrawTarget t;
  Square sq;
  sq.add(0, 0, 300);
  ASSERT_TRUE(sq.into(&t));
  Canvas c(60, 60);
  EXPECT_FALSE(t.draw(&c.painter, 0, 0, kScale, 1));
  EXPECT_EQ(c.inked(), 0);
}

TEST_F(DrawTargetTest, PerspectiveShadowProjectsAboutTheBox) {
  DrawTarget t;
  DrawTargetShadowBlock s;
  s.offsetX = s.offsetY = 0;
  s.syy = 0.5;
  s.perspectiveY = 0;
  DrawTargetSecondBlock b;
  ASSERT_TRUE(t.setEffectBlocks(s, b));
  KrPoint pts[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  KrRect bounds(1000, 1000, -1000, -1000);
  t.projectShadow(pts, 4, KrRect(0, 0, 100, 100), &bounds);
  // Origin at the centre plus half the box: (100, 100); y squashed to half.
  EXPECT_EQ(pts[0].x, 0);
  EXPECT_EQ(pts[0].y, 50);
  EXPECT_EQ(pts[2].y, 100);
  EXPECT_EQ(bounds.top, 50);
  // A tilt that puts points behind the camera stays finite.
  s.perspectiveY = 0x7FFFFFFF;
  s.perspectiveDivisor = 1;
  s.syy = 1e9;
  ASSERT_TRUE(t.setEffectBlocks(s, b));
  KrPoint far[] = {{0, -100000000}, {0, 100000000}};
  t.projectShadow(far, 2, KrRect(0, 0, 100, 100), nullptr);
  EXPECT_LE(std::abs(far[1].y), 100000000);
}

TEST_F(DrawTargetTest, EditorTransform) {
  DrawTarget t;
  Square sq;
  sq.add(0, 0, 100);
  ASSERT_TRUE(sq.into(&t));
  t.setRotation(90, 50, 50);
  t.applyRotation();
  EXPECT_EQ(t.outlinePoints()[0].x, 100);  // (0, 0) about (50, 50)
  EXPECT_EQ(t.outlinePoints()[0].y, 0);
  EXPECT_EQ(t.quad()[1].x, 100);
  EXPECT_EQ(t.quad()[1].y, 100);
  // Whole turns change nothing.
  t.setRotation(360.4, 0, 0);
  EXPECT_EQ(t.rotatePoint(KrPoint(7, 9)).x, 7);
  // Shear: x from y about the centre.
  DrawTarget u;
  ASSERT_TRUE(sq.into(&u));
  u.setRotation(0, 0, 50);
  u.setShear(0.5, 0);
  u.applyShear();
  EXPECT_EQ(u.outlinePoints()[0].x, -25);
  EXPECT_EQ(u.outlinePoints()[3].x, 25);
  // Handles: modes 0/1 give the y shear over the width, 2/3 the x shear.
  u.setShearFromHandle(2, 40);
  u.applyShear();
  EXPECT_NEAR(DrawTargetBase::vectorAngle(1, 1), 45.0, 1e-6);
  EXPECT_NEAR(DrawTargetBase::vectorAngle(1, -1), 315.0, 1e-6);
  EXPECT_EQ(DrawTargetBase::vectorAngle(0, -2), 270.0);
}

}  // namespace

namespace {

int32_t reverseUnits(const uint16_t* in, int32_t count, uint16_t* out, int32_t capacity) {
  int32_t n = std::min(count, capacity);
  for (int32_t i = 0; i < n; ++i) out[i] = in[count - 1 - i];
  return n;
}

// Text with Hebrew or Arabic letters goes through the installed reordering;
// other text is kept as given, 0-terminated.
TEST_F(DrawTargetTest, RightToLeftTextIsPutInDisplayOrder) {
  KrInstallDrawTargetReorder(&reverseUnits);
  struct Row {
    std::vector<uint16_t> in, out;
  } rows[] = {
      {{'A', 'B'}, {'A', 'B', 0}},
      {{0x05D0, 0x05D1}, {0x05D1, 0x05D0, 0}},
      {{'x', 0x0627}, {0x0627, 'x', 0}},
  };
  for (const Row& r : rows) {
    DrawTarget t;
    ASSERT_TRUE(t.setText(r.in.data(), int32_t(r.in.size()), 24, 1, 0));
    EXPECT_EQ(std::vector<uint16_t>(t.text().begin(), t.text().end()), r.out);
  }
  KrInstallDrawTargetReorder(nullptr);
  DrawTarget t;
  const uint16_t hebrew[] = {0x05D0, 0x05D1};
  ASSERT_TRUE(t.setText(hebrew, 2, 24, 0, 0));
  EXPECT_EQ(t.text()[0], 0x05D0);
  EXPECT_TRUE(t.setText(nullptr, 0, 0, 0, 0));
  EXPECT_TRUE(t.text().empty());
}

}  // namespace

namespace {

// Outlines at the ends of the coordinate range, a zoom far out and a
// hostile shadow block draw (or refuse) without overflowing.
TEST_F(DrawTargetTest, HostileOutlinesStayBounded) {
  std::vector<KrPoint> pts = {{-2000000000, -2000000000}, {2000000000, -2000000000},
                              {2000000000, 2000000000}, {-2000000000, 2000000000},
                              {0, 0}, {5, 5}, {10, 0}};
  std::vector<uint8_t> cmd = {kDrawTargetMoveTo, kDrawTargetLineTo, kDrawTargetLineTo,
                              kDrawTargetLineTo | kDrawTargetGlyphEnd, kDrawTargetCurvePoint,
                              kDrawTargetCurvePoint, kDrawTargetCurvePoint};
  DrawTarget t;
  ASSERT_TRUE(t.setOutline(pts.data(), cmd.data(), int32_t(pts.size()), false));
  t.setViewRect(KrRect(-2000000000, -2000000000, 2000000000, 2000000000), 0);
  TextEffectShadow rec{};
  rec.kind = 3;
  rec.offsetX = rec.offsetY = 0x7FFFFFFF;
  rec.secondOffsetX = rec.secondOffsetY = int32_t(0x80000000u);
  rec.scaleXToX = rec.scaleYToY = rec.scaleXToY = rec.scaleYToX = 0x7FFFFFFF;
  ASSERT_TRUE(t.prepareEffectBlocks(nullptr, 0, rec));
  Canvas c(64, 64);
  KrBrush black(0x000000u);
  KrPen pen(1, 3, 0x000000u);
  c.painter.selectBrush(&black);
  c.painter.selectPen(&pen);
  const DrawTargetScale huge{600, 600, 4000000, 0x7FFFFFF0, -0x7FFFFFF0};
  for (uint8_t kind : {uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(6)}) {
    rec.kind = kind;
    ASSERT_TRUE(t.prepareEffectBlocks(nullptr, 0, rec));
    t.pushState(600, 600, 40000);
    t.setSecondZoom(4000000);
    t.draw(&c.painter, 2000000000, -2000000000, huge, 1);
    t.draw(&c.painter, -2000000000, 2000000000, huge, 0);
    t.popState();
  }
  for (const KrPoint& p : t.devicePolygons().points) {
    EXPECT_LE(std::abs(int64_t(p.x)), 100000000);
    EXPECT_LE(std::abs(int64_t(p.y)), 100000000);
  }
}

}  // namespace
