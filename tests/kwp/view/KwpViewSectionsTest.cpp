// The host's section and header/footer questions through the view: the
// page's section record, the header/footer link options by page, the
// template query, the edit kind and its one-time notice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kwp/base/KwpEngineLinks.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/text/KwpLine.h"

namespace {

std::vector<int32_t> g_notices;
void Record(int32_t code) { g_notices.push_back(code); }

class KwpViewSectionsTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    doc()->m_nViewKind = 1;
    view()->resX = view()->resY = 96;
    view()->setSurfaceSize(800, 600);
    paragraph("body text");
    layoutAll(body());
    m_line = body()->linkedText()->first();
    m_section = new KwpSection();
    m_section->pageWidth = 11906;
    m_section->pageHeight = 16838;
    m_section->marginLeft = 1440;
    m_line->setSectionRecord(m_section);
    doc()->addSectionLine(m_line);
    caret().setLine(m_line, 0, kKwpCaretInsert, true, true);
    g_notices.clear();
    KwpSetCoreNotify(Record);
  }
  void TearDown() override {
    KwpSetCoreNotify(nullptr);
    doc()->removeSectionLine(m_line);
    KwpLayoutTest::TearDown();
  }

  KwpView* view() { return &doc()->m_view; }
  KwpCaret& caret() { return doc()->m_caret; }

  // The option record's two link bytes for the current page under the
  // page number `number`.
  std::pair<int, int> links(int32_t number) {
    page()->m_nPageNumber = number;
    uint8_t option[12] = {};
    EXPECT_EQ(view()->getSectionInfo(nullptr, nullptr, nullptr, nullptr, option, nullptr), 1);
    page()->m_nPageNumber = 1;
    return {option[6], option[7]};
  }

  KwpLine* m_line = nullptr;
  KwpSection* m_section = nullptr;
};

TEST_F(KwpViewSectionsTest, PageLayoutReportsTheCurrentPagesSection) {
  int32_t layout[16] = {};
  ASSERT_EQ(view()->getSectionInfo(layout, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(layout[0], 1) << "page 0 is the current page";
  EXPECT_EQ(layout[2], 1) << "the first section";
  EXPECT_EQ(layout[3], 1);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&layout[4]);
  EXPECT_EQ(bytes[0], 1) << "the section's first page";
  EXPECT_EQ(bytes[1], 1) << "odd";
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(layout[5], 210) << "11906 twips in millimetres";
  EXPECT_EQ(layout[6], 297);
  EXPECT_EQ(layout[7], 0) << "portrait";
  EXPECT_EQ(layout[10], 25);
  // A page beyond the document has no section.
  int32_t beyond[16] = {};
  beyond[0] = 9;
  EXPECT_EQ(view()->getSectionInfo(beyond, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  // The navigation record is never answered.
  int32_t navigation[4] = {1, 1, 1, 1};
  EXPECT_EQ(view()->getSectionInfo(nullptr, nullptr, nullptr, navigation, nullptr, nullptr), 0);
}

TEST_F(KwpViewSectionsTest, LinkOptionsFollowTheFirstEvenOrDefaultBands) {
  m_section->linkToPrevious[KwpSection::kFirstHeader] = 11;
  m_section->linkToPrevious[KwpSection::kFirstFooter] = 12;
  m_section->linkToPrevious[KwpSection::kHeader] = 21;
  m_section->linkToPrevious[KwpSection::kFooter] = 22;
  m_section->linkToPrevious[KwpSection::kEvenHeader] = 31;
  m_section->linkToPrevious[KwpSection::kEvenFooter] = 32;
  struct Case {
    uint8_t titlePage, oddEven;
    int32_t number;
    int header, footer;
  } cases[] = {
      {0, 0, 4, 21, 22},
      {0, 1, 4, 31, 32},  // an even page of a section with even bands
      {0, 1, 5, 21, 22},
      {1, 1, 4, 11, 12},  // the section's first page with a first band
  };
  for (const Case& c : cases) {
    m_section->titlePage = c.titlePage;
    m_section->oddEven = c.oddEven;
    EXPECT_EQ(links(c.number), std::make_pair(c.header, c.footer)) << int(c.titlePage) << int(c.oddEven) << c.number;
  }
}

TEST_F(KwpViewSectionsTest, TemplateQueryWithoutABandFallsToTheNextRecord) {
  int32_t templ[3] = {0, 0, 7};
  EXPECT_EQ(view()->getSectionInfo(nullptr, nullptr, templ, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(templ[2], 0) << "which 0 writes template 0";
  int32_t header[3] = {0, 1, 7};
  EXPECT_EQ(view()->getSectionInfo(nullptr, nullptr, header, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(header[1], 0) << "the page has no header";
  // The location reader still answers after the template reader found
  // nothing.
  m_section->headerDistance = 851;
  m_section->footerDistance = 992;
  int32_t again[3] = {0, 1, 7};
  int32_t location[3] = {};
  ASSERT_EQ(view()->getSectionInfo(nullptr, nullptr, again, nullptr, nullptr, location), 1);
  EXPECT_EQ(location[1], 851);
  EXPECT_EQ(location[2], 992);
}

TEST_F(KwpViewSectionsTest, EditKindAndItsNoticeOnce) {
  KwpFrame* notes = newFrame(kKwpFrameNotes, KrRect(1440, 14000, 10466, 15000));
  paragraph(notes, u"note");
  layoutAll(notes);
  caret().setLine(notes->linkedText()->first(), 0, kKwpCaretInsert, true, false);
  int32_t kind = -1;
  EXPECT_EQ(view()->getEditFrameKind(&kind), 0) << "not editing a band";
  EXPECT_EQ(kind, 3) << "the caret stands in a note area";
  view()->notifyHeaderFooterEditOnce();
  view()->headerFooterEditing = 1;
  view()->notifyHeaderFooterEditOnce();
  view()->notifyHeaderFooterEditOnce();
  EXPECT_EQ(g_notices, std::vector<int32_t>{13}) << "once while editing";
  view()->clearHeaderFooterNotice();
  view()->notifyHeaderFooterEditOnce();
  EXPECT_EQ(g_notices, (std::vector<int32_t>{13, 13}));
  int32_t edit[3] = {0, -1, -1};
  ASSERT_EQ(view()->getSectionInfo(nullptr, edit, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(edit[0], 1);
  EXPECT_EQ(edit[1], 3);
  EXPECT_EQ(edit[2], 0);
  view()->headerFooterEditing = 0;
}

// A second press on the page's note area while the body is edited moves
// the caret to the start of the notes, and one on the body from there goes
// back to the start of the page's text.
TEST_F(KwpViewSectionsTest, SecondPressesMoveBetweenTheBodyAndTheNotes) {
  view()->zoom = 10000;
  view()->originX = view()->originY = 0;
  view()->pointerMode = 1;
  KwpFrame* area = KwpNotes::createNoteFrame(body(), KrRect(1440, 14000, 10466, 15000));
  ASSERT_NE(area, nullptr);
  page()->secondRing()->insertByOrder(area, kKwpOrderAppend);
  ASSERT_EQ(KwpNotes::noteAreaOf(page(), body()), area);
  KwpLine* note = paragraph(area, u"some note text");
  layoutAll(area);
  auto screenOf = [&](const KwpFrame* f, int32_t dx, int32_t dy) {
    KrPoint p(f->m_rect.left + dx, f->m_rect.top + dy);
    view()->docToScreenPoint(page(), &p);
    return p;
  };
  caret().setLine(m_line, 5, kKwpCaretInsert, true, false);
  const KrPoint inNote = screenOf(area, 300, note->m_nTop - 50);
  view()->onPointerSecondDown(nullptr, nullptr, 0, inNote.x, inNote.y);
  EXPECT_EQ(caret().caretLine, note);
  EXPECT_EQ(caret().caretOffset, 0);
  EXPECT_EQ(caret().mode, kKwpCaretInsert) << "no word is selected yet";
  const KrPoint inBody = screenOf(body(), 300, 100);
  view()->onPointerSecondDown(nullptr, nullptr, 0, inBody.x, inBody.y);
  EXPECT_EQ(caret().caretLine, m_line);
  EXPECT_EQ(caret().caretOffset, 0);
  EXPECT_EQ(caret().mode, kKwpCaretInsert);
  page()->secondRing()->remove(area);
}

// A second press on the body while a header or footer is edited leaves
// the band: the host hears of it, and the caret goes to the start of the
// page's text (a word there is not selected).
TEST_F(KwpViewSectionsTest, ASecondPressOnTheBodyLeavesTheBandForThePagesText) {
  view()->zoom = 10000;
  view()->originX = view()->originY = 0;
  view()->pointerMode = 1;
  view()->headerFooterEditing = 1;
  caret().setLine(m_line, 5, kKwpCaretInsert, true, false);
  KrPoint at(body()->m_rect.left + 300, body()->m_rect.top + 100);
  view()->docToScreenPoint(page(), &at);
  g_notices.clear();
  view()->onPointerSecondDown(nullptr, nullptr, 0, at.x, at.y);
  EXPECT_EQ(view()->headerFooterEditing, 0);
  EXPECT_EQ(g_notices, std::vector<int32_t>{9});
  EXPECT_EQ(caret().caretLine, m_line);
  EXPECT_EQ(caret().caretOffset, 0);
  EXPECT_EQ(caret().mode, kKwpCaretInsert) << "no word is selected";
  EXPECT_EQ(view()->pointerMode, 1);
  EXPECT_EQ(view()->redrawKind, 1);
}

}  // namespace
