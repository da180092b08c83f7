// Ink strokes recorded while the user draws: drawn as they grow, committed
// into stored document units, redrawn from them, rescaled, hit by points
// and rectangles and removed by an eraser; the straight line's snapping,
// the lasso's filter, taps, the pen's extent at a zoom, and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/records/KrViewport.h"
#include "kwp/view/KwpInkContent.h"
#include "tests/common/KrTestHeap.h"

namespace {

// A white 16-bit target with a painter on it.
struct Surface {
  KrDib dib;
  std::unique_ptr<KrPainter> painter;
  Surface(int32_t w, int32_t h) : painter(new KrPainter()) {
    dib.create(w, h, 16);
    dib.fill(0xFFFFFF, 255);
    painter->begin(&dib);
  }
  ~Surface() {
    painter.reset();
    dib.release();
  }
  int32_t width() const { return dib.dib()->biWidth; }
  int32_t height() const { return dib.dib()->biHeight; }
  uint16_t px(int32_t x, int32_t y) const {
    return reinterpret_cast<const uint16_t*>(dib.bits())[y * width() + x];
  }
  std::vector<uint16_t> pixels() const {
    const auto* p = reinterpret_cast<const uint16_t*>(dib.bits());
    return std::vector<uint16_t>(p, p + width() * height());
  }
  int32_t inked() const {
    int32_t n = 0;
    for (uint16_t v : pixels()) n += v != 0xFFFF;
    return n;
  }
};

class KwpInkRecordTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    // One twip a pixel at 100 %: device and document units read alike.
    KrSetEngineSetting(1440);
  }
  void TearDown() override {
    KrSetModeFlags(0, 1);
    KrTestHeap::TearDown();
  }
  static KrViewport viewport(int32_t dpi, int32_t zoom) {
    KrViewport v;
    v.dpiX = v.dpiY = dpi;
    v.zoom = zoom;
    return v;
  }
};

struct Sample {
  int32_t x, y;
  uint32_t time;
  int32_t pressure;
};

// The largest difference of two 565 pixels in one channel (5- or 6-bit).
int32_t channelDistance(uint16_t a, uint16_t b) {
  const int32_t dr = std::abs((a >> 11) - (b >> 11));
  const int32_t dg = std::abs(((a >> 5) & 63) - ((b >> 5) & 63));
  const int32_t db = std::abs((a & 31) - (b & 31));
  return std::max({dr, dg, db});
}

// A curve with a steady 10 ms between samples.
std::vector<Sample> wave(int32_t x0, int32_t y0, int32_t n) {
  std::vector<Sample> s;
  for (int32_t i = 0; i < n; ++i) {
    s.push_back({x0 + 6 * i, y0 + static_cast<int32_t>(std::lround(25 * std::sin(i * 0.3))),
                 static_cast<uint32_t>(10 * i), 100 + (i * 7) % 150});
  }
  return s;
}

void record(KwpInkContent* ink, const std::vector<Sample>& s) {
  ASSERT_TRUE(ink->beginStroke(s[0].x, s[0].y, s[0].time, s[0].pressure));
  for (size_t i = 1; i + 1 < s.size(); ++i) ink->addPoint(s[i].x, s[i].y, s[i].time, s[i].pressure);
  ASSERT_TRUE(ink->endStroke(s.back().x, s.back().y, s.back().time, s.back().pressure));
}

// The frame of a committed stroke: the recorded bounds, in document units.
KrRect frameOf(const KwpInkContent& ink) {
  KrRect b;
  ink.bounds(&b);
  return b;
}

TEST_F(KwpInkRecordTest, AStrokeDrawsWhileRecordedCommitsAndRedrawsFromItsPoints) {
  for (uint8_t mode : {KwpInkContent::kPen, KwpInkContent::kPressurePen, KwpInkContent::kPencil}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Surface live(320, 160);
    KwpInkContent ink;
    ink.setMode(mode);
    ink.setColorRef(0x000000C0);
    ink.setWidth(16);
    ASSERT_TRUE(ink.beginDraw(live.painter.get(), 100));
    const std::vector<Sample> s = wave(20, 80, 45);
    ASSERT_TRUE(ink.beginStroke(s[0].x, s[0].y, s[0].time, s[0].pressure));
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      ink.addPoint(s[i].x, s[i].y, s[i].time, s[i].pressure);
      if (i == 20) {
        EXPECT_GT(live.inked(), 0) << "the stroke shows while it is drawn";
        EXPECT_FALSE(ink.dirtyRect().isEmpty());
      }
    }
    ASSERT_TRUE(ink.endStroke(s.back().x, s.back().y, s.back().time, s.back().pressure));
    EXPECT_EQ(ink.m_nCurrentPoint, -1);
    ASSERT_EQ(ink.m_times.size(), ink.m_rawPoints.size());
    ASSERT_EQ(ink.m_widths.size(), ink.m_rawPoints.size());
    EXPECT_EQ(ink.m_widths[3], s[3].pressure);
    EXPECT_EQ(ink.m_times[3], s[3].time);
    EXPECT_FALSE(ink.endStroke(1, 1, 1, 1)) << "no stroke in progress";
    EXPECT_FALSE(ink.addPoint(1, 1, 1, 1));

    const KrRect frame = frameOf(ink);
    ASSERT_TRUE(ink.commitStroke(frame));
    ASSERT_EQ(ink.m_pointBuffer.size(), ink.m_rawPoints.size());
    EXPECT_EQ(ink.m_pointBuffer[0].x, float(s[0].x - frame.left)) << "from the bounds' corner";
    // The outline moved to the frame's corner with the points.
    const std::vector<BStrokePoint> recorded = ink.m_stroke.points;
    const std::vector<float> widths = ink.m_stroke.widths;
    // The view copies the stroke into its frame, then ends the drawing.
    KwpInkContent stored;
    ASSERT_TRUE(stored.copyFrom(ink, true));
    ink.endDraw();

    // The stored stroke rebuilt at another zoom and back gives the outline
    // it was drawn with.
    ASSERT_TRUE(stored.prepareForZoom(200, frame));
    ASSERT_TRUE(stored.prepareForZoom(100, frame));
    ASSERT_EQ(stored.m_stroke.points.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
      // (Float sums of moved points: equal to far below a pixel.)
      ASSERT_NEAR(stored.m_stroke.points[i].x, recorded[i].x, 1e-3) << i;
      ASSERT_NEAR(stored.m_stroke.points[i].y, recorded[i].y, 1e-3) << i;
    }
    EXPECT_EQ(stored.m_stroke.widths, widths);

    // Drawn into its frame: the pixels drawn live, but for rounding in the
    // last bit where the live drawing was one pass (the pencil); where it
    // grew piece by piece, its joins blend their edges twice.
    Surface redraw(320, 160);
    const KrViewport v = viewport(1440, 10000);
    ASSERT_TRUE(stored.drawStroke(redraw.painter.get(), frame, &v, false));
    const std::vector<uint16_t> a = live.pixels(), b = redraw.pixels();
    int32_t differ = 0, far = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      differ += a[i] != b[i];
      far += channelDistance(a[i], b[i]) > 2;
    }
    if (mode == KwpInkContent::kPencil) {
      EXPECT_EQ(far, 0);
      EXPECT_LT(differ, 10);
    } else {
      EXPECT_LT(differ, live.inked() / 10);
    }
    EXPECT_GT(redraw.inked(), live.inked() * 9 / 10);
  }
}

TEST_F(KwpInkRecordTest, StoredStrokesRescaleWithTheirFrameAndZoom) {
  Surface s(400, 200);
  KwpInkContent ink;
  ink.setColorRef(0);
  ink.setWidth(16);
  ASSERT_TRUE(ink.beginDraw(s.painter.get(), 100));
  record(&ink, wave(10, 60, 30));
  const KrRect frame = frameOf(ink);
  ASSERT_TRUE(ink.commitStroke(frame));
  ink.endDraw();
  const KrViewport v0 = viewport(1440, 10000);
  const std::vector<KwpInkPoint> at100 = ink.m_rawPoints;
  // A frame twice as wide doubles every x and keeps every y.
  KrRect wide = frame;
  wide.right = wide.left + 2 * frame.width() - 1;
  ASSERT_EQ(wide.width(), 2 * frame.width());
  ASSERT_TRUE(ink.prepareForZoom(100, wide));
  for (size_t i = 0; i < at100.size(); ++i) {
    EXPECT_EQ(ink.m_rawPoints[i].x, 2 * at100[i].x) << i;
    EXPECT_EQ(ink.m_rawPoints[i].y, at100[i].y) << i;
  }
  // 200 %: every pixel coordinate twice as far from the corner.
  ASSERT_TRUE(ink.prepareForZoom(200, frame));
  for (size_t i = 0; i < at100.size(); ++i) EXPECT_EQ(ink.m_rawPoints[i].y, 2 * at100[i].y) << i;
  KwpInkContent empty;
  EXPECT_FALSE(empty.prepareForZoom(100, frame));
  Surface other(10, 10);
  EXPECT_FALSE(empty.drawStroke(other.painter.get(), frame, nullptr, false));
}

// The pen's reach follows the zoom: twice the pixels at 200 %.
TEST_F(KwpInkRecordTest, TheExtentFollowsTheZoom) {
  KwpInkContent ink;
  ink.setWidth(144);  // 144 pixels at 1440 dpi and 100 %
  int32_t half = 0, w = 0, h = 0;
  ASSERT_TRUE(ink.strokeExtent(100, KrRect(0, 0, 99, 49), nullptr, &half, &w, &h));
  EXPECT_EQ(half, 72);
  EXPECT_EQ(w, 100 + 144);
  EXPECT_EQ(h, 50 + 144);
  ASSERT_TRUE(ink.strokeExtent(200, KrRect(0, 0, 99, 49), nullptr, &half, &w, &h));
  EXPECT_EQ(half, 144);
  ink.setMode(KwpInkContent::kHighlighter);
  ASSERT_TRUE(ink.strokeExtent(100, KrRect(0, 0, 99, 49), nullptr, &half, &w, &h));
  EXPECT_EQ(half, 144) << "a highlighter reaches twice as far";
  ink.setMode(KwpInkContent::kPen);
  ink.setWidth(17);  // odd: rounded up to 18
  ASSERT_TRUE(ink.strokeExtent(100, KrRect(0, 0, 9, 9), nullptr, &half, &w, &h));
  EXPECT_EQ(half, 9);
  // The content's own pen also takes its zoom.
  ink.m_nZoom = 200;
  ink.rebuildPen();
  EXPECT_EQ(ink.m_pen.m_nWidth, 34);
}

// The highlighter's ink texture is drawn as a tip centred on each end of
// the stroke. Its pen leaves the first columns of each end dotted; the tip
// fills them (blank without it), and nothing shows past the pen's band.
// Live and redrawn from the stored points alike.
TEST_F(KwpInkRecordTest, HighlighterTipsShowAtBothEnds) {
  // A stroke from (40, 60) to (200, 60), 16 pixels wide.
  std::vector<Sample> s;
  for (int32_t i = 0; i <= 40; ++i) s.push_back({40 + 4 * i, 60, static_cast<uint32_t>(10 * i), 200});
  auto inked = [](const Surface& surface, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y) {
      for (int32_t x = x0; x < x1; ++x) n += surface.px(x, y) != 0xFFFF;
    }
    return n;
  };
  Surface live(260, 120);
  KwpInkContent ink;
  ink.setMode(KwpInkContent::kHighlighter);
  ink.setColorRef(0x0000C000);
  ink.setWidth(16);
  ASSERT_TRUE(ink.beginDraw(live.painter.get(), 100));
  ASSERT_EQ(ink.m_pen.m_nImageKind, 4) << "the highlighter pen carries its ink texture";
  record(&ink, s);
  const KrRect frame = frameOf(ink);
  ASSERT_TRUE(ink.commitStroke(frame));
  KwpInkContent stored;
  ASSERT_TRUE(stored.copyFrom(ink, true));
  ink.endDraw();
  Surface redraw(260, 120);
  const KrViewport v = viewport(1440, 10000);
  ASSERT_TRUE(stored.drawStroke(redraw.painter.get(), frame, &v, false));
  for (const Surface* surface : {&live, &redraw}) {
    SCOPED_TRACE(surface == &live ? "live" : "redrawn");
    EXPECT_GE(inked(*surface, 40, 45, 54, 59), 20) << "the tip at the first point";
    EXPECT_GE(inked(*surface, 195, 200, 58, 63), 15) << "the tip at the last point";
    EXPECT_EQ(inked(*surface, 0, 260, 40, 51) + inked(*surface, 0, 260, 69, 80), 0)
        << "within the pen's band";
  }
}

TEST_F(KwpInkRecordTest, HitsByPointRectangleAndRegion) {
  Surface s(300, 200);
  KwpInkContent ink;
  ink.setColorRef(0);
  ink.setWidth(16);
  ASSERT_TRUE(ink.beginDraw(s.painter.get(), 100));
  record(&ink, {{40, 100, 0, 255}, {80, 100, 10, 255}, {120, 100, 20, 255}, {160, 100, 30, 255},
                {200, 100, 40, 255}, {200, 100, 50, 255}});
  const KrRect frame = frameOf(ink);
  ASSERT_TRUE(ink.commitStroke(frame));
  KwpInkContent committed;
  ASSERT_TRUE(committed.copyFrom(ink, true));
  ink.endDraw();
  const KrViewport v = viewport(1440, 10000);
  {
    KwpInkContent stroke;
    ASSERT_TRUE(stroke.copyFrom(committed, true));
    ASSERT_TRUE(stroke.drawStroke(s.painter.get(), frame, &v, false));
    // Rectangles in the frame's pixels: on the stroke, and beside it.
    EXPECT_TRUE(stroke.hitRect(KrRect(60, -2, 64, 2)));
    EXPECT_FALSE(stroke.hitRect(KrRect(60, 20, 64, 24)));
    EXPECT_TRUE(stroke.hitRect(KrRect(60, 0, 60, 0))) << "no extent: the region's bounds";
    EXPECT_FALSE(stroke.hitRect(KrRect(60, 40, 60, 40)));
  }

  // An eraser stroke across it meets it; one beside it does not.
  for (const auto& pass : {std::make_pair(120, true), std::make_pair(260, false)}) {
    SCOPED_TRACE(pass.first);
    KwpInkContent stroke;
    ASSERT_TRUE(stroke.copyFrom(committed, true));
    ASSERT_TRUE(stroke.drawStroke(s.painter.get(), frame, &v, false));
    KwpInkContent eraser;
    eraser.setMode(KwpInkContent::kEraser);
    Surface screen(300, 200);
    ASSERT_TRUE(eraser.beginDraw(screen.painter.get(), 100));
    record(&eraser, {{pass.first, 40, 0, 255}, {pass.first + 2, 70, 10, 255},
                     {pass.first, 100, 20, 255}, {pass.first - 2, 130, 30, 255},
                     {pass.first, 160, 40, 255}});
    ASSERT_NE(eraser.m_pRegion, nullptr);
    ASSERT_FALSE(eraser.m_pRegion->isEmpty());
    EXPECT_EQ(stroke.regionHit(eraser.m_pRegion, frame), pass.second);
    EXPECT_EQ(stroke.selectByRegion(eraser.m_pRegion, frame), pass.second);
    EXPECT_EQ(stroke.isHit(), pass.second);
    EXPECT_EQ(stroke.hitMark(), pass.second ? 1 : 0);
    EXPECT_TRUE(eraser.m_pRegion->hitTest(pass.first, 100));
    // An eraser rectangle over the whole of its own stroke is no hit.
    KrRect b;
    eraser.bounds(&b);
    EXPECT_FALSE(eraser.hitRect(KrRect(b.left - 5, b.top - 5, b.right + 5, b.bottom + 5)));
    EXPECT_TRUE(eraser.hitRect(KrRect(pass.first - 3, 90, pass.first + 3, 110)));
    eraser.endDraw();
  }
}

TEST_F(KwpInkRecordTest, StraightLinesSnapWithinOneAndAHalfDegrees) {
  struct Case {
    double degrees;
    bool snapped;
  };
  const Case cases[] = {{1, true}, {-1, true}, {2, false}, {179, true}, {91, true}, {88, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    Surface s(400, 400);
    KwpInkContent line;
    line.setMode(KwpInkContent::kLine);
    line.setColorRef(0x00FF0000);
    line.setWidth(16);
    ASSERT_TRUE(line.beginDraw(s.painter.get(), 100));
    const double a = c.degrees * 3.14159265358979 / 180;
    const int32_t ex = 200 + static_cast<int32_t>(std::lround(150 * std::cos(a)));
    const int32_t ey = 200 + static_cast<int32_t>(std::lround(150 * std::sin(a)));
    ASSERT_TRUE(line.beginStroke(200, 200, 0, 255));
    line.addPoint(200, 60, 10, 255);  // first drawn straight up
    line.addPoint(ex, ey, 20, 255);
    ASSERT_TRUE(line.endStroke(ex, ey, 30, 255));
    ASSERT_EQ(line.m_rawPoints.size(), 2u) << "a line keeps its two ends";
    const KwpInkPoint end = line.m_rawPoints.back();
    const bool horizontal = std::fabs(std::cos(a)) > 0.5;
    if (c.snapped) {
      EXPECT_EQ(horizontal ? end.y : end.x, 200.0f);
    } else {
      EXPECT_EQ(end.x, float(ex));
      EXPECT_EQ(end.y, float(ey));
    }
    // Only the last position of the line is on the target.
    EXPECT_EQ(s.px(200, 100), 0xFFFF);
    EXPECT_NE(s.px((200 + static_cast<int32_t>(end.x)) / 2, (200 + static_cast<int32_t>(end.y)) / 2),
              0xFFFF);
    line.endDraw();
  }
}

TEST_F(KwpInkRecordTest, LassoFiltersCloseMovesAndTapsMakeDots) {
  Surface s(200, 200);
  KwpInkContent lasso;
  lasso.setMode(KwpInkContent::kLasso);
  ASSERT_TRUE(lasso.beginDraw(s.painter.get(), 100));
  ASSERT_TRUE(lasso.beginStroke(20, 20, 0, 255));
  lasso.addPoint(80, 20, 10, 255);
  lasso.addPoint(140, 20, 20, 255);
  ASSERT_GT(lasso.m_stroke.points.size(), 2u);
  const BStrokePoint q = lasso.m_stroke.points[lasso.m_stroke.points.size() - 2];
  const size_t before = lasso.m_rawPoints.size();
  EXPECT_FALSE(lasso.addPoint(static_cast<int32_t>(q.x) + 2, static_cast<int32_t>(q.y) + 2, 30, 255));
  EXPECT_EQ(lasso.m_rawPoints.size(), before) << "2 pixels from the outline's second-to-last point";
  EXPECT_TRUE(lasso.addPoint(140, 140, 40, 255));
  EXPECT_EQ(lasso.m_rawPoints.size(), before + 1);
  lasso.endDraw();

  // A tap: a dot, and bounds one pixel across.
  for (uint8_t mode : {KwpInkContent::kPen, KwpInkContent::kPressurePen}) {
    Surface tapped(100, 100);
    KwpInkContent tap;
    tap.setMode(mode);
    tap.setColorRef(0);
    tap.setWidth(16);
    ASSERT_TRUE(tap.beginDraw(tapped.painter.get(), 100));
    ASSERT_TRUE(tap.beginStroke(50, 50, 0, 255));
    ASSERT_TRUE(tap.endStroke(50, 50, 5, 255));
    EXPECT_EQ(tap.m_stroke.points.size(), 2u);
    EXPECT_NE(tapped.px(50, 50), 0xFFFF) << "a dot, not nothing";
    EXPECT_NE(tapped.px(52, 50), 0xFFFF);
    EXPECT_EQ(tapped.px(70, 50), 0xFFFF);
    KrRect b;
    tap.bounds(&b);
    EXPECT_EQ(b, KrRect(50, 50, 51, 51));
    tap.endDraw();
  }
}

TEST_F(KwpInkRecordTest, TargetsAreCheckedAndGivenBack) {
  KwpInkContent ink;
  EXPECT_FALSE(ink.beginDraw(nullptr, 100));
  EXPECT_FALSE(ink.beginStroke(1, 1, 0, 255)) << "not recording";
  Surface s(50, 50);
  KrPen* own = s.painter->m_pPen;
  ink.setMode(KwpInkContent::kHighlighter);
  ASSERT_TRUE(ink.beginDraw(s.painter.get(), 100));
  EXPECT_TRUE(s.painter->highlightLayerOpen());
  EXPECT_EQ(s.painter->m_pPen, &ink.m_pen);
  ink.endDraw();
  EXPECT_FALSE(s.painter->highlightLayerOpen());
  EXPECT_EQ(s.painter->m_pPen, own) << "the target's pen comes back";
  EXPECT_EQ(ink.target(), nullptr);
}

// Printing and export draw the stroke inside a layer of its own; an opaque
// stroke comes out the same.
TEST_F(KwpInkRecordTest, InkDrawsTheSameForPrint) {
  KwpInkContent ink;
  ink.setColorRef(0x00008000);
  ink.setWidth(20);
  for (int i = 0; i < 8; ++i) ink.m_pointBuffer.push_back({i * 10.0f, (i % 2) * 20.0f});
  const KrRect frame(10, 10, 80, 40);
  Surface screen(120, 80), print(120, 80);
  ASSERT_TRUE(ink.drawInk(screen.painter.get(), frame, nullptr));
  KrSetModeFlags(1, 1);
  ASSERT_TRUE(ink.drawInk(print.painter.get(), frame, nullptr));
  EXPECT_EQ(print.pixels(), screen.pixels());
  EXPECT_GT(print.inked(), 0);
}

// More points in one stroke than a stroke keeps (its last segment then
// follows the pen), points at the ends of the 32-bit range and a far pen-up
// point stay bounded and leave the content usable.
TEST_F(KwpInkRecordTest, HostileStrokesStayBounded) {
  Surface s(64, 64);
  KwpInkContent ink;
  ink.setMode(KwpInkContent::kPressurePen);
  ink.setWidth(16);
  ASSERT_TRUE(ink.beginDraw(s.painter.get(), 100));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(ink.beginStroke(0, 0, 0, 255));
  const int32_t moves = KwpInkContent::kMaxPoints + 50000;
  for (int32_t i = 1; i < moves; ++i) {
    const bool far = i % 1000 == 0;
    ink.addPoint(far ? (i % 2000 == 0 ? INT32_MAX : INT32_MIN) : 5000 + i % 97,
                 far ? INT32_MIN : 5000 + i % 89, static_cast<uint32_t>(i), i % 300);
  }
  ASSERT_TRUE(ink.endStroke(INT32_MAX, INT32_MAX, uint32_t(moves), 255));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 60.0);
  EXPECT_EQ(ink.m_rawPoints.size(), static_cast<size_t>(KwpInkContent::kMaxPoints));
  EXPECT_EQ(ink.m_times.size(), ink.m_rawPoints.size());
  EXPECT_EQ(ink.m_rawPoints.back().x, float(1 << 24)) << "the last segment reaches the pen-up point";
  EXPECT_EQ(ink.m_times.back(), uint32_t(moves));
  EXPECT_LE(ink.m_stroke.points.size(), BInterpolationGenerator::kMaxOutPoints);
  for (const KwpInkPoint& p : {ink.m_rawPoints.front(), ink.m_rawPoints.back()}) {
    EXPECT_LE(std::fabs(p.x), float(1 << 24));
    EXPECT_LE(std::fabs(p.y), float(1 << 24));
  }
  ASSERT_TRUE(ink.commitStroke(frameOf(ink)));
  ink.endDraw();
  Surface other(64, 64);
  EXPECT_TRUE(ink.drawStroke(other.painter.get(), KrRect(0, 0, 63, 63), nullptr, false));
  ink.hitRect(KrRect(0, 0, 4, 4));  // answers, whatever it finds
}

}  // namespace
