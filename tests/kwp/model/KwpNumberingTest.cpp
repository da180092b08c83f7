// List definitions: built-in bullets and numberings, labels across the nine
// levels, the label chain of legal numbering, label properties and the
// find-or-add list of the document.
#include <gtest/gtest.h>

#include <string>

#include "kwp/base/KwpFontList.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

// Exercises list definitions from single levels up to the document's list of them. A level formats
// one counter between a prefix and a suffix, and buildLabel joins the levels from chainStart to
// the one asked for, reading an array of nine counters. The tests set up definitions by hand or
// with initBuiltin and compare the labels as UTF-16 strings. Later tests cover equality, the
// find-or-add list and the character properties a label takes from its paragraph and its
// definition.
std::u16string text(const uint16_t* units, int32_t n) {
  return std::u16string(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(n));
}

class KwpNumberingTest : public KwpModelTest {
 protected:
  // The label of level i under the counters, both texts written.
  std::u16string label(const KwpNumbering& d, int32_t i, std::initializer_list<int32_t> c) {
    // Levels the caller gives no counter for stay at zero; more than nine values would run past
    // the array.
    int32_t counters[9] = {};
    int32_t k = 0;
    for (int32_t v : c) counters[k++] = v;
    uint16_t out[256];
    int32_t n = d.buildLabel(doc(), out, 256, i, counters, true, true);
    EXPECT_EQ(out[n], 0);
    return text(out, n);
  }
};

TEST_F(KwpNumberingTest, BuiltinLabelsPerKind) {
  // In the first row, levels 0 to 2 each write their counter and a period, giving 1., 2. and 3. in
  // one label. Kind 13 at level 1 writes only its own counter, 2, as B.
  struct Case {
    int32_t kind;
    int32_t level;
    // The values behind this list live as long as the cases array only because Case is a plain
    // aggregate; with a constructor taking the list they would be gone after the declaration.
    std::initializer_list<int32_t> counters;
    std::u16string expected;
  } cases[] = {
      {11, 2, {1, 2, 3}, u"1.2.3."},  // legal numbering repeats the parents
      {11, 0, {7}, u"7."},
      {17, 0, {5}, u"5)"},
      {12, 0, {3}, u"\u2462"},  // circled three
      {12, 0, {16}, u"16"},     // circled numbers stop at 15
      {13, 1, {1, 2}, u"B."},   // one level only: no parents
      {14, 0, {3}, u"c."},
      {15, 0, {4}, u"IV."},
      {16, 3, {1, 1, 1, 9}, u"ix."},
      {1, 0, {1}, std::u16string(1, char16_t(159))},
      {6, 4, {1}, std::u16string(1, char16_t(216))},  // a bullet answers every level
  };
  for (const Case& c : cases) {
    KwpNumbering d;
    d.initBuiltin(KrString("Times New Roman"), c.kind);
    EXPECT_EQ(d.builtinKind, c.kind);
    EXPECT_EQ(label(d, c.kind <= 6 ? 0 : c.level, c.counters), c.expected)
        << "kind " << c.kind << " level " << c.level;
  }
}

TEST_F(KwpNumberingTest, BuiltinShapes) {
  KwpNumbering bullet;
  bullet.initBuiltin(KrString("Times New Roman"), 3);
  EXPECT_EQ(bullet.levelCount, 1);
  EXPECT_TRUE(bullet.latinFace == "Wingdings");
  EXPECT_TRUE(bullet.eastAsianFace == "Times New Roman");
  EXPECT_EQ(bullet.labelMask, 19u);
  // A bullet has one level, and a deeper index gets that same object, so a change made through one
  // index shows at the others.
  EXPECT_EQ(bullet.getLevel(7), bullet.getLevel(0));
  EXPECT_EQ(bullet.getLevel(0)->firstIndent, -400);

  KwpNumbering legal;
  legal.initBuiltin(KrString("Times New Roman"), 11);
  EXPECT_EQ(legal.levelCount, 9);
  EXPECT_TRUE(legal.latinFace == "Times New Roman");
  EXPECT_EQ(legal.levelLeftIndent(8), 3200);
  EXPECT_EQ(legal.levelFirstIndent(3), -400);
  // The indent getters accept an index out of range, whereas getLevel answers null for one, which
  // its callers have to check.
  EXPECT_EQ(legal.levelLeftIndent(-1), 0);
  EXPECT_EQ(legal.levelLeftIndent(20), 0);  // slot 0's indent
  EXPECT_EQ(legal.getLevel(9), nullptr);
  // Levels 1 to 5 all include their parent, so the chain reaches back to level 0 and a label at
  // level 5 holds six numbers.
  EXPECT_EQ(legal.chainStart(5), 0);

  // Kind 9 lies between the bullets, 1 to 6, and the numberings, 11 to 17. It yields no levels and
  // kind 0, but the face name is still stored.
  KwpNumbering none;
  none.initBuiltin(KrString("Arial"), 9);
  EXPECT_EQ(none.levelCount, 0);
  EXPECT_EQ(none.builtinKind, 0);
  EXPECT_TRUE(none.eastAsianFace == "Arial");
}

// Paragraphs of a three-level list numbered the usual way: a level's
// counter counts on, and entering a level restarts every deeper one.
TEST_F(KwpNumberingTest, NestedListNumbersAndRestarts) {
  KwpNumbering d;
  // Decimal, small letters, small Roman. The zero passed after the format keeps a level from
  // repeating its parents, so the second paragraph reads a. and not 1.a.
  for (int16_t format : {int16_t(0), int16_t(4), int16_t(2)}) {
    d.appendLevel(new KwpNumberLevel(static_cast<int16_t>(400 * d.levelCount), 0, format, 0,
                                     KrString(), KrString(".")));
  }
  const int32_t levels[] = {0, 1, 1, 2, 2, 2, 1, 0, 1};
  const char16_t* expected[] = {u"1.", u"a.", u"b.", u"i.", u"ii.", u"iii.", u"c.", u"2.", u"a."};
  int32_t counters[9] = {};
  for (size_t p = 0; p < sizeof(levels) / sizeof(levels[0]); ++p) {
    int32_t level = levels[p];
    ++counters[level];
    // Only deeper counters are cleared. Paragraph 6 returns to level 1, where the count still
    // stands at 2, and becomes c.; paragraph 7 moves level 0 to 2 and clears level 1, so paragraph
    // 8 starts again at a.
    for (int32_t k = level + 1; k < 9; ++k) counters[k] = 0;
    uint16_t out[64];
    int32_t n = d.buildLabel(doc(), out, 64, level, counters, true, true);
    EXPECT_EQ(text(out, n), expected[p]) << "paragraph " << p;
  }
}

TEST_F(KwpNumberingTest, FormatLabelTexts) {
  // This format writes no number, so the counter 4 never appears, but the prefix and suffix still
  // follow their two flags.
  KwpNumberLevel none(0, 0, kKwpNumberFormatNone, 0, KrString("("), KrString("."));
  uint16_t out[16];
  EXPECT_EQ(text(out, none.formatLabel(out, 16, 4, false, true)), u".");
  EXPECT_EQ(text(out, none.formatLabel(out, 16, 4, true, true)), u"(.");
  KwpNumberLevel num(0, 0, 0, 0, KrString("Step "), KrString(":"));
  EXPECT_EQ(text(out, num.formatLabel(out, 16, 12, true, false)), u"Step 12");
  EXPECT_EQ(text(out, num.formatLabel(out, 16, 12, false, true)), u"12:");
  // Cut at the capacity, terminated inside it.
  EXPECT_EQ(text(out, num.formatLabel(out, 4, 12, true, true)), u"Ste");
  // A capacity of 4 holds three characters of the label and the terminator.
  EXPECT_EQ(out[3], 0);
  // With no room even for a terminator the answer is 0.
  EXPECT_EQ(num.formatLabel(out, 0, 12, true, true), 0);
}

TEST_F(KwpNumberingTest, LegalChainStopsAtMissingOrNonIncludingLevels) {
  KwpNumbering d;
  d.appendLevel(new KwpNumberLevel(0, 0, 0, 0, KrString(), KrString(".")));
  d.appendLevel(new KwpNumberLevel(400, 0, 3, 0, KrString(), KrString(".")));
  d.appendLevel(new KwpNumberLevel(800, 0, 0, 1, KrString(), KrString(".")));
  EXPECT_EQ(d.chainStart(2), 1);  // level 1 does not include its parent
  // The chain starts at level 1, so counter 2 gives B. and counter 7 gives 7., while level 0's
  // counter 4 is left out.
  EXPECT_EQ(label(d, 2, {4, 2, 7}), u"B.7.");
  EXPECT_EQ(label(d, 3, {1, 1, 1}), u"");  // beyond the levels in use
  EXPECT_EQ(label(d, -1, {1}), u"");
  // A gap in the middle ends the chain just as a level without its parents does, and level 2 can
  // still be labelled.
  d.setLevel(1, nullptr);
  EXPECT_EQ(d.chainStart(2), 2);
  EXPECT_EQ(label(d, 2, {4, 2, 7}), u"7.");
}

TEST_F(KwpNumberingTest, PresentationsLabelOnlyTheirOwnLevel) {
  KwpNumbering d;
  d.initBuiltin(KrString("Times New Roman"), 11);
  // The view kind is read when the label is built, so the same definition gives the short label or
  // the full chain without being changed.
  doc()->m_nViewKind = 3;
  EXPECT_EQ(label(d, 2, {1, 2, 3}), u"3.");
  doc()->m_nViewKind = 1;
  EXPECT_EQ(label(d, 2, {1, 2, 3}), u"1.2.3.");
}

TEST_F(KwpNumberingTest, LevelsAreCappedAtNine) {
  KwpNumbering d;
  for (int32_t i = 0; i < 100; ++i) {
    d.appendLevel(new KwpNumberLevel(static_cast<int16_t>(i), 0, 0, 1, KrString(), KrString(".")));
  }
  EXPECT_EQ(d.levelCount, 9);
  int32_t counters[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  uint16_t small[8];
  int32_t n = d.buildLabel(doc(), small, 8, 8, counters, true, true);
  // The full label is 1. nine times, 18 characters; a capacity of 8 leaves seven and the
  // terminator, which cuts it after a digit.
  EXPECT_EQ(n, 7);
  EXPECT_EQ(text(small, n), u"1.1.1.1");
  EXPECT_EQ(d.buildLabel(doc(), small, 8, 40, counters, true, true), 0);
}

TEST_F(KwpNumberingTest, EqualsCopyAndLevelWord) {
  KwpNumbering a;
  a.initBuiltin(KrString("Times New Roman"), 14);
  KwpNumbering b;
  b.copy(a);
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(b.levelCount, 9);
  // The level word takes no part in equality, so definitions that differ only there count as the
  // same.
  b.getLevel(4)->levelWord = 77;
  EXPECT_TRUE(a.equals(b));
  // This also shows that copy gave b levels of its own: with shared levels the new suffix would
  // appear in both and they would still be equal.
  b.getLevel(4)->suffix = ")";
  EXPECT_FALSE(a.equals(b));
  KwpNumbering empty1, empty2;
  EXPECT_TRUE(empty1.equals(empty2));
  empty2.latinFace = "Arial";
  EXPECT_FALSE(empty1.equals(empty2));
}

TEST_F(KwpNumberingTest, ListFindsOrAddsOnce) {
  KwpNumberingList& list = doc()->m_numbering;
  EXPECT_EQ(list.getCount(), 0);
  KwpNumbering a;
  a.initBuiltin(KrString("Times New Roman"), 12);
  KwpNumbering b;
  b.initBuiltin(KrString("Times New Roman"), 2);
  EXPECT_EQ(list.findOrAdd(a), 0);
  EXPECT_EQ(list.findOrAdd(b), 1);
  // The search goes by content, so a is found at index 0 again and nothing is added; lastHit then
  // holds that index, not the one added last.
  EXPECT_EQ(list.findOrAdd(a), 0);
  EXPECT_EQ(list.lastHit, 0);
  EXPECT_EQ(list.getCount(), 2);
  EXPECT_NE(list.getAt(0), &a);  // the list keeps its own copy
  EXPECT_TRUE(list.getAt(0)->equals(a));
  EXPECT_EQ(list.getAt(2), nullptr);
  EXPECT_EQ(list.getAt(-1), nullptr);

  KwpNumberingList copy;
  list.auxWordA = 9;
  copy.copyFrom(list);
  EXPECT_EQ(copy.getCount(), 2);
  EXPECT_EQ(copy.auxWordA, 9u);
  EXPECT_TRUE(copy.getAt(1)->equals(b));

  list.clear();
  EXPECT_EQ(list.getCount(), 0);
  // Clearing puts back starting values, which are not all zero: lastHit becomes -1 and auxWordB 6.
  EXPECT_EQ(list.lastHit, -1);
  EXPECT_EQ(list.auxWordA, 0u);
  EXPECT_EQ(list.auxWordB, 6u);

  KwpNumberingList builtins;
  builtins.addBuiltinBullets(KrString("Times New Roman"));
  builtins.addBuiltinNumberings(KrString("Times New Roman"));
  // Six bullets and seven numberings. The kinds jump from 6 to 11 between index 5 and 6, so from
  // there on a kind is its index plus 5, and the bullets have to be added first.
  ASSERT_EQ(builtins.getCount(), 13);
  EXPECT_EQ(builtins.getAt(5)->builtinKind, 6);
  EXPECT_EQ(builtins.getAt(6)->builtinKind, 11);
  EXPECT_EQ(builtins.getAt(12)->builtinKind, 17);
}

TEST_F(KwpNumberingTest, DocumentClearFreesDefinitions) {
  KwpNumbering a;
  a.initBuiltin(KrString("Times New Roman"), 11);
  doc()->m_numbering.findOrAdd(a);
  // Clearing the document empties the list too, so an index obtained from findOrAdd before this no
  // longer leads to a definition.
  doc()->clear(true);
  EXPECT_EQ(doc()->m_numbering.getCount(), 0);
}

TEST_F(KwpNumberingTest, BulletPropsTakeTheLabelFonts) {
  KwpNumbering bullet;
  bullet.initBuiltin(KrString("Times New Roman"), 1);
  KwpCharProps c;
  c.style = kKwpStyleUnderline | kKwpStyleShadow | kKwpStyleBold | kKwpStyleSuperscript;
  c.underlineStyle = 4;
  c.hasBackColour = 1;
  c.size = 480;
  bullet.makeBulletProps(&c, false, false);
  // Underline and shadow are dropped along with the underline's style and colour and the
  // background, while bold and superscript carry over from the paragraph.
  EXPECT_EQ(c.style, kKwpStyleBold | kKwpStyleSuperscript);
  EXPECT_EQ(c.underlineStyle, 1);
  EXPECT_EQ(c.underlineColour, 0xFFFFFFFFu);
  EXPECT_EQ(c.hasBackColour, 0);
  EXPECT_EQ(c.size, 480);  // mask bit 4 set: the size stays the paragraph's
  // The properties hold indexes into the document's font list, so the faces have to be looked up
  // there.
  const KwpFontRecord* latin = doc()->m_fonts.getAt(c.latinFont);
  const KwpFontRecord* eastAsian = doc()->m_fonts.getAt(c.eastAsianFont);
  ASSERT_NE(latin, nullptr);
  ASSERT_NE(eastAsian, nullptr);
  uint16_t wingdings[10];
  // Ten units take in the nine letters and the literal's terminating zero.
  for (int i = 0; i < 10; ++i) wingdings[i] = static_cast<uint8_t>("Wingdings"[i]);
  EXPECT_TRUE(latin->sameFaceName(wingdings));
  // The bullet's symbol face serves both scripts, although the definition was made with Times New
  // Roman.
  EXPECT_TRUE(eastAsian->sameFaceName(wingdings));

  KwpCharProps kept;
  kept.latinFont = 3;
  kept.eastAsianFont = 4;
  // The first flag leaves both fonts alone, the second sets both to index 0. The same record is
  // used for both calls, so the zeros below replace 3 and 4.
  bullet.makeBulletProps(&kept, true, false);
  EXPECT_EQ(kept.latinFont, 3);
  EXPECT_EQ(kept.eastAsianFont, 4);
  bullet.makeBulletProps(&kept, false, true);
  EXPECT_EQ(kept.latinFont, 0);
  EXPECT_EQ(kept.eastAsianFont, 0);

  // Without mask bit 4 the label's own properties apply.
  KwpNumbering styled;
  styled.labelMask = (1u << 4) | (1u << 17) | (1u << 2);
  styled.labelProps.textColour = 0x0000FF;
  styled.labelProps.size = 300;
  KwpCharProps d;
  styled.makeBulletProps(&d, false, false);
  EXPECT_EQ(d.textColour, 0x0000FFu);
  EXPECT_EQ(d.size, 300);
}

TEST_F(KwpNumberingTest, PresentationLabelsDropSuperscript) {
  // Without this flag superscript stays on the label, as the bullet test above shows; with it only
  // italic is left.
  doc()->m_flags[2] |= 0x08;
  KwpNumbering d;
  d.labelMask = 1u << 4;  // nothing of the label's own record applies
  KwpCharProps c;
  c.style = kKwpStyleSuperscript | kKwpStyleItalic;
  d.makeBulletProps(&c, true, false);
  EXPECT_EQ(c.style, kKwpStyleItalic);
}

}  // namespace
