// The style sheet: the starting "Standard" style, smallest-free-id
// insertion, lookups, merging under masks and byte-wise equality.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kwp/base/KwpFontList.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

// Gives the tests two shortcuts: `ids` turns a sheet into a plain vector, so one comparison checks
// both which styles it holds and their order, and `addNamed` fills a sheet with otherwise default
// styles.
class KwpStyleSheetTest : public KwpDocTestBase {
 protected:
  // The ids from index `from` on.
  std::vector<int32_t> ids(const KwpStyleSheet& sheet, int32_t from = 0) {
    // A start index at or past the count gives an empty vector, as the loop then never runs.
    std::vector<int32_t> v;
    for (int32_t i = from; i < sheet.getCount(); ++i) v.push_back(sheet.getAt(i)->id);
    return v;
  }
  // The result of `addStyle` is dropped here, so the name must be new to the sheet: a duplicate is
  // refused with 0 and the test would carry on one style short.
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
  EXPECT_EQ(standard->basedOn, 1);
  EXPECT_EQ(standard->nextStyle, 1);
  EXPECT_EQ(sheet.sheetWord, 0u);
  EXPECT_EQ(sheet.findByName(KrString("Standard")), standard);
  EXPECT_EQ(sheet.findById(1), standard);
  EXPECT_EQ(sheet.findById(99), nullptr);
  EXPECT_EQ(sheet.findByName(KrString("Heading")), nullptr);
  // A style made alone carries the style masks, not all ones.
  KwpStyle plain;
  EXPECT_EQ(plain.charMask, 0x3FFFFFFFu);
  EXPECT_EQ(plain.paraMask, 0x000FFFFFu);
}

TEST_F(KwpStyleSheetTest, AddStyleTakesTheSmallestFreeId) {
  KwpStyleSheet sheet;
  // Later ids are written relative to n, so this test holds however many built-in styles the sheet
  // starts with.
  const int32_t n = sheet.getCount();  // "Standard" and the built-ins, ids 1..n
  addNamed(sheet, "Two");
  addNamed(sheet, "Three");
  addNamed(sheet, "Four");
  ASSERT_EQ(ids(sheet, n), (std::vector<int32_t>{n + 1, n + 2, n + 3}));
  ASSERT_TRUE(sheet.removeById(n + 2));
  // The id is gone after the first call, so a second removal finds nothing and answers false. What
  // stays is a gap between n + 1 and n + 3.
  EXPECT_FALSE(sheet.removeById(n + 2));
  EXPECT_EQ(ids(sheet, n), (std::vector<int32_t>{n + 1, n + 3}));
  KwpStyle s;
  s.name = "New";
  // The freed id is handed out again, and the style goes into the gap instead of at the end: index
  // n + 1, between ids n + 1 and n + 3. The sheet therefore stays in id order.
  EXPECT_EQ(sheet.addStyle(s), n + 2);
  EXPECT_EQ(ids(sheet, n), (std::vector<int32_t>{n + 1, n + 2, n + 3}));
  EXPECT_TRUE(sheet.getAt(n + 1)->name == "New");
  // The caller keeps its own style: the sheet holds a copy.
  EXPECT_NE(sheet.getAt(n + 1), &s);
  // No gap: appended with count + 1.
  addNamed(sheet, "Five");
  EXPECT_EQ(ids(sheet).back(), n + 4);
}

TEST_F(KwpStyleSheetTest, DuplicateNameIsRefusedAndSelfParentCleared) {
  KwpStyleSheet sheet;
  KwpStyle s;
  s.name = "Body";
  // Count + 1 predicts the next id only because a new sheet's ids run from 1 without a gap. With
  // the 11 starting styles it is 12.
  const int32_t id = sheet.getCount() + 1;
  s.basedOn = id;  // the id it is about to receive
  EXPECT_EQ(sheet.addStyle(s), id);
  // `addStyle` compares the parent with the id it has just chosen: basedOn 12 on the style that
  // becomes 12 is stored as 0. "Standard" is different, being its own parent with basedOn 1.
  EXPECT_EQ(sheet.findById(id)->basedOn, 0);
  int32_t count = sheet.getCount();
  KwpStyle again;
  again.name = "Body";
  // 0 can mean refusal because real ids start at 1. The count must not move either.
  EXPECT_EQ(sheet.addStyle(again), 0);
  EXPECT_EQ(sheet.getCount(), count);
}

TEST_F(KwpStyleSheetTest, InsertAndRemoveRangeKeepOrder) {
  KwpStyleSheet sheet;
  const int32_t n = sheet.getCount();
  addNamed(sheet, "B");
  addNamed(sheet, "C");
  // `insertAt` takes a heap pointer and stores that very object, unlike `addStyle`, which copies.
  // It also keeps the id as given, so 99 may stand before n + 1.
  KwpStyle* extra = new KwpStyle();
  extra->id = 99;
  EXPECT_FALSE(sheet.insertAt(n + 3, extra));  // outside 0..count: refused, still ours
  EXPECT_TRUE(sheet.insertAt(n, extra));
  EXPECT_EQ(ids(sheet, n - 1), (std::vector<int32_t>{n, 99, n + 1, n + 2}));
  // Both pointers must be fetched before the range is removed. `removeRange` only takes them out
  // of the sheet, and the deletes afterwards fall to the caller.
  KwpStyle* a = sheet.getAt(n);
  KwpStyle* b = sheet.getAt(n + 1);
  sheet.removeRange(n, 2);
  delete a;
  delete b;
  EXPECT_EQ(ids(sheet, n - 1), (std::vector<int32_t>{n, n + 2}));
  sheet.removeRange(n + 7, 1);  // outside: nothing
  EXPECT_EQ(sheet.getCount(), n + 1);
}

TEST_F(KwpStyleSheetTest, CopyFromAndResetRebuild) {
  KwpStyleSheet source;
  addNamed(source, "Quote");
  source.sheetWord = 77;
  KwpStyleSheet copy;
  copy.copyFrom(source);
  EXPECT_EQ(ids(copy), ids(source));
  EXPECT_EQ(copy.sheetWord, 77u);
  const int32_t last = source.getCount() - 1;
  // Equal content at different addresses shows that the copy owns styles of its own, so changing
  // or clearing one sheet leaves the other alone.
  EXPECT_NE(copy.getAt(last), source.getAt(last));
  EXPECT_TRUE(copy.getAt(last)->equals(*source.getAt(last)));
  // `reset` and `clear` differ: the first returns to the 11 starting styles and a zero
  // `sheetWord`, the second leaves no style at all, not even "Standard".
  copy.reset();
  EXPECT_EQ(copy.getCount(), 11);
  EXPECT_EQ(copy.findByName(KrString("Quote")), nullptr);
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
  target.charProps().style = kKwpStyleStrike | kKwpStyleUnderline;
  // Read before the merge, because the expectation below is that these two bits come through
  // unchanged, whatever a new style sets them to.
  const uint8_t alignHigh = target.paraProps().align & 0xC0;
  // The masks choose what is copied, not the values: the source also sets italic, but its bit is
  // absent here, so italic must not reach the target.
  source.charMask = (1u << 2) | (1u << 5) | (1u << 8) | (1u << 15) | (1u << 17) | (1u << 4);
  source.paraMask = (1u << 0) | (1u << 6) | (1u << 8);
  ASSERT_TRUE(target.mergeFrom(&source));
  const KwpCharProps& c = target.charProps();
  EXPECT_EQ(c.size, 200);  // a zero size becomes 10 pt
  EXPECT_EQ(c.altSize, 200);
  EXPECT_TRUE(c.style & kKwpStyleBold);
  EXPECT_FALSE(c.style & kKwpStyleItalic);  // bit 6 not named
  EXPECT_FALSE(c.style & kKwpStyleStrike);  // double strike is no strike bit
  // Underline is neither set in the source nor named in its mask, so the target keeps its own. An
  // unnamed attribute is left as it was, not cleared.
  EXPECT_TRUE(c.style & kKwpStyleUnderline);
  EXPECT_EQ(c.strikeKind, 1);
  EXPECT_EQ(c.widthScale, 80);
  EXPECT_EQ(c.widthScale2, 80);
  EXPECT_EQ(c.textColour, 0x0000FFu);
  EXPECT_EQ(target.paraProps().leftIndent, 720);
  // The align byte is merged in parts. From 0xC2 only the low part, 2, comes across, while the
  // upper 0xC0 belongs to mask bits of its own.
  EXPECT_EQ(target.paraProps().align & 0x0F, 2);
  EXPECT_EQ(target.paraProps().align & 0xC0, alignHigh);  // bits 10 and 11 not named
  // The last of the ten stops, 100 * 10, shows that a single mask bit brings the whole tab array
  // along.
  EXPECT_EQ(target.paraProps().tabPos[9], 1000);
  // The named attributes are now this style's, except bit 4 (not merged).
  EXPECT_EQ(target.charMask, source.charMask & ~(1u << 4));
  EXPECT_EQ(target.paraMask, source.paraMask);
  // A source that names everything (the standard style) gives only the
  // attributes that are merged: not bits 4, 16 and 26 to 31.
  KwpStyle all, merged;
  all.charMask = 0xFFFFFFFFu;
  merged.charMask = 0;
  ASSERT_TRUE(merged.mergeFrom(&all));
  // Worked out: dropping bits 26 to 31 from all ones leaves 0x03FFFFFF, dropping bit 16 gives
  // 0x03FEFFFF, and dropping bit 4 gives 0x03FEFFEF.
  EXPECT_EQ(merged.charMask, 0x03FEFFEFu);
  EXPECT_FALSE(target.mergeFrom(nullptr));
}

TEST_F(KwpStyleSheetTest, UnderlineMergeResetsColourOfNoUnderline) {
  KwpStyle source, target;
  // Bit 7 covers the underline flag, its kind and its colour together. The source has kind 3 but
  // no underline flag, so the target loses its flag, takes kind 3, and its colour 0x123456 gives
  // way to 0xFFFFFFFF.
  source.charMask = 1u << 7;
  source.charProps().underlineStyle = 3;
  target.charProps().underlineColour = 0x123456;
  target.charProps().style = kKwpStyleUnderline;
  target.mergeFrom(&source);
  EXPECT_FALSE(target.charProps().style & kKwpStyleUnderline);
  EXPECT_EQ(target.charProps().underlineStyle, 3);
  EXPECT_EQ(target.charProps().underlineColour, 0xFFFFFFFFu);
}

TEST_F(KwpStyleSheetTest, EqualsComparesRecordsByteForByte) {
  KwpStyle a, b;
  // With a byte-wise comparison this holds only if a new style also gives its gap bytes a fixed
  // value. A field added without a starting value could make two new styles differ.
  EXPECT_TRUE(a.equals(b));
  // A gap byte of the character record alone makes them differ.
  reinterpret_cast<uint8_t*>(&b.charProps())[offsetof(KwpCharProps, reserved0)] = 1;
  EXPECT_FALSE(a.equals(b));
  KwpStyle c;
  c.paraMask = 1;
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
  int32_t id = sheet.addStyle(s);
  sheet.resolveFonts(doc());
  // The style is looked up again because the sheet resolved its own copy; the local `s` still has
  // its old font indexes.
  KwpStyle* stored = sheet.findById(id);
  ASSERT_NE(stored, nullptr);
  const KwpFontRecord* ea = doc()->m_fonts.getAt(stored->charProps().eastAsianFont);
  const KwpFontRecord* latin = doc()->m_fonts.getAt(stored->charProps().latinFont);
  ASSERT_NE(ea, nullptr);
  ASSERT_NE(latin, nullptr);
  EXPECT_TRUE(ea->sameFaceName(W(u"Batang")));
  EXPECT_TRUE(latin->sameFaceName(W(u"Arial")));
  // Without a font list a style that names no face keeps its indexes.
  EXPECT_EQ(sheet.findById(1)->charProps().eastAsianFont, 0);
  // With one, a face it does not name is the list's default font; a named
  // face stays.
  KwpFontList list;
  ASSERT_TRUE(list.add(*KwpFontList().timesRecord()));
  KwpFontRecord arial;
  arial.clear();
  arial.setFaceName(W(u"Arial"));
  ASSERT_TRUE(list.add(arial));
  // The current list is a global pointer to a local object. It has to be set back to null before
  // the test returns, and no ASSERT may come between the two calls, since a failing one would
  // return early and leave the pointer dangling.
  KwpFontList::setCurrent(&list);
  KwpStyle unnamed;
  unnamed.name = "No faces";
  // Both indexes start from the same arbitrary value, so the two outcomes below come from the face
  // names alone: the empty one falls back, "Arial" is looked up.
  unnamed.charProps().eastAsianFont = 7;
  unnamed.charProps().latinFont = 7;
  unnamed.latinFace = "Arial";
  const int32_t unnamedId = sheet.addStyle(unnamed);
  sheet.resolveFonts(doc());
  KwpFontList::setCurrent(nullptr);
  const KwpStyle* resolved = sheet.findById(unnamedId);
  ASSERT_NE(resolved, nullptr);
  const KwpFontRecord* fallback = doc()->m_fonts.getAt(resolved->charProps().eastAsianFont);
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(fallback->sameFaceName(W(u"Times New Roman")));
  EXPECT_TRUE(doc()->m_fonts.getAt(resolved->charProps().latinFont)->sameFaceName(W(u"Arial")));
}

// The built-in styles after "Standard", in their fixed order, with the
// values each entry sets.
TEST_F(KwpStyleSheetTest, BuiltinStylesFollowStandardInTableOrder) {
  KwpStyleSheet sheet;
  // Sizes count 20 to the point, so 200 is 10 pt and 360 is 18 pt. A colour of 0 means that the
  // row makes no claim about colour.
  struct Row {
    const char* name;
    uint16_t size;
    uint8_t align;
    uint16_t style;
    int32_t firstIndent;
    uint16_t underline;
    uint32_t colour;
    int32_t before, after;
    uint8_t numbering;
  } rows[] = {
      {"Standard", 200, 0, 0, 0, 0, 0, 0, 0, 0},
      {"KO_Heading1", 240, 3, 0, 0, 0, 0, 0, 0, 0},
      {"KO_Heading2", 360, 0, kKwpStyleBold, 0, 0, 0, 0, 0, 0},
      {"KO_Heading3", 320, 2, kKwpStyleBold, 0, 0, 0, 240, 120, 0},
      {"KO_Heading7", 320, 0, kKwpStyleBold | kKwpStyleUnderline, 160, 3, 0, 0, 0, 0},
      {"KO_Heading4", 240, 2, 0, 0, 0, 0, 0, 60, 0},
      {"KO_Heading5", 240, 0, kKwpStyleBold | kKwpStyleItalic, 0, 0, 0x1010EA, 0, 0, 0},
      {"KO_Heading6", 240, 0, kKwpStyleBold | kKwpStyleUnderline, 0, 1, 0xF19F3E, 0, 0, 0},
      {"Bullet", 200, 3, 0, 0, 0, 0, 0, 0, 1},
      {"Numbering", 200, 3, 0, 0, 0, 0, 0, 0, 2},
      {"HTML Address", 200, 3, kKwpStyleItalic, 0, 0, 0, 0, 0, 0},
  };
  KwpStyle plain;
  ASSERT_EQ(sheet.getCount(), 11);
  for (int32_t i = 0; i < 11; ++i) {
    const Row& r = rows[i];
    const KwpStyle* st = sheet.getAt(i);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->id, i + 1);
    EXPECT_TRUE(st->name == r.name) << i;
    EXPECT_EQ(st->charProps().size, r.size) << r.name;
    EXPECT_EQ(st->charProps().altSize, r.size) << r.name;
    EXPECT_EQ(st->paraProps().align & 0x0F, r.align) << r.name;
    // Compared with a new style's bits plus the row's, so bits that each style starts with need
    // not be repeated in the table.
    EXPECT_EQ(st->charProps().style, plain.charProps().style | r.style) << r.name;
    EXPECT_EQ(st->paraProps().firstIndent, r.firstIndent) << r.name;
    // "Standard" is left out because its masks are all ones, while the built-ins carry the
    // ordinary style masks.
    if (i > 0) {
      EXPECT_EQ(st->charProps().underlineStyle, r.underline) << r.name;
      EXPECT_EQ(st->charMask, 0x3FFFFFFFu);
      EXPECT_EQ(st->paraMask, 0x000FFFFFu);
    }
    if (r.colour != 0) {
      EXPECT_EQ(st->charProps().textColour, r.colour) << r.name;
    }
    EXPECT_EQ(st->paraProps().spaceBefore, r.before) << r.name;
    EXPECT_EQ(st->paraProps().spaceAfter, r.after) << r.name;
    // The list kind is the style's list action (flagByte); numberingByte
    // holds the level its numbers start at.
    EXPECT_EQ(st->flagByte, r.numbering) << r.name;
    EXPECT_EQ(st->numberingByte, 0) << r.name;
    EXPECT_EQ(st->numbering() != nullptr, r.numbering != 0) << r.name;
  }
  EXPECT_EQ(sheet.findByName(KrString("Bullet"))->numbering()->builtinKind, 1);
  EXPECT_EQ(sheet.findByName(KrString("Numbering"))->numbering()->builtinKind, 11);
  EXPECT_EQ(sheet.findByName(KrString("Numbering"))->numbering()->levelCount, 9);
}

TEST_F(KwpStyleSheetTest, BuiltinsKeepAStyleOfTheSameName) {
  KwpStyleSheet sheet;
  sheet.clear();
  KwpStyle mine;
  mine.name = "Bullet";
  mine.charProps().textColour = 0x123456;
  ASSERT_TRUE(sheet.insertAt(0, new KwpStyle()));
  ASSERT_EQ(sheet.addStyle(mine), 2);
  sheet.addBuiltinStyles();
  // The nameless first style, the caller's "Bullet" and the nine built-ins still missing make 11.
  // `addBuiltinStyles` goes by name and does not add "Standard".
  EXPECT_EQ(sheet.getCount(), 11);
  const KwpStyle* bullet = sheet.findByName(KrString("Bullet"));
  EXPECT_EQ(bullet->id, 2);
  EXPECT_EQ(bullet->charProps().textColour, 0x123456u);
  // The style already there is not upgraded: it keeps its colour and gains no list, although the
  // built-in "Bullet" has one.
  EXPECT_EQ(bullet->numbering(), nullptr);
  sheet.addBuiltinStyles();  // nothing missing: nothing added
  EXPECT_EQ(sheet.getCount(), 11);
}

// Regression: clearing the document lost "Standard" and the built-ins.
TEST_F(KwpStyleSheetTest, DocumentClearKeepsTheBuiltinStyles) {
  KwpStyle extra;
  extra.name = "Mine";
  doc()->m_styles.addStyle(extra);
  doc()->clear(false);
  EXPECT_EQ(doc()->m_styles.getCount(), 11);
  EXPECT_NE(doc()->m_styles.findByName(KrString("Standard")), nullptr);
  EXPECT_NE(doc()->m_styles.findByName(KrString("HTML Address")), nullptr);
  EXPECT_EQ(doc()->m_styles.findByName(KrString("Mine")), nullptr);
}

TEST_F(KwpStyleSheetTest, FindOrAddByNameMakesLayoutStylesOnce) {
  KwpStyleSheet& sheet = doc()->m_styles;
  int32_t c1 = -1, p1 = -1, c2 = -1, p2 = -1;
  int32_t id = sheet.findOrAddByName(doc(), KrString("footnote"), &c1, &p1);
  // Ids 1 to 11 belong to the starting styles, so a larger one shows that "footnote" was newly
  // made.
  ASSERT_GT(id, 11);
  int32_t count = sheet.getCount();
  EXPECT_EQ(sheet.findOrAddByName(doc(), KrString("footnote"), &c2, &p2), id);
  EXPECT_EQ(sheet.getCount(), count);
  EXPECT_EQ(c1, c2);
  EXPECT_EQ(p1, p2);
  const KwpStyle* note = sheet.findById(id);
  EXPECT_NE(note->charProps().style & kKwpStyleSuperscript, 0);
  EXPECT_EQ(note->charProps().style & kKwpStyleBold, 0);
  EXPECT_EQ(note->paraProps().lineValue, 150.0);
  // 0x2120 is bits 5, 8 and 13: the style speaks for three paragraph attributes only, while its
  // character mask is the full one of a new style.
  EXPECT_EQ(note->paraMask, 0x2120u);
  EXPECT_EQ(note->charMask, 0x3FFFFFFFu);
  // The returned index refers to the document's own table of character records, and the record
  // there must match the style. This also rules out that c1 and c2 agree merely because both
  // stayed -1.
  EXPECT_TRUE(doc()->m_charProps.recordAt(c1).equals(note->charProps()));

  // Both index outputs are optional; null is passed when only the id is wanted.
  int32_t header = sheet.findOrAddByName(doc(), KrString("header"), nullptr, nullptr);
  const KwpParaProps& hp = sheet.findById(header)->paraProps();
  EXPECT_EQ(hp.tabPos[0], 30);
  EXPECT_EQ(hp.tabKind[0], 2);
  EXPECT_EQ(hp.tabPos[1], 60);
  EXPECT_EQ(hp.tabKind[1], 1);
  // The names are exact: "Header" is a plain style.
  int32_t capital = sheet.findOrAddByName(doc(), KrString("Header"), nullptr, nullptr);
  EXPECT_NE(capital, header);
  EXPECT_EQ(sheet.findById(capital)->paraProps().tabPos[0], 0);
  // A built-in is found, not made again.
  EXPECT_EQ(sheet.findOrAddByName(doc(), KrString("Bullet"), nullptr, nullptr), 9);
}

}  // namespace
