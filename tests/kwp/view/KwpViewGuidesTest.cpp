// Drawing aids of object drags that look at other objects: guide lines
// where the moving selection lines up with another object or the page,
// and moves and resizes snapped to nearby lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

class KwpViewGuidesTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    view()->setResolution(96, 96);
    view()->zoom = 10000;  // 15 twips a pixel
    view()->currentPage = 1;
    KwpViewEnv::current() = KwpViewEnv();
    view()->setOption(21, 1);
    view()->setOption(22, 1);
    view()->setOption(23, 1);
    pageRect = KrRect(0, 0, page->getWidth(), page->getHeight());
    view()->docToScreenRect(page, &pageRect);
  }
  void TearDown() override {
    view()->alignTargets.clear(false);
    KwpViewEnv::current() = KwpViewEnv();
    KwpDocTestBase::TearDown();
  }
  KwpView* view() { return &doc()->m_view; }

  // A floating shape whose screen rectangle is r (pixels).
  KwpFrame* shape(int32_t id, const KrRect& r) {
    KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
    f->setId(id, 0);
    KrRect d = r;
    view()->screenToDocRect(page, &d);
    f->m_rect = d;
    f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  KrRect screenOf(const KwpFrame* f) {
    KrRect r = f->m_rect;
    view()->docToScreenRect(page, &r);
    return r;
  }
  std::vector<std::vector<int32_t>> guides() {
    std::vector<std::vector<int32_t>> out;
    for (int32_t i = 0; i < view()->pendingRectCount; ++i) {
      const KwpView::KwpGuide& g = view()->pendingRects[i];
      out.push_back({g.centre, g.x1, g.y1, g.x2, g.y2});
    }
    return out;
  }

  KwpPage* page = nullptr;
  KrRect pageRect;
};

// Without other objects the page's edges and centre lines guide, widened
// to the page's full width or height.
TEST_F(KwpViewGuidesTest, AloneOnThePageTheGuidesFollowThePage) {
  const int32_t cy = (pageRect.top + pageRect.bottom) / 2;
  const KrRect moving(pageRect.left, cy - 10, pageRect.left + 40, cy + 10);
  view()->computeGuides(moving);
  const std::vector<std::vector<int32_t>> want = {
      {1, pageRect.left, cy, pageRect.right, cy},
      {0, pageRect.left, pageRect.top, pageRect.left, pageRect.bottom},
  };
  EXPECT_EQ(guides(), want);
  // Edge guides off: only the centre line stays.
  view()->setOption(22, 0);
  view()->computeGuides(moving);
  ASSERT_EQ(view()->pendingRectCount, 1);
  EXPECT_EQ(view()->pendingRects[0].centre, 1);
  // Aids off: the list is left as it was.
  view()->setOption(21, 0);
  view()->pendingRectCount = 5;
  view()->computeGuides(moving);
  EXPECT_EQ(view()->pendingRectCount, 5);
}

// Two objects with their left edges at x = 100: the guide spans the moving
// rectangle and the later of the two in the target ring.
TEST_F(KwpViewGuidesTest, AGuideSpansTheLastMatchingObject) {
  KwpFrame* moving = shape(1, KrRect(100, 400, 140, 430));
  shape(2, KrRect(100, 100, 160, 130));
  shape(3, KrRect(100, 600, 150, 700));
  shape(4, KrRect(500, 50, 520, 60));
  doc()->m_selFrames.append(moving);
  EXPECT_EQ(view()->collectGuideTargets(page), 0);
  // The selection is no target; the list walked from its end.
  ASSERT_EQ(view()->alignTargets.getCount(), 3);
  EXPECT_EQ(view()->alignTargets.firstItem()->m_nId, 4);
  EXPECT_EQ(doc()->m_selFrames.findNode(moving) != nullptr, true);
  view()->setOption(23, 0);
  const KrRect r = screenOf(moving);
  view()->computeGuides(r);
  // The ring holds 4, 3, 2 (the list from its end): frame 2 is the last
  // with its left edge on the line and decides the guide's extent, from its
  // top to the moving rectangle's bottom.
  bool found = false;
  for (const auto& g : guides()) {
    if (g[1] == r.left && g[3] == r.left) {
      found = true;
      EXPECT_EQ(g[2], 100);
      EXPECT_EQ(g[4], r.bottom);
    }
  }
  EXPECT_TRUE(found);
  doc()->m_selFrames.clear(false);
}

TEST_F(KwpViewGuidesTest, SnappingTakesTheNearestPairBelowTheTolerance) {
  struct Case {
    const char* what;
    bool resize;
    uint8_t handle;
    KrRect target;
    bool snapped;
    KrPoint shift;
    KrRect after;  // with apply
  } const cases[] = {
      // Centres 2 apart on y; on x the edges 3 apart lose to the tolerance
      // that the y pair brought down to 2.
      {"move", false, 0, KrRect(53, 12, 93, 52), true, KrPoint(0, 2), KrRect(10, 12, 50, 52)},
      {"move x only", false, 0, KrRect(53, 200, 93, 240), true, KrPoint(3, 0), KrRect(13, 10, 53, 50)},
      {"already aligned", false, 0, KrRect(70, 10, 90, 20), true, KrPoint(0, 0), KrRect(10, 10, 50, 50)},
      {"too far", false, 0, KrRect(60, 200, 90, 240), false, KrPoint(0, 0), KrRect(10, 10, 50, 50)},
      // A resize by the right handle moves the right edge only.
      {"resize right", true, 3, KrRect(53, 200, 93, 240), true, KrPoint(3, 0), KrRect(10, 10, 53, 50)},
      {"resize bottom", true, 5, KrRect(200, 53, 240, 93), true, KrPoint(0, 3), KrRect(10, 10, 50, 53)},
      {"no handle", true, 11, KrRect(53, 12, 93, 52), false, KrPoint(0, 0), KrRect(10, 10, 50, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KwpViewEnv::current().anchorCode = c.handle;
    KrRect s(10, 10, 50, 50);
    KrPoint p(0, 0);
    const bool snapped = view()->snapToTarget(page, &s, c.target.left, c.target.top, c.target.right,
                                              c.target.bottom, 5, c.resize, true, &p, true);
    EXPECT_EQ(snapped, c.snapped);
    EXPECT_EQ(p.x, c.shift.x);
    EXPECT_EQ(p.y, c.shift.y);
    EXPECT_EQ(s, c.after);
  }
  // The fallback grid of 2 mm gives tolerance 0: only exact lines count.
  KrRect s(10, 10, 50, 50);
  KrPoint p(0, 0);
  EXPECT_FALSE(view()->snapToTarget(page, &s, 51, 200, 60, 240, 0, false, true, &p, true));
}

// A move dropped 3 pixels short of another object's edge lands on it; with
// the aids off it lands where it was dropped.
TEST_F(KwpViewGuidesTest, AMoveSnapsToTheEdgeOfANearbyObject) {
  for (const bool aids : {true, false}) {
    SCOPED_TRACE(aids);
    doc()->m_floatFrames.clear();
    doc()->m_selFrames.clear(false);
    KwpFrame* a = shape(1, KrRect(100, 100, 140, 130));
    shape(2, KrRect(300, 400, 360, 460));
    view()->setOption(21, aids ? 1 : 0);
    view()->setOption(10, 1);
    view()->setOption(12, 15);  // tolerance 5 pixels
    doc()->m_selFrames.append(a);
    view()->collectGuideTargets(page);
    // Dropped with its left edge at 357, 3 short of the other's right edge.
    KwpViewEnv::current().pressPoint = KrPoint(110, 110);
    view()->commitMove(KrPoint(110 + 257, 110 + 120), false);
    const KrRect r = screenOf(a);
    EXPECT_EQ(r.left, aids ? 360 : 357);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(view()->alignTargets.getCount(), 0) << "the drag's targets are let go";
  }
  doc()->m_selFrames.clear(false);
}

}  // namespace
