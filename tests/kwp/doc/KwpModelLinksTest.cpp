// The model's links into the document: a header or footer that several
// pages share belongs to the page the view is on while that page shows it;
// a line asks layout to lay the paragraph end before it out again.
#include <gtest/gtest.h>

#include "kwp/model/document/KwpSection.h"
#include "tests/kwp/layout/KwpLayoutFixture.h"

namespace {

class KwpModelLinksTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    doc()->m_nViewKind = 1;
    // Body text over three pages at least, one section with one header.
    m_first = paragraph(body(), u"first");
    for (int32_t i = 0; i < 200; ++i) paragraph(body(), u"a line of body text");
    m_header = new KwpFrame();
    m_header->m_nType = kKwpFrameHeader;
    m_header->setContent(m_header->createContent(kKwpFrameHeader));
    m_header->setId(doc()->issueFrameId(), 0);
    m_header->m_rect = KrRect(1440, 700, 10466, 1400);
    page()->secondRing()->insertByOrder(m_header, kKwpOrderAppend);
    m_header->setPage(page(), 0);
    m_first->setSectionRecord(new KwpSection());
    doc()->addSectionLine(m_first);
    m_first->getSection()->frames[KwpSection::kHeader] = m_header;
    layoutAll(body());
  }
  void TearDown() override {
    doc()->removeSectionLine(m_first);
    KwpLayoutTest::TearDown();
  }

  KwpLine* m_first = nullptr;
  KwpFrame* m_header = nullptr;
};

TEST_F(KwpModelLinksTest, ASharedHeaderBelongsToThePageTheViewIsOn) {
  ASSERT_GE(doc()->getPageCount(), 3);
  for (int32_t n = 1; n <= 3; ++n) ASSERT_EQ(doc()->getPageAt(n)->getHeaderFrame(), m_header) << n;
  struct Case {
    const char* name;
    uint8_t viewKind;
    int32_t currentPage;
    int32_t expected;  // the header's page number afterwards
  };
  const Case cases[] = {
      {"on page 3", 1, 3, 3},
      {"back on page 2", 1, 2, 2},
      {"past the last page: the page it had", 1, 9999, 2},
      {"a presentation keeps the page it had", 3, 1, 2},
      {"on page 1", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc()->m_nViewKind = c.viewKind;
    doc()->m_view.currentPage = c.currentPage;
    KwpPage* page = m_header->getPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_nPageNumber, c.expected);
    EXPECT_EQ(m_header->storedPage(), page);
  }
  // A frame that the view's page does not show keeps its own page.
  KwpFrame* other = new KwpFrame();
  other->m_nType = kKwpFrameFooter;
  other->setPage(doc()->getPageAt(2), 0);
  doc()->m_view.currentPage = 3;
  EXPECT_EQ(other->getPage(), doc()->getPageAt(2));
  delete other;
}

using KwpLineRelayoutTest = KwpLayoutTest;

TEST_F(KwpLineRelayoutTest, AParagraphEndMarkedAgainIsLaidOutAtOnce) {
  KwpLine* first = paragraph(body(), u"first paragraph");
  KwpLine* second = paragraph(body(), u"second");
  KwpLine* third = paragraph(body(), u"third", 0, 0, false);  // ends without a mark
  layoutAll(body());
  ASSERT_FALSE(first->needsLayout());
  ASSERT_FALSE(second->needsLayout());
  struct Case {
    const char* name;
    KwpLine* line;      // whose previous line is looked at
    KwpLine* previous;  // laid out again afterwards
  };
  const Case cases[] = {{"after a paragraph mark", second, first},
                        {"after another", third, second}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.line->markPrevParaPending(doc());
    EXPECT_FALSE(c.previous->needsLayout());
    EXPECT_GT(c.previous->m_cellX.count(), static_cast<uint32_t>(c.previous->getCount()));
  }
  // Without a paragraph end before it nothing is marked.
  first->markPrevParaPending(doc());
  EXPECT_FALSE(first->needsLayout());
}

}  // namespace
