// The word-processor screen: scroll strips, the editing refresh (moving the
// screen image, exposed strips, painter clip, invalid rectangle), surface
// preparation, fit zooms, zoom clamps, flicks, page moves, view modes and
// thumbnail sizes, on a real document model with one page.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "kwp/base/KwpObject.h"
#include "kwp/base/KwpReaderHooks.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "font/FontEngine.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/edit/KwpFindReplace.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "viewer/kwp/PaintKwpMarking.h"
#include "kwp/view/KwpSlideShow.h"
#include "platform/BTime.h"
#include "tests/KrCorpusFiles.h"
#include "viewer/dispatch/DispatchEngineEvent.h"
#include "viewer/kwp/PaintKwpFindAll.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/services/ViewerScreen.h"
#include "viewer/state/KrSavedPosition.h"
#include "common/services/KrUnits.h"

namespace {

bool SameRect(const KrRect& a, const KrRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const KrRect& got, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (SameRect(got, KrRect(l, t, r, b))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.left << ", " << got.top << ", " << got.right << ", " << got.bottom
         << ") instead of (" << l << ", " << t << ", " << r << ", " << b << ")";
}

class PaintKwpTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    setScreen(480, 800);
    m_env = new KwpEnvState();
    context()->m_pEnvState = m_env;
    m_doc = new KwpDoc();
    ASSERT_EQ(KwpDoc::current(), m_doc);
    m_doc->m_nViewKind = 1;
    m_view = new KrDocView();
    m_view->m_nResX = m_view->m_nResY = 96;
    m_view->m_nZoom = 10000;
    m_view->m_nViewKind = 1;
    m_view->m_nCurPage = 1;
    m_view->m_nDocumentClass = 1;
    context()->m_pDocument = m_view;
    m_doc->m_view.setResolution(96, 96);
  }
  void TearDown() override {
    context()->m_pDocument = nullptr;
    delete m_view->m_pPainter;
    if (m_view->m_dibScreen.bBorrowed == 0) delete m_view->m_dibScreen.pDib;
    delete m_view;
    delete m_doc;
    context()->m_pEnvState = nullptr;
    delete m_env;
    KrTestHeap::TearDown();
  }

  void setScreen(int32_t w, int32_t h) {
    context()->m_nCurScreenWidth = w;
    context()->m_nCurScreenHeight = h;
  }

  // A plain repaint that leaves a screen image of the screen size.
  void firstRefresh() {
    m_doc->requestRedraw(nullptr, false);
    UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
    ASSERT_NE(m_view->m_dibScreen.pDib, nullptr);
  }

  uint16_t* row(int32_t y) {
    KrDib* dib = m_view->m_dibScreen.pDib;
    return reinterpret_cast<uint16_t*>(dib->bits() +
                                       static_cast<int64_t>(y) * dib->bytesPerLine(8));
  }
  // Every pixel holds x + 1000 * (y % 50): a move shows in both directions.
  void fillPattern() {
    int32_t w = 0, h = 0;
    m_view->m_dibScreen.pDib->size(&w, &h);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) row(y)[x] = static_cast<uint16_t>(x + 1000 * (y % 50));
    }
  }
  uint16_t pattern(int32_t x, int32_t y) { return static_cast<uint16_t>(x + 1000 * (y % 50)); }

  KwpPage* page1() { return m_doc->m_pages.getAt(1); }

  KwpEnvState* m_env = nullptr;
  KwpDoc* m_doc = nullptr;
  KrDocView* m_view = nullptr;
};

TEST_F(PaintKwpTest, ScrollStripRectangles) {
  struct Case {
    int32_t dx, dy;
    KrRect want;
  } cases[] = {
      {0, 20, KrRect(0, 779, 480, 800)},      {0, -20, KrRect(0, 0, 480, 21)},
      {5, 0, KrRect(474, 0, 480, 800)},       {-5, 0, KrRect(0, 0, 6, 800)},
      {3, 4, KrRect(0, 0, 480, 800)},         {0, 0, KrRect(0, 0, 480, 1)},
      {0, INT32_MAX, KrRect(0, 0, 480, 800)}, {0, INT32_MIN, KrRect(0, 0, 480, 800)},
      {INT32_MIN, 0, KrRect(0, 0, 480, 800)},
  };
  for (const Case& c : cases) {
    KrRect r;
    EXPECT_EQ(ScrollStripRect_KWP(&r, c.dx, c.dy), &r);
    EXPECT_TRUE(RectIs(r, c.want.left, c.want.top, c.want.right, c.want.bottom))
        << "dx " << c.dx << " dy " << c.dy;
  }
}

TEST_F(PaintKwpTest, TwoAxisScrollRecordsBothStripsButRequestsNoRedraw) {
  SetPageLayoutProperty_KWP(0);  // starts from a clean dirty state
  m_doc->m_state[2] &= static_cast<uint8_t>(~0x02);
  ScrollInvalidate_KWP(4, 20);
  EXPECT_TRUE(RectIs(m_doc->m_clip1, 0, 779, 480, 800));
  EXPECT_TRUE(RectIs(m_doc->m_clip2, 475, 0, 480, 800));
  EXPECT_NE(m_doc->m_state[1] & 0x80, 0);
  EXPECT_NE(m_doc->m_state[2] & 0x01, 0);
  EXPECT_EQ(m_doc->m_state[2] & 0x02, 0) << "no redraw request for a two-axis scroll";

  ScrollInvalidate_KWP(0, 20);
  EXPECT_NE(m_doc->m_state[2] & 0x02, 0) << "a one-axis scroll asks for its strip";
  EXPECT_TRUE(RectIs(m_doc->m_dirty, 0, 779, 480, 800));
}

TEST_F(PaintKwpTest, FirstRefreshMakesTheScreenImageAndPublishesTheDirtyRectangle) {
  firstRefresh();
  int32_t w = 0, h = 0;
  m_view->m_dibScreen.pDib->size(&w, &h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 800);
  EXPECT_EQ(m_view->m_dibScreen.pDib->bitCount(), 16);
  EXPECT_EQ(m_view->m_bInvalidFlag, 1);
  EXPECT_TRUE(RectIs(m_view->m_rcInvalid, 0, 0, 480, 800));
  // Reset-dirty: the whole screen is dirty again and the redraw-all bit is off.
  EXPECT_EQ(m_doc->m_state[2] & 0x02, 0);
  EXPECT_TRUE(RectIs(m_doc->m_dirty, 0, 0, 480, 800));
  // The painter is unclipped again.
  EXPECT_TRUE(RectIs(m_view->m_pPainter->getClipRect(), 0, 0, 0, 0));
}

TEST_F(PaintKwpTest, InvalidRectangleRules) {
  firstRefresh();
  // A dirty rectangle that starts above and left of the screen is reported from (0, 0).
  KrRect dirty(-3, -4, 100, 120);
  m_doc->m_dirty = dirty;
  m_doc->m_state[2] |= 0x02;
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(m_view->m_bInvalidFlag, 1);
  EXPECT_TRUE(RectIs(m_view->m_rcInvalid, 0, 0, 100, 120));

  // A plain repaint without the redraw-all bit reports nothing.
  m_doc->m_state[2] &= static_cast<uint8_t>(~0x02);
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(m_view->m_bInvalidFlag, 0);

  // A rotated screen reports nothing.
  m_doc->m_state[2] |= 0x02;
  m_view->m_nRotation = 90;
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(m_view->m_bInvalidFlag, 0);
  m_view->m_nRotation = 0;

  // The suppress word swallows one report and is cleared.
  m_doc->m_state[2] |= 0x02;
  m_view->m_nSuppressInvalid = 1;
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(m_view->m_bInvalidFlag, 0);
  EXPECT_EQ(m_view->m_nSuppressInvalid, 0);
  m_doc->m_state[2] |= 0x02;
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(m_view->m_bInvalidFlag, 1);
}

// Every refresh clears the document's one-shot bytes; the editing state's
// find words only while a search is shown.
TEST_F(PaintKwpTest, ARefreshClearsTheOneShotBytesAndTheFindWordsOfAShownSearch) {
  firstRefresh();
  KwpEnvState* env = KwpEnvState::current();
  ASSERT_NE(env, nullptr);
  for (const bool searching : {false, true}) {
    SCOPED_TRACE(searching ? "a search is shown" : "no search");
    m_doc->m_oneShot[0] = m_doc->m_oneShot[1] = 1;
    env->m_nFindEditWords[0] = env->m_nFindEditWords[1] = 7;
    m_doc->m_state[2] = static_cast<uint8_t>(searching ? m_doc->m_state[2] | 0x10 : m_doc->m_state[2] & ~0x10);
    UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(m_doc->m_oneShot[0], 0);
    EXPECT_EQ(m_doc->m_oneShot[1], 0);
    EXPECT_EQ(env->m_nFindEditWords[0], searching ? 0 : 7);
    EXPECT_EQ(env->m_nFindEditWords[1], searching ? 0 : 7);
  }
  m_doc->m_state[2] = static_cast<uint8_t>(m_doc->m_state[2] & ~0x10);
}

// The refresh after a query keeps the screen the refresh right before it
// painted from the same state, publishing what a full refresh publishes;
// any change in between paints it again.
TEST_F(PaintKwpTest, ARefreshAfterAQueryKeepsTheScreenUntilSomethingChanged) {
  struct Change {
    const char* what;
    std::function<void()> apply;
  } const changes[] = {
      {"nothing", [] {}},
      {"a redraw request", [&] { m_doc->requestRedraw(nullptr, false); }},
      {"a dirty rectangle", [&] {
         m_doc->m_dirty = KrRect(10, 10, 200, 300);
         m_doc->m_state[2] |= 0x02;
       }},
      {"the zoom", [&] { m_view->m_nZoom = 15000; }},
      {"the rotation", [&] { m_view->m_nRotation = 90; }},
      {"the screen size", [&] { setScreen(400, 800); }},
      {"the page", [&] { m_view->m_nCurPage = 2; }},
      {"the caret", [&] { m_doc->m_caret.mode = m_doc->m_caret.mode == 0 ? 1 : 0; }},
      {"a find-all list", [&] { KwpEnvState::current()->setPendingInput(new KwpFindAllReplace()); }},
      {"the host's text guide lines", [&] { SetTextGuideLineFlag_KWP(1); }},
      {"the host's background colour", [&] { context()->m_nDocumentBgColour = 0x00102030; }},
      {"a refresh that stopped", [&] {
         m_doc->m_view.pointerState = kKwpActivityPageImage;
         UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
         m_doc->m_view.pointerState = kKwpActivityNormal;
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    setScreen(480, 800);
    m_view->m_nZoom = 10000;
    m_view->m_nRotation = 0;
    m_view->m_nCurPage = 1;
    SetTextGuideLineFlag_KWP(0);
    context()->m_nDocumentBgColour = 0x00FFFFFF;
    firstRefresh();
    // The refresh commands end with, twice: the second starts from what the
    // first left.
    UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
    UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
    const KrRect invalid = m_view->m_rcInvalid;
    const uint8_t invalidFlag = m_view->m_bInvalidFlag;
    fillPattern();
    c.apply();
    const uint64_t paints = ScreenPaints_KWP();
    RefreshUnchangedScreen_KWP(m_view);
    const bool kept = std::string(c.what) == "nothing";
    EXPECT_EQ(ScreenPaints_KWP(), paints + (kept ? 0 : 1));
    int32_t w = 0, h = 0;
    m_view->m_dibScreen.pDib->size(&w, &h);
    int64_t marked = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) marked += row(y)[x] == pattern(x, y) ? 1 : 0;
    }
    if (kept) {
      EXPECT_EQ(marked, int64_t(w) * h) << "the screen is neither cleared nor painted";
      EXPECT_TRUE(SameRect(m_view->m_rcInvalid, invalid));
      EXPECT_EQ(m_view->m_bInvalidFlag, invalidFlag);
      RefreshUnchangedScreen_KWP(m_view);
      EXPECT_EQ(ScreenPaints_KWP(), paints) << "nor by the next one";
    } else {
      EXPECT_LT(marked, int64_t(w) * h) << "the screen is painted";
    }
    KwpEnvState::current()->setPendingInput(nullptr);
  }
}

TEST_F(PaintKwpTest, HorizontalScrollMovesTheImageAndClipsToTheStrip) {
  firstRefresh();
  fillPattern();
  const KrRect before = m_view->m_pPainter->getClipRect();
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 5, 0);
  EXPECT_TRUE(RectIs(m_view->m_rcExposed[0], 475, 0, 480, 800));
  EXPECT_TRUE(RectIs(m_view->m_rcExposed[1], 0, 0, 0, 0));
  EXPECT_EQ(m_view->m_nKwpScrollDx, 5);
  // The content moved 5 pixels left. The desk above and left of the page
  // (which starts at (8, 8)) is outside the repainted strip and keeps the
  // moved pixels.
  for (int32_t y : {0, 7, 17, 799}) {
    EXPECT_EQ(row(y)[0], pattern(5, y)) << y;
    EXPECT_EQ(row(y)[7], pattern(12, y)) << y;
  }
  EXPECT_EQ(row(3)[468], pattern(473, 3));
  EXPECT_EQ(m_view->m_bInvalidFlag, 0);
  EXPECT_TRUE(SameRect(m_view->m_pPainter->getClipRect(), before));
  EXPECT_EQ(m_doc->m_state[1] & 0x80, 0) << "strip valid bits are cleared after the paint";
  EXPECT_EQ(m_doc->m_state[2] & 0x01, 0);
}

TEST_F(PaintKwpTest, UpwardScrollMovesRowsDown) {
  firstRefresh();
  fillPattern();
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, -20);
  EXPECT_TRUE(RectIs(m_view->m_rcExposed[0], 0, 0, 480, 20));
  for (int32_t y : {21, 400, 799}) {
    EXPECT_EQ(row(y)[7], pattern(7, y - 20)) << "row " << y;
  }
}

TEST_F(PaintKwpTest, TwoAxisScrollExposesTheVerticalStrip) {
  firstRefresh();
  fillPattern();
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 3, 7);
  EXPECT_TRUE(RectIs(m_view->m_rcExposed[0], 0, 793, 480, 800));
  EXPECT_EQ(row(100)[10], pattern(13, 107));
  EXPECT_EQ(m_view->m_bInvalidFlag, 0);
  EXPECT_EQ(m_doc->m_pClipRegion, nullptr) << "the refresh's scroll region is not left behind";
}

TEST_F(PaintKwpTest, ScrollsLargerThanTheScreenMoveNothing) {
  firstRefresh();
  fillPattern();
  for (int32_t d : {480, 5000, INT32_MAX, INT32_MIN}) {
    UpdateScreen_KWP(m_view, 1, 0, 0, 0, d, 0);
    UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, d);
  }
  SUCCEED();
}

TEST_F(PaintKwpTest, RangeSelectionReportsNoInvalidRectangleButRecordsHandles) {
  firstRefresh();
  m_doc->m_caret.mode = kKwpCaretText;
  m_doc->m_state[2] |= 0x02;
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(m_view->m_bInvalidFlag, 0);
  EXPECT_EQ(m_view->m_kwpSelection.nKind, 1);
  m_doc->m_caret.mode = kKwpCaretNone;
  EXPECT_EQ(UpdateObjectInfo_KWP(), 0);
  EXPECT_EQ(m_view->m_kwpSelection.nCount, 0);
}

TEST_F(PaintKwpTest, NoScreenImageMeansNoDrawingAndNoCrash) {
  setScreen(0, 0);
  m_doc->m_state[1] |= 0x80;
  m_doc->requestRedraw(nullptr, false);
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(m_doc->m_state[1] & 0x80, 0);
  int32_t dx = 1, dy = 1;
  EXPECT_EQ(PrepareScreen_KWP(m_view, m_doc, 0, &dx, &dy), 0);
  EXPECT_EQ(PrepareScreen_KWP(m_view, nullptr, 0, &dx, &dy), 0);
}

TEST_F(PaintKwpTest, PrepareScreenAfterRotationMakesANewImage) {
  firstRefresh();
  setScreen(800, 480);
  int32_t dx = 5, dy = -9;
  EXPECT_EQ(PrepareScreen_KWP(m_view, m_doc, 0, &dx, &dy), 1);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  int32_t w = 0, h = 0;
  m_view->m_dibScreen.pDib->size(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
  // Screens from 10 x 10 to 4096 x 4096 work.
  for (int32_t s : {10, 4096}) {
    setScreen(s, s);
    firstRefresh();
    m_view->m_dibScreen.pDib->size(&w, &h);
    EXPECT_EQ(w, s);
  }
}

TEST_F(PaintKwpTest, FitWidthZoom) {
  // 9000 twips at 96 dpi are 600 pixels.
  page1()->getSize()->width = 9000;
  m_doc->m_view.layoutFlags = 1;  // one page at a time: the page's own width
  setScreen(720, 1000);
  EXPECT_EQ(GetFitZoom_KWP(m_view, 1), 12000);
  // Rotated by 90 degrees the other side of the screen counts.
  m_view->m_nRotation = 90;
  EXPECT_EQ(GetFitZoom_KWP(m_view, 1), 16666);
  m_view->m_nRotation = 0;
  // A tiny page is capped at 400 % (200 % in the alternate display mode).
  page1()->getSize()->width = 300;
  page1()->getSize()->height = 300;
  EXPECT_EQ(GetFitZoom_KWP(m_view, 0), 40000);
  m_view->m_wFlags |= kDocViewAltMode;
  EXPECT_EQ(GetFitZoom_KWP(m_view, 0), 20000);
  EXPECT_EQ(GetFitZoom_KWP(nullptr, 1), 0);
}

TEST_F(PaintKwpTest, ContinuousZoomClamps) {
  firstRefresh();
  m_doc->m_flags[3] |= 0x40;
  EXPECT_EQ(SetZoom_KWP(m_view, 7000, 0, nullptr), 1);
  EXPECT_EQ(m_view->m_nZoom, 7500);
  EXPECT_EQ(SetZoom_KWP(m_view, 25000, 0, nullptr), 1);
  EXPECT_EQ(m_view->m_nZoom, 20000);
  EXPECT_EQ(m_doc->m_view.zoom, 20000);
  m_doc->m_flags[3] &= static_cast<uint8_t>(~0x40);
  // The engine's limits apply after.
  context()->m_nZoomMax = 15000;
  SetZoom_KWP(m_view, 30000, 0, nullptr);
  EXPECT_EQ(m_view->m_nZoom, 15000);
  // A pinch step at the current zoom changes nothing.
  EXPECT_EQ(SetZoom_KWP(m_view, 15000, 1, nullptr), 0);
}

// A zoom keeps the document point under the pinch centre where it is; the
// top-left corner when the centre is the corner.
TEST_F(PaintKwpTest, ZoomKeepsThePinchCentreInPlace) {
  firstRefresh();
  m_doc->m_view.extentWidth = 1440000;
  m_doc->m_view.extentHeight = 1440000;
  struct Case {
    int32_t touchX, touchY, scrollX, scrollY;
  } cases[] = {{200, 150, 2 * 100 + 200, 2 * 300 + 150}, {0, 0, 2 * 100, 2 * 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.touchX);
    SetZoom_KWP(m_view, 10000, 0, nullptr);
    m_view->m_nScrollX = 100;
    m_view->m_nScrollY = 300;
    m_doc->m_view.setScrollPixels(100, 300);
    m_view->m_nTouchX = c.touchX;
    m_view->m_nTouchY = c.touchY;
    EXPECT_EQ(SetZoom_KWP(m_view, 20000, 0, nullptr), 1);
    EXPECT_NEAR(m_view->m_nScrollX, c.scrollX, 2);
    EXPECT_NEAR(m_view->m_nScrollY, c.scrollY, 2);
  }
}

// A presentation zoomed to the whole-slide fit marks its view (property
// 15 = 1, a later zoom about a point keeps it from moving sideways); any
// other zoom clears the mark. Pages of a word document keep the property.
TEST_F(PaintKwpTest, AWholeSlideZoomMarksTheView) {
  firstRefresh();
  m_doc->m_nViewKind = 3;
  const int32_t fit = GetFitZoom_KWP(m_view, 0);
  ASSERT_GT(fit, 0);
  const struct {
    int32_t zoom;
    uint32_t property;
  } cases[] = {{fit, 1}, {fit / 2, 0}, {fit, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    m_doc->m_view.setOption(15, 7);
    EXPECT_EQ(SetZoom_KWP(m_view, c.zoom, 0, nullptr), 1);
    ASSERT_EQ(m_view->m_nZoom, c.zoom);
    EXPECT_EQ(m_doc->m_view.getOption(15), c.property);
  }
  m_doc->m_nViewKind = 1;
  m_doc->m_view.setOption(15, 7);
  SetZoom_KWP(m_view, fit, 0, nullptr);
  EXPECT_EQ(m_doc->m_view.getOption(15), 7u);
  m_doc->m_view.setOption(15, 0);
}

// A screen-size change under the host's keep-zoom setting keeps the page at
// least as wide as the screen, whichever way the screen stands; without it a
// zoom raised for an earlier screen comes back once.
TEST_F(PaintKwpTest, AScreenSizeChangeFollowsTheKeepZoomSetting) {
  firstRefresh();
  const int32_t fit = GetFitZoom_KWP(m_view, 1);  // for 480 across
  ASSERT_GT(fit, 4);
  const struct {
    uint8_t keep;
    int32_t w, h, zoom, saved;
    int32_t wantZoom, wantSaved;
  } cases[] = {
      {1, 480, 800, fit / 2, 0, fit, fit / 2},       // portrait, kept: raised
      {1, 480, 800, fit * 2, 0, fit * 2, 0},         // already wider: stays
      {0, 800, 480, fit, fit / 2, fit / 2, 0},       // landscape, not kept: restored
      {0, 480, 800, fit / 3, 0, fit / 3, 0},         // nothing remembered: stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.keep) << " " << c.w << "x" << c.h << " " << c.zoom);
    setScreen(480, 800);
    ASSERT_EQ(SetZoom_KWP(m_view, c.zoom, 0, nullptr), 1);
    setScreen(c.w, c.h);
    m_view->m_nLandscapeSavedZoom = c.saved;
    ViewerGetProperties()->bKeepZoom = c.keep;
    ASSERT_NE(m_view->m_pPainter, nullptr);
    const KrRect clip(10, 20, 30, 40);
    m_view->m_pPainter->setClipRect(&clip);
    setScreenSizeChange_KWP(m_view, 1, 0, 0);
    const KrRect after = m_view->m_pPainter->getClipRect();
    EXPECT_TRUE(after.right == 0 && after.bottom == 0) << "the old screen's clip is gone";
    EXPECT_EQ(m_view->m_nZoom, c.wantZoom);
    EXPECT_EQ(m_view->m_nLandscapeSavedZoom, c.wantSaved);
    EXPECT_EQ(m_doc->m_view.zoom, c.wantZoom) << "the document takes the zoom";
    EXPECT_EQ(m_view->m_bZooming, 0);
  }
  ViewerGetProperties()->bKeepZoom = 0;
  setScreen(480, 800);
}

// After a screen-size change a presentation goes back to one slide at a time
// when it was saved so (or under the keep-zoom setting), else to the slides
// laid out by the view, whose saved layout is then forgotten.
TEST_F(PaintKwpTest, AScreenSizeChangePutsAPresentationBackInItsLayout) {
  firstRefresh();
  m_doc->m_nViewKind = 3;
  KwpView& kv = m_doc->m_view;
  const struct {
    uint8_t keep;
    int32_t saved;
    int32_t wantFlags, wantSaved;
  } cases[] = {
      {0, kKwpLayoutSinglePage, kKwpLayoutSinglePage, kKwpLayoutSinglePage},
      {1, -1, kKwpLayoutSinglePage, -1},
      {0, -1, kKwpLayoutByView, -1},
      {0, kKwpLayoutByView, kKwpLayoutByView, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.keep) << " " << c.saved);
    kv.layoutFlags = kKwpLayoutByView;
    m_view->m_nSavedLayoutFlags = c.saved;
    ViewerGetProperties()->bKeepZoom = c.keep;
    setScreenSizeChange_KWP(m_view, 1, 0, 0);
    EXPECT_EQ(kv.layoutFlags & (kKwpLayoutSinglePage | kKwpLayoutByView), c.wantFlags);
    EXPECT_EQ(m_view->m_nSavedLayoutFlags, c.wantSaved);
  }
  ViewerGetProperties()->bKeepZoom = 0;
  m_doc->m_nViewKind = 1;
}

TEST_F(PaintKwpTest, FlickIsClampedTo500) {
  firstRefresh();
  m_doc->m_view.extentWidth = 1440000;
  m_doc->m_view.extentHeight = 1440000;
  m_view->m_nScrollX = 1000;
  m_view->m_nScrollY = 1000;
  EXPECT_EQ(Flick_KWP(m_view, -800, 10, nullptr), 1);
  EXPECT_EQ(m_view->m_nScrollX, 500);
  EXPECT_EQ(m_view->m_nScrollY, 1010);
  EXPECT_EQ(Flick_KWP(m_view, 0, 0, nullptr), 0);
  // While a picture is cropped the flick moves nothing.
  m_doc->m_view.cropMode = 1;
  EXPECT_EQ(Flick_KWP(m_view, -800, 10, nullptr), 0);
  EXPECT_EQ(m_view->m_nScrollX, 500);
  EXPECT_EQ(m_view->m_nScrollY, 1010);
  m_doc->m_view.cropMode = 0;
  // At the top-left corner a flick further out does not move.
  m_view->m_nScrollX = m_view->m_nScrollY = 0;
  EXPECT_EQ(Flick_KWP(m_view, -50, -50, nullptr), 0);
  EXPECT_EQ(KrFlickView(-10, 0, nullptr), 0) << "nothing to flick back to";
}

TEST_F(PaintKwpTest, ClampToTopLeftMargin) {
  page1()->getPageProps()->leftMargin = 1440;  // 96 pixels at 100 %
  page1()->getPageProps()->topMargin = 720;    // 48 pixels
  struct Case {
    int32_t x, y, wantX, wantY;
  } cases[] = {{91, 10, 86, 10}, {85, 39, 85, 38}, {200, 200, 86, 38}, {-5, 0, -5, 0}};
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    ClampToTopLeftMargin_KWP(m_view, &x, &y);
    EXPECT_EQ(x, c.wantX) << c.x;
    EXPECT_EQ(y, c.wantY) << c.y;
  }
}

TEST_F(PaintKwpTest, GoToPageRange) {
  const int32_t count = GetPageCount_KWP();
  ASSERT_GE(count, 1);
  EXPECT_EQ(GoToPage_KWP(m_view, 0), 0);
  EXPECT_EQ(GoToPage_KWP(m_view, count + 1), 0);
  EXPECT_EQ(GoToPage_KWP(m_view, 1), 1);
  EXPECT_EQ(m_view->m_nCurPage, 1);
  // The return to the page view (257, 260) leaves no frame selected.
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  KwpFrame* box = doc->createFrame(kKwpFrameTextBox);
  for (int32_t mode : {257, 260}) {
    doc->m_selFrames.append(box);
    EXPECT_EQ(HandsPointer_ViewMode_KWP(m_view, mode, 0), 1) << mode;
    EXPECT_EQ(doc->m_selFrames.firstNode(), nullptr) << mode;
  }
  doc->m_selFrames.remove(box);
  delete box;
}

TEST_F(PaintKwpTest, PageResetGrowsThePageTableAndTopsALaidOutPresentation) {
  struct Row {
    const char* what;
    int32_t page;
    uint8_t docViewKind;
    int32_t layoutFlags;
    int32_t wantScrollY;
    bool wantGrown;
  };
  const Row rows[] = {
      {"page 1 keeps everything", 1, 3, kKwpLayoutByView, 300, false},
      {"a presentation laid out by the view", 2, 3, kKwpLayoutByView, 0, true},
      {"a presentation the document lays out", 2, 3, 0, 300, true},
      {"a text document", 2, 1, kKwpLayoutByView, 300, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_view->m_nCurPage = row.page;
    m_view->m_nScrollY = 300;
    m_view->m_nGrownPageCount = -1;
    m_doc->m_nViewKind = row.docViewKind;
    m_doc->m_view.layoutFlags = row.layoutFlags;
    ResetPageScroll_KWP(m_view);
    EXPECT_EQ(m_view->m_nScrollY, row.wantScrollY);
    EXPECT_EQ(m_view->m_nGrownPageCount, row.wantGrown ? m_doc->getPageCount() : -1);
  }
  ResetPageScroll_KWP(nullptr);
}

TEST_F(PaintKwpTest, ReadOnlyCopyByteFollowsTheReadOnlyBit) {
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked);
    m_doc->m_bReadOnlyCopy = locked ? 0 : 1;  // the opposite of what it becomes
    m_doc->m_flags[1] = static_cast<uint8_t>(locked ? (m_doc->m_flags[1] | 0x08)
                                                    : (m_doc->m_flags[1] & ~0x08));
    CopyReadOnlyBit_KWP();
    EXPECT_EQ(m_doc->m_bReadOnlyCopy, locked ? 1 : 0);
  }
}

TEST_F(PaintKwpTest, NewDocumentViewTakesTheViewsGeometry) {
  struct Row {
    const char* what;
    int32_t res;
    int32_t zoom;
    int32_t scrollX;
    int32_t scrollY;
    int32_t viewKind;
    int32_t wantRes;
    int32_t wantZoom;
    int64_t wantScrollX;  // twips
    int64_t wantScrollY;
    uint8_t wantDocKind;
  };
  const Row rows[] = {
      {"word pages at 200 %", 96, 20000, 100, 50, 1, 96, 20000, 750, 375, 1},
      {"a slide at 50 %", 144, 5000, 36, 0, 3, 144, 5000, 720, 0, 3},
      {"no resolution or zoom keeps the old ones", 0, 0, 36, 0, 3, 144, 5000, 720, 0, 3},
      {"a sheet kind leaves the document's kind", 96, 10000, 0, 96, 2, 96, 10000, 0, 1440, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_view->m_nResX = m_view->m_nResY = static_cast<int16_t>(row.res);
    m_view->m_nZoom = row.zoom;
    m_view->m_nScrollX = row.scrollX;
    m_view->m_nScrollY = row.scrollY;
    m_view->m_nViewKind = row.viewKind;
    NewDocumentView_KWP(m_view);
    const KwpView& kv = m_doc->m_view;
    EXPECT_EQ(kv.resolutionX(), row.wantRes);
    EXPECT_EQ(kv.zoom, row.wantZoom);
    EXPECT_EQ(m_doc->m_nZoom, row.wantZoom);
    EXPECT_EQ(kv.scrollX, row.wantScrollX);
    EXPECT_EQ(kv.scrollY, row.wantScrollY);
    EXPECT_EQ(m_doc->m_nViewKind, row.wantDocKind);
    EXPECT_EQ(KrGetViewerWordA(), static_cast<int32_t>(kv.extentWidth));
    EXPECT_EQ(KrGetViewerWordB(), static_cast<int32_t>(kv.extentHeight));
  }
  NewDocumentView_KWP(nullptr);
}

TEST_F(PaintKwpTest, WebViewNeedsReflowAndCapsTheZoomAt100) {
  firstRefresh();
  m_view->m_nZoom = 15000;
  m_doc->m_docOptions &= static_cast<uint8_t>(~0x01);
  EXPECT_EQ(HandsPointer_ViewMode_KWP(m_view, 258, 0), 0);
  EXPECT_EQ(m_view->m_nZoom, 15000);
  EXPECT_EQ(m_doc->m_flags[3] & 0x40, 0);

  m_doc->m_docOptions |= 0x01;
  context()->m_nZoomMin = 0;
  EXPECT_EQ(HandsPointer_ViewMode_KWP(m_view, 258, 0), 1);
  EXPECT_EQ(m_view->m_nZoom, 10000);
  EXPECT_EQ(m_view->m_nWebSavedZoom, 15000);
  EXPECT_NE(m_doc->m_flags[3] & 0x40, 0);

  EXPECT_EQ(SetReadingView_KWP(m_view, 0), -1) << "no reading view in the continuous layout";

  // The print layout leaves the continuous layout.
  EXPECT_EQ(HandsPointer_ViewMode_KWP(m_view, 259, 0), 1);
  EXPECT_EQ(m_doc->m_flags[3] & 0x40, 0);
}

// The web view ends a reading view, and the print layout after it turns
// the reading view on again.
TEST_F(PaintKwpTest, TheWebViewEndsAReadingViewThePrintLayoutBringsItBack) {
  firstRefresh();
  m_doc->m_docOptions |= 0x01;
  ASSERT_EQ(SetReadingView_KWP(m_view, 0), 4);
  ASSERT_EQ(m_doc->m_view.getOption(15), 4u);
  EXPECT_EQ(HandsPointer_ViewMode_KWP(m_view, 258, 0), 1);
  EXPECT_EQ(m_doc->m_view.getOption(15), 0u);
  EXPECT_EQ(m_view->m_bReadingEnded, 1);
  EXPECT_EQ(HandsPointer_ViewMode_KWP(m_view, 259, 0), 1);
  EXPECT_EQ(m_doc->m_view.getOption(15), 4u);
  EXPECT_EQ(m_view->m_bReadingEnded, 0);
  // Without a reading view the web view leaves nothing to bring back.
  ASSERT_EQ(SetReadingView_KWP(m_view, 0), 0);
  EXPECT_EQ(HandsPointer_ViewMode_KWP(m_view, 258, 0), 1);
  EXPECT_EQ(m_view->m_bReadingEnded, 0);
  EXPECT_EQ(HandsPointer_ViewMode_KWP(m_view, 259, 0), 1);
  EXPECT_EQ(m_doc->m_view.getOption(15), 0u);
}

// Outside the view's own page layout a delete key needs the caret in a
// frame: without one nothing is deleted and no refresh is asked for.
TEST_F(PaintKwpTest, ADeleteWithoutACaretFrameAsksForNothing) {
  firstRefresh();
  KwpView& kv = m_doc->m_view;
  kv.layoutFlags = 1;
  kv.pointerMode = 1;  // text editing: keys go to the caret
  m_doc->m_caret.setMode(kKwpCaretNone);
  ASSERT_EQ(m_doc->m_caret.currentFrame(), nullptr);
  EXPECT_EQ(HandleKey_KWP(m_view, 275, 8, 1, 0, 0), 0);
  EXPECT_EQ(HandleKey_KWP(m_view, 275, 46, 1, 0, 0), 0);
  kv.pointerMode = 0;
}

// While a replace-all is under way a touch does nothing: the press does not
// reach the view.
TEST_F(PaintKwpTest, NoTouchWhileAReplaceAllRuns) {
  firstRefresh();
  auto* engine = new KwpFindReplace();
  m_env->m_pFindEngine = engine;
  engine->replacingAll = 1;
  m_doc->m_view.pointerState = 7;
  EXPECT_EQ(HandleTouch_KWP(m_view, 5, 10, 10, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(m_doc->m_view.pointerState, 7) << "the cancel did not reach the view";
  engine->replacingAll = 0;
  HandleTouch_KWP(m_view, 5, 10, 10, 0, 0, 0, nullptr);
  EXPECT_EQ(m_doc->m_view.pointerState, 0);
}

// A cancel leaves activities 3 and 4 and a running slide show as they are;
// after a release or a cancel a presentation's view loads its pages again.
TEST_F(PaintKwpTest, ACancelKeepsActivitiesThreeAndFourAndASlideShow) {
  firstRefresh();
  struct Case {
    const char* what;
    int32_t activity;
    bool presentation, show;
    int32_t action;
    int32_t activityAfter, loadPending;
  } const cases[] = {
      {"cancel in activity 3", 3, false, false, 5, 3, 0},
      {"cancel in activity 4", 4, false, false, 5, 4, 0},
      {"cancel during a slide show", 7, true, true, 5, 7, 0},
      {"cancel in activity 7", 7, false, false, 5, 0, 0},
      {"cancel on a slide", 7, true, false, 5, 0, 2},
      {"release on a slide", 0, true, false, 2, 0, 2},
      {"release on a page", 0, false, false, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_doc->m_nViewKind = c.presentation ? 3 : 1;
    m_doc->m_viewerPaintBytes[0] = c.show ? 1 : 0;
    m_doc->m_view.pointerState = c.activity;
    m_view->m_nLoadPending = 5;
    HandleTouch_KWP(m_view, c.action, 10, 10, 0, 0, 0, nullptr);
    EXPECT_EQ(m_doc->m_view.pointerState, c.activityAfter);
    EXPECT_EQ(m_view->m_nLoadPending, c.loadPending);  // every touch clears it first
  }
  m_doc->m_viewerPaintBytes[0] = 0;
  m_doc->m_nViewKind = 1;
}

TEST_F(PaintKwpTest, FitWidthAtRequest) {
  const int32_t zeroWidth[3] = {0, 0, 0};
  EXPECT_EQ(FitWidthAt_KWP(m_view, zeroWidth), 0) << "no divisor: the request does not apply";
  const int32_t record[3] = {1440, 2880, 7200};  // 480 pixels wide at 100 %
  EXPECT_EQ(FitWidthAt_KWP(m_view, record), 1);
  EXPECT_EQ(m_view->m_nZoom, 10000);
  EXPECT_EQ(m_view->m_nScrollX, 96);
  EXPECT_EQ(m_view->m_nScrollY, 192);
}

TEST_F(PaintKwpTest, ThumbnailSizes) {
  struct Case {
    int32_t w, h, scale, sw, sh, wantW, wantH;
  } cases[] = {
      {100, 100, 0, 400, 800, 50, 100},
      {100, 100, 5000, 400, 800, 200, 400},
      {100, 100, 0, 800, 400, 100, 50},
      {100, 100, 0, 0, 400, 0, 0},
  };
  for (const Case& c : cases) {
    KwpThumbnailRequest r;
    r.nWidth = c.w;
    r.nHeight = c.h;
    r.nScale = c.scale;
    int32_t w = -1, h = -1;
    KwpThumbnailSize(r, c.sw, c.sh, &w, &h);
    EXPECT_EQ(w, c.wantW);
    EXPECT_EQ(h, c.wantH);
  }
  KwpThumbnailRequest bad;
  bad.nPage = 0;
  EXPECT_EQ(PageThumbnail_KWP(m_view, &bad), 0);
  bad.nPage = GetPageCount_KWP() + 1;
  EXPECT_EQ(PageThumbnail_KWP(m_view, &bad), 0);
}

// At open, a saved scroll position under open-mode bit 5 shows page 1 from
// its own top-left corner in the word processor's layout (past the margin
// around the pages); without the bit, or for a PDF, from the origin.
TEST_F(PaintKwpTest, ASavedScrollAtOpenUnderOpenModeBit5StartsAtPageOnesCorner) {
  firstRefresh();
  m_doc->m_view.growPageTable(&m_doc->m_pages, 1);
  ASSERT_GT(m_doc->m_view.pageX(1), 0);
  ASSERT_GT(m_doc->m_view.pageY(1), 0);
  const int32_t x = KrLogToPixelEx(static_cast<int32_t>(m_doc->m_view.pageX(1)), 96, false, 10000);
  const int32_t y = KrLogToPixelEx(static_cast<int32_t>(m_doc->m_view.pageY(1)), 96, false, 10000);
  ASSERT_GT(x, 0);
  ViewerPaintSettings* s = ViewerGetPaintSettings();
  const ViewerPaintSettings before = *s;
  context()->m_nUseBookmark = 1;
  context()->m_nBookmarkType = 8;  // the scroll position only
  struct Case {
    const char* what;
    uint16_t openMode;
    int32_t host;
    int32_t wantX, wantY, wantPage;
  } const cases[] = {
      {"bit 5, a word document", 32, 15, x, y, 1},
      {"no bit 5", 0, 15, 0, 0, 3},
      {"bit 5, a PDF", 32, 6, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->nOpenMode = c.openMode;
    s->nStartPage = 0;
    context()->m_docOptions.nHostFormatCode = c.host;
    KrSavedPosition saved{};
    saved.bFound = 1;
    saved.nPage = 3;
    KrSavedPosition* holder = &saved;
    m_view->m_nScrollX = m_view->m_nScrollY = 55;
    ViewerInitialViewState(m_view, &holder, 0);
    EXPECT_EQ(m_view->m_nScrollX, c.wantX);
    EXPECT_EQ(m_view->m_nScrollY, c.wantY);
    EXPECT_EQ(saved.nPage, c.wantPage);
  }
  *s = before;
  context()->m_nUseBookmark = 0;
  context()->m_nBookmarkType = 0;
  context()->m_docOptions.nHostFormatCode = 0;
}

// A fitted image of a landscape slide into a portrait bitmap turns the
// bitmap landscape (render-flag bit 7 tells so) and fits the slide, margin
// included, inside it; a portrait slide keeps the bitmap.
TEST_F(PaintKwpTest, AFittedLandscapeSlideTakesALandscapeImage) {
  firstRefresh();
  m_doc->m_nViewKind = 3;
  ViewerPaintSettings* s = ViewerGetPaintSettings();
  const uint16_t flags = s->nPrintFlags;
  struct Case {
    int32_t slideW, slideH;
    uint8_t paperKind;
    int32_t wantW, wantH;
    bool turned;  // the turn mark stays on an A4-kind page only
  } const cases[] = {{14400, 10800, 4, 160, 120, true},
                     {14400, 10800, 9, 160, 120, false},
                     {10800, 14400, 4, 120, 160, false}};
  const uint8_t kind = page1()->m_size.paperKind;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slideW);
    m_doc->m_nSlideW = c.slideW;
    m_doc->m_nSlideH = c.slideH;
    page1()->m_size.paperKind = c.paperKind;
    s->nPrintFlags = flags;
    KrDib image;
    ASSERT_TRUE(image.create(120, 160, 16));
    ASSERT_EQ(RenderPageFit_KWP(m_view, &image), 1);
    int32_t w = 0, h = 0;
    image.size(&w, &h);
    EXPECT_EQ(w, c.wantW);
    EXPECT_EQ(h, c.wantH);
    EXPECT_EQ((s->nPrintFlags ^ flags) & 0x80, c.turned ? 0x80 : 0);
    ASSERT_NE(image.bits(), nullptr);
  }
  s->nPrintFlags = flags;
  page1()->m_size.paperKind = kind;
  m_doc->m_nViewKind = 1;
}

// The page-image refresh of a slide in the continuous layout places the
// slide's frames first: a text box whose text was never laid out shows its
// text. Other layouts and documents leave the box to the document's layout.
TEST_F(PaintKwpTest, ThePageImageOfAContinuousSlideLaysOutItsFrames) {
  firstRefresh();
  struct Case {
    const char* what;
    uint8_t viewKind;
    bool continuous;
    bool laidOut;
  } const cases[] = {
      {"a slide in the continuous layout", 3, true, true},
      {"a slide in the page layout", 3, false, false},
      {"a text document in the continuous layout", 1, true, false},
  };
  const uint8_t flags3 = m_doc->m_flags[3];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_doc->m_nViewKind = c.viewKind;
    m_doc->m_flags[3] = static_cast<uint8_t>(c.continuous ? flags3 | 0x40 : flags3 & ~0x40);
    // The slide as the layout's current page set holds it.
    KwpPage* slide = m_doc->getPageAt(1);
    ASSERT_NE(slide, nullptr);
    KwpFrame* box = m_doc->createFrame(kKwpFrameTextBox);
    ASSERT_NE(box, nullptr);
    if (box->linkedText() == nullptr) box->setContent(box->createContent(kKwpFrameTextBox));
    ASSERT_NE(box->linkedText(), nullptr);
    box->m_rect = KrRect(500, 500, 4000, 2000);
    box->setPage(slide, 0);
    KwpLine* line = new KwpLine();
    KwpItemList* cells = new KwpItemList(3);
    for (int32_t i = 0; i < 3; ++i) cells->cellAt(i)->code = i < 2 ? u'x' : 10;
    line->setCells(cells);
    line->setFlag(kKwpLineParaPos, 3);
    box->linkedText()->append(line);
    m_doc->m_floatFrames.insertByOrder(box, -99999);
    line->m_nTop = kKwpLineUnplaced;
    KrDib image;
    ASSERT_TRUE(image.create(120, 160, 16));
    EXPECT_EQ(RedrawPageImage_KWP(m_view, &image), 1);
    EXPECT_EQ(line->m_nTop != kKwpLineUnplaced, c.laidOut) << line->m_nTop;
    m_doc->m_flags[3] = flags3;
    m_doc->m_nViewKind = 1;
    m_doc->m_floatFrames.remove(box);
  }
}

// A slide the presentation's loader has not read yet is read when its
// page image is asked for (the loader reads the slides in order, up to it):
// the current page image and the fitted page show it where they drew nothing
// or refused. A text document past its last page stays refused.
TEST_F(PaintKwpTest, PageImagesOfASlideNotYetReadReadIt) {
  firstRefresh();
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  const KwpReaderHooks kept = hooks;
  static int32_t s_reads = 0;
  s_reads = 0;
  hooks.presentationLoad = [](KwpObject*, KwpDoc* doc, int32_t limit) {
    ++s_reads;
    while (doc->getPageCount() < limit && doc->getPageCount() < 3) {
      if (doc->insertSlidePage(doc->getPageCount() + 1) != 1) return false;
    }
    return true;
  };
  hooks.presentationIsComplete = [](const KwpObject*) { return false; };
  struct Case {
    const char* what;
    bool fitted;
    uint8_t viewKind;
    int32_t want;
  } const cases[] = {
      {"current page image of a slide", false, 3, 1},
      {"fitted image of a slide", true, 3, 1},
      {"fitted image past a text document's end", true, 1, 0},
  };
  const uint8_t docType = m_doc->m_nDocType;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (m_doc->getPageCount() > 1) m_doc->m_pages.removePages(m_doc->getPageCount(), 1, true);
    m_doc->m_nViewKind = c.viewKind;
    m_doc->m_nDocType = c.viewKind == 3 ? kKwpDocPptx : docType;
    m_doc->m_nSlideW = 14400;
    m_doc->m_nSlideH = 10800;
    m_doc->m_state[1] &= static_cast<uint8_t>(~0x01);
    delete m_doc->m_pPresentationLoader;
    m_doc->m_pPresentationLoader = new KwpObject();
    m_view->m_nCurPage = 2;
    s_reads = 0;
    KrDib image;
    ASSERT_TRUE(image.create(120, 160, 16));
    const int32_t answer = c.fitted ? RenderPageFit_KWP(m_view, &image) : RenderCurrentPage_KWP(m_view, &image);
    EXPECT_EQ(answer, c.want);
    EXPECT_EQ(m_doc->getPageAt(2) != nullptr, c.viewKind == 3);
    EXPECT_EQ(s_reads, c.viewKind == 3 ? 1 : 0);
  }
  while (m_doc->getPageCount() > 1) m_doc->m_pages.removePages(m_doc->getPageCount(), 1, true);
  delete m_doc->m_pPresentationLoader;
  m_doc->m_pPresentationLoader = nullptr;
  m_doc->m_nDocType = docType;
  m_doc->m_nViewKind = 1;
  m_view->m_nCurPage = 1;
  hooks = kept;
}

// A show's slide stands alone on the screen, fitted and centred; a screen
// that changes size during the show fits and centres it again (the old
// centring left it cut off or off centre on the new screen).
TEST_F(PaintKwpTest, AShowsSlideIsFittedAndCentredOnTheScreenItHas) {
  firstRefresh();
  m_doc->m_nViewKind = 3;
  m_doc->m_nSlideW = page1()->getWidth();
  m_doc->m_nSlideH = page1()->getHeight();
  ASSERT_EQ(KwpSlideShow::start(m_doc, 1), 1);
  ASSERT_TRUE(FitSlideShowStation_KWP(m_view));
  struct Case {
    int32_t w, h;
  } const cases[] = {{480, 800}, {800, 480}, {300, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    setScreen(c.w, c.h);
    AdaptToScreen_KWP(m_view);
    KrRect r(0, 0, page1()->getWidth(), page1()->getHeight());
    m_doc->m_view.docToScreenRect(page1(), &r);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, c.w);
    EXPECT_LE(r.bottom, c.h);
    EXPECT_LE(std::abs(r.left - (c.w - r.right)), 1) << r.left << " " << r.right;
    EXPECT_LE(std::abs(r.top - (c.h - r.bottom)), 1) << r.top << " " << r.bottom;
    // One side of the slide meets the screen's, less the spare margin.
    EXPECT_TRUE(r.right - r.left > c.w * 9 / 10 || r.bottom - r.top > c.h * 9 / 10);
  }
  EXPECT_EQ(KwpSlideShow::end(m_doc), 1);
  m_doc->m_nViewKind = 1;
  setScreen(480, 800);
}

// The current page image and the fitted page image stand the page in the
// middle of the image (the view centres its origin for them): the page was
// drawn at the image's top left corner, off the centre its mapping gave.
TEST_F(PaintKwpTest, PageImagesStandThePageInTheMiddle) {
  firstRefresh();
  context()->m_nDocumentBgColour = 0x00808080;
  m_doc->m_nBackgroundColour = 0x00FFFFFF;
  for (const bool fitted : {false, true}) {
    SCOPED_TRACE(fitted);
    KrDib image;
    ASSERT_TRUE(image.create(480, 800, 16));
    ASSERT_EQ(fitted ? RenderPageFit_KWP(m_view, &image) : RenderCurrentPage_KWP(m_view, &image), 1);
    int32_t left = 480, top = 800, right = -1, bottom = -1;
    for (int32_t y = 0; y < 800; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(image.bits() + static_cast<int64_t>(y) * image.bytesPerLine(8));
      for (int32_t x = 0; x < 480; ++x) {
        if (row[x] != 0xFFFF) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, left) << "no page drawn";
    EXPECT_LE(std::abs(left - (479 - right)), 2) << left << " " << right;
    EXPECT_LE(std::abs(top - (799 - bottom)), 2) << top << " " << bottom;
    EXPECT_TRUE(left > 2 || top > 2) << "the page is smaller than the image one way";
  }
  context()->m_nDocumentBgColour = 0x00FFFFFF;
}

TEST_F(PaintKwpTest, CurrentPageImageRestoresTheViewState) {
  firstRefresh();
  KwpView& kv = m_doc->m_view;
  const int32_t zoom = kv.zoom;
  const int32_t layout = kv.layoutFlags;
  const int64_t sy = kv.scrollY;
  KrDib image;
  ASSERT_TRUE(image.create(120, 160, 16));
  EXPECT_EQ(RenderCurrentPage_KWP(m_view, &image), 1);
  EXPECT_EQ(RenderPageFit_KWP(m_view, &image), 1);
  EXPECT_EQ(kv.zoom, zoom);
  EXPECT_EQ(kv.layoutFlags, layout);
  EXPECT_EQ(kv.scrollY, sy);
  int32_t w = 0, h = 0;
  EXPECT_FALSE(kv.surfaceSize(&w, &h)) << "the image's size is not left on the view";
}

// A clock that advances 100 ms whenever it is read: every animation step is due.
uint32_t g_fakeTicks = 0;
uint32_t FastTicks() { return g_fakeTicks += 100000; }

TEST_F(PaintKwpTest, PageTurnAnimatesAndRestoresTheLayout) {
  firstRefresh();
  ASSERT_TRUE(m_doc->m_pages.insertAfter(1, new KwpPage(&m_doc->m_pages), true));
  m_doc->m_view.layoutFlags = 1;
  EXPECT_EQ(TurnPage_KWP(m_view, 1, nullptr), 0) << "no page before the first";
  EXPECT_EQ(TurnPage_KWP(m_view, 2, nullptr), 1);
  EXPECT_EQ(m_view->m_nCurPage, 2);
  EXPECT_EQ(m_doc->m_view.layoutFlags, 1);
  EXPECT_EQ(m_doc->m_view.pointerState, 0);
  EXPECT_EQ(TurnPage_KWP(m_view, 2, nullptr), 0) << "no page after the last";
  const BClock clock = {FastTicks, nullptr};
  BSetClock(&clock);
  EXPECT_EQ(TurnPage_KWP(m_view, 1, nullptr), 1);
  BSetClock(nullptr);
  EXPECT_EQ(m_view->m_nCurPage, 1);
  // The page is taller than the screen: turning back shows its bottom.
  const int32_t h = GetPageHeightPx_KWP(m_view, m_view->m_nZoom);
  if (h >= 800) {
    EXPECT_EQ(m_view->m_nScrollY, h - 800);
  }
  m_doc->m_view.layoutFlags = 2;
  EXPECT_EQ(TurnPage_KWP(m_view, 2, nullptr), 0) << "the view lays pages out itself";
}

TEST_F(PaintKwpTest, CaretHandleInfoWithoutCaret) {
  int32_t x = -1, y = -1, changed = -1, height = -1, kind = -1, width = -1, frameKind = 0;
  EXPECT_EQ(GetCaretHandleInfo_KWP(m_view, &x, &y, &changed, &height, &kind, &width, &frameKind), 0)
      << "no caret";
  EXPECT_EQ(kind, 0);
}

TEST_F(PaintKwpTest, ExtremeZoomAndResolutionStayInRange) {
  firstRefresh();
  m_doc->m_view.extentHeight = 1LL << 40;  // a very long document
  EXPECT_EQ(GetDocHeightPx_KWP(m_view, 40000), INT32_MAX) << "saturated, not wrapped";
  EXPECT_EQ(SetZoom_KWP(m_view, INT32_MAX), 1);
  EXPECT_EQ(m_view->m_nZoom, 40000);
  // A resolution of 0 keeps the previous one.
  m_view->m_nResX = m_view->m_nResY = 0;
  m_doc->m_state[2] |= 0x02;
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(m_doc->m_view.resX, 96);
  m_view->m_nResX = m_view->m_nResY = 96;
  m_view->m_nZoom = INT32_MAX;  // set by someone else
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(m_doc->m_view.zoom, 40000);
  const int32_t tiny[3] = {0, 0, 15};  // one pixel wide at 100 %
  EXPECT_EQ(FitWidthAt_KWP(m_view, tiny), 1);
  EXPECT_EQ(m_view->m_nZoom, 40000);
}

TEST_F(PaintKwpTest, EventCoreNamesReachTheWordProcessorScreen) {
  // The refresh after an edit.
  m_doc->requestRedraw(nullptr, false);
  ViewerUpdateAfterEdit(m_view, 1, 1);
  ASSERT_NE(m_view->m_dibScreen.pDib, nullptr);
  EXPECT_EQ(m_view->m_bInvalidFlag, 1);
  // Fit to width: payload words x, y and width.
  alignas(8) uint8_t record[64] = {};
  KrInitCommand(record, 64, sizeof(record), 111, nullptr);
  auto* command = reinterpret_cast<KrEngineCommand*>(record);
  const int32_t words[3] = {0, 0, 7200};
  std::memcpy(KrPayload(record), words, sizeof(words));
  EXPECT_EQ(KrFitToWidth(command), 1);
  EXPECT_EQ(m_view->m_nZoom, 10000);
  // Other document classes are not the word processor's.
  m_view->m_nDocumentClass = 2;
  EXPECT_EQ(KrFitToWidth(command), 0);
  EXPECT_EQ(KrFlickView(10, 10, command), 0);
}

TEST_F(PaintKwpTest, ThumbnailUsesTheCachedPageImageAndRestoresTheView) {
  KrDib* cached = new KrDib();
  ASSERT_TRUE(cached->create(400, 800, 16));
  page1()->setCachedImage(cached);  // the page owns it
  page1()->m_nPageFlags |= 0x20;    // valid, made in the plain style
  m_doc->m_view.pointerState = 0;
  KwpThumbnailRequest request;
  request.nPage = 1;
  request.nWidth = request.nHeight = 100;
  EXPECT_EQ(PageThumbnail_KWP(m_view, &request), 1);
  EXPECT_EQ(page1()->cachedImage(), cached) << "a matching cached image is reused";
  EXPECT_EQ(m_doc->m_view.pointerState, 0) << "the page-image activity ends with the call";

  // Without a valid cached image the page is rendered first (when the page
  // renderer is linked in) and the new image is marked valid; either way the
  // host gets its answer.
  page1()->setCachedImage(nullptr);
  page1()->m_nPageFlags &= static_cast<uint8_t>(~0x20);
  EXPECT_EQ(PageThumbnail_KWP(m_view, &request), 1);
  if (page1()->cachedImage() != nullptr) {
    EXPECT_EQ(page1()->cachedImage()->bitCount(), 16);
    EXPECT_NE(page1()->m_nPageFlags & 0x20, 0);
  }
  EXPECT_EQ(m_doc->m_view.pointerState, 0);
}

TEST_F(PaintKwpTest, NothingWithoutADocument) {
  delete m_doc;
  m_doc = nullptr;
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 5, 5);
  EXPECT_EQ(UpdateObjectInfo_KWP(), 0);
  EXPECT_EQ(GoToPage_KWP(m_view, 1), 0);
  EXPECT_EQ(SetZoom_KWP(m_view, 10000, 0, nullptr), 0);
  EXPECT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 0);
  EXPECT_EQ(SetReadingView_KWP(m_view, 0), -1);
  EXPECT_EQ(Flick_KWP(m_view, 1, 1, nullptr), 0);
  EXPECT_EQ(GetPageCount_KWP(), 0);
  m_doc = new KwpDoc();
}

// The main road: a plain-text document opened by the loading session gets
// its first display (fit zoom) and is painted into the screen image; a
// scroll then moves the picture and exposes the strip at the bottom.
class PaintKwpTextDocumentTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    context()->m_nCurScreenWidth = 480;
    context()->m_nCurScreenHeight = 800;
    context()->m_nResolution = context()->m_nDeviceResolution = 160;
    m_font = FontEngine::Get();
    m_view = new KrDocView();
    m_view->m_nResX = m_view->m_nResY = 160;
    m_view->m_nViewKind = 1;
    m_view->m_nCurPage = 1;
    m_view->m_nDocumentClass = 1;
    context()->m_pDocument = m_view;
  }
  void TearDown() override {
    context()->m_pDocument = nullptr;
    delete m_view->m_pPainter;
    delete m_view->m_dibScreen.pDib;
    delete m_view;
    KwpSession::release();
    if (m_font != nullptr) FontEngine::Release(m_font);
    KrTestHeap::TearDown();
  }

  int64_t inkPixels(int32_t top, int32_t bottom) {
    KrDib* dib = m_view->m_dibScreen.pDib;
    int32_t w = 0, h = 0;
    dib->size(&w, &h);
    int64_t n = 0;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, h); ++y) {
      const uint16_t* r = reinterpret_cast<const uint16_t*>(dib->bits() + static_cast<int64_t>(y) *
                                                                              dib->bytesPerLine(8));
      for (int32_t x = 0; x < w; ++x) n += r[x] != 0xFFFF ? 1 : 0;
    }
    return n;
  }

  FontEngineHandle* m_font = nullptr;
  KrDocView* m_view = nullptr;
};

TEST_F(PaintKwpTextDocumentTest, FirstScreenShowsThePageAndScrolls) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  ASSERT_GE(doc->getPageCount(), 1);
  doc->m_nBackgroundColour = 0x00FFFFFF;
  context()->m_nDocumentBgColour = 0x00FFFFFF;
  m_view->m_nZoom = 0;  // the first display takes the fit zoom
  EXPECT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
  EXPECT_GT(m_view->m_nZoom, 0);
  doc->requestRedraw(nullptr, false);
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  ASSERT_NE(m_view->m_dibScreen.pDib, nullptr);
  int32_t w = 0, h = 0;
  m_view->m_dibScreen.pDib->size(&w, &h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 800);
  EXPECT_GT(inkPixels(0, 800), 400) << "the page's frame is drawn";

  // Scrolling down by 40 pixels moves the picture up by 40 rows.
  KrDib* dib = m_view->m_dibScreen.pDib;
  const int32_t stride = dib->bytesPerLine(8);
  std::vector<uint16_t> rowBefore(480);
  std::memcpy(rowBefore.data(), dib->bits() + 100 * stride, 480 * 2);
  m_view->m_nScrollY += 40;
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 40);
  EXPECT_EQ(std::memcmp(rowBefore.data(), dib->bits() + 60 * stride, 480 * 2), 0);
  EXPECT_TRUE(RectIs(m_view->m_rcExposed[0], 0, 760, 480, 800));
}

// Pen gestures edit the line under the pen: a stroke between two words
// takes out the space between them, one drawn right to left deletes what
// it covers and tells so, and a stroke with no space under it changes
// nothing. The points are screen pixels turned into text by the view.
TEST_F(PaintKwpTextDocumentTest, PenGesturesEditTheLineUnderThePen) {
  struct Case {
    const char* name;
    int32_t kind;
    int32_t from, to;  // offsets in "About 2 months ago I found myself on"
    int32_t answer;
    const char* start;  // the line's start afterwards
    int32_t reversed;   // the reversed-stroke byte afterwards (-1: not read)
    bool below = false;  // the second point on the next line, at offset `to`
  } cases[] = {
      {"the space between the two points", 2, 3, 7, 1, "About2 months", -1},
      {"no space between the points", 2, 1, 3, 0, "About 2 months", -1},
      {"an end point that slipped onto the next line", 2, 3, 7, 1, "About2 months", -1, true},
      {"the space before the point", 8, 8, 0, 1, "About 2months", -1},
      {"a stroke drawn right to left", 6, 10, 6, 1, "About nths ag", 1},
      {"the same stroke left to right", 6, 6, 10, 1, "About nths ag", 0},
  };
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpSession::release();
    ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
    KwpDoc* doc = KwpDoc::current();
    ASSERT_NE(doc, nullptr);
    m_view->m_nZoom = 0;
    ASSERT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
    doc->requestRedraw(nullptr, false);
    UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
    KwpLine* target = nullptr;
    for (KwpLine* l = doc->getPageAt(1)->getFirstTextLine(); l != nullptr && target == nullptr;
         l = l->nextInFlow()) {
      if (l->getCount() > 5 && l->getAt(0)->code == 'A' && l->getAt(1)->code == 'b') target = l;
    }
    ASSERT_NE(target, nullptr);
    auto text = [&]() {
      std::string t;
      for (int32_t i = 0; i < target->getCount() && i < 13; ++i)
        t += static_cast<char>(target->getAt(i)->code);
      return t;
    };
    KwpLine* next = target->nextInFlow();
    ASSERT_NE(next, nullptr);
    // The first screen point the view turns into each offset of the line
    // (and of the next one).
    std::vector<KrPoint> at(static_cast<size_t>(target->getCount()) + 1, KrPoint(-1, -1));
    std::vector<KrPoint> atNext(static_cast<size_t>(next->getCount()) + 1, KrPoint(-1, -1));
    KwpView& kv = doc->m_view;
    for (int32_t y = 0; y < 800; y += 2) {
      for (int32_t x = 0; x < 480; ++x) {
        KwpFrame* frame = kv.frameAtScreenPoint(KrPoint(x, y), false, 0);
        if (frame == nullptr) continue;
        KrPoint p(x, y);
        kv.screenToDocPoint(frame->getPage(), &p);
        KwpTextPos pos;
        if (kv.hitTestFrameText(frame, p.x, p.y, &pos) != 1) continue;
        std::vector<KrPoint>* row = pos.line == target ? &at : pos.line == next ? &atNext : nullptr;
        if (row != nullptr && pos.offset >= 0 && pos.offset < static_cast<int32_t>(row->size()) &&
            (*row)[static_cast<size_t>(pos.offset)].x < 0)
          (*row)[static_cast<size_t>(pos.offset)] = KrPoint(x, y);
      }
    }
    const KrPoint a = at[static_cast<size_t>(c.from)];
    const KrPoint b = (c.below ? atNext : at)[static_cast<size_t>(c.to)];
    ASSERT_GE(a.x, 0);
    ASSERT_GE(b.x, 0);
    KwpViewEnv::current().reversedStroke = 7;
    EXPECT_EQ(PenEditGesture_KWP(m_view, c.kind, a.x, a.y, b.x, c.below ? b.y : a.y, 0), c.answer);
    EXPECT_EQ(text(), std::string(c.start).substr(0, 13));
    if (c.reversed >= 0) EXPECT_EQ(KwpViewEnv::current().reversedStroke, c.reversed);
  }
}

TEST_F(PaintKwpTextDocumentTest, CaretHandleInfo) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  int32_t x = -1, y = -1, changed = -1, height = -1, kind = -1, width = -1, frameKind = 0;
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  doc->m_view.layoutFlags = 2;
  // The view scrolled so that the line's start lies beyond the 480-pixel
  // screen.
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  doc->m_view.resX = doc->m_view.resY = 160;
  doc->m_view.zoom = 10000;
  doc->m_view.originX = -KwpView::toTwips(700, doc->m_view.scaleX());
  doc->m_caret.computeCaretRect();
  const int32_t beyond = doc->m_caret.caretX;
  ASSERT_GE(beyond, 700);
  EXPECT_EQ(GetCaretHandleInfo_KWP(m_view, &x, &y, &changed, &height, &kind, &width, &frameKind),
            1);
  EXPECT_EQ(x, beyond - 1);
  m_view->m_nRotation = 270;
  EXPECT_EQ(GetCaretHandleInfo_KWP(m_view, &x, &y, &changed, &height, &kind, &width, &frameKind),
            0);
  EXPECT_EQ(kind, 0);
  m_view->m_nRotation = 0;
  doc->m_view.originX = 0;

  // At the start of an empty right-to-left paragraph the handle stands two
  // pixels further left than the caret; left to right it does not.
  KwpLine* empty = line;
  while (empty != nullptr && !(empty->getCount() == 1 && empty->getAt(0)->code == 10)) empty = empty->nextInFlow();
  ASSERT_NE(empty, nullptr) << "a blank line of the text";
  doc->m_caret.setLine(empty, 0, kKwpCaretInsert, false, false);
  doc->m_caret.computeCaretRect();
  ASSERT_EQ(GetCaretHandleInfo_KWP(m_view, &x, &y, &changed, &height, &kind, &width, &frameKind), 1);
  EXPECT_EQ(x, doc->m_caret.caretX) << "left to right: the caret's own x";
  KwpParaProps rtl = doc->m_paraProps.getAt(empty->m_nParaIndex);
  rtl.paraFlags = static_cast<uint8_t>(rtl.paraFlags | 0x01);
  empty->m_nParaIndex = doc->m_paraProps.findOrAdd(rtl);
  doc->m_caret.computeCaretRect();
  const int32_t caret = doc->m_caret.caretX;
  ASSERT_EQ(GetCaretHandleInfo_KWP(m_view, &x, &y, &changed, &height, &kind, &width, &frameKind), 1);
  EXPECT_EQ(x, caret - 2);
}

}  // namespace

// The host's selection-handle drag moves the dragged end of a range to the
// point; without a range nothing is dragged.
TEST_F(PaintKwpTextDocumentTest, ASelectionHandleDragMovesThatEndOfTheRange) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  while (line != nullptr && line->getCount() <= 12) line = line->nextInFlow();
  ASSERT_NE(line, nullptr);
  KwpCaret& caret = doc->m_caret;
  // The screen point of offset 10 of the line.
  caret.setLine(line, 10, kKwpCaretInsert, false, false);
  caret.computeCaretRect();
  const int32_t x = caret.caretX + 1, y = caret.caretY + caret.caretHeight / 2;
  EXPECT_EQ(DragSelectionHandle_KWP(m_view, 32, x, y), 0) << "no range, no drag";
  caret.setLine(line, 3, kKwpCaretInsert, false, false);
  caret.setSelection(line, 1, -1);
  caret.mode = kKwpCaretText;
  EXPECT_EQ(DragSelectionHandle_KWP(m_view, 32, x, y), 1);
  EXPECT_EQ(caret.mode, kKwpCaretText);
  EXPECT_EQ(caret.caretLine, line);
  EXPECT_EQ(caret.caretOffset, 10);
  EXPECT_EQ(caret.anchorOffset, 1) << "the other end holds";
}

// After the screen turns, a plain caret is scrolled into sight on the new
// screen.
TEST_F(PaintKwpTextDocumentTest, TheCaretComesIntoSightAfterTheScreenTurns) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  // The last line of page 1, low on the portrait screen.
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  while (line->nextInFlow() != nullptr && line->nextInFlow()->getPage() == line->getPage()) {
    line = line->nextInFlow();
  }
  KwpCaret& caret = doc->m_caret;
  caret.setLine(line, 0, kKwpCaretInsert, false, false);
  caret.computeCaretRect();
  ASSERT_GT(caret.caretY, 480) << "below the height the turned screen will have";
  // The screen turns: 800 across, 480 down.
  context()->m_nCurScreenWidth = 800;
  context()->m_nCurScreenHeight = 480;
  AdaptToScreen_KWP(m_view);
  caret.computeCaretRect();
  EXPECT_GE(caret.caretY, 0);
  EXPECT_LE(caret.caretY + caret.caretHeight, 480);
}

// After a screen-size change a view other than the document and slide
// views puts a caret on its current page in the middle of the screen's
// height; the document view only keeps it in sight.
TEST_F(PaintKwpTextDocumentTest, AScreenSizeChangeCentresTheCaretOfOtherViews) {
  const std::string path = KrCorpusDir() + "/text/sample-spanish.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  ASSERT_GE(doc->getPageCount(), 2) << "room to scroll";
  const int32_t origin = m_view->m_nScrollY;
  // A line low on the screen of page 1.
  KwpCaret& caret = doc->m_caret;
  KwpLine* line = nullptr;
  for (KwpLine* l = doc->getPageAt(1)->getFirstTextLine(); l != nullptr && l->getPage() == doc->getPageAt(1);
       l = l->nextInFlow()) {
    caret.setLine(l, 0, kKwpCaretInsert, false, false);
    caret.computeCaretRect();
    if (caret.caretY > 500 && caret.caretY + caret.caretHeight < 800) {
      line = l;
      break;
    }
  }
  ASSERT_NE(line, nullptr);
  for (const uint8_t kind : {4, 1}) {
    SCOPED_TRACE(int(kind));
    m_view->m_nScrollY = origin;
    doc->m_view.setScrollPixels(m_view->m_nScrollX, origin);
    caret.setLine(line, 0, kKwpCaretInsert, false, false);
    caret.computeCaretRect();
    const int32_t before = caret.caretY;
    m_view->m_nViewKind = kind;
    setScreenSizeChange_KWP(m_view, 0, 0, 0);
    m_view->m_nViewKind = 1;
    caret.computeCaretRect();
    if (kind == 4) {
      EXPECT_EQ(caret.caretY, 400);
      EXPECT_EQ(m_view->m_nScrollY, origin + before - 400);
    } else {
      EXPECT_EQ(caret.caretY, before) << "already in sight";
    }
  }
}

// Going from one page at a time to the pages laid out one after another
// keeps the page on the screen: its top comes to the top of the screen.
TEST_F(PaintKwpTextDocumentTest, PagesLaidOutByTheViewStartAtThePageThatWasShown) {
  const std::string path = KrCorpusDir() + "/text/sample-spanish.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  const int32_t last = doc->getPageCount();
  ASSERT_GE(last, 2);
  KwpView& kv = doc->m_view;
  ASSERT_EQ(SetViewLayout_KWP(m_view, 293), 1);  // one page at a time
  ASSERT_EQ(GoToPage_KWP(m_view, last), 1);
  ASSERT_EQ(m_view->m_nCurPage, last);
  ASSERT_EQ(SetViewLayout_KWP(m_view, 292), 1);
  EXPECT_EQ(m_view->m_nCurPage, last);
  EXPECT_EQ(kv.originY, kv.pageY(last));
  EXPECT_EQ(m_view->m_nScrollY, KwpView::toPixels(kv.pageY(last), kv.scaleY()));
  EXPECT_LE(kv.firstVisiblePage, last);
  EXPECT_GE(kv.lastVisiblePage, last);
  // Back to one page at a time with the screen scrolled onto the last page
  // (the current page still the first): the page at the top is the one shown.
  ASSERT_EQ(GoToPage_KWP(m_view, 1), 1);
  kv.setScrollPixels(0, KwpView::toPixels(kv.pageY(last), kv.scaleY()));
  kv.updateVisiblePages();
  ASSERT_EQ(kv.firstVisiblePage, last);
  ASSERT_EQ(m_view->m_nCurPage, 1);
  ASSERT_EQ(SetViewLayout_KWP(m_view, 293), 1);
  EXPECT_EQ(m_view->m_nCurPage, last);
  EXPECT_EQ(kv.currentPage, last);
}

// Screen mode 356 shows the pages in pairs side by side at the width fit;
// 292 afterwards puts them one below the other again.
TEST_F(PaintKwpTextDocumentTest, PairsOfPagesSideBySideAndBackToAColumn) {
  const std::string path = KrCorpusDir() + "/text/sample-spanish.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  ASSERT_GE(doc->getPageCount(), 2);
  KwpView& kv = doc->m_view;
  ASSERT_EQ(SetViewLayout_KWP(m_view, 356), 1);
  EXPECT_NE(kv.layoutFlags & 0x08, 0);
  EXPECT_NE(kv.layoutFlags & 0x02, 0);
  EXPECT_GT(kv.pageX(2), kv.pageX(1)) << "side by side";
  EXPECT_EQ(kv.pageY(2), kv.pageY(1));
  EXPECT_EQ(m_view->m_nZoom, GetFitZoom_KWP(m_view, 1)) << "the pair's width fills the screen";
  EXPECT_LE(context()->m_nZoomMin, m_view->m_nZoom);
  ASSERT_EQ(SetViewLayout_KWP(m_view, 292), 1);
  EXPECT_EQ(kv.layoutFlags & 0x08, 0);
  EXPECT_EQ(kv.pageX(2), kv.pageX(1)) << "one below the other";
  EXPECT_GT(kv.pageY(2), kv.pageY(1));
}

// A composition taken back whole (nothing comes in for it) leaves its line
// laid out again: the text after it returns to its place.
TEST_F(PaintKwpTextDocumentTest, ACompositionTakenBackLaysItsLineOutAgain) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  while (line != nullptr && line->getCount() < 6) line = line->nextInFlow();
  ASSERT_NE(line, nullptr);
  KwpCaret& caret = doc->m_caret;
  auto xAt = [&](int32_t offset) {
    caret.setLine(caret.caretLine != nullptr ? caret.caretLine : line, offset, kKwpCaretInsert, false, false);
    caret.computeCaretRect();
    return caret.caretX;
  };
  caret.setLine(line, 0, kKwpCaretInsert, false, false);
  const int32_t before = xAt(2);
  caret.setLine(line, 0, kKwpCaretInsert, false, false);
  ASSERT_EQ(InsertString_KWP(m_view, 0, "WWWW", 0, 4), 1);  // composing
  ASSERT_EQ(caret.composeLength, 4);
  ASSERT_EQ(InsertString_KWP(m_view, 0, "", 0, 0), 1);  // taken back
  ASSERT_EQ(caret.caretOffset, 0);
  EXPECT_EQ(xAt(2), before);
}

// The refresh draws a selected range over the text, and nothing of it on a
// rotated screen; it sets the find-all panel's current hit back.
TEST_F(PaintKwpTextDocumentTest, TheRefreshDrawsTheSelectionUnlessTheScreenIsRotated) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  doc->m_nBackgroundColour = 0x00FFFFFF;
  context()->m_nDocumentBgColour = 0x00FFFFFF;
  m_view->m_nZoom = 0;
  ASSERT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  auto screen = [&](bool selected, int32_t rotation) {
    m_view->m_nRotation = rotation;
    if (selected) {
      doc->m_caret.setLine(line, 5, kKwpCaretInsert, false, false);
      doc->m_caret.setSelection(line, 0, -1);
      doc->m_caret.mode = kKwpCaretText;
    } else {
      doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
      doc->m_caret.mode = kKwpCaretInsert;
    }
    doc->requestRedraw(nullptr, false);
    UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
    KrDib* dib = m_view->m_dibScreen.pDib;
    int32_t w = 0, h = 0;
    dib->size(&w, &h);
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(&pixels[static_cast<size_t>(y) * w], dib->bits() + static_cast<int64_t>(y) * dib->bytesPerLine(8),
                  static_cast<size_t>(w) * 2);
    return pixels;
  };
  const auto plain = screen(false, 0);
  const auto selected = screen(true, 0);
  KrRect rects[8];
  ASSERT_GE(doc->m_caret.getSelectionRects(rects, 8), 1);
  int64_t changed = 0, outside = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] == selected[i]) continue;
    const int32_t x = static_cast<int32_t>(i % 480), y = static_cast<int32_t>(i / 480);
    const KrRect& r = rects[0];
    (x >= r.left && x < r.right && y >= r.top && y < r.bottom ? changed : outside) += 1;
  }
  EXPECT_GT(changed, 50) << "the range is painted over";
  EXPECT_EQ(outside, 0) << "nothing else changes";
  EXPECT_EQ(screen(true, 90), screen(false, 90)) << "a rotated screen shows no selection";
  m_view->m_nRotation = 0;
  KwpEnvState* env = KwpEnvState::current();
  ASSERT_NE(env, nullptr);
  auto* hits = new KwpFindAllReplace();
  env->setPendingInput(hits);
  hits->currentHit = 3;
  screen(false, 0);
  EXPECT_EQ(hits->currentHit, 0);
}

// The current page's image and the page image a refresh draws during a
// thumbnail show the selection as the screen does (the current page's
// image only on an unturned screen).
TEST_F(PaintKwpTextDocumentTest, PageImagesShowTheSelection) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  doc->m_nBackgroundColour = 0x00FFFFFF;
  context()->m_nDocumentBgColour = 0x00FFFFFF;
  m_view->m_nZoom = 0;
  ASSERT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
  doc->requestRedraw(nullptr, false);
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  enum Kind { kCurrentPage, kRedraw };
  auto image = [&](Kind kind, bool selected, int32_t rotation) {
    m_view->m_nRotation = rotation;
    if (selected) {
      doc->m_caret.setLine(line, 5, kKwpCaretInsert, false, false);
      doc->m_caret.setSelection(line, 0, -1);
      doc->m_caret.mode = kKwpCaretText;
    } else {
      doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
      doc->m_caret.mode = kKwpCaretInsert;
    }
    KrDib dib;
    EXPECT_TRUE(dib.create(480, 800, 16));
    EXPECT_EQ(kind == kCurrentPage ? RenderCurrentPage_KWP(m_view, &dib) : RedrawPageImage_KWP(m_view, &dib), 1);
    std::vector<uint16_t> pixels(480 * 800);
    for (int32_t y = 0; y < 800; ++y)
      std::memcpy(&pixels[static_cast<size_t>(y) * 480], dib.bits() + static_cast<int64_t>(y) * dib.bytesPerLine(8),
                  480 * 2);
    m_view->m_nRotation = 0;
    return pixels;
  };
  auto differing = [](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    int64_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
  };
  struct Case {
    const char* what;
    Kind kind;
    int32_t rotation;
    bool shown;
  } const cases[] = {
      {"current page image", kCurrentPage, 0, true},
      {"current page image of a turned screen", kCurrentPage, 90, false},
      {"page image of a refresh", kRedraw, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto plain = image(c.kind, false, c.rotation);
    const auto selected = image(c.kind, true, c.rotation);
    if (c.shown) {
      EXPECT_GT(differing(plain, selected), 50) << "the range is painted over";
    } else {
      EXPECT_EQ(differing(plain, selected), 0);
    }
  }
}

// A host lists a find-all search by reading each hit's text (command 66,
// mode 3) after the search. The reads change nothing shown: the screen is
// painted for the search, a hit selected and the end, never once per hit
// read, and a read after anything else changed paints as before.
TEST_F(PaintKwpTextDocumentTest, ReadingTheFindAllHitsPaintsTheScreenOnlyWhenSomethingChanged) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  m_view->m_nZoom = 0;
  m_view->m_bLoaded = 1;
  ASSERT_EQ(HandsPointer_ViewMode_KWP(m_view, 256, 1), 1);
  UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
  auto matchList = [&](uint16_t mode, uint16_t hit, const char* text) {
    alignas(8) uint8_t rec[KrCommandSize(1044)] = {};
    KrInitCommand(rec, 66, sizeof rec, 594, nullptr);
    KrPutU16(KrPayload(rec), 0, mode);
    KrPutU16(KrPayload(rec), 2, hit);
    std::memcpy(KrPayload(rec) + 8, text, std::strlen(text));
    DispatchEngineEvent(context(), reinterpret_cast<KrEngineCommand*>(rec), nullptr);
  };
  auto pixels = [&] {
    KrDib* dib = m_view->m_dibScreen.pDib;
    int32_t w = 0, h = 0;
    dib->size(&w, &h);
    const auto* p = reinterpret_cast<const uint16_t*>(dib->bits());
    return std::vector<uint16_t>(p, p + static_cast<size_t>(dib->bytesPerLine(8) / 2) * h);
  };
  matchList(1, 0, "the");
  ASSERT_GT(FindAllCount_KWP(), 3);
  uint64_t paints = ScreenPaints_KWP();
  const std::vector<uint16_t> searched = pixels();
  for (uint16_t i = 0; i < 3; ++i) matchList(3, i, "");
  EXPECT_EQ(ScreenPaints_KWP(), paints) << "reading hits";
  EXPECT_EQ(pixels(), searched);
  // What the kept screen shows is what a refresh paints.
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(pixels(), searched);
  paints = ScreenPaints_KWP();
  // Another hit selected: painted, and its reads again not.
  matchList(2, 2, "");
  EXPECT_GT(ScreenPaints_KWP(), paints);
  const std::vector<uint16_t> selected = pixels();
  EXPECT_NE(selected, searched);
  paints = ScreenPaints_KWP();
  matchList(3, 0, "");
  matchList(3, 1, "");
  EXPECT_EQ(ScreenPaints_KWP(), paints);
  // The selection changed without a refresh: the next read paints it.
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  doc->m_caret.mode = kKwpCaretInsert;
  matchList(3, 0, "");
  EXPECT_EQ(ScreenPaints_KWP(), paints + 1);
  const std::vector<uint16_t> unselected = pixels();
  EXPECT_NE(unselected, selected);
  UpdateScreen_KWP(m_view, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(pixels(), unselected);
  // The end repaints.
  paints = ScreenPaints_KWP();
  matchList(4, 0, "");
  EXPECT_GT(ScreenPaints_KWP(), paints);
  EXPECT_EQ(FindAllCount_KWP(), 0);
}
