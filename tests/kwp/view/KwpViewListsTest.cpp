// The view's list commands: the plain indent steps, taking a list off and
// continuing the list of the paragraph before.
#include <gtest/gtest.h>

#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/text/KwpParaProps.h"
#include "tests/kwp/layout/KwpFrameFixture.h"

namespace {

class KwpViewListsTest : public KwpFrameTest {
 protected:
  void TearDown() override {
    if (KwpCaret* c = doc()->m_view.caret) {
      c->mode = kKwpCaretNone;
      c->caretLine = c->anchorLine = nullptr;
    }
    KwpFrameTest::TearDown();
  }
  void caretAt(KwpLine* l) {
    KwpCaret* c = doc()->m_view.caret;
    ASSERT_NE(c, nullptr);
    c->mode = kKwpCaretInsert;
    c->caretLine = l;
    c->caretOffset = 0;
    c->caretIndex = 0;
  }
  int32_t leftIndent(const KwpLine* l) { return doc()->m_paraProps.getAt(l->m_nParaIndex).leftIndent; }
  static int32_t rawLevel(const KwpLine* l) { return (l->m_nFlags2 >> 4) & 15; }
};

// The plain indent steps by 340 twips. However wide the frame, the line's
// indent limit (136 points past the indent it first had) stops the
// increases; decreases never go below 0.
TEST_F(KwpViewListsTest, PlainIndentStepsStopAtTheIndentLimit) {
  KwpFrame* wide = floating(2, KrRect(0, 0, 60000, 3000));
  KwpLine* l = line(wide, {text('a'), text('b')});
  caretAt(l);
  KwpView& v = doc()->m_view;
  int32_t steps = 0;
  while (steps < 20 && v.increaseIndent(true, false, false) == 1) ++steps;
  EXPECT_EQ(steps, 8);
  EXPECT_EQ(leftIndent(l), 8 * 340);
  EXPECT_EQ(rawLevel(l), 8);
  for (int32_t i = 0; i < 10; ++i) v.decreaseIndent(true, false, false);
  EXPECT_EQ(leftIndent(l), 0);
  EXPECT_EQ(rawLevel(l), 0);

  // A narrow frame stops sooner: it must hold the indent and one more step.
  KwpFrame* narrow = floating(2, KrRect(0, 4000, 1100, 7000));
  KwpLine* n = line(narrow, {text('c')});
  caretAt(n);
  steps = 0;
  while (steps < 20 && v.increaseIndent(true, false, false) == 1) ++steps;
  EXPECT_EQ(steps, 3) << "340, 680, 1020: a fourth would not fit in 1100";
}

// A list taken off a paragraph whose level word is out of range leaves
// level 0 for bullets at the caret and 1 for numbering.
TEST_F(KwpViewListsTest, TakingAListOffMapsAnOutOfRangeLevel) {
  struct Case {
    const char* what;
    int16_t format;
    bool bullets;  // removeBullets, else removeNumbering
    int32_t level;
  } cases[] = {
      {"bullets at the caret", kKwpNumberFormatBullet, true, 0},
      {"numbering at the caret", 0, false, 1},
  };
  KwpFrame* box = floating(2, KrRect(0, 0, 20000, 3000));
  for (const Case& c : cases) {
    KwpNumbering numbering;
    KwpNumberLevel* level = new KwpNumberLevel();
    level->format = c.format;
    numbering.appendLevel(level);
    const int32_t id = doc()->m_numbering.findOrAdd(numbering) + 1;
    ASSERT_GT(id, 0) << c.what;
    KwpLine* l = line(box, {text('x')});
    l->m_nNumberingId = id;
    l->setLevel(12);
    caretAt(l);
    if (c.bullets) {
      doc()->m_view.removeBullets();
    } else {
      doc()->m_view.removeNumbering();
    }
    EXPECT_EQ(l->m_nNumberingId, 0) << c.what;
    EXPECT_EQ(rawLevel(l), c.level) << c.what;
  }
}

// Continuing the list of the paragraph before takes that paragraph's list
// and leaves the indents as they are.
TEST_F(KwpViewListsTest, ContinuingTakesTheListOfTheParagraphBefore) {
  KwpNumbering numbering;
  numbering.appendLevel(new KwpNumberLevel());
  const int32_t id = doc()->m_numbering.findOrAdd(numbering) + 1;
  KwpFrame* box = floating(2, KrRect(0, 0, 20000, 3000));
  KwpLine* before = line(box, {text('a')});
  KwpLine* l = line(box, {text('b')});
  before->m_nNumberingId = id;
  const int32_t para = l->m_nParaIndex;
  ASSERT_EQ(before->m_nParaIndex, para);
  doc()->m_view.setParagraphListLevel(l, &numbering, 0, true, true);
  EXPECT_EQ(l->m_nNumberingId, id);
  EXPECT_EQ(l->m_nParaIndex, para) << "the indents stay";
}

// The hanging indent fitted to a number text: in a right-to-left paragraph
// it spans from the separator's start to the furthest character position,
// at least 400 twips.
TEST_F(KwpViewListsTest, RightToLeftNumberTextFitsFromItsSeparator) {
  KwpLine* l = paragraph("ab c");
  layoutAll(body());
  ASSERT_FALSE(l->needsLayout());
  KwpParaProps rtl = doc()->m_paraProps.getAt(l->m_nParaIndex);
  rtl.paraFlags = static_cast<uint8_t>(rtl.paraFlags | 0x01);
  l->m_nParaIndex = paraProps(rtl);
  ASSERT_TRUE(l->isRightToLeft());
  const int32_t n = l->getCount();
  KwpView& v = doc()->m_view;
  struct Case {
    int32_t starts[4];
    int32_t firstIndent;
  } cases[] = {
      {{1800, 1200, 600, 0}, -600},  // separator (character 1) at 1200, furthest 1800
      {{1800, 1600, 900, 0}, -400},  // 200 wide: the least hanging indent
  };
  for (const Case& c : cases) {
    std::vector<int32_t> starts(static_cast<size_t>(n) + 1, 0);
    for (int32_t i = 0; i < 4 && i <= n; ++i) starts[static_cast<size_t>(i)] = c.starts[i];
    ASSERT_TRUE(l->m_cellX.assign(starts.data(), static_cast<uint32_t>(starts.size())));
    ASSERT_EQ(v.fitNumberingIndentAt(l, 2), 1);
    EXPECT_EQ(doc()->m_paraProps.getAt(l->m_nParaIndex).firstIndent, c.firstIndent);
  }
}

// Over a range the number text takes each paragraph's plain list
// properties with both fonts 0, not the paragraph's own fonts; at the
// caret it starts from the paragraph's first character.
TEST_F(KwpViewListsTest, RangeNumberTextTakesThePlainListProperties) {
  KwpCharProps styled = doc()->m_charProps.recordAt(charProps(200));
  styled.latinFont = 5;
  styled.eastAsianFont = 5;
  const uint16_t own = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(styled));
  KwpFrame* box = floating(2, KrRect(0, 0, 20000, 3000));
  KwpLine* a = line(box, {{own, 'a'}, {own, 'b'}, text(10)});
  KwpLine* b = line(box, {{own, 'c'}, {own, 'd'}, text(10)});
  KwpNumbering numbering;
  numbering.appendLevel(new KwpNumberLevel());
  KwpCaret* c = doc()->m_view.caret;
  ASSERT_NE(c, nullptr);
  c->mode = kKwpCaretText;
  c->anchorLine = a;
  c->anchorOffset = 0;
  c->caretLine = b;
  c->caretOffset = 1;
  doc()->m_view.applyNumbering(&numbering, 1, false, false);
  for (KwpLine* l : {a, b}) {
    ASSERT_GT(l->getCount(), 0);
    const KwpChar* first = l->getAt(0);
    ASSERT_EQ(first->getKind(), kKwpCharText);
    ASSERT_EQ(first->getFlags(), 8) << "a number text cell";
    EXPECT_EQ(first->record().latinFont, 0);
    EXPECT_EQ(first->record().eastAsianFont, 0);
  }
}

// A numbered list over a range moves every paragraph one level and applies
// the list again (the level's own indent); a paragraph that differs from
// the first in level, paragraph properties and list at once stops it.
TEST_F(KwpViewListsTest, ARangeOfANumberedListMovesOneLevel) {
  KwpNumbering numbering;
  for (int16_t i = 0; i < 3; ++i) {
    KwpNumberLevel* level = new KwpNumberLevel();
    level->leftIndent = static_cast<int16_t>(720 * (i + 1));
    numbering.appendLevel(level);
  }
  KwpFrame* box = floating(2, KrRect(0, 0, 20000, 3000));
  KwpLine* a = line(box, {text('a'), text(10)});
  KwpLine* b = line(box, {text('b'), text(10)});
  KwpCaret* c = doc()->m_view.caret;
  ASSERT_NE(c, nullptr);
  c->mode = kKwpCaretText;
  c->anchorLine = a;
  c->anchorOffset = 0;
  c->caretLine = b;
  c->caretOffset = 1;
  doc()->m_view.applyNumbering(&numbering, 1, false, false);
  ASSERT_NE(a->m_nNumberingId, 0);
  ASSERT_EQ(leftIndent(a), 720);
  c->mode = kKwpCaretText;
  c->anchorLine = a;
  c->caretLine = b;
  EXPECT_EQ(doc()->m_view.increaseIndent(false, false, false), 1);
  EXPECT_EQ(rawLevel(a), 1);
  EXPECT_EQ(rawLevel(b), 1);
  EXPECT_EQ(leftIndent(a), 1440) << "the level's indent, not a plain step";
  EXPECT_EQ(leftIndent(b), 1440);
  EXPECT_EQ(doc()->m_view.decreaseIndent(false, false, false), 1);
  EXPECT_EQ(rawLevel(a), 0);
  EXPECT_EQ(leftIndent(b), 720);

  // A paragraph unlike the first in all three stops the command.
  KwpLine* odd = line(box, {text('o'), text(10)});
  KwpParaProps other = doc()->m_paraProps.getAt(odd->m_nParaIndex);
  other.spaceBefore = static_cast<int16_t>(other.spaceBefore + 120);
  odd->m_nParaIndex = paraProps(other);
  odd->setLevel(2);
  c->mode = kKwpCaretText;
  c->anchorLine = a;
  c->anchorOffset = 0;
  c->caretLine = odd;
  c->caretOffset = 1;
  layoutAll(box);  // the range's ends are ordered by their places
  EXPECT_EQ(doc()->m_view.increaseIndent(false, false, false), 0);
  EXPECT_EQ(rawLevel(a), 0);
}

// The caret's list: a numbered list answers kind 1, bullets kind 0, with
// the paragraph's level and its list id; a paragraph without its number
// text has no list entry.
TEST_F(KwpViewListsTest, TheCaretsListInfo) {
  struct Case {
    int16_t format;
    int32_t kind, numbered;
  } cases[] = {{0, 1, 1}, {kKwpNumberFormatBullet, 0, 0}};
  KwpFrame* box = floating(2, KrRect(0, 0, 20000, 3000));
  for (const Case& c : cases) {
    KwpNumbering numbering;
    KwpNumberLevel* level = new KwpNumberLevel();
    level->format = c.format;
    numbering.appendLevel(level);
    const int32_t id = doc()->m_numbering.findOrAdd(numbering) + 1;
    KwpLine* l = line(box, {{charProps(200, kKwpCharText, 8), '1'}, text(9), text('x'), text(10)});
    l->m_nNumberingId = id;
    l->setLevel(2);
    caretAt(l);
    int32_t kind = -2, lvl = -2;
    EXPECT_EQ(doc()->m_view.getCaretListInfo(&kind, &lvl), id);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(lvl, 2);
    EXPECT_EQ(doc()->m_view.isNumberedList(l), c.numbered);
    // Without its number text the paragraph has no entry.
    KwpLine* bare = line(box, {text('y'), text(10)});
    bare->m_nNumberingId = id;
    caretAt(bare);
    EXPECT_EQ(doc()->m_view.getCaretListInfo(&kind, &lvl), -1);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(doc()->m_view.isNumberedList(bare), 0);
  }
}

// A paragraph's number at a level counts the paragraphs of its list at
// that level back to a numbered entry above it: a bulleted entry above
// leaves the count running, and a level above the paragraph's own that no
// paragraph before used counts from 1.
TEST_F(KwpViewListsTest, ListNumbersCountOverBulletsAndStartHigherLevelsAtOne) {
  KwpFrame* box = floating(2, KrRect(0, 0, 20000, 3000));
  struct Case {
    int16_t topFormat;  // the format of level 0
    int32_t wantAfter;  // the number of the level-1 paragraph after the level-0 one
  } cases[] = {{kKwpNumberFormatBullet, 3}, {kKwpNumberFormatNone, 3}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topFormat);
    KwpNumbering numbering;
    for (int i = 0; i < 2; ++i) {
      KwpNumberLevel* level = new KwpNumberLevel();
      level->format = i == 0 ? c.topFormat : 0;
      level->leftIndent = static_cast<int16_t>(720 * (i + 1) + c.topFormat);  // one definition per case
      numbering.appendLevel(level);
    }
    const int32_t id = doc()->m_numbering.findOrAdd(numbering) + 1;
    std::vector<KwpLine*> ls;
    for (int32_t lvl : {1, 1, 0, 1}) {
      KwpLine* l = line(box, {text('p'), text(10)});
      l->m_nNumberingId = id;
      l->setLevel(lvl);
      ls.push_back(l);
    }
    KwpView& v = doc()->m_view;
    EXPECT_EQ(v.getListNumber(ls[0], 1, 1), 1);
    EXPECT_EQ(v.getListNumber(ls[1], 1, 1), 2);
    EXPECT_EQ(v.getListNumber(ls[0], 0, 1), 1) << "level 0 not used before: 1";
    EXPECT_EQ(v.getListNumber(ls[3], 1, 1), c.wantAfter);
    for (KwpLine* l : ls) l->m_nNumberingId = 0;
  }
}

// Holding the selection sets its first object aside; releasing gives it
// back once.
TEST_F(KwpViewListsTest, AHeldSelectionComesBackOnce) {
  KwpFrame* box = floating(3, KrRect(0, 0, 2000, 1000));
  KwpView& v = doc()->m_view;
  doc()->m_selFrames.append(box);
  v.holdSelection();
  EXPECT_EQ(v.selectionHeld, 1);
  EXPECT_EQ(v.heldObject, box);
  doc()->m_selFrames.clear(false);
  v.releaseSelection();
  EXPECT_EQ(v.selectionHeld, 0);
  EXPECT_EQ(v.heldObject, nullptr);
  EXPECT_EQ(doc()->m_selFrames.firstItem(), box);
  v.holdSelection();
  v.releaseSelection();
  EXPECT_EQ(doc()->m_selFrames.getCount(), 1);
  doc()->m_selFrames.clear(false);
}

}  // namespace
