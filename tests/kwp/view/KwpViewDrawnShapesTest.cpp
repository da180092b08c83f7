// Frames the pointer places: a pasted frame cascades off the frames it
// would cover and stays on its page.
#include <gtest/gtest.h>

#include <cstdint>

#include "kwp/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpPage.h"
#include "kwp/view/KwpView.h"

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

}  // namespace
