// Resize geometry of rotated objects: sizes measured along the object's own
// axes, flips through the anchor, the rectangle kept around its fixed point,
// minimum sizes, the page limit and the aspect-keeping corner drag.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "common/geometry/KrGeometry.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

// The point of a rectangle an anchor code names, after turning the
// rectangle about its centre.
KrPoint turnedAnchor(const KrRect& r, int32_t angle, int32_t code) {
  KrPoint p[4];
  const KrPoint c = r.center();
  RotateRectCorners(angle, c.x, c.y, r.left, r.top, r.right, r.bottom, p);
  auto mid = [](const KrPoint& a, const KrPoint& b) {
    return KrPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
  };
  switch (code) {
    case 2: return mid(p[0], p[2]);
    case 3: return mid(p[1], p[3]);
    case 4: return mid(p[0], p[1]);
    case 5: return mid(p[2], p[3]);
    case 6: return p[0];
    case 7: return p[1];
    case 8: return p[3];
    case 9: return p[2];
    default: return mid(p[0], p[3]);
  }
}

class KwpViewResizeTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    view()->setResolution(96, 96);
    view()->zoom = 10000;
    view()->setSurfaceSize(800, 600);
    view()->layoutFlags = 0;
    KwpPageArray* set = doc()->getPageSet();
    while (set->getCount() < 1) set->insertAt(set->getCount(), new KwpPage(set));
    set->getAt(1)->getSize()->width = 12240;
    set->getAt(1)->getSize()->height = 15840;
    set->renumber(1);
  }
  void TearDown() override {
    for (KwpFrame* f : m_frames) delete f;
    KwpDocTestBase::TearDown();
  }
  KwpView* view() { return &doc()->m_view; }
  KwpPage* page() { return doc()->getPageSet()->getAt(1); }

  KwpFrame* frame(uint8_t type, const KrRect& rect, int32_t angle) {
    KwpFrame* f = new KwpFrame();
    f->m_nType = type;
    f->m_rect = rect;
    f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
    f->setRotation(angle);
    f->m_pPage = page();
    m_frames.push_back(f);
    return f;
  }

 private:
  std::vector<KwpFrame*> m_frames;
};

TEST_F(KwpViewResizeTest, OppositeHandles) {
  const int32_t pairs[][2] = {{2, 3}, {3, 2}, {4, 5}, {5, 4}, {6, 8}, {7, 9}, {8, 6}, {9, 7},
                              {10, 255}, {11, 255}, {0, 255}, {-1, 255}};
  for (const auto& p : pairs) EXPECT_EQ(KwpView::oppositeHandle(p[0]), p[1]) << p[0];
}

TEST_F(KwpViewResizeTest, SizeFromHandlePointAlongTheObjectsAxes) {
  const KrRect r(1000, 1000, 3000, 2000);  // centre (2000, 1500)
  struct Case {
    int32_t angle, anchor, saved, px, py, w, h;
    bool flipX, flipY;
  } cases[] = {
      // Unrotated, top-left fixed: the offset from the corner.
      {0, 6, 255, 1100, 1050, 100, 50, false, false},
      // Bottom-right fixed, pointer beyond it: mirrored on both axes.
      {0, 8, 255, 3200, 2100, -200, -100, true, true},
      // Left middle fixed: only the width follows; a pointer left of the
      // left edge mirrors it.
      {0, 2, 255, 3500, 9999, 2500, 1000, false, false},
      {0, 2, 255, 400, 1500, -600, 1000, true, false},
      {0, 3, 255, 3600, 1500, -600, 1000, true, false},
      {0, 4, 255, 0, 2600, 2000, 1600, false, false},
      {0, 5, 255, 0, 700, 2000, 1300, false, false},
      {0, 5, 255, 0, 2300, 2000, -300, false, true},
      // Centre mode: twice the distance from the centre, along the saved axis.
      {0, 11, 2, 2400, 1500, 800, 1000, false, false},
      {0, 11, 4, 2000, 1800, 2000, 600, false, false},
      {0, 11, 5, 2000, 1800, 2000, -600, false, true},
      {0, 11, 6, 2300, 1700, 600, 400, false, false},
      // The rotation handle and unknown codes leave the caller's size.
      {0, 10, 255, 5000, 5000, -7, -7, false, false},
      {0, 1, 255, 5000, 5000, -7, -7, false, false},
  };
  for (const Case& c : cases) {
    view()->savedAnchorCode = static_cast<uint8_t>(c.saved);
    int32_t w = -7, h = -7;
    view()->sizeFromHandlePoint(r, c.angle, c.anchor, c.px, c.py, &w, &h);
    EXPECT_EQ(w, c.w) << "anchor " << c.anchor << " at " << c.px << "," << c.py;
    EXPECT_EQ(h, c.h) << "anchor " << c.anchor << " at " << c.px << "," << c.py;
    bool fx = true, fy = true;
    view()->resizeFlips(r, c.angle, c.anchor, c.px, c.py, &fx, &fy);
    EXPECT_EQ(fx, c.flipX) << c.anchor;
    EXPECT_EQ(fy, c.flipY) << c.anchor;
  }
}

TEST_F(KwpViewResizeTest, RotatedObjectsMeasureAlongTheirOwnAxes) {
  const KrRect r(1000, 1000, 3000, 2000);
  // Turned by 90 degrees the object's x axis runs along the screen's y
  // axis: a pointer moved straight along it from the fixed left middle
  // grows the width, and moved the other way mirrors it.
  const KrPoint a = turnedAnchor(r, 90, 2);
  const KrPoint right = turnedAnchor(r, 90, 3);
  const int32_t dir = right.y > a.y ? 1 : -1;
  ASSERT_EQ(right.x, a.x);
  int32_t w = 0, h = 0;
  view()->sizeFromHandlePoint(r, 90, 2, a.x, a.y + dir * 3000, &w, &h);
  EXPECT_EQ(w, 3000);
  EXPECT_EQ(h, 1000);
  view()->sizeFromHandlePoint(r, 90, 2, a.x + 5000, a.y, &w, &h);
  EXPECT_EQ(w, 0);  // across the object's axis: no width
  view()->sizeFromHandlePoint(r, 90, 2, a.x, a.y - dir * 500, &w, &h);
  EXPECT_EQ(w, -500);
}

TEST_F(KwpViewResizeTest, AnchoredRectangleKeepsTheFixedPointOnScreen) {
  const KrRect r(1000, 1000, 3000, 2000);
  // Unrotated: exact rectangles.
  EXPECT_EQ(KwpView::rectForAnchoredSize(r, 0, 6, 100, 50), KrRect(1000, 1000, 1100, 1050));
  EXPECT_EQ(KwpView::rectForAnchoredSize(r, 0, 8, 100, 50), KrRect(2900, 1950, 3000, 2000));
  EXPECT_EQ(KwpView::rectForAnchoredSize(r, 0, 11, 1000, 500), KrRect(1500, 1250, 2500, 1750));
  // A negative size reverses the rectangle beyond the anchor.
  EXPECT_EQ(KwpView::rectForAnchoredSize(r, 0, 6, -100, 50), KrRect(1000, 1000, 900, 1050));
  // Every angle and anchor: the new rectangle's turned anchor point lands
  // where the old one's was (rounding of the turns aside), at the size asked.
  for (int32_t angle : {0, 30, 45, 90, 135, 200, 271, 359}) {
    for (int32_t code = 2; code <= 11; ++code) {
      if (code == 10) continue;
      const KrRect n = KwpView::rectForAnchoredSize(r, angle, code, 1500, 700);
      const KrPoint was = turnedAnchor(r, angle, code);
      const KrPoint now = turnedAnchor(n, angle, code);
      EXPECT_LE(std::abs(now.x - was.x), 2) << angle << " " << code;
      EXPECT_LE(std::abs(now.y - was.y), 2) << angle << " " << code;
      EXPECT_LE(std::abs(n.right - n.left - 1500), 2) << angle << " " << code;
      EXPECT_LE(std::abs(n.bottom - n.top - 700), 2) << angle << " " << code;
    }
  }
}

TEST_F(KwpViewResizeTest, ResizeStepKeepsMinimumsAndNeverReachesZero) {
  // No handle reach: no minimum, yet neither side reaches 0.
  view()->handleReachX = 0;
  KwpFrame* f = frame(kKwpFrameTextBox, KrRect(1000, 1000, 3000, 2000), 0);
  KrPoint p(3000, 2000);  // onto the fixed corner
  KrRect out = view()->resizeRectFromPoint(f, &p, 8);

  EXPECT_EQ(std::abs(out.right - out.left), 1);
  EXPECT_EQ(std::abs(out.bottom - out.top), 1);
  // With the handle reach (26 pixels, 390 twips at 96 dpi and 100 %) a
  // wide frame keeps a height of 390 and the width that ratio asks for.
  view()->handleReachX = 26;
  p = KrPoint(3000, 1010);
  out = view()->resizeRectFromPoint(f, &p, 6);
  EXPECT_EQ(out, KrRect(1000, 1000, 3000, 1390));
  // The point receives the new bottom-right corner.
  EXPECT_EQ(p.x, 3000);
  EXPECT_EQ(p.y, 1390);
}

TEST_F(KwpViewResizeTest, TablesNeverMirror) {
  KwpFrame* t = frame(15, KrRect(1000, 1000, 3000, 2000), 0);
  KrPoint p(500, 500);  // through the anchor at (1000, 1000)
  EXPECT_EQ(view()->resizeRectFromPoint(t, &p, 6), KrRect(1000, 1000, 3000, 2000));
}

TEST_F(KwpViewResizeTest, PageLimitStopsGrowingDragsOnlyAtTenUnitSteps) {
  // Grabbing the top middle (bottom fixed) and dragging above the page: the
  // height stops at the last step that keeps the top on the page.
  KwpFrame* f = frame(kKwpFrameTextBox, KrRect(1000, 200, 3000, 1200), 0);
  EXPECT_TRUE(view()->resizeLeavesPage(page(), f->m_rect, 0, 5, 2000, 4200));
  EXPECT_FALSE(view()->resizeLeavesPage(page(), f->m_rect, 0, 5, 2000, 1200));
  // The top fixed: a frame already over the left edge growing downwards
  // does not count, its left side does not move; the bottom past the page does.
  const KrRect left(-500, 200, 1500, 1200);
  EXPECT_FALSE(view()->resizeLeavesPage(page(), left, 0, 4, 2000, 1500));
  EXPECT_TRUE(view()->resizeLeavesPage(page(), left, 0, 4, 2000, 15700));
  KrPoint p(2000, -3000);
  const KrRect out = view()->resizeRectFromPoint(f, &p, 5);
  EXPECT_EQ(out.bottom, 1200);
  EXPECT_EQ(out.left, 1000);
  EXPECT_EQ(out.right, 3000);
  EXPECT_GE(out.top, 0);
  EXPECT_LT(out.top, 30);
  // A frame already over the edge shrinking: never limited.
  KwpFrame* over = frame(kKwpFrameTextBox, KrRect(1000, -500, 3000, 1200), 0);
  p = KrPoint(2000, 0);
  EXPECT_EQ(view()->resizeRectFromPoint(over, &p, 5), KrRect(1000, 0, 3000, 1200));
  // Largest size: a corner drag keeps the requested ratio in 10-unit steps.
  int32_t w = 0, h = 0;
  view()->largestSizeOnPage(page(), KrRect(10000, 1000, 11000, 2000), 0, 6, 4000, 2000, &w, &h);
  EXPECT_EQ(w, 2240);  // the right edge at 12,240
  EXPECT_EQ(h, 1120);
}

TEST_F(KwpViewResizeTest, HostilePointsAndSizesStayBounded) {
  KwpFrame* f = frame(kKwpFrameTextBox, KrRect(1000, 1000, 3000, 2000), 45);
  const KrPoint points[] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN},
                            {2000, 1500}};
  for (const KrPoint& start : points) {
    for (int32_t code = 0; code <= 12; ++code) {
      KrPoint p = start;
      const KrRect r = view()->resizeRectFromPoint(f, &p, code);
      EXPECT_GE(r.left, -(1 << 29));
      EXPECT_LE(r.right, 1 << 29);
      KrPoint q = start;
      view()->keepAspectPoint(code, page(), f, &q);
    }
  }
  int32_t w = 0, h = 0;
  view()->largestSizeOnPage(page(), KrRect(0, 0, 0, 0), 0, 6, INT32_MAX, INT32_MIN, &w, &h);
  EXPECT_EQ(view()->scaledFrameRect(nullptr, 2.0f, 2.0f), KrRect(0, 0, 0, 0));
}

TEST_F(KwpViewResizeTest, CornerDragKeepsTheAspectRatio) {
  // A picture 2,000 by 1,000 twips dragged by its bottom-right corner, the
  // pointer moving only down: the point moves right too, keeping 2 : 1.
  KwpFrame* f = frame(kKwpFramePicture, KrRect(1440, 1440, 3440, 2440), 0);
  KrRect s = f->m_rect;
  view()->docToScreenRect(page(), &s);
  KrPoint p(s.right, s.bottom + 40);
  view()->keepAspectPoint(6, page(), f, &p);
  const int32_t w = p.x - s.left, h = p.y - s.top;
  ASSERT_GT(h, 0);
  EXPECT_NEAR(static_cast<double>(w) / h, 2.0, 0.05);
  EXPECT_GT(p.x, s.right);
  // An edge handle keeps the other dimension.
  KrPoint e(s.right + 30, s.bottom + 50);
  view()->keepAspectPoint(2, page(), f, &e);
  EXPECT_EQ(e.x, s.right + 30);
  EXPECT_EQ(e.y, (s.top + s.bottom) / 2);
  // Limited to the page: a far corner drag stops at the page's right edge.
  KrRect pageRect(0, 0, page()->getWidth(), page()->getHeight());
  view()->docToScreenRect(page(), &pageRect);
  KrPoint far(s.left + 1000, s.top + 10);
  view()->keepAspectPoint(6, page(), f, &far);
  EXPECT_LE(std::abs(far.x - pageRect.right), 1);
  EXPECT_LE(std::abs((far.y - s.top) * 2 - (far.x - s.left)), 2);
}

TEST_F(KwpViewResizeTest, ScaledFrameRectScalesAboutTheEnvironmentsAnchor) {
  KwpFrame* f = frame(kKwpFrameTextBox, KrRect(1000, 1000, 2999, 1999), 0);
  KwpViewEnv::current().anchorCode = 6;
  // Inclusive sizes: 2,000 x 1,000 scaled gives (0, 0, 4000, 500), whose
  // inclusive size 4,001 x 501 is placed at the fixed top-left corner.
  EXPECT_EQ(view()->scaledFrameRect(f, 2.0f, 0.5f), KrRect(1000, 1000, 5001, 1501));
  KwpViewEnv::current().anchorCode = 8;
  // Mirrored through the fixed bottom-right corner, then normalised.
  EXPECT_EQ(view()->scaledFrameRect(f, -1.0f, 1.0f), KrRect(2999, 998, 5000, 1999));
  KwpViewEnv::current().anchorCode = 255;
}

}  // namespace
