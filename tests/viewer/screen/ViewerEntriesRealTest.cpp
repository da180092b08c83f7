// The engine API's view entries over the real viewer and a plain-text
// document: zoom, scroll, screen change, freeze and the screen image reach
// the word-processor view and leave it consistent.
#include <gtest/gtest.h>

#include <string>

#include "common/context/KrEngineContext.h"
#include "font/FontEngine.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "tests/KrCorpusFiles.h"
#include "tests/common/KrTestHeap.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/commands/KrScreenImages.h"
#include "viewer/engine/KrViewEntries.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/jobs/ViewerBinding.h"
#include "viewer/screen/extent/ViewerDocView.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"

namespace {

// Every test begins with a sample text file opened through KwpSession, one page rendered and the
// view fitted to a 480 by 800 screen, so the entries act on real page content.
class RealViewEntries : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ViewerResetPaintSettings();
    ViewerResetProperties();
    KrEngineContext* ctx = context();
    ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = 480;
    ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = 800;
    ctx->m_nResolution = ctx->m_nDeviceResolution = 160;
    ctx->m_nZoomMin = 1000;
    ctx->m_nZoomMax = 40000;
    m_font = FontEngine::Get();
    view = new KrDocView();
    view->m_nResX = view->m_nResY = 160;
    view->m_nZoom = 5000;
    view->m_wDocKind = 1;
    view->m_nViewKind = 1;
    view->m_nDocumentClass = 1;
    view->m_bLoaded = 1;
    view->m_pPainter = new KrPainter();
    // The entries called below take no view argument; the context is what leads them to this one.
    ctx->m_pDocument = view;
    const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
    ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
    view->m_pLoaded = KwpSession::current();
    int32_t page = 1;
    ASSERT_NE(ViewerRenderPage(view, &page, 0, 0), nullptr);
    ViewerFitAndPaint(view);
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT stops SetUp halfway. The context lets go of the view
    // first, then the view record and the page cache are released while the pointer that names
    // them is still valid. The session goes after the view, because m_pLoaded refers to it.
    context()->m_pDocument = nullptr;
    ViewerReleaseViewRecord(view);
    PageCache::destroy(view);
    delete view;
    KwpSession::release();
    if (m_font != nullptr) FontEngine::Release(m_font);
    ViewerForgetPaintSettings(context());
    ViewerForgetProperties(context());
    KrTestHeap::TearDown();
  }

  FontEngineHandle* m_font = nullptr;
  KrDocView* view = nullptr;
};

TEST_F(RealViewEntries, ZoomScrollAndScreenReachTheView) {
  const int32_t before = view->m_nZoom;
  ASSERT_GT(before, 0);
  // The doubled zoom may run into the limit of 40000, so growth and the limit are checked rather
  // than an exact value.
  EXPECT_EQ(KrSetZoom(2, 0, before * 2, -1, -1), 1);
  EXPECT_GT(view->m_nZoom, before);
  EXPECT_LE(view->m_nZoom, 40000);
  EXPECT_EQ(KrSetZoom(2, 0, 90000, -1, -1), 1) << "held to the maximum";
  EXPECT_LE(view->m_nZoom, 40000);
  EXPECT_EQ(context()->m_status.nDocumentState, 4100);

  int32_t w = 0, h = 0;
  void* pixels = KrDrawScreenImage(0, &w, &h, 0);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 800);

  // If the scroll left its out point unwritten, the 7 in the first slot would fail the zero check
  // below.
  int32_t moved[2] = {7, 7};
  // The first scroll after a zoom settles the origin into the new range.
  EXPECT_EQ(KrScrollView(2, 0, 0, 0, 0, moved), 1);
  EXPECT_EQ(KrScrollView(2, 0, 0, 0, 60, moved), 1);
  EXPECT_EQ(moved[0], 0);
  EXPECT_GE(moved[1], 0);
  EXPECT_LE(moved[1], 60) << "never further than asked";

  EXPECT_EQ(KrChangeScreenSize(800, 480, 0, 28), 1);
  EXPECT_EQ(context()->m_nCurScreenWidth, 800);
  EXPECT_EQ(KrChangeScreenSize(4, 4, 0, 28), 0) << "an unusable size is refused";
  EXPECT_EQ(context()->m_nCurScreenWidth, 800) << "and the screen kept";

  // The page is painted again for the swapped screen before the image is taken; the image must
  // then measure 800 by 480 instead of the earlier 480 by 800.
  ViewerRepaint(view);
  pixels = KrDrawScreenImage(0, &w, &h, 0);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
}

TEST_F(RealViewEntries, ThawPutsTheFrozenZoomBack) {
  const int32_t zoom = view->m_nZoom;
  // Any zoom made during the freeze still takes effect on the view. Freezing therefore remembers a
  // state to return to and does not block KrSetZoom; passing 0 thaws.
  EXPECT_EQ(KrSetViewFreeze(39), 1);
  EXPECT_EQ(KrSetZoom(2, 0, zoom * 2, -1, -1), 1);
  EXPECT_NE(view->m_nZoom, zoom);
  EXPECT_EQ(KrSetViewFreeze(0), 1);
  EXPECT_EQ(view->m_nZoom, zoom);
}

}  // namespace
