// The painter end to end: small scenes rendered into RGB565 targets and
// compared with pixel values worked out from the fill formulas
// (alpha = colour alpha x (coverage + 1) >> 8, RGB565 packing).
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/geometry/GfxObjList.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/raster/KrCellRasterizer.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/painter/KrStrokeServices.h"
#include "graphics/fills/KrRegion.h"
#include "image/KrDib.h"
#include "viewer/state/KrDocView.h"

namespace {

constexpr uint16_t kBg = 0x1234;

uint16_t pack(uint32_t color) {
  return static_cast<uint16_t>(((color & 0xF8) << 8) | (((color >> 8) & 0xFC) << 3) |
                               ((color >> 16) & 0xFF) >> 3);
}

// The writer's partial-alpha blend, written out from the formula.
uint16_t blendToward(uint16_t p, uint32_t color, uint32_t a) {
  int r = color & 255, g = (color >> 8) & 255, b = (color >> 16) & 255;
  int R8 = (p >> 8) & 0xF8, G8 = (p >> 3) & 0xFC, B8 = (p << 3) & 0xFF;
  int R = (R8 << 8) + static_cast<int>(a) * (r - R8);
  int G = (G8 << 8) + static_cast<int>(a) * (g - G8);
  int B = (B8 << 8) + static_cast<int>(a) * (b - B8);
  return static_cast<uint16_t>((R & 0xF800) | ((G >> 5) & 0x7E0) | (B >> 11));
}

uint32_t effectiveAlpha(uint32_t colourAlpha, uint32_t cover) {
  return (colourAlpha * (cover + 1)) >> 8;
}

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

class PainterTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_target = std::make_unique<KrDib>();
    ASSERT_EQ(m_target->create(64, 48, 16), 1);
    fillAll(kBg);
    m_painter = std::make_unique<KrPainter>();
    ASSERT_TRUE(m_painter->begin(m_target.get()));
    m_pen = std::make_unique<KrPen>(1, 1, kRed);
    m_brush = std::make_unique<KrBrush>(kBlue);
  }
  void TearDown() override {
    m_painter.reset();
    m_pen.reset();
    m_brush.reset();
    m_target.reset();
    KrTestHeap::TearDown();
  }

  void fillAll(uint16_t v) {
    auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
    for (int i = 0; i < 64 * 48; ++i) p[i] = v;
  }
  uint16_t px(int x, int y) const {
    return reinterpret_cast<const uint16_t*>(m_target->bits())[y * 64 + x];
  }
  // Pixels outside [x1, x2) x [y1, y2) that are not the background.
  int changedOutside(int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        if (!(x >= x1 && x < x2 && y >= y1 && y < y2) && px(x, y) != kBg) ++n;
    return n;
  }
  int changed() const { return changedOutside(0, 0, 0, 0); }
  void usePen() { m_painter->selectPen(m_pen.get()); }
  void useBrush() { m_painter->selectBrush(m_brush.get()); }
  void noPen() {
    m_pen->m_nStyle = 255;
    usePen();
  }

  std::unique_ptr<KrDib> m_target;
  std::unique_ptr<KrPainter> m_painter;
  std::unique_ptr<KrPen> m_pen;
  std::unique_ptr<KrBrush> m_brush;
};

// --- lifecycle and state --------------------------------------------------------------------

TEST_F(PainterTest, DetachedPainterDrawsNothingButKeepsState) {
  KrPainter p;
  EXPECT_FALSE(p.fillRect(0, 0, 10, 10));
  EXPECT_FALSE(p.rectangle(0, 0, 10, 10));
  p.lineTo(10, 10);
  EXPECT_EQ(p.m_dCurX, 0);
  EXPECT_EQ(p.getClipRect(), KrRect(0, 0, 0, 0));
  EXPECT_EQ(p.setMixMode(7), 13);
  EXPECT_EQ(p.slot2(), 0);
  EXPECT_EQ(p.slot63(), 0);
  // The path bracket works without a target, shapes record nothing.
  p.beginPath(true);
  EXPECT_FALSE(p.rectangle(30, 40, 10, 20));
  p.moveTo(3, 4);
  p.endPath();
  EXPECT_EQ(p.m_path.count(), 1);
}

TEST_F(PainterTest, BeginRefusesTargetsItCannotDraw) {
  KrDib wide;
  ASSERT_EQ(wide.create(8, 8, 32), 1);
  KrDib empty;
  EXPECT_FALSE(m_painter->begin(&wide));
  EXPECT_FALSE(m_painter->begin(&empty));
  EXPECT_FALSE(m_painter->begin(nullptr));
  // The previous target stays attached and usable.
  EXPECT_TRUE(m_painter->hasTarget());
  useBrush();
  m_painter->fillRect(0, 0, 2, 2);
  EXPECT_EQ(px(1, 1), pack(kBlue));
  // A fresh painter refuses the 32-bit target outright.
  KrPainter other;
  EXPECT_FALSE(other.begin(&wide));
  EXPECT_FALSE(other.hasTarget());
  EXPECT_FALSE(other.fillRect(0, 0, 4, 4));
}

TEST_F(PainterTest, SelectRefusesNullAndRestores) {
  KrPen* def = m_painter->m_pPen;
  EXPECT_EQ(m_painter->selectPen(nullptr), nullptr);
  EXPECT_EQ(m_painter->m_pPen, def);
  KrPen* previous = m_painter->selectPen(m_pen.get());
  EXPECT_EQ(previous, def);
  EXPECT_EQ(m_painter->selectPen(previous), m_pen.get());
  EXPECT_EQ(m_painter->m_pPen, def);
  KrBrush* defBrush = m_painter->m_pBrush;
  EXPECT_EQ(m_painter->selectBrush(nullptr), nullptr);
  EXPECT_EQ(m_painter->selectBrush(m_brush.get()), defBrush);
  EXPECT_EQ(m_painter->selectBrush(defBrush), m_brush.get());
  EXPECT_EQ(m_painter->selectFont(nullptr), nullptr);
}

TEST_F(PainterTest, PenAndBrushSwapMidSceneAreRestoredExactly) {
  KrPen green(1, 3, kGreen);
  KrBrush red(kRed);
  KrPen* oldPen = m_painter->selectPen(&green);
  KrBrush* oldBrush = m_painter->selectBrush(&red);
  m_painter->fillRect(0, 0, 4, 4);
  m_painter->selectBrush(oldBrush);
  m_painter->selectPen(oldPen);
  // The default brush is white and the default pen black, 1 pixel.
  m_painter->fillRect(10, 0, 14, 4);
  EXPECT_EQ(px(1, 1), pack(kRed));
  EXPECT_EQ(px(11, 1), pack(0xFFFFFF));
  EXPECT_EQ(m_painter->m_pPen->m_nWidth, 1);
}

// --- rectangles ---------------------------------------------------------------------------

TEST_F(PainterTest, FillRectWithWholePixelEdgesIsExact) {
  useBrush();
  m_painter->fillRect(30, 20, 10, 5);  // any corner order
  for (int y = 5; y < 20; ++y)
    for (int x = 10; x < 30; ++x) ASSERT_EQ(px(x, y), pack(kBlue)) << x << "," << y;
  EXPECT_EQ(changedOutside(10, 5, 30, 20), 0);
}

TEST_F(PainterTest, FillRectDegenerateCases) {
  useBrush();
  EXPECT_FALSE(m_painter->fillRect(5, 5, 5, 5));
  EXPECT_EQ(changed(), 0);
  // Zero width at x = 0 is a hairline moved to x = 1 (snapped onto column 0).
  m_painter->fillRect(0, 10, 0, 30);
  EXPECT_EQ(px(0, 20), pack(kBlue));
  EXPECT_EQ(changedOutside(0, 10, 1, 30), 0);
}

TEST_F(PainterTest, RectangleFillsThenStrokesOnePixelOutline) {
  useBrush();
  usePen();
  m_painter->rectangle(10, 10, 50, 40);
  // A 1-pixel outline centred on the edges snaps onto the pixels left of and
  // above each edge.
  EXPECT_EQ(px(9, 20), pack(kRed));
  EXPECT_EQ(px(49, 20), pack(kRed));
  EXPECT_EQ(px(30, 9), pack(kRed));
  EXPECT_EQ(px(30, 39), pack(kRed));
  EXPECT_EQ(px(30, 20), pack(kBlue));
  EXPECT_EQ(px(10, 10), pack(kBlue));
  EXPECT_EQ(px(8, 20), kBg);
  EXPECT_EQ(px(50, 20), kBg);
  EXPECT_EQ(changedOutside(9, 9, 50, 40), 0);
}

TEST_F(PainterTest, RectangleWithNullPenFillsAndWithNothingDrawsNothing) {
  noPen();
  useBrush();
  EXPECT_TRUE(m_painter->rectangle(2, 2, 6, 6));
  EXPECT_EQ(px(3, 3), pack(kBlue));
  m_brush->m_nKind = KrBrush::kNone;
  EXPECT_FALSE(m_painter->rectangle(20, 20, 30, 30));
  EXPECT_EQ(changedOutside(2, 2, 6, 6), 0);
}

TEST_F(PainterTest, SolidRectIgnoresPenAndBrush) {
  m_painter->fillSolidRect(4, 4, 8, 8, kGreen);
  EXPECT_EQ(px(5, 5), pack(kGreen));
  EXPECT_EQ(changedOutside(4, 4, 8, 8), 0);
}

// --- lines ----------------------------------------------------------------------------------

TEST_F(PainterTest, HalfPixelEdgesBlendByTheCoverageFormula) {
  m_painter->m_nStrokeFlags = 0;  // no pixel snap: the line covers half of two rows
  usePen();
  m_painter->drawLine(10, 20, 30, 20);
  // Pen strokes paint under the mix mode with the square-law coverage map.
  uint32_t cover = KrCellRasterizer::coverageTable(1, 128);
  uint16_t expected = blendToward(kBg, kRed, effectiveAlpha(255, cover));
  EXPECT_EQ(px(20, 19), expected);
  EXPECT_EQ(px(20, 20), expected);
  EXPECT_EQ(px(20, 18), kBg);
  EXPECT_EQ(px(20, 21), kBg);
  EXPECT_EQ(m_painter->m_dCurX, 30);
}

TEST_F(PainterTest, SnappedOnePixelLineIsCrisp) {
  usePen();
  m_painter->drawLine(10, 20, 30, 20);
  for (int x = 10; x < 30; ++x) ASSERT_EQ(px(x, 19), pack(kRed)) << x;
  EXPECT_EQ(changedOutside(10, 19, 30, 20), 0);
}

TEST_F(PainterTest, WideOddStrokeCoversWholeRows) {
  m_pen->setWidth(5);
  usePen();
  m_painter->drawLine(10, 20, 30, 20);
  for (int y = 17; y <= 21; ++y)
    for (int x = 10; x < 30; ++x) ASSERT_EQ(px(x, y), pack(kRed)) << x << "," << y;
  EXPECT_EQ(changedOutside(10, 17, 30, 22), 0);
}

TEST_F(PainterTest, DashedStrokeLeavesGaps) {
  m_pen->setWidth(2);
  m_pen->m_nStyle = 2;  // dash w, gap w
  usePen();
  m_painter->drawLine(0, 20, 40, 20);
  for (int x = 0; x < 40; ++x) {
    bool dash = (x / 2) % 2 == 0;
    ASSERT_EQ(px(x, 19), dash ? pack(kRed) : kBg) << x;
    ASSERT_EQ(px(x, 20), dash ? pack(kRed) : kBg) << x;
  }
  EXPECT_EQ(changedOutside(0, 19, 40, 21), 0);
}

TEST_F(PainterTest, LineToRulesForCurrentPoint) {
  usePen();
  m_painter->moveTo(5, 5);
  m_painter->lineTo(5, 5);  // to the current point: nothing
  EXPECT_EQ(changed(), 0);
  noPen();
  m_painter->lineTo(20, 5);  // invisible pen: nothing, the point stays
  EXPECT_EQ(m_painter->m_dCurX, 5);
  EXPECT_EQ(changed(), 0);
}

TEST_F(PainterTest, XorLinesDrawnTwiceRestoreTheTarget) {
  m_pen->setWidth(2);
  usePen();
  m_painter->setMixMode(7);
  m_painter->drawLine(5, 10, 40, 10);
  EXPECT_EQ(px(20, 9), static_cast<uint16_t>(kBg ^ pack(kRed)));
  EXPECT_EQ(px(20, 10), static_cast<uint16_t>(kBg ^ pack(kRed)));
  m_painter->drawLine(5, 10, 40, 10);
  EXPECT_EQ(changed(), 0);
}

TEST_F(PainterTest, XorPolygonFillIsAliasedAndReversible) {
  useBrush();
  noPen();
  m_painter->setMixMode(7);
  KrPoint tri[3] = {{10, 10}, {40, 10}, {10, 40}};
  m_painter->polygon(tri, 3);
  // Aliased: every touched pixel is a full xor, never a partial blend.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_TRUE(px(x, y) == kBg || px(x, y) == static_cast<uint16_t>(kBg ^ pack(kBlue)));
  m_painter->polygon(tri, 3);
  EXPECT_EQ(changed(), 0);
}

// --- polygons -----------------------------------------------------------------------------

TEST_F(PainterTest, PolyPolygonWithHoleByFillRule) {
  useBrush();
  noPen();
  KrPoint pts[8] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}, {20, 20}, {30, 20}, {30, 30}, {20, 30}};
  uint16_t counts[2] = {4, 4};
  m_painter->polyPolygon(pts, counts, 2);  // even-odd by default: a hole
  EXPECT_EQ(px(15, 15), pack(kBlue));
  EXPECT_EQ(px(25, 25), kBg);
  EXPECT_EQ(changedOutside(10, 10, 40, 40), 0);
  fillAll(kBg);
  m_painter->m_nFillMode = 1;  // same orientation, non-zero winding: filled
  m_painter->polyPolygon(pts, counts, 2);
  EXPECT_EQ(px(25, 25), pack(kBlue));
}

TEST_F(PainterTest, PolygonOutlineWithInvisibleBrushAndCollinearFill) {
  usePen();
  m_brush->m_nKind = KrBrush::kNone;
  useBrush();
  KrPoint sq[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  EXPECT_TRUE(m_painter->polygon(sq, 4));
  EXPECT_EQ(px(20, 20), kBg);  // outline only
  EXPECT_EQ(px(20, 9), pack(kRed));
  fillAll(kBg);
  // A vertical run of points is drawn as a one-pixel hairline in the brush.
  m_brush->setColorRef(kGreen);
  KrPoint line[3] = {{5, 5}, {5, 20}, {5, 40}};
  EXPECT_TRUE(m_painter->fillPolygon(line, 3));
  EXPECT_EQ(px(4, 30), pack(kGreen));
  EXPECT_EQ(changedOutside(4, 5, 5, 40), 0);
}

TEST_F(PainterTest, TwoPointPolylineDrawsLikeALineAndKeepsCurrentPoint) {
  usePen();
  m_painter->moveTo(1, 2);
  KrPoint two[2] = {{10, 10}, {30, 10}};
  EXPECT_TRUE(m_painter->polyline(two, 2));
  EXPECT_EQ(m_painter->m_dCurX, 1);
  EXPECT_EQ(m_painter->m_dCurY, 2);
  std::vector<uint16_t> a(reinterpret_cast<uint16_t*>(m_target->bits()),
                          reinterpret_cast<uint16_t*>(m_target->bits()) + 64 * 48);
  fillAll(kBg);
  m_painter->moveTo(10, 10);
  m_painter->lineTo(30, 10);
  std::vector<uint16_t> b(reinterpret_cast<uint16_t*>(m_target->bits()),
                          reinterpret_cast<uint16_t*>(m_target->bits()) + 64 * 48);
  EXPECT_EQ(a, b);
}

TEST_F(PainterTest, PolylineTooShortForItsArrowDrawsNothing) {
  m_pen->m_startEnd = {1, 5};  // length 3b: far longer than the figure
  m_pen->setWidth(6);
  usePen();
  KrPoint pts[3] = {{10, 10}, {12, 10}, {14, 10}};
  EXPECT_FALSE(m_painter->polyline(pts, 3));
  EXPECT_EQ(changed(), 0);
}

TEST_F(PainterTest, LineEndArrowIsDrawnPastTheShortenedLine) {
  m_pen->setWidth(2);
  m_pen->m_startEnd = {1, 1};  // triangle at the end point
  usePen();
  m_painter->drawLine(5, 24, 50, 24);
  // The arrow head widens beyond the line's own two rows near the end.
  int rows = 0;
  for (int y = 0; y < 48; ++y)
    if (px(47, y) != kBg) ++rows;
  EXPECT_GT(rows, 2);
  EXPECT_EQ(px(10, 23), pack(kRed));
}

// A poly-Bezier drawn from the current point with a line end starts at that
// point (the shortened figure once started at the curve's own end).
TEST_F(PainterTest, BezierToWithLineEndStartsAtTheCurrentPoint) {
  m_pen->setWidth(2);
  m_pen->m_startEnd = {1, 1};
  usePen();
  m_painter->moveTo(5, 24);
  const KrPoint curve[3] = {{20, 24}, {35, 24}, {50, 24}};
  EXPECT_TRUE(m_painter->polyBezierTo(curve, 3));
  EXPECT_EQ(px(10, 23), pack(kRed));
  EXPECT_EQ(m_painter->m_dCurX, 50);
  int rows = 0;
  for (int y = 0; y < 48; ++y)
    if (px(47, y) != kBg) ++rows;
  EXPECT_GT(rows, 2);  // the arrow head
}

// An upright filled poly-Bezier with a line end is filled as it is
// stroked, shortened at the decorated end: the fill's closing edge starts
// where the shortened curve ends, not under the arrow head. Rotated, the
// curve is filled whole.
TEST_F(PainterTest, FilledBezierWithLineEndFillsTheShortenedCurve) {
  m_pen->setWidth(2);
  m_pen->m_startEnd = {1, 3};
  usePen();
  useBrush();
  const KrPoint curve[4] = {{6, 6}, {6, 46}, {58, 46}, {58, 6}};
  auto blueAbove = [&](int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < 14; ++y)
        if (px(x, y) == pack(kBlue)) ++n;
    return n;
  };
  ASSERT_TRUE(m_painter->polyBezier(curve, 4));
  const int shortened = blueAbove(40, 58);
  fillAll(kBg);
  m_pen->m_startEnd = {0, 0};
  usePen();
  ASSERT_TRUE(m_painter->polyBezier(curve, 4));
  const int whole = blueAbove(40, 58);
  EXPECT_GT(whole, 0);
  EXPECT_LT(shortened, whole / 2) << shortened << " of " << whole;
}

// The stroke services: a float polyline painted with the pen, a polyline
// whose width follows its points, a path stroked at a width.
TEST_F(PainterTest, StrokeServices) {
  m_pen->setWidth(3);
  usePen();
  const KrPointF line[2] = {{5, 24}, {50, 24}};
  EXPECT_FALSE(KrStrokeFloatPolyline(m_painter.get(), line, 1, nullptr));
  const KrPointF down{0, 10};
  EXPECT_TRUE(KrStrokeFloatPolyline(m_painter.get(), line, 2, &down));
  EXPECT_EQ(px(20, 34), pack(kRed));
  EXPECT_EQ(px(20, 24), kBg);
  EXPECT_EQ(changedOutside(5, 32, 51, 37), 0);

  fillAll(kBg);
  const KrPointF three[3] = {{10, 24}, {30, 24}, {50, 24}};
  const float widths[3] = {2, 12, 2};
  EXPECT_TRUE(KrStrokeVariableWidth(m_painter.get(), three, widths, 3, nullptr));
  EXPECT_EQ(px(29, 19), pack(kRed));  // 6 above the wide middle point
  EXPECT_EQ(px(29, 28), pack(kRed));
  EXPECT_EQ(px(12, 19), kBg);  // the thin start
  EXPECT_EQ(px(48, 28), kBg);
  EXPECT_EQ(px(12, 24), pack(kRed));

  fillAll(kBg);
  agg::path_storage path;
  path.move_to(10, 10);
  path.line_to(40, 10);
  KrStrokePathWidth(m_painter.get(), path, 5);
  agg::scanline_p8 sl;
  m_painter->fillOutlineWith(&sl, 0, 0, 0, 0);
  EXPECT_EQ(px(20, 8), pack(kRed));
  EXPECT_EQ(px(20, 11), pack(kRed));
  EXPECT_EQ(px(20, 13), kBg);

  // No pen: nothing.
  KrPen none(255, 1, kRed);
  m_painter->selectPen(&none);
  EXPECT_FALSE(KrStrokeFloatPolyline(m_painter.get(), line, 2, nullptr));
  EXPECT_FALSE(KrStrokeVariableWidth(m_painter.get(), three, widths, 3, nullptr));
  usePen();
}

// Odd-width strokes of curved shapes snap their straight horizontal and
// vertical edges too: a 3-pixel edge on y = 10 covers rows 8..10 fully and
// leaves rows 7 and 11 alone (rows 8 and 11 would be half covered unsnapped).
TEST_F(PainterTest, CurvedShapeStrokesSnapTheirStraightEdges) {
  m_pen->setWidth(3);
  usePen();
  m_brush->m_nKind = KrBrush::kNone;
  useBrush();
  ASSERT_TRUE(m_painter->roundRect(10, 10, 50, 40, 8, 8));
  for (int y = 8; y <= 10; ++y) EXPECT_EQ(px(30, y), pack(kRed)) << y;
  EXPECT_EQ(px(30, 7), kBg);
  EXPECT_EQ(px(30, 11), kBg);
  for (int x = 8; x <= 10; ++x) EXPECT_EQ(px(x, 25), pack(kRed)) << x;
  EXPECT_EQ(px(11, 25), kBg);
  // Without the painter's snap flag the same edge has its fringe.
  fillAll(kBg);
  m_painter->m_nStrokeFlags &= ~1u;
  ASSERT_TRUE(m_painter->roundRect(10, 10, 50, 40, 8, 8));
  EXPECT_NE(px(30, 11), kBg);
  EXPECT_NE(px(30, 8), pack(kRed));
  m_painter->m_nStrokeFlags |= 1u;
}

// --- clipping -----------------------------------------------------------------------------

TEST_F(PainterTest, ClipRectangleRules) {
  struct Case {
    KrRect first;
    KrRect second;
    KrRect expected;
  } cases[] = {
      {{0, 0, 64, 48}, {0, 0, 0, 0}, {0, 0, 0, 0}},      // the whole target: no clip
      {{10, 10, 10, 50}, {0, 0, 0, 0}, {0, 0, 0, 0}},    // empty width clears
      {{-5, -5, 50, 50}, {0, 0, 0, 0}, {0, 0, 50, 48}},  // clamped to the target
      {{-5, -5, 50, 40}, {20, 20, 200, 200}, {20, 20, 50, 40}},
  };
  for (const Case& c : cases) {
    m_painter->setClipRect(nullptr);
    m_painter->intersectClipRect(c.first.left, c.first.top, c.first.right, c.first.bottom);
    if (c.second.right != 0) {
      m_painter->intersectClipRect(c.second.left, c.second.top, c.second.right, c.second.bottom);
    }
    EXPECT_EQ(m_painter->getClipRect(), c.expected);
  }
  KrRect emptyMarker(5, 5, 20, -32767);
  m_painter->setClipRect(&emptyMarker);
  EXPECT_EQ(m_painter->getClipRect(), KrRect(0, 0, 0, 0));
}

TEST_F(PainterTest, DrawingStaysInsideTheClipRectangle) {
  useBrush();
  usePen();
  m_painter->intersectClipRect(20, 20, 30, 30);
  m_painter->fillRect(0, 0, 64, 48);
  m_painter->drawLine(0, 25, 64, 25);
  KrPoint tri[3] = {{0, 0}, {63, 0}, {0, 47}};
  m_painter->polygon(tri, 3);
  EXPECT_EQ(px(25, 22), pack(kBlue));
  EXPECT_EQ(changedOutside(20, 20, 30, 30), 0);
}

TEST_F(PainterTest, DisjointClipRectanglesDrawNothing) {
  useBrush();
  m_painter->intersectClipRect(0, 0, 10, 10);
  m_painter->intersectClipRect(20, 20, 30, 30);
  m_painter->fillRect(0, 0, 64, 48);
  EXPECT_EQ(changed(), 0);
}

TEST_F(PainterTest, SecondaryClipRectsAreClampedAndTrimmed) {
  KrRect a(-5, 10, 5000, 40);
  m_painter->setSecondaryClipRectA(&a);
  KrRect got;
  m_painter->getSecondaryClipRectA(&got);
  EXPECT_EQ(got, KrRect(0, 10, 64, 40));
  KrRect a2(0, 0, 60, 40), b(0, 30, 60, 48);
  m_painter->setSecondaryClipRectA(&a2);
  m_painter->setSecondaryClipRectB(&b);
  m_painter->getSecondaryClipRectA(&got);
  EXPECT_EQ(got, KrRect(0, 0, 60, 30));
}

TEST_F(PainterTest, HostileCoordinatesNeverWriteOutsideTheClip) {
  useBrush();
  usePen();
  m_pen->setWidth(3);
  m_painter->intersectClipRect(8, 8, 56, 40);
  auto start = std::chrono::steady_clock::now();
  m_painter->fillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  m_painter->rectangle(INT_MIN, -5, INT_MAX, INT_MAX);
  m_painter->moveTo(NAN, NAN);
  m_painter->lineTo(10, 10);
  m_painter->moveTo(-1e300, 20);
  m_painter->lineTo(1e300, 20);
  m_painter->lineTo(INFINITY, -INFINITY);
  m_painter->ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  m_painter->roundRect(-100, -100, 200, 200, INT_MAX, INT_MIN);
  m_pen->m_nStyle = 14;  // a dashed line of astronomical length
  m_painter->drawLine(INT_MIN, 30, INT_MAX, 30);
  KrPoint wild[4] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}, {INT_MIN, INT_MAX}};
  m_painter->polygon(wild, 4);
  m_painter->polyline(wild, 4);
  m_painter->pie(INT_MIN, 0, INT_MAX, 40, 0, 359);
  m_painter->fillSolidRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kGreen);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(changedOutside(8, 8, 56, 40), 0);
  EXPECT_EQ(px(30, 30), pack(kGreen));
}

// Solid upright rectangles on whole pixels go to the renderer without the
// scan converter's cells; every pixel must be the one the converter gives
// (bounds tracking keeps a fill on the converter's path): over a varied
// background, through clips, constant alpha, raster operations and
// anti-aliasing off, for rectangles inside, across and outside the target.
TEST_F(PainterTest, UprightSolidFillsAreThePixelsTheScanConverterGives) {
  struct Rect {
    int32_t l, t, r, b;
  } const rects[] = {
      {4, 4, 8, 8},     {8, 8, 4, 4},      {0, 0, 64, 48},   {-5, -3, 10, 7},  {60, 40, 90, 70},
      {10, 20, 11, 44}, {2, 30, 62, 31},   {70, 5, 80, 9},   {-9, -9, -1, -1}, {5, 5, 5, 20},
      {7, 9, 30, 9},    {-100, 12, 200, 13}, {33, -40, 34, 100},
  };
  struct Setting {
    const char* name;
    KrRect clip;  // empty: none
    uint8_t alpha;
    uint32_t rop;
    bool aliased;
  } const settings[] = {
      {"plain", KrRect(0, 0, 0, 0), 255, 0x00CC0020, false},
      {"clipped", KrRect(6, 5, 40, 30), 255, 0x00CC0020, false},
      {"alpha", KrRect(0, 0, 0, 0), 100, 0x00CC0020, false},
      {"xor", KrRect(3, 3, 50, 44), 255, 0x00660046, false},
      {"aliased", KrRect(0, 0, 0, 0), 180, 0x00CC0020, true},
  };
  auto background = [&] {
    auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
    for (int i = 0; i < 64 * 48; ++i) p[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
  };
  for (const Setting& s : settings) {
    std::vector<uint16_t> result[2];
    for (int tracked = 0; tracked < 2; ++tracked) {
      background();
      m_painter->setBoundsTracking(tracked == 1, true);
      m_painter->setClipRect(s.clip.right > s.clip.left ? &s.clip : nullptr);
      m_painter->m_nConstAlpha = s.alpha;
      m_painter->m_nRasterOp = s.rop;
      m_painter->setAntiAlias(!s.aliased);
      uint32_t colour = 0x3060F0;
      for (const Rect& r : rects) {
        m_painter->fillSolidRectRGB(r.l, r.t, r.r, r.b, colour & 255, (colour >> 8) & 255,
                                    (colour >> 16) & 255);
        colour = colour * 1103515245u + 12345u;
      }
      m_painter->setBoundsTracking(false, true);
      m_painter->m_nConstAlpha = 255;
      m_painter->m_nRasterOp = 0x00CC0020;
      m_painter->setAntiAlias(true);
      const auto* p = reinterpret_cast<const uint16_t*>(m_target->bits());
      result[tracked].assign(p, p + 64 * 48);
    }
    EXPECT_TRUE(result[0] == result[1]) << s.name;
  }
}

// --- recorded path ----------------------------------------------------------------------------

std::string dump(const GfxObjList& list) {
  std::ostringstream out;
  for (int32_t i = 0; i < list.count(); ++i) {
    const void* e = list.entry(i);
    switch (list.kind(i)) {
      case kGfxMoveTo:
      case kGfxLineTo: {
        auto* p = static_cast<const GfxPathPoint*>(e);
        out << (list.kind(i) == kGfxMoveTo ? "MoveTo " : "LineTo ") << p->x << " " << p->y;
        break;
      }
      case kGfxRectangle:
      case kGfxEllipse: {
        auto* r = static_cast<const GfxRectEntry*>(e);
        out << (list.kind(i) == kGfxRectangle ? "Rectangle " : "Ellipse ") << r->left << " "
            << r->top << " " << r->right << " " << r->bottom;
        break;
      }
      case kGfxRoundRect: {
        auto* r = static_cast<const GfxRoundRectEntry*>(e);
        out << "RoundRect " << r->left << " " << r->top << " " << r->right << " " << r->bottom
            << " " << r->cornerWidth << " " << r->cornerHeight;
        break;
      }
      case kGfxPolyline:
      case kGfxPolylineTo:
      case kGfxPolygon:
      case kGfxPolyBezier:
      case kGfxPolyBezierTo: {
        static const char* names[] = {"", "",         "",           "",
                                      "", "Polyline", "PolylineTo", "Polygon",
                                      "", "",         "PolyBezier", "PolyBezierTo"};
        auto* a = static_cast<const GfxPointArray*>(e);
        out << names[list.kind(i)];
        for (int32_t k = 0; k < a->count; ++k)
          out << " " << a->points[k].x << "," << a->points[k].y;
        break;
      }
      case kGfxArc: {
        auto* a = static_cast<const GfxArcEntry*>(e);
        out << "Arc " << a->left << " " << a->top << " " << a->right << " " << a->bottom << " "
            << a->startAngle << " " << a->endAngle << " v" << int(a->variant) << " d"
            << int(a->direction);
        break;
      }
      case kGfxPolyPolygon: {
        auto* pp = static_cast<const GfxPolyPolygon*>(e);
        out << "PolyPolygon parts " << pp->parts;
        break;
      }
      case kGfxCloseFigure: {
        auto* c = static_cast<const GfxCloseEntry*>(e);
        out << "CloseFigure " << int(c->closeFlag) << " " << int(c->closeMode);
        break;
      }
    }
    out << "\n";
  }
  return out.str();
}

TEST_F(PainterTest, PathBracketRecordsCallsInsteadOfDrawing) {
  useBrush();
  usePen();
  m_painter->closeFigure();  // outside a bracket: nothing
  m_painter->beginPath(true);
  m_painter->moveTo(1, 2);
  m_painter->lineTo(5, 6);
  m_painter->rectangle(30, 40, 10, 20);
  m_painter->roundRect(5, 5, 1, 1, -4, 6);
  m_painter->fillEllipse(9, 9, 3, 3);
  KrPoint pts[3] = {{1, 1}, {2, 2}, {3, 1}};
  m_painter->polygon(pts, 3);
  m_painter->polylineTo(pts, 1);
  m_painter->polylineTo(pts, 2);
  m_painter->pie(0, 0, 10, 10, 0, 90);
  m_painter->closeFigure();
  m_painter->endPath();
  EXPECT_EQ(changed(), 0);
  EXPECT_EQ(dump(m_painter->m_path),
            "MoveTo 1 2\n"
            "LineTo 5 6\n"
            "Rectangle 10 20 30 40\n"
            "RoundRect 1 1 5 5 4 6\n"
            "Ellipse 3 3 9 9\n"
            "Polygon 1,1 2,2 3,1\n"
            "LineTo 1 1\n"
            "PolylineTo 1,1 2,2\n"
            "Arc 0 0 10 10 0 90 v1 d1\n"
            "CloseFigure 1 1\n");
  EXPECT_EQ(m_painter->m_dCurX, 0);  // recording leaves the current point
}

TEST_F(PainterTest, RecordedPathReplaysIntoAFill) {
  useBrush();
  m_painter->beginPath(true);
  m_painter->rectangle(10, 10, 20, 20);
  EXPECT_FALSE(m_painter->fillPath());  // refused while open
  m_painter->endPath();
  EXPECT_TRUE(m_painter->fillPath());
  EXPECT_EQ(px(15, 15), pack(kBlue));
  EXPECT_EQ(changedOutside(10, 10, 20, 20), 0);
  // Filling does not consume the path; a second bracket with clear 0 appends.
  m_painter->beginPath(false);
  m_painter->rectangle(30, 30, 40, 40);
  m_painter->endPath();
  EXPECT_EQ(m_painter->m_path.count(), 2);
  m_painter->abortPath();
  EXPECT_EQ(m_painter->m_path.count(), 0);
  EXPECT_FALSE(m_painter->fillPath());
  EXPECT_FALSE(m_painter->strokePath());
}

// A one-pixel outline replayed from a recorded path lies on whole pixels
// as a drawn one does: its top edge is one row at the pen's full colour.
TEST_F(PainterTest, RecordedOnePixelOutlinesDrawAtFullStrength) {
  usePen();
  const int kinds = 3;
  for (int kind = 0; kind < kinds; ++kind) {
    fillAll(kBg);
    m_painter->beginPath(true);
    if (kind == 0) {
      m_painter->rectangle(10, 10, 40, 30);
    } else if (kind == 1) {
      m_painter->roundRect(10, 10, 40, 30, 8, 8);
    } else {
      m_painter->moveTo(10, 10);
      m_painter->lineTo(40, 10);
      m_painter->lineTo(40, 30);
      m_painter->closeFigure();
    }
    m_painter->endPath();
    ASSERT_TRUE(m_painter->strokePath()) << kind;
    int rows = 0, full = 0;
    for (int y = 5; y < 16; ++y) {
      if (px(25, y) != kBg) ++rows;
      if (px(25, y) == pack(kRed)) ++full;
    }
    EXPECT_EQ(rows, 1) << kind;
    EXPECT_EQ(full, 1) << kind;
    m_painter->abortPath();
  }
}

TEST_F(PainterTest, SelectedClipPathLimitsLaterDrawing) {
  useBrush();
  usePen();
  EXPECT_FALSE(m_painter->selectClipPath(KrRegion::kCopy));  // nothing recorded
  m_painter->beginPath(true);
  m_painter->ellipse(10, 10, 40, 40);
  EXPECT_FALSE(m_painter->selectClipPath(KrRegion::kCopy));  // still open
  m_painter->endPath();
  ASSERT_TRUE(m_painter->selectClipPath(KrRegion::kCopy));
  m_painter->fillSolidRect(0, 0, 64, 48, kGreen);
  m_painter->drawLine(0, 25, 64, 25);
  EXPECT_EQ(px(25, 15), pack(kGreen));
  EXPECT_EQ(px(11, 11), kBg);  // inside the box, outside the ellipse
  EXPECT_EQ(changedOutside(10, 10, 40, 40), 0);
  EXPECT_TRUE(m_painter->ptInClipRegion(25, 25));
  EXPECT_FALSE(m_painter->ptInClipRegion(5, 25));

  // A second path cut out of the first one.
  m_painter->beginPath(true);
  m_painter->rectangle(20, 0, 30, 48);
  m_painter->endPath();
  ASSERT_TRUE(m_painter->selectClipPath(KrRegion::kDifference));
  fillAll(kBg);
  m_painter->fillSolidRect(0, 0, 64, 48, kGreen);
  EXPECT_EQ(px(15, 25), pack(kGreen));
  EXPECT_EQ(px(25, 25), kBg);
  m_painter->resetClipRegion();
  m_painter->fillSolidRect(0, 0, 64, 48, kGreen);
  EXPECT_EQ(px(25, 25), pack(kGreen));
}

// --- surface ------------------------------------------------------------------------------

TEST_F(PainterTest, AlphaModeClearGivesKeyColourAndTransparentPlane) {
  ASSERT_TRUE(m_painter->setAlphaMode(true, false));
  m_painter->clear();
  const uint8_t* plane = m_target->maskBits();
  ASSERT_NE(plane, nullptr);
  for (int i = 0; i < 64 * 48; ++i) ASSERT_EQ(plane[i], 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(px(x, y), 0xF7BE);
  EXPECT_TRUE(m_painter->setAlphaMode(false, true));
  EXPECT_EQ(m_target->maskBits(), nullptr);
  EXPECT_EQ(m_painter->setSurfaceOption(7, 1), 0);
}

TEST_F(PainterTest, BlendPixelFormula) {
  uint16_t p = 0x0000;
  m_painter->blendPixelAlpha(&p, 255, 255, 255);
  EXPECT_EQ(p, 0xFFFF);
  uint16_t a = 0x0000, b = 0xFFFF, c = 0x0800;
  KrPainter::blendPixel(&a, 255, 255, 255, 0);
  KrPainter::blendPixel(&b, 0, 0, 0, 0);
  KrPainter::blendPixel(&c, 0, 0, 0, 0);
  EXPECT_EQ(a, 0x0000);
  EXPECT_EQ(b, 0xFFFF);
  EXPECT_EQ(c, 0x0000);  // 8 x 255 stays below 0x0800
}

TEST_F(PainterTest, BeginTwiceEmptiesTheUpdatedArea) {
  useBrush();
  m_painter->setBoundsTracking(true, true);
  m_painter->fillRect(2, 3, 10, 12);
  KrRect r;
  ASSERT_TRUE(m_painter->updatedRect(&r));
  EXPECT_EQ(r, KrRect(2, 3, 10, 12));
  ASSERT_TRUE(m_painter->begin(m_target.get()));
  EXPECT_FALSE(m_painter->updatedRect(&r));
  EXPECT_EQ(r, KrRect(0, 0, 0, 0));
}

TEST_F(PainterTest, MeasureOnlyPaintsNothingButGrowsTheArea) {
  useBrush();
  m_painter->setBoundsTracking(true, false);
  m_painter->fillRect(5, 6, 15, 16);
  m_painter->fillSolidRect(20, 20, 30, 30, kGreen);
  EXPECT_EQ(changed(), 0);
  KrRect r;
  ASSERT_TRUE(m_painter->updatedRect(&r));
  EXPECT_EQ(r, KrRect(5, 6, 30, 30));
}

// --- allocation failure -------------------------------------------------------------------------

// The scan converter abandons its cell store when sorting runs out of memory
// (the heap takes the blocks back with the pool), so this fixture does not
// require every byte back at the end.
class PainterHeapFailureTest : public PainterTest {
 protected:
  void TearDown() override {
    m_painter.reset();
    m_pen.reset();
    m_brush.reset();
    m_target.reset();
    KrHeapFlushQuarantine();  // before the count is cleared: the flush gives arenas back
    heap()->inUse = 0;
    KrTestHeap::TearDown();
  }
};

TEST_F(PainterHeapFailureTest, ExhaustedHeapDrawsNothingAndThePainterRecovers) {
  KrDocView doc;
  doc.m_bNoTerminate = 1;  // the heap answers null instead of ending the unit of work
  context()->m_pDocument = &doc;
  usePen();
  useBrush();
  m_pen->setWidth(3);
  std::vector<KrPoint> zigzag;
  for (int i = 0; i < 4000; ++i) zigzag.push_back({i % 64, (i * 7) % 48});
  int32_t saved = heap()->limit;
  heap()->limit = static_cast<int32_t>(heap()->inUse) + 64;
  m_painter->polygon(zigzag.data(), static_cast<uint32_t>(zigzag.size()));
  m_painter->polyline(zigzag.data(), static_cast<uint32_t>(zigzag.size()));
  m_painter->ellipse(0, 0, 60, 40);
  heap()->limit = saved;
  context()->m_pDocument = nullptr;
  // Usable afterwards: a plain fill draws exactly.
  fillAll(kBg);
  m_painter->fillRect(1, 1, 5, 5);
  EXPECT_EQ(px(2, 2), pack(kBlue));
  EXPECT_EQ(changedOutside(1, 1, 5, 5), 0);
}

// --- transforms ----------------------------------------------------------------------------

TEST_F(PainterTest, RotatedBoundsAndTransforms) {
  double x1 = 0, y1 = 0, x2 = 10, y2 = 20;
  KrPainter::rotatedBounds(&x1, &y1, &x2, &y2, 0);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y2, 20);
  KrPainter::rotatedBounds(&x1, &y1, &x2, &y2, 90);
  EXPECT_EQ(x1, -5);
  EXPECT_EQ(y1, 4);
  EXPECT_EQ(x2, 15);
  EXPECT_EQ(y2, 15);
  agg::trans_affine m;
  m_painter->rotateMirrorMatrix(m, 3, 4, 5, 6);
  EXPECT_TRUE(m.is_identity());
  // Snapped half sizes of a 5 x 3 box at 180 degrees: 2 and 1.
  m_painter->m_nRotation = 180;
  agg::trans_affine r;
  m_painter->rectTransform(r, 0, 0, 5, 3, true);
  double x = 0, y = 0;
  r.transform(&x, &y);  // (0, 0) about the centre (2, 1)
  EXPECT_NEAR(x, 4, 1e-9);
  EXPECT_NEAR(y, 2, 1e-9);
  int32_t L = 77, D = 88;
  KrPainter::gradientExtent(0, 0, 10, 10, 360, &L, &D);
  EXPECT_EQ(L, 77);
  EXPECT_EQ(D, 88);
}

// A mirror in one direction turns the rotation the other way (360 - a);
// mirrored in both it keeps its sense. (1, 0) about the centre (0, 0).
TEST_F(PainterTest, MirroringReversesTheRotationInOneDirectionOnly) {
  const double c30 = std::cos(30 * 3.141592653589793 / 180), s30 = 0.5;
  struct Case {
    uint8_t mirror;
    double x, y;
  } cases[] = {{0, c30, s30}, {1, -c30, s30}, {2, c30, -s30}, {3, -c30, -s30}};
  for (const Case& c : cases) {
    m_painter->m_nRotation = 30;
    m_painter->m_nMirror = c.mirror;
    agg::trans_affine m;
    m_painter->rotateMirrorMatrix(m, -1, -1, 1, 1);
    double x = 1, y = 0;
    m.transform(&x, &y);
    EXPECT_NEAR(x, c.x, 1e-9) << int(c.mirror);
    EXPECT_NEAR(y, c.y, 1e-9) << int(c.mirror);
  }
  // The variant inverts the table's flips: mirror 1 with variant 2 flips
  // nothing, with variant 4 only in y.
  struct Variant {
    uint8_t mirror;
    int32_t variant;
    uint8_t fx;
    double x, y;
  } variants[] = {{1, 1, 1, -1, 2}, {1, 2, 0, 1, 2}, {1, 4, 0, 1, -2}, {0, 3, 0, 1, -2}, {3, 4, 0, 1, 2}};
  for (const Variant& v : variants) {
    m_painter->m_nMirror = v.mirror;
    agg::trans_affine m;
    EXPECT_EQ(m_painter->mirrorMatrixVariant(m, -1, -1, 1, 1, v.variant), v.fx) << v.variant;
    double x = 1, y = 2;
    m.transform(&x, &y);
    EXPECT_NEAR(x, v.x, 1e-9) << int(v.mirror) << " " << v.variant;
    EXPECT_NEAR(y, v.y, 1e-9) << int(v.mirror) << " " << v.variant;
  }
  m_painter->m_nRotation = 0;
  m_painter->m_nMirror = 0;
}

}  // namespace
