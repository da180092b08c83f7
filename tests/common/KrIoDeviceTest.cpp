// Devices, typed stream access and the .kmv block reader.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/records/KrDocumentMemoryCopy.h"
#include "common/streams/KrFileDevice.h"
#include "common/context/KrHeap.h"
#include "common/streams/KrMemStream.h"
#include "common/streams/KrRecordFile.h"
#include "common/streams/KrStreamIO.h"
#include "tests/common/KrFileTestDir.h"
#include "tests/common/KrTestHeap.h"

namespace {

// Runs the memory stream, the file device, the typed read and write helpers and the block-file
// reader against exact byte layouts and return counts. Most tests build bytes in a memory stream
// or a local array, read them back through the helpers, and compare positions, lengths and
// contents. The block-file tests go one step further: a builder lays out a header text followed by
// blocks, the bytes are saved in the fixture's directory, and the reader looks them up by kind and
// id. Blocks handed out by the reader belong to the caller, so each test frees them before
// teardown.
class KrIoDeviceTest : public KrTestHeap {
 protected:
  // The base teardown has to stay last: it ends the heap fixture, so the file layer and both pools
  // must have given back their memory by then.
  void TearDown() override {
    KrReleaseFileLayer();
    // Array blocks live in the auxiliary pool, which keeps its arena until
    // teardown, and the main pool keeps the arena it set up for a large
    // block: release both as engine teardown and document close do.
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrTestHeap::TearDown();
  }
  KrFileTestDir m_dir;
};

// Copies up to the written length, not the capacity. A first small write grows an empty stream to
// 32768 bytes, so using size() here would add a long tail of zeros to every comparison.
std::vector<uint8_t> Bytes(KrMemStream& s) {
  return std::vector<uint8_t>(s.data(), s.data() + s.writtenLength());
}

TEST_F(KrIoDeviceTest, MemStreamReadsStopAtTheCapacity) {
  uint8_t buffer[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  KrMemStream s(buffer, 10);
  EXPECT_FALSE(s.ownsBuffer());
  EXPECT_EQ(s.size(), 10);
  EXPECT_EQ(s.seek(8), 8);
  uint8_t out[5] = {};
  EXPECT_EQ(s.readBlock(out, 5), 2);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(s.readBlock(out, 5), 0);
  // A refused seek returns the unchanged position, which is 10 after the short read from 8.
  EXPECT_EQ(s.seek(-1), 10);  // refused
  s.seek(7);
  uint16_t units[4] = {};
  // Three bytes remain from position 7, so one 2-byte unit is read and the odd last byte stays
  // unread. The result counts bytes, not units.
  EXPECT_EQ(s.readUnits(units, 4), 2);  // whole units only
  EXPECT_EQ(s.tell(), 9);
  EXPECT_EQ(s.skip(-9), 0);
}

// Growth adds the larger of 32768 and the shortfall to the old capacity. With capacity 16 and
// 32767 bytes to write, the shortfall is 32751, so the result is 16 + 32768; with capacity 0 and
// 40000 bytes, the shortfall wins and the result is exactly 40000. A write that just fits, 10 into
// 10, leaves the capacity alone.
TEST_F(KrIoDeviceTest, MemStreamGrowth) {
  struct Case {
    int32_t initial;
    int32_t position;
    int32_t n;
    int32_t capacity;
  } cases[] = {
      {0, 0, 100, 32768},         {0, 0, 40000, 40000},  {16, 0, 32767, 16 + 32768},
      {16, 0, 32768, 16 + 32768}, {0, 50000, 10, 50010}, {10, 0, 10, 10},
  };
  // The non-zero fill lets the check below tell written data from the zeroed gap before it.
  std::vector<uint8_t> data(50000, 0x33);
  for (const Case& c : cases) {
    KrMemStream s(nullptr, c.initial);
    // Seeking beyond the capacity is allowed and sets the position without growing; the write then
    // grows once, from 0 to 50000 + 10.
    s.seek(c.position);
    EXPECT_EQ(s.writeBlock(data.data(), c.n), c.n);
    EXPECT_EQ(s.size(), c.capacity) << c.initial << "/" << c.position << "/" << c.n;
    EXPECT_EQ(s.writtenLength(), static_cast<uint32_t>(c.position + c.n));
    // Never-written bytes read back as zeros.
    if (c.position > 0) {
      EXPECT_EQ(s.data()[c.position - 1], 0);
    }
  }
}

TEST_F(KrIoDeviceTest, MemStreamWrittenLengthKeepsItsHighestValue) {
  KrMemStream s(nullptr, 0);
  s.writeBlock("abcdef", 6);
  s.seek(1);
  s.writeBlock("Z", 1);
  // The overwrite ends at position 2, but the written length stays at the furthest byte reached,
  // 6.
  EXPECT_EQ(s.writtenLength(), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.data()), 6), "aZcdef");
}

TEST_F(KrIoDeviceTest, MemStreamGrowingABorrowedBufferLeavesItAlone) {
  uint8_t mine[4] = {'w', 'x', 'y', 'z'};
  KrMemStream s(mine, 4);
  s.seek(2);
  // Writing 4 bytes at position 2 needs 6, so the stream moves to a block of its own, carrying
  // "wx" over. The caller's array keeps its "yz" because the write lands in the new block.
  EXPECT_EQ(s.writeBlock("1234", 4), 4);
  EXPECT_TRUE(s.ownsBuffer());
  EXPECT_NE(s.data(), mine);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.data()), 6), "wx1234");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(mine), 4), "wxyz");
}

TEST_F(KrIoDeviceTest, WriteU32FollowsTheByteOrderReadU32IsLittleEndian) {
  struct Case {
    int32_t order;
    std::vector<uint8_t> bytes;
  } cases[] = {{1, {4, 3, 2, 1}}, {0, {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    KrMemStream s(nullptr, 0);
    // Non-zero writes the low byte first, zero the high byte first.
    s.m_nByteOrder = c.order;
    EXPECT_EQ(KrWriteU32(&s, 0x01020304u), 4);
    EXPECT_EQ(KrWriteU16(&s, 0x0A0Bu), 2);
    std::vector<uint8_t> want = c.bytes;
    if (c.order) {
      want.insert(want.end(), {0x0B, 0x0A});
    } else {
      want.insert(want.end(), {0x0A, 0x0B});
    }
    EXPECT_EQ(Bytes(s), want) << "order " << c.order;
    s.seek(0);
    uint32_t v = 0;
    EXPECT_EQ(KrReadU32(&s, &v), 4);
    // With order 0 the bytes 1, 2, 3, 4 come back as 0x04030201, so a value written in that order
    // does not survive a round trip through KrReadU32.
    EXPECT_EQ(v, c.order ? 0x01020304u : 0x04030201u);
  }
  uint8_t le[4] = {4, 3, 2, 1};
  KrMemStream r(le, 4);
  r.m_nByteOrder = 0;
  uint32_t v = 0;
  KrReadU32(&r, &v);
  EXPECT_EQ(v, 0x01020304u);
  uint32_t again = 7;
  EXPECT_EQ(KrReadU32(&r, &again), 0);  // nothing left: 0
  // The failed read overwrites the output, so the earlier 7 must not be expected to remain.
  EXPECT_EQ(again, 0u);
}

TEST_F(KrIoDeviceTest, TextsAndArrays) {
  KrMemStream s(nullptr, 0);
  // The count is in 16-bit units: two characters plus two zero units of padding make 8 bytes.
  EXPECT_EQ(KrWriteChars(&s, KrString("ab"), 4), 8);
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{'a', 0, 'b', 0, 0, 0, 0, 0}));

  KrArray values;
  // KrArray sizes are in bytes, so 4 holds two 16-bit values.
  values.resize(4);
  const uint16_t two[2] = {0x1234, 0xBEEF};
  std::memcpy(values.data(), two, 4);
  KrMemStream a(nullptr, 0);
  EXPECT_EQ(KrWriteU16Array(&a, values, 3), 6);  // the third value lies past the array
  EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{0x34, 0x12, 0xEF, 0xBE, 0, 0}));

  uint8_t data[] = {3, 0, 0, 0, 'x', 0, 'y', 0, 'z', 0};
  KrMemStream r(data, sizeof data);
  KrString text("<");
  // The return value includes the 4-byte count, and the text is appended after the existing "<"
  // instead of replacing it.
  EXPECT_EQ(KrReadText32(&r, text), 4 + 6);
  EXPECT_EQ(text, KrString("<xyz"));

  r.seek(4);
  KrArray read;
  EXPECT_EQ(KrReadU16Array(&r, read, 2), 4);
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read.data()[0], 'x');
  EXPECT_EQ(read.data()[2], 'y');
}

TEST_F(KrIoDeviceTest, CountsFromTheDataAreCappedByWhatRemains) {
  // A 32-bit count of 0xFFFFFFFF followed by two units.
  uint8_t data[] = {0xFF, 0xFF, 0xFF, 0xFF, 'o', 0, 'k', 0};
  KrMemStream r(data, sizeof data);
  KrString text;
  EXPECT_EQ(KrReadText32(&r, text), 4 + 4);
  EXPECT_EQ(text, KrString("ok"));

  r.seek(4);
  KrArray values;
  // Doubling this unit count would not fit in 32 signed bits, yet the result is just the 4 bytes
  // that remain.
  EXPECT_EQ(KrReadU16Array(&r, values, 0x7FFFFFFF), 4);
  EXPECT_EQ(values.size(), 4u);
  r.seek(7);
  KrString half;
  EXPECT_EQ(KrReadChars(&r, half, 10), 0);  // one byte left: no whole unit
  EXPECT_TRUE(half.isEmpty());
}

TEST_F(KrIoDeviceTest, RecordAndBlockHeaders) {
  KrMemStream s(nullptr, 0);
  EXPECT_EQ(KrWriteRecordHeader(&s, 0x2A, 0x123456), 4);
  EXPECT_EQ(KrWriteRecordHeader(&s, 1, 0x1FFFFFF), 4);  // the length keeps 24 bits
  // The fields are kind, flag, id, stored size and raw size: 1 + 1 + 4 + 4 + 4 gives the 14 bytes
  // checked below.
  KrBlockHeader h = {2, 1, 7, 100, 300};
  EXPECT_EQ(KrWriteBlockHeader(&s, h), kKrBlockHeaderSize);
  EXPECT_EQ(s.writtenLength(), 8u + 14u);

  s.seek(0);
  uint8_t type = 0;
  uint32_t length = 0;
  EXPECT_EQ(KrReadRecordHeader(&s, &type, &length), 4);
  EXPECT_EQ(type, 0x2A);
  EXPECT_EQ(length, 0x123456u);
  KrReadRecordHeader(&s, &type, &length);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(length, 0xFFFFFFu);
  KrBlockHeader back = {};
  EXPECT_EQ(KrReadBlockHeader(&s, &back), kKrBlockHeaderSize);
  EXPECT_EQ(back.kind, 2);
  EXPECT_EQ(back.flag, 1);
  EXPECT_EQ(back.id, 7u);
  EXPECT_EQ(back.stored, 100u);
  EXPECT_EQ(back.raw, 300u);

  // A truncated header reads as all zeros.
  uint8_t cut[5] = {2, 1, 7, 0, 0};
  KrMemStream c(cut, 5);
  // Starting from nines shows that the short read really clears the fields.
  KrBlockHeader partial = {9, 9, 9, 9, 9};
  EXPECT_LT(KrReadBlockHeader(&c, &partial), kKrBlockHeaderSize);
  EXPECT_EQ(partial.kind, 0);
  EXPECT_EQ(partial.stored, 0u);
}

TEST_F(KrIoDeviceTest, FileDevice) {
  KrFileDevice missing(KrString(m_dir.file("none").c_str()));
  EXPECT_EQ(missing.open("rb", 0), 0);
  uint8_t b;
  EXPECT_EQ(missing.readBlock(&b, 1), 0);
  EXPECT_EQ(missing.size(), 0);

  KrFileDevice out(KrString(m_dir.file("dev.bin").c_str()));
  ASSERT_EQ(out.open("wb", 0), 1);
  const uint16_t units[3] = {0x0102, 0x0304, 0x0506};
  EXPECT_EQ(out.writeUnits(units, 3), 6);
  EXPECT_EQ(KrWriteU8(&out, 0x77), 1);
  // The file is read back by name on the next line, so the data must be finished first.
  EXPECT_EQ(out.finish(), 0);
  EXPECT_EQ(m_dir.read("dev.bin"), std::string("\x02\x01\x04\x03\x06\x05\x77", 7));

  KrFileDevice in(KrString(m_dir.file("dev.bin").c_str()));
  EXPECT_EQ(in.name(), KrString(m_dir.file("dev.bin").c_str()));
  ASSERT_EQ(in.open("rb", 0), 1);
  EXPECT_EQ(in.size(), 7);
  EXPECT_EQ(in.seek(2), 2);
  EXPECT_EQ(in.skip(2), 4);
  EXPECT_EQ(in.tell(), 4);
  in.seek(0);
  uint16_t back[8] = {};
  // The seventh byte, 0x77, is half a unit and is left out.
  EXPECT_EQ(in.readUnits(back, 8), 6);  // the file holds three whole units
  EXPECT_EQ(back[0], 0x0102);
  EXPECT_EQ(back[2], 0x0506);
  in.close();
}

// --- .kmv block reader -----------------------------------------------------

class KmvBuilder {
 public:
  // The header text is a 16-bit unit count followed by the units, so "KMV1" takes 2 + 8 bytes
  // before the first block.
  explicit KmvBuilder(const char* header) : m_stream(nullptr, 0) {
    KrString text(header);
    KrWriteU16(&m_stream, static_cast<uint16_t>(text.length()));
    KrWriteChars(&m_stream, text, text.length());
  }
  void block(uint8_t kind, uint32_t id, const std::string& payload, bool compress) {
    std::vector<uint8_t> stored(payload.begin(), payload.end());
    if (compress) {
      // compress2 needs room for the worst case and then stores the real size in n, which the
      // second resize trims to.
      uLongf n = compressBound(payload.size());
      stored.resize(n);
      compress2(stored.data(), &n, reinterpret_cast<const Bytef*>(payload.data()), payload.size(),
                Z_DEFAULT_COMPRESSION);
      stored.resize(n);
    }
    rawBlock(kind, id, stored, static_cast<uint32_t>(payload.size()));
  }
  // Takes the raw size separately from the stored bytes, so a test can write a header whose two
  // sizes disagree.
  void rawBlock(uint8_t kind, uint32_t id, const std::vector<uint8_t>& stored, uint32_t raw) {
    KrBlockHeader h = {kind, 0, id, static_cast<uint32_t>(stored.size()), raw};
    KrWriteBlockHeader(&m_stream, h);
    if (!stored.empty()) m_stream.writeBlock(stored.data(), static_cast<int32_t>(stored.size()));
  }
  std::string bytes() {
    return std::string(reinterpret_cast<char*>(m_stream.data()), m_stream.writtenLength());
  }

 private:
  KrMemStream m_stream;
};

TEST_F(KrIoDeviceTest, RecordFileFindsBlocks) {
  std::string document(5000, 'D');
  {
    KmvBuilder kmv("KMV1");
    kmv.block(2, 1, "page one", false);
    kmv.block(2, 0, "shared A", false);
    kmv.rawBlock(2, 9, {}, 0);  // header only
    // The reader must inflate this block, and must step over it by its stored size to reach the
    // pages after it.
    kmv.block(1, 0, document, true);
    kmv.block(2, 2, "page two", false);
    kmv.block(2, 0, "shared BB", false);
    kmv.block(2, 3, "page three", false);
    m_dir.write("doc.kmv", kmv.bytes());
  }
  KrRecordFile file(KrString(m_dir.file("doc.kmv").c_str()), 0);
  ASSERT_NE(file.device(), nullptr);

  int32_t length = -1;
  uint8_t* doc = file.documentBlock(&length);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(length, 5000);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(doc), length), document);
  KrFree(doc);

  // Page three is the last block, so finding it means passing the empty block and the compressed
  // one.
  uint8_t* page = file.pageBlock(&length, 3);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(page), length), "page three");
  KrFree(page);
  EXPECT_EQ(file.pageBlock(&length, 4), nullptr);
  EXPECT_EQ(length, 0);

  uint8_t* shared[4] = {};
  int32_t total = 0;
  // Blocks of kind 2 with id 0 count as shared; they come back in file order, and the total is the
  // sum of their lengths.
  EXPECT_EQ(file.sharedBlocks(&total, shared, 4), 2);
  EXPECT_EQ(total, 8 + 9);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(shared[1]), 9), "shared BB");
  for (uint8_t* p : shared) KrFree(p);
  // The caller's array is never overrun.
  uint8_t* one[1] = {};
  total = 0;
  EXPECT_EQ(file.sharedBlocks(&total, one, 1), 1);
  KrFree(one[0]);
}

TEST_F(KrIoDeviceTest, RecordFileSurvivesBadFiles) {
  KrRecordFile none(KrString(m_dir.file("none.kmv").c_str()), 0);
  EXPECT_EQ(none.device(), nullptr);
  int32_t length = -1;
  EXPECT_EQ(none.documentBlock(&length), nullptr);
  EXPECT_EQ(length, 0);
  // A null array is accepted here because its capacity is 0.
  EXPECT_EQ(none.sharedBlocks(&length, nullptr, 0), 0);

  {
    // A document block that claims compression but is not zlib data comes
    // back as stored; a page block whose stored length runs past the end of
    // the file is not read; a huge header-text count is capped.
    KmvBuilder kmv("X");
    // The raw size of 100 differs from the 4 stored bytes, which is what makes the block look
    // compressed.
    kmv.rawBlock(1, 0, {'n', 'o', 't', 'z'}, 100);
    kmv.rawBlock(2, 5, {'a', 'b'}, 2);
    std::string bytes = kmv.bytes();
    // Make the page block claim 1,000,000 stored bytes.
    const size_t pageHeader = 2 + 2 + 14 + 4;
    const uint32_t huge = 1000000;
    // The page header starts at 2 + 2 + 14 + 4 = 22: the text count, one unit, the first block
    // header and its payload. The stored size lies 6 bytes in, after kind, flag and id, and the
    // raw size follows at 10. Both get the same value so the block still looks uncompressed.
    std::memcpy(&bytes[pageHeader + 6], &huge, 4);
    std::memcpy(&bytes[pageHeader + 10], &huge, 4);
    m_dir.write("bad.kmv", bytes);
  }
  KrRecordFile bad(KrString(m_dir.file("bad.kmv").c_str()), 0);
  ASSERT_NE(bad.device(), nullptr);
  uint8_t* doc = bad.documentBlock(&length);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(doc), 4), "notz");
  KrFree(doc);
  EXPECT_EQ(bad.pageBlock(&length, 5), nullptr);

  // The count claims 65535 units where one follows. The literal is split because "a" and "b" are
  // hex digits and would otherwise join the escape before them.
  m_dir.write("text.kmv", std::string("\xFF\xFF"
                                      "ab",
                                      4));
  KrRecordFile text(KrString(m_dir.file("text.kmv").c_str()), 0);
  EXPECT_EQ(text.pageBlock(&length, 1), nullptr);
}

}  // namespace
