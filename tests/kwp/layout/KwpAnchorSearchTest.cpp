// Searches across nested frames: anchors, ids, points, link marks, marks to
// collect, and the clean-up of empty pages and note areas.
#include <gtest/gtest.h>

#include "kwp/model/caret/KwpView.h"

#include "kwp/model/caret/KwpClipBlock.h"

#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpNotes.h"

#include "KwpFrameFixture.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpAnchoredMarks.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpPageCleanup.h"
#include "kwp/model/document/KwpSection.h"

namespace {

// Body text anchors a table; a cell of the table anchors a text box; the
// text box anchors a picture. The body also anchors a group of two boxes.
class KwpAnchorSearchTest : public KwpFrameTest {
 protected:
  void SetUp() override {
    KwpFrameTest::SetUp();
    table = floating(kKwpFrameTable, KrRect(1440, 2000, 9000, 2600), true);
    tables().addTable(table, 2, 2, 300, 5);
    box = floating(kKwpFrameTextBox, KrRect(2000, 2050, 3000, 2250));
    picture = floating(kKwpFramePicture, KrRect(2100, 2100, 2200, 2200));
    group = floating(kKwpFrameGroup, KrRect(5000, 5000, 6000, 6000));
    child = member(group, kKwpFrameTextBox, KrRect(5000, 5000, 5500, 5500));
    line(body(), {text('a'), text(10)});
    tableLine = line(body(), {anchor(table), text(10)});
    groupLine = line(body(), {text('g'), anchor(group), text(10)});
    cellLine = KwpFrame::firstLine(tables().cell(table, 1, 0));
    boxLine = line(box, {text('p'), anchor(picture)});
    // The cell's text anchors the text box after its own characters.
    KwpChar a = anchor(box);
    cellLine->cells()->append(a);
    cellLine->setFlag(kKwpLineHasObjects, 1);
  }

  KwpFrame *table, *box, *picture, *group, *child;
  KwpLine *tableLine, *groupLine, *cellLine, *boxLine;
};

TEST_F(KwpAnchorSearchTest, AnchorsAreFoundThroughTablesAndTextBoxes) {
  struct Case {
    KwpFrame* frame;
    KwpLine* line;
    int32_t index;
  } cases[] = {{table, nullptr, 0}, {box, nullptr, 3}, {picture, nullptr, 1}};
  cases[0].line = tableLine;
  cases[1].line = cellLine;
  cases[2].line = boxLine;
  for (const Case& c : cases) {
    KwpTextPos pos;
    ASSERT_EQ(KwpLayout::findFrameAnchor(doc(), c.frame->m_nId, &pos, KwpLayout::kScopeAll), 1);
    EXPECT_EQ(pos.line, c.line);
    EXPECT_EQ(pos.offset, c.index);
    EXPECT_EQ(KwpLayout::findFrameById(doc(), c.frame->m_nId), c.frame);
  }
  KwpTextPos pos;
  EXPECT_EQ(KwpLayout::findFrameAnchor(doc(), 999, &pos, KwpLayout::kScopeAll), 0);
  EXPECT_EQ(pos.line, nullptr);
  EXPECT_EQ(KwpLayout::findFrameById(doc(), 999), nullptr);
  // Only the second ring searched: the body text is not reached.
  EXPECT_EQ(KwpLayout::findFrameAnchorOnPage(doc(), page(), picture->m_nId, &pos,
                                             KwpLayout::kScopeSecondRing),
            0);
}

TEST_F(KwpAnchorSearchTest, GroupScopeAnswersWithTheGroupsAnchor) {
  KwpTextPos pos;
  EXPECT_EQ(KwpLayout::findFrameAnchor(doc(), child->m_nId, &pos, KwpLayout::kScopeAll & ~1), 0);
  ASSERT_EQ(KwpLayout::findFrameAnchor(doc(), child->m_nId, &pos, KwpLayout::kScopeAll), 1);
  EXPECT_EQ(pos.line, groupLine);
  EXPECT_EQ(pos.offset, 1);
  EXPECT_EQ(KwpLayout::findFrameById(doc(), child->m_nId), child);
}

// The page's header text is searched whatever rings the scope names.
TEST_F(KwpAnchorSearchTest, AnchorsInThePagesHeaderAreFoundInEveryScope) {
  KwpFrame* header = new KwpFrame();
  header->m_nType = kKwpFrameHeader;
  header->setContent(header->createContent(kKwpFrameHeader));
  header->setId(doc()->issueFrameId(), 0);
  header->m_rect = KrRect(1440, 500, 10466, 900);
  header->setPage(page(), 0);
  page()->secondRing()->insertByOrder(header, kKwpOrderAppend);
  KwpFrame* logo = floating(kKwpFramePicture, KrRect(1500, 550, 1800, 850));
  KwpLine* headerLine = line(header, {text('h'), anchor(logo), text(10)});
  KwpSection* section = new KwpSection();
  section->frames[KwpSection::kHeader] = header;
  KwpLine* first = KwpFrame::firstLine(body());
  first->setSectionRecord(section);
  doc()->addSectionLine(first);
  ASSERT_EQ(page()->getHeaderFrame(), header);
  for (int32_t scope : {KwpLayout::kScopeFirstRing, KwpLayout::kScopeSecondRing,
                        KwpLayout::kScopeInPage}) {
    SCOPED_TRACE(scope);
    KwpTextPos pos;
    ASSERT_EQ(KwpLayout::findFrameAnchorOnPage(doc(), page(), logo->m_nId, &pos, scope), 1);
    EXPECT_EQ(pos.line, headerLine);
    EXPECT_EQ(pos.offset, 1);
  }
}

// On a slide the floating objects are anchored in no text: a table placed
// on the page is searched through for its cells and what they anchor, on
// the slides and on the master slides alike.
TEST_F(KwpAnchorSearchTest, FramesInsideASlidesFloatingObjectsAreFoundById) {
  doc()->m_nViewKind = 3;
  KwpFrame* slideTable = floating(kKwpFrameTable, KrRect(1000, 7000, 4000, 7600));
  tables().addTable(slideTable, 1, 2, 300, 5);
  KwpFrame* slideCell = tables().cell(slideTable, 0, 1);
  KwpFrame* masterTable = floating(kKwpFrameTable, KrRect(1000, 8000, 4000, 8600));
  tables().addTable(masterTable, 1, 1, 300, 5);
  KwpFrame* masterCell = tables().cell(masterTable, 0, 0);
  masterTable->setPage(doc()->m_printPages.getAt(1), 0);
  for (KwpFrame* cell : {slideCell, masterCell}) cell->setId(doc()->issueFrameId(), 0);
  for (KwpFrame* wanted : {slideCell, masterCell, slideTable}) {
    SCOPED_TRACE(wanted->m_nId);
    EXPECT_EQ(KwpLayout::findFrameById(doc(), wanted->m_nId), wanted);
  }
  // A document of pages keeps its floating objects in their anchors' text.
  doc()->m_nViewKind = 1;
  EXPECT_EQ(KwpLayout::findFrameById(doc(), slideCell->m_nId), nullptr);
}

TEST_F(KwpAnchorSearchTest, NestedFramesLeadBackToTheBodyAnchor) {
  KwpLine* l = nullptr;
  int32_t index = -1;
  EXPECT_EQ(KwpLayout::bodyAnchorOf(picture, &l, &index), body());
  EXPECT_EQ(l, tableLine);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(KwpLayout::bodyAnchorOf(child, &l, &index), body());
  EXPECT_EQ(l, groupLine);
  EXPECT_EQ(KwpLayout::anchorFrameOf(doc(), picture), box);
  EXPECT_EQ(picture->m_pAnchorLine, boxLine);
  // Cell text takes its table's page.
  KwpFrame* cell = tables().cell(table, 0, 1);
  EXPECT_EQ(KwpLayout::assignFramePage(doc(), cell), page());
  EXPECT_EQ(cell->storedPage(), page());
}

TEST_F(KwpAnchorSearchTest, PointFindsTheInnermostFrame) {
  struct Case {
    int32_t x, y;
    KwpFrame* want;
  } cases[] = {
      {2150, 2150, picture},  // in the picture, in the box, in the cell
      {2900, 2240, box},      // in the box only
      {8000, 2500, table},    // in the table, not in any of its frames
      {2150, 2150 + 5000, body()},
      {2240, 2260, picture},  // within the 60-twip tolerance of the picture
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KwpLayout::frameAtPointInText(doc(), body(), c.x, c.y), c.want) << c.x << "," << c.y;
  }
}

TEST_F(KwpAnchorSearchTest, LinkMarksGiveTheirRange) {
  KwpLine* l = line(body(), {text('x'), link(7, 1), text('y'), text('z'), link(7, 2)});
  KwpLine* other = line(box, {link(8, 1), text('q')});
  line(box, {link(8, 2)});
  KwpTextPos start, end;
  ASSERT_EQ(KwpLayout::linkMarkRange(doc(), 7, &start, &end), 1);
  EXPECT_EQ(start.line, l);
  EXPECT_EQ(start.offset, 1);
  EXPECT_EQ(end.line, l);
  EXPECT_EQ(end.offset, 4);
  ASSERT_EQ(KwpLayout::linkMarkRange(doc(), 8, &start, &end), 1);  // inside a floating box
  EXPECT_EQ(start.line, other);
  EXPECT_EQ(KwpLayout::linkMarkRange(doc(), 9, &start, &end), 0);
  EXPECT_EQ(start.line, nullptr);
}

TEST_F(KwpAnchorSearchTest, MarksAreCollectedThroughAnchoredFrames) {
  line(body(), {link(3, 1), noteRef(1, 1), noteRef(2, 2), link(3, 2)});
  line(box, {noteRef(4, 4)});
  KwpLayout::KwpMarkList links, notes, anchors;
  ASSERT_EQ(KwpLayout::collectMarks(doc(), body()->linkedText(), &links, &notes, &anchors), 1);
  EXPECT_EQ(links.count(), 2u);
  // The endnote of the box (anchored through the table's cell, earlier in
  // the text) comes before the footnote of the later line.
  ASSERT_EQ(notes.count(), 2u);
  EXPECT_EQ(notes.elementAt(0)->code, 4);
  EXPECT_EQ(notes.elementAt(1)->code, 1);
  // Table, box, picture (in the cell and the box), group: document order.
  ASSERT_EQ(anchors.count(), 4u);
  EXPECT_EQ(anchors.elementAt(0)->code, table->m_nId);
  EXPECT_EQ(anchors.elementAt(1)->code, box->m_nId);
  EXPECT_EQ(anchors.elementAt(2)->code, picture->m_nId);
  EXPECT_EQ(anchors.elementAt(3)->code, group->m_nId);

  KwpObjRing selection;
  selection.append(box);
  KwpLayout::KwpMarkList boxAnchors;
  EXPECT_EQ(KwpLayout::collectAnchoredItems(doc(), &selection, nullptr, nullptr, &boxAnchors), 1);
  EXPECT_EQ(boxAnchors.count(), 1u);
  selection.clear(false);

  KwpFrameList target;
  EXPECT_EQ(KwpLayout::moveAnchoredFrames(doc(), &anchors, &target, kKwpFramePicture), 1);
  EXPECT_EQ(target.first(), picture);
  EXPECT_EQ(doc()->m_floatFrames.findById(picture->m_nId), nullptr);
}

TEST_F(KwpAnchorSearchTest, LinesAreFoundOnTheirPage) {
  EXPECT_EQ(KwpLayout::pageContainsLine(doc(), page(), boxLine), 1);
  EXPECT_EQ(KwpLayout::frameContainsLine(doc(), body(), cellLine), 1);
  KwpFrame* second = addPage();
  KwpLine* far = line(second, {text('z')});
  EXPECT_EQ(KwpLayout::pageContainsLine(doc(), page(), far), 0);
  EXPECT_EQ(KwpLayout::lastTextLineOf(table), KwpFrame::firstLine(tables().cell(table, 1, 1)));
  EXPECT_EQ(KwpLayout::firstTextLine(doc()), body()->linkedText()->first());
  EXPECT_EQ(KwpLayout::lastTextLine(doc()), far);
  EXPECT_EQ(KwpLayout::lastBodyFrame(doc()), second);
}

TEST_F(KwpAnchorSearchTest, CellTextContinuesInTheNextPartOfASplitTable) {
  KwpFrame* part2 = tables().createContinuation(doc(), page(), table, 1);
  doc()->m_floatFrames.insertByOrder(part2, kKwpOrderAppend);
  ASSERT_TRUE(tables().moveRowsToContinuation(table, 1, part2));
  KwpFrame* last = tables().cell(table, 0, 1);
  EXPECT_EQ(KwpLayout::nextLinkedFrame(last), tables().cell(part2, 0, 1));
  EXPECT_EQ(KwpLayout::nextLinkedFrame(tables().cell(part2, 0, 1)), nullptr);
}

class KwpPageCleanupTest : public KwpFrameTest {};

TEST_F(KwpPageCleanupTest, TrailingEmptyPagesGoUpToTheFirstPageWithText) {
  line(body(), {text('a')});
  addPage();                    // 2: empty
  KwpFrame* third = addPage();  // 3: text
  line(third, {text('b')});
  addPage();  // 4: empty
  addPage();  // 5: empty
  ASSERT_EQ(doc()->getPageCount(), 5);
  EXPECT_EQ(KwpLayout::removeEmptyTrailingPages(doc(), 2), 1);
  EXPECT_EQ(doc()->getPageCount(), 3);  // page 2 stays: page 3 holds text
  EXPECT_EQ(KwpLayout::removeEmptyTrailingPages(doc(), 2), 0);
  // A page holding only a paragraph mark keeps it.
  KwpFrame* fourth = addPage();
  line(fourth, {text(10)});
  EXPECT_EQ(KwpLayout::removeEmptyTrailingPages(doc(), 1), 0);
  EXPECT_EQ(doc()->getPageCount(), 4);
  // The first page always stays.
  clearFrame(body());
  clearFrame(third);
  clearFrame(fourth);
  KwpLayout::removeEmptyTrailingPages(doc(), 1);
  EXPECT_EQ(doc()->getPageCount(), 1);
}

TEST_F(KwpPageCleanupTest, EmptyNoteAreasLeaveTheFlow) {
  KwpFrame* notes1 = onPage(page(), kKwpFrameNotes, KrRect(0, 14000, 9000, 15000), true);
  line(notes1, {text('n')});
  KwpFrame* second = addPage();
  KwpFrame* notes2 =
      onPage(second->storedPage(), kKwpFrameNotes, KrRect(0, 14000, 9000, 15000), true);
  KwpNotes::setNoteLink(second, notes2->m_nId);
  KwpNotes::setNoteLink(notes2, second->m_nId);
  EXPECT_EQ(KwpLayout::nextLinkedFrame(notes1), notes2);
  EXPECT_EQ(KwpLayout::removeEmptyNoteAreas(notes1), 1);
  EXPECT_EQ(second->storedPage()->secondRing()->first(), nullptr);
  EXPECT_EQ(page()->secondRing()->first(), notes1);
  // The body frame of the emptied area is no longer linked to it.
  EXPECT_EQ(KwpNotes::noteLink(second), 0);
}

// Removing trailing pages drops an empty note area of the page before them,
// except while notes are placed without renumbering.
TEST_F(KwpPageCleanupTest, TheEmptyNoteAreaBeforeTrailingPagesGoesUnlessNotesAreBeingPlaced) {
  line(body(), {text('a')});
  for (uint8_t placing : {uint8_t{1}, uint8_t{0}}) {
    SCOPED_TRACE(placing);
    KwpFrame* notes = onPage(page(), kKwpFrameNotes, KrRect(0, 14000, 9000, 15000), true);
    KwpLayoutEnv::current().noNoteRenumbering = placing;
    addPage();  // 2: empty
    KwpLayout::removeEmptyTrailingPages(doc(), 2);
    EXPECT_EQ(doc()->getPageCount(), 1);
    EXPECT_EQ(page()->secondRing()->first() == notes, placing != 0);
    if (placing != 0) page()->secondRing()->remove(notes);
  }
  KwpLayoutEnv::current().noNoteRenumbering = 0;
}

class KwpCopyRangeTest : public KwpFrameTest {};

TEST_F(KwpCopyRangeTest, RangeMarkersMustBalance) {
  KwpLine* l = line(body(), {text('a'), rangeMark(1), text('b'), rangeMark(2), text('c')});
  KwpCaret& caret = doc()->m_caret;
  caret.mode = kKwpCaretText;
  struct Case {
    int32_t from, to, want;
  } cases[] = {{0, 5, 1}, {0, 2, 0}, {2, 5, 0}, {2, 3, 1}, {5, 0, 1}, {4, 1, 1}, {4, 2, 0}};
  for (const Case& c : cases) {
    caret.anchorLine = l;
    caret.anchorOffset = c.from;
    caret.anchorIndex = -1;
    caret.caretLine = l;
    caret.caretOffset = c.to;
    caret.caretIndex = -1;
    EXPECT_EQ(KwpLayout::checkCopyRange(&caret), c.want) << c.from << ".." << c.to;
  }
  caret.mode = 0;
  EXPECT_EQ(KwpLayout::checkCopyRange(&caret), 1);  // nothing selected
}

// Copying runs the check first: a selection that cuts through a range of
// marks is not copied and the clipboard keeps what it held.
TEST_F(KwpCopyRangeTest, CopyingASelectionThroughAFieldKeepsTheClipboard) {
  KwpLine* l = line(body(), {text('a'), rangeMark(1), text('b'), rangeMark(2), text('c')});
  KwpCaret& caret = doc()->m_caret;
  KwpClipBlock* held = new KwpClipBlock();
  KwpClipBlock::setCurrent(held);
  struct Case {
    int32_t from, to, want;
  } cases[] = {{0, 2, 0}, {0, 5, 1}};
  for (const Case& c : cases) {
    caret.mode = kKwpCaretText;
    caret.anchorLine = l;
    caret.anchorOffset = c.from;
    caret.anchorIndex = -1;
    caret.caretLine = l;
    caret.caretOffset = c.to;
    caret.caretIndex = -1;
    EXPECT_EQ(doc()->m_view.copySelection(), c.want) << c.from << ".." << c.to;
    EXPECT_EQ(KwpClipBlock::current() == held, c.want != 1) << c.from << ".." << c.to;
  }
  caret.mode = 0;
  KwpClipBlock::setCurrent(nullptr);
}

TEST_F(KwpCopyRangeTest, SelectionsOverThirtyPagesAreRefused) {
  KwpLine* first = line(body(), {text('a'), rangeMark(1)});
  KwpFrame* last = nullptr;
  for (int i = 0; i < 30; ++i) last = addPage();
  KwpLine* end = line(last, {text('b')});
  KwpCaret& caret = doc()->m_caret;
  caret.mode = kKwpCaretText;
  caret.anchorLine = first;
  caret.anchorOffset = 0;
  caret.caretLine = end;
  caret.caretOffset = 1;
  EXPECT_EQ(KwpLayout::checkCopyRange(&caret), -1);
  // Pages 1 to 30 are thirty pages: refused; pages 1 to 29 are scanned.
  const struct {
    int32_t lastPage;
    int32_t want;
  } cases[] = {{30, -1}, {29, 0}};
  for (const auto& k : cases) {
    KwpFrame* frame = doc()->getPageAt(k.lastPage)->getFirstFrame();
    caret.caretLine = KwpFrame::firstLine(frame);
    if (caret.caretLine == nullptr) caret.caretLine = line(frame, {text('c')});
    caret.caretOffset = 1;
    EXPECT_EQ(KwpLayout::checkCopyRange(&caret), k.want) << k.lastPage;  // 0: unbalanced
  }
  caret.mode = 0;
}

}  // namespace
