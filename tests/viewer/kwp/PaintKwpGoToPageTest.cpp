// A page jump outside the view's own page layout brings the caret's line,
// placed on the page's first text line, onto the screen.
#include <gtest/gtest.h>

#include <string>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/document/KwpPage.h"
#include "tests/kwp/KwpModelFixture.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/state/KrDocView.h"

namespace {

class GoToPageCaret : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    m_env = new KwpEnvState();
    KrGetContext()->m_pEnvState = m_env;
    // A screen of 600 pixels, one twip a pixel.
    m_env->m_bHasSurfaceSize = 1;
    m_env->m_nSurfaceW = 400;
    m_env->m_nSurfaceH = 600;
    doc()->newDocument(kKwpDocText, 7);
    KwpPage* page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    // Twelve paragraphs 200 twips apart in a body frame at the page's top.
    m_body = doc()->createFrame(kKwpFrameBody);
    m_body->setContent(m_body->createContent(kKwpFrameBody));
    m_body->m_rect = KrRect(0, 0, 4000, 4000);
    m_body->setPage(page, 0);
    for (int i = 0; i < 12; ++i) {
      KwpLine* l = makeLine("line\n");
      l->getAt(l->getCount() - 1)->code = 10;
      l->m_nTop = 200 + 200 * i;
      l->m_nExtentA = 150;
      l->m_nExtentB = 50;
      m_body->linkedText()->append(l);
    }
    page->bodyRing()->prepend(m_body);
    KwpView& v = doc()->m_view;
    v.resX = v.resY = 1440;
    v.zoom = 10000;
    m_view.m_nViewKind = 1;
    m_view.m_nCurPage = 1;
  }
  void TearDown() override {
    KrGetContext()->m_pEnvState = nullptr;
    delete m_env;
    KwpModelTest::TearDown();
  }
  KwpEnvState* m_env = nullptr;
  KwpFrame* m_body = nullptr;
  KrDocView m_view;
};

}  // namespace

TEST_F(GoToPageCaret, TheCaretsLineComesIntoSight) {
  KwpView& v = doc()->m_view;
  v.layoutFlags = 0;  // the document lays the pages out, not the view
  doc()->m_caret.setMode(kKwpCaretNone);
  // The screen shows the page from 2000 twips down, far below its first line.
  v.originY = v.pageY(1) + 2000;
  v.scrollY = v.originY;
  ASSERT_EQ(GoToPage_KWP(&m_view, 1), 1);
  KwpLine* first = KwpFrame::firstLine(m_body);
  ASSERT_EQ(doc()->m_caret.caretLine, first);
  const int64_t top = v.pageY(1) + m_body->m_rect.top + first->m_nTop - first->getHeight();
  const int64_t bottom = v.pageY(1) + m_body->m_rect.top + first->m_nTop;
  EXPECT_LE(v.originY, top) << "the caret's line is above the screen";
  EXPECT_GE(v.originY + 600, bottom) << "the caret's line is below the screen";
}

// A jump to a page lets go of the frames selected before it, whether the
// page is the one shown or another; a page out of range changes nothing.
TEST_F(GoToPageCaret, AJumpLetsGoOfTheSelectedFrames) {
  doc()->m_view.layoutFlags = 0;
  doc()->m_selFrames.append(m_body);
  ASSERT_EQ(GoToPage_KWP(&m_view, 2), 0);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 1) << "a refused jump keeps the selection";
  ASSERT_EQ(GoToPage_KWP(&m_view, 1), 1);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 0);
}

// With the view laying out its pages, a range whose caret end lies on a page
// off the screen makes the page of its anchor end current when that one is
// on the screen; without a range the first page on the screen is current.
TEST_F(GoToPageCaret, ARangeOffTheScreenKeepsItsAnchorsPageCurrent) {
  KwpPageArray* set = doc()->getPageSet();
  KwpLine* lines[4] = {KwpFrame::firstLine(m_body), nullptr, nullptr, nullptr};
  for (int n = 2; n <= 3; ++n) {
    KwpPage* p = new KwpPage(set);
    ASSERT_TRUE(set->insertAfter(set->getCount(), p, true));
    KwpPage::rebuildBodyFrames(p, doc());
    KwpFrame* f = p->getFirstFrame();
    ASSERT_NE(f, nullptr);
    if (f->content() == nullptr) f->setContent(f->createContent(kKwpFrameBody));
    KwpLine* l = makeLine("page\n");
    l->getAt(l->getCount() - 1)->code = 10;
    f->linkedText()->append(l);
    lines[n] = l;
  }
  ASSERT_EQ(doc()->getPageCount(), 3);
  KwpView& v = doc()->m_view;
  v.layoutFlags = kKwpLayoutByView;
  v.firstVisiblePage = 1;
  v.lastVisiblePage = 2;
  m_view.m_nPageCount = 3;
  struct Case {
    uint8_t mode;
    int anchor, caret;  // pages of the range's ends
    int32_t current;
  } cases[] = {{kKwpCaretText, 2, 3, 2}, {kKwpCaretText, 1, 2, 2}, {kKwpCaretText, 3, 3, 1},
               {kKwpCaretNone, 2, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << c.anchor << ".." << c.caret);
    KwpCaret& caret = doc()->m_caret;
    caret.mode = c.mode;
    caret.caretLine = lines[c.caret];
    caret.anchorLine = c.mode == kKwpCaretText ? lines[c.anchor] : nullptr;
    m_view.m_nCurPage = 1;
    SyncPageInfo_KWP(&m_view);
    EXPECT_EQ(m_view.m_nCurPage, c.current);
  }
  doc()->m_caret.mode = kKwpCaretNone;
  doc()->m_caret.caretLine = doc()->m_caret.anchorLine = nullptr;
}
