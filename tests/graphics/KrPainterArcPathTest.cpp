// Compound pen geometry, the ellipse, arc, chord and pie outlines, and the
// recorded path filled and stroked entry by entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "common/KrTestHeap.h"
#include "common/context/KrHeap.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"

namespace {

constexpr uint16_t kBg = 0x1234;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;

class ArcPathTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_target = std::make_unique<KrDib>();
    ASSERT_EQ(m_target->create(64, 48, 16), 1);
    auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
    for (int i = 0; i < 64 * 48; ++i) p[i] = kBg;
    m_painter = std::make_unique<KrPainter>();
    ASSERT_TRUE(m_painter->begin(m_target.get()));
    m_pen = std::make_unique<KrPen>(1, 1, kRed);
    m_brush = std::make_unique<KrBrush>(kBlue);
    m_painter->selectPen(m_pen.get());
    m_painter->selectBrush(m_brush.get());
  }
  void TearDown() override {
    m_painter.reset();
    m_pen.reset();
    m_brush.reset();
    m_target.reset();
    KrTestHeap::TearDown();
  }
  uint16_t px(int x, int y) const {
    return reinterpret_cast<const uint16_t*>(m_target->bits())[y * 64 + x];
  }
  static int red8(uint16_t p) { return (p >> 8) & 0xF8; }
  // The reddest pixel around (x, y): where a one-pixel red stroke passes.
  int maxRed(int x, int y) const {
    int m = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) m = std::max(m, red8(px(x + dx, y + dy)));
    return m;
  }
  int changed() const {
    int n = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) n += px(x, y) != kBg;
    return n;
  }
  void compoundPen(uint8_t kind, int32_t width) {
    m_pen->setPen(1, width, kRed);
    m_pen->setCompoundKind(kind);
    m_painter->selectPen(m_pen.get());
  }

  std::unique_ptr<KrDib> m_target;
  std::unique_ptr<KrPainter> m_painter;
  std::unique_ptr<KrPen> m_pen;
  std::unique_ptr<KrBrush> m_brush;
};

// Frees an engine-heap record at the end of a check.
struct Record {
  double* d;
  ~Record() { KrFree(d); }
};

// A double-line pen of width 9 frames a rounded rectangle with two strokes of
// width 3, 3 pixels outside and inside its edge, leaving the edge itself.
TEST_F(ArcPathTest, CompoundRoundRectDrawsParallelStrokes) {
  compoundPen(2, 9);
  m_brush->setRGB(0, 0, 0);
  m_brush->m_nKind = 0;
  ASSERT_TRUE(m_painter->frameRoundRect(12, 12, 52, 40, 8, 8));
  EXPECT_GE(maxRed(32, 9), 0x80);   // the outer stroke above the top edge
  EXPECT_GE(maxRed(32, 15), 0x80);  // the inner one below it
  EXPECT_EQ(px(32, 12), kBg);       // nothing on the edge
  EXPECT_EQ(px(32, 26), kBg);
}

// The same for a rectangle: two strokes of width 3 on (7, 7, 53, 43) and
// (13, 13, 47, 37); a thick-thin pen strokes its two records apart.
TEST_F(ArcPathTest, CompoundRectangleDrawsParallelStrokes) {
  compoundPen(2, 9);
  ASSERT_TRUE(m_painter->frameRect(10, 10, 50, 40));
  EXPECT_GE(maxRed(30, 7), 0x80);
  EXPECT_GE(maxRed(30, 13), 0x80);
  EXPECT_EQ(px(30, 10), kBg);
  EXPECT_EQ(px(50, 25), kBg);
  EXPECT_GE(maxRed(53, 25), 0x80);
}

TEST_F(ArcPathTest, CompoundGeometryByKind) {
  for (uint8_t kind : {1, 6}) {
    compoundPen(kind, 9);
    EXPECT_EQ(m_painter->compoundLine(0, 0, 10, 0), nullptr);
    EXPECT_EQ(m_painter->compoundRect(10, 10, 50, 40), nullptr);
    EXPECT_EQ(m_painter->compoundRoundRect(10, 10, 50, 40, 6, 6), nullptr);
    EXPECT_EQ(m_painter->compoundEllipse(20, 10), nullptr);
  }
  compoundPen(2, 9);
  {
    Record r{m_painter->compoundRect(10, 10, 50, 40)};
    ASSERT_NE(r.d, nullptr);
    const double expect[10] = {7, 7, 53, 43, 3, 13, 13, 47, 37, 3};
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(r.d[i], expect[i]) << i;
    Record rr{m_painter->compoundRoundRect(10, 10, 50, 40, 8, 6)};
    ASSERT_NE(rr.d, nullptr);
    const double expectRR[14] = {7, 7, 53, 43, 3, 11, 9, 13, 13, 47, 37, 3, 5, 3};
    for (int i = 0; i < 14; ++i) EXPECT_DOUBLE_EQ(rr.d[i], expectRR[i]) << i;
  }
  compoundPen(5, 12);
  {
    Record r{m_painter->compoundLine(0, 0, 10, 0)};
    ASSERT_NE(r.d, nullptr);
    const double y[3] = {6, 0, -6}, w[3] = {2, 4, 2};
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(r.d[5 * i + 0], 0);
      EXPECT_DOUBLE_EQ(r.d[5 * i + 1], y[i]);
      EXPECT_DOUBLE_EQ(r.d[5 * i + 2], 10);
      EXPECT_DOUBLE_EQ(r.d[5 * i + 3], y[i]);
      EXPECT_DOUBLE_EQ(r.d[5 * i + 4], w[i]);
    }
    Record e{m_painter->compoundEllipse(40, 40)};
    ASSERT_NE(e.d, nullptr);
    const double rad[3] = {46, 40, 34}, ew[3] = {2, 4, 2};
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(e.d[4 * i], rad[i]);
      EXPECT_DOUBLE_EQ(e.d[4 * i + 1], rad[i]);
      EXPECT_DOUBLE_EQ(e.d[4 * i + 2], ew[i]);
      EXPECT_NEAR(e.d[4 * i + 3], rad[i] / 40, 1e-12);
    }
    // A line of no length keeps its strokes on the point (no division by 0).
    Record z{m_painter->compoundLine(5, 5, 5, 5)};
    ASSERT_NE(z.d, nullptr);
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(std::isfinite(z.d[i])) << i;
    EXPECT_DOUBLE_EQ(z.d[1], 5);
  }
  // Thick-thin: form B (thin first, on the positive side) unless mirrored in y.
  struct Form {
    uint8_t kind, mirror;
    double y1, w1, y2, w2;
  } forms[] = {
      {3, 0, 3, 2, -2, 4},
      {3, 2, 2, 4, -3, 2},
      {4, 0, 2, 4, -3, 2},
      {4, 3, 3, 2, -2, 4},
  };
  for (const Form& f : forms) {
    compoundPen(f.kind, 8);
    m_painter->m_nMirror = f.mirror;
    Record r{m_painter->compoundLine(0, 0, 10, 0)};
    ASSERT_NE(r.d, nullptr);
    EXPECT_DOUBLE_EQ(r.d[1], f.y1) << int(f.kind) << "/" << int(f.mirror);
    EXPECT_DOUBLE_EQ(r.d[4], f.w1);
    EXPECT_DOUBLE_EQ(r.d[6], f.y2);
    EXPECT_DOUBLE_EQ(r.d[9], f.w2);
  }
  m_painter->m_nMirror = 0;
}

TEST_F(ArcPathTest, TriplePenDrawsThreeRings) {
  compoundPen(5, 12);
  // Circle of radius 20 about (32, 24): rings at 26 (w 2), 20 (w 4), 14 (w 2).
  ASSERT_TRUE(m_painter->frameEllipse(12, 4, 52, 44));
  EXPECT_NE(px(58, 24), kBg);  // outer ring
  EXPECT_EQ(px(55, 24), kBg);  // gap
  EXPECT_NE(px(52, 24), kBg);  // middle ring
  EXPECT_EQ(px(48, 24), kBg);  // gap
  EXPECT_NE(px(46, 24), kBg);  // inner ring
  EXPECT_EQ(px(32, 24), kBg);  // no fill from frameEllipse
}

TEST_F(ArcPathTest, EllipseFillsItsOwnRectangleWhateverTheFillBounds) {
  m_pen->m_nStyle = 255;  // invisible pen: slot 36 with the fill bounds
  const KrRect degenerate(5, 5, 5, 5);
  m_painter->setBrushRectsFrom(nullptr, &degenerate);
  m_painter->fillEllipse(4, 4, 60, 44);
  EXPECT_EQ(changed(), 0);  // slot 36 fits the brush to the (empty) fill bounds
  m_pen->m_nStyle = 1;
  ASSERT_TRUE(m_painter->ellipse(4, 4, 60, 44));
  EXPECT_EQ(px(32, 24), 0x001F);  // the outline's body fills its own rectangle
  m_painter->freeBrushRects();
}

TEST_F(ArcPathTest, ChordOutlineIsTheArcOnlyAndPieStrokesItsRadii) {
  // Quarter from (60, 24) up to (32, 4): the chord line's midpoint is (46, 14).
  ASSERT_TRUE(m_painter->chord(4, 4, 60, 44, 0, 90));
  EXPECT_LT(maxRed(46, 14), 0x40);  // brush edge only, no red pen
  EXPECT_GE(maxRed(58, 18), 0x60);  // the arc is stroked
  ASSERT_TRUE(m_painter->pie(4, 4, 60, 44, 180, 270));
  EXPECT_GE(maxRed(18, 24), 0x40);  // the radius to the arc start is stroked (under it: blue)
}

TEST_F(ArcPathTest, ArcToMovesTheCurrentPointToTheArcStart) {
  m_painter->moveTo(0, 0);
  ASSERT_TRUE(m_painter->arcTo(20, 10, 60, 40, 180, 270));
  EXPECT_DOUBLE_EQ(m_painter->m_dCurX, 20);
  EXPECT_DOUBLE_EQ(m_painter->m_dCurY, 25);
  EXPECT_GE(maxRed(10, 12), 0x60);  // the straight segment from (0, 0)
  // An arc never fills, even with a visible brush.
  const int before = changed();
  ASSERT_TRUE(m_painter->arc(4, 4, 60, 44, 0, 180));
  EXPECT_EQ(px(32, 24), kBg);
  EXPECT_GT(changed(), before);
}

TEST_F(ArcPathTest, RecordedTriangleFillsAndStrokesClosed) {
  m_painter->beginPath(true);
  m_painter->moveTo(10, 10);
  m_painter->lineTo(50, 10);
  m_painter->lineTo(50, 40);
  m_painter->closeFigure();
  m_painter->endPath();
  ASSERT_TRUE(m_painter->fillPath());
  EXPECT_EQ(px(45, 15), 0x001F);
  EXPECT_EQ(px(15, 35), kBg);
  const uint8_t join = m_pen->m_nJoin;
  ASSERT_TRUE(m_painter->strokePath());
  EXPECT_EQ(m_pen->m_nJoin, join);
  EXPECT_GE(maxRed(30, 25), 0x60);          // the closing edge (50, 40) -> (10, 10)
  EXPECT_EQ(m_painter->m_path.count(), 4);  // the path is not consumed
}

// A second figure of a recorded path starts where its move-to says: it was
// joined to the start of the closed figure before it, which cut a wedge
// from that corner out of the fill (frames, action buttons).
TEST_F(ArcPathTest, RecordedFiguresAfterAMoveToStartThere) {
  m_pen->m_nStyle = 255;  // fill only
  m_painter->selectPen(m_pen.get());
  m_painter->beginPath(true);
  m_painter->moveTo(4, 4);
  m_painter->lineTo(60, 4);
  m_painter->lineTo(60, 44);
  m_painter->lineTo(4, 44);
  m_painter->closeFigure();
  m_painter->moveTo(20, 14);
  m_painter->lineTo(44, 14);
  m_painter->lineTo(44, 34);
  m_painter->lineTo(20, 34);
  m_painter->closeFigure();
  m_painter->endPath();
  ASSERT_TRUE(m_painter->fillPath());
  // The frame is filled all round, the hole is not.
  for (const auto& at : {std::pair<int, int>{8, 8}, {12, 12}, {16, 10}, {10, 30}, {32, 8}, {56, 40}}) {
    EXPECT_EQ(px(at.first, at.second), 0x001F) << at.first << "," << at.second;
  }
  EXPECT_EQ(px(32, 24), kBg);
  EXPECT_EQ(px(22, 16), kBg);
}

// A rounded box recorded as lines and arcs drawn "to": each side starts
// where the arc before it ends, so the fill covers the box and leaves only
// the corners outside the arcs.
TEST_F(ArcPathTest, RecordedArcsDrawnToGoOnWithTheirFigure) {
  m_pen->m_nStyle = 255;  // fill only
  m_painter->selectPen(m_pen.get());
  m_painter->m_nArcDirection = 2;  // clockwise on the screen, as the corners go
  m_painter->beginPath(true);
  m_painter->moveTo(4, 14);
  m_painter->arcTo(4, 4, 24, 24, 180, 90);   // top left: (4, 14) to (14, 4)
  m_painter->lineTo(50, 4);
  m_painter->arcTo(40, 4, 60, 24, 90, 0);    // top right, to (60, 14)
  m_painter->lineTo(60, 34);
  m_painter->arcTo(40, 24, 60, 44, 0, -90);  // bottom right, to (50, 44)
  m_painter->lineTo(14, 44);
  m_painter->arcTo(4, 24, 24, 44, -90, -180);  // bottom left, to (4, 34)
  m_painter->closeFigure();
  m_painter->endPath();
  ASSERT_TRUE(m_painter->fillPath());
  // Inside along every side and in the middle: filled.
  for (const auto& at : {std::pair<int, int>{32, 6}, {58, 24}, {32, 42}, {6, 24}, {32, 24},
                         {10, 10}, {54, 38}}) {
    EXPECT_EQ(px(at.first, at.second), 0x001F) << at.first << "," << at.second;
  }
  // The very corners lie outside the arcs.
  EXPECT_EQ(px(5, 5), kBg);
  EXPECT_EQ(px(59, 43), kBg);
}

// A recorded open figure of curves, stroked, is the curves alone, from the
// move-to's point on: a figure that began with a curve was also joined from
// the curve's end back to its start, so a smile's mouth showed a chord. The
// same after a line and with the figure closed, where the chord belongs.
TEST_F(ArcPathTest, RecordedCurvesStrokeFromTheirFiguresStart) {
  const struct {
    bool leadingLine, closed;
  } kCases[] = {{false, false}, {true, false}, {false, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.leadingLine) + std::to_string(c.closed));
    auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
    for (int i = 0; i < 64 * 48; ++i) p[i] = kBg;
    m_painter->beginPath(true);
    m_painter->moveTo(c.leadingLine ? 2 : 8, 10);
    if (c.leadingLine) m_painter->lineTo(8, 10);
    const KrPoint curve[3] = {KrPoint(20, 40), KrPoint(44, 40), KrPoint(56, 10)};
    m_painter->polyBezierTo(curve, 3);
    if (c.closed) m_painter->closeFigure();
    m_painter->endPath();
    ASSERT_TRUE(m_painter->strokePath());
    // The curve's bottom is drawn; the chord's middle only when closed (a
    // line on a pixel edge half covers the rows beside it).
    EXPECT_GE(maxRed(32, 32), 0x40);
    EXPECT_EQ(maxRed(32, 10) >= 0x40, c.closed);
    EXPECT_EQ(maxRed(20, 10) >= 0x40, c.closed);
    if (c.leadingLine) EXPECT_GE(maxRed(5, 10), 0x40);
  }
}

TEST_F(ArcPathTest, SecondaryClipRectangleBoundsTheReplay) {
  const KrRect b(0, 0, 20, 48);
  m_painter->setSecondaryClipRectB(&b);
  m_painter->beginPath(true);
  m_painter->rectangle(0, 0, 64, 48);
  m_painter->endPath();
  m_pen->m_nStyle = 255;
  m_painter->selectPen(m_pen.get());
  ASSERT_TRUE(m_painter->fillPath());
  EXPECT_EQ(px(10, 10), 0x001F);
  EXPECT_EQ(px(30, 10), kBg);
  // The clip box is restored afterwards.
  m_painter->setSecondaryClipRectB(nullptr);
  ASSERT_TRUE(m_painter->fillRect(0, 0, 64, 48));
  EXPECT_EQ(px(30, 10), 0x001F);
}

TEST_F(ArcPathTest, ZeroWidthRecordedRectangle) {
  m_painter->beginPath(true);
  m_painter->rectangle(20, 5, 20, 40);
  m_painter->endPath();
  ASSERT_TRUE(m_painter->fillPath());  // visible pen: a degenerate closed figure
  EXPECT_EQ(changed(), 0);
  m_pen->m_nStyle = 255;
  ASSERT_TRUE(m_painter->fillPath());  // invisible pen: a one-pixel line
  // Snapped: its edges x = 19.5 and 20.5 go to whole pixels 19 and 20, so
  // exactly column 19 is drawn.
  EXPECT_NE(px(19, 20), kBg);
  EXPECT_EQ(px(20, 20), kBg);
  EXPECT_EQ(px(18, 20), kBg);
  EXPECT_EQ(px(25, 20), kBg);
}

// An open recorded path carries the pen's end line end at the start of its
// first open entry and its start line end at the end of its last one, and
// nothing else of the stroke moves.
TEST_F(ArcPathTest, RecordedOpenPathTakesItsLineEndsAtItsTwoEnds) {
  auto strokeWith = [&](KrLineEnd start, KrLineEnd end) {
    auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
    for (int i = 0; i < 64 * 48; ++i) p[i] = kBg;
    m_pen->setWidth(2);
    m_pen->m_startEnd = start;
    m_pen->m_endEnd = end;
    m_painter->selectPen(m_pen.get());
    m_painter->beginPath(true);
    m_painter->moveTo(10, 10);
    m_painter->lineTo(50, 10);
    m_painter->lineTo(50, 40);
    m_painter->endPath();
    EXPECT_TRUE(m_painter->strokePath());
    return std::vector<uint16_t>(p, p + 64 * 48);
  };
  // Pixels that differ from the plain stroke, within 8 pixels of (x, y).
  auto differsNear = [](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int x,
                        int y) {
    int n = 0;
    for (int yy = std::max(0, y - 8); yy < std::min(48, y + 9); ++yy)
      for (int xx = std::max(0, x - 8); xx < std::min(64, x + 9); ++xx)
        n += a[yy * 64 + xx] != b[yy * 64 + xx];
    return n;
  };
  const std::vector<uint16_t> plain = strokeWith({}, {});
  const std::vector<uint16_t> startOnly = strokeWith({1, 5}, {});
  EXPECT_GT(differsNear(plain, startOnly, 50, 40), 0) << "the start line end goes at the path's end";
  EXPECT_EQ(differsNear(plain, startOnly, 10, 10), 0);
  const std::vector<uint16_t> endOnly = strokeWith({}, {1, 5});
  EXPECT_GT(differsNear(plain, endOnly, 10, 10), 0) << "the end line end goes at the path's start";
  EXPECT_EQ(differsNear(plain, endOnly, 50, 40), 0);
  EXPECT_EQ(differsNear(plain, endOnly, 50, 10), 0) << "the corner between keeps its join";
}

// Without a bounds override a recorded path is neither turned nor mirrored.
TEST_F(ArcPathTest, RecordedPathIsNotMirroredWithoutABoundsOverride) {
  m_pen->m_nStyle = 255;
  m_painter->selectPen(m_pen.get());
  m_painter->m_nMirror = 1;
  m_painter->beginPath(true);
  m_painter->rectangle(4, 4, 20, 20);
  m_painter->endPath();
  ASSERT_TRUE(m_painter->fillPath());
  EXPECT_EQ(px(10, 10), 0x001F);
  EXPECT_EQ(px(50, 10), kBg);
  m_painter->m_nMirror = 0;
}

}  // namespace

namespace {

// An arc drawn to its rectangle from the current point with a pen whose end
// decoration is longer than the arc: the arc is used up, and the rest of the
// straight lead is drawn as a plain segment with the decoration at the lead's
// start.
TEST_F(ArcPathTest, ArcToWithALongLineEndKeepsOnlyTheLead) {
  m_pen->setWidth(2);
  m_pen->m_startEnd = {1, 1};  // at the arc's end
  m_painter->selectPen(m_pen.get());
  m_painter->moveTo(2, 24);
  // The arc from (40, 24) runs three or four pixels only (start 180, end 190).
  EXPECT_TRUE(m_painter->arcTo(40, 4, 80, 44, 180, 190));
  EXPECT_NEAR(m_painter->m_dCurX, 40, 1e-9);
  EXPECT_NEAR(m_painter->m_dCurY, 24, 1e-9);
  EXPECT_GT(maxRed(12, 24), 0xC0);  // the lead is drawn
  EXPECT_GT(changed(), 20);
}

}  // namespace
