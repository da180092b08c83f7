// Frames the pointer makes and places: lines, boxes and ellipses from two
// points (a tap in a presentation is a one-inch box, small boxes grow to
// 50 twips), the drawing gesture that makes them as one undo step, and a
// pasted frame cascading off the frames it would cover.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/frames/KwpRectShape.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewerScroll.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpView.h"

namespace {

class KwpViewDrawnShapesTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
  }
  KwpFrame* frame(int32_t id, const KrRect& r) {
    KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
    f->setId(id, 0);
    f->m_rect = r;
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  KwpPage* page = nullptr;
};

// Three pastes over the frame they were copied from step 255, 510 and 765
// twips away.
TEST_F(KwpViewDrawnShapesTest, PastesCascadeOffTheFramesTheyCover) {
  frame(1, KrRect(1000, 1000, 2000, 1500));
  for (int32_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    KwpFrame* pasted = frame(10 + k, KrRect(1000, 1000, 2000, 1500));
    doc()->m_view.placePastedFrame(pasted);
    EXPECT_EQ(pasted->m_rect, KrRect(1000 + 255 * k, 1000 + 255 * k, 2000 + 255 * k, 1500 + 255 * k));
  }
  // A centre in common covers too: this one meets the centres of the
  // original and of each paste in turn, four steps.
  KwpFrame* centred = frame(20, KrRect(1100, 1100, 1900, 1400));
  doc()->m_view.placePastedFrame(centred);
  EXPECT_EQ(centred->m_rect, KrRect(2120, 2120, 2920, 2420));
  // A frame on a free spot stays.
  KwpFrame* apart = frame(21, KrRect(6000, 6000, 6500, 6500));
  doc()->m_view.placePastedFrame(apart);
  EXPECT_EQ(apart->m_rect, KrRect(6000, 6000, 6500, 6500));
}

TEST_F(KwpViewDrawnShapesTest, APasteNearTheCornerIsPushedBackOntoThePage) {
  const int32_t w = page->getWidth(), h = page->getHeight();
  frame(1, KrRect(w - 1000, h - 600, w - 100, h - 100));
  KwpFrame* pasted = frame(2, KrRect(w - 1000, h - 600, w - 100, h - 100));
  doc()->m_view.placePastedFrame(pasted);
  EXPECT_EQ(pasted->m_rect, KrRect(w - 900, h - 500, w, h));
}

// The creators from two document points: frame type, rectangle, and the
// line's ends local to its frame.
TEST_F(KwpViewDrawnShapesTest, ShapesFromTwoPoints) {
  enum Tool { kLine, kBox, kBoxAnySize, kEllipse, kKindBox };
  struct Case {
    const char* name;
    Tool tool;
    int32_t docType;
    KrPoint a, b;
    uint8_t type;
    KrRect rect;
  };
  const Case cases[] = {
      {"box dragged up and left", kBox, 1, {3000, 2000}, {1000, 1500}, kKwpFrameRect, {1000, 1500, 3000, 2000}},
      {"small box grows", kBox, 1, {1000, 1000}, {1001, 1001}, kKwpFrameRect, {1000, 1000, 1050, 1050}},
      {"box without the minimum", kBoxAnySize, 1, {1000, 1000}, {1010, 1200}, kKwpFrameRect, {1000, 1000, 1010, 1200}},
      {"tap in a presentation", kBox, 3, {500, 600}, {500, 600}, kKwpFrameRect, {500, 600, 1940, 2040}},
      {"ellipse", kEllipse, 1, {1200, 800}, {2200, 1800}, kKwpFrameEllipse, {1200, 800, 2200, 1800}},
      {"flat ellipse grows", kEllipse, 1, {1200, 800}, {2200, 820}, kKwpFrameEllipse, {1200, 800, 2200, 850}},
      {"line down and left", kLine, 1, {3000, 1000}, {1000, 2000}, kKwpFrameLine, {1000, 1000, 3000, 2000}},
      {"line tap in a presentation", kLine, 3, {700, 700}, {700, 700}, kKwpFrameLine, {700, 700, 2140, 2140}},
      {"box of the tools' shape kind", kKindBox, 1, {2000, 900}, {1000, 2900}, kKwpFrameRect, {1000, 900, 2000, 2900}},
      {"thin box of the shape kind grows", kKindBox, 1, {1000, 1000}, {1010, 1200}, kKwpFrameRect,
       {1000, 1000, 1050, 1200}},
  };
  doc()->m_view.currentShapeKind = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc()->m_nDocType = c.docType;
    const KrPoint pts[2] = {c.a, c.b};
    KwpView& v = doc()->m_view;
    std::unique_ptr<KwpFrame> f(c.tool == kLine      ? v.createLine(page, pts, 2)
                                : c.tool == kEllipse ? v.createShape7(page, pts, 2)
                                : c.tool == kKindBox ? v.createKindShape(page, pts, 2)
                                                     : v.createBoxShape(page, pts, 2, c.tool == kBox));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nType, c.type);
    EXPECT_EQ(f->m_rect, c.rect);
    EXPECT_EQ(f->getPage(), page);
    ASSERT_NE(KrDrawShape::ofFrame(f.get()), nullptr);
    if (c.type == kKwpFrameRect) {
      // Only the kind box keeps the tools' shape kind.
      auto* box = dynamic_cast<KwpRectShape*>(KrDrawShape::ofFrame(f.get()));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->m_nShapeKind, c.tool == kKindBox ? 12 : 0);
    }
    if (c.tool == kLine) {
      auto* line = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(f.get()));
      ASSERT_NE(line, nullptr);
      // The ends keep the drawn direction.
      const KrPoint end = c.a.x == c.b.x ? KrPoint(c.b.x + 1440, c.b.y + 1440) : c.b;
      EXPECT_EQ(line->m_start.x, c.a.x - c.rect.left);
      EXPECT_EQ(line->m_start.y, c.a.y - c.rect.top);
      EXPECT_EQ(line->m_end.x, end.x - c.rect.left);
      EXPECT_EQ(line->m_end.y, end.y - c.rect.top);
    }
  }
  // Nothing without a page or two points.
  const KrPoint one[1] = {{10, 10}};
  EXPECT_EQ(doc()->m_view.createBoxShape(nullptr, one, 1, true), nullptr);
  EXPECT_EQ(doc()->m_view.createBoxShape(page, one, 1, true), nullptr);
  EXPECT_EQ(doc()->m_view.createLine(page, nullptr, 2), nullptr);
  EXPECT_EQ(doc()->m_view.createKindShape(nullptr, one, 1), nullptr);
  EXPECT_EQ(doc()->m_view.createKindShape(page, one, 1), nullptr);
}

// A drag with a drawing tool makes one frame on the page, selected, as one
// undo step; undo leaves the page's frames as they were.
TEST_F(KwpViewDrawnShapesTest, DrawingToolsMakeOneUndoStepEach) {
  KwpView& v = doc()->m_view;
  v.setResolution(96, 96);
  v.zoom = 10000;  // 15 twips a pixel
  KwpViewEnv::current() = KwpViewEnv();
  frame(1, KrRect(6000, 6000, 7000, 7000));
  struct Case {
    int32_t mode;
    uint8_t type;
  };
  const Case cases[] = {{6, kKwpFrameRect}, {7, kKwpFrameEllipse}, {4, kKwpFrameLine}};
  KwpViewerScroll scroll;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const int32_t before = doc()->m_floatFrames.getCount();
    v.pointerMode = c.mode;
    KrRect want(150, 200, 250, 260);
    v.onPointerDown(&scroll, nullptr, 0, 0, want.right, want.top, 0, 0, 255);
    v.onPointerMove(&scroll, nullptr, 0, 200, 230, 0, 255);
    v.onPointerUp(&scroll, nullptr, 0, want.left, want.bottom, 0, 255);
    ASSERT_EQ(doc()->m_floatFrames.getCount(), before + 1);
    KwpFrame* f = doc()->m_floatFrames.last();
    EXPECT_EQ(f->m_nType, c.type);
    EXPECT_EQ(f->getPage(), page);
    EXPECT_EQ(doc()->m_selFrames.firstItem(), f);
    KrRect screen = f->m_rect;
    v.docToScreenRect(page, &screen);
    EXPECT_NEAR(screen.left, want.left, 1);
    EXPECT_NEAR(screen.top, want.top, 1);
    EXPECT_NEAR(screen.right, want.right, 1);
    EXPECT_NEAR(screen.bottom, want.bottom, 1);
    EXPECT_EQ(v.pointerMode, 0);
    EXPECT_EQ(v.pointerState, 0);
  }
  for (int k = 0; k < 3; ++k) ASSERT_NE(doc()->m_undo.undo(doc(), &v), 0);
  ASSERT_EQ(doc()->m_floatFrames.getCount(), 1);
  EXPECT_EQ(doc()->m_floatFrames.first()->m_rect, KrRect(6000, 6000, 7000, 7000));
  EXPECT_EQ(doc()->m_selFrames.getCount(), 0);
  // A box dragged far past the page's corner stops at the corner.
  v.pointerMode = 6;
  v.onPointerDown(&scroll, nullptr, 0, 0, 150, 150, 0, 0, 255);
  v.onPointerUp(&scroll, nullptr, 0, 65535, 65535, 0, 255);
  ASSERT_EQ(doc()->m_floatFrames.getCount(), 2);
  KwpFrame* big = doc()->m_floatFrames.last();
  EXPECT_EQ(big->m_rect.right, page->getWidth());
  EXPECT_EQ(big->m_rect.bottom, page->getHeight());
  ASSERT_NE(doc()->m_undo.undo(doc(), &v), 0);
  // A line tool released where it was pressed makes nothing.
  v.pointerMode = 4;
  v.onPointerDown(&scroll, nullptr, 0, 0, 150, 150, 0, 0, 255);
  v.onPointerUp(&scroll, nullptr, 0, 150, 150, 0, 255);
  EXPECT_EQ(doc()->m_floatFrames.getCount(), 1);
  EXPECT_EQ(v.pointerMode, 0);
  KwpViewEnv::current() = KwpViewEnv();
}

// Pen presets come in groups of six of one colour; outside 1 to 66 none.
// The end of a drawing tool's shape: out of the CorvaPen draw mode it is an
// undo step and, as the layout left it where it was drawn, the view has
// nothing more to draw (18); in that mode it is no undo step and the
// pending redraw is dropped.
TEST_F(KwpViewDrawnShapesTest, TheCorvaPenDrawModeTakesNoUndoStep) {
  KwpView& v = doc()->m_view;
  v.setResolution(96, 96);
  v.zoom = 10000;
  KwpViewEnv::current() = KwpViewEnv();
  struct Case {
    int32_t penDrawMode, mode;
    bool undo;
    int32_t redraw;
  };
  const Case cases[] = {{0, 6, true, 18}, {0, 4, true, 18}, {1, 6, false, 1}, {1, 4, false, 1}};
  KwpViewerScroll scroll;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pen draw mode " << c.penDrawMode << ", tool " << c.mode);
    doc()->m_undo.resetUndoData();
    doc()->m_nPenDrawMode = c.penDrawMode;
    const int32_t before = doc()->m_floatFrames.getCount();
    v.pointerMode = c.mode;
    v.onPointerDown(&scroll, nullptr, 0, 0, 150, 200, 0, 0, 255);
    v.onPointerMove(&scroll, nullptr, 0, 200, 230, 0, 255);
    v.redrawPending = 1;
    v.onPointerUp(&scroll, nullptr, 0, 250, 260, 0, 255);
    ASSERT_EQ(doc()->m_floatFrames.getCount(), before + 1);
    EXPECT_EQ(doc()->m_undo.canUndo(), c.undo);
    EXPECT_EQ(v.redrawKind, c.redraw);
    if (c.penDrawMode != 0) EXPECT_EQ(v.redrawPending, 0);
  }
  doc()->m_nPenDrawMode = 0;
  KwpViewEnv::current() = KwpViewEnv();
}

TEST(KwpViewPenPresets, ColoursByIndex) {
  const struct {
    int32_t index;
    uint32_t colour;
  } cases[] = {{0, 0},          {1, 0x4D50C0},  {6, 0x4D50C0},  {7, 0x0005DC}, {12, 0x0005DC},
               {13, 0x0073D4},  {36, 0x009368}, {37, 0xB6A157}, {60, 0xA26480}, {61, 0x6E6E6E},
               {66, 0x6E6E6E},  {67, 0},        {-1, 0},        {INT32_MAX, 0}};
  for (const auto& c : cases) EXPECT_EQ(KwpView::penColorFromIndex(c.index), c.colour) << c.index;
}

// Each rubber-band step erases the band drawn before it: any number of
// steps leave exactly the last band on the screen; the first step draws
// without erasing.
TEST_F(KwpViewDrawnShapesTest, RubberBandsLeaveOnlyTheLastBand) {
  constexpr int32_t kW = 200, kH = 150;
  struct Screen {
    KrDib dib;
    std::unique_ptr<KrPainter> painter{new KrPainter()};
    Screen() {
      dib.create(kW, kH, 16);
      dib.fill(0xFFFFFF, 255);
      painter->begin(&dib);
    }
    ~Screen() {
      painter.reset();
      dib.release();
    }
    bool operator==(const Screen& o) const {
      return std::memcmp(dib.bits(), o.dib.bits(), static_cast<size_t>(dib.bytesPerLine(32)) * kH) == 0;
    }
  };
  KwpView& v = doc()->m_view;
  for (const bool box : {true, false}) {
    SCOPED_TRACE(box ? "box" : "line");
    // The band's steps: the current points of the pointer, and the one
    // that stays.
    auto run = [&](Screen& s, std::initializer_list<KrPoint> steps) {
      KwpPointerState rec;
      rec.points.push_back(KrPoint(20, 30));
      v.bandDrawn = 0;
      for (const KrPoint& p : steps) {
        rec.currentPoint = p;
        ASSERT_EQ(box ? v.rubberBandRect(s.painter.get(), &rec) : v.rubberBandLine(s.painter.get(), &rec), 1);
      }
      EXPECT_EQ(v.redrawKind, 18);
      if (box) {
        ASSERT_EQ(rec.points.size(), 2u);
        EXPECT_EQ(rec.points[1].x, steps.end()[-1].x);
      }
    };
    Screen blank, once, walked, other;
    run(once, {{150, 120}});
    run(walked, {{60, 50}, {180, 90}, {150, 120}});
    run(other, {{180, 90}});
    EXPECT_FALSE(once == blank) << "the band shows";
    EXPECT_FALSE(other == once);
    EXPECT_TRUE(walked == once) << "only the last band stays";
  }
  // No painter or no press: nothing.
  KwpPointerState empty;
  EXPECT_EQ(v.rubberBandRect(nullptr, &empty), 0);
}

}  // namespace
