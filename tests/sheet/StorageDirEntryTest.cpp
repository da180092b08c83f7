// Directory entries of embedded-object storages: the 128-byte layout read
// and written back, names cut to the field, hostile name lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sheet/base/xlsStorageDirEntry.h"

namespace {

// A directory stream in memory.
struct MemoryDir : xlsDirectoryStream {
  std::vector<uint8_t> bytes;
  bool modified = false;
  // Copies what is there and returns the count. An offset at or past the end gives 0, and a read
  // that runs over the end comes back short: 128 bytes asked at 0 of a 100-byte stream return 100.
  int32_t readAt(int64_t offset, uint8_t* data, int32_t size) override {
    if (offset < 0 || offset >= static_cast<int64_t>(bytes.size())) return 0;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(size, static_cast<int64_t>(bytes.size()) - offset));
    std::memcpy(data, bytes.data() + offset, static_cast<size_t>(n));
    return n;
  }
  // Grows the stream to hold the write; a gap before the offset is filled with zeros, so entry 2
  // written to an empty stream leaves 256 zero bytes ahead of it.
  int32_t writeAt(int64_t offset, const uint8_t* data, int32_t size) override {
    if (offset < 0) return -1;
    if (bytes.size() < static_cast<size_t>(offset + size)) bytes.resize(static_cast<size_t>(offset + size));
    std::memcpy(bytes.data() + offset, data, static_cast<size_t>(size));
    return size;
  }
  void setModified() override { modified = true; }
};

// Reads little-endian; the caller keeps at + 3 inside the vector. The top byte is cast before its
// shift because a value of 0x80 or more would not fit a signed int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(StorageDirEntry, WrittenEntryKeepsItsLayout) {
  MemoryDir dir;
  xlsStorageDirEntry e;
  e.reset(2, 1);
  const std::u16string name = u"MBD0001A2B3";
  e.setName(name.data(), static_cast<int32_t>(name.size()));
  e.child = 5;
  ASSERT_EQ(e.write(&dir), 1);
  EXPECT_TRUE(dir.modified);
  ASSERT_EQ(dir.bytes.size(), 3u * 128);
  const size_t at = 2 * 128;
  // The length counts bytes and includes the terminating zero: 11 characters give (11 + 1) * 2 =
  // 24.
  EXPECT_EQ(dir.bytes[at + 64], (name.size() + 1) * 2);
  EXPECT_EQ(dir.bytes[at + 66], 1);
  EXPECT_EQ(dir.bytes[at + 67], 1);
  EXPECT_EQ(U32(dir.bytes, at + 68), 0xFFFFFFFFu);
  EXPECT_EQ(U32(dir.bytes, at + 76), 5u);
  // This is -2 as an unsigned value, the same startSector read back below.
  EXPECT_EQ(U32(dir.bytes, at + 116), 0xFFFFFFFEu);
  xlsStorageDirEntry back;
  ASSERT_EQ(back.read(&dir, 2), 1);
  EXPECT_STREQ(back.getName(), "MBD0001A2B3");
  EXPECT_EQ(back.child, 5);
  EXPECT_EQ(back.startSector, -2);
  // Start and size: written only when they change.
  dir.modified = false;
  back.setStartAndSize(&dir, -2, 0);
  EXPECT_FALSE(dir.modified);
  back.setStartAndSize(&dir, 7, 4096);
  EXPECT_TRUE(dir.modified);
  EXPECT_EQ(U32(dir.bytes, at + 116), 7u);
  EXPECT_EQ(U32(dir.bytes, at + 120), 4096u);
}

TEST(StorageDirEntry, NamesAreCutToTheirField) {
  struct Case {
    std::u16string name;
    const char* expected;
  } cases[] = {
      {u"Ole10Native", "Ole10Native"},
      {std::u16string(40, u'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},  // 31 characters, never over the type
      {u"ab\u0101cd", "ab"},                                         // a character above U+00FF ends it
      {u"", ""},
  };
  for (const Case& c : cases) {
    MemoryDir dir;
    xlsStorageDirEntry e;
    e.reset(0, 2);
    e.setName(c.name.data(), static_cast<int32_t>(c.name.size()));
    ASSERT_EQ(e.write(&dir), 1);
    EXPECT_STREQ(e.getName(), c.expected);
    EXPECT_EQ(dir.bytes[66], 2);     // the type stays
    EXPECT_EQ(U32(dir.bytes, 68), 0xFFFFFFFFu);
    // 31 characters and the zero take (31 + 1) * 2 = 64 bytes, the whole name field.
    EXPECT_LE(dir.bytes[64], 64);
  }
}

TEST(StorageDirEntry, HostileAndShortEntries) {
  MemoryDir dir;
  dir.bytes.assign(128, 0);
  for (size_t i = 0; i < 64; i += 2) dir.bytes[i] = 'A';  // 32 units, no terminating zero
  // With the next byte this makes 0x7FFF, 32767 bytes, yet the name read back stops at 31
  // characters.
  dir.bytes[64] = 0xFF;  // a name length far past the field
  dir.bytes[65] = 0x7F;
  xlsStorageDirEntry e;
  ASSERT_EQ(e.read(&dir, 0), 1);
  EXPECT_EQ(std::strlen(e.getName()), 31u);
  EXPECT_EQ(e.read(&dir, 1), 0);  // past the stream
  // The stream now ends inside entry 0, so the read fails and the name stays empty.
  dir.bytes.resize(100);
  xlsStorageDirEntry f;
  EXPECT_EQ(f.read(&dir, 0), 0);
  EXPECT_STREQ(f.getName(), "");
  EXPECT_EQ(f.write(nullptr), 1);  // nothing changed: nothing to write
}

TEST(StorageDirEntry, NamesCompareByLengthThenLetters) {
  xlsStorageDirEntry e;
  const std::u16string abc = u"abc";
  e.setName(abc.data(), 3);
  struct Case {
    const char* other;
    int32_t sign;
  } cases[] = {{"ABC", 0}, {"abc", 0}, {"AB", 1}, {"abcd", -1}, {"abd", -1}, {"ABA", 1}};
  // Length decides first, so "abcd" sorts after "abc"; equal lengths compare letters without case.
  // Just the sign is checked, not the size of the difference.
  for (const Case& c : cases) {
    const int32_t d = xlsStorageDirEntry::compareName(e, c.other);
    EXPECT_EQ((d > 0) - (d < 0), c.sign) << c.other;
  }
}

}  // namespace
