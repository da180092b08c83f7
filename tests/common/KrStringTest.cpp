// The reference-counted UTF-16 string: sharing and copy on write, searching,
// comparison, editing, numbers and the shared null.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "KrTestHeap.h"
#include "KrTextTestSupport.h"
#include "common/text/KrString.h"
#include "platform/KrIcuConverters.h"

namespace {

using krtext::units;

// A string of the UTF-16 literal's units.
KrString S(const char16_t* text) {
  // The length comes from the vector, and the vector dies on return, so the string must hold its
  // own copy of the units by then.
  std::vector<uint16_t> u = units(text);
  KrString s;
  s.setUnicodeCodes(u.data(), static_cast<int32_t>(u.size()));
  return s;
}

// Reads the units one by one through at(), so zeros and units above 0xFF take part in a
// comparison; latin1() would end at the first of either.
std::vector<uint16_t> U(const KrString& s) {
  std::vector<uint16_t> v;
  for (int32_t i = 0; i < s.length(); ++i) v.push_back(s.at(i).ucs);
  return v;
}

// Runs each test on a fresh engine heap, whose TearDown fails the test if a string block is still
// taken.
class KrStringTest : public KrTestHeap {};

TEST_F(KrStringTest, CopiesShareUntilOneOfThemChanges) {
  // A copy only raises the count of the shared block, to 2 here. The append must then give b a
  // block of its own, which leaves a as the sole holder, with its count back at 1 and its text
  // intact.
  KrString a("hello");
  KrString b(a);
  EXPECT_EQ(a.unicode(), b.unicode());
  EXPECT_EQ(a.refCount(), 2);
  b += '!';
  EXPECT_NE(a.unicode(), b.unicode());
  EXPECT_EQ(a, "hello");
  EXPECT_EQ(b, "hello!");
  EXPECT_EQ(a.refCount(), 1);

  // Every kind of change detaches first.
  struct Edit {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer and one loop can
    // run them all.
    void (*apply)(KrString&);
    const char* result;
  } edits[] = {
      {"insert", [](KrString& s) { s.insert(0, KrChar('>')); }, ">hello"},
      {"remove", [](KrString& s) { s.remove(1, 3); }, "ho"},
      {"replace", [](KrString& s) { s.replace(0, 1, KrString("j")); }, "jello"},
      {"setAt", [](KrString& s) { s.setAt(0, KrChar('c')); }, "cello"},
      {"truncate", [](KrString& s) { s.truncate(2); }, "he"},
      {"fill", [](KrString& s) { s.fill(KrChar('z')); }, "zzzzz"},
      {"prepend", [](KrString& s) { s.prepend(KrString("oh ")); }, "oh hello"},
  };
  for (const Edit& e : edits) {
    KrString original("hello");
    // The pair is made anew for each edit, because the edit must meet a block that is still
    // shared. Editing a string that is the sole holder would not show whether it detaches.
    KrString copy(original);
    e.apply(copy);
    EXPECT_EQ(copy, e.result) << e.name;
    EXPECT_EQ(original, "hello") << e.name;
  }
  // Derived strings that change units never touch the source either.
  KrString mixed("MiXed");
  KrString lowered = mixed.lower();
  EXPECT_EQ(lowered, "mixed");
  EXPECT_EQ(mixed, "MiXed");
  // A whole-text mid shares the block.
  EXPECT_EQ(mixed.mid(0).unicode(), mixed.unicode());
}

// Three ways of sizing a block are pinned here: reserve and the constructors take the exact size,
// appending doubles, and setUnicodeCodes rounds up.
TEST_F(KrStringTest, GrowthStepsAndCapacityRules) {
  KrString s;
  s.fill(KrChar('x'), 50);
  ASSERT_TRUE(s.setLength(50));
  KrString t;
  t.reserve(50);
  EXPECT_EQ(t.capacity(), 50);
  // Makes the length equal the capacity of 50, so the next append has no room and must grow the
  // block from 50 to 100.
  t.setLength(50);
  t += KrChar('y');
  EXPECT_EQ(t.capacity(), 100);
  EXPECT_EQ(t.length(), 51);
  // setUnicode: 4 below five units, then powers of two.
  struct Case {
    // A count that is already a power of two is kept, as 4 is; one more unit moves to the next
    // power, so 5 gives 8 and 17 gives 32.
    int32_t n, capacity;
  } cases[] = {{1, 4}, {4, 4}, {5, 8}, {9, 16}, {17, 32}};
  for (const Case& c : cases) {
    std::vector<uint16_t> u(c.n, 'a');
    KrString v;
    v.setUnicodeCodes(u.data(), c.n);
    EXPECT_EQ(v.capacity(), c.capacity) << c.n;
  }
  KrString one(KrChar('q'));
  EXPECT_EQ(one.capacity(), 1);
  EXPECT_EQ(KrString("abc").capacity(), 3);
}

TEST_F(KrStringTest, NullAndEmptyForms) {
  KrString null;
  EXPECT_TRUE(null.isNull());
  EXPECT_TRUE(null.isEmpty());
  EXPECT_EQ(null.refCount(), 0);  // the shared null is not counted
  // An empty literal reports null as well, yet owns a counted block, so isNull() does not tell
  // whether a string uses the shared null.
  KrString empty("");
  EXPECT_TRUE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.refCount(), 1);  // a block of its own
  EXPECT_EQ(empty, null);
  // The cast picks the const char* constructor, which takes a null pointer as an empty string.
  EXPECT_EQ(KrString(static_cast<const char*>(nullptr)), null);
  EXPECT_STREQ(null.latin1(), "");
  EXPECT_TRUE(KrString("abc").mid(1, 0).isEmpty());
  // Starting exactly at the length is allowed and leaves nothing, so the result is null.
  EXPECT_TRUE(KrString("abc").mid(3).isNull());
  // Reserved room makes a string non-null even at length 0: isNull() and isEmpty() differ here,
  // and the equality test further down depends on that.
  KrString reserved(nullptr, 8u);
  EXPECT_EQ(reserved.length(), 0);
  EXPECT_EQ(reserved.capacity(), 8);
  EXPECT_FALSE(reserved.isNull());
  KrString s("abc");
  s.setUnicode(nullptr, 0);
  EXPECT_TRUE(s.isNull());
  // Reserving nothing on a null string must not turn it into the empty but non-null form above.
  s.reserve(0);
  EXPECT_TRUE(s.isNull());
}

TEST_F(KrStringTest, Latin1InAndOut) {
  KrString s("caf\xE9");
  EXPECT_EQ(U(s), (std::vector<uint16_t>{'c', 'a', 'f', 0xE9}));
  EXPECT_STREQ(s.latin1(), "caf\xE9");
  KrString limited("abcdef", 3);
  EXPECT_EQ(limited, "abc");
  // The length argument is only an upper limit: five bytes are offered, but the zero after "ab"
  // ends the text.
  KrString stops(std::string("ab\0cd", 5).c_str(), 5);
  EXPECT_EQ(stops, "ab");
  // A unit above 0xFF ends the cached copy; a change rebuilds it.
  KrString w = S(u"a\u4E00b");
  EXPECT_STREQ(w.latin1(), "a");
  // latin1() has already cached "a" for this string, so setAt must drop that cache; otherwise the
  // next call would still give "a" instead of "axb".
  w.setAt(1, KrChar('x'));
  EXPECT_STREQ(w.latin1(), "axb");
  w = 'z';
  EXPECT_EQ(w, "z");
  w = KrChar(0x4E00);
  EXPECT_EQ(U(w), (std::vector<uint16_t>{0x4E00}));
}

TEST_F(KrStringTest, Latin1WideningVersusCodePage) {
  // Stops the test here if the converter library does not load, since the code page checks below
  // would have nothing to work with.
  ASSERT_EQ(loadUCNVlib(), 1);
  const char kGa[] = "\xB0\xA1";  // U+AC00 in code page 949
  // The plain constructor makes one unit of each byte, so the pair stays two units, while
  // fromCodePage joins it into one character.
  EXPECT_EQ(U(KrString(kGa)), (std::vector<uint16_t>{0xB0, 0xA1}));
  EXPECT_EQ(U(KrString::fromCodePage(949, kGa)), (std::vector<uint16_t>{0xAC00}));
  EXPECT_EQ(U(KrString::fromCodePage(65001, "\xE4\xB8\x80")), (std::vector<uint16_t>{0x4E00}));
  // Byte 0x80 shows the difference for a single byte: code page 1252 maps it to U+20AC, the
  // constructor keeps the value 0x80.
  EXPECT_EQ(U(KrString::fromCodePage(1252, "\x80")), (std::vector<uint16_t>{0x20AC}));
  EXPECT_EQ(U(KrString("\x80")), (std::vector<uint16_t>{0x80}));
  EXPECT_TRUE(KrString::fromCodePage(949, "").isNull());
  EXPECT_TRUE(KrString::fromCodePage(949, nullptr).isNull());
}

TEST_F(KrStringTest, FindUnitsAndStrings) {
  const KrString hello("hello");
  struct Case {
    const char* needle;
    // A negative start counts back from the end: -3 on five units starts at 2 and finds "lo" at 3.
    // If it is still negative after that, as with -9, or lies past the end, as with 6, nothing is
    // found. An empty needle matches at the start itself.
    int32_t from;
    bool cs;
    int32_t at;
  } cases[] = {
      {"lo", -3, true, 3},     {"lo", 4, true, -1}, {"lo", 0, true, 3},  {"LO", 0, true, -1},
      {"LO", 0, false, 3},     {"h", 0, true, 0},   {"o", 4, true, 4},   {"hello", 0, true, 0},
      {"hellos", 0, true, -1}, {"l", 6, true, -1},  {"l", -9, true, -1}, {"", 2, true, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hello.find(c.needle, c.from, c.cs), c.at)
        << c.needle << " from " << c.from << (c.cs ? "" : " (any case)");
  }
  // Windows with the same byte sum as the needle must still be compared.
  KrString sums = S(u"\u0162a ab");  // 0x62 + 'a' == 'a' + 'b'
  // Taken by low bytes, the window at 0 sums to 0x62 + 0x61 = 0xC3, just like "ab". A search that
  // trusted the sum, or compared only low bytes, would answer 0 instead of 3.
  EXPECT_EQ(sums.find(KrString("ab")), 3);
  EXPECT_EQ(hello.find(KrChar('l')), 2);
  EXPECT_EQ(hello.find('l', 3), 3);
  EXPECT_EQ(hello.find(KrChar('L'), 0, false), 2);
  EXPECT_EQ(hello.find(KrChar('o'), -1), 4);
  // A start equal to the length is past the last unit, so a search for a single unit fails.
  EXPECT_EQ(hello.find(KrChar('o'), 5), -1);
  // Case-insensitive search lower-cases only Latin-1 units.
  EXPECT_EQ(S(u"x\u00C0y").find(S(u"\u00E0"), 0, false), 1);
  // U+0410 and U+0430 are a capital and small pair, but lie above 0xFF and therefore never match
  // each other.
  EXPECT_EQ(S(u"x\u0410y").find(S(u"\u0430"), 0, false), -1);
}

// The start is the highest index at which a match may begin, and by default the search covers the
// whole text. On eight units, -3 becomes 5, so "ab" is found at 3 just as with a start of 5. A
// start past the end gives -1 instead of being clipped.
TEST_F(KrStringTest, FindRevAndCount) {
  const KrString s("abcabcab");
  EXPECT_EQ(s.findRev(KrString("ab")), 6);
  EXPECT_EQ(s.findRev(KrString("ab"), 5), 3);
  EXPECT_EQ(s.findRev(KrString("ab"), -3), 3);
  EXPECT_EQ(s.findRev(KrString("AB"), -1, false), 6);
  EXPECT_EQ(s.findRev(KrString("ab"), 9), -1);
  EXPECT_EQ(s.findRev(KrString("zz")), -1);
  EXPECT_EQ(s.findRev(KrChar('c')), 5);
  EXPECT_EQ(s.findRev('c', 4), 2);
  EXPECT_EQ(s.findRev(KrChar('a'), 8), -1);
  EXPECT_EQ(s.count(KrChar('a')), 3);
  EXPECT_EQ(s.count(KrChar('A'), false), 3);
  EXPECT_EQ(s.count("ab"), 3);
  EXPECT_EQ(KrString("aaaa").count("aa"), 3);  // overlapping matches count
  // An empty needle counts as 0 here, although find() does match an empty needle.
  EXPECT_EQ(s.count(KrString()), 0);
  EXPECT_EQ(KrString().count("a"), 0);
}

// A hit counts only if both neighbours are separators or the ends of the text. In "concat cat" the
// match at 3 is refused because 'n' comes before it, so the search goes on to 7; "con" fails on
// the unit after it.
TEST_F(KrStringTest, WholeWordSearches) {
  const KrString text("concat cat");
  EXPECT_EQ(text.findWord(KrString("cat")), 7);
  EXPECT_EQ(text.findRevWord(KrString("cat")), 7);
  EXPECT_EQ(text.findWord(KrString("con")), -1);
  EXPECT_EQ(KrString("cat concat").findRevWord(KrString("cat")), 0);
  EXPECT_EQ(KrString("concat").findRevWord(KrString("con")), -1);
  EXPECT_EQ(KrString("a+CAT!").findWord(KrString("cat"), 0, false), 2);
  // The separator table: punctuation, spaces, NBSP, and U+0D0A (where a CR LF
  // pair was meant); letters, digits and "#"-less units like U+3000 are not.
  struct Case {
    char16_t before;
    bool word;
  } cases[] = {{u' ', true}, {u'\t', true},  {u'\n', true}, {u'(', true},  {u'/', true},
               {0xA0, true}, {0x0D0A, true}, {u'x', false}, {u'7', false}, {0x3000, false},
               {0x0D, true}, {u'"', true},   {u'\'', true}};
  for (const Case& c : cases) {
    // The word ends at the end of the text, which is a valid boundary, so the result hangs on the
    // leading unit alone: a separator gives index 1, anything else no match.
    char16_t buf[] = {c.before, u'c', u'a', u't', 0};
    EXPECT_EQ(S(buf).findWord(KrString("cat")) == 1, c.word) << std::hex << int(c.before);
    EXPECT_EQ(KrIsWordSeparator(KrChar(c.before)), c.word);
  }
}

// The result is the difference of the first units that differ, with a missing unit taken as 0:
// "ab" against "abc" gives 0 - 0x63. Null is the exception and sorts after any text, so code that
// sorts with compare() gets null strings last.
TEST_F(KrStringTest, CompareAndEquality) {
  struct Case {
    KrString a, b;
    int32_t result;
  } cases[] = {
      {KrString(), KrString("a"), 1},          {KrString("a"), KrString(), -1},
      {KrString(), KrString(""), 0},           {KrString("ab"), KrString("abc"), -0x63},
      {KrString("abc"), KrString("ab"), 0x63}, {KrString("abd"), KrString("abc"), 1},
      {KrString("abc"), KrString("abc"), 0},   {KrString("B"), KrString("a"), 'B' - 'a'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KrString::compare(c.a, c.b), c.result) << c.a.latin1() << " vs " << c.b.latin1();
  }
  KrString x("abc");
  KrString y(x);
  EXPECT_EQ(KrString::compare(x, y), 0);
  EXPECT_TRUE(KrString("abc") == "abc");
  EXPECT_TRUE(KrString("abc") != "abd");
  KrString reserved(nullptr, 4u);  // empty but not null
  // Equality looks beyond the length: both strings hold no units, but only one of them is null, so
  // they are unequal.
  EXPECT_FALSE(reserved == KrString());
  EXPECT_TRUE(KrString("hello").startsWith(KrString("he")));
  // A null prefix matches any string, while a null string does not start with real text.
  EXPECT_TRUE(KrString("hello").startsWith(KrString()));
  EXPECT_FALSE(KrString().startsWith(KrString("h")));
  EXPECT_FALSE(KrString("he").startsWith(KrString("hello")));
}

TEST_F(KrStringTest, InsertRemoveReplace) {
  KrString s("abc");
  // Index 5 lies two past the end of "abc", so positions 3 and 4 are padded before the unit goes
  // in.
  s.insert(5, KrChar('x'));
  EXPECT_EQ(s, "abc  x");  // gap filled with spaces
  s.insert(1, KrString("ZZ"));
  EXPECT_EQ(s, "aZZbc  x");
  // A null source and a negative index are both ignored, even though the first comes with a count
  // of 3.
  s.insert(0, nullptr, 3);
  s.insert(-1, KrChar('!'));
  EXPECT_EQ(s, "aZZbc  x");
  s.remove(1, 2);
  EXPECT_EQ(s, "abc  x");
  s.remove(3, 0);
  EXPECT_EQ(s, "abc  x");  // removing nothing keeps the text
  // A count that runs past the end is cut to what is there, and a start past the end removes
  // nothing.
  s.remove(3, 99);
  EXPECT_EQ(s, "abc");
  s.remove(9, 1);
  EXPECT_EQ(s, "abc");
  // A negative count means everything from the index on, so only the 'a' before index 1 stays.
  s.remove(1, -1);
  EXPECT_EQ(s, "a");
  KrString r("hello world");
  r.replace(0, 5, KrString("HELLO"));
  EXPECT_EQ(r, "HELLO world");
  r.replace(6, 5, KrString("all"));
  EXPECT_EQ(r, "HELLO all");
  // Replacing with a null string is a plain removal.
  r.replace(5, 4, KrString());
  EXPECT_EQ(r, "HELLO");
  // Units taken from the string itself survive its own reallocation.
  KrString self("abcdef");
  // The source points into the very block that must grow from 6 to 12 units. The units have to be
  // saved, or the old block kept, until they are copied, or the insert would read freed or shifted
  // memory.
  self.insert(3, self.unicode(), self.length());
  EXPECT_EQ(self, "abcabcdefdef");
  KrString twice("xy");
  twice += twice;
  EXPECT_EQ(twice, "xyxy");
  KrString rep("abcd");
  // Here the source "bcd" lies right behind the unit being removed, so closing the gap before the
  // copy would change what is read.
  rep.replace(0, 1, rep.unicode() + 1, 3);
  EXPECT_EQ(rep, "bcdbcd");
  KrString grow("ab");
  // Growing by index fills the gap with zero units, unlike insert, which pads with spaces.
  EXPECT_TRUE(grow.ensureIndex(4));
  EXPECT_EQ(U(grow), (std::vector<uint16_t>{'a', 'b', 0, 0, 0}));
}

TEST_F(KrStringTest, DerivedStrings) {
  const KrString s("  hello  ");
  EXPECT_EQ(s.trimmed(), "hello");
  EXPECT_TRUE(KrString("  ").trimmed().isEmpty());
  KrString plain("tight");
  // Equal pointers prove that no new block was made.
  EXPECT_EQ(plain.trimmed().unicode(), plain.unicode());    // nothing to trim: shared
  EXPECT_EQ(S(u"\u00A0a\u0085").trimmed(), S(u"a\u0085"));  // NBSP is space, NEL is not
  EXPECT_EQ(KrString("abcdef").mid(2, 3), "cde");
  EXPECT_EQ(KrString("abcdef").mid(4, 99), "ef");
  EXPECT_EQ(KrString("abcdef").left(2), "ab");
  EXPECT_EQ(KrString("abcdef").left(99), "abcdef");
  EXPECT_EQ(KrString("abcdef").right(2), "ef");
  EXPECT_EQ(KrString("abcdef").right(99), "abcdef");
  EXPECT_TRUE(KrString().left(3).isNull());
  EXPECT_EQ(S(u"\u00C0\u0130Ab").lower(), S(u"\u00E0\u0130ab"));
  // upper() is not the reverse of lower(): U+00C0 is lowered to U+00E0, but U+00E0 is not raised
  // again. Of these units only the ASCII letters change.
  EXPECT_EQ(S(u"\u00E0ab\u00FF").upper(), S(u"\u00E0AB\u00FF"));
  KrString copy("abcd");
  KrChar buffer[3];
  // The array has no fourth slot, so writing a terminator here would overrun it.
  copy.copyTo(buffer, 3);  // exactly three units, no terminator
  EXPECT_EQ(buffer[2].ucs, 'c');
  KrChar wide[6] = {};
  // A filler that is not in the text shows which slots copyTo writes: four units, a zero at 4, and
  // slot 5 left alone.
  for (KrChar& c : wide) c = KrChar(0x7777);
  copy.copyTo(wide, 6);
  EXPECT_EQ(wide[4].ucs, 0);
  EXPECT_EQ(wide[5].ucs, 0x7777);
  KrString().copyTo(wide, 6);
  EXPECT_EQ(wide[0].ucs, 0);
}

TEST_F(KrStringTest, ArgPlaceholders) {
  int32_t index = -1, length = -1;
  // The lowest number wins, not the earliest place: %2 stands at 2, yet %1 is chosen, and of its
  // two places, 7 and 12, the first.
  EXPECT_EQ(KrString("a %2 b %1 c %1").findArg(&index, &length), 1);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(KrString("100%").findArg(&index, &length), 0);
  EXPECT_EQ(KrString("%2 then %1").arg(KrString("X")), "%2 then X");
  // With no placeholder the argument is not lost but appended after a space.
  EXPECT_EQ(KrString("no placeholder").arg(KrString("X")), "no placeholder X");
  // A positive width pads on the left, a negative one on the right. The width is a minimum, so
  // "abcdef" is not cut to 3.
  EXPECT_EQ(KrString("[%1]").arg(KrString("ab"), 5), "[   ab]");
  EXPECT_EQ(KrString("[%1]").arg(KrString("ab"), -5), "[ab   ]");
  EXPECT_EQ(KrString("[%1]").arg(KrString("abcdef"), 3), "[abcdef]");
  // Chained calls work because each one fills the lowest number left: after 3 replaces %1, %2 is
  // the lowest and takes 12.
  EXPECT_EQ(KrString("page %1 of %2").arg(3).arg(12), "page 3 of 12");
}

TEST_F(KrStringTest, Numbers) {
  struct Case {
    // INT_MIN is the hard case, since its magnitude 2147483648 does not fit in int32_t and a plain
    // negation would overflow. A base out of range, such as 99, falls back to 10.
    int32_t value, base;
    const char* text;
  } cases[] = {{-255, 16, "-ff"},
               {INT_MIN, 10, "-2147483648"},
               {INT_MIN, 16, "-80000000"},
               {0, 10, "0"},
               {35, 36, "z"},
               {5, 2, "101"},
               {42, 99, "42"}};
  for (const Case& c : cases) {
    EXPECT_EQ(KrString::number(c.value, c.base), c.text) << c.value << " base " << c.base;
  }
  struct DoubleCase {
    double value;
    char format;
    // A negative precision gives the usual six decimals, as -1 does for 2.0.
    int32_t precision;
    const char* text;
  } doubles[] = {
      {1.5, 'f', 2, "1.50"},      {1.5, 'g', 6, "1.5"}, {1234.5, 'e', 1, "1.2e+03"},
      {2.0, 'f', -1, "2.000000"}, {0.1, 'f', 0, "0"},   {1.0, 'n', 2, "1"},  // bad format: g
      {1.0, 's', 2, "1"},
  };
  for (const DoubleCase& c : doubles) {
    EXPECT_EQ(KrString::number(c.value, c.format, c.precision), c.text)
        << c.value << " " << c.format << c.precision;
  }
  // Large values with a large precision no longer overflow the buffer.
  KrString big = KrString::number(1.7976931348623157e308, 'f', 500);
  // The largest double has 309 digits before the point, and the precision of 500 is cut to 99, so
  // the text has 409 units.
  EXPECT_EQ(big.length(), 309 + 1 + 99);
  EXPECT_EQ(big.find('.'), 309);
  // The minus sign adds one more unit, 410 in all, which the buffer must hold besides its
  // terminator.
  EXPECT_EQ(KrString::number(-1e308, 'f', 99).length(), 1 + 309 + 1 + 99);
}

TEST_F(KrStringTest, CharacterClassesAndSpace) {
  struct Case {
    uint16_t unit;
    // The numbers are part of the contract, so a changed table shows up here. Both units above
    // 0xFF in the list give 15, the same class as 'A'.
    int32_t cls;
  } cases[] = {{'0', 4},    {0xB2, 6},  {' ', 7},   {0xA0, 7},  {0x07, 10}, {0x85, 10},
               {'A', 15},   {0xD7, 27}, {0xDE, 15}, {'a', 16},  {0xDF, 16}, {0xAA, 16},
               {'_', 20},   {'-', 21},  {0xAD, 21}, {'(', 22},  {']', 23},  {0xAB, 24},
               {0xBB, 25},  {'!', 26},  {0xBF, 26}, {'+', 27},  {0xF7, 27}, {'$', 28},
               {0xA5, 28},  {'^', 29},  {0xB8, 29}, {0xA9, 30}, {0xB0, 30}, {0x4E00, 15},
               {0x0100, 15}};
  for (const Case& c : cases) EXPECT_EQ(KrCharClass(KrChar(c.unit)), c.cls) << std::hex << c.unit;
  EXPECT_TRUE(KrIsSpace(KrChar(0x0C)));
  EXPECT_TRUE(KrIsSpace(KrChar(0xA0)));
  // U+0085 is no space here although 0x0C and 0xA0 are; trimmed() keeps it for the same reason.
  EXPECT_FALSE(KrIsSpace(KrChar(0x85)));
  EXPECT_FALSE(KrIsSpace(KrChar(0x3000)));
  EXPECT_EQ(KrChar::lower(KrChar(0xC0)).ucs, 0xE0);
  EXPECT_EQ(KrChar::lower(KrChar(0x1EA0)).ucs, 0x1EA0);  // above 0xFF: unchanged
  EXPECT_EQ(KrChar::upper(KrChar('q')).ucs, 'Q');
}

TEST_F(KrStringTest, HeapStringsLiveOnTheEngineHeap) {
  uint32_t before = heap()->inUse;
  KrString* p = new KrString("abc");
  EXPECT_EQ(*p, "abc");
  // The count need not rise: it covers whole arenas, so a small block taken from an arena that
  // already exists leaves it unchanged.
  EXPECT_GE(heap()->inUse, before);
  delete p;
}

// The shared null is static: null strings made before the main pool goes
// (document close) stay usable afterwards.
TEST_F(KrStringTest, NullStringSurvivesMainPoolRelease) {
  KrString before;
  KrString copy(before);
  {
    // The inner scope frees this block while its pool still exists; after the release the
    // destructor would touch memory that is gone.
    KrString temp("temporary text in the main pool");
    EXPECT_FALSE(temp.isNull());
  }
  // TearDown releases the main pool again, so a second release must do no harm.
  KrHeapReleaseMainPool();
  EXPECT_TRUE(before.isNull());
  EXPECT_STREQ(before.latin1(), "");
  EXPECT_EQ(before, copy);
  EXPECT_EQ(before.find("x"), -1);
  KrString after;
  EXPECT_EQ(after.unicode(), before.unicode());
  after = before;
  EXPECT_TRUE(after.isEmpty());
  // Allocating after the release has to set the main pool up again on demand.
  KrString fresh("new document text");
  EXPECT_EQ(fresh.length(), 17);
}

// Uses no fixture, because the point is that null strings can be made, copied, compared and
// destroyed with no current context.
TEST(KrStringNoContext, NullStringsNeedNoHeap) {
  KrEngineContext* previous = KrGetContext();
  KrSetContext(nullptr);
  {
    KrString a;
    KrString b(a);
    a = b;
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(KrString::compare(a, b), 0);
    EXPECT_EQ(a.mid(0).length(), 0);
    // Called while a and b still refer to the shared null; their destructors run after it, at the
    // end of the scope and still without a context.
    KrFreeSharedNullString();
  }
  // Puts the earlier context back so that later tests do not inherit the null one.
  KrSetContext(previous);
}

}  // namespace
