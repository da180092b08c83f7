// The shape painter, its fill and pen set-up and the geometry build driver:
// structural checks of the painter calls through a recording painter, and
// rendered shapes against reviewed reference images.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/context/KibTry.h"
#include "common/KrTestHeap.h"
#include "common/records/KrThreadState.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeDraw.h"
#include "graphics/shape/KrShapePaint.h"
#include "image/KrDib.h"

namespace {

// Drives shapes through their paint, fill, pen and build steps and checks the result in two ways.
// Most tests take a shape from the fixture, give it geometry with buildGeometry or setGeometry,
// paint it into a recorder and read the recorded calls back by name. Those calls pile up until a
// test clears them, so a test that paints twice has to clear in between or count both paints. The
// pixel tests use a real painter on a white 16-bit image instead. Sizes are in twips, and at this
// view 15 twips make a pixel: 1500 x 900 comes out as 100 x 60.
const ShapeDrawView kView{96, 96, 10000, 1};

// One recorded painter call with the brush, alpha and pen ends in force at that moment. The
// meaning of a to d depends on the operation: a rectangle stores its four edges, while a polyline
// stores its point count in a and its first point in b and c.
struct Call {
  std::string op;
  int32_t a = 0, b = 0, c = 0, d = 0;
  int16_t brushKind = -1;
  uint32_t brushColor = 0;
  uint8_t alpha = 0;
  KrLineEnd start, end;
};

// Records the path and shape calls instead of drawing them.
class RecordingPainter : public KrPainter {
 public:
  std::vector<Call> calls;
  // Countdown to a thrown exception: -1 is off, 0 throws at the next fill, 1 at the one after.
  // Throwing leaves it at -1, so later fills go through again.
  int throwAtFill = -1;
  // The thread's interruption flag as the latest fillPath saw it, or -1 while no path has been
  // filled. Rectangles and ellipses do not sample it.
  int slicedAtFill = -1;

  void beginPath(bool) override { add("begin"); }
  void endPath() override { add("end"); }
  // The call and the flag are recorded before the throw, so a test can still read both after
  // catching the exception.
  bool fillPath() override {
    add("fill");
    slicedAtFill = KrFindThreadState(KrGetContext())->m_bTimeSliced;
    if (throwAtFill >= 0 && --throwAtFill < 0) throw std::runtime_error("slice");
    return true;
  }
  bool strokePath() override {
    add("stroke");
    return true;
  }
  // Coordinates are cut to whole numbers toward zero, so fractions are lost in the record.
  void moveTo(double x, double y) override { add("moveTo", int32_t(x), int32_t(y)); }
  void lineTo(double x, double y) override { add("lineTo", int32_t(x), int32_t(y)); }
  void drawLine(int32_t a, int32_t b, int32_t c, int32_t d) override { add("line", a, b, c, d); }
  bool rectangle(int32_t a, int32_t b, int32_t c, int32_t d) override {
    add("rect", a, b, c, d);
    return true;
  }
  bool ellipse(int32_t a, int32_t b, int32_t c, int32_t d) override {
    add("ellipse", a, b, c, d);
    return true;
  }
  // The first point is read for the record, so n must be at least 1.
  bool polylineTo(const KrPoint* p, uint32_t n) override {
    add("polylineTo", int32_t(n), p[0].x, p[0].y);
    return true;
  }
  bool polygon(const KrPoint*, uint32_t n) override {
    add("polygon", int32_t(n));
    return true;
  }
  bool polyBezierTo(const KrPoint*, uint32_t n) override {
    add("bezierTo", int32_t(n));
    return true;
  }
  bool arcTo(int32_t a, int32_t b, int32_t c, int32_t d, float, float) override {
    add("arcTo", a, b, c, d);
    return true;
  }
  // Returns copies in call order, so a result stays usable after calls is cleared.
  std::vector<Call> only(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : calls) {
      if (c.op == op) out.push_back(c);
    }
    return out;
  }

 private:
  // Copies the painter's state by value, since the caller may select another pen or brush straight
  // afterwards. The colour is packed with red in the low byte, so 0x0000FF is red. With no brush
  // selected the kind stays -1, which tells that case apart from a brush of kind kNone.
  void add(const char* op, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
    Call call{op, a, b, c, d};
    if (m_pBrush != nullptr) {
      call.brushKind = m_pBrush->m_nKind;
      call.brushColor = m_pBrush->m_nRed | (m_pBrush->m_nGreen << 8) | (m_pBrush->m_nBlue << 16);
    }
    call.alpha = m_nConstAlpha;
    if (m_pPen != nullptr) {
      call.start = m_pPen->m_startEnd;
      call.end = m_pPen->m_endEnd;
    }
    calls.push_back(call);
  }
};

// Owns the recorder and the shapes a test makes, on top of the test heap.
class ShapePaintTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_painter = std::make_unique<RecordingPainter>();
  }
  void TearDown() override {
    // The test framework destroys the fixture's members after TearDown, so without these two
    // releases the painter and shapes would still be alive when the base fixture tears down.
    m_painter.reset();
    shapes.clear();
    KrTestHeap::TearDown();
  }
  // The fixture keeps ownership, and the returned pointer stays good until TearDown: the list
  // holds pointers, so making more shapes does not move earlier ones. The default fill is red.
  KrShape* make(int32_t preset, uint32_t fillColor = 0x0000FF) {
    shapes.emplace_back(new KrShape(preset));
    KrShape* s = shapes.back().get();
    s->m_fill.reset(kFillSolid);
    s->m_fill.setColor(fillColor);
    return s;
  }
  // A geometry of its own: points in twips and segment commands.
  static void setGeometry(KrShape* s, const std::vector<KrPoint>& pts,
                          const std::vector<std::pair<uint16_t, uint16_t>>& segs,
                          const std::vector<int32_t>& codes = {}) {
    // Old segments, codes and points are all dropped first, because the lists are appended to and
    // the segments consume points in order from the start. Each pair is a command and its count. A
    // failed ASSERT here leaves this helper only; the calling test carries on.
    s->m_geometry.reset();
    s->m_points = KrTypedArray<KrPoint>();
    for (const KrPoint& p : pts) ASSERT_TRUE(s->m_points.append(p));
    for (const auto& g : segs) {
      ASSERT_TRUE(s->m_geometry.segments.append(GeometrySegment{g.first, g.second, 0}));
    }
    for (int32_t c : codes) ASSERT_TRUE(s->m_geometry.items.append(c));
  }
  // Paints at device offset 0, 0, so recorded coordinates are plain twips divided by 15.
  void paint(KrShape* s, int32_t w = 1500, int32_t h = 900) {
    s->paintGeometry(&kView, m_painter.get(), 0, 0, w, h, 0, 0, false, true);
  }

  std::unique_ptr<RecordingPainter> m_painter;
  std::vector<std::unique_ptr<KrShape>> shapes;
};

// A preset whose build yields no segments is drawn by one direct painter call instead of a path.
// 1500 x 900 twips at 96 dpi is 1500 * 96 / 1440 = 100 by 60 pixels.
TEST_F(ShapePaintTest, PresetsWithoutSegmentsUseTheirShapeCall) {
  KrShape* rect = make(1);
  rect->buildGeometry(KrRect(0, 0, 1500, 900), 10000, 96, 96);
  ASSERT_EQ(rect->m_geometry.segments.count(), 0u);
  paint(rect);
  auto r = m_painter->only("rect");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].a, 0);
  EXPECT_EQ(r[0].b, 0);
  EXPECT_EQ(r[0].c, 100);
  EXPECT_EQ(r[0].d, 60);
  EXPECT_EQ(r[0].brushColor, 0x0000FFu);

  m_painter->calls.clear();
  KrShape* line = make(20);
  line->buildGeometry(KrRect(0, 0, 1500, 900), 10000, 96, 96);
  paint(line);
  auto l = m_painter->only("line");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].brushKind, KrBrush::kNone);  // lines are never filled
}

TEST_F(ShapePaintTest, OneFigureIsFilledAndStrokedAndThePainterIsRestored) {
  KrShape* s = make(100);
  // The flip, the turn and the alpha all differ from what the painter holds below (no mirror, 15
  // degrees, 200), so any of them left behind by the paint would show in the final checks.
  s->m_bFlipH = 1;
  s->m_nRotation = 400;
  s->m_fill.m_nAlpha = 128;
  // The move takes one point and the line run the other three, which arrive as a single
  // polylineTo. The close command adds nothing to the recorded calls.
  setGeometry(s, {{0, 0}, {1500, 0}, {1500, 900}, {0, 900}},
              {{kSegMoveTo, 1}, {kSegLineTo, 3}, {kSegClose, 0}, {kSegEnd, 0}});
  KrPen pen;
  KrBrush brush;
  m_painter->selectPen(&pen);
  m_painter->selectBrush(&brush);
  m_painter->m_nConstAlpha = 200;
  m_painter->m_nRotation = 15;
  paint(s);
  std::vector<std::string> ops;
  for (const Call& c : m_painter->calls) ops.push_back(c.op);
  EXPECT_EQ(ops,
            (std::vector<std::string>{"begin", "moveTo", "polylineTo", "end", "fill", "stroke"}));
  // The shape's alpha replaces the painter's for the fill and is not combined with it: 128 is
  // seen, where scaling 200 by 128 / 255 would give 100.
  EXPECT_EQ(m_painter->only("fill")[0].alpha, 128);
  EXPECT_EQ(m_painter->m_pPen, &pen);
  EXPECT_EQ(m_painter->m_pBrush, &brush);
  EXPECT_EQ(m_painter->m_nConstAlpha, 200);
  EXPECT_EQ(m_painter->m_nMirror, 0);
  EXPECT_EQ(m_painter->m_nRotation, 15);
  EXPECT_EQ(m_painter->m_pFillBounds, nullptr);
}

// The exception leaves from the middle of the paint, after the shape's own pen and brush were
// selected, so the caller's state has to be put back during unwinding and not by statements at the
// end of the normal path.
TEST_F(ShapePaintTest, StateIsRestoredWhenTheSliceUnwinds) {
  KrShape* s = make(100);
  setGeometry(s, {{0, 0}, {1500, 0}, {1500, 900}},
              {{kSegMoveTo, 1}, {kSegLineTo, 2}, {kSegEnd, 0}});
  KrPen pen;
  KrBrush brush;
  m_painter->selectPen(&pen);
  m_painter->selectBrush(&brush);
  // Zero makes the very first fill throw; the stroke that would follow is not reached.
  m_painter->throwAtFill = 0;
  EXPECT_THROW(paint(s), std::runtime_error);
  EXPECT_EQ(m_painter->m_pPen, &pen);
  EXPECT_EQ(m_painter->m_pBrush, &brush);
  EXPECT_EQ(m_painter->m_pFillBounds, nullptr);
}

TEST_F(ShapePaintTest, ArrowheadsGoOnTheirFigureOnly) {
  KrShape* s = make(100);
  // Different kinds at the two ends, 1 for the start and 2 for the end, let the checks tell which
  // head reached which pen end.
  s->m_line.setEndKinds(1, 2);
  s->m_line.setStartSize(5);
  s->m_line.setEndSize(5);
  // Figures count from 0, so this puts the start arrowhead on the second one.
  s->m_nStartArrowSubpath = 1;
  setGeometry(s, {{0, 0}, {750, 0}, {0, 900}, {750, 900}},
              {{kSegMoveTo, 1},
               {kSegLineTo, 1},
               {kSegNoFill, 0},
               {kSegEnd, 0},
               {kSegMoveTo, 1},
               {kSegLineTo, 1},
               {kSegNoFill, 0},
               {kSegEnd, 0}});
  paint(s);
  auto strokes = m_painter->only("stroke");
  ASSERT_EQ(strokes.size(), 2u);
  // The line's start arrowhead is the pen's decoration of a figure's first
  // point (its end line end), on the start figure only.
  EXPECT_FALSE(strokes[0].end.isSet());
  EXPECT_TRUE(strokes[1].end.isSet());
  EXPECT_EQ(strokes[1].end.kind, 1);
  // The line's end arrowhead keeps what the pen set-up gave it on both
  // figures, at their last points.
  EXPECT_TRUE(strokes[0].start.isSet());
  EXPECT_TRUE(strokes[1].start.isSet());
  EXPECT_EQ(strokes[0].start.kind, 2);
  EXPECT_TRUE(m_painter->only("fill").empty());
}

TEST_F(ShapePaintTest, ShadeCodesPickTheirBrushPerFigure) {
  KrShape* s = make(100, 0x808080);
  // Three figures of three points each: a move takes one point and a line run two, which uses up
  // the nine points below.
  std::vector<std::pair<uint16_t, uint16_t>> segs;
  for (int i = 0; i < 3; ++i) {
    segs.push_back({kSegMoveTo, 1});
    segs.push_back({kSegLineTo, 2});
    segs.push_back({kSegEnd, 0});
  }
  std::vector<KrPoint> pts;
  for (int i = 0; i < 9; ++i) pts.push_back(KrPoint(i * 100, (i % 3) * 300));
  // Two codes serve three figures: the first fill keeps the shape's own 0x808080, the second comes
  // out darker and the third lighter.
  setGeometry(s, pts, segs, {3, 1});
  paint(s);
  auto fills = m_painter->only("fill");
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].brushColor, 0x808080u);
  EXPECT_NE(fills[1].brushColor, 0x808080u);  // darker face
  EXPECT_NE(fills[2].brushColor, 0x808080u);  // lighter face
  // Only the low byte, red, is compared; the base colour is grey with 0x80 in each channel.
  EXPECT_LT(fills[1].brushColor & 0xFF, 0x80u);
  EXPECT_GT(fills[2].brushColor & 0xFF, 0x80u);

  m_painter->calls.clear();
  // The same shape is painted again with its shade codes still in place, and the silhouette
  // overrides them: each figure is filled solid black.
  m_painter->m_nFlags |= kPainterSilhouette;
  paint(s);
  for (const Call& f : m_painter->only("fill")) {
    EXPECT_EQ(f.brushKind, KrBrush::kSolid);
    EXPECT_EQ(f.brushColor, 0u);
  }
}

// A silhouette paint fills only what the shape fills: an outline without
// fill stays an outline, a filled one becomes solid black.
TEST_F(ShapePaintTest, SilhouetteFillsOnlyFilledFigures) {
  const struct {
    const char* name;
    int32_t fillType;
    size_t fills;
  } cases[] = {{"no fill", kFillNone, 0}, {"solid fill", kFillSolid, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KrShape* s = make(100);
    s->m_fill.reset(c.fillType);
    setGeometry(s, {{0, 0}, {900, 0}, {900, 900}}, {{kSegMoveTo, 1}, {kSegLineTo, 2}, {kSegEnd, 0}});
    // Both cases share one recorder, so without the clear the second would count the first one's
    // stroke as well.
    m_painter->calls.clear();
    m_painter->m_nFlags |= kPainterSilhouette;
    paint(s);
    auto fills = m_painter->only("fill");
    EXPECT_EQ(fills.size(), c.fills);
    for (const Call& f : fills) EXPECT_EQ(f.brushColor, 0u);
    EXPECT_EQ(m_painter->only("stroke").size(), 1u);
  }
}

TEST_F(ShapePaintTest, HostileRunsAreShortenedAndArcsDegenerate) {
  KrShape* s = make(100);
  // A line-to run far past the points, an arc with a zero-width box, and an
  // angle ellipse with equal angles.
  setGeometry(
      s, {{0, 0}, {300, 300}, {0, 0}, {0, 900}, {0, 0}, {0, 900}, {750, 450}, {300, 200}, {0, 360}},
      {{kSegMoveTo, 1}, {kSegLineTo, 60000}, {kSegEnd, 0}});
  paint(s);
  auto runs = m_painter->only("polylineTo");
  ASSERT_EQ(runs.size(), 1u);
  // The run asks for 60000 points, but the list holds nine and the move has used one, so the run
  // is cut to the remaining eight.
  EXPECT_EQ(runs[0].a, 8);

  m_painter->calls.clear();
  // The seven points are four for the arc, whose box runs from (0, 0) to (0, 900), and three for
  // the ellipse: centre, radii and the angles 0 and 360. The arc without width turns into one
  // lineTo, and the angles a full turn apart give a whole ellipse.
  setGeometry(s, {{0, 0}, {0, 900}, {0, 0}, {0, 900}, {750, 450}, {300, 200}, {0, 360}},
              {{kSegArcTo, 1}, {kSegAngleEllipse, 1}, {kSegEnd, 0}});
  paint(s);
  EXPECT_EQ(m_painter->only("arcTo").size(), 0u);
  EXPECT_EQ(m_painter->only("lineTo").size(), 1u);
  auto e = m_painter->only("ellipse");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].c - e[0].a, 40);  // 2 x 300 twips at 15 twips a pixel
}

// Runs one fill kind after another, mostly into the same brush, so each step starts from what the
// previous one left. No painter is passed: these set-ups work without one.
TEST_F(ShapePaintTest, FillSetUp) {
  KrShape* s = make(1, 0x0000FF);
  KrBrush brush;
  s->applyFill(&kView, nullptr, &brush, KrRect(0, 0, 10, 10), nullptr, false, false, false);
  EXPECT_EQ(brush.m_nKind, KrBrush::kSolid);
  EXPECT_EQ(brush.m_nRed, 255);

  s->m_fill.reset(kFillPattern);
  s->m_fill.setColor(0x00FF00);
  s->m_fill.setBackColor(0xFF0000);
  // Pattern 0 is not kept: applyFill changes it to 1 in the shape's own fill, not just in the
  // brush, as the check below shows.
  s->m_fill.m_nPattern = 0;
  s->applyFill(&kView, nullptr, &brush, KrRect(0, 0, 10, 10), nullptr, false, false, false);
  EXPECT_EQ(brush.m_nKind, KrBrush::kPattern);
  EXPECT_EQ(s->m_fill.m_nPattern, 1);
  // With both colours the same a pattern would be invisible, and the set-up falls back to a solid
  // brush.
  s->m_fill.setBackColor(0x00FF00);
  s->applyFill(&kView, nullptr, &brush, KrRect(0, 0, 10, 10), nullptr, false, false, false);
  EXPECT_EQ(brush.m_nKind, KrBrush::kSolid);

  // One stop is not a gradient: a fresh brush stays solid white.
  s->m_fill.reset(kFillGradient);
  s->m_fill.setColor(0x0000FF);
  s->m_fill.m_nGradientStyle = 0;
  s->m_fill.addGradientStop(0, 0x00FF00, 0, 0);
  // The shared brush still holds the result of the pattern step, which would hide whether this
  // call touched it. A new brush shows that one stop leaves the starting white in place.
  KrBrush fresh;
  s->applyFill(&kView, nullptr, &fresh, KrRect(0, 0, 10, 10), nullptr, false, false, false);
  EXPECT_EQ(fresh.m_nKind, KrBrush::kSolid);
  EXPECT_EQ(fresh.m_nRed | fresh.m_nGreen << 8 | fresh.m_nBlue << 16, 0xFFFFFF);
  // The second stop completes the gradient, and the same call now changes the brush kind.
  s->m_fill.addGradientStop(100, 0xFF0000, 0, 0);
  s->applyFill(&kView, nullptr, &fresh, KrRect(0, 0, 10, 10), nullptr, false, false, false);
  EXPECT_EQ(fresh.m_nKind, KrBrush::kGradient);

  // Connectors are never filled; silhouettes are black.
  KrShape* connector = make(32);
  connector->applyFill(&kView, nullptr, &brush, KrRect(0, 0, 10, 10), nullptr, false, false, false);
  EXPECT_EQ(brush.m_nKind, KrBrush::kNone);
  // The last argument asks for a silhouette; it wins over the two-stop gradient this shape still
  // has.
  s->applyFill(&kView, nullptr, &brush, KrRect(0, 0, 10, 10), nullptr, false, false, true);
  EXPECT_EQ(brush.m_nKind, KrBrush::kSolid);
  EXPECT_EQ(brush.m_nRed + brush.m_nGreen + brush.m_nBlue, 0);

  // A picture fill without the picture services paints nothing.
  s->m_fill.reset(kFillPicture);
  s->m_fill.picture()->m_nPictureId = 7;
  // The brush comes in solid black from the silhouette step, so kNone shows that the call sets the
  // brush and does not merely leave it alone.
  s->applyFill(&kView, nullptr, &brush, KrRect(0, 0, 10, 10), nullptr, false, false, false);
  EXPECT_EQ(brush.m_nKind, KrBrush::kNone);
}

TEST_F(ShapePaintTest, ShadeBrushes) {
  KrShape* s = make(1, 0x102030);
  KrBrush brush;
  uint8_t opacity = 0;
  EXPECT_EQ(s->applyShadeOverlay(&brush, 3, &opacity), 1);
  // The overlay colour is the fill's complement, channel by channel: 0xFF - 0x10 = 0xEF, 0xFF -
  // 0x20 = 0xDF, 0xFF - 0x30 = 0xCF.
  EXPECT_EQ(brush.m_nRed | brush.m_nGreen << 8 | brush.m_nBlue << 16, 0xEFDFCF);
  EXPECT_EQ(opacity, 80);
  // An unknown code answers 0 and sets the opacity to 255, so the 80 from the call before does not
  // linger.
  EXPECT_EQ(s->applyShadeOverlay(&brush, 9, &opacity), 0);
  EXPECT_EQ(opacity, 255);

  KrShape* black = make(1, 0x000000);
  black->applyShadeFill(&brush, 4);
  EXPECT_EQ(brush.m_nRed | brush.m_nGreen << 8 | brush.m_nBlue << 16, 0x000000);
  // A colour other than black is set first, so a brush left alone can be told from one painted
  // black.
  brush.setRGB(1, 2, 3);
  black->applyShadeFill(&brush, 8);  // unknown code: the brush stays
  EXPECT_EQ(brush.m_nRed, 1);
}

TEST_F(ShapePaintTest, PenSetUp) {
  // One row of pen input followed by the pen values expected from it.
  struct Case {
    int32_t width;
    uint8_t style;
    uint8_t ooxml;
    uint16_t cap, join;
    bool picture;
    int32_t wantNominal, wantCap, wantJoin;  // nominal: pixels at 96 dpi
  };
  // Widths round to the nearest pixel: 20 twips are 1.33 and give 1, 40 are 2.67 and give 3, 60
  // are exactly 4. Joins 1 and 2 pass through, while 0 and 7 end up as 3. Cap 0 depends on the
  // line style, giving 0, 2 and 1 for styles 1, 2 and 3, and the out-of-range cap 5 gives 2.
  const Case cases[] = {
      // Picture frames widen: 5 twips to 40, 30 twips to 60.
      {20, 1, 0, 0, 1, false, 1, 0, 1}, {5, 1, 0, 0, 1, true, 3, 0, 1},
      {30, 1, 0, 0, 1, true, 4, 0, 1},  {20, 2, 0, 0, 0, false, 1, 2, 3},
      {20, 3, 0, 0, 7, false, 1, 1, 3}, {20, 1, 0, 5, 2, false, 1, 2, 2},
  };
  for (const Case& c : cases) {
    KrShape* s = make(1);
    s->m_line.m_nWidth = c.width;
    s->m_line.m_nStyle = c.style;
    s->m_line.m_nCap = c.cap;
    s->m_line.m_nJoin = c.join;
    s->m_bOoxmlSource = c.ooxml;
    if (c.picture) s->picture()->m_nPictureId = 3;
    KrPen pen;
    s->setupPen(&kView, &pen, false, false, false);
    EXPECT_EQ(pen.m_nNominalWidth, c.wantNominal) << c.width;
    EXPECT_EQ(pen.m_nAlpha, 255);
    EXPECT_EQ(pen.m_nCap, c.wantCap) << int(c.style);
    EXPECT_EQ(pen.m_nJoin, c.wantJoin);
  }
  // Round caps for solid lines on curved DrawingML outlines only.
  KrShape* s = make(100);
  s->m_bOoxmlSource = 1;
  // The cap follows from the segment commands: a quadrant curve gives 2. Swapping the curve for a
  // straight run below takes the same pen back to 0, so the cap is written on each set-up.
  setGeometry(s, {{0, 0}}, {{kSegMoveTo, 1}, {kSegQuadrantX, 1}});
  KrPen pen;
  s->setupPen(&kView, &pen, false, false, false);
  EXPECT_EQ(pen.m_nCap, 2);
  setGeometry(s, {{0, 0}}, {{kSegMoveTo, 1}, {kSegLineTo, 1}});
  s->setupPen(&kView, &pen, false, false, false);
  EXPECT_EQ(pen.m_nCap, 0);
  // The shadow pen of a filled rectangle is the null pen; of a line, the
  // shadow colour.
  KrShape* filled = make(1);
  filled->setupPen(&kView, &pen, true, false, false);
  EXPECT_FALSE(pen.isVisible());
  // Preset 20 is a line with no area to cast a shadow, so its shadow has to come from the pen.
  KrShape* line = make(20);
  line->shadow()->m_crColor = 0x00FF00;
  line->setupPen(&kView, &pen, true, false, false);
  EXPECT_TRUE(pen.isVisible());
  EXPECT_EQ(pen.colorRef(), 0x00FF00u);
}

TEST_F(ShapePaintTest, BuildIsRepeatableAndConversionsKeepSigns) {
  KrShape* s = make(13);
  s->buildGeometry(KrRect(0, 0, 1500, 900), 10000, 96, 96);
  // The points are copied out, because the second build writes to the same list.
  std::vector<KrPoint> first(s->m_points.elementAt(0),
                             s->m_points.elementAt(0) + s->m_points.count());
  s->buildGeometry(KrRect(0, 0, 1500, 900), 10000, 96, 96);
  ASSERT_EQ(first.size(), s->m_points.count());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, s->m_points.elementAt(uint32_t(i))->x);
  }
  EXPECT_EQ(s->m_rectFrame.right, 1500);
  // Both signs round away from zero, so mirrored coordinates keep the same size.
  KrPoint c = ShapeFineToDeviceCeil(KrPoint(-15015, 15015), &kView);
  EXPECT_EQ(c.x, -2);
  EXPECT_EQ(c.y, 2);
  // Without a view the two conversions differ: this one hands the point back unchanged, the other
  // answers 0.
  EXPECT_EQ(ShapeFineToDeviceCeil(KrPoint(-5, 7), nullptr).x, -5);
  EXPECT_EQ(ShapeFineToDevice(KrPoint(-5, 7), nullptr).x, 0);
}

TEST_F(ShapePaintTest, DrawingStepsRestoreTheInterruptionFlagAndModeBits) {
  KrThreadState* me = KrFindThreadState(KrGetContext());
  ASSERT_NE(me, nullptr);
  // The flag starts as set, so clearing it for the drawing and setting it again afterwards can
  // both be seen.
  me->m_bTimeSliced = 1;
  KrShape* s = make(1);
  s->buildGeometry(KrRect(0, 0, 1500, 900), 10000, 96, 96);
  // The built rectangle has no segments and would go to rectangle(), where the recorder does not
  // sample the flag. A path of its own, set after the build, brings the drawing through fillPath.
  setGeometry(s, {{0, 0}, {1500, 0}, {1500, 900}},
              {{kSegMoveTo, 1}, {kSegLineTo, 2}, {kSegEnd, 0}});
  s->draw(&kView, m_painter.get(), KrRect(0, 0, 1500, 900), 0, 0, 0);
  EXPECT_EQ(m_painter->slicedAtFill, 0);
  EXPECT_EQ(me->m_bTimeSliced, 1);

  // A slice unwinding out of the probe's drawing restores both.
  KrShapeRenderProbe probe;
  probe.init(s);
  s->m_fill.reset(kFillGradient);
  s->m_fill.setColor(0xFF);
  s->m_fill.m_nGradientStyle = 0;
  // The gradient sets this bit. The check matters for what follows: a probe that collected no
  // needs draws nothing, and the planned exception would not occur.
  EXPECT_EQ(probe.collect() & 2, 2u);
  m_painter->throwAtFill = 0;
  context()->m_nModeFlags = 0;
  EXPECT_THROW(probe.draw(&kView, m_painter.get(), KrRect(0, 0, 1500, 900), 0, 0, 0),
               std::runtime_error);
  EXPECT_EQ(me->m_bTimeSliced, 1);
  EXPECT_EQ(context()->m_nModeFlags, 0);

  // With the keep-interrupts bit the step stays interruptible.
  m_painter->throwAtFill = -1;
  context()->m_nModeFlags = kModeKeepInterrupts;
  s->draw(&kView, m_painter.get(), KrRect(0, 0, 1500, 900), 0, 0, 0);
  // Here the fill sees 1: the mode bit stops the draw from clearing the thread's flag.
  EXPECT_EQ(m_painter->slicedAtFill, 1);
  context()->m_nModeFlags = 0;
}

TEST_F(ShapePaintTest, PrintingAndTheProbeSkipWhatDrawsNothing) {
  KrShape* white = make(1, 0xFFFFFF);
  // With no outline, the white fill is all this shape could put on paper.
  white->m_line.m_nStyle = 0;
  white->m_bSkipWhiteFill = 1;
  white->buildGeometry(KrRect(0, 0, 1500, 900), 10000, 96, 96);
  context()->m_nModeFlags = kModePrinting;
  white->draw(&kView, m_painter.get(), KrRect(0, 0, 1500, 900), 0, 0, 0);
  EXPECT_TRUE(m_painter->calls.empty());
  // The same white shape is now drawn while still printing, so it is the shape's own flag that
  // caused the skip, not the colour alone.
  white->m_bSkipWhiteFill = 0;
  white->draw(&kView, m_painter.get(), KrRect(0, 0, 1500, 900), 0, 0, 0);
  EXPECT_EQ(m_painter->only("rect").size(), 1u);
  context()->m_nModeFlags = 0;

  // A picture shape whose picture is not decoded draws nothing through the
  // probe; a shape that needs nothing is left to the plain route.
  m_painter->calls.clear();
  KrShape* pic = make(1);
  pic->picture()->m_nPictureId = 4;
  KrShapeRenderProbe probe;
  probe.init(pic);
  EXPECT_EQ(probe.collect(), 8u | 128u);  // no picture object yet counts as a metafile
  EXPECT_EQ(probe.collectFrame(m_painter.get(), KrRect(), 0, 0), 2u);
  probe.draw(&kView, m_painter.get(), KrRect(0, 0, 1500, 900), 0, 0, 0);
  EXPECT_TRUE(m_painter->calls.empty());
  KrShape* plain = make(1);
  probe.init(plain);
  // No needs were found, so the draw below leaves the recorder empty although the shape has a
  // solid fill.
  EXPECT_EQ(probe.collect(), 0u);
  probe.draw(&kView, m_painter.get(), KrRect(0, 0, 1500, 900), 0, 0, 0);
  EXPECT_TRUE(m_painter->calls.empty());
  // The geometry is current only for the box it was built for.
  plain->buildGeometry(KrRect(0, 0, 1500, 900), 10000, 96, 96);
  EXPECT_TRUE(plain->isGeometryCurrent(KrRect(0, 0, 1500, 900)));
  // One twip is enough to make the geometry stale, even though 900 and 901 twips both come to 60
  // whole pixels.
  EXPECT_FALSE(plain->isGeometryCurrent(KrRect(0, 0, 1500, 901)));
}

// --- rendered references ---

struct RefCase {
  const char* file;
  int32_t preset;
  int fill;  // 0 solid, 1 gradient, 2 hatch
  bool ooxml;
  bool dashArrows;
};

// A white RGB565 image; answers its row stride (0 when it cannot be made).
int32_t whiteImage(KrDib* image, int32_t w, int32_t h) {
  if (image->create(w, h, 16) != 1) return 0;
  // The row size in bytes is taken from the image itself, since bitmap rows can be padded beyond w
  // * 2 bytes; rows must be stepped by this and not by the width.
  int32_t stride = image->imageSize() / h;
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image->bits() + y * stride);
    for (int32_t x = 0; x < w; ++x) row[x] = 0xFFFF;
  }
  return stride;
}

// Reads a PNG as tightly packed 8-bit RGB, three bytes a pixel without row padding. Failure gives
// an empty vector, and if the file cannot be opened w and h are left as they were, so callers
// check the vector first.
std::vector<uint8_t> readPng(const std::string& path, int* w, int* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // The format has to be set before the size is computed, because PNG_IMAGE_SIZE takes the channel
  // count from it.
  image.format = PNG_FORMAT_RGB;
  out.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) out.clear();
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  return out;
}

// The parameter interface is mixed in separately because the heap fixture already brings the test
// base class.
class ShapeReferenceTest : public KrTestHeap, public ::testing::WithParamInterface<RefCase> {};

// Draws one table row's shape on a canvas the size of its reference and counts the pixels that
// differ noticeably.
TEST_P(ShapeReferenceTest, MatchesTheReviewedImage) {
  const RefCase& c = GetParam();
  int rw = 0, rh = 0;
  std::vector<uint8_t> ref = readPng(std::string(KR_SHAPE_REF_DIR) + "/" + c.file, &rw, &rh);
  ASSERT_FALSE(ref.empty()) << c.file;
  KrShape shape(c.preset);
  shape.m_bOoxmlSource = c.ooxml ? 1 : 0;
  if (c.fill == 1) {
    shape.m_fill.reset(kFillGradient);
    shape.m_fill.setColor(0xD08030);
    shape.m_fill.setBackColor(0xFFFFFF);
    shape.m_fill.m_nGradientStyle = 0;
  } else if (c.fill == 2) {
    shape.m_fill.reset(kFillPattern);
    shape.m_fill.setColor(0xFFFFFF);
    shape.m_fill.setBackColor(0x2060C0);
    shape.m_fill.setPattern(5);
  } else {
    shape.m_fill.reset(kFillSolid);
    shape.m_fill.setColor(0x30A0F0);
  }
  // 30 twips make a line two pixels wide.
  shape.m_line.m_nWidth = 30;
  shape.m_line.m_crColor = 0x202020;
  if (c.dashArrows) {
    shape.m_line.m_nStyle = 4;
    shape.m_line.setEndKinds(1, 2);
    shape.m_line.setStartSize(5);
    shape.m_line.setEndSize(5);
  }
  shape.buildGeometry(KrRect(0, 0, 1500, 900), kView.zoom, kView.resX, kView.resY);
  KrDib image;
  int32_t stride = whiteImage(&image, rw, rh);
  ASSERT_GT(stride, 0);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    // The offset of 8 pixels leaves a margin around the 100 x 60 drawing for the pen's width and
    // the arrowheads.
    shape.paintGeometry(&kView, &painter, 0, 0, 1500, 900, 8, 8, false, true);
  }
  int off = 0;
  for (int y = 0; y < rh; ++y) {
    auto* row = reinterpret_cast<const uint16_t*>(image.bits() + y * stride);
    for (int x = 0; x < rw; ++x) {
      uint16_t p = row[x];
      // The 5- and 6-bit channels are stretched to 0 to 255 so they compare with the file's bytes:
      // 31 gives 255 and 16 gives 131. One step of red or blue is about 8, so the tolerance of 24
      // allows roughly three steps.
      int r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
      const uint8_t* q = &ref[(static_cast<size_t>(y) * rw + x) * 3];
      // A pixel counts once, however many of its channels are off.
      if (std::abs(r - q[0]) > 24 || std::abs(g - q[1]) > 24 || std::abs(b - q[2]) > 24) ++off;
    }
  }
  // A few edge pixels may move by a shade; anything more is a change of the
  // drawing.
  EXPECT_LE(off, rw * rh / 200) << c.file;
}

// Each row needs its image in the reference directory: a file that is missing or unreadable fails
// the test and does not skip it.
INSTANTIATE_TEST_SUITE_P(Presets, ShapeReferenceTest,
                         ::testing::Values(RefCase{"rect_solid.png", 1, 0, false, false},
                                           RefCase{"ellipse_gradient.png", 3, 1, false, false},
                                           RefCase{"triangle_hatch.png", 5, 2, false, false},
                                           RefCase{"cube_shaded.png", 16, 0, false, false},
                                           RefCase{"line_dash_arrows.png", 20, 0, false, true},
                                           RefCase{"right_arrow_ooxml.png", 13, 0, true, false}));

// Arrowheads sit on the line's ends: the pixels at both end points are
// covered by the heads' ink.
TEST_F(ShapePaintTest, ArrowheadsMeetTheLineEnds) {
  KrShape shape(20);
  shape.m_fill.reset(kFillNone);
  shape.m_line.m_nWidth = 30;
  shape.m_line.setEndKinds(1, 1);
  shape.m_line.setStartSize(5);
  shape.m_line.setEndSize(5);
  // The box has no height, so the line is level and runs for 1500 twips, or 100 pixels.
  shape.buildGeometry(KrRect(0, 0, 1500, 0), kView.zoom, kView.resX, kView.resY);
  KrDib image;
  // 140 x 40 pixels leave 20 on each side of the line, room to see ink beyond the tips.
  int32_t stride = whiteImage(&image, 140, 40);
  ASSERT_GT(stride, 0);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    shape.paintGeometry(&kView, &painter, 0, 0, 1500, 0, 20, 20, false, true);
  }
  // Anything but pure white counts as ink, so a faintly smoothed edge pixel does too.
  auto dark = [&](int x, int y) {
    return reinterpret_cast<const uint16_t*>(image.bits() + y * stride)[x] != 0xFFFF;
  };
  // The line runs from x 20 to x 120 at y 20; the heads widen it near both
  // ends, and nothing is drawn beyond the tips.
  EXPECT_TRUE(dark(21, 20));
  EXPECT_TRUE(dark(119, 20));
  // These points lie three pixels above and below the line, out of reach of the two-pixel shaft,
  // so ink there has to come from a head.
  EXPECT_TRUE(dark(28, 23) && dark(28, 17));
  EXPECT_TRUE(dark(112, 23) && dark(112, 17));
  EXPECT_FALSE(dark(70, 23) || dark(70, 17));  // the shaft stays thin
  // Three pixels outside the end points at 20 and 120, a head that overshot its tip would show
  // here.
  EXPECT_FALSE(dark(17, 20));
  EXPECT_FALSE(dark(123, 20));
}

}  // namespace
