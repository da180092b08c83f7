// The caret and selection, sections and section breaks, and the registry of
// section lines.
#include <gtest/gtest.h>

#include "kwp/KwpDocFixture.h"
#include "kwp/frame/KwpFrameVector.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/layout/KwpPageFlow.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/model/tables/KwpTable.h"
#include "tests/kwp/KwpTableBuild.h"
#include <vector>

namespace {

// Fixture for a document with one page at the start. Tests add their own lines to the body frame,
// so the order of the add() calls is the text order that the caret, selection and section tests
// rely on.
class KwpCaretTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    body = doc()->getPageAt(1)->getFirstFrame();
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests use body
    // without checking it.
    ASSERT_NE(body, nullptr);
  }
  // The position flag and the top are set before the line joins the text. The tests pass 1 and 2
  // for two lines that follow on from each other; a line with 2 continues a paragraph, so its
  // offset 0 starts no sentence. The returned line belongs to the text and is not deleted by the
  // caller.
  KwpLine* add(const char* text, int paraPos = 3) {
    KwpLine* l = makeLine(text);
    l->setFlag(kKwpLineParaPos, paraPos);
    // A top of 0 makes the line count as placed. With kKwpLineUnplaced in this field the caret
    // reports another edit status and is not shown.
    l->m_nTop = 0;
    body->linkedText()->append(l);
    return l;
  }
  KwpCaret& caret() { return doc()->m_caret; }
  KwpFrame* body = nullptr;
};

// Text mode needs two ends, a caret line and an anchor line. With neither, the request ends in
// None; with the caret line alone, it ends in Insert; with both, it holds.
TEST_F(KwpCaretTest, SetModeFallsBackWhenAnEndIsMissing) {
  KwpLine* a = add("abc");
  caret().reset();
  caret().setMode(kKwpCaretText);
  EXPECT_EQ(caret().mode, kKwpCaretNone) << "neither line";
  EXPECT_EQ(caret().editTarget, 1);
  caret().setLine(a, 1, kKwpCaretInsert, false, false);
  caret().setMode(kKwpCaretText);
  EXPECT_EQ(caret().mode, kKwpCaretInsert) << "no anchor";
  // The caret stands at offset 1 and the anchor now at 0 of the same line, so both ends exist and
  // the same setMode call succeeds.
  caret().setSelection(a, 0, -1);
  caret().setMode(kKwpCaretText);
  EXPECT_EQ(caret().mode, kKwpCaretText);
  // "abc" has three characters, so offset 9 is refused. The call clears the valid anchor set
  // before; it neither keeps the old one nor clamps to the end.
  caret().setSelection(a, 9, -1);
  EXPECT_EQ(caret().anchorLine, nullptr) << "an offset beyond the line is no anchor";
}

// The mode argument decides what happens to a selection: kKwpCaretKeepMode moves the caret end and
// leaves the anchor, which extends the selection, while a definite mode drops the anchor.
TEST_F(KwpCaretTest, SetLineWithAModeCollapsesTheSelection) {
  KwpLine* a = add("hello world");
  caret().setLine(a, 2, kKwpCaretInsert, false, false);
  caret().setSelection(a, 0, -1);
  caret().setMode(kKwpCaretText);
  caret().setLine(a, 5, kKwpCaretKeepMode, false, false);
  EXPECT_EQ(caret().mode, kKwpCaretText);
  EXPECT_EQ(caret().anchorLine, a);
  // The caret also records the frame of its line, both as a pointer and by id, and the two must
  // agree after each move.
  EXPECT_EQ(caret().frame, body);
  EXPECT_EQ(caret().frameId, body->m_nId);
  caret().setLine(a, 5, kKwpCaretInsert, false, false);
  EXPECT_EQ(caret().anchorLine, nullptr);
  // This line was never appended to a frame's text, so setLine finds no owner frame for it.
  KwpLine loose;
  caret().setLine(&loose, 0, kKwpCaretInsert, false, false);
  EXPECT_EQ(caret().caretLine, nullptr) << "a line in no frame resets the caret";
  EXPECT_EQ(caret().mode, kKwpCaretNone);
}

// The anchor may lie before or after the caret. The test checks the comparison across two lines,
// the case where two different positions enclose no text, and the exchange that puts the anchor
// first.
TEST_F(KwpCaretTest, SelectionsAreOrderedAndEmptyAcrossALineEnd) {
  KwpLine* a = add("abc", 1);
  KwpLine* b = add("def", 2);
  caret().setLine(b, 1, kKwpCaretInsert, false, false);
  // The anchor is at the end of "abc" and the caret after the "d" of the next line, so exactly one
  // character is selected.
  caret().setSelection(a, 3, -1);
  caret().setMode(kKwpCaretText);
  EXPECT_TRUE(caret().isAnchorFirst());
  EXPECT_TRUE(caret().hasSelection());
  // Writing the offset directly moves the caret end without touching the anchor or the mode. The
  // ends are now (a, 3) and (b, 0): two lines, but no character between them.
  caret().caretOffset = 0;
  EXPECT_FALSE(caret().hasSelection()) << "end of line n and start of line n+1";
  // Now the ends are the other way round, with the caret at (a, 1) and the anchor at (b, 2).
  // orderSelection must exchange lines and offsets together, giving anchor (a, 1) and caret (b,
  // 2).
  caret().setLine(a, 1, kKwpCaretKeepMode, false, false);
  caret().setSelection(b, 2, -1);
  EXPECT_FALSE(caret().isAnchorFirst());
  caret().orderSelection();
  EXPECT_EQ(caret().anchorLine, a);
  EXPECT_EQ(caret().anchorOffset, 1);
  EXPECT_EQ(caret().caretLine, b);
  EXPECT_EQ(caret().caretOffset, 2);
  caret().setSelection(b, 2, -1);
  EXPECT_FALSE(caret().hasSelection()) << "both ends at one place";
}

// In "Hi. so, ok" offset 4 follows a full stop and a space and starts a sentence; offset 8 follows
// a comma and a space and does not. Offset 0 counts because add() gives the line position 3 by
// default.
TEST_F(KwpCaretTest, StartOfSentence) {
  KwpLine* l = add("Hi. so, ok");
  struct Row {
    int32_t offset;
    bool start;
  } rows[] = {{0, true}, {1, false}, {4, true}, {8, false}};
  for (const Row& r : rows) {
    caret().setLine(l, r.offset, kKwpCaretInsert, false, false);
    EXPECT_EQ(caret().isStartOfSentence(), r.start) << r.offset;
  }
  l->setFlag(kKwpLineParaPos, 2);
  caret().setLine(l, 0, kKwpCaretInsert, false, false);
  EXPECT_FALSE(caret().isStartOfSentence()) << "offset 0 of a continuing line";
}

// Covers what the caret takes over from the text around it, and how its status depends on the line
// it stands on.
TEST_F(KwpCaretTest, PropertiesAndStatusAtTheCaret) {
  KwpCharProps big;
  big.size = 480;
  uint16_t bigIndex = doc()->m_charProps.findOrAdd(big);
  KwpLine* a = add("xy", 1);
  // Only the "y", the last character of the first line, gets size 480. Finding 480 at the caret
  // later proves that the properties came from that character and not from the line's start.
  a->getAt(1)->propIndex = bigIndex;
  KwpLine* b = add(" z", 2);
  // The fourth argument is true where this test expects the caret's properties to be read from the
  // text.
  caret().setLine(b, 0, kKwpCaretInsert, true, false);
  EXPECT_EQ(caret().props.size, 480) << "a line starting with a space takes the previous end";
  KwpLine* empty = add("");
  // A marker value that no text here uses: if setLine wrote any properties for the empty line, 123
  // would be gone.
  caret().props.size = 123;
  caret().setLine(empty, 0, kKwpCaretInsert, true, false);
  EXPECT_EQ(caret().props.size, 123) << "an empty line changes nothing";
  EXPECT_EQ(caret().getEditStatus(), 1);
  // The line stays in the text, but its top now says it has no place on the page, which turns the
  // edit status from 1 to 5.
  b->m_nTop = kKwpLineUnplaced;
  caret().setLine(b, 1, kKwpCaretInsert, false, false);
  EXPECT_EQ(caret().getEditStatus(), 5);
  caret().syncToView();
  EXPECT_EQ(caret().caretShown, 0) << "an unplaced line shows no caret";
}

// Offset 3 is the end of each line. When that end goes, the caret moves to offset 0 of the
// following line if there is one; on the last line it steps back from 3 to 2.
TEST_F(KwpCaretTest, ALineEndThatMovesTakesTheCaretAlong) {
  KwpLine* a = add("abc", 1);
  KwpLine* b = add("def", 2);
  caret().setLine(a, 3, kKwpCaretInsert, false, false);
  caret().onLineEndRemoved(a);
  EXPECT_EQ(caret().caretLine, b);
  EXPECT_EQ(caret().caretOffset, 0);
  caret().setLine(b, 3, kKwpCaretInsert, false, false);
  caret().onLineEndRemoved(b);
  EXPECT_EQ(caret().caretOffset, 2) << "no next line: stays before the end";
}

// Adds nothing of its own. gtest names a suite after its fixture class, so this gives the section
// tests their own suite while they keep body, add() and caret().
class KwpSectionTest : public KwpCaretTest {};

// Checks the state that setDefaults builds, including the header and footer frames it creates, and
// the rule for exchanging a header.
TEST_F(KwpSectionTest, DefaultsAreA4PortraitWithSixBands) {
  KwpSection s;
  s.setDefaults();
  EXPECT_EQ(s.pageWidth, 11906);
  EXPECT_EQ(s.pageHeight, 16838);
  EXPECT_EQ(s.getMarginPreset(), 0);
  EXPECT_EQ(s.getPaperKind(), 1);
  EXPECT_FALSE(s.isLandscape());
  EXPECT_EQ(s.masterIndex, 1);
  // The assertion is fatal because the header and footer are dereferenced right after.
  for (int i = 0; i < KwpSection::kSlots; ++i) ASSERT_NE(s.frames[i], nullptr);
  KwpFrame* header = s.frames[KwpSection::kHeader];
  KwpFrame* footer = s.frames[KwpSection::kFooter];
  EXPECT_EQ(header->m_nType, kKwpFrameHeader);
  EXPECT_EQ(footer->m_nType, kKwpFrameFooter);
  EXPECT_EQ(header->m_rect.left, 1440);
  EXPECT_EQ(header->m_rect.right, 11906 - 1440);
  // Both bands are 260 high and lie 708 from their page edge: the header runs from 708 to 968, and
  // the footer ends at 16838 - 708 = 16130.
  EXPECT_EQ(header->m_rect.top, 708);
  EXPECT_EQ(header->m_rect.bottom, 968);
  EXPECT_EQ(footer->m_rect.top, 15870);
  EXPECT_EQ(footer->m_rect.bottom, 16130);
  ASSERT_NE(KwpFrame::firstLine(header), nullptr);
  // The header is not without lines: it holds one line whose first character is already the line
  // end.
  EXPECT_EQ(KwpFrame::firstLine(header)->getAt(0)->code, 10);
  EXPECT_NE(header->m_nId, footer->m_nId);
  s.setHeader(nullptr);
  EXPECT_EQ(s.frames[KwpSection::kHeader], header) << "null keeps the frame";
  // Passing a frame replaces the old one, and the test does not delete it, since the section holds
  // it from here on.
  s.setHeader(doc()->createFrame(kKwpFrameHeader));
  EXPECT_NE(s.frames[KwpSection::kHeader], header);
}

// The first two parts map plain fields to a small code. The last part writes a section into page
// properties and compares them back.
TEST_F(KwpSectionTest, PresetsPaperKindsAndColumns) {
  KwpSection s;
  // Four equal margins of 720 give preset 1, and wide sides with 1440 above and below give 2.
  // Margins that fit no preset, such as 1, 2, 3, 4, give 3; the default margins give 0.
  struct Row {
    int l, t, r, b, preset;
  } rows[] = {{720, 720, 720, 720, 1}, {2880, 1440, 2880, 1440, 2}, {1, 2, 3, 4, 3}};
  for (const Row& r : rows) {
    s.marginLeft = r.l, s.marginTop = r.t, s.marginRight = r.r, s.marginBottom = r.b;
    EXPECT_EQ(s.getMarginPreset(), r.preset);
  }
  // Indexed by paper code: codes 1, 4, 5 and 8 give 3, 1, 0 and 2, and the others in this range
  // fall back to 4.
  const int kinds[] = {4, 3, 4, 4, 1, 0, 4, 4, 2, 4};
  for (int code = 0; code <= 9; ++code) {
    s.paperCode = code;
    EXPECT_EQ(s.getPaperKind(), kinds[code]) << code;
  }
  KwpSection two;
  two.columnCount = 2;
  two.equalColumns = 1;
  KwpPageProps props;
  two.buildPageProps(&props);
  EXPECT_EQ(props.columnCount[0], 2);
  // The two equal columns take 8318 of the page width of 11906; the remaining 3588 go to the side
  // margins and the gap.
  EXPECT_EQ(props.columnWidth(0, 0), 4159);
  EXPECT_EQ(props.columnWidth(0, 1), 4159);
  // Bands and columns are indexed from 0, but the column number counts from 1.
  EXPECT_EQ(props.columnNumber(0, 1), 2);
  EXPECT_EQ(props.bandSize[0], 16838 - 1701 - 1440);
  EXPECT_TRUE(two.propsMatch(&props, 0));
  EXPECT_FALSE(KwpSection().propsMatch(&props, 0)) << "one column against two";
}

// The registry lists the lines that carry a section. The searches by position depend on its text
// order, so that order must hold whatever the order in which sections are set or moved.
TEST_F(KwpSectionTest, TheRegistryKeepsSectionLinesInTextOrder) {
  KwpLine* a = add("a");
  KwpLine* b = add("b");
  KwpLine* c = add("c");
  KwpLine* d = add("d");
  a->setSection(new KwpSection());
  c->setSection(new KwpSection());
  // The middle line gets its section last. A registry that simply appended would return a, c, b.
  b->setSection(new KwpSection());
  ASSERT_EQ(doc()->getSectionLineCount(), 3);
  EXPECT_EQ(doc()->getSectionLineAt(0), a);
  EXPECT_EQ(doc()->getSectionLineAt(1), b) << "right after the section line before it";
  EXPECT_EQ(doc()->getSectionLineAt(2), c);
  // The search takes the line itself or goes back to the nearest section line before it, so d
  // belongs to the section of c. indexOfSectionLine does not search back and answers -1 for d.
  EXPECT_EQ(doc()->findSectionLine(d), c);
  EXPECT_EQ(doc()->findNextSectionLine(d), nullptr);
  EXPECT_EQ(doc()->indexOfSectionLine(d), -1);
  EXPECT_FALSE(doc()->moveSection(b, c)) << "the target carries a section already";
  EXPECT_EQ(doc()->getSectionLineCount(), 3);
  // The record leaves c and goes to d. From then on c belongs to the section of b, and d takes
  // over index 2.
  EXPECT_TRUE(doc()->moveSection(c, d));
  EXPECT_EQ(doc()->findSectionLine(c), b);
  EXPECT_EQ(doc()->getSectionLineAt(2), d);
  c->getSection();
  // The caller owns the returned vector and deletes it. A section line without frames gives an
  // empty vector, while a line that carries no section gives null, so callers must tell the two
  // apart.
  KwpFrameVector* frames = doc()->getSectionFrames(a);
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames->count(), 0u) << "a section without bands";
  delete frames;
  EXPECT_EQ(doc()->getSectionFrames(c), nullptr);
  // This line is in no text that would free it, so the test deletes it itself.
  KwpLine* plain = makeLine("x");
  EXPECT_EQ(plain->getSectionOption(), 0);
  delete plain;
  // The lines own their records: deleting the document frees them.
}

// The kind of break is stored in the properties of the character that ends the line before, here
// a, while applySectionBreak is called on b, the first line of the new section.
TEST_F(KwpSectionTest, BreaksApplyToPages) {
  KwpLine* a = add("first");
  KwpLine* b = add("second");
  // A column break before: no page changes.
  a->getLast()->code = 10;
  KwpCharProps column;
  // Code 10 alone does not say which break it is; kindFlags does: 2 is a column break, 3 a section
  // on a new page and 4 a continuous section.
  column.kindFlags = 2;
  a->getLast()->propIndex = doc()->m_charProps.findOrAdd(column);
  EXPECT_TRUE(a->endsWithColumnBreak());
  EXPECT_TRUE(a->endsWithPageOrColumnBreak());
  KwpSection s;
  b->applySectionBreak(doc(), &s);
  EXPECT_EQ(doc()->getPageCount(), 1);
  EXPECT_TRUE(b->getState1());
  // A new-page section break on the same page: the section starts on a new page.
  KwpCharProps nextPage;
  nextPage.kindFlags = 3;
  a->getLast()->propIndex = doc()->m_charProps.findOrAdd(nextPage);
  EXPECT_TRUE(a->endsWithNewPageSection());
  KwpSection landscape;
  // Width and height are exchanged against the default page, so the width of page 2 shows that it
  // was set up from this section and not copied from page 1.
  landscape.pageWidth = 16838;
  landscape.pageHeight = 11906;
  b->applySectionBreak(doc(), &landscape);
  ASSERT_EQ(doc()->getPageCount(), 2);
  KwpPage* p2 = doc()->getPageAt(2);
  EXPECT_EQ(p2->getWidth(), 16838);
  EXPECT_EQ(p2->m_bSetupDone, 1);
  EXPECT_NE(p2->getFirstFrame(), nullptr);
  // The line before the break is marked for layout too, not only the one that moved.
  EXPECT_TRUE(a->needsLayout());
}

// A continuous break keeps the page and adds a second band of columns below the first, into which
// the new section's text moves.
TEST_F(KwpSectionTest, AContinuousBreakStartsANewColumnGroup) {
  KwpLine* a = add("first");
  KwpLine* b = add("second");
  KwpCharProps continuous;
  continuous.kindFlags = 4;
  a->getLast()->code = 10;
  a->getLast()->propIndex = doc()->m_charProps.findOrAdd(continuous);
  ASSERT_TRUE(a->endsWithContinuousSection());
  KwpSection two;
  two.columnCount = 2;
  KwpPage* page = doc()->getPageAt(1);
  // The counts are compared with this starting value, so the test does not depend on how many
  // frames a new page has.
  int32_t framesBefore = page->bodyRing()->getCount();
  b->applySectionBreak(doc(), &two);
  EXPECT_EQ(doc()->getPageCount(), 1);
  EXPECT_EQ(page->bodyRing()->getCount(), framesBefore + 2);
  // Index 0 is the band that was there before, and index 1 the one made by the break.
  EXPECT_EQ(page->m_props.columnCount[1], 2);
  EXPECT_NE(b->ownerFrame(), a->ownerFrame()) << "the new section flows in the new columns";
  EXPECT_EQ(b->ownerFrame()->m_rect.top, a->ownerFrame()->m_rect.bottom);
  // Applied once more, the break makes its columns again in place of the
  // ones it made: the page keeps two groups and one set of new columns.
  KwpFrame* before = a->ownerFrame();
  b->applySectionBreak(doc(), &two);
  EXPECT_EQ(page->bodyRing()->getCount(), framesBefore + 2);
  EXPECT_EQ(page->m_props.bandCount(), 2);
  EXPECT_EQ(a->ownerFrame(), before);
  EXPECT_NE(b->ownerFrame(), before);
  EXPECT_EQ(b->ownerFrame()->m_rect.top, before->m_rect.bottom);
  EXPECT_EQ(b->prevInFlow(), a) << "no line was lost with the frames that went";
}

// A section whose first line goes with a deleted range goes on with the text
// after the range; its record is neither lost nor left on a line out of the
// document. Undo gives it back to its own line.
TEST_F(KwpSectionTest, ASectionWhoseFirstLineIsDeletedGoesOnWithTheTextAfter) {
  // The same deletion runs through the plain path and through the recorded one, because both must
  // hand the section on in the same way.
  struct Case {
    const char* name;
    bool record;
  } cases[] = {{"plain delete", false}, {"recorded delete", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts with an empty text, so lines and sections of the round before cannot
    // affect the result.
    body->linkedText()->clear();
    KwpLine* a = add("alpha");
    KwpLine* b = add("bravo");
    KwpLine* d = add("delta");
    KwpSection* s = new KwpSection();
    s->pageWidth = 16838;
    b->setSection(s);
    ASSERT_EQ(doc()->findSectionLine(d), b);
    const int32_t sections = doc()->getSectionLineCount();
    if (c.record) {
      // The range runs from offset 2 of "alpha" to offset 2 of "delta". "al" and "lta" remain, and
      // "bravo", which carried the section, goes completely.
      ASSERT_EQ(doc()->m_undo.deleteRangeRecorded(doc(), a, d, 2, 2), 1);
    } else {
      ASSERT_EQ(KwpLayout::deleteRange(doc(), a, d, 2, 2, false), 1);
    }
    // Comparing pointers shows that the same record moved to the line; a copy with equal values
    // would fail.
    EXPECT_EQ(d->getSection(), s) << "the text after the range keeps its page setup";
    EXPECT_EQ(doc()->findSectionLine(d), d);
    EXPECT_EQ(doc()->getSectionLineCount(), sections);
    EXPECT_EQ(doc()->indexOfSectionLine(b), -1) << "no line out of the text stays registered";
    if (!c.record) continue;
    ASSERT_EQ(doc()->m_undo.undo(doc(), &doc()->m_view), 1);
    // b is read through the old pointer: the undo step brings back the removed line itself with
    // its record.
    EXPECT_EQ(b->getSection(), s) << "undo puts the section back on its own line";
    // The insertion may have made the line after the range anew.
    KwpLine* end = body->linkedText()->last();
    EXPECT_EQ(end->getSection(), nullptr);
    EXPECT_EQ(doc()->findSectionLine(end), b);
    // "alpha" stands before the first section line, so the search back finds nothing and returns
    // null.
    EXPECT_EQ(doc()->findSectionLine(b->prevInFlow()), nullptr);
    EXPECT_EQ(doc()->getSectionLineCount(), sections);
  }
  // A range that takes a whole section up to the next one: nothing of it
  // is left, and the next section keeps its own record.
  body->linkedText()->clear();
  KwpLine* a = add("alpha");
  KwpLine* b = add("bravo");
  KwpLine* d = add("delta");
  KwpSection* s1 = new KwpSection();
  KwpSection* s2 = new KwpSection();
  b->setSection(s1);
  d->setSection(s2);
  const int32_t sections = doc()->getSectionLineCount();
  // The end offset is 0, so "delta" keeps all its text and its own section s2. The section s1 of
  // "bravo" has no text left to go to, and the count drops by one.
  ASSERT_EQ(KwpLayout::deleteRange(doc(), a, d, 2, 0, false), 1);
  EXPECT_EQ(d->getSection(), s2);
  EXPECT_EQ(doc()->getSectionLineCount(), sections - 1);
}

// A section that changes the text direction after a continuous break goes
// on in a frame of its own: the text before it keeps its direction.
TEST_F(KwpSectionTest, ADirectionChangeSplitsTheFrame) {
  KwpLine* a = add("first");
  KwpLine* b = add("second");
  KwpLine* c = add("third");
  a->m_nTop = 0;
  // The first line gets a size because the frame is cut below its last remaining line.
  a->m_nExtentA = 200;
  a->m_nExtentB = 40;
  KwpCharProps continuous;
  continuous.kindFlags = 4;
  a->getLast()->code = 10;
  a->getLast()->propIndex = doc()->m_charProps.findOrAdd(continuous);
  KwpSection vertical;
  vertical.textDirection = 1;
  vertical.direction2 = 2;
  KwpFrame* before = a->ownerFrame();
  // A copy, because the split shortens the frame and its old bottom is needed for the comparison.
  const KrRect rect = before->m_rect;
  b->applySectionBreak(doc(), &vertical);
  EXPECT_EQ(a->ownerFrame(), before);
  EXPECT_EQ(before->m_nVertical, 0) << "the text before the break keeps its direction";
  ASSERT_NE(b->ownerFrame(), before);
  EXPECT_EQ(b->ownerFrame()->m_nVertical, 1);
  EXPECT_EQ(b->ownerFrame()->m_nDirection2, 2);
  EXPECT_EQ(c->ownerFrame(), b->ownerFrame()) << "the lines after it go along";
  EXPECT_EQ(b->prevInFlow(), a);
  // The two frames share the old area without a gap: the first ends where the second begins, and
  // the second reaches the old bottom.
  EXPECT_EQ(b->ownerFrame()->m_rect.bottom, rect.bottom);
  EXPECT_EQ(before->m_rect.bottom, b->ownerFrame()->m_rect.top);
  EXPECT_LT(before->m_rect.bottom, rect.bottom) << "the frame ends below its last line";
  EXPECT_GT(before->m_rect.bottom, rect.top);
  // The first line of a frame needs no split.
  KwpSection back;
  // After the split b is the first line of its frame, so no text before it needs the old
  // direction. The frame is turned in place and no new one is made.
  KwpFrame* own = b->ownerFrame();
  const int32_t frames = doc()->getPageAt(1)->bodyRing()->getCount();
  b->applySectionBreak(doc(), &back);
  EXPECT_EQ(b->ownerFrame(), own);
  EXPECT_EQ(doc()->getPageAt(1)->bodyRing()->getCount(), frames);
  EXPECT_EQ(own->m_nVertical, 0);
}

// Frames in document order: a text frame, the tables anchored in it with
// their cells row by row, then the next frame, on to the later pages.
TEST_F(KwpSectionTest, FramesInDocumentOrder) {
  KwpPage* p1 = doc()->getPageAt(1);
  // The frame returned for the inserted page must come last in the walk, after everything anchored
  // on page 1.
  KwpFrame* next = KwpLayout::insertPage(doc(), 1, false, true, false);
  ASSERT_NE(next, nullptr);
  KwpFrame* table = doc()->createTableFrame();
  ASSERT_NE(table, nullptr);
  // Registered with the document's floating frames, since the text refers to the table only by its
  // id.
  doc()->m_floatFrames.insertByOrder(table, kKwpOrderAppend);
  table->setPage(p1, 0);
  KwpLine* l = add("xTy");
  // The "T" at index 1 becomes an object character whose code is the table's id. The table's
  // anchor line and anchor index must name this same place.
  l->getAt(1)->set(static_cast<uint16_t>(table->m_nId), 0, kKwpCharObject, 0);
  table->m_pAnchorLine = l;
  table->m_nAnchorIndex = 1;
  // Two cells in the first row and one across the second give three cells, hence the count checked
  // below.
  KwpFillTable(doc(), table, p1,
               {{KrRect(0, 0, 100, 100), KrRect(100, 0, 200, 100)}, {KrRect(0, 100, 200, 200)}});
  std::vector<KwpFrame*> cells;
  for (KwpCell* cell = table->table()->firstCell(); cell != nullptr; cell = cell->nextCell(true)) {
    // Only cells with a frame of their own can appear in the walk.
    if (cell->m_pFrame != nullptr) cells.push_back(cell->m_pFrame);
  }
  ASSERT_EQ(cells.size(), 3u);
  std::vector<KwpFrame*> expect = {body, table};
  expect.insert(expect.end(), cells.begin(), cells.end());
  expect.push_back(next);
  std::vector<KwpFrame*> seen = {body};
  // Six frames are expected; the limit of 64 ends the loop if the chain ever runs in a circle, so
  // the test fails instead of hanging.
  for (KwpFrame* f = KwpLayout::nextInDocument(body); f != nullptr && seen.size() < 64;
       f = KwpLayout::nextInDocument(f)) {
    seen.push_back(f);
  }
  EXPECT_EQ(seen, expect);
  EXPECT_EQ(KwpLayout::nextInDocument(nullptr), nullptr);
}

}  // namespace
