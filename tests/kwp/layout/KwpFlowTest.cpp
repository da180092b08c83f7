// Page flow, keep rules, redraw regions and relayout after edits, on
// generated documents in the default A4 page (body frame 1440..10466 x
// 1701..15398 twips; with the stand-in measurer a one-line paragraph
// advances 300 twips).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kwp/layout/KwpContinuedTables.h"
#include "kwp/layout/KwpKeepRules.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpPageFlow.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpLineEdit.h"
#include "tests/kwp/layout/KwpLayoutFixture.h"

namespace {

constexpr int32_t kLinesPerPage = 45;

class KwpFlowTest : public KwpLayoutTest {
 protected:
  // n one-line paragraphs "Line k" with the paragraph record.
  std::vector<KwpLine*> lines(int32_t n, uint16_t para = 0) {
    std::vector<KwpLine*> out;
    for (int32_t i = 0; i < n; ++i) {
      std::string t = "Line " + std::to_string(i);
      out.push_back(paragraph(body(), std::u16string(t.begin(), t.end()), 0, para));
    }
    return out;
  }
  int32_t pageOf(KwpLine* l) { return KwpLayout::linePageNumber(doc(), l); }
  int32_t pages() { return doc()->getPageCount(); }
};

struct PageCountCase {
  int32_t lines;
  int32_t pages;
};

class KwpPageCountTest : public KwpFlowTest, public ::testing::WithParamInterface<PageCountCase> {};

// A one-line paragraph advances 300 twips (first baseline at 200), so 45
// fit into the 13,697-twip body: 10 lines take one page, 100 lines three
// (45 + 45 + 10), 1,000 lines twenty-three (22 full pages and 10 lines).
TEST_P(KwpPageCountTest, PlainTextFillsPagesInOrder) {
  const PageCountCase& c = GetParam();
  std::vector<KwpLine*> ls = lines(c.lines);
  EXPECT_EQ(layoutAll(body()), nullptr);
  EXPECT_EQ(pages(), c.pages);
  int32_t previousPage = 1;
  int32_t onPage = 0;
  for (size_t i = 0; i < ls.size(); ++i) {
    KwpLine* l = ls[i];
    ASSERT_FALSE(KwpLineState::unplaced(l)) << i;
    ASSERT_FALSE(KwpLineState::pending(l)) << i;
    int32_t p = pageOf(l);
    ASSERT_GE(p, previousPage) << i;
    if (p != previousPage) {
      EXPECT_EQ(onPage, kLinesPerPage) << "page " << previousPage;
      // Overflow goes to the FRONT of the next frame: the page starts with it.
      EXPECT_EQ(l->m_pOwner->first(), l) << i;
      onPage = 0;
    }
    previousPage = p;
    ++onPage;
  }
  EXPECT_EQ(pageOf(ls.back()), c.pages);
}

INSTANTIATE_TEST_SUITE_P(Counts, KwpPageCountTest,
                         ::testing::Values(PageCountCase{10, 1}, PageCountCase{100, 3},
                                           PageCountCase{1000, 23}));

}  // namespace
namespace {

// One paragraph of a keep-rule scene: its length in text lines (90 letters
// each) and its keep flags.
struct ParaSpec {
  int32_t lineCount;
  uint8_t keep;
};

struct KeepCase {
  const char* name;
  int32_t fillers;  // one-line paragraphs before the scene
  std::vector<ParaSpec> paras;
  // Expected first line of page 2: paragraph of the scene and line in it.
  int32_t para;
  int32_t line;
};

class KwpKeepTest : public KwpFlowTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KwpKeepTest, MovesWhatTheRuleKeepsTogether) {
  const KeepCase& c = GetParam();
  lines(c.fillers);
  std::vector<KwpLine*> firsts;
  for (const ParaSpec& p : c.paras) {
    KwpParaProps props;
    props.breakFlags = static_cast<uint8_t>(0x06 | p.keep);
    uint16_t para = paraProps(props);
    int32_t n = p.lineCount * 90 - 10;
    std::u16string text(static_cast<size_t>(n), u'a');
    firsts.push_back(paragraph(body(), text, 0, para));
  }
  lines(3);
  layoutAll(body());
  KwpPage* second = doc()->getPageAt(2);
  ASSERT_NE(second, nullptr);
  KwpLine* top = second->getFirstTextLine();
  ASSERT_NE(top, nullptr);
  KwpLine* expected = firsts[static_cast<size_t>(c.para)];
  for (int32_t k = 0; k < c.line; ++k) expected = expected->nextInFlow();
  EXPECT_EQ(top, expected);
  // Everything after the moved lines is laid out again, in order.
  for (KwpLine* l = top; l != nullptr; l = l->nextInFlow()) {
    ASSERT_FALSE(KwpLineState::pending(l));
    ASSERT_FALSE(KwpLineState::unplaced(l));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, KwpKeepTest,
    ::testing::Values(
        // Without flags the page breaks after 45 lines.
        KeepCase{"none", 43, {{3, 0}}, 0, 2},
        KeepCase{"together", 43, {{3, KwpLayout::kKeepTogether}}, 0, 0},
        KeepCase{"togetherAtTop", 0, {{50, KwpLayout::kKeepTogether}}, 0, 45},
        KeepCase{"widowTwoLines", 44, {{2, KwpLayout::kWidowControl}}, 0, 0},
        KeepCase{"widowThreeLines", 43, {{3, KwpLayout::kWidowControl}}, 0, 0},
        KeepCase{"widowFiveLines", 41, {{5, KwpLayout::kWidowControl}}, 0, 3},
        KeepCase{"orphan", 44, {{3, KwpLayout::kWidowControl}}, 0, 0},
        KeepCase{"orphanWithoutControl", 44, {{3, 0}}, 0, 1},
        KeepCase{"headings",
                 43,
                 {{1, KwpLayout::kKeepWithNext}, {1, KwpLayout::kKeepWithNext}, {1, 0}},
                 0,
                 0},
        KeepCase{"withNextMultiLine", 42, {{3, KwpLayout::kKeepWithNext}, {2, 0}}, 0, 0},
        // A chain of paragraphs kept with their next goes over whole: the
        // first of three headings stayed behind, and a two-line one did.
        KeepCase{"headingChain",
                 42,
                 {{1, KwpLayout::kKeepWithNext},
                  {1, KwpLayout::kKeepWithNext},
                  {1, KwpLayout::kKeepWithNext},
                  {1, 0}},
                 0,
                 0},
        KeepCase{"chainAfterMultiLine",
                 42,
                 {{2, KwpLayout::kKeepWithNext}, {1, KwpLayout::kKeepWithNext}, {1, 0}},
                 0,
                 0},
        KeepCase{"chainBeforeMultiLine",
                 41,
                 {{1, KwpLayout::kKeepWithNext}, {3, KwpLayout::kKeepWithNext}, {2, 0}},
                 0,
                 0}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

TEST_F(KwpFlowTest, KeepPassStopsBeyondThePageLimit) {
  std::vector<KwpLine*> ls = lines(100);
  layoutAll(body());
  ASSERT_EQ(pages(), 3);
  EXPECT_EQ(KwpLayout::applyKeepRules(doc(), ls[0], nullptr, 2), ls[2 * kLinesPerPage]);
  EXPECT_EQ(KwpLayout::applyKeepRules(doc(), ls[0], ls[10], 0), ls[10]);
  EXPECT_EQ(KwpLayout::applyKeepRules(doc(), ls[0], nullptr, 0), nullptr);
}

// A keep move whose new layout pushes lines onto a page past the pass's
// limit: the lines laid out there before stood at their old tops, under
// the lines pushed in front of them, and the next step, which goes on
// from the first line left pending, never laid them out again.
TEST_F(KwpFlowTest, LinesAKeepMovePushesPastThePageLimitAreLaidOutByTheNextStep) {
  lines(kLinesPerPage - 4);
  KwpParaProps props;
  props.breakFlags = static_cast<uint8_t>(0x06 | KwpLayout::kKeepTogether);
  KwpLine* kept = paragraph(body(), std::u16string(440, u'a'), 0, paraProps(props));
  lines(kLinesPerPage + 10);
  KwpLayout::layoutText(doc(), body()->linkedText()->first(), nullptr, false, 2, false, false);
  KwpLine* last = doc()->getLastBodyLine();
  ASSERT_NE(last, nullptr);
  KwpLayout::layoutText(doc(), last->firstPendingBefore(), nullptr, false, 0, false, false);
  ASSERT_EQ(pages(), 3);
  KwpLine* previous = nullptr;
  for (KwpLine* l = body()->linkedText()->first(); l != nullptr; l = l->nextInFlow()) {
    ASSERT_FALSE(KwpLineState::pending(l));
    ASSERT_FALSE(KwpLineState::unplaced(l));
    if (previous != nullptr && pageOf(previous) == pageOf(l)) {
      EXPECT_GT(l->m_nTop, previous->m_nTop) << "page " << pageOf(l);
    }
    previous = l;
  }
  // The five-line paragraph went over whole.
  EXPECT_EQ(doc()->getPageAt(2)->getFirstTextLine(), kept);
}

}  // namespace

namespace {

TEST_F(KwpFlowTest, EditRelaysOnlyTheChangedRange) {
  std::vector<KwpLine*> ls = lines(1000);
  layoutAll(body());
  ASSERT_EQ(pages(), 23);
  int32_t top501 = ls[501]->m_nTop;
  KwpPage* page501 = ls[501]->getPage();

  // Same length: the layout converges right after the edited line.
  ls[500]->getAt(0)->code = u'X';
  KwpLineState::setPending(ls[500], true);
  int64_t before = KwpLayout::formatAttempts();
  EXPECT_NE(KwpLayout::relayoutEdit(doc(), ls[500], ls[500], 0, 0, 0), 0);
  EXPECT_LE(KwpLayout::formatAttempts() - before, 4);
  EXPECT_FALSE(KwpLineState::pending(ls[500]));
  EXPECT_EQ(ls[501]->m_nTop, top501);
  EXPECT_EQ(ls[501]->getPage(), page501);

  // A range of two lines goes through the whole driver and still stops.
  KwpLineState::setPending(ls[10], true);
  KwpLineState::setPending(ls[11], true);
  before = KwpLayout::formatAttempts();
  EXPECT_NE(KwpLayout::relayoutEdit(doc(), ls[10], ls[11], 0, KwpLayout::kRedrawBelow, 0), 0);
  EXPECT_LE(KwpLayout::formatAttempts() - before, 8);
}

TEST_F(KwpFlowTest, EditThatGrowsAParagraphFlowsTheRestOn) {
  std::vector<KwpLine*> ls = lines(2 * kLinesPerPage);
  layoutAll(body());
  ASSERT_EQ(pages(), 2);
  // The first paragraph becomes two text lines: the last line of page 1
  // moves to the front of page 2.
  KwpLine* edited = ls[0];
  KwpItemList* cells = new KwpItemList(121);
  for (int32_t i = 0; i < 121; ++i) cells->cellAt(i)->code = i < 120 ? u'a' : 10;
  edited->setCells(cells);
  KwpLineState::setPending(edited, true);
  EXPECT_NE(KwpLayout::relayoutEdit(doc(), edited, edited, 0, 0, 0), 0);
  EXPECT_EQ(pageOf(ls[kLinesPerPage - 2]), 1);
  EXPECT_EQ(pageOf(ls[kLinesPerPage - 1]), 2);
  EXPECT_EQ(doc()->getPageAt(2)->getFirstTextLine(), ls[kLinesPerPage - 1]);
  EXPECT_EQ(pages(), 3);
  EXPECT_EQ(pageOf(ls.back()), 3);

  // Shrinking it again (the paragraph's second line goes) pulls the line
  // back from the front of page 2.
  KwpLine* second = edited->nextInFlow();
  ASSERT_NE(second, ls[1]);
  second->m_pOwner->remove(second);
  KwpItemList* shorter = new KwpItemList(3);
  for (int32_t i = 0; i < 3; ++i) shorter->cellAt(i)->code = i < 2 ? u'a' : 10;
  edited->setCells(shorter);
  edited->setFlag(kKwpLineParaPos, 3);
  KwpLineState::setPending(edited, true);
  KwpLineState::setPending(ls[1], true);
  EXPECT_NE(KwpLayout::relayoutEdit(doc(), edited, ls[1], 0, KwpLayout::kRedrawBelow, 0), 0);
  EXPECT_EQ(pageOf(ls[kLinesPerPage - 1]), 1);
  EXPECT_EQ(doc()->getPageAt(2)->getFirstTextLine(), ls[kLinesPerPage]);
  EXPECT_EQ(pageOf(ls.back()), 2);
  for (KwpLine* l : ls) ASSERT_FALSE(KwpLineState::pending(l));
}

// A line laid out again removes the empty lines that follow it, also
// those that begin the next page's frame: they held no text and would keep
// their room at the top of that page.
TEST_F(KwpFlowTest, EmptyLinesAfterALineGoAlsoAtTheStartOfTheNextFrame) {
  std::vector<KwpLine*> ls = lines(kLinesPerPage + 3);
  layoutAll(body());
  ASSERT_EQ(pages(), 2);
  KwpLine* last = ls[kLinesPerPage - 1];
  KwpLine* next = ls[kLinesPerPage];
  ASSERT_EQ(pageOf(last), 1);
  KwpLinkedText* second = next->m_pOwner;
  ASSERT_NE(second, last->m_pOwner);
  KwpLine* empty = new KwpLine();
  empty->setCells(new KwpItemList(0));
  second->prepend(empty);
  ASSERT_EQ(last->nextInFlow(), empty);
  KwpLineState::setPending(last, true);
  EXPECT_NE(KwpLayout::relayoutEdit(doc(), last, last, 0, 0, 0), 0);
  EXPECT_EQ(last->nextInFlow(), next);
  EXPECT_EQ(second->first(), next);
}

TEST_F(KwpFlowTest, BadInputChangesNothing) {
  KwpLine* l = paragraph("Alone");
  EXPECT_EQ(KwpLayout::flowToNextPage(nullptr, page(), body(), l), 0);
  EXPECT_EQ(KwpLayout::flowToNextPage(doc(), page(), body(), nullptr), 0);
  EXPECT_EQ(KwpLayout::relayoutEdit(doc(), nullptr, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(KwpLayout::insertPage(doc(), 99, false, true, false), nullptr);
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(KwpLayout::applyKeepRules(nullptr, l, nullptr, 0), nullptr);
  EXPECT_FALSE(KwpLayout::moveLinesToFrame(l, body()));
  EXPECT_EQ(l->m_pOwner, body()->linkedText());
}

TEST_F(KwpFlowTest, InsertedPageCopiesTheModel) {
  KwpFrame* next = KwpLayout::insertPage(doc(), 1, false, true, false);
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(pages(), 2);
  KwpPage* p2 = doc()->getPageAt(2);
  EXPECT_EQ(p2->m_nPageNumber, 2);
  EXPECT_EQ(p2->getWidth(), page()->getWidth());
  EXPECT_EQ(p2->getHeight(), page()->getHeight());
  EXPECT_EQ(next->m_nType, kKwpFrameBody);
  EXPECT_EQ(next->storedPage(), p2);
  EXPECT_EQ(next->m_rect.top, body()->m_rect.top);
  EXPECT_EQ(next->m_rect.bottom, body()->m_rect.bottom);
  // Before page 1: the new page takes number 1 and the old one moves back.
  EXPECT_EQ(KwpLayout::insertPage(doc(), 1, true, false, false), nullptr);  // no body asked
  EXPECT_EQ(pages(), 3);
  EXPECT_EQ(page()->m_nPageNumber, 2);
}

// Text after a page break gets a page of its own, except while notes are
// being placed: then no page goes in and the text stays where it is.
TEST_F(KwpFlowTest, NoPageBreaksInWhileNotesArePlaced) {
  KwpLine* first = paragraph("One");
  KwpLine* second = paragraph("Two");
  (void)first;
  for (const bool placingNotes : {true, false}) {
    SCOPED_TRACE(placingNotes ? "placing notes" : "plain layout");
    const int32_t before = pages();
    KwpLayoutEnv::current().noNoteRenumbering = placingNotes ? 1 : 0;
    const int32_t moved = KwpLayout::breakToNewPage(doc(), page(), body(), second);
    KwpLayoutEnv::current().noNoteRenumbering = 0;
    EXPECT_EQ(moved, placingNotes ? 0 : 1);
    EXPECT_EQ(pages(), placingNotes ? before : before + 1);
    EXPECT_EQ(second->ownerFrame() == body(), placingNotes);
  }
}

// Asked to, the view goes to the inserted page; otherwise its page stays.
TEST_F(KwpFlowTest, AnInsertedPageBecomesTheViewsPageWhenAsked) {
  doc()->m_view.currentPage = 1;
  ASSERT_NE(KwpLayout::insertPage(doc(), 1, false, true, false), nullptr);
  EXPECT_EQ(doc()->m_view.currentPage, 1);
  ASSERT_NE(KwpLayout::insertPage(doc(), 2, false, true, true), nullptr);
  EXPECT_EQ(doc()->m_view.currentPage, 3);
  EXPECT_EQ(KwpLayout::insertPage(doc(), 1, true, false, true), nullptr);  // no body asked
  EXPECT_EQ(doc()->m_view.currentPage, 1);
}

// A page that layout puts into the master pages (their set current) has no
// master link of its own; among the document's pages a new page goes on
// with its neighbour's master. The other page flags are those of a new page.
TEST_F(KwpFlowTest, APageInsertedAmongTheMastersHasNoMaster) {
  struct Case {
    bool masterSet;
    int32_t masterIndex;
    bool linked;
  } cases[] = {{false, 1, true}, {true, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masterSet);
    if (c.masterSet) doc()->m_flags[0] |= 0x02;
    KwpPageArray* set = doc()->getPageSet();
    const int32_t before = set->getCount();
    ASSERT_GE(before, 1);
    KwpPage* model = set->getAt(before);
    model->m_nMasterIndex = 1;
    model->m_nPageFlags |= KwpPage::kMasterLink;
    KwpLayout::insertPage(doc(), before, false, false, false);
    ASSERT_EQ(set->getCount(), before + 1);
    KwpPage* made = set->getAt(before + 1);
    EXPECT_EQ(made->m_nMasterIndex, c.masterIndex);
    EXPECT_EQ((made->m_nPageFlags & KwpPage::kMasterLink) != 0, c.linked);
    const KwpPage fresh(nullptr);
    EXPECT_EQ(made->m_nPageFlags & ~KwpPage::kMasterLink, fresh.m_nPageFlags & ~KwpPage::kMasterLink);
    doc()->m_flags[0] &= ~0x02;
  }
}

// With odd and even pages (the page-number sections decide the sides) a
// new page takes the set-up of its parity: after page 1 the even template,
// else the page two back. The pages after it changed parity: each one laid
// out as its new parity's mirror takes its template's margins, its frames
// moving across by the difference.
TEST_F(KwpFlowTest, OddAndEvenPagesKeepTheirMarginsWhenAPageGoesIn) {
  KwpPageArray* templates = &doc()->m_printPages;
  KwpPage* odd = templates->getAt(1);
  ASSERT_NE(odd, nullptr);
  KwpPage* even = new KwpPage(templates);
  ASSERT_TRUE(templates->insertAfter(1, even, true));
  for (KwpPage* p : {odd, even, page()}) p->m_size = page()->m_size;
  odd->m_props.leftMargin = page()->m_props.leftMargin = 1000;
  odd->m_props.rightMargin = page()->m_props.rightMargin = 2000;
  even->m_props.leftMargin = 2000;
  even->m_props.rightMargin = 1000;
  doc()->m_sections.m_bParityMode = 1;

  struct Margins {
    int32_t left, right;
    bool operator==(const Margins& o) const { return left == o.left && right == o.right; }
  };
  auto margins = [&]() {
    std::vector<Margins> out;
    for (int32_t n = 1; n <= pages(); ++n) {
      out.push_back({doc()->getPageAt(n)->m_props.leftMargin, doc()->getPageAt(n)->m_props.rightMargin});
    }
    return out;
  };
  auto bodyLeft = [&](int32_t n) { return doc()->getPageAt(n)->getFirstFrame()->m_rect.left; };
  ASSERT_NE(KwpLayout::insertPage(doc(), 1, false, true, false), nullptr);
  ASSERT_NE(KwpLayout::insertPage(doc(), 2, false, true, false), nullptr);
  EXPECT_EQ(margins(), (std::vector<Margins>{{1000, 2000}, {2000, 1000}, {1000, 2000}}));
  KwpPage* wasSecond = doc()->getPageAt(2);
  KwpPage* wasThird = doc()->getPageAt(3);
  const int32_t secondLeft = bodyLeft(2), thirdLeft = bodyLeft(3);

  // A page after page 1: the later pages swap sides.
  ASSERT_NE(KwpLayout::insertPage(doc(), 1, false, true, false), nullptr);
  ASSERT_EQ(pages(), 4);
  EXPECT_EQ(margins(), (std::vector<Margins>{{1000, 2000}, {2000, 1000}, {1000, 2000}, {2000, 1000}}));
  EXPECT_EQ(doc()->getPageAt(3), wasSecond);
  EXPECT_EQ(bodyLeft(3), secondLeft - 1000);
  EXPECT_EQ(doc()->getPageAt(4), wasThird);
  EXPECT_EQ(bodyLeft(4), thirdLeft + 1000);

  // Without odd and even pages every page keeps its set-up.
  doc()->m_sections.m_bParityMode = 0;
  ASSERT_NE(KwpLayout::insertPage(doc(), 1, false, true, false), nullptr);
  EXPECT_EQ(margins(),
            (std::vector<Margins>{{1000, 2000}, {1000, 2000}, {2000, 1000}, {1000, 2000}, {2000, 1000}}));
  KwpLayout::applyMirrorMargins(nullptr, 1);
}

TEST_F(KwpFlowTest, UnplacedTextKeepsOneParagraphPerLine) {
  KwpLine* l = paragraph(body(), u"ab\ncd\nef");
  KwpLayout::unplaceRest(doc(), body(), l);
  std::vector<LineDump> d = dump(body());
  ASSERT_EQ(d.size(), 3u) << dumpText(d);
  KwpLinkedText* list = body()->linkedText();
  for (KwpLine* x = list->first(); x != nullptr; x = list->nextInList(x)) {
    EXPECT_TRUE(KwpLineState::unplaced(x));
    EXPECT_TRUE(KwpLineState::pending(x));
    EXPECT_EQ(x->getFlag(kKwpLineParaPos), 3);
  }
  EXPECT_EQ(d[0].text, "ab~");
  EXPECT_EQ(d[2].text, "ef~");
}

// Unplaced text loses its empty lines, and an object anchored in it keeps
// the line and place of its anchor.
TEST_F(KwpFlowTest, UnplacedTextDropsEmptyLinesAndKeepsItsAnchors) {
  KwpLine* first = paragraph("ab");
  KwpLine* empty = new KwpLine();
  body()->linkedText()->append(empty);
  KwpFrame* pic = doc()->createFrame(kKwpFramePicture);
  doc()->m_floatFrames.insertByOrder(pic, kKwpOrderAppend);
  KwpLine* holder = paragraph(body(), u"x\x01y");
  holder->getAt(1)->propIndex = charProps(200, kKwpCharObject);
  holder->getAt(1)->code = static_cast<uint16_t>(pic->m_nId);
  doc()->m_caret.caretLine = empty;
  doc()->m_caret.caretOffset = 0;
  KwpLayout::unplaceRest(doc(), body(), first);
  KwpLinkedText* list = body()->linkedText();
  EXPECT_EQ(list->getCount(), 2);
  EXPECT_EQ(list->nextInList(first), holder);
  EXPECT_NE(doc()->m_caret.caretLine, empty);
  EXPECT_EQ(pic->m_pAnchorLine, holder);
  EXPECT_EQ(pic->m_nAnchorIndex, 1);
  doc()->m_caret.caretLine = nullptr;
  doc()->m_floatFrames.remove(pic);
}

// A text box of a chain hands the lines it has no room for to the box its
// link word names, at the front of that box's text; a link to a frame
// that takes no text, to no frame, or round a loop back to the box leaves
// them unplaced in the box.
TEST_F(KwpFlowTest, ATextBoxsOverflowGoesOnInTheBoxItIsLinkedTo) {
  enum Link { kNext, kPicture, kMissing, kLoop };
  for (Link link : {kNext, kPicture, kMissing, kLoop}) {
    SCOPED_TRACE(testing::Message() << "link " << int(link));
    // Room for three 300-twip lines.
    KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(0, 0, 8000, 900));
    KwpFrame* next = doc()->createFrame(kKwpFrameTextBox);
    next->setContent(next->createContent(kKwpFrameTextBox));
    next->m_rect = KrRect(0, 2000, 8000, 8000);
    doc()->m_floatFrames.insertByOrder(next, kKwpOrderAppend);
    KwpLine* own = paragraph(next, u"own");
    KwpFrame* picture = doc()->createFrame(kKwpFramePicture);
    doc()->m_floatFrames.insertByOrder(picture, kKwpOrderAppend);
    switch (link) {
      case kNext: box->m_nPieceLink = next->m_nId; break;
      case kPicture: box->m_nPieceLink = picture->m_nId; break;
      case kMissing: box->m_nPieceLink = 0x7FFF; break;
      case kLoop:
        box->m_nPieceLink = next->m_nId;
        next->m_nPieceLink = box->m_nId;
        break;
    }
    std::vector<KwpLine*> text;
    for (int32_t i = 0; i < 5; ++i) text.push_back(paragraph(box, u"Line"));
    layoutAll(box);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(text[i]->ownerFrame(), box) << i;
      EXPECT_NE(text[i]->m_nTop, kKwpLineUnplaced) << i;
    }
    KwpLinkedText* moved = next->linkedText();
    if (link == kNext) {
      ASSERT_EQ(moved->getCount(), 3);
      EXPECT_EQ(moved->first(), text[3]);
      EXPECT_EQ(moved->nextInList(text[3]), text[4]);
      EXPECT_EQ(moved->last(), own);
      EXPECT_TRUE(KwpLineState::pending(text[3]));
      EXPECT_EQ(box->linkedText()->getCount(), 3);
    } else {
      EXPECT_EQ(moved->getCount(), 1);
      for (int32_t i = 3; i < 5; ++i) {
        EXPECT_EQ(text[i]->ownerFrame(), box) << i;
        EXPECT_EQ(text[i]->m_nTop, kKwpLineUnplaced) << i;
      }
    }
    // Removing a frame from its list frees it.
    doc()->m_floatFrames.remove(next);
    doc()->m_floatFrames.remove(picture);
    page()->bodyRing()->remove(box);
  }
}

// A line object given a new rectangle has its ends moved onto the new box,
// running the way it ran; a box without height leaves the line level.
TEST_F(KwpFlowTest, AResizedLineObjectRunsAcrossItsNewRectangle) {
  const struct {
    const char* what;
    KrRect from, to;
    KrPoint start, end, newStart, newEnd;
  } kCases[] = {
      {"falling", KrRect(1000, 1000, 2000, 1500), KrRect(1000, 1000, 4000, 3000), {0, 0}, {1000, 500},
       {0, 0}, {3000, 2000}},
      {"rising", KrRect(1000, 1000, 2000, 1500), KrRect(500, 800, 3500, 2800), {1000, 0}, {0, 500},
       {3000, 0}, {0, 2000}},
      {"level", KrRect(1000, 1000, 2000, 1000), KrRect(1000, 1000, 4000, 1000), {0, 0}, {1000, 0},
       {0, 0}, {3000, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    KwpFrame* f = newFrame(kKwpFrameLine, c.from);
    auto* line = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(f));
    ASSERT_NE(line, nullptr);
    line->setPoints(c.start, c.end);
    KwpLayout::resizeFrame(doc(), page(), f, c.to);
    EXPECT_EQ(f->m_rect.right, c.to.right);
    EXPECT_EQ(line->m_start.x, c.newStart.x);
    EXPECT_EQ(line->m_start.y, c.newStart.y);
    EXPECT_EQ(line->m_end.x, c.newEnd.x);
    EXPECT_EQ(line->m_end.y, c.newEnd.y);
    page()->bodyRing()->remove(f);
  }
}

// Reflow layout stops three heights of the view's screen below its top
// (mapped onto the page at the view's zoom) once a hundred lines are laid
// out, and leaves the rest pending; without a screen it runs to the end.
TEST_F(KwpFlowTest, LazyReflowStopsThreeScreensDown) {
  std::vector<KwpLine*> ls = lines(400);
  KwpView& v = doc()->m_view;
  v.setResolution(96, 96);
  struct Case {
    const char* what;
    int32_t zoom, screenHeight;
    int32_t firstPending;
  } cases[] = {
      // The reflow page holds the lines one under the other, 300 twips
      // apart. 800 pixels at 15 twips a pixel: the limit lies 36,000 twips
      // below the view's top (35,880 on the page, which lies 8 pixels
      // down the canvas); line 114 is the first whose place on the page
      // passes it, and it waits with the rest.
      {"a screen", 10000, 800, 114},
      // At 50 % a pixel is 30 twips: twice as far down (71,880).
      {"the same screen at half the zoom", 5000, 800, 234},
      // A small screen: the limit (2,895) lies above line 100, where the
      // hundred lines end.
      {"a small screen", 10000, 67, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (KwpLine* l : ls) KwpLineState::setPending(l, true);
    v.zoom = c.zoom;
    v.setSurfaceSize(c.screenHeight > 0 ? 200 : 0, c.screenHeight);
    KwpLayoutDocState::setReflow(doc(), true);
    layoutAll(body());
    KwpLayoutDocState::setReflow(doc(), false);
    int32_t firstPending = -1;
    for (int32_t i = 0; i < 400 && firstPending < 0; ++i) {
      if (KwpLineState::pending(ls[i])) firstPending = i;
    }
    EXPECT_EQ(firstPending, c.firstPending);
  }
  v.setSurfaceSize(0, 0);
}

// Lazy reflow that follows the caret lays out on past its stop until the
// caret's line is laid out; a caret in a text box stands where the body
// line anchoring the box stands.
TEST_F(KwpFlowTest, LazyReflowFollowsACaretInABoxToTheBoxsAnchor) {
  std::vector<KwpLine*> ls = lines(400);
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(2000, 3000, 6000, 5000));
  KwpLine* inBox = paragraph(box, u"box");
  layoutAll(box);
  box->m_pAnchorLine = ls[300];
  box->m_nAnchorIndex = 0;
  KwpLayoutDocState* st = KwpLayoutDocState::of(doc());
  const struct {
    const char* what;
    KwpLine* caret;
    bool reachesAnchor;
  } kCases[] = {
      {"no caret", nullptr, false},
      {"caret in the body below", ls[300], true},
      {"caret in the box", inBox, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    for (KwpLine* l : ls) KwpLineState::setPending(l, true);
    KwpLayoutDocState::setReflow(doc(), true);
    // A screen three heights of which reach about 3,000 twips down.
    doc()->m_view.setResolution(96, 96);
    doc()->m_view.zoom = 10000;
    doc()->m_view.setSurfaceSize(200, 67);
    st->interactionMode = 1;
    doc()->m_caret.caretLine = c.caret;
    doc()->m_caret.caretOffset = 0;
    layoutAll(body());
    EXPECT_TRUE(KwpLineState::pending(ls[399]));
    EXPECT_EQ(KwpLineState::pending(ls[300]), !c.reachesAnchor);
    doc()->m_caret.caretLine = nullptr;
    st->interactionMode = 0;
    doc()->m_view.setSurfaceSize(0, 0);
    KwpLayoutDocState::setReflow(doc(), false);
  }
  box->m_pAnchorLine = nullptr;
  // A caret on the very line where the pass would stop is not above it: the
  // pass goes one line on and stops there, below the caret; a caret above
  // the stop lets it stop at once.
  const struct {
    int32_t caret;
    bool nextLaidOut;
  } kStops[] = {{100, true}, {50, false}};
  for (const auto& c : kStops) {
    SCOPED_TRACE(c.caret);
    for (KwpLine* l : ls) KwpLineState::setPending(l, true);
    KwpLayoutDocState::setReflow(doc(), true);
    doc()->m_view.setSurfaceSize(200, 67);  // the pass stops at line 100
    st->interactionMode = 1;
    doc()->m_caret.caretLine = ls[static_cast<size_t>(c.caret)];
    doc()->m_caret.caretOffset = 0;
    layoutAll(body());
    EXPECT_EQ(!KwpLineState::pending(ls[101]), c.nextLaidOut);
    EXPECT_TRUE(KwpLineState::pending(ls[102]));
    doc()->m_caret.caretLine = nullptr;
    st->interactionMode = 0;
    doc()->m_view.setSurfaceSize(0, 0);
    KwpLayoutDocState::setReflow(doc(), false);
  }
}

// A paragraph after a page break took the alignment of the one before it:
// the break mark did not end its paragraph, so the next line was taken for
// a continuation and given that paragraph's properties. Every mark kind
// ends the paragraph whose mark it is; a page or column break inside a
// paragraph (a line that does not end it, as the HWP reader writes where
// the writer began a page there) leaves the paragraph going on.
TEST_F(KwpFlowTest, ABreakMarkEndsItsParagraphUnlessItsLineGoesOn) {
  KwpParaProps centred;
  centred.align = 2;
  KwpParaProps indented;
  indented.leftIndent = 720;
  const uint16_t first = paraProps(centred), second = paraProps(indented);
  struct Case {
    uint8_t flags;   // the mark ending the first line
    bool endsFirst;  // the first line ends its paragraph
  } cases[] = {{0, true},  {1, true},  {2, true},  {3, true}, {4, true},
               {5, true},  {6, true},  {1, false}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << (c.endsFirst ? "" : " inside"));
    // A text frame of its own: the breaks move no text to other pages.
    KwpFrame* f = newFrame(kKwpFrameTextBox, KrRect(0, 0, 8000, 200000));
    KwpLine* a = paragraph(f, u"one", 0, first, false);
    KwpChar mark;
    mark.set(10, charProps(200), kKwpCharText, c.flags);
    ASSERT_TRUE(a->cells()->append(mark));
    a->setFlag(kKwpLineParaPos, c.endsFirst ? 3 : 1);
    KwpLine* b = paragraph(f, u"two", 0, second);
    b->setFlag(kKwpLineParaPos, c.endsFirst ? 3 : 2);
    // Twice: the second layout finds the flags the first one left.
    for (int round = 0; round < 2; ++round) {
      for (KwpLine* l : {a, b}) KwpLineState::setPending(l, true);
      layoutAll(f);
      EXPECT_EQ(a->isParaEnd(), c.endsFirst) << round;
      EXPECT_EQ(b->isParaStart(), c.endsFirst) << round;
      EXPECT_EQ(b->m_nParaIndex, c.endsFirst ? second : first) << round;
    }
  }
}

// A paragraph whose first line carries the page-break-before bit begins on
// the next page, and stays there when laid out again (it is its frame's
// first line then); a line of a paragraph that is not its first goes only
// when the paragraph keeps widows and orphans.
TEST_F(KwpFlowTest, APageBreakBeforeLineBeginsTheNextPage) {
  KwpParaProps keep;
  keep.breakFlags = KwpLayout::kWidowControl;
  const uint16_t kept = paraProps(keep);
  struct Case {
    const char* name;
    bool paraStart;
    uint16_t para;
    int32_t page;
  } cases[] = {
      {"a paragraph's first line", true, 0, 2},
      {"a later line, widows kept", false, kept, 2},
      {"a later line", false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearFrame(body());
    std::vector<KwpLine*> ls = lines(10);
    KwpLine* l = ls[5];
    l->m_nParaIndex = c.para;
    if (!c.paraStart) {
      l->setFlag(kKwpLineParaPos, 2);
      ls[4]->setFlag(kKwpLineParaPos, 1);
    }
    KwpLineState::set(l, KwpLineState::kPageBreakBefore, true);
    KwpLayoutDocState::setWordLayout(doc(), true);
    layoutAll(body());
    EXPECT_EQ(pageOf(l), c.page);
    EXPECT_EQ(pageOf(ls[4]), 1);
    // Laid out again it stays where it is.
    for (KwpLine* x : ls) KwpLineState::setPending(x, true);
    layoutAll(body());
    EXPECT_EQ(pageOf(l), c.page);
    KwpLayoutDocState::setWordLayout(doc(), false);
  }
  // A split leaves the bit with the paragraph's start: the tail goes on.
  clearFrame(body());
  KwpLine* head = paragraph(body(), u"Line one two");
  KwpLineState::set(head, KwpLineState::kPageBreakBefore, true);
  KwpLine* tail = KwpLayout::splitLine(head, 5, nullptr, nullptr);
  ASSERT_NE(tail, nullptr);
  EXPECT_TRUE(KwpLineState::test(head, KwpLineState::kPageBreakBefore));
  EXPECT_FALSE(KwpLineState::test(tail, KwpLineState::kPageBreakBefore));
}

// In Word layout a line that starts a section and flows to the top of an
// existing later page sets that page up as the section says; the text the
// page held stays on it, after the line.
TEST_F(KwpFlowTest, ASectionFlowingOntoALaterPageSetsThatPageUp) {
  for (bool word : {true, false}) {
    SCOPED_TRACE(word);
    clearFrame(body());
    std::vector<KwpLine*> ls = lines(60);
    layoutAll(body());
    ASSERT_EQ(pageOf(ls[44]), 1);
    ASSERT_EQ(pageOf(ls[45]), 2);
    KwpPage* second = doc()->getPageAt(2);
    const int32_t before = second->m_props.leftMargin;
    KwpSection* section = new KwpSection();
    section->marginLeft = before + 1500;
    ls[44]->setSectionRecord(section);
    doc()->addSectionLine(ls[44]);
    KwpLayoutDocState::setWordLayout(doc(), word);
    EXPECT_EQ(KwpLayout::flowToNextPage(doc(), doc()->getPageAt(1), body(), ls[44]), 1);
    EXPECT_EQ(second->getFirstTextLine(), ls[44]);
    EXPECT_EQ(second->m_props.leftMargin, word ? before + 1500 : before);
    EXPECT_EQ(ls[45]->ownerFrame(), ls[44]->ownerFrame());
    EXPECT_EQ(ls[44]->ownerFrame()->linkedText()->nextInList(ls[44]), ls[45]);
    KwpLayoutDocState::setWordLayout(doc(), false);
    doc()->removeSectionLine(ls[44]);
  }
}

// A line that begins a section and stands first on a later page sets that
// page up as its section says when it is laid out; on the first page, or
// lower on its page, it changes nothing.
TEST_F(KwpFlowTest, ASectionBeginningALaterPageSetsItUp) {
  struct Case {
    const char* name;
    int32_t index;  // of the section's first line, 45 the top of page 2
    bool setUp;
  } cases[] = {{"first on page 2", 45, true}, {"lower on page 2", 46, false}, {"on page 1", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearFrame(body());
    std::vector<KwpLine*> ls = lines(60);
    layoutAll(body());
    ASSERT_EQ(pageOf(ls[45]), 2);
    ASSERT_EQ(doc()->getPageAt(2)->getFirstTextLine(), ls[45]);
    KwpPage* at = doc()->getPageAt(pageOf(ls[c.index]));
    const int32_t before = at->m_props.leftMargin;
    KwpSection* section = new KwpSection();
    section->marginLeft = before + 1200;
    ls[c.index]->setSectionRecord(section);
    doc()->addSectionLine(ls[c.index]);
    ls[c.index]->m_nState = static_cast<uint16_t>(ls[c.index]->m_nState | 0x02);  // applied
    KwpLayout::applyPageBreakBefore(ls[c.index]);
    EXPECT_EQ(at->m_props.leftMargin, c.setUp ? before + 1200 : before);
    doc()->removeSectionLine(ls[c.index]);
  }
}

// A frame whose every line flows on keeps no empty line list: the list
// goes and the frame has none.
TEST_F(KwpFlowTest, AFrameWhoseLinesAllFlowOnHasNoList) {
  clearFrame(body());
  std::vector<KwpLine*> ls = lines(3);
  ASSERT_EQ(KwpLayout::flowToNextPage(doc(), page(), body(), ls[0]), 1);
  EXPECT_EQ(body()->linkedText(), nullptr);
  ASSERT_EQ(pages(), 2);
  KwpFrame* next = doc()->getPageAt(2)->getFirstFrame();
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next->linkedText(), nullptr);
  EXPECT_EQ(next->linkedText()->first(), ls[0]);
  EXPECT_EQ(next->linkedText()->last(), ls[2]);
  body()->setContent(body()->createContent(kKwpFrameBody));
}

// An edit's relayout from a line that carries the lay-out-to-the-end bit
// runs to the last body line; otherwise it stops where the layout
// converges, and a stale line further down keeps its place.
TEST_F(KwpFlowTest, ARelayoutFromALineMarkedForTheEndRunsToTheLastBodyLine) {
  for (const bool toEnd : {false, true}) {
    SCOPED_TRACE(toEnd ? "to the end" : "to convergence");
    clearFrame(body());
    std::vector<KwpLine*> ls = lines(30);
    layoutAll(body());
    const int32_t placed = ls[25]->m_nTop;
    ls[25]->m_nTop = placed + 777;  // stale, not pending
    KwpLineState::setPending(ls[5], true);
    KwpLineState::set(ls[5], KwpLineState::kLayoutToEnd, toEnd);
    KwpLayout::relayoutRange(doc(), ls[5], ls[5], 0, true);
    EXPECT_EQ(ls[25]->m_nTop, toEnd ? placed : placed + 777);
  }
}

// A frame takes lines back from the next one while they fit, unless the
// next frame's first line holds its frame.
TEST_F(KwpFlowTest, LinesComeBackUnlessTheNextFramesFirstLineHoldsIt) {
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "held" : "free");
    body()->m_rect = KrRect(1440, 1701, 5000, 15398);
    KwpFrame* second = newFrame(kKwpFrameBody, KrRect(5400, 1701, 10000, 15398));
    paragraph(body(), u"one");
    KwpLine* b = paragraph(second, u"two");
    paragraph(second, u"three");
    layoutAll(second);
    ASSERT_GT(b->m_nExtentA + b->m_nExtentB, 0);
    KwpLineState::set(b, KwpLineState::kHold, hold);
    EXPECT_EQ(KwpLayout::pullLinesBack(body(), second), hold ? 0 : 1);
    EXPECT_EQ(b->ownerFrame(), hold ? second : body());
    clearFrame(body());
    page()->bodyRing()->remove(second);
  }
}

// A body frame whose last line ends with a column break takes no text back
// from the frame after it: the text after the break belongs to the column
// that follows, and an empty column there takes it. A section break keeps
// the text where it is, a continuous one too.
TEST_F(KwpFlowTest, TextAfterAColumnBreakGoesBackIntoTheEmptyColumnThatFollows) {
  struct Case {
    uint8_t mark;
    int32_t column;  // where the lines after the break end up: 1 to 3, 0 not the first
  } cases[] = {{2, 2}, {4, 3}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mark " << int(c.mark));
    body()->m_rect = KrRect(1440, 1701, 4000, 15398);
    KwpFrame* second = newFrame(kKwpFrameBody, KrRect(4400, 1701, 7000, 15398));
    KwpFrame* third = newFrame(kKwpFrameBody, KrRect(7400, 1701, 10000, 15398));
    KwpLine* a = paragraph(body(), u"one", 0, 0, false);
    KwpChar mark;
    mark.set(10, charProps(200), kKwpCharText, c.mark);
    ASSERT_TRUE(a->cells()->append(mark));
    KwpLine* b = paragraph(third, u"two");
    paragraph(third, u"three");
    // The text after the break was laid out where it stands.
    layoutAll(third);
    ASSERT_EQ(b->ownerFrame(), third);
    KwpLineState::setPending(a, true);
    KwpLayout::relayoutFrom(doc(), a);
    KwpFrame* columns[] = {body(), second, third};
    if (c.column == 0) {
      EXPECT_NE(b->ownerFrame(), body());  // a page break sends it on to the next page
    } else {
      EXPECT_EQ(b->ownerFrame(), columns[c.column - 1]);
    }
    clearFrame(body());
    page()->bodyRing()->remove(second);
    page()->bodyRing()->remove(third);
  }
}

// In Word-layout documents a paragraph at the top of a page keeps its space
// before when a page break put it there, and loses it when the text before
// pushed it over: a heading after a page break stood a whole space high.
TEST_F(KwpFlowTest, SpaceBeforeStaysAtTheTopOfAPageABreakBegan) {
  KwpLayoutDocState::setWordLayout(doc(), true);
  KwpParaProps spaced;
  spaced.spaceBefore = 480;
  const uint16_t heading = paraProps(spaced);
  auto topOnPage2 = [&](bool broken) {
    clearFrame(body());
    if (broken) {
      KwpLine* a = paragraph(body(), u"one", 0, 0, false);
      KwpChar mark;
      mark.set(10, charProps(200), kKwpCharText, 1);
      EXPECT_TRUE(a->cells()->append(mark));
    } else {
      lines(kLinesPerPage);
    }
    KwpLine* h = paragraph(body(), u"Heading", 0, heading);
    layoutAll(body());
    EXPECT_EQ(pageOf(h), 2) << broken;
    return h->m_nTop;
  };
  const int32_t afterBreak = topOnPage2(true);
  const int32_t afterFlow = topOnPage2(false);
  EXPECT_EQ(afterBreak - afterFlow, 480);
  KwpLayoutDocState::setWordLayout(doc(), false);
}

// In Word-layout body frames a page break mark alone on its line takes no
// height, and so does one after the anchor of a floating picture: below a
// full page it still stands on that page. A letter (or an inline picture,
// or a table anchor) before the mark is drawn on that line, which keeps its
// height and goes to the next page.
TEST_F(KwpFlowTest, OnlyABareBreakLineTakesNoHeight) {
  KwpLayoutDocState::setWordLayout(doc(), true);
  // Objects of the document standing in front of the text (no wrap).
  auto object = [&](uint8_t type, bool inlined) {
    KwpFrame* f = new KwpFrame();
    f->m_nType = type;
    f->setId(doc()->issueFrameId(), 0);
    f->m_rect = KrRect(2000, 3000, 3000, 3200);
    if (inlined) f->m_nFlags1 |= 0x01;
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    f->setPage(page(), 0);
    return f;
  };
  KwpFrame* floating = object(kKwpFrameRect, false);
  KwpFrame* inlined = object(kKwpFrameRect, true);
  KwpFrame* table = object(kKwpFrameTable, false);
  struct Case {
    const char* name;
    const KwpFrame* before;  // the anchor before the mark (null: a letter or nothing)
    bool letter;
    bool zero;
  } cases[] = {
      {"mark alone", nullptr, false, true},
      {"after a floating anchor", floating, false, true},
      {"after a letter", nullptr, true, false},
      {"after an inline anchor", inlined, false, false},
      {"after a table anchor", table, false, false},
  };
  for (const Case& c : cases) {
    clearFrame(body());
    lines(kLinesPerPage);
    KwpLine* l = paragraph(body(), c.letter ? u"x" : (c.before ? u"\x01" : u""), 0, 0, false);
    if (c.before != nullptr) {
      l->getAt(0)->propIndex = charProps(200, kKwpCharObject);
      l->getAt(0)->code = static_cast<uint16_t>(c.before->m_nId);
    }
    KwpChar mark;
    mark.set(10, charProps(200), kKwpCharText, 1);
    ASSERT_TRUE(l->cells()->append(mark));
    paragraph("two");
    layoutAll(body());
    EXPECT_EQ(pageOf(l), c.zero ? 1 : 2) << c.name;
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

TEST_F(KwpFlowTest, LineRedrawRectHasMargins) {
  KwpLine* l = paragraph("Hello");
  layoutAll(body());
  KrRect r;
  ASSERT_EQ(KwpLayout::getLineRedrawRect(doc(), body(), l, &r, false), 1);
  const KrRect& f = body()->m_rect;
  EXPECT_EQ(r.left, f.left - 400);
  EXPECT_EQ(r.right, f.right + 400);
  EXPECT_EQ(r.top, f.top + l->m_nTop - l->m_nExtentA - 200);
  // The line's area includes its line spacing.
  EXPECT_EQ(r.bottom, f.top + l->m_nTop + l->m_nExtentB +
                          KwpLayout::getLineSpacing(doc(), l, false, true) + 200);
  l->m_nTop = kKwpLineUnplaced;
  EXPECT_EQ(KwpLayout::getLineRedrawRect(doc(), body(), l, &r, false), 0);
}

}  // namespace
