// Character classes, Arabic forms, vertical-text rules, the line-breaking
// tables, text-position steps and the line editing helpers.
#include <gtest/gtest.h>

#include "kwp/layout/KwpBreakTables.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/KwpText.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "tests/kwp/layout/KwpLayoutFixture.h"

namespace {

// Each row pairs a code with two independent answers. The digit and the Latin letter differ in
// script class (2 and 3) but share word class 1, so "a7" is one word in two scripts. Kana and
// ideographs are the reverse: both are script 5, with word classes 4 and 5.
TEST(KwpTextTest, ScriptAndWordClasses) {
  const struct {
    uint16_t code;
    int32_t script;
    int32_t word;
  } cases[] = {
      {'7', 2, 1},    {'A', 3, 1},     {0xAC00, 4, 3},  {0x3042, 5, 4},  {0x4E00, 5, 5},
      {0x0628, 6, 7}, {0xFB01, 6, 7},  {0x05D0, 7, 8},  {0x0E01, 8, 10}, {',', 1, 2},
      {0x00E9, 0, 2}, {0x0101, 0, 1},  {0x0301, 1, 9},  {0x0915, 0, 14}, {0x0D85, 0, 23},
      {' ', 1, 0},    {0x0410, 0, 12}, {0x1780, 0, 26}, {0x2603, 1, 27},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KwpText::getScriptClass(c.code), c.script) << std::hex << c.code;
    EXPECT_EQ(KwpText::getWordClass(c.code), c.word) << std::hex << c.code;
  }
  // A bracket maps to its partner from either side, and a code that is no bracket comes back
  // unchanged, so callers can pass any character.
  EXPECT_EQ(KwpText::mirrorBracket('('), ')');
  EXPECT_EQ(KwpText::mirrorBracket('}'), '{');
  EXPECT_EQ(KwpText::mirrorBracket('a'), 'a');
  EXPECT_EQ(KwpText::isNumberSeparator('%'), 1);
  EXPECT_EQ(KwpText::isNumberSeparator('+'), 0);
}

// The return value is the shaped code; form reports 0 for final, 1 for medial, 2 for initial, 3
// for isolated and -1 for a code that is not Arabic. For a ligature the letter is the alef and
// prev is the lam, and the one returned code stands for both. The mode then picks the shape: 2
// gives the isolated 0xFEFB, 1 the final 0xFEFC.
TEST(KwpTextTest, ArabicForms) {
  const struct {
    uint16_t letter, prev, next;
    int32_t mode;
    uint16_t expected;
    int32_t form, ligature;
  } cases[] = {
      {0x0628, 0x0628, 0x0628, 0, 0xFE92, 1, 0},  // medial
      {0x0628, 0, 0x0628, 0, 0xFE91, 2, 0},       // initial
      {0x0628, 0, 0, 0, 0xFE8F, 3, 0},            // isolated
      {0x0628, 0, 0x0621, 0, 0xFE8F, 3, 0},       // before hamza: isolated
      {0x0628, 0, 0x0640, 0, 0xFE91, 2, 0},       // tatweel joins
      {0x0628, 0x0628, 0, 0, 0xFE90, 0, 0},       // final
      {0x0627, 0x0628, 0, 0, 0xFE8E, 0, 0},       // alef after beh: final
      {0x0626, 0x0628, 0x0628, 0, 0xFE8C, 1, 0},  // yeh with hamza, medial
      {0x0627, 0x0644, 0, 2, 0xFEFB, 3, 1},       // lam-alef isolated
      {0x0627, 0x0644, 0, 1, 0xFEFC, 0, 1},       // lam-alef final
      {0x0041, 0, 0, 0, 0x0041, -1, 0},           // not Arabic
  };
  for (const auto& c : cases) {
    // No row expects 99, so a call that leaves either output unwritten fails, even in the row for
    // a code that is not Arabic.
    int32_t form = 99, lig = 99;
    EXPECT_EQ(KwpText::arabicForm(c.letter, c.prev, c.next, &form, c.mode, &lig), c.expected)
        << std::hex << c.letter << " " << c.prev << " " << c.next;
    EXPECT_EQ(form, c.form) << std::hex << c.letter;
    EXPECT_EQ(lig, c.ligature) << std::hex << c.letter;
  }
  // The index is not a plain subtraction from the code: 0x064A lies 40 codes after 0x0622, but its
  // index is only 34 higher. Hamza has no index, which agrees with the row above where a following
  // hamza leaves beh isolated.
  EXPECT_EQ(KwpText::joiningIndex(0x0621), -1);
  EXPECT_EQ(KwpText::joiningIndex(0x0622), 1);
  EXPECT_EQ(KwpText::joiningIndex(0x064A), 35);
}

// The first argument picks the rule and the answer is in degrees. Under rule 1 the character
// decides: Hangul turns by 270 while a Latin letter stays at 0.
TEST(KwpTextTest, VerticalRules) {
  EXPECT_EQ(KwpText::verticalRotation(4, 'A'), 270);
  EXPECT_EQ(KwpText::verticalRotation(1, 0xAC00), 270);
  EXPECT_EQ(KwpText::verticalRotation(1, 'A'), 0);
  EXPECT_EQ(KwpText::verticalRotation(2, 'A'), 90);
  EXPECT_EQ(KwpText::verticalRotation(3, 0xAC00), 90);
  EXPECT_EQ(KwpText::isUprightByDirection(5, 'A'), 1);
  EXPECT_EQ(KwpText::isUprightByDirection(0, 0xAC00), 0);
  EXPECT_EQ(KwpText::directionRule(2, 0), 1);
  EXPECT_EQ(KwpText::directionRule(2, 1), 0);
  EXPECT_EQ(KwpText::directionRule(3, 2), 1);
  // The flags are read and written through the pointer, so they are set again before a call that
  // needs another value. The last call adds the top bit and keeps bit 0, giving 0x80000001.
  uint32_t flags = 1;
  EXPECT_EQ(KwpText::verticalGlyphOffset(2, &flags, 100, 40, 20, false), 120);
  flags = 0;
  EXPECT_EQ(KwpText::verticalGlyphOffset(6, &flags, 100, 40, 20, false), 70);
  flags = 1;
  EXPECT_EQ(KwpText::verticalGlyphOffset(4, &flags, 100, 40, 20, true), 85);
  EXPECT_EQ(flags, 0x80000001u);
}

// The three tables hold different kinds of character: sentence marks in the first, closing
// brackets and quotes in the second, opening ones in the third. The closing parenthesis is checked
// against all three, and only the second may hold it.
TEST(KwpBreakTablesTest, Membership) {
  for (uint16_t c : {u'.', u',', u'!', u'?'}) EXPECT_TRUE(KwpBreakTables::inKinsokuTable1(c));
  EXPECT_FALSE(KwpBreakTables::inKinsokuTable1(')'));
  for (uint16_t c : {u')', u']', u'\u300d', u'\uff5d', u'\u201d'})
    EXPECT_TRUE(KwpBreakTables::inKinsokuTable2(c));
  EXPECT_FALSE(KwpBreakTables::inKinsokuTable2('('));
  for (uint16_t c : {u'(', u'`', u'\u300c', u'\uff5b'})
    EXPECT_TRUE(KwpBreakTables::inKinsokuTable3(c));
  EXPECT_FALSE(KwpBreakTables::inKinsokuTable3(')'));
  EXPECT_FALSE(KwpBreakTables::inKinsokuTable3(0));  // the 0 that ends a table is no member
}

// The second argument widens the set of break spaces: 128 counts only when it is 1, while 32 and
// 131 count with 0 as well.
TEST(KwpBreakTablesTest, BreakSpacesAndDelimiters) {
  EXPECT_TRUE(KwpLayout::isBreakSpace(32, 0));
  EXPECT_TRUE(KwpLayout::isBreakSpace(131, 0));
  EXPECT_TRUE(KwpLayout::isBreakSpace(128, 1));
  EXPECT_FALSE(KwpLayout::isBreakSpace(128, 0));
  EXPECT_FALSE(KwpLayout::isBreakSpace('a', 0));
  EXPECT_TRUE(KwpLayout::isWordDelimiter(0x3002, 0));
  EXPECT_TRUE(KwpLayout::isWordDelimiter('?', 0));
  EXPECT_FALSE(KwpLayout::isWordDelimiter('-', 0));
}

class KwpTextStepsTest : public KwpLayoutTest {};

// The cells are a, space, space, b and the paragraph mark, at indexes 0 to 4. The count runs
// forward from the given index: from 1 it takes the two spaces and stops at b, from 0 it stops at
// once on a letter. An index past the end gives 0 and is no error.
TEST_F(KwpTextStepsTest, TrailingRun) {
  KwpLine* l = paragraph(body(), u"a  b", 0, 0, true);
  KwpItemList* cells = l->cells();
  EXPECT_EQ(KwpLayout::trailingRun(doc(), cells, 1, false), 2);
  EXPECT_EQ(KwpLayout::trailingRun(doc(), cells, 0, false), 0);
  EXPECT_EQ(KwpLayout::trailingRun(doc(), cells, 4, false), 1);  // the paragraph mark
  EXPECT_EQ(KwpLayout::trailingRun(doc(), cells, 9, false), 0);
  // Here the space is followed directly by the mark, and the run takes both: 2.
  KwpLine* m = paragraph(body(), u"a ", 0, 0, true);
  EXPECT_EQ(KwpLayout::trailingRun(doc(), m->cells(), 1, false), 2);
  // The switch belongs to the document and changes the answer for the same cells from 2 to 0, so
  // it comes after the ordinary cases.
  KwpLayoutDocState::setHwpLayout(doc(), true);
  EXPECT_EQ(KwpLayout::trailingRun(doc(), m->cells(), 1, false), 0);
}

// Lines a and b are one paragraph: a has no paragraph mark and position flag 1, b ends with the
// mark and has flag 2. Line c is a paragraph of its own.
TEST_F(KwpTextStepsTest, WordAndParagraphSteps) {
  KwpLine* a = paragraph(body(), u"one two", 0, 0, false);
  a->setFlag(kKwpLineParaPos, 1);
  KwpLine* b = paragraph(body(), u" three", 0, 0, true);
  b->setFlag(kKwpLineParaPos, 2);
  KwpLine* c = paragraph(body(), u"four", 0, 0, true);
  struct Step {
    KwpLine* line;
    int32_t offset;
    bool forward;
    KwpLine* toLine;
    int32_t toOffset;
  };
  // A step crosses line ends and paragraph marks. From offset 4 in a, "two" runs to the line's end
  // and b opens with a space, so the next word starts at offset 1 of b. From there the step passes
  // the mark and lands on the first cell of c. Going back from offset 1 of b skips that space and
  // returns to offset 4 of a.
  const Step steps[] = {
      {a, 0, true, a, 4},  {a, 4, true, b, 1},  {b, 1, true, c, 0},  {b, 3, false, b, 1},
      {b, 1, false, a, 4}, {a, 5, false, a, 4}, {a, 2, false, a, 0},
  };
  for (const Step& s : steps) {
    KwpTextPos p;
    p.set(s.line, s.offset);
    if (s.forward)
      KwpLayout::nextWordStart(&p);
    else
      KwpLayout::prevWordStart(&p);
    EXPECT_EQ(p.line, s.toLine) << s.offset << (s.forward ? " forward" : " back");
    EXPECT_EQ(p.offset, s.toOffset) << s.offset << (s.forward ? " forward" : " back");
  }
  const struct {
    KwpLine* line;
    int32_t offset;
    KwpLine* toLine;
  } starts[] = {
      {b, 3, a},  // inside a paragraph: its first line
      {b, 0, a},  // a later line's first place
      {c, 2, c},
      {c, 0, a},  // already at a paragraph's start: the one before
      {a, 0, a},  // the text's first place stays
  };
  KwpTextPos p;
  for (const auto& s : starts) {
    p.set(s.line, s.offset);
    KwpLayout::paragraphStart(&p);
    EXPECT_EQ(p.line, s.toLine) << s.offset;
    EXPECT_EQ(p.offset, 0) << s.offset;
  }
  // The search starts in a and has to go on into b, where " three" fills offsets 0 to 5.
  p.set(a, 2);
  KwpLayout::paragraphEnd(&p);
  EXPECT_EQ(p.line, b);
  EXPECT_EQ(p.offset, 6);  // the paragraph mark
}

// A paragraph offset counts cells from the paragraph's first line on. Index 2 in c follows the
// seven cells of "second ", so it becomes 7 + 2 = 9 in paragraph 1. The way back is given a, the
// first line of the text, and counts paragraphs from there.
TEST_F(KwpTextStepsTest, ParagraphOffsetsRoundTrip) {
  KwpLine* a = paragraph(body(), u"first", 0, 0, true);
  KwpLine* b = paragraph(body(), u"second ", 0, 0, false);
  b->setFlag(kKwpLineParaPos, 1);
  KwpLine* c = paragraph(body(), u"part", 0, 0, true);
  c->setFlag(kKwpLineParaPos, 2);
  const struct {
    KwpLine* line;
    int32_t index, para, offset;
  } cases[] = {{a, 3, 0, 3}, {b, 0, 1, 0}, {c, 2, 1, 9}};
  for (const auto& k : cases) {
    // Starting from -1 shows that a 0 was really written, since 0 is a valid answer for both.
    int32_t para = -1, offset = -1;
    ASSERT_EQ(KwpLayout::positionToParagraphOffset(doc(), body(), k.line, k.index, &para, &offset),
              1);
    EXPECT_EQ(para, k.para);
    EXPECT_EQ(offset, k.offset);
    KwpTextPos back;
    ASSERT_EQ(KwpLayout::paragraphOffsetToPosition(a, para, offset, &back, false), 1);
    EXPECT_EQ(back.line, k.line);
    EXPECT_EQ(back.offset, k.index);
  }
  // The answer is 1 when the first position comes earlier in the text and 0 when it comes later.
  EXPECT_EQ(KwpLayout::comparePositions(a, 3, c, 0), 1);
  EXPECT_EQ(KwpLayout::comparePositions(c, 0, a, 3), 0);
  // The ends are given in the wrong order. A line and its offset must change places together: the
  // start becomes a with offset 2, not a with offset 1.
  KwpLine* s = c;
  KwpLine* e = a;
  int32_t si = 1, ei = 2;
  EXPECT_EQ(KwpLayout::orderPositions(&s, &si, &e, &ei, nullptr, nullptr), 1);
  EXPECT_EQ(s, a);
  EXPECT_EQ(si, 2);
}

// Positions in two frames of one page follow the frames' places in the
// page's rings: the body text before its note area, the first column before
// the second.
TEST_F(KwpTextStepsTest, PositionsOnOnePageFollowTheFramesRings) {
  // A second column on the same page, to the right of the body frame.
  KwpFrame* second = newFrame(kKwpFrameBody, KrRect(6000, 1701, 10466, 15398));
  KwpFrame* notes = new KwpFrame();
  notes->m_nType = kKwpFrameNotes;
  notes->setContent(notes->createContent(kKwpFrameNotes));
  notes->setId(doc()->issueFrameId(), 0);
  notes->m_rect = KrRect(1440, 14000, 10466, 15398);
  // The note area goes into the page's second ring, and both columns are expected to come before
  // it.
  page()->secondRing()->insertByOrder(notes, kKwpOrderAppend);
  notes->setPage(page(), 0);
  KwpLine* a = paragraph(body(), u"body", 0, 0, true);
  KwpLine* b = paragraph(second, u"column", 0, 0, true);
  KwpLine* n = paragraph(notes, u"note", 0, 0, true);
  // Each pair is asked in both directions and every offset is 0, so only the places of the frames
  // can decide.
  const struct {
    KwpLine* x;
    KwpLine* y;
    int32_t answer;
  } cases[] = {{a, n, 1}, {n, a, 0}, {b, n, 1}, {n, b, 0}, {a, b, 1}, {b, a, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(KwpLayout::comparePositions(c.x, 0, c.y, 0), c.answer);
  }
}

// The last argument chooses the direction: false copies codes into the array, true writes them
// back. The end position is exclusive, so 0 to 4 gives four codes and leaves out the paragraph
// mark.
TEST_F(KwpTextStepsTest, SaveAndRestoreCodesStopsWhenTheArrayIsShort) {
  KwpLine* a = paragraph(body(), u"abcd", 0, 0, true);
  KwpTextPos s, e;
  s.set(a, 0);
  e.set(a, 4);
  KrTypedArray<uint16_t> codes;
  ASSERT_EQ(KwpLayout::saveOrRestoreCodes(s, e, &codes, false), 1);
  ASSERT_EQ(codes.count(), 4u);
  // Two codes for a range of four cells: the first two cells change and the rest keep their text.
  KrTypedArray<uint16_t> two;
  two.append('X');
  two.append('Y');
  KwpLayout::saveOrRestoreCodes(s, e, &two, true);
  EXPECT_EQ(a->getAt(0)->code, 'X');
  EXPECT_EQ(a->getAt(1)->code, 'Y');
  EXPECT_EQ(a->getAt(2)->code, 'c');
}

TEST_F(KwpTextStepsTest, SplitAndJoinMoveTheCaret) {
  KwpLine* a = paragraph(body(), u"abcdef", 0, 0, true);
  KwpCaret& caret = doc()->m_caret;
  caret.caretLine = a;
  caret.caretOffset = 4;
  // The view's drop caret after the split point moves with the cells.
  KwpView& view = doc()->m_view;
  view.dropCaretLine = a;
  view.dropCaretOffset = 5;
  // The seven cells, mark included, split into four and three. A position at or after the split
  // point moves to the new line less 4: the caret goes from 4 to 0, the drop caret from 5 to 1.
  // Only the caret is passed in; the view's drop caret is moved all the same.
  KwpLine* b = KwpLayout::splitLine(a, 4, nullptr, &caret);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getCount(), 4);
  EXPECT_EQ(b->getCount(), 3);
  EXPECT_EQ(caret.caretLine, b);
  EXPECT_EQ(caret.caretOffset, 0);
  EXPECT_EQ(view.dropCaretLine, b);
  EXPECT_EQ(view.dropCaretOffset, 1);
  // The paragraph's end goes with the mark, which is now in b.
  EXPECT_FALSE(a->isParaEnd());
  EXPECT_TRUE(b->isParaEnd());
  // A count of 0, or one above the three cells b holds, is refused with null and moves nothing.
  EXPECT_EQ(KwpLayout::joinIntoPrevious(b, 0, a, &caret), nullptr);
  EXPECT_EQ(KwpLayout::joinIntoPrevious(b, 4, a, &caret), nullptr);
  // Two cells go back and b keeps only its mark. Positions in the moved cells gain the four cells
  // a already had, so 0 becomes 4 and 1 becomes 5.
  EXPECT_EQ(KwpLayout::joinIntoPrevious(b, 2, a, &caret), a);
  EXPECT_EQ(a->getCount(), 6);
  EXPECT_EQ(caret.caretLine, a);
  EXPECT_EQ(caret.caretOffset, 4);
  EXPECT_EQ(view.dropCaretLine, a);
  EXPECT_EQ(view.dropCaretOffset, 5);
  view.dropCaretLine = nullptr;
  // Splitting at the end makes an empty line; the caret there moves along.
  caret.caretLine = b;
  // Offset 1 is the place behind the mark, the only cell left in b.
  caret.caretOffset = 1;
  KwpLine* c = KwpLayout::splitLine(b, 1, nullptr, &caret);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getCount(), 0);
  EXPECT_EQ(caret.caretLine, c);
  caret.caretLine = nullptr;
}

// A list line answers its list only when its first text character is a
// right-to-left marker; link marks before it do not count.
TEST_F(KwpTextStepsTest, TheListOfALineOpenedByARightToLeftMarker) {
  KwpNumbering list;
  list.appendLevel(new KwpNumberLevel());
  // findOrAdd answers an index from 0, while a line stores that index plus one so that 0 can mean
  // no list. The getAt below takes the one off again.
  const int32_t listId = doc()->m_numbering.findOrAdd(list) + 1;
  ASSERT_GT(listId, 0);
  const uint16_t rtl = charProps(200, kKwpCharText, 8);
  const uint16_t link = charProps(200, kKwpCharHyperlink, 1);
  const struct {
    const char* name;
    bool numbered;
    bool linkFirst;  // a link mark before the first text character
    bool rtlFirst;   // the first text character is a right-to-left marker
    bool expected;
  } cases[] = {
      {"a list line opened by a marker", true, false, true, true},
      {"a link mark before the marker", true, true, true, true},
      {"a list line opened by a letter", true, false, false, false},
      {"no list", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The hex escape ends before x, which is no hex digit, so x is a character of its own. A text
    // starting with a to f there would be swallowed by the escape.
    KwpLine* l = paragraph(body(), c.linkFirst ? u"\x01xab" : u"xab", 0, 0, true);
    l->m_nNumberingId = c.numbered ? listId : 0;
    // The marker and the link are set through character properties, not codes: the same x is a
    // plain letter in one row and a marker in another.
    const int32_t first = c.linkFirst ? 1 : 0;
    if (c.linkFirst) l->getAt(0)->propIndex = link;
    if (c.rtlFirst) l->getAt(first)->propIndex = rtl;
    const KwpNumbering* got = KwpLayout::lineNumbering(doc(), l);
    EXPECT_EQ(got != nullptr, c.expected);
    // The pointers must be equal: the answer is the document's own entry, not a copy.
    if (c.expected) EXPECT_EQ(got, doc()->m_numbering.getAt(listId - 1));
  }
  EXPECT_EQ(KwpLayout::lineNumbering(doc(), nullptr), nullptr);
}

TEST_F(KwpTextStepsTest, RightToLeftRunGivesOneSelectionRectangle) {
  KwpLine* l = paragraph(body(), u"abc", 0, 0, false);
  // Visual positions of a right-to-left run: c b a from the left.
  const int32_t xs[] = {200, 100, 0, 300};
  // Entries are in text order: a at 200, b at 100, c at 0. The fourth, 300, gives the far edge, so
  // the three cells cover 0 to 300 without a gap and merge into one rectangle.
  l->m_cellX.assign(xs, 4);
  l->m_nTop = 200;
  l->m_nExtentA = 200;
  KrRect out[4];
  ASSERT_EQ(KwpLayout::getSelectionRects(doc(), body(), l, 0, 3, -1, -1, out, 4), 1);
  EXPECT_EQ(out[0].left, body()->m_rect.left);
  EXPECT_EQ(out[0].right, body()->m_rect.left + 300);
  // The cell positions are still there, but a line without a place on the page gives no
  // rectangles.
  l->m_nTop = kKwpLineUnplaced;
  EXPECT_EQ(KwpLayout::getSelectionRects(doc(), body(), l, 0, 3, -1, -1, out, 4), 0);
}

}  // namespace
