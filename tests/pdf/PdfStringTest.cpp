/*
 * Exercises PdfString editing, formatting and comparison, then PdfHashTable keyed by such strings,
 * on the heap of the KrTestHeap fixture. Expected text is compared through one helper that turns a
 * PdfString into a std::string. The last test lowers the fixture heap's limit to make bucket
 * growth fail, so it must put the old limit back on every way out, the skip included.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/KrTestHeap.h"
#include "common/context/KrHeap.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfHashTable.h"
#include "pdf/base/PdfString.h"

namespace {

using PdfStringTest = KrTestHeap;

// Copies by length rather than up to a terminator, so a zero byte inside the string would still
// count in a comparison.
std::string Str(const PdfString* s) { return std::string(s->getCString(), s->getLength()); }

TEST_F(PdfStringTest, GrowsOntoTheHeapAndBackInline) {
  PdfString s;
  for (int i = 0; i < 30; ++i) s.appendChar('x');
  EXPECT_EQ(s.getLength(), 30);
  EXPECT_NE(heap()->inUse, 0u);
  s.clear();
  EXPECT_EQ(s.getLength(), 0);
  EXPECT_EQ(s.getCString()[0], 0);
  // The insert gives "abcXYdef"; deleting 2 characters from index 1 then removes "bc". The later
  // del(4, 100) runs past the end and is cut to the two characters left.
  s.append("abcdef")->insert(3, "XY")->del(1, 2);
  EXPECT_EQ(Str(&s), "aXYdef");
  s.del(4, 100);
  EXPECT_EQ(Str(&s), "aXYd");
  s.insertChar(0, 'Q')->lowerCase();
  EXPECT_EQ(Str(&s), "qaxyd");
}

TEST_F(PdfStringTest, FormatterConversions) {
  struct Case {
    std::string expected;
    PdfString* got;
  };
  PdfString ab("ab");
  // Arguments have to be first used in order: "x{1:d}{0:d}" skips ahead to argument 1, so output
  // stops after "x". A negative width flips the alignment, which is left for s and right for t and
  // d.
  Case cases[] = {
      {"255 ff ab", PdfString::format("{0:d} {0:x} {1:s}", 255, "ab")},
      {"", PdfString::format("{1:d}", 1, 2)},
      {"x", PdfString::format("x{1:d}{0:d}", 1, 2)},
      {"-0042", PdfString::format("{0:05d}", -42)},
      {"   42", PdfString::format("{0:5d}", 42)},
      {"42   ", PdfString::format("{0:-5d}", 42)},
      {"ab   ", PdfString::format("{0:5s}", "ab")},
      {"   ab", PdfString::format("{0:-5t}", &ab)},
      {"3.14", PdfString::format("{0:.2f}", 3.14159)},
      {"1.3", PdfString::format("{0:.1f}", 1.25)},
      {"2.5", PdfString::format("{0:.3g}", 2.5)},
      {"2", PdfString::format("{0:.2g}", 2.0)},
      {"100.", PdfString::format("{0:f}", 100.0)},
      {"100", PdfString::format("{0:g}", 100.0)},
      {"-0.", PdfString::format("{0:f}", -0.4)},
      {"   |", PdfString::format("{0:w}|", 3)},
      {"{}", PdfString::format("{{}}")},
      {"-101 4294967295", PdfString::format("{0:b} {1:ud}", -5, 0xFFFFFFFFu)},
      {"a", PdfString::format("a{0:zz}b", 1)},
  };
  for (Case& c : cases) {
    ASSERT_NE(c.got, nullptr);
    EXPECT_EQ(Str(c.got), c.expected);
    delete c.got;
  }
  PdfString* n = PdfString::fromInt(-17);
  EXPECT_EQ(Str(n), "-17");
  delete n;
}

TEST_F(PdfStringTest, ComparisonsAndNameEscapes) {
  PdfString a("abc"), b("abd"), c("ab");
  EXPECT_LT(a.cmpString(&b), 0);
  EXPECT_GT(a.cmpString(&c), 0);
  EXPECT_EQ(a.cmp("abc"), 0);
  EXPECT_EQ(a.cmp("ab"), 1);
  EXPECT_EQ(a.cmp("abcd"), -1);
  EXPECT_EQ(a.cmp(nullptr), -1);
  PdfString name("1A B#");
  // The leading digit gets an "f" in front, while the space (0x20) and "#" (0x23) become hex
  // escapes.
  PdfString* esc = name.escapeName(true);
  EXPECT_EQ(Str(esc), "f1A#20B#23");
  delete esc;
  PdfString bom("\xFE\xFF", 2);
  EXPECT_TRUE(bom.hasUnicodeMarker());
}

TEST_F(PdfStringTest, HashTableGrowsAndFindsByBytes) {
  PdfHashTable table(true);
  for (int i = 0; i < 7; ++i) table.add(PdfString::format("k{0:d}", i), i + 100);
  EXPECT_EQ(table.getSize(), 7);
  // Seven entries fill the seven buckets, so the eighth add grows the table to 2 * 7 + 1 = 15.
  table.add(new PdfString("k7"), 107);
  EXPECT_EQ(table.getSize(), 15);
  PdfString key("k3");
  EXPECT_EQ(table.lookupInt(&key), 103);
  EXPECT_EQ(table.lookupInt("k7"), 107);
  EXPECT_EQ(table.lookupInt("none"), 0);
  table.replace(new PdfString("k3"), 5);
  EXPECT_EQ(table.lookupInt("k3"), 5);
  EXPECT_EQ(table.getLength(), 8);
  EXPECT_EQ(table.remove("k3"), 5);
  EXPECT_EQ(table.getLength(), 7);
  PdfHashIter* iter;
  PdfString* k;
  intptr_t v;
  int seen = 0;
  table.startIteration(&iter);
  while (table.nextEntry(&iter, &k, &v)) ++seen;
  EXPECT_EQ(seen, 7);
  // Running off the end nulls the iterator, so there is nothing left to release here.
  EXPECT_EQ(iter, nullptr);
}

TEST_F(PdfStringTest, HashTableThatCannotGrowKeepsAddsAndDropsReplacements) {
  // 4,095 entries fill 4,095 buckets; the next growth asks for a 64 KiB
  // block, which a full heap refuses (error word -1, old buckets kept).
  PdfHashTable table(true);
  for (int i = 0; i < 4095; ++i) table.add(PdfString::format("k{0:d}", i), i);
  ASSERT_EQ(table.getSize(), 4095);
  // The keys are built before the limit drops, since creating them may itself need heap.
  PdfString* replaced = new PdfString("new1");
  PdfString* added = new PdfString("new2");
  PdfString* existing = new PdfString("k5");
  PdfSetError(0);
  const int32_t limit = heap()->limit;
  heap()->limit = static_cast<int32_t>(heap()->inUse);
  // Where the heap still finds room for the grown buckets (a 32-bit heap
  // serves them from space it already holds), nothing can refuse them.
  if (void* probe = KrMalloc(8191 * static_cast<int32_t>(sizeof(void*)))) {
    // The table has not taken the three keys yet, so this exit must delete them itself.
    KrFree(probe);
    heap()->limit = limit;
    delete replaced;
    delete added;
    delete existing;
    GTEST_SKIP() << "the heap has room for the grown buckets at its limit";
  }
  table.replace(replaced, 7);
  EXPECT_EQ(PdfGetError(), -1);
  EXPECT_EQ(table.getLength(), 4095);
  EXPECT_EQ(table.lookupInt("new1"), 0);
  // An existing key is still replaced: that needs no room.
  table.replace(existing, 55);
  EXPECT_EQ(table.lookupInt("k5"), 55);
  heap()->limit = limit;
  // add keeps its entry in the old buckets.
  heap()->limit = static_cast<int32_t>(heap()->inUse) + 4096;
  // The 4096 spare bytes leave room for a new entry but not for 8191 bucket pointers, so the table
  // ends with 4096 entries in 4095 buckets.
  table.add(added, 8);
  heap()->limit = limit;
  EXPECT_EQ(table.getSize(), 4095);
  EXPECT_EQ(table.lookupInt("new2"), 8);
  EXPECT_EQ(table.getLength(), 4096);
  PdfSetError(0);
}

}  // namespace
