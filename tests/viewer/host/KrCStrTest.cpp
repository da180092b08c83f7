// The small string holder and the named entry of the view's keyed arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "viewer/host/KrCStr.h"
#include "viewer/state/KrNamedEntry.h"
#include "viewer/views/KrRecordHelpers.h"

namespace {

// A holder that was never set has a null pointer, while an empty one owns a real "" with its
// terminator. Both have length 0, so only c_str() and equals() tell them apart.
TEST(KrCStrTest, NullAndEmptyAreDifferentStates) {
  KrCStr never;
  KrCStr fromNull(static_cast<const char*>(nullptr));
  KrCStr empty("");
  KrCStr empty2;
  empty2 = "";
  EXPECT_EQ(fromNull.c_str(), nullptr);
  EXPECT_EQ(fromNull.length(), 0);
  EXPECT_TRUE(fromNull.equals(never));
  ASSERT_NE(empty.c_str(), nullptr);
  EXPECT_EQ(empty.length(), 0);
  EXPECT_EQ(empty.c_str()[0], '\0');
  EXPECT_TRUE(empty.equals(empty2));
  EXPECT_FALSE(empty.equals(never));
  EXPECT_FALSE(never.equals(""));
  EXPECT_TRUE(never.equals(static_cast<const char*>(nullptr)));
}

TEST(KrCStrTest, AssignCopiesAndOwns) {
  char source[] = "abc";
  KrCStr s(source);
  // Changing the source afterwards shows that the holder keeps its own characters.
  source[0] = 'x';
  EXPECT_STREQ(s.c_str(), "abc");
  EXPECT_EQ(s.length(), 3);
  KrCStr copy(s);
  // A copy gets its own buffer, so assigning to one holder later leaves the other alone.
  EXPECT_NE(copy.c_str(), s.c_str());
  EXPECT_TRUE(copy.equals(s));
  s = "longer text";
  EXPECT_STREQ(s.c_str(), "longer text");
  EXPECT_STREQ(copy.c_str(), "abc");
  copy = s;
  EXPECT_TRUE(copy.equals("longer text"));
  s = s;  // self-assignment keeps the text
  EXPECT_STREQ(s.c_str(), "longer text");
  // The source lies inside the buffer being replaced, so the new text must be copied before the
  // old buffer is freed. Offset 7 in "longer text" is where "text" begins.
  s = s.c_str() + 7;  // a part of its own text
  EXPECT_STREQ(s.c_str(), "text");
  s.clear();
  EXPECT_EQ(s.c_str(), nullptr);
  EXPECT_EQ(s.length(), 0);
}

TEST(KrCStrTest, ByteAssignKeepsEmbeddedNul) {
  const char bytes[] = {'a', '\0', 'b'};
  KrCStr s;
  // The length is given, so the zero in the middle counts as data. Measuring the text would stop
  // after one byte.
  s.assign(bytes, 3);
  EXPECT_EQ(s.length(), 3);
  EXPECT_EQ(s.at(0), 'a');
  EXPECT_EQ(s.at(1), 0);
  EXPECT_EQ(s.at(2), 'b');
  // A terminator still follows the three bytes, outside the length.
  EXPECT_EQ(s.c_str()[3], '\0');
  KrCStr copy(s);  // copies by length, not up to the first NUL
  EXPECT_EQ(copy.length(), 3);
  EXPECT_EQ(copy.at(2), 'b');
  // A null source wins over the length 5: the holder goes back to its unset state.
  s.assign(nullptr, 5);
  EXPECT_EQ(s.c_str(), nullptr);
  EXPECT_EQ(s.length(), 0);
}

TEST(KrCStrTest, AtOutsideTheTextIsZero) {
  KrCStr s("\xE9z");
  // 0xE9 is 233, and as a signed byte 233 - 256 = -23.
  EXPECT_EQ(s.at(0), int8_t(-23));  // signed bytes
  EXPECT_EQ(s.at(1), 'z');
  EXPECT_EQ(s.at(2), 0);  // at(length)
  EXPECT_EQ(s.at(-1), 0);
  EXPECT_EQ(KrCStr().at(0), 0);
}

TEST(KrNamedEntryTest, StartsWithAnEmptyNameAndValueOne) {
  KrNamedEntry* entries = new KrNamedEntry[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(entries[i].m_name.c_str(), nullptr);
    EXPECT_EQ(entries[i].m_name.length(), 0);
    EXPECT_EQ(entries[i].m_nValue, 1);
    EXPECT_EQ(entries[i].m_nValue2, 0);
    EXPECT_EQ(*KrNamedEntryFirstFlag(&entries[i]), 0);
    EXPECT_EQ(*KrNamedEntrySecondFlag(&entries[i]), 0);
  }
  *KrNamedEntrySecondFlag(&entries[1]) = 7;
  // The helper returns a pointer into the entry itself, so writing through it changes the second
  // flag and not the first.
  EXPECT_EQ(entries[1].m_bFlag2, 7);
  EXPECT_EQ(entries[1].m_bFlag1, 0);
  delete[] entries;
}

TEST(KrRecordHelpersTest, ResetsClearsAndTheSeventhWord) {
  // The fifth word is a guard: the reset covers 4 x 4 = 16 bytes and must not touch it.
  int32_t range[5] = {1, 2, 3, 4, 99};
  KrResetRange16(range);
  EXPECT_EQ(range[0], -1);
  EXPECT_EQ(range[3], -1);
  EXPECT_EQ(range[4], 99);  // exactly sixteen bytes

  // The 33rd byte is a guard behind the 32 that are cleared.
  unsigned char record[33];
  std::fill(std::begin(record), std::end(record), 0xAB);
  KrClearRecord32(record);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(record[i], 0) << i;
  EXPECT_EQ(record[32], 0xAB);

  int32_t words[8] = {};
  KrSetRecordWord7(words, 1234);
  // The seventh word has index 6. Its neighbours are checked for a write that is off by one.
  EXPECT_EQ(words[6], 1234);
  EXPECT_EQ(KrGetRecordWord7(words), 1234);
  EXPECT_EQ(words[5], 0);
  EXPECT_EQ(words[7], 0);
  KrIgnoreRangeRecord(words);
  KrIgnoreContextRecord(words);
  EXPECT_EQ(words[6], 1234);
}

}  // namespace
