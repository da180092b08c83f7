// Recorded pen strokes (tests/data/pen: x, y, time, pressure a line) through
// the stroke generator and the ink content: the same curve and widths
// sample by sample and whole, repeatable painting, widths that follow the
// zoom; and the hit region's own operations (polygons with an offset,
// paths clipped to a rectangle, refused input keeping the region) with
// eraser rectangles checked against the painted stroke.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "graphics/geometry/BInterpolationGenerator.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/records/KrViewport.h"
#include "kwp/view/KwpInkContent.h"
#include "skia/SkiaPath.h"
#include "tests/common/KrTestHeap.h"

namespace {

struct Sample {
  int32_t x, y;
  uint32_t time;
  int32_t pressure;
};

std::vector<Sample> loadStroke(const std::string& name) {
  std::ifstream in(std::string(KR_PEN_DATA_DIR) + "/" + name);
  std::vector<Sample> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    Sample s{};
    if (row >> s.x >> s.y >> s.time >> s.pressure) out.push_back(s);
  }
  return out;
}

const char* const kStrokes[] = {"arc_pressure.tsv", "zigzag_fast.tsv", "slow_full.tsv"};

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
  // Whether any pixel of [l, r) x [t, b) is inked.
  bool inkedIn(int32_t l, int32_t t, int32_t r, int32_t b) const {
    for (int32_t y = std::max(t, 0); y < std::min(b, height()); ++y) {
      for (int32_t x = std::max(l, 0); x < std::min(r, width()); ++x) {
        if (px(x, y) != 0xFFFF) return true;
      }
    }
    return false;
  }
};

class KwpInkStrokeDataTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    // One twip a pixel at 100 %.
    KrSetEngineSetting(1440);
  }
};

// A stored pressure-pen stroke of the samples, in a frame at (0, 0) as
// large as the samples reach.
void storeStroke(KwpInkContent* ink, const std::vector<Sample>& s, int32_t width, KrRect* frame) {
  ink->setMode(KwpInkContent::kPressurePen);
  ink->setColorRef(0);
  ink->setWidth(width);
  int32_t r = 0, b = 0;
  for (const Sample& p : s) {
    ink->m_pointBuffer.push_back({float(p.x), float(p.y)});
    ink->m_times.push_back(p.time);
    ink->m_widths.push_back(p.pressure);
    r = std::max(r, p.x);
    b = std::max(b, p.y);
  }
  ink->setStoredSize(r + 1, b + 1);
  *frame = KrRect(0, 0, r, b);
}

// The generator fed sample by sample (pen up on the last) and the same
// samples given whole, their last one repeated as the ink content does,
// emit the same curve and widths.
TEST_F(KwpInkStrokeDataTest, RecordedStrokesGiveTheSameCurveSampleBySampleAndWhole) {
  for (const char* name : kStrokes) {
    SCOPED_TRACE(name);
    std::vector<Sample> s = loadStroke(name);
    ASSERT_GE(s.size(), 10u);
    s.push_back(s.back());  // pen up where the last move ended
    PenStroke live, whole;
    live.begin(12.0f, true);
    whole.begin(12.0f, true);
    for (size_t i = 0; i < s.size(); ++i) {
      live.generator.generate(s[i].x, s[i].y, s[i].time, s[i].pressure, i + 1 == s.size());
    }
    std::vector<KrPoint> pts;
    std::vector<uint32_t> times;
    std::vector<int32_t> pressures;
    for (const Sample& p : s) {
      pts.emplace_back(p.x, p.y);
      times.push_back(p.time);
      pressures.push_back(p.pressure);
    }
    ASSERT_EQ(whole.generator.addSourcePoints(pts.data(), times.data(), pressures.data(),
                                              static_cast<int32_t>(pts.size()), true, true),
              1);
    ASSERT_EQ(live.points.size(), whole.points.size());
    ASSERT_EQ(live.widths.size(), whole.widths.size());
    ASSERT_EQ(whole.points.size(), whole.widths.size());
    bool varies = false;
    for (size_t i = 0; i < whole.points.size(); ++i) {
      EXPECT_NEAR(live.points[i].x, whole.points[i].x, 1e-4) << i;
      EXPECT_NEAR(live.points[i].y, whole.points[i].y, 1e-4) << i;
      EXPECT_NEAR(live.widths[i], whole.widths[i], 1e-4) << i;
      EXPECT_GE(whole.widths[i], 0.3f * 12 - 1e-4f);
      EXPECT_LE(whole.widths[i], 12 + 1e-4f);
      varies |= std::fabs(whole.widths[i] - whole.widths[0]) > 0.5f;
    }
    if (std::string(name) != "slow_full.tsv") EXPECT_TRUE(varies) << "speed or pressure shows";
  }
}

// A stored stroke painted twice gives the same pixels and keeps its stored
// points and samples as they were (the generator's end mirroring works on
// a copy).
TEST_F(KwpInkStrokeDataTest, PaintingAStoredStrokeTwiceGivesTheSamePixels) {
  for (const char* name : kStrokes) {
    SCOPED_TRACE(name);
    KwpInkContent ink;
    KrRect frame;
    storeStroke(&ink, loadStroke(name), 10, &frame);
    const std::vector<KwpInkPoint> stored = ink.m_pointBuffer;
    const std::vector<uint32_t> times = ink.m_times;
    const std::vector<int32_t> pressures = ink.m_widths;
    Surface first(320, 240), second(320, 240);
    ASSERT_TRUE(ink.drawStroke(first.painter.get(), frame, nullptr, false));
    const std::vector<float> widths = ink.m_stroke.widths;
    ink.m_nFlags |= KwpInkContent::kRebuild;  // the outline made again from the samples
    ASSERT_TRUE(ink.drawStroke(second.painter.get(), frame, nullptr, false));
    EXPECT_EQ(first.pixels(), second.pixels());
    EXPECT_EQ(widths, ink.m_stroke.widths);
    ASSERT_EQ(ink.m_pointBuffer.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ(ink.m_pointBuffer[i].x, stored[i].x);
      EXPECT_EQ(ink.m_pointBuffer[i].y, stored[i].y);
    }
    EXPECT_EQ(ink.m_times, times);
    EXPECT_EQ(ink.m_widths, pressures);
  }
}

// The pressure pen's widths are pixels at the view's zoom: a slow stroke
// at full pressure settles at the whole pen width, half of it at 50 % and
// twice at 200 %; every width stays within [0.3, 1] of the pen at its zoom.
TEST_F(KwpInkStrokeDataTest, WidthsFollowTheZoom) {
  struct Case {
    int32_t zoom;  // hundredths of a percent
    float pen;     // the pen width in pixels at that zoom
  };
  const Case cases[] = {{5000, 10.0f}, {10000, 20.0f}, {20000, 40.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    KwpInkContent ink;
    KrRect frame;
    storeStroke(&ink, loadStroke("slow_full.tsv"), 20, &frame);
    KrViewport v;
    v.dpiX = v.dpiY = 1440;
    v.zoom = c.zoom;
    Surface s(600, 400);
    ASSERT_TRUE(ink.drawStroke(s.painter.get(), frame, &v, false));
    ASSERT_FALSE(ink.m_stroke.widths.empty());
    float widest = 0;
    for (float w : ink.m_stroke.widths) {
      EXPECT_GE(w, 0.3f * c.pen - 1e-3f);
      EXPECT_LE(w, c.pen + 1e-3f);
      widest = std::max(widest, w);
    }
    EXPECT_NEAR(widest, c.pen, 1e-3);
  }
  // While recording, the pen follows the zoom the drawing began at.
  Surface s(100, 100);
  KwpInkContent live;
  live.setWidth(20);
  ASSERT_TRUE(live.beginDraw(s.painter.get(), 200));
  EXPECT_EQ(live.m_pen.m_nWidth, 40);
  live.endDraw();  // which forgets the settings
  live.setWidth(20);
  ASSERT_TRUE(live.beginDraw(s.painter.get(), 50));
  EXPECT_EQ(live.m_pen.m_nWidth, 10);
  live.endDraw();
}

// A stroke of one sample is a dot as wide as a tap of that pressure.
TEST_F(KwpInkStrokeDataTest, AOneSampleStrokeTakesTheTapWidth) {
  KwpInkContent ink;
  KrRect frame;
  storeStroke(&ink, {{40, 40, 0, 0}}, 20, &frame);
  frame = KrRect(0, 0, 79, 79);
  ink.setStoredSize(80, 80);
  Surface s(100, 100);
  ASSERT_TRUE(ink.drawStroke(s.painter.get(), frame, nullptr, false));
  ASSERT_EQ(ink.m_stroke.widths.size(), 2u);
  const float tap = ink.m_stroke.generator.getPointWidth(0, 0, 0);
  EXPECT_FLOAT_EQ(ink.m_stroke.widths[0], tap);
  EXPECT_FLOAT_EQ(tap, 10.0f) << "a light quick tap is half the pen";
}

float area(const PenRegion& r) {
  float n = 0;
  for (size_t i = 0; i < r.region().spanCount(); ++i) {
    n += float(r.region().spans()[i].right - r.region().spans()[i].left);
  }
  return n;
}

// Polygons and paths clipped to a rectangle; refused input keeps what the
// region held.
TEST_F(KwpInkStrokeDataTest, RegionPolygonsAndPathsWithinTheirClip) {
  const float square[] = {10, 10, 30, 10, 30, 30, 10, 30};
  const KrRect clip(0, 0, 100, 100);
  PenRegion r;
  EXPECT_EQ(r.getBounds(), nullptr) << "a new region is empty";
  ASSERT_TRUE(r.setPolygon(square, 4, &clip, nullptr));
  ASSERT_NE(r.getBounds(), nullptr);
  EXPECT_EQ(r.getBounds()->right, 100) << "the bounds are the clip given";
  EXPECT_EQ(area(r), 400.0f);
  EXPECT_TRUE(r.region().contains(10, 10));
  EXPECT_FALSE(r.region().contains(30, 30)) << "right and bottom edges are out";

  // An offset o moves every point by (o, o).
  const float o = 7;
  PenRegion moved, expected;
  ASSERT_TRUE(moved.setPolygon(square, 4, clip, &o));
  const float shifted[] = {17, 17, 37, 17, 37, 37, 17, 37};
  ASSERT_TRUE(expected.setPolygon(shifted, 4, clip, nullptr));
  ASSERT_EQ(moved.region().spanCount(), expected.region().spanCount());
  for (size_t i = 0; i < moved.region().spanCount(); ++i) {
    EXPECT_EQ(moved.region().spans()[i].y, expected.region().spans()[i].y);
    EXPECT_EQ(moved.region().spans()[i].left, expected.region().spans()[i].left);
    EXPECT_EQ(moved.region().spans()[i].right, expected.region().spans()[i].right);
  }
  EXPECT_TRUE(moved.intersects(r));
  const float far = 40;
  PenRegion apart;
  ASSERT_TRUE(apart.setPolygon(square, 4, clip, &far));
  EXPECT_FALSE(apart.intersects(r));

  // Refused input: the region and its bounds stay.
  struct Refused {
    const char* what;
    const float* points;
    int32_t count;
  };
  static float many[2 * (PenRegion::kMaxPolygonPoints + 1)];
  const Refused refused[] = {{"no points", nullptr, 4},
                             {"count 0", square, 0},
                             {"negative count", square, -3},
                             {"over the point limit", many, PenRegion::kMaxPolygonPoints + 1}};
  const KrRect other(0, 0, 5, 5);
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(r.setPolygon(c.points, c.count, &other, nullptr));
    ASSERT_NE(r.getBounds(), nullptr);
    EXPECT_EQ(r.getBounds()->right, 100);
    EXPECT_EQ(area(r), 400.0f);
  }
  EXPECT_FALSE(r.setPath(nullptr, other));
  EXPECT_EQ(area(r), 400.0f);

  // A path wholly outside its clip: an empty region and no bounds, though
  // the call succeeds.
  krskia::SkiaPath outside;
  outside.moveTo(200, 200);
  outside.lineTo(260, 200);
  outside.lineTo(260, 260);
  outside.close();
  EXPECT_TRUE(r.setPath(&outside, clip));
  EXPECT_TRUE(r.isEmpty());
  EXPECT_EQ(r.getBounds(), nullptr);
  // A path cut by its clip keeps the part inside.
  krskia::SkiaPath across;
  across.addRect(krskia::SkiaRect::make(-50, 20, 50, 40));
  ASSERT_TRUE(r.setPath(&across, clip));
  EXPECT_EQ(r.getBoundsOrNull()->left, 0);
  EXPECT_EQ(area(r), 50.0f * 20);
  r.setEmpty();
  EXPECT_EQ(r.getBounds(), nullptr);
}

// Eraser rectangles at, just beside and across a painted stroke meet its
// hit region exactly where the painter put its pixels.
TEST_F(KwpInkStrokeDataTest, EraserRectanglesMeetTheStrokeWhereItsPixelsAre) {
  KwpInkContent ink;
  KrRect frame;
  storeStroke(&ink, loadStroke("arc_pressure.tsv"), 12, &frame);
  ink.setMode(KwpInkContent::kPen);  // one width all along
  Surface s(320, 240);
  ASSERT_TRUE(ink.drawStroke(s.painter.get(), frame, nullptr, false));
  // The arc's leftmost point is (50, 140), its top (150, 50); the pen
  // reaches 6 pixels either side.
  struct Case {
    const char* what;
    KrRect r;  // right and bottom exclusive here
  };
  const Case cases[] = {
      {"on the start", KrRect(47, 120, 53, 126)},
      {"on the top", KrRect(148, 48, 152, 52)},
      {"across the arc", KrRect(20, 100, 80, 102)},
      {"inside the arc", KrRect(140, 100, 160, 120)},
      {"just above the top", KrRect(140, 30, 160, 40)},
      {"just left of the start", KrRect(30, 120, 41, 130)},
      {"below the ends", KrRect(30, 150, 280, 170)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool painted = s.inkedIn(c.r.left, c.r.top, c.r.right, c.r.bottom);
    EXPECT_EQ(ink.hitRect(c.r), painted);
  }
}

}  // namespace
