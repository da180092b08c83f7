// The sheet engine's drawing context over a real painter and font engine:
// colours, clips, line and fill formats, line breaking and placement of
// text, rotation, smooth curves and the pattern bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "equation/KrTextBoxSeam.h"
#include "font/FontTestFixture.h"
#include "font/KrBidi.h"
#include "graphics/painter/KrPen.h"
#include "image/ImageKind.h"
#include "image/KrDib.h"
#include "image/PictureCache.h"
#include "sheet/paint/xlsFillDrawing.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/base/xlsPalette.h"

namespace {

KrString U(const char16_t* s) {
  std::u16string t(s);
  return KrString(reinterpret_cast<const KrChar*>(t.data()), static_cast<uint32_t>(t.size()));
}

class GraphicsContext : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    book_ = std::make_unique<xlsBook>(nullptr, false, false);
    fontRecord_ = std::make_unique<xlsFont>();
    fontRecord_->set(220, KrString("Arial"), 0, 0);
  }
  void TearDown() override {
    fontRecord_.reset();
    book_.reset();
    FontEngineFixture::TearDown();
  }
  uint16_t raw(int32_t x, int32_t y) const {
    const auto* row = m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32);
    return reinterpret_cast<const uint16_t*>(row)[x];
  }
  int inkedRows() const {
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    int n = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x)
        if (raw(x, y) != 0xFFFF) {
          ++n;
          break;
        }
    }
    return n;
  }
  std::vector<std::u16string> lines(xlsGraphics& g, const KrString& text) {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < g.lineStarts().size(); ++i) {
      std::u16string l;
      for (int32_t k = g.lineStarts()[i]; k < g.lineEnds()[i]; ++k)
        l += static_cast<char16_t>(text.at(k).ucs);
      out.push_back(l);
    }
    return out;
  }
  std::unique_ptr<xlsBook> book_;
  std::unique_ptr<xlsFont> fontRecord_;
};

TEST_F(GraphicsContext, ColoursMapThroughThePalette) {
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  book_->getPalette()->setColor(10, 0x123456);  // 0x00RRGGBB in the palette
  EXPECT_EQ(g.mapColor(10), 0x563412u);         // red and blue swapped for the device
  EXPECT_EQ(g.mapColor(0x2000000 | 0xABCDEF), 0x2ABCDEFu);
  EXPECT_EQ(g.mapColor(0x1000000 | 0x10), 0x1000010u);
  xlsGraphics bookless(nullptr, nullptr, 96, 10000);
  EXPECT_EQ(bookless.mapColor(10), 0u);
  EXPECT_EQ(bookless.mapColor(0x2000007), 0x2000007u);
}

TEST_F(GraphicsContext, ClipsNestAndRestore) {
  KrPainter& p = target(100, 100);
  KrRect first(5, 5, 90, 90);
  p.setClipRect(&first);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  g.setOrigin(10, 20);
  g.pushClipRect(0, 0, 30, 30);
  EXPECT_EQ(p.getClipRect().left, 10);
  EXPECT_EQ(p.getClipRect().top, 20);
  EXPECT_EQ(g.getClipBounds().right, 30);  // relative to the origin
  g.pushClip(1, 2, 3, 4);
  EXPECT_EQ(g.clipDepth(), 2);
  EXPECT_EQ(p.getClipRect().right, 14);
  g.popClip();
  EXPECT_EQ(p.getClipRect().right, 40);
  g.popClip();
  EXPECT_EQ(g.clipDepth(), 0);
  const KrRect back = p.getClipRect();
  EXPECT_EQ(back.left, 5);
  EXPECT_EQ(back.right, 90);
  // A pop with nothing pushed falls back to the clip the last push saved.
  g.popClip();
  EXPECT_EQ(p.getClipRect().right, 40);
  EXPECT_EQ(g.setClipAndTest(0, 0, 10, 10), 3);
}

TEST_F(GraphicsContext, InvisibleLinesMoveTheCurrentPointOnly) {
  KrPainter& p = target(60, 60);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  g.lineFormat()->setStyle(255);
  g.drawLineIfVisible(0, 10, 50, 10);
  g.lineTo(50, 50);
  g.frameRect(5, 5, 40, 40);
  EXPECT_EQ(inked(), 0);
  EXPECT_EQ(g.currentX(), 50);
  EXPECT_EQ(g.currentY(), 50);
  g.lineFormat()->setStyle(1);
  g.setLineColor(0x1000000);  // black
  g.lineTo(10, 50);
  EXPECT_GT(inked(), 0);
  EXPECT_TRUE(raw(30, 50) != 0xFFFF || raw(30, 49) != 0xFFFF);  // the pixel row at or just above y
}

TEST_F(GraphicsContext, LineWidthsStayAtTheirFullSizeWhenZoomedIn) {
  int rows[2] = {0, 0};
  const int32_t zooms[2] = {10000, 20000};
  for (int i = 0; i < 2; ++i) {
    KrPainter& p = target(80, 80);
    xlsGraphics g(book_.get(), &p, 96, zooms[i]);
    g.lineFormat()->set(1, 0x1000000, 60, 0);  // 60 twips: 4 px at 96 dpi
    g.drawLine(5, 40, 75, 40);
    rows[i] = inkedRows();
  }
  EXPECT_GE(rows[0], 3);
  EXPECT_EQ(rows[0], rows[1]);
  // Text grows with the zoom.
  xlsGraphics at100(book_.get(), nullptr, 96, 10000), at200(book_.get(), nullptr, 96, 20000);
  at100.setFont(fontRecord_.get());
  at200.setFont(fontRecord_.get());
  EXPECT_NEAR(at200.lineHeight(), 2 * at100.lineHeight(), 1);
  const int32_t w100 = at100.textWidth(KrString("Wide text")),
                w200 = at200.textWidth(KrString("Wide text"));
  EXPECT_GT(w100, 0);
  EXPECT_GE(w200, 2 * w100 - 2) << w100 << " " << w200;  // hinted faces round up a little
  EXPECT_LE(w200, 2 * w100 + w100 / 4) << w100 << " " << w200;
}

TEST_F(GraphicsContext, FillsFollowTheFillFormat) {
  struct Case {
    const char* what;
    int32_t pattern;
    bool force;
    int32_t x, y;
    bool inked;
  } cases[] = {
      {"solid", 1, false, 10, 10, true},
      {"checker, set bit: fore", 8, false, 0, 0, true},  // black fore colour
      {"checker, clear bit: back", 8, false, 1, 0, false},
      {"pattern past the table: solid", 58, false, 3, 3, true},
      {"no fill", 0, false, 10, 10, false},
      {"no fill, forced", 0, true, 10, 10, true},
  };
  for (const Case& c : cases) {
    KrPainter& p = target(32, 32);
    xlsGraphics g(book_.get(), &p, 96, 10000);
    g.fillFormat()->set(c.pattern, 0x1000000, 0x1FFFFFF, 0);
    if (c.force) g.beginFillOnly(), g.fillFormat()->set(0, 0x1000000, 0x1FFFFFF, 0);
    g.fillRect(0, 0, 32, 32);
    g.endFillOnly();
    EXPECT_EQ(raw(c.x, c.y) != 0xFFFF, c.inked) << c.what;
  }
  // A solid fill of a colour leaves the fill format as it was.
  KrPainter& p = target(16, 16);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  g.fillFormat()->set(7, 3, 4, 0);
  g.fillSolidRect(0, 0, 16, 16, 0x1000000);
  EXPECT_EQ(raw(0, 0), 0);
  EXPECT_EQ(g.fillFormat()->pattern, 7);
  EXPECT_EQ(g.fillFormat()->foreColor, 3);
}

TEST_F(GraphicsContext, LineBreaking) {
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  g.setFont(fontRecord_.get());
  const int32_t m = g.charWidth('m');
  ASSERT_GT(m, 0);
  const int32_t flags = xlsGraphics::kWrap | xlsGraphics::kMeasureOnly;
  // A word wider than the box is cut inside the word; every line fits.
  const KrString word = U(u"mmmmmmmmmm");
  EXPECT_EQ(g.drawTextWrapped(word, 0, 0, 3 * m + 1, 100, flags, nullptr, 0), 4);
  EXPECT_EQ(lines(g, word), (std::vector<std::u16string>{u"mmm", u"mmm", u"mmm", u"m"}));
  // A box narrower than one character still shows one character a line.
  EXPECT_EQ(g.drawTextWrapped(U(u"abc"), 0, 0, 1, 100, flags, nullptr, 0), 3);
  // Breaks go after spaces, and the next line skips the spaces.
  const KrString words = U(u"mm mm  mm");
  g.drawTextWrapped(words, 0, 0, g.textWidth(U(u"mm m")) - 1, 100, flags, nullptr, 0);
  EXPECT_EQ(lines(g, words), (std::vector<std::u16string>{u"mm ", u"mm  ", u"mm"}));
  // A hyphen is tried before the spaces before it.
  const KrString hyphen = U(u"m m m-mmmmm");
  g.drawTextWrapped(hyphen, 0, 0, g.textWidth(U(u"m m m-")) + 1, 100, flags, nullptr, 0);
  EXPECT_EQ(lines(g, hyphen)[0], u"m m m-");
  // CR LF, a lone LF and a lone CR end lines; the character after a lone CR stays.
  const KrString breaks = U(u"ab\r\ncd\nef\rgh");
  EXPECT_EQ(g.drawTextWrapped(breaks, 0, 0, 1000, 100, flags, nullptr, 0), 4);
  EXPECT_EQ(lines(g, breaks), (std::vector<std::u16string>{u"ab", u"cd", u"ef", u"gh"}));
  // Without wrapping one line holds everything, at its full width.
  EXPECT_EQ(g.drawTextWrapped(words, 0, 0, 5, 100, xlsGraphics::kMeasureOnly, nullptr, 0), 1);
  EXPECT_EQ(g.lineWidths()[0], g.textWidth(words));
  // Nothing to lay out.
  EXPECT_EQ(g.drawTextWrapped(KrString(""), 0, 0, 100, 100, flags, nullptr, 0), 0);
  EXPECT_EQ(g.drawTextWrapped(words, 10, 0, 10, 100, flags, nullptr, 0), 0);
  // Many lines: the arrays grow as needed.
  std::u16string many;
  for (int i = 0; i < 500; ++i) many += u"m\n";
  EXPECT_EQ(g.drawTextWrapped(U(many.c_str()), 0, 0, 100, 100, flags, nullptr, 0), 500);
}

TEST_F(GraphicsContext, TextIsPlacedByTheAlignmentFlags) {
  struct Case {
    const char* what;
    int32_t flags;
    bool leftHalf, rightHalf;
  } cases[] = {
      {"left", 0, true, false},
      {"right", xlsGraphics::kAlignRight, false, true},
      {"centre", xlsGraphics::kAlignCentre, true, true},
  };
  for (const Case& c : cases) {
    KrPainter& p = target(200, 40);
    xlsGraphics g(book_.get(), &p, 96, 10000);
    g.setFont(fontRecord_.get());
    g.setTextColor(0x1000000);
    g.drawTextWrapped(KrString("ab"), 0, 0, 200, 40, c.flags, nullptr, 0);
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < 200; ++x)
      for (int32_t y = 0; y < 40; ++y)
        if (raw(x, y) != 0xFFFF) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    ASSERT_GE(first, 0) << c.what;
    EXPECT_EQ(first < 100, c.leftHalf) << c.what;
    EXPECT_EQ(last >= 100, c.rightHalf) << c.what;
  }
  // A clip given for the drawing limits the ink and is popped again.
  KrPainter& p = target(200, 40);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  g.setFont(fontRecord_.get());
  g.setTextColor(0x1000000);
  KrRect clip(0, 0, 8, 40);
  g.drawTextWrapped(KrString("mmmmmmmm"), 0, 0, 200, 40, 0, &clip, 0);
  EXPECT_GT(inked(), 0);
  EXPECT_LE(inkedWidth(), 8);
  EXPECT_EQ(g.clipDepth(), 0);
}

TEST_F(GraphicsContext, JustifiedTextLeavesTheLastLine) {
  KrPainter& p = target(300, 80);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  g.setFont(fontRecord_.get());
  g.setTextColor(0x1000000);
  const KrString text("aa bb cc dd ee ff");
  const int32_t width = g.textWidth(KrString("aa bb cc dd")) + 4;
  const int32_t n = g.drawTextWrapped(text, 0, 0, width, 80,
                                      xlsGraphics::kWrap | xlsGraphics::kJustify, nullptr, 0);
  ASSERT_EQ(n, 2);
  auto lastInk = [&](int32_t top, int32_t bottom) {
    int32_t last = -1;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = 0; x < 300; ++x)
        if (raw(x, y) != 0xFFFF) last = std::max(last, x);
    return last;
  };
  const int32_t h = g.lineHeight();
  EXPECT_GE(lastInk(0, h), width - 4)
      << width << " " << h;  // the first line reaches the right edge
  // The last line keeps its own width.
  EXPECT_LE(lastInk(h + 3, 2 * h + 3), g.textWidth(KrString("dd ee ff")) + 2) << width;
}

TEST_F(GraphicsContext, RotatedPointsAndCurves) {
  struct Case {
    int32_t px, py;
    double angle;
    int32_t x, y;
  } cases[] = {
      {10, 0, 0, 10, 0},
      {10, 0, M_PI / 2, 0, -10},
      {0, 10, M_PI / 2, 10, 0},
      {15, 5, M_PI, 5, 5},  // about (10, 5)
  };
  for (const Case& c : cases) {
    const int32_t cx = c.px == 15 ? 10 : 0, cy = c.px == 15 ? 5 : 0;
    const KrPoint r = RotatePoint(KrPoint(c.px, c.py), cx, cy, c.angle);
    EXPECT_EQ(r.x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(r.y, c.y) << c.px << "," << c.py;
  }
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  const KrPoint pts[] = {KrPoint(0, 0), KrPoint(40, 40), KrPoint(80, 0)};
  std::vector<KrPoint> curve;
  g.drawSpline(pts, 3, 4, 0.5, &curve);
  ASSERT_EQ(curve.size(), 9u);  // 4 points a segment, then the last point
  EXPECT_EQ(curve[0].x, 0);
  EXPECT_EQ(curve[4].x, 40);  // through every given point
  EXPECT_EQ(curve[4].y, 40);
  EXPECT_EQ(curve[8].x, 80);
  EXPECT_GT(curve[2].y, 20);  // bends outward
  // A closed curve wraps its ends; a step count below 2 counts as 2.
  const KrPoint ring[] = {KrPoint(0, 0), KrPoint(20, 0), KrPoint(20, 20), KrPoint(0, 0)};
  g.drawSpline(ring, 4, 0, 0.5, &curve);
  EXPECT_EQ(curve.size(), 7u);
  // Step counts that would make a giant curve draw nothing.
  curve.clear();
  g.drawSpline(pts, 3, 1 << 30, 0.5, &curve);
  EXPECT_TRUE(curve.empty());
}

TEST_F(GraphicsContext, PolygonsAreStoredClosedAndDrawn) {
  KrPainter& p = target(40, 40);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  const KrPoint tri[] = {KrPoint(2, 2), KrPoint(30, 2), KrPoint(2, 30)};
  g.setPolygon(tri, 3, true);
  EXPECT_EQ(g.storedPolygonCount(), 4);
  g.fillFormat()->set(1, 0x1000000, 0, 0);
  g.lineFormat()->setStyle(255);
  g.drawStoredPolygon();
  EXPECT_NE(raw(6, 6), 0xFFFF);
  EXPECT_EQ(raw(35, 35), 0xFFFF);
  // Forced fill of kind none: only the outline.
  KrPainter& q = target(40, 40);
  xlsGraphics h(book_.get(), &q, 96, 10000);
  h.setPolygon(tri, 3, true);
  h.beginFillOnly();
  h.fillFormat()->set(0, 0x1000000, 0, 0);
  h.lineFormat()->set(1, 0x1000000, 15, 0);
  h.drawStoredPolygon();
  EXPECT_EQ(raw(8, 8), 0xFFFF);
  EXPECT_TRUE(raw(10, 2) != 0xFFFF || raw(10, 1) != 0xFFFF);
}

// Round rectangles, ellipses and polygons take the fill format's brush as
// rectangles do: a hatch shows its background between the set bits, and a
// forced fill of kind none fills nothing.
TEST_F(GraphicsContext, ShapesFillWithTheFillFormatsBrush) {
  const KrPoint diamond[] = {KrPoint(16, 0), KrPoint(32, 16), KrPoint(16, 32), KrPoint(0, 16)};
  const struct {
    const char* what;
    std::function<void(xlsGraphics&)> draw;
  } shapes[] = {
      {"ellipse", [](xlsGraphics& g) { g.fillEllipse(0, 0, 32, 32); }},
      {"round rectangle", [](xlsGraphics& g) { g.drawRoundRect(0, 0, 32, 32, 4, 4); }},
      {"polygon", [&](xlsGraphics& g) { g.drawPolygon({diamond[0], diamond[1], diamond[2], diamond[3]}); }},
      {"stored polygon",
       [&](xlsGraphics& g) {
         g.setPolygon(diamond, 4, true);
         g.drawStoredPolygon();
       }},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.what);
    KrPainter& p = target(32, 32);
    xlsGraphics g(book_.get(), &p, 96, 10000);
    g.lineFormat()->setStyle(255);
    g.fillFormat()->set(8, 0x1000000, 0x1FFFFFF, 0);  // the 50 % checker, black on white
    shape.draw(g);
    EXPECT_EQ(raw(16, 16), 0) << "a set bit";
    EXPECT_EQ(raw(17, 16), 0xFFFF) << "a clear bit";
    EXPECT_EQ(raw(16, 17), 0xFFFF) << "a clear bit";
  }
  KrPainter& p = target(32, 32);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  g.beginFillOnly();
  g.fillFormat()->set(0, 0x1000000, 0x1FFFFFF, 0);
  g.fillEllipse(0, 0, 32, 32);
  g.endFillOnly();
  EXPECT_EQ(raw(16, 16), 0xFFFF);

  // Shades are painted inside the shape as the rectangle paints them.
  const KrPoint inside[] = {KrPoint(16, 16), KrPoint(16, 5), KrPoint(16, 27), KrPoint(5, 16), KrPoint(27, 16)};
  for (int32_t kind : {62, 63, 66, 67, 72, 68}) {
    SCOPED_TRACE(kind);
    std::vector<uint16_t> rect, ellipse;
    for (const bool shape : {false, true}) {
      KrPainter& q = target(32, 32);
      xlsGraphics s(book_.get(), &q, 96, 10000);
      s.lineFormat()->setStyle(255);
      s.fillFormat()->set(kind, 0x1000000, 0x1FFFFFF, 0);
      if (shape) {
        s.fillEllipse(0, 0, 32, 32);
      } else {
        s.fillRect(0, 0, 32, 32);
      }
      for (const KrPoint& at : inside) (shape ? ellipse : rect).push_back(raw(at.x, at.y));
    }
    EXPECT_EQ(ellipse, rect);
    EXPECT_NE(std::count(rect.begin(), rect.end(), rect[0]), static_cast<std::ptrdiff_t>(rect.size()))
        << "a shade, not one colour";
  }
}

// Right-to-left text is measured in display order with its letters joined,
// as it is drawn; left-to-right text as it stands.
TEST_F(GraphicsContext, RightToLeftTextIsMeasuredAsDrawn) {
  KrPainter& p = target(200, 40);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  g.setFont(fontRecord_.get());
  const char16_t arabic[] = u"\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645";
  const KrString rtl(reinterpret_cast<const KrChar*>(arabic), 10);
  const KrString shown = g.shapeText(rtl, 2);
  ASSERT_NE(shown, rtl);
  EXPECT_EQ(g.textWidth(rtl), g.substringWidth(shown.unicode(), 0, shown.length()));
  const KrString latin("abc def");
  EXPECT_EQ(g.textWidth(latin), g.substringWidth(latin.unicode(), 0, latin.length()));
  g.restoreFont();
  ReleaseRtlScratch();  // the reordering keeps its scratch area between calls
}

// The cell painter's right-to-left form: the text in display order, its
// pieces through drawTextLine (a raised font keeps its shift), and for a
// right-to-left paragraph each piece reversed.
TEST_F(GraphicsContext, RightToLeftWrappedTextDrawsItsPiecesAsLines) {
  const char16_t mixed[] = u"ab \u05D0\u05D1 cd";
  const KrString text(reinterpret_cast<const KrChar*>(mixed), 8);
  auto pixels = [this]() {
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) out.push_back(raw(x, y));
    return out;
  };
  auto draw = [&](const xlsFont* font, bool bidi, const KrString& t, int32_t flags, int32_t dy) {
    KrPainter& p = target(200, 60);
    xlsGraphics g(book_.get(), &p, 96, 10000);
    g.setFont(font);
    g.setTextColor(0x1000000);
    if (bidi)
      g.drawTextWrappedBidi(t, 0, 20 + dy, 200, 60 + dy, flags, nullptr, 0);
    else
      g.drawTextWrapped(t, 0, 20 + dy, 200, 60 + dy, flags, nullptr, 0);
    return std::make_pair(pixels(), (g.ascent() + g.descent()) / 2);
  };
  struct Case {
    const char* what;
    int32_t direction;
    bool reversed;
  } cases[] = {{"left to right", 1, false}, {"right to left", 2, true}};
  for (const Case& c : cases) {
    KrString visual("");
    ReorderText(&text, &visual, 0, c.direction);
    std::vector<KrChar> units(visual.unicode(), visual.unicode() + visual.length());
    if (c.reversed) std::reverse(units.begin(), units.end());
    const KrString expected(units.data(), static_cast<uint32_t>(units.size()));
    const auto shown = draw(fontRecord_.get(), true, text, c.direction << 16, 0).first;
    EXPECT_EQ(shown, draw(fontRecord_.get(), false, expected, 0, 0).first) << c.what;
    if (c.reversed) EXPECT_NE(shown, draw(fontRecord_.get(), false, visual, 0, 0).first) << c.what;
  }
  // A superscript font is raised by half its line, as drawTextLine raises it.
  xlsFont raised;
  raised.set(220, KrString("Arial"), 0, 0);
  raised.script = 1;
  KrString visual("");
  ReorderText(&text, &visual, 0, 1);
  const auto plain = draw(&raised, false, visual, 0, 0);
  ASSERT_GT(plain.second, 0);
  EXPECT_NE(draw(&raised, true, text, 1 << 16, 0).first, plain.first);
  EXPECT_EQ(draw(&raised, true, text, 1 << 16, 0).first, draw(&raised, false, visual, 0, -plain.second).first);
  ReleaseRtlScratch();
}

TEST(GraphicsPatterns, TableHeadAndLookup) {
  const std::vector<uint8_t> head = xlsGraphics::makePatternTable();
  ASSERT_EQ(head.size(), 48u);
  const uint8_t expected[48] = {40, 0, 0, 0, 8,  0, 0, 0, 8,    0,    0,    0, 1,    0,    1, 0,
                                0,  0, 0, 0, 32, 0, 0, 0, 0x89, 0x0B, 0,    0, 0x89, 0x0B, 0, 0,
                                2,  0, 0, 0, 0,  0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,    0,    0, 0};
  EXPECT_EQ(head, std::vector<uint8_t>(expected, expected + 48));
  for (int32_t kind : {2, 8, 18, 55}) {
    const uint8_t* rows = xlsHatchPattern(kind);
    ASSERT_NE(rows, nullptr);
    const int32_t found = xlsGraphics::findPattern(rows);
    // Equal rows earlier in the table would answer first; the rows match either way.
    ASSERT_GE(found, 2);
    EXPECT_EQ(std::memcmp(xlsHatchPattern(found), rows, 8), 0);
  }
  const uint8_t odd[8] = {1, 2, 3, 4, 5, 6, 7, 9};
  EXPECT_EQ(xlsGraphics::findPattern(odd), -1);
  EXPECT_EQ(xlsGraphics::findPattern(nullptr), -1);
}

}  // namespace

namespace {

class RichTextLayout : public GraphicsContext {
 protected:
  void SetUp() override {
    GraphicsContext::SetUp();
    for (int32_t height : {200, 400}) {
      auto* f = new xlsFont();
      f->set(height, KrString("Arial"), 0, 0);
      book_->addFont(f);
    }
  }
  // The lines' texts, runs joined; hanging white space and NUL shown as they are.
  static std::vector<std::u16string> Texts(const std::vector<xlsRichTextLine>& lines) {
    std::vector<std::u16string> out;
    for (const xlsRichTextLine& l : lines) {
      std::u16string t;
      for (const xlsRichTextRun& r : l.runs)
        for (uint16_t c : r.units) t += static_cast<char16_t>(c);
      out.push_back(t);
    }
    return out;
  }
  // The width of a text on one line, in twips.
  int32_t width(xlsGraphics& g, const char16_t* text) {
    std::vector<xlsRichTextLine> lines;
    g.layoutRichText(&lines, {0, 0, 0}, U(text), KrRect(0, 0, 100000, 100000), 0, 0);
    return lines.empty() ? 0 : lines[0].width;
  }
  std::vector<xlsRichTextLine> lay(xlsGraphics& g, const char16_t* text, int32_t boxWidth,
                                   int32_t flags, int32_t boxHeight = 100000,
                                   std::vector<uint32_t> runs = {0, 0, 0}) {
    std::vector<xlsRichTextLine> lines;
    g.layoutRichText(&lines, runs, U(text), KrRect(0, 0, boxWidth - 1, boxHeight - 1), 0, flags);
    return lines;
  }
};

TEST_F(RichTextLayout, LinesEndAtBreaksAndOverflow) {
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  const int32_t wrap = xlsGraphics::kRichWrap;
  // A letter, CR, LF and a letter: three lines with the wrap flag, one without.
  auto three = lay(g, u"a\r\nb", 100000, wrap);
  EXPECT_EQ(Texts(three), (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_EQ(three[1].height, 200);
  EXPECT_EQ(Texts(lay(g, u"a\r\nb", 100000, 0)), (std::vector<std::u16string>{u"ab"}));
  // A word that overflows after a space moves whole; the space belongs to neither line.
  auto words = lay(g, u"aaa bbbbb", width(g, u"aaa bb"), wrap);
  EXPECT_EQ(Texts(words), (std::vector<std::u16string>{u"aaa", u"bbbbb"}));
  EXPECT_EQ(words[0].width, width(g, u"aaa"));
  // After a break-after character a Latin word that overflows begins the next line.
  EXPECT_EQ(Texts(lay(g, u"ab\u2192cdef", width(g, u"ab\u2192cd"), wrap)),
            (std::vector<std::u16string>{u"ab\u2192", u"cdef"}));
  // A line may be exactly as wide as the box.
  EXPECT_EQ(Texts(lay(g, u"abc", width(g, u"abc"), wrap)), (std::vector<std::u16string>{u"abc"}));
  // White space at the overflow hangs past the edge (a NUL when more follows).
  auto hanging = lay(g, u"abc  de", width(g, u"abc"), wrap);
  EXPECT_EQ(Texts(hanging), (std::vector<std::u16string>{std::u16string(u"abc  ") + u'\0', u"de"}));
  EXPECT_EQ(hanging[0].width, width(g, u"abc"));
  // A word wider than the box breaks where a character overflows.
  auto cut = lay(g, u"mmmmmm", width(g, u"mm"), wrap);
  EXPECT_EQ(Texts(cut), (std::vector<std::u16string>{u"mm", u"mm", u"mm"}));
}

// An opening bracket after ideographs goes to the next line with what it
// opens, whether it overflows itself or the character after it does.
TEST_F(RichTextLayout, AnOpeningBracketStartsTheNextLine) {
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  const int32_t wrap = xlsGraphics::kRichWrap;
  struct Case {
    const char16_t* text;
    const char16_t* fits;  // as wide as the box
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"\u4e2d\u6587\uff08\u4eba\u4eba", u"\u4e2d\u6587\uff08", {u"\u4e2d\u6587", u"\uff08\u4eba\u4eba"}},
      {u"\u4e2d\u6587\uff08\u4eba\u4eba", u"\u4e2d\u6587", {u"\u4e2d\u6587", u"\uff08\u4eba", u"\u4eba"}},
      {u"\u4e2d\u6587\u3010\u4eba\u4eba", u"\u4e2d\u6587\u3010", {u"\u4e2d\u6587", u"\u3010\u4eba\u4eba"}},
      // A closing bracket stays at the end of its line.
      {u"\u4e2d\u6587\uff09\u4eba\u4eba", u"\u4e2d\u6587\uff09", {u"\u4e2d\u6587\uff09", u"\u4eba\u4eba"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(lay(g, c.text, width(g, c.fits), wrap)), c.lines);
  }
}

TEST_F(RichTextLayout, TheBoxHeightEndsTheLayout) {
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  const int32_t narrow = width(g, u"aaa ");
  EXPECT_EQ(lay(g, u"aaa bbb ccc", narrow, xlsGraphics::kRichWrap, 1).size(), 1u);
  EXPECT_EQ(
      lay(g, u"aaa bbb ccc", narrow, xlsGraphics::kRichWrap | xlsGraphics::kRichOverflow, 1).size(),
      3u);
}

// A run that carries an inline object (an equation) advances each of its
// characters by the object's extent, and its run record keeps the object.
TEST_F(RichTextLayout, InlineObjectsAdvanceByTheirExtent) {
  struct Box : KrTextBox {
    int32_t fontAscent() const override { return 100; }
    int32_t fontMetric() const override { return 150; }
    int32_t extent() const override { return 1234; }
    void paint(KrPainter*, int32_t, int32_t, const KrTextBoxDrawContext&) override {}
  } box;
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  const std::vector<uint32_t> runs = {0, 0, 0, 0, 2, 0, 0, 3, 0};
  const std::vector<KrTextBox*> objects = {nullptr, &box};
  std::vector<xlsRichTextLine> lines;
  g.layoutRichText(&lines, runs, U(u"ab\uFFFCcd"), KrRect(0, 0, 99999, 99999), 0, 0, &objects);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].runs.size(), 3u);
  EXPECT_EQ(lines[0].runs[1].object, &box);
  EXPECT_EQ(lines[0].runs[0].object, nullptr);
  EXPECT_EQ(lines[0].width, width(g, u"ab") + 1234 + width(g, u"cd"));
  // With the wrap flag the object's extent decides where the line ends.
  lines.clear();
  g.layoutRichText(&lines, runs, U(u"ab\uFFFCcd"), KrRect(0, 0, width(g, u"ab") + 1232, 99999), 0,
                   xlsGraphics::kRichWrap, &objects);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].width, width(g, u"ab"));
}

TEST_F(RichTextLayout, RunsKeepTheirFonts) {
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  // Default font before the first run, then fonts 1 and 0; an index past the table is font 0.
  ASSERT_EQ(book_->getFontCount(), 2);
  auto lines = lay(g, u"xxaaBBcc", 100000, 0, 100000, {1, 2, 0, 0, 4, 0, 99, 6, 0});
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].runs.size(), 4u);
  EXPECT_EQ(lines[0].runs[0].fontIndex, 0);
  EXPECT_EQ(lines[0].runs[1].fontIndex, 1);
  EXPECT_EQ(lines[0].runs[2].fontIndex, 0);
  EXPECT_EQ(lines[0].runs[3].fontIndex, 0);
  EXPECT_EQ(lines[0].height, 400);  // the tallest font
  EXPECT_GT(width(g, u"BB"), 0);
  // Runs beyond the text, out of order or giant: nothing is read past the text.
  auto before = lay(g, u"ab", 100000, 0, 100000, {1, 5, 0});
  ASSERT_EQ(before.size(), 1u);  // the text before the run, in the default font
  EXPECT_EQ(before[0].textLength(), 2);
  auto odd =
      lay(g, u"abcd", 100000, xlsGraphics::kRichWrap, 100000, {1, 3, 0, 2, 1, 0, 1, 0xFFFFFFFF, 0});
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].textLength(), 4);
  EXPECT_TRUE(lay(g, u"", 100000, 0).empty());
}

TEST_F(RichTextLayout, MeasuringWidensTheRectangle) {
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  KrRect r(10, 10, 12, 12);
  EXPECT_FALSE(g.measureRichText(KrString("abc"), {}, &r, 0, xlsGraphics::kRichOverflow));
  EXPECT_EQ(r.right, 12);
  EXPECT_TRUE(g.measureRichText(KrString("abc def"), {0, 0, 0}, &r, 0, xlsGraphics::kRichOverflow));
  EXPECT_GT(r.right, 30);
  EXPECT_GE(r.bottom, 10 + 13);  // a 10 pt line at 96 dpi
  KrRect wrapped(0, 0, 30, 0);
  EXPECT_TRUE(g.measureRichText(KrString("abc def ghi jkl"), {0, 0, 0}, &wrapped, 0,
                                xlsGraphics::kRichWrap));
  EXPECT_GE(wrapped.bottom, 2 * 13);  // more than one line tall
}

}  // namespace

namespace {

TEST_F(RichTextLayout, ObjectTextIsPlacedByItsAlignment) {
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  xlsRichTextSource object;
  object.text = KrString("ab");
  object.runs = {0, 0, 0};
  const int32_t w = width(g, u"ab");
  struct Case {
    int32_t flags;
    int32_t x, y;  // the line's x and its bottom
  } cases[] = {
      {0x00, 1000 + 2, 1000 + 50 + 200},                   // left, top: a quarter line down
      {0x02, 1000 + (1001 - w) / 2 + 2, 1000 + 50 + 200},  // centred
      {0x03, 2000 - w + 2, 1000 + 50 + 200},               // right
      {0x10, 1000 + 2, 1000 + 1000 / 2 - 100 + 200},       // middle
      {0x20, 1000 + 2, 2000},                              // bottom
  };
  for (const Case& c : cases) {
    object.textFlags = c.flags;
    auto lines = g.positionRichText(object, 1000, 1000, 2000, 2000, 0);
    ASSERT_EQ(lines.size(), 1u) << c.flags;
    EXPECT_EQ(lines[0].x, c.x) << c.flags;
    EXPECT_EQ(lines[0].y, c.y) << c.flags;
    EXPECT_FALSE(lines[0].rightToLeft);
    EXPECT_EQ(lines[0].angle, 0);
  }
  // A middle text taller than the box starts a quarter line down.
  object.textFlags = 0x10;
  auto tall = g.positionRichText(object, 1000, 1000, 1200, 1100, 0);
  ASSERT_FALSE(tall.empty());
  EXPECT_EQ(tall[0].y, 1000 + 50 + 200);
  // Right-to-left text is right-aligned whatever its code; a turned object
  // gives its lines the angle and the box centre.
  object.text = U(u"\u05D0\u05D1");
  object.textFlags = 0;
  object.rotation = 90;
  auto rtl = g.positionRichText(object, 1000, 1000, 2000, 2000, 0);
  ASSERT_EQ(rtl.size(), 1u);
  EXPECT_TRUE(rtl[0].rightToLeft);
  EXPECT_TRUE(rtl[0].runs[0].rightToLeft);
  EXPECT_EQ(rtl[0].x, 2000 - rtl[0].width + 2);
  EXPECT_EQ(rtl[0].angle, 90);
  EXPECT_EQ(rtl[0].centreX, 1500);
  // No text: no lines.
  object.text = KrString("");
  EXPECT_TRUE(g.positionRichText(object, 0, 0, 100, 100, 0).empty());
}

TEST_F(RichTextLayout, ObjectTextIsDrawnInsideItsBox) {
  KrPainter& p = target(200, 100);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  g.setTextColor(0x1000000);
  EXPECT_EQ(g.drawRichText(nullptr, 0, 0, 200, 100), 0);
  xlsRichTextSource object;
  object.text = KrString("Hello rich world");
  object.runs = {0, 0, 0, 1, 6, 0};
  object.insets[0] = 500;  // the text box starts half way across
  EXPECT_GE(g.drawRichText(&object, 0, 0, 200, 100), 1);
  EXPECT_GT(inked(), 0);
  int32_t first = -1;
  for (int32_t x = 0; x < 200 && first < 0; ++x)
    for (int32_t y = 0; y < 100; ++y)
      if (raw(x, y) != 0xFFFF) {
        first = x;
        break;
      }
  EXPECT_GE(first, 100);

  // An inline object in the text draws itself where its run stands, not
  // its placeholder character.
  struct Box : KrTextBox {
    int32_t fontAscent() const override { return 150; }
    int32_t fontMetric() const override { return 50; }
    int32_t extent() const override { return 300; }
    void paint(KrPainter* painter, int32_t x, int32_t y, const KrTextBoxDrawContext&) override {
      ++calls;
      at = KrPoint(x, y);
      target = painter;
    }
    int calls = 0;
    KrPoint at;
    KrPainter* target = nullptr;
  } box;
  object.text = U(u"ab\uFFFC");
  object.runs = {0, 0, 0, 0, 2, 0};
  object.objects = {nullptr, &box};
  object.insets[0] = 0;
  EXPECT_EQ(g.drawRichText(&object, 0, 0, 200, 100), 1);
  EXPECT_EQ(box.calls, 1);
  EXPECT_EQ(box.target, &p);
  EXPECT_GT(box.at.x, 0);  // after "ab"
}

}  // namespace

namespace {

TEST_F(GraphicsContext, ListsOfRectanglesAndDirectColours) {
  KrPainter& p = target(40, 40);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  g.fillFormat()->set(1, 0x1000000, 0, 0);
  // Each rectangle clipped to the area: nothing outside it.
  g.fillRectList({KrRect(0, 0, 20, 20), KrRect(30, 30, 60, 60), KrRect(50, 50, 60, 60)}, 5, 5, 30,
                 30);
  EXPECT_EQ(raw(2, 2), 0xFFFF);
  EXPECT_NE(raw(10, 10), 0xFFFF);
  EXPECT_NE(raw(32, 32), 0xFFFF);
  EXPECT_EQ(raw(36, 36), 0xFFFF);
  KrPainter& q = target(10, 10);
  xlsGraphics h(book_.get(), &q, 96, 10000);
  h.fillRectColor(0, 0, 10, 10, 0xFF000000u, 13);  // RGB black
  EXPECT_EQ(raw(5, 5), 0);
}

TEST_F(GraphicsContext, TextBoxesPlaceTheirLines) {
  KrPainter& p = target(200, 120);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  g.setFont(fontRecord_.get());
  g.setTextColor(0x1000000);
  const KrString text("abc def");
  // Two lines, unturned: one below the other, each inked.
  g.drawTextBox(text, {0, 4}, {3, 7}, 2, g.lineHeight(), 10, 10, 190, 110, 0, 0, false);
  auto inkIn = [&](int32_t top, int32_t bottom) {
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = 0; x < 200; ++x) n += raw(x, y) != 0xFFFF;
    return n;
  };
  EXPECT_GT(inkIn(10, 10 + g.lineHeight()), 0);
  EXPECT_GT(inkIn(10 + g.lineHeight(), 10 + 2 * g.lineHeight() + 2), 0);
  EXPECT_EQ(inkIn(0, 9), 0);
  // Indexes past the text are held to it; no lines, nothing drawn.
  clear();
  g.drawTextBox(text, {5, 99}, {99, 200}, 2, 10, 0, 0, 200, 120, 0, 0, false);
  g.drawTextBox(text, {}, {}, 3, 10, 0, 0, 200, 120, 0, 90, true);
  EXPECT_GT(inked(), 0);  // "ef" of the first line only
  // Left-to-right text is its own display order.
  EXPECT_EQ(KrString::compare(g.shapeText(text, 2), text), 0);
}

}  // namespace

namespace {

TEST_F(RichTextLayout, TheFontTableFollowsTheWorkbooksFonts) {
  xlsGraphics g(book_.get(), nullptr, 96, 10000);
  EXPECT_EQ(g.getFontTableCount(), 0);
  EXPECT_EQ(g.fontTableEntry(0), nullptr);
  g.syncFontTable();
  ASSERT_EQ(g.getFontTableCount(), book_->getFontCount());
  const xlsFont* first = g.fontTableEntry(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->height, 400);
  EXPECT_NE(first, book_->getFontAt(1));  // a copy
  // Indexes outside the table take entry 0.
  EXPECT_EQ(g.fontTableEntry(-1), g.fontTableEntry(0));
  EXPECT_EQ(g.fontTableEntry(book_->getFontCount()), g.fontTableEntry(0));
  // In step: nothing is made again.
  g.syncFontTable();
  EXPECT_EQ(g.fontTableEntry(1), first);
  // A font added since: the table is made anew and holds it; laying rich
  // text out brings it in step.
  auto* big = new xlsFont();
  big->set(600, KrString("Arial"), 1, 0);
  const int32_t added = book_->addFont(big);
  ASSERT_GT(added, 1);
  std::vector<xlsRichTextLine> lines;
  g.layoutRichText(&lines, {static_cast<uint32_t>(added), 0, 0}, KrString("x"), KrRect(0, 0, 100000, 100000), 0, 0);
  ASSERT_EQ(g.getFontTableCount(), book_->getFontCount());
  EXPECT_EQ(g.fontTableEntry(added)->height, 600);
  EXPECT_EQ(g.fontTableEntry(added)->bold, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].height, 600);
}

TEST_F(RichTextLayout, TheFontTableStopsAtItsLargestSize) {
  std::vector<std::unique_ptr<xlsFont>> table;
  xlsFont font;
  font.set(200, KrString("Arial"), 0, 0);
  for (int32_t i = 0; i < xlsGraphics::kMaxFontTable; ++i) ASSERT_TRUE(xlsFontTableBuilder::appendFont(&table, font));
  EXPECT_FALSE(xlsFontTableBuilder::appendFont(&table, font));
  EXPECT_EQ(table.size(), static_cast<size_t>(xlsGraphics::kMaxFontTable));
  EXPECT_FALSE(xlsFontTableBuilder::appendFont(nullptr, font));
}

}  // namespace

namespace {

TEST_F(GraphicsContext, ThePlainFillDrawsTheSimpleBrushAndAFullSizeFrame) {
  const struct {
    int32_t kind, simple;
  } kinds[] = {{0, 0},  {1, 1},  {2, 8},  {4, 5},  {17, 4},
               {18, 3}, {19, 1}, {62, 1}, {76, 1}, {-3, 0}};
  for (const auto& k : kinds) EXPECT_EQ(xlsGraphics::simpleFillKind(k.kind), k.simple) << k.kind;
  // The grey kinds keep their tones: 50 % (2), 75 % (3), 25 % (4), 12.5 %
  // (17) and 6.25 % (18) of the pixels in the back colour, which a cell's
  // hatch colour becomes (its fore colour is the ground).
  const struct {
    int32_t kind, inked;
  } tones[] = {{2, 32}, {3, 48}, {4, 16}, {17, 8}, {18, 4}};
  for (const auto& t : tones) {
    KrPainter& p = target(8, 8);
    xlsGraphics g(book_.get(), &p, 96, 10000);
    g.fillFormat()->set(t.kind, 0x1FFFFFF, 0x1000000, 0);
    g.lineFormat()->set(255, 0, 0, 0);
    g.fillRectFormat(0, 0, 8, 8);
    int inked = 0;
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) inked += raw(x, y) == 0;
    EXPECT_EQ(inked, t.inked) << t.kind;
  }
  // Kind 17 draws the row that kind 4 draws with the full brush.
  auto pixels = [this](int32_t kind, bool simple) {
    KrPainter& p = target(24, 24);
    xlsGraphics g(book_.get(), &p, 96, 10000);
    g.fillFormat()->set(kind, 0x1000000, 0x1FFFFFF, 0);
    g.lineFormat()->set(255, 0, 0, 0);  // no frame
    if (simple) {
      g.fillRectFormat(0, 0, 24, 24);
    } else {
      g.fillRect(0, 0, 24, 24);
    }
    EXPECT_EQ(g.fillFormat()->pattern, kind);  // the format is left as it was
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 24; ++x) out.push_back(raw(x, y));
    return out;
  };
  EXPECT_EQ(pixels(17, true), pixels(4, false));
  EXPECT_NE(pixels(17, true), pixels(17, false));
  // A gradient kind fills solid.
  for (uint16_t v : pixels(62, true)) EXPECT_EQ(v, 0);
  // The frame keeps its 100 % width at 50 %: 60 twips are 4 px at 96 dpi.
  KrPainter& p = target(40, 40);
  xlsGraphics g(book_.get(), &p, 96, 5000);
  g.fillFormat()->set(0, 0, 0, 0);
  g.lineFormat()->set(1, 0x1000000, 60, 0);
  g.fillRectFormat(0, 0, 40, 40);
  int32_t top = 0;
  while (top < 40 && raw(20, top) != 0xFFFF) ++top;
  EXPECT_EQ(top, 4);
  EXPECT_EQ(raw(20, 20), 0xFFFF);  // no fill inside
}

TEST_F(GraphicsContext, PictureFillsTileOrCopyTheWorkbooksPicture) {
  // A 2 x 2 picture, black in its top-left pixel only.
  auto* picture = new KrDib();
  ASSERT_EQ(picture->create(2, 2, 16), 1);
  for (int32_t y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(picture->bits() + static_cast<size_t>(y) * picture->bytesPerLine(32));
    row[0] = row[1] = 0xFFFF;
  }
  reinterpret_cast<uint16_t*>(picture->bits() + static_cast<size_t>(1) * picture->bytesPerLine(32))[0] = 0;
  const uint32_t id = book_->getPictures()->get(picture, kImageDib, 1, 1, nullptr);
  ASSERT_NE(id, 0u);
  int32_t dark = -1;  // the row of the picture's black pixel on the target (rows may be stored bottom up)
  const struct {
    const char* what;
    int32_t kind, number;
    bool tiled, copied;  // inked far from the corner / in the corner
  } cases[] = {
      {"tiled", 76, static_cast<int32_t>(id), true, true},
      {"copied once", 77, static_cast<int32_t>(id), false, true},
      {"no such picture: fore colour", 76, static_cast<int32_t>(id) + 5, true, true},
      {"no picture number: fore colour", 77, 0, true, true},
  };
  for (const auto& c : cases) {
    KrPainter& p = target(8, 8);
    xlsGraphics g(book_.get(), &p, 96, 10000);
    g.fillFormat()->set(c.kind, 0x1000000, 0x1FFFFFF, 0);
    g.fillFormat()->pictureId = c.number;
    g.fillRect(0, 0, 8, 8);
    if (dark < 0) dark = raw(0, 0) == 0 ? 0 : 1;
    const int32_t far = dark + 4;
    EXPECT_EQ(raw(0, dark) == 0, c.copied) << c.what;
    EXPECT_EQ(raw(4, far) == 0, c.tiled) << c.what;
    EXPECT_EQ(raw(1, dark) == 0, c.number != static_cast<int32_t>(id)) << c.what;  // white in the picture
  }
}

TEST_F(GraphicsContext, AuxiliaryRectanglesAreClampedAndKeptApart) {
  KrPainter& p = target(100, 100);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  const KrRect a(-20, 10, 150, 60), b(0, 40, 50, 90);
  g.setAuxRectA(&a);
  EXPECT_EQ(g.getAuxRectA(), KrRect(0, 10, 100, 60));  // clamped to the device
  g.setAuxRectB(&b);
  const KrRect ra = g.getAuxRectA(), rb = g.getAuxRectB();
  EXPECT_FALSE(ra.top < rb.bottom && rb.top < ra.bottom) << "the two overlap vertically";
  const KrRect empty(0, 0, 0, 0);
  g.setAuxRectA(&empty);
  EXPECT_TRUE(g.getAuxRectA().isNull());
  g.setAuxRectB(nullptr);
  EXPECT_TRUE(g.getAuxRectB().isNull());
  xlsGraphics deviceless(book_.get(), nullptr, 96, 10000);
  deviceless.setAuxRectA(&a);
  EXPECT_TRUE(deviceless.getAuxRectA().isNull());
}

TEST_F(GraphicsContext, FontsSelectedIntoAGivenContext) {
  auto* sup = new xlsFont();  // the workbook owns it
  sup->set(300, KrString("Arial"), 1, 0);
  sup->script = 1;
  const int32_t supIndex = book_->addFont(sup);
  ASSERT_GE(supIndex, 0);
  const xlsFont* first = book_->getFontAt(0);
  const int32_t firstHeight = first != nullptr && first->height > 0 ? first->height : 200;
  KrPainter& p = target(10, 10);
  xlsGraphics g(book_.get(), &p, 96, 10000);
  KrFontContext ctx;
  const struct {
    const char* what;
    int32_t index, script, zoom, size;
    bool scaled;
    int32_t height;
  } cases[] = {
      {"the font's height in twips", supIndex, 0, 0, 0, false, 300},
      {"a given size", supIndex, 0, 0, 240, false, 240},
      {"pixels at 100 %", supIndex, 0, 0, 0, true, 20},
      {"pixels at 200 %", supIndex, 0, 20000, 0, true, 40},
      {"the script at two thirds", supIndex, 1, 0, 0, false, 200},
      {"an index outside the table: font 0", 99999, 0, 0, 0, false, firstHeight},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(g.selectFontEx(&ctx, c.index, c.script, c.zoom, c.size, c.scaled), c.height) << c.what;
  }
  KrFontContext other;
  EXPECT_EQ(p.selectFont(&other), &ctx);  // the device holds the context
  // The graphics' own font goes back in with the next setFont.
  g.setFont(sup);
  EXPECT_EQ(p.selectFont(&other), g.getDeviceFontContext());
  EXPECT_EQ(g.selectFontEx(nullptr, 0, 0, 0, 0, true), 0);
}

}  // namespace
