// The file object, FileStream and MemStream.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/streams/FileStream.h"
#include "common/records/KrDocumentMemoryCopy.h"
#include "common/streams/KrFileObject.h"
#include "common/context/KrHeap.h"
#include "common/streams/KrStorageSource.h"
#include "common/streams/MemStream.h"
#include "tests/common/KrFileTestDir.h"
#include "tests/common/KrTestHeap.h"

namespace {

// Exercises the in-memory stream first, then file streams and file objects, and last the storage
// source that can own a file or a buffer. Return values are checked together with position, size
// and capacity, because an answer alone can be ambiguous: a seek to 0 and a refused seek both give
// 0. File tests work in m_dir and mostly compare contents through it, after the stream has closed.
// Teardown releases the file layer, then the pools, then runs the base teardown.
class KrStreamTest : public KrTestHeap {
 protected:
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

// --- MemStream -------------------------------------------------------------

TEST_F(KrStreamTest, MemStreamGrowsInWholeSteps) {
  struct Case {
    uint32_t step;
    std::vector<uint32_t> writes;  // sizes written one after another at the end
    // Capacity is the size rounded up to a whole number of steps: 3000 bytes with step 1024 need 3
    // * 1024 = 3072. An exact fit of 1024 adds nothing, and one byte more makes it 2048.
    uint32_t capacity, size;
  } cases[] = {
      {1024, {1}, 1024, 1},          {1024, {3000}, 3072, 3000},   {1024, {1024}, 1024, 1024},
      {1024, {1024, 1}, 2048, 1025}, {100, {50, 50, 1}, 200, 101}, {1, {7}, 7, 7},
  };
  for (const Case& c : cases) {
    MemStream s(c.step);
    std::vector<uint8_t> bytes(4096, 0x5A);
    for (uint32_t n : c.writes) EXPECT_EQ(s.write(bytes.data(), n), static_cast<int32_t>(n));
    EXPECT_EQ(s.capacity(), c.capacity) << "step " << c.step;
    EXPECT_EQ(s.size(), c.size) << "step " << c.step;
    EXPECT_EQ(s.getSize(), static_cast<int32_t>(c.size));
  }
}

TEST_F(KrStreamTest, MemStreamSeekRules) {
  MemStream s(16);
  s.write("0123456789", 10);
  // The rows run on one stream, so each starts from the position the row before left. From 3, an
  // offset of -5 would land at -2: the answer is 0 and the position stays 3. Going past the end is
  // allowed, and an unknown whence gives -1 without moving.
  struct Case {
    int32_t offset, whence, result;
    uint32_t position;
  } cases[] = {
      {3, 0, 3, 3},       {-5, 1, 0, 3},     {2, 1, 5, 5},    {-1, 2, 9, 9}, {0, 2, 10, 10},
      {100, 0, 100, 100}, {-200, 2, 0, 100}, {1, 9, -1, 100}, {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.seek(c.offset, c.whence), c.result) << c.offset << "," << c.whence;
    EXPECT_EQ(s.position(), c.position) << c.offset << "," << c.whence;
  }
}

TEST_F(KrStreamTest, MemStreamReadsStopAtTheSizeAndWritesPastItZeroFill) {
  MemStream s(1024);
  s.write("0123456789", 10);
  char buf[16] = {};
  s.seek(8, 0);
  EXPECT_EQ(s.read(buf, 16), 2);
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(s.read(buf, 1), 0);
  EXPECT_EQ(s.read(buf, 0), 0);

  // Past the end: reads give nothing, a write makes the size follow and the
  // gap reads back as zeros.
  EXPECT_EQ(s.seek(100, 0), 100);
  EXPECT_EQ(s.read(buf, 1), 0);
  EXPECT_EQ(s.write("Z", 1), 1);
  EXPECT_EQ(s.size(), 101u);
  s.seek(10, 0);
  // Filled with 0xFF so that zeros can only come from the stream. Offsets 10 to 99 are the gap of
  // 90 bytes; index 90 is the byte written at offset 100.
  std::vector<uint8_t> gap(91, 0xFF);
  EXPECT_EQ(s.read(gap.data(), 91), 91);
  for (int i = 0; i < 90; ++i) ASSERT_EQ(gap[i], 0) << i;
  EXPECT_EQ(gap[90], 'Z');
}

TEST_F(KrStreamTest, MemStreamSetSizeAndClose) {
  MemStream s(8);
  s.write("abcdef", 6);
  EXPECT_TRUE(s.setSize(3));
  // The write had left the position at 6; shrinking pulls it back to the new size.
  EXPECT_EQ(s.position(), 3u);
  EXPECT_TRUE(s.setSize(20));  // grows; the new bytes are zero
  // 20 bytes in steps of 8 take three steps.
  EXPECT_EQ(s.capacity(), 24u);
  s.seek(0, 0);
  char buf[20];
  EXPECT_EQ(s.read(buf, 20), 20);
  EXPECT_EQ(std::string(buf, 3), "abc");
  // Offsets 3 to 5 held "def" before the shrink, so growing again must clear old bytes as well as
  // new room.
  for (int i = 3; i < 20; ++i) ASSERT_EQ(buf[i], 0) << i;

  s.close();
  EXPECT_EQ(s.size(), 0u);
  EXPECT_EQ(s.capacity(), 0u);
  EXPECT_EQ(s.data(), nullptr);
  EXPECT_EQ(s.write("x", 1), 0);  // no grow step any more
  EXPECT_EQ(s.size(), 0u);
}

TEST_F(KrStreamTest, MemStreamWithoutAGrowStepWritesNothing) {
  MemStream s(0);
  // With a step of 0 the buffer cannot grow, so the write reports 0 bytes and neither size nor
  // position moves.
  EXPECT_EQ(s.write("x", 1), 0);
  EXPECT_EQ(s.size(), 0u);
  EXPECT_EQ(s.position(), 0u);
}

TEST_F(KrStreamTest, MemStreamGetBuffer) {
  MemStream s(16);
  s.write("0123456789", 10);
  ASSERT_EQ(s.capacity(), 16u);
  uint8_t* start = nullptr;
  uint8_t* end = nullptr;

  // Read access: count -1 means up to the capacity, cut at the size.
  s.seek(4, 0);
  // From position 4 the capacity of 16 would allow 12 bytes, but the size of 10 leaves 6. Reading
  // this way moves the position, as read does.
  EXPECT_EQ(s.getBuffer(MemStream::kRead, -1, &start, &end), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(start), end - start), "456789");
  EXPECT_EQ(s.position(), 10u);
  s.seek(2, 0);
  EXPECT_EQ(s.getBuffer(7, 3, &start, &end), 3);  // modes above 3 read
  EXPECT_EQ(s.position(), 5u);
  s.seek(50, 0);
  EXPECT_EQ(s.getBuffer(MemStream::kRead, 5, &start, &end), 0);

  // Write access then commit.
  s.seek(10, 0);
  // Position 10 plus 20 needs 30 bytes, so the buffer grows to two steps of 16. The position waits
  // for the commit, since the caller may fill less than was asked for.
  EXPECT_EQ(s.getBuffer(MemStream::kWrite, 20, &start, &end), 20);
  EXPECT_EQ(s.capacity(), 32u);
  EXPECT_EQ(s.position(), 10u);
  std::memcpy(start, "ABCD", 4);
  // Only the 4 bytes really written are claimed: position and size both go from 10 to 14.
  EXPECT_EQ(s.getBuffer(MemStream::kCommit, 4, nullptr, nullptr), 0);
  EXPECT_EQ(s.position(), 14u);
  EXPECT_EQ(s.size(), 14u);
  EXPECT_EQ(s.getBuffer(MemStream::kNone, 4, &start, &end), 1);
  // A commit never claims room that was not handed out.
  EXPECT_EQ(s.getBuffer(MemStream::kCommit, 1000, nullptr, nullptr), 0);
  // 14 + 1000 is cut to the capacity of 32.
  EXPECT_EQ(s.size(), s.capacity());
}

// --- FileStream and the file object ----------------------------------------

TEST_F(KrStreamTest, FileStreamModesFromFlags) {
  // Bit 0x1000 chooses writing afresh over appending, but only together with 1 or 2; alone it
  // still opens for reading. Bit 2 outweighs bit 1, so 3 gives "a+" just as 2 does.
  struct Case {
    uint32_t flags;
    const char* mode;
  } cases[] = {
      {0x1003, "w+"}, {0x1002, "w+"}, {0x1001, "wb"}, {3, "a+"},
      {2, "a+"},      {1, "a"},       {0, "rb"},      {0x1000, "rb"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FileStream::modeForFlags(c.flags), c.mode) << c.flags;
}

TEST_F(KrStreamTest, FileStreamReadsTellsAndSeeks) {
  m_dir.write("in.txt", "0123456789abcdefghij");
  FileStream s;
  // The failed open must leave the object fit for the next one, which uses the same stream.
  EXPECT_FALSE(s.open(KrString(m_dir.file("missing").c_str()), 0));
  ASSERT_TRUE(s.open(KrString(m_dir.file("in.txt").c_str()), 0));
  EXPECT_EQ(s.tell(), 0);
  char buf[10];
  EXPECT_EQ(s.read(buf, 10), 10);
  EXPECT_EQ(s.tell(), 10);
  EXPECT_EQ(s.read(buf, 0), 0);
  // The file has 20 bytes, so -3 from the end is 17; the next seek counts 2 on from there.
  EXPECT_EQ(s.seek(-3, 7), 17);  // any other whence: from the end
  EXPECT_EQ(s.seek(2, 1), 19);
  EXPECT_EQ(s.seek(4, 0), 4);
  EXPECT_EQ(s.getSize(), 20);
  // Asking for the size must not disturb the position.
  EXPECT_EQ(s.tell(), 4);
  KrArray name = s.fileName();
  EXPECT_STREQ(reinterpret_cast<const char*>(name.data()), m_dir.file("in.txt").c_str());
  s.close();
  EXPECT_EQ(s.tell(), 0);
}

TEST_F(KrStreamTest, FileStreamWritesAndAppends) {
  const KrString path(m_dir.file("out.txt").c_str());
  {
    // The block ends the stream's life before the file is read: its destructor has to close the
    // file, or buffered bytes might still be missing.
    FileStream s;
    ASSERT_TRUE(s.open(path, 0x1001));
    EXPECT_EQ(s.write("abc", 3), 3);
    EXPECT_EQ(s.write("x", 0), 0);
  }
  EXPECT_EQ(m_dir.read("out.txt"), "abc");
  {
    FileStream s;
    // Flag 1 opens with "a", so the bytes land behind "abc" without a seek.
    ASSERT_TRUE(s.open(path, 1));
    s.write("de", 2);
  }
  EXPECT_EQ(m_dir.read("out.txt"), "abcde");
}

TEST_F(KrStreamTest, FileObjectOperations) {
  // A file object that was never opened answers with 0, false or an empty name; even the null
  // buffer is harmless here because nothing is read.
  KrFileObject closed;
  EXPECT_EQ(closed.size(), 0);
  EXPECT_EQ(closed.tell(), 0);
  EXPECT_FALSE(closed.seek(0, 0));
  EXPECT_EQ(closed.read(nullptr, 4), 0);
  EXPECT_TRUE(closed.name().isEmpty());

  KrFileObject f;
  ASSERT_TRUE(f.open(KrString(m_dir.file("f.bin").c_str()), "wb+"));
  // The argument orders differ: write takes the length first, writeBytes the data first.
  EXPECT_EQ(f.write(4, "wxyz"), 4);
  EXPECT_EQ(f.writeBytes("!!", 2), 2);
  EXPECT_EQ(f.size(), 6);
  EXPECT_EQ(f.tell(), 6);  // size() puts the position back
  EXPECT_TRUE(f.rewind());
  char buf[3] = {};
  EXPECT_EQ(f.readBytes(buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "wx");
  // The origin comes first here, unlike in FileStream::seek. 9 is no known origin, so -1 counts
  // from position 2 and gives 1.
  EXPECT_TRUE(f.seek(9, -1));  // an unknown origin counts from the current position
  EXPECT_EQ(f.tell(), 1);
  EXPECT_TRUE(f.seekEnd());
  EXPECT_EQ(f.tell(), 6);
  EXPECT_FALSE(f.seek(0, -100));
  f.close();
  EXPECT_FALSE(f.isOpen());

  const KrString from(m_dir.file("f.bin").c_str());
  std::string to = m_dir.file("g.bin");
  // Backslashes in the target name must be taken as directory separators; the file is then found
  // as g.bin in the test directory.
  for (char& c : to) {
    if (c == '/') c = '\\';
  }
  EXPECT_TRUE(KrFileObject::rename(from, KrString(to.c_str())));
  EXPECT_EQ(m_dir.read("g.bin"), "wxyz!!");
  // The source has already moved, so the second rename has nothing to work on.
  EXPECT_FALSE(KrFileObject::rename(from, KrString(to.c_str())));
  EXPECT_EQ(KrFileObject::remove(KrString(m_dir.file("g.bin").c_str())), 1);
  // The answer is 1 for a file that is already gone too, so it does not tell whether a file was
  // deleted.
  EXPECT_EQ(KrFileObject::remove(KrString(m_dir.file("g.bin").c_str())), 1);
  EXPECT_EQ(m_dir.read("g.bin"), "");
}

TEST_F(KrStreamTest, StorageSourceDestroysWhatItOwns) {
  m_dir.write("s.bin", "abc");
  {
    KrStorageSource source;
    // Placement new into a KrMalloc block: the owner has to run the destructor and give the block
    // back to that heap, not use plain delete.
    source.m_pFile = new (KrMalloc(sizeof(KrFileObject))) KrFileObject();
    source.m_bOwnsFile = 1;
    ASSERT_TRUE(source.m_pFile->open(KrString(m_dir.file("s.bin").c_str()), "rb"));
  }
  {
    KrStorageSource source;
    source.m_pBuffer = new (KrMalloc(sizeof(MemStream))) MemStream(64);
    source.m_bOwnsBuffer = 1;
    source.m_pBuffer->write("xyz", 3);
  }
  // What was not owned stays alive.
  KrFileObject file;
  {
    KrStorageSource source;
    // This file lives on the stack and the owning flag is not set, so the source must leave it
    // alone when it goes.
    source.m_pFile = &file;
  }
  EXPECT_FALSE(file.isOpen());
}

}  // namespace
