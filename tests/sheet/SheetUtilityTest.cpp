// Rectangles and regions, the collating comparison, value matrices, font
// strings and the small record classes.
#include <gtest/gtest.h>

#include <functional>

#include "SheetTestHelpers.h"
#include "common/geometry/KrRect.h"
#include "sheet/edits/xlsA1Text.h"
#include "sheet/base/xlsRect.h"
#include "sheet/values/xlsSheetUtilities.h"

namespace {

// The constructor takes left, top, width and height. Emptiness is not the same as zero area: a
// rectangle of width 0 at (10,20) still counts as non-empty, while the default one is empty.
TEST(Rect, EdgesAndIntersections) {
  xlsRect r(10, 20, 0, 5);
  EXPECT_FALSE(r.isEmpty());
  EXPECT_TRUE(xlsRect().isEmpty());
  xlsRect a(0, 0, 10, 10);
  // The right and bottom edges lie outside: a box at 0 of width 10 holds x = 9 but not x = 10.
  EXPECT_TRUE(a.contains(9, 9));
  EXPECT_FALSE(a.contains(10, 0));
  xlsRect touching(10, 0, 5, 5);
  // intersectWith changes its own object, so the failing case runs on a copy and leaves a intact
  // for the checks that follow. Sharing the edge x = 10 is no overlap.
  xlsRect copy(a);
  EXPECT_FALSE(copy.intersectWith(touching));
  EXPECT_FALSE(a.intersects(touching));
  xlsRect b(5, 5, 10, 10);
  xlsRect c(a);
  EXPECT_TRUE(c.intersectWith(b));
  EXPECT_TRUE(c.equalsRect(xlsRect(5, 5, 5, 5)));
  // The union is the smallest box around both: (5,5,5,5) and (0,0,1,1) reach from 0 to 10 on both
  // axes.
  c.unionWith(xlsRect(0, 0, 1, 1));
  EXPECT_TRUE(c.equalsRect(xlsRect(0, 0, 10, 10)));
  // Inflating moves both opposite edges, so the size grows by twice the amount: left 0 - 1 = -1,
  // width 10 + 2 = 12, top 0 - 2 = -2, height 10 + 4 = 14.
  c.inflate(1, 2);
  EXPECT_TRUE(c.equalsRect(xlsRect(-1, -2, 12, 14)));
  // The centre agrees with left + width / 2 in whole numbers, -3 + 2 = -1. Halving the sum of the
  // edges, (-3 + 2) / 2, would truncate to 0.
  EXPECT_EQ(xlsRect(-3, 0, 5, 0).getCenterX(), -1);
}

// Writes the rectangles in the region's own order, as edges and not as sizes, so the expected
// strings below also pin how a region splits and sorts its bands.
std::string dump(const xlsRegion& r) {
  std::string s;
  for (int32_t i = 0; i < r.getCount(); ++i) {
    const xlsRegionRect& x = r.rectAt(i);
    s += "(" + std::to_string(x.left) + "," + std::to_string(x.top) + "," + std::to_string(x.right) + "," +
         std::to_string(x.bottom) + ")";
  }
  return s;
}

TEST(Region, BandsUnionSubtractIntersectXor) {
  xlsRegion r;
  xlsRegionRect box;
  // getBounds tells the shape of the region by its result: 2 for an empty one, 3 for a single
  // rectangle, 0 for several. A new region reports 3, unlike one that has been cleared.
  EXPECT_EQ(r.getBounds(&box), 3);  // one all-zero rectangle
  // Left equals right here, so the rectangle has no width and the region becomes empty in spite of
  // its height.
  r.setRect(5, 5, 5, 9);
  EXPECT_EQ(r.getBounds(&box), 2);
  // From a rectangle value: its edges as they are; the empty value clears.
  r.setRect(KrRect(2, 3, 7, 9));
  EXPECT_EQ(r.getBounds(&box), 3);
  EXPECT_EQ(dump(r), "(2,3,7,9)");
  r.setRect(KrRect());
  EXPECT_EQ(r.getBounds(&box), 2);

  r.setRect(0, 0, 10, 10);
  // Rectangles that meet at x = 10 in the same band join into one; the next case leaves a gap of 2
  // and keeps both.
  r.unionRect(10, 0, 20, 10);
  EXPECT_EQ(dump(r), "(0,0,20,10)");
  r.setRect(0, 0, 10, 10);
  r.unionRect(12, 0, 20, 10);
  EXPECT_EQ(dump(r), "(0,0,10,10)(12,0,20,10)");
  r.setRect(0, 0, 10, 10);
  // Bands merge downwards too, since both have the same span 0 to 10 and meet at y = 10.
  r.unionRect(0, 10, 10, 20);
  EXPECT_EQ(dump(r), "(0,0,10,20)");
  r.setRect(0, 0, 30, 30);
  // Cutting a hole out of the middle leaves three bands: the full width above, a left and a right
  // piece beside the hole, and the full width below. The bounding box stays 30 by 30.
  r.subtractRect(10, 10, 20, 20);
  EXPECT_EQ(dump(r), "(0,0,30,10)(0,10,10,20)(20,10,30,20)(0,20,30,30)");
  EXPECT_EQ(r.getBounds(&box), 0);
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(box.bottom, 30);

  xlsRegion other;
  other.setRect(5, 5, 25, 25);
  xlsRegion i;
  i.copyFromRegion(r);
  // Clipping to 5..25 trims the outer edges of the four pieces but keeps the hole at 10..20 and
  // the order of the bands.
  i.intersectRegion(other);
  EXPECT_EQ(dump(i), "(5,5,25,10)(5,10,10,20)(20,10,25,20)(5,20,25,25)");
  xlsRegion self;
  self.copyFromRegion(r);
  // A region combined by exclusive or with an equal one cancels out completely.
  self.xorRegion(r);
  EXPECT_TRUE(self.isEmpty());
  r.offset(1, 1);
  EXPECT_EQ(r.rectAt(0).left, 1);
  // Intersecting with a rectangle of no area is a way to empty a region.
  r.intersectRect(0, 0, 0, 0);
  EXPECT_TRUE(r.isEmpty());
}

TEST(Collation, CaseAndWildcards) {
  xlsTextBuffer abc, ABC, ab, starBc;
  SheetSetText(&abc, "abc");
  SheetSetText(&ABC, "ABC");
  SheetSetText(&ab, "ab");
  SheetSetText(&starBc, "*bc");
  EXPECT_EQ(xlsCollate(&abc, &ABC, 1), 0);
  // With flag 0 the result is the distance of the first differing characters, 'a' 97 - 'A' 65 =
  // 32, so callers must test the sign and not compare with 1.
  EXPECT_EQ(xlsCollate(&abc, &ABC, 0), 32);
  EXPECT_EQ(xlsCollate(&ab, &abc, 0), -1);
  EXPECT_EQ(xlsCollate(&abc, &ab, 0), 1);
  // A star in the second text acts as a wildcard, here standing for "a". CompareTextCollated below
  // treats the same pair as different.
  EXPECT_EQ(xlsCollate(&abc, &starBc, 0), 0);
}

// The formula comparison of texts: letters first, then accents, then case
// (skipped with flag 1); no wildcards.
TEST(Collator, TextsCompareByLettersAccentsAndCase) {
  // The expected value is for a against b; the loop also checks the swapped order, so a row need
  // not be listed twice.
  struct Case {
    std::u16string a, b;
    int32_t flag, expected;
  };
  const Case cases[] = {
      {u"abc", u"ABC", 1, 0},
      {u"abc", u"ABC", 0, -1},            // a small letter before its capital
      {u"ABC", u"abc", 0, 1},
      {u"ab", u"abc", 1, -1},             // a prefix first
      {u"abc", u"*bc", 1, 1},             // "*" is a character here
      {u"\u00C9T\u00C9", u"\u00E9t\u00E9", 1, 0},   // ETE with accents, both cases
      {u"e", u"\u00E9", 1, -1},          // the accent decides after the letters
      {u"\u00E9", u"f", 1, -1},          // the letter before the accent
      {u"\u00E9a", u"eb", 1, -1},
      {u"\u0141\u00F3d\u017A", u"\u0142\u00D3D\u0179", 1, 0},  // Latin Extended-A
      {u"\u03A9\u03BC\u03AD\u03B3\u03B1", u"\u03C9\u039C\u03AD\u0393\u0391", 1, 0},  // Greek
      {u"\u041F\u0440\u0438\u0432\u0435\u0442", u"\u043F\u0420\u0418\u0432\u0435\u0422", 1, 0},
      {u"\u00D7", u"\u00F7", 1, -1},    // signs are no letters
      {u"", u"", 0, 0},
      {u"", u"a", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.expected));
    // The function takes 16-bit units with a separate length, so the texts are passed without
    // relying on a terminator.
    const auto* a = reinterpret_cast<const uint16_t*>(c.a.data());
    const auto* b = reinterpret_cast<const uint16_t*>(c.b.data());
    const int32_t na = static_cast<int32_t>(c.a.size()), nb = static_cast<int32_t>(c.b.size());
    EXPECT_EQ(CompareTextCollated(a, na, b, nb, c.flag), c.expected);
    // Swapping the texts must negate the result, otherwise a sort built on the comparison would
    // have no consistent order.
    EXPECT_EQ(CompareTextCollated(b, nb, a, na, c.flag), -c.expected);
  }
  // Null texts compare as equal whatever lengths come with them, even 5 and -1.
  EXPECT_EQ(CompareTextCollated(nullptr, 5, nullptr, -1, 0), 0);
}

TEST(ValueMatrix, ResizeCopyCompare) {
  xlsValueMatrix m;
  m.resize(2, 3);
  m.at(1, 2)->setNumber(7);
  // Growing from 3 to 4 columns must keep the value at row 1, column 2, and the added cells must
  // start out empty.
  m.resize(3, 4);
  EXPECT_EQ(m.at(1, 2)->getNumber(), 7);
  EXPECT_TRUE(m.at(2, 3)->isEmpty());
  xlsObj* copy = m.clone(nullptr);
  EXPECT_TRUE(copy->equals(&m));
  // Changing a cell of the copy has to break the equality. If the two shared their cells, both
  // would change and still compare equal.
  static_cast<xlsValueMatrix*>(copy)->at(0, 0)->setNumber(1);
  EXPECT_FALSE(copy->equals(&m));
  delete copy;
}

TEST(SmallClasses, FontStringsNotifierAndTriples) {
  xlsFontStringCache cache;
  const char* bold = cache.fontText(SheetKr("Arial"), 12, true, false);
  EXPECT_STREQ(bold, "bold 12px 'Arial', palmos-bold");
  // Both sides are const char pointers, so this compares addresses: a repeated request returns the
  // stored string and adds no entry. That is why three requests leave a size of 2.
  EXPECT_EQ(cache.fontText(SheetKr("Arial"), 12, true, false), bold);
  EXPECT_STREQ(cache.fontText(SheetKr("Arial"), 10, false, true), "italic 10px 'Arial', palmos-plain");
  EXPECT_EQ(cache.size(), 2);

  struct Target : xlsRepaintTarget {
    int calls = 0;
    void repaint(int32_t, int32_t, int32_t, int32_t) override { ++calls; }
  } target;
  // Setting the rectangle must reach the target's repaint exactly once, which the counter shows.
  // The four values are left, top, width and height.
  xlsRectNotifier notifier(&target);
  EXPECT_TRUE(notifier.isKindOf(4));
  notifier.setRect(1, 2, 3, 4);
  EXPECT_EQ(target.calls, 1);
  EXPECT_EQ(notifier.getRect()->width, 3);

  xlsStringList strings;
  strings.addString(SheetKr("a"));
  strings.addString(SheetKr("b"));
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(strings.stringAt(1))), "b");
  xlsValueTriple t, u;
  EXPECT_TRUE(t.equals(&u));
  // The flag takes part in equality, so two triples that differ in nothing else are unequal.
  u.flag = 1;
  EXPECT_FALSE(t.equals(&u));
}

}  // namespace

#include "sheet/ranges/xlsFormatChange.h"
#include "sheet/base/xlsPalette.h"

namespace {

TEST(FormatChange, FlagsAndSetters) {
  xlsFormatChange c;
  // Heights are held in twentieths of a point: 10.5 * 20 = 210. A negative height is ignored and
  // leaves that value.
  c.setFontHeightPoints(10.5);
  EXPECT_EQ(c.getFontHeight(), 210);
  c.setFontHeight(-1);
  EXPECT_EQ(c.getFontHeight(), 210);
  // 60 is the highest pattern accepted; 61 leaves the previous one in place.
  c.setFillPattern(60);
  EXPECT_EQ(c.fillPattern, 60);
  c.setFillPattern(61);
  EXPECT_EQ(c.fillPattern, 60);
  EXPECT_TRUE(c.isUnset(9));
  // A property counts as unset until its setter runs. setBold also raises fontChanged, and
  // setUnset can take a single property back.
  EXPECT_FALSE(c.isUnset(xlsFormatChange::kFontHeight));
  EXPECT_TRUE(c.isUnset(xlsFormatChange::kBold));
  c.setBold(1);
  EXPECT_FALSE(c.isUnset(xlsFormatChange::kBold));
  EXPECT_EQ(c.fontChanged, 1);
  c.setUnset(xlsFormatChange::kBold, true);
  EXPECT_TRUE(c.isUnset(xlsFormatChange::kBold));
  // Everything is marked first so that clearAll has something to undo on every property checked
  // after it.
  c.markAll();
  c.clearAll();
  EXPECT_EQ(c.fontChanged, 0);
  EXPECT_TRUE(c.isUnset(xlsFormatChange::kFontHeight));
}

TEST(FormatChange, NumberFormatsAndColours) {
  xlsFormatChange c;
  EXPECT_EQ(c.setNumberFormat(SheetKr("0.00%")), 1);
  EXPECT_EQ(c.getNumberFormatKind(), 6);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(c.getNumberFormatText())), "0.00%");
  EXPECT_EQ(c.setNumberFormat(SheetKr("0.0E")), 0);  // refused: the previous format stays
  EXPECT_EQ(c.getNumberFormatKind(), 6);

  // The colour conversions get their palette through the virtual getPalette, so the test supplies
  // one by overriding it.
  struct WithPalette : xlsFormatChange {
    xlsPalette palette{false};
    xlsPalette* getPalette() override { return &palette; }
  } p;
  p.fontColour2 = 10;
  p.fillColourSecond = 0x01ABCDEF;
  // Resolving turns an index into a colour, 10 into 0xFF0000, while 0x01ABCDEF comes through
  // unchanged with its top byte. indexColours goes the other way and finds entry 11 for 0x00FF00.
  p.resolveColours();
  EXPECT_EQ(p.fontColour, 0xFF0000);
  EXPECT_EQ(p.fillColour, 0x01ABCDEF);
  p.setFontColour(0x00FF00);
  p.indexColours();
  EXPECT_EQ(p.fontColour2, 11);

  // Room for 30 characters and a terminator. The 40-character name is cut to 30, and the check
  // reads exactly those 30 bytes by count.
  char name[31];
  xlsFormatChange::exportFontName(SheetKr("Arial"), name);
  EXPECT_STREQ(name, "Arial");
  std::string longName(40, 'x');
  xlsFormatChange::exportFontName(SheetKr(longName), name);
  EXPECT_EQ(std::string(name, 30), std::string(30, 'x'));
}

}  // namespace

#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsServiceRegistry.h"
#include "sheet/frame/xlsServices.h"

#include <memory>

namespace {

// Answers to the id it was made for and also to 47, which lets a registry find it by either.
class Service : public xlsObj {
 public:
  explicit Service(int32_t id) : id_(id) {}
  bool isKindOf(int32_t id) const override { return id == id_ || id == 47; }

 private:
  int32_t id_;
};

TEST(ServiceRegistry, FindsMakesAndForgets) {
  xlsServiceRegistry::installFactory(nullptr);  // a frame made earlier installs its own
  xlsServiceRegistry none(nullptr);
  EXPECT_EQ(none.getService(3), nullptr);  // no factory installed
  // The factory is static and shared by all registries, so the test puts null back at its end to
  // keep it from reaching later tests.
  xlsServiceRegistry::installFactory([](int32_t id, void*) -> xlsObj* { return new Service(id); });
  xlsServiceRegistry registry(nullptr);
  xlsObj* three = registry.getService(3);
  ASSERT_NE(three, nullptr);
  // The first request makes the service and later ones return the same object; another id gets an
  // object of its own.
  EXPECT_EQ(registry.getService(3), three);
  EXPECT_NE(registry.getService(4), three);
  // The registry forgets the service, so the next request makes a new one. The pointer kept in
  // three is then the test's to delete.
  registry.removeService(3);
  xlsObj* again = registry.getService(3);
  EXPECT_NE(again, nullptr);
  delete three;  // removal does not delete
  xlsServiceRegistry::installFactory(nullptr);
}

TEST(ServiceRegistry, TheFramesFactoryMakesTheWorkbookSet) {
  // Stands in as an owner; only its address is compared.
  int owner = 0;
  struct Case {
    int32_t id;
    bool made;
  };
  // Of these ids the factory makes 3 alone. 47 is refused here although the object made for 3
  // answers to it.
  for (const Case& c : {Case{3, true}, Case{4, false}, Case{47, false}, Case{0, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.id);
    std::unique_ptr<xlsObj> service(xlsCreateService(c.id, &owner));
    ASSERT_EQ(service != nullptr, c.made);
    // The refused ids gave null, so the loop must leave before the pointer is used.
    if (!c.made) continue;
    EXPECT_TRUE(service->isKindOf(3));
    EXPECT_TRUE(service->isKindOf(47));
    auto* set = static_cast<xlsBookSet*>(service.get());
    EXPECT_EQ(set->getOwner(), &owner);
  }
  // Installed, it serves every registry: made once, then found.
  xlsInstallServiceFactory();
  {
    xlsServiceRegistry registry(&owner);
    xlsObj* set = registry.getService(3);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(static_cast<xlsBookSet*>(set)->getOwner(), &owner);
    // The set has to be made first: the factory refuses 47, so this request is met by an object
    // already in the registry whose isKindOf accepts it.
    EXPECT_EQ(registry.getService(47), set);  // the first service that answers
    EXPECT_EQ(registry.getService(4), nullptr);
  }  // the registry deletes what it made
  xlsServiceRegistry::installFactory(nullptr);
}

TEST(Workbook, VisibleSheets) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  book.addSheet(1);
  book.addSheet(2);
  // Hiding the sheet at index 1 makes the list skip it, so position 1 of the visible list holds
  // sheet 2.
  book.getSheet(1)->hidden = 1;
  EXPECT_TRUE(book.rebuildVisibleList(false));
  EXPECT_EQ(book.getVisibleCount(), 2);
  EXPECT_EQ(book.getVisibleAt(1), 2);
  // A position past the end of the list gives 0 and not an error, which looks the same as sheet 0.
  EXPECT_EQ(book.getVisibleAt(9), 0);
  EXPECT_FALSE(book.rebuildVisibleList(true));
  EXPECT_EQ(book.allSheetsLoaded, 1);
  EXPECT_EQ(book.getDigitWidth(0), 0);
}

}  // namespace

TEST(SheetA1Text, ReferencesAndSelectionSizes) {
  // Runs one writer on a fresh buffer, so no result carries text over from the one before.
  auto text = [](const std::function<void(xlsTextBuffer*)>& write) {
    xlsTextBuffer b;
    write(&b);
    return SheetUtf8(b);
  };
  // Rows and columns count from 0, so column 27 is AB (26 single letters, then AA, AB) and row 0
  // is written as 1.
  EXPECT_EQ(text([](xlsTextBuffer* b) { appendA1CellRef(0, 27, true, true, b); }), "$AB$1");
  // 26 one-letter and 676 two-letter names take the indexes 0 to 701, so 702 is the first with
  // three letters.
  EXPECT_EQ(text([](xlsTextBuffer* b) { appendColumnLetters(702, b); }), "AAA");
  // An area that reaches the last row, 65535, of the small grid is written as whole columns, even
  // though it starts at row 4. In the same way columns 0 to 255 give whole rows.
  EXPECT_EQ(text([](xlsTextBuffer* b) { appendA1AreaRef(4, 2, 65535, 3, false, false, false, false, false, b); }),
            "C:D");
  EXPECT_EQ(text([](xlsTextBuffer* b) { appendA1AreaRef(9, 0, 11, 255, false, false, false, false, false, b); }),
            "10:12");
  // On the large grid row 65,536 is an ordinary row.
  EXPECT_EQ(text([](xlsTextBuffer* b) {
              // The closing true selects the large grid, where the same numbers give an ordinary
              // area with both row numbers.
              appendA1AreaRef(4, 2, 65535, 3, false, false, false, false, false, b, true);
            }),
            "C5:D65536");
  // The last flag before the buffer keeps both corners of a one-cell area; without it the text
  // shrinks to "B2".
  EXPECT_EQ(text([](xlsTextBuffer* b) { appendA1AreaRef(1, 1, 1, 1, false, false, false, false, true, b); }),
            "B2:B2");
  EXPECT_EQ(text([](xlsTextBuffer* b) { appendA1AreaRef(1, 1, 1, 1, false, false, false, false, false, b); }),
            "B2");
  EXPECT_EQ(text([](xlsTextBuffer* b) {
              appendSheetAreaRef(SheetKr("My Sheet"), 0, 0, 0, 0, false, false, false, false, false, b);
            }),
            "'My Sheet'!A1");
  EXPECT_EQ(text([](xlsTextBuffer* b) {
              // A name that needs quotes has its own apostrophes doubled, so that the closing
              // quote stays recognisable. Data2 below needs no quotes.
              appendSheetAreaRef(SheetKr("Bob's"), 0, 0, 0, 0, false, false, false, false, false, b);
            }),
            "'Bob''s'!A1");
  EXPECT_EQ(text([](xlsTextBuffer* b) {
              appendSheetAreaRef(SheetKr("Data2"), 0, 0, 1, 1, true, true, true, true, false, b);
            }),
            "Data2!$A$1:$B$2");
  // Rows 2 to 4 and columns 1 to 2 count with both ends, giving 3 by 2. A single cell shows its
  // address in place of a size.
  EXPECT_EQ(text([](xlsTextBuffer* b) { appendSelectionSizeText(2, 1, 2, 1, 4, 2, true, b); }), "3Rx2C");
  EXPECT_EQ(text([](xlsTextBuffer* b) { appendSelectionSizeText(2, 1, 2, 1, 2, 1, true, b); }), "B3");
  xlsTextBuffer b;
  b.appendString(cellRefText(9, 3));
  EXPECT_EQ(SheetUtf8(b), "D10");
}
