// The caret and selection, sections and section breaks, and the registry of
// section lines.
#include <gtest/gtest.h>

#include "kwp/KwpDocFixture.h"
#include "kwp/frame/KwpFrameVector.h"
#include "kwp/model/document/KwpSection.h"

namespace {

class KwpCaretTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    body = doc()->getPageAt(1)->getFirstFrame();
    ASSERT_NE(body, nullptr);
  }
  KwpLine* add(const char* text, int paraPos = 3) {
    KwpLine* l = makeLine(text);
    l->setFlag(kKwpLineParaPos, paraPos);
    l->m_nTop = 0;
    body->linkedText()->append(l);
    return l;
  }
  KwpCaret& caret() { return doc()->m_caret; }
  KwpFrame* body = nullptr;
};

TEST_F(KwpCaretTest, SetModeFallsBackWhenAnEndIsMissing) {
  KwpLine* a = add("abc");
  caret().reset();
  caret().setMode(kKwpCaretText);
  EXPECT_EQ(caret().mode, kKwpCaretNone) << "neither line";
  EXPECT_EQ(caret().editTarget, 1);
  caret().setLine(a, 1, kKwpCaretInsert, false, false);
  caret().setMode(kKwpCaretText);
  EXPECT_EQ(caret().mode, kKwpCaretInsert) << "no anchor";
  caret().setSelection(a, 0, -1);
  caret().setMode(kKwpCaretText);
  EXPECT_EQ(caret().mode, kKwpCaretText);
  caret().setSelection(a, 9, -1);
  EXPECT_EQ(caret().anchorLine, nullptr) << "an offset beyond the line is no anchor";
}

TEST_F(KwpCaretTest, SetLineWithAModeCollapsesTheSelection) {
  KwpLine* a = add("hello world");
  caret().setLine(a, 2, kKwpCaretInsert, false, false);
  caret().setSelection(a, 0, -1);
  caret().setMode(kKwpCaretText);
  caret().setLine(a, 5, kKwpCaretKeepMode, false, false);
  EXPECT_EQ(caret().mode, kKwpCaretText);
  EXPECT_EQ(caret().anchorLine, a);
  EXPECT_EQ(caret().frame, body);
  EXPECT_EQ(caret().frameId, body->m_nId);
  caret().setLine(a, 5, kKwpCaretInsert, false, false);
  EXPECT_EQ(caret().anchorLine, nullptr);
  KwpLine loose;
  caret().setLine(&loose, 0, kKwpCaretInsert, false, false);
  EXPECT_EQ(caret().caretLine, nullptr) << "a line in no frame resets the caret";
  EXPECT_EQ(caret().mode, kKwpCaretNone);
}

TEST_F(KwpCaretTest, SelectionsAreOrderedAndEmptyAcrossALineEnd) {
  KwpLine* a = add("abc", 1);
  KwpLine* b = add("def", 2);
  caret().setLine(b, 1, kKwpCaretInsert, false, false);
  caret().setSelection(a, 3, -1);
  caret().setMode(kKwpCaretText);
  EXPECT_TRUE(caret().isAnchorFirst());
  EXPECT_TRUE(caret().hasSelection());
  caret().caretOffset = 0;
  EXPECT_FALSE(caret().hasSelection()) << "end of line n and start of line n+1";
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

TEST_F(KwpCaretTest, PropertiesAndStatusAtTheCaret) {
  KwpCharProps big;
  big.size = 480;
  uint16_t bigIndex = doc()->m_charProps.findOrAdd(big);
  KwpLine* a = add("xy", 1);
  a->getAt(1)->propIndex = bigIndex;
  KwpLine* b = add(" z", 2);
  caret().setLine(b, 0, kKwpCaretInsert, true, false);
  EXPECT_EQ(caret().props.size, 480) << "a line starting with a space takes the previous end";
  KwpLine* empty = add("");
  caret().props.size = 123;
  caret().setLine(empty, 0, kKwpCaretInsert, true, false);
  EXPECT_EQ(caret().props.size, 123) << "an empty line changes nothing";
  EXPECT_EQ(caret().getEditStatus(), 1);
  b->m_nTop = kKwpLineUnplaced;
  caret().setLine(b, 1, kKwpCaretInsert, false, false);
  EXPECT_EQ(caret().getEditStatus(), 5);
  caret().syncToView();
  EXPECT_EQ(caret().caretShown, 0) << "an unplaced line shows no caret";
}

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

class KwpSectionTest : public KwpCaretTest {};

TEST_F(KwpSectionTest, DefaultsAreA4PortraitWithSixBands) {
  KwpSection s;
  s.setDefaults();
  EXPECT_EQ(s.pageWidth, 11906);
  EXPECT_EQ(s.pageHeight, 16838);
  EXPECT_EQ(s.getMarginPreset(), 0);
  EXPECT_EQ(s.getPaperKind(), 1);
  EXPECT_FALSE(s.isLandscape());
  EXPECT_EQ(s.masterIndex, 1);
  for (int i = 0; i < KwpSection::kSlots; ++i) ASSERT_NE(s.frames[i], nullptr);
  KwpFrame* header = s.frames[KwpSection::kHeader];
  KwpFrame* footer = s.frames[KwpSection::kFooter];
  EXPECT_EQ(header->m_nType, kKwpFrameHeader);
  EXPECT_EQ(footer->m_nType, kKwpFrameFooter);
  EXPECT_EQ(header->m_rect.left, 1440);
  EXPECT_EQ(header->m_rect.right, 11906 - 1440);
  EXPECT_EQ(header->m_rect.top, 708);
  EXPECT_EQ(header->m_rect.bottom, 968);
  EXPECT_EQ(footer->m_rect.top, 15870);
  EXPECT_EQ(footer->m_rect.bottom, 16130);
  ASSERT_NE(KwpFrame::firstLine(header), nullptr);
  EXPECT_EQ(KwpFrame::firstLine(header)->getAt(0)->code, 10);
  EXPECT_NE(header->m_nId, footer->m_nId);
  s.setHeader(nullptr);
  EXPECT_EQ(s.frames[KwpSection::kHeader], header) << "null keeps the frame";
  s.setHeader(doc()->createFrame(kKwpFrameHeader));
  EXPECT_NE(s.frames[KwpSection::kHeader], header);
}

TEST_F(KwpSectionTest, PresetsPaperKindsAndColumns) {
  KwpSection s;
  struct Row {
    int l, t, r, b, preset;
  } rows[] = {{720, 720, 720, 720, 1}, {2880, 1440, 2880, 1440, 2}, {1, 2, 3, 4, 3}};
  for (const Row& r : rows) {
    s.marginLeft = r.l, s.marginTop = r.t, s.marginRight = r.r, s.marginBottom = r.b;
    EXPECT_EQ(s.getMarginPreset(), r.preset);
  }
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
  EXPECT_EQ(props.columnWidth(0, 0), 4159);
  EXPECT_EQ(props.columnWidth(0, 1), 4159);
  EXPECT_EQ(props.columnNumber(0, 1), 2);
  EXPECT_EQ(props.bandSize[0], 16838 - 1701 - 1440);
  EXPECT_TRUE(two.propsMatch(&props, 0));
  EXPECT_FALSE(KwpSection().propsMatch(&props, 0)) << "one column against two";
}

TEST_F(KwpSectionTest, TheRegistryKeepsSectionLinesInTextOrder) {
  KwpLine* a = add("a");
  KwpLine* b = add("b");
  KwpLine* c = add("c");
  KwpLine* d = add("d");
  a->setSection(new KwpSection());
  c->setSection(new KwpSection());
  b->setSection(new KwpSection());
  ASSERT_EQ(doc()->getSectionLineCount(), 3);
  EXPECT_EQ(doc()->getSectionLineAt(0), a);
  EXPECT_EQ(doc()->getSectionLineAt(1), b) << "right after the section line before it";
  EXPECT_EQ(doc()->getSectionLineAt(2), c);
  EXPECT_EQ(doc()->findSectionLine(d), c);
  EXPECT_EQ(doc()->findNextSectionLine(d), nullptr);
  EXPECT_EQ(doc()->indexOfSectionLine(d), -1);
  EXPECT_FALSE(doc()->moveSection(b, c)) << "the target carries a section already";
  EXPECT_EQ(doc()->getSectionLineCount(), 3);
  EXPECT_TRUE(doc()->moveSection(c, d));
  EXPECT_EQ(doc()->findSectionLine(c), b);
  EXPECT_EQ(doc()->getSectionLineAt(2), d);
  c->getSection();
  KwpFrameVector* frames = doc()->getSectionFrames(a);
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames->count(), 0u) << "a section without bands";
  delete frames;
  EXPECT_EQ(doc()->getSectionFrames(c), nullptr);
  KwpLine* plain = makeLine("x");
  EXPECT_EQ(plain->getSectionOption(), 0);
  delete plain;
  // The lines own their records: deleting the document frees them.
}

TEST_F(KwpSectionTest, BreaksApplyToPages) {
  KwpLine* a = add("first");
  KwpLine* b = add("second");
  // A column break before: no page changes.
  a->getLast()->code = 10;
  KwpCharProps column;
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
  landscape.pageWidth = 16838;
  landscape.pageHeight = 11906;
  b->applySectionBreak(doc(), &landscape);
  ASSERT_EQ(doc()->getPageCount(), 2);
  KwpPage* p2 = doc()->getPageAt(2);
  EXPECT_EQ(p2->getWidth(), 16838);
  EXPECT_EQ(p2->m_bSetupDone, 1);
  EXPECT_NE(p2->getFirstFrame(), nullptr);
  EXPECT_TRUE(a->needsLayout());
}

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
  int32_t framesBefore = page->bodyRing()->getCount();
  b->applySectionBreak(doc(), &two);
  EXPECT_EQ(doc()->getPageCount(), 1);
  EXPECT_EQ(page->bodyRing()->getCount(), framesBefore + 2);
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

}  // namespace
