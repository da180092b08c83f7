// The class library under the sheet model: the object root, collections and
// pools, the text buffer, ranges, typed values and date serials.
#include <gtest/gtest.h>

#include <cmath>

#include "SheetTestHelpers.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/base/xlsCollection.h"
#include "sheet/values/xlsDateTime.h"
#include "sheet/values/xlsNumFormatParser.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/values/xlsValue.h"

namespace {

// An element that counts its deletions and compares by its value.
int gDeleted = 0;
class Item : public xlsCellValue {
 public:
  explicit Item(int v = 0) : value(v) {}
  // Counts Items on the stack as well as those a list deletes, so a test that reads gDeleted
  // resets it first and keeps local Items out of the counted stretch.
  ~Item() override { ++gDeleted; }
  xlsObj* clone(void*) const override { return new Item(value); }
  void copyFrom(const xlsObj* s, void*) override { value = static_cast<const Item*>(s)->value; }
  // Answers 0 or 1 and never a negative number, so it supports equality but gives no sort order.
  int32_t compareTo(const xlsObj* o) const override { return static_cast<const Item*>(o)->value == value ? 0 : 1; }
  int32_t compareTo(const xlsObj* o, int32_t) const override { return compareTo(o); }
  // Value 0 doubles as the empty state, which lets the prune test tell an empty element from a
  // null entry.
  bool isEmpty() const override { return value == 0; }
  int value;
};

// A class that overrides no comparison must not recurse without end.
class Plain : public xlsObj {};

TEST(ObjectRoot, KindNameCloneAndCompare) {
  Plain p;
  EXPECT_TRUE(p.isKindOf(47));
  EXPECT_FALSE(p.isKindOf(37));
  EXPECT_STREQ(p.getClassName(), "xlsObj");
  // The inherited clone yields null. A list copy therefore gets a null entry for such an element,
  // as the next test checks.
  EXPECT_EQ(p.clone(nullptr), nullptr);
  // Identity earns no shortcut: even the object compared with itself counts as different while no
  // comparison is overridden.
  EXPECT_FALSE(p.equals(&p));  // never compared: answers "different", no endless recursion
  Item a(1), b(1), c(2);
  EXPECT_TRUE(a.equals(&b));
  EXPECT_FALSE(a.equals(&c));
  xlsCollection list;
  EXPECT_TRUE(list.isKindOf(47));
}

// equals is true exactly when compareTo answers 0, whatever the sign of
// any other answer; an element that cannot be cloned leaves a null in a copy.
class Ranked : public xlsObj {
 public:
  explicit Ranked(int32_t answer) : answer_(answer) {}
  using xlsObj::compareTo;
  // Overriding this form hides the one-argument overload, hence the using declaration above. The
  // inherited one-argument form forwards here, so answer_ comes back through both.
  int32_t compareTo(const xlsObj*, int32_t) const override { return answer_; }
  int32_t answer_;
};

TEST(ObjectRoot, EqualsOnlyOnZeroAndUncloneableElementsCopyAsNull) {
  const struct {
    int32_t answer;
    bool equal;
  } cases[] = {{0, true}, {1, false}, {-1, false}, {INT32_MIN, false}, {7, false}};
  // INT32_MIN is the one int32_t whose negation does not fit, so that row would expose code that
  // flips the sign or takes the magnitude before testing for 0.
  for (const auto& c : cases) {
    Ranked r(c.answer);
    EXPECT_EQ(r.equals(&r), c.equal) << c.answer;
    EXPECT_EQ(r.equals(&r, 3), c.equal) << c.answer;
    EXPECT_EQ(r.compareTo(&r), c.answer) << "the one-argument form asks the mode-0 form";
  }
  xlsOwningList source;
  source.add(new Item(4));
  // Plain cannot be cloned, but its slot must survive in the copy. The count stays 2, so the
  // indexes of source and copy still line up.
  source.add(new Plain());
  xlsOwningList copy;
  copy.copyFrom(&source, nullptr);
  ASSERT_EQ(copy.getCount(), 2);
  ASSERT_NE(copy.getAt(0), nullptr);
  EXPECT_EQ(copy.getAt(1), nullptr);
}

// A comparison that overrides one form may compare its parts through the
// other form of theirs while its own default form is running: the parts
// still answer for themselves.
class OneForm : public xlsObj {
 public:
  explicit OneForm(int32_t v) : value(v) {}
  int32_t compareTo(const xlsObj* o) const override { return static_cast<const OneForm*>(o)->value == value ? 0 : 1; }
  using xlsObj::compareTo;
  int32_t value;
};
class Pair : public xlsObj {
 public:
  Pair(int32_t a, int32_t b) : first(a), second(b) {}
  using xlsObj::compareTo;
  // Both parts must agree for a 0. For {1, 2} against {1, 3} the first parts answer 0, the second
  // parts answer 1, and the pairs are unequal.
  int32_t compareTo(const xlsObj* o) const override {
    const auto* p = static_cast<const Pair*>(o);
    // The parts asked through their mode form, which asks their own.
    if (first.compareTo(&p->first, 2) != 0) return 1;
    return second.compareTo(&p->second, 2);
  }
  OneForm first, second;
};

TEST(ObjectRoot, NestedComparisonsThroughTheDefaultFormsAnswerForEachObject) {
  const struct {
    int32_t a1, b1, a2, b2;
    bool equal;
  } cases[] = {{1, 2, 1, 2, true}, {1, 2, 1, 3, false}, {5, 2, 1, 2, false}, {0, 0, 0, 0, true}};
  for (const auto& c : cases) {
    const Pair x(c.a1, c.b1), y(c.a2, c.b2);
    EXPECT_EQ(x.equals(&y), c.equal) << c.a1 << c.b1 << c.a2 << c.b2;
    // The mode form of Pair is inherited and leads to its one-argument override, which calls the
    // inherited mode form of each OneForm. A recursion guard shared between objects would make the
    // parts answer "different" and break the first row.
    EXPECT_EQ(x.equals(&y, 4), c.equal) << "through the mode form " << c.a1 << c.b1 << c.a2 << c.b2;
  }
  // A class that overrides neither form still answers "different", also inside another comparison.
  Plain p, q;
  EXPECT_FALSE(p.equals(&q, 1));
}

TEST(Collection, GrowthSteps) {
  xlsCollection list;
  list.add(nullptr);
  EXPECT_EQ(list.capacity(), 4);
  // Four more entries make five, one over the 4 slots, so the capacity moves on to 8.
  for (int i = 0; i < 4; ++i) list.add(nullptr);
  EXPECT_EQ(list.capacity(), 8);
  // The growth step depends on the size: an add after a count of 600 ends at 700, a step of 100,
  // and one after 7000 ends at 8024, a step of 1024.
  list.setCount(600, true);
  list.add(nullptr);
  EXPECT_EQ(list.capacity(), 700);
  list.setCount(7000, true);
  list.add(nullptr);
  EXPECT_EQ(list.capacity(), 8024);
}

TEST(Collection, SetCountKeepsOrDeletes) {
  gDeleted = 0;
  {
    xlsOwningList list;
    for (int i = 1; i <= 10; ++i) list.add(new Item(i));
    // Without the second argument only the count drops. Items 4 to 10 stay in their slots, so
    // raising the count to 10 brings them back and index 9 still holds 10.
    list.setCount(3);
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.capacity(), 12);  // 4, 8, then 12
    list.setCount(10);
    EXPECT_EQ(static_cast<Item*>(list.getAt(9))->value, 10);
    // With true the entries beyond the new count are deleted, 10 - 3 = 7 of them, and the capacity
    // is cut to the count. They cannot be brought back after this.
    list.setCount(3, true);
    EXPECT_EQ(gDeleted, 7);
    EXPECT_EQ(list.capacity(), 3);
    // The arguments are start index and number of entries. This deletes the Item of value 2, so
    // value 3 moves down to index 1.
    list.removeRange(1, 1);
    EXPECT_EQ(gDeleted, 8);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(static_cast<Item*>(list.getAt(1))->value, 3);
  }
  // The list's destructor deletes the two Items still held, which brings the total to the ten that
  // were created.
  EXPECT_EQ(gDeleted, 10);
}

TEST(Collection, RemoveRangeTrimPruneAndUsedIndexes) {
  xlsOwningList list;
  for (int i = 1; i <= 10; ++i) list.add(new Item(i));
  // Takes out indexes 2, 3 and 4, that is the values 3, 4 and 5. Value 6 closes up to index 2 and
  // the capacity shrinks to the seven entries left.
  list.removeRange(2, 3);
  EXPECT_EQ(list.getCount(), 7);
  EXPECT_EQ(list.capacity(), 7);
  EXPECT_EQ(static_cast<Item*>(list.getAt(2))->value, 6);

  xlsOwningList holes;
  holes.add(new Item(1));
  holes.add(nullptr);
  holes.add(new Item(0));  // empty: pruned
  holes.add(nullptr);
  holes.add(nullptr);
  // Only the nulls at the end go, from five entries to three. The null at index 1 stays because a
  // later entry is present, and Item(0) counts as present here.
  holes.trim();
  EXPECT_EQ(holes.getCount(), 3);
  // Prune also works in the middle: it removes the null and the empty Item(0), and leaves Item(1)
  // alone.
  holes.prune();
  EXPECT_EQ(holes.getCount(), 1);

  xlsCollection nulls;
  nulls.setCount(3);
  // With no used entry the two searches fail differently: the first gives the last index, 2, and
  // the second gives -1. A caller of firstUsedIndex must still check the entry it is pointed to.
  EXPECT_EQ(nulls.firstUsedIndex(), 2);
  EXPECT_EQ(nulls.lastUsedIndex(), -1);
  // An index outside the count answers null, so a null from getAt can mean either a hole or a
  // position out of range.
  EXPECT_EQ(nulls.getAt(-1), nullptr);
  EXPECT_EQ(nulls.getAt(3), nullptr);
  EXPECT_EQ(nulls.removeLast(), nullptr);
  nulls.trim();
  EXPECT_EQ(nulls.getCount(), 0);
  EXPECT_EQ(nulls.capacity(), 0);
}

// moveRange past the end used to read entries beyond the count.
TEST(Collection, MoveRangeIsCutAtTheCount) {
  xlsOwningList list;
  for (int i = 1; i <= 5; ++i) list.add(new Item(i));
  // The arguments are destination, source and number. The moved entries are slotted in and the
  // others shift, so nothing is overwritten or deleted: 1 2 3 4 5 becomes 4 5 1 2 3.
  list.moveRange(0, 3, 10);  // only entries 3 and 4 exist
  std::vector<int> order;
  for (int i = 0; i < list.getCount(); ++i) order.push_back(static_cast<Item*>(list.getAt(i))->value);
  EXPECT_EQ(order, (std::vector<int>{4, 5, 1, 2, 3}));
  // Of the five entries only indexes 3 and 4 lie at or behind the destination, so the 9 is cut to
  // 2. Values 4 and 5 go back to the end.
  list.moveRange(3, 0, 9);  // room behind the destination: two entries
  order.clear();
  for (int i = 0; i < list.getCount(); ++i) order.push_back(static_cast<Item*>(list.getAt(i))->value);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
  list.moveRange(0, 7, 2);  // source beyond the count: nothing moves
  EXPECT_EQ(static_cast<Item*>(list.getAt(0))->value, 1);
}

TEST(Collection, MoveBlockAndInsertSpace) {
  xlsOwningList list;
  for (int i = 1; i <= 4; ++i) list.add(new Item(i));
  // Opens two null entries at index 1, giving 1, null, null, 2, 3, 4.
  list.insertSpace(1, 2);
  EXPECT_EQ(list.getCount(), 6);
  EXPECT_EQ(list.getAt(1), nullptr);
  EXPECT_EQ(list.getAt(2), nullptr);
  EXPECT_EQ(static_cast<Item*>(list.getAt(3))->value, 2);
  gDeleted = 0;
  // Unlike moveRange this overwrites its destination. Values 2, 3 and 4 land on indexes 0 to 2,
  // the Item of value 1 there is deleted, and the vacated slots read as null.
  list.moveBlock(0, 3, 3);  // down over element 1
  EXPECT_EQ(gDeleted, 1);
  EXPECT_EQ(static_cast<Item*>(list.getAt(0))->value, 2);
  EXPECT_EQ(list.getAt(3), nullptr);
}

// removeElement of an object that is not held used to remove at -1.
TEST(Collection, RemoveElementOfAnAbsentObjectChangesNothing) {
  xlsOwningList list;
  list.add(new Item(1));
  list.add(new Item(2));
  // It lives on the stack and equals no held Item, so neither identity nor value can find it, and
  // the owning list must never get to delete it.
  Item stranger(3);
  list.removeElement(&stranger);
  EXPECT_EQ(list.getCount(), 2);
  EXPECT_EQ(static_cast<Item*>(list.getAt(0))->value, 1);
}

TEST(Collection, CopyFromClonesOrCopiesInPlace) {
  xlsOwningList source;
  source.add(new Item(5));
  source.add(nullptr);
  source.add(new Item(7));
  xlsOwningList target;
  Item* kept = new Item(1);
  target.add(kept);
  // Only slot 0 holds an object that can be reused, so pointers to it stay valid. The null is
  // carried over as null, and index 2 gets a new Item.
  target.copyFrom(&source, nullptr);
  ASSERT_EQ(target.getCount(), 3);
  EXPECT_EQ(target.getAt(0), kept);  // same class: copied in place
  EXPECT_EQ(kept->value, 5);
  EXPECT_EQ(target.getAt(1), nullptr);
  EXPECT_EQ(static_cast<Item*>(target.getAt(2))->value, 7);
  // The clone must be an owning list with Items of its own: both lists delete what they hold, and
  // shared Items would be deleted twice.
  xlsObj* clone = source.clone(nullptr);
  EXPECT_NE(dynamic_cast<xlsOwningList*>(clone), nullptr);
  delete clone;
}

TEST(Collection, PoolOperations) {
  xlsOwningList pool;
  Item a(4);
  // The argument is a local object while the pool deletes its entries, so the pool has to keep a
  // clone and not the address of a.
  EXPECT_EQ(pool.intern(&a, 0), 0);
  Item b(4);
  EXPECT_EQ(pool.intern(&b, 0), 0);
  // Besides returning the index, intern records it in the object passed in, even when an equal
  // entry was already there.
  EXPECT_EQ(b.getPosition(), 0);
  EXPECT_EQ(pool.getCount(), 1);
  Item* c = new Item(9);
  // internInto takes over the object: a new value is stored as it is, a duplicate is destroyed.
  // The pointer dup must not be used after its call.
  EXPECT_EQ(pool.internInto(c, true), 1);
  Item* dup = new Item(9);
  EXPECT_EQ(pool.internInto(dup, true), 1);  // the duplicate is deleted
  EXPECT_EQ(pool.findEqual(&a), 0);
  Item none(77);
  // Not found is reported as the count, not as -1, so callers compare the result with getCount().
  EXPECT_EQ(pool.findEqual(&none), pool.getCount());
  pool.add(new Item(11));
  pool.placeFirst(1);
  EXPECT_TRUE(static_cast<Item*>(pool.getAt(1))->isDetached());
  // Gives the last entry a position, so it no longer counts as detached. Entry 1 stays detached
  // and is the one compactFrom drops.
  static_cast<Item*>(pool.getAt(2))->setPosition(0);  // mark as used
  EXPECT_TRUE(pool.hasDetached(1));
  // The pointer has to be fetched before compacting, since the pool no longer refers to the object
  // afterwards.
  xlsObj* detached = pool.getAt(1);
  pool.compactFrom(1);
  EXPECT_EQ(pool.getCount(), 2);
  EXPECT_EQ(static_cast<Item*>(pool.getAt(1))->value, 11);
  delete detached;  // compactFrom drops, never deletes
}

TEST(TextBuffer, GrowthAndEditing) {
  xlsTextBuffer b;
  EXPECT_EQ(b.capacity(), 25);
  std::vector<uint16_t> units(26, 'x');
  // A bulk append past the 25 units grows to exactly what is needed, 26. The single unit appended
  // next finds the buffer full and jumps to 64.
  b.appendUnits(units.data(), 0, 26);
  EXPECT_EQ(b.capacity(), 26);
  b.appendUnit('y');
  EXPECT_EQ(b.capacity(), 64);

  struct Case {
    const char* input;
    void (*op)(xlsTextBuffer*);
    const char* expected;
  };
  const Case cases[] = {
      {"  a   b  ", [](xlsTextBuffer* t) { t->trimSpaces(); }, "a b"},
      {"   ", [](xlsTextBuffer* t) { t->trimSpaces(); }, ""},
      {"a\tb", [](xlsTextBuffer* t) { t->removeNonPrintable(); }, "ab"},
      {"hello wORLD", [](xlsTextBuffer* t) { t->properCase(); }, "Hello World"},
      // A Latin-1 letter neither changes case nor ends the word; an apostrophe does end it.
      {"r\xC3\xA9sum\xC3\xA9 o'neil \xC3\xA9T\xC3\xA9", [](xlsTextBuffer* t) { t->properCase(); },
       "R\xC3\xA9sum\xC3\xA9 O'Neil \xC3\xA9T\xC3\xA9"},
      {"abcdef", [](xlsTextBuffer* t) { t->keepRight(2); }, "ef"},
      {"abcdef", [](xlsTextBuffer* t) { t->mid(1, 3); }, "bcd"},
      {"abcdef", [](xlsTextBuffer* t) { t->deleteRange(4, 10); }, "abcd"},
      {"abc", [](xlsTextBuffer* t) { t->reverse(0, 3); }, "cba"},
      {"Mixed", [](xlsTextBuffer* t) { t->toUpper(); }, "MIXED"},
  };
  // Positions count from 0 and lengths are cut at the end: mid(1, 3) of "abcdef" is "bcd", and
  // deleteRange(4, 10) removes just the two units that exist. trimSpaces also shrinks inner runs
  // to one space.
  for (const Case& c : cases) {
    xlsTextBuffer t;
    SheetSetText(&t, c.input);
    c.op(&t);
    EXPECT_EQ(SheetUtf8(t), c.expected) << c.input;
  }
  xlsTextBuffer kept;
  SheetSetText(&kept, "a\xC5\x81");
  kept.removeNonPrintable();
  // The length counts UTF-16 units, not UTF-8 bytes: the three input bytes make two units.
  EXPECT_EQ(kept.getLength(), 2);  // U+0141 stays
}

TEST(TextBuffer, NumberOutput) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {12345678901.0, "12345678901"},
      {-2147483647.0, "-2147483647"},
      {2147483648.0 * 1e9, "2147483648000000000"},  // the old limit of the digit split
      {4.5e20, "450000000000000000000"},
      {1e30, "1000000000000000019884624838656"},
      {-9.5e18, "-9500000000000000000"},
  };
  // The digits are those of the stored double, not of the literal. The double nearest to 1e30 is
  // 1000000000000000019884624838656, so that is the text expected.
  for (const Case& c : cases) {
    xlsTextBuffer t;
    t.appendWholeNumber(c.value);
    EXPECT_EQ(SheetUtf8(t), c.text) << c.value;
  }
  xlsTextBuffer t;
  // The largest finite double has 309 digits before the decimal point, so the output must not rely
  // on an integer type or a short fixed buffer.
  t.appendWholeNumber(1.7976931348623157e308);
  EXPECT_EQ(t.getLength(), 309);
  xlsTextBuffer h;
  h.appendHex(255);
  h.appendUnit(' ');
  // Zero must still produce one digit; a loop that divides until nothing is left would write none.
  h.appendHex(0);
  h.appendUnit(' ');
  h.appendInt(-2147483647);
  EXPECT_EQ(SheetUtf8(h), "FF 0 -2147483647");
}

TEST(TextBuffer, QuotingSearchAndFields) {
  xlsTextBuffer q;
  // Doubles the apostrophe inside the name but does not add the enclosing quotes.
  q.appendQuoted(SheetKr("it's"));
  EXPECT_EQ(SheetUtf8(q), "it''s");
  EXPECT_TRUE(xlsTextBuffer::needsQuoting(SheetKr("Sheet 1")));
  EXPECT_FALSE(xlsTextBuffer::needsQuoting(SheetKr("Data_2")));

  struct Find {
    const char* pattern;
    const char* text;
    bool caseless;
    // Start of the match in units of the text, or -1 for none. In "xa*" the pattern "a~*" starts
    // at 1, because the tilde makes the asterisk literal.
    int32_t index;
    int16_t length;
  };
  const Find finds[] = {
      {"b?d", "abcd", false, 1, 3}, {"a~*", "xa*", false, 1, 2}, {"x*z", "xyyz", false, 0, 4},
      {"AB", "cab", true, 1, 2},    {"zz", "abc", false, -1, 0},
      // A Vietnamese vowel with its tone mark is one unit whichever way it
      // is written: "\xE1\xBA\xBF" (e with circumflex and acute) and
      // "\xC3\xAA" followed by U+0301 find each other, lengths in the text's units.
      {"\xE1\xBA\xBF", "ti\xC3\xAA\xCC\x81ng", false, 2, 2},
      {"i\xC3\xAA\xCC\x81n", "ti\xE1\xBA\xBFng", false, 1, 3},
      {"t?ng", "ti\xC3\xAA\xCC\x81ng", false, -1, 0},  // "?" takes one composed unit
      {"ti?ng", "ti\xC3\xAA\xCC\x81ng", false, 0, 6},
  };
  for (const Find& f : finds) {
    xlsTextBuffer p, t;
    SheetSetText(&p, f.pattern);
    SheetSetText(&t, f.text);
    int16_t len = 0;
    EXPECT_EQ(xlsTextBuffer::find(&t, 0, &p, 0, f.caseless, &len), f.index) << f.pattern;
    // The length is compared only for a hit; the 0 in the rows without a match is a filler.
    if (f.index >= 0) {
      EXPECT_EQ(len, f.length) << f.pattern;
    }
  }
  xlsTextBuffer broken, text;
  // A tilde with nothing after it escapes nothing. Such a pattern finds no match, not even in the
  // identical text.
  SheetSetText(&broken, "a~");
  SheetSetText(&text, "a~");
  int16_t len = 0;
  EXPECT_EQ(xlsTextBuffer::find(&text, 0, &broken, 0, false, &len), -1);

  xlsTextFields fields(';');
  fields.setText(SheetKr("a;;b"));
  // Two separators side by side enclose an empty field, which counts: "a", empty, "b".
  EXPECT_EQ(fields.fieldCount(), 3);
  EXPECT_TRUE(fields.field(1).isNull() || fields.field(1).length() == 0);
  xlsTextBuffer b;
  SheetSetText(&b, "B");
  // The last argument asks for exact case, the opposite sense of the caseless flag of find: "B"
  // equals "b" with false and differs with true.
  EXPECT_TRUE(fields.fieldEquals(&b, 2, false));
  EXPECT_FALSE(fields.fieldEquals(&b, 2, true));
  EXPECT_EQ(fields.fieldStart(5), -1);

  xlsNumFormatParser pattern, subject;
  pattern.setAscii("a*c");
  subject.setAscii("ABBBC");
  EXPECT_TRUE(xlsTextBuffer::matchWildcard(&pattern, &subject));
  pattern.setAscii("?b");
  subject.setAscii("b");
  // The question mark needs exactly one unit, so "?b" cannot match a lone "b".
  EXPECT_FALSE(xlsTextBuffer::matchWildcard(&pattern, &subject));
}

TEST(Scanner, ReadsAndRestores) {
  xlsNumFormatParser r;
  r.setAscii("MM:ss");
  EXPECT_TRUE(r.matchKeyword("mm"));
  EXPECT_EQ(r.peek(), ':');
  r.setAscii("Reds");
  // matchWord also needs the word to end: the "s" after "Red" spoils the match, while the bracket
  // in "Red]" does not. A failed match leaves the position at 0.
  EXPECT_FALSE(r.matchWord("Red"));
  EXPECT_EQ(r.position(), 0);
  r.setAscii("Red]");
  EXPECT_TRUE(r.matchWord("Red"));
  r.setAscii("-12a");
  EXPECT_TRUE(r.readInt());
  EXPECT_EQ(r.lastInt(), -12);
  EXPECT_EQ(r.peek(), 'a');
  r.setAscii("-a");
  // The sign is read before the missing digit is noticed, so the reader must step back over it for
  // the caller to try something else.
  EXPECT_FALSE(r.readInt());
  EXPECT_EQ(r.position(), 0);
  r.setAscii("99999");
  // 99999 is over the int16 limit of 32767. The digits parse, yet the read fails and the position
  // is restored.
  EXPECT_FALSE(r.readInt16());
  EXPECT_EQ(r.position(), 0);
  r.setAscii("x");
  // A skip past the end stops at the end. From there next answers 0, and findChar searches forward
  // only, so it misses the "x" already passed.
  r.skip(10);
  EXPECT_EQ(r.position(), 1);
  EXPECT_EQ(r.next(), 0);
  EXPECT_EQ(r.findChar('x'), -1);
  r.setAscii(" -1.5e3z");
  // Skips the leading space, takes the decimal separator from the caller, and stops at "z": -1.5
  // times 1000 is -1500.
  EXPECT_TRUE(r.readNumber('.'));
  EXPECT_DOUBLE_EQ(r.lastNumber(), -1500);
}

TEST(Range, TestsAndAlgebra) {
  // The grid size is global state shared by the range methods, so the test sets it before relying
  // on 65536 rows and 256 columns.
  xlsSetLargeGrid(false);
  xlsRange whole(0, 0, 65535, 3);
  EXPECT_TRUE(whole.coversWholeColumns());
  // The arguments are rows, then columns. A range of whole columns has no room to move down, so
  // the 5 is ignored and only the columns shift, from 0 to 2.
  whole.offset(5, 2);
  EXPECT_EQ(whole.row1, 0);
  EXPECT_EQ(whole.col1, 2);
  xlsRange clamp;
  clamp.col1 = -3, clamp.col2 = 300, clamp.row1 = -1, clamp.row2 = 70000;
  clamp.clampToGrid();
  EXPECT_TRUE(clamp.equals(xlsRange(0, 0, 65535, 255)));
  EXPECT_TRUE(xlsRange(0, 0, 65536, 0).isInvalid());
  xlsSetLargeGrid(true);
  EXPECT_FALSE(xlsRange(0, 0, 65536, 0).isInvalid());
  // The same coordinates stop being whole columns in the large grid, where row 65535 is no longer
  // the last one.
  EXPECT_FALSE(xlsRange(0, 0, 65535, 3).coversWholeColumns());
  // Back to the small grid, so the switch does not leak into later tests.
  xlsSetLargeGrid(false);
  xlsRange n;
  n.col1 = 5, n.col2 = 2, n.row1 = 9, n.row2 = 1;
  n.normalise();
  EXPECT_TRUE(n.equals(xlsRange(1, 2, 9, 5)));
  EXPECT_TRUE(xlsRange().isEmpty());
  EXPECT_TRUE(xlsRange().equals(xlsRange(0, 0)));

  xlsRange pieces[4];
  xlsRange a1d4(0, 0, 3, 3), b2c3(1, 1, 2, 2);
  // Four pieces are the most a subtraction can leave, hence the array size. They come as the
  // full-width strip above, left, right, and the full-width strip below: 4 + 2 + 2 + 4 = 12 cells,
  // which is 16 - 4.
  ASSERT_EQ(a1d4.subtract(b2c3, pieces), 4);
  EXPECT_TRUE(pieces[0].equals(xlsRange(0, 0, 0, 3)));
  EXPECT_TRUE(pieces[1].equals(xlsRange(1, 0, 2, 0)));
  EXPECT_TRUE(pieces[2].equals(xlsRange(1, 3, 2, 3)));
  EXPECT_TRUE(pieces[3].equals(xlsRange(3, 0, 3, 3)));
  EXPECT_EQ(b2c3.subtract(a1d4, pieces), 0);
  EXPECT_EQ(xlsRange(10, 10, 11, 11).subtract(a1d4, pieces), 1);
  xlsOwningList owned;
  // The 2 by 2 tile is repeated row by row over 4 rows and 5 columns, 2 times 3 tiles. The last
  // tile of a row is not cut: it reaches column 5 although the range ends at 4.
  xlsCollection* tiles = xlsRange(0, 0, 3, 4).tile(xlsRange(0, 0, 1, 1));
  ASSERT_EQ(tiles->getCount(), 6);
  EXPECT_TRUE(static_cast<xlsRange*>(tiles->getAt(2))->equals(xlsRange(0, 4, 1, 5)));
  EXPECT_TRUE(static_cast<xlsRange*>(tiles->getAt(5))->equals(xlsRange(2, 4, 3, 5)));
  // The returned collection is a plain one that does not own its entries, so the caller deletes
  // the tiles first and then the collection.
  for (int i = 0; i < tiles->getCount(); ++i) delete tiles->getAt(i);
  delete tiles;
}

TEST(Value, SettersAndConversions) {
  xlsValue v;
  v.setString(SheetKr("x"));
  // Storing a number must drop the earlier text, otherwise getText would still return "x".
  v.setInt(5);
  EXPECT_EQ(v.getText(), nullptr);
  EXPECT_EQ(v.getType(), 1);
  EXPECT_EQ(v.getNumber(), 5.0);
  const struct {
    const char* text;
    bool truth;
  } bools[] = {{"true", true}, {"TRUE", true}, {"yes", false}};
  for (const auto& b : bools) {
    v.setString(SheetKr(b.text));
    EXPECT_EQ(v.toBool(), b.truth) << b.text;
  }
  v.setError(3);
  EXPECT_FALSE(v.toNumber(nullptr));
  EXPECT_TRUE(v.isError());

  const struct {
    const char* text;
    bool ok;
    double number;
    int32_t kind;
  } numbers[] = {
      {"12%", true, 0.12, 5},   {"(5)", true, -5, 0},        {"$1,234.50", true, 1234.5, 22},
      {"1.5e3", true, 1500, 7}, {"2 1/2", true, 2.5, 6},     {"-2 1/2", true, -2.5, 6},
      {"12.5%", true, 0.125, 21}, {"3/4/10", true, 40241, 8}, {"25:30", true, 0.0625, 14},
      {"5:00 PM", true, 17.0 / 24, 9}, {"12:00 AM", true, 0, 9}, {"Janu-10", true, 40179, 12},
      {"2/29/1900", true, 60, 8}, {"abc", false, 0, 0},     {"Ja-10", false, 0, 0},
      {"2/29/1901", false, 0, 0}, {"1 2/0", false, 0, 0},   {"$1e5", false, 0, 0},
      // Date, time with seconds and a marker: the last pattern of kind 16.
      {"3/4/10 5:00:30 PM", true, 40241 + 61230.0 / 86400, 16},
      {"3/4/10 5:00 PM", true, 40241 + 17.0 / 24, 16},
  };
  // Hours wrap at a day: "25:30" is 25.5 hours, leaving 1.5 / 24 = 0.0625. Month names need at
  // least three letters, so "Janu-10" is 1 January 2010 and "Ja-10" fails. In "-2 1/2" the sign
  // covers the fraction too, giving -2.5.
  for (const auto& n : numbers) {
    xlsTextBuffer t;
    SheetSetText(&t, n.text);
    xlsValue out;
    // Starts at -1, which no row expects, so a successful parse that leaves the kind unset shows
    // up.
    int32_t kind = -1;
    bool ok = out.parseText(&t, nullptr, false, &kind);
    EXPECT_EQ(ok, n.ok) << n.text;
    if (ok && n.ok) {
      // The tolerance is far below one second, which is 1 / 86400 or about 1.2e-5 of a day, so a
      // time that is off by a second still fails.
      EXPECT_NEAR(out.getNumber(), n.number, 1e-9) << n.text;
      EXPECT_EQ(kind, n.kind) << n.text;
    }
  }
  xlsValue abc;
  abc.setString(SheetKr("abc"));
  // A failed conversion changes the value itself: the string becomes an error, and getNumber reads
  // 3 from it afterwards.
  EXPECT_FALSE(abc.toNumber(nullptr));
  EXPECT_TRUE(abc.isError());
  EXPECT_EQ(abc.getNumber(), 3.0);
}

TEST(Value, OrderingAndCriteria) {
  xlsValue one, textOne, abc, ABC, empty, big, zzz;
  one.setNumber(1);
  textOne.setString(SheetKr("1"));
  abc.setString(SheetKr("abc"));
  ABC.setString(SheetKr("ABC"));
  big.setNumber(1e300);
  zzz.setString(SheetKr("zzz"));
  // Types rank before contents: a number sorts before a text, even the text "1".
  EXPECT_EQ(one.compareTo(&textOne), -1);
  EXPECT_EQ(abc.compareValues(&ABC, false, true), 0);
  // With both flags set an empty value sorts after numbers and texts alike and ties only with
  // another empty one. Plain compareTo below treats empty as equal to 0 instead.
  EXPECT_EQ(empty.compareValues(&big, true, true), 1);
  EXPECT_EQ(empty.compareValues(&zzz, true, true), 1);
  EXPECT_EQ(empty.compareValues(&empty, true, true), 0);
  xlsValue zero;
  zero.setNumber(0);
  EXPECT_EQ(empty.compareTo(&zero), 0);

  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } criteria[] = {{"a*c", "ABC", true}, {"a*c", "abbbc", true}, {"a*c", "abd", false},
                  {"?b", "ab", true},   {"*", "anything", true}};
  for (const auto& c : criteria) {
    xlsCriteriaValue p;
    p.setString(SheetKr(c.pattern));
    xlsValue t;
    t.setString(SheetKr(c.text));
    // The criteria value must be on the left, since its compareTo reads its own text as the
    // pattern. A result of 0 means a match, and case is ignored.
    EXPECT_EQ(p.compareTo(&t) == 0, c.match) << c.pattern << " " << c.text;
  }
  EXPECT_EQ(xlsValue::errorFromFileCode(0x2A), 7);
  EXPECT_EQ(xlsValue::errorFromFileCode(0x10), 7);
  EXPECT_EQ(xlsValue::errorFromFileCode(0x17), 4);
  // The two mappings are no exact inverses: error 8 is written as 0x2A, which reads back as 7.
  EXPECT_EQ(xlsValue::fileCodeFromError(8), 0x2A);
  EXPECT_EQ(CompareNumbers(1.0, 1.0 + 1e-17), 0);
  EXPECT_EQ(CompareNumbers(1.0, 1.1), -1);
  // Doubles near 4e14 are 0.0625 apart, so the sum is really the next double up. The comparison
  // must treat such neighbours as equal, whereas 1.0 + 1e-17 above already rounds to 1.0.
  EXPECT_EQ(CompareNumbers(4e14, 4e14 + 0.05), 0);
}

TEST(Value, TextOfValuesAndTrailingNumbers) {
  const struct {
    double number;
    const char* text;
  } numbers[] = {{0.1, "0.1"}, {1e20, "100000000000000000000"}, {1e21, "1E+21"}, {1e-19, "0.0000000000000000001"},
                 {1e-20, "1E-20"}, {-1.5, "-1.5"}, {1.0 / 3, "0.333333333333333"}};
  // Numbers are written with up to 15 significant digits. The exponent form starts at 1e21 on the
  // large side and at 1e-20 on the small side; 1e20 and 1e-19 are still written out.
  for (const auto& n : numbers) {
    xlsValue v;
    v.setNumber(n.number);
    xlsTextBuffer out;
    v.convertToText(&out, nullptr);
    EXPECT_EQ(SheetUtf8(out), n.text) << n.number;
  }
  xlsValue e;
  e.setError(2);
  xlsTextBuffer out;
  e.convertToText(&out, nullptr);
  EXPECT_EQ(SheetUtf8(out), "#DIV/0!");
  xlsValue t;
  t.setString(SheetKr("Item 9"));
  EXPECT_TRUE(t.incrementTrailingNumber());
  EXPECT_EQ(SheetUtf8(*t.getText()), "Item 10");
  t.setString(SheetKr("Q3 total"));
  // The number need not end the text: the 3 in "Q3 total" is raised and the rest is kept. The text
  // may also grow, as from 9 to 10.
  EXPECT_TRUE(t.incrementTrailingNumber());
  EXPECT_EQ(SheetUtf8(*t.getText()), "Q4 total");
  t.setString(SheetKr("none"));
  EXPECT_FALSE(t.incrementTrailingNumber());
}

TEST(DateSerial, FixedPoints) {
  // The 1900 system counts a 29 February 1900 that the Gregorian calendar lacks. It takes serial
  // 60, which puts 1 March at 61 and 1 January 1901 at 1 + 366 = 367.
  EXPECT_TRUE(xlsDateTime::isLeapYear(1900));
  EXPECT_TRUE(xlsDateTime::isLeapYear(2000));
  EXPECT_FALSE(xlsDateTime::isLeapYear(2100));
  EXPECT_TRUE(xlsDateTime::isLeapYear(2004));
  const struct {
    int m, d, y;
    bool date1904;
    bool ok;
    double serial;
  } dates[] = {
      {1, 1, 1900, false, true, 1},          {2, 29, 1900, false, true, 60},  {3, 1, 1900, false, true, 61},
      {1, 1, 1901, false, true, 367},        {12, 31, 9999, false, true, 2958465},
      {1, 1, 10000, false, false, 0},        {1, 1, 1904, true, true, 0},     {1, 1, 1905, true, true, 366},
      {14, 1, 2010, false, true, 40575},     {0, 1, 2010, false, true, 40148},
      // 2100 is no leap year in either system.
      {3, 1, 2101, true, true, 72013},       {3, 1, 2101, false, true, 73475},
  };
  // Months outside 1 to 12 roll over: month 14 of 2010 is February 2011 and month 0 is December
  // 2009. The last two rows are one date in both systems, 73475 - 72013 = 1462 days apart.
  for (const auto& d : dates) {
    xlsDateTime r;
    r.date1904 = d.date1904;
    r.setDate(d.m, d.d, d.y);
    EXPECT_EQ(r.dateToSerial(), d.ok) << d.m << "/" << d.d << "/" << d.y;
    if (d.ok) {
      EXPECT_EQ(r.serial, d.serial) << d.m << "/" << d.d << "/" << d.y;
    }
  }
  xlsDateTime r;
  EXPECT_EQ(r.fullYear(5), 1905);
  r.date1904 = true;
  // A short year is added to the base year of the date system, 1904 + 5 here, while 100 is taken
  // as it stands.
  EXPECT_EQ(r.fullYear(5), 1909);
  EXPECT_EQ(r.fullYear(100), 100);
  r.date1904 = false;
  // The second argument asks for the date parts and the third for the time parts. Noon reads 12 on
  // both the 24-hour and the 12-hour clock.
  ASSERT_TRUE(r.serialToDateTime(0.5, false, true, 0));
  EXPECT_EQ(r.hour, 12);
  EXPECT_EQ(r.hour12, 12);
  ASSERT_TRUE(r.serialToDateTime(1, true, false, 0));
  EXPECT_EQ(r.weekday, 1);
  EXPECT_EQ(r.day, 1);
  EXPECT_EQ(r.month, 1);
  ASSERT_TRUE(r.serialToDateTime(60, true, false, 0));
  EXPECT_EQ(r.month, 2);
  EXPECT_EQ(r.day, 29);
  // This is less than a tenth of a millisecond before midnight. Rounding gives 24:00, which must
  // carry on into the day and not show as hour 24.
  ASSERT_TRUE(r.serialToDateTime(0.999999999, true, true, 0));
  EXPECT_EQ(r.day, 1);  // carried into the next day
  EXPECT_EQ(r.hour, 0);
  EXPECT_FALSE(r.serialToDateTime(-1, true, false, 0));
  // Serial 2958465 is 31 December 9999, so the next one is refused.
  EXPECT_FALSE(r.serialToDateTime(2958466, true, false, 0));
  r.hour = 0, r.minute = -1, r.second = 0, r.fraction = 0;
  // Unlike months, a negative minute is not rolled over but refused.
  EXPECT_FALSE(r.timeToSerial(true));
}

// Every 997th serial of the whole range converts to a calendar date and back
// to the same serial, in both date systems.
// The locale's date order turns the numeric dates around, its language the
// named ones.
TEST(DateSerial, PatternsFollowTheLocalesOrder) {
  const struct {
    const char* text;
    // Order 0 reads month, day, year; 1 reads day, month, year; 2 reads year, month, day. So
    // "3/4/10" is 4 March or 3 April 2010, and "13/4/10" fails under 0 because fields are not
    // swapped to make a date fit. "2010-Mar" shows that named months follow the language: 16386
    // works there but not as the order.
    int32_t order, language;
    bool ok;
    int32_t year, month, day, kind;
  } cases[] = {
      {"3/4/10", 0, 0, true, 2010, 3, 4, 8},       {"3/4/10", 1, 0, true, 2010, 4, 3, 8},
      {"10/4/3", 2, 0, true, 2010, 4, 3, 8},       {"13/4/10", 0, 0, false, 0, 0, 0, 0},
      {"13/4/10 1:00", 1, 0, true, 2010, 4, 13, 16}, {"10-4-3 2:15:00 PM", 2, 0, true, 2010, 4, 3, 16},
      {"2010-Mar 4-", 0, 2, true, 2010, 3, 4, 10}, {"2010-Mar 4-", 0, 0, false, 0, 0, 0, 0},
      {"4-Mar 2010-", 0, 1, true, 2010, 3, 4, 10}, {"4-Mar-2010", 0, 0, true, 2010, 3, 4, 10},
      {"2010-Mar", 16386, 0, false, 0, 0, 0, 0},   {"2010-Mar", 0, 16386, true, 2010, 3, 1, 11},
  };
  for (const auto& c : cases) {
    xlsTextBuffer t;
    SheetSetText(&t, c.text);
    xlsNumFormatParser reader;
    reader.init(&t);
    xlsDateTime r;
    int32_t kind = -1;
    const bool ok = r.parseDateTime(&reader, &kind, c.order, c.language);
    EXPECT_EQ(ok, c.ok) << c.text << " order " << c.order << " language " << c.language;
    // A mismatch in the result is already reported, and a failed parse has no date worth
    // comparing.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(r.year, c.year) << c.text;
    EXPECT_EQ(r.month, c.month) << c.text;
    EXPECT_EQ(r.day, c.day) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
  }
}

TEST(DateSerial, RoundTripOverTheWholeRange) {
  for (bool date1904 : {false, true}) {
    int32_t previousDay = -1;
    // The 1904 system starts 1462 days later but ends on the same date, so its last serial is
    // lower by that amount. The quarter day added below must come back as hour 6 and leave the
    // date alone.
    for (int32_t s = 1; s < 2958466 - (date1904 ? 1462 : 0); s += 997) {
      xlsDateTime r;
      r.date1904 = date1904;
      ASSERT_TRUE(r.serialToDateTime(s + 0.25, true, true, 0)) << s;
      EXPECT_EQ(r.hour, 6);
      xlsDateTime back;
      back.date1904 = date1904;
      back.setDate(r.month, r.day, r.year);
      ASSERT_TRUE(back.dateToSerial()) << s;
      EXPECT_EQ(back.serial, s) << s << " " << r.month << "/" << r.day << "/" << r.year;
      EXPECT_GE(r.day, 1);
      EXPECT_LE(r.day, xlsDateTime::daysInMonth(r.month, r.year));
      // Weekdays advance by 997 mod 7 = 3 between samples.
      if (previousDay >= 0) {
        // Weekdays run from 1 to 7, so they are shifted to 0 to 6 for the modulo and back: after 6
        // comes (5 + 3) % 7 + 1 = 2. The first sample of each date system has no predecessor and
        // is skipped.
        EXPECT_EQ(r.weekday, (previousDay - 1 + 3) % 7 + 1);
      }
      previousDay = r.weekday;
    }
  }
}

}  // namespace
