// Pages and page arrays: numbering, removal, master links, change marks,
// header and footer choice, blank pages, body frames from columns,
// duplication with frame copies, clamping and page-number placement.
#include <gtest/gtest.h>

#include "kwp/model/tables/KwpTable.h"

#include <vector>

#include "kwp/records/KrViewport.h"
#include "kwp/base/KwpHeaderFooterArea.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpSection.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

// Fixture for the page tests. Each test gets a freshly initialised document and reaches its pages
// by position from 1, through doc()->m_pages or getPageAt(). Floating frames sit in one list of
// the document, while body frames and header, footer or notes frames sit in two rings of the page
// itself.
class KwpPageTest : public KwpDocTestBase {
 protected:
  // The base set-up has to run first, since doc() is used right after it. The tests rely on init()
  // leaving page 1 with a body frame, and use getFirstFrame() on it without a null check.
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
  }
  // Collects the stored numbers in array order, so one comparison checks both the page count and
  // that each number equals its position.
  std::vector<int32_t> numbers(const KwpPageArray& a) {
    std::vector<int32_t> v;
    for (int32_t p = 1; p <= a.getCount(); ++p) v.push_back(a.getAt(p)->m_nPageNumber);
    return v;
  }
};

TEST_F(KwpPageTest, NewArrayHoldsOneDefaultPage) {
  KwpPageArray pages(doc());
  ASSERT_EQ(pages.getCount(), 1);
  KwpPage* p = pages.getAt(1);
  EXPECT_EQ(p->m_nPageNumber, 1);
  EXPECT_EQ(p->getWidth(), 11906);
  EXPECT_EQ(p->getHeight(), 16838);
  EXPECT_EQ(p->getLeftMargin(), 1440);
  EXPECT_EQ(p->getRightMargin(), 1440);
  EXPECT_EQ(p->getTopMargin(), 1701);
  EXPECT_EQ(p->getBottomMargin(), 1440);
  EXPECT_EQ(p->m_nMasterIndex, 1);
  EXPECT_EQ(p->m_nMasterId, -1);
  EXPECT_EQ(p->headerArea()->distance, 1701 - 567);
  // Positions start at 1. Zero and count + 1 give null, so a caller can probe past either end.
  EXPECT_EQ(pages.getAt(0), nullptr);
  EXPECT_EQ(pages.getAt(2), nullptr);
}

TEST_F(KwpPageTest, RemovingPagesRenumbersTheRest) {
  KwpPageArray& pages = doc()->m_pages;
  // For i = 2 the new page goes after page 1, for i = 3 after page 2, and so on, which appends
  // four pages in order.
  for (int i = 2; i <= 5; ++i) pages.insertAfter(i - 1, new KwpPage(nullptr), true);
  EXPECT_EQ(numbers(pages), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  // Held across the removal to show which object moves up: taking two pages from position 2 drops
  // pages 2 and 3, and the old fourth page becomes number 2 without being replaced.
  KwpPage* fourth = pages.getAt(4);
  pages.removePages(2, 2, true);
  EXPECT_EQ(numbers(pages), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(pages.getAt(2), fourth);
  pages.removePages(3, 1, true);
  EXPECT_EQ(numbers(pages), (std::vector<int32_t>{1, 2}));
  // Out-of-range insertion and removal change nothing.
  KwpPage* stray = new KwpPage(nullptr);
  // With two pages, position 5 is refused. The array does not take the page over then, so the
  // caller still has to delete it.
  EXPECT_FALSE(pages.insertAt(5, stray));
  delete stray;
  pages.removePages(9, 1, true);
  EXPECT_EQ(pages.getCount(), 2);
  // Removing without deleting leaves the page to the caller.
  KwpPage* kept = pages.getAt(2);
  pages.removePages(2, 1, false);
  EXPECT_EQ(pages.getCount(), 1);
  delete kept;
}

TEST_F(KwpPageTest, MasterLinks) {
  KwpPage* slide = doc()->m_pages.getAt(1);
  // The default master index 1 names the first page of m_printPages.
  EXPECT_EQ(slide->getMasterPage(doc()), doc()->m_printPages.getAt(1));
  doc()->m_flags[0] |= 0x02;
  EXPECT_EQ(slide->getMasterPage(doc()), nullptr) << "no master while the master set is current";
  doc()->m_flags[0] = 0;
  // Only one master page exists, so index 5 resolves to null, not to the nearest master.
  slide->m_nMasterIndex = 5;
  EXPECT_EQ(slide->getMasterPage(doc()), nullptr);

  // A page inserted while the master set is current starts without a master.
  KwpPage* master = new KwpPage(nullptr);
  // An unrelated flag is set first, to show that clearMasterRef() drops the kMasterLink bits and
  // leaves the others alone.
  master->m_nPageFlags |= 0x04;
  KwpPage::clearMasterRef(master);
  EXPECT_EQ(master->m_nMasterIndex, 0);
  EXPECT_EQ(master->m_nPageFlags & KwpPage::kMasterLink, 0);
  EXPECT_EQ(master->m_nPageFlags & 0x04, 0x04);
  doc()->m_printPages.insertAfter(1, master, true);
  // The master set numbers its pages on its own: the page put after its page 1 becomes 2, whatever
  // m_pages holds.
  EXPECT_EQ(master->m_nPageNumber, 2);
  doc()->m_printPages.clearMasterRefs();
  EXPECT_EQ(doc()->m_printPages.getAt(1)->m_nMasterIndex, 0);
}

TEST_F(KwpPageTest, ChangeMarksMarkTheDocumentModified) {
  KwpPage* p = doc()->getPageAt(1);
  EXPECT_FALSE(p->isChanged());
  // Cleared so that the check below can only be met by setLayoutChanged().
  doc()->setModified(false);
  p->setLayoutChanged(true);
  EXPECT_TRUE(doc()->isModified());
  EXPECT_FALSE(p->isChanged()) << "bit 4 is not a content change";
  EXPECT_NE(p->m_nPageFlags & KwpPage::kImagesStale, 0);
  p->setDuplicatedMark(true);
  EXPECT_EQ(p->m_changeMarks[0] & 0x03, 0x03);
  p->setContentChanged(true);
  EXPECT_TRUE(p->isChanged());
  p->setContentChanged(false);
  p->setChangeMark8(true);
  EXPECT_TRUE(p->isChanged());
}

TEST_F(KwpPageTest, ClampRectKeepsTheRectangleOnThePage) {
  KwpPage* p = doc()->getPageAt(1);
  // The size is set here so that the expected limits do not hang on the default page: left -5
  // rises to 0, right 20000 falls to 12240, bottom 30000 falls to 15840, and top 10 is already
  // inside.
  p->m_size.width = 12240;
  p->m_size.height = 15840;
  KrRect r(-5, 10, 20000, 30000);
  KwpPage::clampRect(p, &r);
  EXPECT_EQ(r, KrRect(0, 10, 12240, 15840));
}

TEST_F(KwpPageTest, PageWithOnlyAParagraphMarkIsEmpty) {
  KwpPage* p = doc()->getPageAt(1);
  p->getFirstFrame()->linkedText()->append(makeLine("\n"));
  // With true, a lone paragraph mark does not count as content; with false, that line is enough to
  // make the page non-empty.
  EXPECT_TRUE(p->isEmpty(true));
  EXPECT_FALSE(p->isEmpty(false));
  p->getFirstFrame()->linkedText()->append(makeLine("x"));
  EXPECT_FALSE(p->isEmpty(true));
}

TEST_F(KwpPageTest, HeaderAndFooterFollowTheSection) {
  KwpPageArray& pages = doc()->m_pages;
  KwpFrame* header = makeFrame(19);
  KwpFrame* evenHeader = makeFrame(19);
  KwpFrame* footer = makeFrame(20);
  KwpFrame* first = makeFrame(19);
  KwpPage* p1 = pages.getAt(1);
  for (KwpFrame* f : {header, evenHeader, footer, first}) {
    f->setPage(p1, 0);
    p1->secondRing()->insertByOrder(f, kKwpOrderAppend);
  }
  KwpLine* line = makeLine("text");
  p1->getFirstFrame()->linkedText()->append(line);
  KwpSection* section = new KwpSection();
  section->oddEven = 1;
  section->frames[KwpSection::kHeader] = header;
  section->frames[KwpSection::kEvenHeader] = evenHeader;
  section->frames[KwpSection::kFooter] = footer;
  section->frames[KwpSection::kFirstHeader] = first;
  // The section hangs on the page's first line, and the header and footer lookups reach it from
  // there. The line gets its record before the document lists it.
  line->setSectionRecord(section);
  doc()->addSectionLine(line);

  EXPECT_EQ(p1->getHeaderFrame(), header) << "page 1 is odd, no title page";
  EXPECT_EQ(p1->getFooterFrame(), footer);
  // The number is overwritten in place, which makes the page even without adding three pages
  // before it.
  p1->m_nPageNumber = 4;
  EXPECT_EQ(p1->getHeaderFrame(), evenHeader);
  EXPECT_EQ(p1->getFooterFrame(), nullptr) << "no even footer set";
  section->titlePage = 1;
  // The title page setting outranks parity: the page still has the even number 4, yet gets the
  // first-page header instead of evenHeader.
  EXPECT_EQ(p1->getHeaderFrame(), first);
  p1->m_nPageNumber = 1;
  doc()->removeSectionLine(line);
}

// A section that starts partway down a page: the lines of the page before
// it belong to the section of the page before, those after it to the new
// one, and the page's footer is its first line's section's. The lookup
// walks the page's own lines only; its answers are those of a walk back
// through the whole text.
TEST_F(KwpPageTest, ASectionStartingDownAPageLeavesItsFirstLinesToTheSectionBefore) {
  KwpPageArray& pages = doc()->m_pages;
  pages.insertAfter(1, new KwpPage(&pages), true);
  KwpPage* p1 = pages.getAt(1);
  KwpPage* p2 = pages.getAt(2);
  // Page 2 gets its body frame by hand, as the lines c, d and e need a linked text on that page.
  KwpFrame* body2 = makeFrame(kKwpFrameBody);
  body2->setPage(p2, 0);
  p2->bodyRing()->insertByOrder(body2, kKwpOrderAppend);
  KwpLine* a = makeLine("a");
  KwpLine* b = makeLine("b");
  KwpLine* c = makeLine("c");
  KwpLine* d = makeLine("d");
  KwpLine* e = makeLine("e");
  p1->getFirstFrame()->linkedText()->append(a);
  p1->getFirstFrame()->linkedText()->append(b);
  for (KwpLine* l : {c, d, e}) body2->linkedText()->append(l);
  // Checked first because the walk from c to its section must cross the page boundary: c, b, a.
  ASSERT_EQ(c->prevInFlow(), b) << "the pages' texts make one flow";
  KwpFrame* footerA = makeFrame(20);
  KwpFrame* footerB = makeFrame(20);
  footerA->setPage(p1, 0);
  p1->secondRing()->insertByOrder(footerA, kKwpOrderAppend);
  footerB->setPage(p2, 0);
  p2->secondRing()->insertByOrder(footerB, kKwpOrderAppend);
  KwpSection* first = new KwpSection();
  first->frames[KwpSection::kFooter] = footerA;
  KwpSection* second = new KwpSection();
  second->frames[KwpSection::kFooter] = footerB;
  a->setSectionRecord(first);
  doc()->addSectionLine(a);
  d->setSectionRecord(second);
  doc()->addSectionLine(d);
  // The plain reference lookup: step back until a line carries a section, or return null at the
  // start of the flow. From e it stops at d, from c it runs on to a.
  const auto walkedBack = [](KwpLine* l) {
    while (l != nullptr && l->getSection() == nullptr) l = l->prevInFlow();
    return l;
  };
  for (KwpLine* l : {a, b, c, d, e}) EXPECT_EQ(doc()->findSectionLine(l), walkedBack(l)) << textOf(l);
  EXPECT_EQ(doc()->findSectionLine(c), a);
  EXPECT_EQ(doc()->findSectionLine(e), d);
  EXPECT_EQ(p1->getFooterFrame(), footerA);
  EXPECT_EQ(p2->getFooterFrame(), footerA) << "page 2 begins in the first section";
  doc()->removeSectionLine(a);
  doc()->removeSectionLine(d);
}

TEST_F(KwpPageTest, BodyFramesFollowTheColumnOrder) {
  KwpPage* p = new KwpPage(&doc()->m_pages);
  KwpPageProps& props = *p->getPageProps();
  props.columnCount[0] = 2;
  props.setColumnWidth(0, 0, 4000);
  props.setColumnGap(0, 0, 626);
  props.setColumnWidth(0, 1, 4400);
  // Column numbers set the reading order, not the place on the page. The right column is number 1,
  // so its frame comes first in the ring and receives text first.
  props.setColumnNumber(0, 0, 2);  // right to left
  props.setColumnNumber(0, 1, 1);
  int32_t before = doc()->lastFrameId();
  KwpFrame* first = p->createBodyFrames(doc());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(p->bodyRing()->getCount(), 2);
  // The right column starts after the left margin, the left column and the gap: 1440 + 4000 + 626
  // = 6066.
  EXPECT_EQ(first->m_rect.left, 1440 + 4000 + 626) << "column number 1 comes first";
  EXPECT_EQ(p->bodyRing()->next(first)->m_rect.left, 1440);
  // Each body frame takes one id from the document's counter, so two columns raise it by 2.
  EXPECT_EQ(doc()->lastFrameId(), before + 2);
  EXPECT_EQ(first->storedPage(), p);

  // Rebuilding keeps the ids in ring order and moves the text into the
  // first new frame.
  int32_t id1 = first->m_nId;
  first->linkedText()->append(makeLine("a"));
  p->bodyRing()->next(first)->linkedText()->append(makeLine("b"));
  props.columnCount[0] = 1;
  props.setColumnNumber(0, 0, 1);
  // One column over the whole text width: 4000 + 626 + 4400 = 9026, which is also 11906 less two
  // margins of 1440.
  props.setColumnWidth(0, 0, 9026);
  // Going from two frames to one must lose no text: "a" from the first old frame and "b" from the
  // second end up in the one that is left, in ring order.
  KwpPage::rebuildBodyFrames(p, doc());
  ASSERT_EQ(p->bodyRing()->getCount(), 1);
  EXPECT_EQ(p->getFirstFrame()->m_nId, id1);
  EXPECT_EQ(textOf(p->getFirstTextLine()), "a");
  EXPECT_EQ(textOf(p->getLastTextLine()), "b");
  // The page was built with the array as its parent but never inserted, so the test still owns it.
  delete p;
}

TEST_F(KwpPageTest, DuplicateCopiesFloatingFramesWithNewIds) {
  KwpPage* source = doc()->getPageAt(1);
  source->m_nTransition = 58;
  source->m_nSlideLayout = 7;
  source->m_nMasterIndex = 2;
  KwpFrame* box = makeFrame(3, {makeLine("box")});
  box->setPage(source, 0);
  doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);
  KwpFrame* notes = makeFrame(23);
  notes->setPage(source, 0);
  source->secondRing()->insertByOrder(notes, kKwpOrderAppend);
  // A table on the slide: its copy is a table of its own, with a new id.
  KwpFrame* grid = makeFrame(kKwpFrameTable);
  ASSERT_NE(grid->table(), nullptr);
  grid->table()->m_nTableId = 5;
  grid->setPage(source, 0);
  doc()->m_floatFrames.insertByOrder(grid, kKwpOrderAppend);

  // The copy is not in the page array yet. Its floating frames are already in the document's list,
  // though, and can be told from the originals only by storedPage().
  KwpPage* copy = KwpPage::duplicate(source, nullptr);
  ASSERT_NE(copy, nullptr);
  KwpFrame* gridCopy = nullptr;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->storedPage() == copy && f->m_nType == kKwpFrameTable) gridCopy = f;
  }
  ASSERT_NE(gridCopy, nullptr);
  ASSERT_NE(gridCopy->table(), nullptr);
  EXPECT_NE(gridCopy->table()->m_nTableId, 5);
  EXPECT_EQ(grid->table()->m_nTableId, 5);
  EXPECT_EQ(copy->getTransitionEffect(), 58) << "the random transition stays as stored";
  EXPECT_EQ(copy->m_nSlideLayout, 7);
  EXPECT_EQ(copy->m_nMasterIndex, 2);
  EXPECT_EQ(copy->m_changeMarks[0] & 0x03, 0x03);
  // The box, the table and one copy of each. The notes frame is not counted, since it lives in the
  // page's second ring.
  ASSERT_EQ(doc()->m_floatFrames.getCount(), 4);
  KwpFrame* boxCopy = nullptr;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->storedPage() == copy && f->m_nType == 3) boxCopy = f;
  }
  ASSERT_NE(boxCopy, nullptr);
  EXPECT_EQ(boxCopy->storedPage(), copy);
  EXPECT_NE(boxCopy->m_nId, box->m_nId);
  ASSERT_NE(copy->getNotesFrame(), nullptr);
  EXPECT_NE(copy->getNotesFrame(), notes);
  EXPECT_NE(copy->getNotesFrame()->m_nId, notes->m_nId);
  // Insertion gives the copy its number and passes it to the array, so the test does not delete
  // it.
  doc()->m_pages.insertAfter(1, copy, true);
  EXPECT_EQ(copy->m_nPageNumber, 2);
  // The box copy comes before the table copy, as in the source, and each page finds only its own
  // frames in the shared list.
  EXPECT_EQ(copy->firstFloatingFrame(), boxCopy);
  EXPECT_EQ(source->firstFloatingFrame(), box);
}

TEST_F(KwpPageTest, PageNumberPlacement) {
  KwpPageArray& pages = doc()->m_pages;
  pages.insertAfter(1, new KwpPage(&pages), true);
  KwpRangeRecord* r = doc()->m_sections.getAt(0);
  KrViewport vp;
  vp.dpiX = vp.dpiY = 1440;  // one pixel per twip at 100 %
  KrRect pageRect(0, 0, 11906, 16838);
  KrRect box;
  KwpPage* p2 = pages.getAt(2);
  EXPECT_FALSE(p2->pageNumberBox(&vp, pageRect, 100, &box)) << "hidden by default";
  r->flags |= KwpRangeRecord::kPrintNumbers;
  r->alignment = KwpRangeRecord::kOutside;
  // With parity mode on and odd-first off, even pages are the right-hand ones, so "outside" on
  // page 2 means the right margin line, 11906 - 1440 = 10466.
  doc()->m_sections.m_bParityMode = 1;
  doc()->m_sections.m_bOddFirst = 0;
  ASSERT_TRUE(p2->pageNumberBox(&vp, pageRect, 100, &box));
  EXPECT_EQ(box.right, 11906 - 1440) << "page 2 is right-hand: right margin line";
  // The number sits in the bottom margin, 113 below the text area: 16838 - 1440 + 113 = 15511.
  EXPECT_EQ(box.top, 16838 - 1440 + 113);
  r->alignment = KwpRangeRecord::kCentre;
  r->position = 0;
  ASSERT_TRUE(pages.getAt(1)->pageNumberBox(&vp, pageRect, 100, &box));
  // The middle between the margin lines is (1440 + 10466) / 2 = 5953, and the box starts 50 to the
  // left of it, at 5903.
  EXPECT_EQ(box.left, (1440 + 11906 - 1440) / 2 - 50);
  // Position 0 puts the number in the top margin, where the box ends 113 above the text area: 1701
  // - 113 = 1588.
  EXPECT_EQ(box.bottom, 1701 - 113);
  // The range still has kPrintNumbers set, so the refusal below comes from the layout flag alone.
  doc()->m_flags[3] |= 0x40;
  EXPECT_FALSE(doc()->m_flowPages.getAt(1)->pageNumberBox(&vp, pageRect, 100, &box))
      << "continuous layout has no page numbers";
}

}  // namespace
