// The slide view's part of painting: the screen rectangle of a slide that is
// not loaded yet, and which slide the view marks as its current one.
#include <gtest/gtest.h>

#include <string>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/caret/KwpView.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

class SlideView : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->newDocument(kKwpDocPptx, 7);
    ASSERT_EQ(doc()->insertSlidePage(2), 1);
    ASSERT_EQ(doc()->insertSlidePage(3), 1);
    // One twip is one pixel.
    view().resX = view().resY = 1440;
    view().zoom = 10000;
  }
  KwpView& view() { return doc()->m_view; }
  KwpNeighbours& nb() { return KwpNeighbours::current(); }
};

TEST_F(SlideView, TheCurrentSlideIsMarkedOnlyAmongSeveralSlidesShownTogether) {
  struct Case {
    const char* where;
    uint8_t marking;
    int32_t layoutFlags;
    int32_t mode;
    int32_t slides;
    int32_t visible;  // slides on the screen from slide 1
    int32_t page;
    bool marked;
  };
  const Case cases[] = {
      {"current slide, slides one under another", 1, 2, 0, 3, 3, 2, true},
      {"marking switched off", 0, 2, 0, 3, 3, 2, false},
      {"another slide", 1, 2, 0, 3, 3, 1, false},
      {"one slide at a time", 1, 0, 0, 3, 3, 2, false},
      {"only the current slide on the screen", 1, 2, 0, 3, 1, 2, false},
      {"view mode 17", 1, 2, 17, 3, 3, 2, false},
      {"a deck of one slide", 1, 2, 0, 1, 1, 1, false},
  };
  for (const Case& c : cases) {
    view().markCurrentSlide = c.marking;
    view().layoutFlags = c.layoutFlags;
    view().firstVisiblePage = c.visible == 1 ? 2 : 1;
    view().lastVisiblePage = c.visible == 1 ? 2 : c.visible;
    view().pointerState = c.mode;
    view().currentPage = c.slides == 1 ? 1 : 2;
    while (doc()->getPageCount() > c.slides) doc()->m_pages.removePages(doc()->getPageCount(), 1, true);
    EXPECT_EQ(nb().viewMarksCurrentSlide(&view(), c.page), c.marked) << c.where;
  }
  // A document that is no presentation marks nothing.
  doc()->m_nViewKind = 1;
  EXPECT_FALSE(nb().viewMarksCurrentSlide(&view(), 1));
}

TEST_F(SlideView, ASlideNotLoadedYetHasTheSlideSizeOnScreen) {
  KrRect r;
  ASSERT_TRUE(nb().viewSlideRect(&view(), 3, &r));
  EXPECT_EQ(r.right - r.left, doc()->m_nSlideW);
  EXPECT_EQ(r.bottom - r.top, doc()->m_nSlideH);
  // Scrolled down by 1000 twips: the rectangle moves up with the canvas.
  view().originY = 1000;
  KrRect scrolled;
  ASSERT_TRUE(nb().viewSlideRect(&view(), 3, &scrolled));
  EXPECT_EQ(scrolled.top, r.top - 1000);
  EXPECT_FALSE(nb().viewSlideRect(&view(), 0, &r));
  EXPECT_FALSE(nb().viewSlideRect(nullptr, 1, &r));
  doc()->m_nSlideW = 0;
  EXPECT_FALSE(nb().viewSlideRect(&view(), 1, &r));
}

}  // namespace
