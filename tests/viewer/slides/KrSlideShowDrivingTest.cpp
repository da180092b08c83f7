// The slide show as the host drives it without a GL context: the screen
// size the start brings, the show's queries with and without a show, the
// second display's whole-slide steps and the hand-back after a GL sync.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/view/KwpSlideShow.h"
#include "tests/kwp/KwpModelFixture.h"
#include "tests/viewer/KrCommandWords.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/slides/KrSlideShowDriving.h"

namespace {

std::vector<uint8_t> command(uint16_t code, std::initializer_list<int32_t> words) {
  return KrCommandWithWords(code, words);
}

KwpAnimEffect* onClick(int32_t frameId) {
  auto* e = new KwpAnimEffect();
  e->frameId = frameId;
  e->startType = kKwpAnimOnClick;
  e->category = kKwpAnimEntrance;
  e->preset = 10;
  return e;
}

class SlideShowDriving : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    KrEngineContext* ctx = KrGetContext();
    ctx->m_pKwpDocument = doc();
    ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = 400;
    ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = 300;
    doc()->clear(true);
    doc()->newDocument(kKwpDocPptx, 7);
    doc()->m_viewport.zoom = 1000;
    ASSERT_EQ(doc()->insertSlidePage(2), 1);
    ASSERT_EQ(doc()->insertSlidePage(3), 1);
  }
  void TearDown() override {
    if (KwpSlideShow::running(doc())) run(command(1034, {0}));
    KrGetContext()->m_pKwpDocument = nullptr;
    KrGetContext()->m_pDocument = nullptr;
    view.reset();
    KwpModelTest::TearDown();
  }
  static int32_t run(std::vector<uint8_t> c) {
    auto* record = reinterpret_cast<KrEngineCommand*>(c.data());
    switch (record->nCode) {
      case 1034:
        return KrRunSlideShow(record);
      case 1056:
        return KrSyncSlideShowGL(record);
      default:
        return KrPlaySlideShow(record);
    }
  }
  // A viewer document for the queries that read it.
  KrDocView* withView() {
    view = std::make_unique<KrDocView>();
    KrGetContext()->m_pDocument = view.get();
    return view.get();
  }
  std::unique_ptr<KrDocView> view;
};

}  // namespace

// The start (and the end) of the show brings the host's screen size: a
// side of 0 keeps the engine's, a size the screen cannot take is refused.
TEST_F(SlideShowDriving, TheStartTakesTheHostsScreenSize) {
  struct Row {
    int32_t width, height;
    int32_t wantW, wantH;
  };
  const Row rows[] = {
      {800, 600, 800, 600},
      {0, 0, 400, 300},
      {0, 500, 400, 500},
      {640, 0, 640, 300},
      {5, 5, 400, 300},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
    KrEngineContext* ctx = KrGetContext();
    ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = 400;
    ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = 300;
    ASSERT_EQ(run(command(1034, {1, r.width, r.height})), 1);
    EXPECT_EQ(ctx->m_nCurScreenWidth, r.wantW);
    EXPECT_EQ(ctx->m_nCurScreenHeight, r.wantH);
    EXPECT_EQ(ctx->m_nScreenWidth, r.wantW);
    ASSERT_EQ(run(command(1034, {0, 1024, 768})), 1);
    EXPECT_EQ(ctx->m_nCurScreenWidth, 1024);
    EXPECT_EQ(ctx->m_nCurScreenHeight, 768);
  }
}

// The start record's keep-selection byte (+20 of the payload) brings the
// object selected before the show back when the end record asks for it
// too; without it at either end the show leaves nothing selected.
TEST_F(SlideShowDriving, TheSelectionComesBackAfterAShowThatKeepsIt) {
  KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
  f->setContent(f->createContent(kKwpFrameTextBox));
  f->m_rect = KrRect(100, 100, 2000, 1000);
  f->setPage(doc()->getPageAt(1), 0);
  doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  struct Row {
    int32_t keepAtStart, keepAtEnd;
    bool selectedAfter;
  };
  const Row rows[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}, {0, 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.keepAtStart) + "/" + std::to_string(r.keepAtEnd));
    doc()->m_selFrames.clear(false);
    doc()->m_selFrames.append(f);
    ASSERT_EQ(run(command(1034, {1, 0, 0, 0, 0, r.keepAtStart})), 1);
    EXPECT_EQ(doc()->m_selFrames.firstItem(), nullptr);  // the show selects nothing
    ASSERT_EQ(run(command(1034, {0, 0, 0, 0, 0, r.keepAtEnd})), 1);
    EXPECT_EQ(doc()->m_selFrames.firstItem(), r.selectedAfter ? f : nullptr);
    EXPECT_EQ(doc()->m_view.savedSelObject, nullptr);
  }
  // Given back once: the object is not listed twice.
  doc()->m_selFrames.clear(false);
  doc()->m_selFrames.append(f);
  ASSERT_EQ(run(command(1034, {1, 0, 0, 0, 0, 1})), 1);
  doc()->m_selFrames.append(f);
  ASSERT_EQ(run(command(1034, {0, 0, 0, 0, 0, 1})), 1);
  ASSERT_NE(doc()->m_selFrames.firstItem(), nullptr);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 1);
  // An object that went during the show is not put back.
  doc()->m_selFrames.clear(false);
  doc()->m_selFrames.append(f);
  ASSERT_EQ(run(command(1034, {1, 0, 0, 0, 0, 1})), 1);
  doc()->m_floatFrames.remove(f);
  ASSERT_EQ(run(command(1034, {0, 0, 0, 0, 0, 1})), 1);
  EXPECT_EQ(doc()->m_selFrames.firstItem(), nullptr);
}

// The end of the show leaves the engine's landscape byte as the screen the
// host ends it on: 1 when wider than high, else 0.
TEST_F(SlideShowDriving, TheEndSetsTheLandscapeByteFromTheRequestedScreen) {
  struct Row {
    int32_t width, height;
    uint8_t before, want;
  };
  const Row rows[] = {{1024, 768, 0, 1}, {768, 1024, 1, 0}, {800, 800, 1, 0}, {0, 0, 1, 0}};
  KrEngineContext* ctx = KrGetContext();
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
    ctx->m_nOrientation = r.before;
    ASSERT_EQ(run(command(1034, {1})), 1);
    EXPECT_EQ(ctx->m_nOrientation, r.before);  // the start leaves it
    ASSERT_EQ(run(command(1034, {0, r.width, r.height})), 1);
    EXPECT_EQ(ctx->m_nOrientation, r.want);
  }
  ctx->m_nOrientation = 0;
}

// The play query answers the viewer's page and the show's build step, with
// or without a show; without a viewer document it writes nothing. The
// last-slide query answers 1 wherever no show stands before a further step.
// Layout an edit left pending is completed before the show starts (and
// before it ends): the show steps through slides as laid out.
TEST_F(SlideShowDriving, PendingLayoutIsCompletedBeforeTheShow) {
  for (int32_t startOrEnd : {1, 0}) {
    SCOPED_TRACE(startOrEnd);
    KwpLayoutDocState::of(doc())->pendingPage = 2;
    ASSERT_EQ(run(command(1034, {1})), 1);
    if (startOrEnd == 1) {
      EXPECT_EQ(KwpLayout::pendingPage(doc()), 0);
      ASSERT_EQ(run(command(1034, {0})), 1);
      continue;
    }
    KwpLayoutDocState::of(doc())->pendingPage = 2;
    ASSERT_EQ(run(command(1034, {0})), 1);
    EXPECT_EQ(KwpLayout::pendingPage(doc()), 0);
  }
}

TEST_F(SlideShowDriving, ThePlayAndLastQueriesAnswerWithoutAShowToo) {
  int32_t slide = -7, step = -7;
  EXPECT_EQ(KrGetSlideShowPlay(&slide, &step), 0);
  EXPECT_EQ(slide, -7);
  EXPECT_EQ(step, -7);

  KrDocView* v = withView();
  v->m_nCurPage = 2;
  EXPECT_EQ(KrGetSlideShowPlay(&slide, &step), 1);
  EXPECT_EQ(slide, 2);
  EXPECT_EQ(step, -1);
  EXPECT_EQ(KrIsLastSlideShow(0), 1);

  ASSERT_EQ(run(command(1034, {3})), 1);
  EXPECT_EQ(KrGetSlideShowPlay(&slide, &step), 1);
  EXPECT_EQ(slide, 3);
  EXPECT_EQ(step, -1);
  EXPECT_EQ(KrIsLastSlideShow(0), 1);
  ASSERT_EQ(run(command(1038, {kKwpShowFirst})), 1);
  EXPECT_EQ(KrIsLastSlideShow(0), 0);
  EXPECT_EQ(KrIsLastSlideShow(1), 1);

  // After the show the viewer's page is the one shown before it.
  ASSERT_EQ(run(command(1034, {0})), 1);
  EXPECT_EQ(KrGetSlideShowPlay(&slide, &step), 1);
  EXPECT_EQ(slide, doc()->m_view.currentPage);
  EXPECT_EQ(step, -1);
  // Another document than a presentation: no show can stand anywhere.
  doc()->clear(true);
  doc()->newDocument(kKwpDocText, 7);
  EXPECT_EQ(KrIsLastSlideShow(0), 1);
  KrGetContext()->m_pKwpDocument = nullptr;
  EXPECT_EQ(KrIsLastSlideShow(0), 1);
}

// The slide area: nothing without a show; during it, slide 1 at the size
// the show paints it, centred on the screen as the show places it.
TEST_F(SlideShowDriving, TheSlideAreaIsAnsweredOnlyWhileTheShowRuns) {
  int32_t box[4] = {-1, -1, -1, -1};
  EXPECT_EQ(KrGetSlideAreaForSlideShow(&box[0], &box[1], &box[2], &box[3]), 0);
  EXPECT_EQ(box[0], -1);
  EXPECT_EQ(box[2], -1);

  ASSERT_EQ(run(command(1034, {2, 800, 600})), 1);
  EXPECT_EQ(KrGetSlideAreaForSlideShow(nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(KrGetSlideAreaForSlideShow(&box[0], &box[1], &box[2], &box[3]), 1);
  const int32_t w = box[2] - box[0], h = box[3] - box[1];
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  EXPECT_TRUE(w == 800 - 2 * box[0] || w == 800 - 2 * box[0] - 1) << box[0] << " " << w;
  EXPECT_TRUE(h == 600 - 2 * box[1] || h == 600 - 2 * box[1] - 1) << box[1] << " " << h;
  // The slide fills the screen one way, within the show's margin.
  EXPECT_TRUE(w > 760 || h > 560) << w << "x" << h;
  const double slide = static_cast<double>(doc()->getPageAt(1)->getWidth()) / doc()->getPageAt(1)->getHeight();
  EXPECT_NEAR(static_cast<double>(w) / h, slide, 0.01);
}

// On a second display the show steps through whole slides: a slide's
// click groups play no build steps there, and there is no step back from
// slide 1 nor on from the last slide.
TEST_F(SlideShowDriving, TheSecondDisplayStepsThroughWholeSlides) {
  KwpAnimTree* tree = doc()->getPageAt(1)->ensureAnimTree();
  ASSERT_NE(tree, nullptr);
  tree->add(onClick(1));
  tree->add(onClick(1));
  // A second display the engine cannot draw refuses the show (the view
  // stays out of it).
  EXPECT_EQ(run(command(1034, {1, 0, 0, KwpDualView::kMaxSide + 1, 200})), 0);
  EXPECT_FALSE(KwpSlideShow::running(doc()));
  EXPECT_FALSE(doc()->m_view.dualShow.on());
  EXPECT_EQ(doc()->m_view.dualView, 0);
  ASSERT_EQ(run(command(1034, {1, 0, 0, 320, 200})), 1);
  ASSERT_TRUE(doc()->m_view.dualShow.on());
  const KwpSlideShowState* s = KwpSlideShow::state(doc());
  struct Row {
    int32_t action, slideArg;
    int32_t answer, slide, step;
  };
  const Row rows[] = {
      {kKwpShowPrevious, 0, 0, 1, -1},
      {kKwpShowFirst, 0, 0, 1, -1},
      {kKwpShowNext, 0, 1, 2, -1},  // slide 1's build steps are not played
      {kKwpShowNext, 0, 1, 3, -1},
      {kKwpShowNext, 0, 0, 3, -1},
      {kKwpShowLast, 0, 0, 3, -1},
      {kKwpShowPrevious, 0, 1, 2, -1},
      {kKwpShowPrevious, 0, 1, 1, -1},  // shown from its start, not built
      {kKwpShowGoTo, 3, 1, 3, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.action) + " from " + std::to_string(s->slide));
    EXPECT_EQ(run(command(1038, {r.action, r.slideArg})), r.answer);
    EXPECT_EQ(s->slide, r.slide);
    EXPECT_EQ(s->buildStep, r.step);
  }
  // On the ordinary screen the same deck plays slide 1's build steps.
  ASSERT_EQ(run(command(1034, {0})), 1);
  ASSERT_EQ(run(command(1034, {1})), 1);
  EXPECT_EQ(run(command(1038, {kKwpShowNext})), 1);
  EXPECT_EQ(s->slide, 1);
  EXPECT_EQ(s->buildStep, 0);
}

// A GL sync hands the show back to the page view: it goes on from the
// slide it stood on instead of ending.
TEST_F(SlideShowDriving, AGlSyncKeepsTheShowGoingOnItsSlide) {
  EXPECT_EQ(run(command(1056, {})), 0);  // no show
  ASSERT_EQ(run(command(1034, {2})), 1);
  ASSERT_EQ(KwpSlideShow::state(doc())->slide, 2);
  EXPECT_EQ(run(command(1056, {})), 1);
  EXPECT_TRUE(KwpSlideShow::running(doc()));
  EXPECT_EQ(KrIsSlideShowing(), 1);
  EXPECT_EQ(KwpSlideShow::state(doc())->slide, 2);
  EXPECT_EQ(doc()->m_view.currentPage, 2);
  // It still steps on and ends as before.
  EXPECT_EQ(run(command(1038, {kKwpShowNext})), 1);
  EXPECT_EQ(KwpSlideShow::state(doc())->slide, 3);
  ASSERT_EQ(run(command(1034, {0})), 1);
  EXPECT_FALSE(KwpSlideShow::running(doc()));
}
