// Fills of charts and drawing objects painted into an RGB565 target:
// solid, hatch rows of the pattern table, patterns past the table, shaded
// faces and gradients.
#include <gtest/gtest.h>

#include <string>

#include "font/FontTestFixture.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsFillDrawing.h"
#include "sheet/paint/xlsFrameObjectB.h"
#include "sheet/base/xlsLineEnds.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// Each test paints onto a known grey ground and reads single pixels back. pixel() turns the 16-bit
// value into a painter word again, and Near() allows for the precision lost on the way, so
// expected colours can be written as ordinary 24-bit words.
class FillDrawing : public FontEngineFixture {
 protected:
  uint32_t pixel(int32_t x, int32_t y) const {
    const auto* row = m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32);
    // The line offset is in bytes, so it is added before the cast, and x then counts 16-bit
    // pixels. Blue is in the low five bits, green in the middle six and red in the top five. Pure
    // red is stored as 0xF800 and comes back as 0xF8, not 0xFF.
    const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
    // Back to a painter word (0x00BBGGRR).
    return ((v & 31) << 19) | (((v >> 5) & 63) << 10) | ((v >> 11) << 3);
  }
  // The lost low bits make a channel up to 7 too small after the round trip, as with 0xFF read
  // back as 0xF8. A tolerance of 8 covers that without confusing the colours used here.
  static bool Near(uint32_t a, uint32_t b) {
    for (int32_t s = 0; s <= 16; s += 8) {
      const int32_t d = static_cast<int32_t>((a >> s) & 0xFF) - static_cast<int32_t>((b >> s) & 0xFF);
      if (d > 8 || d < -8) return false;
    }
    return true;
  }
  void fill(int32_t pattern, uint32_t fore, uint32_t back, int32_t shade = 0) {
    KrPainter& p = target(64, 32);
    // The grey ground is what makes "draws nothing" testable: a pixel that is still grey was not
    // touched.
    p.fillSolidRect(0, 0, 64, 32, 0x808080);
    xlsFillFormat f(pattern, static_cast<int32_t>(fore | 0x01000000), static_cast<int32_t>(back | 0x01000000), 0);
    // The converter only strips the mark 0x01000000 from the direct colours, so no palette is
    // needed.
    FillShape(&f, &p, 0, 0, 64, 32, shade, [](int32_t c) { return static_cast<uint32_t>(c) & 0xFFFFFF; });
  }
};

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGrey = 0x808080;

TEST_F(FillDrawing, PatternsAndShades) {
  struct Case {
    const char* what;
    int32_t pattern, shade;
    int32_t x, y;
    uint32_t expected;
  } cases[] = {
      {"solid", 1, 0, 10, 10, kRed},
      {"checkerboard, fore", 8, 0, 0, 0, kRed},  // row AA: the set first bit shows the fore colour
      {"checkerboard, back", 8, 0, 1, 0, kBlue},
      {"checkerboard, next line", 8, 0, 0, 1, kBlue},
      {"sparse dots, dot", 3, 0, 4, 1, kBlue},  // row 1 line 1 is F7: bit 3 clear
      {"sparse dots, between", 3, 0, 3, 1, kRed},
      {"repeats every 8", 8, 0, 9, 8, kBlue},
      {"past the table: solid fore", 58, 0, 20, 20, kRed},
      {"no fill", 0, 0, 5, 5, kGrey},
      {"pattern 61 ignored", 61, 0, 5, 5, kGrey},
      {"shade 2 draws nothing", 1, 2, 5, 5, kGrey},
      {"shade 5: darker", 1, 5, 5, 5, ScaleColorBrightness(kRed, 87)},
      {"shade 4: brighter", 1, 4, 5, 5, ScaleColorBrightness(kRed, 130)},
      {"shade of a hatch: its back colour", 7, 6, 5, 5, ScaleColorBrightness(kBlue, 60)},
  };
  for (const Case& c : cases) {
    fill(c.pattern, kRed, kBlue, c.shade);
    EXPECT_TRUE(Near(pixel(c.x, c.y), c.expected)) << c.what << ": " << std::hex << pixel(c.x, c.y);
  }
  // Red is already at 255 in its own channel, so brightening has to change the other channels.
  // Without this check the "brighter" case could pass with the colour unchanged.
  EXPECT_NE(ScaleColorBrightness(kRed, 130), kRed);
  // Codes on either side of the table answer null, and 55 is its last entry. Callers have to test
  // for null before reading the eight lines.
  EXPECT_EQ(xlsHatchPattern(1), nullptr);
  EXPECT_EQ(xlsHatchPattern(56), nullptr);
  ASSERT_NE(xlsHatchPattern(55), nullptr);
  EXPECT_EQ(xlsHatchPattern(55)[7], 0x88);
}

TEST_F(FillDrawing, GradientsRunFromForeToBack) {
  // Kind 65 runs along the diagonal of kind 72 with the colours exchanged, so its fore pixel is
  // the bottom left corner. Kinds 67 and 66 turn round in the middle, the first starting from the
  // fore colour there and the second reaching the back colour there.
  struct Case {
    int32_t kind;
    int32_t x0, y0, x1, y1;  // a pixel near the fore colour, one near the back colour
  } cases[] = {
      {62, 30, 0, 30, 31},  // down
      {63, 0, 15, 63, 15},  // across
      {64, 0, 0, 63, 31},   // diagonal from the top left
      {72, 63, 0, 0, 31},   // diagonal from the top right
      {65, 0, 31, 63, 0},   // the same from back to fore
      {67, 32, 15, 0, 15},  // across in two halves: fore in the middle
      {66, 30, 0, 30, 16},  // down in two halves: back in the middle
  };
  for (const Case& c : cases) {
    fill(c.kind, 0x000000, 0xFFFFFF);
    // Black and white have equal channels, so looking at the low byte is enough. The limits 0x30
    // and 0xC8 leave room for the gradient steps and for pixels that lie near an end rather than
    // on it.
    EXPECT_LT(pixel(c.x0, c.y0) & 0xFF, 0x30u) << c.kind;
    EXPECT_GT(pixel(c.x1, c.y1) & 0xFF, 0xC8u) << c.kind;
  }
  // Between equal colours the gradient is that colour.
  fill(63, kRed, kRed);
  EXPECT_TRUE(Near(pixel(40, 10), kRed));
}

TEST_F(FillDrawing, LinearAndDiagonalBands) {
  // The flag means something different for each function: across instead of down for the linear
  // one, and from the top right instead of the top left for the diagonal one. Only the diagonal
  // function has a centred form, so that column is ignored in the linear rows.
  struct Case {
    const char* what;
    bool diagonal, flag, centred;
    int32_t ax, ay, bx, by;  // a pixel near the first colour, one near the second
  } cases[] = {
      {"down", false, false, false, 10, 0, 10, 31},
      {"across", false, true, false, 0, 10, 63, 10},
      {"from the top left", true, false, false, 0, 0, 63, 31},
      {"from the top right", true, true, false, 63, 0, 0, 31},
      {"centred: the middle to the corners", true, false, true, 32, 15, 0, 0},
  };
  for (const Case& c : cases) {
    KrPainter& p = target(64, 32);
    p.fillSolidRect(0, 0, 64, 32, kGrey);
    if (c.diagonal) {
      DrawDiagonalGradient(&p, c.flag, c.centred, 0, 0, 64, 32, 0x000000, 0xFFFFFF);
    } else {
      DrawLinearGradient(&p, c.flag, 0, 0, 64, 32, 0x000000, 0xFFFFFF);
    }
    EXPECT_LT(pixel(c.ax, c.ay) & 0xFF, 0x30u) << c.what;
    EXPECT_GT(pixel(c.bx, c.by) & 0xFF, 0xC8u) << c.what;
  }
  // Empty rectangles and a missing painter draw nothing.
  KrPainter& p = target(16, 16);
  p.fillSolidRect(0, 0, 16, 16, kGrey);
  // This rectangle is 0 pixels wide and the next one 0 pixels high. Pixel (8, 8), checked below,
  // lies on the edge of both, where a loop that included its end would leave a mark.
  DrawLinearGradient(&p, true, 8, 0, 8, 16, kRed, kBlue);
  DrawDiagonalGradient(&p, false, false, 0, 8, 16, 8, kRed, kBlue);
  DrawLinearGradient(nullptr, true, 0, 0, 16, 16, kRed, kBlue);
  EXPECT_TRUE(Near(pixel(8, 8), kGrey));
}

TEST_F(FillDrawing, ClosedOutlineItemsAreFilled) {
  struct Case {
    const char* what;
    bool closed;
    int32_t shade;
    uint32_t inside;
  } cases[] = {
      {"closed", true, 0, kRed},
      {"open: not filled", false, 0, kGrey},
      {"shade mode 2: nothing", true, 2, kGrey},
      {"shade mode 6: darkened", true, 6, ScaleColorBrightness(kRed, 60)},
  };
  for (const Case& c : cases) {
    KrPainter& p = target(64, 32);
    p.fillSolidRect(0, 0, 64, 32, kGrey);
    xlsShapePathItem square;
    square.closed = c.closed;
    square.points = {KrPoint(4, 4), KrPoint(40, 4), KrPoint(40, 28), KrPoint(4, 28)};
    xlsShapePathItem line;  // two points never fill
    line.closed = true;
    line.points = {KrPoint(50, 2), KrPoint(60, 30)};
    // Pattern 7 is a hatch, but its fore colour serves as the base here, and shade 6 darkens red.
    // FillShape shades the back colour of the same pattern, so the two functions are not
    // interchangeable.
    xlsFillFormat f(7, static_cast<int32_t>(kRed | 0x01000000),
                    static_cast<int32_t>(kBlue | 0x01000000), 0);
    FillPathItems(&f, &p, {square, line}, c.shade,
                  [](int32_t v) { return static_cast<uint32_t>(v) & 0xFFFFFF; });
    EXPECT_TRUE(Near(pixel(20, 16), c.inside)) << c.what;
    EXPECT_TRUE(Near(pixel(2, 2), kGrey)) << c.what;
    // (55, 16) is the midpoint of the two-point item, which is marked closed but encloses no area.
    EXPECT_TRUE(Near(pixel(55, 16), kGrey)) << c.what;
  }
}

TEST_F(FillDrawing, ShapeOutlinesAndLineEnds) {
  auto square = [](int32_t kind) {
    xlsShapePathItem item;
    item.kind = kind;
    item.closed = true;
    item.points = {KrPoint(10, 8), KrPoint(40, 8), KrPoint(40, 24), KrPoint(10, 24)};
    return item;
  };
  auto direct = [](int32_t c) { return static_cast<uint32_t>(c) & 0xFFFFFF; };
  // Widths are in twips and are drawn at 96 dots per inch: 15 * 96 / 1440 is one pixel and 60
  // twips are four. Kind kGrey replaces the line's own colour, while kNoStroke and style 255 leave
  // the ground as it was.
  struct Case {
    const char* what;
    int16_t style;
    int32_t weightTwips, kind;
    uint32_t edge;  // at (25, 7): the line at y 8 covers the pixel row above it
    bool thick;     // the line covers (25, 9) too
  } cases[] = {
      {"one pixel", 0, 15, 0, kRed, false},
      {"four pixels", 0, 60, 0, kRed, true},
      {"style 255 draws nothing", 255, 15, 0, kGrey, false},
      {"kind 16 is not stroked", 0, 15, xlsShapePathItem::kNoStroke, kGrey, false},
      {"kind 15 is grey", 0, 15, xlsShapePathItem::kGrey, 0xC0C0C0, false},
  };
  for (const Case& c : cases) {
    KrPainter& p = target(64, 32);
    p.fillSolidRect(0, 0, 64, 32, kGrey);
    xlsLineFormat line;
    line.set(c.style, static_cast<int32_t>(kRed | 0x01000000), c.weightTwips, 0);
    StrokeShapeOutline(&line, &p, {square(c.kind)}, 96, direct);
    EXPECT_TRUE(Near(pixel(25, 7), c.edge)) << c.what << ": " << std::hex << pixel(25, 7);
    // Where nothing is drawn, the expected edge is grey and the ground at (25, 9) would agree with
    // it. The second condition keeps that from counting as a thick line.
    EXPECT_EQ(Near(pixel(25, 9), c.edge) && c.edge != kGrey, c.thick) << c.what;
    EXPECT_TRUE(Near(pixel(25, 16), kGrey)) << c.what << ": the inside stays";
  }
  // Line ends whose kinds are both none are dropped; a triangle start is drawn.
  xlsLineFormat line;
  line.set(0, static_cast<int32_t>(kBlue | 0x01000000), 15, 0);
  auto* none = new xlsLineEnds();
  line.setLineEnds(none);
  // HasDecoration() does more than answer: ends without any kind are removed from the format. The
  // pointer none must not be used after this call.
  EXPECT_FALSE(HasDecoration(&line));
  EXPECT_EQ(line.getLineEnds(), nullptr);
  auto* arrow = new xlsLineEnds();
  arrow->setKinds(1, 0);
  arrow->setSize(true, 8);
  line.setLineEnds(arrow);
  EXPECT_TRUE(HasDecoration(&line));
  KrPainter& p = target(64, 32);
  p.fillSolidRect(0, 0, 64, 32, kGrey);
  xlsShapePathItem run;
  // The run is open and level at y 16, so a one-pixel line covers row 15. Rows 15 and 16 are
  // skipped in the counts below, and any blue left over belongs to a line end.
  run.points = {KrPoint(8, 16), KrPoint(56, 16)};
  StrokeShapeOutline(&line, &p, {run}, 96, direct);
  int32_t beside = 0;  // blue pixels off the line near its start: the arrowhead
  for (int32_t y = 10; y < 22; ++y)
    for (int32_t x = 6; x < 20; ++x) beside += y != 15 && y != 16 && Near(pixel(x, y), kBlue);
  EXPECT_GT(beside, 4);
  // The same count at the other end must be zero, since setKinds(1, 0) gave a shape to the start
  // only.
  int32_t farOff = 0;
  for (int32_t y = 10; y < 22; ++y)
    for (int32_t x = 40; x < 56; ++x) farOff += y != 15 && y != 16 && Near(pixel(x, y), kBlue);
  EXPECT_EQ(farOff, 0);
  StrokeShapeOutline(nullptr, &p, {run}, 96, direct);
  // With no items there is nothing to convert or scale, so the zero resolution and the missing
  // colour converter must not matter.
  StrokeShapeOutline(&line, &p, {}, 0, nullptr);
}

TEST_F(FillDrawing, CustomOutlinesOfDrawingShapes) {
  // Builds the array layout the loader reads: the element count twice, the element size, and then
  // the data, all as little-endian 16-bit words. Six words of vertices with size 4 are 12 bytes
  // and so three elements.
  auto array = [](uint16_t size, const std::vector<uint16_t>& words) {
    const uint16_t count = static_cast<uint16_t>(words.size() * 2 / size);
    std::vector<uint8_t> v = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                              static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                              static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)};
    for (uint16_t w : words) v.insert(v.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
    return v;
  };
  auto direct = [](int32_t c) { return static_cast<uint32_t>(c) & 0xFFFFFF; };
  // A triangle in a 100 x 100 box: move, two lines, close, end.
  const std::vector<uint8_t> vertices = array(4, {0, 0, 100, 0, 50, 100});
  const std::vector<uint8_t> segments = array(2, {0x4000, 0x0002, 0x6001, 0x8000});
  KrOfficeArtFreeFormData data;
  // The record holds bare pointers into these vectors, so they have to stay alive and unchanged
  // until loadGeometry() has read them.
  data.vertices = vertices.data();
  data.verticesSize = vertices.size();
  data.segments = segments.data();
  data.segmentsSize = segments.size();
  data.geometry[2] = data.geometry[3] = 100;
  xlsFrameObjectB shape;
  ASSERT_TRUE(shape.loadGeometry(data));
  EXPECT_TRUE(shape.hasClosedPath());
  // The frame is 40 by 24 pixels for a box of 100 by 100. The apex (50, 100) lands at x = 10 + 50
  // * 0.4 = 30 and y = 4 + 100 * 0.24 = 28.
  const KrRect box4(10, 4, 50, 28);
  const std::vector<xlsShapePathItem> outline = shape.buildOutline(box4);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_TRUE(outline[0].closed);
  ASSERT_EQ(outline[0].points.size(), 3u);
  EXPECT_EQ(outline[0].points[1].x, 50);
  EXPECT_EQ(outline[0].points[2].x, 30);
  EXPECT_EQ(outline[0].points[2].y, 28);
  const KrRect box = shape.boundsInTarget(box4);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.right, 50);
  EXPECT_EQ(box.bottom, 28);
  // Filled inside its outline only, and brightened by shade mode 4.
  struct Case {
    int32_t shade;
    uint32_t inside;
  } cases[] = {{0, kRed}, {4, ScaleColorBrightness(kRed, 113)}};
  for (const Case& c : cases) {
    KrPainter& p = target(64, 32);
    p.fillSolidRect(0, 0, 64, 32, kGrey);
    xlsFillFormat fill(1, static_cast<int32_t>(kRed | 0x01000000), 0, 0);
    xlsLineFormat line;
    // Style 255 draws no outline, so the pixels checked below can come only from the fill. (13,
    // 24) lies inside the frame but left of the triangle, whose edge is at about x 27 on that row.
    line.set(255, 0, 15, 0);
    shape.draw(&p, box4, &fill, &line, c.shade, 96, direct);
    EXPECT_TRUE(Near(pixel(30, 12), c.inside)) << c.shade << ": " << std::hex << pixel(30, 12);
    EXPECT_TRUE(Near(pixel(13, 24), kGrey)) << c.shade << ": outside the triangle";
  }
  // A cubic curve is flattened; a shape without vertices keeps what it had.
  const std::vector<uint8_t> curvePoints = array(4, {0, 0, 0, 100, 100, 100, 100, 0});
  const std::vector<uint8_t> curve = array(2, {0x4000, 0x2001, 0x8000});
  KrOfficeArtFreeFormData arc = data;
  arc.vertices = curvePoints.data();
  arc.verticesSize = curvePoints.size();
  arc.segments = curve.data();
  arc.segmentsSize = curve.size();
  ASSERT_TRUE(shape.loadGeometry(arc));
  EXPECT_FALSE(shape.hasClosedPath());
  const std::vector<xlsShapePathItem> bent = shape.buildOutline(KrRect(0, 0, 100, 100));
  ASSERT_EQ(bent.size(), 1u);
  // The curve becomes its start and eight steps, nine points in all. Point 4 is at half the way,
  // where y is 3/8 * 100 + 3/8 * 100 = 75.
  EXPECT_EQ(bent[0].points.size(), 9u);
  EXPECT_EQ(bent[0].points.back().x, 100);
  EXPECT_EQ(bent[0].points[4].y, 75);  // the middle of the curve
  // A vertex may name a guide: guide 0 is 30 + 20 - 0, the apex's x.
  const std::vector<uint8_t> named = array(8, {0, 0, 0, 0, 100, 0, 0, 0, 0, 0x8000, 100, 0});
  // With element size 8 each coordinate is 32 bits wide. The third vertex has the words 0 and
  // 0x8000 for x, which is 0x80000000: the high bit marks a guide and the rest is its index, 0.
  const std::vector<uint8_t> guides = array(8, {0x0000, 30, 20, 0});
  KrOfficeArtFreeFormData withGuide = data;
  withGuide.vertices = named.data();
  withGuide.verticesSize = named.size();
  withGuide.guides = guides.data();
  withGuide.guidesSize = guides.size();
  ASSERT_TRUE(shape.loadGeometry(withGuide));
  const std::vector<xlsShapePathItem> apex = shape.buildOutline(KrRect(0, 0, 100, 100));
  ASSERT_EQ(apex.size(), 1u);
  ASSERT_EQ(apex[0].points.size(), 3u);
  EXPECT_EQ(apex[0].points[2].x, 50);
  EXPECT_EQ(apex[0].points[2].y, 100);
  // Turned a quarter about the frame's centre, the apex points left; a
  // clone keeps the outline and starts at the default anchor.
  shape.rotation = 450;
  // The anchor is moved off its default so that the clone can be seen not to take it. The rotation
  // of 450 degrees is a full turn and a quarter, and it brings the apex from (50, 100) to (0, 50).
  shape.anchor = KrRect(5, 5, 6, 6);
  const xlsFrameObjectB copy = shape.clone();
  EXPECT_EQ(copy.anchor.right, 1000);
  const std::vector<xlsShapePathItem> turned = copy.buildOutline(KrRect(0, 0, 100, 100));
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(turned[0].points[2].x, 0);
  EXPECT_EQ(turned[0].points[2].y, 50);
  shape.rotation = 0;
  ASSERT_TRUE(shape.loadGeometry(arc));
  KrOfficeArtFreeFormData none;
  EXPECT_FALSE(shape.loadGeometry(none));
  // The refused load came after the curve was loaded, so the single path left is the curve's.
  EXPECT_EQ(shape.paths.size(), 1u);
  // Path records are bounded.
  xlsFrameObjectB many;
  // The limit counts entries over all records together. The first call uses it up exactly and is
  // accepted, and a record with just one more entry is refused.
  std::vector<xlsFrameObjectB::PathEntry> entries(xlsFrameObjectB::kMaxPathEntries);
  EXPECT_TRUE(many.addPathRecord(entries, 0, 0));
  EXPECT_FALSE(many.addPathRecord({{1, 1, 1}}, 0, 0));
}

TEST_F(FillDrawing, DrawingObjectsGiveTheFrameTheirOutlineAndFormats) {
  auto array = [](uint16_t size, const std::vector<uint16_t>& words) {
    const uint16_t count = static_cast<uint16_t>(words.size() * 2 / size);
    std::vector<uint8_t> v = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                              static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                              static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)};
    for (uint16_t w : words) v.insert(v.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
    return v;
  };
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  auto* object = new xlsSheetObj(sheet);  // the sheet's list owns it
  ASSERT_TRUE(sheet->getObjects()->add(object));
  object->anchor.col1 = 1, object->anchor.row1 = 2, object->anchor.col2 = 4, object->anchor.row2 = 9;
  object->name = KrString("Triangle 3");
  object->setRotation(-90);
  object->setFlips(true, false);
  object->text.anchor = 1;
  KrShape* shape = KrShape::create(1, KrRect(0, 0, 0, 0));
  ASSERT_NE(shape, nullptr);
  shape->m_fill.reset(kFillSolid);
  shape->m_fill.setColor(kRed);
  // The shape's style 0, no line, has to arrive in the frame as 255, the style that draws nothing.
  // In the frame's own numbering 0 is a line that is drawn.
  shape->m_line.m_nStyle = 0;  // no line
  object->setShape(shape);
  auto geometry = std::make_shared<xlsFreeFormGeometry>();
  geometry->vertices = array(4, {0, 0, 100, 0, 50, 100});
  geometry->segments = array(2, {0x4000, 0x0002, 0x6001, 0x8000});
  geometry->box[2] = geometry->box[3] = 100;
  object->freeForm = geometry;

  xlsFrameObjectB frame;
  ASSERT_TRUE(frame.applyRecord(*object));
  EXPECT_EQ(frame.anchor, KrRect(1, 2, 4, 9));
  EXPECT_TRUE(frame.name == KrString("Triangle 3"));
  // -90 degrees is brought into the range of a full turn as 270, while the flips arrive as 1 and
  // 0.
  EXPECT_EQ(frame.rotation, 270);
  EXPECT_EQ(frame.flipH, 1);
  EXPECT_EQ(frame.flipV, 0);
  EXPECT_EQ(frame.textAnchor, 1);
  EXPECT_TRUE(frame.hasClosedPath());
  EXPECT_EQ(frame.parts.fillPattern, 1);
  EXPECT_EQ(frame.parts.lineStyle, 255);
  EXPECT_EQ(frame.parts.lineWeight, xlsFrameObjectB::kDefaultLineTwips);  // the line gave no width
  // Drawn with the object's own fill inside its outline only.
  frame.rotation = 0;
  xlsFillFormat fill;
  xlsLineFormat line;
  frame.makeFormats(&fill, &line);
  KrPainter& p = target(64, 32);
  p.fillSolidRect(0, 0, 64, 32, kGrey);
  frame.draw(&p, KrRect(10, 4, 50, 28), &fill, &line, 0, 96,
             [](int32_t c) { return static_cast<uint32_t>(c) & 0xFFFFFF; });
  EXPECT_TRUE(Near(pixel(30, 12), kRed)) << std::hex << pixel(30, 12);
  EXPECT_TRUE(Near(pixel(13, 24), kGrey));
  // A given width is kept; a picture fill names its picture; an object
  // without a shape or an outline changes only what it has.
  shape->m_line.m_nStyle = 1;
  shape->m_line.m_nWidth = 15;
  // The width counts only with this flag set. Before, the flag was not set and the frame took its
  // default width.
  shape->m_line.m_bHasWidth = 1;
  // The fill must be reset to the picture kind before picture() is used to set the id. In the
  // frame such a fill becomes pattern 76, and makeFormats() passes the id on.
  shape->m_fill.reset(kFillPicture);
  shape->m_fill.picture()->m_nPictureId = 7;
  ASSERT_TRUE(frame.applyRecord(*object));
  EXPECT_EQ(frame.parts.lineWeight, 15);
  EXPECT_EQ(frame.parts.fillPattern, 76);
  EXPECT_EQ(frame.parts.fillPicture, 7);
  frame.makeFormats(&fill, &line);
  EXPECT_EQ(fill.pictureId, 7);
  xlsSheetObj bare(sheet);
  xlsFrameObjectB other;
  EXPECT_FALSE(other.applyRecord(bare));
  EXPECT_TRUE(other.paths.empty());
  // Refused vertices leave the outline as it was.
  auto broken = std::make_shared<xlsFreeFormGeometry>(*geometry);
  // Seven bytes are the six-byte header and one byte of data, although the header still announces
  // three vertices. The change is made to a copy, so the first geometry stays whole.
  broken->vertices.resize(7);
  object->freeForm = broken;
  // The object still has a shape, so applying it succeeds even though its outline is refused, and
  // the frame keeps the closed triangle it had.
  ASSERT_TRUE(frame.applyRecord(*object));
  EXPECT_TRUE(frame.hasClosedPath());
}

}  // namespace
