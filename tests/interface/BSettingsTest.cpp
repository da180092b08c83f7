/*
 * Checks the process-wide settings by writing them through the impNative setters, or straight into
 * the shared buffers, and reading them back through the getters. Since settings and TMPDIR outlive
 * a single test, the fixture points TMPDIR at a folder of its own, resets before each test, and
 * restores and resets afterwards. The default temp folder is made only when a path is first read,
 * so the path tests must prepare the disk or set host paths before calling a getter.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/BTestSupport.h"
#include "interface/BSettingsJni.h"
#include "platform/BCodePage.h"
#include "platform/BSettings.h"

namespace {

// Each test starts from the defaults, with TMPDIR pointing into its own folder
// so the private-folder default is made where the test can look.
class BSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    const char* old = std::getenv("TMPDIR");
    // Kept apart from the text, because an unset TMPDIR and an empty one both leave oldTmp empty
    // but have to be restored differently.
    hadTmp = old != nullptr;
    // The text is copied because the setenv below may invalidate the pointer from getenv.
    if (old) oldTmp = old;
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    BResetSettings();
  }
  void TearDown() override {
    if (hadTmp) {
      ::setenv("TMPDIR", oldTmp.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    // Resetting again keeps the next test from seeing paths into this test's folder, which is
    // deleted when dir is destroyed after TearDown.
    BResetSettings();
  }
  // Only builds the expected name, ending in the effective user id (such as -1000 for user 1000);
  // it creates nothing.
  std::string privateFolder() const {
    return dir.path() + "/taveloffice-" + std::to_string(::geteuid());
  }

  // Constructed before SetUp runs, so the folder is placed by the outer TMPDIR and not by the one
  // the test sets.
  BTempDir dir;
  bool hadTmp = false;
  std::string oldTmp;
};

TEST_F(BSettingsTest, LocaleSelectsTheCurrentCodePage) {
  struct Case {
    uint32_t locale;
    const char* codePage;
  };
  // The order matters: settings start at locale 1, and setting the current locale again changes
  // nothing. Locales 44 and 0 come first, so that the later row for 1 is a real change and yields
  // EUC-KR.
  const Case cases[] = {
      {44, "cp932"},
      {0, "windows-949"},
      {51, "windows-949"},
      {1, "EUC-KR"},
      {2, "cp1251"},
      {10, "cp1253"},
      {24, "cp1254"},
      {26, "cp1256"},
      {27, "cp1255"},
      {28, "windows-936"},
      {29, "windows-950"},
      {30, "windows-950"},
      {34, "windows-949"},
      {46, "cp1257"},
      {49, "cp1258"},
      {50, "cp1255"},
      {0xFFFFFFFFu, "windows-949"},
  };
  EXPECT_EQ(BGetLocale(), 1u);
  EXPECT_STREQ(getCodePage(0), "windows-949");  // the default, though locale 1 is EUC-KR
  for (const Case& c : cases) {
    impNativeSetLocale(c.locale);
    EXPECT_EQ(BGetLocale(), c.locale);
    EXPECT_STREQ(getCodePage(0), c.codePage) << c.locale;
  }
}

TEST_F(BSettingsTest, SameLocaleLeavesTheCodePageBufferAlone) {
  impNativeSetLocale(44);
  // The getter hands out the settings' own buffer, so a marker written there reveals whether a
  // later call rewrites it. The marker needs 8 bytes with its terminator, fewer than the 12 of the
  // default "windows-949".
  char* buffer = const_cast<char*>(getCodePage(0));
  std::strcpy(buffer, "changed");
  impNativeSetLocale(44);
  EXPECT_STREQ(getCodePage(0), "changed");
  // A different locale must overwrite the marker, which proves that the earlier call skipped the
  // write.
  impNativeSetLocale(45);
  EXPECT_STREQ(getCodePage(0), "cp1251");
}

TEST_F(BSettingsTest, HeapBudgetInBytesIsClampedTo32Bits) {
  EXPECT_EQ(BGetAvailableMemSize(), 256u * 1048576u);
  struct Case {
    uint32_t mebibytes;
    uint32_t bytes;
  };
  // 4095 MiB is 0xFFF00000 and still fits, while 4096 MiB is 2^32, which would wrap to 0 without
  // the clamp. Likewise 100000 MiB would wrap to 1696 MiB. 2048 gives 0x80000000, so the result
  // has to stay unsigned.
  const Case cases[] = {
      {64, 67108864u},          {0, 0u},
      {2047, 2047u * 1048576u}, {2048, 0x80000000u},
      {4095, 0xFFF00000u},      {4096, 0xFFFFFFFFu},
      {100000, 0xFFFFFFFFu},    {0xFFFFFFFFu, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    impNativeSetHeapSize(c.mebibytes);
    EXPECT_EQ(BGetAvailableMemSize(), c.bytes) << c.mebibytes;
  }
}

TEST_F(BSettingsTest, TempFolderDefaultIsAPrivateFolderMadeOnFirstRead) {
  struct stat st;
  EXPECT_NE(::lstat(privateFolder().c_str(), &st), 0);  // nothing made before the read
  // Copied into a string so that the comparison after the reset is with the old text and not with
  // whatever the getter's buffer then holds.
  std::string temp = BGetTempPath();
  EXPECT_EQ(temp, privateFolder() + "/");
  // lstat reports on the entry itself without following a link; the assertion stops the test
  // before st is read unfilled.
  ASSERT_EQ(::lstat(privateFolder().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(std::string(BGetBookmarkPath()), temp + "keloinfo.dat");
  EXPECT_EQ(std::string(impNativeGetBookmarkPathBuffer()), temp + "keloinfo.dat");

  // Read again after a reset: the folder we own is taken again.
  BResetSettings();
  EXPECT_EQ(std::string(BGetTempPath()), temp);
}

TEST_F(BSettingsTest, UntrustedFolderIsReplacedByAFreshOne) {
  std::string taken = privateFolder();
  ASSERT_EQ(::mkdir(taken.c_str(), 0700), 0);
  // chmod is needed because the umask trims the mode given to mkdir but not this one.
  ASSERT_EQ(::chmod(taken.c_str(), 0777), 0);  // anyone may plant files in it
  std::string temp = BGetTempPath();
  EXPECT_NE(temp, taken + "/");
  // The replacement is a sibling whose name continues the usual one with "-", so size() + 1
  // characters are compared to include that dash.
  ASSERT_EQ(temp.compare(0, taken.size() + 1, taken + "-"), 0) << temp;
  struct stat st;
  ASSERT_EQ(::lstat(temp.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Both folder defaults share the one fresh folder.
  EXPECT_EQ(std::string(BGetBookmarkPath()), temp + "keloinfo.dat");
}

TEST_F(BSettingsTest, LinkOrForeignOwnerIsNotTrusted) {
  std::string target = dir.file("elsewhere");
  // The target has the right owner and mode 0700, so a check that followed the link would accept
  // it; only the link itself gives a reason to refuse.
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(target.c_str(), privateFolder().c_str()), 0);
  std::string temp = BGetTempPath();
  EXPECT_NE(temp, privateFolder() + "/");
  EXPECT_EQ(temp.find(target), std::string::npos);

  // The link half has already been checked here; without root the rest is left out and a passing
  // run is reported as skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another owner needs root";
  // Forgets the folder chosen in the first half, so that the next read examines the default name
  // again.
  BResetSettings();
  // Removes the link and not its target; mkdir would fail while the name is taken.
  ASSERT_EQ(::unlink(privateFolder().c_str()), 0);
  ASSERT_EQ(::mkdir(privateFolder().c_str(), 0700), 0);
  ASSERT_EQ(::chown(privateFolder().c_str(), 65534, 65534), 0);
  temp = BGetTempPath();
  EXPECT_NE(temp, privateFolder() + "/");
  struct stat st;
  ASSERT_EQ(::lstat(temp.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(BSettingsTest, HostSetPathsWinAndNoDefaultFolderIsMade) {
  // The temp path is stored as given, whereas the bookmark setter takes a folder and appends the
  // file name.
  impNativeSetTempPathUtf8("/data/host/temp/");
  impNativeSetBookMarkPathUtf8("/data/host/marks/");
  EXPECT_STREQ(BGetTempPath(), "/data/host/temp/");
  EXPECT_STREQ(BGetBookmarkPath(), "/data/host/marks/keloinfo.dat");
  struct stat st;
  EXPECT_NE(::lstat(privateFolder().c_str(), &st), 0);

  // Empty or missing text keeps what is there and appends nothing.
  impNativeSetTempPathUtf8("");
  impNativeSetTempPathUtf8(nullptr);
  impNativeSetBookMarkPathUtf8("");
  // Both arguments are null, so these variants must return without reading through either.
  impNativeSetTempPath(nullptr, nullptr);
  impNativeSetBookMarkPath(nullptr, nullptr);
  EXPECT_STREQ(BGetTempPath(), "/data/host/temp/");
  EXPECT_STREQ(BGetBookmarkPath(), "/data/host/marks/keloinfo.dat");
}

TEST_F(BSettingsTest, EmptyBookmarkPathKeepsTheDefault) {
  // This read makes the default, and the copy is needed because comparing the getter's buffer with
  // itself would prove nothing.
  std::string before = BGetBookmarkPath();
  impNativeSetBookMarkPathUtf8("");
  EXPECT_EQ(std::string(BGetBookmarkPath()), before);
  EXPECT_EQ(before, privateFolder() + "/keloinfo.dat");
}

TEST_F(BSettingsTest, LongHostStringsAreCutTo1023BytesAndStayTerminated) {
  // 2,001 bytes are cut to 1,023, which with the terminator makes 1,024.
  std::string longPath = "/" + std::string(2000, 'a');
  impNativeSetTempPathUtf8(longPath.c_str());
  EXPECT_EQ(std::strlen(BGetTempPath()), 1023u);
  EXPECT_EQ(std::string(BGetTempPath()), longPath.substr(0, 1023));

  // Exactly 1,023 bytes fits whole.
  std::string exact = "/" + std::string(1022, 'b');
  impNativeSetTempPathUtf8(exact.c_str());
  EXPECT_EQ(std::string(BGetTempPath()), exact);

  // The bookmark name is appended as far as the buffer allows.
  std::string folder = "/" + std::string(1015, 'c');  // 1,016 bytes + "keloinfo.dat" > 1,023
  // No separator is inserted, so a host folder needs its own trailing slash. Here 1,023 - 1,016
  // leaves 7 bytes, and "keloinfo.dat" is cut to "keloinf".
  impNativeSetBookMarkPathUtf8(folder.c_str());
  EXPECT_EQ(std::strlen(BGetBookmarkPath()), 1023u);
  EXPECT_EQ(std::string(BGetBookmarkPath()), folder + "keloinf");
}

TEST_F(BSettingsTest, FontBufferIsTheHostsToFill) {
  const char* font = BGetFontFilePath();
  ASSERT_NE(font, nullptr);
  EXPECT_GT(std::strlen(font), 0u);
  // A Debian font when one is installed, else the Android default.
  EXPECT_TRUE(::access(font, R_OK) == 0 ||
              std::strcmp(font, "/system/fonts/DroidSansFallback.ttf") == 0)
      << font;
  char* buffer = impNativeGetFontPathBuffer();
  // Compares addresses, not text: the host writes into the very buffer the getter returns, so no
  // setter call is needed.
  EXPECT_EQ(buffer, BGetFontFilePath());
  std::strcpy(buffer, "/host/font.ttf");
  EXPECT_STREQ(BGetFontFilePath(), "/host/font.ttf");
}

TEST_F(BSettingsTest, FixedAnswers) {
  EXPECT_EQ(BGetFontFilePath2(), nullptr);
  EXPECT_EQ(BGetFontFilePath3(), nullptr);
  EXPECT_EQ(BGetPDFFontFilePath(), nullptr);
  EXPECT_EQ(BGetBlankImagePath(), nullptr);
  EXPECT_EQ(BGetFontDataAddress(), nullptr);
  EXPECT_EQ(BGetFontDataSize(), 0u);
  EXPECT_EQ(BGetDocPassword(), nullptr);
  EXPECT_EQ(BGetStackAddress(), 0u);
  // Returns nothing to compare; the test only requires that the call comes back.
  BGet_ImagePlaceHolder_DefaultImage();
  EXPECT_EQ(BGetNumOfAvailableCores(), static_cast<int32_t>(::sysconf(_SC_NPROCESSORS_ONLN)));

  EXPECT_STREQ(BGetClipboardDirectory(), "");
  // The getter reads this global buffer directly, so the empty default has to be checked before it
  // is filled.
  std::strcpy(g_BufClipboardPath, "/clip/");
  EXPECT_STREQ(BGetClipboardDirectory(), "/clip/");
}

}  // namespace
