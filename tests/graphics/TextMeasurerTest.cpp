// The text-effect layout: the text split into lines, the lines centred, the
// warp kinds, the outline fitted into the box, and the font engine's glyphs
// drawn through a text-effect shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KrRefPng.h"
#include "common/text/KrString.h"
#include "common/KrTestHeap.h"
#include "font/FontEngine.h"
#include "font/KrFontTextMeasurer.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/texteffect/TextMeasurer.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRecords.h"
#include "image/KrDib.h"

namespace {

std::vector<uint16_t> units(const KrTextRunList& l) { return {l.units.begin(), l.units.end()}; }

class TextLayoutTest : public KrTestHeap {};

TEST_F(TextLayoutTest, SeparatorsAndLines) {
  struct Row {
    std::vector<uint16_t> in, units;
    size_t lines;
  } rows[] = {
      {{'A', 'B', 13, 10, 'C'}, {'A', 'B', 0, 'C'}, 2},
      {{'A', 'B', 10, 10, 'C'}, {'A', 'B', 0, 0, 'C'}, 2},
      {{'A', 13, 'B'}, {'A', 0, 'B'}, 2},
      {{10, 'A'}, {0, 'A'}, 1},
  };
  for (const Row& r : rows) {
    KrTextRunList l;
    EXPECT_EQ(l.setText(r.in.data(), int32_t(r.in.size())), int32_t(r.units.size()));
    EXPECT_EQ(units(l), r.units);
    KrHeapVector<KrHeapVector<uint16_t>> lines;
    l.lines(&lines);
    EXPECT_EQ(lines.size(), r.lines);
  }
  KrTextRunList l;
  EXPECT_EQ(l.setText(nullptr, 3), -1);
  uint16_t a = 'A';
  EXPECT_EQ(l.setText(&a, 0), -1);
}

// Lines of glyph cells placed by alignment against the widest line, with
// the letter spacing added to every advance.
TEST_F(TextLayoutTest, LinesAreAlignedAndSpaced) {
  // "AAA" (3 x 100 wide) over "B" and "CC" (one 100-wide cell, two 50s).
  const uint16_t text[] = {'A', 'A', 'A', 10, 'B', 10, 'C', 'C'};
  auto advance = [](uint16_t u) { return u == 'C' ? 50 : 100; };
  struct Case {
    uint16_t alignment;
    int32_t letter;
    std::vector<int32_t> bX;   // the lone cell
    std::vector<int32_t> ccX;  // the two narrow cells
  } cases[] = {
      {0, 0, {0}, {0, 50}},
      {1, 0, {200}, {200, 250}},
      {2, 0, {100}, {100, 150}},
      {3, 0, {100}, {0, 250}},  // one cell centred; two cells spread to the ends
      {2, 10, {110}, {105, 165}},  // advances 110 and 60, widest 330
      {3, 10, {110}, {0, 270}},
  };
  for (const Case& c : cases) {
    KrTextEffectParams params;
    params.alignment = c.alignment;
    params.letterSpacing = c.letter;
    KrTextRunList l;
    l.params = &params;
    ASSERT_EQ(l.setText(text, 8), 8);
    KrHeapVector<KrTextLine> lines;
    ASSERT_TRUE(l.layoutLines(advance, &lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].width, 3 * (100 + c.letter));
    EXPECT_EQ(lines[0].cells[0].x, 0) << c.alignment;
    std::vector<int32_t> b, cc;
    for (const KrTextCell& cell : lines[1].cells) b.push_back(cell.x);
    for (const KrTextCell& cell : lines[2].cells) cc.push_back(cell.x);
    EXPECT_EQ(b, c.bX) << c.alignment << " " << c.letter;
    EXPECT_EQ(cc, c.ccX) << c.alignment << " " << c.letter;
    EXPECT_EQ(lines[2].cells[1].advance, 50 + c.letter);
  }
  // Without parameters the lines are centred.
  KrTextRunList plain;
  ASSERT_EQ(plain.setText(text, 8), 8);
  KrHeapVector<KrTextLine> lines;
  ASSERT_TRUE(plain.layoutLines(advance, &lines));
  EXPECT_EQ(lines[1].cells[0].x, 100);
}

TEST_F(TextLayoutTest, WarpKindsBendInsideTheBox) {
  // Kind 5 lifts the centre column by nothing and the right edge by H / 4.
  TextOutlinePoint p[] = {{0, 0}, {100, 0}, {200, 0}, {0, 80}, {200, 80}};
  ASSERT_TRUE(KrTextWarpApply(p, 5, 5));
  EXPECT_EQ(p[1].y, 0);
  EXPECT_EQ(p[2].y, -20);
  EXPECT_EQ(p[0].y, -20);
  // Kinds 6 and 7 and unknown kinds change nothing; a flat outline refuses.
  for (int32_t kind : {6, 7, 0, 40, -1}) {
    TextOutlinePoint q[] = {{0, 0}, {100, 50}, {200, 80}};
    EXPECT_TRUE(KrTextWarpApply(q, 3, kind));
    EXPECT_EQ(q[1].x, 100);
    EXPECT_EQ(q[1].y, 50);
  }
  TextOutlinePoint flat[] = {{0, 0}, {100, 1}};
  EXPECT_FALSE(KrTextWarpApply(flat, 2, 5));
  // Every kind keeps hostile coordinates finite.
  for (int32_t kind = 1; kind <= 39; ++kind) {
    TextOutlinePoint q[] = {{-2000000000, -2000000000}, {2000000000, 2000000000}, {5, 7}};
    KrTextWarpApply(q, 3, kind);
  }
}

// Square glyphs: every unit 64 units wide (one pixel in 1/64), lines 64
// high.
class SquareGlyphs : public TextMeasurer {
 protected:
  bool beginGlyphs(const ShapeTextRunRecord&) override { return true; }
  int32_t glyphAdvance(uint16_t) override { return 640; }
  int32_t lineHeight() override { return 640; }
  bool glyphOutline(uint16_t, int32_t x, int32_t y, KrHeapVector<TextOutlinePoint>* points,
                    KrHeapVector<uint32_t>* counts) override {
    for (TextOutlinePoint p : {TextOutlinePoint{x, y}, TextOutlinePoint{x + 640, y},
                               TextOutlinePoint{x + 640, y + 640}, TextOutlinePoint{x, y + 640}}) {
      points->push_back(p);
    }
    counts->push_back(4);
    return true;
  }
};

TEST_F(TextLayoutTest, LinesAreCentredAndFitTheBox) {
  // "ABC" over "D": the short line is centred under the long one; the whole
  // outline fills the box 0..300 x 0..200.
  SquareGlyphs m;
  ShapeTextRunRecord run;
  for (uint16_t u : {uint16_t('A'), uint16_t('B'), uint16_t('C'), uint16_t(10), uint16_t('D')}) {
    run.text.append(u);
  }
  TextEffectShadow shadow{};
  ASSERT_EQ(m.measure(nullptr, 0, 0, 300, 200, run, shadow, 96, 96, 10000), 1);
  ASSERT_EQ(m.deviceCounts().size(), 4u);
  const auto& pts = m.devicePoints();
  EXPECT_EQ(pts[0].x, 0);
  EXPECT_EQ(pts[0].y, 0);
  EXPECT_EQ(pts[12].x, 100);  // D starts a third of the way in
  EXPECT_EQ(pts[12].y, 100);
  EXPECT_EQ(pts[14].x, 200);
  EXPECT_EQ(pts[14].y, 200);
  // The base measurer has no glyphs and lays nothing out.
  TextMeasurer none;
  EXPECT_EQ(none.measure(nullptr, 0, 0, 300, 200, run, shadow, 96, 96, 10000), 0);
  EXPECT_EQ(none.draw(nullptr, 0), 0);
  // An empty box or text lays nothing out.
  EXPECT_EQ(m.measure(nullptr, 0, 0, 0, 200, run, shadow, 96, 96, 10000), 0);
  ShapeTextRunRecord empty;
  EXPECT_EQ(m.measure(nullptr, 0, 0, 300, 200, empty, shadow, 96, 96, 10000), 0);
}

TEST_F(TextLayoutTest, VerticalTextStacksItsUnits) {
  SquareGlyphs m;
  ShapeTextRunRecord run;
  for (uint16_t u : {uint16_t('A'), uint16_t('B'), uint16_t(10), uint16_t('C')}) run.text.append(u);
  run.vertical = 1;
  TextEffectShadow shadow{};
  ASSERT_EQ(m.measure(nullptr, 0, 0, 100, 300, run, shadow, 96, 96, 10000), 1);
  ASSERT_EQ(m.deviceCounts().size(), 3u);
  const auto& pts = m.devicePoints();
  // Three squares one below the other, each the box's full width.
  EXPECT_EQ(pts[0].y, 0);
  EXPECT_EQ(pts[4].y, 100);
  EXPECT_EQ(pts[8].y, 200);
  EXPECT_EQ(pts[8].x, 0);
  EXPECT_EQ(pts[10].x, 100);
  KrTextRunList list;
  const uint16_t text[] = {'x', 'y', 13, 'z'};
  list.setText(text, 4);
  KrHeapVector<KrHeapVector<uint16_t>> lines;
  list.lines(&lines, true);
  EXPECT_EQ(lines.size(), 3u);
  list.lines(&lines, false);
  EXPECT_EQ(lines.size(), 2u);
}

// A box that is the bounding box of the turned text (Word 97 watermarks):
// the text keeps its proportions, and turned it fills the box.
TEST_F(TextLayoutTest, TurnedBoundsHoldTheTextInItsOwnProportions) {
  struct Case {
    KrRect bounds;
    int64_t tw, th;
    int32_t degrees;
    KrRect inner;
  } cases[] = {
      {KrRect(0, 0, 100, 200), 4, 1, 0, KrRect(0, 0, 100, 200)},  // no turn: the box itself
      {KrRect(0, 0, 100, 200), 4, 1, 90, KrRect(0, 0, 100, 200)},
      {KrRect(0, 0, 100, 100), 0, 1, 45, KrRect(0, 0, 100, 100)},
      // A 4:1 text at 315 degrees in a square of 9331: about 10557 x 2639.
      {KrRect(0, 0, 9331, 9331), 4, 1, 315, KrRect(-613, 3346, 9944, 5985)},
      {KrRect(100, 100, 200, 200), 1, 1, 45, KrRect(115, 115, 185, 185)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KrTextBoxInTurnedBounds(c.bounds, c.tw, c.th, c.degrees), c.inner) << c.degrees;
  }
  // Through the measurer: a square box keeps a line of square glyphs wide.
  SquareGlyphs m;
  ShapeTextRunRecord run;
  for (uint16_t u : {uint16_t('A'), uint16_t('B'), uint16_t('C'), uint16_t('D')}) run.text.append(u);
  run.turnedBounds = 1;
  run.rotation = 315;
  TextEffectShadow shadow{};
  ASSERT_EQ(m.measure(nullptr, 0, 0, 400, 400, run, shadow, 96, 96, 10000), 1);
  const KrRect r = m.rect();
  EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top), 4.0, 0.05);
  run.turnedBounds = 0;
  ASSERT_EQ(m.measure(nullptr, 0, 0, 400, 400, run, shadow, 96, 96, 10000), 1);
  EXPECT_EQ(m.rect().right - m.rect().left, m.rect().bottom - m.rect().top);
}

// The draw runs the target at the measurer's resolutions and zoom (in
// percent), with the undivided zoom as its second zoom, and puts the
// target's own state back afterwards.
TEST_F(TextLayoutTest, DrawLendsTheTargetItsScale) {
  SquareGlyphs m;
  ShapeTextRunRecord run;
  run.text.append(uint16_t('A'));
  TextEffectShadow shadow{};
  ASSERT_EQ(m.measure(nullptr, 20, 20, 60, 60, run, shadow, 192, 192, 20000), 1);
  EXPECT_EQ(m.rect(), KrRect(75, 75, 225, 225));
  KrDib image;
  ASSERT_EQ(image.create(100, 100, 16), 1);
  image.fill(0xFFFFFF, 255);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&image));
  KrBrush black(0x000000u);
  painter.selectBrush(&black);
  // No shadow block: the shadow pass draws nothing.
  EXPECT_EQ(m.draw(&painter, 1), 0);
  EXPECT_EQ(m.draw(&painter, 0), 1);
  EXPECT_EQ(m.devicePoints()[0].x, 20);
  EXPECT_EQ(m.devicePoints()[2].x, 60);
  int32_t zoom = 0, rx = 0, ry = 0;
  m.target()->zoomAndResolutions(&zoom, &rx, &ry);
  EXPECT_EQ(zoom, 100);
  EXPECT_EQ(rx, 96);
  EXPECT_EQ(ry, 96);
  EXPECT_EQ(m.target()->secondZoom(), 20000);
  EXPECT_EQ(m.draw(nullptr, 0), 0);
}

// The shadow copy: nothing without a kind; one copy for plain kinds; a
// lighter second copy for double (at the second offset) and emboss (the
// lighter copy at the offset, the shadow's own opposite it) shadows.
TEST_F(TextLayoutTest, ShadowCopiesByKind) {
  // Offsets of 150 twips are 10 pixels at 96 dpi; the square is laid out at
  // the first place, 40..60 x 40..60.
  struct Case {
    uint8_t kind;
    int32_t drawn;
    int32_t lightX, lightY;  // a pixel of the lighter copy, or -1
    int32_t darkX, darkY;    // a pixel in the shadow's colour, or -1
  } cases[] = {
      {0, 0, -1, -1, -1, -1},
      {1, 1, -1, -1, 50, 50},
      {2, 1, 75, 75, 45, 45},  // second offset (450, 450) twips: 30 px
      {6, 1, 45, 45, 25, 25},  // the shadow's own at -2 x offset
      {3, 1, -1, -1, 42, 50},  // perspective: squashed to 40 % about the centre
  };
  for (const Case& c : cases) {
    SquareGlyphs m;
    ShapeTextRunRecord run;
    run.text.append(uint16_t('A'));
    TextEffectShadow shadow{};
    shadow.kind = c.kind;
    shadow.color = 0x000000;
    shadow.offsetX = shadow.offsetY = 150;
    shadow.secondOffsetX = shadow.secondOffsetY = 450;
    // 1.0 and 0.5 as the record holds them (16.16 x 1440 / 575).
    shadow.scaleXToX = 164124;
    shadow.scaleYToY = 82062;
    ASSERT_EQ(m.measure(nullptr, 40, 40, 60, 60, run, shadow, 96, 96, 10000), 1);
    KrDib image;
    ASSERT_EQ(image.create(100, 100, 16), 1);
    image.fill(0xFFFFFF, 255);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    KrBrush black(0x000000u);
    KrBrush* previous = painter.selectBrush(&black);
    // The outline's pen is taken at half its width.
    KrPen pen(1, 6, 0x000000u);
    KrPen* previousPen = painter.selectPen(&pen);
    EXPECT_EQ(m.draw(&painter, 1), c.drawn) << int(c.kind);
    EXPECT_EQ(pen.m_nWidth, c.kind == 0 ? 6 : 3) << int(c.kind);
    painter.selectPen(previousPen);
    EXPECT_EQ(painter.m_pBrush, &black);
    painter.selectBrush(previous);
    const int32_t stride = image.imageSize() / 100;
    auto at = [&](int32_t x, int32_t y) {
      return reinterpret_cast<const uint16_t*>(image.bits() + y * stride)[x];
    };
    if (c.drawn == 0) {
      EXPECT_EQ(at(50, 50), 0xFFFF);
      // The text itself, without a brush, is filled white (over black here).
      image.fill(0x000000, 255);
      KrBrush none(0x000000u);
      none.m_nKind = KrBrush::kNone;
      KrBrush* before = painter.selectBrush(&none);
      EXPECT_EQ(m.draw(&painter, 0), 1);
      EXPECT_EQ(painter.m_pBrush, &none);
      painter.selectBrush(before);
      EXPECT_EQ(at(50, 50), 0xFFFF);
      EXPECT_EQ(at(10, 10), 0x0000);
      continue;
    }
    if (c.darkX >= 0) EXPECT_EQ(at(c.darkX, c.darkY), 0x0000) << int(c.kind);
    // The squashed copy leaves the square's upper rows.
    if (c.kind == 3) EXPECT_EQ(at(50, 42), 0xFFFF);
    if (c.kind == 1) EXPECT_EQ(at(50, 42), 0x0000);
    if (c.lightX >= 0) {
      const uint16_t v = at(c.lightX, c.lightY);
      EXPECT_NE(v, 0x0000) << int(c.kind);
      EXPECT_NE(v, 0xFFFF) << int(c.kind);
    }
  }
}

class FontTextEffectTest : public KrTestHeap {
 protected:
  void TearDown() override {
    KrInstallTextMeasurerFactory(nullptr);
    if (FontEngineHandle* h = FontEngine::Current()) FontEngine::Release(h);
    KrTestHeap::TearDown();
  }
};

int32_t inked(const KrDib& image) {
  int32_t w = 0, h = 0, n = 0;
  image.size(&w, &h);
  int32_t stride = image.imageSize() / h;
  for (int32_t y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(image.bits() + y * stride);
    for (int32_t x = 0; x < w; ++x) n += row[x] != 0xFFFF ? 1 : 0;
  }
  return n;
}

TEST_F(FontTextEffectTest, WordArtDrawsItsGlyphs) {
  KrFontInstallTextMeasurer();
  const ShapeDrawView view{96, 96, 10000, 1};
  int32_t plain = 0;
  for (int32_t preset : {136, 144, 150}) {
    KrShape s(preset);
    s.m_fill.reset(kFillSolid);
    s.m_fill.setColor(0x0000FF);
    s.m_line.m_nStyle = 0;
    s.m_pTextPath = new ShapeTextPath;
    s.m_pTextPath->m_strText = KrString("WordArt");
    KrDib image;
    ASSERT_EQ(image.create(240, 120, 16), 1);
    image.fill(0xFFFFFF, 255);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    s.draw(&view, &painter, KrRect(0, 0, 3000, 1200), 20, 20, 0);
    int32_t n = inked(image);
    // Glyphs, not a filled box: some but far from all of the 200 x 80 box.
    EXPECT_GT(n, 800) << preset;
    EXPECT_LT(n, 200 * 80 * 3 / 4) << preset;
    if (preset == 136) plain = n;
  }
  EXPECT_GT(plain, 0);
}

// Every warp kind (presets 136 to 175) on one word, side by side.
TEST_F(FontTextEffectTest, EveryWarpKindOnAFixedWordMatchesItsReference) {
  KrFontInstallTextMeasurer();
  const ShapeDrawView view{96, 96, 10000, 1};
  constexpr int32_t kColumns = 5, kCellW = 150, kCellH = 70;
  KrDib sheet;
  ASSERT_EQ(sheet.create(kColumns * kCellW, 8 * kCellH, 16), 1);
  sheet.fill(0xFFFFFF, 255);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&sheet));
  for (int32_t kind = 0; kind < 40; ++kind) {
    KrShape s(136 + kind);
    s.m_fill.reset(kFillSolid);
    s.m_fill.setColor(0x903000);
    s.m_line.m_nStyle = 0;
    s.m_pTextPath = new ShapeTextPath;
    s.m_pTextPath->m_strText = KrString("Warp");
    const int32_t x = (kind % kColumns) * kCellW + 10, y = (kind / kColumns) * kCellH + 8;
    // 130 x 54 pixels in twips.
    s.draw(&view, &painter, KrRect(0, 0, 1950, 810), x, y, 0);
  }
  KrExpectMatchesRef(sheet, std::string(KR_GRAPHICS_REF_DIR) + "/text_warps.png");
}

TEST_F(FontTextEffectTest, TurnedWordArtIsTurnedOnce) {
  // A wide box turned by 90 degrees inks a tall strip (turned twice it
  // would be wide again).
  KrFontInstallTextMeasurer();
  const ShapeDrawView view{96, 96, 10000, 1};
  KrShape s(136);
  s.m_fill.reset(kFillSolid);
  s.m_fill.setColor(0x0000FF);
  s.m_line.m_nStyle = 0;
  s.m_nRotation = 90;
  s.m_pTextPath = new ShapeTextPath;
  s.m_pTextPath->m_strText = KrString("WordArt");
  KrDib image;
  ASSERT_EQ(image.create(240, 240, 16), 1);
  image.fill(0xFFFFFF, 255);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&image));
  s.draw(&view, &painter, KrRect(0, 0, 3000, 600), 20, 100, 0);
  int32_t stride = image.imageSize() / 240;
  int32_t l = 240, t = 240, r = -1, b = -1;
  for (int32_t y = 0; y < 240; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(image.bits() + y * stride);
    for (int32_t x = 0; x < 240; ++x) {
      if (row[x] == 0xFFFF) continue;
      l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    }
  }
  ASSERT_GE(r, 0);
  EXPECT_GT(b - t, 3 * (r - l)) << l << " " << t << " " << r << " " << b;
}

}  // namespace
