// Driving the slide show over a deck built in the test: where it starts,
// build steps forward and back, hidden slides skipped, the last-slide
// answer and the end of the show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/view/KwpSlideShow.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

class SlideShow : public KwpModelTest {
 protected:
  // Slides with the given numbers of click groups (one on-click effect each).
  void deck(const std::vector<int>& clicks) {
    doc()->clear(true);
    doc()->newDocument(kKwpDocPptx, 7);
    for (size_t n = 2; n <= clicks.size(); ++n) ASSERT_EQ(doc()->insertSlidePage(static_cast<int32_t>(n)), 1);
    for (size_t n = 1; n <= clicks.size(); ++n) {
      KwpPage* p = doc()->getPageAt(static_cast<int32_t>(n));
      for (int c = 0; c < clicks[n - 1]; ++c) {
        auto* e = new KwpAnimEffect();
        e->frameId = 100 + c;
        e->category = kKwpAnimEntrance;
        p->ensureAnimTree()->add(e);
      }
    }
  }
  void hide(int32_t n, bool on) { doc()->getPageAt(n)->m_twoBytes[1] = on ? 1 : 0; }
  // "slide.step" of the show.
  std::string where() {
    const KwpSlideShowState* s = KwpSlideShow::state(doc());
    return std::to_string(s->slide) + "." + std::to_string(s->buildStep);
  }
};

TEST_F(SlideShow, StartsOnTheFirstSlideThatIsNotHidden) {
  struct Case {
    std::vector<int> hidden;
    int32_t from;
    int32_t slide;
    bool skipHidden;
  };
  const Case cases[] = {
      {{}, 0, 1, false},
      {{1, 2}, 0, 3, false},
      {{1, 2, 3, 4}, 0, 1, false},  // every slide hidden: the first
      {{}, 3, 3, false},
      {{3}, 3, 3, false},  // a slide asked for by number shows, hidden or not
      {{}, 99, 4, false},
      // Skipping hidden slides: the next one shown from there on, slide 1
      // when all from there to the end are hidden.
      {{2, 3}, 2, 4, true},
      {{3, 4}, 3, 1, true},
      {{1, 3, 4}, 3, 1, true},
      {{}, 3, 3, true},
  };
  for (const Case& c : cases) {
    deck({0, 0, 0, 0});
    for (int n : c.hidden) hide(n, true);
    ASSERT_EQ(KwpSlideShow::start(doc(), c.from, c.skipHidden), 1) << c.from;
    EXPECT_EQ(KwpSlideShow::state(doc())->slide, c.slide) << c.from;
    EXPECT_EQ(doc()->m_view.currentPage, c.slide);
    EXPECT_EQ(KwpSlideShow::start(doc(), 1), 0);  // it runs already
    EXPECT_EQ(KwpSlideShow::end(doc()), 1);
  }
}

// A show starts out of edit mode: no caret stays from the editing before
// it.
TEST_F(SlideShow, TheShowStartsOutOfEditMode) {
  deck({0, 0});
  KwpView& v = doc()->m_view;
  v.pointerMode = 1;
  ASSERT_EQ(KwpSlideShow::start(doc(), 1), 1);
  EXPECT_EQ(v.pointerMode, 0);
  EXPECT_EQ(KwpSlideShow::end(doc()), 1);
}

TEST_F(SlideShow, BuildStepsAdvanceInOrderAndStepBack) {
  deck({2, 0, 1});
  ASSERT_EQ(KwpSlideShow::start(doc(), 1), 1);
  struct Step {
    int32_t action;
    int32_t outcome;
    const char* where;
    int32_t last;
  };
  const Step steps[] = {
      {kKwpShowNext, kKwpShowBuild, "1.0", 0},
      {kKwpShowNext, kKwpShowBuild, "1.1", 0},
      {kKwpShowNext, kKwpShowChange, "2.-1", 0},
      {kKwpShowPrevious, kKwpShowChange, "1.1", 0},  // the slide before, fully built
      {kKwpShowPrevious, kKwpShowBuild, "1.0", 0},
      {kKwpShowPrevious, kKwpShowBuild, "1.-1", 0},
      {kKwpShowPrevious, kKwpShowRefused, "1.-1", 0},  // nothing before slide 1
      {kKwpShowLast, kKwpShowChange, "3.-1", 0},       // an unplayed build is left
      {kKwpShowNext, kKwpShowBuild, "3.0", 1},         // the last build of the last slide
      {kKwpShowNext, kKwpShowAtEnd, "3.0", 1},
      {kKwpShowFirst, kKwpShowChange, "1.-1", 0},
      {kKwpShowGoTo, kKwpShowChange, "2.-1", 0},
      {kKwpShowGoTo, kKwpShowRefused, "2.-1", 0},  // slide 9 (below) does not exist
  };
  for (const Step& st : steps) {
    const int32_t target = st.action == kKwpShowGoTo ? (st.outcome == kKwpShowRefused ? 9 : 2) : 0;
    EXPECT_EQ(KwpSlideShow::play(doc(), st.action, target), st.outcome) << st.where;
    EXPECT_EQ(where(), st.where);
    EXPECT_EQ(KwpSlideShow::isLast(doc(), false), st.last) << st.where;
  }
  // With the following slides ignored, only the build steps count.
  EXPECT_EQ(KwpSlideShow::isLast(doc(), true), 1);
}

TEST_F(SlideShow, HiddenSlidesAreSkippedBothWays) {
  deck({0, 0, 0, 0, 0});
  hide(2, true);
  hide(5, true);
  ASSERT_EQ(KwpSlideShow::start(doc(), 1), 1);
  EXPECT_EQ(KwpSlideShow::play(doc(), kKwpShowNext, 0), kKwpShowChange);
  EXPECT_EQ(where(), "3.-1");
  EXPECT_EQ(KwpSlideShow::play(doc(), kKwpShowNext, 0), kKwpShowChange);
  EXPECT_EQ(where(), "4.-1");
  // Only hidden slides follow: this is the last one, and next keeps it.
  EXPECT_EQ(KwpSlideShow::isLast(doc(), false), 1);
  EXPECT_EQ(KwpSlideShow::play(doc(), kKwpShowNext, 0), kKwpShowAtEnd);
  EXPECT_EQ(where(), "4.-1");
  EXPECT_EQ(KwpSlideShow::play(doc(), kKwpShowLast, 0), kKwpShowRefused);  // already there
  EXPECT_EQ(KwpSlideShow::play(doc(), kKwpShowPrevious, 0), kKwpShowChange);
  EXPECT_EQ(KwpSlideShow::play(doc(), kKwpShowPrevious, 0), kKwpShowChange);
  EXPECT_EQ(where(), "1.-1");
  EXPECT_EQ(KwpSlideShow::findVisible(doc(), 1, kKwpShowNext), 3);
  EXPECT_EQ(KwpSlideShow::findVisible(doc(), 3, kKwpShowPrevious), 1);
  EXPECT_EQ(KwpSlideShow::findVisible(doc(), 4, kKwpShowNext), 0);
}

TEST_F(SlideShow, EffectsRunUntilTheNextTickAndTheEndRestoresTheView) {
  deck({1, 0});
  KwpView& v = doc()->m_view;
  v.zoom = 1234;
  v.scrollY = 5000;
  v.currentPage = 2;
  EXPECT_EQ(KwpSlideShow::play(doc(), kKwpShowNext, 0), kKwpShowRefused);  // no show
  EXPECT_EQ(KwpSlideShow::isLast(doc(), false), 1);
  EXPECT_EQ(v.dualView, 0);
  ASSERT_EQ(KwpSlideShow::start(doc(), 1), 1);
  EXPECT_EQ(v.dualView, 1) << "the view is in station mode while the show runs";
  EXPECT_TRUE(KwpSlideShow::tick(doc()));  // the start's transition
  EXPECT_FALSE(KwpSlideShow::tick(doc()));
  EXPECT_EQ(KwpSlideShow::play(doc(), kKwpShowNext, 0), kKwpShowBuild);
  EXPECT_EQ(KwpSlideShow::play(doc(), kKwpShowStopEffect, 0), kKwpShowRefused);
  EXPECT_FALSE(KwpSlideShow::tick(doc()));  // stopped
  EXPECT_EQ(KwpSlideShow::end(doc()), 1);
  EXPECT_EQ(KwpSlideShow::end(doc()), 0);
  EXPECT_EQ(v.dualView, 0);
  EXPECT_EQ(v.zoom, 1234);
  EXPECT_EQ(v.scrollY, 5000);
  EXPECT_EQ(v.currentPage, 2);
}

// The canvas of a presentation laid out in one run of slides is one slide
// while the show runs; after the show it is the run of slides again.
TEST_F(SlideShow, TheCanvasIsOneSlideDuringTheShowOnly) {
  deck({0, 0, 0});
  KwpView& v = doc()->m_view;
  ASSERT_GT(doc()->m_nSlideW, 0);
  v.layoutFlags = 2;
  v.updateDocExtent();
  const int64_t before = v.extentHeight;
  ASSERT_GT(before, doc()->m_nSlideH) << "three slides one below the other";
  ASSERT_EQ(KwpSlideShow::start(doc(), 1), 1);
  v.updateDocExtent();
  EXPECT_EQ(v.extentHeight, doc()->m_nSlideH);
  EXPECT_EQ(KwpSlideShow::end(doc()), 1);
  EXPECT_EQ(v.extentHeight, before);
}

// For the show the view shows the slide alone at the zoom it is given,
// centred on the screen: one slide at a time where the view laid the slides
// out itself, the scroll and origin at the centring offsets (the page's
// rectangle lands there), the slide-show byte set for the refreshes. The
// end gives the view's layout, zoom, scroll and origin back.
TEST_F(SlideShow, TheStationShowsTheSlideAloneFittedAndCentred) {
  struct Case {
    int32_t layout, layoutInShow;
  } const cases[] = {{2, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    deck({0, 0, 0});
    KwpView& v = doc()->m_view;
    v.setResolution(96, 96);
    v.setSurfaceSize(800, 1200);
    v.layoutFlags = c.layout;
    v.zoom = 5000;
    v.setScrollPixels(0, 300);
    const int64_t scrollY = v.scrollY, originY = v.originY;
    KrPoint corner(-1, -1);
    EXPECT_FALSE(KwpSlideShow::enterStation(doc(), 7500, &corner)) << "no show";
    ASSERT_EQ(KwpSlideShow::start(doc(), 2), 1);
    EXPECT_FALSE(KwpSlideShow::enterStation(doc(), 0, &corner)) << "no zoom";
    ASSERT_TRUE(KwpSlideShow::enterStation(doc(), 7500, &corner));
    EXPECT_EQ(v.zoom, 7500);
    EXPECT_EQ(v.layoutFlags, c.layoutInShow);
    EXPECT_EQ(v.currentPage, 2);
    const int32_t sw = KwpView::toPixels(doc()->m_nSlideW, v.scaleX());
    const int32_t sh = KwpView::toPixels(doc()->m_nSlideH, v.scaleY());
    ASSERT_LT(sw, 800);
    ASSERT_LT(sh, 1200);
    EXPECT_EQ(corner.x, (800 - sw) / 2);
    EXPECT_EQ(corner.y, (1200 - sh) / 2);
    KrRect page(0, 0, doc()->m_nSlideW, doc()->m_nSlideH);
    v.docToScreenRect(doc()->getPageAt(2), &page);
    EXPECT_EQ(page.left, corner.x) << "the slide is drawn where the show centred it";
    EXPECT_EQ(page.top, corner.y);
    EXPECT_EQ(doc()->m_viewerPaintBytes[0], 1);
    EXPECT_EQ(doc()->m_origin.y, v.originY) << "the refreshes scroll to the slide's origin";
    ASSERT_EQ(KwpSlideShow::end(doc()), 1);
    EXPECT_EQ(v.layoutFlags, c.layout);
    EXPECT_EQ(v.zoom, 5000);
    EXPECT_EQ(v.scrollY, scrollY);
    EXPECT_EQ(v.originY, originY);
    EXPECT_EQ(doc()->m_viewerPaintBytes[0], 0);
    EXPECT_EQ(doc()->m_origin.y, 0);
    v.setSurfaceSize(0, 0);
  }
}

TEST_F(SlideShow, ARandomTransitionIsRecordedAsAnotherOne) {
  deck({0, 0});
  doc()->getPageAt(2)->m_nTransition = 58;
  ASSERT_EQ(KwpSlideShow::start(doc(), 1), 1);
  ASSERT_EQ(KwpSlideShow::play(doc(), kKwpShowNext, 0), kKwpShowChange);
  const int32_t id = KwpSlideShow::state(doc())->info[0];
  EXPECT_NE(id, 58);
  EXPECT_GE(id, 1);
  EXPECT_LE(id, 145);
}

TEST_F(SlideShow, ASlideDeletedUnderTheShowRefusesTheStep) {
  deck({0, 0, 0});
  ASSERT_EQ(KwpSlideShow::start(doc(), 3), 1);
  doc()->getPageSet()->removePages(3, 1, true);
  EXPECT_EQ(KwpSlideShow::play(doc(), kKwpShowNext, 0), kKwpShowRefused);
  EXPECT_EQ(KwpSlideShow::isLast(doc(), false), 1);
  EXPECT_EQ(KwpSlideShow::end(doc()), 1);
  EXPECT_LE(doc()->m_view.currentPage, 2);
}

// While the show runs, a shape that enters on a later click is not drawn
// until its click group played, and one that leaves goes with its click.
TEST_F(SlideShow, ShapesDrawAsTheBuildStepsLeaveThem) {
  deck({0});
  KwpPage* p = doc()->getPageAt(1);
  KwpFrame* in = doc()->createFrame(kKwpFrameTextBox);
  KwpFrame* out = doc()->createFrame(kKwpFrameTextBox);
  for (auto [frame, category] : {std::pair<KwpFrame*, int32_t>{in, kKwpAnimEntrance}, {out, kKwpAnimExit}}) {
    auto* e = new KwpAnimEffect();
    e->frameId = frame->m_nId;
    e->category = category;
    p->ensureAnimTree()->add(e);
  }
  KwpNeighbours& nb = KwpNeighbours::current();
  KwpView* v = &doc()->m_view;
  EXPECT_EQ(nb.viewStateByte(v), 0);  // editing: every shape draws
  ASSERT_EQ(KwpSlideShow::start(doc(), 1), 1);
  EXPECT_EQ(nb.viewStateByte(v), 1);
  struct Row {
    const char* where;
    bool in, out;
  };
  for (const Row& r : {Row{"1.-1", false, true}, Row{"1.0", true, true}, Row{"1.1", true, false}}) {
    EXPECT_EQ(where(), r.where);
    EXPECT_EQ(nb.animationShows(p, in, nb.viewAnimationStep(v)), r.in) << r.where;
    EXPECT_EQ(nb.animationShows(p, out, nb.viewAnimationStep(v)), r.out) << r.where;
    KwpSlideShow::play(doc(), kKwpShowNext, 0);
  }
  KwpSlideShow::end(doc());
  EXPECT_EQ(nb.viewStateByte(v), 0);
  delete in;
  delete out;
}

}  // namespace
