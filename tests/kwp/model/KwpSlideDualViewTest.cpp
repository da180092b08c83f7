// The slide show on a second display: the zoom that fits the slide, the
// slide centred on black, redrawn after a step, points mapped from the
// first display and pen strokes mirrored over a backup.
#include <gtest/gtest.h>

#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpDualView.h"
#include "kwp/view/KwpSlideShow.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

constexpr uint16_t kBlack = 0x0000, kWhite = 0xFFFF, kRed = 0xF800, kBlue = 0x001F;

uint16_t pixel(const KrDib* dib, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  dib->size(&w, &h);
  // 16-bit rows, top row first, unpadded.
  const uint8_t* row = static_cast<const uint8_t*>(dib->bits()) + static_cast<size_t>(y) * w * 2;
  return static_cast<uint16_t>(row[x * 2] | (row[x * 2 + 1] << 8));
}

class SlideDualView : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    doc()->newDocument(kKwpDocPptx, 7);
    ASSERT_EQ(doc()->insertSlidePage(2), 1);
    // 960 x 720 pixels at 100 %.
    doc()->m_viewport.dpiX = doc()->m_viewport.dpiY = 96;
    doc()->m_viewport.zoom = 10000;
    for (int32_t n = 1; n <= 2; ++n) {
      doc()->getPageAt(n)->m_size.width = 14400;
      doc()->getPageAt(n)->m_size.height = 10800;
    }
    // Slide 1 is red all over; slide 2 is white.
    const KrRect rect(0, 0, 14400, 10800);
    KrShape* shape = KrShape::create(1, rect);
    ASSERT_NE(shape, nullptr);
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(0x000000FF);
    shape->m_line.m_nStyle = 0;
    KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
    f->m_rect = rect;
    f->setPage(doc()->getPageAt(1), 0);
    f->setShapeFormat(shape);
    f->setContent(f->createContent(kKwpFrameTextBox));
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  }
  KwpDualView& dual() { return doc()->m_view.dualShow; }
};

TEST_F(SlideDualView, TheSlideFitsTheSecondDisplayCentredOnBlack) {
  EXPECT_FALSE(dual().begin(doc(), 1920, 1080)) << "no show runs";
  ASSERT_EQ(KwpSlideShow::start(doc(), 1), 1);
  struct Case {
    int32_t w, h;
    int32_t zoom, originX, originY;
    KrPoint black, red;
  };
  const Case cases[] = {
      {1920, 1080, 15000, -240, 0, KrPoint(100, 540), KrPoint(960, 540)},
      {960, 1000, 10000, 0, -140, KrPoint(480, 50), KrPoint(480, 500)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dual().begin(doc(), c.w, c.h)) << c.w;
    EXPECT_EQ(dual().zoom(), c.zoom) << c.w;
    EXPECT_EQ(dual().origin().x, c.originX) << c.w;
    EXPECT_EQ(dual().origin().y, c.originY) << c.w;
    EXPECT_EQ(dual().width(), c.w);
    EXPECT_EQ(pixel(dual().bitmap(), c.black.x, c.black.y), kBlack) << c.w;
    EXPECT_EQ(pixel(dual().bitmap(), c.red.x, c.red.y), kRed) << c.w;
  }
  // The show moves on: the second display follows.
  ASSERT_EQ(KwpSlideShow::play(doc(), kKwpShowNext, 0), kKwpShowChange);
  ASSERT_EQ(dual().renderPage(doc()), 1);
  EXPECT_EQ(pixel(dual().bitmap(), 480, 500), kWhite);
  // Sizes the engine does not draw leave the dual view off.
  for (int32_t bad : {0, -1, KwpDualView::kMaxSide + 1}) {
    EXPECT_FALSE(dual().begin(doc(), bad, 100)) << bad;
    EXPECT_FALSE(dual().on());
  }
  KwpSlideShow::end(doc());
  EXPECT_EQ(dual().renderPage(doc()), 0) << "no show, nothing to draw";
}

TEST_F(SlideDualView, StrokesOnTheFirstDisplayAreMirrored) {
  ASSERT_EQ(KwpSlideShow::start(doc(), 2), 1);
  ASSERT_TRUE(dual().begin(doc(), 1920, 1080));
  // The first display shows the slide at half the second display's zoom,
  // at the same resolution.
  doc()->m_view.resX = doc()->m_view.resY = 96;
  doc()->m_view.zoom = 7500;
  const KrPoint mapped = dual().mapPoint(doc(), KrPoint(10, 20), KrPoint(0, 0));
  EXPECT_EQ(mapped.x, 20 + 240);
  EXPECT_EQ(mapped.y, 40);
  EXPECT_EQ(dual().mapPoint(doc(), KrPoint(10, 20), KrPoint(5, 0)).x, 30 + 240);
  // A first display of twice the resolution has twice the pixels a twip.
  doc()->m_view.resX = 192;
  EXPECT_EQ(dual().mapPoint(doc(), KrPoint(10, 20), KrPoint(0, 0)).x, 10 + 240);
  doc()->m_view.resX = 96;

  doc()->m_pen.colour = 0x00FF0000;  // blue
  doc()->m_pen.width = 45;
  const int32_t xs[] = {100, 300, 300}, ys[] = {100, 100, 300};
  // One point: the display is backed up, then the point drawn.
  ASSERT_EQ(dual().mirrorStroke(doc(), xs, ys, 1, false, KrPoint(0, 0)), 1);
  // The stroke goes on: drawn whole over the backup.
  ASSERT_EQ(dual().mirrorStroke(doc(), xs, ys, 3, false, KrPoint(0, 0)), 1);
  const KrPoint mid = dual().mapPoint(doc(), KrPoint(200, 100), KrPoint(0, 0));
  const KrPoint down = dual().mapPoint(doc(), KrPoint(300, 200), KrPoint(0, 0));
  EXPECT_EQ(pixel(dual().bitmap(), mid.x, mid.y), kBlue);
  EXPECT_EQ(pixel(dual().bitmap(), down.x, down.y), kBlue);
  // A dot starts a new stroke over what is drawn: the line stays.
  const int32_t dx[] = {600}, dy[] = {400};
  ASSERT_EQ(dual().mirrorStroke(doc(), dx, dy, 1, true, KrPoint(0, 0)), 1);
  const KrPoint dot = dual().mapPoint(doc(), KrPoint(600, 400), KrPoint(0, 0));
  EXPECT_EQ(pixel(dual().bitmap(), dot.x, dot.y), kBlue);
  EXPECT_EQ(pixel(dual().bitmap(), mid.x, mid.y), kBlue);
  EXPECT_EQ(dual().mirrorStroke(doc(), dx, dy, 0, false, KrPoint(0, 0)), 0);
  dual().end();
  EXPECT_EQ(dual().mirrorStroke(doc(), dx, dy, 1, false, KrPoint(0, 0)), 0) << "off";
  KwpSlideShow::end(doc());
}

// A stroke that leaves the slide on the first display leaves it on the
// second too: the ink is clipped to the slide, the black round it stays.
TEST_F(SlideDualView, MirroredInkStaysOnTheSlide) {
  ASSERT_EQ(KwpSlideShow::start(doc(), 2), 1);
  ASSERT_TRUE(dual().begin(doc(), 1920, 1080));
  doc()->m_view.resX = doc()->m_view.resY = 96;
  doc()->m_view.zoom = 7500;
  doc()->m_pen.colour = 0x00FF0000;  // blue
  doc()->m_pen.width = 45;
  // From the slide's left part out past its left edge (x 240 on the second
  // display), and a dot beyond it.
  const int32_t xs[] = {50, -100}, ys[] = {100, 100};
  ASSERT_EQ(dual().mirrorStroke(doc(), xs, ys, 1, false, KrPoint(0, 0)), 1);
  ASSERT_EQ(dual().mirrorStroke(doc(), xs, ys, 2, false, KrPoint(0, 0)), 1);
  const KrPoint on = dual().mapPoint(doc(), KrPoint(20, 100), KrPoint(0, 0));
  const KrPoint off = dual().mapPoint(doc(), KrPoint(-60, 100), KrPoint(0, 0));
  ASSERT_GT(on.x, 240);
  ASSERT_LT(off.x, 240);
  EXPECT_EQ(pixel(dual().bitmap(), on.x, on.y), kBlue);
  EXPECT_EQ(pixel(dual().bitmap(), off.x, off.y), kBlack) << "ink in the margin";
  const int32_t dx[] = {-90}, dy[] = {300};
  ASSERT_EQ(dual().mirrorStroke(doc(), dx, dy, 1, true, KrPoint(0, 0)), 1);
  const KrPoint dot = dual().mapPoint(doc(), KrPoint(-90, 300), KrPoint(0, 0));
  EXPECT_EQ(pixel(dual().bitmap(), dot.x, dot.y), kBlack) << "a dot in the margin";
  KwpSlideShow::end(doc());
}

// A mirrored stroke and dot take the pen's alpha, a highlighter's half, as
// the first display draws them: blended with the slide below unless opaque.
TEST_F(SlideDualView, MirroredStrokesTakeThePensAlpha) {
  struct Case {
    int32_t mode;
    int32_t alpha;
    bool opaque;
  };
  for (const Case& c : {Case{0, 255, true}, Case{4, 255, false}, Case{0, 64, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " alpha " << c.alpha);
    ASSERT_EQ(KwpSlideShow::start(doc(), 2), 1);  // the white slide
    ASSERT_TRUE(dual().begin(doc(), 1920, 1080));
    doc()->m_view.resX = doc()->m_view.resY = 96;
    doc()->m_view.zoom = 7500;
    doc()->m_pen.colour = 0x00FF0000;  // blue
    doc()->m_pen.width = 45;
    doc()->m_pen.mode = c.mode;
    doc()->m_pen.alpha = c.alpha;
    const int32_t xs[] = {100, 300}, ys[] = {100, 100};
    ASSERT_EQ(dual().mirrorStroke(doc(), xs, ys, 2, false, KrPoint(0, 0)), 1);
    const KrPoint mid = dual().mapPoint(doc(), KrPoint(200, 100), KrPoint(0, 0));
    const int32_t dx[] = {600}, dy[] = {400};
    ASSERT_EQ(dual().mirrorStroke(doc(), dx, dy, 1, true, KrPoint(0, 0)), 1);
    const KrPoint dot = dual().mapPoint(doc(), KrPoint(600, 400), KrPoint(0, 0));
    for (const KrPoint& at : {mid, dot}) {
      const uint16_t v = pixel(dual().bitmap(), at.x, at.y);
      if (c.opaque) {
        EXPECT_EQ(v, kBlue);
      } else {
        EXPECT_NE(v, kBlue) << "blended with the slide";
        EXPECT_NE(v, kWhite) << "but drawn";
      }
    }
    dual().end();
    KwpSlideShow::end(doc());
  }
  doc()->m_pen.mode = 0;
  doc()->m_pen.alpha = 255;
}

}  // namespace
