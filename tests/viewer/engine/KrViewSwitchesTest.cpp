// The host's view switches: the master-page switch and its redraw, the
// animated-picture switch and the slide-show renderer's left-top offset.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/KrTestHeap.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/view/GlesSlideShow.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/engine/KrViewSwitches.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "common/context/KrHeap.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/kwp/KrEditorQueries.h"
#include "viewer/state/KrContextAccess.h"
#include "platform/BTime.h"

namespace {

std::vector<int32_t> g_codes;

int32_t Host(void* message, intptr_t, void*) {
  g_codes.push_back(static_cast<KrHostMessage*>(message)->nCode);
  return 1;
}

class KrViewSwitchesTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ViewerResetPaintSettings();
    // The busy notice is sent only after an idle one.
    NotifyHostBusy(false, 0, &Host, 0);
    g_codes.clear();
  }
  void TearDown() override {
    context()->m_pDocument = nullptr;
    ViewerResetPaintSettings();
    KrTestHeap::TearDown();
  }
  KrDocView m_view;
};

TEST_F(KrViewSwitchesTest, MasterPageSwitchIsKeptAndRedrawsOnlyAnOpenLoadedDocument) {
  const struct {
    int32_t flag;
    bool shown;
  } kFlags[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {1, true}};
  for (const auto& c : kFlags) {
    EXPECT_EQ(KrShowMasterPage(c.flag, &Host), 0) << c.flag;  // no document
    EXPECT_EQ(ViewerShowsMasterPages(), c.shown) << c.flag;
  }
  // A document whose content is still loading: the redraw cannot start, so
  // the answer stays 0 and the host hears nothing.
  m_view.m_pLoaded = &m_view;
  m_view.m_bLoaded = 0;
  KrSetFileFormat(3);
  context()->m_pDocument = &m_view;
  EXPECT_EQ(KrShowMasterPage(0, &Host), 0);
  EXPECT_FALSE(ViewerShowsMasterPages());
  EXPECT_TRUE(g_codes.empty());
}

TEST_F(KrViewSwitchesTest, AnimatedPicturesPlayOnlyWhenEnabled) {
  context()->m_pDocument = &m_view;
  KrPlayAniGif(1, &Host);  // disabled: ignored
  EXPECT_EQ(m_view.m_bPlayAniGif, 0);
  EXPECT_TRUE(g_codes.empty());

  ViewerEnableAnimatedPictures(true);
  const struct {
    int32_t flag;
    uint8_t stored;
    bool busy;
  } kCases[] = {{0x102, 2, true}, {0, 0, false}, {0x100, 0, true}, {1, 1, true}};
  for (const auto& c : kCases) {
    NotifyHostBusy(false, 0, &Host, 0);
    g_codes.clear();
    KrPlayAniGif(c.flag, &Host);
    EXPECT_EQ(m_view.m_bPlayAniGif, c.stored) << c.flag;
    EXPECT_EQ(g_codes, c.busy ? std::vector<int32_t>{9} : std::vector<int32_t>{}) << c.flag;
  }

  context()->m_pDocument = nullptr;
  g_codes.clear();
  KrPlayAniGif(1, &Host);  // no document: nothing
  EXPECT_TRUE(g_codes.empty());
}

TEST_F(KrViewSwitchesTest, LeftTopOffsetReachesTheSlideShowRenderer) {
  KrSetUseLeftTopScrOffset(1);  // no document: nothing happens
  KwpEnvState env;
  context()->m_pEnvState = &env;
  {
    KwpDoc doc;
    ASSERT_EQ(KwpDoc::current(), &doc);
    ASSERT_NE(doc.m_view.slideShow, nullptr);
    EXPECT_EQ(doc.m_view.slideShow->useLeftTopScrOffset(), 0);
    KrSetUseLeftTopScrOffset(1);
    EXPECT_EQ(doc.m_view.slideShow->useLeftTopScrOffset(), 1);
    KrSetUseLeftTopScrOffset(0);
    EXPECT_EQ(doc.m_view.slideShow->useLeftTopScrOffset(), 0);
    GlesSlideShow* renderer = doc.m_view.slideShow;
    doc.m_view.slideShow = nullptr;  // a view without a renderer
    KrSetUseLeftTopScrOffset(1);
    doc.m_view.slideShow = renderer;
    EXPECT_EQ(renderer->useLeftTopScrOffset(), 0);
  }
  context()->m_pEnvState = nullptr;
}

// The timer clears a shown hint once 3,000 ms have passed since it was
// raised; a hint not shown yet stays.
uint32_t g_now = 0;
uint32_t Now() { return g_now; }

TEST_F(KrViewSwitchesTest, AShownHintGoesThreeSecondsAfterItWasRaised) {
  BClock clock{&Now, nullptr};
  BSetClock(&clock);
  context()->m_pDocument = &m_view;
  struct Case {
    uint8_t shown;
    uint32_t elapsedMs;
    uint8_t after;
  } const cases[] = {{1, 2999, 1}, {1, 3000, 0}, {0, 9000, 1}};
  for (const Case& c : cases) {
    m_view.m_bHint = 1;
    m_view.m_bHintShown = c.shown;
    m_view.m_nHintTick = 5000000;
    g_now = 5000000 + c.elapsedMs * 1000;
    KrExpireDocumentHint();
    EXPECT_EQ(m_view.m_bHint, c.after) << c.elapsedMs << " ms, shown " << int{c.shown};
  }
  context()->m_pDocument = nullptr;
  KrExpireDocumentHint();  // no document: nothing
  BSetClock(nullptr);
}

}  // namespace

// A page load drops the touch text of the page before: the buffer goes back
// to the engine heap (the test heap reports a block freed twice or leaked)
// and the document keeps neither the text nor its length; without a text or
// a document nothing happens.
TEST_F(KrViewSwitchesTest, APageLoadFreesTheTouchTextOfThePageBefore) {
  KrFreePreviewText();  // no document
  context()->m_pDocument = &m_view;
  KrFreePreviewText();  // no text
  EXPECT_EQ(m_view.m_pTouchText, nullptr);
  m_view.m_pTouchText = static_cast<char16_t*>(KrMalloc(8 * sizeof(char16_t)));
  ASSERT_NE(m_view.m_pTouchText, nullptr);
  m_view.m_nTouchTextLength = 8;
  KrFreePreviewText();
  EXPECT_EQ(m_view.m_pTouchText, nullptr);
  EXPECT_EQ(m_view.m_nTouchTextLength, 0);
  KrFreePreviewText();  // a second free finds nothing to release
  EXPECT_EQ(m_view.m_nTouchTextLength, 0);
}

// The marking indicator's two margins are the host's to keep: each call
// stores both as given, the last call's stay; without an engine context
// nothing is kept and nothing faults.
TEST_F(KrViewSwitchesTest, TheMarkingIndicatorMarginsAreKeptAsTheHostGivesThem) {
  const struct {
    int32_t first, second;
  } kCases[] = {{12, -40}, {0, 0}, {INT32_MIN, INT32_MAX}, {7, 9}};
  for (const auto& c : kCases) {
    KrSetMarginForMarkingIndicator(c.first, c.second);
    EXPECT_EQ(context()->m_nMarkingIndicatorMargins[0], c.first);
    EXPECT_EQ(context()->m_nMarkingIndicatorMargins[1], c.second);
  }
  KrEngineContext* kept = context();
  KrSetContext(nullptr);
  KrSetMarginForMarkingIndicator(1, 2);
  KrSetContext(kept);
  EXPECT_EQ(context()->m_nMarkingIndicatorMargins[0], 7);
  EXPECT_EQ(context()->m_nMarkingIndicatorMargins[1], 9);
}

// The view's width and height setters store the word-processor view's
// extent and its limit together; without a document they store nothing.
TEST_F(KrViewSwitchesTest, TheViewWidthAndHeightAreTheExtentAndItsLimit) {
  KrSetViewWidth(5000);  // no document
  KwpEnvState env;
  context()->m_pEnvState = &env;
  {
    KwpDoc doc;
    ASSERT_EQ(KwpDoc::current(), &doc);
    KrSetViewWidth(9000);
    KrSetViewHeight(14000);
    EXPECT_EQ(doc.m_view.extentWidth, 9000);
    EXPECT_EQ(doc.m_view.maxExtentWidth, 9000);
    EXPECT_EQ(doc.m_view.extentHeight, 14000);
    EXPECT_EQ(doc.m_view.maxExtentHeight, 14000);
  }
  context()->m_pEnvState = nullptr;
}
