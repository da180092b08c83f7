/*
 * Exercises the file calls on real files in a temporary folder that each test gets for itself,
 * comparing return values, stream positions and the bytes on disk. Written data is checked through
 * a second reader, so bytes that had only reached a buffer would be noticed. Failures are expected
 * in the results alone: a null handle, 0 or -1, depending on the call. Where permission bits
 * matter they are set with chmod, because the process umask could otherwise change them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <string>

#include "BTestSupport.h"
#include "platform/BFile.h"

namespace {

class BFileTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes googletest skip the test body. Without it, an empty folder name
  // would turn "out.bin" into "/out.bin" in the root directory.
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
  BTempDir dir;
};

TEST_F(BFileTest, WriteCountsBytesAndFlushes) {
  std::string path = dir.file("out.bin");
  void* handle = BFopen(path.c_str(), "wb");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(BFwrite("hello", 0, 5, handle), 0);  // nothing asked
  EXPECT_EQ(BFwrite("hello", 1, 0, handle), 0);
  EXPECT_EQ(BFwrite(nullptr, 1, 5, handle), 0);
  EXPECT_EQ(BFwrite("hello", 1, 5, handle), 5);  // one item of n bytes
  // Flushed: another reader sees the bytes while the handle is still open.
  EXPECT_EQ(readFile(path), "hello");
  // The result counts bytes, not items: two items of 3 bytes give 6, where C's fwrite would give
  // 2.
  EXPECT_EQ(BFwrite("abcdef", 3, 2, handle), 6);
  EXPECT_EQ(readFile(path), "helloabcdef");
  EXPECT_EQ(BFclose(handle), 0);
}

TEST_F(BFileTest, WriteToAReadOnlyStreamFailsWithZero) {
  std::string path = dir.file("ro.bin");
  writeFile(path, "data");
  void* handle = BFopen(path.c_str(), "rb");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(BFwrite("x", 1, 1, handle), 0);
  EXPECT_EQ(BFwrite_DRM("x", 1, 1, handle), 0);
  BFclose(handle);
  EXPECT_EQ(readFile(path), "data");
}

TEST_F(BFileTest, ReadSeekTellAndCharacters) {
  std::string path = dir.file("in.bin");
  writeFile(path, "ABCDEFGHIJ");
  void* handle = BFopen(path.c_str(), "rb");
  ASSERT_NE(handle, nullptr);

  char buffer[16] = {};
  EXPECT_EQ(BFread(buffer, 1, 4, handle), 4);  // (size, count): items read
  EXPECT_STREQ(buffer, "ABCD");
  EXPECT_EQ(BFtell(handle), 4);
  EXPECT_EQ(BFread(buffer, 4, 3, handle), 1);  // six bytes left: one whole item of 4
  EXPECT_EQ(BFtell(handle), 10);

  struct Seek {
    // origin is 0 for the start, 1 for the current position and 2 for the end; position is what
    // BFtell must give afterwards, also after a refused seek.
    int32_t offset, origin, result, position;
  };
  // Each row starts where the row before it left the stream, so their order matters. {3, 1, 0, 5}
  // moves from 2 to 5, and {-1, 2, 0, 9} lands one before the end of the 10 bytes. The next four
  // rows are refused and must leave the position at 9.
  const Seek seeks[] = {
      {2, 0, 0, 2},  {3, 1, 0, 5},   {-1, 2, 0, 9},    {-20, 0, -1, 9},
      {0, 3, -1, 9}, {0, -1, -1, 9}, {-100, 1, -1, 9}, {0, 2, 0, 10},
  };
  for (const Seek& s : seeks) {
    EXPECT_EQ(BFseek(handle, s.offset, s.origin), s.result) << s.offset << "," << s.origin;
    EXPECT_EQ(BFtell(handle), s.position) << s.offset << "," << s.origin;
  }
  EXPECT_EQ(BFgetc(handle), -1);  // at the end
  EXPECT_EQ(BFread(buffer, 1, 4, handle), 0);

  ASSERT_EQ(BFseek(handle, 0, 0), 0);
  EXPECT_EQ(BFgetc(handle), 'A');
  // One byte has been read, so the position is 1 and stays there. With C's ungetc the next
  // character would be 'A' again.
  EXPECT_EQ(Bungetc('A', handle), 0);  // pushes nothing back
  EXPECT_EQ(BFgetc(handle), 'B');
  EXPECT_EQ(BFclose(handle), 0);
}

TEST_F(BFileTest, PutcReturnsTheByte) {
  std::string path = dir.file("putc.bin");
  void* handle = BFopen(path.c_str(), "wb");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(BFputc('z', handle), 'z');
  // 0x1FF is cut to its low byte and comes back as 255 rather than -1, so it cannot be confused
  // with the failure result.
  EXPECT_EQ(BFputc(0x1FF, handle), 0xFF);  // the byte, as unsigned char
  BFclose(handle);
  EXPECT_EQ(readFile(path), "z\xFF");
}

TEST_F(BFileTest, NullAndMissingInputsFailThroughResults) {
  EXPECT_EQ(BFopen(nullptr, "rb"), nullptr);
  EXPECT_EQ(BFopen(dir.file("missing").c_str(), "rb"), nullptr);
  EXPECT_EQ(BFopen(dir.file("x").c_str(), nullptr), nullptr);
  char c;
  EXPECT_EQ(BFclose(nullptr), -1);
  EXPECT_EQ(BFread(&c, 1, 1, nullptr), 0);
  EXPECT_EQ(BFwrite(&c, 1, 1, nullptr), 0);
  EXPECT_EQ(BFseek(nullptr, 0, 0), -1);
  EXPECT_EQ(BFtell(nullptr), -1);
  EXPECT_EQ(BFgetc(nullptr), -1);
  EXPECT_EQ(BFputc('a', nullptr), -1);
  // The two info calls report in opposite ways: BGetFileInfo gives 0 for success and -1 for
  // failure, BGetFileInfoEx gives 1 and 0.
  EXPECT_EQ(BGetFileInfo(nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(BGetFileInfoEx(nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(BRemove(nullptr), -1);
  EXPECT_EQ(BRename(nullptr, "x"), -1);
  EXPECT_EQ(BFileExist(nullptr), 0);
  EXPECT_EQ(BMakeDirectory(nullptr), 0);
}

TEST_F(BFileTest, FileInfoGivesSizeTimeAndAttributes) {
  std::string file = dir.file("info.txt");
  writeFile(file, std::string(1234, 'x'));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  // Access time first, then modification time. They differ so that mixing them up would show in
  // the result.
  struct utimbuf times = {1000000000, 1234567890};
  ASSERT_EQ(::utime(file.c_str(), &times), 0);
  std::string folder = dir.file("sub");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // mkdir's mode is filtered by the umask, so the group bits are set in a second step.
  ASSERT_EQ(::chmod(folder.c_str(), 0775), 0);

  uint32_t size = 0, modified = 0, attributes = 99;
  EXPECT_EQ(BGetFileInfo(file.c_str(), &size, &modified), 0);
  EXPECT_EQ(size, 1234u);
  EXPECT_EQ(modified, 1234567890u);
  EXPECT_EQ(BGetFileInfo(dir.file("missing").c_str(), &size, &modified), -1);

  EXPECT_EQ(BGetFileInfoEx(file.c_str(), nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(BGetFileInfoEx(file.c_str(), &attributes, &size, &modified), 1);
  EXPECT_EQ(attributes, 20u);  // group may read, not write (4); may not execute (16)
  EXPECT_EQ(size, 1234u);
  EXPECT_EQ(modified, 1234567890u);
  EXPECT_EQ(BGetFileInfoEx(folder.c_str(), &attributes, nullptr, nullptr), 1);
  // 0775 lets the group read, write and execute, so neither 4 nor 16 is set; the 2 that remains
  // marks a directory.
  EXPECT_EQ(attributes, 2u);
  EXPECT_EQ(BGetFileInfoEx(dir.file("missing").c_str(), &attributes, nullptr, nullptr), 0);

  struct ModeCase {
    mode_t mode;
    uint32_t attributes;
  };
  // The group digit decides here. 0600 gives 16 alone, because 4 needs read permission without
  // write; 0650 gives 4, and 0644 has both conditions, 4 + 16 = 20.
  const ModeCase modes[] = {{0600, 16}, {0660, 16}, {0650, 4}, {0670, 0}, {0644, 20}};
  for (const ModeCase& m : modes) {
    ASSERT_EQ(::chmod(file.c_str(), m.mode), 0);
    EXPECT_EQ(BGetFileInfoEx(file.c_str(), &attributes, nullptr, nullptr), 1);
    EXPECT_EQ(attributes, m.attributes) << std::oct << m.mode;
  }
}

TEST_F(BFileTest, DirectoriesExistenceRemoveAndRename) {
  std::string folder = dir.file("made");
  EXPECT_EQ(BMakeDirectory(folder.c_str()), 1);
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(BMakeDirectory(folder.c_str()), 1);  // already present
  // Missing parents are not created on the way; the call fails instead.
  EXPECT_EQ(BMakeDirectory(dir.file("no/such/parent").c_str()), 0);
  std::string plain = dir.file("plain");
  writeFile(plain, "x");
  EXPECT_EQ(BMakeDirectory(plain.c_str()), 0);  // a file of that name is no folder

  EXPECT_EQ(BFileExist(plain.c_str()), 1);
  EXPECT_EQ(BFileExist(dir.file("missing").c_str()), 0);

  std::string renamed = dir.file("renamed");
  EXPECT_EQ(BRename(plain.c_str(), renamed.c_str()), 0);
  EXPECT_EQ(BFileExist(plain.c_str()), 0);
  EXPECT_EQ(BFileExist(renamed.c_str()), 1);
  // The first rename moved the source away, so repeating it has to fail even though the target
  // exists.
  EXPECT_NE(BRename(plain.c_str(), renamed.c_str()), 0);
  EXPECT_EQ(BRemove(renamed.c_str()), 0);
  EXPECT_EQ(BFileExist(renamed.c_str()), 0);
  EXPECT_NE(BRemove(renamed.c_str()), 0);

  // These do nothing on this platform, and say so in their fixed results.
  EXPECT_EQ(BDeleteDirectory(folder.c_str()), 1);
  EXPECT_EQ(BDeleteDirectory(nullptr), 1);
  // The folder is still there after BDeleteDirectory answered 1, so that result is no proof of
  // removal.
  EXPECT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(BSetFileTime(folder.c_str(), 1, 2), 0);
}

TEST_F(BFileTest, ProtectedFamilyDoesThePlainCalls) {
  EXPECT_EQ(BIsDRMDocumentSupport(), 0);
  EXPECT_EQ(BUseZeroFileID(), 0);
  char extension[8] = "keep";
  EXPECT_EQ(BGetFileExtOnDRM("a.doc", 0, extension), 0);
  // The buffer keeps its old text, so a caller has to give it a sensible value beforehand.
  EXPECT_STREQ(extension, "keep");

  std::string path = dir.file("drm.bin");
  void* handle = BFopen_DRM(path.c_str(), "w+b");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(BFwrite_DRM("abc", 1, 3, handle), 3);
  EXPECT_EQ(BFwrite_DRM("abc", 0, 3, handle), 0);
  EXPECT_EQ(BFseek_DRM(handle, 1, 0), 0);
  // The refused seek leaves the position at 1, so the read below asks for 3 bytes and gets the 2
  // that remain.
  EXPECT_EQ(BFseek_DRM(handle, -5, 0), -1);
  EXPECT_EQ(BFtell_DRM(handle), 1);
  char buffer[4] = {};
  EXPECT_EQ(BFread_DRM(buffer, 1, 3, handle), 2);
  EXPECT_STREQ(buffer, "bc");
  EXPECT_EQ(BFclose_DRM(handle), 0);
}

}  // namespace
