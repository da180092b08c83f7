// The style sheet: the starting "Standard" style, smallest-free-id
// insertion, lookups, merging under masks and byte-wise equality.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kwp/KwpStyleSheet.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

// Exercises a style sheet through its own calls, mostly on sheets and styles that each test builds
// on the stack. The font test is the exception: it works on the fixture document's m_styles,
// because face names are resolved into that document's font table. ids() reduces a sheet to its
// ids in list order, so one comparison checks both the numbering and the positions. addNamed()
// hands over a local style that is gone when it returns, which relies on addStyle storing a copy.
// Code that inserts or unlinks raw pointers has to keep track of who deletes them.
class KwpStyleSheetTest : public KwpDocTestBase {
 protected:
  std::vector<int32_t> ids(const KwpStyleSheet& sheet) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < sheet.getCount(); ++i) v.push_back(sheet.getAt(i)->id);
    return v;
  }
  void addNamed(KwpStyleSheet& sheet, const char* name) {
    KwpStyle s;
    s.name = name;
    sheet.addStyle(s);
  }
};

TEST_F(KwpStyleSheetTest, NewSheetStartsWithStandard) {
  KwpStyleSheet sheet;
  ASSERT_GE(sheet.getCount(), 1);
  KwpStyle* standard = sheet.getAt(0);
  EXPECT_EQ(standard->id, 1);
  EXPECT_TRUE(standard->name == "Standard");
  EXPECT_EQ(standard->charMask, 0xFFFFFFFFu);
  EXPECT_EQ(standard->paraMask, 0xFFFFFFFFu);
  // The starting style names itself as parent and as next style. addStyle treats a self-parent
  // differently and clears it to 0, as a later test shows.
  EXPECT_EQ(standard->basedOn, 1);
  EXPECT_EQ(standard->nextStyle, 1);
  EXPECT_EQ(sheet.sheetWord, 0u);
  EXPECT_EQ(sheet.findByName(KrString("Standard")), standard);
  EXPECT_EQ(sheet.findById(1), standard);
  EXPECT_EQ(sheet.findById(99), nullptr);
  EXPECT_EQ(sheet.findByName(KrString("Heading")), nullptr);
  // A style made alone carries the style masks, not all ones.
  KwpStyle plain;
  // Bits 0 to 29 are set here and bits 0 to 19 in the paragraph mask, so a fresh style can be told
  // from "Standard" by its masks alone.
  EXPECT_EQ(plain.charMask, 0x3FFFFFFFu);
  EXPECT_EQ(plain.paraMask, 0x000FFFFFu);
}

TEST_F(KwpStyleSheetTest, AddStyleTakesTheSmallestFreeId) {
  KwpStyleSheet sheet;
  addNamed(sheet, "Two");
  addNamed(sheet, "Three");
  addNamed(sheet, "Four");
  ASSERT_EQ(ids(sheet), (std::vector<int32_t>{1, 2, 3, 4}));
  ASSERT_TRUE(sheet.removeById(3));
  EXPECT_FALSE(sheet.removeById(3));
  EXPECT_EQ(ids(sheet), (std::vector<int32_t>{1, 2, 4}));
  KwpStyle s;
  s.name = "New";
  // With 1, 2 and 4 in use the smallest free id is 3, and the style goes in at index 2, before 4,
  // so the list stays sorted by id.
  EXPECT_EQ(sheet.addStyle(s), 3);
  EXPECT_EQ(ids(sheet), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(sheet.getAt(2)->name == "New");
  // The caller keeps its own style: the sheet holds a copy.
  EXPECT_NE(sheet.getAt(2), &s);
  // No gap: appended with count + 1.
  addNamed(sheet, "Five");
  EXPECT_EQ(ids(sheet).back(), 5);
}

TEST_F(KwpStyleSheetTest, DuplicateNameIsRefusedAndSelfParentCleared) {
  KwpStyleSheet sheet;
  KwpStyle s;
  s.name = "Body";
  s.basedOn = 2;  // the id it is about to receive
  EXPECT_EQ(sheet.addStyle(s), 2);
  // The sheet held just id 1, so the new style gets 2 and would be its own parent; the stored copy
  // has 0 instead.
  EXPECT_EQ(sheet.findById(2)->basedOn, 0);
  int32_t count = sheet.getCount();
  KwpStyle again;
  again.name = "Body";
  // 0 reports the refusal; it cannot be mistaken for an id, since numbering starts at 1.
  EXPECT_EQ(sheet.addStyle(again), 0);
  EXPECT_EQ(sheet.getCount(), count);
}

TEST_F(KwpStyleSheetTest, InsertAndRemoveRangeKeepOrder) {
  KwpStyleSheet sheet;
  addNamed(sheet, "B");
  addNamed(sheet, "C");
  // Allocated on the heap because the sheet keeps the pointer itself once insertAt accepts it.
  KwpStyle* extra = new KwpStyle();
  extra->id = 9;
  EXPECT_FALSE(sheet.insertAt(5, extra));  // outside 0..count: refused, still ours
  EXPECT_TRUE(sheet.insertAt(1, extra));
  // insertAt goes by position alone: id 9 stays as given and stands between 1 and 2.
  EXPECT_EQ(ids(sheet), (std::vector<int32_t>{1, 9, 2, 3}));
  // Fetch both pointers before the removal: removeRange takes the styles out of the list without
  // deleting them, so the test must do that itself.
  KwpStyle* a = sheet.getAt(1);
  KwpStyle* b = sheet.getAt(2);
  sheet.removeRange(1, 2);
  delete a;
  delete b;
  EXPECT_EQ(ids(sheet), (std::vector<int32_t>{1, 3}));
  sheet.removeRange(7, 1);  // outside: nothing
  EXPECT_EQ(sheet.getCount(), 2);
}

TEST_F(KwpStyleSheetTest, CopyFromAndResetRebuild) {
  KwpStyleSheet source;
  addNamed(source, "Quote");
  source.sheetWord = 77;
  KwpStyleSheet copy;
  copy.copyFrom(source);
  EXPECT_EQ(ids(copy), ids(source));
  EXPECT_EQ(copy.sheetWord, 77u);
  // Different pointers with equal contents: the copy has its own style objects, so changing one
  // sheet leaves the other alone.
  EXPECT_NE(copy.getAt(1), source.getAt(1));
  EXPECT_TRUE(copy.getAt(1)->equals(*source.getAt(1)));
  copy.reset();
  // reset() goes back to the single starting style, while clear() below leaves no style at all.
  EXPECT_EQ(ids(copy), (std::vector<int32_t>{1}));
  EXPECT_EQ(copy.sheetWord, 0u);
  copy.clear();
  EXPECT_EQ(copy.getCount(), 0);
}

TEST_F(KwpStyleSheetTest, MergeCopiesWhatTheSourceMaskNames) {
  KwpStyle source;
  source.charMask = 0;
  source.paraMask = 0;
  KwpCharProps& sc = source.charProps();
  sc.size = 0;
  sc.style = kKwpStyleBold | kKwpStyleItalic | kKwpStyleStrike;
  sc.strikeKind = 1;  // double strike-through
  sc.textColour = 0x0000FF;
  sc.widthScale = 80;
  source.paraProps().leftIndent = 720;
  source.paraProps().align = 0xC2;
  for (int i = 0; i < 10; ++i) source.paraProps().tabPos[i] = 100 * (i + 1);

  KwpStyle target;
  target.charMask = 0;
  target.paraMask = 0;
  // Strike is set so that the merge has something to clear, and underline so that it has something
  // to leave alone.
  target.charProps().style = kKwpStyleStrike | kKwpStyleUnderline;
  const uint8_t alignHigh = target.paraProps().align & 0xC0;
  // Italic (bit 6) and underline (bit 7) are left out on purpose, so the target must keep its own
  // state for both although the source differs.
  source.charMask = (1u << 2) | (1u << 5) | (1u << 8) | (1u << 15) | (1u << 17) | (1u << 4);
  source.paraMask = (1u << 0) | (1u << 6) | (1u << 8);
  ASSERT_TRUE(target.mergeFrom(&source));
  const KwpCharProps& c = target.charProps();
  EXPECT_EQ(c.size, 200);  // a zero size becomes 10 pt
  EXPECT_EQ(c.altSize, 200);
  EXPECT_TRUE(c.style & kKwpStyleBold);
  EXPECT_FALSE(c.style & kKwpStyleItalic);  // bit 6 not named
  EXPECT_FALSE(c.style & kKwpStyleStrike);  // double strike is no strike bit
  EXPECT_TRUE(c.style & kKwpStyleUnderline);
  EXPECT_EQ(c.strikeKind, 1);
  EXPECT_EQ(c.widthScale, 80);
  EXPECT_EQ(c.widthScale2, 80);
  EXPECT_EQ(c.textColour, 0x0000FFu);
  EXPECT_EQ(target.paraProps().leftIndent, 720);
  EXPECT_EQ(target.paraProps().align & 0x0F, 2);
  EXPECT_EQ(target.paraProps().align & 0xC0, alignHigh);  // bits 10 and 11 not named
  // The tab positions run from 100 to 1000, so the tenth one shows that the copy reaches the end
  // of the array.
  EXPECT_EQ(target.paraProps().tabPos[9], 1000);
  // The named attributes are now this style's, except bit 4 (not merged).
  EXPECT_EQ(target.charMask, source.charMask & ~(1u << 4));
  EXPECT_EQ(target.paraMask, source.paraMask);
  EXPECT_FALSE(target.mergeFrom(nullptr));
}

TEST_F(KwpStyleSheetTest, UnderlineMergeResetsColourOfNoUnderline) {
  KwpStyle source, target;
  // Replaces the default mask, so that underline is the one character attribute merged.
  source.charMask = 1u << 7;
  source.charProps().underlineStyle = 3;
  target.charProps().underlineColour = 0x123456;
  target.charProps().style = kKwpStyleUnderline;
  target.mergeFrom(&source);
  EXPECT_FALSE(target.charProps().style & kKwpStyleUnderline);
  EXPECT_EQ(target.charProps().underlineStyle, 3);
  // The source does not underline, so the target's old colour 0x123456 must not survive; all ones
  // takes its place.
  EXPECT_EQ(target.charProps().underlineColour, 0xFFFFFFFFu);
}

TEST_F(KwpStyleSheetTest, EqualsComparesRecordsByteForByte) {
  KwpStyle a, b;
  // Holds only if construction fills the gap bytes the same way in both records, since equals()
  // looks at those too.
  EXPECT_TRUE(a.equals(b));
  // A gap byte of the character record alone makes them differ.
  reinterpret_cast<uint8_t*>(&b.charProps())[offsetof(KwpCharProps, reserved0)] = 1;
  EXPECT_FALSE(a.equals(b));
  KwpStyle c;
  c.paraMask = 1;
  // The records match here; a different paragraph mask is enough to make the styles unequal.
  EXPECT_FALSE(a.equals(c));
  // Names do not take part.
  KwpStyle d;
  d.name = "Other";
  EXPECT_TRUE(a.equals(d));
  EXPECT_FALSE(a.hasSameName(d));
}

TEST_F(KwpStyleSheetTest, ResolveFontsAddsFaceNamesToTheFontTable) {
  KwpStyleSheet& sheet = doc()->m_styles;
  KwpStyle s;
  s.name = "Faces";
  s.eastAsianFace = "Batang";
  s.latinFace = "Arial";
  // Keep the id: resolveFonts changes the sheet's copy, so the result has to be looked up there
  // and not in s.
  int32_t id = sheet.addStyle(s);
  sheet.resolveFonts(doc());
  KwpStyle* stored = sheet.findById(id);
  ASSERT_NE(stored, nullptr);
  // After resolving, the font fields are indexes into the document's font table, which is how the
  // face names are checked.
  const KwpFontRecord* ea = doc()->m_fonts.getAt(stored->charProps().eastAsianFont);
  const KwpFontRecord* latin = doc()->m_fonts.getAt(stored->charProps().latinFont);
  ASSERT_NE(ea, nullptr);
  ASSERT_NE(latin, nullptr);
  EXPECT_TRUE(ea->sameFaceName(W(u"Batang")));
  EXPECT_TRUE(latin->sameFaceName(W(u"Arial")));
  // Styles without face names keep their indexes.
  EXPECT_EQ(sheet.findById(1)->charProps().eastAsianFont, 0);
}

}  // namespace
