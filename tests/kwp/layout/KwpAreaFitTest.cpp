// Headers and footers follow their text: a header whose text grows pushes
// the page's body text down, and shrinks back (and lets the body move up)
// when its text goes; a footer grows upward and moves its anchored objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kwp/base/KwpEngineLinks.h"
#include "kwp/layout/KwpAreaFit.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

std::vector<int32_t> g_notices;
void RecordNotice(int32_t code) { g_notices.push_back(code); }

class KwpAreaFitTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    doc()->m_nViewKind = 1;
    KwpParaProps p;
    p.lineRule = 0;
    p.lineValue = 0;
    m_para = paraProps(p);
    m_bodyLine = paragraph(body(), u"body text", 0, m_para);
  }
  void TearDown() override {
    doc()->removeSectionLine(m_bodyLine);
    KwpLayoutTest::TearDown();
  }
  // An area frame in the page's second ring, made the section's header or
  // footer.
  KwpFrame* area(uint8_t type, const KrRect& r) {
    KwpFrame* f = new KwpFrame();
    f->m_nType = type;
    f->setContent(f->createContent(type));
    f->setId(doc()->issueFrameId(), 0);
    f->m_rect = r;
    page()->secondRing()->insertByOrder(f, kKwpOrderAppend);
    f->setPage(page(), 0);
    if (m_bodyLine->getSection() == nullptr) {
      m_bodyLine->setSectionRecord(new KwpSection());
      doc()->addSectionLine(m_bodyLine);
    }
    m_bodyLine->getSection()
        ->frames[type == kKwpFrameHeader ? KwpSection::kHeader : KwpSection::kFooter] = f;
    return f;
  }
  void lines(KwpFrame* f, int n) {
    for (int i = 0; i < n; ++i) paragraph(f, u"line", 0, m_para);
  }

  uint16_t m_para = 0;
  KwpLine* m_bodyLine = nullptr;
};

TEST_F(KwpAreaFitTest, HeaderGrowsIntoTheBodyAndShrinksBack) {
  layoutAll(body());
  const int32_t bodyTop = m_bodyLine->m_nTop;
  // 200 twips of room above the body's top edge, one line's worth.
  KwpFrame* header = area(kKwpFrameHeader, KrRect(1440, 1501, 10466, 1701));
  lines(header, 1);
  layoutAll(header);
  ASSERT_NE(KwpFrame::lastLine(header)->m_nTop, -9999);
  const int32_t oneLine = KwpLayout::areaContentHeight(header);
  ASSERT_GT(oneLine, 0);

  lines(header, 4);
  layoutAll(header);
  KwpLine* last = KwpFrame::lastLine(header);
  ASSERT_EQ(last->m_nTop, -9999) << "five lines do not fit the area";
  KwpLayout::fitAreaFrame(doc(), header);
  EXPECT_NE(last->m_nTop, -9999);
  const int32_t height = header->m_rect.bottom - header->m_rect.top;
  EXPECT_GT(height, 4 * oneLine);
  EXPECT_EQ(header->m_rect.top, 1501);
  EXPECT_GT(KwpNotes::headerIntrusion(page(), body()), 0);
  EXPECT_EQ(m_bodyLine->m_nTop, bodyTop + KwpNotes::headerIntrusion(page(), body()))
      << "the body text starts below the header";
  EXPECT_EQ(doc()->m_view.headerFooterNotice, 0);

  // Back to one line: the header shrinks, the body takes the room back.
  KwpLinkedText* text = header->linkedText();
  while (text->getCount() > 1) text->remove(text->last());
  KwpLineState::setPending(text->first(), true);
  layoutAll(header);
  KwpLayout::fitAreaFrame(doc(), header);
  EXPECT_EQ(header->m_rect.bottom - header->m_rect.top, oneLine);
  EXPECT_EQ(KwpNotes::headerIntrusion(page(), body()), 0);
  EXPECT_EQ(m_bodyLine->m_nTop, bodyTop);
}

// A header that cannot show all its text stops at half the page; while
// it is being edited the host hears of it once (core notice 13), until the
// text fits again.
TEST_F(KwpAreaFitTest, HeaderLongerThanHalfThePageStopsThere) {
  struct Case {
    const char* name;
    uint8_t editing;               // the view's header/footer editing flag
    std::vector<int32_t> notices;  // to the host over two fits
  };
  const Case cases[] = {{"not edited", 0, {}}, {"being edited", 1, {13}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_notices.clear();
    KwpSetCoreNotify(RecordNotice);
    doc()->m_view.headerFooterEditing = c.editing;
    doc()->m_view.clearHeaderFooterNotice();
    layoutAll(body());
    KwpFrame* header = area(kKwpFrameHeader, KrRect(1440, 1501, 10466, 1701));
    lines(header, 200);
    layoutAll(header);
    KwpLayout::fitAreaFrame(doc(), header);
    int32_t height = header->m_rect.bottom - header->m_rect.top;
    EXPECT_LE(height, page()->getHeight() / 2 - 720);
    EXPECT_GT(height, page()->getHeight() / 4);
    EXPECT_EQ(KwpFrame::lastLine(header)->m_nTop, -9999) << "the rest stays unplaced";
    EXPECT_EQ(doc()->m_view.headerFooterNotice, c.editing);
    // A second fit changes nothing, cannot loop and tells the host nothing
    // new.
    KrRect before = header->m_rect;
    KwpLayout::fitAreaFrame(doc(), header);
    EXPECT_EQ(header->m_rect.bottom, before.bottom);
    EXPECT_EQ(g_notices, c.notices);
    KwpSetCoreNotify(nullptr);
    doc()->m_view.headerFooterEditing = 0;
    m_bodyLine->getSection()->frames[KwpSection::kHeader] = nullptr;
    page()->secondRing()->remove(header);
  }
}

TEST_F(KwpAreaFitTest, FooterGrowsUpAndCarriesItsObjects) {
  layoutAll(body());
  KwpFrame* footer = area(kKwpFrameFooter, KrRect(1440, 15598, 10466, 15798));
  lines(footer, 3);
  // A floating picture anchored in the footer's first line.
  KwpFrame* picture = new KwpFrame();
  picture->m_nType = kKwpFramePicture;
  picture->setId(doc()->issueFrameId(), 0);
  picture->m_rect = KrRect(2000, 15600, 3000, 15700);
  KwpLine* first = KwpFrame::firstLine(footer);
  first->getAt(0)->attachFrame(doc(), picture);
  first->getAt(0)->setKind(kKwpCharObject);
  layoutAll(footer);
  ASSERT_EQ(KwpFrame::lastLine(footer)->m_nTop, -9999);
  KwpLayout::fitAreaFrame(doc(), footer);
  EXPECT_EQ(footer->m_rect.bottom, 15798);
  int32_t moved = footer->m_rect.top - 15598;
  EXPECT_LT(moved, 0);
  EXPECT_EQ(picture->m_rect.top, 15600 + moved);
  EXPECT_EQ(picture->m_rect.left, 2000);
}

TEST_F(KwpAreaFitTest, OtherFramesAreLeftAlone) {
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(0, 0, 100, 100));
  KwpLayout::fitAreaFrame(doc(), box);
  KwpLayout::shrinkHeaderFooter(doc(), box);
  KwpLayout::growHeaderFooter(doc(), box);
  EXPECT_EQ(box->m_rect.bottom, 100);
  KwpLayout::fitAreaFrame(nullptr, box);
  KwpLayout::fitAreaFrame(doc(), nullptr);
  EXPECT_EQ(KwpLayout::areaContentHeight(nullptr), -1);
}

}  // namespace
