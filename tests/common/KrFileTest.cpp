// The file handle, path helpers, folders, clipboard slots, work buffers and
// the exported fills.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/records/KrDocumentMemoryCopy.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/context/KrFileSystem.h"
#include "common/geometry/KrFill.h"
#include "common/context/KrWorkBuffer.h"
#include "platform/BSettings.h"
#include "tests/common/KrFileTestDir.h"
#include "tests/common/KrTestHeap.h"

namespace fs = std::filesystem;

namespace {

// Base fixture for the tests on files: an engine heap plus a temporary folder of its own. Derived
// fixtures call its SetUp first, because they use both the folder and the context.
class KrFileLayerTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ASSERT_FALSE(m_dir.path().empty());
  }
  // The clipboard path and the settings are global, so what one test sets would otherwise reach
  // the next. The base class goes last because the pool releases need its heap.
  void TearDown() override {
    KrReleaseFileLayer();
    std::memset(g_BufClipboardPath, 0, sizeof g_BufClipboardPath);
    BResetSettings();
    // Array blocks live in the auxiliary pool, which keeps its arena until
    // teardown, and the main pool keeps the arena it set up for a large
    // block: release both as engine teardown and document close do.
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrTestHeap::TearDown();
  }

  // Reads from the handle's current position to the end. The 7-byte buffer forces several calls
  // even on tiny files: ten bytes arrive as 7, then 3, then 0, which ends the loop. A negative
  // result ends it too.
  std::string readAll(KrFile* f) {
    std::string out;
    char buffer[7];
    int32_t n;
    while ((n = KrFileRead(f, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    return out;
  }

  KrFileTestDir m_dir;
};

// --- fills -----------------------------------------------------------------

TEST(KrFill, Memset16WritesExactlyCountValuesAtAnyAlignment) {
  // Two bytes that differ and one byte twice (a memset).
  for (uint16_t value : {uint16_t{0x1234}, uint16_t{0xABAB}}) {
    for (int offset = 0; offset < 4; ++offset) {
      for (int count : {0, -3, 1, 2, 3, 4, 5, 7, 64, 67}) {
        // The longest fill at the largest offset ends at 3 + 134 = 137 of 146 bytes, so untouched
        // 0xEE bytes remain behind it to reveal an overrun.
        std::vector<uint8_t> bytes(4 + 2 * 67 + 8, 0xEE);
        kr_memset16_arm(bytes.data() + offset, value, count);
        const int written = count > 0 ? 2 * count : 0;
        for (int i = 0; i < static_cast<int>(bytes.size()); ++i) {
          const int rel = i - offset;
          uint8_t want = 0xEE;
          // The low byte comes first, counted from the start of the fill and not from an aligned
          // address: 0x1234 is expected as 0x34, 0x12 at odd offsets as well.
          if (rel >= 0 && rel < written) want = rel % 2 == 0 ? value & 0xFF : value >> 8;
          ASSERT_EQ(bytes[i], want) << "offset " << offset << " count " << count << " byte " << i;
        }
      }
    }
  }
}

TEST(KrFill, Memset32WritesExactlyCountValuesAtAnyAlignment) {
  // The bytes of 0x12345678 in memory order, low byte first.
  const uint8_t pattern[4] = {0x78, 0x56, 0x34, 0x12};
  for (int offset = 0; offset < 4; ++offset) {
    for (int count : {0, -1, 1, 2, 3, 5, 33}) {
      std::vector<uint8_t> bytes(4 + 4 * 33 + 8, 0xEE);
      kr_memset32_arm(bytes.data() + offset, 0x12345678u, count);
      const int written = count > 0 ? 4 * count : 0;
      for (int i = 0; i < static_cast<int>(bytes.size()); ++i) {
        const int rel = i - offset;
        const uint8_t want = rel >= 0 && rel < written ? pattern[rel % 4] : 0xEE;
        ASSERT_EQ(bytes[i], want) << "offset " << offset << " count " << count << " byte " << i;
      }
    }
  }
}

TEST(KrFill, Memset16CountThreeAtTwoModFourTouchesSixBytes) {
  alignas(4) uint8_t bytes[12];
  std::memset(bytes, 0, sizeof bytes);
  // Three values starting at byte 2 cover bytes 2 to 7. A fill that rounded to whole 32-bit words
  // would also change bytes 0 and 1 or run into byte 8.
  kr_memset16_arm(bytes + 2, 0xFFFF, 3);
  const uint8_t want[12] = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(bytes, want, sizeof want));
}

// --- path helpers ----------------------------------------------------------

TEST(KrPath, NormaliseAndSplit) {
  char path[] = "C:\\docs\\sub/file.doc";
  KrNormalizePath(path);
  EXPECT_STREQ(path, "C:/docs/sub/file.doc");

  struct Case {
    const char* path;
    int32_t result;
    // The name is taken only when a slash has text behind it, so a bare "c.txt" answers 0 just as
    // a path ending in a slash does. The buffer starts empty and has to stay so in those cases.
    const char* name;
  } cases[] = {
      {"/a/b/c.txt", 1, "c.txt"},
      {"c.txt", 0, ""},
      {"/a/b/", 0, ""},
      {"/x", 1, "x"},
  };
  for (const Case& c : cases) {
    char name[256] = "";
    EXPECT_EQ(KrFileNameOfPath(c.path, name), c.result) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
  }
  char small[4];
  EXPECT_EQ(KrFileNameOfPath("/dir/longname", small, sizeof small), 1);
  EXPECT_STREQ(small, "lon");  // cut to the buffer and terminated

  // The answer is the index of the last colon, 4, and not that of the colon after the drive letter
  // at 1.
  EXPECT_EQ(KrFindDriveSeparator("C:/a:b"), 4);
  EXPECT_EQ(KrFindDriveSeparator("/a/b"), -1);
  EXPECT_EQ(KrFindDriveSeparator(nullptr), -1);
}

// --- handles on real files -------------------------------------------------

TEST_F(KrFileLayerTest, WriteReadSeekTellOnARealFile) {
  const std::string name = m_dir.file("data.bin");
  KrFile* f = KrFileOpen(name.c_str(), "wb+", 0, 1, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->flags & kKrFileSourceMask, kKrFileSourcePlatform);
  EXPECT_EQ(KrFileWrite(f, "hello world", 11), 11);
  EXPECT_EQ(KrFileTell(f), 11);
  // A seek answers 0 for success, not the new position. Origins 0, 1 and 2 count from the start,
  // the current position and the end, so -5 from the end of 11 bytes lands on 6.
  EXPECT_EQ(KrFileSeek(f, 6, 0), 0);
  char word[6] = {};
  EXPECT_EQ(KrFileRead(f, word, 5), 5);
  EXPECT_STREQ(word, "world");
  EXPECT_EQ(KrFileSeek(f, -5, 2), 0);
  EXPECT_EQ(KrFileTell(f), 6);
  EXPECT_EQ(KrFileSeek(f, -100, 1), -1);  // before the start
  EXPECT_EQ(KrFileRead(f, word, 0), 0);
  EXPECT_EQ(KrFileClose(f), 0);
  // Compared after the close, so bytes still buffered in the handle have had to reach the disk.
  EXPECT_EQ(m_dir.read("data.bin"), "hello world");
}

TEST_F(KrFileLayerTest, BackslashPathsReachThePlatformInSlashForm) {
  m_dir.write("in.txt", "abc");
  std::string name = m_dir.file("in.txt");
  // Turns each separator round, including those of the temporary folder. Where a backslash is an
  // ordinary name character, the file is found only if the open and the exists check both convert
  // the path.
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  KrFile* f = KrFileOpen(name.c_str(), "rb", 0, 1, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(readAll(f), "abc");
  KrFileClose(f);
  EXPECT_EQ(KrFileExists(name.c_str()), 1);
}

TEST_F(KrFileLayerTest, FailuresAnswerNullOrZero) {
  EXPECT_EQ(KrFileOpen(nullptr, "rb", 0, 1, 0), nullptr);
  EXPECT_EQ(KrFileOpen("", "rb", 0, 1, 0), nullptr);
  EXPECT_EQ(KrFileOpen(m_dir.file("missing").c_str(), "rb", 0, 1, 0), nullptr);
  EXPECT_EQ(KrFileOpen(m_dir.file("no/such/dir/f").c_str(), "wb", 0, 1, 0), nullptr);
  EXPECT_EQ(KrFileRead(nullptr, nullptr, 4), 0);
  EXPECT_EQ(KrFileWrite(nullptr, "x", 1), 0);
  // Seek and tell answer -1 because 0 is a valid result for both, whereas read and write answer 0
  // for nothing transferred.
  EXPECT_EQ(KrFileSeek(nullptr, 0, 0), -1);
  EXPECT_EQ(KrFileTell(nullptr), -1);
  EXPECT_EQ(KrFileExists(m_dir.file("missing").c_str()), 0);
  EXPECT_EQ(KrFileExists(""), 0);
  std::string tooLong(5000, 'a');
  EXPECT_EQ(KrFileOpen(tooLong.c_str(), "rb", 0, 1, 0), nullptr);
  // Writing to a file opened for reading transfers nothing.
  m_dir.write("ro.txt", "abc");
  KrFile* f = KrFileOpen(m_dir.file("ro.txt").c_str(), "rb", 0, 1, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(KrFileWrite(f, "zz", 2), 0);
  KrFileClose(f);
  EXPECT_EQ(m_dir.read("ro.txt"), "abc");
}

TEST_F(KrFileLayerTest, DupReopensANamedHandleIndependently) {
  m_dir.write("n.txt", "0123456789");
  KrFile* f = KrFileOpenNamed(m_dir.file("n.txt").c_str(), "rb", 0, 1);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->flags & kKrFileHasName);
  char buf[4];
  EXPECT_EQ(KrFileRead(f, buf, 4), 4);
  KrFile* d = KrFileDup(f);
  ASSERT_NE(d, nullptr);
  // The duplicate is opened afresh by name and starts at 0 although the original stands at 4.
  // Reading it to the end does not move the original, which still delivers "456789".
  EXPECT_EQ(KrFileTell(d), 0);
  EXPECT_EQ(readAll(d), "0123456789");
  EXPECT_EQ(readAll(f), "456789");
  KrFileClose(d);
  KrFileClose(f);

  KrFile* plain = KrFileOpen(m_dir.file("n.txt").c_str(), "rb", 0, 1, 0);
  EXPECT_EQ(KrFileDup(plain), nullptr);  // no name kept: nothing to reopen
  KrFileClose(plain);
}

// --- memory copy of the current document -----------------------------------

class KrFileMemoryCopyTest : public KrFileLayerTest {
 protected:
  // Sets up what makes an open read from memory: the path equals the context's document path, the
  // activity value permits it, and the limit of 1 MiB is above the ten bytes of the file. The
  // tests below change one of these at a time.
  void SetUp() override {
    KrFileLayerTest::SetUp();
    m_dir.write("doc.txt", "ABCDEFGHIJ");
    m_doc = m_dir.file("doc.txt");
    std::strncpy(context()->m_docOptions.szPath, m_doc.c_str(), kKrPathSize - 1);
    context()->m_status.nActivity = 16384;
    KrSetDocumentMemoryLimit(1 << 20);
  }
  std::string m_doc;
};

TEST_F(KrFileMemoryCopyTest, SecondOpenReadsFromTheStartAndSharesTheCursor) {
  KrFile* a = KrFileOpen(m_doc.c_str(), "rb", 0, 1, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->flags & kKrFileSourceMask, kKrFileSourceMemory);
  char buf[4] = {};
  EXPECT_EQ(KrFileRead(a, buf, 3), 3);
  EXPECT_STREQ(buf, "ABC");
  // The file on disk changes; the copy keeps serving what was read.
  m_dir.write("doc.txt", "zzzzzzzzzz");
  KrFile* b = KrFileOpen(m_doc.c_str(), "rb", 0, 1, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->flags & kKrFileSourceMask, kKrFileSourceMemory);
  // Opening the document again puts the shared cursor back to 0, so this read gives "AB" even
  // though the first handle had already read three bytes.
  EXPECT_EQ(KrFileRead(b, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "AB");
  // One shared cursor: the first handle continues where the second stopped.
  EXPECT_EQ(KrFileRead(a, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "CD");
  KrFileClose(b);
  KrFileClose(a);
}

TEST_F(KrFileMemoryCopyTest, SeekStaysWithinTheCopy) {
  KrFile* f = KrFileOpen(m_doc.c_str(), "rb", 0, 1, 0);
  ASSERT_NE(f, nullptr);
  struct Case {
    // The rows depend on their order, since each seek starts from the position the previous one
    // left. Position 10, just behind the last byte, is allowed, but 11 is not. A refused seek, or
    // an unknown origin such as 7, leaves the position alone.
    int32_t offset, origin, result, position;
  } cases[] = {
      {4, 0, 0, 4},    {2, 1, 0, 6},   {0, 2, 0, 10}, {11, 0, -1, 10},
      {-1, 0, -1, 10}, {-10, 2, 0, 0}, {1, 7, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KrFileSeek(f, c.offset, c.origin), c.result) << c.offset << "," << c.origin;
    EXPECT_EQ(KrFileTell(f), c.position) << c.offset << "," << c.origin;
  }
  KrFileSeek(f, 8, 0);
  char buf[8];
  EXPECT_EQ(KrFileRead(f, buf, 8), 2);  // capped by what remains
  EXPECT_EQ(KrFileRead(f, buf, 8), 0);
  KrFileClose(f);
}

TEST_F(KrFileMemoryCopyTest, WritesStayInsideTheCopyAndPrivateCursorsOnlyRead) {
  KrFile* f = KrFileOpen(m_doc.c_str(), "rb", 0, 1, 0);
  ASSERT_NE(f, nullptr);
  KrFileSeek(f, 2, 0);
  // Memory handles answer with the new position, 2 + 2 = 4, and not with the number of bytes
  // written.
  EXPECT_EQ(KrFileWrite(f, "xy", 2), 4);  // the position after the write
  KrFileSeek(f, 9, 0);
  // Two bytes at 9 would end at 11 in a ten-byte copy. The write is refused as a whole rather than
  // cut short: the last byte is still J when the copy is read below.
  EXPECT_EQ(KrFileWrite(f, "xy", 2), -1);  // would pass the end
  EXPECT_EQ(KrFileTell(f), 9);

  // A memory handle can be duplicated without a kept name, unlike a plain platform handle. The
  // duplicate gets a cursor of its own, starting at 0.
  KrFile* d = KrFileDup(f);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->flags, kKrFileSourceMemory | kKrFileHasCursor);
  // Writing through a private cursor transfers nothing, and the read that follows shows the copy
  // unchanged by it.
  EXPECT_EQ(KrFileWrite(d, "q", 1), 0);
  EXPECT_EQ(readAll(d), "ABxyEFGHIJ");
  EXPECT_EQ(KrFileTell(f), 9);  // the shared cursor did not move
  KrFileClose(d);
  KrFileClose(f);
  EXPECT_EQ(m_dir.read("doc.txt"), "ABCDEFGHIJ");  // the file itself is untouched
}

TEST_F(KrFileMemoryCopyTest, TooLargeDocumentsAndSavingUseThePlatform) {
  KrSetDocumentMemoryLimit(5);
  KrFile* f = KrFileOpen(m_doc.c_str(), "rb", 0, 1, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->flags & kKrFileSourceMask, kKrFileSourcePlatform);
  KrFileClose(f);
  // The refusal is remembered, so raising the limit alone does not bring the memory copy back.
  // KrFreeDocumentMemoryCopy below also resets that state.
  KrSetDocumentMemoryLimit(1 << 20);  // too large once: no further attempt
  f = KrFileOpen(m_doc.c_str(), "rb", 0, 1, 0);
  EXPECT_EQ(f->flags & kKrFileSourceMask, kKrFileSourcePlatform);
  KrFileClose(f);

  KrFreeDocumentMemoryCopy();
  f = KrFileOpen(m_doc.c_str(), "rb", 0, 1, 0);  // loads the copy
  EXPECT_EQ(f->flags & kKrFileSourceMask, kKrFileSourceMemory);
  KrFileClose(f);
  // The copy is still loaded at this point, but the activity value alone sends the next open to
  // the platform.
  context()->m_status.nActivity = 16386;  // a job saves the document
  f = KrFileOpen(m_doc.c_str(), "rb", 0, 1, 0);
  EXPECT_EQ(f->flags & kKrFileSourceMask, kKrFileSourcePlatform);
  KrFileClose(f);
  // With the last argument set to 1 the handle reads from memory even though no file called
  // "other" was created and the activity value still stands at 16386.
  f = KrFileOpen(m_dir.file("other").c_str(), "rb", 0, 1, 1);  // memory only
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->flags & kKrFileSourceMask, kKrFileSourceMemory);
  KrFileClose(f);
}

// --- folders ----------------------------------------------------------------

TEST_F(KrFileLayerTest, FolderGettersNormaliseIntoTheSharedBuffer) {
  impNativeSetTempPathUtf8("C:\\tmp\\work\\");
  const char* temp = KrGetTempDir();
  ASSERT_NE(temp, nullptr);
  EXPECT_STREQ(temp, "C:/tmp/work/");
  const char* bookmark = KrGetBookmarkDir();
  // Compares the pointers, not the text. The second getter has overwritten the first one's result,
  // so a caller must copy a folder before asking for another, and the check on temp has to come
  // before this call.
  EXPECT_EQ(bookmark, temp);  // one buffer for both
  EXPECT_NE(std::string(bookmark).find("keloinfo.dat"), std::string::npos);
  EXPECT_EQ(KrGetFontPath2(), nullptr);
}

TEST_F(KrFileLayerTest, MakeDirFollowsTheTemporaryFolder) {
  // The setting ends in a slash while KrMakeDir gets the same folder without one, and the call
  // still succeeds.
  const std::string temp = m_dir.file("tmpdir") + "/";
  impNativeSetTempPathUtf8(temp.c_str());
  EXPECT_EQ(KrMakeDir(m_dir.file("tmpdir").c_str()), 1);
  EXPECT_TRUE(fs::is_directory(m_dir.file("tmpdir")));
  EXPECT_EQ(KrIsTempFolderPresent(), 1);
  // The parents a and a/b do not exist, and the call does not create them.
  EXPECT_EQ(KrMakeDir(m_dir.file("a/b/c").c_str()), 0);
  uint32_t attributes = 0, size = 0;
  m_dir.write("f", "12345");
  // The last output is optional, so null is accepted for it.
  EXPECT_EQ(KrGetFileInfoEx(m_dir.file("f").c_str(), &attributes, &size, nullptr), 1);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(KrGetFileInfoEx("", &attributes, &size, nullptr), 0);
  EXPECT_EQ(KrGetFileInfo(m_dir.file("f").c_str(), &size, nullptr), 1);
  EXPECT_EQ(KrGetFileInfo(m_dir.file("none").c_str(), &size, nullptr), 0);
}

// --- clipboard slots -------------------------------------------------------

class KrClipboardSlotTest : public KrFileLayerTest {
 protected:
  void SetUp() override {
    KrFileLayerTest::SetUp();
    // Copies at most one byte less than the buffer holds. The last byte is left as it was, and
    // TearDown zeroes the whole buffer between tests.
    std::strncpy(g_BufClipboardPath, m_dir.path().c_str(), sizeof g_BufClipboardPath - 1);
    m_counter = m_dir.file("koclip1/_koclip1_num");
  }
  // Puts a chosen counter in place before a slot is requested. Creating the folder again does no
  // harm when it already exists.
  void setCounter(const std::string& bytes) {
    fs::create_directories(m_dir.file("koclip1"));
    m_dir.write("koclip1/_koclip1_num", bytes);
  }
  std::string counter() { return m_dir.read("koclip1/_koclip1_num"); }
  std::string m_counter;
};

TEST_F(KrClipboardSlotTest, SlotsRotateFrom00To29) {
  char slot[512];
  // One round more than there are slots: round 29 uses slot 29 and stores 0, and round 30 gets
  // slot 00 again, whose folder already exists. The counter thus names the next slot, not the one
  // just handed out.
  for (int i = 0; i < 31; ++i) {
    ASSERT_EQ(KrMakeClipboardSlot(slot), 1);
    char want[8];
    std::snprintf(want, sizeof want, "/%02d", i % 30);
    EXPECT_EQ(std::string(slot), m_dir.file("koclip1") + want) << i;
    EXPECT_TRUE(fs::is_directory(slot)) << slot;
    ASSERT_EQ(counter().size(), 1u);
    EXPECT_EQ(static_cast<uint8_t>(counter()[0]), (i % 30 + 1) % 30);
  }
}

TEST_F(KrClipboardSlotTest, CounterFileCases) {
  // The counter is one binary byte, not digits. A value past 29, such as 45, or a file of any size
  // other than one byte starts again at slot 0 and is replaced by a valid counter of 1.
  struct Case {
    std::string bytes;  // counter file content; "none" for no file
    int slot;
    uint8_t next;
  } cases[] = {
      {"none", 0, 1},
      {std::string(1, '\0'), 0, 1},
      {std::string(1, 7), 7, 8},
      {std::string(1, 29), 29, 0},
      {std::string(1, 45), 0, 1},
      {"ab", 0, 1},
      {"", 0, 1},
  };
  for (const Case& c : cases) {
    if (c.bytes == "none") {
      // Removing a file that is not there is no error, which matters in the first case, where even
      // its folder is still missing.
      fs::remove(m_counter);
    } else {
      setCounter(c.bytes);
    }
    char slot[512];
    ASSERT_EQ(KrMakeClipboardSlot(slot), 1);
    char want[8];
    std::snprintf(want, sizeof want, "/%02d", c.slot);
    EXPECT_EQ(std::string(slot), m_dir.file("koclip1") + want);
    ASSERT_EQ(counter().size(), 1u);
    EXPECT_EQ(static_cast<uint8_t>(counter()[0]), c.next);
  }
}

TEST_F(KrClipboardSlotTest, AMissingHostFolderFallsBackToTheTemporaryFolder) {
  std::memset(g_BufClipboardPath, 0, sizeof g_BufClipboardPath);
  // The folder is given with its closing slash, and the expected slot path shows that no second
  // one is added.
  const std::string temp = m_dir.file("temp") + "/";
  fs::create_directories(temp);
  impNativeSetTempPathUtf8(temp.c_str());
  char slot[512];
  ASSERT_EQ(KrMakeClipboardSlot(slot), 1);
  EXPECT_EQ(std::string(slot), m_dir.file("temp/koclip1/00"));
}

TEST_F(KrClipboardSlotTest, APathThatDoesNotFitIsRefused) {
  // 500 bytes of folder name: ".../koclip1/NN" no longer fits 512 bytes.
  std::string deep = m_dir.path();
  while (deep.size() + 21 < 505) deep += "/dddddddddddddddddddd";
  // Fills up to exactly 505 characters. With the 11 of "/koclip1/00" and the terminator the path
  // needs 517 bytes, 5 more than the slot buffer has. The folder is built from short parts because
  // file systems limit the length of a single name.
  deep += "/" + std::string(505 - deep.size() - 1, 'e');
  ASSERT_EQ(deep.size(), 505u);
  fs::create_directories(deep);
  std::strncpy(g_BufClipboardPath, deep.c_str(), sizeof g_BufClipboardPath - 1);
  char slot[512];
  // Filled with a visible character, so an empty string afterwards proves that the refused call
  // itself wrote the terminator.
  std::memset(slot, 'x', sizeof slot);
  EXPECT_EQ(KrMakeClipboardSlot(slot), 0);
  EXPECT_EQ(slot[0], '\0');
  // A larger buffer takes it.
  std::vector<char> big(2048);
  EXPECT_EQ(KrMakeClipboardSlot(big.data(), big.size()), 1);
  EXPECT_EQ(std::string(big.data()), deep + "/koclip1/00");
  // A small buffer is refused, not overrun.
  EXPECT_EQ(KrMakeClipboardSlot(big.data(), 16), 0);
}

// --- work buffers ----------------------------------------------------------

TEST_F(KrFileLayerTest, WorkBufferKinds) {
  KrWorkBuffer a = {}, b = {};
  ASSERT_EQ(KrGetWorkBuffer(100, &a, 0), 1);
  ASSERT_EQ(KrGetWorkBuffer(100, &b, 0), 1);
  EXPECT_EQ(a.kind, kKrWorkBufferShared);
  // Both holders get the same memory, so what one writes the other sees, and its content must not
  // be relied on while another user may be filling it.
  EXPECT_EQ(a.data, b.data);  // the one shared 1 MiB buffer
  // Only 100 bytes were requested, but the whole shared buffer can be written.
  std::memset(a.data, 1, kKrSharedWorkBufferSize);
  KrReleaseWorkBuffer(&a);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.kind, kKrWorkBufferNone);
  KrReleaseWorkBuffer(&b);

  KrWorkBuffer big = {};
  // One byte more than the shared buffer holds, which is the smallest request that needs a block
  // of its own.
  ASSERT_EQ(KrGetWorkBuffer(kKrSharedWorkBufferSize + 1, &big, 0), 1);
  EXPECT_EQ(big.kind, kKrWorkBufferPlatform);
  KrReleaseWorkBuffer(&big);

  // The reusable buffer grows and is lent, not given.
  KrWorkBuffer r1 = {}, r2 = {};
  ASSERT_EQ(KrGetWorkBuffer(64, &r1, kKrWorkBufferFromReusable), 1);
  EXPECT_EQ(r1.kind, kKrWorkBufferPlatform);
  KrReleaseWorkBuffer(&r1);
  // Asks for more than the 64 bytes lent before, and filling all 4096 shows that the buffer really
  // grew. Releasing only ends the loan; KrFreeReusableBuffer gives up the memory.
  ASSERT_EQ(KrGetWorkBuffer(4096, &r2, kKrWorkBufferFromReusable), 1);
  std::memset(r2.data, 2, 4096);
  KrReleaseWorkBuffer(&r2);
  KrFreeReusableBuffer();

  // No page bitmap to lend: the engine heap serves it.
  KrWorkBuffer h = {};
  ASSERT_EQ(KrGetWorkBuffer(256, &h, kKrWorkBufferFromBitmap), 1);
  EXPECT_EQ(h.kind, kKrWorkBufferHeap);
  KrReleaseWorkBuffer(&h);

  // A size of zero and a missing descriptor are both refused with 0.
  EXPECT_EQ(KrGetWorkBuffer(0, &h, 0), 0);
  EXPECT_EQ(KrGetWorkBuffer(10, nullptr, 0), 0);
}

}  // namespace
